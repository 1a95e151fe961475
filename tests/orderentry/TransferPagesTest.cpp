// The fund transfer, transfer query and reserved-withdrawal pages in the
// real main sheet against the trading simulator: accounts and the
// withdrawable funds, the transfer request byte by byte, the amount and
// date checks, the rights, the self-service mode, the filters, and the
// state of a transfer kept apart from its receipt.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TransferIds.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace cantreltest;

namespace
{
const int PAGE_TRANSFER = 8;
const int PAGE_TRANSFER_QUERY = 9;
const int PAGE_RESERVED = 10;

std::string WindowText(HWND hWnd)
{
    CString str;
    CWnd::FromHandle(hWnd)->GetWindowText(str);
    return (LPCTSTR)str;
}

class TransferPagesTest : public SheetFixture
{
protected:
    void TearDown() override
    {
        // The start ends first, while the customer list still holds its rows. The list is global,
        // and rows left in it would reach the next test.
        EndStart();
        g_CustomerList.RemoveAll();
        SheetFixture::TearDown();
    }
    // Simulator and a trader's (or customer's) start with one login; the
    // customers 800001 and 800002 are the trader's.
    void Start(const std::string& strSim, const std::string& strConfig = "Client Mode=0\r\n")
    {
        // The login follows the configuration: with Client Mode=1 the customer 800001 logs in,
        // otherwise the trader 80001234.
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, strConfig + "YQZZWaitingTime=50\r\n", "",
                                           strConfig.find("Client Mode=1") != std::string::npos ? "800001" : "80001234"));
        Pump();
        // Whatever the login put in the list is replaced, so the tests work with exactly these two
        // customers.
        g_CustomerList.RemoveAll();
        for (const char* pszNumber : {"800001", "800002"})
        {
            TradeCustomer customer;
            // The memcpy below brings no terminator; the zeroed record supplies it and leaves the
            // other fields blank.
            memset(&customer, 0, sizeof(customer));
            memcpy(customer.m_szCustomer, pszNumber, strlen(pszNumber));
            g_CustomerList.AddTail(customer);
        }
    }
    static HWND Item(CWnd& dialog, int nID) { return ::GetDlgItem(dialog.m_hWnd, nID); }
    static std::string Text(CWnd& dialog, int nID) { return WindowText(Item(dialog, nID)); }
    static void SetText(CWnd& dialog, int nID, const char* pszText)
    {
        CWnd::FromHandle(Item(dialog, nID))->SetWindowText(pszText);
    }
    static bool Enabled(CWnd& dialog, int nID) { return ::IsWindowEnabled(Item(dialog, nID)) != FALSE; }
    // Gives the number of the focused control, or 0 when the focus is nowhere or outside this
    // dialog, so a comparison with a real control number fails in those cases.
    static int Focus(CWnd& dialog)
    {
        HWND hFocus = ::GetFocus();
        return hFocus != nullptr && ::GetParent(hFocus) == dialog.m_hWnd ? ::GetDlgCtrlID(hFocus) : 0;
    }
    // Enter in a control of a child dialog.
    static void Enter(CDialog& dialog, int nID)
    {
        ::SetFocus(Item(dialog, nID));
        // The command carries IDOK and no control, so the focus set just before is what tells the
        // dialog where Enter was pressed.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    static void Click(CWnd& dialog, int nID) { ::SendMessage(Item(dialog, nID), BM_CLICK, 0, 0); }
    static void ChooseKind(CWnd& dialog, int nID, int nIndex)
    {
        ::SendMessage(Item(dialog, nID), CB_SETCURSEL, nIndex, 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE to the parent, so the notification a user's choice
        // would cause is sent by hand.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(nID, CBN_SELCHANGE), (LPARAM)Item(dialog, nID));
    }
    // The args field of each matching simulator line, in log order: front() is the first request
    // of that kind and back() the latest.
    std::vector<std::string> Args(const char* pszPrefix) const
    {
        std::vector<std::string> args;
        for (const std::string& line : m_sim.Lines(pszPrefix))
            args.push_back(tradetest::Field(line, "args"));
        return args;
    }
    CYQZZDlg& Bank() { return Sheet()->m_transferPage.m_bankDlg; }
    CZQZZDlg& Securities() { return Sheet()->m_transferPage.m_securitiesDlg; }
    void OpenTransferPage()
    {
        Sheet()->SetActivePage(PAGE_TRANSFER);
        // Both dialogs have to exist even though one tab is shown, because the tests read the
        // hidden one too.
        ASSERT_NE(nullptr, Bank().m_hWnd);
        ASSERT_NE(nullptr, Securities().m_hWnd);
    }
    // Customer 800001 entered in the bank-futures dialog; its accounts answered.
    void EnterBankCustomer()
    {
        SetText(Bank(), IDC_YQZZ_CUSTOMER, "800001");
        Enter(Bank(), IDC_YQZZ_CUSTOMER);
        Pump();
    }

};

TEST_F(TransferPagesTest, OneAccountFillsTheFormAndAsksForTheWithdrawableFunds)
{
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts Z"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    // The sheet's status button carries the name of the tab in front.
    EXPECT_EQ("银期转帐", WindowText(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)));
    EXPECT_TRUE(Enabled(Bank(), IDC_YQZZ_CUSTOMER));
    EnterBankCustomer();
    EXPECT_EQ(1, Bank().m_list.GetItemCount());
    EXPECT_EQ("B", Text(Bank(), IDC_YQZZ_BANK_CODE));
    EXPECT_EQ("6222000011112222", Text(Bank(), IDC_YQZZ_BANK_ACCOUNT));
    // The withdrawable funds of that account, asked with 'z', land in the box.
    ASSERT_FALSE(m_sim.WaitForLines("LQUERY code=34 ", 1).empty());
    // Customer, bank code and the letter for the kind of funds, followed by empty fields.
    EXPECT_EQ("800001|B|z||||", Args("LQUERY code=34 ").front());
    ASSERT_TRUE(tradetest::PumpUntil([&] { return Text(Bank(), IDC_YQZZ_WITHDRAWABLE) == "123456.78"; }));
    // One answer fills the box in both dialogs, though the bank dialog alone asked.
    EXPECT_EQ("123456.78", Text(Securities(), IDC_ZQZZ_WITHDRAWABLE));
    // The securities dialog has no account of its kind.
    EXPECT_EQ(0, Securities().m_list.GetItemCount());
    // Enter in the amount passes the list to the send button.
    Enter(Bank(), IDC_YQZZ_AMOUNT);
    EXPECT_EQ(IDC_YQZZ_SEND, Focus(Bank()));
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
}

TEST_F(TransferPagesTest, BankAndSecuritiesRowsGoToTheirOwnDialogWithoutFilling)
{
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts ZQ"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    EnterBankCustomer();
    ASSERT_EQ(1, Bank().m_list.GetItemCount());
    ASSERT_EQ(1, Securities().m_list.GetItemCount());
    // Column 1 is the bank code and column 2 the bank name; the codes show that each row landed in
    // the dialog of its own kind.
    EXPECT_STREQ("B", Bank().m_list.GetItemText(0, 1));
    EXPECT_STREQ("S", Securities().m_list.GetItemText(0, 1));
    EXPECT_STREQ("国泰证券", Securities().m_list.GetItemText(0, 2));
    // Two rows came: neither dialog fills the form by itself.
    EXPECT_EQ("", Text(Bank(), IDC_YQZZ_BANK_CODE));
    EXPECT_EQ("", Text(Securities(), IDC_ZQZZ_BANK_CODE));
    // The funds are asked for one chosen account, and no account has been chosen here.
    EXPECT_TRUE(m_sim.Lines("LQUERY code=34 ").empty());
}

TEST_F(TransferPagesTest, TransferBodyAndTheStateKeptApartFromTheReceipt)
{
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts Z"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    EnterBankCustomer();
    SetText(Bank(), IDC_YQZZ_SOURCE_PW, "fund66");
    SetText(Bank(), IDC_YQZZ_BANK_PW, "bank88");
    SetText(Bank(), IDC_YQZZ_AMOUNT, "100.50");
    Click(Bank(), IDC_YQZZ_SEND);
    // The request: bank code, trader, customer, amount, both passwords, kind, account.
    const auto transfers = m_sim.WaitForLines("TRANSFER ", 1);
    // Stops the test before transfers[0] is read from an empty result.
    ASSERT_EQ(1u, transfers.size());
    // The whole body is compared, zeros included, so a stray byte between fields fails as well.
    // Each text starts at a fixed offset: the trader number takes bytes 15 to 22, 23 and 24 stay
    // zero, and the customer begins at 25.
    std::vector<BYTE> expected(169, 0);
    tradetest::PutText(expected, 14, "B");
    tradetest::PutText(expected, 15, "80001234");
    tradetest::PutText(expected, 25, "800001");
    tradetest::PutText(expected, 35, "100.50");
    tradetest::PutText(expected, 51, "fund66");
    tradetest::PutText(expected, 67, "bank88");
    // The kind was left at its default choice, which goes out as 01; the balance query in the next
    // test goes out as 05.
    tradetest::PutText(expected, 83, "01");
    tradetest::PutText(expected, 86, "6222000011112222");
    EXPECT_EQ(tradetest::Hex(expected), tradetest::Field(transfers[0], "body"));
    // The receipt's serial stays in the local box; the state query of that
    // serial fills the bank box.
    EXPECT_EQ("本地发送请求成功!流水号：YQ000000000001", Text(Bank(), IDC_YQZZ_LOCAL));
    // Nothing more is clicked after the send: the state query follows from the receipt by itself.
    ASSERT_FALSE(m_sim.WaitForLines("LQUERY code=3 ", 1).empty());
    ASSERT_TRUE(tradetest::PumpUntil([&] { return Text(Bank(), IDC_YQZZ_BANK_INFO).find("金额") == 0; }));
    // The result is the rest of the state row (the simulator's fields 11 to 13).
    EXPECT_EQ("金额：100.50,处理状态：处理成功,处理结果：转帐成功|0000|Z", Text(Bank(), IDC_YQZZ_BANK_INFO));
    // The state appears in the bank box of both dialogs. The local box is read again below because
    // the receipt must survive the state's arrival.
    EXPECT_EQ("金额：100.50,处理状态：处理成功,处理结果：转帐成功|0000|Z", Text(Securities(), IDC_ZQZZ_SEC_INFO));
    EXPECT_EQ("本地发送请求成功!流水号：YQ000000000001", Text(Bank(), IDC_YQZZ_LOCAL));
    // Amount and both passwords emptied, the focus back on the customer.
    EXPECT_EQ("", Text(Bank(), IDC_YQZZ_AMOUNT));
    EXPECT_EQ("", Text(Bank(), IDC_YQZZ_SOURCE_PW));
    EXPECT_EQ("", Text(Bank(), IDC_YQZZ_BANK_PW));
    // In trader mode the customer box is open, so the next transfer starts there; the self-service
    // test expects the kind box.
    EXPECT_EQ(IDC_YQZZ_CUSTOMER, Focus(Bank()));
}

TEST_F(TransferPagesTest, BalanceQuerySendsZeroAmountAndKind05)
{
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts Z"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    EnterBankCustomer();
    // Index 2 is the third entry of the drop-down list, the balance query. It moves no money, so
    // the amount is closed and goes out as 0.00 without having been typed.
    ChooseKind(Bank(), IDC_YQZZ_KIND, 2);
    EXPECT_FALSE(Enabled(Bank(), IDC_YQZZ_AMOUNT));
    SetText(Bank(), IDC_YQZZ_BANK_PW, "bank88");
    // Enter in the bank password of a balance query with one account: on to the list.
    Enter(Bank(), IDC_YQZZ_BANK_PW);
    EXPECT_EQ(IDC_YQZZ_SEND, Focus(Bank()));
    Click(Bank(), IDC_YQZZ_SEND);
    const auto transfers = m_sim.WaitForLines("TRANSFER ", 1);
    ASSERT_EQ(1u, transfers.size());
    EXPECT_EQ("0.00", tradetest::Field(transfers[0], "amount"));
    EXPECT_EQ("05", tradetest::Field(transfers[0], "kind"));
    // Going back to the first kind has to open the amount again, or the next transfer could not be
    // entered.
    ChooseKind(Bank(), IDC_YQZZ_KIND, 0);
    EXPECT_TRUE(Enabled(Bank(), IDC_YQZZ_AMOUNT));
}

TEST_F(TransferPagesTest, AmountAndAccountChecksStopTheSend)
{
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts Z"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    // No account chosen yet: the bank code is missing.
    SetText(Bank(), IDC_YQZZ_AMOUNT, "10");
    Click(Bank(), IDC_YQZZ_SEND);
    EXPECT_TRUE(HasBox("银行代码不能为空！"));
    EXPECT_EQ(IDC_YQZZ_LIST, Focus(Bank()));
    EnterBankCustomer();
    // Refused are an empty text, letters, a second point, zero in either spelling, three decimals,
    // a lone point and a minus sign. Up to two decimals pass, and so does a whole number.
    const struct
    {
        const char* pszAmount;
        const char* pszBox; // nullptr: sent
    } cases[] = {{"", "转账金额不能为空！"},
                 {"12a", "转账金额不能为0或者格式不对！"},
                 {"1.2.3", "转账金额不能为0或者格式不对！"},
                 {"0", "转账金额不能为0或者格式不对！"},
                 {"0.00", "转账金额不能为0或者格式不对！"},
                 {"1.234", "转账金额不能为0或者格式不对！"},
                 {".", "转账金额不能为0或者格式不对！"},
                 {"-5", "转账金额不能为0或者格式不对！"},
                 {"0.01", nullptr},
                 {"25.5", nullptr},
                 {"300", nullptr}};
    // The simulator's log keeps the earlier transfers, so the number expected grows with each one
    // sent: 1 after 0.01, 2 after 25.5 and 3 after 300.
    size_t nSent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszAmount);
        // Boxes of earlier cases are dropped, so a count of one belongs to this case alone.
        m_recorder.m_boxes.clear();
        SetText(Bank(), IDC_YQZZ_AMOUNT, c.pszAmount);
        // Entered anew in each round, since a sent transfer empties the password box.
        SetText(Bank(), IDC_YQZZ_BANK_PW, "bank88");
        Click(Bank(), IDC_YQZZ_SEND);
        if (c.pszBox != nullptr)
        {
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ(c.pszBox, Boxes()[0]);
            EXPECT_EQ(IDC_YQZZ_AMOUNT, Focus(Bank()));
            // Nothing cleared after a failed check.
            EXPECT_EQ(c.pszAmount, Text(Bank(), IDC_YQZZ_AMOUNT));
        }
        else
        {
            EXPECT_TRUE(Boxes().empty());
            ++nSent;
            const auto transfers = m_sim.WaitForLines("TRANSFER ", nSent);
            ASSERT_EQ(nSent, transfers.size());
            // The amount travels as typed: 25.5 is not padded to 25.50.
            EXPECT_EQ(c.pszAmount, tradetest::Field(transfers.back(), "amount"));
        }
    }
}

TEST_F(TransferPagesTest, RefusedAndUnsentTransfersSaySoInTheLocalBox)
{
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts Z --refuse-transfers bank-closed"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    EnterBankCustomer();
    SetText(Bank(), IDC_YQZZ_AMOUNT, "10");
    SetText(Bank(), IDC_YQZZ_BANK_PW, "bank88");
    Click(Bank(), IDC_YQZZ_SEND);
    // The server's reason for refusing stands in the local box as received, in place of a receipt.
    EXPECT_EQ("bank-closed", Text(Bank(), IDC_YQZZ_LOCAL));
    // Not logged in: nothing goes out, the box says so, the passwords are emptied.
    const int bLoggedIn = g_TradeSession.m_bLoggedIn;
    // Only the client's flag is cleared, while the simulator keeps running, so the unchanged
    // transfer count below shows that the client itself held the request back.
    g_TradeSession.m_bLoggedIn = 0;
    SetText(Bank(), IDC_YQZZ_AMOUNT, "10");
    SetText(Bank(), IDC_YQZZ_BANK_PW, "bank88");
    Click(Bank(), IDC_YQZZ_SEND);
    // Put back before the checks, so that the rest of the test and the ending of the start see the
    // session as it was.
    g_TradeSession.m_bLoggedIn = bLoggedIn;
    EXPECT_EQ("转帐请求没有发出或没有收到回执", Text(Bank(), IDC_YQZZ_LOCAL));
    EXPECT_EQ("", Text(Bank(), IDC_YQZZ_BANK_PW));
    // The one line is the refused transfer from above; the second click added none.
    EXPECT_EQ(1u, m_sim.Lines("TRANSFER ").size());
}

TEST_F(TransferPagesTest, RightsDecideWhichDialogWorks)
{
    // With these rights the bank-futures dialog is closed while the securities-futures dialog
    // works.
    ASSERT_NO_FATAL_FAILURE(Start("--rights ABQ"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    for (int nID : {IDC_YQZZ_CUSTOMER, IDC_YQZZ_KIND, IDC_YQZZ_SOURCE_PW, IDC_YQZZ_BANK_PW, IDC_YQZZ_AMOUNT,
                    IDC_YQZZ_LIST, IDC_YQZZ_SEND})
        EXPECT_FALSE(Enabled(Bank(), nID)) << nID;
    // Selecting the tab swaps which dialog is visible and changes the name on the status button
    // with it.
    Sheet()->m_transferPage.SelectTab(1);
    EXPECT_TRUE(::IsWindowVisible(Securities().m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(Bank().m_hWnd));
    EXPECT_EQ("证期转帐", WindowText(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)));
    EXPECT_TRUE(Enabled(Securities(), IDC_ZQZZ_CUSTOMER));
    EXPECT_TRUE(Enabled(Securities(), IDC_ZQZZ_SEND));
    // The source password's label follows the kind.
    EXPECT_EQ("证券密码", Text(Securities(), IDC_ZQZZ_SOURCE_LABEL));
    ChooseKind(Securities(), IDC_ZQZZ_KIND, 1);
    EXPECT_EQ("期货密码", Text(Securities(), IDC_ZQZZ_SOURCE_LABEL));
    // This kind still moves money, so its amount stays open, unlike the balance query of the bank
    // dialog.
    EXPECT_TRUE(Enabled(Securities(), IDC_ZQZZ_AMOUNT));
}

TEST_F(TransferPagesTest, SelfServiceUsesTheOwnAccountAndEscapeKeepsTheDialog)
{
    // Client Mode=1 also makes Start log in as customer 800001, so the form can be filled without
    // a customer being typed.
    ASSERT_NO_FATAL_FAILURE(Start("--bank-accounts Z", "Client Mode=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(OpenTransferPage());
    // Activation asked for the own accounts and filled the form.
    EXPECT_EQ("800001", Text(Bank(), IDC_YQZZ_CUSTOMER));
    EXPECT_FALSE(Enabled(Bank(), IDC_YQZZ_CUSTOMER));
    EXPECT_EQ("B", Text(Bank(), IDC_YQZZ_BANK_CODE));
    // Applying the rights once more must not open the customer box, which self-service keeps
    // closed whatever the rights allow.
    Bank().ApplyRights();
    EXPECT_FALSE(Enabled(Bank(), IDC_YQZZ_CUSTOMER));
    SetText(Bank(), IDC_YQZZ_AMOUNT, "10");
    SetText(Bank(), IDC_YQZZ_BANK_PW, "bank88");
    Click(Bank(), IDC_YQZZ_SEND);
    // The customer box is disabled and cannot take the focus, so it goes to the kind box after a
    // send.
    EXPECT_EQ(IDC_YQZZ_KIND, Focus(Bank()));
    // Escape is swallowed: the dialog stays.
    MSG msg = {};
    msg.hwnd = Item(Bank(), IDC_YQZZ_AMOUNT);
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(Bank().PreTranslateMessage(&msg));
    Pump();
    EXPECT_TRUE(::IsWindowVisible(Bank().m_hWnd));
}

// ---- Transfer queries ------------------------------------------------------------------------

class TransferQueryTest : public TransferPagesTest
{
protected:
    CYQZZQueryDlg& BankQuery() { return Sheet()->m_transferQueryPage.m_bankQueryDlg; }
    CZQZZQueryDlg& SecuritiesQuery() { return Sheet()->m_transferQueryPage.m_securitiesQueryDlg; }
    void Open()
    {
        Sheet()->SetActivePage(PAGE_TRANSFER_QUERY);
        ASSERT_NE(nullptr, BankQuery().m_hWnd);
    }
    // Runs a query from the dialog and waits for its answer.
    void Query(CTransferQueryDlg& dialog)
    {
        // Counted before the click, so that an answer to an earlier query is not taken for this
        // one.
        const size_t nBefore = m_sim.Lines("LQUERY code=5 ").size();
        Click(dialog, dialog.m_ids.nQuery);
        ASSERT_FALSE(m_sim.WaitForLines("LQUERY code=5 ", nBefore + 1).empty());
        // The bank list is watched whichever dialog asked, as one answer fills both. This suits a
        // first query: rows left from an earlier one would end the wait at once.
        ASSERT_TRUE(tradetest::PumpUntil([&] { return BankQuery().m_list.GetItemCount() > 0; }));
    }
};

TEST_F(TransferQueryTest, OneQueryFillsBothTabsByKindAndTheFiltersApplyWithoutAQuery)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(Open());
    // The inputs go into the securities tab although the bank tab's list is read as well, which
    // shows that the two tabs share one set of inputs.
    SetText(SecuritiesQuery(), IDC_ZQQ_START, "20240301");
    SetText(SecuritiesQuery(), IDC_ZQQ_END, "20240314");
    SetText(SecuritiesQuery(), IDC_ZQQ_CUSTOMER, "800001");
    ASSERT_NO_FATAL_FAILURE(Query(SecuritiesQuery()));
    // The first field stays empty; then come customer, start, end and the trader's own number,
    // which nobody typed.
    EXPECT_EQ("|800001|20240301|20240314|80001234||", Args("LQUERY code=5 ").back());
    // The other tab shows the same inputs.
    EXPECT_EQ("20240301", Text(BankQuery(), IDC_YQQ_START));
    EXPECT_EQ("800001", Text(BankQuery(), IDC_YQQ_CUSTOMER));
    // Bank-futures: kinds Z and T; securities-futures: kind Q.
    ASSERT_EQ(3, BankQuery().m_list.GetItemCount());
    EXPECT_STREQ("YQ000000000101", BankQuery().m_list.GetItemText(0, 0));
    EXPECT_STREQ("YQ000000000102", BankQuery().m_list.GetItemText(1, 0));
    // Five rows came in one answer: three go to the bank tab and two to the securities tab.
    ASSERT_EQ(2, SecuritiesQuery().m_list.GetItemCount());
    // The amount, trimmed and made nine characters.
    EXPECT_STREQ("   500.00", BankQuery().m_list.GetItemText(0, 8));
    EXPECT_STREQ("  1200.00", BankQuery().m_list.GetItemText(1, 8));
    // 500.00 has six characters and gets three spaces in front, while 123456789 already has nine
    // and is left alone.
    EXPECT_STREQ("123456789", SecuritiesQuery().m_list.GetItemText(1, 8));
    EXPECT_STREQ("结果", BankQuery().m_list.GetItemText(0, 10));
    // Filters work on the rows already received.
    const size_t nQueries = m_sim.Lines("LQUERY code=5 ").size();
    // The first click takes the finished transfer 101 away and leaves 102 and 105. Clicking the
    // failed filter then removes 102, and a second click on each brings all three back.
    Click(BankQuery(), IDC_YQQ_DONE);
    ASSERT_EQ(2, BankQuery().m_list.GetItemCount());
    EXPECT_STREQ("YQ000000000102", BankQuery().m_list.GetItemText(0, 0));
    // Any other state always shows.
    EXPECT_STREQ("YQ000000000105", BankQuery().m_list.GetItemText(1, 0));
    Click(BankQuery(), IDC_YQQ_FAILED);
    EXPECT_EQ(1, BankQuery().m_list.GetItemCount());
    Click(BankQuery(), IDC_YQQ_FAILED);
    Click(BankQuery(), IDC_YQQ_DONE);
    EXPECT_EQ(3, BankQuery().m_list.GetItemCount());
    // The filters of the securities tab work on its own list: one of its two rows goes.
    Click(SecuritiesQuery(), IDC_ZQQ_UNDONE);
    EXPECT_EQ(1, SecuritiesQuery().m_list.GetItemCount());
    // All the filter clicks together have sent no query.
    EXPECT_EQ(nQueries, m_sim.Lines("LQUERY code=5 ").size());
}

TEST_F(TransferQueryTest, DatesAreCheckedTrimmedBeforeTheQuery)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ASSERT_NO_FATAL_FAILURE(Open());
    // The checks run in the order of the table: start missing, start malformed, end missing, end
    // malformed, then start after end. Equal dates are allowed, and blanks and tabs around a date
    // are trimmed before it is judged and sent.
    const struct
    {
        const char* pszStart;
        const char* pszEnd;
        const char* pszBox; // nullptr: sent
        int nFocus;
        const char* pszSentDates;
    } cases[] = {
        {"", "20240314", "开始日期不能为空！", IDC_YQQ_START, nullptr},
        {"2024031", "20240314", "开始日期格式错误！应为YYYYMMDD", IDC_YQQ_START, nullptr},
        {"20240314", " \t ", "结束日期不能为空！", IDC_YQQ_END, nullptr},
        {"20240314", "202403140", "结束日期格式错误！应为YYYYMMDD", IDC_YQQ_END, nullptr},
        {"20240315", "20240314", "开始日期大于结束日期，请重新输入", IDC_YQQ_START, nullptr},
        {"20240314", "20240314", nullptr, 0, "20240314|20240314"},
        {" 20240310\t", "20240314 ", nullptr, 0, "20240310|20240314"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszStart) + "/" + c.pszEnd);
        m_recorder.m_boxes.clear();
        const size_t nBefore = m_sim.Lines("LQUERY code=5 ").size();
        SetText(BankQuery(), IDC_YQQ_START, c.pszStart);
        SetText(BankQuery(), IDC_YQQ_END, c.pszEnd);
        Click(BankQuery(), IDC_YQQ_QUERY);
        if (c.pszBox != nullptr)
        {
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ(c.pszBox, Boxes()[0]);
            EXPECT_EQ(c.nFocus, Focus(BankQuery()));
            // Gives a query sent by mistake time to reach the simulator; counting at once could
            // miss it.
            testsupport::PumpFor(50);
            EXPECT_EQ(nBefore, m_sim.Lines("LQUERY code=5 ").size());
        }
        else
        {
            EXPECT_TRUE(Boxes().empty());
            const auto lines = m_sim.WaitForLines("LQUERY code=5 ", nBefore + 1);
            ASSERT_EQ(nBefore + 1, lines.size());
            const std::string args = tradetest::Field(lines.back(), "args");
            // Both fields before the dates are empty here, so the text starts with two bars; the
            // dates follow at position 2 and take 8 + 1 + 8 = 17 characters.
            EXPECT_EQ(c.pszSentDates, args.substr(2, 17));
        }
    }
}

TEST_F(TransferQueryTest, SelfServiceAndRights)
{
    // Rights and self-service are tested together: the rights close the bank query, and the client
    // mode fixes the customer of the securities query.
    ASSERT_NO_FATAL_FAILURE(Start("--rights ABQ", "Client Mode=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ("查询银期转帐", WindowText(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)));
    EXPECT_FALSE(Enabled(BankQuery(), IDC_YQQ_QUERY));
    EXPECT_FALSE(Enabled(BankQuery(), IDC_YQQ_START));
    Sheet()->m_transferQueryPage.SelectTab(1);
    EXPECT_EQ("查询证期转帐", WindowText(::GetDlgItem(Sheet()->m_hWnd, CANTREL_STATUS_BUTTON)));
    EXPECT_TRUE(Enabled(SecuritiesQuery(), IDC_ZQQ_QUERY));
    EXPECT_EQ("800001", Text(SecuritiesQuery(), IDC_ZQQ_CUSTOMER));
    // The query itself is allowed, but only for the customer who logged in.
    EXPECT_FALSE(Enabled(SecuritiesQuery(), IDC_ZQQ_CUSTOMER));
}

// ---- Reserved withdrawals --------------------------------------------------------------------

class ReservedTest : public TransferPagesTest
{
protected:
    CYYCJApplyDlg& Apply() { return Sheet()->m_reservedPage.m_applyDlg; }
    CYYCJQueryDlg& QueryDlg() { return Sheet()->m_reservedPage.m_queryDlg; }
    void Open()
    {
        Sheet()->SetActivePage(PAGE_RESERVED);
        ASSERT_NE(nullptr, Apply().m_hWnd);
    }
    void WaitForRequests(int nRows)
    {
        // The requests arrive with the program's messages, so the wait has to pump them; on a
        // timeout the row count reached is printed.
        ASSERT_TRUE(tradetest::PumpUntil([&] { return Apply().m_requestList.GetItemCount() == nRows; }))
            << Apply().m_requestList.GetItemCount();
    }
};

TEST_F(ReservedTest, TraderModeDisablesTheRequestTab)
{
    ASSERT_NO_FATAL_FAILURE(Start("--rights ABCQY"));
    ASSERT_NO_FATAL_FAILURE(Open());
    // Every control of the request form is closed although the rights given are the same as in the
    // self-service tests, so it is the trader mode that decides.
    for (int nID : {IDC_YYA_CONFIRM, IDC_YYA_CANCEL, IDC_YYA_REFRESH, IDC_YYA_REFRESH_FUNDS, IDC_YYA_CUSTOMER,
                    IDC_YYA_AMOUNT, IDC_YYA_FUND_PW, IDC_YYA_BANK_LIST, IDC_YYA_REQUEST_LIST})
        EXPECT_FALSE(Enabled(Apply(), nID)) << nID;
    // In self-service, opening the page asks for the bank accounts with code 57; a trader's start
    // must not.
    EXPECT_TRUE(m_sim.Lines("LQUERY code=57 ").empty());
    // The query tab works, the customer edit open to the trader.
    Sheet()->m_reservedPage.SelectTab(1);
    EXPECT_TRUE(Enabled(QueryDlg(), IDC_YYQ_QUERY));
    EXPECT_TRUE(Enabled(QueryDlg(), IDC_YYQ_CUSTOMER));
    // The first two dates stop with a message; the last is valid once its blanks are trimmed.
    const struct
    {
        const char* pszDate;
        const char* pszBox;
    } dates[] = {{"  ", "查询日期不能为空！"}, {"2024031", "查询日期格式错误！应为YYYYMMDD"}, {" 20240314 ", nullptr}};
    for (const auto& d : dates)
    {
        m_recorder.m_boxes.clear();
        SetText(QueryDlg(), IDC_YYQ_DATE, d.pszDate);
        SetText(QueryDlg(), IDC_YYQ_CUSTOMER, "800002");
        Click(QueryDlg(), IDC_YYQ_QUERY);
        if (d.pszBox != nullptr)
        {
            ASSERT_EQ(1u, Boxes().size()) << d.pszDate;
            EXPECT_EQ(d.pszBox, Boxes()[0]);
            EXPECT_EQ(IDC_YYQ_DATE, Focus(QueryDlg()));
        }
    }
    ASSERT_FALSE(m_sim.WaitForLines("LQUERY code=56 ", 1).empty());
    // Three clicks, one query: the two refused dates sent nothing.
    EXPECT_EQ(1u, m_sim.Lines("LQUERY code=56 ").size());
    // The page has a single date, which is sent as both start and end.
    EXPECT_EQ("800002|20240314|20240314||||", Args("LQUERY code=56 ").back());
    // The box shows the trimmed date after the query.
    EXPECT_EQ("20240314", Text(QueryDlg(), IDC_YYQ_DATE));
    ASSERT_TRUE(tradetest::PumpUntil([&] { return QueryDlg().m_list.GetItemCount() == 3; }));
    // Columns from the fields: amount after the date and time.
    EXPECT_STREQ("R00001", QueryDlg().m_list.GetItemText(0, 0));
    EXPECT_STREQ("20240314", QueryDlg().m_list.GetItemText(0, 4));
    EXPECT_STREQ("1000.00", QueryDlg().m_list.GetItemText(0, 6));
    EXPECT_STREQ("客户申报", QueryDlg().m_list.GetItemText(0, 7));
}

TEST_F(ReservedTest, SelfServiceFilesAndWithdrawsRequests)
{
    ASSERT_NO_FATAL_FAILURE(Start("--rights ABCQY --reserved-banks 1", "Client Mode=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(Open());
    // Activation: the bank accounts (57) and today's requests (59).
    EXPECT_EQ(1u, m_sim.Lines("LQUERY code=57 ").size());
    ASSERT_FALSE(m_sim.WaitForLines("LQUERY code=59 ", 1).empty());
    EXPECT_EQ("800001", Text(Apply(), IDC_YYA_CUSTOMER));
    EXPECT_FALSE(Enabled(Apply(), IDC_YYA_CUSTOMER));
    // One account: filled, and its withdrawable funds asked with 'y'.
    EXPECT_EQ("B", Text(Apply(), IDC_YYA_BANK_CODE));
    EXPECT_EQ("6222000011112222", Text(Apply(), IDC_YYA_BANK_ACCOUNT));
    ASSERT_FALSE(m_sim.WaitForLines("LQUERY code=34 ", 1).empty());
    EXPECT_EQ("800001|B|y||||", Args("LQUERY code=34 ").front());
    // The simulator starts with three requests; the row counts and indexes below build on that.
    ASSERT_NO_FATAL_FAILURE(WaitForRequests(3));

    // Amount checks before anything is sent.
    const struct
    {
        const char* pszAmount;
        const char* pszBox;
    } amounts[] = {{"", "转账金额不能为空！"},
                   {"0", "转账金额不能为0或者格式不对！"},
                   {".123", "转账金额不能为0或者格式不对！"},
                   {"1.234", "转账金额不能为0或者格式不对！"}};
    for (const auto& a : amounts)
    {
        m_recorder.m_boxes.clear();
        SetText(Apply(), IDC_YYA_AMOUNT, a.pszAmount);
        Click(Apply(), IDC_YYA_CONFIRM);
        ASSERT_EQ(1u, Boxes().size()) << a.pszAmount;
        EXPECT_EQ(a.pszBox, Boxes()[0]);
        // The type also holds the bits for the buttons, so the icon is masked out before
        // comparing.
        EXPECT_EQ(UINT(MB_ICONEXCLAMATION), m_recorder.m_boxes[0].m_nType & MB_ICONMASK);
        EXPECT_EQ(IDC_YYA_AMOUNT, Focus(Apply()));
    }
    // One check after the loop covers all four refusals: none of them reached the simulator.
    EXPECT_TRUE(m_sim.Lines("LQUERY code=58 ").empty());

    // 确认 sends 58 with the bank code, password, amount and account; the
    // answer's text is shown and the requests come again.
    m_recorder.m_boxes.clear();
    SetText(Apply(), IDC_YYA_AMOUNT, "250.50");
    SetText(Apply(), IDC_YYA_FUND_PW, "666666");
    Click(Apply(), IDC_YYA_CONFIRM);
    const auto applies = m_sim.WaitForLines("RESERVED apply", 1);
    ASSERT_EQ(1u, applies.size());
    EXPECT_EQ("B", tradetest::Field(applies[0], "bank"));
    EXPECT_EQ("666666", tradetest::Field(applies[0], "password"));
    EXPECT_EQ("250.50", tradetest::Field(applies[0], "amount"));
    EXPECT_EQ("6222000011112222", tradetest::Field(applies[0], "account"));
    // Amount and password are emptied once the request is out, and the focus goes to the password,
    // as the customer box is closed in self-service.
    EXPECT_EQ("", Text(Apply(), IDC_YYA_AMOUNT));
    EXPECT_EQ("", Text(Apply(), IDC_YYA_FUND_PW));
    EXPECT_EQ(IDC_YYA_FUND_PW, Focus(Apply()));
    // The fourth row comes with the repeated query for the requests, so seeing it also means that
    // the refresh took place.
    ASSERT_NO_FATAL_FAILURE(WaitForRequests(4));
    EXPECT_TRUE(HasBox("申请已受理"));
    // The server's acceptance is told with the information icon; the
    // refusals of the checks above kept the warning.
    for (const auto& box : m_recorder.m_boxes)
    {
        // The box is found by its text, since others may stand before it; the HasBox check above
        // makes sure there is one to find.
        if (std::string((LPCTSTR)box.m_strText) == "申请已受理")
        {
            EXPECT_EQ(UINT(MB_ICONINFORMATION), box.m_nType & MB_ICONMASK);
        }
    }
    // Row 3 is the new request, added after the three that were there, and column 4 is its amount.
    EXPECT_STREQ("250.50", Apply().m_requestList.GetItemText(3, 4));

    // 撤销: nothing selected, a state that does not allow it, then one that does.
    m_recorder.m_boxes.clear();
    Click(Apply(), IDC_YYA_CANCEL);
    EXPECT_EQ(std::vector<std::string>{"没有可以撤销的预约出金请求!"}, Boxes());
    m_recorder.m_boxes.clear();
    // Row 2 has already been paid out, so it is refused by its state and nothing is sent.
    Gf_SelectListRow(Apply().m_requestList, 2);
    Click(Apply(), IDC_YYA_CANCEL);
    EXPECT_EQ(std::vector<std::string>{"不允许撤销已出金状态的预约出金请求!"}, Boxes());
    EXPECT_TRUE(m_sim.Lines("RESERVED cancel").empty());
    // The refused row is deselected first, so that row 1 is the only one selected when the cancel
    // button is clicked again.
    Apply().m_requestList.SetItemState(2, 0, LVIS_SELECTED | LVIS_FOCUSED);
    Gf_SelectListRow(Apply().m_requestList, 1);
    Click(Apply(), IDC_YYA_CANCEL);
    const auto cancels = m_sim.WaitForLines("RESERVED cancel", 1);
    ASSERT_EQ(1u, cancels.size());
    // The serial comes from the selected row: the row at index 1 is R00002.
    EXPECT_EQ("R00002", tradetest::Field(cancels[0], "serial"));
    // A withdrawn request is not removed: the list keeps its four rows, and the state in column 5
    // of row 1 changes.
    ASSERT_TRUE(tradetest::PumpUntil(
        [&]
        {
            return Apply().m_requestList.GetItemCount() == 4 &&
                   std::string(Apply().m_requestList.GetItemText(1, 5)) == "客户撤销";
        }));
}

TEST_F(ReservedTest, EnterRulesAndTheActionsComeBackWithAccounts)
{
    // The simulator reports no bank account, which closes the actions even though the rights would
    // allow them.
    ASSERT_NO_FATAL_FAILURE(Start("--rights ABCQY --reserved-banks 0", "Client Mode=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(Open());
    // No account: the four actions are off; Enter in the amount says why.
    EXPECT_FALSE(Enabled(Apply(), IDC_YYA_CONFIRM));
    EXPECT_FALSE(Enabled(Apply(), IDC_YYA_REFRESH_FUNDS));
    m_recorder.m_boxes.clear();
    Enter(Apply(), IDC_YYA_AMOUNT);
    EXPECT_EQ(std::vector<std::string>{"没有对应的银行设置,无法完成预约出金操作!"}, Boxes());
    // An answer with two accounts gives them back; Enter in the amount selects
    // row 0 and moves to the list; Enter in the list fills the form.
    g_ReservedBankRows.RemoveAll();
    // The rows are put into the global list that FillBankList reads, in place of an answer. The
    // fields are customer, bank code, bank name, account and branch.
    g_ReservedBankRows.AddTail("800001|B|工商银行|6222000011112222|北京分行");
    g_ReservedBankRows.AddTail("800001|C|建设银行|6227000033334444|上海分行");
    Apply().FillBankList();
    EXPECT_TRUE(Enabled(Apply(), IDC_YYA_CONFIRM));
    EXPECT_TRUE(Enabled(Apply(), IDC_YYA_REFRESH_FUNDS));
    // With two accounts the choice is the user's, so the form stays empty, whereas a single
    // account fills it.
    EXPECT_EQ("", Text(Apply(), IDC_YYA_BANK_CODE));
    Enter(Apply(), IDC_YYA_AMOUNT);
    EXPECT_EQ(IDC_YYA_BANK_LIST, Focus(Apply()));
    // Row 0, selected by the Enter above, is let go so that the next Enter can only mean row 1.
    Apply().m_bankList.SetItemState(0, 0, LVIS_SELECTED);
    Gf_SelectListRow(Apply().m_bankList, 1);
    Enter(Apply(), IDC_YYA_BANK_LIST);
    EXPECT_EQ("C", Text(Apply(), IDC_YYA_BANK_CODE));
    EXPECT_EQ("6227000033334444", Text(Apply(), IDC_YYA_BANK_ACCOUNT));
    // With the account filled in, the focus moves on to the confirm button.
    EXPECT_EQ(IDC_YYA_CONFIRM, Focus(Apply()));
    // The rows were added by hand to a global list that this fixture's own TearDown does not name,
    // so they are taken out here.
    g_ReservedBankRows.RemoveAll();
}
} // namespace
