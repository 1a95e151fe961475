// The chart pane's life (window creation, closing, destruction), its goods and
// their registration, the layout of its graphs, its title, its menus and the
// value-zoom and formula-overlay commands.
#include "GraphPane.h"

#include "AppMode.h"
#include "BarDataWnd.h"
#include "ChartIds.h"
#include "CmdUI.h"
#include "Coordinator.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "Graph.h"
#include "IndicatorDlgs.h"
#include "SelfGraph.h"
#include "GroupManager.h"
#include "KChart.h"
#include "DulVolumeGraph.h"
#include "ClosePriceChart.h"
#include "FormPriTable.h"
#include "GraphChild.h"
#include "MulAskBidPriVolTable.h"
#include "OXGraph.h"
#include "PriVolTable.h"
#include "TimeChart.h"
#include "TimePriVolTable.h"
#include "ModelServices.h"
#include "Page.h"
#include "PaneFactory.h"
#include "PaneServices.h"
#include "ShellSettings.h"
#include "Wnd.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Name of a formula that OnCreate lays over the main graph of a new pane; while it is empty no
// such overlay is made.
CString g_strAddOnIndex;

// clang-format off
BEGIN_MESSAGE_MAP(CGraphPane, CPane)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_INITMENUPOPUP()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_GRAPH_CHANGEGOODS, OnChangeGoods)
    ON_MESSAGE(WM_GRAPH_RELINK, OnRelink)
    ON_MESSAGE(WM_GRAPH_REDRAW, OnBarDataClosed)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_COMMAND(GRAPH_ID_FILE_PRINT, OnFilePrint)
    ON_UPDATE_COMMAND_UI(GRAPH_ID_FILE_PRINT, OnUpdateFilePrint)
    ON_COMMAND_RANGE(ID_GRAPH_ZOOM_25, ID_GRAPH_ZOOM_DEFAULT, OnValueZoom)
    ON_COMMAND(ID_GRAPH_EDIT_OVERLAYS, OnEditFormulaOverlays)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_EDIT_OVERLAYS, OnUpdateEditFormulaOverlays)
    ON_COMMAND_RANGE(ID_GRAPH_SETTINGS_FONTS, ID_GRAPH_SETTINGS_COLORS, OnDisplaySettingsCommand)
    // The chart, window-count, period, overlay and display commands.
    ON_COMMAND(ID_GRAPH_KLINE, OnKLineChart)
    ON_COMMAND(ID_GRAPH_BAR, OnBarChart)
    ON_COMMAND(ID_GRAPH_CLOSE_PRICE, OnClosePriceChart)
    ON_COMMAND(ID_GRAPH_TOWER, OnTowerChart)
    ON_COMMAND(ID_GRAPH_OX, OnPointFigureChart)
    ON_COMMAND(ID_GRAPH_NEW_PRICE_LINE, OnShowNewPriceLine)
    ON_COMMAND(ID_GRAPH_TIME_CHART, OnTimeChart)
    ON_COMMAND(ID_GRAPH_TICK_CHART, OnTickChart)
    ON_COMMAND(ID_GRAPH_PRIVOL_TABLE, OnPriVolTable)
    ON_COMMAND(ID_GRAPH_PRIVOL_GRAPH, OnPriVolGraph)
    ON_COMMAND(ID_GRAPH_TIME_PRIVOL_TABLE, OnTimePriVolTable)
    ON_COMMAND_RANGE(ID_GRAPH_COUNT_FIRST, ID_GRAPH_COUNT_LAST, OnGraphCount)
    ON_COMMAND(ID_GRAPH_NEXT_COUNT, OnNextGraphCount)
    ON_COMMAND_RANGE(ID_GRAPH_PERIOD_DAY, ID_GRAPH_PERIOD_DAYS, OnPeriodCommand)
    ON_COMMAND(ID_GRAPH_REFRESH_HISTORY, OnRefreshHistory)
    ON_COMMAND(ID_GRAPH_OVERLAY_GOODS, OnOverlayGoods)
    ON_COMMAND(ID_GRAPH_REMOVE_OVERLAY, OnRemoveOverlay)
    ON_COMMAND(ID_GRAPH_REMOVE_KLINE_OVERLAY, OnRemoveKLineOverlay)
    ON_COMMAND(ID_GRAPH_CHOOSE_GOODS, OnChooseGoods)
    ON_COMMAND_RANGE(ID_GRAPH_POWER_BACKWARD, ID_GRAPH_POWER_NONE, OnPowerMode)
    ON_COMMAND(ID_GRAPH_CURSOR, OnCursorCommand)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_CURSOR, OnUpdateCursorCommand)
    ON_COMMAND_RANGE(ID_GRAPH_SCALE_LINEAR, ID_GRAPH_SCALE_LOG, OnActiveScaleMode)
    ON_COMMAND_RANGE(ID_GRAPH_SCALE_ALL_LINEAR, ID_GRAPH_SCALE_ALL_LOG, OnAllScaleMode)
    ON_UPDATE_COMMAND_UI_RANGE(ID_GRAPH_SCALE_ALL_LINEAR, ID_GRAPH_SCALE_ALL_LOG, OnUpdateAllScaleMode)
    ON_COMMAND(ID_GRAPH_DRAG_VIEW, OnDragViewCommand)
    ON_COMMAND(ID_GRAPH_COST_DISTRIBUTION, OnCostDistribution)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_COST_DISTRIBUTION, OnUpdateChartOption)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_DRAG_VIEW, OnUpdateChartOption)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_UNCHECKED, OnUpdateChartOption)
    ON_COMMAND(ID_GRAPH_BAR_COUNT, OnBarCountCommand)
    ON_COMMAND(ID_GRAPH_IGNORED_FIRST, OnIgnoredCommand)
    ON_COMMAND(ID_GRAPH_IGNORED_SECOND, OnIgnoredCommand)
    // Context menu, formula routing, indicator commands.
    ON_WM_RBUTTONDOWN()
    ON_MESSAGE(WM_GRAPH_PARAMCHANGED, OnParamChanged)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_GRAPH_INDICATOR_SUNMOON, OnIndicatorSunMoon)
    ON_COMMAND(ID_GRAPH_INDICATOR_SAR, OnIndicatorSar)
    ON_COMMAND(ID_GRAPH_INDICATOR_PUBU, OnIndicatorPuBu)
    ON_COMMAND(ID_GRAPH_INDICATOR_MA, OnIndicatorMa)
    ON_COMMAND(ID_GRAPH_INDICATOR_BOLL, OnIndicatorBoll)
    ON_COMMAND(ID_GRAPH_STEP_INDICATOR, OnStepIndicatorCommand)
    ON_COMMAND(ID_GRAPH_NEXT_FORMULA, OnCycleFormulaGraph)
    ON_COMMAND(ID_GRAPH_CHART_CYCLE, OnCycleChartType)
    ON_COMMAND(ID_GRAPH_PERIOD_STEP, OnPeriodStepCommand)
    ON_COMMAND(ID_GRAPH_TWO_WAY_VOLUME, OnDulVolumeGraph)
    ON_COMMAND(ID_GRAPH_FORM_TABLE_ONLY, OnFormTableOnly)
    ON_COMMAND(ID_GRAPH_CLEAR_SIGNAL2, OnClearSignal2)
    ON_COMMAND(ID_GRAPH_CHART_TIP, OnToggleChartTips)
    ON_COMMAND(ID_GRAPH_LINK, OnToggleLink)
    ON_COMMAND(ID_GRAPH_NO_ACTION, OnNoAction)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_BAR_COUNT, OnUpdateChartsOnly)
    ON_UPDATE_COMMAND_UI(33989, OnUpdateDailyCommand)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_COUNT_FIRST, OnUpdateGraphsPresent)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_OVERLAY_GOODS, OnUpdateOverlayGoods)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_DRAWING_INPUT, OnUpdateLineMode)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_NO_ACTION, OnUpdateNoAction)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_LEAVE_LINE_MODES, OnUpdateLineTool)
    ON_WM_LBUTTONDBLCLK()
    ON_COMMAND_RANGE(ID_GRAPH_LINE_TOOL_FIRST, ID_GRAPH_LINE_TOOL_LAST, OnSelectLineTool)
    ON_UPDATE_COMMAND_UI_RANGE(ID_GRAPH_LINE_TOOL_FIRST, ID_GRAPH_LINE_TOOL_LAST, OnUpdateLineToolKind)
    ON_COMMAND(ID_GRAPH_LINE_EDIT, OnEraseLines)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_LINE_EDIT, OnUpdateLineEditMode)
    ON_COMMAND(ID_GRAPH_LEAVE_LINE_MODES, OnLeaveLineModes)
    ON_COMMAND(ID_GRAPH_DRAWING_INPUT, OnAnalysisMode)
    ON_COMMAND(ID_GRAPH_ANALYSIS_SCOPE, OnToggleKeyLineDraw)
    ON_WM_RBUTTONUP()
    ON_COMMAND(ID_GRAPH_ZOOM_INTERVAL, OnZoomToInterval)
    ON_COMMAND(ID_GRAPH_INTERVAL_STATS, OnIntervalStatistics)
    ON_COMMAND(ID_GRAPH_INTERVAL_DATA, OnViewIntervalData)
    ON_COMMAND(ID_GRAPH_TREND_ALARM, OnTrendLineAlarm)
    ON_UPDATE_COMMAND_UI(ID_GRAPH_TREND_ALARM, OnUpdateTrendLineAlarm)
    // Styles, tables, export and one graph's settings.
    ON_COMMAND(ID_GRAPH_FORM_TABLE_LAYOUT, OnFormTableLayout)
    ON_COMMAND(ID_GRAPH_FORM_TABLE_SYS_LAYOUT, OnFormTableSysLayout)
    ON_COMMAND(ID_GRAPH_TICK_COLUMNS, OnTickTableOptions)
    ON_COMMAND(ID_GRAPH_BIG_TRADE_VOLUME, OnBigTradeVolume)
    ON_COMMAND(ID_GRAPH_TICK_FILTER_ON, OnTickFilterOn)
    ON_COMMAND(ID_GRAPH_TICK_FILTER_OFF, OnTickFilterOff)
    ON_COMMAND(ID_GRAPH_COPY_INTERVAL_BITMAP, OnCopyIntervalBitmap)
    ON_COMMAND(ID_GRAPH_COPY_BARS, OnCopyBars)
    ON_COMMAND(ID_GRAPH_EXPORT_RANGE, OnExportTimeRange)
    ON_COMMAND_RANGE(ID_GRAPH_COLOR_THIRD, ID_GRAPH_COLOR_SECOND, OnGraphColor)
    ON_COMMAND_RANGE(ID_GRAPH_FLAG_SECOND, ID_GRAPH_FLAG_FIRST, OnGraphFlag)
    ON_COMMAND(ID_GRAPH_FORMULA_PARAMS, OnFormulaParams)
    ON_COMMAND(ID_GRAPH_LINE_COLORS, OnFormulaLineColors)
    ON_COMMAND(ID_GRAPH_LINE_STYLES, OnLineStyle)
    ON_COMMAND(ID_GRAPH_OX_PARAMS, OnPointFigureParams)
    ON_COMMAND(ID_GRAPH_OX_COLORS, OnPointFigureColors)
    ON_COMMAND(ID_GRAPH_NEW_PRICE_COUNT, OnNewPriceLineN)
END_MESSAGE_MAP()
// clang-format on

// Every graph class a page or layout file may name. The program reads them by
// their names; this list holds them all in it, whichever of them its own code
// makes.
extern CRuntimeClass* const g_arFileGraphClasses[];
// The extern declaration above gives the array external linkage, which a const at namespace scope
// would not have by itself. A new graph class that files may name has to be added here, or the
// linker may leave it out when no other code refers to it.
CRuntimeClass* const g_arFileGraphClasses[] = {
    RUNTIME_CLASS(CKChart),         RUNTIME_CLASS(CDulVolumeGraph),      RUNTIME_CLASS(CClosePriceChart),
    RUNTIME_CLASS(CTimeChart),      RUNTIME_CLASS(COXGraph),             RUNTIME_CLASS(CSelfGraph),
    RUNTIME_CLASS(CGraphChild),     RUNTIME_CLASS(CTimePriVolTable),     RUNTIME_CLASS(CHistoryDataTable),
    RUNTIME_CLASS(CFormPriTable),   RUNTIME_CLASS(CPriVolTable),         RUNTIME_CLASS(CPriVolGraph),
    RUNTIME_CLASS(CMulAskBidPriVolTable)};

namespace
{
// Indexed by the distance of a command from ID_GRAPH_ZOOM_25, so the order must follow the command
// ids. OnInitMenuPopup compares these values with == and can do so because OnValueZoom stores
// exactly these constants.
const float kZooms[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};

// Items of a formula menu before a new column starts.
const int kFormulaMenuColumn = 20;

// One buffer for the titles of all panes; each title formed by GetPaneTitleText overwrites the one
// before.
char s_szPaneTitle[256];

// Text of the item at a position, cut to 127 characters; it stays empty when the item has no text
// or the call fails.
CString MenuText(CMenu* pMenu, int nPos)
{
    char sz[128] = {};
    pMenu->GetMenuString(nPos, sz, sizeof(sz), MF_BYPOSITION);
    return CString(sz);
}

// A graph of a class made through its run-time class, as a loaded layout makes it.
CGraph* CreateGraphOfClass(CRuntimeClass* pClass, const CRect& rect, CGraphPane* pPane)
{
    // The class test comes before the object is made, and it is what makes the static_cast below
    // valid. CreateObject also returns NULL for a class without dynamic creation.
    if (pClass == NULL || !pClass->IsDerivedFrom(RUNTIME_CLASS(CGraph)))
        return NULL;
    CGraph* pGraph = static_cast<CGraph*>(pClass->CreateObject());
    if (pGraph == NULL)
        return NULL;
    // Objects made through the run-time class come from the default constructor, so pane,
    // rectangle and settings are supplied here. The caller owns the result.
    pGraph->SetOwnerPane(pPane);
    pGraph->m_rectGraph = rect;
    pGraph->m_bShowPeriodTitle = FALSE;
    pGraph->LoadPaneSettings();
    return pGraph;
}
} // namespace

// Gives access to the formula chart through function pointers. The table is filled once, on the
// first call, and handed out by reference, so all callers share it. Callers test a pointer before
// using it, since a hook may be null.
FormulaChartHooks& Gf_GetFormulaChartHooks()
{
    // The formula chart and its list dialog fill the seam.
    static FormulaChartHooks s_hooks = [] {
        FormulaChartHooks hooks;
        hooks.pfnCreateOverlay = &Gf_CreateFormulaOverlay;
        hooks.pfnGetFormulaName = &Gf_FormulaChartName;
        hooks.pfnRunListDialog = &Gf_RunSelfGraphListDialog;
        hooks.pfnMarkRecompute = &Gf_MarkFormulaRecompute;
        return hooks;
    }();
    return s_hooks;
}

BOOL Gf_IsFormulaChart(CGraph* pGraph)
{
    return pGraph != NULL && pGraph->m_wGraphType == GRAPH_FORMULA;
}

// Returns an empty string for a null graph, for a graph that is not a formula chart, and when the
// name hook is not set.
CString Gf_GetFormulaChartName(CGraph* pGraph)
{
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    if (!Gf_IsFormulaChart(pGraph) || hooks.pfnGetFormulaName == nullptr)
        return CString();
    return hooks.pfnGetFormulaName(pGraph);
}

// ---- Construction pieces ---------------------------------------------------------------------

void CGraphPane::GetIndicatorFormulas(CStringArray& arNames, CStringArray& arCaptions)
{
    // Without the store both arrays stay as they were. Otherwise names and captions are added in
    // pairs, so index i means the same formula in both, and the menu commands count on that index.
    if (GpFormulaStoreService == NULL)
        return;
    CStringArray arFound;
    GpFormulaStoreService->GetFormulas(FORMULA_KIND_INDICATOR, arFound);
    // The records' descriptions where the store gives its table in the same order; the
    // name serves where a record has none.
    WORD wCount = 0;
    const CBaseIndexSet* pTable = GpFormulaStoreService->GetFormulas(FORMULA_KIND_INDICATOR, &wCount);
    for (INT_PTR i = 0; i < arFound.GetSize(); i++)
    {
        arNames.Add(arFound[i]);
        CString strCaption = arFound[i];
        // The fixed-size name field may fill its whole length without a terminator, so the copy
        // has one byte more. The sizeof does not read through pTable, which may be NULL here.
        char szName[sizeof(pTable->m_szName) + 1] = "";
        if (pTable != NULL && i < (INT_PTR)wCount)
            lstrcpynA(szName, pTable[i].m_szName, sizeof(szName));
        // The caption is taken only when the record at the same index carries the same name,
        // ignoring case. If the two lists ever differ in order, the name is shown instead of
        // another formula's description.
        if (szName[0] != '\0' && arFound[i].CompareNoCase(szName) == 0)
        {
            char szDescription[sizeof(pTable[i].m_szDescription) + 1];
            lstrcpynA(szDescription, pTable[i].m_szDescription, sizeof(szDescription));
            if (szDescription[0] != '\0')
                strCaption = szDescription;
        }
        arCaptions.Add(strCaption);
    }
}

// Fills the list of exchanges that IsGoodsAllowed refuses from a comma-separated user setting. The
// list is emptied first, so a repeated call does not double the entries.
void CGraphPane::LoadTimeNoValue()
{
    m_arNoValueExchanges.RemoveAll();
    CString strValue = Gf_ReadUserString("TimeChart", "TimeNoValue", "", 260);
    if (strValue.GetLength() > 259)
        strValue = strValue.Left(259);
    // A missing setting gets the default 17, both in the list and written back, so the next load
    // finds it in the settings.
    if (strValue.IsEmpty())
    {
        m_arNoValueExchanges.Add(17);
        Gf_WriteUserString("TimeChart", "TimeNoValue", "17");
        return;
    }
    Gf_WriteUserString("TimeChart", "TimeNoValue", strValue);
    const char* p = strValue;
    for (;;)
    {
        const char* pComma = strchr(p, ',');
        if (pComma == NULL)
        {
            // The last item has no comma behind it and ends the walk. With a trailing comma, as in
            // "17,", atoi sees an empty text and gives 0, which the range test keeps out of the
            // list.
            int n = atoi(p);
            if (n >= 1 && n <= 259)
                m_arNoValueExchanges.Add((BYTE)(n % 256));
            break;
        }
        m_arNoValueExchanges.Add((BYTE)(atoi(p) % 256));
        p = pComma + 1;
    }
}

// Refuses goods only when their exchange is known and listed. No goods (0xFFFF), no goods manager
// or an unknown id all count as allowed.
BOOL CGraphPane::IsGoodsAllowed(WORD wGoodsId)
{
    if (wGoodsId == 0xFFFF || GpGoodsManager == NULL)
        return TRUE;
    CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
    if (pInfo == NULL)
        return TRUE;
    for (INT_PTR i = 0; i < m_arNoValueExchanges.GetSize(); i++)
        if (m_arNoValueExchanges[i] == pInfo->m_byExchange)
            return FALSE;
    return TRUE;
}

// There is a single slot, so saves do not nest: a second SaveMouseMode before RestoreMouseMode
// replaces the first mode.
int CGraphPane::SaveMouseMode()
{
    m_nSavedMouseMode = m_nMouseMode;
    return m_nSavedMouseMode;
}

int CGraphPane::RestoreMouseMode()
{
    m_nMouseMode = m_nSavedMouseMode;
    return m_nMouseMode;
}

// Runs OnChangeGoods through the message map and returns its result once the change is done.
// Without a window it returns 0 and changes nothing.
int CGraphPane::ChangeGoods(WORD wGoodsId)
{
    if (!::IsWindow(GetSafeHwnd()))
        return 0;
    return (int)SendMessage(WM_GRAPH_CHANGEGOODS, (WPARAM)wGoodsId, 0);
}

// The first graph decides the type of the whole pane; -1 stands for a pane without graphs.
int CGraphPane::GetGraphType()
{
    CGraph* pMain = GetGraph(0);
    return pMain != NULL ? (int)pMain->m_wGraphType : -1;
}

// Appends the main goods and then the overlays without emptying the caller's array. It returns 1
// even when the pane has no goods and nothing was added.
int CGraphPane::GetGoodsIds(CWordArray& arGoodsIds)
{
    if (m_wGoodsId == 0xFFFF)
        return 1;
    arGoodsIds.Add(m_wGoodsId);
    for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
        arGoodsIds.Add(m_arOverlayGoods[i]);
    return 1;
}

CGraph* CGraphPane::GetActiveGraph() const
{
    return GetGraph(m_nActiveGraph);
}

// The array holds plain pointers, so RemoveAll alone would free nothing. The graphs are deleted
// first, and any other pointer to them is dangling afterwards.
void CGraphPane::DeleteGraphs(CObArray& arGraphs)
{
    for (INT_PTR i = 0; i < arGraphs.GetSize(); i++)
        delete (CGraph*)arGraphs[i];
    arGraphs.RemoveAll();
}

// ---- Goods registration ------------------------------------------------------------------------

void CGraphPane::GetArithmeticGoods(CWordArray& arIds) const
{
    // Only the first overlay of a price-arithmetic graph counts, as the second operand whose
    // prices the graph needs. Goods used by two graphs are added twice.
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
    {
        CGraph* pGraph = (CGraph*)m_arGraphs[i];
        if (pGraph->GetOverlayCount() > 0 && Gf_IsPriceArithmeticType(pGraph->m_wGraphType))
            if (CGraph* pChild = pGraph->GetOverlay(0))
                arIds.Add(pChild->m_wOverlayGoodsId);
    }
}

// Registers the prices and bar data of the pane's goods and records exactly what was registered,
// so that ReleaseGoods can undo it. A second call before a release does nothing, which keeps the
// two calls paired.
void CGraphPane::RegisterGoods()
{
    if (m_wGoodsId == 0xFFFF || m_bGoodsRegistered)
        return;
    HCURSOR hOld = ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    CWordArray arRelease, arRegister;
    // The main goods must stay at index 0, because the copy for m_arRegisteredExtra drops that
    // element. With main goods 12 and arithmetic goods 30 the list is {12, 30} and the extra list
    // becomes {30}.
    arRegister.Add(m_wGoodsId);
    GetArithmeticGoods(arRegister);
    if (GpGoodsPriceManager != NULL)
        GpGoodsPriceManager->DeleteAddGoods(this, arRelease, arRegister, FALSE, 1);
    m_bPriceRegistered = TRUE;
    if (GpGraphDataMgr != NULL)
        GpGraphDataMgr->AddData(m_wGoodsId, m_nPeriod);
    // Goods and period are remembered as registered. m_wGoodsId and m_nPeriod may change before
    // the release, which must still name the old pair.
    m_wRegisteredGoods = m_wGoodsId;
    m_nRegisteredPeriod = m_nPeriod;
    m_arRegisteredExtra.Copy(arRegister);
    m_arRegisteredExtra.RemoveAt(0);
    m_bGoodsRegistered = TRUE;
    ::SetCursor(hOld);
}

void CGraphPane::ReleaseGoods()
{
    // ReleaseOverlayGoods removes the entry it finds, so the array shrinks with each pass and the
    // loop ends. Overlays are released even when the main goods were never registered.
    while (m_arOverlayGoods.GetSize() > 0)
        ReleaseOverlayGoods(m_arOverlayGoods[0]);
    if (!m_bGoodsRegistered)
        return;
    // The flag is cleared first; a later call then returns at the test above and releases nothing
    // twice.
    m_bGoodsRegistered = FALSE;
    // Price registrations are given back only outside offline mode, while the bar data below is
    // released in either mode.
    if (GpGoodsPriceManager != NULL && Gf_GetAppMode() != APPMODE_OFFLINE)
    {
        // The remembered id is used instead of m_wGoodsId, so the release fits the registration
        // even if the pane has moved on to other goods.
        if (m_bPriceRegistered)
            GpGoodsPriceManager->ReleaseGoods(m_wRegisteredGoods);
        for (INT_PTR i = 0; i < m_arRegisteredExtra.GetSize(); i++)
            GpGoodsPriceManager->ReleaseGoods(m_arRegisteredExtra[i]);
    }
    m_bPriceRegistered = FALSE;
    m_arRegisteredExtra.RemoveAll();
    if (GpGraphDataMgr != NULL)
        GpGraphDataMgr->ReleaseData(m_wRegisteredGoods, m_nRegisteredPeriod);
}

// Takes out the first entry with this id and releases its prices and bar data. It returns FALSE
// when the goods are not among the overlays. Only one entry goes per call, so duplicates need one
// call each.
BOOL CGraphPane::ReleaseOverlayGoods(WORD wGoodsId)
{
    for (INT_PTR i = 0; i < m_arOverlayGoods.GetSize(); i++)
    {
        if (m_arOverlayGoods[i] != wGoodsId)
            continue;
        m_arOverlayGoods.RemoveAt(i);
        if (GpGoodsPriceManager != NULL && Gf_GetAppMode() != APPMODE_OFFLINE)
            GpGoodsPriceManager->ReleaseGoods(wGoodsId);
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->ReleaseData(wGoodsId, m_nPeriod);
        return TRUE;
    }
    return FALSE;
}

// ---- Windows -----------------------------------------------------------------------------------

int CGraphPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPane::OnCreate(lpCreateStruct) == -1)
        return -1;
    const CRect rect(lpCreateStruct->x, lpCreateStruct->y, lpCreateStruct->x + lpCreateStruct->cx,
                     lpCreateStruct->y + lpCreateStruct->cy);
    // A pane that already has graphs, for instance from a layout, keeps them along with its
    // period. An empty one gets a K-line chart with a two-way volume chart below it, on daily
    // bars.
    if (m_arGraphs.GetSize() == 0)
    {
        m_arGraphs.Add(new CKChart(rect, this));
        if (CGraph* pVolume = CreateGraphOfClass(RUNTIME_CLASS(CDulVolumeGraph), rect, this))
            m_arGraphs.Add(pVolume);
        m_nPeriod = 1440;
        m_byLayoutSlot = 5;
    }

    // Only a pane with neither a list nor goods asks for a user group. If goods are already set
    // they are kept, and the list is left alone.
    if (m_GoodsList.m_aIds.GetSize() == 0 && m_wGoodsId == 0xFFFF)
    {
        CString strName;
        CWordArray arIds;
        BOOL bFound = FALSE;
        if (GpUserGoodsGroups != NULL)
        {
            // The next user group, from the first again after the last.
            bFound = GpUserGoodsGroups->GetNextUserGroup(strName, arIds, FALSE) ||
                     GpUserGoodsGroups->GetNextUserGroup(strName, arIds, TRUE);
        }
        // A pane without any goods has nothing to show, so creation fails here. The position
        // 0xFFFF marks that no entry is chosen.
        if (!bFound || arIds.GetSize() == 0)
        {
            m_nGoodsListPos = 0xFFFF;
            return -1;
        }
        m_GoodsList.m_strName = strName;
        m_GoodsList.m_aIds.Copy(arIds);
        m_nGoodsListPos = 0;
        m_wGoodsId = arIds[0];
    }
    else if (m_wGoodsId == 0xFFFF)
    {
        // The list cannot be empty in this branch, since the case of no goods and no list was
        // handled above. Setting a stray position to 0 is therefore enough to make the index
        // valid.
        if (m_nGoodsListPos < 0 || m_nGoodsListPos >= m_GoodsList.m_aIds.GetSize())
            m_nGoodsListPos = 0;
        m_wGoodsId = m_GoodsList.m_aIds[m_nGoodsListPos];
    }

    RegisterGoods();
    MeasureStyleEntries();

    // With linking on, each quote pane of the current page receives this window's handle and can
    // link to it. A main frame without a page makes both loops run zero times.
    if (GpPaneFrameService != NULL && GpMainFrame != NULL)
    {
        const BOOL bLink = GpPaneFrameService->GetLinkWnd();
        if (bLink)
        {
            CPage* pPage = GpMainFrame->GetPage();
            for (int i = 0; pPage != NULL && i < pPage->GetSplitterCount(); i++)
                for (int j = 0; j < pPage->GetPaneCount(i); j++)
                {
                    CPane* pPane = pPage->GetPaneAt(i, j);
                    if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_QUOTE)
                        pPane->SendMessage(WM_QUOTE_LINKPANE, (WPARAM)LOWORD(bLink), (LPARAM)GetSafeHwnd());
                }
        }
    }

    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    // The add-on formula is laid over the main graph only when the pane has no main indicator of
    // its own. If the hook returns NULL, the graph stays without the overlay.
    if (!g_strAddOnIndex.IsEmpty() && m_strMainIndicator.IsEmpty() && hooks.pfnCreateOverlay != nullptr)
    {
        if (CGraph* pMain = GetGraph(0))
            if (CGraph* pOverlay = hooks.pfnCreateOverlay(1, rect, this, g_strAddOnIndex))
                pMain->AddOverlay(pOverlay);
    }

    if (m_nCycleInterval > 0)
    {
        // The interval is in seconds and the timer wants milliseconds. The cap of INT_MAX / 1000 =
        // 2147483 seconds gives 2147483000, so the product cannot overflow.
        const int nSeconds = m_nCycleInterval > INT_MAX / 1000 ? INT_MAX / 1000 : m_nCycleInterval;
        SetTimer(GRAPH_CYCLE_TIMER, (UINT)nSeconds * 1000u, NULL);
    }
    return 0;
}

// Tells the linked quote windows that the link has ended: a wParam of 0 with this pane's handle,
// where OnCreate sends a non-zero one. That has to happen while the handle is still valid, hence
// before CPane::OnClose.
void CGraphPane::OnClose()
{
    POSITION pos = m_listLinkedQuoteWnds.GetHeadPosition();
    while (pos != NULL)
    {
        // GetNext moves pos on before the message goes out, so a receiver that takes its own entry
        // off the list does not break the walk. Windows already destroyed are skipped.
        HWND hWnd = (HWND)m_listLinkedQuoteWnds.GetNext(pos);
        if (::IsWindow(hWnd))
            ::SendMessage(hWnd, WM_QUOTE_LINKPANE, 0, (LPARAM)GetSafeHwnd());
    }
    HideCursor(FALSE);
    CPane::OnClose();
}

void CGraphPane::OnSize(UINT nType, int cx, int cy)
{
    CPane::OnSize(nType, cx, cy);
    if (m_bMemValid)
    {
        m_bMemValid = 0;
        m_bmpMem.DeleteObject();
        m_dcMem.DeleteDC();
    }
    // LayoutGraphs uses the left edge, the width and the absolute height of this rectangle, but
    // not its vertical position.
    CRect rect(0, 0, cx, cy);
    LayoutGraphs(&rect, TRUE);
}

// ---- Layout and title --------------------------------------------------------------------------

void CGraphPane::LayoutGraphs(CRect* pRect, BOOL bRedraw)
{
    const int n = (int)m_arGraphs.GetSize();
    if (pRect == NULL || n == 0)
        return;
    const int h = pRect->Height() < 0 ? -pRect->Height() : pRect->Height();
    const int t = GetTopMargin();
    const int L = m_nStyle[GRAPH_STYLE_LABEL_HEIGHT];
    const int nType = GetGraphType();
    // These types have a time axis below them, so a label height is set aside at the bottom; the
    // remaining types are laid out from 0.
    const BOOL bChart = nType > GRAPH_TIME_PRICE_VOLUME_TABLE || nType == GRAPH_PRICE_VOLUME_GRAPH;
    int s, y0;
    if (bChart && m_bShowTimeAxis)
    {
        // With h = 400, t = 20, L = 19 and n = 2 a share is (400 - 20 - 19 - 1) / 3 = 120. The
        // lower graph runs from 19 to 139 and the main graph from 140 to 380, which is h - t.
        s = (h - t - L - 1) / (n + 1);
        y0 = L;
    }
    else
    {
        s = (h - t) / (n + 1);
        y0 = 0;
    }
    const int nLeft = pRect->left;
    const int nRight = pRect->left + pRect->Width() - 1;
    BOOL bAxesFit = TRUE;
    for (int k = 0; k < n; k++)
    {
        // k counts from the bottom up while the array starts with the main graph, so the index is
        // reversed. The extra + k leaves one unit between neighbours.
        CGraph* pGraph = (CGraph*)m_arGraphs[n - 1 - k];
        const int nBottom = y0 + k * s + k;
        const int nTop = nBottom + (k == n - 1 ? 2 * s : s);
        // The time axis is taken from every graph here and given back below to the last one alone;
        // otherwise a former last graph would keep its axis after a graph is added.
        pGraph->SetShowTimeAxis(FALSE);
        pGraph->SetGraphRect(CRect(nLeft, nTop, nRight, nBottom), FALSE);
    }
    if (m_bShowValueAxis)
    {
        // Value axes are shown on all graphs or on none: one graph that is too narrow or too low
        // switches them off everywhere, so the plots stay aligned. A label width of 60 needs a
        // graph wider than 120.
        for (int i = 0; i < n; i++)
        {
            CGraph* pGraph = (CGraph*)m_arGraphs[i];
            const CRect& rc = pGraph->m_rectGraph;
            const int nHeight = rc.top - rc.bottom;
            const BOOL bFits = rc.Width() > 2 * m_nStyle[GRAPH_STYLE_LABEL_WIDTH] &&
                               nHeight > m_nStyle[GRAPH_STYLE_LABEL_HEIGHT];
            bAxesFit = bAxesFit && bFits;
        }
        // The second pass is needed because bAxesFit is final only after every graph has been
        // measured.
        for (int i = 0; i < n; i++)
        {
            CGraph* pGraph = (CGraph*)m_arGraphs[i];
            pGraph->SetShowValueAxis(bAxesFit);
            pGraph->SetShowOwnScale(bAxesFit && m_bShowIndicatorName);
        }
    }
    if (m_bShowTimeAxis)
    {
        // The last graph is extended down into the strip set aside for the labels, in the example
        // above from 19 to 0. Where no strip was set aside the bottom stays at 0. A graph no
        // higher than the labels goes without the axis.
        CGraph* pLast = (CGraph*)m_arGraphs[n - 1];
        CRect rc = pLast->m_rectGraph;
        rc.bottom = rc.bottom - L < 0 ? 0 : rc.bottom - L;
        pLast->SetGraphRect(rc, FALSE);
        pLast->SetShowTimeAxis(rc.top - rc.bottom > L);
    }
    if (bRedraw && ::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}

// Builds the title from goods code, name, chart kind and period. The result points into the shared
// buffer and holds only until the next title is formed, so a caller that keeps it must copy it, as
// GetPaneTitle does. NULL means the pane has no graph.
const char* CGraphPane::GetPaneTitleText()
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL)
        return NULL;
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_wGoodsId) : NULL;
    if (pInfo == NULL)
        return s_szPaneTitle;
    char szCode[10];
    pInfo->GetCode(szCode);
    // The name is copied with one zero byte behind it, because the field need not be terminated
    // when the name fills it.
    char szName[sizeof(pInfo->m_szName) + 1] = {};
    memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
    const char* pszKind = "分析图";
    BOOL bPeriod = TRUE;
    // Quotes, tables, queues and time charts do not depend on the bar period, so their titles
    // leave it out. An unlisted type keeps the general name and shows the period.
    switch (pMain->m_wGraphType)
    {
    case 100: pszKind = "个股报价"; bPeriod = FALSE; break;
    case 101: pszKind = "历史资料"; bPeriod = FALSE; break;
    case 102: pszKind = "价量表"; bPeriod = FALSE; break;
    case 103: pszKind = "价量图"; bPeriod = FALSE; break;
    case 104: pszKind = "分时价量表"; bPeriod = FALSE; break;
    case 105: pszKind = "走势图"; bPeriod = FALSE; break;
    case 106: pszKind = "时间图"; bPeriod = FALSE; break;
    case 138: pszKind = "买卖队列"; bPeriod = FALSE; break;
    case 107: pszKind = "收盘价图"; break;
    case 110: pszKind = "K线图"; break;
    case 111: pszKind = "美国线"; break;
    case 134: pszKind = "OX 图"; break;
    case 135: pszKind = "新价线图"; break;
    case 136: pszKind = "宝塔线图"; break;
    default: break;
    }
    CString strTitle;
    strTitle.Format("%s %s %s", szCode, szName, pszKind);
    if (bPeriod)
    {
        CString strPeriod;
        // Minutes are shown up to one day, and 1440, 7200 and 28800 have names of their own. Other
        // lengths are given in days: 4320 / 1440 = 3 gives "[3日线]".
        if (m_nPeriod == 0)
            strPeriod = "[即 时]";
        else if (m_nPeriod < 1440)
            strPeriod.Format("[%d分钟]", m_nPeriod);
        else if (m_nPeriod == 1440)
            strPeriod = "[日 线]";
        else if (m_nPeriod == 7200)
            strPeriod = "[周 线]";
        else if (m_nPeriod == 28800)
            strPeriod = "[月 线]";
        else
            strPeriod.Format("[%d日线]", m_nPeriod / 1440);
        strTitle += strPeriod;
    }
    lstrcpynA(s_szPaneTitle, strTitle, sizeof(s_szPaneTitle));
    return s_szPaneTitle;
}

CString CGraphPane::GetPaneTitle()
{
    const char* psz = GetPaneTitleText();
    return psz != NULL ? CString(psz) : CString();
}

// ---- Menus and commands ------------------------------------------------------------------------

void CGraphPane::OnInitMenuPopup(CMenu* pPopup, UINT, BOOL)
{
    if (pPopup == NULL)
        return;
    const UINT nCount = pPopup->GetMenuItemCount();
    // GetMenuItemCount reports failure as -1, which would be a huge count in the unsigned loops
    // below.
    if (nCount == (UINT)-1)
        return;
    pPopup->CheckMenuItem(ID_GRAPH_CHART_TIP, MF_BYCOMMAND | (g_bShowChartTip ? MF_CHECKED : MF_UNCHECKED));

    if (nCount > 0 && MenuText(pPopup, 0) == "%25")
    {
        // All checks are cleared first, so no mark of an earlier zoom remains; a zoom that is not
        // in the table leaves the menu unchecked.
        for (UINT i = 0; i < nCount; i++)
            pPopup->CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
        for (int i = 0; i < 6; i++)
            if (m_fValueZoom == kZooms[i])
                pPopup->CheckMenuItem(ID_GRAPH_ZOOM_25 + i, MF_BYCOMMAND | MF_CHECKED);
    }
    // The period menu comes with the daily item first or second. In the second form the leading
    // item is deleted, so that both forms share the positions used below.
    const BOOL bFirstDay = nCount > 0 && MenuText(pPopup, 0) == "日线";
    const BOOL bSecondDay = nCount > 1 && MenuText(pPopup, 1) == "日线";
    if (bFirstDay || bSecondDay)
    {
        if (!bFirstDay)
            pPopup->DeleteMenu(0, MF_BYPOSITION);
        const UINT nItems = pPopup->GetMenuItemCount();
        for (UINT i = 0; i < nItems; i++)
            pPopup->CheckMenuItem(i, MF_BYPOSITION | MF_UNCHECKED);
        int nPos;
        switch (m_nPeriod)
        {
        case 1440: nPos = 0; break;
        case 7200: nPos = 1; break;
        case 28800: nPos = 2; break;
        case 1: nPos = 3; break;
        case 5: nPos = 4; break;
        case 10: nPos = 5; break;
        case 15: nPos = 6; break;
        case 30: nPos = 7; break;
        case 60: nPos = 8; break;
        // Periods without a row of their own are split at one day: 3 or 90 minutes mark row 9, and
        // three days (4320) mark row 10.
        default: nPos = m_nPeriod <= 1440 ? 9 : 10; break;
        }
        pPopup->CheckMenuItem(nPos, MF_BYPOSITION | MF_CHECKED);
    }
    // The commands of the menu act on the active graph, so opening a menu with none chosen selects
    // the main graph.
    if (m_nActiveGraph == -1)
    {
        m_nActiveGraph = 0;
        m_bActiveIsGraph = 1;
    }
    struct
    {
        UINT nId;
        BOOL bChecked;
    } const checks[] = {
        {ID_GRAPH_COST_DISTRIBUTION, m_bShowCostDistribution != 0},
        {ID_GRAPH_POWER_NONE, m_byPowerMode == 0},
        {ID_GRAPH_POWER_BACKWARD, m_byPowerMode == 2},
        {ID_GRAPH_POWER_FORWARD, m_byPowerMode == 1},
        {ID_GRAPH_DRAG_VIEW, m_bDragView != 0},
        {ID_GRAPH_CURSOR, m_nMouseMode == 1},
        {ID_GRAPH_UNCHECKED, FALSE},
        {ID_GRAPH_LINK, IsLinked()},
    };
    // The whole table is applied to whichever menu is opening; CheckMenuItem changes nothing for
    // an id the menu does not contain.
    for (const auto& c : checks)
        pPopup->CheckMenuItem(c.nId, MF_BYCOMMAND | (c.bChecked ? MF_CHECKED : MF_UNCHECKED));

    // Read after the period branch, which may have deleted the first item. For an item that opens
    // a submenu GetMenuItemID gives -1, which matches no case.
    const UINT nFirst = nCount > 0 ? pPopup->GetMenuItemID(0) : 0;
    CGraph* pActive = GetActiveGraph();
    int nFormulaBase = -1;
    switch (nFirst)
    {
    case ID_GRAPH_SCALE_LINEAR:
        // m_byScaleMode counts from 1 and the command ids from ID_GRAPH_SCALE_LINEAR, hence i + 1.
        // Without an active graph all three are unchecked.
        for (int i = 0; i < 3; i++)
            pPopup->CheckMenuItem(ID_GRAPH_SCALE_LINEAR + i,
                                  MF_BYCOMMAND | (pActive != NULL && pActive->m_byScaleMode == i + 1 ? MF_CHECKED
                                                                                                     : MF_UNCHECKED));
        break;
    // Two ids lead here because the first fill replaces the items: the menu may first start with
    // ID_GRAPH_NEXT_FORMULA, and once filled it starts with ID_GRAPH_FORMULA_FIRST.
    case ID_GRAPH_FORMULA_FIRST:
    case ID_GRAPH_NEXT_FORMULA:
        m_byFormulaMenuKind = 0;
        nFormulaBase = ID_GRAPH_FORMULA_FIRST;
        break;
    case ID_GRAPH_OVERLAY_FORMULA_FIRST:
    case ID_GRAPH_OVERLAY_FORMULA:
        m_byFormulaMenuKind = 1;
        nFormulaBase = ID_GRAPH_OVERLAY_FORMULA_FIRST;
        break;
    case ID_GRAPH_FORMULA_MENU:
        m_byFormulaMenuKind = 0;
        nFormulaBase = ID_GRAPH_OVERLAY_FORMULA_FIRST;
        break;
    case ID_GRAPH_DROP_FIRST:
        pPopup->DeleteMenu(0, MF_BYPOSITION);
        break;
    case ID_GRAPH_COUNT_FIRST:
        for (int i = 0; i < 6; i++)
            pPopup->CheckMenuItem(ID_GRAPH_COUNT_FIRST + i,
                                  MF_BYCOMMAND | (m_arGraphs.GetSize() == i + 1 ? MF_CHECKED : MF_UNCHECKED));
        break;
    case ID_GRAPH_LINE_TOOL_FIRST:
        if (m_nLineTool > 0)
        {
            // The tool is kept as a bit, and the lowest set bit gives the menu row: a value of 8
            // marks row 3. The limit of 31 keeps the shift within an int.
            int nIndex = 0;
            while (nIndex < 31 && !((m_nLineTool >> nIndex) & 1))
                nIndex++;
            pPopup->CheckMenuItem(nIndex, MF_BYPOSITION | MF_CHECKED);
        }
        pPopup->ModifyMenu(ID_GRAPH_ANALYSIS_SCOPE, MF_BYCOMMAND | MF_STRING, ID_GRAPH_ANALYSIS_SCOPE,
                           m_bKeyboardDrawing ? "换成全图分析" : "换成主图分析");
        break;
    default:
        break;
    }
    if (nFormulaBase >= 0)
    {
        // Deleting at position 0 moves the rest up, so the loop empties the menu. The test for -1
        // ends it if the menu can no longer be read.
        while (pPopup->GetMenuItemCount() > 0 && pPopup->GetMenuItemCount() != (UINT)-1)
            pPopup->DeleteMenu(0, MF_BYPOSITION);
        CStringArray arNames, arCaptions;
        GetIndicatorFormulas(arNames, arCaptions);
        for (INT_PTR i = 0; i < arCaptions.GetSize(); i++)
        {
            UINT nFlags = MF_STRING;
            // Items 20, 40 and so on open a new column, so a long formula list stays on the
            // screen.
            if (i > 0 && i % kFormulaMenuColumn == 0)
                nFlags |= MF_MENUBARBREAK;
            // The id carries the formula's index, so the command handler can find the formula only
            // if it counts the formulas in the order GetIndicatorFormulas gives.
            pPopup->AppendMenu(nFlags, nFormulaBase + (UINT)i, arCaptions[i]);
        }
    }
}

void CGraphPane::OnValueZoom(UINT nID)
{
    // The six zoom ids must be consecutive to serve as an index. The remaining id of the mapped
    // range, the default, sets 0.75.
    if (nID >= ID_GRAPH_ZOOM_25 && nID <= ID_GRAPH_ZOOM_200)
        m_fValueZoom = kZooms[nID - ID_GRAPH_ZOOM_25];
    else
        m_fValueZoom = 0.75f;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

// Looks at the direct overlays only and does not go down into overlays of overlays. The menu state
// and the command share this test, so an enabled command finds something to edit.
static BOOL HasFormulaChild(CGraph* pGraph)
{
    if (pGraph == NULL)
        return FALSE;
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
        if (Gf_IsFormulaChart(pGraph->GetOverlay(i)))
            return TRUE;
    return FALSE;
}

void CGraphPane::OnUpdateEditFormulaOverlays(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nActiveGraph != -1 && HasFormulaChild(GetActiveGraph()));
}

void CGraphPane::OnEditFormulaOverlays()
{
    CGraph* pActive = m_nActiveGraph != -1 ? GetActiveGraph() : NULL;
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    if (!HasFormulaChild(pActive) || hooks.pfnRunListDialog == nullptr)
        return;
    // The dialog works on a copy of the pointers, so when it is cancelled the graph's own overlay
    // list is still complete.
    CObArray arCopy;
    for (int i = 0; i < pActive->GetOverlayCount(); i++)
        arCopy.Add(pActive->GetOverlay(i));
    if (!hooks.pfnRunListDialog(this, arCopy))
        return;
    // Children the dialog dropped are deleted; the list becomes the dialog's.
    for (int i = 0; i < pActive->GetOverlayCount(); i++)
    {
        CGraph* pOld = pActive->GetOverlay(i);
        BOOL bKept = FALSE;
        // An overlay survives if its pointer is still in the dialog's list; the order plays no
        // part, so rearranged overlays are kept.
        for (INT_PTR k = 0; k < arCopy.GetSize() && !bKept; k++)
            bKept = arCopy[k] == pOld;
        if (!bKept)
            delete pOld;
    }
    // Until this line the graph's list still holds pointers to the overlays just deleted, so
    // nothing may draw or walk it in between. Refilling from the copy also takes over the dialog's
    // order.
    pActive->m_arrOverlays.RemoveAll();
    for (INT_PTR k = 0; k < arCopy.GetSize(); k++)
        pActive->m_arrOverlays.Add(arCopy[k]);
    if (hooks.pfnMarkRecompute != nullptr)
        hooks.pfnMarkRecompute(pActive);
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}

// ---- The frame's operations ---------------------------------------------------------------------


void CGraphPane::GetGoodsGroup(CGoodsGroupItem* pGroup)
{
    if (pGroup == NULL)
        return;
    pGroup->m_strName = m_GoodsList.m_strName;
    pGroup->m_aIds.Copy(m_GoodsList.m_aIds);
}

// Replaces the list used by PageUp and PageDown but does not change the goods on show. A null
// group is ignored.
void CGraphPane::SetGoodsGroup(const CGoodsGroupItem* pGroup)
{
    if (pGroup == NULL)
        return;
    m_GoodsList.m_strName = pGroup->m_strName;
    m_GoodsList.m_aIds.Copy(pGroup->m_aIds);
    // The position follows the current goods into the new list and is 0 when they are not in it.
    // The loop runs to the end, so with duplicates the last one counts: goods 5 in {5, 9, 5} gives
    // position 2.
    m_nGoodsListPos = 0;
    for (INT_PTR i = 0; i < m_GoodsList.m_aIds.GetSize(); i++)
        if (m_GoodsList.m_aIds[i] == m_wGoodsId)
            m_nGoodsListPos = (int)i;
}

