// The login through the local relay of proxy.dll and an HTTP CONNECT proxy
// run by the test; the relay listens only on the local address it is given.
#include "LoginTestSupport.h"
#include "Proxy.h"

#include <ws2tcpip.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace portvaletest;

namespace
{
// The relay's local address for these tests: loopback, another address than
// the simulator's and the CONNECT proxy's.
const char* const RELAY_ADDRESS = "127.0.0.3";

// Names the relay's address through the process environment, so it must be set up before the relay
// is asked for a port. The destructor deletes the variable instead of restoring an earlier value,
// so these scopes must not be nested.
class LocalAddressScope
{
public:
    explicit LocalAddressScope(const char* pszAddress) { SetEnvironmentVariableA(PROXY_LOCAL_IP_VARIABLE, pszAddress); }
    ~LocalAddressScope() { SetEnvironmentVariableA(PROXY_LOCAL_IP_VARIABLE, NULL); }
};

// Returns a listening socket that the caller must close, or INVALID_SOCKET when the address and
// port cannot be taken; the login tests also use that answer to probe whether a port is held.
// Winsock must already be started. Port 0 lets the system pick a free port, which PortOf then
// reads back.
SOCKET ListenOn(const char* pszAddress, unsigned int nPort)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(u_short(nPort));
    inet_pton(AF_INET, pszAddress, &address.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(s, 8) != 0)
    {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

// getsockname gives the port really bound, in network byte order, hence ntohs.
unsigned int PortOf(SOCKET s)
{
    sockaddr_in address = {};
    int nLength = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &nLength);
    return ntohs(address.sin_port);
}

// A small HTTP proxy that answers CONNECT and relays, recording each request line.
class ConnectProxy
{
public:
    // The listener must exist before the thread starts, as Run accepts on it at once. Starting the
    // thread in the body also means that the members declared below m_thread are already
    // initialised.
    ConnectProxy()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = ListenOn("127.0.0.1", 0);
        m_thread = std::thread([this] { Run(); });
    }
    // The order matters. The flag is set first, then closing the listener wakes the blocked
    // accept. Joining the accept thread ends all additions to m_relays, so the loop can walk it
    // without a lock. The relay threads see the flag at their next select, and Winsock is released
    // only when no thread uses it.
    ~ConnectProxy()
    {
        m_bStop = true;
        closesocket(m_listener);
        m_thread.join();
        for (std::thread& t : m_relays)
            t.join();
        WSACleanup();
    }
    unsigned int Port() const { return PortOf(m_listener); }
    // Returns a copy made under the lock, since a relay thread may be adding a line at the same
    // moment.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_requests;
    }

private:
    void Run()
    {
        while (!m_bStop)
        {
            SOCKET s = accept(m_listener, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                return;
            // The socket is captured by value, because s changes meaning with the next accept. A
            // thread for each connection lets several tunnels be open together.
            m_relays.emplace_back([this, s] { Serve(s); });
        }
    }
    void Serve(SOCKET client)
    {
        std::string strHead;
        char c = 0;
        // Reads one byte at a time so that nothing behind the blank line is swallowed; bytes the
        // client sends early stay in the socket for the relay loop. The size limit ends a head
        // that never finishes.
        while (strHead.size() < 4096 && recv(client, &c, 1, 0) == 1)
        {
            strHead.push_back(c);
            if (strHead.size() >= 4 && strHead.compare(strHead.size() - 4, 4, "\r\n\r\n") == 0)
                break;
        }
        const std::string strLine = strHead.substr(0, strHead.find("\r\n"));
        {
            // Recorded before any reply is sent, so a test that has received data through the
            // tunnel is sure to find the line in Requests.
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(strLine);
        }
        // "CONNECT host:port HTTP/1.0"
        const size_t nStart = strLine.find(' ') + 1;
        const std::string strTarget = strLine.substr(nStart, strLine.find(' ', nStart) - nStart);
        const size_t nColon = strTarget.rfind(':');
        SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(u_short(atoi(strTarget.c_str() + nColon + 1)));
        // inet_pton takes numeric addresses only; no host name is looked up here.
        inet_pton(AF_INET, strTarget.substr(0, nColon).c_str(), &address.sin_addr);
        // The verb is tested first, so a request other than CONNECT never opens a connection to a
        // server.
        if (strLine.compare(0, 8, "CONNECT ") != 0 ||
            connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        {
            const char* const pszRefused = "HTTP/1.0 502 Bad Gateway\r\n\r\n";
            send(client, pszRefused, int(strlen(pszRefused)), 0);
            closesocket(server);
            closesocket(client);
            return;
        }
        const char* const pszEstablished = "HTTP/1.0 200 Connection established\r\n\r\n";
        // The reply has to go out before the loop, because the client treats everything after its
        // blank line as tunnel data.
        send(client, pszEstablished, int(strlen(pszEstablished)), 0);
        char buffer[8192];
        for (;;)
        {
            fd_set read;
            // select overwrites the set with the sockets that are ready, so it is filled again on
            // each round.
            FD_ZERO(&read);
            FD_SET(client, &read);
            FD_SET(server, &read);
            // 200000 microseconds: an idle tunnel wakes five times a second to look at m_bStop,
            // which keeps the destructor's join short.
            timeval wait = {0, 200000};
            const int n = select(0, &read, nullptr, nullptr, &wait);
            if (m_bStop || n < 0)
                break;
            if (n == 0)
                continue;
            // When both sides are ready the client goes first; the server's data stays readable
            // and is picked up by a later round.
            const SOCKET from = FD_ISSET(client, &read) ? client : server;
            const int nRead = recv(from, buffer, sizeof(buffer), 0);
            // A close (0), an error or an incomplete send on either side ends the tunnel in both
            // directions.
            if (nRead <= 0 || send(from == client ? server : client, buffer, nRead, 0) != nRead)
                break;
        }
        closesocket(server);
        closesocket(client);
    }

    SOCKET m_listener;
    std::thread m_thread;
    std::vector<std::thread> m_relays;
    std::atomic<bool> m_bStop{false};
    // Guards m_requests only. m_relays is filled by the accept thread alone and read by the
    // destructor after that thread has ended.
    std::mutex m_lock;
    std::vector<std::string> m_requests;
};
} // namespace

TEST_F(LoginSimTest, LoginThroughTheLocalRelayAndAConnectProxy)
{
    // Set before the login, which starts the relay, and declared first so that it outlasts the
    // proxy.
    LocalAddressScope local(RELAY_ADDRESS);
    ConnectProxy proxy;
    RecordingLoginWindows::Answer answer;
    answer.m_nResult = LOGIN_DIALOG_OK;
    answer.m_answer.m_strUser = "zhang";
    answer.m_answer.m_strPassword = "secret";
    answer.m_answer.m_strServer = "127.0.0.1";
    answer.m_answer.m_bUseProxy = 1;
    answer.m_answer.m_strProxyServer = "127.0.0.1";
    answer.m_answer.m_strTrueServer = "127.0.0.1";
    m_windows.m_answers.push_back(answer);
    // The HTTP proxy's port comes from the user's settings.
    m_program.MakeDirs(L"CFG\\zhang\\Data");
    ASSERT_TRUE(
        m_program.Write(L"CFG\\zhang\\Data\\Quovex.ini", "[Proxy]\r\nIEPort=" + std::to_string(proxy.Port()) + "\r\n"));

    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    // The session connects to the relay's address, while m_strServerName keeps the server chosen
    // in the dialog.
    EXPECT_STREQ(RELAY_ADDRESS, m_pSession->m_strServer);
    EXPECT_STREQ(RELAY_ADDRESS, GpKelvora->GetServer());
    EXPECT_STREQ("127.0.0.1", m_pSession->m_strServerName);
    const std::vector<std::string> requests = proxy.Requests();
    ASSERT_FALSE(requests.empty());
    // The relay uses the simulator's own port number on its local address, so the tunnel's target
    // has the same port as the connection made to the relay.
    EXPECT_EQ("CONNECT 127.0.0.1:" + std::to_string(m_sim.Port()) + " HTTP/1.0", requests[0]);
    EXPECT_STREQ("1", ReadUser("Proxy", "Use"));
    EXPECT_STREQ("127.0.0.1", ReadUser("Proxy", "ProxyServer"));
    EXPECT_STREQ("127.0.0.1", ReadUser("Proxy", "IEProxyServer"));
    EXPECT_STREQ(std::to_string(proxy.Port()).c_str(), ReadUser("Proxy", "IEPort"));

    // The relay listens on its address only.
    char szAddress[32] = "";
    ASSERT_EQ(1, GetProxyLocalAddress(szAddress, sizeof(szAddress)));
    EXPECT_STREQ(RELAY_ADDRESS, szAddress);
    // Expected to fail, because the simulator already listens on the port after its main one.
    SOCKET probe = ListenOn("127.0.0.1", unsigned(m_sim.Port() + 1));
    EXPECT_EQ(INVALID_SOCKET, probe) << "the simulator's push port";
    SOCKET other = ListenOn("127.0.0.4", unsigned(m_sim.Port()));
    EXPECT_NE(INVALID_SOCKET, other) << "the relay must not hold the port on every address";
    closesocket(other);
    // A port already listened on is ready again.
    EXPECT_EQ(1, AddLocalPort(unsigned(m_sim.Port()), 0));
}

TEST_F(LoginSimTest, APortThatCannotBeAddedGivesADirectLogin)
{
    LocalAddressScope local(RELAY_ADDRESS);
    WSADATA data;
    // No ConnectProxy is created here to start Winsock, and ListenOn needs it.
    WSAStartup(MAKEWORD(2, 2), &data);
    // Takes exactly the address and port that the relay would listen on, so adding the port must
    // fail.
    SOCKET blocker = ListenOn(RELAY_ADDRESS, unsigned(m_sim.Port()));
    ASSERT_NE(INVALID_SOCKET, blocker);
    RecordingLoginWindows::Answer answer;
    answer.m_nResult = LOGIN_DIALOG_OK;
    answer.m_answer.m_strUser = "zhang";
    answer.m_answer.m_strPassword = "secret";
    answer.m_answer.m_strServer = "127.0.0.1";
    answer.m_answer.m_bUseProxy = 1;
    answer.m_answer.m_strProxyServer = "127.0.0.1";
    answer.m_answer.m_strTrueServer = "127.0.0.1";
    m_windows.m_answers.push_back(answer);
    int nMode = -1;
    EXPECT_EQ(1, Login(nMode)) << m_sim.Log();
    EXPECT_STREQ("127.0.0.1", m_pSession->m_strServer);
    EXPECT_STREQ("<none>", ReadUser("Proxy", "Use"));
    closesocket(blocker);
    WSACleanup();
}

TEST(Proxy, BrowserProxyFromTheInternetSettings)
{
    const wchar_t* const pszKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    HKEY hKey = NULL;
    // The only ASSERT in this test, placed before anything is changed. The later checks are
    // EXPECTs, so a failing case still reaches the lines that put the user's settings back.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, pszKey, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &hKey, NULL));
    // Keep what is there, put it back at the end.
    DWORD dwOldEnable = 0;
    DWORD dwSize = sizeof(dwOldEnable);
    // Whether the value existed is kept apart from its content, so that an absent value is deleted
    // again at the end and not left behind as 0.
    const bool bHadEnable = RegQueryValueExW(hKey, L"ProxyEnable", NULL, NULL, reinterpret_cast<BYTE*>(&dwOldEnable),
                                             &dwSize) == ERROR_SUCCESS;
    wchar_t szOldServer[512] = L"";
    // One character is held back because a registry string may be stored without its terminator;
    // the zeroed array then supplies it.
    dwSize = sizeof(szOldServer) - sizeof(wchar_t);
    const bool bHadServer = RegQueryValueExW(hKey, L"ProxyServer", NULL, NULL, reinterpret_cast<BYTE*>(szOldServer),
                                             &dwSize) == ERROR_SUCCESS;

    // The length of a REG_SZ value is in bytes and includes the terminator: "https=s:443" has 11
    // characters, so 24 bytes are written.
    auto set = [&](DWORD dwEnable, const wchar_t* pszServer)
    {
        RegSetValueExW(hKey, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwEnable), sizeof(dwEnable));
        RegSetValueExW(hKey, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(pszServer),
                       DWORD((wcslen(pszServer) + 1) * sizeof(wchar_t)));
    };
    // Covers one proxy for all protocols, a list from which only the http entry counts, a name
    // without a port (80 is assumed), a proxy switched off, and a list with no http entry. Where
    // nResult is 0 the host and port are not compared.
    const struct
    {
        DWORD dwEnable;
        const wchar_t* pszServer;
        int nResult;
        const char* pszHost;
        int nPort;
    } cases[] = {
        {1, L"proxy.example:8080", 1, "proxy.example", 8080},
        {1, L"ftp=f:21;http=web.example:3128;https=s:443", 1, "web.example", 3128},
        {1, L"plain.example", 1, "plain.example", 80},
        {0, L"proxy.example:8080", 0, "", 0},
        {1, L"https=s:443", 0, "", 0},
    };
    for (const auto& c : cases)
    {
        set(c.dwEnable, c.pszServer);
        // Fresh variables for each case, so a result left from the one before cannot satisfy the
        // comparison.
        char szHost[260] = "";
        int nPort = 0;
        EXPECT_EQ(c.nResult, GetHostHttpInfo(szHost, sizeof(szHost), &nPort));
        if (c.nResult == 1)
        {
            EXPECT_STREQ(c.pszHost, szHost);
            EXPECT_EQ(c.nPort, nPort);
        }
    }

    if (bHadEnable)
        RegSetValueExW(hKey, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwOldEnable),
                       sizeof(dwOldEnable));
    else
        RegDeleteValueW(hKey, L"ProxyEnable");
    if (bHadServer)
        RegSetValueExW(hKey, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(szOldServer),
                       DWORD((wcslen(szOldServer) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(hKey, L"ProxyServer");
    RegCloseKey(hKey);
}

TEST(Proxy, LocalAddressIsNeverTheAnyAddress)
{
    LocalAddressScope local("0.0.0.0");
    char szAddress[32] = "x";
    EXPECT_EQ(0, GetProxyLocalAddress(szAddress, sizeof(szAddress)));
    EXPECT_EQ(0, AddLocalPort(47123, 0));
    EXPECT_STREQ("", GetLocalIpText());
}

namespace
{
// Answers each connection with what it receives.
class EchoServer
{
public:
    // A single thread serves the connections one after another: the next is accepted only when the
    // current client has closed.
    EchoServer()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = ListenOn("127.0.0.1", 0);
        m_thread = std::thread(
            [this]
            {
                for (;;)
                {
                    SOCKET s = accept(m_listener, nullptr, nullptr);
                    if (s == INVALID_SOCKET)
                        return;
                    // Counted on accept, before any data arrives, so even a connection that sends
                    // nothing would show in Accepted.
                    ++m_nAccepted;
                    char buffer[256];
                    int n = 0;
                    while ((n = recv(s, buffer, sizeof(buffer), 0)) > 0)
                        send(s, buffer, n, 0);
                    closesocket(s);
                }
            });
    }
    // Closing the listener ends a waiting accept, but a thread still echoing finishes only when
    // its client closes. The tests therefore stop the relay before this object is destroyed.
    ~EchoServer()
    {
        closesocket(m_listener);
        m_thread.join();
        WSACleanup();
    }
    unsigned int Port() const { return PortOf(m_listener); }
    int Accepted() const { return m_nAccepted; }

private:
    SOCKET m_listener;
    std::thread m_thread;
    std::atomic<int> m_nAccepted{0};
};

// Sends a text through the relay's local port and gives back what returns;
// from the given source address when one is named.
std::string RoundTrip(const char* pszAddress, unsigned int nPort, const std::string& strText,
                      const char* pszFrom = nullptr)
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (pszFrom != nullptr)
    {
        sockaddr_in source = {};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, pszFrom, &source.sin_addr);
        // The source port stays 0, so the system picks it. A failed bind returns a text of its
        // own, because an empty result is what the tests read as a refused or closed connection.
        if (bind(s, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0)
        {
            closesocket(s);
            return "<no source " + std::string(pszFrom) + ">";
        }
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(u_short(nPort));
    inet_pton(AF_INET, pszAddress, &address.sin_addr);
    // Milliseconds for each recv, so a relay that keeps silent ends the wait with what has arrived
    // so far instead of hanging the test.
    DWORD dwTimeout = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&dwTimeout), sizeof(dwTimeout));
    std::string strBack;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        send(s, strText.data(), int(strText.size()), 0) == int(strText.size()))
    {
        char buffer[256];
        // TCP may deliver the answer in pieces: for "straight" the loop goes on until 8 bytes are
        // back, or the connection ends or times out.
        while (strBack.size() < strText.size())
        {
            const int n = recv(s, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            strBack.append(buffer, size_t(n));
        }
    }
    closesocket(s);
    return strBack;
}
} // namespace

TEST(Proxy, RelaysStraightAndThroughTheProxyNamedLast)
{
    LocalAddressScope local("127.0.0.5");
    EchoServer echo;
    ASSERT_EQ(1, AddLocalPort(echo.Port(), 0));
    // With an empty name here the relay connects straight to its server.
    ASSERT_EQ(0, SetSecondeProxyByName("", 0, 0));
    // The second argument is the length of the name: 9 characters here, 13 for "quote.example".
    // The relay connects to this address; the text still arrives although the true server is named
    // differently.
    ASSERT_EQ(0, SetProxyServerByName("127.0.0.1", 9));
    ASSERT_EQ(0, SetTrueServerByName("quote.example", 13));
    StartProxy();
    EXPECT_EQ("straight", RoundTrip("127.0.0.5", echo.Port(), "straight"));

    // A second start takes the names now set: the next connection goes through the HTTP proxy.
    ConnectProxy proxy;
    // Setting the name alone does not reroute anything; the following StartProxy puts it to use.
    ASSERT_EQ(0, SetSecondeProxyByName("127.0.0.1", 9, proxy.Port()));
    StartProxy();
    // The text passes the relay, the CONNECT proxy and the echo server, and returns the same way.
    // The recorded request names the address given to SetProxyServerByName.
    EXPECT_EQ("tunnel", RoundTrip("127.0.0.5", echo.Port(), "tunnel"));
    EXPECT_EQ((std::vector<std::string>{"CONNECT 127.0.0.1:" + std::to_string(echo.Port()) + " HTTP/1.0"}),
              proxy.Requests());
    // Must come before the end of the test, where the CONNECT proxy and then the echo server are
    // destroyed and wait for their connections to end.
    StopProxy();
    // Stopped: the local port is closed.
    EXPECT_EQ("", RoundTrip("127.0.0.5", echo.Port(), "closed"));
}

TEST(Proxy, ConnectionsFromAnotherHostAreRefused)
{
    // 127.0.0.2 belongs to no interface of this computer (loopback's own address
    // is 127.0.0.1): it stands for a neighbour on the network.
    LocalAddressScope local("127.0.0.6");
    EchoServer echo;
    ASSERT_EQ(1, AddLocalPort(echo.Port(), 0));
    // Clears the HTTP proxy that another test in this process may have set, so the connections
    // here go straight.
    ASSERT_EQ(0, SetSecondeProxyByName("", 0, 0));
    ASSERT_EQ(0, SetProxyServerByName("127.0.0.1", 9));
    StartProxy();
    EXPECT_EQ("", RoundTrip("127.0.0.6", echo.Port(), "neighbour", "127.0.0.2"));
    EXPECT_EQ(0, echo.Accepted()) << "nothing of a foreign connection reaches the relay's server";

    // This computer's programs still get through, from loopback and from the listening address.
    EXPECT_EQ("own", RoundTrip("127.0.0.6", echo.Port(), "own", "127.0.0.1"));
    EXPECT_EQ("listen", RoundTrip("127.0.0.6", echo.Port(), "listen", "127.0.0.6"));
    // One for "own" and one for "listen"; the refused connection added none.
    EXPECT_EQ(2, echo.Accepted());
    StopProxy();
}
