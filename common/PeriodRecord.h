#pragma once
// CPeriodRecord: one bar of a K-line period (56 bytes), as the history files keep
// it. CWebPeriodRecord: the 36-byte form in which the server sends bars.
//
// Times are 32-bit signed seconds since 1970-01-01 00:00 UTC.
#include "FrameworkDefs.h"
#include "Time.h"

#include <stddef.h>

// Bar flag bits.
const BYTE PERIOD_FLAG_MERGE = 0x01;     // copied from the tick flags when a live bar opens
const BYTE PERIOD_FLAG_UNTOUCHED = 0x02; // a live bar that has had no further update

#pragma pack(push, 4)
struct CWebPeriodRecord
{
    INT32 m_time = 0;
    INT32 m_nValues[7] = {}; // open, high, low, close, three figures
    BYTE m_byFlags = 0;
    BYTE m_byInvalid = 0; // not 0: dropped when records are loaded
    BYTE m_byPadding[2] = {};

    CTime GetTime() const { return CTime::FromTime32(m_time); }
};

struct CPeriodRecord
{
    INT32 m_time = 0; // start time of the bar
    INT32 m_nOpen = 0;
    INT32 m_nHigh = 0;
    INT32 m_nLow = 0;
    INT32 m_nClose = 0;
    INT32 m_nSettlePrice = 0; // from the live tick; 0 in bars from the server
    INT32 m_nSpare[2] = {};   // 0 in bars from the server
    INT32 m_nVolume = 0;
    INT32 m_nAmount = 0; // amount (stocks) or open interest
    INT32 m_nThirdFigure = 0;
    INT32 m_nOuterVolume = 0; // live day bars only
    INT32 m_nInnerVolume = 0; // live day bars only
    BYTE m_byFlags = 0;       // PERIOD_FLAG_...
    BYTE m_byInvalid = 0;     // not 0: dropped when records are loaded
    BYTE m_byPadding[2] = {};

    CTime GetTime() const { return CTime::FromTime32(m_time); }
    // A time outside the 32-bit range is saturated to its nearest end.
    void SetTime(const CTime& time) { m_time = time.GetTime32(); }

    // The long form of a history bar: time and the four prices unchanged, the
    // figures at 20, 24, 28 into 32, 36, 40, offsets 20 to 28 and 44 to 48 zero,
    // flags and marker kept.
    void FromWebRecord(const CWebPeriodRecord& web)
    {
        *this = CPeriodRecord();
        m_time = web.m_time;
        m_nOpen = web.m_nValues[0];
        m_nHigh = web.m_nValues[1];
        m_nLow = web.m_nValues[2];
        m_nClose = web.m_nValues[3];
        m_nVolume = web.m_nValues[4];
        m_nAmount = web.m_nValues[5];
        m_nThirdFigure = web.m_nValues[6];
        m_byFlags = web.m_byFlags;
        m_byInvalid = web.m_byInvalid;
    }
};
#pragma pack(pop)

static_assert(sizeof(CWebPeriodRecord) == 36, "web period record is 36 bytes");
static_assert(offsetof(CWebPeriodRecord, m_nValues) == 4, "web period record layout");
static_assert(offsetof(CWebPeriodRecord, m_byFlags) == 32, "web period record layout");
static_assert(offsetof(CWebPeriodRecord, m_byInvalid) == 33, "web period record layout");

static_assert(sizeof(CPeriodRecord) == 56, "period record is 56 bytes");
static_assert(offsetof(CPeriodRecord, m_nOpen) == 4, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nHigh) == 8, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nLow) == 12, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nClose) == 16, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nSettlePrice) == 20, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nSpare) == 24, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nVolume) == 32, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nAmount) == 36, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nThirdFigure) == 40, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nOuterVolume) == 44, "period record layout");
static_assert(offsetof(CPeriodRecord, m_nInnerVolume) == 48, "period record layout");
static_assert(offsetof(CPeriodRecord, m_byFlags) == 52, "period record layout");
static_assert(offsetof(CPeriodRecord, m_byInvalid) == 53, "period record layout");
