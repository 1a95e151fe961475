// The information link's mutation loops in the normal test run: a bounded
// number of seeded rounds of damaged replies and pushes through the model's
// parsers, and of damaged frame streams through the link's frame reader, each
// against a guard page and each followed by a sound exchange
// (bench/fuzz_infolink.cpp runs the same loops as long as asked).
#include "FuzzSupport.h"
#include "JxHollivar.h"
#include "InfoLinkFuzz.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PriceTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace pricetest;

namespace
{
const uint32_t PAYLOAD_ROUNDS = 4000;
const uint32_t FRAME_ROUNDS = 200;
const uint32_t REQUEST_ROUNDS = 60;
// The goods ids used run from 1 to this count, and the same count is given to the payload maker,
// so the loaded prices and the damaged payloads must keep sharing it.
const int GOODS = 20;

// Runs consecutive seeds from the first one, so a first seed of 1 with 200 rounds covers seeds 1
// to 200. TFuzz needs Round(), which returns false and fills the error text on a failure, and
// What(), which tells what was done. The fifth failure ends the loop early.
template <class TFuzz>
void RunRounds(TFuzz& fuzz, const char* pszName, uint32_t nRounds)
{
    fuzzsupport::CFaultReport report;
    const uint32_t nFirst = fuzzsupport::FirstSeed(1);
    int nFailures = 0;
    for (uint32_t nSeed = nFirst; nSeed < nFirst + nRounds && nFailures < 5; nSeed++)
    {
        char szRound[64];
        snprintf(szRound, sizeof(szRound), "%s round, seed %u", pszName, nSeed);
        // Set before the round starts, so the text already names the running seed if the round
        // never returns.
        fuzzsupport::CFaultReport::Set(szRound);
        std::string strError;
        if (!fuzz.Round(nSeed, strError))
        {
            // A non-fatal failure, so the following seeds still run; the printed seed is what
            // repeats the round.
            ADD_FAILURE() << pszName << " seed " << nSeed << ": " << strError << " after " << fuzz.What();
            nFailures++;
        }
    }
}
} // namespace

// Works in memory on the loaded prices: goods 1 to 20 get prices 1001 to 1020. Without the guard
// page the rounds would prove little about reads past the end, so its absence ends the test first.
TEST(InfoLinkFuzzTest, DamagedRepliesAndPushesAreReadWithinTheirBytes)
{
    PriceWorld world(GOODS);
    std::vector<CGoodsPriceItem> records;
    for (WORD w = 1; w <= GOODS; ++w)
        records.push_back(MakePrice(w, 1000 + w));
    world.Load(records);
    infofuzz::CPayloadFuzz fuzz(world.Prices(), GOODS);
    ASSERT_TRUE(fuzz.IsGuarded());
    RunRounds(fuzz, "reply", PAYLOAD_ROUNDS);
}

TEST(InfoLinkFuzzTest, DamagedFrameStreamsEndAndTheLinkRecovers)
{
    WSADATA wsa;
    // The inner block makes the fuzz objects go out of scope before WSACleanup(), while Winsock
    // can still serve their destructors.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    {
        PriceWorld world(GOODS);
        std::vector<CGoodsPriceItem> records;
        for (WORD w = 1; w <= GOODS; ++w)
            records.push_back(MakePrice(w, 1000 + w));
        world.Load(records);
        infofuzz::CPayloadFuzz payloads(world.Prices(), GOODS);
        // Built on the payload maker, which is declared first and therefore outlives it.
        infofuzz::CFrameFuzz fuzz(payloads);
        ASSERT_TRUE(fuzz.IsListening());
        RunRounds(fuzz, "frame", FRAME_ROUNDS);
    }
    WSACleanup();
}

TEST(InfoLinkFuzzTest, DamagedRepliesEndTheirRequestAndTheManagerGoesOn)
{
    // Checked before WSAStartup(), so a skipped test leaves nothing to undo.
    if (getenv("QUOVEX_SIM_DIR") == nullptr)
        GTEST_SKIP() << "QUOVEX_SIM_DIR is not set";
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    {
        outsidetest::InfoSimulator sim;
        // A fatal assertion inside Start() returns only from Start(); this wrapper ends the test
        // too, so nothing below runs against a simulator that did not come up.
        ASSERT_NO_FATAL_FAILURE(sim.Start());
        PriceWorld world(GOODS);
        std::vector<CGoodsPriceItem> records;
        for (WORD w = 1; w <= GOODS; ++w)
            records.push_back(MakePrice(w, 1000 + w));
        world.Load(records);
        CNetRequestManager manager;
        manager.SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
        manager.SetPath("C:\\Quovex\\CFG\\fuzz\\", "C:\\Quovex\\CFG\\fuzz\\Data\\Quovex.ini");
        infofuzz::CPayloadFuzz payloads(world.Prices(), GOODS);
        // The callback holds the simulator by reference, which is sound because the simulator is
        // declared earlier in the block and is destroyed later.
        infofuzz::CRequestFuzz fuzz(manager, payloads, [&](const std::string& str) { return sim.Control(str); });
        RunRounds(fuzz, "request", REQUEST_ROUNDS);
    }
    WSACleanup();
}

namespace
{
const uint32_t PUSH_ROUNDS = 60;

// Reads the little-endian 32-bit value at offset 4, so bytes 2C 01 00 00 there give 300. The
// caller must have 8 readable bytes at p.
DWORD PacketBodyLength(const BYTE* p)
{
    return DWORD(p[4]) | (DWORD(p[5]) << 8) | (DWORD(p[6]) << 16) | (DWORD(p[7]) << 24);
}
} // namespace

// The receive library gets damaged push packets (framed by the simulator) and
// now and then damaged push frames (raw bytes on its stream); every packet it
// delivers goes to the model's class-10 parser at the guard page's edge, and a
// sound marker packet must still arrive after each round.
TEST(InfoLinkFuzzTest, DamagedPushesNeitherCrashNorStopTheReceiver)
{
    if (getenv("QUOVEX_SIM_DIR") == nullptr)
        GTEST_SKIP() << "QUOVEX_SIM_DIR is not set";
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    {
        outsidetest::InfoSimulator sim;
        ASSERT_NO_FATAL_FAILURE(sim.Start());
        PriceWorld world(GOODS);
        std::vector<CGoodsPriceItem> records;
        for (WORD w = 1; w <= GOODS; ++w)
            records.push_back(MakePrice(w, 1000 + w));
        world.Load(records);
        infofuzz::CPayloadFuzz payloads(world.Prices(), GOODS);
        CJxHollivar receiver;
        outsidetest::TestWindow window;
        DWORD dwMarker = 0;
        uint32_t nChoice = 0;
        // Runs while PumpUntil() dispatches messages: socket events go back into the receiver, and
        // a data message leads to a finished packet.
        window.handler = [&](UINT nMessage, WPARAM wParam, LPARAM lParam)
        {
            if (nMessage == WM_RECV_SOCKET)
            {
                receiver.NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
            }
            else if (nMessage == WM_RECV_DATA)
            {
                // The packet's index is in bits 16 to 23 of wParam; 0x00050000 gives 5.
                const BYTE* p =
                    reinterpret_cast<const BYTE*>(receiver.GetData(static_cast<unsigned char>(wParam >> 16)));
                if (p == nullptr)
                    return;
                const DWORD dwBody = PacketBodyLength(p);
                // The marker's value is the body at offset 10, reached as p + 6 because the helper
                // adds 4. The length test comes first, so a shorter body is not read as a marker.
                if (p[0] == 11 && p[1] == 99 && dwBody == 4)
                    dwMarker = PacketBodyLength(p + 6);
                else if (p[0] == 10)
                    payloads.Parse(p + 10, dwBody, 2 * (nChoice++));
            }
        };
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The login name here is the one the push commands below address, so the two must stay
        // equal.
        std::vector<char> block = outsidetest::LoginBlock("fuzz", "pw");
        ASSERT_EQ(1, receiver.SetNetPara(address, sim.PushPort(), block.data(), 60000, 1, 50));
        ASSERT_EQ(1, receiver.InitReceive(window.Handle()));
        ASSERT_EQ(1, receiver.StartNetReceive());

        fuzzsupport::CFaultReport report;
        const uint32_t nFirst = fuzzsupport::FirstSeed(1);
        int nFailures = 0;
        for (uint32_t nSeed = nFirst; nSeed < nFirst + PUSH_ROUNDS && nFailures < 5; nSeed++)
        {
            char szRound[64];
            snprintf(szRound, sizeof(szRound), "push round, seed %u", nSeed);
            fuzzsupport::CFaultReport::Set(szRound);
            // A raw round closes the push connection, so both ends are awaited: the simulator must
            // count one receiver and the receiver must see itself connected.
            ASSERT_TRUE(sim.WaitForAnswer("pushers *", "OK 1", 5000)) << "seed " << nSeed;
            ASSERT_TRUE(outsidetest::PumpUntil([&] { return receiver.m_nConnectState == 1; }, 5000)) << nSeed;
            // Body, choice of path and damage all draw from this one generator in turn; adding or
            // reordering draws changes what a known seed produces.
            mutation::Random random(nSeed);
            mutation::Layout layout;
            mutation::Bytes body = infofuzz::MakePayload(random, infofuzz::KIND_PUSH, GOODS, layout);
            // The packet: class, type, 2 bytes, u32 body length, 2 bytes, body.
            mutation::Bytes packet(10, 0);
            packet[0] = 10;
            infofuzz::PutU32(packet, 4, DWORD(body.size()));
            packet.insert(packet.end(), body.begin(), body.end());
            std::string strWhat;
            const bool bRaw = random.OneIn(8);
            if (bRaw)
            {
                // A whole frame, damaged, straight onto the stream.
                mutation::Bytes frame(LINK_HEADER_SIZE);
                LinkWriteHeader(frame.data(), LINK_FRAME_PUSH, 0, 0, DWORD(packet.size()));
                frame.insert(frame.end(), packet.begin(), packet.end());
                mutation::Layout frameLayout;
                frameLayout.nTypeOffset = 2;
                // Tells the mutator where the frame header keeps its two 4-byte lengths, at
                // offsets 8 and 16.
                frameLayout.lengths = {{8, 4, false}, {16, 4, false}};
                frameLayout.nHeaderSize = LINK_HEADER_SIZE;
                mutation::Mutate(random, frame, frameLayout, strWhat);
                // Damage may remove every byte; one is put back so the command still carries data.
                if (frame.empty())
                    frame.push_back('Q');
                sim.Control("push-raw fuzz " + infofuzz::HexText(frame));
                // A stream left in the middle of a frame is only ended by the
                // server's close; the receiver connects again.
                sim.Control("close push fuzz");
            }
            else
            {
                mutation::Layout packetLayout = layout;
                // The offsets were counted from the start of the body, which now follows a 10-byte
                // header: a field at 2 moves to 12. The header's own length at 4 is added
                // afterwards, so it is not shifted.
                for (mutation::LengthField& field : packetLayout.lengths)
                    field.nOffset += 10;
                packetLayout.lengths.push_back({4, 4, false});
                packetLayout.nTypeOffset = 0;
                // Damage may turn the class into 11, the marker's, but the round ends well only on
                // a 4-byte body of type 99 that holds the current seed.
                packetLayout.types = {10, 11, 12};
                packetLayout.nHeaderSize = 10;
                mutation::Mutate(random, packet, packetLayout, strWhat);
                if (packet.empty())
                    packet.push_back(10);
                sim.Control("push fuzz " + infofuzz::HexText(packet));
            }
            // The marker after it: class 11, type 99, the seed as its body.
            ASSERT_TRUE(sim.WaitForAnswer("pushers *", "OK 1", 5000)) << "seed " << nSeed;
            ASSERT_TRUE(outsidetest::PumpUntil([&] { return receiver.m_nConnectState == 1; }, 5000)) << nSeed;
            mutation::Bytes marker(4);
            // Each round has its own seed, so a late marker from the round before cannot pass for
            // this one.
            infofuzz::PutU32(marker, 0, nSeed);
            sim.Control("push-body fuzz 11 99 " + infofuzz::HexText(marker));
            if (!outsidetest::PumpUntil([&] { return dwMarker == nSeed; }, 5000))
            {
                ADD_FAILURE() << "push seed " << nSeed << ": the marker did not arrive after " << strWhat;
                nFailures++;
            }
        }
        // Receiving is stopped before its resources are freed, with the window, simulator and
        // Winsock all still there.
        receiver.StopNetReceive();
        receiver.FreeReceive();
    }
    WSACleanup();
}
