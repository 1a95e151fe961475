/*
 * Runs the system's page setup dialog on m_psd and reads the chosen printer and margins back from
 * it. DoModal lets the modal seam answer first, then checks for a printer, sets hooks and owner,
 * and calls PageSetupDlgA. Meanwhile a per-thread pointer leads PaintHookProc to the object, whose
 * PreDrawPage and OnDrawPage a derived class can override. The object owns hDevMode and hDevNames
 * and frees them in its destructor.
 */
#include "PageSetupDialog.h"
#include "Dc.h"
#include "PrintDialog.h"
#include "PrintInfo.h"
#include <cstring>

namespace
{
thread_local CPageSetupDialog* t_pPaintDialog = nullptr;
}

IMPLEMENT_DYNAMIC(CPageSetupDialog, CCommonDialog)

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
    memset(&m_psd, 0, sizeof(m_psd));
    m_psd.lStructSize = sizeof(m_psd);
    // Both hook flags are added whatever the caller passes; clearing one in m_psd.Flags before
    // DoModal leaves that hook NULL.
    m_psd.Flags = dwFlags | PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGEPAINTHOOK;
}

CPageSetupDialog::~CPageSetupDialog()
{
    if (m_psd.hDevMode != NULL)
        ::GlobalFree(m_psd.hDevMode);
    if (m_psd.hDevNames != NULL)
        ::GlobalFree(m_psd.hDevNames);
}

INT_PTR CPageSetupDialog::DoModal()
{
    LPCTSTR lpszTemplate = (m_psd.Flags & PSD_ENABLEPAGESETUPTEMPLATE) ? m_psd.lpPageSetupTemplateName : NULL;
    INT_PTR nAnswer = IDCANCEL;
    if (AnswerBySeam(lpszTemplate, &nAnswer))
        return nAnswer;

    if (!AfxAnyPrinterInstalled())
    {
        AfxReportNoPrinter();
        return IDCANCEL;
    }
    if (lpszTemplate != NULL && m_psd.hInstance == NULL)
        m_psd.hInstance = TemplateInstance(lpszTemplate);
    m_psd.lpfnPageSetupHook =
        (m_psd.Flags & PSD_ENABLEPAGESETUPHOOK) ? reinterpret_cast<LPPAGESETUPHOOK>(&CCommonDialog::HookProc) : NULL;
    m_psd.lpfnPagePaintHook = (m_psd.Flags & PSD_ENABLEPAGEPAINTHOOK)
                                  ? reinterpret_cast<LPPAGEPAINTHOOK>(&CPageSetupDialog::PaintHookProc)
                                  : NULL;
    m_psd.hwndOwner = BeginSystemDialog();
    // PaintHookProc is static and its paint messages carry no object pointer, so this must be set
    // before the call.
    t_pPaintDialog = this;
    BOOL bResult = ::PageSetupDlgA(&m_psd);
    t_pPaintDialog = nullptr;
    EndSystemDialog();
    m_psd.hwndOwner = NULL;
    // PageSetupDlgA returns zero for a cancel and for an error alike, so both give IDCANCEL.
    return bResult ? IDOK : IDCANCEL;
}

void CPageSetupDialog::GetMargins(LPRECT lpRectMargins, LPRECT lpRectMinMargins) const
{
    if (lpRectMargins != NULL)
        *lpRectMargins = m_psd.rtMargin;
    if (lpRectMinMargins != NULL)
        *lpRectMinMargins = m_psd.rtMinMargin;
}

LPDEVMODEA CPageSetupDialog::GetDevMode() const
{
    return m_psd.hDevMode != NULL ? static_cast<LPDEVMODEA>(::GlobalLock(m_psd.hDevMode)) : NULL;
}

CString CPageSetupDialog::GetDriverName() const
{
    return AfxGetDevNamesText(m_psd.hDevNames, &DEVNAMES::wDriverOffset);
}

CString CPageSetupDialog::GetDeviceName() const
{
    return AfxGetDevNamesText(m_psd.hDevNames, &DEVNAMES::wDeviceOffset);
}

CString CPageSetupDialog::GetPortName() const
{
    return AfxGetDevNamesText(m_psd.hDevNames, &DEVNAMES::wOutputOffset);
}

HDC CPageSetupDialog::CreatePrinterDC()
{
    CPrintDialog dlg(TRUE);
    dlg.m_pd.hDevNames = m_psd.hDevNames;
    dlg.m_pd.hDevMode = m_psd.hDevMode;
    HDC hDC = dlg.CreatePrinterDC();
    // The handles were only lent to dlg. Clearing them before it is destroyed leaves m_psd their
    // one owner.
    dlg.m_pd.hDevNames = NULL;
    dlg.m_pd.hDevMode = NULL;
    return hDC;
}

UINT CPageSetupDialog::PreDrawPage(WORD, WORD, LPPAGESETUPDLGA)
{
    return 0;
}

UINT CPageSetupDialog::OnDrawPage(CDC*, UINT, LPRECT)
{
    return 0;
}

UINT_PTR CALLBACK CPageSetupDialog::PaintHookProc(HWND, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CPageSetupDialog* pDialog = t_pPaintDialog;
    if (pDialog == nullptr)
        return 0;
    if (nMsg == WM_PSD_PAGESETUPDLG)
        return pDialog->PreDrawPage(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<LPPAGESETUPDLGA>(lParam));
    // These messages have consecutive values, so the range test takes in each part of the sample
    // page. Here wParam is the DC and lParam the rectangle, while WM_PSD_PAGESETUPDLG packs paper
    // and flags into wParam.
    if (nMsg >= WM_PSD_FULLPAGERECT && nMsg <= WM_PSD_YAFULLPAGERECT)
    {
        CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        return pDialog->OnDrawPage(pDC, nMsg, reinterpret_cast<LPRECT>(lParam));
    }
    return 0;
}
