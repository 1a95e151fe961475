#pragma once
// CQOrderPage: page "&2委托" (dialog 130) of the main sheet, the day's orders
// of g_OrderItemList and, on request, the orders the server refused
// (g_FailedOrderList). It keeps the rows current as order, cancel and deal
// reports arrive, and cancels an order on a double-click or by its number.
#include "List.h"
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
BOOL Gf_AppendLastOrderRow(CListCtrl& list, BOOL bRowsInListOrder);
// The order AppendOrder added last, until the next refill of the order query
// page's list (the one case in which a list may grow by a single row).
extern const TradeOrderItem* g_pAppendedOrder;
// Whether a status letter is one of the cancelled ones (by the user or the host).
BOOL Gf_IsCancelledStatus(BYTE byStatus);
// The row of an order list showing the order number in column 0, -1 when none.
int Gf_FindOrderRow(CListCtrl& list, DWORD dwOrderNo);
// The eleven column texts of an order row, shared by both order lists.
void Gf_SetOrderRowTexts(CListCtrl& list, int nRow, const TradeOrderItem& item);
void Gf_SetFailedRowTexts(CListCtrl& list, int nRow, const FailedOrderItem& item);
// The refused order as the lists keep it, with the server's text.
void Gf_MakeFailedOrderItem(const TradeOrder& order, LPCTSTR pszText, FailedOrderItem& item);
