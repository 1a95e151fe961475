// The sort keys of the quote list: what a sort asks the server for, the key of
// each reply record across titles, decimals and the fixed quotients, and the
// minutes traded so far in two sessions.
#include "QuoteSortKeys.h"
#include "QuoteTestSupport.h"

#include "FormatHelpers.h"

#include <string>
#include <vector>

using namespace quotetest;

namespace
{
// A reply record: goods id 7, then the values as the request line lists them.
struct Value
{
    bool bByte;
    long nValue;
};
Bytes Record(std::initializer_list<Value> values)
{
    ByteWriter w;
    w.U16(7);
    for (const Value& v : values)
    {
        if (v.bByte)
            w.U8((unsigned)v.nValue);
        else
            w.U32((unsigned long)v.nValue);
    }
    return w.m_bytes;
}
Value B(long n)
{
    return Value{true, n};
}
Value I(long n)
{
    return Value{false, n};
}
} // namespace

TEST(QuoteSortRequest, TitlesAndRecordSizesByLine)
{
    struct Case
    {
        int nTitle;
        std::vector<int> titles;
        int nRecordSize;
        bool bMissingFails;
    } cases[] = {
        {20, {246, 247, 6, 10, 18}, 16, false},
        {21, {246, 247, 6, 10, 18}, 16, false},
        {22, {12, 14}, 10, false},
        {23, {12, 14}, 10, false},
        {26, {43, 44, 45, 53, 54, 55}, 26, false},
        {27, {43, 44, 45, 53, 54, 55}, 26, false},
        {28, {13, 245}, 10, false},
        {29, {247, 17, 13}, 11, false},
        {30, {13, 64}, 10, false},
        {31, {13, 35}, 10, false},
        {32, {6, 34}, 10, false},
        {33, {6, 37}, 10, false},
        {6, {247, 6}, 7, false},
        {8, {247, 8}, 7, false},
        {10, {247, 10}, 7, false},
        {13, {13}, 6, true},
        {1, {1}, 6, true},
        {65, {65}, 6, true},
    };
    for (const Case& c : cases)
    {
        QuoteSortRequest request;
        Gf_GetQuoteSortRequest(BYTE(c.nTitle), request);
        std::vector<int> titles(request.m_byTitles, request.m_byTitles + request.m_nTitles);
        EXPECT_EQ(c.titles, titles) << "title " << c.nTitle;
        EXPECT_EQ(c.nRecordSize, request.m_nRecordSize) << "title " << c.nTitle;
        EXPECT_EQ(c.bMissingFails, request.m_bMissingFails != FALSE) << "title " << c.nTitle;
        // The record holds the goods id and every value asked.
        int nBytes = 2;
        for (int t : titles)
            nBytes += t == 246 || t == 247 ? 1 : 4;
        EXPECT_EQ(nBytes, request.m_nRecordSize) << "title " << c.nTitle;
    }
}

TEST(QuoteSortKey, PricesCompareAtFourDecimalsForEveryDecimalCount)
{
    // 12345 with d decimals is 12345 / 10^d; at 4 decimals 12345 * 10^(4 - d).
    const double kExpected[] = {123450000, 12345000, 1234500, 123450, 12345, 1234.5, 123.45, 12.345, 1.2345};
    for (int d = 0; d <= 8; d++)
        for (int t : {6, 7, 8, 9, 10})
            EXPECT_DOUBLE_EQ(kExpected[d],
                             Gf_ComputeQuoteSortKey(BYTE(t), Record({B(d), I(12345)}).data(), QuoteSortGoods()))
                << "title " << t << " decimals " << d;
    // Decimals the server should not send count as 0.
    EXPECT_DOUBLE_EQ(123450000, Gf_ComputeQuoteSortKey(6, Record({B(9), I(12345)}).data(), QuoteSortGoods()));
    EXPECT_DOUBLE_EQ(123450000, Gf_ComputeQuoteSortKey(6, Record({B(200), I(12345)}).data(), QuoteSortGoods()));
    // Prices of 5 and more decimals still keep their order.
    EXPECT_LT(Gf_ComputeQuoteSortKey(6, Record({B(6), I(1000001)}).data(), QuoteSortGoods()),
              Gf_ComputeQuoteSortKey(6, Record({B(6), I(1000002)}).data(), QuoteSortGoods()));
}

TEST(QuoteSortKey, ComputedTitles)
{
    QuoteSortGoods plain;
    QuoteSortGoods kind10;
    kind10.m_byExchangeKind = 10;
    QuoteSortGoods stock15;
    stock15.m_byStockFlag = 1;
    stock15.m_byGoodsKind = 15;
    QuoteSortGoods stock16 = stock15;
    stock16.m_byGoodsKind = 16;
    QuoteSortGoods futures15 = stock15;
    futures15.m_byStockFlag = 0;
    QuoteSortGoods stock14 = stock15;
    stock14.m_byGoodsKind = 14;
    QuoteSortGoods traded100;
    traded100.m_nTradeMinutes = 100;
    struct Case
    {
        const char* pszWhat;
        int nTitle;
        Bytes record;
        QuoteSortGoods goods;
        double fKey;
    } cases[] = {
        // 20, 21: unit, decimals, latest, title 10, title 18.
        {"change against title 18", 20, Record({B(10), B(2), I(1100), I(900), I(1000)}), plain, 100},
        {"change against title 10 for kind-10 exchanges", 20, Record({B(10), B(2), I(1100), I(900), I(1000)}), kind10,
         200},
        {"percentage in hundredths of a percent", 21, Record({B(10), B(2), I(1100), I(900), I(1000)}), plain, 1000},
        {"percentage truncated", 21, Record({B(10), B(2), I(1001), I(0), I(3000)}), plain, -6663},
        {"reference 0", 21, Record({B(10), B(2), I(1100), I(0), I(0)}), plain, 0},
        {"no latest price", 21, Record({B(10), B(2), I(0), I(0), I(1000)}), plain, 0},
        {"no latest price for the change", 20, Record({B(10), B(2), I(0), I(0), I(1000)}), plain, 0},
        {"a large change does not overflow", 21, Record({B(10), B(0), I(2000000000), I(0), I(1)}), plain,
         19999999990000.0},
        {"fraction prices converted first", 20, Record({B(32), B(2), I(10516), I(0), I(10500)}), plain,
         double(Gf_PriceFromFraction(10516, 32, 2) - Gf_PriceFromFraction(10500, 32, 2))},
        // 22, 23: arithmetic shift of the sum and difference.
        {"half the sum", 22, Record({I(7), I(4)}), plain, 5},
        {"half the difference rounds down", 23, Record({I(4), I(7)}), plain, -2},
        {"a sum beyond 32 bits", 22, Record({I(2000000000), I(2000000000)}), plain, 2000000000},
        // 26, 27: bid and ask totals.
        {"bid share keeps its fraction", 26, Record({I(10), I(10), I(10), I(5), I(3), I(2)}), plain, 5000},
        {"bid share truncated", 26, Record({I(1), I(0), I(0), I(2), I(0), I(0)}), plain, -3333},
        {"no bids or asks", 26, Record({I(0), I(0), I(0), I(0), I(0), I(0)}), plain, 0},
        {"bid minus ask", 27, Record({I(10), I(10), I(10), I(5), I(3), I(2)}), plain, 20},
        {"totals beyond 32 bits", 27, Record({I(2000000000), I(2000000000), I(0), I(0), I(0), I(0)}), plain,
         4000000000.0},
        // 28: volume against the average per minute traded so far.
        {"volume ratio", 28, Record({I(5000), I(20)}), traded100, 2500},
        {"volume ratio keeps its fraction", 28, Record({I(15), I(20)}), traded100, 7},
        {"no minutes traded", 28, Record({I(5000), I(20)}), plain, 0},
        {"no average volume", 28, Record({I(5000), I(0)}), traded100, 0},
        // 29: turnover of stocks of kinds 15 and 16.
        {"stock of kind 15", 29, Record({B(2), I(300), I(4)}), stock15, 75000},
        {"stock of kind 16", 29, Record({B(0), I(3), I(4)}), stock16, 75000},
        {"turnover keeps its fraction", 29, Record({B(0), I(1), I(3)}), stock15, 33333},
        {"not a stock", 29, Record({B(2), I(300), I(4)}), futures15, 0},
        {"another kind", 29, Record({B(2), I(300), I(4)}), stock14, 0},
        {"no volume", 29, Record({B(2), I(300), I(0)}), stock15, 0},
        {"volume beyond 32 bits at 8 decimals", 29, Record({B(8), I(2000000000), I(100)}), stock15, 20000},
        // 30 to 33.
        {"volume per third", 30, Record({I(10), I(3)}), plain, 3},
        {"no third", 30, Record({I(10), I(0)}), plain, 0},
        {"percentage of circulation beyond 32 bits", 31, Record({I(30000000), I(7)}), plain, 428571428},
        {"no circulation", 31, Record({I(10), I(0)}), plain, 0},
        {"negative circulation divides", 31, Record({I(10), I(-4)}), plain, -250},
        {"price per earnings", 32, Record({I(1234), I(100)}), plain, 1234},
        {"no earnings", 32, Record({I(1234), I(0)}), plain, 0},
        {"price per net assets", 33, Record({I(30000000), I(250)}), plain, 12000000},
        {"no net assets", 33, Record({I(1234), I(-1)}), plain, 0},
        // Any other title: the value itself.
        {"plain value", 13, Record({I(-42)}), plain, -42},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.fKey, Gf_ComputeQuoteSortKey(BYTE(c.nTitle), c.record.data(), c.goods))
            << c.pszWhat << " (title " << c.nTitle << ")";
}

TEST(QuoteSortKey, TradedMinutesOfTwoSessions)
{
    struct Case
    {
        int nHour, nMinute, nSecond;
        int nMinutes;
    } cases[] = {
        {9, 0, 0, 0},      // before the first session
        {9, 30, 0, 0},     // its start
        {9, 31, 59, 1},    // whole minutes only
        {11, 29, 30, 119}, // still in the first session
        {11, 30, 0, 120},  // its end
        {12, 15, 0, 120},  // the break
        {13, 0, 0, 120},   // start of the second session, inclusive
        {13, 0, 59, 120},  // (now - s1) - (s2 - e1): 210 - 90
        {14, 0, 30, 180},  // 270 - 90
        {15, 0, 0, 240},   // from the end on
        {23, 59, 59, 240},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nMinutes,
                  Gf_ElapsedTradeMinutes(930, 1130, 1300, 1500, c.nHour * 3600 + c.nMinute * 60 + c.nSecond))
            << c.nHour << ":" << c.nMinute << ":" << c.nSecond;
    // An exchange without sessions (all 0) has traded nothing.
    EXPECT_EQ(0, Gf_ElapsedTradeMinutes(0, 0, 0, 0, 3600));
}
