#pragma once
// CTradeSocket: the trade link's socket. It frames, seals and opens packets,
// reads whole packets when data is waiting, sends whole buffers, waits for an
// awaited answer, answers the server's handshake and heartbeat by itself and
// hands every record to a virtual handler. The session (CTradeSession)
// derives from it and adds the client's requests and its dispatcher.
//
// One user-interface thread: the socket is non-blocking and is told about
// arriving data by window messages, and polled by the main sheet besides.
#include "AsyncSocket.h"
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeKeyChain.h"
#include "TradeLinkHost.h"
#include "TradePacket.h"
#include "TradeRecords.h"

#include <vector>

// Limit of one read of a header, a status text or a body.
const DWORD TRADE_RECEIVE_LIMIT_MS = 20000;
// The longest time one read event reads and dispatches packets before the
// rest waits for a later turn of the message loop.
const DWORD TRADE_READ_SLICE_MS = 15;
// Heartbeats sent without anything coming back before the link counts as lost.
const int TRADE_MAX_LOST_REPLIES = 6;

// Texts of the socket.
#define TRADE_TEXT_RECEIVE_TIMEOUT "网络数据接收超时"
#define TRADE_TEXT_LINK_BROKEN     "网络连接中断"
#define TRADE_TEXT_NO_EXCHANGE     "您没有设置交易所!"
#define TRADE_TEXT_GATEWAY_STATE   "当前网关状态：%s"
#define TRADE_TEXT_LOST_REPLIES    "已丢失 %d 次应答,可能连接已断"
#define TRADE_TEXT_PING_TIMEOUT    "PING无响应，TCP连接已断，正尝试重连..."
#define TRADE_TEXT_LOGIN_OK        "登录成功"
#define TRADE_TEXT_LOGIN_FAILED    "登录失败"
#define TRADE_TEXT_NOT_LOGGED_IN   "没有登录，请先登录"
#define TRADE_TEXT_RECEIVE_ERROR   "网络数据接收错误(%d)"

// Default of the subnet mask setting.
#define TRADE_DEFAULT_NET_MASK "255.255.255.0"

// Where the adapter addresses come from: fills up to nMax 6-byte addresses in
// the system's adapter order and returns how many it filled.
typedef int (*PFN_TRADE_ADAPTER_SOURCE)(BYTE (*pAddresses)[6], int nMax);

class CTradeSocket : public CAsyncSocket, public CTradeKeyChain
{
    DECLARE_DYNAMIC(CTradeSocket)

public:
    CTradeSocket();
    virtual ~CTradeSocket();

    // The program around the link; nullptr takes the defaults (no sheet).
    void SetHost(ITradeLinkHost* pHost);
    ITradeLinkHost* GetHost() const;

    // Reading and writing packets.
    // One packet: without bForce nothing is read unless bytes are waiting.
    BOOL ReceivePacket(BOOL bForce);
    // Exactly n bytes, each call within TRADE_RECEIVE_LIMIT_MS.
    BOOL ReceiveExact(void* pBuffer, int n);
    // Seals the packet (header in network order) and sends all of it.
    BOOL SendPacket(BYTE* pPacket, int nLength);
    // Blocks until the answer of that type has arrived (see the rules there).
    BOOL WaitForReply(BYTE byType, BOOL bNeedLast);
    // The same for a stored-procedure answer (216) to the query of that code:
    // answers to other queries that arrive meanwhile are dispatched and do
    // not end the wait.
    BOOL WaitForLQueryReply(BYTE byCode, BOOL bNeedLast);
    // The heartbeat step of the main sheet's poll: 0 when nothing was sent,
    // else the count of heartbeats sent since the last packet arrived.
    int SendPing();

    // Requests.
    BOOL Login(BYTE byLead, BYTE byLoginMode, LPCTSTR pszOrderMethod, LPCTSTR pszAccount, LPCTSTR pszPassword,
               CString& strRights, CString& strOrderNo, BYTE byReserved, LPCTSTR pszVersion);
    BOOL Logout(LPCTSTR pszAccount, BYTE byLoginMode, BYTE byFlag, LPCTSTR pszTrader = nullptr);
    // The order in host order; its batch tag field is set from pszBatchTag.
    BOOL SendOrder(TradeOrder& order, BYTE byLead, LPCTSTR pszBatchTag = nullptr);
    BOOL SendCancel(const TradeOrder& order, BYTE byLead);
    BOOL ChangePassword(LPCTSTR pszAccount, LPCTSTR pszOldPassword, LPCTSTR pszNewPassword, BYTE byLoginMode);
    BOOL QueryFiles(BYTE byKind, LPCTSTR pszClassName, LPCTSTR pszTrader, LPCTSTR pszCustomer);
    // Up to two adapter addresses as 12 upper-case hex digits each; pszText
    // holds at least 25 bytes.
    void GetMacAddresses(char* pszText, int& nCount);
    BOOL CheckLoggedIn();
    // Number of the current connection: it changes when a connection starts
    // and when one is dropped, so that what was read from a dropped one can be
    // told apart.
    DWORD GetConnectionNumber() const { return m_dwConnection; }
    // Packets are being read or dispatched (a wait, a read event, a poll).
    BOOL IsReceiving() const { return m_nReceiveDepth > 0; }
    // A wait for the answer of that type is running (an answer handled while
    // nobody waits for it any more came late).
    BOOL IsAwaitingReply(BYTE byType) const;
    // Bytes have been read from the socket that no packet has taken yet.
    BOOL HasReadAhead() const;
    // Goes on reading where a read event stopped at the end of its slice,
    // then does the work left for after the packets read (see
    // HasWorkAfterReading).
    void ReadOn();

    // Replaces the adapter source (tests); nullptr goes back to the system's.
    static void SetAdapterSource(PFN_TRADE_ADAPTER_SOURCE pfnSource);

    // A closed socket's next connection is told its close again.
    void Close() override;

    // Notifications of the class library's socket.
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

    // The link's own virtual operations, in this order.
    virtual void OnLinkDown();
    virtual void OnPingTimeout();
    // The dispatcher: 0 ends a running wait with failure.
    virtual BOOL OnPacket();
    virtual BOOL IsSameSubnet();
    virtual void OnLinkLost();
    virtual BOOL SendTextMessage(LPCTSTR pszSubject, LPCTSTR pszText, LPCTSTR pszReceiver, BYTE byKind, BYTE byLevel);
    virtual BOOL PumpPaintMessages();
    virtual void OnFileEntry(LPCTSTR pszText, BYTE byKind, int nEntry);
    // Work a handled packet left for a later turn of the message loop, after
    // the packets read with it and the paints that wait: done by ReadOn.
    virtual BOOL HasWorkAfterReading();
    virtual void DoWorkAfterReading();
    // Record handlers: orders get the header's lead byte, the others the
    // position flags (1 first record of a first packet, 2 added for the last
    // record of a last packet). A list answer's first packet without records
    // calls its handler once with no record and 1.
    virtual void OnOrderEcho(TradeOrder* pOrder, BYTE byLead);
    virtual void OnOrderReport(TradeOrder* pOrder, BYTE byLead);
    virtual void OnOrderAns(TradeOrder* pOrder, BYTE byLead);
    virtual void OnCancelEcho(TradeOrder* pOrder, BYTE byLead);
    virtual void OnCancelReport(TradeOrder* pOrder, BYTE byLead);
    virtual void OnCancelAns(TradeOrder* pOrder, BYTE byLead);
    virtual void OnDealReport(TradeDealReport* pDeal, int nPosition);
    virtual void OnOrderItem(TradeOrderItem* pItem, int nPosition);
    virtual void OnDealItem(TradeDealItem* pItem, int nPosition);
    virtual void OnRecord189(TradeRecord189* pRecord, int nPosition);
    virtual void OnRecord252(TradeRecord252* pRecord, int nPosition);
    virtual void OnQuote(TradeQuote* pQuote, int nPosition);
    virtual void OnPositionItem(TradePositionItem* pItem, int nPosition);
    virtual void OnFundItem(TradeFundItem* pItem, int nPosition);
    virtual void OnContract(TradeContract* pContract, int nPosition);
    virtual void OnCustomer(TradeCustomer* pCustomer, int nPosition);
    virtual void OnUnusedRecord();
    virtual void OnRecord205(TradeRecord205* pRecord, int nPosition);
    virtual void OnMessage(TradeMessage* pMessage);
    virtual void OnGatewayState(BYTE byState);
    virtual void OnExchangeState(BYTE byExchange, WORD wState);
    virtual void OnExchange(TradeExchange* pExchange, int nPosition);
    virtual void OnLogoutAns(TradeLogoutRecord* pRecord);
    virtual void OnLoginAns(TradeLoginReply* pReply);
    virtual void ShowStatusText(LPCTSTR pszText);

public:
    char m_szText[TRADE_MAX_TEXT + 1]; // status text of the last packet, or the last receive error
    int m_nHeaderSize;                 // always 48
    CString m_strAccount;              // account of the current login
    BYTE m_byLoginMode;                // 1 trader, 7 customer
    int m_bLoggedIn;
    int m_bPwdAnswered;         // the answer to the own password change came
    int m_bLinkUp;              // a handshake answer has been handled
    int m_nPingTimeout;         // ms between two heartbeat attempts
    CString m_strPassword;      // trading password of the current login
    int m_nPingInterval;        // s between two heartbeats
    int m_nLostReplies;         // heartbeats sent since the last packet came
    BYTE m_byType;              // type of the packet being handled
    TradePacketHeader m_hdrOut; // outgoing header template, host order
    TradePacketHeader m_hdrIn;  // last received header, host order
    std::vector<BYTE> m_awaitedTypes; // answer types of the running waits, innermost last
    BYTE m_SendBuf[TRADE_SEND_BUFFER_SIZE];
    BYTE m_RecvBody[TRADE_MAX_BODY];

protected:
    enum
    {
        TRADE_READ_OK,
        TRADE_READ_TIMEOUT,
        TRADE_READ_CLOSED,
        TRADE_READ_ERROR
    };
    // ReceiveExact telling why it stopped and how many bytes it had; the
    // reason is kept in m_nLastRead.
    int ReceiveExactCounted(void* pBuffer, int n, int& nGot);
    int ReceiveExactState(void* pBuffer, int n, int& nGot);
    // Sends all bytes as they are (no seal).
    BOOL SendBytes(const BYTE* pData, int nLength);
    // Frames a request from the template and sends it from the send buffer.
    BOOL SendRequest(TradeRequestKind nKind, BYTE byLead, const void* pBody, int nBodyLength, BYTE byReserved47 = 0,
                     BYTE byType = 0);
    // The 99-byte login body both logins send.
    void BuildLoginRequest(TradeLoginRequest& request, BYTE byLead, BYTE byLoginMode, LPCTSTR pszOrderMethod,
                           LPCTSTR pszAccount, LPCTSTR pszPassword, BYTE byReserved, LPCTSTR pszVersion);
    // Connects the socket that is in blocking mode without notifications:
    // the wait for the server lets windows paint (slices of the wait, as for
    // reads), within TRADE_RECEIVE_LIMIT_MS. FALSE with the socket error set
    // (WSAETIMEDOUT when the server took no connection in time).
    BOOL ConnectPainting(LPCTSTR pszAddress, UINT nPort);
    // Waits until the socket can be read (1), the time is up (0) or it fails (-1).
    int WaitReadable(DWORD dwMilliseconds);
    int WaitWritable(DWORD dwMilliseconds);
    void ShowMessage(LPCTSTR pszText);
    void SetText(LPCTSTR pszText);
    // A framing error or half a packet: the stream cannot be read on, the
    // link counts as lost and the connection is dropped.
    void OnFramingError();
    void OnStreamBroken();
    // Closes a connection that has been declared lost: no further read event
    // of it is handled, its loss is not told again, and only a new connection
    // (with its own handshake) is read from.
    void DropConnection();
    // A new connection: its close is told once again.
    void StartConnection();
    // The first steps of a close: FALSE when this connection's close was
    // handled already; else the keys go after an error and the status says
    // the link is broken.
    BOOL BeginClose(int nErrorCode);
    // Blocking mode without notifications, or non-blocking (notifications
    // are then asked for again by the caller).
    BOOL SetBlocking(BOOL bBlocking);

    // The close of this connection has been handled (the peer's close is seen
    // by a read and by the close event, and is told once).
    BOOL m_bCloseHandled;

private:
    void DispatchOrders(BYTE byType, BYTE byLead, int nCount);
    void AnswerServerHandshake();
    void AnswerPing(BYTE byType);

    ITradeLinkHost* m_pHost;
    // Heartbeat state (one link in the program).
    BOOL m_bPingStarted;
    DWORD m_dwLastPingAttempt; // tick counts
    DWORD m_dwLastPingSent;
    BOOL m_bPingSent;
    DWORD m_dwPingSequence;
    // Running number of the settlement entries of a file list answer.
    int m_nFileEntry;
    // Packets are being read (a read loop or a wait is running).
    int m_nReceiveDepth;
    // The query code a wait for a stored-procedure answer expects; -1: any.
    int m_nAwaitedLQueryCode;
    // How the last read ended (TRADE_READ_*).
    int m_nLastRead;
    // The socket is in blocking mode (while connecting through a proxy).
    BOOL m_bBlocking;
    // See GetConnectionNumber.
    DWORD m_dwConnection;
    // Bytes read ahead from a non-blocking socket and not yet taken: a
    // long answer of small packets is read in large pieces, not with a
    // call to the socket per header and body. Emptied with each connection.
    std::vector<BYTE> m_readAhead;
    size_t m_nReadAheadStart;
    // Takes up to n read-ahead bytes; the number taken.
    int TakeReadAhead(BYTE* p, int n);
    void ClearReadAhead();
    // Asks for ReadOn in a later turn of the message loop (after the keys
    // and paints that wait).
    void ScheduleReadOn();
    // Asks for ReadOn when work waits for it; does the work at once when
    // no later turn can be asked for.
    void ScheduleWorkAfterReading();
    // Reads and dispatches the packets waiting, for a slice of time at most.
    void ReadPackets();
    HWND m_hReadOnWnd;
    BOOL m_bReadOnPending;
};

// A strict dotted IPv4 address (four numbers 0 to 255) into network order.
BOOL Gf_ParseDottedAddress(LPCTSTR pszText, DWORD& dwAddress);

// The clock of a login answer (date YYYYMMDD at 43, time HH?MM?SS at 51) as a
// local time; FALSE when a field is not a valid number of its range.
BOOL Gf_ParseTradeLoginTime(const TradeLoginReply& reply, SYSTEMTIME& st);

// Adapter addresses by the rule of the login: at most two, all-zero ones
// skipped, 12 upper-case hex digits each; a second equal to the first counts once.
void Gf_FormatAdapterAddresses(const BYTE (*pAddresses)[6], int nAddresses, char* pszText, int& nCount);
