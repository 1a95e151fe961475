/*
 * Turns Winsock notifications into virtual calls on socket objects. Each thread with sockets has
 * its own state, reached through t_pState: one message-only window and a map from handle to
 * object, message number and event mask. Attach and Accept enter a handle in the map, AsyncSelect
 * directs its events to the window, and SocketWndProc looks the handle up again and passes the
 * event to DoCallBack. Close and Detach take the entry out, and the last one to go takes the
 * window with it. Because the state is per thread, the map needs no lock; only Winsock startup and
 * the window class are shared by the process.
 */
#include "AsyncSocket.h"

#include <ws2tcpip.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

namespace
{
// Private message numbers of the socket window, one per socket at a time.
const UINT SOCKET_MSG_FIRST = WM_USER + 0x100;
// WM_USER to 0x7FFF is the range Windows leaves to a window class for its own messages.
const UINT SOCKET_MSG_LAST = 0x7FFF;

const wchar_t SOCKET_WINDOW_CLASS[] = L"QuovexFrameworkSocketWindow";

struct SocketEntry
{
    CAsyncSocket* pSocket;
    UINT nMsg;       // the message its notifications come under
    // 0 for a socket that was not accepted; SocketWndProc filters out message 0 earlier, so it
    // never matches by accident.
    UINT nParentMsg; // an accepted socket's first events come under the listener's
    // The mask last set successfully with AsyncSelect, 0 before that. Accept passes the listener's
    // value on to the new socket.
    long lEvent;
};

// What one thread's sockets share: the hidden window and the handle map.
struct SocketThreadState
{
    HWND hWnd = nullptr;
    std::map<SOCKET, SocketEntry> sockets;
    UINT nNextMsg = SOCKET_MSG_FIRST;
    // Counts notifications in progress. It exceeds 1 when a handler runs a message loop of its own
    // and another notification arrives there.
    int nDispatchDepth = 0;
};

// Null while the thread has no sockets. A handle registered on another thread is not found through
// it.
thread_local SocketThreadState* t_pState = nullptr;

// Guards g_nInitCount together with the Winsock startup and cleanup calls it counts.
std::mutex g_initLock;
int g_nInitCount = 0;
std::once_flag g_classOnce;
ATOM g_atomClass = 0;

LRESULT CALLBACK SocketWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

HINSTANCE FrameworkInstance()
{
    // Finds the module that contains SocketWndProc, which may be a DLL and not the program itself.
    // The reference count is left alone, so there is nothing to release.
    HMODULE hModule = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&SocketWndProc), &hModule);
    return hModule;
}

SocketThreadState* GetState(BOOL bCreate)
{
    if (t_pState != nullptr || !bCreate)
        return t_pState;
    // The class is registered once per process, while each thread creates its own window from it.
    std::call_once(g_classOnce,
                   []
                   {
                       WNDCLASSEXW wc = {};
                       wc.cbSize = sizeof(wc);
                       wc.lpfnWndProc = SocketWndProc;
                       wc.hInstance = FrameworkInstance();
                       wc.lpszClassName = SOCKET_WINDOW_CLASS;
                       g_atomClass = RegisterClassExW(&wc);
                   });
    // Must run on the thread that owns the socket, since a window's messages are dispatched by the
    // thread that created it.
    HWND hWnd = CreateWindowExW(0, SOCKET_WINDOW_CLASS, L"", WS_OVERLAPPED, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                FrameworkInstance(), nullptr);
    if (hWnd == nullptr)
        return nullptr;
    t_pState = new SocketThreadState;
    t_pState->hWnd = hWnd;
    return t_pState;
}

// The window and the map go when the thread's last socket has gone (not in
// the middle of a notification: the window's procedure is still running then).
void ReleaseStateIfIdle()
{
    SocketThreadState* pState = t_pState;
    if (pState == nullptr || pState->nDispatchDepth > 0 || !pState->sockets.empty())
        return;
    // Cleared before the window is destroyed, so a message sent during DestroyWindow finds no
    // state that is about to be deleted.
    t_pState = nullptr;
    DestroyWindow(pState->hWnd);
    delete pState;
}

UINT AllocateMessage(SocketThreadState* pState)
{
    for (;;)
    {
        // Numbers are handed out in rotation instead of reusing the lowest free one, which keeps a
        // recently released number out of use for as long as possible.
        const UINT nMsg = pState->nNextMsg;
        pState->nNextMsg = nMsg >= SOCKET_MSG_LAST ? SOCKET_MSG_FIRST : nMsg + 1;
        bool bInUse = false;
        // Parent numbers count as taken too: an accepted socket may still have events queued under
        // its listener's number after the listener has closed.
        for (const auto& entry : pState->sockets)
            if (entry.second.nMsg == nMsg || entry.second.nParentMsg == nMsg)
            {
                bInUse = true;
                break;
            }
        if (!bInUse)
            return nMsg;
    }
}

BOOL AddSocket(SOCKET hSocket, CAsyncSocket* pSocket, UINT nParentMsg)
{
    SocketThreadState* pState = GetState(TRUE);
    if (pState == nullptr)
        return FALSE;
    // The mask starts at 0 because no events are asked for until AsyncSelect succeeds.
    SocketEntry entry = {pSocket, AllocateMessage(pState), nParentMsg, 0};
    pState->sockets[hSocket] = entry;
    return TRUE;
}

void RemoveSocket(SOCKET hSocket)
{
    SocketThreadState* pState = t_pState;
    if (pState == nullptr)
        return;
    pState->sockets.erase(hSocket);
    // Removing the last entry may delete the state and its window, so no entry or state pointer
    // may be used after this call.
    ReleaseStateIfIdle();
}

SocketEntry* FindEntry(SOCKET hSocket)
{
    SocketThreadState* pState = t_pState;
    if (pState == nullptr)
        return nullptr;
    auto it = pState->sockets.find(hSocket);
    return it == pState->sockets.end() ? nullptr : &it->second;
}

LRESULT CALLBACK SocketWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // Window creation sends messages before t_pState is set; they need the default handling for
    // CreateWindowExW to succeed.
    if (nMsg < SOCKET_MSG_FIRST || nMsg > SOCKET_MSG_LAST)
        return DefWindowProcW(hWnd, nMsg, wParam, lParam);
    SocketThreadState* pState = t_pState;
    if (pState == nullptr || pState->hWnd != hWnd)
        return 0;
    // wParam carries the socket handle. With a listener on 0x500 and a closed socket on 0x501, a
    // new socket with the same handle gets 0x502, so a leftover 0x501 message does not match it.
    SocketEntry* pEntry = FindEntry(static_cast<SOCKET>(wParam));
    // A notification for a closed socket, or one queued under an old number, is dropped.
    if (pEntry == nullptr || (pEntry->nMsg != nMsg && pEntry->nParentMsg != nMsg))
        return 0;
    CAsyncSocket* pSocket = pEntry->pSocket;
    // The handler may close or delete its socket, even the thread's last one. The raised count
    // keeps pState alive until the handler returns, and pEntry and pSocket are not touched again.
    pState->nDispatchDepth++;
    CAsyncSocket::DoCallBack(pSocket, WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    pState->nDispatchDepth--;
    // Does the release that a Close inside the handler had to put off; in a nested notification
    // the count is still above 0 and the outer one does it.
    ReleaseStateIfIdle();
    return 0;
}

// Dotted address or host name to an IPv4 address in network order.
BOOL ResolveAddress(LPCTSTR lpszHostAddress, in_addr& address)
{
    if (lpszHostAddress == nullptr || lpszHostAddress[0] == '\0')
    {
        address.s_addr = htonl(INADDR_ANY);
        return TRUE;
    }
    address.s_addr = inet_addr(lpszHostAddress);
    if (address.s_addr != INADDR_NONE || strcmp(lpszHostAddress, "255.255.255.255") == 0)
        return TRUE;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* pResult = nullptr;
    // The name lookup is synchronous and holds up the calling thread, even for a non-blocking
    // socket. The first IPv4 result is used.
    if (getaddrinfo(lpszHostAddress, nullptr, &hints, &pResult) != 0 || pResult == nullptr)
        return FALSE;
    address = reinterpret_cast<const sockaddr_in*>(pResult->ai_addr)->sin_addr;
    freeaddrinfo(pResult);
    return TRUE;
}

void FillAddress(sockaddr_in& sa, const in_addr& address, UINT nPort)
{
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr = address;
    // Winsock wants the port in network order: 80 (0x0050) is stored as the bytes 00 50.
    sa.sin_port = htons(static_cast<u_short>(nPort));
}
} // namespace

BOOL AfxSocketInit(WSADATA* lpwsaData)
{
    std::lock_guard<std::mutex> lock(g_initLock);
    WSADATA wsaData;
    if (WSAStartup(MAKEWORD(2, 2), &wsaData) != 0)
        return FALSE;
    // WSAStartup can succeed with a lower version than asked for. That success still has to be
    // balanced by WSACleanup before giving up.
    if (LOBYTE(wsaData.wVersion) != 2 || HIBYTE(wsaData.wVersion) != 2)
    {
        WSACleanup();
        return FALSE;
    }
    g_nInitCount++;
    if (lpwsaData != nullptr)
        *lpwsaData = wsaData;
    return TRUE;
}

void AfxSocketTerm()
{
    std::lock_guard<std::mutex> lock(g_initLock);
    // Calls beyond the number of successful AfxSocketInit calls are ignored.
    if (g_nInitCount > 0)
    {
        g_nInitCount--;
        WSACleanup();
    }
}

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET) {}

CAsyncSocket::~CAsyncSocket()
{
    // The call is qualified because the derived part of the object is already gone here; an
    // override of Close does not run.
    if (m_hSocket != INVALID_SOCKET)
        CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCTSTR lpszSocketAddress)
{
    // If the object already has a socket, Socket fails with WSAEISCONN and that socket stays open.
    if (!Socket(nSocketType, lEvent))
        return FALSE;
    if (Bind(nSocketPort, lpszSocketAddress))
        return TRUE;
    // Closing the socket may change the thread's last error, so the reason Bind failed is saved
    // and put back.
    const int nError = WSAGetLastError();
    Close();
    WSASetLastError(nError);
    return FALSE;
}

BOOL CAsyncSocket::Socket(int nSocketType, long lEvent, int nProtocolType, int nAddressFormat)
{
    if (m_hSocket != INVALID_SOCKET)
    {
        WSASetLastError(WSAEISCONN);
        return FALSE;
    }
    const SOCKET hSocket = socket(nAddressFormat, nSocketType, nProtocolType);
    if (hSocket == INVALID_SOCKET)
        return FALSE;
    if (!Attach(hSocket, lEvent))
    {
        // A failed Attach does not take ownership of the handle, so it is closed here, with the
        // error kept across closesocket.
        const int nError = WSAGetLastError();
        closesocket(hSocket);
        WSASetLastError(nError);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent)
{
    if (hSocket == INVALID_SOCKET || m_hSocket != INVALID_SOCKET)
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    if (!AddSocket(hSocket, this, 0))
    {
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    // AsyncSelect finds the map entry through m_hSocket, so both must be in place before it is
    // called. With lEvent 0 it is skipped, which leaves the handle's blocking mode unchanged.
    m_hSocket = hSocket;
    if (lEvent != 0 && !AsyncSelect(lEvent))
    {
        const int nError = WSAGetLastError();
        // Undoes both steps, so the object is empty again and the caller still owns the handle.
        RemoveSocket(hSocket);
        m_hSocket = INVALID_SOCKET;
        WSASetLastError(nError);
        return FALSE;
    }
    return TRUE;
}

SOCKET CAsyncSocket::Detach()
{
    const SOCKET hSocket = m_hSocket;
    if (hSocket == INVALID_SOCKET)
        return INVALID_SOCKET;
    // Must come first, while m_hSocket and the map entry still exist. WSAAsyncSelect makes a
    // socket non-blocking whatever the mask, so the handle is given back in that mode.
    AsyncSelect(0);
    m_hSocket = INVALID_SOCKET;
    RemoveSocket(hSocket);
    return hSocket;
}

CAsyncSocket* PASCAL CAsyncSocket::FromHandle(SOCKET hSocket)
{
    SocketEntry* pEntry = FindEntry(hSocket);
    return pEntry != nullptr ? pEntry->pSocket : nullptr;
}

int PASCAL CAsyncSocket::GetLastError()
{
    return WSAGetLastError();
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort)
{
    sockaddr_in sa = {};
    // Holds the buffer size on entry, which Winsock requires, and the length of the address on
    // return.
    int nLength = sizeof(sa);
    if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&sa), &nLength))
        return FALSE;
    // inet_ntoa returns a buffer that later Winsock calls on the thread may overwrite, so the text
    // goes into the CString at once.
    rPeerAddress = inet_ntoa(sa.sin_addr);
    rPeerPort = ntohs(sa.sin_port);
    return TRUE;
}

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    return getpeername(m_hSocket, lpSockAddr, lpSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockName(CString& rSocketAddress, UINT& rSocketPort)
{
    sockaddr_in sa = {};
    int nLength = sizeof(sa);
    if (!GetSockName(reinterpret_cast<SOCKADDR*>(&sa), &nLength))
        return FALSE;
    rSocketAddress = inet_ntoa(sa.sin_addr);
    rSocketPort = ntohs(sa.sin_port);
    return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    return getsockname(m_hSocket, lpSockAddr, lpSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel)
{
    return setsockopt(m_hSocket, nLevel, nOptionName, static_cast<const char*>(lpOptionValue), nOptionLen) !=
           SOCKET_ERROR;
}

BOOL CAsyncSocket::GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel)
{
    return getsockopt(m_hSocket, nLevel, nOptionName, static_cast<char*>(lpOptionValue), lpOptionLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
    if (rConnectedSocket.m_hSocket != INVALID_SOCKET)
    {
        WSASetLastError(WSAEISCONN);
        return FALSE;
    }
    const SOCKET hSocket = accept(m_hSocket, lpSockAddr, lpSockAddrLen);
    if (hSocket == INVALID_SOCKET)
        return FALSE;
    SocketEntry* pListener = FindEntry(m_hSocket);
    // Winsock lets an accepted socket inherit the listener's event selection, so its first events
    // can arrive under the listener's number. Recording that number lets SocketWndProc accept them
    // until AsyncSelect switches to the socket's own.
    const UINT nParentMsg = pListener != nullptr ? pListener->nMsg : 0;
    const long lEvent = pListener != nullptr ? pListener->lEvent : 0;
    if (!AddSocket(hSocket, &rConnectedSocket, nParentMsg))
    {
        closesocket(hSocket);
        WSASetLastError(WSAENOBUFS);
        return FALSE;
    }
    rConnectedSocket.m_hSocket = hSocket;
    // The accepted socket has the listener's events; it gets its own message number.
    if (lEvent != 0)
        rConnectedSocket.AsyncSelect(lEvent);
    return TRUE;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    const SOCKET hSocket = m_hSocket;
    // Cleared first, so the object already counts as closed, and a second Close returns at once.
    m_hSocket = INVALID_SOCKET;
    closesocket(hSocket);
    // Erasing the entry makes SocketWndProc drop notifications still queued for this handle.
    RemoveSocket(hSocket);
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
    return recv(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
    return send(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags);
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress)
{
    in_addr address;
    if (lpszSocketAddress == nullptr || lpszSocketAddress[0] == '\0')
    {
        address.s_addr = htonl(INADDR_ANY);
    }
    else
    {
        // Only dotted addresses are accepted here; unlike Connect and SendTo, Bind does not look
        // up host names.
        address.s_addr = inet_addr(lpszSocketAddress);
        if (address.s_addr == INADDR_NONE && strcmp(lpszSocketAddress, "255.255.255.255") != 0)
        {
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
    }
    sockaddr_in sa;
    FillAddress(sa, address, nSocketPort);
    return Bind(reinterpret_cast<const SOCKADDR*>(&sa), sizeof(sa));
}

BOOL CAsyncSocket::Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return bind(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort)
{
    in_addr address;
    // An empty address is refused, since there is no default peer to connect to.
    if (lpszHostAddress == nullptr || lpszHostAddress[0] == '\0' || !ResolveAddress(lpszHostAddress, address))
    {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    sockaddr_in sa;
    FillAddress(sa, address, nHostPort);
    return Connect(reinterpret_cast<const SOCKADDR*>(&sa), sizeof(sa));
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return ConnectHelper(lpSockAddr, nSockAddrLen);
}

BOOL CAsyncSocket::IOCtl(long lCommand, DWORD* lpArgument)
{
    // DWORD and u_long are both 32-bit unsigned types on Windows, which is what makes the cast
    // valid.
    return ioctlsocket(m_hSocket, lCommand, reinterpret_cast<u_long*>(lpArgument)) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog)
{
    return listen(m_hSocket, nConnectionBacklog) != SOCKET_ERROR;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort, int nFlags)
{
    sockaddr_in sa = {};
    int nLength = sizeof(sa);
    const int nResult = ReceiveFrom(lpBuf, nBufLen, reinterpret_cast<SOCKADDR*>(&sa), &nLength, nFlags);
    // The address outputs are set only on success; after an error they keep the caller's values.
    if (nResult != SOCKET_ERROR)
    {
        rSocketAddress = inet_ntoa(sa.sin_addr);
        rSocketPort = ntohs(sa.sin_port);
    }
    return nResult;
}

int CAsyncSocket::ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags)
{
    return ReceiveFromHelper(lpBuf, nBufLen, lpSockAddr, lpSockAddrLen, nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress, int nFlags)
{
    in_addr address;
    if (lpszHostAddress == nullptr || lpszHostAddress[0] == '\0')
    {
        // No address means broadcast. Winsock refuses such a send unless SO_BROADCAST has been
        // turned on with SetSockOpt.
        address.s_addr = htonl(INADDR_BROADCAST);
    }
    else if (!ResolveAddress(lpszHostAddress, address))
    {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    sockaddr_in sa;
    FillAddress(sa, address, nHostPort);
    return SendTo(lpBuf, nBufLen, reinterpret_cast<const SOCKADDR*>(&sa), sizeof(sa), nFlags);
}

int CAsyncSocket::SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags)
{
    return SendToHelper(lpBuf, nBufLen, lpSockAddr, nSockAddrLen, nFlags);
}

BOOL CAsyncSocket::ShutDown(int nHow)
{
    return shutdown(m_hSocket, nHow) != SOCKET_ERROR;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
    SocketEntry* pEntry = FindEntry(m_hSocket);
    SocketThreadState* pState = t_pState;
    if (pEntry == nullptr || pState == nullptr)
    {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    // Each call replaces the socket's earlier selection as a whole, so lEvent must name every
    // event still wanted.
    if (WSAAsyncSelect(m_hSocket, pState->hWnd, pEntry->nMsg, lEvent) == SOCKET_ERROR)
        return FALSE;
    pEntry->lEvent = lEvent;
    return TRUE;
}

void CAsyncSocket::OnReceive(int) {}

void CAsyncSocket::OnSend(int) {}

void CAsyncSocket::OnOutOfBandData(int) {}

void CAsyncSocket::OnAccept(int) {}

void CAsyncSocket::OnConnect(int) {}

void CAsyncSocket::OnClose(int) {}

// Both Connect overloads end here, as those of ReceiveFrom and SendTo do in their helpers, so a
// derived class changes the operation by overriding one function.
BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
    return connect(m_hSocket, lpSockAddr, nSockAddrLen) != SOCKET_ERROR;
}

int CAsyncSocket::ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags)
{
    return recvfrom(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags, lpSockAddr, lpSockAddrLen);
}

int CAsyncSocket::SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags)
{
    return sendto(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags, lpSockAddr, nSockAddrLen);
}

void PASCAL CAsyncSocket::DoCallBack(CAsyncSocket* pSocket, long lEvent, int nErrorCode)
{
    if (pSocket == nullptr)
        return;
    switch (lEvent)
    {
    case FD_READ:
    {
        // A read event may come after the data has already been taken.
        DWORD dwWaiting = 0;
        // FIONREAD gives the bytes that can be read now. If an earlier OnReceive took them all,
        // the count is 0 and the event is skipped; if the query fails, its error goes to
        // OnReceive.
        if (!pSocket->IOCtl(FIONREAD, &dwWaiting))
            nErrorCode = WSAGetLastError();
        if (dwWaiting != 0 || nErrorCode != 0)
            pSocket->OnReceive(nErrorCode);
        break;
    }
    case FD_WRITE:
        pSocket->OnSend(nErrorCode);
        break;
    case FD_OOB:
        pSocket->OnOutOfBandData(nErrorCode);
        break;
    case FD_ACCEPT:
        pSocket->OnAccept(nErrorCode);
        break;
    case FD_CONNECT:
        pSocket->OnConnect(nErrorCode);
        break;
    case FD_CLOSE:
        pSocket->OnClose(nErrorCode);
        break;
    default:
        break;
    }
}
