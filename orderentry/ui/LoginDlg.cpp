/*
 * Collects the site, user name and passwords of a login, checks them, and leaves them in the
 * members for the caller. The [Login] ServerSelect key carries the site choice: the handlers write
 * it, and FillServerCombo reads it back when it rebuilds the list, as does the communication
 * settings dialog. FillServerCombo also enables the identity password controls to suit the chosen
 * site, and OnPasswordPad relies on that state to choose the next focus. OnOK saves the remembered
 * name and sets the account in g_ConnectSettings.
 */
#include "LoginDlg.h"
#include "ProfileFile.h"

#include "CantrelGlobals.h"
#include "CommSetDlg.h"
#include "ModalAnswerer.h"
#include "SiteList.h"
#include "TradeSettings.h"
#include "TradeUtil.h"
#include "UiHelpers.h"


// clang-format off
BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_LOGIN_SITE, OnSiteChanged)
    ON_BN_CLICKED(IDC_LOGIN_COMMSET, OnCommSettings)
    ON_BN_CLICKED(IDC_LOGIN_PASSWORD_PAD, OnPasswordPad)
    ON_BN_CLICKED(IDC_LOGIN_IDENTITY_PAD, OnIdentityPad)
END_MESSAGE_MAP()
// clang-format on

CLoginDlg::CLoginDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CLoginDlg::~CLoginDlg()
{
    // Covers the paths on which the caller did not call ForgetPasswords itself, such as a
    // cancelled login.
    ForgetPasswords();
}

// Handles the two passwords; m_strUserName keeps its text.
void CLoginDlg::ForgetPasswords()
{
    Gf_ForgetSecret(m_strPassword);
    Gf_ForgetSecret(m_strIdentityPassword);
}

void CLoginDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOGIN_SITE, m_cbSite);
    DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_LOGIN_USER, m_strUserName);
    DDX_Text(pDX, IDC_LOGIN_IDENTITY, m_strIdentityPassword);
}

void CLoginDlg::MigrateOldConfig()
{
    Gf_MigrateOldConfig();
}

void CLoginDlg::MigrateServerSections()
{
    Gf_MigrateServerSections();
}

BOOL CLoginDlg::SiteWantsIdentityPassword(int nSite) const
{
    const CString strSection = Gf_SiteSection(nSite);
    // Both keys must be non-zero, and a missing key counts as 0: UseValidate=1 with
    // ValidateUsePassword=0 asks for no identity password.
    return Gf_ReadIniInt(strSection, "UseValidate", 0) != 0 && Gf_ReadIniInt(strSection, "ValidateUsePassword", 0) != 0;
}

BOOL CLoginDlg::OnInitDialog()
{
    // 1.
    CDialog::OnInitDialog();
    // Both migrations come before FillServerCombo and the reads below, so that these see the
    // settings in their migrated form. The base call above has already attached m_cbSite, which
    // FillServerCombo needs.
    MigrateOldConfig();
    MigrateServerSections();
    FillServerCombo();
    // 2.
    if (Gf_ReadIniInt("Login", "SaveName", 0) != 0)
    {
        CheckDlgButton(IDC_LOGIN_SAVENAME, BST_CHECKED);
        m_strUserName = Gf_ReadIniString("Login", "LoginName");
    }
    else
    {
        CheckDlgButton(IDC_LOGIN_SAVENAME, BST_UNCHECKED);
        m_strUserName.Empty();
    }
    SendDlgItemMessage(IDC_LOGIN_PASSWORD, EM_LIMITTEXT, CPasswordPadDlg::MAX_TEXT, 0);
    // Moves the user name chosen above into its field, so it has to come after both branches.
    UpdateData(FALSE);
    // 3.
    m_btnPasswordPad.SubclassDlgItem(IDC_LOGIN_PASSWORD_PAD, this);
    m_btnPasswordPad.SetButtonStyle(BS_OWNERDRAW, TRUE);
    m_btnIdentityPad.SubclassDlgItem(IDC_LOGIN_IDENTITY_PAD, this);
    m_btnIdentityPad.SetButtonStyle(BS_OWNERDRAW, TRUE);
    return TRUE;
}

void CLoginDlg::FillServerCombo()
{
    // 1.
    GetDlgItem(IDC_LOGIN_IDENTITY)->EnableWindow(FALSE);
    // Both identity controls start disabled, so a return without sites, or a site that does not
    // want the password, leaves them that way.
    GetDlgItem(IDC_LOGIN_IDENTITY_PAD)->EnableWindow(FALSE);
    // 2.
    const int n = Gf_ReadSiteCount();
    if (n <= 0)
        return;
    // 3.
    Gf_FillSiteList(m_cbSite, n);
    // 4. The entry of the site chosen last (the list holds the sites the file has).
    const int s = Gf_EntryOfSite(m_cbSite, Gf_ReadIniInt("Login", "ServerSelect", 1));
    // Selecting from code sends no CBN_SELCHANGE, so this does not lead back into OnSiteChanged,
    // which calls this method.
    m_cbSite.SetCurSel(s);
    // 5.
    if (SiteWantsIdentityPassword(Gf_SiteOfEntry(m_cbSite, s)))
    {
        GetDlgItem(IDC_LOGIN_IDENTITY)->EnableWindow(TRUE);
        GetDlgItem(IDC_LOGIN_IDENTITY_PAD)->EnableWindow(TRUE);
    }
}

void CLoginDlg::OnSiteChanged()
{
    const int nSelected = m_cbSite.GetCurSel();
    if (nSelected < 0)
        return;
    // Stored before the refill, because FillServerCombo takes its selection from this key; in the
    // other order the list would jump back to the previous site.
    Gf_WriteIniInt("Login", "ServerSelect", Gf_SiteOfEntry(m_cbSite, nSelected));
    FillServerCombo();
}

void CLoginDlg::OnCommSettings()
{
    const int nSelected = m_cbSite.GetCurSel();
    // Lets the settings dialog open on the site selected here. Without a selection the stored
    // value stays as it is.
    if (m_cbSite.GetCount() > 0 && nSelected >= 0)
        Gf_WriteIniInt("Login", "ServerSelect", Gf_SiteOfEntry(m_cbSite, nSelected));
    CCommSetDlg dlg(this);
    // The settings dialog can add, delete or change sites, so any result but cancel rebuilds the
    // list and the state of the identity field.
    if (dlg.DoModal() != IDCANCEL)
        FillServerCombo();
}

void CLoginDlg::OnPasswordPad()
{
    CPasswordPadDlg pad(0, this);
    const INT_PTR nResult = pad.DoModal();
    if (nResult != IDOK)
    {
        // After a pad that was not confirmed the focus goes to the cancel button, not to the next
        // input.
        GotoDlgCtrl(GetDlgItem(IDCANCEL));
        return;
    }
    // With a site that wants the identity password, that field comes next.
    const int nSelected = m_cbSite.GetCurSel();
    CWnd* pIdentity = GetDlgItem(IDC_LOGIN_IDENTITY);
    // The enabled state stands for the site's rule as FillServerCombo last applied it, which saves
    // reading the settings again.
    if (nSelected >= 0 && pIdentity->IsWindowEnabled())
        GotoDlgCtrl(pIdentity);
    else
        GotoDlgCtrl(GetDlgItem(IDOK));
}

void CLoginDlg::OnIdentityPad()
{
    CPasswordPadDlg pad(1, this);
    const INT_PTR nResult = pad.DoModal();
    // The identity password is the last input, so a confirmed pad leads straight to the OK button.
    GotoDlgCtrl(GetDlgItem(nResult == IDOK ? IDOK : IDCANCEL));
}

void CLoginDlg::WriteServerSelect()
{
    // The selected site, the first without a selection, 0 without sites.
    const int nSelect = m_cbSite.GetCurSel();
    Gf_WriteIniInt("Login", "ServerSelect", Gf_SiteOfEntry(m_cbSite, nSelect < 0 ? 0 : nSelect));
}

void CLoginDlg::OnOK()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    // 1. Enter in a field moves on to the next one.
    if (!CantrelIsOkFocused(this))
    {
        // Since Enter triggers OnOK from any field, the login goes on only when the OK button
        // itself has the focus.
        NextDlgCtrl();
        return;
    }
    // 2.
    if (!UpdateData(TRUE))
        return;
    // Needs no member texts, just the combo's selection, and comes before the checks that may
    // return.
    WriteServerSelect();
    // 3.
    const UINT nBox = MB_OK | MB_ICONERROR;
    const int nSelected = m_cbSite.GetCurSel();
    if (m_cbSite.GetCount() <= 0)
    {
        AfxShowMessageBox(m_hWnd, LOGIN_TEXT_NO_SITE, LOGIN_TEXT_ERROR_CAPTION, nBox);
        return;
    }
    if (m_strUserName.IsEmpty())
    {
        AfxShowMessageBox(m_hWnd, LOGIN_TEXT_NO_USER, LOGIN_TEXT_ERROR_CAPTION, nBox);
        return;
    }
    if (m_strPassword.IsEmpty())
    {
        AfxShowMessageBox(m_hWnd, LOGIN_TEXT_NO_PASSWORD, LOGIN_TEXT_ERROR_CAPTION, nBox);
        return;
    }
    // Checked last and only for a site that asks for it; for other sites an empty identity
    // password passes.
    if (nSelected >= 0 && SiteWantsIdentityPassword(Gf_SiteOfEntry(m_cbSite, nSelected)) &&
        m_strIdentityPassword.IsEmpty())
    {
        AfxShowMessageBox(m_hWnd, LOGIN_TEXT_NO_IDENTITY, LOGIN_TEXT_ERROR_CAPTION, nBox);
        return;
    }
    // 4.
    if (IsDlgButtonChecked(IDC_LOGIN_SAVENAME))
    {
        Gf_WriteIniString("Login", "SaveName", "1");
        Gf_WriteIniString("Login", "LoginName", m_strUserName);
    }
    else
    {
        Gf_WriteIniString("Login", "SaveName", "0");
        // Clears a name remembered earlier, so that it does not stay in the settings once the box
        // is unticked.
        Gf_WriteIniString("Login", "LoginName", "");
    }
    // 5. The caller takes the three texts.
    g_ConnectSettings.m_strAccount = m_strUserName;
    // The fields were already read by UpdateData above, so the dialog is closed directly instead
    // of through CDialog::OnOK, which would read them again.
    EndDialog(IDOK);
}
