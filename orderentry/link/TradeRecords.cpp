#include "TradeRecords.h"

namespace
{
// Records are packed: the numbers are reached through byte copies, never by
// an unaligned pointer.
inline void SwapWord(void* p)
{
    BYTE* pb = static_cast<BYTE*>(p);
    const BYTE by = pb[0];
    pb[0] = pb[1];
    pb[1] = by;
}

inline void SwapDword(void* p)
{
    DWORD v;
    memcpy(&v, p, sizeof(v));
    v = __builtin_bswap32(v);
    memcpy(p, &v, sizeof(v));
}
}

// The machine is little-endian: to network order and back is the same swap.

void TradeOrder::ToNetwork()
{
    SwapDword(&m_dwVolume);
    SwapDword(&m_dwOrderNo);
    SwapDword(&m_dwCheckValue);
    SwapDword(&m_dwVolume2);
}

void TradeOrder::ToHost()
{
    ToNetwork();
}

void TradeOrderItem::ToNetwork()
{
    SwapDword(&m_dwOrderNo);
    SwapDword(&m_dwVolume);
    SwapDword(&m_dwRemaining);
}

void TradeOrderItem::ToHost()
{
    ToNetwork();
}

void TradeDealReport::ToNetwork()
{
    SwapDword(&m_dwOrderVolume);
    SwapDword(&m_dwOrderNo);
    SwapDword(&m_dwDealVolume);
    SwapDword(&m_dwUnread84);
}

void TradeDealReport::ToHost()
{
    ToNetwork();
}

void TradeDealItem::ToNetwork()
{
    SwapDword(&m_dwBought);
    SwapDword(&m_dwSold);
    SwapDword(&m_dwUnread60);
    SwapDword(&m_dwUnread64);
    SwapDword(&m_dwOrderNo);
}

void TradeDealItem::ToHost()
{
    ToNetwork();
}

void TradeContract::ToNetwork()
{
    SwapWord(&m_wLotsPerHand);
    for (int i = 0; i < 5; i++)
        SwapWord(reinterpret_cast<BYTE*>(m_wUnread66) + 2 * i);
}

void TradeContract::ToHost()
{
    ToNetwork();
}

void TradeQuote::ToNetwork()
{
    SwapWord(&m_wUnread0);
    SwapWord(&m_wUnread10);
    SwapWord(&m_wUnread14);
    for (int i = 0; i < 20; i++)
        SwapDword(reinterpret_cast<BYTE*>(m_dwValues) + 4 * i);
}

void TradeQuote::ToHost()
{
    ToNetwork();
}

void TradeClosableInfo::ToNetwork()
{
    SwapWord(&m_wClosable);
    SwapWord(&m_wClosableToday);
}

void TradeClosableInfo::ToHost()
{
    ToNetwork();
}

void TradeExchange::ToNetwork()
{
    SwapWord(&m_wUnread2);
    SwapWord(&m_wUnread4);
}

void TradeExchange::ToHost()
{
    ToNetwork();
}

void TradePositionItem::ToNetwork()
{
    SwapWord(&m_wUnread22);
    SwapWord(&m_wUnread24);
}

void TradePositionItem::ToHost()
{
    ToNetwork();
}

void TradeLoginReply::ToNetwork()
{
    SwapDword(&m_dwUnread156);
}

void TradeLoginReply::ToHost()
{
    ToNetwork();
}

void BatchGroupMember::ToNetwork()
{
    SwapWord(&m_wPriority);
    SwapWord(&m_wLots);
    SwapWord(&m_wGroup);
}

void BatchGroupMember::ToHost()
{
    ToNetwork();
}

void TradePing::ToNetwork()
{
    SwapDword(&m_dwSequence);
    SwapDword(&m_dwZero24);
    SwapDword(&m_dwTime);
    SwapDword(&m_dwAnswerTime);
    SwapWord(&m_wCounterA);
    SwapWord(&m_wCounterB);
}

void TradePing::ToHost()
{
    ToNetwork();
}

WORD Gf_ReadTradeStateCode(const BYTE* pBody, int nBodyLength)
{
    if (pBody == nullptr || nBodyLength < TRADE_STATE_CODE_SIZE)
        return 0;
    return static_cast<WORD>((pBody[0] << 8) | pBody[1]);
}
