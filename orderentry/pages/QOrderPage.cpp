/*
 * Keeps the order query list in step with g_OrderItemList and g_FailedOrderList, and builds the
 * cancel records sent to the session. A new order or report changes the global list first; then
 * the page either touches a single row or rebuilds them all in FillList, refused orders ahead of
 * accepted ones. Rows hold byte copies of their records, so a later change to a list item shows
 * only through SetText or a refill. g_pAppendedOrder and m_bRowsInListOrder decide whether a new
 * order may be added as one row.
 */
#include "QOrderPage.h"

#include "CancelConfirmDlg.h"
#include "CantrelGlobals.h"
#include "CantrelIds.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "OrderListIds.h"
#include "OrderPage.h"
#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <cstddef>
#include <cstring>

IMPLEMENT_DYNCREATE(CQOrderPage, CTradeListPage)

CFailedOrderList g_FailedOrderList;
const TradeOrderItem* g_pAppendedOrder = nullptr;

namespace
{
// The page whose boxes the order lists follow.
CQOrderPage* s_pFilterPage = nullptr;
}

// The results are cleared first, so a caller gets defined values even when no page exists.
void Gf_GetOrderFilters(BOOL& bDealt, BOOL& bCancelled, BOOL& bErrors)
{
    bDealt = bCancelled = bErrors = FALSE;
    if (s_pFilterPage != nullptr)
        s_pFilterPage->GetFilters(bDealt, bCancelled, bErrors);
}

// clang-format off
BEGIN_MESSAGE_MAP(CQOrderPage, CTradeListPage)
    ON_BN_CLICKED(IDC_QORDER_DEALT, OnFilterClicked)
    ON_BN_CLICKED(IDC_QORDER_CANCELLED, OnFilterClicked)
    ON_BN_CLICKED(IDC_QORDER_ERRORS, OnFilterClicked)
    ON_NOTIFY(NM_DBLCLK, TRADE_LIST_ID, OnListDblClk)
END_MESSAGE_MAP()
// clang-format on

namespace
{
// The order is fixed: SharedText, the row text functions and the SetText calls below use these
// positions as plain numbers (3 status, 6 quantity, 8 system number, 10 remark).
const TradeListColumn ORDER_COLUMNS[] = {
    {"委托号", LVCFMT_RIGHT, 100},  {"客户号", LVCFMT_LEFT, 100},  {"合约号", LVCFMT_LEFT, 100},
    {"委托状态", LVCFMT_LEFT, 120}, {"方向", LVCFMT_LEFT, 60},     {"开平", LVCFMT_LEFT, 60},
    {"数量", LVCFMT_RIGHT, 100},    {"委托价", LVCFMT_RIGHT, 100}, {"系统号", LVCFMT_LEFT, 100},
    {"交易编码", LVCFMT_LEFT, 100}, {"备注", LVCFMT_LEFT, 100},
};

// The columns both kinds of rows share (0 to 9 but 3).
template <class Item>
CString SharedText(const Item& item, int nColumn)
{
    CString strText;
    switch (nColumn)
    {
    case 0:
        strText.Format("%u", (unsigned)item.m_dwOrderNo);
        break;
    case 1:
        strText = Gf_FieldText(item.m_szCustomer, sizeof(item.m_szCustomer));
        break;
    case 2:
        strText = Gf_FieldText(item.m_szContract, sizeof(item.m_szContract));
        break;
    case 4:
        strText = Gf_SideText(item.m_chBuySell);
        break;
    case 5:
        strText = Gf_OpenCloseText(item.m_chOpenClose, item.m_chCloseToday);
        break;
    case 6:
        // Ordered lots, then outstanding lots: an order of 5 with 2 left shows "5:2". ApplyDeal
        // writes the same format by hand, so change both together.
        strText.Format("%u:%u", (unsigned)item.m_dwVolume, (unsigned)item.m_dwRemaining);
        break;
    case 7:
        strText = Gf_FieldText(item.m_szPrice, sizeof(item.m_szPrice));
        break;
    case 8:
        strText = Gf_FieldText(item.m_szSystemNo, sizeof(item.m_szSystemNo));
        break;
    case 9:
        strText = Gf_FieldText(item.m_szTradeCode, sizeof(item.m_szTradeCode));
        break;
    default:
        break;
    }
    return strText;
}

// Turns the flag bits into characters, the reverse of Gf_MakeCancelOrder. The two pairs run
// opposite ways: buy and open are '0' when their bit is set, hedge is '1' when set. A hedged buy
// to open thus gives side '0', open/close '0', hedge '1'. Close-today is '1' or a zero byte, not
// '0'.
template <class Item>
void FillItemFromOrder(const TradeOrder& order, Item& item)
{
    memcpy(item.m_szTrader, order.m_szTrader, sizeof(item.m_szTrader));
    memcpy(item.m_szCustomer, order.m_szCustomer, sizeof(item.m_szCustomer));
    memcpy(item.m_szContract, order.m_szContract, sizeof(item.m_szContract));
    item.m_dwOrderNo = order.m_dwOrderNo;
    item.m_byStatus = order.m_byStatus;
    memcpy(item.m_szPrice, order.m_szPrice, sizeof(item.m_szPrice));
    item.m_chOpenClose = (order.m_byFlags & TRADE_ORDER_OPEN) ? '0' : '1';
    item.m_chHedge = (order.m_byFlags & TRADE_ORDER_HEDGE) ? '1' : '0';
    item.m_chBuySell = (order.m_byFlags & TRADE_ORDER_BUY) ? '0' : '1';
    item.m_chCloseToday = (order.m_byFlags & TRADE_ORDER_CLOSE_TODAY) ? '1' : 0;
    item.m_dwVolume = order.m_dwVolume;
    // Nothing has been dealt yet, so the whole quantity is outstanding.
    item.m_dwRemaining = order.m_dwVolume;
    memcpy(item.m_szTradeCode, order.m_szTradeCode, sizeof(order.m_szTradeCode));
}
} // namespace

// Works out what a refill would show before the newest order and compares it with the rows
// present; a mismatch returns FALSE before anything is touched, so the caller can safely fall back
// to a full refill. The rows passed in need not be the query page's own, but the filter boxes
// applied are that page's.
BOOL Gf_AppendLastOrderRow(COrderRows& rows, BOOL bRowsInListOrder, BOOL bSelectLast)
{
    // Only right after AppendOrder: a rebuilt list may reuse the addresses.
    if (rows.GetList() == nullptr || rows.GetList()->m_hWnd == nullptr || !bRowsInListOrder || g_OrderItemList.IsEmpty() ||
        g_pAppendedOrder != &g_OrderItemList.GetTail())
        return FALSE;
    BOOL bDealt, bCancelled, bErrors;
    Gf_GetOrderFilters(bDealt, bCancelled, bErrors);
    // The rows a refill would show before the newest order: their count, and
    // the record of the last one.
    int nExpected = bErrors ? (int)g_FailedOrderList.GetCount() : 0;
    const void* pLastShown = nullptr;
    if (bErrors && !g_FailedOrderList.IsEmpty())
        pLastShown = &g_FailedOrderList.GetTail();
    POSITION posNewest = g_OrderItemList.GetTailPosition();
    // Applies the same two filter tests as CQOrderPage::FillList; if they drift apart, the
    // expected count is wrong. With errors shown, 2 refused orders and 3 earlier orders of which
    // one is hidden, nExpected ends at 2 + 2 = 4, and pLastShown is the last visible order.
    for (POSITION pos = g_OrderItemList.GetHeadPosition(); pos != nullptr && pos != posNewest;)
    {
        const TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        if ((!bDealt && item.m_byStatus == TRADE_STATUS_DEALT) ||
            (!bCancelled && Gf_IsCancelledStatus(item.m_byStatus)))
            continue;
        ++nExpected;
        pLastShown = &item;
    }
    const int nRows = rows.GetCount();
    // The row store, the list control and the expected count must agree, and the last row must
    // come from the expected record. In the example above that is row 3. With no rows there is no
    // last record to compare.
    if (nRows != nExpected || rows.GetList()->GetItemCount() != nRows ||
        (nRows > 0 && rows.GetRecord(nRows - 1) != pLastShown))
        return FALSE;
    const TradeOrderItem& newest = g_OrderItemList.GetTail();
    if ((!bDealt && newest.m_byStatus == TRADE_STATUS_DEALT) ||
        (!bCancelled && Gf_IsCancelledStatus(newest.m_byStatus)))
    {
        // The newest order is filtered out, so no row is added, but the caller still wants the end
        // of the list selected.
        if (bSelectLast && nRows > 0)
            rows.GetList()->SetItemState(nRows - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        return TRUE;
    }
    rows.AddOrder(newest);
    // The selection changed with the count and the scroll, in one paint.
    rows.ShowAppended(bSelectLast);
    return TRUE;
}

// Column 10 has no case in SharedText, so the remark of an accepted order is empty.
CString Gf_OrderRowText(const TradeOrderItem& item, int nColumn)
{
    if (nColumn == 3)
        return Gf_OrderItemStatusText(item);
    return SharedText(item, nColumn);
}

CString Gf_FailedRowText(const FailedOrderItem& item, int nColumn)
{
    // The status byte is not consulted here: a refused order shows the same text whatever it
    // holds.
    if (nColumn == 3)
        return QORDER_TEXT_REFUSED;
    if (nColumn == 10)
        return Gf_FieldText(item.m_szError, sizeof(item.m_szError));
    return SharedText(item, nColumn);
}

int COrderRows::AddOrder(const TradeOrderItem& item)
{
    // The kind stored here tells SnapshotText which record type to rebuild from the bytes; it must
    // match the type whose size is passed.
    return Add(&item, ORDER_ROW, sizeof(item));
}

void COrderRows::ReserveFor(int nFailed, int nOrders)
{
    // The byte total follows the two record sizes: 2 refused and 100 other orders reserve 102 rows
    // and room for 2 FailedOrderItem plus 100 TradeOrderItem copies.
    Reserve(nFailed + nOrders, (size_t)nFailed * sizeof(FailedOrderItem) + (size_t)nOrders * sizeof(TradeOrderItem));
}

int COrderRows::AddFailed(const FailedOrderItem& item)
{
    return Add(&item, FAILED_ROW, sizeof(item));
}

// Copying with memcpy needs both record types to stay plain data; a member such as a CString would
// break it.
CString COrderRows::SnapshotText(const void* pSnapshot, int nKind, int nColumn) const
{
    // The copies are byte copies: read them through aligned records.
    if (nKind == FAILED_ROW)
    {
        FailedOrderItem item;
        memcpy(&item, pSnapshot, sizeof(item));
        return Gf_FailedRowText(item, nColumn);
    }
    TradeOrderItem item;
    memcpy(&item, pSnapshot, sizeof(item));
    return Gf_OrderRowText(item, nColumn);
}

int COrderRows::FindOrder(DWORD dwOrderNo) const
{
    // Column 0 is the number of the row's record: no row has another text set there.
    for (int i = 0; i < GetCount(); ++i)
    {
        DWORD dwRowNo;
        // The offset of TradeOrderItem is used for both kinds of rows, so FailedOrderItem must
        // hold its number at the same offset. The first matching row wins, and refused rows come
        // first in list order.
        memcpy(&dwRowNo, (const char*)GetSnapshot(i) + offsetof(TradeOrderItem, m_dwOrderNo), sizeof(dwRowNo));
        if (dwRowNo == dwOrderNo)
            return i;
    }
    return -1;
}

void Gf_MakeFailedOrderItem(const TradeOrder& order, LPCTSTR pszText, FailedOrderItem& item)
{
    // FillItemFromOrder leaves the system number alone, so clearing the record is what makes
    // column 8 empty for a refused order.
    memset(&item, 0, sizeof(item));
    FillItemFromOrder(order, item);
    // A longer text is cut between characters; the field keeps its terminator.
    Gf_SetFieldText(item.m_szError, sizeof(item.m_szError) - 1, pszText);
}

// The status is left zero here; both callers set it afterwards, each to a different value.
void Gf_MakeCancelOrder(const TradeOrderItem& item, TradeOrder& cancel)
{
    memset(&cancel, 0, sizeof(cancel));
    memcpy(cancel.m_szTrader, item.m_szTrader, sizeof(cancel.m_szTrader));
    memcpy(cancel.m_szCustomer, item.m_szCustomer, sizeof(cancel.m_szCustomer));
    memcpy(cancel.m_szContract, item.m_szContract, sizeof(cancel.m_szContract));
    cancel.m_dwOrderNo = item.m_dwOrderNo;
    memcpy(cancel.m_szPrice, item.m_szPrice, sizeof(cancel.m_szPrice));
    memcpy(cancel.m_szSystemNo, item.m_szSystemNo, sizeof(cancel.m_szSystemNo));
    cancel.m_dwVolume = item.m_dwVolume;
    BYTE byFlags = 0;
    if (item.m_chCloseToday == '1')
        byFlags |= TRADE_ORDER_CLOSE_TODAY;
    if (item.m_chHedge == '1')
        byFlags |= TRADE_ORDER_HEDGE;
    if (item.m_chBuySell == '0')
        byFlags |= TRADE_ORDER_BUY;
    if (item.m_chOpenClose == '0')
        byFlags |= TRADE_ORDER_OPEN;
    cancel.m_byFlags = byFlags;
}

CQOrderPage::CQOrderPage()
    : CTradeListPage(IDD_QORDER_PAGE, "&2委托", "QOrder", ORDER_COLUMNS, 11), m_pOrderPage(nullptr), m_nFillCount(0),
      m_bRowsInListOrder(FALSE)
{
    SetAutoQuery(&g_AutoFlushQOrder);
    SetPageHint(QORDER_TEXT_HINT);
    SetTopBand(TRADE_LIST_TOP_BAND);
    SetSortSign(&g_OrderSortSign);
    // Only the value 1 checks a box; a missing key or another number leaves it unchecked. These
    // values count until the dialog exists.
    m_bShowDealt = Gf_ReadIniInt("Config", "OrderDealed", 0) == 1;
    m_bShowCancelled = Gf_ReadIniInt("Config", "OrderDeleted", 0) == 1;
    m_bShowErrors = Gf_ReadIniInt("Config", "OrderError", 0) == 1;
    // The latest page takes over as the source of the filters. The destructor clears the pointer
    // only if it still names that page, so destroying an older page does not cut off a newer one.
    s_pFilterPage = this;
    SetRows(&m_rows);
}

CQOrderPage::~CQOrderPage()
{
    if (s_pFilterPage == this)
        s_pFilterPage = nullptr;
}

BOOL CQOrderPage::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    CheckDlgButton(IDC_QORDER_DEALT, m_bShowDealt ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_QORDER_CANCELLED, m_bShowCancelled ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_QORDER_ERRORS, m_bShowErrors ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Copies the boxes into the members on each call while the window exists. Without a window the
// members answer: the ini values at first, later the states read last.
void CQOrderPage::GetFilters(BOOL& bDealt, BOOL& bCancelled, BOOL& bErrors)
{
    if (m_hWnd != nullptr)
    {
        m_bShowDealt = IsDlgButtonChecked(IDC_QORDER_DEALT) == BST_CHECKED;
        m_bShowCancelled = IsDlgButtonChecked(IDC_QORDER_CANCELLED) == BST_CHECKED;
        m_bShowErrors = IsDlgButtonChecked(IDC_QORDER_ERRORS) == BST_CHECKED;
    }
    bDealt = m_bShowDealt;
    bCancelled = m_bShowCancelled;
    bErrors = m_bShowErrors;
}

void CQOrderPage::SendQuery()
{
    g_TradeSession.QueryOrders();
}

void CQOrderPage::SortList(int nColumn)
{
    // After a header sort the last row need not be the latest order, so the next AppendOrder must
    // refill instead of adding a row at the end.
    m_bRowsInListOrder = FALSE;
    m_rows.Sort(&Gf_CompareOrderItems, (LPARAM)nColumn);
}

void CQOrderPage::OnFilterClicked()
{
    // This page first, then the order entry page's list, which follows the same boxes.
    // m_pOrderPage is null until someone sets it.
    FillList();
    if (m_pOrderPage != nullptr)
        m_pOrderPage->FillOrderList();
}

void CQOrderPage::FillList()
{
    ++m_nFillCount;
    // Cleared before the window check, so it happens even without a list. When AppendOrder falls
    // back to a refill, Gf_AppendLastOrderRow therefore returns FALSE for other order lists too,
    // until another order is appended.
    g_pAppendedOrder = nullptr;
    BOOL bDealt, bCancelled, bErrors;
    GetFilters(bDealt, bCancelled, bErrors);
    if (m_list.m_hWnd == nullptr)
        return;
    m_rows.Clear();
    // An upper bound: orders the filters skip below are counted as well.
    m_rows.ReserveFor(bErrors ? (int)g_FailedOrderList.GetCount() : 0, (int)g_OrderItemList.GetCount());
    if (bErrors)
    {
        POSITION pos = g_FailedOrderList.GetHeadPosition();
        while (pos != nullptr)
            m_rows.AddFailed(g_FailedOrderList.GetNext(pos));
    }
    POSITION pos = g_OrderItemList.GetHeadPosition();
    while (pos != nullptr)
    {
        const TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        if (!bDealt && item.m_byStatus == TRADE_STATUS_DEALT)
            continue;
        if (!bCancelled && Gf_IsCancelledStatus(item.m_byStatus))
            continue;
        // Passes the list element itself, not a local copy, because Gf_AppendLastOrderRow later
        // compares the row's record with element addresses.
        m_rows.AddOrder(item);
    }
    m_rows.Show(FALSE);
    m_bRowsInListOrder = TRUE;
}

BOOL Gf_IsCancelledStatus(BYTE byStatus)
{
    return byStatus == TRADE_STATUS_CANCELLED || byStatus == TRADE_STATUS_HOST_CANCELLED ||
           byStatus == TRADE_STATUS_HOST_CANCELLED2;
}

int CQOrderPage::FindOrderRow(DWORD dwOrderNo)
{
    if (m_list.m_hWnd == nullptr)
        return -1;
    return m_rows.FindOrder(dwOrderNo);
}

void CQOrderPage::AppendOrder(const TradeOrder& order)
{
    TradeOrderItem item;
    Gf_MakeOrderItem(order, item);
    g_OrderItemList.AddTail(item);
    // Must point at the list's own element, not at the local item, and be set before the call
    // below, which compares it with the tail.
    g_pAppendedOrder = &g_OrderItemList.GetTail();
    // The rows as a refill would leave them but for the new order: one row
    // more instead of thousands again.
    if (Gf_AppendLastOrderRow(m_rows, m_bRowsInListOrder))
    {
        ++m_nFillCount;
        return;
    }
    FillList();
}

// Refills instead of appending, since refused orders stand ahead of all accepted ones and the new
// row does not belong at the end.
void CQOrderPage::AppendFailedOrder(const TradeOrder& order, LPCTSTR pszText)
{
    FailedOrderItem item;
    Gf_MakeFailedOrderItem(order, pszText, item);
    g_FailedOrderList.AddTail(item);
    FillList();
}

void CQOrderPage::ApplyDeal(TradeDealReport& deal)
{
    TradeOrderItem* pItem = Gf_ApplyDealToOrderItems(deal);
    if (pItem == nullptr)
        return;
    // The order item is already updated at this point. No row, because of a filter or a missing
    // window, just ends the work; a refill reads the new values.
    const int nRow = FindOrderRow(pItem->m_dwOrderNo);
    if (nRow < 0)
        return;
    BOOL bDealt, bCancelled, bErrors;
    GetFilters(bDealt, bCancelled, bErrors);
    if (!bDealt && pItem->m_byStatus == TRADE_STATUS_DEALT)
    {
        // A refill would leave out this fully dealt order too, so the rows still match the filters
        // and the next order can be appended as one row.
        m_rows.Delete(nRow);
        return;
    }
    m_rows.SetText(nRow, 3, Gf_OrderItemStatusText(*pItem));
    CString strVolume;
    strVolume.Format("%u:%u", (unsigned)pItem->m_dwVolume, (unsigned)pItem->m_dwRemaining);
    m_rows.SetText(nRow, 6, strVolume);
}

void CQOrderPage::ApplyOrderReport(const TradeOrder& order)
{
    POSITION pos = g_OrderItemList.GetHeadPosition();
    TradeOrderItem* pItem = nullptr;
    while (pos != nullptr && pItem == nullptr)
    {
        TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        if (item.m_dwOrderNo == order.m_dwOrderNo)
            pItem = &item;
    }
    // A report of an order this client does not list changes nothing.
    if (pItem == nullptr)
        return;
    pItem->m_byStatus = order.m_byStatus;
    memcpy(pItem->m_szSystemNo, order.m_szSystemNo, sizeof(order.m_szSystemNo));
    // The traded lots of the report, so that a refill shows the same status.
    if (order.m_dwCheckValue > pItem->m_dwTraded)
        pItem->m_dwTraded = order.m_dwCheckValue;
    const int nRow = FindOrderRow(order.m_dwOrderNo);
    if (nRow < 0)
        return;
    BOOL bDealt, bCancelled, bErrors;
    GetFilters(bDealt, bCancelled, bErrors);
    if (!bCancelled && Gf_IsCancelledStatus(order.m_byStatus))
    {
        m_rows.Delete(nRow);
        return;
    }
    m_rows.SetText(nRow, 3, Gf_OrderStatusText(order.m_byStatus, order.m_dwCheckValue, order.m_dwVolume));
    m_rows.SetText(nRow, 8, Gf_FieldText(order.m_szSystemNo, sizeof(order.m_szSystemNo)));
}

void CQOrderPage::OnListDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const int nRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0)
        return;
    // The number is read from the row's text, so the lookup below works in whatever order the rows
    // stand. A refused order is not in g_OrderItemList; unless an accepted order has its number,
    // nothing happens.
    const DWORD dwOrderNo = (DWORD)strtoul(m_rows.GetText(nRow, 0), nullptr, 10);
    // The last item of that number.
    const TradeOrderItem* pItem = nullptr;
    POSITION pos = g_OrderItemList.GetTailPosition();
    while (pos != nullptr && pItem == nullptr)
    {
        const TradeOrderItem& item = g_OrderItemList.GetPrev(pos);
        if (item.m_dwOrderNo == dwOrderNo)
            pItem = &item;
    }
    if (pItem == nullptr)
        return;
    if (pItem->m_byStatus != TRADE_STATUS_REPORTED && pItem->m_byStatus != TRADE_STATUS_WAITING &&
        pItem->m_byStatus != TRADE_STATUS_PART_DEALT)
        return;
    TradeOrder cancel;
    // The record is complete before the question appears. The message box runs its own message
    // loop, and pItem is not used after it.
    Gf_MakeCancelOrder(*pItem, cancel);
    cancel.m_byStatus = TRADE_STATUS_CANCEL_WAITING;
    Gf_SetFieldText(cancel.m_szBatchTag, sizeof(cancel.m_szBatchTag), g_OwnAccount);
    CString strFormat, strQuestion;
    // The resource text must hold exactly one conversion for a long, the order number.
    strFormat.LoadString(IDS_CANCEL_QUESTION);
    strQuestion.Format(strFormat, (long)dwOrderNo);
    if (AfxMessageBox(strQuestion, MB_YESNO) != IDYES)
        return;
    const BYTE byLead = Gf_GetContractExchange(cancel);
    g_TradeSession.SendCancel(cancel, byLead);
}

void CQOrderPage::CancelSelected()
{
    RecordCall("CancelSelected");
    CCancelConfirmDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    const TradeOrderItem* pItem = nullptr;
    POSITION pos = g_OrderItemList.GetHeadPosition();
    while (pos != nullptr && pItem == nullptr)
    {
        const TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        if (item.m_dwOrderNo == dialog.m_dwOrderNo)
            pItem = &item;
    }
    if (pItem == nullptr)
    {
        AfxMessageBox(QORDER_TEXT_NOT_OURS);
        return;
    }
    // Stricter than the double-click, which also accepts TRADE_STATUS_WAITING. Here the user gets
    // a message instead of silence.
    if (pItem->m_byStatus != TRADE_STATUS_REPORTED && pItem->m_byStatus != TRADE_STATUS_PART_DEALT)
    {
        AfxMessageBox(QORDER_TEXT_CANNOT_CANCEL);
        return;
    }
    TradeOrder cancel;
    Gf_MakeCancelOrder(*pItem, cancel);
    // The cancel carries the order's current status, not TRADE_STATUS_CANCEL_WAITING as on a
    // double-click.
    cancel.m_byStatus = pItem->m_byStatus;
    const BYTE byLead = Gf_GetContractExchange(cancel);
    g_TradeSession.SendCancel(cancel, byLead);
}
