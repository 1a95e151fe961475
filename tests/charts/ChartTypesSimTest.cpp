// The tower, close-price and price-arithmetic charts in a chart pane of the
// main frame's page against the information simulator: deals pushed by the
// server reach the charts through the receive library, the page and the pane,
// and each chart takes the newest bar the history cache made of them.
#include "FrameLinkSimFixture.h"

#include "AddOrSubtractChart.h"
#include "ChartTestSupport.h"
#include "ClosePriceChart.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HisDataTestSupport.h"
#include "PeriodRecord.h"
#include "TowerChart.h"

#include <string>
#include <vector>

namespace
{
using namespace framelinksim;

// The pane, the history requests and the newest-record lookups share this period; with different
// ones the final comparison would be between different bars.
const int PERIOD = 1;

// The values each chart's live update gave (its newest value in price units).
class CLiveTower : public CTowerChart
{
public:
    CLiveTower(const CRect& rect, CGraphPane* pPane) : CTowerChart(rect, pPane) {}
    std::vector<float> m_closes;
    void* UpdateNewestRecord(int nType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId) override
    {
        const float* pValues = (const float*)CTowerChart::UpdateNewestRecord(nType, pData, pfMax, pfMin, wGoodsId);
        // The base returns an open and a close, in that order, or NULL when it took no value. The
        // result is passed on unchanged, so the chart behaves as it would without the recording.
        if (pValues != NULL)
            m_closes.push_back(pValues[1]);
        return (void*)pValues;
    }
};
class CLiveClose : public CClosePriceChart
{
public:
    CLiveClose(const CRect& rect, CGraphPane* pPane) : CClosePriceChart(rect, pPane) {}
    std::vector<float> m_closes;
    void* UpdateNewestRecord(int nType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId) override
    {
        const float* pValue = (const float*)CClosePriceChart::UpdateNewestRecord(nType, pData, pfMax, pfMin, wGoodsId);
        // Here the base returns a single close, so there is no index as in the tower's version.
        if (pValue != NULL)
            m_closes.push_back(*pValue);
        return (void*)pValue;
    }
};
class CLiveArithmetic : public CAddOrSubtractChart
{
public:
    CLiveArithmetic(const CRect& rect, CGraphPane* pPane, int nType) : CAddOrSubtractChart(rect, pPane, nType) {}
    std::vector<float> m_values;
    void* UpdateNewestRecord(int nType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId) override
    {
        const float* pValue =
            (const float*)CAddOrSubtractChart::UpdateNewestRecord(nType, pData, pfMax, pfMin, wGoodsId);
        if (pValue != NULL)
            m_values.push_back(*pValue);
        return (void*)pValue;
    }
};

class ChartTypesPushSim : public FrameLinkSimTest
{
protected:
    CGraphPane* m_pPane = nullptr;
    CLiveTower* m_pTower = nullptr;
    CLiveClose* m_pClose = nullptr;
    CLiveArithmetic* m_pArithmetic = nullptr;
    WORD m_wGoodsId = 0, m_wSecondId = 0;

    void SetUp() override
    {
        FrameLinkSimTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone; without this test
        // the code below would go on with a frame or simulator that is not there.
        if (HasFatalFailure())
            return;
        m_wGoodsId = GoodsOf("600042");
        m_wSecondId = GoodsOf("399106");
        ASSERT_NE(0, m_wGoodsId);
        ASSERT_NE(0, m_wSecondId);
        // A chart pane of three charts, made as the pane's commands make them.
        m_pPane = new CGraphPane;
        // The pane's period, goods and charts are set before ReplaceViewAndSize puts it into the
        // page, so both goods are known by the time the wait below looks for their registration.
        m_pPane->m_nPeriod = PERIOD;
        m_pPane->m_wGoodsId = m_wGoodsId;
        m_pArithmetic = new CLiveArithmetic(CRect(0, 300, 600, 200), m_pPane, GRAPH_PRICE_ADD);
        // A coefficient of 1 leaves the sum as it is, so the test can expect plain close plus
        // close.
        m_pArithmetic->SetCoefficient(1.0f);
        CAddOrSubtractChart* pSecond = new CAddOrSubtractChart(1, m_wSecondId, CRect(0, 300, 600, 200), m_pPane, 0,
                                                               GRAPH_PRICE_ADD);
        m_pArithmetic->AddOverlay(pSecond);
        m_pTower = new CLiveTower(CRect(0, 200, 600, 100), m_pPane);
        m_pClose = new CLiveClose(CRect(0, 100, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(m_pArithmetic);
        m_pPane->m_arGraphs.Add(m_pTower);
        m_pPane->m_arGraphs.Add(m_pClose);
        CPage* pPage = m_pFrame->GetPage();
        ASSERT_TRUE(::IsWindow(pPage->GetSafeHwnd()));
        pPage->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, m_pPane, WS_CHILD | WS_VISIBLE));
        // The pane registered both goods: its own and the arithmetic chart's second goods.
        auto registered = [&](WORD wGoods) {
            // Spaces around the answer and in place of its commas let a number be found as a whole
            // word: goods 12 is not taken for found in "112,120".
            std::string strAnswer = " " + m_sim.Control("registered zhang") + " ";
            for (char& ch : strAnswer)
                if (ch == ',')
                    ch = ' ';
            return strAnswer.find(" " + std::to_string(wGoods) + " ") != std::string::npos;
        };
        // Registration travels to the simulator and back, so messages are pumped for up to 8
        // seconds; on failure the simulator's list is printed.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return registered(m_wGoodsId) && registered(m_wSecondId); }, 8000))
            << m_sim.Control("registered zhang");
        m_pFrame->UpdateWindow();
        WindowTest::DrainMessages();
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        // The application must not keep a pointer to the frame while the base TearDown takes the
        // frame down. m_pApp can still be null when SetUp stopped early.
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        FrameLinkSimTest::TearDown();
    }
};
} // namespace

TEST_F(ChartTypesPushSim, PushedDealsUpdateTheTowerCloseAndArithmeticCharts)
{
    // Both goods' histories in the cache, the charts drawn over them.
    hisdatatest::Ask(*GpGraphDataMgr, m_wGoodsId, PERIOD, 50, m_pPane);
    hisdatatest::Ask(*GpGraphDataMgr, m_wSecondId, PERIOD, 50, m_pPane);
    // The arithmetic chart pairs bars of the two goods, so neither history may be outstanding when
    // the charts are drawn; painting then fills the records that the counts below check.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 8000));
    m_pPane->Invalidate(FALSE);
    m_pPane->UpdateWindow();
    WindowTest::DrainMessages();
    ASSERT_GT(m_pClose->m_iCurrentScreenDataCount, 0);
    ASSERT_GT(m_pTower->m_iCurrentScreenDataCount, 0);
    ASSERT_GT(m_pArithmetic->m_nItemCount, 0u) << "no common bar of the two goods";

    Control("rate 0");
    // The second goods trades first. A deal of that goods alone gives the arithmetic chart no
    // value, so the deal of the pane's own goods comes last and triggers the sum.
    Control("trade zhang " + std::to_string(m_wSecondId) + " 2 60");
    Control("trade zhang " + std::to_string(m_wGoodsId) + " 3 60");
    // Taken after both trades: its time is the mark by which the second wait below knows that the
    // last deal has reached the price table.
    const CGoodsPriceItem quote = SimQuote(m_sim, m_wGoodsId);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return !m_pClose->m_closes.empty() && !m_pTower->m_closes.empty() && !m_pArithmetic->m_values.empty(); }))
        << m_pClose->m_closes.size() << " " << m_pTower->m_closes.size() << " " << m_pArithmetic->m_values.size();
    // The first wait may already be satisfied by an earlier push, so this one waits for the very
    // deal that was ordered. Otherwise the charts' newest values and the cache could belong to
    // different deals.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&]
        {
            CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(m_wGoodsId);
            return pItem != NULL && pItem->m_PriceItem.m_Tick.m_time == quote.m_Tick.m_time;
        }));
    WindowTest::DrainMessages();

    int bNewBar = -1;
    const CPeriodRecord* pLast =
        static_cast<const CPeriodRecord*>(GpGraphDataMgr->GetLastRecord(&bNewBar, m_wGoodsId, PERIOD));
    ASSERT_NE(nullptr, pLast);
    // Closes are stored as integers and divided by ten to the power of the decimals: with 2
    // decimals, 1234 is 12.34.
    const float S1 = (float)Gf_PowerOfTen(m_pClose->GetDecimals());
    const float fLastClose = pLast->m_nClose / S1;
    // The newest values the charts took are the newest bar's close (and its sum with the second goods').
    EXPECT_FLOAT_EQ(m_pClose->m_closes.back(), fLastClose);
    EXPECT_FLOAT_EQ(m_pTower->m_closes.back(), fLastClose);
    EXPECT_EQ(m_pClose->m_pRecords[m_pClose->m_iCurrentScreenDataCount - 1].m_nClose, pLast->m_nClose);
    const CPeriodRecord* pSecondLast =
        static_cast<const CPeriodRecord*>(GpGraphDataMgr->GetLastRecord(&bNewBar, m_wSecondId, PERIOD));
    ASSERT_NE(nullptr, pSecondLast);
    // The second goods is scaled by its own decimals, which may differ from the first's. The sum
    // of two rounded floats is compared with a tolerance of 0.01.
    const float S2 = (float)Gf_PowerOfTen(m_pArithmetic->GetOverlay(0)->GetDecimals());
    EXPECT_NEAR(m_pArithmetic->m_values.back(), fLastClose + pSecondLast->m_nClose / S2, 0.01f);
}
