// CAsyncSocket on loopback: notifications arrive through the thread's
// message loop, which the tests pump themselves.
#include "AsyncSocket.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using testsupport::PumpFor;
using testsupport::PumpUntil;

// A socket that records its notifications.
class CRecordingSocket : public CAsyncSocket
{
public:
    struct Event
    {
        char chKind; // R receive, S send, O out-of-band, A accept, C connect, X close
        // The code the framework passed to the handler: 0 for success, otherwise a Winsock error.
        int nError;
    };

    // Records the event before reading, then reads once, at most 4096 bytes. Under Winsock's
    // message notifications a receive call re-arms FD_READ, so data left over brings another call,
    // and m_strReceived grows piece by piece.
    void OnReceive(int nErrorCode) override
    {
        m_events.push_back({'R', nErrorCode});
        if (m_bReadOnReceive)
        {
            char buf[4096];
            const int n = Receive(buf, sizeof(buf));
            // Zero (end of stream) and the negative SOCKET_ERROR are both skipped; a negative
            // count passed to append would turn into a huge size.
            if (n > 0)
                m_strReceived.append(buf, n);
        }
    }
    void OnSend(int nErrorCode) override { m_events.push_back({'S', nErrorCode}); }
    void OnOutOfBandData(int nErrorCode) override { m_events.push_back({'O', nErrorCode}); }
    void OnAccept(int nErrorCode) override { m_events.push_back({'A', nErrorCode}); }
    void OnConnect(int nErrorCode) override { m_events.push_back({'C', nErrorCode}); }
    void OnClose(int nErrorCode) override
    {
        m_events.push_back({'X', nErrorCode});
        // Closes the socket while its own notification is still being handled, which
        // CloseFromInsideTheHandler relies on.
        if (m_bCloseOnClose)
            Close();
    }

    int Count(char chKind) const
    {
        int n = 0;
        for (const Event& e : m_events)
            if (e.chKind == chKind)
                n++;
        return n;
    }
    // Searches from the newest event backwards. The -1 for "no such event" keeps a missing
    // notification from looking like success, which is 0.
    int LastError(char chKind) const
    {
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
            if (it->chKind == chKind)
                return it->nError;
        return -1;
    }

    std::vector<Event> m_events;
    std::string m_strReceived;
    // When false, OnReceive only records the event and the data stays in the socket, so a test can
    // read it itself or leave it pending.
    bool m_bReadOnReceive = true;
    bool m_bCloseOnClose = false;
};

class AsyncSocketTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body. The sockets are locals of the test
    // bodies, so they are destroyed before TearDown ends socket support.
    void SetUp() override { ASSERT_TRUE(AfxSocketInit()); }
    void TearDown() override { AfxSocketTerm(); }

    // A listener on a free loopback port.
    void Listen(CRecordingSocket& listener, UINT& nPort)
    {
        // Port 0 lets the system choose a free port; GetSockName below reads back which one it
        // chose.
        ASSERT_TRUE(listener.Create(0, SOCK_STREAM, FW_SOCKET_ALL_EVENTS, "127.0.0.1"));
        ASSERT_TRUE(listener.Listen());
        CString strAddress;
        ASSERT_TRUE(listener.GetSockName(strAddress, nPort));
        EXPECT_STREQ("127.0.0.1", strAddress);
        ASSERT_NE(0u, nPort);
    }

    // A connected pair: client connects, listener accepts into server.
    void ConnectPair(CRecordingSocket& listener, CRecordingSocket& client, CRecordingSocket& server,
                     LPCTSTR pszHost = "127.0.0.1")
    {
        UINT nPort = 0;
        // A failed ASSERT returns only from the helper it stands in, so each caller needs this
        // wrapper to stop as well.
        ASSERT_NO_FATAL_FAILURE(Listen(listener, nPort));
        ASSERT_TRUE(client.Create());
        // A socket with notifications is non-blocking, so Connect may return FALSE with
        // WSAEWOULDBLOCK while the connection is still being made. The real outcome arrives later
        // as the 'C' event.
        if (!client.Connect(pszHost, nPort))
        {
            ASSERT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
        }
        // The listener is non-blocking too, so Accept has to wait until a connection is pending.
        // The 'A' and 'C' events may come in either order, because each is kept in its own
        // socket's list until asked for.
        ASSERT_TRUE(PumpUntil([&] { return listener.Count('A') > 0; }));
        EXPECT_EQ(0, listener.LastError('A'));
        ASSERT_TRUE(listener.Accept(server));
        ASSERT_TRUE(PumpUntil([&] { return client.Count('C') > 0; }));
        EXPECT_EQ(0, client.LastError('C'));
    }
};
}

TEST_F(AsyncSocketTest, ConnectSendReceiveAndClose)
{
    CRecordingSocket listener, client, server;
    ASSERT_NO_FATAL_FAILURE(ConnectPair(listener, client, server));
    // Accept must have registered the new handle with the server object, or its notifications
    // could not be routed to it.
    EXPECT_EQ(&server, CAsyncSocket::FromHandle(server.m_hSocket));
    EXPECT_EQ(&client, CAsyncSocket::FromHandle(client.m_hSocket));

    // Peer names match across the pair.
    CString strPeer, strOwn;
    UINT nPeerPort = 0, nOwnPort = 0;
    ASSERT_TRUE(server.GetPeerName(strPeer, nPeerPort));
    ASSERT_TRUE(client.GetSockName(strOwn, nOwnPort));
    EXPECT_STREQ(strOwn, strPeer);
    EXPECT_EQ(nOwnPort, nPeerPort);

    // Both directions, in several sends, arrive whole and in order.
    const std::string strHello = "hello server";
    ASSERT_EQ(static_cast<int>(strHello.size()), client.Send(strHello.data(), static_cast<int>(strHello.size())));
    ASSERT_TRUE(PumpUntil([&] { return server.m_strReceived == strHello; }));
    // TCP keeps no message boundaries, so the number of read events is not fixed; only the joined
    // text is compared exactly.
    EXPECT_GE(server.Count('R'), 1);
    std::string strBig;
    // The repeating alphabet exposes lost or swapped pieces: the second send starts at index 1000,
    // and 1000 % 26 = 12, so it begins with 'm' and not 'a'.
    for (int i = 0; i < 3000; i++)
        strBig += static_cast<char>('a' + i % 26);
    ASSERT_EQ(1000, server.Send(strBig.data(), 1000));
    ASSERT_EQ(2000, server.Send(strBig.data() + 1000, 2000));
    // Waiting with >= lets surplus bytes end the wait too, and the exact comparison below then
    // catches them.
    ASSERT_TRUE(PumpUntil([&] { return client.m_strReceived.size() >= strBig.size(); }));
    EXPECT_EQ(strBig, client.m_strReceived);

    // The client closes: the server hears it with no error.
    client.Close();
    EXPECT_EQ(INVALID_SOCKET, client.m_hSocket);
    ASSERT_TRUE(PumpUntil([&] { return server.Count('X') > 0; }));
    EXPECT_EQ(0, server.LastError('X'));
    // The server object still holds its handle, since m_bCloseOnClose is false. strBig serves only
    // as a scratch buffer here.
    EXPECT_EQ(0, server.Receive(&strBig[0], 10)); // end of stream
}

TEST_F(AsyncSocketTest, ConnectByHostName)
{
    CRecordingSocket listener, client, server;
    ASSERT_NO_FATAL_FAILURE(ConnectPair(listener, client, server, "localhost"));
    const char szText[] = "by name";
    ASSERT_EQ(7, client.Send(szText, 7));
    ASSERT_TRUE(PumpUntil([&] { return server.m_strReceived == "by name"; }));
}

TEST_F(AsyncSocketTest, RefusedConnectIsReportedWithTheError)
{
    // A port that was just free: bind, note it, close.
    UINT nPort = 0;
    {
        // The probe's scope ends before the client connects, so nothing listens on the port any
        // more, while nPort outlives the block.
        CRecordingSocket probe;
        ASSERT_NO_FATAL_FAILURE(Listen(probe, nPort));
    }
    CRecordingSocket client;
    ASSERT_TRUE(client.Create());
    if (!client.Connect("127.0.0.1", nPort))
    {
        ASSERT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
    }
    // The refusal is delivered through OnConnect, with the reason as its error code.
    ASSERT_TRUE(PumpUntil([&] { return client.Count('C') > 0; }));
    EXPECT_EQ(WSAECONNREFUSED, client.LastError('C'));
}

TEST_F(AsyncSocketTest, BadAddressesFailWithInvalidArgument)
{
    CRecordingSocket sock;
    // Socket opens a handle without binding it, so Bind and Connect can each be tried alone on the
    // same object. The last error is checked right after each call, before another can replace it.
    ASSERT_TRUE(sock.Socket());
    EXPECT_FALSE(sock.Bind(0, "not.an.address.at.all"));
    EXPECT_EQ(WSAEINVAL, CAsyncSocket::GetLastError());
    EXPECT_FALSE(sock.Connect("", 80));
    EXPECT_EQ(WSAEINVAL, CAsyncSocket::GetLastError());
    // The .invalid top-level domain is reserved and does not resolve, so this exercises a failed
    // name lookup.
    EXPECT_FALSE(sock.Connect("no-such-host.invalid", 80));
    EXPECT_EQ(WSAEINVAL, CAsyncSocket::GetLastError());
    // A second socket on the same object is refused.
    EXPECT_FALSE(sock.Socket());

    // Create closes again what it opened when the bind fails.
    CRecordingSocket bad;
    EXPECT_FALSE(bad.Create(0, SOCK_STREAM, FW_SOCKET_ALL_EVENTS, "1.2.3.x"));
    EXPECT_EQ(INVALID_SOCKET, bad.m_hSocket);
}

TEST_F(AsyncSocketTest, BlockingModeWithoutNotifications)
{
    UINT nPort = 0;
    CRecordingSocket listener;
    ASSERT_NO_FATAL_FAILURE(Listen(listener, nPort));
    CRecordingSocket client;
    ASSERT_TRUE(client.Create());
    // Notifications must go off first: Winsock refuses to make a socket blocking while an event
    // selection is active on it.
    ASSERT_TRUE(client.AsyncSelect(0));
    DWORD dwNonBlocking = 0;
    ASSERT_TRUE(client.IOCtl(FIONBIO, &dwNonBlocking));
    // The system completes the handshake from the listener's backlog, so a blocking connect
    // returns even though Accept has not been called yet.
    ASSERT_TRUE(client.Connect("127.0.0.1", nPort)); // completes at once

    CRecordingSocket server;
    ASSERT_TRUE(PumpUntil([&] { return listener.Count('A') > 0; }));
    ASSERT_TRUE(listener.Accept(server));
    // The data must be sent before the client reads: both ends run on this thread, so a blocking
    // Receive with nothing on its way would hang the test.
    ASSERT_EQ(3, server.Send("abc", 3));
    char buf[8] = {};
    ASSERT_EQ(3, client.Receive(buf, sizeof(buf))); // blocks until there
    EXPECT_STREQ("abc", buf);
    PumpFor(100);
    EXPECT_TRUE(client.m_events.empty()); // no notification while switched off

    // Back to notifications for reading and closing only.
    ASSERT_TRUE(client.AsyncSelect(FD_READ | FD_CLOSE));
    // Selecting events made the client non-blocking again, and from here OnReceive does the
    // reading.
    ASSERT_EQ(2, server.Send("de", 2));
    ASSERT_TRUE(PumpUntil([&] { return client.m_strReceived == "de"; }));
    server.Close();
    ASSERT_TRUE(PumpUntil([&] { return client.Count('X') > 0; }));
    // FD_WRITE was not in the new selection, so no send notification may appear.
    EXPECT_EQ(0, client.Count('S'));
}

TEST_F(AsyncSocketTest, ClosedSocketGetsNoQueuedNotification)
{
    CRecordingSocket listener, client, server;
    ASSERT_NO_FATAL_FAILURE(ConnectPair(listener, client, server));
    server.m_bReadOnReceive = false;
    ASSERT_EQ(4, client.Send("ping", 4));
    // Give the read event time to be posted, then close before it is dispatched.
    Sleep(200);
    // Earlier events, such as a send notification, may already be recorded, so the test compares
    // counts instead of expecting an empty list. Sleep does not pump, so the read event is still
    // undelivered at this point.
    const size_t nBefore = server.m_events.size();
    server.Close();
    // A new socket on this thread may get the same handle value.
    CRecordingSocket other;
    // The mask includes FD_READ so that a stale read message, matched by handle value alone, would
    // show up in this socket's events.
    ASSERT_TRUE(other.Socket(SOCK_STREAM, FD_READ | FD_CLOSE));
    PumpFor(200);
    EXPECT_EQ(nBefore, server.m_events.size());
    EXPECT_TRUE(other.m_events.empty());
}

TEST_F(AsyncSocketTest, CloseFromInsideTheHandler)
{
    CRecordingSocket listener, client, server;
    ASSERT_NO_FATAL_FAILURE(ConnectPair(listener, client, server));
    server.m_bCloseOnClose = true;
    // With listener and client closed, the server is the thread's last socket, so its Close inside
    // OnClose also takes down the window whose message is being dispatched.
    listener.Close();
    client.Close();
    ASSERT_TRUE(PumpUntil([&] { return server.Count('X') > 0; }));
    EXPECT_EQ(INVALID_SOCKET, server.m_hSocket);
    // The thread's socket window went with its last socket; a new socket makes a new one.
    CRecordingSocket again, againClient, againServer;
    ASSERT_NO_FATAL_FAILURE(ConnectPair(again, againClient, againServer));
}

TEST_F(AsyncSocketTest, AttachDetachAndFromHandle)
{
    // Opened directly through Winsock, so the class knows nothing of the handle until Attach.
    const SOCKET hRaw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(INVALID_SOCKET, hRaw);
    EXPECT_EQ(nullptr, CAsyncSocket::FromHandle(hRaw));
    CRecordingSocket sock;
    ASSERT_TRUE(sock.Attach(hRaw, FD_READ | FD_CLOSE));
    EXPECT_EQ(&sock, CAsyncSocket::FromHandle(hRaw));
    CRecordingSocket other;
    EXPECT_FALSE(other.Attach(INVALID_SOCKET));
    EXPECT_FALSE(sock.Attach(hRaw)); // already holds one
    // Detach hands the handle back without closing it and drops the mapping, so FromHandle finds
    // nothing afterwards.
    EXPECT_EQ(hRaw, sock.Detach());
    EXPECT_EQ(INVALID_SOCKET, sock.m_hSocket);
    EXPECT_EQ(nullptr, CAsyncSocket::FromHandle(hRaw));
    // Still open: it can be attached again and closed by the object.
    ASSERT_TRUE(other.Attach(hRaw));
    int nType = 0;
    int nLength = sizeof(nType);
    // Reading an option back from the system shows that the handle survived Detach and is usable
    // through its second owner.
    ASSERT_TRUE(other.GetSockOpt(SO_TYPE, &nType, &nLength));
    EXPECT_EQ(SOCK_STREAM, nType);
    BOOL bNoDelay = TRUE;
    // TCP_NODELAY belongs to the TCP level, so the level is passed explicitly.
    EXPECT_TRUE(other.SetSockOpt(TCP_NODELAY, &bNoDelay, sizeof(bNoDelay), IPPROTO_TCP));
    other.Close();
    EXPECT_EQ(nullptr, CAsyncSocket::FromHandle(hRaw));
}

TEST_F(AsyncSocketTest, DatagramsOnLoopback)
{
    CRecordingSocket receiver, sender;
    ASSERT_TRUE(receiver.Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    // The handler must not consume the datagram: the test reads it with ReceiveFrom, which also
    // gives the sender's address and port.
    receiver.m_bReadOnReceive = false;
    CString strAddress;
    UINT nPort = 0;
    ASSERT_TRUE(receiver.GetSockName(strAddress, nPort));
    // Mask 0 asks for no notifications. Binding to a system-chosen port gives the sender an
    // address to compare with the one the receiver reports.
    ASSERT_TRUE(sender.Create(0, SOCK_DGRAM, 0, "127.0.0.1"));
    ASSERT_EQ(5, sender.SendTo("hello", 5, nPort, "127.0.0.1"));
    ASSERT_TRUE(PumpUntil([&] { return receiver.Count('R') > 0; }));
    char buf[16] = {};
    CString strFrom;
    UINT nFromPort = 0;
    ASSERT_EQ(5, receiver.ReceiveFrom(buf, sizeof(buf), strFrom, nFromPort));
    EXPECT_STREQ("hello", buf);
    EXPECT_STREQ("127.0.0.1", strFrom);
    CString strSender;
    UINT nSenderPort = 0;
    ASSERT_TRUE(sender.GetSockName(strSender, nSenderPort));
    EXPECT_EQ(nSenderPort, nFromPort);
}

TEST_F(AsyncSocketTest, NotificationsComeToTheOwningThread)
{
    CRecordingSocket listener;
    UINT nPort = 0;
    ASSERT_NO_FATAL_FAILURE(Listen(listener, nPort));

    // The worker writes these variables and the main thread reads them only after join, which is
    // what orders the accesses without a lock.
    DWORD dwWorkerThread = 0;
    DWORD dwHandlerThread = 0;
    std::string strWorkerGot;
    bool bWorkerConnected = false;
    std::thread worker(
        [&]
        {
            dwWorkerThread = GetCurrentThreadId();
            class CThreadSocket : public CRecordingSocket
            {
            public:
                // A local class cannot use the enclosing function's local variables, so the place
                // to store the thread id is passed in as a pointer.
                DWORD* m_pdwThread = nullptr;
                void OnReceive(int nErrorCode) override
                {
                    *m_pdwThread = GetCurrentThreadId();
                    CRecordingSocket::OnReceive(nErrorCode);
                }
            } sock;
            sock.m_pdwThread = &dwHandlerThread;
            if (!sock.Create())
                return;
            // The result is ignored because success or failure shows up in the 'C' event awaited
            // next.
            sock.Connect("127.0.0.1", nPort);
            bWorkerConnected = PumpUntil([&] { return sock.Count('C') > 0; }) && sock.LastError('C') == 0;
            // Six is the length of "thread". This pumps the worker's own message loop, the one its
            // socket's notifications go to.
            PumpUntil([&] { return sock.m_strReceived.size() >= 6; });
            strWorkerGot = sock.m_strReceived;
        });
    CRecordingSocket server;
    ASSERT_TRUE(PumpUntil([&] { return listener.Count('A') > 0; }));
    ASSERT_TRUE(listener.Accept(server));
    // The worker need not be ready yet: bytes that arrive early wait in its socket until it pumps
    // and reads.
    ASSERT_EQ(6, server.Send("thread", 6));
    worker.join();
    EXPECT_TRUE(bWorkerConnected);
    EXPECT_EQ("thread", strWorkerGot);
    // Together these two checks show that the handler ran on the thread that created the socket
    // and not on the one that sent the data.
    EXPECT_EQ(dwWorkerThread, dwHandlerThread);
    EXPECT_NE(GetCurrentThreadId(), dwHandlerThread);
    // The main thread's listener never saw the worker's events.
    EXPECT_EQ(0, listener.Count('R'));
}
