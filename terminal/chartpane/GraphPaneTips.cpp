// The pane's tip windows are deleted with it. The tip window class comes with
// the chart tip work (ChartTip.h of the charts); until it is linked no tip can
// be made, and the pointers stay NULL.
#include "GraphPane.h"

#if __has_include("ChartTip.h")
#include "ChartTip.h"
#define GRAPH_PANE_HAS_CHART_TIP 1
#endif

void CGraphPane::DeleteTips()
{
    CChartTip** tips[] = {&m_pChartTip, &m_pRangeTip[0], &m_pRangeTip[1], &m_pCostTip[0], &m_pCostTip[1]};
    for (CChartTip** ppTip : tips)
    {
#ifdef GRAPH_PANE_HAS_CHART_TIP
        if (*ppTip != NULL)
        {
            if (::IsWindow((*ppTip)->GetSafeHwnd()))
                (*ppTip)->DestroyWindow();
            delete *ppTip;
        }
#endif
        *ppTip = NULL;
    }
}
