#pragma once
// CAsyncSocket: a Winsock socket whose network events (read, write,
// out-of-band data, accept, connect, close) arrive as virtual calls.
//
// The events are asked for with WSAAsyncSelect and posted to a hidden
// message-only window of the thread that owns the socket; they are handled
// when that thread's message loop dispatches them. A socket is used on the
// thread that created (or attached) it. Each socket is notified under a
// message number of its own, so a notification still queued for a socket
// that has been closed never reaches a later socket given the same handle.
#include "FrameworkDefs.h"
#include "Object.h"
#include "String.h"

// Every event a socket can be told about.
#define FW_SOCKET_ALL_EVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)

// Starts Winsock 2.2 for the process; FALSE when it cannot be started. Each
// successful call is matched by one AfxSocketTerm.
FWAPI BOOL AfxSocketInit(WSADATA* lpwsaData = NULL);
FWAPI void AfxSocketTerm();

class FWAPI CAsyncSocket : public CObject
{
    DECLARE_DYNAMIC(CAsyncSocket)

public:
    CAsyncSocket();
    virtual ~CAsyncSocket();

    SOCKET m_hSocket;
    operator SOCKET() const { return m_hSocket; }

    // Socket and Bind together; on failure the socket is closed again and
    // GetLastError tells why. An empty or NULL address binds to any address.
    BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FW_SOCKET_ALL_EVENTS,
                LPCTSTR lpszSocketAddress = NULL);
    BOOL Socket(int nSocketType = SOCK_STREAM, long lEvent = FW_SOCKET_ALL_EVENTS, int nProtocolType = 0,
                int nAddressFormat = PF_INET);

    // Takes over a socket handle of this thread; FALSE when the object already
    // has a socket or the handle is invalid.
    BOOL Attach(SOCKET hSocket, long lEvent = FW_SOCKET_ALL_EVENTS);
    // Gives the handle up without closing it (its notifications stop).
    SOCKET Detach();
    // The object of this thread that holds the handle, NULL when none does.
    static CAsyncSocket* PASCAL FromHandle(SOCKET hSocket);
    static int PASCAL GetLastError();

    // Addresses as dotted text and port in host order.
    BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
    BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
    BOOL GetSockName(CString& rSocketAddress, UINT& rSocketPort);
    BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);

    BOOL SetSockOpt(int nOptionName, const void* lpOptionValue, int nOptionLen, int nLevel = SOL_SOCKET);
    BOOL GetSockOpt(int nOptionName, void* lpOptionValue, int* lpOptionLen, int nLevel = SOL_SOCKET);

    // Operations. The virtual ones are declared in this order on purpose.
    virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = NULL, int* lpSockAddrLen = NULL);
    virtual void Close();
    virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
    virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);

    BOOL Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress = NULL);
    BOOL Bind(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    // A dotted address or a host name. A non-blocking socket gives FALSE with
    // WSAEWOULDBLOCK while the connection is being made (OnConnect tells the end).
    BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
    BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    BOOL IOCtl(long lCommand, DWORD* lpArgument);
    BOOL Listen(int nConnectionBacklog = 5);
    int ReceiveFrom(void* lpBuf, int nBufLen, CString& rSocketAddress, UINT& rSocketPort, int nFlags = 0);
    int ReceiveFrom(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, UINT nHostPort, LPCTSTR lpszHostAddress = NULL, int nFlags = 0);
    int SendTo(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags = 0);

    enum
    {
        receives = 0,
        sends = 1,
        both = 2
    };
    BOOL ShutDown(int nHow = sends);

    // Which events are delivered; 0 stops them (the socket may then be put
    // into blocking mode with IOCtl(FIONBIO)).
    BOOL AsyncSelect(long lEvent = FW_SOCKET_ALL_EVENTS);

    // Notifications; the base versions do nothing.
    virtual void OnReceive(int nErrorCode);
    virtual void OnSend(int nErrorCode);
    virtual void OnOutOfBandData(int nErrorCode);
    virtual void OnAccept(int nErrorCode);
    virtual void OnConnect(int nErrorCode);
    virtual void OnClose(int nErrorCode);

protected:
    virtual BOOL ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen);
    virtual int ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags);
    virtual int SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags);

public:
    // Delivers one notification (called by the thread's socket window).
    static void PASCAL DoCallBack(CAsyncSocket* pSocket, long lEvent, int nErrorCode);

private:
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;
};
