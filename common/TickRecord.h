#pragma once
// CTickRecord: one trade tick (92 bytes), as pushed by the server, kept in the live
// price record and in the tick history file. CWebTickRecord: the 36-byte form in
// which the server sends tick history.
//
// Times are 32-bit signed seconds since 1970-01-01 00:00 UTC.
#include "FrameworkDefs.h"
#include "Time.h"

#include <stddef.h>

// Tick flag bits.
const BYTE TICK_FLAG_MERGE = 0x01;  // used by the live merge into bars
const BYTE TICK_FLAG_SELL = 0x02;   // a tick on the selling side
const BYTE TICK_FLAG_CLOSED = 0x04; // the goods' market is closed

#pragma pack(push, 4)
struct CWebTickRecord
{
    INT32 m_time = 0;
    INT32 m_nValues[7] = {};
    BYTE m_byFlags = 0;
    BYTE m_byInvalid = 0; // not 0: dropped when records are loaded
    BYTE m_byPadding[2] = {};

    CTime GetTime() const { return CTime::FromTime32(m_time); }
};

struct CTickRecord
{
    INT32 m_time = 0;             // time of the tick
    INT32 m_nPrice = 0;           // trade (last) price; 0: the tick is ignored
    INT32 m_nSettlePrice = 0;     // settlement price of futures goods
    INT32 m_nOther12 = 0;         // carried as received
    INT32 m_nOther16 = 0;         // carried as received
    INT32 m_nVolume = 0;          // total volume of the day
    INT32 m_nAmount = 0;          // amount (stocks) or total open interest (futures)
    INT32 m_nThirdFigure = 0;     // third cumulative figure of the day
    INT32 m_nTotalAskVolume = 0;  // stocks
    INT32 m_nTotalBidVolume = 0;  // stocks
    // The order book as it stood after the trade: three selling levels (best first)
    // and three buying levels (best first). A level with price 0 or volume 0 is empty.
    // A full tick copies the first volumes into the live item's level 1 when > 0.
    INT32 m_nAskPrice[3] = {};    // selling level prices
    INT32 m_nAskVolume[3] = {};   // selling level volumes
    INT32 m_nBidPrice[3] = {};    // buying level prices
    INT32 m_nBidVolume[3] = {};   // buying level volumes
    BYTE m_byFlags = 0;           // TICK_FLAG_...
    BYTE m_byInvalid = 0;         // not 0: dropped when records are loaded
    BYTE m_byPadding[2] = {};

    CTime GetTime() const { return CTime::FromTime32(m_time); }
    // A time outside the 32-bit range is saturated to its nearest end.
    void SetTime(const CTime& time) { m_time = time.GetTime32(); }

    // The long form of a history tick: time, offsets 4 and 8 unchanged, the figures
    // at 12 to 28 into offsets 20 to 36, the rest zero, flags and marker kept.
    void FromWebRecord(const CWebTickRecord& web)
    {
        *this = CTickRecord();
        m_time = web.m_time;
        m_nPrice = web.m_nValues[0];
        m_nSettlePrice = web.m_nValues[1];
        m_nVolume = web.m_nValues[2];
        m_nAmount = web.m_nValues[3];
        m_nThirdFigure = web.m_nValues[4];
        m_nTotalAskVolume = web.m_nValues[5];
        m_nTotalBidVolume = web.m_nValues[6];
        m_byFlags = web.m_byFlags;
        m_byInvalid = web.m_byInvalid;
    }
};
#pragma pack(pop)

static_assert(sizeof(CWebTickRecord) == 36, "web tick record is 36 bytes");
static_assert(offsetof(CWebTickRecord, m_nValues) == 4, "web tick record layout");
static_assert(offsetof(CWebTickRecord, m_byFlags) == 32, "web tick record layout");
static_assert(offsetof(CWebTickRecord, m_byInvalid) == 33, "web tick record layout");

static_assert(sizeof(CTickRecord) == 92, "tick record is 92 bytes");
static_assert(offsetof(CTickRecord, m_nPrice) == 4, "tick record layout");
static_assert(offsetof(CTickRecord, m_nSettlePrice) == 8, "tick record layout");
static_assert(offsetof(CTickRecord, m_nOther12) == 12, "tick record layout");
static_assert(offsetof(CTickRecord, m_nOther16) == 16, "tick record layout");
static_assert(offsetof(CTickRecord, m_nVolume) == 20, "tick record layout");
static_assert(offsetof(CTickRecord, m_nAmount) == 24, "tick record layout");
static_assert(offsetof(CTickRecord, m_nThirdFigure) == 28, "tick record layout");
static_assert(offsetof(CTickRecord, m_nTotalAskVolume) == 32, "tick record layout");
static_assert(offsetof(CTickRecord, m_nTotalBidVolume) == 36, "tick record layout");
static_assert(offsetof(CTickRecord, m_nAskPrice) == 40, "tick record layout");
static_assert(offsetof(CTickRecord, m_nAskVolume) == 52, "tick record layout");
static_assert(offsetof(CTickRecord, m_nBidPrice) == 64, "tick record layout");
static_assert(offsetof(CTickRecord, m_nBidVolume) == 76, "tick record layout");
static_assert(offsetof(CTickRecord, m_byFlags) == 88, "tick record layout");
static_assert(offsetof(CTickRecord, m_byInvalid) == 89, "tick record layout");
