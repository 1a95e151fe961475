// The chart pane behind the main frame's chart-pane interface: the frame's
// chart command opens a real K-line pane, a quick code switches its graph type
// and a period command reaches its period, all in the real frame logged in to
// the information simulator.
#include "FrameLinkSimFixture.h"

#include "ChartTestSupport.h"
#include "Graph.h"
#include "GraphPane.h"
#include "KChart.h"
#include "TimeChart.h"
#include "UserDir.h"
#include "WholeFile.h"

#include "TextConvert.h"

#include <string>
#include <vector>

namespace
{
using namespace framelinksim;

class ChartPaneFrame : public FrameLinkSimTest
{
protected:
    GraphPaneLaterHooks m_savedHooks;

    void SetUp() override
    {
        FrameLinkSimTest::SetUp();
        if (HasFatalFailure())
            return;
        m_savedHooks = Gf_GetGraphPaneLaterHooks();
        // The frame is the program's main window, as the application makes it.
        m_pApp->m_pMainWnd = m_pFrame;
    }
    void TearDown() override
    {
        if (m_pApp != nullptr)
            m_pApp->m_pMainWnd = nullptr;
        Gf_GetGraphPaneLaterHooks() = m_savedHooks;
        FrameLinkSimTest::TearDown();
    }
    CGraphPane* ActiveChart() { return dynamic_cast<CGraphPane*>(m_pFrame->GetActivePane()); }
};
} // namespace

TEST_F(ChartPaneFrame, TheFramesChartCommandsReachARealPane)
{
    // The frame's open-chart (what Enter on a quote row asks for its row's
    // goods) makes a real chart pane of the K-line type.
    ASSERT_EQ(nullptr, ActiveChart());
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(GoodsOf("399106"));
    group.m_aIds.Add(wGoodsId);
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane) << "no chart pane was opened";
    EXPECT_TRUE(::IsWindow(pPane->GetSafeHwnd()));
    ASSERT_GE(pPane->GetGraphCount(), 2);
    EXPECT_NE(nullptr, dynamic_cast<CKChart*>(pPane->GetGraph(0)));
    EXPECT_EQ(110, pPane->GetGraphType());
    EXPECT_EQ(5, pPane->m_byLayoutSlot);
    EXPECT_EQ(wGoodsId, pPane->m_wGoodsId);
    EXPECT_EQ(1, pPane->m_nGoodsListPos);

    // Quick code 05 turns a K-line pane into a time chart and back, in place.
    ASSERT_TRUE(m_pFrame->RunQuickCode("05"));
    EXPECT_EQ(pPane, ActiveChart());
    EXPECT_EQ(106, pPane->GetGraphType());
    EXPECT_NE(nullptr, dynamic_cast<CTimeChart*>(pPane->GetGraph(0)));
    EXPECT_EQ(8, pPane->m_byLayoutSlot);
    ASSERT_TRUE(m_pFrame->RunQuickCode("05"));
    EXPECT_EQ(110, pPane->GetGraphType());

    // The five-minute period command reaches the pane's period.
    m_pFrame->SendMessage(WM_COMMAND, 33993);
    WindowTest::DrainMessages();
    EXPECT_EQ(pPane, ActiveChart());
    EXPECT_EQ(5, pPane->m_nPeriod);
    m_pFrame->SendMessage(WM_COMMAND, 33989);
    WindowTest::DrainMessages();
    EXPECT_EQ(1440, pPane->m_nPeriod);

    // The close-price command on the active chart pane opens the type in place for the selected goods.
    m_pFrame->SendMessage(WM_COMMAND, 10003);
    WindowTest::DrainMessages();
    EXPECT_EQ(pPane, ActiveChart());
    EXPECT_EQ(107, pPane->GetGraphType());
    EXPECT_EQ(7, pPane->m_byLayoutSlot);
}

TEST_F(ChartPaneFrame, ANewChartPaneTakesItsSlotsStoredLayoutAndStoresNoneOverIt)
{
    const WORD wGoodsId = GoodsOf("600042");
    ASSERT_NE(0, wGoodsId);
    CGoodsGroupItem group;
    group.m_strName = "报价组";
    group.m_aIds.Add(wGoodsId);
    const std::wstring strLayout = AfxGbkToWide(Gf_GetUserFilePath("Data\\Graph\\Display_5.gra"));
    ::DeleteFileW(strLayout.c_str());

    // A K-line set to five minutes stores its layout as its pane closes
    // (an empty pane replaces it).
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    ASSERT_NE(nullptr, ActiveChart());
    ActiveChart()->SetPeriod(5, TRUE);
    m_pFrame->SendMessage(WM_COMMAND, 33871);
    WindowTest::DrainMessages();
    ASSERT_EQ(nullptr, ActiveChart());
    bool bExists = false;
    const std::vector<BYTE> stored = testsupport::ReadWholeFileBytes(strLayout, &bExists);
    ASSERT_TRUE(bExists) << "no K-line layout stored";

    // A new K-line pane reads it: five minutes; the file is as it was.
    m_pFrame->OpenChart((short)wGoodsId, &group, 110);
    WindowTest::DrainMessages();
    CGraphPane* pPane = ActiveChart();
    ASSERT_NE(nullptr, pPane);
    EXPECT_EQ(110, pPane->GetGraphType());
    EXPECT_EQ(5, pPane->m_nPeriod);
    EXPECT_EQ(wGoodsId, pPane->m_wGoodsId);
    EXPECT_EQ(stored, testsupport::ReadWholeFileBytes(strLayout));

    // Closing it stores the same layout again.
    m_pFrame->SendMessage(WM_COMMAND, 33871);
    WindowTest::DrainMessages();
    EXPECT_EQ(stored, testsupport::ReadWholeFileBytes(strLayout));
}
