/*
 * Lets the user choose a server site and its preferred server and edit the proxy settings, all
 * kept in the ini file. Sites are numbered sections starting at 1, with their count and the
 * selected number under Login; helpers translate between those numbers and the combo box entries.
 * Loading, adding, modifying and deleting end in FillSites, which reads the sites again and shows
 * the selected one. Deletions and the preferred server are written at once, while the proxy values
 * wait for OnOK. Handlers call UpdateData(TRUE) before they change members and UpdateData(FALSE)
 * to show them.
 */
#include "CommSetDlg.h"
#include "ProfileFile.h"

#include "ModalAnswerer.h"
#include "ServerSetDlg.h"
#include "SiteList.h"
#include "TradeConnect.h"
#include "TradeSettings.h"
#include "TradeUtil.h"
#include "UiHelpers.h"

namespace
{
// The keys of a site, in the order a delete moves them.
const char* const s_siteKeys[17] = {
    "ServerName",  "UseValidate", "ValidateUsePassword", "ValidateDefaultIP", "ValidateIP",  "ValidatePort",
    "ValidateDll", "FirstServer", "UseServer1",          "Server1IP",         "Server1Port", "UseServer2",
    "Server2IP",   "Server2Port", "UseServer3",          "Server3IP",         "Server3Port"};
}

// OnOK saves the password through this pointer, so the function can be exchanged. A replacement
// must return FALSE on failure, since OnOK relies on that to keep the dialog open.
BOOL (*CCommSetDlg::s_pfnWriteProxyPassword)(LPCTSTR pszPassword) = &Gf_WriteProxyPassword;

// clang-format off
BEGIN_MESSAGE_MAP(CCommSetDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_COMM_SITE, OnSiteChanged)
    ON_BN_CLICKED(IDC_COMM_ADD, OnAdd)
    ON_BN_CLICKED(IDC_COMM_MODIFY, OnModify)
    ON_BN_CLICKED(IDC_COMM_DELETE, OnDelete)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_COMM_FIRST1, IDC_COMM_FIRST3, OnFirstServer)
    ON_BN_CLICKED(IDC_COMM_PROXY_INUSE, OnProxyInUse)
END_MESSAGE_MAP()
// clang-format on

CCommSetDlg::CCommSetDlg(CWnd* pParent) : CDialog(IDD, pParent), m_nFirstServer(0) {}

// Covers the ways out that do not save, such as Cancel; after a successful OnOK the password has
// already been given up.
CCommSetDlg::~CCommSetDlg()
{
    Gf_ForgetSecret(m_strProxyPassword);
}

void CCommSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COMM_PROXY_INUSE, m_chkProxy);
    DDX_Control(pDX, IDC_COMM_SITE, m_cbSite);
    DDX_Control(pDX, IDC_COMM_USABLE3, m_chkUsable3);
    DDX_Control(pDX, IDC_COMM_USABLE1, m_chkUsable1);
    DDX_Control(pDX, IDC_COMM_USABLE2, m_chkUsable2);
    DDX_Text(pDX, IDC_COMM_PROXY_ADDRESS, m_strProxyAddress);
    DDX_Text(pDX, IDC_COMM_PROXY_PORT, m_strProxyPort);
    DDX_Text(pDX, IDC_COMM_PORT1, m_strPort1);
    DDX_Text(pDX, IDC_COMM_PORT2, m_strPort2);
    DDX_Text(pDX, IDC_COMM_PORT3, m_strPort3);
    DDX_Text(pDX, IDC_COMM_ADDRESS1, m_strAddress1);
    DDX_Text(pDX, IDC_COMM_ADDRESS2, m_strAddress2);
    DDX_Text(pDX, IDC_COMM_ADDRESS3, m_strAddress3);
    // The preferred server's radio buttons.
    if (pDX->m_bSaveAndValidate)
    {
        // The radio buttons are read by hand as an index from 0 to 2, which needs their three ids
        // to be consecutive. With none checked, the result lies outside the range and
        // m_nFirstServer keeps its value.
        const int nChecked = GetCheckedRadioButton(IDC_COMM_FIRST1, IDC_COMM_FIRST3);
        if (nChecked >= IDC_COMM_FIRST1 && nChecked <= IDC_COMM_FIRST3)
            m_nFirstServer = nChecked - IDC_COMM_FIRST1;
    }
    else
    {
        ShowFirstServer();
    }
    DDX_Text(pDX, IDC_COMM_PROXY_PASSWORD, m_strProxyPassword);
    DDX_Text(pDX, IDC_COMM_PROXY_USER, m_strProxyUserName);
}

// Checks one of the three buttons and clears the others. m_nFirstServer has to be 0 to 2, or the
// id falls outside the group.
void CCommSetDlg::ShowFirstServer()
{
    CheckRadioButton(IDC_COMM_FIRST1, IDC_COMM_FIRST3, IDC_COMM_FIRST1 + m_nFirstServer);
}

// Follows the check box as it stands on the screen, not the stored setting, so it has to run after
// each change of the box.
void CCommSetDlg::EnableProxyFields()
{
    const BOOL bInUse = m_chkProxy.GetCheck() == BST_CHECKED;
    const UINT ids[4] = {IDC_COMM_PROXY_ADDRESS, IDC_COMM_PROXY_PORT, IDC_COMM_PROXY_USER, IDC_COMM_PROXY_PASSWORD};
    for (UINT nID : ids)
        GetDlgItem(nID)->EnableWindow(bInUse);
}

BOOL CCommSetDlg::OnInitDialog()
{
    // 1.
    CDialog::OnInitDialog();
    // Comes after the base class call, which creates the controls and ties them to their members
    // through DoDataExchange.
    CantrelPlaceAtParentCorner(this, m_pParentWnd);
    // 2.
    m_strProxyAddress = Gf_ReadIniString("Login", "ProxyIP", "");
    // The texts read here go into members and become visible with the UpdateData(FALSE) at the end
    // of FillSites.
    m_strProxyPort = Gf_ReadIniString("Login", "ProxyPort", "1080");
    m_strProxyUserName = Gf_ReadIniString("Login", "ProxyUserName", "");
    CString strError;
    // A password that cannot be read is reported, but the dialog still opens so that the rest can
    // be edited.
    if (!Gf_ReadProxyPassword(m_strProxyPassword, &strError))
        AfxShowMessageBox(m_hWnd, strError, "错误", MB_OK | MB_ICONERROR);
    m_chkProxy.SetCheck(Gf_ReadIniInt("Login", "ProxyInuse", 0) != 0 ? BST_CHECKED : BST_UNCHECKED);
    EnableProxyFields();
    // 3. and 4.
    FillSites();
    return TRUE;
}

// Reads the site list from the ini file again, so it also serves after an add, a modify or a
// delete.
void CCommSetDlg::FillSites()
{
    const int nCount = Gf_ReadSiteCount();
    Gf_FillSiteList(m_cbSite, nCount);
    if (nCount > 0 && m_cbSite.GetCount() > 0)
    {
        // ServerSelect holds a site number, not a position in the combo box, so it is translated
        // to an entry for the selection and back for ShowSite.
        const int nSelect = Gf_EntryOfSite(m_cbSite, Gf_ReadIniInt("Login", "ServerSelect", 1));
        m_cbSite.SetCurSel(nSelect);
        ShowSite(Gf_SiteOfEntry(m_cbSite, nSelect));
    }
    else
    {
        ShowNoSite();
    }
    UpdateData(FALSE);
}

// The addresses and ports go into members but the check boxes are set directly, so the caller has
// to follow with UpdateData(FALSE) to show everything.
void CCommSetDlg::ShowSite(int nSite)
{
    const CString strSection = Gf_SiteSection(nSite);
    m_strAddress1 = Gf_ReadIniString(strSection, "Server1IP", "");
    m_strAddress2 = Gf_ReadIniString(strSection, "Server2IP", "");
    m_strAddress3 = Gf_ReadIniString(strSection, "Server3IP", "");
    m_strPort1 = Gf_ReadIniString(strSection, "Server1Port", "");
    m_strPort2 = Gf_ReadIniString(strSection, "Server2Port", "");
    m_strPort3 = Gf_ReadIniString(strSection, "Server3Port", "");
    m_chkUsable1.SetCheck(Gf_ReadIniInt(strSection, "UseServer1", 0) != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_chkUsable2.SetCheck(Gf_ReadIniInt(strSection, "UseServer2", 0) != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_chkUsable3.SetCheck(Gf_ReadIniInt(strSection, "UseServer3", 0) != 0 ? BST_CHECKED : BST_UNCHECKED);
    int nFirst = Gf_ReadIniInt(strSection, "FirstServer", 0);
    // The file counts the preferred server from 1 to 3 and the member from 0 to 2. A missing value
    // or 0 becomes 1 and gives index 0; a stored 7 becomes 3 and gives index 2.
    if (nFirst < 1)
        nFirst = 1;
    if (nFirst > 3)
        nFirst = 3;
    m_nFirstServer = nFirst - 1;
}

// Clears the same values that ShowSite sets, so nothing of a deleted site stays behind. Here too
// the caller has to call UpdateData(FALSE).
void CCommSetDlg::ShowNoSite()
{
    m_strAddress1.Empty();
    m_strAddress2.Empty();
    m_strAddress3.Empty();
    m_strPort1.Empty();
    m_strPort2.Empty();
    m_strPort3.Empty();
    m_chkUsable1.SetCheck(BST_UNCHECKED);
    m_chkUsable2.SetCheck(BST_UNCHECKED);
    m_chkUsable3.SetCheck(BST_UNCHECKED);
    m_nFirstServer = 0;
}

void CCommSetDlg::OnSiteChanged()
{
    const int nSelected = m_cbSite.GetCurSel();
    if (nSelected < 0)
        return;
    // UpdateData(FALSE) below rewrites all the bound fields, so proxy entries typed but not yet
    // saved must be taken into the members first. The site's own fields are then replaced by
    // ShowSite.
    UpdateData(TRUE);
    ShowSite(Gf_SiteOfEntry(m_cbSite, nSelected));
    UpdateData(FALSE);
}

void CCommSetDlg::OnAdd()
{
    if (Gf_ReadSiteCount() >= MAX_SITES)
    {
        CString strText;
        strText.Format(COMMSET_TEXT_TOO_MANY, MAX_SITES);
        AfxShowMessageBox(m_hWnd, strText, "信息", MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Keeps typed proxy entries, since FillSites ends by writing the members back to the fields.
    UpdateData(TRUE);
    CServerSetDlg dlg(this);
    dlg.m_nMode = CServerSetDlg::MODE_ADD;
    if (dlg.DoModal() == IDOK)
        FillSites();
}

void CCommSetDlg::OnModify()
{
    const int nSelected = m_cbSite.GetCurSel();
    if (nSelected < 0)
        return;
    UpdateData(TRUE);
    // The selected site is stored before the dialog opens, because the dialog object is given
    // nothing but its mode. FillSites then selects the same site again afterwards.
    Gf_WriteIniInt("Login", "ServerSelect", Gf_SiteOfEntry(m_cbSite, nSelected));
    CServerSetDlg dlg(this);
    dlg.m_nMode = CServerSetDlg::MODE_MODIFY;
    if (dlg.DoModal() == IDOK)
        FillSites();
}

void CCommSetDlg::OnDelete()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    const int a = m_cbSite.GetCurSel();
    if (a < 0 || m_cbSite.GetCount() <= 0)
        return;
    UpdateData(TRUE);
    const int nCount = Gf_ReadSiteCount();
    // The combo position is turned into the site number, because the sections below are addressed
    // by number.
    const int nSite = Gf_SiteOfEntry(m_cbSite, a);
    // 1.
    CString strQuestion;
    strQuestion.Format(COMMSET_TEXT_DELETE, (LPCTSTR)Gf_ReadIniString(Gf_SiteSection(nSite), "ServerName", ""));
    if (AfxShowMessageBox(m_hWnd, strQuestion, "确认", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // 2. The sites after it move up by one.
    for (int k = nSite; k < nCount; k++)
    {
        const CString strTo = Gf_SiteSection(k);
        const CString strFrom = Gf_SiteSection(k + 1);
        for (const char* pszKey : s_siteKeys)
        {
            // The default is what gets written when the following section lacks the key, so the
            // target does not keep the deleted site's value.
            const char* pszDefault = "";
            if (strcmp(pszKey, "ValidateUsePassword") == 0 || strcmp(pszKey, "ValidateDefaultIP") == 0)
                pszDefault = "0";
            else if (strcmp(pszKey, "FirstServer") == 0)
                pszDefault = "1";
            Gf_WriteIniString(strTo, pszKey, Gf_ReadIniString(strFrom, pszKey, pszDefault));
        }
    }
    // 3. The last section goes.
    if (nCount >= 1)
    {
        const CString strLast = Gf_SiteSection(nCount);
        for (const char* pszKey : s_siteKeys)
            Gf_WriteIniString(strLast, pszKey, nullptr);
        Gf_WriteIniString(strLast, nullptr, nullptr);
    }
    // 4.
    const int nLeft = nCount > 0 ? nCount - 1 : 0;
    // The count and the selection have to match the moved sections. Numbers have shifted, so the
    // selection returns to site 1, or to 0 when no site is left.
    Gf_WriteIniInt("Login", "ServerCount", nLeft);
    Gf_WriteIniString("Login", "ServerSelect", nLeft > 0 ? "1" : "0");
    // 5.
    if (nLeft == 0)
    {
        m_cbSite.ResetContent();
        ShowNoSite();
        UpdateData(FALSE);
    }
    else
    {
        FillSites();
    }
}

// Handles a click on one of the three preferred-server buttons. A server whose box is not checked
// is refused with a message, another one is chosen in its place, and the result is stored at once
// for the selected site.
void CCommSetDlg::OnFirstServer(UINT nID)
{
    const int k = (int)(nID - IDC_COMM_FIRST1); // 0 to 2
    const int nSelected = m_cbSite.GetCurSel();
    CButton* usable[3] = {&m_chkUsable1, &m_chkUsable2, &m_chkUsable3};
    UpdateData(TRUE);
    // 1. and 2.
    int nChosen = k;
    if (usable[k]->GetCheck() != BST_CHECKED)
    {
        CString strText;
        strText.Format(COMMSET_TEXT_DISABLED, k + 1);
        AfxShowMessageBox(m_hWnd, strText, "提醒", MB_OK | MB_ICONINFORMATION);
        // Each row lists the other two servers in ascending order. The first is taken if its box
        // is checked, otherwise the second: a click on server 2 with server 1 unchecked ends at
        // server 3.
        static const int s_fallback[3][2] = {{1, 2}, {0, 2}, {0, 1}};
        nChosen = usable[s_fallback[k][0]]->GetCheck() == BST_CHECKED ? s_fallback[k][0] : s_fallback[k][1];
    }
    // 3.
    m_nFirstServer = nChosen;
    // The button has to be moved before the next UpdateData(TRUE), which reads the index back from
    // the buttons and would otherwise bring back the one that was clicked.
    ShowFirstServer();
    UpdateData(TRUE);
    // Without a selected site there is no section to write into.
    if (nSelected < 0)
        return;
    // Stored as 1 to 3, the range ShowSite expects, hence the added 1.
    Gf_WriteIniInt(Gf_SiteSection(Gf_SiteOfEntry(m_cbSite, nSelected)), "FirstServer", m_nFirstServer + 1);
}

void CCommSetDlg::OnProxyInUse()
{
    EnableProxyFields();
}

void CCommSetDlg::OnOK()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    // Only the OK button itself: Enter in a field does nothing.
    if (!CantrelIsOkFocused(this))
        return;
    // 1.
    if (!UpdateData(TRUE))
        return;
    const int nSelected = m_cbSite.GetCurSel();
    // 0 stands for no selected site; real site numbers start at 1.
    Gf_WriteIniInt("Login", "ServerSelect", nSelected < 0 ? 0 : Gf_SiteOfEntry(m_cbSite, nSelected));
    // 2.
    const BOOL bInUse = m_chkProxy.GetCheck() == BST_CHECKED;
    // An address and a port are required just when the proxy is switched on.
    if (bInUse && m_strProxyAddress.IsEmpty())
    {
        AfxShowMessageBox(m_hWnd, COMMSET_TEXT_NO_PROXY_IP, "错误", MB_OK | MB_ICONERROR);
        return;
    }
    if (bInUse && m_strProxyPort.IsEmpty())
    {
        AfxShowMessageBox(m_hWnd, COMMSET_TEXT_NO_PROXY_PORT, "错误", MB_OK | MB_ICONERROR);
        return;
    }
    // The port is saved even with the proxy off, so any text in it has to be a valid port; an
    // empty one passes.
    if (!m_strProxyPort.IsEmpty() && !Gf_IsPortText(m_strProxyPort))
    {
        AfxShowMessageBox(m_hWnd, "代理服务器" TRADE_TEXT_PORT_RANGE, "错误", MB_OK | MB_ICONERROR);
        return;
    }
    // 3. The password first: one that cannot be protected is not dropped silently.
    if (!s_pfnWriteProxyPassword(m_strProxyPassword))
    {
        // The dialog stays open and the other proxy keys are not written, so new proxy values are
        // not stored beside an unsaved password.
        AfxShowMessageBox(m_hWnd, COMMSET_TEXT_PASSWORD_UNSAVED, "错误", MB_OK | MB_ICONERROR);
        return;
    }
    Gf_WriteIniString("Login", "ProxyInuse", bInUse ? "1" : "0");
    Gf_WriteIniString("Login", "ProxyIP", m_strProxyAddress);
    Gf_WriteIniString("Login", "ProxyPort", m_strProxyPort);
    Gf_WriteIniString("Login", "ProxyUserName", m_strProxyUserName);
    // The password has been written, so the member no longer needs to hold it.
    Gf_ForgetSecret(m_strProxyPassword);
    // Ends the dialog directly: CDialog::OnOK would call UpdateData(TRUE) once more and read the
    // password back from its field into the member.
    EndDialog(IDOK);
}
