// The chart pane's data: pushed records, history replies (handed to the entry
// that asked for them), goods changes, re-linking, the retry timers of the
// price tables and cycle play.
#include "GraphPane.h"

#include "AnalysisMgr.h"
#include "AppMode.h"
#include "GoodsPriceManager.h"
#include "Graph.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "PaneFactory.h"
#include "Page.h"
#include "Wnd.h"

#include <string.h>

// Feeds a chart pane with data and decides what is drawn again: pushed records go to the graphs,
// replies to the data entry that asked, and a change of goods moves the registrations before the
// graphs reload. OnReceive and OnChangeGoods share m_bMouseReady, and records that arrive while it
// is 0 are dropped. Sent requests wait in m_queueHisRequests and a result takes the front one, so
// both must keep the same order. m_bReloadData is set just around a repaint. The table declared
// here gives out retry timer slots to all panes.
BYTE g_byRetrySlots[GRAPH_RETRY_SLOTS];
BYTE g_bRetrySlotsFresh = 1;

// Walks the MFC runtime class chain up to CObject, whose base is NULL, and compares names, so no
// header of the class is needed. The match is exact and case-sensitive.
BOOL IsClassOrBase(CObject* pObject, const char* pszClass)
{
    for (CRuntimeClass* pClass = pObject->GetRuntimeClass(); pClass != NULL; pClass = pClass->GetBaseClass())
        if (strcmp(pClass->m_lpszClassName, pszClass) == 0)
            return TRUE;
    return FALSE;
}

// ---- Pushed records ----------------------------------------------------------------------------

CGraph* CGraphPane::GetCostMarkGraph() const
{
    // The first match in list order wins. A K-line graph is passed over at m_nPeriod 60 and taken
    // at 1440; a GRAPH_TIME graph is taken at any period.
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CGraph* pGraph = (CGraph*)m_arGraphs[i];
        if ((pGraph->m_wGraphType == GRAPH_KLINE && m_nPeriod >= 1440) || pGraph->m_wGraphType == GRAPH_TIME)
            return pGraph;
    }
    return NULL;
}

// Does nothing while m_bShowCostDistribution is 0, so OnReceive calls it with 0 before it clears
// that flag and with 1 after it has put the flag back.
void CGraphPane::DrawCostMark(int nFlag)
{
    CClientDC dc(this);
    PrepareDC(&dc);
    if (m_bShowCostDistribution && m_nHoverBar != GRAPH_NO_HOVER_BAR)
        if (CGraph* pGraph = GetCostMarkGraph())
            pGraph->DrawExtra(&dc, m_nHoverBar, nFlag);
}

void CGraphPane::DrawKeyboardCross(CDC* pDC)
{
    if (m_nMouseMode != 2 || !m_bKeyboardDrawing)
        return;
    DrawPriceLines(pDC, m_ptCross);
    if (m_nKeyPointCount >= 1)
    {
        CPoint pts[2] = {m_ptKeyPoints[0], m_nKeyPointCount == 1 ? m_ptCross : m_ptKeyPoints[1]};
        DrawToolLine(pts, 2, m_nLineTool);
    }
}

// Types 80 and 81 go to every graph. Any other type must name the pane's goods or an overlay
// first; then 51 forces a reload paint and 13 updates the bars. Each exit after m_bMouseReady is
// cleared has to set it again, or later records would all be ignored.
void CGraphPane::OnReceive(BYTE byType, void* pRecord)
{
    if (m_arGraphs.GetSize() == 0 || !m_bMouseReady || byType == 7)
        return;
    // A nested call, for instance from a message sent while the graphs draw, now returns at the
    // test above instead of working on half-moved indices.
    m_bMouseReady = 0;
    // The graphs may draw the data straight onto the screen: the next cursor move paints anew.
    ForgetPicture();

    if (byType == 80 || byType == 81)
    {
        // The graphs get the record's 8-byte exchange mask itself.
        for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
            ((CGraph*)m_arGraphs[i])->OnRealTimeData(byType, pRecord, 0);
        if (::IsWindow(GetSafeHwnd()))
            UpdateWindow();
        m_bMouseReady = 1;
        return;
    }

    WORD wGoodsId;
    // Type 51 carries the goods id in the pointer value itself, so pRecord must not be read. The
    // other types have it in the record's first two bytes.
    if (byType == 51)
        wGoodsId = LOWORD((UINT_PTR)pRecord);
    else if (pRecord != NULL)
        memcpy(&wGoodsId, pRecord, sizeof(wGoodsId));
    else
    {
        m_bMouseReady = 1;
        return;
    }
    BOOL bOurs = wGoodsId == m_wGoodsId;
    for (INT_PTR i = 0; !bOurs && i < m_arOverlayGoods.GetSize(); i++)
        bOurs = m_arOverlayGoods[i] == wGoodsId;
    if (!bOurs)
    {
        m_bMouseReady = 1;
        return;
    }

    CGraph* pMain = (CGraph*)m_arGraphs[0];
    if (byType == 51)
    {
        const BOOL bWindow = ::IsWindow(GetSafeHwnd());
        if (bWindow)
            SetCapture();
        HCURSOR hOld = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
        for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
            ((CGraph*)m_arGraphs[i])->m_bRecalcRange = TRUE;
        // UpdateWindow paints before it returns, so the reload flag and the forced cursor values
        // hold for this paint. With Invalidate alone the paint would come after both were put
        // back.
        m_bReloadData = 1;
        const BOOL bSavedCursorValues = m_bCursorValues;
        if (m_nMouseMode == 1)
            m_bCursorValues = 1;
        if (bWindow)
        {
            Invalidate(TRUE);
            UpdateWindow();
        }
        m_bReloadData = 0;
        m_bCursorValues = bSavedCursorValues;
        ::SetCursor(hOld);
        if (bWindow && ::GetCapture() == GetSafeHwnd())
            ::ReleaseCapture();
        m_bMouseReady = 1;
        return;
    }

    if (pMain->m_wGraphType == GRAPH_FORM_PRICE_TABLE || pMain->m_wGraphType == GRAPH_ASK_BID_QUEUE)
    {
        pMain->OnRealTimeData(byType, NULL, wGoodsId);
        m_bMouseReady = 1;
        return;
    }

    const BOOL bWindow = ::IsWindow(GetSafeHwnd());
    // A device context only when there is a keyboard cross to take off and draw
    // again: getting one costs about as much as a graph's live update.
    const BOOL bKeyboardCross = m_nMouseMode == 2 && m_bKeyboardDrawing;
    if (bWindow)
    {
        // The same call takes the cross off here and puts it back at the end; m_bKeyboardCrossOff
        // stays TRUE between the two.
        if (bKeyboardCross)
        {
            CClientDC dc(this);
            PrepareDC(&dc);
            DrawKeyboardCross(&dc);
        }
        m_bKeyboardCrossOff = TRUE;
    }
    const BYTE bKeptCostMark = m_bShowCostDistribution;
    if (bWindow && m_bShowCostDistribution && m_nHoverBar != GRAPH_NO_HOVER_BAR)
    {
        DrawCostMark(0);
        UpdateWindow();
    }
    m_bShowCostDistribution = 0;
    const int nOldFirst = pMain->m_nFirstIndex;
    // m_nCursorBar counts from the first shown bar: with first index 100, cursor 79 and last index
    // 179 the cursor is on the newest bar. This must be tested before the graphs move the indices.
    const BOOL bAtEnd = nOldFirst + m_nCursorBar == pMain->m_nLastIndex;

    int nResult = 0;
    if (byType == 13 && GpGraphDataMgr != NULL)
    {
        // The new-bar question is asked for the pane's own goods even when the record belongs to
        // an overlay. The highest result of the graphs decides what happens to the cursor below.
        int bNewBar = 0;
        if (GpGraphDataMgr->GetLastRecord(&bNewBar, m_wGoodsId, m_nPeriod) != NULL && m_bAcceptLiveData)
        {
            for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
            {
                CGraph* pGraph = (CGraph*)m_arGraphs[i];
                const int n = bNewBar == 1 ? pGraph->OnRealTimeData(13, NULL, wGoodsId)
                                           : pGraph->OnRealTimeData2(13, NULL, wGoodsId);
                if (n > nResult)
                    nResult = n;
            }
        }
    }

    if (m_nMouseMode == 1)
    {
        if (nResult == 1 || nResult == 2)
        {
            if (bAtEnd)
            {
                // A cursor on the last bar follows it: with first index 101 and last index 180 it
                // is 79 again, while the hovered bar, an absolute index, becomes 180.
                m_nCursorBar = pMain->m_nLastIndex - pMain->m_nFirstIndex;
                if (bKeptCostMark)
                    m_nHoverBar = m_nCursorBar + pMain->m_nFirstIndex;
                if (m_pBarDataWnd != NULL)
                    DrawBarValues(m_nCursorBar);
            }
            else
                m_nCursorBar -= (pMain->m_nFirstIndex - nOldFirst) + 1;
        }
        else if (nResult == 3 || nResult == 4)
        {
            if (bAtEnd && pMain->m_nFirstIndex + m_nCursorBar == pMain->m_nLastIndex && m_pBarDataWnd != NULL)
                DrawBarValues(m_nCursorBar);
        }
    }
    else
        m_nCursorBar = pMain->m_nLastIndex - pMain->m_nFirstIndex;

    m_bShowCostDistribution = bKeptCostMark;
    if (bWindow)
    {
        if (m_bShowCostDistribution && m_nHoverBar != GRAPH_NO_HOVER_BAR)
            DrawCostMark(1);
        m_bKeyboardCrossOff = FALSE;
        if (m_nMouseMode == 2 && m_bKeyboardDrawing)
        {
            CClientDC dc(this);
            PrepareDC(&dc);
            DrawKeyboardCross(&dc);
        }
    }
    m_bMouseReady = 1;
}

// ---- History replies ---------------------------------------------------------------------------

void CGraphPane::OnHisRequestSent(WORD wGoodsId, int nPeriod)
{
    // Call this once for each request, in sending order: OnRequestResult gets a status and a
    // length but no goods or period, and matches by position alone.
    m_queueHisRequests.push_back(std::make_pair(wGoodsId, nPeriod));
}

// Tells whether an answer for this pair concerns the screen. The period may be the pane's or that
// of one of its graphs, the goods the pane's or an overlay's; 0xFFFF stands for no goods.
BOOL CGraphPane::IsShownPair(WORD wGoodsId, int nPeriod) const
{
    if (wGoodsId == 0xFFFF)
        return FALSE;
    // A graph may read another period than the pane's (the history table reads
    // one-minute bars while the pane shows ticks).
    BOOL bShownPeriod = nPeriod == m_nPeriod;
    for (INT_PTR i = 0; !bShownPeriod && i < m_arGraphs.GetSize(); i++)
        if (CGraph* pGraph = (CGraph*)m_arGraphs[i])
            bShownPeriod = pGraph->GetPeriod() == nPeriod;
    if (!bShownPeriod)
        return FALSE;
    if (wGoodsId == m_wGoodsId)
        return TRUE;
    for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
        if (m_arOverlayGoods[i] == wGoodsId)
            return TRUE;
    return FALSE;
}

// Takes the front request off the queue, delivers its reply and lets the entry ask again, also
// after a failure. An empty reply gives 100, whatever the base class returned.
int CGraphPane::OnRequestResult(int nStatus, int nLength)
{
    const int nBase = CPane::OnRequestResult(nStatus, nLength);
    if (m_queueHisRequests.empty())
        return m_nReplyLength == 0 ? 100 : nBase;
    const std::pair<WORD, int> head = m_queueHisRequests.front();
    m_queueHisRequests.pop_front();

    int nStored = 0;
    if (nBase == 1 && m_nReplyLength > 0)
        nStored = Gf_DeliverHisDataReply(head.first, head.second, (const BYTE*)m_pReplyBuffer, m_nReplyLength);

    // Every result ends its request: the entry may ask again, unless another
    // of its requests is still out.
    BOOL bOtherOut = FALSE;
    // The same pair may be queued twice: with A, B, A the first result leaves B, A, so the flag of
    // A stays set until the third.
    for (size_t i = 0; i < m_queueHisRequests.size(); i++)
        bOtherOut |= m_queueHisRequests[i] == head;
    if (!bOtherOut && GpGraphDataMgr != NULL)
        if (CGraphData* pData = GpGraphDataMgr->FindData(head.first, head.second))
            pData->m_bRequestOut = 0;

    if (nStored != 0 && IsShownPair(head.first, head.second) && ::IsWindow(GetSafeHwnd()))
    {
        // As for a reload notice: the tables build their rows again from the
        // cache; without a shown cursor the cursor goes to the newest record
        // the answer brought (the time chart's title reads it).
        if (m_nMouseMode != 1)
            m_nCursorBar = 0;
        m_bReloadData = 1;
        Invalidate(TRUE);
        UpdateWindow();
        m_bReloadData = 0;
    }
    return m_nReplyLength == 0 ? 100 : nBase;
}

// ---- Goods change ------------------------------------------------------------------------------

LRESULT CGraphPane::OnChangeGoods(WPARAM wParam, LPARAM lParam)
{
    const WORD wNew = LOWORD(wParam);
    // An lParam of 1 marks a change that only a linked pane follows. Both refusals return 1, like
    // a change that was made.
    if (wNew == m_wGoodsId || (lParam == 1 && !IsLinked()))
        return 1;
    m_bMouseReady = 0;
    HCURSOR hOld = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));

    CWordArray arRelease, arAdd;
    // The release uses the goods and period noted at registration, because m_nPeriod may have
    // changed since.
    if (m_bGoodsRegistered)
    {
        arRelease.Add(m_wRegisteredGoods);
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->ReleaseData(m_wRegisteredGoods, m_nRegisteredPeriod);
    }
    const BOOL bReleasePrice = m_bGoodsRegistered && m_bPriceRegistered;
    m_wGoodsId = wNew;
    m_bGoodsRegistered = FALSE;
    m_bPriceRegistered = FALSE;
    if (wNew != 0xFFFF)
    {
        arAdd.Add(wNew);
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->AddData(wNew, m_nPeriod);
        m_bGoodsRegistered = TRUE;
        m_wRegisteredGoods = wNew;
        m_nRegisteredPeriod = m_nPeriod;
    }
    if (!bReleasePrice)
        arRelease.RemoveAll();
    if (GpGoodsPriceManager != NULL && Gf_GetAppMode() != APPMODE_OFFLINE &&
        (arRelease.GetSize() > 0 || arAdd.GetSize() > 0))
    {
        // The price manager gives the old goods up before it sends: a refused
        // request has released it all the same (releasing here again would take
        // another view's registration).
        m_bPriceRegistered = GpGoodsPriceManager->DeleteAddGoods(this, arRelease, arAdd, FALSE, 1) != 0 &&
                             arAdd.GetSize() > 0;
    }
    else
        m_bPriceRegistered = arAdd.GetSize() > 0 && GpGoodsPriceManager != NULL;

    m_bReloadData = 1;
    if (m_nMouseMode == 2)
        EndLineDrawing();
    ReloadGraphs();
    m_bReloadData = 0;
    ::SetCursor(hOld);
    m_bMouseReady = 1;
    return 1;
}

// Removes the graphs' lines, calls ReloadAnalysisLines and paints at once, so the caller can clear
// m_bReloadData on return. A first graph that is a CTimeChart goes back to GRAPH_TIME and period
// 1.
void CGraphPane::ReloadGraphs()
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL)
        return;
    if (IsClassOrBase(pMain, "CTimeChart"))
    {
        SetGraphType(GRAPH_TIME);
        SetPeriod(1, TRUE);
    }
    m_nCursorBar = 0;
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CGraph* pGraph = (CGraph*)m_arGraphs[i];
        if (IsClassOrBase(pGraph, "CSpecialVolumeChart") && !IsGoodsAllowed(m_wGoodsId))
        {
            // The graph leaves the list before it is deleted, so LayoutGraphs does not meet a dead
            // pointer.
            m_arGraphs.RemoveAt(i);
            delete pGraph;
            if (::IsWindow(GetSafeHwnd()))
            {
                CRect rect;
                GetClientRect(&rect);
                LayoutGraphs(&rect, FALSE);
            }
            // Removing the last graph leaves nothing at i: with 3 graphs and i at 2 the size
            // becomes 2 and the loop must end.
            if (i >= m_arGraphs.GetSize())
                break;
            pGraph = (CGraph*)m_arGraphs[i];
        }
        pGraph->RemoveAllLines();
    }

    // The mode is saved before it is zeroed and comes back only after the repaint, so the reload
    // runs without a mouse mode.
    SaveMouseMode();
    m_nMouseMode = 0;
    ReloadAnalysisLines();
    if (::IsWindow(GetSafeHwnd()))
    {
        Invalidate(TRUE);
        UpdateWindow();
    }
    if (RestoreMouseMode() == 1)
    {
        HideCursor(FALSE);
        ToggleCursor();
    }
}

// ---- Re-linking --------------------------------------------------------------------------------

LRESULT CGraphPane::OnRelink(WPARAM, LPARAM)
{
    CPage* pPage = dynamic_cast<CPage*>(GetPage());
    for (INT_PTR i = 0; pPage != NULL && i < m_arLinkedQuotePanes.GetSize(); i++)
    {
        // An entry packs both numbers for GetPaneAt: 0x00020005 asks for 2 and 5. Entries that
        // lead to no quote pane with a live window are passed over.
        const DWORD dw = m_arLinkedQuotePanes[i];
        CPane* pPane = pPage->GetPaneAt((int)HIWORD(dw), (int)LOWORD(dw));
        if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_QUOTE || !::IsWindow(pPane->GetSafeHwnd()))
            continue;
        m_listLinkedQuoteWnds.AddTail((void*)pPane->GetSafeHwnd());
        pPane->SendMessage(WM_QUOTE_LINKPANE, 1, (LPARAM)GetSafeHwnd());
    }
    return 1;
}

// ---- Timers ------------------------------------------------------------------------------------

void CGraphPane::ClearRetrySlots()
{
    if (g_bRetrySlotsFresh != 1)
        return;
    memset(g_byRetrySlots, 0, sizeof(g_byRetrySlots));
    g_bRetrySlotsFresh = 0;
}

// Takes a free slot and starts a 500 ms timer with the id GRAPH_RETRY_FIRST_TIMER plus the slot
// number. If SetTimer fails, the next free slot is tried. A slot is marked only once its timer
// runs, so a failure leaves none taken.
BOOL CGraphPane::StartRetryTimer()
{
    ClearRetrySlots();
    if (!::IsWindow(GetSafeHwnd()))
        return FALSE;
    for (int i = 0; i < GRAPH_RETRY_SLOTS; i++)
    {
        if (g_byRetrySlots[i] != 0)
            continue;
        const WORD wId = (WORD)SetTimer(GRAPH_RETRY_FIRST_TIMER + i, 500, NULL);
        if (wId > 0)
        {
            m_nRetryTimerId = wId;
            g_byRetrySlots[i] = 1;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CGraphPane::StopRetryTimer()
{
    // An id of 0 means no timer, so the call from OnDestroy after the timer has already fired
    // cannot free a slot that another pane has taken since.
    if (m_nRetryTimerId == 0)
        return FALSE;
    if (::IsWindow(GetSafeHwnd()))
        KillTimer(m_nRetryTimerId);
    // Only an id of the table has a slot to free.
    const int nSlot = (int)m_nRetryTimerId - (int)GRAPH_RETRY_FIRST_TIMER;
    if (nSlot >= 0 && nSlot < GRAPH_RETRY_SLOTS)
        g_byRetrySlots[nSlot] = 0;
    m_nRetryTimerId = 0;
    return TRUE;
}

void CGraphPane::PlayNextGoods()
{
    const int nCount = (int)m_GoodsList.m_aIds.GetSize();
    if (nCount == 0)
        return;
    // Starts over when the position has left the list: with 3 goods it goes 0, 1, 2, and the
    // stored 3 becomes 0.
    if (m_nGoodsListPos < 0 || m_nGoodsListPos >= nCount)
        m_nGoodsListPos = 0;
    const WORD wGoodsId = m_GoodsList.m_aIds[m_nGoodsListPos];
    // The lParam of 0 makes the change apply to a pane that is not linked too.
    if (::IsWindow(GetSafeHwnd()))
        SendMessage(WM_GRAPH_CHANGEGOODS, (WPARAM)wGoodsId, 0);
    else
        OnChangeGoods((WPARAM)wGoodsId, 0);
    m_nGoodsListPos += 1;
}

void CGraphPane::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nRetryTimerId != 0 && nIDEvent == m_nRetryTimerId)
    {
        // Stopping at the first tick makes this a one-shot timer and frees its slot for other
        // panes.
        StopRetryTimer();
        Invalidate(TRUE);
    }
    else if (nIDEvent == GRAPH_CYCLE_TIMER)
        PlayNextGoods();
    CPane::OnTimer(nIDEvent);
}

void CGraphPane::OnDestroy()
{
    // Results still to come have no window to reach.
    m_queueHisRequests.clear();
    // The window still exists during WM_DESTROY, so KillTimer can work and the shared slot is
    // freed.
    StopRetryTimer();
    CPane::OnDestroy();
}
