#pragma once
// The login dialog: site, user name (fund account), trading password and,
// for sites that want it, the identity password; remembers the user name
// on request, opens the keypad and the communication settings.
#include "CantrelIds.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "PasswordPadDlg.h"
#include "String.h"

class CLoginDlg : public CDialog
{
public:
    enum
    {
        IDD = IDD_LOGIN_DLG
    };

    explicit CLoginDlg(CWnd* pParent = NULL);
    ~CLoginDlg() override;

    // Refills the site list from the settings file.
    void FillServerCombo();
    // The two migrations of older settings files, run each time it opens.
    void MigrateOldConfig();
    void MigrateServerSections();
    // Empties the three texts (after the caller took them).
    void ForgetPasswords();

    CString m_strPassword;         // 1022
    CString m_strUserName;         // 1021
    CString m_strIdentityPassword; // 1216

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSiteChanged();
    afx_msg void OnCommSettings();
    afx_msg void OnPasswordPad();
    afx_msg void OnIdentityPad();

private:
    // The site list's count and the selected site's identity-password rule.
    BOOL SiteWantsIdentityPassword(int nSite) const;
    void WriteServerSelect();

    CComboBox m_cbSite;
    CPadButton m_btnPasswordPad;
    CPadButton m_btnIdentityPad;

    DECLARE_MESSAGE_MAP()
};

// The texts of the login dialog.
#define LOGIN_TEXT_ERROR_CAPTION "错误"
#define LOGIN_TEXT_NO_SITE       "服务器名为空"
#define LOGIN_TEXT_NO_USER       "资金帐号为空"
#define LOGIN_TEXT_NO_PASSWORD   "交易密码为空"
#define LOGIN_TEXT_NO_IDENTITY   "认证密码为空"
