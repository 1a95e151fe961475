#pragma once
// The chart benchmarks' pane: a chart pane made for a goods inside a popup
// frame of its own, its default charts removed so that the benchmark puts its
// own graphs in.
#include "Graph.h"
#include "GraphPane.h"

#include "FrameWnd.h"

#include <stdio.h>

namespace bench
{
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
        printf("error: no window\n");
        return NULL;
    }
    CGraphPane* pPane = new CGraphPane;
    // A pane is made for a goods (without one it takes a user group's first); its
    // default charts give way to the benchmark's own.
    pPane->m_wGoodsId = wGoodsId;
    if (!pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, rcPane, pFrame, 4000, NULL))
    {
        printf("error: no pane\n");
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
