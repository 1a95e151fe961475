// The chart base's real-time hooks: the window and range they keep in step,
// and whether they repaint the graph or draw the newest bar.
#include "ChartTestSupport.h"

using namespace charttest;
using testsupport::CDrawingRecorder;

namespace
{
class GraphRealTime : public ChartFixture
{
    CGraphPane* NewPane() override { return new CUnpaintedPane; }

protected:
    CTestGraph* m_pGraph = nullptr;
    CTestGraph* m_pOverlay = nullptr;
    void SetUp() override
    {
        ChartFixture::SetUp();
        // A plot 400 wide (bar width 4 at 100 bars), range 10..20.
        m_pGraph = AddGraph(CRect(0, 300, 402, 0), GRAPH_KLINE);
        m_pGraph->m_bShowValueAxis = m_pGraph->m_bShowName = m_pGraph->m_bShowTimeAxis = 0;
        m_pGraph->m_bShowHGrid = m_pGraph->m_bShowVGrid = 0;
        m_pGraph->m_fFixedMax = 20.0f;
        m_pGraph->m_fFixedMin = 10.0f;
        m_pOverlay = new CTestGraph(CRect(0, 0, 0, 0), m_pPane, GRAPH_KLINE);
        m_pOverlay->m_pBars = &m_bars;
        m_pOverlay->m_fFixedMax = 18.0f;
        m_pOverlay->m_fFixedMin = 11.0f;
        m_pGraph->AddOverlay(m_pOverlay);
        m_pPane->m_nBarCount = 100;
        m_pPane->m_fValueZoom = 1.0f;
        CDrawingRecorder recorder;
        Record(m_pGraph, recorder);
        ASSERT_FLOAT_EQ(m_pGraph->m_fBarWidth, 4.0f);
        m_pGraph->m_bHasNewest = m_pOverlay->m_bHasNewest = TRUE;
        m_pGraph->m_fNewestHigh = m_pOverlay->m_fNewestHigh = 15.0f;
        m_pGraph->m_fNewestLow = m_pOverlay->m_fNewestLow = 12.0f;
    }
    void Window(int nFirst, int nLast)
    {
        m_pGraph->m_nFirstIndex = nFirst;
        m_pGraph->m_nLastIndex = nLast;
        m_pGraph->m_drawnRecords.clear();
        m_pOverlay->m_drawnRecords.clear();
    }
};
} // namespace

TEST_F(GraphRealTime, AppendedRecords)
{
    // Another goods, or no record: nothing.
    Window(-80, -1);
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, NULL, 8), 0);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -80);
    m_pGraph->m_bHasNewest = FALSE;
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, NULL, 7), 0);
    m_pGraph->m_bHasNewest = TRUE;

    // Within the range: the newest bar is drawn at the right, the overlay's too.
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, NULL, 7), 1);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -81);
    ASSERT_EQ(m_pGraph->m_drawnRecords.size(), 1u);
    EXPECT_FLOAT_EQ(m_pGraph->m_drawnRecords[0].first, m_pGraph->m_rectPlot.left + 80 * 4.0f);
    EXPECT_EQ(m_pGraph->m_drawnRecords[0].second, 1);
    ASSERT_EQ(m_pOverlay->m_drawnRecords.size(), 1u);
    EXPECT_EQ(m_pOverlay->m_drawnRecords[0].second, 0);
    EXPECT_EQ(m_pOverlay->m_nFirstIndex, -81);

    // The 91st visible bar scrolls to 80 and repaints.
    Window(-90, -1);
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, NULL, 7), 2);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -80);
    EXPECT_TRUE(m_pGraph->m_drawnRecords.empty());

    // A new high repaints with the margins of the new range.
    Window(-50, -1);
    m_pGraph->m_fNewestHigh = 30.0f;
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, NULL, 7), 2);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxValue, 30.0f);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinValue, 10.0f);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxGraphValue, 30.0f + 20.0f / 30);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinGraphValue, 10.0f - 20.0f / 30);
    EXPECT_EQ(m_pGraph->m_bRecalcRange, 0);

    // Scrolled back with every bar in view: the window holds its bars.
    m_pGraph->m_fNewestHigh = 15.0f;
    Window(-150, -50);
    m_pGraph->m_nMarkIndex = -50;
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, NULL, 7), 0);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -151);
    EXPECT_EQ(m_pGraph->m_nLastIndex, -51);
    EXPECT_EQ(m_pGraph->m_nMarkIndex, -51);
    EXPECT_EQ(m_pOverlay->m_nFirstIndex, -151);
}

TEST_F(GraphRealTime, ChangedNewestRecord)
{
    Window(-80, -1);
    EXPECT_EQ(m_pGraph->OnRealTimeData2(1, NULL, 7), 3);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -80); // the window stays
    ASSERT_EQ(m_pGraph->m_drawnRecords.size(), 1u);
    EXPECT_FLOAT_EQ(m_pGraph->m_drawnRecords[0].first, m_pGraph->m_rectPlot.left + 79 * 4.0f);
    EXPECT_EQ(m_pGraph->m_drawnRecords[0].second, 0);
    // No scrolling on this path, even past nine tenths.
    Window(-95, -1);
    EXPECT_EQ(m_pGraph->OnRealTimeData2(1, NULL, 7), 3);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -95);
    // A new low repaints.
    m_pGraph->m_fNewestLow = 5.0f;
    EXPECT_EQ(m_pGraph->OnRealTimeData2(1, NULL, 7), 4);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinValue, 5.0f);
    EXPECT_EQ(m_pGraph->OnRealTimeData2(1, NULL, 8), 0);
}

// A changed newest record clears its column to the background first, except
// on the time and close-price charts (their lines would lose a piece).
TEST_F(GraphRealTime, ChangedNewestColumnClearedExceptForLineCharts)
{
    ShowOnTopWithFocus();
    const COLORREF crPainted = RGB(200, 0, 0);
    m_pGraph->m_crBack = RGB(0, 0, 96);
    const struct
    {
        WORD wType;
        bool bCleared;
    } cases[] = {{GRAPH_KLINE, true}, {GRAPH_TIME, false}, {GRAPH_CLOSE_PRICE, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wType);
        m_pGraph->m_wGraphType = c.wType;
        CClientDC dc(m_pPane);
        CRect client;
        m_pPane->GetClientRect(&client);
        dc.FillSolidRect(&client, crPainted);
        Window(-80, -1);
        ASSERT_EQ(m_pGraph->OnRealTimeData2(1, NULL, 7), 3);
        // The middle of the newest column, and the column before it.
        m_pPane->PrepareDC(&dc);
        const int yMiddle = (m_pGraph->m_rectPlot.top + m_pGraph->m_rectPlot.bottom) / 2;
        CPoint newest((int)(m_pGraph->m_rectPlot.left + 79 * 4.0f), yMiddle);
        CPoint before((int)(m_pGraph->m_rectPlot.left + 77 * 4.0f), yMiddle);
        dc.LPtoDP(&newest);
        dc.LPtoDP(&before);
        dc.SetMapMode(MM_TEXT);
        dc.SetViewportOrg(0, 0);
        dc.SetWindowOrg(0, 0);
        EXPECT_EQ(dc.GetPixel(newest) & 0xFFFFFF, c.bCleared ? m_pGraph->m_crBack : crPainted);
        EXPECT_EQ(dc.GetPixel(before) & 0xFFFFFF, crPainted);
    }
}

// A newest record whose high or low is the unknown marker leaves the range alone.
TEST_F(GraphRealTime, UnknownMarkersNotTaken)
{
    Window(-50, -1);
    m_pGraph->m_fNewestHigh = GRAPH_NO_VALUE;
    m_pGraph->m_fNewestLow = -GRAPH_NO_VALUE;
    const float fMax = m_pGraph->m_fMaxValue, fMin = m_pGraph->m_fMinValue;
    m_pGraph->OnRealTimeData(1, NULL, 7);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxValue, fMax);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinValue, fMin);
}

// The newest-bar path takes the analysis lines off before the new bar and puts
// them back after it: a trend line stays on the screen as it was.
TEST_F(GraphRealTime, NewestBarLeavesATrendLineAsItWas)
{
    ShowOnTopWithFocus();
    m_pGraph->m_crBack = RGB(255, 255, 255);
    {
        CClientDC dc(m_pPane);
        dc.FillSolidRect(0, 0, kClientWidth, kClientHeight, m_pGraph->m_crBack);
    }
    Window(-80, -1);
    const std::vector<DWORD> background = WindowPixels();
    AnalysisLineRecord* pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
    pRecord->m_points[0].m_nPosition = -70;
    pRecord->m_points[0].m_fValue = 11.0f;
    pRecord->m_points[1].m_nPosition = -20;
    pRecord->m_points[1].m_fValue = 19.0f;
    m_pGraph->AddAnalysisRecord(pRecord, 1);
    m_pGraph->m_arrLinePoints[0].Add(Gf_AllocAnalysisBlock(2 * sizeof(AnalysisPoint)));
    m_pGraph->m_arrLineFlags[0].Add(0);
    m_pGraph->m_dwLineKinds |= 1;
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        m_pGraph->DrawAnalysisLine(&dc, 1, 0, 0);
    }
    const std::vector<DWORD> withLine = WindowPixels();
    size_t nLine = 0;
    for (size_t i = 0; i < withLine.size(); i++)
        nLine += withLine[i] != background[i];
    ASSERT_GT(nLine, 50u);

    ASSERT_EQ(m_pGraph->OnRealTimeData(1, NULL, 7), 1);
    const std::vector<DWORD> after = WindowPixels();
    // Every pixel but those of the new bar's column is as it was.
    CPoint newest((int)(m_pGraph->m_rectPlot.left + 80 * 4.0f), 0);
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&newest);
    }
    size_t nDiffer = 0;
    for (int y = 0; y < kClientHeight; y++)
        for (int x = 0; x < kClientWidth; x++)
            if (abs(x - newest.x) > 4 && after[y * kClientWidth + x] != withLine[y * kClientWidth + x])
                nDiffer++;
    EXPECT_EQ(nDiffer, 0u);
}
