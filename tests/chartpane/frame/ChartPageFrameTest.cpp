// A chart pane on a page of several charts in the main frame, driven by the
// display's own mouse input. A program of its own: one main frame per process.
#include "ChartTestSupport.h"
#include "MainFrameFixture.h"

#include "ChartIds.h"
#include "GraphPane.h"
#include "Page.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class ChartPageFrameTest : public MainFrameFixture
{
};

// A chart pane that shows a goods of its own from its creation (a pane made
// without one takes the user's next goods group, which the test has none of).
class CGoodsChartPane : public CGraphPane
{
public:
    CGoodsChartPane() { m_wGoodsId = 7; }
};

HWND CaptureOfThisThread()
{
    GUITHREADINFO info = {sizeof(info)};
    return ::GetGUIThreadInfo(::GetCurrentThreadId(), &info) ? info.hwndCapture : NULL;
}

void MouseButton(DWORD dwFlags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = dwFlags;
    ::SendInput(1, &in, sizeof(INPUT));
}

// A key pressed and released as the display's input.
void PressKey(WORD wKey)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = wKey;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
}

// The application's message loop until done() holds or the time is up: every
// message through the application's pre-translation (the pane's and the
// frames' keys) before it is dispatched.
bool RunLoopUntil(const std::function<bool()>& done, DWORD dwTimeoutMs = 5000)
{
    return testsupport::PumpUntil(done, dwTimeoutMs,
                                  [](MSG& msg) { return AfxGetApp()->PreTranslateMessage(&msg) != FALSE; });
}

// A day K-line over fixture bars in the whole of a chart pane.
void ShowDayKLine(CGraphPane* pChart, const std::vector<CPeriodRecord>& bars)
{
    for (INT_PTR i = 0; i < pChart->m_arGraphs.GetSize(); i++)
        delete (CGraph*)pChart->m_arGraphs[i];
    pChart->m_arGraphs.RemoveAll();
    CRect rcClient;
    pChart->GetClientRect(&rcClient);
    charttest::CTestGraph* pGraph = new charttest::CTestGraph(rcClient, pChart, GRAPH_KLINE);
    pGraph->m_pBars = &bars;
    pChart->m_arGraphs.Add(pGraph);
    pChart->m_wGoodsId = 7;
    pChart->m_nPeriod = 1440;
    pChart->m_nActiveGraph = 0;
    CRect rcLayout(0, 0, rcClient.Width(), rcClient.Height());
    pChart->LayoutGraphs(&rcLayout, FALSE);
    pChart->Invalidate();
}

// A right-button drag over the bars of a chart in the third row of a page of
// several charts (a pane that offers no menu there): the release lets the
// mouse go, and the next left click lands where it is made.
TEST_F(ChartPageFrameTest, ARangeDraggedOnALowerChartLetsTheMouseGo)
{
    ASSERT_TRUE(CreateFrame(800, 600));
    CPage* pPage = m_pFrame->GetPage();
    // Three rows (or columns, by the page's orientation): a new child each time.
    const int nNewChild = pPage->GetOrientation() == 1 ? 1 : 0;
    ASSERT_TRUE(pPage->SplitActivePane(nNewChild));
    ASSERT_TRUE(pPage->SplitActivePane(nNewChild));
    ASSERT_EQ(3, pPage->GetSplitterCount());
    ASSERT_TRUE(pPage->ActivatePane(2, 0));
    CGraphPane* pChart = Place<CGoodsChartPane>();
    ASSERT_NE(nullptr, pChart);
    ASSERT_TRUE(pPage->ActivatePane(2, 0));
    pPage->SetPageKind(PAGE_KIND_MULTICHART);
    ASSERT_EQ(pChart, m_pFrame->GetActivePane());
    ASSERT_EQ(0, m_pFrame->GetActivePaneArea()) << "a pane of the lower rows";

    // A day K-line over fixture bars fills the pane.
    const std::vector<CPeriodRecord> bars = charttest::MakeBars(120);
    CRect rcClient;
    pChart->GetClientRect(&rcClient);
    ASSERT_GT(rcClient.Height(), 60);
    ShowDayKLine(pChart, bars);
    CGraph* pGraph = pChart->GetGraph(0);

    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(m_pFrame->m_hWnd);
    pChart->SetFocus();
    testsupport::PumpFor(50);

    // Two points of the plot, a fifth and three fifths across, at mid height.
    const int y = rcClient.Height() / 2;
    CPoint ptStart(rcClient.Width() / 5, y), ptEnd(rcClient.Width() * 3 / 5, y);
    ASSERT_TRUE(Gf_LogicalRectHolds(pGraph->m_rectPlot, pChart->DeviceToLogical(ptStart)));
    ASSERT_TRUE(Gf_LogicalRectHolds(pGraph->m_rectPlot, pChart->DeviceToLogical(ptEnd)));
    pChart->ClientToScreen(&ptStart);
    pChart->ClientToScreen(&ptEnd);
    ASSERT_EQ(pChart->m_hWnd, ::WindowFromPoint(ptStart)) << "the chart shows on the screen";

    ::SetCursorPos(ptStart.x, ptStart.y);
    testsupport::PumpFor(30);
    MouseButton(MOUSEEVENTF_RIGHTDOWN);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return pChart->m_bSelectingRange != FALSE; }))
        << "the press began a range";
    EXPECT_EQ(pChart->m_hWnd, CaptureOfThisThread());
    ::SetCursorPos(ptEnd.x, ptEnd.y);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        int nFirst = 0, nLast = 0;
        return pChart->GetSelectedBarRange(&nFirst, &nLast) > 1;
    })) << "the drag covers bars";
    MouseButton(MOUSEEVENTF_RIGHTUP);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return pChart->m_bSelectingRange == FALSE; }))
        << "the release ended the range";
    EXPECT_NE(pChart->m_hWnd, CaptureOfThisThread()) << "the mouse stays with the chart";
    EXPECT_TRUE(m_recorder.m_boxes.empty());

    // A left click on the first row's pane reaches that pane: it becomes the active one.
    CWnd* pFirst = pPage->GetPane(0, 0);
    ASSERT_NE(nullptr, pFirst);
    CRect rcFirst;
    pFirst->GetWindowRect(&rcFirst);
    ::SetCursorPos(rcFirst.CenterPoint().x, rcFirst.CenterPoint().y);
    testsupport::PumpFor(30);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return m_pFrame->GetActivePane() == pFirst; }))
        << "the click went to the chart that kept the mouse";
}

// Keyboard line drawing on a page of the main frame that has a page before
// it, keys pressed as the display's input: Esc with a point placed drops that
// point and leaves the page as it is; once nothing is placed, Esc is the
// frame's again and goes back to the page before.
TEST_F(ChartPageFrameTest, EscWhileKeyboardDrawingDropsThePlacedPointFirst)
{
    ASSERT_TRUE(CreateFrame(800, 600));
    // A two-pane page kept as the page before, then a page of one chart.
    ASSERT_TRUE(m_pFrame->GetPage()->SplitActivePane(0));
    m_pDoc->SaveSnapshotPage("");
    m_pFrame->GetPage()->ResetLayout(1, 7, 7, 1, 1, TRUE);
    ASSERT_EQ(1, PagePaneCount());
    CGraphPane* pChart = Place<CGoodsChartPane>();
    ASSERT_NE(nullptr, pChart);
    const HWND hChart = pChart->m_hWnd;
    const std::vector<CPeriodRecord> bars = charttest::MakeBars(120);
    ShowDayKLine(pChart, bars);
    m_pFrame->ShowWindow(SW_SHOW);
    m_pFrame->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(m_pFrame->m_hWnd);
    pChart->SetFocus();
    ASSERT_TRUE(RunLoopUntil([&] { return ::GetFocus() == hChart; }));

    // Keyboard drawing chosen (the box's "no"), then the straight line's tool.
    m_bBoxesExpected = true;
    m_recorder.m_boxAnswers = {IDNO};
    pChart->SendMessage(WM_COMMAND, ID_GRAPH_DRAWING_INPUT);
    ASSERT_EQ(1, pChart->m_bKeyboardDrawing);
    pChart->SendMessage(WM_COMMAND, ID_GRAPH_LINE_TOOL_FIRST);
    ASSERT_EQ(2, pChart->m_nMouseMode);
    ASSERT_GT(pChart->m_nLineTool, 0);
    ASSERT_GE(Gf_GetAnalysisPointCount(pChart->m_nLineTool), 2);
    ::SetFocus(hChart);

    // The cross moved on and its point placed with Enter.
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    ASSERT_TRUE(RunLoopUntil([&] { return pChart->m_nCrossBar == 2; })) << pChart->m_nCrossBar;
    PressKey(VK_RETURN);
    ASSERT_TRUE(RunLoopUntil([&] { return pChart->m_nKeyPointCount == 1; })) << "Enter placed the first point";

    PressKey(VK_ESCAPE);
    RunLoopUntil([&] { return !::IsWindow(hChart) || PagePaneCount() != 1 || pChart->m_nKeyPointCount == 0; });
    ASSERT_TRUE(::IsWindow(hChart)) << "the frame went back a page";
    EXPECT_EQ(1, PagePaneCount()) << "the page stays";
    EXPECT_EQ(0, pChart->m_nKeyPointCount) << "Esc dropped the point";
    EXPECT_EQ(2, pChart->m_nMouseMode) << "still drawing";
    EXPECT_EQ(2, pChart->m_nCrossBar) << "the cross where it was";
    EXPECT_EQ(1u, m_recorder.m_boxes.size()) << "nothing asked";

    // Nothing placed: Esc goes back to the page before.
    PressKey(VK_ESCAPE);
    EXPECT_TRUE(RunLoopUntil([&] { return PagePaneCount() == 2; })) << "the page before";
    EXPECT_FALSE(::IsWindow(hChart));
}
} // namespace
