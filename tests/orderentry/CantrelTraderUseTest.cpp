// The started client as a trader uses it, keys through the message loop:
// every page shows the day's lists the first time it opens, a batch order
// right after the login, the whole order typed and sent with Enter, the
// sheet's keys inside the transfer dialogs, the default size, the title a
// server message sets, the menu reconnect's answers and title, the lists and
// the link box after an automatic re-login, and the cancel texts.
#include "TraderUseFixture.h"

#include "CantrelGlobals.h"
#include "CantrelIds.h"
#include "MessagePump.h"
#include "TextConvert.h"
#include "TradeDispatch.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"
#include "TransferIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

using namespace cantreltest;
using testsupport::PumpUntil;

namespace
{
using TraderUseTest = TraderUseFixture;

// ---- Pages filled the first time they open -------------------------------------------------------

TEST_F(TraderUseTest, EveryPageShowsTheDaysListsWhenFirstOpened)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nOrderDealed=1\r\nOrderDeleted=1\r\n"));
    CCantrelDlg* pSheet = Sheet();
    // Orders dealt while the query pages were never shown, then the
    // positions and funds the link fetched.
    SendOrder("IF2406", 2, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    SendOrder("IF2406", 1, TRADE_ORDER_OPEN);
    ASSERT_TRUE(PumpUntil([] { return g_OrderItemList.GetCount() == 2 && g_DealItemList.GetCount() >= 2; }));
    g_TradeSession.QueryPositions();
    g_TradeSession.QueryFunds();
    ASSERT_TRUE(PumpUntil([] { return !g_PositionRowList.IsEmpty() && !g_FundRowList.IsEmpty(); }));
    ASSERT_EQ(nullptr, pSheet->m_qOrderPage.m_hWnd);
    ASSERT_EQ(nullptr, pSheet->m_contractPage.m_hWnd);

    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    struct
    {
        UINT nKey;
        CTradeListPage* pPage;
        int (*pfnRows)();
    } const pages[] = {
        {VK_F2, &pSheet->m_qOrderPage, [] { return (int)g_OrderItemList.GetCount(); }},
        {VK_F3, &pSheet->m_dealPage, [] { return (int)g_DealItemList.GetCount(); }},
        {VK_F4, &pSheet->m_positionPage, [] { return (int)g_PositionRowList.GetCount(); }},
        {VK_F5, &pSheet->m_fundPage, [] { return (int)g_FundRowList.GetCount(); }},
        {VK_F6, &pSheet->m_contractPage, [] { return (int)g_ContractList.GetCount(); }},
    };
    for (const auto& page : pages)
    {
        Press(page.nKey);
        ASSERT_EQ(page.pPage, pSheet->GetActivePage()) << page.nKey;
        EXPECT_GT(page.pfnRows(), 0) << page.nKey;
        EXPECT_EQ(page.pfnRows(), page.pPage->GetList().GetItemCount()) << page.nKey;
    }
    // The contract page's double-click orders at once.
    CQContractPage& contracts = pSheet->m_contractPage;
    NMITEMACTIVATE activate = {};
    activate.hdr.hwndFrom = contracts.GetList().m_hWnd;
    activate.hdr.idFrom = TRADE_LIST_ID;
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = 1;
    contracts.SendMessage(WM_NOTIFY, TRADE_LIST_ID, (LPARAM)&activate);
    EXPECT_EQ(0, pSheet->GetActiveIndex());
    EXPECT_STREQ("cu2407", pSheet->m_orderPage.GetContractText());
}

// A double-click on a contract of the contract page, through the list's own
// mouse handling: the order page shows the contract and asks for its quote,
// as typing the contract does, and the quote box shows the answer.
TEST_F(TraderUseTest, ContractDoubleClickAsksForTheQuote)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    pSheet->ShowWindow(SW_SHOW);
    PumpLoop();
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    Press(VK_F6);
    ASSERT_EQ(5, pSheet->GetActiveIndex());
    CListCtrl& list = pSheet->m_contractPage.GetList();
    int nRow = -1;
    for (int i = 0; i < list.GetItemCount() && nRow < 0; ++i)
        if (list.GetItemText(i, 0) == "cu2407")
            nRow = i;
    ASSERT_GE(nRow, 0);
    CRect rcRow;
    ASSERT_TRUE(list.GetItemRect(nRow, &rcRow, LVIR_BOUNDS));
    const LPARAM lPoint = MAKELPARAM(rcRow.left + 10, rcRow.CenterPoint().y);
    ::PostMessage(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::PostMessage(list.m_hWnd, WM_LBUTTONUP, 0, lPoint);
    ::PostMessage(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, lPoint);
    ::PostMessage(list.m_hWnd, WM_LBUTTONUP, 0, lPoint);
    PumpLoop();
    ASSERT_EQ(0, pSheet->GetActiveIndex());
    EXPECT_STREQ("cu2407", Text(OrderItem(IDC_ORDER_CONTRACT)));
    // The answer fills the quote box: bid and ask around the contract's price.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            PumpLoop();
            return Text(OrderItem(IDC_ORDER_ASK_PRICE)) == "68001";
        }))
        << "quote requests: " << m_sim.Lines("QUOTE ").size();
    EXPECT_STREQ("67999", Text(OrderItem(IDC_ORDER_BID_PRICE)));
    EXPECT_STREQ("12", Text(OrderItem(IDC_ORDER_BID_VOLUME)));
    EXPECT_STREQ("34", Text(OrderItem(IDC_ORDER_ASK_VOLUME)));
    EXPECT_STREQ(" 行情：cu2407 ", Text(OrderItem(IDC_ORDER_QUOTE_BOX)));
    const std::vector<std::string> quotes = m_sim.Lines("QUOTE ");
    ASSERT_EQ(1u, quotes.size());
    EXPECT_EQ("cu2407", tradetest::Field(quotes[0], "contract"));
    // The contract page asks for no price: the price field stays as the trader left it.
    EXPECT_STREQ("", Text(OrderItem(IDC_ORDER_PRICE)));
}

TEST_F(TraderUseTest, BatchOrderRightAfterTheLogin)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\n", "--batch-group 800001,800002"));
    // The login asked for the trader's groups: the batch page was never opened.
    ASSERT_TRUE(PumpUntil([] { return g_BatchGroupList.GetCount() == 1; }));
    EXPECT_EQ(nullptr, Sheet()->m_batchPage.m_hWnd);
    EXPECT_EQ(2, g_BatchGroupList.GetGroup(0)->GetCount());
    COrderPage& page = Sheet()->m_orderPage;
    page.SetDlgItemText(IDC_ORDER_CUSTOMER, "*");
    page.SetContractText("IF2406");
    ::SendMessage(OrderItem(IDC_ORDER_BUY_SELL), CB_SETCURSEL, 0, 0);
    ::SendMessage(OrderItem(IDC_ORDER_OPEN_CLOSE), CB_SETCURSEL, 0, 0);
    ::SendMessage(OrderItem(IDC_ORDER_HEDGE), CB_SETCURSEL, 0, 0);
    page.SetDlgItemText(IDC_ORDER_QUANTITY, "2");
    page.SetDlgItemText(IDC_ORDER_PRICE, "3500");
    ::SendMessage(OrderItem(IDC_ORDER_SEND), BM_CLICK, 0, 0);
    EXPECT_FALSE(HasBox("你没有设置批量下单！"));
    ASSERT_TRUE(PumpUntil([&] { return Received(52) == 2; })) << ::testing::PrintToString(Boxes());
}

// ---- The keyboard through the message loop ---------------------------------------------------------

TEST_F(TraderUseTest, WholeOrderByKeysAndEnterOnTheSendButton)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ::SetFocus(OrderItem(IDC_ORDER_CUSTOMER));
    TypeKeys("800001");
    Press(VK_RETURN);
    ASSERT_EQ(OrderItem(IDC_ORDER_CONTRACT), ::GetFocus());
    TypeKeys("IF2406");
    Press(VK_RETURN);
    // The trade codes of the contract's exchange arrive and the first is chosen.
    ASSERT_TRUE(PumpUntil([&] { return Sheet()->m_orderPage.GetTradeCodeCount() > 0; }));
    ::SetFocus(OrderItem(IDC_ORDER_TRADE_CODE));
    Press(VK_RETURN);
    ASSERT_EQ(OrderItem(IDC_ORDER_BUY_SELL), ::GetFocus());
    // Each field answered with its key and Enter: buy, 2 lots, 3500, open, speculation.
    const struct
    {
        int nField;
        const char* pszKeys;
    } fields[] = {{IDC_ORDER_BUY_SELL, nullptr},
                  {IDC_ORDER_QUANTITY, "2"},
                  {IDC_ORDER_PRICE, "3500"},
                  {IDC_ORDER_OPEN_CLOSE, nullptr},
                  {IDC_ORDER_HEDGE, nullptr}};
    // The lists' entries begin with their key characters: buy, open, speculation.
    const char szBuy[2] = {g_OrderCodes[0], 0};
    const char szOpen[2] = {g_OrderCodes[2], 0};
    const char szSpeculation[2] = {g_OrderCodes[5], 0};
    for (const auto& field : fields)
    {
        ASSERT_EQ(OrderItem(field.nField), ::GetFocus()) << field.nField;
        if (field.pszKeys != nullptr)
        {
            ::SetWindowTextA(OrderItem(field.nField), "");
            TypeKeys(field.pszKeys);
        }
        else
        {
            TypeKeys(field.nField == IDC_ORDER_BUY_SELL ? szBuy
                                                         : (field.nField == IDC_ORDER_OPEN_CLOSE ? szOpen : szSpeculation));
        }
        Press(VK_RETURN);
    }
    // The last Enter lands on the send button; the next one sends.
    ASSERT_EQ(OrderItem(IDC_ORDER_SEND), ::GetFocus());
    Press(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Received(52) == 1; })) << ::testing::PrintToString(Boxes());
    const std::vector<std::string> orders = m_sim.Lines("ORDER ");
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ("800001", tradetest::Field(orders[0], "customer"));
    EXPECT_EQ("IF2406", tradetest::Field(orders[0], "contract"));
    EXPECT_EQ("2", tradetest::Field(orders[0], "volume"));
}

TEST_F(TraderUseTest, SheetKeysWorkInsideTheTransferDialogs)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    struct
    {
        int nPage;
        HWND (*pfnField)(CCantrelDlg*);
    } const dialogs[] = {
        {8, [](CCantrelDlg* p) { return ::GetDlgItem(p->m_transferPage.m_bankDlg.m_hWnd, IDC_YQZZ_AMOUNT); }},
        {9, [](CCantrelDlg* p) { return ::GetDlgItem(p->m_transferQueryPage.m_bankQueryDlg.m_hWnd, IDC_YQQ_QUERY); }},
        {10, [](CCantrelDlg* p) { return ::GetDlgItem(p->m_reservedPage.m_queryDlg.m_hWnd, IDC_YYQ_QUERY); }},
    };
    for (const auto& dialog : dialogs)
    {
        pSheet->SetActivePage(dialog.nPage);
        PumpLoop();
        HWND hField = dialog.pfnField(pSheet);
        ASSERT_NE(nullptr, hField) << dialog.nPage;
        ::SetFocus(hField);
        // F3 and Alt+5 select their pages, as anywhere on the sheet.
        Press(VK_F3);
        EXPECT_EQ(2, pSheet->GetActiveIndex()) << dialog.nPage;
        pSheet->SetActivePage(dialog.nPage);
        ::SetFocus(hField);
        Press('5', true);
        EXPECT_EQ(4, pSheet->GetActiveIndex()) << dialog.nPage;
    }
}

// ---- Window size -------------------------------------------------------------------------------------

// Every visible control of the order page lies whole inside the page.
void ExpectOrderPageWhole(CCantrelDlg* pSheet, const char* pszWhen)
{
    CRect rcPage;
    pSheet->m_orderPage.GetClientRect(&rcPage);
    for (HWND hChild = ::GetWindow(pSheet->m_orderPage.m_hWnd, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    {
        if (!::IsWindowVisible(hChild))
            continue;
        CRect rc;
        ::GetWindowRect(hChild, &rc);
        ::MapWindowPoints(nullptr, pSheet->m_orderPage.m_hWnd, (POINT*)&rc, 2);
        // A drop-down list counts with its closed height.
        wchar_t szClass[32] = {};
        ::GetClassNameW(hChild, szClass, 32);
        if (lstrcmpiW(szClass, L"ComboBox") == 0)
        {
            COMBOBOXINFO info = {sizeof(info)};
            if (::GetComboBoxInfo(hChild, &info))
                rc.bottom = rc.top + (info.rcItem.bottom + info.rcItem.top);
        }
        EXPECT_TRUE(rc.left >= 0 && rc.top >= 0 && rc.right <= rcPage.right && rc.bottom <= rcPage.bottom)
            << pszWhen << ": control " << ::GetDlgCtrlID(hChild) << " at " << rc.left << "," << rc.top << ","
            << rc.right << "," << rc.bottom << " in " << rcPage.right << "x" << rcPage.bottom;
    }
}

TEST_F(TraderUseTest, FirstStartAndDefaultSizeShowTheWholeOrderPage)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    // No stored rectangle: the first showing.
    pSheet->ShowWindow(SW_SHOW);
    PumpLoop();
    ExpectOrderPageWhole(pSheet, "first start");
    pSheet->SetWindowPos(nullptr, 20, 30, 900, 700, SWP_NOZORDER);
    pSheet->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_DEFAULT_SIZE, 0);
    PumpLoop();
    CRect rc;
    pSheet->GetWindowRect(&rc);
    EXPECT_EQ(CPoint(20, 30), rc.TopLeft());
    EXPECT_EQ(CSize(Gf_CantrelScreenSize(CANTREL_DEFAULT_WIDTH, TRUE), Gf_CantrelScreenSize(CANTREL_DEFAULT_HEIGHT)),
              rc.Size());
    ExpectOrderPageWhole(pSheet, "default size");
}

// ---- Titles and the menu reconnect -----------------------------------------------------------------

TEST_F(TraderUseTest, ServerMessageTitleKeepsTheProgramAndTheAccount)
{
    std::vector<BYTE> body(TRADE_MESSAGE_SIZE, 0);
    const char* pszSubject = "今晚系统维护";
    memcpy(body.data() + 34, pszSubject, strlen(pszSubject));
    // The message comes once the client asks for a quote.
    ASSERT_NO_FATAL_FAILURE(
        Start("Client Mode=0\r\n", "", "recv 76\nsend 12 result=1 body=" + tradetest::Hex(body) + "\n"));
    CCantrelDlg* pSheet = Sheet();
    // The first painting of the link has put the gateway into the title (it
    // does so once the link is up, whatever title a message set before).
    pSheet->ShowWindow(SW_SHOW);
    const CString strGatewayTitle = pSheet->GetTitleBase() + "[网关IP：127.0.0.1]";
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            PumpLoop();
            return Text(pSheet->m_hWnd) == strGatewayTitle;
        }))
        << Text(pSheet->m_hWnd).GetString();
    ASSERT_TRUE(g_TradeSession.QueryQuote("cu2407"));
    const std::string strTitle = std::string(g_AppTitle) + "--80001234交易员--" + pszSubject;
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            PumpLoop();
            return HasLog(strTitle);
        }))
        << ::testing::PrintToString(LogLines());
    EXPECT_STREQ(strTitle.c_str(), Text(pSheet->m_hWnd));
    // The link's painting keeps the message's title.
    pSheet->Invalidate();
    pSheet->UpdateWindow();
    EXPECT_STREQ(strTitle.c_str(), Text(pSheet->m_hWnd));
}

TEST_F(TraderUseTest, MenuReconnectEndsWithItsOwnAnswerAndTheGatewayTitle)
{
    // A customer: the transfer page asks for the own bank accounts.
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=1\r\n"));
    CCantrelDlg* pSheet = Sheet();
    // The transfer page asks for the bank accounts when it sets itself up.
    pSheet->SetActivePage(8);
    PumpLoop();
    const size_t nBankQueries = m_sim.Lines("LQUERY code=4 ").size();
    pSheet->SendMessage(WM_SYSCOMMAND, CANTREL_CMD_RECONNECT, 0);
    EXPECT_STREQ("重连成功", StatusText());
    // Whatever answers were still on their way have come.
    ASSERT_TRUE(PumpUntil([&] { return m_sim.Lines("LQUERY code=4 ").size() > nBankQueries; }));
    testsupport::PumpFor(300);
    EXPECT_STREQ("重连成功", StatusText());
    EXPECT_STREQ(pSheet->GetTitleBase() + "[网关IP：127.0.0.1]", Text(pSheet->m_hWnd));
}

// ---- The automatic re-login ---------------------------------------------------------------------------

TEST_F(TraderUseTest, ReloginRefreshesTheListsAndClosesTheLinkBox)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nOrderDealed=1\r\nOrderDeleted=1\r\n"));
    CCantrelDlg* pSheet = Sheet();
    SendOrder("IF2406", 2, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    ASSERT_TRUE(PumpUntil([] { return g_OrderItemList.GetCount() == 1; }));
    pSheet->SetActivePage(1);
    PumpLoop();
    // An order placed elsewhere while this client's link is down.
    const size_t nOrderQueries = Received(TRADE_QUERY_ORDERS);

    // The link drops: the real box comes up and the re-login runs under it.
    struct Watch
    {
        DWORD dwStart;
        DWORD dwLoggedIn;
        bool bBoxSeen;
        bool bStale;
    };
    static Watch s_watch;
    s_watch = Watch{::GetTickCount(), 0, false, false};
    auto findBox = []() -> HWND
    {
        HWND hFound = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hWnd, LPARAM lParam) -> BOOL
            {
                wchar_t szClass[16] = {};
                if (hWnd != AfxGetMainWnd()->m_hWnd && ::IsWindowVisible(hWnd) &&
                    ::GetClassNameW(hWnd, szClass, 16) != 0 && lstrcmpW(szClass, L"#32770") == 0)
                {
                    *reinterpret_cast<HWND*>(lParam) = hWnd;
                    return FALSE;
                }
                return TRUE;
            },
            (LPARAM)&hFound);
        return hFound;
    };
    static HWND (*s_pfnFindBox)() = findBox;
    const UINT_PTR nWatch = ::SetTimer(nullptr, 0, 50,
                                       [](HWND, UINT, UINT_PTR, DWORD)
                                       {
                                           HWND hBox = s_pfnFindBox();
                                           const DWORD dwNow = ::GetTickCount();
                                           if (hBox != nullptr)
                                               s_watch.bBoxSeen = true;
                                           if (g_TradeSession.m_bLoggedIn && s_watch.dwLoggedIn == 0)
                                               s_watch.dwLoggedIn = dwNow;
                                           const bool bLate = s_watch.dwLoggedIn != 0 &&
                                                              dwNow - s_watch.dwLoggedIn > 1500;
                                           if (hBox != nullptr && (bLate || dwNow - s_watch.dwStart > 12000))
                                           {
                                               s_watch.bStale = bLate;
                                               ::EndDialog(hBox, IDOK);
                                           }
                                       });
    IModalAnswerer* pAnswerer = AfxSetModalAnswerer(nullptr);
    g_TradeSession.OnClose(WSAECONNRESET);
    AfxSetModalAnswerer(pAnswerer);
    ::KillTimer(nullptr, nWatch);
    EXPECT_TRUE(s_watch.bBoxSeen);
    EXPECT_FALSE(s_watch.bStale) << "the link box stayed over the logged-in window";
    ASSERT_TRUE(PumpUntil([] { return g_TradeSession.m_bLoggedIn != 0; }, 8000));
    // The box closes once the login is through (within the time the watch above allows).
    EXPECT_TRUE(PumpUntil([&] { return findBox() == nullptr; }, 1500)) << "the link box stayed after the re-login";
    // The order page's lists are asked for again and refilled.
    ASSERT_TRUE(PumpUntil([&] { return Received(TRADE_QUERY_ORDERS) > nOrderQueries; }));
    EXPECT_TRUE(PumpUntil([&] { return pSheet->m_qOrderPage.GetList().GetItemCount() == 1; }));
}

// ---- Cancel texts ------------------------------------------------------------------------------------------

TEST_F(TraderUseTest, CancelTextsNameTheQuantityCancelled)
{
    ASSERT_NO_FATAL_FAILURE(Start("Client Mode=0\r\nOrderDealed=1\r\n", "--full-deal-limit 50"));
    SendOrder("IF2406", 80, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    // 50 dealt, 30 still open.
    ASSERT_TRUE(PumpUntil([] { return g_OrderItemList.GetCount() == 1 && g_OrderItemList.GetHead().m_byStatus == 'p'; }))
        << ::testing::PrintToString(m_sim.Lines("ORDER ")) << ::testing::PrintToString(Boxes());
    const TradeOrderItem item = g_OrderItemList.GetHead();
    TradeOrder cancel;
    Gf_MakeCancelOrder(g_OrderItemList.GetHead(), cancel);
    ASSERT_TRUE(g_TradeSession.SendCancel(cancel, 'G'));
    CString strCancelled;
    strCancelled.Format("撤单指令已发出: 委托号%u 客户号800001 合约IF2406 买 撤量30 开仓 价格3500", (unsigned)item.m_dwOrderNo);
    ASSERT_TRUE(PumpUntil([&] { return HasLog((LPCTSTR)strCancelled); })) << ::testing::PrintToString(LogLines());
    CString strReport;
    strReport.Format("撤单回报 %u,800001,IF2406,买,30,开仓", (unsigned)item.m_dwOrderNo);
    ASSERT_TRUE(PumpUntil([&] { return StatusText() == strReport; })) << (LPCTSTR)StatusText();
}
} // namespace

namespace
{
// ---- Every page laid out whole --------------------------------------------------------------------------

bool IsContainer(HWND hWnd)
{
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWnd, szClass, 32);
    if (lstrcmpW(szClass, L"#32770") == 0 || lstrcmpiW(szClass, L"SysTabControl32") == 0)
        return true;
    if (lstrcmpiW(szClass, L"Button") == 0)
        return (::GetWindowLongW(hWnd, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    if (lstrcmpiW(szClass, L"Static") == 0)
    {
        const LONG nType = ::GetWindowLongW(hWnd, GWL_STYLE) & SS_TYPEMASK;
        return nType == SS_ETCHEDFRAME || nType == SS_ETCHEDHORZ || nType == SS_ETCHEDVERT || nType == SS_BLACKFRAME ||
               nType == SS_GRAYFRAME || nType == SS_WHITEFRAME;
    }
    return false;
}

CRect RectIn(HWND hWnd, HWND hParent)
{
    CRect rc;
    ::GetWindowRect(hWnd, &rc);
    ::MapWindowPoints(nullptr, hParent, (POINT*)&rc, 2);
    wchar_t szClass[32] = {};
    ::GetClassNameW(hWnd, szClass, 32);
    // A drop-down list counts with its closed height.
    if (lstrcmpiW(szClass, L"ComboBox") == 0)
    {
        COMBOBOXINFO info = {sizeof(info)};
        if (::GetComboBoxInfo(hWnd, &info))
            rc.bottom = rc.top + info.rcItem.bottom + info.rcItem.top;
    }
    return rc;
}

// The visible controls of a dialog window: no two overlap, every label's text
// fits it; then the same inside the child dialogs it holds.
void ExpectWholeControls(HWND hDialog, const std::string& strWhere)
{
    std::vector<HWND> controls;
    for (HWND hChild = ::GetWindow(hDialog, GW_CHILD); hChild != nullptr; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        if (::IsWindowVisible(hChild))
            controls.push_back(hChild);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        wchar_t szClass[32] = {};
        ::GetClassNameW(controls[i], szClass, 32);
        if (lstrcmpW(szClass, L"#32770") == 0 || lstrcmpiW(szClass, L"SysTabControl32") == 0)
        {
            // The dialogs of a tab may be the tab control's children.
            ExpectWholeControls(controls[i], strWhere + "/" + std::to_string(::GetDlgCtrlID(controls[i])));
            if (lstrcmpW(szClass, L"#32770") == 0)
                continue;
        }
        if (IsContainer(controls[i]))
            continue;
        const CRect rcFirst = RectIn(controls[i], hDialog);
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            if (IsContainer(controls[j]))
                continue;
            CRect rcBoth;
            const CRect rcSecond = RectIn(controls[j], hDialog);
            // Controls edge to edge in dialog units may share a row or column of
            // pixels: each edge is rounded on its own.
            EXPECT_FALSE(rcBoth.IntersectRect(&rcFirst, &rcSecond) && rcBoth.Width() > 1 && rcBoth.Height() > 1)
                << strWhere << ": controls " << ::GetDlgCtrlID(controls[i]) << " and " << ::GetDlgCtrlID(controls[j])
                << " overlap";
        }
        if (lstrcmpiW(szClass, L"Static") != 0 || (::GetWindowLongW(controls[i], GWL_STYLE) & SS_TYPEMASK) > SS_RIGHT)
            continue;
        wchar_t szText[256] = {};
        if (::GetWindowTextW(controls[i], szText, 256) == 0)
            continue;
        CRect rcClient;
        ::GetClientRect(controls[i], &rcClient);
        HDC hDC = ::GetDC(controls[i]);
        HGDIOBJ hOld = ::SelectObject(hDC, (HFONT)::SendMessageW(controls[i], WM_GETFONT, 0, 0));
        CRect rcNeeded(0, 0, rcClient.Width(), 0);
        ::DrawTextW(hDC, szText, -1, &rcNeeded, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
        ::SelectObject(hDC, hOld);
        ::ReleaseDC(controls[i], hDC);
        EXPECT_TRUE(rcNeeded.Width() <= rcClient.Width() && rcNeeded.Height() <= rcClient.Height())
            << strWhere << ": label " << ::GetDlgCtrlID(controls[i]) << " needs " << rcNeeded.Width() << "x"
            << rcNeeded.Height() << ", has " << rcClient.Width() << "x" << rcClient.Height();
    }
}

TEST_F(TraderUseTest, EveryPageAtTheDefaultSizeShowsItsControlsWhole)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CCantrelDlg* pSheet = Sheet();
    pSheet->ShowWindow(SW_SHOW);
    PumpLoop();
    for (int i = 0; i < CANTREL_PAGE_COUNT; ++i)
    {
        pSheet->SetActivePage(i);
        PumpLoop();
        CPropertyPage* pPage = pSheet->GetPage(i);
        ASSERT_NE(nullptr, pPage->m_hWnd) << i;
        ExpectWholeControls(pPage->m_hWnd, "page " + std::to_string(i));
    }
}
} // namespace
