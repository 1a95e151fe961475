// Drawing speed of the chart base: a 1,600 x 1,000 chart pane in a memory DC
// with a main graph of 2,000 visible day bars (the K-line chart over the
// history cache, reading the day bars of a user folder of the bench's own) and
// three one-line indicator graphs, all with axes, grids, name labels and
// titles. Figures: the full redraw through the graphs' outer drawing, against
// the same primitives (recorded once from that drawing) replayed as plain GDI
// calls on the same DC in the same run, and their ratio (goal: at most 2); the
// K-line's newest-bar path on the pane window as live deals take it.
#include "BenchResult.h"
#include "BenchChartPane.h"
#include "BenchClock.h"
#include "DrawingRecorder.h"
#include "Graph.h"
#include "GraphPane.h"
#include "GraphData.h"
#include "KChart.h"
#include "LanguageScope.h"
#include "OXGraph.h"
#include "PeriodRecord.h"

#include "FrameWnd.h"
#include "WinApp.h"

#include <string.h>

#include <map>
#include <vector>

namespace
{
const int PANE_WIDTH = 1600;
const int PANE_HEIGHT = 1000;
const int BARS = 2500;
const int VISIBLE = 2000;
const int ROUNDS = 20;
const WORD GOODS = 1;

std::vector<CPeriodRecord> g_bars;

// A point-and-figure chart over its own day records in place of the history cache.
class CBenchOX : public COXGraph
{
public:
    CBenchOX(const CRect& rect, CGraphPane* pPane) : COXGraph(rect, pPane) {}
    std::vector<CPeriodRecord> m_records;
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
        return nCount > 0 ? &m_records[n - nCount] : NULL;
    }
};

// A graph over the bench's bars in place of the history cache.
class CBenchGraph : public CGraph
{
public:
    CBenchGraph(const CRect& rect, CGraphPane* pPane, WORD wType, const char* pszName)
        : CGraph(rect, pPane), m_strName(pszName)
    {
        m_wGraphType = wType;
    }
    CString m_strName;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        int n = (int)g_bars.size();
        int nLastIndex = n + (*pnLast > -1 ? -1 : *pnLast);
        int nCount = *pwCount < nLastIndex + 1 ? *pwCount : nLastIndex + 1;
        *pnLast = nLastIndex - n;
        *pwCount = (WORD)(nCount < 0 ? 0 : nCount);
        return nCount > 0 ? &g_bars[nLastIndex - nCount + 1] : NULL;
    }
    CString GetGraphName() override { return m_strName; }
    void GetValueText(CTime* pTime, CString* pText) override { pText->Format("%s 12.34", (LPCTSTR)m_strName); }
};

// One line of an indicator: a moving average of the closes.
class CBenchLine : public CBenchGraph
{
public:
    CBenchLine(const CRect& rect, CGraphPane* pPane, const char* pszName, int nSpan)
        : CBenchGraph(rect, pPane, 0, pszName), m_nSpan(nSpan) // an indicator, no price type
    {
    }
    int m_nSpan;
    std::vector<float> m_values;
    void ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin) override
    {
        const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
        m_values.assign(wCount, 0.0f);
        double fSum = 0;
        for (int i = 0; i < wCount; i++)
        {
            fSum += p[i].m_nClose;
            if (i >= m_nSpan)
                fSum -= p[i - m_nSpan].m_nClose;
            m_values[i] = (float)(fSum / (i < m_nSpan ? i + 1 : m_nSpan));
            if (m_values[i] > *pfMax)
                *pfMax = m_values[i];
            if (m_values[i] < *pfMin)
                *pfMin = m_values[i];
        }
    }
    void DrawPureGraph(CRect* pRect, CDC* pDC) override
    {
        std::vector<AnalysisPoint> values(m_values.size());
        for (size_t i = 0; i < values.size(); i++)
        {
            values[i].m_fValue = m_values[i];
            values[i].m_nPosition = m_nFirstIndex + (int)i;
        }
        std::vector<POINT> points(values.size());
        ValueToY(values.data(), points.data(), (int)values.size(), 3);
        CPen pen(PS_SOLID, 0, GetLineColor(0));
        CPen* pOld = pDC->SelectObject(&pen);
        DrawPolyline(pDC, points.data(), (int)points.size());
        pDC->SelectObject(pOld);
    }
};

void DrawPane(CGraphPane* pPane, CDC* pDC)
{
    pPane->PrepareDC(pDC);
    pDC->FillSolidRect(0, 0, PANE_WIDTH, PANE_HEIGHT, pPane->m_crBackground);
    for (int i = 0; i < pPane->GetGraphCount(); i++)
    {
        CGraph* pGraph = pPane->GetGraph(i);
        pGraph->m_nFirstIndex = -VISIBLE;
        pGraph->m_nLastIndex = -1;
        pGraph->Draw(pDC, 0);
    }
}

// The recorded primitives as plain GDI calls, pens made once.
void Replay(const std::vector<testsupport::DrawnItem>& items, CDC* pDC, CFont* pFont,
            std::map<std::pair<int, COLORREF>, HPEN>& pens)
{
    HDC hDC = pDC->GetSafeHdc();
    HGDIOBJ hOldFont = ::SelectObject(hDC, (HFONT)*pFont);
    ::SetBkMode(hDC, TRANSPARENT);
    for (const testsupport::DrawnItem& item : items)
    {
        switch (item.kind)
        {
        case testsupport::DrawnItem::line:
        case testsupport::DrawnItem::polyline:
        {
            HPEN& hPen = pens[std::make_pair(item.nPenStyle, item.crPen)];
            if (hPen == NULL)
                hPen = ::CreatePen(item.nPenStyle, 0, item.crPen);
            ::SelectObject(hDC, hPen);
            ::Polyline(hDC, item.points.data(), (int)item.points.size());
            break;
        }
        case testsupport::DrawnItem::rectangle:
        {
            HPEN& hPen = pens[std::make_pair(item.nPenStyle, item.crPen)];
            if (hPen == NULL)
                hPen = ::CreatePen(item.nPenStyle, 0, item.crPen);
            ::SelectObject(hDC, hPen);
            ::SelectObject(hDC, ::GetStockObject(item.nBrushStyle == BS_NULL ? NULL_BRUSH : DC_BRUSH));
            ::SetDCBrushColor(hDC, item.crBrush);
            // The metafile's box keeps its right and far edge inside.
            ::Rectangle(hDC, item.rect.left, item.rect.top, item.rect.right + 1, item.rect.bottom + 1);
            break;
        }
        case testsupport::DrawnItem::pixel:
            ::SetPixelV(hDC, item.points[0].x, item.points[0].y, item.crText);
            break;
        case testsupport::DrawnItem::fill:
            ::SetBkColor(hDC, item.crText);
            ::ExtTextOutA(hDC, 0, 0, ETO_OPAQUE, &item.rect, NULL, 0, NULL);
            break;
        case testsupport::DrawnItem::text:
            ::SetTextColor(hDC, item.crText);
            ::TextOutA(hDC, item.points[0].x, item.points[0].y, item.strText.c_str(), (int)item.strText.size());
            break;
        default:
            break;
        }
    }
    ::SelectObject(hDC, hOldFont);
}
} // namespace

int main()
{
    CWinApp app("chartdraw bench");
    testsupport::LanguageScope language("QuovexChinese.dll");
    if (!language.Loaded())
    {
        bench::Error("no language library\n");
        return 1;
    }
    // Day bars from 2000-01-01 in the history file the K-line reads through the cache.
    bench::ChartBenchData data(L"chartdraw", GOODS, BARS, 946684800);
    if (!data.Ready())
        return 1;
    g_bars = data.Bars();

    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane =
        bench::MakeChartPane("chartdraw bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, PANE_WIDTH + 50, PANE_HEIGHT + 50),
                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), GOODS, &pFrame);
    if (pPane == NULL)
        return 1;
    pPane->m_nBarCount = VISIBLE;
    pPane->m_crGrid = RGB(96, 96, 96);
    CKChart* pMain = new CKChart(CRect(0, PANE_HEIGHT, PANE_WIDTH - 1, 400), pPane);
    pPane->m_arGraphs.Add(pMain);
    const char* pszNames[] = {"MA5", "MA10", "MA20"};
    for (int k = 0; k < 3; k++)
    {
        int nTop = 399 - k * 134;
        CBenchLine* pLine = new CBenchLine(CRect(0, nTop, PANE_WIDTH - 1, nTop - 133), pPane, pszNames[k], 5 << k);
        pLine->SetShowTimeAxis(k == 2);
        pLine->SetShowPeriodTitle(FALSE);
        pPane->m_arGraphs.Add(pLine);
    }
    pMain->SetShowTimeAxis(FALSE);

    CDC dc;
    dc.CreateCompatibleDC(NULL);
    CBitmap bitmap;
    HDC hScreen = ::GetDC(NULL);
    bitmap.Attach(::CreateCompatibleBitmap(hScreen, PANE_WIDTH, PANE_HEIGHT));
    ::ReleaseDC(NULL, hScreen);
    CBitmap* pOldBitmap = dc.SelectObject(&bitmap);

    // The primitives of one redraw, recorded.
    testsupport::CDrawingRecorder recorder;
    {
        CDC record;
        record.Attach(recorder.Begin());
        DrawPane(pPane, &record);
        record.Detach();
        recorder.End();
    }

    DrawPane(pPane, &dc); // warm-up
    double fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        DrawPane(pPane, &dc);
    ::GdiFlush();
    double fChart = bench::MillisecondsSince(fStart) / ROUNDS;

    std::map<std::pair<int, COLORREF>, HPEN> pens;
    pPane->PrepareDC(&dc);
    Replay(recorder.Items(), &dc, &pPane->m_fontAxis, pens);
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
    {
        pPane->PrepareDC(&dc);
        dc.FillSolidRect(0, 0, PANE_WIDTH, PANE_HEIGHT, pPane->m_crBackground);
        Replay(recorder.Items(), &dc, &pPane->m_fontAxis, pens);
    }
    ::GdiFlush();
    double fReference = bench::MillisecondsSince(fStart) / ROUNDS;
    for (auto& entry : pens)
        ::DeleteObject(entry.second);

    // The newest-bar path as live deals take it, after a full draw of the
    // K-line on the pane window with eight tenths of the bar count in view:
    // the newest record block of the history cache set as the push merge sets
    // it, and the chart told, per call. First deals that change the newest bar
    // within its high and low (the chart draws the newest column again,
    // result 3), then new day bars within the range drawn (result 1); two
    // hundred new bars stay below the nine tenths at which the chart scrolls.
    const int NEWEST_ROUNDS = 200;
    const int IN_VIEW = VISIBLE * 8 / 10;
    double fChange = 0.0, fNewBar = 0.0;
    bool bNewestMeasured = false;
    CGraphData* pData = data.Cache().FindData(GOODS, 1440);
    {
        CClientDC paneDC(pPane);
        pPane->PrepareDC(&paneDC);
        pMain->m_nFirstIndex = -IN_VIEW;
        pMain->m_nLastIndex = -1;
        pMain->Draw(&paneDC, 0);
    }
    if (pData == NULL || pData->m_pLastRecord == NULL)
        bench::Error("no newest record block\n");
    else if (pMain->m_iCurrentScreenDataCount != IN_VIEW)
        bench::Error("the K-line holds %d bars of %d\n", pMain->m_iCurrentScreenDataCount, IN_VIEW);
    else
    {
        CPeriodRecord newest = g_bars.back();
        int nResult = 3;
        fStart = bench::Now();
        for (int r = 0; r < NEWEST_ROUNDS && nResult == 3; r++)
        {
            newest.m_nClose = newest.m_nLow + r % (newest.m_nHigh - newest.m_nLow + 1);
            newest.m_nVolume += 10;
            newest.m_byFlags = 0;
            memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
            nResult = pMain->OnRealTimeData2(13, NULL, GOODS);
        }
        ::GdiFlush();
        fChange = bench::MillisecondsSince(fStart) / NEWEST_ROUNDS;
        if (nResult != 3)
            bench::Error("a change of the newest bar answered %d\n", nResult);
        else
        {
            nResult = 1;
            fStart = bench::Now();
            for (int r = 0; r < NEWEST_ROUNDS && nResult == 1; r++)
            {
                newest.m_time += 86400;
                newest.m_nOpen = 1100;
                newest.m_nHigh = 1105;
                newest.m_nLow = 1095;
                newest.m_nClose = 1095 + r % 11;
                newest.m_nVolume = 1000;
                newest.m_byFlags = PERIOD_FLAG_UNTOUCHED;
                memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
                nResult = pMain->OnRealTimeData(13, NULL, GOODS);
            }
            ::GdiFlush();
            fNewBar = bench::MillisecondsSince(fStart) / NEWEST_ROUNDS;
            if (nResult != 1)
                bench::Error("a new bar answered %d\n", nResult);
            else if (pMain->m_iCurrentScreenDataCount != IN_VIEW + NEWEST_ROUNDS)
                bench::Error("after the new bars the K-line holds %d bars\n", pMain->m_iCurrentScreenDataCount);
            else
                bNewestMeasured = true;
        }
    }

    bench::Report("chartdraw_primitives", (double)recorder.Items().size(), "items");
    bench::Report("chartdraw_full_redraw", fChart, "ms");
    bench::Report("chartdraw_gdi_reference", fReference, "ms");
    bench::Report("chartdraw_ratio", fReference > 0 ? fChart / fReference : 0.0, "x");
    bench::Goal("chartdraw_ratio", fReference > 0 ? fChart / fReference : 0.0, bench::GOAL_AT_MOST, 2, "x");
    if (bNewestMeasured)
    {
        bench::Report("chartdraw_newest_bar", fChange, "ms");
        bench::Report("chartdraw_newest_share", fChart > 0 ? fChange / fChart : 0.0, "x");
        bench::Report("chartdraw_new_bar", fNewBar, "ms");
        bench::Report("chartdraw_new_bar_share", fChart > 0 ? fNewBar / fChart : 0.0, "x");
    }

    // A point-and-figure chart over 20,000 day records turning on every record
    // (a rising market with swings of five boxes), 2,000 columns shown: a redraw from its current cache against a full rebuild.
    {
        const int OX_RECORDS = 20000, OX_VISIBLE = 2000, OX_ROUNDS = 20;
        CBenchOX ox(CRect(0, PANE_HEIGHT, PANE_WIDTH - 1, 0), pPane);
        ox.m_wDecimals = 2;
        ox.m_records.resize(OX_RECORDS);
        for (int i = 0; i < OX_RECORDS; i++)
        {
            CPeriodRecord& r = ox.m_records[i];
            // Days from 1972: 20,000 of them stay within the 32-bit time.
            r.m_time = 82684800 + i * 86400;
            // A steady rise (5 cents a record) with swings of 25 cents: a turn on every record.
            int nBase = 1000 + 5 * i;
            r.m_nLow = nBase;
            r.m_nHigh = nBase + 25;
            r.m_nOpen = i % 2 ? r.m_nHigh : r.m_nLow;
            r.m_nClose = i % 2 ? r.m_nLow : r.m_nHigh;
        }
        ox.m_rectPlot = CRect(60, PANE_HEIGHT - 20, PANE_WIDTH - 60, 30);
        ox.m_nFirstIndex = -OX_VISIBLE;
        ox.m_nLastIndex = -1;
        ox.m_fBarWidth = (float)ox.m_rectPlot.Width() / OX_VISIBLE;
        pPane->PrepareDC(&dc);
        float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
        ox.ReadData(NULL, OX_VISIBLE, 1440, &fMax, &fMin);
        ox.m_fMaxGraphValue = ox.m_fMaxValue;
        ox.m_fMinGraphValue = ox.m_fMinValue;
        CRect rcPlot = ox.m_rectPlot;
        fStart = bench::Now();
        for (int r = 0; r < OX_ROUNDS; r++)
            ox.DrawPureGraph(&rcPlot, &dc);
        ::GdiFlush();
        double fRedraw = bench::MillisecondsSince(fStart) / OX_ROUNDS;
        fStart = bench::Now();
        for (int r = 0; r < OX_ROUNDS; r++)
        {
            ox.m_bRefill = 1;
            fMax = 0.0f;
            fMin = GRAPH_EMPTY_MIN;
            ox.ReadData(NULL, OX_VISIBLE, 1440, &fMax, &fMin);
            ox.DrawPureGraph(&rcPlot, &dc);
        }
        ::GdiFlush();
        double fRebuild = bench::MillisecondsSince(fStart) / OX_ROUNDS;
        if (ox.GetCachedGroups() < (DWORD)OX_VISIBLE)
            bench::Error("the point-and-figure chart built %lu columns\n", (unsigned long)ox.GetCachedGroups());
        bench::Report("chartdraw_ox_columns", (double)ox.GetCachedGroups(), "columns");
        bench::Report("chartdraw_ox_redraw", fRedraw, "ms");
        bench::Report("chartdraw_ox_rebuild", fRebuild, "ms");
        bench::Report("chartdraw_ox_share", fRebuild > 0 ? fRedraw / fRebuild : 0.0, "x");
    }

    dc.SelectObject(pOldBitmap);
    pFrame->DestroyWindow();
    return bench::ExitCode();
}
