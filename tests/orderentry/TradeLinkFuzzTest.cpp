// The trade link's mutation loop in the normal test run: a bounded number of
// seeded rounds of damaged packets through the reader and the dispatcher, each
// followed by a sound answer on a new connection (bench/fuzz_tradelink.cpp
// runs the same loop as long as asked).
#include "FuzzSupport.h"
#include "TempFolder.h"
#include "TradeLinkFuzz.h"
#include "TradePagesFake.h"

#include <string>

namespace
{
const uint32_t ROUNDS = 600;
}

TEST(TradeLinkFuzzTest, DamagedPacketsNeitherCrashNorHangAndTheLinkRecovers)
{
    tempfolder::TempFolder folder(L"tradefuzz");
    ASSERT_TRUE(folder.IsValid());
    fuzzsupport::CCurrentFolder current(folder.Wide());
    ASSERT_TRUE(current.IsChanged());
    tradetest::ResetTradeGlobals();
    {
        tradefuzz::CTradeLinkFuzz fuzz;
        ASSERT_TRUE(fuzz.IsGuarded());
        fuzzsupport::CFaultReport report;
        const uint32_t nFirst = fuzzsupport::FirstSeed(1);
        int nFailures = 0;
        for (uint32_t nSeed = nFirst; nSeed < nFirst + ROUNDS && nFailures < 5; nSeed++)
        {
            char szRound[64];
            snprintf(szRound, sizeof(szRound), "trade link round, seed %u", nSeed);
            fuzzsupport::CFaultReport::Set(szRound);
            std::string strError;
            if (!fuzz.Round(nSeed, strError))
            {
                ADD_FAILURE() << "seed " << nSeed << ": " << strError << " after " << fuzz.What();
                nFailures++;
            }
        }
        // Damaged packets did get past the reader: more were dispatched than
        // the sound answers alone.
        EXPECT_GT(fuzz.Dispatched(), 3LL * ROUNDS / 2);
    }
    tradetest::ResetTradeGlobals();
}

TEST(TradeLinkFuzzTest, RoundsAreRepeatable)
{
    // The same seed builds the same damage: a failing round can be run again.
    for (uint32_t nSeed : {7u, 1234u, 99999u})
    {
        mutation::Random a(nSeed), b(nSeed);
        const tradefuzz::PlainPacket p = tradefuzz::MakePacket(a);
        const tradefuzz::PlainPacket q = tradefuzz::MakePacket(b);
        EXPECT_EQ(0, memcmp(&p.hdr, &q.hdr, sizeof(p.hdr))) << nSeed;
        EXPECT_EQ(p.body, q.body) << nSeed;
        mutation::Bytes x = p.body, y = q.body;
        std::string strX, strY;
        mutation::Layout layout;
        mutation::Mutate(a, x, layout, strX);
        mutation::Mutate(b, y, layout, strY);
        EXPECT_EQ(x, y) << nSeed;
        EXPECT_EQ(strX, strY) << nSeed;
    }
}

TEST(TradeLinkFuzzTest, GuardPageEndsTheReadableBytes)
{
    CGuardedBuffer guard(100);
    ASSERT_TRUE(guard.IsValid());
    EXPECT_TRUE(guard.IsGuarded());
    const BYTE data[3] = {1, 2, 3};
    const BYTE* p = guard.Place(data, sizeof(data));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(guard.End(), p + sizeof(data));
    EXPECT_EQ(3, p[2]);
    EXPECT_EQ(nullptr, guard.Place(data, guard.Capacity() + 1));
}
