/*
 * Edits one site of the server list: its name, up to three trading servers and an optional
 * authentication plug-in. OnInitDialog lists the plug-ins, settles which site is meant and fills
 * the controls from its section, or empties them for a new one. The click handlers just enable or
 * disable fields. OnOK checks the input in order, stopping at the first error with a message, and
 * then writes the whole section before the site count and selection. Tick boxes are read and set
 * directly, the texts go through DoDataExchange.
 */
#include "ServerSetDlg.h"
#include "ProfileFile.h"

#include "ModalAnswerer.h"
#include "SiteList.h"
#include "TradeConnect.h"
#include "TradeSettings.h"
#include "UiHelpers.h"

#include <string.h>

namespace
{
// The three tables run in step: index i is server i + 1 in the settings and the messages.
const UINT s_useIds[3] = {IDC_SERVER_USE1, IDC_SERVER_USE2, IDC_SERVER_USE3};
const UINT s_addressIds[3] = {IDC_SERVER_ADDRESS1, IDC_SERVER_ADDRESS2, IDC_SERVER_ADDRESS3};
const UINT s_portIds[3] = {IDC_SERVER_PORT1, IDC_SERVER_PORT2, IDC_SERVER_PORT3};

// Puts a number into a text with one %d: Key("Server%dIP", 2) gives "Server2IP". The messages of
// OnOK are made the same way.
CString Key(const char* pszFormat, int n)
{
    CString strKey;
    strKey.Format(pszFormat, n);
    return strKey;
}
}

// clang-format off
BEGIN_MESSAGE_MAP(CServerSetDlg, CDialog)
    ON_BN_CLICKED(IDC_SERVER_USE_VALIDATE, OnUseValidate)
    ON_CBN_SELCHANGE(IDC_SERVER_PLUGIN, OnPluginChanged)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SERVER_USE1, IDC_SERVER_USE1, OnUseServer)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SERVER_USE2, IDC_SERVER_USE2, OnUseServer)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SERVER_USE3, IDC_SERVER_USE3, OnUseServer)
END_MESSAGE_MAP()
// clang-format on

CServerSetDlg::CServerSetDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_nMode(MODE_ADD), m_nWrittenSite(0), m_nCount(0), m_nSelected(0)
{
}

void CServerSetDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Attaches the combo box during the base class's OnInitDialog, so the plug-ins can be added to
    // it right after that call.
    DDX_Control(pDX, IDC_SERVER_PLUGIN, m_cbPlugin);
    DDX_Text(pDX, IDC_SERVER_NAME, m_strName);
    for (int i = 0; i < 3; i++)
    {
        DDX_Text(pDX, s_addressIds[i], m_strAddress[i]);
        DDX_Text(pDX, s_portIds[i], m_strPort[i]);
    }
    DDX_Text(pDX, IDC_SERVER_VALIDATE_ADDRESS, m_strValidateAddress);
    DDX_Text(pDX, IDC_SERVER_VALIDATE_PORT, m_strValidatePort);
}

void CServerSetDlg::FindPlugins()
{
    // Emptied first, so that a repeated search does not keep the entries of the one before.
    m_plugins.clear();
    Gf_FindPlugins(m_plugins);
}

BOOL CServerSetDlg::QueryPlugin(LPCTSTR pszFileName, PluginInfo& info)
{
    memset(&info, 0, sizeof(info));
    // The name has to fit with its terminating zero, so a length equal to the buffer size is
    // refused before the copy. A refused name leaves info all zero.
    if (pszFileName == nullptr || strlen(pszFileName) >= sizeof(info.m_szFileName))
        return FALSE;
    strcpy(info.m_szFileName, pszFileName);
    return Gf_QueryPlugin(pszFileName, info.m_szCaption, sizeof(info.m_szCaption), &info.m_bUsePassword,
                          &info.m_bDefaultIP, info.m_szOrderMethod, sizeof(info.m_szOrderMethod));
}

// Takes the combo's position as the index into m_plugins, so the captions must stand in the order
// of that list. The pointer goes stale when FindPlugins runs again.
const PluginInfo* CServerSetDlg::SelectedPlugin()
{
    const int nSelected = m_cbPlugin.GetCurSel();
    if (nSelected < 0 || nSelected >= (int)m_plugins.size())
        return nullptr;
    return &m_plugins[(size_t)nSelected];
}

// Address and port can be edited only when authentication is ticked and the selected plug-in has
// no default address of its own; the plug-in list follows the tick alone.
void CServerSetDlg::EnableValidateFields(BOOL bTicked)
{
    const PluginInfo* pPlugin = SelectedPlugin();
    const BOOL bFields = bTicked && pPlugin != nullptr && !pPlugin->m_bDefaultIP;
    GetDlgItem(IDC_SERVER_PLUGIN)->EnableWindow(bTicked);
    GetDlgItem(IDC_SERVER_VALIDATE_ADDRESS)->EnableWindow(bFields);
    GetDlgItem(IDC_SERVER_VALIDATE_PORT)->EnableWindow(bFields);
}

// Takes the index 0 to 2, not the control ID.
void CServerSetDlg::EnableServerFields(int nServer)
{
    const BOOL bTicked = IsDlgButtonChecked(s_useIds[nServer]) == BST_CHECKED;
    GetDlgItem(s_addressIds[nServer])->EnableWindow(bTicked);
    GetDlgItem(s_portIds[nServer])->EnableWindow(bTicked);
}

BOOL CServerSetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // 1. Bottom-right corner on the parent's.
    CantrelPlaceAtParentCorner(this, m_pParentWnd);
    // 2.
    FindPlugins();
    for (const PluginInfo& plugin : m_plugins)
        m_cbPlugin.AddString(plugin.m_szCaption);
    if (!m_plugins.empty())
        m_cbPlugin.SetCurSel(0);
    // 3.
    m_nCount = Gf_ReadSiteCount();
    m_nSelected = Gf_ReadIniInt("Login", "ServerSelect", 0);
    // With no site there is nothing to modify, so the dialog turns to adding whatever mode the
    // caller set.
    if (m_nCount <= 0)
    {
        m_nCount = 0;
        m_nMode = MODE_ADD;
        m_nSelected = 1;
    }
    else
    {
        // Brings a stored selection into 1 to m_nCount: with 3 sites, 7 becomes 3 and 0 becomes 1.
        if (m_nSelected > m_nCount)
            m_nSelected = m_nCount;
        if (m_nSelected < 1)
            m_nSelected = 1;
    }
    BOOL bValidate = FALSE;
    if (m_nMode == MODE_MODIFY)
    {
        // 4.
        const CString strSection = Gf_SiteSection(m_nSelected);
        m_strName = Gf_ReadIniString(strSection, "ServerName");
        for (int i = 0; i < 3; i++)
        {
            CheckDlgButton(s_useIds[i],
                           Gf_ReadIniInt(strSection, Key("UseServer%d", i + 1), 0) != 0 ? BST_CHECKED : BST_UNCHECKED);
            m_strAddress[i] = Gf_ReadIniString(strSection, Key("Server%dIP", i + 1));
            m_strPort[i] = Gf_ReadIniString(strSection, Key("Server%dPort", i + 1));
        }
        m_strValidateAddress = Gf_ReadIniString(strSection, "ValidateIP");
        m_strValidatePort = Gf_ReadIniString(strSection, "ValidatePort");
        const CString strDll = Gf_ReadIniString(strSection, "ValidateDll");
        // The box is ticked again only if the saved plug-in is among those found now; otherwise it
        // stays clear and the first plug-in stays selected.
        if (Gf_ReadIniInt(strSection, "UseValidate", 0) != 0 && !m_plugins.empty())
        {
            for (size_t i = 0; i < m_plugins.size(); i++)
            {
                // File names are compared without regard to case, as Windows does.
                if (strDll.CompareNoCase(m_plugins[i].m_szFileName) == 0)
                {
                    m_cbPlugin.SetCurSel((int)i);
                    bValidate = TRUE;
                    break;
                }
            }
        }
    }
    else
    {
        // 5.
        m_strName.Empty();
        // A new site starts with empty fields and no server ticked.
        m_strValidateAddress.Empty();
        m_strValidatePort.Empty();
        for (int i = 0; i < 3; i++)
        {
            CheckDlgButton(s_useIds[i], BST_UNCHECKED);
            m_strAddress[i].Empty();
            m_strPort[i].Empty();
        }
    }
    CheckDlgButton(IDC_SERVER_USE_VALIDATE, bValidate ? BST_CHECKED : BST_UNCHECKED);
    // Setting a check from code sends no click, so the dependent fields have to be adjusted here
    // and in the loop below.
    EnableValidateFields(bValidate);
    // 6.
    for (int i = 0; i < 3; i++)
        EnableServerFields(i);
    // Brings the texts into the edit controls; the boxes were set directly above.
    UpdateData(FALSE);
    return TRUE;
}

void CServerSetDlg::OnUseValidate()
{
    if (m_plugins.empty())
    {
        // The click has already ticked the box, so it is taken back before the message appears.
        CheckDlgButton(IDC_SERVER_USE_VALIDATE, BST_UNCHECKED);
        EnableValidateFields(FALSE);
        AfxMessageBox(SERVERSET_TEXT_NO_PLUGIN);
        return;
    }
    EnableValidateFields(IsDlgButtonChecked(IDC_SERVER_USE_VALIDATE) == BST_CHECKED);
}

void CServerSetDlg::OnPluginChanged()
{
    // Another plug-in may differ in having a default address, so the fields are worked out anew.
    EnableValidateFields(IsDlgButtonChecked(IDC_SERVER_USE_VALIDATE) == BST_CHECKED);
}

// Each of the three boxes has its own map entry, so the IDs need not be consecutive; the loop
// turns the ID into the index.
void CServerSetDlg::OnUseServer(UINT nID)
{
    for (int i = 0; i < 3; i++)
        if (s_useIds[i] == nID)
            EnableServerFields(i);
}

// Shows the error and returns FALSE; the dialog stays open because OnOK returns right after.
BOOL CServerSetDlg::Refuse(LPCTSTR pszText)
{
    AfxShowMessageBox(m_hWnd, pszText, "错误", MB_OK | MB_ICONERROR);
    return FALSE;
}

void CServerSetDlg::OnOK()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    // 1.
    if (!CantrelIsOkFocused(this))
    {
        // Enter in a field arrives as OK too; it then moves on to the next control instead of
        // saving.
        NextDlgCtrl();
        return;
    }
    // 2.
    if (!UpdateData(TRUE))
        return;
    const BOOL bValidate = IsDlgButtonChecked(IDC_SERVER_USE_VALIDATE) == BST_CHECKED;
    // NULL stands for no authentication from here on and selects the clearing branch when writing.
    const PluginInfo* pPlugin = bValidate ? SelectedPlugin() : nullptr;
    BOOL abUse[3];
    for (int i = 0; i < 3; i++)
        abUse[i] = IsDlgButtonChecked(s_useIds[i]) == BST_CHECKED;
    if (m_strName.IsEmpty())
    {
        Refuse("服务器名为空");
        return;
    }
    // A plug-in with its own default address needs neither address nor port, so both checks are
    // skipped for it.
    if (bValidate && (pPlugin == nullptr || !pPlugin->m_bDefaultIP))
    {
        if (m_strValidateAddress.IsEmpty())
        {
            Refuse("身份认证服务器地址为空");
            return;
        }
        if (m_strValidatePort.IsEmpty())
        {
            Refuse("身份认证服务器端口号为空");
            return;
        }
        if (!Gf_IsPortText(m_strValidatePort))
        {
            Refuse("身份认证服务器" TRADE_TEXT_PORT_RANGE);
            return;
        }
    }
    if (!abUse[0] && !abUse[1] && !abUse[2])
    {
        Refuse("至少要设置一个服务器");
        return;
    }
    for (int i = 0; i < 3; i++)
    {
        // Servers not ticked may be incomplete; their texts are saved as they stand.
        if (!abUse[i])
            continue;
        if (m_strAddress[i].IsEmpty())
        {
            Refuse(Key("服务器%d地址为空", i + 1));
            return;
        }
        if (m_strPort[i].IsEmpty())
        {
            Refuse(Key("服务器%d端口为空", i + 1));
            return;
        }
        // A larger number would be cut to its low 16 bits: another port.
        if (!Gf_IsPortText(m_strPort[i]))
        {
            Refuse(Key("服务器%d" TRADE_TEXT_PORT_RANGE, i + 1));
            return;
        }
    }
    // 3.
    int n;
    if (m_nCount == 0 || m_nMode == MODE_ADD)
    {
        // Adding to 2 sites writes site 3 and raises the count to 3. Modifying keeps the count and
        // writes over the selected section.
        n = m_nCount + 1;
        m_nCount = n;
    }
    else
    {
        n = m_nSelected;
    }
    // 4.
    const CString strSection = Gf_SiteSection(n);
    Gf_WriteIniString(strSection, "ServerName", m_strName);
    if (pPlugin != nullptr)
    {
        Gf_WriteIniString(strSection, "UseValidate", "1");
        Gf_WriteIniString(strSection, "ValidateUsePassword", pPlugin->m_bUsePassword ? "1" : "0");
        if (pPlugin->m_bDefaultIP)
        {
            Gf_WriteIniString(strSection, "ValidateDefaultIP", "1");
            // Emptied so that no address from an earlier setting stays beside the default one.
            Gf_WriteIniString(strSection, "ValidateIP", "");
            Gf_WriteIniString(strSection, "ValidatePort", "");
        }
        else
        {
            Gf_WriteIniString(strSection, "ValidateDefaultIP", "0");
            Gf_WriteIniString(strSection, "ValidateIP", m_strValidateAddress);
            Gf_WriteIniString(strSection, "ValidatePort", m_strValidatePort);
        }
        Gf_WriteIniString(strSection, "ValidateDll", pPlugin->m_szFileName);
    }
    else
    {
        // All keys are written in this branch too, so nothing of a former plug-in remains in the
        // section.
        Gf_WriteIniString(strSection, "UseValidate", "0");
        Gf_WriteIniString(strSection, "ValidateUsePassword", "0");
        Gf_WriteIniString(strSection, "ValidateDefaultIP", "0");
        Gf_WriteIniString(strSection, "ValidateIP", "");
        Gf_WriteIniString(strSection, "ValidatePort", "");
        Gf_WriteIniString(strSection, "ValidateDll", "");
    }
    // The lowest ticked server comes first: with 2 and 3 ticked this writes "2". The "3" needs no
    // test, as at least one is ticked by now.
    Gf_WriteIniString(strSection, "FirstServer", abUse[0] ? "1" : (abUse[1] ? "2" : "3"));
    for (int i = 0; i < 3; i++)
    {
        Gf_WriteIniString(strSection, Key("UseServer%d", i + 1), abUse[i] ? "1" : "0");
        Gf_WriteIniString(strSection, Key("Server%dIP", i + 1), m_strAddress[i]);
        Gf_WriteIniString(strSection, Key("Server%dPort", i + 1), m_strPort[i]);
    }
    // 5.
    Gf_WriteIniInt("Login", "ServerCount", m_nCount);
    // The site just saved becomes the selected one, also after adding.
    Gf_WriteIniInt("Login", "ServerSelect", n);
    m_nWrittenSite = n;
    EndDialog(IDOK);
}
