// The live merge: trades extend or open bars of every period (the lunch break
// of a 5-minute chart, day bars of exchanges with night sessions or without a
// day change of their own, week and month labels), the finished base bar goes
// to the base file (once for the entries that share it), ticks are appended (the market-closed gate, the buffer
// growing), day bars take the item's day figures or are marked invalid, and
// records of other classes and types change nothing.
#include "HisDataTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "File.h"

using namespace historytest;
using namespace hisdatatest;

namespace
{
const WORD GOODS = 1234; // exchange 1: 9:00-11:30, 13:00-15:00
const WORD NIGHT = 7;    // exchange 2: one session 21:00-2:30
const WORD LATE = 30;    // exchange 20: opens its days only by the tick flag
const WORD NO_ITEM = 8;  // a goods without live price item

class GraphDataMergeTest : public ::testing::Test, protected HisDataScopes
{
protected:
    void SetUp() override
    {
        m_pScope.reset(new ModelScope);
        std::vector<CGoodsMainInfo> goods = StandardGoods();
        goods.push_back(MakeGoods(LATE, "NG01", 20));
        m_pScope->Goods()->SetAllGoods(goods.data(), WORD(goods.size()));
        m_pExchanges.reset(
            new ExchangeScope({ExchangeScope::Item(1, 900, 1130, 1300, 1500), ExchangeScope::Item(2, 2100, 230, 0, 0),
                               ExchangeScope::Item(20, 900, 1130, 1330, 1500)}));
        m_pPrices.reset(new TestPriceManager);
        m_pMode.reset(new AppModeScope(APPMODE_ONLINE));
        m_pSwitches.reset(new SwitchScope(TRUE, FALSE));
    }
    void TearDown() override { Release(); }

    // An entry holding the bars, the newest one as its last record, and the
    // base bar beside it.
    CGraphData* Entry(WORD wGoodsId, int nPeriod, const std::vector<CPeriodRecord>& bars,
                      const CPeriodRecord& base = CPeriodRecord(), INT32 nLastTime = 0)
    {
        if (!m_pCache)
            m_pCache.reset(new CacheScope);
        CGraphData* pEntry = (*m_pCache)->AddData(wGoodsId, nPeriod);
        EXPECT_NE(nullptr, pEntry);
        pEntry->m_nBasePeriod = CGraphData::GetBasePeriod(nPeriod);
        EXPECT_TRUE(pEntry->EnsureCapacity(int(bars.size())));
        if (!bars.empty())
            memcpy(pEntry->m_pRecords, bars.data(), bars.size() * 56);
        pEntry->m_wCount = int(bars.size());
        pEntry->m_nPos = -1;
        pEntry->m_bValid = 1;
        memset(pEntry->m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
        if (!bars.empty())
        {
            CPeriodRecord last = bars.back();
            if (nLastTime != 0)
                last.m_time = nLastTime;
            memcpy(pEntry->m_pLastRecord, &last, 56);
        }
        pEntry->m_LastBaseBar = base;
        return pEntry;
    }
    static const CPeriodRecord& At(const CGraphData* pEntry, int nIndex)
    {
        return reinterpret_cast<const CPeriodRecord*>(pEntry->m_pRecords)[nIndex];
    }
    static const CPeriodRecord& Last(const CGraphData* pEntry)
    {
        return *reinterpret_cast<const CPeriodRecord*>(pEntry->m_pLastRecord);
    }
    WORD Merge(CGraphData* pEntry, int nType = 13, int nClass = 10)
    {
        return pEntry->MergeRealTimeData(pEntry->m_pLastRecord, nClass, nType);
    }
};

// 11:29 extends the 11:25 bar; 13:01 opens a new bar after the break and the
// finished bar is labelled 11:25; each finished minute goes to the minute file.
TEST_F(GraphDataMergeTest, FiveMinuteBarAcrossTheLunchBreak)
{
    CPeriodRecord base = Bar(T(2026, 12, 9, 11, 27), 100, 102, 99, 101, 4, 900);
    CGraphData* pEntry = Entry(
        GOODS, 5,
        {Bar(T(2026, 12, 9, 11, 20), 98, 99, 97, 98, 20, 880), Bar(T(2026, 12, 9, 11, 25), 98, 102, 97, 101, 12, 900)},
        base, T(2026, 12, 9, 11, 27, 10));

    m_pPrices->Trade(GOODS, T(2026, 12, 9, 11, 29, 30), 105, 110, 100, 950, 940);
    EXPECT_EQ(0, Merge(pEntry));
    ASSERT_EQ(2, pEntry->m_wCount);
    EXPECT_EQ(T(2026, 12, 9, 11, 25), At(pEntry, 1).m_time);
    EXPECT_EQ(105, At(pEntry, 1).m_nHigh);
    EXPECT_EQ(105, At(pEntry, 1).m_nClose);
    EXPECT_EQ(22, At(pEntry, 1).m_nVolume);
    // Futures carry the open interest of the item.
    EXPECT_EQ(950, At(pEntry, 1).m_nAmount);
    EXPECT_EQ(104, At(pEntry, 1).m_nSettlePrice);
    // The last record keeps the time of the trade.
    EXPECT_EQ(T(2026, 12, 9, 11, 29, 30), Last(pEntry).m_time);

    m_pPrices->Trade(GOODS, T(2026, 12, 9, 13, 1, 5), 99, 115, 110, 955, 950);
    EXPECT_EQ(1, Merge(pEntry));
    ASSERT_EQ(3, pEntry->m_wCount);
    EXPECT_EQ(T(2026, 12, 9, 11, 25), At(pEntry, 1).m_time);
    const CPeriodRecord& fresh = At(pEntry, 2);
    EXPECT_EQ(T(2026, 12, 9, 13, 1, 5), fresh.m_time);
    EXPECT_EQ(99, fresh.m_nOpen);
    EXPECT_EQ(99, fresh.m_nHigh);
    EXPECT_EQ(99, fresh.m_nLow);
    EXPECT_EQ(99, fresh.m_nClose);
    EXPECT_EQ(5, fresh.m_nVolume);
    EXPECT_EQ(PERIOD_FLAG_UNTOUCHED, fresh.m_byFlags);
    int bNewBar = 0;
    pEntry->GetLastRecord(&bNewBar, GOODS, 5);
    EXPECT_EQ(1, bNewBar);
    // The next trade in that bar clears the new-bar flag.
    m_pPrices->Trade(GOODS, T(2026, 12, 9, 13, 2, 0), 97, 118, 115, 957, 955);
    EXPECT_EQ(0, Merge(pEntry));
    pEntry->GetLastRecord(&bNewBar, GOODS, 5);
    EXPECT_EQ(0, bNewBar);
    EXPECT_EQ(T(2026, 12, 9, 13, 0), At(pEntry, 2).m_time);
    EXPECT_EQ(97, At(pEntry, 2).m_nLow);
    EXPECT_EQ(8, At(pEntry, 2).m_nVolume);

    // The minute file: 11:27 finished by 11:29, 11:29 finished by 13:01,
    // 13:01 finished by 13:02, and 13:02 as it opened.
    const std::vector<CPeriodRecord> stored = BarsOfFile(ReadWholeFileBytes(FileOf(L"1234AB01M.dat")));
    ASSERT_EQ(4u, stored.size());
    EXPECT_EQ(T(2026, 12, 9, 11, 27), stored[0].m_time);
    EXPECT_EQ(101, stored[0].m_nClose);
    EXPECT_EQ(T(2026, 12, 9, 11, 29), stored[1].m_time);
    EXPECT_EQ(105, stored[1].m_nOpen);
    EXPECT_EQ(10, stored[1].m_nVolume);
    EXPECT_EQ(T(2026, 12, 9, 13, 1), stored[2].m_time);
    EXPECT_EQ(T(2026, 12, 9, 13, 2), stored[3].m_time);
    EXPECT_EQ(3, stored[3].m_nVolume);
    EXPECT_EQ(T(2026, 12, 9, 13, 2), pEntry->m_LastBaseBar.m_time);
}

// Counts the bytes written to history files while it lives.
class WrittenBytesScope
{
public:
    WrittenBytesScope() : m_pfnOld(CGraphData::SetHisFileFactory(&CountingFile::Create)) { Bytes() = 0; }
    ~WrittenBytesScope() { CGraphData::SetHisFileFactory(m_pfnOld); }
    long long Get() const { return Bytes(); }

private:
    class CountingFile : public CFile
    {
    public:
        static CFile* Create() { return new CountingFile; }
        void Write(const void* lpBuf, UINT nCount) override
        {
            Bytes() += nCount;
            CFile::Write(lpBuf, nCount);
        }
    };
    static long long& Bytes()
    {
        static long long s_nBytes = 0;
        return s_nBytes;
    }
    CGraphData::PFN_NEW_HIS_FILE m_pfnOld;
};

// Entries of a goods that share a base period finish the same base bar at the
// same trade: the manager's merge of the record stores it once, the file ends
// as with one entry and every entry counts as the file's writer. An entry whose
// base bar differs stores its own after the others (table order), as before.
TEST_F(GraphDataMergeTest, SharedFinishedBaseBarIsStoredOnce)
{
    const CPeriodRecord base = Bar(T(2026, 12, 9, 10, 4), 100, 102, 99, 101, 4, 900);
    CPeriodRecord otherBase = base;
    otherBase.m_nClose = 98;
    const std::vector<CPeriodRecord> stored = {Bar(T(2026, 12, 9, 10, 3), 99, 100, 98, 100, 5, 880),
                                               Bar(T(2026, 12, 9, 10, 4), 100, 100, 100, 100, 1, 890)};
    struct Run
    {
        long long nWritten;
        std::vector<BYTE> file;
    };
    // Each entry: its period and whether it holds the other base bar.
    auto merge = [&](const std::vector<std::pair<int, bool>>& entries)
    {
        m_pCache.reset();
        EXPECT_TRUE(WriteWholeFile(FileOf(L"1234AB01M.dat"), BarFileBytes(stored)));
        std::vector<CGraphData*> created;
        for (const auto& e : entries)
        {
            created.push_back(Entry(GOODS, e.first, {Bar(T(2026, 12, 9, 10, 0), 98, 102, 97, 101, 20, 900)},
                                    e.second ? otherBase : base, T(2026, 12, 9, 10, 4, 30)));
        }
        m_pPrices->Trade(GOODS, T(2026, 12, 9, 10, 5, 10), 103, 110, 104, 950, 940);
        WrittenBytesScope written;
        (*m_pCache)->MergeRealTimeData(10, 13, GOODS, -1);
        for (CGraphData* pEntry : created)
        {
            // Only the minute base bar is finished at 10:05.
            const bool bMinuteBase = pEntry->m_nBasePeriod == 1;
            EXPECT_EQ(bMinuteBase ? 1 : 0, pEntry->m_bFileWritten) << pEntry->m_nPeriod;
            EXPECT_EQ(bMinuteBase ? T(2026, 12, 9, 10, 5) : T(2026, 12, 9, 10, 0), pEntry->m_LastBaseBar.m_time)
                << pEntry->m_nPeriod;
        }
        return Run{written.Get(), ReadWholeFileBytes(FileOf(L"1234AB01M.dat"))};
    };

    const Run one = merge({{1, false}});
    const std::vector<CPeriodRecord> bars = BarsOfFile(one.file);
    ASSERT_EQ(3u, bars.size());
    EXPECT_EQ(0, memcmp(&stored[0], &bars[0], sizeof(CPeriodRecord)));
    EXPECT_EQ(0, memcmp(&base, &bars[1], sizeof(CPeriodRecord)));
    EXPECT_EQ(T(2026, 12, 9, 10, 5), bars[2].m_time);
    EXPECT_EQ(103, bars[2].m_nOpen);
    EXPECT_GT(one.nWritten, 0);

    const Run four = merge({{1, false}, {3, false}, {5, false}, {10, false}});
    EXPECT_EQ(one.file, four.file);
    EXPECT_EQ(one.nWritten, four.nWritten);

    // A 15-minute entry stores nothing at 10:05. An entry with another base
    // bar stores it, and so does the next entry with the first one: the file
    // takes the bar of the last store.
    const Run otherLast = merge({{1, false}, {15, false}, {3, false}, {5, true}});
    EXPECT_GT(otherLast.nWritten, one.nWritten);
    const std::vector<CPeriodRecord> last = BarsOfFile(otherLast.file);
    ASSERT_EQ(3u, last.size());
    EXPECT_EQ(98, last[1].m_nClose);
    EXPECT_EQ(0, memcmp(&bars[2], &last[2], sizeof(CPeriodRecord)));

    const Run otherBetween = merge({{1, false}, {5, true}, {3, false}});
    EXPECT_GT(otherBetween.nWritten, one.nWritten);
    EXPECT_EQ(one.file, otherBetween.file);
}

// A tick entry whose newest tick says the market closed takes no trade until
// one comes with the merge flag.
TEST_F(GraphDataMergeTest, MarketClosedTickGate)
{
    CacheScope cache;
    CGraphData* pEntry = cache->AddData(GOODS, 0);
    CTickRecord closed;
    closed.m_time = T(2026, 12, 9, 15, 0);
    closed.m_nPrice = 100;
    closed.m_byFlags = TICK_FLAG_CLOSED;
    memcpy(pEntry->m_pRecords, &closed, sizeof(closed));
    pEntry->m_wCount = 1;

    const struct
    {
        BYTE byFlags;
        WORD wResult;
        int nCount;
    } steps[] = {
        {0, 2, 1}, // still closed
        {TICK_FLAG_SELL, 2, 1},
        {TICK_FLAG_MERGE, 1, 2}, // opens again
        {0, 1, 3},
    };
    INT32 nTime = T(2026, 12, 10, 9, 0);
    for (const auto& s : steps)
    {
        SCOPED_TRACE("flags " + std::to_string(s.byFlags));
        nTime += 7;
        m_pPrices->Trade(GOODS, nTime, 101, 10, 5, 0, 0, s.byFlags);
        EXPECT_EQ(s.wResult, pEntry->MergeRealTimeData(pEntry->m_pLastRecord, 10, 7));
        ASSERT_EQ(s.nCount, pEntry->m_wCount);
        const CTickRecord* pNewest = reinterpret_cast<const CTickRecord*>(pEntry->m_pRecords) + (s.nCount - 1);
        EXPECT_EQ(s.wResult == 1 ? nTime : closed.m_time, pNewest->m_time);
    }
}

// A tick arriving at a full buffer is kept: the buffer grows by 500 ticks.
TEST_F(GraphDataMergeTest, TickBufferGrows)
{
    CacheScope cache;
    CGraphData* pEntry = cache->AddData(GOODS, 0);
    ASSERT_EQ(500, pEntry->m_wCapacity);
    CTickRecord* pTicks = reinterpret_cast<CTickRecord*>(pEntry->m_pRecords);
    for (int i = 0; i < 500; ++i)
    {
        pTicks[i] = CTickRecord();
        pTicks[i].m_time = T(2026, 12, 9, 9, 0) + i;
        pTicks[i].m_nPrice = 1000 + i;
    }
    pEntry->m_wCount = 500;
    m_pPrices->Trade(GOODS, T(2026, 12, 9, 10, 0), 777, 10, 5, 0, 0);
    EXPECT_EQ(1, Merge(pEntry));
    EXPECT_EQ(501, pEntry->m_wCount);
    EXPECT_EQ(1000, pEntry->m_wCapacity);
    pTicks = reinterpret_cast<CTickRecord*>(pEntry->m_pRecords);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(1000 + i, pTicks[i].m_nPrice) << i;
    EXPECT_EQ(777, pTicks[500].m_nPrice);
    EXPECT_EQ(T(2026, 12, 9, 10, 0), pTicks[500].m_time);
}

// When a day bar opens: a new calendar day, the tick flag, the exchanges
// from code 17 on only by the flag, a night session that runs over
// midnight staying in the day it began, and never behind the newest bar.
TEST_F(GraphDataMergeTest, DayBarsOpenByDayFlagAndNightSession)
{
    const struct
    {
        const char* pszName;
        WORD wGoodsId;
        INT32 nLastTime;
        INT32 nTradeTime;
        BYTE byFlags;
        WORD wResult;
        INT32 nNewestLabel; // time of the buffer's newest bar afterwards
    } cases[] = {
        {"next day", GOODS, T(2026, 12, 9, 14, 0), T(2026, 12, 10, 9, 1), 0, 1, T(2026, 12, 10, 9, 1)},
        {"same day", GOODS, T(2026, 12, 10, 9, 1), T(2026, 12, 10, 10, 0), 0, 0, T(2026, 12, 10, 10, 0)},
        {"same day with the flag", GOODS, T(2026, 12, 10, 9, 1), T(2026, 12, 10, 10, 0), TICK_FLAG_MERGE, 1,
         T(2026, 12, 10, 10, 0)},
        {"exchange 20, next day", LATE, T(2026, 12, 9, 14, 0), T(2026, 12, 10, 9, 1), 0, 0, T(2026, 12, 10, 9, 1)},
        {"exchange 20 with the flag", LATE, T(2026, 12, 9, 14, 0), T(2026, 12, 10, 9, 1), TICK_FLAG_MERGE, 1,
         T(2026, 12, 10, 9, 1)},
        {"night session after midnight", NIGHT, T(2026, 12, 9, 21, 30), T(2026, 12, 10, 1, 15), 0, 0,
         T(2026, 12, 9, 0, 0)},
        {"next night session", NIGHT, T(2026, 12, 9, 21, 30), T(2026, 12, 10, 21, 5), 0, 1, T(2026, 12, 10, 21, 5)},
        {"a new night session opened after midnight", NIGHT, T(2026, 12, 8, 22, 0), T(2026, 12, 10, 1, 15), 0, 1,
         T(2026, 12, 9, 0, 0)},
        // A deal dated before the newest bar joins it and leaves its time: a bar
        // behind the newest one would put the series out of time order.
        {"a deal before a newest bar dated the next day", GOODS, T(2026, 12, 10, 0, 0), T(2026, 12, 9, 21, 30), 0, 0,
         T(2026, 12, 10, 0, 0)},
        {"a flagged deal before the newest bar", GOODS, T(2026, 12, 10, 0, 0), T(2026, 12, 9, 21, 30), TICK_FLAG_MERGE,
         0, T(2026, 12, 10, 0, 0)},
        {"night session: a deal after 1:00 following one before", NIGHT, T(2026, 12, 10, 0, 30), T(2026, 12, 10, 1, 15),
         0, 0, T(2026, 12, 10, 0, 30)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_pCache.reset();
        CGraphData* pEntry = Entry(c.wGoodsId, 1440,
                                   {Bar(T(2026, 12, 8, 0, 0), 90, 95, 85, 92, 100, 50),
                                    Bar(Gf_BeijingDayStart(c.nLastTime), 92, 96, 91, 93, 40, 60)},
                                   CPeriodRecord(), c.nLastTime);
        CGoodsPriceItem& price = m_pPrices->Item(c.wGoodsId).m_PriceItem;
        price.m_nOpen = 92;
        price.m_nHigh = 97;
        price.m_nLow = 88;
        price.m_nDayPrice = 94;
        m_pPrices->Trade(c.wGoodsId, c.nTradeTime, 95, 500, 490, 70, 60, c.byFlags);
        EXPECT_EQ(c.wResult, Merge(pEntry));
        ASSERT_EQ(c.wResult == 1 ? 3 : 2, pEntry->m_wCount);
        const CPeriodRecord& newest = At(pEntry, pEntry->m_wCount - 1);
        EXPECT_EQ(c.nNewestLabel, newest.m_time);
        EXPECT_EQ(95, newest.m_nClose);
        // The buffer's bar is the merged one; the last record shows the day.
        EXPECT_EQ(c.wResult == 1 ? 10 : 50, newest.m_nVolume);
        EXPECT_EQ(500, Last(pEntry).m_nVolume);
        EXPECT_EQ(92, Last(pEntry).m_nOpen);
        EXPECT_EQ(97, Last(pEntry).m_nHigh);
        EXPECT_EQ(88, Last(pEntry).m_nLow);
        EXPECT_EQ(94, Last(pEntry).m_nSettlePrice);
        EXPECT_EQ(0, Last(pEntry).m_byInvalid);
    }
}

// A day low of 0 marks the last record invalid; the buffer keeps the bar the
// trades made.
TEST_F(GraphDataMergeTest, DayBarInvalidWhenTheDayLowIsZero)
{
    CGraphData* pEntry = Entry(GOODS, 1440, {Bar(T(2026, 12, 10, 0, 0), 92, 96, 91, 93, 40, 60)}, CPeriodRecord(),
                               T(2026, 12, 10, 9, 30));
    CGoodsPriceItem& price = m_pPrices->Item(GOODS).m_PriceItem;
    price.m_nOpen = 92;
    price.m_nHigh = 99;
    price.m_nLow = 0;
    m_pPrices->Trade(GOODS, T(2026, 12, 10, 10, 0), 99, 500, 480, 70, 60);
    EXPECT_EQ(0, Merge(pEntry));
    EXPECT_EQ(1, Last(pEntry).m_byInvalid & 1);
    ASSERT_EQ(1, pEntry->m_wCount);
    EXPECT_EQ(99, At(pEntry, 0).m_nHigh);
    EXPECT_EQ(91, At(pEntry, 0).m_nLow);
    EXPECT_EQ(60, At(pEntry, 0).m_nVolume);
    EXPECT_EQ(0, At(pEntry, 0).m_byInvalid);
    // The day entry drops it when it loads from the buffer's copy again.
    int nCount = 1;
    EXPECT_EQ(0, CGraphData::RemoveInvalidRecords(pEntry->m_pLastRecord, &nCount, 56));
}

// Week and month bars keep their labels while they are open.
TEST_F(GraphDataMergeTest, WeekAndMonthLabels)
{
    const struct
    {
        int nPeriod;
        INT32 nOpenLabel;
        INT32 nLastTime;
        INT32 nTradeTime;
        INT32 nLabel;
    } cases[] = {
        // 1 August 2026 is a Saturday, 1 November a Sunday, 1 December a Tuesday.
        {28800, T(2026, 8, 3, 0, 0), T(2026, 8, 5, 10, 0), T(2026, 8, 20, 10, 0), T(2026, 8, 3, 0, 0)},
        {28800, T(2026, 11, 2, 0, 0), T(2026, 11, 2, 10, 0), T(2026, 11, 30, 10, 0), T(2026, 11, 2, 0, 0)},
        {28800, T(2026, 12, 1, 0, 0), T(2026, 12, 1, 10, 0), T(2026, 12, 15, 14, 0), T(2026, 12, 1, 0, 0)},
        {7200, T(2026, 12, 14, 0, 0), T(2026, 12, 14, 10, 0), T(2026, 12, 17, 10, 0), T(2026, 12, 14, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nPeriod) + " " + std::to_string(c.nTradeTime));
        m_pCache.reset();
        CGraphData* pEntry =
            Entry(GOODS, c.nPeriod, {Bar(c.nOpenLabel, 92, 96, 91, 93, 40, 60)}, CPeriodRecord(), c.nLastTime);
        m_pPrices->Trade(GOODS, c.nTradeTime, 97, 500, 490, 70, 60);
        EXPECT_EQ(0, Merge(pEntry));
        ASSERT_EQ(1, pEntry->m_wCount);
        EXPECT_EQ(c.nLabel, At(pEntry, 0).m_time);
        EXPECT_EQ(97, At(pEntry, 0).m_nHigh);
        EXPECT_EQ(c.nTradeTime, Last(pEntry).m_time);
    }
    // A new month opens a new bar.
    m_pCache.reset();
    CGraphData* pEntry = Entry(GOODS, 28800, {Bar(T(2026, 11, 2, 0, 0), 92, 96, 91, 93, 40, 60)}, CPeriodRecord(),
                               T(2026, 11, 30, 9, 0));
    m_pPrices->Trade(GOODS, T(2026, 12, 1, 9, 0), 97, 500, 490, 70, 60);
    EXPECT_EQ(1, Merge(pEntry));
    EXPECT_EQ(2, pEntry->m_wCount);
}

// Only trades of class 10 reach bars; other quote records refresh day entries.
TEST_F(GraphDataMergeTest, RecordClassesAndTypes)
{
    CGraphData* pMinute = Entry(GOODS, 1, {Bar(T(2026, 12, 10, 10, 0), 92, 96, 91, 93, 40, 60)}, CPeriodRecord(),
                                T(2026, 12, 10, 10, 0, 20));
    CGraphData* pDay = Entry(GOODS, 1440, {Bar(T(2026, 12, 10, 0, 0), 92, 96, 91, 93, 40, 60)}, CPeriodRecord(),
                             T(2026, 12, 10, 10, 0));
    CGraphData* pUnloaded = Entry(GOODS, 3, {});
    CGoodsPriceItem& price = m_pPrices->Item(GOODS).m_PriceItem;
    price.m_nOpen = 92;
    price.m_nHigh = 99;
    price.m_nLow = 90;
    price.m_nPrevClose = 91;
    price.m_nInnerVolume = 300;
    price.m_nOuterVolume = 200;
    m_pPrices->Trade(GOODS, T(2026, 12, 10, 10, 0, 40), 98, 500, 480, 70, 60);
    const std::vector<BYTE> minuteBefore(pMinute->m_pRecords, pMinute->m_pRecords + 56);

    const struct
    {
        const char* pszName;
        CGraphData* pEntry;
        int nClass;
        int nType;
        WORD wResult;
    } cases[] = {
        {"class 11", pMinute, 11, 13, 2},
        {"class 12", pMinute, 12, 7, 2},
        {"type 0", pMinute, 10, 0, 2},
        {"type 30", pMinute, 10, 30, 2},
        {"type 2 on a minute entry", pMinute, 10, 2, 2},
        {"type 5 on a day entry", pDay, 10, 5, 2},
        {"never loaded", pUnloaded, 10, 13, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(c.wResult, Merge(c.pEntry, c.nType, c.nClass));
    }
    EXPECT_EQ(minuteBefore, std::vector<BYTE>(pMinute->m_pRecords, pMinute->m_pRecords + 56));
    EXPECT_EQ(0, pUnloaded->m_wCount);

    // Type 2 (a new high) refreshes the day entry's last record from the item.
    EXPECT_EQ(0, Merge(pDay, 2));
    EXPECT_EQ(99, Last(pDay).m_nHigh);
    EXPECT_EQ(91, Last(pDay).m_nClose);
    EXPECT_EQ(500, Last(pDay).m_nVolume);
    EXPECT_EQ(200, Last(pDay).m_nOuterVolume);
    EXPECT_EQ(300, Last(pDay).m_nInnerVolume);
    EXPECT_EQ(T(2026, 12, 10, 10, 0, 40), Last(pDay).m_time);
    EXPECT_EQ(93, At(pDay, 0).m_nClose);

    // A goods without price item: nothing.
    CGraphData* pOther = Entry(NO_ITEM, 1, {Bar(T(2026, 12, 10, 10, 0), 1, 1, 1, 1)});
    EXPECT_EQ(2, Merge(pOther));
}
}
