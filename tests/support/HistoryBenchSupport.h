#pragma once
// What the history benchmarks share: a temporary user folder (with its Data
// folder) that is the terminal's user folder while it lives, and goods records.
#include "GoodsMainInfo.h"
#include "UserDirScope.h"

#include <string.h>

#include <string>

namespace historybench
{
// A user folder (with its Data folder) of the benchmark's own.
class UserFolder : public testsupport::UserDirScope
{
public:
    explicit UserFolder(const wchar_t* pszPrefix) : testsupport::UserDirScope(pszPrefix, {L"Data"}) {}
};

// A goods of exchange 1 with the code.
inline CGoodsMainInfo MakeGoods(WORD wId, const char* pszCode)
{
    CGoodsMainInfo info;
    info.m_wGoodsId = wId;
    memcpy(info.m_szCode, pszCode, strlen(pszCode));
    info.m_byExchange = 1;
    return info;
}
}
