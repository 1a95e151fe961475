// The point-and-figure chart: its column table, the stored form, reading
// columns with their direction, drawing crosses, circles and bars, the value
// text and the time axis.
#include "ChartTestSupport.h"
#include "ChartTip.h"
#include "GdiTestSupport.h"
#include "OXGraph.h"

#include <math.h>

using namespace charttest;
using testsupport::CDrawingRecorder;

namespace
{
// A record of whole-cent prices (decimals 2): high, low, open, close in currency units.
CPeriodRecord Bar(INT32 nTime, float h, float l, float o, float c)
{
    CPeriodRecord r;
    r.m_time = nTime;
    r.m_nHigh = (INT32)lroundf(h * 100);
    r.m_nLow = (INT32)lroundf(l * 100);
    r.m_nOpen = (INT32)lroundf(o * 100);
    r.m_nClose = (INT32)lroundf(c * 100);
    return r;
}
const INT32 T0 = 1704067200 - 8 * 3600;
} // namespace

class OXGraphTest : public ChartFixture
{
protected:
    COXGraph* m_pGraph = nullptr;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_pGraph = new COXGraph(CRect(0, 400, 600, 0), m_pPane);
        m_pGraph->m_wDecimals = 2;
        m_pPane->m_arGraphs.Add(m_pGraph);
    }
    // Builds the columns of the records into the value buffer; their groups.
    std::vector<std::vector<float>> Build(const std::vector<CPeriodRecord>& bars)
    {
        DWORD nBytes = m_pGraph->CalcCacheValues((void*)bars.data(), g_fGraphValueBuf, (int)bars.size(), 1440,
                                                 GRAPH_VALUE_BUF_SIZE);
        std::vector<std::vector<float>> groups;
        for (DWORD i = 0; i < nBytes / 16; i++)
            groups.push_back(std::vector<float>(g_fGraphValueBuf + 4 * i, g_fGraphValueBuf + 4 * i + 4));
        return groups;
    }
};

TEST_F(OXGraphTest, ColumnTable)
{
    // Box 0.25 and reversal 4 (a turn needs 1.00): values a float holds exactly.
    m_pGraph->m_fBoxSize = 0.25f;
    std::vector<CPeriodRecord> bars = {
        Bar(T0, 10.00f, 9.00f, 9.00f, 10.00f),              // rising from 9.00 to 10.00
        Bar(T0 + 86400, 10.25f, 9.75f, 10.0f, 10.0f),       // exactly one box higher: nothing
        Bar(T0 + 2 * 86400, 10.50f, 9.75f, 10.0f, 10.0f),   // more than a box: extended to 10.50
        Bar(T0 + 3 * 86400, 10.00f, 9.75f, 10.0f, 9.9f),    // 0.75 down: nothing
        Bar(T0 + 4 * 86400, 10.00f, 9.50f, 10.0f, 9.5f),    // exactly r boxes down: a falling column
        Bar(T0 + 5 * 86400, 9.75f, 9.00f, 9.5f, 9.0f),      // falling further
        Bar(T0 + 6 * 86400, 10.00f, 10.00f, 10.0f, 10.0f),  // r boxes up from 9.00: a rising column
    };
    std::vector<std::vector<float>> g = Build(bars);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[0], (std::vector<float>{9.0f, 10.5f, (float)T0, (float)(T0 + 2 * 86400)}));
    EXPECT_EQ(g[1], (std::vector<float>{10.0f, 9.0f, (float)(T0 + 4 * 86400), (float)(T0 + 5 * 86400)}));
    EXPECT_EQ(g[2], (std::vector<float>{10.0f, 10.0f, (float)(T0 + 6 * 86400), (float)(T0 + 6 * 86400)}));
    m_pGraph->m_fBoxSize = 0.05f;
    EXPECT_EQ(m_pGraph->m_byFirstDirection, 1);
    EXPECT_EQ(m_pGraph->m_nNewestResult, 3); // the newest record started a column
    EXPECT_EQ(m_pGraph->m_wRecordCount, 7);
    EXPECT_EQ(m_pGraph->m_bRefill, 0);

    // Record 0 with open equal to close: a falling column from its high to its low.
    g = Build({Bar(T0, 10.5f, 10.0f, 10.2f, 10.2f), Bar(T0 + 86400, 10.4f, 9.9f, 10.0f, 10.0f)});
    ASSERT_EQ(g.size(), 1u);
    EXPECT_FLOAT_EQ(g[0][0], 10.5f);
    EXPECT_FLOAT_EQ(g[0][1], 9.9f);
    EXPECT_EQ(m_pGraph->m_byFirstDirection, 0);
    EXPECT_EQ(m_pGraph->m_nNewestResult, 4);
    // No records: no column.
    EXPECT_TRUE(Build({}).empty());
}

TEST_F(OXGraphTest, StoredFormAndDamagedSettings)
{
    CGraph plain(CRect(0, 400, 600, 0), m_pPane);
    std::vector<unsigned char> base = Store(&plain);
    std::vector<unsigned char> ox = Store(m_pGraph);
    EXPECT_EQ(base.size() - strlen("CGraph"), 6u + 198u);
    EXPECT_EQ(ox.size() - strlen("COXGraph"), base.size() - strlen("CGraph") + 1 + 17);
    // The tail: values per record, box, reversal, marks, down, up.
    const unsigned char* p = ox.data() + ox.size() - 18;
    EXPECT_EQ(p[0], 4);
    float fBox;
    memcpy(&fBox, p + 1, 4);
    EXPECT_EQ(fBox, 0.05f);
    EXPECT_EQ(p[5], 4);
    EXPECT_EQ(p[9], 1);
    EXPECT_EQ(p[10] | p[11] << 8 | p[12] << 16, 65280);
    EXPECT_EQ(p[14], 255);
    // A box that is no positive finite number and a reversal below 1 count as the defaults.
    for (float f : {0.0f, -1.0f, NAN, INFINITY})
    {
        std::vector<unsigned char> bytes = ox;
        memcpy(bytes.data() + bytes.size() - 17, &f, 4);
        bytes[bytes.size() - 13] = 0;
        std::unique_ptr<CObject> pObject(Load(bytes));
        COXGraph* pLoaded = dynamic_cast<COXGraph*>(pObject.get());
        ASSERT_NE(pLoaded, nullptr);
        EXPECT_EQ(pLoaded->GetBoxSize(), 0.05f);
        EXPECT_EQ(pLoaded->GetReversal(), 4);
        EXPECT_EQ(pLoaded->m_crUpColumn, 255u);
    }
    EXPECT_EQ(m_pGraph->GetGraphName(), CString("ＯＸ图"));
    EXPECT_EQ(m_pGraph->GetTitleColor(), 255u);
    EXPECT_EQ(m_pGraph->OnRealTimeData(1, nullptr, 7), 0);
    EXPECT_EQ(m_pGraph->OnRealTimeData2(1, nullptr, 7), 0);
}

TEST_F(OXGraphTest, ReadCacheDirectionByParity)
{
    std::vector<CPeriodRecord> bars;
    float fPrice = 10.0f;
    for (int i = 0; i < 10; i++)
    {
        // Alternate by half a unit: every record turns (10 boxes).
        float fHigh = i % 2 == 0 ? fPrice + 0.5f : fPrice;
        float fLow = i % 2 == 0 ? fPrice : fPrice - 0.5f;
        bars.push_back(Bar(T0 + i * 86400, fHigh, fLow, fLow, fHigh));
    }
    std::vector<std::vector<float>> g = Build(bars);
    ASSERT_EQ(g.size(), 10u);
    m_pGraph->m_fileCache.SetLength(0);
    m_pGraph->m_fileCache.Write(g_fGraphValueBuf, 160);
    for (int nLast : {-1, -2, -3, -4})
    {
        int n = nLast;
        WORD wCount = 3;
        BYTE byDirection = 9;
        ASSERT_NE(m_pGraph->ReadCache(7, 1440, &n, &wCount, &byDirection), nullptr);
        int k = 10 - (3 - nLast - 1);
        EXPECT_EQ(byDirection, k % 2 == 0 ? 1 : 0) << nLast;
        EXPECT_EQ(g_fGraphValueBuf[0], g[k][0]) << nLast;
    }
}

TEST_F(OXGraphTest, CrossesCirclesAndBars)
{
    m_pGraph->m_rectPlot = CRect(10, 390, 590, 10);
    m_pGraph->m_fMaxGraphValue = 20.0f;
    m_pGraph->m_fMinGraphValue = 10.0f; // 38 units a currency unit
    m_pGraph->m_fBarWidth = 6.0f;
    const COLORREF kBack = RGB(255, 255, 255);
    struct Case
    {
        float s, e, w;
        BOOL bMarks;
        COLORREF crExpected;
    } cases[] = {
        {11.0f, 12.0f, 6.0f, TRUE, RGB(255, 0, 0)},  // rising: crosses in the up colour
        {12.0f, 11.0f, 6.0f, TRUE, RGB(0, 255, 0)},  // falling: circles in the down colour
        {11.0f, 12.0f, 20.0f, TRUE, RGB(255, 0, 0)}, // wide: narrowed squares
        {11.0f, 12.0f, 6.0f, FALSE, RGB(255, 0, 0)}, // plain bars
        {12.0f, 11.0f, 6.0f, FALSE, RGB(0, 255, 0)},
    };
    for (const Case& c : cases)
    {
        CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
        m_pPane->PrepareDC(&canvas.m_dc);
        m_pGraph->m_fBarWidth = c.w;
        m_pGraph->m_bMarks = (BYTE)c.bMarks;
        float group[4] = {c.s, c.e, 0, 0};
        m_pGraph->DrawRecord(&canvas.m_dc, 100.0f, group, 0);
        CRect bounds;
        int nCount = canvas.CountNot(kBack, &bounds);
        ASSERT_GT(nCount, 0) << c.s << " " << c.w << " " << c.bMarks;
        for (int y = bounds.top; y < bounds.bottom; y++)
            for (int x = bounds.left; x < bounds.right; x++)
            {
                COLORREF cr = canvas.Pixel(x, y);
                ASSERT_TRUE(cr == kBack || cr == c.crExpected) << x << "," << y;
            }
        // 38 units of value: six boxes of 6 units, 36 high (+1 for the circles' growth).
        EXPECT_GE(bounds.Height(), 36);
        EXPECT_LE(bounds.Height(), 39);
        EXPECT_LE(bounds.Width(), 8); // narrowed to 6 units when wide
        if (c.bMarks && c.s < c.e)
        {
            // A cross: its middle row has pixels at two places (the two strokes) in the first box.
            EXPECT_GE(nCount, 6 * 6);
        }
    }
    // Equal start and end: opposite the previous column (falling drawn before → rising now).
    CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    m_pGraph->m_bMarks = 1;
    m_pGraph->m_fBarWidth = 6.0f;
    m_pGraph->m_byDirection = 0;
    float flat[4] = {11.0f, 11.0f, 0, 0};
    m_pGraph->DrawRecord(&canvas.m_dc, 100.0f, flat, 0);
    EXPECT_EQ(m_pGraph->m_byDirection, 1);
    CRect bounds;
    ASSERT_GT(canvas.CountNot(kBack, &bounds), 0);
    for (int y = bounds.top; y < bounds.bottom; y++)
        for (int x = bounds.left; x < bounds.right; x++)
        {
            COLORREF cr = canvas.Pixel(x, y);
            ASSERT_TRUE(cr == kBack || cr == RGB(255, 0, 0)) << x << "," << y; // a cross in the up colour
        }
}

TEST_F(OXGraphTest, ValueTextGivesTheColumnsTimesAndValues)
{
    std::vector<std::vector<float>> g =
        Build({Bar(T0, 10.5f, 10.0f, 10.0f, 10.5f), Bar(T0 + 3 * 86400, 10.8f, 10.4f, 10.5f, 10.8f)});
    ASSERT_EQ(g.size(), 1u);
    m_pGraph->m_fileCache.SetLength(0);
    m_pGraph->m_fileCache.Write(g_fGraphValueBuf, 16);
    m_pGraph->m_nFirstIndex = -1;
    m_pGraph->m_nLastIndex = -1;
    m_pPane->m_nCursorBar = 0;
    CString strText;
    m_pGraph->GetValueText(nullptr, &strText);
    EXPECT_STREQ(strText, "从2024/1/1到2024/1/4 10.00 10.80");
    m_pPane->m_nPeriod = 5;
    strText.Empty();
    m_pGraph->GetValueText(nullptr, &strText);
    EXPECT_STREQ(strText, "从1/0:0到4/0:0 10.00 10.80");
}

namespace
{
// A point-and-figure chart over its own records in place of the history cache.
class CRecordsOX : public COXGraph
{
public:
    CRecordsOX(const CRect& rect, CGraphPane* pPane) : COXGraph(rect, pPane) {}
    std::vector<CPeriodRecord> m_records;
    int m_nBuilds = 0;
    void GetHeldRecords(int* pnPos, int* pnCount) override
    {
        *pnPos = -1;
        *pnCount = (int)m_records.size();
    }
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        int n = (int)m_records.size();
        int nCount = *pwCount < n ? *pwCount : n;
        *pwCount = (WORD)nCount;
        *pnLast = -1;
        return nCount > 0 ? &m_records[n - nCount] : nullptr;
    }
    void CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount) override
    {
        m_nBuilds++;
        COXGraph::CalcRecord(pRecords, pOut, nPeriod, pnIndex, nIndex, nCount);
    }
};
} // namespace

TEST_F(OXGraphTest, RebuiltWhenNotCurrentAndFromAdjustedPricesInExRightsMode)
{
    CRecordsOX ox(CRect(0, 400, 600, 0), m_pPane);
    ox.m_wDecimals = 2;
    ox.m_fBoxSize = 0.25f;
    ox.m_records = {Bar(T0, 10.0f, 9.0f, 9.0f, 10.0f), Bar(T0 + 86400, 10.0f, 10.0f, 10.0f, 10.0f),
                    Bar(T0 + 2 * 86400, 12.0f, 11.0f, 11.0f, 12.0f)};
    ox.m_nFirstIndex = -2;
    ox.m_nLastIndex = -1;
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    ox.ReadData(nullptr, 2, 1440, &fMax, &fMin);
    EXPECT_EQ(ox.m_nBuilds, 1);
    EXPECT_FLOAT_EQ(fMax, 12.0f + (12.0f - 9.0f) / 30);
    // Current: read back, not built again.
    ox.ReadData(nullptr, 2, 1440, &fMax, &fMin);
    EXPECT_EQ(ox.m_nBuilds, 1);
    // Another period, the dirty flag, the pane's reload flag: built again.
    ox.ReadData(nullptr, 2, 7200, &fMax, &fMin);
    EXPECT_EQ(ox.m_nBuilds, 2);
    m_pPane->m_bRecalcValues = TRUE;
    ox.ReadData(nullptr, 2, 7200, &fMax, &fMin);
    EXPECT_EQ(ox.m_nBuilds, 3);
    m_pPane->m_bRecalcValues = FALSE;

    // Unadjusted: one rising column 9.00 -> 12.00.
    int nLast = -1;
    WORD wCount = 3;
    ox.m_nFirstIndex = -3;
    ox.ReadData(nullptr, 3, 1440, &fMax, &fMin);
    EXPECT_EQ(ox.GetCachedGroups(), 1u);
    // Forward mode with one event between records 1 and 2: cash 10 per ten shares, previous close 10.00,
    // factor 0.9: record 1 falls to 8.99 (truncated), a turn of four boxes; record 2 turns back up.
    ox.m_wPowerGoodsId = ox.GetGoodsId();
    ox.m_wPowerNum = 1;
    ox.m_pPowerData = new PowerRecord[1];
    ox.m_pPowerData[0].m_tmExRights = T0 + 86400 + 3600;
    ox.m_pPowerData[0].m_fCash = 10.0f;
    m_pPane->m_byPowerMode = 1;
    m_pPane->m_bRecalcValues = TRUE; // the mode changed: the pane asks for a reload
    ox.ReadData(nullptr, 3, 1440, &fMax, &fMin);
    m_pPane->m_bRecalcValues = FALSE;
    ASSERT_EQ(ox.GetCachedGroups(), 3u);
    const float* p = ox.ReadCache(7, 1440, &nLast, &wCount, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p[0], 9.0f);
    EXPECT_FLOAT_EQ(p[1], 10.0f);
    EXPECT_NEAR(p[4], 8.99f, 0.011f);
    EXPECT_NEAR(p[5], 8.99f, 0.011f);
    EXPECT_FLOAT_EQ(p[8], 11.0f);
    EXPECT_FLOAT_EQ(p[9], 12.0f);
    EXPECT_EQ(ox.m_records[1].m_nLow, 1000); // the records stay as they are: a copy is adjusted
}

TEST_F(OXGraphTest, TimeAxisLabelsYearThenMonths)
{
    CRecordsOX ox(CRect(0, 400, 600, 0), m_pPane);
    ox.m_wDecimals = 2;
    // A turn on every record, ten days apart: one column per record.
    for (int i = 0; i < 40; i++)
    {
        float fLow = 10.0f, fHigh = 12.0f;
        ox.m_records.push_back(Bar(T0 + i * 10 * 86400, fHigh, fLow, i % 2 ? fHigh : fLow, i % 2 ? fLow : fHigh));
    }
    ox.m_rectPlot = CRect(10, 390, 590, 40);
    ox.m_nFirstIndex = -40;
    ox.m_nLastIndex = -1;
    ox.m_fBarWidth = 580.0f / 40;
    float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
    ox.ReadData(nullptr, 40, 1440, &fMax, &fMin);
    ASSERT_EQ(ox.GetCachedGroups(), 40u);
    ox.SetShowTimeAxis(TRUE);
    CDrawingRecorder recorder;
    CDC dc;
    dc.Attach(recorder.Begin());
    m_pPane->PrepareDC(&dc);
    int nResult = ox.DrawTimeAxis(&dc, nullptr, 0);
    dc.Detach();
    recorder.End();
    EXPECT_EQ(nResult, 2 * m_pPane->GetStyleValue(15) + 2);
    std::vector<std::string> texts = recorder.Texts();
    ASSERT_GE(texts.size(), 3u);
    // The first label gives year and month of its column's end time, the later ones months that change.
    EXPECT_EQ(texts[0].find('/'), 2u);
    int nPrevMonth = atoi(texts[0].substr(3).c_str());
    for (size_t i = 1; i < texts.size(); i++)
    {
        // A new year is written "yy/m" again, every other label is the month alone.
        size_t nSlash = texts[i].find('/');
        int nMonth = atoi(texts[i].c_str() + (nSlash == std::string::npos ? 0 : nSlash + 1));
        EXPECT_EQ(nSlash != std::string::npos, nMonth < nPrevMonth) << texts[i];
        EXPECT_NE(nMonth, nPrevMonth) << texts[i];
        nPrevMonth = nMonth;
    }
}

// Plain bars are filled per the pane's solid options: rising bars with the
// solid-rising option (never when printing), falling bars with the
// solid-falling option or when printing (black).
TEST_F(OXGraphTest, PlainBarsFilledPerTheSolidOptions)
{
    m_pGraph->m_rectPlot = CRect(10, 390, 590, 10);
    m_pGraph->m_fMaxGraphValue = 20.0f;
    m_pGraph->m_fMinGraphValue = 10.0f;
    m_pGraph->m_fBarWidth = 20.0f;
    m_pGraph->m_bMarks = 0;
    m_pGraph->m_crUpColumn = RGB(255, 0, 0);
    m_pGraph->m_crDownColumn = RGB(0, 255, 0);
    const COLORREF kBack = RGB(255, 255, 255);
    const struct Case
    {
        bool bRising;
        BYTE bSolidRise, bSolidFall;
        BOOL bPrinting;
        COLORREF crInside, crEdge;
    } cases[] = {
        {true, 1, 0, FALSE, RGB(255, 0, 0), RGB(255, 0, 0)},
        {true, 0, 1, FALSE, kBack, RGB(255, 0, 0)},
        {true, 1, 1, TRUE, kBack, RGB(0, 0, 0)},
        {false, 0, 1, FALSE, RGB(0, 255, 0), RGB(0, 255, 0)},
        {false, 1, 0, FALSE, kBack, RGB(0, 255, 0)},
        {false, 0, 0, TRUE, RGB(0, 0, 0), RGB(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bRising << (int)c.bSolidRise << (int)c.bSolidFall << c.bPrinting);
        m_pPane->m_bSolidRiseBars = c.bSolidRise;
        m_pPane->m_bSolidFallBars = c.bSolidFall;
        CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
        m_pPane->PrepareDC(&canvas.m_dc); // the screen's mapping: the printer's would scale the bar away
        canvas.m_dc.m_bPrinting = c.bPrinting;
        float group[4] = {c.bRising ? 11.0f : 13.0f, c.bRising ? 13.0f : 11.0f, 0, 0};
        m_pGraph->DrawRecord(&canvas.m_dc, 100.0f, group, 0);
        canvas.m_dc.m_bPrinting = FALSE;
        CRect bounds;
        ASSERT_GT(canvas.CountNot(kBack, &bounds), 0);
        EXPECT_GE(bounds.Width(), 18);
        EXPECT_GE(bounds.Height(), 70);
        EXPECT_EQ(canvas.Pixel(bounds.left, bounds.CenterPoint().y), c.crEdge);
        EXPECT_EQ(canvas.Pixel(bounds.CenterPoint().x, bounds.CenterPoint().y), c.crInside);
    }
    m_pPane->m_bSolidRiseBars = m_pPane->m_bSolidFallBars = 0;
}

namespace
{
// Alternating columns of 0.5 up and 0.3 down (box 0.1, reversal 3), written to the chart's cache.
void WriteAlternatingColumns(COXGraph* pGraph, int nColumns)
{
    std::vector<float> groups;
    float fPrice = 12.0f;
    for (int i = 0; i < nColumns; i++)
    {
        float fEnd = i % 2 == 0 ? fPrice + 0.5f : fPrice - 0.3f;
        groups.insert(groups.end(), {fPrice, fEnd, (float)T0, (float)T0});
        fPrice = fEnd;
    }
    pGraph->m_fileCache.SetLength(0);
    pGraph->m_fileCache.Write(groups.data(), (UINT)(groups.size() * sizeof(float)));
    pGraph->m_wCachedBars = nColumns;
    pGraph->m_bCacheBuilt = 1;
    pGraph->m_nFirstIndex = -nColumns;
    pGraph->m_nLastIndex = -1;
}
} // namespace

// The whole chart draws exactly what its columns drawn one by one draw, for
// columns narrower than a unit, narrow, boxed and wide, marks and plain bars.
TEST_F(OXGraphTest, TheWholeChartDrawsWhatItsColumnsDrawOneByOne)
{
    const int nColumns = 40;
    WriteAlternatingColumns(m_pGraph, nColumns);
    m_pGraph->m_rectPlot = CRect(10, 390, 590, 10);
    m_pGraph->m_fMaxGraphValue = m_pGraph->m_fMaxValue = 20.0f;
    m_pGraph->m_fMinGraphValue = m_pGraph->m_fMinValue = 10.0f;
    m_pPane->m_bSolidFallBars = 1;
    const COLORREF kBack = RGB(255, 255, 255);
    for (float w : {0.74f, 3.0f, 6.0f, 14.0f})
        for (BYTE bMarks : {1, 0})
        {
            SCOPED_TRACE(testing::Message() << w << " " << (int)bMarks);
            m_pGraph->m_fBarWidth = w;
            m_pGraph->m_bMarks = bMarks;
            CDibCanvas whole(kClientWidth, kClientHeight, kBack);
            m_pPane->PrepareDC(&whole.m_dc);
            CRect rcPlot = m_pGraph->m_rectPlot;
            m_pGraph->DrawPureGraph(&rcPlot, &whole.m_dc);
            ASSERT_GT(whole.CountNot(kBack), 0);

            CDibCanvas single(kClientWidth, kClientHeight, kBack);
            m_pPane->PrepareDC(&single.m_dc);
            single.m_dc.IntersectClipRect(&m_pGraph->m_rectPlot);
            std::vector<float> groups(4 * nColumns);
            m_pGraph->m_fileCache.SeekToBegin();
            m_pGraph->m_fileCache.Read(groups.data(), (UINT)(groups.size() * sizeof(float)));
            float x = (float)m_pGraph->m_rectPlot.left;
            for (int i = 0; i < nColumns; i++, x += w)
                m_pGraph->DrawRecord(&single.m_dc, x, &groups[4 * i], 0);
            EXPECT_TRUE(whole.Snapshot() == single.Snapshot());
            // Both directions are there, in their colours.
            int nUp = 0, nDown = 0;
            for (int y = 0; y < kClientHeight; y++)
                for (int x = 0; x < kClientWidth; x++)
                {
                    nUp += whole.Pixel(x, y) == m_pGraph->m_crUpColumn;
                    nDown += whole.Pixel(x, y) == m_pGraph->m_crDownColumn;
                }
            EXPECT_GT(nUp, 0);
            EXPECT_GT(nDown, 0);
        }
    m_pPane->m_bSolidFallBars = 0;
}

// Selection marks: a 5-unit square at the start value of every third column,
// inverted, so that a second drawing takes them off.
TEST_F(OXGraphTest, SelectionMarksOnEveryThirdColumnInvertedAndTakenOffAgain)
{
    const int nColumns = 10;
    WriteAlternatingColumns(m_pGraph, nColumns);
    m_pGraph->m_rectPlot = CRect(10, 390, 590, 10);
    m_pGraph->m_rectGraph = CRect(0, 400, 600, 0);
    m_pGraph->m_fMaxGraphValue = m_pGraph->m_fMaxValue = 20.0f;
    m_pGraph->m_fMinGraphValue = m_pGraph->m_fMinValue = 10.0f;
    m_pGraph->m_fBarWidth = 20.0f;
    const COLORREF kBack = RGB(255, 255, 255);
    CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    const std::vector<DWORD> before = canvas.Snapshot();
    m_pGraph->DrawHighlight(&canvas.m_dc);
    // Columns 0, 3, 6 and 9: four squares of 5 by 5 black (inverted white) pixels.
    EXPECT_EQ(canvas.CountNot(kBack), 4 * 25);
    std::vector<float> groups(4 * nColumns);
    m_pGraph->m_fileCache.SeekToBegin();
    m_pGraph->m_fileCache.Read(groups.data(), (UINT)(groups.size() * sizeof(float)));
    for (int i = 0; i < nColumns; i++)
    {
        CPoint pt((int)(m_pGraph->m_rectPlot.left + i * 20.0f), 0);
        AnalysisPoint value;
        value.m_fValue = groups[4 * i];
        POINT y = {0, 0};
        m_pGraph->ValueToY(&value, &y, 1, 2);
        pt.y = y.y;
        canvas.m_dc.LPtoDP(&pt);
        EXPECT_EQ(canvas.Pixel(pt.x, pt.y), i % 3 == 0 ? RGB(0, 0, 0) : kBack) << i;
    }
    m_pGraph->DrawHighlight(&canvas.m_dc);
    EXPECT_TRUE(canvas.Snapshot() == before);
    // Without columns, or without a range, nothing.
    m_pGraph->m_fMinValue = m_pGraph->m_fMaxValue;
    m_pGraph->DrawHighlight(&canvas.m_dc);
    EXPECT_TRUE(canvas.Snapshot() == before);
}

// The tip over a column gives its start and end, in days or in minutes by the
// period; the same screen point does not show it again.
TEST_F(OXGraphTest, TipOfTheColumnUnderThePointShownOncePerPoint)
{
    CChartTip* pTip = ShowWithChartTip();
    ASSERT_NE(nullptr, pTip);
    COXGraph::s_ptLastTip = CPoint(-1, -1);
    // Two columns: 10.00 up to 10.80 (1 to 4 January 2024, Beijing time), then down to 10.20.
    float groups[8] = {10.0f, 10.8f, (float)T0, (float)(T0 + 3 * 86400), 10.8f, 10.2f, (float)(T0 + 4 * 86400),
                       (float)(T0 + 5 * 86400)};
    // Times as floats lose their seconds: the file holds what the cache would.
    m_pGraph->m_fileCache.SetLength(0);
    m_pGraph->m_fileCache.Write(groups, sizeof(groups));
    m_pGraph->m_wCachedBars = 2;
    m_pGraph->m_nFirstIndex = -2;
    m_pGraph->m_nLastIndex = -1;
    m_pGraph->m_rectPlot = CRect(10, 390, 590, 10);
    m_pGraph->m_fMaxGraphValue = m_pGraph->m_fMaxValue = 11.0f;
    m_pGraph->m_fMinGraphValue = m_pGraph->m_fMinValue = 10.0f;
    m_pGraph->m_fBarWidth = 40.0f;
    auto Device = [&](CPoint pt) {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&pt);
        return pt;
    };
    auto Y = [&](float f) {
        AnalysisPoint value;
        value.m_fValue = f;
        POINT pt = {0, 0};
        m_pGraph->ValueToY(&value, &pt, 1, 2);
        return (int)pt.y;
    };
    auto Measure = [&](std::vector<CString> lines) {
        CClientDC dc(pTip);
        CFont* pOld = dc.SelectObject(&m_pPane->m_fontTip);
        CSize widest(0, 0);
        for (const CString& s : lines)
        {
            CSize size = dc.GetTextExtent(s, s.GetLength());
            if (size.cx > widest.cx)
                widest = size;
        }
        dc.SelectObject(pOld);
        return CSize(widest.cx + 3, (int)lines.size() * widest.cy + 1);
    };
    // Above both columns: no hit.
    EXPECT_FALSE(m_pGraph->ShowTip(Device(CPoint(10, Y(10.95f)))));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // Within column 0 (day period): year/month/day.
    const CPoint pt0 = Device(CPoint(12, Y(10.4f)));
    EXPECT_TRUE(m_pGraph->ShowTip(pt0));
    ASSERT_TRUE(pTip->IsWindowVisible());
    CRect rectTip;
    pTip->GetWindowRect(&rectTip);
    CSize expected = Measure({"OX图:\n", "从2024/1/1 10.00\n", "到2024/1/4 10.80"});
    EXPECT_EQ(rectTip.Size(), expected);
    CPoint ptScreen = pt0;
    m_pPane->ClientToScreen(&ptScreen);
    EXPECT_EQ(COXGraph::s_ptLastTip, ptScreen);
    // The same point: a hit, nothing shown again.
    pTip->ShowWindow(SW_HIDE);
    EXPECT_TRUE(m_pGraph->ShowTip(pt0));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // Column 1 in the minute period: day/hour:minute.
    m_pPane->m_nPeriod = 5;
    const CPoint pt1 = Device(CPoint(50, Y(10.5f)));
    EXPECT_TRUE(m_pGraph->ShowTip(pt1));
    ASSERT_TRUE(pTip->IsWindowVisible());
    pTip->GetWindowRect(&rectTip);
    expected = Measure({"OX图:\n", "从5/0:0 10.80\n", "到6/0:0 10.20"});
    EXPECT_EQ(rectTip.Size(), expected);
    // The switch off: a hit, no tip.
    pTip->ShowWindow(SW_HIDE);
    g_bShowChartTip = 0;
    EXPECT_TRUE(m_pGraph->ShowTip(Device(CPoint(50, Y(10.6f)))));
    EXPECT_FALSE(pTip->IsWindowVisible());
}
