/*
 * Converts the numbers inside the link's packed records between host and network byte order, in
 * place. ToNetwork and ToHost both hand the record to its VisitNumbers overload, which passes the
 * address and width of each listed field to SwapByteOrder. Nothing in a record tells which order
 * it is in, so the caller must convert it exactly once on each way. A separate function reads the
 * two-byte state code.
 */
#include "TradeRecords.h"

#include <algorithm>
#include <iterator>

namespace
{
// On a big-endian machine the unconditional swap would spoil numbers already in network order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the machine is little-endian");

// Network order is big-endian: to network order and back is the same swap.
// Records are packed, so a field is reached through its bytes, never by an
// unaligned pointer.
struct SwapByteOrder
{
    // Reverses each element on its own, so array elements keep their places: the words 0x1234,
    // 0x5678 lie as 34 12 78 56 and become 12 34 56 78.
    void operator()(void* pField, size_t nWidth, size_t nCount = 1) const
    {
        BYTE* pb = static_cast<BYTE*>(pField);
        for (size_t i = 0; i < nCount; i++, pb += nWidth)
            std::reverse(pb, pb + nWidth);
    }
};

// The field lists: every number of a record that travels in network order.
#define TRADE_NUMBER(field)  visit(&r.field, sizeof(r.field))
#define TRADE_NUMBERS(field) visit(r.field, sizeof(r.field[0]), std::size(r.field))

// A field left out of a list keeps the sender's order, so a received volume of 1 would read as
// 16777216; a field listed twice is swapped back.
template <class Visit>
void VisitNumbers(TradeOrder& r, Visit visit)
{
    TRADE_NUMBER(m_dwVolume);
    TRADE_NUMBER(m_dwOrderNo);
    TRADE_NUMBER(m_dwCheckValue);
    TRADE_NUMBER(m_dwVolume2);
}

template <class Visit>
void VisitNumbers(TradeOrderItem& r, Visit visit)
{
    TRADE_NUMBER(m_dwOrderNo);
    TRADE_NUMBER(m_dwVolume);
    TRADE_NUMBER(m_dwRemaining);
    TRADE_NUMBER(m_dwTraded);
}

template <class Visit>
void VisitNumbers(TradeDealReport& r, Visit visit)
{
    TRADE_NUMBER(m_dwOrderVolume);
    TRADE_NUMBER(m_dwOrderNo);
    TRADE_NUMBER(m_dwDealVolume);
    TRADE_NUMBER(m_dwUnread84);
}

template <class Visit>
void VisitNumbers(TradeDealItem& r, Visit visit)
{
    TRADE_NUMBER(m_dwBought);
    TRADE_NUMBER(m_dwSold);
    TRADE_NUMBER(m_dwUnread60);
    TRADE_NUMBER(m_dwUnread64);
    TRADE_NUMBER(m_dwOrderNo);
}

template <class Visit>
void VisitNumbers(TradeContract& r, Visit visit)
{
    TRADE_NUMBER(m_wLotsPerHand);
    TRADE_NUMBERS(m_wUnread66);
    TRADE_NUMBER(m_nMinLots);
    TRADE_NUMBER(m_nMaxLots);
    TRADE_NUMBER(m_wUnread74);
}

template <class Visit>
void VisitNumbers(TradeQuote& r, Visit visit)
{
    TRADE_NUMBER(m_wUnread0);
    TRADE_NUMBER(m_wUnread10);
    TRADE_NUMBER(m_wUnread14);
    TRADE_NUMBERS(m_dwValues);
}

template <class Visit>
void VisitNumbers(TradeClosableInfo& r, Visit visit)
{
    TRADE_NUMBER(m_wClosable);
    TRADE_NUMBER(m_wClosableToday);
}

template <class Visit>
void VisitNumbers(TradeExchange& r, Visit visit)
{
    TRADE_NUMBER(m_wUnread2);
    TRADE_NUMBER(m_wUnread4);
}

template <class Visit>
void VisitNumbers(TradePositionItem& r, Visit visit)
{
    TRADE_NUMBER(m_wUnread22);
    TRADE_NUMBER(m_wUnread24);
}

template <class Visit>
void VisitNumbers(TradeLoginReply& r, Visit visit)
{
    TRADE_NUMBER(m_dwUnread156);
}

template <class Visit>
void VisitNumbers(BatchGroupMember& r, Visit visit)
{
    TRADE_NUMBER(m_wPriority);
    TRADE_NUMBER(m_wLots);
    TRADE_NUMBER(m_wGroup);
}

// An answering side has to convert before it counts: 5 in m_wCounterB arrives as 00 05, which
// reads as 1280 until swapped.
template <class Visit>
void VisitNumbers(TradePing& r, Visit visit)
{
    TRADE_NUMBER(m_dwSequence);
    TRADE_NUMBER(m_dwZero24);
    TRADE_NUMBER(m_dwTime);
    TRADE_NUMBER(m_dwAnswerTime);
    TRADE_NUMBER(m_wCounterA);
    TRADE_NUMBER(m_wCounterB);
}

#undef TRADE_NUMBER
#undef TRADE_NUMBERS
}

template <class Record>
void TradeNumbers<Record>::ToNetwork()
{
    // The downcast holds because each record derives from TradeNumbers of itself.
    VisitNumbers(static_cast<Record&>(*this), SwapByteOrder());
}

template <class Record>
void TradeNumbers<Record>::ToHost()
{
    VisitNumbers(static_cast<Record&>(*this), SwapByteOrder());
}

// The member bodies are visible only in this source, so a new record type needs its own line here
// or its callers fail to link.
template struct TradeNumbers<TradeOrder>;
template struct TradeNumbers<TradeOrderItem>;
template struct TradeNumbers<TradeDealReport>;
template struct TradeNumbers<TradeDealItem>;
template struct TradeNumbers<TradeContract>;
template struct TradeNumbers<TradeQuote>;
template struct TradeNumbers<TradeClosableInfo>;
template struct TradeNumbers<TradeExchange>;
template struct TradeNumbers<TradePositionItem>;
template struct TradeNumbers<TradeLoginReply>;
template struct TradeNumbers<BatchGroupMember>;
template struct TradeNumbers<TradePing>;

WORD Gf_ReadTradeStateCode(const BYTE* pBody, int nBodyLength)
{
    if (pBody == nullptr || nBodyLength < TRADE_STATE_CODE_SIZE)
        return 0;
    // Built by value, the result is already in host order: bytes 01 02 give 258. Bytes after the
    // second are ignored.
    return static_cast<WORD>((pBody[0] << 8) | pBody[1]);
}
