/*
 * Exchanges the options page's controls with its members and carries out what takes effect at
 * once: enabling the notice controls, the sheet's topmost state and password changes. The notice
 * boxes and the seconds field go through TakeValues at each change, so the members follow the
 * controls without a save button. Leaving the page validates once more and can be refused.
 * ChangePassword compares the two entries, picks the kind of password by the radio group and
 * reports through the sheet's status button.
 */
#include "OtherPage.h"

#include "CantrelGlobals.h"
#include "DataExchange.h"
#include "IdentityPlugin.h"
#include "PropertySheet.h"
#include "TradeSession.h"
#include "TradeSettings.h"

IMPLEMENT_DYNCREATE(COtherPage, CTradePage)

namespace
{
// The sheet's status button.
const int STATUS_BUTTON_ID = 137;
// Controls that follow the pop-up box.
const int NOTICE_CONTROLS[] = {IDC_OTHER_SYSTEM, IDC_OTHER_MANUAL,     IDC_OTHER_ERROR,
                               IDC_OTHER_STAY,   IDC_OTHER_STAY_LABEL, IDC_OTHER_SECONDS_LABEL};

// A flag of the settings: only 0 and 1 count, anything else reads as clear.
BOOL ReadFlag(LPCTSTR pszKey)
{
    return Gf_ReadIniInt("Config", pszKey, 0) == 1;
}
}

// clang-format off
BEGIN_MESSAGE_MAP(COtherPage, CTradePage)
    ON_BN_CLICKED(IDC_OTHER_POPUP, OnPopupClicked)
    ON_BN_CLICKED(IDC_OTHER_SYSTEM, OnTakeValues)
    ON_BN_CLICKED(IDC_OTHER_MANUAL, OnTakeValues)
    ON_EN_CHANGE(IDC_OTHER_STAY, OnTakeValues)
    ON_BN_CLICKED(IDC_OTHER_TOPMOST, OnTopmostClicked)
    ON_BN_CLICKED(IDC_OTHER_CHANGE, OnChangeClicked)
END_MESSAGE_MAP()
// clang-format on

COtherPage::COtherPage()
    : CTradePage(IDD_OTHER_PAGE, "&D其它"), m_bTopmostBox(FALSE), m_bManual(FALSE), m_bPopup(FALSE), m_bSystem(FALSE),
      m_nStaySeconds(0), m_nPasswordKind(-1), m_bTopmost(FALSE), m_bError(FALSE)
{
}

// Two members are bound to the topmost box. Towards the controls the later one, m_bTopmost,
// decides what is shown, so code that sets one must set the other too.
void COtherPage::DoDataExchange(CDataExchange* pDX)
{
    CTradePage::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_OTHER_TOPMOST, m_bTopmostBox);
    DDX_Text(pDX, IDC_OTHER_OLD_PASSWORD, m_strOldPassword);
    DDV_MaxChars(pDX, m_strOldPassword, 10);
    DDX_Text(pDX, IDC_OTHER_NEW_PASSWORD, m_strNewPassword);
    DDV_MaxChars(pDX, m_strNewPassword, 10);
    DDX_Text(pDX, IDC_OTHER_CONFIRM, m_strConfirm);
    DDV_MaxChars(pDX, m_strConfirm, 10);
    DDX_Check(pDX, IDC_OTHER_MANUAL, m_bManual);
    DDX_Check(pDX, IDC_OTHER_POPUP, m_bPopup);
    DDX_Check(pDX, IDC_OTHER_SYSTEM, m_bSystem);
    DDX_Text(pDX, IDC_OTHER_STAY, m_nStaySeconds);
    // Each DDV call checks the control exchanged just before it, so the pairs must stay together.
    // 0 to 999 is accepted; 1000 makes UpdateData return FALSE, and the exchanges below are then
    // not reached.
    DDV_MinMaxInt(pDX, m_nStaySeconds, 0, 999);
    // Names the first button of the radio group; the member gets the zero-based position, or -1
    // with none chosen.
    DDX_Radio(pDX, IDC_OTHER_TRADE_PASSWORD, m_nPasswordKind);
    DDX_Check(pDX, IDC_OTHER_TOPMOST, m_bTopmost);
    DDX_Check(pDX, IDC_OTHER_ERROR, m_bError);
}

void COtherPage::ReadSettings()
{
    m_bTopmost = ReadFlag("SysModal");
    m_bTopmostBox = m_bTopmost;
    m_bPopup = ReadFlag("InfoPopup");
    m_bSystem = ReadFlag("SystemInfo");
    m_bManual = ReadFlag("ManualInfo");
    m_bError = ReadFlag("ErrorInfo");
    // Read as a number, not through ReadFlag, which would turn 5 seconds into 0.
    m_nStaySeconds = Gf_ReadIniInt("Config", "InfoWindowStay", 0);
    m_nPasswordKind = 0;
}

BOOL COtherPage::OnInitDialog()
{
    CTradePage::OnInitDialog();
    ReadSettings();
    UpdateData(FALSE);
    // Goes by m_bPopup, so the settings must have been read by now.
    EnableNoticeControls();
    if (g_ClientMode == 1)
        if (CWnd* pFund = GetDlgItem(IDC_OTHER_FUND_PASSWORD))
            pFund->EnableWindow(FALSE);
    return TRUE;
}

BOOL COtherPage::OnSetActive()
{
    CString strHelp;
    strHelp.Format(OTHER_TEXT_HOTKEY_HELP, (LPCTSTR)g_HotKeyText);
    // Formatted at each activation, so the page shows the hot key text as it is now.
    SetDlgItemText(IDC_OTHER_HOTKEY_HELP, strHelp);
    SetSheetStatus(OTHER_TEXT_PAGE_HINT);
    return CTradePage::OnSetActive();
}

BOOL COtherPage::OnKillActive()
{
    // Returning FALSE keeps the page active, so the user stays with the refused value.
    if (!TakeValues())
        return FALSE;
    return CTradePage::OnKillActive();
}

BOOL COtherPage::TakeValues()
{
    // Without a window there is nothing to exchange: the members stand as they are and count as
    // accepted.
    if (m_hWnd == nullptr)
        return TRUE;
    return UpdateData(TRUE);
}

// Goes by the member, not by the box itself: callers refresh m_bPopup first.
void COtherPage::EnableNoticeControls()
{
    for (int nId : NOTICE_CONTROLS)
        if (CWnd* pControl = GetDlgItem(nId))
            pControl->EnableWindow(m_bPopup);
}

void COtherPage::SetSheetStatus(LPCTSTR pszText)
{
    CPropertySheet* pSheet = GetParentSheet();
    if (pSheet != nullptr && pSheet->m_hWnd != nullptr)
        pSheet->SetDlgItemText(STATUS_BUTTON_ID, pszText);
}

void COtherPage::ApplyTopmost()
{
    CPropertySheet* pSheet = GetParentSheet();
    if (pSheet == nullptr || pSheet->m_hWnd == nullptr)
        return;
    ::SetWindowPos(pSheet->m_hWnd, m_bTopmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void COtherPage::OnPopupClicked()
{
    // The pop-up box is exchanged before the seconds field, so m_bPopup is current even when the
    // seconds are refused.
    TakeValues();
    EnableNoticeControls();
}

void COtherPage::OnTakeValues()
{
    TakeValues();
}

void COtherPage::OnTopmostClicked()
{
    // Reads this one box directly, so the click works even while another field holds a value the
    // validation refuses.
    m_bTopmost = IsDlgButtonChecked(IDC_OTHER_TOPMOST) == BST_CHECKED;
    m_bTopmostBox = m_bTopmost;
    ApplyTopmost();
}

void COtherPage::OnChangeClicked()
{
    ChangePassword();
}

// Runs one change by m_nPasswordKind; a mismatch ends it before any request goes out. Whatever the
// outcome, the three password fields are emptied at the end.
void COtherPage::ChangePassword()
{
    TakeValues();
    if (m_strNewPassword != m_strConfirm)
    {
        SetSheetStatus(OTHER_TEXT_MISMATCH);
    }
    else if (m_nPasswordKind == 0)
    {
        if (g_TradeSession.ChangePassword(g_ConnectSettings.m_strAccount, m_strOldPassword, m_strNewPassword,
                                          g_ClientMode))
        {
            // A reconnect logs in with the new password from now on.
            g_ConnectSettings.m_strPassword = m_strNewPassword;
            // The session holds its own copy of the password; both copies have to change together.
            g_TradeSession.m_strPassword = m_strNewPassword;
            SetSheetStatus(OTHER_TEXT_TRADE_CHANGED);
        }
        else
        {
            SetSheetStatus(g_TradeSession.m_szText);
        }
    }
    else if (m_nPasswordKind == 1)
    {
        // Success needs both a completed call and result 0 in the reply header; otherwise the
        // session's text is shown.
        if (g_TradeSession.ChangeFundPassword(m_strOldPassword, m_strNewPassword) &&
            g_TradeSession.m_hdrIn.m_byResult == 0)
            SetSheetStatus(OTHER_TEXT_FUND_CHANGED);
        else
            SetSheetStatus(g_TradeSession.m_szText);
    }
    else if (m_nPasswordKind == 2)
    {
        // The plug-in's own boxes tell the outcome.
        Gf_ChangeIdentityPassword(g_ConnectSettings, m_strOldPassword, m_strNewPassword);
    }
    m_strOldPassword.Empty();
    m_strNewPassword.Empty();
    m_strConfirm.Empty();
    if (m_hWnd != nullptr)
        UpdateData(FALSE);
}
