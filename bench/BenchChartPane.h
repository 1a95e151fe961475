#pragma once
// The chart benchmarks' pane: a chart pane made for a goods inside a popup
// frame of its own, its default charts removed so that the benchmark puts its
// own graphs in.
#include "BenchResult.h"
#include "AppMode.h"
#include "BenchClock.h"
#include "Clock.h"
#include "GoodsManager.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HistoryBenchSupport.h"
#include "PeriodRecord.h"

#include "FrameWnd.h"

#include <stdio.h>
#include <vector>

namespace bench
{
inline int OfflineMode()
{
    return APPMODE_OFFLINE;
}

// What the chart benchmarks stand on: offline, the history cache reading the day
// bars of one goods written to a user folder of the benchmark's own, the clock
// at the newest bar; all put back when it goes. Ready() tells whether the bars
// were written (a line on the error otherwise).
class ChartBenchData
{
public:
    ChartBenchData(const wchar_t* pszFolder, WORD wGoodsId, int nBars, INT32 nFirstDay)
        : m_folder(pszFolder), m_pfnOldMode(Gf_SetAppModeReader(&OfflineMode))
    {
        g_bLocalBuffData = TRUE;
        g_bHisDataAsync = FALSE;
        CGoodsMainInfo info = historybench::MakeGoods(wGoodsId, "AB01");
        m_goods.SetAllGoods(&info, 1);
        GpGoodsManager = &m_goods;
        m_bars = historybench::WriteDayBars(wGoodsId, nBars, nFirstDay);
        if (m_bars.empty())
        {
            bench::Error("no history file\n");
            return;
        }
        m_clock.SetUnixTime(m_bars.back().m_time);
        AfxSetClockSource(&m_clock);
        GpGraphDataMgr = &m_cache;
    }
    ~ChartBenchData()
    {
        GpGraphDataMgr = NULL;
        GpGoodsManager = NULL;
        AfxSetClockSource(nullptr);
        Gf_SetAppModeReader(m_pfnOldMode);
    }
    bool Ready() const { return !m_bars.empty(); }
    const std::vector<CPeriodRecord>& Bars() const { return m_bars; }
    CGraphDataMgr& Cache() { return m_cache; }

private:
    historybench::UserFolder m_folder;
    PFN_GET_APP_MODE m_pfnOldMode;
    CGoodsManager m_goods;
    std::vector<CPeriodRecord> m_bars;
    CFixedClockSource m_clock;
    CGraphDataMgr m_cache;
};

// The frame (rcFrame, dwFrameStyle) and in it the pane (rcPane) on wGoodsId at
// the day period, without graphs, and the frame in *ppFrame; NULL (after a line
// on the error) when either window cannot be made.
inline CGraphPane* MakeChartPane(LPCTSTR lpszTitle, DWORD dwFrameStyle, const CRect& rcFrame, const CRect& rcPane,
                                 WORD wGoodsId, CFrameWnd** ppFrame)
{
    CFrameWnd* pFrame = new CFrameWnd;
    *ppFrame = pFrame;
    if (!pFrame->Create(NULL, lpszTitle, dwFrameStyle, rcFrame))
    {
        bench::Error("no window\n");
        return NULL;
    }
    CGraphPane* pPane = new CGraphPane;
    // A pane is made for a goods (without one it takes a user group's first); its
    // default charts give way to the benchmark's own.
    pPane->m_wGoodsId = wGoodsId;
    if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rcPane, pFrame, 4000, NULL))
    {
        bench::Error("no pane\n");
        return NULL;
    }
    for (INT_PTR i = 0; i < pPane->m_arGraphs.GetSize(); i++)
        delete (CGraph*)pPane->m_arGraphs[i];
    pPane->m_arGraphs.RemoveAll();
    pPane->m_wGoodsId = wGoodsId;
    pPane->m_nPeriod = 1440;
    return pPane;
}
} // namespace bench
