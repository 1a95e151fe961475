// CGraphPane: the indicator and chart commands of the pane's menus and toolbar
// (an indicator over the main K-line, its toggle and cycle, the next formula as
// the last graph, the chart-type cycle, the two-way volume graph, the formatted
// table alone, the second signal system, chart tips and link) and the enabling
// of the chart-type menu items.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "FormPriTable.h"
#include "KChart.h"
#include "ModelServices.h"
#include "SelfGraph.h"
#include "Wnd.h"

// Carries out the pane's indicator and chart commands and decides when their menu items are
// enabled. The main-indicator commands meet in AddIndicatorOverlay, which replaces the overlays of
// the active graph; stepping and toggling first go through ResetMainKLine, which makes the K-line
// the active graph. Other commands replace a graph through ChangeMainGraph or rebuild the pane's
// column. The two cycle positions are static and so shared by all panes: a cycle begun in one pane
// goes on in the next.
int CGraphPane::s_nNextFormula = 0;
int CGraphPane::s_nChartCycle = 0;

namespace
{
// Both the type number and the class must fit, and NULL is accepted, so callers can pass the
// result of GetGraph directly.
CKChart* AsKLine(CGraph* pGraph)
{
    return pGraph != NULL && pGraph->m_wGraphType == GRAPH_KLINE ? dynamic_cast<CKChart*>(pGraph) : NULL;
}

// Both trading-signal systems of a K-line cleared.
void ClearSignals(CGraph* pGraph)
{
    if (CKChart* pKChart = AsKLine(pGraph))
    {
        pKChart->SetSignalFormula(NULL, NULL, NULL);
        pKChart->SetColourFormula(NULL);
    }
}

// The pane area of the frame's test (1 without a frame).
int ActivePaneArea()
{
    // The fallback of 1 keeps the menu tests below, which ask for a value other than 0, from
    // failing just because there is no frame.
    return GpMainFrame != NULL ? GpMainFrame->GetActivePaneArea() : 1;
}
} // namespace

// Replaces whatever lies over the active graph with one formula. The old overlays are removed
// before the new one is made, so if it cannot be made the graph is left without any.
void CGraphPane::AddIndicatorOverlay(const char* pszName)
{
    // 1
    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        m_nActiveGraph = 0;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    if (pActive == NULL)
        return;
    // The overlay is given this index range further down, so that it covers the same bars as the
    // graph beneath it.
    const int nFirst = pActive->m_nFirstIndex, nLast = pActive->m_nLastIndex;
    // 2
    if (pActive->m_wGraphType == GRAPH_KLINE)
    {
        ClearSignals(pActive);
        m_bShowCostDistribution = 0;
    }
    // 3
    RemoveGraphOverlays(m_nActiveGraph);
    // 4: the formula under the name the store gives it.
    CString strName = pszName;
    CString strStored;
    // A name the store does not know is passed on as the caller wrote it.
    if (IsFormulaName(strName, &strStored))
        strName = strStored;
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    CGraph* pOverlay =
        hooks.pfnCreateOverlay != nullptr ? hooks.pfnCreateOverlay(1, pActive->m_rectGraph, this, strName) : NULL;
    m_bOverlayNextFormula = 1;
    if (pOverlay != NULL)
    {
        pActive->AddOverlay(pOverlay);
        // The counter grows by the formula's output lines, three lines adding 3, while
        // RegisterLoadedOverlayGoods raises the same counter by one per goods. It is therefore not
        // a plain count of overlaid goods.
        if (Gf_IsFormulaChart(pOverlay))
            m_nOverlayGoodsCount += ((CSelfGraph*)pOverlay)->m_wLineCount;
        pOverlay->m_nFirstIndex = nFirst;
        pOverlay->m_nLastIndex = nLast;
    }
    // 5
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    // Two toggles end in the mode they began in, so the cursor is set up again over the changed
    // graph.
    if (m_nMouseMode == 1)
    {
        ToggleCursor();
        ToggleCursor();
    }
}

// The main K-line made active without signals, price cross and overlays; FALSE when the first
// graph is not a K-line.
static BOOL ResetMainKLine(CGraphPane* pPane)
{
    CGraph* pMain = pPane->GetGraph(0);
    if (pMain == NULL || pMain->m_wGraphType != GRAPH_KLINE)
        return FALSE;
    // AddIndicatorOverlay works on the active graph, so this is what sends the callers' indicator
    // to the main K-line.
    pPane->m_nActiveGraph = 0;
    ClearSignals(pMain);
    pPane->m_bShowCostDistribution = 0;
    pPane->RemoveGraphOverlays(0);
    return TRUE;
}

// ResetMainKLine has already removed the overlays, so switching off just records the state and
// repaints. Switching on brings back MA, whichever indicator was shown before.
void CGraphPane::SwitchMainIndicator()
{
    if (!ResetMainKLine(this))
        return;
    if (m_bMainIndicatorOff)
    {
        OnIndicatorMa();
        m_bMainIndicatorOff = 0;
    }
    else
    {
        m_bMainIndicatorOff = 1;
        if (::IsWindow(GetSafeHwnd()))
        {
            InvalidateRect(NULL, FALSE);
            UpdateWindow();
        }
    }
}

// Shows the indicator of the current state, then moves the state: Insert forwards, any other key
// backwards, through 0 to 5 with wrapping. The state thus names what comes next: in state 1 Insert
// shows BOLL and leaves 2, and a backward key then shows PuBu and leaves 1. States 4 and 5 add
// nothing to the K-line.
void CGraphPane::StepMainIndicator(int nKey)
{
    if (!ResetMainKLine(this))
        return;
    switch (m_nIndicatorState)
    {
    case 0: OnIndicatorMa(); break;
    case 1: OnIndicatorBoll(); break;
    case 2: OnIndicatorPuBu(); break;
    case 3:
        // Must follow ResetMainKLine, which clears this flag.
        m_bShowCostDistribution = 1;
        if (::IsWindow(GetSafeHwnd()))
        {
            InvalidateRect(NULL, FALSE);
            UpdateWindow();
        }
        break;
    default: break;
    }
    if (nKey == VK_INSERT)
        m_nIndicatorState = m_nIndicatorState >= 5 ? 0 : m_nIndicatorState + 1;
    else
        m_nIndicatorState = m_nIndicatorState == 0 ? 5 : m_nIndicatorState - 1;
}

// ---- The overlay commands: the overlay, then the main indicator a new K-line gets ---------------------

static void OverlayWithIndicator(CGraphPane* pPane, const char* pszOverlay, const char* pszIndicator)
{
    pPane->AddIndicatorOverlay(pszOverlay);
    // Kept both in the pane and globally, and set even if the overlay could not be made. The
    // remembered name may differ from the overlay: SunMoon stores SAR, and PuBu stores BOLL.
    pPane->m_strMainIndicator = pszIndicator;
    g_strMainIndicator = pszIndicator;
}

void CGraphPane::OnIndicatorSunMoon()
{
    OverlayWithIndicator(this, "SunMoon", "SAR");
}
void CGraphPane::OnIndicatorSar()
{
    OverlayWithIndicator(this, "SAR", "SAR");
}
void CGraphPane::OnIndicatorPuBu()
{
    OverlayWithIndicator(this, "PuBu", "BOLL");
}
void CGraphPane::OnIndicatorMa()
{
    OverlayWithIndicator(this, "MA", "MA");
}
void CGraphPane::OnIndicatorBoll()
{
    OverlayWithIndicator(this, "BOLL", "BOLL");
}

void CGraphPane::OnStepIndicatorCommand()
{
    StepMainIndicator(VK_INSERT);
}

// Every key other than VK_INSERT steps backwards, so the caller has to filter the keys.
void CGraphPane::OnMainIndicatorKey(int nKey)
{
    StepMainIndicator(nKey);
}

void CGraphPane::OnNextIndicatorFormula()
{
    OnCycleFormulaGraph();
}

// Puts the formula at the shared position in place of the last graph, then moves the position on.
// Period 0, an empty pane and a lone time chart are left alone.
void CGraphPane::OnCycleFormulaGraph()
{
    // 1
    const int nCount = GetGraphCount();
    if (m_nPeriod == 0 || nCount == 0 || (nCount == 1 && GetGraph(0)->m_wGraphType == GRAPH_TIME))
        return;
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    // 2
    CStringArray arNames;
    if (GpFormulaStoreService != NULL)
        GpFormulaStoreService->GetFormulas(FORMULA_KIND_INDICATOR, arNames);
    const int nFormulas = (int)arNames.GetSize();
    if (nFormulas == 0)
        return;
    // 3: the index wrapped into the current count (formulas may have gone since its last use).
    s_nNextFormula = ((s_nNextFormula % nFormulas) + nFormulas) % nFormulas;
    // Copied before the change, because the graph it comes from is being replaced and the area is
    // still needed for the repaint.
    const CRect rect = GetGraph(nCount - 1)->m_rectGraph;
    ChangeMainGraph(nCount - 1, arNames[s_nNextFormula], rect);
    // 4
    if (::GetKeyState(VK_SHIFT) < 0)
        s_nNextFormula = s_nNextFormula == 0 ? nFormulas - 1 : s_nNextFormula - 1;
    else
        s_nNextFormula = s_nNextFormula + 1 >= nFormulas ? 0 : s_nNextFormula + 1;
    InvalidateLogical(rect, FALSE);
}

// Starts from the shared position, not from the chart type on show, and sends the type's own menu
// command, so the switch takes the same way as a menu choice.
void CGraphPane::OnCycleChartType()
{
    static const UINT kCycle[5] = {ID_GRAPH_KLINE, ID_GRAPH_BAR, ID_GRAPH_CLOSE_PRICE, ID_GRAPH_OX,
                                   ID_GRAPH_NEW_PRICE_LINE};
    if (s_nChartCycle < 0 || s_nChartCycle > 4)
        s_nChartCycle = 0;
    const UINT nCommand = kCycle[s_nChartCycle];
    // Moved on before SendMessage, which returns only after the command has been handled.
    s_nChartCycle = s_nChartCycle >= 4 ? 0 : s_nChartCycle + 1;
    SendMessage(WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
}

void CGraphPane::OnPeriodStepCommand()
{
    SendMessage(WM_KEYDOWN, VK_F8, 0);
}

// Turns the active graph into the two-way volume graph, or gives an empty pane a K-line with that
// graph below it. Period 0 is first changed to 1440. If the active graph already has this type, or
// the change fails, the function returns with the period and mouse mode already altered.
void CGraphPane::OnDulVolumeGraph()
{
    // 1
    if (m_nPeriod == 0)
        SetPeriod(1440, FALSE);
    CPaneBusy busy(this);
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    m_nMouseMode = 0;
    if (m_nActiveGraph == -1)
        m_nActiveGraph = 0;
    // 2
    if (GetGraphCount() > 0)
    {
        CGraph* pActive = GetGraph(m_nActiveGraph);
        if (pActive == NULL || pActive->m_wGraphType == GRAPH_TWO_WAY_VOLUME)
            return;
        if (!ChangeMainGraph(m_nActiveGraph, "DULVOL", pActive->m_rectGraph))
            return;
    }
    else
    {
        const CRect rect = GetBuildRect();
        CGraph* pK = Gf_NewPaneChart(GRAPH_KLINE, rect, this);
        CGraph* pVolume = Gf_NewPaneChart(GRAPH_TWO_WAY_VOLUME, rect, this);
        // Each graph is added on its own, so one that could not be made does not keep the other
        // out.
        if (pK != NULL)
            m_arGraphs.Add(pK);
        if (pVolume != NULL)
            m_arGraphs.Add(pVolume);
        ApplySettingsToGraphs();
        LayoutInClient(FALSE);
    }
    // 3
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
    busy.End();
    // The selection moves from an overlay to the graph itself.
    m_nActiveChild = -1;
    m_bActiveIsGraph = 1;
}

void CGraphPane::OnFormTableOnly()
{
    CPaneBusy busy(this);
    RemoveGraphsForRebuild();
    m_nActiveGraph = 0;
    m_nActiveChild = -1;
    const CRect rect = GetBuildRect();
    CGraph* pTable = Gf_NewPaneChart(GRAPH_FORM_PRICE_TABLE, rect, this);
    // The table is made directly if the chart function gives none, so the emptied pane still gets
    // its one graph.
    if (pTable == NULL)
        pTable = new CFormPriTable(rect, this);
    m_arGraphs.Add(pTable);
    ApplySettingsToGraphs();
    LayoutInClient(FALSE);
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

// Clears the signal set through SetSignalFormulaName and leaves the colour formula in place. An
// active K-line comes first; otherwise the selected overlay is tried, if it is a K-line.
void CGraphPane::OnClearSignal2()
{
    CGraph* pActive = GetGraph(m_nActiveGraph);
    if (pActive == NULL)
        return;
    BOOL bCleared = FALSE;
    // The "|| TRUE" ignores the call's result: finding a K-line is enough to cause the repaint.
    if (CKChart* pKChart = AsKLine(pActive))
        bCleared = pKChart->SetSignalFormulaName(NULL) || TRUE;
    else if (m_nActiveChild >= 0 && m_nActiveChild < pActive->GetOverlayCount())
        if (CKChart* pChild = AsKLine(pActive->GetOverlay(m_nActiveChild)))
            bCleared = pChild->SetSignalFormulaName(NULL) || TRUE;
    if (bCleared && ::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

void CGraphPane::OnToggleChartTips()
{
    // A global switch, so it holds for all panes.
    g_bShowChartTip = !g_bShowChartTip;
}

void CGraphPane::OnToggleLink()
{
    SetLinked(!IsLinked());
}

void CGraphPane::OnNoAction() {}

// ---- Menu-item states ------------------------------------------------------------------------------------

void CGraphPane::OnUpdateChartsOnly(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetGraphCount() > 0 && ShowsTimeChart() && ActivePaneArea() != 0);
}

void CGraphPane::OnUpdateDailyCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetGraphCount() > 0 && ShowsTimeChart() && ActivePaneArea() != 0 && m_nPeriod != 0);
}

void CGraphPane::OnUpdateGraphsPresent(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetGraphCount() > 0 && ActivePaneArea() != 0);
}

void CGraphPane::OnUpdateOverlayGoods(CCmdUI* pCmdUI)
{
    CGraph* pFirst = GetGraph(0);
    // Type 0 stands in for an empty pane, so the comparisons below need no NULL test of their own.
    const WORD wType = pFirst != NULL ? pFirst->m_wGraphType : 0;
    pCmdUI->Enable(m_nPeriod != 0 && m_nActiveGraph >= 0 && ShowsTimeChart() && wType != 134 && wType != 135 &&
                   wType != GRAPH_TIME && ActivePaneArea() != 0);
}

// Period not 0, no graph of types 108, 167 or 106, the first graph a chart and the pane area not 0.
static BOOL LineModeAllowed(CGraphPane* pPane)
{
    if (pPane->m_nPeriod == 0 || !pPane->ShowsTimeChart() || ActivePaneArea() == 0)
        return FALSE;
    // One such graph anywhere in the column is enough to refuse, not just in the first place.
    for (int i = 0; i < pPane->GetGraphCount(); i++)
    {
        const WORD w = pPane->GetGraph(i)->m_wGraphType;
        if (w == 108 || w == 167 || w == GRAPH_TIME)
            return FALSE;
    }
    return TRUE;
}

void CGraphPane::OnUpdateLineMode(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(LineModeAllowed(this));
}

// Stricter than OnUpdateLineMode: a first graph of type 134 or 135 also disables the item.
void CGraphPane::OnUpdateNoAction(CCmdUI* pCmdUI)
{
    const WORD wType = GetGraph(0) != NULL ? GetGraph(0)->m_wGraphType : 0;
    pCmdUI->Enable(LineModeAllowed(this) && wType != 134 && wType != 135);
}

void CGraphPane::OnUpdateLineTool(CCmdUI* pCmdUI)
{
    // This update handler changes state: with no active graph, refreshing the item makes the first
    // one active. On an empty pane GetGraph(0) then gives NULL and the item is disabled.
    if (m_nActiveGraph == -1)
        m_nActiveGraph = 0;
    CGraph* pActive = GetGraph(m_nActiveGraph);
    pCmdUI->Enable(pActive != NULL && pActive->GetGraphClass() == 0);
    pCmdUI->SetCheck(m_nLineTool == 0 && m_nMouseMode != 3);
}
