// The graph-type factory of the chart pane: the graphs of one graph type, the
// removal of graphs and overlays and the chart-type test.
#include "GraphPane.h"
#include "GraphPaneCharts.h"

#include "Coordinator.h"
#include "Graph.h"
#include "ModelServices.h"
#include "SelfGraph.h"
#include "SplitShellService.h"
#include "TimePriVolTable.h"
#include "KChart.h"

#include <string.h>

void CGraphPane::ReleaseOverlay(CGraph* pOverlay)
{
    if (Gf_IsGoodsOverlay(pOverlay))
    {
        // The one release: registration and history entry once, the id taken out. A
        // price-arithmetic chart's second goods counts as an overlaid goods too.
        ReleaseOverlayGoods(pOverlay->m_wOverlayGoodsId);
        m_nOverlayGoodsCount--;
    }
    else if (Gf_IsFormulaChart(pOverlay))
    {
        // An indicator formula: its lines, as the chart counted them or else as the store has them.
        WORD wCount = ((CSelfGraph*)pOverlay)->m_wLineCount;
        if (wCount == 0 && GpFormulaStoreService != NULL)
            GpFormulaStoreService->GetFormulaLines(Gf_GetFormulaChartName(pOverlay), &wCount, NULL);
        m_nOverlayGoodsCount -= wCount;
    }
    if (m_nOverlayGoodsCount < 0)
        m_nOverlayGoodsCount = 0;
}

BOOL CGraphPane::HoldsMouseCapture() const
{
    return m_hWnd != NULL && ::GetCapture() == m_hWnd;
}

CRect CGraphPane::GetGraphArea() const
{
    CRect rect(0, 0, 1, 1);
    if (::IsWindow(m_hWnd))
        ::GetClientRect(m_hWnd, &rect);
    return rect;
}

CGraph* CGraphPane::AddTypeGraph(int nType, const CRect& rect)
{
    CGraph* pGraph = CreateChartTypeGraph(nType, rect, this);
    if (pGraph != NULL)
        m_arGraphs.Add(pGraph);
    return pGraph;
}

CGraph* CGraphPane::AddFormulaGraph(const char* pszFormula, const CRect& rect)
{
    CGraph* pGraph = new CSelfGraph(rect, this, CString(pszFormula));
    m_arGraphs.Add(pGraph);
    return pGraph;
}

void CGraphPane::AddMainIndicatorOverlay(const CRect& rect)
{
    CGraph* pMain = GetGraph(0);
    if (pMain == NULL || m_strMainIndicator.IsEmpty())
        return;
    pMain->AddOverlay(new CSelfGraph(1, rect, this, m_strMainIndicator));
}

void CGraphPane::DeleteAllGraphsReleasing()
{
    for (int i = 0; i < GetGraphCount(); i++)
        RemoveGraphOverlays(i);
    DeleteGraphs(m_arGraphs);
}

void CGraphPane::EndCursorMode()
{
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    m_nMouseMode = 0;
}

void CGraphPane::ClampActiveGraph()
{
    if (m_nActiveGraph < 0 || m_nActiveGraph >= GetGraphCount())
        m_nActiveGraph = 0;
}

BOOL CGraphPane::SetGraphType(int nType)
{
    if (HoldsMouseCapture())
        return FALSE;
    CGraphRebuildScope rebuild(this);
    EndCursorMode();

    int nOld = GetGraphCount();
    if (nOld < 1)
        nOld = 1;
    if (nOld > GRAPH_MAX_GRAPHS)
        nOld = GRAPH_MAX_GRAPHS;
    DeleteAllGraphsReleasing();
    const CRect rect = GetGraphArea();
    if (Gf_GetSplitPageKind() == PAGE_KIND_MULTICHART)
        m_bShowGoodsName = 1;
    m_bDisplayOnly = 0;

    int nPeriod = -1, nSlot = -1;
    switch (nType)
    {
    case GRAPH_FORM_PRICE_TABLE:
        if (AddTypeGraph(nType, rect))
            nSlot = 0;
        break;
    case GRAPH_KLINE:
        if (AddTypeGraph(GRAPH_KLINE, rect))
        {
            AddMainIndicatorOverlay(rect);
            if (nOld > 1)
            {
                for (int i = 1; i < nOld; i++)
                    if (m_szGraphNames[i][0] != '\0')
                        AddFormulaGraph(m_szGraphNames[i], rect);
            }
            else
                AddFormulaGraph("VOLUME", rect);
            nPeriod = 1440;
            nSlot = 5;
        }
        break;
    case GRAPH_TIME_PRICE_VOLUME_TABLE:
    case GRAPH_BIG_TRADE_TABLE:
        if (CGraph* pTable = AddTypeGraph(GRAPH_TIME_PRICE_VOLUME_TABLE, rect))
        {
            if (nType == GRAPH_BIG_TRADE_TABLE)
                if (CTimePriVolTable* p = dynamic_cast<CTimePriVolTable*>(pTable))
                    p->m_dwMinVolume = (DWORD)m_nTickFilterVolume;
            nPeriod = 0;
            nSlot = 1;
        }
        break;
    case GRAPH_PRICE_VOLUME_TABLE:
    case GRAPH_PRICE_VOLUME_GRAPH:
        if (AddTypeGraph(nType, rect))
        {
            nPeriod = 0;
            nSlot = nType == GRAPH_PRICE_VOLUME_TABLE ? 2 : 3;
        }
        break;
    case GRAPH_TICK:
        if (AddTypeGraph(GRAPH_TICK, rect))
        {
            AddTypeGraph(GRAPH_VOLUME, rect);
            nPeriod = 0;
            nSlot = 4;
        }
        break;
    case GRAPH_TIME:
        if (AddTypeGraph(GRAPH_TIME, rect))
        {
            if (IsGoodsAllowed(m_wGoodsId))
                AddTypeGraph(GRAPH_SPECIAL_VOLUME, rect);
            nPeriod = 1;
            nSlot = 8;
        }
        break;
    case GRAPH_BAR:
    case GRAPH_CLOSE_PRICE:
    case GRAPH_TOWER:
        if (AddTypeGraph(nType, rect))
        {
            AddFormulaGraph("VOLUME", rect);
            nPeriod = 1440;
            nSlot = nType == GRAPH_BAR ? 6 : (nType == GRAPH_CLOSE_PRICE ? 7 : -1);
        }
        break;
    case GRAPH_ASK_BID_QUEUE:
        if (AddTypeGraph(nType, rect))
        {
            nPeriod = 0;
            nSlot = GRAPH_SLOT_ASK_BID_QUEUE;
        }
        break;
    case GRAPH_KLINE_MACD:
        if (AddTypeGraph(GRAPH_KLINE, rect))
        {
            AddFormulaGraph("VOLUME", rect);
            AddFormulaGraph("MACD", rect);
            nPeriod = 1440;
            nSlot = 9;
        }
        break;
    default:
        // Another type leaves the pane empty.
        break;
    }
    if (nSlot >= 0)
        m_byLayoutSlot = (BYTE)nSlot;
    ApplySettingsToGraphs();
    if (nPeriod >= 0)
        SetPeriod(nPeriod, FALSE);
    ClampActiveGraph();
    if (::IsWindow(m_hWnd))
    {
        CRect rcLayout = rect;
        LayoutGraphs(&rcLayout, TRUE);
    }
    return TRUE;
}

void CGraphPane::RemoveAllGraphs()
{
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    else if (m_nMouseMode == 2 && ::IsWindow(m_hWnd))
        SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    if (GpMainFrame != NULL)
        GpMainFrame->ShowAnalysisBar(FALSE);
    DeleteAllGraphsReleasing();
}

void CGraphPane::RemoveGraphOverlays(int n)
{
    CGraph* pGraph = GetGraph(n);
    if (pGraph == NULL)
        return;
    for (int i = 0; i < pGraph->GetOverlayCount(); i++)
    {
        CGraph* pOverlay = pGraph->GetOverlay(i);
        if (pOverlay == NULL)
            continue;
        ReleaseOverlay(pOverlay);
        delete pOverlay;
    }
    pGraph->m_arrOverlays.RemoveAll();
    m_nActiveChild = -1;
    m_bActiveIsGraph = 1;
}

BOOL CGraphPane::IsChartType(int nType)
{
    switch (nType)
    {
    case GRAPH_TICK:
    case GRAPH_TIME:
    case GRAPH_CLOSE_PRICE:
    case GRAPH_VOLUME:
    case GRAPH_KLINE:
    case GRAPH_BAR:
    case GRAPH_OX:
    case GRAPH_NEW_PRICE_LINE:
    case GRAPH_TOWER:
    case GRAPH_FORMULA:
    case GRAPH_PRICE_ADD:
    case GRAPH_PRICE_SUBTRACT:
    case GRAPH_PRICE_MULTIPLY:
    case GRAPH_PRICE_DIVIDE:
    case GRAPH_SPECIAL_VOLUME:
        return TRUE;
    default:
        return FALSE;
    }
}
