// The main sheet as a background window: tray icon, hot key, first showing,
// the hand-over of other programs (copy-data), the start's announcements
// and the closing with its saves.
#include "CantrelDlg.h"

#include "CantrelApp.h"
#include "CantrelGlobals.h"
#include "ModalAnswerer.h"
#include "ProfileFile.h"
#include "StoredOrders.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <string.h>

namespace
{
// Tray sends its icon messages through this pointer, so CantrelSetTrayFunction can put another
// function in place of the shell's.
PFN_CANTREL_TRAY s_pfnTray = &::Shell_NotifyIconA;

// Default window rectangle of [Config]: the default size, which shows the
// whole order page.
const int DEFAULT_LEFT = 114;
const int DEFAULT_TOP = 136;
// The defaults are kept as edges, like the saved values: left edge plus scaled width here, top
// edge plus scaled height in DefaultBottom.
int DefaultRight()
{
    return DEFAULT_LEFT + Gf_CantrelScreenSize(CANTREL_DEFAULT_WIDTH, TRUE);
}

int DefaultBottom()
{
    return DEFAULT_TOP + Gf_CantrelScreenSize(CANTREL_DEFAULT_HEIGHT);
}

// A text field of a received record, read within its width.
CString RecordText(const char* pField, size_t nWidth)
{
    // A field filled to its full width has no terminator, so the length is bounded by the width
    // before the copy.
    return CString(pField, (int)strnlen(pField, nWidth));
}
}

// Returns the function used so far, so a caller can put it back later. Null selects the shell's
// own function again.
PFN_CANTREL_TRAY CantrelSetTrayFunction(PFN_CANTREL_TRAY pfnTray)
{
    PFN_CANTREL_TRAY pfnOld = s_pfnTray;
    s_pfnTray = pfnTray != nullptr ? pfnTray : &::Shell_NotifyIconA;
    return pfnOld;
}

// The same record serves for adding and deleting the icon; the window and the id together tell the
// shell which icon is meant.
void CCantrelDlg::Tray(DWORD dwMessage)
{
    NOTIFYICONDATAA data;
    memset(&data, 0, sizeof(data));
    data.cbSize = sizeof(data);
    data.hWnd = m_hWnd;
    data.uID = CANTREL_TRAY_ID;
    data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = CANTREL_TRAY_MESSAGE;
    data.hIcon = m_hSheetIcon;
    strncpy(data.szTip, g_AppTitle, 63);
    // strncpy writes no terminator when the title has 63 characters or more, so the last byte is
    // set by hand.
    data.szTip[63] = 0;
    s_pfnTray(dwMessage, &data);
}

// Keeps m_bVisible up to date for OnHotKey and HandleCopyData, and keeps the tray icon opposite to
// the window: hiding adds it, showing deletes it. The first showing places the window from the
// settings and skips the base class.
void CCantrelDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    m_bVisible = bShow;
    if (bShow && m_bFirstShow)
    {
        m_bFirstShow = FALSE;
        PlaceFirstShow();
    }
    else
    {
        CPropertySheet::OnShowWindow(bShow, nStatus);
    }
    Tray(bShow ? NIM_DELETE : NIM_ADD);
}

// The settings hold the four edges that SaveColumnsAndSettings writes, so the size is worked out
// here: Left 114 and Right 914 give a width of 800. The window's place in the stacking order and
// the activation are left alone.
void CCantrelDlg::PlaceFirstShow()
{
    const int nLeft = Gf_ReadIniInt("Config", "Left", DEFAULT_LEFT);
    const int nTop = Gf_ReadIniInt("Config", "Top", DEFAULT_TOP);
    const int nRight = Gf_ReadIniInt("Config", "Right", DefaultRight());
    const int nBottom = Gf_ReadIniInt("Config", "Bottom", DefaultBottom());
    SetWindowPos(nullptr, nLeft, nTop, nRight - nLeft, nBottom - nTop, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CCantrelDlg::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    // For this callback wParam carries the icon's id and lParam the mouse message. SW_RESTORE
    // brings back a minimised window as well as a hidden one.
    if (wParam == CANTREL_TRAY_ID && lParam == WM_LBUTTONDBLCLK)
    {
        ShowWindow(SW_RESTORE);
        SetForegroundWindow();
    }
    return 1;
}

// Switches between hidden and shown. ShowWindow leads to OnShowWindow, which updates m_bVisible
// and the tray icon, so neither is touched here.
LRESULT CCantrelDlg::OnHotKey(WPARAM, LPARAM)
{
    if (m_bVisible)
    {
        ShowWindow(SW_HIDE);
    }
    else
    {
        ShowWindow(SW_SHOW);
        SetForegroundWindow();
    }
    return 1;
}

// Takes its messages before the message map sees them; whatever is not handled here goes to the
// base class.
LRESULT CCantrelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
        return HandleCopyData((HWND)wParam, (const COPYDATASTRUCT*)lParam);
    // lParam carries a pointer to a MSG, and the answer tells the sender whether TranslateSheetKey
    // used the key.
    if (message == TRADE_WM_SHEET_KEY)
        return lParam != 0 && TranslateSheetKey(reinterpret_cast<MSG*>(lParam));
    if (message == WM_NOTIFY && lParam != 0 && reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE &&
        GetTabControl() != nullptr && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == GetTabControl()->m_hWnd)
    {
        // A click on a tab: the page it shows takes the keyboard, as with the keys.
        const LRESULT lResult = CPropertySheet::WindowProc(message, wParam, lParam);
        // The base class has to switch the page first, or the focus would go to the page being
        // left.
        FocusShownPage();
        return lResult;
    }
    return CPropertySheet::WindowProc(message, wParam, lParam);
}

// Answers 1 on each path, also for records it ignores, so the sender cannot learn the outcome from
// the result.
LRESULT CCantrelDlg::HandleCopyData(HWND, const COPYDATASTRUCT* pData)
{
    // Only a client started for another program takes orders from outside,
    // and only whole records.
    if (g_ClientMode != 7 || !g_UseCmdLine || pData == nullptr || pData->lpData == nullptr ||
        pData->cbData != sizeof(CmdRecord))
        return 1;
    CmdRecord record;
    // The sender's block is valid just while this message is handled, so the work is done on a
    // local copy.
    memcpy(&record, pData->lpData, sizeof(record));
    if (pData->dwData == CMD_CODE_ORDER)
    {
        // An order marked for sending goes straight to SendOrder and leaves the page's fields
        // alone. Otherwise the page is filled and the user decides.
        if (record.m_bSendAtOnce != 0)
        {
            m_orderPage.SendOrder(record);
            return 1;
        }
        FillOrderPage(record);
        if (m_orderPage.m_hWnd != nullptr)
            if (CWnd* pContract = m_orderPage.GetDlgItem(IDC_ORDER_CONTRACT))
                pContract->SetFocus();
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Going topmost and back again lifts the window above the others without keeping it there.
        // With the topmost setting on, the second step is left out and it stays.
        if (!m_otherPage.m_bTopmost)
            ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (!m_bVisible)
            ShowWindow(SW_SHOW);
    }
    else if (pData->dwData == CMD_CODE_QUIT)
    {
        // Ends at once, without the question: the day's stored orders are
        // kept and the server hears the logout.
        SaveStoredOrders();
        // This way out does not pass through SaveColumnsAndSettings, which does the logout in a
        // normal close, so the logout is made here. The window position and the column settings
        // are not saved on this path.
        g_TradeSession.Logout(g_ConnectSettings.m_strAccount, g_ClientMode, 0, g_ConnectSettings.m_strAccount);
        ::PostQuitMessage(0);
    }
    return 1;
}

// Copies the filled fields of a record into the order page; an empty field leaves its control as
// it was.
void CCantrelDlg::FillOrderPage(const CmdRecord& record)
{
    const CString strContract = RecordText(record.m_szContract, sizeof(record.m_szContract));
    const CString strPrice = RecordText(record.m_szPrice, sizeof(record.m_szPrice));
    const CString strQuantity = RecordText(record.m_szQuantity, sizeof(record.m_szQuantity));
    const CString strBuySell = RecordText(record.m_szBuySell, sizeof(record.m_szBuySell));
    const CString strOpenClose = RecordText(record.m_szOpenClose, sizeof(record.m_szOpenClose));
    const CString strHedge = RecordText(record.m_szHedge, sizeof(record.m_szHedge));
    const CString strTradeCode = RecordText(record.m_szTradeCode, sizeof(record.m_szTradeCode));
    // A record with nothing in it must not pull the user away from the page being shown.
    if (strContract.IsEmpty() && strPrice.IsEmpty() && strQuantity.IsEmpty() && strBuySell.IsEmpty() &&
        strOpenClose.IsEmpty() && strHedge.IsEmpty() && strTradeCode.IsEmpty())
        return;
    if (GetActiveIndex() != 0)
        SetActivePage(0);
    if (!strContract.IsEmpty())
    {
        m_orderPage.SetContractText(strContract);
        char szName[128];
        Gf_ExpandVarietyKey(strContract, szName);
        if (m_orderPage.m_hWnd != nullptr)
            m_orderPage.SetDlgItemText(IDC_ORDER_CONTRACT_TAG, szName);
    }
    // The contract text above is handed over even without a window, but the remaining values go
    // straight into controls and need one.
    if (m_orderPage.m_hWnd == nullptr)
        return;
    if (!strPrice.IsEmpty())
        m_orderPage.SetDlgItemText(IDC_ORDER_PRICE, strPrice);
    if (!strQuantity.IsEmpty())
        m_orderPage.SetDlgItemText(IDC_ORDER_QUANTITY, strQuantity);
    if (!strBuySell.IsEmpty())
        m_orderPage.SendDlgItemMessage(IDC_ORDER_BUY_SELL, CB_SETCURSEL, strBuySell == "0" ? 0 : 1, 0);
    // The list's order differs from the record's codes: "0" selects entry 0, "1" selects entry 2,
    // and other text selects entry 1.
    if (!strOpenClose.IsEmpty())
        m_orderPage.SendDlgItemMessage(IDC_ORDER_OPEN_CLOSE, CB_SETCURSEL,
                                       strOpenClose == "0" ? 0 : (strOpenClose == "1" ? 2 : 1), 0);
    if (!strHedge.IsEmpty())
        m_orderPage.SendDlgItemMessage(IDC_ORDER_HEDGE, CB_SETCURSEL, strHedge == "0" ? 0 : 1, 0);
    if (!strTradeCode.IsEmpty())
    {
        // The list is emptied first, so the code added next is entry 0, the one then selected.
        m_orderPage.ResetTradeCodes();
        m_orderPage.AddTradeCode(strTradeCode);
        m_orderPage.SelectTradeCode(0);
    }
}

// Brings the start record onto the page, leaves the window's handle in the registry and reports
// the login to the calling window. The trade codes follow in a second message, if there are any
// and the message number is accepted.
void CCantrelDlg::ApplyStartRecord()
{
    FillOrderPage(g_CmdRecord);
    HKEY hKey = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) ==
        ERROR_SUCCESS)
    {
        // Window handles carry no more than 32 significant bits, even on 64-bit Windows, so a
        // DWORD holds the whole handle.
        const DWORD dwHandle = (DWORD)(UINT_PTR)m_hWnd;
        ::RegSetValueExA(hKey, CMD_REGISTRY_VALUE, 0, REG_DWORD, (const BYTE*)&dwHandle, sizeof(dwHandle));
        ::RegCloseKey(hKey);
    }
    HWND hCaller = Gf_CmdRecordWindow(g_CmdRecord);
    if (hCaller == nullptr)
        return;
    Gf_NotifyCmdWindow(g_CmdRecord, g_CmdRecord.m_nLoginMsg, (WPARAM)m_hWnd, 0);
    const int nCount = (int)g_TradeCodeList.GetCount();
    if (nCount < 1 || !Gf_IsCmdMessageNumber(g_CmdRecord.m_nLoginMsg))
        return;
    // The block is a 4-byte count followed by 12 bytes for each code, so 3 codes take 40 bytes. It
    // starts zeroed, which the entries below rely on.
    std::vector<BYTE> block((size_t)nCount * 12 + 4, 0);
    memcpy(block.data(), &nCount, 4);
    int i = 0;
    for (POSITION pos = g_TradeCodeList.GetHeadPosition(); pos != nullptr; ++i)
    {
        const TradeCodeItem& item = g_TradeCodeList.GetNext(pos);
        BYTE* pEntry = block.data() + 4 + i * 12;
        // Byte 0 is the exchange, byte 1 stays zero, and up to 9 characters follow from byte 2.
        // They end at byte 10 at the latest, so byte 11 stays zero and terminates the text.
        pEntry[0] = item.m_byExchange;
        memcpy(pEntry + 2, item.m_szTradeCode, strnlen(item.m_szTradeCode, 9));
    }
    COPYDATASTRUCT data;
    data.dwData = g_CmdRecord.m_nLoginMsg;
    data.cbData = (DWORD)block.size();
    data.lpData = block.data();
    ::SendMessage(hCaller, WM_COPYDATA, (WPARAM)m_hWnd, (LPARAM)&data);
}

// ---- Closing -----------------------------------------------------------------------------------------

void CCantrelDlg::OnClose()
{
    // The base class is not called, so answering No to the question really keeps the window open.
    CloseWithConfirmation();
}

// Both saves come before DestroyWindow, because SaveColumnsAndSettings still reads the window's
// rectangle and the pages.
void CCantrelDlg::CloseWithConfirmation()
{
    if (AfxShowMessageBox(m_hWnd, CANTREL_TEXT_CLOSE_QUESTION, CANTREL_TEXT_CLOSE_CAPTION,
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SaveStoredOrders();
    SaveColumnsAndSettings();
    DestroyWindow();
}

void CCantrelDlg::SaveColumnsAndSettings()
{
    // Every key of this save changes together or not at all.
    CProfileWriteScope scope(g_IniPath);
    CTradeListPage* const lists[] = {&m_qOrderPage,   &m_dealPage,     &m_fundPage, &m_positionPage,
                                     &m_contractPage, &m_preOrderPage, &m_batchPage};
    for (CTradeListPage* pPage : lists)
        pPage->SaveColumns();

    // A normal close logs out here, in the middle of the save, with the account still in
    // g_ConnectSettings.
    g_TradeSession.Logout(g_ConnectSettings.m_strAccount, g_ClientMode, 0, g_ConnectSettings.m_strAccount);

    CRect rc(DEFAULT_LEFT, DEFAULT_TOP, DefaultRight(), DefaultBottom());
    // Without a window, or when its rectangle cannot be read, the default edges are saved, so
    // PlaceFirstShow finds usable values next time.
    if (m_hWnd == nullptr || !::GetWindowRect(m_hWnd, &rc))
        rc.SetRect(DEFAULT_LEFT, DEFAULT_TOP, DefaultRight(), DefaultBottom());
    Gf_WriteIniInt("Config", "Top", rc.top);
    Gf_WriteIniInt("Config", "Left", rc.left);
    Gf_WriteIniInt("Config", "Right", rc.right);
    Gf_WriteIniInt("Config", "Bottom", rc.bottom);

    // Has to run before the table below is built, which copies the m_otherPage members as they are
    // at that moment.
    m_otherPage.TakeValues();
    BOOL bDealt = FALSE, bCancelled = FALSE, bErrors = FALSE;
    m_qOrderPage.GetFilters(bDealt, bCancelled, bErrors);
    // Each row pairs a key with its value, and the loop writes "1" or "0". A further flag needs
    // just another row.
    struct
    {
        LPCTSTR pszKey;
        BOOL bValue;
    } const flags[] = {
        {"OrderDealed", bDealt},
        {"OrderDeleted", bCancelled},
        {"OrderError", bErrors},
        {"DealUnite", m_dealPage.GetMerge()},
        {"SysModal", m_otherPage.m_bTopmost},
        {"InfoPopup", m_otherPage.m_bPopup},
        {"SystemInfo", m_otherPage.m_bSystem},
        {"ManualInfo", m_otherPage.m_bManual},
        {"ErrorInfo", m_otherPage.m_bError},
    };
    for (const auto& flag : flags)
        Gf_WriteIniString("Config", flag.pszKey, flag.bValue ? "1" : "0");
    Gf_WriteIniInt("Config", "InfoWindowStay", m_otherPage.m_nStaySeconds);
}

// ---- Stored orders -----------------------------------------------------------------------------------

namespace
{
// Fills a fixed-width field and pads it with zeros. Text as long as the field or longer is cut and
// leaves no terminator: 6 characters into a field of 4 store the first 4 and nothing else, so
// readers must bound their read by the width.
void PutText(char* pField, size_t nWidth, const CString& strText)
{
    memset(pField, 0, nWidth);
    const size_t n = (size_t)strText.GetLength() < nWidth ? (size_t)strText.GetLength() : nWidth;
    memcpy(pField, (LPCTSTR)strText, n);
}

void ShowRefusedStoredOrders(const CString& strRefused)
{
    if (strRefused.IsEmpty())
        return;
    CString strText;
    strText.Format(TRADE_STORED_ORDER_REFUSED, (LPCTSTR)strRefused);
    AfxMessageBox(strText, MB_OK | MB_ICONWARNING);
}
}

// Replaces today's list with the orders stored for the current account. Each one gets the account
// as its trader and a fresh local number, and the refused ones are reported together at the end.
void CCantrelDlg::RestoreStoredOrders()
{
    g_TodayOrderList.RemoveAll();
    const CString strAccount = g_ConnectSettings.m_strAccount;
    CString strRefused;
    for (TradeOrder order : Gf_ReadStoredOrders(strAccount, strRefused))
    {
        PutText(order.m_szTrader, sizeof(order.m_szTrader), strAccount);
        CString strLocalNo;
        // The width of 4 is a minimum: 7 becomes "0007", while 12345 keeps its five digits. The
        // counter moves on with each restored order, so no two of them share a number.
        strLocalNo.Format("%04d", g_NextLocalOrderNo++);
        PutText(order.m_szLocalNo, sizeof(order.m_szLocalNo), strLocalNo);
        // The page is given the address of the list's own element, not of the loop's copy, which
        // is gone after this round. Removing the element from the list makes that pointer invalid.
        POSITION pos = g_TodayOrderList.AddTail(order);
        m_preOrderPage.AddPreOrder(&g_TodayOrderList.GetAt(pos));
    }
    ShowRefusedStoredOrders(strRefused);
}

// Used by the normal close and by the quit command. A refusal is reported but does not stop the
// closing.
void CCantrelDlg::SaveStoredOrders()
{
    CString strRefused;
    Gf_WriteStoredOrders(g_TodayOrderList, g_ConnectSettings.m_strAccount, strRefused);
    ShowRefusedStoredOrders(strRefused);
}
