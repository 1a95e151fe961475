// The walk of pushed quote packets and the service messages, from hand-built
// packets: the price manager's real decoder behind a sink that records every
// call in order.
#include "ReceiveDispatch.h"

#include "AppMode.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GuardPage.h"
#include "Mutation.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
typedef std::vector<BYTE> Bytes;

// The expected call strings spell this id out as 7. The fixture also uses GOODS + 1, which is 8,
// as a second goods.
const WORD GOODS = 7;

// SetUp installs this as the mode reader, so the code under test sees the online mode for as long
// as a test runs.
int ReadOnline()
{
    return APPMODE_ONLINE;
}

// The low byte goes first: 300 becomes 0x2C, 0x01.
void PutU16(Bytes& v, WORD w)
{
    v.push_back(BYTE(w & 0xFF));
    v.push_back(BYTE(w >> 8));
}

// The low byte goes first, and the shift works on the unsigned value so that a negative number
// keeps its bit pattern: -5 becomes FB FF FF FF.
void PutI32(Bytes& v, INT32 n)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE((UINT32(n) >> (8 * i)) & 0xFF));
}

// A class-10 body: end offset, class, goods id and the records given; the end
// offset is the body's length unless nEnd says otherwise.
Bytes QuoteBody(const Bytes& records, int nEnd = -1, WORD wGoodsId = GOODS)
{
    // The two leading zeros hold the place of the end offset, which is patched below once the
    // length is known. With the class and the goods id they make a 5-byte header, so the first
    // type byte sits at offset 5 and its data at offset 6.
    Bytes body = {0, 0, PACKET_CLASS_QUOTES};
    PutU16(body, wGoodsId);
    body.insert(body.end(), records.begin(), records.end());
    // A negative nEnd means the true length. A body with one Field record ends at 5 + 5 = 10.
    WORD wEnd = WORD(nEnd < 0 ? body.size() : size_t(nEnd));
    body[0] = BYTE(wEnd & 0xFF);
    body[1] = BYTE(wEnd >> 8);
    return body;
}

// One record of a plain i32 field.
Bytes Field(BYTE byType, INT32 nValue)
{
    // The record takes 5 bytes: the type, then the value with its low byte first. The offsets
    // written out by hand in the tests rely on this size.
    Bytes v = {byType};
    PutI32(v, nValue);
    return v;
}

// A full tick record (type 13): the tick of that price and a u16.
Bytes FullTick(INT32 nPrice)
{
    // The tick is copied byte for byte out of the struct, so the record follows the memory layout
    // of CTickRecord and changes with it.
    CTickRecord tick;
    tick.m_nPrice = nPrice;
    Bytes v = {13};
    const BYTE* pTick = reinterpret_cast<const BYTE*>(&tick);
    std::copy(pTick, pTick + sizeof(tick), std::back_inserter(v));
    v.push_back(0);
    v.push_back(0);
    return v;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes v;
    for (const Bytes& part : parts)
        v.insert(v.end(), part.begin(), part.end());
    return v;
}

// Every call of the walk, as text, in order; decoding through the real manager.
class RecordingWalk : public CQuoteWalkSink
{
public:
    // The manager is borrowed: it must outlive the walk, and the tests look into it afterwards to
    // see what was applied.
    explicit RecordingWalk(CGoodsPriceManager* pPrices) : m_pPrices(pPrices) {}

    std::vector<std::string> m_calls;
    // These are the pointers as the page was handed them, not copies of the records. The sink
    // never reads through them, so a test may compare the addresses even after the price table has
    // moved.
    std::vector<const void*> m_pageRecords;

    void InvalidateGoods(WORD wGoodsId, int nPeriod) override
    {
        Add("invalidate " + std::to_string(wGoodsId) + " " + std::to_string(nPeriod));
    }
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody, int nBodyLength,
                                          int* pnSize, CGoodsPriceExItem** ppKnown) override
    {
        // The entry is written before the decoder runs, so a record the decoder refuses still
        // shows up, as "decode 99" does for an unknown type.
        Add("decode " + std::to_string(byType));
        return m_pPrices->ReceiveQuoteRecord(byClass, byType, wGoodsId, pBody, nBodyLength, pnSize, ppKnown);
    }
    void MergeRealTimeData(int nClass, int nType, WORD wGoodsId, int nPeriod) override
    {
        Add("merge " + std::to_string(nClass) + " " + std::to_string(nType) + " " + std::to_string(wGoodsId) + " " +
            std::to_string(nPeriod));
    }
    void SetStockBarQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BYTE byExchange) override
    {
        // A missing item is written as goods -1, so a call without an item can be told apart in
        // the list instead of crashing the test.
        Add("ticker " + std::to_string(nType) + " " +
            std::to_string(pItem != NULL ? pItem->m_PriceItem.m_wGoodsId : -1) + " " + std::to_string(nFlag) + " " +
            std::to_string(byExchange));
    }
    int PageReceive(BYTE byClass, BYTE byType, void* pRecord) override
    {
        Add("page " + std::to_string(byClass) + " " + std::to_string(byType));
        m_pageRecords.push_back(pRecord);
        return 1;
    }
    // The answer depends on m_bQuiet alone and the question is not recorded, so tests can't see
    // from m_calls how often the walk asks.
    BOOL WantsRecordsOf(WORD) override { return m_bQuiet ? FALSE : TRUE; }
    int ReceivePlainRecords(CGoodsPriceExItem* pItem, const BYTE* pRecords, size_t nLength, size_t* pnUsed) override
    {
        // With runs off nothing is applied, *pnUsed stays untouched and no entry is written. The
        // walk then has to take the records one at a time through ReceiveQuoteRecord.
        if (!m_bRuns)
            return 0;
        // This entry is written after the work, unlike the decode entry, because its text carries
        // the number of records applied.
        const int n = m_pPrices->ApplyPlainRecords(pItem, pRecords, nLength, pnUsed);
        Add("run " + std::to_string(n));
        return n;
    }

    bool m_bQuiet = false; // nothing but the decoder wants the records
    bool m_bRuns = false;  // the plain records in one go

private:
    void Add(const std::string& str) { m_calls.push_back(str); }
    CGoodsPriceManager* m_pPrices;
};

class ReceiveWalkTest : public ::testing::Test
{
protected:
    // The mode reader is process-wide, so the previous one is kept here for TearDown to put back.
    PFN_GET_APP_MODE m_pfnOldReader = NULL;
    CGoodsPriceManager m_prices;

    // The goods table is global and the price table belongs to the fixture, so each test starts
    // with fresh tables holding goods 7 and 8. Opening price 100 and high 110 serve as marks: a
    // test that expects no change looks for these two values.
    void SetUp() override
    {
        m_pfnOldReader = Gf_SetAppModeReader(&ReadOnline);
        GpGoodsManager = new CGoodsManager;
        CGoodsMainInfo goods[2];
        goods[0].m_wGoodsId = GOODS;
        strcpy(goods[0].m_szCode, "A0001");
        goods[1].m_wGoodsId = GOODS + 1;
        strcpy(goods[1].m_szCode, "A0002");
        GpGoodsManager->SetAllGoods(goods, 2);
        FillTable(m_prices);
    }
    // The two goods' items: GOODS opened at 100, high 110.
    static void FillTable(CGoodsPriceManager& prices)
    {
        // It is static and takes the table as a parameter so that a second manager can be given
        // the same start, as the comparison of runs with single records does.
        CGoodsPriceItem records[2];
        records[0].m_wGoodsId = GOODS;
        records[0].m_nOpen = 100;
        records[0].m_nHigh = 110;
        records[1].m_wGoodsId = GOODS + 1;
        prices.SetPriceItems(records, 2);
    }
    void TearDown() override
    {
        // The pointer is cleared after the delete so that no later test finds a dangling goods
        // table.
        delete GpGoodsManager;
        GpGoodsManager = NULL;
        Gf_SetAppModeReader(m_pfnOldReader);
    }
    // The item is looked up again on each call, so the reference is right even after the table has
    // moved. The goods must be in the table, because the result of FindItem is used unchecked.
    CGoodsPriceItem& Price() { return m_prices.FindItem(GOODS)->m_PriceItem; }
};

TEST_F(ReceiveWalkTest, AppliesRecordsInOrderUntilAnUnknownType)
{
    // Type 99 stands between good records on purpose: the first two count, and the value 789
    // behind it must not arrive.
    Bytes body = QuoteBody(Join({Field(1, 123), Field(2, 456), Field(99, 1), Field(3, 789)}));
    RecordingWalk walk(&m_prices);
    EXPECT_EQ(2, Gf_WalkQuotePacket(body.data(), body.size(), walk));
    // Each applied record makes four calls in a fixed order: decode, merge, ticker, page. In
    // "merge 10 1 7 -1" the numbers are class, type, goods and period; in "ticker 1 7 1 0" they
    // are type, goods, flag and exchange. The unknown record gets as far as its decode call.
    const std::vector<std::string> expected = {"decode 1",       "merge 10 1 7 -1", "ticker 1 7 1 0",
                                               "page 10 1",      "decode 2",        "merge 10 2 7 -1",
                                               "ticker 2 7 1 0", "page 10 2",       "decode 99"};
    EXPECT_EQ(expected, walk.m_calls);
    EXPECT_EQ(123, Price().m_nOpen);
    EXPECT_EQ(456, Price().m_nHigh);
    EXPECT_EQ(0, Price().m_nLow) << "nothing after the unknown record";
    ASSERT_EQ(2u, walk.m_pageRecords.size());
    EXPECT_EQ(static_cast<void*>(m_prices.FindItem(GOODS)), walk.m_pageRecords[0]) << "the live item itself";
}

TEST_F(ReceiveWalkTest, MarketStatisticsReachThePageOnlyWhole)
{
    struct Case
    {
        BYTE byType;
        size_t nData;
        bool bPage;
    };
    // A full record and one with 10 spare bytes go to the page, while one byte too few or no data
    // at all keeps the page from being called. Type 52 is handed over even with no data.
    const Case cases[] = {
        {45, MARKET_STATS_RECORD_SIZE, true},
        {41, MARKET_STATS_RECORD_SIZE + 10, true},
        {48, MARKET_STATS_RECORD_SIZE - 1, false},
        {45, 0, false},
        {52, 0, true},
    };
    for (const Case& c : cases)
    {
        // The data is a non-zero filler, so if these bytes were taken for prices the open and high
        // checks below would fail.
        Bytes records(1 + c.nData, 0x5A);
        records[0] = c.byType;
        Bytes body = QuoteBody(records);
        RecordingWalk walk(&m_prices);
        // The result is 0 even where the page was called: these records do not count as applied to
        // an item.
        EXPECT_EQ(0, Gf_WalkQuotePacket(body.data(), body.size(), walk));
        if (c.bPage)
        {
            EXPECT_EQ(std::vector<std::string>{"page 10 " + std::to_string(c.byType)}, walk.m_calls);
            // Offset 6 is the 5-byte header plus the type, so the page gets the data without its
            // type byte. For type 52 without data that is the address just past the packet, which
            // is only compared here.
            EXPECT_EQ(static_cast<void*>(body.data() + 6), walk.m_pageRecords.at(0));
        }
        else
            EXPECT_TRUE(walk.m_calls.empty()) << int(c.byType) << " with " << c.nData << " bytes";
        EXPECT_EQ(100, Price().m_nOpen);
        EXPECT_EQ(110, Price().m_nHigh);
    }
}

TEST_F(ReceiveWalkTest, MarketClearReachesThePageBeforeAnyItem)
{
    Bytes mask(8, 0);
    // The price record behind the mask would set the open to 5 if the walk went on, so an open
    // still at 100 shows that it stopped.
    Bytes body = QuoteBody(Join({Bytes{80}, mask, Field(1, 5)}));
    RecordingWalk walk(&m_prices);
    EXPECT_EQ(0, Gf_WalkQuotePacket(body.data(), body.size(), walk));
    const std::vector<std::string> expected = {"page 10 80", "decode 80"};
    EXPECT_EQ(expected, walk.m_calls) << "the clear is decoded and gives no item: the walk ends";
    EXPECT_EQ(100, Price().m_nOpen);

    // A mask cut short: the page gets nothing.
    Bytes cut = QuoteBody(Join({Bytes{81}, Bytes(7, 0)}));
    // Seven mask bytes are one short of eight. The decoder is still asked, but the page call that
    // came first for the whole mask is absent.
    RecordingWalk walkCut(&m_prices);
    Gf_WalkQuotePacket(cut.data(), cut.size(), walkCut);
    EXPECT_EQ(std::vector<std::string>{"decode 81"}, walkCut.m_calls);
}

TEST_F(ReceiveWalkTest, GoodsListRecordsReachThePageFromTheGoodsIdOnOnceDecoded)
{
    // Goods 9 joins: packed code, name and code; the page reads the goods id,
    // the type and the code from where it is handed.
    Bytes added = {37};
    PutI32(added, 0x0C000000);
    // Each text is followed by its own zero, which marks where the name stops and the code starts.
    for (const char* psz : {"NEW", "A0009"})
    {
        added.insert(added.end(), psz, psz + strlen(psz));
        added.push_back(0);
    }
    // The id of the new goods travels in the packet header, not in the record; goods 9 is not
    // among the two that SetUp put in the table.
    Bytes body = QuoteBody(added, -1, 9);
    RecordingWalk walk(&m_prices);
    EXPECT_EQ(0, Gf_WalkQuotePacket(body.data(), body.size(), walk));
    EXPECT_EQ((std::vector<std::string>{"decode 37", "page 10 37"}), walk.m_calls) << "decoded first, then the page";
    ASSERT_EQ(1u, walk.m_pageRecords.size());
    const BYTE* pHanded = static_cast<const BYTE*>(walk.m_pageRecords[0]);
    // Offset 3 is where the goods id starts, so the page sees id, type and data in one piece:
    // bytes 0 and 1 give 9, low byte first, and byte 2 is the type 37.
    EXPECT_EQ(body.data() + 3, pHanded);
    EXPECT_EQ(9, pHanded[0] | pHanded[1] << 8);
    EXPECT_EQ(37, pHanded[2]);
    EXPECT_NE(nullptr, GpGoodsManager->GetGoodsMainInfo(9)) << "the goods table took the goods first";

    // A goods leaves.
    Bytes removed = {38};
    // The leaving goods is named twice, in the record's data and in the packet header, both as 8.
    PutU16(removed, GOODS + 1);
    Bytes bodyRemoved = QuoteBody(removed, -1, GOODS + 1);
    RecordingWalk walkRemoved(&m_prices);
    Gf_WalkQuotePacket(bodyRemoved.data(), bodyRemoved.size(), walkRemoved);
    EXPECT_EQ((std::vector<std::string>{"decode 38", "page 10 38"}), walkRemoved.m_calls);
    EXPECT_EQ(static_cast<void*>(bodyRemoved.data() + 3), walkRemoved.m_pageRecords.at(0));

    struct Case
    {
        const char* pszWhat;
        Bytes body;
    };
    // The first case breaks off three bytes into the four-byte packed code. In the second a
    // complete type 38 record stands second, behind a price record, and that position alone must
    // keep it from the page.
    const Case quiet[] = {
        {"a goods-added record without its code", QuoteBody(Bytes{37, 0, 0, 0}, -1, 10)},
        {"a goods-list record after another record", QuoteBody(Join({Field(1, 5), removed}))},
    };
    for (const Case& c : quiet)
    {
        RecordingWalk walkQuiet(&m_prices);
        Gf_WalkQuotePacket(c.body.data(), c.body.size(), walkQuiet);
        // Other calls are allowed, since the price record in the second case may reach the page as
        // type 1. The searched text "page 10 3" covers types 37 and 38 alike.
        for (const std::string& strCall : walkQuiet.m_calls)
            EXPECT_EQ(std::string::npos, strCall.find("page 10 3")) << c.pszWhat;
    }
}

TEST_F(ReceiveWalkTest, InvalidateComesBeforeDecodingWithTheFirstValue)
{
    // The type 51 record carries -5 itself, yet the call must show 55. The value is read from the
    // fixed offset 6, where the first record's data lies, and not from the record that caused the
    // call.
    Bytes body = QuoteBody(Join({Field(1, 55), Bytes{51, 0xFB, 0xFF}}));
    RecordingWalk walk(&m_prices);
    Gf_WalkQuotePacket(body.data(), body.size(), walk);
    const std::vector<std::string> expected = {"decode 1",  "merge 10 1 7 -1", "ticker 1 7 1 0",
                                               "page 10 1", "invalidate 7 55", "decode 51"};
    EXPECT_EQ(expected, walk.m_calls) << "the period is the first record's first two bytes (55)";

    // With type 51 in front, offset 6 holds its own bytes FB FF, which read as a signed 16-bit
    // number are -5 and not 65531.
    Bytes first = QuoteBody(Bytes{51, 0xFB, 0xFF});
    RecordingWalk walkFirst(&m_prices);
    Gf_WalkQuotePacket(first.data(), first.size(), walkFirst);
    EXPECT_EQ("invalidate 7 -5", walkFirst.m_calls.at(0)) << "signed";

    // The packet ends after the low byte of the value, at 7 bytes, so neither an invalidate nor a
    // decode call may appear.
    Bytes shortBody = QuoteBody(Bytes{51, 0xFB});
    RecordingWalk walkShort(&m_prices);
    Gf_WalkQuotePacket(shortBody.data(), shortBody.size(), walkShort);
    EXPECT_TRUE(walkShort.m_calls.empty()) << "no value to read: the walk ends";
}

TEST_F(ReceiveWalkTest, TheWalkStaysWithinTheEndOffsetAndTheBody)
{
    // The end offset stops before the second record.
    Bytes records = Join({Field(1, 11), Field(2, 22)});
    // Ten is the 5-byte header plus one 5-byte record, so the walk must stop exactly between the
    // two records although the second is there in full.
    Bytes body = QuoteBody(records, 10);
    RecordingWalk walk(&m_prices);
    EXPECT_EQ(1, Gf_WalkQuotePacket(body.data(), body.size(), walk));
    EXPECT_EQ(110, Price().m_nHigh);

    // An end offset past the body: the body bounds the walk; a record cut short is not applied.
    Bytes cut = QuoteBody(Join({Field(1, 12), Bytes{2, 1, 2}}), 400);
    // The packet claims 400 bytes but has 13: header, one whole record, and a type 2 with two of
    // its four value bytes. The high stays at 110 because the cut value is not applied in part.
    RecordingWalk walkCut(&m_prices);
    EXPECT_EQ(1, Gf_WalkQuotePacket(cut.data(), cut.size(), walkCut));
    EXPECT_EQ(110, Price().m_nHigh);

    // Shorter than the first type: nothing.
    Bytes tiny = {6, 0, 10, 7, 0};
    // The end offset 6 promises a type byte at offset 5, but the packet has only the 5 header
    // bytes.
    RecordingWalk walkTiny(&m_prices);
    EXPECT_EQ(0, Gf_WalkQuotePacket(tiny.data(), tiny.size(), walkTiny));
    EXPECT_TRUE(walkTiny.m_calls.empty());
}

// A handler may grow the price table (a registration reply handled inside it):
// the records after it reach the goods' item where it is now. The table's
// blocks always move here, and the old ones stay readable, so a record written
// through a forgotten pointer is lost rather than crashing.
namespace
{
// Lists the blocks MovingReAlloc has handed out, with their sizes. It needs the sizes to know how
// much to copy, and the test needs the list to free the old blocks.
std::vector<std::pair<void*, size_t>> s_blocks;

// The result is always a new block, and the old one is neither freed nor changed. Contents are
// carried over only from blocks in s_blocks; for any other pointer the new block starts
// uninitialised, which is why the test fills its table again after installing this function.
void* MovingReAlloc(void* pBlock, size_t nBytes)
{
    void* pNew = malloc(nBytes);
    if (pNew == NULL)
        return NULL;
    for (const auto& block : s_blocks)
        if (block.first == pBlock)
            memcpy(pNew, pBlock, block.second < nBytes ? block.second : nBytes);
    // The new block is listed after the loop, since adding to the vector while walking it could
    // invalidate the iterators.
    s_blocks.push_back({pNew, nBytes});
    return pNew;
}

// A sink that makes the price table grow in the middle of a walk, by feeding the manager a reply
// from inside the page handler. It keeps its own manager pointer because the base class holds its
// one privately.
class GrowingWalk : public RecordingWalk
{
public:
    // nGrowAt counts page calls from 1. The counter is raised before the comparison, so 0 never
    // matches and the table is left alone.
    GrowingWalk(CGoodsPriceManager* pPrices, int nGrowAt)
        : RecordingWalk(pPrices), m_pPrices(pPrices), m_nGrowAt(nGrowAt)
    {
    }
    int PageReceive(BYTE byClass, BYTE byType, void* pRecord) override
    {
        if (++m_nPages == m_nGrowAt)
        {
            // A reply with 20 goods new to the table.
            std::vector<char> reply(10 + 20 * sizeof(CGoodsPriceItem), 0);
            // The reply has a 10-byte header followed by the records. Its own total length, header
            // included, goes in at offset 4.
            reply[0] = 'e';
            reply[1] = 2;
            const DWORD dwLength = DWORD(reply.size());
            memcpy(&reply[4], &dwLength, 4);
            for (int i = 0; i < 20; ++i)
            {
                CGoodsPriceItem record;
                // Ids 100 to 119 do not clash with goods 7 and 8, so these records need 20 new
                // places in the table.
                record.m_wGoodsId = WORD(100 + i);
                memcpy(&reply[10 + size_t(i) * sizeof(CGoodsPriceItem)], &record, sizeof(record));
            }
            EXPECT_EQ(1, m_pPrices->ProcessPriceReply(reply.data(), dwLength));
        }
        // After a growth pRecord may point into the old block. That does no harm here, because the
        // base method stores the address and does not read through it.
        return RecordingWalk::PageReceive(byClass, byType, pRecord);
    }
    // This override looks at m_bWanted, so the base class's m_bQuiet has no effect on a
    // GrowingWalk.
    BOOL WantsRecordsOf(WORD) override { return m_bWanted; }

    BOOL m_bWanted = TRUE;

private:
    CGoodsPriceManager* m_pPrices;
    int m_nGrowAt;
    int m_nPages = 0;
};
} // namespace

TEST_F(ReceiveWalkTest, RecordsAfterAHandlerThatGrewTheTableReachTheMovedItem)
{
    // The allocation function is a static setting shared by the managers, so the old one is kept
    // and put back at the end of the test.
    CGoodsPriceManager::PFN_TABLE_REALLOC pfnOld = CGoodsPriceManager::SetTableReAlloc(&MovingReAlloc);
    // The fixture's table, in a block of ours.
    CGoodsPriceItem records[2];
    records[0].m_wGoodsId = GOODS;
    records[1].m_wGoodsId = GOODS + 1;
    m_prices.SetPriceItems(records, 2);
    const CGoodsPriceExItem* pBefore = m_prices.FindItem(GOODS);
    Bytes body = QuoteBody(Join({Field(1, 11), Field(2, 22), Field(3, 33), Field(4, 44)}));
    // The table grows during the page call of the first record, which leaves three more records to
    // be written after the move.
    GrowingWalk walk(&m_prices, 1);
    EXPECT_EQ(4, Gf_WalkQuotePacket(body.data(), body.size(), walk));
    ASSERT_NE(pBefore, m_prices.FindItem(GOODS)) << "the table did not move: the case was not made";
    EXPECT_NE(nullptr, m_prices.FindItem(100));
    EXPECT_EQ(11, Price().m_nOpen);
    EXPECT_EQ(22, Price().m_nHigh);
    EXPECT_EQ(33, Price().m_nLow);
    EXPECT_EQ(44, Price().m_nPrevClose);
    ASSERT_EQ(4u, walk.m_pageRecords.size());
    // The page call for the fourth record must get the item's new address, not the one the walk
    // started with.
    EXPECT_EQ(static_cast<void*>(m_prices.FindItem(GOODS)), walk.m_pageRecords[3]);
    m_prices.SetPriceItems(records, 2);
    CGoodsPriceManager::SetTableReAlloc(pfnOld);
    // Every block but the table's own now.
    const void* pLive = m_prices.FindItem(GOODS);
    for (const auto& block : s_blocks)
        if (static_cast<const BYTE*>(pLive) < static_cast<const BYTE*>(block.first) ||
            static_cast<const BYTE*>(pLive) >= static_cast<const BYTE*>(block.first) + block.second)
            free(block.first);
    s_blocks.clear();
}

// Records that nothing but the decoder wants are only decoded; once a handler
// has run the walk asks again.
TEST_F(ReceiveWalkTest, RecordsNothingWantsAreOnlyDecoded)
{
    Bytes body = QuoteBody(Join({Field(1, 11), Field(2, 22), Field(3, 33)}));
    // Growing is switched off with 0, so only the answer of WantsRecordsOf matters in this test.
    GrowingWalk quiet(&m_prices, 0);
    quiet.m_bWanted = FALSE;
    EXPECT_EQ(3, Gf_WalkQuotePacket(body.data(), body.size(), quiet));
    EXPECT_EQ((std::vector<std::string>{"decode 1", "decode 2", "decode 3"}), quiet.m_calls);
    EXPECT_EQ(11, Price().m_nOpen);
    EXPECT_EQ(22, Price().m_nHigh);
    EXPECT_EQ(33, Price().m_nLow);

    // Wanted for the first record; its handlers change the answer.
    class TurningWalk : public GrowingWalk
    {
    public:
        using GrowingWalk::GrowingWalk;
        int PageReceive(BYTE byClass, BYTE byType, void* pRecord) override
        {
            // The page is the last handler called for a record. Turning the answer off here leaves
            // the first record its full set of calls, while the second gets only "decode 2".
            m_bWanted = FALSE;
            return GrowingWalk::PageReceive(byClass, byType, pRecord);
        }
    } turning(&m_prices, 0);
    Bytes body2 = QuoteBody(Join({Field(1, 5), Field(2, 6)}));
    EXPECT_EQ(2, Gf_WalkQuotePacket(body2.data(), body2.size(), turning));
    EXPECT_EQ((std::vector<std::string>{"decode 1", "merge 10 1 7 -1", "ticker 1 7 1 0", "page 10 1", "decode 2"}),
              turning.m_calls);
    EXPECT_EQ(6, Price().m_nHigh);
}

// The plain records nothing else wants go in one run after the first decoded
// record, up to the next record of another kind; the walk goes on from there.
TEST_F(ReceiveWalkTest, PlainRecordsNothingElseWantsGoInOneRun)
{
    const Bytes tickRecord = FullTick(1000);
    // The result 6 adds up as 1 decoded, 2 in a run (types 2 and 39), 1 decoded (type 13) and 2 in
    // a run (types 3 and 4). Type 99 adds none. The three values of type 39 are 1, 2 and 3, and
    // the last one is checked below as m_nAskPrice[2].
    Bytes body = QuoteBody(Join({Field(1, 11), Field(2, 22), Bytes{39, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, tickRecord,
                                 Field(3, 33), Field(4, 44), Field(99, 1)}));
    RecordingWalk walk(&m_prices);
    walk.m_bQuiet = true;
    walk.m_bRuns = true;
    EXPECT_EQ(6, Gf_WalkQuotePacket(body.data(), body.size(), walk));
    EXPECT_EQ((std::vector<std::string>{"decode 1", "run 2", "decode 13", "run 2", "decode 99"}), walk.m_calls);
    EXPECT_EQ(11, Price().m_nOpen);
    EXPECT_EQ(22, Price().m_nHigh);
    EXPECT_EQ(33, Price().m_nLow);
    EXPECT_EQ(44, Price().m_nPrevClose);
    EXPECT_EQ(1000, Price().m_Tick.m_nPrice);
    EXPECT_EQ(3, Price().m_nAskPrice[2]);
    // A record cut short ends the run before it; the decoder then ends the walk.
    Bytes cut = QuoteBody(Join({Field(1, 5), Field(2, 6), Bytes{3, 7, 0}}));
    // The low expected afterwards is 33 from the first walk of this test, so the two bytes present
    // of the cut record must not alter it.
    RecordingWalk cutWalk(&m_prices);
    cutWalk.m_bQuiet = true;
    cutWalk.m_bRuns = true;
    EXPECT_EQ(2, Gf_WalkQuotePacket(cut.data(), cut.size(), cutWalk));
    EXPECT_EQ((std::vector<std::string>{"decode 1", "run 1", "decode 3"}), cutWalk.m_calls);
    EXPECT_EQ(6, Price().m_nHigh);
    EXPECT_EQ(33, Price().m_nLow);
}

// Mutated packets give the same items, counts and calls with the runs as
// record by record.
TEST_F(ReceiveWalkTest, RunsChangeNothingButTheNumberOfCalls)
{
    // Both managers start from the same items; one takes the records singly, the other in runs.
    CGoodsPriceManager twin;
    FillTable(twin);
    // The seed is a constant, so the random sequence does not depend on when or where the test
    // runs.
    mutation::Random random(20261217u);
    mutation::Layout layout;
    layout.nTypeOffset = 5;
    // Not the goods-list records: they change the goods both tables share.
    layout.types = {1, 2, 3, 8, 13, 39, 40, 41, 45, 51, 52, 80, 81, 99};
    // This points the mutator at the end offset, two bytes at offset 0, while the type offset 5
    // above marks the first record.
    layout.lengths.push_back(mutation::LengthField{0, 2, false});
    const Bytes seeds[] = {
        QuoteBody(Join({Field(1, 1), Field(2, 2), Field(8, 3), Field(9, 4), Field(10, 5)})),
        QuoteBody(Join({Field(1, 1), Bytes{39, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, Field(3, 3), Field(4, 4)})),
        QuoteBody(Join({Field(6, 9), Bytes{51, 1, 0}, Field(3, 9)})),
        QuoteBody(Join({Field(1, 1), Field(2, 2)}), -1, GOODS + 1),
    };
    // The tables are not reset between rounds. A difference that slipped through would stay in the
    // items, and odd states build up over the 3000 packets.
    for (int i = 0; i < 3000; ++i)
    {
        Bytes packet = seeds[random.Below(sizeof(seeds) / sizeof(seeds[0]))];
        std::string strWhat;
        mutation::Mutate(random, packet, layout, strWhat);
        RecordingWalk one(&m_prices), runs(&twin);
        // Both sinks are quiet, so the use of runs is the one setting in which they differ.
        one.m_bQuiet = runs.m_bQuiet = true;
        runs.m_bRuns = true;
        ASSERT_EQ(Gf_WalkQuotePacket(packet.data(), packet.size(), one),
                  Gf_WalkQuotePacket(packet.data(), packet.size(), runs))
            << strWhat;
        // The calls other than decoding, in order.
        auto others = [](const std::vector<std::string>& calls)
        {
            // Decode and run entries differ by design, since one run replaces several decodes.
            // What remains, such as page and invalidate calls, must match in content and order.
            std::vector<std::string> kept;
            for (const std::string& call : calls)
                if (call.compare(0, 7, "decode ") != 0 && call.compare(0, 4, "run ") != 0)
                    kept.push_back(call);
            return kept;
        };
        ASSERT_EQ(others(one.m_calls), others(runs.m_calls)) << strWhat;
        // Both goods are compared whichever one the packet names, so a write to the wrong item is
        // noticed too.
        for (WORD wGoods : {GOODS, WORD(GOODS + 1)})
        {
            const CGoodsPriceExItem* pOne = m_prices.FindItem(wGoods);
            const CGoodsPriceExItem* pRuns = twin.FindItem(wGoods);
            ASSERT_EQ(0, memcmp(&pOne->m_PriceItem, &pRuns->m_PriceItem, sizeof(CGoodsPriceItem))) << strWhat;
            ASSERT_EQ(pOne->m_byChangeCode, pRuns->m_byChangeCode) << strWhat;
            ASSERT_EQ(pOne->m_byLevel, pRuns->m_byLevel) << strWhat;
        }
    }
}

TEST_F(ReceiveWalkTest, MalformedPacketsAreReadWithinTheirBytes)
{
    // The packets are placed in guarded memory, so the test relies on a read past the end failing
    // at once; without the guard it would prove little, hence the check on the next line.
    CGuardedBuffer buffer(64 * 1024);
    ASSERT_TRUE(buffer.IsGuarded());
    mutation::Random random(20261216u);
    mutation::Layout layout;
    layout.nTypeOffset = 5;
    layout.types = {1, 2, 13, 39, 40, 41, 45, 51, 52, 80, 81, 99, 37, 38};
    layout.lengths.push_back(mutation::LengthField{0, 2, false});
    const Bytes tickRecord = FullTick(1000);
    // The market statistics seed is the byte 45 repeated: the first one is the type and the others
    // are its data.
    const Bytes seeds[] = {
        QuoteBody(Join({Field(1, 1), Field(2, 2), Field(8, 3)})),
        QuoteBody(Join({tickRecord, Bytes{39, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}})),
        QuoteBody(Join({Bytes{80}, Bytes(8, 0xFF), Field(1, 1)})),
        QuoteBody(Bytes(1 + MARKET_STATS_RECORD_SIZE, 45)),
        QuoteBody(Join({Bytes{51, 1, 0}, Field(3, 9)})),
        QuoteBody(Join({Field(1, 1)}), -1, GOODS + 1),
    };
    // The addresses are taken once, before the loop, so the check below also depends on the items
    // staying in place during these walks.
    const void* pLive[] = {m_prices.FindItem(GOODS), m_prices.FindItem(GOODS + 1)};
    for (int i = 0; i < 4000; ++i)
    {
        Bytes packet = seeds[random.Below(sizeof(seeds) / sizeof(seeds[0]))];
        std::string strWhat;
        mutation::Mutate(random, packet, layout, strWhat);
        const BYTE* p = buffer.Place(packet.data(), packet.size());
        ASSERT_NE(nullptr, p);
        RecordingWalk walk(&m_prices);
        Gf_WalkQuotePacket(p, packet.size(), walk);
        // The page gets a live item, or a market-wide record inside the packet.
        for (const void* pRecord : walk.m_pageRecords)
        {
            // Two kinds of pointer are accepted: one of the two items, or an address from offset 3
            // of the packet up to its end. A pointer to anything else, such as an item of another
            // goods, fails.
            bool bLive = pRecord == pLive[0] || pRecord == pLive[1];
            // (a goods-list record is handed from the goods id on, at byte 3)
            bool bInside =
                pRecord >= static_cast<const void*>(p + 3) && pRecord < static_cast<const void*>(buffer.End());
            ASSERT_TRUE(bLive || bInside) << strWhat;
        }
    }
}

// ---- Service messages ----------------------------------------------------------------------

class RecordingService : public CServiceMessageSink
{
public:
    BOOL m_bClockOn = TRUE;
    std::vector<std::string> m_calls;
    std::vector<SYSTEMTIME> m_clocks;

    // The question is recorded as well as the answer given. A record refused before the setting is
    // read leaves no entry, while one refused later leaves "clock setting?" alone.
    BOOL IsClockSettingOn() override
    {
        m_calls.push_back("clock setting?");
        return m_bClockOn;
    }
    void SetLocalClock(const SYSTEMTIME& st) override
    {
        m_calls.push_back("clock");
        m_clocks.push_back(st);
    }
    void ShowNotice(int nKind, LPCTSTR lpszText) override
    {
        m_calls.push_back("notice " + std::to_string(nKind) + " " + lpszText);
    }
    void OnServerExited() override { m_calls.push_back("exited"); }
    void ShowServerMessageLater(BYTE byType, LPCTSTR lpszText) override
    {
        m_calls.push_back("later " + std::to_string(byType) + " " + lpszText);
    }
    void SetMarketBreadth(BYTE bySlot, WORD wRising, WORD wFalling, WORD wUnchanged) override
    {
        m_calls.push_back("breadth " + std::to_string(bySlot) + " " + std::to_string(wRising) + " " +
                          std::to_string(wFalling) + " " + std::to_string(wUnchanged));
    }
    // The brackets show that the notice text went through this method and what list it was given.
    CString FormatRightsNotice(LPCTSTR lpszList) override { return CString("[") + lpszList + "]"; }
};

// Eight 16-bit values, 16 bytes in all, in the order of SYSTEMTIME. The weekday is always 3 and
// the milliseconds 250, whatever the date.
Bytes ClockRecord(WORD wYear, WORD wMonth, WORD wDay, WORD wHour, WORD wMinute, WORD wSecond)
{
    Bytes v;
    for (WORD w : {wYear, wMonth, WORD(3), wDay, wHour, wMinute, wSecond, WORD(250)})
        PutU16(v, w);
    return v;
}

// The added 1 takes in the closing zero, so the record holds a complete C string.
Bytes Text(const char* psz)
{
    return Bytes(psz, psz + strlen(psz) + 1);
}

TEST(ServiceMessageTest, Table)
{
    struct Case
    {
        const char* pszName;
        BYTE byType;
        Bytes data;
        BOOL bClockOn;
        std::vector<std::string> calls;
    };
    // The short cases each lack one byte: 15 of 16 for the clock, 2 of 3 for the rights, 6 of 7
    // for the breadth. In the full breadth record the last two bytes 0x2C and 1 give 300. An
    // impossible date or time is refused only after the clock setting has been asked.
    const Case cases[] = {
        {"clock", 1, ClockRecord(2026, 12, 16, 9, 30, 5), TRUE, {"clock setting?", "clock"}},
        {"clock switched off", 1, ClockRecord(2026, 12, 16, 9, 30, 5), FALSE, {"clock setting?"}},
        {"clock on 30 February", 1, ClockRecord(2026, 2, 30, 9, 30, 5), TRUE, {"clock setting?"}},
        {"clock at 24:00", 1, ClockRecord(2026, 2, 3, 24, 0, 0), TRUE, {"clock setting?"}},
        {"clock in month 0", 1, ClockRecord(2026, 0, 3, 1, 0, 0), TRUE, {"clock setting?"}},
        {"clock record cut short", 1, Bytes(15, 1), TRUE, {}},
        {"rights N C x", 2, Bytes{'N', 'C', 'x'}, TRUE, {"notice 2 [<新闻来源><交易所>]"}},
        {"rights F", 2, Bytes{'F', 0, 0}, TRUE, {"notice 2 [<固定画面>]"}},
        {"rights cut short", 2, Bytes{'N', 'C'}, TRUE, {}},
        {"notice", 6, Text("明日休市"), TRUE, {"notice 6 明日休市"}},
        {"notice without its zero", 6, Bytes{'a', 'b'}, TRUE, {"notice 6 ab"}},
        {"exit request", 8, Bytes{}, TRUE, {"later 8 请立即退出系统！"}},
        {"breadth", 14, Bytes{12, 10, 0, 20, 0, 0x2C, 1}, TRUE, {"breadth 12 10 20 300"}},
        {"breadth cut short", 14, Bytes{12, 10, 0, 20, 0, 0x2C}, TRUE, {}},
        {"shutdown", 15, Text("服务器已退出!"), TRUE, {"exited", "later 15 服务器已退出!"}},
        {"other shutdown text", 15, Text("服务器将于十分钟后维护"), TRUE, {"later 15 服务器将于十分钟后维护"}},
        {"unknown type", 99, Bytes{1, 2, 3}, TRUE, {}},
    };
    for (const Case& c : cases)
    {
        RecordingService sink;
        sink.m_bClockOn = c.bClockOn;
        // The result is 1 for handled, refused and unknown messages alike, so the recorded calls
        // are what tells the cases apart.
        EXPECT_EQ(1, Gf_HandleServiceMessage(c.byType, c.data.data(), c.data.size(), sink)) << c.pszName;
        EXPECT_EQ(c.calls, sink.m_calls) << c.pszName;
    }
}

TEST(ServiceMessageTest, ClockFieldsAreTheRecords)
{
    RecordingService sink;
    // 29 February exists in 2024, so this date must pass the check that turns 30 February away.
    // The expected weekday 3 and 250 milliseconds are the constants of ClockRecord.
    Bytes data = ClockRecord(2024, 2, 29, 23, 59, 58);
    Gf_HandleServiceMessage(1, data.data(), data.size(), sink);
    ASSERT_EQ(1u, sink.m_clocks.size());
    const SYSTEMTIME& st = sink.m_clocks[0];
    EXPECT_EQ(2024, st.wYear);
    EXPECT_EQ(2, st.wMonth);
    EXPECT_EQ(3, st.wDayOfWeek);
    EXPECT_EQ(29, st.wDay);
    EXPECT_EQ(23, st.wHour);
    EXPECT_EQ(59, st.wMinute);
    EXPECT_EQ(58, st.wSecond);
    EXPECT_EQ(250, st.wMilliseconds);
}

TEST(ServiceMessageTest, WorkingCopyEndsWithAZeroAndNeedsItsWholeBody)
{
    // The header takes 10 bytes: class, type, and the body length 3 at offset 4 with its low byte
    // first; "abc" follows at offset 10.
    Bytes packet = {11, 6, 0, 0, 3, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    size_t nBody = 0;
    // The copy belongs to the caller and is released with delete[]. It has its own layout: class
    // at 2, type at 3, body from 4 on, then a zero at 4 + 3 = 7 that is not counted in nBody.
    BYTE* pCopy = Gf_CopyServicePacket(packet.data(), packet.size(), &nBody);
    ASSERT_NE(nullptr, pCopy);
    EXPECT_EQ(3u, nBody);
    EXPECT_EQ(11, pCopy[2]);
    EXPECT_EQ(6, pCopy[3]);
    EXPECT_EQ(0, memcmp(pCopy + 4, "abc", 3));
    EXPECT_EQ(0, pCopy[7]);
    delete[] pCopy;

    packet[4] = 4; // one byte more than there is
    EXPECT_EQ(nullptr, Gf_CopyServicePacket(packet.data(), packet.size(), &nBody));
    EXPECT_EQ(nullptr, Gf_CopyServicePacket(packet.data(), 9, &nBody)) << "shorter than the header";
}

TEST(ServiceMessageTest, MalformedRecordsAreReadWithinTheirBytes)
{
    CGuardedBuffer buffer(4096);
    ASSERT_TRUE(buffer.IsGuarded());
    mutation::Random random(77u);
    for (int i = 0; i < 3000; ++i)
    {
        size_t nLength = random.Below(40);
        Bytes data(nLength);
        // At least about a quarter of the bytes are zero, so texts with and without an end inside
        // the record both occur.
        for (BYTE& by : data)
            by = BYTE(random.Below(4) == 0 ? 0 : random.Next());
        static const BYTE TYPES[] = {1, 2, 6, 8, 14, 15};
        // About two thirds of the rounds pick one of the six listed types; the others take a
        // random byte, which mostly leads to an unknown type.
        BYTE byType = BYTE(random.Below(3) == 0 ? random.Next() : TYPES[random.Below(6)]);
        const BYTE* p = buffer.Place(data.data(), data.size());
        RecordingService sink;
        Gf_HandleServiceMessage(byType, p, nLength, sink);
        // A text comes only from the record's own bytes.
        for (const std::string& strCall : sink.m_calls)
        {
            if (strCall.compare(0, 9, "notice 6 ") == 0)
            {
                // The 9 is the length of "notice 6 ". A text longer than the record would mean
                // that bytes behind it were read.
                ASSERT_LE(strCall.size() - 9, nLength);
            }
        }
        // And as a whole packet whose stated length may lie.
        Bytes packet = {PACKET_CLASS_SERVICE, byType, 0, 0};
        // The stated length goes up to 59 while there are at most 39 data bytes, so both too large
        // and too small values turn up.
        PutI32(packet, INT32(random.Below(60)));
        packet.push_back(0);
        packet.push_back(0);
        packet.insert(packet.end(), data.begin(), data.end());
        const BYTE* pPacket = buffer.Place(packet.data(), packet.size());
        size_t nBody = 0;
        BYTE* pCopy = Gf_CopyServicePacket(pPacket, packet.size(), &nBody);
        if (pCopy != nullptr)
        {
            // A copy may only be made when the 10-byte header and the stated body fit into the
            // packet; with 20 data bytes, nBody can be 20 at most.
            ASSERT_LE(nBody + 10, packet.size());
            Gf_HandleServiceMessage(pCopy[3], pCopy + 4, nBody, sink);
            delete[] pCopy;
        }
    }
}
}
