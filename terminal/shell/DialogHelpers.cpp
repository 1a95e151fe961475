#include "DialogHelpers.h"

#include "ModalAnswerer.h"
#include "Wnd.h"

BOOL Gf_TestBit(const BYTE* pBytes, int nBit)
{
    if (pBytes == NULL || nBit < 0)
        return FALSE;
    return (pBytes[nBit / 8] >> (nBit % 8)) & 1;
}

void Gf_SetBit(BYTE* pBytes, int nBit)
{
    if (pBytes == NULL || nBit < 0)
        return;
    pBytes[nBit / 8] = BYTE(pBytes[nBit / 8] | (1 << (nBit % 8)));
}

int Gf_WarnAndFocus(CWnd* pDialog, LPCTSTR lpszText, int nID)
{
    ::MessageBeep(UINT(-1));
    const int nResult = AfxMessageBox(lpszText, MB_OK | MB_ICONWARNING);
    if (nID == 0 || pDialog == NULL || pDialog->GetSafeHwnd() == NULL)
        return nResult;
    CWnd* pControl = pDialog->GetDlgItem(nID);
    if (pControl == NULL)
        return nResult;
    return int(pDialog->SendMessage(WM_NEXTDLGCTL, WPARAM(pControl->GetSafeHwnd()), TRUE));
}

void Gf_WarnAndFocusId(CWnd* pDialog, UINT nIDText, int nID)
{
    CString strText;
    if (!strText.LoadString(nIDText))
        return;
    Gf_WarnAndFocus(pDialog, strText, nID);
}

void Gf_CenterWindowOnScreen(CWnd* pWnd)
{
    static int s_cxScreen = 0;
    static int s_cyScreen = 0;
    if (pWnd == NULL || pWnd->GetSafeHwnd() == NULL)
        return;
    if (s_cxScreen == 0)
    {
        s_cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
        s_cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    }
    CRect rc;
    pWnd->GetWindowRect(&rc);
    pWnd->MoveWindow((s_cxScreen - rc.Width()) / 2, (s_cyScreen - rc.Height()) / 2, rc.Width(), rc.Height(), TRUE);
}
