// CGraphPane: the graph window count (one to six graphs from the graph-name
// list) and the step to the next count.
//
// The time axis: only the last graph reserves the bottom margin and draws the
// time axis, and it keeps the pane's time-axis setting for every count, as
// chart replacement and the display settings have it.
#include "GraphPaneCharts.h"

#include "ChartIds.h"
#include "Wnd.h"

namespace
{
// The main chart of a window-count rebuild by its name: the goods charts by
// their codes, any other name a formula chart.
CGraph* NewMainOfName(const char* pszName, const CRect& rect, CGraphPane* pPane)
{
    if (const WORD wType = Gf_GoodsChartTypeOfName(pszName))
        return Gf_NewPaneChart(wType, rect, pPane);
    return Gf_NewFormulaGraph(pszName, rect, pPane);
}
} // namespace

void CGraphPane::OnGraphCount(UINT nID)
{
    const int nCount = (int)nID - ID_GRAPH_COUNT_FIRST + 1;
    if (nCount < 1 || nCount > GRAPH_MAX_GRAPHS)
        return;
    if (nCount == 4 || nCount == 5)
        ConvertFromTickPeriod("K线不能在TICK档显示!\n当前时间单位将被转换为日档!");
    RebuildWithGraphCount(nCount);
}

void CGraphPane::OnNextGraphCount()
{
    // From the graphs the pane holds now, not from the last count chosen.
    const int nCount = GetGraphCount() >= GRAPH_MAX_GRAPHS ? 1 : GetGraphCount() + 1;
    OnGraphCount(ID_GRAPH_COUNT_FIRST + nCount - 1);
}

void CGraphPane::RebuildWithGraphCount(int nCount)
{
    // 1
    CPaneRecordsHeld held(this);
    if (m_nMouseMode == 1)
        HideCursor(FALSE);
    m_nMouseMode = 0;
    // 2
    CGraph* pOldMain = GetGraph(0);
    const BYTE byScaleMode = pOldMain != NULL ? pOldMain->m_byScaleMode : SCALE_LINEAR;
    // 3: the overlaid goods go with their graphs.
    for (INT_PTR i = 0; i < m_arGraphs.GetSize(); i++)
        DeleteGraphReleasingGoods((CGraph*)m_arGraphs[i]);
    m_arGraphs.RemoveAll();
    m_nActiveGraph = 0;
    m_nActiveChild = -1;
    // 4-6: a graph that cannot be made is left out.
    const CRect rect = GetBuildRect();
    CGraph* pMain = NewMainOfName(m_szGraphNames[0], rect, this);
    if (pMain != NULL)
    {
        m_arGraphs.Add(pMain);
        FormulaChartHooks& hooks = Gf_GetFormulaChartHooks();
        if (!m_strMainIndicator.IsEmpty() && hooks.pfnCreateOverlay != nullptr)
            if (CGraph* pOverlay = hooks.pfnCreateOverlay(1, rect, this, m_strMainIndicator))
                pMain->AddOverlay(pOverlay);
    }
    for (int i = 1; i < nCount; i++)
        if (CGraph* pGraph = Gf_NewFormulaGraph(m_szGraphNames[i], rect, this))
            m_arGraphs.Add(pGraph);
    // 7
    ApplySettingsToGraphs();
    SetScaleModeEverywhere(byScaleMode);
    // 8: the layout leaves the time axis to the last graph alone.
    LayoutInClient(FALSE);
    if (::IsWindow(GetSafeHwnd()))
    {
        InvalidateRect(NULL, FALSE);
        UpdateWindow();
    }
    m_nGraphCount = nCount;
}
