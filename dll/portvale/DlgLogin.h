#pragma once
// The login dialog: server, user name and password, an optional HTTP proxy,
// and the choice to log in, to work offline or to cancel.
#include "Button.h"
#include "CJFlatComboBox.h"
#include "Dialog.h"
#include "GdiObject.h"
#include "IconButton.h"
#include "MyButton.h"
#include "PortvaleDefs.h"
#include "VersionInfo.h"
#include "XPEdit.h"

// DoModal results besides IDOK (log in) and IDCANCEL.
#define LOGIN_RESULT_OFFLINE 5

class PORTVALE_API CDlgLogin : public CDialog
{
public:
    explicit CDlgLogin(CWnd* pParent = NULL);
    virtual ~CDlgLogin();

    void SetVersion(VERSION_INFO version);
    void SetAnonymous(int bAnonymous) { m_bAnonymous = bAnonymous; }
    // The user's own settings file; empty when the user name is not a single
    // valid file-name part (such a name has no file of its own).
    CString GetUserIniPath();
    // The per-user file when it exists, else the system file.
    CString GetSettingsFile();
    // 1 expanded, 0 collapsed; nothing happens when already so.
    void SetExpanded(int nExpanded);

    CString m_strTrueServer;
    int m_nProxyPort;
    BOOL m_bShowMessage;
    CString m_strMessage;
    CIconButton m_btnLogin;
    CIconButton m_btnOffline;
    CIconButton m_btnWarning;
    CIconButton m_btnExpand;
    CIconButton m_btnCancel;
    CXPEdit m_edtPassword;
    CXPEdit m_edtUser;
    CXPEdit m_edtProxyServer;
    CCJFlatComboBox m_cboServer;
    CMyCheckButton m_chkSavePwd;
    CButton m_chkUseProxy;
    CString m_strServer;
    CString m_strUser;
    CString m_strPassword;
    CString m_strProxyServer;
    BOOL m_bUseProxy;
    CXPEdit m_edtProxyPort;
    CString m_strProxyPort;
    int m_nPort;
    CString m_strVersion;
    SIZE* m_pFullSize;
    int m_nExpanded;
    CBrush m_brBack;
    CBrush m_brMessage;
    BOOL m_bAnonymous;
    COLORREF m_crMessage;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    // Log in (IDOK) and work offline share these steps.
    void SaveAndEnd(int nResult);
    void SetPasswordEnabled(BOOL bEnabled);

    afx_msg void OnLogin();
    afx_msg void OnOffline();
    afx_msg void OnWarning();
    afx_msg void OnExpand();
    afx_msg void OnCancelButton();
    afx_msg void OnSavePwd();
    afx_msg void OnUserChange();
    afx_msg void OnServerChange();
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Set while the dialog fills its own controls: their change
    // notifications are not the user's.
    BOOL m_bFilling;
};
