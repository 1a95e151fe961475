// CGraphPane: the bar interval dragged with the right button: its bar range,
// the release that offers the interval menu (or the pane's context menu), and
// the zoom to the interval.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "ChartTip.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "GoodsMainInfo.h"
#include "GoodsManager.h"
#include "GraphDataMgr.h"
#include "Menu.h"
#include "NeighbourServices.h"
#include "PeriodRecord.h"
#include "RangeDataDlgs.h"
#include "Wnd.h"

#include <algorithm>

// The two corners of the selection (device points) as bar positions of the active graph.
static BOOL RangePositions(CGraphPane* pPane, int* pnFirst, int* pnLast, BOOL* pbForward)
{
    CGraph* pActive = pPane->GetGraph(pPane->m_nActiveGraph);
    if (pActive == NULL)
        return FALSE;
    // The anchor and the end are kept in device points, as the tips need them, and are converted
    // here because YToValue is given logical ones.
    const POINT points[2] = {pPane->DeviceToLogical(pPane->m_ptRangeAnchor),
                             pPane->DeviceToLogical(pPane->m_ptRangeEnd)};
    AnalysisPoint values[2];
    // Positions count back from the newest bar at -1, so a corner to the right of it gives 0 or
    // more. No clamping to the visible bars happens here; the callers do that.
    pActive->YToValue(points, values, 2, 0);
    *pnFirst = std::min(values[0].m_nPosition, values[1].m_nPosition);
    *pnLast = std::max(values[0].m_nPosition, values[1].m_nPosition);
    // The direction comes from the x coordinates, since min and max above have already lost which
    // corner was the anchor. Equal x counts as forward.
    if (pbForward != NULL)
        *pbForward = points[0].x <= points[1].x;
    return TRUE;
}

// Returns the number of selected bars, 0 when there is nothing to select. The upper end alone is
// clamped to the visible bars. The outputs are left alone without an active graph, so callers set
// them beforehand, but they are filled when the range lies wholly after the newest bar.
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
    // With -30 to 4 selected and -1 the last visible bar, the end becomes -1 and the count 30. In
    // a view scrolled back to -50, a selection of -40 to -30 gives -50 + 40 + 1 = -9, which max
    // turns into 0 before the cast to WORD could make it a large count.
    return (WORD)std::max(0, nLast - nFirst + 1);
}

void CGraphPane::OnRButtonUp(UINT nFlags, CPoint point)
{
    // 1: a secondary pane of a page of several charts offers no menu, but a
    // range its press began ends here: the mouse goes free and the band goes.
    if (GpMainFrame != NULL && GpMainFrame->GetActivePaneArea() == 0)
    {
        if (m_bSelectingRange)
        {
            m_bSelectingRange = FALSE;
            if (::GetCapture() == GetSafeHwnd())
                ::ReleaseCapture();
            ShowIntervalTips(FALSE);
            // The tips are hidden first, so that the band is inverted on a picture already
            // repainted beneath them.
            InvertRangeRect();
        }
        return;
    }
    // 2
    int nFirst = 0, nLast = 0;
    const WORD wCount = GetSelectedBarRange(&nFirst, &nLast);
    // Fewer than two bars count as a plain right click and go on to the base class below.
    if (m_bSelectingRange && wCount > 1)
    {
        m_bSelectingRange = FALSE;
        // Leaves word for EndRangeSelection that a band is still on the screen. The menu's
        // commands arrive after this handler has returned, so the flag has to outlive it.
        m_bNeedRefresh = 1;
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        // Inverting the same rectangle a second time restores the picture. This must run while
        // m_ptRangeEnd still holds the end the band was drawn with; moving the point first would
        // leave the old band behind.
        InvertRangeRect(); // the rubber band off
        m_ptRangeEnd = point;
        InvertRangeRect(); // the selection up to the release point
        CMenu menu;
        if (menu.LoadMenu(IDR_GRAPH_RANGE_MENU))
            if (CMenu* pPopup = menu.GetSubMenu(0))
            {
                CPoint ptScreen = point;
                // TrackPopupMenu takes screen coordinates, while the mouse message gives client
                // ones.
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
    // Goods that are not found are treated like non-stocks, and both commands are grayed.
    const UINT nState = pInfo != NULL && pInfo->m_byStockFlag == 1 ? MF_ENABLED : MF_GRAYED;
    ::EnableMenuItem(hSubMenu, ID_GRAPH_POWER_BACKWARD, MF_BYCOMMAND | nState);
    ::EnableMenuItem(hSubMenu, ID_GRAPH_POWER_FORWARD, MF_BYCOMMAND | nState);
    CPane::OnPrepareContextMenu(hSubMenu);
}

// The positions of the selection clamped to the active graph's visible bars: FALSE without a graph.
static BOOL VisibleRange(CGraphPane* pPane, int* pnFirst, int* pnLast)
{
    // The corrected index is stored in the pane, so callers may use m_nActiveGraph directly after
    // a TRUE result.
    if (pPane->m_nActiveGraph < 0 || pPane->m_nActiveGraph >= pPane->GetGraphCount())
        pPane->m_nActiveGraph = 0;
    if (!RangePositions(pPane, pnFirst, pnLast, NULL))
        return FALSE;
    // Each end is forced into the visible bars. With -120 to -1 visible, a selection of -150 to
    // -100 becomes -120 to -100, and one of -150 to -130 shrinks to the single bar -120.
    CGraph* pActive = pPane->GetGraph(pPane->m_nActiveGraph);
    *pnLast = std::max(std::min(*pnLast, pActive->m_nLastIndex), pActive->m_nFirstIndex);
    *pnFirst = std::min(std::max(*pnFirst, pActive->m_nFirstIndex), pActive->m_nLastIndex);
    return TRUE;
}

void CGraphPane::EndRangeSelection()
{
    ShowIntervalTips(FALSE);
    // The flag makes the inversion happen once per selection; a second call without this test
    // would paint the band back on.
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
        // The graphs of the pane share one bar range, so the interval found on the active graph is
        // given to them all.
        GetGraph(i)->m_nFirstIndex = nFirst;
        GetGraph(i)->m_nLastIndex = nLast;
    }
    const int nOld = m_nBarCount;
    m_nBarCount = nLast - nFirst; // applied within 20..2000
    // 3
    EndRangeSelection();
    // The band is taken off before this call, while the picture it was inverted on is still there.
    // The previous count is passed along because m_nBarCount has already been overwritten.
    ApplyBarCount(nOld);
}

// ---- The interval's tips, statistics, table and the trend-line alarm --------------------------------------

namespace
{
// The cache's records of the active graph's goods and period: nCount at position nLast.
const void* IntervalRecords(CGraphPane* pPane, CGraph* pGraph, int nLast, int* pnCount)
{
    // The count is both request and result: it goes in as the bars wanted and comes back as the
    // bars delivered. On failure it is 0 together with a NULL result, so callers need to test just
    // the pointer.
    if (GpGraphDataMgr == NULL || *pnCount <= 0)
    {
        *pnCount = 0;
        return NULL;
    }
    // GetData takes the position by address, so it gets a local copy.
    int nPos = nLast;
    const void* pRecords = GpGraphDataMgr->GetData(&nPos, pnCount, pGraph->GetGoodsId(), pGraph->GetPeriod(), pPane);
    if (pRecords == NULL || *pnCount <= 0)
    {
        *pnCount = 0;
        return NULL;
    }
    return pRecords;
}
} // namespace

// Needs at least one record, since the last is read at nCount - 1. The start text belongs to the
// bar under the anchor, not to the earlier bar, because the start tip stands at the anchor.
void CGraphPane::FormatIntervalTips(const void* pRecords, int nCount, int nPeriod, BOOL bForward, CString* pStart,
                                    CString* pEnd)
{
    // A selection dragged leftwards starts at the later bar.
    CTime tA = CGraph::GetRecordTimeAt(pRecords, 0, nPeriod);
    CTime tB = CGraph::GetRecordTimeAt(pRecords, nCount - 1, nPeriod);
    if (!bForward)
        std::swap(tA, tB);
    // Periods are in minutes, so 1440 is one day: from there on the date with its year is shown,
    // below it the month, day, hour and minute.
    const BOOL bDays = nPeriod >= 1440;
    *pStart = tA.Format(bDays ? "起:%Y年%m月%d日" : "起:%m月%d日%H点%M分");
    *pEnd = tB.Format(bDays ? "止:%Y年%m月%d日" : "止:%m月%d日%H点%M分");
}

void CGraphPane::ShowIntervalTips(BOOL bShow)
{
    // 6 first: hiding needs no records (tips left up without them would stay on the screen).
    if (!bShow)
    {
        for (CChartTip* pTip : m_pRangeTip)
            if (pTip != NULL && ::IsWindow(pTip->GetSafeHwnd()) && pTip->IsWindowVisible())
                pTip->ShowWindow(SW_HIDE);
        // Repaints at once what the tips covered, without waiting for the message loop.
        if (::IsWindow(GetSafeHwnd()))
            UpdateWindow();
        return;
    }
    // 1-2
    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        m_nActiveGraph = 0;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    int nFirst = 0, nLast = 0;
    BOOL bForward = TRUE;
    if (pActive == NULL || !RangePositions(this, &nFirst, &nLast, &bForward))
        return;
    nLast = std::max(std::min(nLast, pActive->m_nLastIndex), pActive->m_nFirstIndex);
    nFirst = std::min(std::max(nFirst, pActive->m_nFirstIndex), pActive->m_nLastIndex);
    // 3
    int nCount = nLast - nFirst + 1;
    const void* pRecords = IntervalRecords(this, pActive, nLast, &nCount);
    if (pRecords == NULL)
        return;
    // 4, 7
    const int nPeriod = pActive->GetPeriod();
    CString strStart, strEnd;
    FormatIntervalTips(pRecords, nCount, nPeriod, bForward, &strStart, &strEnd);
    // 5
    for (CChartTip*& pTip : m_pRangeTip)
        if (pTip == NULL)
        {
            // The tips are made on first use and kept for later drags. A failed creation leaves
            // the slot NULL, so the next call tries again.
            pTip = new CChartTip(0);
            if (!pTip->Create(this))
            {
                delete pTip;
                pTip = NULL;
            }
        }
    if (m_pRangeTip[0] == NULL || m_pRangeTip[1] == NULL)
        return;
    // 8: both tips 6 pixels above the active graph.
    CPoint ptTop = CPoint(0, pActive->m_rectGraph.top);
    // The graph's top is a logical coordinate and the range points are device ones, so it is
    // converted before they are combined.
    if (::IsWindow(GetSafeHwnd()))
    {
        CClientDC dc(this);
        PrepareDC(&dc);
        dc.LPtoDP(&ptTop);
    }
    CPoint ptStart(m_ptRangeAnchor.x, ptTop.y - 6);
    CPoint ptEnd(m_ptRangeEnd.x, ptTop.y - 6);
    ClientToScreen(&ptStart);
    ClientToScreen(&ptEnd);
    CChartTip* pStartTip = m_pRangeTip[0];
    CChartTip* pEndTip = m_pRangeTip[1];
    // While it stays visible the start tip is neither moved nor rewritten, as the anchor is fixed
    // during a drag.
    if (!pStartTip->IsWindowVisible())
        pStartTip->ShowTip(ptStart.x, ptStart.y, strStart, 0);
    CRect rcStart;
    pStartTip->GetWindowRect(&rcStart);
    const int nWidth = rcStart.Width();
    // Keeps the tips from overlapping. With a tip 90 pixels wide, ends closer than 120 pixels put
    // the end tip beside the start tip with a gap of 2, on the side the drag went.
    if (abs(ptEnd.x - ptStart.x) < nWidth * 4 / 3)
        ptEnd.x = m_ptRangeEnd.x <= m_ptRangeAnchor.x ? rcStart.left - nWidth - 2 : rcStart.left + nWidth + 2;
    // The end tip follows a moved end point.
    if (m_ptRangeEnd != m_ptLastTipEnd && pEndTip->IsWindowVisible())
        pEndTip->ShowWindow(SW_HIDE);
    // Remembered so that a repeated call with an unmoved end leaves the visible tip alone.
    m_ptLastTipEnd = m_ptRangeEnd;
    if (!pEndTip->IsWindowVisible())
        pEndTip->ShowTip(ptEnd.x, ptEnd.y, strEnd, 0);
}

void CGraphPane::OnIntervalStatistics()
{
    // 1
    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        m_nActiveGraph = 0;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    if (pActive == NULL)
        return;
    // Widened before multiplying: 30,000,000 times 100 already exceeds a signed 32-bit integer.
    const LONGLONG nCirculation = (LONGLONG)pActive->GetCirculation() * 100;
    int nFirst = 0, nLast = 0;
    const WORD wCount = GetSelectedBarRange(&nFirst, &nLast);
    // Done ahead of the checks below, so the band and tips also go when no statistics can be
    // shown.
    EndRangeSelection();
    // 2
    if (nFirst >= pActive->m_nLastIndex || wCount < 2 || !IsChartType(pActive->m_wGraphType) || m_nPeriod == 0)
        return;
    // 3
    int nCount = wCount;
    const void* pRecords = IntervalRecords(this, pActive, nLast, &nCount);
    if (pRecords == NULL)
        return;
    // The ex-rights adjustment works on this copy, so the records in the cache, which other users
    // share, keep their values.
    CPeriodRecord* pCopy = new CPeriodRecord[nCount];
    memcpy(pCopy, pRecords, sizeof(CPeriodRecord) * (size_t)nCount);
    if (m_byPowerMode != 0)
    {
        // Up to the record after the last one when the cache holds it; after the newest bar,
        // a time just after it (the cache has nothing beyond).
        CTime timeTo = pCopy[nCount - 1].GetTime() + CTimeSpan(0, 0, 0, 1);
        // Below -1 a newer bar exists. For a last bar at -5 the limit is the time of bar -4; for
        // -1 it stays one second after the last record. If the fetch fails, that default also
        // remains.
        if (nLast < -1)
        {
            int nNext = 1;
            const void* pNext = IntervalRecords(this, pActive, nLast + 1, &nNext);
            if (pNext != NULL)
                timeTo = static_cast<const CPeriodRecord*>(pNext)[nNext - 1].GetTime();
        }
        pActive->AdjustPowerData(pCopy, (WORD)nCount, pCopy[0].GetTime(), timeTo);
    }
    // 4: the dialog owns the copy.
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_wGoodsId) : NULL;
    CRangeStatDlg dlg(this);
    dlg.m_pRecords = pCopy;
    dlg.m_nCount = nCount;
    dlg.m_nDecimals = pActive->GetDecimals();
    dlg.m_nPeriod = m_nPeriod;
    dlg.m_nCirculation = nCirculation;
    dlg.m_bTurnover = pGoods != NULL && (pGoods->m_byKind == 15 || pGoods->m_byKind == 16) ? 1 : 0;
    dlg.DoModal();
}

void CGraphPane::OnViewIntervalData()
{
    // 1
    int nFirst = 0, nLast = 0;
    if (!VisibleRange(this, &nFirst, &nLast))
        return;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    // 2
    int nCount = nLast - nFirst + 1;
    const void* pRecords = IntervalRecords(this, pActive, nLast, &nCount);
    // The selection ends before the checks, so a missing record or goods entry does not leave the
    // band on the screen.
    EndRangeSelection();
    // 3
    CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_wGoodsId) : NULL;
    if (pActive->GetPeriod() == 0 || pRecords == NULL || pGoods == NULL)
        return;
    CViewDataDlg dlg(nCount, (CPeriodRecord*)pRecords, pActive->GetPeriod(), pActive->GetDecimals(), *pGoods, this);
    dlg.DoModal();
}

void CGraphPane::OnUpdateTrendLineAlarm(CCmdUI* pCmdUI)
{
    // Works on a local index, unlike the command itself, so refreshing the menu state does not
    // change the pane's active graph.
    const int nGraph = m_nActiveGraph >= 0 && m_nActiveGraph < GetGraphCount() ? m_nActiveGraph : 0;
    CGraph* pActive = GetGraph(nGraph);
    pCmdUI->Enable(pActive != NULL && pActive->GetCurrentLine() != NULL &&
                   pActive->GetCurrentLineKind() == ANALYSIS_TREND_LINE);
}

void CGraphPane::OnTrendLineAlarm()
{
    // 1
    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        m_nActiveGraph = 0;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    AnalysisLineRecord* pLine = pActive != NULL ? pActive->GetCurrentLine() : NULL;
    if (pLine == NULL || g_NeighbourServices.pfnRunTrendAlarm == NULL)
        return;
    // 2-4: the alarm dialog and the alarm manager lie behind the hook.
    const AnalysisPoint& a = pLine->m_points[0];
    const AnalysisPoint& b = pLine->m_points[1];
    // The line may have been drawn in either direction, hence abs and max. With points at -40 and
    // -10 and the last visible bar at -1, the hook gets a distance of 30 bars and 9 bars since the
    // later point.
    g_NeighbourServices.pfnRunTrendAlarm(this, m_wGoodsId, a.m_fValue, b.m_fValue, abs(b.m_nPosition - a.m_nPosition),
                                         pActive->GetPeriod(),
                                         pActive->m_nLastIndex - std::max(a.m_nPosition, b.m_nPosition));
}
