// The bid/ask queue table: entries built from ticks (levels carried forward,
// crossing volume cancelled), the day start of a load, the grid's texts and
// colours after keys, level updates, ticks and market clears.
#include "PriTableTestSupport.h"

#include "MulAskBidPriVolTable.h"

#include "GoodsPriceExItem.h"
#include "GraphDataMgr.h"
#include "QuoteGridCtrl.h"

#include <string>
#include <utility>
#include <vector>

using namespace pritabletest;

namespace
{
const WORD GOODS = 7;
typedef std::vector<std::pair<int, int>> Levels;

// 2024-03-04 10:00:00 Beijing time.
const INT32 MORNING = 1709517600;

CTickRecord QueueTick(int nPrice, const Levels& asks, const Levels& bids, INT32 nTime = MORNING)
{
    CTickRecord tick;
    tick.m_time = nTime;
    tick.m_nPrice = nPrice;
    for (size_t i = 0; i < asks.size() && i < 3; i++)
    {
        tick.m_nAskPrice[i] = asks[i].first;
        tick.m_nAskVolume[i] = asks[i].second;
    }
    for (size_t i = 0; i < bids.size() && i < 3; i++)
    {
        tick.m_nBidPrice[i] = bids[i].first;
        tick.m_nBidVolume[i] = bids[i].second;
    }
    return tick;
}

Levels AsksOf(const CQueueEntry& e)
{
    Levels out;
    for (int i = 0; i < e.GetAskCount(); i++)
        out.push_back({e.GetAsk(i)->nPrice, e.GetAsk(i)->nVolume});
    return out;
}
Levels BidsOf(const CQueueEntry& e)
{
    Levels out;
    for (int i = 0; i < e.GetBidCount(); i++)
        out.push_back({e.GetBid(i)->nPrice, e.GetBid(i)->nVolume});
    return out;
}

class CTestQueue : public CMulAskBidPriVolTable
{
public:
    CTestQueue(const CRect& rect, CGraphPane* pPane) : CMulAskBidPriVolTable(rect, pPane) {}
    std::vector<CTickRecord> ticks;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        const int n = (int)ticks.size();
        *pnLast = -1;
        if (*pwCount > n)
            *pwCount = (WORD)n;
        return n == 0 ? nullptr : ticks.data() + n - *pwCount;
    }
};

WORD g_wSession[4] = {930, 1130, 1300, 1500};
int TestTradeTime(WORD, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2)
{
    *pwOpen1 = g_wSession[0];
    *pwClose1 = g_wSession[1];
    *pwOpen2 = g_wSession[2];
    *pwClose2 = g_wSession[3];
    return 1;
}

class AskBidQueueTest : public PriTableFixture
{
protected:
    std::unique_ptr<CTestPrices> m_prices;
    PFN_GET_TRADE_TIME m_pfnOld = nullptr;
    void SetUp() override
    {
        PriTableFixture::SetUp();
        m_pPane->m_nPeriod = 0;
        m_prices.reset(new CTestPrices(GOODS, 14, 1));
        m_prices->m_item.m_PriceItem.m_byDecimals = 2;
        m_prices->m_item.m_PriceItem.m_byPriceUnit = 10;
        m_pPane->m_crFall = RGB(0, 200, 0);
        g_wSession[0] = 930, g_wSession[1] = 1130, g_wSession[2] = 1300, g_wSession[3] = 1500;
        m_pfnOld = Gf_SetTradeTimeReader(TestTradeTime);
        m_pFrame->ShowWindow(SW_SHOW); // the grid comes with the first paint
    }
    void TearDown() override
    {
        Gf_SetTradeTimeReader(m_pfnOld);
        PriTableFixture::TearDown();
        m_prices.reset();
    }
    CTestQueue* AddQueue()
    {
        CTestQueue* p = new CTestQueue(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
        p->SetShowPeriodTitle(FALSE);
        m_pPane->m_arGraphs.Add(p);
        return p;
    }
    void Paint()
    {
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
    }
    // Row r of the grid: its five texts.
    static std::vector<std::string> Row(CQuoteGridCtrl* pGrid, int r)
    {
        std::vector<std::string> out;
        for (int c = 0; c < 5; c++)
            out.push_back((const char*)pGrid->GetItemText(r, c));
        return out;
    }
};
} // namespace

TEST(QueueEntry, Construction)
{
    struct Case
    {
        const char* name;
        Levels prevAsks, prevBids; // empty both: no previous entry
        CTickRecord tick;
        Levels asks, bids;
    } const cases[] = {
        {"zero volume or price skipped", {}, {},
         QueueTick(1000, {{1001, 5}, {1002, 0}, {0, 7}}, {{999, 0}, {998, 4}, {-1, 3}}), {{1001, 5}}, {{998, 4}}},
        {"asks below the trade carried", {{995, 3}, {1005, 9}}, {}, QueueTick(1000, {{1001, 5}}, {}),
         {{1001, 5}, {995, 3}}, {}},
        {"bids above the trade carried", {}, {{1003, 2}, {990, 8}}, QueueTick(1000, {}, {{999, 4}}), {},
         {{999, 4}, {1003, 2}}},
        // The carried ask 995 x 3 meets the bid 999 x 4: b > a, a goes, b keeps 1.
        // The carried bid 1003 x 2 meets ask 1001 x 5 first: b < a, a keeps 3.
        {"crossing b < a and a < b", {{995, 3}}, {{1003, 2}}, QueueTick(1000, {{1001, 5}}, {{999, 4}}),
         {{1001, 3}}, {{999, 1}}},
        {"crossing equal", {}, {}, QueueTick(1000, {{1000, 5}, {1001, 6}}, {{1000, 5}, {999, 2}}), {{1001, 6}},
         {{999, 2}}},
        {"several in a row", {}, {}, QueueTick(1000, {{998, 10}}, {{1002, 3}, {1001, 4}, {999, 2}}), {{998, 1}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CQueueEntry> prev;
        if (!c.prevAsks.empty() || !c.prevBids.empty())
        {
            // A previous entry holding exactly those queues.
            prev.reset(new CQueueEntry(nullptr, CTickRecord()));
            for (const auto& l : c.prevAsks)
                prev->m_arAsks.Add(new QueueLevel{l.first, l.second});
            for (const auto& l : c.prevBids)
                prev->m_arBids.Add(new QueueLevel{l.first, l.second});
        }
        CQueueEntry entry(prev.get(), c.tick);
        EXPECT_EQ(c.asks, AsksOf(entry));
        EXPECT_EQ(c.bids, BidsOf(entry));
        EXPECT_EQ(c.tick.m_time, entry.m_time.GetTime());
    }
}

TEST_F(AskBidQueueTest, FindDayStart)
{
    CTestQueue* pQueue = AddQueue();
    const INT32 day = 86400;
    auto at = [](INT32 t)
    {
        CTickRecord tick;
        tick.m_time = t;
        return tick;
    };
    // Beijing: MORNING is 2024-03-04 10:00.
    struct Case
    {
        const char* name;
        WORD wStart, wEnd;
        std::vector<INT32> times; // the last is the newest
        int nCut;
    } const cases[] = {
        {"same date", 930, 1500, {MORNING - 600, MORNING}, 0},
        {"other day cut", 930, 1500, {MORNING - day, MORNING - day + 60, MORNING - 60, MORNING}, 2},
        {"time not positive", 930, 1500, {0, MORNING}, 0},
        // A session past midnight (21:00 to 2:30): a tick of the day before at
        // an hour not above 2 does not stop the scan.
        {"overnight day - 1 kept", 2100, 230, {MORNING - day - 9 * 3600, MORNING - 60, MORNING}, 0},
        {"overnight hour above the end", 2100, 230, {MORNING - day, MORNING - 7200, MORNING}, 1},
        {"overnight two days back", 2100, 230, {MORNING - 2 * day, MORNING - day - 9 * 3600, MORNING}, 1},
        {"not overnight: day - 1 stops", 930, 1500, {MORNING - day - 9 * 3600, MORNING - 60, MORNING}, 1},
        {"other month same day", 930, 1500, {MORNING - 29 * day, MORNING - 60, MORNING}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        pQueue->m_wSessionStart = c.wStart;
        pQueue->m_wSessionEnd = c.wEnd;
        std::vector<CTickRecord> ticks;
        for (INT32 t : c.times)
            ticks.push_back(at(t));
        EXPECT_EQ(c.nCut, pQueue->FindDayStart(ticks.data(), (int)ticks.size(), ticks.back()));
    }
}

TEST_F(AskBidQueueTest, LoadKeepsTheNewest2000Ticks)
{
    CTestQueue* pQueue = AddQueue();
    for (int i = 0; i < 2500; i++)
        pQueue->ticks.push_back(QueueTick(1000, {{1001 + i % 3, 10}}, {{999, 5}}, MORNING + i));
    pQueue->LoadQueue();
    EXPECT_EQ(2000, pQueue->m_nCount);
    EXPECT_EQ(1999, pQueue->m_nCurrent);
    EXPECT_EQ(MORNING + 500, pQueue->GetEntry(0)->m_time.GetTime());
    EXPECT_EQ(MORNING + 2499, pQueue->GetEntry(1999)->m_time.GetTime());
    EXPECT_EQ(930, pQueue->m_wSessionStart);
    EXPECT_EQ(1500, pQueue->m_wSessionEnd);
}

TEST_F(AskBidQueueTest, GridTextsAfterKeysUpdatesTicksAndClears)
{
    CTestQueue* pQueue = AddQueue();
    pQueue->ticks.push_back(QueueTick(1000, {{1001, 10}, {1002, 20}, {1003, 30}}, {{999, 5}, {998, 6}}, MORNING));
    pQueue->ticks.push_back(
        QueueTick(1001, {{1002, 20}, {1003, 30}, {1004, 40}}, {{1000, 7}, {999, 5}, {998, 6}}, MORNING + 65));
    Paint();
    CQuoteGridCtrl* pGrid = pQueue->GetGrid();
    ASSERT_NE(nullptr, pGrid);
    EXPECT_EQ(QUEUE_GRID_ID, (UINT)pGrid->GetDlgCtrlID());
    EXPECT_FALSE(pGrid->IsWindowEnabled());
    EXPECT_EQ(2, pQueue->m_nCount);
    ASSERT_GT(pQueue->m_nRowCount, 6);
    EXPECT_EQ((std::vector<std::string>{"", "委卖价", "委卖量", "委买价", "委买量"}), Row(pGrid, 0));
    // The newest entry: asks 1002 1003 1004 (no earlier ask below the trade of 10.01 to carry).
    CQueueEntry* pNewest = pQueue->GetEntry(1);
    ASSERT_EQ(3, pNewest->GetAskCount());
    EXPECT_EQ((std::vector<std::string>{"1", "10.02", "20", "10.00", "7"}), Row(pGrid, 1));
    EXPECT_EQ(RGB(0, 200, 0), pGrid->GetItemFgColour(1, 1));
    EXPECT_EQ((COLORREF)0xFFFF00, pGrid->GetItemFgColour(1, 0));
    // n levels show 1 to n - 1, the time in the row after them.
    EXPECT_EQ((std::vector<std::string>{"2", "10.03", "30", "9.99", "5"}), Row(pGrid, 2));
    EXPECT_EQ((std::vector<std::string>{"3", "10:01:05", "", "", ""}), Row(pGrid, 3));
    EXPECT_EQ((COLORREF)0x00FF00, pGrid->GetItemFgColour(3, 1));

    // End: the first trade of the day; Home: the newest.
    EXPECT_TRUE(pQueue->OnKeyDown(VK_END, 1, 0));
    EXPECT_EQ((std::vector<std::string>{"1", "10.01", "10", "9.99", "5"}), Row(pGrid, 1));
    EXPECT_EQ("10:00:00", std::string((const char*)pGrid->GetItemText(3, 1)));
    EXPECT_TRUE(pQueue->OnKeyDown(VK_HOME, 1, 0));
    EXPECT_EQ("10.02", std::string((const char*)pGrid->GetItemText(1, 1)));
    EXPECT_FALSE(pQueue->OnKeyDown('A', 1, 0));

    // A level update: ask volume of level 0 of the newest entry.
    m_prices->m_item.m_byLevel = 0;
    m_prices->m_item.m_PriceItem.m_nAskVolume[0] = 77;
    EXPECT_TRUE(pQueue->OnRealTimeData(9, &m_prices->m_item, GOODS));
    EXPECT_EQ("77", std::string((const char*)pGrid->GetItemText(1, 2)));
    // Bid volume of level 2; a bid price of level 1.
    m_prices->m_item.m_byLevel = 2;
    m_prices->m_item.m_PriceItem.m_nBidVolume[2] = 55;
    EXPECT_TRUE(pQueue->OnRealTimeData(11, &m_prices->m_item, GOODS));
    EXPECT_EQ(55, pNewest->GetBid(2)->nVolume);
    m_prices->m_item.m_byLevel = 1;
    m_prices->m_item.m_PriceItem.m_nBidPrice[1] = 995;
    EXPECT_TRUE(pQueue->OnRealTimeData(10, &m_prices->m_item, GOODS));
    EXPECT_EQ("9.95", std::string((const char*)pGrid->GetItemText(2, 3)));

    // A tick: followed because the newest entry was shown.
    m_prices->m_item.m_PriceItem.m_Tick = QueueTick(1002, {{1003, 1}, {1004, 2}}, {{1001, 2}, {1000, 3}}, MORNING + 120);
    EXPECT_TRUE(pQueue->OnRealTimeData(13, &m_prices->m_item, GOODS));
    EXPECT_EQ(3, pQueue->m_nCount);
    EXPECT_EQ(2, pQueue->m_nCurrent);
    EXPECT_EQ("10.03", std::string((const char*)pGrid->GetItemText(1, 1)));
    // A level the newest entry does not hold (it has two asks) is ignored.
    m_prices->m_item.m_byLevel = 2;
    m_prices->m_item.m_PriceItem.m_nAskPrice[2] = 1234;
    EXPECT_TRUE(pQueue->OnRealTimeData(8, &m_prices->m_item, GOODS));
    ASSERT_EQ(2, pQueue->GetEntry(2)->GetAskCount());
    EXPECT_EQ(1003, pQueue->GetEntry(2)->GetAsk(0)->nPrice);
    EXPECT_EQ(1004, pQueue->GetEntry(2)->GetAsk(1)->nPrice);
    // Not followed when an older trade is shown.
    pQueue->ScrollBars(0);
    EXPECT_EQ(1, pQueue->m_nCurrent);
    m_prices->m_item.m_PriceItem.m_Tick = QueueTick(1002, {{1003, 1}}, {{1001, 2}}, MORNING + 180);
    pQueue->OnRealTimeData(13, &m_prices->m_item, GOODS);
    EXPECT_EQ(4, pQueue->m_nCount);
    EXPECT_EQ(1, pQueue->m_nCurrent);

    // A clear of another exchange changes nothing; of the goods' own, reloads.
    std::vector<BYTE> other(8, 0), own(8, 0);
    other[1] = 1 << (13 - 8);
    own[1] = 1 << (14 - 8);
    EXPECT_TRUE(pQueue->OnRealTimeData(80, other.data(), 0));
    EXPECT_EQ(4, pQueue->m_nCount);
    EXPECT_TRUE(pQueue->OnRealTimeData(80, own.data(), 0));
    EXPECT_EQ(2, pQueue->m_nCount);
    EXPECT_EQ(1, pQueue->m_nCurrent);
}

TEST_F(AskBidQueueTest, PagingThroughALongQueue)
{
    CTestQueue* pQueue = AddQueue();
    // A queue longer than the page: asks carried forward tick after tick.
    for (int i = 0; i < 40; i++)
        pQueue->ticks.push_back(QueueTick(2000, {{1000 + 3 * i, 1}, {1001 + 3 * i, 1}, {1002 + 3 * i, 1}}, {},
                                          MORNING + i));
    Paint();
    const int nRows = pQueue->m_nRowCount;
    ASSERT_GT(pQueue->m_nLevelCount, nRows);
    EXPECT_TRUE(pQueue->OnKeyDown(VK_DOWN, 1, 0));
    EXPECT_EQ(1, pQueue->m_nScroll);
    EXPECT_TRUE(pQueue->OnKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(0, pQueue->m_nScroll);
    EXPECT_TRUE(pQueue->OnKeyDown(VK_UP, 1, 0));
    EXPECT_EQ(0, pQueue->m_nScroll);
    // Page Down to the last page: it ends showing the last rows of levels.
    int nPrevious = -1;
    for (int n = 0; n < 100 && pQueue->m_nScroll != nPrevious; n++)
    {
        nPrevious = pQueue->m_nScroll;
        ASSERT_TRUE(pQueue->OnKeyDown(VK_NEXT, 1, 0));
    }
    EXPECT_EQ(pQueue->m_nLevelCount - nRows, pQueue->m_nScroll);
    const int nLast = pQueue->m_nScroll;
    EXPECT_TRUE(pQueue->OnKeyDown(VK_NEXT, 1, 0));
    EXPECT_EQ(nLast, pQueue->m_nScroll);
    EXPECT_TRUE(pQueue->OnKeyDown(VK_PRIOR, 1, 0));
    EXPECT_EQ(std::max(0, nLast - nRows), pQueue->m_nScroll);
}

// Keys reach the queue as a user presses them: through the message loop to the
// pane, which hands End and Home to its graphs and Left and Right to their
// scrolling.
TEST_F(AskBidQueueTest, KeysThroughThePane)
{
    CTestQueue* pQueue = AddQueue();
    for (int k = 0; k < 3; k++)
        pQueue->ticks.push_back(QueueTick(1000 + k, {{1001 + k, 10 + k}}, {{999 + k, 5 + k}}, MORNING + 60 * k));
    Paint();
    CQuoteGridCtrl* pGrid = pQueue->GetGrid();
    ASSERT_NE(nullptr, pGrid);
    ASSERT_EQ(3, pQueue->m_nCount);
    ::SetForegroundWindow(m_pFrame->m_hWnd);
    ::SetFocus(m_pPane->m_hWnd);
    // With one level a side, row 1 shows the time of the entry the key led to.
    auto press = [&](UINT nKey, int nExpected)
    {
        ::PostMessage(m_pPane->m_hWnd, WM_KEYDOWN, nKey, 1);
        ::PostMessage(m_pPane->m_hWnd, WM_KEYUP, nKey, 0xC0000001);
        testsupport::PumpFor(0);
        EXPECT_EQ(nExpected, pQueue->m_nCurrent) << nKey;
        char szTime[16];
        snprintf(szTime, sizeof(szTime), "10:%02d:00", nExpected);
        EXPECT_STREQ(szTime, (const char*)pGrid->GetItemText(1, 1)) << nKey;
    };
    press(VK_END, 0); // the first trade of the day
    press(VK_RIGHT, 1);
    press(VK_RIGHT, 2);
    press(VK_RIGHT, 2); // no trade after the newest
    press(VK_LEFT, 1);
    press(VK_END, 0);
    press(VK_HOME, 2); // the newest
    EXPECT_EQ(1003, pQueue->GetEntry(2)->GetAsk(0)->nPrice);
}
