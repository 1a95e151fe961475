// The main sheet after a login against the trading simulator: its
// structure and layout, keyboard, Enter and refresh, the link display, the
// tray and hot key, the hand-over, the closing and the stored orders.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "BmpBtn.h"
#include "Dc.h"
#include "HyperLinkLabel.h"
#include "Launcher.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>
#include <string.h>

using namespace cantreltest;

namespace
{
// The tray calls of the sheet.
std::vector<DWORD> g_trayCalls;
// Takes the place of the shell's notify-icon call, so no real icon appears. TRUE reports success
// to the sheet, and the id and callback message are checked on each call, whichever test caused
// it.
BOOL WINAPI RecordTray(DWORD dwMessage, PNOTIFYICONDATAA pData)
{
    g_trayCalls.push_back(dwMessage);
    EXPECT_EQ(CANTREL_TRAY_ID, pData->uID);
    EXPECT_EQ(CANTREL_TRAY_MESSAGE, pData->uCallbackMessage);
    return TRUE;
}

// Runs the real sheet against the simulator. Start writes the settings and logs in, a test then
// sends window messages or keys, and the effects are read from four places: the boxes in
// m_recorder, the request lines in m_sim, the settings file and g_trayCalls.
class SheetTest : public SheetFixture
{
protected:
    void SetUp() override
    {
        StartFixture::SetUp();
        if (IsSkipped())
            return;
        g_trayCalls.clear();
        // Installed before a sheet exists, so its first tray call is recorded too; the earlier
        // function is kept for TearDown.
        m_pfnOldTray = CantrelSetTrayFunction(&RecordTray);
    }
    void TearDown() override
    {
        // The start is ended while RecordTray is still installed; with the order reversed, a tray
        // call made on the way out would go to the real function.
        EndStart();
        CantrelSetTrayFunction(m_pfnOldTray);
        SheetFixture::TearDown();
    }
    // Simulator, settings and a start with one login.
    void Start(const std::string& strConfig = "Client Mode=0\r\ncustom=测试期货\r\n",
               const std::string& strSim = std::string(), const std::string& strMore = std::string())
    {
        // A fatal assertion leaves just the function it stands in, so it is passed on here and the
        // tests wrap Start in the same macro once more. Note the order: StartSheet takes the
        // simulator text before the settings.
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, strConfig, strMore));
        ASSERT_TRUE(IsWindow(Sheet()->m_hWnd));
        Pump();
    }
    CString Text(HWND hWnd) const
    {
        CString str;
        CWnd::FromHandle(hWnd)->GetWindowText(str);
        return str;
    }
    CString Title() const { return Text(Sheet()->m_hWnd); }
    HWND StatusButton() const { return ::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON); }
    CRect WindowRect() const
    {
        CRect rc;
        ::GetWindowRect(Sheet()->m_hWnd, &rc);
        return rc;
    }
    // A key as the message loop would hand it to the sheet.
    BOOL Key(UINT nMessage, WPARAM nKey)
    {
        MSG msg = {};
        msg.hwnd = Sheet()->m_hWnd;
        msg.message = nMessage;
        msg.wParam = nKey;
        // PreTranslateMessage is called directly and nothing is dispatched afterwards, so a key
        // the sheet does not take has no further effect. TRUE means the sheet consumed it.
        return Sheet()->PreTranslateMessage(&msg);
    }
    // Counts the simulator's logged lines by their beginning. The login itself already sends
    // requests, so tests take a count first and expect it to grow by one. A prefix ending in a
    // blank, such as "RECV type=60 ", keeps longer type numbers out.
    size_t SimLines(const char* pszPrefix) const { return m_sim.Lines(pszPrefix).size(); }

    PFN_CANTREL_TRAY m_pfnOldTray = nullptr;
};

TEST_F(SheetTest, StructureTitleAndMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // The character after & is the Alt key of the page: 1 to 9 for indexes 0 to 8, then A to E for
    // 9 to 13. KeyboardSelectsPages presses these same keys, so the two tables must change
    // together.
    const char* const captions[] = {"&1下单",     "&2委托",     "&3成交",     "&4持仓",  "&5资金",
                                    "&6合约",     "&7预埋单",   "&8批量设置", "&9转帐",  "&A查询转帐",
                                    "&B预约出金", "&C查询帐单", "&D其它",     "&E快捷键"};
    ASSERT_EQ(CANTREL_PAGE_COUNT, pSheet->GetPageCount());
    for (int i = 0; i < CANTREL_PAGE_COUNT; ++i)
        EXPECT_STREQ(captions[i], pSheet->GetPage(i)->GetPageTitle()) << i;
    EXPECT_EQ(CANTREL_PAGE_COUNT, pSheet->GetTabControl()->GetItemCount());
    EXPECT_EQ(0, pSheet->GetActiveIndex());
    // The status button stands in place of OK and Cancel.
    ASSERT_NE(nullptr, StatusButton());
    EXPECT_EQ(nullptr, ::GetDlgItem(pSheet->m_hWnd, IDOK));
    EXPECT_EQ(nullptr, ::GetDlgItem(pSheet->m_hWnd, IDCANCEL));
    EXPECT_TRUE(::IsWindowVisible(StatusButton()));
    // The system menu ends with the three commands in order.
    HMENU hMenu = ::GetSystemMenu(pSheet->m_hWnd, FALSE);
    // Positions are counted from the end, so the standard entries Windows puts in front do not
    // matter; the check for at least three entries keeps the positions from going negative.
    const int nItems = ::GetMenuItemCount(hMenu);
    ASSERT_GE(nItems, 3);
    EXPECT_EQ(CANTREL_CMD_RECONNECT, ::GetMenuItemID(hMenu, nItems - 3));
    EXPECT_EQ(CANTREL_CMD_DEFAULT_SIZE, ::GetMenuItemID(hMenu, nItems - 2));
    EXPECT_EQ(CANTREL_CMD_ABOUT, ::GetMenuItemID(hMenu, nItems - 1));
    // Trader title with the gateway once painted logged in.
    EXPECT_STREQ(g_AppTitle + "--80001234交易员", pSheet->GetTitleBase());
}

TEST_F(SheetTest, LayoutFormulasAndMinimumSize)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // The least size (530 x 320 with 宋体 at 96 dots per inch): a size below it in
    // either direction gives the whole least size.
    const int nMinCx = Gf_CantrelScreenSize(CANTREL_MIN_WIDTH, TRUE), nMinCy = Gf_CantrelScreenSize(CANTREL_MIN_HEIGHT);
    // One size is large enough, one is a pixel too narrow, one a pixel too low and one fails both
    // ways. With a least size of 530 x 320, asking for 529 x 400 gives 530 x 320 and not 530 x
    // 400.
    struct
    {
        int cx, cy;
    } const requested[] = {{nMinCx + 170, 500}, {nMinCx - 1, 400}, {nMinCx + 70, nMinCy - 1}, {400, 200}};
    for (const auto& request : requested)
    {
        const struct
        {
            int cx, cy, nExpectedCx, nExpectedCy;
        } size = {request.cx, request.cy, request.cx < nMinCx || request.cy < nMinCy ? nMinCx : request.cx,
                  request.cx < nMinCx || request.cy < nMinCy ? nMinCy : request.cy};
        const CRect rcBefore = WindowRect();
        pSheet->SetWindowPos(nullptr, rcBefore.left, rcBefore.top, size.cx, size.cy, SWP_NOZORDER);
        Pump();
        const CRect rc = WindowRect();
        EXPECT_EQ(size.nExpectedCx, rc.Width()) << size.cx << "x" << size.cy;
        EXPECT_EQ(size.nExpectedCy, rc.Height()) << size.cx << "x" << size.cy;
        EXPECT_EQ(rcBefore.TopLeft(), rc.TopLeft());

        CRect rcClient;
        pSheet->GetClientRect(&rcClient);
        // Child rectangles come back in screen coordinates; they are mapped to the sheet's client
        // area so they can be compared with distances from its edges.
        auto childRect = [&](HWND hChild)
        {
            CRect r;
            ::GetWindowRect(hChild, &r);
            ::MapWindowPoints(nullptr, pSheet->m_hWnd, (POINT*)&r, 2);
            return r;
        };
        // The button is 30 pixels high and starts 150 from the left; the tab control ends 2 pixels
        // above it (36 against 34 from the bottom). The page lies another 4 pixels inside the tab
        // control, which gives the 8 and the 40 below.
        EXPECT_EQ(CRect(150, rcClient.bottom - 34, rcClient.right - 4, rcClient.bottom - 4), childRect(StatusButton()));
        EXPECT_EQ(CRect(4, 28, rcClient.right - 4, rcClient.bottom - 36), childRect(pSheet->GetTabControl()->m_hWnd));
        // The tabs wrap into more rows on a narrow sheet, so the row count is read again after
        // each resize. One row puts the page's top at 46, two rows put it at 66.
        const int nRows = pSheet->GetTabControl()->GetRowCount();
        const int y = 20 * nRows + 26;
        EXPECT_EQ(CRect(8, y, rcClient.right - 8, rcClient.bottom - 40), childRect(pSheet->m_orderPage.m_hWnd));
    }
    // Alt+F11 gives the minimum size, command 48 the default size, at the same corner.
    pSheet->SetWindowPos(nullptr, 50, 60, 800, 600, SWP_NOZORDER);
    Pump();
    EXPECT_TRUE(Key(WM_SYSKEYDOWN, VK_F11));
    Pump();
    EXPECT_EQ(CRect(50, 60, 50 + nMinCx, 60 + nMinCy), WindowRect());
    // The window is made large again first; otherwise the default size would be tested from the
    // least size that Alt+F11 has just set.
    pSheet->SetWindowPos(nullptr, 50, 60, 800, 600, SWP_NOZORDER);
    pSheet->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_DEFAULT_SIZE, 0);
    Pump();
    EXPECT_EQ(CRect(50, 60, 50 + Gf_CantrelScreenSize(CANTREL_DEFAULT_WIDTH, TRUE),
                    60 + Gf_CantrelScreenSize(CANTREL_DEFAULT_HEIGHT)),
              WindowRect());
}

TEST_F(SheetTest, KeyboardSelectsPages)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // Alt combinations arrive as WM_SYSKEYDOWN, plain function keys as WM_KEYDOWN. Alt+3 gives
    // index 2 and Alt+A index 9; F1 gives 0 and F9 gives 8. The F2 entry has to stay last, because
    // the keypad minus check below needs index 1 to be active.
    struct
    {
        UINT nMessage;
        WPARAM nKey;
        int nPage;
    } const keys[] = {
        {WM_SYSKEYDOWN, '3', 2},        {WM_SYSKEYDOWN, '9', 8},  {WM_SYSKEYDOWN, VK_NUMPAD5, 4},
        {WM_SYSKEYDOWN, 'A', 9},        {WM_SYSKEYDOWN, 'E', 13}, {WM_SYSKEYDOWN, 'D', 12},
        {WM_SYSKEYDOWN, 'B', 10},       {WM_SYSKEYDOWN, 'C', 11}, {WM_KEYDOWN, VK_F1, 0},
        {WM_KEYDOWN, VK_F9, 8},         {WM_KEYDOWN, VK_F6, 5},   {WM_SYSKEYDOWN, '1', 0},
        {WM_SYSKEYDOWN, VK_NUMPAD1, 0}, {WM_KEYDOWN, VK_F2, 1},
    };
    for (const auto& key : keys)
    {
        EXPECT_TRUE(Key(key.nMessage, key.nKey)) << key.nKey;
        EXPECT_EQ(key.nPage, pSheet->GetActiveIndex()) << key.nKey;
    }
    // Keypad minus on the order query page cancels the selected order.
    ASSERT_EQ(1, pSheet->GetActiveIndex());
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_SUBTRACT));
    EXPECT_EQ(1, pSheet->m_qOrderPage.CountCalls("CancelSelected"));
    // Not on another page.
    Key(WM_KEYDOWN, VK_F3);
    Key(WM_KEYDOWN, VK_SUBTRACT);
    // The count stays at 1: the key press on the page chosen with F3 must add no call.
    EXPECT_EQ(1, pSheet->m_qOrderPage.CountCalls("CancelSelected"));
    // The arrows walk the controls of the order page.
    Key(WM_KEYDOWN, VK_F1);
    ::SetFocus(::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_CUSTOMER));
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_DOWN));
    EXPECT_EQ(::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_CONTRACT), ::GetFocus());
    // (Leaving the contract edit moves the focus on by itself: go back from
    // the trade-code list.)
    ::SetFocus(::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_TRADE_CODE));
    EXPECT_TRUE(Key(WM_KEYDOWN, VK_UP));
    EXPECT_EQ(::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_CONTRACT), ::GetFocus());
}

TEST_F(SheetTest, RefreshPerPage)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // The pages that ask the server for data are listed with the request their refresh sends;
    // funds and positions share type 88. The contract page sends nothing, so its button has no
    // answer to wait for and stays enabled.
    struct
    {
        int nPage;
        const char* pszRequest; // nullptr: nothing sent
    } const pages[] = {{0, "RECV type=60 "}, {1, "RECV type=60 "}, {2, "RECV type=59 "},
                       {3, "RECV type=88 "}, {4, "RECV type=88 "}, {5, nullptr}};
    for (const auto& page : pages)
    {
        pSheet->SetActivePage(page.nPage);
        // The count is taken after the page change, so that requests sent up to this point are not
        // credited to the key press.
        const size_t nBefore = page.pszRequest != nullptr ? SimLines(page.pszRequest) : 0;
        ::EnableWindow(StatusButton(), TRUE);
        EXPECT_TRUE(Key(WM_KEYDOWN, VK_DIVIDE));
        EXPECT_STREQ("刷新当前页", Text(StatusButton())) << page.nPage;
        if (page.pszRequest != nullptr)
        {
            EXPECT_FALSE(::IsWindowEnabled(StatusButton())) << page.nPage;
            // The wait ends once one more line has come; the exact comparison after it then
            // catches a refresh that sent its request twice.
            m_sim.WaitForLines(page.pszRequest, nBefore + 1);
            EXPECT_EQ(nBefore + 1, SimLines(page.pszRequest)) << page.nPage;
        }
        else
        {
            EXPECT_TRUE(::IsWindowEnabled(StatusButton()));
        }
    }
    // The batch page leaves the status text as it is.
    pSheet->SetActivePage(7);
    ::SetWindowTextA(StatusButton(), "批量");
    pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(CANTREL_STATUS_BUTTON, BN_CLICKED), (LPARAM)StatusButton());
    EXPECT_STREQ("批量", Text(StatusButton()));
    // The order answer turns the button on again.
    pSheet->SetActivePage(1);
    pSheet->SendMessage(WM_COMMAND, MAKEWPARAM(CANTREL_STATUS_BUTTON, BN_CLICKED), (LPARAM)StatusButton());
    EXPECT_FALSE(::IsWindowEnabled(StatusButton()));
    // No message is pumped in this loop, so the answer is read by calling OnReceive by hand. Fifty
    // rounds of 20 ms give it about a second before the check below fails.
    for (int i = 0; i < 50 && !::IsWindowEnabled(StatusButton()); ++i)
    {
        Sleep(20);
        g_TradeSession.OnReceive(0);
    }
    EXPECT_TRUE(::IsWindowEnabled(StatusButton()));
}

// IDOK is the command a dialog makes out of Enter. From the customer field it looks the typed
// number up by value in g_CustomerList: one match replaces the text with the listed spelling and
// moves on to the contract, while none or several leave the text, show a box and keep the focus.
TEST_F(SheetTest, EnterCompletesTheCustomer)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    auto customer = [](const char* pszNumber)
    {
        TradeCustomer c;
        memset(&c, 0, sizeof(c));
        // The record is zeroed first and the copy is limited to the field's size, so a number
        // filling the whole field stays within it, without a terminator.
        memcpy(c.m_szCustomer, pszNumber, strnlen(pszNumber, sizeof(c.m_szCustomer)));
        return c;
    };
    // "00123" counts as 123, so a listed "123" replaces it. With "123" and "0123" both listed,
    // both match and the text is kept. "*5" passes unchanged although no such customer is listed,
    // and blanks around a listed number do not hinder the match.
    struct
    {
        std::vector<const char*> listed;
        const char* pszTyped;
        const char* pszAfter;
        const char* pszBox; // nullptr: none
    } const cases[] = {
        {{"123", "456"}, "00123", "123", nullptr},
        {{"123", "0123"}, "00123", "00123", "存在多个匹配的客户"},
        {{"123"}, "999", "999", "客户不存在"},
        {{"123"}, "*5", "*5", nullptr},
        {{" 123 "}, "123", "123", nullptr},
        // Two numbers above 2147483647 that a 32-bit value would make equal.
        {{"2147483648", "2147483649"}, "02147483648", "2147483648", nullptr},
        {{"4294967297", "9999999999"}, "9999999999", "9999999999", nullptr},
        // No leading digit: matches nothing.
        {{"abc", "12"}, "abc1", "abc1", "客户不存在"},
    };
    HWND hCustomer = ::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_CUSTOMER);
    for (const auto& c : cases)
    {
        g_CustomerList.RemoveAll();
        for (const char* psz : c.listed)
            g_CustomerList.AddTail(customer(psz));
        // The boxes of the case before are dropped, because the check below counts exactly one or
        // none.
        m_recorder.m_boxes.clear();
        ::SetWindowTextA(hCustomer, c.pszTyped);
        // Leaving the contract edit moves the focus on to the trade codes:
        // leave it first.
        ::SetFocus(::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_TRADE_CODE));
        ::SetFocus(hCustomer);
        pSheet->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_STREQ(c.pszAfter, Text(hCustomer)) << c.pszTyped;
        if (c.pszBox != nullptr)
        {
            ASSERT_EQ(1u, m_recorder.m_boxes.size()) << c.pszTyped;
            EXPECT_STREQ(c.pszBox, m_recorder.m_boxes[0].m_strText);
            EXPECT_EQ(hCustomer, ::GetFocus());
        }
        else
        {
            EXPECT_TRUE(m_recorder.m_boxes.empty()) << c.pszTyped;
            EXPECT_EQ(::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_CONTRACT), ::GetFocus()) << c.pszTyped;
        }
    }
    // The list is global and outlives the sheet, so it is emptied before the next test.
    g_CustomerList.RemoveAll();
}

// Digits at the start are converted and the rest is ignored, so "123abc" gives 123. A text that
// does not begin with a digit, including an empty one, a blank or a minus sign, is refused.
// 4294967297 would shrink to 1 in 32 bits and 2147483648 would turn negative in a signed int.
TEST(CustomerNumberValue, SixtyFourBitsAndLeadingDigits)
{
    struct
    {
        const char* pszText;
        BOOL bNumber;
        long long nValue;
    } const cases[] = {{"00123", TRUE, 123},
                       {"123abc", TRUE, 123},
                       {"abc", FALSE, 0},
                       {" 12", FALSE, 0},
                       {"", FALSE, 0},
                       {"-5", FALSE, 0},
                       {"4294967297", TRUE, 4294967297LL},
                       {"2147483648", TRUE, 2147483648LL}};
    for (const auto& c : cases)
    {
        long long n = -1;
        EXPECT_EQ(c.bNumber, Gf_CustomerNumberValue(c.pszText, n)) << c.pszText;
        // The value is compared just where the call succeeded; on a refusal the test makes no
        // demand on what n holds.
        if (c.bNumber)
        {
            EXPECT_EQ(c.nValue, n) << c.pszText;
        }
    }
}

TEST_F(SheetTest, MinimizeTrayDoubleClickAndHotKey)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    pSheet->ShowWindow(SW_SHOW);
    Pump();
    // Calls made during the start and the first show are dropped, so the counts below belong to
    // minimizing and restoring alone.
    g_trayCalls.clear();
    // Minimizing hides the window and adds a tray icon; the window is not iconic afterwards, so
    // restoring it is a matter of showing it again.
    pSheet->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_FALSE(::IsWindowVisible(pSheet->m_hWnd));
    EXPECT_FALSE(::IsIconic(pSheet->m_hWnd));
    ASSERT_EQ(1u, g_trayCalls.size());
    EXPECT_EQ((DWORD)NIM_ADD, g_trayCalls[0]);
    // A tray callback carries the icon's id in wParam and the mouse message in lParam. A single
    // press is answered but changes nothing; the double click shows the sheet and takes the icon
    // away, which makes the second recorded call.
    EXPECT_EQ(1, pSheet->SendMessage(CANTREL_TRAY_MESSAGE, CANTREL_TRAY_ID, WM_LBUTTONDOWN));
    EXPECT_FALSE(::IsWindowVisible(pSheet->m_hWnd));
    EXPECT_EQ(1, pSheet->SendMessage(CANTREL_TRAY_MESSAGE, CANTREL_TRAY_ID, WM_LBUTTONDBLCLK));
    EXPECT_TRUE(::IsWindowVisible(pSheet->m_hWnd));
    ASSERT_EQ(2u, g_trayCalls.size());
    EXPECT_EQ((DWORD)NIM_DELETE, g_trayCalls[1]);
    // The hot key twice comes back where it started.
    pSheet->PostMessage(WM_HOTKEY, 256, 0);
    Pump();
    EXPECT_FALSE(::IsWindowVisible(pSheet->m_hWnd));
    pSheet->PostMessage(WM_HOTKEY, 256, 0);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(pSheet->m_hWnd));
    EXPECT_TRUE(pSheet->IsShown());
}

// The settings hold no position, and the sheet is placed when it is first shown, so ShowWindow has
// to come before the rectangle is read.
TEST_F(SheetTest, FirstShowPlacesFromSettings)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Defaults: (114, 136) at the default size.
    Sheet()->ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(CRect(114, 136, 114 + Gf_CantrelScreenSize(CANTREL_DEFAULT_WIDTH, TRUE),
                    136 + Gf_CantrelScreenSize(CANTREL_DEFAULT_HEIGHT)),
              WindowRect());
}

TEST_F(SheetTest, FirstShowStoredRectangle)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nLeft=20\r\nTop=30\r\nRight=720\r\nBottom=530\r\n"));
    Sheet()->ShowWindow(SW_SHOW);
    Pump();
    // The stored values are edges, not sizes: 20 to 720 is a width of 700, and 30 to 530 a height
    // of 500.
    EXPECT_EQ(CRect(20, 30, 720, 530), WindowRect());
}

TEST_F(SheetTest, CopyDataHandOver)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\n", std::string(),
                                  "[Variety key]\r\n0=IF\r\n1=I\r\n[Variety name]\r\n0=沪深300\r\n1=铁矿\r\n"));
    CCantrelDlg* pSheet = Sheet();
    CmdRecord record;
    memset(&record, 0, sizeof(record));
    strcpy(record.m_szContract, "IF0912");
    strcpy(record.m_szPrice, "3100");
    strcpy(record.m_szQuantity, "2");
    strcpy(record.m_szBuySell, "1");
    strcpy(record.m_szOpenClose, "1");
    strcpy(record.m_szHedge, "0");
    // SendMessage returns after the sheet has handled the record, so its effects can be checked at
    // once. The reply is 1 for refused records as well, so a refusal shows in the page index and
    // not in the return value.
    auto send = [&](DWORD dwCode, const void* pData, DWORD cbData)
    {
        COPYDATASTRUCT data = {dwCode, cbData, const_cast<void*>(pData)};
        return ::SendMessageA(pSheet->m_hWnd, WM_COPYDATA, 0, (LPARAM)&data);
    };
    HWND hPage = pSheet->m_orderPage.m_hWnd;
    // The active page is the marker: an accepted order switches to index 0, so finding 3
    // afterwards proves that a record was ignored. Hiding the sheet lets the accepted order show
    // that it brings the window back.
    pSheet->SetActivePage(3);
    pSheet->ShowWindow(SW_HIDE);
    // Not a self-service client started for another program: ignored.
    g_ClientMode = 1;
    g_UseCmdLine = 0;
    EXPECT_EQ(1, send(CMD_CODE_ORDER, &record, sizeof(record)));
    EXPECT_EQ(3, pSheet->GetActiveIndex());
    g_ClientMode = 7;
    g_UseCmdLine = 1;
    // The buffer is one byte longer than the record and begins with a valid one. Sending 353 bytes
    // therefore stays inside it, and the wrong size is the sole ground for refusal.
    std::vector<BYTE> big(sizeof(record) + 1, 0);
    memcpy(big.data(), &record, sizeof(record));
    for (DWORD cb : {0u, 351u, 353u})
    {
        EXPECT_EQ(1, send(CMD_CODE_ORDER, cb != 0 ? big.data() : nullptr, cb)) << cb;
        EXPECT_EQ(3, pSheet->GetActiveIndex()) << cb;
    }
    // A valid record under an unknown command code is ignored too; the code is looked at as well
    // as the size.
    EXPECT_EQ(1, send(7777, &record, sizeof(record)));
    EXPECT_EQ(3, pSheet->GetActiveIndex());

    // The example of command 1001.
    EXPECT_EQ(1, send(CMD_CODE_ORDER, &record, sizeof(record)));
    EXPECT_EQ(0, pSheet->GetActiveIndex());
    EXPECT_STREQ("IF0912", Text(::GetDlgItem(hPage, IDC_ORDER_CONTRACT)));
    // Both listed keys, "IF" and "I", are beginnings of IF0912; the name must come from "IF" and
    // not from the shorter key.
    EXPECT_STREQ("沪深300", Text(::GetDlgItem(hPage, IDC_ORDER_CONTRACT_TAG)));
    EXPECT_STREQ("3100", Text(::GetDlgItem(hPage, IDC_ORDER_PRICE)));
    EXPECT_STREQ("2", Text(::GetDlgItem(hPage, IDC_ORDER_QUANTITY)));
    // The buy/sell code "1" selects entry 1, but the open/close code "1" selects entry 2, so the
    // list position of the latter is not the code itself. The hedge code "0" selects entry 0.
    EXPECT_EQ(1, ::SendDlgItemMessage(hPage, IDC_ORDER_BUY_SELL, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(2, ::SendDlgItemMessage(hPage, IDC_ORDER_OPEN_CLOSE, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(0, ::SendDlgItemMessage(hPage, IDC_ORDER_HEDGE, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(::GetDlgItem(hPage, IDC_ORDER_CONTRACT), ::GetFocus());
    EXPECT_TRUE(::IsWindowVisible(pSheet->m_hWnd));
    // The window has come to the front without being left above other programs' windows.
    EXPECT_EQ(0, ::GetWindowLongA(pSheet->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // With the send flag: the page's SendOrder, no field touched.
    ::SetDlgItemTextA(hPage, IDC_ORDER_PRICE, "1");
    // Contract and price differ from what the page shows, so the checks below can tell an order
    // sent from the record from one that was first written into the fields.
    CmdRecord sendNow = record;
    strcpy(sendNow.m_szContract, "IF1001");
    sendNow.m_bSendAtOnce = 1;
    EXPECT_EQ(1, send(CMD_CODE_ORDER, &sendNow, sizeof(sendNow)));
    EXPECT_EQ(1, pSheet->m_orderPage.CountCalls("SendOrder(IF1001)"));
    EXPECT_STREQ("IF0912", Text(::GetDlgItem(hPage, IDC_ORDER_CONTRACT)));
    EXPECT_STREQ("1", Text(::GetDlgItem(hPage, IDC_ORDER_PRICE)));

    // 1002: stored orders kept, the logout sent, the end posted; no question.
    m_recorder.m_boxes.clear();
    // Counted beforehand, so the check is for one more logout and not for a total.
    const size_t nLogouts = SimLines("LOGOUT");
    EXPECT_EQ(1, send(CMD_CODE_QUIT, &record, sizeof(record)));
    MSG msg;
    // The quit message is taken out of the queue as it is found; left there, it would end the next
    // message loop in this process.
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    m_sim.WaitForLines("LOGOUT", nLogouts + 1);
    EXPECT_EQ(nLogouts + 1, SimLines("LOGOUT"));
    EXPECT_STREQ("0", Gf_ReadIniString("Pre Order", "Count"));
    // The options are written by the ordinary closing and not by command 1002, so this key must
    // still be missing while the count of stored orders is there.
    EXPECT_FALSE(Gf_IniKeyExists("Config", "InfoPopup"));
    // Both settings are globals that outlive the sheet, so they are set again before the test
    // ends.
    g_ClientMode = 1;
    g_UseCmdLine = 0;
}

// This is the value a newly started program reads to find the running client, and the one
// ProgramTest fills with its own window. The type matters as well as the number: it has to be a
// DWORD holding the handle's 32 bits.
TEST_F(SheetTest, RegistryHoldsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    HKEY hKey = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, 0, KEY_QUERY_VALUE, &hKey));
    DWORD dwValue = 0, cb = sizeof(dwValue), dwType = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(hKey, CMD_REGISTRY_VALUE, nullptr, &dwType, (BYTE*)&dwValue, &cb));
    RegCloseKey(hKey);
    EXPECT_EQ((DWORD)REG_DWORD, dwType);
    EXPECT_EQ((DWORD)(UINT_PTR)Sheet()->m_hWnd, dwValue);
}

TEST_F(SheetTest, ClosingNoChangesNothingYesSavesAndLogsOut)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nInfoPopup=1\r\n"));
    CCantrelDlg* pSheet = Sheet();
    // The recorder answers the question in place of a user. With No, the window, the settings and
    // the link must be as before, which the missing column keys and the missing logout show.
    m_recorder.m_boxAnswers = {IDNO};
    pSheet->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("确定要关闭吗?", m_recorder.m_boxes[0].m_strText);
    EXPECT_STREQ("确认", m_recorder.m_boxes[0].m_strCaption);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), m_recorder.m_boxes[0].m_nType);
    EXPECT_TRUE(IsWindow(pSheet->m_hWnd));
    EXPECT_FALSE(Gf_IniKeyExists("QOrder Page", "0"));
    EXPECT_TRUE(SimLines("LOGOUT") == 0);

    // The order query page's list exists once the page was shown.
    pSheet->SetActivePage(1);
    m_recorder.m_boxAnswers = {IDYES};
    // The handle is kept separately, because the sheet object no longer holds it once the window
    // is destroyed.
    const HWND hSheet = pSheet->m_hWnd;
    pSheet->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hSheet));
    MSG msg;
    PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    m_sim.WaitForLines("LOGOUT", 1);
    EXPECT_EQ(1u, SimLines("LOGOUT"));
    // Each entry names the two settings sections of a list and its number of columns. Column i is
    // expected at position i, as no column was dragged. For widths just the key's presence is
    // checked, since a list whose page was not shown has no window to measure.
    struct
    {
        const char* pszOrder;
        const char* pszWidth;
        int n;
    } const lists[] = {{"QOrder Page", "QOrder Width", 11},
                       {"QDeal Page", "QDeal Width", 11},
                       {"QFund Page", "QFund Width", 13},
                       {"QPosition Page", "QPosition Width", 11},
                       {"QContract Page", "QContract Width", 7},
                       {"PreOrder Page", "PreOrder Width", 8},
                       {"Plsz Page", "Plsz Width", 4}};
    for (const auto& list : lists)
    {
        for (int i = 0; i < list.n; ++i)
        {
            CString strKey;
            strKey.Format("%d", i);
            // The default of -5 is no valid position, so a missing key cannot pass for column 0.
            EXPECT_EQ(i, Gf_ReadIniInt(list.pszOrder, strKey, -5)) << list.pszOrder << i;
            EXPECT_TRUE(Gf_IniKeyExists(list.pszWidth, strKey)) << list.pszWidth << i;
        }
        CString strKey;
        // One key past the last column must be missing, which catches a list that stores too many.
        strKey.Format("%d", list.n);
        EXPECT_FALSE(Gf_IniKeyExists(list.pszOrder, strKey)) << list.pszOrder;
    }
    // The order query page's list was made: its widths are real ones.
    EXPECT_EQ(100, Gf_ReadIniInt("QOrder Width", "0", -5));
    const char* const keys[] = {"Top",          "Left",       "Right",     "Bottom",        "OrderDealed",
                                "OrderDeleted", "OrderError", "DealUnite", "SysModal",      "InfoPopup",
                                "SystemInfo",   "ManualInfo", "ErrorInfo", "InfoWindowStay"};
    for (const char* pszKey : keys)
        EXPECT_TRUE(Gf_IniKeyExists("Config", pszKey)) << pszKey;
    EXPECT_STREQ("1", Gf_ReadIniString("Config", "InfoPopup"));
    EXPECT_STREQ("0", Gf_ReadIniString("Config", "SysModal"));
    EXPECT_STREQ("0", Gf_ReadIniString("Pre Order", "Count"));
}

// ---- Stored orders -------------------------------------------------------------------------------

CString TodayText()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    CString str;
    // The local date in the form of the LastDate setting, padded with zeros: 1 March 2024 becomes
    // 20240301. Without the padding the comparison with the stored text would fail.
    str.Format("%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
    return str;
}

TEST_F(SheetTest, StoredOrdersRestore)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    const std::string strToday = (LPCTSTR)TodayText();
    // Stored orders come back when both the date and the account match. The first two cases break
    // one condition each; the third meets both but promises two orders and has one section, so one
    // order results.
    struct
    {
        std::string strSettings;
        size_t nRestored;
    } const cases[] = {
        // Another day: nothing, the date and count 0 written.
        {"[Pre Order]\r\nLastDate=20000101\r\nCount=1\r\nUser_no=80001234\r\n[Pre Order 0]\r\ncontr=IF0912\r\n", 0},
        // Another account.
        {"[Pre Order]\r\nLastDate=" + strToday + "\r\nCount=1\r\nUser_no=80009999\r\n[Pre Order 0]\r\ncontr=IF0912\r\n",
         0},
        // Count 2, one section: the missing entry is not made.
        {"[Pre Order]\r\nLastDate=" + strToday +
             "\r\nCount=2\r\nUser_no=80001234\r\n[Pre Order "
             "0]\r\ncontr=IF0912\r\ncustid=0001\r\nprice=3100\r\nvol=2\r\n"
             "flag=259\r\nmap_no=T01\r\n",
         1},
    };
    for (const auto& c : cases)
    {
        WriteIni(IniText(m_sim.m_nPort, "Client Mode=0\r\n") + c.strSettings);
        // The next local number is set again for each case, so a restore in one case cannot shift
        // the numbers of the next.
        g_NextLocalOrderNo = 7;
        pSheet->m_preOrderPage.m_calls.clear();
        pSheet->RestoreStoredOrders();
        EXPECT_EQ(c.nRestored, (size_t)g_TodayOrderList.GetCount()) << c.strSettings;
        // The pre-order page gets one call for each restored order, and none when nothing is
        // restored.
        EXPECT_EQ(c.nRestored, pSheet->m_preOrderPage.m_calls.size());
        EXPECT_STREQ(TodayText(), Gf_ReadIniString("Pre Order", "LastDate"));
    }
    // The first case wrote count 0.
    WriteIni(IniText(m_sim.m_nPort, "Client Mode=0\r\n") + cases[0].strSettings);
    pSheet->RestoreStoredOrders();
    EXPECT_STREQ("0", Gf_ReadIniString("Pre Order", "Count"));

    WriteIni(IniText(m_sim.m_nPort, "Client Mode=0\r\n") + cases[2].strSettings);
    g_NextLocalOrderNo = 7;
    pSheet->RestoreStoredOrders();
    // The loop's last case has already restored the same order, so a count of 1 also shows that
    // repeated restores do not pile up entries.
    ASSERT_EQ(1, (int)g_TodayOrderList.GetCount());
    const TradeOrder& first = g_TodayOrderList.GetHead();
    EXPECT_STREQ("80001234", first.m_szTrader);
    EXPECT_STREQ("IF0912", first.m_szContract);
    EXPECT_STREQ("0001", first.m_szCustomer);
    EXPECT_STREQ("3100", first.m_szPrice);
    EXPECT_STREQ("T01", first.m_szTradeCode);
    // The single stored volume fills both volume fields.
    EXPECT_EQ(2u, first.m_dwVolume);
    EXPECT_EQ(2u, first.m_dwVolume2);
    // The stored flag is 259, or 0x103; the field is one byte wide, so 3 remains.
    EXPECT_EQ(3, first.m_byFlags);
    // The order takes the current local number, 7, as four digits, and the counter then moves on
    // to 8.
    EXPECT_STREQ("0007", first.m_szLocalNo);
    EXPECT_EQ(8, g_NextLocalOrderNo);
    g_TodayOrderList.RemoveAll();
}

TEST_F(SheetTest, StoredOrdersSave)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // Two old sections are planted to show what a save leaves alone. With an empty list the count
    // becomes 0 and section 0 keeps its old text; with one order, section 0 is overwritten and
    // section 1 stays. The count therefore decides how many sections are meaningful.
    WriteIni(IniText(m_sim.m_nPort, "Client Mode=0\r\n") +
             "[Pre Order 0]\r\ncontr=OLD\r\n[Pre Order 1]\r\ncontr=OLD1\r\n");
    g_TodayOrderList.RemoveAll();
    pSheet->SaveStoredOrders();
    EXPECT_STREQ("0", Gf_ReadIniString("Pre Order", "Count"));
    EXPECT_STREQ("OLD", Gf_ReadIniString("Pre Order 0", "contr"));
    EXPECT_STREQ("80001234", Gf_ReadIniString("Pre Order", "User_no"));

    TradeOrder order;
    memset(&order, 0, sizeof(order));
    strcpy(order.m_szContract, "IF0912");
    strcpy(order.m_szCustomer, "0001");
    strcpy(order.m_szPrice, "3100");
    strcpy(order.m_szTradeCode, "T01");
    order.m_dwVolume = 5;
    // Flags are stored as decimal text, so 0x0B is expected as "11".
    order.m_byFlags = 0x0B;
    g_TodayOrderList.AddTail(order);
    pSheet->SaveStoredOrders();
    EXPECT_STREQ("1", Gf_ReadIniString("Pre Order", "Count"));
    EXPECT_STREQ("IF0912", Gf_ReadIniString("Pre Order 0", "contr"));
    EXPECT_STREQ("0001", Gf_ReadIniString("Pre Order 0", "custid"));
    EXPECT_STREQ("3100", Gf_ReadIniString("Pre Order 0", "price"));
    EXPECT_STREQ("5", Gf_ReadIniString("Pre Order 0", "vol"));
    EXPECT_STREQ("11", Gf_ReadIniString("Pre Order 0", "flag"));
    EXPECT_STREQ("T01", Gf_ReadIniString("Pre Order 0", "map_no"));
    EXPECT_STREQ("OLD1", Gf_ReadIniString("Pre Order 1", "contr"));
    g_TodayOrderList.RemoveAll();
}

// ---- The link ----------------------------------------------------------------------------------

TEST_F(SheetTest, PaintedLinkAndTitles)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    const CString strBase = pSheet->GetTitleBase();
    CClientDC screen(pSheet);
    // PaintLink draws into a bitmap in memory, so the test decides when a paint happens. Each
    // paint also sets the sheet's title from the state of the session, and that is what is
    // checked.
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 800, 600);
    CBitmap* pOld = dc.SelectObject(&bitmap);
    pSheet->PaintLink(&dc);
    EXPECT_STREQ(strBase + "[网关IP：" + g_ConnectSettings.m_strCurrentServer + "]", Title());
    // Link lost: the broken title.
    g_TradeSession.m_bLoggedIn = 0;
    pSheet->PaintLink(&dc);
    EXPECT_STREQ(strBase + "--网络连接中断!!!", Title());
    // A pending re-login alternates.
    g_TradeSession.m_bReloginPending = 1;
    pSheet->PaintLink(&dc);
    // Two paints in a row must give different titles; which of the two comes first is left open.
    const CString strFirst = Title();
    pSheet->PaintLink(&dc);
    EXPECT_STRNE(strFirst, Title());
    // The flags were changed by hand while the simulator's link stayed up, so they are put back
    // before the sheet is closed.
    g_TradeSession.m_bReloginPending = 0;
    g_TradeSession.m_bLoggedIn = 1;
    // The earlier bitmap is selected again so that the test's bitmap is free when it is deleted at
    // the end of the function.
    dc.SelectObject(pOld);
    // The link rectangle: 11 pixels per byte of the name from the tab strip's left.
    EXPECT_EQ(11 * (int)strlen("测试期货"), pSheet->GetLinkRect().Width());
}

TEST_F(SheetTest, EmptyCustomNamePaintsAndOpensNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\ncustom=\r\n"));
    CCantrelDlg* pSheet = Sheet();
    EXPECT_STREQ("", pSheet->GetCustomName());
    EXPECT_EQ(0, pSheet->GetLinkRect().Width());
    const CString strBefore = Title();
    CClientDC dc(pSheet);
    pSheet->PaintLink(&dc);
    EXPECT_STREQ(strBefore, Title());
    CLaunchRecorder launcher;
    ILauncher* pOld = AfxSetLauncher(&launcher);
    // The rectangle has no width, so no point lies inside it, not even its own left edge: the
    // click must start nothing.
    const CRect rc = pSheet->GetLinkRect();
    pSheet->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left, rc.top + 1));
    AfxSetLauncher(pOld);
    EXPECT_TRUE(launcher.m_calls.empty());
}

TEST_F(SheetTest, LinkClickOpensTheAddressOrReportsTheFailure)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\ncustom=测试期货\r\nLogoURL=http://example.invalid/a\r\n"));
    CCantrelDlg* pSheet = Sheet();
    const CRect rc = pSheet->GetLinkRect();
    // The recorder notes the launch instead of opening a browser. It is a local object, so the
    // earlier launcher has to be put back before this function returns.
    CLaunchRecorder launcher;
    ILauncher* pOld = AfxSetLauncher(&launcher);
    pSheet->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 2));
    ASSERT_EQ(1u, launcher.m_calls.size());
    EXPECT_STREQ("open", launcher.m_calls[0].m_strOperation);
    EXPECT_STREQ("http://example.invalid/a", launcher.m_calls[0].m_strFile);
    EXPECT_EQ(SW_SHOW, launcher.m_calls[0].m_nShowCmd);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // Outside the rectangle: nothing.
    pSheet->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right + 5, rc.top + 2));
    EXPECT_EQ(1u, launcher.m_calls.size());
    AfxSetLauncher(pOld);
}

TEST_F(SheetTest, PollTickReadsAndRefreshesTheQuote)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    TradeContract contract;
    memset(&contract, 0, sizeof(contract));
    // The blanks around the listed contract and the lower case of the typed one are both intended:
    // the request and the page must end up with plain IF0912.
    strcpy(contract.m_szContract, " IF0912 ");
    g_ContractList.AddTail(contract);
    const int nOldRefresh = g_HQRefreshMs;
    // The real timer is stopped so that the ticks sent by hand are the ones counted.
    pSheet->KillTimer(CANTREL_POLL_TIMER);
    // What the real timer has counted since the start ends with a tick that has
    // nothing to read (on a busy machine the start takes several ticks).
    g_HQRefreshMs = 500;
    pSheet->m_orderPage.SetContractText("");
    pSheet->SendMessage(WM_TIMER, CANTREL_POLL_TIMER, 0);
    g_HQRefreshMs = 3000;
    pSheet->m_orderPage.SetContractText("if0912");
    const size_t nBefore = SimLines("QUOTE");
    // Five ticks of 500 ms are not yet 3 s; the sixth is.
    for (int i = 0; i < 5; ++i)
        pSheet->SendMessage(WM_TIMER, CANTREL_POLL_TIMER, 0);
    EXPECT_EQ(nBefore, SimLines("QUOTE"));
    pSheet->SendMessage(WM_TIMER, CANTREL_POLL_TIMER, 0);
    m_sim.WaitForLines("QUOTE", nBefore + 1);
    const auto quotes = m_sim.Lines("QUOTE");
    ASSERT_EQ(nBefore + 1, quotes.size());
    EXPECT_EQ("QUOTE contract=IF0912", quotes.back());
    EXPECT_STREQ("IF0912", pSheet->m_orderPage.GetContractText());
    // Another page, a short text, an unlisted contract, or 0: nothing.
    struct
    {
        int nPage;
        const char* pszText;
        int nRefresh;
    } const quiet[] = {{2, "IF0912", 3000}, {0, "IF09", 3000}, {0, "CU0912", 3000}, {0, "IF0912", 0}};
    for (const auto& q : quiet)
    {
        pSheet->SetActivePage(q.nPage);
        pSheet->m_orderPage.SetContractText(q.pszText);
        g_HQRefreshMs = q.nRefresh;
        for (int i = 0; i < 6; ++i)
            pSheet->SendMessage(WM_TIMER, CANTREL_POLL_TIMER, 0);
        // An absent request cannot be waited for, so the simulator gets a moment to log one before
        // the count is compared.
        Sleep(100);
        EXPECT_EQ(nBefore + 1, SimLines("QUOTE")) << q.pszText << q.nPage;
    }
    g_HQRefreshMs = nOldRefresh;
    g_ContractList.RemoveAll();
}

TEST_F(SheetTest, MenuReconnectSendsTheRequestsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    const size_t nLogins = SimLines("LOGIN");
    // Lines logged up to here belong to the first login; the loop below starts behind them.
    const size_t nRecv = m_sim.Lines("RECV").size();
    pSheet->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_RECONNECT, 0);
    EXPECT_STREQ("重连成功", Text(StatusButton()));
    m_sim.WaitForLines("RECV type=88", 2);
    EXPECT_EQ(nLogins + 1, SimLines("LOGIN"));
    // After the login: contracts, customers, orders, deals, funds, positions.
    std::vector<std::string> types;
    const auto recv = m_sim.Lines("RECV");
    for (size_t i = nRecv; i < recv.size(); ++i)
    {
        const std::string& line = recv[i];
        // "RECV type=" is 10 characters long, so the text from there to the next blank is the
        // number: "RECV type=58 ..." gives "58".
        types.push_back(line.substr(10, line.find(' ', 10) - 10));
    }
    const std::vector<std::string> tail = {"58", "57", "60", "59", "88", "88"};
    // This keeps the subtraction from types.end() within the list. Just the last six requests are
    // compared, so those belonging to the login itself may come before them.
    ASSERT_GE(types.size(), tail.size()) << ::testing::PrintToString(types);
    EXPECT_EQ(tail, std::vector<std::string>(types.end() - tail.size(), types.end()))
        << ::testing::PrintToString(types);
    EXPECT_EQ(1, pSheet->m_batchPage.CountCalls("ApplyRights"));
}

TEST_F(SheetTest, MenuReconnectAppliesTheTransferRightsAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // Both transfer pages are shown once, because their inner forms have no window before that, as
    // the two assertions confirm.
    pSheet->SetActivePage(8);
    pSheet->SetActivePage(9);
    CYQZZDlg& bank = pSheet->m_transferPage.m_bankDlg;
    CYQZZQueryDlg& query = pSheet->m_transferQueryPage.m_bankQueryDlg;
    ASSERT_NE(nullptr, bank.m_hWnd);
    ASSERT_NE(nullptr, query.m_hWnd);
    // Both forms are disabled and the list gets a row, so enabled controls and an empty list
    // afterwards can come only from the reconnect.
    bank.DisableInput();
    query.DisableInput();
    query.m_list.InsertItem(0, "x");
    pSheet->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_RECONNECT, 0);
    // The simulator's rights hold 'C': both forms work again, the query list is empty.
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bank.m_hWnd, IDC_YQZZ_CUSTOMER)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(bank.m_hWnd, IDC_YQZZ_SEND)));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(query.m_hWnd, IDC_YQQ_QUERY)));
    EXPECT_EQ(0, query.m_list.GetItemCount());
}

TEST(HyperLinkLabel, OpenAddressThroughTheShellOrTheAssociation)
{
    CLaunchRecorder launcher;
    ILauncher* pOld = AfxSetLauncher(&launcher);
    // The shell reports success with a value above 32. The recorder's 42 is such a value, so the
    // address is opened by one call and the code is handed back unchanged.
    EXPECT_EQ(42, CHyperLinkLabel::OpenAddress("http://a.invalid/x y", SW_SHOW));
    ASSERT_EQ(1u, launcher.m_calls.size());
    EXPECT_TRUE(launcher.m_calls[0].m_bShellExecute);

    // The shell fails: the association's command with the quoted address.
    struct
    {
        const char* pszCommand; // nullptr: no association
        const char* pszLaunched;
    } const cases[] = {
        {"\"C:\\b\\browser.exe\" \"%1\"", "\"C:\\b\\browser.exe\" \"http://a.invalid/x y\""},
        {"C:\\b\\browser.exe %1 -new", "C:\\b\\browser.exe \"http://a.invalid/x y\""},
        {"C:\\b\\browser.exe", "C:\\b\\browser.exe \"http://a.invalid/x y\""},
        {nullptr, nullptr},
    };
    // A result of 32 or less means that the shell failed, which sends OpenAddress to the
    // association.
    launcher.m_hShellResult = (HINSTANCE)(INT_PTR)31;
    // The ".htm" association of the test prefix, put back at the end.
    char szOldClass[260] = {};
    LONG cbOld = sizeof(szOldClass);
    const bool bHadClass = RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", szOldClass, &cbOld) == ERROR_SUCCESS;
    for (const auto& c : cases)
    {
        // The class is deleted before each case, so a command from the case before cannot be found
        // again.
        RegDeleteTreeA(HKEY_CLASSES_ROOT, "CantrelTestHtml");
        if (c.pszCommand != nullptr)
        {
            RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, "CantrelTestHtml", 15);
            RegSetValueA(HKEY_CLASSES_ROOT, "CantrelTestHtml\\shell\\open\\command", REG_SZ, c.pszCommand,
                         (DWORD)strlen(c.pszCommand));
        }
        else
        {
            RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, "CantrelNoSuchClass", 18);
        }
        launcher.m_calls.clear();
        const INT_PTR nResult = CHyperLinkLabel::OpenAddress("http://a.invalid/x y", SW_SHOW);
        if (c.pszCommand == nullptr)
        {
            // No command for the class: the shell's code comes back.
            EXPECT_EQ(1u, launcher.m_calls.size());
            // The caller gets the shell's own failure code, which OpenErrorText can turn into a
            // message.
            EXPECT_EQ(31, nResult);
            continue;
        }
        ASSERT_EQ(2u, launcher.m_calls.size()) << c.pszCommand;
        EXPECT_FALSE(launcher.m_calls[1].m_bShellExecute);
        EXPECT_STREQ(c.pszLaunched, launcher.m_calls[1].m_strFile) << c.pszCommand;
        // The fallback reports 33, the lowest value that counts as success, so callers can use the
        // same limit for both ways of opening.
        EXPECT_EQ(33, nResult);
    }
    RegDeleteTreeA(HKEY_CLASSES_ROOT, "CantrelTestHtml");
    // If ".htm" had a class before, it is written back; otherwise the key made by this test is
    // removed.
    if (bHadClass)
        RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, szOldClass, (DWORD)strlen(szOldClass));
    else
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ".htm");
    AfxSetLauncher(pOld);
}

// Known codes have their own sentence, including the blank at the end of the sharing text; a code
// without one, such as 4, is named by its number.
TEST(HyperLinkLabel, ErrorTexts)
{
    EXPECT_STREQ("Unable to open hyperlink:\n\nA sharing violation occurred. ", CHyperLinkLabel::OpenErrorText(26));
    EXPECT_STREQ("Unable to open hyperlink:\n\nUnknown Error (4) occurred.", CHyperLinkLabel::OpenErrorText(4));
    EXPECT_STREQ("Unable to open hyperlink:\n\nThe specified file was not found.", CHyperLinkLabel::OpenErrorText(2));
}

// ---- Reconnect ticks and the menu reconnect's failure ---------------------------------------------

class ReconnectTest : public SheetTest
{
protected:
    // The link as lost: not logged in, a re-login pending, no link.
    void LoseLink()
    {
        // The session is closed before the flags are set, so they hold the wanted values whatever
        // closing left in them. The timer starts last, when the state it acts on is complete.
        g_TradeSession.Close();
        g_TradeSession.m_bLoggedIn = 0;
        g_TradeSession.m_bLinkUp = 0;
        g_TradeSession.m_bReloginPending = 1;
        g_TradeSession.m_bServerClosed = 0;
        Sheet()->StartReconnectTimer();
    }
    void Tick()
    {
        // The tick is posted and pumped, so it takes the way of a real timer message through the
        // queue and does not depend on the timer's interval.
        Sheet()->PostMessage(WM_TIMER, CANTREL_RECONNECT_TIMER, 0);
        Pump();
    }
    void ServersAt(int nPort)
    {
        // Slots with port 0 are unused and stay that way; the others get the new port, so no
        // configured server can still be reached at the old one.
        for (auto& slot : g_ConnectSettings.m_slots)
            if (slot.m_nPort != 0)
                slot.m_nPort = (WORD)nPort;
    }
};

TEST_F(ReconnectTest, AttemptOnEverySecondTickThenGatewayTitle)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    const int nSimPort = m_sim.m_nPort;
    LoseLink();
    ASSERT_NE(0u, pSheet->GetReconnectTimerId());
    // Nothing listens on this port, so an attempt fails without leaving a LOGIN line at the
    // simulator.
    ServersAt(ClosedPort());
    const size_t nLogins = SimLines("LOGIN");
    // Failure, skipped, failure, skipped.
    const int skips[] = {1, 0, 1, 0};
    for (int nSkip : skips)
    {
        Tick();
        EXPECT_EQ(nSkip, pSheet->GetReconnectSkip());
    }
    EXPECT_EQ(nLogins, SimLines("LOGIN"));
    // The server back: the next attempt logs in, the timer stops, the title names the gateway.
    ServersAt(nSimPort);
    Tick();
    m_sim.WaitForLines("LOGIN", nLogins + 1);
    EXPECT_EQ(nLogins + 1, SimLines("LOGIN"));
    EXPECT_TRUE(g_TradeSession.m_bLoggedIn);
    EXPECT_EQ(0u, pSheet->GetReconnectTimerId());
    EXPECT_STREQ(pSheet->GetTitleBase() + "[网关IP：127.0.0.1]", Title());
}

TEST_F(ReconnectTest, ServerEndedSessionIsNotRetried)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    LoseLink();
    // With this flag a tick makes no attempt. The skip shows it: a failed attempt would have set
    // it to 1, but after four ticks it is still 0.
    g_TradeSession.m_bServerClosed = 1;
    const size_t nLogins = SimLines("LOGIN");
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(nLogins, SimLines("LOGIN"));
    EXPECT_EQ(0, Sheet()->GetReconnectSkip());
    EXPECT_FALSE(g_TradeSession.m_bLoggedIn);
    g_TradeSession.m_bServerClosed = 0;
}

TEST_F(ReconnectTest, MenuReconnectFailureIsLogged)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The reconnect has to fail at the connection. The "x" put on the button is the marker: a
    // failure is written to the log and must leave both the button's text and the batch page
    // alone.
    ServersAt(ClosedPort());
    ::SetWindowTextA(StatusButton(), "x");
    Sheet()->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_RECONNECT, 0);
    const auto lines = LogLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "正在进行重连"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "重连失败"));
    EXPECT_STREQ("x", Text(StatusButton()));
    EXPECT_EQ(0, Sheet()->m_batchPage.CountCalls("ApplyRights"));
}

TEST_F(SheetTest, CustomerTitleWithAndWithoutTheName)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=1\r\nViewCustName=0\r\n"));
    // In customer mode with the name switched off, the title is the program's title alone, without
    // the two dashes.
    EXPECT_STREQ(g_AppTitle, Sheet()->GetTitleBase());
    g_ViewCustName = 1;
    Sheet()->UpdateTitle();
    const CString strTitle = Sheet()->GetTitleBase();
    EXPECT_EQ(0, strTitle.Find(g_AppTitle + "--"));
    // The ending 客户 takes 4 bytes in GBK, so it must start 4 before the end. The full length is
    // the program's title, 2 for the dashes, the name, and these 4.
    EXPECT_EQ(strTitle.GetLength() - 4, strTitle.Find("客户"));
    EXPECT_EQ(g_AppTitle.GetLength() + 2 + g_CustomerName.GetLength() + 4, strTitle.GetLength());
}

TEST_F(SheetTest, FailingLinkOpenBeepsAndShowsTheBox)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    CLaunchRecorder launcher;
    // Code 26 is the shell's sharing violation. With no usable association to fall back on, this
    // code must come through to the box.
    launcher.m_hShellResult = (HINSTANCE)(INT_PTR)26;
    ILauncher* pOld = AfxSetLauncher(&launcher);
    // No association of its own for ".htm" to fall back on.
    char szOldClass[260] = {};
    LONG cbOld = sizeof(szOldClass);
    const bool bHadClass = RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", szOldClass, &cbOld) == ERROR_SUCCESS;
    RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, "CantrelNoSuchClass", 18);
    const CRect rc = pSheet->GetLinkRect();
    pSheet->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 2));
    // The registry and the launcher are put back before the assertions, because a failing ASSERT
    // would leave the function at once.
    if (bHadClass)
        RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, szOldClass, (DWORD)strlen(szOldClass));
    AfxSetLauncher(pOld);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("Unable to open hyperlink:\n\nA sharing violation occurred. ", m_recorder.m_boxes[0].m_strText);
    // The mask keeps the icon bits alone, so the buttons of the box are not part of this check.
    EXPECT_EQ((UINT)MB_ICONEXCLAMATION, m_recorder.m_boxes[0].m_nType & MB_ICONMASK);
}

TEST_F(SheetTest, HandCursorOverTheLink)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    const CRect rc = pSheet->GetLinkRect();
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // The arrow is set beforehand so that the change is visible. System cursors are shared, so
    // loading one again gives the same handle and the handles can be compared.
    pSheet->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rc.left + 2, rc.top + 2));
    EXPECT_EQ(::LoadCursor(nullptr, IDC_HAND), ::GetCursor());
    pSheet->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rc.right + 20, rc.top - 20));
    EXPECT_EQ(::LoadCursor(nullptr, IDC_ARROW), ::GetCursor());
}

TEST_F(SheetTest, EnterOnTheSendButtonClicksIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    HWND hSend = ::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_SEND);
    ::SetFocus(hSend);
    // The click reaches the page as its command: the empty form is refused.
    pSheet->SendMessage(WM_COMMAND, IDOK, 0);
    const auto lines = LogLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), std::string("点击发出委托按钮")));
    EXPECT_TRUE(HasBox("请选择买卖方向"));
    m_recorder.m_boxes.clear();
    // In customer mode Enter only moves the focus, even from the customer field.
    HWND hCustomer = ::GetDlgItem(pSheet->m_orderPage.m_hWnd, IDC_ORDER_CUSTOMER);
    // The mode is switched with the sheet still open. In trader mode Enter would look the number
    // up; here the text must stay "00123" without a box, although no such customer has been
    // listed.
    WriteIni(IniText(m_sim.m_nPort, "Client Mode=1\r\n"));
    ::SetWindowTextA(hCustomer, "00123");
    ::SetFocus(hCustomer);
    pSheet->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_STREQ("00123", Text(hCustomer));
    EXPECT_NE(hCustomer, ::GetFocus());
}

// ---- The options page ------------------------------------------------------------------------------

class OptionsTest : public SheetTest
{
protected:
    // The page is a member of the sheet, so this is usable after Start. Its controls are there
    // once Show has activated the page, which is why the tests call Show before Item or Click.
    COtherPage& Page() { return Sheet()->m_otherPage; }
    HWND Item(int nId) { return ::GetDlgItem(Page().m_hWnd, nId); }
    void Show() { Sheet()->SetActivePage(12); }
    // BM_CLICK is sent and not posted, so the page's handler has finished when this returns and
    // the results can be checked directly.
    void Click(int nId) { ::SendMessage(Item(nId), BM_CLICK, 0, 0); }
    void Passwords(const char* pszOld, const char* pszNew, const char* pszConfirm)
    {
        ::SetWindowTextA(Item(IDC_OTHER_OLD_PASSWORD), pszOld);
        ::SetWindowTextA(Item(IDC_OTHER_NEW_PASSWORD), pszNew);
        ::SetWindowTextA(Item(IDC_OTHER_CONFIRM), pszConfirm);
    }
    // Used after a mismatch, after a missing identity and after a successful change: the three
    // fields are emptied in these cases alike, so no typed password stays on the page.
    void ExpectEmptyFields()
    {
        EXPECT_STREQ("", Text(Item(IDC_OTHER_OLD_PASSWORD)));
        EXPECT_STREQ("", Text(Item(IDC_OTHER_NEW_PASSWORD)));
        EXPECT_STREQ("", Text(Item(IDC_OTHER_CONFIRM)));
    }
};

TEST_F(OptionsTest, FlagValuesAndEnabling)
{
    ASSERT_NO_FATAL_FAILURE(
        Start("Client Mode=0\r\nInfoPopup=0\r\nSystemInfo=1\r\nManualInfo=2\r\nErrorInfo=1\r\nInfoWindowStay=7\r\n"));
    // Read when the sheet is made: the session sees them before the page is shown.
    TradeNoticeOptions options = Sheet()->GetNoticeOptions();
    EXPECT_FALSE(options.m_bPopup);
    EXPECT_TRUE(options.m_bSystem);
    EXPECT_FALSE(options.m_bManual); // 2 reads as clear
    EXPECT_TRUE(options.m_bError);
    EXPECT_EQ(7, options.m_nStaySeconds);
    Show();
    // The kinds of notice, the stay time and its labels follow the popup box: they start disabled
    // with InfoPopup=0, and the two clicks switch them on and off again.
    const int followers[] = {IDC_OTHER_SYSTEM, IDC_OTHER_MANUAL,     IDC_OTHER_ERROR,
                             IDC_OTHER_STAY,   IDC_OTHER_STAY_LABEL, IDC_OTHER_SECONDS_LABEL};
    for (int nId : followers)
        EXPECT_FALSE(::IsWindowEnabled(Item(nId))) << nId;
    Click(IDC_OTHER_POPUP);
    EXPECT_TRUE(Page().m_bPopup);
    for (int nId : followers)
        EXPECT_TRUE(::IsWindowEnabled(Item(nId))) << nId;
    Click(IDC_OTHER_POPUP);
    for (int nId : followers)
        EXPECT_FALSE(::IsWindowEnabled(Item(nId))) << nId;
    // Trader mode: no fund password.
    EXPECT_FALSE(::IsWindowEnabled(Item(IDC_OTHER_FUND_PASSWORD)));
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_OTHER_COMM_PASSWORD)));
    EXPECT_EQ(BST_CHECKED, ::SendMessage(Item(IDC_OTHER_TRADE_PASSWORD), BM_GETCHECK, 0, 0));
    // Activation texts.
    CString strHelp;
    strHelp.Format("按 %s 隐藏，再按一次显示", (LPCTSTR)g_HotKeyText);
    EXPECT_STREQ(strHelp, Text(Item(IDC_OTHER_HOTKEY_HELP)));
    EXPECT_STREQ("本页可以修改密码", Text(StatusButton()));
    // A stay time of 1000 is refused.
    ::SetWindowTextA(Item(IDC_OTHER_STAY), "1000");
    m_recorder.m_boxes.clear();
    // 999 is the largest stay time accepted. For 1000, TakeValues shows a box and returns FALSE,
    // so a caller must not go on with the values.
    EXPECT_FALSE(Page().TakeValues());
    EXPECT_FALSE(m_recorder.m_boxes.empty());
    ::SetWindowTextA(Item(IDC_OTHER_STAY), "999");
    EXPECT_TRUE(Page().TakeValues());
    EXPECT_EQ(999, Page().m_nStaySeconds);
}

TEST_F(OptionsTest, CustomerModeOffersTheFundPassword)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=1\r\n"));
    Show();
    EXPECT_TRUE(::IsWindowEnabled(Item(IDC_OTHER_FUND_PASSWORD)));
}

TEST_F(OptionsTest, TopmostOnAndOff)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Sheet()->ShowWindow(SW_SHOW);
    Show();
    // Wine under Xvfb keeps no topmost state for the sheet's window, so the
    // page's flag is what is checked here.
    Click(IDC_OTHER_TOPMOST);
    EXPECT_TRUE(Page().m_bTopmost);
    Click(IDC_OTHER_TOPMOST);
    EXPECT_FALSE(Page().m_bTopmost);
    EXPECT_EQ(0, ::GetWindowLongA(Sheet()->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Saved only at close.
    EXPECT_FALSE(Gf_IniKeyExists("Config", "SysModal"));
}

TEST_F(OptionsTest, MismatchSendsNothingAndEmptiesTheFields)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Show();
    // The new password and its confirmation differ in the last digit, so the page has to stop
    // before a request is sent.
    Passwords("888888", "123456", "123457");
    Click(IDC_OTHER_CHANGE);
    EXPECT_STREQ("两次输入的密码不一致", Text(StatusButton()));
    EXPECT_EQ(0u, SimLines("PASSWORD"));
    ExpectEmptyFields();
}

TEST_F(OptionsTest, CommunicationPasswordWithoutIdentity)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Show();
    // The communication password needs an identity from the settings, and these have none. The two
    // new texts agree, so the refusal is not caused by a mismatch.
    Click(IDC_OTHER_COMM_PASSWORD);
    Passwords("a", "b", "b");
    Click(IDC_OTHER_CHANGE);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("没有设置身份验证！", m_recorder.m_boxes[0].m_strText);
    ExpectEmptyFields();
}

TEST_F(OptionsTest, TradePasswordChangeIsUsedByTheNextReconnect)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Show();
    Passwords("888888", "654321", "654321");
    Click(IDC_OTHER_CHANGE);
    m_sim.WaitForLines("PASSWORD", 1);
    const auto changes = m_sim.Lines("PASSWORD");
    ASSERT_EQ(1u, changes.size());
    EXPECT_NE(std::string::npos, changes[0].find("result=0"));
    EXPECT_STREQ("交易密码修改成功", Text(StatusButton()));
    // The stored password changes once the server has accepted the new one. The reconnect below
    // takes it from here, and the simulator's "result=0" for that login shows that the new one was
    // sent.
    EXPECT_STREQ("654321", g_ConnectSettings.m_strPassword);
    ExpectEmptyFields();
    // A forced reconnect logs in once, with the new password.
    const size_t nLogins = SimLines("LOGIN");
    Sheet()->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_RECONNECT, 0);
    m_sim.WaitForLines("LOGIN", nLogins + 1);
    const auto logins = m_sim.Lines("LOGIN");
    ASSERT_EQ(nLogins + 1, logins.size());
    EXPECT_NE(std::string::npos, logins.back().find("result=0")) << logins.back();
    EXPECT_STREQ("重连成功", Text(StatusButton()));
}

TEST_F(OptionsTest, RefusedTradePasswordShowsTheServersText)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Show();
    Passwords("000000", "654321", "654321");
    Click(IDC_OTHER_CHANGE);
    EXPECT_STREQ("原密码错误", Text(StatusButton()));
    // After a refusal the old password stays stored, since it is still the one the server expects
    // at the next login.
    EXPECT_STREQ("888888", g_ConnectSettings.m_strPassword);
}

// ---- The link label and the control wrapper -------------------------------------------------------

TEST_F(SheetTest, LinkLabelColoursUnderlineAndVisit)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The control is made without SS_NOTIFY and much wider than its text, so the checks below show
    // that subclassing adds the style and shrinks the window.
    HWND hStatic = ::CreateWindowExA(0, "STATIC", "http://a.invalid/", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 300, 40,
                                     Sheet()->m_hWnd, (HMENU)(UINT_PTR)4001, nullptr, nullptr);
    ASSERT_NE(nullptr, hStatic);
    CHyperLinkLabel label;
    ASSERT_TRUE(label.SubclassWindow(hStatic));
    EXPECT_STREQ("http://a.invalid/", label.GetAddress());
    // Without this style a static control does not report clicks to its parent.
    EXPECT_NE(0u, label.GetStyle() & SS_NOTIFY);
    // Fitted to its text.
    CRect rc;
    label.GetWindowRect(&rc);
    EXPECT_LT(rc.Width(), 300);
    EXPECT_GT(rc.Width(), 0);
    EXPECT_EQ(RGB(0, 0, 238), label.CurrentColour());
    EXPECT_FALSE(label.IsUnderlinedNow());
    // Hover: red and underlined.
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_TRUE(label.IsOver());
    EXPECT_EQ(RGB(255, 0, 0), label.CurrentColour());
    EXPECT_TRUE(label.IsUnderlinedNow());
    // The cursor away: the timer puts it back.
    ::SetCursorPos(rc.right + 200, rc.bottom + 200);
    // The timer message is sent by hand. The label compares the cursor's position with its own
    // rectangle, so the cursor has to be moved away first.
    label.SendMessage(WM_TIMER, HYPERLINK_TIMER_ID, 0);
    EXPECT_FALSE(label.IsOver());
    EXPECT_FALSE(label.IsUnderlinedNow());
    // A successful click: visited.
    CLaunchRecorder launcher;
    ILauncher* pOld = AfxSetLauncher(&launcher);
    label.OnClicked();
    AfxSetLauncher(pOld);
    ASSERT_EQ(1u, launcher.m_calls.size());
    EXPECT_STREQ("http://a.invalid/", launcher.m_calls[0].m_strFile);
    // The recorder reports success by default, and it is the successful opening that makes the
    // address count as visited and changes its colour.
    EXPECT_TRUE(label.IsVisited());
    EXPECT_EQ(RGB(85, 26, 139), label.CurrentColour());
    // Underline always and never.
    label.SetUnderline(1);
    EXPECT_TRUE(label.IsUnderlinedNow());
    label.SetUnderline(0);
    label.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    EXPECT_FALSE(label.IsUnderlinedNow());
    // The window is destroyed while the label object still exists; otherwise the subclassed window
    // would outlive the object that handles its messages.
    label.DestroyWindow();
}

TEST(BmpBtn, FailsCleanlyWithoutItsControl)
{
    CBmpBtn button;
    // A real parent window is supplied, so the failure of Create is not due to a missing parent.
    // Afterwards the button must hold no window handle.
    HWND hParent = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(button.Create(nullptr, "pic", WS_CHILD, CRect(0, 0, 10, 10), CWnd::FromHandle(hParent), 5));
    EXPECT_EQ(nullptr, button.m_hWnd);
    EXPECT_TRUE(CBmpBtn::GetThisClass()->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
    ::DestroyWindow(hParent);
}
}
