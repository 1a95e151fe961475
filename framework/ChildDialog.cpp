#include "ChildDialog.h"
#include "ControlHelpers.h"
#include "Dialog.h"
#include "Wnd.h"
#include <cstring>
#include <vector>

BOOL AFXAPI AfxCreateChildDialog(CWnd* pWnd, LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    if (pWnd == NULL || pWnd->GetSafeHwnd() != NULL || pParentWnd->GetSafeHwnd() == NULL)
        return FALSE;
    LPCDLGTEMPLATE lpTemplate = NULL;
    DWORD cbTemplate = 0;
    HINSTANCE hInst = AfxFindDialogTemplate(lpszTemplateName, &lpTemplate, &cbTemplate);
    if (hInst == NULL || lpTemplate == NULL || cbTemplate < sizeof(DLGTEMPLATE))
        return FALSE;

    // A copy whose styles make a child: the extended form keeps them at
    // bytes 8 (extended) and 12, the plain form at 4 and 0.
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(lpTemplate),
                           reinterpret_cast<const BYTE*>(lpTemplate) + cbTemplate);
    BOOL bExtended = cbTemplate >= 26 && copy[0] == 1 && copy[1] == 0 && copy[2] == 0xFF && copy[3] == 0xFF;
    size_t nStyleOffset = bExtended ? 12 : 0;
    size_t nExStyleOffset = bExtended ? 8 : 4;
    DWORD dwStyle, dwExStyle;
    memcpy(&dwStyle, &copy[nStyleOffset], sizeof(DWORD));
    memcpy(&dwExStyle, &copy[nExStyleOffset], sizeof(DWORD));
    dwStyle &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE |
                 DS_MODALFRAME | DS_SYSMODAL | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN);
    dwStyle |= WS_CHILD | DS_CONTROL;
    dwExStyle &= ~(WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW);
    dwExStyle |= WS_EX_CONTROLPARENT;
    memcpy(&copy[nStyleOffset], &dwStyle, sizeof(DWORD));
    memcpy(&copy[nExStyleOffset], &dwExStyle, sizeof(DWORD));

    AfxInitAllCommonControls();
    AfxHookWindowCreate(pWnd);
    HWND hWnd = ::CreateDialogIndirectParamW(hInst, reinterpret_cast<LPCDLGTEMPLATE>(copy.data()),
                                             pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    // A window made and destroyed again has let go of pWnd (a view has even
    // deleted itself): pWnd is not touched then.
    if (hWnd == NULL)
        return FALSE;
    return pWnd->m_hWnd == hWnd;
}
