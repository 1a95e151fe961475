#pragma once
// CTradeSession: the client's one trade session (g_TradeSession). It reaches
// the trading server directly or through a SOCKS5 proxy, keeps the link
// (close, loss and the silent re-login), and offers every request of the
// client: orders and checks, list queries, batch groups, transfers and the
// stored-procedure queries with their result-text routines. Received packets
// go through the socket's own handling and then to the dispatcher.
#include "TradeSocket.h"

// Texts of the session.
#define TRADE_TEXT_TRANSFER_WAITING "正在等待银行端处理，请稍候..."

// Proxy failures (kept in m_szText and shown in the status line).
#define TRADE_TEXT_PROXY_BAD_REPLY    "代理服务器应答格式错误"
#define TRADE_TEXT_PROXY_NEEDS_USER   "代理服务器要求用户名和密码"
#define TRADE_TEXT_PROXY_AUTH_REFUSED "代理服务器拒绝了用户名或密码"
#define TRADE_TEXT_PROXY_NO_METHOD    "代理服务器不接受所给的认证方式"
#define TRADE_TEXT_PROXY_TOO_LONG     "代理服务器的用户名、密码或目标地址过长"
#define TRADE_TEXT_PROXY_NO_TARGET    "没有指定经代理服务器连接的交易服务器"
#define TRADE_TEXT_PROXY_REFUSED      "代理服务器拒绝连接：%s"

// Result texts of stored-procedure answers are 512 bytes.
const int TRADE_RESULT_TEXT_SIZE = 512;

// Query codes of the stored-procedure queries.
enum TradeLQueryCode
{
    TRADE_LQ_MAX_POSITION = 1,
    TRADE_LQ_TRANSFER_STATE = 3,
    TRADE_LQ_BANK_ACCOUNTS = 4,
    TRADE_LQ_TRANSFERS = 5,
    TRADE_LQ_CUSTOMER_DETAIL = 6,
    TRADE_LQ_FUND_PASSWORD = 20,
    TRADE_LQ_SETTLEMENT = 22,
    TRADE_LQ_SETTLE_CONFIRM_QUERY = 23,
    TRADE_LQ_SETTLE_CONFIRM = 24,
    TRADE_LQ_WITHDRAWABLE = 34,
    TRADE_LQ_POSITIONS = 38,
    TRADE_LQ_FUNDS = 55,
    TRADE_LQ_RESERVED_QUERY = 56,
    TRADE_LQ_RESERVED_BANKS = 57,
    TRADE_LQ_RESERVED_APPLY = 58,
    TRADE_LQ_RESERVED_REQUESTS = 59,
    TRADE_LQ_RESERVED_CANCEL = 60
};

class CTradeSession : public CTradeSocket
{
    DECLARE_DYNAMIC(CTradeSession)

public:
    CTradeSession();
    virtual ~CTradeSession();

    // The reply dispatcher; nullptr leaves the socket's own handling alone.
    void SetDispatcher(ITradeDispatcher* pDispatcher);
    ITradeDispatcher* GetDispatcher() const { return m_pDispatcher; }

    // The connection: the trading server, or the proxy when the settings use
    // one (m_strServerAddr and m_nServerPort then name the server). Blocks
    // for the connect, the proxy exchange and the handshake answer.
    using CAsyncSocket::Connect;
    virtual BOOL Connect(LPCTSTR pszAddress, UINT nPort, LPCTSTR pszProxyUser, LPCTSTR pszProxyPassword);
    void OnConnect(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
    BOOL OnPacket() override;
    void OnLinkLost() override;
    void OnFileEntry(LPCTSTR pszText, BYTE byKind, int nEntry) override;
    BOOL HasWorkAfterReading() override;
    void DoWorkAfterReading() override;
    void OnOrderReport(TradeOrder* pOrder, BYTE byLead) override;
    void OnCancelAns(TradeOrder* pOrder, BYTE byLead) override;
    void ShowStatusText(LPCTSTR pszText) override;

    // Login, orders and checks.
    // The silent login after a lost link: sent without waiting.
    BOOL Relogin(BYTE byLoginMode);
    BOOL CheckOrder(const TradeOrder& order, DWORD dwExpected, BYTE byLead);

    // Session queries, batch groups and transfers.
    BOOL QueryCustomers(BOOL bWait);
    BOOL QueryContracts();
    BOOL QueryDeals();
    BOOL QueryOrders();
    BOOL QueryQuote(LPCTSTR pszContract);
    BOOL QueryClosable(LPCTSTR pszCustomer, LPCTSTR pszContract, BYTE byDirection, LPCTSTR pszTradeCode);
    BOOL QueryTradeCodes(BYTE byExchange, LPCTSTR pszCustomer);
    BOOL SendQuery(BYTE byType, LPCTSTR pszCustomer, LPCTSTR pszText, BYTE byReserved47);
    // The trader's batch groups (all of them); the answer refills g_BatchGroupList.
    BOOL QueryBatchGroups();
    BOOL SaveBatchGroups(int nGroup);
    // Saves and waits for the save answer: 1 saved, 0 not sent or no
    // answer, -1 refused by the server (its text shown by the dispatcher).
    int SaveBatchGroupsAndWait(int nGroup);
    BOOL SendBankTransfer(LPCTSTR pszCustomer, char chBankCode, LPCTSTR pszBankAccount, LPCTSTR pszPassword,
                          LPCTSTR pszBankPassword, LPCTSTR pszAmount, LPCTSTR pszKind);

    // Stored-procedure queries, one per query code.
    // pszArgument3, pszArgument4: the procedure's third and fourth texts (the dispatcher sends them empty).
    BOOL QueryTransferState(LPCTSTR pszSerial, LPCTSTR pszCustomer, LPCTSTR pszArgument3, LPCTSTR pszArgument4);
    BOOL QueryBankAccounts(LPCTSTR pszCustomer);
    BOOL QueryTransfers(LPCTSTR pszSelector, LPCTSTR pszCustomer, LPCTSTR pszBeginDate, LPCTSTR pszEndDate);
    BOOL QueryCustomerDetail();
    BOOL ChangeFundPassword(LPCTSTR pszOldPassword, LPCTSTR pszNewPassword);
    BOOL QuerySettlementStatement(LPCTSTR pszCustomer, LPCTSTR pszDate);
    BOOL QuerySettleConfirm(LPCTSTR pszCustomer);
    BOOL ConfirmSettlement(LPCTSTR pszCustomer);
    // chPurpose: 'y' from the reserved-withdrawal request, anything else sends 'z' (the transfer dialogs).
    BOOL QueryWithdrawableFunds(LPCTSTR pszCustomer, LPCTSTR pszBankCode, char chPurpose);
    BOOL QueryPositions();
    BOOL QueryFunds();
    // chSelector '1' asks TRADE_LQ_RESERVED_REQUESTS, else TRADE_LQ_RESERVED_QUERY (sent in the kind byte).
    BOOL QueryReservedWithdrawals(LPCTSTR pszSerial, LPCTSTR pszCustomer, LPCTSTR pszDate, char chSelector);
    BOOL QueryReservedBankAccounts(LPCTSTR pszCustomer);
    BOOL ApplyReservedWithdrawal(LPCTSTR pszCustomer, char chBankCode, LPCTSTR pszBankAccount, LPCTSTR pszFundPassword,
                                 LPCTSTR pszAmount);
    BOOL CancelReservedWithdrawal(LPCTSTR pszSerial);
    // A query the caller has built: account and customer slot are filled in.
    BOOL SendLQuery(TradeLQuery& query, LPCTSTR pszCustomer);

    // Result texts: fields each followed by '|', n fields a row. The texts
    // are buffers of TRADE_RESULT_TEXT_SIZE bytes; rows and fields are written
    // into buffers of the same size, terminated.
    static int CountRows(int n, const char* pszText);
    static void PopRow(int n, char* pszRow, char* pszText);
    static void PopField(char* pszRow, char* pszField);
    static int LastSepPos(const char* pszText);

    int m_bServerClosed; // the server announced the disconnection
    UINT m_nServerPort;  // the trading server a proxy is asked to reach
    CString m_strServerAddr;
    int m_bCheckOk; // result of the last order check
    int m_nCheckValue;
    int m_bReloginPending;      // the link was lost or closed; a login answer clears it
    CString m_strCaptionPrefix; // put in front of a received message in the window title
    // A handshake of ours waits for its answer: only then may an answer (128)
    // bring the link up and set the encipherment.
    BOOL m_bHandshakeOutstanding;
    // Queries of the day's orders sent on this connection whose answer is
    // not complete yet, and whether reports came meanwhile.
    int m_nOrderQueries;
    BOOL m_bOrderRefetchWanted;
    // An order report or a cancel answer asks for the day's orders again: at
    // once, or, while an answer of the orders is still coming, once after it
    // (any number of reports meanwhile make that one fetch).
    void RefetchOrders();

protected:
    BOOL IsCustomerMode();
    // The own account in customer mode, else the given customer.
    CString CustomerSlot(LPCTSTR pszCustomer);
    void PrepareQuery(TradeQuery& query, BYTE bySelector);
    // A '*' list query, narrowed to the own account in customer mode.
    BOOL SendListQuery(TradeRequestKind nKind);
    void PrepareLQuery(TradeLQuery& query, BYTE byCode, LPCTSTR pszProcedure, BYTE byKind);
    // Sends a stored-procedure query; nWait -1 none, else WaitForLQueryReply(its code, nWait).
    BOOL SendLQueryRequest(const TradeLQuery& query, int nWait);
    // The adapter addresses into arguments 2 and 3.
    void PutAdapterAddresses(TradeLQuery& query);
    // A settlement query of a customer: the customer in its slot and in
    // argument 1, the adapter addresses in arguments 2 and 3.
    void PrepareSettleQuery(TradeLQuery& query, BYTE byCode, LPCTSTR pszProcedure, LPCTSTR pszCustomer);
    BOOL SendHandshake();
    BOOL Socks5Connect(LPCTSTR pszProxyUser, LPCTSTR pszProxyPassword);
    BOOL ProxyFailed(LPCTSTR pszText, int nError);

private:
    ITradeDispatcher* m_pDispatcher;
};

// Writes a text of at most nWidth bytes at the offset of a record, zeros after it.
void Gf_PutTradeText(void* pRecord, int nOffset, int nWidth, LPCTSTR pszText);

// The one session of the client.
extern CTradeSession g_TradeSession;
