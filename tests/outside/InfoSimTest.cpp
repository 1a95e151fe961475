// The information-server simulator's answers, read with the terminal's shared
// record structures: a field that the simulator writes in the wrong place shows
// up here.
#include "JxHollivar.h"
#include "LinkFrame.h"
#include "InfoSimClient.h"
#include "NetRequestManager.h"
#include "Records.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace outsidetest;

namespace
{
// 2024-06-12 10:00 Beijing time, a Wednesday.
const INT32 NOW = 1718157600;
// Times in the records are seconds since 1970 in UTC. Adding these 28800 seconds before dividing
// by 86400 puts the day boundary at Beijing midnight.
const int BEIJING = 8 * 3600;

// Gives the Beijing time of day as the decimal number hhmm. NOW plus 28800 leaves 36000 seconds of
// the day, which gives 1000; 23:57:30 leaves 86250 and gives 2357, the seconds being dropped.
// Shortly after midnight the number is small: 00:19 is 19.
int Hhmm(INT32 t)
{
    // In C++ the remainder of a negative number is negative, so 86400 is added and the remainder
    // taken again to keep s within 0 to 86399.
    const int s = ((t + BEIJING) % 86400 + 86400) % 86400;
    return s / 3600 * 100 + s / 60 % 60;
}

// Gives 0 for Sunday to 6 for Saturday, by the Beijing calendar. Day 0, 1970-01-01, was a
// Thursday, hence the 4: NOW lies in day 19886, and 19890 % 7 is 3, a Wednesday. Times before 1970
// are not provided for.
int Weekday(INT32 t)
{
    const int day = (t + BEIJING) / 86400;
    return (day + 4) % 7;
}

// Starts a simulator whose clock stands at NOW for each test, and wraps the binary requests so
// that the tests compare whole records. The helpers check the framing of a reply themselves with
// EXPECT, so a failure there is reported but the test goes on.
class InfoSimTest : public InfoSimClientTest
{
protected:
    void SetUp() override { StartSim(NOW); }

    // The low half goes first, which gives the little-endian order that the replies are read back
    // in with memcpy. A negative position is passed through as its two's complement: -1 becomes
    // FFFF FFFF.
    static void PutU32(std::vector<BYTE>& v, DWORD n)
    {
        PutU16(v, n & 0xFFFF);
        PutU16(v, n >> 16);
    }

    // Sends the goods to release before the goods to add, each list led by its 16-bit count;
    // swapping the two would release what was meant to be added. It returns the price records of
    // the reply, and the registration stays in force on the simulator for later requests of the
    // test.
    std::vector<CGoodsPriceItem> Register(const std::vector<WORD>& add, const std::vector<WORD>& release = {})
    {
        std::vector<BYTE> r = {'e', 2};
        PutU16(r, static_cast<unsigned>(release.size()));
        for (WORD id : release)
            PutU16(r, id);
        PutU16(r, static_cast<unsigned>(add.size()));
        for (WORD id : add)
            PutU16(r, id);
        const std::vector<BYTE> reply = Request(r);
        std::vector<CGoodsPriceItem> items;
        EXPECT_GE(reply.size(), 10u);
        // Takes whole 264-byte records after the 10-byte header. A broken tail ends the loop
        // without being read.
        for (size_t i = 10; i + 264 <= reply.size(); i += 264)
        {
            CGoodsPriceItem item;
            memcpy(&item, reply.data() + i, 264);
            items.push_back(item);
        }
        // Catches such a tail: three records need exactly 802 bytes.
        EXPECT_EQ(10 + 264 * items.size(), reply.size());
        return items;
    }

    // The zero defaults are what a caller sees when the reply was too short to hold the fixed
    // part, so a check of wCount then fails instead of reading stray memory.
    struct HistoryAnswer
    {
        INT32 nPosition = 0;
        WORD wCount = 0;
        std::vector<CWebPeriodRecord> records;
        std::vector<BYTE> reply;
    };

    // Asks for up to wCount records ending at nPosition, counted back from the newest: -1 is the
    // newest record, -5 the fifth newest. nPeriod is in minutes, 1440 being a day, and 0 asks for
    // ticks. The records come back oldest first.
    HistoryAnswer History(WORD wGoods, INT32 nPeriod, INT32 nPosition, WORD wCount)
    {
        std::vector<BYTE> r = {'e', 3, 0xFF, 0xFF};
        PutU16(r, wGoods);
        PutU32(r, static_cast<DWORD>(nPeriod));
        PutU32(r, static_cast<DWORD>(nPosition));
        PutU16(r, wCount);
        HistoryAnswer answer;
        answer.reply = Request(r);
        EXPECT_GE(answer.reply.size(), 20u);
        // The EXPECT above does not end the function, so this return is what keeps the fixed
        // offsets below from being read past the end of a short reply.
        if (answer.reply.size() < 20)
            return answer;
        EXPECT_EQ('e', answer.reply[0]);
        EXPECT_EQ(3, answer.reply[1]);
        EXPECT_EQ(0xFF, answer.reply[2]);
        EXPECT_EQ(0xFF, answer.reply[3]);
        memcpy(&answer.nPosition, answer.reply.data() + 14, 4);
        memcpy(&answer.wCount, answer.reply.data() + 18, 2);
        EXPECT_EQ(20u + 36u * answer.wCount, answer.reply.size());
        // The loop is bounded by the bytes received and not by the count in the reply, so a wrong
        // count shows up in the check above and cannot lead the copy beyond the buffer.
        for (size_t i = 20; i + 36 <= answer.reply.size(); i += 36)
        {
            CWebPeriodRecord record;
            memcpy(&record, answer.reply.data() + i, 36);
            answer.records.push_back(record);
        }
        return answer;
    }

    // Looks up the id of a goods by its code. The number is read after the three characters "OK ",
    // so "OK 1" gives 1.
    WORD Find(const char* pszCode)
    {
        const std::string strAnswer = sim.Control(std::string("find ") + pszCode);
        EXPECT_EQ(0u, strAnswer.find("OK ")) << pszCode;
        return static_cast<WORD>(atoi(strAnswer.c_str() + 3));
    }

    // The first futures goods of an exchange in the goods table.
    WORD FirstOfExchange(BYTE byExchange)
    {
        // The exchange alone is compared, so this also serves a stock exchange such as 12, which
        // one of the night cases uses. The 0 returned when nothing matches cannot be mistaken for
        // a goods, because the ids start at 1.
        for (const CGoodsMainInfo& g : Records<CGoodsMainInfo>(sim.Control("table goods")))
        {
            if (g.m_byExchange == byExchange)
                return g.m_wGoodsId;
        }
        return 0;
    }
};
}

// Checks the tables against each other as well as one by one: the exchanges are collected by code
// first, and the goods are then looked up in that map.
TEST_F(InfoSimTest, MasterTablesReadWithTheSharedRecords)
{
    const std::vector<CExchangeItem> exchanges = Records<CExchangeItem>(sim.Control("table exchanges"));
    ASSERT_GE(exchanges.size(), 6u);
    std::map<BYTE, CExchangeItem> byCode;
    for (const CExchangeItem& e : exchanges)
    {
        SCOPED_TRACE(int(e.m_byCode));
        // The breadth test counts stocks in an array of 64 elements indexed by this code, so a
        // larger code would write outside it.
        EXPECT_LT(e.m_byCode, 64);
        EXPECT_TRUE(byCode.emplace(e.m_byCode, e).second) << "code twice";
        EXPECT_GT(strnlen(e.m_szName, sizeof(e.m_szName)), 0u);
        // strnlen returns the full size of the field when it finds no terminator. A result below
        // that size therefore proves that the name ends inside its field.
        EXPECT_LT(strnlen(e.m_szName, sizeof(e.m_szName)), sizeof(e.m_szName));
        EXPECT_TRUE(e.m_byKind == 10 || e.m_byKind == 18);
        // Comparing the two conditions with each other ties them in both directions: kind 18 must
        // carry the 'F', and kind 10 must not.
        EXPECT_EQ(e.m_byKind == 18, e.m_byFutures == 'F');
        // The session times are hhmm numbers, so the last two digits are minutes and must stay
        // below 60. Neighbouring times may be equal but may not run backwards.
        const WORD times[] = {e.m_wOpen1, e.m_wClose1, e.m_wOpen2, e.m_wClose2};
        for (int i = 0; i < 4; i++)
        {
            EXPECT_LT(times[i] % 100, 60);
            EXPECT_LT(times[i], 2400);
            if (i > 0)
            {
                EXPECT_LE(times[i - 1], times[i]);
            }
        }
    }
    // Asserted before the lookups, because operator[] on a map would quietly insert a blank
    // exchange for a code that is not there.
    ASSERT_EQ(1u, byCode.count(12));
    EXPECT_EQ(930, byCode[12].m_wOpen1);
    EXPECT_EQ(1500, byCode[12].m_wClose2);

    const std::vector<CGoodsMainInfo> goods = Records<CGoodsMainInfo>(sim.Control("table goods"));
    ASSERT_GE(goods.size(), 300u);
    // Other tests use 9999 and 60000 as goods that do not exist. With fewer than 1000 goods and
    // ids that run without gaps from 1, neither number can become a real one.
    ASSERT_LT(goods.size(), 1000u);
    std::set<std::string> codes;
    std::map<BYTE, int> perExchange;
    for (size_t i = 0; i < goods.size(); i++)
    {
        const CGoodsMainInfo& g = goods[i];
        SCOPED_TRACE(g.m_wGoodsId);
        EXPECT_EQ(i + 1, g.m_wGoodsId);
        ASSERT_EQ(1u, byCode.count(g.m_byExchange));
        EXPECT_GT(strnlen(g.m_szName, sizeof(g.m_szName)), 0u);
        EXPECT_LT(strnlen(g.m_szName, sizeof(g.m_szName)), sizeof(g.m_szName));
        char szCode[10];
        g.GetCode(szCode);
        // Codes must be unique over the whole table and not just within an exchange, since the
        // "find" command is given a code without an exchange.
        EXPECT_TRUE(codes.insert(szCode).second) << "code " << szCode << " twice";
        if (byCode[g.m_byExchange].m_byFutures == 'F')
        {
            EXPECT_EQ(0, g.m_byStockFlag) << szCode;
        }
        if (g.m_byExchange == 12 || g.m_byExchange == 13)
        {
            EXPECT_EQ(1, g.m_byStockFlag) << szCode;
        }
        EXPECT_EQ(0, g.m_byReserved);
        perExchange[g.m_byExchange]++;
    }
    // Futures of several exchanges, stocks of two, and more than a handful of each.
    int nFuturesExchanges = 0;
    // An exchange adds 1 when it is a futures exchange and has at least six goods. The conditional
    // covers the whole && expression, so a futures exchange with five goods adds 0.
    for (const auto& entry : perExchange)
        nFuturesExchanges += byCode[entry.first].m_byFutures == 'F' && entry.second >= 6 ? 1 : 0;
    EXPECT_GE(nFuturesExchanges, 4);
    EXPECT_GE(perExchange[12], 100);
    EXPECT_GE(perExchange[13], 100);
    // Foreign exchange is exchange 17 (the code that selects the cash layouts), and every
    // currency pair (the goods of kind 30) belongs to it.
    ASSERT_EQ(1u, byCode.count(17));
    EXPECT_STREQ("外汇", byCode[17].m_szName);
    int nCurrencies = 0;
    for (const CGoodsMainInfo& g : goods)
    {
        if (g.m_byKind != 30)
            continue;
        EXPECT_EQ(17, g.m_byExchange) << g.m_szName;
        nCurrencies++;
    }
    // The loop showed that the currency pairs lie in exchange 17; equal counts show the reverse,
    // that the exchange holds nothing else.
    EXPECT_EQ(perExchange[17], nCurrencies);
    EXPECT_GT(nCurrencies, 0);

    const std::vector<CTitleItem> titles = Records<CTitleItem>(sim.Control("table titles"));
    ASSERT_EQ(66u, titles.size());
    for (size_t i = 0; i < titles.size(); i++)
    {
        EXPECT_EQ(i + 1, titles[i].m_byTitleId);
        EXPECT_GT(strnlen(titles[i].m_szName, sizeof(titles[i].m_szName)), 0u) << i + 1;
        EXPECT_GT(titles[i].m_fWidth, 0.0f);
    }
    // Title numbers start at 1 while the vector starts at 0, so index 5 is title 6 and index 12 is
    // title 13.
    EXPECT_STREQ("最新价", titles[5].m_szName);
    EXPECT_NE(0, titles[5].m_byPriceFlag);
    EXPECT_EQ(0, titles[12].m_byPriceFlag) << "title 13, the volume, is no price";
}

// Follows one user's registration through adding, releasing and a malformed request. After each
// step the "registered" command shows what the simulator has kept, so a reply that looks right but
// leaves the wrong state is noticed.
TEST_F(InfoSimTest, PriceRegistrationAnswersPriceRecords)
{
    const WORD wFutures = FirstOfExchange(1);
    ASSERT_NE(0, wFutures);
    const std::vector<WORD> asked = {1, 200, wFutures, 60000};
    const std::vector<CGoodsPriceItem> items = Register(asked);
    ASSERT_EQ(3u, items.size()) << "the unknown goods is left out";
    for (size_t i = 0; i < items.size(); i++)
    {
        const CGoodsPriceItem& item = items[i];
        SCOPED_TRACE(item.m_wGoodsId);
        // The records come in the order asked. This index by index comparison works because the
        // unknown goods stands last in the list; in the middle it would shift the records after
        // it.
        EXPECT_EQ(asked[i], item.m_wGoodsId);
        EXPECT_EQ(10, item.m_byPriceUnit);
        EXPECT_LE(item.m_byDecimals, 8);
        EXPECT_GT(item.m_Tick.m_nPrice, 0);
        EXPECT_LE(item.m_nLow, item.m_Tick.m_nPrice);
        EXPECT_GE(item.m_nHigh, item.m_Tick.m_nPrice);
        EXPECT_LE(item.m_nLow, item.m_nOpen);
        EXPECT_GE(item.m_nHigh, item.m_nOpen);
        EXPECT_GT(item.m_nPrevClose, 0);
        EXPECT_GE(item.m_Tick.m_nVolume, item.m_nPrevVolume);
        // The volume is split in two parts that have to add up to the total.
        EXPECT_EQ(item.m_Tick.m_nVolume, item.m_nInnerVolume + item.m_nOuterVolume);
        EXPECT_EQ(0, item.m_Tick.m_byInvalid);
        EXPECT_EQ(0, item.m_byCleared);
        // The same record as the server's own view of the quote.
        EXPECT_EQ(sim.Control("quote " + std::to_string(item.m_wGoodsId)), "OK " + Hex(&item, 264));
    }
    // A stock has a spread, shares and levels that fall on the bid side.
    const CGoodsPriceItem& stock = items[1];
    EXPECT_LT(stock.m_nBidPrice[0], stock.m_nAskPrice[0]);
    for (int k = 1; k < 5; k++)
    {
        EXPECT_LT(stock.m_nBidPrice[k], stock.m_nBidPrice[k - 1]);
        EXPECT_GT(stock.m_nAskPrice[k], stock.m_nAskPrice[k - 1]);
    }
    EXPECT_GT(stock.m_dwCirculation, 0u);
    EXPECT_GE(stock.m_dwShareFigure, stock.m_dwCirculation);
    // A futures goods carries its previous settlement as the further price.
    EXPECT_EQ(items[2].m_nPrevClose, items[2].m_nDayPrice);
    EXPECT_EQ("OK 1 200 " + std::to_string(wFutures), sim.Control("registered zhang"));

    // Releasing, and the page's goods after the verify text.
    std::vector<BYTE> r = {'e', 2};
    PutU16(r, 1);
    PutU16(r, 200);
    PutU16(r, 1);
    PutU16(r, 5);
    for (char c : std::string("VERIFY"))
        r.push_back(static_cast<BYTE>(c));
    // The zero byte ends the text, so that the count of the following list can be found.
    r.push_back(0);
    PutU16(r, 2);
    PutU16(r, 1);
    PutU16(r, 5);
    const std::vector<BYTE> reply = Request(r);
    ASSERT_EQ(10u + 264, reply.size());
    EXPECT_EQ(5, reply[10]);
    // Goods 5 was registered after the futures goods but is expected before it, so this answer is
    // not in the order of registration.
    EXPECT_EQ("OK 1 5 " + std::to_string(wFutures), sim.Control("registered zhang"));

    // Counts longer than the request: an empty answer, nothing registered.
    const std::vector<BYTE> bad = Request({'e', 2, 0, 0, 50, 0, 1, 0});
    ASSERT_EQ(10u, bad.size());
    EXPECT_EQ("OK 1 5 " + std::to_string(wFutures), sim.Control("registered zhang"));
}

// Gets the same goods through both requests and compares the fields. The two known goods of the
// title request stand in the order in which they were registered, so record i of the reply belongs
// to items[i] although 9999 lies between them.
TEST_F(InfoSimTest, TitleValuesAgreeWithThePriceRecords)
{
    const std::vector<CGoodsPriceItem> items = Register({1, 200});
    ASSERT_EQ(2u, items.size());
    std::vector<BYTE> r = {'e', 1};
    PutU16(r, 3);
    PutU16(r, 1);
    PutU16(r, 9999);
    PutU16(r, 200);
    // The values come back in this order. Titles 246 and 247 take one byte each, for the price
    // unit and the decimals; the other six take four bytes.
    const std::vector<BYTE> titles = {6, 246, 247, 245, 10, 13, 48, 58};
    r.push_back(static_cast<BYTE>(titles.size()));
    r.insert(r.end(), titles.begin(), titles.end());
    const std::vector<BYTE> reply = Request(r);
    // The goods id, the price, two single bytes and five more numbers make 28 bytes. Two records
    // after the header therefore give a reply of 66 bytes.
    const size_t record = 2 + 4 + 1 + 1 + 4 * 5;
    ASSERT_EQ(10 + 2 * record, reply.size());
    for (size_t i = 0; i < 2; i++)
    {
        const BYTE* p = reply.data() + 10 + i * record;
        const CGoodsPriceItem& item = items[i];
        SCOPED_TRACE(item.m_wGoodsId);
        INT32 v[5];
        // Copied as a block from offset 8 on, so v[0] to v[4] are titles 245, 10, 13, 48 and 58.
        memcpy(v, p + 8, sizeof(v));
        EXPECT_EQ(item.m_wGoodsId, p[0] | (p[1] << 8));
        INT32 nPrice;
        memcpy(&nPrice, p + 2, 4);
        EXPECT_EQ(item.m_Tick.m_nPrice, nPrice);
        EXPECT_EQ(item.m_byPriceUnit, p[6]);
        EXPECT_EQ(item.m_byDecimals, p[7]);
        EXPECT_EQ(item.m_nAvgMinuteVolume, v[0]);
        EXPECT_EQ(item.m_nPrevClose, v[1]);
        EXPECT_EQ(item.m_Tick.m_nVolume, v[2]);
        EXPECT_EQ(item.m_nAskPrice[0], v[3]);
        EXPECT_EQ(item.m_nLastPrices[0], v[4]);
    }
}

// For each goods and period, one large request fetches the history as a reference, which is
// checked against the trading hours. Smaller windows at chosen positions are then compared with
// that reference.
TEST_F(InfoSimTest, HistoryOfBarsAndTicksFollowsTheSessions)
{
    const WORD wStock = Find("600000");
    const WORD wNight = FirstOfExchange(1); // night session to 01:00
    ASSERT_NE(0, wNight);
    const struct
    {
        WORD wGoods;
        INT32 nPeriod;
        // The hours must match exactly, so an hour without any bar fails as well as a stray one.
        // The set is empty for day bars, whose hours are not collected. The ticks have hour 9
        // alone, because the clock stands at 10:00.
        std::set<int> sessions; // hours of day the bars may start in
    } cases[] = {
        {wStock, 1, {9, 10, 11, 13, 14}},
        {wStock, 15, {9, 10, 11, 13, 14}},
        {wNight, 1, {21, 22, 23, 0, 9, 10, 11, 13, 14}},
        {wNight, 15, {21, 22, 23, 0, 9, 10, 11, 13, 14}},
        {wStock, 1440, {}},
        {wStock, 0, {9}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.wGoods) + "/" + std::to_string(c.nPeriod));
        const HistoryAnswer all = History(c.wGoods, c.nPeriod, -1, 3000);
        ASSERT_GT(all.wCount, 20);
        EXPECT_EQ(-1, all.nPosition);
        std::set<int> hours;
        for (size_t i = 0; i < all.records.size(); i++)
        {
            const CWebPeriodRecord& r = all.records[i];
            EXPECT_EQ(0, r.m_byInvalid);
            EXPECT_LE(r.m_time, NOW);
            if (i > 0)
            {
                // Strictly increasing times rule out two records for the same moment as well as a
                // wrong order.
                ASSERT_GT(r.m_time, all.records[i - 1].m_time) << i;
            }
            // The slots of a record mean different things by period. A tick has its price in slot
            // 0 and the running volume in slot 2; a bar has open, high, low, close and volume in
            // slots 0 to 4. Ticks must leave the loop before the bar checks for that reason.
            if (c.nPeriod == 0)
            {
                EXPECT_GT(r.m_nValues[0], 0); // price
                if (i > 0)
                {
                    EXPECT_GE(r.m_nValues[2], all.records[i - 1].m_nValues[2]) << "volume runs up";
                }
                hours.insert(Hhmm(r.m_time) / 100);
                continue;
            }
            const INT32 open = r.m_nValues[0], high = r.m_nValues[1], low = r.m_nValues[2], close = r.m_nValues[3];
            ASSERT_LE(low, open);
            ASSERT_LE(low, close);
            ASSERT_GE(high, open);
            ASSERT_GE(high, close);
            ASSERT_GT(low, 0);
            ASSERT_GT(r.m_nValues[4], 0) << "volume";
            if (c.nPeriod == 1440)
            {
                EXPECT_EQ(0, Hhmm(r.m_time)) << "a day bar starts at midnight";
                EXPECT_TRUE(Weekday(r.m_time) >= 1 && Weekday(r.m_time) <= 5);
            }
            else
            {
                hours.insert(Hhmm(r.m_time) / 100);
                const int hhmm = Hhmm(r.m_time);
                // Times are the starts of bars, so 11:29 is the last before the midday break and
                // 11:30 is already wrong. The hours alone cannot show this, as hour 11 is partly
                // traded. The same holds for the next check, with 14:59 as the last start before
                // the evening.
                EXPECT_FALSE(hhmm >= 1130 && hhmm < 1300) << hhmm;
                EXPECT_FALSE(hhmm >= 1500 && hhmm < 2100) << hhmm;
            }
        }
        for (int h : hours)
        {
            // This loop names a stray hour in the failure message; the comparison of the sets
            // after it also finds the hours that are absent.
            EXPECT_EQ(1u, c.sessions.count(h)) << "a bar at hour " << h;
        }
        if (c.nPeriod != 1440)
        {
            EXPECT_EQ(c.sessions, hours);
        }

        // A window ending five records back is the same records.
        const HistoryAnswer back = History(c.wGoods, c.nPeriod, -5, 10);
        ASSERT_EQ(10, back.wCount);
        EXPECT_EQ(-5, back.nPosition);
        for (size_t i = 0; i < 10; i++)
        {
            // Position -5 is index size - 5, and a window of ten ending there starts at size - 14.
            // With 100 records that is index 86 to 95. More than 20 records were asserted above,
            // so the index cannot fall below zero.
            EXPECT_EQ(0, memcmp(&back.records[i], &all.records[all.records.size() - 14 + i], 36));
        }
        // Beyond the oldest record, and positions that are no positions.
        EXPECT_EQ(0, History(c.wGoods, c.nPeriod, -60000, 10).wCount);
        EXPECT_EQ(0, History(c.wGoods, c.nPeriod, 0, 10).wCount);
        // Asking across the oldest record gives what there is, ending where asked.
        const HistoryAnswer edge = History(c.wGoods, c.nPeriod, -static_cast<INT32>(all.wCount) + 3, 10);
        EXPECT_EQ(4, edge.wCount);
    }
    // An unknown goods or period: nothing.
    EXPECT_EQ(0, History(60000, 1, -1, 10).wCount);
    EXPECT_EQ(0, History(wStock, 5, -1, 10).wCount);
}

// Recomputes the statistics of a period from day bars fetched separately. Twelve bars are fetched
// for a period of ten, from index 2 to 11, because the close of the bar at index 1 is needed as
// the close before the period.
TEST_F(InfoSimTest, PeriodStatisticsSumTheDayBars)
{
    const WORD wStock = Find("600003");
    const HistoryAnswer days = History(wStock, 1440, -1, 12);
    ASSERT_EQ(12, days.wCount);
    std::vector<BYTE> r = {'e', 8};
    PutU32(r, static_cast<DWORD>(days.records[2].m_time));
    PutU32(r, static_cast<DWORD>(days.records[11].m_time));
    PutU16(r, 2);
    PutU16(r, wStock);
    PutU16(r, 60000);
    const std::vector<BYTE> reply = Request(r);
    // One 80-byte record for two goods asked: the unknown goods gets none.
    ASSERT_EQ(10u + 80, reply.size());
    INT32 f[19];
    // f[k] lies at offset 4 + 4 * k of the record, so f[7] is offset 32 and f[8] is offset 36. The
    // last element also covers the bytes 76 and 77, which are therefore read from the reply
    // directly further down.
    memcpy(f, reply.data() + 10 + 4, sizeof(f)); // from offset 4: f[1] is offset 8
    EXPECT_EQ(wStock, reply[10] | (reply[11] << 8));
    // The start values give way to the first bar: prices are above 0, and no price exceeds
    // INT32_MAX.
    INT32 high = 0, low = INT32_MAX, volume = 0;
    for (size_t i = 2; i < 12; i++)
    {
        high = std::max(high, days.records[i].m_nValues[1]);
        low = std::min(low, days.records[i].m_nValues[2]);
        volume += days.records[i].m_nValues[4];
    }
    EXPECT_EQ(days.records[2].m_nValues[0], f[1]); // open, offset 8
    EXPECT_EQ(high, f[2]);
    EXPECT_EQ(low, f[3]);
    EXPECT_EQ(days.records[1].m_nValues[3], f[4]);  // the close before the period
    EXPECT_EQ(days.records[11].m_nValues[3], f[7]); // last price, offset 32
    EXPECT_EQ(volume, f[8]);
    // The reference price (at 4), the price unit and the decimals (76, 77) that the
    // terminal's change and ratio columns need.
    EXPECT_EQ(days.records[1].m_nValues[3], f[0]);
    const std::vector<CGoodsPriceItem> live = Register({wStock});
    ASSERT_EQ(1u, live.size());
    EXPECT_EQ(10, live[0].m_byPriceUnit);
    EXPECT_EQ(live[0].m_byPriceUnit, reply[10 + 76]);
    EXPECT_EQ(live[0].m_byDecimals, reply[10 + 77]);
    EXPECT_NE(0, reply[10 + 77]) << "a stock's prices have decimals";
}

// Receives through the terminal's own push receiver and compares the packet with the quote the
// simulator reports, so that a tick cut up wrongly on either side becomes visible.
TEST_F(InfoSimTest, PushedTicksMatchThePriceRecord)
{
    Register({30});
    TestWindow window;
    CJxHollivar receiver;
    std::vector<std::vector<BYTE>> packets;
    // A socket message is handed on to the receiver, which reports a complete packet with a second
    // message. Bits 16 to 23 of wParam then select the data to fetch. The bytes are copied, so
    // that the test can look at them after the handler has returned. At offset 4 a pushed packet
    // has the length of its body without the 10-byte header.
    window.handler = [&](UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_RECV_SOCKET)
            receiver.NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
        if (nMessage != WM_RECV_DATA)
            return;
        const BYTE* p = reinterpret_cast<const BYTE*>(receiver.GetData(static_cast<unsigned char>(wParam >> 16)));
        if (p != nullptr)
        {
            DWORD dwBody;
            memcpy(&dwBody, p + 4, 4);
            packets.emplace_back(p, p + 10 + dwBody);
        }
    };
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> block = LoginBlock("zhang", "pw");
    ASSERT_EQ(1, receiver.SetNetPara(address, sim.PushPort(), block.data(), 60000, 1, 200));
    ASSERT_EQ(1, receiver.InitReceive(window.Handle()));
    ASSERT_EQ(1, receiver.StartNetReceive());
    // The push session is set up while the test goes on. Without waiting until the simulator
    // counts it, the push could go out while there is no session to receive it.
    ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 1", 5000));
    sim.Control("push-goods zhang 30 1");
    ASSERT_TRUE(PumpUntil([&] { return !packets.empty(); }, 5000));
    // Read after the packet has arrived, so that the quote shows the state that the push has left.
    const std::vector<CGoodsPriceItem> quote = Records<CGoodsPriceItem>(sim.Control("quote 30"));
    ASSERT_EQ(1u, quote.size());
    const std::vector<BYTE>& packet = packets[0];
    // The type of the first record is at offset 15, after the 10-byte header and five bytes of the
    // body; its data starts at 16. The counter follows at 92 bytes into that data, and the next
    // record type at 94.
    ASSERT_EQ(13, packet[15]) << "a full tick first";
    CTickRecord tick;
    memcpy(&tick, packet.data() + 16, sizeof(tick));
    EXPECT_EQ(0, memcmp(&tick, &quote[0].m_Tick, sizeof(tick)));
    // The simulated clock runs on from NOW while the test is working, so a minute is allowed
    // instead of one exact time.
    EXPECT_GE(tick.m_time, NOW);
    EXPECT_LT(tick.m_time, NOW + 60);
    WORD wCounter;
    memcpy(&wCounter, packet.data() + 16 + 92, 2);
    EXPECT_EQ(quote[0].m_wTickExtra, wCounter);
    // The three ask prices after it.
    ASSERT_EQ(39, packet[16 + 94]);
    INT32 asks[3];
    memcpy(asks, packet.data() + 16 + 95, sizeof(asks));
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(quote[0].m_nAskPrice[i], asks[i]);
    }
}

// Checks the answer to a request that nothing handles, the traces it leaves for other tests to
// query, and a rule that replaces the answer.
TEST_F(InfoSimTest, OtherRequestsGetAnEmptyReplyOfTheirKind)
{
    const std::vector<BYTE> reply = Request({'i', 99});
    ASSERT_EQ(10u, reply.size());
    EXPECT_EQ('i', reply[0]);
    EXPECT_EQ(99, reply[1]);
    // In a reply the length at offset 4 includes the header, so an empty one says 10. Pushed
    // packets differ: they give the body alone there.
    EXPECT_EQ(10, reply[4]);
    // 105 is the character code of 'i'. The "last" command below gives the request in hexadecimal,
    // where the same two bytes are 69 and 63.
    EXPECT_NE(std::string::npos, sim.Log().find("UNHANDLED kind=105 sub=99"));
    // Asked before the further requests of this kind, which would raise the count.
    EXPECT_EQ("OK 1", sim.Control("count i 99"));
    EXPECT_EQ("OK 6963", sim.Control("last i 99"));
    // A rule answers with a body of the request's kind.
    sim.Control("on i 99 times=1 body 0A0B");
    EXPECT_EQ((std::vector<BYTE>{'i', 99, 0, 0, 12, 0, 0, 0, 0, 0, 0x0A, 0x0B}), Request({'i', 99, 1}));
    EXPECT_EQ(10u, Request({'i', 99}).size());
}

// Reads the two name lists and then goes through the goods table, so that a goods with a kind or
// category nobody names is found.
TEST_F(InfoSimTest, KindsAndCategoriesNameWhatTheGoodsRecordsCarry)
{
    const std::vector<BYTE> kinds = Request({'e', 5});
    ASSERT_GE(kinds.size(), 12u);
    EXPECT_EQ('e', kinds[0]);
    EXPECT_EQ(5, kinds[1]);
    DWORD dwLength = 0;
    memcpy(&dwLength, &kinds[4], 4);
    EXPECT_EQ(kinds.size(), size_t(dwLength));
    EXPECT_EQ(0u, (kinds.size() - 10) % 8);
    std::map<BYTE, std::string> kindNames;
    for (size_t i = 10; i + 8 <= kinds.size(); i += 8)
    {
        // A name may fill its seven bytes without a terminator, so its length is limited to the
        // field. The category names below are read in the same way with twelve bytes.
        const std::string strName(reinterpret_cast<const char*>(&kinds[i + 1]),
                                  strnlen(reinterpret_cast<const char*>(&kinds[i + 1]), 7));
        EXPECT_FALSE(strName.empty()) << int(kinds[i]);
        EXPECT_TRUE(kindNames.emplace(kinds[i], strName).second) << "kind twice";
    }
    EXPECT_EQ("外汇", kindNames[30]);

    const std::vector<BYTE> categories = Request({'e', 4});
    ASSERT_GE(categories.size(), 24u);
    EXPECT_EQ('e', categories[0]);
    EXPECT_EQ(4, categories[1]);
    EXPECT_EQ(0u, (categories.size() - 10) % 14);
    std::map<short, std::string> categoryNames;
    for (size_t i = 10; i + 14 <= categories.size(); i += 14)
    {
        short nId = 0;
        memcpy(&nId, &categories[i], 2);
        categoryNames[nId] = std::string(reinterpret_cast<const char*>(&categories[i + 2]),
                                         strnlen(reinterpret_cast<const char*>(&categories[i + 2]), 12));
    }
    // Every goods' kind is named; every futures goods' category too.
    const std::vector<CGoodsMainInfo> goods = Records<CGoodsMainInfo>(sim.Control("table goods"));
    bool bCopper = false;
    for (const CGoodsMainInfo& g : goods)
    {
        EXPECT_EQ(1u, kindNames.count(g.m_byKind)) << g.m_wGoodsId;
        // Category 0 stands for none and needs no name.
        if (g.m_byStockFlag == 0 && g.m_nCategory != 0)
        {
            ASSERT_EQ(1u, categoryNames.count(g.m_nCategory)) << g.m_wGoodsId;
            if (strncmp(g.m_szCode, "cu", 2) == 0)
                bCopper = categoryNames[g.m_nCategory] == "沪铜";
        }
    }
    // The flag starts as false, so a table without any goods whose code begins with "cu" fails
    // here too.
    EXPECT_TRUE(bCopper);
}

// Counts the stocks of each exchange from the goods table and expects the pushed breadth to add up
// to the same numbers.
TEST_F(InfoSimTest, TickerIndicesAndMarketBreadthOfTheStockExchanges)
{
    // The index ticker's composite indices, and the stocks per exchange.
    std::map<std::string, CGoodsMainInfo> byCode;
    int stocks[64] = {};
    for (const CGoodsMainInfo& g : Records<CGoodsMainInfo>(sim.Control("table goods")))
    {
        byCode[std::string(g.m_szCode, strnlen(g.m_szCode, sizeof(g.m_szCode)))] = g;
        // Kind 0 marks an index, which is no stock and must stay out of the count; otherwise the
        // sum at the end of the test would be too high.
        if (g.m_byStockFlag == 1 && g.m_byKind != 0)
            stocks[g.m_byExchange]++;
    }
    const struct
    {
        const char* pszCode;
        BYTE byExchange;
    } indices[] = {{"1A0001", 12}, {"399106", 13}};
    for (const auto& index : indices)
    {
        ASSERT_EQ(1u, byCode.count(index.pszCode)) << index.pszCode;
        const CGoodsMainInfo& g = byCode[index.pszCode];
        EXPECT_EQ(index.byExchange, g.m_byExchange) << index.pszCode;
        EXPECT_EQ(1, g.m_byStockFlag) << index.pszCode;
        EXPECT_EQ(0, g.m_byKind) << index.pszCode << ": an index";
        EXPECT_EQ("OK " + std::to_string(g.m_wGoodsId), sim.Control(std::string("find ") + index.pszCode));
    }
    EXPECT_EQ("OK 1", sim.Control("find 999999")) << "the goods before them keep their ids";

    // A push session of a user who registered an index gets the breadth of 12 and 13.
    Register({byCode["1A0001"].m_wGoodsId});
    TestWindow window;
    CJxHollivar receiver;
    std::vector<std::vector<BYTE>> packets;
    window.handler = [&](UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_RECV_SOCKET)
            receiver.NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
        // The low byte of wParam is the class of the packet. Other pushes can arrive in between
        // and would upset the count of two that the test waits for.
        if (nMessage != WM_RECV_DATA || (wParam & 0xFF) != 11)
            return;
        const BYTE* p = reinterpret_cast<const BYTE*>(receiver.GetData(static_cast<unsigned char>(wParam >> 16)));
        if (p != nullptr)
        {
            DWORD dwBody;
            memcpy(&dwBody, p + 4, 4);
            packets.emplace_back(p, p + 10 + dwBody);
        }
    };
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> block = LoginBlock("zhang", "pw");
    ASSERT_EQ(1, receiver.SetNetPara(address, sim.PushPort(), block.data(), 60000, 1, 200));
    ASSERT_EQ(1, receiver.InitReceive(window.Handle()));
    ASSERT_EQ(1, receiver.StartNetReceive());
    ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 1", 5000));
    EXPECT_EQ("OK", sim.Control("breadth 0"));
    ASSERT_TRUE(PumpUntil([&] { return packets.size() >= 2; }, 5000));
    for (size_t i = 0; i < 2; i++)
    {
        const std::vector<BYTE>& packet = packets[i];
        // The header of 10 bytes is followed by the exchange in one byte and three 16-bit counts:
        // rising, falling and unchanged.
        ASSERT_EQ(17u, packet.size());
        EXPECT_EQ(11, packet[0]);
        EXPECT_EQ(14, packet[1]);
        EXPECT_EQ(7, packet[4]) << "body length";
        const BYTE byExchange = packet[10];
        EXPECT_EQ(i == 0 ? 12 : 13, byExchange);
        const int nRising = packet[11] | (packet[12] << 8);
        const int nFalling = packet[13] | (packet[14] << 8);
        const int nUnchanged = packet[15] | (packet[16] << 8);
        EXPECT_EQ(stocks[byExchange], nRising + nFalling + nUnchanged) << "every stock counted once";
    }
    receiver.StopNetReceive();
    receiver.FreeReceive();
}

// Every cumulative figure fits its 32-bit field, before and after a run of pushes: the
// indices' turnover reads as some hundreds of 亿 (the amount is in hundreds of yuan).
TEST_F(InfoSimTest, AmountsAndVolumesStayWithinTheirFields)
{
    const std::vector<CGoodsMainInfo> goods = Records<CGoodsMainInfo>(sim.Control("table goods"));
    std::vector<WORD> ids;
    for (const CGoodsMainInfo& g : goods)
        ids.push_back(g.m_wGoodsId);
    // The first round reads the figures as they stand at the start and then trades in the indices;
    // the second round reads what those trades have added.
    for (int nRound = 0; nRound < 2; nRound++)
    {
        SCOPED_TRACE(nRound == 0 ? "at start" : "after pushes");
        for (size_t i = 0; i < goods.size(); i++)
        {
            const CGoodsMainInfo& g = goods[i];
            const std::vector<CGoodsPriceItem> quote = Records<CGoodsPriceItem>(sim.Control("quote " + std::to_string(g.m_wGoodsId)));
            ASSERT_EQ(1u, quote.size()) << g.m_wGoodsId;
            // A sum that outgrew its signed 32-bit field would typically show as a negative
            // number, which is what these two checks look for.
            EXPECT_GE(quote[0].m_Tick.m_nAmount, 0) << g.m_szName;
            EXPECT_GE(quote[0].m_Tick.m_nVolume, 0) << g.m_szName;
            if (g.m_byStockFlag == 1 && g.m_byKind == 0)
            {
                // The field counts hundreds of yuan, so 10 亿 is 10,000,000 in it. Its largest
                // value, 2147483647, is about 2147.5 亿, which is why the upper bound below lies
                // just under that.
                const double fYi = quote[0].m_Tick.m_nAmount * 100.0 / 1e8;
                EXPECT_GT(fYi, 10.0) << g.m_szName;
                EXPECT_LT(fYi, 2147.0) << g.m_szName;
            }
        }
        // Many trades of every index.
        for (const CGoodsMainInfo& g : goods)
            if (g.m_byStockFlag == 1 && g.m_byKind == 0)
                sim.Control("trade zhang " + std::to_string(g.m_wGoodsId) + " 200 60");
    }
}

// Brackets the simulator's stamp between two readings of the same system clock.
TEST_F(InfoSimTest, StampedRawPushAnswersWhenItLeft)
{
    // The wall clock (microseconds since 1970) when the bytes went to the
    // push sessions: between the command's sending and its answer.
    auto wallMicroseconds = []
    {
        FILETIME ft;
        ::GetSystemTimeAsFileTime(&ft);
        const ULONGLONG n = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        // FILETIME counts steps of 100 ns from 1601. The constant is the distance to 1970, and
        // dividing by 10 turns the steps into microseconds.
        return (n - 116444736000000000ULL) / 10;
    };
    const ULONGLONG ullBefore = wallMicroseconds();
    const std::string strAnswer = sim.Control("push-raw-stamped zhang 00");
    const ULONGLONG ullAfter = wallMicroseconds();
    unsigned long long nStamp = 0;
    int nSessions = -1;
    ASSERT_EQ(2, sscanf(strAnswer.c_str(), "OK %d %llu", &nSessions, &nStamp)) << strAnswer;
    // No push session is open in this test, so the bytes reach nobody, yet the answer still
    // carries a stamp.
    EXPECT_EQ(0, nSessions);
    // The coarse clock of the test steps by up to 16 ms.
    EXPECT_GE(nStamp + 20000, ullBefore);
    EXPECT_LE(nStamp, ullAfter + 20000);
    EXPECT_EQ("OK 0", sim.Control("push-raw zhang 00"));
}

// Sends two frames with given times through a real push session and compares their order and
// arrival with the schedule, then with the delays that the simulator reports itself.
TEST_F(InfoSimTest, ScheduledRawPushesLeaveAtTheirTimes)
{
    auto wallMicroseconds = []
    {
        FILETIME ft;
        ::GetSystemTimeAsFileTime(&ft);
        const ULONGLONG n = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
        return (n - 116444736000000000ULL) / 10;
    };
    TestWindow window;
    CJxHollivar receiver;
    std::vector<std::pair<BYTE, ULONGLONG>> arrivals; // packet type, wall clock
    window.handler = [&](UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_RECV_SOCKET)
            receiver.NetRecvData(static_cast<unsigned>(wParam), static_cast<long>(lParam));
        if (nMessage != WM_RECV_DATA)
            return;
        const BYTE* p = reinterpret_cast<const BYTE*>(receiver.GetData(static_cast<unsigned char>(wParam >> 16)));
        // The type at offset 1 tells the two packets apart. The time is taken when the message is
        // handled, so it includes the delay of the window's message loop.
        if (p != nullptr && p[0] == 11)
            arrivals.emplace_back(p[1], wallMicroseconds());
    };
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> block = LoginBlock("zhang", "pw");
    ASSERT_EQ(1, receiver.SetNetPara(address, sim.PushPort(), block.data(), 60000, 1, 200));
    ASSERT_EQ(1, receiver.InitReceive(window.Handle()));
    ASSERT_EQ(1, receiver.StartNetReceive());
    ASSERT_TRUE(sim.WaitForAnswer("pushers zhang", "OK 1", 5000));

    // Whole link frames of a service packet of the type, one body byte.
    auto frameHex = [](BYTE byType)
    {
        const BYTE packet[11] = {11, byType, 0, 0, 1, 0, 0, 0, 0, 0, 0xAB};
        BYTE header[LINK_HEADER_SIZE];
        LinkWriteHeader(header, LINK_FRAME_PUSH, 0, 0, sizeof(packet));
        std::vector<BYTE> bytes(header, header + sizeof(header));
        bytes.insert(bytes.end(), packet, packet + sizeof(packet));
        std::string strHex;
        for (BYTE b : bytes)
        {
            char szByte[3];
            sprintf(szByte, "%02x", b);
            strHex += szByte;
        }
        return strHex;
    };
    // Given out of order: type 2 due in 400 ms, type 1 a second ago (at once).
    const ULONGLONG ullNow = wallMicroseconds();
    const ULONGLONG ullLater = ullNow + 400000;
    EXPECT_EQ("OK 2", sim.Control("push-raw-at zhang " + std::to_string(ullLater) + " " + frameHex(2) + " " +
                                  std::to_string(ullNow - 1000000) + " " + frameHex(1)));
    ASSERT_TRUE(PumpUntil([&] { return arrivals.size() >= 2; }, 5000));
    ASSERT_EQ(2u, arrivals.size());
    EXPECT_EQ(1, arrivals[0].first);
    EXPECT_EQ(2, arrivals[1].first);
    // The coarse clock of the test steps by up to 16 ms.
    EXPECT_LT(arrivals[0].second, ullLater - 100000) << "the past one went at once";
    EXPECT_GE(arrivals[1].second + 20000, ullLater) << "not before its time";

    // How late each left, in the order of their times: the first a second, the second on time.
    unsigned long nCount = 0;
    // Starting at -1 keeps a value that was never filled in from passing as a delay.
    long long nLate[2] = {-1, -1};
    const std::string strLate = sim.Control("pushed-late");
    ASSERT_EQ(3, sscanf(strLate.c_str(), "OK %lu %lld %lld", &nCount, &nLate[0], &nLate[1])) << strLate;
    EXPECT_EQ(2u, nCount);
    // This frame was already due a second before the command was sent, so it is at least 1000000
    // microseconds late however fast it leaves.
    EXPECT_GE(nLate[0], 1000000);
    EXPECT_GE(nLate[1], 0);
    EXPECT_LT(nLate[1], nLate[0]);
    // Reading the delays also clears them.
    EXPECT_EQ("OK 0", sim.Control("pushed-late")) << "asked once";

    // Malformed schedules are refused whole.
    for (const char* pszBad : {"push-raw-at zhang 123", "push-raw-at zhang x 00", "push-raw-at zhang -5 00",
                               "push-raw-at zhang 123 0g"})
        EXPECT_EQ(0u, sim.Control(pszBad).find("ERR")) << pszBad;
    receiver.FreeReceive();
}

namespace
{
// The simulator's clock at night: the day bars are calendar days, as the terminal
// dates a live deal. A night session's minutes before midnight belong to the day
// it began on, those after midnight to the next weekday; the part of a Friday
// night after midnight has no day bar of its own in the history.
struct NightCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and consist of
    // characters that GoogleTest accepts in names.
    const char* pszName;
    INT32 nNow;
    BYTE byExchange;
    int nNewestWeekday;     // weekday of the newest day bar (1 Monday .. 5 Friday)
    // For Saturday 0:30 the newest bar is Friday's midnight, 88200 seconds back, so one day would
    // be too little and two are allowed. On Monday at 0:30 it is 261000 seconds back, within the
    // four days given.
    INT32 nNewestDayBefore; // the newest day bar lies this many seconds before now at most
    // A plain number without leading zeros, so 00:19 is written 19.
    int nNewestMinute;      // hhmm of the newest 1-minute bar
};

class InfoSimNightTest : public InfoSimTest, public ::testing::WithParamInterface<NightCase>
{
protected:
    // Takes the place of the base fixture's SetUp, which would start the simulator at NOW, and
    // uses the clock of the case instead. The request helpers are inherited unchanged.
    void SetUp() override { StartSim(GetParam().nNow); }
};
} // namespace

// Looks at the day bars first, then at the minutes belonging to the newest of them, and finally
// trades once to see which day the deal is put on. The trade has to come last because it changes
// the history.
TEST_P(InfoSimNightTest, DayBarsAreTheCalendarDaysOfTheirMinutes)
{
    const NightCase& c = GetParam();
    const WORD wGoods = FirstOfExchange(c.byExchange);
    ASSERT_NE(0, wGoods);
    const HistoryAnswer days = History(wGoods, 1440, -1, 30);
    ASSERT_EQ(30, days.wCount);
    const CWebPeriodRecord& newestDay = days.records.back();
    EXPECT_EQ(0, Hhmm(newestDay.m_time));
    EXPECT_EQ(c.nNewestWeekday, Weekday(newestDay.m_time));
    EXPECT_LE(newestDay.m_time, c.nNow);
    EXPECT_GE(newestDay.m_time, c.nNow - c.nNewestDayBefore);
    for (size_t i = 1; i < days.records.size(); i++)
    {
        EXPECT_LT(days.records[i - 1].m_time, days.records[i].m_time) << i;
    }

    // The newest day's minutes: all on its calendar day, ending at the newest minute.
    const HistoryAnswer minutes = History(wGoods, 1, -1, 2000);
    ASSERT_GT(minutes.wCount, 0);
    // At 23:57:30 the newest bar is that of 23:57, so the minute still running is included. For
    // stocks at night it is 14:59, the last minute before the close at 15:00.
    EXPECT_EQ(c.nNewestMinute, Hhmm(minutes.records.back().m_time));
    std::set<int> hours;
    for (const CWebPeriodRecord& r : minutes.records)
    {
        // Minutes of earlier days are passed over. From the newest day's midnight on, none may be
        // dated 24 hours later or more, which would put it on a day that has no bar.
        if (r.m_time >= newestDay.m_time)
        {
            EXPECT_LT(r.m_time, newestDay.m_time + 86400) << Hhmm(r.m_time);
            hours.insert(Hhmm(r.m_time) / 100);
        }
    }
    EXPECT_FALSE(hours.empty()) << "minutes of the newest day";

    // A deal now lies on the newest day bar's calendar day or after it: a day
    // bar of the history is never dated after the deals that follow it.
    EXPECT_EQ(0u, sim.Control("trade zhang " + std::to_string(wGoods) + " 1 1").find("OK "));
    const HistoryAnswer after = History(wGoods, 1440, -1, 2);
    ASSERT_EQ(2, after.wCount);
    // Beijing midnight of the current day as a UTC time: on Saturday at 0:30 the remainder is
    // 1800, which is taken off the clock. The deal gets a bar of its own there even though it is a
    // Saturday, while on Tuesday before midnight it falls on the bar that already exists.
    const INT32 nDealDay = c.nNow - (c.nNow + BEIJING) % 86400;
    EXPECT_EQ(nDealDay, after.records.back().m_time) << "the deal's day bar";
    EXPECT_LT(after.records[0].m_time, after.records[1].m_time);
}

// Tuesday 2026-12-15 23:57:30 and Wednesday 00:19:30, Saturday 2026-12-19 0:30, Monday 2026-12-21 0:30 (Beijing).
INSTANTIATE_TEST_SUITE_P(Night, InfoSimNightTest,
                         ::testing::Values(NightCase{"BeforeMidnight", 1797350250, 1, 2, 86400, 2357},
                                           NightCase{"AfterMidnight", 1797351570, 1, 3, 86400, 19},
                                           NightCase{"AfterMidnightOfAFriday", 1797611400, 1, 5, 2 * 86400, 2359},
                                           NightCase{"AfterMidnightOfASunday", 1797784200, 1, 5, 4 * 86400, 2359},
                                           NightCase{"StocksAtNight", 1797350250, 12, 2, 86400, 1459}),
                         [](const ::testing::TestParamInfo<NightCase>& info)
                         { return std::string(info.param.pszName); });
