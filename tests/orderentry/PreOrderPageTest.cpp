// The stored-orders page in the real sheet against the trading simulator:
// the completion dialog, single and batch sends with their checks, the
// questions of "全发", deletion and clearing, and a refused batch member
// coming back as a row.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CantrelGlobals.h"
#include "OrderListIds.h"
#include "PreOrderFillDlg.h"
#include "PreOrderPage.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace cantreltest;

namespace
{
// The completion dialog's answer: the texts typed, where the focus was.
struct FillAnswer
{
    // When set, the dialog is cancelled before anything is typed.
    bool bCancel = false;
    std::string strQuantity;
    std::string strPrice;
    int nFocusId = 0;
    // The quantity the dialog offered on opening, taken before the answer overwrites it.
    std::string strShownQuantity;
    // Counts the dialogs answered since the last reset of the structure. The other recorded values
    // describe the latest dialog, because each new one overwrites them.
    int nShown = 0;
};

// Plays the user for the completion dialog and reports its outcome through pnResult. A dialog of
// another type is turned down with FALSE and left untouched.
BOOL AnswerFill(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    CPreOrderFillDlg* pFill = dynamic_cast<CPreOrderFillDlg*>(pDialog);
    if (pFill == nullptr)
        return FALSE;
    FillAnswer* pAnswer = (FillAnswer*)pContext;
    pAnswer->nShown++;
    pFill->ShowWindow(SW_SHOW);
    // Focus and quantity are read before the texts are set; later on they would reflect the test's
    // own input instead of what the page prepared.
    HWND hFocus = ::GetFocus();
    pAnswer->nFocusId = hFocus != nullptr ? ::GetDlgCtrlID(hFocus) : 0;
    CString strShown;
    pFill->GetDlgItemText(IDC_FILL_QUANTITY, strShown);
    pAnswer->strShownQuantity = (LPCTSTR)strShown;
    if (pAnswer->bCancel)
    {
        *pnResult = IDCANCEL;
        return TRUE;
    }
    pFill->SetDlgItemText(IDC_FILL_QUANTITY, pAnswer->strQuantity.c_str());
    pFill->SetDlgItemText(IDC_FILL_PRICE, pAnswer->strPrice.c_str());
    // IDOK goes through the dialog's own command handling, so the typed texts are taken over as
    // with a real click. Setting pnResult alone would leave them in the edit controls.
    pFill->SendMessage(WM_COMMAND, IDOK, 0);
    *pnResult = IDOK;
    return TRUE;
}

class PreOrderPageTest : public SheetFixture
{
protected:
    // Both lists are globals and outlive the fixture. They are emptied here so that entries and
    // groups do not leak into the next test.
    void TearDown() override
    {
        EndStart();
        g_TodayOrderList.RemoveAll();
        g_BatchGroupList.RemoveAll();
        SheetFixture::TearDown();
    }
    // Brings the sheet up against the simulator, with strSim as its options, and leaves the
    // stored-orders page active with empty lists and no recorded boxes. It contains ASSERT macros,
    // which only return from this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void Start(const std::string& strSim = std::string())
    {
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, "Client Mode=0\r\n"));
        // The contracts (for the exchange codes) and the groups answered.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return g_ContractList.GetCount() > 0; }));
        // A property page gets its window when it is first activated; without this step the list
        // control would have no handle to work with.
        Sheet()->SetActivePage(6);
        ASSERT_NE(nullptr, Page().GetList().m_hWnd);
        m_recorder.m_pfnDialog = &AnswerFill;
        m_recorder.m_pDialogContext = &m_fill;
        // Clearing comes last, after start-up has finished, so that a box or group which arrived
        // with the login cannot be mistaken for a result of the test.
        m_recorder.m_boxes.clear();
        g_TodayOrderList.RemoveAll();
        g_BatchGroupList.RemoveAll();
    }
    CPreOrderPage& Page() const { return Sheet()->m_preOrderPage; }
    CListCtrl& List() const { return Page().GetList(); }
    // Builds a waiting buy-to-open order with the same quantity in both volume fields. A volume of
    // 0 or an empty price makes the entry incomplete, which brings up the completion dialog on
    // sending.
    static TradeOrder Entry(const char* pszCustomer, DWORD dwVolume, const char* pszPrice,
                            const char* pszLocal = "0005")
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        Gf_SetTradeText(order.m_szTrader, "80001234");
        Gf_SetTradeText(order.m_szCustomer, pszCustomer);
        Gf_SetTradeText(order.m_szContract, "IF2406");
        Gf_SetTradeText(order.m_szPrice, pszPrice);
        Gf_SetTradeText(order.m_szLocalNo, pszLocal);
        order.m_dwVolume = dwVolume;
        order.m_dwVolume2 = dwVolume;
        order.m_byFlags = TRADE_ORDER_BUY | TRADE_ORDER_OPEN;
        order.m_byStatus = TRADE_STATUS_WAITING;
        return order;
    }
    // Replaces the global list and then has the page rebuild its rows from it; the null argument
    // adds no order of its own. Rows from an earlier Store do not survive, so row numbers match
    // the positions in entries.
    void Store(const std::vector<TradeOrder>& entries)
    {
        g_TodayOrderList.RemoveAll();
        for (const TradeOrder& order : entries)
            g_TodayOrderList.AddTail(order);
        Page().AddPreOrder(nullptr);
    }
    // Clears the old selection first, so that exactly the given rows are selected, whatever the
    // page left behind.
    void SelectRows(std::initializer_list<int> rows)
    {
        for (int i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, 0, LVIS_SELECTED);
        for (int nRow : rows)
            List().SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    }
    // One group of members (customer, lots).
    static void Group(std::vector<std::pair<const char*, WORD>> members)
    {
        CBatchGroup* pGroup = g_BatchGroupList.AddGroup();
        // Priorities follow the order of the arguments, starting at 1.
        WORD wPriority = 1;
        for (const auto& m : members)
        {
            BatchGroupMember member = {};
            Gf_SetTradeText(member.m_szTrader, "80001234");
            Gf_SetTradeText(member.m_szCustomer, m.first);
            member.m_wPriority = wPriority++;
            member.m_wLots = m.second;
            // The group index is zero-based and the new group is already in the list, hence the
            // minus one. Stored entries count from 1 instead: the group with index 0 is addressed
            // as "*1".
            member.m_wGroup = (WORD)(g_BatchGroupList.GetCount() - 1);
            pGroup->AddTail(member);
        }
    }
    std::vector<std::string> Customers() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List().GetItemCount(); ++i)
            rows.push_back((LPCTSTR)List().GetItemText(i, 0));
        return rows;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : m_recorder.m_boxes)
            texts.push_back((LPCTSTR)box.m_strText);
        return texts;
    }

    FillAnswer m_fill;
};

TEST_F(PreOrderPageTest, CompletionAndSingleSend)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // Rows show the entries; the sell word and the quantity in full.
    TradeOrder sell = Entry("800001", 70000, "");
    // Hedge is the only flag, so the row must show sell, close and hedge. The 70000 lots exceed
    // 65535, so a quantity cut to 16 bits would show up.
    sell.m_byFlags = TRADE_ORDER_HEDGE;
    // Each entry lacks one value: the first has no quantity, the second no price. That decides
    // where the completion dialog puts the focus.
    Store({Entry("800002", 0, "3500"), sell});
    ASSERT_EQ(2, List().GetItemCount());
    EXPECT_EQ(std::string("\xA1\xA1\xC2\xF4"), std::string(List().GetItemText(1, 2)));
    EXPECT_EQ("70000", std::string(List().GetItemText(1, 3)));
    EXPECT_EQ("平仓", std::string(List().GetItemText(1, 5)));
    EXPECT_EQ("保值", std::string(List().GetItemText(1, 6)));

    // Cancelled completion: the entry stays, the next selected row goes on.
    m_fill.bCancel = true;
    SelectRows({0, 1});
    Page().OnSend();
    EXPECT_EQ(2, m_fill.nShown);
    // The answer holds the values of the second dialog, the one for the 70000-lot entry.
    EXPECT_EQ(IDC_FILL_PRICE, m_fill.nFocusId); // quantity there, price missing
    EXPECT_EQ("70000", m_fill.strShownQuantity);
    EXPECT_EQ(2, (int)g_TodayOrderList.GetCount());
    EXPECT_TRUE(m_sim.Lines("ORDER ").empty());

    // Completed: a copy is sent with the typed values, single, and the entry goes.
    m_fill = FillAnswer();
    // The entry already has the price 3500. Typing 3510 shows that the order takes the dialog's
    // values over the stored ones.
    m_fill.strQuantity = "3";
    m_fill.strPrice = "3510";
    SelectRows({0});
    Page().OnSend();
    EXPECT_EQ(IDC_FILL_QUANTITY, m_fill.nFocusId);
    const auto orders = m_sim.WaitForLines("ORDER ", 1);
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ("800002", tradetest::Field(orders[0], "customer"));
    EXPECT_EQ("3", tradetest::Field(orders[0], "volume"));
    EXPECT_EQ("3510", tradetest::Field(orders[0], "price"));
    EXPECT_EQ("single", tradetest::Field(orders[0], "batch"));
    EXPECT_EQ("cantrel", tradetest::Field(orders[0], "program"));
    EXPECT_EQ("0005", tradetest::Field(orders[0], "local"));
    ASSERT_EQ(1, (int)g_TodayOrderList.GetCount());
    EXPECT_EQ((std::vector<std::string>{"800001"}), Customers());

    // Delete and clear ask nothing.
    Store({Entry("800001", 1, "1"), Entry("800002", 1, "1"), Entry("800003", 1, "1")});
    // The two rows are not adjacent: once row 0 is gone, row 2 has moved to 1. Only the middle
    // entry may remain, both in the list control and in the global list.
    SelectRows({0, 2});
    Page().OnDelete();
    EXPECT_EQ((std::vector<std::string>{"800002"}), Customers());
    ASSERT_EQ(1, (int)g_TodayOrderList.GetCount());
    Page().OnClear();
    EXPECT_EQ(0, List().GetItemCount());
    EXPECT_EQ(0, (int)g_TodayOrderList.GetCount());
    EXPECT_TRUE(m_recorder.m_boxes.empty()) << ::testing::PrintToString(BoxTexts());
}

TEST_F(PreOrderPageTest, BatchSplitChecksAndSends)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The lots act as shares: 1 + 2 makes 3, so a batch quantity must be a multiple of 3, and 30
    // splits into 10 and 20.
    Group({{"800001", 1}, {"800002", 2}});
    // Both counters are fixed so that the batch number 1 and the local numbers 0020 and 0021 can
    // be expected exactly.
    g_BatchSerialNo = 1;
    g_NextLocalOrderNo = 20;
    // 31 does not divide by 3.
    Store({Entry("*", 31, "3500")});
    SelectRows({0});
    Page().OnSend();
    // 31 leaves a remainder of 1. The batch is refused as a whole, with the needed multiple in the
    // message, and the entry stays stored.
    EXPECT_EQ((std::vector<std::string>{"下单数量不能均分，应该为 3 的倍数！"}), BoxTexts());
    EXPECT_EQ(1, (int)g_TodayOrderList.GetCount());

    m_recorder.m_boxes.clear();
    Store({Entry("*7", 30, "3500")}); // one group: group 1 whatever the number
    SelectRows({0});
    Page().OnSend();
    // Both members are checked before the orders are looked at. The checks carry 5 and 6, the
    // orders 0020 and 0021, so checking does not use up numbers from the global counter.
    const auto checks = m_sim.WaitForLines("CHECK ", 2);
    ASSERT_EQ(2u, checks.size());
    // The number is padded with blanks inside its brackets, so the complete piece of text is
    // searched for in the line.
    EXPECT_NE(std::string::npos, checks[0].find("local=[   5]")) << checks[0];
    EXPECT_NE(std::string::npos, checks[1].find("local=[   6]")) << checks[1];
    EXPECT_EQ("800001", tradetest::Field(checks[0], "customer"));
    EXPECT_EQ("10", tradetest::Field(checks[0], "volume"));
    EXPECT_EQ("20", tradetest::Field(checks[1], "volume"));
    const auto orders = m_sim.WaitForLines("ORDER ", 2);
    ASSERT_EQ(2u, orders.size());
    EXPECT_EQ("0020", tradetest::Field(orders[0], "local"));
    EXPECT_EQ("0021", tradetest::Field(orders[1], "local"));
    EXPECT_EQ("1", tradetest::Field(orders[0], "batch"));
    EXPECT_EQ("20", tradetest::Field(orders[1], "volume"));
    // Two orders took 20 and 21. The refused batch of 31 before them consumed no number.
    EXPECT_EQ(22, g_NextLocalOrderNo);
    EXPECT_EQ(0, (int)g_TodayOrderList.GetCount());
    EXPECT_TRUE(m_recorder.m_boxes.empty()) << ::testing::PrintToString(BoxTexts());
}

TEST_F(PreOrderPageTest, SendAllQuestionsAndRefusedMember)
{
    ASSERT_NO_FATAL_FAILURE(Start("--refuse-customer 800002"));
    // Group 1 has two members with equal shares and group 2 is empty. Hence "*0" lies below the
    // valid numbers, "*5" above them, and "*2" names a group that exists but has nobody to send
    // for.
    Group({{"800001", 1}, {"800002", 1}});
    Group({});
    struct
    {
        const char* pszName;
        std::vector<TradeOrder> entries;
        // Answers to the message boxes in the order they appear; the OK boxes need an entry too.
        std::vector<int> answers;
        std::vector<std::string> boxes;
        // Customers still stored afterwards. An entry that failed stays, whatever the answer was.
        std::vector<std::string> left;
        size_t nOrders; // orders the server got
    } const cases[] = {
        {"a bad group, go on",
         {Entry("*0", 2, "1"), Entry("800003", 1, "1")},
         {IDOK, IDYES},
         {"批量组无效", "批量下单出错，是否继续发送剩余的预埋单？"},
         {"*0"},
         1},
        {"too many groups, stop",
         {Entry("*5", 2, "1"), Entry("800003", 1, "1")},
         {IDOK, IDNO},
         {"您没有设定这么多批量组，请重新指定", "批量下单出错，是否继续发送剩余的预埋单？"},
         {"*5", "800003"},
         0},
        {"an empty group is refused",
         {Entry("*2", 2, "1")},
         {IDOK, IDNO},
         {"批量组无效", "批量下单出错，是否继续发送剩余的预埋单？"},
         {"*2"},
         0},
    };
    // In the first case Yes lets 800003 go out while "*0" stays. In the second No stops before
    // 800003, so both entries remain. The third asks even though no entry follows the failed one.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_recorder.m_boxes.clear();
        m_recorder.m_boxAnswers = c.answers;
        // The simulator's log runs on through the cases, so every count is taken relative to its
        // length before the send.
        const size_t nBefore = m_sim.Lines("ORDER ").size();
        Store(c.entries);
        Page().OnSendAll();
        EXPECT_EQ(c.boxes, BoxTexts());
        EXPECT_EQ(c.left, Customers());
        m_sim.WaitForLines("ORDER ", nBefore + c.nOrders, c.nOrders > 0 ? 5000 : 200);
        EXPECT_EQ(nBefore + c.nOrders, m_sim.Lines("ORDER ").size());
        // The question's default is No.
        for (const auto& box : m_recorder.m_boxes)
            if (box.m_nType & MB_YESNO)
            {
                // MB_YESNO is 4 and a plain OK box has 0 in its button bits, so the bit test
                // leaves the error boxes out. The second button of a Yes/No box is No.
                EXPECT_EQ((UINT)MB_DEFBUTTON2, box.m_nType & MB_DEFMASK);
            }
    }

    // A batch whose second member the server refuses: that member comes back as a row.
    m_recorder.m_boxes.clear();
    // Two lots split into one for each member. The server's refusal arrives later as a message, so
    // the test pumps until the row appears. The batch entry and the accepted 800001 must be gone
    // by then.
    Store({Entry("*1", 2, "3500")});
    Page().OnSendAll();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Customers() == std::vector<std::string>{"800002"}; }))
        << ::testing::PrintToString(Customers());
    // The returned entry has to be waiting again, ready for another send.
    EXPECT_EQ(TRADE_STATUS_WAITING, g_TodayOrderList.GetHead().m_byStatus);
}
TEST_F(PreOrderPageTest, RefusedChecksAskWhetherToGoOn)
{
    // With this option the simulator refuses the checks for 2 and 3 lots and lets the one for 1
    // lot pass.
    ASSERT_NO_FATAL_FAILURE(Start("--check-limit 1"));
    // Members of 1, 2 and 3 lots: the checks of the second and third are refused.
    Group({{"800001", 1}, {"800002", 2}, {"800003", 3}});
    // The server's refusal text comes before each refusal of the page.
    const std::string strServer = "可用资金不足";
    const std::string strRefused2 = "客户 800002 的委托单校验错！";
    const std::string strRefused3 = "客户 800003 的委托单校验错！";
    const std::string strGoOnChecking = "批量下单出错，是否继续校验此笔批量单的后续客户？";
    const std::string strGoOnSending = "批量下单出错，是否继续发送剩余的预埋单？";
    struct
    {
        const char* pszName;
        // Chooses between OnSendAll, which asks whether to go on after a failure, and OnSend with
        // both rows selected, which simply stops.
        bool bSendAll;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        // Checks the server received. The third member is checked only if the user agrees to
        // continue after the second was refused.
        size_t nChecks;
        std::vector<std::string> left;
        size_t nOrders;
        // Whether the focus must have moved from the list to the send button by the end.
        bool bFocusOnSend;
    } const cases[] = {
        {"one send stops at the first refusal", false, {}, {strServer, strRefused2}, 2, {"*1", "800004"}, 0, false},
        {"checking goes on, then sending stops",
         true,
         {IDOK, IDOK, IDYES, IDOK, IDOK, IDYES, IDNO},
         {strServer, strRefused2, strGoOnChecking, strServer, strRefused3, strGoOnChecking, strGoOnSending},
         3,
         {"*1", "800004"},
         0,
         true},
        {"checking stops, sending goes on",
         true,
         {IDOK, IDOK, IDNO, IDYES},
         {strServer, strRefused2, strGoOnChecking, strGoOnSending},
         2,
         {"*1"},
         1,
         true},
    };
    // The batch of 6 gives the members 1, 2 and 3 lots. One refused check holds back the whole
    // batch, including 800001, whose check passed. In the last case No ends the checking after two
    // members and Yes moves on to 800004, which goes out while the number of checks stays at 2.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_recorder.m_boxes.clear();
        m_recorder.m_boxAnswers = c.answers;
        const size_t nChecksBefore = m_sim.Lines("CHECK ").size();
        const size_t nOrdersBefore = m_sim.Lines("ORDER ").size();
        Store({Entry("*1", 6, "3500"), Entry("800004", 1, "3500")});
        ::SetFocus(List().m_hWnd);
        if (c.bSendAll)
        {
            Page().OnSendAll();
        }
        else
        {
            // Both rows are selected, yet 800004 must stay: a refused check ends OnSend, whereas a
            // cancelled completion dialog lets it continue with the next row.
            SelectRows({0, 1});
            Page().OnSend();
        }
        EXPECT_EQ(c.boxes, BoxTexts());
        EXPECT_EQ(nChecksBefore + c.nChecks, m_sim.Lines("CHECK ").size());
        EXPECT_EQ(c.left, Customers());
        m_sim.WaitForLines("ORDER ", nOrdersBefore + c.nOrders, c.nOrders > 0 ? 5000 : 200);
        EXPECT_EQ(nOrdersBefore + c.nOrders, m_sim.Lines("ORDER ").size());
        // The focus was put on the list before sending, so finding it on the button proves that
        // the page moved it.
        EXPECT_EQ(c.bFocusOnSend, ::GetFocus() == Page().GetDlgItem(IDC_PREORDER_SEND)->m_hWnd);
    }
}

TEST_F(PreOrderPageTest, BatchMembersNotSentWaitAsSingleEntries)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Group({{"800001", 1}, {"800002", 2}});
    g_NextLocalOrderNo = 20;
    g_PLVerify = 0;
    Store({Entry("*1", 3, "3500")});
    SelectRows({0});
    // Only the client's flag is cleared while the simulator keeps running, so the empty order log
    // at the end shows that the page's side held the orders back.
    g_TradeSession.m_bLoggedIn = FALSE;
    Page().OnSend();
    // Both globals are put back before the expectations, because a failing ASSERT further down
    // would leave the test early and carry the changed values into later ones.
    g_TradeSession.m_bLoggedIn = TRUE;
    g_PLVerify = 1;
    // The login message appears once for two members: the first failure ends the sending, and the
    // second box then names both customers together.
    EXPECT_EQ((std::vector<std::string>{"没有登录，请先登录",
                                        "批量委托发送中断，客户 800001,800002 的委托没有发出，已经生成单笔预埋单"}),
              BoxTexts());
    // The batch entry is gone; each member waits on its own with a fresh number.
    EXPECT_EQ((std::vector<std::string>{"800001", "800002"}), Customers());
    ASSERT_EQ(2, (int)g_TodayOrderList.GetCount());
    const char* const locals[] = {"0020", "0021"};
    int i = 0;
    for (POSITION pos = g_TodayOrderList.GetHeadPosition(); pos != nullptr; ++i)
    {
        const TradeOrder& stored = g_TodayOrderList.GetNext(pos);
        // Three lots split 1 to 2, so the member at position i holds i + 1 lots, in both volume
        // fields.
        EXPECT_EQ(DWORD(i + 1), stored.m_dwVolume);
        EXPECT_EQ(DWORD(i + 1), stored.m_dwVolume2);
        EXPECT_EQ(TRADE_STATUS_WAITING, stored.m_byStatus);
        // Neither a check value nor a batch tag may remain, so that the entry can later be sent as
        // an ordinary single order.
        EXPECT_EQ(0u, stored.m_dwCheckValue);
        EXPECT_STREQ("cantrel", Gf_GetTradeText(stored.m_szProgram));
        EXPECT_STREQ("", Gf_GetTradeText(stored.m_szBatchTag));
        EXPECT_STREQ(locals[i], Gf_GetTradeText(stored.m_szLocalNo));
    }
    // One number for each of the two members; the interrupted send used none beyond these.
    EXPECT_EQ(22, g_NextLocalOrderNo);
    EXPECT_TRUE(m_sim.Lines("ORDER ").empty());
}
} // namespace
