#pragma once
// What the history benchmarks share: a temporary user folder (with its Data
// folder) that is the terminal's user folder while it lives, and goods records.
#include "GoodsMainInfo.h"
#include "GraphData.h"
#include "PeriodRecord.h"
#include "UserDirScope.h"

#include <string.h>

#include <string>
#include <vector>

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

// nCount day bars of a goods from nFirstTime (moving prices, volumes split
// outer and inner) written to its day file; empty when the file cannot be written.
inline std::vector<CPeriodRecord> WriteDayBars(WORD wGoodsId, int nCount, INT32 nFirstTime)
{
    std::vector<CPeriodRecord> bars(nCount);
    for (int i = 0; i < nCount; i++)
    {
        CPeriodRecord& bar = bars[i];
        bar.m_time = nFirstTime + i * 86400;
        bar.m_nOpen = 1000 + (i * 37) % 200;
        bar.m_nClose = 1000 + (i * 53) % 200;
        bar.m_nHigh = (bar.m_nOpen > bar.m_nClose ? bar.m_nOpen : bar.m_nClose) + 5 + i % 7;
        bar.m_nLow = (bar.m_nOpen < bar.m_nClose ? bar.m_nOpen : bar.m_nClose) - 5 - i % 5;
        bar.m_nVolume = 1000 + i;
        bar.m_nOuterVolume = 600 + i % 50;
        bar.m_nInnerVolume = 400 + i % 30;
    }
    CGraphData writer(wGoodsId, 1440);
    if (writer.AppendToFile(bars.data(), wGoodsId, 1440, nCount) != 1)
        bars.clear();
    return bars;
}
}
