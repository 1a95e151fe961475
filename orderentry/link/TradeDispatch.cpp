// The dispatcher's frame (copy, re-entry, by-type switch) and the link, login,
// logout, message and exchange-state answers.
#include "TradeDispatch.h"

#include "Clock.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"

#include <cstdio>
#include <cstring>

namespace
{
// A DOS device name takes the device whatever the extension.
BOOL IsDeviceName(const char* pszName)
{
    // COM and LPT are missing here because they are device names only with a digit after them; the
    // test below the loop handles those.
    static const char* const s_pszDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    // The part before the first dot decides.
    char szBase[16];
    int n = 0;
    // Stops after 15 characters, so szBase[n] still has room for the terminator.
    while (pszName[n] != '\0' && pszName[n] != '.' && n < 15)
    {
        szBase[n] = pszName[n];
        n++;
    }
    if (pszName[n] != '\0' && pszName[n] != '.')
        return FALSE;
    szBase[n] = '\0';
    // Blanks before the dot are dropped by the file system.
    while (n > 0 && szBase[n - 1] == ' ')
        szBase[--n] = '\0';
    for (const char* pszDevice : s_pszDevices)
        if (_stricmp(szBase, pszDevice) == 0)
            return TRUE;
    // n is the length after the blanks were cut, so "COM1 .txt" and "lpt9" match here, while "COM"
    // (n is 3) and "COM10" (n is 5) do not.
    if (n == 4 && (_strnicmp(szBase, "COM", 3) == 0 || _strnicmp(szBase, "LPT", 3) == 0) && szBase[3] >= '0' &&
        szBase[3] <= '9')
        return TRUE;
    return FALSE;
}
} // namespace

// Returns string literals: the pointer stays valid and the caller must not free it.
LPCTSTR Gf_TradeAnswerName(BYTE byType)
{
    switch (byType)
    {
    case TRADE_ORDER_CHECK:
        return "委托校验命令";
    case TRADE_LOGIN:
        return "登录命令";
    case TRADE_LOGOUT:
        return "录出命令";
    case TRADE_ORDER:
        return "委托命令";
    case TRADE_CANCEL:
        return "撤单命令";
    case TRADE_DEAL_REPORT:
        return "成交回报";
    case TRADE_ORDER_REPORT_ANS:
        return "委托回报";
    case TRADE_CANCEL_REPORT_ANS:
        return "撤单回报";
    case TRADE_ORDER_CHECK_ANS:
        return "委托检验响应";
    case TRADE_LOGIN_ANS:
        return "登录响应";
    case TRADE_LOGOUT_ANS:
        return "录出响应";
    case TRADE_ORDER_ANS:
        return "委托响应";
    case TRADE_CANCEL_ANS:
        return "撤单响应";
    default:
        return "未知命令";
    }
}

LPCTSTR Gf_ExchangeStateName(WORD wState)
{
    switch (wState)
    {
    case 1:
        return "初始化";
    case 2:
        return "开市";
    case 3:
        return "开盘";
    case 4:
        return "收盘";
    case 5:
        return "收市";
    case 6:
        return "暂停";
    case 7:
        return "清算";
    default:
        return "未知";
    }
}

// Tests the buy bit alone, so flags without it read as a sale, even when no bit is set.
LPCTSTR Gf_OrderDirectionText(BYTE byFlags)
{
    return (byFlags & TRADE_ORDER_BUY) ? "买" : "卖";
}

// The open bit wins: the close-today bit is looked at only when the open bit is clear, and with
// neither set the text is the plain close.
LPCTSTR Gf_OrderOpenCloseText(BYTE byFlags)
{
    if (byFlags & TRADE_ORDER_OPEN)
        return "开仓";
    return (byFlags & TRADE_ORDER_CLOSE_TODAY) ? "平今" : "平仓";
}

// Walks the name byte by byte as GBK text, so a two-byte character is judged as a pair and its
// second byte is not taken for a separator. The ends of the name and the device names are tested
// last, once the characters have passed.
BOOL Gf_IsPlainFileName(LPCTSTR pszName)
{
    if (pszName == nullptr || pszName[0] == '\0')
        return FALSE;
    // Refuses two dots in a row wherever they stand, so "a..b" fails as well as "../a".
    if (strstr(pszName, "..") != nullptr)
        return FALSE;
    // Read as unsigned bytes: with a signed char the lead bytes from 0x81 up would be negative and
    // the range tests below would miss them.
    const BYTE* p = reinterpret_cast<const BYTE*>(pszName);
    while (*p != 0)
    {
        // A GBK character: its trail byte may look like '\\' or '|'.
        if (*p >= 0x81 && *p <= 0xFE)
        {
            // A lead byte at the very end has the terminating zero as its trail byte. Zero is
            // below 0x40, so the name is refused here before the step of two could jump past the
            // end of the string.
            if (p[1] < 0x40 || p[1] == 0x7F || p[1] == 0xFF)
                return FALSE;
            p += 2;
            continue;
        }
        if (*p < 0x20 || *p == 0x7F || strchr("\\/:*?\"<>|", *p) != nullptr)
            return FALSE;
        p++;
    }
    // A name the file system would strip to something else.
    const size_t n = strlen(pszName);
    // n is at least 1 because an empty name was refused at the top. Trail bytes start at 0x40, so
    // a blank (0x20) or dot (0x2E) in last place is a real character and not half of a GBK one.
    if (pszName[0] == ' ' || pszName[n - 1] == ' ' || pszName[n - 1] == '.')
        return FALSE;
    return !IsDeviceName(pszName);
}

// Skips leading blanks and reads digits up to the first other character: "  120" gives 120, "12a"
// gives 12, and an empty text or "abc" gives 0.
int Gf_SettleChunkLength(const TradeLQueryResult& record)
{
    const CString strLength = Gf_GetTradeText(record.m_szChunkLength);
    const char* p = strLength;
    while (*p == ' ')
        p++;
    long nLength = 0;
    while (*p >= '0' && *p <= '9')
    {
        // With "600" the value goes 6, 60, 600 and is cut to 512. Leaving the loop at that point
        // also keeps a long row of digits from overflowing nLength.
        nLength = nLength * 10 + (*p - '0');
        // Anything above the text's size is cut to it.
        if (nLength > TRADE_RESULT_TEXT_SIZE)
            return TRADE_RESULT_TEXT_SIZE;
        p++;
    }
    return static_cast<int>(nLength);
}

// The text is eight characters, such as "09:05:03", which fills the field exactly; the local
// buffer is larger because snprintf also writes a terminator.
void Gf_PutTradeMessageTime(TradeMessage& message)
{
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    char szTime[16];
    snprintf(szTime, sizeof(szTime), "%02u:%02u:%02u", st.wHour, st.wMinute, st.wSecond);
    Gf_SetTradeText(message.m_szTime, szTime);
}

// With no pages attached the deal is still applied to the shared order records, so the lists stay
// current without a window.
void CTradeNoPages::QOrderPageApplyDeal(TradeDealReport& deal)
{
    Gf_ApplyDealToOrderItems(deal);
}

void CTradeNoPages::QOrderPageAppendOrder(const TradeOrder& order)
{
    TradeOrderItem item;
    Gf_MakeOrderItem(order, item);
    g_OrderItemList.AddTail(item);
}

void CTradeNoPages::DealPageAddDeal(const TradeDealReport& deal)
{
    TradeDealItem item;
    Gf_MakeDealItem(deal, item);
    g_DealItemList.AddTail(item);
}

// With every option off, the dispatcher's popup tests fail and it opens no notice or error window.
TradeNoticeOptions CTradeNoPages::GetNoticeOptions()
{
    TradeNoticeOptions options = {FALSE, FALSE, FALSE, FALSE, 0};
    return options;
}

void CTradeNoPages::WriteLog(LPCTSTR pszText)
{
    g_TradeLog.WriteLine(pszText, TRUE);
}

int CTradeDispatcher::ReceivedPacket::RecordCount(int nRecordSize) const
{
    return Gf_TradeRecordCount(BodyLength(), nRecordSize);
}

// Does not check the index: callers keep nIndex below RecordCount for the same record size. The
// pointer leads into this packet's own body and is valid only as long as the packet is.
BYTE* CTradeDispatcher::ReceivedPacket::Record(int nIndex, int nRecordSize)
{
    return body.data() + static_cast<size_t>(nIndex) * nRecordSize;
}

CTradeDispatcher::CTradeDispatcher()
    : m_pPages(nullptr), m_nDepth(0), m_bIncomingOrders(FALSE), m_bOrdersArrived(FALSE)
{
}

CTradeDispatcher::~CTradeDispatcher() {}

// The pages are not owned: the dispatcher never deletes them, so they must outlive it or be
// replaced with nullptr first.
void CTradeDispatcher::SetPages(ITradePages* pPages)
{
    m_pPages = pPages;
}

ITradePages* CTradeDispatcher::GetPages() const
{
    return m_pPages != nullptr ? m_pPages : const_cast<CTradeNoPages*>(&m_noPages);
}

// Copies the packet out of the session's buffers, then dispatches it or keeps it if a dispatch is
// running. The outermost call also works off the kept packets before it returns.
BOOL CTradeDispatcher::OnPacket(CTradeSession& session)
{
    ReceivedPacket packet;
    // Kept packets hold this pointer too, so the session must live until the queue has been worked
    // off.
    packet.pSession = &session;
    packet.dwConnection = session.GetConnectionNumber();
    packet.hdr = session.m_hdrIn;
    if (session.m_hdrIn.m_wTextLength > 0)
        packet.strText = CString(session.m_szText, static_cast<int>(strnlen(session.m_szText, TRADE_MAX_TEXT)));
    // A length above the maximum counts as no body at all, so the copy below takes nothing from
    // the buffer.
    const int nBodyLength = session.m_hdrIn.m_wBodyLength <= TRADE_MAX_BODY ? session.m_hdrIn.m_wBodyLength : 0;
    packet.body.assign(session.m_RecvBody, session.m_RecvBody + nBodyLength);

    if (m_nDepth > 0 && !IsWaitDecider(packet))
    {
        // Dispatched once the running dispatch is over.
        m_waiting.push_back(std::move(packet));
        return TRUE;
    }
    // Stays raised until the queue is empty. A packet read while a kept one is being handled is
    // therefore queued behind the others instead of overtaking them.
    m_nDepth++;
    const BOOL bResult = Dispatch(packet);
    // An answer handled at once inside another dispatch gets here with depth 2 and leaves the
    // queue to the outer call.
    if (m_nDepth == 1)
    {
        // Kept packets in arrival order; what arrives meanwhile is kept too.
        while (!m_waiting.empty())
        {
            ReceivedPacket next = std::move(m_waiting.front());
            m_waiting.pop_front();
            Dispatch(next);
        }
    }
    m_nDepth--;
    // The result is that of the packet just received; results of kept packets are dropped. A
    // packet that was only queued has already returned TRUE above.
    return bResult;
}

void CTradeDispatcher::DoDeferredWork()
{
    // Inside a running dispatch the orders wait for the next packet or turn.
    if (m_nDepth > 0 || !m_bOrdersArrived)
        return;
    // Raised here as in OnPacket, so a packet read while the pages are being filled is queued; the
    // loop below then works it off.
    m_nDepth++;
    ShowArrivedOrders();
    while (!m_waiting.empty())
    {
        ReceivedPacket next = std::move(m_waiting.front());
        m_waiting.pop_front();
        Dispatch(next);
    }
    m_nDepth--;
}

BOOL CTradeDispatcher::IsWaitDecider(const ReceivedPacket& packet)
{
    if (packet.hdr.m_byType == TRADE_ORDER_CHECK_ANS)
        return TRUE;
    // The record count is tested first because the code is read from the first record, which an
    // empty or short body does not have. That first record decides for the whole packet.
    if (packet.hdr.m_byType != TRADE_LQUERY_ANS || packet.RecordCount(TRADE_LQUERY_RESULT_SIZE) == 0)
        return FALSE;
    const BYTE byCode = reinterpret_cast<const TradeLQueryResult*>(packet.body.data())->m_byCode;
    return byCode == TRADE_LQ_FUND_PASSWORD || byCode == TRADE_LQ_SETTLEMENT ||
           byCode == TRADE_LQ_SETTLE_CONFIRM_QUERY || byCode == TRADE_LQ_SETTLE_CONFIRM;
}

// Compares the number noted when the packet was copied with the session's present one; they differ
// once the session has changed its connection number, even if it is connected again.
BOOL CTradeDispatcher::IsFromDroppedConnection(const ReceivedPacket& packet)
{
    return packet.dwConnection != packet.pSession->GetConnectionNumber();
}

BOOL CTradeDispatcher::Dispatch(ReceivedPacket& packet)
{
    // Kept packets of a connection dropped meanwhile: its stream was declared
    // unreadable, so nothing of it counts any more.
    if (IsFromDroppedConnection(packet))
        return TRUE;
    // The orders that came whole are shown before anything else is handled
    // (reports and deals apply to the orders shown): only the quote the
    // trader asked for goes first.
    if (packet.hdr.m_byType != TRADE_QUERY_QUOTE_ANS)
        ShowArrivedOrders();
    // Only the stored-procedure answer passes on a result of its own; the other types, unknown
    // ones included, end in TRUE.
    switch (packet.hdr.m_byType)
    {
    case TRADE_HANDSHAKE_ANS:
        OnHandshakeAnswer(packet);
        break;
    case TRADE_LOGIN_ANS:
        OnLoginAnswer(packet);
        break;
    case TRADE_LOGOUT_ANS:
        OnLogoutAnswer(packet);
        break;
    case TRADE_MESSAGE:
    case TRADE_MESSAGE_ANS:
        OnMessage(packet);
        break;
    case TRADE_EXCHANGE_STATE:
        OnExchangeState(packet);
        break;
    case TRADE_LQUERY_ERROR:
        ShowStatus(packet, TRADE_TEXT_LQUERY_ERROR);
        break;
    case TRADE_DEAL_REPORT:
        OnDealReports(packet);
        break;
    case TRADE_ORDER_REPORT_ANS:
    case TRADE_CANCEL_REPORT_ANS:
    case TRADE_CANCEL_ANS:
        OnOrderReports(packet);
        break;
    case TRADE_ORDER_ANS:
        OnOrderAnswers(packet);
        break;
    case TRADE_ORDER_CHECK_ANS:
        OnOrderCheckAnswer(packet);
        break;
    case TRADE_QUERY_QUOTE_ANS:
        OnQuoteAnswer(packet);
        break;
    case TRADE_QUERY_CLOSABLE_ANS:
        OnClosableAnswer(packet);
        break;
    case TRADE_QUERY_TRADE_CODES_ANS:
        OnTradeCodes(packet);
        break;
    case TRADE_QUERY_CUSTOMERS_ANS:
    case TRADE_QUERY_CONTRACTS_ANS:
    case TRADE_QUERY_DEALS_ANS:
    case TRADE_QUERY_ORDERS_ANS:
    case TRADE_QUERY_POSITIONS_ANS:
    case TRADE_QUERY_FUNDS_ANS:
        OnListAnswer(packet);
        break;
    case TRADE_QUERY_BATCH_GROUPS_ANS:
        OnBatchGroups(packet);
        break;
    case TRADE_SAVE_BATCH_GROUPS_ANS:
        OnBatchGroupsSaved(packet);
        break;
    case TRADE_LQUERY_ANS:
        return OnLQueryAnswer(packet);
    case TRADE_TRANSFER_ANS:
        OnTransferAnswer(packet);
        break;
    default:
        break; // the socket's own handling was all
    }
    return TRUE;
}

// Keeps just the first character of the text, or zero for a null text. Each call overwrites the
// flag, so after several entries the last one counts.
void CTradeDispatcher::OnFileEntry(CTradeSession&, LPCTSTR pszText, BYTE, int)
{
    g_SettleFlag = pszText != nullptr ? pszText[0] : '\0';
}

void CTradeDispatcher::ShowStatus(ReceivedPacket& packet, LPCTSTR pszText)
{
    packet.pSession->ShowStatusText(pszText);
}

void CTradeDispatcher::ShowMessageBox(ReceivedPacket& packet, LPCTSTR pszText)
{
    packet.pSession->GetHost()->ShowMessageBox(pszText);
}

void CTradeDispatcher::WriteLog(LPCTSTR pszText)
{
    GetPages()->WriteLog(pszText);
}

BOOL CTradeDispatcher::IsCustomerMode(ReceivedPacket& packet)
{
    return packet.pSession->GetHost()->GetClientMode() == TRADE_CLIENT_MODE_CUSTOMER;
}

// Needs both the popup and the error option. The message carries only the time, its other fields
// being zero; the kind and text go to the window as separate arguments.
void CTradeDispatcher::ShowOrderError(LPCTSTR pszKind, LPCTSTR pszText)
{
    const TradeNoticeOptions options = GetPages()->GetNoticeOptions();
    if (!options.m_bPopup || !options.m_bError)
        return;
    TradeMessage message;
    memset(&message, 0, sizeof(message));
    Gf_PutTradeMessageTime(message);
    GetPages()->ShowErrorWindow(message, options.m_nStaySeconds, pszKind, TRADE_TEXT_ERROR_LEVEL, pszText);
}

// Brings the link up after an accepted handshake and continues a pending reconnect with the login.
// The dropped-connection test is repeated because Dispatch may have run page code since its own.
void CTradeDispatcher::OnHandshakeAnswer(ReceivedPacket& packet)
{
    CTradeSession& session = *packet.pSession;
    // Only the connection's own stream may bring the link up or log in again.
    if (IsFromDroppedConnection(packet))
        return;
    // An answer nobody asked for would switch the encipherment under a
    // running link (and bring a lost one up): it is logged, nothing more.
    if (!session.m_bHandshakeOutstanding)
    {
        WriteLog(TRADE_TEXT_UNASKED_HANDSHAKE);
        return;
    }
    // Cleared before the result is looked at, so accepted or refused, one request takes one answer
    // and a second one ends in the log.
    session.m_bHandshakeOutstanding = FALSE;
    if (packet.IsRefused())
    {
        if (!packet.strText.IsEmpty())
            ShowMessageBox(packet, packet.strText);
        WriteLog(packet.strText);
        return;
    }
    session.m_bLinkUp = 1;
    // The first body byte switches the encipherment; an answer without a body leaves it off. This
    // and the link flag are set before Relogin is called.
    session.m_bEncrypt = packet.BodyLength() > 0 ? packet.body[0] : 0;
    if (!session.m_bLoggedIn && session.m_bReloginPending)
        session.Relogin(static_cast<BYTE>(session.GetHost()->GetClientMode()));
}

// Serves both the first login and the one after a reconnect, told apart by m_bReloginPending. A
// first login changes only the session's fields here; a reconnect also updates window, log, status
// line and reconnect controls.
void CTradeDispatcher::OnLoginAnswer(ReceivedPacket& packet)
{
    CTradeSession& session = *packet.pSession;
    ITradeLinkHost* pHost = session.GetHost();
    if (IsFromDroppedConnection(packet))
        return;
    if (!packet.IsRefused())
    {
        session.m_bLoggedIn = 1;
        session.m_nLostReplies = 0;
        if (!session.m_bReloginPending)
            return;
        session.m_bReloginPending = 0;
        GetPages()->RedrawMainWindow();
        ShowStatus(packet, TRADE_TEXT_LOGIN_OK);
        WriteLog(TRADE_TEXT_LOGIN_OK);
        // Orders may have been dealt or cancelled while the link was down:
        // the pages show the server's lists again, not the ones before the loss.
        RequeryAccount(session);
    }
    else
    {
        // A refused first login is reported by the caller of Login.
        if (!session.m_bReloginPending)
            return;
        // Both flags are settled before the message box opens, since its message loop can run
        // other code that looks at the session.
        session.m_bReloginPending = 0;
        session.m_bLoggedIn = 0;
        GetPages()->RedrawMainWindow();
        ShowMessageBox(packet, packet.strText);
        WriteLog(packet.strText);
        ShowStatus(packet, TRADE_TEXT_LOGIN_FAILED);
        WriteLog(TRADE_TEXT_LOGIN_FAILED);
    }
    // Reached after a reconnect login whether accepted or refused, so a refusal stops the timer as
    // well and the command is enabled again.
    pHost->EnableReconnectCommand(TRUE);
    pHost->StopReconnectTimer();
}

void CTradeDispatcher::OnLogoutAnswer(ReceivedPacket& packet)
{
    CTradeSession& session = *packet.pSession;
    WriteLog(TRADE_TEXT_LOGGED_OUT_BY_SERVER);
    // A body too short for the record counts as flag zero: the login is still cleared below, but
    // no box is shown and the session is not marked as closed by the server.
    const BOOL bServerClosed = packet.BodyLength() >= TRADE_LOGOUT_RECORD_SIZE &&
                               reinterpret_cast<const TradeLogoutRecord*>(packet.body.data())->m_byFlag != 0;
    if (bServerClosed)
    {
        session.m_bServerClosed = 1;
        WriteLog(packet.strText);
        ShowMessageBox(packet, packet.strText);
        ShowStatus(packet, packet.strText);
    }
    session.m_bLoggedIn = 0;
}

void CTradeDispatcher::OnMessage(ReceivedPacket& packet)
{
    if (packet.BodyLength() < TRADE_MESSAGE_SIZE)
        return;
    CTradeSession& session = *packet.pSession;
    TradeMessage message;
    memcpy(&message, packet.body.data(), sizeof(message));
    const CString strSubject = Gf_GetTradeText(message.m_szSubject);
    // For this packet type a non-zero result byte is no failure: it asks for the subject to be put
    // in the window title, and the message is then shown as usual.
    if (packet.IsRefused())
    {
        // Such a message titles the main window.
        const CString strTitle = session.m_strCaptionPrefix + "--" + strSubject;
        WriteLog(strTitle);
        GetPages()->SetMainWindowCaption(strTitle);
    }
    ShowStatus(packet, strSubject);
    const TradeNoticeOptions options = GetPages()->GetNoticeOptions();
    // The top bit of the level marks a manual message: 0x81 is manual and follows m_bManual, 0x01
    // is a system message and follows m_bSystem.
    const BOOL bManual = (message.m_byLevel & 0x80) != 0;
    if (options.m_bPopup && ((options.m_bSystem && !bManual) || (options.m_bManual && bManual)))
        GetPages()->ShowMessageWindow(message, options.m_nStaySeconds);
}

void CTradeDispatcher::OnExchangeState(ReceivedPacket& packet)
{
    // The socket has put the code into host order; without it there is no state.
    if (packet.BodyLength() < TRADE_STATE_CODE_SIZE)
        return;
    CTradeSession& session = *packet.pSession;
    WORD wState = 0;
    // Copied out rather than read through a cast, so the body needs no particular alignment for a
    // WORD.
    memcpy(&wState, packet.body.data(), sizeof(wState));
    // The exchange comes in the header's lead byte, not in the body, and the format prints it as a
    // character.
    const BYTE byExchange = packet.hdr.m_byLead;
    CString strText;
    strText.Format(TRADE_TEXT_EXCHANGE_STATE, byExchange, Gf_ExchangeStateName(wState));
    ShowStatus(packet, strText);
    const TradeNoticeOptions options = GetPages()->GetNoticeOptions();
    if (options.m_bPopup && options.m_bSystem)
    {
        TradeMessage message;
        memset(&message, 0, sizeof(message));
        Gf_SetTradeText(message.m_szSender, TRADE_TEXT_SYSTEM_SENDER);
        // Level 1 has the top bit clear, the same mark OnMessage reads as a system message, which
        // fits the m_bSystem option tested above.
        message.m_byLevel = 1;
        Gf_PutTradeMessageTime(message);
        Gf_SetTradeText(message.m_szSubject, strText);
        Gf_SetTradeText(message.m_szText, strText);
        GetPages()->ShowMessageWindow(message, options.m_nStaySeconds);
    }
    WriteLog(strText);
    // Only state 1 sent under the link's own lead byte counts; the same state for a single
    // exchange is shown and logged without asking again.
    if (byExchange == TRADE_LEAD_LINK && wState == 1)
    {
        // A new trading day: everything of the account again.
        RequeryAccount(session);
    }
}

// Empties no list itself. The deal list is emptied by the first packet of its answer, and new
// orders are gathered aside until their last packet, so the old rows stay visible until then.
void CTradeDispatcher::RequeryAccount(CTradeSession& session)
{
    session.QueryOrders();
    session.QueryDeals();
    session.QueryPositions();
    session.QueryFunds();
}
