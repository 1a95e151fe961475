/*
 * Gives tests of a trade session what they need around it: a simulator process to talk to,
 * recorders for what the session reports, an adjustable clock, a small SOCKS5 proxy and builders
 * for test records. The fixture prepares sockets and hooks first, then starts the simulator,
 * connects the session to the port it got, and logs in on that connection. Tests then check two
 * sides: the simulator's log file, read again on each query, and the packets and texts the
 * recorders kept. The proxy runs on a thread of its own, so what it learns from its client is read
 * under a lock.
 */
#include "TradeTestSupport.h"

#include "ClientTestSupport.h"
#include "SimLaunch.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace tradetest
{
namespace
{

// A stream socket may deliver fewer bytes than asked for, so this loops until n have arrived. A
// closed connection, an error and a receive timeout all give false. With n at 0 it succeeds
// without touching the socket.
bool RecvAll(SOCKET s, BYTE* p, int n)
{
    while (n > 0)
    {
        const int r = recv(s, reinterpret_cast<char*>(p), n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= r;
    }
    return true;
}

// send may also take only part of the buffer, so the rest is offered again until all n bytes are
// accepted.
bool SendAll(SOCKET s, const BYTE* p, int n)
{
    while (n > 0)
    {
        const int r = send(s, reinterpret_cast<const char*>(p), n, 0);
        if (r <= 0)
            return false;
        p += r;
        n -= r;
    }
    return true;
}
} // namespace

std::string UnixPath(const std::wstring& strDosPath)
{
    return simlaunch::UnixPath(strDosPath);
}

std::wstring DosPath(const std::string& strUnixPath)
{
    return simlaunch::DosPath(strUnixPath);
}

std::string Hex(const BYTE* p, size_t n)
{
    static const char s_szDigits[] = "0123456789ABCDEF";
    std::string str;
    for (size_t i = 0; i < n; i++)
    {
        // The high half comes first, so the byte 0xAF becomes "AF".
        str += s_szDigits[p[i] >> 4];
        str += s_szDigits[p[i] & 15];
    }
    return str;
}

std::string Field(const std::string& strLine, const std::string& strName)
{
    // The leading space keeps a name from matching the tail of a longer one, and means a field at
    // the very start of a line isn't found. In "X id=12 n=3" the name "id" gives "12". A missing
    // field and one with an empty value both give an empty string.
    const std::string strKey = " " + strName + "=";
    const size_t nPos = strLine.find(strKey);
    if (nPos == std::string::npos)
        return std::string();
    const size_t nStart = nPos + strKey.size();
    const size_t nEnd = strLine.find(' ', nStart);
    return strLine.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

// The ASSERT macros return from this function only, so a caller has to check for a fatal failure
// itself before it uses m_nPort.
void Simulator::Start(const std::string& strOptions, const std::string& strScript)
{
    const std::wstring strPortFile = m_folder.File(L"port.txt");
    m_strLog = m_folder.File(L"sim.log");
    // Removes the log of an earlier start, so that its lines can't be taken for those of this one.
    DeleteFileW(m_strLog.c_str());
    std::string strArgs = " --idle-timeout 30";
    // The simulator is given paths in Unix form, while this side opens the same files by their DOS
    // form. The quotes keep a path with spaces together as one argument.
    strArgs += " --log \"" + UnixPath(m_strLog) + "\" ";
    strArgs += strOptions;
    if (!strScript.empty())
    {
        const std::wstring strScriptFile = m_folder.File(L"script.txt");
        ASSERT_TRUE(testsupport::WriteWholeFile(strScriptFile, strScript));
        strArgs += " --script \"" + UnixPath(strScriptFile) + "\"";
    }
    std::string strError;
    m_nPort = simlaunch::StartSimulator("TradeSim", strPortFile, strArgs, false, strError);
    // A port of 0 means the start failed. The log is added to the message because it may hold the
    // simulator's own reason.
    ASSERT_NE(0, m_nPort) << strError << "; the simulator's log:\n" << ReadWholeFile(m_strLog);
}

std::vector<std::string> Simulator::Log() const
{
    std::vector<std::string> lines;
    // If the log has no line end yet, rfind gives npos, npos + 1 wraps to 0, and the erase below
    // empties the whole string. An empty or missing line end therefore yields no lines rather than
    // half a line.
    std::string strLog = ReadWholeFile(m_strLog);
    // The simulator may be writing a long line in pieces: a last line without
    // its end is not there yet.
    strLog.erase(strLog.rfind('\n') + 1);
    std::istringstream in(strLog);
    std::string strLine;
    while (std::getline(in, strLine))
        lines.push_back(strLine);
    return lines;
}

std::vector<std::string> Simulator::Lines(const char* pszPrefix) const
{
    std::vector<std::string> lines;
    // Each call goes back to the file through Log, so lines written since the last call are
    // included. A line shorter than the prefix doesn't match.
    for (const std::string& strLine : Log())
        if (strLine.compare(0, strlen(pszPrefix), pszPrefix) == 0)
            lines.push_back(strLine);
    return lines;
}

// Returns whatever lines exist when the time is up, so the caller must check the count before
// indexing into the result.
std::vector<std::string> Simulator::WaitForLines(const char* pszPrefix, size_t n, DWORD dwTimeoutMs) const
{
    const DWORD dwStart = GetTickCount();
    std::vector<std::string> lines = Lines(pszPrefix);
    // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and a
    // current value of 0x10 give 0x20, which is 32 ms.
    while (lines.size() < n && GetTickCount() - dwStart < dwTimeoutMs)
    {
        Sleep(10);
        lines = Lines(pszPrefix);
    }
    return lines;
}

std::vector<std::string> Simulator::FinalLog() const
{
    // Waits for the exit entry for up to 300 rounds of 20 ms, about 6 seconds. After that the log
    // is returned as it stands, with or without that entry.
    for (int i = 0; i < 300; i++)
    {
        if (ReadWholeFile(m_strLog).find("EXIT ") != std::string::npos)
            break;
        Sleep(20);
    }
    return Log();
}

bool CRecordingHost::HasStatus(const std::string& strText) const
{
    for (const std::string& str : m_statusTexts)
        if (str == strText)
            return true;
    return false;
}

bool CRecordingHost::HasMessageBox(const std::string& strText) const
{
    for (const std::string& str : m_messageBoxes)
        if (str == strText)
            return true;
    return false;
}

// Copies the header fields, text and body out of the session, so a test can examine them after the
// session has gone on to other packets.
BOOL CRecordingDispatcher::OnPacket(CTradeSession& session)
{
    DispatchedPacket packet;
    packet.byType = session.m_hdrIn.m_byType;
    packet.byLead = session.m_hdrIn.m_byLead;
    packet.byFlags = session.m_hdrIn.m_byFlags;
    packet.byResult = session.m_hdrIn.m_byResult;
    packet.strText = session.m_szText;
    const int nLength = session.m_hdrIn.m_wBodyLength;
    // A length above TRADE_MAX_BODY is recorded as an empty body, so nothing is copied on the
    // strength of an oversized length field.
    packet.body.assign(session.m_RecvBody, session.m_RecvBody + (nLength <= TRADE_MAX_BODY ? nLength : 0));
    m_packets.push_back(packet);
    // The packet is stored before the callback runs, so Count and Last already include it there.
    // The callback's result becomes the answer to the session; without a callback the answer is
    // TRUE.
    if (m_onPacket)
        return m_onPacket(session, m_packets.back());
    return TRUE;
}

void CRecordingDispatcher::OnFileEntry(CTradeSession&, LPCTSTR pszText, BYTE byKind, int nEntry)
{
    m_fileEntries.push_back({pszText, byKind, nEntry});
}

int CRecordingDispatcher::Count(BYTE byType) const
{
    int n = 0;
    for (const DispatchedPacket& p : m_packets)
        if (p.byType == byType)
            n++;
    return n;
}

// Searches from the newest packet back. The pointer leads into m_packets, not to a copy, so it
// must not outlive that element; it is null when no packet has this type.
const DispatchedPacket* CRecordingDispatcher::Last(BYTE byType) const
{
    for (auto it = m_packets.rbegin(); it != m_packets.rend(); ++it)
        if (it->byType == byType)
            return &*it;
    return nullptr;
}

std::vector<DispatchedPacket> CRecordingDispatcher::OfType(BYTE byType) const
{
    std::vector<DispatchedPacket> packets;
    for (const DispatchedPacket& p : m_packets)
        if (p.byType == byType)
            packets.push_back(p);
    return packets;
}

CScaledClockSource::CScaledClockSource(int nScale) : m_nScale(nScale), m_dwStart(::GetTickCount()) {}

// The wall clock is passed on unscaled; only the tick count runs faster.
void CScaledClockSource::GetSystemTimeAsFileTime(FILETIME* pFileTime)
{
    ::GetSystemTimeAsFileTime(pFileTime);
}

DWORD CScaledClockSource::GetTickCount()
{
    // Counts from construction, so the clock starts near 0: with a scale of 60, 500 real ms read
    // as 30000. The leading :: is needed, since without it the method would call itself. The
    // product wraps at 32 bits, as a tick count does.
    return (::GetTickCount() - m_dwStart) * static_cast<DWORD>(m_nScale);
}

Socks5Proxy::Socks5Proxy(const Options& options) : m_options(options)
{
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The port in sa is 0, so the system picks a free one, and getsockname below finds out which.
    // This lets several proxies run without agreeing on a port.
    bind(m_listener, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    listen(m_listener, 1);
    int nLength = sizeof(sa);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&sa), &nLength);
    m_nPort = ntohs(sa.sin_port);
    // Started last, because Run uses the listener at once.
    m_thread = std::thread([this] { Run(); });
}

Socks5Proxy::~Socks5Proxy()
{
    // Set before the listener is closed, so that Run sees the stop request as soon as its wait
    // ends. The join then keeps the members alive until the thread has finished with them.
    m_bStop = true;
    closesocket(m_listener);
    if (m_thread.joinable())
        m_thread.join();
}

// Run fills these values on the proxy's thread, so this getter and those below take the lock and
// return copies.
std::vector<BYTE> Socks5Proxy::Methods() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_methods;
}

std::string Socks5Proxy::User() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strUser;
}

std::string Socks5Proxy::Password() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strPassword;
}

BYTE Socks5Proxy::AddressType() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_byAddressType;
}

std::string Socks5Proxy::Address() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_strAddress;
}

int Socks5Proxy::RequestedPort() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nRequestedPort;
}

// Serves a single client and then ends: greeting, method choice, optional user check, request,
// reply, relay. A failed read at any stage closes the connection.
void Socks5Proxy::Run()
{
    // The listener is closed by the destructor, which ends a waiting accept.
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_listener, &set);
    timeval tv = {20, 0};
    if (select(0, &set, nullptr, nullptr, &tv) <= 0 || m_bStop)
        return;
    SOCKET client = accept(m_listener, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    // Limits each receive to 10 seconds, so a client that falls silent in the handshake can't hold
    // up the destructor's join forever.
    DWORD dwTimeout = 10000;
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&dwTimeout), sizeof(dwTimeout));
    SOCKET target = INVALID_SOCKET;
    // Every way out after accept has to go through this, or the sockets leak. The target stays
    // INVALID_SOCKET until the request has been answered for, and is skipped until then.
    auto finish = [&]
    {
        if (target != INVALID_SOCKET)
            closesocket(target);
        closesocket(client);
    };
    BYTE byHead[2];
    if (!RecvAll(client, byHead, 2) || byHead[0] != 5)
    {
        finish();
        return;
    }
    std::vector<BYTE> methods(byHead[1]);
    if (!methods.empty() && !RecvAll(client, methods.data(), static_cast<int>(methods.size())))
    {
        finish();
        return;
    }
    {
        // Stored before the choice is sent, so a test whose client has received the answer can
        // already read the offered methods.
        std::lock_guard<std::mutex> lock(m_lock);
        m_methods = methods;
    }
    // The options alone decide the method, whatever the client offered, and refusal takes
    // precedence over asking for a user. In SOCKS5, 0xFF means no acceptable method, 2 user and
    // password, 0 no authentication.
    const BYTE byMethod = m_options.bNoAcceptableMethod ? 0xFF : (m_options.bRequireUser ? 2 : 0);
    const BYTE byChoice[2] = {m_options.byVersion, byMethod};
    SendAll(client, byChoice, 2);
    // A version other than 5 is still sent, so that the client's reaction to it can be tested, but
    // the talk ends there.
    if (byMethod == 0xFF || m_options.byVersion != 5)
    {
        finish();
        return;
    }
    if (byMethod == 2)
    {
        BYTE byVersion = 0, byLength = 0;
        if (!RecvAll(client, &byVersion, 1) || !RecvAll(client, &byLength, 1))
        {
            finish();
            return;
        }
        std::string strUser(byLength, '\0');
        if (byLength > 0 && !RecvAll(client, reinterpret_cast<BYTE*>(&strUser[0]), byLength))
        {
            finish();
            return;
        }
        if (!RecvAll(client, &byLength, 1))
        {
            finish();
            return;
        }
        std::string strPassword(byLength, '\0');
        if (byLength > 0 && !RecvAll(client, reinterpret_cast<BYTE*>(&strPassword[0]), byLength))
        {
            finish();
            return;
        }
        {
            // Recorded before they are compared, so rejected credentials can be read by the test
            // as well.
            std::lock_guard<std::mutex> lock(m_lock);
            m_strUser = strUser;
            m_strPassword = strPassword;
        }
        const bool bGood = strUser == m_options.strUser && strPassword == m_options.strPassword;
        const BYTE byStatus[2] = {1, static_cast<BYTE>(bGood ? 0 : 1)};
        SendAll(client, byStatus, 2);
        if (!bGood)
        {
            finish();
            return;
        }
    }
    BYTE byRequest[4];
    if (!RecvAll(client, byRequest, 4))
    {
        finish();
        return;
    }
    std::string strAddress;
    if (byRequest[3] == 1)
    {
        BYTE byAddress[4];
        if (!RecvAll(client, byAddress, 4))
        {
            finish();
            return;
        }
        char sz[32];
        snprintf(sz, sizeof(sz), "%d.%d.%d.%d", byAddress[0], byAddress[1], byAddress[2], byAddress[3]);
        strAddress = sz;
    }
    else if (byRequest[3] == 3)
    {
        BYTE byLength = 0;
        if (!RecvAll(client, &byLength, 1))
        {
            finish();
            return;
        }
        // A host name is kept as text and not resolved, which lets a test see that the client left
        // the lookup to the proxy.
        strAddress.assign(byLength, '\0');
        if (byLength > 0 && !RecvAll(client, reinterpret_cast<BYTE*>(&strAddress[0]), byLength))
        {
            finish();
            return;
        }
    }
    BYTE byPort[2];
    if (!RecvAll(client, byPort, 2))
    {
        finish();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_byAddressType = byRequest[3];
        m_strAddress = strAddress;
        // The port arrives high byte first: 0x1F and 0x90 give 8080.
        m_nRequestedPort = (byPort[0] << 8) | byPort[1];
    }
    // The reply, with a bound address of the asked type.
    std::vector<BYTE> reply = {m_options.byVersion, m_options.byReply, 0, m_options.byBoundType};
    // The address length depends on its type, and the client must work it out to find the end of
    // the reply. The whole reply is 10 bytes for type 1, 18 for type 3 with its length byte and 11
    // characters, and 22 for type 4.
    if (m_options.byBoundType == 1)
    {
        reply.insert(reply.end(), {127, 0, 0, 1});
    }
    else if (m_options.byBoundType == 3)
    {
        const char szName[] = "proxy.local";
        reply.push_back(static_cast<BYTE>(strlen(szName)));
        reply.insert(reply.end(), szName, szName + strlen(szName));
    }
    else if (m_options.byBoundType == 4)
    {
        reply.insert(reply.end(), 16, 0);
        reply.back() = 1;
    }
    reply.push_back(0x12);
    reply.push_back(0x34);
    // A refusal carries the full address and port too, so its layout is the same as that of a
    // success.
    if (m_options.byReply != 0)
    {
        SendAll(client, reply.data(), static_cast<int>(reply.size()));
        finish();
        return;
    }
    target = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = inet_addr("127.0.0.1");
    // The relay goes to the configured port on this machine, not to the address the client asked
    // for; that one is only recorded.
    sa.sin_port = htons(static_cast<u_short>(m_options.nTargetPort));
    if (connect(target, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0)
    {
        finish();
        return;
    }
    // Success is reported only once the target is connected, so the client may send as soon as it
    // has read the reply.
    SendAll(client, reply.data(), static_cast<int>(reply.size()));
    m_bRelayed = true;
    // Relay both ways until one side closes.
    BYTE buf[8192];
    for (;;)
    {
        fd_set readSet;
        // select overwrites the set with the sockets that are ready, so it is built afresh in each
        // round.
        FD_ZERO(&readSet);
        FD_SET(client, &readSet);
        FD_SET(target, &readSet);
        // Waking every 200 ms lets an idle relay notice m_bStop.
        timeval tvRelay = {0, 200000};
        const int n = select(0, &readSet, nullptr, nullptr, &tvRelay);
        if (m_bStop || n < 0)
            break;
        if (n == 0)
            continue;
        if (FD_ISSET(client, &readSet))
        {
            const int r = recv(client, reinterpret_cast<char*>(buf), sizeof(buf), 0);
            if (r <= 0 || !SendAll(target, buf, r))
                break;
        }
        if (FD_ISSET(target, &readSet))
        {
            const int r = recv(target, reinterpret_cast<char*>(buf), sizeof(buf), 0);
            if (r <= 0 || !SendAll(client, buf, r))
                break;
        }
    }
    finish();
}

// Writes the characters without a terminating zero and leaves the bytes around them alone. Text
// that would run past the record fails the test instead of writing.
void PutText(std::vector<BYTE>& record, size_t nOffset, const char* pszText)
{
    const size_t n = strlen(pszText);
    ASSERT_LE(nOffset + n, record.size());
    memcpy(record.data() + nOffset, pszText, n);
}

// High byte first: 0x1234 is stored as 0x12, 0x34. The caller must make sure that both bytes lie
// within the record, as nothing is checked here; the same holds for the four bytes of PutU32.
void PutU16(std::vector<BYTE>& record, size_t nOffset, WORD w)
{
    record[nOffset] = static_cast<BYTE>(w >> 8);
    record[nOffset + 1] = static_cast<BYTE>(w);
}

void PutU32(std::vector<BYTE>& record, size_t nOffset, DWORD dw)
{
    record[nOffset] = static_cast<BYTE>(dw >> 24);
    record[nOffset + 1] = static_cast<BYTE>(dw >> 16);
    record[nOffset + 2] = static_cast<BYTE>(dw >> 8);
    record[nOffset + 3] = static_cast<BYTE>(dw);
}

TradeOrder TestOrder(const char* pszCustomer, const char* pszContract, DWORD dwVolume, BYTE byFlags,
                     const char* pszTradeCode)
{
    TradeOrder order;
    // Clears the whole structure first, so that fields not set below are zero and two orders with
    // equal arguments compare equal byte for byte.
    memset(&order, 0, sizeof(order));
    Gf_SetTradeText(order.m_szTrader, "80001234");
    Gf_SetTradeText(order.m_szCustomer, pszCustomer);
    Gf_SetTradeText(order.m_szContract, pszContract);
    order.m_dwVolume = dwVolume;
    Gf_SetTradeText(order.m_szPrice, "3500");
    Gf_SetTradeText(order.m_szLocalNo, "0001");
    // Both volume fields get the same value; a test that needs them to differ must change one
    // afterwards.
    order.m_dwVolume2 = dwVolume;
    order.m_byFlags = byFlags;
    Gf_SetTradeText(order.m_szTradeCode, pszTradeCode);
    Gf_SetTradeText(order.m_szProgram, TRADE_PROGRAM_TAG);
    return order;
}

int TwoAdapters(BYTE (*pAddresses)[6], int nMax)
{
    static const BYTE s_by[2][6] = {{0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, {0x52, 0x54, 0x00, 0xab, 0xcd, 0xef}};
    // Never reports more entries than the caller has room for: with nMax at 1, six bytes are
    // copied and 1 is returned. The fixed addresses make results independent of the machine's own
    // adapters.
    const int n = nMax < 2 ? nMax : 2;
    memcpy(pAddresses, s_by, sizeof(s_by[0]) * n);
    return n;
}

bool SimulatorAvailable()
{
    return getenv("QUOVEX_SIM_DIR") != nullptr;
}

void SessionFixture::SetUp()
{
    // The skip returns from SetUp at once, so nothing below has run, yet googletest still calls
    // TearDown.
    if (!SimulatorAvailable())
        GTEST_SKIP() << "QUOVEX_SIM_DIR is not set: the session tests need the native simulators (e.g. build/sim)";
    ASSERT_TRUE(AfxSocketInit());
    ASSERT_EQ(0, Gf_DesInit(0));
    AfxResetClockRequests();
    CTradeSocket::SetAdapterSource(TwoAdapters);
    // The recorders are attached before any connection is made, so that the earliest reports are
    // caught too.
    m_session.SetHost(&m_host);
    m_session.SetDispatcher(&m_dispatcher);
}

void SessionFixture::TearDown()
{
    CTradeSocket::SetAdapterSource(nullptr);
    // The session is closed while the socket library is still up, hence before AfxSocketTerm.
    m_session.Close();
    AfxSocketTerm();
}

void SessionFixture::StartAndConnect(const std::string& strOptions, const std::string& strScript)
{
    // A fatal failure inside Start only leaves Start; this wrapper stops here as well, instead of
    // connecting to port 0.
    ASSERT_NO_FATAL_FAILURE(m_sim.Start(strOptions, strScript));
    ASSERT_TRUE(m_session.Create());
    ASSERT_TRUE(m_session.Connect("127.0.0.1", m_sim.m_nPort, nullptr, nullptr))
        << "socket error " << CAsyncSocket::GetLastError() << " text " << m_session.m_szText;
}

// Needs a connected session, so StartAndConnect comes first. Both the result of Login and the
// session's own flag are checked.
void SessionFixture::LogIn(BYTE byMode, const char* pszAccount, const char* pszPassword)
{
    CString strRights, strOrderNo;
    ASSERT_TRUE(m_session.Login('*', byMode, "cantrel", pszAccount, pszPassword, strRights, strOrderNo, 0, "5.1.2.3"))
        << "status " << m_session.m_szText;
    ASSERT_TRUE(m_session.m_bLoggedIn);
}
}
