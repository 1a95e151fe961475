// CGraphPane: the bar interval dragged with the right button: its bar range,
// the release that offers the interval menu (or the pane's context menu), and
// the zoom to the interval.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "Coordinator.h"
#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "Menu.h"
#include "Wnd.h"

#include <algorithm>

// The two corners of the selection (device points) as bar positions of the active graph.
static BOOL RangePositions(CGraphPane* pPane, int* pnFirst, int* pnLast, BOOL* pbForward)
{
    CGraph* pActive = pPane->GetGraph(pPane->m_nActiveGraph);
    if (pActive == NULL)
        return FALSE;
    const POINT points[2] = {pPane->DeviceToLogical(pPane->m_ptRangeAnchor),
                             pPane->DeviceToLogical(pPane->m_ptRangeEnd)};
    AnalysisPoint values[2];
    pActive->YToValue(points, values, 2, 0);
    *pnFirst = std::min(values[0].m_nPosition, values[1].m_nPosition);
    *pnLast = std::max(values[0].m_nPosition, values[1].m_nPosition);
    if (pbForward != NULL)
        *pbForward = points[0].x <= points[1].x;
    return TRUE;
}

WORD CGraphPane::GetSelectedBarRange(int* pnFirst, int* pnLast)
{
    // 1-2
    int nFirst = 0, nLast = 0;
    if (m_nActiveGraph < 0 || !RangePositions(this, &nFirst, &nLast, NULL))
        return 0;
    *pnFirst = nFirst;
    *pnLast = nLast;
    // 3: wholly after the newest bar.
    if (nFirst >= 0 && nLast >= 0)
        return 0;
    // 4
    const int nLastVisible = GetGraph(m_nActiveGraph)->m_nLastIndex;
    if (nLast > nLastVisible)
        *pnLast = nLast = nLastVisible;
    return (WORD)std::max(0, nLast - nFirst + 1);
}

void CGraphPane::OnRButtonUp(UINT nFlags, CPoint point)
{
    // 1
    if (GpMainFrame != NULL && GpMainFrame->GetActivePaneArea() == 0)
        return;
    // 2
    int nFirst = 0, nLast = 0;
    const WORD wCount = GetSelectedBarRange(&nFirst, &nLast);
    if (m_bSelectingRange && wCount > 1)
    {
        m_bSelectingRange = FALSE;
        m_bNeedRefresh = 1;
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        InvertRangeRect(); // the rubber band off
        m_ptRangeEnd = point;
        InvertRangeRect(); // the selection up to the release point
        CMenu menu;
        if (menu.LoadMenu(IDR_GRAPH_RANGE_MENU))
            if (CMenu* pPopup = menu.GetSubMenu(0))
            {
                CPoint ptScreen = point;
                ClientToScreen(&ptScreen);
                pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
            }
        return;
    }
    // 3
    if (m_bSelectingRange)
    {
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        m_bSelectingRange = FALSE;
    }
    CPane::OnRButtonUp(nFlags, point);
}

void CGraphPane::OnPrepareContextMenu(HMENU hSubMenu)
{
    // The ex-rights modes are for stocks only.
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_wGoodsId) : NULL;
    const UINT nState = pInfo != NULL && pInfo->m_byStockFlag == 1 ? MF_ENABLED : MF_GRAYED;
    ::EnableMenuItem(hSubMenu, ID_GRAPH_POWER_BACKWARD, MF_BYCOMMAND | nState);
    ::EnableMenuItem(hSubMenu, ID_GRAPH_POWER_FORWARD, MF_BYCOMMAND | nState);
    CPane::OnPrepareContextMenu(hSubMenu);
}

// The positions of the selection clamped to the active graph's visible bars: FALSE without a graph.
static BOOL VisibleRange(CGraphPane* pPane, int* pnFirst, int* pnLast)
{
    if (pPane->m_nActiveGraph < 0 || pPane->m_nActiveGraph >= pPane->GetGraphCount())
        pPane->m_nActiveGraph = 0;
    if (!RangePositions(pPane, pnFirst, pnLast, NULL))
        return FALSE;
    CGraph* pActive = pPane->GetGraph(pPane->m_nActiveGraph);
    *pnLast = std::max(std::min(*pnLast, pActive->m_nLastIndex), pActive->m_nFirstIndex);
    *pnFirst = std::min(std::max(*pnFirst, pActive->m_nFirstIndex), pActive->m_nLastIndex);
    return TRUE;
}

void CGraphPane::EndRangeSelection()
{
    ShowIntervalTips(FALSE);
    if (m_bNeedRefresh)
    {
        InvertRangeRect();
        m_bNeedRefresh = 0;
    }
}

void CGraphPane::OnZoomToInterval()
{
    // 1
    int nFirst = 0, nLast = 0;
    if (!VisibleRange(this, &nFirst, &nLast))
        return;
    // 2
    for (int i = 0; i < GetGraphCount(); i++)
    {
        GetGraph(i)->m_nFirstIndex = nFirst;
        GetGraph(i)->m_nLastIndex = nLast;
    }
    const int nOld = m_nBarCount;
    m_nBarCount = nLast - nFirst; // applied within 20..2000
    // 3
    EndRangeSelection();
    ApplyBarCount(nOld);
}
