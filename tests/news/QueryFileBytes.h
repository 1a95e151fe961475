#pragma once
// query.dat built by hand for the saved-query tests: the archived object array
// of two queries, byte by byte.
#include "Query.h"

#include <string.h>

#include <string>

namespace newstest
{
// One query as the file holds it after its object header.
inline std::string QueryFields(const char* pszName, const char* pszExpression, const char* pszKeyword,
                               const char* pszCode)
{
    std::string str(CQuery::RECORD_SIZE, '\0');
    memcpy(&str[0], pszName, strlen(pszName));
    memcpy(&str[20], pszExpression, strlen(pszExpression));
    memcpy(&str[100], pszKeyword, strlen(pszKeyword));
    memcpy(&str[180], pszCode, strlen(pszCode));
    return str;
}

// The file of two queries: count 2, the new-class tag of "CQuery" before the
// first, the class reference 0x8001 before the second (396 bytes).
inline std::string TwoQueryFile()
{
    std::string str("\x02\x00", 2);
    str += std::string("\xFF\xFF\x00\x00\x06\x00", 6) + "CQuery";
    str += QueryFields("甲公司", "GN", "利润", "600001");
    str += std::string("\x01\x80", 2);
    str += QueryFields("Beta", "ALL", "", "");
    return str;
}
}
