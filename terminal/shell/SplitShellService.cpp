/*
 * Answers page questions from the registered service when one is set and from fixed fallbacks
 * otherwise; a null window is refused as a pane on either path.
 */
#include "SplitShellService.h"
#include "View.h"

CSplitShellService* GpSplitShellService = NULL;

int Gf_GetSplitPageKind()
{
    return GpSplitShellService != NULL ? GpSplitShellService->GetPageKind() : PAGE_KIND_ORDINARY;
}

BOOL Gf_IsSplitPageMode()
{
    return GpSplitShellService != NULL ? GpSplitShellService->IsPageMode() : FALSE;
}

BOOL Gf_IsSplitPaneView(CWnd* pWnd)
{
    if (pWnd == NULL)
        return FALSE;
    if (GpSplitShellService != NULL)
        return GpSplitShellService->IsPaneView(pWnd);
    return pWnd->IsKindOf(RUNTIME_CLASS(CView));
}
