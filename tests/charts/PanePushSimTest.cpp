// The chart pane in the main frame's page against the information simulator:
// what the server pushes goes through the receive library, the frame's walk and
// the page to the pane: a deal of the pane's goods reaches its graphs with the
// newest bar of the history cache made from it, a market clear or close reaches
// every graph with the pushed exchange mask.
#include "FrameLinkSimFixture.h"

#include "ChartTestSupport.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HisDataTestSupport.h"
#include "PaneFactory.h"
#include "PeriodRecord.h"

#include <string>
#include <vector>

namespace
{
using namespace framelinksim;

const int PERIOD = 1;

// What a graph got from the pane: the hook (1 OnRealTimeData, 2 OnRealTimeData2),
// the record type, the goods, and for a market clear or close the exchanges
// 0..70 its record's mask holds.
struct LiveCall
{
    int nHook;
    int nType;
    WORD wGoodsId;
    std::vector<int> exchanges;
};

class CLiveRecordingGraph : public charttest::CTestGraph
{
public:
    CLiveRecordingGraph(const CRect& rect, CGraphPane* pPane) : CTestGraph(rect, pPane, GRAPH_KLINE) {}
    std::vector<LiveCall> m_calls;

    int OnRealTimeData(int nType, void* pData, WORD wGoodsId) override
    {
        LiveCall call{1, nType, wGoodsId, {}};
        if (nType == 80 || nType == 81)
            for (int n = 0; n <= 70; n++)
                if (Gf_IsExchangeInClearMask(pData, n))
                    call.exchanges.push_back(n);
        m_calls.push_back(call);
        return 0;
    }
    int OnRealTimeData2(int nType, void*, WORD wGoodsId) override
    {
        m_calls.push_back({2, nType, wGoodsId, {}});
        return 0;
    }
};

class ChartPanePushSim : public FrameLinkSimTest
{
protected:
    CGraphPane* m_pPane = nullptr;
    CLiveRecordingGraph* m_pGraphs[2] = {};
    WORD m_wGoodsId = 0;

    void SetUp() override
    {
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        m_wGoodsId = GoodsOf("600042");
        ASSERT_NE(0, m_wGoodsId);
        // The page's one place gets a chart pane of two graphs, as a page file would give it.
        m_pPane = new CGraphPane;
        m_pPane->m_nPeriod = PERIOD;
        m_pPane->m_wGoodsId = m_wGoodsId;
        m_pGraphs[0] = new CLiveRecordingGraph(CRect(0, 300, 600, 120), m_pPane);
        m_pGraphs[1] = new CLiveRecordingGraph(CRect(0, 120, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(m_pGraphs[0]);
        m_pPane->m_arGraphs.Add(m_pGraphs[1]);
        CPage* pPage = m_pFrame->GetPage();
        ASSERT_TRUE(::IsWindow(pPage->GetSafeHwnd()));
        pPage->ResetLayout(1, PAGE_MAX_CHILDREN, PAGE_MAX_PANES, 1, 1, TRUE);
        ASSERT_EQ(1, pPage->GetSplitterCount());
        ASSERT_EQ(1, pPage->GetPaneCount(0));
        ASSERT_TRUE(pPage->ReplaceViewAndSize(0, 0, m_pPane, WS_CHILD | WS_VISIBLE));
        ASSERT_EQ(m_pPane, pPage->GetPaneAt(0, 0));
        // The pane registered its goods as it was made.
        ASSERT_EQ(m_wGoodsId, m_pPane->m_wGoodsId);
        ASSERT_TRUE(WaitForSim("registered zhang", "OK " + std::to_string(m_wGoodsId)));
        ASSERT_NE(nullptr, GpGoodsPriceManager->FindItem(m_wGoodsId));
        m_pFrame->UpdateWindow();
        WindowTest::DrainMessages();
        // The frame is the program's main window, as the application makes it (the page hands
        // pushed records to its panes only then).
        m_pApp->m_pMainWnd = m_pFrame;
        Clear();
    }

    void TearDown() override
    {
        // Not the main window when it goes: its end would post the program's quit.
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        FrameLinkSimTest::TearDown();
    }

    void Clear()
    {
        for (CLiveRecordingGraph* pGraph : m_pGraphs)
            pGraph->m_calls.clear();
    }
    // The calls of every graph of the given record type.
    std::vector<LiveCall> CallsOf(int nGraph, int nType) const
    {
        std::vector<LiveCall> calls;
        for (const LiveCall& call : m_pGraphs[nGraph]->m_calls)
            if (call.nType == nType)
                calls.push_back(call);
        return calls;
    }
};
} // namespace

// A deal of the shown goods, pushed by the server: the live item takes it, the
// history cache's newest bar is made from it, and every graph gets the deal
// through the hook of a new or a changed bar; a deal of other goods reaches none.
TEST_F(ChartPanePushSim, APushedDealAndAMarketClearOrCloseReachTheGraphs)
{
    // The pane's entry in the history cache holds its history, as its charts ask for it.
    const hisdatatest::Answer answer = hisdatatest::Ask(*GpGraphDataMgr, m_wGoodsId, PERIOD, 50, m_pPane);
    (void)answer;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 8000));
    Clear();

    const WORD wOther = GoodsOf("399106");
    ASSERT_NE(0, wOther);
    ASSERT_NE(m_wGoodsId, wOther);
    Control("rate 0");
    Control("trade zhang " + std::to_string(wOther) + " 2 60");
    Control("trade zhang " + std::to_string(m_wGoodsId) + " 3 60");
    const CGoodsPriceItem quote = SimQuote(m_sim, m_wGoodsId);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&]
        {
            CGoodsPriceExItem* pItem = GpGoodsPriceManager->FindItem(m_wGoodsId);
            return pItem != NULL && pItem->m_PriceItem.m_Tick.m_time == quote.m_Tick.m_time &&
                   pItem->m_PriceItem.m_Tick.m_nPrice == quote.m_Tick.m_nPrice;
        }))
        << "the live item did not take the last deal";
    ASSERT_TRUE(testsupport::PumpUntil([&] { return CallsOf(0, 13).size() >= 3; }))
        << "deals reaching the main graph: " << CallsOf(0, 13).size();
    WindowTest::DrainMessages();

    for (int nGraph = 0; nGraph < 2; nGraph++)
    {
        SCOPED_TRACE(nGraph);
        const std::vector<LiveCall> deals = CallsOf(nGraph, 13);
        EXPECT_EQ(3u, deals.size()) << "one call a deal, none for the other goods";
        for (const LiveCall& call : deals)
        {
            EXPECT_EQ(m_wGoodsId, call.wGoodsId);
            EXPECT_TRUE(call.nHook == 1 || call.nHook == 2);
        }
    }
    // The bar the graphs read: made from the last deal.
    int bNewBar = -1;
    const CPeriodRecord* pLast =
        static_cast<const CPeriodRecord*>(GpGraphDataMgr->GetLastRecord(&bNewBar, m_wGoodsId, PERIOD));
    ASSERT_NE(nullptr, pLast);
    EXPECT_EQ(quote.m_Tick.m_nPrice, pLast->m_nClose);
    EXPECT_LE(pLast->m_nLow, pLast->m_nClose);
    EXPECT_GE(pLast->m_nHigh, pLast->m_nClose);

    // A market clear or close pushed for exchanges 12 and 63: every graph gets the
    // record's mask, which holds exactly those exchanges (64 and more never). (One
    // test with the deal: a second login fixture with a chart pane in one process
    // met an X error in its set-up on this machine.)
    struct Case
    {
        const char* pszCommand;
        int nType;
    };
    const Case cases[] = {{"push-market-clear", 80}, {"push-market-close", 81}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszCommand);
        Clear();
        Control(std::string(c.pszCommand) + " zhang 12,63");
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !CallsOf(0, c.nType).empty() && !CallsOf(1, c.nType).empty(); }));
        WindowTest::DrainMessages();
        for (int nGraph = 0; nGraph < 2; nGraph++)
        {
            const std::vector<LiveCall> calls = CallsOf(nGraph, c.nType);
            ASSERT_EQ(1u, calls.size()) << nGraph;
            EXPECT_EQ(1, calls[0].nHook);
            EXPECT_EQ((std::vector<int>{12, 63}), calls[0].exchanges) << nGraph;
        }
    }
}
