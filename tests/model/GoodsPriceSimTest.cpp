// The goods price manager against the information-server simulator: the exact
// registration requests, the price records of the replies, pushed updates
// through the receive library, title values and period statistics.
#include "PriceTestSupport.h"
#include "OutsideTestSupport.h"
#include "JxHollivar.h"
#include "NetRequestManager.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <memory>

using namespace pricetest;
using namespace outsidetest;

namespace
{
// Strips the "OK " of a good answer and puts any other answer in angle brackets, so a refusal
// can't pass for a value: "OK 10 11 12" gives "10 11 12", while "ERR no goods" gives "<ERR no
// goods>". A caller that parses a number with atol then gets 0, because the text starts with a
// bracket.
std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : std::string("<") + strAnswer + ">";
}

// Writes the low byte of a word before the high byte, as the requests carry them: {10, 11} becomes
// "0A000B00". An empty list gives no digits, so its count stands alone in the request.
std::string HexWords(const std::vector<WORD>& ids)
{
    std::vector<BYTE> bytes;
    for (WORD w : ids)
    {
        bytes.push_back(BYTE(w & 0xFF));
        bytes.push_back(BYTE(w >> 8));
    }
    return Hex(bytes.data(), bytes.size());
}

// A count is one word on the wire, so a value above 65535 would be cut here.
std::string HexCount(size_t n)
{
    return HexWords({WORD(n)});
}

// The request 'e'/2 as it should leave: releases, registrations, and the page
// part when the page shows goods.
std::string Registration(const std::vector<WORD>& release, const std::vector<WORD>& reg, const std::vector<WORD>* pPage)
{
    // Kind first (0x65 is 'e', then 2), then two lists, each behind its own count. Release {10}
    // and register {14} give "6502" "0100" "0A00" "0100" "0E00". An empty list still sends its
    // count "0000".
    std::string s = "6502" + HexCount(release.size()) + HexWords(release) + HexCount(reg.size()) + HexWords(reg);
    // The text goes out with its terminating zero, hence the + 1. A null pointer leaves the page
    // part out altogether, which is not the same as a page list with count 0.
    if (pPage != nullptr)
        s += Hex(GpchVerifyGoods, strlen(GpchVerifyGoods) + 1) + HexCount(pPage->size()) + HexWords(*pPage);
    return s;
}

// Runs the real price manager against a simulator that is steered by text commands. Requests go
// through m_requests, which the manager reaches by the global GpKelvora. Pushed packets come back
// through the receiver and the messages of m_window, so they arrive only while a test pumps
// messages, and only after StartReceiver.
class GoodsPriceSimTest : public ::testing::Test
{
protected:
    // A failed assertion in here makes the framework skip the test body, but TearDown still runs.
    // It must therefore cope with a set-up that stopped halfway.
    void SetUp() override
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--rate 0");
        m_pWorld.reset(new PriceWorld(0));
        // The master tables as the server has them.
        std::vector<BYTE> goods = FromHex(Answer(m_sim.Control("table goods")));
        // The bytes are read as an array of structures below, so a remainder would mean that both
        // sides disagree about the record size.
        ASSERT_EQ(0u, goods.size() % sizeof(CGoodsMainInfo));
        // An empty answer would pass the remainder check, as 0 divides evenly. The lower bound
        // catches that and also ensures enough goods for the test that registers ids up to 100.
        ASSERT_GE(goods.size() / sizeof(CGoodsMainInfo), 120u);
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(reinterpret_cast<const CGoodsMainInfo*>(goods.data()),
                                                WORD(goods.size() / sizeof(CGoodsMainInfo))));
        std::vector<BYTE> exchanges = FromHex(Answer(m_sim.Control("table exchanges")));
        ASSERT_TRUE(GpExchangeManager->SetExchanges(reinterpret_cast<const CExchangeItem*>(exchanges.data()),
                                                    int(exchanges.size() / sizeof(CExchangeItem))));
        m_requests.SetServerPara("127.0.0.1", m_sim.Port(), m_sim.PushPort());
        m_requests.SetPath("C:\\Quovex\\CFG\\zhang\\", "");
        // The global borrows the fixture's member and doesn't own it. TearDown takes the pointer
        // back before the member goes away.
        GpKelvora = &m_requests;
    }
    // The receiver goes first, while the window and the simulator it works with still exist. The
    // window's handler uses m_receiver without a check, so no messages may be pumped after this.
    void TearDown() override
    {
        m_receiver.reset();
        GpKelvora = NULL;
        m_pWorld.reset();
        WSACleanup();
    }
    CGoodsPriceManager& Prices() { return m_pWorld->Prices(); }
    FakeShell& Shell() { return m_pWorld->m_shell; }

    // 101 is 'e' in decimal, so this asks for the requests of kind 'e'/2. The number keeps growing
    // during a test, which is why the tests compare it with an earlier value.
    long RequestCount() { return atol(Answer(m_sim.Control("count 101 2")).c_str()); }
    std::string LastRequest() { return Answer(m_sim.Control("last 101 2")); }

    // The receive library delivering pushed packets into the price manager.
    void StartReceiver()
    {
        // The receiver has to exist before the handler is called, since the handler uses it at the
        // first socket message.
        m_receiver.reset(new CJxHollivar);
        // Data takes two steps through the same window: a socket message lets the receiver read,
        // and the receiver's data message then names a packet to fetch. Packets whose low byte of
        // wParam isn't 10 are ignored here and not counted.
        m_window.handler = [this](UINT nMessage, WPARAM wParam, LPARAM lParam)
        {
            if (nMessage == WM_RECV_SOCKET)
                m_receiver->NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
            else if (nMessage == WM_RECV_DATA && (wParam & 0xFF) == 10)
            {
                const BYTE* p = reinterpret_cast<const BYTE*>(m_receiver->GetData(BYTE(wParam >> 16)));
                if (p == nullptr)
                    return;
                // The body length stands in bytes 4 to 7, low byte first, and the body starts at
                // byte 10. Bytes 12 01 00 00 (hex) mean 0x112, or 274 bytes. The casts keep the
                // shifts unsigned, so a high byte of 0x80 or more doesn't run into a sign bit.
                DWORD dwBody = DWORD(p[4]) | (DWORD(p[5]) << 8) | (DWORD(p[6]) << 16) | (DWORD(p[7]) << 24);
                // The fixture itself travels as the context pointer, from which OnItemlessRecord
                // finds its way back to the test's lists.
                m_nApplied += Prices().ReceiveQuotePacket(p + 10, int(dwBody), NULL, this, &OnItemlessRecord);
                ++m_nPackets;
            }
        };
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<char> block = LoginBlock("zhang", "pw");
        // Parameters, then the window that gets the messages, then the start: the receiver is
        // taken through these in this order. The port is a separate argument, and sin_port stays
        // 0.
        ASSERT_EQ(1, m_receiver->SetNetPara(address, m_sim.PushPort(), block.data(), 60000, 1, 200));
        ASSERT_EQ(1, m_receiver->InitReceive(m_window.Handle()));
        ASSERT_EQ(1, m_receiver->StartNetReceive());
        // Both ends are awaited: the simulator must list the push connection and the receiver must
        // have seen it open. The second needs pumping, because the client learns of it through
        // window messages. A push sent earlier could find no connection.
        ASSERT_TRUE(m_sim.WaitForAnswer("pushers *", "OK 1", 5000));
        ASSERT_TRUE(PumpUntil([&] { return m_receiver->m_nConnectState == 1; }, 5000));
    }

    // The server's record of a goods.
    CGoodsPriceItem ServerQuote(WORD wGoodsId)
    {
        // Asks the simulator anew at each call, so the result shows its state at that moment. Call
        // it after the pushed packets have been pumped in, or the two sides are at different
        // points.
        std::vector<BYTE> bytes = FromHex(Answer(m_sim.Control("quote " + std::to_string(wGoodsId))));
        CGoodsPriceItem item;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. The size test below then keeps memcpy within the answer.
        EXPECT_EQ(sizeof(item), bytes.size());
        if (bytes.size() == sizeof(item))
            memcpy(&item, bytes.data(), sizeof(item));
        return item;
    }

    // What the walk hands on of a record without an item.
    struct ItemlessRecord
    {
        WORD wGoodsId;
        BYTE byType;
        std::vector<BYTE> bytes; // from the goods id on
    };
    static void OnItemlessRecord(WORD wGoodsId, BYTE byType, const BYTE* p, int nLength, void* pContext)
    {
        // A static function has no test object of its own, so it works on the fixture passed as
        // context.
        GoodsPriceSimTest* pTest = static_cast<GoodsPriceSimTest*>(pContext);
        // The bytes are copied, so a test can inspect them long after the packet they came from.
        pTest->m_itemless.push_back({wGoodsId, byType, std::vector<BYTE>(p, p + nLength)});
        ++pTest->m_nPackets;
    }
    // Kept in order of arrival; the market event test relies on it and picks its records by index.
    std::vector<ItemlessRecord> m_itemless;

    InfoSimulator m_sim;
    std::unique_ptr<PriceWorld> m_pWorld;
    CNetRequestManager m_requests;
    TestWindow m_window;
    std::unique_ptr<CJxHollivar> m_receiver;
    int m_nApplied = 0;
    // Counts packets, and in addition one for each record without an item. A packet that holds
    // such a record raises it by more than 1, so tests wait for "at least" and not for an exact
    // number.
    int m_nPackets = 0;
};
}

// The steps share one price manager and build on one another: the counts one step leaves are where
// the next begins. Goods 10 goes 1, 2, 1, 0 through the first four. Moving or inserting a step
// changes what the later ones should send.
TEST_F(GoodsPriceSimTest, RegistrationSequencesSendExactlyTheseRequests)
{
    struct Step
    {
        const char* pszName;
        std::vector<WORD> release;
        std::vector<WORD> reg;
        // TRUE also releases registered goods that neither the caller names nor the page shows.
        BOOL bReleaseUnlisted;
        std::vector<WORD> page; // empty: the page shows no goods
        std::set<WORD> ticker;
        const char* pszRequest; // NULL: nothing is sent
        std::vector<std::pair<WORD, int>> counts;
    };
    const std::vector<WORD> page1213 = {12, 13, 14};
    // Goods 10 and 11 are both released, but 10 was held twice and drops to 1, so only 11 is
    // named. These strings must outlive the table of steps, which keeps just their c_str pointers.
    std::string strRequestC = Registration({11}, {}, &page1213);
    // The caller releases nothing here. Goods 10 still has count 1 but isn't on the page {12, 13,
    // 14}, so the unlisted release names it.
    std::string strRequestD = Registration({10}, {14}, &page1213);
    const std::vector<WORD> page14 = {14};
    // 12 and 13 are released and neither is on the page, yet 12 is missing from the request and
    // keeps its count of 1, because the ticker shows it.
    std::string strRequestE = Registration({13}, {}, &page14);
    std::string strRequestA = Registration({}, {10, 11, 12}, nullptr);
    std::string strRequestB = Registration({}, {13}, nullptr);
    // 15 was never registered and goes out straight away. 14 stands at 2 and is released twice, so
    // it reaches 0 and is named once.
    std::string strRequestG = Registration({15, 14}, {16}, nullptr);
    // The page {17, 14, 17, 16, 14} reduced to first appearances, in page order.
    const std::vector<WORD> pageOnce = {17, 14, 16};
    std::string strRequestH = Registration({}, {17}, &pageOnce);
    std::string strRequestI = Registration({}, {20}, nullptr);
    const std::vector<WORD> pageSwitched = {20, 21, 22};
    // 20 falls to 0 but is left out of the releases, as the page still shows it. 23 has no item
    // and isn't on the page, so it is named.
    std::string strRequestJ = Registration({23}, {21, 22}, &pageSwitched);
    const std::vector<WORD> pageClosing = {21, 22};
    // Here the page lists 21 as well, but the call registers nothing, and the release is sent all
    // the same. Compare the request for 20 above.
    std::string strRequestK = Registration({21}, {}, &pageClosing);
    const Step steps[] = {
        {"first registration builds the table",
         {},
         {10, 11, 12},
         FALSE,
         {},
         {},
         strRequestA.c_str(),
         {{10, 1}, {11, 1}, {12, 1}}},
        {"held goods only count", {}, {10, 13}, FALSE, {}, {}, strRequestB.c_str(), {{10, 2}, {13, 1}}},
        {"releases to 0 are sent, the page follows",
         {10, 11},
         {},
         FALSE,
         page1213,
         {},
         strRequestC.c_str(),
         {{10, 1}, {11, 0}, {12, 1}, {13, 1}}},
        {"goods the page does not show are released",
         {},
         {14},
         TRUE,
         page1213,
         {},
         strRequestD.c_str(),
         {{10, 0}, {12, 1}, {13, 1}, {14, 1}}},
        {"the ticker keeps its goods",
         {12, 13},
         {},
         FALSE,
         page14,
         {12},
         strRequestE.c_str(),
         {{12, 1}, {13, 0}, {14, 1}}},
        {"only counts change: nothing is sent", {}, {12, 14}, FALSE, {}, {}, nullptr, {{12, 2}, {14, 2}}},
        {"a goods without item is released at once",
         {15, 14, 14},
         {16},
         FALSE,
         {},
         {},
         strRequestG.c_str(),
         {{14, 0}, {16, 1}}},
        {"a goods shown twice goes once in the page's list",
         {},
         {17},
         FALSE,
         {17, 14, 17, 16, 14},
         {},
         strRequestH.c_str(),
         {{16, 1}, {17, 1}}},
        {"a chart registers its goods", {}, {20}, FALSE, {}, {}, strRequestI.c_str(), {{20, 1}}},
        // A list whose reply has not come (20 and 23 not counted for it) switches to
        // other goods; the chart still shows 20: its count goes, the server keeps it.
        {"a goods the page still shows after a switch stays registered",
         {20, 23},
         {21, 22},
         FALSE,
         pageSwitched,
         {},
         strRequestJ.c_str(),
         {{20, 0}, {21, 1}, {22, 1}}},
        // A window that closes releases while it still lists its goods.
        {"a plain release is sent though the page still lists the goods",
         {21},
         {},
         FALSE,
         pageClosing,
         {},
         strRequestK.c_str(),
         {{21, 0}, {22, 1}}},
    };
    for (const Step& s : steps)
    {
        Shell().m_pageIds = s.page;
        // An empty page is reported as not complete, and the expected request then has no page
        // part.
        Shell().m_bPageComplete = !s.page.empty();
        Shell().m_tickerIds = s.ticker;
        CWordArray release, reg;
        Fill(release, s.release);
        Fill(reg, s.reg);
        long nBefore = RequestCount();
        EXPECT_EQ(1, Prices().DeleteAddGoods(NULL, release, reg, s.bReleaseUnlisted, 1)) << s.pszName;
        if (s.pszRequest == nullptr)
        {
            // The last request can't be compared here, since it would still be the one of an
            // earlier step. The unchanged count is what shows that nothing left.
            EXPECT_EQ(nBefore, RequestCount()) << s.pszName;
        }
        else
        {
            EXPECT_EQ(nBefore + 1, RequestCount()) << s.pszName;
            EXPECT_EQ(s.pszRequest, LastRequest()) << s.pszName;
        }
        for (const auto& count : s.counts)
            EXPECT_EQ(count.second, Prices().GetRegCount(count.first)) << s.pszName << ", goods " << count.first;
    }
    EXPECT_TRUE(m_pWorld->m_boxes.m_boxes.empty());
}

// The limit applies to the call as a whole: 101 goods are refused with one message box, and none
// of them is sent. The same call with 100 then works.
TEST_F(GoodsPriceSimTest, AHundredGoodsAreSentAHundredAndOneAreNot)
{
    std::vector<WORD> ids;
    for (WORD w = 1; w <= 101; ++w)
        ids.push_back(w);
    CWordArray reg;
    Fill(reg, ids);
    EXPECT_EQ(0, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    EXPECT_EQ(0, RequestCount());
    ASSERT_EQ(1u, m_pWorld->m_boxes.m_boxes.size());
    EXPECT_STREQ(PRICE_TEXT_TOO_MANY_REQUESTED, m_pWorld->m_boxes.m_boxes[0].m_strText);

    ids.pop_back();
    // Fill replaces what the array held. If it appended, the call below would be over the limit
    // again.
    Fill(reg, ids);
    EXPECT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    EXPECT_EQ(1, RequestCount());
    EXPECT_EQ(Registration({}, ids, nullptr), LastRequest());
    for (WORD w : ids)
        ASSERT_EQ(1, Prices().GetRegCount(w)) << w;
    EXPECT_EQ(1u, m_pWorld->m_boxes.m_boxes.size());

    // After a reconnect every goods of the page is registered again.
    Shell().ShowPage({3, 4});
    EXPECT_EQ(1, Prices().RequestAllPaneGoods());
    const std::vector<WORD> page = {3, 4};
    // Spelled out: no releases, two registrations, then the page part with the same two goods.
    // Both are registered already and are sent regardless, because the server may have forgotten
    // them.
    EXPECT_EQ("650200000200" + HexWords(page) + Hex(GpchVerifyGoods, strlen(GpchVerifyGoods) + 1) + "0200" +
                  HexWords(page),
              LastRequest());
    // Each count becomes the number of panes that list the goods, not one more than before.
    EXPECT_EQ(1, Prices().GetRegCount(3));
    EXPECT_EQ(1, Prices().GetRegCount(4));
    EXPECT_EQ(1, Prices().GetRegCount(5)) << "not on the page: untouched";
    Shell().ShowPage({3, 4, 3});
    EXPECT_EQ(1, Prices().RequestAllPaneGoods());
    // The count is set from the page {3, 4, 3}, where goods 3 appears twice. Added to the earlier
    // 1, it would be 3.
    EXPECT_EQ(2, Prices().GetRegCount(3)) << "two panes list it";
    EXPECT_EQ(1, Prices().GetRegCount(4));
}

// Checks the items in two stages, first as the registration's reply filled them and then after
// pushed trades. Goods 11 is registered but never pushed, to show that updates for its neighbours
// don't touch it.
TEST_F(GoodsPriceSimTest, RepliesAndPushedUpdatesKeepTheItemsAsTheServerHasThem)
{
    const std::vector<WORD> goods = {10, 11, 40};
    CWordArray reg;
    Fill(reg, goods);
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    for (WORD w : goods)
    {
        CGoodsPriceExItem* pItem = Prices().GetGoodsPriceExItem(w);
        ASSERT_NE(nullptr, pItem) << w;
        CGoodsPriceItem server = ServerQuote(w);
        EXPECT_EQ(0, memcmp(&server, &pItem->m_PriceItem, sizeof(server))) << w;
    }

    StartReceiver();
    CGoodsPriceExItem* pTen = Prices().GetGoodsPriceExItem(10);
    // Copied now, because pTen points at the live item and would show the new volume after the
    // pushes.
    INT32 nFirstVolume = pTen->m_PriceItem.m_Tick.m_nVolume;
    EXPECT_EQ("OK 1", m_sim.Control("push-goods zhang 10 6"));
    EXPECT_EQ("OK 1", m_sim.Control("push-goods zhang 40 3"));
    // Six packets for goods 10 and three for 40 make 9. The wait has to cover both, or the
    // server's record could be ahead of ours in the comparison.
    ASSERT_TRUE(PumpUntil([&] { return m_nPackets >= 9; }, 10000)) << m_nPackets;
    EXPECT_GE(m_nApplied, 9);
    EXPECT_GT(pTen->m_PriceItem.m_Tick.m_nVolume, nFirstVolume);
    for (WORD w : {10, 40})
    {
        const CGoodsPriceItem& p = Prices().GetGoodsPriceExItem(w)->m_PriceItem;
        CGoodsPriceItem server = ServerQuote(w);
        EXPECT_EQ(server.m_Tick.m_time, p.m_Tick.m_time) << w;
        EXPECT_EQ(server.m_Tick.m_nPrice, p.m_Tick.m_nPrice) << w;
        EXPECT_EQ(server.m_Tick.m_nVolume, p.m_Tick.m_nVolume) << w;
        EXPECT_EQ(server.m_Tick.m_nAmount, p.m_Tick.m_nAmount) << w;
        EXPECT_EQ(server.m_nHigh, p.m_nHigh) << w;
        EXPECT_EQ(server.m_nLow, p.m_nLow) << w;
        EXPECT_EQ(server.m_nPrevVolume, p.m_nPrevVolume) << w;
        EXPECT_EQ(server.m_nInnerVolume, p.m_nInnerVolume) << w;
        EXPECT_EQ(server.m_nOuterVolume, p.m_nOuterVolume) << w;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(server.m_nLastPrices[i], p.m_nLastPrices[i]) << w << " last " << i;
            EXPECT_EQ(server.m_nAskPrice[i], p.m_nAskPrice[i]) << w << " ask " << i;
            EXPECT_EQ(server.m_nBidPrice[i], p.m_nBidPrice[i]) << w << " bid " << i;
            EXPECT_EQ(server.m_nAskVolume[i], p.m_nAskVolume[i]) << w << " ask volume " << i;
            EXPECT_EQ(server.m_nBidVolume[i], p.m_nBidVolume[i]) << w << " bid volume " << i;
        }
        // The pushed tick carries the book after the trade: three levels a side,
        // the levels the price record holds.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(p.m_nAskPrice[i], p.m_Tick.m_nAskPrice[i]) << w << " tick ask " << i;
            EXPECT_EQ(p.m_nAskVolume[i], p.m_Tick.m_nAskVolume[i]) << w << " tick ask volume " << i;
            EXPECT_EQ(p.m_nBidPrice[i], p.m_Tick.m_nBidPrice[i]) << w << " tick bid " << i;
            EXPECT_EQ(p.m_nBidVolume[i], p.m_Tick.m_nBidVolume[i]) << w << " tick bid volume " << i;
        }
    }
    const CTickRecord& tenTick = pTen->m_PriceItem.m_Tick;
    EXPECT_GT(tenTick.m_nAskPrice[0], tenTick.m_nPrice);
    // Index 2 is the deepest of the three levels, so a value here shows that the tick's book was
    // filled to its end.
    EXPECT_GT(tenTick.m_nAskVolume[2], 0);
    EXPECT_GT(tenTick.m_nBidVolume[2], 0);
    // Goods 11 had no update.
    CGoodsPriceItem eleven = ServerQuote(11);
    EXPECT_EQ(0, memcmp(&eleven, &Prices().GetGoodsPriceExItem(11)->m_PriceItem, sizeof(eleven)));
}

// A goods a chart pane drops (ReleaseGoods: nothing sent then) is released at
// the server by the next registration request, unless it was registered again.
TEST_F(GoodsPriceSimTest, ADroppedGoodsIsReleasedByTheNextRequest)
{
    // Sends the command at each use, so every check sees the server's list as it is then.
    auto registered = [&]() { return Answer(m_sim.Control("registered zhang")); };
    CWordArray reg;
    Fill(reg, {10, 11, 12});
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    ASSERT_EQ("10 11 12", registered());
    const long nRequests = RequestCount();

    Prices().ReleaseGoods(11);
    Prices().ReleaseGoods(12);
    // The two sides differ on purpose from here: our item is gone, while the server keeps the
    // goods registered until a later request tells it.
    EXPECT_EQ(nullptr, Prices().GetGoodsPriceExItem(11));
    EXPECT_EQ(nRequests, RequestCount()) << "nothing is sent at the release";
    EXPECT_EQ("10 11 12", registered());
    // Both 11 and 12 wait in this list for the next request. Registering 12 takes it off again, 11
    // goes out as a release, and the list ends up empty.
    ASSERT_EQ(2, Prices().GetUntoldReleases().GetSize());

    // The next request: 12 registered again stays; 11 is released with it.
    Fill(reg, {40, 12});
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    EXPECT_EQ(nRequests + 1, RequestCount());
    EXPECT_EQ("10 12 40", registered());
    EXPECT_EQ(0, Prices().GetUntoldReleases().GetSize());
    ASSERT_NE(nullptr, Prices().GetGoodsPriceExItem(12));

    // A goods held twice is not freed by one release.
    Fill(reg, {40});
    // 40 was registered by the previous request, so this makes its count 2. One release leaves 1,
    // which keeps the item and puts nothing on the waiting list.
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    Prices().ReleaseGoods(40);
    EXPECT_EQ(0, Prices().GetUntoldReleases().GetSize());
    EXPECT_NE(nullptr, Prices().GetGoodsPriceExItem(40));
}

// Trades flagged the first of the day, closing the market or not counted, and
// changes of the best level between trades, as the server pushes them.
TEST_F(GoodsPriceSimTest, FlaggedTradesAndLevelChangesReachTheItems)
{
    // The cash goods of exchange 17 are in the table.
    bool bCash = false;
    // Ids may have gaps, for which the lookup gives NULL, so the search goes on past them and ends
    // at the first hit.
    for (WORD w = 1; w < 2000 && !bCash; ++w)
    {
        const CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(w);
        bCash = pInfo != NULL && pInfo->m_byExchange == 17;
    }
    EXPECT_TRUE(bCash);

    // A stock and a futures goods.
    const std::vector<WORD> goods = {10, 330};
    ASSERT_EQ(0, GpGoodsManager->GetGoodsMainInfo(330)->m_byStockFlag);
    CWordArray reg;
    Fill(reg, goods);
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    StartReceiver();

    struct Case
    {
        const char* flag;
        BYTE byFlagBits; // of TICK_FLAG_MERGE | TICK_FLAG_CLOSED
        BYTE bySkip;
    };
    // The first two kinds show in the tick's flag bits. A trade that isn't counted sets neither
    // bit and is marked in m_byInvalid instead.
    const Case cases[] = {{"first", TICK_FLAG_MERGE, 0}, {"close", TICK_FLAG_CLOSED, 0}, {"skip", 0, 1}};
    for (WORD w : goods)
    {
        for (const Case& c : cases)
        {
            // Taken before the push, as the counter runs on through all the cases.
            const int nBefore = m_nPackets;
            const std::string strTime =
                Answer(m_sim.Control("push-trade zhang " + std::to_string(w) + " " + c.flag));
            // The answer is the time of the trade. A refused command comes in angle brackets,
            // parses as 0 and stops the test here instead of in a long wait.
            ASSERT_NE(0, atol(strTime.c_str())) << strTime;
            ASSERT_TRUE(PumpUntil([&] { return m_nPackets > nBefore; }, 10000)) << c.flag;
            const CGoodsPriceExItem* pItem = Prices().GetGoodsPriceExItem(w);
            const CTickRecord& tick = pItem->m_PriceItem.m_Tick;
            EXPECT_EQ(atol(strTime.c_str()), tick.m_time) << w << " " << c.flag;
            // The mask leaves the tick's other flags out of this check; the comparison of the
            // whole tick below covers them.
            EXPECT_EQ(c.byFlagBits, tick.m_byFlags & (TICK_FLAG_MERGE | TICK_FLAG_CLOSED)) << w << " " << c.flag;
            EXPECT_EQ(c.bySkip, tick.m_byInvalid) << w << " " << c.flag;
            const CGoodsPriceItem server = ServerQuote(w);
            EXPECT_EQ(0, memcmp(&server.m_Tick, &tick, sizeof(tick))) << w << " " << c.flag;
        }
    }

    // Level 1 changes without a trade: records 8 to 11, level 0.
    const CGoodsPriceExItem* pTen = Prices().GetGoodsPriceExItem(10);
    // Kept as a value, so the check at the end can show that level changes leave the last trade's
    // time alone.
    const INT32 nTime = pTen->m_PriceItem.m_Tick.m_time;
    const int nBefore = m_nPackets;
    EXPECT_EQ("OK 1", m_sim.Control("push-levels zhang 10 3"));
    ASSERT_TRUE(PumpUntil([&] { return m_nPackets >= nBefore + 3; }, 10000));
    const CGoodsPriceItem server = ServerQuote(10);
    EXPECT_EQ(server.m_nAskPrice[0], pTen->m_PriceItem.m_nAskPrice[0]);
    EXPECT_EQ(server.m_nAskVolume[0], pTen->m_PriceItem.m_nAskVolume[0]);
    EXPECT_EQ(server.m_nBidPrice[0], pTen->m_PriceItem.m_nBidPrice[0]);
    EXPECT_EQ(server.m_nBidVolume[0], pTen->m_PriceItem.m_nBidVolume[0]);
    EXPECT_EQ(0, pTen->m_byLevel);
    EXPECT_EQ(43, pTen->m_byChangeCode) << "the bid volume of level 1 came last";
    EXPECT_EQ(nTime, pTen->m_PriceItem.m_Tick.m_time) << "no trade";

    // Just the first three characters are compared, so the wording of the refusal is free to
    // change.
    EXPECT_EQ("ERR", m_sim.Control("push-trade zhang 10 opening").substr(0, 3));
    EXPECT_EQ("ERR", m_sim.Control("push-levels zhang 0").substr(0, 3));
}

// The server's market events: a goods joins, one leaves, the markets of a list of
// exchanges are cleared and closed. The price manager applies each record and the
// walk hands it on (goods id, type, record) to whoever follows the page.
TEST_F(GoodsPriceSimTest, MarketEventsAreAppliedAndHandedOn)
{
    const std::vector<WORD> goods = {10, 11, 200};
    CWordArray reg;
    Fill(reg, goods);
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    StartReceiver();
    const BYTE byExchange10 = GpGoodsManager->GetGoodsMainInfo(10)->m_byExchange;
    const BYTE byExchange200 = GpGoodsManager->GetGoodsMainInfo(200)->m_byExchange;
    // The close and clear below are checked on 200 and, as a counter-check, on 10. With a shared
    // exchange that would prove nothing.
    ASSERT_NE(byExchange10, byExchange200);

    // Goods added: the new goods is in the server's table and in ours.
    std::string strId =
        Answer(m_sim.Control("push-goods-added zhang " + std::to_string(byExchange10) + " NEW001 Newgoods 15 2000"));
    // A refused command parses as 0, which the next line rejects.
    WORD wNew = WORD(atoi(strId.c_str()));
    ASSERT_NE(0, wNew) << strId;
    // The new goods joins the goods table but gets no price item, since nobody has registered it.
    EXPECT_EQ(nullptr, Prices().GetGoodsPriceExItem(wNew));
    ASSERT_TRUE(PumpUntil([&] { return m_itemless.size() >= 1; }, 10000));
    CGoodsMainInfo* pNew = GpGoodsManager->GetGoodsMainInfo(wNew);
    ASSERT_NE(nullptr, pNew);
    EXPECT_STREQ("Newgoods", pNew->m_szName);
    EXPECT_EQ(0, strncmp("NEW001", pNew->m_szCode, 6));
    EXPECT_EQ(byExchange10, pNew->m_byExchange);
    EXPECT_EQ(15, pNew->m_byKind);
    EXPECT_EQ(wNew, m_itemless[0].wGoodsId);
    EXPECT_EQ(37, m_itemless[0].byType);
    ASSERT_GE(m_itemless[0].bytes.size(), 3u);
    // A record starts with the goods id, low byte first, followed by the type. What belongs to the
    // type begins at offset 3.
    EXPECT_EQ(wNew, WORD(m_itemless[0].bytes[0] | (m_itemless[0].bytes[1] << 8)));
    EXPECT_EQ(37, m_itemless[0].bytes[2]);
    EXPECT_EQ("OK " + std::to_string(wNew), m_sim.Control("find NEW001"));

    // Goods removed: gone here and there.
    EXPECT_EQ("OK 1", m_sim.Control("push-goods-removed zhang 11"));
    ASSERT_TRUE(PumpUntil([&] { return m_itemless.size() >= 2; }, 10000));
    EXPECT_EQ(nullptr, GpGoodsManager->GetGoodsMainInfo(11));
    EXPECT_EQ(38, m_itemless[1].byType);
    // Two bytes of id, one of type and two for the removed goods: 11 is 0B 00.
    ASSERT_EQ(5u, m_itemless[1].bytes.size());
    EXPECT_EQ(11, m_itemless[1].bytes[3]);
    EXPECT_EQ(0, m_itemless[1].bytes[4]);
    EXPECT_EQ("ERR no goods", m_sim.Control("quote 11"));

    // Market close, then clear, of goods 200's exchange only.
    const INT32 nLast200 = Prices().GetGoodsPriceExItem(200)->m_PriceItem.m_Tick.m_nPrice;
    // The high must be above 0 beforehand, or the 0 expected after the clear would say nothing.
    ASSERT_GT(Prices().GetGoodsPriceExItem(200)->m_PriceItem.m_nHigh, 0);
    EXPECT_EQ("OK 1", m_sim.Control("push-market-close zhang 63," + std::to_string(byExchange200)));
    ASSERT_TRUE(PumpUntil([&] { return m_itemless.size() >= 3; }, 10000));
    EXPECT_EQ(81, m_itemless[2].byType);
    // Three bytes of head and an eight-byte mask with one bit for each exchange from 0 to 63.
    ASSERT_EQ(11u, m_itemless[2].bytes.size());
    // Exchange n is bit n % 8 of mask byte n / 8: exchange 17 would be bit 1 of byte 2, value
    // 0x02.
    EXPECT_NE(0, m_itemless[2].bytes[3 + byExchange200 / 8] & (1 << (byExchange200 % 8)));
    // Exchange 63 is the top bit of the last mask byte. It is named in the command to reach the
    // end of the mask.
    EXPECT_EQ(0x80, m_itemless[2].bytes[3 + 7]);
    EXPECT_NE(0, Prices().GetGoodsPriceExItem(200)->m_PriceItem.m_Tick.m_byFlags & TICK_FLAG_CLOSED);
    EXPECT_EQ(0, Prices().GetGoodsPriceExItem(10)->m_PriceItem.m_Tick.m_byFlags & TICK_FLAG_CLOSED);
    EXPECT_EQ("OK 1", m_sim.Control("push-market-clear zhang " + std::to_string(byExchange200)));
    ASSERT_TRUE(PumpUntil([&] { return m_itemless.size() >= 4; }, 10000));
    EXPECT_EQ(80, m_itemless[3].byType);
    EXPECT_EQ(0, Prices().GetGoodsPriceExItem(200)->m_PriceItem.m_nHigh);
    EXPECT_EQ(nLast200, Prices().GetGoodsPriceExItem(200)->m_PriceItem.m_nPrevClose);
    EXPECT_GT(Prices().GetGoodsPriceExItem(10)->m_PriceItem.m_nHigh, 0);

    // Bad commands are refused.
    EXPECT_EQ("ERR", m_sim.Control("push-market-clear zhang 64").substr(0, 3));
    EXPECT_EQ("ERR", m_sim.Control("push-goods-added zhang 62 X1 Name").substr(0, 3)) << "no such exchange";
    EXPECT_EQ("ERR", m_sim.Control("push-goods-removed zhang 11").substr(0, 3)) << "already gone";
}

TEST_F(GoodsPriceSimTest, TitleValuesAndPeriodStatisticsFromTheServer)
{
    CWordArray goods;
    Fill(goods, {10, 11});
    // Registering first gives both goods an item, against which the title values are compared
    // below.
    ASSERT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), goods, FALSE, 1));
    CByteArray titles;
    titles.Add(6);
    titles.Add(8);
    char buffer[64] = {};
    ASSERT_EQ(1, Prices().RequestTitleData(NULL, goods, titles, buffer, sizeof(buffer)));
    // Goods count and ids are words, but the number of titles and the titles themselves are single
    // bytes.
    EXPECT_EQ("6501"
              "0200"
              "0A000B00"
              "02"
              "0608",
              Answer(m_sim.Control("last 101 1")));
    // Per goods: u16 id, then an i32 per title.
    for (int i = 0; i < 2; ++i)
    {
        // One goods takes 2 + 2 * 4 = 10 bytes, so the second starts at offset 10. The values lie
        // at offsets that need not suit an INT32, hence memcpy.
        const char* p = buffer + i * 10;
        WORD wId = WORD(BYTE(p[0]) | (BYTE(p[1]) << 8));
        INT32 nLast = 0, nHigh = 0;
        memcpy(&nLast, p + 2, 4);
        memcpy(&nHigh, p + 6, 4);
        int nItemLast = 0, nItemHigh = 0;
        Prices().GetTitleValue(wId, 6, &nItemLast);
        Prices().GetTitleValue(wId, 8, &nItemHigh);
        EXPECT_EQ(WORD(10 + i), wId);
        EXPECT_EQ(nItemLast, nLast);
        EXPECT_EQ(nItemHigh, nHigh);
    }
    // The buffer is filled only as far as it goes.
    char small[4] = {'x', 'x', 'x', 'x'};
    // The array is one byte longer than the size passed. The last 'x' is a guard that a write past
    // the third byte would destroy.
    ASSERT_EQ(1, Prices().RequestTitleData(NULL, goods, titles, small, 3));
    EXPECT_EQ('x', small[3]);

    CWordArray stats;
    // 60000 is a goods the server has no statistics for. It is sent (0xEA60, so "60EA") but gets
    // no record, and the two others close ranks.
    Fill(stats, {11, 60000, 10});
    INT32 nEnd = INT32(time(nullptr));
    ASSERT_EQ(1, Prices().RequestPeriodStat(NULL, nEnd - 30 * 86400, nEnd, stats));
    EXPECT_EQ("6508", Answer(m_sim.Control("last 101 8")).substr(0, 4));
    // Skips 20 hex digits, or 10 bytes: the kind and the two times, which differ from run to run.
    EXPECT_EQ("0300"
              "0B0060EA0A00",
              Answer(m_sim.Control("last 101 8")).substr(20));
    ASSERT_EQ(2, Prices().GetPeriodStatCount());
    // Positions count from 1 and follow the order of the request, so 11 comes before 10. A
    // position past the end gives null.
    EXPECT_EQ(11, Prices().GetPeriodStat(1)->m_wGoodsId);
    EXPECT_EQ(10, Prices().GetPeriodStat(2)->m_wGoodsId);
    EXPECT_EQ(nullptr, Prices().GetPeriodStat(3));
    EXPECT_EQ(nullptr, Prices().FindPeriodStat(60000));
    for (WORD w : {10, 11})
    {
        PeriodStatRecord* pRecord = Prices().FindPeriodStat(w);
        ASSERT_NE(nullptr, pRecord);
        EXPECT_GE(pRecord->m_nHigh, pRecord->m_nLow);
        EXPECT_GT(pRecord->m_nLow, 0);
        int nHigh = 0;
        EXPECT_EQ(1, Prices().GetPeriodStatValue(w, 8, &nHigh));
        EXPECT_EQ(pRecord->m_nHigh, nHigh);
    }
    int nHigh10 = Prices().FindPeriodStat(10)->m_nHigh, nHigh11 = Prices().FindPeriodStat(11)->m_nHigh;
    // The expected sign is worked out from the records, because the server's prices aren't fixed
    // here. TRUE as the last argument turns the order round; equal highs give 0 both ways.
    int nOrder = nHigh10 < nHigh11 ? -1 : (nHigh10 > nHigh11 ? 1 : 0);
    EXPECT_EQ(nOrder, Prices().ComparePeriodStat(10, 11, 8, FALSE));
    EXPECT_EQ(-nOrder, Prices().ComparePeriodStat(10, 11, 8, TRUE));
    // Starts at 5 so that the 0 below proves the value was written even though the call returns 0.
    int nValue = 5;
    EXPECT_EQ(0, Prices().GetPeriodStatValue(60000, 10, &nValue));
    EXPECT_EQ(0, nValue);
    // Title 8 returns 1 even for a goods without a record, unlike title 10 just above.
    EXPECT_EQ(1, Prices().GetPeriodStatValue(60000, 8, &nValue));
    Prices().FreePeriodStat();
    EXPECT_EQ(0, Prices().GetPeriodStatCount());
    EXPECT_EQ(nullptr, Prices().FindPeriodStat(10));
}

// Three ways a reply can go wrong. No reply and a reply of another kind make the call return 0,
// while the right kind with a cut body still returns 1.
TEST_F(GoodsPriceSimTest, ALostOrWrongReplyFailsTheRegistration)
{
    CWordArray reg;
    Fill(reg, {10});
    m_sim.Control("on 101 2 times=1 lost");
    EXPECT_EQ(0, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    m_sim.Control("on 101 2 times=1 body 00");
    // A reply of kind e/2 whose records are cut: no record is taken.
    EXPECT_EQ(1, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    // This reply starts with 6503 where the request was 6502, so it is turned down by its kind.
    m_sim.Control("on 101 2 times=1 reply 650300000A0000000000");
    // Another goods than before, so that the missing item below can be put down to this reply
    // alone.
    Fill(reg, {11});
    EXPECT_EQ(0, Prices().DeleteAddGoods(NULL, CWordArray(), reg, FALSE, 1));
    EXPECT_EQ(nullptr, Prices().GetGoodsPriceExItem(11));
}
