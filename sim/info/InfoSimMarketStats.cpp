// The market statistics of a statistics code (41 to 48, one exchange of the
// simulated market each, in the market's order): nine ranking lists of six
// 16-byte records, 864 bytes, with their own encoder.
//
// Lists (byte offset / 96) and the statistic kind each uses:
//   0 rise today (1), 1 fall today (2), 2 amplitude today (3): per cent of the
//     previous close, a magnitude with its direction;
//   3 five-move rise (4), 4 five-move fall (7): per cent change against the
//     price five moves ago, signed;
//   5 volume ratio (5): today's volume against 240 average minutes, plain;
//   6 best order ratio (6), 7 worst order ratio (9): per cent of the bid and ask
//     volumes of the five levels, a magnitude with its direction;
//   8 amount (8): today's amount in ten thousands, plain.
// Every value is scaled by the goods' decimals; ties keep the goods id order.
#include "InfoSimMarket.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace infosim
{
namespace
{
constexpr size_t kListRecords = 6;
constexpr size_t kRecordSize = 16;

int64_t Scale(int decimals)
{
    int64_t s = 1;
    for (int i = 0; i < decimals; i++)
        s *= 10;
    return s;
}

int32_t Clamp(int64_t v)
{
    return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

uint8_t Direction(int64_t v)
{
    return v < 0 ? 0 : (v > 0 ? 1 : 2);
}

struct Entry
{
    const Goods* goods = nullptr;
    int64_t value = 0; // signed, scaled
};

void PutRecord(Writer& w, const Goods& g, uint16_t kind, int64_t value, bool magnitude)
{
    w.U16(g.id);
    w.U16(kind);
    w.I32(g.last);
    w.I32(Clamp(magnitude ? std::llabs(value) : value));
    w.U8(Direction(static_cast<int64_t>(g.last) - g.prevClose));
    w.U8(Direction(value));
    w.U8(g.priceUnit);
    w.U8(g.decimals);
}
} // namespace

const Exchange* Market::StatsExchange(uint8_t code) const
{
    if (code < kFirstStatsCode || code > kLastStatsCode ||
        static_cast<size_t>(code - kFirstStatsCode) >= m_exchanges.size())
        return nullptr;
    return &m_exchanges[code - kFirstStatsCode];
}

Bytes Market::StatsBlock(uint8_t code) const
{
    Bytes block;
    block.reserve(kStatsBlockSize);
    Writer w(block);
    const Exchange* exchange = StatsExchange(code);
    std::vector<const Goods*> goods;
    if (exchange != nullptr)
    {
        for (const Goods& g : m_goods)
        {
            if (!g.removed && g.exchange == exchange->code && !IsIndex(g) && g.prevClose > 0)
                goods.push_back(&g);
        }
    }
    struct List
    {
        uint16_t kind;
        bool magnitude;
        bool descending; // largest first
        std::function<bool(const Goods&, int64_t&)> value;
    };
    auto percentOf = [](int64_t part, int64_t whole, const Goods& g) { return part * 100 * Scale(g.decimals) / whole; };
    // The change since the close before, in percent.
    auto dayChange = [&](const Goods& g) { return percentOf(int64_t(g.last) - g.prevClose, g.prevClose, g); };
    // The change over the last five minutes (since the open before that); false without a base.
    auto fiveMinuteChange = [&](const Goods& g, int64_t& v)
    {
        const int64_t before = g.lastPrices[4] > 0 ? g.lastPrices[4] : g.open;
        if (before <= 0)
            return false;
        v = percentOf(int64_t(g.last) - before, before, g);
        return true;
    };
    // Bid less ask volume of the five best levels over their sum; false for an empty book.
    auto bookImbalance = [&](const Goods& g, int64_t& v)
    {
        int64_t bid = 0, ask = 0;
        for (int i = 0; i < 5; i++)
        {
            bid += g.bidVolume[i];
            ask += g.askVolume[i];
        }
        if (bid + ask <= 0)
            return false;
        v = percentOf(bid - ask, bid + ask, g);
        return true;
    };
    const List lists[9] = {
        {1, true, true,
         [&](const Goods& g, int64_t& v)
         {
             v = dayChange(g);
             return v > 0;
         }},
        {2, true, false,
         [&](const Goods& g, int64_t& v)
         {
             v = dayChange(g);
             return v < 0;
         }},
        {3, true, true,
         [&](const Goods& g, int64_t& v)
         {
             v = percentOf(int64_t(g.high) - g.low, g.prevClose, g);
             return true;
         }},
        {4, false, true, [&](const Goods& g, int64_t& v) { return fiveMinuteChange(g, v) && v > 0; }},
        {7, false, false, [&](const Goods& g, int64_t& v) { return fiveMinuteChange(g, v) && v < 0; }},
        {5, false, true,
         [&](const Goods& g, int64_t& v)
         {
             if (g.avgMinuteVolume <= 0)
                 return false;
             v = int64_t(g.volume) * Scale(g.decimals) / (int64_t(g.avgMinuteVolume) * 240);
             return true;
         }},
        {6, true, true, bookImbalance},
        {9, true, false, bookImbalance},
        {8, false, true,
         [&](const Goods& g, int64_t& v)
         {
             v = int64_t(g.amount) / 10000 * Scale(g.decimals);
             return g.amount > 0;
         }},
    };
    for (const List& list : lists)
    {
        std::vector<Entry> entries;
        for (const Goods* g : goods)
        {
            Entry e;
            e.goods = g;
            if (list.value(*g, e.value))
                entries.push_back(e);
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const Entry& a, const Entry& b)
                         { return list.descending ? a.value > b.value : a.value < b.value; });
        for (size_t i = 0; i < kListRecords; i++)
        {
            if (i < entries.size())
                PutRecord(w, *entries[i].goods, list.kind, entries[i].value, list.magnitude);
            else
                w.Zeros(kRecordSize);
        }
    }
    return block;
}

Bytes Market::StatsPacket(uint8_t code, const Bytes& block)
{
    // u16 end offset, class 10, goods id 0, the record type (the code), the block.
    Bytes body;
    Writer w(body);
    w.U16(0);
    w.U8(10);
    w.U16(0);
    w.U8(code);
    w.Raw(block.data(), block.size());
    body[0] = static_cast<uint8_t>(body.size());
    body[1] = static_cast<uint8_t>(body.size() >> 8);
    return MakePacket(10, 0, body);
}
}
