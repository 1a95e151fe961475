// The period title (texts, rectangles, drawing and erasing), the regions of a
// chart under a point and the close mark.
#include "ChartTestSupport.h"
#include "GdiTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"

using namespace charttest;

namespace
{
class GraphTitleTest : public ChartFixture
{
protected:
    std::unique_ptr<historytest::ModelScope> m_model;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_model.reset(new historytest::ModelScope);
        CGoodsMainInfo copper = historytest::MakeGoods(40, "CU0501", 2, 3, 5, 0, "沪铜0501");
        CGoodsMainInfo copper2 = historytest::MakeGoods(41, "CU0502", 2, 4, 5, 0, "沪铜0502");
        ASSERT_EQ(m_model->Goods()->AddGoods(&copper), 1);
        ASSERT_EQ(m_model->Goods()->AddGoods(&copper2), 1);
        m_pPane->m_wGoodsId = 40;
    }
    void TearDown() override
    {
        m_model.reset();
        ChartFixture::TearDown();
    }
    // The title built on a memory context in the pane's mapping.
    CString TitleOf(CGraph* pGraph, UINT nFormat = 0, int* pnResult = nullptr)
    {
        CDibCanvas canvas(kClientWidth, kClientHeight);
        m_pPane->PrepareDC(&canvas.m_dc);
        int nResult = pGraph->DrawPeriodTitle(&canvas.m_dc, TRUE, nFormat);
        if (pnResult != nullptr)
            *pnResult = nResult;
        return pGraph->m_strTitle;
    }
};
} // namespace

TEST(GraphPeriodText, EveryPeriod)
{
    const struct
    {
        int nPeriod;
        const char* pszText;
    } cases[] = {{0, "TICK"},      {1, "1分钟"},     {3, "3分钟"},     {5, "5分钟"},  {10, "10分钟"},
                 {15, "15分钟"},   {30, "30分钟"},   {60, "60分钟"},   {120, "120分钟"}, {1440, "日线"},
                 {2880, "2日"},    {7200, "周线"},   {28800, "月线"},  {4320, "3日"},   {1441, "1日"}};
    for (const auto& c : cases)
        EXPECT_STREQ((const char*)CGraph::GetPeriodText(c.nPeriod), c.pszText) << c.nPeriod;
}

TEST_F(GraphTitleTest, IntradayNamesTheCodeAloneDailyAddsThePeriod)
{
    CTestGraph* pDaily = AddGraph(CRect(0, 380, 560, 40), GRAPH_KLINE);
    pDaily->m_rectPlot = CRect(50, 360, 560, 40);
    int nResult = 0;
    EXPECT_STREQ((const char*)TitleOf(pDaily, 0, &nResult), "沪铜0501[CU0501 日线]");
    EXPECT_GT(nResult, 3);

    m_pPane->m_nPeriod = 5;
    EXPECT_STREQ((const char*)TitleOf(pDaily), "沪铜0501[CU0501 5分钟]");

    CTestGraph* pTime = AddGraph(CRect(0, 380, 560, 40), GRAPH_TIME);
    pTime->m_rectPlot = CRect(50, 360, 560, 40);
    EXPECT_STREQ((const char*)TitleOf(pTime), "沪铜0501[CU0501]");

    // A name of all 20 bytes (no terminator in the record) comes whole.
    CGoodsMainInfo longName = historytest::MakeGoods(30, "AG0512", 2, 3, 5, 0, "上海白银期货主力合约");
    ASSERT_EQ(m_model->Goods()->AddGoods(&longName), 1);
    m_pPane->m_wGoodsId = 30;
    EXPECT_STREQ((const char*)TitleOf(pDaily), "上海白银期货主力合约[AG0512 5分钟]");

    // No goods, or goods unknown to the manager: nothing, 0.
    for (WORD wGoods : {(WORD)0xFFFF, (WORD)4321})
    {
        m_pPane->m_wGoodsId = wGoods;
        pDaily->m_strTitle = "before";
        EXPECT_STREQ((const char*)TitleOf(pDaily, 0, &nResult), "before");
        EXPECT_EQ(nResult, 0);
    }
}

TEST_F(GraphTitleTest, PriceArithmeticTitleWithItsSecondGoods)
{
    CTestGraph* pGraph = AddGraph(CRect(0, 380, 560, 40), GRAPH_PRICE_SUBTRACT);
    pGraph->m_rectPlot = CRect(50, 360, 560, 40);
    // Without its overlay: the first goods' part alone.
    EXPECT_STREQ((const char*)TitleOf(pGraph), "沪铜0501[CU0501 日线]");

    pGraph->AddOverlay(new CKChart(0, 41, CRect(0, 380, 560, 40), m_pPane, 1.0f));
    EXPECT_STREQ((const char*)TitleOf(pGraph), "1.00x(沪铜0501[CU0501 日线] - 沪铜0502[CU0502 日线])");

    // Long names and codes of all 9 characters on both sides: the whole text.
    CGoodsMainInfo a = historytest::MakeGoods(31, "123456789", 2, 3, 5, 0, "上海白银期货主力合约");
    CGoodsMainInfo b = historytest::MakeGoods(32, "987654321", 2, 3, 5, 0, "上海黄金期货主力合约");
    ASSERT_EQ(m_model->Goods()->AddGoods(&a), 1);
    ASSERT_EQ(m_model->Goods()->AddGoods(&b), 1);
    m_pPane->m_wGoodsId = 31;
    m_pPane->m_nPeriod = 4320;
    CTestGraph* pLong = AddGraph(CRect(0, 380, 560, 40), GRAPH_PRICE_DIVIDE);
    pLong->m_rectPlot = CRect(50, 360, 560, 40);
    pLong->AddOverlay(new CKChart(0, 32, CRect(0, 380, 560, 40), m_pPane, 1.0f));
    CString strLong = TitleOf(pLong);
    EXPECT_STREQ((const char*)strLong,
                 "1.00x(上海白银期货主力合约[123456789 3日] / 上海黄金期货主力合约[987654321 3日])");

    // A second goods unknown to the manager: the first part alone.
    CTestGraph* pUnknown = AddGraph(CRect(0, 380, 560, 40), GRAPH_PRICE_ADD);
    pUnknown->m_rectPlot = CRect(50, 360, 560, 40);
    pUnknown->AddOverlay(new CKChart(0, 4321, CRect(0, 380, 560, 40), m_pPane, 1.0f));
    EXPECT_STREQ((const char*)TitleOf(pUnknown), "上海白银期货主力合约[123456789 3日]");
}

TEST_F(GraphTitleTest, RectangleLeftOrRightAligned)
{
    CTestGraph* pGraph = AddGraph(CRect(0, 380, 560, 40), GRAPH_KLINE);
    pGraph->m_rectPlot = CRect(50, 360, 560, 40);
    pGraph->m_bShowLegend = FALSE;
    TitleOf(pGraph, 0);
    CRect left = pGraph->m_rectPeriodTitle;
    EXPECT_EQ(left.left, 50);
    EXPECT_EQ(left.top, 360);
    EXPECT_GT(left.Width(), 40);
    EXPECT_NE(left.bottom, left.top);

    TitleOf(pGraph, DT_RIGHT);
    CRect right = pGraph->m_rectPeriodTitle;
    EXPECT_EQ(right.right, 560);
    EXPECT_EQ(right.left, 560 - left.Width());
    EXPECT_EQ(right.top, 360);
    EXPECT_EQ(right.bottom, left.bottom);

    // A K-line with its legend: one title line of the legend font plus 5 higher.
    pGraph->m_bShowLegend = TRUE;
    TitleOf(pGraph, 0);
    EXPECT_GT(pGraph->m_rectPeriodTitle.top, 365);
    // The time chart takes the graph rectangle, shifted by 2 right and 2 down.
    CTestGraph* pTime = AddGraph(CRect(0, 380, 560, 40), GRAPH_TIME);
    pTime->m_rectPlot = CRect(50, 360, 560, 40);
    TitleOf(pTime, 0);
    EXPECT_EQ(pTime->m_rectPeriodTitle.left, 2);
    EXPECT_EQ(pTime->m_rectPeriodTitle.top, 378);
}

TEST_F(GraphTitleTest, DrawThenEraseLeavesTheBackground)
{
    const COLORREF crBack = RGB(0, 0, 64);
    CTestGraph* pGraph = AddGraph(CRect(0, 380, 560, 40), GRAPH_KLINE);
    pGraph->m_rectPlot = CRect(50, 360, 560, 40);
    CDibCanvas canvas(kClientWidth, kClientHeight, crBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    canvas.m_dc.SetBkColor(crBack);
    pGraph->DrawPeriodTitle(&canvas.m_dc, TRUE, 0);
    CRect bounds;
    EXPECT_GT(canvas.CountNot(crBack, &bounds), 20);
    EXPECT_GT(canvas.CountColor(m_pPane->m_crGoodsName), 20);
    EXPECT_LT(bounds.top, 60); // at the top of the window (y upwards in the pane)
    EXPECT_GE(bounds.left, 50);
    pGraph->DrawPeriodTitle(&canvas.m_dc, FALSE, 0);
    EXPECT_EQ(canvas.CountNot(crBack), 0);
}

TEST_F(GraphTitleTest, RegionsAtTheirEdges)
{
    CTestGraph* pGraph = AddGraph(CRect(0, 380, 560, 40), GRAPH_KLINE);
    const int nNameW = 12, nNameH = 14, nLabelW = 64, nLabelH = 13;
    m_pPane->m_nStyle[GRAPH_STYLE_NAME_WIDTH] = nNameW;
    m_pPane->m_nStyle[GRAPH_STYLE_NAME_HEIGHT] = nNameH;
    m_pPane->m_nStyle[GRAPH_STYLE_LABEL_WIDTH] = nLabelW;
    m_pPane->m_nStyle[GRAPH_STYLE_LABEL_HEIGHT] = nLabelH;
    ASSERT_EQ(m_pPane->GetStyleValue(GRAPH_STYLE_NAME_WIDTH), nNameW);
    pGraph->m_rectGraph = CRect(10, 380, 560, 40);
    pGraph->m_rectPlot = CRect(80, 360, 550, 60);
    pGraph->m_rectPeriodTitle = CRect(300, 370, 400, 355); // top above bottom, as drawn
    pGraph->SetShowPeriodTitle(TRUE);
    pGraph->SetShowValueAxis(TRUE);
    pGraph->SetShowTimeAxis(TRUE);
    pGraph->SetShowOwnScale(FALSE);
    m_pPane->m_bShowGoodsName = 1;

    const struct
    {
        int x, y, nRegion;
    } cases[] = {
        // Period title: from (300, 355) in, (400, *) and (*, 370) out.
        {300, 355, 0}, {399, 369, 0}, {400, 358, 4}, {350, 370, -1},
        // Name label: (10, 380 - 14 - 2) to (10 + 4 x 12, 380).
        {10, 364, 1}, {57, 379, 1}, {58, 370, -1}, {10, 380, -1}, {10, 363, 2},
        // Value axis: (10, 40) to (58, 380) below the label.
        {10, 40, 2}, {57, 200, 2}, {58, 200, -1}, {9, 200, -1},
        // Time axis: x 58 to 560, y 40 to 53.
        {58, 52, 3}, {559, 40, 3}, {560, 45, -1}, {300, 53, -1}, {300, 39, -1},
        // Plot: (80, 60) in, (550, *) and (*, 360) out.
        {80, 60, 4}, {549, 359, 4}, {550, 200, -1}, {200, 360, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pGraph->HitTestRegion(nullptr, c.x, c.y), c.nRegion) << c.x << "," << c.y;

    // The own scale shown: the axis is the wider of the two widths and stops below the name height.
    pGraph->SetShowOwnScale(TRUE);
    m_pPane->m_bShowGoodsName = 0;
    const struct
    {
        int x, y, nRegion;
    } scaled[] = {{73, 365, 2}, {74, 300, -1}, {73, 366, -1}, {74, 52, 3}, {73, 52, 2}};
    for (const auto& c : scaled)
        EXPECT_EQ(pGraph->HitTestRegion(nullptr, c.x, c.y), c.nRegion) << c.x << "," << c.y;

    // Axes and title hidden: the time band starts at the graph's left edge; the title is plot.
    pGraph->SetShowValueAxis(FALSE);
    pGraph->SetShowPeriodTitle(FALSE);
    EXPECT_EQ(pGraph->HitTestRegion(nullptr, 10, 45), 3);
    EXPECT_EQ(pGraph->HitTestRegion(nullptr, 300, 355), 4);
    EXPECT_EQ(pGraph->HitTestRegion(nullptr, 20, 200), -1);

    // An intraday chart: 4 everywhere, above its title too.
    CTestGraph* pTime = AddGraph(CRect(0, 380, 560, 40), GRAPH_TIME);
    pTime->m_rectPeriodTitle = CRect(300, 370, 400, 355);
    pTime->SetShowPeriodTitle(TRUE);
    for (POINT p : {POINT{350, 360}, POINT{-100, -100}, POINT{10, 379}, POINT{5000, 5000}})
        EXPECT_EQ(pTime->HitTestRegion(nullptr, p.x, p.y), 4) << p.x << "," << p.y;
}

TEST_F(GraphTitleTest, CloseBoxPixels)
{
    const COLORREF crBack = RGB(0, 0, 0);
    m_pPane->m_crGoodsName = RGB(255, 255, 0);
    CTestGraph* pGraph = AddGraph(CRect(10, 50, 100, 0), GRAPH_FORMULA);
    pGraph->m_rectGraph = CRect(10, 50, 100, 0);
    CDibCanvas canvas(120, 80, crBack); // device units: (l, t) = (87, 37), (r, b) = (100, 50)
    pGraph->DrawCloseBox(&canvas.m_dc, 1, 2, 3, 4);
    const COLORREF cr = m_pPane->m_crGoodsName;
    // The square's four sides.
    EXPECT_EQ(canvas.Pixel(87, 43), cr);
    EXPECT_EQ(canvas.Pixel(100, 43), cr);
    EXPECT_EQ(canvas.Pixel(93, 37), cr);
    EXPECT_EQ(canvas.Pixel(93, 50), cr);
    // The X through the middle, nothing between its arms.
    EXPECT_EQ(canvas.Pixel(93, 43), cr);
    EXPECT_EQ(canvas.Pixel(90, 40), cr);
    EXPECT_EQ(canvas.Pixel(97, 40), cr);
    EXPECT_EQ(canvas.Pixel(93, 39), crBack);
    EXPECT_EQ(canvas.Pixel(89, 43), crBack);
    // Nothing outside it.
    CRect bounds;
    canvas.CountNot(crBack, &bounds);
    EXPECT_EQ(bounds, CRect(87, 37, 101, 51));
}

TEST_F(GraphTitleTest, ChartDrawingShowsTheTitleAndTheFormulaChartsCloseMark)
{
    m_pPane->m_crGoodsName = RGB(255, 255, 0);
    for (WORD wType : {GRAPH_FORMULA, GRAPH_KLINE})
    {
        CTestGraph* pGraph = AddGraph(CRect(0, 380, 560, 40), wType);
        pGraph->SetShowPeriodTitle(TRUE);
        testsupport::CDrawingRecorder recorder;
        Record(pGraph, recorder);
        EXPECT_NE(recorder.FindText("沪铜0501[CU0501 日线]"), nullptr) << wType;

        // The close mark's centre: (560 - 6.5, 380 - 6.5) logical, y upwards from the bottom.
        CDibCanvas canvas(kClientWidth, kClientHeight, RGB(0, 0, 0));
        m_pPane->PrepareDC(&canvas.m_dc);
        pGraph->Draw(&canvas.m_dc, 0);
        const CRect box(547, kClientHeight - 380, 561, kClientHeight - 380 + 14);
        int nMarked = canvas.CountColor(m_pPane->m_crGoodsName, &box);
        if (wType == GRAPH_FORMULA)
            EXPECT_GT(nMarked, 40);
        else
            EXPECT_EQ(nMarked, 0);
        m_pPane->m_arGraphs.RemoveAll();
        delete pGraph;
    }
}

// The title's text is written at the top of its title rectangle, inside it, and
// the rectangle the title records covers that text: a double-click on the text
// finds the title.
TEST_F(GraphTitleTest, TitleTextStandsInTheRectangleItRecords)
{
    const COLORREF crBack = RGB(0, 0, 64);
    m_pPane->m_crGoodsName = RGB(255, 255, 0);
    CTestGraph* pGraph = AddGraph(CRect(0, 380, 560, 40), GRAPH_KLINE);
    pGraph->m_rectPlot = CRect(50, 360, 560, 40);
    pGraph->m_bShowLegend = FALSE;
    pGraph->SetShowPeriodTitle(TRUE);
    for (UINT nFormat : {0u, (UINT)DT_RIGHT})
    {
        SCOPED_TRACE(nFormat);
        CDibCanvas canvas(kClientWidth, kClientHeight, crBack);
        m_pPane->PrepareDC(&canvas.m_dc);
        canvas.m_dc.SetBkColor(crBack);
        pGraph->DrawPeriodTitle(&canvas.m_dc, TRUE, nFormat);
        CRect text;
        ASSERT_GT(canvas.CountNot(crBack, &text), 20);
        // Device rows grow downwards; the plot's top (logical 360) is device row 40.
        CPoint ptTop(0, 360);
        canvas.m_dc.LPtoDP(&ptTop);
        EXPECT_GE(text.top, ptTop.y) << "the text stands above its rectangle";
        EXPECT_LT(text.top, ptTop.y + 6) << "the text does not start at the rectangle's top";
        CRect recorded = pGraph->m_rectPeriodTitle;
        canvas.m_dc.LPtoDP(&recorded);
        recorded.NormalizeRect();
        EXPECT_LE(recorded.top, text.top);
        EXPECT_GE(recorded.bottom, text.bottom);
        EXPECT_LE(recorded.left, text.left);
        EXPECT_GE(recorded.right, text.right - 1);
        // A point in the middle of the text is the title's region.
        CPoint ptMiddle = text.CenterPoint();
        canvas.m_dc.DPtoLP(&ptMiddle);
        EXPECT_EQ(pGraph->HitTestRegion(nullptr, ptMiddle.x, ptMiddle.y), 0);
    }
}

namespace
{
// The kept legend line height, reachable by the test.
class CLegendLineGraph : public CTestGraph
{
public:
    CLegendLineGraph(const CRect& rect, CGraphPane* pPane) : CTestGraph(rect, pPane) {}
    using CGraph::LegendLineHeightIn;
};

int MeasuredLineHeight(CDC* pDC, CFont* pFont)
{
    CFont* pOld = pDC->SelectObject(pFont);
    TEXTMETRIC tm = {};
    pDC->GetTextMetrics(&tm);
    pDC->SelectObject(pOld);
    return tm.tmHeight + tm.tmExternalLeading;
}

void MakeLegendFont(CFont& font, int nHeight)
{
    font.DeleteObject();
    LOGFONT lf = {};
    lf.lfHeight = nHeight;
    lf.lfCharSet = GB2312_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
}
} // namespace

// The title row's line height a live redraw uses is the one a title drawn in
// the same font and mapping measured; a new legend font or another mapping is
// measured again (the row would stand at the old height otherwise).
TEST_F(GraphTitleTest, LegendLineHeightFollowsTheFontAndTheMapping)
{
    CLegendLineGraph graph(CRect(0, 380, 560, 40), m_pPane);
    graph.m_rectPlot = CRect(50, 360, 560, 40);
    graph.m_bShowLegend = 1;
    CDibCanvas canvas(kClientWidth, kClientHeight);
    m_pPane->PrepareDC(&canvas.m_dc);
    MakeLegendFont(m_pPane->m_fontLegend, 12);
    graph.DrawTitle(&canvas.m_dc, 0);
    int nHeight = 0;
    ASSERT_TRUE(graph.LegendLineHeightIn(&canvas.m_dc, &nHeight));
    const int nSmall = MeasuredLineHeight(&canvas.m_dc, &m_pPane->m_fontLegend);
    EXPECT_EQ(nHeight, nSmall);

    // A taller legend font, with no title drawn since.
    MakeLegendFont(m_pPane->m_fontLegend, 30);
    const int nTall = MeasuredLineHeight(&canvas.m_dc, &m_pPane->m_fontLegend);
    ASSERT_GT(nTall, nSmall);
    ASSERT_TRUE(graph.LegendLineHeightIn(&canvas.m_dc, &nHeight));
    EXPECT_EQ(nHeight, nTall);

    // The same font in a mapping of more logical units per pixel: the first
    // of a few scales where the font's pixel rounding gives another height in
    // logical units (a font that scales exactly keeps the height at some).
    CDibCanvas other(kClientWidth, kClientHeight);
    m_pPane->PrepareDC(&other.m_dc);
    const CSize sizeWindow = other.m_dc.GetWindowExt();
    int nMapped = nTall;
    for (int nScale = 2; nScale <= 9 && nMapped == nTall; nScale++)
    {
        other.m_dc.SetWindowExt(sizeWindow.cx * nScale, sizeWindow.cy * nScale);
        nMapped = MeasuredLineHeight(&other.m_dc, &m_pPane->m_fontLegend);
    }
    ASSERT_NE(nMapped, nTall);
    ASSERT_TRUE(graph.LegendLineHeightIn(&other.m_dc, &nHeight));
    EXPECT_EQ(nHeight, nMapped);
    // And back in the first mapping.
    ASSERT_TRUE(graph.LegendLineHeightIn(&canvas.m_dc, &nHeight));
    EXPECT_EQ(nHeight, nTall);
}
