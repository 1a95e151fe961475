/*
 * Runs four settings dialogs, which take their starting values from the application profile or
 * from setters. The helpers at the top stand between the dialogs and the CWinApp object and fall
 * back to the given default when there is none. The transfer mode and proxy dialogs write the
 * profile themselves in OnOK, while the trading program and tab colour dialogs leave the result in
 * their members for the caller to fetch. Transfer mode also changes the global g_bHisDataAsync, so
 * that choice takes effect outside the profile too.
 */
#include "OptionsDlgs.h"
#include "ColorDialog.h"
#include "DataExchange.h"
#include "FileDialog.h"
#include "GraphDataMgr.h"
#include "WinApp.h"

#include "OptionsIds.h"

#include <string.h>

namespace
{
// The spelling is part of the stored settings: the frame writes under the same name, and a
// corrected one would no longer find the saved path.
const char SECTION_EXCHANGE_SYSTEM[] = "ExchangSystem";
const char KEY_FILE_NAME[] = "FileName";
const char SECTION_TRANSFER[] = "TransferModel";
const char SECTION_LOGIN[] = "login";
const char KEY_AUTO_LOGIN[] = "AutoLogin";
const char SECTION_PROXY[] = "Proxy";
const char KEY_PROXY_SERVER[] = "ProxyServer";
const char KEY_USE[] = "Use";
const char VALUE_SYNC[] = "SYNC";
const char VALUE_ASYNC[] = "ASYNC";
// The order must match the button pairs of the dialog, since one index picks both the key and the
// pair; GRAPH_KIND is the index of "Graph" here.
const char* const TRANSFER_KEYS[TRANSFER_KINDS] = {"Quote", "Graph", "NewsTitle", "NewsContext", "BkInfo"};
const int GRAPH_KIND = 1;
// Settings texts are read into buffers of this many bytes.
const int PATH_BYTES = 260;

CString ReadText(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nBytes)
{
    CWinApp* pApp = AfxGetApp();
    CString str = pApp != NULL ? pApp->GetProfileString(lpszSection, lpszKey, lpszDefault) : CString(lpszDefault);
    // One byte is kept back for a terminator, so a limit of 260 leaves at most 259 bytes.
    return str.Left(nBytes - 1);
}

void WriteText(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileString(lpszSection, lpszKey, lpszValue);
}

int ReadNumber(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    CWinApp* pApp = AfxGetApp();
    return pApp != NULL ? int(pApp->GetProfileInt(lpszSection, lpszKey, nDefault)) : nDefault;
}

BOOL IsControlEnabled(CWnd* pDialog, int nID)
{
    // A control that the dialog does not have counts as disabled.
    CWnd* pControl = pDialog->GetDlgItem(nID);
    return pControl != NULL && pControl->IsWindowEnabled();
}
} // namespace

// ---- CExchangeSystemDlg -----------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CExchangeSystemDlg, CDialog)
    ON_BN_CLICKED(IDC_EXCHANGE_SYSTEM_BROWSE, OnBrowse)
END_MESSAGE_MAP()
// clang-format on

CExchangeSystemDlg::CExchangeSystemDlg(CWnd* pParent) : CDialog(IDD_EXCHANGE_SYSTEM, pParent) {}

CExchangeSystemDlg::~CExchangeSystemDlg() {}

void CExchangeSystemDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EXCHANGE_SYSTEM_PATH, m_strFileName);
}

BOOL CExchangeSystemDlg::OnInitDialog()
{
    // The member is filled before the base call, whose data exchange copies it into the edit
    // control.
    m_strFileName = ReadText(SECTION_EXCHANGE_SYSTEM, KEY_FILE_NAME, "", PATH_BYTES);
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_EXCHANGE_SYSTEM_PATH, m_strFileName);
    return TRUE;
}

void CExchangeSystemDlg::OnBrowse()
{
    CFileDialog dlg(TRUE, NULL, NULL, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "所有文件(*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    // The choice goes into the member and the control but not into the profile; cancelling changes
    // neither.
    m_strFileName = dlg.GetPathName();
    SetDlgItemText(IDC_EXCHANGE_SYSTEM_PATH, m_strFileName);
}

// ---- CTransferModeDlg -------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CTransferModeDlg, CDialog)
END_MESSAGE_MAP()
// clang-format on

CTransferModeDlg::CTransferModeDlg(CWnd* pParent) : CDialog(IDD_TRANSFER_MODE, pParent)
{
    // Zeroing first and then copying at most 19 characters leaves each key terminated.
    memset(m_szKeys, 0, sizeof(m_szKeys));
    for (int k = 0; k < TRANSFER_KINDS; k++)
        strncpy(m_szKeys[k], TRANSFER_KEYS[k], TRANSFER_KEY_SIZE - 1);
}

CTransferModeDlg::~CTransferModeDlg() {}

BOOL CTransferModeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int k = 0; k < TRANSFER_KINDS; k++)
    {
        // The identifiers of both buttons advance by two from one kind to the next: for k = 1,
        // "Graph", they are the Quote identifiers plus 2. Renumbering the resources would break
        // this and the same sum in OnOK.
        const int nSync = IDC_TRANSFER_QUOTE_SYNC + 2 * k;
        const int nAsync = IDC_TRANSFER_QUOTE_ASYNC + 2 * k;
        // A disabled kind is shown as synchronous whatever the profile holds, and OnOK leaves its
        // stored value alone.
        if (!IsControlEnabled(this, nSync))
        {
            CheckDlgButton(nSync, BST_CHECKED);
            CheckDlgButton(nAsync, BST_UNCHECKED);
            continue;
        }
        // A missing entry reads as ASYNC. A stored text that is neither word leaves both buttons
        // of the pair as they were.
        const CString strValue = ReadText(SECTION_TRANSFER, m_szKeys[k], VALUE_ASYNC, TRANSFER_KEY_SIZE + 1);
        if (strValue.CompareNoCase(VALUE_SYNC) == 0)
        {
            CheckDlgButton(nSync, BST_CHECKED);
            CheckDlgButton(nAsync, BST_UNCHECKED);
        }
        else if (strValue.CompareNoCase(VALUE_ASYNC) == 0)
        {
            CheckDlgButton(nSync, BST_UNCHECKED);
            CheckDlgButton(nAsync, BST_CHECKED);
        }
    }
    // With no entry in the profile the default of 1 turns automatic login on.
    const BOOL bAuto = ReadNumber(SECTION_LOGIN, KEY_AUTO_LOGIN, 1) != 0;
    CheckDlgButton(IDC_AUTO_LOGIN_ON, bAuto ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_AUTO_LOGIN_OFF, bAuto ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

void CTransferModeDlg::OnOK()
{
    for (int k = 0; k < TRANSFER_KINDS; k++)
    {
        const int nSync = IDC_TRANSFER_QUOTE_SYNC + 2 * k;
        if (!IsControlEnabled(this, nSync))
            continue;
        const BOOL bSync = IsDlgButtonChecked(nSync) == BST_CHECKED;
        WriteText(SECTION_TRANSFER, m_szKeys[k], bSync ? VALUE_SYNC : VALUE_ASYNC);
        // The chart history switches at once, not at the next start.
        if (k == GRAPH_KIND)
            g_bHisDataAsync = bSync ? FALSE : TRUE;
    }
    // If neither button is checked, the stored setting stays as it was.
    if (IsDlgButtonChecked(IDC_AUTO_LOGIN_ON) == BST_CHECKED)
        WriteText(SECTION_LOGIN, KEY_AUTO_LOGIN, "1");
    else if (IsDlgButtonChecked(IDC_AUTO_LOGIN_OFF) == BST_CHECKED)
        WriteText(SECTION_LOGIN, KEY_AUTO_LOGIN, "0");
    CDialog::OnOK();
}

// ---- CProxySetDlg -----------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CProxySetDlg, CDialog)
END_MESSAGE_MAP()
// clang-format on

CProxySetDlg::CProxySetDlg(CWnd* pParent) : CDialog(IDD_PROXY_SET, pParent), m_bUseProxy(FALSE) {}

CProxySetDlg::~CProxySetDlg() {}

void CProxySetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_PROXY_USE, m_bUseProxy);
    DDX_Text(pDX, IDC_PROXY_SERVER, m_strProxyServer);
}

BOOL CProxySetDlg::OnInitDialog()
{
    m_strProxyServer = ReadText(SECTION_PROXY, KEY_PROXY_SERVER, "", PATH_BYTES);
    // Just the number 1 switches the proxy on; a missing entry or another number reads as off.
    m_bUseProxy = ReadNumber(SECTION_PROXY, KEY_USE, 0) == 1;
    return CDialog::OnInitDialog();
}

void CProxySetDlg::OnOK()
{
    // When the exchange fails the dialog stays open and nothing is written.
    if (!UpdateData(TRUE))
        return;
    WriteText(SECTION_PROXY, KEY_PROXY_SERVER, m_strProxyServer);
    WriteText(SECTION_PROXY, KEY_USE, m_bUseProxy ? "1" : "0");
    // The fields were transferred above, so the dialog ends directly instead of through
    // CDialog::OnOK, which would run the exchange a second time.
    EndDialog(IDOK);
}

// ---- CTabColorDlg -----------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CTabColorDlg, CDialog)
    ON_BN_CLICKED(IDC_TAB_COLOR_ACTIVE_TEXT, OnActiveTabText)
    ON_BN_CLICKED(IDC_TAB_COLOR_TEXT, OnTabText)
    ON_BN_CLICKED(IDC_TAB_COLOR_TAB, OnTab)
    ON_BN_CLICKED(IDC_TAB_COLOR_TRIGON, OnTrigon)
    ON_BN_CLICKED(IDC_TAB_COLOR_ACTIVE_TRIGON, OnActiveTrigon)
END_MESSAGE_MAP()
// clang-format on

CTabColorDlg::CTabColorDlg(CWnd* pParent)
    : CDialog(IDD_TAB_COLOR, pParent), m_crActiveTabText(0), m_crTabText(0), m_crTab(0), m_crTrigon(0),
      m_crActiveTrigon(0)
{
}

CTabColorDlg::~CTabColorDlg() {}

BOOL CTabColorDlg::PickColor(COLORREF& cr)
{
    // cr refers to one of the colour members, so a confirmed choice is at once what the matching
    // getter returns; cancelling leaves it untouched.
    CColorDialog dlg(cr, 0, this);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    cr = dlg.GetColor();
    Invalidate();
    return TRUE;
}

void CTabColorDlg::OnActiveTabText()
{
    PickColor(m_crActiveTabText);
}

void CTabColorDlg::OnTabText()
{
    PickColor(m_crTabText);
}

void CTabColorDlg::OnTab()
{
    PickColor(m_crTab);
}

void CTabColorDlg::OnTrigon()
{
    PickColor(m_crTrigon);
}

void CTabColorDlg::OnActiveTrigon()
{
    PickColor(m_crActiveTrigon);
}
