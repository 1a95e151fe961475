// The order entry page in the real sheet, logged in to the trading
// simulator: the input order and its keys, the layout, the contract field
// with its variety keys, quote and trade codes, the availability requests,
// single and batch sends byte for byte, storing, the clearing, the hand-over,
// the refusals; and the variety key page.
#include "CantrelDlg.h"
#include "CantrelGlobals.h"
#include "CantrelTestApp.h"

#include "BatchGroupSelectDlg.h"
#include "ListBox.h"
#include "MessagePump.h"
#include "NoticeDlg.h"
#include "OrderChecks.h"
#include "OrderSend.h"
#include "OrderTexts.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

using namespace cantreltest;
using testsupport::PumpUntil;

namespace
{
// Stands in for the shell's tray call: it ignores both arguments and reports success, so a test
// run puts no icon in the notification area.
BOOL WINAPI NoTray(DWORD, PNOTIFYICONDATAA)
{
    return TRUE;
}

// Bodies and OrderImage both pass their hex text through here, so comparing them does not depend
// on the case of the digits A to F. The lambda takes unsigned char because toupper is undefined
// for the negative values a plain char can hold.
std::string Upper(std::string str)
{
    std::transform(str.begin(), str.end(), str.begin(), [](unsigned char c) { return (char)toupper(c); });
    return str;
}

// Drives the real page inside the running sheet. A test calls Start first, works the controls with
// Type, Key, Fill and Command, then reads the result from the controls, the recorded message
// boxes, the log and the lines of the simulator. Global lists and settings are shared with the
// program code, so TearDown or the test itself puts them back.
class OrderPageTest : public SheetFixture
{
protected:
    void SetUp() override
    {
        StartFixture::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be asked for here
        // before going on.
        if (IsSkipped())
            return;
        // The former function is kept for TearDown, which installs it again.
        m_pfnOldTray = CantrelSetTrayFunction(&NoTray);
    }
    void TearDown() override
    {
        // EndStart comes first: NoTray is still installed while the start is ended, and the global
        // lists are emptied only afterwards.
        EndStart();
        CantrelSetTrayFunction(m_pfnOldTray);
        // These lists are globals and outlive the fixture. Members or stored orders left behind
        // would upset later tests in the same process that compare exact counts, such as one
        // stored order or two batch groups.
        g_BatchGroupList.RemoveAll();
        g_TodayOrderList.RemoveAll();
        SheetFixture::TearDown();
    }
    // Simulator, settings and a start with one login; the contracts listed.
    void Start(const std::string& strConfig = "Client Mode=0\r\n", const std::string& strSim = std::string(),
               const std::string& strMore = std::string())
    {
        // A fatal assertion returns only from the function it stands in. The wrapper makes Start
        // stop as well, and the tests wrap Start for the same reason.
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, strConfig, strMore));
        // The contract list fills while messages are pumped. Tests that enter a contract at once
        // depend on all six being there, otherwise a valid one would be refused as unknown.
        ASSERT_TRUE(PumpUntil([] { return g_ContractList.GetCount() == 6; }));
        ASSERT_NE(nullptr, Page().m_hWnd);
        // Boxes shown during the start are dropped, because several tests compare the whole list
        // of boxes with exactly one expected text.
        m_recorder.m_boxes.clear();
    }
    COrderPage& Page() const { return Sheet()->m_orderPage; }
    HWND Ctrl(int nId) const { return ::GetDlgItem(Page().m_hWnd, nId); }
    CString Text(int nId) const
    {
        CString str;
        CWnd::FromHandle(Ctrl(nId))->GetWindowText(str);
        return str;
    }
    // The hint is the caption of a button on the sheet, not of a control on the page, so it is
    // looked up from the sheet's window.
    CString HintText() const
    {
        CString str;
        CWnd::FromHandle(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON))->GetWindowText(str);
        return str;
    }
    // For a single-line edit this raises EN_CHANGE just as typing does, so the page reacts to the
    // new text. Unlike Type it replaces the whole value in one step and leaves the focus where it
    // is.
    void SetText(int nId, const char* pszText) { CWnd::FromHandle(Ctrl(nId))->SetWindowText(pszText); }
    // Gives the zero-based item, or -1 (CB_ERR) when nothing is selected.
    int Selection(int nId) const { return (int)::SendMessageW(Ctrl(nId), CB_GETCURSEL, 0, 0); }
    // An item of -1 removes the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so this sets a
    // choice without the notification a user's pick would cause.
    void Select(int nId, int nItem) { ::SendMessageW(Ctrl(nId), CB_SETCURSEL, (WPARAM)nItem, 0); }
    // Characters typed into the focused control.
    void Type(int nId, const char* pszText)
    {
        ::SetFocus(Ctrl(nId));
        // These four are edits; the choice lists have no caret to place. Setting a text leaves the
        // caret at the start, so without this step "M240" followed by a typed 9 would become
        // "9M240" instead of the expected "m2409".
        if (nId == IDC_ORDER_CONTRACT || nId == IDC_ORDER_CUSTOMER || nId == IDC_ORDER_QUANTITY ||
            nId == IDC_ORDER_PRICE)
        {
            // The caret at the end, where a user goes on typing.
            const int nLength = ::GetWindowTextLengthW(Ctrl(nId));
            ::SendMessageW(Ctrl(nId), EM_SETSEL, (WPARAM)nLength, (LPARAM)nLength);
        }
        // WM_CHAR goes straight to the control and bypasses PreTranslateMessage, which is why
        // navigation keys have their own helper, Key. The cast to unsigned char keeps a byte above
        // 0x7F from being sign-extended in WPARAM.
        for (const char* p = pszText; *p != 0; ++p)
            ::SendMessageW(Ctrl(nId), WM_CHAR, (WPARAM)(unsigned char)*p, 1);
    }
    // A key as the message loop hands it on: the focused window first, then
    // its parents up to the sheet.
    BOOL Key(WPARAM nKey, bool bShift = false)
    {
        // GetKeyState reads the thread's key state, and a message sent by hand does not change
        // that state. It is therefore set before the walk and put right after it.
        BYTE state[256];
        ::GetKeyboardState(state);
        // The high bit 0x80 marks a key as down. The entry is written in both cases, so a Shift
        // key really held during the run does not turn Tab into Shift+Tab.
        state[VK_SHIFT] = bShift ? 0x80 : 0;
        ::SetKeyboardState(state);
        MSG msg = {};
        msg.hwnd = ::GetFocus();
        msg.message = WM_KEYDOWN;
        msg.wParam = nKey;
        // The message is never posted. The walk offers it to PreTranslateMessage of the focused
        // window and then of each parent up to the sheet, and gives nonzero once one of them has
        // consumed it.
        const BOOL bEaten = CWnd::WalkPreTranslateTree(Sheet()->m_hWnd, &msg);
        // Shift is released again, or it would still count as down for the input that follows.
        state[VK_SHIFT] = 0;
        ::SetKeyboardState(state);
        return bEaten;
    }
    // Sent, not posted, so the handler has finished when this returns. It also leaves the focus
    // alone, unlike a mouse click, so a test can check where the handler itself puts the focus.
    void Command(int nId) { Page().SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), (LPARAM)Ctrl(nId)); }
    // A complete form: texts, choices and one trade code.
    void Fill(const char* pszCustomer, const char* pszContract, int nSide, int nOpenClose, int nHedge,
              const char* pszLots, const char* pszPrice, const char* pszTradeCode = "G800001")
    {
        // Fill replaces every field, so it can follow a send that cleared the form as well as a
        // refusal that kept it. A choice of -1 leaves that list without a selection.
        SetText(IDC_ORDER_CUSTOMER, pszCustomer);
        Page().SetContractText(pszContract);
        Select(IDC_ORDER_BUY_SELL, nSide);
        Select(IDC_ORDER_OPEN_CLOSE, nOpenClose);
        Select(IDC_ORDER_HEDGE, nHedge);
        SetText(IDC_ORDER_QUANTITY, pszLots);
        SetText(IDC_ORDER_PRICE, pszPrice);
        // The codes are replaced after the texts are in, so whatever the list held before is gone.
        // The test's own code is put in directly, with no answer from the simulator needed.
        Page().ResetTradeCodes();
        // A null code leaves the list empty, as the batch cases and the cases of a missing trade
        // code need it.
        if (pszTradeCode != nullptr)
        {
            Page().AddTradeCode(pszTradeCode);
            Page().SelectTradeCode(0);
        }
    }
    std::vector<std::string> BoxTexts() const { return Boxes(); }
    // The order bodies the simulator received.
    std::vector<std::string> Bodies(int nType) const
    {
        std::vector<std::string> bodies;
        // The blank after the number closes it: a search for type 8 must not find the lines of
        // types 80 and 88.
        const std::string strPrefix = "RECV type=" + std::to_string(nType) + " ";
        for (const std::string& strLine : m_sim.Lines(strPrefix.c_str()))
            bodies.push_back(Upper(tradetest::Field(strLine, "body")));
        return bodies;
    }
    // Log lines that begin with the text.
    size_t LogCount(const std::string& strStart) const
    {
        size_t n = 0;
        // The comparison covers only the length of the start text. A line shorter than that is
        // compared as it is and does not match, so no length check is needed.
        for (const std::string& strLine : LogLines())
            if (strLine.compare(0, strStart.size(), strStart) == 0)
                ++n;
        return n;
    }
    std::string LastLog(const std::string& strStart) const
    {
        std::string strFound;
        // Each match overwrites the one before, so the newest line is left. Without a match the
        // result is empty, which fails a comparison with an expected line.
        for (const std::string& strLine : LogLines())
            if (strLine.compare(0, strStart.size(), strStart) == 0)
                strFound = strLine;
        return strFound;
    }
    // Texts of the notice windows alive.
    static std::vector<std::string> Notices()
    {
        // The enumeration passes over the top-level windows of this thread. Its callback can
        // capture nothing, so the address of the vector travels in the LPARAM.
        std::vector<std::string> texts;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND hWnd, LPARAM lParam) -> BOOL
            {
                // A window counts as a notice when it has a child with id 1104; others are passed
                // over.
                if (HWND hText = ::GetDlgItem(hWnd, 1104))
                {
                    CString str;
                    CWnd::FromHandle(hText)->GetWindowText(str);
                    ((std::vector<std::string>*)lParam)->push_back((LPCTSTR)str);
                }
                // FALSE would end the enumeration at this window and lose the notices behind it.
                return TRUE;
            },
            (LPARAM)&texts);
        return texts;
    }
    CRect ChildRect(int nId) const
    {
        // GetWindowRect gives screen coordinates. Mapping from the null window to the page, with
        // the rectangle taken as two points, turns them into client coordinates of the page, so
        // the result does not depend on where the sheet stands on the screen.
        CRect rc;
        ::GetWindowRect(Ctrl(nId), &rc);
        ::MapWindowPoints(nullptr, Page().m_hWnd, (LPPOINT)&rc, 2);
        return rc;
    }
    // Writes the three settings and then has them read in, in that order, since the reading takes
    // what the file holds at that moment. The tests that change the order finish by setting 1, 5
    // and 0 again.
    void SetFieldOrder(const char* pszMM, const char* pszTB, const char* pszSkip)
    {
        Gf_WriteIniString("Order Cequence", "MM", pszMM);
        Gf_WriteIniString("Order Cequence", "TB", pszTB);
        Gf_WriteIniString("Order Cequence", "SHSKIP", pszSkip);
        Gf_ReadOrderFieldOrder();
    }
    // Member of a batch group in g_BatchGroupList.
    static void AddMember(int nGroup, const char* pszCustomer, WORD wLots)
    {
        // Missing groups are added empty up to the index, so AddMember(1, ...) on an empty list
        // makes two. The index counts from 0 while the customer field counts from 1: "*2" means
        // index 1.
        while (g_BatchGroupList.GetCount() <= nGroup)
            g_BatchGroupList.AddGroup();
        BatchGroupMember member;
        memset(&member, 0, sizeof(member));
        Gf_SetTradeText(member.m_szTrader, "80001234");
        Gf_SetTradeText(member.m_szCustomer, pszCustomer);
        // This is a share, not a number of lots: with shares 1 and 2, an order of 9 lots becomes 3
        // and 6.
        member.m_wLots = wLots;
        member.m_wGroup = (WORD)nGroup;
        g_BatchGroupList.GetGroup(nGroup)->AddTail(member);
    }

    PFN_CANTREL_TRAY m_pfnOldTray = nullptr;
};

// The 132-byte order as it must reach the server (numbers big-endian).
std::string OrderImage(const char* pszTrader, const char* pszCustomer, const char* pszContract, DWORD dwLots,
                       const char* pszPrice, const char* pszLocal, BYTE byStatus, BYTE byFlags,
                       const char* pszTradeCode)
{
    // Bytes not written below stay 0, so comparing the whole image also proves the padding behind
    // each text and the unused gaps.
    std::vector<BYTE> image(132, 0);
    tradetest::PutText(image, 0, pszTrader);
    tradetest::PutText(image, 10, pszCustomer);
    tradetest::PutText(image, 20, pszContract);
    // The quantity stands in the image twice, at offsets 40 and 68. Both copies hold the full
    // amount, so 2 lots give 00000002 in each place.
    tradetest::PutU32(image, 40, dwLots);
    tradetest::PutText(image, 44, pszPrice);
    tradetest::PutText(image, 60, pszLocal);
    tradetest::PutU32(image, 68, dwLots);
    // The status differs with the way an order arises: 'n' for the first order of a fresh page and
    // for batch orders, 0 for an order after a clearing and for a hand-over.
    image[74] = byStatus;
    image[75] = byFlags;
    tradetest::PutText(image, 76, pszTradeCode);
    tradetest::PutText(image, 104, "cantrel");
    return Upper(tradetest::Hex(image));
}

// At least four digits, filled with zeros: 7 gives "0007". A larger number is not cut, and the
// buffer has room for any int.
std::string Local(int n)
{
    char sz[16];
    sprintf(sz, "%04d", n);
    return sz;
}
}

// Walks the fields in both directions for each input order and checks that every key is consumed
// and the focus lands on the expected control.
TEST_F(OrderPageTest, InputOrderWalkedByKeys)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // In these rows MM is the place of field 1236 and TB the place of field 1238. With 1 and 5,
    // 1236 comes first and 1238 last; with 5 and 1 they change places, while 1004, 1005 and 1237
    // stay between them.
    const struct
    {
        const char* pszMM;
        const char* pszTB;
        const char* pszSkip;
        std::vector<int> forward; // from the trade-code list to the send button
        std::vector<int> back;    // from the send button to the trade-code list
    } cases[] = {
        {"1", "5", "0", {1236, 1004, 1005, 1237, 1238, 1009}, {1238, 1237, 1005, 1004, 1236, 1055}},
        {"5", "1", "0", {1238, 1004, 1005, 1237, 1236, 1009}, {1236, 1237, 1005, 1004, 1238, 1055}},
        // The hedge list is skipped when walking, not when it is reached from
        // the trade-code list or from the send button.
        {"1", "5", "1", {1236, 1004, 1005, 1237, 1009}, {1238, 1237, 1005, 1004, 1236, 1055}},
        {"5", "1", "1", {1238, 1004, 1005, 1237, 1236, 1009}, {1236, 1237, 1005, 1004, 1055}},
    };
    // The three keys take turns over the steps, so a walk of six steps uses Return, Down and Tab
    // twice each. All three must do the same.
    const WPARAM forwardKeys[] = {VK_RETURN, VK_DOWN, VK_TAB};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("MM=") + c.pszMM + " TB=" + c.pszTB + " SHSKIP=" + c.pszSkip);
        SetFieldOrder(c.pszMM, c.pszTB, c.pszSkip);
        ::SetFocus(Ctrl(IDC_ORDER_TRADE_CODE));
        for (size_t i = 0; i < c.forward.size(); ++i)
        {
            EXPECT_TRUE(Key(forwardKeys[i % 3]));
            EXPECT_EQ(Ctrl(c.forward[i]), ::GetFocus()) << i;
        }
        ::SetFocus(Ctrl(IDC_ORDER_SEND));
        // Up and Shift+Tab take turns on the way back. In the third row, with SHSKIP at 1, the
        // forward walk goes from 1237 straight to the send button, yet the first step back from
        // that button lands on 1238.
        for (size_t i = 0; i < c.back.size(); ++i)
        {
            EXPECT_TRUE(Key(i % 2 == 0 ? VK_UP : VK_TAB, i % 2 != 0));
            EXPECT_EQ(Ctrl(c.back[i]), ::GetFocus()) << i;
        }
    }
    // F1 anywhere on the page: the contract.
    EXPECT_TRUE(Key(VK_F1));
    EXPECT_EQ(Ctrl(IDC_ORDER_CONTRACT), ::GetFocus());
    // Restores the order that other tests take for granted when they expect the buy/sell list as
    // the first field.
    SetFieldOrder("1", "5", "0");
}

// Checks positions relative to the right edge for two widths and both input orders, so a control
// placed at a fixed x would fail at one of the sizes.
TEST_F(OrderPageTest, LayoutForSizesAndInputOrders)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        const char* pszMM;
        const char* pszTB;
        int rows[5]; // field ids top to bottom
    } orders[] = {{"1", "5", {1236, 1004, 1005, 1237, 1238}}, {"5", "1", {1238, 1004, 1005, 1237, 1236}}};
    const SIZE sizes[] = {{600, 380}, {820, 460}};
    for (const auto& o : orders)
        for (const SIZE& size : sizes)
        {
            SCOPED_TRACE(std::string("MM=") + o.pszMM + " " + std::to_string(size.cx));
            SetFieldOrder(o.pszMM, o.pszTB, "0");
            // The layout is called with a size of its own; the window is not resized. Every
            // expected position must therefore follow from the two arguments alone.
            Page().LayoutControls(size.cx, size.cy);
            const int r = size.cx;
            // The list takes the space left of the fields and above a strip of 63. At 600 by 380
            // it is 425 wide and 317 high.
            EXPECT_EQ(CRect(0, 0, r - 175, size.cy - 63), ChildRect(IDC_ORDER_LIST));
            EXPECT_EQ(CPoint(r - 165, 6), ChildRect(IDC_ORDER_CUSTOMER_LABEL).TopLeft());
            EXPECT_EQ(CPoint(r - 99, 2), ChildRect(IDC_ORDER_CUSTOMER).TopLeft());
            // The own account edit lies exactly over the customer edit, and the client mode
            // decides which of the two is visible.
            EXPECT_EQ(CPoint(r - 99, 2), ChildRect(IDC_ORDER_OWN_ACCOUNT).TopLeft());
            EXPECT_EQ(CPoint(r - 165, 28), ChildRect(IDC_ORDER_CONTRACT_LABEL).TopLeft());
            EXPECT_EQ(CPoint(r - 99, 24), ChildRect(IDC_ORDER_CONTRACT).TopLeft());
            EXPECT_EQ(CPoint(r - 36, 28), ChildRect(IDC_ORDER_CONTRACT_TAG).TopLeft());
            EXPECT_EQ(CPoint(r - 165, 50), ChildRect(IDC_ORDER_TRADE_CODE_LABEL).TopLeft());
            EXPECT_EQ(CPoint(r - 99, 46), ChildRect(IDC_ORDER_TRADE_CODE).TopLeft());
            // The five movable rows begin at 70 under the trade code row. In the order 1236, 1004,
            // 1005, 1237, 1238 they stand at 70, 94, 116, 138 and 162.
            int y = 70;
            for (int nField : o.rows)
            {
                EXPECT_EQ(CPoint(r - 99, y), ChildRect(nField).TopLeft()) << nField;
                // Each label belongs to its field and must move with it when the order changes, so
                // it is looked up by field and not by row.
                const int nLabel = nField == 1236   ? 1039
                                   : nField == 1004 ? 1042
                                   : nField == 1005 ? 1041
                                   : nField == 1237 ? 1040
                                                    : 1043;
                EXPECT_EQ(CPoint(r - 165, y + 4), ChildRect(nLabel).TopLeft()) << nLabel;
                // An edit takes 22 and a list 24. Three lists and two edits add 72 + 44 = 116, and
                // 70 + 116 = 186 whatever their order, so the buttons below do not move.
                y += nField == 1004 || nField == 1005 ? 22 : 24;
            }
            EXPECT_EQ(186, y); // three lists and two edits
            EXPECT_EQ(CPoint(r - 165, y + 2), ChildRect(IDC_ORDER_SEND).TopLeft());
            EXPECT_EQ(CPoint(r - 80, y + 2), ChildRect(IDC_ORDER_STORE).TopLeft());
        }
    SetFieldOrder("1", "5", "0");
}

// The entry keys come from the settings: two are changed here, the others keep their defaults, and
// each item shows its key in front of the word.
TEST_F(OrderPageTest, ChoiceListsStartEmptyAndShowTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\n买入=7\r\n保值=9\r\n"));
    EXPECT_EQ(-1, Selection(IDC_ORDER_BUY_SELL));
    EXPECT_EQ(-1, Selection(IDC_ORDER_OPEN_CLOSE));
    EXPECT_EQ(-1, Selection(IDC_ORDER_HEDGE));
    CComboBox* pBox = (CComboBox*)CWnd::FromHandle(Ctrl(IDC_ORDER_BUY_SELL));
    CString str;
    pBox->GetLBText(0, str);
    EXPECT_STREQ("7.买入", str);
    pBox->GetLBText(1, str);
    EXPECT_STREQ("3.卖出", str);
    pBox = (CComboBox*)CWnd::FromHandle(Ctrl(IDC_ORDER_OPEN_CLOSE));
    const char* const openClose[] = {"1.开仓", "2.平今", "3.平仓"};
    for (int i = 0; i < 3; ++i)
    {
        pBox->GetLBText(i, str);
        EXPECT_STREQ(openClose[i], str);
    }
    pBox = (CComboBox*)CWnd::FromHandle(Ctrl(IDC_ORDER_HEDGE));
    pBox->GetLBText(1, str);
    EXPECT_STREQ("9.保值", str);
    // The one-key entry: a key character selects its item.
    Type(IDC_ORDER_BUY_SELL, "3");
    // The sell item reads "3.卖出", so typing 3 must select item 1. The key is not the item's
    // position.
    EXPECT_EQ(1, Selection(IDC_ORDER_BUY_SELL));
    // A fresh page starts its order as waiting. The first send clears this status to 0, which the
    // send test checks.
    EXPECT_EQ(TRADE_STATUS_WAITING, Page().m_order.m_byStatus);
}

// Sends one order per row and compares the flags the simulator decoded with the words written to
// the log.
TEST_F(OrderPageTest, FlagBitsAndLogWordsPerChoice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        int nSide, nOpenClose, nHedge;
        BYTE byFlags;
        const char* pszSide;
        const char* pszOpenClose;
    } cases[] = {
        {0, 0, 0, TRADE_ORDER_BUY | TRADE_ORDER_OPEN, "买", "开仓"},
        {1, 1, 1, TRADE_ORDER_CLOSE_TODAY | TRADE_ORDER_HEDGE, ORDER_TEXT_SELL, "平今"},
        {0, 2, 0, TRADE_ORDER_BUY, "买", "平仓"},
    };
    // Only opening and closing today have a bit of their own. Item 2, 平仓, sets neither, so the
    // third row carries just the buy bit; a sell likewise shows as a missing buy bit.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszOpenClose);
        // The simulator's lines pile up over the loop, so the wait is for one more than there were
        // before this row.
        const size_t nOrders = m_sim.Lines("ORDER ").size();
        Fill("800001", "IF2406", c.nSide, c.nOpenClose, c.nHedge, "2", "3500");
        Command(IDC_ORDER_SEND);
        const auto orders = m_sim.WaitForLines("ORDER ", nOrders + 1);
        ASSERT_EQ(nOrders + 1, orders.size()) << ::testing::PrintToString(BoxTexts());
        // The simulator writes the flags as a decimal number. to_string promotes the BYTE to int
        // and does not treat it as a character.
        EXPECT_EQ(std::to_string(c.byFlags), tradetest::Field(orders.back(), "flags"));
        const std::string strLine =
            std::string("委托发送/本地 800001,IF2406,") + c.pszSide + ",2," + c.pszOpenClose + ",3500";
        EXPECT_EQ(strLine, LastLog("委托发送/本地 "));
    }
    EXPECT_EQ(3u, LogCount("点击发出委托按钮"));
}

// Covers the one-digit entry of a variety, the hint that lists the keys, and the moment at which a
// typed contract is complete enough to ask for a quote.
TEST_F(OrderPageTest, ContractExpansionHintAndQuoteRequests)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\n", std::string(),
                                  "[Variety key]\r\n1=cu\r\n2=9x\r\n3=m\r\n5=ag\r\n"
                                  "[Variety name]\r\n1=沪铜\r\n2=数字\r\n3=豆粕\r\n"));
    ::SetFocus(Ctrl(IDC_ORDER_CONTRACT));
    EXPECT_STREQ("输入 1:沪铜   2:数字   3:豆粕   ", HintText()); // key 5 has no name
    Type(IDC_ORDER_CONTRACT, "1");
    EXPECT_STREQ("cu", Text(IDC_ORDER_CONTRACT));
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessageW(Ctrl(IDC_ORDER_CONTRACT), EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    // Both ends at 2 mean that the caret stands behind "cu" with nothing selected, so a user can
    // go on with the month. This is read before the next Type, which would move the caret itself.
    EXPECT_EQ(2u, dwStart);
    EXPECT_EQ(2u, dwEnd);
    EXPECT_STREQ("沪铜", Text(IDC_ORDER_CONTRACT_TAG));
    Type(IDC_ORDER_CONTRACT, "2407");
    EXPECT_STREQ("cu2407", Text(IDC_ORDER_CONTRACT));
    // "cu240" already has five characters but names no contract, so the whole entry causes one
    // request, at "cu2407".
    m_sim.WaitForLines("QUOTE", 1);
    EXPECT_EQ(1u, m_sim.Lines("QUOTE").size());

    // Four characters ask nothing, five that name a contract do, in the
    // list's spelling.
    SetText(IDC_ORDER_CONTRACT, "");
    EXPECT_STREQ("", Text(IDC_ORDER_CONTRACT_TAG));
    Type(IDC_ORDER_CONTRACT, "3240");
    EXPECT_STREQ("m240", Text(IDC_ORDER_CONTRACT));
    Type(IDC_ORDER_CONTRACT, "8");
    EXPECT_STREQ("m2408", Text(IDC_ORDER_CONTRACT)); // no such contract
    SetText(IDC_ORDER_CONTRACT, "M240");
    // A request that must not come can only be shown by giving it time to arrive. The count is
    // still the one from cu2407.
    testsupport::PumpFor(200);
    EXPECT_EQ(1u, m_sim.Lines("QUOTE").size());
    Type(IDC_ORDER_CONTRACT, "9");
    // The upper-case M typed over the fifth character is replaced by the list's own spelling, and
    // the request below carries the same text.
    EXPECT_STREQ("m2409", Text(IDC_ORDER_CONTRACT));
    const auto quotes = m_sim.WaitForLines("QUOTE", 2);
    ASSERT_EQ(2u, quotes.size());
    EXPECT_EQ("QUOTE contract=m2409", quotes.back());

    // A value led by a digit is not expanded (it would expand again and again).
    SetText(IDC_ORDER_CONTRACT, "");
    Type(IDC_ORDER_CONTRACT, "2");
    // Key 2 stands for "9x", which begins with a digit. The edit keeps the 2, but the name of the
    // key is still shown beside it.
    EXPECT_STREQ("2", Text(IDC_ORDER_CONTRACT));
    EXPECT_STREQ("数字", Text(IDC_ORDER_CONTRACT_TAG));
}

// When the contract edit loses the focus, the page looks up the contract, asks for the customer's
// trade codes on its exchange and decides where the input goes on.
TEST_F(OrderPageTest, TradeCodesAndFocusForATrader)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    SetText(IDC_ORDER_CUSTOMER, "800001");
    ::SetFocus(Ctrl(IDC_ORDER_CONTRACT));
    // Blanks around the text and capital letters are put in on purpose; the edit must end up with
    // "cu2407".
    SetText(IDC_ORDER_CONTRACT, " CU2407 ");
    ::SetFocus(Ctrl(IDC_ORDER_PRICE)); // the contract edit loses the focus
    const auto codes = m_sim.WaitForLines("TRADECODES", 1);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ("83", tradetest::Field(codes.back(), "exchange")); // 'S'
    EXPECT_EQ("800001", tradetest::Field(codes.back(), "customer"));
    EXPECT_STREQ("cu2407", Text(IDC_ORDER_CONTRACT));
    // The simulator answers with four codes. The first is selected, and because there is a choice
    // to make the focus moves from the price edit to the code list.
    EXPECT_EQ(4, Page().GetTradeCodeCount());
    EXPECT_EQ(0, Selection(IDC_ORDER_TRADE_CODE));
    EXPECT_EQ(Ctrl(IDC_ORDER_TRADE_CODE), ::GetFocus());        // two or more codes
    EXPECT_EQ("合约失去焦点:cu2407", LastLog("合约失去焦点:")); // spelled while typed

    // The code shown before is chosen again.
    Page().SelectTradeCode(2);
    // The list is filled anew each time the contract loses the focus. Comparing the text as well
    // as the index shows that the same code is selected, not merely the same place.
    const CString strShown = Page().GetTradeCode(2);
    ::SetFocus(Ctrl(IDC_ORDER_CONTRACT));
    ::SetFocus(Ctrl(IDC_ORDER_PRICE));
    m_sim.WaitForLines("TRADECODES", 2);
    EXPECT_EQ(2, Selection(IDC_ORDER_TRADE_CODE));
    EXPECT_STREQ(strShown, Page().GetTradeCode(Selection(IDC_ORDER_TRADE_CODE)));

    // An unknown contract: the message, the text stays, nothing asked.
    ::SetFocus(Ctrl(IDC_ORDER_CONTRACT));
    SetText(IDC_ORDER_CONTRACT, "xx9999");
    ::SetFocus(Ctrl(IDC_ORDER_PRICE));
    EXPECT_TRUE(HasBox("合约不存在"));
    EXPECT_STREQ("xx9999", Text(IDC_ORDER_CONTRACT));
    // After the message the focus stays where the user moved it and is not pulled back to the
    // contract.
    EXPECT_EQ(Ctrl(IDC_ORDER_PRICE), ::GetFocus());
    testsupport::PumpFor(100);
    EXPECT_EQ(2u, m_sim.Lines("TRADECODES").size());
}

// In self-service mode the customer is fixed: trade codes come from the local list instead of a
// request, and clearing the form must leave the account in place.
TEST_F(OrderPageTest, SelfServiceCustomerFieldTradeCodesAndClearing)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=1\r\n"));
    // The setting 1 is not the value kept in the program; the start turns it into 7.
    EXPECT_EQ(7, g_ClientMode);
    // The own account is listed once, shown by its name in place of 1011.
    int nOwn = 0;
    for (POSITION pos = g_CustomerList.GetHeadPosition(); pos != nullptr;)
    {
        CString strNumber = Gf_GetTradeText(g_CustomerList.GetNext(pos).m_szCustomer);
        // The stored number may carry blanks at its ends, which would make the comparison below
        // miss the own account.
        strNumber.Trim();
        nOwn += strNumber == "80001234" ? 1 : 0;
    }
    EXPECT_EQ(1, nOwn);
    EXPECT_FALSE(::IsWindowVisible(Ctrl(IDC_ORDER_CUSTOMER)));
    EXPECT_FALSE(::IsWindowEnabled(Ctrl(IDC_ORDER_CUSTOMER)));
    EXPECT_TRUE(::IsWindowVisible(Ctrl(IDC_ORDER_OWN_ACCOUNT)));
    EXPECT_EQ(ChildRect(IDC_ORDER_CUSTOMER), ChildRect(IDC_ORDER_OWN_ACCOUNT));
    EXPECT_STREQ(g_CustomerName, Text(IDC_ORDER_OWN_ACCOUNT));
    // The customer edit is hidden and disabled but still holds the account number, and an order is
    // made out to that number.
    EXPECT_STREQ("80001234", Text(IDC_ORDER_CUSTOMER));

    // The own trade codes of the contract's exchange, no request: one code,
    // so the input goes on with the first field.
    ASSERT_FALSE(g_TradeCodeList.IsEmpty());
    // The count is taken before the contract is left, so requests made earlier cannot be mistaken
    // for one caused here.
    const size_t nRequests = m_sim.Lines("TRADECODES").size();
    ::SetFocus(Ctrl(IDC_ORDER_CONTRACT));
    SetText(IDC_ORDER_CONTRACT, "if2406");
    ::SetFocus(Ctrl(IDC_ORDER_PRICE));
    EXPECT_EQ(1, Page().GetTradeCodeCount());
    EXPECT_STREQ("G80001234", Page().GetTradeCode(0));
    EXPECT_EQ(Ctrl(IDC_ORDER_BUY_SELL), ::GetFocus());
    EXPECT_EQ(nRequests, m_sim.Lines("TRADECODES").size());

    // A send clears the contract but keeps the own account; the focus goes
    // to the contract edit with its text selected.
    Select(IDC_ORDER_BUY_SELL, 0);
    Select(IDC_ORDER_OPEN_CLOSE, 0);
    Select(IDC_ORDER_HEDGE, 0);
    SetText(IDC_ORDER_QUANTITY, "1");
    SetText(IDC_ORDER_PRICE, "3500");
    Command(IDC_ORDER_SEND);
    const auto orders = m_sim.WaitForLines("ORDER ", 1);
    ASSERT_EQ(1u, orders.size()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ("80001234", tradetest::Field(orders[0], "customer"));
    EXPECT_STREQ("", Text(IDC_ORDER_CONTRACT));
    EXPECT_STREQ("80001234", Text(IDC_ORDER_CUSTOMER));
    EXPECT_EQ(Ctrl(IDC_ORDER_CONTRACT), ::GetFocus());
    // Only the texts are cleared; the chosen side stays for the next order.
    EXPECT_EQ(0, Selection(IDC_ORDER_BUY_SELL));

    // A store in self-service mode keeps the contract and the order.
    Fill("80001234", "IF2406", 1, 2, 1, "3", "3400", "G80001234");
    Command(IDC_ORDER_STORE);
    ASSERT_EQ(1, g_TodayOrderList.GetCount()) << ::testing::PrintToString(BoxTexts());
    EXPECT_STREQ("IF2406", Text(IDC_ORDER_CONTRACT));
    EXPECT_STREQ("80001234", Gf_GetTradeText(Page().m_order.m_szCustomer));
    // A store here empties the quantity but leaves the contract, so the next order for it needs
    // only new numbers.
    EXPECT_STREQ("", Text(IDC_ORDER_QUANTITY));
    EXPECT_EQ(Ctrl(IDC_ORDER_CONTRACT), ::GetFocus());
}

// Entering the quantity field sends two requests, and both bodies are compared as a whole,
// including the bytes that must stay 0.
TEST_F(OrderPageTest, AvailabilityRequestBodies)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Fill("800001", "cu2407", 1, 0, 0, "", "68010.55", "S800001");
    // A leftover text from an earlier query. The focus change must remove it; the check below also
    // accepts a new answer that has already come in.
    Sheet()->m_strPendingAvailability = "old";
    ::SetFocus(Ctrl(IDC_ORDER_QUANTITY));
    const auto closable = m_sim.WaitForLines("CLOSABLE", 1);
    ASSERT_EQ(1u, closable.size());
    EXPECT_TRUE(Sheet()->m_strPendingAvailability.IsEmpty() || Sheet()->m_strPendingAvailability.Find("可用") == 0);

    std::vector<BYTE> query(188, 0);
    tradetest::PutText(query, 0, "80001234");
    tradetest::PutText(query, 10, "800001");
    query[20] = 1;
    tradetest::PutText(query, 21, "800001");
    tradetest::PutText(query, 41, "cu2407");
    // The field takes the first seven characters of the price, so "68010.55" goes out as "68010.5"
    // without rounding.
    tradetest::PutText(query, 61, "68010.5"); // seven characters
    query[141] = '0';
    query[142] = '0';
    query[143] = 'S';
    tradetest::PutText(query, 147, "LQueryCommonMaxPos");
    const auto lqueries = Bodies(88);
    ASSERT_FALSE(lqueries.empty());
    EXPECT_EQ(Upper(tradetest::Hex(query)), lqueries.back());

    std::vector<BYTE> closableBody(44, 0);
    tradetest::PutText(closableBody, 0, "80001234");
    tradetest::PutText(closableBody, 10, "800001");
    tradetest::PutText(closableBody, 20, "cu2407");
    tradetest::PutText(closableBody, 30, "S800001");
    closableBody[40] = '1'; // sell
    // Exactly one request per entry into the field; a second would mean that a single focus change
    // was handled twice.
    ASSERT_EQ(1u, Bodies(80).size());
    EXPECT_EQ(Upper(tradetest::Hex(closableBody)), Bodies(80).back());

    // Without a contract only the first request goes.
    ::SetFocus(Ctrl(IDC_ORDER_PRICE));
    SetText(IDC_ORDER_CONTRACT, "");
    // The focus has already moved to the price, because setting it to the field that has it would
    // raise no new focus event. Counting from here leaves out whatever came before.
    const size_t nLQueries = Bodies(88).size();
    ::SetFocus(Ctrl(IDC_ORDER_QUANTITY));
    ASSERT_TRUE(PumpUntil([&] { return Bodies(88).size() == nLQueries + 1; }));
    testsupport::PumpFor(100);
    EXPECT_EQ(1u, Bodies(80).size());
}

// Enters an order as a user would, key by key, and compares all 132 bytes; then sends a second one
// to show what the clearing leaves behind.
TEST_F(OrderPageTest, SingleSendByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ::SetFocus(Ctrl(IDC_ORDER_CUSTOMER));
    SetText(IDC_ORDER_CUSTOMER, "800001");
    Type(IDC_ORDER_CONTRACT, "if2406");
    ::SetFocus(Ctrl(IDC_ORDER_PRICE)); // trade codes of 'G'
    // The codes arrive by message. Sending before they are in would be refused for want of a trade
    // code.
    ASSERT_TRUE(PumpUntil([&] { return Page().GetTradeCodeCount() == 4; }));
    Type(IDC_ORDER_BUY_SELL, "1");
    Type(IDC_ORDER_QUANTITY, "2");
    // The field entered takes the quoted price: typed over.
    ::SetFocus(Ctrl(IDC_ORDER_PRICE));
    SetText(IDC_ORDER_PRICE, "");
    Type(IDC_ORDER_PRICE, "3500");
    Type(IDC_ORDER_OPEN_CLOSE, "1");
    Type(IDC_ORDER_HEDGE, "1");
    // Read just before the click, because the order carries this number and the counter moves on
    // by one only when the order has gone out.
    const int nLocal = g_NextLocalOrderNo;
    Command(IDC_ORDER_SEND);
    ASSERT_TRUE(PumpUntil([&] { return Bodies(52).size() == 1; })) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(OrderImage("80001234", "800001", "IF2406", 2, "3500", Local(nLocal).c_str(), 'n',
                         TRADE_ORDER_BUY | TRADE_ORDER_OPEN, "G800001"),
              Bodies(52)[0]);
    EXPECT_EQ("47", tradetest::Field(m_sim.Lines("RECV type=52 ")[0], "lead"));
    EXPECT_EQ(nLocal + 1, g_NextLocalOrderNo);
    // Cleared for the next order (trader mode): customer selected.
    EXPECT_STREQ("", Text(IDC_ORDER_CUSTOMER));
    EXPECT_STREQ("", Text(IDC_ORDER_CONTRACT));
    EXPECT_STREQ("", Text(IDC_ORDER_QUANTITY));
    EXPECT_STREQ("", Text(IDC_ORDER_PRICE));
    EXPECT_EQ(Ctrl(IDC_ORDER_CUSTOMER), ::GetFocus());
    EXPECT_EQ(0, Page().GetTradeCodeCount());
    // The choices survive the clearing while the texts and trade codes do not.
    EXPECT_EQ(0, Selection(IDC_ORDER_OPEN_CLOSE));
    EXPECT_EQ(0, Page().m_order.m_byStatus); // zeroed by the clearing

    // The next order carries status 0, as the clearing left it.
    Fill("800002", "IF2406", 1, 1, 1, "1", "3499.8", "G800002");
    Command(IDC_ORDER_SEND);
    ASSERT_TRUE(PumpUntil([&] { return Bodies(52).size() == 2; }));
    EXPECT_EQ(OrderImage("80001234", "800002", "IF2406", 1, "3499.8", Local(nLocal + 1).c_str(), 0,
                         TRADE_ORDER_CLOSE_TODAY | TRADE_ORDER_HEDGE, "G800002"),
              Bodies(52)[1]);
}

// Each row spoils one thing in an otherwise valid form, so exactly one message is expected and the
// order of the checks does not matter much.
TEST_F(OrderPageTest, RefusedInputSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        const char* pszCustomer;
        const char* pszContract;
        int nSide, nOpenClose, nHedge;
        const char* pszLots;
        const char* pszPrice;
        const char* pszTradeCode;
        const char* pszBox;
    } cases[] = {
        {"800001", "IF2406", -1, 0, 0, "1", "1", "G800001", ORDER_TEXT_NO_DIRECTION},
        {"800001", "IF2406", 0, -1, 0, "1", "1", "G800001", ORDER_TEXT_NO_OPEN_CLOSE},
        {"800001", "IF2406", 0, 0, -1, "1", "1", "G800001", ORDER_TEXT_NO_HEDGE},
        {"899999", "IF2406", 0, 0, 0, "1", "1", "G800001", "客户不存在"},
        {"800001", "IF9999", 0, 0, 0, "1", "1", "G800001", "合约不存在"},
        {"800001", "IF2406", 0, 0, 0, "1", "1", nullptr, "该客户交易编码不存在"},
        {"800001", "au2408", 0, 0, 0, "1", "480", "S800001", "委托手数不合法"}, // below 2
        {"800001", "au2408", 0, 0, 0, "51", "480", "S800001", "委托手数不合法"},
        {"800001", "IF2406", 0, 0, 0, "", "1", "G800001", "委托手数不合法"},
        {"800001", "IF2406", 0, 0, 0, "1000001", "1", "G800001", "委托手数不合法"},
        {"800001", "IF2406", 0, 0, 0, "1", "-1", "G800001", "价格不合法"},
        {"800001", "IF2406", 0, 0, 0, "1", "", "G800001", "价格不合法"},
        {"800001", "IF2406", 0, 0, 0, "1", "3x", "G800001", "价格不合法"},
    };
    // The limits depend on the contract: au2408 refuses 1 and 51 lots, while 1 lot of IF2406 is no
    // reason for a refusal in the price rows.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszBox);
        m_recorder.m_boxes.clear();
        Fill(c.pszCustomer, c.pszContract, c.nSide, c.nOpenClose, c.nHedge, c.pszLots, c.pszPrice, c.pszTradeCode);
        const int nLocal = g_NextLocalOrderNo;
        Command(IDC_ORDER_SEND);
        EXPECT_EQ(std::vector<std::string>{c.pszBox}, BoxTexts());
        // A refused order must not use up a local number, or the numbers sent would have gaps.
        EXPECT_EQ(nLocal, g_NextLocalOrderNo);
        EXPECT_STREQ(c.pszLots, Text(IDC_ORDER_QUANTITY)); // the form stays
    }
    // A list without selection keeps the focus on itself.
    Fill("800001", "IF2406", 0, -1, 0, "1", "1");
    Command(IDC_ORDER_SEND);
    EXPECT_EQ(Ctrl(IDC_ORDER_OPEN_CLOSE), ::GetFocus());
    // Waits for orders that might still be on their way, then covers all refusals above with one
    // check.
    testsupport::PumpFor(200);
    EXPECT_TRUE(m_sim.Lines("RECV type=52 ").empty());
    EXPECT_EQ("委托手数不合法", LastLog("委托手数不合法"));
    EXPECT_EQ("价格不合法", LastLog("价格不合法"));
}

// The two ways of sending treat a failure differently: a single order stays in the form and gives
// its number back, while a batch keeps its orders in the stored list with the numbers they were
// given.
TEST_F(OrderPageTest, SendThatDidNotGoOut)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Fill("800001", "IF2406", 0, 0, 0, "2", "3500");
    const int nLocal = g_NextLocalOrderNo;
    // The flag is off only during the click, so the send fails although the link to the simulator
    // stays up.
    g_TradeSession.m_bLoggedIn = FALSE;
    Command(IDC_ORDER_SEND);
    g_TradeSession.m_bLoggedIn = TRUE;
    EXPECT_TRUE(HasBox(ORDER_TEXT_NOT_SENT)) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(nLocal, g_NextLocalOrderNo);
    EXPECT_STREQ("2", Text(IDC_ORDER_QUANTITY));
    EXPECT_STREQ("800001", Text(IDC_ORDER_CUSTOMER));

    // A batch: every member not sent waits among the stored orders.
    AddMember(0, "800001", 1);
    AddMember(0, "800002", 2);
    // Switches off the check that goes before each batch, so that the orders get as far as the
    // sending itself. The value 1 is put back after the click.
    g_PLVerify = 0;
    m_recorder.m_boxes.clear();
    Fill("*", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    g_TradeSession.m_bLoggedIn = FALSE;
    Command(IDC_ORDER_SEND);
    g_TradeSession.m_bLoggedIn = TRUE;
    g_PLVerify = 1;
    CString strBox;
    strBox.Format(BATCH_TEXT_MEMBERS_KEPT, "800001,800002");
    EXPECT_TRUE(HasBox((LPCTSTR)strBox)) << ::testing::PrintToString(BoxTexts());
    ASSERT_EQ(2, g_TodayOrderList.GetCount());
    const TradeOrder& first = g_TodayOrderList.GetHead();
    const TradeOrder& second = g_TodayOrderList.GetTail();
    EXPECT_STREQ("800001", Gf_GetTradeText(first.m_szCustomer));
    // 9 lots over the shares 1 + 2 make 3 per share: 3 for the first member and 6 for the second.
    EXPECT_EQ(3u, first.m_dwVolume);
    EXPECT_EQ('n', first.m_byStatus);
    EXPECT_STREQ(Local(nLocal).c_str(), Gf_GetTradeText(first.m_szLocalNo));
    EXPECT_STREQ("800002", Gf_GetTradeText(second.m_szCustomer));
    EXPECT_EQ(6u, second.m_dwVolume);
    EXPECT_STREQ(Local(nLocal + 1).c_str(), Gf_GetTradeText(second.m_szLocalNo));
    // Never tried, it is stored as a sent one would go out: no check value, the program tag.
    EXPECT_EQ(0u, second.m_dwCheckValue);
    EXPECT_STREQ(TRADE_PROGRAM_TAG, Gf_GetTradeText(second.m_szProgram));
    // Both numbers stay used, since the stored orders carry them and must not share them with
    // later ones.
    EXPECT_EQ(nLocal + 2, g_NextLocalOrderNo);
    EXPECT_TRUE(m_sim.Lines("RECV type=52 ").empty());
}

// A batch first has every member's order checked and only then sends them. The second half runs
// through the refusals and shows at the end that none of them caused a check or an order.
TEST_F(OrderPageTest, BatchSendChecksThenSends)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // This member sits in the first group and must not get an order: "*2" picks the second group
    // only.
    AddMember(0, "800005", 1);
    AddMember(1, "800001", 1);
    AddMember(1, "800002", 2);
    const int nLocal = g_NextLocalOrderNo;
    Fill("*2", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    ASSERT_TRUE(PumpUntil([&] { return Bodies(52).size() == 2; })) << ::testing::PrintToString(BoxTexts());
    const auto checks = m_sim.Lines("CHECK ");
    ASSERT_EQ(2u, checks.size());
    EXPECT_EQ("800001", tradetest::Field(checks[0], "customer"));
    EXPECT_EQ("1", tradetest::Field(checks[0], "value"));
    EXPECT_EQ("3", tradetest::Field(checks[0], "volume"));
    EXPECT_EQ("47", tradetest::Field(checks[0], "lead"));
    // The check values are serial numbers handed out per member, 1 and 2, so the next free one is
    // 3 after this batch.
    EXPECT_EQ("2", tradetest::Field(checks[1], "value"));
    EXPECT_EQ("6", tradetest::Field(checks[1], "volume"));
    const BYTE byFlags = TRADE_ORDER_BUY | TRADE_ORDER_OPEN;
    // Batch orders go out with an empty trade code, which is why Fill is given none.
    EXPECT_EQ(OrderImage("80001234", "800001", "IF2406", 3, "3500", Local(nLocal).c_str(), 'n', byFlags, ""),
              Bodies(52)[0]);
    EXPECT_EQ(OrderImage("80001234", "800002", "IF2406", 6, "3500", Local(nLocal + 1).c_str(), 'n', byFlags, ""),
              Bodies(52)[1]);
    EXPECT_EQ(nLocal + 2, g_NextLocalOrderNo);
    EXPECT_EQ(3, g_BatchSerialNo);
    EXPECT_EQ(2, Page().m_batchOrders.GetCount());
    EXPECT_EQ(2u, LogCount("委托发送--批量 "));

    // Refusals before anything is checked.
    const struct
    {
        const char* pszCustomer;
        const char* pszLots;
        std::string strBox;
    } refusals[] = {
        {"*2", "10", "下单数量不能均分，应该为 3 的倍数！"},
        {"*3", "9", "您没有设定这么多批量组，请重新指定"},
        {"*0", "9", "批量组无效"},
        {"*x", "9", "批量组无效"},
    };
    // The shares of group 2 add up to 3, and 10 leaves a remainder of 1, so the message names 3 as
    // the divisor. "*3" lies beyond the two groups, and "*0" and "*x" are no group numbers at all.
    for (const auto& r : refusals)
    {
        m_recorder.m_boxes.clear();
        Fill(r.pszCustomer, "IF2406", 0, 0, 0, r.pszLots, "3500", nullptr);
        Command(IDC_ORDER_SEND);
        EXPECT_EQ(std::vector<std::string>{r.strBox}, BoxTexts()) << r.pszCustomer;
    }
    // "*" with two groups asks for one; cancelled, nothing happens.
    m_recorder.m_boxes.clear();
    m_recorder.m_dialogs.clear();
    Fill("*", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    // The recorder notes the picker and, with no handler installed, it ends without a choice. No
    // message box may follow.
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_TRUE(BoxTexts().empty());
    // Shares adding up to 0 divide nothing.
    m_recorder.m_boxes.clear();
    // Index 2 makes a third group, so "*3" now exists. Its only share is 0, and the quantity must
    // be refused before it is divided by that sum.
    AddMember(2, "800003", 0);
    Fill("*3", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    EXPECT_EQ(std::vector<std::string>{"批量组无效"}, BoxTexts());
    // Without the right letter.
    m_recorder.m_boxes.clear();
    const CString strRights = g_Rights;
    // The rights are replaced only for this click and restored at once, so the checks that follow
    // run with the normal ones.
    g_Rights = "AC";
    Fill("*2", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    g_Rights = strRights;
    EXPECT_EQ(std::vector<std::string>{"你没有批量下单的权限！"}, BoxTexts());
    testsupport::PumpFor(100);
    // Still the two checks and two orders of the first batch, counted after time for late ones.
    EXPECT_EQ(2u, m_sim.Lines("CHECK ").size());
    EXPECT_EQ(2u, Bodies(52).size());
}

// The simulator refuses checks above 4 lots, which lets the first member pass and the second fail.
TEST_F(OrderPageTest, BatchWithOneGroupAndARefusedCheck)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\n", "--check-limit 4"));
    // No group: refused.
    m_recorder.m_dialogs.clear();
    Fill("*", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    EXPECT_EQ(std::vector<std::string>{"你没有设置批量下单！"}, BoxTexts());
    // A group saved through the link comes back with the group answer. One
    // group is taken for "*" without asking; its second member's check is
    // refused, so nothing is sent.
    for (const auto& m : {std::make_pair("800001", 1), std::make_pair("800002", 2)})
    {
        BatchGroupMember member;
        memset(&member, 0, sizeof(member));
        Gf_SetTradeText(member.m_szTrader, "80001234");
        Gf_SetTradeText(member.m_szCustomer, m.first);
        member.m_wPriority = (WORD)m.second;
        member.m_wLots = (WORD)m.second;
        g_BatchSaveList.AddTail(member);
    }
    ASSERT_TRUE(g_TradeSession.SaveBatchGroups(0));
    // The list used for saving is emptied first, so the group awaited below can only come from the
    // server's answer.
    g_BatchSaveList.RemoveAll();
    ASSERT_TRUE(
        PumpUntil([] { return g_BatchGroupList.GetCount() == 1 && g_BatchGroupList.GetGroup(0)->GetCount() == 2; }));
    m_recorder.m_boxes.clear();
    Fill("*", "IF2406", 0, 0, 0, "9", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
    // 9 lots make 3 and 6. The 3 is within the limit and the 6 is not, so both members are
    // checked, and the one refusal holds back the whole batch.
    EXPECT_EQ(2u, m_sim.Lines("CHECK ").size());
    EXPECT_TRUE(HasBox("客户 800002 的委托单校验错！")) << ::testing::PrintToString(BoxTexts());
    testsupport::PumpFor(200);
    EXPECT_TRUE(Bodies(52).empty());
    // The orders were built before the checks, so both are still in the page's list although
    // nothing was sent. The next batch must not send them along.
    EXPECT_EQ(2, Page().m_batchOrders.GetCount());
    // Quantities within the limit pass the checks and go out.
    Fill("*", "IF2406", 0, 0, 0, "3", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    // 3 lots make 1 and 2, both within the limit. Exactly two orders also shows that the refused
    // batch left nothing to go out.
    ASSERT_TRUE(PumpUntil([&] { return Bodies(52).size() == 2; })) << ::testing::PrintToString(BoxTexts());
}

// Storing is less strict than sending: quantity and price may be missing, but a trade code is
// needed unless the customer field names a batch group.
TEST_F(OrderPageTest, StoreKeepsTheOrderForLater)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const int nLocal = g_NextLocalOrderNo;
    Fill("800003", "cu2407", 1, 2, 1, "", "", "S800003");
    Command(IDC_ORDER_STORE);
    ASSERT_EQ(1, g_TodayOrderList.GetCount()) << ::testing::PrintToString(BoxTexts());
    const TradeOrder& stored = g_TodayOrderList.GetHead();
    EXPECT_STREQ("800003", Gf_GetTradeText(stored.m_szCustomer));
    EXPECT_STREQ("cu2407", Gf_GetTradeText(stored.m_szContract));
    EXPECT_STREQ("S800003", Gf_GetTradeText(stored.m_szTradeCode));
    EXPECT_STREQ(Local(nLocal).c_str(), Gf_GetTradeText(stored.m_szLocalNo));
    EXPECT_EQ('n', stored.m_byStatus);
    // Item 1 is a sell and item 2 a plain close, neither of which has a bit, so only the hedge bit
    // is left.
    EXPECT_EQ(TRADE_ORDER_HEDGE, stored.m_byFlags);
    EXPECT_EQ(0u, stored.m_dwVolume); // completed when it is sent
    EXPECT_EQ(nLocal + 1, g_NextLocalOrderNo);
    EXPECT_STREQ("预埋成功", HintText());
    // The empty quantity is logged as 0, and the empty price leaves the line ending in a comma.
    EXPECT_EQ("委托预埋 800003,cu2407," + std::string(ORDER_TEXT_SELL) + ",0,平仓,", LastLog("委托预埋 "));
    // Trader mode: the form is cleared.
    EXPECT_STREQ("", Text(IDC_ORDER_CUSTOMER));
    EXPECT_STREQ("", Text(IDC_ORDER_CONTRACT));
    EXPECT_EQ(Ctrl(IDC_ORDER_CUSTOMER), ::GetFocus());
    // A batch reference is stored without trade code; another customer needs one.
    Fill("*1", "cu2407", 0, 0, 0, "4", "68000", nullptr);
    Command(IDC_ORDER_STORE);
    // This test adds no batch groups, yet "*1" is accepted: a stored reference does not need its
    // group at this point.
    EXPECT_EQ(2, g_TodayOrderList.GetCount());
    m_recorder.m_boxes.clear();
    Fill("800003", "cu2407", 0, 0, 0, "4", "68000", nullptr);
    Command(IDC_ORDER_STORE);
    EXPECT_EQ(std::vector<std::string>{"客户交易编码不存在"}, BoxTexts());
    EXPECT_EQ(2, g_TodayOrderList.GetCount());
    testsupport::PumpFor(100);
    EXPECT_TRUE(Bodies(52).empty());
}

// A record filled elsewhere is sent by the page as it stands, without using the form, and the
// result is reported in a notice window instead of a message box.
TEST_F(OrderPageTest, HandOverSendsOneOrderWithANotice)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct
    {
        const char* pszOpenClose;
        const char* pszBuySell;
        const char* pszHedge;
        BYTE byFlags;
        const char* pszWord;
    } cases[] = {
        {"1", "0", "0", TRADE_ORDER_BUY, "平仓"},
        {"2", "1", "1", TRADE_ORDER_CLOSE_TODAY | TRADE_ORDER_HEDGE, "平今"},
        {"0", "0", "0", TRADE_ORDER_BUY | TRADE_ORDER_OPEN, "开仓"},
    };
    // The record numbers the open/close choice differently from the page's list: 0 opens, 1 closes
    // and 2 closes today, whereas the list has close today as item 1 and close as item 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWord);
        CmdRecord record;
        memset(&record, 0, sizeof(record));
        strcpy(record.m_szContract, "m2409");
        strcpy(record.m_szTradeCode, "D80001234");
        strcpy(record.m_szBuySell, c.pszBuySell);
        strcpy(record.m_szPrice, "3300");
        strcpy(record.m_szQuantity, "4");
        strcpy(record.m_szOpenClose, c.pszOpenClose);
        strcpy(record.m_szHedge, c.pszHedge);
        record.m_bSendAtOnce = 1;
        const size_t nBodies = Bodies(52).size();
        const int nLocal = g_NextLocalOrderNo;
        Page().SendOrder(record);
        ASSERT_TRUE(PumpUntil([&] { return Bodies(52).size() == nBodies + 1; }));
        // The own account is both trader and customer, and the status is 0, not the 'n' of a fresh
        // page.
        EXPECT_EQ(
            OrderImage("80001234", "80001234", "m2409", 4, "3300", Local(nLocal).c_str(), 0, c.byFlags, "D80001234"),
            Bodies(52).back());
        const std::string strLine = std::string("委托发送：80001234，m2409，") +
                                    (c.pszBuySell[0] == '0' ? "买" : ORDER_TEXT_SELL) + "，4，" + c.pszWord + "，3300";
        EXPECT_EQ(strLine, LastLog("委托发送："));
        const auto notices = Notices();
        // Notices of earlier rows may still be open, so the text is searched for among all of
        // them.
        EXPECT_NE(notices.end(), std::find(notices.begin(), notices.end(), strLine));
    }
    // A hand-over that does not go out says so.
    CmdRecord record;
    // The zeroed record leaves the fields not set below as empty strings.
    memset(&record, 0, sizeof(record));
    strcpy(record.m_szContract, "m2409");
    strcpy(record.m_szQuantity, "1");
    const int nLocal = g_NextLocalOrderNo;
    g_TradeSession.m_bLoggedIn = FALSE;
    Page().SendOrder(record);
    g_TradeSession.m_bLoggedIn = TRUE;
    EXPECT_EQ(nLocal, g_NextLocalOrderNo);
    const auto notices = Notices();
    // rfind with position 0 tests whether the text begins with the given words; anything after
    // them is left open.
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(),
                            [](const std::string& s) { return s.rfind(ORDER_TEXT_HANDOVER_FAILED, 0) == 0; }));
}

// Works the page that binds a digit to a variety code and name, from the display through a change
// to an emptied binding.
TEST_F(OrderPageTest, VarietyKeyPage)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\n", std::string(),
                                  "[Variety key]\r\n1=cu\r\n3=m\r\n[Variety name]\r\n1=沪铜\r\n3=豆粕\r\n"));
    Sheet()->SetActivePage(13);
    CKJJ& page = Sheet()->m_keysPage;
    ASSERT_NE(nullptr, page.m_hWnd);
    EXPECT_STREQ("设置快捷键", HintText());
    // One row per digit from 0 to 9, so the row index is the digit itself. A digit without a
    // binding still has its row, with empty columns.
    ASSERT_EQ(10, page.m_list.GetItemCount());
    EXPECT_STREQ("3", page.m_list.GetItemText(3, 0));
    EXPECT_STREQ("m", page.m_list.GetItemText(3, 1));
    EXPECT_STREQ("豆粕", page.m_list.GetItemText(3, 2));
    EXPECT_STREQ("", page.m_list.GetItemText(2, 1));

    // 确认 without a chosen row writes nothing and empties the edits.
    ::SetDlgItemTextW(page.m_hWnd, IDC_KJJ_CODE, L"zz");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KJJ_CONFIRM, BN_CLICKED), 0);
    // With no row chosen there is no digit to write to; a wrong default of row 0 would show up as
    // a key "0".
    EXPECT_FALSE(Gf_IniKeyExists("Variety key", "0"));
    EXPECT_STREQ("1=cu\r\n3=m",
                 "1=" + Gf_ReadIniString("Variety key", "1") + "\r\n3=" + Gf_ReadIniString("Variety key", "3"));
    CString strCode;
    page.GetDlgItemText(IDC_KJJ_CODE, strCode);
    EXPECT_STREQ("", strCode);

    // A double-click fills the edits from the row.
    NMITEMACTIVATE notify = {};
    // MFC takes the control's id from the window in hwndFrom and finds the handler by that id and
    // the code, so the message needs the real list handle.
    notify.hdr.hwndFrom = page.m_list.m_hWnd;
    notify.hdr.idFrom = IDC_KJJ_LIST;
    notify.hdr.code = NM_DBLCLK;
    // The handler takes the row from the notification, so no item has to be selected in the list.
    notify.iItem = 3;
    page.SendMessage(WM_NOTIFY, IDC_KJJ_LIST, (LPARAM)&notify);
    CString strDigit, strName;
    page.GetDlgItemText(IDC_KJJ_DIGIT, strDigit);
    page.GetDlgItemText(IDC_KJJ_CODE, strCode);
    page.GetDlgItemText(IDC_KJJ_NAME, strName);
    EXPECT_STREQ("3", strDigit);
    EXPECT_STREQ("m", strCode);
    EXPECT_STREQ("豆粕", strName);
    EXPECT_EQ(::GetDlgItem(page.m_hWnd, IDC_KJJ_CODE), ::GetFocus());

    // 确认 writes both sections and the row.
    page.SetDlgItemText(IDC_KJJ_CODE, "y");
    page.SetDlgItemText(IDC_KJJ_NAME, "豆油");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KJJ_CONFIRM, BN_CLICKED), 0);
    EXPECT_STREQ("y", Gf_ReadIniString("Variety key", "3"));
    EXPECT_STREQ("豆油", Gf_ReadIniString("Variety name", "3"));
    EXPECT_STREQ("y", page.m_list.GetItemText(3, 1));
    EXPECT_STREQ("豆油", page.m_list.GetItemText(3, 2));
    page.GetDlgItemText(IDC_KJJ_DIGIT, strDigit);
    // An empty digit edit shows that the page has let go of the row; the next change has to start
    // with a double-click again.
    EXPECT_STREQ("", strDigit);
    // An emptied binding is written as an empty value.
    page.SendMessage(WM_NOTIFY, IDC_KJJ_LIST, (LPARAM)&notify);
    page.SetDlgItemText(IDC_KJJ_CODE, "");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KJJ_CONFIRM, BN_CLICKED), 0);
    EXPECT_TRUE(Gf_IniKeyExists("Variety key", "3"));
    EXPECT_STREQ("", Gf_ReadIniString("Variety key", "3", "<none>"));

    // The list's place on the page.
    page.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 300));
    // The size was only announced by message; the window keeps its own. From 500 by 300 the list
    // must reach to 496 and 296, a margin of 4 at the right and bottom.
    CRect rc;
    page.m_list.GetWindowRect(&rc);
    page.ScreenToClient(&rc);
    EXPECT_EQ(CRect(160, 8, 496, 296), rc);
}

namespace
{
// Works the batch group picker: its lines, then the second line chosen.
std::vector<std::string> s_pickerLines;
// Runs in place of a user while the picker is open: it records what the list shows, chooses the
// second line and closes the dialog with OK.
BOOL PickSecondGroup(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*)
{
    CListBox* pList = (CListBox*)pDialog->GetDlgItem(IDC_BATCH_GROUP_LIST);
    s_pickerLines.clear();
    // The selection found at the start goes in first, ahead of the lines, so the test can check
    // both with one comparison.
    s_pickerLines.push_back(std::to_string(pList->GetCurSel()));
    for (int i = 0; i < pList->GetCount(); ++i)
    {
        CString str;
        pList->GetText(i, str);
        s_pickerLines.push_back((LPCTSTR)str);
    }
    pList->SetCurSel(1);
    ((CBatchGroupSelectDlg*)pDialog)->OnOK();
    *pnResult = IDOK;
    return TRUE;
}
}

// With more than one group, "*" opens the picker, and the line chosen there decides who gets the
// orders.
TEST_F(OrderPageTest, BatchGroupPickerChoosesTheGroup)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    AddMember(0, "800005", 4);
    AddMember(1, "800001", 1);
    AddMember(1, "800002", 2);
    m_recorder.m_pfnDialog = &PickSecondGroup;
    Fill("*", "IF2406", 0, 0, 0, "6", "3500", nullptr);
    Command(IDC_ORDER_SEND);
    m_recorder.m_pfnDialog = nullptr;
    // First line selected at the start; group number and lots.
    EXPECT_EQ((std::vector<std::string>{"0", "1      4", "2      3"}), s_pickerLines);
    ASSERT_TRUE(PumpUntil([&] { return Bodies(52).size() == 2; })) << ::testing::PrintToString(BoxTexts());
    const auto orders = m_sim.Lines("ORDER ");
    ASSERT_EQ(2u, orders.size());
    EXPECT_EQ("800001", tradetest::Field(orders[0], "customer"));
    // 6 lots over 3 shares make 2 per share, so the members get 2 and 4. The member of the first
    // group gets nothing.
    EXPECT_EQ("2", tradetest::Field(orders[0], "volume"));
    EXPECT_EQ("800002", tradetest::Field(orders[1], "customer"));
    EXPECT_EQ("4", tradetest::Field(orders[1], "volume"));
}

// With AutoFlushOrder set, coming back to the order page sends a query for the day's orders and
// locks the status button until the answer is in.
TEST_F(OrderPageTest, ActivationAsksForTheDaysOrders)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nAutoFlushOrder=1\r\n"));
    Sheet()->SetActivePage(2);
    // Counted after leaving the page, so queries from the start or from the other page do not
    // enter the comparison.
    const size_t nQueries = m_sim.Lines("RECV type=60 ").size();
    Sheet()->SetActivePage(0);
    EXPECT_STREQ("本页可以发出或预埋委托", HintText());
    // Checked before any message is pumped; afterwards the answer could already have enabled the
    // button again.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)));
    ASSERT_TRUE(PumpUntil([&] { return m_sim.Lines("RECV type=60 ").size() == nQueries + 1; }));
    // The answer enables the button again.
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowEnabled(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)); }));
}
