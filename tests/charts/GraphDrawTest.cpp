// The chart base's outer drawing over fixture records, checked by what it drew.
#include "ChartTestSupport.h"

using namespace charttest;
using testsupport::CDrawingRecorder;
using testsupport::DrawnItem;

namespace
{
class GraphDraw : public ChartFixture
{
protected:
    // A graph whose plot is exactly 400 units wide (no side margins) over 100 bars a view.
    CTestGraph* PlainGraph(WORD wType = GRAPH_TICK)
    {
        CTestGraph* pGraph = AddGraph(CRect(0, 300, 402, 0), wType);
        pGraph->m_bShowValueAxis = pGraph->m_bShowName = pGraph->m_bShowTimeAxis = 0;
        pGraph->m_bShowHGrid = pGraph->m_bShowVGrid = 0;
        pGraph->m_fFixedMax = 20.0f;
        pGraph->m_fFixedMin = 10.0f;
        m_pPane->m_nBarCount = 100;
        return pGraph;
    }
    size_t FrameLines(const CDrawingRecorder& recorder) const
    {
        size_t n = 0;
        for (const DrawnItem& item : recorder.Items())
            if (item.kind == DrawnItem::line && item.crPen == m_pPane->m_crBorder)
                n++;
        return n;
    }
};

// Draws the graph once more from inside the failure box, as a paint behind
// the box would.
class CRepaintingAnswerer : public CModalRecorder
{
public:
    CGraph* m_pGraph = nullptr;
    CGraphPane* m_pPane = nullptr;
    int m_nDepth = 0;
    int m_nDeepest = 0;
    int OnMessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override
    {
        m_nDepth++;
        if (m_nDepth > m_nDeepest)
            m_nDeepest = m_nDepth;
        CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        m_pPane->PrepareDC(&dc);
        m_pGraph->Draw(&dc, 0);
        dc.Detach();
        recorder.End();
        m_nDepth--;
        return CModalRecorder::OnMessageBox(lpszText, lpszCaption, nType);
    }
};
} // namespace

TEST_F(GraphDraw, HeightLimits)
{
    struct Case
    {
        int nHeight;
        int nBodyDraws;
    } cases[] = {{14, 0}, {15, 1}, {kClientHeight, 1}, {kClientHeight + 1, 0}};
    for (const Case& c : cases)
    {
        CTestGraph* pGraph = PlainGraph();
        pGraph->m_rectGraph = CRect(0, c.nHeight, 402, 0);
        CDrawingRecorder recorder;
        Record(pGraph, recorder);
        EXPECT_EQ(pGraph->m_nBodyDraws, c.nBodyDraws) << c.nHeight;
        EXPECT_EQ(recorder.Items().empty(), c.nBodyDraws == 0) << c.nHeight;
    }
}

TEST_F(GraphDraw, NoGoodsDrawsTheFrameOnly)
{
    // A type that keeps no title row free above its plot: the plot is the frame's inside.
    CTestGraph* pGraph = PlainGraph(GRAPH_VOLUME);
    m_pPane->m_wGoodsId = 0xFFFF;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    EXPECT_EQ(pGraph->m_nBodyDraws, 0);
    EXPECT_EQ(FrameLines(recorder), 4u);
    EXPECT_EQ(recorder.Items().size(), 4u);
    // The frame: top-right to top-left to bottom-left, top-right to bottom-right to one left of bottom-left.
    const DrawnItem& first = recorder.Items()[0];
    EXPECT_EQ(first.points[0].x, 402);
    EXPECT_EQ(first.points[0].y, 300);
    EXPECT_EQ(first.points[1].x, 0);
    EXPECT_EQ(recorder.Items()[3].points[1].x, -1);
    EXPECT_EQ(pGraph->m_rectPlot, CRect(1, 299, 401, 1));
}

TEST_F(GraphDraw, HorizontalDragInWholeBars)
{
    CTestGraph* pGraph = PlainGraph();
    // The first draw has no bar width yet: a pending drag waits.
    pGraph->m_sizeGraphOffset.cx = -10;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    EXPECT_EQ(pGraph->m_nFirstIndex, -91);
    EXPECT_FLOAT_EQ(pGraph->m_fBarWidth, 4.0f);
    EXPECT_EQ(pGraph->m_sizeGraphOffset.cx, -10);
    // 2.5 bars to the left: the first index moves by +2.
    Record(pGraph, recorder);
    EXPECT_EQ(pGraph->m_nFirstIndex, -89);
    EXPECT_EQ(pGraph->m_sizeGraphOffset.cx, 0);
    // Never to 0 or beyond.
    pGraph->m_nFirstIndex = -3;
    pGraph->m_sizeGraphOffset.cx = -40;
    Record(pGraph, recorder);
    EXPECT_EQ(pGraph->m_nFirstIndex, -1);
    // To the right: older records.
    pGraph->m_sizeGraphOffset.cx = 20;
    Record(pGraph, recorder);
    EXPECT_EQ(pGraph->m_nFirstIndex, -6);
}

TEST_F(GraphDraw, VerticalDragButNotForTheVolumeChart)
{
    for (WORD wType : {GRAPH_TICK, GRAPH_VOLUME})
    {
        CTestGraph* pGraph = PlainGraph(wType);
        CDrawingRecorder recorder;
        Record(pGraph, recorder);
        float fMax = pGraph->m_fMaxGraphValue, fMin = pGraph->m_fMinGraphValue;
        float k = (fMax - fMin) / 298;
        pGraph->m_sizeGraphOffset.cy = 50;
        Record(pGraph, recorder);
        float fShift = wType == GRAPH_VOLUME ? 0.0f : 50 * k;
        EXPECT_NEAR(pGraph->m_fMaxGraphValue, fMax - fShift, 0.0001f) << wType;
        EXPECT_NEAR(pGraph->m_fMinGraphValue, fMin - fShift, 0.0001f) << wType;
    }
}

TEST_F(GraphDraw, PercentModeSharesTheRangeWithOverlays)
{
    CTestGraph* pGraph = PlainGraph();
    pGraph->m_byScaleMode = SCALE_PERCENT;
    CTestGraph* pOverlay = new CTestGraph(CRect(0, 0, 0, 0), m_pPane, GRAPH_TICK);
    pOverlay->m_pBars = &m_bars;
    pOverlay->m_fFixedMax = 15.0f;
    pOverlay->m_fFixedMin = 5.0f;
    pGraph->AddOverlay(pOverlay);
    pGraph->AddOverlay(NULL);
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    for (CGraph* g : {(CGraph*)pGraph, (CGraph*)pOverlay})
    {
        EXPECT_FLOAT_EQ(g->m_fMaxValue, 20.0f);
        EXPECT_FLOAT_EQ(g->m_fMinValue, 5.0f);
        EXPECT_FLOAT_EQ(g->m_fMaxGraphValue, 20.0f + 10.0f / 30);
        EXPECT_FLOAT_EQ(g->m_fMinGraphValue, 5.0f - 10.0f / 80);
    }
    EXPECT_EQ(pOverlay->m_nBodyDraws, 1);
    EXPECT_EQ(pOverlay->m_rectPlot, pGraph->m_rectPlot);
    EXPECT_EQ(pOverlay->m_nFirstIndex, pGraph->m_nFirstIndex);
    // Linear mode: each keeps its own range.
    pGraph->m_byScaleMode = SCALE_LINEAR;
    Record(pGraph, recorder);
    EXPECT_FLOAT_EQ(pGraph->m_fMinValue, 10.0f);
    EXPECT_FLOAT_EQ(pOverlay->m_fMaxValue, 15.0f);
}

TEST_F(GraphDraw, CursorOffsetFollowsTheNewestBar)
{
    CTestGraph* pGraph = PlainGraph();
    CDrawingRecorder recorder;
    m_pPane->m_nCursorBar = 5;
    Record(pGraph, recorder);
    EXPECT_EQ(m_pPane->m_nCursorBar, 90);
    // A shown cursor stays, held within the window.
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_nCursorBar = 10;
    Record(pGraph, recorder);
    EXPECT_EQ(m_pPane->m_nCursorBar, 10);
    m_pPane->m_nCursorBar = 500;
    Record(pGraph, recorder);
    EXPECT_EQ(m_pPane->m_nCursorBar, 90);
    // Drag-follow: the cursor moves with the dragged bars.
    m_pPane->m_bCursorValues = 1;
    m_pPane->m_nCursorBar = 10;
    pGraph->m_sizeGraphOffset.cx = 8;
    Record(pGraph, recorder);
    EXPECT_EQ(m_pPane->m_nCursorBar, 12);
}

TEST_F(GraphDraw, AThrowingBodyShowsOneBoxAndTheTitleStillDraws)
{
    CRepaintingAnswerer answerer;
    CModalAnswerScope scope(&answerer);
    CTestGraph* pGraph = PlainGraph();
    answerer.m_pGraph = pGraph;
    answerer.m_pPane = m_pPane;
    pGraph->m_strValueText = "收10";
    for (int nThrow : {1, 2})
    {
        answerer.m_boxes.clear();
        pGraph->m_nThrow = nThrow;
        CDrawingRecorder recorder;
        Record(pGraph, recorder);
        ASSERT_EQ(answerer.m_boxes.size(), 1u) << nThrow;
        EXPECT_STREQ(answerer.m_boxes[0].m_strText, "DrawPureGraph(&rc,pDC) Error!");
        EXPECT_EQ(answerer.m_nDeepest, 1); // the paint inside the box showed none
        EXPECT_NE(recorder.FindText("收10"), nullptr);
        // Again: no second box until the body draws again.
        Record(pGraph, recorder);
        EXPECT_EQ(answerer.m_boxes.size(), 1u);
        pGraph->m_nThrow = 0;
        Record(pGraph, recorder);
        EXPECT_EQ(answerer.m_boxes.size(), 1u);
    }
}
