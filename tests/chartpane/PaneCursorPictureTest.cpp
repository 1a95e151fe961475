// The chart pane's cross-hair over its painted picture: mouse moves in mode 1
// draw no graph again, and what they leave on the screen is what a full
// repaint with the cross-hair shows (the titles with the values of the bar
// under the cursor included); live data, a scroll, a partial paint and a title
// row that something covers after the title leave no stale picture.
#include "ChartPaneTestSupport.h"

#include "GdiTestSupport.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace panetest;

namespace
{
// A graph whose title shows the bar under the cursor and whose body runs through
// its title row, so that a title drawn twice or over the wrong background shows.
class CTitleGraph : public charttest::CTestGraph
{
public:
    CTitleGraph(const CRect& rect, CGraphPane* pPane, WORD wType) : CTestGraph(rect, pPane, wType) {}
    int m_nDraws = 0;
    int m_nLive = 0;
    BOOL m_bCoverTitleRow = FALSE;  // a line over the title row after the title
    BOOL m_bBodyInTitleRow = FALSE; // the body drawn into the row the title clears, before the title
    // Live data: the newest bar changed and drawn straight onto the pane (no paint).
    int OnRealTimeData(int, void*, WORD) override
    {
        if (m_pPane->GetGraph(0) != this)
            return 0;
        m_nLive++;
        CPeriodRecord& newest = const_cast<std::vector<CPeriodRecord>*>(m_pBars)->back();
        newest.m_nHigh += 5000;
        newest.m_nClose += 4000;
        CClientDC dc(m_pPane);
        CRect rcNewest = m_rectPlot;
        rcNewest.left = rcNewest.right - 20;
        m_pPane->PrepareDC(&dc);
        dc.FillSolidRect(&rcNewest, RGB(9, 99, 9));
        return 1;
    }
    void Draw(CDC* pDC, int nFlag) override
    {
        m_nDraws++;
        CTestGraph::Draw(pDC, nFlag);
        if (m_bCoverTitleRow)
        {
            CPen pen(PS_SOLID, 3, RGB(0, 200, 255));
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->MoveTo(m_rectGraph.left, m_rectGraph.top - 6);
            pDC->LineTo(m_rectGraph.right, m_rectGraph.top - 6);
            pDC->SelectObject(pOld);
        }
    }
    void GetValueText(CTime*, CString* pText) override
    {
        const int nBar = m_nFirstIndex + m_pPane->m_nCursorBar;
        const int n = (int)m_pBars->size();
        if (nBar < -n || nBar > -1)
            return;
        const CPeriodRecord& bar = (*m_pBars)[n + nBar];
        pText->Format("%s(%d,%d,%d,%d)", (LPCSTR)m_strName, bar.m_nOpen, bar.m_nHigh, bar.m_nLow, bar.m_nClose);
    }
    void DrawPureGraph(CRect* pRect, CDC* pDC) override
    {
        CTestGraph::DrawPureGraph(pRect, pDC);
        std::vector<AnalysisPoint> values;
        const int n = (int)m_pBars->size();
        for (int i = m_nFirstIndex; i <= m_nLastIndex; i++)
        {
            if (i < -n || i > -1)
                continue;
            AnalysisPoint value;
            value.m_fValue = (float)(*m_pBars)[n + i].m_nHigh;
            value.m_nPosition = i;
            values.push_back(value);
        }
        std::vector<POINT> points(values.size());
        if (values.empty())
            return;
        ValueToY(values.data(), points.data(), (int)values.size(), 3);
        CPen pen(PS_SOLID, 0, RGB(255, 80, 80));
        CPen* pOld = pDC->SelectObject(&pen);
        DrawPolyline(pDC, points.data(), (int)points.size());
        // Lines through the rows the titles' texts take (under the strip a title clears, whose
        // width follows the title drawn before it: two repaints in a row may differ there).
        for (int x = m_rectPlot.left; x < m_rectPlot.right; x += 9)
        {
            pDC->MoveTo(x, m_rectGraph.top - 24);
            pDC->LineTo(x, m_rectGraph.top - 64);
        }
        // Short lines in the row a title clears: a title clearing the wrong width shows there.
        if (m_bBodyInTitleRow)
            for (int x = m_rectPlot.left; x < m_rectPlot.right; x += 4)
            {
                pDC->MoveTo(x, m_rectGraph.top - 2);
                pDC->LineTo(x, m_rectGraph.top - 9);
            }
        pDC->SelectObject(pOld);
    }
};

class PaneCursorPicture : public PaneFixture
{
protected:
    std::vector<CTitleGraph*> m_graphs;

    void SetUp() override
    {
        PaneFixture::SetUp();
        // Bars whose texts are of many widths (a narrower title must clear the wider one's row).
        m_bars = charttest::MakeBars(300);
        for (size_t i = 0; i < m_bars.size(); i++)
        {
            CPeriodRecord& bar = m_bars[i];
            bar.m_nClose = 100 + (int)((i * 7919) % 99000) / ((i % 3) + 1);
            bar.m_nOpen = bar.m_nClose + (int)(i % 7) - 3;
            bar.m_nHigh = std::max(bar.m_nOpen, bar.m_nClose) + (int)(i % 5);
            bar.m_nLow = std::min(bar.m_nOpen, bar.m_nClose) - (int)(i % 4);
        }
        const char* const kNames[3] = {"K", "VOL", "MACD"};
        // Of the volume type: no graph writes its period title over its title row (as a real
        // K-line, which puts it at the right, and the volume and formula charts do not).
        const WORD kTypes[3] = {GRAPH_VOLUME, GRAPH_VOLUME, GRAPH_VOLUME};
        for (int i = 0; i < 3; i++)
        {
            CTitleGraph* pGraph = new CTitleGraph(CRect(0, kClientHeight, kClientWidth, 0), m_pPane, kTypes[i]);
            pGraph->m_pBars = &m_bars;
            pGraph->m_strName = kNames[i];
            m_pPane->m_arGraphs.Add(pGraph);
            m_graphs.push_back(pGraph);
        }
        m_graphs[0]->SetShowPeriodTitle(FALSE);
        m_pPane->m_nBarCount = 120;
        ShowGraphs();
        m_pPane->m_nMouseMode = 1;
        m_pPane->m_bCursorValues = 1;
        m_pPane->m_ptCursor = CPoint(-1, -1);
        // The picture painted in mode 1, as the cursor command leaves it.
        FullRepaint();
    }
    void FullRepaint()
    {
        m_pPane->InvalidateRect(NULL, FALSE);
        m_pPane->UpdateWindow();
    }
    int Draws() const
    {
        int n = 0;
        for (CTitleGraph* pGraph : m_graphs)
            n += pGraph->m_nDraws;
        return n;
    }
    // The mouse at a logical point (the pane's paint, if any, still to come).
    void Send(CPoint ptLogical)
    {
        m_pPane->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ptLogical.x, kClientHeight - ptLogical.y));
    }
    // The mouse at a logical point, the pane's paint (if any) done.
    void MoveTo(CPoint ptLogical)
    {
        Send(ptLogical);
        m_pPane->UpdateWindow();
    }
    // A point of a graph's plot: x in thousandths of the plot's width.
    CPoint PlotPoint(int nGraph, int nPerMille, int nFromBottom) const
    {
        const CRect& rc = m_graphs[nGraph]->m_rectPlot;
        return CPoint(rc.left + (rc.Width() - 1) * nPerMille / 1000, rc.bottom + nFromBottom);
    }
    // "" when the screen equals what a full repaint (with the cross-hair) puts there.
    std::string AgainstFullRepaint()
    {
        const std::vector<DWORD> moved = WindowPixels();
        FullRepaint();
        const std::vector<DWORD> full = WindowPixels();
        int n = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (size_t i = 0; i < full.size(); i++)
            if (moved[i] != full[i])
            {
                const int x = (int)(i % kClientWidth), y = (int)(i / kClientWidth);
                n++;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        if (n == 0)
            return "";
        char sz[128];
        snprintf(sz, sizeof(sz), "%d pixels in (%d,%d)-(%d,%d)", n, x0, y0, x1, y1);
        return sz;
    }
    // The pixels of a graph's title row (device rows under the graph's top).
    std::vector<DWORD> TitleRow(int nGraph)
    {
        const std::vector<DWORD> all = WindowPixels();
        const int y0 = kClientHeight - m_graphs[nGraph]->m_rectGraph.top;
        return std::vector<DWORD>(all.begin() + (size_t)y0 * kClientWidth,
                                  all.begin() + (size_t)(y0 + 14) * kClientWidth);
    }
};
} // namespace

TEST_F(PaneCursorPicture, MovesDrawNoGraphAndLeaveWhatAFullRepaintShows)
{
    const int nDraws = Draws();
    // Across bars (titles of many widths), in every graph, and back.
    const int kSteps[] = {5, 87, 88, 400, 666, 180, 13, 820, 822, 520};
    std::vector<DWORD> rowFirst;
    for (size_t i = 0; i < sizeof(kSteps) / sizeof(kSteps[0]); i++)
    {
        MoveTo(PlotPoint((int)i % 3, kSteps[i], 20 + (int)i * 3));
        if (i == 0)
            rowFirst = TitleRow(0);
    }
    EXPECT_EQ(nDraws, Draws()) << "a cursor move drew the graphs again";
    EXPECT_NE(rowFirst, TitleRow(0)) << "the title did not follow the cursor";
    EXPECT_EQ(PlotPoint(0, 520, 47), m_pPane->m_ptCursor);
    EXPECT_EQ("", AgainstFullRepaint());

    // Each single move too, the cross-hair's label and lines taken off where they were.
    for (int x : {60, 62, 600, 24, 990})
    {
        MoveTo(PlotPoint(1, x, 10));
        EXPECT_EQ("", AgainstFullRepaint()) << x;
    }
}

TEST_F(PaneCursorPicture, OutOfThePlotsAndBackIn)
{
    MoveTo(PlotPoint(1, 600, 10));
    MoveTo(CPoint(1, 1));
    EXPECT_EQ(CPoint(-1, -1), m_pPane->m_ptCursor);
    EXPECT_EQ("", AgainstFullRepaint());
    MoveTo(PlotPoint(2, 200, 5));
    EXPECT_EQ("", AgainstFullRepaint());
    MoveTo(CPoint(1, 1));
    EXPECT_EQ("", AgainstFullRepaint());
}

TEST_F(PaneCursorPicture, LiveDataAfterMovesLeavesNoStalePicture)
{
    MoveTo(PlotPoint(0, 200, 30));
    MoveTo(PlotPoint(0, 970, 30));
    // The newest bar changes and the main graph draws it straight onto the screen (no paint).
    BYTE mask[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(m_pPane->m_bMouseReady);
    const int nLiveBefore = m_graphs[0]->m_nLive;
    m_pPane->OnReceive(80, mask);
    ASSERT_EQ(nLiveBefore + 1, m_graphs[0]->m_nLive);
    const int nDraws = Draws();
    MoveTo(PlotPoint(0, 500, 40));
    EXPECT_GT(Draws(), nDraws) << "the picture from before the data served a move";
    EXPECT_EQ("", AgainstFullRepaint());
    // Faster moves use the new picture.
    const int nAfter = Draws();
    MoveTo(PlotPoint(1, 40, 10));
    MoveTo(PlotPoint(0, 900, 10));
    EXPECT_EQ(nAfter, Draws());
    EXPECT_EQ("", AgainstFullRepaint());
}

TEST_F(PaneCursorPicture, AChangeWaitingForItsPaintIsPaintedBeforeTheCursorMoves)
{
    MoveTo(PlotPoint(0, 200, 30));
    // The data change invalidates; the mouse move comes before the paint.
    m_bars.back().m_nHigh += 3000;
    m_pPane->InvalidateRect(NULL, FALSE);
    Send(PlotPoint(0, 500, 50));
    m_pPane->UpdateWindow();
    EXPECT_EQ("", AgainstFullRepaint());
}

TEST_F(PaneCursorPicture, AScrollAndAPartialPaintAfterMovesLeaveNoStalePicture)
{
    MoveTo(PlotPoint(0, 100, 30));
    MoveTo(PlotPoint(1, 300, 10));
    m_pPane->PageBack();
    MoveTo(PlotPoint(0, 120, 30));
    MoveTo(PlotPoint(2, 400, 10));
    EXPECT_EQ("", AgainstFullRepaint());

    // Part of the pane painted (the graphs draw in full into the picture); then moves.
    m_pPane->InvalidateRect(CRect(100, 100, 140, 130), FALSE);
    m_pPane->UpdateWindow();
    MoveTo(PlotPoint(0, 50, 30));
    MoveTo(PlotPoint(0, 450, 60));
    EXPECT_EQ("", AgainstFullRepaint());
    // A new size gets a new picture.
    m_pPane->SetWindowPos(NULL, 0, 0, kClientWidth - 40, kClientHeight, SWP_NOMOVE | SWP_NOZORDER);
    m_pPane->UpdateWindow();
    MoveTo(PlotPoint(0, 60, 30));
    MoveTo(PlotPoint(0, 200, 30));
    const std::vector<DWORD> moved = WindowPixels();
    FullRepaint();
    EXPECT_EQ(moved, WindowPixels());
}

TEST_F(PaneCursorPicture, ATitleRowCoveredAfterTheTitleIsDrawnWithTheGraphs)
{
    // A line over a title row; a period title written at the left over the main graph's.
    for (int nCase = 0; nCase < 2; nCase++)
    {
        if (nCase == 0)
            m_graphs[1]->m_bCoverTitleRow = TRUE;
        else
        {
            m_graphs[1]->m_bCoverTitleRow = FALSE;
            m_graphs[0]->m_wGraphType = GRAPH_KLINE;
        }
        FullRepaint();
        const int nDraws = Draws();
        MoveTo(PlotPoint(0, 100, 30));
        MoveTo(PlotPoint(1, 300, 10));
        EXPECT_GT(Draws(), nDraws) << nCase;
        EXPECT_EQ("", AgainstFullRepaint()) << nCase;
    }
}

TEST_F(PaneCursorPicture, ACursorAFullPaintWouldMoveIsPaintedInFull)
{
    // Fewer records than the view: past the newest bar a full paint takes the cursor back to it.
    for (CTitleGraph* pGraph : m_graphs)
        pGraph->m_nDeliverAtMost = 40;
    FullRepaint();
    MoveTo(PlotPoint(0, 30, 30));
    MoveTo(PlotPoint(0, 560, 30));
    EXPECT_EQ("", AgainstFullRepaint());
}

TEST_F(PaneCursorPicture, MovesPastTheNewestBarsShowWhatAFullPaintShowsWithoutDrawingTheGraphs)
{
    // Fewer records than the view, the second graph fewer still: past a graph's newest bar a
    // full paint takes the cursor bar back to it, for that graph's title and those after it.
    // (A later paint starts from the bar the last one left, so it is the same move painted in
    // full that a move is held against.)
    for (CTitleGraph* pGraph : m_graphs)
        pGraph->m_nDeliverAtMost = 40;
    m_graphs[1]->m_nDeliverAtMost = 25;
    FullRepaint();
    auto againstTheMovePaintedInFull = [&](CPoint pt) -> std::string
    {
        const std::vector<DWORD> moved = WindowPixels();
        const int nBar = m_pPane->m_nCursorBar;
        m_pPane->InvalidateRect(NULL, FALSE); // waiting: the move takes the full paint's way
        MoveTo(pt);
        if (m_pPane->m_nCursorBar != nBar)
            return "the paint left the cursor on bar " + std::to_string(m_pPane->m_nCursorBar) + ", the move on " +
                   std::to_string(nBar);
        const std::vector<DWORD> full = WindowPixels();
        int n = 0;
        for (size_t i = 0; i < full.size(); i++)
            n += moved[i] != full[i];
        return n == 0 ? "" : std::to_string(n) + " pixels differ";
    };
    // Past every graph's records, past the second's only, within all, far past, and inside again.
    for (int x : {600, 300, 150, 990, 450, 20})
    {
        // The first move past the newest bars after a paint that had the cursor within them is
        // painted in full: that paint shows where the graphs take such a bar.
        MoveTo(PlotPoint(0, 560, 30));
        const int nDraws = Draws();
        MoveTo(PlotPoint(1, x, 10));
        EXPECT_EQ(nDraws, Draws()) << x << ": the move drew the graphs again";
        EXPECT_EQ("", againstTheMovePaintedInFull(PlotPoint(1, x, 10))) << x;
    }
    // A series of such moves.
    MoveTo(PlotPoint(0, 560, 30));
    const int nDraws = Draws();
    for (int x : {700, 310, 640, 120, 950})
        MoveTo(PlotPoint(2, x, 12));
    EXPECT_EQ(nDraws, Draws());
    EXPECT_EQ("", againstTheMovePaintedInFull(PlotPoint(2, 950, 12)));
}

TEST_F(PaneCursorPicture, TitlesOfTheSameWidthAndOfNewWidthsLeaveWhatAFullRepaintShows)
{
    // Four bars of the main graph: two whose titles hold the same characters in another
    // order (the same width in any font), a wider one and a narrower one.
    const int kAt[4] = {150, 450, 700, 880};
    int nBar[4];
    const int n = (int)m_bars.size();
    for (int i = 0; i < 4; i++)
    {
        MoveTo(PlotPoint(0, kAt[i], 30));
        nBar[i] = n + m_graphs[0]->m_nFirstIndex + m_pPane->m_nCursorBar;
        ASSERT_TRUE(nBar[i] >= 0 && nBar[i] < n) << i;
    }
    const int kValues[4][4] = {
        {1234, 5678, 1111, 2345}, {4321, 8765, 1111, 5432}, {123456, 987654, 100001, 555555}, {7, 8, 6, 7}};
    for (int i = 0; i < 4; i++)
    {
        CPeriodRecord& bar = m_bars[nBar[i]];
        bar.m_nOpen = kValues[i][0], bar.m_nHigh = kValues[i][1], bar.m_nLow = kValues[i][2];
        bar.m_nClose = kValues[i][3];
    }
    for (CTitleGraph* pGraph : m_graphs)
        pGraph->m_bBodyInTitleRow = TRUE;
    FullRepaint();
    const int nDraws = Draws();

    // The same width: the title's extent stays as it was.
    MoveTo(PlotPoint(0, kAt[0], 30));
    const CRect rcFirst = m_graphs[0]->m_rectLegend;
    MoveTo(PlotPoint(0, kAt[1], 30));
    EXPECT_EQ(rcFirst, m_graphs[0]->m_rectLegend) << "the two titles were meant to be as wide";
    EXPECT_EQ(nDraws, Draws());
    EXPECT_EQ("", AgainstFullRepaint());

    // Wider, narrower, and back to the first width, one after the other.
    const int nAfter = Draws();
    MoveTo(PlotPoint(0, kAt[1], 30));
    const CRect rcSecond = m_graphs[0]->m_rectLegend;
    MoveTo(PlotPoint(0, kAt[2], 30));
    const CRect rcWide = m_graphs[0]->m_rectLegend;
    EXPECT_GT(rcWide.right, rcSecond.right);
    MoveTo(PlotPoint(0, kAt[3], 30));
    EXPECT_LT(m_graphs[0]->m_rectLegend.right, rcSecond.right);
    MoveTo(PlotPoint(0, kAt[0], 30));
    EXPECT_EQ(nAfter, Draws());
    EXPECT_EQ("", AgainstFullRepaint());
    // A narrower title after a wider one, looked at right away.
    MoveTo(PlotPoint(0, kAt[2], 30));
    MoveTo(PlotPoint(0, kAt[3], 30));
    EXPECT_EQ("", AgainstFullRepaint());
}
