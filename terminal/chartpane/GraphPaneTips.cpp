// The pane's tip windows are deleted with it.
#include "GraphPane.h"

#include "ChartTip.h"

// Destroys each tip window that still exists, frees its object and clears the pointer, so that a
// second call finds nothing to delete.
void CGraphPane::DeleteTips()
{
    CChartTip** tips[] = {&m_pChartTip, &m_pRangeTip[0], &m_pRangeTip[1], &m_pCostTip[0], &m_pCostTip[1]};
    for (CChartTip** ppTip : tips)
    {
        if (*ppTip != NULL)
        {
            if (::IsWindow((*ppTip)->GetSafeHwnd()))
                (*ppTip)->DestroyWindow();
            delete *ppTip;
        }
        *ppTip = NULL;
    }
}
