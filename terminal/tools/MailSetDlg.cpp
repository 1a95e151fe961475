/*
 * Loads the mail settings from SendMail.ini and the mail library into members, and exchanges these
 * with the controls. OnInitDialog reads first, then fills the controls, then sets which of them
 * are enabled. The login check box governs the user and password fields, both at the start and at
 * each click.
 */
#include "MailSetDlg.h"

#include "AlarmIds.h"
#include "DataExchange.h"
#include "Profile.h"
#include "SendMail.h"
#include "UserDir.h"

namespace
{
// Texts of the settings are read up to 99 characters.
CString ReadInfo(const CString& strFile, LPCTSTR pszKey, LPCTSTR pszDefault)
{
    CString str = AfxGetProfileStringFromFile(strFile, "Info", pszKey, pszDefault);
    // Longer texts are cut, not refused: of 120 characters the first 99 stay.
    return str.GetLength() > 99 ? str.Left(99) : str;
}
}

CString Gf_GetSendMailFolder()
{
    return Gf_GetUserFilePath("Data\\System\\");
}

BEGIN_MESSAGE_MAP(CMailSetDlg, CDialog)
    ON_BN_CLICKED(IDC_MAIL_NEED_LOGIN, OnNeedLoginClicked)
END_MESSAGE_MAP()

CMailSetDlg::CMailSetDlg(CWnd* pParent) : CDialog(IDD_MAIL_SET, pParent), m_nNeedLogin(0) {}

BOOL CMailSetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString strFolder = Gf_GetSendMailFolder();
    const CString strFile = strFolder + "SendMail.ini";
    m_strServer = ReadInfo(strFile, "SmtpHost", "");
    m_strAddress = ReadInfo(strFile, "EMail", "");
    // The address serves as the default user name, so it has to be read before this line.
    m_strUser = ReadInfo(strFile, "User", m_strAddress);
    // Any nonzero value, such as 5, becomes 1, the checked state for DDX_Check.
    m_nNeedLogin = AfxGetProfileIntFromFile(strFile, "Info", "UseAuth", 0) != 0 ? 1 : 0;
    {
        // The library reads the password of the folder it was last given.
        CSendMail mail(NULL);
        mail.SetIniPath(strFolder.GetBuffer(strFolder.GetLength()));
        strFolder.ReleaseBuffer();
    }
    Gf_ReadMailPass(m_strPassword);
    // Must precede EnableLogin, which looks at the check box itself and not at m_nNeedLogin.
    UpdateData(FALSE);
    EnableLogin();
    return TRUE;
}

void CMailSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAIL_SERVER, m_strServer);
    DDX_Text(pDX, IDC_MAIL_USER, m_strUser);
    DDX_Text(pDX, IDC_MAIL_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_MAIL_PASSWORD, m_strPassword);
    DDX_Check(pDX, IDC_MAIL_NEED_LOGIN, m_nNeedLogin);
}

void CMailSetDlg::OnNeedLoginClicked()
{
    UpdateData(TRUE);
    EnableLogin();
}

void CMailSetDlg::EnableLogin()
{
    const BOOL bEnable = IsDlgButtonChecked(IDC_MAIL_NEED_LOGIN) == BST_CHECKED;
    if (CWnd* pUser = GetDlgItem(IDC_MAIL_USER))
        pUser->EnableWindow(bEnable);
    if (CWnd* pPassword = GetDlgItem(IDC_MAIL_PASSWORD))
        pPassword->EnableWindow(bEnable);
}
