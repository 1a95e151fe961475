// The tick chart, the volume chart and the intraday volume chart over a fake
// history cache: ranges, the skipped ticks left out with the cache unchanged,
// volumes of bars and ticks, the bars' pixels and colours, texts, and the
// pane's chart commands making them.
#include "ChartTestSupport.h"
#include "ChartTip.h"
#include "GdiTestSupport.h"
#include "GraphPaneCharts.h"
#include "HistoryTestSupport.h"
#include "SpecialVolumeChart.h"
#include "TickChart.h"
#include "ZoneTime.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

using namespace charttest;

namespace
{
// The cache answers from a vector of records, oldest first (-1 the newest).
template <class Base, class Record>
class CFakeCache : public Base
{
public:
    CFakeCache(const CRect& rect, CGraphPane* pPane) : Base(rect, pPane) {}
    std::vector<Record> m_records;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        int n = (int)m_records.size();
        if (*pnLast > -1)
            *pnLast = -1;
        int nLastIndex = n + *pnLast;
        if (nLastIndex < 0 || n == 0)
        {
            *pwCount = 0;
            return nullptr;
        }
        int nCount = *pwCount;
        if (nCount > nLastIndex + 1)
            nCount = nLastIndex + 1;
        *pwCount = (WORD)nCount;
        return nCount > 0 ? (void*)&m_records[nLastIndex - nCount + 1] : nullptr;
    }
};
typedef CFakeCache<CTickChart, CTickRecord> CFakeTickChart;
typedef CFakeCache<CVolumeChart, CPeriodRecord> CFakeBarVolumeChart;
typedef CFakeCache<CVolumeChart, CTickRecord> CFakeTickVolumeChart;

const INT32 kDay = CZoneTime::MakeTime(2024, 3, 5, 0, 0, 0);

CTickRecord Tick(INT32 nPrice, INT32 nVolume, BYTE bySkip = 0, BYTE byFlags = 0, int nSecond = 0)
{
    CTickRecord t;
    t.m_time = kDay + 10 * 3600 + nSecond;
    t.m_nPrice = nPrice;
    t.m_nVolume = nVolume;
    t.m_byInvalid = bySkip;
    t.m_byFlags = byFlags;
    return t;
}

CPeriodRecord Bar(INT32 nOpen, INT32 nClose, INT32 nVolume, BYTE byInvalid = 0)
{
    CPeriodRecord r;
    r.m_time = kDay + 10 * 3600;
    r.m_nOpen = nOpen;
    r.m_nHigh = nOpen > nClose ? nOpen : nClose;
    r.m_nLow = nOpen < nClose ? nOpen : nClose;
    r.m_nClose = nClose;
    r.m_nVolume = nVolume;
    r.m_byInvalid = byInvalid;
    return r;
}

// A plot in plain device units (y downwards on the canvas; the chart's y
// runs from the bottom value up) and a fixed range of 1 unit per value.
void FixPlot(CGraph& chart, const CRect& rectPlot, float fMax)
{
    chart.m_rectPlot = rectPlot;
    chart.m_fMaxValue = chart.m_fMaxGraphValue = fMax;
    chart.m_fMinValue = chart.m_fMinGraphValue = 0.0f;
    chart.m_byScaleMode = SCALE_LINEAR;
}

// The window of the newest records from nFirst drawn on the canvas with bars fBarWidth apart.
void DrawWindow(CGraph& chart, CDibCanvas& canvas, float fBarWidth, int nFirst)
{
    chart.m_fBarWidth = fBarWidth;
    chart.m_nFirstIndex = nFirst;
    chart.m_nLastIndex = -1;
    CRect rect = chart.m_rectPlot;
    chart.DrawPureGraph(&rect, &canvas.m_dc);
}

int CountPixels(const CDibCanvas& canvas, COLORREF cr)
{
    int n = 0;
    for (int y = 0; y < 300; y++)
        for (int x = 0; x < 500; x++)
            n += canvas.Pixel(x, y) == cr;
    return n;
}

class TickVolumeChartTest : public ChartFixture
{
};
} // namespace

TEST_F(TickVolumeChartTest, TickRangeLeavesSkippedTicksOutAndTheCacheUnchanged)
{
    CFakeTickChart chart(CRect(0, 300, 500, 0), m_pPane);
    chart.m_records = {Tick(1000, 1), Tick(99900, 2, 1), Tick(1300, 3), Tick(1100, 4)};
    const std::vector<CTickRecord> before = chart.m_records;
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    chart.ReadData(chart.m_records.data(), 4, 0, &fMax, &fMin);
    // No live item: two decimals.
    EXPECT_FLOAT_EQ(fMin, 10.0f);
    EXPECT_FLOAT_EQ(fMax, 13.0f + 3.0f / 30);
    EXPECT_FLOAT_EQ(chart.m_fBaseValue, 10.0f);
    EXPECT_EQ(memcmp(before.data(), chart.m_records.data(), before.size() * sizeof(CTickRecord)), 0);

    // A skipped first tick does not make the base value.
    chart.m_records[0].m_byInvalid = 1;
    fMax = 0.0f;
    fMin = GRAPH_EMPTY_MIN;
    chart.ReadData(chart.m_records.data(), 4, 0, &fMax, &fMin);
    EXPECT_FLOAT_EQ(chart.m_fBaseValue, 13.0f);
    EXPECT_FLOAT_EQ(fMin, 11.0f);
}

TEST_F(TickVolumeChartTest, TickLineStartsAtThePreviousTickAndSkipsSkippedAndPricelessTicks)
{
    CFakeTickChart chart(CRect(0, 300, 500, 0), m_pPane);
    chart.m_crLine[0] = RGB(255, 0, 0);
    // Before the first visible (100), first visible (110, not a vertex), skipped
    // (190), 150, priceless (0), 120.
    chart.m_records = {Tick(100, 1), Tick(110, 2), Tick(190, 3, 1), Tick(150, 4), Tick(0, 5), Tick(120, 6)};
    const std::vector<CTickRecord> before = chart.m_records;
    FixPlot(chart, CRect(0, 200, 500, 0), 200.0f);
    CDibCanvas canvas(500, 300, RGB(0, 0, 0));
    DrawWindow(chart, canvas, 100.0f, -5);

    // (0, 100) -> (200, 150) -> (400, 120): ticks at left + (i - 1) bar widths.
    EXPECT_EQ(canvas.Pixel(100, 125), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(300, 135), RGB(255, 0, 0));
    // Nothing towards the skipped tick (100, 190) nor down to the priceless one (300, 0).
    EXPECT_NE(canvas.Pixel(50, 145), RGB(255, 0, 0));
    EXPECT_NE(canvas.Pixel(250, 75), RGB(255, 0, 0));
    EXPECT_EQ(chart.m_xLastTick, 400);
    EXPECT_EQ(chart.m_yLastTick, 120);
    EXPECT_EQ(memcmp(before.data(), chart.m_records.data(), before.size() * sizeof(CTickRecord)), 0);

    // The live segment goes on from the last drawn point.
    float fValues[2] = {1000.0f, 180.0f};
    chart.DrawRecord(&canvas.m_dc, 480.0f, fValues, 0);
    EXPECT_EQ(canvas.Pixel(440, 150), RGB(255, 0, 0));
    EXPECT_EQ(chart.m_xLastTick, 480);
    EXPECT_EQ(chart.m_yLastTick, 180);
}

TEST_F(TickVolumeChartTest, OneVisibleTickDrawsNoSegment)
{
    for (int nTicks = 1; nTicks <= 2; nTicks++)
    {
        CFakeTickChart chart(CRect(0, 300, 500, 0), m_pPane);
        chart.m_crLine[0] = RGB(255, 0, 0);
        chart.m_records.assign(nTicks, Tick(100, 1));
        chart.m_records[0].m_nPrice = 50;
        FixPlot(chart, CRect(0, 200, 500, 0), 200.0f);
        CDibCanvas canvas(500, 300, RGB(0, 0, 0));
        DrawWindow(chart, canvas, 100.0f, -1);
        EXPECT_EQ(CountPixels(canvas, RGB(255, 0, 0)), 0) << nTicks;
        // Without a tick before it the first visible moves past the records.
        if (nTicks == 1)
        {
            EXPECT_EQ(chart.m_nFirstIndex, 0);
        }
    }
}

TEST_F(TickVolumeChartTest, TickTexts)
{
    m_pPane->m_nPeriod = 0;
    CFakeTickChart chart(CRect(0, 300, 500, 0), m_pPane);
    chart.m_records = {Tick(12345, 1, 0, 0, 5), Tick(12350, 2, 0, 0, 65), Tick(12360, 3, 1, 0, 70)};
    chart.m_nFirstIndex = -3;
    chart.m_nLastIndex = -1;
    const char* pszTime = nullptr;
    const double* pdValue = nullptr;
    const BYTE* pbyKinds = nullptr;
    chart.m_wDecimals = 2;
    chart.GetTimeText(1, &pszTime, &pdValue, &pbyKinds);
    ASSERT_NE(pszTime, nullptr);
    EXPECT_STREQ(pszTime, "10:01:05");
    EXPECT_NEAR(*pdValue, 123.5, 0.001);
    EXPECT_EQ(pbyKinds[0], 5);
    EXPECT_EQ(pbyKinds[1], 0);
    // A skipped tick gives no text.
    pszTime = nullptr;
    chart.GetTimeText(2, &pszTime, &pdValue, &pbyKinds);
    EXPECT_EQ(pszTime, nullptr);

    struct
    {
        WORD wDecimals;
        const char* pszText;
    } cases[] = {{0, "10:00 12345"}, {1, "10:00 1234.5"}, {2, "10:00 123.45"}, {3, "10:00 12.345"},
                 {5, "10:00 0.12345"}, {6, "10:00 0.01"}};
    m_pPane->m_nCursorBar = 0;
    for (const auto& c : cases)
    {
        chart.m_wDecimals = c.wDecimals;
        CString strText = "unchanged";
        chart.GetValueText(NULL, &strText);
        EXPECT_STREQ((const char*)strText, c.pszText) << c.wDecimals;
    }
    m_pPane->m_nCursorBar = 7; // past the ticks
    CString strText = "unchanged";
    chart.GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "unchanged");
}

TEST_F(TickVolumeChartTest, NamesTypesAndPageForm)
{
    CTickChart tick;
    CVolumeChart volume;
    CSpecialVolumeChart special;
    EXPECT_EQ(tick.m_wGraphType, GRAPH_TICK);
    EXPECT_EQ(volume.m_wGraphType, GRAPH_VOLUME);
    EXPECT_EQ(special.m_wGraphType, GRAPH_SPECIAL_VOLUME);
    EXPECT_STREQ((const char*)tick.GetGraphName(), "走势图");
    EXPECT_STREQ((const char*)volume.GetGraphName(), "成交量");
    EXPECT_STREQ((const char*)special.GetGraphName(), "成交量");
    int n = 0;
    EXPECT_STREQ(tick.GetLegendText(&n), "成交价");
    EXPECT_EQ(n, 1);
    n = 0;
    EXPECT_STREQ(volume.GetLegendText(&n), "Volume");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(volume.GetDecimals(), 0);
    EXPECT_EQ(special.GetDecimals(), 0);
    EXPECT_EQ(special.GetPeriod(), 1);

    // The tick and volume charts store the base block only: as long as a plain graph's.
    auto storedSize = [](CObject* pObject) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            pObject->Serialize(ar);
        }
        return file.GetLength();
    };
    CGraph plain;
    EXPECT_EQ(storedSize(&tick), storedSize(&plain));
    EXPECT_EQ(storedSize(&volume), storedSize(&plain));
    CTimeChart time;
    EXPECT_EQ(storedSize(&special), storedSize(&time));
}

TEST_F(TickVolumeChartTest, VolumesOfTicks)
{
    CFakeTickVolumeChart chart(CRect(0, 300, 500, 0), m_pPane);
    std::vector<CTickRecord> ticks = {Tick(10, 100), Tick(11, 150, 0, 0, 1), Tick(12, 170, 0, 0, 2),
                                      Tick(13, 9999, 1, 0, 3), Tick(12, 200, 0, 0, 4),
                                      Tick(11, 40, 0, 0x01, 5), Tick(12, 65, 0, 0, 6),
                                      Tick(12, 15, 0, 0, 7), Tick(13, 18, 0, 0, 8)};
    struct
    {
        BOOL bUsable;
        float fValue;
        int nDirection;
        int nSecond;
    } expected[] = {
        {TRUE, 50.0f, 0, 1},  // first compared tick: its price is the previous one
        {TRUE, 20.0f, 1, 2},
        {FALSE, 0.0f, 0, 3},  // skipped
        {TRUE, 30.0f, 0, 4},  // from the last tick that counted, not the skipped one
        {TRUE, 40.0f, -1, 5}, // the day's first tick: its whole volume
        {TRUE, 25.0f, 1, 6},
        {TRUE, 15.0f, 0, 7},  // a total below the last one: counting began again, unmarked
        {TRUE, 3.0f, 1, 8},   // and goes on from there
    };
    chart.m_nPrevTickPrice = 0;
    for (int i = 0; i < 8; i++)
    {
        float v = -1.0f;
        int nDirection = 99;
        CTime time(0);
        BOOL bUsable = chart.GetVolumeValue(&v, 0, &nDirection, i == 0 ? ticks.data() : NULL, &time);
        EXPECT_EQ(bUsable, expected[i].bUsable) << i;
        if (!bUsable)
            continue;
        EXPECT_FLOAT_EQ(v, expected[i].fValue) << i;
        EXPECT_EQ(nDirection, expected[i].nDirection) << i;
        EXPECT_EQ(time.GetTime(), kDay + 10 * 3600 + expected[i].nSecond) << i;
    }
    // The range: the first tick only the base.
    float fMax = 0.0f, fMin = 5.0f;
    chart.ReadData(ticks.data(), (WORD)ticks.size(), 0, &fMax, &fMin);
    EXPECT_FLOAT_EQ(fMin, 0.0f);
    EXPECT_FLOAT_EQ(fMax, 50.0f + 50.0f / 30);
    EXPECT_FLOAT_EQ(chart.m_fBaseValue, 50.0f);
}

TEST_F(TickVolumeChartTest, VolumesOfBarsAndTheirTimes)
{
    CFakeBarVolumeChart chart(CRect(0, 300, 500, 0), m_pPane);
    // Prices as a server gives them, all above zero: a bar rises or falls by its close against its open.
    std::vector<CPeriodRecord> bars = {Bar(5000, 5010, 10), Bar(5010, 5010, 20), Bar(5010, 4990, 30),
                                       Bar(4990, 5020, 40, 1), Bar(4990, 4995, (INT32)0xFFFFFFFF)};
    bars[0].m_time = kDay + 13 * 3600 + 25 * 60 + 17;
    struct
    {
        BOOL bUsable;
        float fValue;
        int nDirection;
    } expected[] = {{TRUE, 10.0f, 1}, {TRUE, 20.0f, 0}, {TRUE, 30.0f, -1}, {FALSE, 0.0f, 0}, {TRUE, 4294967295.0f, 1}};
    for (int i = 0; i < 5; i++)
    {
        float v = -1.0f;
        int nDirection = 99;
        BOOL bUsable = chart.GetVolumeValue(&v, 5, &nDirection, i == 0 ? bars.data() : NULL, NULL);
        EXPECT_EQ(bUsable, expected[i].bUsable) << i;
        if (bUsable)
        {
            EXPECT_FLOAT_EQ(v, expected[i].fValue) << i;
            EXPECT_EQ(nDirection, expected[i].nDirection) << i;
        }
    }
    // Minute bars: the bar's minute with second 0; day, week and month: the bar's date.
    float v;
    int nDirection;
    CTime time(0);
    ASSERT_TRUE(chart.GetVolumeValue(&v, 5, &nDirection, bars.data(), &time));
    EXPECT_EQ(time.GetTime(), kDay + 13 * 3600 + 25 * 60);
    for (int nPeriod : {1440, 7200, 28800})
    {
        ASSERT_TRUE(chart.GetVolumeValue(&v, nPeriod, &nDirection, bars.data(), &time));
        EXPECT_GE(time.GetTime(), kDay) << nPeriod;
        EXPECT_LT(time.GetTime(), kDay + 86400) << nPeriod;
    }

    // Time texts per period.
    chart.m_records = {bars[0]};
    chart.m_nFirstIndex = chart.m_nLastIndex = -1;
    struct
    {
        int nPeriod;
        const char* pszText;
    } texts[] = {{28800, "03/05 10"}, {7200, "03/05 10"}, {1440, "03/05 10"}, {14400, "13:25 10"},
                 {5, "13:25 10"}, {60, "13:25 10"}};
    m_pPane->m_nCursorBar = 0;
    for (const auto& c : texts)
    {
        m_pPane->m_nPeriod = c.nPeriod;
        CString strText;
        chart.GetValueText(NULL, &strText);
        EXPECT_STREQ((const char*)strText, c.pszText) << c.nPeriod;
    }
    const char* pszTime = nullptr;
    const double* pdValue = nullptr;
    const BYTE* pbyKinds = nullptr;
    chart.GetTimeText(0, &pszTime, &pdValue, &pbyKinds);
    ASSERT_NE(pbyKinds, nullptr);
    EXPECT_EQ(pbyKinds[0], 4);
    EXPECT_EQ(pbyKinds[1], 0);
    // A no-data bar: no text.
    chart.m_records[0].m_byInvalid = 1;
    CString strText = "unchanged";
    chart.GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "unchanged");
}

TEST_F(TickVolumeChartTest, TickTimeTextOfVolumes)
{
    m_pPane->m_nPeriod = 0;
    CFakeTickVolumeChart chart(CRect(0, 300, 500, 0), m_pPane);
    chart.m_records = {Tick(10, 100), Tick(11, 130, 0, 0, 61)};
    chart.m_nFirstIndex = -1;
    chart.m_nLastIndex = -1;
    m_pPane->m_nCursorBar = 0;
    CString strText;
    chart.GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "10:01:01 30");

    // The title of a tick whose day's total starts again (yesterday's ticks held
    // before today's, the first of today not marked) reads that total, never a
    // negative volume; a marked first tick likewise.
    struct
    {
        CTickRecord before, tick;
        const char* pszText;
    } cases[] = {
        {Tick(10, 483039), Tick(11, 120, 0, 0, 61), "10:01:01 120"},
        {Tick(10, 483039), Tick(11, 120, 0, 0x01, 61), "10:01:01 120"},
        {Tick(10, 120), Tick(11, 120, 0, 0, 61), "10:01:01 0"},
    };
    for (const auto& c : cases)
    {
        chart.m_records = {c.before, c.tick};
        chart.m_nFirstIndex = -1;
        strText.Empty();
        chart.GetValueText(NULL, &strText);
        EXPECT_STREQ((const char*)strText, c.pszText);
    }
}

TEST_F(TickVolumeChartTest, VolumeBarsFilledFallingHollowRisingAndComplementedOnTheBackground)
{
    m_pPane->m_nStyle[7] = RGB(255, 0, 0);
    m_pPane->m_nStyle[8] = RGB(0, 255, 0);
    m_pPane->m_crBackground = RGB(255, 255, 255);
    CFakeBarVolumeChart chart(CRect(0, 300, 500, 0), m_pPane);
    // Bars at x = 100, 120, 140, 160: rising, falling, rising, unchanged (white on white).
    chart.m_records = {Bar(5000, 5010, 50), Bar(5010, 5000, 50), Bar(5000, 5020, 50), Bar(5020, 5020, 50)};
    FixPlot(chart, CRect(100, 200, 400, 0), 100.0f);
    CDibCanvas canvas(500, 300, RGB(255, 255, 255));
    DrawWindow(chart, canvas, 20.0f, -4);
    // Falling: left 110, the rectangle 111..131 from -1 to 50, filled.
    EXPECT_EQ(canvas.Pixel(120, 25), RGB(0, 255, 0));
    // Rising: 131..151 hollow, outlined in colour 7.
    EXPECT_EQ(canvas.Pixel(140, 25), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(130, 25), RGB(0, 255, 0)); // the falling bar's right edge
    EXPECT_EQ(canvas.Pixel(131, 25), RGB(255, 0, 0)); // the rising bar's outline
    EXPECT_EQ(canvas.Pixel(150, 25), RGB(255, 0, 0));
    // Unchanged: white outline on a white background becomes black.
    EXPECT_EQ(canvas.Pixel(170, 25), RGB(0, 0, 0));
    EXPECT_EQ(canvas.Pixel(160, 25), RGB(255, 255, 255));

    // Below width 2: single lines at the bar's left.
    canvas.Clear(RGB(255, 255, 255));
    // x 100, 101.5, 103: lines at 99 (outside the plot), 100 and 102.
    chart.m_records = {Bar(5000, 5001, 10), Bar(5001, 5000, 50), Bar(5000, 5001, 60)};
    DrawWindow(chart, canvas, 1.5f, -3);
    EXPECT_EQ(canvas.Pixel(99, 5), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(100, 25), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(100, 105), RGB(255, 255, 255)); // up to its volume (y 100) only
    EXPECT_EQ(canvas.Pixel(102, 115), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(101, 25), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(102, 55), RGB(255, 0, 0));

    // The live bar uses colour 9 for unchanged and no background substitution.
    m_pPane->m_nStyle[9] = RGB(255, 255, 255);
    canvas.Clear(RGB(0, 0, 0));
    chart.m_fBarWidth = 20.0f;
    chart.DrawVolumeBar(&canvas.m_dc, 200, 50, 0);
    EXPECT_EQ(canvas.Pixel(191, 25), RGB(255, 255, 255));
    EXPECT_EQ(canvas.Pixel(200, 25), RGB(0, 0, 0));
    chart.DrawVolumeBar(&canvas.m_dc, 300, 50, -1);
    EXPECT_EQ(canvas.Pixel(300, 25), RGB(0, 255, 0));
}

TEST_F(TickVolumeChartTest, IntradayVolumeBarWidths)
{
    CSpecialVolumeChart chart(CRect(0, 300, 1000, 0), m_pPane);
    for (auto c : {std::make_pair(480, 2), std::make_pair(700, 2), std::make_pair(960, 4), std::make_pair(100, 2)})
    {
        chart.m_rectPlot = CRect(0, 200, c.first, 0);
        EXPECT_EQ(chart.VolumeBarWidth(), c.second) << c.first;
    }
}

namespace
{
class CHeldSpecialVolume : public CSpecialVolumeChart
{
public:
    CHeldSpecialVolume(const CRect& rect, CGraphPane* pPane) : CSpecialVolumeChart(rect, pPane) {}
    void Hold(const std::vector<CPeriodRecord>& records)
    {
        m_pRecords = (CPeriodRecord*)realloc(m_pRecords, records.size() * sizeof(CPeriodRecord));
        memcpy(m_pRecords, records.data(), records.size() * sizeof(CPeriodRecord));
        m_iCurrentScreenDataCount = (int)records.size();
    }
};

CPeriodRecord MinuteBar(int nHour, int nMinute, INT32 nVolume, BYTE byInvalid = 0)
{
    CPeriodRecord r;
    r.m_time = CZoneTime::MakeTime(2024, 3, 5, nHour, nMinute, 0);
    r.m_nClose = 1000;
    r.m_nVolume = nVolume;
    r.m_byInvalid = byInvalid;
    return r;
}
} // namespace

TEST_F(TickVolumeChartTest, IntradayVolumeColoursAgainstTheBarBefore)
{
    m_pPane->m_crRise = RGB(255, 0, 0);
    m_pPane->m_crFall = RGB(0, 255, 0);
    m_pPane->m_crEqual = RGB(0, 0, 255);
    CHeldSpecialVolume chart(CRect(0, 300, 500, 0), m_pPane);
    FixPlot(chart, CRect(0, 200, 480, 0), 200.0f);
    chart.m_wSession1Start = 930;
    chart.m_wSession1End = 1130;
    chart.m_wSession2Start = 1300;
    chart.m_wSession2End = 1500;
    chart.m_fBarWidth = 2.0f;
    CDibCanvas canvas(500, 300, RGB(0, 0, 0));
    struct
    {
        int x;
        float fVolume;
        COLORREF cr;
    } steps[] = {{10, 50.0f, RGB(255, 0, 0)}, // the first bar ever rises
                 {30, 50.0f, RGB(0, 0, 255)}, {50, 20.0f, RGB(0, 255, 0)}, {70, 60.0f, RGB(255, 0, 0)}};
    for (const auto& s : steps)
    {
        float fValues[2] = {1000.0f, s.fVolume};
        chart.DrawRecord(&canvas.m_dc, (float)s.x, fValues, 0);
        EXPECT_EQ(canvas.Pixel(s.x, (int)s.fVolume / 2), s.cr) << s.x;
        EXPECT_EQ(canvas.Pixel(s.x, (int)s.fVolume + 3), RGB(0, 0, 0)) << s.x; // up to its volume only
    }
    EXPECT_EQ(chart.m_nLastVolume, 60);

    // A repaint compares its first bar with the last bar drawn before (60: equal).
    chart.Hold({MinuteBar(9, 31, 60), MinuteBar(9, 32, 0, 0), MinuteBar(9, 33, 80, 1)});
    chart.m_nFirstIndex = chart.m_nLastIndex = -1;
    canvas.Clear(RGB(0, 0, 0));
    CRect rect = chart.m_rectPlot;
    chart.DrawPureGraph(&rect, &canvas.m_dc);
    EXPECT_EQ(canvas.Pixel(2, 30), RGB(0, 0, 255)); // slot 1, x 2
    EXPECT_EQ(canvas.Pixel(6, 30), RGB(0, 0, 0));   // a no-data bar draws nothing above 0
    EXPECT_EQ(chart.m_nLastVolume, 0);

    // The sum stops at its largest value.
    chart.m_nVolumeSum = INT_MAX - 5;
    float fValues[2] = {1000.0f, 100.0f};
    chart.DrawRecord(&canvas.m_dc, 100.0f, fValues, 0);
    EXPECT_EQ(chart.m_nVolumeSum, INT_MAX);

    // No scrolling.
    chart.m_nFirstIndex = -3;
    for (int nCommand = 0; nCommand < 4; nCommand++)
        EXPECT_FALSE(chart.ScrollBars(nCommand));
    chart.ScrollTo(0, 5);
    EXPECT_EQ(chart.m_nFirstIndex, -3);
}

TEST_F(TickVolumeChartTest, IntradayVolumeRangeAndValueText)
{
    CHeldSpecialVolume chart(CRect(0, 300, 500, 0), m_pPane);
    std::vector<CPeriodRecord> bars = {MinuteBar(9, 31, 40), MinuteBar(9, 32, 900, 1), MinuteBar(9, 33, 100)};
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    chart.ReadData(bars.data(), 3, 1, &fMax, &fMin);
    EXPECT_FLOAT_EQ(fMin, 40.0f);
    EXPECT_FLOAT_EQ(fMax, 100.0f + 60.0f / 30);
    EXPECT_FLOAT_EQ(chart.m_fBaseValue, 40.0f);

    chart.m_wSession1Start = 930;
    chart.m_wSession1End = 1130;
    chart.m_wSession2Start = 1300;
    chart.m_wSession2End = 1500;
    chart.Hold(bars);
    m_pPane->m_nCursorBar = 2; // slot 3: 09:33
    CString strText = "unchanged";
    chart.GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "(时间09:33 量100)");
    m_pPane->m_nCursorBar = 1; // the no-data bar
    strText = "unchanged";
    chart.GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "unchanged");
}

TEST_F(TickVolumeChartTest, PaneChartCommandsMakeTheCharts)
{
    CRect rect(0, 300, 500, 0);
    std::unique_ptr<CGraph> pTick(Gf_NewPaneChart(GRAPH_TICK, rect, m_pPane));
    std::unique_ptr<CGraph> pVolume(Gf_NewPaneChart(GRAPH_VOLUME, rect, m_pPane));
    std::unique_ptr<CGraph> pSpecial(Gf_NewPaneChart(GRAPH_SPECIAL_VOLUME, rect, m_pPane));
    ASSERT_NE(pTick, nullptr);
    ASSERT_NE(pVolume, nullptr);
    ASSERT_NE(pSpecial, nullptr);
    EXPECT_TRUE(pTick->IsKindOf(RUNTIME_CLASS(CTickChart)));
    EXPECT_TRUE(pVolume->IsKindOf(RUNTIME_CLASS(CVolumeChart)));
    EXPECT_TRUE(pSpecial->IsKindOf(RUNTIME_CLASS(CSpecialVolumeChart)));
    EXPECT_EQ(pSpecial->GetOwnerPane(), m_pPane);
}

namespace
{
CPoint LogicalToDevice(CGraphPane* pPane, CPoint pt)
{
    CClientDC dc(pPane);
    pPane->PrepareDC(&dc);
    dc.LPtoDP(&pt);
    return pt;
}

// The width of a one-line tip of the text (the tip window is 3 wider).
int TipTextWidth(CGraphPane* pPane, CChartTip* pTip, const char* pszText)
{
    CClientDC dc(pTip);
    CFont* pOld = dc.SelectObject(&pPane->m_fontTip);
    CSize size = dc.GetTextExtent(pszText, (int)strlen(pszText));
    dc.SelectObject(pOld);
    return size.cx + 3;
}
} // namespace

TEST_F(TickVolumeChartTest, TickTipOnTheLineOncePerPoint)
{
    CChartTip* pTip = ShowWithChartTip();
    ASSERT_NE(pTip, nullptr);
    CTickChart::s_ptLastTip = CPoint(0, 0);
    CFakeTickChart* pChart = new CFakeTickChart(CRect(0, 300, 500, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pChart);
    pChart->m_records = {Tick(100, 1), Tick(110, 2), Tick(150, 3), Tick(120, 4)};
    FixPlot(*pChart, CRect(0, 300, 500, 0), 300.0f);
    pChart->m_fBarWidth = 100.0f;
    pChart->m_nFirstIndex = -3;
    pChart->m_nLastIndex = -1;

    // Away from the line: nothing.
    EXPECT_FALSE(pChart->ShowTip(LogicalToDevice(m_pPane, CPoint(50, 250))));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // On the segment (0, 100) -> (100, 150).
    const CPoint pt = LogicalToDevice(m_pPane, CPoint(50, 125));
    EXPECT_TRUE(pChart->ShowTip(pt));
    ASSERT_TRUE(pTip->IsWindowVisible());
    CRect rectTip;
    pTip->GetWindowRect(&rectTip);
    EXPECT_EQ(rectTip.Width(), TipTextWidth(m_pPane, pTip, " Tick:125.00"));
    // The same point again: a hit, not shown again.
    pTip->ShowWindow(SW_HIDE);
    EXPECT_TRUE(pChart->ShowTip(pt));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // The switch off: a hit without a tip.
    g_bShowChartTip = 0;
    EXPECT_TRUE(pChart->ShowTip(LogicalToDevice(m_pPane, CPoint(150, 135))));
    EXPECT_FALSE(pTip->IsWindowVisible());
}

TEST_F(TickVolumeChartTest, IntradayVolumeTipOnlyOverABarAndWithTheSwitch)
{
    CChartTip* pTip = ShowWithChartTip();
    ASSERT_NE(pTip, nullptr);
    CSpecialVolumeChart::s_ptLastTip = CPoint(0, 0);
    CHeldSpecialVolume* pChart = new CHeldSpecialVolume(CRect(0, 300, 500, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pChart);
    FixPlot(*pChart, CRect(0, 300, 480, 0), 300.0f);
    pChart->m_wSession1Start = 930;
    pChart->m_wSession1End = 1130;
    pChart->m_wSession2Start = 1300;
    pChart->m_wSession2End = 1500;
    pChart->m_fBarWidth = 2.0f;
    pChart->m_nFirstIndex = pChart->m_nLastIndex = -1;
    pChart->Hold({MinuteBar(9, 31, 100), MinuteBar(9, 40, 200)}); // x 2 and 20

    EXPECT_FALSE(pChart->ShowTip(LogicalToDevice(m_pPane, CPoint(2, 150)))); // above the bar
    EXPECT_FALSE(pChart->ShowTip(LogicalToDevice(m_pPane, CPoint(10, 50)))); // between bars
    EXPECT_FALSE(pTip->IsWindowVisible());
    EXPECT_TRUE(pChart->ShowTip(LogicalToDevice(m_pPane, CPoint(20, 150))));
    ASSERT_TRUE(pTip->IsWindowVisible());
    CRect rectTip;
    pTip->GetWindowRect(&rectTip);
    EXPECT_EQ(rectTip.Width(), TipTextWidth(m_pPane, pTip, "成交量: 200手"));
    pTip->ShowWindow(SW_HIDE);
    g_bShowChartTip = 0;
    EXPECT_FALSE(pChart->ShowTip(LogicalToDevice(m_pPane, CPoint(2, 50))));
    EXPECT_FALSE(pTip->IsWindowVisible());
}

namespace
{
// A tick chart of a goods the goods manager knows, so it names it in its period title.
class TickChartTitleTest : public ChartFixture
{
protected:
    std::unique_ptr<historytest::ModelScope> m_model;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_model.reset(new historytest::ModelScope);
        CGoodsMainInfo copper = historytest::MakeGoods(40, "CU0501", 2, 3, 5, 0, "沪铜0501");
        ASSERT_EQ(m_model->Goods()->AddGoods(&copper), 1);
        m_pPane->m_wGoodsId = 40;
        m_pPane->m_nPeriod = 0;
    }
    void TearDown() override
    {
        m_model.reset();
        ChartFixture::TearDown();
    }
};

// The device rows from the first to the last that hold a pixel of the colour
// ({-1, -1} when none does).
std::pair<int, int> RowsOf(const CDibCanvas& canvas, COLORREF cr, int cx, int cy)
{
    std::pair<int, int> rows(-1, -1);
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++)
            if (canvas.Pixel(x, y) == cr)
            {
                if (rows.first < 0)
                    rows.first = y;
                rows.second = y;
                break;
            }
    return rows;
}
} // namespace

// The whole tick chart as the pane draws it, its highest tick at the left
// under the titles: the title row (the tick's time and price), the period
// title below it and the price line below both, none drawn over another, and
// the frame's top edge left whole. Also when the pane is too narrow for the
// period title and the title row carries the goods.
TEST_F(TickChartTitleTest, TitleRowPeriodTitleAndTickLineKeepApart)
{
    const COLORREF kLine = RGB(255, 0, 0), kGoods = RGB(255, 255, 0), kTitle = RGB(255, 255, 255);
    m_pPane->m_crGoodsName = kGoods;
    for (int nRight : {560, 130})
    {
        SCOPED_TRACE(nRight);
        CFakeTickChart* pChart = new CFakeTickChart(CRect(0, 380, nRight, 40), m_pPane);
        m_pPane->m_arGraphs.Add(pChart);
        pChart->m_crLine[0] = kLine;
        pChart->m_wDecimals = 2; // as its range reads the prices without a live item
        pChart->m_bShowTimeAxis = pChart->m_bShowValueAxis = pChart->m_bShowHGrid = pChart->m_bShowVGrid = 0;
        pChart->SetShowPeriodTitle(TRUE);
        ASSERT_TRUE(pChart->m_bShowLegend);
        // The day's highest price at its start, then lower ones.
        pChart->m_records = {Tick(1990, 1, 0, 0, 0), Tick(2000, 2, 0, 0, 1)};
        for (int i = 0; i < 40; i++)
            pChart->m_records.push_back(Tick(1800 + (i % 5) * 20, 3 + i, 0, 0, 2 + i));

        // Twice: the second draw is laid out as the first one left the chart.
        CDibCanvas canvas(kClientWidth, kClientHeight, RGB(0, 0, 0));
        for (int nDraw = 0; nDraw < 2; nDraw++)
        {
            canvas.m_dc.FillSolidRect(0, 0, kClientWidth, kClientHeight, RGB(0, 0, 0));
            m_pPane->PrepareDC(&canvas.m_dc);
            pChart->Draw(&canvas.m_dc, 0);
            canvas.m_dc.SetMapMode(MM_TEXT);
            canvas.m_dc.SetWindowOrg(0, 0);
            canvas.m_dc.SetViewportOrg(0, 0);
        }
        const std::pair<int, int> line = RowsOf(canvas, kLine, kClientWidth, kClientHeight);
        const std::pair<int, int> title = RowsOf(canvas, kTitle, kClientWidth, kClientHeight);
        const std::pair<int, int> goods = RowsOf(canvas, kGoods, kClientWidth, kClientHeight);
        ASSERT_GE(line.first, 0) << "no tick line";
        ASSERT_GE(title.first, 0) << "no title row";
        EXPECT_GT(line.first, title.second) << "the tick line reaches into the title row";
        if (pChart->IsShowPeriodTitle())
        {
            ASSERT_GE(goods.first, 0) << "no period title";
            EXPECT_GT(goods.first, title.second) << "the period title is drawn over the title row";
            EXPECT_GT(line.first, goods.second) << "the tick line runs through the period title";
        }
        else
        {
            EXPECT_LT(goods.first, 0) << "a period title the chart switched off";
        }
        // The frame's top edge over the plot: the graph's top (logical 380) is device row 20.
        int nEdge = 0;
        const CRect& plot = pChart->m_rectPlot;
        for (int x = plot.left; x < plot.right; x++)
            nEdge += canvas.Pixel(x, kClientHeight - 380) == m_pPane->m_crBorder;
        EXPECT_EQ(nEdge, plot.Width()) << "the frame's top edge has gaps";
        m_pPane->m_arGraphs.RemoveAll();
        delete pChart;
    }
}
