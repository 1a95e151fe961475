/*
 * Simulates a market for a quote terminal: it invents exchanges and goods from a seed, moves their
 * prices one trade at a time, and encodes the results as byte records and packets. Construction
 * fills the exchange list and then the goods, and a quote lives in its Goods together with its own
 * random state. A live update runs through Move and is then encoded, while bars and ticks are
 * generated on the first history request and kept in the Goods. Ex-rights events are drawn from
 * the finished day bars, so they come after the history, and bars are adjusted for them only while
 * being written out.
 */
#include "InfoSimMarket.h"
#include "InfoSimHistory.h"

#include <algorithm>
#include <cmath>

namespace infosim
{
namespace
{
// Seconds that Beijing is ahead of UTC. Times are kept as UTC seconds; the offset is added to find
// a day or clock time and subtracted to get back.
constexpr int64_t kBeijing = 8 * 3600;
// Number of weekday bars per goods. It must stay above kMinute15Days, because MakeHistory starts
// its intraday loop at the difference of the two.
constexpr int kDayBars = 600;
constexpr int kMinute15Days = 30;
// The newest five of the thirty intraday days are built minute by minute, and their 15-minute bars
// are merged from those minutes; the older days are built at 15 minutes directly.
constexpr int kMinute1Days = 5;
// The day moves of the history: at most 10 % from the previous close, kept a
// little inside so that rounding to ticks cannot pass it.
constexpr double kDayLimitUp = 1.095;
// Also used as a divisor when closes are walked backwards, so neither limit may be zero.
constexpr double kDayLimitDown = 0.905;
// When more ticks than this are generated, the oldest are dropped.
constexpr size_t kMaxTicks = 4000;

// SplitMix64: the state advances by a fixed odd constant and a scrambled copy is returned. Any
// state works, zero included, and equal states give equal sequences, which is what makes a seed
// reproducible.
uint64_t Next(uint64_t& s)
{
    s += 0x9E3779B97F4A7C15ull;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Uniform(uint64_t& s)
{
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result is at least 0 and below 1.
    return static_cast<double>(Next(s) >> 11) * (1.0 / 9007199254740992.0);
}

double Normal(uint64_t& s)
{
    // Box-Muller transform of two uniform draws. The first is squeezed away from 0 so the
    // logarithm stays finite, which also bounds the result to about 5.39 either way.
    const double u1 = Uniform(s) * 0.999999 + 0.0000005;
    const double u2 = Uniform(s);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

int Range(uint64_t& s, int low, int high)
{
    // Both ends can be drawn: Range(s, 0, 8) has nine outcomes. An empty or single-value range
    // returns low without advancing the state.
    if (high <= low)
        return low;
    return low + static_cast<int>(Next(s) % static_cast<uint64_t>(high - low + 1));
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division truncates towards zero, so a negative quotient with a remainder is lowered by
    // one: -1 / 86400 gives day -1, not day 0.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        q--;
    return q;
}

int64_t BeijingDay(int64_t t)
{
    // Days since 1970-01-01 by the Beijing calendar. Day 0 begins at -28800, which is 16:00 UTC on
    // the evening before.
    return FloorDiv(t + kBeijing, 86400);
}

bool IsWeekday(int64_t day)
{
    // The second modulo keeps days before 1970 in range: day -5 gives -1 % 7 = -1, then 6, a
    // Saturday. Holidays are not known here, so a weekday counts as a trading day.
    const int w = static_cast<int>(((day + 4) % 7 + 7) % 7); // 1970-01-01 was a Thursday; 0 Sunday
    return w >= 1 && w <= 5;
}

int64_t PrevWeekday(int64_t day)
{
    // Steps back at least once, so the result is strictly earlier than the argument: a Monday
    // gives the Friday before.
    do
        day--;
    while (!IsWeekday(day));
    return day;
}

int64_t At(int64_t day, int hhmm)
{
    // The clock time is packed in decimal digits, so 1330 splits into 13 hours and 30 minutes.
    // At(0, 900) is -28800 + 32400 = 3600, or 01:00 UTC.
    return day * 86400 - kBeijing + (hhmm / 100) * 3600 + (hhmm % 100) * 60;
}

int32_t Pow10(int n)
{
    // Gives 1 for zero or less. The result fits 32 bits up to n = 9; the decimals used by the
    // goods here reach 4.
    int32_t v = 1;
    while (n-- > 0)
        v *= 10;
    return v;
}

// A cumulative figure in its 32-bit field: never past the field's range (a real
// server's day stays within it; a long run of pushes must not wrap it).
int32_t Fit32(double value)
{
    // The limits are tested before the cast, because converting a double outside the integer's
    // range is undefined behaviour.
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (value <= 0)
        return 0;
    return static_cast<int32_t>(value);
}

// The amount of a stock-style trade in the amount field's unit (100 yuan).
int32_t StockAmount(double volume, int32_t price, int decimals)
{
    // Worked out in double, since volume times price easily passes 32 bits before the division;
    // Fit32 then cuts the result to the field.
    return Fit32(volume * price * 100.0 / (Pow10(decimals) * 1000.0));
}

int32_t RoundToTick(double price, int32_t tick)
{
    // Nearest multiple of the tick, but at least one tick, so a price never becomes zero or
    // negative. With tick 5, 101502 is 20300.4 ticks and becomes 101500.
    int64_t n = static_cast<int64_t>(std::llround(price / tick));
    if (n < 1)
        n = 1;
    return static_cast<int32_t>(n * tick);
}

// Writes the 92 bytes of a tick record: the order book after the trade at
// 40-84 (three ask prices, their volumes, three bid prices, their volumes).
void WriteTick(Writer& w, int32_t time, int32_t price, int32_t settle, int32_t volume, int32_t amount, int32_t third,
               int32_t askTotal, int32_t bidTotal, const Goods& g, uint8_t flags, uint8_t skip)
{
    // The order of the writes is the record layout: ten 32-bit fields, four groups of three, then
    // four bytes. Levels four and five do not fit in it, so both callers write them separately,
    // and both append the trade count right after it.
    w.I32(time);
    w.I32(price);
    w.I32(settle);
    w.I32(0);
    w.I32(0);
    w.I32(volume);
    w.I32(amount);
    w.I32(third);
    w.I32(askTotal);
    w.I32(bidTotal);
    for (int i = 0; i < 3; i++)
        w.I32(g.ask[i]);
    for (int i = 0; i < 3; i++)
        w.I32(g.askVolume[i]);
    for (int i = 0; i < 3; i++)
        w.I32(g.bid[i]);
    for (int i = 0; i < 3; i++)
        w.I32(g.bidVolume[i]);
    w.U8(flags);
    w.U8(skip);
    w.U16(0);
}

// Template for one futures product, from which AddGoods makes a contract per month. Tick and price
// are integers scaled by the decimals: price 45000 and tick 2 with two decimals mean 450.00 and
// 0.02.
struct Product
{
    const char* code;
    const char* name;
    int decimals;
    int tick;
    int price; // scaled
    uint8_t group;
};

// Twenty prefixes and sixteen suffixes give exactly the 320 names that AddGoods needs; changing
// either count can make names repeat.
const char* const kStockPrefixes[] = {"华夏", "中信", "东方", "国泰", "金山", "天成", "新华", "长江", "海通", "宏达",
                                      "广汇", "江南", "北方", "南京", "上海", "深圳", "中原", "西部", "百联", "青岛"};
const char* const kStockSuffixes[] = {"银行", "科技", "电子", "能源", "药业", "地产", "钢铁", "汽车",
                                      "证券", "化工", "电力", "传媒", "食品", "建设", "物流", "通信"};
}

// The start time must be set before the goods are made: it decides which contract months exist and
// stamps the first quotes. The exchange list must not be empty either, because ExchangeOf falls
// back to its first entry.
Market::Market(uint64_t seed, int64_t now) : m_start(now)
{
    AddExchanges();
    AddGoods(seed);
}

void Market::AddExchanges()
{
    // Session times are decimal hhmm in Beijing time. A night close below its open means the
    // session ends after midnight: {2100, 100} runs until 01:00 the next day, and SessionMinutes
    // relies on that comparison.
    auto add = [this](uint8_t code, const char* name, uint8_t kind, bool futures, Session d1, Session d2, bool night,
                      Session n)
    {
        Exchange e;
        e.code = code;
        e.name = name;
        e.kind = kind;
        e.futures = futures;
        e.day1 = d1;
        e.day2 = d2;
        e.hasNight = night;
        e.night = n;
        m_exchanges.push_back(e);
    };
    add(1, "上海期货", 18, true, {900, 1130}, {1330, 1500}, true, {2100, 100});
    add(2, "大连商品", 18, true, {900, 1130}, {1330, 1500}, true, {2100, 2300});
    add(3, "郑州商品", 18, true, {900, 1130}, {1330, 1500}, true, {2100, 2330});
    add(4, "中国金融", 18, true, {930, 1130}, {1300, 1500}, false, {});
    add(5, "能源中心", 18, true, {900, 1130}, {1330, 1500}, true, {2100, 230});
    add(12, "上海证券", 10, false, {930, 1130}, {1300, 1500}, false, {});
    add(13, "深圳证券", 10, false, {930, 1130}, {1300, 1500}, false, {});
    // The two sessions meet at noon, so the day has no break. As the close is exclusive, its last
    // minute begins at 23:58.
    add(17, "外汇", 10, false, {0, 1200}, {1200, 2359}, false, {});
}

void Market::AddGoods(uint64_t seed)
{
    // Shared stream that draws only the base prices of the stocks. Quotes use a separate stream
    // per goods, so adding futures or currencies leaves the stock prices as they are.
    uint64_t rng = seed * 0x2545F4914F6CDD1Dull + 17;
    uint16_t nextId = 1;
    auto push = [&](Goods g)
    {
        // Ids start at 1 and equal the position in m_goods plus one, which Find depends on. Goods
        // may therefore be flagged as removed but not erased or reordered.
        g.id = nextId++;
        // Mixing in the id gives each goods its own sequence from one seed. It has to be set
        // before InitQuote, which draws from it.
        g.rng = seed ^ (0x9E3779B97F4A7C15ull * g.id);
        InitQuote(g);
        m_goods.push_back(g);
    };

    // Indices.
    struct IndexDef
    {
        const char* code;
        const char* name;
        uint8_t exchange;
        int price;
    };
    // Prices are scaled by two decimals, so 312450 stands for 3124.50.
    const IndexDef indices[] = {{"999999", "上证指数", 12, 312450}, {"000300", "沪深300", 12, 382170},
                                {"000016", "上证50", 12, 258830},   {"399001", "深证成指", 13, 1024560},
                                {"399006", "创业板指", 13, 205310}, {"399005", "中小板指", 13, 668020}};
    // Stock flag 1 together with kind 0 is what marks an index everywhere else: it gets no order
    // book, no share figures and no place in the breadth counts.
    const auto pushIndex = [&](const IndexDef& d) {
        Goods g;
        g.code = d.code;
        g.name = d.name;
        g.stockFlag = 1;
        g.exchange = d.exchange;
        g.kind = 0;
        g.category = 0;
        g.decimals = 2;
        g.tickSize = 1;
        g.basePrice = d.price;
        push(g);
    };
    for (const IndexDef& d : indices)
        pushIndex(d);

    // Stocks of the two stock exchanges.
    const int nPrefixes = static_cast<int>(sizeof(kStockPrefixes) / sizeof(kStockPrefixes[0]));
    const int nSuffixes = static_cast<int>(sizeof(kStockSuffixes) / sizeof(kStockSuffixes[0]));
    for (int market = 0; market < 2; market++)
    {
        // The first exchange gets codes 600000 to 600477 in steps of 3. The second gets 000001 to
        // 000239 in steps of 2 for its first 120 stocks and 300001 to 300118 in steps of 3 for the
        // other 40.
        for (int i = 0; i < 160; i++)
        {
            Goods g;
            const int n = market * 160 + i;
            char code[16];
            if (market == 0)
                snprintf(code, sizeof(code), "%06d", 600000 + i * 3);
            else
                snprintf(code, sizeof(code), "%06d", i < 120 ? 1 + i * 2 : 300001 + (i - 120) * 3);
            g.code = code;
            // The suffix repeats every 16 stocks and n / nSuffixes shifts the prefix by one more
            // each round, so all 320 names differ. For n = 17 the prefix index is (119 + 1) % 20 =
            // 0 and the suffix index is 1.
            g.name = std::string(kStockPrefixes[(n * 7 + n / nSuffixes) % nPrefixes]) + kStockSuffixes[n % nSuffixes];
            g.stockFlag = 1;
            g.exchange = market == 0 ? 12 : 13;
            g.kind = market == 0 ? 15 : 16;
            g.category = static_cast<int16_t>(1 + n % nSuffixes);
            g.decimals = 2;
            g.tickSize = 1;
            g.basePrice = Range(rng, 300, 8000);
            push(g);
        }
    }

    // Futures: products of each exchange in their next months.
    const Product products[] = {
        {"cu", "沪铜", 0, 10, 68000, 1},      {"al", "沪铝", 0, 5, 19000, 1},
        {"zn", "沪锌", 0, 5, 22000, 1},       {"au", "沪金", 2, 2, 45000, 1},
        {"ag", "沪银", 0, 1, 5600, 1},        {"rb", "螺纹钢", 0, 1, 3700, 1},
        {"ru", "橡胶", 0, 5, 13500, 3},       {"a", "豆一", 0, 1, 4800, 2},
        {"m", "豆粕", 0, 1, 3400, 2},         {"y", "豆油", 0, 2, 7800, 2},
        {"c", "玉米", 0, 1, 2500, 2},         {"i", "铁矿石", 1, 5, 8000, 1},
        {"j", "焦炭", 1, 5, 24000, 3},        {"p", "棕榈油", 0, 2, 7200, 2},
        {"SR", "白糖", 0, 1, 6200, 2},        {"CF", "棉花", 0, 5, 15500, 2},
        {"TA", "PTA", 0, 2, 5800, 3},         {"MA", "甲醇", 0, 1, 2500, 3},
        {"RM", "菜粕", 0, 1, 2800, 2},        {"IF", "沪深300指数", 1, 2, 38000, 4},
        {"IH", "上证50指数", 1, 2, 26000, 4}, {"IC", "中证500指数", 1, 2, 56000, 4},
        {"T", "十年国债", 3, 5, 101500, 4},   {"sc", "原油", 1, 1, 5600, 3},
    };
    // Exchange code of each product, matched by position with the table above. The loop runs over
    // products, so a product added there needs an entry at the same place here.
    const uint8_t exchangeOf[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5};
    const int64_t today = BeijingDay(m_start);
    // Counts days from 1 March of year 0, so that a leap day is the last day of its year. For
    // 1970-01-01 the steps give era 4, day 135080 of the era, year 369 of the era and day 306 of
    // that year.
    const int64_t civil = today + 719468; // days to year and month, proleptic Gregorian
    const int64_t era = FloorDiv(civil, 146097);
    const int64_t doe = civil - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0. Day 306 gives (1530 + 2) / 153 = 10, which the next line
    // turns into January.
    const int64_t mp = (5 * doy + 2) / 153;
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February still belong to the March-based year before, hence the added one: 369 +
    // 1600 + 1 = 1970.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    for (size_t p = 0; p < sizeof(products) / sizeof(products[0]); p++)
    {
        const Product& def = products[p];
        m_categories.emplace_back(static_cast<int16_t>(p + 1), def.name);
        // Exchange 4 lists four contract months and the others six, beginning with the month after
        // the current one.
        const int months = exchangeOf[p] == 4 ? 4 : 6;
        for (int k = 1; k <= months; k++)
        {
            // Zero-based month that may run past December. From November (11) with k = 3 it is 13,
            // which gives February of the next year.
            const int m0 = month - 1 + k;
            const int y = year + m0 / 12;
            const int m = m0 % 12 + 1;
            char code[16];
            // Exchange 3 writes the year with one digit and the others with two: for March 2025,
            // SR503 but cu2503.
            if (exchangeOf[p] == 3)
                snprintf(code, sizeof(code), "%s%d%02d", def.code, y % 10, m);
            else
                snprintf(code, sizeof(code), "%s%02d%02d", def.code, y % 100, m);
            char name[32];
            snprintf(name, sizeof(name), "%s%02d%02d", def.name, y % 100, m);
            Goods g;
            g.code = code;
            g.name = name;
            g.stockFlag = 0;
            g.exchange = exchangeOf[p];
            g.kind = def.group;
            g.category = static_cast<int16_t>(p + 1);
            g.decimals = static_cast<uint8_t>(def.decimals);
            g.tickSize = def.tick;
            // Each further month costs 0.4 % more than the product's price. For cu the first is
            // 68000 * 1.004 = 68272, rounded to 68270 by its tick of 10.
            g.basePrice = RoundToTick(def.price * (1.0 + 0.004 * k), def.tick);
            push(g);
        }
    }

    // Currencies.
    struct CurrencyDef
    {
        const char* code;
        const char* name;
        int decimals;
        int price;
    };
    const CurrencyDef currencies[] = {{"USDCNY", "美元人民币", 4, 71250}, {"EURUSD", "欧元美元", 4, 10870},
                                      {"USDJPY", "美元日元", 2, 14980},   {"GBPUSD", "英镑美元", 4, 12710},
                                      {"AUDUSD", "澳元美元", 4, 6590},    {"USDHKD", "美元港币", 4, 78120}};
    // With stock flag 0 a currency is quoted like a future: it has settlement prices, and its
    // amount is a level that moves up and down, not a running turnover.
    for (const CurrencyDef& d : currencies)
    {
        Goods g;
        g.code = d.code;
        g.name = d.name;
        g.stockFlag = 0;
        g.exchange = 17;
        g.kind = 30;
        g.category = 0;
        g.decimals = static_cast<uint8_t>(d.decimals);
        g.tickSize = 1;
        g.basePrice = d.price;
        push(g);
    }

    // The composite indices the terminal's index ticker starts with; last, so
    // the ids of the goods above stay as they were.
    const IndexDef tickerIndices[] = {{"1A0001", "上证综指", 12, 324180}, {"399106", "深证综指", 13, 198760}};
    for (const IndexDef& d : tickerIndices)
        pushIndex(d);
}

Market::Breadth Market::BreadthOf(uint8_t exchange) const
{
    Breadth breadth;
    for (const Goods& g : m_goods)
    {
        // Only the stocks of the exchange count. An index would distort the figure, as it has no
        // deals of its own to rise or fall by.
        if (g.exchange != exchange || g.stockFlag != 1 || g.kind == 0)
            continue;
        if (g.last > g.prevClose)
            breadth.rising++;
        else if (g.last < g.prevClose)
            breadth.falling++;
        else
            breadth.unchanged++;
    }
    return breadth;
}

Bytes Market::BreadthRecord(uint8_t exchange) const
{
    // Seven bytes: the exchange code, then the rising, falling and unchanged counts, each with its
    // low byte first. A count of 300 is written as 44, 1.
    const Breadth breadth = BreadthOf(exchange);
    Bytes body;
    body.push_back(exchange);
    for (uint16_t n : {breadth.rising, breadth.falling, breadth.unchanged})
    {
        body.push_back(static_cast<uint8_t>(n & 0xFF));
        body.push_back(static_cast<uint8_t>(n >> 8));
    }
    return body;
}

bool Market::IsIndex(const Goods& goods)
{
    // InitQuote, Move and BreadthOf test the same two fields themselves, so a change to this rule
    // has to be made there too.
    return goods.stockFlag == 1 && goods.kind == 0;
}

void Market::InitQuote(Goods& g)
{
    // The draws from g.rng happen in a fixed order, so adding, removing or moving one changes the
    // later values and the whole live sequence of the goods for a given seed.
    const int32_t tick = g.tickSize;
    const bool isIndex = g.stockFlag == 1 && g.kind == 0;
    g.last = g.basePrice;
    g.prevClose = RoundToTick(g.basePrice * (1.0 + 0.01 * Normal(g.rng)), tick);
    g.open = RoundToTick(g.prevClose * (1.0 + 0.004 * Normal(g.rng)), tick);
    // High and low enclose both open and last before the random margin is added, and the low stays
    // at one tick or more.
    g.high = std::max(g.open, g.last) + tick * Range(g.rng, 0, 8);
    g.low = std::max(tick, std::min(g.open, g.last) - tick * Range(g.rng, 0, 8));
    // Stocks and indices have no settlement price and carry 0 in both fields. The others start
    // from the previous close and the last price.
    g.dayPrice = g.stockFlag ? 0 : g.prevClose;
    g.settle = g.stockFlag ? 0 : g.last;
    // An index's turnover: some hundreds of 亿 yuan a day, within the amount field.
    g.avgMinuteVolume = isIndex ? Range(g.rng, 2000, 6000) : Range(g.rng, 100, 3000);
    g.volume = g.avgMinuteVolume * Range(g.rng, 30, 120);
    // Equal previous and current totals make the size of the last deal come out as 0 until the
    // first Move.
    g.prevVolume = g.volume;
    // The field has two meanings: turnover for goods with the stock flag, open interest for the
    // others. Code that adds it up must check the flag first.
    g.amount = g.stockFlag ? StockAmount(g.volume, g.last, g.decimals) : Range(g.rng, 20000, 400000);
    g.prevAmount = g.amount;
    g.third = g.volume / 7 + 1;
    g.prevThird = g.third;
    g.outer = g.volume / 2;
    // Taken as the remainder, so inner plus outer equals the volume even when it is odd. Move
    // keeps that sum by adding each trade to exactly one side.
    g.inner = g.volume - g.outer;
    for (int i = 0; i < 5; i++)
        g.lastPrices[i] = std::max(tick, g.last + tick * Range(g.rng, -2, 2));
    if (g.stockFlag == 1 && !isIndex)
    {
        g.circulation = static_cast<uint32_t>(Range(g.rng, 20000, 900000));
        g.shares = g.circulation + static_cast<uint32_t>(Range(g.rng, 0, 300000));
        g.earnings = Range(g.rng, -20, 300);
        g.netAssets = Range(g.rng, 100, 1500);
    }
    if (!isIndex)
    {
        // The best bid is the last price itself and the best ask one tick above it. Near the
        // bottom the bids stop at one tick, so several levels can show the same price.
        for (int i = 0; i < 5; i++)
        {
            g.ask[i] = g.last + (i + 1) * tick;
            g.bid[i] = std::max(tick, g.last - i * tick);
            g.askVolume[i] = Range(g.rng, 1, 500);
            g.bidVolume[i] = Range(g.rng, 1, 500);
        }
    }
    g.tickTime = static_cast<int32_t>(m_start);
}

Goods* Market::Find(uint16_t id)
{
    // Id 0 is rejected before the subtraction, which would otherwise index far outside the list. A
    // removed goods keeps its slot but is reported as absent.
    if (id == 0 || id > m_goods.size() || m_goods[id - 1].removed)
        return nullptr;
    return &m_goods[id - 1];
}

Goods* Market::FindCode(const std::string& code)
{
    // Linear search with an exact, case-sensitive match; the first goods not removed wins.
    for (Goods& g : m_goods)
    {
        if (g.code == code && !g.removed)
            return &g;
    }
    return nullptr;
}

const Exchange* Market::ExchangeOf(const Goods& goods) const
{
    for (const Exchange& e : m_exchanges)
    {
        if (e.code == goods.exchange)
            return &e;
    }
    // An unknown exchange code yields the first exchange and not null; MakeHistory dereferences
    // the result without a check.
    return &m_exchanges.front();
}

Bytes Market::PriceRecord(const Goods& g) const
{
    Bytes out;
    // Exact size of the record: 4 bytes of head, 92 of tick, 4 for the count, 25 book and price
    // fields of 4 bytes, 15 more fields and a tail of 4.
    out.reserve(264);
    Writer w(out);
    w.U16(g.id);
    w.U16(0);
    // The ask and bid totals are not tracked but taken as a third of the volume for stocks.
    // UpdatePacket and the generated ticks use the same rule, which keeps live and historical
    // ticks consistent.
    WriteTick(w, g.tickTime, g.last, g.settle, g.volume, g.amount, g.third, g.stockFlag ? g.volume / 3 : 0,
              g.stockFlag ? g.volume / 3 : 0, g, g.tickFlags, g.tickSkip);
    w.U16(g.tickCount);
    w.U8(0);
    w.U8(0);
    for (int32_t v : g.ask)
        w.I32(v);
    for (int32_t v : g.askVolume)
        w.I32(v);
    for (int32_t v : g.bid)
        w.I32(v);
    for (int32_t v : g.bidVolume)
        w.I32(v);
    for (int32_t v : g.lastPrices)
        w.I32(v);
    w.I32(g.prevVolume);
    w.I32(g.prevAmount);
    w.I32(g.prevThird);
    w.I32(g.open);
    w.I32(g.high);
    w.I32(g.low);
    w.I32(g.prevClose);
    w.I32(g.dayPrice);
    w.I32(g.inner);
    w.I32(g.outer);
    w.I32(g.avgMinuteVolume);
    w.U32(g.circulation);
    w.U32(g.shares);
    w.I32(g.earnings);
    w.I32(g.netAssets);
    w.U8(g.priceUnit);
    w.U8(g.decimals);
    w.U16(0);
    return out;
}

Bytes Market::GoodsRecord(const Goods& g) const
{
    Bytes out;
    Writer w(out);
    w.U16(g.id);
    w.Text(g.name, 20); // the name field holds 20 characters and a terminator
    w.U8(0);
    w.Text(g.code, 9);
    w.U8(g.stockFlag);
    w.U8(g.exchange);
    w.U8(g.kind);
    w.U8(0);
    w.U16(static_cast<uint16_t>(g.category));
    return out;
}

Bytes Market::KindRecords() const
{
    // Names for the kind numbers that AddGoods hands out. A new kind or product group needs an
    // entry here, or the goods refer to a kind the terminal was never given.
    static const std::pair<uint8_t, const char*> kinds[] = {{0, "指数"}, {1, "金属"},  {2, "农产品"}, {3, "能化"},
                                                            {4, "金融"}, {15, "沪A"}, {16, "深A"},    {30, "外汇"}};
    Bytes out;
    Writer w(out);
    for (const auto& kind : kinds)
    {
        w.U8(kind.first);
        w.Text(kind.second, 7);
    }
    return out;
}

Bytes Market::CategoryRecords() const
{
    Bytes out;
    Writer w(out);
    // One entry per futures product, filled by AddGoods and numbered from 1 in the order of its
    // table.
    for (const auto& category : m_categories)
    {
        w.U16(static_cast<uint16_t>(category.first));
        w.Text(category.second, 12);
    }
    return out;
}

Bytes Market::ExchangeRecord(const Exchange& e) const
{
    Bytes out;
    Writer w(out);
    w.U8(e.code);
    w.Text(e.name, 10);
    w.U8(0);
    w.U8(e.kind);
    // Futures exchanges are marked with the letter F. Of the trading hours only the two day
    // sessions are written; the night session has no field here.
    w.U8(e.futures ? 'F' : 0);
    w.U16(e.day1.open);
    w.U16(e.day1.close);
    w.U16(e.day2.open);
    w.U16(e.day2.close);
    return out;
}

Bytes Market::TitleRecord(int id) const
{
    // Indexed by title id, with an empty entry at 0 because ids start at 1. The positions must
    // match the case numbers in TitleValue: id 38 is the first bid price in both.
    static const char* const names[kTitleCount + 1] = {
        "",       "名称",   "代码",     "用户代码", "交易所",   "时间",     "最新价", "开盘价",     "最高价", "最低价",
        "昨收盘", "昨持仓", "现手",     "总手",     "现额",     "总额",     "增仓",   "持仓量",     "昨结算", "结算价",
        "涨跌",   "涨幅%",  "买卖均量", "买卖量差", "外盘",     "内盘",     "委比%",  "委差",       "量比",   "均价",
        "振幅%",  "换手%",  "市盈率",   "市净率",   "每股收益", "流通股本", "总股本", "每股净资产", "买价一", "买价二",
        "买价三", "买价四", "买价五",   "买量一",   "买量二",   "买量三",   "买量四", "买量五",     "卖价一", "卖价二",
        "卖价三", "卖价四", "卖价五",   "卖量一",   "卖量二",   "卖量三",   "卖量四", "卖量五",     "前价一", "前价二",
        "前价三", "前价四", "前价五",   "现笔",     "总笔数",   "涨速",     "备注",
    };
    // Ids whose value is a scaled price: the quote prices, the change and the average, then bids
    // 38 to 42, asks 48 to 52 and earlier prices 58 to 62.
    auto isPrice = [](int t)
    {
        return (t >= 6 && t <= 10) || t == 18 || t == 19 || t == 20 || t == 29 || (t >= 38 && t <= 42) ||
               (t >= 48 && t <= 52) || (t >= 58 && t <= 62);
    };
    Bytes out;
    Writer w(out);
    w.U8(static_cast<uint32_t>(id));
    w.Text(id >= 1 && id <= kTitleCount ? names[id] : "", 16);
    w.U8(0);
    w.U8(isPrice(id) ? 1 : 0);
    // Leaves out the text titles: name, codes and exchange at 1 to 4 and the remark at 66.
    w.U8(id >= 5 && id <= 65 ? 1 : 0);
    w.U8(0);
    // Byte 21: the quote titles an alarm may watch (the prices and the
    // volumes and amounts a deal moves).
    w.U8(isPrice(id) || (id >= 12 && id <= 15) ? 1 : 0);
    w.U16(0);
    float width = id == 1 ? 10.0f : (id == 2 ? 8.0f : 7.0f);
    uint32_t bits;
    // Copies the bit pattern of the float; reading it through a cast pointer would break the
    // aliasing rules.
    memcpy(&bits, &width, 4);
    w.U32(bits);
    return out;
}

int32_t Market::TitleValue(const Goods& g, int t) const
{
    // Ratio with two implied decimals: 1234 over 50 gives 2468, meaning 24.68. The divisor must
    // not be zero, so each use below tests it first.
    auto ratio100 = [](double a, double b) { return static_cast<int32_t>(a * 100.0 / b); };
    switch (t)
    {
    case 5:
    {
        // Seconds since Beijing midnight, packed as one byte each for second, minute and hour.
        // 14:05:09 becomes 9 + 5 * 256 + 14 * 65536 = 918793.
        const int64_t s = (g.tickTime + kBeijing) - BeijingDay(g.tickTime) * 86400;
        return static_cast<int32_t>((s % 60) + ((s / 60) % 60) * 256 + (s / 3600) * 65536);
    }
    case 6:
        return g.last;
    case 7:
        return g.open;
    case 8:
        return g.high;
    case 9:
        return g.low;
    case 10:
        return g.prevClose;
    case 12:
        // Size of the last deal, as the difference of two running totals. A total that dropped
        // below the previous one gives 0 and not a negative size.
        return g.volume == 0 || g.volume < g.prevVolume ? 0 : g.volume - g.prevVolume;
    case 13:
        return g.volume;
    case 14:
    case 16:
        // One difference serves two titles: the money of the last deal for stocks, the change of
        // open interest for futures. Titles 15 and 17 share the total in the same way.
        return g.amount - g.prevAmount;
    case 15:
    case 17:
        return g.amount;
    case 18:
        return g.dayPrice;
    case 19:
        return g.settle;
    case 24:
        return g.outer;
    case 25:
        return g.inner;
    case 31:
        return g.circulation != 0 ? ratio100(g.volume, g.circulation) : 0;
    case 32:
        // Without positive earnings the ratio has no meaning and is reported as 0.
        return g.earnings > 0 ? ratio100(g.last, g.earnings) : 0;
    case 33:
        return g.netAssets > 0 ? ratio100(g.last, g.netAssets) : 0;
    case 34:
        return g.earnings > 0 ? g.earnings : 0;
    case 35:
        return static_cast<int32_t>(g.circulation);
    case 36:
        return static_cast<int32_t>(g.shares);
    case 37:
        return g.netAssets > 0 ? g.netAssets : 0;
    case 63:
        return g.third == 0 || g.third < g.prevThird ? 0 : g.third - g.prevThird;
    case 64:
        return g.third;
    // Ids 245 to 247 lie outside the title table and expose quote fields directly.
    case 245:
        return g.avgMinuteVolume;
    case 246:
        return g.priceUnit;
    case 247:
        return g.decimals;
    default:
        break;
    }
    // The five-level groups are indexed by their distance from the first id, so id 50 reads
    // ask[2]. An id that matches nothing gives 0.
    if (t >= 38 && t <= 42)
        return g.bid[t - 38];
    if (t >= 43 && t <= 47)
        return g.bidVolume[t - 43];
    if (t >= 48 && t <= 52)
        return g.ask[t - 48];
    if (t >= 53 && t <= 57)
        return g.askVolume[t - 53];
    if (t >= 58 && t <= 62)
        return g.lastPrices[t - 58];
    return 0;
}

void Market::Move(Goods& g, int64_t now, uint8_t extraFlags, uint8_t skip)
{
    const int32_t tick = g.tickSize;
    const bool isIndex = g.stockFlag == 1 && g.kind == 0;
    // Whole ticks, mostly -1, 0 or 1 and at most 6 either way. Once the price is more than 8 %
    // from the base price, one tick is added towards it, so a long run does not drift away.
    int step = static_cast<int>(std::lround(Normal(g.rng) * 1.2));
    if (g.last > g.basePrice * 1.08)
        step -= 1;
    else if (g.last < g.basePrice * 0.92)
        step += 1;
    const int32_t price = std::max(tick, g.last + step * tick);
    // Shifts from the far end so that no entry is overwritten before it is copied. The newest
    // entry is the price before this trade.
    for (int i = 4; i > 0; i--)
        g.lastPrices[i] = g.lastPrices[i - 1];
    g.lastPrices[0] = g.last;
    // The old totals have to be saved before the new trade is added, since TitleValue gets the
    // size of the last deal from the differences.
    g.prevVolume = g.volume;
    g.prevAmount = g.amount;
    g.prevThird = g.third;
    // One unit up to a tenth of the average minute's volume plus one: an average of 100 gives 1 to
    // 11.
    const int32_t v = 1 + Range(g.rng, 0, std::max(1, g.avgMinuteVolume / 10));
    g.volume += v;
    g.third += 1;
    // Turnover only grows, by at least 1 per trade, and stops at the field's limit. Open interest
    // may move either way by up to half the trade and stops at 0.
    if (g.stockFlag)
        g.amount = Fit32(static_cast<double>(g.amount) + std::max<int32_t>(1, StockAmount(v, price, g.decimals)));
    else
        g.amount = std::max(0, g.amount + Range(g.rng, -v / 2, v / 2));
    // Must be decided before the book is rebuilt below, as it compares with the bid that stood
    // before the trade. That bid was the last price, so with a book an unchanged or lower price
    // counts as a sell.
    const bool sell = price <= g.bid[0];
    if (sell)
        g.inner += v;
    else
        g.outer += v;
    g.last = price;
    g.high = std::max(g.high, price);
    // A low of 0 means that none has been set yet; a plain minimum would keep it at 0 for good.
    g.low = g.low == 0 ? price : std::min(g.low, price);
    if (!g.stockFlag)
        g.settle = RoundToTick((g.settle * 9.0 + price) / 10.0, tick);
    if (!isIndex)
    {
        for (int i = 0; i < 5; i++)
        {
            g.ask[i] = price + (i + 1) * tick;
            g.bid[i] = std::max(tick, price - i * tick);
            g.askVolume[i] = Range(g.rng, 1, 500);
            g.bidVolume[i] = Range(g.rng, 1, 500);
        }
    }
    g.tickTime = static_cast<int32_t>(now);
    // Bit value 2 marks a sell, as in the generated ticks; the caller's flags are added to it.
    g.tickFlags = static_cast<uint8_t>((sell ? 2 : 0) | extraFlags);
    g.tickSkip = skip;
    g.tickCount++;
    // Comes last so that the trade is handed on with the finished quote: price, totals, book, time
    // and count.
    RecordLiveTrade(*this, g);
}

Bytes Market::UpdatePacket(Goods& g, int64_t now, int& records, uint8_t extraFlags, uint8_t skip)
{
    // Move overwrites both, so they are saved first; a new high or low is sent only if this trade
    // changed it.
    const int32_t oldHigh = g.high;
    const int32_t oldLow = g.low;
    Move(g, now, extraFlags, skip);

    Bytes body;
    body.reserve(256);
    Writer w(body);
    // Placeholder that keeps two bytes free. The final size, these two bytes included, is known
    // only after the last record and is patched in low byte first.
    w.U16(0); // end offset, set below
    w.U8(10);
    w.U16(g.id);
    records = 0;
    // Full tick.
    w.U8(13);
    WriteTick(w, g.tickTime, g.last, g.settle, g.volume, g.amount, g.third, g.stockFlag ? g.volume / 3 : 0,
              g.stockFlag ? g.volume / 3 : 0, g, g.tickFlags, g.tickSkip);
    w.U16(g.tickCount);
    records++;
    // Writes a type byte with a 32-bit value and counts it, so the count given to the caller
    // cannot drift from the records written this way.
    auto level = [&](uint8_t type, int32_t value)
    {
        w.U8(type);
        w.I32(value);
        records++;
    };
    // Goods without an order book, such as indices, skip the whole block. With a book, a high and
    // a low, 19 records are written in 206 bytes, which fits the space reserved.
    if (g.ask[0] != 0)
    {
        w.U8(39);
        for (int i = 0; i < 3; i++)
            w.I32(g.ask[i]);
        w.U8(40);
        for (int i = 0; i < 3; i++)
            w.I32(g.bid[i]);
        records += 2;
        // Type codes by level, so entry i must match askVolume[i] and bidVolume[i]. They are not
        // consecutive: levels four and five have codes of their own.
        const uint8_t askVolumeTypes[5] = {17, 18, 19, 59, 60};
        const uint8_t bidVolumeTypes[5] = {23, 24, 25, 55, 56};
        for (int i = 0; i < 5; i++)
        {
            level(askVolumeTypes[i], g.askVolume[i]);
            level(bidVolumeTypes[i], g.bidVolume[i]);
        }
        level(57, g.ask[3]);
        level(58, g.ask[4]);
        level(53, g.bid[3]);
        level(54, g.bid[4]);
    }
    if (g.high != oldHigh)
        level(2, g.high);
    if (g.low != oldLow)
        level(3, g.low);
    body[0] = static_cast<uint8_t>(body.size());
    body[1] = static_cast<uint8_t>(body.size() >> 8);
    return MakePacket(10, 0, body);
}

Bytes Market::LevelPacket(Goods& g, int& records)
{
    records = 0;
    // Without a best ask and bid there is nothing to send; the caller gets an empty packet and a
    // count of 0.
    if (g.ask[0] == 0 || g.bid[0] == 0)
        return Bytes();
    // Orders come and go at the best prices: the volumes change, the prices stay.
    g.askVolume[0] = 1 + (g.askVolume[0] * 7 + 13 + g.tickCount) % 500;
    g.bidVolume[0] = 1 + (g.bidVolume[0] * 11 + 29 + g.tickCount) % 500;
    Bytes body;
    Writer w(body);
    w.U16(0); // end offset, set below
    w.U8(10);
    w.U16(g.id);
    const int32_t values[4] = {g.ask[0], g.askVolume[0], g.bid[0], g.bidVolume[0]};
    for (int i = 0; i < 4; i++)
    {
        // Types 8 to 11 follow the order of the array: ask price, ask volume, bid price, bid
        // volume.
        w.U8(static_cast<uint8_t>(8 + i));
        w.I32(values[i]);
        records++;
    }
    body[0] = static_cast<uint8_t>(body.size());
    body[1] = static_cast<uint8_t>(body.size() >> 8);
    return MakePacket(10, 0, body);
}

std::vector<int64_t> Market::SessionMinutes(const Exchange& e, int64_t day) const
{
    std::vector<int64_t> minutes;
    auto add = [&](int64_t from, int64_t to)
    {
        // The closing minute is excluded, so 9:00 to 11:30 gives 150 entries. The minutes come out
        // in rising order, which NewestTradingDay and MakeHistory need when they look at the first
        // and last.
        for (int64_t t = from; t < to; t += 60)
            minutes.push_back(t);
    };
    // A day bar holds the deals of one calendar day, as the terminal dates a deal:
    // the part after midnight of the night session that began the evening before,
    // the day sessions, and the evening's night session up to midnight.
    const bool overMidnight = e.hasNight && e.night.close < e.night.open;
    // Monday gets no minutes after midnight, since no session began on Sunday. With hours to
    // 01:00, a Tuesday has 60 + 150 + 90 + 180 = 480 minutes and a Monday 420.
    if (overMidnight && IsWeekday(day - 1))
        add(At(day, 0), At(day, e.night.close));
    add(At(day, e.day1.open), At(day, e.day1.close));
    add(At(day, e.day2.open), At(day, e.day2.close));
    if (e.hasNight)
        add(At(day, e.night.open), overMidnight ? At(day + 1, 0) : At(day, e.night.close));
    return minutes;
}

int64_t Market::NewestTradingDay(const Exchange& e, int64_t now) const
{
    // Never a day after the calendar day of `now`: a night session's deals
    // before midnight belong to the day on which the session began.
    int64_t day = BeijingDay(now);
    if (!IsWeekday(day))
        day = PrevWeekday(day);
    // Before the day's first minute the previous weekday is still the newest: at 8:00 on a Tuesday
    // an exchange opening at 9:30 gives Monday. Each exchange needs a day session that is not
    // empty, as front() requires an element.
    while (SessionMinutes(e, day).front() > now)
        day = PrevWeekday(day);
    return day;
}

int64_t Market::DealDay(int64_t t)
{
    // Same dating as in SessionMinutes: a deal after midnight belongs to the new calendar day, not
    // to the evening its session began.
    return BeijingDay(t);
}

void Market::MakeHistory(Goods& g, int64_t now)
{
    const Exchange& e = *ExchangeOf(g);
    const int32_t tick = g.tickSize;
    const double tickD = tick;
    // A separate stream derived from the current state. g.rng itself is not advanced, so asking
    // for history does not change the live prices that follow.
    uint64_t rng = g.rng ^ 0x5DEECE66Dull;
    const double sigmaDay = g.stockFlag ? 0.018 : 0.012;

    std::vector<int64_t> days(kDayBars);
    // Filled from the end, so index 0 is the oldest day and the last index the newest, the order
    // in which History counts.
    days[kDayBars - 1] = NewestTradingDay(e, now);
    for (int i = kDayBars - 2; i >= 0; i--)
        days[i] = PrevWeekday(days[i + 1]);

    // Day closes walk back from the live price, so the newest close is today's.
    std::vector<double> closes(kDayBars);
    closes[kDayBars - 1] = g.last;
    for (int i = kDayBars - 1; i > 0; i--)
    {
        double c = closes[i] / std::exp(sigmaDay * Normal(rng));
        // Keeps the walk between 0.3 and 3 times the base price. The daily limit below is applied
        // afterwards and so wins where the two conflict.
        c = std::min(std::max(c, g.basePrice * 0.3), g.basePrice * 3.0);
        // At most 10 % a day (a little less, for the rounding to ticks).
        c = std::min(std::max(c, closes[i] / kDayLimitUp), closes[i] / kDayLimitDown);
        closes[i - 1] = std::max(tickD, c);
    }
    g.day.assign(kDayBars, Bar());
    g.minute15.clear();
    g.minute1.clear();
    g.ticks.clear();
    // Open interest starts from the live figure, but at 1000 or more; stocks do not use it.
    int32_t openInterest = g.stockFlag ? 0 : std::max(1000, g.amount);
    for (int i = 0; i < kDayBars; i++)
    {
        Bar& b = g.day[i];
        b.time = static_cast<int32_t>(days[i] * 86400 - kBeijing);
        // The oldest day has no previous close and takes its own close as reference and open.
        const double reference = i == 0 ? closes[0] : closes[i - 1];
        const double bandLow = reference * kDayLimitDown, bandHigh = reference * kDayLimitUp;
        const double open =
            i == 0 ? closes[0] : std::min(std::max(reference * std::exp(0.3 * sigmaDay * Normal(rng)), bandLow), bandHigh);
        b.open = RoundToTick(open, tick);
        b.close = RoundToTick(closes[i], tick);
        b.high = RoundToTick(
            std::min(std::max(open, closes[i]) * std::exp(std::fabs(Normal(rng)) * sigmaDay * 0.5), bandHigh), tick);
        b.low = RoundToTick(
            std::max(std::min(open, closes[i]) / std::exp(std::fabs(Normal(rng)) * sigmaDay * 0.5), bandLow), tick);
        // Rounding to ticks can leave the high just under the open or close, or the low just
        // above, so both are widened again afterwards.
        b.high = std::max({b.high, b.open, b.close});
        b.low = std::min({b.low, b.open, b.close});
        b.volume = std::max(1, static_cast<int32_t>(g.avgMinuteVolume * 240.0 * std::exp(0.3 * Normal(rng))));
        if (g.stockFlag)
        {
            b.amount = StockAmount(b.volume, b.close, g.decimals);
        }
        else
        {
            // Carried from day to day as a level, moved by up to a twentieth of the volume and
            // kept at 100 or more.
            openInterest = std::max(100, openInterest + Range(rng, -b.volume / 20, b.volume / 20));
            b.amount = openInterest;
        }
        b.third = b.volume / 7 + 1;
    }

    // Intraday bars of the last days: a bridge from the day's open to its close.
    for (int i = kDayBars - kMinute15Days; i < kDayBars; i++)
    {
        Bar& dayBar = g.day[i];
        std::vector<int64_t> minutes = SessionMinutes(e, days[i]);
        const bool newest = i == kDayBars - 1;
        if (newest)
        {
            // Minutes that have begun; a tick never lies in the future.
            while (!minutes.empty() && minutes.back() >= now)
                minutes.pop_back();
        }
        // Happens when the time is exactly the first minute of the newest day. Its day bar then
        // keeps the generated figures, and no intraday bars or ticks are made for it.
        if (minutes.empty())
            continue;
        const bool withMinutes = i >= kDayBars - kMinute1Days;
        const size_t step = withMinutes ? 1 : 15;
        // Rounded up so that a short remainder still gets a bar: 1439 minutes in steps of 15 make
        // 96 bars.
        const size_t n = (minutes.size() + step - 1) / step;
        std::vector<double> path(n + 1);
        path[0] = dayBar.open;
        // Spreads the daily deviation over 240 minutes, where variances add up: a 15-minute step
        // gets a quarter of the daily figure, since 240 / 15 = 16.
        const double sigmaStep = sigmaDay / std::sqrt(240.0 / step);
        for (size_t k = 1; k <= n; k++)
            path[k] = path[k - 1] * std::exp(sigmaStep * Normal(rng));
        // Bend the walk so that it ends at the close.
        const double end = dayBar.close;
        // Distance by which the free walk misses the close. Each point gives up its share k / n of
        // it: a miss of 5 lowers the midpoint by 2.5, while the open stays where it is.
        const double drift = path[n] - end;
        // Days are handled oldest first, so the previous bar already has the close that its own
        // intraday bars ended on.
        const double reference = i > 0 ? g.day[i - 1].close : dayBar.open;
        const double bandLow = reference * kDayLimitDown, bandHigh = reference * kDayLimitUp;
        for (size_t k = 1; k <= n; k++)
            path[k] = std::min(std::max(std::max(tickD, path[k] - drift * static_cast<double>(k) / n), bandLow),
                               k == n ? std::max(bandHigh, end) : bandHigh);
        std::vector<Bar> bars;
        int32_t high = dayBar.open, low = dayBar.open;
        int32_t volume = 0, amount = 0;
        for (size_t k = 0; k < n; k++)
        {
            Bar b;
            // Bars are cut from the list of trading minutes, so a pause between sessions leaves no
            // empty bars.
            b.time = static_cast<int32_t>(minutes[k * step]);
            b.open = RoundToTick(path[k], tick);
            b.close = RoundToTick(path[k + 1], tick);
            const double wiggle = std::fabs(Normal(rng)) * sigmaStep * 0.5;
            b.high = std::max(
                {RoundToTick(std::min(std::max(path[k], path[k + 1]) * (1.0 + wiggle), bandHigh), tick), b.open, b.close});
            b.low = std::min(
                {RoundToTick(std::max(std::min(path[k], path[k + 1]) * (1.0 - wiggle), bandLow), tick), b.open, b.close});
            b.volume = std::max(
                1, static_cast<int32_t>(g.avgMinuteVolume * static_cast<double>(step) * std::exp(0.4 * Normal(rng))));
            if (g.stockFlag)
            {
                b.amount = StockAmount(b.volume, b.close, g.decimals);
                amount = Fit32(static_cast<double>(amount) + b.amount);
            }
            else
            {
                // Open interest is a level: the bars vary around the day's figure, and the day
                // keeps that of its last bar. Stock turnover is summed instead.
                b.amount = std::max(100, dayBar.amount + Range(rng, -b.volume, b.volume));
                amount = b.amount;
            }
            b.third = b.volume / 7 + 1;
            high = std::max(high, b.high);
            low = std::min(low, b.low);
            volume += b.volume;
            bars.push_back(b);
        }
        // The day bar is rewritten from its intraday bars so that the periods agree. The range is
        // only widened, and for the newest day the volume covers just the minutes that have begun.
        dayBar.high = std::max(dayBar.high, high);
        dayBar.low = std::min(dayBar.low, low);
        dayBar.close = bars.back().close;
        dayBar.volume = volume;
        dayBar.amount = amount;
        dayBar.third = volume / 7 + 1;
        if (!withMinutes)
        {
            g.minute15.insert(g.minute15.end(), bars.begin(), bars.end());
            continue;
        }
        g.minute1.insert(g.minute1.end(), bars.begin(), bars.end());
        // Merges each run of 15 one-minute bars: first open, last close, extreme prices and summed
        // volume. The last group may be shorter.
        for (size_t k = 0; k < bars.size(); k += 15)
        {
            Bar b = bars[k];
            for (size_t j = k + 1; j < bars.size() && j < k + 15; j++)
            {
                b.high = std::max(b.high, bars[j].high);
                b.low = std::min(b.low, bars[j].low);
                b.close = bars[j].close;
                b.volume += bars[j].volume;
                b.amount = g.stockFlag ? Fit32(static_cast<double>(b.amount) + bars[j].amount) : bars[j].amount;
                b.third += bars[j].third;
            }
            g.minute15.push_back(b);
        }
        if (newest)
        {
            // Ticks of the newest day: a few per minute, ending at the minute's close.
            int32_t cumVolume = 0, cumAmount = 0, cumThird = 0;
            for (const Bar& b : bars)
            {
                const int count = Range(rng, 2, 5);
                // Distinct seconds, so that tick times rise strictly.
                std::vector<int> seconds;
                // Draws again on a repeated second. It ends quickly, since at most five different
                // values out of 60 are needed.
                while (static_cast<int>(seconds.size()) < count)
                {
                    const int second = Range(rng, 0, 59);
                    if (std::find(seconds.begin(), seconds.end(), second) == seconds.end())
                        seconds.push_back(second);
                }
                std::sort(seconds.begin(), seconds.end());
                for (int c = 0; c < count; c++)
                {
                    Tick t;
                    t.time = b.time + seconds[c];
                    t.price = c == count - 1 ? b.close : RoundToTick(b.low + Uniform(rng) * (b.high - b.low), tick);
                    // Rounding to the tick must not push a deal outside the range of its minute
                    // bar.
                    t.price = std::min(std::max(t.price, b.low), b.high);
                    // Integer division drops the remainder, so tick totals can stay below the
                    // bar's volume: 10 over 3 ticks counts 3 each, or 9.
                    cumVolume += std::max(1, b.volume / count);
                    cumAmount = g.stockFlag ? Fit32(static_cast<double>(cumAmount) + std::max(1, b.amount / count))
                                            : b.amount;
                    cumThird += 1;
                    t.settle = g.stockFlag ? 0 : b.close;
                    t.volume = cumVolume;
                    t.amount = cumAmount;
                    t.third = cumThird;
                    t.askTotal = g.stockFlag ? cumVolume / 3 : 0;
                    t.bidTotal = g.stockFlag ? cumVolume / 3 : 0;
                    t.flags = (Next(rng) & 1) ? 2 : 0;
                    g.ticks.push_back(t);
                }
            }
            // Cuts from the front to keep the newest ticks; the first one left then starts with
            // totals well above zero.
            if (g.ticks.size() > kMaxTicks)
                g.ticks.erase(g.ticks.begin(), g.ticks.end() - static_cast<long>(kMaxTicks));
        }
    }
    g.historyReady = true;
}

void Market::History(Goods& g, int period, int32_t position, uint16_t count, int64_t now, uint16_t& outCount,
                     Bytes& records)
{
    // Both outputs are cleared first, so each early return below is an empty answer and not stale
    // data.
    outCount = 0;
    records.clear();
    if (!g.historyReady)
        MakeHistory(g, now);
    // Called for its effect, not its result: ServedBar reads the events stored in the goods and
    // does not create them.
    PowerEventsOf(g, now);
    const std::vector<Bar>* bars = nullptr;
    size_t total = 0;
    if (period == 0)
        total = g.ticks.size();
    else if (period == 1)
        bars = &g.minute1;
    else if (period == 15)
        bars = &g.minute15;
    else if (period == 1440)
        bars = &g.day;
    else
        return;
    if (bars != nullptr)
        total = bars->size();
    // Positions count back from the end, with -1 as the newest entry; zero or more asks for
    // something later than that and gives nothing.
    if (position >= 0 || count == 0 || total == 0)
        return;
    const int64_t newest = static_cast<int64_t>(total) + position;
    if (newest < 0)
        return;
    // The count runs backwards from the newest entry wanted. Of 600 bars, position -1 and count
    // 100 give 500 to 599; position -595 and count 10 stop at the start and give the 6 bars 0 to
    // 5.
    const int64_t oldest = std::max<int64_t>(0, newest - count + 1);
    Writer w(records);
    for (int64_t k = oldest; k <= newest; k++)
    {
        if (bars != nullptr)
        {
            const Bar b = ServedBar(g, (*bars)[static_cast<size_t>(k)]);
            w.I32(b.time);
            w.I32(b.open);
            w.I32(b.high);
            w.I32(b.low);
            w.I32(b.close);
            w.I32(b.volume);
            w.I32(b.amount);
            w.I32(b.third);
            // Stand where a tick has its flags and skip bytes, so bars and ticks both take 36
            // bytes.
            w.U8(0);
            w.U8(0);
        }
        else
        {
            const Tick& t = g.ticks[static_cast<size_t>(k)];
            w.I32(t.time);
            w.I32(t.price);
            w.I32(t.settle);
            w.I32(t.volume);
            w.I32(t.amount);
            w.I32(t.third);
            w.I32(t.askTotal);
            w.I32(t.bidTotal);
            w.U8(t.flags);
            w.U8(t.skip);
        }
        w.U16(0);
    }
    outCount = static_cast<uint16_t>(newest - oldest + 1);
}

Bytes Market::PeriodStat(Goods& g, int32_t from, int32_t to, int64_t now)
{
    if (!g.historyReady)
        MakeHistory(g, now);
    PowerEventsOf(g, now);
    int32_t open = 0, high = 0, low = 0, reference = 0, last = 0;
    int64_t volume = 0, amount = 0, third = 0;
    bool any = false;
    for (size_t i = 0; i < g.day.size(); i++)
    {
        // Both ends are included and compared with the bar's time, which is Beijing midnight of
        // its day.
        if (g.day[i].time < from || g.day[i].time > to)
            continue;
        const Bar b = ServedBar(g, g.day[i]);
        if (!any)
        {
            open = b.open;
            high = b.high;
            low = b.low;
            // Close of the day before the range, so that a change over the period includes its
            // first day. The oldest bar has none before it and uses its own open.
            reference = i > 0 ? ServedBar(g, g.day[i - 1]).close : b.open;
            any = true;
        }
        high = std::max(high, b.high);
        low = std::min(low, b.low);
        last = b.close;
        volume += b.volume;
        // Turnover adds up over the days, while open interest keeps the value of the last one.
        amount = g.stockFlag ? amount + b.amount : b.amount;
        third += b.third;
    }
    Bytes out;
    Writer w(out);
    // The record the terminal reads: the reference price at 4 and, at 76 and 77, the
    // price unit and decimals that its prices are written with.
    w.U16(g.id);
    w.Zeros(2);
    w.I32(reference);
    w.I32(open);
    w.I32(high);
    w.I32(low);
    w.I32(reference);
    w.I32(g.stockFlag ? 0 : reference);
    w.I32(0);
    w.I32(last);
    // The sums are 64 bits wide and are cut to the field's limit here, because a long period can
    // exceed it.
    w.I32(static_cast<int32_t>(std::min<int64_t>(volume, INT32_MAX)));
    w.U32(static_cast<uint32_t>(std::min<int64_t>(amount, UINT32_MAX)));
    const int32_t outer = static_cast<int32_t>(std::min<int64_t>(volume / 2, INT32_MAX));
    w.I32(outer);
    w.I32(static_cast<int32_t>(std::min<int64_t>(volume - outer, INT32_MAX)));
    w.I32(static_cast<int32_t>(std::min<int64_t>(third, INT32_MAX)));
    w.I32(0);
    w.U32(g.circulation);
    w.U32(g.shares);
    w.I32(g.earnings);
    w.I32(g.netAssets);
    w.U8(g.priceUnit);
    w.U8(g.decimals);
    w.Zeros(2);
    return out;
}

// ---- Ex-rights events ------------------------------------------------------------------------------

const std::vector<PowerEvent>& Market::PowerEventsOf(Goods& g, int64_t now)
{
    // Tests a flag and not the list, since an empty list is a valid result for goods without
    // events.
    if (!g.powerEventsSet)
        MakePowerEvents(g, now);
    return g.powerEvents;
}

void Market::SetPowerEvents(Goods& g, const std::vector<PowerEvent>& events)
{
    // Replaces whatever was there. Setting the flag as well keeps MakePowerEvents from being run
    // over the given events later.
    g.powerEvents = events;
    g.powerEventsSet = true;
}

void Market::MakePowerEvents(Goods& g, int64_t now)
{
    g.powerEventsSet = true;
    g.powerEvents.clear();
    if (!g.stockFlag)
        return;
    if (!g.historyReady)
        MakeHistory(g, now);
    // Dated on day bars older than the intraday bars (those stay undivided).
    const int last = static_cast<int>(g.day.size()) - kMinute15Days - 5;
    if (last < 60)
        return;
    uint64_t rng = g.rng ^ 0x9E3779B97F4A7C15ull;
    const int third = (last - 40) / 3;
    auto dayIn = [&](int part) { return g.day[static_cast<size_t>(40 + part * third + Range(rng, 0, third - 1))]; };
    const double unit = Pow10(g.decimals);

    static const float kBonus[] = {2.0f, 3.0f, 5.0f, 10.0f};
    PowerEvent bonus;
    bonus.date = dayIn(0).time;
    // A bonus with no cash or rights is the one form that ServedBar divides by; the two events
    // below carry a cash part and leave the bars alone.
    bonus.bonus = kBonus[Range(rng, 0, 3)];
    PowerEvent cash;
    cash.date = dayIn(1).time;
    cash.cash = static_cast<float>(Range(rng, 5, 30) / 10.0);
    cash.bonus = 2.0f;
    // dayIn returns a copy, and binding it to a const reference keeps that copy alive to the end
    // of the function.
    const Bar& rightsDay = dayIn(2);
    PowerEvent rights;
    rights.date = rightsDay.time;
    rights.cash = 1.0f;
    rights.rights = 3.0f;
    // 70 % of the scaled close, cut to a whole unit and converted to a plain price: 1234 with two
    // decimals gives 863 and then 8.63.
    rights.rightsPrice = static_cast<float>(std::floor(rightsDay.close * 0.7) / unit);
    g.powerEvents = {bonus, cash, rights};
}

Bar Market::ServedBar(const Goods& g, const Bar& bar) const
{
    double divisor = 1.0;
    // The event's own day is included, and several events multiply. A bonus of 5 gives a divisor
    // of 10 / 15, so an earlier close of 1000 is served as 1500.
    for (const PowerEvent& e : g.powerEvents)
        if (e.cash == 0.0f && e.rights == 0.0f && e.bonus > 0.0f && bar.time <= e.date)
            divisor *= 10.0 / (10.0 + e.bonus);
    // The exact comparison works because the value is untouched unless an event applied.
    if (divisor == 1.0)
        return bar;
    // The stored bar stays as generated, so serving it again, or after SetPowerEvents, does not
    // adjust it twice.
    Bar b = bar;
    auto price = [&](int32_t x) { return Fit32(std::llround(x / divisor)); };
    b.open = price(bar.open);
    b.high = price(bar.high);
    b.low = price(bar.low);
    b.close = price(bar.close);
    b.volume = Fit32(bar.volume / divisor);
    b.amount = g.stockFlag ? Fit32(bar.amount / divisor) : bar.amount;
    return b;
}
} // namespace infosim
