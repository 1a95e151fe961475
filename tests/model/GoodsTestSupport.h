#pragma once
// Helpers of the goods manager tests: goods records, a user directory of the
// test's own, and reading a whole file.
#include "ModelTestSupport.h"
#include "GoodsMainInfo.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <string.h>

#include <string>
#include <vector>

namespace goodstest
{
inline CGoodsMainInfo MakeGoods(WORD wId, const char* pszName, const char* pszCode, BYTE byExchange = 1,
                                BYTE byKind = 0, short nCategory = 0, BYTE byStockFlag = 0)
{
    CGoodsMainInfo info;
    info.m_wGoodsId = wId;
    strncpy(info.m_szName, pszName, sizeof(info.m_szName) - 1);
    size_t nCode = strlen(pszCode);
    memcpy(info.m_szCode, pszCode, nCode < sizeof(info.m_szCode) ? nCode : sizeof(info.m_szCode));
    info.m_byExchange = byExchange;
    info.m_byKind = byKind;
    info.m_nCategory = nCategory;
    info.m_byStockFlag = byStockFlag;
    return info;
}

// A user directory of the test's own (with Data\Quote and Data\System) in
// g_szUserDir while it lives.
using testsupport::UserDirScope;

// The whole file, or an empty vector with bExists false when it cannot be read.
using testsupport::ReadWholeFileBytes;

inline bool FileExists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}
}
