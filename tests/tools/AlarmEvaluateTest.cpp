// The formula and trend-line evaluations of the alarm manager, on a real
// formula store and bars placed in the history cache.
#include "AlarmTestSupport.h"

#include "AlarmIds.h"
#include "MessagePump.h"
#include "SelfFormulaMgr.h"

#include <string>

using namespace alarmtest;

namespace
{
// Each test gets its own formula store, installed as the global one, and a manager on top of it. A
// test adds an alarm, puts bars in the history cache, sends price records through Check and then
// reads what the manager added to its history.
class AlarmEvaluateTest : public AlarmFixture
{
protected:
    std::unique_ptr<CSelfFormulaMgr> m_pStore;
    // Not owned: the store that was global before the test, kept so that TearDown can put it back.
    CSelfFormulaMgr* m_pOldStore = nullptr;
    std::unique_ptr<CAlarmManager> m_pManager;

    void SetUp() override
    {
        AlarmFixture::SetUp();
        m_pStore.reset(new CSelfFormulaMgr);
        m_pOldStore = GpSelfFormulaMgr;
        // The global has to point to the new store before the manager is built and used, since
        // formulas are evaluated on this store.
        GpSelfFormulaMgr = m_pStore.get();
        m_pManager.reset(new CAlarmManager(NULL));
        // With sound and popup on, a firing can also be counted through Beeps and WindowLines.
        m_pManager->m_bySound = 1;
        m_pManager->m_byPopup = 1;
    }
    void TearDown() override
    {
        // The manager goes while its store is still the global one, and the global is restored
        // before the store is deleted, so it never points to freed memory. The null check covers a
        // SetUp that stopped early.
        if (m_pManager)
            m_pManager->Shutdown(NULL);
        m_pManager.reset();
        GpSelfFormulaMgr = m_pOldStore;
        m_pStore.reset();
        AlarmFixture::TearDown();
    }
    int HistoryCount() const { return int(m_pManager->GetHistory().GetSize()); }
    // The last array element is taken as the newest, so firings must be appended. Null when
    // nothing has fired; the item stays the manager's.
    const AlarmHistoryItem* Newest() const
    {
        CPtrArray& history = m_pManager->GetHistory();
        return history.GetSize() > 0 ? static_cast<const AlarmHistoryItem*>(history[history.GetSize() - 1]) : nullptr;
    }
    // Passes the same price record nTimes without changing it, so a count above 1 shows that
    // repeats on unchanged bars add no firing.
    void Check(WORD wGoodsId, int nTimes = 1)
    {
        for (int i = 0; i < nTimes; i++)
            m_pManager->CheckAlarms(&m_pPrices->Item(wGoodsId));
    }
    // Returns the condition the manager holds, looked up by kind and name, because the local one
    // dies on return. Tests read its state after Check. Null when AddAlarm refuses.
    FormulaAlarmCondition* AddFormula(WORD wGoodsId, BYTE byKind, const char* pszText, const char* pszName = "f")
    {
        // Called for its effect alone; the returned record is not used here.
        m_pPrices->Item(wGoodsId);
        std::unique_ptr<FormulaAlarmCondition> pCondition = Formula(pszName, byKind, pszText, 1);
        if (m_pManager->AddAlarm(wGoodsId, byKind, pCondition.get(), NULL) != 1)
            return nullptr;
        return static_cast<FormulaAlarmCondition*>(m_pManager->GetAlarmCondition(wGoodsId, byKind, pszName));
    }
    TrendAlarmCondition* AddTrend(WORD wGoodsId, const TrendAlarmCondition& trend)
    {
        m_pPrices->Item(wGoodsId);
        if (m_pManager->AddAlarm(wGoodsId, ALARM_KIND_TREND, &trend, NULL) != 1)
            return nullptr;
        return static_cast<TrendAlarmCondition*>(
            m_pManager->GetAlarmCondition(wGoodsId, ALARM_KIND_TREND, trend.m_szName));
    }
    // Closes that wander up and down.
    static std::vector<INT32> Walk(int nCount, int nSeed = 0)
    {
        std::vector<INT32> closes;
        INT32 n = 1000;
        for (int i = 0; i < nCount; i++)
        {
            // For a seed of 0 or more a step lies between -5 and 5. Seed 0 gives 995, 997, 995,
            // 1000, 1001. As 7 and 11 share no factor, eleven steps sum to 0 and the walk returns
            // to 1000, so closes stay positive. A close depends only on its index and the seed, so
            // a longer walk extends a shorter one.
            n += ((i * 7 + nSeed) % 11) - 5;
            closes.push_back(n);
        }
        return closes;
    }
};

TEST_F(AlarmEvaluateTest, SelectionFiresOncePerBar)
{
    ASSERT_NE(nullptr, AddFormula(2, ALARM_KIND_SELECT, "C>0"));
    // The alarm holds its reference to the history of (goods, period) before any bars are there.
    EXPECT_EQ(1, References(2, 1));
    std::vector<CPeriodRecord> bars = Bars(Walk(50));
    ASSERT_TRUE(SetHistory(2, 1, bars));
    Check(2, 10);
    ASSERT_EQ(1, HistoryCount());
    EXPECT_STREQ("突破选股条件", Newest()->m_szText);
    EXPECT_EQ(bars.back().m_time, Newest()->m_time);
    // A selection has no line or price to compare with, so its alarm value is 0.
    EXPECT_EQ(0.0f, Newest()->m_fAlarmValue);
    EXPECT_EQ(1, Beeps());
    CString strExpected;
    strExpected.Format(IDS_ALARM_FORMULA_TEXT, "商品2", "C0002", "f", "突破选股条件");
    ASSERT_EQ(1u, WindowLines().size());
    EXPECT_NE(std::string::npos, WindowLines()[0].find(std::string(strExpected)));
    // A new bar: one more firing, however many records come.
    bars = Bars(Walk(51));
    ASSERT_TRUE(SetHistory(2, 1, bars));
    Check(2, 10);
    EXPECT_EQ(2, HistoryCount());
    EXPECT_EQ(bars.back().m_time, Newest()->m_time);
    // The firings took no reference and dropped none.
    EXPECT_EQ(1, References(2, 1));
}

TEST_F(AlarmEvaluateTest, StrategyBytesGiveTheirTexts)
{
    struct StrategyCase
    {
        const char* pszText;
        const char* pszEvent;
    };
    const StrategyCase cases[] = {
        {"BUY: C>0; SELL: C>0", "突破卖点"}, // byte 3
        {"BUY: C>0", "突破买点"},           // byte 1
        {"SELL: C>0", "突破卖点"},          // byte 2
        {"BUY: C<0", nullptr},              // nothing
    };
    // A fresh goods for each case keeps alarms and bars apart, while the history is shared and so
    // is compared with nBefore.
    WORD wGoodsId = 3;
    for (const StrategyCase& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        ASSERT_NE(nullptr, AddFormula(wGoodsId, ALARM_KIND_STRATEGY, c.pszText));
        ASSERT_TRUE(SetHistory(wGoodsId, 1, Bars(Walk(30))));
        const int nBefore = HistoryCount();
        Check(wGoodsId, 3);
        ASSERT_EQ(nBefore + (c.pszEvent != nullptr ? 1 : 0), HistoryCount());
        if (c.pszEvent != nullptr)
        {
            EXPECT_STREQ(c.pszEvent, Newest()->m_szText);
            EXPECT_EQ(ALARM_KIND_STRATEGY, Newest()->m_byKind);
        }
        wGoodsId++;
    }
}

TEST_F(AlarmEvaluateTest, MissingBarsAskOnceThroughTheRequestWindow)
{
    ASSERT_NE(nullptr, AddFormula(4, ALARM_KIND_SELECT, "C>0"));
    CHistoryRequestWnd* pWnd = CHistoryRequestWnd::Find(4, 1);
    ASSERT_NE(nullptr, pWnd);
    // Inside the records nothing is asked, only posted once.
    Check(4, 5);
    EXPECT_EQ(0, HistoryCount());
    EXPECT_EQ(1, References(4, 1));
    EXPECT_EQ(0, pWnd->GetAskCount());
    EXPECT_TRUE(pWnd->IsAskPosted());
    testsupport::PumpUntil([&]() { return pWnd->GetAskCount() > 0; });
    // Five records without bars led to a single request, since a posted one is not posted again.
    EXPECT_EQ(1, pWnd->GetAskCount());
    EXPECT_FALSE(pWnd->IsAskPosted());
    // The bars arrive: the next record fires.
    ASSERT_TRUE(SetHistory(4, 1, Bars(Walk(20))));
    Check(4);
    EXPECT_EQ(1, HistoryCount());
    EXPECT_EQ(1, References(4, 1));
    // The window lives while an alarm of (goods, period) does.
    ASSERT_EQ(1, m_pManager->DeleteAlarm(4, ALARM_KIND_SELECT, "f", NULL));
    EXPECT_EQ(nullptr, CHistoryRequestWnd::Find(4, 1));
    EXPECT_EQ(0, References(4, 1));
}

TEST_F(AlarmEvaluateTest, AppendedBarsContinueAsAFullCalculation)
{
    const char* pszText = "EM = EMA(C,12); BUY: C>EM AND REF(C,1)<=REF(EM,1); SELL: C<EM";
    FormulaAlarmCondition* pCondition = AddFormula(5, ALARM_KIND_STRATEGY, pszText);
    ASSERT_NE(nullptr, pCondition);
    // EMA carries a value from bar to bar, so a continuation that lost or repeated a bar would
    // drift from the full calculation.
    const std::vector<INT32> closes = Walk(260, 3);
    int nHeld = 200;
    int nCompared = 0;
    // The held bars grow to 200, 201, 203 and 233, all prefixes of the same walk.
    for (int nAppended : {0, 1, 2, 30})
    {
        SCOPED_TRACE(nAppended);
        nHeld += nAppended;
        const std::vector<INT32> held(closes.begin(), closes.begin() + nHeld);
        const std::vector<CPeriodRecord> bars = Bars(held);
        ASSERT_TRUE(SetHistory(5, 1, bars));
        const int nBefore = HistoryCount();
        Check(5);
        // Continued (not restarted) after the first calculation.
        EXPECT_EQ(0, pCondition->m_byFirst);
        // A full calculation of the same bars.
        std::unique_ptr<FormulaAlarmCondition> pFull = Formula("full", ALARM_KIND_STRATEGY, pszText, 1);
        std::vector<BYTE> signals(bars.size(), 0);
        WORD wReach = 0;
        ASSERT_EQ(1, m_pStore->GetIndexValue(&pFull->m_Formula, bars.data(), signals.data(), int(bars.size()), 1, 100.0f,
                                             wReach, nullptr, 1));
        // Only the last bar's byte decides, even with 30 bars appended. The sell bit is tested
        // first, as byte 3 gives the sell text.
        const BYTE byLast = signals.back();
        const char* pszEvent = byLast & 2 ? "突破卖点" : byLast & 1 ? "突破买点" : nullptr;
        if (pszEvent == nullptr)
        {
            EXPECT_EQ(nBefore, HistoryCount());
            continue;
        }
        // The first pass is the starting calculation, not a continuation, so its firing is not
        // compared.
        if (nAppended == 0)
            continue;
        ASSERT_EQ(nBefore + 1, HistoryCount());
        EXPECT_STREQ(pszEvent, Newest()->m_szText);
        nCompared++;
    }
    EXPECT_GT(nCompared, 0); // the walk gives signals on appended bars
}

TEST_F(AlarmEvaluateTest, UnusableStateRestartsWithoutFiring)
{
    FormulaAlarmCondition* pCondition = AddFormula(6, ALARM_KIND_SELECT, "C>MA(C,5)");
    ASSERT_NE(nullptr, pCondition);
    ASSERT_TRUE(SetHistory(6, 1, Bars(Walk(40))));
    Check(6);
    ASSERT_EQ(0, pCondition->m_byFirst);
    const int nBefore = HistoryCount();
    // Other history (another start time): the anchor is not found, result 2.
    ASSERT_TRUE(SetHistory(6, 1, Bars(std::vector<INT32>(41, 1500), 1800000000)));
    Check(6);
    // Back at 1, the condition is to be calculated from the start at a later record.
    EXPECT_EQ(1, pCondition->m_byFirst);
    EXPECT_EQ(nBefore, HistoryCount());
}

// ---- Trend lines ----

struct LineCase
{
    const char* pszName;
    // The line is L = fSecond + k * n with k = (fSecond - fFirst) / wBetween. For "rising", k = 2
    // / 4 = 0.5 and L = 12 + 0.5 * 2 = 13, a close of 1300.
    float fFirst, fSecond;
    // Zero means both points lie on one bar; the slope is then 0 instead of a division by zero.
    WORD wBetween;
    // 1 fires upwards, 0 downwards.
    int nDirection;
    INT32 nClose; // the line's value at n = 2, scaled
};

TEST_F(AlarmEvaluateTest, LineValueFiresOnTheLineBothWays)
{
    const LineCase cases[] = {
        {"rising", 10, 12, 4, 1, 1300},  // L = 13
        {"falling", 12, 10, 4, 0, 900},  // L = 9
        {"same bar", 10, 12, 0, 1, 1200}, // k = 0: L = B
        {"up on it", 12, 10, 4, 1, 900},
        {"down on it", 10, 12, 4, 0, 1300},
    };
    WORD wGoodsId = 10;
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        TrendAlarmCondition* pTrend =
            AddTrend(wGoodsId, Trend("line", c.fFirst, c.fSecond, c.wBetween, c.nDirection, 1, 2));
        ASSERT_NE(nullptr, pTrend);
        // The close before is 11. In "up on it" the price falls from above the line to exactly 9
        // and still fires upwards, so touching the line counts from either side.
        ASSERT_TRUE(SetHistory(wGoodsId, 1, Bars({1000, 1100, c.nClose})));
        const int nBefore = HistoryCount();
        Check(wGoodsId, 4);
        ASSERT_EQ(nBefore + 1, HistoryCount());
        EXPECT_FLOAT_EQ(c.nClose / 100.0f, Newest()->m_fAlarmValue);
        EXPECT_FLOAT_EQ(c.nClose / 100.0f, Newest()->m_fCurrentValue);
        EXPECT_STREQ(c.nDirection == 1 ? "上穿突破" : "下穿突破", Newest()->m_szText);
        // The first calculation counts no bars as new, so n stays 2.
        EXPECT_EQ(2, pTrend->m_wBarCount);
        wGoodsId++;
    }
}

TEST_F(AlarmEvaluateTest, TrendCountsNewBarsAndFiresOnAPass)
{
    // Rising line 10 -> 12 over 4 bars: L = 12 + 0.5 n.
    TrendAlarmCondition* pTrend = AddTrend(20, Trend("up", 10, 12, 4, 1, 1, 2));
    ASSERT_NE(nullptr, pTrend);
    std::vector<INT32> closes = {1000, 1100, 1200};
    ASSERT_TRUE(SetHistory(20, 1, Bars(closes)));
    Check(20, 3);
    EXPECT_EQ(0, HistoryCount()); // 12 below 13
    // The first calculation is done although nothing fired.
    EXPECT_EQ(0, pTrend->m_byFirst);
    // Two bars at once: n grows by 2, the line is at 14.
    closes.push_back(1250);
    closes.push_back(1450);
    ASSERT_TRUE(SetHistory(20, 1, Bars(closes)));
    // n = 4 gives L = 12 + 0.5 * 4 = 14, and the close of 14.5 is above it where 12 was below 13.
    // The two further records fire nothing more.
    Check(20, 3);
    EXPECT_EQ(4, pTrend->m_wBarCount);
    ASSERT_EQ(1, HistoryCount());
    EXPECT_FLOAT_EQ(14.0f, Newest()->m_fAlarmValue);
    // Staying above fires nothing; back below, then above again fires.
    closes.push_back(1600);
    // n = 5, L = 14.5: 16 is above, but so was the close before.
    ASSERT_TRUE(SetHistory(20, 1, Bars(closes)));
    Check(20);
    EXPECT_EQ(5, pTrend->m_wBarCount);
    EXPECT_EQ(1, HistoryCount());
    // n = 6, L = 15: 10 is below, which an upward alarm ignores but which makes the next pass
    // possible.
    closes.push_back(1000);
    ASSERT_TRUE(SetHistory(20, 1, Bars(closes)));
    Check(20);
    EXPECT_EQ(1, HistoryCount());
    // n = 7, L = 15.5: 17 passes the line again. The second record neither fires nor counts the
    // bar twice.
    closes.push_back(1700);
    ASSERT_TRUE(SetHistory(20, 1, Bars(closes)));
    Check(20, 2);
    EXPECT_EQ(2, HistoryCount());
    EXPECT_EQ(7, pTrend->m_wBarCount);
}
} // namespace
