// The numeric amount edit, the amount rule of the transfers, and the
// single-page bank transfer and transfer query in a sheet of their own
// against the trading simulator.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "DigitEdit.h"
#include "PropertySheet.h"
#include "QYQZZPage.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TransferIds.h"
#include "YQZZPage.h"

#include <gtest/gtest.h>

using namespace cantreltest;

namespace
{
// The text is copied into the std::string before the CString goes, so the result may be kept. The
// window must exist, since the MFC call works on its handle.
std::string WindowText(HWND hWnd)
{
    CString str;
    CWnd::FromHandle(hWnd)->GetWindowText(str);
    return (LPCTSTR)str;
}

TEST(DigitEdit, CharactersAcceptedByTextAndSelection)
{
    CWnd host;
    // The host is a popup that is not shown; it only gives the child edit a parent window.
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 200, 60, nullptr, nullptr));
    CDigitEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 180, 20), &host, 1004));
    // The table below counts on this default, and the direct call of IsCharAccepted at the end of
    // the loop passes the same 2.
    EXPECT_EQ(2, edit.m_nDecimals);
    // Each row is a text, a selection from nStart up to but not including nEnd, and one character
    // typed over it. In "12.34" the selection 3-5 covers "34", so '5' leaves "12.5". With 4-5 the
    // result would be "12.35", still two decimals, yet the character is refused: the rule does not
    // look at the resulting text alone.
    const struct
    {
        const char* pszText;
        int nStart, nEnd;
        UINT nChar;
        const char* pszAfter; // the text after the character
    } cases[] = {
        {"-12", 0, 0, '5', "-12"},                                     // nothing in front of a leading minus
        {"-12", 0, 3, '+', "+"},                                       // the whole text selected: the sign replaces it
        {"-12", 3, 3, 8, "-1"},                                        // backspace always
        {"12.34", 5, 5, '5', "12.34"},                                 // two decimals: no third
        {"12.34", 3, 5, '5', "12.5"},                                  // over both decimals
        {"12.34", 3, 5, '.', "12.34"},                                 // the point stays outside the selection
        {"12.34", 4, 5, '5', "12.34"},                                 // over one decimal: refused
        {"12.3", 4, 4, '4', "12.34"},  {"12.34", 0, 0, '9', "912.34"}, // in front of the point
        {"1.5", 3, 3, '.', "1.5"},                                     // a second point
        {"1.5", 1, 3, '.', "1."},                                      // the point inside the selection
        {"12", 2, 2, '-', "12"},                                       // a sign only at the start
        {"+12", 0, 0, '-', "+12"},                                     // a second sign
        {"+12", 0, 1, '-', "-12"},                                     // the sign inside the selection
        {"12", 0, 0, '-', "-12"},      {"12", 2, 2, 'a', "12"},        {"12", 2, 2, ' ', "12"},
        {"12", 2, 2, '.', "12."},      {"", 0, 0, '.', "."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszText) + " " + std::to_string(c.nStart) + "-" + std::to_string(c.nEnd) + " " +
                     std::to_string(c.nChar));
        edit.SetWindowText(c.pszText);
        edit.SetSel(c.nStart, c.nEnd);
        // SendMessage returns only after the edit has handled the character, so the text can be
        // read at once.
        edit.SendMessage(WM_CHAR, c.nChar, 1);
        EXPECT_EQ(c.pszAfter, WindowText(edit.m_hWnd));
        // The static rule must agree with what the edit did: a changed text stands for an accepted
        // character. A new row must keep to that. Typing '2' over a selected '2' would be accepted
        // and leave the text the same, and this comparison would fail.
        EXPECT_EQ(std::string(c.pszAfter) != c.pszText || c.nChar == 8,
                  CDigitEdit::IsCharAccepted(c.nChar, c.pszText, c.nStart, c.nEnd, 2) != FALSE);
    }
    edit.DestroyWindow();
    host.DestroyWindow();
}

TEST(TransferAmount, AboveZeroWithAtMostTwoDecimals)
{
    // Digits on one side of the point are enough (".5", "5."), but a point alone is not an amount.
    // "0.00" has a legal form and fails for not being above zero, and " 1" fails because blanks
    // are not trimmed.
    const struct
    {
        const char* pszAmount;
        bool bAccepted;
    } cases[] = {{"100", true},   {"100.5", true},  {"0.01", true},  {".5", true},  {"5.", true},
                 {"", false},     {"0", false},     {"0.00", false}, {".", false},  {"1.2.3", false},
                 {".123", false}, {"1.234", false}, {"12a", false},  {"-1", false}, {" 1", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bAccepted, Gf_IsTransferAmount(c.pszAmount) != FALSE) << c.pszAmount;
}

// The two single pages in a sheet of their own, with the sheet's hint button.
class SinglePagesTest : public SheetFixture
{
protected:
    // The tests call this themselves instead of relying on SetUp, so each can pass its own strSim.
    // A failed ASSERT only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Start(const std::string& strSim)
    {
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, "Client Mode=0\r\nYQZZWaitingTime=20\r\n", "", "80001234", 2));
        m_pSheet = new CPropertySheet("转帐");
        // The order of adding gives the page numbers: the transfer page is 0 and the query page 1,
        // which the query test passes to SetActivePage.
        m_pSheet->AddPage(&m_transferPage);
        m_pSheet->AddPage(&m_queryPage);
        ASSERT_TRUE(m_pSheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU));
        // The button needs the sheet's window as its parent, so it comes after Create. OnSetActive
        // is then called by hand, so that the transfer page sets its hint with the button in
        // place.
        m_hint.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 200, 20), m_pSheet, 137);
        m_transferPage.OnSetActive();
    }
    void TearDown() override
    {
        // The pointer is still null when Start failed early. The sheet goes first because it
        // refers to the two pages, which are members and live until the fixture itself is
        // destroyed.
        if (m_pSheet != nullptr)
        {
            m_pSheet->DestroyWindow();
            delete m_pSheet;
        }
        EndStart();
        // Both lists are global, so rows left here would show up in the next test.
        g_BankAccountRows.RemoveAll();
        g_TransferRows.RemoveAll();
        SheetFixture::TearDown();
    }
    std::string Text(CWnd& page, int nID) const { return WindowText(::GetDlgItem(page.m_hWnd, nID)); }
    std::string Hint() const { return WindowText(m_hint.m_hWnd); }

    CPropertySheet* m_pSheet = nullptr;
    CYQZZPage m_transferPage;
    CQYQZZPage m_queryPage;
    CButton m_hint;
};

TEST_F(SinglePagesTest, BankTransferPageFillsFromOneAccountAndSends)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    EXPECT_EQ("银期转帐", Hint());
    EXPECT_EQ(3, m_transferPage.m_kind.GetCount());
    // The list is emptied first, so the item count below depends on this one row alone.
    g_BankAccountRows.RemoveAll();
    g_BankAccountRows.AddTail("800001|B|工商银行|6222000011112222|RMB|Z");
    m_transferPage.FillBankList();
    // With a single account the page takes it without a click: bank code and account number are
    // filled in and the fund query goes out.
    ASSERT_EQ(1, m_transferPage.m_list.GetItemCount());
    EXPECT_EQ("B", Text(m_transferPage, IDC_YQZZP_BANK_CODE));
    EXPECT_EQ("6222000011112222", Text(m_transferPage, IDC_YQZZP_BANK_ACCOUNT));
    // The request reaches the simulator's log some time after the call, so the test waits for the
    // line. The size is asserted before funds[0] is used.
    const auto funds = m_sim.WaitForLines("LQUERY code=34 ", 1);
    ASSERT_EQ(1u, funds.size());
    EXPECT_EQ("800001|B|z||||", tradetest::Field(funds[0], "args"));
    // The balance query turns the amount off; the transfer kinds on again.
    m_transferPage.m_kind.SetCurSel(2);
    // SetCurSel does not notify the parent, so the combo box's message is sent by hand to run the
    // page's handler.
    m_transferPage.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_YQZZP_KIND, CBN_SELENDOK),
                               (LPARAM)m_transferPage.m_kind.m_hWnd);
    EXPECT_FALSE(m_transferPage.m_amount.IsWindowEnabled());
    // Index 1 is also the kind used for the send below, where it goes out as "02".
    m_transferPage.m_kind.SetCurSel(1);
    m_transferPage.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_YQZZP_KIND, CBN_SELENDOK),
                               (LPARAM)m_transferPage.m_kind.m_hWnd);
    EXPECT_TRUE(m_transferPage.m_amount.IsWindowEnabled());
    // Send with the focus on the send button: kind "02", the fund password.
    m_transferPage.SetDlgItemText(IDC_YQZZP_CUSTOMER, "800001");
    m_transferPage.SetDlgItemText(IDC_YQZZP_FUND_PW, "fund66");
    m_transferPage.SetDlgItemText(IDC_YQZZP_BANK_PW, "bank88");
    m_transferPage.SetDlgItemText(IDC_YQZZP_AMOUNT, "12.50");
    ::SetFocus(::GetDlgItem(m_transferPage.m_hWnd, IDOK));
    // What OnOK does depends on the focus, so every call here is preceded by a SetFocus. The
    // amount goes out as typed, "12.50" and not "12.5".
    m_transferPage.OnOK();
    const auto transfers = m_sim.WaitForLines("TRANSFER ", 1);
    ASSERT_EQ(1u, transfers.size());
    EXPECT_EQ("02", tradetest::Field(transfers[0], "kind"));
    EXPECT_EQ("12.50", tradetest::Field(transfers[0], "amount"));
    EXPECT_EQ("B", tradetest::Field(transfers[0], "bank"));
    EXPECT_EQ("", Text(m_transferPage, IDC_YQZZP_FUND_PW));
    EXPECT_EQ("", Text(m_transferPage, IDC_YQZZP_AMOUNT));
    // The customer edit has the focus with its text selected.
    EXPECT_EQ(::GetDlgItem(m_transferPage.m_hWnd, IDC_YQZZP_CUSTOMER), ::GetFocus());
    // Without an account: the bank code is missing, nothing is sent.
    m_transferPage.SetDlgItemText(IDC_YQZZP_BANK_CODE, "");
    // The send above emptied the amount, so it is typed again. The fund password stays empty, and
    // the box about the bank code is expected all the same.
    m_transferPage.SetDlgItemText(IDC_YQZZP_AMOUNT, "5");
    ::SetFocus(::GetDlgItem(m_transferPage.m_hWnd, IDOK));
    m_transferPage.OnOK();
    EXPECT_TRUE(HasBox("银行代码不能为空！"));
    // With the bank code back in place, the check gets as far as the empty account number.
    m_transferPage.SetDlgItemText(IDC_YQZZP_BANK_CODE, "B");
    m_transferPage.SetDlgItemText(IDC_YQZZP_BANK_ACCOUNT, "");
    ::SetFocus(::GetDlgItem(m_transferPage.m_hWnd, IDOK));
    m_transferPage.OnOK();
    EXPECT_TRUE(HasBox("银行账号不能为空！"));
    EXPECT_EQ(::GetDlgItem(m_transferPage.m_hWnd, IDC_YQZZP_BANK_ACCOUNT), ::GetFocus());
    // A transfer sent by mistake gets 50 ms to reach the log before the count. The one line left
    // is the first, valid send.
    testsupport::PumpFor(50);
    EXPECT_EQ(1u, m_sim.Lines("TRANSFER ").size());
}

TEST_F(SinglePagesTest, BankTransferPageEnterAndRowRules)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    CYQZZPage& page = m_transferPage;
    g_CustomerList.RemoveAll();
    TradeCustomer customer = {};
    Gf_SetTradeText(customer.m_szCustomer, "800001");
    g_CustomerList.AddTail(customer);
    // Enter on an unknown customer: the box, the focus back with the whole text selected.
    page.SetDlgItemText(IDC_YQZZP_CUSTOMER, "999999");
    ::SetFocus(::GetDlgItem(page.m_hWnd, IDC_YQZZP_CUSTOMER));
    page.OnOK();
    EXPECT_TRUE(HasBox("客户不存在"));
    EXPECT_EQ(::GetDlgItem(page.m_hWnd, IDC_YQZZP_CUSTOMER), ::GetFocus());
    DWORD dwStart = 0, dwEnd = 0;
    // The selection 0 to 6 covers all six characters of "999999".
    page.SendDlgItemMessage(IDC_YQZZP_CUSTOMER, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    EXPECT_EQ(0u, dwStart);
    EXPECT_EQ(6u, dwEnd);
    // Two bank accounts of the customer (a securities one left out): none taken yet.
    g_BankAccountRows.RemoveAll();
    g_BankAccountRows.AddTail("800001|B|工商银行|6222|RMB|Z");
    g_BankAccountRows.AddTail("800001|C|建设银行|6227|RMB|T");
    g_BankAccountRows.AddTail("800001|S|证券|1|RMB|Q");
    // The customer edit was last given "999999", yet both accounts of 800001 are listed: the typed
    // customer does not filter the list.
    page.FillBankList();
    ASSERT_EQ(2, page.m_list.GetItemCount());
    EXPECT_STREQ("建设银行", page.m_list.GetItemText(1, 2));
    EXPECT_EQ("", Text(page, IDC_YQZZP_BANK_CODE));
    // A double click takes a row only when it is the typed customer's.
    auto doubleClick = [&](int nRow)
    {
        // This builds the notification a list control sends to its parent on a double click. iItem
        // counts from 0, so row 1 is bank C.
        NMITEMACTIVATE activate = {};
        activate.hdr.hwndFrom = page.m_list.m_hWnd;
        activate.hdr.idFrom = IDC_YQZZP_LIST;
        activate.hdr.code = NM_DBLCLK;
        activate.iItem = nRow;
        page.SendMessage(WM_NOTIFY, IDC_YQZZP_LIST, (LPARAM)&activate);
    };
    page.SetDlgItemText(IDC_YQZZP_CUSTOMER, "800002");
    doubleClick(1);
    EXPECT_EQ("", Text(page, IDC_YQZZP_BANK_CODE));
    page.SetDlgItemText(IDC_YQZZP_CUSTOMER, "800001");
    doubleClick(1);
    EXPECT_EQ("C", Text(page, IDC_YQZZP_BANK_CODE));
    EXPECT_EQ("6227", Text(page, IDC_YQZZP_BANK_ACCOUNT));
    const auto funds = m_sim.WaitForLines("LQUERY code=34 ", 1);
    // One line in all means that neither filling the list with two accounts nor the refused double
    // click sent a query. The third argument is "z" here too, although this row ends in T, so it
    // is not copied from the row.
    ASSERT_EQ(1u, funds.size());
    EXPECT_EQ("800001|C|z||||", tradetest::Field(funds[0], "args"));
    // TearDown does not empty the customer list, so the test does it.
    g_CustomerList.RemoveAll();
}

TEST_F(SinglePagesTest, QueryPageDatesAsTypedAndFiltersOnTheReceivedRows)
{
    ASSERT_NO_FATAL_FAILURE(Start(""));
    m_pSheet->SetActivePage(1);
    EXPECT_EQ("查询银期转帐", Hint());
    // Dates are taken untrimmed, so the leading blank of the first row is a format error. An empty
    // end date is allowed and leaves its argument empty. In the arguments the third field is the
    // start, the fourth the end and the fifth the account given in Start.
    const struct
    {
        const char* pszStart;
        const char* pszEnd;
        const char* pszBox; // nullptr: sent
        const char* pszArgs;
    } cases[] = {
        {" 20240314", "20240314", "开始日期格式错误！应为YYYYMMDD", nullptr},
        {"", "20240314", "开始日期不能为空！", nullptr},
        {"20240315", "20240314", "开始日期大于结束日期，请重新输入", nullptr},
        {"20240314", "2024031", "结束日期格式错误！应为YYYYMMDD", nullptr},
        {"20240314", "", nullptr, "||20240314||80001234||"},
        {"20240301", "20240314", nullptr, "||20240301|20240314|80001234||"},
    };
    // The log keeps the lines of earlier cases, so the expected number grows by one with each
    // query sent. Refused cases leave the loop before the increment; had one of them sent a query,
    // the next size check would fail.
    size_t nSent = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszStart) + "/" + c.pszEnd);
        // Boxes of earlier cases are dropped, so the one box asserted below belongs to this case.
        m_recorder.m_boxes.clear();
        m_queryPage.SetDlgItemText(IDC_QYQ_START, c.pszStart);
        m_queryPage.SetDlgItemText(IDC_QYQ_END, c.pszEnd);
        ::SetFocus(::GetDlgItem(m_queryPage.m_hWnd, IDOK));
        m_queryPage.OnOK();
        if (c.pszBox != nullptr)
        {
            ASSERT_EQ(1u, Boxes().size());
            EXPECT_EQ(c.pszBox, Boxes()[0]);
            continue;
        }
        EXPECT_TRUE(Boxes().empty());
        const auto lines = m_sim.WaitForLines("LQUERY code=5 ", ++nSent);
        ASSERT_EQ(nSent, lines.size());
        EXPECT_EQ(c.pszArgs, tradetest::Field(lines.back(), "args"));
    }
    // Enter elsewhere only moves the focus.
    ::SetFocus(::GetDlgItem(m_queryPage.m_hWnd, IDC_QYQ_SERIAL));
    m_queryPage.OnOK();
    EXPECT_NE(::GetDlgItem(m_queryPage.m_hWnd, IDC_QYQ_SERIAL), ::GetFocus());
    // The filter boxes rebuild the list from the rows already received.
    g_TransferRows.RemoveAll();
    // The row is split into columns 0 to 10, and the last one keeps the rest with its separators:
    // "100.00" is column 8, the state column 9 and "好|x|Z" column 10.
    g_TransferRows.AddTail("S1|800001|工商银行|6222|op|20240314|09:30|01|100.00|处理成功|好|x|Z");
    // The state has blanks around it, and the filter for failed transfers must still recognise it.
    g_TransferRows.AddTail("S2|800001|工商银行|6222|op|20240314|09:31|02|200.00| 处理失败 |差|y|Q");
    m_queryPage.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QYQ_DONE, BN_CLICKED),
                            (LPARAM)::GetDlgItem(m_queryPage.m_hWnd, IDC_QYQ_DONE));
    ASSERT_EQ(2, m_queryPage.m_list.GetItemCount());
    EXPECT_STREQ("好|x|Z", m_queryPage.m_list.GetItemText(0, 10));
    EXPECT_STREQ("200.00", m_queryPage.m_list.GetItemText(1, 8));
    // CheckDlgButton changes the box without notifying the page, so the click message follows, and
    // only after the new state is set.
    m_queryPage.CheckDlgButton(IDC_QYQ_FAILED, BST_UNCHECKED);
    m_queryPage.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QYQ_FAILED, BN_CLICKED),
                            (LPARAM)::GetDlgItem(m_queryPage.m_hWnd, IDC_QYQ_FAILED));
    ASSERT_EQ(1, m_queryPage.m_list.GetItemCount());
    EXPECT_STREQ("S1", m_queryPage.m_list.GetItemText(0, 0));
    m_queryPage.CheckDlgButton(IDC_QYQ_FAILED, BST_CHECKED);
    m_queryPage.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QYQ_FAILED, BN_CLICKED),
                            (LPARAM)::GetDlgItem(m_queryPage.m_hWnd, IDC_QYQ_FAILED));
    // The second row returns with no new query, so the filter only hid it and left g_TransferRows
    // whole.
    EXPECT_EQ(2, m_queryPage.m_list.GetItemCount());
}
} // namespace
