// The information-server simulator's market statistics: the 864-byte block of
// each statistics code ranked from its own market, the block pushed on a
// control command and when the rankings change, and the control command that
// leaves chosen goods out of the title-value replies.
#include "JxHollivar.h"
#include "InfoSimClient.h"
#include "NetRequestManager.h"
#include "Records.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace outsidetest;

namespace
{
const INT32 NOW = 1718157600; // 2024-06-12 10:00 Beijing time

#pragma pack(push, 1)
struct StatRecord
{
    WORD wGoodsId;
    WORD wKind;
    INT32 nPrice;
    INT32 nValue;
    BYTE byPriceDir;
    BYTE byValueDir;
    BYTE byBase;
    BYTE byDecimals;
};
#pragma pack(pop)
static_assert(sizeof(StatRecord) == 16, "statistics record");

class InfoSimMarketStatsTest : public InfoSimClientTest
{
protected:
    void Start(const std::string& strOptions) { StartSim(NOW, strOptions); }
    static std::vector<StatRecord> Parse(const BYTE* pBlock)
    {
        std::vector<StatRecord> records(54);
        memcpy(records.data(), pBlock, 864);
        return records;
    }
    CGoodsPriceItem Quote(WORD wGoodsId)
    {
        std::vector<CGoodsPriceItem> items = Records<CGoodsPriceItem>(sim.Control("quote " + std::to_string(wGoodsId)));
        EXPECT_EQ(1u, items.size());
        return items.empty() ? CGoodsPriceItem() : items[0];
    }
};

// A push session of user zhang that records the class-10 packets whose first record type is a code.
struct StatsReceiver
{
    TestWindow window;
    CJxHollivar receiver;
    std::vector<std::vector<BYTE>> packets;

    bool Start(int nPort)
    {
        window.handler = [this](UINT nMessage, WPARAM wParam, LPARAM lParam)
        {
            if (nMessage == WM_RECV_SOCKET)
                receiver.NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
            if (nMessage != WM_RECV_DATA)
                return;
            const BYTE* p = reinterpret_cast<const BYTE*>(receiver.GetData(static_cast<unsigned char>(wParam >> 16)));
            if (p == nullptr)
                return;
            DWORD dwBody;
            memcpy(&dwBody, p + 4, 4);
            if (p[0] == 10 && dwBody > 5 && p[10 + 5] >= 41 && p[10 + 5] <= 48)
                packets.emplace_back(p, p + 10 + dwBody);
        };
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<char> block = LoginBlock("zhang", "pw");
        return receiver.SetNetPara(address, nPort, block.data(), 60000, 1, 200) == 1 &&
               receiver.InitReceive(window.Handle()) == 1 && receiver.StartNetReceive() == 1;
    }
    ~StatsReceiver()
    {
        receiver.StopNetReceive();
        receiver.FreeReceive();
    }
};
} // namespace

// Every code ranks the goods of one exchange: the lists in their order, with the kinds of
// every formatting rule, the goods' prices, decimals and directions.
TEST_F(InfoSimMarketStatsTest, EachCodeRanksOneExchange)
{
    Start("--rate 0");
    std::map<WORD, CGoodsMainInfo> goods;
    for (const CGoodsMainInfo& g : Records<CGoodsMainInfo>(sim.Control("table goods")))
        goods[g.m_wGoodsId] = g;
    const WORD kinds[9] = {1, 2, 3, 4, 7, 5, 6, 9, 8};
    std::set<int> exchanges;
    for (int nCode = 41; nCode <= 48; nCode++)
    {
        SCOPED_TRACE(nCode);
        const std::vector<BYTE> reply = Request({'e', BYTE(nCode), BYTE(nCode), 1});
        ASSERT_EQ(874u, reply.size());
        EXPECT_EQ('e', reply[0]);
        EXPECT_EQ(nCode, reply[1]);
        const std::vector<StatRecord> records = Parse(reply.data() + 10);
        int nExchange = -1;
        for (int nList = 0; nList < 9; nList++)
        {
            long long nPrevious = 0;
            for (int i = 0; i < 6; i++)
            {
                const StatRecord& r = records[nList * 6 + i];
                if (r.wGoodsId == 0)
                {
                    EXPECT_EQ(0, r.wKind);
                    continue;
                }
                ASSERT_EQ(1u, goods.count(r.wGoodsId));
                if (nExchange < 0)
                    nExchange = goods[r.wGoodsId].m_byExchange;
                EXPECT_EQ(nExchange, goods[r.wGoodsId].m_byExchange) << "one exchange per code";
                EXPECT_EQ(kinds[nList], r.wKind) << "list " << nList;
                const CGoodsPriceItem quote = Quote(r.wGoodsId);
                EXPECT_EQ(quote.m_Tick.m_nPrice, r.nPrice);
                EXPECT_EQ(quote.m_byDecimals, r.byDecimals);
                EXPECT_EQ(10, r.byBase);
                const int nPriceDir = quote.m_Tick.m_nPrice < quote.m_nPrevClose   ? 0
                                      : quote.m_Tick.m_nPrice > quote.m_nPrevClose ? 1
                                                                                   : 2;
                EXPECT_EQ(nPriceDir, r.byPriceDir);
                // The rise and fall lists: direction by the list, magnitudes largest first.
                if (nList == 0)
                {
                    EXPECT_EQ(1, r.byValueDir);
                }
                if (nList == 1)
                {
                    EXPECT_EQ(0, r.byValueDir);
                }
                if (nList == 3)
                {
                    EXPECT_GT(r.nValue, 0);
                }
                if (nList == 4)
                {
                    EXPECT_LT(r.nValue, 0) << "signed";
                }
                // Signed values: the magnitude lists carry the sign in the direction.
                const bool bMagnitude = nList <= 2 || nList == 6 || nList == 7;
                const long long nSigned = bMagnitude && r.byValueDir == 0 ? -(long long)r.nValue : r.nValue;
                // Lists 1, 4 and 7 put the smallest first, the others the largest.
                const long long nKey = nList == 1 || nList == 4 || nList == 7 ? -nSigned : nSigned;
                if (i > 0)
                {
                    EXPECT_LE(nKey, nPrevious) << "list " << nList << " record " << i;
                }
                nPrevious = nKey;
            }
        }
        // The rise list's first value is today's change of its goods in per cent.
        const StatRecord& top = records[0];
        if (top.wGoodsId != 0)
        {
            const CGoodsPriceItem quote = Quote(top.wGoodsId);
            long long nScale = 1;
            for (int d = 0; d < quote.m_byDecimals; d++)
                nScale *= 10;
            EXPECT_EQ((long long)(quote.m_Tick.m_nPrice - quote.m_nPrevClose) * 100 * nScale / quote.m_nPrevClose,
                      top.nValue);
        }
        if (nExchange >= 0)
        {
            EXPECT_TRUE(exchanges.insert(nExchange).second) << "another exchange for each code";
        }
    }
    EXPECT_GE(exchanges.size(), 6u);
    // A request that is not code, code, 1 gets an empty reply of its kind.
    const std::vector<BYTE> reply = Request({'e', 43, 44, 1});
    ASSERT_EQ(10u, reply.size());
    EXPECT_EQ(43, reply[1]);
}

// The block is pushed on the control command, and by itself when the rankings change.
TEST_F(InfoSimMarketStatsTest, BlockIsPushedOnCommandAndWhenTheRankingsChange)
{
    Start("--rate 2000");
    StatsReceiver push;
    ASSERT_TRUE(push.Start(sim.PushPort()));
    ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 1", 5000));
    EXPECT_EQ("OK 1", sim.Control("push-market-stats zhang 44"));
    ASSERT_TRUE(PumpUntil([&] { return !push.packets.empty(); }, 5000));
    const std::vector<BYTE> packet = push.packets[0];
    ASSERT_EQ(10u + 6 + 864, packet.size());
    EXPECT_EQ(10, packet[0]);
    EXPECT_EQ(10 + 6 + 864 - 10, packet[10] | (packet[11] << 8)) << "the body's end offset";
    EXPECT_EQ(44, packet[15]) << "the first record type is the code";
    const std::vector<BYTE> reply = Request({'e', 44, 44, 1});
    ASSERT_EQ(874u, reply.size());
    EXPECT_EQ(std::vector<BYTE>(reply.begin() + 10, reply.end()), std::vector<BYTE>(packet.begin() + 16, packet.end()));
    EXPECT_EQ(0u, sim.Control("push-market-stats zhang 40").find("ERR"));

    // Prices of the goods of code 41 move once they are registered: new rankings are pushed.
    push.packets.clear();
    std::vector<BYTE> first = Request({'e', 41, 41, 1});
    ASSERT_EQ(874u, first.size());
    std::vector<BYTE> reg = {'e', 2, 0, 0};
    std::set<WORD> ranked;
    for (const StatRecord& r : Parse(first.data() + 10))
        if (r.wGoodsId != 0)
            ranked.insert(r.wGoodsId);
    ASSERT_FALSE(ranked.empty());
    PutU16(reg, unsigned(ranked.size()));
    for (WORD id : ranked)
        PutU16(reg, id);
    ASSERT_GT(Request(reg).size(), 10u);
    ASSERT_TRUE(PumpUntil([&] { return !push.packets.empty(); }, 10000)) << "pushed when the rankings change";
    EXPECT_EQ(41, push.packets[0][15]);
    EXPECT_NE(std::vector<BYTE>(first.begin() + 10, first.end()),
              std::vector<BYTE>(push.packets[0].begin() + 16, push.packets[0].end()));
}

// Chosen goods are left out of the title-value replies until the command is taken back.
TEST_F(InfoSimMarketStatsTest, TitleValuesLeaveOutTheChosenGoods)
{
    Start("--rate 0");
    auto ask = [&]
    {
        std::vector<BYTE> r = {'e', 1};
        PutU16(r, 3);
        PutU16(r, 1);
        PutU16(r, 2);
        PutU16(r, 3);
        r.push_back(1);
        r.push_back(6);
        const std::vector<BYTE> reply = Request(r);
        std::vector<WORD> ids;
        for (size_t i = 10; i + 6 <= reply.size(); i += 6)
            ids.push_back(WORD(reply[i] | (reply[i + 1] << 8)));
        return ids;
    };
    EXPECT_EQ((std::vector<WORD>{1, 2, 3}), ask());
    EXPECT_EQ("OK 2", sim.Control("omit-title-goods 2,3"));
    EXPECT_EQ((std::vector<WORD>{1}), ask());
    EXPECT_EQ("OK 0", sim.Control("omit-title-goods none"));
    EXPECT_EQ((std::vector<WORD>{1, 2, 3}), ask());
    EXPECT_EQ(0u, sim.Control("omit-title-goods 2,x").find("ERR"));
}
