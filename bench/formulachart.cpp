// Formula chart speed: a day K-line over the formula charts VOLUME and MACD
// (the real formula store and library) in a chart pane, 2,000 day bars in the
// history cache of a user folder of the benchmark's own. Figures: the first
// value range of both charts (the cache filled over every held bar) against
// the bare library calls over the same bars in the same run (goal: within
// 1.5 times), one live update of both (goal: under 0.5 ms), and one full
// drawing of both into a memory DC against one poly-line per line through the
// same points (goal: within 2 times): into the pane's own picture, and also
// into a compatible bitmap.
#include "BenchResult.h"
#include "BenchChartPane.h"
#include "BenchClock.h"
#include "GraphPane.h"
#include "KChart.h"
#include "LanguageScope.h"
#include "PeriodRecord.h"
#include "SelfFormulaMgr.h"
#include "SelfGraph.h"

#include "FrameWnd.h"
#include "ModalAnswerer.h"
#include "WinApp.h"

#include <cstring>
#include <vector>

namespace
{
const int BARS = 2000;
const WORD GOODS = 1234;
const int ROUNDS = 50;
const int PANE_WIDTH = 1200;
const int PANE_HEIGHT = 900;

// Milliseconds per round of the quickest of five batches of nRounds rounds:
// each figure and its reference measured alike, the shared machine's pauses
// left out.
template <class F> double BestMilliseconds(int nRounds, F round)
{
    double fBest = 1e30;
    for (int b = 0; b < 5; b++)
    {
        double fStart = bench::Now();
        for (int r = 0; r < nRounds; r++)
            round();
        double f = bench::MillisecondsSince(fStart) / nRounds;
        if (f < fBest)
            fBest = f;
    }
    return fBest;
}

CBaseIndexSet Formula(const char* pszName, const char* pszText, std::vector<std::pair<const char*, int>> params)
{
    CBaseIndexSet record;
    memset(&record, 0, sizeof(record));
    strcpy(record.m_szName, pszName);
    strcpy(record.m_szFormula, pszText);
    for (size_t i = 0; i < params.size(); i++)
    {
        strcpy(record.m_szParamNames[i], params[i].first);
        record.m_nValue[i] = (INT16)params[i].second;
        record.m_nUpper[i] = 250;
    }
    return record;
}
} // namespace

int main()
{
    setvbuf(stdout, NULL, _IONBF, 0);
    CWinApp app("formulachart");
    testsupport::LanguageScope language("QuovexChinese.dll");
    if (!language.Loaded())
    {
        bench::Error("no language library\n");
        return 1;
    }
    // Boxes are answered, never shown.
    CModalRecorder recorder;
    CModalAnswerScope answers(&recorder);
    // Day bars from 2018-01-02 00:00 Beijing time.
    bench::ChartBenchData data(L"formulachart", GOODS, BARS, 1514822400);
    if (!data.Ready())
        return 1;
    const std::vector<CPeriodRecord>& bars = data.Bars();

    g_strIndicatorNames = " ";
    CSelfFormulaMgr store;
    CBaseIndexSet volume = Formula("VOLUME", "VOLUME: VOL [VOLSTICK]; MAVOL1: MA(VOL,M1); MAVOL2: MA(VOL,M2)",
                                   {{"M1", 5}, {"M2", 10}});
    CBaseIndexSet macd = Formula("MACD", "DIF: EMA(C,SHORT)-EMA(C,LONG); DEA: EMA(DIF,MID); MACD: 2*(DIF-DEA) [SIGNSTICK]",
                                 {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}});
    store.AddFormula(&volume);
    store.AddFormula(&macd);
    GpFormulaStoreService = &store;

    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane = bench::MakeChartPane("formulachart bench", WS_POPUP | WS_VISIBLE,
                                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), CRect(0, 0, PANE_WIDTH, PANE_HEIGHT),
                                             GOODS, &pFrame);
    if (pPane == NULL)
        return 1;
    // Every bar in view.
    pPane->m_nBarCount = BARS + 100;
    CKChart* pKLine = new CKChart(CRect(0, PANE_HEIGHT, PANE_WIDTH, 500), pPane);
    CSelfGraph* charts[2] = {new CSelfGraph(CRect(0, 499, PANE_WIDTH, 250), pPane, "VOLUME"),
                             new CSelfGraph(CRect(0, 249, PANE_WIDTH, 0), pPane, "MACD")};
    pPane->m_arGraphs.Add(pKLine);
    for (CSelfGraph* p : charts)
        pPane->m_arGraphs.Add(p);
    pFrame->ShowWindow(SW_SHOW);
    pPane->Invalidate(TRUE);
    pPane->UpdateWindow();
    // What the history cache holds of the bars: the fill computes exactly these.
    int nHeldPos = -1, nHeld = 0;
    charts[0]->GetHeldRecords(&nHeldPos, &nHeld);
    for (CSelfGraph* p : charts)
        if (nHeld < BARS * 9 / 10 || p->GetCachedGroups() != (DWORD)nHeld ||
            p->m_nLastIndex - p->m_nFirstIndex + 1 < BARS * 8 / 10)
        {
            bench::Error("%s holds %lu of %d bars, shows %d\n", (LPCTSTR)p->m_strFormulaName,
                   (unsigned long)p->GetCachedGroups(), nHeld, p->m_nLastIndex - p->m_nFirstIndex + 1);
            return 1;
        }
    printf("bars held: %d, shown: %d\n", nHeld, charts[0]->m_nLastIndex - charts[0]->m_nFirstIndex + 1);
    const CPeriodRecord* pHeld = &bars[BARS - nHeld];

    // Fill: the first value range of both charts (the cache built over every
    // held bar) against the bare calls over the same bars.
    double fFill = BestMilliseconds(ROUNDS, [&]() {
        for (CSelfGraph* p : charts)
        {
            int nLast = p->m_nLastIndex;
            WORD wCount = (WORD)(p->m_nLastIndex - p->m_nFirstIndex + 1);
            void* pRecords = p->GetPeriodData(&nLast, &wCount);
            p->m_bRefill = 1;
            float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
            p->ReadData(pRecords, wCount, 1440, &fMax, &fMin);
        }
    });
    std::vector<float> out((size_t)BARS * 4);
    std::vector<float> state(200);
    double fBare = BestMilliseconds(ROUNDS, [&]() {
        for (CSelfGraph* p : charts)
        {
            WORD wReach = 0;
            std::fill(state.begin(), state.end(), 0.0f);
            store.SetGoodsContext(GOODS);
            store.GetIndexValue(p->m_strFormulaName, pHeld, out.data(), nHeld, 1440, 100.0f, &wReach, 0,
                                state.data(), 1, p->m_nParams);
        }
    });
    bench::Report("formulachart_fill", fFill, "ms");
    bench::Report("formulachart_fill_bare_calls", fBare, "ms");
    bench::Report("formulachart_fill_ratio", fFill / fBare, "x");
    bench::Goal("formulachart_fill_ratio", fFill / fBare, bench::GOAL_AT_MOST, 1.5, "x");

    // One live update of both (the newest bar changed).
    double fLive = BestMilliseconds(ROUNDS * 4, [&]() {
        for (CSelfGraph* p : charts)
        {
            float fMax = p->m_fMaxValue, fMin = p->m_fMinValue;
            p->UpdateNewestRecord(13, NULL, &fMax, &fMin, GOODS);
        }
    });
    bench::Report("formulachart_live_update", fLive, "ms");
    bench::Goal("formulachart_live_update", fLive, bench::GOAL_BELOW, 0.5, "ms");
    // The library's share: the bare calls over the same newest 2 x reach bars.
    double fLiveBare = BestMilliseconds(ROUNDS * 4, [&]() {
        for (CSelfGraph* p : charts)
        {
            int n = p->m_wLookback == 0 ? 1 : 2 * p->m_wLookback;
            WORD wReach = 0;
            std::fill(state.begin(), state.end(), 0.0f);
            store.SetGoodsContext(GOODS);
            store.GetIndexValue(p->m_strFormulaName, &bars[BARS - n], out.data(), n, 1440, 100.0f, &wReach, 0,
                                state.data(), 1, p->m_nParams);
        }
    });
    bench::Report("formulachart_live_update_bare_calls", fLiveBare, "ms");

    // The reference's points: the same values, one Polyline per line.
    std::vector<std::vector<POINT>> lines;
    for (CSelfGraph* p : charts)
    {
        int nLast = p->m_nLastIndex;
        WORD wCount = (WORD)(p->m_nLastIndex - p->m_nFirstIndex + 1);
        const float* v = p->ReadValueWindow(GOODS, 1440, &nLast, &wCount);
        if (v == NULL)
        {
            bench::Error("%s has no values\n", (LPCTSTR)p->m_strFormulaName);
            return 1;
        }
        std::vector<float> values((size_t)wCount * p->m_byValuesPerBar);
        memcpy(values.data(), v, values.size() * sizeof(float));
        for (int l = 0; l < p->m_wLineCount; l++)
        {
            std::vector<AnalysisPoint> src(wCount);
            for (int i = 0; i < wCount; i++)
            {
                src[i].m_fValue = values[(size_t)i * p->m_byValuesPerBar + l];
                src[i].m_nPosition = p->m_nFirstIndex + i;
            }
            std::vector<POINT> pts(wCount);
            p->ValueToY(src.data(), pts.data(), wCount, 3);
            lines.push_back(pts);
        }
    }
    // One full drawing of both into a memory DC holding hBitmap, and the
    // reference in the same DC.
    CDC* pScreen = pPane->GetDC();
    auto MeasureDraw = [&](HBITMAP hBitmap, double* pfReference)
    {
        CDC memDC;
        memDC.CreateCompatibleDC(pScreen);
        HGDIOBJ hOldBitmap = ::SelectObject(memDC.GetSafeHdc(), hBitmap);
        pPane->PrepareDC(&memDC);
        // One drawing first: the bitmap's memory is set up on its first use.
        for (CSelfGraph* p : charts)
        {
            CRect rect = p->m_rectPlot;
            p->DrawPureGraph(&rect, &memDC);
        }
        double fDraw = BestMilliseconds(ROUNDS,
                                        [&]()
                                        {
                                            for (CSelfGraph* p : charts)
                                            {
                                                CRect rect = p->m_rectPlot;
                                                p->DrawPureGraph(&rect, &memDC);
                                            }
                                        });
        CPen pen(PS_SOLID, 0, RGB(255, 255, 0));
        CPen* pOldPen = memDC.SelectObject(&pen);
        *pfReference = BestMilliseconds(ROUNDS,
                                        [&]()
                                        {
                                            for (const std::vector<POINT>& pts : lines)
                                                ::Polyline(memDC.GetSafeHdc(), pts.data(), (int)pts.size());
                                        });
        memDC.SelectObject(pOldPen);
        ::SelectObject(memDC.GetSafeHdc(), hOldBitmap);
        return fDraw;
    };
    // The pane paints into a picture of its own (a 32-bit DIB section on a
    // 32-bit screen, which cursor moves reuse; a compatible bitmap on any
    // other): the drawing is measured into that picture, and also into a
    // compatible bitmap, where the formula chart draws with GDI alone.
    HBITMAP hPaneKind = (HBITMAP)pPane->m_bmpMem.GetSafeHandle();
    HBITMAP hCompatible = ::CreateCompatibleBitmap(pScreen->GetSafeHdc(), PANE_WIDTH, PANE_HEIGHT);
    if (hPaneKind == NULL || hCompatible == NULL)
    {
        bench::Error("no bitmap\n");
        return 1;
    }
    BITMAP bm;
    ::GetObject(hPaneKind, sizeof(bm), &bm);
    printf("pane picture: %d bits, %s\n", bm.bmBitsPixel, bm.bmBits != NULL ? "DIB section" : "compatible bitmap");
    double fReference = 0, fReferenceCompatible = 0;
    double fDraw = MeasureDraw(hPaneKind, &fReference);
    double fDrawCompatible = MeasureDraw(hCompatible, &fReferenceCompatible);
    ::DeleteObject(hCompatible);
    pPane->ReleaseDC(pScreen);
    bench::Report("formulachart_draw", fDraw, "ms");
    bench::Report("formulachart_draw_polylines", fReference, "ms");
    bench::Report("formulachart_draw_ratio", fDraw / fReference, "x");
    bench::Goal("formulachart_draw_ratio", fDraw / fReference, bench::GOAL_AT_MOST, 2, "x");
    bench::Report("formulachart_draw_compatible_bitmap", fDrawCompatible, "ms");
    bench::Report("formulachart_draw_compatible_bitmap_polylines", fReferenceCompatible, "ms");
    bench::Report("formulachart_draw_compatible_bitmap_ratio", fDrawCompatible / fReferenceCompatible, "x");

    pFrame->DestroyWindow();
    GpFormulaStoreService = NULL;
    return bench::ExitCode();
}
