/*
 * Runs the client's link to the trading server: it connects, directly or through a SOCKS5 proxy,
 * exchanges the handshake, and sends the login, query, order check, batch group and bank transfer
 * requests. Connect works blocking and waits for the handshake answer, while OnConnect does its
 * set-up after a connect notification and returns without waiting. A received packet passes
 * through CTradeSocket::OnPacket first and then goes to the dispatcher, if one is set. Some
 * requests return as soon as they are sent; others wait and then read the outcome from members
 * filled on receipt, such as m_hdrIn, which the next packet replaces. Order fetches are counted,
 * so that reports arriving during one lead to a single further fetch.
 */
#include "TradeSession.h"

#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CTradeSession, CTradeSocket)

CTradeSession g_TradeSession;

namespace
{
// The handshake the client sends after every connect.
const BYTE s_byHandshake[TRADE_HANDSHAKE_SIZE] = {0x01, 0, 0, 0, 0, 0, 0, 0x50, 0x08, 0, 0, 0, 0, 0, 0, 0, 0};

// SOCKS version 5 (RFC 1928) with user and password (RFC 1929).
const BYTE SOCKS_VERSION = 5;
const BYTE SOCKS_AUTH_VERSION = 1;
const BYTE SOCKS_METHOD_NONE = 0;
const BYTE SOCKS_METHOD_USER = 2;
const BYTE SOCKS_CONNECT = 1;
const BYTE SOCKS_ADDRESS_IPV4 = 1;
const BYTE SOCKS_ADDRESS_NAME = 3;
const BYTE SOCKS_ADDRESS_IPV6 = 4;

// The text is put into the proxy refusal message by Socks5Connect; a code outside 1 to 8 gets the
// default text.
const char* SocksReplyName(BYTE byReply)
{
    switch (byReply)
    {
    case 1:
        return "一般性失败";
    case 2:
        return "规则不允许";
    case 3:
        return "网络不可达";
    case 4:
        return "主机不可达";
    case 5:
        return "连接被拒绝";
    case 6:
        return "TTL超时";
    case 7:
        return "不支持的命令";
    case 8:
        return "不支持的地址类型";
    default:
        return "未知错误";
    }
}

// Translates a proxy refusal into the Winsock error that ProxyFailed leaves for the caller. Only
// codes 3, 4 and 6 have a direct counterpart here; the rest, unknown codes included, count as a
// refused connection.
int SocksReplyError(BYTE byReply)
{
    switch (byReply)
    {
    case 3:
        return WSAENETUNREACH;
    case 4:
        return WSAEHOSTUNREACH;
    case 6:
        return WSAETIMEDOUT;
    default:
        return WSAECONNREFUSED;
    }
}
} // namespace

// Fills a field of exactly nWidth bytes at nOffset in the record, padding with zeros. With nWidth
// 6, "abc" gives three characters and three zeros, while "abcdefgh" is cut to "abcdef" with no
// terminating zero, so a reader must go by the width. A null text clears the whole field. The
// caller must make sure that nOffset plus nWidth stays inside the record.
void Gf_PutTradeText(void* pRecord, int nOffset, int nWidth, LPCTSTR pszText)
{
    char* pField = static_cast<char*>(pRecord) + nOffset;
    int n = 0;
    if (pszText != nullptr)
        while (n < nWidth && pszText[n] != '\0')
            n++;
    if (n > 0)
        memcpy(pField, pszText, n);
    if (n < nWidth)
        memset(pField + n, 0, nWidth - n);
}

CTradeSession::CTradeSession()
    : m_bServerClosed(0), m_nServerPort(0), m_bCheckOk(0), m_nCheckValue(0), m_bReloginPending(0),
      m_bHandshakeOutstanding(FALSE), m_nOrderQueries(0), m_bOrderRefetchWanted(FALSE), m_pDispatcher(nullptr)
{
}

CTradeSession::~CTradeSession()
{
    m_strServerAddr.Empty();
    m_strCaptionPrefix.Empty();
}

// The pointer is kept but not deleted here or in the destructor, so the dispatcher must stay alive
// while it is set. Null is allowed: the packet and deferred work methods test for it.
void CTradeSession::SetDispatcher(ITradeDispatcher* pDispatcher)
{
    m_pDispatcher = pDispatcher;
}

BOOL CTradeSession::IsCustomerMode()
{
    return GetHost()->GetClientMode() == TRADE_CLIENT_MODE_CUSTOMER;
}

// In customer mode the argument is ignored and the session's own account is used; otherwise a null
// name becomes an empty string.
CString CTradeSession::CustomerSlot(LPCTSTR pszCustomer)
{
    if (IsCustomerMode())
        return m_strAccount;
    return CString(pszCustomer != nullptr ? pszCustomer : "");
}

// The flag is raised only if the request went out, so a failed send does not leave the session
// marked as waiting for an answer.
BOOL CTradeSession::SendHandshake()
{
    m_bHandshakeOutstanding = SendRequest(TRADE_REQ_HANDSHAKE, TRADE_LEAD_LINK, s_byHandshake, sizeof(s_byHandshake));
    return m_bHandshakeOutstanding;
}

// Returns TRUE only once the server has answered the handshake with result 0. With a proxy in use,
// the address and port given here are what the socket connects to, while Socks5Connect takes the
// trading server from m_strServerAddr and m_nServerPort, so those must be set beforehand.
BOOL CTradeSession::Connect(LPCTSTR pszAddress, UINT nPort, LPCTSTR pszProxyUser, LPCTSTR pszProxyPassword)
{
    ResetKeys();
    StartConnection();
    // Answers asked for on an earlier connection do not come on this one.
    m_nOrderQueries = 0;
    m_bOrderRefetchWanted = FALSE;
    // Connect and proxy exchange run blocking, without notifications; the
    // connect's wait lets the windows paint (a box shown as the link was
    // lost stays readable while a server takes no connection).
    SetBlocking(TRUE);
    if (!ConnectPainting(pszAddress, nPort))
        return FALSE;
    // Every request is one whole packet in one send: holding it back to
    // coalesce with the next only delays orders sent one after another.
    BOOL bNoDelay = TRUE;
    SetSockOpt(TCP_NODELAY, &bNoDelay, sizeof(bNoDelay), IPPROTO_TCP);
    if (GetHost()->IsProxyInUse() && !Socks5Connect(pszProxyUser, pszProxyPassword))
        return FALSE;

    // Notifications start only after the proxy exchange, whose replies are raw bytes and not
    // trading packets. The handshake goes out last, when the tunnel already leads to the trading
    // server.
    SetBlocking(FALSE);
    AsyncSelect(FD_READ | FD_CLOSE);
    if (!SendHandshake())
        return FALSE;

    // Whatever comes before the handshake answer is dropped unseen.
    m_hdrIn.m_byType = TRADE_HANDSHAKE;
    m_hdrIn.m_byResult = 1;
    do
    {
        if (!ReceivePacket(TRUE))
            return FALSE;
    } while (m_hdrIn.m_byType != TRADE_HANDSHAKE_ANS);
    m_bHandshakeOutstanding = FALSE;
    if (m_hdrIn.m_byResult == 0)
    {
        // The first body byte switches encryption on. The length test matters because, with an
        // empty body, m_RecvBody could still hold a byte from an earlier packet.
        m_bEncrypt = (m_hdrIn.m_wBodyLength > 0 && m_RecvBody[0] != 0) ? 1 : 0;
        return TRUE;
    }
    if (m_hdrIn.m_wTextLength > 0)
        ShowMessage(m_szText);
    return FALSE;
}

// The error code is set last because showing the text may itself change the thread's last error.
// The constant FALSE lets callers report and leave in one statement.
BOOL CTradeSession::ProxyFailed(LPCTSTR pszText, int nError)
{
    SetText(pszText);
    ShowStatusText(pszText);
    WSASetLastError(nError);
    return FALSE;
}

// Works through greeting, optional login, connect request and reply in strict order, each step
// reading exactly the bytes the proxy owes. It relies on the blocking mode set by Connect.
BOOL CTradeSession::Socks5Connect(LPCTSTR pszProxyUser, LPCTSTR pszProxyPassword)
{
    // The second byte is the number of methods offered, so it has to change together with the list
    // after it.
    const BYTE byGreeting[4] = {SOCKS_VERSION, 2, SOCKS_METHOD_NONE, SOCKS_METHOD_USER};
    if (!SendBytes(byGreeting, sizeof(byGreeting)))
        return FALSE;
    BYTE byChoice[2];
    if (!ReceiveExact(byChoice, sizeof(byChoice)))
        return FALSE;
    if (byChoice[0] != SOCKS_VERSION)
        return ProxyFailed(TRADE_TEXT_PROXY_BAD_REPLY, WSAECONNREFUSED);
    if (byChoice[1] == SOCKS_METHOD_USER)
    {
        const int nUser = pszProxyUser != nullptr ? static_cast<int>(strlen(pszProxyUser)) : 0;
        const int nPassword = pszProxyPassword != nullptr ? static_cast<int>(strlen(pszProxyPassword)) : 0;
        if (nUser == 0 || nPassword == 0)
            return ProxyFailed(TRADE_TEXT_PROXY_NEEDS_USER, WSAECONNREFUSED);
        // Each length travels in a single byte, so 255 is the limit; a longer text would have its
        // length cut off by the cast and the proxy would misread the rest.
        if (nUser > 255 || nPassword > 255)
            return ProxyFailed(TRADE_TEXT_PROXY_TOO_LONG, WSAEINVAL);
        // The three extra bytes are the version and the two length bytes. User "abc" with password
        // "12345" fills 1 + 1 + 3 + 1 + 5 = 11 bytes, and only those are sent.
        BYTE byAuth[3 + 255 + 255];
        int n = 0;
        byAuth[n++] = SOCKS_AUTH_VERSION;
        byAuth[n++] = static_cast<BYTE>(nUser);
        memcpy(byAuth + n, pszProxyUser, nUser);
        n += nUser;
        byAuth[n++] = static_cast<BYTE>(nPassword);
        memcpy(byAuth + n, pszProxyPassword, nPassword);
        n += nPassword;
        const BOOL bSent = SendBytes(byAuth, n);
        // Wiped before the result is tested, so the password does not stay on the stack on either
        // path. SecureZeroMemory is not optimised away, as a memset of a buffer no longer used
        // might be.
        SecureZeroMemory(byAuth, sizeof(byAuth));
        if (!bSent)
            return FALSE;
        BYTE byStatus[2];
        if (!ReceiveExact(byStatus, sizeof(byStatus)))
            return FALSE;
        if (byStatus[1] != 0)
            return ProxyFailed(TRADE_TEXT_PROXY_AUTH_REFUSED, WSAECONNREFUSED);
    }
    else if (byChoice[1] != SOCKS_METHOD_NONE)
    {
        return ProxyFailed(TRADE_TEXT_PROXY_NO_METHOD, WSAECONNREFUSED);
    }

    // The connect request for the trading server, by address or by name.
    BYTE byRequest[4 + 1 + 255 + 2];
    // The buffer holds the longest case: 4 header bytes, 1 length byte, a 255 character name and 2
    // port bytes.
    int n = 0;
    byRequest[n++] = SOCKS_VERSION;
    byRequest[n++] = SOCKS_CONNECT;
    byRequest[n++] = 0;
    DWORD dwAddress = 0;
    if (Gf_ParseDottedAddress(m_strServerAddr, dwAddress))
    {
        byRequest[n++] = SOCKS_ADDRESS_IPV4;
        // The four bytes are copied as they lie in memory, so dwAddress has to be in network order
        // already.
        memcpy(byRequest + n, &dwAddress, 4);
        n += 4;
    }
    else
    {
        // A target that is not a dotted address is sent as a name, which leaves resolving it to
        // the proxy.
        const int nName = m_strServerAddr.GetLength();
        if (nName == 0)
            return ProxyFailed(TRADE_TEXT_PROXY_NO_TARGET, WSAEDESTADDRREQ);
        if (nName > 255)
            return ProxyFailed(TRADE_TEXT_PROXY_TOO_LONG, WSAEINVAL);
        byRequest[n++] = SOCKS_ADDRESS_NAME;
        byRequest[n++] = static_cast<BYTE>(nName);
        memcpy(byRequest + n, static_cast<LPCTSTR>(m_strServerAddr), nName);
        n += nName;
    }
    // The port goes high byte first: 8080 is 0x1F90 and is sent as 0x1F, 0x90.
    byRequest[n++] = static_cast<BYTE>((m_nServerPort >> 8) & 0xFF);
    byRequest[n++] = static_cast<BYTE>(m_nServerPort & 0xFF);
    if (!SendBytes(byRequest, n))
        return FALSE;

    // The reply: version, result, reserved, address type, then exactly the
    // bound address its type implies and the port.
    BYTE byReply[4];
    if (!ReceiveExact(byReply, sizeof(byReply)))
        return FALSE;
    if (byReply[0] != SOCKS_VERSION)
        return ProxyFailed(TRADE_TEXT_PROXY_BAD_REPLY, WSAECONNREFUSED);
    if (byReply[1] != 0)
    {
        char szText[128];
        snprintf(szText, sizeof(szText), TRADE_TEXT_PROXY_REFUSED, SocksReplyName(byReply[1]));
        return ProxyFailed(szText, SocksReplyError(byReply[1]));
    }
    int nRest = 0;
    switch (byReply[3])
    {
    case SOCKS_ADDRESS_IPV4:
        nRest = 4 + 2;
        break;
    case SOCKS_ADDRESS_IPV6:
        nRest = 16 + 2;
        break;
    case SOCKS_ADDRESS_NAME:
    {
        BYTE byLength = 0;
        if (!ReceiveExact(&byLength, 1))
            return FALSE;
        // The length byte counts the name alone, so the two port bytes are added. At most this
        // gives 255 + 2 = 257, the size of byBound.
        nRest = byLength + 2;
        break;
    }
    default:
        return ProxyFailed(TRADE_TEXT_PROXY_BAD_REPLY, WSAECONNREFUSED);
    }
    // The bound address is not used, but it has to be read completely: bytes left over would be
    // taken for the start of the server's first packet.
    BYTE byBound[255 + 2];
    return ReceiveExact(byBound, nRest);
}

// Repeats the set-up of Connect for a connection reported by notification. The handshake answer is
// not awaited here, and a failed connect leaves the session's state untouched.
void CTradeSession::OnConnect(int nErrorCode)
{
    if (nErrorCode != 0)
        return;
    ResetKeys();
    StartConnection();
    // Answers asked for on an earlier connection do not come on this one.
    m_nOrderQueries = 0;
    m_bOrderRefetchWanted = FALSE;
    BOOL bNoDelay = TRUE;
    SetSockOpt(TCP_NODELAY, &bNoDelay, sizeof(bNoDelay), IPPROTO_TCP);
    SendHandshake();
}

// Marks the session as logged out and due for a new login before any message is shown, so code
// reached from there already sees the link as down. If BeginClose returns FALSE, nothing is done.
// The message is left out when m_bServerClosed is set.
void CTradeSession::OnClose(int nErrorCode)
{
    if (!BeginClose(nErrorCode))
        return;
    m_bLoggedIn = 0;
    m_bReloginPending = 1;
    m_bLinkUp = 0;
    if (GetHost()->HasMainWindow())
        GetHost()->StartReconnectTimer();
    if (!m_bServerClosed)
        ShowMessage(TRADE_TEXT_LINK_BROKEN);
    OnLinkDown();
    CAsyncSocket::OnClose(nErrorCode);
}

// Puts the session into the same logged-out, relogin-pending state as OnClose, but shows no
// message and also resets the keys, which belong to the lost connection.
void CTradeSession::OnLinkLost()
{
    GetHost()->EnableReconnectCommand(FALSE);
    m_bLinkUp = 0;
    m_bLoggedIn = 0;
    GetHost()->StartReconnectTimer();
    m_bReloginPending = 1;
    ResetKeys();
}

BOOL CTradeSession::OnPacket()
{
    CTradeSocket::OnPacket();
    // Worked out before the dispatcher runs, because handling the packet may bring in others that
    // replace m_hdrIn. An order answer can span several packets, and only the one flagged as last
    // completes a query.
    const BOOL bOrdersDone = m_hdrIn.m_byType == TRADE_QUERY_ORDERS_ANS && (m_hdrIn.m_byFlags & TRADE_FLAG_LAST) != 0;
    const BOOL bResult = m_pDispatcher != nullptr ? m_pDispatcher->OnPacket(*this) : TRUE;
    if (bOrdersDone && m_nOrderQueries > 0)
    {
        // The test for a count above zero keeps it from going negative on an answer nobody
        // counted. Example: one query is open and three reports arrive, which sets the flag once;
        // the last packet takes the count to 0 and a single new query brings it back to 1.
        m_nOrderQueries--;
        // The reports that came while the orders were on their way: one fetch more.
        if (m_nOrderQueries == 0 && m_bOrderRefetchWanted)
        {
            // Cleared before the new query, so that only reports arriving from now on can ask for
            // yet another fetch.
            m_bOrderRefetchWanted = FALSE;
            QueryOrders();
        }
    }
    return bResult;
}

void CTradeSession::OnFileEntry(LPCTSTR pszText, BYTE byKind, int nEntry)
{
    if (m_pDispatcher != nullptr)
        m_pDispatcher->OnFileEntry(*this, pszText, byKind, nEntry);
}

BOOL CTradeSession::HasWorkAfterReading()
{
    return m_pDispatcher != nullptr && m_pDispatcher->HasDeferredWork();
}

void CTradeSession::DoWorkAfterReading()
{
    if (m_pDispatcher != nullptr)
        m_pDispatcher->DoDeferredWork();
}

// The report's contents are not used; it only signals that the order list has changed and must be
// fetched again.
void CTradeSession::OnOrderReport(TradeOrder*, BYTE)
{
    RefetchOrders();
}

void CTradeSession::OnCancelAns(TradeOrder*, BYTE)
{
    RefetchOrders();
}

// While a fetch is open the wish is only noted, and OnPacket acts on it once the count is back to
// zero. A burst of reports therefore does not send one query each.
void CTradeSession::RefetchOrders()
{
    if (m_nOrderQueries > 0)
        m_bOrderRefetchWanted = TRUE;
    else
        QueryOrders();
}

void CTradeSession::ShowStatusText(LPCTSTR pszText)
{
    GetHost()->ShowStatusText(pszText);
}

// TRUE means that the request was sent, not that the server accepted the login. The request holds
// the password and is wiped whether or not the send succeeded.
BOOL CTradeSession::Relogin(BYTE byLoginMode)
{
    m_byLoginMode = byLoginMode;
    TradeLoginRequest request;
    BuildLoginRequest(request, TRADE_LEAD_LINK, byLoginMode, TRADE_PROGRAM_TAG, m_strAccount, m_strPassword, 0,
                      nullptr);
    const BOOL bSent = SendRequest(TRADE_REQ_LOGIN, TRADE_LEAD_LINK, &request, sizeof(request));
    SecureZeroMemory(&request, sizeof(request));
    return bSent;
}

// Waits for the server's verdict on the order. A failed send, a missing answer or a check value
// other than dwExpected returns FALSE with no message from here; only a refusal of this very check
// shows the server's text.
BOOL CTradeSession::CheckOrder(const TradeOrder& order, DWORD dwExpected, BYTE byLead)
{
    if (!CheckLoggedIn())
        return FALSE;
    // Converted in a copy, because the caller's order must stay in host byte order.
    TradeOrder wire = order;
    wire.ToNetwork();
    if (!SendRequest(TRADE_REQ_ORDER_CHECK, byLead, &wire, sizeof(wire)))
        return FALSE;
    if (!WaitForReply(TRADE_ORDER_CHECK_ANS, FALSE))
        return FALSE;
    // An answer with another check value belongs to another check.
    if (static_cast<DWORD>(m_nCheckValue) != dwExpected)
        return FALSE;
    if (m_bCheckOk)
        return TRUE;
    ShowMessage(m_szText);
    return FALSE;
}

// Clears the whole structure first, so fields a caller does not set go out as zeros and not as
// stack contents. Callers must therefore fill in their own fields after this call.
void CTradeSession::PrepareQuery(TradeQuery& query, BYTE bySelector)
{
    memset(&query, 0, sizeof(query));
    query.m_bySelector = bySelector;
    Gf_SetTradeText(query.m_szAccount, m_strAccount);
    Gf_SetTradeText(query.m_szAccount2, m_strAccount);
    Gf_SetTradeText(query.m_szAccount3, m_strAccount);
}

// With bWait FALSE the result only tells whether the request was sent. The query is built without
// PrepareQuery, so just the first account field is filled.
BOOL CTradeSession::QueryCustomers(BOOL bWait)
{
    if (!m_bLoggedIn)
        return FALSE;
    TradeQuery query;
    memset(&query, 0, sizeof(query));
    query.m_bySelector = '*';
    Gf_SetTradeText(query.m_szAccount, m_strAccount);
    if (!SendRequest(TRADE_REQ_QUERY_CUSTOMERS, TRADE_LEAD_LINK, &query, sizeof(query)))
        return FALSE;
    if (bWait)
        return WaitForReply(TRADE_QUERY_CUSTOMERS_ANS, FALSE);
    return TRUE;
}

// Common part of the contract and order queries. The customer field stays empty unless the client
// runs in customer mode, where it limits the query to the session's own account.
BOOL CTradeSession::SendListQuery(TradeRequestKind nKind)
{
    if (!m_bLoggedIn)
        return FALSE;
    TradeQuery query;
    PrepareQuery(query, '*');
    if (IsCustomerMode())
        Gf_SetTradeText(query.m_szCustomer, m_strAccount);
    return SendRequest(nKind, TRADE_LEAD_LINK, &query, sizeof(query));
}

BOOL CTradeSession::QueryContracts()
{
    return SendListQuery(TRADE_REQ_QUERY_CONTRACTS);
}

// Kept apart from SendListQuery because the customer field must not stay empty here outside
// customer mode.
BOOL CTradeSession::QueryDeals()
{
    if (!m_bLoggedIn)
        return FALSE;
    TradeQuery query;
    PrepareQuery(query, '*');
    // "#" asks for the deals of all customers.
    Gf_SetTradeText(query.m_szCustomer, IsCustomerMode() ? static_cast<LPCTSTR>(m_strAccount) : "#");
    return SendRequest(TRADE_REQ_QUERY_DEALS, TRADE_LEAD_LINK, &query, sizeof(query));
}

// Counts only queries that were really sent. Counting a failed one would leave RefetchOrders
// waiting for an answer that never comes.
BOOL CTradeSession::QueryOrders()
{
    if (!SendListQuery(TRADE_REQ_QUERY_ORDERS))
        return FALSE;
    m_nOrderQueries++;
    return TRUE;
}

BOOL CTradeSession::QueryQuote(LPCTSTR pszContract)
{
    if (!m_bLoggedIn)
        return FALSE;
    TradeQuery query;
    PrepareQuery(query, 0);
    if (IsCustomerMode())
        Gf_SetTradeText(query.m_szCustomer, m_strAccount);
    Gf_SetTradeText(query.m_szText, pszContract);
    Gf_SetTradeText(query.m_szText2, pszContract);
    return SendRequest(TRADE_REQ_QUERY_QUOTE, TRADE_LEAD_LINK, &query, sizeof(query));
}

// Returns after sending; the closable amount has to be picked up when the answer arrives as a
// packet.
BOOL CTradeSession::QueryClosable(LPCTSTR pszCustomer, LPCTSTR pszContract, BYTE byDirection, LPCTSTR pszTradeCode)
{
    TradeClosableQuery query;
    memset(&query, 0, sizeof(query));
    Gf_SetTradeText(query.m_szAccount, m_strAccount);
    Gf_SetTradeText(query.m_szCustomer, pszCustomer);
    Gf_SetTradeText(query.m_szContract, pszContract);
    Gf_SetTradeText(query.m_szTradeCode, pszTradeCode);
    query.m_byDirection = byDirection;
    return SendRequest(TRADE_REQ_QUERY_CLOSABLE, TRADE_LEAD_LINK, &query, sizeof(query));
}

// Blocks until the answer is there. The exchange is passed twice, as the query's selector and as
// the lead byte of the request.
BOOL CTradeSession::QueryTradeCodes(BYTE byExchange, LPCTSTR pszCustomer)
{
    TradeQuery query;
    PrepareQuery(query, byExchange);
    if (pszCustomer != nullptr && pszCustomer[0] != '\0')
        Gf_SetTradeText(query.m_szCustomer, pszCustomer);
    if (IsCustomerMode())
        Gf_SetTradeText(query.m_szText, "cltmode");
    if (!SendRequest(TRADE_REQ_QUERY_TRADE_CODES, byExchange, &query, sizeof(query), 0))
        return FALSE;
    // Trade codes are complete only with the answer's last packet.
    return WaitForReply(TRADE_QUERY_TRADE_CODES_ANS, FALSE);
}

// General query whose kind is carried by byType in the request, not in the query body. Null and
// empty texts are treated alike and leave their fields zero; a given text goes into both text
// fields.
BOOL CTradeSession::SendQuery(BYTE byType, LPCTSTR pszCustomer, LPCTSTR pszText, BYTE byReserved47)
{
    TradeQuery query;
    PrepareQuery(query, 0);
    if (pszCustomer != nullptr && pszCustomer[0] != '\0')
        Gf_SetTradeText(query.m_szCustomer, pszCustomer);
    if (pszText != nullptr && pszText[0] != '\0')
    {
        Gf_SetTradeText(query.m_szText, pszText);
        Gf_SetTradeText(query.m_szText2, pszText);
    }
    return SendRequest(TRADE_REQ_SEND_QUERY, 0, &query, sizeof(query), byReserved47, byType);
}

BOOL CTradeSession::QueryBatchGroups()
{
    return SendQuery(TRADE_QUERY_BATCH_GROUPS, "", "-1", 0);
}

// Packs a head record, with trader and group, and then the members into as few packets as the
// limit allows. Only the first packet carries the head, and with no members it is sent alone. If a
// later packet fails, the earlier ones have already gone out.
BOOL CTradeSession::SaveBatchGroups(int nGroup)
{
    // A packet is sent once it holds this much and another member follows.
    const int SAVE_PACKET_LIMIT = 3864;
    // The extra record is needed because the limit is tested before a member is added. If a record
    // took 100 bytes, 38 records would make 3800, still below 3864, so a 39th is added to reach
    // 3900; the next member then sends the packet first.
    BYTE byBody[SAVE_PACKET_LIMIT + BATCH_GROUP_MEMBER_SIZE];
    BatchGroupMember head;
    memset(&head, 0, sizeof(head));
    Gf_SetTradeText(head.m_szTrader, m_strAccount);
    head.m_wGroup = static_cast<WORD>(nGroup);
    head.ToNetwork();
    memcpy(byBody, &head, sizeof(head));
    int nLength = sizeof(head);
    BOOL bSent = TRUE;
    GetHost()->ForEachBatchSaveMember(
        [&](const BatchGroupMember& member) -> BOOL
        {
            if (nLength >= SAVE_PACKET_LIMIT)
            {
                if (!SendRequest(TRADE_REQ_SAVE_BATCH_GROUPS, 0, byBody, nLength))
                {
                    // The failure is carried out through bSent, since the result of the
                    // enumeration is not looked at.
                    bSent = FALSE;
                    return FALSE;
                }
                nLength = 0;
            }
            BatchGroupMember wire = member;
            wire.ToNetwork();
            memcpy(byBody + nLength, &wire, sizeof(wire));
            nLength += sizeof(wire);
            return TRUE;
        });
    if (!bSent)
        return FALSE;
    if (nLength > 0)
        return SendRequest(TRADE_REQ_SAVE_BATCH_GROUPS, 0, byBody, nLength);
    return TRUE;
}

// Returns 1 if the server accepted the groups, -1 if it refused them, and 0 if sending failed or
// no answer came.
int CTradeSession::SaveBatchGroupsAndWait(int nGroup)
{
    if (!SaveBatchGroups(nGroup))
        return 0;
    if (!WaitForReply(TRADE_SAVE_BATCH_GROUPS_ANS, TRUE))
        return 0;
    return m_hdrIn.m_byResult == 0 ? 1 : -1;
}

BOOL CTradeSession::SendBankTransfer(LPCTSTR pszCustomer, char chBankCode, LPCTSTR pszBankAccount, LPCTSTR pszPassword,
                                     LPCTSTR pszBankPassword, LPCTSTR pszAmount, LPCTSTR pszKind)
{
    // Nothing goes out while the session is not logged in.
    if (!m_bLoggedIn)
        return FALSE;
    TradeTransfer transfer;
    memset(&transfer, 0, sizeof(transfer));
    transfer.m_chBank = chBankCode;
    Gf_SetTradeText(transfer.m_szAccount, m_strAccount);
    Gf_SetTradeText(transfer.m_szCustomer, pszCustomer);
    Gf_SetTradeText(transfer.m_szAmount, pszAmount);
    Gf_SetTradeText(transfer.m_szPassword, pszPassword);
    Gf_SetTradeText(transfer.m_szBankPassword, pszBankPassword);
    Gf_SetTradeText(transfer.m_szKind, pszKind);
    Gf_SetTradeText(transfer.m_szBankAccount, pszBankAccount);
    const BOOL bSent = SendRequest(TRADE_REQ_TRANSFER, TRADE_LEAD_LINK, &transfer, sizeof(transfer));
    // The structure holds both passwords, so it is wiped before any return that follows the send.
    SecureZeroMemory(&transfer, sizeof(transfer));
    if (!bSent)
        return FALSE;
    if (!WaitForReply(TRADE_TRANSFER_ANS, FALSE))
        return FALSE;
    ITradeLinkHost* pHost = GetHost();
    // Clears the previous transfer's state text before the result is tested, so a refused transfer
    // does not leave it showing.
    pHost->SetTransferStateInfo("");
    if (m_hdrIn.m_byResult != 0)
        return FALSE;
    // Serial number and customer of the receipt, read through its length.
    CString strSerial, strCustomer;
    if (m_hdrIn.m_wBodyLength >= TRADE_TRANSFER_SIZE)
    {
        // The length test above keeps a short answer from being read as a full record; both
        // strings then stay empty. They are copied out because the next received packet reuses
        // m_RecvBody.
        const TradeTransfer* pAnswer = reinterpret_cast<const TradeTransfer*>(m_RecvBody);
        strSerial = Gf_GetTradeText(pAnswer->m_szSerial);
        strCustomer = Gf_GetTradeText(pAnswer->m_szCustomer);
    }
    pHost->SetTransferStateInfo(TRADE_TEXT_TRANSFER_WAITING);
    // The bank needs a while; the window is still painted meanwhile.
    const DWORD dwWait = pHost->GetTransferWaitTime();
    const DWORD dwStart = GetTickCount();
    for (;;)
    {
        PumpPaintMessages();
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, or 512 ms.
        const DWORD dwElapsed = GetTickCount() - dwStart;
        if (dwElapsed >= dwWait)
            break;
        const DWORD dwLeft = dwWait - dwElapsed;
        // Short sleeps keep the window painted, and the last one is trimmed to the time left: a
        // wait of 120 ms sleeps about 50, 50 and 20.
        Sleep(dwLeft < 50 ? dwLeft : 50);
    }
    // The outcome of this query does not affect the result: TRUE means that the server took the
    // transfer, not that the bank has completed it.
    QueryTransferState(strSerial, strCustomer, "", "");
    return TRUE;
}
