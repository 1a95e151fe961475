#pragma once
// CTime: an instant, held as 64-bit seconds since 1970-01-01 00:00 UTC.
// CTimeSpan: a signed number of seconds.
//
// Broken-down values (GetYear, Format, the component constructor, SYSTEMTIME)
// are local time of the process's time zone, converted with the Win32 zone
// functions (SystemTimeToTzSpecificLocalTime / TzSpecificLocalTimeToSystemTime),
// never with the C runtime's TZ handling. The usable range is the range of
// SYSTEMTIME, years 1601 to 30827; fields that give no time in that range
// make -1, as the C runtime's mktime does.
//
// Records keep times as signed 32-bit seconds since 1970 UTC, which covers
// 1901-12-13 20:45:52 UTC to 2038-01-19 03:14:07 UTC: see FromTime32/GetTime32.
#include "FrameworkDefs.h"
#include "String.h"
#include <time.h>

// winbase.h maps GetCurrentTime() to GetTickCount().
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

class FWAPI CTimeSpan
{
public:
    CTimeSpan() : m_timeSpan(0) {}
    CTimeSpan(__time64_t time) : m_timeSpan(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    LONG GetHours() const { return LONG(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONG GetMinutes() const { return LONG(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    LONG GetSeconds() const { return LONG(GetTotalSeconds() - GetTotalMinutes() * 60); }
    __time64_t GetTimeSpan() const { return m_timeSpan; }

    CTimeSpan operator-(CTimeSpan timeSpan) const { return CTimeSpan(m_timeSpan - timeSpan.m_timeSpan); }
    CTimeSpan operator+(CTimeSpan timeSpan) const { return CTimeSpan(m_timeSpan + timeSpan.m_timeSpan); }
    CTimeSpan operator-() const { return CTimeSpan(-m_timeSpan); }
    const CTimeSpan& operator+=(CTimeSpan timeSpan)
    {
        m_timeSpan += timeSpan.m_timeSpan;
        return *this;
    }
    const CTimeSpan& operator-=(CTimeSpan timeSpan)
    {
        m_timeSpan -= timeSpan.m_timeSpan;
        return *this;
    }
    bool operator==(CTimeSpan timeSpan) const { return m_timeSpan == timeSpan.m_timeSpan; }
    bool operator!=(CTimeSpan timeSpan) const { return m_timeSpan != timeSpan.m_timeSpan; }
    bool operator<(CTimeSpan timeSpan) const { return m_timeSpan < timeSpan.m_timeSpan; }
    bool operator>(CTimeSpan timeSpan) const { return m_timeSpan > timeSpan.m_timeSpan; }
    bool operator<=(CTimeSpan timeSpan) const { return m_timeSpan <= timeSpan.m_timeSpan; }
    bool operator>=(CTimeSpan timeSpan) const { return m_timeSpan >= timeSpan.m_timeSpan; }

    // %D total days, %H hours (00-23), %M minutes, %S seconds, %% a percent sign.
    CString Format(LPCTSTR pszFormat) const;

private:
    __time64_t m_timeSpan;
};

class FWAPI CTime
{
public:
    // The current time, read through the clock source (Clock.h).
    static CTime GetCurrentTime();

    CTime() : m_time(0) {}
    CTime(__time64_t time) : m_time(time) {}
    // Local time; out-of-range fields carry over (day 32 is the next month's 1st).
    // nDST is accepted for compatibility: the zone's own rule decides.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    // MS-DOS date and time words, local time.
    CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
    // Local time.
    CTime(const SYSTEMTIME& sysTime, int nDST = -1);
    // UTC, as file times are.
    CTime(const FILETIME& fileTime, int nDST = -1);

    // 32-bit record times: signed seconds since 1970 UTC.
    static CTime FromTime32(INT32 nTime) { return CTime(__time64_t(nTime)); }
    // FALSE (and *pnTime untouched) when the time does not fit in 32 bits.
    BOOL ToTime32(INT32* pnTime) const;
    // The 32-bit value, saturated to INT32_MIN/INT32_MAX outside the range.
    INT32 GetTime32() const;
    static BOOL IsTime32Range(__time64_t time) { return time >= -2147483647LL - 1 && time <= 2147483647LL; }

    __time64_t GetTime() const { return m_time; }

    // Local time fields; GetDayOfWeek 1 = Sunday .. 7 = Saturday;
    // 0 outside the usable range.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;

    // Broken-down time (tm_year from 1900, tm_mon from 0). With ptm nullptr a
    // per-thread buffer is used. nullptr outside the usable range.
    struct tm* GetGmtTm(struct tm* ptm = nullptr) const;
    struct tm* GetLocalTm(struct tm* ptm = nullptr) const;
    // Local time.
    BOOL GetAsSystemTime(SYSTEMTIME& timeDest) const;
    // UTC.
    BOOL GetAsUtcSystemTime(SYSTEMTIME& timeDest) const;
    BOOL GetAsFileTime(FILETIME& fileTime) const;

    // strftime-like codes with English names: %Y %y %m %d %H %I %M %S %p %j
    // %a %A %b %B %w %c %x %X %%; '#' after '%' drops leading zeros (%#m).
    CString Format(LPCTSTR pszFormat) const;
    CString Format(UINT nFormatID) const;
    CString FormatGmt(LPCTSTR pszFormat) const;
    CString FormatGmt(UINT nFormatID) const;

    CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan timeSpan) const { return CTime(m_time - timeSpan.GetTimeSpan()); }
    CTime operator+(CTimeSpan timeSpan) const { return CTime(m_time + timeSpan.GetTimeSpan()); }
    const CTime& operator+=(CTimeSpan timeSpan)
    {
        m_time += timeSpan.GetTimeSpan();
        return *this;
    }
    const CTime& operator-=(CTimeSpan timeSpan)
    {
        m_time -= timeSpan.GetTimeSpan();
        return *this;
    }
    bool operator==(CTime time) const { return m_time == time.m_time; }
    bool operator!=(CTime time) const { return m_time != time.m_time; }
    bool operator<(CTime time) const { return m_time < time.m_time; }
    bool operator>(CTime time) const { return m_time > time.m_time; }
    bool operator<=(CTime time) const { return m_time <= time.m_time; }
    bool operator>=(CTime time) const { return m_time >= time.m_time; }

private:
    __time64_t m_time;

    BOOL GetLocalFields(SYSTEMTIME& st) const;
};

// Gregorian calendar: leap years, and the days of a month (0 for a month outside 1-12).
FWAPI BOOL AfxIsLeapYear(int nYear);
FWAPI int AfxGetDaysInMonth(int nYear, int nMonth);
