// The day K-line of a futures goods with a night session that runs past
// midnight, against the information simulator with its clock inside that
// session (before and after midnight): the server's day bars and the live deals
// make one series in time order, the deals land in the newest bar (dated on the
// deal's day) and a deal after midnight opens the next day's bar.
#include "KLinePaneSimFixture.h"

#include "TimeHelpers.h"

#include <cstdlib>

namespace
{
// Beijing times: Tuesday 2026-12-15 23:58:00 and Wednesday 2026-12-16 00:20:00,
// both inside the night session of the goods' exchange (21:00 to 1:00).
const long long BEFORE_MIDNIGHT = 1797350280;
const long long AFTER_MIDNIGHT = 1797351600;

class NightSessionDayBarSim : public charttest::KLinePaneSim, public ::testing::WithParamInterface<long long>
{
protected:
    // A still market: prices move only by the test's deals.
    std::string SimOptions() const override
    {
        return KLinePaneSim::SimOptions() + " --rate 0 --now " + std::to_string(GetParam());
    }
    const char* GoodsCode() const override { return "cu2701"; }
    int Period() const override { return 1440; }

    static INT32 Day(INT32 nTime) { return INT32(Gf_BeijingDayStart(__time64_t(nTime))); }

    // The K-line's bars rise strictly in time, each on a day of its own.
    void ExpectTimeOrder()
    {
        for (int i = 1; i < m_pKLine->m_iCurrentScreenDataCount; i++)
        {
            const INT32 nPrev = m_pKLine->m_pRecords[i - 1].m_time, nTime = m_pKLine->m_pRecords[i].m_time;
            EXPECT_LT(nPrev, nTime) << "bar " << i << " of " << m_pKLine->m_iCurrentScreenDataCount;
            EXPECT_LT(Day(nPrev), Day(nTime)) << "bar " << i << " of " << m_pKLine->m_iCurrentScreenDataCount;
        }
    }
    // n deals SECONDS apart; waits until the K-line's newest bar shows the last
    // one (the item's day volume) and gives the simulator's quote after it.
    CGoodsPriceItem Deals(int n, int nSeconds)
    {
        const std::string strAnswer = Control("trade zhang " + std::to_string(m_wGoodsId) + " " + std::to_string(n) +
                                              " " + std::to_string(nSeconds));
        EXPECT_EQ(0u, strAnswer.rfind("OK ", 0)) << strAnswer;
        const CGoodsPriceItem quote = framelinksim::SimQuote(m_sim, m_wGoodsId);
        CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(m_wGoodsId);
        EXPECT_NE(nullptr, pItem);
        if (pItem == nullptr)
            return quote;
        EXPECT_TRUE(testsupport::PumpUntil(
            [&] {
                return pItem->m_PriceItem.m_Tick.m_time == quote.m_Tick.m_time &&
                       NewestBar().m_nVolume == quote.m_Tick.m_nVolume;
            },
            8000))
            << "the K-line did not take the deals";
        WindowTest::DrainMessages();
        return quote;
    }
    int CachedBars() const { return GpGraphDataMgr->GetDataCount(m_wGoodsId, 1440); }
    const CPeriodRecord& NewestBar() const { return m_pKLine->m_pRecords[m_pKLine->m_iCurrentScreenDataCount - 1]; }
    // The newest bar holds the deal: dated on its day, closing at its price,
    // with the day's volume, its price within the bar's range.
    void ExpectNewestHolds(const CGoodsPriceItem& quote)
    {
        const CPeriodRecord& newest = NewestBar();
        EXPECT_EQ(Day(quote.m_Tick.m_time), Day(newest.m_time));
        EXPECT_EQ(quote.m_Tick.m_nPrice, newest.m_nClose);
        EXPECT_EQ(quote.m_Tick.m_nVolume, newest.m_nVolume);
        EXPECT_LE(newest.m_nLow, quote.m_Tick.m_nPrice);
        EXPECT_GE(newest.m_nHigh, quote.m_Tick.m_nPrice);
        EXPECT_GT(newest.m_nLow, 0);
    }
};
} // namespace

TEST_P(NightSessionDayBarSim, HistoryAndDealsMakeOneSeriesInTimeOrder)
{
    ASSERT_NO_FATAL_FAILURE(LoadHistory());
    ASSERT_GT(m_pKLine->m_iCurrentScreenDataCount, 20);
    // The bars the cache holds for the goods' day entry.
    const int nHistory = CachedBars();
    ASSERT_GT(nHistory, 20);
    ExpectTimeOrder();
    // The server's newest day bar is the day the simulator's clock is on.
    EXPECT_EQ(Day(INT32(GetParam())), Day(NewestTime()));

    // Deals of the session join the newest bar: no bar of their own.
    CGoodsPriceItem quote = Deals(2, 20);
    EXPECT_EQ(Day(INT32(GetParam())), Day(quote.m_Tick.m_time)) << "the deals stay on the clock's day";
    EXPECT_EQ(nHistory, CachedBars());
    ExpectTimeOrder();
    ExpectNewestHolds(quote);

    // Deals that run past the next midnight open exactly one bar, of the next day.
    const long long llToMidnight = 86400 - (GetParam() + 8 * 3600) % 86400;
    const int nSeconds = llToMidnight > 600 ? 3600 : 60;
    const int nDeals = int(llToMidnight / nSeconds) + 2;
    const INT32 nDayBefore = Day(NewestTime());
    quote = Deals(nDeals, nSeconds);
    EXPECT_EQ(Day(INT32(GetParam())) + 86400, Day(quote.m_Tick.m_time));
    EXPECT_EQ(nHistory + 1, CachedBars());
    ASSERT_GT(m_pKLine->m_iCurrentScreenDataCount, 1);
    EXPECT_EQ(nDayBefore, Day(m_pKLine->m_pRecords[m_pKLine->m_iCurrentScreenDataCount - 2].m_time));
    ExpectTimeOrder();
    ExpectNewestHolds(quote);
}

INSTANTIATE_TEST_SUITE_P(NightSession, NightSessionDayBarSim, ::testing::Values(BEFORE_MIDNIGHT, AFTER_MIDNIGHT),
                         [](const ::testing::TestParamInfo<long long>& info)
                         { return info.param == BEFORE_MIDNIGHT ? std::string("BeforeMidnight") : "AfterMidnight"; });
