#pragma once
// CQOrderPage: page "&2委托" (dialog 130) of the main sheet, the day's orders
// of g_OrderItemList and, on request, the orders the server refused
// (g_FailedOrderList). It keeps the rows current as order, cancel and deal
// reports arrive, and cancels an order on a double-click or by its number.
#include "List.h"
#include "ListRows.h"
#include "OrderTexts.h"
#include "TradePage.h"
#include "TradeRecords.h"

#define QORDER_TEXT_HINT          "按/键或本按钮查询委托-键或双击撤单"
#define QORDER_TEXT_REFUSED       "错误委托"
#define QORDER_TEXT_NOT_OURS      "非当前用户委托!"
#define QORDER_TEXT_CANNOT_CANCEL "该委托无法撤销!"

// The refused orders, in arrival order; they stay until the program ends.
typedef CList<FailedOrderItem, const FailedOrderItem&> CFailedOrderList;
extern CFailedOrderList g_FailedOrderList;

class COrderPage;

// The rows of an order list (both pages' lists): accepted orders of
// g_OrderItemList and refused ones of g_FailedOrderList, eleven columns.
class COrderRows : public CListRows
{
public:
    enum
    {
        ORDER_ROW = 0,  // a TradeOrderItem
        FAILED_ROW = 1, // a FailedOrderItem
    };
    int AddOrder(const TradeOrderItem& item);
    int AddFailed(const FailedOrderItem& item);
    // Room for that many refused and other orders, before they are added.
    void ReserveFor(int nFailed, int nOrders);
    // The row whose column 0 shows the order number, -1 when none.
    int FindOrder(DWORD dwOrderNo) const;

protected:
    CString SnapshotText(const void* pSnapshot, int nKind, int nColumn) const override;
};

class CQOrderPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQOrderPage)
public:
    CQOrderPage();
    ~CQOrderPage() override;

    // The filter boxes 1240 "已成交", 1241 "已撤单", 1242 "错误委托" ([Config] OrderDealed,
    // OrderDeleted, OrderError).
    BOOL m_bShowDealt;
    BOOL m_bShowCancelled;
    BOOL m_bShowErrors;
    // The order entry page, whose list of the day's orders follows the boxes too.
    COrderPage* m_pOrderPage;

    void FillList() override;
    // Refills so far (an appended row counts as one).
    int m_nFillCount;
    // The rows are in the order of the lists (no header sort since the last refill).
    BOOL m_bRowsInListOrder;
    // Lowers the order's outstanding volume and writes 'c' or 'p' into the
    // order item and the report.
    void ApplyDeal(TradeDealReport& deal);
    void AppendOrder(const TradeOrder& order);
    void AppendFailedOrder(const TradeOrder& order, LPCTSTR pszText);
    void ApplyOrderReport(const TradeOrder& order);
    // Cancels the order whose number the user types.
    void CancelSelected();
    // The filter boxes' states, from the controls when they exist.
    void GetFilters(BOOL& bDealt, BOOL& bCancelled, BOOL& bErrors);
    BOOL OnInitDialog() override;

    // Row index whose column 0 shows the order number, -1 when none.
    int FindOrderRow(DWORD dwOrderNo);

protected:
    void SendQuery() override;
    void SortList(int nColumn) override;
    COrderRows m_rows;

    afx_msg void OnFilterClicked();
    afx_msg void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The filter boxes of the order query page (the last one made), which the
// order entry page's list follows too; all unchecked without a page.
void Gf_GetOrderFilters(BOOL& bDealt, BOOL& bCancelled, BOOL& bErrors);

// The cancel record of an order item: trader, customer, contract, order
// number, price, system number and quantity of the item, the flags of its
// side, open/close, hedge and close-today characters, every other byte zero.
void Gf_MakeCancelOrder(const TradeOrderItem& item, TradeOrder& cancel);
// When the rows of an order list are those a refill would show but for the
// newest order of g_OrderItemList, shows that order (a row at the end when
// the filter boxes let it in) and returns TRUE; FALSE: the list needs a refill.
// bSelectLast: then the list's last row is selected and focused.
BOOL Gf_AppendLastOrderRow(COrderRows& rows, BOOL bRowsInListOrder, BOOL bSelectLast = FALSE);
// The order AppendOrder added last, until the next refill of the order query
// page's list (the one case in which a list may grow by a single row).
extern const TradeOrderItem* g_pAppendedOrder;
// Whether a status letter is one of the cancelled ones (by the user or the host).
BOOL Gf_IsCancelledStatus(BYTE byStatus);
// The eleven column texts of an order row, shared by both order lists.
CString Gf_OrderRowText(const TradeOrderItem& item, int nColumn);
CString Gf_FailedRowText(const FailedOrderItem& item, int nColumn);
// The refused order as the lists keep it, with the server's text.
void Gf_MakeFailedOrderItem(const TradeOrder& order, LPCTSTR pszText, FailedOrderItem& item);
