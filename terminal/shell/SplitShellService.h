#pragma once
// What the split windows ask of the rest of the shell: the main frame's page
// kind (CCoordinator::GetPageKind), the page-mode flag of the active document
// (CQuovexDoc::IsPageMode) and whether a window is a pane (a CPane). The owner
// of the real objects sets GpSplitShellService when it creates them and clears
// it when it deletes them; NULL means page kind 9, no page mode, and every view
// that is a child of a split window counts as a pane. The frame's active view
// and document come from the framework's frame itself.
#include "FrameworkDefs.h"

class CWnd;

// Page kinds.
const int PAGE_KIND_ORDINARY = 9;    // drags of bars and edges work
const int PAGE_KIND_MULTICHART = 11; // the multi-chart page of one goods

class CSplitShellService
{
public:
    virtual ~CSplitShellService() {}
    // The kind of the current page (9 ordinary, 11 multi-chart).
    virtual int GetPageKind() = 0;
    // TRUE while the active document's page-mode flag is set.
    virtual BOOL IsPageMode() = 0;
    // TRUE when the window is a pane of the page.
    virtual BOOL IsPaneView(CWnd* pWnd) = 0;
};

extern CSplitShellService* GpSplitShellService;

// The answers with or without a service.
int Gf_GetSplitPageKind();
BOOL Gf_IsSplitPageMode();
BOOL Gf_IsSplitPaneView(CWnd* pWnd);
