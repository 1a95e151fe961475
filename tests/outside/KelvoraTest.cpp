// The request library against the information-server simulator.
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "TimerSource.h"

#include <memory>
#include <thread>
#include <vector>

using namespace outsidetest;

namespace
{
// 'e'/1: title values of goods.
std::vector<char> TitleRequest(const std::vector<WORD>& goods, const std::vector<BYTE>& titles)
{
    // The goods count takes two bytes, low byte first, and so does each id after it. Goods {3}
    // with titles {6} give 65 01 01 00 03 00 01 06 in hex, 8 bytes in all.
    std::vector<char> r = {'e', 1, static_cast<char>(goods.size()), static_cast<char>(goods.size() >> 8)};
    for (WORD id : goods)
    {
        r.push_back(static_cast<char>(id));
        r.push_back(static_cast<char>(id >> 8));
    }
    // The title count is a single byte, unlike the goods count, so a list may hold at most 255
    // titles.
    r.push_back(static_cast<char>(titles.size()));
    for (BYTE t : titles)
        r.push_back(static_cast<char>(t));
    return r;
}

// 'e'/2: release nothing, register the goods.
std::vector<char> RegisterRequest(const std::vector<WORD>& goods)
{
    // The two zero bytes after the code are the count of goods to release; the count to register
    // follows. {7, 1, 200} becomes 65 02 00 00 03 00 07 00 01 00 C8 00.
    std::vector<char> r = {'e', 2, 0, 0, static_cast<char>(goods.size()), static_cast<char>(goods.size() >> 8)};
    for (WORD id : goods)
    {
        r.push_back(static_cast<char>(id));
        r.push_back(static_cast<char>(id >> 8));
    }
    return r;
}

// Reads four bytes, low byte first, at any alignment. Going through BYTE matters because a plain
// char of 0x80 or more may be negative, and its sign would spill into the higher bits. Bytes 22 03
// 00 00 give 0x322, which is 802.
DWORD ReadU32(const char* p)
{
    const BYTE* b = reinterpret_cast<const BYTE*>(p);
    return DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24);
}

// The two-byte counterpart of ReadU32, used for goods ids: C8 00 gives 200. The caller makes sure
// that two bytes are there.
WORD ReadU16(const char* p)
{
    const BYTE* b = reinterpret_cast<const BYTE*>(p);
    return WORD(b[0] | (b[1] << 8));
}

// A port on which nothing listens.
unsigned int DeadPort()
{
    // Winsock must be started before this runs; in the fixture's tests SetUp has done that.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in sa is still 0 here, so bind lets the system pick a free one and getsockname then
    // reads which it was.
    bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    int n = sizeof(sa);
    getsockname(s, reinterpret_cast<sockaddr*>(&sa), &n);
    // The socket never listened and is closed before the port is returned, so a connection attempt
    // there finds no server.
    closesocket(s);
    return ntohs(sa.sin_port);
}

// Each test gets a fresh fixture, with its own simulator and its own manager connected to nothing
// yet. Tests steer the server through sim.Control, send through SendSync or SendAsync, and may
// replace or reconfigure the manager.
class KelvoraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        // The simulator is started before its two ports are asked for and handed to the manager.
        sim.Start();
        manager = std::make_unique<CNetRequestManager>();
        manager->SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
        // The last directory of the path, zhang, becomes the user id, and tests look up
        // registrations under that name.
        manager->SetPath("C:\\Quovex\\CFG\\zhang\\", "C:\\Quovex\\CFG\\zhang\\Data\\Quovex.ini");
    }
    void TearDown() override
    {
        // The manager goes before WSACleanup, so that it shuts its connections down while Winsock
        // is still started.
        manager.reset();
        WSACleanup();
    }

    // Sends synchronously; the request buffer comes from the library's heap and
    // is freed at once, as every caller does.
    int SendSync(const std::vector<char>& request, char*& pReply, unsigned long& nLength, int nTimeout = 20,
                 CWnd* pNotify = nullptr)
    {
        // Sends in mode 1 and returns the library's result code. nTimeout is in seconds. The reply
        // stays in memory the library owns: tests read it through pReply after this returns and do
        // not free it.
        char* p = static_cast<char*>(NetMemAlloc(static_cast<unsigned long>(request.size()), 1));
        memcpy(p, request.data(), request.size());
        const int r =
            manager->SendReq(pNotify, p, static_cast<unsigned long>(request.size()), pReply, nLength, nTimeout, 1);
        NetMemFree(p);
        return r;
    }

    // Sends in mode 2. The return value only tells whether the request was accepted; the reply and
    // length given here are placeholders that are thrown away. The outcome comes later as
    // WM_NETREQ_RESULT to pWnd and is fetched with GetResult.
    int SendAsync(const std::vector<char>& request, CWnd* pWnd)
    {
        char* p = static_cast<char*>(NetMemAlloc(static_cast<unsigned long>(request.size()), 1));
        memcpy(p, request.data(), request.size());
        char* pReply = nullptr;
        unsigned long nLength = 0;
        const int r = manager->SendReq(pWnd, p, static_cast<unsigned long>(request.size()), pReply, nLength, 0, 2);
        NetMemFree(p);
        return r;
    }

    InfoSimulator sim;
    std::unique_ptr<CNetRequestManager> manager;
};
}

TEST_F(KelvoraTest, SynchronousRoundTripGivesTheServersReply)
{
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ASSERT_EQ(KELVORA_OK, SendSync(RegisterRequest({7, 1, 200}), pReply, nLength));
    ASSERT_NE(nullptr, pReply);
    // A 10-byte header and three records of 264 bytes make 802.
    ASSERT_EQ(10u + 3 * 264, nLength);
    EXPECT_EQ('e', pReply[0]);
    EXPECT_EQ(2, pReply[1]);
    // Bytes 4 to 7 of the reply hold its total length, header included, so the field equals
    // nLength itself.
    EXPECT_EQ(nLength, ReadU32(pReply + 4));
    // The records in the order registered, each with its goods id first.
    EXPECT_EQ(7, ReadU16(pReply + 10));
    EXPECT_EQ(1, ReadU16(pReply + 10 + 264));
    EXPECT_EQ(200, ReadU16(pReply + 10 + 528));
    // The documented zero bytes after the reply.
    for (int i = 0; i < 16; i++)
    {
        // These 16 bytes lie beyond nLength but still inside the reply's block, so callers may
        // read a little past the end and find zeros.
        EXPECT_EQ(0, pReply[nLength + i]) << i;
    }
    EXPECT_EQ(1, manager->IsConnected());
    // The server files the registration under the user of the request channel.
    EXPECT_EQ("OK 1 7 200", sim.Control("registered zhang"));
}

TEST_F(KelvoraTest, UserIdComesFromTheUserDirectory)
{
    // The id is the last part of the path, with or without a closing backslash, and an empty
    // directory gives an empty id. GetUserDir gives the text back unchanged, closing backslash
    // included.
    const struct
    {
        const char* pszDir;
        const char* pszUser;
    } cases[] = {{"C:\\Quovex\\CFG\\li4\\", "li4"}, {"C:\\Quovex\\CFG\\AnonymityGuest", "AnonymityGuest"}, {"", ""}};
    for (const auto& c : cases)
    {
        manager->SetPath(c.pszDir, "x.ini");
        EXPECT_STREQ(c.pszUser, static_cast<LPCTSTR>(manager->GetUserId())) << c.pszDir;
        EXPECT_STREQ(c.pszDir, static_cast<LPCTSTR>(manager->GetUserDir()));
    }
    // The path is changed before this test sends its first request, so the registration is filed
    // under li4 and not under the zhang of SetUp.
    manager->SetPath("C:\\Quovex\\CFG\\li4\\", "x.ini");
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ASSERT_EQ(KELVORA_OK, SendSync(RegisterRequest({9}), pReply, nLength));
    EXPECT_EQ("OK 9", sim.Control("registered li4"));
    EXPECT_EQ(sim.PushPort(), static_cast<int>(manager->GetServerPort2()));
}

TEST_F(KelvoraTest, RequestBufferMayBeFreedRightAfterSendInBothModes)
{
    TestWindow window;
    const std::vector<char> request = TitleRequest({3, 4, 5}, {6, 7, 246, 247});
    for (int nMode = 2; nMode >= 1; nMode--)
    {
        // The first request of a fresh manager waits for the connection: the copy matters most there.
        manager = std::make_unique<CNetRequestManager>();
        manager->SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
        char* p = static_cast<char*>(NetMemAlloc(static_cast<unsigned long>(request.size()), 1));
        memcpy(p, request.data(), request.size());
        char* pReply = nullptr;
        unsigned long nLength = 0;
        const int r = manager->SendReq(window.Wnd(), p, static_cast<unsigned long>(request.size()), pReply, nLength,
                                       nMode == 1 ? 20 : 0, nMode);
        // If the library still read from the caller's block, the server would receive CC bytes and
        // the comparison with sim.Control below would fail.
        memset(p, 0xCC, request.size());
        NetMemFree(p);
        // More traffic on the heap where the request was.
        void* pOther = NetMemAlloc(static_cast<unsigned long>(request.size()), 1);
        // A block of the same size may well land where the freed one was, so a late read there
        // would pick up DD bytes.
        memset(pOther, 0xDD, request.size());
        EXPECT_EQ(KELVORA_OK, r) << "mode " << nMode;
        if (nMode == 2)
        {
            // In mode 2 SendReq may return before the request has left. Waiting for the result
            // makes sure the server has seen it before it is asked for the last request; in mode 1
            // the reply is already there.
            ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) > 0; }, 5000));
        }
        EXPECT_EQ("OK " + Hex(request.data(), request.size()), sim.Control("last e 1")) << "mode " << nMode;
        NetMemFree(pOther);
    }
}

TEST_F(KelvoraTest, SynchronousTimeOutAndALateReplyIsDropped)
{
    // The delay of 1500 ms applies to one request only and outlasts the wait of 1 second, so that
    // reply comes after the caller has given up.
    sim.Control("on e 1 times=1 delay=1500 normal");
    char* pReply = nullptr;
    unsigned long nLength = 0;
    const ULONGLONG ullStart = GetTickCount64();
    EXPECT_EQ(KELVORA_TIMEOUT, SendSync(TitleRequest({3}, {6}), pReply, nLength, 1));
    const ULONGLONG ullElapsed = GetTickCount64() - ullStart;
    // The lower bound leaves some room for timer inaccuracy under 1000 ms. The upper one stays
    // below the 1500 ms of the delay, which shows that the time-out ended the wait and not the
    // reply.
    EXPECT_GE(ullElapsed, 900u);
    EXPECT_LT(ullElapsed, 1400u);
    EXPECT_EQ(nullptr, pReply);
    EXPECT_EQ(0u, nLength);
    // The next request gets its own reply, not the late one of goods 3.
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({4}, {6}), pReply, nLength, 5));
    // One record is a two-byte goods id and four bytes for each title: 10 + 2 + 4 = 16.
    ASSERT_EQ(10u + 2 + 4, nLength);
    EXPECT_EQ(4, ReadU16(pReply + 10));
    // The first send ended about 1000 ms after the start and its reply is due at 1500 ms. With 700
    // ms more it has certainly come in before goods 5 is requested, and it must not be taken for
    // that answer.
    Sleep(700);
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({5}, {6}), pReply, nLength, 5));
    EXPECT_EQ(5, ReadU16(pReply + 10));
}

TEST_F(KelvoraTest, ZeroTimeOutInSynchronousModeWaitsTheDefault)
{
    // The delay of 1200 ms tells a default wait apart from no wait at all: success is only
    // possible if zero seconds was not taken literally.
    sim.Control("on e 1 times=1 delay=1200 normal");
    char* pReply = nullptr;
    unsigned long nLength = 0;
    EXPECT_EQ(KELVORA_OK, SendSync(TitleRequest({3}, {6}), pReply, nLength, 0));
    EXPECT_EQ(3, ReadU16(pReply + 10));
}

TEST_F(KelvoraTest, ProgressMessagesReachTheNotifyWindow)
{
    std::vector<WORD> goods;
    // 400 goods with the 60 titles 5 to 64 make a reply of 10 + 400 * (2 + 60 * 4) = 96810 bytes,
    // large enough to be received in steps.
    for (WORD id = 1; id <= 400; id++)
        goods.push_back(id);
    std::vector<BYTE> titles;
    for (BYTE t = 5; t <= 64; t++)
        titles.push_back(t);
    sim.Control("on e 1 times=1 trickle=800 normal");
    TestWindow window;
    char* pReply = nullptr;
    unsigned long nLength = 0;
    // The test does not pump messages itself, so the progress recorded below was delivered to the
    // window from within this call.
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest(goods, titles), pReply, nLength, 20, window.Wnd()));
    std::vector<LPARAM> progress;
    for (const RecordedMessage& m : window.messages)
    {
        if (m.nMessage == WM_NETREQ_PROGRESS)
            progress.push_back(m.lParam);
    }
    // Three is the least that can show a start at 0, something in between and an end at 100.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(0, progress.front());
    EXPECT_EQ(100, progress.back());
    bool bBetween = false;
    for (size_t i = 1; i < progress.size(); i++)
    {
        // Equal neighbours are allowed; progress may stand still but not go back.
        EXPECT_GE(progress[i], progress[i - 1]);
        bBetween = bBetween || (progress[i] > 0 && progress[i] < 100);
    }
    EXPECT_TRUE(bBetween) << "no progress between 0 and 100";
    // Sent during the wait, not left in the queue: nothing more arrives.
    const size_t nBefore = window.messages.size();
    PumpFor(50);
    EXPECT_EQ(nBefore, window.messages.size());
}

TEST_F(KelvoraTest, OtherMessagesWaitWhileASynchronousRequestRuns)
{
    TestWindow window(true);
    // Lets the messages left from creating the window pass first, so that the paint count taken
    // below is a settled starting point.
    PumpFor(50);
    sim.Control("on e 1 times=1 delay=400 normal");
    // The message, the timer and the paint request are all set up before the send, so each has its
    // chance during the 400 ms the reply is delayed.
    PostMessage(window.Handle(), WM_USER + 50, 1, 2);
    SetTimer(window.Handle(), 7, 10, nullptr);
    InvalidateRect(window.Handle(), nullptr, TRUE);
    const int nPaintsBefore = window.nPaints;
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({3}, {6}), pReply, nLength, 5, window.Wnd()));
    // Painting went on; the posted message and the timer waited.
    EXPECT_GT(window.nPaints, nPaintsBefore);
    EXPECT_EQ(0, window.Count(WM_USER + 50));
    MSG msg;
    // PM_NOREMOVE only looks: the message is still queued rather than lost, and the pump that
    // follows then delivers it exactly once.
    EXPECT_TRUE(PeekMessage(&msg, window.Handle(), WM_USER + 50, WM_USER + 50, PM_NOREMOVE));
    PumpFor(100);
    EXPECT_EQ(1, window.Count(WM_USER + 50));
    KillTimer(window.Handle(), 7);
}

TEST_F(KelvoraTest, AsynchronousResultIsPostedAndFetchedWithBothForms)
{
    TestWindow window;
    // The casts pick the overload that copies into a caller's buffer. With nothing sent yet there
    // is no result, and that is reported before the null buffer could matter.
    EXPECT_EQ(KELVORA_NO_RESULT, manager->GetResult(window.Wnd(), static_cast<char*>(nullptr), 0u, 2));
    const ULONGLONG ullStart = GetTickCount64();
    // times=2 covers both asynchronous sends of this test, the one for goods 3 and the later one
    // for goods 4.
    sim.Control("on e 1 times=2 delay=300 normal");
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({3}, {6, 7}), window.Wnd()));
    // 200 ms is less than the reply's delay of 300 ms, so the send must have returned before any
    // reply could exist.
    EXPECT_LT(GetTickCount64() - ullStart, 200u) << "the asynchronous send waited";
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) == 1; }, 5000));
    const RecordedMessage& m = window.messages.back();
    // wParam is 1 and lParam carries the reply length, 10 + 2 + 2 * 4 = 20. m refers into
    // window.messages and is last used before the next pump, which can add messages there.
    EXPECT_EQ(1u, m.wParam);
    ASSERT_EQ(10 + 2 + 8, m.lParam);

    // The copy form: too small a buffer leaves the result waiting.
    std::vector<char> buffer(static_cast<size_t>(m.lParam));
    // 5 bytes cannot hold the 20 waiting. The call fails without using up the result, so the
    // caller can come back with a larger buffer.
    EXPECT_EQ(KELVORA_TOO_LONG, manager->GetResult(window.Wnd(), buffer.data(), static_cast<unsigned int>(5), 2));
    EXPECT_EQ(1, manager->GetWaitingResults(window.Wnd()));
    // As the pane calls it: its own buffer pointer and an unsigned capacity member.
    char* pPaneBuffer = buffer.data();
    unsigned int nPaneCapacity = static_cast<unsigned int>(buffer.size());
    // An unsigned int capacity selects the copying overload even though the pointer is a plain
    // variable; an unsigned long there, as further down, selects the one that hands out a pointer.
    // On success the return value is the reply length.
    ASSERT_EQ(m.lParam, manager->GetResult(window.Wnd(), pPaneBuffer, nPaneCapacity, 2));
    EXPECT_EQ('e', buffer[0]);
    EXPECT_EQ(1, buffer[1]);
    EXPECT_EQ(3, ReadU16(buffer.data() + 10));
    EXPECT_EQ(0, manager->GetWaitingResults(window.Wnd()));

    // The pointer form.
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({4}, {6, 7}), window.Wnd()));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) == 2; }, 5000));
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ASSERT_EQ(20, manager->GetResult(window.Wnd(), pReply, nLength, 2));
    ASSERT_NE(nullptr, pReply);
    EXPECT_EQ(20u, nLength);
    EXPECT_EQ(4, ReadU16(pReply + 10));
    EXPECT_EQ(KELVORA_NO_RESULT, manager->GetResult(window.Wnd(), pReply, nLength, 2));
    // When nothing is waiting the pointer form also clears pReply, so the address of the previous
    // reply does not linger in the caller's variable.
    EXPECT_EQ(nullptr, pReply);
    // GetResult serves asynchronous results only: mode 1 is refused, whatever the buffer.
    EXPECT_EQ(KELVORA_BAD_ARGUMENT, manager->GetResult(window.Wnd(), buffer.data(), static_cast<unsigned int>(99), 1));
}

// A window gets its results in the order of its requests, even when a later
// reply overtakes an earlier one (the window cannot tell them apart otherwise);
// another window is not held back by it.
TEST_F(KelvoraTest, RepliesInAnotherOrderReachTheWindowInTheOrderOfItsRequests)
{
    TestWindow window;
    TestWindow other;
    // Only the first request, goods 3, is delayed; those for goods 4, 7 and 5 are answered without
    // delay and overtake it.
    sim.Control("on e 1 times=1 delay=400 normal");
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({3}, {6}), window.Wnd()));
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({4}, {6}), window.Wnd()));
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({7}, {6}), other.Wnd()));
    // A synchronous request meanwhile is answered at once.
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({5}, {6}), pReply, nLength, 5));
    EXPECT_EQ(5, ReadU16(pReply + 10));
    // The other window's reply is there while the first request still waits.
    ASSERT_TRUE(PumpUntil([&] { return other.Count(WM_NETREQ_RESULT) == 1; }, 5000));
    EXPECT_EQ(0, window.Count(WM_NETREQ_RESULT));
    // A reply held back for its turn does not count as waiting, so the window is not told of goods
    // 4 before goods 3.
    EXPECT_EQ(0, manager->GetWaitingResults(window.Wnd()));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) == 2; }, 5000));
    char buffer[64];
    // Each fetch takes the oldest result of the given window and removes it: goods 3, then goods
    // 4. The length is 10 + 2 + 4 = 16.
    ASSERT_EQ(16, manager->GetResult(window.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));
    EXPECT_EQ(3, ReadU16(buffer + 10));
    ASSERT_EQ(16, manager->GetResult(window.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));
    EXPECT_EQ(4, ReadU16(buffer + 10));
    ASSERT_EQ(16, manager->GetResult(other.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));
    EXPECT_EQ(7, ReadU16(buffer + 10));
}

// A lost result keeps its place too: the reply after it waits for it.
TEST_F(KelvoraTest, ALostResultKeepsItsPlaceAmongTheWindowsResults)
{
    TestWindow window;
    sim.Control("on e 1 times=1 delay=300 lost");
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({3}, {6}), window.Wnd()));
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({4}, {6}), window.Wnd()));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) == 2; }, 5000));
    std::vector<LPARAM> lengths;
    for (const RecordedMessage& m : window.messages)
        if (m.nMessage == WM_NETREQ_RESULT)
            lengths.push_back(m.lParam);
    EXPECT_EQ((std::vector<LPARAM>{0, 16}), lengths); // the lost result first
    char buffer[64];
    // Fetching the lost entry uses it up like any other result, which is why the next call reaches
    // goods 4.
    EXPECT_EQ(KELVORA_LOST, manager->GetResult(window.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));
    ASSERT_EQ(16, manager->GetResult(window.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));
    EXPECT_EQ(4, ReadU16(buffer + 10));
}

TEST_F(KelvoraTest, LostPacketGivesMinusFour)
{
    // The column holds what a synchronous caller gets. Only a request that is never answered ends
    // in a time-out; a broken reply or a closed connection is reported as lost.
    const struct
    {
        const char* pszRule;
        int nSyncResult;
    } cases[] = {
        {"lost", KELVORA_LOST},
        {"close", KELVORA_LOST},
        {"reply 65010000FF0000000000", KELVORA_LOST},     // total length 255 > 10 bytes received
        {"reply 650100000400000000000000", KELVORA_LOST}, // total length 4 < 10
        {"reply 6501", KELVORA_LOST},                     // no header
        {"drop", KELVORA_TIMEOUT},
    };
    // One second for asynchronous replies, which is the period of 1000 ms checked on the timer
    // source below.
    manager->m_nAsyncWait = 1;
    // The time-outs are asked of the timer source and waited a fifth of that
    // (SynchronousTimeOutAndALateReplyIsDropped waits them in real time).
    CScaledTimerSource timer(5);
    // The scope is declared after the timer it points to, so it ends first.
    CTimerSourceScope timerScope(&timer);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszRule);
        TestWindow window;
        // Clears what an earlier case may have left. The new rule then covers two requests, the
        // asynchronous and the synchronous one, and the third, for goods 4, is answered normally.
        sim.Control("clear-rules");
        sim.Control(std::string("on e 1 times=2 ") + c.pszRule);
        ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({3}, {6}), window.Wnd()));
        // The library asks for the full 1000 ms, though the scaled source lets it pass in about
        // 200 ms.
        EXPECT_EQ(1000u, timer.LastPeriod(KELVORA_TIMER_REPLY));
        ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) == 1; }, 5000));
        for (const RecordedMessage& m : window.messages)
        {
            if (m.nMessage == WM_NETREQ_RESULT)
            {
                EXPECT_EQ(1u, m.wParam);
                EXPECT_EQ(0, m.lParam);
            }
        }
        char buffer[64];
        // An asynchronous request reports every one of these cases as lost, including the one
        // without an answer, where the synchronous call gives KELVORA_TIMEOUT.
        EXPECT_EQ(KELVORA_LOST, manager->GetResult(window.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));
        char* pReply = nullptr;
        unsigned long nLength = 0;
        EXPECT_EQ(c.nSyncResult, SendSync(TitleRequest({3}, {6}), pReply, nLength, 1));
        EXPECT_EQ(1000u, timer.LastPeriod(KELVORA_TIMER_REPLY));
        EXPECT_EQ(nullptr, pReply);
        // The manager goes on.
        ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({4}, {6}), pReply, nLength, 5));
        EXPECT_EQ(4, ReadU16(pReply + 10));
    }
}

TEST_F(KelvoraTest, MalformedFramesAreRefusedAndTheLinkRecovers)
{
    const struct
    {
        const char* pszName;
        const char* pszRule;
    } cases[] = {
        {"bad magic", "raw 585882020100000010000000650100001000000000000000"},
        {"length beyond the limit", "raw 514C820201000000FFFFFF7F6501"},
        {"truncated frame", "rawclose 514C82020100000064000000650100006400"},
        {"header cut short", "rawclose 514C8202010000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        sim.Control("clear-rules");
        sim.Control(std::string("on e 1 times=1 ") + c.pszRule);
        char* pReply = nullptr;
        unsigned long nLength = 0;
        // The result is lost and not a time-out although 5 seconds were allowed: a bad frame ends
        // the wait itself. The rule is then used up, and the same manager must get goods 4
        // through.
        EXPECT_EQ(KELVORA_LOST, SendSync(TitleRequest({3}, {6}), pReply, nLength, 5));
        EXPECT_EQ(nullptr, pReply);
        ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({4}, {6}), pReply, nLength, 5));
        EXPECT_EQ(4, ReadU16(pReply + 10));
    }
}

// The connection (by its id in the simulator's log) a line of the log names.
static std::string ConnectionOf(const std::string& strLog, const std::string& strPrefix)
{
    // rfind takes the latest line with the prefix, and an empty string means there is none. The id
    // is the text between "conn=" and the next space, so "REPLY conn=12 x" would give 12; without
    // a space it runs to the end of the log.
    const size_t nAt = strLog.rfind(strPrefix);
    if (nAt == std::string::npos)
        return std::string();
    const size_t nConn = strLog.find("conn=", nAt);
    const size_t nEnd = strLog.find(' ', nConn);
    return strLog.substr(nConn + 5, nEnd - nConn - 5);
}

TEST_F(KelvoraTest, ReplyThatStopsHalfWayResetsTheConnection)
{
    // A reply header announcing 1 MiB, 100 bytes of it, then nothing more on
    // that connection.
    sim.Control("on e 1 times=1 stall 1048576 100");
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ULONGLONG ullStart = GetTickCount64();
    EXPECT_EQ(KELVORA_TIMEOUT, SendSync(TitleRequest({3}, {6}), pReply, nLength, 1));
    // The limit of one second holds for the whole reply; the 100 bytes that did arrive do not
    // start it afresh.
    EXPECT_LT(GetTickCount64() - ullStart, 1600u);
    EXPECT_EQ(nullptr, pReply);
    // The server answers normally again: the next request is answered at
    // once, on a new connection.
    ullStart = GetTickCount64();
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({4}, {6}), pReply, nLength, 5));
    EXPECT_LT(GetTickCount64() - ullStart, 1000u);
    ASSERT_EQ(10u + 2 + 4, nLength);
    EXPECT_EQ(4, ReadU16(pReply + 10));
    const std::string strLog = sim.Log();
    const std::string strStalled = ConnectionOf(strLog, "STALL ");
    // An empty id would differ from any real one and let the comparison below pass without proving
    // anything.
    ASSERT_FALSE(strStalled.empty());
    // The latest REPLY line is that of goods 4, so its connection is a different one from the
    // stalled connection.
    EXPECT_NE(strStalled, ConnectionOf(strLog, "REPLY "));
    ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({5}, {6}), pReply, nLength, 5));
    EXPECT_EQ(5, ReadU16(pReply + 10));
}

TEST_F(KelvoraTest, NoServerGivesNotSentAndAStatusText)
{
    manager->SetServerPara("127.0.0.1", DeadPort(), 0);
    TestWindow window;
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ULONGLONG ullStart = GetTickCount64();
    EXPECT_EQ(KELVORA_NOT_SENT, SendSync(TitleRequest({3}, {6}), pReply, nLength, 5));
    const ULONGLONG ullOneTry = GetTickCount64() - ullStart;
    // The single attempt fails well before the 5 seconds allowed for the reply.
    EXPECT_LT(ullOneTry, 2000u);

    // The same failure looks different here: the send is accepted, and the window learns of it
    // through a status text and a result that GetResult reports as lost.
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({3}, {6}), window.Wnd()));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_NETREQ_RESULT) == 1; }, 5000));
    bool bFailedText = false;
    for (const RecordedMessage& m : window.messages)
    {
        // The status text travels as a pointer in wParam and is read only after pumping, so it has
        // to outlive its message. strcmp compares bytes, so this file and the library need the
        // same encoding for the text.
        if (m.nMessage == WM_NETREQ_STATUS && m.wParam != 0)
            bFailedText = bFailedText || strcmp(reinterpret_cast<const char*>(m.wParam), "连接服务器失败") == 0;
    }
    EXPECT_TRUE(bFailedText);
    char buffer[16];
    EXPECT_EQ(KELVORA_LOST, manager->GetResult(window.Wnd(), buffer, static_cast<unsigned int>(sizeof(buffer)), 2));

    // More attempts take longer (a pause between attempts).
    manager->m_nConnectTries = 3;
    ullStart = GetTickCount64();
    EXPECT_EQ(KELVORA_NOT_SENT, SendSync(TitleRequest({3}, {6}), pReply, nLength, 5));
    // Three attempts have two pauses between them, and these account for the longer time.
    EXPECT_GE(GetTickCount64() - ullStart, 550u);

    // Without a server at all nothing is tried.
    CNetRequestManager empty;
    // Two bytes are long enough to pass the argument check, since BadArgumentsAreRefused sees only
    // a length of 1 turned down. The result is therefore about the missing server.
    EXPECT_EQ(KELVORA_NOT_SENT, empty.SendReq(nullptr, buffer, 2, pReply, nLength, 1, 1));
}

TEST_F(KelvoraTest, BadArgumentsAreRefused)
{
    TestWindow window;
    char request[4] = {'e', 1, 0, 0};
    char* pReply = nullptr;
    unsigned long nLength = 0;
    // Each call has one thing wrong: no request, a length of 1, an unknown mode 3, an asynchronous
    // send without a window to post to, and a fetch without a window.
    EXPECT_EQ(KELVORA_BAD_ARGUMENT, manager->SendReq(nullptr, nullptr, 4, pReply, nLength, 1, 1));
    EXPECT_EQ(KELVORA_BAD_ARGUMENT, manager->SendReq(nullptr, request, 1, pReply, nLength, 1, 1));
    EXPECT_EQ(KELVORA_BAD_ARGUMENT, manager->SendReq(window.Wnd(), request, 4, pReply, nLength, 1, 3));
    EXPECT_EQ(KELVORA_BAD_ARGUMENT, manager->SendReq(nullptr, request, 4, pReply, nLength, 0, 2));
    EXPECT_EQ(KELVORA_BAD_ARGUMENT, manager->GetResult(nullptr, pReply, nLength, 2));
}

TEST_F(KelvoraTest, SynchronousRepliesStayValidForTheNextRequests)
{
    char* pFirst = nullptr;
    unsigned long nFirst = 0;
    ASSERT_EQ(KELVORA_OK, SendSync(RegisterRequest({11, 12}), pFirst, nFirst));
    // Copied with its length, because the reply contains zero bytes that would end a plain C
    // string.
    const std::string strCopy(pFirst, nFirst);
    // Starting at 1 counts the first reply in: if the constant were 4, three more requests would
    // follow and the first would be the oldest still kept. One more round would go beyond what is
    // promised.
    for (int i = 1; i < KELVORA_KEPT_REPLIES; i++)
    {
        char* pReply = nullptr;
        unsigned long nLength = 0;
        ASSERT_EQ(KELVORA_OK, SendSync(TitleRequest({static_cast<WORD>(20 + i)}, {6}), pReply, nLength));
        EXPECT_NE(pFirst, pReply);
    }
    EXPECT_EQ(strCopy, std::string(pFirst, nFirst));
}

TEST_F(KelvoraTest, DeletingTheManagerWithdrawsItsAnnouncements)
{
    TestWindow window;
    ASSERT_EQ(KELVORA_OK, SendAsync(TitleRequest({3}, {6}), window.Wnd()));
    MSG msg;
    const ULONGLONG ullEnd = GetTickCount64() + 5000;
    // Peeks and sleeps instead of pumping, because the announcement has to stay in the queue for
    // the deletion to withdraw it.
    while (!PeekMessage(&msg, window.Handle(), WM_NETREQ_RESULT, WM_NETREQ_RESULT, PM_NOREMOVE) &&
           GetTickCount64() < ullEnd)
        Sleep(10);
    ASSERT_TRUE(PeekMessage(&msg, window.Handle(), WM_NETREQ_RESULT, WM_NETREQ_RESULT, PM_NOREMOVE));
    // The global is pointed at this manager so the test can see the destructor set it back to
    // null.
    GpKelvora = manager.get();
    manager.reset();
    EXPECT_EQ(nullptr, GpKelvora);
    EXPECT_FALSE(PeekMessage(&msg, window.Handle(), WM_NETREQ_RESULT, WM_NETREQ_RESULT, PM_NOREMOVE));
}

TEST(KelvoraMemoryTest, BlocksComeZeroFilledFromThePrivateHeap)
{
    ASSERT_NE(nullptr, hKelvoraMemory);
    const unsigned long sizes[] = {0, 1, 100, 70000};
    for (unsigned long nSize : sizes)
    {
        char* p = static_cast<char*>(NetMemAlloc(nSize, 1));
        ASSERT_NE(nullptr, p) << nSize;
        // A size of 0 still gives a real block of at least one byte. HeapSize is asked on the
        // private heap, where the block must therefore live.
        EXPECT_GE(HeapSize(hKelvoraMemory, 0, p), static_cast<SIZE_T>(nSize == 0 ? 1 : nSize));
        for (unsigned long i = 0; i < nSize; i++)
        {
            ASSERT_EQ(0, p[i]) << nSize << " at " << i;
        }
        NetMemFree(p);
    }
    // The login library takes blocks from the heap itself and frees them either way.
    void* p = HeapAlloc(hKelvoraMemory, HEAP_ZERO_MEMORY, 32);
    ASSERT_NE(nullptr, p);
    NetMemFree(p);
    NetMemFree(nullptr);
}

TEST(KelvoraVersionTest, VersionTextIsShort)
{
    CNetRequestManager manager;
    char szVersion[32];
    // Filled with x so that a missing terminator shows: strnlen would then return 32 and fail the
    // limit of 15. Fifteen characters and the terminator fit a 16-byte buffer.
    memset(szVersion, 'x', sizeof(szVersion));
    manager.GetVersion(szVersion);
    const size_t n = strnlen(szVersion, sizeof(szVersion));
    EXPECT_GT(n, 0u);
    EXPECT_LE(n, 15u);
    ASSERT_NE(nullptr, manager.m_pDravenko);
    manager.m_pDravenko->GetVersion(szVersion);
    EXPECT_GT(strlen(szVersion), 0u);
    // A new manager tries to connect once; NoServerGivesNotSentAndAStatusText raises this to 3.
    EXPECT_EQ(1, manager.m_nConnectTries);
}

TEST(KelvoraSilentServerTest, DeletingTheManagerDoesNotWaitForTheServer)
{
    // A server that welcomes the request channel and then says nothing, never closing.
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    // Listening starts before the thread does, so the manager can connect even if accept has not
    // been reached yet.
    listen(listener, 1);
    int n = sizeof(sa);
    getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &n);
    SOCKET peer = INVALID_SOCKET;
    std::thread server(
        [&]
        {
            // peer is written by this thread and read by the test only after join, so it needs no
            // lock.
            peer = accept(listener, nullptr, nullptr);
            char hello[12 + 4 + 32];
            // MSG_WAITALL holds recv until all 48 bytes of the greeting are in, so the welcome is
            // not sent on half a greeting.
            recv(peer, hello, sizeof(hello), MSG_WAITALL);
            const char welcome[12] = {'Q', 'L', static_cast<char>(0x81), 0, 0, 0, 0, 0, 0, 0, 0, 0};
            send(peer, welcome, sizeof(welcome), 0);
        });
    auto manager = std::make_unique<CNetRequestManager>();
    manager->SetServerPara("127.0.0.1", ntohs(sa.sin_port), 0);
    char request[] = {'e', 1, 0, 0, 0};
    char* pReply = nullptr;
    unsigned long nLength = 0;
    // A time-out rather than KELVORA_NOT_SENT: the channel was welcomed, and only the reply is
    // missing.
    EXPECT_EQ(KELVORA_TIMEOUT, manager->SendReq(nullptr, request, sizeof(request), pReply, nLength, 1, 1));
    server.join();
    const ULONGLONG ullStart = GetTickCount64();
    manager.reset();
    // peer is still open at this point and is closed only afterwards, so the deletion cannot have
    // been helped along by the server hanging up.
    EXPECT_LT(GetTickCount64() - ullStart, 1000u);
    closesocket(peer);
    closesocket(listener);
    WSACleanup();
}
