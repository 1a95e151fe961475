#pragma once
// Comparisons of two times by minute, period bar, day, week and month, used when
// live ticks are merged into bars and when history is requested.
//
// Times are broken down in Beijing time (UTC+8), the zone the terminal runs in,
// by arithmetic alone, so the result never depends on the computer's zone.
// Every comparison is FALSE when either time is 0 or earlier.
#include "FrameworkDefs.h"
#include "Time.h"

// Same year, month, day, hour and minute.
BOOL Gf_IsSameMinute(const CTime& timeA, const CTime& timeB);
// Same year, month and day.
BOOL Gf_IsSameDay(const CTime& timeA, const CTime& timeB);
// Same year and month.
BOOL Gf_IsSameMonth(const CTime& timeA, const CTime& timeB);
// The later lies less than 7 days after the earlier and its day of the week
// (Sunday 1 to Saturday 7) is not smaller: weeks run from Sunday to Saturday.
BOOL Gf_IsSameWeek(const CTime& timeA, const CTime& timeB);
// timeB equals timeFirst, or is not later than timeFirst plus (nDays - 1) days.
BOOL Gf_IsInDaySpan(const CTime& timeFirst, const CTime& timeB, int nDays);
// Whether both times fall into the same bar of wPeriod minutes of one trading
// session that opens at wOpen, breaks from wBreakStart to wBreakEnd (wBreakEnd 0:
// no break) and closes at wClose, each hour * 100 + minute. A tick stamped at the
// break start closes the bar before the break, one stamped at the close the last
// bar. A period of 0 gives FALSE.
BOOL Gf_IsSamePeriodBar(WORD wOpen, WORD wBreakStart, WORD wBreakEnd, WORD wClose, WORD wPeriod, const CTime& timeA,
                        const CTime& timeB);

// The bar of wPeriod minutes that a time opens, for testing many times against
// it: Contains(t) is Gf_IsSamePeriodBar(wOpen, wBreakStart, wBreakEnd, wClose,
// wPeriod, t, timeFirst), with what depends on timeFirst alone worked out once.
class CPeriodBarSpan
{
public:
    CPeriodBarSpan(WORD wOpen, WORD wBreakStart, WORD wBreakEnd, WORD wClose, WORD wPeriod, __time64_t timeFirst);
    BOOL Contains(__time64_t time) const;

private:
    bool m_bNever; // the first time is 0 or earlier, or the period 0
    __time64_t m_first;
    WORD m_wBreakStart;
    WORD m_wPeriod;
    // The session of the first time: from its open for a day.
    __time64_t m_sessionStart;
    bool m_bBreak;
    __time64_t m_breakStart;
    __time64_t m_breakEnd;
    bool m_bBreakOnBar;
    bool m_bFirstAtBreak;
    bool m_bFirstAtClose;
    __time64_t m_afternoon;
    // Bar numbers of the first time counted from the session's open and from
    // the afternoon's.
    LONGLONG m_nFirstBar;
    LONGLONG m_nFirstAfternoonBar;
};

// --- Beijing time arithmetic shared by the history cache ---

// Seconds from UTC to Beijing time.
const LONGLONG BEIJING_ZONE_SECONDS = 8 * 3600;
const LONGLONG SECONDS_PER_DAY = 24 * 3600;

// A time broken down in Beijing time.
struct BEIJING_TIME_FIELDS
{
    int nYear;
    int nMonth; // 1 to 12
    int nDay;   // 1 to 31
    int nHour;
    int nMinute;
    int nSecond;
    int nDayOfWeek; // 1 Sunday to 7 Saturday
};

void Gf_SplitBeijingTime(__time64_t time, BEIJING_TIME_FIELDS& fields);
// 0:00 Beijing time of the time's day.
__time64_t Gf_BeijingDayStart(__time64_t time);
// The time with its seconds dropped.
__time64_t Gf_BeijingMinuteStart(__time64_t time);
