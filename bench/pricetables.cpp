// The time price/volume table's deal store rebuilt from a day of ticks (30,000
// ticks at 400 prices), against a plain copy of the same tick bytes.
#include "BenchClock.h"

#include "PriceVolumeList.h"
#include "TimePriVolTable.h"

#include <cstring>
#include <vector>

namespace
{
// The table over a day of ticks in memory, as the history cache would hold them.
// The same day as the history cache hands it to the price/volume list, in blocks of 2,000.
class CBenchTicks : public CTickBlockSource
{
public:
    const std::vector<CTickRecord>* pTicks = nullptr;
    const CTickRecord* GetTicks(int* pnPos, int* pnCount, WORD, CWnd*) override
    {
        const int nSize = (int)pTicks->size();
        const int nEnd = nSize + *pnPos;
        if (nEnd < 0)
        {
            *pnCount = 0;
            return nullptr;
        }
        const int nStart = nEnd - *pnCount + 1 > 0 ? nEnd - *pnCount + 1 : 0;
        *pnCount = nEnd - nStart + 1;
        return pTicks->data() + nStart;
    }
};

class CBenchTable : public CTimePriVolTable
{
public:
    CBenchTable() : CTimePriVolTable(CRect(0, 400, 600, 0), NULL) {}
    std::vector<CTickRecord> ticks;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        *pnLast = -1;
        if (*pwCount > ticks.size())
            *pwCount = (WORD)ticks.size();
        return ticks.data() + ticks.size() - *pwCount;
    }
    int GetCacheRecordCount() override { return (int)ticks.size(); }
    BOOL IsCacheComplete() override { return TRUE; }
};
} // namespace

int main()
{
    const int nTicks = 30000;
    CBenchTable table;
    table.m_byStockFlag = 0; // futures: the opening/closing split is computed too
    table.ticks.resize(nTicks);
    for (int i = 0; i < nTicks; i++)
    {
        CTickRecord& tick = table.ticks[i];
        tick.m_time = 1709510400 + i;
        tick.m_nPrice = 350000 + (i * 37) % 400 * 10; // 400 prices
        tick.m_nVolume = 1000 + i * 3;
        tick.m_nAmount = 50000 + (i % 7) - 3;
        tick.m_byFlags = i == 0 ? 1 : ((i % 2) ? 2 : 0);
    }

    const int nRounds = 20;
    double fBest = 1e9;
    for (int r = 0; r < nRounds; r++)
    {
        const double fStart = bench::Now();
        table.RebuildFromCache();
        const double fTook = bench::MillisecondsSince(fStart);
        fBest = fTook < fBest ? fTook : fBest;
    }
    if (table.GetRowCount() != nTicks)
    {
        fprintf(stderr, "rebuild gave %d rows\n", table.GetRowCount());
        return 1;
    }

    std::vector<CTickRecord> copy(nTicks);
    double fCopy = 1e9;
    for (int r = 0; r < nRounds; r++)
    {
        const double fStart = bench::Now();
        memcpy(copy.data(), table.ticks.data(), sizeof(CTickRecord) * nTicks);
        const double fTook = bench::MillisecondsSince(fStart);
        fCopy = fTook < fCopy ? fTook : fCopy;
    }
    CBenchTicks source;
    source.pTicks = &table.ticks;
    CPriceVolumeList list;
    double fList = 1e9;
    for (int r = 0; r < nRounds; r++)
    {
        const double fStart = bench::Now();
        list.LoadTicks(1, source);
        const double fTook = bench::MillisecondsSince(fStart);
        fList = fTook < fList ? fTook : fList;
    }
    if (list.GetCount() != 400)
    {
        fprintf(stderr, "price/volume list gave %d prices\n", list.GetCount());
        return 1;
    }

    bench::Report("deal store rebuild of 30000 ticks", fBest, "ms");
    bench::Report("price/volume list load of 30000 ticks at 400 prices", fList, "ms");
    bench::Report("reference copy of the tick bytes", fCopy, "ms");
    return 0;
}
