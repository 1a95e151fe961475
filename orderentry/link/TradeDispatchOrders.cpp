// The dispatcher's order, cancel, deal, check, quote, closable-lots and
// trade-code answers.
#include "TradeDispatch.h"

#include "TradeLists.h"
#include "TradeSession.h"

#include <cstdio>
#include <cstring>

namespace
{
// The status-line form of an order: order number, customer, contract,
// direction, a volume (the one at 40 unless said) and open/close, after a
// leading text.
CString OrderLine(LPCTSTR pszLead, const TradeOrder& order, DWORD dwVolume)
{
    CString strLine;
    // Format takes variable arguments, so texts go in as plain pointers and numbers as int. A
    // temporary returned by a call lives until the statement ends, by which time its characters
    // have been copied into strLine.
    strLine.Format(TRADE_TEXT_ORDER_LINE, pszLead, static_cast<int>(order.m_dwOrderNo),
                   static_cast<LPCTSTR>(Gf_GetTradeText(order.m_szCustomer)),
                   static_cast<LPCTSTR>(Gf_GetTradeText(order.m_szContract)), Gf_OrderDirectionText(order.m_byFlags),
                   static_cast<int>(dwVolume), Gf_OrderOpenCloseText(order.m_byFlags));
    return strLine;
}

// Uses m_dwVolume. OnOrderReports calls the three-argument form itself where the line must name
// the cancelled quantity, m_dwVolume2.
CString OrderLine(LPCTSTR pszLead, const TradeOrder& order)
{
    return OrderLine(pszLead, order, order.m_dwVolume);
}

// The log line of a cancel answer (the volume at 68, the price): refused with
// the status text, else sent.
CString CancelLine(const TradeOrder& order, LPCTSTR pszStatus)
{
    const CString strCustomer = Gf_GetTradeText(order.m_szCustomer);
    const CString strContract = Gf_GetTradeText(order.m_szContract);
    const CString strPrice = Gf_GetTradeText(order.m_szPrice);
    CString strLine;
    // A null status selects the sent text. The refused format takes the status text as an extra
    // first value, so each argument list has to keep the order of its own format.
    if (pszStatus != nullptr)
        strLine.Format(TRADE_TEXT_CANCEL_FAILED, pszStatus, static_cast<int>(order.m_dwOrderNo),
                       static_cast<LPCTSTR>(strCustomer), static_cast<LPCTSTR>(strContract),
                       Gf_OrderDirectionText(order.m_byFlags), static_cast<int>(order.m_dwVolume2),
                       Gf_OrderOpenCloseText(order.m_byFlags), static_cast<LPCTSTR>(strPrice));
    else
        strLine.Format(TRADE_TEXT_CANCEL_SENT, static_cast<int>(order.m_dwOrderNo), static_cast<LPCTSTR>(strCustomer),
                       static_cast<LPCTSTR>(strContract), Gf_OrderDirectionText(order.m_byFlags),
                       static_cast<int>(order.m_dwVolume2), Gf_OrderOpenCloseText(order.m_byFlags),
                       static_cast<LPCTSTR>(strPrice));
    return strLine;
}
} // namespace

// Takes each deal record through the order query page, the order page and the deal page, then
// shows and logs one line for it. A packet without records passes through without effect.
void CTradeDispatcher::OnDealReports(ReceivedPacket& packet)
{
    // A refused deal report changes nothing.
    if (packet.IsRefused())
        return;
    ITradePages* pPages = GetPages();
    const int nCount = packet.RecordCount(TRADE_DEAL_REPORT_SIZE);
    for (int i = 0; i < nCount; i++)
    {
        TradeDealReport deal;
        // Works on a copy because the pages may write into the report. The packet's own bytes stay
        // as received.
        memcpy(&deal, packet.Record(i, TRADE_DEAL_REPORT_SIZE), sizeof(deal));
        // The order query page writes the order's new status into the report,
        // which the order page then reads.
        pPages->QOrderPageApplyDeal(deal);
        pPages->OrderPageApplyDeal(deal);
        pPages->DealPageAddDeal(deal);
        CString strText;
        // Built after the pages have run, so the line reads the report as they left it. The volume
        // named is m_dwOrderVolume.
        strText.Format(TRADE_TEXT_DEAL_REPORT, static_cast<int>(deal.m_dwOrderNo),
                       static_cast<LPCTSTR>(Gf_GetTradeText(deal.m_szCustomer)),
                       static_cast<LPCTSTR>(Gf_GetTradeText(deal.m_szContract)), Gf_OrderDirectionText(deal.m_byFlags),
                       static_cast<int>(deal.m_dwOrderVolume), Gf_OrderOpenCloseText(deal.m_byFlags));
        ShowStatus(packet, strText);
        WriteLog(strText);
    }
}

// Handles several answer types that share the TradeOrder record; byType tells them apart. Each
// record goes to both pages first, refused or not, and the outcome then decides the wording, the
// logging and the error message.
void CTradeDispatcher::OnOrderReports(ReceivedPacket& packet)
{
    ITradePages* pPages = GetPages();
    const BYTE byType = packet.hdr.m_byType;
    const int nCount = packet.RecordCount(TRADE_ORDER_SIZE);
    for (int i = 0; i < nCount; i++)
    {
        TradeOrder order;
        memcpy(&order, packet.Record(i, TRADE_ORDER_SIZE), sizeof(order));
        pPages->QOrderPageApplyOrderReport(order);
        pPages->OrderPageApplyOrderReport(order);
        if (packet.IsRefused())
        {
            // Of the types handled here, TRADE_CANCEL_ANS alone is written to the log, with the
            // refusal text here and with a null status below. The others reach the status line
            // without a log entry.
            if (byType == TRADE_CANCEL_ANS)
                WriteLog(CancelLine(order, packet.strText));
            ShowStatus(packet, OrderLine(packet.strText, order));
            ShowOrderError(TRADE_TEXT_CANCEL_KIND, packet.strText);
        }
        else
        {
            if (byType == TRADE_CANCEL_ANS)
                WriteLog(CancelLine(order, nullptr));
            // A cancel that went through names the quantity cancelled (68),
            // not the order's volume (40).
            const BOOL bCancelled = byType == TRADE_CANCEL_ANS || byType == TRADE_CANCEL_REPORT_ANS;
            // With m_dwVolume 10 and m_dwVolume2 4, a cancel line names 4 and any other accepted
            // report names 10.
            ShowStatus(packet, OrderLine(Gf_TradeAnswerName(byType), order,
                                         bCancelled ? order.m_dwVolume2 : order.m_dwVolume));
        }
    }
    // Comes after the loop so that the packet's own text is the last status set. A packet that
    // brings a text but no record still shows it.
    if (!packet.strText.IsEmpty())
        ShowStatus(packet, packet.strText);
}

// Handles the answers to orders sent. An accepted record is added to the pages, logged and shown,
// and the loop goes on. A refused one is added as failed and reported, and with a batch tag it is
// also kept in g_TodayOrderList as a waiting order.
void CTradeDispatcher::OnOrderAnswers(ReceivedPacket& packet)
{
    ITradePages* pPages = GetPages();
    const int nCount = packet.RecordCount(TRADE_ORDER_SIZE);
    for (int i = 0; i < nCount; i++)
    {
        TradeOrder order;
        memcpy(&order, packet.Record(i, TRADE_ORDER_SIZE), sizeof(order));
        if (!packet.IsRefused())
        {
            // The append goes first: the fill call is given no order, so the new one has to be in
            // place before the list is built.
            pPages->QOrderPageAppendOrder(order);
            pPages->OrderPageFillOrderList();
            CString strText;
            strText.Format(TRADE_TEXT_ORDER_SENT, static_cast<int>(order.m_dwOrderNo),
                           static_cast<LPCTSTR>(Gf_GetTradeText(order.m_szCustomer)),
                           static_cast<LPCTSTR>(Gf_GetTradeText(order.m_szContract)),
                           Gf_OrderDirectionText(order.m_byFlags), static_cast<int>(order.m_dwVolume),
                           Gf_OrderOpenCloseText(order.m_byFlags));
            WriteLog(strText);
            ShowStatus(packet, strText);
            continue;
        }
        pPages->QOrderPageAppendFailedOrder(order, packet.strText);
        pPages->OrderPageFillOrderList();
        const CString strLine = OrderLine(packet.strText, order);
        ShowStatus(packet, strLine);
        ShowOrderError(TRADE_TEXT_ORDER_KIND, packet.strText);

        // A refused member of a batch order stays as a stored order.
        if (order.m_szBatchTag[0] == '\0')
            continue;
        const CString strTag = Gf_GetTradeText(order.m_szBatchTag);
        // The tag TRADE_TEXT_SINGLE_BATCH suppresses just the notice window. The order is still
        // numbered and stored below.
        if (strTag != TRADE_TEXT_SINGLE_BATCH)
        {
            CString strNotice;
            strNotice.Format(TRADE_TEXT_BATCH_REFUSED, static_cast<LPCTSTR>(strTag),
                             static_cast<LPCTSTR>(Gf_GetTradeText(order.m_szCustomer)), static_cast<LPCTSTR>(strLine));
            pPages->ShowNoticeWindow(strNotice);
        }
        char szLocalNo[16];
        // Pads to at least four digits: 7 becomes "0007", while 12345 keeps its five. The counter
        // then moves on, so the next stored order gets another number.
        snprintf(szLocalNo, sizeof(szLocalNo), "%04d", g_NextLocalOrderNo);
        g_NextLocalOrderNo++;
        Gf_SetTradeText(order.m_szLocalNo, szLocalNo);
        // The local number and the status are set before the order enters the list, and the page
        // is called after that, when the new entry is already there.
        order.m_byStatus = TRADE_STATUS_WAITING;
        g_TodayOrderList.AddTail(order);
        pPages->PreOrderPageAddPreOrder(nullptr);
    }
}

// Leaves the result of an order check in the session and shows nothing. Both fields are written on
// each path, so the values of an earlier check can't be taken for this one. Only the first record
// is read.
void CTradeDispatcher::OnOrderCheckAnswer(ReceivedPacket& packet)
{
    CTradeSession& session = *packet.pSession;
    if (packet.RecordCount(TRADE_ORDER_SIZE) == 0)
    {
        // Without its record the answer confirms nothing.
        session.m_bCheckOk = 0;
        session.m_nCheckValue = 0;
        return;
    }
    session.m_bCheckOk = packet.IsRefused() ? 0 : 1;
    // The socket leaves this answer in network order.
    TradeOrder order;
    memcpy(&order, packet.Record(0, TRADE_ORDER_SIZE), sizeof(order));
    // Must run before m_dwCheckValue is read. On a little-endian machine the network bytes 00 00
    // 00 05 would otherwise read as 83886080 instead of 5. The conversion is done on the copy, not
    // on the packet.
    order.ToHost();
    session.m_nCheckValue = static_cast<int>(order.m_dwCheckValue);
}

// A refusal drops the kept quote and shows none. An accepted packet without a record leaves the
// page as it is. Otherwise the first record is marked as kept, logged and shown.
void CTradeDispatcher::OnQuoteAnswer(ReceivedPacket& packet)
{
    ITradePages* pPages = GetPages();
    if (packet.IsRefused())
    {
        pPages->OrderPageKeepQuote(FALSE);
        pPages->OrderPageShowQuote(nullptr);
        return;
    }
    if (packet.RecordCount(TRADE_QUOTE_SIZE) == 0)
        return;
    TradeQuote quote;
    memcpy(&quote, packet.Record(0, TRADE_QUOTE_SIZE), sizeof(quote));
    const DWORD dwBid = quote.m_dwValues[TRADE_QUOTE_BID_PRICE];
    const DWORD dwAsk = quote.m_dwValues[TRADE_QUOTE_ASK_PRICE];
    pPages->OrderPageKeepQuote(TRUE);
    CString strLog;
    strLog.Format(TRADE_TEXT_QUOTE_LOG, static_cast<LPCTSTR>(Gf_GetTradeText(quote.m_szContract)),
                  static_cast<int>(dwBid), static_cast<int>(quote.m_dwValues[TRADE_QUOTE_BID_VOLUME]),
                  static_cast<int>(dwAsk), static_cast<int>(quote.m_dwValues[TRADE_QUOTE_ASK_VOLUME]));
    WriteLog(strLog);
    // The pointer is to a local variable, so the page may use it only until this call returns and
    // has to copy what it wants to keep.
    pPages->OrderPageShowQuote(&quote);
}

// An empty hint on the order page is filled with the closable text. A hint that starts with
// TRADE_TEXT_CLOSABLE_HINT_PREFIX stays, and hint and text go to the status line together. With
// any other hint the answer is not shown.
void CTradeDispatcher::OnClosableAnswer(ReceivedPacket& packet)
{
    // The window is asked for first: with a host that has none, such as CTradeLinkDefaultHost, the
    // answer ends here before a page is touched.
    if (!packet.pSession->GetHost()->HasMainWindow() || packet.IsRefused() ||
        packet.RecordCount(TRADE_CLOSABLE_INFO_SIZE) == 0)
        return;
    ITradePages* pPages = GetPages();
    TradeClosableInfo info;
    memcpy(&info, packet.Record(0, TRADE_CLOSABLE_INFO_SIZE), sizeof(info));
    CString strText;
    strText.Format(TRADE_TEXT_CLOSABLE, static_cast<LPCTSTR>(Gf_GetTradeText(info.m_szAvailable)),
                   static_cast<int>(info.m_wClosable), static_cast<int>(info.m_wClosableToday));
    const CString strHint = pPages->OrderPageGetHint();
    if (strHint.IsEmpty())
    {
        pPages->OrderPageShowHint(strText);
        return;
    }
    const int nPrefix = static_cast<int>(strlen(TRADE_TEXT_CLOSABLE_HINT_PREFIX));
    // The length test keeps memcmp inside the hint, since a hint shorter than the prefix is never
    // compared.
    if (strHint.GetLength() >= nPrefix &&
        memcmp(static_cast<LPCTSTR>(strHint), TRADE_TEXT_CLOSABLE_HINT_PREFIX, nPrefix) == 0)
        ShowStatus(packet, strHint + " " + strText);
}

// Collects the codes of an answer that may span several packets: the first empties the target,
// each one adds its records, the last finishes. Customer mode fills g_TradeCodeList and ends
// there. Otherwise the codes go to the order page, whose selection and focus are settled after the
// last packet.
void CTradeDispatcher::OnTradeCodes(ReceivedPacket& packet)
{
    ITradePages* pPages = GetPages();
    const BOOL bCustomerMode = IsCustomerMode(packet);
    if (packet.IsFirst())
    {
        if (bCustomerMode)
            g_TradeCodeList.RemoveAll();
        else
            pPages->OrderPageResetTradeCodes();
    }
    const int nCount = packet.RecordCount(TRADE_CODE_ITEM_SIZE);
    for (int i = 0; i < nCount; i++)
    {
        TradeCodeItem item;
        memcpy(&item, packet.Record(i, TRADE_CODE_ITEM_SIZE), sizeof(item));
        if (bCustomerMode)
            g_TradeCodeList.AddTail(item);
        else
            pPages->OrderPageAddTradeCode(Gf_GetTradeText(item.m_szTradeCode));
    }
    if (!packet.IsLast() || bCustomerMode)
        return;
    if (nCount >= 1)
        pPages->OrderPageSelectFirstTradeCode();
    if (nCount > 1)
        return;
    // One code or none: nothing to choose, the input goes on. Only while the
    // query still waits for its answer: handled later (kept while another
    // packet was handled, or read after the wait gave up) the trader has
    // moved on already, and the focus stays in the field he is in now.
    if (!packet.pSession->IsAwaitingReply(TRADE_QUERY_TRADE_CODES_ANS))
        return;
    // While the customer field has the focus it stays there, even if the answer is still awaited.
    if (!pPages->OrderPageIsCustomerFocused())
        pPages->OrderPageFocusNext();
}
