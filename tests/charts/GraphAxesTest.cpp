// The chart base's axes, name label, title row and legend, checked by what
// the graph drew through the pane's mapping.
#include "ChartTestSupport.h"

#include "ZoneTime.h"

#include <algorithm>
#include <set>

using namespace charttest;
using testsupport::CDrawingRecorder;
using testsupport::DrawnItem;

namespace
{
// Fixture for the axis tests. A test fixes the value range through m_fFixedMax and m_fFixedMin,
// records one drawing, then picks ticks and labels out of the recorded items by their shape, since
// the graph hands back no list of them. Coordinates are logical with y growing upwards, so a
// rectangle's top is greater than its bottom.
class GraphAxes : public ChartFixture
{
protected:
    // The name and the legend are off so that the recorded texts are axis labels. Tests switch off
    // the axis they don't examine, which keeps its labels and ticks out of their checks.
    CTestGraph* AxisGraph(WORD wType = GRAPH_TICK)
    {
        CTestGraph* pGraph = AddGraph(CRect(0, 380, 590, 0), wType);
        pGraph->m_bShowName = 0;
        pGraph->m_bShowLegend = 0;
        pGraph->m_bShowTimeAxis = 1;
        pGraph->m_bShowVGrid = 1;
        pGraph->m_bShowValueAxis = 1;
        pGraph->m_bShowHGrid = 1;
        // This overwrites the pane's bar count, so a test that wants another window sets
        // m_nBarCount after calling AxisGraph.
        m_pPane->m_nBarCount = 100;
        return pGraph;
    }
    // The x of the time-axis ticks (2 units down in the time-axis colour).
    std::vector<int> TimeTicks(const CDrawingRecorder& recorder, COLORREF crAxis) const
    {
        // The y difference is signed: a line counts when it runs down from its first point to its
        // second. The ticks come back in drawing order, and the spacing checks rely on that order
        // being left to right.
        std::vector<int> ticks;
        for (const DrawnItem& item : recorder.Items())
            if (item.kind == DrawnItem::line && item.crPen == crAxis && item.points[0].x == item.points[1].x &&
                item.points[0].y - item.points[1].y == 2)
                ticks.push_back(item.points[0].x);
        return ticks;
    }
    // The y of the value-axis ticks (2 units sideways).
    std::vector<int> ValueTicks(const CDrawingRecorder& recorder) const
    {
        // The absolute difference accepts ticks drawn to either side. There is no colour test
        // here, so any horizontal line exactly 2 units long is taken for a value tick.
        std::vector<int> ticks;
        for (const DrawnItem& item : recorder.Items())
            if (item.kind == DrawnItem::line && item.points[0].y == item.points[1].y &&
                abs(item.points[0].x - item.points[1].x) == 2)
                ticks.push_back(item.points[0].y);
        return ticks;
    }
    // Compares whole labels, not parts of them: "12" does not count as "1", which the January
    // check depends on.
    static bool Contains(const std::vector<std::string>& texts, const std::string& str)
    {
        return std::find(texts.begin(), texts.end(), str) != texts.end();
    }
};
} // namespace

TEST_F(GraphAxes, DailyBarsAcrossAYear)
{
    // Daily bars from 2023-11-01 (Beijing time), 100 of them.
    m_bars = MakeBars(100, CZoneTime::MakeTime(2023, 11, 1, 0, 0, 0), 86400);
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    // Counted from bar 0 on 1 November, December begins at bar 30, January at bar 61 and February
    // at bar 92. A window of 95 of the 100 bars holds all three month starts whether the bars left
    // out are at the front or at the back.
    m_pPane->m_nBarCount = 95;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    std::vector<std::string> texts = recorder.Texts();
    EXPECT_TRUE(Contains(texts, "24/1"));
    EXPECT_TRUE(Contains(texts, "12"));
    EXPECT_TRUE(Contains(texts, "2"));
    EXPECT_FALSE(Contains(texts, "1")); // January is written with its year
    // The time-axis labels keep 8 character widths apart.
    std::vector<int> ticks = TimeTicks(recorder, pGraph->m_crTimeAxis);
    // The loop below compares neighbours and would pass without checking anything if fewer than
    // two ticks were found.
    ASSERT_GE(ticks.size(), 3u);
    for (size_t i = 1; i < ticks.size(); i++)
        EXPECT_GT(ticks[i] - ticks[i - 1], 8 * m_pPane->GetStyleValue(GRAPH_STYLE_DIGIT_WIDTH) - 1);
}

TEST_F(GraphAxes, FiveMinuteBars)
{
    m_pPane->m_nPeriod = 5;
    // From 2024-03-04 13:00 Beijing time, 5 minutes apart, over midnight.
    m_bars = MakeBars(200, CZoneTime::MakeTime(2024, 3, 4, 13, 0, 0), 300);
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    // Midnight comes 11 hours after 13:00, at bar 132 (11 * 12), and the last bar, 199, is at
    // 05:35 on 5 March. A window of 190 bars therefore contains the change of day from either end.
    m_pPane->m_nBarCount = 190;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    std::vector<std::string> texts = recorder.Texts();
    ASSERT_FALSE(texts.empty());
    bool bDay = false, bHour = false;
    for (const std::string& s : texts)
    {
        // A day label has the form month/day:hour, so "3/5:0" fills all three numbers. The other
        // branch looks for a bare hour: the dot test keeps out value labels, as atoi would read
        // "12.50" as 12, and the slash test keeps out dates.
        int m = 0, d = 0, h = 0;
        if (sscanf(s.c_str(), "%d/%d:%d", &m, &d, &h) == 3)
            bDay |= m == 3 && (d == 4 || d == 5);
        else if (s.find('.') == std::string::npos && atoi(s.c_str()) >= 0 && atoi(s.c_str()) < 24 &&
                 s.find('/') == std::string::npos)
            bHour = true;
    }
    EXPECT_TRUE(bDay);
    // The new day is written at the first bar after midnight that has room.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& s) { return s.rfind("3/5:", 0) == 0; }));
    EXPECT_TRUE(bHour);
    std::vector<int> ticks = TimeTicks(recorder, pGraph->m_crTimeAxis);
    ASSERT_GE(ticks.size(), 3u);
    int w = m_pPane->GetStyleValue(GRAPH_STYLE_DIGIT_WIDTH);
    for (size_t i = 1; i < ticks.size(); i++)
        EXPECT_GE(ticks[i] - ticks[i - 1], 8 * w);
}

TEST_F(GraphAxes, VolumeLabelsAndRsi)
{
    CTestGraph* pGraph = AxisGraph(GRAPH_VOLUME);
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = 0;
    pGraph->m_strName = "成交量";
    // A range as narrow as 1 to 3 invites steps smaller than one, which whole-number labels cannot
    // show. The checks below require the axis to avoid such steps instead of rounding them.
    pGraph->m_fFixedMax = 3.0f;
    pGraph->m_fFixedMin = 1.0f;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    EXPECT_EQ(pGraph->m_fMinGraphValue, 0.0f); // a volume axis starts at 0
    std::vector<int> ticks = ValueTicks(recorder);
    ASSERT_GE(ticks.size(), 2u);
    // Neighbouring value ticks keep at least 12 units apart, measured without regard to the
    // direction in which they are drawn.
    for (size_t i = 1; i < ticks.size(); i++)
        EXPECT_GE(abs(ticks[i] - ticks[i - 1]), 12);
    std::vector<std::string> texts = recorder.Texts();
    // The set drops duplicates, so equal sizes mean that no label was written twice. Steps at 1.2
    // and 1.4, for example, would both come out as "1".
    std::set<std::string> distinct(texts.begin(), texts.end());
    EXPECT_EQ(distinct.size(), texts.size());
    for (const std::string& s : texts)
        EXPECT_EQ(s.find('.'), std::string::npos) << s; // whole numbers

    CTestGraph* pRsi = AxisGraph();
    pRsi->m_bShowTimeAxis = pRsi->m_bShowVGrid = 0;
    // Apart from this name the graph is set up as a plain tick graph. The fixed range of 30 to 70
    // must still widen to 0 to 100.
    pRsi->m_strName = "RSI6";
    pRsi->m_fFixedMax = 70.0f;
    pRsi->m_fFixedMin = 30.0f;
    Record(pRsi, recorder);
    EXPECT_EQ(pRsi->m_fMaxGraphValue, 100.0f);
    EXPECT_EQ(pRsi->m_fMinGraphValue, 0.0f);
    EXPECT_TRUE(Contains(recorder.Texts(), "50"));
    EXPECT_TRUE(Contains(recorder.Texts(), "90")); // 100 lies too close to the top to be written
}

TEST_F(GraphAxes, UnitTextAndDecimals)
{
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = 0;
    pGraph->m_wDecimals = 3;
    pGraph->m_fFixedMax = 50000.0f;
    pGraph->m_fFixedMin = 20000.0f;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    std::vector<std::string> texts = recorder.Texts();
    EXPECT_TRUE(Contains(texts, "×千"));
    // With three decimals the point is the fourth character from the end: in "20.000" it is at
    // index 2 of 6. The size test comes first because size() - 4 would wrap around on a shorter
    // text.
    bool bThreeDecimals = false;
    for (const std::string& s : texts)
        bThreeDecimals |= s.size() > 4 && s[s.size() - 4] == '.';
    EXPECT_TRUE(bThreeDecimals);
}

TEST_F(GraphAxes, RightSideAxisAndNameLabel)
{
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = 0;
    pGraph->m_strName = "MACD";
    pGraph->m_bShowName = 1;
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    // The same graph is drawn with both parts on the left, then on the right, so the second pass
    // also shows that the layout follows the flags anew.
    for (BOOL bRight : {FALSE, TRUE})
    {
        pGraph->m_bValueAxisRight = bRight;
        pGraph->m_bNameRight = bRight;
        CDrawingRecorder recorder;
        Record(pGraph, recorder);
        const DrawnItem* pName = recorder.FindText("MACD");
        ASSERT_NE(pName, nullptr);
        // The name column and the label column share one side, and the wider one sets the plot's
        // edge. If the name column were 48 wide and the labels 60, max(48, 60 + 4) = 64 would put
        // the plot's left edge at 65, or its right edge at 590 - 64 - 1 = 525.
        int nColumn = 4 * m_pPane->GetStyleValue(GRAPH_STYLE_NAME_WIDTH);
        int nLabelWidth = m_pPane->GetStyleValue(GRAPH_STYLE_LABEL_WIDTH);
        if (bRight)
        {
            EXPECT_GE(pName->points[0].x, 590 - nColumn);
            EXPECT_EQ(pGraph->m_rectPlot.right, 590 - std::max(nColumn, nLabelWidth + 4) - 1);
        }
        else
        {
            EXPECT_LT(pName->points[0].x, nColumn);
            EXPECT_EQ(pGraph->m_rectPlot.left, std::max(nColumn, nLabelWidth + 4) + 1);
        }
        // Counting the labels keeps the side checks from passing on a drawing that has none. The
        // name is left out because its place was checked above.
        int nLabels = 0;
        for (const DrawnItem& item : recorder.Items())
        {
            if (item.kind != DrawnItem::text || item.strText == "MACD")
                continue;
            nLabels++;
            if (bRight)
            {
                EXPECT_GT(item.points[0].x, pGraph->m_rectPlot.right) << item.strText;
            }
            else
            {
                EXPECT_LT(item.points[0].x, pGraph->m_rectPlot.left) << item.strText;
            }
        }
        EXPECT_GT(nLabels, 2);
    }
}

TEST_F(GraphAxes, PercentAndLogLabels)
{
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = 0;
    pGraph->m_byScaleMode = SCALE_PERCENT;
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    // Against a base of 15 the range runs from (10 - 15) / 15, about -33%, to (20 - 15) / 15,
    // about +33%. Labels of both signs and a zero must therefore appear.
    pGraph->m_fBaseValue = 15.0f;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    std::vector<std::string> texts = recorder.Texts();
    EXPECT_TRUE(Contains(texts, "0"));
    bool bNegative = false, bPositive = false;
    for (const std::string& s : texts)
    {
        bNegative |= s[0] == '-';
        bPositive |= atoi(s.c_str()) > 0;
    }
    EXPECT_TRUE(bNegative);
    EXPECT_TRUE(bPositive);

    pGraph->m_byScaleMode = SCALE_LOG;
    pGraph->m_fFixedMax = 1000.0f;
    pGraph->m_fFixedMin = 100.0f;
    Record(pGraph, recorder);
    texts = recorder.Texts();
    // In a label such as "316.23" the point is at index 3 of 6 characters; the difference of 3 is
    // the point and its two decimals.
    ASSERT_GE(texts.size(), 2u);
    for (const std::string& s : texts)
        EXPECT_EQ(s.size() - s.find('.'), 3u) << s; // two decimals
    // The range lies wholly above zero, where a logarithm exists, so drawing must not have
    // switched the graph to another scale.
    EXPECT_EQ(pGraph->m_byScaleMode, SCALE_LOG);
}

TEST_F(GraphAxes, GridWithoutTimeAxisAndBlackPrinting)
{
    CTestGraph* pGraph = AxisGraph();
    // Both axes are off while both grids stay on: the grid lines must be drawn without the labels
    // they normally line up with.
    pGraph->m_bShowTimeAxis = 0;
    pGraph->m_bShowValueAxis = 0;
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    size_t nVertical = 0, nHorizontal = 0;
    for (const DrawnItem& item : recorder.Items())
    {
        if (item.kind != DrawnItem::polyline || item.nPenStyle != PS_DOT)
            continue;
        // A grid line may have more than two points, so its direction is taken from its first and
        // last ones.
        if (item.points.back().x == item.points.front().x)
            nVertical++;
        else
            nHorizontal++;
    }
    EXPECT_GT(nVertical, 0u);
    EXPECT_GT(nHorizontal, 0u);
    EXPECT_TRUE(recorder.Texts().empty());

    // Printing without colour: texts, grid and frame in black.
    pGraph->m_bShowTimeAxis = pGraph->m_bShowValueAxis = 1;
    // White makes the two printings distinguishable: a black label in the first cannot be its own
    // colour, and a white one in the second shows that the colour was kept.
    pGraph->m_crTimeAxis = 0xFFFFFF;
    m_pPane->m_bColorPrint = 0;
    Record(pGraph, recorder, TRUE);
    size_t nTexts = 0;
    for (const DrawnItem& item : recorder.Items())
    {
        if (item.kind == DrawnItem::text)
        {
            nTexts++;
            EXPECT_EQ(item.crText, 0u) << item.strText;
        }
        else if (item.kind == DrawnItem::line || item.kind == DrawnItem::polyline)
        {
            EXPECT_EQ(item.crPen, 0u);
        }
    }
    EXPECT_GT(nTexts, 0u);
    // In colour the labels keep their colours.
    m_pPane->m_bColorPrint = 1;
    Record(pGraph, recorder, TRUE);
    bool bWhite = false;
    for (const DrawnItem& item : recorder.Items())
        bWhite |= item.kind == DrawnItem::text && item.crText == 0xFFFFFF;
    EXPECT_TRUE(bWhite);
}

TEST_F(GraphAxes, TitleRowNarrowAndBackAndTheLegend)
{
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = pGraph->m_bShowValueAxis = pGraph->m_bShowHGrid = 0;
    pGraph->m_bShowLegend = 1;
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    pGraph->m_strValueText = "收:12";
    pGraph->m_strTitle = "日线";
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    EXPECT_NE(recorder.FindText("收:12"), nullptr);
    EXPECT_EQ(recorder.FindText("收:12 日线"), nullptr);
    EXPECT_EQ(pGraph->m_bShowPeriodTitle, 1);
    // The period title takes nearly all the width: the title joins the row.
    pGraph->m_rectPeriodTitle = CRect(0, 0, 560, 20);
    // The period title now takes 560 of the graph's 590 units. The title text is appended to the
    // value text instead, and drawing clears m_bShowPeriodTitle.
    Record(pGraph, recorder);
    EXPECT_NE(recorder.FindText("收:12 日线"), nullptr);
    EXPECT_EQ(pGraph->m_bShowPeriodTitle, 0);
    pGraph->m_rectPeriodTitle = CRect(0, 0, 1, 1);
    // With the rectangle small again the flag must come back, so the choice is made at each
    // drawing and does not stick. The absence check also relies on a new recording dropping the
    // texts of the one before.
    Record(pGraph, recorder);
    EXPECT_EQ(recorder.FindText("收:12 日线"), nullptr);
    EXPECT_EQ(pGraph->m_bShowPeriodTitle, 1);

    // Two overlays: one row each, hit by device points.
    for (const char* pszText : {"甲:1", "乙:2"})
    {
        CTestGraph* pOverlay = new CTestGraph(CRect(0, 0, 0, 0), m_pPane, GRAPH_TICK);
        pOverlay->m_pBars = &m_bars;
        pOverlay->m_strValueText = pszText;
        pGraph->AddOverlay(pOverlay);
    }
    Record(pGraph, recorder);
    const DrawnItem* pFirst = recorder.FindText("收:12");
    const DrawnItem* pSecond = recorder.FindText("乙:2");
    ASSERT_TRUE(pFirst && pSecond);
    CRect legend = pGraph->m_rectLegend;
    EXPECT_EQ(legend.left, pGraph->m_rectPlot.left + 6);
    EXPECT_EQ(legend.top, 379);
    EXPECT_GT(legend.top, legend.bottom);
    // The legend is split evenly into three rows, the graph's own and one for each overlay. With a
    // height of 48 a row is 16 high and the middle of row 1 lies 16 + 8 = 24 below the top.
    int r = (legend.top - legend.bottom) / 3;
    // Device y = client height - logical y.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(pGraph->HitTestLegend(legend.left + 2, kClientHeight - (legend.top - i * r - r / 2)), i) << i;
    // Points to the right of the legend and below it belong to no row and give -1. Subtracting
    // from bottom moves down because logical y grows upwards.
    EXPECT_EQ(pGraph->HitTestLegend(legend.right + 5, kClientHeight - (legend.top - 2)), -1);
    EXPECT_EQ(pGraph->HitTestLegend(legend.left + 2, kClientHeight - (legend.bottom - 5)), -1);
    // No title while the cursor lies past the window.
    m_pPane->m_nMouseMode = 1;
    m_pPane->m_nCursorBar = 1000;
    pGraph->m_rectLegend.SetRectEmpty();
    // DrawTitle is called first without a device context and must cope with that, then with a real
    // one that records whatever it writes.
    pGraph->DrawTitle(NULL, 0);
    CDC dc;
    dc.Attach(recorder.Begin());
    m_pPane->PrepareDC(&dc);
    pGraph->DrawTitle(&dc, 0);
    // A CDC deletes the handle it still holds when it is destroyed. Detaching gives the handle
    // back before the recorder finishes with it.
    dc.Detach();
    recorder.End();
    EXPECT_TRUE(recorder.Texts().empty());
}

// A name wider than its column is cut after the last whole character that fits
// the column (its first six bytes always show); the column is four letters of the
// name font wide, or as wide as the value axis's labels on the same side.
TEST_F(GraphAxes, NameLabelIsCutAtACharacterBoundary)
{
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = pGraph->m_bShowValueAxis = pGraph->m_bShowHGrid = 0;
    pGraph->m_bShowName = 1;
    pGraph->m_fFixedMax = 20.0f;
    pGraph->m_fFixedMin = 10.0f;
    const int nLetter = m_pPane->GetStyleValue(GRAPH_STYLE_NAME_WIDTH);
    ASSERT_GT(nLetter, 4);
    // Widths in the name font.
    CDibCanvas canvas(kClientWidth, kClientHeight);
    // The expected cuts come from widths measured in the very font the name is drawn with. The old
    // font goes back at the end of the measuring, so the style font is not left selected in the
    // canvas.
    CFont* pOldFont = canvas.m_dc.SelectObject(m_pPane->GetStyleFont(GRAPH_STYLE_NAME_FONT));
    auto WidthOf = [&](const std::string& str)
    { return (int)canvas.m_dc.GetTextExtent(str.c_str(), (int)str.size()).cx; };
    // The Chinese cases rest on this: each character is one letter width on average, so a column
    // of four letters holds four of them.
    ASSERT_EQ(WidthOf("双向成交量"), 5 * nLetter);
    // The Latin name: as many letters as fit four full-width letters, at least six.
    std::string strLatin = "ABCDEF";
    // The next letter follows from the length: at six letters 'A' + 6 is 'G'. It is added as long
    // as the longer name still fits the column.
    while (WidthOf(strLatin + (char)('A' + strLatin.size())) <= 4 * nLetter)
        strLatin += (char)('A' + strLatin.size());
    canvas.m_dc.SelectObject(pOldFont);
    struct Case
    {
        const char* pszName;
        int nAxisWidth; // 0: no value axis
        std::string strShown;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUV", 0, strLatin},
        {"A中文指标名称", 0, "A中文指"}, // a half letter and three letters fit
        {"中文指标名称", 0, "中文指标"},
        {"双向成交量", 0, "双向成交"},
        {"KDJ", 0, "KDJ"},
        {"KDJ", 8 * nLetter, "KDJ"},
        // Labels five letters wide: the whole name stands over them.
        {"双向成交量", 5 * nLetter, "双向成交量"},
        {"中文指标名称", 5 * nLetter, "中文指标名"},
        // Labels narrower than the name column leave the column as it is.
        {"双向成交量", 2 * nLetter, "双向成交"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszName) + " " + std::to_string(c.nAxisWidth));
        pGraph->m_strName = c.pszName;
        pGraph->m_bShowValueAxis = c.nAxisWidth > 0;
        // The axis column is the label width plus 4, so taking 4 off makes it exactly nAxisWidth.
        // The style belongs to the pane and is set anew for each case, or one case's width would
        // carry over to the next.
        m_pPane->m_nStyle[GRAPH_STYLE_LABEL_WIDTH] = c.nAxisWidth > 0 ? c.nAxisWidth - 4 : 60;
        CDrawingRecorder recorder;
        Record(pGraph, recorder);
        // The name is found by its first three bytes, which lie within the six that always show,
        // so a shortened name is found too.
        const DrawnItem* pName = nullptr;
        for (const DrawnItem& item : recorder.Items())
            if (item.kind == DrawnItem::text && strncmp(item.strText.c_str(), c.pszName, 3) == 0)
                pName = &item;
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->strText, c.strShown);
        // Centred over the column on the left of the plot.
        const int nColumn = std::max(4 * nLetter, c.nAxisWidth);
        // With letters 12 wide and no axis the column is 48, the name is centred at 24 and the
        // plot starts at 49. Labels five letters wide make that 60, 30 and 61.
        EXPECT_EQ(pName->points[0].x, pGraph->m_rectGraph.left + nColumn / 2);
        EXPECT_EQ(pGraph->m_rectPlot.left, pGraph->m_rectGraph.left + nColumn + 1);
    }
}

TEST_F(GraphAxes, AStepBelowTheFloatResolutionEnds)
{
    // 8 decimals around a million: steps far below what a float of the values resolves.
    CTestGraph* pGraph = AxisGraph();
    pGraph->m_bShowTimeAxis = pGraph->m_bShowVGrid = 0;
    pGraph->m_wDecimals = 8;
    // Near a million neighbouring floats are 0.0625 apart, so this maximum is stored as
    // 1000000.125. Adding a step of 0.00000001 to such a float leaves it unchanged, and a loop
    // that advances that way would never reach the top.
    pGraph->m_fFixedMax = 1000000.1f;
    pGraph->m_fFixedMin = 1000000.0f;
    CDrawingRecorder recorder;
    Record(pGraph, recorder);
    std::vector<int> ticks = ValueTicks(recorder);
    // Getting here at all shows that drawing ended. The bound allows one tick for each unit of the
    // plot's height, both edges included.
    EXPECT_LE(ticks.size(), (size_t)(pGraph->m_rectPlot.top - pGraph->m_rectPlot.bottom + 1));
}
