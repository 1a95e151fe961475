// The receive library against the information-server simulator.
#include "JxHollivar.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "TimerSource.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

using namespace outsidetest;

namespace
{
// One delivered packet as the window handler saw it: both message parameters as posted, and a copy
// of the bytes, since the receiver's own buffer is gone or reused soon after the message.
struct ReceivedPacket
{
    WPARAM wParam;
    LPARAM lParam;
    std::vector<BYTE> bytes; // header and body as GetData gave them
};

// Put together byte by byte, so the value is little-endian and p needs no alignment. Each byte is
// widened to DWORD before its shift, so a top byte of 0x80 or more does not run into a sign bit.
// 64 00 00 00 gives 100.
DWORD ReadU32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

WORD ReadU16(const BYTE* p)
{
    return WORD(p[0] | (p[1] << 8));
}

// Body sizes of the class-10 record types that the generator sends.
int RecordSize(BYTE type)
{
    // The sizes leave out the type byte in front of each record; WalkQuotePacket adds it. An
    // unlisted type gives -1, because without a size the start of the next record can't be found.
    switch (type)
    {
    case 13:
        return 94;
    case 39:
    case 40:
        return 12;
    case 80:
    case 81:
        return 8;
    default:
        break;
    }
    const BYTE fourBytes[] = {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 14, 15, 16, 17, 18, 19,
                              20, 21, 22, 23, 24, 25, 28, 53, 54, 55, 56, 57, 58, 59, 60};
    for (BYTE t : fourBytes)
    {
        if (t == type)
            return 4;
    }
    return -1;
}

// Walks a class-10 packet; the record types, or an empty list when the walk
// does not end exactly at the end offset.
std::vector<BYTE> WalkQuotePacket(const std::vector<BYTE>& packet)
{
    std::vector<BYTE> types;
    // The body starts after the 10-byte header, whose bytes 4 to 7 hold the body length. The body
    // opens with the end offset (2 bytes), the class 10 (1 byte) and the goods number (2 bytes),
    // so records begin at offset 5.
    const BYTE* body = packet.data() + 10;
    const DWORD dwBody = ReadU32(packet.data() + 4);
    const WORD wEnd = ReadU16(body);
    // An end offset within the body keeps each type byte read below inside the packet, as p stays
    // under wEnd.
    if (dwBody < 5 || wEnd > dwBody || body[2] != 10)
        return {};
    DWORD p = 5;
    // A body with a single type 13 record goes from 5 to 5 + 1 + 94 = 100, so its end offset must
    // be 100.
    while (p < wEnd)
    {
        const int n = RecordSize(body[p]);
        if (n < 0)
            return {};
        types.push_back(body[p]);
        p += 1 + n;
    }
    // A last record that runs past the end offset leaves p beyond wEnd and fails the walk. A
    // packet without records also gives an empty list, so callers can't tell it from a broken one.
    return p == wEnd ? types : std::vector<BYTE>();
}

// Fixture that runs a receiver against a simulator of its own and records what the window is sent.
// The parameter is the delivery mode. Messages reach the handler while a test pumps, so the tests
// wait with PumpUntil and PumpFor, then look at packets, events and the counters.
class HollivarTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        receiver = NewReceiver();
        Attach(window);
    }

    // A receive manager that delivers as the test's parameter says.
    static std::unique_ptr<CJxHollivar> NewReceiver()
    {
        // The mode is set on the new object, before any test gives it parameters or starts it.
        auto p = std::make_unique<CJxHollivar>();
        p->m_nDeliveryMode = GetParam();
        return p;
    }
    void TearDown() override
    {
        // The receiver goes first, while Winsock, the window and the simulator still exist;
        // WSACleanup then balances the WSAStartup of SetUp.
        receiver.reset();
        WSACleanup();
    }

    // The window takes packets and events as the main frame does.
    void Attach(TestWindow& w)
    {
        // The lambda holds the fixture, not the receiver, so it uses whichever receiver is current
        // when a message comes. Tests can replace the receiver without attaching the window again.
        w.handler = [this](UINT nMessage, WPARAM wParam, LPARAM lParam)
        {
            if (nMessage == WM_RECV_SOCKET)
            {
                // The whole wParam is passed on: the low byte is the event, and the bits above it
                // let NetRecvData tell a current run from an old one.
                socketResults.push_back(
                    receiver->NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam)));
                // Recorded whatever NetRecvData answered. Event 2 with detail 1 would become 201;
                // the packing needs details from 0 to 99.
                events.push_back(static_cast<int>(wParam & 0xFF) * 100 + static_cast<int>(lParam));
            }
            else if (nMessage == WM_RECV_DATA)
            {
                // With fetch off the packet is only noted and GetData is not called, so its slot
                // stays taken. Only wParam is kept, as it carries the slot.
                if (!fetch)
                {
                    pending.push_back(wParam);
                    return;
                }
                Take(wParam, lParam);
            }
        };
    }

    void Take(WPARAM wParam, LPARAM lParam)
    {
        // Bits 16 to 23 of wParam are the slot and the low byte is the class: 0x0005000B means
        // class 11 in slot 5.
        const BYTE* p = reinterpret_cast<const BYTE*>(receiver->GetData(static_cast<unsigned char>(wParam >> 16)));
        if (p == nullptr)
        {
            // Counted rather than asserted here; tests that expect each announced packet to be
            // there check for zero at their end.
            nullFetches++;
            return;
        }
        ReceivedPacket packet{wParam, lParam, {}};
        // Copied at once, header and body: a length field of 5 gives 15 bytes. The pointer must
        // not be kept, as the next GetData may end the packet's life.
        packet.bytes.assign(p, p + 10 + ReadU32(p + 4));
        packets.push_back(packet);
    }

    // Gives the receiver its address, login and times in milliseconds, then its window, then
    // starts it. StartNetReceive fails without the first two. A failed ASSERT leaves only this
    // helper, not the calling test, which then notices in WaitConnected.
    void StartReceiver(const char* pszUser = "zhang", const char* pszPassword = "pw", int nIdle = 60000,
                       int nRetry = 200, HWND hWnd = NULL)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<char> block = LoginBlock(pszUser, pszPassword);
        ASSERT_EQ(1, receiver->SetNetPara(address, sim.PushPort(), block.data(), nIdle, 1, nRetry));
        ASSERT_EQ(1, receiver->InitReceive(hWnd != NULL ? hWnd : window.Handle()));
        ASSERT_EQ(1, receiver->StartNetReceive());
    }

    bool WaitConnected(int nSessions = 1)
    {
        // Both ends are asked: the simulator must count nSessions push connections, and the
        // receiver must have handled its own event.
        const bool bServer = sim.WaitForAnswer("pushers *", "OK " + std::to_string(nSessions), 5000);
        // The state is set before the connected event is posted: wait for both.
        return bServer &&
               PumpUntil(
                   [&] { return receiver->m_nConnectState == 1 && receiver->m_nLastEvent == HOLLIVAR_EVENT_CONNECTED; },
                   5000);
    }

    bool WaitPackets(size_t n, int nTimeoutMs = 5000)
    {
        // Counts all packets since the test began, as the list is never cleared. To wait for new
        // ones, callers add to the current size.
        return PumpUntil([&] { return packets.size() >= n; }, nTimeoutMs);
    }

    int CountEvents(int nEvent) const
    {
        int n = 0;
        // Dividing by 100 drops the detail, so first connections and reconnections count as the
        // same event.
        for (int e : events)
            n += e / 100 == nEvent ? 1 : 0;
        return n;
    }

    // Declared in this order so that the receiver is destroyed before the window and the simulator
    // it uses.
    InfoSimulator sim;
    TestWindow window;
    std::unique_ptr<CJxHollivar> receiver;
    std::vector<ReceivedPacket> packets;
    // The wParam of packets announced while fetch was off, in order of arrival.
    std::vector<WPARAM> pending;
    std::vector<long> socketResults;
    std::vector<int> events; // event * 100 + detail
    bool fetch = true;
    int nullFetches = 0;
};
}

TEST_P(HollivarTest, PacketsOfTheThreeClassesArriveInOrderWithTheirSlots)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ(1, CountEvents(HOLLIVAR_EVENT_CONNECTED));
    EXPECT_EQ(HOLLIVAR_EVENT_CONNECTED, receiver->m_nLastEvent);

    const std::string strNotice = Hex("通知", 4) + "00";
    // The arguments are user, class, type and body in hex. The number in the answer is how many
    // connections were sent to: 1 for zhang or *, 0 for an unknown user.
    EXPECT_EQ("OK 1", sim.Control("push-body zhang 11 6 " + strNotice));
    EXPECT_EQ("OK 1", sim.Control("push-body zhang 12 1 0102030405"));
    EXPECT_EQ("OK 1", sim.Control("push-goods zhang 5 2"));
    EXPECT_EQ("OK 1", sim.Control("push-body * 11 14 000A0009000800"));
    EXPECT_EQ("OK 0", sim.Control("push-body nobody 11 6 00"));
    // Five packets: one for each of the two bodies, two from push-goods and one from the push to
    // *. The one for nobody goes nowhere.
    ASSERT_TRUE(WaitPackets(5));

    const struct
    {
        BYTE byClass;
        BYTE byType;
    } expected[] = {{11, 6}, {12, 1}, {10, 0}, {10, 0}, {11, 14}};
    std::set<int> slots;
    for (size_t i = 0; i < 5; i++)
    {
        SCOPED_TRACE(i);
        const ReceivedPacket& p = packets[i];
        // The class and type in the message and header must agree with what was pushed, at the
        // same position, which also proves the order.
        EXPECT_EQ(expected[i].byClass, p.wParam & 0xFF);
        EXPECT_EQ(0u, (p.wParam >> 8) & 0xFF);
        EXPECT_EQ(0u, p.wParam >> 24);
        EXPECT_EQ(0, p.lParam);
        EXPECT_EQ(expected[i].byClass, p.bytes[0]);
        EXPECT_EQ(expected[i].byType, p.bytes[1]);
        slots.insert(static_cast<int>((p.wParam >> 16) & 0xFF));
    }
    EXPECT_EQ(5u, slots.size()) << "each waiting packet has a slot of its own";
    EXPECT_EQ(strNotice, Hex(packets[0].bytes.data() + 10, packets[0].bytes.size() - 10));
    EXPECT_EQ("0102030405", Hex(packets[1].bytes.data() + 10, 5));
    for (size_t i = 2; i < 4; i++)
    {
        const std::vector<BYTE> types = WalkQuotePacket(packets[i].bytes);
        ASSERT_FALSE(types.empty()) << "quote packet " << i << " does not walk to its end offset";
        EXPECT_EQ(13, types.front());
        // Offset 13 is the 10-byte header plus 3, where the quote body holds its goods number;
        // push-goods asked for goods 5.
        EXPECT_EQ(5, ReadU16(packets[i].bytes.data() + 13));
    }
    // The full tick's trailing counter moves on with each packet.
    EXPECT_EQ(ReadU16(packets[2].bytes.data() + 10 + 6 + 92) + 1, ReadU16(packets[3].bytes.data() + 10 + 6 + 92));
    EXPECT_EQ(5u, receiver->m_dwPackets);
    EXPECT_EQ(0, nullFetches);
}

TEST_P(HollivarTest, PauseHoldsPacketsBackAndResumeReleasesThemInOrder)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    receiver->PauseNetReceive();
    // Two pauses need two resumes: after the first resume below, the packets must still be held.
    receiver->PauseNetReceive();
    // The first body byte is the number of the packet, so the loop after the release can check the
    // order.
    for (int i = 1; i <= 3; i++)
        sim.Control("push-body zhang 11 6 0" + std::to_string(i) + "00");
    PumpFor(500);
    EXPECT_TRUE(packets.empty());
    receiver->ResumeNetReceive();
    PumpFor(300);
    EXPECT_TRUE(packets.empty()) << "pauses nest";
    receiver->ResumeNetReceive();
    ASSERT_TRUE(WaitPackets(3));
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(i + 1, packets[i].bytes[10]);
    }
    // A resume too many does no harm and delivery goes on.
    receiver->ResumeNetReceive();
    sim.Control("push-body zhang 11 6 0400");
    ASSERT_TRUE(WaitPackets(4));
}

TEST_P(HollivarTest, StopAndFreeThenInitAndStartAgain)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    sim.Control("push-body zhang 12 1 AA00");
    ASSERT_TRUE(WaitPackets(1));
    // The cast keeps the low 8 bits of the shifted wParam, which are the slot.
    const unsigned char bySlot = static_cast<unsigned char>(packets[0].wParam >> 16);
    // Posted one by one, a packet lives until the next GetData; in a batch, while its message is handled.
    if (GetParam() == HOLLIVAR_DELIVER_POST)
    {
        EXPECT_NE(nullptr, receiver->GetData(bySlot));
    }
    else
    {
        EXPECT_EQ(nullptr, receiver->GetData(bySlot));
    }

    EXPECT_EQ(1, receiver->StopNetReceive());
    EXPECT_EQ(0, receiver->m_nConnectState);
    EXPECT_EQ(1, receiver->FreeReceive());
    EXPECT_EQ(nullptr, receiver->GetData(bySlot));
    // Waits until the simulator has dropped the old session, so that the single session
    // WaitConnected asks for later can only be the new one.
    ASSERT_TRUE(sim.WaitForAnswer("pushers *", "OK 0", 5000));
    EXPECT_EQ(0, receiver->StartNetReceive()) << "no window after FreeReceive";

    TestWindow second;
    Attach(second);
    ASSERT_EQ(1, receiver->InitReceive(second.Handle()));
    ASSERT_EQ(1, receiver->StartNetReceive());
    ASSERT_TRUE(WaitConnected());
    sim.Control("push-body zhang 12 1 BB00");
    ASSERT_TRUE(WaitPackets(2));
    EXPECT_EQ(0xBB, packets[1].bytes[10]);
    // The count of the first window must still be 1 after the second run, so stopping and freeing
    // cut it off from later packets.
    EXPECT_EQ(0, window.Count(WM_RECV_DATA) - 1) << "the first window got only the first packet";
    EXPECT_EQ(1, second.Count(WM_RECV_DATA));
}

TEST_P(HollivarTest, AServerThatClosesThePushConnectionIsNoticed)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    EXPECT_EQ("OK 1", sim.Control("close push zhang"));
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CLOSED) == 1; }, 5000));
    EXPECT_EQ(HOLLIVAR_EVENT_CLOSED, receiver->m_nLastEvent);
    EXPECT_EQ(HOLLIVAR_CLOSED_BY_SERVER, receiver->m_nLastDetail);
    // Every event so far belongs to the current run, so NetRecvData must have accepted each one
    // with 1.
    for (long r : socketResults)
    {
        EXPECT_EQ(1, r);
    }
    // Reconnected after the retry delay; the event tells it from a run's first connection.
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CONNECTED) == 2; }, 5000));
    EXPECT_EQ(1, receiver->m_nConnectState);
    EXPECT_EQ(2u, receiver->m_dwConnects);
    const int nFirst = HOLLIVAR_EVENT_CONNECTED * 100 + HOLLIVAR_CONNECTED_FIRST;
    const int nAgain = HOLLIVAR_EVENT_CONNECTED * 100 + HOLLIVAR_CONNECTED_AGAIN;
    EXPECT_EQ(1, std::count(events.begin(), events.end(), nFirst));
    EXPECT_EQ(1, std::count(events.begin(), events.end(), nAgain));
    EXPECT_EQ(HOLLIVAR_CONNECTED_AGAIN, receiver->m_nLastDetail);

    // Once the terminal clears the flag, a break is final.
    receiver->m_nReconnect = 0;
    sim.Control("close push *");
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CLOSED) == 2; }, 5000));
    EXPECT_EQ(0, receiver->m_nConnectState);
    // 600 ms is three times the 200 ms retry delay, long enough for an unwanted reconnection to
    // show.
    PumpFor(600);
    EXPECT_EQ("OK 0", sim.Control("pushers *"));
    EXPECT_EQ(2, CountEvents(HOLLIVAR_EVENT_CONNECTED));
}

TEST_P(HollivarTest, ARefusedLoginIsNotRetried)
{
    const struct
    {
        const char* pszUser;
        const char* pszPassword;
        bool bBreakBlock;
    } cases[] = {{"zhang", "wrong", false}, {"nobody", "secret", false}, {"zhang", "secret", true}};
    // With a --user option the simulator checks logins against it, so only zhang with secret is
    // let in.
    sim.Start("--user zhang:secret");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszUser) + "/" + c.pszPassword);
        // A new receiver and an empty event list for each case, so that the count of one refusal
        // below starts from zero.
        receiver = NewReceiver();
        events.clear();
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<char> block = LoginBlock(c.pszUser, c.pszPassword);
        // This case has the right name and password; only the altered byte in the block can cause
        // the refusal.
        if (c.bBreakBlock)
            block[107] = 0;
        ASSERT_EQ(1, receiver->SetNetPara(address, sim.PushPort(), block.data(), 60000, 1, 100));
        ASSERT_EQ(1, receiver->InitReceive(window.Handle()));
        ASSERT_EQ(1, receiver->StartNetReceive());
        ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_REFUSED) == 1; }, 5000));
        // Four retry delays of 100 ms: a second attempt would add another event to the list.
        PumpFor(400);
        EXPECT_EQ(1u, events.size()) << "tried again";
        EXPECT_EQ(0, receiver->m_nConnectState);
    }
    // The right password gets in.
    receiver = NewReceiver();
    StartReceiver("zhang", "secret");
    ASSERT_TRUE(WaitConnected());
}

TEST_P(HollivarTest, AStartAfterTheReceiveEndedByItselfStartsANewRun)
{
    struct Case
    {
        const char* pszName;
        bool bRefused; // else: reconnecting switched off, then the link breaks
    };
    const Case cases[] = {{"refused login", true}, {"break without reconnecting", false}};
    sim.Start("--user zhang:secret");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        receiver = NewReceiver();
        events.clear();
        if (c.bRefused)
            sim.Control("refuse-push on");
        StartReceiver("zhang", "secret");
        if (c.bRefused)
        {
            ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_REFUSED) == 1; }, 5000));
            sim.Control("refuse-push off");
        }
        else
        {
            ASSERT_TRUE(WaitConnected());
            // Cleared before the link is cut. The other way round, the receiver could already be
            // on its way to reconnecting.
            receiver->m_nReconnect = 0;
            sim.Control("close push zhang");
            ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CLOSED) == 1; }, 5000));
            // Switched on again only after the closed event, when the run has ended, so it affects
            // the new run and not the old one.
            receiver->m_nReconnect = 1;
        }
        EXPECT_EQ(0, receiver->m_nConnectState);
        // The run is over: a start connects again, as the first connection of a new run.
        ASSERT_EQ(1, receiver->StartNetReceive());
        ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 1", 5000));
        // The last event is still the refusal or the break of the ended run, so seeing CONNECTED
        // here means the new run got through.
        ASSERT_TRUE(PumpUntil([&] { return receiver->m_nLastEvent == HOLLIVAR_EVENT_CONNECTED; }, 5000));
        EXPECT_EQ(HOLLIVAR_CONNECTED_FIRST, receiver->m_nLastDetail);
        sim.Control("push-body zhang 12 1 0700");
        // Packets add up over both cases, so this asks for one more than there are already.
        ASSERT_TRUE(WaitPackets(packets.size() + 1));
        EXPECT_EQ(7, packets.back().bytes[10]);
        receiver->StopNetReceive();
        // The next case counts sessions of the same user, so the old one must be gone first.
        ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 0", 5000));
    }
}

TEST_P(HollivarTest, UnreadablePacketsAreRefusedAndCounted)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    // Whole packets in hex, header first, with the length in bytes 4 to 7. The two literals before
    // the third comment join into one string, so there are four packets, matching the refused
    // count below.
    const char* const bad[] = {
        "0B06000064000000000041", // body length 100, one byte present
        "0B0600",                 // shorter than its header
        "0A0000000800000000003000"
        "0A05000D0000",               // quote body whose end offset 0x30 runs past its 8 bytes
        "0A00000003000000000005000A", // quote body shorter than 5 bytes
    };
    for (const char* psz : bad)
    {
        EXPECT_EQ("OK 1", sim.Control(std::string("push zhang ") + psz));
    }
    // Delivery keeps the order, so once this readable packet arrives the four before it have been
    // dealt with.
    sim.Control("push-body zhang 11 6 4F4B00");
    ASSERT_TRUE(WaitPackets(1));
    PumpFor(100);
    ASSERT_EQ(1u, packets.size());
    EXPECT_EQ(0x4F, packets[0].bytes[10]);
    EXPECT_EQ(4u, receiver->m_dwRefusedPackets);
    EXPECT_EQ(1, receiver->m_nConnectState) << "an unreadable packet does not cost the connection";
}

TEST_P(HollivarTest, ABrokenStreamDropsTheConnectionAndItComesBack)
{
    // Raw stream bytes, below the packet level. The length is in bytes 8 to 11: FFFFFF7F is
    // 0x7FFFFFFF, and the truncated frame announces 0x40 = 64 bytes but carries two.
    const struct
    {
        const char* pszName;
        const char* pszRaw;
        bool bCloseAfter;
    } cases[] = {
        {"bad magic", "585810000000000004000000AABBCCDD", false},
        {"length beyond the limit", "514C100000000000FFFFFF7F", false},
        {"truncated frame", "514C10000000000040000000AABB", true},
    };
    // The pause before coming back is asked of the timer source, waited a quarter of that.
    CScaledTimerSource timer(4);
    CTimerSourceScope timerScope(&timer);
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    int nClosed = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        sim.Control(std::string("push-raw zhang ") + c.pszRaw);
        // A frame cut short looks like one still under way, so the connection has to be closed for
        // it to count as broken. The 200 ms let the bytes arrive before the close.
        if (c.bCloseAfter)
        {
            PumpFor(200);
            sim.Control("close push zhang");
        }
        ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CLOSED) == nClosed + 1; }, 5000));
        nClosed++;
        // For the truncated frame too: a close in the middle of a frame is reported as a broken
        // stream, not as an ordinary close by the server.
        EXPECT_EQ(HOLLIVAR_CLOSED_BROKEN_STREAM, receiver->m_nLastDetail);
        // The first connection plus one for each break: after the first break there are two.
        ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CONNECTED) == nClosed + 1; }, 5000));
        ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 1", 5000));
        sim.Control("push-body zhang 12 1 0" + std::to_string(nClosed) + "00");
        ASSERT_TRUE(WaitPackets(static_cast<size_t>(nClosed)));
        EXPECT_EQ(nClosed, packets.back().bytes[10]);
    }
    EXPECT_TRUE(packets.size() == 3u);
    EXPECT_EQ(3, timer.RequestCount(HOLLIVAR_TIMER_RETRY));
    // The timer source sees the period as asked, 200 ms; only the real wait is scaled, to 50 ms.
    EXPECT_EQ(200u, timer.LastPeriod(HOLLIVAR_TIMER_RETRY));
}

TEST_P(HollivarTest, ASilentConnectionCountsAsDeadAfterTheIdleTime)
{
    // Heartbeats every 0.3 s: a connection silent for 100 ms counts as dead.
    sim.Start("--heartbeat 0.3");
    // An idle time of 100 ms runs out before the first 300 ms heartbeat. The retry of 3000 ms
    // keeps a reconnection from replacing the last detail before it is checked.
    StartReceiver("zhang", "pw", 100, 3000);
    ASSERT_TRUE(PumpUntil([&] { return CountEvents(HOLLIVAR_EVENT_CLOSED) == 1; }, 5000));
    EXPECT_EQ(HOLLIVAR_CLOSED_IDLE, receiver->m_nLastDetail);
    receiver->StopNetReceive();
    receiver->FreeReceive();

    // Heartbeats keep a connection alive past its idle time: 25 s asked of the
    // timer source, waited a twenty-fifth of that (1 s, three heartbeats).
    CScaledTimerSource timer(25);
    CTimerSourceScope timerScope(&timer);
    events.clear();
    StartReceiver("zhang", "pw", 25000, 3000);
    ASSERT_TRUE(WaitConnected());
    // Longer than the scaled idle time of 1000 ms, so without heartbeats to renew it the
    // connection would be closed in this span.
    PumpFor(1500);
    EXPECT_EQ(25000u, timer.LastPeriod(HOLLIVAR_TIMER_IDLE));
    EXPECT_EQ(0, CountEvents(HOLLIVAR_EVENT_CLOSED));
    EXPECT_EQ(1, receiver->m_nConnectState);
}

// Posting one by one: a packet that the window does not take keeps its slot.
class HollivarPostTest : public HollivarTest
{
};

TEST_P(HollivarPostTest, PostedPacketsWaitInTheirSlotsUntilTaken)
{
    sim.Start();
    fetch = false;
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    sim.Control("push-goods zhang 30 300");
    // 300 packets are more than the slots, so the announcements must stop at HOLLIVAR_SLOTS; the
    // further 300 ms show that none follows.
    ASSERT_TRUE(PumpUntil([&] { return pending.size() >= static_cast<size_t>(HOLLIVAR_SLOTS); }, 5000));
    PumpFor(300);
    EXPECT_EQ(static_cast<size_t>(HOLLIVAR_SLOTS), pending.size()) << "more packets announced than slots";
    // Taking them frees the slots; the rest follows, in order.
    fetch = true;
    for (WPARAM wParam : pending)
        Take(wParam, 0);
    ASSERT_TRUE(WaitPackets(300));
    ASSERT_EQ(300u, packets.size());
    for (size_t i = 1; i < packets.size(); i++)
    {
        // Offset 108 is the 10-byte header, 5 bytes of body start, the type byte and 92 bytes into
        // the 94-byte record: its last two bytes, a counter that grows by one per packet. A gap
        // means a lost or reordered packet. The WORD cast lets 65535 be followed by 0.
        const WORD wBefore = ReadU16(packets[i - 1].bytes.data() + 10 + 6 + 92);
        ASSERT_EQ(static_cast<WORD>(wBefore + 1), ReadU16(packets[i].bytes.data() + 10 + 6 + 92)) << i;
    }
    EXPECT_EQ(0, nullFetches);
}

TEST_P(HollivarTest, PacketsWaitWhileTheWindowIsBusy)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    sim.Control("push-goods zhang 31 400");
    // The window's thread does not take messages for a while: the slots fill up.
    Sleep(1500);
    // m_dwPackets counts packets as they enter a slot, not as they are fetched, so it stands at
    // the number of slots while nothing is taken.
    EXPECT_EQ(static_cast<DWORD>(HOLLIVAR_SLOTS), receiver->m_dwPackets);
    ASSERT_TRUE(WaitPackets(400, 10000));
    ASSERT_EQ(400u, packets.size());
    for (size_t i = 1; i < packets.size(); i++)
    {
        const WORD wBefore = ReadU16(packets[i - 1].bytes.data() + 10 + 6 + 92);
        ASSERT_EQ(static_cast<WORD>(wBefore + 1), ReadU16(packets[i].bytes.data() + 10 + 6 + 92)) << i;
    }
    EXPECT_EQ(400u, receiver->m_dwPackets);
    EXPECT_EQ(0, nullFetches);
}

TEST_P(HollivarTest, MovingPricesReachTheRegisteredGoodsOnly)
{
    sim.Start();
    CNetRequestManager requests;
    requests.SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
    requests.SetPath("C:\\Quovex\\CFG\\zhang\\", "");
    char registerBoth[] = {'e', 2, 0, 0, 2, 0, 10, 0, 11, 0};
    char* pReply = nullptr;
    unsigned long nLength = 0;
    ASSERT_EQ(KELVORA_OK, requests.SendReq(nullptr, registerBoth, sizeof(registerBoth), pReply, nLength, 20, 1));
    // A 10-byte header and 264 bytes for each of the two goods, 538 in all.
    ASSERT_EQ(10u + 2 * 264, nLength);

    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    sim.Control("rate 3000");
    ASSERT_TRUE(WaitPackets(20));
    std::set<WORD> goods;
    for (const ReceivedPacket& p : packets)
    {
        ASSERT_EQ(10u, p.wParam & 0xFF);
        ASSERT_FALSE(WalkQuotePacket(p.bytes).empty());
        goods.insert(ReadU16(p.bytes.data() + 13));
    }
    // Equality checks both ways: goods 10 and 11 must each have appeared, and nothing else may
    // have.
    EXPECT_EQ((std::set<WORD>{10, 11}), goods);

    char release10[] = {'e', 2, 1, 0, 10, 0, 0, 0};
    ASSERT_EQ(KELVORA_OK, requests.SendReq(nullptr, release10, sizeof(release10), pReply, nLength, 20, 1));
    EXPECT_EQ(10u, nLength);
    // Gives packets for goods 10 that were already on their way time to arrive, so they fall
    // before nBefore and outside the check.
    PumpFor(200);
    const size_t nBefore = packets.size();
    ASSERT_TRUE(WaitPackets(nBefore + 20));
    for (size_t i = nBefore; i < packets.size(); i++)
    {
        EXPECT_EQ(11, ReadU16(packets[i].bytes.data() + 13));
    }
    sim.Control("rate 0");
}

TEST_P(HollivarTest, ParametersAndStaleEventsAreChecked)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET6;
    std::vector<char> block = LoginBlock("zhang", "pw");
    // Each of these three calls has one bad argument: the address family, a zero port, a missing
    // login block. None may leave the receiver able to start.
    EXPECT_EQ(0, receiver->SetNetPara(address, 1000, block.data(), 60000, 1, 5000));
    address.sin_family = AF_INET;
    EXPECT_EQ(0, receiver->SetNetPara(address, 0, block.data(), 60000, 1, 5000));
    EXPECT_EQ(0, receiver->SetNetPara(address, 1000, nullptr, 60000, 1, 5000));
    EXPECT_EQ(0, receiver->StartNetReceive());
    EXPECT_EQ(1, receiver->SetNetPara(address, 1000, block.data(), 60000, 1, 5000));
    EXPECT_EQ(0, receiver->StartNetReceive()) << "no window";
    EXPECT_EQ(0, receiver->InitReceive(NULL));
    // 12345 stands where a run's number would be; no run has been started, so the event is
    // refused.
    EXPECT_EQ(0, receiver->NetRecvData((12345u << 8) | HOLLIVAR_EVENT_CLOSED, 0));
    EXPECT_EQ(nullptr, receiver->GetData(0));
    EXPECT_EQ(nullptr, receiver->GetData(255));

    EXPECT_TRUE(CJxHollivar::IsValidReceiver(receiver.get()));
    EXPECT_FALSE(CJxHollivar::IsValidReceiver(nullptr));
    CJxHollivar* pOther = new CJxHollivar;
    GpHollivar = pOther;
    // Deleting the receiver that GpHollivar points to must clear that pointer.
    delete pOther;
    EXPECT_EQ(nullptr, GpHollivar);
    // pOther now dangles, so IsValidReceiver has to decide from the address alone, without reading
    // the object.
    EXPECT_FALSE(CJxHollivar::IsValidReceiver(pOther));

    char szVersion[32] = {};
    CJxHollivar::GetVersion(szVersion);
    EXPECT_GT(strlen(szVersion), 0u);
    EXPECT_LE(strlen(szVersion), 15u);
}

TEST_P(HollivarTest, EventsOfAnEarlierRunAreRefused)
{
    sim.Start();
    StartReceiver();
    ASSERT_TRUE(WaitConnected());
    ASSERT_FALSE(events.empty());
    // A copy, because window.messages can grow once the second run posts to the same window.
    const std::vector<RecordedMessage> first = window.messages;
    WPARAM wOld = 0;
    for (const RecordedMessage& m : first)
    {
        if (m.nMessage == WM_RECV_SOCKET)
            wOld = m.wParam;
    }
    // The same event is accepted while its run is still current; the refusals below come from the
    // run having ended.
    EXPECT_EQ(1, receiver->NetRecvData(static_cast<unsigned>(wOld), 0));
    receiver->StopNetReceive();
    receiver->FreeReceive();
    EXPECT_EQ(0, receiver->NetRecvData(static_cast<unsigned>(wOld), 0));
    ASSERT_EQ(1, receiver->InitReceive(window.Handle()));
    ASSERT_EQ(1, receiver->StartNetReceive());
    // The receiver and the window are the same as before, so only the run's number in the upper
    // bits can tell the old event apart.
    EXPECT_EQ(0, receiver->NetRecvData(static_cast<unsigned>(wOld), 0));
    // Keeps the old run's bits and puts 99 in place of the event byte.
    EXPECT_EQ(0, receiver->NetRecvData(static_cast<unsigned>((wOld & ~0xFFu) | 99u), 0));
}

// Each HollivarTest runs once per delivery mode, with Batch or Post at the end of its name.
INSTANTIATE_TEST_SUITE_P(Delivery, HollivarTest, ::testing::Values(HOLLIVAR_DELIVER_BATCH, HOLLIVAR_DELIVER_POST),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param == HOLLIVAR_DELIVER_BATCH ? std::string("Batch") : std::string("Post"); });
// Post only: in batch mode a packet lives just while its message is handled, so it could not wait
// in its slot to be taken later.
INSTANTIATE_TEST_SUITE_P(Delivery, HollivarPostTest, ::testing::Values(HOLLIVAR_DELIVER_POST),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("Post"); });
