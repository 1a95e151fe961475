// CGraphPane: the right-button menu, the command routing of the formula
// commands (2024..2524 overlay or replace the selected graph, 2525..3024 replace
// the selected or last graph), the pane's formula menu, the parameter change
// of the indicator parameter dialog, focus and background.
#include "GraphPaneCharts.h"

#include "BarDataWnd.h"
#include "ChartIds.h"
#include "IndicatorDlgs.h"
#include "KChart.h"
#include "Menu.h"
#include "MenusIds.h"
#include "ModalAnswerer.h"
#include "ModelServices.h"
#include "SelfGraph.h"
#include "WinThread.h"
#include "Wnd.h"

#include <algorithm>

namespace
{
// Menu numbers by the chart types of rules 3 to 5 of the right click.
UINT MenuOfType(WORD wType)
{
    // Zero stands for "no menu of this type": the show lambda in ShowGraphMenu refuses it, so the
    // right click goes on to the next rule.
    switch (wType)
    {
    case 105: case 108: return 3045;
    case 102: case 103: case 138: case 167: case 106: return 3044;
    case 134: case 135: return 310;
    default: return 0;
    }
}

// The names of the indicator formulas in the store's order.
void IndicatorNames(CStringArray& arNames)
{
    // Without a store the array stays as it came. The callers pass a fresh one, so every formula
    // index then lies past its end and is ignored.
    if (GpFormulaStoreService != NULL)
        GpFormulaStoreService->GetFormulas(FORMULA_KIND_INDICATOR, arNames);
}

// A K-line chart (type 110) as the signal operations need it; NULL for other graphs.
CKChart* AsKChart(CGraph* pGraph)
{
    // The type number is tested before the cast, so NULL and graphs of another type stop there.
    return pGraph != NULL && pGraph->m_wGraphType == GRAPH_KLINE ? dynamic_cast<CKChart*>(pGraph) : NULL;
}

// Enables or grays an item of a menu by position.
void EnableAt(CMenu* pMenu, int nPos, BOOL bEnable)
{
    // Positions count from 0 and include separators, so the fixed numbers passed by ShowGraphMenu
    // depend on the item order in the menu resources.
    if (pMenu != NULL)
        pMenu->EnableMenuItem(nPos, MF_BYPOSITION | (bEnable ? MF_ENABLED : MF_GRAYED));
}

// Menu resources usually hold the popup as the first entry of a bar; one without a submenu is
// returned itself. The result belongs to the given menu and must not be used after that is
// destroyed.
CMenu* FirstSubMenuOrSelf(CMenu& menu)
{
    CMenu* pSub = menu.GetSubMenu(0);
    return pSub != NULL ? pSub : &menu;
}
} // namespace

// ---- The formula menu ----------------------------------------------------------------------------------

void CGraphPane::BuildFormulaMenu()
{
    CMenu* pFirst = m_menuContext.GetSubMenu(0);
    if (pFirst == NULL)
        return;
    // GetMenuItemCount answers -1 on failure, which is a huge number as unsigned. Without the
    // second test a bad handle would keep this loop running for ever.
    while (pFirst->GetMenuItemCount() > 0 && pFirst->GetMenuItemCount() != (UINT)-1)
        pFirst->DeleteMenu(0, MF_BYPOSITION);
    CStringArray arNames, arCaptions;
    // Only the captions are shown. A command carries just the position, and RunFormulaCommand
    // looks that up in the store's names again, so both lists have to be in the same order.
    GetIndicatorFormulas(arNames, arCaptions);
    // Ids 2024 to 2524 leave room for 501 formulas. A 502nd item would get 2525, which OnCmdMsg
    // takes as the first of the replace commands.
    const int nMost = ID_GRAPH_OVERLAY_FORMULA_LAST - ID_GRAPH_OVERLAY_FORMULA_FIRST + 1;
    for (int i = 0; i < (int)arCaptions.GetSize() && i < nMost; i++)
        pFirst->AppendMenu(MF_STRING | MF_ENABLED, ID_GRAPH_OVERLAY_FORMULA_FIRST + i, arCaptions[i]);
}

// ---- Right button ----------------------------------------------------------------------------------------

void CGraphPane::InvertRangeRect()
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    CClientDC dc(this);
    // RestoreDC puts the former pen back before the local one is destroyed; GDI cannot delete a
    // pen that is still selected.
    const int nSaved = dc.SaveDC();
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    // Inverting twice restores the pixels, so the same call draws and removes the band. It works
    // only if anchor and end are unchanged since the drawing, which is why TrackRangeMove calls it
    // on both sides of the change.
    dc.SetROP2(R2_NOT);
    dc.Rectangle(CRect(m_ptRangeAnchor, m_ptRangeEnd));
    dc.RestoreDC(nSaved);
}

// Tries the menus of each graph under the point in a fixed order and returns TRUE as soon as one
// was shown. FALSE lets OnRButtonDown treat the click as the start or end of a range.
BOOL CGraphPane::ShowGraphMenu(CPoint point)
{
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    const CPoint ptLogical = DeviceToLogical(point);
    CWnd* pMain = AfxGetMainWnd();
    if (pMain == NULL || !::IsWindow(pMain->GetSafeHwnd()))
        pMain = this;

    // Loads a menu and shows its first submenu (after the adjustments) owned by the window.
    auto show = [&](UINT nMenu, CWnd* pOwner, auto adjust) -> BOOL {
        CMenu menu;
        // A menu that does not load counts as not shown, so the next rule gets its chance.
        if (nMenu == 0 || !menu.LoadMenu(nMenu))
            return FALSE;
        CMenu* pPopup = FirstSubMenuOrSelf(menu);
        adjust(pPopup);
        // The call returns only when the popup has closed, so the local menu lives long enough.
        // The answer is TRUE even if the user picked nothing.
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, pOwner);
        return TRUE;
    };
    auto none = [](CMenu*) {};

    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        if (pGraph == NULL || !Gf_LogicalRectHolds(pGraph->m_rectGraph, ptLogical))
            continue;
        // Set before any menu appears, because the formula commands work on m_nActiveGraph. It
        // stays set even if no rule finds a menu.
        m_nActiveGraph = i;
        // 1: the value-axis margin.
        const CRect& rcPlot = pGraph->m_rectPlot;
        // The margin is the side of the plot that carries the axis, and min and max make the order
        // of left and right irrelevant. With a plot from 60 to 500 and the axis on the left, x =
        // 40 is in the margin and x = 60 is not.
        const BOOL bInMargin = pGraph->IsValueAxisRight() ? ptLogical.x > std::max(rcPlot.left, rcPlot.right)
                                                          : ptLogical.x < std::min(rcPlot.left, rcPlot.right);
        if (bInMargin && show(IDR_GRAPH_VALUE_AXIS_MENU, this, none))
            return TRUE;
        // A drawn line under the point: the line's menu, for that line (its
        // alarm item for a trend line).
        if (pGraph->m_dwLineKinds != 0 && Gf_LogicalRectHolds(rcPlot, ptLogical) &&
            pGraph->SelectAnalysisLineAt(ptLogical))
        {
            const BOOL bTrend = pGraph->GetCurrentLineKind() == ANALYSIS_TREND_LINE;
            if (show(IDR_GRAPH_TREND_LINE_MENU, pMain, [bTrend](CMenu* pPopup) {
                    pPopup->EnableMenuItem(ID_GRAPH_TREND_ALARM, MF_BYCOMMAND | (bTrend ? MF_ENABLED : MF_GRAYED));
                }))
                return TRUE;
        }
        // 2: the graph's own menu.
        if ((pGraph->m_bSelected || pGraph->GetGraphClass() == 2) && pGraph->m_nMenuId != 0)
        {
            const WORD wType = pGraph->m_wGraphType;
            CKChart* pKChart = AsKChart(pGraph);
            if (show(pGraph->m_nMenuId, pMain, [&](CMenu* pPopup) {
                    if (pGraph->m_nMenuId == IDR_GRAPH_FORMULA_MENU)
                        pPopup->EnableMenuItem(ID_GRAPH_REMOVE_KLINE_OVERLAY, MF_BYCOMMAND | MF_GRAYED);
                    if (pKChart != NULL)
                    {
                        // These items are usable only while the chart has a colour or signal
                        // formula. An overlay's menu under rule 6 has them at positions 4 and 5
                        // instead.
                        EnableAt(pPopup, 3, pKChart->m_szColourFormula[0] != '\0');
                        EnableAt(pPopup, 4, pKChart->m_szSignalFormula[0] != '\0');
                    }
                    if (wType == GRAPH_BAR || wType == GRAPH_CLOSE_PRICE)
                        EnableAt(pPopup, 1, FALSE);
                }))
                return TRUE;
        }
        // 3-5: by type.
        if (show(MenuOfType(pGraph->m_wGraphType), pMain, none))
            return TRUE;
        // 6: a selected child.
        for (int k = 0; k < pGraph->GetOverlayCount(); k++)
        {
            CGraph* pChild = pGraph->GetOverlay(k);
            // The first selected overlay that has a menu wins; if its menu cannot be loaded, the
            // search goes on.
            if (pChild == NULL || !pChild->m_bSelected || pChild->m_nMenuId == 0)
                continue;
            CKChart* pKChild = AsKChart(pChild);
            if (show(pChild->m_nMenuId, pMain, [&](CMenu* pPopup) {
                    if (pKChild != NULL)
                    {
                        EnableAt(pPopup, 4, pKChild->m_szColourFormula[0] != '\0');
                        EnableAt(pPopup, 5, pKChild->m_szSignalFormula[0] != '\0');
                    }
                }))
                return TRUE;
        }
        // 7: a formatted price table.
        CGraph* pActive = GetGraph(m_nActiveGraph);
        if (pActive != NULL && pActive->m_wGraphType == GRAPH_FORM_PRICE_TABLE &&
            show(IDR_VIEW_PRICE_TABLE, pMain, none))
            return TRUE;
        // 8: a trend line current in the analysis-line modes.
        if ((m_nMouseMode == 2 || m_nMouseMode == 3) && pActive != NULL && pActive->GetCurrentLine() != NULL &&
            pActive->GetCurrentLineKind() == ANALYSIS_TREND_LINE &&
            show(IDR_GRAPH_TREND_LINE_MENU, pMain,
                 [](CMenu* pPopup) { pPopup->EnableMenuItem(ID_GRAPH_TREND_ALARM, MF_BYCOMMAND | MF_ENABLED); }))
            return TRUE;
    }
    return FALSE;
}

void CGraphPane::OnRButtonDown(UINT nFlags, CPoint point)
{
    // 1: both buttons: the formula menu.
    if (nFlags & MK_LBUTTON)
    {
        if (CMenu* pFirst = m_menuContext.GetSubMenu(0))
        {
            CPoint ptScreen = point;
            ClientToScreen(&ptScreen);
            pFirst->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
        }
        // With both buttons down the click ends here even if there is no menu, so neither a graph
        // menu nor a range can start.
        return;
    }
    // 2
    if (ShowGraphMenu(point))
        return;
    // 3: a shown interval goes.
    if (m_bNeedRefresh)
    {
        ShowIntervalTips(FALSE);
        // The band is still on the screen, and drawing it again over the same corners takes it
        // off. The next right click can then begin a new range.
        InvertRangeRect();
        m_bNeedRefresh = 0;
        return;
    }
    CGraph* pActive = GetGraph(m_nActiveGraph);
    if (pActive != NULL && m_nPeriod != 0 && Gf_LogicalRectHolds(pActive->m_rectPlot, DeviceToLogical(point)))
    {
        switch (pActive->m_wGraphType)
        {
        // On these chart types a right drag selects no range; the click just goes to the base
        // class.
        case 106: case 134: case 135: case 167: case 108:
            break;
        default:
            // Both corners start at the click, so the first erase in TrackRangeMove works on an
            // empty rectangle.
            m_ptRangeAnchor = m_ptRangeEnd = point;
            m_bSelectingRange = TRUE;
            // Capture keeps the moves coming when the pointer leaves the pane. m_bSelectingRange
            // stops EndHoverCapture from giving it up.
            SetCapture();
            break;
        }
    }
    CPane::OnRButtonDown(nFlags, point);
}

// ---- Command routing -------------------------------------------------------------------------------------

BOOL CGraphPane::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Busy while a command runs; the value found is put back (a command's message box runs
    // update handlers meanwhile).
    CPaneRecordsHeld held(this);

    // With handler info MFC only asks who would take the command, so nothing may be run here.
    if (pHandlerInfo != NULL)
        return CPane::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);

    if (nID >= ID_GRAPH_OVERLAY_FORMULA_FIRST && nID <= ID_GRAPH_OVERLAY_FORMULA_LAST)
    {
        // Update requests come with the same id but another code and must not run the formula. Id
        // 2030, for example, runs formula 6, counted from 0.
        if (nCode == CN_COMMAND && GetGraph(m_nActiveGraph) != NULL)
            RunFormulaCommand((int)(nID - ID_GRAPH_OVERLAY_FORMULA_FIRST));
        return TRUE;
    }
    if (nID >= ID_GRAPH_FORMULA_FIRST && nID <= ID_GRAPH_FORMULA_LAST)
    {
        // Falls back to the last graph when the active index is out of range. With no graphs this
        // gives -1, which the count test below turns away before the index is used.
        int nTarget = m_nActiveGraph >= 0 && m_nActiveGraph < GetGraphCount() ? m_nActiveGraph : GetGraphCount() - 1;
        CGraph* pFirst = GetGraph(0);
        if (m_nPeriod == 0 || GetGraphCount() == 0 ||
            (nTarget == 1 && pFirst != NULL && pFirst->m_wGraphType == GRAPH_TIME))
            return CPane::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (nCode != CN_COMMAND)
            return TRUE;
        // The cross-hair is taken off while the mode still says it is on; whatever mode was active
        // then ends, since its graph is about to change.
        if (m_nMouseMode == 1)
            HideCursor(FALSE);
        m_nMouseMode = 0;
        CStringArray arNames;
        IndicatorNames(arNames);
        // An index past the list (formulas deleted since the menu was made) is ignored.
        const int nFormula = (int)(nID - ID_GRAPH_FORMULA_FIRST);
        if (nFormula < arNames.GetSize())
        {
            // A copy, because the graph holding the rectangle is the one being replaced and the
            // same area is repainted afterwards.
            const CRect rect = GetGraph(nTarget)->m_rectGraph;
            if (ChangeMainGraph(nTarget, arNames[nFormula], rect))
                InvalidateLogical(rect, FALSE);
        }
        return TRUE;
    }
    return CPane::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Adds the formula as an overlay or replaces the selected graph, depending on
// m_bOverlayNextFormula. The caller has to make sure of nothing: index and selection are checked
// here.
void CGraphPane::RunFormulaCommand(int nFormula)
{
    CStringArray arNames;
    IndicatorNames(arNames);
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL || nFormula < 0 || nFormula >= arNames.GetSize())
        return;
    const BOOL bCursor = m_nMouseMode == 1;
    if (m_bOverlayNextFormula)
    {
        FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
        // If no hook is installed or it creates nothing, no overlay is added, but the flag is
        // still cleared and the pane repainted.
        CGraph* pChild = hooks.pfnCreateOverlay != nullptr
                             ? hooks.pfnCreateOverlay(1, pSelected->m_rectGraph, this, arNames[nFormula])
                             : NULL;
        if (pChild != NULL)
        {
            // The overlay takes over the visible bar range of its graph, so that both cover the
            // same bars.
            pChild->m_nFirstIndex = pSelected->m_nFirstIndex;
            pChild->m_nLastIndex = pSelected->m_nLastIndex;
            pSelected->AddOverlay(pChild);
            if (Gf_IsFormulaChart(pChild))
                m_nOverlayGoodsCount += ((CSelfGraph*)pChild)->m_wLineCount;
            // The overlay is already attached when the question appears, so a repaint behind the
            // box includes it.
            const int nAnswer = AfxShowMessageBox(GetSafeHwnd(), "同比例叠加?", "选择叠加模式", MB_YESNO);
            pChild->SetSameScaleOverlay(nAnswer == IDYES);
            for (int k = 0; k < pSelected->GetOverlayCount(); k++)
                if (CGraph* p = pSelected->GetOverlay(k))
                {
                    // The newest overlay alone shows a value axis and its own scale; the earlier
                    // ones lose theirs.
                    p->SetShowValueAxis(p == pChild);
                    p->SetShowOwnScale(p == pChild);
                }
        }
    }
    else
        ChangeMainGraph(m_nActiveGraph, arNames[nFormula], pSelected->m_rectGraph);
    // The flag holds for one formula, so the next command replaces the graph again.
    m_bOverlayNextFormula = 0;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    if (bCursor)
    {
        // Toggling twice ends in the same mode, with the cross-hair set up again on the changed
        // chart.
        ToggleCursor();
        ToggleCursor();
    }
}

// ---- The indicator parameter dialog's change ----------------------------------------------------------

LRESULT CGraphPane::OnParamChanged(WPARAM, LPARAM)
{
    // The text is index, dash, value, split at the first dash: "2-14" sets parameter 2 to 14 and
    // "2--5" sets it to -5. A missing or leading dash is rejected.
    const int nDash = g_strParamChange.Find('-');
    if (nDash <= 0)
        return 0;
    const int nIndex = atoi(g_strParamChange.Left(nDash));
    const int nValue = atoi(g_strParamChange.Mid(nDash + 1));
    auto apply = [&](CGraph* pGraph) -> BOOL {
        CSelfGraph* pFormula = Gf_IsFormulaChart(pGraph) ? dynamic_cast<CSelfGraph*>(pGraph) : NULL;
        // An index outside the formula's parameters is ignored.
        if (pFormula == NULL || nIndex < 0 || nIndex >= 4 || pFormula->m_szParamNames[nIndex][0] == '\0')
            return FALSE;
        pFormula->m_nParams[nIndex] = nValue;
        // Storing the value alone changes no curve; the mark asks for a new calculation and the
        // invalidation for a repaint.
        Gf_MarkFormulaRecompute(pFormula);
        InvalidateLogical(pFormula->m_rectGraph, FALSE);
        return TRUE;
    };
    CGraph* pSelected = GetGraph(m_nActiveGraph);
    if (pSelected == NULL)
        return 0;
    // The graph itself comes first. Otherwise the active overlay is changed, and only if it is
    // selected too.
    if (pSelected->m_bSelected)
        apply(pSelected);
    else if (m_nActiveChild >= 0 && m_nActiveChild < pSelected->GetOverlayCount())
    {
        CGraph* pChild = pSelected->GetOverlay(m_nActiveChild);
        if (pChild != NULL && pChild->m_bSelected)
            apply(pChild);
    }
    return 0;
}

// ---- Focus and background ----------------------------------------------------------------------------------

void CGraphPane::OnSetFocus(CWnd* pOldWnd)
{
    CPane::OnSetFocus(pOldWnd);
    // SW_SHOWNA shows the data window without activating it, so the focus stays in the pane. When
    // the focus comes from that window itself, nothing is done.
    if (m_nMouseMode == 1 && m_pBarDataWnd != NULL && ::IsWindow(m_pBarDataWnd->GetSafeHwnd()) &&
        !m_pBarDataWnd->IsWindowVisible() && pOldWnd != m_pBarDataWnd && GetPriceItem() != NULL)
        m_pBarDataWnd->ShowWindow(SW_SHOWNA);
}

void CGraphPane::OnKillFocus(CWnd* pNewWnd)
{
    if (m_nMouseMode == 1 && m_pBarDataWnd != NULL && ::IsWindow(m_pBarDataWnd->GetSafeHwnd()))
    {
        const HWND hNew = pNewWnd != NULL ? pNewWnd->GetSafeHwnd() : NULL;
        const HWND hBar = m_pBarDataWnd->GetSafeHwnd();
        // The data window stays while the focus is in it, in one of its children or in the pane. A
        // NULL new window, as when no window takes the focus, hides it.
        if (hNew != hBar && !(hNew != NULL && ::IsChild(hBar, hNew)) && hNew != GetSafeHwnd())
            m_pBarDataWnd->ShowWindow(SW_HIDE);
    }
    CPane::OnKillFocus(pNewWnd);
}

// TRUE tells Windows that erasing is done, so no background colour flashes between repaints.
BOOL CGraphPane::OnEraseBkgnd(CDC*)
{
    return TRUE; // the graphs paint the whole pane
}
