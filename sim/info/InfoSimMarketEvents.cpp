// Goods joining and leaving the simulated market, and the market clear and
// close records, with their own encoder of the pushed records.
#include "InfoSimMarket.h"

namespace infosim
{
namespace
{
const uint8_t kQuoteClass = 10;
const uint8_t kGoodsAdded = 37;
const uint8_t kGoodsRemoved = 38;

// u16 end offset, class 10, u16 goods id; the caller appends the records.
Bytes QuoteRecords(uint16_t goodsId)
{
    // The end offset is not known yet, so a zero holds its two bytes until Finish fills them in.
    Bytes body;
    Writer w(body);
    w.U16(0);
    w.U8(kQuoteClass);
    w.U16(goodsId);
    return body;
}

// Must run after the last record is appended: it writes the size of the whole body, the two offset
// bytes included, low byte first. A goods-removed body is 2 + 1 + 2 + 1 + 2 = 8 bytes, so it
// starts 08 00.
Bytes Finish(Bytes& body)
{
    body[0] = static_cast<uint8_t>(body.size());
    body[1] = static_cast<uint8_t>(body.size() >> 8);
    return MakePacket(kQuoteClass, 0, body);
}
}

// Each field is masked to its width so that a large value cannot spill into its neighbour. Stock
// flag 1, exchange 2, kind 1 and category 0 give 0x82080004.
uint32_t Market::AttributeWord(const Goods& g)
{
    uint32_t word = 0;
    word |= static_cast<uint32_t>(g.stockFlag & 0x1u) << 31;
    word |= static_cast<uint32_t>(g.exchange & 0x7Fu) << 24;
    word |= static_cast<uint32_t>(g.kind & 0x1Fu) << 19;
    // The cast to 16 bits comes first so that a negative category is not sign-extended.
    word |= static_cast<uint32_t>(static_cast<uint16_t>(g.category) & 0x1FFFu) << 6;
    word |= 4u; // denominator 10: decimal prices
    return word;
}

uint16_t Market::AddGoods(uint8_t exchange, const std::string& code, const std::string& name, uint8_t kind,
                          int32_t basePrice)
{
    const Exchange* e = nullptr;
    for (const Exchange& x : m_exchanges)
    {
        if (x.code == exchange)
            e = &x;
    }
    if (e == nullptr || m_goods.size() >= 0xFFFE || basePrice <= 0)
        return 0;
    Goods g;
    // Ids follow the vector's size, which works because RemoveGoods only sets a flag and keeps the
    // entry. The highest id given is 0xFFFE.
    g.id = static_cast<uint16_t>(m_goods.size() + 1);
    g.code = code;
    g.name = name;
    g.exchange = exchange;
    g.stockFlag = e->futures ? 0 : 1;
    g.kind = kind;
    g.decimals = 2;
    g.tickSize = 1;
    g.basePrice = basePrice;
    g.rng = 0x9E3779B97F4A7C15ull * g.id + 0x5DEECE66Dull;
    InitQuote(g);
    // May move the vector's storage, so Goods pointers and references taken earlier must not be
    // used afterwards.
    m_goods.push_back(g);
    return g.id;
}

bool Market::RemoveGoods(uint16_t id)
{
    Goods* g = Find(id);
    if (g == nullptr)
        return false;
    g->removed = true;
    return true;
}

Bytes Market::GoodsAddedPacket(const Goods& g)
{
    Bytes body = QuoteRecords(g.id);
    Writer w(body);
    w.U8(kGoodsAdded);
    w.U32(AttributeWord(g));
    body.insert(body.end(), g.name.begin(), g.name.end());
    w.U8(0);
    body.insert(body.end(), g.code.begin(), g.code.end());
    w.U8(0);
    return Finish(body);
}

Bytes Market::GoodsRemovedPacket(uint16_t id)
{
    Bytes body = QuoteRecords(id);
    Writer w(body);
    w.U8(kGoodsRemoved);
    w.U16(id);
    return Finish(body);
}

Bytes Market::MarketEventPacket(uint8_t type, const std::vector<uint8_t>& exchanges)
{
    Bytes body = QuoteRecords(0);
    Writer w(body);
    w.U8(type);
    uint8_t mask[8] = {};
    for (uint8_t code : exchanges)
    {
        // Codes from 64 up have no bit and are left out. Code 10 sets bit 2 of byte 1, the value
        // 0x04.
        if (code < 64)
            mask[code / 8] = static_cast<uint8_t>(mask[code / 8] | (1u << (code % 8)));
    }
    for (uint8_t byte : mask)
        w.U8(byte);
    return Finish(body);
}
}
