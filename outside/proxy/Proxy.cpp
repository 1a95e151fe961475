/*
 * Relays TCP connections made on this computer to a relay server, directly or through a second
 * HTTP proxy. AddLocalPort opens a listening socket per port, and the name setters store where
 * connections go. StartProxy starts one worker thread that waits on all the listeners, accepts,
 * checks that the peer is local, and hands each connection to its own detached thread, which
 * copies bytes both ways until a side closes. The listener table, the names and the run flags are
 * shared under one lock. StopProxy ends the worker first and then closes the listeners, so ports
 * must be added again before the next start.
 */
#include "Proxy.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
const char* const PROXY_VERSION = "2.1";
const int CONNECT_REPLY_LIMIT = 4096;

// The table owns the socket: it stays open from AddLocalPort until StopProxy closes it and clears
// the table.
struct Listener
{
    SOCKET m_socket;
    int m_nKind;
};

// Passed by value to every connection thread, so a connection keeps the names that were set when
// it was accepted, whatever the setters store later.
struct Names
{
    std::string m_strSecond; // the HTTP proxy; empty: none
    unsigned int m_nSecondPort = 0;
    std::string m_strRelay;
    std::string m_strTrue;
};

// Guards the listeners, the names and the run flags. It is not recursive: GetProxyLocalAddress
// runs while AddLocalPort or the worker holds it, so that function must not take it.
std::mutex g_lock;
std::map<unsigned int, Listener> g_listeners; // by port
Names g_names;
bool g_bSocketsStarted = false;
bool g_bRunning = false;
bool g_bStop = false;
// True from the start, so that StopProxy without a started worker does not wait.
bool g_bWorkerDone = true;

// Starts Winsock once; later calls only report the result. A failed start leaves the flag false,
// so the next call tries again.
bool StartSockets()
{
    if (!g_bSocketsStarted)
    {
        WSADATA data;
        g_bSocketsStarted = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    return g_bSocketsStarted;
}

// The name need not end in a zero: at most nLength bytes are read, and an earlier zero ends it.
// NULL or a length of 0 or less gives an empty name, which is how a setter clears its entry.
std::string NameOf(const char* pszName, int nLength)
{
    if (pszName == nullptr || nLength <= 0)
        return std::string();
    return std::string(pszName, strnlen(pszName, (size_t)nLength));
}

// Tries the host's IPv4 addresses in the order the resolver gives them and returns the first
// socket that connects, which the caller must close. An empty host is refused up front, because
// Windows resolves an empty name to the local computer.
SOCKET ConnectTo(const std::string& strHost, unsigned int nPort)
{
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pResult = nullptr;
    if (strHost.empty() || ::getaddrinfo(strHost.c_str(), std::to_string(nPort).c_str(), &hints, &pResult) != 0)
        return INVALID_SOCKET;
    SOCKET s = INVALID_SOCKET;
    for (addrinfo* p = pResult; p != nullptr && s == INVALID_SOCKET; p = p->ai_next)
    {
        s = ::socket(p->ai_family, p->ai_socktype, p->ai_protocol);
        if (s != INVALID_SOCKET && ::connect(s, p->ai_addr, (int)p->ai_addrlen) != 0)
        {
            ::closesocket(s);
            s = INVALID_SOCKET;
        }
    }
    ::freeaddrinfo(pResult);
    return s;
}

// send may take only part of the data, so the rest is offered again: of 16384 bytes with 10000
// taken, the next call starts at byte 10000 with 6384 left.
bool SendAll(SOCKET s, const char* p, int n)
{
    while (n > 0)
    {
        const int nSent = ::send(s, p, n, 0);
        if (nSent <= 0)
            return false;
        p += nSent;
        n -= nSent;
    }
    return true;
}

// Asks the HTTP proxy for a tunnel; true when it answers 200. Reads the
// answer's head byte by byte, so nothing of the tunnel's data is taken.
bool OpenTunnel(SOCKET s, const std::string& strTarget, unsigned int nPort)
{
    // The target goes to the proxy as text, so its name is resolved there and not on this
    // computer.
    const std::string strRequest = "CONNECT " + strTarget + ":" + std::to_string(nPort) +
                                   " HTTP/1.0\r\nHost: " + strTarget + ":" + std::to_string(nPort) + "\r\n\r\n";
    if (!SendAll(s, strRequest.data(), (int)strRequest.size()))
        return false;
    std::string strHead;
    while (strHead.size() < (size_t)CONNECT_REPLY_LIMIT)
    {
        char c = 0;
        if (::recv(s, &c, 1, 0) != 1)
            return false;
        strHead.push_back(c);
        if (strHead.size() >= 4 && strHead.compare(strHead.size() - 4, 4, "\r\n\r\n") == 0)
            break;
    }
    const size_t nSpace = strHead.find(' ');
    // For "HTTP/1.0 200 OK" the first space is at 8, so the three characters from 9 are compared
    // with "200". A space found at the very end is still in range for compare.
    return strHead.compare(0, 5, "HTTP/") == 0 && nSpace != std::string::npos &&
           strHead.compare(nSpace + 1, 3, "200") == 0;
}

// Carries one local connection to the relay server until either side closes.
void Relay(SOCKET local, unsigned int nPort, Names names)
{
    // This thread owns both sockets. When no connection or tunnel comes about, the local one is
    // simply closed, which is all the local program sees.
    SOCKET remote = INVALID_SOCKET;
    if (names.m_strSecond.empty())
    {
        remote = ConnectTo(names.m_strRelay, nPort);
    }
    else
    {
        remote = ConnectTo(names.m_strSecond, names.m_nSecondPort);
        if (remote != INVALID_SOCKET && !OpenTunnel(remote, names.m_strRelay, nPort))
        {
            ::closesocket(remote);
            remote = INVALID_SOCKET;
        }
    }
    if (remote != INVALID_SOCKET)
    {
        char buffer[16384];
        for (;;)
        {
            // select overwrites the set with the sockets that are ready, so it has to be filled
            // again for each round.
            fd_set read;
            FD_ZERO(&read);
            FD_SET(local, &read);
            FD_SET(remote, &read);
            if (::select(0, &read, nullptr, nullptr, nullptr) <= 0)
                break;
            // One direction is served per round. If both sockets are readable, the local one goes
            // first and the other is still readable at the next select.
            const SOCKET from = FD_ISSET(local, &read) ? local : remote;
            const SOCKET to = from == local ? remote : local;
            const int n = ::recv(from, buffer, sizeof(buffer), 0);
            if (n <= 0 || !SendAll(to, buffer, n))
                break;
        }
        ::closesocket(remote);
    }
    ::closesocket(local);
}

// The IPv4 addresses given to this computer's network interfaces (loopback's
// 127.0.0.1 among them), and the address the relay listens on.
std::vector<ULONG> OwnAddresses()
{
    // Addresses are kept in network byte order, as in s_addr, so they can be compared without
    // conversion.
    std::vector<ULONG> addresses;
    in_addr loopback = {};
    ::inet_pton(AF_INET, "127.0.0.1", &loopback);
    addresses.push_back(loopback.s_addr);
    char szListen[INET_ADDRSTRLEN] = "";
    in_addr listen = {};
    if (GetProxyLocalAddress(szListen, sizeof(szListen)) && ::inet_pton(AF_INET, szListen, &listen) == 1)
        addresses.push_back(listen.s_addr);

    const ULONG nFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG nSize = 16 * 1024;
    std::vector<BYTE> buffer;
    ULONG nResult = ERROR_BUFFER_OVERFLOW;
    // A buffer that is too small makes the call store the needed size in nSize, and the next try
    // uses it. Several tries are allowed because the adapters may change between two calls.
    for (int nTry = 0; nTry < 3 && nResult == ERROR_BUFFER_OVERFLOW; ++nTry)
    {
        buffer.resize(nSize);
        nResult = ::GetAdaptersAddresses(AF_INET, nFlags, nullptr,
                                         reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &nSize);
    }
    // Without the adapter list, loopback and the listening address still count as own addresses.
    if (nResult != NO_ERROR)
        return addresses;
    for (const IP_ADAPTER_ADDRESSES* pAdapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
         pAdapter != nullptr; pAdapter = pAdapter->Next)
    {
        for (const IP_ADAPTER_UNICAST_ADDRESS* p = pAdapter->FirstUnicastAddress; p != nullptr; p = p->Next)
        {
            const SOCKET_ADDRESS& address = p->Address;
            if (address.lpSockaddr != nullptr && address.lpSockaddr->sa_family == AF_INET &&
                address.iSockaddrLength >= (INT)sizeof(sockaddr_in))
                addresses.push_back(reinterpret_cast<const sockaddr_in*>(address.lpSockaddr)->sin_addr.s_addr);
        }
    }
    return addresses;
}

// Only programs of this computer may use the relay: a connection whose peer is
// not one of its own addresses is closed before anything is carried.
bool IsFromThisComputer(SOCKET s)
{
    // The list is built anew for each connection, so a changed network address is noticed. If the
    // peer can't be read, the connection counts as foreign.
    sockaddr_in peer = {};
    int nLength = sizeof(peer);
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &nLength) != 0 || peer.sin_family != AF_INET)
        return false;
    for (ULONG address : OwnAddresses())
        if (address == peer.sin_addr.s_addr)
            return true;
    return false;
}

// Each round copies the listeners into a set under the lock and waits without it, so that ports
// can be added and a stop requested meanwhile. The 100000 microsecond limit brings the loop back
// to the stop flag even when nobody connects.
void AcceptLoop()
{
    for (;;)
    {
        fd_set read;
        FD_ZERO(&read);
        {
            std::lock_guard<std::mutex> guard(g_lock);
            if (g_bStop)
            {
                g_bWorkerDone = true;
                return;
            }
            for (const auto& entry : g_listeners)
                FD_SET(entry.second.m_socket, &read);
        }
        timeval wait = {0, 100000};
        // Winsock's select fails at once on empty sets instead of waiting, so without this sleep
        // the loop would spin until a port is added.
        if (read.fd_count == 0)
        {
            ::Sleep(100);
            continue;
        }
        if (::select(0, &read, nullptr, nullptr, &wait) <= 0)
            continue;
        std::lock_guard<std::mutex> guard(g_lock);
        for (const auto& entry : g_listeners)
        {
            // A port added during the wait is not in this round's set; it is skipped here and
            // joins the next round.
            if (!FD_ISSET(entry.second.m_socket, &read))
                continue;
            const SOCKET s = ::accept(entry.second.m_socket, nullptr, nullptr);
            if (s == INVALID_SOCKET)
                continue;
            if (IsFromThisComputer(s))
                std::thread(Relay, s, entry.first, g_names).detach();
            else
                ::closesocket(s);
        }
    }
}
} // namespace

// Gives the address the listeners bind to, as text: the environment variable's value if it is set,
// otherwise the first IPv4 address of the host name. Returns 1 on success; on failure 0, with a
// usable buffer left empty.
int GetProxyLocalAddress(char* pszBuffer, int nSize)
{
    if (pszBuffer == nullptr || nSize <= 0)
        return 0;
    pszBuffer[0] = '\0';
    char szOverride[64] = "";
    const DWORD dwLength = ::GetEnvironmentVariableA(PROXY_LOCAL_IP_VARIABLE, szOverride, sizeof(szOverride));
    in_addr address = {};
    // A result of 0 means no value, and one not below the buffer size means the value did not fit;
    // both lead to the host name lookup.
    if (dwLength > 0 && dwLength < sizeof(szOverride))
    {
        // A value that is no IPv4 address fails instead of falling back to the host name. The
        // any-address is refused too, since binding to it would listen on every interface.
        if (::inet_pton(AF_INET, szOverride, &address) != 1 || address.s_addr == INADDR_ANY)
            return 0;
    }
    else
    {
        char szHost[256] = "";
        addrinfo hints = {};
        hints.ai_family = AF_INET;
        addrinfo* pResult = nullptr;
        if (!StartSockets() || ::gethostname(szHost, sizeof(szHost) - 1) != 0 ||
            ::getaddrinfo(szHost, nullptr, &hints, &pResult) != 0)
            return 0;
        bool bFound = false;
        for (addrinfo* p = pResult; p != nullptr && !bFound; p = p->ai_next)
        {
            if (p->ai_family == AF_INET && p->ai_addrlen >= sizeof(sockaddr_in))
            {
                address = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr;
                bFound = true;
            }
        }
        ::freeaddrinfo(pResult);
        if (!bFound)
            return 0;
    }
    char szText[INET_ADDRSTRLEN] = "";
    if (::inet_ntop(AF_INET, &address, szText, sizeof(szText)) == nullptr || (int)strlen(szText) >= nSize)
        return 0;
    strcpy(pszBuffer, szText);
    return 1;
}

extern "C"
{

    void GetProxyVersion(char* pszBuffer)
    {
        if (pszBuffer != nullptr)
            strcpy(pszBuffer, PROXY_VERSION);
    }

    int AddLocalPort(unsigned int nPort, int nKind)
    {
        // Port 0 would let the system pick a port, and the table's key would then not be the port
        // in use.
        if (nPort == 0 || nPort > 65535)
            return 0;
        std::lock_guard<std::mutex> guard(g_lock);
        if (!StartSockets())
            return 0;
        // A port already open keeps its socket and only takes the new kind; binding it again would
        // fail.
        if (g_listeners.count(nPort) != 0)
        {
            g_listeners[nPort].m_nKind = nKind;
            return 1;
        }
        char szAddress[INET_ADDRSTRLEN] = "";
        if (!GetProxyLocalAddress(szAddress, sizeof(szAddress)))
            return 0;
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_port = htons((u_short)nPort);
        if (::inet_pton(AF_INET, szAddress, &local.sin_addr) != 1)
            return 0;
        const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (s == INVALID_SOCKET)
            return 0;
        // Must be set before bind. It keeps another socket from binding the same address and port
        // while this one is open.
        BOOL bExclusive = TRUE;
        ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&bExclusive),
                     sizeof(bExclusive));
        if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 || ::listen(s, SOMAXCONN) != 0)
        {
            ::closesocket(s);
            return 0;
        }
        g_listeners[nPort] = Listener{s, nKind};
        return 1;
    }

    // Reads the current user's Windows proxy setting and returns 1 with host and port. The outputs
    // are written only when everything has been accepted.
    int GetHostHttpInfo(char* pszHost, int nHostSize, int* pnPort)
    {
        if (pszHost == nullptr || nHostSize <= 0 || pnPort == nullptr)
            return 0;
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            KEY_READ, &hKey) != ERROR_SUCCESS)
            return 0;
        DWORD dwEnable = 0;
        DWORD dwSize = sizeof(dwEnable);
        DWORD dwType = 0;
        wchar_t szServer[512] = L"";
        bool bEnabled = ::RegQueryValueExW(hKey, L"ProxyEnable", nullptr, &dwType, reinterpret_cast<BYTE*>(&dwEnable),
                                           &dwSize) == ERROR_SUCCESS &&
                        dwType == REG_DWORD && dwEnable != 0;
        // Registry text may come without a closing zero, so one character is held back: at most
        // 1022 bytes are read, and the zero then lands at index 511 or lower.
        dwSize = sizeof(szServer) - sizeof(wchar_t);
        if (bEnabled && (::RegQueryValueExW(hKey, L"ProxyServer", nullptr, &dwType, reinterpret_cast<BYTE*>(szServer),
                                            &dwSize) != ERROR_SUCCESS ||
                         dwType != REG_SZ))
            bEnabled = false;
        ::RegCloseKey(hKey);
        if (!bEnabled)
            return 0;
        szServer[dwSize / sizeof(wchar_t)] = L'\0';

        // "host:port", or per scheme "http=host:port;https=...".
        std::wstring strValue = szServer;
        std::wstring strEntry = strValue;
        if (strValue.find(L'=') != std::wstring::npos)
        {
            strEntry.clear();
            size_t nStart = 0;
            // With "http=a:8080;https=b:8443" the first part ends at 11 and yields "a:8080"; the
            // second begins at 12 and does not match, as its fifth character is "s" and not "=".
            // The last part ends at the text's size, which moves nStart past it and ends the loop.
            while (nStart <= strValue.size())
            {
                size_t nEnd = strValue.find(L';', nStart);
                if (nEnd == std::wstring::npos)
                    nEnd = strValue.size();
                const std::wstring strPart = strValue.substr(nStart, nEnd - nStart);
                if (strPart.compare(0, 5, L"http=") == 0)
                    strEntry = strPart.substr(5);
                nStart = nEnd + 1;
            }
        }
        if (strEntry.empty())
            return 0;
        int nPort = 80;
        const size_t nColon = strEntry.rfind(L':');
        std::wstring strHost = strEntry;
        if (nColon != std::wstring::npos)
        {
            strHost = strEntry.substr(0, nColon);
            // Text that is no number reads as 0 and is refused below; an entry without a colon
            // keeps port 80.
            nPort = _wtoi(strEntry.c_str() + nColon + 1);
        }
        if (strHost.empty() || nPort <= 0 || nPort > 65535)
            return 0;
        char szHost[512] = "";
        const int n = ::WideCharToMultiByte(CP_ACP, 0, strHost.c_str(), (int)strHost.size(), szHost, sizeof(szHost) - 1,
                                            nullptr, nullptr);
        // The length was given explicitly, so no zero is converted; n must stay below nHostSize to
        // leave room for the one added here.
        if (n <= 0 || n >= nHostSize)
            return 0;
        memcpy(pszHost, szHost, n);
        pszHost[n] = '\0';
        *pnPort = nPort;
        return 1;
    }

    // Returns 0 for success and 1 for a bad port, unlike AddLocalPort and StartProxy, which answer
    // 1 for success. An empty name makes new connections go straight to the relay server.
    int SetSecondeProxyByName(const char* pszName, int nLength, unsigned int nPort)
    {
        if (nPort > 65535)
            return 1;
        std::lock_guard<std::mutex> guard(g_lock);
        g_names.m_strSecond = NameOf(pszName, nLength);
        g_names.m_nSecondPort = nPort;
        return 0;
    }

    int SetProxyServerByName(const char* pszName, int nLength)
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_names.m_strRelay = NameOf(pszName, nLength);
        return 0;
    }

    int SetTrueServerByName(const char* pszName, int nLength)
    {
        std::lock_guard<std::mutex> guard(g_lock);
        g_names.m_strTrue = NameOf(pszName, nLength);
        return 0;
    }

    int StartProxy()
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // New connections take the names now set; a running worker goes on.
        if (!g_bRunning)
        {
            // Both flags are set before the thread exists, so the worker can't see an old stop
            // request and a StopProxy that follows at once does wait for it.
            g_bStop = false;
            g_bWorkerDone = false;
            // Detached: the library may be unloaded while the worker waits.
            std::thread(AcceptLoop).detach();
            g_bRunning = true;
        }
        return 1;
    }

    void StopProxy()
    {
        {
            // The lock is released before the wait, because the worker needs it to read the flag
            // and report that it is done. The wait is bounded at 50 rounds of 20 ms, about one
            // second.
            std::lock_guard<std::mutex> guard(g_lock);
            g_bStop = true;
        }
        // The worker looks at the flag at least every 100 ms.
        for (int i = 0; i < 50; ++i)
        {
            {
                std::lock_guard<std::mutex> guard(g_lock);
                if (g_bWorkerDone)
                    break;
            }
            ::Sleep(20);
        }
        std::lock_guard<std::mutex> guard(g_lock);
        // Only listeners are closed here. Connections already being carried run on in their own
        // threads, and the stored names stay for the next start.
        for (auto& entry : g_listeners)
            ::closesocket(entry.second.m_socket);
        g_listeners.clear();
        g_bRunning = false;
    }
}
