// Live deals on a chart pane: a 400-bar day K-line over a two-way volume graph
// in a window, the history cache reading a user folder of the benchmark's own.
// Each deal changes the cache's newest bar (as the push merge does) and goes
// to the pane through OnReceive (record type 13): changes of the newest bar
// within the range, and every tenth deal a new bar. Figures: microseconds per
// deal, a full repaint of the same pane in the same run, and their ratio
// (goal: at most 0.1).
#include "AppMode.h"
#include "BenchChartPane.h"
#include "BenchClock.h"
#include "Clock.h"
#include "DulVolumeGraph.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "GoodsManager.h"
#include "GraphPane.h"
#include "HistoryBenchSupport.h"
#include "KChart.h"
#include "LanguageScope.h"
#include "PeriodRecord.h"

#include "FrameWnd.h"
#include "WinApp.h"

#include <string.h>
#include <vector>

namespace
{
const int PANE_WIDTH = 1200;
const int PANE_HEIGHT = 800;
const int BARS = 400;
const WORD GOODS = 1234;
const int DEALS = 400;
const int REPAINTS = 20;

} // namespace

int main()
{
    CWinApp app("chartlive bench");
    testsupport::LanguageScope language("QuovexChinese.dll");
    if (!language.Loaded())
    {
        printf("error: no language library\n");
        return 1;
    }
    // Day bars from 2024-01-02 00:00 Beijing time.
    bench::ChartBenchData data(L"chartlive", GOODS, BARS, 1704124800);
    if (!data.Ready())
        return 1;
    const std::vector<CPeriodRecord>& bars = data.Bars();

    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane =
        bench::MakeChartPane("chartlive bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, PANE_WIDTH, PANE_HEIGHT),
                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), GOODS, &pFrame);
    if (pPane == NULL)
        return 1;
    pPane->m_nBarCount = BARS + 40;
    pPane->m_bAcceptLiveData = TRUE;
    CKChart* pKLine = new CKChart(CRect(0, PANE_HEIGHT, PANE_WIDTH, 250), pPane);
    CDulVolumeGraph* pVolume = new CDulVolumeGraph(CRect(0, 249, PANE_WIDTH, 0), pPane);
    pPane->m_arGraphs.Add(pKLine);
    pPane->m_arGraphs.Add(pVolume);
    pFrame->ShowWindow(SW_SHOW);
    pPane->Invalidate(TRUE);
    pPane->UpdateWindow();
    if (pKLine->m_nRecordCount < BARS * 9 / 10)
    {
        printf("error: the K-line holds %d bars\n", pKLine->m_nRecordCount);
        return 1;
    }

    // Full repaints of the pane.
    double fStart = bench::Now();
    for (int r = 0; r < REPAINTS; r++)
    {
        pPane->Invalidate(TRUE);
        pPane->UpdateWindow();
    }
    ::GdiFlush();
    double fRepaint = bench::MillisecondsSince(fStart) * 1000.0 / REPAINTS;

    // Deals: the newest bar moves inside its high and low; every tenth opens a new bar.
    CGraphData* pData = data.Cache().FindData(GOODS, 1440);
    if (pData == NULL || pData->m_pLastRecord == NULL)
    {
        printf("error: no newest record block\n");
        return 1;
    }
    CPeriodRecord newest = bars.back();
    WORD wGoods = GOODS;
    fStart = bench::Now();
    for (int d = 0; d < DEALS; d++)
    {
        if (d % 10 == 9)
        {
            newest.m_time += 86400;
            newest.m_nOpen = newest.m_nClose;
            newest.m_nHigh = newest.m_nOpen + 5;
            newest.m_nLow = newest.m_nOpen - 5;
            newest.m_byFlags = PERIOD_FLAG_UNTOUCHED;
        }
        else
        {
            newest.m_nClose = newest.m_nLow + 1 + d % (newest.m_nHigh - newest.m_nLow - 1);
            newest.m_byFlags = 0;
        }
        newest.m_nVolume += 10;
        memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
        pPane->m_bMouseReady = 1;
        pPane->OnReceive(13, &wGoods);
    }
    ::GdiFlush();
    double fDeal = bench::MillisecondsSince(fStart) * 1000.0 / DEALS;

    bench::Report("chartlive_bars", (double)pKLine->m_nRecordCount, "bars");
    bench::Report("chartlive_deal", fDeal, "us");
    bench::Report("chartlive_full_repaint", fRepaint, "us");
    bench::Report("chartlive_share", fRepaint > 0 ? fDeal / fRepaint : 0.0, "x");

    pFrame->DestroyWindow();
    return 0;
}
