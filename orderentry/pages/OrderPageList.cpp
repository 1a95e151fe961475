// The order entry page's quote box, availability hint and list of the day's
// orders: the rows follow g_OrderItemList and the refused orders under the
// order query page's filter boxes, and a double-click cancels an order.
#include "OrderPage.h"

#include "CantrelGlobals.h"
#include "ColorDialog.h"
#include "Dc.h"
#include "ModalAnswerer.h"
#include "OrderChecks.h"
#include "OrderListIds.h"
#include "OrderTexts.h"
#include "QOrderPage.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// An entry's position here is its column number. ApplyDeal and ApplyOrderReport write to columns
// 3, 6 and 8 by number, and the double-click reads the order number from column 0, so moving an
// entry means changing those numbers too.
const TradeListColumn DAY_ORDER_COLUMNS[] = {
    {"委托号", LVCFMT_RIGHT, 100},  {"客户号", LVCFMT_LEFT, 100},  {"合约号", LVCFMT_LEFT, 100},
    {"委托状态", LVCFMT_LEFT, 120}, {"方向", LVCFMT_LEFT, 60},     {"开平", LVCFMT_LEFT, 60},
    {"数量", LVCFMT_RIGHT, 100},    {"委托价", LVCFMT_RIGHT, 100}, {"系统号", LVCFMT_LEFT, 100},
    {"交易编码", LVCFMT_LEFT, 100}, {"备注", LVCFMT_LEFT, 100},
};
// Must equal the number of entries above: it sizes the order arrays in SetupOrderList and bounds
// its loops.
const int DAY_ORDER_COLUMN_COUNT = 11;

// Used both for colouring the fields in OnCtlColor and for repainting them in PickQuoteColor; a
// field missing here would get neither.
const int QUOTE_EDITS[] = {IDC_ORDER_ASK_PRICE, IDC_ORDER_ASK_VOLUME, IDC_ORDER_LIMIT_UP,
                           IDC_ORDER_BID_PRICE, IDC_ORDER_BID_VOLUME, IDC_ORDER_LIMIT_DOWN};

// The day's list whose rows a header click has put out of the lists' order.
HWND s_hSortedList = nullptr;

} // namespace

// Attaches the list once, then inserts the columns with their stored widths and applies the stored
// column order.
void COrderPage::SetupOrderList()
{
    m_quoteTextColor = RGB(g_HQColor[0], g_HQColor[1], g_HQColor[2]);
    // The day's orders may be thousands: the list is an owner-data list of m_orderRows.
    if (m_orderList.m_hWnd == nullptr && !m_orderRows.CreateFromDlgItem(this, IDC_ORDER_LIST, m_orderList))
        return;
    // Header dragging lets the user move columns on screen; the column numbers used by the row
    // code stay the same.
    m_orderList.SetExtendedStyle(m_orderList.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // The widths and the order of the order query page's settings.
    int order[DAY_ORDER_COLUMN_COUNT];
    // The stored order must be a permutation of 0 to 10, and seen marks the positions already
    // taken. With 0, 1, 1 stored for the first three columns, the third finds position 1 taken and
    // the whole stored order is dropped.
    bool seen[DAY_ORDER_COLUMN_COUNT] = {};
    bool bValid = true;
    for (int i = 0; i < DAY_ORDER_COLUMN_COUNT; ++i)
    {
        CString strKey;
        strKey.Format("%d", i);
        // -1 stands for no stored width and brings in the default; a stored 0 is taken as it is.
        const int nWidth = Gf_ReadIniInt("QOrder Width", strKey, -1);
        m_orderList.InsertColumn(i, DAY_ORDER_COLUMNS[i].m_pszHeader, DAY_ORDER_COLUMNS[i].m_nFormat,
                                 nWidth == -1 ? DAY_ORDER_COLUMNS[i].m_nDefaultWidth : nWidth);
        order[i] = Gf_ReadIniInt("QOrder Page", strKey, i);
        // The range tests come before seen is read, so a stored value such as 11 or -1 never
        // becomes an index. Once bValid is FALSE it stays so, and the marking below stops as well.
        bValid = bValid && order[i] >= 0 && order[i] < DAY_ORDER_COLUMN_COUNT && !seen[order[i]];
        if (bValid)
            seen[order[i]] = true;
    }
    // One bad value resets all columns to table order, since mixing good and bad positions could
    // use a position twice.
    if (!bValid)
        for (int i = 0; i < DAY_ORDER_COLUMN_COUNT; ++i)
            order[i] = i;
    // The order array names every column, so this must follow the loop that inserts them.
    m_orderList.SetColumnOrderArray(DAY_ORDER_COLUMN_COUNT, order);
}

void COrderPage::ShowQuote(const TradeQuote* pQuote)
{
    // Without a quote the pending price request is dropped too, so a later quote does not fill the
    // price by surprise.
    if (pQuote == nullptr)
    {
        // The box keeps its texts.
        m_bPriceFromQuote = FALSE;
        return;
    }
    m_strBidPrice.Format("%ld", (long)pQuote->m_dwValues[TRADE_QUOTE_BID_PRICE]);
    m_strBidVolume.Format("%ld", (long)pQuote->m_dwValues[TRADE_QUOTE_BID_VOLUME]);
    m_strAskPrice.Format("%ld", (long)pQuote->m_dwValues[TRADE_QUOTE_ASK_PRICE]);
    m_strAskVolume.Format("%ld", (long)pQuote->m_dwValues[TRADE_QUOTE_ASK_VOLUME]);
    m_strLimitUp.Format("%ld", (long)pQuote->m_dwValues[TRADE_QUOTE_LIMIT_UP]);
    m_strLimitDown.Format("%ld", (long)pQuote->m_dwValues[TRADE_QUOTE_LIMIT_DOWN]);
    // The member texts are already set here, so they hold the quote even when the page has no
    // window. m_bPriceFromQuote stays set in that case and the next quote with a window can still
    // fill the price.
    if (m_hWnd == nullptr)
        return;
    SetDlgItemText(IDC_ORDER_BID_PRICE, m_strBidPrice);
    SetDlgItemText(IDC_ORDER_BID_VOLUME, m_strBidVolume);
    SetDlgItemText(IDC_ORDER_ASK_PRICE, m_strAskPrice);
    SetDlgItemText(IDC_ORDER_ASK_VOLUME, m_strAskVolume);
    SetDlgItemText(IDC_ORDER_LIMIT_UP, m_strLimitUp);
    SetDlgItemText(IDC_ORDER_LIMIT_DOWN, m_strLimitDown);
    CString strCaption;
    strCaption.Format(" 行情：%s ", (LPCTSTR)Gf_GetTradeText(pQuote->m_szContract));
    SetDlgItemText(IDC_ORDER_QUOTE_BOX, strCaption);
    // The price is filled once per request: the flag is cleared below, so later quotes leave alone
    // what the user has typed.
    if (m_bPriceFromQuote)
    {
        // Selection 0 is buy. A buyer gets the ask price and a seller the bid price; without a
        // direction box the bid price is taken.
        const BOOL bBuy = m_directionBox.m_hWnd != nullptr && m_directionBox.GetCurSel() == 0;
        SetDlgItemText(IDC_ORDER_PRICE, bBuy ? m_strAskPrice : m_strBidPrice);
        m_bPriceFromQuote = FALSE;
    }
}

// Puts the hint on the sheet and joins it with an availability text when a caller has set
// m_pPendingAvailability.
void COrderPage::ShowHint(LPCTSTR pszText)
{
    // The copy is made before m_strHint is assigned, so a pointer into the text of m_strHint
    // itself stays usable. A null pointer becomes an empty hint.
    const CString strText = pszText != nullptr ? pszText : "";
    if (m_hWnd == nullptr || ::GetParent(m_hWnd) == nullptr)
        return;
    m_strHint = strText;
    SetSheetHint(strText);
    if (m_pPendingAvailability == nullptr)
        return;
    // An empty pending text takes over the hint. One that starts with the availability word is
    // shown after the hint, two blanks between them, and any other text is left as it is. Left
    // counts bytes, and the two Chinese characters take four in a double-byte code page.
    if (m_pPendingAvailability->IsEmpty())
        *m_pPendingAvailability = strText;
    else if (m_pPendingAvailability->Left(4) == "可用")
    {
        m_strHint = strText + "  " + *m_pPendingAvailability;
        SetSheetHint(m_strHint);
    }
}

// Tries to append just the newest order and otherwise rebuilds all rows from the two lists.
// Refused orders come first, then the day's orders in list order.
void COrderPage::FillOrderList()
{
    if (m_orderList.m_hWnd == nullptr)
        return;
    // After an answer the list lacks only the newest order: one row more.
    // The newest row selected, as after a refill.
    const BOOL bAppended = Gf_AppendLastOrderRow(m_orderRows, s_hSortedList != m_orderList.m_hWnd, TRUE);
    // Cleared whichever way the append went, so the next fill does not meet this order again as a
    // new one.
    g_pAppendedOrder = nullptr;
    if (bAppended)
        return;
    // The rebuild below restores the lists' own order, so the sorted mark goes and later fills may
    // append again.
    s_hSortedList = nullptr;
    BOOL bDealt = FALSE, bCancelled = FALSE, bErrors = FALSE;
    Gf_GetOrderFilters(bDealt, bCancelled, bErrors);
    m_orderRows.Clear();
    // These counts are upper limits, as the filters below may leave some orders out.
    m_orderRows.ReserveFor(bErrors ? (int)g_FailedOrderList.GetCount() : 0, (int)g_OrderItemList.GetCount());
    if (bErrors)
    {
        POSITION pos = g_FailedOrderList.GetHeadPosition();
        while (pos != nullptr)
            m_orderRows.AddFailed(g_FailedOrderList.GetNext(pos));
    }
    POSITION pos = g_OrderItemList.GetHeadPosition();
    while (pos != nullptr)
    {
        const TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        // Only fully dealt and cancelled orders can be filtered out. With both boxes off, a partly
        // dealt or waiting order still gets its row.
        if ((!bDealt && item.m_byStatus == TRADE_STATUS_DEALT) ||
            (!bCancelled && Gf_IsCancelledStatus(item.m_byStatus)))
            continue;
        m_orderRows.AddOrder(item);
    }
    // The newest row selected, one redraw and one scroll for the whole list.
    m_orderRows.Show(TRUE);
}

// Goes through m_orderRows when the list is attached, so the row data and the control empty
// together; before that, only the control itself can be told.
void COrderPage::EmptyOrderList()
{
    if (m_orderList.m_hWnd != nullptr)
        m_orderRows.RemoveAll();
    else if (m_hWnd != nullptr)
        SendDlgItemMessage(IDC_ORDER_LIST, LVM_DELETEALLITEMS, 0, 0);
}

// Updates one row in place after a deal, without a refill, so selection and sort order are not
// rebuilt. An order that has no row, for instance one filtered out, is passed over.
void COrderPage::ApplyDeal(const TradeDealReport& deal)
{
    if (m_orderList.m_hWnd == nullptr)
        return;
    const TradeOrderItem* pItem = nullptr;
    // The condition on pItem ends the search at the first match.
    for (POSITION pos = g_OrderItemList.GetHeadPosition(); pos != nullptr && pItem == nullptr;)
    {
        const TradeOrderItem& item = g_OrderItemList.GetNext(pos);
        if (item.m_dwOrderNo == deal.m_dwOrderNo)
            pItem = &item;
    }
    const int nRow = m_orderRows.FindOrder(deal.m_dwOrderNo);
    if (nRow < 0)
        return;
    BOOL bDealt = FALSE, bCancelled = FALSE, bErrors = FALSE;
    Gf_GetOrderFilters(bDealt, bCancelled, bErrors);
    // A fully dealt order no longer passes the filter, so its row is removed just as a refill
    // would leave it out.
    if (!bDealt && deal.m_byStatus == TRADE_STATUS_DEALT)
    {
        m_orderRows.Delete(nRow);
        return;
    }
    m_orderRows.SetText(nRow, 3, Gf_OrderStatusText(deal.m_byStatus, deal.m_dwDealVolume, deal.m_dwOrderVolume));
    // The volume text comes from the stored order and not from the deal, so it shows the remainder
    // as the list holds it at this moment. An order of 10 lots with 4 remaining reads "10:4". If
    // the order is not in the list, only the status changes.
    if (pItem != nullptr)
    {
        CString strVolume;
        strVolume.Format("%u:%u", (unsigned)pItem->m_dwVolume, (unsigned)pItem->m_dwRemaining);
        m_orderRows.SetText(nRow, 6, strVolume);
    }
}

// The counterpart of ApplyDeal for order reports: it refreshes the status and the system number of
// a row that is already there.
void COrderPage::ApplyOrderReport(const TradeOrder& order)
{
    if (m_orderList.m_hWnd == nullptr)
        return;
    // Reports add no row: a new order shows when the day's orders come again.
    const int nRow = m_orderRows.FindOrder(order.m_dwOrderNo);
    if (nRow < 0)
        return;
    BOOL bDealt = FALSE, bCancelled = FALSE, bErrors = FALSE;
    Gf_GetOrderFilters(bDealt, bCancelled, bErrors);
    // Only the cancelled filter is tested here; ApplyDeal applies the dealt one.
    if (!bCancelled && Gf_IsCancelledStatus(order.m_byStatus))
    {
        m_orderRows.Delete(nRow);
        return;
    }
    // The check value stands where ApplyDeal passes the dealt volume, so both feed the same status
    // text.
    m_orderRows.SetText(nRow, 3, Gf_OrderStatusText(order.m_byStatus, order.m_dwCheckValue, order.m_dwVolume));
    m_orderRows.SetText(nRow, 8, Gf_GetTradeText(order.m_szSystemNo));
}

// Works on the selected row, then finds its order in g_OrderItemList, asks the user and sends the
// cancel. Nothing is sent before the answer is Yes.
void COrderPage::OnOrderListDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (m_orderList.m_hWnd == nullptr)
        return;
    const int nRow = m_orderList.GetNextItem(-1, LVNI_SELECTED);
    if (nRow < 0)
        return;
    // The row holds only texts, so the order number is read back from column 0 and looked up
    // again.
    const DWORD dwOrderNo = (DWORD)strtoul(m_orderRows.GetText(nRow, 0), nullptr, 10);
    const TradeOrderItem* pItem = nullptr;
    // The search runs from the tail, so the newest order wins if a number occurs twice.
    for (POSITION pos = g_OrderItemList.GetTailPosition(); pos != nullptr && pItem == nullptr;)
    {
        const TradeOrderItem& item = g_OrderItemList.GetPrev(pos);
        if (item.m_dwOrderNo == dwOrderNo)
            pItem = &item;
    }
    // Rows without a matching order in g_OrderItemList end here and cannot be cancelled.
    if (pItem == nullptr)
        return;
    const BYTE byStatus = pItem->m_byStatus;
    // Only reported, partly dealt and waiting orders can be cancelled; a double-click on another
    // status does nothing.
    if (byStatus != TRADE_STATUS_REPORTED && byStatus != TRADE_STATUS_PART_DEALT && byStatus != TRADE_STATUS_WAITING)
        return;
    TradeOrder cancel;
    Gf_MakeCancelOrder(*pItem, cancel);
    cancel.m_byStatus = TRADE_STATUS_CANCEL_WAITING;
    Gf_SetFieldText(cancel.m_szBatchTag, sizeof(cancel.m_szBatchTag), g_OwnAccount);
    CString strQuestion;
    UINT nType = MB_YESNO;
    if (byStatus == TRADE_STATUS_WAITING)
    {
        // The line breaks are LF CR, as the question has always had them.
        strQuestion.Format("%d 号委托单状态不明, 可能已经报入, 请致电交易所场内核实.\n\r"
                           "如果要强行撤除, 本撤单命令将只在本系统内执行, 交易所不会接受该操作.\n\r千万慎重!",
                           (int)dwOrderNo);
        // No is the default button for an order of unclear state, so a quick Enter does not cancel
        // it.
        nType |= MB_DEFBUTTON2;
    }
    else
    {
        CString strFormat;
        strFormat.LoadString(IDS_CANCEL_QUESTION);
        strQuestion.Format(strFormat, (long)dwOrderNo);
    }
    if (AfxMessageBox(strQuestion, nType) != IDYES)
        return;
    CString strLine;
    strLine.Format(
        "撤单发送/本地 %d, %s, %s, %s, %d, %s, %s", (int)dwOrderNo, (LPCTSTR)Gf_GetTradeText(cancel.m_szCustomer),
        (LPCTSTR)Gf_GetTradeText(cancel.m_szContract), Gf_SideTextOfFlags(cancel.m_byFlags), (int)cancel.m_dwVolume,
        Gf_OpenCloseText(pItem->m_chOpenClose, pItem->m_chCloseToday), (LPCTSTR)Gf_GetTradeText(cancel.m_szPrice));
    // Written before the send, so the log records the attempt and not its outcome.
    g_TradeLog.WriteLine(strLine, TRUE);
    const BYTE byLead = Gf_GetContractExchange(cancel);
    g_TradeSession.SendCancel(cancel, byLead);
}

void COrderPage::OnOrderListColumnClick(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    // The sign turns on every click, whichever column is hit: a click on column 1 followed by one
    // on column 5 sorts the two with opposite signs.
    g_OrderSortSign = -g_OrderSortSign;
    // Marks the list as out of the lists' order, so the next FillOrderList rebuilds it instead of
    // appending a row at the end.
    s_hSortedList = m_orderList.m_hWnd;
    if (m_orderList.m_hWnd != nullptr)
        m_orderRows.Sort(&Gf_CompareOrderItems, (LPARAM)((NMLISTVIEW*)pNotify)->iSubItem);
}

void COrderPage::OnOrderListGetDispInfo(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    // An owner-data list stores no texts of its own and asks for them here whenever it draws a
    // row.
    m_orderRows.GetDispInfo((NMLVDISPINFO*)pNotify);
}

// An owner-data list cannot search its own rows, so it asks here. The result is a row number, or
// -1 when nothing matches.
void COrderPage::OnOrderListFindItem(NMHDR* pNotify, LRESULT* pResult)
{
    *pResult = m_orderRows.FindItem((NMLVFINDITEM*)pNotify);
}

HBRUSH COrderPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class is called first because its brush is returned on every path; only the text
    // colour and background mode are changed afterwards.
    HBRUSH hBrush = CTradePage::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd == nullptr || pDC == nullptr)
        return hBrush;
    const int nId = pWnd->GetDlgCtrlID();
    for (int nQuote : QUOTE_EDITS)
        if (nId == nQuote)
        {
            pDC->SetTextColor(m_quoteTextColor);
            pDC->SetBkMode(TRANSPARENT);
            return hBrush;
        }
    // Sent to any other control too, but the answer counts only for the three boxes tested below.
    const int nSel = (int)SendDlgItemMessage(nId, CB_GETCURSEL, 0, 0);
    COLORREF crText;
    // For direction and hedge, selection 0 is red and anything else green. For open and close, 0
    // is red, 2 is green, and 1 or no selection is black.
    if (nId == IDC_ORDER_BUY_SELL || nId == IDC_ORDER_HEDGE)
        crText = nSel == 0 ? RGB(255, 0, 0) : RGB(0, 128, 0);
    else if (nId == IDC_ORDER_OPEN_CLOSE)
        crText = nSel == 0 ? RGB(255, 0, 0) : (nSel == 2 ? RGB(0, 128, 0) : RGB(0, 0, 0));
    else
        return hBrush;
    pDC->SetTextColor(crText);
    pDC->SetBkMode(TRANSPARENT);
    return hBrush;
}

// Lays out the quote box in the lowest 59 pixels of the page: three label and field pairs in an
// upper row and three in a lower one.
void COrderPage::LayoutQuoteBox(int cx, int cy)
{
    (void)cx;
    if (m_hWnd == nullptr)
        return;
    CWnd* pBox = GetDlgItem(IDC_ORDER_QUOTE_BOX);
    if (pBox == nullptr)
        return;
    // Only moved for now: the width depends on where the last field ends, which is known after the
    // placing below.
    pBox->SetWindowPos(nullptr, 0, cy - 59, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    // The four arrays run in parallel: index i is the same column in each.
    const int upperLabels[] = {IDC_ORDER_ASK_PRICE_LABEL, IDC_ORDER_ASK_VOLUME_LABEL, IDC_ORDER_LIMIT_UP_LABEL};
    const int upperEdits[] = {IDC_ORDER_ASK_PRICE, IDC_ORDER_ASK_VOLUME, IDC_ORDER_LIMIT_UP};
    const int lowerLabels[] = {IDC_ORDER_BID_PRICE_LABEL, IDC_ORDER_BID_VOLUME_LABEL, IDC_ORDER_LIMIT_DOWN_LABEL};
    const int lowerEdits[] = {IDC_ORDER_BID_PRICE, IDC_ORDER_BID_VOLUME, IDC_ORDER_LIMIT_DOWN};
    // The labels as wide as the widest of their texts in their font, at least 38.
    int nLabelWidth = 38;
    {
        CClientDC dc(this);
        for (const int* pIds : {upperLabels, lowerLabels})
            for (int i = 0; i < 3; ++i)
            {
                CWnd* pLabel = GetDlgItem(pIds[i]);
                if (pLabel == nullptr)
                    continue;
                CString strText;
                pLabel->GetWindowText(strText);
                // Text is measured in the label's own font, and the old font goes back before the
                // next label and before the DC is released.
                CFont* pOldFont = dc.SelectObject(pLabel->GetFont());
                nLabelWidth = std::max(nLabelWidth, (int)dc.GetTextExtent(strText).cx + 2);
                dc.SelectObject(pOldFont);
            }
    }
    // Heights in pixels, so that two rows fit the band whatever the font.
    auto place = [&](int nId, int x, int y, int nWidth, int nHeight)
    {
        if (CWnd* pWnd = GetDlgItem(nId))
            pWnd->SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (int i = 0; i < 3; ++i)
    {
        // The step is the label width plus 70: a gap of 2, a field of 62 and a gap of 6. With
        // labels of 38 the columns start at 8, 116 and 224, and the last field ends at 326.
        const int x = 8 + i * (nLabelWidth + 70);
        place(upperLabels[i], x, cy - 40, nLabelWidth, 16);
        place(upperEdits[i], x + nLabelWidth + 2, cy - 44, 62, 19);
        place(lowerLabels[i], x, cy - 20, nLabelWidth, 16);
        place(lowerEdits[i], x + nLabelWidth + 2, cy - 24, 62, 19);
    }
    // The frame holds the fields as placed, within the band below the list,
    // whatever size the dialog font gives it from the template.
    CRect rcLast;
    if (CWnd* pLast = GetDlgItem(IDC_ORDER_LIMIT_DOWN))
    {
        // Measured on the placed field and turned into page coordinates. With labels of 38 the
        // frame becomes 326 + 6 = 332 wide.
        pLast->GetWindowRect(&rcLast);
        ScreenToClient(&rcLast);
        pBox->SetWindowPos(nullptr, 0, cy - 59, rcLast.right + 6, 59, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Returns TRUE for any point inside the quote box, even when the dialog is cancelled, and FALSE
// otherwise. The kind of message is not tested, so the caller must pass only the click meant to
// open the dialog.
BOOL COrderPage::PickQuoteColor(MSG* pMsg)
{
    if (m_hWnd == nullptr)
        return FALSE;
    CWnd* pBox = GetDlgItem(IDC_ORDER_QUOTE_BOX);
    if (pBox == nullptr)
        return FALSE;
    CRect rcBox;
    pBox->GetClientRect(&rcBox);
    // The message carries its point in screen coordinates, so the box is converted to match.
    pBox->ClientToScreen(&rcBox);
    POINT pt = pMsg->pt;
    if (!rcBox.PtInRect(pt))
        return FALSE;
    CColorDialog dialog(m_quoteTextColor);
    if (dialog.DoModal() == IDOK)
    {
        const COLORREF cr = dialog.GetColor();
        // The member, the globals and the settings must change together: OnCtlColor paints from
        // the member, while SetupOrderList takes the colour from the globals.
        m_quoteTextColor = cr;
        g_HQColor[0] = GetRValue(cr);
        g_HQColor[1] = GetGValue(cr);
        g_HQColor[2] = GetBValue(cr);
        Gf_WriteIniInt("HQColor", "Read", g_HQColor[0]);
        Gf_WriteIniInt("HQColor", "Green", g_HQColor[1]);
        Gf_WriteIniInt("HQColor", "Blue", g_HQColor[2]);
        // Setting the texts again repaints them in the new colour.
        for (int nId : QUOTE_EDITS)
        {
            CString strText;
            GetDlgItemText(nId, strText);
            SetDlgItemText(nId, strText);
        }
    }
    return TRUE;
}
