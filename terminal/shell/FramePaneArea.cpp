// Where a pane sits on the page: the caption's per-view menu and the page
// commands ask for it.
#include "Coordinator.h"

#include "Pane.h"

int CCoordinator::GetPaneArea(CPane* pPane)
{
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
            if (pPane != NULL && m_Page.GetPaneAt(i, j) == pPane)
            {
                if (i == 0)
                    return 1;
                return (i == 1 && j == 0) ? 2 : 0;
            }
    return 1;
}

int CCoordinator::GetActivePaneArea()
{
    if (m_Page.GetPageKind() != PAGE_KIND_MULTICHART)
        return 1;
    CPane* pPane = GetActivePane();
    return pPane != NULL ? GetPaneArea(pPane) : 0;
}
