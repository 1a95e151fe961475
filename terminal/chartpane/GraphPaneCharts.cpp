// CGraphPane: chart replacement (ChangeMainGraph) and the chart-type commands
// (K-line, bar, close-price, tower, point-and-figure, new-price line, time and
// tick charts, the price/volume tables and graph), with the steps they share.
#include "GraphPaneCharts.h"

#include "AnalysisMgr.h"
#include "Coordinator.h"
#include "ModalAnswerer.h"
#include "SelfGraph.h"
#include "Wnd.h"

namespace
{
// The types whose analysis lines follow the goods and period.
BOOL HasAnalysisLines(WORD wType)
{
    return wType == GRAPH_CLOSE_PRICE || wType == GRAPH_KLINE || wType == GRAPH_BAR || wType == GRAPH_TOWER ||
           wType == GRAPH_FORMULA;
}

// Both ends are record indexes and the last one counts as visible, so 100 to 199 is 100 bars. The
// chart commands use 0 to -1 for a pane that had no chart to take a range from.
void SetVisibleWindow(CGraph* pGraph, int nFirst, int nLast)
{
    pGraph->m_nFirstIndex = nFirst;
    pGraph->m_nLastIndex = nLast;
}

BOOL IsVolumeFormula(CGraph* pGraph)
{
    return Gf_IsFormulaChart(pGraph) && Gf_GetFormulaChartName(pGraph).CompareNoCase("VOLUME") == 0;
}
} // namespace

// ---- Shared steps ------------------------------------------------------------------------------------

CRect CGraphPane::GetBuildRect() const
{
    // Without a window the charts are built on this 1 by 1 rectangle. LayoutInClient does nothing
    // then either, so they keep it until a layout runs with a window.
    CRect rect(0, 0, 1, 1);
    if (::IsWindow(GetSafeHwnd()))
        GetClientRect(&rect);
    return rect;
}

void CGraphPane::LayoutInClient(BOOL bRedraw)
{
    if (!::IsWindow(GetSafeHwnd()))
        return;
    CRect rect;
    GetClientRect(&rect);
    LayoutGraphs(&rect, bRedraw);
}

BOOL CGraphPane::ShowsTimeChart() const
{
    CGraph* pMain = GetGraph(0);
    return pMain != NULL && IsChartType(pMain->m_wGraphType);
}

// The array slot is not touched: the caller must overwrite it or empty m_arGraphs at once, or
// GetGraph hands out a deleted chart.
void CGraphPane::DeleteGraphReleasingGoods(CGraph* pGraph)
{
    if (pGraph == NULL)
        return;
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
    {
        // Overlays are released while they still exist, because deleting the parent deletes them
        // too.
        if (CGraph* pChild = pGraph->GetOverlay(i))
            ReleaseOverlay(pChild);
    }
    delete pGraph; // its children with it
}

// Goes one level down, from each graph to its overlays, so that an overlay shares the scale of the
// chart it lies on.
void CGraphPane::SetScaleModeEverywhere(BYTE byMode)
{
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        pGraph->m_byScaleMode = byMode;
        for (int k = 0; k < pGraph->GetOverlayCount(); k++)
            if (CGraph* pChild = pGraph->GetOverlay(k))
                pChild->m_byScaleMode = byMode;
    }
}

void CGraphPane::EndCursorAndRedraw()
{
    // HideCursor(FALSE) does not draw the cross-hair away, which is why the whole pane is
    // invalidated below.
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    if (m_nMouseMode == 2)
        EndLineDrawing();
    // Needed after EndLineDrawing, which puts back the mode from before the drawing, and that may
    // be another one than 0.
    m_nMouseMode = 0;
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

// The cursor and the line drawing end before the graphs go: HideCursor walks the graphs to repaint
// their title rows and updates the window at once, so it needs them alive.
void CGraphPane::RemoveGraphsForRebuild()
{
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    else if (m_nMouseMode == 2)
        EndLineDrawing();
    if (GpMainFrame != NULL)
        GpMainFrame->ShowAnalysisBar(FALSE);
    // Until RemoveAll the array holds pointers to deleted charts, so nothing that walks the graphs
    // may run between the two steps.
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
        DeleteGraphReleasingGoods((CGraph*)m_arGraphs[i]);
    m_arGraphs.RemoveAll();
}

// Run after a chart was replaced, since the new chart has to be given the lines kept for the goods
// and period. A main chart of another type is left as it is.
void CGraphPane::ReloadAnalysisLines()
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL || !HasAnalysisLines(pMain->m_wGraphType))
        return;
    // All kinds are cleared before the lookup, so a goods and period with nothing stored ends with
    // no lines instead of those of the chart's earlier state.
    for (int i = 0; i < ANALYSIS_KIND_COUNT; i++)
        pMain->RemoveAnalysisLines(Gf_IndexToBitFlag(i));
    CAnalysisObject* pObject = NULL;
    if (GpAnalysisMgr == NULL || !GpAnalysisMgr->Lookup(m_wGoodsId, m_nPeriod, &pObject) || pObject == NULL)
        return;
    CPtrArray* pPoints = NULL;
    CWordArray* pFlags = NULL;
    CPtrArray* pRecords = NULL;
    if (pObject->GetLineArrays(&pPoints, &pFlags, &pRecords))
        pMain->SetAnalysisLines(pPoints, pFlags, pRecords);
}

// Period 0 is the tick period, and 1440 is a day in minutes (24 * 60). The box has an OK button
// only, so the user is told and not asked. Callers run this before they open CPaneBusy, so the box
// comes up without the mouse captured by their bracket.
BOOL CGraphPane::ConvertFromTickPeriod(LPCSTR lpszText)
{
    if (m_nPeriod != 0)
        return FALSE;
    AfxShowMessageBox(GetSafeHwnd(), lpszText, "提示", MB_OK);
    SetPeriod(1440, FALSE);
    return TRUE;
}

// Works on graph 0 whichever graph was replaced. No indicator name, or no hook to create overlays,
// leaves the chart without one.
void CGraphPane::AddMainIndicator(int nFirstIndex, int nLastIndex)
{
    CGraph* pMain = GetGraph(0);
    FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
    if (pMain == NULL || m_strMainIndicator.IsEmpty() || hooks.pfnCreateOverlay == nullptr)
        return;
    // A main chart that carries the indicator already gets no second copy of it.
    for (int i = 0; i < pMain->GetOverlayCount(); i++)
        if (CGraph* pChild = pMain->GetOverlay(i))
            if (Gf_IsFormulaChart(pChild) && Gf_GetFormulaChartName(pChild) == m_strMainIndicator)
                return;
    CGraph* pOverlay = hooks.pfnCreateOverlay(1, pMain->m_rectGraph, this, m_strMainIndicator);
    if (pOverlay == NULL)
        return;
    // The overlay takes the given range so that its records line up with the bars of the chart
    // below. AddOverlay then makes it a child, which is deleted with the main chart.
    SetVisibleWindow(pOverlay, nFirstIndex, nLastIndex);
    pMain->AddOverlay(pOverlay);
}

// The comparison is exact and case-sensitive: "K" gives GRAPH_KLINE, while "k" gives 0 and the
// callers then build a formula chart called "k".
WORD Gf_GoodsChartTypeOfName(const CString& strName)
{
    if (strName == "K")
        return GRAPH_KLINE;
    if (strName == "BAR")
        return GRAPH_BAR;
    if (strName == "CLOSEPRI")
        return GRAPH_CLOSE_PRICE;
    if (strName == "TOWER")
        return GRAPH_TOWER;
    return 0;
}

// The order decides: goods chart names first, then the two volume cases, and whatever is left
// becomes a formula chart.
CGraph* CGraphPane::NewGraphOfName(const CString& strName, const CRect& rect, BOOL bHeldTimeChart)
{
    if (const WORD wType = Gf_GoodsChartTypeOfName(strName))
        return Gf_NewPaneChart(wType, rect, this);
    if (strName == "DULVOL")
        return Gf_NewPaneChart(GRAPH_TWO_WAY_VOLUME, rect, this);
    // "VOLUME" becomes the special volume chart only when the period is 1 and another graph was a
    // time chart. With period 5, or with no time chart held, the same name falls through to the
    // formula chart.
    if (strName == "VOLUME" && m_nPeriod == 1 && bHeldTimeChart)
        return Gf_NewPaneChart(GRAPH_SPECIAL_VOLUME, rect, this);
    return Gf_NewFormulaGraph(strName, rect, this);
}

// ---- Chart replacement ---------------------------------------------------------------------------------

BOOL CGraphPane::ChangeMainGraph(int nGraph, CString strName, CRect rect)
{
    // 1: the charts that build a pane of their own.
    if (strName == "TIME")
    {
        // This command and the three below rebuild the whole pane, so nGraph and rect play no
        // part. TRUE says that the name was handled, even where the command itself returned early,
        // for instance because the pane shows that chart already.
        OnTimeChart();
        return TRUE;
    }
    if (strName == "TICK")
    {
        OnTickChart();
        return TRUE;
    }
    if (strName == "OX")
    {
        OnPointFigureChart();
        return TRUE;
    }
    if (strName == "NPL")
    {
        OnShowNewPriceLine();
        return TRUE;
    }
    // A stale selection changes nothing.
    if (nGraph < 0 || nGraph >= GetGraphCount())
        return FALSE;

    // 2-3
    CGraph* pOld = GetGraph(nGraph);
    // The range is copied out now because pOld is deleted further down, either by the rebuild in
    // step 4 or by the replacement.
    int nFirst = pOld->m_nFirstIndex, nLast = pOld->m_nLastIndex;
    BOOL bHeldTimeChart = FALSE;
    // Looks at the other graphs only. Take a time chart with its special volume chart below.
    // Replacing graph 1 finds the time chart at 0 and leads to the rebuild in step 4. Replacing
    // graph 0 skips the time chart, turns the volume chart at 1 into a formula chart and needs no
    // rebuild.
    for (int i = 0; i < GetGraphCount(); i++)
    {
        if (i == nGraph)
            continue;
        CGraph* pGraph = GetGraph(i);
        if (pGraph->m_wGraphType == GRAPH_TIME)
        {
            bHeldTimeChart = TRUE;
            break;
        }
        // With period 1 a VOLUME formula chart ends the search, so graphs after it are neither
        // converted nor checked for a time chart.
        if (IsVolumeFormula(pGraph) && m_nPeriod == 1)
            break;
        // These two volume types are the ones built under the tick and the time chart. Beside
        // another main chart the VOLUME formula chart takes their place.
        if (pGraph->m_wGraphType == GRAPH_VOLUME || pGraph->m_wGraphType == GRAPH_SPECIAL_VOLUME)
        {
            CGraph* pVolume = Gf_NewFormulaGraph("VOLUME", pGraph->m_rectGraph, this);
            pVolume->LoadPaneSettings();
            // Only the last graph may show the time axis. A graph higher up is switched off, and
            // the last one keeps the setting of the chart it replaces.
            pVolume->SetShowTimeAxis(i == GetGraphCount() - 1 ? pGraph->IsShowTimeAxis() : FALSE);
            SetVisibleWindow(pVolume, pGraph->m_nFirstIndex, pGraph->m_nLastIndex);
            // Comes after the rectangle, axis setting and range were read from the old chart, and
            // right before its slot is overwritten.
            DeleteGraphReleasingGoods(pGraph);
            m_arGraphs[i] = pVolume;
            // The name table has GRAPH_MAX_GRAPHS entries, while the array has no such limit here.
            // RebuildWithGraphCount builds from these names, so they must follow the charts.
            // lstrcpynA cuts a longer name and still ends it with a zero.
            if (i < GRAPH_MAX_GRAPHS)
                lstrcpynA(m_szGraphNames[i], "VOLUME", GRAPH_NAME_SIZE);
        }
    }

    // 4: a time-chart pane becomes a K-line pane first.
    if (bHeldTimeChart)
    {
        // Read before the array is emptied. The rebuilt pane has one or two graphs whatever it
        // held: three graphs come back as the K-line and VOLUME, and an nGraph of 2 then has no
        // place.
        const BOOL bTwo = GetGraphCount() > 1;
        const CRect rcClient = GetBuildRect();
        for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
            DeleteGraphReleasingGoods((CGraph*)m_arGraphs[i]);
        m_arGraphs.RemoveAll();
        m_arGraphs.Add(Gf_NewPaneChart(GRAPH_KLINE, rcClient, this));
        if (bTwo)
            m_arGraphs.Add(Gf_NewFormulaGraph("VOLUME", rcClient, this));
        ApplySettingsToGraphs();
        // The layout has to run before the rectangle is read below, because both charts were built
        // on the full client area.
        LayoutInClient(FALSE);
        // What is left past the rebuilt graphs is not changed.
        if (nGraph >= GetGraphCount())
            return FALSE;
        // The replaced graph's place is the one of the rebuilt layout.
        rect = GetGraph(nGraph)->m_rectGraph;
        // The range saved in step 2 belonged to a chart of the old pane, so it is taken again from
        // the rebuilt one.
        nFirst = GetGraph(nGraph)->m_nFirstIndex;
        nLast = GetGraph(nGraph)->m_nLastIndex;
    }

    // 5-6: the new graph is made before the old one goes, so a failure changes nothing.
    CPaneBusy busy(this);
    CGraph* pNew = NewGraphOfName(strName, rect, bHeldTimeChart);
    if (pNew == NULL)
        return FALSE;
    DeleteGraphReleasingGoods(GetGraph(nGraph));
    m_arGraphs[nGraph] = pNew;
    // Keeps the name table in step with the array, so a later change of the graph count builds
    // this chart again.
    if (nGraph < GRAPH_MAX_GRAPHS)
        lstrcpynA(m_szGraphNames[nGraph], strName, GRAPH_NAME_SIZE);

    // 7
    busy.End();
    pNew->SetOwnerPane(this);
    pNew->LoadPaneSettings();
    // The last graph alone keeps the time-axis setting that LoadPaneSettings gave it.
    if (nGraph != GetGraphCount() - 1)
        pNew->SetShowTimeAxis(FALSE);
    // The new chart opens on the records that the old one showed, so the view does not jump.
    SetVisibleWindow(pNew, nFirst, nLast);
    return TRUE;
}

// ---- The chart-type commands --------------------------------------------------------------------------------

void CGraphPane::OnKLineChart()
{
    CGraph* pMain = GetGraph(0);
    // A pane that shows the K-line already is left alone, without even a repaint.
    if (pMain != NULL && pMain->m_wGraphType == GRAPH_KLINE)
        return;
    // Moves from ticks to the daily period without the message that the bar, close-price and tower
    // commands show.
    if (m_nPeriod == 0)
        SetPeriod(1440, FALSE);
    m_nActiveGraph = 0;
    // The two guards end in reverse order on leaving: first the capture and cursor are given back,
    // then m_bMouseReady. Live records therefore stay held back for the whole rebuild.
    CPaneRecordsHeld held(this);
    CPaneBusy busy(this);
    // Read again because SetPeriod may have run since the first read.
    pMain = GetGraph(0);
    const int nFirst = pMain != NULL ? pMain->m_nFirstIndex : 0;
    const int nLast = pMain != NULL ? pMain->m_nLastIndex : -1;
    // The rectangle is passed by value, so it outlives the chart it comes from. pMain must not be
    // used after this call, as the chart is deleted in it. The two steps below fetch graph 0
    // themselves.
    if (pMain != NULL)
        ChangeMainGraph(0, "K", pMain->m_rectGraph);
    else if (CGraph* pNew = Gf_NewPaneChart(GRAPH_KLINE, GetBuildRect(), this))
    {
        m_arGraphs.Add(pNew);
        ApplySettingsToGraphs();
        LayoutInClient(FALSE);
    }
    // Both steps need the new main chart in place, since they attach the indicator and the
    // analysis lines to it.
    AddMainIndicator(nFirst, nLast);
    ReloadAnalysisLines();
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, TRUE);
        UpdateWindow();
    }
}

namespace
{
// wType and pszName must name the same chart. The type serves the test for a chart already shown
// and the build in an empty pane, while ChangeMainGraph makes the replacement from the name.
struct ReplaceCommand
{
    WORD wType;
    const char* pszName;
    const char* pszTickText;
};
const ReplaceCommand kBarCommand = {GRAPH_BAR, "BAR", "美国线不能在TICK档显示!\n当前时间单位将被转换为日档!"};
const ReplaceCommand kClosePriceCommand = {GRAPH_CLOSE_PRICE, "CLOSEPRI",
                                           "收盘价位图不能在TICK档显示!\n当前时间单位将被转换为日档!"};
} // namespace

// The bar and close-price commands: the selected graph is replaced.
static void ReplaceSelectedGraph(CGraphPane* pPane, const ReplaceCommand& command)
{
    if (pPane->m_nMouseMode == 1)
        pPane->HideCursor(FALSE);
    pPane->m_nMouseMode = 0;
    // -1 means that no graph is selected, and the command then works on the main chart.
    if (pPane->m_nActiveGraph == -1)
        pPane->m_nActiveGraph = 0;
    pPane->ConvertFromTickPeriod(command.pszTickText);
    // Fetched after the tick conversion, which may have moved the period. That change stays even
    // when one of the two tests below ends the command.
    CGraph* pActive = pPane->GetGraph(pPane->m_nActiveGraph);
    if (pActive != NULL && pActive->m_wGraphType == command.wType)
        return;
    // A stale selection in a pane with graphs changes nothing.
    if (pActive == NULL && pPane->GetGraphCount() > 0)
        return;
    CPaneRecordsHeld held(pPane);
    CPaneBusy busy(pPane);
    const int nFirst = pActive != NULL ? pActive->m_nFirstIndex : 0;
    const int nLast = pActive != NULL ? pActive->m_nLastIndex : -1;
    if (pActive != NULL)
        pPane->ChangeMainGraph(pPane->m_nActiveGraph, command.pszName, pActive->m_rectGraph);
    else if (CGraph* pNew = Gf_NewPaneChart(command.wType, pPane->GetBuildRect(), pPane))
    {
        pPane->m_arGraphs.Add(pNew);
        pNew->LoadPaneSettings();
        pPane->LayoutInClient(FALSE);
    }
    // The selected graph may be a lower one, but the indicator and the lines belong to graph 0. A
    // main chart that was not replaced and carries the indicator already gets no second one.
    pPane->AddMainIndicator(nFirst, nLast);
    pPane->ReloadAnalysisLines();
    if (::IsWindow(pPane->GetSafeHwnd()))
    {
        pPane->InvalidateRect(NULL, FALSE);
        pPane->UpdateWindow();
    }
}

void CGraphPane::OnBarChart()
{
    ReplaceSelectedGraph(this, kBarCommand);
}

void CGraphPane::OnClosePriceChart()
{
    ReplaceSelectedGraph(this, kClosePriceCommand);
}

// Replaces the main chart whatever graph was selected, unlike the bar and close-price commands,
// and drops the selection of an overlay with it.
void CGraphPane::OnTowerChart()
{
    ConvertFromTickPeriod("宝塔线不能在TICK档显示!\n当前时间单位将被转换为日档!");
    m_nActiveGraph = 0;
    m_nActiveChild = -1;
    CGraph* pMain = GetGraph(0);
    if (pMain != NULL && pMain->m_wGraphType == GRAPH_TOWER)
        return;
    CPaneRecordsHeld held(this);
    CPaneBusy busy(this);
    const int nFirst = pMain != NULL ? pMain->m_nFirstIndex : 0;
    const int nLast = pMain != NULL ? pMain->m_nLastIndex : -1;
    if (pMain != NULL)
        ChangeMainGraph(0, "TOWER", pMain->m_rectGraph);
    else
    {
        const CRect rect = GetBuildRect();
        if (CGraph* pTower = Gf_NewPaneChart(GRAPH_TOWER, rect, this))
        {
            m_arGraphs.Add(pTower);
            // An empty pane gets a volume chart under the tower. Both start on the same rectangle,
            // and LayoutInClient gives each its own share.
            m_arGraphs.Add(Gf_NewFormulaGraph("VOLUME", rect, this));
            ApplySettingsToGraphs();
            LayoutInClient(FALSE);
        }
    }
    AddMainIndicator(nFirst, nLast);
    ReloadAnalysisLines();
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
}

namespace
{
// The commands that build a pane of one or two new graphs.
struct RebuildCommand
{
    WORD wType;              // the first graph's type
    BOOL bOnlyOnce;          // nothing when the pane shows that type already
    WORD wSecond;            // a second graph's type, 0 none
    // Period 0 is the tick period and a real target, so "unchanged" has to be -1.
    int nPeriod;             // the period the pane moves to, -1 unchanged
    const char* pszSingle;   // refused on a pane of more than one graph with this text, NULL never
    const char* pszTickText; // the tick conversion's text, NULL none
    BOOL bRedraw;            // laid out with redrawing
};
} // namespace

static void RebuildPane(CGraphPane* pPane, const RebuildCommand& command)
{
    // Refused before anything is touched: the period, the selection and the graphs stay as they
    // were.
    if (command.pszSingle != NULL && pPane->GetGraphCount() > 1)
    {
        AfxShowMessageBox(pPane->GetSafeHwnd(), command.pszSingle, "错误", MB_OK);
        return;
    }
    // Asked before the capture is taken below. The conversion stays in force even if the next test
    // finds the chart already shown.
    if (command.pszTickText != NULL)
        pPane->ConvertFromTickPeriod(command.pszTickText);
    CGraph* pMain = pPane->GetGraph(0);
    if (command.bOnlyOnce && pMain != NULL && pMain->m_wGraphType == command.wType)
        return;
    CPaneRecordsHeld held(pPane);
    pPane->m_nActiveGraph = 0;
    pPane->m_nActiveChild = -1;
    // The old charts are gone before the period moves, so none of them is left standing on the new
    // period.
    pPane->RemoveGraphsForRebuild();
    if (command.nPeriod >= 0 && pPane->m_nPeriod != command.nPeriod)
        pPane->SetPeriod(command.nPeriod, FALSE);
    CPaneBusy busy(pPane);
    const CRect rect = pPane->GetBuildRect();
    if (CGraph* pFirst = Gf_NewPaneChart(command.wType, rect, pPane))
        pPane->m_arGraphs.Add(pFirst);
    // A goods of an exchange without time-chart volumes gets no volume chart under its time chart.
    const BOOL bSecond = command.wSecond != 0 &&
                         (command.wSecond != GRAPH_SPECIAL_VOLUME || pPane->IsGoodsAllowed(pPane->m_wGoodsId));
    // The goods test concerns the volume chart of the time chart only; the GRAPH_VOLUME under a
    // tick chart is built without it.
    if (bSecond)
        if (CGraph* pSecond = Gf_NewPaneChart(command.wSecond, rect, pPane))
            pPane->m_arGraphs.Add(pSecond);
    // Done once both charts are in the array, so each is given its owner and settings before the
    // layout places it.
    for (int i = 0; i < pPane->GetGraphCount(); i++)
    {
        pPane->GetGraph(i)->SetOwnerPane(pPane);
        pPane->GetGraph(i)->LoadPaneSettings();
    }
    // Ends the bracket before the layout. The destructor calls End again, which then does nothing.
    busy.End();
    pPane->LayoutInClient(command.bRedraw);
    // A layout without redrawing leaves the old picture on the screen, so the repaint is asked for
    // here.
    if (!command.bRedraw && ::IsWindow(pPane->GetSafeHwnd()))
        pPane->InvalidateRect(NULL, FALSE);
}

// The period of -1 leaves, for example, a weekly chart weekly. Only the tick period changes, to
// daily, through the conversion text.
void CGraphPane::OnShowNewPriceLine()
{
    RebuildPane(this, {GRAPH_NEW_PRICE_LINE, TRUE, 0, -1, "新价线只能单图显示!",
                       "新价线不能在TICK档显示!\n当前时间单位将被转换为日档!", TRUE});
}

void CGraphPane::OnPointFigureChart()
{
    RebuildPane(this,
                {GRAPH_OX, TRUE, 0, -1, "OX图只能单图显示!", "OX图不能在TICK档显示!\n当前时间单位将被转换为日档!", TRUE});
}

// Moves the pane to period 0 and puts GRAPH_VOLUME below, for any goods.
void CGraphPane::OnTickChart()
{
    RebuildPane(this, {GRAPH_TICK, TRUE, GRAPH_VOLUME, 0, NULL, NULL, TRUE});
}

// Moves the pane to period 1. The volume chart below depends on the goods, so the pane can end
// with one graph.
void CGraphPane::OnTimeChart()
{
    RebuildPane(this, {GRAPH_TIME, TRUE, GRAPH_SPECIAL_VOLUME, 1, NULL, NULL, TRUE});
}

// The one command here that is laid out without redrawing; RebuildPane invalidates the pane
// instead.
void CGraphPane::OnPriVolTable()
{
    RebuildPane(this, {GRAPH_PRICE_VOLUME_TABLE, TRUE, 0, 0, NULL, NULL, FALSE});
}

// Not limited to once: choosing it again deletes the chart and builds a new one, as the time table
// below does too.
void CGraphPane::OnPriVolGraph()
{
    RebuildPane(this, {GRAPH_PRICE_VOLUME_GRAPH, FALSE, 0, 0, NULL, NULL, TRUE});
}

void CGraphPane::OnTimePriVolTable()
{
    RebuildPane(this, {GRAPH_TIME_PRICE_VOLUME_TABLE, FALSE, 0, 0, NULL, NULL, TRUE});
}

void CGraphPane::OnShowTickChart()
{
    OnTickChart();
}
