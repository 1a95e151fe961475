// CGraphPane: the mouse. Presses select a graph or overlay, close a
// sub-graph, and start the modes (boundary move, line move, point move, view
// drag); moves show tips, the cost-distribution mark, the cross-hair of mode
// 1, the hover of boundaries and lines and the range rubber band; releases
// finish the modes and, in mode 0, drop onto a quote pane to link with it.
#include "GraphPane.h"

#include "ChartIds.h"
#include "ChartTip.h"
#include "Graph.h"
#include "PaneFactory.h"
#include "QuotePane.h"
#include "ResourceHandle.h"

namespace
{
// Compares the name of the runtime class itself, so a derived class does not match, nor does a
// plain wrapper around a foreign window.
BOOL IsWndOfClass(CWnd* pWnd, LPCSTR lpszName)
{
    return pWnd != NULL && pWnd->GetRuntimeClass() != NULL &&
           lstrcmpA(pWnd->GetRuntimeClass()->m_lpszClassName, lpszName) == 0;
}

// The window under a client point of the pane and its parent (temporary objects of this message).
CWnd* WindowUnder(CWnd* pPane, CPoint point, CWnd** ppParent)
{
    // While the mouse is captured the point may lie outside the pane, so the window found can be
    // any on the screen.
    CPoint ptScreen = point;
    pPane->ClientToScreen(&ptScreen);
    CWnd* pWnd = CWnd::WindowFromPoint(ptScreen);
    *ppParent = pWnd != NULL ? pWnd->GetParent() : NULL;
    return pWnd;
}

// For cursors in the program's resources; system cursors are loaded with a NULL instance instead.
// Cursors from LoadCursor are shared and need no destroying.
HCURSOR LoadPaneCursor(UINT nId)
{
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nId));
}
} // namespace

// Makes the graph under the point active and, if the point is on its legend, selects the graph or
// one of its overlays. A point on no graph changes nothing.
void CGraphPane::SelectGraphAt(CPoint point)
{
    const CPoint ptLogical = DeviceToLogical(point);
    int nFound = -1;
    for (int i = 0; i < GetGraphCount() && nFound < 0; i++)
    {
        CGraph* pGraph = GetGraph(i);
        // Price tables are passed over, so a click on one leaves the former graph active.
        if (pGraph->m_wGraphType != GRAPH_FORM_PRICE_TABLE && Gf_LogicalRectHolds(pGraph->m_rectGraph, ptLogical))
            nFound = i;
    }
    if (nFound < 0)
        return;
    BOOL bChanged = FALSE;
    if (nFound != m_nActiveGraph)
    {
        if (CGraph* pOld = GetGraph(m_nActiveGraph))
            pOld->m_bSelected = 0;
        m_nActiveGraph = nFound;
        bChanged = TRUE;
    }
    CGraph* pActive = GetGraph(m_nActiveGraph);
    m_strActiveClass = pActive->GetRuntimeClass()->m_lpszClassName;
    // Row 0 is the graph itself and row n its overlay n - 1, so row 3 selects overlay 2. A
    // negative row means the point is off the legend, and the selection flags inside this graph
    // then stay as they are.
    const int nRow = pActive->HitTestLegend(ptLogical.x, ptLogical.y);
    if (nRow > 0)
    {
        m_bActiveIsGraph = 0;
        m_nActiveChild = nRow - 1;
        pActive->m_bSelected = 0;
        for (int i = 0; i < pActive->GetOverlayCount(); i++)
            if (CGraph* pOverlay = pActive->GetOverlay(i))
                pOverlay->m_bSelected = i == nRow - 1;
        bChanged = TRUE;
    }
    else if (nRow == 0)
    {
        m_bActiveIsGraph = 1;
        m_nActiveChild = -1;
        pActive->m_bSelected = 1;
        for (int i = 0; i < pActive->GetOverlayCount(); i++)
            if (CGraph* pOverlay = pActive->GetOverlay(i))
                pOverlay->m_bSelected = 0;
        bChanged = TRUE;
    }
    if (bChanged)
        InvalidateLogical(pActive->m_rectGraph, FALSE);
}

// Selects by the curve under the point, taking the first graph or overlay whose ShowTip answers. A
// graph's answer returns at once. After an overlay's answer the loops run on, but only to clear
// the remaining flags.
BOOL CGraphPane::SelectGraphByTip(CPoint point)
{
    BOOL bOverlayAnswered = FALSE;
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        if (!bOverlayAnswered && pGraph->ShowTip(point))
        {
            m_nActiveGraph = i;
            pGraph->m_bSelected = 1;
            m_bActiveIsGraph = 1;
            m_nActiveChild = -1;
            return TRUE;
        }
        pGraph->m_bSelected = 0;
        for (int j = 0; j < pGraph->GetOverlayCount(); j++)
        {
            CGraph* pOverlay = pGraph->GetOverlay(j);
            if (pOverlay == NULL)
                continue;
            // The flag is tested first, so ShowTip is not called again once an overlay has
            // answered and the tip shown stays that overlay's.
            if (!bOverlayAnswered && pOverlay->ShowTip(point))
            {
                m_nActiveGraph = i;
                m_bActiveIsGraph = 0;
                m_nActiveChild = j;
                pOverlay->m_bSelected = 1;
                bOverlayAnswered = TRUE;
                continue;
            }
            pOverlay->m_bSelected = 0;
            if (!bOverlayAnswered)
                m_bActiveIsGraph = 1;
        }
    }
    return bOverlayAnswered;
}

// Finds the edge between two graphs and leaves the lower one's index in m_nBoundaryGraph, which
// TrackGraphBoundary relies on.
BOOL CGraphPane::HitTestGraphBoundary(CPoint point)
{
    const CPoint ptLogical = DeviceToLogical(point);
    // Starts at 1 because the upper edge of graph i is the one shared with graph i - 1; graph 0
    // has no neighbour above.
    for (int i = 1; i < GetGraphCount(); i++)
    {
        const CRect& rc = GetGraph(i)->m_rectGraph;
        // Logical y grows upwards, so the larger value is the upper edge. An edge at -200 is hit
        // from -202 to -198.
        const int nTop = rc.top > rc.bottom ? rc.top : rc.bottom;
        const int nLeft = rc.left < rc.right ? rc.left : rc.right, nRight = rc.left < rc.right ? rc.right : rc.left;
        if (ptLogical.x >= nLeft && ptLogical.x <= nRight && ptLogical.y >= nTop - 2 && ptLogical.y <= nTop + 2)
        {
            m_nBoundaryGraph = i;
            return TRUE;
        }
    }
    return FALSE;
}

// Moves the edge by the step since the last call. m_nBoundaryGraph must come from
// HitTestGraphBoundary, and the press must have set m_ptBoundaryStart.
void CGraphPane::TrackGraphBoundary(CPoint point, BOOL bRelease)
{
    CGraph* pUpper = GetGraph(m_nBoundaryGraph - 1);
    CGraph* pLower = GetGraph(m_nBoundaryGraph);
    if (pUpper != NULL && pLower != NULL)
    {
        // Device y grows downwards, logical y upwards: the offset is taken off both edges.
        m_nBoundaryOffset = point.y - m_ptBoundaryStart.y;
        CRect rcUpper = pUpper->m_rectGraph, rcLower = pLower->m_rectGraph;
        // Moving the pointer down by 10 takes a shared edge from -200 to -210: the upper graph
        // grows by 10 and the lower one shrinks by 10.
        rcUpper.bottom -= m_nBoundaryOffset;
        rcLower.top -= m_nBoundaryOffset;
        // A step that would leave either graph without height is dropped for both, so they stay
        // joined.
        if (m_nBoundaryOffset != 0 && rcUpper.top > rcUpper.bottom && rcLower.top > rcLower.bottom)
        {
            pUpper->SetGraphRect(rcUpper, 0);
            pLower->SetGraphRect(rcLower, 0);
            CRect rc;
            // UnionRect takes a rectangle whose top is greater than its bottom as empty and would
            // leave it out, so both are turned over first.
            rc.UnionRect(CRect(rcUpper.left, rcUpper.bottom, rcUpper.right, rcUpper.top),
                         CRect(rcLower.left, rcLower.bottom, rcLower.right, rcLower.top));
            InvalidateLogical(rc, TRUE);
        }
    }
    // Until the release the start point follows the pointer. The rectangles have already moved, so
    // measuring from the original press would apply the earlier steps again.
    if (bRelease)
    {
        m_nMouseMode = m_nPrevMouseMode;
        m_bOverBoundary = 0;
    }
    else
        m_ptBoundaryStart = point;
}

void CGraphPane::TrackViewDrag(CPoint point)
{
    CGraph* pActive = GetGraph(m_nActiveGraph);
    if (pActive == NULL || !Gf_LogicalRectHolds(pActive->m_rectGraph, DeviceToLogical(point)))
        return;
    // The bar width and anchor come from the overlay if one is active. The press handler chooses
    // in the same way, so the anchor read here is the one it set.
    CGraph* pReference = pActive;
    if (!m_bActiveIsGraph && m_nActiveChild >= 0 && m_nActiveChild < pActive->GetOverlayCount() &&
        pActive->GetOverlay(m_nActiveChild) != NULL)
        pReference = pActive->GetOverlay(m_nActiveChild);
    // Before the first draw the bar width is 0 (or no number): nothing moves.
    if (!(pReference->m_fBarWidth > 0.0f))
        return;
    const int dx = point.x - pReference->m_ptAnchor.x;
    // Counts the whole bars in the offset plus this step, cut towards zero. With a bar width of 8
    // and no offset, a move of 5 gives 0 and changes nothing. The anchor stays as well, so 4
    // pixels more make dx 9 and give one bar.
    const int nBars = (int)((float)(pReference->m_sizeGraphOffset.cx + dx) / pReference->m_fBarWidth);
    if (nBars == 0)
        return;
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        // All graphs and overlays get the same step, or their bars would no longer stand under
        // each other.
        pGraph->m_sizeGraphOffset.cx += dx;
        for (int j = 0; j < pGraph->GetOverlayCount(); j++)
            if (CGraph* pOverlay = pGraph->GetOverlay(j))
                pOverlay->m_sizeGraphOffset.cx += dx;
    }
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    pReference->m_ptAnchor = point;
}

// Expects m_nBarCount to hold the new count already; nOldCount is the one before. The graphs are
// given both, so that they can rescale their visible range.
void CGraphPane::ApplyBarCount(int nOldCount)
{
    // The limits are applied before any graph sees the count: 12 becomes 20, and 2500 becomes
    // 2000.
    if (m_nBarCount < 20)
        m_nBarCount = 20;
    if (m_nBarCount > 2000)
        m_nBarCount = 2000;
    for (int i = 0; i < GetGraphCount(); i++)
    {
        GetGraph(i)->m_bRecalcRange = 1;
        GetGraph(i)->ScrollTo(nOldCount, m_nBarCount);
    }
    // The repaint runs in mode 0, and the saved mode returns afterwards. The cross or the
    // unfinished line is then drawn again on top of the fresh picture.
    SaveMouseMode();
    m_nMouseMode = 0;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    RestoreMouseMode();
    if (m_nMouseMode == 2 && m_bKeyboardDrawing)
    {
        CGraph* pMain = GetGraph(0);
        // The cross is kept as a bar within the view and a price, since its pixel position changes
        // with the bar width. Adding m_nFirstIndex turns the bar into an index of the whole
        // series.
        if (pMain != NULL)
            m_ptCross = DrawPriceCross(m_nCrossBar + pMain->m_nFirstIndex, m_byCrossPrice, TRUE);
        if (m_nKeyPointCount >= 1)
        {
            // With one point set, the line runs from it to the cross; with two, it joins the
            // points.
            CPoint pts[2] = {m_ptKeyPoints[0], m_nKeyPointCount == 1 ? m_ptCross : m_ptKeyPoints[1]};
            DrawToolLine(pts, 2, m_nLineTool);
        }
    }
    else if (m_nMouseMode == 1 && m_bCursorValues && m_nCursorBar >= 0)
        DrawCrossHair(m_ptCursor.x, m_ptCursor.y, NULL);
}

// A press goes through fixed stages: hide the range tips, close a sub-graph, select, choose the
// mode from the hover flags, repaint, capture, and start the mode. Later stages use the selection
// and layout left by the earlier ones.
void CGraphPane::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (GetGraphCount() == 0)
        return;
    // With the right button down nothing is started here, so a range being dragged is left alone.
    if (nFlags & MK_RBUTTON)
    {
        Default();
        return;
    }
    for (int i = 0; i < 2; i++)
        if (m_pRangeTip[i] != NULL && ::IsWindow(m_pRangeTip[i]->GetSafeHwnd()) && m_pRangeTip[i]->IsWindowVisible())
            m_pRangeTip[i]->ShowWindow(SW_HIDE);
    // Goes together with the hidden tips: the next right click then takes no range as shown and
    // inverts no band.
    m_bNeedRefresh = 0;

    // The close boxes of the sub-graphs under a bar-type main chart.
    if (Gf_IsGoodsChartType(GetGraph(0)->m_wGraphType))
    {
        const CPoint ptLogical = DeviceToLogical(point);
        for (int i = 1; i < GetGraphCount(); i++)
        {
            const CRect& rc = GetGraph(i)->m_rectGraph;
            // The close box is the 13-unit square in the upper right corner. With right 500 and
            // top -200 it covers x from 487 to 500 and y from -213 to -200.
            if (ptLogical.x >= rc.right - 13 && ptLogical.x <= rc.right && ptLogical.y >= rc.top - 13 &&
                ptLogical.y <= rc.top)
            {
                CGraph* pGraph = GetGraph(i);
                // Its overlaid goods give up their registrations with it.
                for (int j = 0; j < pGraph->GetOverlayCount(); j++)
                    if (CGraph* pOverlay = pGraph->GetOverlay(j))
                        if (Gf_IsGoodsChartType(pOverlay->m_wGraphType) && pOverlay->m_wOverlayGoodsId != 0xFFFF)
                            ReleaseOverlayGoods(pOverlay->m_wOverlayGoodsId);
                // Taken out of the array before it is deleted, so no lookup can reach the dead
                // graph.
                m_arGraphs.RemoveAt(i);
                delete pGraph;
                // If the last of five graphs was active and one is closed, index 4 no longer
                // exists and becomes 3.
                if (m_nActiveGraph >= GetGraphCount())
                    m_nActiveGraph = GetGraphCount() - 1;
                CRect rcClient;
                GetClientRect(&rcClient);
                LayoutGraphs(&rcClient, FALSE);
                InvalidateRect(NULL, FALSE);
                UpdateWindow();
                // The loop has to stop here: the indexes have shifted, and rc refers to the
                // deleted graph.
                break;
            }
        }
    }

    // Runs after the closing, so it tests the point against the new layout.
    SelectGraphAt(point);

    // In the line modes the hover flags are not used. If a line has already been begun, the press
    // ends here and the next point is taken on release, by TrackLinePoint.
    if (m_nMouseMode != 2 && m_nMouseMode != 3)
    {
        // The flags come from the last mouse move. A boundary goes before a handle, a handle
        // before the line it belongs to, and dragging the view comes last.
        const BOOL bHandle = m_bOverHandle[0] || m_bOverHandle[1] || m_bOverHandle[2];
        if (m_bOverBoundary)
        {
            m_nPrevMouseMode = m_nMouseMode;
            m_ptBoundaryStart = point;
            m_nMouseMode = 5;
        }
        else if (m_bOverLine && !bHandle)
        {
            m_nPrevMouseMode = m_nMouseMode;
            m_nMouseMode = 6;
        }
        else if (bHandle)
        {
            m_nPrevMouseMode = m_nMouseMode;
            m_nMouseMode = 7;
        }
        else if (m_bDragView && m_nMouseMode != 4)
        {
            // The release does not leave mode 4, so a second press finds it still set. The test
            // above keeps it from being stored as its own previous mode.
            m_nPrevMouseMode = m_nMouseMode;
            m_nMouseMode = 4;
        }
    }
    else if (m_nLinePointCount > 0)
        return;

    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        return;
    // Tells whether anything in the pane is selected. A price table or an ask-bid queue is
    // repainted below only if something is.
    BOOL bHighlight = FALSE;
    for (int i = 0; i < GetGraphCount() && !bHighlight; i++)
    {
        CGraph* pGraph = GetGraph(i);
        bHighlight = pGraph->m_bSelected;
        for (int j = 0; j < pGraph->GetOverlayCount() && !bHighlight; j++)
            bHighlight = pGraph->GetOverlay(j) != NULL && pGraph->GetOverlay(j)->m_bSelected;
    }

    CGraph* pActive = GetGraph(m_nActiveGraph);
    const CPoint ptLogical = DeviceToLogical(point);
    // Read before SelectGraphByTip, whose ShowTip calls can bring up the tip themselves.
    const BOOL bTipVisible = m_pChartTip != NULL && ::IsWindow(m_pChartTip->GetSafeHwnd()) && m_pChartTip->IsWindowVisible();
    if (pActive->HitTestLegend(ptLogical.x, ptLogical.y) >= 0 || SelectGraphByTip(point) || bTipVisible)
    {
        if (bTipVisible)
        {
            m_pChartTip->ShowWindow(SW_HIDE);
            UpdateWindow();
        }
        // Fetched again, because SelectGraphByTip may have made another graph active.
        pActive = GetGraph(m_nActiveGraph);
        InvalidateLogical(pActive->m_rectGraph, FALSE);
    }
    else if (!((pActive->m_wGraphType == GRAPH_FORM_PRICE_TABLE || pActive->m_wGraphType == GRAPH_ASK_BID_QUEUE) &&
               !bHighlight))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }

    // This flag marks a pressed button. The hover code also takes the capture but leaves the flag
    // alone, so OnMouseMove can tell a drag from a hover.
    if (!m_bMouseCaptured)
    {
        m_bMouseCaptured = 1;
        SetCapture();
    }
    switch (m_nMouseMode)
    {
    case 2:
        StartLine(point);
        break;
    case 4:
    {
        ::SetCursor(::LoadCursor(NULL, IDC_SIZEALL));
        // TrackViewDrag measures from the anchor of this same graph or overlay; set on another
        // one, the first move would jump by an old distance.
        CGraph* pReference = pActive;
        if (!m_bActiveIsGraph && m_nActiveChild >= 0 && m_nActiveChild < pActive->GetOverlayCount() &&
            pActive->GetOverlay(m_nActiveChild) != NULL)
            pReference = pActive->GetOverlay(m_nActiveChild);
        pReference->m_ptAnchor = point;
        break;
    }
    case 5:
        ::SetCursor(::LoadCursor(NULL, IDC_SIZENS));
        break;
    case 6:
    case 7:
        GrabLine(point);
        break;
    }
    Default();
}

void CGraphPane::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The capture is given back only if the pane still holds it, since another window may have
    // taken it meanwhile.
    if (m_bMouseCaptured)
    {
        m_bMouseCaptured = 0;
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
    }
    if (GetGraphCount() == 0)
    {
        Default();
        return;
    }
    CGraph* pMain = GetGraph(0);
    switch (m_nMouseMode)
    {
    case 0:
    {
        // In mode 0 a release over a quote pane links this chart with it, or unlinks it with
        // Shift. The pointer is over a child window there, so the parent's class is tested.
        CWnd* pParent = NULL;
        CWnd* pUnder = WindowUnder(this, point, &pParent);
        if (pUnder == NULL || pParent == NULL)
            break;
        if (IsWndOfClass(pParent, "CQuotePane"))
        {
            // The cast relies on the class name test just made.
            CQuotePane* pQuote = (CQuotePane*)pParent;
            m_GoodsList.m_strName.Empty();
            m_GoodsList.m_aIds.RemoveAll();
            // Starts as the chart's own goods, so it keeps that value if GetGoodsList does not set
            // another.
            WORD wGoods = m_wGoodsId;
            const BOOL bListed = pQuote->GetGoodsList(&m_GoodsList.m_strName, &m_GoodsList.m_aIds, &wGoods);
            HWND hQuote = pQuote->GetSafeHwnd();
            WPARAM wParam;
            if (!bListed)
            {
                // Through the goods change, so the old goods' registrations go.
                OnChangeGoods(0xFFFF, 0);
                m_nGoodsListPos = -1;
            }
            if (nFlags & MK_SHIFT)
            {
                // Shift takes the handle off this side's list, and the 0 sent below tells the
                // quote pane; 2 goes with linking.
                if (POSITION pos = m_listLinkedQuoteWnds.Find(hQuote))
                    m_listLinkedQuoteWnds.RemoveAt(pos);
                wParam = 0;
            }
            else
            {
                if (bListed)
                {
                    // Stays 0 if the goods are not in the list. If the id occurs more than once,
                    // the last place counts.
                    m_nGoodsListPos = 0;
                    for (INT_PTR i = 0; i < m_GoodsList.m_aIds.GetSize(); i++)
                        if (m_GoodsList.m_aIds[i] == wGoods)
                            m_nGoodsListPos = (int)i;
                    OnChangeGoods(wGoods, 0);
                }
                // Looked up first so that a handle is listed once; the Shift branch takes off a
                // single entry.
                if (m_listLinkedQuoteWnds.Find(hQuote) == NULL)
                    m_listLinkedQuoteWnds.AddTail(hQuote);
                wParam = 2;
            }
            ::SendMessage(hQuote, WM_QUOTE_LINKPANE, wParam, (LPARAM)GetSafeHwnd());
        }
        else if (pMain->GetGraphClass() != 2 && m_bClickTogglesQuery &&
                 Gf_LogicalRectHolds(pMain->m_rectPlot, DeviceToLogical(point)))
            ToggleCursor();
        break;
    }
    case 1:
        // The counterpart of mode 0: with this setting on, one click in the plot shows the
        // cross-hair and the next hides it.
        if (m_bClickTogglesQuery && Gf_LogicalRectHolds(pMain->m_rectPlot, DeviceToLogical(point)))
            HideCursor(FALSE);
        break;
    case 2:
        // Without a valid graph index or a point buffer the drawing is called off, and the next
        // press can begin a new line.
        if (m_nLineGraph >= 0 && m_nLineGraph <= 6 && m_pLinePoints != NULL)
            TrackLinePoint(point, TRUE);
        else
        {
            m_nLineGraph = -1;
            m_nLinePointCount = 0;
        }
        break;
    case 3:
        EraseLineAt(point);
        break;
    case 4:
        TrackViewDrag(point);
        break;
    case 5:
        TrackGraphBoundary(point, TRUE);
        break;
    case 6:
        // The mode is put back before the final step here and for mode 7; for a boundary,
        // TrackGraphBoundary does it itself.
        m_nMouseMode = m_nPrevMouseMode;
        TrackLineMove(point, TRUE);
        break;
    case 7:
        m_nMouseMode = m_nPrevMouseMode;
        TrackPointMove(point, TRUE);
        break;
    }
    Default();
}

// While a button is held the move goes to the active mode and the method returns. Otherwise it
// updates tips and hover flags, which the next OnLButtonDown turns into a mode, and then the range
// band.
void CGraphPane::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bMouseReady || GetGraphCount() == 0)
    {
        Default();
        return;
    }
    CreateCostTips();

    const CPoint ptLogical = DeviceToLogical(point);
    // The cost-distribution mark follows the mouse over day-or-longer K-lines and time charts.
    if (m_bShowCostDistribution && (m_nMouseMode == 0 || m_nMouseMode == 1))
        for (int i = 0; i < GetGraphCount(); i++)
        {
            CGraph* pGraph = GetGraph(i);
            if (!Gf_LogicalRectHolds(pGraph->m_rectPlot, ptLogical))
                continue;
            // A day has 1440 minutes, so 1439 as the limit lets daily bars through.
            if (!((pGraph->m_wGraphType == GRAPH_KLINE && m_nPeriod > 1439) || pGraph->m_wGraphType == GRAPH_TIME))
                continue;
            CClientDC dc(this);
            PrepareDC(&dc);
            // The old mark goes first, while m_nHoverBar still names its bar. Once YToValue has
            // supplied the new bar, the old place would be lost and its mark would remain.
            if (m_nHoverBar != GRAPH_NO_HOVER_BAR)
                pGraph->DrawExtra(&dc, m_nHoverBar, 0);
            POINT pt = ptLogical;
            AnalysisPoint value;
            value.m_nPosition = m_nHoverBar;
            pGraph->YToValue(&pt, &value, 1, 0);
            m_nHoverBar = value.m_nPosition;
            pGraph->DrawExtra(&dc, m_nHoverBar, 1);
        }

    if (m_nMouseMode == 1)
        TrackCursor(ptLogical);

    if (m_pChartTip == NULL)
    {
        // Created on the first move that needs it. If the window fails, the pointer returns to
        // NULL and the next move tries again, so users of the tip test for NULL.
        m_pChartTip = new CChartTip(GetGraphCount());
        if (!m_pChartTip->Create(this))
        {
            delete m_pChartTip;
            m_pChartTip = NULL;
        }
    }
    if (!m_bMouseCaptured)
    {
        // The first graph or overlay that answers ends the search; if none does, a tip left from
        // an earlier place is hidden.
        BOOL bAnswered = FALSE;
        for (int i = 0; i < GetGraphCount() && !bAnswered; i++)
        {
            CGraph* pGraph = GetGraph(i);
            bAnswered = pGraph->ShowTip(point);
            for (int j = 0; j < pGraph->GetOverlayCount() && !bAnswered; j++)
                bAnswered = pGraph->GetOverlay(j) != NULL && pGraph->GetOverlay(j)->ShowTip(point);
        }
        if (!bAnswered && m_pChartTip != NULL && ::IsWindow(m_pChartTip->GetSafeHwnd()) &&
            m_pChartTip->IsWindowVisible())
            m_pChartTip->ShowWindow(SW_HIDE);
    }
    else
    {
        switch (m_nMouseMode)
        {
        case 0:
        {
            CWnd* pParent = NULL;
            CWnd* pUnder = WindowUnder(this, point, &pParent);
            // No drop is the default. Over a quote pane, or still over this pane, the cursor shows
            // linking, or unlinking with Shift.
            UINT nCursor = IDC_GRAPH_NO_DROP;
            if (IsWndOfClass(pParent, "CQuotePane") || (pUnder != NULL && pUnder->GetSafeHwnd() == GetSafeHwnd()))
                nCursor = (nFlags & MK_SHIFT) ? IDC_GRAPH_UNLINK_DROP : IDC_GRAPH_LINK_DROP;
            ::SetCursor(LoadPaneCursor(nCursor));
            break;
        }
        case 2:
            if (!m_bKeyboardDrawing && m_nLineGraph >= 0 && m_nLineGraph <= 6)
                TrackLinePoint(point, FALSE);
            break;
        case 4:
            TrackViewDrag(point);
            break;
        case 5:
            TrackGraphBoundary(point, FALSE);
            break;
        case 6:
            TrackLineMove(point, FALSE);
            break;
        case 7:
            TrackPointMove(point, FALSE);
            break;
        }
        Default();
        return;
    }

    // The hover captures (boundary, handles, lines) only while the pointer is over
    // this pane itself: a capture kept while the pointer is over the menu bar, a
    // dialog or another window would take that window's clicks.
    if (!IsPointerOverPane(point))
    {
        EndHoverCapture();
        // A range drag goes on even when the pointer is not over the pane.
        if (m_bSelectingRange)
            TrackRangeMove(point, ptLogical);
        Default();
        return;
    }

    // Boundary hover.
    if (HitTestGraphBoundary(point))
    {
        m_bOverBoundary = 1;
        // With the capture, moves are still reported after the pointer has left the pane, so the
        // hover can be ended then.
        SetCapture();
        ::SetCursor(::LoadCursor(NULL, IDC_SIZENS));
        Default();
        return;
    }
    if (m_bOverBoundary)
    {
        // Given back before the handles and lines are tested; a hit there takes the capture again.
        m_bOverBoundary = 0;
        if (::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
    }

    // Line hover on the active graph: handles first, then the lines.
    if (CGraph* pActive = GetGraph(m_nActiveGraph))
    {
        BOOL bHandle = FALSE;
        for (int k = 0; k < 3; k++)
        {
            CRect rc = m_rcLineHandle[k];
            rc.NormalizeRect();
            // An empty rectangle is a handle not in use. The right and bottom edges count as hits,
            // which PtInRect would not allow.
            if (!rc.IsRectEmpty() && ptLogical.x >= rc.left && ptLogical.x <= rc.right && ptLogical.y >= rc.top &&
                ptLogical.y <= rc.bottom)
            {
                m_bOverHandle[k] = 1;
                bHandle = TRUE;
                SetCapture();
                ::SetCursor(m_nMouseMode == 3 ? LoadPaneCursor(IDC_GRAPH_LINE_ERASER) : ::LoadCursor(NULL, IDC_SIZEWE));
            }
            else if (m_bOverHandle[k])
            {
                m_bOverHandle[k] = 0;
                if (::GetCapture() == GetSafeHwnd())
                    ::ReleaseCapture();
            }
        }
        if (!bHandle)
        {
            // Reached only if no handle was hit, since handles lie on the line. A graph without
            // line kinds is spared the search.
            if (pActive->m_dwLineKinds != 0 && pActive->SelectAnalysisLineAt(ptLogical))
            {
                m_bOverLine = 1;
                SetCapture();
                ::SetCursor(m_nMouseMode == 3 ? LoadPaneCursor(IDC_GRAPH_LINE_ERASER) : ::LoadCursor(NULL, IDC_SIZENS));
            }
            else if (m_bOverLine)
            {
                m_bOverLine = 0;
                if (::GetCapture() == GetSafeHwnd())
                    ::ReleaseCapture();
            }
        }
    }

    // The range rubber band of a right-button drag.
    if (m_bSelectingRange)
        TrackRangeMove(point, ptLogical);
    Default();
}

// TRUE only if the point is in the client area, the topmost window there is the pane or its child,
// and the frame is enabled.
BOOL CGraphPane::IsPointerOverPane(CPoint point)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    if (!rcClient.PtInRect(point))
        return FALSE;
    // Not covered by another window (a dialog over the chart), and the frame takes input.
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    const HWND hUnder = ::WindowFromPoint(ptScreen);
    if (hUnder != GetSafeHwnd() && !::IsChild(GetSafeHwnd(), hUnder))
        return FALSE;
    // A modal dialog disables the frame, and the hover must then not capture even where the chart
    // is visible beside the dialog.
    const HWND hTop = ::GetAncestor(GetSafeHwnd(), GA_ROOT);
    return hTop == NULL || ::IsWindowEnabled(hTop);
}

void CGraphPane::EndHoverCapture()
{
    // Read before the flags are cleared; afterwards nothing would show that the capture came from
    // hovering.
    const BOOL bHovering = m_bOverBoundary || m_bOverLine || m_bOverHandle[0] || m_bOverHandle[1] || m_bOverHandle[2];
    m_bOverBoundary = 0;
    m_bOverLine = 0;
    memset(m_bOverHandle, 0, sizeof(m_bOverHandle));
    // A press under way (a drag, a line move) or a right-button range keeps its capture.
    if (bHovering && !m_bMouseCaptured && !m_bSelectingRange && ::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
}

void CGraphPane::TrackRangeMove(CPoint point, CPoint ptLogical)
{
    if (CGraph* pActive = GetGraph(m_nActiveGraph))
    {
        CRect rcPlot = pActive->m_rectPlot;
        // Normalized, top is the smaller logical y and so the lower edge on screen. For a plot
        // between -180 and -20, adding 4 raises the lower limit to -176.
        rcPlot.NormalizeRect();
        rcPlot.top += 4; // without its lowest 4 units
        if (Gf_LogicalRectHolds(rcPlot, ptLogical))
        {
            // The band is removed at its old end, moved, and drawn at the new one. Changing the
            // end first would leave the old outline on the chart.
            InvertRangeRect();
            m_ptRangeEnd = point;
            InvertRangeRect();
            CRect rcNew(m_ptRangeAnchor, m_ptRangeEnd);
            int nFirst = 0, nLast = 0;
            // The drag may run in any direction, so the corners are put in order before the test
            // for emptiness.
            rcNew.NormalizeRect();
            // A range needs more than one bar; until then the interval tips are left as they are.
            if (!rcNew.IsRectEmpty() && GetSelectedBarRange(&nFirst, &nLast) > 1)
                ShowIntervalTips(TRUE);
        }
    }
}
