// The chart pane's chart-facing part: defaults, style entries, the two
// mappings, the axis colour by position, the volume test, the settings a graph
// copies, and one graph over the real history cache.
#include "ChartTestSupport.h"

#include "Clock.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HistoryTestSupport.h"

using namespace charttest;

namespace
{
// Checks how a chart pane hands its settings and coordinate system to the graphs it owns. Most
// tests work on the fixture's m_pPane and graphs, while the defaults and font tests build a bare
// CGraphPane of their own. Settings flow one way: the pane is filled first, a graph copies from it
// at construction, and later changes need LoadPaneSettings. The cache test adds global state, so
// it swaps in its own data manager, clock source and fetch switches and puts the old state back at
// the end. The last test needs no pane and exercises the static time functions of CGraph.
class GraphPane : public ChartFixture
{
};

// Measures with GDI directly, so the expected sizes do not come from the pane's own measuring
// code. The previous font is selected back before the DC is released, because a font still
// selected into a DC cannot be deleted.
SIZE Extent(CFont* pFont, const char* pszText)
{
    HDC hDC = ::GetDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, (HFONT)*pFont);
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(hDC, pszText, (int)strlen(pszText), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(NULL, hDC);
    return size;
}

// The formula name of a test formula chart: "volume" for menu 231, else "RSI".
CString FormulaNameOf(CGraph* pGraph)
{
    return pGraph->m_nMenuId == 231 ? CString("volume") : CString("RSI");
}
} // namespace

TEST_F(GraphPane, Defaults)
{
    // A pane of the test's own rather than the fixture's m_pPane, so the values read are those its
    // constructor leaves.
    CGraphPane pane;
    EXPECT_EQ(pane.GetPaneType(), PANE_TYPE_CHART);
    EXPECT_EQ(pane.m_nBarCount, 100);
    EXPECT_EQ(pane.m_nPeriod, 5);
    EXPECT_EQ(pane.m_wGoodsId, 0xFFFF);
    EXPECT_EQ(pane.m_fValueZoom, 0.75f);
    EXPECT_EQ(pane.m_nCostLevels, 70);
    EXPECT_EQ(pane.m_bShowCostDistribution, 0);
    EXPECT_EQ(pane.m_nOverlayGoodsCount, 0);
    EXPECT_EQ(pane.m_pChartTip, nullptr);
    EXPECT_EQ(pane.m_bCursorValues, 0);
    // COLORREF values are 0x00BBGGRR: 0x0000FF is red, 0x00FF00 green, 0xFF0000 blue and 0xFFFF00
    // cyan.
    EXPECT_EQ(pane.m_crBackground, 0x000000u);
    EXPECT_EQ(pane.m_crRise, 0x0000FFu);
    EXPECT_EQ(pane.m_crFall, 0x00FF00u);
    EXPECT_EQ(pane.m_crIndicatorLines[3], 0xFF0000u);
    EXPECT_EQ(pane.m_crValueAxis[5], 0xFFFF00u);
    EXPECT_EQ(pane.m_crBorder, 0xC0C0C0u);
    EXPECT_EQ(pane.m_crTimeCenterLine, 0x00FF00u);
    EXPECT_EQ(pane.m_bShowGoodsName, 1);
    EXPECT_EQ(pane.m_bSolidFallBars, 1);
    EXPECT_EQ(g_byDisplayReserved, 1);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_VOLUME_UP), 0x0000FF);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_VOLUME_DOWN), 0x008000);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_VOLUME_FLAT), 0);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_TOP_MARGIN), 0);
    EXPECT_EQ(pane.GetTopMargin(), 0);
    // The fonts come through GetStyleFont; their entries read 0.
    for (int i = 0; i <= 2; i++)
    {
        EXPECT_EQ(pane.GetStyleValue(i), 0);
        EXPECT_NE(pane.GetStyleFont(i), nullptr);
    }
    EXPECT_EQ(pane.GetStyleFont(GRAPH_STYLE_AXIS_FONT), &pane.m_fontAxis);
    EXPECT_EQ(pane.GetStyleFont(3), nullptr);
    // Indexes just outside the range, -1 and GRAPH_STYLE_COUNT, read 0 instead of running past the
    // entries.
    EXPECT_EQ(pane.GetStyleValue(-1), 0);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_COUNT), 0);
    // Measured entries.
    SIZE value = Extent(&pane.m_fontAxis, "88880000");
    SIZE letter = Extent(&pane.m_fontIndicatorName, "Ｘ");
    // Without this check a failed measurement would go unnoticed, since the comparisons below also
    // hold when both sides are 0.
    EXPECT_GT(value.cx, 0);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_LABEL_WIDTH), value.cx);
    // The sample text has eight characters, and the integer division drops the remainder: a width
    // of 50 gives 6.
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_DIGIT_WIDTH), value.cx / 8);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_LABEL_HEIGHT), value.cy);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_NAME_WIDTH), letter.cx);
    EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_NAME_HEIGHT), letter.cy);
    LOGFONT lf;
    pane.m_fontGoodsName.GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_STREQ(lf.lfFaceName, "楷体");
    pane.m_fontAxis.GetLogFont(&lf);
    EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
}

TEST_F(GraphPane, LabelCharacterIsAnEighthOfTheValueText)
{
    // Every axis font: entry 14 is entry 13 / 8, remeasured from the current font.
    CGraphPane pane;
    LOGFONT lf;
    pane.m_fontAxis.GetLogFont(&lf);
    // Width 0 lets GDI choose the character width from the font's height; the other values request
    // an average width, so the remainder of the division by 8 can vary.
    for (int nWidth : {0, 3, 7, 9})
    {
        lf.lfWidth = nWidth;
        // The old font has to go first, because CreateFontIndirect puts a new handle into the same
        // object.
        pane.m_fontAxis.DeleteObject();
        pane.m_fontAxis.CreateFontIndirect(&lf);
        // The style entries hold measured numbers, so after a font change they are measured again
        // before they are compared.
        pane.MeasureStyleEntries();
        SIZE value = Extent(&pane.m_fontAxis, "88880000");
        EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_LABEL_WIDTH), value.cx) << nWidth;
        EXPECT_EQ(pane.GetStyleValue(GRAPH_STYLE_DIGIT_WIDTH), value.cx / 8) << nWidth;
    }
}

TEST_F(GraphPane, ScreenAndPrinterMappings)
{
    CClientDC dc(m_pPane);
    m_pPane->PrepareDC(&dc);
    CPoint points[] = {CPoint(0, 0), CPoint(10, 20), CPoint(kClientWidth, kClientHeight)};
    dc.LPtoDP(points, 3);
    // Logical y runs upwards from the bottom edge: device y is the client height minus logical y,
    // so y = 20 lands 20 pixels above the bottom.
    EXPECT_EQ(points[0], CPoint(0, kClientHeight));
    EXPECT_EQ(points[1], CPoint(10, kClientHeight - 20));
    EXPECT_EQ(points[2], CPoint(kClientWidth, 0));

    // A printer: the client area scaled to the page, proportions kept.
    CDC printer;
    // A memory DC stands in for the printer. Setting m_bPrinting selects the printing branch,
    // while HORZRES and VERTRES still come from the display.
    ASSERT_TRUE(printer.CreateCompatibleDC(NULL));
    printer.m_bPrinting = TRUE;
    int nWidth = printer.GetDeviceCaps(HORZRES), nHeight = printer.GetDeviceCaps(VERTRES);
    float sx = (float)nWidth / kClientWidth, sy = (float)nHeight / kClientHeight;
    // The smaller factor lets both directions fit the page. A 600 x 400 client area on a 1200 x
    // 1200 page has factors 2 and 3; 2 is used, giving 1200 x 800.
    float s = sx < sy ? sx : sy;
    AddGraph(CRect(0, 300, 500, 0), GRAPH_KLINE);
    CSize window, viewport;
    m_pPane->GetMapping(&printer, kClientWidth, kClientHeight, &window, &viewport);
    // The negative window height against a positive viewport height is what turns the y axis
    // upwards.
    EXPECT_EQ(window, CSize(kClientWidth, -kClientHeight));
    EXPECT_EQ(viewport, CSize((int)(kClientWidth * s), (int)(kClientHeight * s)));
    m_pPane->PrepareDC(&printer);
    CPoint corner(0, 0);
    printer.LPtoDP(&corner);
    EXPECT_EQ(corner, CPoint(0, (int)(kClientHeight * s)));

    // A formatted price table keeps its screen proportions: printer over screen width.
    ((CGraph*)m_pPane->m_arGraphs[0])->m_wGraphType = GRAPH_FORM_PRICE_TABLE;
    HDC hScreen = ::GetDC(NULL);
    float t = (float)nWidth / ::GetDeviceCaps(hScreen, HORZRES);
    ::ReleaseDC(NULL, hScreen);
    m_pPane->GetMapping(&printer, kClientWidth, kClientHeight, &window, &viewport);
    EXPECT_EQ(viewport, CSize((int)(kClientWidth * t), (int)(kClientHeight * t)));

    // A client area without width or height prints unscaled (no division by zero);
    // the pane then maps 1:1 with y upwards.
    ((CGraph*)m_pPane->m_arGraphs[0])->m_wGraphType = GRAPH_KLINE;
    for (CSize size : {CSize(0, 0), CSize(kClientWidth, 0), CSize(0, kClientHeight)})
    {
        m_pPane->GetMapping(&printer, size.cx, size.cy, &window, &viewport);
        EXPECT_EQ(viewport, size) << size.cx << "x" << size.cy;
    }
    // PrepareDC takes no size argument, so the window itself is shrunk to reach the case of an
    // empty client area.
    m_pPane->MoveWindow(0, 0, 0, 0);
    m_pPane->PrepareDC(&printer);
    CPoint point(10, 20);
    printer.LPtoDP(&point);
    // The origin sits at device y 1, so logical y 20 maps to 1 - 20 = -19.
    EXPECT_EQ(point, CPoint(10, 1 - 20));
}

TEST_F(GraphPane, AxisColourByPositionAndVolumeGraphs)
{
    // Six different colours, so the value returned tells which entry was chosen: 0x102 means index
    // 2.
    for (int i = 0; i < 6; i++)
        m_pPane->m_crValueAxis[i] = 0x100 + i;
    CTestGraph* pFirst = AddGraph(CRect(0, 100, 100, 0));
    CTestGraph* pSecond = AddGraph(CRect(0, 100, 100, 0), GRAPH_VOLUME);
    // Given the pane as owner but not added to its list. Two graphs are listed at this moment,
    // which fixes the colour it copies at 0x102.
    CTestGraph overlay(CRect(0, 0, 0, 0), m_pPane);
    EXPECT_EQ(m_pPane->GetGraphAxisColor(pFirst), 0x100u);
    EXPECT_EQ(m_pPane->GetGraphAxisColor(pSecond), 0x101u);
    // An overlay (not in the list) takes the entry after the last graph.
    EXPECT_EQ(m_pPane->GetGraphAxisColor(&overlay), 0x102u);
    EXPECT_EQ(m_pPane->GetGraphAxisColor(NULL), 0x102u);
    EXPECT_EQ(overlay.m_crValueAxis, 0x102u); // copied at construction
    // Brings the list to six graphs. The position after the last would be 6, beyond the final
    // index 5, so the lookup is held at 0x105.
    for (int i = 0; i < 4; i++)
        AddGraph(CRect(0, 100, 100, 0));
    // Six graphs leave no entry after the last: the last serves.
    EXPECT_EQ(m_pPane->GetGraphAxisColor(&overlay), 0x105u);

    EXPECT_FALSE(m_pPane->IsVolumeGraph(pFirst));
    EXPECT_TRUE(m_pPane->IsVolumeGraph(pSecond));
    pFirst->m_wGraphType = GRAPH_SPECIAL_VOLUME;
    EXPECT_TRUE(m_pPane->IsVolumeGraph(pFirst));
    pFirst->m_wGraphType = GRAPH_FORMULA;
    pFirst->m_nMenuId = 231;
    // Without the formula chart's name no formula chart is one of volumes.
    EXPECT_FALSE(m_pPane->IsVolumeGraph(pFirst));
    // The hooks are reached by reference and shared with other code, so the old function pointer
    // is kept and put back once the name checks are done.
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    auto pfnOld = hooks.pfnGetFormulaName;
    hooks.pfnGetFormulaName = &FormulaNameOf;
    EXPECT_TRUE(m_pPane->IsVolumeGraph(pFirst)); // "volume" in any case
    pFirst->m_nMenuId = 0;
    EXPECT_FALSE(m_pPane->IsVolumeGraph(pFirst));
    pFirst->m_wGraphType = GRAPH_KLINE;
    pFirst->m_nMenuId = 231;
    EXPECT_FALSE(m_pPane->IsVolumeGraph(pFirst)); // only formula charts are asked
    hooks.pfnGetFormulaName = pfnOld;
    EXPECT_FALSE(m_pPane->IsVolumeGraph(NULL));
    EXPECT_EQ(m_pPane->GetOverlayRatio(), 1.0f);
}

TEST_F(GraphPane, AGraphCopiesTheSettingsOfItsOwner)
{
    // Each colour gets its own number, so a graph field filled from the wrong pane field shows up
    // as a mismatch.
    m_pPane->m_crRise = 1;
    m_pPane->m_crFall = 2;
    m_pPane->m_crEqual = 3;
    m_pPane->m_crBackground = 4;
    m_pPane->m_crTimeAxis = 5;
    m_pPane->m_bShowTimeAxis = 0;
    m_pPane->m_bShowVertGrid = 0;
    m_pPane->m_bShowIndicatorParams = 0;
    m_pPane->m_bSolidRiseBars = 0;
    m_pPane->m_bShowGoodsName = 0;
    m_pPane->m_crIndicatorLines[5] = 66;
    CGraph graph(CRect(1, 50, 60, 2), m_pPane);
    EXPECT_EQ(graph.m_pPane, m_pPane);
    EXPECT_EQ(graph.m_rectGraph, CRect(1, 50, 60, 2));
    EXPECT_EQ(graph.m_crUp, 1u);
    EXPECT_EQ(graph.m_crDown, 2u);
    EXPECT_EQ(graph.m_crFlat, 3u);
    EXPECT_EQ(graph.m_crBack, 4u);
    EXPECT_EQ(graph.m_crTimeAxis, 5u);
    EXPECT_EQ(graph.GetLineColor(5), 66u);
    EXPECT_EQ(graph.m_bShowTimeAxis, 0);
    // Switches left alone on the pane read 1 next to the cleared ones, so swapping the two axes,
    // the two grids or the rise and fall fill would fail.
    EXPECT_EQ(graph.m_bShowValueAxis, 1);
    EXPECT_EQ(graph.m_bShowVGrid, 0);
    EXPECT_EQ(graph.m_bShowHGrid, 1);
    EXPECT_EQ(graph.m_bShowLegend, 0);
    EXPECT_EQ(graph.m_bSolidUp, 0);
    EXPECT_EQ(graph.m_bSolidDown, 1);
    EXPECT_EQ(graph.m_bShowPeriodTitle, 0);
    EXPECT_EQ(graph.m_crMark, 0x7F7Fu);
    EXPECT_EQ(graph.m_wOverlayGoodsId, 7);
    EXPECT_EQ(graph.GetVisibleBarCount(), 100);
    EXPECT_EQ(graph.GetPeriod(), 1440);
    // A later change reaches the graph only when it loads the settings again.
    m_pPane->m_crRise = 9;
    EXPECT_EQ(graph.m_crUp, 1u);
    graph.LoadPaneSettings();
    EXPECT_EQ(graph.m_crUp, 9u);
    // The owner goes to the overlays too.
    CGraph* pOverlay = new CGraph;
    graph.AddOverlay(pOverlay);
    // Clearing the owner first proves that the call reaches the overlay, and that NULL is passed
    // on like any other owner.
    graph.SetOwnerPane(NULL);
    EXPECT_EQ(pOverlay->m_pPane, nullptr);
    graph.SetOwnerPane(m_pPane);
    EXPECT_EQ(pOverlay->m_pPane, m_pPane);
}

TEST_F(GraphPane, OneGraphOverTheHistoryCache)
{
    historytest::ModelScope model;
    historytest::AppModeScope mode(APPMODE_OFFLINE);
    // 150 day bars of goods 1234 in the user directory's history file.
    std::vector<CPeriodRecord> bars = MakeBars(150, CZoneTime::MakeTime(2024, 1, 2, 0, 0, 0), 86400, 2000);
    {
        // The writer lives in its own block, so it is destroyed before the manager below reads the
        // file.
        CGraphData writer(1234, 1440);
        ASSERT_EQ(writer.AppendToFile(bars.data(), 1234, 1440, (int)bars.size()), 1);
    }
    // Local data kept, fetched at once, the clock at the newest bar.
    const BOOL bOldLocal = g_bLocalBuffData, bOldAsync = g_bHisDataAsync;
    g_bLocalBuffData = TRUE;
    g_bHisDataAsync = FALSE;
    CFixedClockSource clock;
    clock.SetUnixTime(bars.back().m_time);
    AfxSetClockSource(&clock);
    CGraphDataMgr* pOldMgr = GpGraphDataMgr;
    // A fresh manager starts without records from earlier tests, so the bars have to come from the
    // file just written.
    GpGraphDataMgr = new CGraphDataMgr;
    // Set before the graph is built, because a graph copies pane settings in its constructor.
    m_pPane->m_wGoodsId = 1234;
    m_pPane->m_nPeriod = 1440;
    m_pPane->m_nBarCount = 100;
    CGraph* pGraph = new CGraph(CRect(0, 300, 500, 0), m_pPane);
    pGraph->m_wGraphType = GRAPH_KLINE;
    m_pPane->m_arGraphs.Add(pGraph);
    pGraph->m_rectPlot = CRect(10, 290, 410, 10);
    void* pRecords = pGraph->CalcLayout();
    ASSERT_NE(pRecords, nullptr);
    // Indexes count back from the newest bar, which is -1. From -91 to -1 makes 91 bars, fewer
    // than the 100 asked for.
    EXPECT_EQ(pGraph->m_nFirstIndex, -91);
    EXPECT_EQ(pGraph->m_nLastIndex, -1);
    // The window ends at the newest bar of the file.
    const CPeriodRecord* pFirst = (const CPeriodRecord*)pRecords;
    EXPECT_EQ(pFirst[90].m_time, bars.back().m_time);
    // The 91 visible bars are the newest of 150, so the first is bars[59] and the last, at offset
    // 90, is bars[149].
    EXPECT_EQ(pFirst[0].m_time, bars[150 - 91].m_time);
    // Times of the visible records and back.
    CTime time;
    pGraph->GetCursorTime(&time, -1);
    EXPECT_EQ(time.GetTime(), bars.back().m_time);
    // The index is the position minus the total: 100 - 150 = -50.
    EXPECT_EQ(pGraph->GetCursorIndex(CTime(__time64_t(bars[100].m_time))), -50);
    // By the same sum this bar would be -140, but it lies left of the window, and the answer is
    // one before the first visible index: -91 - 1 = -92.
    EXPECT_EQ(pGraph->GetCursorIndex(CTime(__time64_t(bars[10].m_time))), -92);
    // The oldest record: scrolling back stops there.
    pGraph->m_nFirstIndex = -150;
    // With 150 bars, -150 is the oldest, so nothing is left to scroll to; from -149 one bar
    // remains.
    EXPECT_FALSE(pGraph->ScrollBars(0));
    pGraph->m_nFirstIndex = -149;
    EXPECT_TRUE(pGraph->ScrollBars(0));
    delete GpGraphDataMgr;
    GpGraphDataMgr = pOldMgr;
    // The clock is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    AfxSetClockSource(nullptr);
    g_bLocalBuffData = bOldLocal;
    g_bHisDataAsync = bOldAsync;
}

TEST(GraphTimes, BarTimeTexts)
{
    CTime time(__time64_t(CZoneTime::MakeTime(2024, 3, 4, 9, 5, 7)));
    // The period in minutes picks the format: 0 shows seconds, 5 stops at minutes, and 1440 or the
    // longer periods here show only the date.
    EXPECT_STREQ(CGraph::FormatBarTime(time, 0), "09:05:07");
    EXPECT_STREQ(CGraph::FormatBarTime(time, 5), "09:05");
    EXPECT_STREQ(CGraph::FormatBarTime(time, 1440), "2024/03/04");
    EXPECT_STREQ(CGraph::FormatBarTime(time, 28800), "2024/03/04");
    EXPECT_STREQ(CGraph::FormatBarTime(time, 2880), "2024/03/04");

    std::vector<CPeriodRecord> bars = MakeBars(3, CZoneTime::MakeTime(2024, 3, 4, 9, 5, 7), 60);
    // A zero time ends the walk below, so only two of the three records are delivered.
    bars[2].m_time = 0;
    CTime t;
    // Passing the array starts a walk and passing NULL continues it, so the position is kept
    // between calls, as with strtok. The seconds are cut: 9:05:07 comes back as 9:05:00.
    ASSERT_TRUE(CGraph::NextRecordTime(bars.data(), &t, TRUE));
    EXPECT_EQ(t.GetTime(), CZoneTime::MakeTime(2024, 3, 4, 9, 5, 0));
    ASSERT_TRUE(CGraph::NextRecordTime(NULL, &t, TRUE));
    EXPECT_EQ(t.GetTime(), CZoneTime::MakeTime(2024, 3, 4, 9, 6, 0));
    EXPECT_FALSE(CGraph::NextRecordTime(NULL, &t, TRUE)); // no time: the position stays
    EXPECT_FALSE(CGraph::NextRecordTime(NULL, &t, TRUE));

    // bars[1] is at 9:06:07. A daily period cuts it to midnight, period 0 leaves it whole, and
    // period 5 drops only the seconds, giving 9:06:00 rather than a multiple of five minutes.
    EXPECT_EQ(CGraph::GetRecordTimeAt(bars.data(), 1, 1440).GetTime(), CZoneTime::MakeTime(2024, 3, 4, 0, 0, 0));
    EXPECT_EQ(CGraph::GetRecordTimeAt(bars.data(), 1, 0).GetTime(), bars[1].m_time);
    EXPECT_EQ(CGraph::GetRecordTimeAt(bars.data(), 1, 5).GetTime(), CZoneTime::MakeTime(2024, 3, 4, 9, 6, 0));
}
