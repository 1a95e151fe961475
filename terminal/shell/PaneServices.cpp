/*
 * Holds the global pointers and hooks through which panes reach the main frame, and wraps four
 * frame calls so that callers need no null test of GpPaneFrameService.
 */
#include "PaneServices.h"

#include "TitleColorTable.h"

CPaneFrameService* GpPaneFrameService = NULL;
CCodeInputService* GpCodeInputService = NULL;
PFN_GET_CODE_INPUT_SERVICE Gf_CodeInputServiceSource = NULL;
CWnd* GpCodeInputDlg = NULL;
CTimerManager* GpTimerManager = NULL;

// The quote colours: the preset pair copied over the current colour files.
PFN_STYLE_PRESET Gf_SetQuoteColorStyle = Gf_CopyQuoteColorPreset;
PFN_STYLE_PRESET ApplyNewsStylePreset = NULL;
PFN_STYLE_PRESET Gf_SetGraphSysStyle = NULL;
PFN_NEWS_TITLE OnNewsTitlePushed = NULL;

// Adapter to the hook's signature: it supplies the reserved zero and the NULL rectangle that
// TrackPopupMenu expects and PFN_TRACK_PANE_MENU leaves out, so a replacement needs only the five
// useful arguments.
static BOOL TrackWithSystem(HMENU hSubMenu, UINT nFlags, int x, int y, HWND hWndOwner)
{
    return ::TrackPopupMenu(hSubMenu, nFlags, x, y, 0, hWndOwner, NULL);
}

PFN_TRACK_PANE_MENU Gf_TrackPaneMenu = TrackWithSystem;

BOOL Gf_GetStatusBarFlag()
{
    return GpPaneFrameService != NULL ? GpPaneFrameService->GetStatusBarFlag() : TRUE;
}

void Gf_SetStatusBarFlag(BOOL bShown)
{
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->SetStatusBarFlag(bShown);
}

void Gf_ShowProgress(int nPercent, LPCTSTR lpszText)
{
    if (GpPaneFrameService != NULL)
        GpPaneFrameService->ShowProgress(nPercent, lpszText);
}

int Gf_GetPageDialogMode()
{
    return GpPaneFrameService != NULL ? GpPaneFrameService->GetPageDialogMode() : 0;
}
