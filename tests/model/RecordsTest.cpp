// The shared records: sizes and offsets (also checked at compile time by the
// headers), one golden byte image per record built field by field, zeroing
// constructors, copies and the history conversions.
#include "Records.h"
#include "GoodsPriceExItem.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace modeltest;

// The sizes and offsets that other modules read, repeated here so that a change
// of a header fails this build too.
static_assert(sizeof(CGoodsMainInfo) == 38 && sizeof(CExchangeItem) == 22 && sizeof(CTitleItem) == 28,
              "master-table records");
// Sizes of records compared byte by byte below. A changed member type or packing stops the build
// here, before a test can run on a wrong layout.
static_assert(sizeof(CTickRecord) == 92 && sizeof(CPeriodRecord) == 56, "history records");
static_assert(sizeof(CWebTickRecord) == 36 && sizeof(CWebPeriodRecord) == 36, "server history records");
static_assert(sizeof(CGoodsPriceItem) == 264 && sizeof(VERSION_INFO) == 12, "price and version records");
// The record offset is the sum of two: the tick starts at 4 and its price is 4 bytes into it.
static_assert(offsetof(CGoodsPriceItem, m_Tick) + offsetof(CTickRecord, m_nPrice) == 8, "last price at 8");
static_assert(offsetof(CGoodsPriceItem, m_nPrevClose) == 224, "reference price at 224");
static_assert(offsetof(CGoodsPriceItem, m_nAvgMinuteVolume) == 240, "average volume at 240");
static_assert(offsetof(CGoodsPriceItem, m_dwCirculation) == 244, "circulation at 244");
static_assert(offsetof(CGoodsPriceItem, m_byPriceUnit) == 260 && offsetof(CGoodsPriceItem, m_byDecimals) == 261,
              "price unit and decimals");
static_assert(offsetof(CPeriodRecord, m_nVolume) == 32 && offsetof(CPeriodRecord, m_byInvalid) == 53,
              "bar volume and marker");
static_assert(offsetof(CTickRecord, m_byFlags) == 88, "tick flags");
// A lower limit and not an exact size, because the item holds a pointer whose width depends on the
// platform.
static_assert(sizeof(CGoodsPriceExItem) >= 280, "price item holds at least its 280 bytes");

// Compares the whole object with bytes written out by hand. The name takes offsets 2 to 22 and the
// code 23 to 31, and the flags follow at 32 without a gap.
TEST(Records, GoodsMainInfoGoldenImage)
{
    CGoodsMainInfo info;
    info.m_wGoodsId = 0x1234;
    strcpy(info.m_szName, "ABC");
    memcpy(info.m_szCode, "123456789", 9); // full width: no terminating zero
    info.m_byStockFlag = 1;
    info.m_byExchange = 63;
    info.m_byKind = 5;
    info.m_byReserved = 0xAA;
    info.m_nCategory = -1;

    // The code's last digit stands directly before the stock flag 0x01. A strcpy of nine digits
    // would put its closing zero on that flag. The category -1 gives the two bytes FF FF at the
    // end.
    const BYTE expected[38] = {0x34, 0x12, 'A', 'B', 'C', 0,   0,    0,    0,    0,    0,    0,   0,
                               0,    0,    0,   0,   0,   0,   0,    0,    0,    0,    '1',  '2', '3',
                               '4',  '5',  '6', '7', '8', '9', 0x01, 0x3F, 0x05, 0xAA, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 38), BytesOf(info));

    // The code reads at most its 9 characters.
    char szCode[10];
    // Filled with a visible character, so the string comparison passes only if GetCode writes the
    // closing zero itself. The buffer needs ten bytes: nine characters and the zero.
    memset(szCode, 'x', sizeof(szCode));
    info.GetCode(szCode);
    EXPECT_STREQ("123456789", szCode);
    // The digits from the fourth on are still in the array behind the zero, so GetCode must stop
    // at the zero and not copy the full width.
    strcpy(info.m_szCode, "IF");
    info.GetCode(szCode);
    EXPECT_STREQ("IF", szCode);
}

// Session times are stored as plain decimal hours and minutes: 1130 is 0x046A and appears as 6A
// 04, not as a count of minutes.
TEST(Records, ExchangeItemGoldenImage)
{
    CExchangeItem item;
    item.m_byCode = 63; // the highest valid code
    strcpy(item.m_szName, "SHFE");
    item.m_byKind = 10;
    item.m_byFutures = 'F';
    item.m_wOpen1 = 900;
    item.m_wClose1 = 1130;
    item.m_wOpen2 = 1300;
    item.m_wClose2 = 1530;

    const BYTE expected[22] = {0x3F, 'S',  'H', 'F',  'E',  0,    0,    0,    0,    0,    0,
                               0,    0x0A, 'F', 0x84, 0x03, 0x6A, 0x04, 0x14, 0x05, 0xFA, 0x05};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 22), BytesOf(item));
}

TEST(Records, TitleItemGoldenImage)
{
    CTitleItem item;
    item.m_byTitleId = 6;
    strcpy(item.m_szName, "Last");
    item.m_byPriceFlag = 1;
    item.m_bySortable = 1;
    item.m_bySpare1 = 0x11;
    item.m_bySpare2 = 0x22;
    item.m_fWidth = 8.5f; // 0x41080000

    // Offsets 22 and 23, between the second spare byte and the width, belong to no field set
    // above. They must be zero too, as the comparison covers all 28 bytes.
    const BYTE expected[28] = {0x06, 'L', 'a', 's', 't',  0,    0,    0,    0,    0,    0,    0,    0,    0,
                               0,    0,   0,   0,   0x01, 0x01, 0x11, 0x22, 0x00, 0x00, 0x00, 0x00, 0x08, 0x41};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 28), BytesOf(item));
}

TEST(Records, VersionInfoGoldenImageAndText)
{
    VERSION_INFO version = Gf_GetQuovexVersion();
    // Four 16-bit numbers, low byte first, then four zero bytes. The build number 41216 is 0xA100
    // and appears as 00 A1.
    const BYTE expected[12] = {0x02, 0x00, 0x13, 0x00, 0x79, 0x00, 0x00, 0xA1, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 12), BytesOf(version));
    EXPECT_STREQ("2.19.121 Build41216", version.GetText());
    // Narrow numbers are padded to the field widths of "%d.%2d.%2d Build%4d".
    EXPECT_STREQ("3. 1. 7 Build  12", VERSION_INFO(3, 1, 7, 12).GetText());
    EXPECT_EQ(std::vector<BYTE>(12, 0), BytesOf(VERSION_INFO()));
}

// Builds the expected bytes at literal offsets instead of through the structure, so that a moved
// member cannot shift both sides alike. Seven different values show if two figures change places.
TEST(Records, WebRecordsGoldenImage)
{
    CWebPeriodRecord bar;
    bar.m_time = 0x01020304;
    for (int i = 0; i < 7; ++i)
        bar.m_nValues[i] = 0x11 * (i + 1);
    bar.m_byFlags = 0x05;
    bar.m_byInvalid = 0x01;

    std::vector<BYTE> expected(36, 0);
    PutU32(expected, 0, 0x01020304);
    for (int i = 0; i < 7; ++i)
        PutU32(expected, 4 + 4 * i, 0x11 * (i + 1));
    PutU8(expected, 32, 0x05);
    PutU8(expected, 33, 0x01);
    EXPECT_EQ(expected, BytesOf(bar));

    CWebTickRecord tick;
    // The bar's bytes are read back as a tick, which holds only while both server records share
    // one layout.
    memcpy(static_cast<void*>(&tick), &bar, sizeof(tick));
    EXPECT_EQ(expected, BytesOf(tick));
    EXPECT_EQ(0x01020304, tick.GetTime().GetTime());
}

// A sample with every field set. From the total ask volume on, each 32-bit figure equals its own
// byte offset, so a misplaced one names the place it came from. The two negative values check the
// sign.
static CTickRecord MakeTick()
{
    CTickRecord tick;
    tick.m_time = 1700000000;
    tick.m_nPrice = 10550;
    tick.m_nSettlePrice = 10500;
    tick.m_nOther12 = -12;
    tick.m_nOther16 = -16;
    tick.m_nVolume = 200000;
    tick.m_nAmount = 300000;
    tick.m_nThirdFigure = 4000;
    tick.m_nTotalAskVolume = 32;
    tick.m_nTotalBidVolume = 36;
    for (int i = 0; i < 3; ++i)
    {
        tick.m_nAskPrice[i] = 40 + 4 * i;
        tick.m_nAskVolume[i] = 52 + 4 * i;
        tick.m_nBidPrice[i] = 64 + 4 * i;
        tick.m_nBidVolume[i] = 76 + 4 * i;
    }
    tick.m_byFlags = TICK_FLAG_SELL | TICK_FLAG_CLOSED;
    tick.m_byInvalid = 0x7E;
    return tick;
}

// The counterpart of MakeTick, written by offset and without the structure. A change of a value in
// one of them needs the same change in the other.
static std::vector<BYTE> ExpectedTickImage()
{
    std::vector<BYTE> image(92, 0);
    PutU32(image, 0, 1700000000);
    PutU32(image, 4, 10550);
    PutU32(image, 8, 10500);
    PutU32(image, 12, unsigned(-12));
    PutU32(image, 16, unsigned(-16));
    PutU32(image, 20, 200000);
    PutU32(image, 24, 300000);
    PutU32(image, 28, 4000);
    // 32 to 84 hold their own offsets.
    for (int nOffset = 32; nOffset <= 84; nOffset += 4)
        PutU32(image, nOffset, nOffset);
    // The sell and closed flags together, which are the bits 0x02 and 0x04.
    PutU8(image, 88, 0x06);
    PutU8(image, 89, 0x7E);
    return image;
}

// Copy construction and assignment are checked separately, and over all 92 bytes, so the two bytes
// behind the invalid marker have to be zero in the copies as well.
TEST(Records, TickRecordGoldenImageAndCopy)
{
    CTickRecord tick = MakeTick();
    EXPECT_EQ(ExpectedTickImage(), BytesOf(tick));

    CTickRecord copy(tick);
    EXPECT_EQ(ExpectedTickImage(), BytesOf(copy));
    CTickRecord assigned;
    assigned = tick;
    EXPECT_EQ(ExpectedTickImage(), BytesOf(assigned));

    EXPECT_EQ(std::vector<BYTE>(92, 0), BytesOf(CTickRecord()));
    CTickRecord timed;
    // Close below the largest signed 32-bit value, 2147483647, so the stored time must come back
    // without a change of sign.
    timed.SetTime(CTime::FromTime32(2147356800));
    EXPECT_EQ(2147356800, timed.m_time);
    EXPECT_EQ(2147356800LL, timed.GetTime().GetTime());
}

// Works the other way round from the golden image: the bytes come first and the members are read
// from them. Asks and bids have different values at each level, so exchanged sides or levels fail.
TEST(Records, TickLevelsReadTheOrderBookBytes)
{
    // A tick built byte by byte: asks at 40..60, bids at 64..84.
    std::vector<BYTE> image(92, 0);
    const INT32 askPrice[3] = {1001, 1002, 1003}, askVolume[3] = {11, 12, 13};
    const INT32 bidPrice[3] = {999, 998, 997}, bidVolume[3] = {21, 22, 23};
    for (int i = 0; i < 3; ++i)
    {
        PutU32(image, 40 + 4 * i, askPrice[i]);
        PutU32(image, 52 + 4 * i, askVolume[i]);
        PutU32(image, 64 + 4 * i, bidPrice[i]);
        PutU32(image, 76 + 4 * i, bidVolume[i]);
    }
    CTickRecord tick;
    memcpy(static_cast<void*>(&tick), image.data(), sizeof(tick));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(askPrice[i], tick.m_nAskPrice[i]) << i;
        EXPECT_EQ(askVolume[i], tick.m_nAskVolume[i]) << i;
        EXPECT_EQ(bidPrice[i], tick.m_nBidPrice[i]) << i;
        EXPECT_EQ(bidVolume[i], tick.m_nBidVolume[i]) << i;
    }
    EXPECT_EQ(image, BytesOf(tick));
}

// The figures from the open to the inner volume hold their own offsets, 4 to 48, which lets one
// loop write the expected bytes.
TEST(Records, PeriodRecordGoldenImageAndCopy)
{
    CPeriodRecord bar;
    bar.m_time = 1700006400;
    bar.m_nOpen = 4;
    bar.m_nHigh = 8;
    bar.m_nLow = 12;
    bar.m_nClose = 16;
    bar.m_nSettlePrice = 20;
    bar.m_nSpare[0] = 24;
    bar.m_nSpare[1] = 28;
    bar.m_nVolume = 32;
    bar.m_nAmount = 36;
    bar.m_nThirdFigure = 40;
    bar.m_nOuterVolume = 44;
    bar.m_nInnerVolume = 48;
    bar.m_byFlags = PERIOD_FLAG_MERGE | PERIOD_FLAG_UNTOUCHED;
    bar.m_byInvalid = 1;

    std::vector<BYTE> expected(56, 0);
    PutU32(expected, 0, 1700006400);
    for (int nOffset = 4; nOffset <= 48; nOffset += 4)
        PutU32(expected, nOffset, nOffset);
    // The merge and untouched flags together, the two lowest bits.
    PutU8(expected, 52, 0x03);
    PutU8(expected, 53, 0x01);
    EXPECT_EQ(expected, BytesOf(bar));
    EXPECT_EQ(expected, BytesOf(CPeriodRecord(bar)));
    EXPECT_EQ(std::vector<BYTE>(56, 0), BytesOf(CPeriodRecord()));
}

// Arrays get a thousand of their own each, with the level added, and most single figures hold
// their byte offset. A mismatch therefore tells which field and which level it belongs to.
TEST(Records, GoodsPriceItemGoldenImage)
{
    CGoodsPriceItem item;
    EXPECT_EQ(std::vector<BYTE>(264, 0), BytesOf(item));

    item.m_wGoodsId = 0xBEEF;
    item.m_Tick = MakeTick();
    item.m_wTickExtra = 0x0102;
    item.m_byCleared = 1;
    for (int i = 0; i < 5; ++i)
    {
        item.m_nAskPrice[i] = 1000 + i;
        item.m_nAskVolume[i] = 2000 + i;
        item.m_nBidPrice[i] = 3000 + i;
        item.m_nBidVolume[i] = 4000 + i;
        item.m_nLastPrices[i] = 5000 + i;
    }
    item.m_nPrevVolume = 200;
    item.m_nPrevAmount = 204;
    item.m_nPrevThirdFigure = 208;
    item.m_nOpen = 212;
    item.m_nHigh = 216;
    item.m_nLow = 220;
    item.m_nPrevClose = 224;
    item.m_nDayPrice = 228;
    item.m_nInnerVolume = 232;
    item.m_nOuterVolume = 236;
    item.m_nAvgMinuteVolume = 240;
    // The top bit is set, so the comparison covers the full unsigned range of the field.
    item.m_dwCirculation = 0xF0000244;
    item.m_dwShareFigure = 248;
    item.m_nEarnings = 252;
    item.m_nNetAssets = 256;
    item.m_byPriceUnit = 32;
    item.m_byDecimals = 2;

    std::vector<BYTE> expected(264, 0);
    PutU16(expected, 0, 0xBEEF);
    std::vector<BYTE> tick = ExpectedTickImage();
    // The tick starts at 4, not at 2: the two bytes after the goods id stay zero. It ends at 96,
    // where the extra word follows.
    std::copy(tick.begin(), tick.end(), expected.begin() + 4);
    PutU16(expected, 96, 0x0102);
    PutU8(expected, 98, 1);
    for (int i = 0; i < 5; ++i)
    {
        PutU32(expected, 100 + 4 * i, 1000 + i);
        PutU32(expected, 120 + 4 * i, 2000 + i);
        PutU32(expected, 140 + 4 * i, 3000 + i);
        PutU32(expected, 160 + 4 * i, 4000 + i);
        PutU32(expected, 180 + 4 * i, 5000 + i);
    }
    for (int nOffset = 200; nOffset <= 256; nOffset += 4)
        PutU32(expected, nOffset, nOffset);
    // This must come after the loop, which has just written 244 at this offset.
    PutU32(expected, 244, 0xF0000244);
    PutU8(expected, 260, 32);
    PutU8(expected, 261, 2);
    EXPECT_EQ(expected, BytesOf(item));

    // A record from the offline store keeps its price unit and decimals through a copy.
    CGoodsPriceItem stored;
    memcpy(&stored, expected.data(), expected.size());
    CGoodsPriceItem copy = stored;
    EXPECT_EQ(32, copy.m_byPriceUnit);
    EXPECT_EQ(2, copy.m_byDecimals);
}

// Checks a fresh item. Its goods id is 0xFFFF, unlike the 0 of a plain price record, and its
// registration count starts at 1, not 0.
TEST(Records, GoodsPriceExItemFields)
{
    CGoodsPriceExItem item;
    EXPECT_EQ(0xFFFF, item.m_PriceItem.m_wGoodsId); // a free slot
    EXPECT_EQ(1, item.m_nRegCount);
    EXPECT_EQ(NULL, item.m_pGoods);
    EXPECT_EQ(0, item.m_byChangeCode);
    EXPECT_EQ(0, item.m_byLevel);
    EXPECT_EQ(0, item.m_byTickHour);
    EXPECT_EQ(0, item.m_byTickMinute);
    // The price record comes first, the change code right after it.
    EXPECT_EQ(reinterpret_cast<BYTE*>(&item), reinterpret_cast<BYTE*>(&item.m_PriceItem));
    EXPECT_EQ(reinterpret_cast<BYTE*>(&item) + 264, &item.m_byChangeCode);
    EXPECT_EQ(PRICE_CHANGE_FULLTICK, 240);
    EXPECT_EQ(PRICE_CHANGE_ASKPRICES, 241);
    EXPECT_EQ(PRICE_CHANGE_BIDPRICES, 242);
}

// Converts a short server bar into a target that already holds old values. All 56 bytes are
// compared, so a field that the short form does not supply must end up as 0.
TEST(Records, WebBarToLongForm)
{
    CWebPeriodRecord web;
    web.m_time = 1700000000;
    for (int i = 0; i < 7; ++i)
        web.m_nValues[i] = 100 + i; // open, high, low, close, three figures
    web.m_byFlags = 0x01;
    web.m_byInvalid = 0x02;

    CPeriodRecord bar;
    bar.m_nSettlePrice = 9; // stale values must go
    bar.m_nSpare[0] = 9;
    bar.m_nSpare[1] = 9;
    bar.m_nOuterVolume = 9;
    bar.m_nInnerVolume = 9;
    bar.FromWebRecord(web);

    std::vector<BYTE> expected(56, 0);
    PutU32(expected, 0, 1700000000);
    PutU32(expected, 4, 100);
    PutU32(expected, 8, 101);
    PutU32(expected, 12, 102);
    PutU32(expected, 16, 103);
    // The last three values continue at 32. Offsets 20 to 28 are skipped and stay 0, and so do the
    // outer and inner volumes at 44 and 48.
    PutU32(expected, 32, 104);
    PutU32(expected, 36, 105);
    PutU32(expected, 40, 106);
    PutU8(expected, 52, 0x01);
    PutU8(expected, 53, 0x02);
    EXPECT_EQ(expected, BytesOf(bar));
}

// The first two values keep their place, and the other five land 8 bytes further on. The target
// starts as a full sample tick, so leftovers of its order book at 40 to 84 would fail the
// comparison.
TEST(Records, WebTickToLongForm)
{
    CWebTickRecord web;
    web.m_time = 1700000060;
    for (int i = 0; i < 7; ++i)
        web.m_nValues[i] = 200 + i;
    web.m_byFlags = 0x02;
    web.m_byInvalid = 0x00;

    CTickRecord tick = MakeTick(); // every field set: the rest must become 0
    tick.FromWebRecord(web);

    std::vector<BYTE> expected(92, 0);
    PutU32(expected, 0, 1700000060);
    PutU32(expected, 4, 200); // offsets 4 and 8 unchanged
    PutU32(expected, 8, 201);
    // Offsets 12 and 16 get nothing from the short form. They held -12 and -16 before and must be
    // 0 now.
    PutU32(expected, 20, 202); // 12 into 20
    PutU32(expected, 24, 203); // 16 into 24
    PutU32(expected, 28, 204); // 20 into 28
    PutU32(expected, 32, 205); // 24 into 32
    PutU32(expected, 36, 206); // 28 into 36
    PutU8(expected, 88, 0x02);
    PutU8(expected, 89, 0x00);
    EXPECT_EQ(expected, BytesOf(tick));
}
