#pragma once
// The login library's windows as the session object reaches them. The windows
// themselves are installed by the library's window code (or a test's recording
// fake) with Gf_SetLoginWindows. With none installed the login dialog counts as
// cancelled and there is no progress window and no notice.
#include "PortvaleDefs.h"
#include "String.h"
#include "VersionInfo.h"

class CWnd;

// Results of the login dialog.
const int LOGIN_DIALOG_OK = 1;
const int LOGIN_DIALOG_CANCEL = 2;
const int LOGIN_DIALOG_OFFLINE = 5;

// What the login dialog gives back when it ends.
struct LOGIN_DIALOG_ANSWER
{
    CString m_strUser;
    CString m_strServer;
    CString m_strPassword;
    int m_bUseProxy = 0;
    CString m_strProxyServer;
    CString m_strTrueServer;
};

class PORTVALE_API ILoginWindows
{
public:
    virtual ~ILoginWindows();
    // Copies the whole system data directory (strSourceDir, with every
    // subdirectory) into a new user's Data directory (strDestDir), showing the
    // user-data copy dialog: 1 copied; 2 failed (the user directory removed).
    virtual int CopyUserData(const CString& strDestDir, const CString& strSourceDir) = 0;

    // The login dialog of one LoginServer call: made with the program's
    // version and the anonymous flag, destroyed at every exit of the call.
    virtual void CreateLoginDialog(const VERSION_INFO& version, int bAnonymous) = 0;
    // The message the dialog shows next time it runs (m_bShowMessage, m_strMessage).
    virtual void SetLoginDialogMessage(const CString& strMessage) = 0;
    // Runs the dialog modally with m_nExpanded set to -1 first: LOGIN_DIALOG_OK
    // (answer filled), LOGIN_DIALOG_OFFLINE (the user filled) or anything else
    // for a cancel.
    virtual int RunLoginDialog(LOGIN_DIALOG_ANSWER& answer) = 0;
    virtual void DestroyLoginDialog() = 0;

    // The progress window (g_EmpetyDlg): 1 while its window exists.
    virtual int HasProgressWindow() = 0;
    // Makes its window from its template, hidden, without owner.
    virtual void CreateProgressWindow() = 0;
    // Shows it for a login: captured mouse, centred, topmost, repainted, the
    // bar's range 0-100 and strText as the window text.
    virtual void ShowProgressWindow(const CString& strText) = 0;
    // Writes a text into its bar.
    virtual void SetProgressText(const CString& strText) = 0;
    virtual void HideProgressWindow() = 0;
    // The window the login's requests notify (NULL when there is none).
    virtual CWnd* GetProgressWindow() = 0;

    // Shows the server notice dialog modally on the user settings file.
    virtual void ShowNotice(const CString& strIniFile, const CString& strNotice) = 0;
};

// Installs the windows (not owned; NULL: none) and returns the previous ones.
PORTVALE_API ILoginWindows* Gf_SetLoginWindows(ILoginWindows* pWindows);
PORTVALE_API ILoginWindows* Gf_GetLoginWindows();

class CDlgLogin;

// The library's own windows behind ILoginWindows: the login dialog, the
// progress window g_EmpetyDlg, the notice and the user-data copy. Installed
// when the library loads.
class PORTVALE_API CLoginWindows : public ILoginWindows
{
public:
    CLoginWindows();
    virtual ~CLoginWindows();

    int CopyUserData(const CString& strDestDir, const CString& strSourceDir) override;
    void CreateLoginDialog(const VERSION_INFO& version, int bAnonymous) override;
    void SetLoginDialogMessage(const CString& strMessage) override;
    int RunLoginDialog(LOGIN_DIALOG_ANSWER& answer) override;
    void DestroyLoginDialog() override;
    int HasProgressWindow() override;
    void CreateProgressWindow() override;
    void ShowProgressWindow(const CString& strText) override;
    void SetProgressText(const CString& strText) override;
    void HideProgressWindow() override;
    CWnd* GetProgressWindow() override;
    void ShowNotice(const CString& strIniFile, const CString& strNotice) override;

    // The dialog of the running login call (NULL outside one).
    CDlgLogin* GetLoginDialog() const { return m_pLoginDialog; }

private:
    CDlgLogin* m_pLoginDialog;
};

// The instance installed at load.
PORTVALE_API CLoginWindows* Gf_GetLibraryLoginWindows();
