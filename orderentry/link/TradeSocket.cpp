/*
 * Runs the client's end of the trade link: it frames and seals requests, reads packets back and
 * hands their records to overridable handlers. A request goes through SendRequest, SendPacket and
 * SendBytes. Incoming data goes through ReceivePacket and then OnPacket, driven either by a read
 * event (ReadPackets) or by a caller that waits for its answer (WaitForReply). All of these share
 * m_hdrIn, m_RecvBody and the read-ahead buffer, so m_nReceiveDepth keeps read events out while a
 * loop is reading. m_dwConnection tells a reading loop that its connection has been replaced or
 * dropped.
 */
#include "TradeSocket.h"

#include "Clock.h"

#include <iphlpapi.h>
#include <nb30.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

IMPLEMENT_DYNAMIC(CTradeSocket, CAsyncSocket)

namespace
{
// A wait looks at the socket at least this often, so that paint messages are
// served and an injected clock is read again.
const DWORD WAIT_SLICE_MS = 50;
// Bytes a non-blocking read takes from the socket at most at once.
const int READ_AHEAD_BYTES = 65536;

// 100 ns units between 1601-01-01 and 1970-01-01.
const ULONGLONG FILETIME_UNIX_EPOCH = 116444736000000000ULL;

// Stands in whenever no host has been set, so GetHost never returns null and its callers need no
// check.
CTradeLinkDefaultHost s_defaultHost;
// Static, so one source serves every socket of the process; null means SystemAdapterSource.
PFN_TRADE_ADAPTER_SOURCE s_pfnAdapterSource = nullptr;

// Seconds since 1970 from the clock seam, as the ping records carry them. The two halves join to
// one count of 100 ns units: 116444736010000000 less the epoch is 10000000, which gives 1. A clock
// set before 1970 gives 0 instead of wrapping round.
DWORD NowSeconds()
{
    FILETIME ft;
    AfxGetClockUtcTime(&ft);
    const ULONGLONG n = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return n > FILETIME_UNIX_EPOCH ? static_cast<DWORD>((n - FILETIME_UNIX_EPOCH) / 10000000ULL) : 0;
}

// NetBIOS first, as the adapters are numbered there; where it is missing or
// knows no adapter, the IP helper's list of Ethernet-like adapters.
int SystemAdapterSource(BYTE (*pAddresses)[6], int nMax)
{
    int nFound = 0;
    LANA_ENUM lanas = {};
    NCB ncb = {};
    ncb.ncb_command = NCBENUM;
    ncb.ncb_buffer = reinterpret_cast<PUCHAR>(&lanas);
    ncb.ncb_length = sizeof(lanas);
    if (Netbios(&ncb) == NRC_GOODRET)
    {
        for (int i = 0; i < lanas.length && i <= MAX_LANA && nFound < nMax; i++)
        {
            // NetBIOS wants an adapter reset by the process before other commands are sent to it.
            // The reset's own result is not looked at; the status call below decides whether the
            // adapter counts.
            memset(&ncb, 0, sizeof(ncb));
            ncb.ncb_command = NCBRESET;
            ncb.ncb_lana_num = lanas.lana[i];
            Netbios(&ncb);

            struct
            {
                ADAPTER_STATUS status;
                NAME_BUFFER names[30];
            } adapter;
            // A status answer is the fixed part followed by the name table, here 60 bytes and 30
            // names of 18 bytes, 600 in all. The assertion ties the literal buffer size to the
            // structures.
            static_assert(sizeof(adapter) <= 600, "status buffer");
            BYTE byBuffer[600] = {};
            memset(&ncb, 0, sizeof(ncb));
            ncb.ncb_command = NCBASTAT;
            ncb.ncb_lana_num = lanas.lana[i];
            // An asterisk padded with blanks to the full name length asks for the status of the
            // local adapter itself.
            memcpy(ncb.ncb_callname, "*               ", NCBNAMSZ);
            ncb.ncb_buffer = byBuffer;
            ncb.ncb_length = sizeof(byBuffer);
            if (Netbios(&ncb) == NRC_GOODRET)
            {
                // The byte buffer has no alignment fit for the structure, so the fixed part is
                // copied out before its address field is read.
                memcpy(&adapter.status, byBuffer, sizeof(adapter.status));
                memcpy(pAddresses[nFound++], adapter.status.adapter_address, 6);
            }
        }
    }
    if (nFound > 0)
        return nFound;

    // Starting size of the list buffer. When it is too small the call writes the size it needs
    // into nSize, and the next turn allocates that much. The list can grow between two calls,
    // hence up to three tries; any other error ends the search with nothing found.
    ULONG nSize = 16 * 1024;
    for (int nTry = 0; nTry < 3; nTry++)
    {
        BYTE* pBuffer = new BYTE[nSize];
        IP_ADAPTER_ADDRESSES* pList = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(pBuffer);
        const ULONG nResult =
            GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                 nullptr, pList, &nSize);
        if (nResult == NO_ERROR)
        {
            for (IP_ADAPTER_ADDRESSES* p = pList; p != nullptr && nFound < nMax; p = p->Next)
            {
                // Each slot of the result holds exactly six bytes, so adapters with a longer,
                // shorter or absent address are left out together with the loopback.
                if (p->IfType == IF_TYPE_SOFTWARE_LOOPBACK || p->PhysicalAddressLength != 6)
                    continue;
                memcpy(pAddresses[nFound++], p->PhysicalAddress, 6);
            }
        }
        delete[] pBuffer;
        if (nResult != ERROR_BUFFER_OVERFLOW)
            break;
    }
    return nFound;
}

// Looks at exactly n characters and needs no terminator, which suits the fixed fields of a record.
inline BOOL IsDigits(const char* p, int n)
{
    for (int i = 0; i < n; i++)
        if (p[i] < '0' || p[i] > '9')
            return FALSE;
    return TRUE;
}

// Expects characters that IsDigits has passed. "2024" builds up as 2, 20, 202, 2024; the callers
// here ask for four digits at most, far from an overflow.
inline int Number(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++)
        v = v * 10 + (p[i] - '0');
    return v;
}

// Runs the handler over the records of the body, numbers put into host order
// first. A list answer's first packet without records still calls it once.
template <class TRecord, class THandler>
void ForEachRecord(BYTE* pBody, int nBodyLength, BYTE byFlags, BOOL bList, THandler handler)
{
    const int nRecordSize = static_cast<int>(sizeof(TRecord));
    const int nCount = Gf_TradeRecordCount(nBodyLength, nRecordSize);
    if (nCount == 0)
    {
        // The null record tells the handler of a list that the answer came and is empty. Handlers
        // of answers run with bList TRUE must therefore test the pointer before using it.
        if (bList && (byFlags & TRADE_FLAG_FIRST))
            handler(static_cast<TRecord*>(nullptr), 1);
        return;
    }
    for (int i = 0; i < nCount; i++)
    {
        TRecord* pRecord = reinterpret_cast<TRecord*>(pBody + i * nRecordSize);
        // Only records derived from TradeNumbers have numbers to convert; for the others the call
        // is not even compiled. The conversion is done in place in the body, so a packet's records
        // must go through here only once.
        if constexpr (std::is_base_of<TradeNumbers<TRecord>, TRecord>::value)
            pRecord->ToHost();
        handler(pRecord, Gf_TradeRecordPosition(byFlags, i, nCount));
    }
}
} // namespace

// Turns the login answer's date (eight digits) and time (two digits each at offsets 0, 3 and 6)
// into a SYSTEMTIME. Every field is checked before st is touched, so on FALSE the caller's st is
// as it was. Login relies on this check before it sets the clock.
BOOL Gf_ParseTradeLoginTime(const TradeLoginReply& reply, SYSTEMTIME& st)
{
    const char* pDate = reply.m_szDate;
    const char* pTime = reply.m_szTime;
    // The characters between hour, minute and second are skipped without being looked at, so
    // "09:30:15" and "09.30.15" read the same.
    if (!IsDigits(pDate, 8) || !IsDigits(pTime, 2) || !IsDigits(pTime + 3, 2) || !IsDigits(pTime + 6, 2))
        return FALSE;
    const int nYear = Number(pDate, 4);
    const int nMonth = Number(pDate + 4, 2);
    const int nDay = Number(pDate + 6, 2);
    const int nHour = Number(pTime, 2);
    const int nMinute = Number(pTime + 3, 2);
    const int nSecond = Number(pTime + 6, 2);
    static const int s_nDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes the table. February stands there with 29 days, so
    // 20230229 passes this line and is refused by the leap year test below.
    if (nYear < 1980 || nYear > 2099 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > s_nDays[nMonth - 1])
        return FALSE;
    const BOOL bLeap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    if (nMonth == 2 && nDay == 29 && !bLeap)
        return FALSE;
    if (nHour > 23 || nMinute > 59 || nSecond > 59)
        return FALSE;
    memset(&st, 0, sizeof(st));
    st.wYear = static_cast<WORD>(nYear);
    st.wMonth = static_cast<WORD>(nMonth);
    st.wDay = static_cast<WORD>(nDay);
    st.wHour = static_cast<WORD>(nHour);
    st.wMinute = static_cast<WORD>(nMinute);
    st.wSecond = static_cast<WORD>(nSecond);
    // Day of the week, so that the record is a whole date (Zeller, 0 = Sunday).
    const int y = nMonth < 3 ? nYear - 1 : nYear;
    const int m = nMonth < 3 ? nMonth + 12 : nMonth;
    // For 2024-02-29 y is 2023 and m is 14: 29 + 39 + 2023 + 505 - 20 + 5 = 2581, which leaves 5
    // when divided by 7. The next line turns that into (5 + 6) % 7 = 4, Thursday in SYSTEMTIME's
    // count from Sunday.
    const int h = (nDay + (13 * (m + 1)) / 5 + y + y / 4 - y / 100 + y / 400) % 7; // 0 = Saturday
    st.wDayOfWeek = static_cast<WORD>((h + 6) % 7);
    return TRUE;
}

// Writes up to two addresses as 12 hex digits each, one directly after the other, so pszText must
// hold 25 characters. nCount says how many of them are valid. Callers must go by nCount and not by
// the text's length: when both addresses are equal the count goes back to 1 while the text still
// holds 24 digits.
void Gf_FormatAdapterAddresses(const BYTE (*pAddresses)[6], int nAddresses, char* pszText, int& nCount)
{
    pszText[0] = '\0';
    nCount = 0;
    for (int i = 0; i < nAddresses; i++)
    {
        const BYTE* p = pAddresses[i];
        // An address of six zero bytes identifies no adapter and takes up none of the two places.
        if ((p[0] | p[1] | p[2] | p[3] | p[4] | p[5]) == 0)
            continue;
        // The size 13 leaves room for 12 digits and the terminator; the second address then
        // overwrites the first one's terminator at offset 12.
        snprintf(pszText + nCount * 12, 13, "%02X%02X%02X%02X%02X%02X", p[0], p[1], p[2], p[3], p[4], p[5]);
        nCount++;
        if (nCount == 2)
        {
            // Two adapters that report the same address are one.
            if (memcmp(pszText, pszText + 12, 12) == 0)
                nCount = 1;
            break;
        }
    }
}

// Starts logged out with no host, no window and an empty read-ahead buffer. The ping timeout is in
// milliseconds and the ping interval in seconds. An awaited query code of -1 means that
// WaitForReply does not filter by code.
CTradeSocket::CTradeSocket()
    : m_nHeaderSize(TRADE_HEADER_SIZE), m_byLoginMode(0), m_bLoggedIn(0), m_bPwdAnswered(0), m_bLinkUp(0),
      m_nPingTimeout(5000), m_nPingInterval(20), m_nLostReplies(0), m_byType(0), m_bCloseHandled(FALSE),
      m_pHost(nullptr), m_bPingStarted(FALSE), m_dwLastPingAttempt(0), m_dwLastPingSent(0), m_bPingSent(FALSE),
      m_dwPingSequence(0), m_nFileEntry(0), m_nReceiveDepth(0), m_nAwaitedLQueryCode(-1), m_nLastRead(TRADE_READ_OK), m_bBlocking(FALSE),
      m_dwConnection(0), m_nReadAheadStart(0), m_hReadOnWnd(nullptr), m_bReadOnPending(FALSE)
{
    memset(m_szText, 0, sizeof(m_szText));
    memset(&m_hdrOut, 0, sizeof(m_hdrOut));
    memset(&m_hdrIn, 0, sizeof(m_hdrIn));
    memset(m_SendBuf, 0, sizeof(m_SendBuf));
    memset(m_RecvBody, 0, sizeof(m_RecvBody));
}

CTradeSocket::~CTradeSocket()
{
    // The password does not stay behind in freed memory.
    if (!m_strPassword.IsEmpty())
    {
        // GetBuffer gives the string's own storage, which must be wiped before the string is
        // emptied, since emptying alone may leave the characters in memory.
        SecureZeroMemory(m_strPassword.GetBuffer(0), m_strPassword.GetLength());
        m_strPassword.ReleaseBuffer(0);
    }
    m_strAccount.Empty();
    m_strPassword.Empty();
    // The window's user data holds a plain pointer to this object. Destroying the window takes its
    // timer and queued messages with it, so that none of them reaches the object after it is gone.
    if (m_hReadOnWnd != nullptr)
        ::DestroyWindow(m_hReadOnWnd);
    CAsyncSocket::Close();
}

// The pointer is kept and not owned: the host must outlive the socket or be replaced first. Null
// goes back to the default host.
void CTradeSocket::SetHost(ITradeLinkHost* pHost)
{
    m_pHost = pHost;
}

ITradeLinkHost* CTradeSocket::GetHost() const
{
    return m_pHost != nullptr ? m_pHost : &s_defaultHost;
}

void CTradeSocket::SetAdapterSource(PFN_TRADE_ADAPTER_SOURCE pfnSource)
{
    s_pfnAdapterSource = pfnSource;
}

// Leaves the object ready for another connection: m_bCloseHandled is cleared, so a later close
// will be reported again. DropConnection leaves the flag set instead.
void CTradeSocket::Close()
{
    ClearReadAhead();
    m_bCloseHandled = FALSE;
    m_bBlocking = FALSE;
    CAsyncSocket::Close();
}

// m_bBlocking follows the socket's real mode and changes only when the call succeeded, because
// ReceiveExactState chooses its way of reading by it.
BOOL CTradeSocket::SetBlocking(BOOL bBlocking)
{
    DWORD dwNonBlocking = bBlocking ? 0 : 1;
    // Winsock refuses blocking mode while events are selected, so the selection is removed first.
    // Going back to non-blocking does not select the events again; that stays with the caller.
    if (!bBlocking || AsyncSelect(0))
    {
        if (IOCtl(FIONBIO, &dwNonBlocking))
        {
            m_bBlocking = bBlocking;
            return TRUE;
        }
    }
    return FALSE;
}

// Belongs at the start of a new connection. Bytes held from the previous one would be taken for
// the new one's first header, and the changed count makes a ReadPackets loop still running for the
// old one stop.
void CTradeSocket::StartConnection()
{
    ClearReadAhead();
    m_bCloseHandled = FALSE;
    m_dwConnection++;
}

void CTradeSocket::DropConnection()
{
    // The loss has been told: a close of this connection is not told again.
    m_bCloseHandled = TRUE;
    // A ReadPackets loop further up the call stack compares this count after each packet and
    // leaves when it has changed.
    m_dwConnection++;
    ClearReadAhead();
    m_bBlocking = FALSE;
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
}

void CTradeSocket::ShowMessage(LPCTSTR pszText)
{
    GetHost()->ShowMessageBox(pszText);
}

// strncpy writes no terminator when the text fills the whole length, so the last place is set by
// hand. A longer text is cut to TRADE_MAX_TEXT characters.
void CTradeSocket::SetText(LPCTSTR pszText)
{
    strncpy(m_szText, pszText, TRADE_MAX_TEXT);
    m_szText[TRADE_MAX_TEXT] = '\0';
}

// Gives 1 when the socket is readable, 0 when the time is up and -1 on an error. A close by the
// peer also counts as readable; the read that follows then gets no bytes. 1500 ms become 1 s and
// 500000 microseconds in the timeval.
int CTradeSocket::WaitReadable(DWORD dwMilliseconds)
{
    PumpPaintMessages();
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(m_hSocket, &readSet);
    timeval tv = {static_cast<long>(dwMilliseconds / 1000), static_cast<long>((dwMilliseconds % 1000) * 1000)};
    const int nResult = select(0, &readSet, nullptr, nullptr, &tv);
    return nResult > 0 ? 1 : (nResult == 0 ? 0 : -1);
}

// The counterpart of WaitReadable with the same three results, used by SendBytes while the send
// buffer is full.
int CTradeSocket::WaitWritable(DWORD dwMilliseconds)
{
    PumpPaintMessages();
    fd_set writeSet;
    FD_ZERO(&writeSet);
    FD_SET(m_hSocket, &writeSet);
    timeval tv = {static_cast<long>(dwMilliseconds / 1000), static_cast<long>((dwMilliseconds % 1000) * 1000)};
    const int nResult = select(0, nullptr, &writeSet, nullptr, &tv);
    return nResult > 0 ? 1 : (nResult == 0 ? 0 : -1);
}

// Hands out what is held, up to n bytes, and returns how many. With 100 bytes held, a call for 40
// moves the start to 40; a call for 80 then gets the remaining 60 and resets the buffer. A short
// result thus means that the buffer is now empty, on which ReceiveExactState relies when it
// refills it.
int CTradeSocket::TakeReadAhead(BYTE* p, int n)
{
    const size_t nHeld = m_readAhead.size() - m_nReadAheadStart;
    const int nTaken = nHeld < static_cast<size_t>(n) ? static_cast<int>(nHeld) : n;
    if (nTaken <= 0)
        return 0;
    memcpy(p, m_readAhead.data() + m_nReadAheadStart, static_cast<size_t>(nTaken));
    m_nReadAheadStart += static_cast<size_t>(nTaken);
    if (m_nReadAheadStart == m_readAhead.size())
        ClearReadAhead();
    return nTaken;
}

void CTradeSocket::ClearReadAhead()
{
    m_readAhead.clear();
    m_nReadAheadStart = 0;
}

// Keeps the outcome in m_nLastRead so that WaitForReply can tell a closed link, already reported,
// from a timeout or an error.
int CTradeSocket::ReceiveExactCounted(void* pBuffer, int n, int& nGot)
{
    m_nLastRead = ReceiveExactState(pBuffer, n, nGot);
    return m_nLastRead;
}

// Collects exactly n bytes, from the read-ahead buffer first and then from the socket. nGot is
// kept right on failure too: ReceivePacket uses it to tell a quiet link from a header cut in the
// middle. A length of 0, as for a packet without body, succeeds without touching the socket.
int CTradeSocket::ReceiveExactState(void* pBuffer, int n, int& nGot)
{
    nGot = 0;
    if (n <= 0)
        return TRADE_READ_OK;
    BYTE* p = static_cast<BYTE*>(pBuffer);
    nGot = TakeReadAhead(p, n);
    if (nGot >= n)
        return TRADE_READ_OK;
    // The limit runs from the start of the call, on the monotonic tick count
    // (a login may set the wall clock in the middle of a wait).
    const DWORD dwStart = AfxGetClockTickCount();
    // A non-blocking socket is read at once; only when nothing is there does
    // the read wait on the socket. A blocking one waits first, so that the
    // limit holds.
    BOOL bWait = m_bBlocking;
    for (;;)
    {
        if (bWait)
        {
            // The unsigned difference stays right when the tick count wraps past zero between the
            // two readings.
            const DWORD dwElapsed = AfxGetClockTickCount() - dwStart;
            if (dwElapsed >= TRADE_RECEIVE_LIMIT_MS)
            {
                SetText(TRADE_TEXT_RECEIVE_TIMEOUT);
                return TRADE_READ_TIMEOUT;
            }
            const DWORD dwLeft = TRADE_RECEIVE_LIMIT_MS - dwElapsed;
            // Waits in slices of 50 ms at most, and less when the limit is nearer. After an empty
            // slice the loop comes back to the time check above.
            const int nReady = WaitReadable(dwLeft < WAIT_SLICE_MS ? dwLeft : WAIT_SLICE_MS);
            if (nReady == 0)
                continue;
            if (nReady < 0)
            {
                char szText[64];
                snprintf(szText, sizeof(szText), TRADE_TEXT_RECEIVE_ERROR, WSAGetLastError());
                SetText(szText);
                return TRADE_READ_ERROR;
            }
        }
        // Set before the read, so that a read that would block leads to a wait in the next turn
        // and not to a busy loop.
        bWait = TRUE;
        // A non-blocking socket is read in a large piece: what is beyond this
        // read stays for the next ones. A blocking one (the proxy exchange
        // before the link's own bytes) reads exactly what is asked for.
        const BOOL bAhead = !m_bBlocking && n - nGot < READ_AHEAD_BYTES;
        // Nothing is lost by reusing the buffer here: the bytes it held did not satisfy n and have
        // all been handed out. A remainder of 65536 bytes or more goes straight into the caller's
        // memory.
        if (bAhead)
            m_readAhead.resize(READ_AHEAD_BYTES);
        const int nRead = bAhead ? Receive(m_readAhead.data(), READ_AHEAD_BYTES) : Receive(p + nGot, n - nGot);
        if (bAhead)
        {
            // Cut to the bytes that really came, and to none after an error or a close, so that
            // HasReadAhead never counts the unused rest of the buffer.
            m_readAhead.resize(nRead > 0 ? static_cast<size_t>(nRead) : 0);
            m_nReadAheadStart = 0;
        }
        // No bytes means that the peer has closed. The close is handled right here because a
        // caller inside WaitForReply is not serving the close event; BeginClose drops that event
        // when it arrives later.
        if (nRead == 0)
        {
            SetText(TRADE_TEXT_LINK_BROKEN);
            OnClose(-1);
            return TRADE_READ_CLOSED;
        }
        if (nRead == SOCKET_ERROR)
        {
            const int nError = WSAGetLastError();
            if (nError == WSAEWOULDBLOCK)
                continue;
            char szText[64];
            snprintf(szText, sizeof(szText), TRADE_TEXT_RECEIVE_ERROR, nError);
            SetText(szText);
            return TRADE_READ_ERROR;
        }
        // With 100 bytes asked for and 30 already held, a read that brings 500 gives 70 to the
        // caller and leaves 430 for the next calls.
        nGot += bAhead ? TakeReadAhead(p + nGot, n - nGot) : nRead;
        if (nGot >= n)
            return TRADE_READ_OK;
        // Part of it came: the rest may already be there too.
        bWait = m_bBlocking;
    }
}

BOOL CTradeSocket::ReceiveExact(void* pBuffer, int n)
{
    int nGot = 0;
    return ReceiveExactCounted(pBuffer, n, nGot) == TRADE_READ_OK;
}

// Reads one packet in the order header, text, body into m_hdrIn, m_szText and m_RecvBody; the
// caller passes it on to OnPacket. Without bForce it returns at once when no byte is there, but
// once the first byte has come it waits for the rest in either case. FALSE covers no data, a
// failed read and a refused packet.
BOOL CTradeSocket::ReceivePacket(BOOL bForce)
{
    if (m_hSocket == INVALID_SOCKET)
        return FALSE;
    // Cleared so that a FALSE given for another reason is not mistaken for the outcome of an
    // earlier read.
    m_nLastRead = TRADE_READ_OK;
    if (!bForce)
    {
        DWORD dwWaiting = 0;
        // Held bytes count as waiting data, so the socket is asked only when none are held. A
        // peer's close shows no waiting bytes here and is left to the close event or to a forced
        // read.
        if (m_readAhead.size() == m_nReadAheadStart && (!IOCtl(FIONREAD, &dwWaiting) || dwWaiting == 0))
            return FALSE;
    }
    int nGot = 0;
    // A timeout before the first header byte leaves the stream in step and the link up. Only a
    // header that has begun and does not finish costs the connection.
    int nState = ReceiveExactCounted(&m_hdrIn, TRADE_HEADER_SIZE, nGot);
    if (nState != TRADE_READ_OK)
    {
        // Half a header read: what follows cannot be framed any more.
        if (nState == TRADE_READ_TIMEOUT && nGot > 0)
            OnStreamBroken();
        return FALSE;
    }
    // The lengths checked below arrive in network order and are meaningless before this call.
    Gf_TradeHeaderToHost(m_hdrIn);
    m_byType = m_hdrIn.m_byType;
    const int nTextLength = m_hdrIn.m_wTextLength;
    // The length comes from the peer and must be checked before the read, since m_szText has room
    // for TRADE_MAX_TEXT characters and a terminator.
    if (nTextLength > TRADE_MAX_TEXT)
    {
        OnFramingError();
        return FALSE;
    }
    if (nTextLength > 0)
    {
        nState = ReceiveExactCounted(m_szText, nTextLength, nGot);
        if (nState != TRADE_READ_OK)
        {
            // The header has already been taken from the stream, so a timeout breaks the framing
            // here even when no byte of the text has come.
            if (nState == TRADE_READ_TIMEOUT)
                OnStreamBroken();
            return FALSE;
        }
        m_szText[nTextLength] = '\0';
        ShowStatusText(m_szText);
    }
    const int nBodyLength = m_hdrIn.m_wBodyLength;
    if (nBodyLength > TRADE_MAX_BODY)
    {
        OnFramingError();
        return FALSE;
    }
    // The buffer is not cleared between packets: behind a short body the bytes of an earlier one
    // remain, so handlers must go by m_wBodyLength.
    nState = ReceiveExactCounted(m_RecvBody, nBodyLength, nGot);
    if (nState != TRADE_READ_OK)
    {
        if (nState == TRADE_READ_TIMEOUT)
            OnStreamBroken();
        return FALSE;
    }
    // A packet that does not open has still been read to its end, so the next one can be framed
    // and the connection is kept.
    if (!OpenPacket(m_hdrIn, m_RecvBody))
    {
        SetText(TRADE_TEXT_BAD_CHECKSUM);
        ShowStatusText(TRADE_TEXT_BAD_CHECKSUM);
        return FALSE;
    }
    return TRUE;
}

// For a header that announces more than the buffers hold. The text is set before the link is
// dropped, and a caller in WaitForReply shows it as its message.
void CTradeSocket::OnFramingError()
{
    SetText(TRADE_TEXT_BAD_FORMAT);
    ShowStatusText(TRADE_TEXT_BAD_FORMAT);
    OnStreamBroken();
}

void CTradeSocket::OnStreamBroken()
{
    // The bytes that follow belong to a packet whose start is gone: only a new
    // connection can be read again, so the link counts as lost.
    m_bLinkUp = 0;
    // The hook runs while the socket is still open. DropConnection afterwards closes whatever
    // m_hSocket holds by then, so a new connection must not be made inside the hook.
    OnLinkLost();
    DropConnection();
}

// Send may take only part of the data: of 1000 bytes it may accept 600, and the next turn goes on
// from byte 600. The time limit covers the whole call but is looked at only when the send buffer
// is full.
BOOL CTradeSocket::SendBytes(const BYTE* pData, int nLength)
{
    if (m_hSocket == INVALID_SOCKET)
        return FALSE;
    int nSent = 0;
    const DWORD dwStart = AfxGetClockTickCount();
    while (nSent < nLength)
    {
        const int nResult = Send(pData + nSent, nLength - nSent);
        if (nResult == SOCKET_ERROR)
        {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                return FALSE;
            // The send buffer is full: wait until it drains, within the limit.
            const DWORD dwElapsed = AfxGetClockTickCount() - dwStart;
            if (dwElapsed >= TRADE_RECEIVE_LIMIT_MS)
                return FALSE;
            const DWORD dwLeft = TRADE_RECEIVE_LIMIT_MS - dwElapsed;
            // Both a drained buffer and an expired slice lead back to Send, which finds out for
            // itself whether there is room.
            if (WaitWritable(dwLeft < WAIT_SLICE_MS ? dwLeft : WAIT_SLICE_MS) < 0)
                return FALSE;
            continue;
        }
        nSent += nResult;
    }
    return TRUE;
}

// Expects a complete framed packet in a writable buffer, and nothing is sent when sealing fails.
// OpenPacket is the counterpart on the receiving side.
BOOL CTradeSocket::SendPacket(BYTE* pPacket, int nLength)
{
    if (!SealPacket(pPacket, nLength))
        return FALSE;
    return SendBytes(pPacket, nLength);
}

// All requests are built in the one m_hdrOut and m_SendBuf, so each is sent before the next is
// begun. TRUE means that the bytes were handed to the socket, not that the server has answered.
BOOL CTradeSocket::SendRequest(TradeRequestKind nKind, BYTE byLead, const void* pBody, int nBodyLength,
                               BYTE byReserved47, BYTE byType)
{
    // Checked before the cast to WORD below, which would turn a length of 70000 into 4464.
    if (nBodyLength < 0 || nBodyLength > TRADE_MAX_SEND_BODY)
        return FALSE;
    Gf_PrepareRequestHeader(m_hdrOut, nKind, byLead, static_cast<WORD>(nBodyLength), byReserved47, byType);
    const int nLength = Gf_FrameTradeRequest(m_hdrOut, pBody, nBodyLength, m_SendBuf, sizeof(m_SendBuf));
    if (nLength == 0)
        return FALSE;
    return SendPacket(m_SendBuf, nLength);
}

// Reads and dispatches packets until the awaited type has come. Packets of other types reach their
// handlers on the way, and so does the answer itself before the wait returns; its header and body
// are then still in m_hdrIn and m_RecvBody. TRUE needs the last flag on the packet that ends the
// wait. The time limit applies to each single read, so other traffic prolongs the wait.
BOOL CTradeSocket::WaitForReply(BYTE byType, BOOL bNeedLast)
{
    // The loop tests the header before it reads. Without the clearing, an earlier answer of the
    // same type would end the wait at once.
    memset(&m_hdrIn, 0, sizeof(m_hdrIn));
    m_szText[0] = '\0';
    // Packets are read here, not by a read event that a message box inside a
    // dispatch might let through.
    m_nReceiveDepth++;
    // A stack, because a handler may start a wait of its own inside this one; IsAwaitingReply
    // searches all levels.
    m_awaitedTypes.push_back(byType);
    BOOL bResult = FALSE;
    for (;;)
    {
        const BOOL bLast = (m_hdrIn.m_byFlags & TRADE_FLAG_LAST) != 0;
        const BYTE byGot = m_hdrIn.m_byType;
        // Answers of these types are only complete with their last packet.
        const BOOL bWholeOnly = (byGot >= 132 && byGot <= 135) || (byGot >= 205 && byGot <= 223);
        // A stored-procedure answer names its query code at byte 20 (a refusal may come without body).
        const BOOL bOtherQuery = byGot == TRADE_LQUERY_ANS && m_nAwaitedLQueryCode >= 0 &&
                                 m_hdrIn.m_wBodyLength > 20 && m_RecvBody[20] != (BYTE)m_nAwaitedLQueryCode;
        // An answer of type 206 in three packets passes here only with the third: the first two
        // lack the last flag, and the loop reads on. Without the query code test, a late answer to
        // another stored-procedure query would be taken for the awaited one.
        if (byGot == byType && (!bNeedLast || bLast) && (!bWholeOnly || bLast) && !bOtherQuery)
        {
            bResult = m_byType == byType && bLast;
            break;
        }
        if (!ReceivePacket(TRUE))
        {
            // A closed link has been reported by the close handling already.
            if (m_nLastRead != TRADE_READ_CLOSED)
                ShowMessage(m_szText);
            break;
        }
        // A handler result of FALSE ends the wait without success, as an exchange list without
        // entries does.
        if (!OnPacket())
            break;
    }
    m_awaitedTypes.pop_back();
    m_nReceiveDepth--;
    // Only the outermost wait schedules what is left; an inner one returns into a loop that is
    // still reading.
    if (m_nReceiveDepth == 0)
    {
        // What the wait read beyond its answer is read on later, as a read event would.
        if (HasReadAhead())
            ScheduleReadOn();
        ScheduleWorkAfterReading();
    }
    return bResult;
}

// Lets a handler find out whether some caller up the stack is waiting for this type.
BOOL CTradeSocket::IsAwaitingReply(BYTE byType) const
{
    return std::find(m_awaitedTypes.begin(), m_awaitedTypes.end(), byType) != m_awaitedTypes.end();
}

// The previous code is saved and put back, so that a query started by a handler during another
// query's wait does not spoil the outer one's filter.
BOOL CTradeSocket::WaitForLQueryReply(BYTE byCode, BOOL bNeedLast)
{
    const int nPrevious = m_nAwaitedLQueryCode;
    m_nAwaitedLQueryCode = byCode;
    const BOOL bResult = WaitForReply(TRADE_LQUERY_ANS, bNeedLast);
    m_nAwaitedLQueryCode = nPrevious;
    return bResult;
}

void CTradeSocket::OnReceive(int)
{
    // A read event or poll that comes while packets are being read and
    // dispatched (a message box inside a dispatch runs a message loop) leaves
    // the data to the loop that is already reading.
    if (m_nReceiveDepth > 0)
        return;
    ReadPackets();
    ScheduleWorkAfterReading();
}

// Dispatches what has already arrived without waiting for more packets, until nothing is left, the
// connection changes or the time slice is used. OnPacket's result matters only to WaitForReply and
// is not used here.
void CTradeSocket::ReadPackets()
{
    if (m_nReceiveDepth > 0)
        return;
    m_nReceiveDepth++;
    // Reading stops when the connection is dropped, even when a new one has
    // been made meanwhile: its data comes with its own read event.
    const DWORD dwConnection = m_dwConnection;
    // One read event holds the message loop for a slice of time at most: a
    // long answer is read on in later turns of the loop, so that keys, paints
    // and the other packets' handling are not held up behind it.
    const DWORD dwStart = ::GetTickCount();
    int nPackets = 0;
    // ReceivePacket stands last because it takes bytes from the socket: after a change of
    // connection those would belong to the new one.
    while (m_hSocket != INVALID_SOCKET && m_dwConnection == dwConnection && ReceivePacket(FALSE))
    {
        OnPacket();
        ++nPackets;
        if (m_dwConnection != dwConnection)
            break;
        // Uses the system's tick count and not the clock seam: under an injected clock that stands
        // still the slice would never end.
        const BOOL bSliceUsed = ::GetTickCount() - dwStart >= TRADE_READ_SLICE_MS;
        // A key or a click that waits is served first.
        const BOOL bInputWaiting = nPackets % 16 == 0 && HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0;
        // Input is looked for after packets 16, 32, 48 and so on, the time after each packet.
        if (bSliceUsed || bInputWaiting)
        {
            // What is left may already be in the read-ahead buffer, for which the socket raises no
            // further read event; without this call it would lie there until new data came.
            ScheduleReadOn();
            break;
        }
    }
    m_nReceiveDepth--;
}

BOOL CTradeSocket::HasReadAhead() const
{
    return m_readAhead.size() > m_nReadAheadStart;
}

namespace
{
const wchar_t READ_ON_CLASS[] = L"CantrelTradeReadOn";
const UINT READ_ON_MESSAGE = WM_APP + 1;
const UINT_PTR READ_ON_TIMER = 1;

// Receives both wake-ups of ScheduleReadOn. The timer is stopped before the work starts, since a
// Windows timer repeats and would fire again while ReadOn runs. The user data is tested because
// the window gets messages during its creation, before the pointer is stored.
LRESULT CALLBACK ReadOnWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == READ_ON_MESSAGE || (nMsg == WM_TIMER && wParam == READ_ON_TIMER))
    {
        ::KillTimer(hWnd, READ_ON_TIMER);
        if (CTradeSocket* pSocket = reinterpret_cast<CTradeSocket*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA)))
            pSocket->ReadOn();
        return 0;
    }
    return ::DefWindowProcW(hWnd, nMsg, wParam, lParam);
}
} // namespace

// Asks for one later call of ReadOn from the message loop, and while one is pending further
// requests do nothing. When the window, the timer or the message cannot be had, m_bReadOnPending
// stays FALSE, and ScheduleWorkAfterReading acts on that.
void CTradeSocket::ScheduleReadOn()
{
    if (m_bReadOnPending)
        return;
    if (m_hReadOnWnd == nullptr)
    {
        // The window class is registered once for the process and shared by all sockets. A failed
        // registration leaves 0, so the next call tries again.
        static ATOM s_atom = 0;
        HINSTANCE hInstance = ::GetModuleHandleW(nullptr);
        if (s_atom == 0)
        {
            WNDCLASSEXW wc = {};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = ReadOnWndProc;
            wc.hInstance = hInstance;
            wc.lpszClassName = READ_ON_CLASS;
            s_atom = ::RegisterClassExW(&wc);
        }
        // A message-only window: it is never shown and exists just to receive the posted message
        // or the timer.
        m_hReadOnWnd = ::CreateWindowExW(0, READ_ON_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, hInstance, nullptr);
        if (m_hReadOnWnd == nullptr)
            return;
        ::SetWindowLongPtrW(m_hReadOnWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // A posted message comes before the keys and paints that wait: with
    // either waiting, the rest is read from a timer, which comes after them.
    const BOOL bWaiting = HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT)) != 0;
    m_bReadOnPending = bWaiting ? ::SetTimer(m_hReadOnWnd, READ_ON_TIMER, USER_TIMER_MINIMUM, nullptr) != 0
                                : ::PostMessageW(m_hReadOnWnd, READ_ON_MESSAGE, 0, 0);
}

// The flag is cleared first so that ReadPackets can ask for the next turn when its slice runs out.
// If another loop is reading by now, it takes the data and this call has nothing to do.
void CTradeSocket::ReadOn()
{
    m_bReadOnPending = FALSE;
    if (m_nReceiveDepth > 0)
        return;
    ReadPackets();
    if (m_nReceiveDepth == 0 && HasWorkAfterReading())
        DoWorkAfterReading();
}

// Has follow-up work done from the message loop and not inside the caller that has just read. If
// no wake-up could be arranged the work is done at once, so that it is not lost.
void CTradeSocket::ScheduleWorkAfterReading()
{
    if (m_nReceiveDepth > 0 || !HasWorkAfterReading())
        return;
    ScheduleReadOn();
    if (!m_bReadOnPending)
        DoWorkAfterReading();
}

// The base has no such work. A derived class that has some answers TRUE here and carries it out in
// DoWorkAfterReading.
BOOL CTradeSocket::HasWorkAfterReading()
{
    return FALSE;
}

void CTradeSocket::DoWorkAfterReading() {}

// TRUE for the first report of a close, FALSE for later ones until Close or StartConnection clears
// the flag. The keys are reset only for a non-zero code; the read that finds the link closed
// passes -1.
BOOL CTradeSocket::BeginClose(int nErrorCode)
{
    // A peer's close is seen by the read that gets no bytes and again by the
    // close event: it is handled once per connection.
    if (m_bCloseHandled)
        return FALSE;
    m_bCloseHandled = TRUE;
    if (nErrorCode != 0)
        ResetKeys();
    ShowStatusText(TRADE_TEXT_LINK_BROKEN);
    return TRUE;
}

void CTradeSocket::OnClose(int nErrorCode)
{
    if (!BeginClose(nErrorCode))
        return;
    // The box is only for a user who is logged in, so the flag is tested before it is cleared
    // below.
    if (m_bLoggedIn)
        ShowMessage(TRADE_TEXT_LINK_BROKEN);
    m_bLoggedIn = 0;
    m_bLinkUp = 0;
    OnLinkDown();
    CAsyncSocket::OnClose(nErrorCode);
}

// Meant to be called again and again; it decides by itself whether a ping is due. It returns 0
// when none was sent, else the number of pings sent since the last packet came in.
int CTradeSocket::SendPing()
{
    const DWORD dwNow = AfxGetClockTickCount();
    // The first call only starts the clock, so the first ping goes out no earlier than the timeout
    // after it.
    if (!m_bPingStarted)
    {
        m_bPingStarted = TRUE;
        m_dwLastPingAttempt = dwNow;
    }
    if (!m_bLoggedIn)
        return 0;
    const DWORD dwInterval = m_nPingInterval > 0 ? static_cast<DWORD>(m_nPingInterval) * 1000 : 0;
    // With the starting values of 20 s and 5000 ms this test sets the pace once a ping has been
    // sent. With an interval of 0 or less it never holds, and the timeout below spaces the pings
    // alone.
    if (m_bPingSent && dwNow - m_dwLastPingSent < dwInterval)
        return 0;
    const DWORD dwTimeout = m_nPingTimeout > 0 ? static_cast<DWORD>(m_nPingTimeout) : 0;
    if (dwNow - m_dwLastPingAttempt < dwTimeout)
        return 0;
    m_dwLastPingAttempt = dwNow;
    // OnPacket sets the count to 0 for a packet of any type, so a busy link counts as alive even
    // when ping answers are slow.
    if (m_nLostReplies > 0)
    {
        char szText[80];
        snprintf(szText, sizeof(szText), TRADE_TEXT_LOST_REPLIES, m_nLostReplies);
        ShowStatusText(szText);
        // Past the limit no further ping is sent: the link is given up and the connection dropped.
        if (m_nLostReplies > TRADE_MAX_LOST_REPLIES)
        {
            OnPingTimeout();
            return 0;
        }
    }
    TradePing ping;
    memset(&ping, 0, sizeof(ping));
    ping.m_dwSequence = m_dwPingSequence++;
    ping.m_dwTime = NowSeconds();
    // AnswerPing lowers this counter and raises the other by one at each step.
    ping.m_wCounterB = 5;
    ping.ToNetwork();
    SendRequest(TRADE_REQ_PING, TRADE_LEAD_LINK, &ping, sizeof(ping));
    // Counted whether or not the request could be sent, so a link that no longer takes data also
    // runs into the limit.
    m_nLostReplies++;
    m_dwLastPingSent = dwNow;
    m_bPingSent = TRUE;
    return m_nLostReplies;
}

// The record is zeroed first, so a value that cannot be had, such as the own address, an adapter
// or the version, goes out as an empty field. Login mode 7 carries the account in both account
// fields.
void CTradeSocket::BuildLoginRequest(TradeLoginRequest& request, BYTE byLead, BYTE byLoginMode, LPCTSTR pszOrderMethod,
                                     LPCTSTR pszAccount, LPCTSTR pszPassword, BYTE byReserved, LPCTSTR pszVersion)
{
    memset(&request, 0, sizeof(request));
    Gf_SetTradeText(request.m_szMethod, pszOrderMethod);
    Gf_SetTradeText(request.m_szAccount, pszAccount);
    if (byLoginMode == 7)
        Gf_SetTradeText(request.m_szAccount2, pszAccount);
    Gf_SetTradeText(request.m_szPassword, pszPassword);
    CString strAddress;
    UINT nPort = 0;
    if (GetSockName(strAddress, nPort))
        Gf_SetTradeText(request.m_szAddress, strAddress);
    request.m_byLead = byLead;
    request.m_byLoginMode = byLoginMode;
    request.m_byReserved = byReserved;
    // Room for two addresses of 12 digits and a terminator; the copies below go by the count and
    // take 12 characters each.
    char szAdapters[32] = {};
    int nAdapters = 0;
    GetMacAddresses(szAdapters, nAdapters);
    if (nAdapters >= 1)
        memcpy(request.m_szAdapter1, szAdapters, 12);
    if (nAdapters >= 2)
        memcpy(request.m_szAdapter2, szAdapters + 12, 12);
    if (pszVersion != nullptr)
        Gf_SetTradeText(request.m_szVersion, pszVersion);
}

// Sends the login and waits for its answer. Success is the result byte of the header; the rights
// and the next order number are filled only when the body is complete and are empty otherwise. The
// account is kept because OnPacket compares password answers with it and SendTextMessage names it
// as sender.
BOOL CTradeSocket::Login(BYTE byLead, BYTE byLoginMode, LPCTSTR pszOrderMethod, LPCTSTR pszAccount, LPCTSTR pszPassword,
                         CString& strRights, CString& strOrderNo, BYTE byReserved, LPCTSTR pszVersion)
{
    // Kept beyond the login: OnPacket uses it to find the account in the answer to a password
    // change.
    m_byLoginMode = byLoginMode;
    m_bLoggedIn = 0;
    m_strAccount = pszAccount != nullptr ? pszAccount : "";
    m_strPassword = pszPassword != nullptr ? pszPassword : "";

    TradeLoginRequest request;
    BuildLoginRequest(request, byLead, byLoginMode, pszOrderMethod, pszAccount, pszPassword, byReserved, pszVersion);
    strRights.Empty();
    strOrderNo.Empty();
    const BOOL bSent = SendRequest(TRADE_REQ_LOGIN, byLead, &request, sizeof(request));
    // Wiped before the result is tested, so that the password does not stay on the stack on either
    // path. SecureZeroMemory is used because an ordinary memset here could be optimised away.
    SecureZeroMemory(&request, sizeof(request));
    if (!bSent)
        return FALSE;
    // When this returns, OnLoginAns has already been called for the answer, at a time when
    // m_bLoggedIn was still 0.
    if (!WaitForReply(TRADE_LOGIN_ANS, FALSE))
        return FALSE;

    const BOOL bWhole = m_hdrIn.m_wBodyLength >= TRADE_LOGIN_REPLY_SIZE;
    const TradeLoginReply* pReply = reinterpret_cast<const TradeLoginReply*>(m_RecvBody);
    if (bWhole)
    {
        strRights = Gf_GetTradeText(pReply->m_szRights);
        strOrderNo = Gf_GetTradeText(pReply->m_szNextLocalNo);
    }
    m_bLoggedIn = m_hdrIn.m_byResult == 0 ? 1 : 0;
    // The server's clock only from an accepted login, only when its fields
    // make a valid time, and only through the clock seam.
    SYSTEMTIME st;
    // The parse comes last in the chain, and st is used only when it has succeeded, since it is
    // not initialised before.
    if (m_bLoggedIn && bWhole && GetHost()->IsClockFromLoginEnabled() && Gf_ParseTradeLoginTime(*pReply, st))
        AfxSetSystemClock(st, TRUE);
    ShowStatusText(m_bLoggedIn ? TRADE_TEXT_LOGIN_OK : TRADE_TEXT_LOGIN_FAILED);
    return m_bLoggedIn;
}

// Sends the logout without waiting; the answer reaches OnLogoutAns. A flag of 0 ends the login on
// this side before the record goes out, so it is ended even when sending fails; any other flag
// leaves it standing. In mode 7 trader and account are separate fields, otherwise the account goes
// into the trader field.
BOOL CTradeSocket::Logout(LPCTSTR pszAccount, BYTE byLoginMode, BYTE byFlag, LPCTSTR pszTrader)
{
    if (!m_bLoggedIn)
        return TRUE;
    if (byFlag == 0)
        m_bLoggedIn = 0;
    TradeLogoutRecord record;
    memset(&record, 0, sizeof(record));
    if (byLoginMode == 7)
    {
        Gf_SetTradeText(record.m_szTrader, pszTrader);
        Gf_SetTradeText(record.m_szAccount, pszAccount);
    }
    else
    {
        Gf_SetTradeText(record.m_szTrader, pszAccount);
    }
    record.m_byLoginMode = byLoginMode;
    record.m_byFlag = byFlag;
    return SendRequest(TRADE_REQ_LOGOUT, TRADE_LEAD_LINK, &record, sizeof(record));
}

// Writes the batch tag into the caller's order, clearing an older tag first so that it does not go
// out again. The result comes later through OnOrderEcho, OnOrderReport or OnOrderAns.
BOOL CTradeSocket::SendOrder(TradeOrder& order, BYTE byLead, LPCTSTR pszBatchTag)
{
    if (!CheckLoggedIn())
        return FALSE;
    memset(order.m_szBatchTag, 0, sizeof(order.m_szBatchTag));
    if (pszBatchTag != nullptr)
        Gf_SetTradeText(order.m_szBatchTag, pszBatchTag);
    // The numbers are converted in a copy, so that the caller's order stays in host order and can
    // be used again.
    TradeOrder wire = order;
    wire.ToNetwork();
    return SendRequest(TRADE_REQ_ORDER, byLead, &wire, sizeof(wire));
}

BOOL CTradeSocket::SendCancel(const TradeOrder& order, BYTE byLead)
{
    if (!CheckLoggedIn())
        return FALSE;
    TradeOrder wire = order;
    wire.ToNetwork();
    return SendRequest(TRADE_REQ_CANCEL, byLead, &wire, sizeof(wire));
}

// Sends the change and waits for the answer that names this account. byLoginMode must match the
// mode of the login: it decides here which account fields are filled, while OnPacket finds the
// account in the answer by m_byLoginMode.
BOOL CTradeSocket::ChangePassword(LPCTSTR pszAccount, LPCTSTR pszOldPassword, LPCTSTR pszNewPassword, BYTE byLoginMode)
{
    if (!CheckLoggedIn())
        return FALSE;
    TradePasswordChange change;
    memset(&change, 0, sizeof(change));
    Gf_SetTradeText(change.m_szAccount, pszAccount);
    if (byLoginMode == 7)
        Gf_SetTradeText(change.m_szAccount2, pszAccount);
    Gf_SetTradeText(change.m_szOldPassword, pszOldPassword);
    Gf_SetTradeText(change.m_szNewPassword, pszNewPassword);
    Gf_SetTradeText(change.m_szNewPassword2, pszNewPassword);
    const BOOL bSent = SendRequest(TRADE_REQ_CHANGE_PASSWORD, TRADE_LEAD_LINK, &change, sizeof(change));
    SecureZeroMemory(&change, sizeof(change));
    if (!bSent)
        return FALSE;
    // Cleared before the wait, as a flag left from an earlier change would end the loop below
    // without an answer. OnPacket sets it when the answered account is the one logged in.
    m_bPwdAnswered = 0;
    // Answers for other accounts are dispatched and the wait goes on.
    while (!m_bPwdAnswered)
    {
        if (!WaitForReply(TRADE_CHANGE_PASSWORD_ANS, FALSE))
            return FALSE;
    }
    return m_hdrIn.m_byResult == 0;
}

BOOL CTradeSocket::SendTextMessage(LPCTSTR pszSubject, LPCTSTR pszText, LPCTSTR pszReceiver, BYTE byKind, BYTE byLevel)
{
    TradeMessage message;
    memset(&message, 0, sizeof(message));
    Gf_SetTradeText(message.m_szReceiver, pszReceiver);
    Gf_SetTradeText(message.m_szSender, m_strAccount);
    message.m_byKind = byKind;
    message.m_byLevel = byLevel;
    SYSTEMTIME st;
    // Local time from the clock seam; five minutes past nine is written as "09:05:00", eight
    // characters in a buffer of 16.
    AfxGetClockLocalTime(&st);
    char szTime[16];
    snprintf(szTime, sizeof(szTime), "%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
    Gf_SetTradeText(message.m_szTime, szTime);
    Gf_SetTradeText(message.m_szSubject, pszSubject);
    Gf_SetTradeText(message.m_szText, pszText);
    return SendRequest(TRADE_REQ_MESSAGE, TRADE_LEAD_LINK, &message, sizeof(message));
}

// Asks for the file list and waits for it. The entries come through OnFileEntry while the wait
// runs, so they have been delivered by the time this returns.
BOOL CTradeSocket::QueryFiles(BYTE byKind, LPCTSTR pszClassName, LPCTSTR pszTrader, LPCTSTR pszCustomer)
{
    TradeFileQuery query;
    memset(&query, 0, sizeof(query));
    Gf_SetTradeText(query.m_szTrader, pszTrader);
    Gf_SetTradeText(query.m_szCustomer, pszCustomer);
    query.m_byKind = byKind;
    Gf_SetTradeText(query.m_szClass, pszClassName);
    if (!SendRequest(TRADE_REQ_QUERY_FILES, 0, &query, sizeof(query), 0))
        return FALSE;
    return WaitForReply(TRADE_QUERY_FILES_ANS, FALSE);
}

// pszText must hold 25 characters, as Gf_FormatAdapterAddresses requires. The count given by the
// source is held to 0 to 8, so the formatter cannot run past the array.
void CTradeSocket::GetMacAddresses(char* pszText, int& nCount)
{
    BYTE byAddresses[8][6];
    const int nFound = (s_pfnAdapterSource != nullptr ? s_pfnAdapterSource : SystemAdapterSource)(byAddresses, 8);
    Gf_FormatAdapterAddresses(byAddresses, nFound < 0 ? 0 : (nFound > 8 ? 8 : nFound), pszText, nCount);
}

// Shows the message itself, so callers simply return FALSE.
BOOL CTradeSocket::CheckLoggedIn()
{
    if (m_bLoggedIn)
        return TRUE;
    ShowMessage(TRADE_TEXT_NOT_LOGGED_IN);
    return FALSE;
}

// Called by OnClose after the login and link flags have been cleared.
void CTradeSocket::OnLinkDown() {}

// Takes the same steps as a broken stream: flag, hook, then the drop, which also keeps a close
// event that follows from being reported a second time.
void CTradeSocket::OnPingTimeout()
{
    m_bLinkUp = 0;
    ShowStatusText(TRADE_TEXT_PING_TIMEOUT);
    OnLinkLost();
    DropConnection();
}

// Tells whether both ends of the connection lie in one subnet, which the answer to the server's
// handshake takes into account.
BOOL CTradeSocket::IsSameSubnet()
{
    sockaddr_in own = {}, peer = {};
    int nOwn = sizeof(own), nPeer = sizeof(peer);
    if (!GetSockName(reinterpret_cast<SOCKADDR*>(&own), &nOwn) ||
        !GetPeerName(reinterpret_cast<SOCKADDR*>(&peer), &nPeer))
        return FALSE; // unknown ends: encipher
    DWORD dwMask = 0;
    // The mask comes from the settings and may be malformed; the default is used then. Addresses
    // and mask are all in network order, so they can be compared without conversion.
    if (!Gf_ParseDottedAddress(GetHost()->GetNetMask(), dwMask))
        Gf_ParseDottedAddress(TRADE_DEFAULT_NET_MASK, dwMask);
    return Gf_IsSameSubnet(own.sin_addr.s_addr, peer.sin_addr.s_addr, dwMask);
}

// Called by OnStreamBroken and OnPingTimeout just before the connection is dropped.
void CTradeSocket::OnLinkLost() {}

// Takes only paint messages, so keys, clicks and socket events stay in the queue and cannot start
// new work in the middle of a wait. TRUE when at least one window was painted.
BOOL CTradeSocket::PumpPaintMessages()
{
    // Every window waiting for its paint (a box that just came up has a
    // paint for itself and one for each control), within a bound: a window
    // that does not validate itself must not hold the wait here.
    MSG msg;
    int nPainted = 0;
    while (nPainted < 64 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
    {
        DispatchMessageW(&msg);
        nPainted++;
    }
    return nPainted > 0;
}

// Connects without freezing the windows: a non-blocking connect is watched in slices of 50 ms,
// with paints served between them. On failure the reason can be read with WSAGetLastError.
BOOL CTradeSocket::ConnectPainting(LPCTSTR pszAddress, UINT nPort)
{
    DWORD dwNonBlocking = 1;
    if (!IOCtl(FIONBIO, &dwNonBlocking))
        return FALSE;
    BOOL bConnected = CAsyncSocket::Connect(pszAddress, nPort);
    int nError = bConnected ? 0 : WSAGetLastError();
    if (!bConnected && nError == WSAEWOULDBLOCK)
    {
        const DWORD dwStart = AfxGetClockTickCount();
        for (;;)
        {
            PumpPaintMessages();
            // Winsock tells a failed connect in the exception set.
            fd_set writeSet, errorSet;
            FD_ZERO(&writeSet);
            FD_ZERO(&errorSet);
            FD_SET(m_hSocket, &writeSet);
            FD_SET(m_hSocket, &errorSet);
            timeval tv = {0, static_cast<long>(WAIT_SLICE_MS * 1000)};
            const int nReady = select(0, nullptr, &writeSet, &errorSet, &tv);
            if (nReady < 0)
            {
                nError = WSAGetLastError();
                break;
            }
            if (nReady > 0)
            {
                int nSocketError = 0;
                int nLength = sizeof(nSocketError);
                getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&nSocketError), &nLength);
                // A ready socket alone does not mean success, so the exception set and the
                // socket's own error are both consulted. When only the set reports a failure, a
                // refused connection is assumed, so that the caller does not find an error of 0.
                if (FD_ISSET(m_hSocket, &errorSet) || nSocketError != 0)
                {
                    nError = nSocketError != 0 ? nSocketError : WSAECONNREFUSED;
                }
                else
                {
                    bConnected = TRUE;
                    nError = 0;
                }
                break;
            }
            if (AfxGetClockTickCount() - dwStart >= TRADE_RECEIVE_LIMIT_MS)
            {
                nError = WSAETIMEDOUT;
                break;
            }
        }
    }
    // Blocking mode is put back whatever the outcome; m_bBlocking is left to SetBlocking. The call
    // may change the last error, which is why nError is stored again after it.
    DWORD dwBlocking = 0;
    IOCtl(FIONBIO, &dwBlocking);
    if (!bConnected)
        WSASetLastError(nError);
    return bConnected;
}

// The text lies in a local buffer of OnPacket and must be copied if it is to be kept. The last
// argument numbers the entries passed on, from 0 and across the packets of one answer.
void CTradeSocket::OnFileEntry(LPCTSTR, BYTE, int) {}

// This and the other order and cancel handlers get a record that lies in m_RecvBody, already in
// host order. It is valid only until the next packet is read, so a handler that waits for a reply
// must copy it first.
void CTradeSocket::OnOrderEcho(TradeOrder*, BYTE) {}

void CTradeSocket::OnOrderReport(TradeOrder*, BYTE) {}

void CTradeSocket::OnOrderAns(TradeOrder*, BYTE) {}

void CTradeSocket::OnCancelEcho(TradeOrder*, BYTE) {}

void CTradeSocket::OnCancelReport(TradeOrder*, BYTE) {}

void CTradeSocket::OnCancelAns(TradeOrder*, BYTE) {}

void CTradeSocket::OnDealReport(TradeDealReport*, int) {}

// Called with a null record when the first packet of the answer holds none; the other list
// handlers get the same call.
void CTradeSocket::OnOrderItem(TradeOrderItem*, int) {}

void CTradeSocket::OnDealItem(TradeDealItem*, int) {}

void CTradeSocket::OnRecord189(TradeRecord189*, int) {}

void CTradeSocket::OnRecord252(TradeRecord252*, int) {}

void CTradeSocket::OnQuote(TradeQuote*, int) {}

void CTradeSocket::OnPositionItem(TradePositionItem*, int) {}

void CTradeSocket::OnFundItem(TradeFundItem*, int) {}

void CTradeSocket::OnContract(TradeContract*, int) {}

void CTradeSocket::OnCustomer(TradeCustomer*, int) {}

void CTradeSocket::OnUnusedRecord() {}

void CTradeSocket::OnRecord205(TradeRecord205*, int) {}

void CTradeSocket::OnMessage(TradeMessage*) {}

void CTradeSocket::OnGatewayState(BYTE) {}

void CTradeSocket::OnExchangeState(BYTE, WORD) {}

void CTradeSocket::OnExchange(TradeExchange*, int) {}

void CTradeSocket::OnLogoutAns(TradeLogoutRecord*) {}

// Runs inside the wait of Login, before the result has been stored, and only when the body holds a
// whole reply.
void CTradeSocket::OnLoginAns(TradeLoginReply*) {}

// Often called with m_szText itself, which the next packet overwrites, so an override that keeps
// the text must copy it.
void CTradeSocket::ShowStatusText(LPCTSTR) {}

// Does not go through SendRequest, because Gf_AnswerServerHandshake fills both the header and the
// body. m_bEncrypt may change only after SendPacket, or the server would get this answer sealed in
// a way it does not yet expect.
void CTradeSocket::AnswerServerHandshake()
{
    BYTE byAnswer[TRADE_HANDSHAKE_SIZE];
    const BYTE byFlag =
        Gf_AnswerServerHandshake(m_hdrOut, m_hdrIn, m_RecvBody, m_hdrIn.m_wBodyLength, byAnswer, IsSameSubnet());
    const int nLength = Gf_FrameTradeRequest(m_hdrOut, byAnswer, sizeof(byAnswer), m_SendBuf, sizeof(m_SendBuf));
    if (nLength > 0)
        SendPacket(m_SendBuf, nLength);
    // The answer itself still went out under the old flag. A refused
    // handshake (a server flag other than 0 or 1) changes nothing.
    if (m_hdrOut.m_byResult == 0)
        m_bEncrypt = byFlag;
}

// Steps the counters of a received ping and answers it. A ping with counters 0 and 5 becomes 1 and
// 4 in m_RecvBody and goes back as 2 and 3. An answer to an own ping is stepped but not answered,
// otherwise the two ends would reply to each other without end.
void CTradeSocket::AnswerPing(BYTE byType)
{
    if (m_hdrIn.m_wBodyLength < TRADE_PING_SIZE)
        return;
    TradePing* pPing = reinterpret_cast<TradePing*>(m_RecvBody);
    pPing->ToHost();
    pPing->m_wCounterA++;
    pPing->m_wCounterB--;
    if (byType != TRADE_PING)
        return;
    // A copy, so that the received record stays in host order while the answer is converted for
    // sending.
    TradePing answer = *pPing;
    answer.m_wCounterA++;
    answer.m_wCounterB--;
    answer.m_dwAnswerTime = NowSeconds();
    answer.ToNetwork();
    SendRequest(TRADE_REQ_PING_ANS, TRADE_LEAD_LINK, &answer, sizeof(answer));
}

// Converts and hands over the orders one by one. Those still to come lie in the same buffer, so a
// handler must not have another packet read over them.
void CTradeSocket::DispatchOrders(BYTE byType, BYTE byLead, int nCount)
{
    for (int i = 0; i < nCount; i++)
    {
        TradeOrder* pOrder = reinterpret_cast<TradeOrder*>(m_RecvBody + i * TRADE_ORDER_SIZE);
        pOrder->ToHost();
        switch (byType)
        {
        case TRADE_ORDER:
            OnOrderEcho(pOrder, byLead);
            break;
        case TRADE_ORDER_REPORT_ANS:
            OnOrderReport(pOrder, byLead);
            break;
        case TRADE_ORDER_ANS:
            OnOrderAns(pOrder, byLead);
            break;
        case TRADE_CANCEL:
            OnCancelEcho(pOrder, byLead);
            break;
        case TRADE_CANCEL_REPORT_ANS:
            OnCancelReport(pOrder, byLead);
            break;
        case TRADE_CANCEL_ANS:
            OnCancelAns(pOrder, byLead);
            break;
        default:
            break; // 2 and 3 have no handler
        }
    }
}

// Dispatches the packet that ReceivePacket has left in m_hdrIn, m_szText and m_RecvBody. FALSE
// ends a WaitForReply; in the cases below only an exchange list without entries gives it.
BOOL CTradeSocket::OnPacket()
{
    // A packet of any type shows that the link is alive and starts SendPing's count again.
    m_nLostReplies = 0;
    m_byType = m_hdrIn.m_byType;
    if (m_hdrIn.m_wTextLength > 0)
        ShowStatusText(m_szText);
    else
        m_szText[0] = '\0';
    // Flags and length are taken before the dispatch, since a handler that reads further packets
    // changes m_hdrIn.
    const BYTE byFlags = m_hdrIn.m_byFlags;
    const int nBodyLength = m_hdrIn.m_wBodyLength <= TRADE_MAX_BODY ? m_hdrIn.m_wBodyLength : 0;
    BYTE* pBody = m_RecvBody;
    BOOL bResult = TRUE;

    switch (m_byType)
    {
    case TRADE_HANDSHAKE:
        AnswerServerHandshake();
        break;
    case TRADE_PING:
    case TRADE_PING_ANS:
        AnswerPing(m_byType);
        break;
    case TRADE_ORDER_REPORT:
    case TRADE_CANCEL_REPORT:
    case TRADE_ORDER:
    case TRADE_CANCEL:
    case TRADE_ORDER_REPORT_ANS:
    case TRADE_CANCEL_REPORT_ANS:
    case TRADE_ORDER_ANS:
    case TRADE_CANCEL_ANS:
        // The lead byte is passed by value for the same reason, and the number of orders is fixed
        // before the first handler runs.
        DispatchOrders(m_byType, m_hdrIn.m_byLead, Gf_TradeRecordCount(nBodyLength, TRADE_ORDER_SIZE));
        break;
    case TRADE_DEAL_REPORT:
        ForEachRecord<TradeDealReport>(pBody, nBodyLength, byFlags, FALSE,
                                       [this](TradeDealReport* p, int nPos) { OnDealReport(p, nPos); });
        break;
    case TRADE_EXCHANGE_LIST:
        if (Gf_TradeRecordCount(nBodyLength, TRADE_EXCHANGE_SIZE) == 0)
        {
            ShowStatusText(TRADE_TEXT_NO_EXCHANGE);
            bResult = FALSE;
            break;
        }
        ForEachRecord<TradeExchange>(pBody, nBodyLength, byFlags, FALSE,
                                     [this](TradeExchange* p, int nPos) { OnExchange(p, nPos); });
        break;
    case TRADE_QUOTE_PUSH:
    case TRADE_QUOTE_PUSH2:
    case TRADE_QUOTE_PUSH3:
    case TRADE_QUERY_QUOTE_ANS:
        ForEachRecord<TradeQuote>(pBody, nBodyLength, byFlags, FALSE,
                                  [this](TradeQuote* p, int nPos) { OnQuote(p, nPos); });
        break;
    case TRADE_RECORDS_205:
        ForEachRecord<TradeRecord205>(pBody, nBodyLength, byFlags, FALSE,
                                      [this](TradeRecord205* p, int nPos) { OnRecord205(p, nPos); });
        break;
    case TRADE_QUERY_CUSTOMERS_ANS:
        // TRUE marks a list answer, so a handler also learns of an empty one; with FALSE, as for
        // pushed records, nothing is called when no record has come.
        ForEachRecord<TradeCustomer>(pBody, nBodyLength, byFlags, TRUE,
                                     [this](TradeCustomer* p, int nPos) { OnCustomer(p, nPos); });
        break;
    case TRADE_QUERY_CONTRACTS_ANS:
        ForEachRecord<TradeContract>(pBody, nBodyLength, byFlags, TRUE,
                                     [this](TradeContract* p, int nPos) { OnContract(p, nPos); });
        break;
    case TRADE_QUERY_DEALS_ANS:
        ForEachRecord<TradeDealItem>(pBody, nBodyLength, byFlags, TRUE,
                                     [this](TradeDealItem* p, int nPos) { OnDealItem(p, nPos); });
        break;
    case TRADE_QUERY_ORDERS_ANS:
        ForEachRecord<TradeOrderItem>(pBody, nBodyLength, byFlags, TRUE,
                                      [this](TradeOrderItem* p, int nPos) { OnOrderItem(p, nPos); });
        break;
    case TRADE_RECORDS_189:
        ForEachRecord<TradeRecord189>(pBody, nBodyLength, byFlags, TRUE,
                                      [this](TradeRecord189* p, int nPos) { OnRecord189(p, nPos); });
        break;
    case TRADE_QUERY_POSITIONS_ANS:
        ForEachRecord<TradePositionItem>(pBody, nBodyLength, byFlags, TRUE,
                                         [this](TradePositionItem* p, int nPos) { OnPositionItem(p, nPos); });
        break;
    case TRADE_QUERY_FUNDS_ANS:
        ForEachRecord<TradeFundItem>(pBody, nBodyLength, byFlags, TRUE,
                                     [this](TradeFundItem* p, int nPos) { OnFundItem(p, nPos); });
        break;
    case TRADE_RECORDS_252:
        ForEachRecord<TradeRecord252>(pBody, nBodyLength, byFlags, TRUE,
                                      [this](TradeRecord252* p, int nPos) { OnRecord252(p, nPos); });
        break;
    case TRADE_LOGIN_ANS:
        ForEachRecord<TradeLoginReply>(pBody, nBodyLength, byFlags, FALSE,
                                       [this](TradeLoginReply* p, int) { OnLoginAns(p); });
        break;
    case TRADE_LOGOUT_ANS:
        ForEachRecord<TradeLogoutRecord>(pBody, nBodyLength, byFlags, FALSE,
                                         [this](TradeLogoutRecord* p, int) { OnLogoutAns(p); });
        break;
    case TRADE_MESSAGE_ANS:
        if (nBodyLength >= TRADE_MESSAGE_SIZE)
            OnMessage(reinterpret_cast<TradeMessage*>(pBody));
        break;
    case TRADE_EXCHANGE_STATE:
    {
        const WORD wState = Gf_ReadTradeStateCode(pBody, nBodyLength);
        // The state is put back into the body in host order, so whoever reads m_RecvBody after the
        // dispatch sees the same value as the handler.
        if (nBodyLength >= TRADE_STATE_CODE_SIZE)
            memcpy(pBody, &wState, sizeof(wState));
        OnExchangeState(m_hdrIn.m_byLead, wState);
        break;
    }
    case TRADE_GATEWAY_STATE:
    {
        // This state travels in the header, so the packet needs no body. The handler runs before
        // the text for the status line is made.
        const BYTE byState = m_hdrIn.m_byGatewayState;
        OnGatewayState(byState);
        const char* pszName = "未知";
        switch (byState)
        {
        case 'D':
            pszName = "中断";
            break;
        case 'O':
            pszName = "开始";
            break;
        case 'P':
            pszName = "暂停";
            break;
        case 'S':
            pszName = "停止";
            break;
        default:
            break;
        }
        char szText[64];
        snprintf(szText, sizeof(szText), TRADE_TEXT_GATEWAY_STATE, pszName);
        ShowStatusText(szText);
        break;
    }
    case TRADE_CHANGE_PASSWORD_ANS:
    {
        // A mode 7 answer has the account in its second 10-byte field, bytes 10 to 19, otherwise
        // in the first.
        const int nOffset = m_byLoginMode == 7 ? 10 : 0;
        if (nBodyLength >= nOffset + 10)
        {
            // An account that fills all 10 bytes has no terminator, so the length is found within
            // the field's limits.
            const CString strAnswered(reinterpret_cast<const char*>(pBody + nOffset),
                                      static_cast<int>(strnlen(reinterpret_cast<const char*>(pBody + nOffset), 10)));
            // The account went out cut to its 10-byte field.
            if (strAnswered == m_strAccount.Left(10))
                m_bPwdAnswered = 1;
        }
        break;
    }
    case TRADE_QUERY_CLOSABLE_ANS:
        // The handler does nothing: the run is there for the number conversion, and the records
        // are left in m_RecvBody for the caller.
        ForEachRecord<TradeClosableInfo>(pBody, nBodyLength, byFlags, FALSE, [](TradeClosableInfo*, int) {});
        break;
    case TRADE_QUERY_FILES_ANS:
    {
        // The list may span several packets, and the numbering runs through them; only the first
        // packet starts it at 0.
        if (byFlags & TRADE_FLAG_FIRST)
            m_nFileEntry = 0;
        // The entries follow the 20-byte head.
        const int nCount = nBodyLength > TRADE_FILE_LIST_HEAD_SIZE
                               ? (nBodyLength - TRADE_FILE_LIST_HEAD_SIZE) / TRADE_FILE_ENTRY_SIZE
                               : 0;
        for (int i = 0; i < nCount; i++)
        {
            const TradeFileEntry* p =
                reinterpret_cast<const TradeFileEntry*>(pBody + TRADE_FILE_LIST_HEAD_SIZE + i * TRADE_FILE_ENTRY_SIZE);
            // Entries of other classes are skipped before the count is raised, so the numbers have
            // no gaps: of three entries with a foreign one in the middle, the outer two become 0
            // and 1.
            if (Gf_GetTradeText(p->m_szClass) != "T_SETTLE")
                continue;
            // The field may be filled to its last byte, so one more is added for the terminator.
            char szText[sizeof(p->m_szText) + 1];
            memcpy(szText, p->m_szText, sizeof(p->m_szText));
            szText[sizeof(p->m_szText)] = '\0';
            OnFileEntry(szText, p->m_byKind, m_nFileEntry);
            m_nFileEntry++;
        }
        break;
    }
    // An unknown type is passed over with TRUE, so a wait that meets it goes on.
    default:
        break;
    }
    return bResult;
}

BOOL Gf_ParseDottedAddress(LPCTSTR pszText, DWORD& dwAddress)
{
    if (pszText == nullptr)
        return FALSE;
    BYTE byParts[4];
    const char* p = pszText;
    for (int i = 0; i < 4; i++)
    {
        if (*p < '0' || *p > '9')
            return FALSE;
        int nValue = 0;
        int nDigits = 0;
        while (*p >= '0' && *p <= '9')
        {
            nValue = nValue * 10 + (*p - '0');
            // Tested at each digit, so a long run of digits cannot overflow: "256" fails at its
            // third digit, "0001" at its fourth. Leading zeros do not mean octal here; "010" is
            // 10.
            if (++nDigits > 3 || nValue > 255)
                return FALSE;
            p++;
        }
        byParts[i] = static_cast<BYTE>(nValue);
        if (i < 3)
        {
            if (*p != '.')
                return FALSE;
            p++;
        }
    }
    // Anything behind the fourth number, even a blank, makes the text invalid.
    if (*p != '\0')
        return FALSE;
    memcpy(&dwAddress, byParts, 4); // network order
    return TRUE;
}
