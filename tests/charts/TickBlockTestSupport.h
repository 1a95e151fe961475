#pragma once
// A day of ticks handed to the price/volume list in blocks as the history
// cache hands them: a block ends at the asked position (-1 the newest); a
// block that would start before the oldest tick is moved later (the position
// comes back moved).
#include "PriceVolumeList.h"

#include <algorithm>
#include <vector>

namespace ticktest
{
class CFakeTicks : public CTickBlockSource
{
public:
    std::vector<CTickRecord> ticks;
    int nCalls = 0;
    const CTickRecord* GetTicks(int* pnPos, int* pnCount, WORD, CWnd*) override
    {
        nCalls++;
        const int nSize = (int)ticks.size();
        int nEnd = nSize + *pnPos; // index of the block's newest tick
        if (nEnd < 0 || nSize == 0)
        {
            *pnCount = 0;
            return nullptr;
        }
        int nStart = nEnd - *pnCount + 1;
        if (nStart < 0)
        {
            nStart = 0;
            nEnd = std::min(nSize - 1, *pnCount - 1);
        }
        *pnCount = nEnd - nStart + 1;
        *pnPos = nEnd - nSize;
        return ticks.data() + nStart;
    }
    void Add(int nPrice, int nCumulative, BYTE byFlags = 0, BYTE bySkip = 0)
    {
        CTickRecord tick;
        tick.m_time = 1709510400 + (int)ticks.size();
        tick.m_nPrice = nPrice;
        tick.m_nVolume = nCumulative;
        tick.m_byFlags = byFlags;
        tick.m_byInvalid = bySkip;
        ticks.push_back(tick);
    }
};
} // namespace ticktest
