/*
 * Merges live trades of a goods into its stored bars and ticks, and makes trades at chosen times.
 * RecordLiveTrade turns the quote's running totals into differences and hands them to Extend for
 * the 1- and 15-minute bars, while the day bar takes the totals themselves. The prev fields of
 * Goods must still hold the totals from before the trade when it runs.
 */
#include "InfoSimHistory.h"

#include <algorithm>

namespace infosim
{
namespace
{
constexpr int64_t kBeijing = 8 * 3600;

int64_t FloorTo(int64_t t, int64_t step)
{
    // Division truncates toward zero, so a negative time between steps needs one step more: t =
    // -1, step = 60 gives q = 0, then -1, and the result is -60.
    int64_t q = t / step;
    if (t % step != 0 && t < 0)
        q--;
    return q * step;
}

// The start of the time's bar of `minutes` minutes, Beijing clock.
int32_t BarStart(int64_t t, int minutes)
{
    // For t = 1000 and 15 minutes, 29800 is floored to 29700, and less 28800 that is 900.
    return static_cast<int32_t>(FloorTo(t + kBeijing, 60 * minutes) - kBeijing);
}

// Extends the newest bar when the trade lies in it, else opens a new bar.
void Extend(std::vector<Bar>& bars, int32_t start, const Goods& g, int32_t volume, int32_t amount, int32_t third)
{
    if (!bars.empty() && bars.back().time > start)
        return;
    if (bars.empty() || bars.back().time < start)
    {
        Bar b;
        b.time = start;
        b.open = b.high = b.low = b.close = g.last;
        b.volume = volume;
        // For stock goods the bar's amount sums the trades' differences; for others it is the
        // quote's latest amount, here and when merging.
        b.amount = g.stockFlag ? amount : g.amount;
        b.third = third;
        bars.push_back(b);
        return;
    }
    Bar& b = bars.back();
    b.high = std::max(b.high, g.last);
    b.low = std::min(b.low, g.last);
    b.close = g.last;
    b.volume += volume;
    b.amount = g.stockFlag ? b.amount + amount : g.amount;
    b.third += third;
}
}

void RecordLiveTrade(Market& market, Goods& g)
{
    if (!g.historyReady)
        return;
    const Exchange* e = market.ExchangeOf(g);
    if (e == nullptr)
        return;
    const int64_t t = g.tickTime;
    // A total that fell below its previous value counts as 0, so a bar's sums do not shrink.
    const int32_t volume = std::max(0, g.volume - g.prevVolume);
    const int32_t amount = std::max(0, g.amount - g.prevAmount);
    const int32_t third = std::max(0, g.third - g.prevThird);
    Extend(g.minute1, BarStart(t, 1), g, volume, amount, third);
    Extend(g.minute15, BarStart(t, 15), g, volume, amount, third);
    // The day bar of the deal's calendar day carries the day's figures of the quote.
    const int32_t dayStart = static_cast<int32_t>(Market::DealDay(t) * 86400 - kBeijing);
    if (g.day.empty() || g.day.back().time < dayStart)
    {
        Bar b;
        b.time = dayStart;
        g.day.push_back(b);
    }
    if (g.day.back().time == dayStart)
    {
        Bar& b = g.day.back();
        b.open = g.open > 0 ? g.open : g.last;
        b.high = std::max(g.high, g.last);
        // A low of 0 would win the minimum, so the last price stands in for it.
        b.low = g.low > 0 ? std::min(g.low, g.last) : g.last;
        b.close = g.last;
        b.volume = g.volume;
        b.amount = g.amount;
        b.third = g.third;
    }
    Tick tick;
    tick.time = static_cast<int32_t>(t);
    tick.price = g.last;
    tick.settle = g.settle;
    tick.volume = g.volume;
    tick.amount = g.amount;
    tick.third = g.third;
    tick.askTotal = g.stockFlag ? g.volume / 3 : 0;
    tick.bidTotal = g.stockFlag ? g.volume / 3 : 0;
    tick.flags = g.tickFlags;
    tick.skip = g.tickSkip;
    // Ticks drawn for the current minute may lie past the trade: the trade replaces them.
    while (!g.ticks.empty() && g.ticks.back().time > tick.time)
        g.ticks.pop_back();
    g.ticks.push_back(tick);
}

std::vector<Bytes> TradePackets(Market& market, Goods& g, int64_t now, long count, long seconds)
{
    std::vector<Bytes> packets;
    // With now = 100, tickTime = 130 and seconds = 60 the trades fall at 190, 250 and so on.
    int64_t t = std::max<int64_t>(now, g.tickTime);
    for (long k = 0; k < count; k++)
    {
        t += seconds;
        int records = 0;
        packets.push_back(market.UpdatePacket(g, t, records));
    }
    return packets;
}
}
