// The order field checks on the framework's data exchange, the contract
// look-ups and the variety key expansion, over a small customer and contract
// fixture.
#include "OrderChecks.h"

#include "ClientTestSupport.h"
#include "KJJ.h"
#include "ModalAnswerer.h"
#include "TradeLists.h"
#include "TradeSettings.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>

using namespace clienttest;

namespace
{
// Each test puts a field check into s_exchange, and Save or LoadLimit runs it through
// AfxRunDataExchange on an unshown parent window with an edit and a combo box. In the save
// direction a check accepts or refuses the typed text, and Save leaves the text in m_strValue. In
// the load direction it sets the edit's text limit. Message boxes go to a recorder, where LastBox
// finds the newest. The customer list, contract list, current contract and settings path are
// globals, so SetUp fills them and TearDown resets them for the next test.
const int EDIT_ID = 100;
const int COMBO_ID = 101;

// AfxRunDataExchange is handed the plain function RunExchange, which cannot carry captures, so the
// capturing lambda waits here. It holds references to locals of the test or helper that set it, so
// assign it anew before running an exchange from another scope.
std::function<void(CDataExchange*)> s_exchange;
void RunExchange(CWnd*, CDataExchange* pDX)
{
    s_exchange(pDX);
}

TradeCustomer Customer(const char* pszNumber)
{
    TradeCustomer customer;
    // Fields the tests do not set are zero.
    memset(&customer, 0, sizeof(customer));
    Gf_SetTradeText(customer.m_szCustomer, pszNumber);
    return customer;
}

TradeContract Contract(BYTE byExchange, const char* pszCode, short nMin, short nMax)
{
    TradeContract contract;
    memset(&contract, 0, sizeof(contract));
    contract.m_byExchange = byExchange;
    Gf_SetTradeText(contract.m_szContract, pszCode);
    contract.m_nMinLots = nMin;
    contract.m_nMaxLots = nMax;
    return contract;
}

// A window with one edit and one combo box, the lists of the fixture, the
// box recorder and a settings file.
class OrderChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strSavedIni = g_IniPath;
        // WriteIni writes this same file in the fixture's own folder, so g_IniPath must point here
        // before a test reads settings.
        g_IniPath = m_folder.FileText(L"Cantrel.ini");
        m_hParent = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control ID, by which the exchange finds
        // the edit.
        m_hEdit = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, m_hParent,
                                    (HMENU)(INT_PTR)EDIT_ID, nullptr, nullptr);
        ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 30, 100, 80, m_hParent,
                          (HMENU)(INT_PTR)COMBO_ID, nullptr, nullptr);
        Gf_EmptyTradeLists();
        // Stored with spaces around it on purpose: "1001" typed without them must still match.
        g_CustomerList.AddTail(Customer(" 1001 "));
        g_CustomerList.AddTail(Customer("2002A"));
        g_CustomerList.AddTail(Customer("8000010001"));
        // Padded and in lower case, so the tests can see both trimming and case-blind matching.
        // The 1 and 500 are the lot limits that the lots test relies on.
        g_ContractList.AddTail(Contract('S', " cu2407 ", 1, 500));
        g_ContractList.AddTail(Contract('G', "IF2406", 1, 1000));
        Gf_SetCurContract(nullptr);
        // Reset apart from the contract, because a failed contract check clears the contract but
        // leaves this byte as it was.
        g_CurContractExchange = 0;
    }
    // Destroying the parent also destroys its child edit and combo box, so they need no call of
    // their own.
    void TearDown() override
    {
        ::DestroyWindow(m_hParent);
        Gf_EmptyTradeLists();
        Gf_SetCurContract(nullptr);
        g_IniPath = m_strSavedIni;
    }
    // Saves the edit's text through the exchange; the result of the exchange.
    BOOL Save(const char* pszText, const std::function<void(CDataExchange*, CString&)>& check)
    {
        // An edit's text limit holds for typing, not for text set by the program, so over-long
        // values reach the check uncut.
        CWnd::FromHandle(m_hEdit)->SetWindowText(pszText);
        // Keeps a value from an earlier Save from passing for the result of this one.
        m_strValue.Empty();
        s_exchange = [&](CDataExchange* pDX)
        {
            // Must come before the check: it fetches the text and makes the edit the exchange's
            // last control, the one a DDV check refers to.
            DDX_Text(pDX, EDIT_ID, m_strValue);
            check(pDX, m_strValue);
        };
        return AfxRunDataExchange(CWnd::FromHandle(m_hParent), TRUE, &RunExchange);
    }
    // The edit's text limit after loading through the check.
    int LoadLimit(const std::function<void(CDataExchange*, CString&)>& check)
    {
        ::SendMessageW(m_hEdit, EM_LIMITTEXT, 0, 0);
        CString strValue;
        s_exchange = [&](CDataExchange* pDX)
        {
            DDX_Text(pDX, EDIT_ID, strValue);
            check(pDX, strValue);
        };
        // FALSE loads the window from the variable. The result is ignored, as just the limit set
        // on the way matters. The limit was put back to the default above, so an old one cannot be
        // mistaken for it.
        AfxRunDataExchange(CWnd::FromHandle(m_hParent), FALSE, &RunExchange);
        return (int)::SendMessageW(m_hEdit, EM_GETLIMITTEXT, 0, 0);
    }
    std::string LastBox() const
    {
        // An empty string means no box since m_boxes was last cleared, so clear it before each
        // case whose box matters.
        return m_recorder.m_boxes.empty() ? std::string() : std::string(m_recorder.m_boxes.back().m_strText);
    }
    void WriteIni(const std::string& strText) { WriteFileBytes(m_folder.File(L"Cantrel.ini"), strText); }

    ProgramFolder m_folder;
    CString m_strSavedIni;
    CModalRecorder m_recorder;
    // Declared after m_recorder so that it is built later and destroyed earlier; the pointer it
    // receives stays valid throughout.
    CModalAnswerScope m_scope{&m_recorder};
    HWND m_hParent = nullptr;
    HWND m_hEdit = nullptr;
    CString m_strValue;
};

auto CustomerCheck = [](CDataExchange* pDX, CString& str) { DDV_CustomerNo(pDX, str, 8); };
auto ContractCheck = [](CDataExchange* pDX, CString& str) { DDV_ContractCode(pDX, str, 8); };
}

TEST_F(OrderChecksTest, CustomerNumbers)
{
    // "80000100011" has 11 characters; its first 10, "8000010001", are in the list, so it passes.
    // "1001x" is within the maximum of 8 and gets no such shortening to "1001".
    const struct
    {
        const char* pszText;
        bool bPass;
    } cases[] = {
        {"1001", true},
        {"  1001  ", true},
        {"2002", false},
        {"2002A", true},
        {"*3", true},
        {"*", true},
        {"", false},
        {"1001x", false},
        // Longer than the maximum: checked on the first 10 characters too.
        {"8000010001", true},
        {"8000010009", false},
        {"1001      ", true},
        {"80000100011", true},
    };
    for (const auto& c : cases)
    {
        m_recorder.m_boxes.clear();
        EXPECT_EQ(c.bPass, Save(c.pszText, CustomerCheck) != FALSE) << c.pszText;
        EXPECT_EQ(c.bPass ? "" : "客户不存在", LastBox()) << c.pszText;
    }
    // A batch reference needs at least one customer.
    g_CustomerList.RemoveAll();
    EXPECT_FALSE(Save("*3", CustomerCheck));
    EXPECT_EQ("客户不存在", LastBox());
    EXPECT_EQ(8, LoadLimit(CustomerCheck));
}

TEST_F(OrderChecksTest, ContractCodesAndTheCurrentContract)
{
    EXPECT_TRUE(Save("CU2407", ContractCheck));
    EXPECT_STREQ("cu2407", m_strValue);
    // An ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(nullptr, g_CurContract);
    EXPECT_STREQ("cu2407", Gf_GetTradeText(g_CurContract->m_szContract));
    EXPECT_EQ('S', g_CurContractExchange);
    // The list keeps the trimmed code.
    EXPECT_STREQ("cu2407", Gf_GetTradeText(g_ContractList.GetHead().m_szContract));

    // An unlisted month, an empty text, and a listed code with more behind it: a matching
    // beginning is not enough.
    for (const char* pszText : {"CU2408", "", "IF2406XYZ"})
    {
        m_recorder.m_boxes.clear();
        EXPECT_FALSE(Save(pszText, ContractCheck)) << pszText;
        EXPECT_EQ("合约不存在", LastBox());
        // The first round starts with cu2407 current from the Save above, so null here shows that
        // a failure clears it.
        EXPECT_EQ(nullptr, g_CurContract);
        EXPECT_EQ('S', g_CurContractExchange); // kept after a failure
    }
    EXPECT_TRUE(Save(" if2406 ", ContractCheck));
    EXPECT_EQ('G', g_CurContractExchange);
    g_ContractList.RemoveAll();
    EXPECT_FALSE(Save("IF2406", ContractCheck));
    EXPECT_EQ(nullptr, g_CurContract);
    EXPECT_EQ(8, LoadLimit(ContractCheck));
}

TEST_F(OrderChecksTest, LotsWithModeCustomerAndContractLimits)
{
    // Run for its side effect: it makes cu2407 the current contract, whose limits the cases below
    // are measured against.
    ASSERT_TRUE(Save("cu2407", ContractCheck)); // limits 1 .. 500
    // 600 is above the contract's 500, so customer "1001" fails in mode 1 but passes in mode 2.
    // The bare "*" also lifts that limit, while "*2" does not. Zero lots fail even with "*".
    const struct
    {
        const char* pszLots;
        const char* pszCustomer;
        int nMode;
        // FALSE turns the check off: "abc" passes although it holds no number.
        BOOL bCheck;
        bool bPass;
    } cases[] = {
        {"600", "1001", 1, TRUE, false}, {"600", "*", 1, TRUE, true},    {"500", "1001", 1, TRUE, true},
        {"1", "1001", 1, TRUE, true},    {"0", "1001", 1, TRUE, false},  {"0", "*", 1, TRUE, false},
        {"600", "1001", 2, TRUE, true},  {"-3", "1001", 2, TRUE, false}, {"abc", "1001", 1, FALSE, true},
        {"600", "*2", 1, TRUE, false},
    };
    for (const auto& c : cases)
    {
        m_recorder.m_boxes.clear();
        const BOOL bOk = Save(c.pszLots, [&](CDataExchange* pDX, CString& str)
                              { DDV_OrderLots(pDX, str, 1000000, c.pszCustomer, c.nMode, c.bCheck); });
        EXPECT_EQ(c.bPass, bOk != FALSE) << c.pszLots << " " << c.pszCustomer << " " << c.nMode;
        EXPECT_EQ(c.bPass ? "" : "委托手数不合法", LastBox());
    }
    // Without a current contract only the maximum holds.
    Gf_SetCurContract(nullptr);
    // The same 600, customer and mode that failed above.
    EXPECT_TRUE(
        Save("600", [](CDataExchange* pDX, CString& str) { DDV_OrderLots(pDX, str, 1000000, "1001", 1, TRUE); }));
    EXPECT_FALSE(
        Save("1000001", [](CDataExchange* pDX, CString& str) { DDV_OrderLots(pDX, str, 1000000, "1001", 1, TRUE); }));
    // 1000000 has seven digits, hence the limit of 7.
    EXPECT_EQ(7, LoadLimit([](CDataExchange* pDX, CString& str) { DDV_OrderLots(pDX, str, 1000000, "", 1, TRUE); }));
}

TEST_F(OrderChecksTest, PricePriorityAndOptionalNumber)
{
    auto price = [](CDataExchange* pDX, CString& str) { DDV_OrderPrice(pDX, str, 99999); };
    EXPECT_TRUE(Save("0", price));
    // Accepted because the part after the point is dropped before comparing with the maximum,
    // which is itself allowed.
    EXPECT_TRUE(Save("99999.5", price)); // the number is 99999
    EXPECT_FALSE(Save("-1", price));
    EXPECT_EQ("价格不合法", LastBox());
    EXPECT_FALSE(Save("100000", price));
    EXPECT_EQ(5, LoadLimit(price));

    auto decimal = [](CDataExchange* pDX, CString& str) { DDV_DecimalPrice(pDX, str); };
    for (const char* pszOk : {"0", "12.5", "3100", ".5"})
        EXPECT_TRUE(Save(pszOk, decimal)) << pszOk;
    // Refused in turn: nothing typed, a sign, a second point, a letter, and a point without a
    // digit.
    for (const char* pszBad : {"", "-1", "1.2.3", "12a", "."})
    {
        m_recorder.m_boxes.clear();
        EXPECT_FALSE(Save(pszBad, decimal)) << pszBad;
        EXPECT_EQ("价格不合法", LastBox());
    }

    auto priority = [](CDataExchange* pDX, CString& str) { DDV_Priority(pDX, str, 1000); };
    // Both ends of the range 1 to 1000 are allowed.
    EXPECT_TRUE(Save("1", priority));
    EXPECT_TRUE(Save("1000", priority));
    for (const char* pszBad : {"0", "-2", "1001"})
    {
        m_recorder.m_boxes.clear();
        EXPECT_FALSE(Save(pszBad, priority)) << pszBad;
        EXPECT_EQ("优先级不合法！", LastBox());
    }
    EXPECT_EQ(4, LoadLimit(priority));

    // The optional number: shown as a number, read back "%u".
    CString strNumber = "0012";
    // Captured by reference, so later changes to strNumber reach the following runs without
    // setting the lambda again.
    s_exchange = [&](CDataExchange* pDX) { DDX_OptionalNumber(pDX, EDIT_ID, strNumber, TRUE); };
    AfxRunDataExchange(CWnd::FromHandle(m_hParent), FALSE, &RunExchange);
    CString strShown;
    CWnd::FromHandle(m_hEdit)->GetWindowText(strShown);
    EXPECT_STREQ("12", strShown);
    // An empty variable must show an empty edit, not "0".
    strNumber.Empty();
    AfxRunDataExchange(CWnd::FromHandle(m_hParent), FALSE, &RunExchange);
    CWnd::FromHandle(m_hEdit)->GetWindowText(strShown);
    EXPECT_STREQ("", strShown);
    CWnd::FromHandle(m_hEdit)->SetWindowText(" 42 ");
    EXPECT_TRUE(AfxRunDataExchange(CWnd::FromHandle(m_hParent), TRUE, &RunExchange));
    EXPECT_STREQ("42", strNumber);
    m_recorder.m_boxes.clear();
    CWnd::FromHandle(m_hEdit)->SetWindowText("4x");
    EXPECT_FALSE(AfxRunDataExchange(CWnd::FromHandle(m_hParent), TRUE, &RunExchange));
    EXPECT_EQ(std::string(AfxGetDataExchangePrompt(AFX_IDP_PARSE_UINT)), LastBox());
    // A refused text leaves the variable at its last good value.
    EXPECT_STREQ("42", strNumber);
    // Without the flag the text stays as it is.
    s_exchange = [&](CDataExchange* pDX) { DDX_OptionalNumber(pDX, EDIT_ID, strNumber, FALSE); };
    EXPECT_TRUE(AfxRunDataExchange(CWnd::FromHandle(m_hParent), TRUE, &RunExchange));
    EXPECT_STREQ("42", strNumber);
}

TEST_F(OrderChecksTest, LimitsOnlyOnEdits)
{
    // The last control is the combo box: no limit is set anywhere.
    ::SendMessageW(m_hEdit, EM_LIMITTEXT, 0, 0);
    const LRESULT nBefore = ::SendMessageW(m_hEdit, EM_GETLIMITTEXT, 0, 0);
    s_exchange = [](CDataExchange* pDX)
    {
        int nSel = 0;
        // Makes the combo box the last control, so the customer check that follows has no edit to
        // limit.
        DDX_CBIndex(pDX, COMBO_ID, nSel);
        CString str;
        DDV_CustomerNo(pDX, str, 8);
    };
    AfxRunDataExchange(CWnd::FromHandle(m_hParent), FALSE, &RunExchange);
    EXPECT_EQ(nBefore, ::SendMessageW(m_hEdit, EM_GETLIMITTEXT, 0, 0));
}

TEST(OrderCheckNumbers, DigitsAndLeadingNumbers)
{
    const struct
    {
        int nMax;
        // The pairs 9 and 10, and 999 and 1000, sit on either side of a step in the digit count.
        int nDigits;
    } digits[] = {{1, 1}, {9, 1}, {10, 2}, {999, 3}, {1000, 4}, {99999, 5}, {1000000, 7}};
    for (const auto& d : digits)
        EXPECT_EQ(d.nDigits, Gf_DecimalDigits(d.nMax)) << d.nMax;
    EXPECT_EQ(1234, Gf_LeadingNumber("1234.5"));
    EXPECT_EQ(-1, Gf_LeadingNumber(" -1"));
    EXPECT_EQ(0, Gf_LeadingNumber("x1"));
    EXPECT_EQ(0, Gf_LeadingNumber(""));
    // A number too large for an int stops at the largest int instead of wrapping.
    EXPECT_EQ(2147483647, Gf_LeadingNumber("99999999999999"));
}

TEST_F(OrderChecksTest, ContractLookUps)
{
    TradeOrder order;
    memset(&order, 0, sizeof(order));
    Gf_SetTradeText(order.m_szContract, " CU2407 ");
    EXPECT_EQ('S', Gf_GetContractExchange(order));
    // The look-up also rewrites the order's contract in the list's spelling, so callers must
    // expect their record to change.
    EXPECT_STREQ("cu2407", Gf_GetTradeText(order.m_szContract));
    Gf_SetTradeText(order.m_szContract, " ag2412 ");
    // 32 is the answer for a contract not in the list; the text is still trimmed but otherwise
    // kept.
    EXPECT_EQ(32, Gf_GetContractExchange(order));
    EXPECT_STREQ("ag2412", Gf_GetTradeText(order.m_szContract));
    CString strCode = "if2406";
    EXPECT_EQ('G', Gf_LookupContract(strCode));
    EXPECT_STREQ("IF2406", strCode);
    strCode = "xx";
    EXPECT_EQ(32, Gf_LookupContract(strCode));
    EXPECT_STREQ("xx", strCode);
}

TEST_F(OrderChecksTest, VarietyKeyExpansion)
{
    // A key and its name share a number. "cu" and "c" overlap, "au" appears twice, and key 5 is
    // empty and has no name.
    WriteIni("[Variety key]\r\n1=cu\r\n2=c\r\n3=au\r\n4=au\r\n5=\r\n6=9x\r\n"
             "[Variety name]\r\n1=沪铜\r\n2=玉米\r\n3=黄金一\r\n4=黄金二\r\n6=数字\r\n");
    // "cu0512" takes name 1 although "c" also begins it, and "c0512" takes name 2. "au2408" fits
    // keys 3 and 4 and takes the first. An empty contract does not match the empty key 5.
    const struct
    {
        const char* pszContract;
        const char* pszName;
    } cases[] = {
        {"cu0512", "沪铜"}, {"c0512", "玉米"}, {"CU0512", "沪铜"}, {"au2408", "黄金一"},
        {"9x0512", "数字"}, {"ag2412", ""},    {"", ""},           {"c", "玉米"},
    };
    for (const auto& c : cases)
    {
        char szName[128];
        // Filled with a non-zero byte so that an expected empty name shows the function wrote the
        // terminator itself.
        memset(szName, 'x', sizeof(szName));
        Gf_ExpandVarietyKey(c.pszContract, szName);
        EXPECT_STREQ(c.pszName, szName) << c.pszContract;
    }
    // A name of 200 characters is read up to the reader's 127.
    WriteIni("[Variety key]\r\n1=cu\r\n[Variety name]\r\n1=" + std::string(200, 'n') + "\r\n");
    // Room for exactly 127 characters and the terminator.
    char szName[128];
    Gf_ExpandVarietyKey("cu2407", szName);
    EXPECT_EQ(127u, strlen(szName));
}
