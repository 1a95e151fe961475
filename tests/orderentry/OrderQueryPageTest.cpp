// The order query page in the real sheet against the trading simulator:
// answered, dealt, cancelled and refused orders in the list, both cancels
// (double-click and by number) with the simulator's image of the cancel,
// the filter boxes, and the sell word surviving the wide list control.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"

#include "CancelConfirmDlg.h"
#include "CantrelGlobals.h"
#include "OrderListIds.h"
#include "OrderTexts.h"
#include "QOrderPage.h"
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
class OrderQueryPageTest : public SheetFixture
{
protected:
    void TearDown() override
    {
        EndStart();
        g_FailedOrderList.RemoveAll();
        g_OrderItemList.RemoveAll();
        g_DealItemList.RemoveAll();
        SheetFixture::TearDown();
    }
    void Start(const std::string& strConfig, const std::string& strSim = std::string())
    {
        g_FailedOrderList.RemoveAll();
        g_DealItemList.RemoveAll();
        ASSERT_NO_FATAL_FAILURE(StartSheet(strSim, "Client Mode=0\r\n" + strConfig));
        ASSERT_NE(nullptr, Sheet());
        Sheet()->SetActivePage(1);
        ASSERT_NE(nullptr, Page().GetList().m_hWnd);
    }
    CQOrderPage& Page() const { return Sheet()->m_qOrderPage; }
    CListCtrl& List() const { return Page().GetList(); }
    std::string Cell(int nRow, int nColumn) const { return (LPCTSTR)List().GetItemText(nRow, nColumn); }
    // The row of an order number, -1 when none.
    int Row(DWORD dwOrderNo) const { return Page().FindOrderRow(dwOrderNo); }
    // Whether the deal report of an order has been handled: the deal page
    // lists it. (The server's order report comes before the deal report and
    // already sets the status; the remaining lots come with the deal.)
    static bool DealReported(DWORD dwOrderNo)
    {
        for (POSITION pos = g_DealItemList.GetHeadPosition(); pos != nullptr;)
            if (g_DealItemList.GetNext(pos).m_dwOrderNo == dwOrderNo)
                return true;
        return false;
    }
    static TradeOrder MakeOrder(const char* pszCustomer, const char* pszContract, DWORD dwVolume, BYTE byFlags)
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        Gf_SetTradeText(order.m_szTrader, "80001234");
        Gf_SetTradeText(order.m_szCustomer, pszCustomer);
        Gf_SetTradeText(order.m_szContract, pszContract);
        Gf_SetTradeText(order.m_szPrice, "3500");
        order.m_dwVolume = dwVolume;
        order.m_dwVolume2 = dwVolume;
        order.m_byFlags = byFlags;
        return order;
    }
    // An item as the order query answer would list it.
    static TradeOrderItem MakeItem(DWORD dwOrderNo, BYTE byStatus, char chSide = '0')
    {
        TradeOrderItem item;
        memset(&item, 0, sizeof(item));
        Gf_SetTradeText(item.m_szTrader, "80001234");
        Gf_SetTradeText(item.m_szCustomer, "800001");
        Gf_SetTradeText(item.m_szContract, "IF2406");
        Gf_SetTradeText(item.m_szSystemNo, "SYS1");
        Gf_SetTradeText(item.m_szPrice, "3500");
        Gf_SetTradeText(item.m_szTradeCode, "T01");
        item.m_dwOrderNo = dwOrderNo;
        item.m_byStatus = byStatus;
        item.m_chBuySell = chSide;
        item.m_chOpenClose = '1';
        item.m_chHedge = '1';
        item.m_chCloseToday = '1';
        item.m_dwVolume = 5;
        item.m_dwRemaining = 5;
        return item;
    }
    void SetBox(int nId, bool bChecked)
    {
        Page().CheckDlgButton(nId, bChecked ? BST_CHECKED : BST_UNCHECKED);
        Page().SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), (LPARAM)Page().GetDlgItem(nId)->m_hWnd);
    }
    // A double-click on a row as the list reports it.
    void DoubleClick(int nRow)
    {
        for (int i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, i == nRow ? LVIS_SELECTED : 0, LVIS_SELECTED);
        NMITEMACTIVATE nm = {};
        nm.hdr.hwndFrom = List().m_hWnd;
        nm.hdr.idFrom = TRADE_LIST_ID;
        nm.hdr.code = NM_DBLCLK;
        nm.iItem = nRow;
        Page().SendMessage(WM_NOTIFY, TRADE_LIST_ID, (LPARAM)&nm);
    }
    std::vector<std::string> CancelBodies() const
    {
        std::vector<std::string> bodies;
        for (const std::string& strLine : m_sim.Lines("RECV type=53 "))
            bodies.push_back(tradetest::Field(strLine, "body"));
        return bodies;
    }

};

// Hex of a record with the numbers of a cancel in network order.
std::string CancelImage(const TradeOrderItem& item, BYTE byStatus, const char* pszAccount)
{
    unsigned char b[TRADE_ORDER_SIZE] = {};
    memcpy(b + 0, item.m_szTrader, 10);
    memcpy(b + 10, item.m_szCustomer, 10);
    memcpy(b + 20, item.m_szContract, 10);
    memcpy(b + 30, item.m_szSystemNo, 10);
    const DWORD dwVolume = item.m_dwVolume;
    b[40] = (BYTE)(dwVolume >> 24), b[41] = (BYTE)(dwVolume >> 16), b[42] = (BYTE)(dwVolume >> 8),
    b[43] = (BYTE)dwVolume;
    memcpy(b + 44, item.m_szPrice, 8);
    const DWORD dwNo = item.m_dwOrderNo;
    b[52] = (BYTE)(dwNo >> 24), b[53] = (BYTE)(dwNo >> 16), b[54] = (BYTE)(dwNo >> 8), b[55] = (BYTE)dwNo;
    b[74] = byStatus;
    // close today (bit 3), hedge (bit 2), buy (bit 0), open (bit 1)
    b[75] = (item.m_chCloseToday == '1' ? 8 : 0) | (item.m_chHedge == '1' ? 4 : 0) | (item.m_chBuySell == '0' ? 1 : 0) |
            (item.m_chOpenClose == '0' ? 2 : 0);
    if (pszAccount != nullptr)
        memcpy(b + 114, pszAccount, strlen(pszAccount));
    static const char digits[] = "0123456789ABCDEF";
    std::string strHex;
    for (unsigned char c : b)
    {
        strHex += digits[c >> 4];
        strHex += digits[c & 15];
    }
    return strHex;
}

TEST_F(OrderQueryPageTest, AnsweredDealtCancelledAndRefusedOrders)
{
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\nOrderError=1\r\n",
                                  "--deal-delay 40 --full-deal-limit 3 --refuse-customer 800009"));
    m_recorder.m_nDefaultBoxAnswer = IDYES;
    // Two lots dealt at once, five lots dealt three.
    TradeOrder whole = MakeOrder("800001", "IF2406", 2, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    ASSERT_TRUE(g_TradeSession.SendOrder(whole, 'G', "single"));
    TradeOrder part = MakeOrder("800002", "IF2406", 5, TRADE_ORDER_OPEN);
    ASSERT_TRUE(g_TradeSession.SendOrder(part, 'G', "single"));
    // Both deals reported: each order report comes before its deal and
    // already shows the new status, with the lots still all remaining.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return DealReported(1001) && DealReported(1002) && Row(1001) >= 0 && Row(1002) >= 0 &&
                   Cell(Row(1001), 3) == "全部成交" && Cell(Row(1002), 3) == "部分成交";
        }));
    EXPECT_EQ("2:0", Cell(Row(1001), 6));
    EXPECT_EQ("5:2", Cell(Row(1002), 6));
    // The sell word of the second order survives the wide control.
    EXPECT_EQ(std::string("\xA1\xA1\xC2\xF4"), Cell(Row(1002), 4));
    EXPECT_EQ("开仓", Cell(Row(1002), 5));
    // Every row points at its order item.
    for (int i = 0; i < List().GetItemCount(); ++i)
        EXPECT_EQ(((const TradeOrderItem*)Page().GetRowRecord(i))->m_dwOrderNo, (DWORD)atoi(Cell(i, 0).c_str()));

    // Cancel of the partly dealt order by a double-click: "部成部撤".
    DoubleClick(Row(1002));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Row(1002) >= 0 && Cell(Row(1002), 3) == "部成部撤"; }));
    ASSERT_FALSE(m_recorder.m_boxes.empty());
    EXPECT_STREQ("确认撤除单号为1002的委托?", m_recorder.m_boxes.back().m_strText);
    EXPECT_EQ((UINT)MB_YESNO, m_recorder.m_boxes.back().m_nType & 0xF);

    // A refused order comes first with the server's text.
    TradeOrder refused = MakeOrder("800009", "IF2406", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    ASSERT_TRUE(g_TradeSession.SendOrder(refused, 'G', "single"));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return List().GetItemCount() > 0 && Cell(0, 3) == "错误委托"; }));
    EXPECT_EQ("客户资金不足", Cell(0, 10));
    EXPECT_EQ("800009", Cell(0, 1));

    // The boxes leave rows out; the order entry page's list follows them.
    SetBox(IDC_QORDER_ERRORS, false);
    EXPECT_NE("错误委托", Cell(0, 3));
    SetBox(IDC_QORDER_DEALT, false);
    EXPECT_EQ(-1, Row(1001));
    SetBox(IDC_QORDER_CANCELLED, false);
    EXPECT_EQ(-1, Row(1002));
    EXPECT_EQ(0, List().GetItemCount());
}

TEST_F(OrderQueryPageTest, DealsAndReportsOnTheRows)
{
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=0\r\n"));
    g_OrderItemList.RemoveAll();
    g_OrderItemList.AddTail(MakeItem(7, 'a', '1'));
    g_OrderItemList.AddTail(MakeItem(8, 'a'));
    Page().FillList();
    ASSERT_EQ(2, List().GetItemCount());
    TradeDealReport deal;
    memset(&deal, 0, sizeof(deal));
    deal.m_dwOrderNo = 7;
    deal.m_dwDealVolume = 2;
    Page().ApplyDeal(deal);
    EXPECT_EQ('p', deal.m_byStatus);
    EXPECT_EQ("部分成交", Cell(Row(7), 3));
    EXPECT_EQ("5:3", Cell(Row(7), 6));
    Page().ApplyDeal(deal);
    EXPECT_EQ("5:1", Cell(Row(7), 6));
    deal.m_dwDealVolume = 1;
    Page().ApplyDeal(deal);
    EXPECT_EQ('c', deal.m_byStatus);
    EXPECT_EQ("全部成交", Cell(Row(7), 3));
    EXPECT_EQ("5:0", Cell(Row(7), 6));
    // Unknown order: nothing changes, the report keeps its status.
    deal.m_dwOrderNo = 99;
    deal.m_byStatus = 0;
    Page().ApplyDeal(deal);
    EXPECT_EQ(0, deal.m_byStatus);
    EXPECT_EQ(2, List().GetItemCount());

    // Reports: a cancel with "已撤单" unchecked removes the row; an
    // unknown order changes nothing.
    TradeOrder report;
    memset(&report, 0, sizeof(report));
    report.m_dwOrderNo = 8;
    report.m_byStatus = 'a';
    report.m_dwVolume = 5;
    Gf_SetTradeText(report.m_szSystemNo, "SYS88");
    Page().ApplyOrderReport(report);
    EXPECT_EQ("SYS88", Cell(Row(8), 8));
    EXPECT_EQ("已经报入", Cell(Row(8), 3));
    EXPECT_STREQ("SYS88", g_OrderItemList.GetTail().m_szSystemNo);
    report.m_dwOrderNo = 99;
    Page().ApplyOrderReport(report);
    EXPECT_EQ(2, List().GetItemCount());
    report.m_dwOrderNo = 8;
    report.m_byStatus = 'd';
    Page().ApplyOrderReport(report);
    EXPECT_EQ(-1, Row(8));
    EXPECT_EQ('d', g_OrderItemList.GetTail().m_byStatus);
    // With the box checked: "部成部撤" for 1..quantity-1 traded, else "已经撤销".
    SetBox(IDC_QORDER_CANCELLED, true);
    const struct
    {
        DWORD dwTraded;
        const char* pszText;
    } cancels[] = {{0, "已经撤销"}, {3, "部成部撤"}, {5, "已经撤销"}};
    for (const auto& c : cancels)
    {
        report.m_dwCheckValue = c.dwTraded;
        Page().ApplyOrderReport(report);
        EXPECT_EQ(c.pszText, Cell(Row(8), 3)) << c.dwTraded;
    }
}

// The typed number of the cancel dialog; a text that the dialog refuses
// leaves it open with the focus in the field, and it is then cancelled.
struct TypedNumber
{
    std::string strText; // empty: cancel at once
    bool bRefusedInField = false;
};

BOOL TypeOrderNumber(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    CCancelConfirmDlg* pCancel = dynamic_cast<CCancelConfirmDlg*>(pDialog);
    if (pCancel == nullptr)
        return FALSE;
    TypedNumber* pTyped = (TypedNumber*)pContext;
    *pnResult = IDCANCEL;
    if (pTyped->strText.empty())
        return TRUE;
    pCancel->SetDlgItemText(IDC_CANCEL_ORDER_NO, pTyped->strText.c_str());
    pCancel->SendMessage(WM_COMMAND, IDOK, 0);
    if (pTyped->strText.find_first_not_of("0123456789") == std::string::npos)
        *pnResult = IDOK;
    else
        pTyped->bRefusedInField = ::GetFocus() == pCancel->GetDlgItem(IDC_CANCEL_ORDER_NO)->m_hWnd;
    return TRUE;
}

TEST_F(OrderQueryPageTest, CancelsByDoubleClickAndByNumber)
{
    ASSERT_NO_FATAL_FAILURE(Start("OrderDealed=1\r\nOrderDeleted=1\r\n"));
    g_OrderItemList.RemoveAll();
    const TradeOrderItem waiting = MakeItem(31, 'n');
    const TradeOrderItem reported = MakeItem(32, 'a', '1');
    const TradeOrderItem dealt = MakeItem(33, 'c');
    g_OrderItemList.AddTail(waiting);
    g_OrderItemList.AddTail(reported);
    g_OrderItemList.AddTail(dealt);
    TradeOrder failed = MakeOrder("800001", "IF2406", 1, 0);
    failed.m_dwOrderNo = 34;
    Page().AppendFailedOrder(failed, "x");
    Page().FillList();

    const int nFills = Page().m_nFillCount;
    // By number: the typed texts, answered in turn.
    TypedNumber typed;
    m_recorder.m_pfnDialog = &TypeOrderNumber;
    m_recorder.m_pDialogContext = &typed;
    const struct
    {
        const char* pszTyped;
        const char* pszBox; // nullptr: sent
    } cases[] = {
        {"99", "非当前用户委托!"}, {"34", "非当前用户委托!"}, {"31", "该委托无法撤销!"},
        {"33", "该委托无法撤销!"}, {"32", nullptr},
    };
    for (const auto& c : cases)
    {
        m_recorder.m_boxes.clear();
        typed.strText = c.pszTyped;
        const size_t nSent = CancelBodies().size();
        Page().CancelSelected();
        if (c.pszBox != nullptr)
        {
            ASSERT_EQ(1u, m_recorder.m_boxes.size()) << c.pszTyped;
            EXPECT_STREQ(c.pszBox, m_recorder.m_boxes[0].m_strText);
            testsupport::PumpFor(100);
            EXPECT_EQ(nSent, CancelBodies().size());
        }
        else
        {
            EXPECT_TRUE(m_recorder.m_boxes.empty());
            ASSERT_EQ(nSent + 1, m_sim.WaitForLines("RECV type=53 ", nSent + 1).size());
            // The item's own status, nothing at 114.
            EXPECT_EQ(CancelImage(reported, 'a', nullptr), CancelBodies().back());
        }
    }
    // A text that is no number keeps the dialog open; cancelling it sends nothing.
    m_recorder.m_boxes.clear();
    typed.strText = "abc";
    const size_t nSent = CancelBodies().size();
    Page().CancelSelected();
    EXPECT_EQ(1u, m_recorder.m_boxes.size()) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(typed.bRefusedInField);
    testsupport::PumpFor(100);
    EXPECT_EQ(nSent, CancelBodies().size());
    // Cancelled at once: nothing.
    typed.strText.clear();
    Page().CancelSelected();
    EXPECT_EQ(1u, m_recorder.m_boxes.size());

    // The cancels answered by the server ask for the orders again, which
    // rebuilds the list: the items once more for the double-clicks.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return Page().m_nFillCount > nFills; }));
    testsupport::PumpUntil([&] { return false; }, 200);
    g_OrderItemList.RemoveAll();
    g_OrderItemList.AddTail(waiting);
    g_OrderItemList.AddTail(reported);
    g_OrderItemList.AddTail(dealt);
    Page().FillList();
    m_recorder.m_pfnDialog = nullptr;
    m_recorder.m_boxes.clear();
    // Double-click on a waiting order: asked, No sends nothing, Yes sends.
    m_recorder.m_boxAnswers = {IDNO, IDYES};
    const size_t nBefore = CancelBodies().size();
    DoubleClick(Row(31));
    testsupport::PumpUntil([&] { return false; }, 100);
    EXPECT_EQ(nBefore, CancelBodies().size());
    DoubleClick(Row(31));
    ASSERT_EQ(nBefore + 1, m_sim.WaitForLines("RECV type=53 ", nBefore + 1).size());
    EXPECT_EQ(CancelImage(waiting, 'f', "80001234"), CancelBodies().back());
    // A dealt order: no question, nothing sent.
    const size_t nBoxes = m_recorder.m_boxes.size();
    DoubleClick(Row(33));
    EXPECT_EQ(nBoxes, m_recorder.m_boxes.size());
}

TEST(FailedOrderItem, LongRefusalTextIsCutBetweenCharacters)
{
    TradeOrder order;
    memset(&order, 0, sizeof(order));
    std::string strText(255, 'a');
    strText += "错误"; // the first character would straddle the end of the field
    FailedOrderItem item;
    Gf_MakeFailedOrderItem(order, strText.c_str(), item);
    EXPECT_EQ(std::string(255, 'a'), std::string(item.m_szError));
    Gf_MakeFailedOrderItem(order, "资金不足", item);
    EXPECT_STREQ("资金不足", item.m_szError);
}
} // namespace
