// The information link's mutation loops in the normal test run: a few
// thousand seeded rounds of damaged replies and pushes through the model's
// parsers, and of damaged frame streams through the link's frame reader, each
// against a guard page and each followed by a sound exchange
// (bench/fuzz_infolink.cpp runs the same loops as long as asked).
#include "FuzzSupport.h"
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
const uint32_t FRAME_ROUNDS = 1000;
const uint32_t REQUEST_ROUNDS = 250;
const int GOODS = 20;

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
        fuzzsupport::CFaultReport::Set(szRound);
        std::string strError;
        if (!fuzz.Round(nSeed, strError))
        {
            ADD_FAILURE() << pszName << " seed " << nSeed << ": " << strError << " after " << fuzz.What();
            nFailures++;
        }
    }
}
} // namespace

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
    WSAStartup(MAKEWORD(2, 2), &wsa);
    {
        PriceWorld world(GOODS);
        std::vector<CGoodsPriceItem> records;
        for (WORD w = 1; w <= GOODS; ++w)
            records.push_back(MakePrice(w, 1000 + w));
        world.Load(records);
        infofuzz::CPayloadFuzz payloads(world.Prices(), GOODS);
        infofuzz::CFrameFuzz fuzz(payloads);
        ASSERT_TRUE(fuzz.IsListening());
        RunRounds(fuzz, "frame", FRAME_ROUNDS);
    }
    WSACleanup();
}

TEST(InfoLinkFuzzTest, DamagedRepliesEndTheirRequestAndTheManagerGoesOn)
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
        CNetRequestManager manager;
        manager.SetServerPara("127.0.0.1", sim.Port(), sim.PushPort());
        manager.SetPath("C:\\Quovex\\CFG\\fuzz\\", "C:\\Quovex\\CFG\\fuzz\\Data\\Quovex.ini");
        infofuzz::CPayloadFuzz payloads(world.Prices(), GOODS);
        infofuzz::CRequestFuzz fuzz(manager, payloads,
                                    [&](const std::string& str) { return sim.Control(str); });
        RunRounds(fuzz, "request", REQUEST_ROUNDS);
    }
    WSACleanup();
}
