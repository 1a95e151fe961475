// Formula chart speed: VOLUME and MACD over 2,000 day bars (the real formula
// store and library) in a chart pane. Figures: the first value range of both
// charts (cache fill) against the bare library calls in the same run, one live
// update of both (goal under 0.5 ms), and one full drawing of both into a
// memory DC against one poly-line per line through the same points.
#include "BenchClock.h"
#include "GraphPane.h"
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
const int ROUNDS = 50;
std::vector<CPeriodRecord> g_bars;

class CBenchSelfGraph : public CSelfGraph
{
public:
    CBenchSelfGraph(const CRect& rect, CGraphPane* pPane, const char* pszName) : CSelfGraph(rect, pPane, pszName) {}
    void* GetPeriodData(int* pnLast, WORD* pwCount) override
    {
        int n = (int)g_bars.size();
        int nLastIndex = n + (*pnLast > -1 ? -1 : *pnLast);
        int nCount = *pwCount < nLastIndex + 1 ? *pwCount : nLastIndex + 1;
        *pnLast = nLastIndex - n;
        *pwCount = (WORD)(nCount < 0 ? 0 : nCount);
        return nCount > 0 ? &g_bars[nLastIndex - nCount + 1] : NULL;
    }
    void* GetLastRecord(int* pbComplete) override
    {
        *pbComplete = 0;
        return &g_bars.back();
    }
    WORD GetDecimals() override { return 2; }
};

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
    // Boxes are answered, never shown.
    CModalRecorder recorder;
    CModalAnswerScope answers(&recorder);
    int nPrev = 1000;
    unsigned seed = 7;
    for (int i = 0; i < BARS; i++)
    {
        seed = seed * 1103515245u + 12345u;
        CPeriodRecord r;
        r.m_time = 1704038400 + 86400 * i;
        r.m_nOpen = nPrev;
        r.m_nClose = nPrev + (int)((seed >> 16) % 61) - 30;
        r.m_nHigh = (r.m_nOpen > r.m_nClose ? r.m_nOpen : r.m_nClose) + 5;
        r.m_nLow = (r.m_nOpen < r.m_nClose ? r.m_nOpen : r.m_nClose) - 5;
        r.m_nVolume = 500 + (int)((seed >> 8) % 2000);
        nPrev = r.m_nClose;
        g_bars.push_back(r);
    }
    g_strIndicatorNames = " ";
    CSelfFormulaMgr store;
    CBaseIndexSet volume = Formula("VOLUME", "VOLUME: VOL [VOLSTICK]; MAVOL1: MA(VOL,M1); MAVOL2: MA(VOL,M2)",
                                   {{"M1", 5}, {"M2", 10}});
    CBaseIndexSet macd = Formula("MACD", "DIF: EMA(C,SHORT)-EMA(C,LONG); DEA: EMA(DIF,MID); MACD: 2*(DIF-DEA) [SIGNSTICK]",
                                 {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}});
    store.AddFormula(&volume);
    store.AddFormula(&macd);
    GpFormulaStoreService = &store;

    CFrameWnd* pFrame = new CFrameWnd;
    pFrame->Create(NULL, "formulachart", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 700));
    CGraphPane* pPane = new CGraphPane;
    pPane->m_wGoodsId = 7;
    pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), pFrame, 4000, NULL);
    pPane->m_wGoodsId = 7;
    pPane->m_nPeriod = 1440;
    CBenchSelfGraph* charts[2] = {new CBenchSelfGraph(CRect(0, 600, 800, 300), pPane, "VOLUME"),
                                  new CBenchSelfGraph(CRect(0, 300, 800, 0), pPane, "MACD")};
    for (CBenchSelfGraph* p : charts)
    {
        p->m_nFirstIndex = -BARS;
        p->m_nLastIndex = -1;
        p->m_rectPlot = CRect(0, 290, 780, 10);
        p->m_fBarWidth = 780.0f / BARS;
    }

    // Fill: the first value range of both charts against the bare calls.
    double fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        for (CBenchSelfGraph* p : charts)
        {
            p->m_bRefill = 1;
            float fMax = -GRAPH_EMPTY_MIN, fMin = GRAPH_EMPTY_MIN;
            p->ReadData(&g_bars[0], BARS, 1440, &fMax, &fMin);
        }
    double fFill = bench::MillisecondsSince(fStart) / ROUNDS;
    std::vector<float> out((size_t)BARS * 4);
    std::vector<float> state(200);
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        for (const char* pszName : {"VOLUME", "MACD"})
        {
            WORD wReach = 0;
            int nParams[4] = {0};
            CBaseIndexSet* pRecord = store.FindFormula(pszName, 0);
            for (int j = 0; j < 4; j++)
                nParams[j] = pRecord->m_nValue[j];
            std::fill(state.begin(), state.end(), 0.0f);
            store.SetGoodsContext(7);
            store.GetIndexValue(pszName, g_bars.data(), out.data(), BARS, 1440, 100.0f, &wReach, 0, state.data(), 1,
                                nParams);
        }
    double fBare = bench::MillisecondsSince(fStart) / ROUNDS;
    bench::Report("formulachart_fill", fFill, "ms");
    bench::Report("formulachart_fill_bare_calls", fBare, "ms");
    bench::Report("formulachart_fill_ratio", fFill / fBare, "x");

    // One live update of both.
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS * 4; r++)
        for (CBenchSelfGraph* p : charts)
        {
            float fMax = p->m_fMaxValue, fMin = p->m_fMinValue;
            p->UpdateNewestRecord(0, NULL, &fMax, &fMin, 7);
        }
    bench::Report("formulachart_live_update", bench::MillisecondsSince(fStart) / (ROUNDS * 4), "ms");
    // The library's share: the bare calls over the same newest 2 x reach records.
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS * 4; r++)
        for (CBenchSelfGraph* p : charts)
        {
            int n = p->m_wLookback == 0 ? 1 : 2 * p->m_wLookback;
            WORD wReach = 0;
            std::fill(state.begin(), state.end(), 0.0f);
            store.SetGoodsContext(7);
            store.GetIndexValue(p->m_strFormulaName, &g_bars[BARS - n], out.data(), n, 1440, 100.0f, &wReach, 0,
                                state.data(), 1, p->m_nParams);
        }
    bench::Report("formulachart_live_update_bare_calls", bench::MillisecondsSince(fStart) / (ROUNDS * 4), "ms");

    // One full drawing of both into a memory DC, and one poly-line per line through the same points.
    CDC* pScreen = pPane->GetDC();
    CDC memDC;
    memDC.CreateCompatibleDC(pScreen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pScreen, 800, 600);
    CBitmap* pOldBitmap = memDC.SelectObject(&bitmap);
    pPane->PrepareDC(&memDC);
    for (CBenchSelfGraph* p : charts)
    {
        p->m_fMaxGraphValue = p->m_fMaxValue;
        p->m_fMinGraphValue = p->m_fMinValue;
    }
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        for (CBenchSelfGraph* p : charts)
        {
            CRect rect = p->m_rectPlot;
            p->DrawPureGraph(&rect, &memDC);
        }
    double fDraw = bench::MillisecondsSince(fStart) / ROUNDS;
    // The reference: the same points, one Polyline per line.
    std::vector<std::vector<POINT>> lines;
    for (CBenchSelfGraph* p : charts)
    {
        int nLast = -1;
        WORD wCount = BARS;
        const float* v = p->ReadValueWindow(7, 1440, &nLast, &wCount);
        for (int l = 0; l < p->m_wLineCount; l++)
        {
            std::vector<AnalysisPoint> src(wCount);
            for (int i = 0; i < wCount; i++)
            {
                src[i].m_fValue = v[(size_t)i * p->m_byValuesPerBar + l];
                src[i].m_nPosition = -BARS + i;
            }
            std::vector<POINT> pts(wCount);
            p->ValueToY(src.data(), pts.data(), wCount, 3);
            lines.push_back(pts);
        }
    }
    CPen pen(PS_SOLID, 0, RGB(255, 255, 0));
    CPen* pOldPen = memDC.SelectObject(&pen);
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        for (const std::vector<POINT>& pts : lines)
            ::Polyline(memDC.GetSafeHdc(), pts.data(), (int)pts.size());
    double fReference = bench::MillisecondsSince(fStart) / ROUNDS;
    memDC.SelectObject(pOldPen);
    memDC.SelectObject(pOldBitmap);
    pPane->ReleaseDC(pScreen);
    bench::Report("formulachart_draw", fDraw, "ms");
    bench::Report("formulachart_draw_polylines", fReference, "ms");
    bench::Report("formulachart_draw_ratio", fDraw / fReference, "x");

    pFrame->DestroyWindow();
    GpFormulaStoreService = NULL;
    return 0;
}
