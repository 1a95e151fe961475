// CGraphPane: the keyboard. Keys by the key table (zoom, scroll, cursor,
// line drawing, cycle play, deletion, layout and period keys), characters to
// the code-entry popup, and the typed texts the popup hands back: a main
// chart, an overlay command, a chart name, a layout slot or a goods.
#include "GraphPane.h"

#include "ChartIds.h"
#include "Coordinator.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "Graph.h"
#include "GraphDataMgr.h"
#include "KChart.h"
#include "ModalAnswerer.h"
#include "ModelServices.h"
#include "PaneFactory.h"
#include "QuoteIds.h"
#include "SplitShellService.h"
#include "TimeChart.h"
#include "TimerSource.h"
#include "WinThread.h"

#include <ctype.h>
#include <stdlib.h>

// The program-wide copy of the indicator over the main chart.
CString g_strMainIndicator;

namespace
{
// Counts the goods resolved from one typed command, not the overlays already on the chart.
const int kMaxOverlayGoods = 6;
const int kMaxOverlayFormulas = 3;

// An overlay of a goods on a goods chart, of the chart's own type.
CGraph* CreateGoodsOverlay(CGraph* pParent, int nOverlayIndex, WORD wGoodsId, CGraphPane* pPane)
{
    // The overlay borrows the parent's plot rectangle and base value, so both are drawn over the
    // same area from the same base.
    CKChart* pOverlay = new CKChart((signed char)nOverlayIndex, wGoodsId, pParent->m_rectPlot, pPane,
                                    pParent->m_fBaseValue);
    // The object is a CKChart whatever the parent is, so the type number has to be copied for the
    // overlay to count as the parent's kind of chart.
    pOverlay->m_wGraphType = pParent->m_wGraphType;
    return pOverlay;
}

// Ends every way out of a key, text or data handler with the mouse ready again.
class CMouseBusy
{
public:
    // The guard writes 0 here and a fixed 1 at the end instead of restoring the old value, so an
    // inner guard would make the mouse ready while the outer handler still runs. The pane must
    // outlive the guard.
    explicit CMouseBusy(CGraphPane* pPane) : m_pPane(pPane) { m_pPane->m_bMouseReady = 0; }
    ~CMouseBusy() { m_pPane->m_bMouseReady = 1; }

private:
    CGraphPane* m_pPane;
};
} // namespace

// ---- Keys ------------------------------------------------------------------------------------------

void CGraphPane::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Keys are ignored while the pane holds the mouse capture. The NULL test is needed because
    // GetCapture() gives NULL when nobody has the capture, which would match a pane that has no
    // window.
    if (::GetCapture() == GetSafeHwnd() && GetSafeHwnd() != NULL)
        return;
    CMouseBusy busy(this);
    CGraph* pMain = GetGraph(0);
    CGraph* pActive = GetGraph(m_nActiveGraph);
    const BOOL bKeyboardDrawing = m_nMouseMode == 2 && m_bKeyboardDrawing;
    const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
    // Main charts of these types take Up and Down themselves; on the others the two keys zoom.
    const BOOL bTableMain = pMain != NULL && ((pMain->m_wGraphType >= 100 && pMain->m_wGraphType <= 104) ||
                                              pMain->m_wGraphType == GRAPH_TIME ||
                                              pMain->m_wGraphType == GRAPH_ASK_BID_QUEUE);
    switch (nChar)
    {
    case VK_TAB:
        if (bCtrl && m_nPeriod == 1 && pActive != NULL && pActive->m_wGraphType == GRAPH_TIME)
        {
            CClientDC dc(this);
            PrepareDC(&dc);
            // Decided once before the toggle, so the two DrawExtra calls around it run as a pair
            // for the same bar, the first with the old distribution setting and the second with
            // the new one.
            const BOOL bMark = m_bShowCostDistribution && m_nHoverBar != GRAPH_NO_HOVER_BAR;
            if (bMark)
                pActive->DrawExtra(&dc, m_nHoverBar, 1);
            ToggleTimeDistribution(pActive);
            if (bMark)
                pActive->DrawExtra(&dc, m_nHoverBar, 0);
        }
        break;
    case VK_RETURN:
        if (bKeyboardDrawing)
            OnKeyLineDraw(nChar);
        else if (Gf_GetSplitPageKind() == PAGE_KIND_ORDINARY)
            ShowLayoutSlot(-1);
        else if (Gf_GetSplitPageKind() == PAGE_KIND_MULTICHART)
        {
            // The frame switches the page's first chart pane.
            if (CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd()))
                pFrame->OnSwitchMainChart();
        }
        break;
    case VK_PAUSE:
        // An interval of 0 means cycle play is off, so the same key offers it when off and asks to
        // cancel it when on.
        if (m_nCycleInterval == 0)
            OfferCyclePlay();
        else if (AfxMessageBox("您要取消该窗格循环播报功能吗?", MB_YESNO) == IDYES)
        {
            if (::IsWindow(GetSafeHwnd()))
                KillTimer(GRAPH_CYCLE_TIMER);
            m_nCycleInterval = 0;
        }
        break;
    case VK_ESCAPE:
        // PreTranslateMessage dispatches Esc straight to this window in the cursor case and when a
        // keyboard line has points, so those two cases arrive here without passing the frames.
        if (m_nMouseMode == 1 && m_pBarDataWnd != NULL)
            HideCursor(TRUE);
        else if (bKeyboardDrawing && m_nLineTool != -1)
            OnKeyLineDraw(nChar);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        // The class is matched by its exact run-time name, so a class derived from it would send
        // the key to the goods list instead.
        if (pMain != NULL && pMain->IsKindOf(RUNTIME_CLASS(CGraph)) &&
            lstrcmpA(pMain->GetRuntimeClass()->m_lpszClassName, "CTimePriVolTable") == 0)
            pMain->OnKeyDown(nChar, nRepCnt, nFlags);
        else
            OnGoodsListKey(nChar);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Keyboard drawing comes first, then modes 0, 2, 3 and 4 scroll the bars. Mode 1 falls
        // through to the last branch, where the arrows move the cursor if its values are shown and
        // the period is not 0.
        if (bKeyboardDrawing)
            OnKeyLineDraw(nChar);
        else if (m_nMouseMode == 0 || m_nMouseMode == 2 || m_nMouseMode == 3 || m_nMouseMode == 4)
        {
            // Left passes 0 and Right passes 1. A graph that answers FALSE ends the key at once,
            // without the redraw below.
            for (int i = 0; i < GetGraphCount(); i++)
                if (!GetGraph(i)->ScrollBars(nChar == VK_LEFT ? 0 : 1))
                    return;
            if (::IsWindow(GetSafeHwnd()))
            {
                InvalidateRect(NULL, TRUE);
                UpdateWindow();
            }
        }
        else if (m_bCursorValues && m_nPeriod != 0)
            OnCursorKey(nChar);
        break;
    case VK_UP:
    case VK_DOWN:
        if (bKeyboardDrawing)
            OnKeyLineDraw(nChar);
        else if (bTableMain)
            pMain->OnKeyDown(nChar, nRepCnt, nFlags);
        else
        {
            // Kept because the member is changed before ApplyBarCount runs, which gets the old
            // count as its argument.
            const int nOld = m_nBarCount;
            if (nChar == VK_UP)
            {
                if (m_nBarCount == 20)
                    break;
                // The step is a fifth of the current count, cut to an integer, so 100 goes to 80.
                // Down is not the exact reverse: 80 grows by 16 to 96.
                m_nBarCount -= (int)(m_nBarCount * 0.2);
            }
            else
            {
                if (m_nBarCount == 2000)
                    break;
                m_nBarCount += (int)(m_nBarCount * 0.2);
            }
            ApplyBarCount(nOld);
        }
        break;
    case VK_DELETE:
        // Delete serves the first that applies: the current analysis line, then a selected overlay
        // of the active graph, then the main indicator.
        if (pActive != NULL && pActive->GetCurrentLine() != NULL)
        {
            const AnalysisLineRecord* pLine = pActive->GetCurrentLine();
            // The line is found again by the screen position of its first point, so one whose
            // first x is negative stays.
            if (pLine->m_ptScreen[0].x >= 0)
                pActive->EraseAnalysisLineAt(CPoint(pLine->m_ptScreen[0]));
            InvalidateLogical(pActive->m_rectGraph, FALSE);
        }
        else if (pActive != NULL && !m_bActiveIsGraph && m_nActiveChild >= 0 &&
                 m_nActiveChild < pActive->GetOverlayCount() && pActive->GetOverlay(m_nActiveChild) != NULL &&
                 pActive->GetOverlay(m_nActiveChild)->m_bSelected &&
                 pActive->GetOverlay(m_nActiveChild)->m_chOverlayIndex != -1)
            DeleteSelectedOverlay();
        else
            OnMainIndicatorKey(nChar);
        break;
    case VK_DIVIDE:
    case VK_OEM_2:
        OnNextIndicatorFormula();
        break;
    case VK_F4:
        EditDisplaySettings(1);
        break;
    case VK_F8:
        OnPeriodKey(nChar);
        break;
    default:
        // Keys without a case of their own go to every graph of the pane, not just the active one.
        for (int i = 0; i < GetGraphCount(); i++)
            GetGraph(i)->OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    }
}

// Flips the flag only if the object really is a CTimeChart; the caller has checked just the type
// number, which does not prove the class.
void CGraphPane::ToggleTimeDistribution(CGraph* pTimeChart)
{
    if (CTimeChart* pTime = dynamic_cast<CTimeChart*>(pTimeChart))
        pTime->m_bShowDistribution = pTime->m_bShowDistribution ? 0 : 1;
}

// Asks for an interval, checks it and starts the timer. Without a dialog hook, or when the hook
// returns false, the pane stays as it was.
void CGraphPane::OfferCyclePlay()
{
    // The value the dialog starts with, in seconds.
    int nValue = 30;
    PaneDialogHooks& hooks = Gf_GetPaneDialogHooks();
    if (hooks.pfnInputValue == NULL ||
        !hooks.pfnInputValue(this, "输入间隔时间", "秒", "间隔时间:",
                             " 如果您想启动该窗格循环播报功能，\n请输入间隔时间(1至1,999,999)，单击\"确定\"", &nValue))
        return;
    if (nValue < 1 || nValue > 1999999)
    {
        AfxMessageBox("请输入1到1,999,999的整数！");
        return;
    }
    // Stored in seconds even when there is no window to carry a timer; the Pause key reads this
    // member to tell whether cycle play is on.
    m_nCycleInterval = nValue;
    // The timer wants milliseconds: 30 becomes 30,000, and the largest input gives 1,999,999,000,
    // which still fits a DWORD.
    if (::IsWindow(GetSafeHwnd()))
        SetTimer(GRAPH_CYCLE_TIMER, AfxGetTimerPeriod("ChartCyclePlay", (DWORD)nValue * 1000), NULL);
}

// Relies on the caller having checked that the active graph exists and that m_nActiveChild points
// to an overlay of it; nothing is tested again here.
void CGraphPane::DeleteSelectedOverlay()
{
    CGraph* pActive = GetGraph(m_nActiveGraph);
    CGraph* pOverlay = pActive->GetOverlay(m_nActiveChild);
    // Through the one release, which also takes the id out of the overlaid goods.
    ReleaseOverlay(pOverlay);
    // The entry leaves the array before the object is deleted, so the graph never holds a dangling
    // pointer.
    pActive->m_arrOverlays.RemoveAt(m_nActiveChild);
    delete pOverlay;
    // With the last overlay gone there is no indicator over the chart, so the pane's name and the
    // program-wide copy are cleared together.
    if (pActive->GetOverlayCount() == 0)
    {
        m_strMainIndicator.Empty();
        g_strMainIndicator.Empty();
    }
    // The index would now point past the end or to a neighbour, so the selection goes back to the
    // graph itself.
    m_nActiveChild = -1;
    m_bActiveIsGraph = 1;
    InvalidateLogical(pActive->m_rectGraph, FALSE);
}

void CGraphPane::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CPane::OnChar(nChar, nRepCnt, nFlags);
}

BOOL CGraphPane::PreTranslateMessage(MSG* pMsg)
{
    // Esc while the bar-data window is open closes that window and the cursor
    // only, and Esc while a keyboard line has points placed drops those points
    // only: the frames never see it (the main frame would go back a page).
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && pMsg->hwnd == GetSafeHwnd() &&
        ((m_nMouseMode == 1 && m_pBarDataWnd != NULL) ||
         (m_nMouseMode == 2 && m_bKeyboardDrawing && m_nLineTool != -1 && m_nKeyPointCount > 0)))
    {
        ::TranslateMessage(pMsg);
        ::DispatchMessageW(pMsg);
        // The message has just been dispatched by hand; TRUE keeps the message loop from
        // dispatching it a second time.
        return TRUE;
    }
    // (The frames have no context-help mode that would let the message pass first.)
    if (PreTranslateToFrames(pMsg))
        return TRUE;
    if (pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_GRAPH_DRAG_VIEW)
    {
        OnToggleDragView();
        return TRUE;
    }
    // Swallows keys during a mouse capture before they are dispatched, under the same test as in
    // OnKeyDown. The frames have had their turn by then.
    if (pMsg->message == WM_KEYDOWN && ::GetCapture() == GetSafeHwnd() && GetSafeHwnd() != NULL)
        return TRUE;
    return FALSE;
}

// ---- Typed texts -------------------------------------------------------------------------------------

BOOL CGraphPane::ParseOverlayCommand(CString strText, CStringArray* pAdd, CStringArray* pRemove)
{
    strText.Trim();
    // The text must open with a sign; otherwise neither array is touched and the caller can try
    // another reading.
    if (strText.IsEmpty() || (strText[0] != '+' && strText[0] != '-'))
        return FALSE;
    char chSign = strText[0];
    CString strToken;
    // Runs one step past the end, where a '\0' stands in for a sign and closes the last token:
    // "+AB-C" puts AB in pAdd and C in pRemove.
    for (int i = 1; i <= strText.GetLength(); i++)
    {
        const char ch = i < strText.GetLength() ? strText[i] : '\0';
        if (ch == '+' || ch == '-' || ch == '\0')
        {
            (chSign == '+' ? pAdd : pRemove)->Add(strToken);
            // A sign closes the token before it and sets the direction of the next one. Two signs
            // in a row store an empty token, which HandleOverlayCommand later resolves to nothing.
            strToken.Empty();
            chSign = ch;
            if (ch == '\0' || i + 1 == strText.GetLength())
                break; // a sign at the very end opens no token
            continue;
        }
        strToken += ch;
    }
    return TRUE;
}

// Sets *pStored only when it returns TRUE. The typed spelling is the fallback if the list holds no
// entry equal to it apart from case.
BOOL CGraphPane::IsFormulaName(CString strName, CString* pStored)
{
    if (GpFormulaStoreService == NULL || strName.IsEmpty())
        return FALSE;
    CStringArray arNames;
    if (GpFormulaStoreService->FindFormula(strName, FORMULA_KIND_INDICATOR) == NULL)
        return FALSE;
    // The store's spelling of the name.
    GpFormulaStoreService->GetFormulas(FORMULA_KIND_INDICATOR, arNames);
    *pStored = strName;
    for (INT_PTR i = 0; i < arNames.GetSize(); i++)
        if (arNames[i].CompareNoCase(strName) == 0)
            *pStored = arNames[i];
    return TRUE;
}

BOOL CGraphPane::IsGoodsChart(int nGraph)
{
    CGraph* pGraph = GetGraph(nGraph);
    return pGraph != NULL && Gf_IsGoodsChartType(pGraph->m_wGraphType);
}

// The pane's own goods is refused as well as one already laid over this graph. Only overlays of a
// goods-chart type count as duplicates, so a formula overlay carrying the same id does not block
// the goods.
BOOL CGraphPane::IsNewOverlayGoods(int nGraph, WORD wGoodsId)
{
    CGraph* pGraph = GetGraph(nGraph);
    if (pGraph == NULL || wGoodsId == m_wGoodsId)
        return FALSE;
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
        if (CGraph* pOverlay = pGraph->GetOverlay(i))
            if (pOverlay->m_wOverlayGoodsId == wGoodsId && Gf_IsGoodsChartType(pOverlay->m_wGraphType))
                return FALSE;
    return TRUE;
}

BOOL CGraphPane::CanOverlayFormula(int nGraph, CString strName)
{
    CGraph* pGraph = GetGraph(nGraph);
    if (pGraph == NULL)
        return FALSE;
    const WORD wType = pGraph->m_wGraphType;
    // A formula can go over a goods chart, another formula or the two-way volume chart, and over
    // no other type.
    if (!(Gf_IsGoodsChartType(wType) || wType == GRAPH_FORMULA || wType == GRAPH_TWO_WAY_VOLUME))
        return FALSE;
    // A formula chart does not take itself as an overlay, and the loop below refuses a formula
    // that is already laid over it.
    if (Gf_IsFormulaChart(pGraph) && Gf_GetFormulaChartName(pGraph) == strName)
        return FALSE;
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
        if (CGraph* pOverlay = pGraph->GetOverlay(i))
            if (Gf_IsFormulaChart(pOverlay) && Gf_GetFormulaChartName(pOverlay) == strName)
                return FALSE;
    return TRUE;
}

// Searches by goods when nGoodsId is not -1, ignoring the name, and otherwise by formula name
// without regard to case. Returns the index of the first match or -1. Goods ids are WORDs, so as
// an int none of them equals -1.
int CGraphPane::FindOverlay(int nGraph, int nGoodsId, CString strName)
{
    CGraph* pGraph = GetGraph(nGraph);
    if (pGraph == NULL)
        return -1;
    strName.MakeUpper();
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
    {
        CGraph* pOverlay = pGraph->GetOverlay(i);
        if (pOverlay == NULL)
            continue;
        if (nGoodsId != -1)
        {
            // Formula overlays are passed over here even if their goods id matches, so removing a
            // goods does not take an indicator with it.
            if (pOverlay->m_wOverlayGoodsId == (WORD)nGoodsId && !Gf_IsFormulaChart(pOverlay))
                return i;
        }
        else if (!strName.IsEmpty() && Gf_IsFormulaChart(pOverlay) &&
                 Gf_GetFormulaChartName(pOverlay).CompareNoCase(strName) == 0)
            return i;
    }
    return -1;
}

BOOL CGraphPane::RemoveGoodsOverlays(int nGraph, CWordArray& arGoods)
{
    CGraph* pGraph = GetGraph(nGraph);
    if (arGoods.GetSize() == 0 || pGraph == NULL)
        return FALSE;
    for (INT_PTR i = 0; i < arGoods.GetSize(); i++)
    {
        // Looked up afresh for each id, because every RemoveAt shifts the indexes behind it.
        const int n = FindOverlay(nGraph, arGoods[i], "");
        if (n < 0)
            continue;
        // One release, which also drops the id from the overlaid goods.
        ReleaseOverlayGoods(arGoods[i]);
        CGraph* pOverlay = pGraph->GetOverlay(n);
        pGraph->m_arrOverlays.RemoveAt(n);
        delete pOverlay;
        if (--m_nOverlayGoodsCount < 0)
            m_nOverlayGoodsCount = 0;
    }
    // The price manager is told once, after the loop, with the full list of ids; the second list,
    // for additions, stays empty.
    if (GpGoodsPriceManager != NULL)
        GpGoodsPriceManager->DeleteAddGoods(this, arGoods, CWordArray(), 0, 0);
    // TRUE says there was a graph and a list to work through, not that an overlay was found.
    return TRUE;
}

// Works like RemoveGoodsOverlays, but by name and without touching the goods count or the price
// manager.
BOOL CGraphPane::RemoveFormulaOverlays(int nGraph, CStringArray& arNames)
{
    CGraph* pGraph = GetGraph(nGraph);
    if (arNames.GetSize() == 0 || pGraph == NULL)
        return FALSE;
    for (INT_PTR i = 0; i < arNames.GetSize(); i++)
    {
        const int n = FindOverlay(nGraph, -1, arNames[i]);
        if (n < 0)
            continue;
        CGraph* pOverlay = pGraph->GetOverlay(n);
        ReleaseOverlay(pOverlay);
        pGraph->m_arrOverlays.RemoveAt(n);
        delete pOverlay;
    }
    return TRUE;
}

// Reads texts such as "2+AB-C": an optional graph number, then signed names. TRUE means the text
// is used up; FALSE lets OnKeyboardInput try its next reading.
BOOL CGraphPane::HandleOverlayCommand(CString strText)
{
    if (strText.IsEmpty())
        return FALSE;
    int nGraph = 1;
    if (isdigit((unsigned char)strText[0]))
    {
        // A digit counts as a graph number only with a sign right after it, so a code such as
        // 600000 is left for the goods look-up.
        if (strText.GetLength() < 2 || (strText[1] != '+' && strText[1] != '-'))
            return FALSE;
        nGraph = strText[0] - '0';
        if (nGraph == 0)
            return FALSE;
        // A number beyond the last graph means the last one: with three graphs, 9 becomes 3.
        if (nGraph > GetGraphCount())
            nGraph = GetGraphCount();
        strText = strText.Mid(1);
    }
    else if (strText[0] != '+' && strText[0] != '-')
        return FALSE;

    CStringArray arAddTokens, arRemoveTokens;
    if (!ParseOverlayCommand(strText, &arAddTokens, &arRemoveTokens))
        return FALSE;
    CWordArray arAddGoods, arRemoveGoods;
    CStringArray arAddFormulas, arRemoveFormulas;
    // The first pass sorts the tokens to add, the second those to remove.
    for (int nSign = 0; nSign < 2; nSign++)
    {
        CStringArray& arTokens = nSign == 0 ? arAddTokens : arRemoveTokens;
        for (INT_PTR i = 0; i < arTokens.GetSize(); i++)
        {
            CGoodsMainInfo* pInfo = NULL;
            if (GpGoodsManager != NULL && !arTokens[i].IsEmpty())
            {
                // Each token is tried as a goods name, then as a goods code, and only then as a
                // formula, so a goods wins when both bear the name. A token that is none of these
                // is dropped without a message.
                pInfo = GpGoodsManager->FindGoodsByName(arTokens[i]);
                if (pInfo == NULL)
                {
                    CGoodsMainInfo* pFound = NULL;
                    if (GpGoodsManager->FindGoodsByCode(arTokens[i], &pFound) != 0)
                        pInfo = pFound;
                }
            }
            CString strStored;
            if (pInfo != NULL)
                (nSign == 0 ? arAddGoods : arRemoveGoods).Add(pInfo->m_wGoodsId);
            else if (IsFormulaName(arTokens[i], &strStored))
                (nSign == 0 ? arAddFormulas : arRemoveFormulas).Add(strStored);
        }
    }
    // Tested before anything changes, so a command with seven goods to add removes nothing either.
    if (arAddGoods.GetSize() > kMaxOverlayGoods || arAddFormulas.GetSize() > kMaxOverlayFormulas)
        return TRUE; // dropped as a whole

    const int g = nGraph - 1;
    BOOL bRemoved = FALSE, bRedraw = FALSE;
    if (arRemoveFormulas.GetSize() > 0)
        bRemoved = RemoveFormulaOverlays(g, arRemoveFormulas);
    else if (arRemoveGoods.GetSize() > 0)
        bRemoved = RemoveGoodsOverlays(g, arRemoveGoods);
    if (bRemoved)
    {
        // The removal may have taken the selected overlay or shifted its index, so the selection
        // is dropped.
        m_nActiveChild = -1;
        m_bActiveIsGraph = 1;
        bRedraw = TRUE;
    }

    BOOL bEnded = FALSE;
    if (arAddGoods.GetSize() > 0)
    {
        // Period 0 takes no overlays; the text still counts as used up, so it is not tried as a
        // chart name or goods.
        if (m_nPeriod == 0)
            bEnded = TRUE;
        else if (IsGoodsChart(g))
        {
            CGraph* pGraph = GetGraph(g);
            CWordArray arAdded;
            for (INT_PTR i = 0; i < arAddGoods.GetSize(); i++)
            {
                if (!IsNewOverlayGoods(g, arAddGoods[i]))
                    continue;
                // Added before the overlay is made, so the list size passed as its index starts at
                // 1, not 0.
                m_arOverlayGoods.Add(arAddGoods[i]);
                const int nCountBefore = m_nOverlayGoodsCount;
                CGraph* pOverlay = CreateGoodsOverlay(pGraph, (int)m_arOverlayGoods.GetSize(), arAddGoods[i], this);
                pGraph->AddOverlay(pOverlay);
                arAdded.Add(arAddGoods[i]);
                if (GpGraphDataMgr != NULL)
                    GpGraphDataMgr->AddData(arAddGoods[i], m_nPeriod);
                pOverlay->SetSameScaleOverlay(AfxMessageBox("同比例叠加?", MB_YESNO) == IDYES);
                // The K-line overlay counts itself (its colour index); other overlays do not.
                if (m_nOverlayGoodsCount == nCountBefore)
                    m_nOverlayGoodsCount++;
                m_byOverlayScaleMode = 1;
                // The scale is switched to linear on every graph of the pane and on their
                // overlays, not just on the graph that got the new one.
                for (int j = 0; j < GetGraphCount(); j++)
                {
                    CGraph* p = GetGraph(j);
                    p->m_byScaleMode = SCALE_LINEAR;
                    for (int k = 0; k < p->GetOverlayCount(); k++)
                        if (p->GetOverlay(k) != NULL)
                            p->GetOverlay(k)->m_byScaleMode = SCALE_LINEAR;
                }
            }
            // Only ids that really became overlays are reported to the price manager, in one call
            // for the batch.
            if (arAdded.GetSize() > 0)
            {
                if (GpGoodsPriceManager != NULL)
                    GpGoodsPriceManager->DeleteAddGoods(this, CWordArray(), arAdded, 0, 0);
                bRedraw = TRUE;
            }
        }
    }
    if (!bEnded && arAddFormulas.GetSize() > 0)
    {
        if (g < 0 || g >= GetGraphCount() || m_nPeriod == 0)
            bEnded = TRUE;
        else
        {
            CGraph* pGraph = GetGraph(g);
            int nAdded = 0;
            for (INT_PTR i = 0; i < arAddFormulas.GetSize(); i++)
            {
                if (!CanOverlayFormula(g, arAddFormulas[i]))
                    continue;
                FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
                // The hook gets an upper-case copy; the entry in the array keeps the store's
                // spelling.
                CString strUpper = arAddFormulas[i];
                strUpper.MakeUpper();
                CGraph* pOverlay =
                    hooks.pfnCreateOverlay != NULL ? hooks.pfnCreateOverlay(1, pGraph->m_rectGraph, this, strUpper) : NULL;
                if (pOverlay == NULL)
                    continue;
                pGraph->AddOverlay(pOverlay);
                pOverlay->SetSameScaleOverlay(AfxMessageBox("同比例叠加?", MB_YESNO) == IDYES);
                nAdded++;
            }
            if (nAdded > 0)
            {
                // Axis and scale are switched off on all overlays, goods included, and then on
                // again for the last, so with three overlays only the third shows its own.
                for (int k = 0; k < pGraph->GetOverlayCount(); k++)
                    if (CGraph* p = pGraph->GetOverlay(k))
                    {
                        p->SetShowValueAxis(FALSE);
                        p->SetShowOwnScale(FALSE);
                    }
                if (CGraph* pLast = pGraph->GetOverlay(pGraph->GetOverlayCount() - 1))
                {
                    pLast->SetShowValueAxis(TRUE);
                    pLast->SetShowOwnScale(TRUE);
                }
                bRedraw = TRUE;
            }
        }
    }
    // A resolved removal counts as handled even if no such overlay was there.
    const BOOL bToRemove = arRemoveGoods.GetSize() > 0 || arRemoveFormulas.GetSize() > 0;
    if (bEnded)
        return TRUE;
    if (bToRemove || bRedraw)
    {
        if (::IsWindow(GetSafeHwnd()))
        {
            CRect rc;
            GetClientRect(&rc);
            LayoutGraphs(&rc, FALSE);
            InvalidateRect(NULL, FALSE);
            UpdateWindow();
        }
        // In cursor mode the cursor is hidden and toggled again after the layout, since the graphs
        // may have moved under it.
        if (m_nMouseMode == 1)
        {
            HideCursor(FALSE);
            ToggleCursor();
        }
        return TRUE;
    }
    // Nothing was resolved or added, so a text such as "+XYZ" goes on to the later readings and,
    // if those fail too, ends in the no-goods message.
    return FALSE;
}

// Reads a chart name with an optional graph number before it, such as "2K" for K in the second
// graph. Without a number the last graph is meant. FALSE passes the text on.
BOOL CGraphPane::HandleChartName(const CString& strText)
{
    int nLetter = -1;
    for (int i = 0; i < strText.GetLength() && nLetter < 0; i++)
        if (isalpha((unsigned char)strText[i]))
            nLetter = i;
    // A text without a letter cannot be a chart name, which leaves purely numeric goods codes to
    // the later steps.
    if (nLetter < 0)
        return FALSE;
    CString strName = strText;
    int nGraph = GetGraphCount();
    if (isdigit((unsigned char)strText[0]))
    {
        nGraph = strText[0] - '0';
        strName = strText.Mid(1);
    }
    // Unlike in an overlay command, a number out of range is refused here and not moved to the
    // last graph.
    if (nGraph < 1 || nGraph > GetGraphCount())
        return FALSE;
    int nEntry = -1;
    for (INT_PTR i = 0; i < m_arGraphNames.GetSize() && nEntry < 0; i++)
        if (m_arGraphNames[i].CompareNoCase(strName) == 0)
            nEntry = (int)i;
    if (nEntry < 0)
        return FALSE;
    const CString strSpelled = m_arGraphNames[nEntry];
    const BOOL bTick = strSpelled.CompareNoCase("TICK") == 0;
    CRect rcClient(0, 0, 0, 0);
    if (::IsWindow(GetSafeHwnd()))
        GetClientRect(&rcClient);
    // A bare TICK is taken earlier by OnKeyboardInput, so this branch serves the form with a graph
    // number, such as "1TICK".
    if (bTick)
    {
        if (m_nPeriod != 0)
            AfxMessageBox("TICK只能在TICK档显示!\n当前时间单位将被转换为TICK档!");
        OnShowTickChart();
        return TRUE;
    }
    if (m_nPeriod == 0)
    {
        AfxMessageBox(strSpelled + "不能在TICK档显示!\n当前时间单位将被转换为日档!");
        SetPeriod(1440, 0);
        // The switch from period 0 to the daily one keeps only the first graph, and the named
        // chart takes its place in the full client area whatever number was typed. Graphs go from
        // the end, each out of the array before it is deleted.
        while (GetGraphCount() > 1)
        {
            CGraph* pGraph = GetGraph(GetGraphCount() - 1);
            m_arGraphs.RemoveAt(GetGraphCount() - 1);
            DeleteGraphReleasingGoods(pGraph); // its overlaid goods released once
        }
        // The active index must stay within the graphs that are left.
        if (m_nActiveGraph >= GetGraphCount())
            m_nActiveGraph = GetGraphCount() - 1;
        ChangeMainGraph(0, strSpelled, rcClient);
    }
    else
    {
        if (m_nMouseMode == 1)
            HideCursor(FALSE);
        CGraph* pGraph = GetGraph(nGraph - 1);
        if (ChangeMainGraph(nGraph - 1, strSpelled, pGraph->m_rectGraph))
        {
            // Fetched again by index, because after the change pGraph may no longer be the graph
            // at that place.
            if (CGraph* pNew = GetGraph(nGraph - 1))
                pNew->LoadPaneSettings();
            if (::IsWindow(GetSafeHwnd()))
                LayoutGraphs(&rcClient, FALSE);
        }
    }
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    return TRUE;
}

// Tries the readings in a fixed order and stops at the first that takes the text. The goods
// look-up comes last because it is the only one that reports failure to the user.
void CGraphPane::OnKeyboardInput(LPCTSTR lpszText)
{
    if (lpszText == NULL)
        return;
    CMouseBusy busy(this);
    CString strText = lpszText;

    // 1: the tick and time charts as the main graph.
    if (strText.CompareNoCase("TICK") == 0 || strText.CompareNoCase("TIME") == 0)
    {
        ChangeMainGraph(0, strText, CRect(0, 0, 1, 1));
        return;
    }
    // 2: overlays.
    if (HandleOverlayCommand(strText))
        return;
    // 3: a chart name for one of the graphs.
    if (HandleChartName(strText))
        return;
    // 4: a layout slot.
    if (!strText.IsEmpty() && strText[0] == '.')
    {
        // The typed number starts at 1 and the slot index at 0, so ".3" shows slot 2. Numbers
        // outside 1 to 10, and text that atoi turns into 0, do nothing and do not reach the goods
        // look-up.
        const int n = atoi(strText.Mid(1));
        if (n >= 1 && n <= 10)
            ShowLayoutSlot(n - 1);
        return;
    }
    // 5: a goods.
    CGoodsMainInfo* pInfo = NULL;
    if (GpGoodsManager != NULL)
    {
        // User code first, then code, then name; an overlay command starts with the name instead.
        pInfo = GpGoodsManager->FindGoodsByUserCode(strText);
        if (pInfo == NULL)
        {
            CGoodsMainInfo* pFound = NULL;
            if (GpGoodsManager->FindGoodsByCode(strText, &pFound) != 0)
                pInfo = pFound;
        }
        if (pInfo == NULL)
            pInfo = GpGoodsManager->FindGoodsByName(strText);
    }
    // Also reached when there is no goods manager at all.
    if (pInfo == NULL)
    {
        CString strMessage;
        strMessage.LoadString(IDS_QUOTE_NO_GOODS);
        AfxMessageBox(strMessage, MB_ICONINFORMATION);
        return;
    }
    if (pInfo->m_wGoodsId == m_wGoodsId)
        return;
    // Moves the list position to the new goods if the list has it; otherwise the position stays
    // where it was.
    for (INT_PTR i = 0; i < m_GoodsList.m_aIds.GetSize(); i++)
        if (m_GoodsList.m_aIds[i] == pInfo->m_wGoodsId)
        {
            m_nGoodsListPos = (int)i;
            break;
        }
    // SendMessage returns only after the change has been handled, so the busy guard covers it. A
    // pane without a window cannot receive messages and is called directly.
    if (::IsWindow(GetSafeHwnd()))
        SendMessage(WM_GRAPH_CHANGEGOODS, pInfo->m_wGoodsId, 0);
    else
        OnChangeGoods(pInfo->m_wGoodsId, 0);
}
