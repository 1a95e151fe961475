#pragma once
// CTradeDispatcher: the session's reply dispatcher. After the socket's own
// handling of a received packet (handshake and heartbeat answers, byte order,
// record handlers, file list) it handles the packet by its type: link, login,
// logout, message and exchange-state answers; order, cancel, deal, check,
// quote, closable-lots and trade-code answers; the list answers that rebuild
// the shared record lists (TradeLists.h); stored-procedure results, transfer
// receipts and settlement statement files. It talks to the pages, the sheet,
// the notice windows and the log through ITradePages, and to the message box
// and status line through the session's host.
//
// Re-entry: a message box shown by a dispatch runs a message loop, and a
// request waiting for its answer inside that loop reads further packets. Such
// a packet is not dispatched into the middle of the running dispatch: it is
// kept, in order, and dispatched when the running dispatch has ended. Only the
// answers whose handling decides a running wait and touches no list or page
// (order check, the stored-procedure codes 20, 22, 23 and 24) are handled at
// once. The dispatcher works on its own copy of each packet, so reads inside
// a dispatch do not change the packet it is working on.
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeLinkHost.h"
#include "TradeLists.h"
#include "TradePacket.h"
#include "TradePages.h"
#include "TradeRecords.h"

#include <deque>
#include <vector>

class CTradeSession;

// Texts of the dispatcher.
#define TRADE_TEXT_LOGGED_OUT_BY_SERVER "被服务器断开!"
#define TRADE_TEXT_LQUERY_ERROR         "lquery error"
#define TRADE_TEXT_UNASKED_HANDSHAKE    "握手应答未经请求,已忽略"
#define TRADE_TEXT_EXCHANGE_STATE       "%c交易所%s"
#define TRADE_TEXT_SYSTEM_SENDER        "系统"
#define TRADE_TEXT_DEAL_REPORT          "成交回报 %d,%s,%s,%s,%d,%s"
#define TRADE_TEXT_ORDER_LINE           "%s %d,%s,%s,%s,%d,%s"
#define TRADE_TEXT_ORDER_SENT           "委托已发出 %d,%s,%s,%s,%d,%s"
#define TRADE_TEXT_CANCEL_FAILED        "撤单指令失败:%s: 委托号%d 客户号%.8s 合约%.8s %s 撤量%d %s 价格%s"
#define TRADE_TEXT_CANCEL_SENT          "撤单指令已发出: 委托号%d 客户号%.8s 合约%.8s %s 撤量%d %s 价格%s"
#define TRADE_TEXT_BATCH_REFUSED        "批量组 %s 进行批量委托，其中客户 %s 委托失败，%s, 已经生成单笔委托单"
#define TRADE_TEXT_QUOTE_LOG            "%s:买入%d量%d,卖出%d量%d"
#define TRADE_TEXT_CLOSABLE             "可用:%s,可平:%d,可平今:%d"
#define TRADE_TEXT_CLOSABLE_HINT_PREFIX "可开手数"
#define TRADE_TEXT_TRANSFER_STATE       "金额：%s,处理状态：%s,处理结果：%s"
#define TRADE_TEXT_TRANSFER_SENT        "本地发送请求成功!流水号：%s"
#define TRADE_TEXT_POSITIONS_FAILED     "持仓查询失败(LQueryComm)"
#define TRADE_TEXT_FUNDS_FAILED         "资金查询失败(LQueryComm)"
#define TRADE_TEXT_SETTLE_WRITE_FAILED  "写入帐单文件失败"
#define TRADE_TEXT_ERROR_LEVEL          "错误"
#define TRADE_TEXT_ORDER_KIND           "下单"
#define TRADE_TEXT_CANCEL_KIND          "撤单"
#define TRADE_TEXT_SINGLE_BATCH         "single"

// Folder of the settlement statements, under the current directory, and the
// statement's file name.
#define TRADE_SETTLE_FOLDER "settle"
#define TRADE_SETTLE_PATH   "./settle/%s.rar"

// The type's name in the status line of order answers ("未知命令" for others).
LPCTSTR Gf_TradeAnswerName(BYTE byType);
// The name of an exchange state code ("未知" for others).
LPCTSTR Gf_ExchangeStateName(WORD wState);
// "买" or "卖", and "开仓", "平今" or "平仓", of order flag bits.
LPCTSTR Gf_OrderDirectionText(BYTE byFlags);
LPCTSTR Gf_OrderOpenCloseText(BYTE byFlags);
// A file name from the server that may be used under the client's folder: not
// empty, no path separator, drive colon or other character a file name cannot
// hold, no "..", no control character, no device name. GBK characters count
// whole (a trail byte is no separator).
BOOL Gf_IsPlainFileName(LPCTSTR pszName);
// The chunk length text of a statement record: its decimal value, 0 when it
// is no number, at most the result text's 512 bytes.
int Gf_SettleChunkLength(const TradeLQueryResult& record);

class CTradeDispatcher : public ITradeDispatcher
{
public:
    CTradeDispatcher();
    virtual ~CTradeDispatcher();

    // The pages and the sheet; nullptr: none (CTradeNoPages).
    void SetPages(ITradePages* pPages);
    ITradePages* GetPages() const;

    BOOL OnPacket(CTradeSession& session) override;
    void OnFileEntry(CTradeSession& session, LPCTSTR pszText, BYTE byKind, int nEntry) override;
    // The day's orders that came whole and are not shown yet: they take the
    // shown list's place and fill the pages after the packets read with
    // their last one (the quote the trader asked for meanwhile is shown
    // first), or before any other packet is handled, whichever comes first.
    BOOL HasDeferredWork() const override { return m_bOrdersArrived; }
    void DoDeferredWork() override;

    // Packets kept while a dispatch runs, not yet dispatched.
    int GetWaitingCount() const { return static_cast<int>(m_waiting.size()); }
    // A dispatch is running.
    BOOL IsDispatching() const { return m_nDepth > 0; }

protected:
    // A received packet as the dispatcher keeps it.
    struct ReceivedPacket
    {
        CTradeSession* pSession = nullptr;
        DWORD dwConnection = 0; // the session's connection it was read from
        TradePacketHeader hdr;  // host order
        CString strText;        // the status text, empty when none came
        std::vector<BYTE> body; // records in host order where the socket converts them

        BOOL IsFirst() const { return (hdr.m_byFlags & TRADE_FLAG_FIRST) != 0; }
        BOOL IsLast() const { return (hdr.m_byFlags & TRADE_FLAG_LAST) != 0; }
        BOOL IsRefused() const { return hdr.m_byResult != 0; }
        int BodyLength() const { return static_cast<int>(body.size()); }
        int RecordCount(int nRecordSize) const;
        BYTE* Record(int nIndex, int nRecordSize);
    };

    virtual BOOL Dispatch(ReceivedPacket& packet);
    // Handled at once even inside a running dispatch.
    static BOOL IsWaitDecider(const ReceivedPacket& packet);
    // Read from a connection that has been dropped since: not acted on.
    static BOOL IsFromDroppedConnection(const ReceivedPacket& packet);

    // Link, login, messages and states.
    void OnHandshakeAnswer(ReceivedPacket& packet);
    void OnLoginAnswer(ReceivedPacket& packet);
    void OnLogoutAnswer(ReceivedPacket& packet);
    void OnMessage(ReceivedPacket& packet);
    void OnExchangeState(ReceivedPacket& packet);
    // The orders, deals, positions and funds of the account, asked again.
    static void RequeryAccount(CTradeSession& session);
    // Orders, deals, checks and quotes.
    void OnDealReports(ReceivedPacket& packet);
    void OnOrderReports(ReceivedPacket& packet);
    void OnOrderAnswers(ReceivedPacket& packet);
    void OnOrderCheckAnswer(ReceivedPacket& packet);
    void OnQuoteAnswer(ReceivedPacket& packet);
    void OnClosableAnswer(ReceivedPacket& packet);
    void OnTradeCodes(ReceivedPacket& packet);
    // The list answers.
    void OnListAnswer(ReceivedPacket& packet);
    void OnBatchGroups(ReceivedPacket& packet);
    void OnBatchGroupsSaved(ReceivedPacket& packet);
    // Stored-procedure results, transfers and settlement files.
    BOOL OnLQueryAnswer(ReceivedPacket& packet);
    BOOL OnSettlementChunks(ReceivedPacket& packet);
    void OnTransferAnswer(ReceivedPacket& packet);

    // Outputs.
    void ShowStatus(ReceivedPacket& packet, LPCTSTR pszText);
    void ShowMessageBox(ReceivedPacket& packet, LPCTSTR pszText);
    void WriteLog(LPCTSTR pszText);
    // An error window of an order or cancel answer when the options ask for it.
    void ShowOrderError(LPCTSTR pszKind, LPCTSTR pszText);
    BOOL IsCustomerMode(ReceivedPacket& packet);

private:
    ITradePages* m_pPages;
    CTradeNoPages m_noPages;
    int m_nDepth;
    std::deque<ReceivedPacket> m_waiting;
    CString m_strAnswerBoxShown; // the text the current stored-procedure answer showed
    // The day's orders of an answer still coming: the shared list keeps the
    // orders the pages show (their rows point at its records) until the last
    // packet has come, whatever is handled between the packets.
    CTradeOrderItemList m_incomingOrders;
    BOOL m_bIncomingOrders; // an answer's packets are being gathered
    BOOL m_bOrdersArrived;  // m_incomingOrders holds a whole answer not shown yet
    // Shows the arrived orders: the lists exchanged (no record is copied),
    // the pages filled, then the records shown before are freed.
    void ShowArrivedOrders();
};

// The current local time as "%H:%M:%S" into an 8-byte field.
void Gf_PutTradeMessageTime(TradeMessage& message);
