// The keyboard follows the page on screen. After an order sent with Enter on
// the send button, sent by a click on it, or refused by the server, every way
// of changing the page (F1 to F8, Ctrl+Tab, a click on a tab) leaves the
// focus inside the page shown; a hidden page takes no key, and a second order
// keyed after a round trip through another page goes out once, from the page
// on screen. Keys, characters and clicks go through the program's message loop.
#include "TraderUseFixture.h"

#include "CantrelIds.h"
#include "OrderPageIds.h"
#include "QOrderPage.h"

#include <string>
#include <vector>

using namespace cantreltest;
using testsupport::PumpUntil;

namespace
{
enum class SendBy
{
    Enter,
    Click,
};

class PageFocusTest : public TraderUseFixture
{
protected:
    void StartShown(const std::string& strSim = std::string())
    {
        // Error windows pop up on a refused order, as the options allow.
        ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nInfoPopup=1\r\nErrorInfo=1\r\nInfoWindowStay=1\r\n", strSim));
        Sheet()->ShowWindow(SW_SHOW);
        Sheet()->SetForegroundWindow();
        PumpLoop();
    }
    // A key with Ctrl held, as the keyboard state shows it to the program.
    static void PressWithControl(UINT nKey)
    {
        BYTE state[256];
        ::GetKeyboardState(state);
        const BYTE byOld = state[VK_CONTROL];
        state[VK_CONTROL] = 0x80;
        ::SetKeyboardState(state);
        HWND hFocus = ::GetFocus();
        ::PostMessage(hFocus, WM_KEYDOWN, nKey, 1);
        ::PostMessage(hFocus, WM_KEYUP, nKey, 0xC0000001);
        PumpLoop();
        ::GetKeyboardState(state);
        state[VK_CONTROL] = byOld;
        ::SetKeyboardState(state);
    }
    // A left click at a point of a window's client area.
    static void ClickAt(HWND hWnd, POINT pt)
    {
        const LPARAM lPoint = MAKELPARAM(pt.x, pt.y);
        ::PostMessage(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
        ::PostMessage(hWnd, WM_LBUTTONUP, 0, lPoint);
        PumpLoop();
    }
    static void ClickCentre(HWND hWnd)
    {
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        ClickAt(hWnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    void ClickTab(int nPage)
    {
        HWND hTab = Sheet()->GetTabControl()->m_hWnd;
        RECT rc = {};
        ASSERT_TRUE(::SendMessage(hTab, TCM_GETITEMRECT, nPage, (LPARAM)&rc));
        ClickAt(hTab, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    // The focus lies in the page on screen, which is the sheet's active page.
    ::testing::AssertionResult FocusOnShownPage() const
    {
        CPropertyPage* pActive = Sheet()->GetActivePage();
        if (pActive == nullptr || pActive->m_hWnd == nullptr || !::IsWindowVisible(pActive->m_hWnd))
            return ::testing::AssertionFailure() << "no active page on screen";
        HWND hFocus = ::GetFocus();
        for (int i = 0; i < Sheet()->GetPageCount(); ++i)
        {
            HWND hPage = Sheet()->GetPage(i)->m_hWnd;
            if (hPage != nullptr && i != Sheet()->GetActiveIndex() && ::IsWindowVisible(hPage))
                return ::testing::AssertionFailure() << "page " << i << " is on screen beside the active one";
        }
        if (hFocus == nullptr || !::IsChild(pActive->m_hWnd, hFocus))
        {
            wchar_t szClass[32] = {};
            if (hFocus != nullptr)
                ::GetClassNameW(hFocus, szClass, 32);
            const HWND hParent = hFocus != nullptr ? ::GetParent(hFocus) : nullptr;
            int nPageOfFocus = -1;
            for (int i = 0; i < Sheet()->GetPageCount(); ++i)
                if (Sheet()->GetPage(i)->m_hWnd != nullptr && hParent == Sheet()->GetPage(i)->m_hWnd)
                    nPageOfFocus = i;
            return ::testing::AssertionFailure()
                   << "focus " << (void*)hFocus << " (" << AfxWideToGbk(szClass).c_str() << " id "
                   << (hFocus != nullptr ? ::GetDlgCtrlID(hFocus) : 0) << ", on page " << nPageOfFocus
                   << ") is not in the shown page " << Sheet()->GetActiveIndex();
        }
        return ::testing::AssertionSuccess();
    }
    // An order keyed from the customer field: each field answered with its
    // keys and Enter, until the focus stands on the send button.
    void KeyOrder(const char* pszCustomer, const char* pszContract, const char* pszLots, const char* pszPrice)
    {
        ASSERT_EQ(OrderItem(IDC_ORDER_CUSTOMER), ::GetFocus())
            << "the order starts in the customer field, not in " << ::GetDlgCtrlID(::GetFocus());
        ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
        TypeKeys(pszCustomer);
        Press(VK_RETURN);
        ASSERT_EQ(OrderItem(IDC_ORDER_CONTRACT), ::GetFocus());
        ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
        TypeKeys(pszContract);
        Press(VK_RETURN);
        // The trade codes arrive; with one the focus moves on to the first field.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                PumpLoop();
                return ::GetFocus() == OrderItem(IDC_ORDER_BUY_SELL) || ::GetFocus() == OrderItem(IDC_ORDER_TRADE_CODE);
            }));
        if (::GetFocus() == OrderItem(IDC_ORDER_TRADE_CODE))
            Press(VK_RETURN);
        const char szBuy[2] = {g_OrderCodes[0], 0};
        const char szOpen[2] = {g_OrderCodes[2], 0};
        const char szSpeculation[2] = {g_OrderCodes[5], 0};
        const struct
        {
            int nField;
            const char* pszKeys;
        } fields[] = {{IDC_ORDER_BUY_SELL, szBuy},
                      {IDC_ORDER_QUANTITY, pszLots},
                      {IDC_ORDER_PRICE, pszPrice},
                      {IDC_ORDER_OPEN_CLOSE, szOpen},
                      {IDC_ORDER_HEDGE, szSpeculation}};
        for (const auto& field : fields)
        {
            ASSERT_EQ(OrderItem(field.nField), ::GetFocus()) << field.nField;
            if (field.nField == IDC_ORDER_QUANTITY || field.nField == IDC_ORDER_PRICE)
                ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
            TypeKeys(field.pszKeys);
            Press(VK_RETURN);
        }
        ASSERT_EQ(OrderItem(IDC_ORDER_SEND), ::GetFocus());
    }
    void SendKeyedOrder(SendBy by)
    {
        if (by == SendBy::Enter)
            Press(VK_RETURN);
        else
            ClickCentre(OrderItem(IDC_ORDER_SEND));
    }
    std::vector<std::string> Orders() const { return m_sim.Lines("ORDER "); }
    // Waits for the server's answer to the n-th order and lets the client show it.
    void AwaitAnswer(size_t nOrders)
    {
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                PumpLoop();
                return Orders().size() >= nOrders;
            }))
            << ::testing::PrintToString(Boxes());
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                PumpLoop();
                return HasLogPrefix("委托已发出 ") + (int)g_FailedOrderList.GetCount() >= (int)nOrders;
            },
            8000))
            << ::testing::PrintToString(LogLines());
        PumpLoop();
    }
    int HasLogPrefix(const std::string& strPrefix) const
    {
        int n = 0;
        for (const std::string& strLine : LogLines())
            if (strLine.compare(0, strPrefix.size(), strPrefix) == 0)
                n++;
        return n;
    }
};

struct SwitchCase
{
    const char* pszName;
    int nTarget; // the page the switch shows
    void (*pfnSwitch)(PageFocusTest* pTest, int nTarget);
};

class PageSwitchAfterSend : public PageFocusTest, public ::testing::WithParamInterface<std::tuple<SendBy, bool>>
{
public:
    static void ByFunctionKey(PageFocusTest*, int nTarget) { Press(VK_F1 + (UINT)nTarget); }
    static void ByControlTab(PageFocusTest*, int) { PressWithControl(VK_TAB); }
    static void ByTabClick(PageFocusTest* pTest, int nTarget) { static_cast<PageSwitchAfterSend*>(pTest)->ClickTab(nTarget); }
};

const SwitchCase SWITCHES[] = {
    {"F2", 1, &PageSwitchAfterSend::ByFunctionKey},      {"F3", 2, &PageSwitchAfterSend::ByFunctionKey},
    {"F4", 3, &PageSwitchAfterSend::ByFunctionKey},      {"F5", 4, &PageSwitchAfterSend::ByFunctionKey},
    {"F6", 5, &PageSwitchAfterSend::ByFunctionKey},      {"F7", 6, &PageSwitchAfterSend::ByFunctionKey},
    {"F8", 7, &PageSwitchAfterSend::ByFunctionKey},      {"Ctrl+Tab", 1, &PageSwitchAfterSend::ByControlTab},
    {"tab click", 2, &PageSwitchAfterSend::ByTabClick},  {"tab click", 4, &PageSwitchAfterSend::ByTabClick},
};

TEST_P(PageSwitchAfterSend, FocusFollowsThePageAndTheHiddenPageTakesNoKey)
{
    const SendBy by = std::get<0>(GetParam());
    const bool bRefused = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(StartShown("--refuse-customer 800002"));
    CCantrelDlg* pSheet = Sheet();
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    size_t nSent = 0;
    for (const SwitchCase& sw : SWITCHES)
    {
        SCOPED_TRACE(sw.pszName + std::string(" to page ") + std::to_string(sw.nTarget));
        ASSERT_NO_FATAL_FAILURE(KeyOrder(bRefused ? "800002" : "800001", "IF2406", "2", "3500"));
        SendKeyedOrder(by);
        ASSERT_NO_FATAL_FAILURE(AwaitAnswer(++nSent));
        ASSERT_EQ(0, pSheet->GetActiveIndex());
        EXPECT_TRUE(FocusOnShownPage());

        // Away from the order page: the focus goes with the page.
        sw.pfnSwitch(this, sw.nTarget);
        ASSERT_EQ(sw.nTarget, pSheet->GetActiveIndex());
        EXPECT_TRUE(FocusOnShownPage());
        // What is typed now does not reach the hidden order page.
        const CString strContract = Text(OrderItem(IDC_ORDER_CONTRACT));
        const CString strCustomer = Text(OrderItem(IDC_ORDER_CUSTOMER));
        TypeKeys("cu2407");
        Press(VK_RETURN);
        EXPECT_STREQ(strContract, Text(OrderItem(IDC_ORDER_CONTRACT)));
        EXPECT_STREQ(strCustomer, Text(OrderItem(IDC_ORDER_CUSTOMER)));
        EXPECT_EQ(sw.nTarget, pSheet->GetActiveIndex());
        EXPECT_TRUE(FocusOnShownPage());
        // F3 shows its page, F1 brings the order page back, each with the focus in it.
        Press(VK_F3);
        EXPECT_EQ(2, pSheet->GetActiveIndex());
        EXPECT_TRUE(FocusOnShownPage());
        Press(VK_F1);
        ASSERT_EQ(0, pSheet->GetActiveIndex());
        ASSERT_TRUE(FocusOnShownPage());
        EXPECT_EQ(nSent, Orders().size());
    }
}

std::string SendName(const ::testing::TestParamInfo<std::tuple<SendBy, bool>>& info)
{
    return std::string(std::get<0>(info.param) == SendBy::Enter ? "Enter" : "Click") +
           (std::get<1>(info.param) ? "Refused" : "Sent");
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfSending, PageSwitchAfterSend,
                         ::testing::Combine(::testing::Values(SendBy::Enter, SendBy::Click), ::testing::Bool()),
                         SendName);

// Two orders keyed one after the other with a look at another page in
// between: each goes out once, keyed on the page on screen.
TEST_F(PageFocusTest, TwoKeyedOrdersWithAPageSwitchBetween)
{
    ASSERT_NO_FATAL_FAILURE(StartShown());
    CCantrelDlg* pSheet = Sheet();
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    ASSERT_NO_FATAL_FAILURE(KeyOrder("800001", "IF2406", "2", "3500"));
    Press(VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(1));
    Press(VK_F2);
    ASSERT_EQ(1, pSheet->GetActiveIndex());
    ASSERT_TRUE(FocusOnShownPage());
    Press(VK_F1);
    ASSERT_EQ(0, pSheet->GetActiveIndex());
    ASSERT_TRUE(FocusOnShownPage());
    // The page shown again takes the next order from its first field.
    ASSERT_NO_FATAL_FAILURE(KeyOrder("800001", "cu2407", "1", "70000"));
    Press(VK_RETURN);
    ASSERT_NO_FATAL_FAILURE(AwaitAnswer(2));
    const std::vector<std::string> orders = Orders();
    ASSERT_EQ(2u, orders.size());
    EXPECT_EQ("IF2406", tradetest::Field(orders[0], "contract"));
    EXPECT_EQ("cu2407", tradetest::Field(orders[1], "contract"));
    EXPECT_EQ("1", tradetest::Field(orders[1], "volume"));
}
// The trader leaves the order page in the middle of an order, the contract
// typed but not confirmed: leaving the contract field asks for its trade
// codes, and the answer must not pull the focus back into the hidden page.
TEST_F(PageFocusTest, LeavingWithTheContractTypedKeepsTheFocusOnThePageShown)
{
    ASSERT_NO_FATAL_FAILURE(StartShown());
    CCantrelDlg* pSheet = Sheet();
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    for (const SwitchCase& sw : SWITCHES)
    {
        SCOPED_TRACE(sw.pszName + std::string(" to page ") + std::to_string(sw.nTarget));
        ASSERT_EQ(OrderItem(IDC_ORDER_CUSTOMER), ::GetFocus()) << ::GetDlgCtrlID(::GetFocus());
        ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
        TypeKeys("800001");
        Press(VK_RETURN);
        ASSERT_EQ(OrderItem(IDC_ORDER_CONTRACT), ::GetFocus());
        ::SendMessage(::GetFocus(), EM_SETSEL, 0, -1);
        TypeKeys("IF2406");
        const size_t nTradeCodeQueries = m_sim.Lines("RECV type=85 ").size();
        sw.pfnSwitch(this, sw.nTarget);
        // The trade codes were asked for on the way out; their answer is in.
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                PumpLoop();
                return m_sim.Lines("RECV type=85 ").size() > nTradeCodeQueries;
            }));
        testsupport::PumpFor(200);
        PumpLoop();
        ASSERT_EQ(sw.nTarget, pSheet->GetActiveIndex());
        EXPECT_TRUE(FocusOnShownPage());
        // F3 and F1 now select their pages: no hidden page takes them.
        Press(VK_F3);
        EXPECT_EQ(2, pSheet->GetActiveIndex());
        EXPECT_TRUE(FocusOnShownPage());
        Press(VK_F1);
        ASSERT_EQ(0, pSheet->GetActiveIndex());
        ASSERT_TRUE(FocusOnShownPage());
    }
    EXPECT_TRUE(Orders().empty());
}

// Keys that come for a window of a hidden page, whatever put the focus there,
// are handed to the page on screen.
TEST_F(PageFocusTest, KeysForAHiddenPageGoToThePageShown)
{
    ASSERT_NO_FATAL_FAILURE(StartShown());
    CCantrelDlg* pSheet = Sheet();
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    Press(VK_F7);
    ASSERT_EQ(6, pSheet->GetActiveIndex());
    // The focus is put into the hidden order page behind the sheet's back.
    ::SetFocus(OrderItem(IDC_ORDER_CONTRACT));
    const CString strContract = Text(OrderItem(IDC_ORDER_CONTRACT));
    TypeKeys("cu");
    // F1 selects the order page; a hidden page does not take it for its contract field.
    Press(VK_F1);
    EXPECT_EQ(0, pSheet->GetActiveIndex());
    EXPECT_TRUE(FocusOnShownPage());
    EXPECT_STREQ(strContract, Text(OrderItem(IDC_ORDER_CONTRACT)));
    // Characters alone too.
    Press(VK_F2);
    ASSERT_EQ(1, pSheet->GetActiveIndex());
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    TypeKeys("999");
    EXPECT_TRUE(FocusOnShownPage());
    EXPECT_STREQ("", Text(OrderItem(IDC_ORDER_CUSTOMER)));
}

} // namespace
