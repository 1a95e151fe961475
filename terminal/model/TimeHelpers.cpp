#include "TimeHelpers.h"

namespace
{
LONGLONG FloorDiv(LONGLONG n, LONGLONG d)
{
    LONGLONG q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0)))
        --q;
    return q;
}

// Whole minutes between two times (truncated toward zero, as seconds / 60).
LONGLONG WholeMinutes(__time64_t timeFrom, __time64_t timeTo)
{
    return (timeTo - timeFrom) / 60;
}

// Seconds after midnight of an hour * 100 + minute value.
LONGLONG HhmmSeconds(WORD wHhmm)
{
    return LONGLONG(wHhmm / 100) * 3600 + LONGLONG(wHhmm % 100) * 60;
}

// The start of the session a time belongs to: the open on the time's day, moved
// back by whole days while it lies after the time.
__time64_t SessionStart(WORD wOpen, __time64_t time)
{
    __time64_t start = Gf_BeijingDayStart(time) + HhmmSeconds(wOpen);
    while (start > time)
        start -= SECONDS_PER_DAY;
    return start;
}

// Whether a time lies in the Beijing minute hhmm of its day (only the time of
// day is needed: no date is worked out, this runs for every bar combined).
BOOL IsAtHhmm(__time64_t time, WORD wHhmm)
{
    const LONGLONG local = LONGLONG(time) + BEIJING_ZONE_SECONDS;
    const LONGLONG nSeconds = local - FloorDiv(local, SECONDS_PER_DAY) * SECONDS_PER_DAY;
    return nSeconds / 3600 == wHhmm / 100 && nSeconds / 60 % 60 == wHhmm % 100;
}
}

void Gf_SplitBeijingTime(__time64_t time, BEIJING_TIME_FIELDS& fields)
{
    const LONGLONG local = LONGLONG(time) + BEIJING_ZONE_SECONDS;
    const LONGLONG nDays = FloorDiv(local, SECONDS_PER_DAY);
    const LONGLONG nSeconds = local - nDays * SECONDS_PER_DAY;
    fields.nHour = int(nSeconds / 3600);
    fields.nMinute = int(nSeconds / 60 % 60);
    fields.nSecond = int(nSeconds % 60);
    // 1970-01-01 was a Thursday (4 counting from Sunday 0).
    const LONGLONG nWeekDay = nDays + 4 - FloorDiv(nDays + 4, 7) * 7;
    fields.nDayOfWeek = int(nWeekDay) + 1;

    // Civil date from the day number (proleptic Gregorian calendar).
    const LONGLONG z = nDays + 719468;
    const LONGLONG era = FloorDiv(z, 146097);
    const LONGLONG doe = z - era * 146097;
    const LONGLONG yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const LONGLONG doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const LONGLONG mp = (5 * doy + 2) / 153;
    const LONGLONG d = doy - (153 * mp + 2) / 5 + 1;
    const LONGLONG m = mp < 10 ? mp + 3 : mp - 9;
    fields.nYear = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    fields.nMonth = int(m);
    fields.nDay = int(d);
}

__time64_t Gf_BeijingDayStart(__time64_t time)
{
    const LONGLONG local = LONGLONG(time) + BEIJING_ZONE_SECONDS;
    return __time64_t(FloorDiv(local, SECONDS_PER_DAY) * SECONDS_PER_DAY - BEIJING_ZONE_SECONDS);
}

__time64_t Gf_BeijingMinuteStart(__time64_t time)
{
    // The zone offset is whole minutes, so UTC minutes are Beijing minutes.
    return __time64_t(FloorDiv(LONGLONG(time), 60) * 60);
}

BOOL Gf_IsSameMinute(const CTime& timeA, const CTime& timeB)
{
    if (timeA.GetTime() <= 0 || timeB.GetTime() <= 0)
        return FALSE;
    return Gf_BeijingMinuteStart(timeA.GetTime()) == Gf_BeijingMinuteStart(timeB.GetTime());
}

BOOL Gf_IsSameDay(const CTime& timeA, const CTime& timeB)
{
    if (timeA.GetTime() <= 0 || timeB.GetTime() <= 0)
        return FALSE;
    return Gf_BeijingDayStart(timeA.GetTime()) == Gf_BeijingDayStart(timeB.GetTime());
}

BOOL Gf_IsSameMonth(const CTime& timeA, const CTime& timeB)
{
    if (timeA.GetTime() <= 0 || timeB.GetTime() <= 0)
        return FALSE;
    BEIJING_TIME_FIELDS a, b;
    Gf_SplitBeijingTime(timeA.GetTime(), a);
    Gf_SplitBeijingTime(timeB.GetTime(), b);
    return a.nYear == b.nYear && a.nMonth == b.nMonth;
}

BOOL Gf_IsSameWeek(const CTime& timeA, const CTime& timeB)
{
    if (timeA.GetTime() <= 0 || timeB.GetTime() <= 0)
        return FALSE;
    __time64_t earlier = timeA.GetTime();
    __time64_t later = timeB.GetTime();
    if (later < earlier)
    {
        earlier = timeB.GetTime();
        later = timeA.GetTime();
    }
    if (later - earlier >= 7 * SECONDS_PER_DAY)
        return FALSE;
    BEIJING_TIME_FIELDS e, l;
    Gf_SplitBeijingTime(earlier, e);
    Gf_SplitBeijingTime(later, l);
    return e.nDayOfWeek <= l.nDayOfWeek;
}

BOOL Gf_IsInDaySpan(const CTime& timeFirst, const CTime& timeB, int nDays)
{
    if (timeFirst.GetTime() <= 0 || timeB.GetTime() <= 0)
        return FALSE;
    if (timeFirst == timeB)
        return TRUE;
    return timeB.GetTime() <= timeFirst.GetTime() + (LONGLONG(nDays) - 1) * SECONDS_PER_DAY;
}

BOOL Gf_IsSamePeriodBar(WORD wOpen, WORD wBreakStart, WORD wBreakEnd, WORD wClose, WORD wPeriod, const CTime& timeA,
                        const CTime& timeB)
{
    const __time64_t a = timeA.GetTime();
    const __time64_t b = timeB.GetTime();
    if (a <= 0 || b <= 0 || wPeriod == 0)
        return FALSE;

    // 1. Both must belong to the same trading session.
    const __time64_t sessionStart = SessionStart(wOpen, a);
    if (SessionStart(wOpen, b) != sessionStart)
        return FALSE;
    const __time64_t sessionDay = Gf_BeijingDayStart(sessionStart);

    // 2. The midday break and the ticks stamped at its start and at the close.
    if (wBreakEnd != 0)
    {
        const __time64_t breakStart = sessionDay + HhmmSeconds(wBreakStart);
        const __time64_t breakEnd = sessionDay + HhmmSeconds(wBreakEnd);
        if ((a <= breakStart && b >= breakEnd) || (b <= breakStart && a >= breakEnd))
            return FALSE;
        const bool bBreakOnBar = (wBreakStart % 100) % wPeriod == 0;
        if (bBreakOnBar && IsAtHhmm(a, wBreakStart) && b < a && WholeMinutes(b, a) <= wPeriod)
            return TRUE;
        if (bBreakOnBar && IsAtHhmm(b, wBreakStart) && a < b && WholeMinutes(a, b) <= wPeriod)
            return TRUE;
        if (IsAtHhmm(b, wClose) && a < b && WholeMinutes(a, b) <= wPeriod)
            return TRUE;
    }

    // 3. Bar numbers, counted from the break end for afternoon times.
    __time64_t afternoon = sessionDay + HhmmSeconds(wBreakEnd);
    while (afternoon < sessionStart)
        afternoon += SECONDS_PER_DAY;
    const __time64_t reference = (wBreakEnd != 0 && a >= afternoon && b >= afternoon) ? afternoon : sessionStart;
    LONGLONG nMinutesA = WholeMinutes(reference, a);
    LONGLONG nMinutesB = WholeMinutes(reference, b);
    if (nMinutesA < 0)
        nMinutesA = 0;
    if (nMinutesB < 0)
        nMinutesB = 0;
    return nMinutesA / wPeriod == nMinutesB / wPeriod;
}

// --- One bar against many times ---

namespace
{
// Bar number of a time counted from a reference (whole minutes, none before it).
LONGLONG BarNumber(__time64_t reference, __time64_t time, WORD wPeriod)
{
    LONGLONG nMinutes = WholeMinutes(reference, time);
    if (nMinutes < 0)
        nMinutes = 0;
    return nMinutes / wPeriod;
}
}

CPeriodBarSpan::CPeriodBarSpan(WORD wOpen, WORD wBreakStart, WORD wBreakEnd, WORD wClose, WORD wPeriod,
                               __time64_t timeFirst)
    : m_bNever(timeFirst <= 0 || wPeriod == 0), m_first(timeFirst), m_wBreakStart(wBreakStart), m_wPeriod(wPeriod),
      m_sessionStart(0), m_bBreak(wBreakEnd != 0), m_breakStart(0), m_breakEnd(0), m_bBreakOnBar(false),
      m_bFirstAtBreak(false), m_bFirstAtClose(false), m_afternoon(0), m_nFirstBar(0), m_nFirstAfternoonBar(0)
{
    if (m_bNever)
        return;
    // Session starts lie a day apart: a time is in the first time's session
    // exactly when it lies within a day from that session's start.
    m_sessionStart = SessionStart(wOpen, timeFirst);
    const __time64_t sessionDay = Gf_BeijingDayStart(m_sessionStart);
    m_breakStart = sessionDay + HhmmSeconds(wBreakStart);
    m_breakEnd = sessionDay + HhmmSeconds(wBreakEnd);
    m_bBreakOnBar = (wBreakStart % 100) % wPeriod == 0;
    m_bFirstAtBreak = IsAtHhmm(timeFirst, wBreakStart) != FALSE;
    m_bFirstAtClose = IsAtHhmm(timeFirst, wClose) != FALSE;
    m_afternoon = sessionDay + HhmmSeconds(wBreakEnd);
    while (m_afternoon < m_sessionStart)
        m_afternoon += SECONDS_PER_DAY;
    m_nFirstBar = BarNumber(m_sessionStart, timeFirst, wPeriod);
    m_nFirstAfternoonBar = BarNumber(m_afternoon, timeFirst, wPeriod);
}

BOOL CPeriodBarSpan::Contains(__time64_t time) const
{
    if (m_bNever || time <= 0)
        return FALSE;
    if (time < m_sessionStart || time - m_sessionStart >= SECONDS_PER_DAY)
        return FALSE;
    const __time64_t a = time;
    const __time64_t b = m_first;
    if (m_bBreak)
    {
        if ((a <= m_breakStart && b >= m_breakEnd) || (b <= m_breakStart && a >= m_breakEnd))
            return FALSE;
        if (m_bBreakOnBar && b < a && WholeMinutes(b, a) <= m_wPeriod && IsAtHhmm(a, m_wBreakStart))
            return TRUE;
        if (m_bBreakOnBar && m_bFirstAtBreak && a < b && WholeMinutes(a, b) <= m_wPeriod)
            return TRUE;
        if (m_bFirstAtClose && a < b && WholeMinutes(a, b) <= m_wPeriod)
            return TRUE;
    }
    if (m_bBreak && a >= m_afternoon && b >= m_afternoon)
        return BarNumber(m_afternoon, a, m_wPeriod) == m_nFirstAfternoonBar ? TRUE : FALSE;
    return BarNumber(m_sessionStart, a, m_wPeriod) == m_nFirstBar ? TRUE : FALSE;
}
