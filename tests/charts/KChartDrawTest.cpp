// The K-line chart's drawing over the real history cache (bars written into
// the test's own history files): the window of records, drags, overlaid goods
// aligned by time, one bar on a recording device context, the highest and
// lowest labels, the highlight, the newest bar from live data, the colour and
// signal formulas through a recording formula store, and the texts and tips.
#include "ChartTestSupport.h"
#include "ChartTip.h"
#include "Clock.h"
#include "DulVolumeGraph.h"
#include "FormatHelpers.h"
#include "GdiTestSupport.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"
#include "ModelServices.h"
#include "ZoneTime.h"

#include <algorithm>
#include <math.h>
#include <string.h>

using namespace charttest;
using testsupport::DrawnItem;

namespace
{
// A formula store that records what the chart asks and writes flag patterns.
class CRecordingFormulaStore : public CFormulaStoreService
{
public:
    struct Call
    {
        std::string strName;
        int nCount;
        BYTE byKind;
        float fScale;
        bool bState;
        int nFlag;
        bool bParams;
        int nParams[4];
    };
    std::vector<Call> m_calls;
    // The byte the formula writes at index j of a series of its kind.
    BYTE (*m_pfnColour)(int j) = [](int j) { return (BYTE)(j % 2); };
    BYTE (*m_pfnSignal)(int j) = [](int j) { return (BYTE)(1 << (j % 5)); };

    const FormulaLineInfo* GetFormulaLines(LPCTSTR, WORD* pwCount, WORD*) override
    {
        *pwCount = 0;
        return NULL;
    }
    int GetIndexValue(LPCTSTR lpszName, const void*, void* pValues, int nCount, WORD, float fPriceScale, WORD*,
                      BYTE byKind, float* pfState, int nFlag, int* pnParams) override
    {
        Call call = {lpszName, nCount, byKind, fPriceScale, pfState != NULL, nFlag, pnParams != NULL, {}};
        if (pnParams != NULL)
            memcpy(call.nParams, pnParams, sizeof(call.nParams));
        m_calls.push_back(call);
        BYTE* pFlags = (BYTE*)pValues;
        for (int j = 0; j < nCount; j++)
            pFlags[j] = byKind == 3 ? m_pfnColour(j) : m_pfnSignal(j);
        return 1;
    }
};

// The logical y of a value on a graph's scale.
int YOf(CGraph* pGraph, float fValue)
{
    AnalysisPoint point;
    point.m_fValue = fValue;
    POINT pt = {0, 0};
    pGraph->ValueToY(&point, &pt, 1, 2);
    return pt.y;
}

class KLineFixture : public ChartFixture
{
protected:
    std::unique_ptr<historytest::ModelScope> m_model;
    std::unique_ptr<historytest::AppModeScope> m_mode;
    CFixedClockSource m_clock;
    CGraphDataMgr* m_pOldMgr = nullptr;
    BOOL m_bOldLocal = FALSE, m_bOldAsync = FALSE;
    std::vector<CPeriodRecord> m_days;
    CKChart* m_pChart = nullptr;

    void SetUp() override
    {
        ChartFixture::SetUp();
        m_model.reset(new historytest::ModelScope);
        m_mode.reset(new historytest::AppModeScope(APPMODE_OFFLINE));
        m_bOldLocal = g_bLocalBuffData;
        m_bOldAsync = g_bHisDataAsync;
        g_bLocalBuffData = TRUE;
        g_bHisDataAsync = FALSE;
        m_days = MakeBars(300, CZoneTime::MakeTime(2024, 1, 2, 0, 0, 0), 86400, 2000);
        // Real candles: open below the close on even bars, above on odd ones.
        for (size_t i = 0; i < m_days.size(); i++)
        {
            m_days[i].m_nOpen = m_days[i].m_nClose + (i % 2 == 0 ? -1 : 1);
            m_days[i].m_nHigh = m_days[i].m_nClose + 3;
            m_days[i].m_nLow = m_days[i].m_nClose - 3;
            m_days[i].m_nAmount = 500 + (int)i;
        }
        WriteBars(7, 1440, m_days);
        m_clock.SetUnixTime(m_days.back().m_time);
        AfxSetClockSource(&m_clock);
        m_pOldMgr = GpGraphDataMgr;
        GpGraphDataMgr = new CGraphDataMgr;
        m_pPane->m_nBarCount = 100;
        m_pChart = NewChart();
    }
    void TearDown() override
    {
        delete GpGraphDataMgr;
        GpGraphDataMgr = m_pOldMgr;
        AfxSetClockSource(nullptr);
        g_bLocalBuffData = m_bOldLocal;
        g_bHisDataAsync = m_bOldAsync;
        ChartFixture::TearDown(); // the pane deletes its graphs
        m_mode.reset();
        m_model.reset();
    }
    static void WriteBars(WORD wGoodsId, int nPeriod, const std::vector<CPeriodRecord>& bars)
    {
        CGraphData writer(wGoodsId, nPeriod);
        ASSERT_EQ(writer.AppendToFile(bars.data(), wGoodsId, nPeriod, (int)bars.size()), 1);
    }
    // A K-line of the pane's goods, drawn without axes, names or titles.
    CKChart* NewChart()
    {
        CKChart* pChart = new CKChart(CRect(0, 380, 600, 0), m_pPane);
        Plain(pChart);
        m_pPane->m_arGraphs.Add(pChart);
        return pChart;
    }
    static void Plain(CGraph* pGraph)
    {
        pGraph->m_bShowValueAxis = pGraph->m_bShowName = pGraph->m_bShowTimeAxis = 0;
        pGraph->m_bShowHGrid = pGraph->m_bShowVGrid = pGraph->m_bShowFrame = 0;
        pGraph->m_bShowPeriodTitle = 0;
    }
    void DrawOnce(CGraph* pGraph = nullptr)
    {
        testsupport::CDrawingRecorder recorder;
        Record(pGraph != nullptr ? pGraph : m_pChart, recorder);
    }
    // Device point of a logical one through the pane's mapping.
    CPoint ToDevice(CPoint pt)
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&pt);
        return pt;
    }
    // A two-way volume graph over goods 9: buy 300 + (i % nSteps) * 10, sell 200 a
    // bar, the first visible bar 10 and 10 (the range starts near 0); buy in
    // green, sell in red.
    CDulVolumeGraph* AddVolumeGraph(int nSteps)
    {
        for (size_t i = 0; i < m_days.size(); i++)
        {
            m_days[i].m_nOuterVolume = 300 + (int)i % nSteps * 10;
            m_days[i].m_nInnerVolume = 200;
        }
        m_days[300 - 91].m_nOuterVolume = m_days[300 - 91].m_nInnerVolume = 10;
        WriteBars(9, 1440, m_days);
        m_pPane->m_wGoodsId = 9;
        m_pPane->m_crRise = RGB(255, 0, 0);
        m_pPane->m_crFall = RGB(0, 200, 0);
        CDulVolumeGraph* pVolume = new CDulVolumeGraph(CRect(0, 380, 600, 0), m_pPane);
        Plain(pVolume);
        m_pPane->m_arGraphs.Add(pVolume);
        return pVolume;
    }
    // The history cache's newest record block of the pane's goods and period.
    BYTE* NewestBlock(WORD wGoodsId = 7)
    {
        CGraphData* pData = GpGraphDataMgr->FindData(wGoodsId, m_pPane->m_nPeriod);
        if (pData == nullptr)
            pData = GpGraphDataMgr->AddData(wGoodsId, m_pPane->m_nPeriod);
        return pData != nullptr ? pData->m_pLastRecord : nullptr;
    }
};
} // namespace

// ---- The window of records ------------------------------------------------------------------------

TEST_F(KLineFixture, WindowOfRecordsAskedAndHeld)
{
    // First draw: (100 + 2) * 9 / 10 records ending at the newest.
    m_pChart->m_rectPlot.SetRectEmpty();
    DrawOnce();
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, 91);
    EXPECT_EQ(m_pChart->m_nRecordPos, -1);
    EXPECT_EQ(m_pChart->m_pRecords[0].m_time, m_days[300 - 91].m_time);
    EXPECT_EQ(m_pChart->m_pRecords[90].m_time, m_days.back().m_time);
    EXPECT_EQ(m_pChart->m_nFirstIndex, -91);
    EXPECT_EQ(m_pChart->m_tmAdjustFrom.GetTime(), m_days[300 - 91].m_time);

    // A bar count of 1: two records.
    CKChart* pOne = NewChart();
    m_pPane->m_nBarCount = 1;
    DrawOnce(pOne);
    EXPECT_EQ(pOne->m_iCurrentScreenDataCount, 2);
    m_pPane->m_nBarCount = 100;

    // Following the newest: the window of the bar count from the first record.
    m_pChart->m_nFirstIndex = -150;
    m_pChart->m_nLastIndex = -60;
    DrawOnce();
    EXPECT_EQ(m_pChart->m_nLastIndex, -50);
    EXPECT_EQ(m_pChart->m_iCurrentScreenDataCount, 101);
    EXPECT_EQ(m_pChart->m_pRecords[0].m_time, m_days[150].m_time);
    EXPECT_EQ(m_pChart->m_pRecords[100].m_time, m_days[250].m_time);
    // Not following: the window stays where it is.
    m_pChart->m_bFollowNewest = 0;
    m_pChart->m_nFirstIndex = -200;
    m_pChart->m_nLastIndex = -181;
    DrawOnce();
    EXPECT_EQ(m_pChart->m_iCurrentScreenDataCount, 20);
    EXPECT_EQ(m_pChart->m_pRecords[0].m_time, m_days[100].m_time);
}

TEST_F(KLineFixture, HorizontalDragsInWholeBars)
{
    m_pChart->m_nFirstIndex = -150;
    DrawOnce();
    const float w = m_pChart->m_fBarWidth;
    ASSERT_GT(w, 1.0f);
    struct Case
    {
        const char* what;
        int nFirst;
        float fBars;
        int nFirstAfter;
    } cases[] = {
        {"2.5 bars to the left: two bars on", -150, -2.5f, -148},
        {"0.9 bars: nothing", -150, -0.9f, -150},
        {"three bars back", -150, 3.2f, -153},
        {"past the newest: stops at the newest", -3, -10.0f, -1},
    };
    auto dayOf = [&](INT32 nTime) {
        for (size_t i = 0; i < m_days.size(); i++)
            if (m_days[i].m_time == nTime)
                return (int)i;
        return -1;
    };
    for (const Case& c : cases)
    {
        // Where the window starts without a drag, then with one.
        m_pChart->m_nFirstIndex = c.nFirst;
        DrawOnce();
        ASSERT_GT(m_pChart->m_iCurrentScreenDataCount, 0) << c.what;
        const int nDayBefore = dayOf(m_pChart->m_pRecords[0].m_time);
        m_pChart->m_nFirstIndex = c.nFirst;
        m_pChart->m_sizeGraphOffset.cx = (int)lroundf(c.fBars * w);
        const int nPendingBefore = m_pChart->m_sizeGraphOffset.cx;
        DrawOnce();
        EXPECT_EQ(m_pChart->m_nFirstIndex, c.nFirstAfter) << c.what;
        ASSERT_GT(m_pChart->m_iCurrentScreenDataCount, 0) << c.what;
        EXPECT_EQ(dayOf(m_pChart->m_pRecords[0].m_time), nDayBefore + c.nFirstAfter - c.nFirst) << c.what;
        // The pixels left over go once a bar was scrolled; otherwise they wait.
        EXPECT_EQ(m_pChart->m_sizeGraphOffset.cx, c.nFirstAfter == c.nFirst ? nPendingBefore : 0) << c.what;
        m_pChart->m_sizeGraphOffset.cx = 0;
    }

    // A first draw (no bar width yet) with a drag pending: the drag waits, nothing faults.
    CKChart* pFresh = NewChart();
    pFresh->m_rectPlot.SetRectEmpty();
    pFresh->m_sizeGraphOffset.cx = 75;
    DrawOnce(pFresh);
    EXPECT_EQ(pFresh->m_sizeGraphOffset.cx, 75);
    EXPECT_EQ(pFresh->m_iCurrentScreenDataCount, 91);
    EXPECT_EQ(pFresh->m_nFirstIndex, -91);
}

// ---- Records: ex-rights and overlaid goods --------------------------------------------------------

TEST_F(KLineFixture, OverlaidGoodsAlignedToTheBarsByTime)
{
    // Goods 8: the same days with some missing (the first visible one and two
    // later ones), its times 20 seconds later, its prices 500 higher.
    m_pChart->m_rectPlot.SetRectEmpty();
    DrawOnce();
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, 91);
    const int nFirstDay = 300 - 91;
    std::vector<CPeriodRecord> other;
    const std::vector<int> missing = {nFirstDay, nFirstDay + 10, nFirstDay + 11, 298};
    for (int i = 0; i < 300; i++)
    {
        if (std::find(missing.begin(), missing.end(), i) != missing.end())
            continue;
        CPeriodRecord r = m_days[i];
        r.m_time += 20;
        r.m_nOpen += 500;
        r.m_nHigh += 500;
        r.m_nLow += 500;
        r.m_nClose += 500;
        other.push_back(r);
    }
    WriteBars(8, 1440, other);
    for (BYTE byMode : {SCALE_LINEAR, SCALE_PERCENT})
    {
        CKChart* pOverlay = new CKChart(0, 8, CRect(0, 380, 600, 0), m_pPane, 0.0f);
        Plain(pOverlay);
        m_pChart->AddOverlay(pOverlay);
        m_pChart->m_byScaleMode = byMode;
        DrawOnce();
        ASSERT_EQ(pOverlay->m_iCurrentScreenDataCount, 91) << (int)byMode;
        const int D = byMode == SCALE_LINEAR ? 0 : (int)pOverlay->m_fOverlayOffset;
        for (int i = 0; i < 91; i++)
        {
            const CPeriodRecord& r = pOverlay->m_pRecords[i];
            int nDay = nFirstDay + i;
            bool bMissing = std::find(missing.begin(), missing.end(), nDay) != missing.end();
            EXPECT_EQ(r.m_byInvalid != 0, bMissing) << "bar " << i << " mode " << (int)byMode;
            if (!bMissing)
            {
                // (the cache may drop the seconds of day bars)
                EXPECT_TRUE(r.m_time >= m_days[nDay].m_time && r.m_time <= m_days[nDay].m_time + 20) << i;
                EXPECT_EQ(r.m_nOpen, m_days[nDay].m_nOpen + 500 + D) << i;
            }
        }
        if (byMode == SCALE_PERCENT)
        {
            // The first open of each coincides (the overlay's first record is a gap: its next one).
            EXPECT_FLOAT_EQ(pOverlay->m_fOverlayOffset,
                            (float)(m_days[nFirstDay].m_nOpen - (m_days[nFirstDay + 1].m_nOpen + 500)));
        }
        EXPECT_EQ(pOverlay->m_nFirstIndex, m_pChart->m_nFirstIndex);
        EXPECT_EQ(pOverlay->m_nLastIndex, m_pChart->m_nLastIndex);
        m_pChart->m_arrOverlays.RemoveAll();
        delete pOverlay;
    }
}

TEST_F(KLineFixture, OverlayOfMinuteBarsAndSameScaleAxis)
{
    m_pPane->m_nPeriod = 5;
    std::vector<CPeriodRecord> minutes = MakeBars(40, CZoneTime::MakeTime(2024, 3, 4, 9, 0, 0), 300, 3000);
    WriteBars(7, 5, minutes);
    std::vector<CPeriodRecord> other;
    for (int i = 0; i < 40; i++)
        if (i != 5)
        {
            CPeriodRecord r = minutes[i];
            r.m_nClose += 7;
            other.push_back(r);
        }
    WriteBars(8, 5, other);
    m_clock.SetUnixTime(minutes.back().m_time);
    m_pPane->m_nBarCount = 50;
    CKChart* pOverlay = new CKChart(0, 8, CRect(0, 380, 600, 0), m_pPane, 0.0f);
    Plain(pOverlay);
    pOverlay->m_bShowValueAxis = 1;
    pOverlay->m_bSameScaleOverlay = 1;
    m_pChart->AddOverlay(pOverlay);
    m_pChart->m_rectPlot.SetRectEmpty();
    DrawOnce();
    const int nCount = m_pChart->m_iCurrentScreenDataCount;
    ASSERT_GT(nCount, 30);
    ASSERT_EQ(pOverlay->m_iCurrentScreenDataCount, nCount);
    int nGaps = 0;
    for (int i = 0; i < nCount; i++)
    {
        bool bGap = m_pChart->m_pRecords[i].m_time / 60 == minutes[5].m_time / 60;
        nGaps += bGap;
        EXPECT_EQ(pOverlay->m_pRecords[i].m_byInvalid != 0, bGap) << i;
        if (!bGap)
        {
            EXPECT_EQ(pOverlay->m_pRecords[i].m_time / 60, m_pChart->m_pRecords[i].m_time / 60) << i;
        }
    }
    EXPECT_EQ(nGaps, 1);
    // A same-scale overlay gets its value axis at the right, without a grid.
    EXPECT_TRUE(pOverlay->IsValueAxisRight());
    EXPECT_EQ(pOverlay->m_bShowHGrid, 0);
}

// ---- One bar --------------------------------------------------------------------------------------

TEST_F(KLineFixture, OneBarOnARecordingDeviceContext)
{
    const COLORREF kUp = RGB(255, 0, 0), kDown = RGB(0, 255, 0), kFlat = RGB(255, 255, 255);
    m_pChart->m_crUp = kUp;
    m_pChart->m_crDown = kDown;
    m_pChart->m_crFlat = kFlat;
    struct Case
    {
        const char* what;
        int nDirection;
        float fWidth;
        int yOpen, yClose;
        int nScreen; // 0 screen, 1 colour print, 2 plain print
        BYTE bSolid;
        DrawnItem::Kind body; // rectangle, polyline (outline), line, pixel
    } cases[] = {
        {"rising, wide and tall, hollow", 1, 10.0f, 100, 120, 0, 0, DrawnItem::rectangle},
        {"rising, solid", 1, 10.0f, 100, 120, 0, 1, DrawnItem::rectangle},
        {"falling, solid", -1, 10.0f, 120, 100, 0, 1, DrawnItem::rectangle},
        {"falling, hollow", -1, 10.0f, 120, 100, 0, 0, DrawnItem::rectangle},
        {"rising, low body: outline", 1, 10.0f, 100, 102, 0, 0, DrawnItem::polyline},
        {"falling, narrow body: outline", -1, 3.0f, 120, 100, 0, 0, DrawnItem::polyline},
        {"rising, thin body: a line", 1, 1.0f, 100, 120, 0, 0, DrawnItem::line},
        {"falling, thin and low: a pixel", -1, 1.0f, 101, 100, 0, 0, DrawnItem::pixel},
        {"unchanged, wide: a line", 0, 10.0f, 110, 110, 0, 0, DrawnItem::line},
        {"unchanged, thin: a pixel", 0, 1.0f, 110, 110, 0, 0, DrawnItem::pixel},
        {"rising hollow, colour print: filled", 1, 10.0f, 100, 120, 1, 0, DrawnItem::rectangle},
        {"falling, plain print: black", -1, 10.0f, 120, 100, 2, 1, DrawnItem::rectangle},
    };
    const int yHigh = 140, yLow = 80;
    const float x = 200.0f;
    for (const Case& c : cases)
    {
        m_pChart->m_fBarWidth = c.fWidth;
        m_pPane->m_bSolidRiseBars = m_pPane->m_bSolidFallBars = c.bSolid;
        m_pPane->m_bColorPrint = c.nScreen == 1;
        testsupport::CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        dc.m_bPrinting = c.nScreen != 0;
        const float h = (c.fWidth + 0.5f) / 2;
        m_pChart->DrawBar(&dc, c.yOpen, yHigh, yLow, c.yClose, x, h, c.nDirection, -1);
        dc.Detach();
        recorder.End();

        const int left = (int)(x - h), right = left + (int)c.fWidth - 1, m = (left + (int)c.fWidth + left + 1) / 2;
        const COLORREF K = c.nScreen == 2 ? RGB(0, 0, 0) : (c.nDirection > 0 ? kUp : (c.nDirection < 0 ? kDown : kFlat));
        const int yTop = c.nDirection < 0 ? c.yOpen : c.yClose, yBottom = c.nDirection < 0 ? c.yClose : c.yOpen;
        std::vector<DrawnItem> items;
        for (const DrawnItem& item : recorder.Items())
            if (item.kind != DrawnItem::text && item.kind != DrawnItem::fill)
                items.push_back(item);
        // The body first, then the two shadows (lines of two points).
        ASSERT_EQ(items.size(), 3u) << c.what;
        const DrawnItem& body = items[0];
        DrawnItem::Kind kind = body.kind;
        if (kind == DrawnItem::polyline && body.points.size() == 2)
            kind = DrawnItem::line;
        EXPECT_EQ(kind, c.body) << c.what;
        switch (c.body)
        {
        case DrawnItem::rectangle:
            EXPECT_EQ(body.rect.left, left + 1) << c.what;
            // The metafile keeps the box with its right and far edge inside.
            EXPECT_EQ(body.rect.right, right) << c.what;
            EXPECT_EQ(std::min(body.rect.top, body.rect.bottom), yBottom) << c.what;
            EXPECT_EQ(std::max(body.rect.top, body.rect.bottom), yTop) << c.what;
            {
                bool bFilled = c.bSolid || c.nScreen == 1;
                EXPECT_EQ(body.nBrushStyle, bFilled ? BS_SOLID : BS_NULL) << c.what;
                if (bFilled)
                {
                    EXPECT_EQ(body.crBrush, K) << c.what;
                }
            }
            break;
        case DrawnItem::polyline:
            ASSERT_EQ(body.points.size(), 5u) << c.what;
            EXPECT_EQ(body.points[0].x, left + 1) << c.what;
            EXPECT_EQ(body.points[0].y, yBottom + 1) << c.what;
            EXPECT_EQ(body.points[2].x, right) << c.what;
            EXPECT_EQ(body.points[2].y, yTop) << c.what;
            break;
        case DrawnItem::line:
            if (c.nDirection == 0)
            {
                EXPECT_EQ(body.points[0].x, left + 1) << c.what;
                EXPECT_EQ(body.points[1].x, right + 1) << c.what;
                EXPECT_EQ(body.points[1].y, c.yClose) << c.what;
            }
            else
            {
                EXPECT_EQ(body.points[0].x, m) << c.what;
                EXPECT_EQ(body.points[0].y, yTop) << c.what;
                EXPECT_EQ(body.points[1].y, yBottom - 1) << c.what;
            }
            break;
        case DrawnItem::pixel:
            EXPECT_EQ(body.points[0].x, m) << c.what;
            EXPECT_EQ(body.points[0].y, c.nDirection == 0 ? c.yClose : yTop) << c.what;
            EXPECT_EQ(body.crText, K) << c.what;
            break;
        default:
            break;
        }
        if (c.body != DrawnItem::pixel)
        {
            EXPECT_EQ(body.crPen, K) << c.what;
            EXPECT_EQ(body.nPenWidth, c.nScreen == 2 ? 1 : 0) << c.what;
        }
        // Shadows: from the high to the body's top, from the low to one above its bottom.
        const int yShadowTop = c.nDirection == 0 ? c.yClose : yTop;
        const int yShadowBottom = c.nDirection == 0 ? c.yOpen : yBottom;
        EXPECT_EQ(items[1].points[0].x, m) << c.what;
        EXPECT_EQ(items[1].points[0].y, yHigh) << c.what;
        EXPECT_EQ(items[1].points[1].y, yShadowTop) << c.what;
        EXPECT_EQ(items[2].points[0].y, yLow) << c.what;
        EXPECT_EQ(items[2].points[1].y, yShadowBottom + 1) << c.what;
        EXPECT_EQ(items[2].crPen, K) << c.what;
    }
}

TEST_F(KLineFixture, HighestAndLowestLabels)
{
    // The lowest low on the first visible bar (near the left edge), the highest high on the last.
    m_days[300 - 91].m_nLow = 1000;
    m_days[299].m_nHigh = 5000;
    WriteBars(9, 1440, m_days);
    m_pPane->m_wGoodsId = 9;
    m_pChart->m_wDecimals = 0;
    DrawOnce();
    testsupport::CDrawingRecorder recorder;
    Record(m_pChart, recorder);
    const CRect& plot = m_pChart->m_rectPlot;
    const float xFirst = (float)plot.left, xLast = plot.left + 90 * m_pChart->m_fBarWidth;

    CFont font;
    font.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
    CClientDC dc(m_pPane);
    CFont* pOld = dc.SelectObject(&font);
    CSize digit = dc.GetTextExtent("5", 1), arrow = dc.GetTextExtent("->", 2);
    dc.SelectObject(pOld);

    const DrawnItem* pHigh = recorder.FindText("5000->");
    ASSERT_NE(pHigh, nullptr);
    EXPECT_EQ(pHigh->points[0].x, (int)(xLast - 4 * digit.cx - arrow.cx));
    EXPECT_EQ(pHigh->points[0].y, YOf(m_pChart, 5000.0f) + (int)(digit.cy * 0.6));
    EXPECT_EQ(pHigh->crText, m_pPane->m_crIndicatorName);
    const DrawnItem* pLow = recorder.FindText("<-1000");
    ASSERT_NE(pLow, nullptr);
    EXPECT_EQ(pLow->points[0].x, (int)xFirst);
}

// The body puts back what its bars and labels change (it keeps them by
// itself, not by a saved state): the clipping, the current position, the
// text colours and mode, the pen, brush and font.
TEST_F(KLineFixture, BodyLeavesTheDrawingStateAsItFoundIt)
{
    m_days[299].m_nHigh = 5000;
    WriteBars(9, 1440, m_days);
    m_pPane->m_wGoodsId = 9;
    m_pChart->m_wDecimals = 0;
    DrawOnce();
    CDibCanvas canvas(kClientWidth, kClientHeight);
    CDC& dc = canvas.m_dc;
    m_pPane->PrepareDC(&dc);
    CRect rectClip(10, 390, 590, 10); // logical, y upwards
    dc.IntersectClipRect(&rectClip);
    CRect boxBefore;
    dc.GetClipBox(&boxBefore);
    dc.MoveTo(7, 11);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkColor(RGB(4, 5, 6));
    dc.SetBkMode(OPAQUE);
    const HGDIOBJ hPen = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_PEN);
    const HGDIOBJ hBrush = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_BRUSH);
    const HGDIOBJ hFont = ::GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT);

    CRect rectBody = m_pChart->m_rectBody;
    m_pChart->DrawPureGraph(&rectBody, &dc);
    ASSERT_TRUE(m_pChart->m_bLabelsDrawn); // the labels changed the text colours
    EXPECT_GT(canvas.CountColor(m_pPane->m_crIndicatorName), 0);

    CRect boxAfter;
    dc.GetClipBox(&boxAfter);
    EXPECT_EQ(boxAfter, boxBefore);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(7, 11));
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetBkColor(), RGB(4, 5, 6));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(::GetCurrentObject(dc.GetSafeHdc(), OBJ_PEN), hPen);
    EXPECT_EQ(::GetCurrentObject(dc.GetSafeHdc(), OBJ_BRUSH), hBrush);
    EXPECT_EQ(::GetCurrentObject(dc.GetSafeHdc(), OBJ_FONT), hFont);
}

// ---- Highlight ------------------------------------------------------------------------------------

TEST_F(KLineFixture, HighlightDrawnTwiceLeavesThePixels)
{
    DrawOnce();
    CDibCanvas canvas(kClientWidth, kClientHeight, RGB(10, 20, 30));
    m_pPane->PrepareDC(&canvas.m_dc);
    m_pChart->DrawPureGraph(&m_pChart->m_rectGraph, &canvas.m_dc);
    std::vector<DWORD> before = canvas.Snapshot();
    m_pChart->DrawHighlight(&canvas.m_dc);
    std::vector<DWORD> marked = canvas.Snapshot();
    EXPECT_NE(marked, before);
    m_pChart->DrawHighlight(&canvas.m_dc);
    EXPECT_EQ(canvas.Snapshot(), before);
}

// ---- The newest bar from live data ----------------------------------------------------------------

TEST_F(KLineFixture, NewestBarAppendedOrReplaced)
{
    DrawOnce();
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, 91);
    BYTE* pBlock = NewestBlock();
    ASSERT_NE(pBlock, nullptr);

    // A change of the newest bar replaces it; both ends of the range may move.
    CPeriodRecord newest = m_days.back();
    newest.m_nHigh = 9000;
    newest.m_nLow = 10;
    newest.m_byFlags = 0;
    memcpy(pBlock, &newest, sizeof(newest));
    float fMax = 3000.0f, fMin = 1000.0f;
    const float* pValues = (const float*)m_pChart->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7);
    ASSERT_NE(pValues, nullptr);
    EXPECT_EQ(m_pChart->m_iCurrentScreenDataCount, 91);
    EXPECT_EQ(m_pChart->m_pRecords[90].m_nHigh, 9000);
    EXPECT_FLOAT_EQ(pValues[0], (float)newest.m_nOpen);
    EXPECT_FLOAT_EQ(pValues[1], 9000.0f);
    EXPECT_FLOAT_EQ(pValues[2], 10.0f);
    EXPECT_FLOAT_EQ(pValues[3], (float)newest.m_nClose);
    EXPECT_FLOAT_EQ(fMax, 9000.0f);
    EXPECT_FLOAT_EQ(fMin, 10.0f);

    // A new bar (the untouched flag) is appended.
    CPeriodRecord next = newest;
    next.m_time += 86400;
    next.m_byFlags = PERIOD_FLAG_UNTOUCHED;
    memcpy(pBlock, &next, sizeof(next));
    fMax = 10000.0f, fMin = 0.0f;
    ASSERT_NE(m_pChart->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7), nullptr);
    EXPECT_EQ(m_pChart->m_iCurrentScreenDataCount, 92);
    EXPECT_EQ(m_pChart->m_pRecords[91].m_time, next.m_time);
    EXPECT_EQ(m_pChart->m_pRecords[90].m_time, newest.m_time); // a day bar keeps its time
}

TEST_F(KLineFixture, NewBarRoundsThePreviousTimeOnMinuteCharts)
{
    struct Case
    {
        int nPeriod;
        int nMinuteAfter;
    } cases[] = {{15, 0}, {5, 7}, {1440, 7}, {30, 0}};
    for (const Case& c : cases)
    {
        m_pPane->m_nPeriod = c.nPeriod;
        CKChart* pChart = NewChart();
        CPeriodRecord held = m_days[0];
        held.m_time = CZoneTime::MakeTime(2024, 3, 4, 10, 7, 31);
        pChart->m_pRecords = (CPeriodRecord*)malloc(sizeof(CPeriodRecord));
        *pChart->m_pRecords = held;
        pChart->m_iCurrentScreenDataCount = 1;
        BYTE* pBlock = NewestBlock();
        ASSERT_NE(pBlock, nullptr);
        CPeriodRecord next = held;
        next.m_time = CZoneTime::MakeTime(2024, 3, 4, 10, 15, 0);
        next.m_byFlags = PERIOD_FLAG_UNTOUCHED;
        memcpy(pBlock, &next, sizeof(next));
        float fMax = 0.0f, fMin = 1e9f;
        ASSERT_NE(pChart->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7), nullptr) << c.nPeriod;
        ASSERT_EQ(pChart->m_iCurrentScreenDataCount, 2);
        CTime t = pChart->m_pRecords[0].GetTime();
        EXPECT_EQ(t.GetHour(), 10) << c.nPeriod;
        EXPECT_EQ(t.GetMinute(), c.nMinuteAfter) << c.nPeriod;
        EXPECT_EQ(t.GetSecond(), c.nMinuteAfter == 7 ? 31 : 0) << c.nPeriod;
    }
}

TEST_F(KLineFixture, NewestBarOfAnOverlayWithoutRecordAndOfAnEmptyChart)
{
    DrawOnce();
    // An overlay whose goods has no record at the newest time: a gap, nothing returned.
    CKChart* pOverlay = new CKChart(0, 8, CRect(0, 380, 600, 0), m_pPane, 0.0f);
    m_pChart->AddOverlay(pOverlay);
    DrawOnce();
    ASSERT_EQ(pOverlay->m_iCurrentScreenDataCount, 91);
    BYTE* pBlock = NewestBlock();
    CPeriodRecord next = m_days.back();
    next.m_time += 86400;
    next.m_byFlags = PERIOD_FLAG_UNTOUCHED;
    memcpy(pBlock, &next, sizeof(next));
    float fMax = 0.0f, fMin = 1e9f;
    EXPECT_EQ(pOverlay->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7), nullptr);
    EXPECT_EQ(pOverlay->m_iCurrentScreenDataCount, 92);
    EXPECT_NE(pOverlay->m_pRecords[91].m_byInvalid, 0);
    EXPECT_FLOAT_EQ(fMax, 0.0f);

    // A chart without records draws itself whole and returns nothing.
    CKChart* pEmpty = NewChart();
    ASSERT_EQ(pEmpty->m_pRecords, nullptr);
    EXPECT_EQ(pEmpty->UpdateNewestRecord(1, NULL, &fMax, &fMin, 7), nullptr);
    EXPECT_EQ(pEmpty->m_iCurrentScreenDataCount, 91);
}

// ---- Colour and signal formulas -------------------------------------------------------------------

TEST_F(KLineFixture, FormulasAskedOverTheLongerSeries)
{
    CRecordingFormulaStore store;
    CFormulaStoreService* pOldStore = GpFormulaStoreService;
    GpFormulaStoreService = &store;
    const int p4[4] = {9, 3, 3, 0}, images[3] = {0, 5, 5};
    ASSERT_TRUE(m_pChart->SetColourFormula("Velpa"));
    ASSERT_TRUE(m_pChart->SetSignalFormula("QvxProm", p4, images));
    m_pChart->m_wDecimals = 2;
    m_pChart->m_rectPlot.SetRectEmpty();
    m_pChart->m_crUp = RGB(1, 2, 3);
    DrawOnce();
    ASSERT_EQ(store.m_calls.size(), 2u);
    for (const auto& call : store.m_calls)
    {
        EXPECT_EQ(call.nCount, 91 + 100);
        EXPECT_FALSE(call.bState);
        EXPECT_EQ(call.nFlag, 1);
        EXPECT_FLOAT_EQ(call.fScale, 100.0f);
    }
    EXPECT_EQ(store.m_calls[0].strName, "Velpa");
    EXPECT_EQ(store.m_calls[0].byKind, 3);
    EXPECT_FALSE(store.m_calls[0].bParams);
    EXPECT_EQ(store.m_calls[1].strName, "QvxProm");
    EXPECT_EQ(store.m_calls[1].byKind, 2);
    ASSERT_TRUE(store.m_calls[1].bParams);
    EXPECT_EQ(std::vector<int>(store.m_calls[1].nParams, store.m_calls[1].nParams + 4), std::vector<int>(p4, p4 + 4));
    // Visible bar i reads the byte of series index J + i, J = 100.
    ASSERT_NE(m_pChart->m_pColourFlags, nullptr);
    ASSERT_NE(m_pChart->m_pSignalFlags, nullptr);
    EXPECT_EQ(m_pChart->m_nFlagFirst, 0);
    EXPECT_EQ(m_pChart->m_nFlagEnd, 91);
    for (int i = 0; i < 91; i++)
    {
        EXPECT_EQ(m_pChart->m_pColourFlags[i], (100 + i) % 2) << i;
        EXPECT_EQ(m_pChart->m_pSignalFlags[i], 1 << ((100 + i) % 5)) << i;
    }

    // The bodies: red where the colour formula marks the bar, cyan elsewhere, whatever the direction.
    testsupport::CDrawingRecorder recorder;
    Record(m_pChart, recorder);
    int nRed = 0, nCyan = 0, nOther = 0;
    for (const DrawnItem& item : recorder.Items())
        if (item.kind == DrawnItem::rectangle || (item.kind == DrawnItem::polyline && item.points.size() == 5))
            (item.crPen == RGB(255, 0, 0) ? nRed : item.crPen == RGB(0, 255, 255) ? nCyan : nOther)++;
    EXPECT_EQ(nOther, 0);
    EXPECT_EQ(nRed, 45);
    EXPECT_EQ(nCyan, 46);
    // The live bar keeps the plain colours.
    testsupport::CDrawingRecorder live;
    CDC dc;
    dc.Attach(live.Begin());
    const float values[4] = {20.0f, 21.0f, 19.0f, 20.5f};
    m_pChart->DrawRecord(&dc, 100.0f, (void*)values, 0);
    dc.Detach();
    live.End();
    ASSERT_FALSE(live.Items().empty());
    EXPECT_EQ(live.Items()[0].crPen, RGB(1, 2, 3));

    // Plain print: black whatever the formula says.
    testsupport::CDrawingRecorder paper;
    m_pPane->m_bColorPrint = FALSE;
    Record(m_pChart, paper, TRUE);
    for (const DrawnItem& item : paper.Items())
        if (item.kind == DrawnItem::rectangle)
        {
            EXPECT_EQ(item.crPen, RGB(0, 0, 0));
        }

    // Both names cleared: no flags.
    m_pChart->SetColourFormula(NULL);
    m_pChart->SetSignalFormulaName(NULL);
    DrawOnce();
    EXPECT_EQ(m_pChart->m_pColourFlags, nullptr);
    EXPECT_EQ(m_pChart->m_pSignalFlags, nullptr);
    GpFormulaStoreService = pOldStore;
}

TEST_F(KLineFixture, SignalMarksByBitAndRectangle)
{
    m_pChart->SetSignalFormulaName("QvxProm");
    m_pChart->m_nFlagFirst = 0;
    m_pChart->m_nFlagEnd = 1;
    m_pChart->m_pSignalFlags = new BYTE[1];
    const float x = 100.0f;
    const int yHigh = 200, yLow = 100;
    struct Case
    {
        BYTE byFlags;
        CPoint pt;
        int nKind;
    } cases[] = {
        {0x01, CPoint(100, 95), 1},  {0x01, CPoint(100, 205), 0}, {0x02, CPoint(100, 205), 2},
        {0x06, CPoint(101, 203), 3}, {0x1E, CPoint(99, 207), 5},  {0x08, CPoint(100, 205), 4},
        {0x11, CPoint(100, 95), 1},  {0x11, CPoint(100, 205), 5}, {0x02, CPoint(110, 205), 0},
        {0x00, CPoint(100, 205), 0},
    };
    for (const Case& c : cases)
    {
        m_pChart->m_pSignalFlags[0] = c.byFlags;
        EXPECT_EQ(m_pChart->HitSignalMark(0, c.pt, x, yHigh, yLow), c.nKind)
            << (int)c.byFlags << " " << c.pt.x << "," << c.pt.y;
    }
    // A bar without a flag byte has no mark.
    EXPECT_EQ(m_pChart->HitSignalMark(1, CPoint(100, 205), x, yHigh, yLow), 0);
    // A signal formula that gave no flags: no tip at all.
    delete[] m_pChart->m_pSignalFlags;
    m_pChart->m_pSignalFlags = nullptr;
    EXPECT_EQ(m_pChart->HitSignalMark(0, CPoint(100, 205), x, yHigh, yLow), -1);
    DrawOnce();
    m_pChart->SetSignalFormulaName("QvxProm");
    EXPECT_FALSE(m_pChart->ShowTip(ToDevice(CPoint(m_pChart->m_rectPlot.left, 200))));
}

TEST_F(KLineFixture, SellMarkImageByFormulaName)
{
    // "QvxProm" and "Soru" draw image 3 of the sell marks; "qvxprom" the stored index.
    struct Case
    {
        const char* pszName;
        int nImage;
    } cases[] = {{"QvxProm", 3}, {"Soru", 3}, {"qvxprom", 1}};
    for (const Case& c : cases)
    {
        CKChart* pChart = NewChart();
        const int p4[4] = {0, 0, 0, 0}, images[3] = {0, 1, 2};
        pChart->SetSignalFormula(c.pszName, p4, images);
        pChart->m_pSignalFlags = new BYTE[1]{0x02};
        pChart->m_nFlagFirst = 0;
        pChart->m_nFlagEnd = 1;
        pChart->m_fBarWidth = 10.0f;
        ASSERT_NE(pChart->m_imgSellMarks.GetSafeHandle(), (HIMAGELIST)NULL);
        CDibCanvas drawn(60, 60, RGB(1, 1, 1)), expected(60, 60, RGB(1, 1, 1));
        pChart->DrawBar(&drawn.m_dc, 20, 30, 5, 25, 30.0f, 5.0f, 1, 0);
        pChart->m_pSignalFlags[0] = 0; // the same bar without its mark
        pChart->DrawBar(&expected.m_dc, 20, 30, 5, 25, 30.0f, 5.0f, 1, 0);
        int m = (25 + 35 + 1) / 2;
        pChart->m_imgSellMarks.Draw(&expected.m_dc, c.nImage, CPoint(m - 3, 30), ILD_TRANSPARENT);
        EXPECT_EQ(drawn.Snapshot(), expected.Snapshot()) << c.pszName;
    }
}

// ---- Texts ----------------------------------------------------------------------------------------

TEST_F(KLineFixture, ValueTextByScale)
{
    m_pChart->m_pRecords = (CPeriodRecord*)malloc(sizeof(CPeriodRecord));
    m_pChart->m_iCurrentScreenDataCount = 1;
    CPeriodRecord& r = m_pChart->m_pRecords[0];
    r = CPeriodRecord();
    r.m_nOpen = 1234567;
    r.m_nHigh = 1300000;
    r.m_nLow = 1200000;
    r.m_nClose = 1250001;
    m_pPane->m_nCursorBar = 0;
    const char* expected[] = {"(1234567,1300000,1200000,1250001)", "(123456.7,130000.0,120000.0,125000.1)",
                              "(12345.67,13000.00,12000.00,12500.01)", "(1234.567,1300.000,1200.000,1250.001)",
                              "(123.4567,130.0000,120.0000,125.0001)", "(12.34567,13.00000,12.00000,12.50001)",
                              "before", "before"};
    for (int nDecimals = 0; nDecimals < 8; nDecimals++)
    {
        m_pChart->m_wDecimals = (WORD)nDecimals;
        CString strText = "before";
        m_pChart->GetValueText(NULL, &strText);
        EXPECT_STREQ((const char*)strText, expected[nDecimals]) << nDecimals;
    }
    // A record without data or a cursor past the held records leaves the text.
    m_pChart->m_wDecimals = 0;
    for (int nCursor : {1, -1})
    {
        m_pPane->m_nCursorBar = nCursor;
        CString strText = "before";
        m_pChart->GetValueText(NULL, &strText);
        EXPECT_STREQ((const char*)strText, "before");
    }
    r.m_byInvalid = 1;
    m_pPane->m_nCursorBar = 0;
    CString strText = "before";
    m_pChart->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "before");
}

TEST_F(KLineFixture, RecordTipTextsAsGoldenTexts)
{
    CGoodsMainInfo stock = historytest::MakeGoods(40, "600001", 12, 17, 0, 1, "浦发");
    CGoodsMainInfo bond = historytest::MakeGoods(41, "600002", 13, 3, 0, 1, "国债");
    CGoodsMainInfo future = historytest::MakeGoods(42, "CU0601", 2, 3, 0, 0, "铜");
    for (CGoodsMainInfo* p : {&stock, &bond, &future})
        ASSERT_EQ(m_model->Goods()->AddGoods(p), 1);
    CPeriodRecord r;
    r.m_time = CZoneTime::MakeTime(2024, 3, 5, 9, 45, 0);
    r.m_nOpen = 123456;
    r.m_nHigh = 124000;
    r.m_nLow = 120000;
    r.m_nClose = 123000;
    r.m_nVolume = 777;
    r.m_nAmount = 2000000000; // times 100 passes 32 bits
    struct Case
    {
        WORD wGoods;
        int nDecimals;
        int nPeriod;
        const char* pszExpected;
    } cases[] = {
        {42, 0, 1440, "铜\n2024/3/5\n开: 123456\n高: 124000\n低: 120000\n收: 123000\n量:  777\n仓:2000000000"},
        {40, 0, 1440, "浦发\n2024/3/5\n开: 123456\n高: 124000\n低: 120000\n收: 123000\n量:  777\n额:200000000000"},
        {41, 2, 1440,
         "国债\n2024/3/5\n开:1234.56\n高:1240.00\n低:1200.00\n收:1230.00\n量:  777\n额:20000000000.00"},
        {42, 1, 5, "铜\n2024/3/5/9:45\n开:12345.6\n高:12400.0\n低:12000.0\n收:12300.0\n量:  777\n额:2000000000.0"},
        {42, 5, 5, "铜\n2024/3/5/9:45\n开:1.23456\n高:1.24000\n低:1.20000\n收:1.23000\n量:  777\n额:2000000000.00"},
        {40, 5, 5, "浦发\n2024/3/5\n开:1.23456\n高:1.24000\n低:1.20000\n收:1.23000\n量:  777\n额:200000000000.00"},
        {42, 4, 60, "铜\n2024/3/5/9:45\n开:12.3456\n高:12.4000\n低:12.0000\n收:12.3000\n量:  777\n额:2000000000.00"},
        {42, 6, 1440, "铜\n2024/3/5\n开:00.12\n高: 0.12\n低: 0.12\n收: 0.12\n量:  777\n额:2000000000.00"},
    };
    for (const Case& c : cases)
    {
        m_pPane->m_wGoodsId = c.wGoods;
        m_pPane->m_nPeriod = c.nPeriod;
        m_pChart->m_wDecimals = (WORD)c.nDecimals;
        CString strText;
        m_pChart->GetRecordTipText(strText, r);
        EXPECT_STREQ((const char*)strText, c.pszExpected) << c.wGoods << " " << c.nDecimals << " " << c.nPeriod;
    }
}

TEST_F(KLineFixture, BarDataValuesAndKinds)
{
    DrawOnce();
    const char* pszTime = nullptr;
    const double* pValues = nullptr;
    const BYTE* pKinds = nullptr;
    // Outside the visible window: nothing.
    m_pChart->GetTimeText(0, &pszTime, &pValues, &pKinds);
    EXPECT_EQ(pValues, nullptr);
    m_pChart->GetTimeText(-92, &pszTime, &pValues, &pKinds);
    EXPECT_EQ(pValues, nullptr);

    m_pChart->GetTimeText(-2, &pszTime, &pValues, &pKinds);
    ASSERT_NE(pValues, nullptr);
    const CPeriodRecord& R = m_days[298];
    EXPECT_DOUBLE_EQ(pValues[0], R.m_nOpen);
    EXPECT_DOUBLE_EQ(pValues[1], R.m_nHigh);
    EXPECT_DOUBLE_EQ(pValues[2], R.m_nLow);
    EXPECT_DOUBLE_EQ(pValues[3], R.m_nClose);
    EXPECT_DOUBLE_EQ(pValues[4], R.m_nVolume);
    EXPECT_DOUBLE_EQ(pValues[5], R.m_nAmount * 10.0);
    EXPECT_DOUBLE_EQ(pValues[6], m_days[297].m_nClose);
    EXPECT_STREQ(pszTime, CGraph::FormatBarTime(R.GetTime(), 1440));
    EXPECT_EQ(std::string((const char*)pKinds), std::string(7, '\x06'));

    // Exchange 14: the amount as it is.
    CGoodsMainInfo* pGoods = m_model->Goods()->GetGoodsMainInfo(7);
    ASSERT_NE(pGoods, nullptr);
    pGoods->m_byExchange = 14;
    pValues = nullptr;
    m_pChart->GetTimeText(-2, &pszTime, &pValues, &pKinds);
    ASSERT_NE(pValues, nullptr);
    EXPECT_DOUBLE_EQ(pValues[5], R.m_nAmount);

    // The oldest bar compares with its own open.
    std::vector<CPeriodRecord> few(m_days.begin(), m_days.begin() + 5);
    WriteBars(8, 1440, few);
    m_pPane->m_wGoodsId = 8;
    m_clock.SetUnixTime(few.back().m_time);
    m_pChart->m_nFirstIndex = 0;
    m_pChart->m_nLastIndex = -1;
    DrawOnce();
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, 5);
    pValues = nullptr;
    m_pChart->GetTimeText(-5, &pszTime, &pValues, &pKinds);
    ASSERT_NE(pValues, nullptr);
    EXPECT_DOUBLE_EQ(pValues[6], few[0].m_nOpen);
}

// ---- Tips -----------------------------------------------------------------------------------------

TEST_F(KLineFixture, TipsOfBarsOncePerPoint)
{
    ShowOnTopWithFocus();
    m_pPane->m_pChartTip = new CChartTip(1);
    ASSERT_TRUE(m_pPane->m_pChartTip->Create(m_pPane));
    CChartTip* pTip = m_pPane->m_pChartTip;
    const BYTE bOldSwitch = g_bShowChartTip;
    g_bShowChartTip = 1;
    CKChart::s_ptLastTip = CPoint(0, 0);
    // Bar 3 flat (open = close): its body is grown to be hit.
    m_days[300 - 91 + 3].m_nOpen = m_days[300 - 91 + 3].m_nClose;
    WriteBars(9, 1440, m_days);
    m_pPane->m_wGoodsId = 9;
    DrawOnce();
    const CRect& plot = m_pChart->m_rectPlot;
    const float w = m_pChart->m_fBarWidth;
    auto yOf = [&](int nValue) { return YOf(m_pChart, (float)nValue); };
    const CPeriodRecord& bar0 = m_days[300 - 91];
    const CPeriodRecord& bar3 = m_days[300 - 91 + 3];
    struct Case
    {
        const char* what;
        CPoint pt; // logical
        BOOL bHit;
    } cases[] = {
        {"body of bar 0", CPoint(plot.left, yOf((bar0.m_nOpen + bar0.m_nClose) / 2)), TRUE},
        {"upper shadow of bar 0", CPoint(plot.left, yOf(bar0.m_nHigh) - 1), TRUE},
        {"above bar 0", CPoint(plot.left, yOf(bar0.m_nHigh) + 5), FALSE},
        {"flat body of bar 3, grown", CPoint((int)(plot.left + 3 * w) + 1, yOf(bar3.m_nClose) + 2), TRUE},
        {"between bars", CPoint((int)(plot.left + 1.5f * w), yOf(bar0.m_nClose)), FALSE},
    };
    for (const Case& c : cases)
    {
        pTip->ShowWindow(SW_HIDE);
        EXPECT_EQ(m_pChart->ShowTip(ToDevice(c.pt)), c.bHit) << c.what;
        EXPECT_EQ(pTip->IsWindowVisible() != 0, c.bHit != 0) << c.what;
    }
    // Not twice at one point; again at another point of the same bar.
    const CPoint pt = ToDevice(CPoint(plot.left, yOf((bar0.m_nOpen + bar0.m_nClose) / 2)));
    pTip->ShowWindow(SW_HIDE);
    EXPECT_TRUE(m_pChart->ShowTip(pt));
    EXPECT_TRUE(pTip->IsWindowVisible());
    pTip->ShowWindow(SW_HIDE);
    EXPECT_TRUE(m_pChart->ShowTip(pt));
    EXPECT_FALSE(pTip->IsWindowVisible());
    EXPECT_TRUE(m_pChart->ShowTip(ToDevice(CPoint(plot.left, yOf(bar0.m_nLow) + 1))));
    EXPECT_TRUE(pTip->IsWindowVisible());

    // With the tips switched off a signal mark alone is no hit; the bar still is.
    pTip->ShowWindow(SW_HIDE);
    g_bShowChartTip = 0;
    m_pChart->SetSignalFormulaName("Soru");
    m_pChart->m_pSignalFlags = new BYTE[91]();
    m_pChart->m_nFlagFirst = 0;
    m_pChart->m_nFlagEnd = 91;
    m_pChart->m_pSignalFlags[0] = 0x02;
    EXPECT_FALSE(m_pChart->ShowTip(ToDevice(CPoint(plot.left, yOf(bar0.m_nHigh) + 4))));
    g_bShowChartTip = 1;
    EXPECT_TRUE(m_pChart->ShowTip(ToDevice(CPoint(plot.left, yOf(bar0.m_nHigh) + 4))));
    EXPECT_TRUE(pTip->IsWindowVisible());
    g_bShowChartTip = bOldSwitch;
}

// ---- The two-way volume chart over the K-line's bodies -----------------------------------------

TEST_F(KLineFixture, TwoWayVolumeOverTheHeldRecords)
{
    CDulVolumeGraph* pVolume = AddVolumeGraph(7);
    CDibCanvas canvas(kClientWidth, kClientHeight, RGB(0, 0, 0));
    m_pPane->PrepareDC(&canvas.m_dc);
    pVolume->Draw(&canvas.m_dc, 0);
    ASSERT_EQ(pVolume->m_iCurrentScreenDataCount, 91);
    EXPECT_EQ(pVolume->m_pRecords[0].m_time, m_days[300 - 91].m_time);
    // Bar 1: buy (falling colour) at the bottom, sell (rising colour) stacked on it.
    const CPeriodRecord& bar1 = m_days[300 - 90];
    const int x1 = (int)(pVolume->m_rectPlot.left + pVolume->m_fBarWidth);
    CPoint ptBuy = ToDevice(CPoint(x1, (pVolume->m_rectPlot.bottom + YOf(pVolume, (float)bar1.m_nOuterVolume)) / 2));
    CPoint ptSell = ToDevice(CPoint(x1, YOf(pVolume, bar1.m_nOuterVolume + bar1.m_nInnerVolume / 2.0f)));
    EXPECT_EQ(canvas.Pixel(ptBuy.x, ptBuy.y), RGB(0, 200, 0));
    EXPECT_EQ(canvas.Pixel(ptSell.x, ptSell.y), RGB(255, 0, 0));
    // The value text of the cursor's record reads the held records.
    m_pPane->m_nCursorBar = 1;
    CString strText;
    pVolume->GetValueText(NULL, &strText);
    const CPeriodRecord& r1 = m_days[300 - 90];
    CString strExpected;
    strExpected.Format("(量%d 买量%d 卖量 %d )", r1.m_nOuterVolume + r1.m_nInnerVolume, r1.m_nOuterVolume,
                       r1.m_nInnerVolume);
    EXPECT_STREQ((const char*)strText, (const char*)strExpected);
}

TEST_F(KLineFixture, TwoWayVolumeNewestBarFromALiveDeal)
{
    CDulVolumeGraph* pVolume = AddVolumeGraph(1);
    DrawOnce(pVolume);
    ASSERT_EQ(pVolume->m_iCurrentScreenDataCount, 91);

    // A deal on the newest bar: buy 420, sell 80.
    CGraphData* pData = GpGraphDataMgr->FindData(9, 1440);
    ASSERT_NE(pData, nullptr);
    CPeriodRecord newest = m_days.back();
    newest.m_nOuterVolume = 420;
    newest.m_nInnerVolume = 80;
    newest.m_nVolume = 500;
    newest.m_byFlags = 0;
    memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
    float fMax = pVolume->m_fMaxValue, fMin = pVolume->m_fMinValue;
    const INT32* pBlock = (const INT32*)pVolume->UpdateNewestRecord(1, NULL, &fMax, &fMin, 9);
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock[0], 500);
    EXPECT_EQ(pBlock[1], 80);
    EXPECT_EQ(pBlock[2], 420);
    // The held copy has the deal too (tip and value text read it).
    EXPECT_EQ(pVolume->m_pRecords[90].m_nOuterVolume, 420);
    m_pPane->m_nCursorBar = 90;
    CString strText;
    pVolume->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "(量500 买量420 卖量 80 )");

    // The newest bar drawn alone: the buy block reaches 420, the sell block stands on it.
    CDibCanvas canvas(kClientWidth, kClientHeight, RGB(0, 0, 0));
    m_pPane->PrepareDC(&canvas.m_dc);
    const float x = pVolume->m_rectPlot.left + 90 * pVolume->m_fBarWidth;
    pVolume->DrawRecord(&canvas.m_dc, x, (void*)pBlock, 0);
    CPoint ptBuy = ToDevice(CPoint((int)x, YOf(pVolume, 400.0f)));
    CPoint ptSell = ToDevice(CPoint((int)x, YOf(pVolume, 460.0f)));
    CPoint ptAbove = ToDevice(CPoint((int)x, YOf(pVolume, 520.0f)));
    EXPECT_EQ(canvas.Pixel(ptBuy.x, ptBuy.y), RGB(0, 200, 0));
    EXPECT_EQ(canvas.Pixel(ptSell.x, ptSell.y), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(ptAbove.x, ptAbove.y), RGB(0, 0, 0));
}

// ---- The title row --------------------------------------------------------------------------------

// The title's texts stand inside the row the title clears before it writes (the
// legend's rectangle): a title drawn over the title of another bar shows the new
// text alone, as a live deal redraws it.
TEST_F(KLineFixture, TitleTextStaysInItsRowAndReplacesTheOld)
{
    m_pChart->m_bShowLegend = 1;
    DrawOnce();
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, 91);
    ASSERT_NE(m_pChart->m_pRecords[89].m_nClose, m_pChart->m_pRecords[90].m_nClose);
    const COLORREF crBack = m_pChart->m_crBack;
    // A held cursor keeps the bar whose values the title shows.
    m_pPane->m_nMouseMode = 1;
    auto drawTitle = [&](CDibCanvas& canvas, int nBar) {
        m_pPane->m_nCursorBar = nBar;
        m_pPane->PrepareDC(&canvas.m_dc);
        m_pChart->DrawTitle(&canvas.m_dc, 0);
    };
    CDibCanvas alone(kClientWidth, kClientHeight, crBack);
    drawTitle(alone, 90);
    CRect row(ToDevice(m_pChart->m_rectLegend.TopLeft()), ToDevice(m_pChart->m_rectLegend.BottomRight()));
    row.NormalizeRect();
    ASSERT_GT(row.Height(), 10);
    int nInside = 0, nOutside = 0;
    for (int y = 0; y < kClientHeight; y++)
        for (int x = 0; x < kClientWidth; x++)
            if (alone.Pixel(x, y) != crBack)
                (row.PtInRect(CPoint(x, y)) ? nInside : nOutside)++;
    EXPECT_GT(nInside, 20);
    EXPECT_EQ(nOutside, 0) << "title pixels outside the row (" << row.left << ", " << row.top << ")-(" << row.right
                           << ", " << row.bottom << ")";

    CDibCanvas over(kClientWidth, kClientHeight, crBack);
    drawTitle(over, 89);
    drawTitle(over, 90);
    EXPECT_TRUE(over.Snapshot() == alone.Snapshot());
    m_pPane->m_nMouseMode = 0;
}

// ---- The time axis ---------------------------------------------------------------------------------

// The date labels are painted in the band the chart keeps free between its
// plot's bottom edge (under the ticks) and its own bottom edge, in the pane's
// upward mapping; nothing of the axis reaches below the chart's rectangle (the
// pane's lowest 100 units here).
TEST_F(KLineFixture, TimeAxisLabelsStandInTheBandUnderThePlot)
{
    const CRect rectChart(0, 380, 600, 100);
    m_pChart->SetGraphRect(rectChart, FALSE);
    m_pChart->m_bShowTimeAxis = 1;
    const COLORREF crBack = RGB(0, 0, 0);
    m_pChart->m_crBack = crBack;
    m_pChart->m_crTimeAxis = RGB(200, 200, 200);
    CDibCanvas canvas(kClientWidth, kClientHeight, crBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    m_pChart->Draw(&canvas.m_dc, 0);
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, 91);

    const int h = m_pPane->GetStyleValue(GRAPH_STYLE_LABEL_HEIGHT);
    ASSERT_GT(h, 8);
    const int yPlotBottom = ToDevice(CPoint(0, m_pChart->m_rectPlot.bottom)).y;
    const int yChartBottom = ToDevice(CPoint(0, rectChart.bottom)).y;
    ASSERT_GE(yChartBottom - yPlotBottom, h) << "no room for the labels under the plot";
    // Under the ticks (the first rows under the plot) and above the chart's
    // bottom edge: the label band.
    int nLabelRows = 0, nLabelPixels = 0, nBelowChart = 0;
    for (int y = yPlotBottom + 5; y < yChartBottom; y++)
    {
        int nRow = 0;
        for (int x = 0; x < kClientWidth; x++)
            if (canvas.Pixel(x, y) != crBack)
                nRow++;
        nLabelPixels += nRow;
        nLabelRows += nRow > 0 ? 1 : 0;
    }
    for (int y = yChartBottom; y < kClientHeight; y++)
        for (int x = 0; x < kClientWidth; x++)
            if (canvas.Pixel(x, y) != crBack)
                nBelowChart++;
    // Several labels ("24/5", "6", ...) of glyphs several rows high.
    EXPECT_GT(nLabelPixels, 60);
    EXPECT_GE(nLabelRows, h / 2);
    EXPECT_EQ(nBelowChart, 0) << "axis pixels below the chart's rectangle";
}

// ---- Live deals against a full repaint ----------------------------------------------------------

namespace
{
// The pane window's client pixels as the screen shows them.
std::vector<DWORD> CapturePane(CGraphPane* pPane, int cx, int cy)
{
    CDibCanvas canvas(cx, cy);
    HDC hWindow = ::GetDC(pPane->m_hWnd);
    ::BitBlt(canvas.m_dc.GetSafeHdc(), 0, 0, cx, cy, hWindow, 0, 0, SRCCOPY);
    ::ReleaseDC(pPane->m_hWnd, hWindow);
    return canvas.Snapshot();
}
} // namespace

// Deals through the pane's push path (changes of the newest bar, then with
// bNewBar a new bar) leave on the screen what a full repaint draws.
class KLineLiveFixture : public KLineFixture
{
protected:
    // bDayFigures: the price item has the day's open, high and low, so the
    // newest bar has data (without them the merge marks it as no data).
    void RunDeals(bool bNewBar, bool bDayFigures);
    // Set before RunDeals: the day's high the item gives the newest bar (0: the
    // bar's own), the pane's keyboard cross through the newest bar.
    INT32 m_nDayHigh = 0;
    bool m_bKeyboardCross = false;
    // Set before RunDeals: whether the first deal leaves the picture outside
    // the newest bar's column and the title row alone (its column drawn by
    // itself) or repaints the graph; unset, not looked at.
    int m_nColumnAlone = -1;
    // The bars shown in the window of a hundred.
    int m_nShownBars = 60;
    // Set before RunDeals: the pane's new client height after the changes
    // (before the new bar), 0 for none.
    int m_nResizedHeight = 0;
};

void KLineLiveFixture::RunDeals(bool bNewBar, bool bDayFigures)
{
    hisdatatest::TestPriceManager prices;
    prices.Item(7).m_PriceItem.m_byDecimals = 0;
    prices.Item(7).m_PriceItem.m_byPriceUnit = 10;
    ShowOnTopWithFocus();
    m_pPane->m_bAcceptLiveData = TRUE;
    auto repaint = [&]() {
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
        testsupport::PumpFor(0);
        return CapturePane(m_pPane, kClientWidth, kClientHeight);
    };
    auto differing = [](const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
        int n = 0, x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i] != b[i])
            {
                n++;
                int x = (int)i % kClientWidth, y = (int)i / kClientWidth;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        if (n > 0)
            printf("differing pixels: %d within (%d, %d)-(%d, %d)\n", n, x0, y0, x1, y1);
        return n;
    };
    repaint();
    // Sixty bars in a window of a hundred: a new bar is drawn alone.
    m_pChart->m_nFirstIndex = -m_nShownBars;
    repaint();
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, m_nShownBars);
    const int nNewest = m_nShownBars - 1;
    const CPeriodRecord& last = m_days.back();
    if (m_bKeyboardCross)
    {
        m_pPane->m_nMouseMode = 2;
        m_pPane->m_bKeyboardDrawing = TRUE;
        m_pPane->m_nKeyPointCount = 0;
        const CRect& plot = m_pChart->m_rectPlot;
        m_pPane->m_ptCross = CPoint((int)m_pChart->BarX(nNewest), (plot.top + plot.bottom) / 2);
        repaint();
    }

    // Deals inside the visible high and low on the newest day.
    WORD wGoods = 7;
    INT32 nVolume = last.m_nVolume, nAmount = last.m_nAmount;
    const INT32 nDay = last.m_time + 10 * 3600;
    const INT32 nHigh = m_nDayHigh != 0 ? m_nDayHigh : last.m_nHigh;
    const int nPrices[] = {last.m_nLow + 1, nHigh - 1, last.m_nClose};
    // A mark put on the screen in the lower left of the plot, away from the
    // newest column and the title row: a repaint of the graph takes it away.
    const CPoint ptMark = ToDevice(CPoint((int)m_pChart->BarX(0), m_pChart->m_rectPlot.bottom + 3));
    COLORREF crUnder = 0;
    const COLORREF crMark = RGB(1, 2, 3);
    if (m_nColumnAlone >= 0)
    {
        CClientDC dc(m_pPane);
        crUnder = dc.GetPixel(ptMark);
        dc.SetPixel(ptMark, crMark);
    }
    for (int k = 0; k < 3; k++)
    {
        prices.Trade(7, nDay + 60 * k, nPrices[k], nVolume + 10, nVolume, nAmount + 100, nAmount);
        if (bDayFigures)
        {
            CGoodsPriceItem& item = prices.Item(7).m_PriceItem;
            item.m_nOpen = last.m_nOpen;
            item.m_nHigh = m_nDayHigh != 0 ? m_nDayHigh : last.m_nHigh;
            item.m_nLow = last.m_nLow;
        }
        nVolume += 10;
        nAmount += 100;
        m_clock.SetUnixTime(nDay + 60 * k);
        GpGraphDataMgr->MergeRealTimeData(10, 13, 7, -1);
        m_pPane->m_bMouseReady = 1;
        m_pPane->OnReceive(13, &wGoods);
        if (k == 0 && m_nColumnAlone >= 0)
        {
            CClientDC dc(m_pPane);
            EXPECT_EQ(dc.GetPixel(ptMark) == crMark, m_nColumnAlone == 1) << "the mark after the first deal";
            dc.SetPixel(ptMark, crUnder);
        }
    }
    testsupport::PumpFor(0);
    std::vector<DWORD> live = CapturePane(m_pPane, kClientWidth, kClientHeight);
    EXPECT_EQ(m_pChart->m_pRecords[nNewest].m_nClose, last.m_nClose);
    std::vector<DWORD> full = repaint();
    EXPECT_EQ(differing(live, full), 0) << "after the changes";
    if (!bNewBar)
        return;

    if (m_nResizedHeight != 0)
    {
        // Another size: other device units for the same logical ones; the kept
        // layers drawn in the old size are no use.
        m_pPane->SetWindowPos(NULL, 0, 0, kClientWidth, m_nResizedHeight, SWP_NOMOVE | SWP_NOZORDER);
        repaint();
    }

    // A deal of the next day: a new bar.
    const INT32 nNextDay = nDay + 86400;
    m_clock.SetUnixTime(nNextDay);
    prices.Trade(7, nNextDay, last.m_nClose + 1, 10, 0, 100, 0);
    if (bDayFigures)
    {
        // The item's day figures are the new day's (the merge gives them to the live bar).
        CGoodsPriceItem& item = prices.Item(7).m_PriceItem;
        item.m_nOpen = item.m_nHigh = item.m_nLow = last.m_nClose + 1;
    }
    GpGraphDataMgr->MergeRealTimeData(10, 13, 7, -1);
    m_pPane->m_bMouseReady = 1;
    m_pPane->OnReceive(13, &wGoods);
    testsupport::PumpFor(0);
    ASSERT_EQ(m_pChart->m_iCurrentScreenDataCount, m_nShownBars + 1);
    EXPECT_GT(m_pChart->m_pRecords[nNewest + 1].m_time, last.m_time);
    EXPECT_EQ(m_pChart->m_pRecords[nNewest + 1].m_nClose, last.m_nClose + 1);
    live = CapturePane(m_pPane, kClientWidth, kClientHeight);
    EXPECT_EQ(differing(live, repaint()), 0) << "after the new bar";
    EXPECT_EQ(m_pChart->m_iCurrentScreenDataCount, m_nShownBars + 1);
}

TEST_F(KLineLiveFixture, ChangedNewestBarDrawsWhatAFullRepaintDraws)
{
    m_nColumnAlone = 1;
    RunDeals(false, true);
}

TEST_F(KLineLiveFixture, ChangedNoDataBarDrawsWhatAFullRepaintDraws)
{
    RunDeals(false, false);
}

// After the changes a deal of the next day opens a new bar (the price item
// carries the new day's figures, as the quote feed gives them).
TEST_F(KLineLiveFixture, NewBarDrawsWhatAFullRepaintDraws)
{
    RunDeals(true, true);
}

// Three bars: the lowest label ("<-T" from the first bar) crosses the newest bar,
// which is the highest and carries the highest label.
TEST_F(KLineLiveFixture, LabelsOverTheNewestBarDrawWhatAFullRepaintDraws)
{
    m_nShownBars = 3;
    RunDeals(false, true);
}

// The newest bar was the highest: a lower high moves the highest label to another bar.
TEST_F(KLineLiveFixture, HighestLabelMovedByADealDrawsWhatAFullRepaintDraws)
{
    m_nShownBars = 3;
    m_nDayHigh = m_days.back().m_nClose + 1;
    m_nColumnAlone = 0; // the label moves: the graph is repainted
    RunDeals(false, true);
}

// The keyboard cross through the newest bar is taken off and drawn again around the update.
TEST_F(KLineLiveFixture, KeyboardCrossStaysOverLiveDeals)
{
    m_bKeyboardCross = true;
    RunDeals(false, true);
}

// The pane made lower between the changes and the new bar: the new bar's column
// comes from layers drawn again for the new size and mapping.
TEST_F(KLineLiveFixture, NewBarAfterAResizeDrawsWhatAFullRepaintDraws)
{
    m_nResizedHeight = kClientHeight - 70;
    RunDeals(true, true);
}

// Narrow bars (the neighbours reach into the newest column), the value grid and the frame.
TEST_F(KLineLiveFixture, NarrowBarsWithGridDrawWhatAFullRepaintDraws)
{
    m_pPane->m_nBarCount = 400;
    m_pChart->m_bShowHGrid = m_pChart->m_bShowValueAxis = m_pChart->m_bShowFrame = 1;
    RunDeals(false, true);
}
