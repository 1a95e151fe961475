// The pushed class-10 records applied to the live items, and packets that
// lie about their sizes read under a guard page.
#include "PriceTestSupport.h"
#include "GroupManager.h"
#include "PackedCode.h"

#include <gtest/gtest.h>

#include <stddef.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

using namespace pricetest;

namespace
{
// Appends a 32-bit value low byte first. The cast to UINT32 comes before the shift, so a negative
// value gives its plain two's complement bytes: 0x1234501 becomes 01 45 23 01.
void PutI32(std::vector<BYTE>& v, INT32 n)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(BYTE((UINT32(n) >> (8 * i)) & 0xFF));
}

// Low byte first, as in PutI32: 300 becomes 44, 1.
void PutU16(std::vector<BYTE>& v, WORD w)
{
    v.push_back(BYTE(w & 0xFF));
    v.push_back(BYTE(w >> 8));
}

// A class-10 packet of one goods from records (type byte and body each).
std::vector<BYTE> Packet(WORD wGoodsId, const std::vector<std::vector<BYTE>>& records)
{
    // The header takes five bytes: two for the length, the class byte 10 and the goods id. The
    // first record's type byte is therefore at offset 5 and its body at offset 6, which is why
    // tests pass packet.data() + 6 when they call the record decoder directly.
    std::vector<BYTE> p = {0, 0, 10};
    PutU16(p, wGoodsId);
    for (const auto& r : records)
        p.insert(p.end(), r.begin(), r.end());
    // The length can be filled in only now, when the records are in place. It counts the header
    // too: one IntRecord gives 5 + 5 = 10.
    p[0] = BYTE(p.size() & 0xFF);
    p[1] = BYTE(p.size() >> 8);
    return p;
}

std::vector<BYTE> IntRecord(BYTE byType, INT32 n)
{
    std::vector<BYTE> r = {byType};
    PutI32(r, n);
    return r;
}

// The body is the raw 92 bytes of the tick followed by a 16-bit extra word, 94 bytes in all, and
// the type byte in front makes 95. Callers that pass the body alone skip that first byte.
std::vector<BYTE> TickRecord(const CTickRecord& tick, WORD wExtra)
{
    std::vector<BYTE> r = {13};
    const BYTE* p = reinterpret_cast<const BYTE*>(&tick);
    std::copy(p, p + sizeof(tick), std::back_inserter(r));
    PutU16(r, wExtra);
    return r;
}

// After the type byte and four attribute bytes come two strings, each closed by a zero byte. The
// record has no length field, so a reader can find its end only through those zeros.
std::vector<BYTE> GoodsAddedRecord(DWORD dwAttributes, const std::string& strName, const std::string& strCode)
{
    std::vector<BYTE> r = {37};
    PutI32(r, INT32(dwAttributes));
    r.insert(r.end(), strName.begin(), strName.end());
    r.push_back(0);
    r.insert(r.end(), strCode.begin(), strCode.end());
    r.push_back(0);
    return r;
}

// Exchange n is bit n % 8 of byte n / 8, so {1, 3, 40} gives 0x0A in byte 0 and 0x01 in byte 5.
// The eight bytes hold exchanges 0 to 63; a larger number would write outside the array.
std::vector<BYTE> MaskRecord(BYTE byType, std::initializer_list<int> exchanges)
{
    std::vector<BYTE> r = {byType};
    BYTE mask[8] = {};
    for (int n : exchanges)
        mask[n / 8] |= BYTE(1 << (n % 8));
    r.insert(r.end(), mask, mask + 8);
    return r;
}

// Bytes placed so that the last one lies just before a page that may not be
// read: any read past the end faults.
class GuardedBuffer
{
public:
    // Commits two pages in one block, then takes away access to the second. If either call fails,
    // m_bGuarded stays false, so a test must assert IsGuarded() first; without the guard an
    // overread would go unnoticed.
    GuardedBuffer()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_nPage = info.dwPageSize;
        m_pBase = static_cast<BYTE*>(VirtualAlloc(NULL, 2 * m_nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD dwOld = 0;
        m_bGuarded = m_pBase != NULL && VirtualProtect(m_pBase + m_nPage, m_nPage, PAGE_NOACCESS, &dwOld);
    }
    ~GuardedBuffer()
    {
        if (m_pBase != NULL)
            VirtualFree(m_pBase, 0, MEM_RELEASE);
    }
    bool IsGuarded() const { return m_bGuarded; }
    // The bytes copied to the end of the readable page.
    const BYTE* Place(const std::vector<BYTE>& bytes)
    {
        // At most one page fits, and longer input loses its tail. Empty input gives a pointer to
        // the first byte of the guarded page, so reading even one byte faults. A later Place
        // writes over the same page, so use the returned bytes before calling it again.
        size_t n = bytes.size() < m_nPage ? bytes.size() : m_nPage;
        BYTE* p = m_pBase + m_nPage - n;
        if (n > 0)
            memcpy(p, bytes.data(), n);
        return p;
    }

private:
    BYTE* m_pBase = NULL;
    size_t m_nPage = 4096;
    bool m_bGuarded = false;
};

// Each test gets a fresh world with live items for goods 5, 6 and 7 only. Goods 5 is the one most
// tests change, and it has a full order book, so a write to the wrong level shows up.
class QuoteDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pWorld.reset(new PriceWorld);
        CGoodsPriceItem base = MakePrice(5, 1000, 100);
        // The book runs outwards from the last price 1000: bids 999 down to 995, asks 1001 up to
        // 1005. The five earlier prices are 990 to 994, with index 0 the most recent.
        for (int i = 0; i < 5; ++i)
        {
            base.m_nBidPrice[i] = 999 - i;
            base.m_nAskPrice[i] = 1001 + i;
            base.m_nLastPrices[i] = 990 + i;
        }
        m_pWorld->Load({base, MakePrice(6, 500), MakePrice(7, 700)});
        m_pItem = Prices().GetGoodsPriceExItem(5);
        ASSERT_NE(nullptr, m_pItem);
    }
    // Destroying the world puts the old services back and destroys the data managers, so m_pItem
    // must not be used after this.
    void TearDown() override { m_pWorld.reset(); }
    CGoodsPriceManager& Prices() { return m_pWorld->Prices(); }
    std::vector<AlarmCall>& Alarms() { return m_pWorld->m_alarms.m_calls; }

    std::unique_ptr<PriceWorld> m_pWorld;
    CGoodsPriceExItem* m_pItem = nullptr;
};
}

// Runs the decoder once for each row of the table, then compares the whole price record with a
// copy in which just the expected four bytes were replaced. A write to a neighbouring field fails
// as surely as a missing one.
TEST_F(QuoteDecoderTest, EveryFieldRecordTypeWritesItsFieldAndCode)
{
    struct Case
    {
        int nType;
        // Plain numbers are byte offsets in the whole record. The tick starts at 4, so 12 is its
        // settlement price (4 + 8) and 28 its amount (4 + 24).
        size_t nOffset; // of the field in the price record
        int nCode;
        int nLevel;
        // False for the volumes of the fourth and fifth levels, types 55, 56, 59 and 60: they
        // change the item without an alarm check.
        bool bAlarm;
    };
    // Arrays are addressed from their first element, four bytes a level. Some levels have two
    // record types: 8 and 14 both write the first ask price, 10 and 20 the first bid price.
    const size_t ASK = offsetof(CGoodsPriceItem, m_nAskPrice), ASKV = offsetof(CGoodsPriceItem, m_nAskVolume);
    const size_t BID = offsetof(CGoodsPriceItem, m_nBidPrice), BIDV = offsetof(CGoodsPriceItem, m_nBidVolume);
    const Case cases[] = {
        {1, 212, 7, 0, true},          {2, 216, 8, 0, true},        {3, 220, 9, 0, true},
        {4, 224, 10, 0, true},         {6, 228, 18, 0, true},       {7, 12, 19, 0, true},
        {28, 28, 15, 0, true},         {8, ASK, 48, 0, true},       {14, ASK, 48, 0, true},
        {15, ASK + 4, 49, 1, true},    {16, ASK + 8, 50, 2, true},  {57, ASK + 12, 51, 3, true},
        {58, ASK + 16, 52, 4, true},   {9, ASKV, 53, 0, true},      {17, ASKV, 53, 0, true},
        {18, ASKV + 4, 54, 1, true},   {19, ASKV + 8, 55, 2, true}, {59, ASKV + 12, 56, 3, false},
        {60, ASKV + 16, 57, 4, false}, {10, BID, 38, 0, true},      {20, BID, 38, 0, true},
        {21, BID + 4, 39, 1, true},    {22, BID + 8, 40, 2, true},  {53, BID + 12, 41, 3, true},
        {54, BID + 16, 42, 4, true},   {11, BIDV, 43, 0, true},     {23, BIDV, 43, 0, true},
        {24, BIDV + 4, 44, 1, true},   {25, BIDV + 8, 45, 2, true}, {55, BIDV + 12, 46, 3, false},
        {56, BIDV + 16, 47, 4, false},
    };
    // Raised before each case, so a value left by an earlier row that writes the same field cannot
    // pass for a new write.
    INT32 nValue = 0x1234500;
    for (const Case& c : cases)
    {
        ++nValue;
        Alarms().clear();
        CGoodsPriceItem before = m_pItem->m_PriceItem;
        // A value that no row expects. Rows with level 0 pass only if the decoder really stores
        // the level.
        m_pItem->m_byLevel = 77;
        std::vector<BYTE> body;
        PutI32(body, nValue);
        int nSize = -1;
        CGoodsPriceExItem* pResult =
            Prices().ReceiveQuoteRecord(10, BYTE(c.nType), 5, body.data(), int(body.size()), &nSize);
        ASSERT_EQ(m_pItem, pResult) << "type " << c.nType;
        EXPECT_EQ(4, nSize) << "type " << c.nType;
        EXPECT_EQ(c.nCode, m_pItem->m_byChangeCode) << "type " << c.nType;
        EXPECT_EQ(c.nLevel, m_pItem->m_byLevel) << "type " << c.nType;
        // Exactly the field changed.
        CGoodsPriceItem expected = before;
        memcpy(reinterpret_cast<BYTE*>(&expected) + c.nOffset, &nValue, 4);
        EXPECT_EQ(0, memcmp(&expected, &m_pItem->m_PriceItem, sizeof(expected))) << "type " << c.nType;
        // This has to be an ASSERT, because the next check reads the first alarm.
        ASSERT_EQ(c.bAlarm ? 1u : 0u, Alarms().size()) << "type " << c.nType;
        if (c.bAlarm)
        {
            EXPECT_EQ(c.nCode, Alarms()[0].m_byChangeCode);
        }
    }
    // The older five-argument call, without a body length.
    std::vector<BYTE> body;
    PutI32(body, 4321);
    int nSize = 0;
    EXPECT_EQ(m_pItem, Prices().ReceiveQuoteRecord(10, 2, 5, body.data(), &nSize));
    EXPECT_EQ(4321, m_pItem->m_PriceItem.m_nHigh);
}

// Type 39 fills the first three ask prices and type 40 the first three bid prices from one 12-byte
// body. For 39 the values are 391, 392 and 393, and the fourth ask must still be 1004 from the
// set-up; for 40 the fourth bid must still be 996.
TEST_F(QuoteDecoderTest, ThreePricesAtOnce)
{
    for (int nType : {39, 40})
    {
        Alarms().clear();
        std::vector<BYTE> body;
        PutI32(body, nType * 10 + 1);
        PutI32(body, nType * 10 + 2);
        PutI32(body, nType * 10 + 3);
        int nSize = 0;
        ASSERT_EQ(m_pItem, Prices().ReceiveQuoteRecord(10, BYTE(nType), 5, body.data(), 12, &nSize));
        EXPECT_EQ(12, nSize);
        const INT32* pLevels = nType == 39 ? m_pItem->m_PriceItem.m_nAskPrice : m_pItem->m_PriceItem.m_nBidPrice;
        EXPECT_EQ((std::vector<INT32>{nType * 10 + 1, nType * 10 + 2, nType * 10 + 3, nType == 39 ? 1004 : 996}),
                  std::vector<INT32>(pLevels, pLevels + 4));
        EXPECT_EQ(nType == 39 ? PRICE_CHANGE_ASKPRICES : PRICE_CHANGE_BIDPRICES, m_pItem->m_byChangeCode);
        // Three prices change, but the alarms are checked once for the whole record.
        EXPECT_EQ(1u, Alarms().size());
    }
}

// Feeds four ticks in a row to one item and keeps the expected previous values beside it. The
// cases depend on each other: each volume step is measured from the tick before, so rows cannot be
// reordered or dropped without recalculating the ones that follow.
TEST_F(QuoteDecoderTest, FullTickMovesTheDayAndSplitsInnerAndOuterVolume)
{
    m_pItem->m_PriceItem.m_Tick.m_nAmount = 5000;
    m_pItem->m_PriceItem.m_Tick.m_nThirdFigure = 30;
    m_pItem->m_PriceItem.m_nInnerVolume = 40;
    m_pItem->m_PriceItem.m_nOuterVolume = 60;
    m_pItem->m_PriceItem.m_byCleared = 1;
    struct Case
    {
        INT32 nPrice;
        INT32 nVolume;
        // Figures of 0 and -1 both leave the first level's volume as it was; only a positive one
        // replaces it.
        INT32 nBidVolumeFigure, nAskVolumeFigure;
        // The last row adds 145 - 140 = 5 to the outer volume. The step is counted from the volume
        // of the tick before, not from the highest volume seen, 150.
        INT32 nInner, nOuter; // after the tick
    } cases[] = {
        {1002, 130, 0, 0, 40, 90}, // above bid 1 (999): outer +30
        {999, 150, 7, 0, 60, 90},  // at bid 1: inner +20
        {998, 140, 0, 8, 60, 90},  // volume went back: nothing added
        {1003, 145, -1, -1, 60, 95},
    };
    INT32 nPrevPrice = 1000;
    INT32 nPrevVolume = 100;
    std::vector<INT32> lastFive(m_pItem->m_PriceItem.m_nLastPrices, m_pItem->m_PriceItem.m_nLastPrices + 5);
    // The base is midnight UTC, so 2:17:05 after it is 10:17:05 eight hours further east. The
    // item's hour and minute are expected in that zone.
    INT32 nTime = INT32(1797379200 + 2 * 3600 + 17 * 60 + 5); // 10:17:05 Beijing time
    for (const Case& c : cases)
    {
        Alarms().clear();
        // Read before the tick arrives, since a figure of 0 or less must leave these in place. In
        // the last case they are 7 and 8, set by the second and third ticks.
        INT32 nBid1 = m_pItem->m_PriceItem.m_nBidVolume[0];
        INT32 nAsk1 = m_pItem->m_PriceItem.m_nAskVolume[0];
        CTickRecord tick;
        tick.m_time = nTime;
        tick.m_nPrice = c.nPrice;
        tick.m_nVolume = c.nVolume;
        tick.m_nAmount = 6000;
        tick.m_nThirdFigure = 31;
        tick.m_nBidVolume[0] = c.nBidVolumeFigure;
        tick.m_nAskVolume[0] = c.nAskVolumeFigure;
        tick.m_byFlags = TICK_FLAG_SELL;
        std::vector<BYTE> record = TickRecord(tick, WORD(c.nVolume + 1));
        int nSize = 0;
        // The pointer skips the type byte, and 94 is the 92-byte tick plus the extra word.
        ASSERT_EQ(m_pItem, Prices().ReceiveQuoteRecord(10, 13, 5, record.data() + 1, 94, &nSize));
        EXPECT_EQ(94, nSize);
        const CGoodsPriceItem& p = m_pItem->m_PriceItem;
        EXPECT_EQ(PRICE_CHANGE_FULLTICK, m_pItem->m_byChangeCode);
        // For a full tick this field carries the tick's flags, not an order book level.
        EXPECT_EQ(TICK_FLAG_SELL, m_pItem->m_byLevel);
        EXPECT_EQ(10, m_pItem->m_byTickHour);
        EXPECT_EQ(17, m_pItem->m_byTickMinute);
        // The price that the tick replaces goes to the front and the oldest drops out. After the
        // first tick the list is 1000, 990, 991, 992, 993.
        lastFive.insert(lastFive.begin(), nPrevPrice);
        lastFive.pop_back();
        EXPECT_EQ(lastFive, std::vector<INT32>(p.m_nLastPrices, p.m_nLastPrices + 5));
        EXPECT_EQ(nPrevVolume, p.m_nPrevVolume);
        EXPECT_EQ(0, memcmp(&tick, &p.m_Tick, sizeof(tick)));
        EXPECT_EQ(c.nInner, p.m_nInnerVolume) << c.nPrice;
        EXPECT_EQ(c.nOuter, p.m_nOuterVolume) << c.nPrice;
        EXPECT_EQ(c.nBidVolumeFigure > 0 ? c.nBidVolumeFigure : nBid1, p.m_nBidVolume[0]);
        EXPECT_EQ(c.nAskVolumeFigure > 0 ? c.nAskVolumeFigure : nAsk1, p.m_nAskVolume[0]);
        EXPECT_EQ(WORD(c.nVolume + 1), p.m_wTickExtra);
        // The mark was set before the first tick, and a tick with a price must take it off again.
        EXPECT_EQ(0, p.m_byCleared);
        ASSERT_EQ(1u, Alarms().size());
        EXPECT_EQ(c.nPrice, Alarms()[0].m_nLastPrice); // checked after the change
        nPrevPrice = c.nPrice;
        nPrevVolume = c.nVolume;
    }
    // The seeded 5000 and 30 were already pushed out by the second tick. What remains are the
    // figures of the third tick, replaced by the fourth.
    EXPECT_EQ(6000, m_pItem->m_PriceItem.m_nPrevAmount);
    EXPECT_EQ(31, m_pItem->m_PriceItem.m_nPrevThirdFigure);
    int nTickVolume = 0;
    // Title 12 gives the volume of the last tick alone, 145 - 140.
    m_pItem->GetTitleValue(12, &nTickVolume);
    EXPECT_EQ(5, nTickVolume);
}

// The price stays 0 from the constructor while time and volume are set, so only the missing price
// can be the reason for refusing the tick. The record behind it would set the high to 5555, which
// shows whether the walk went on.
TEST_F(QuoteDecoderTest, ZeroPriceTickChangesNothingAndEndsThePacket)
{
    CTickRecord tick;
    tick.m_time = 1797350400;
    tick.m_nVolume = 5000;
    std::vector<BYTE> packet = Packet(5, {TickRecord(tick, 3), IntRecord(2, 5555)});
    CGoodsPriceExItem before = *m_pItem;
    int nSize = 0;
    EXPECT_EQ(nullptr, Prices().ReceiveQuoteRecord(10, 13, 5, packet.data() + 6, 94, &nSize));
    // The size is reported even though no item comes back, so a null result does not mean that the
    // length is unknown.
    EXPECT_EQ(94, nSize);
    // The walk ends at the first record that returns no item, so the valid high record is not
    // applied either.
    EXPECT_EQ(0, Prices().ReceiveQuotePacket(packet.data(), int(packet.size())));
    EXPECT_EQ(0, memcmp(&before, m_pItem, sizeof(before)));
    EXPECT_TRUE(Alarms().empty());
}

// Calls the decoder with combinations that must return null, and tells them apart by the reported
// size: untouched for another class, 0 for a missing item or a type that is not applied, 1000 for
// an unknown type.
TEST_F(QuoteDecoderTest, RecordsWithoutAnItemAndUnknownTypes)
{
    std::vector<BYTE> body(16, 1);
    struct Case
    {
        const char* pszName;
        BYTE byClass;
        BYTE byType;
        WORD wGoodsId;
        int nSize; // -1: not written
    } cases[] = {
        {"another class", 11, 1, 5, -1},
        {"goods without item", 10, 1, 9, 0},
        {"goods whose item has no goods record", 10, 1, 900, 0},
        {"unknown type", 10, 51, 5, 1000},
        {"unknown type 0", 10, 0, 5, 1000},
        {"unknown type 255", 10, 255, 5, 1000},
        {"recognised, not applied 12", 10, 12, 5, 0},
        {"recognised, not applied 29", 10, 29, 5, 0},
        {"recognised, not applied 31", 10, 31, 5, 0},
        {"recognised, not applied 36", 10, 36, 5, 0},
    };
    // The world's goods table ends at 20, so this gives goods 900 a live item without a goods
    // record. The test goes on using m_pItem, so item 5 must keep its address through a second
    // load.
    m_pWorld->Load({MakePrice(900, 1)});
    CGoodsPriceExItem before = *m_pItem;
    for (const Case& c : cases)
    {
        int nSize = -1;
        EXPECT_EQ(nullptr, Prices().ReceiveQuoteRecord(c.byClass, c.byType, c.wGoodsId, body.data(), 16, &nSize))
            << c.pszName;
        EXPECT_EQ(c.nSize, nSize) << c.pszName;
    }
    // Takes over the current registration count, so that the byte comparison is about the price
    // data and not about the count.
    before.m_nRegCount = m_pItem->m_nRegCount;
    EXPECT_EQ(0, memcmp(&before, m_pItem, sizeof(before)));
    EXPECT_TRUE(Alarms().empty());
}

// The third record has the unknown type 51. The two before it are applied and reported to the
// callback; the high record after it is not reached, although it is valid.
TEST_F(QuoteDecoderTest, PacketWalkStopsAtTheFirstRecordWithoutItem)
{
    std::vector<const CGoodsPriceExItem*> seen;
    auto onItem = [](CGoodsPriceExItem* pItem, BYTE byType, void* pContext)
    {
        // The lambda captures nothing, so the list reaches it through the context pointer handed
        // over with the packet.
        static_cast<std::vector<const CGoodsPriceExItem*>*>(pContext)->push_back(pItem);
        EXPECT_NE(0, byType);
    };
    std::vector<BYTE> packet = Packet(5, {IntRecord(1, 1111), IntRecord(55, 3), IntRecord(51, 0), IntRecord(2, 2222)});
    EXPECT_EQ(2, Prices().ReceiveQuotePacket(packet.data(), int(packet.size()), onItem, &seen));
    EXPECT_EQ(2u, seen.size());
    EXPECT_EQ(1111, m_pItem->m_PriceItem.m_nOpen);
    EXPECT_EQ(3, m_pItem->m_PriceItem.m_nBidVolume[3]);
    EXPECT_NE(2222, m_pItem->m_PriceItem.m_nHigh);
    // Nobody registered goods 9: dropped after its first record.
    std::vector<BYTE> other = Packet(9, {IntRecord(1, 1), IntRecord(2, 2)});
    EXPECT_EQ(0, Prices().ReceiveQuotePacket(other.data(), int(other.size())));
    // Not class 10.
    packet[2] = 11;
    EXPECT_EQ(0, Prices().ReceiveQuotePacket(packet.data(), int(packet.size())));
}

// Sends a close and then a clear for exchanges 1 and 3 in packets of goods 1234, which has no
// item. The masks must still reach goods 5 and 7, while goods 6 on exchange 2 keeps its price.
TEST_F(QuoteDecoderTest, MarketClearAndCloseReachItemsOfTheMaskEvenFromAGoodsWithoutItem)
{
    // Goods 5 and 7 are on exchanges 1 and 3, goods 6 on 2.
    m_pItem->m_PriceItem.m_nOpen = 980;
    // The order matters. The clear (80) comes last and resets the tick, so the closed flag set by
    // 81 is gone from goods 5 and 7 at the end.
    for (BYTE byType : {81, 80})
    {
        // Exchange 40 is not among the world's exchanges 0 to 3. Its bit, in another byte of the
        // mask, must do no harm.
        std::vector<BYTE> packet = Packet(1234, {MaskRecord(byType, {1, 3, 40})});
        const BYTE* pBody = packet.data() + 6;
        int nSize = 0;
        EXPECT_EQ(nullptr, Prices().ReceiveQuoteRecord(10, byType, 1234, pBody, 8, &nSize));
        EXPECT_EQ(8, nSize);
    }
    for (WORD w : {5, 7})
    {
        const CGoodsPriceItem& p = Prices().FindItem(w)->m_PriceItem;
        EXPECT_EQ(1, p.m_byCleared) << w;
        EXPECT_EQ(0, p.m_nOpen);
        EXPECT_EQ(0, p.m_Tick.m_nPrice);
    }
    // The clear moves the last price into the reference price: goods 5 was loaded with a last
    // price of 1000 and no previous close.
    EXPECT_EQ(1000, Prices().FindItem(5)->m_PriceItem.m_nPrevClose);
    const CGoodsPriceItem& six = Prices().FindItem(6)->m_PriceItem;
    EXPECT_EQ(0, six.m_byCleared);
    EXPECT_EQ(500, six.m_Tick.m_nPrice);
    EXPECT_EQ(0, six.m_Tick.m_byFlags);

    // Close after clear: the flag is set on the reset tick.
    std::vector<BYTE> close = Packet(1, {MaskRecord(81, {2})});
    // The result counts records that gave back an item. It is 0 here although the close does reach
    // goods 6.
    EXPECT_EQ(0, Prices().ReceiveQuotePacket(close.data(), int(close.size())));
    EXPECT_EQ(TICK_FLAG_CLOSED, Prices().FindItem(6)->m_PriceItem.m_Tick.m_byFlags);
    EXPECT_EQ(0, Prices().FindItem(5)->m_PriceItem.m_Tick.m_byFlags);
    EXPECT_TRUE(Alarms().empty());
}

// Adds goods through packets and reads them back from the goods table. The first part checks the
// unpacked attributes, the second the cutting of long texts, the third that an id already in use
// is not overwritten.
TEST_F(QuoteDecoderTest, GoodsAddedIsFoundByCodeAndAnExistingIdStays)
{
    // The first four values come back below as stock flag, exchange, kind and category.
    CPackedCode code(1, 3, 4, 17, 0, 10);
    // The new goods 300 has no live item.
    std::vector<BYTE> packet = Packet(300, {GoodsAddedRecord(code.GetCode(), "新股", "600999")});
    ASSERT_EQ(nullptr, GpGoodsManager->GetGoodsMainInfo(300));
    EXPECT_EQ(0, Prices().ReceiveQuotePacket(packet.data(), int(packet.size())));
    CGoodsMainInfo* pInfo = NULL;
    // Looking up by code as well as by id shows that the new goods can be found both ways.
    ASSERT_EQ(1, GpGoodsManager->FindGoodsByCode("600999", &pInfo));
    EXPECT_EQ(300, pInfo->m_wGoodsId);
    EXPECT_STREQ("新股", pInfo->m_szName);
    EXPECT_EQ(1, pInfo->m_byStockFlag);
    EXPECT_EQ(3, pInfo->m_byExchange);
    EXPECT_EQ(4, pInfo->m_byKind);
    EXPECT_EQ(17, pInfo->m_nCategory);
    EXPECT_EQ(0, pInfo->m_byReserved);

    // Too long a name and code are cut to their arrays.
    std::vector<BYTE> longer = Packet(301, {GoodsAddedRecord(0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1234567890AB")});
    int nSize = -1;
    EXPECT_EQ(nullptr, Prices().ReceiveQuoteRecord(10, 37, 301, longer.data() + 6, int(longer.size() - 6), &nSize));
    EXPECT_EQ(0, nSize);
    pInfo = GpGoodsManager->GetGoodsMainInfo(301);
    ASSERT_NE(nullptr, pInfo);
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRST", pInfo->m_szName);
    // Nine characters fill the code array and leave no room for a closing zero, so the bytes are
    // compared by count and not as a string.
    EXPECT_EQ(0, memcmp("123456789", pInfo->m_szCode, 9));

    // An id that exists is left as it is.
    std::vector<BYTE> again = Packet(5, {GoodsAddedRecord(0, "other", "ZZZ")});
    Prices().ReceiveQuotePacket(again.data(), int(again.size()));
    EXPECT_STREQ("G1005", std::string(GpGoodsManager->GetGoodsMainInfo(5)->m_szCode, 5).c_str());
    EXPECT_EQ(0, GpGoodsManager->FindGoodsByCode("ZZZ", &pInfo));
}

// The group lists goods 5 twice, so that removing only the first match would fail. Afterwards the
// goods record and both group entries are gone, but the live item keeps its address and its
// registration, so pointers held to it stay good.
TEST_F(QuoteDecoderTest, GoodsRemovedLeavesTheTableAndTheGroupsButKeepsTheItem)
{
    CGroupManager groups(GROUP_KIND_USER_GOODS);
    CWordArray ids;
    Fill(ids, {5, 6, 5});
    groups.AddGroup(new CGoodsGroupItem("Mine", ids));
    // The global points to a local object here, so it has to be set back to NULL before this test
    // ends.
    GpUserGoodsGroups = &groups;
    std::vector<BYTE> body;
    PutU16(body, 5);
    // The id comes from the body; the packet's goods (9) has no live item.
    std::vector<BYTE> packet = Packet(9, {std::vector<BYTE>{38, body[0], body[1]}});
    EXPECT_EQ(0, Prices().ReceiveQuotePacket(packet.data(), int(packet.size())));
    GpUserGoodsGroups = NULL;
    EXPECT_EQ(nullptr, GpGoodsManager->GetGoodsMainInfo(5));
    EXPECT_EQ(std::vector<WORD>{6}, Ids(groups.FindGroupByName("Mine")->m_aIds));
    EXPECT_NE(nullptr, GpGoodsManager->GetGoodsMainInfo(7));
    EXPECT_EQ(m_pItem, Prices().FindItem(5));
    EXPECT_EQ(1, Prices().GetRegCount(5));
}

// --- Malformed packets under a guard page ---

TEST_F(QuoteDecoderTest, MalformedPacketsNeverReadPastTheirBytes)
{
    GuardedBuffer guard;
    ASSERT_TRUE(guard.IsGuarded());
    CTickRecord tick;
    // The price is not 0, so a decoder that ignored the missing bytes would apply this tick
    // instead of refusing it for its price.
    tick.m_nPrice = 1001;
    // The whole packet is 5 + 95 = 100 bytes. The first case keeps 60 of them but still carries
    // the length 100.
    std::vector<BYTE> full = Packet(5, {TickRecord(tick, 1)});
    struct Case
    {
        const char* pszName;
        std::vector<BYTE> bytes;
        int nApplied;
    };
    // The bytes 44, 1 are goods 300 (1 * 256 + 44), the id looked up after the loop. A case with
    // two zero length bytes gets its true size later; the others keep a length that is larger than
    // the bytes present.
    std::vector<Case> cases = {
        {"truncated tick", std::vector<BYTE>(full.begin(), full.begin() + 60), 0},
        {"truncated int", std::vector<BYTE>{0, 0, 10, 5, 0, 1, 0x11, 0x22}, 0},
        {"int record ends at the last byte", std::vector<BYTE>{0, 0, 10, 5, 0, 2, 1, 0, 0, 0, 3, 9, 9}, 1},
        {"end offset far past the bytes", std::vector<BYTE>{0xFF, 0xFF, 10, 5, 0, 1, 7, 0, 0, 0, 2}, 1},
        {"three prices cut", std::vector<BYTE>{0, 0, 10, 5, 0, 39, 1, 0, 0, 0, 2, 0, 0}, 0},
        {"type byte only", std::vector<BYTE>{0, 0, 10, 5, 0, 13}, 0},
        {"header only", std::vector<BYTE>{0, 0, 10, 5, 0}, 0},
        {"shorter than the header", std::vector<BYTE>{9, 0, 10, 5}, 0},
        {"mask cut", std::vector<BYTE>{0, 0, 10, 5, 0, 80, 0xFF, 0xFF}, 0},
        {"removed id cut", std::vector<BYTE>{0, 0, 10, 5, 0, 38, 5}, 0},
        {"attributes cut", std::vector<BYTE>{0, 0, 10, 44, 1, 37, 0, 0}, 0},
        {"name without end", std::vector<BYTE>{0, 0, 10, 44, 1, 37, 0, 0, 0, 0, 'A', 'B'}, 0},
        {"code without end", std::vector<BYTE>{0, 0, 10, 44, 1, 37, 0, 0, 0, 0, 'A', 0, 'X', 'Y'}, 0},
        {"code missing", std::vector<BYTE>{0, 0, 10, 44, 1, 37, 0, 0, 0, 0, 'A', 0}, 0},
    };
    for (Case& c : cases)
    {
        // The packet's own length is its real size unless the case lies.
        if (c.bytes[0] == 0 && c.bytes[1] == 0)
        {
            // One byte is enough, since these cases are far shorter than 256 bytes.
            c.bytes[0] = BYTE(c.bytes.size());
            c.bytes[1] = 0;
        }
        const BYTE* p = guard.Place(c.bytes);
        EXPECT_EQ(c.nApplied, Prices().ReceiveQuotePacket(p, int(c.bytes.size()))) << c.pszName;
    }
    // Nothing half-made reached the goods table.
    EXPECT_EQ(nullptr, GpGoodsManager->GetGoodsMainInfo(300));
    // Each record type with a body one byte short, at the very end of the page.
    for (int nType = 0; nType < 256; ++nType)
    {
        // Lengths 0 to 99 lie on both sides of the longest fixed body, the 94 bytes of a tick. The
        // filler 0x41 contains no zero, so the strings of type 37 find no end inside the body.
        // Results are not compared: an overread shows itself by faulting.
        for (int nLength = 0; nLength < 100; ++nLength)
        {
            std::vector<BYTE> body(size_t(nLength), 0x41);
            const BYTE* p = guard.Place(body);
            int nSize = -1;
            Prices().ReceiveQuoteRecord(10, BYTE(nType), 5, p, nLength, &nSize);
        }
    }
}

TEST_F(QuoteDecoderTest, SeededFuzzOfPacketsUnderTheGuardPage)
{
    GuardedBuffer guard;
    ASSERT_TRUE(guard.IsGuarded());
    // The fixed seed makes a failing round come back on the next run of the same build.
    std::mt19937 random(20261216u);
    static const BYTE TYPES[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 13, 14, 20, 28, 37, 38, 39, 40, 51, 55, 57, 80, 81};
    CTickRecord tick;
    tick.m_nPrice = 1001;
    tick.m_nVolume = 120;
    for (int nRound = 0; nRound < 20000; ++nRound)
    {
        // A plausible packet of goods 5, 6 or 7, then cut and changed at random.
        std::vector<std::vector<BYTE>> records;
        int nRecords = 1 + int(random() % 6);
        for (int i = 0; i < nRecords; ++i)
        {
            // sizeof gives the number of entries only because each one is a single byte.
            BYTE byType = TYPES[random() % sizeof(TYPES)];
            // Types 13, 37, 80 and 81 get a body of their own shape. The rest get four bytes,
            // which is too short for 39 and 40 and too long for 38, so even an unchanged packet
            // can make the walk start at a wrong byte.
            if (byType == 13)
                records.push_back(TickRecord(tick, 1));
            else if (byType == 37)
                records.push_back(GoodsAddedRecord(random(), "F", "FZ" + std::to_string(nRound)));
            else if (byType == 80 || byType == 81)
                records.push_back(MaskRecord(byType, {int(random() % 64)}));
            else
                records.push_back(IntRecord(byType, INT32(random() % 2000)));
        }
        std::vector<BYTE> packet = Packet(WORD(5 + random() % 3), records);
        // Up to three bytes are changed, and they may fall in the header, so the length, class and
        // goods id can be wrong as well.
        int nMutations = int(random() % 4);
        for (int i = 0; i < nMutations && !packet.empty(); ++i)
            packet[random() % packet.size()] = BYTE(random());
        // The + 1 lets the cut keep the whole packet, and 0 leaves it empty. The longest packet, 5
        // + 6 * 95 = 575 bytes, still fits in the guarded buffer's page.
        size_t nCut = random() % (packet.size() + 1);
        if (random() % 2 == 0)
            packet.resize(nCut);
        const BYTE* p = guard.Place(packet);
        int nApplied = Prices().ReceiveQuotePacket(p, int(packet.size()));
        ASSERT_GE(nApplied, 0);
        // A loose limit: each record uses at least its type byte, so there cannot be more records
        // than bytes.
        ASSERT_LE(nApplied, int(packet.size()));
    }
    // The items are still the table's and found by their ids.
    for (WORD w : {5, 6, 7})
        ASSERT_NE(nullptr, Prices().FindItem(w)) << w;
}

// A stored name holds up to 20 bytes, and a two-byte character that would cross that limit is
// dropped whole. Nineteen letters and one character make 21 bytes, so 19 are kept; "A" and nine
// characters also make 19, and the tenth would end at 21.
TEST_F(QuoteDecoderTest, AddedGoodsNameIsCutBetweenCharacters)
{
    // Narrow literals are GBK: each Chinese character is two bytes.
    struct Case
    {
        const char* pszName;
        const char* pszStored;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},       {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRS中", "ABCDEFGHIJKLMNOPQRS"},       {"中国石油天然气股份有", "中国石油天然气股份有"},
        {"中国石油天然气股份有限公司", "中国石油天然气股份有"}, {"A中国石油天然气股份有限", "A中国石油天然气股份"},
    };
    WORD wGoodsId = 400;
    for (const Case& c : cases)
    {
        std::string strCode = "C" + std::to_string(wGoodsId);
        std::vector<BYTE> packet = Packet(wGoodsId, {GoodsAddedRecord(0, c.pszName, strCode)});
        EXPECT_EQ(0, Prices().ReceiveQuotePacket(packet.data(), int(packet.size()))) << c.pszStored;
        CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
        ASSERT_NE(nullptr, pInfo) << c.pszStored;
        EXPECT_STREQ(c.pszStored, pInfo->m_szName);
        // The extra byte takes in the closing zero, which fits because these codes have four
        // characters.
        EXPECT_EQ(0, memcmp(strCode.c_str(), pInfo->m_szCode, strCode.size() + 1)) << c.pszStored;
        // Each case needs a new id, since goods that exist already would keep their first name.
        ++wGoodsId;
    }
}
