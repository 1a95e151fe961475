// The main sheet's link display: the poll and reconnect timers, the quote
// refresh, the menu reconnect, the title and the painted web link.
#include "CantrelDlg.h"

#include "CantrelApp.h"
#include "CantrelGlobals.h"
#include "HyperLinkLabel.h"
#include "Dc.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <string.h>

// True while this sheet is inside a session call of its own, which m_bInLink marks, or while the
// session reports that it is receiving. OnTimer asks this before it touches the link, so code that
// calls the session from here should raise m_bInLink first and lower it on each way out.
BOOL CCantrelDlg::IsLinkBusy() const
{
    return m_bInLink || g_TradeSession.IsReceiving();
}

// The dynamic_cast gives null when the application object is not a CCantrelApp, and that counts as
// a failed login, so callers need just the one result.
BOOL CCantrelDlg::RunLogin(BOOL bInteractive)
{
    CCantrelApp* pApp = dynamic_cast<CCantrelApp*>(AfxGetApp());
    return pApp != nullptr && pApp->LoginToServer(bInteractive);
}

CString CCantrelDlg::LastLoginRefusal()
{
    CCantrelApp* pApp = dynamic_cast<CCantrelApp*>(AfxGetApp());
    return pApp != nullptr ? pApp->GetLoginRefusal() : CString();
}

// Without a refusal text it returns at once and leaves the status, the title and the stored
// refusal as they are. With one, the two title flags are set along with the title, so the next red
// paint in PaintLink finds the broken title already up and does not set it again.
void CCantrelDlg::ShowReloginRefusal()
{
    const CString strRefusal = LastLoginRefusal();
    if (strRefusal.IsEmpty())
        return;
    m_strReloginRefusal = strRefusal;
    CString strStatus;
    strStatus.Format(CANTREL_TEXT_RELOGIN_REFUSED, (LPCTSTR)strRefusal);
    ShowStatusText(strStatus);
    // The broken title with the refusal, from now on until a login succeeds.
    SetWindowText(m_strTitleBase + CANTREL_TEXT_BROKEN + CANTREL_TEXT_TITLE_REFUSED);
    m_bBrokenTitle = TRUE;
    m_bConnectedTitle = FALSE;
}

// Builds on m_strTitleBase, so UpdateTitle has to have run for the account to appear. With no
// current server the result is the bare base.
CString CCantrelDlg::GatewayTitle() const
{
    CString strTitle = m_strTitleBase;
    if (!g_ConnectSettings.m_strCurrentServer.IsEmpty())
        strTitle += CANTREL_TEXT_GATEWAY + g_ConnectSettings.m_strCurrentServer + "]";
    return strTitle;
}

void CCantrelDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Ticks of other timers count towards the quote refresh and go on to the base class; the poll
    // and reconnect ticks are used up here.
    if (nIDEvent != CANTREL_POLL_TIMER && nIDEvent != CANTREL_RECONNECT_TIMER)
    {
        QuoteRefreshStep();
        CPropertySheet::OnTimer(nIDEvent);
        return;
    }
    // A tick inside a login, a wait or a dispatch (a message box runs the
    // timers) only repaints: the link is not re-entered.
    if (IsLinkBusy())
    {
        // PaintLink changes the blink phase with each paint, so this repaint keeps the link
        // blinking while a login is still running. RDW_UPDATENOW paints before the call returns
        // instead of waiting for the message loop.
        if (nIDEvent == CANTREL_RECONNECT_TIMER)
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        return;
    }
    QuoteRefreshStep();
    if (nIDEvent == CANTREL_POLL_TIMER)
    {
        // The flag covers both calls, so a timer tick that is dispatched inside either of them
        // finds the link busy.
        m_bInLink = TRUE;
        g_TradeSession.OnReceive(0);
        g_TradeSession.SendPing();
        m_bInLink = FALSE;
    }
    else
    {
        OnReconnectTick();
    }
}

// Asks again for the quote of the contract on the order page. The counter grows by a fixed 500 per
// call, not by measured time: with g_HQRefreshMs at 3000, five calls return early and the sixth,
// at 3000, goes on and starts again from 0. A setting of 0 turns the refresh off.
void CCantrelDlg::QuoteRefreshStep()
{
    m_nQuoteRefreshCounter += 500;
    if (g_HQRefreshMs == 0 || m_nQuoteRefreshCounter < g_HQRefreshMs)
        return;
    m_nQuoteRefreshCounter = 0;
    CTabCtrl* pTab = GetTabControl();
    // The tab control tells which page is shown; without its window the sheet's own index is used.
    // A page other than the first needs no quote, but the counter has already been reset by then.
    const int nCurrent = pTab != nullptr && pTab->m_hWnd != nullptr ? pTab->GetCurSel() : GetActiveIndex();
    if (nCurrent != 0)
        return;
    const CString strContract = m_orderPage.GetContractText();
    if (strContract.GetLength() < 5)
        return;
    const CString strTyped = strContract.Left(10);
    for (POSITION pos = g_ContractList.GetHeadPosition(); pos != nullptr;)
    {
        TradeContract& contract = g_ContractList.GetNext(pos);
        // The field may be filled to its last byte without a terminator, so strnlen bounds the
        // read. The trimmed code is then written back into the list entry; it came out of that
        // field, so it fits there again.
        CString strCode(contract.m_szContract, (int)strnlen(contract.m_szContract, sizeof(contract.m_szContract)));
        strCode.Trim();
        memset(contract.m_szContract, 0, sizeof(contract.m_szContract));
        memcpy(contract.m_szContract, (LPCTSTR)strCode, strCode.GetLength());
        // Case is ignored, and the list's own spelling replaces what was typed before the query
        // goes out. The first match ends the search; a text that matches no entry sends nothing.
        if (strTyped.CompareNoCase(strCode) == 0)
        {
            m_orderPage.SetContractText(strCode);
            m_bInLink = TRUE;
            g_TradeSession.QueryQuote(strCode);
            m_bInLink = FALSE;
            return;
        }
    }
}

// Runs on a reconnect tick when the link is not busy. It repaints first, so the blinking goes on
// even in ticks that make no attempt.
void CCantrelDlg::OnReconnectTick()
{
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // A failed login sets the skip to 1, which leaves one tick out: an attempt fails at tick 1,
    // tick 2 just counts down to 0, and tick 3 may try again.
    if (m_nReconnectSkip > 0)
    {
        --m_nReconnectSkip;
        return;
    }
    // An attempt needs all of these: not logged in, a relogin pending, the link down, and no
    // m_bServerClosed.
    if (g_TradeSession.m_bLoggedIn || !g_TradeSession.m_bReloginPending || g_TradeSession.m_bLinkUp ||
        g_TradeSession.m_bServerClosed)
        return;
    m_bInLink = TRUE;
    const BOOL bOk = RunLogin(FALSE);
    m_bInLink = FALSE;
    if (bOk)
    {
        m_strReloginRefusal.Empty();
        SetWindowText(GatewayTitle());
        m_nReconnectSkip = 0;
    }
    else
    {
        m_nReconnectSkip = 1;
        ShowReloginRefusal();
    }
}

// Logs out, empties the session's account and password, logs in without interaction and then loads
// everything again. m_bInLink stays up from the logout to the end, so timer ticks in between
// cannot start a poll or a second login; both exits have to lower it.
void CCantrelDlg::Reconnect()
{
    g_TradeLog.WriteLine(CANTREL_TEXT_RECONNECTING, TRUE);
    m_bInLink = TRUE;
    g_TradeSession.Logout(g_ConnectSettings.m_strAccount, g_ClientMode, 0, g_ConnectSettings.m_strAccount);
    g_TradeSession.m_strAccount.Empty();
    g_TradeSession.m_strPassword.Empty();
    const BOOL bOk = RunLogin(FALSE);
    if (!bOk)
    {
        m_bInLink = FALSE;
        g_TradeLog.WriteLine(CANTREL_TEXT_RECONNECT_FAILED, TRUE);
        ShowReloginRefusal();
        RedrawMainWindow();
        return;
    }
    g_TradeLog.WriteLine(CANTREL_TEXT_RECONNECTED, TRUE);
    m_orderPage.ResetTradeCodes();
    g_TradeSession.QueryContracts();
    // Mode 7 asks for no customer list. Its one customer is the account itself, put into all three
    // text fields of a zeroed record that becomes the whole list.
    if (g_ClientMode != 7)
    {
        g_TradeSession.QueryCustomers(FALSE);
    }
    else
    {
        TradeCustomer own;
        memset(&own, 0, sizeof(own));
        const CString strAccount = g_ConnectSettings.m_strAccount;
        Gf_SetTradeText(own.m_szAccount, strAccount);
        Gf_SetTradeText(own.m_szCustomer, strAccount);
        Gf_SetTradeText(own.m_szAccount2, strAccount);
        g_CustomerList.RemoveAll();
        g_CustomerList.AddTail(own);
        m_orderPage.m_strCustomer = strAccount;
        // The order record and the page's m_strCustomer are set together so that they agree.
        // UpdateData needs the window, so without one the values just wait in the members.
        Gf_SetTradeText(m_orderPage.m_order.m_szCustomer, strAccount);
        if (m_orderPage.m_hWnd != nullptr)
            m_orderPage.UpdateData(FALSE);
    }
    g_TradeSession.QueryOrders();
    g_TradeSession.QueryDeals();
    g_TradeSession.QueryFunds();
    g_TradeSession.QueryPositions();
    m_batchPage.ApplyRights();
    m_transferPage.m_bankDlg.ApplyRights();
    m_transferPage.m_securitiesDlg.ApplyRights();
    m_transferQueryPage.m_bankQueryDlg.ApplyRights();
    m_transferQueryPage.m_securitiesQueryDlg.ApplyRights();
    m_transferQueryPage.SetUp();
    m_transferPage.SetUp();
    m_transferQueryPage.m_bankQueryDlg.EmptyList();
    m_transferQueryPage.m_securitiesQueryDlg.EmptyList();
    m_transferPage.m_bankDlg.FillBankList();
    m_transferPage.m_securitiesDlg.FillBankList();
    // Has to come before GatewayTitle, which reads the m_strTitleBase set in here. It also puts
    // the bare title on the window, and the next step replaces that.
    UpdateTitle();
    // The link is up: the title names the gateway again at once.
    if (m_hWnd != nullptr)
        SetWindowText(GatewayTitle());
    // Both flags are set to match the title just shown, so PaintLink does not set the same title
    // again.
    m_bConnectedTitle = TRUE;
    m_bBrokenTitle = FALSE;
    m_bInLink = FALSE;
    ShowStatusText(CANTREL_TEXT_RECONNECTED);
    RedrawMainWindow();
}

// Rebuilds m_strTitleBase, which GatewayTitle, ShowReloginRefusal and PaintLink extend with their
// own endings.
void CCantrelDlg::UpdateTitle()
{
    CString strTitle = g_AppTitle;
    if (g_ClientMode == 7)
    {
        g_CustomerDetailPending = TRUE;
        // Reconnect calls this with the flag already up, so the old value is restored. Setting
        // FALSE here would open the link to timer ticks in the middle of the reconnect.
        const BOOL bWasInLink = m_bInLink;
        m_bInLink = TRUE;
        g_TradeSession.QueryCustomerDetail();
        m_bInLink = bWasInLink;
        if (g_ViewCustName != 0)
            strTitle += "--" + g_CustomerName + CANTREL_TEXT_CUSTOMER;
    }
    else
    {
        strTitle += "--" + g_ConnectSettings.m_strAccount + CANTREL_TEXT_TRADER;
    }
    m_strTitleBase = strTitle;
    // A server message that retitles the window keeps the program and the account.
    g_TradeSession.m_strCaptionPrefix = strTitle;
    if (m_hWnd != nullptr)
        SetWindowText(strTitle);
}

// Can be called repeatedly: a font that already exists is kept, since a CFont that holds a handle
// must not be created again. The positive lfHeight asks for a cell height of 20, not a character
// height.
void CCantrelDlg::CreateLinkFont()
{
    if (m_linkFont.m_hObject != nullptr)
        return;
    LOGFONTA lf = {};
    lf.lfHeight = 20;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfUnderline = TRUE;
    lf.lfCharSet = ANSI_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    m_linkFont.CreateFontIndirect(&lf);
}

void CCantrelDlg::SetupLink()
{
    m_strLinkAddress = Gf_ReadIniString("Config", "LogoURL", CANTREL_DEFAULT_LOGO_URL, 80).Left(79);
    if (m_hHandCursor == nullptr)
        m_hHandCursor = ::LoadCursor(nullptr, IDC_HAND);
    // The rectangle has to be set before AddTool, which registers the tip with m_rcLink. The tip's
    // tool id 1 is the one UpdateLinkRect uses to move it later.
    UpdateLinkRect();
    if (m_linkTip.m_hWnd == nullptr && m_linkTip.Create(this))
        m_linkTip.AddTool(this, m_strLinkAddress, &m_rcLink, 1);
}

void CCantrelDlg::UpdateLinkRect()
{
    CTabCtrl* pTab = GetTabControl();
    if (pTab == nullptr || pTab->m_hWnd == nullptr || m_pStatusButton == nullptr || m_pStatusButton->m_hWnd == nullptr)
        return;
    CRect rcTab, rcButton;
    pTab->GetWindowRect(&rcTab);
    ScreenToClient(&rcTab);
    m_pStatusButton->GetWindowRect(&rcButton);
    ScreenToClient(&rcButton);
    // The active area allows 11 pixels for each unit of the name's length, so a length of 8 gives
    // a width of 88. It starts at the tab control's left edge and takes its height from the status
    // button.
    m_rcLink.SetRect(rcTab.left, rcButton.top, rcTab.left + 11 * m_strCustomName.GetLength(), rcButton.bottom);
    if (m_linkTip.m_hWnd != nullptr)
        m_linkTip.SetToolRect(this, 1, &m_rcLink);
}

void CCantrelDlg::OnPaint()
{
    // CPaintDC validates the update region through BeginPaint and EndPaint; without that, Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    PaintLink(&dc);
}

// Draws the name and also keeps the window title in step with the link state. Each call that gets
// past the checks flips m_bBlinkPhase, so the blinking is driven by repaints.
void CCantrelDlg::PaintLink(CDC* pDC)
{
    CTabCtrl* pTab = GetTabControl();
    if (m_strCustomName.IsEmpty() || pTab == nullptr || pTab->m_hWnd == nullptr || m_pStatusButton == nullptr ||
        m_pStatusButton->m_hWnd == nullptr)
        return;
    CRect rcTab, rcButton;
    pTab->GetWindowRect(&rcTab);
    ScreenToClient(&rcTab);
    m_pStatusButton->GetWindowRect(&rcButton);
    ScreenToClient(&rcButton);
    CRect rcText(rcTab.left, rcButton.top, rcButton.left, rcButton.bottom);

    const COLORREF crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF crRed = RGB(255, 0, 0);
    COLORREF crText;
    if (g_TradeSession.m_bReloginPending)
        crText = m_bBlinkPhase ? crRed : crHighlight;
    else
        crText = g_TradeSession.m_bLoggedIn ? crHighlight : crRed;
    // The same choice as the text colour, as a flag for the title. While a relogin is pending, a
    // paint with the phase TRUE is red and gives the broken title, and the next one, with FALSE,
    // is highlighted and gives the gateway title.
    const BOOL bHighlight = g_TradeSession.m_bReloginPending ? !m_bBlinkPhase : g_TradeSession.m_bLoggedIn != 0;
    m_bBlinkPhase = !m_bBlinkPhase;

    // A refusal belongs to the break that has just ended; a later break starts without it in the
    // title.
    if (g_TradeSession.m_bLoggedIn)
        m_strReloginRefusal.Empty();
    // The two flags remember which title is up, so SetWindowText runs on a change and not on every
    // paint.
    if (bHighlight && !m_bConnectedTitle)
    {
        SetWindowText(GatewayTitle());
        m_bConnectedTitle = TRUE;
        m_bBrokenTitle = FALSE;
    }
    else if (!bHighlight && !m_bBrokenTitle)
    {
        SetWindowText(m_strTitleBase + CANTREL_TEXT_BROKEN +
                      (m_strReloginRefusal.IsEmpty() ? "" : CANTREL_TEXT_TITLE_REFUSED));
        m_bBrokenTitle = TRUE;
        m_bConnectedTitle = FALSE;
    }

    CFont* pOldFont = m_linkFont.m_hObject != nullptr ? pDC->SelectObject(&m_linkFont) : nullptr;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld = pDC->SetTextColor(crText);
    CRect rcShifted = rcText;
    // The state colour is drawn first, one pixel right and down, and the shadow colour goes over
    // it at the real place. The state therefore shows as an edge around etched text.
    rcShifted.OffsetRect(1, 1);
    pDC->DrawText(m_strCustomName, &rcShifted, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
    pDC->DrawText(m_strCustomName, &rcText, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The device context gets its old colour, mode and font back, so m_linkFont is no longer
    // selected when the context is released.
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    if (pOldFont != nullptr)
        pDC->SelectObject(pOldFont);
}

void CCantrelDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_rcLink.PtInRect(point))
    {
        if (m_hHandCursor != nullptr)
        {
            HCURSOR hOld = ::SetCursor(m_hHandCursor);
            // SetCursor returns the cursor it replaces. On further moves inside the link that is
            // the hand itself, which must not overwrite the cursor remembered from outside.
            if (hOld != m_hHandCursor)
                m_hPreviousCursor = hOld;
        }
    }
    else if (m_hPreviousCursor != nullptr)
    {
        ::SetCursor(m_hPreviousCursor);
    }
    CPropertySheet::OnMouseMove(nFlags, point);
}

void CCantrelDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_rcLink.PtInRect(point))
    {
        const INT_PTR nResult = CHyperLinkLabel::OpenAddress(m_strLinkAddress, SW_SHOW);
        // Results up to 32 are errors by the convention of ShellExecute.
        if (nResult <= 32)
        {
            ::MessageBeep(MB_ICONEXCLAMATION);
            CHyperLinkLabel::ShowOpenError((int)nResult);
        }
    }
    CPropertySheet::OnLButtonDown(nFlags, point);
}
