#pragma once
// CMailSetDlg (template 105): the mail server, address, login and password of
// the alarm mails, as kept by the mail library in SendMail.ini of the user
// directory's Data\System folder. The dialog only shows and edits them: the
// alarm settings dialog hands the result to the library after OK.
#include "Dialog.h"

class CDataExchange;

// The folder of SendMail.ini (Data\System\ of the user directory), with its
// trailing backslash: what every caller gives CSendMail::SetIniPath.
CString Gf_GetSendMailFolder();

class CMailSetDlg : public CDialog
{
public:
    explicit CMailSetDlg(CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;

    CString m_strServer;   // 1876
    CString m_strUser;     // 1877
    CString m_strAddress;  // 1878
    CString m_strPassword; // 1879
    int m_nNeedLogin;      // 1002

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnNeedLoginClicked();
    void EnableLogin();

    DECLARE_MESSAGE_MAP()
};
