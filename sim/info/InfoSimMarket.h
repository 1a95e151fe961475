#pragma once
// The simulated market: exchanges with their sessions (night sessions of the
// futures exchanges included), some hundreds of goods (indices, stocks of two
// exchanges, futures of five, currencies), quote titles, live prices that move,
// and history (day, 15-minute and 1-minute bars, ticks) generated on first use.
// Everything is drawn from a seed, so two runs with the same seed and clock
// give the same market. Times are seconds since 1970 (UTC); sessions and
// trading days are Beijing time (UTC+8).
#include "InfoSimCodec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace infosim
{
struct Session
{
    int open = 0;  // hhmm
    int close = 0; // hhmm; below open: the session runs past midnight
};

struct Exchange
{
    uint8_t code = 0;
    std::string name;  // GBK
    uint8_t kind = 10; // 10: reference price is the previous close; 18: the previous settlement
    bool futures = false;
    Session day1;
    Session day2;
    bool hasNight = false;
    Session night; // starts on each weekday evening
};

struct Bar
{
    int32_t time = 0;
    int32_t open = 0, high = 0, low = 0, close = 0;
    int32_t volume = 0, amount = 0, third = 0;
};

struct Tick
{
    int32_t time = 0;
    int32_t price = 0, settle = 0, volume = 0, amount = 0, third = 0, askTotal = 0, bidTotal = 0;
    uint8_t flags = 0;
    uint8_t skip = 0; // not 0: the trade is not counted
};

// An ex-rights event of a stock, per ten shares.
struct PowerEvent
{
    int32_t date = 0;         // ex-rights date (epoch seconds)
    float cash = 0.0f;        // cash per ten shares
    float bonus = 0.0f;       // bonus shares per ten shares
    float rights = 0.0f;      // rights shares per ten shares
    float rightsPrice = 0.0f; // price of a rights share
};

struct Goods
{
    uint16_t id = 0;
    std::string name; // GBK
    std::string code;
    uint8_t stockFlag = 0;
    uint8_t exchange = 0;
    uint8_t kind = 0;
    int16_t category = 0;
    uint8_t decimals = 2;
    uint8_t priceUnit = 10;
    int32_t tickSize = 1; // in scaled units
    int32_t basePrice = 0;

    // Live quote.
    int32_t last = 0, open = 0, high = 0, low = 0, prevClose = 0, dayPrice = 0, settle = 0;
    int32_t volume = 0, amount = 0, third = 0, prevVolume = 0, prevAmount = 0, prevThird = 0;
    int32_t ask[5] = {}, askVolume[5] = {}, bid[5] = {}, bidVolume[5] = {}, lastPrices[5] = {};
    int32_t inner = 0, outer = 0, avgMinuteVolume = 0;
    uint32_t circulation = 0, shares = 0;
    int32_t earnings = 0, netAssets = 0;
    int32_t tickTime = 0;
    uint8_t tickFlags = 0;
    uint8_t tickSkip = 0; // skip byte of the last trade
    uint16_t tickCount = 0;
    uint64_t rng = 0;
    bool removed = false; // taken out of the market by a goods-removed record

    // History, made on first use.
    bool historyReady = false;
    std::vector<Bar> day, minute15, minute1;
    std::vector<Tick> ticks;

    // Ex-rights events: a stock's own ones made with its history, unless set.
    bool powerEventsSet = false;
    std::vector<PowerEvent> powerEvents;
};

class Market
{
public:
    Market(uint64_t seed, int64_t now);

    const std::vector<Exchange>& Exchanges() const { return m_exchanges; }
    std::vector<Goods>& AllGoods() { return m_goods; }
    Goods* Find(uint16_t id);
    Goods* FindCode(const std::string& code);
    const Exchange* ExchangeOf(const Goods& goods) const;

    // Records as the terminal reads them.
    Bytes PriceRecord(const Goods& goods) const;          // 264 bytes
    Bytes GoodsRecord(const Goods& goods) const;          // 38 bytes
    Bytes ExchangeRecord(const Exchange& exchange) const; // 22 bytes
    Bytes TitleRecord(int titleId) const;                 // 28 bytes, ids 1 to 66
    // The goods kinds ('e'/5: 8-byte records, the kind (byte 34 of a goods
    // record) and a 7-byte name) and categories ('e'/4: 14-byte records, the
    // 16-bit category (byte 36) and a 12-byte name; the futures products).
    Bytes KindRecords() const;
    Bytes CategoryRecords() const;
    static constexpr int kTitleCount = 66;

    // A quote title's value in the live item's scale (pseudo titles 245 average
    // volume per minute, 246 price unit, 247 decimals).
    int32_t TitleValue(const Goods& goods, int titleId) const;

    // Moves the goods' price once and gives the class-10 packet of the change
    // (full tick, levels, high and low); `records` receives the record count.
    // `extraFlags` join the trade's flag byte (1 first trade of the day, 4 the
    // market closed with it); `skip` is its skip byte (not 0: not counted).
    Bytes UpdatePacket(Goods& goods, int64_t now, int& records, uint8_t extraFlags = 0, uint8_t skip = 0);
    // A change of the best level of the order book without a trade: the class-10
    // packet of records 8 to 11 (ask price, ask volume, bid price, bid volume of
    // level 1). Empty for a goods without an order book.
    Bytes LevelPacket(Goods& goods, int& records);

    // Rising, falling and unchanged stocks of an exchange against their
    // previous close, and the 7-byte market-breadth record of it (u8 exchange,
    // u16 rising, u16 falling, u16 unchanged) that class 11 type 14 carries.
    struct Breadth
    {
        uint16_t rising = 0, falling = 0, unchanged = 0;
    };
    Breadth BreadthOf(uint8_t exchange) const;
    Bytes BreadthRecord(uint8_t exchange) const;
    static bool IsIndex(const Goods& goods);

    // History of a base period (0 ticks, 1, 15, 1440): the records (36 bytes
    // each, oldest first) ending at `position` (-1 the newest), at most `count`.
    void History(Goods& goods, int period, int32_t position, uint16_t count, int64_t now, uint16_t& outCount,
                 Bytes& records);
    // The 80-byte period statistics record of the day bars from `from` to `to`.
    Bytes PeriodStat(Goods& goods, int32_t from, int32_t to, int64_t now);
    // The goods' ex-rights events: a stock gets a few dated inside its day
    // history (a bonus, cash with a bonus, rights with cash) on first use.
    const std::vector<PowerEvent>& PowerEventsOf(Goods& goods, int64_t now);
    void SetPowerEvents(Goods& goods, const std::vector<PowerEvent>& events);
    // A bar as served: before (and at) the date of each bonus-only event the
    // series is divided by its factor 10 / (10 + bonus), so that adjusted bars
    // show no gap.
    Bar ServedBar(const Goods& goods, const Bar& bar) const;

    // Market events (InfoSimMarketEvents.cpp). A new goods of an exchange joins
    // the market with the next free id (0: no exchange of that code, or no id
    // left); a removed goods is found no more (its id stays taken).
    uint16_t AddGoods(uint8_t exchange, const std::string& code, const std::string& name, uint8_t kind,
                      int32_t basePrice);
    bool RemoveGoods(uint16_t id);
    // Class-10 packets of the events: 37 goods added (attribute word, name and
    // code, each text closed by a zero), 38 goods removed (its u16 id), 80 market
    // clear and 81 market close (an 8-byte mask of exchange codes, bit c % 8 of
    // byte c / 8).
    static Bytes GoodsAddedPacket(const Goods& goods);
    static Bytes GoodsRemovedPacket(uint16_t id);
    static Bytes MarketEventPacket(uint8_t type, const std::vector<uint8_t>& exchanges);
    // The goods attribute word: bit 31 stock flag, 24-30 exchange, 19-23 kind,
    // 6-18 category, 0-2 the denominator index (4: decimal prices).
    static uint32_t AttributeWord(const Goods& goods);

    // Market statistics (InfoSimMarketStats.cpp): codes 41 to 48 rank the
    // goods of the market's exchanges in order; the 864-byte block of nine
    // lists of six 16-byte records (u16 goods id, u16 kind, i32 price, i32
    // value, u8 price direction, u8 value direction, u8 base, u8 decimals), and
    // the class-10 packet that pushes it (first record type = the code).
    static constexpr uint8_t kFirstStatsCode = 41;
    static constexpr uint8_t kLastStatsCode = 48;
    static constexpr size_t kStatsBlockSize = 864;
    const Exchange* StatsExchange(uint8_t code) const;
    Bytes StatsBlock(uint8_t code) const;
    static Bytes StatsPacket(uint8_t code, const Bytes& block);

    // Session minutes (their start times) of the day bar of a weekday (Beijing
    // day number), in order. A day bar is a calendar day: a night session that
    // runs past midnight gives its minutes before midnight to the day it began
    // on and those after midnight to the next weekday.
    std::vector<int64_t> SessionMinutes(const Exchange& exchange, int64_t day) const;
    // The newest weekday whose first session minute has begun at `now` (never
    // after the calendar day of `now`).
    int64_t NewestTradingDay(const Exchange& exchange, int64_t now) const;
    // The day (Beijing day number) whose day bar holds a deal made at `t`: its
    // calendar day, the terminal's dating of a live deal.
    static int64_t DealDay(int64_t t);

private:
    void AddExchanges();
    void AddGoods(uint64_t seed);
    void InitQuote(Goods& goods);
    void Move(Goods& goods, int64_t now, uint8_t extraFlags, uint8_t skip);
    void MakeHistory(Goods& goods, int64_t now);
    void MakePowerEvents(Goods& goods, int64_t now);

    std::vector<Exchange> m_exchanges;
    std::vector<Goods> m_goods;
    std::vector<std::pair<int16_t, std::string>> m_categories;
    int64_t m_start;
};
}
