// The chart base's window, value range, conversions, step and scrolling.
#include "ChartTestSupport.h"

#include <limits.h>

using namespace charttest;

namespace
{
class GraphScale : public ChartFixture
{
protected:
    CTestGraph* m_pGraph = nullptr;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_pGraph = AddGraph(CRect(0, 300, 500, 0), GRAPH_TICK);
        m_pGraph->m_rectPlot = CRect(10, 290, 410, 10);
    }
};

// A plot 400 high and 4000 wide, 2000 bars of width 2, the range 10..20.
void SetConversion(CGraph& g)
{
    g.m_rectPlot = CRect(0, 400, 4000, 0);
    g.m_fBarWidth = 2.0f;
    g.m_nFirstIndex = -2000;
    g.m_fMinGraphValue = 10.0f;
    g.m_fMaxGraphValue = 20.0f;
}
} // namespace

TEST_F(GraphScale, WindowFromTheBarCount)
{
    struct Case
    {
        int nBarCount;
        BOOL bFollow;
        int nFirst, nLast;
        int nDeliverAtMost;
        int nExpectedFirst, nExpectedLast;
    } cases[] = {
        {100, TRUE, 0, -1, -1, -91, -1},      // the initial state: nine tenths
        {1, TRUE, 0, -1, -1, -2, -1},         // a count of 1 shows 2
        {0, TRUE, 0, -1, -1, -2, -1},         // a count below 1 counts as 1
        {100, TRUE, -150, -120, -1, -150, -50}, // re-sized from its first record
        {100, TRUE, -50, -10, -1, -50, -1},   // never past the newest
        {100, FALSE, -150, -120, -1, -150, -120},
        {100, TRUE, 0, -1, 40, -40, -1},      // the cache delivers fewer
    };
    for (const Case& c : cases)
    {
        m_pPane->m_nBarCount = c.nBarCount;
        m_pGraph->m_bFollowNewest = c.bFollow;
        m_pGraph->m_nFirstIndex = c.nFirst;
        m_pGraph->m_nLastIndex = c.nLast;
        m_pGraph->m_nDeliverAtMost = c.nDeliverAtMost;
        ASSERT_NE(m_pGraph->CalcLayout(), nullptr) << c.nBarCount;
        EXPECT_EQ(m_pGraph->m_nFirstIndex, c.nExpectedFirst) << c.nBarCount << "/" << c.nFirst;
        EXPECT_EQ(m_pGraph->m_nLastIndex, c.nExpectedLast) << c.nBarCount << "/" << c.nFirst;
        EXPECT_FLOAT_EQ(m_pGraph->m_fBarWidth, 400.0f / (c.nBarCount < 1 ? 1 : c.nBarCount));
    }
    m_bars.clear();
    m_pGraph->m_nFirstIndex = 0;
    m_pGraph->m_nLastIndex = -1;
    EXPECT_EQ(m_pGraph->CalcLayout(), nullptr);
}

TEST_F(GraphScale, RangeMarginsZoomAndLogFallback)
{
    // A flat series: 45..55 before the margins.
    m_pGraph->m_fFixedMax = m_pGraph->m_fFixedMin = 50.0f;
    m_pGraph->m_bRecalcRange = 1;
    ASSERT_NE(m_pGraph->CalcLayout(), nullptr);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxValue, 55.0f);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinValue, 45.0f);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxGraphValue, 55.0f + 10.0f / 30);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinGraphValue, 45.0f - 10.0f / 80);

    // Without a recalculation the range only grows.
    m_pGraph->m_fFixedMax = 52.0f;
    m_pGraph->m_fFixedMin = 48.0f;
    ASSERT_NE(m_pGraph->CalcLayout(), nullptr);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMaxValue, 55.0f);
    EXPECT_FLOAT_EQ(m_pGraph->m_fMinValue, 45.0f);

    // The zoom scales the price charts about the middle, no others.
    m_pPane->m_fValueZoom = 0.5f;
    m_pGraph->m_fFixedMax = 20.0f;
    m_pGraph->m_fFixedMin = 10.0f;
    for (WORD wType : {GRAPH_KLINE, GRAPH_CLOSE_PRICE, GRAPH_FORMULA, GRAPH_PRICE_DIVIDE, GRAPH_TICK, GRAPH_VOLUME})
    {
        m_pGraph->m_wGraphType = wType;
        m_pGraph->m_bRecalcRange = 1;
        ASSERT_NE(m_pGraph->CalcLayout(), nullptr);
        BOOL bZoomed = Gf_IsPriceChartType(wType);
        EXPECT_FLOAT_EQ(m_pGraph->m_fMaxValue, bZoomed ? 25.0f : 20.0f) << wType;
        EXPECT_FLOAT_EQ(m_pGraph->m_fMinValue, bZoomed ? 5.0f : 10.0f) << wType;
    }

    // A logarithmic graph whose plotted minimum reaches 0 turns linear for good.
    m_pGraph->m_wGraphType = GRAPH_TICK;
    m_pGraph->m_byScaleMode = SCALE_LOG;
    m_pGraph->m_fFixedMax = 10.0f;
    m_pGraph->m_fFixedMin = 0.0f;
    m_pGraph->m_bRecalcRange = 1;
    ASSERT_NE(m_pGraph->CalcLayout(), nullptr);
    EXPECT_EQ(m_pGraph->m_byScaleMode, SCALE_LINEAR);
    m_pGraph->m_fFixedMin = 5.0f;
    m_pGraph->m_bRecalcRange = 1;
    ASSERT_NE(m_pGraph->CalcLayout(), nullptr);
    EXPECT_EQ(m_pGraph->m_byScaleMode, SCALE_LINEAR);
    // A positive range keeps the logarithmic mode.
    m_pGraph->m_byScaleMode = SCALE_LOG;
    m_pGraph->m_bRecalcRange = 1;
    ASSERT_NE(m_pGraph->CalcLayout(), nullptr);
    EXPECT_EQ(m_pGraph->m_byScaleMode, SCALE_LOG);
}

TEST(GraphConversion, ValueToYCases)
{
    CGraph g;
    SetConversion(g);
    struct Case
    {
        float fValue;
        int nExpectedY;
    } cases[] = {
        {10.0f, 1},           // the bottom edge is raised to 1
        {5.0f, 1},            // below the range: one above the bottom
        {15.0f, 200},         // (5 × 40 + 0.5)
        {20.0f, 400},
        {30.0f, 800},         // above the range: not clipped
        {GRAPH_NO_VALUE, GRAPH_NO_Y},
        {3.0e38f, INT_MAX},   // a huge value saturates, never the marker
    };
    for (const Case& c : cases)
    {
        AnalysisPoint point;
        point.m_fValue = c.fValue;
        point.m_nPosition = -1990;
        POINT result = {-7, -7};
        g.ValueToY(&point, &result, 1, 3);
        EXPECT_EQ(result.y, c.nExpectedY) << c.fValue;
        EXPECT_EQ(result.x, 20) << c.fValue; // the x also for the marker
    }
    // Only the part asked for.
    AnalysisPoint point;
    point.m_fValue = 15.0f;
    point.m_nPosition = -1990;
    POINT result = {-7, -7};
    g.ValueToY(&point, &result, 1, 2);
    EXPECT_EQ(result.x, -7);
    g.ValueToY(&point, &result, 1, 1);
    EXPECT_EQ(result.y, 200);

    // A zero range: every point one above the bottom.
    g.m_fMaxGraphValue = g.m_fMinGraphValue;
    point.m_fValue = 15.0f;
    g.ValueToY(&point, &result, 1, 2);
    EXPECT_EQ(result.y, 1);

    // Logarithmic: values of 0 or below lie at the bottom + 1.
    g.m_byScaleMode = SCALE_LOG;
    g.m_fMinGraphValue = 1.0f;
    g.m_fMaxGraphValue = 100.0f;
    for (float fValue : {0.0f, -5.0f})
    {
        point.m_fValue = fValue;
        g.ValueToY(&point, &result, 1, 2);
        EXPECT_EQ(result.y, 1) << fValue;
    }
    point.m_fValue = 10.0f;
    g.ValueToY(&point, &result, 1, 2);
    EXPECT_EQ(result.y, 200);
    EXPECT_EQ(g.m_byScaleMode, SCALE_LOG);
    // A conversion that finds a bound at or below 0 turns the graph linear.
    g.m_fMinGraphValue = 0.0f;
    g.ValueToY(&point, &result, 1, 2);
    EXPECT_EQ(g.m_byScaleMode, SCALE_LINEAR);
}

TEST(GraphConversion, YToValueInvertsValueToY)
{
    CGraph g;
    SetConversion(g);
    for (int nPosition = -1; nPosition >= -2000; nPosition--)
    {
        AnalysisPoint point;
        point.m_fValue = 12.0f;
        point.m_nPosition = nPosition;
        POINT xy;
        g.ValueToY(&point, &xy, 1, 3);
        AnalysisPoint back;
        g.YToValue(&xy, &back, 1, 0);
        ASSERT_EQ(back.m_nPosition, nPosition);
    }
    for (int y = 1; y <= 400; y++)
    {
        POINT xy = {100, y};
        AnalysisPoint value;
        g.YToValue(&xy, &value, 1, 0);
        POINT again;
        g.ValueToY(&value, &again, 1, 3);
        ASSERT_EQ(again.y, y);
        ASSERT_EQ(again.x, 100);
    }
    // The first visible bar is the first index, not the one after it.
    POINT left = {0, 200};
    AnalysisPoint value;
    g.YToValue(&left, &value, 1, 0);
    EXPECT_EQ(value.m_nPosition, -2000);
    EXPECT_FLOAT_EQ(value.m_fValue, 15.0f);
    // The marker y gives the marker value.
    POINT none = {0, GRAPH_NO_Y};
    g.YToValue(&none, &value, 1, 0);
    EXPECT_EQ(value.m_fValue, GRAPH_NO_VALUE);
    // Nothing without a bar width.
    g.m_fBarWidth = 0.0f;
    value.m_nPosition = 77;
    g.YToValue(&left, &value, 1, 0);
    EXPECT_EQ(value.m_nPosition, 77);
    // Logarithmic: the inverse of the logarithmic scale.
    g.m_fBarWidth = 2.0f;
    g.m_byScaleMode = SCALE_LOG;
    g.m_fMinGraphValue = 1.0f;
    g.m_fMaxGraphValue = 100.0f;
    g.YToValue(&left, &value, 1, 0);
    EXPECT_NEAR(value.m_fValue, 10.0f, 0.001f);
}

TEST(GraphConversion, ScaleStep)
{
    struct Case
    {
        float x;
        int nExpected;
    } rounding[] = {{0.2f, 1}, {1.0f, 5}, {4.9f, 5}, {5.0f, 10}, {9.9f, 10}, {37.0f, 40}, {100.0f, 100},
                    {250.0f, 300}, {550.0f, 600}, {1234.0f, 1000}, {99999999.0f, 100000000}, {2.0e8f, 1000000000}};
    for (const Case& c : rounding)
        EXPECT_EQ(Gf_RoundStepValue(c.x), c.nExpected) << c.x;

    CGraph g;
    g.m_wDecimals = 2;
    g.m_rectPlot = CRect(0, 300, 100, 0);
    EXPECT_FLOAT_EQ(g.GetScaleStep(20.0f, 10.0f, 15), 1.0f);
    // The unset decimals count reads as 8.
    g.m_wDecimals = 0x7FFF;
    EXPECT_GT(g.GetScaleStep(20.0f, 10.0f, 15), 0.0f);
    EXPECT_EQ(Gf_PowerOfTen(0x7FFF), 100000000);
    EXPECT_EQ(Gf_PowerOfTen(-1), 1);
}

TEST_F(GraphScale, ScrollCommands)
{
    CTestGraph* pOverlay = new CTestGraph;
    m_pGraph->AddOverlay(pOverlay);
    m_pGraph->AddOverlay(NULL);
    m_pPane->m_nBarCount = 99;
    struct Case
    {
        int nFirst, nLast, nCommand;
        BOOL bResult;
        int nExpectedFirst, nExpectedLast;
    } cases[] = {
        {-100, -2, 0, TRUE, -133, -2},     // back a third
        {-100, -2, 2, TRUE, -199, -2},     // back a whole count
        {-200, -102, 1, TRUE, -167, -102}, // forward a third
        {-200, -102, 3, TRUE, -101, -102}, // forward a whole count
        {-99, -1, 3, TRUE, -1, -1},        // at the newest end: held at -1
        {-80, -1, 1, FALSE, -80, -1},      // fewer than 7/8 of the count shown
        {-300, -1, 2, FALSE, -300, -1},    // no record before the first
        {-250, -10, 2, TRUE, -349, -10},
    };
    for (const Case& c : cases)
    {
        m_pGraph->m_nFirstIndex = c.nFirst;
        m_pGraph->m_nLastIndex = c.nLast;
        m_pGraph->m_bRecalcRange = 0;
        EXPECT_EQ(m_pGraph->ScrollBars(c.nCommand), c.bResult) << c.nFirst << "/" << c.nCommand;
        EXPECT_EQ(m_pGraph->m_nFirstIndex, c.nExpectedFirst) << c.nFirst << "/" << c.nCommand;
        EXPECT_EQ(m_pGraph->m_nLastIndex, c.nExpectedLast) << c.nFirst << "/" << c.nCommand;
        if (c.bResult)
        {
            EXPECT_EQ(m_pGraph->m_bRecalcRange, 1);
            EXPECT_EQ(pOverlay->m_nFirstIndex, c.nExpectedFirst);
            EXPECT_EQ(pOverlay->m_nLastIndex, c.nExpectedLast);
        }
    }
    // The window never spans more than 2000 records.
    m_bars = MakeBars(5000);
    m_pGraph->m_nFirstIndex = -2500;
    m_pGraph->m_nLastIndex = -1;
    EXPECT_TRUE(m_pGraph->ScrollBars(0));
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -2533);
    EXPECT_EQ(m_pGraph->m_nLastIndex, -533);
    // No goods: nothing.
    m_pPane->m_wGoodsId = 0xFFFF;
    EXPECT_FALSE(m_pGraph->ScrollBars(0));
    // ScrollTo shows the last n with a tenth free, overlays along.
    m_pGraph->m_nLastIndex = -1;
    m_pGraph->ScrollTo(0, 100);
    EXPECT_EQ(m_pGraph->m_nFirstIndex, -91);
    EXPECT_EQ(pOverlay->m_nFirstIndex, -91);
}
