// The framed link itself, against a plain loopback socket of the test.
#include "Dravenko.h"
#include "OutsideTestSupport.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace outsidetest;

namespace
{
// A listening socket and the one connection it accepted from a link.
class LinkPair
{
public:
    // Port 0 in the zeroed address makes bind pick a free port, which getsockname then reads back
    // for the link. listen has to come before Connect: the backlog completes the handshake, so
    // Connect and accept can follow each other on one thread.
    LinkPair()
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa = {};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
        listen(m_listener, 1);
        int n = sizeof(sa);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&sa), &n);
        port = ntohs(sa.sin_port);
        EXPECT_EQ(1, link.Connect("127.0.0.1", port, 2000));
        peer = accept(m_listener, nullptr, nullptr);
    }
    ~LinkPair()
    {
        // The member link is destroyed only after this body, so it is closed here, while this
        // pair's WSAStartup is still in force.
        link.Close();
        closesocket(peer);
        closesocket(m_listener);
        WSACleanup();
    }
    void PeerSend(const std::vector<BYTE>& bytes)
    {
        send(peer, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    }
    // Blocks until n bytes are in, because TCP may hand them over in smaller pieces. A close or an
    // error ends the loop early and the result is then shorter than n, so callers check its size.
    std::vector<BYTE> PeerReceive(size_t n)
    {
        std::vector<BYTE> bytes(n);
        size_t got = 0;
        while (got < n)
        {
            const int r = recv(peer, reinterpret_cast<char*>(bytes.data() + got), static_cast<int>(n - got), 0);
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        bytes.resize(got);
        return bytes;
    }

    CDravenko link;
    SOCKET peer = INVALID_SOCKET;
    int port = 0;

private:
    SOCKET m_listener = INVALID_SOCKET;
};
}

TEST(DravenkoTest, FramesGoOutWithTheirHeader)
{
    LinkPair pair;
    const char payload[] = {'e', 1, 2, 3};
    // The 12-byte header reads 51 4C ("QL"), type 02, the 7, then the sequence 0x01020304 and the
    // length 4, both with the low byte first. The payload follows directly.
    ASSERT_EQ(1, pair.link.SendFrame(LINK_FRAME_REQUEST, 7, 0x01020304, payload, sizeof(payload)));
    EXPECT_EQ("514C020704030201"
              "04000000"
              "65010203",
              Hex(pair.PeerReceive(16).data(), 16));
    // A payload larger than one segment, and a hello with its channel and block.
    std::vector<char> big(100000, 'x');
    // Sender and reader share this thread, so SendFrame must return before the peer has read
    // anything. The length 100000 is 0x186A0, hence A0 86 01 00 in the header.
    ASSERT_EQ(1, pair.link.SendFrame(LINK_FRAME_PUSH, 0, 0, big.data(), static_cast<DWORD>(big.size())));
    const std::vector<BYTE> received = pair.PeerReceive(12 + big.size());
    ASSERT_EQ(12 + big.size(), received.size());
    EXPECT_EQ("514C1000000000"
              "00A0860100",
              Hex(received.data(), 12));
    EXPECT_EQ('x', received.back());
    std::vector<char> block = LoginBlock("li", "pw");
    ASSERT_EQ(1, pair.link.SendHello(LINK_CHANNEL_PUSH, block.data(), static_cast<DWORD>(block.size())));
    // A hello's payload is four bytes and then the 180-byte block, so the header announces 184,
    // which is 0xB8. The 18 bytes compared below end with the "li" that opens the block.
    const std::vector<BYTE> hello = pair.PeerReceive(12 + 4 + 180);
    ASSERT_EQ(196u, hello.size());
    EXPECT_EQ("514C010000000000B8000000"
              "02010000"
              "6C69",
              Hex(hello.data(), 18));
    EXPECT_EQ(1, hello[12 + 4 + 107]);
    // Refused: too long a payload, or a missing one.
    EXPECT_EQ(0, pair.link.SendFrame(LINK_FRAME_PUSH, 0, 0, nullptr, 5));
    // One byte more than the block sent above. The buffer itself is far longer, so the refusal
    // comes from the length alone.
    EXPECT_EQ(0, pair.link.SendHello(LINK_CHANNEL_PUSH, big.data(), 181));
}

TEST(DravenkoTest, FramesArriveWholeWhateverTheirPieces)
{
    LinkPair pair;
    std::vector<BYTE> stream;
    for (int i = 0; i < 3; i++)
    {
        // 15 bytes a frame: a 12-byte header with the sequence at offset 4 and the length 3 at
        // offset 8, then a payload whose first byte also tells the frames apart.
        const std::vector<BYTE> frame = {'Q', 'L', 0x82, 0, static_cast<BYTE>(i),        0,    0,   0,
                                         3,   0,   0,    0, static_cast<BYTE>(0xA0 + i), 0xBB, 0xCC};
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Byte by byte: the link gives nothing before a frame is whole.
    LINK_FRAME frame;
    // 14 of the first frame's 15 bytes. Each call returns 0 and must keep what it has read, since
    // the next call goes on from there.
    for (size_t i = 0; i < 14; i++)
    {
        pair.PeerSend({stream[i]});
        EXPECT_EQ(0, pair.link.ReceiveFrame(frame, 30)) << i;
    }
    // The 99 shows that the sequence 0 is really written. The received count leaves the header
    // out: 14 bytes less 12 gives 2 of the 3 payload bytes.
    DWORD dwSequence = 99, dwExpected = 0, dwReceived = 0;
    ASSERT_TRUE(pair.link.GetPartialFrame(dwSequence, dwExpected, dwReceived));
    EXPECT_EQ(0u, dwSequence);
    EXPECT_EQ(3u, dwExpected);
    EXPECT_EQ(2u, dwReceived);
    // The other 31 bytes go in one send: the last byte of frame 0 and two whole frames. The link
    // has to split them and keep what lies beyond the frame it returns.
    pair.PeerSend(std::vector<BYTE>(stream.begin() + 14, stream.end()));
    for (int i = 0; i < 3; i++)
    {
        ASSERT_EQ(1, pair.link.ReceiveFrame(frame, 2000)) << i;
        EXPECT_EQ(LINK_FRAME_REPLY, frame.byType);
        EXPECT_EQ(static_cast<DWORD>(i), frame.dwSequence);
        ASSERT_EQ(3u, frame.dwLength);
        EXPECT_EQ(0xA0 + i, frame.pPayload[0]);
    }
    EXPECT_FALSE(pair.link.GetPartialFrame(dwSequence, dwExpected, dwReceived));
    EXPECT_EQ(0, pair.link.ReceiveFrame(frame, 50));
    // The blocking form: one frame per call, then the peer closes between frames.
    pair.PeerSend({'Q', 'L', 5, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(1, pair.link.ReceiveChunk(frame));
    EXPECT_EQ(LINK_FRAME_HEARTBEAT, frame.byType);
    // Only the peer's sending side is closed, which the link sees as an orderly end of the stream.
    shutdown(pair.peer, SD_SEND);
    EXPECT_EQ(-1, pair.link.ReceiveChunk(frame));
}

TEST(DravenkoTest, ABrokenStreamIsReported)
{
    // The first two cases leave the connection open, so the error must come from the header
    // itself. The length bytes 1, 0, 0, 1 mean 0x01000001, one more than 16 MiB. The cut cases
    // send 2 of 9 payload bytes and 5 of 12 header bytes before the close.
    const struct
    {
        const char* pszName;
        std::vector<BYTE> bytes;
        bool bClose;
    } cases[] = {
        {"bad magic", {'Q', 'X', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"too long", {'Q', 'L', 2, 0, 0, 0, 0, 0, 1, 0, 0, 1}, false},
        {"cut inside the payload", {'Q', 'L', 2, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1, 2}, true},
        {"cut inside the header", {'Q', 'L', 2, 0, 0}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        LinkPair pair;
        pair.PeerSend(c.bytes);
        if (c.bClose)
            shutdown(pair.peer, SD_SEND);
        LINK_FRAME frame;
        // -2 is the code for a stream that cannot go on, apart from 0 for a wait that ran out and
        // -1 for an end between frames.
        EXPECT_EQ(-2, pair.link.ReceiveFrame(frame, 2000));
    }
    LinkPair pair;
    shutdown(pair.peer, SD_SEND);
    LINK_FRAME frame;
    EXPECT_EQ(-1, pair.link.ReceiveFrame(frame, 2000)) << "a close between frames is no broken stream";
}

TEST(DravenkoTest, ShutdownWakesABlockedReceive)
{
    const struct
    {
        const char* pszName;
        int nTimeoutMs; // ReceiveFrame's limit; -2: ReceiveChunk
    } cases[] = {{"chunk", -2}, {"frame without a limit", -1}, {"frame with a long limit", 60000}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        LinkPair pair;
        LINK_FRAME frame;
        // 99 is none of the results expected in these tests, so a reader that stored nothing would
        // show.
        int nResult = 99;
        std::thread reader(
            [&] {
                nResult =
                    c.nTimeoutMs == -2 ? pair.link.ReceiveChunk(frame) : pair.link.ReceiveFrame(frame, c.nTimeoutMs);
            });
        // Gives the reader time to enter its blocking call, so that Shutdown meets a wait already
        // under way.
        Sleep(200);
        const ULONGLONG ullStart = GetTickCount64();
        pair.link.Shutdown();
        // The join also makes nResult readable here, as the reader thread writes it.
        reader.join();
        EXPECT_LT(GetTickCount64() - ullStart, 2000u);
        EXPECT_EQ(-1, nResult);
    }
}

// A receive that times out gives up its wait without losing what came in the
// meantime: frames sent in pieces while the reader keeps timing out all arrive
// whole and in order.
TEST(DravenkoTest, NoByteIsLostWhenAWaitTimesOut)
{
    LinkPair pair;
    const int FRAMES = 300;
    std::vector<BYTE> stream;
    for (int i = 0; i < FRAMES; i++)
    {
        const BYTE by = static_cast<BYTE>(i);
        // The sequence takes two bytes because it passes 255: frame 299 is 0x012B, so 2B and then
        // 01. The low byte also opens and closes the payload, so a shifted payload shows.
        const std::vector<BYTE> frame = {
            'Q', 'L', LINK_FRAME_PUSH, 0, by, static_cast<BYTE>(i >> 8), 0, 0, 4, 0, 0, 0, by, 1, 2, by};
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    std::thread writer(
        [&]
        {
            // Pieces of 1 to 23 bytes, now and then a pause across the reader's limit.
            size_t nAt = 0;
            for (int nPiece = 0; nAt < stream.size(); nPiece++)
            {
                // The sizes run 1, 8, 15, 22, 6 and so on. They do not follow the 16-byte frames,
                // so cuts fall inside headers as well as payloads.
                const size_t n = std::min<size_t>(stream.size() - nAt, 1 + (nPiece * 7) % 23);
                pair.PeerSend(std::vector<BYTE>(stream.begin() + nAt, stream.begin() + nAt + n));
                nAt += n;
                if (nPiece % 5 == 0)
                    Sleep(nPiece % 3);
            }
        });
    int nNext = 0;
    int nTimeouts = 0;
    const ULONGLONG ullEnd = GetTickCount64() + 20000;
    while (nNext < FRAMES && GetTickCount64() < ullEnd)
    {
        LINK_FRAME frame;
        // A limit of 1 ms makes many waits end in the middle of a frame.
        const int r = pair.link.ReceiveFrame(frame, 1);
        if (r == 0)
        {
            nTimeouts++;
            continue;
        }
        ASSERT_EQ(1, r) << "frame " << nNext;
        ASSERT_EQ(static_cast<DWORD>(nNext), frame.dwSequence);
        ASSERT_EQ(4u, frame.dwLength);
        EXPECT_EQ(static_cast<BYTE>(nNext), frame.pPayload[0]);
        EXPECT_EQ(static_cast<BYTE>(nNext), frame.pPayload[3]);
        nNext++;
    }
    writer.join();
    EXPECT_EQ(FRAMES, nNext);
    EXPECT_GT(nTimeouts, 0) << "the reader never timed out: the case was not made";
    LINK_FRAME frame;
    EXPECT_EQ(0, pair.link.ReceiveFrame(frame, 20));
}

TEST(DravenkoTest, ConnectFailsCleanly)
{
    CDravenko link;
    EXPECT_EQ(0, link.Connect("", 1000, 100));
    EXPECT_EQ(0, link.Connect("127.0.0.1", 0, 100));
    EXPECT_FALSE(link.IsConnected());
    LINK_FRAME frame;
    EXPECT_EQ(-1, link.ReceiveFrame(frame, 10));
    EXPECT_EQ(0, link.SendFrame(LINK_FRAME_REQUEST, 0, 1, "ab", 2));
    char szVersion[16] = {};
    link.GetVersion(szVersion);
    EXPECT_GT(strlen(szVersion), 0u);
}

TEST(DravenkoTest, AFrameThatStopsHalfWayEndsAtItsLimit)
{
    LinkPair pair;
    // A reply header announcing 1 MiB and 100 bytes of it, then silence.
    std::vector<BYTE> bytes = {'Q', 'L', LINK_FRAME_REPLY, 0, 7, 0, 0, 0, 0, 0, 0x10, 0};
    bytes.resize(bytes.size() + 100, 0x55);
    pair.PeerSend(bytes);
    LINK_FRAME frame;
    // The first call takes in the header and 100 bytes and returns 0, leaving the frame under way.
    // The second gets nothing new for its whole limit and gives the stream up with -2.
    ASSERT_EQ(0, pair.link.ReceiveChunk(frame, 300));
    DWORD dwSequence = 0, dwExpected = 0, dwReceived = 0;
    ASSERT_TRUE(pair.link.GetPartialFrame(dwSequence, dwExpected, dwReceived));
    EXPECT_EQ(7u, dwSequence);
    EXPECT_EQ(0x100000u, dwExpected);
    const ULONGLONG ullStart = GetTickCount64();
    EXPECT_EQ(-2, pair.link.ReceiveChunk(frame, 300));
    const ULONGLONG ullElapsed = GetTickCount64() - ullStart;
    // The lower bound stays under 300 because GetTickCount64 moves in steps of several
    // milliseconds.
    EXPECT_GE(ullElapsed, 250u);
    EXPECT_LT(ullElapsed, 2000u);
}

TEST(DravenkoTest, TheFrameLimitLeavesTheWaitBetweenFramesAlone)
{
    LinkPair pair;
    LINK_FRAME frame;
    int nResult = 99;
    // Nothing under way: the receive waits past the limit for the next frame.
    std::thread reader([&] { nResult = pair.link.ReceiveChunk(frame, 100); });
    // Four times the reader's limit. Had the limit counted between frames, the reader would have
    // returned before the heartbeat was sent.
    Sleep(400);
    pair.PeerSend({'Q', 'L', LINK_FRAME_HEARTBEAT, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    reader.join();
    EXPECT_EQ(1, nResult);
    // Bytes that keep coming within the limit finish the frame.
    const std::vector<BYTE> header = {'Q', 'L', LINK_FRAME_REPLY, 0, 1, 0, 0, 0, 3, 0, 0, 0};
    pair.PeerSend(header);
    std::thread writer(
        [&]
        {
            for (BYTE by = 1; by <= 3; by++)
            {
                Sleep(60);
                pair.PeerSend({by});
            }
        });
    int r = 0;
    // A call may return 0 while the frame still grows, so it is repeated. The bytes come 60 ms
    // apart, well inside the 300 ms limit; ten rounds bound the loop.
    for (int i = 0; i < 10 && r == 0; i++)
        r = pair.link.ReceiveChunk(frame, 300);
    writer.join();
    ASSERT_EQ(1, r);
    EXPECT_EQ(3u, frame.dwLength);
    EXPECT_EQ(3, frame.pPayload[2]);
}
