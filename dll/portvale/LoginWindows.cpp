/*
 * Connects the login code to its windows through one replaceable ILoginWindows pointer and
 * supplies the library's own implementation of it. A login makes the dialog object, runs it as
 * often as attempts fail, copies each answer out and destroys it at the end. The progress window
 * is the global g_EmpetyDlg, whose window may or may not exist, so the methods test its handle
 * before they touch it. Showing it takes the mouse capture, and hiding it gives the capture back.
 */
#include "LoginWindows.h"

namespace
{
// Set and read on the user-interface thread only.
ILoginWindows* g_pLoginWindows = NULL;
}

ILoginWindows::~ILoginWindows() {}

ILoginWindows* Gf_SetLoginWindows(ILoginWindows* pWindows)
{
    // The old pointer is returned so that a caller can put it back afterwards.
    ILoginWindows* pPrevious = g_pLoginWindows;
    g_pLoginWindows = pWindows;
    return pPrevious;
}

ILoginWindows* Gf_GetLoginWindows()
{
    return g_pLoginWindows;
}

#include "DlgCopyUserData.h"
#include "DlgLogin.h"
#include "DlgShowNotice.h"
#include "EmpetyDialog.h"
#include "PortvaleIds.h"

namespace
{
CLoginWindows g_libraryLoginWindows;
}

CLoginWindows* Gf_GetLibraryLoginWindows()
{
    return &g_libraryLoginWindows;
}

CLoginWindows::CLoginWindows() : m_pLoginDialog(NULL) {}

CLoginWindows::~CLoginWindows()
{
    delete m_pLoginDialog;
}

int CLoginWindows::CopyUserData(const CString& strDestDir, const CString& strSourceDir)
{
    CDlgCopyUserData dlg;
    dlg.SetPath(strDestDir, strSourceDir);
    INT_PTR nResult = dlg.DoModal();
    // DoModal returns another value, such as -1, when the dialog could not be made; that case
    // falls through to the copy without a window.
    if (nResult == IDOK || nResult == IDCANCEL)
        return (int)nResult;
    // No window could be made: the copy runs without one.
    if (Gf_CopyDirectory(NULL, strDestDir, strSourceDir) == 1)
        return IDOK;
    // A failed copy must not leave a half-filled user directory behind. An empty name means there
    // is nothing to remove.
    CString strUserDir = CDlgCopyUserData::UserDirToRemove(strDestDir);
    if (!strUserDir.IsEmpty())
        CDlgCopyUserData::DeleteDirectory(strUserDir);
    // IDOK and IDCANCEL are 1 and 2, the copied and failed results the interface promises.
    return IDCANCEL;
}

void CLoginWindows::CreateLoginDialog(const VERSION_INFO& version, int bAnonymous)
{
    // A dialog left from an earlier call is replaced, not reused.
    delete m_pLoginDialog;
    m_pLoginDialog = new CDlgLogin;
    m_pLoginDialog->SetVersion(version);
    m_pLoginDialog->SetAnonymous(bAnonymous);
}

void CLoginWindows::SetLoginDialogMessage(const CString& strMessage)
{
    if (m_pLoginDialog == NULL)
        return;
    // Kept in the dialog object, which outlives each modal run, so the text is there when the next
    // attempt shows it.
    m_pLoginDialog->m_bShowMessage = TRUE;
    m_pLoginDialog->m_strMessage = strMessage;
}

int CLoginWindows::RunLoginDialog(LOGIN_DIALOG_ANSWER& answer)
{
    if (m_pLoginDialog == NULL)
        return LOGIN_DIALOG_CANCEL;
    m_pLoginDialog->m_nExpanded = -1;
    int nResult = (int)m_pLoginDialog->DoModal();
    // With other results answer stays as the caller made it.
    if (nResult == LOGIN_DIALOG_OK || nResult == LOGIN_DIALOG_OFFLINE)
    {
        answer.m_strUser = m_pLoginDialog->m_strUser;
        answer.m_strServer = m_pLoginDialog->m_strServer;
        answer.m_strPassword = m_pLoginDialog->m_strPassword;
        answer.m_bUseProxy = m_pLoginDialog->m_bUseProxy;
        answer.m_strProxyServer = m_pLoginDialog->m_strProxyServer;
        answer.m_strTrueServer = m_pLoginDialog->m_strTrueServer;
    }
    return nResult;
}

void CLoginWindows::DestroyLoginDialog()
{
    delete m_pLoginDialog;
    m_pLoginDialog = NULL;
}

int CLoginWindows::HasProgressWindow()
{
    return g_EmpetyDlg.GetSafeHwnd() != NULL;
}

void CLoginWindows::CreateProgressWindow()
{
    // The test makes a second call harmless: an object that already has a window cannot be given
    // another.
    if (g_EmpetyDlg.GetSafeHwnd() == NULL)
        g_EmpetyDlg.Create(IDD_EMPETY_DIALOG, NULL);
}

void CLoginWindows::ShowProgressWindow(const CString& strText)
{
    if (g_EmpetyDlg.GetSafeHwnd() == NULL)
        return;
    g_EmpetyDlg.ShowWindow(SW_SHOW);
    g_EmpetyDlg.SetCapture();
    g_EmpetyDlg.CenterWindow();
    // The zeros for place and size are ignored because of the two flags, so the window stays
    // centred and only becomes topmost.
    g_EmpetyDlg.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Paints at once instead of waiting for the message loop.
    g_EmpetyDlg.UpdateWindow();
    if (g_EmpetyDlg.m_progress.GetSafeHwnd() != NULL)
    {
        g_EmpetyDlg.m_progress.SetRange(0, 100);
        g_EmpetyDlg.m_progress.SetWindowText(strText);
    }
    // The text is shown on the bar as well, so the user sees what runs.
    g_EmpetyDlg.SetProgressBarText(strText);
}

void CLoginWindows::SetProgressText(const CString& strText)
{
    if (g_EmpetyDlg.GetSafeHwnd() != NULL)
        g_EmpetyDlg.SetProgressBarText(strText);
}

void CLoginWindows::HideProgressWindow()
{
    if (g_EmpetyDlg.GetSafeHwnd() == NULL)
        return;
    // The capture taken when it was shown goes with it, so the login dialog
    // shown next takes the clicks.
    if (::GetCapture() == g_EmpetyDlg.GetSafeHwnd())
        ::ReleaseCapture();
    g_EmpetyDlg.ShowWindow(SW_HIDE);
}

CWnd* CLoginWindows::GetProgressWindow()
{
    // Points to the global object; the caller must not delete it.
    return g_EmpetyDlg.GetSafeHwnd() != NULL ? &g_EmpetyDlg : NULL;
}

void CLoginWindows::ShowNotice(const CString& strIniFile, const CString& strNotice)
{
    CDlgShowNotice dlg;
    dlg.SetIniFile(strIniFile);
    dlg.m_strNotice = strNotice;
    dlg.DoModal();
}
