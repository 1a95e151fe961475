/*
 * Creates, places and queries windows through the CWnd wrappers and plain Win32 calls. The
 * functions keep no state and do not depend on each other. The two placing functions move an
 * existing window without resizing, activating or reordering it.
 */
#include "UiHelpers.h"

#include "Dialog.h"

namespace
{
// CDialog's window making is protected; this gives it a null owner.
class COwnerlessDialog : public CDialog
{
public:
    static BOOL Create(CDialog* pDialog, LPCDLGTEMPLATE lpTemplate, DWORD cbTemplate, HINSTANCE hInst)
    {
        // Naming the protected member through the derived class satisfies the access rule. The
        // resulting member pointer belongs to the base class, so pDialog need not be a
        // COwnerlessDialog.
        return (pDialog->*(&COwnerlessDialog::CreateDlgIndirect))(lpTemplate, cbTemplate, nullptr, hInst);
    }
};
}

BOOL CantrelCreateOwnerless(CWnd* pDialog, UINT nIDTemplate)
{
    CDialog* pDlg = dynamic_cast<CDialog*>(pDialog);
    if (pDlg == nullptr)
        return FALSE;
    LPCDLGTEMPLATE lpTemplate = nullptr;
    DWORD cbTemplate = 0;
    HINSTANCE hInst = AfxFindDialogTemplate(MAKEINTRESOURCE(nIDTemplate), &lpTemplate, &cbTemplate);
    if (hInst == nullptr)
        return FALSE;
    pDlg->m_pParentWnd = nullptr;
    return COwnerlessDialog::Create(pDlg, lpTemplate, cbTemplate, hInst);
}

void CantrelCenterOnScreen(CWnd* pWnd)
{
    if (pWnd == nullptr || pWnd->GetSafeHwnd() == nullptr)
        return;
    RECT rcWork;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0))
    {
        rcWork.left = rcWork.top = 0;
        rcWork.right = GetSystemMetrics(SM_CXSCREEN);
        rcWork.bottom = GetSystemMetrics(SM_CYSCREEN);
    }
    RECT rc;
    ::GetWindowRect(pWnd->GetSafeHwnd(), &rc);
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    // Half the free width is added to the left edge of the work area, which need not be 0 when a
    // taskbar is docked there. An area from 60 to 1920 and a window 400 wide give 60 + 730 = 790.
    const int x = rcWork.left + (rcWork.right - rcWork.left - cx) / 2;
    const int y = rcWork.top + (rcWork.bottom - rcWork.top - cy) / 2;
    ::SetWindowPos(pWnd->GetSafeHwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CantrelPlaceAtParentCorner(CWnd* pDialog, CWnd* pParent)
{
    if (pParent == nullptr || pParent->GetSafeHwnd() == nullptr)
        return;
    CRect parent, own;
    pParent->GetWindowRect(&parent);
    pDialog->GetWindowRect(&own);
    pDialog->SetWindowPos(nullptr, parent.right - own.Width(), parent.bottom - own.Height(), 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CantrelIsOkFocused(CWnd* pDialog)
{
    CWnd* pFocus = CWnd::GetFocus();
    CWnd* pOk = pDialog->GetDlgItem(IDOK);
    return pFocus != nullptr && pOk != nullptr && pFocus->m_hWnd == pOk->m_hWnd;
}
