/*
 * Runs the client's main window, a property sheet that holds the trade pages, a status button and
 * a web link. The constructor adds the pages, CreateSheet makes the window, OnInitDialog adds
 * fonts, button and menu, and LayoutSheet places the parts after a size change. Keys pass through
 * PreTranslateMessage first and OnCommand later, and become page changes, focus moves or
 * refreshes. OnRefresh empties the lists of the active page and queries g_TradeSession; results
 * reach the pages through the forwarding methods at the end. Page numbers are positions in the
 * constructor's array, and the key and refresh code relies on them.
 */
#include "CantrelDlg.h"

#include <algorithm>

#include "AboutDlg.h"
#include "CantrelGlobals.h"
#include "CantrelIds.h"
#include "Menu.h"
#include "MessageDlg.h"
#include "ModalAnswerer.h"
#include "NoticeDlg.h"
#include "ResourceHandle.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"
#include "TextConvert.h"

#include <stdlib.h>
#include <string.h>

// clang-format off
BEGIN_MESSAGE_MAP(CCantrelDlg, CPropertySheet)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_SYSCOMMAND()
    ON_WM_SHOWWINDOW()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_HOTKEY, OnHotKey)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(CANTREL_TRAY_MESSAGE, OnTrayNotify)
    ON_COMMAND(CANTREL_CMD_DEFAULT_SIZE, OnDefaultSize)
END_MESSAGE_MAP()
// clang-format on

CCantrelDlg::CCantrelDlg(LPCTSTR pszTitle)
    : CPropertySheet(pszTitle), m_dwCreateStyle(0), m_bVisible(FALSE), m_bConnectedTitle(FALSE), m_bBrokenTitle(FALSE),
      m_bBlinkPhase(FALSE), m_nReconnectTimer(0), m_nPollTimer(0), m_bFirstShow(TRUE), m_nReconnectSkip(0),
      m_hSheetIcon(nullptr), m_hHandCursor(nullptr), m_hPreviousCursor(nullptr), m_rcLink(0, 0, 0, 0),
      m_pStatusButton(nullptr), m_nQuoteRefreshCounter(0), m_bInLink(FALSE)
{
    // The order here is the page number used elsewhere: OnRefresh takes 0 to 4 as orders, order
    // query, deals, positions and funds, and 7 as the batch page, while the arrow keys work on 0
    // and 12. Moving an entry means changing those numbers and the shortcuts with it.
    CPropertyPage* const pages[CANTREL_PAGE_COUNT] = {
        &m_orderPage,    &m_qOrderPage,   &m_dealPage,  &m_positionPage, &m_fundPage,
        &m_contractPage, &m_preOrderPage, &m_batchPage, &m_transferPage, &m_transferQueryPage,
        &m_reservedPage, &m_settlePage,   &m_otherPage, &m_keysPage};
    for (CPropertyPage* pPage : pages)
        AddPage(pPage);
    // This pointer and the next lead to members of this same sheet, so they stay valid as long as
    // the sheet exists.
    m_orderPage.m_pPendingAvailability = &m_strPendingAvailability;
    m_qOrderPage.m_pOrderPage = &m_orderPage;
    // LR_SHARED leaves the icon's ownership with the system, so it must not be destroyed here.
    m_hSheetIcon = (HICON)::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_CANTREL), IMAGE_ICON, 0, 0,
                                       LR_DEFAULTSIZE | LR_SHARED);
    // These flags have to be set before the sheet is created, because the property sheet reads
    // m_psh then. PSH_USEHICON makes it take hIcon as a handle and not a resource name.
    m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_USEHICON;
    m_psh.dwFlags &= ~PSH_HASHELP;
    m_psh.hIcon = m_hSheetIcon;
    g_CustomerName.Empty();
}

CCantrelDlg::~CCantrelDlg()
{
    // The window goes while the page members and this class's handlers still exist; the base
    // destructor would run after the members are gone.
    if (m_hWnd != nullptr)
        DestroyWindow();
    delete m_pStatusButton;
    m_pStatusButton = nullptr;
}

BOOL CCantrelDlg::CreateSheet(DWORD dwStyle)
{
    m_dwCreateStyle = dwStyle;
    return Create(nullptr, dwStyle, 0);
}

// Gives nullptr for an index outside the sheet. The static_cast is unchecked, so every page added
// in the constructor has to derive from CTradePage.
CTradePage* CCantrelDlg::GetTradePage(int nIndex)
{
    return nIndex >= 0 && nIndex < GetPageCount() ? static_cast<CTradePage*>(GetPage(nIndex)) : nullptr;
}

// An index out of range, or that of the page already shown, changes nothing, so the shortcuts can
// pass their number without a test.
void CCantrelDlg::SelectPage(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetPageCount() && nIndex != GetActiveIndex())
        SetActivePage(nIndex);
}

// ---- Window initialisation -----------------------------------------------------------------------

BOOL CCantrelDlg::OnInitDialog()
{
    // 1. The base without its modeless shrinking and hiding of the buttons.
    m_nReconnectSkip = 0;
    // The flag is off just for the base call and then restored, since MFC also consults it later,
    // for example when the sheet closes.
    const BOOL bModeless = m_bModeless;
    m_bModeless = FALSE;
    CPropertySheet::OnInitDialog();
    m_bModeless = bModeless;

    // 2. Layout as for a size change.
    LayoutSheet(FALSE, SIZE_RESTORED, 0, 0);

    // 3. Icons.
    if (m_hSheetIcon != nullptr)
    {
        SetIcon(m_hSheetIcon, TRUE);
        SetIcon(m_hSheetIcon, FALSE);
    }

    // 4. The UI font: the stock system font's description at height 14.
    LOGFONTA lf = {};
    ::GetObjectA(::GetStockObject(SYSTEM_FONT), sizeof(lf), &lf);
    // A positive height means the whole character cell, not the letters alone. Width 0 lets
    // Windows choose the width that suits the height.
    lf.lfHeight = 14;
    lf.lfWidth = 0;
    if (m_uiFont.m_hObject == nullptr)
        m_uiFont.CreateFontIndirect(&lf);
    // SetFont passes on a handle and makes no copy, so m_uiFont has to outlive the controls that
    // use it.
    SetFont(&m_uiFont);
    if (CTabCtrl* pTab = GetTabControl())
        pTab->SetFont(&m_uiFont);
    // The contract, transfer, transfer query, reserved-withdrawal and key pages are not in this
    // list and get no font from this loop.
    CTradePage* const fontPages[] = {&m_orderPage,    &m_qOrderPage, &m_dealPage,   &m_positionPage, &m_fundPage,
                                     &m_preOrderPage, &m_batchPage,  &m_settlePage, &m_otherPage};
    for (CTradePage* pPage : fontPages)
        pPage->SetUiFont(&m_uiFont);
    // The notice settings hold from the start, not only once the options
    // page has been shown: the session reads them and the closing saves them.
    if (m_otherPage.m_hWnd == nullptr)
        m_otherPage.ReadSettings();

    // 5. The status button in place of OK and Cancel.
    CRect rcTab(0, 0, 0, 0), rcOk(0, 0, 0, 0);
    if (CTabCtrl* pTab = GetTabControl())
    {
        pTab->GetWindowRect(&rcTab);
        ScreenToClient(&rcTab);
    }
    // The position of OK is read before the button is destroyed, as the status button takes over
    // its row. Enter and Escape still arrive as IDOK and IDCANCEL without the buttons, and
    // OnCommand handles both.
    if (CWnd* pOk = GetDlgItem(IDOK))
    {
        pOk->GetWindowRect(&rcOk);
        ScreenToClient(&rcOk);
        pOk->DestroyWindow();
    }
    // Two pixels are added above and below: an OK button from 300 to 323 gives a status button
    // from 298 to 325. LayoutSheet later sets its own position.
    rcOk.top -= 2;
    rcOk.bottom += 2;
    if (CWnd* pCancel = GetDlgItem(IDCANCEL))
        pCancel->DestroyWindow();
    delete m_pStatusButton;
    m_pStatusButton = new CButton;
    m_pStatusButton->Create(CANTREL_TEXT_STATUS, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_LEFT,
                            CRect(rcOk.left - 140, rcOk.top, rcTab.right, rcOk.bottom), this, CANTREL_STATUS_BUTTON);
    m_pStatusButton->SetFont(&m_uiFont);

    // 6. The web link.
    SetupLink();

    // 7. The system menu.
    if (CMenu* pMenu = GetSystemMenu(FALSE))
    {
        pMenu->AppendMenu(MF_STRING, CANTREL_CMD_RECONNECT, CANTREL_TEXT_MENU_RECONNECT);
        pMenu->AppendMenu(MF_STRING, CANTREL_CMD_DEFAULT_SIZE, CANTREL_TEXT_MENU_DEFAULTSIZE);
        pMenu->AppendMenu(MF_STRING, CANTREL_CMD_ABOUT, CANTREL_TEXT_MENU_ABOUT);
    }

    // 8. The order page.
    SetActivePage(0);

    // 9. Link font, title, poll timer.
    CreateLinkFont();
    UpdateTitle();
    m_nPollTimer = SetTimer(CANTREL_POLL_TIMER, CANTREL_POLL_MS);

    // 10. The command-line record, the registry and the calling program.
    LayoutSheet(FALSE, SIZE_RESTORED, 0, 0);
    ApplyStartRecord();
    return TRUE;
}

// ---- Layout ----------------------------------------------------------------------------------------

int Gf_CantrelScreenSize(int nPixelsAt96, BOOL bWidth)
{
    HDC hScreen = ::GetDC(nullptr);
    // Without a screen DC the scale is taken as 96, which returns the size unchanged.
    const int nDpi = hScreen != nullptr ? ::GetDeviceCaps(hScreen, LOGPIXELSY) : 96;
    // Sizes grow with the resolution but do not shrink below 96: 400 pixels become 500 at 120 dots
    // per inch.
    int nPixels = nDpi > 96 ? ::MulDiv(nPixelsAt96, nDpi, 96) : nPixelsAt96;
    if (bWidth && hScreen != nullptr)
    {
        // The forms are laid out in dialog units of 9-point 宋体: a font whose
        // average character is wider than that face's (6 pixels at 96 dots per
        // inch) widens them, and the window with them.
        LOGFONTW lf = {};
        // Nine points at 96 dots per inch are 9 * 96 / 72 = 12 pixels. The minus sign asks for
        // that character height, not the cell height.
        lf.lfHeight = -::MulDiv(9, nDpi, 72);
        lf.lfCharSet = GB2312_CHARSET;
        // The face name 宋体 is written as code points, so it does not depend on the encoding of the
        // source.
        lstrcpyW(lf.lfFaceName, L"\x5B8B\x4F53");
        HFONT hFont = ::CreateFontIndirectW(&lf);
        HDC hDC = ::CreateCompatibleDC(hScreen);
        // If either object could not be made, the size scaled by resolution stands, and the
        // clean-up below tests each one separately.
        if (hFont != nullptr && hDC != nullptr)
        {
            // The old font is kept so that it can be selected back; a font still selected into a
            // DC must not be deleted.
            HGDIOBJ hOld = ::SelectObject(hDC, hFont);
            SIZE size = {};
            static const wchar_t ALPHABET[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
            if (::GetTextExtentPoint32W(hDC, ALPHABET, 52, &size))
            {
                // Average letter width, rounded: the 52 letters' width over 26 is twice the
                // average, and adding 1 before halving rounds up. A width of 364 gives 14, then 15
                // / 2 = 7.
                const int nBase = (size.cx / 26 + 1) / 2;
                // The width expected of the normal face: 6 at 96 dots per inch and 8 at 120, since
                // MulDiv rounds 7.5 up.
                const int nReference = std::max(6, ::MulDiv(6, nDpi, 96));
                // A wider face widens the window in proportion, so with 7 against 6 a width of 600
                // becomes 700. A narrower one leaves it alone.
                if (nBase > nReference)
                    nPixels = ::MulDiv(nPixels, nBase, nReference);
            }
            ::SelectObject(hDC, hOld);
        }
        if (hDC != nullptr)
            ::DeleteDC(hDC);
        if (hFont != nullptr)
            ::DeleteObject(hFont);
    }
    if (hScreen != nullptr)
        ::ReleaseDC(nullptr, hScreen);
    return nPixels;
}

void CCantrelDlg::RestoreDefaultSize()
{
    CRect rc;
    GetWindowRect(&rc);
    // Keeps the top left corner and changes the size. The width also allows for a wide font, while
    // the height follows the resolution alone. The resulting WM_SIZE lays out the sheet again.
    SetWindowPos(nullptr, rc.left, rc.top, Gf_CantrelScreenSize(CANTREL_DEFAULT_WIDTH, TRUE),
                 Gf_CantrelScreenSize(CANTREL_DEFAULT_HEIGHT), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCantrelDlg::RestoreMinimumSize()
{
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, rc.left, rc.top, Gf_CantrelScreenSize(CANTREL_MIN_WIDTH, TRUE),
                 Gf_CantrelScreenSize(CANTREL_MIN_HEIGHT), SWP_NOZORDER | SWP_NOACTIVATE);
}

void CCantrelDlg::OnSize(UINT nType, int cx, int cy)
{
    LayoutSheet(TRUE, nType, cx, cy);
}

void CCantrelDlg::LayoutSheet(BOOL bRealEvent, UINT nType, int cx, int cy)
{
    // The base handler sees real WM_SIZE messages only. OnInitDialog calls this method with zeros
    // for cx and cy, which is harmless here because the code below measures the window itself.
    if (bRealEvent)
        CPropertySheet::OnSize(nType, cx, cy);
    if (m_hWnd == nullptr || nType == SIZE_MINIMIZED)
        return;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // Growing the window to the minimum sends a new WM_SIZE, whose own call does the layout, so
    // this one returns. The comparison is strict: a window of exactly the minimum size goes on,
    // which ends the recursion.
    if (rcWindow.Height() < Gf_CantrelScreenSize(CANTREL_MIN_HEIGHT) ||
        rcWindow.Width() < Gf_CantrelScreenSize(CANTREL_MIN_WIDTH, TRUE))
    {
        RestoreMinimumSize();
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    // In a client area 600 wide and 400 high the button runs from 150 to 596 and from 366 to 396,
    // a margin of 4 at the right and bottom.
    if (m_pStatusButton != nullptr && m_pStatusButton->m_hWnd != nullptr)
        m_pStatusButton->MoveWindow(rc.left + 150, rc.bottom - 34, rc.right - rc.left - 154, 30);
    int nRows = 1;
    if (CTabCtrl* pTab = GetTabControl())
    {
        pTab->MoveWindow(rc.left + 4, rc.top + 28, rc.right - rc.left - 8, rc.bottom - rc.top - 64);
        // The row count has to be read after the move, because the new width decides how the tabs
        // wrap.
        nRows = pTab->GetRowCount();
    }
    // The pages start below the tabs: at 46 with one row of them, at 66 with two.
    const int y = rc.top + 20 * nRows + 26;
    for (int i = 0; i < GetPageCount(); ++i)
    {
        CPropertyPage* pPage = GetPage(i);
        // A page has no window until it is first shown, so there may be nothing to move yet.
        if (pPage->m_hWnd == nullptr)
            continue;
        pPage->MoveWindow(rc.left + 8, y, rc.right - rc.left - 16, rc.bottom - 40 - y);
        if (pPage == &m_orderPage)
            m_orderPage.ShowCustomerField();
    }
    if (CPropertyPage* pActive = GetActivePage())
        if (pActive->m_hWnd != nullptr)
            pActive->UpdateWindow();
    UpdateLinkRect();
    Invalidate();
}

void CCantrelDlg::OnDefaultSize()
{
    RestoreDefaultSize();
}

// ---- Keyboard and commands -------------------------------------------------------------------------

void CCantrelDlg::KeepKeysOnShownPage(MSG* pMsg)
{
    // Mouse, paint and other messages pass untouched; only the keyboard range is redirected.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST || pMsg->hwnd == nullptr)
        return;
    CPropertyPage* pActive = GetActivePage();
    if (pActive == nullptr || pActive->m_hWnd == nullptr)
        return;
    for (int i = 0; i < GetPageCount(); ++i)
    {
        HWND hPage = GetPage(i)->m_hWnd;
        if (hPage == nullptr || hPage == pActive->m_hWnd || (pMsg->hwnd != hPage && !::IsChild(hPage, pMsg->hwnd)))
            continue;
        // A key for a hidden page: the focus goes to the page on screen and
        // the key with it.
        FocusShownPage();
        // The message is readdressed as well, because moving the focus does not change the target
        // of a key already taken from the queue.
        pMsg->hwnd = ::GetFocus() != nullptr ? ::GetFocus() : m_hWnd;
        return;
    }
}

void CCantrelDlg::FocusShownPage()
{
    CPropertyPage* pActive = GetActivePage();
    if (pActive == nullptr || pActive->m_hWnd == nullptr)
        return;
    // A focus already inside the shown page is left where it is, so the trader's field is not
    // lost.
    HWND hFocus = ::GetFocus();
    if (hFocus != nullptr && ::IsChild(pActive->m_hWnd, hFocus))
        return;
    // The first tab stop gets the focus, or the page window itself when the page has no control
    // that can take it.
    HWND hFirst = ::GetNextDlgTabItem(pActive->m_hWnd, nullptr, FALSE);
    ::SetFocus(hFirst != nullptr && ::IsChild(pActive->m_hWnd, hFirst) ? hFirst : pActive->m_hWnd);
}

BOOL CCantrelDlg::PreTranslateMessage(MSG* pMsg)
{
    // The order matters: a key for a hidden page is redirected first, then the sheet's shortcuts
    // are tried, and what is left goes to the base, which would otherwise use arrows and Enter for
    // its own dialog navigation. TRUE means the key is used up.
    KeepKeysOnShownPage(pMsg);
    if (TranslateSheetKey(pMsg))
        return TRUE;
    if (m_linkTip.m_hWnd != nullptr)
        m_linkTip.RelayEvent(pMsg);
    return CPropertySheet::PreTranslateMessage(pMsg);
}

BOOL CCantrelDlg::TranslateSheetKey(MSG* pMsg)
{
    const int nActive = GetActiveIndex();
    // WM_SYSKEYDOWN brings keys pressed with Alt held. The ones handled here are used up, so
    // Windows does not also treat them as menu keys.
    if (pMsg->message == WM_SYSKEYDOWN)
    {
        const WPARAM k = pMsg->wParam;
        if (k == VK_F11)
        {
            CRect rc;
            GetWindowRect(&rc);
            // This size is not scaled by resolution; LayoutSheet raises it to the minimum where
            // that is larger.
            SetWindowPos(nullptr, rc.left, rc.top, 500, 250, SWP_NOZORDER | SWP_NOACTIVATE);
            return TRUE;
        }
        if (k >= VK_NUMPAD1 && k <= VK_NUMPAD9)
        {
            SelectPage((int)(k - VK_NUMPAD1));
            return TRUE;
        }
        // Letters continue after the nine digits: Alt+A is page 9 and Alt+E page 13, so Alt+C
        // gives 9 + 2 = 11, the settlement page.
        if (k >= 'A' && k <= 'E')
        {
            SelectPage(9 + (int)(k - 'A'));
            return TRUE;
        }
        if (k >= '1' && k <= '9')
        {
            SelectPage((int)(k - '1'));
            return TRUE;
        }
    }
    else if (pMsg->message == WM_KEYDOWN)
    {
        const WPARAM k = pMsg->wParam;
        // Down acts like Tab and Up like Shift+Tab, as k == VK_UP is the "previous" argument. The
        // key is used up even when no control follows.
        if ((k == VK_DOWN || k == VK_UP) && (nActive == 0 || nActive == 12))
        {
            CPropertyPage* pPage = GetActivePage();
            if (pPage != nullptr && pPage->m_hWnd != nullptr)
            {
                CWnd* pFocus = CWnd::GetFocus();
                if (CWnd* pNext = pPage->GetNextDlgTabItem(pFocus, k == VK_UP))
                    pNext->SetFocus();
            }
            return TRUE;
        }
        if (k == VK_SUBTRACT && nActive == 1)
        {
            m_qOrderPage.CancelSelected();
            return TRUE;
        }
        // Function keys without Alt reach the first nine pages: F1 is page 0 and F9 page 8.
        if (k >= VK_F1 && k <= VK_F9)
        {
            SelectPage((int)(k - VK_F1));
            return TRUE;
        }
        // The slash of the number pad and the key VK_OEM_2 (the slash on a US keyboard) refresh
        // whatever control has the focus, so neither can type a character on a page.
        if (k == VK_DIVIDE || k == VK_OEM_2)
        {
            OnRefresh();
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CCantrelDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // This test comes before the switch because the command carries the page button's id, which
    // would fall through to the base and not act as Enter.
    if (IsEnterOnPageButton(wParam, lParam))
    {
        OnEnter();
        return TRUE;
    }
    switch (LOWORD(wParam))
    {
    // Neither IDOK nor IDCANCEL reaches the base, which would close the sheet: Enter moves on, and
    // Escape goes through the confirmation.
    case IDOK:
        OnEnter();
        return TRUE;
    case IDCANCEL:
        CloseWithConfirmation();
        return TRUE;
    case CANTREL_STATUS_BUTTON:
        OnRefresh();
        return TRUE;
    default:
        return CPropertySheet::OnCommand(wParam, lParam);
    }
}

BOOL CCantrelDlg::IsEnterOnPageButton(WPARAM wParam, LPARAM lParam) const
{
    // A page's own buttons report their clicks to the page. A button command
    // that reaches the sheet comes from the dialog manager's Enter: a page
    // that moved the focus with WM_NEXTDLGCTL made its button the default
    // one, and Enter then names that button instead of IDOK.
    const UINT nId = LOWORD(wParam);
    // BN_CLICKED is 0, which a menu command also carries in its high word, so this test alone does
    // not prove a button; the window checks below decide.
    if (HIWORD(wParam) != BN_CLICKED || nId == IDOK || nId == IDCANCEL || nId == CANTREL_STATUS_BUTTON ||
        m_hWnd == nullptr)
        return FALSE;
    HWND hControl = (HWND)lParam;
    // A child of the sheet that is not a direct child must lie on a page. The sheet's own buttons
    // have the sheet as parent and are left to the switch.
    if (hControl != nullptr)
        return ::IsWindow(hControl) && ::GetParent(hControl) != m_hWnd && ::IsChild(m_hWnd, hControl);
    // Without a window: a control of the active page of that id.
    CPropertyPage* pPage = const_cast<CCantrelDlg*>(this)->GetActivePage();
    return pPage != nullptr && pPage->m_hWnd != nullptr && ::GetDlgItem(pPage->m_hWnd, nId) != nullptr;
}

void CCantrelDlg::OnEnter()
{
    CWnd* pFocus = CWnd::GetFocus();
    // The parent is compared too, because other dialogs reuse this control id. A focused send
    // button is clicked and the focus stays put.
    if (pFocus != nullptr && m_orderPage.m_hWnd != nullptr && pFocus->GetDlgCtrlID() == IDC_ORDER_SEND &&
        ::GetParent(pFocus->m_hWnd) == m_orderPage.m_hWnd)
    {
        ::SendMessage(pFocus->m_hWnd, BM_CLICK, 0, 0);
        return;
    }
    // Checked just when Enter leaves the customer field of the order page and Client Mode reads 0.
    // If the number is refused, CompleteCustomer has put the focus back and this method stops.
    if (GetActiveIndex() == 0 && OrderPageIsCustomerFocused() && Gf_ReadIniInt("Config", "Client Mode", 0) == 0)
    {
        if (!CompleteCustomer())
            return;
    }
    CPropertyPage* pPage = GetActivePage();
    if (pPage != nullptr && pPage->m_hWnd != nullptr)
        if (CWnd* pNext = pPage->GetNextDlgTabItem(CWnd::GetFocus(), FALSE))
            pNext->SetFocus();
}

BOOL Gf_CustomerNumberValue(LPCTSTR pszText, long long& nValue)
{
    nValue = 0;
    // The first character has to be a digit: "A12" fails, while "12A" passes and the loop stops at
    // the letter with 12. On failure nValue is 0.
    if (pszText == nullptr || pszText[0] < '0' || pszText[0] > '9')
        return FALSE;
    for (const char* p = pszText; *p >= '0' && *p <= '9'; ++p)
    {
        // Past 18 digits the value no longer fits: such numbers count as the largest value.
        if (nValue > (LLONG_MAX - 9) / 10)
        {
            nValue = LLONG_MAX;
            break;
        }
        nValue = nValue * 10 + (*p - '0');
    }
    return TRUE;
}

BOOL CCantrelDlg::CompleteCustomer()
{
    CString strText;
    m_orderPage.GetDlgItemText(IDC_ORDER_CUSTOMER, strText);
    // An empty field, or a text beginning with an asterisk, is accepted without a search.
    if (strText.IsEmpty() || strText[0] == '*')
        return TRUE;
    long long nTyped = 0;
    const BOOL bTypedNumber = Gf_CustomerNumberValue(strText, nTyped);
    int nMatches = 0;
    CString strMatch;
    for (POSITION pos = g_CustomerList.GetHeadPosition(); pos != nullptr;)
    {
        // A reference into the list, not a copy, so the trimming below changes the stored
        // customer.
        TradeCustomer& customer = g_CustomerList.GetNext(pos);
        // strnlen bounds the read, as a number that fills the whole field has no terminating zero.
        CString strNumber(customer.m_szCustomer, (int)strnlen(customer.m_szCustomer, sizeof(customer.m_szCustomer)));
        strNumber.Trim();
        // The list keeps the trimmed number.
        memset(customer.m_szCustomer, 0, sizeof(customer.m_szCustomer));
        // Trimming cannot lengthen the text, so it fits the field, and the zeros set above end it
        // whenever it is shorter than the field.
        memcpy(customer.m_szCustomer, (LPCTSTR)strNumber, strNumber.GetLength());
        // An exact match wins at once, even after several matches by value. The rows behind it are
        // then not visited and keep their spaces.
        if (strNumber == strText)
            return TRUE;
        long long nListed = 0;
        // Compares by value, so leading zeros do not matter: typing 12 finds a listed 00012.
        if (bTypedNumber && Gf_CustomerNumberValue(strNumber, nListed) && nListed == nTyped)
        {
            ++nMatches;
            strMatch = strNumber;
        }
    }
    // A single match by value replaces the typed text. With both 0012 and 00012 listed, typing 12
    // counts two matches and brings up the message about several customers.
    if (nMatches == 1)
    {
        // The field and the member are both set, since changing a control's text does not by
        // itself update the page's variable.
        m_orderPage.SetDlgItemText(IDC_ORDER_CUSTOMER, strMatch);
        m_orderPage.m_strCustomer = strMatch;
        return TRUE;
    }
    AfxMessageBox(nMatches == 0 ? CANTREL_TEXT_NO_CUSTOMER : CANTREL_TEXT_MANY_CUSTOMERS);
    if (CWnd* pCustomer = m_orderPage.GetDlgItem(IDC_ORDER_CUSTOMER))
        pCustomer->SetFocus();
    return FALSE;
}

void CCantrelDlg::OnRefresh()
{
    const int nActive = GetActiveIndex();
    if (nActive != 7)
        ShowStatusText(CANTREL_TEXT_REFRESH);
    const BOOL bHasButton = m_pStatusButton != nullptr && m_pStatusButton->m_hWnd != nullptr;
    switch (nActive)
    {
    // Both order pages are emptied whichever of them is shown, and one QueryOrders call follows.
    // The status button stays disabled until EnableStatusButton is called.
    case 0:
    case 1:
        m_orderPage.EmptyOrderList();
        m_qOrderPage.EmptyList();
        if (bHasButton)
            m_pStatusButton->EnableWindow(FALSE);
        g_TradeSession.QueryOrders();
        break;
    case 2:
        m_dealPage.EmptyList();
        if (bHasButton)
            m_pStatusButton->EnableWindow(FALSE);
        g_TradeSession.QueryDeals();
        break;
    case 3:
        m_positionPage.EmptyList();
        if (bHasButton)
            m_pStatusButton->EnableWindow(FALSE);
        g_TradeSession.QueryPositions();
        break;
    case 4:
        m_fundPage.EmptyList();
        if (bHasButton)
            m_pStatusButton->EnableWindow(FALSE);
        g_TradeSession.QueryFunds();
        break;
    // These pages start no query here, so the button is enabled at once and does not wait for an
    // answer.
    default:
        EnableStatusButton();
        break;
    }
}

void CCantrelDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // Windows uses the low four bits of nID itself, so they are masked off before comparing.
    // Minimising hides the window and skips the base, so no minimised window remains.
    if ((nID & 0xFFF0) == SC_MINIMIZE)
    {
        ShowWindow(SW_HIDE);
        return;
    }
    switch (nID)
    {
    case CANTREL_CMD_ABOUT:
    {
        CAboutDlg about;
        about.m_strTitle = g_AppTitle;
        about.DoModal();
        return;
    }
    case CANTREL_CMD_RECONNECT:
        Reconnect();
        return;
    case CANTREL_CMD_DEFAULT_SIZE:
        RestoreDefaultSize();
        return;
    default:
        CPropertySheet::OnSysCommand(nID, lParam);
    }
}

// ---- The link host's share ---------------------------------------------------------------------------

void CCantrelDlg::ShowStatusText(LPCTSTR pszText)
{
    // Text that comes before OnInitDialog has made the button is dropped.
    if (m_pStatusButton != nullptr && m_pStatusButton->m_hWnd != nullptr)
        m_pStatusButton->SetWindowText(pszText != nullptr ? pszText : "");
}

void CCantrelDlg::StartReconnectTimer()
{
    if (m_hWnd == nullptr)
        return;
    // Starting again while the timer runs restarts it, as a window has one timer per id.
    m_nReconnectTimer = SetTimer(CANTREL_RECONNECT_TIMER, CANTREL_RECONNECT_MS);
}

void CCantrelDlg::StopReconnectTimer()
{
    // An id of 0 means that no timer was started, so a second stop kills nothing but still closes
    // the link box.
    if (m_hWnd != nullptr && m_nReconnectTimer != 0)
        KillTimer(m_nReconnectTimer);
    m_nReconnectTimer = 0;
    // The link is back (or the answer has been shown): the box about its loss is stale.
    CloseLinkMessage();
}

namespace
{
// A message box of this thread: a dialog window other than the sheet whose
// static text is the box's text.
struct FindBoxContext
{
    // The text looked for, in wide characters because the window texts are read that way. hBox
    // stays null until a match is found.
    std::wstring strText;
    HWND hSheet;
    HWND hBox;
};

BOOL CALLBACK FindBoxText(HWND hChild, LPARAM lParam)
{
    FindBoxContext* pContext = reinterpret_cast<FindBoxContext*>(lParam);
    wchar_t szClass[16];
    wchar_t szText[512];
    // The class must be that of a label and the text must match entirely; the buffer holds up to
    // 511 characters. FALSE ends the search of this dialog.
    if (::GetClassNameW(hChild, szClass, 16) != 0 && lstrcmpiW(szClass, L"Static") == 0 &&
        ::GetWindowTextW(hChild, szText, 512) > 0 && pContext->strText == szText)
    {
        pContext->hBox = ::GetParent(hChild);
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    FindBoxContext* pContext = reinterpret_cast<FindBoxContext*>(lParam);
    wchar_t szClass[16];
    // #32770 is the window class of system dialogs, which message boxes use. Other windows are
    // skipped and the enumeration goes on.
    if (hWnd == pContext->hSheet || !::IsWindowVisible(hWnd) || ::GetClassNameW(hWnd, szClass, 16) == 0 ||
        lstrcmpW(szClass, L"#32770") != 0)
        return TRUE;
    ::EnumChildWindows(hWnd, &FindBoxText, lParam);
    // The result of the inner search is read from hBox; FALSE ends the outer search once the box
    // is known.
    return pContext->hBox == nullptr;
}
} // namespace

void CCantrelDlg::ShowLinkMessage(LPCTSTR pszText, UINT nIcon)
{
    CloseLinkMessage();
    const CString strOuter = m_strLinkBoxText;
    // Stored before the box opens, because AfxMessageBox runs its own message loop:
    // StopReconnectTimer or a second ShowLinkMessage can come in before it returns, and both find
    // the box by this text.
    m_strLinkBoxText = pszText != nullptr ? pszText : "";
    AfxMessageBox(m_strLinkBoxText, MB_OK | nIcon);
    // A box still open further out was closed above.
    m_strLinkBoxText = strOuter;
}

void CCantrelDlg::CloseLinkMessage()
{
    // An empty text means that no link box is open.
    if (m_strLinkBoxText.IsEmpty())
        return;
    FindBoxContext context{AfxGbkToWide(m_strLinkBoxText), m_hWnd, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&context));
    // EndDialog makes the waiting AfxMessageBox return as if OK had been pressed.
    if (context.hBox != nullptr)
        ::EndDialog(context.hBox, IDOK);
    // Cleared even when no box was found, so the next call does not search for a stale text.
    m_strLinkBoxText.Empty();
}

void CCantrelDlg::EnableReconnectCommand(BOOL bEnable)
{
    if (m_hWnd == nullptr)
        return;
    if (CMenu* pMenu = GetSystemMenu(FALSE))
        pMenu->EnableMenuItem(CANTREL_CMD_RECONNECT, MF_BYCOMMAND | (bEnable ? MF_ENABLED : MF_GRAYED));
}

// ---- ITradePages -----------------------------------------------------------------------------------

void CCantrelDlg::OrderPageFillOrderList()
{
    m_orderPage.FillOrderList();
}

void CCantrelDlg::OrderPageApplyDeal(const TradeDealReport& deal)
{
    m_orderPage.ApplyDeal(deal);
}

void CCantrelDlg::OrderPageApplyOrderReport(const TradeOrder& order)
{
    m_orderPage.ApplyOrderReport(order);
}

void CCantrelDlg::OrderPageKeepQuote(BOOL bValid)
{
    // Any nonzero value is stored as 1.
    m_orderPage.m_bQuoteValid = bValid ? 1 : 0;
}

void CCantrelDlg::OrderPageShowQuote(const TradeQuote* pQuote)
{
    m_orderPage.ShowQuote(pQuote);
}

CString CCantrelDlg::OrderPageGetHint()
{
    return m_orderPage.m_strHint;
}

void CCantrelDlg::OrderPageShowHint(LPCTSTR pszText)
{
    m_orderPage.ShowHint(pszText);
}

void CCantrelDlg::OrderPageResetTradeCodes()
{
    m_orderPage.ResetTradeCodes();
}

void CCantrelDlg::OrderPageAddTradeCode(LPCTSTR pszTradeCode)
{
    m_orderPage.AddTradeCode(pszTradeCode);
}

void CCantrelDlg::OrderPageSelectFirstTradeCode()
{
    m_orderPage.SelectTradeCode(0);
}

BOOL CCantrelDlg::OrderPageIsCustomerFocused()
{
    if (m_orderPage.m_hWnd == nullptr)
        return FALSE;
    HWND hFocus = ::GetFocus();
    // Compares windows and not ids, so a control with the same id in another dialog does not
    // count.
    return hFocus != nullptr && hFocus == ::GetDlgItem(m_orderPage.m_hWnd, IDC_ORDER_CUSTOMER);
}

void CCantrelDlg::OrderPageFocusNext()
{
    // Only within the order page on screen: an answer that comes after the
    // trader went to another page leaves the focus there.
    if (m_orderPage.HoldsFocus())
        if (CWnd* pNext = m_orderPage.GetNextDlgTabItem(CWnd::GetFocus(), FALSE))
            pNext->SetFocus();
}

void CCantrelDlg::OrderPageSetCustomerName(LPCTSTR pszName)
{
    m_orderPage.SetCustomerName(pszName);
}

void CCantrelDlg::QOrderPageFillList()
{
    m_qOrderPage.FillList();
}

void CCantrelDlg::QOrderPageApplyDeal(TradeDealReport& deal)
{
    // The report is passed as a modifiable reference, unlike in the other two deal methods, so a
    // caller that uses it afterwards has to expect changes.
    m_qOrderPage.ApplyDeal(deal);
}

void CCantrelDlg::QOrderPageAppendOrder(const TradeOrder& order)
{
    m_qOrderPage.AppendOrder(order);
}

void CCantrelDlg::QOrderPageAppendFailedOrder(const TradeOrder& order, LPCTSTR pszText)
{
    m_qOrderPage.AppendFailedOrder(order, pszText);
}

void CCantrelDlg::QOrderPageApplyOrderReport(const TradeOrder& order)
{
    m_qOrderPage.ApplyOrderReport(order);
}

void CCantrelDlg::DealPageFillList()
{
    m_dealPage.FillList();
}

void CCantrelDlg::DealPageAddDeal(const TradeDealReport& deal)
{
    m_dealPage.AddDeal(deal);
}

void CCantrelDlg::ContractPageFillList()
{
    m_contractPage.FillList();
}

void CCantrelDlg::PositionPageFillList()
{
    m_positionPage.FillList();
}

void CCantrelDlg::FundPageFillList()
{
    m_fundPage.FillList();
    // Ends the wait that OnRefresh began when it disabled the button for the fund query.
    EnableStatusButton();
}

void CCantrelDlg::BatchGroupPageFillGroups()
{
    m_batchPage.FillGroups();
}

void CCantrelDlg::PreOrderPageAddPreOrder(const TradeOrder* pOrder)
{
    m_preOrderPage.AddPreOrder(pOrder);
}

void CCantrelDlg::BankTransferSetLocalInfo(LPCTSTR pszText)
{
    m_transferPage.m_bankDlg.SetLocalInfo(pszText);
}

void CCantrelDlg::SecuritiesTransferSetLocalInfo(LPCTSTR pszText)
{
    m_transferPage.m_securitiesDlg.SetLocalInfo(pszText);
}

void CCantrelDlg::BankTransferSetBankInfo(LPCTSTR pszText)
{
    m_transferPage.m_bankDlg.SetBankInfo(pszText);
}

void CCantrelDlg::SecuritiesTransferSetSecuritiesInfo(LPCTSTR pszText)
{
    m_transferPage.m_securitiesDlg.SetSecuritiesInfo(pszText);
}

void CCantrelDlg::BankTransferFillBankList()
{
    m_transferPage.m_bankDlg.FillBankList();
}

void CCantrelDlg::SecuritiesTransferFillBankList()
{
    m_transferPage.m_securitiesDlg.FillBankList();
}

void CCantrelDlg::SetWithdrawableFunds(LPCTSTR pszText)
{
    // The one figure goes to all three dialogs that show it, whichever of them asked.
    m_transferPage.m_bankDlg.SetWithdrawable(pszText);
    m_transferPage.m_securitiesDlg.SetWithdrawable(pszText);
    m_reservedPage.m_applyDlg.SetWithdrawable(pszText);
}

void CCantrelDlg::BankTransferQueryFillList()
{
    m_transferQueryPage.m_bankQueryDlg.FillList();
}

void CCantrelDlg::SecuritiesTransferQueryFillList()
{
    m_transferQueryPage.m_securitiesQueryDlg.FillList();
}

void CCantrelDlg::ReservedQueryFillList()
{
    m_reservedPage.m_queryDlg.FillList();
}

void CCantrelDlg::ReservedApplyFillBankList()
{
    m_reservedPage.m_applyDlg.FillBankList();
}

void CCantrelDlg::ReservedApplyFillRequestList()
{
    m_reservedPage.m_applyDlg.FillRequestList();
}

void CCantrelDlg::ReservedApplyQueryRequests()
{
    m_reservedPage.m_applyDlg.QueryRequests();
}

void CCantrelDlg::EnableStatusButton()
{
    if (m_pStatusButton != nullptr && m_pStatusButton->m_hWnd != nullptr)
        m_pStatusButton->EnableWindow(TRUE);
}

void CCantrelDlg::SetMainWindowCaption(LPCTSTR pszText)
{
    if (m_hWnd != nullptr)
        SetWindowText(pszText != nullptr ? pszText : "");
}

void CCantrelDlg::RedrawMainWindow()
{
    // RDW_UPDATENOW paints the sheet and its children before the call returns, without waiting for
    // the message queue.
    if (m_hWnd != nullptr)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

TradeNoticeOptions CCantrelDlg::GetNoticeOptions()
{
    // The values are listed by position, so their order must match the fields of
    // TradeNoticeOptions. They are valid before the options page is first shown, because
    // OnInitDialog has it read its settings.
    TradeNoticeOptions options = {m_otherPage.m_bPopup, m_otherPage.m_bSystem, m_otherPage.m_bManual,
                                  m_otherPage.m_bError, m_otherPage.m_nStaySeconds};
    return options;
}

void CCantrelDlg::ShowMessageWindow(const TradeMessage& message, int nStaySeconds)
{
    // The window frees itself, also when it could not be made.
    (new CMessageDlg(message, nStaySeconds))->ShowMessage();
}

void CCantrelDlg::ShowErrorWindow(const TradeMessage& message, int nStaySeconds, LPCTSTR pszType, LPCTSTR pszLevel,
                                  LPCTSTR pszText)
{
    (new CMessageDlg(message, nStaySeconds))->ShowError(pszType, pszLevel, pszText);
}

void CCantrelDlg::ShowNoticeWindow(LPCTSTR pszText)
{
    (new CNoticeDlg(pszText))->ShowNotice();
}

void CCantrelDlg::WriteLog(LPCTSTR pszText)
{
    g_TradeLog.WriteLine(pszText, TRUE);
}
