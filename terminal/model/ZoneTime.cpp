/*
 * Converts between 32-bit UTC seconds and Beijing calendar fields in both directions. Each new
 * value goes through SplitTime, which either fills the fields or marks them all invalid, so they
 * always match m_time. MakeTime is the reverse and keeps no state; for early dates it can return a
 * negative value, which SplitTime then refuses.
 */
#include "ZoneTime.h"

namespace
{
const INT32 SECONDS_PER_DAY = 86400;
const INT32 SECONDS_PER_YEAR = 31536000;      // 365 days
const INT32 SECONDS_PER_LEAP_YEAR = 31622400; // 366 days
const INT32 SECONDS_PER_CYCLE = 126230400;    // 1461 days, four years from 1970

// Days before each month, less one (the last entry closes the year).
const int s_anCommonDays[13] = {-1, 30, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333, 364};
// Because of the less-one offset, the zero-based day of the year minus the entry is the day of the
// month: day 59 of a leap year gives 59 - 30 = 29 February.
const int s_anLeapDays[13] = {-1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
}

CZoneTime::CZoneTime() : m_time(-1), m_bValid(FALSE)
{
    SetInvalidFields();
}

CZoneTime::CZoneTime(INT32 nTime) : m_time(nTime), m_bValid(FALSE)
{
    SplitTime();
}

CZoneTime::CZoneTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
    : m_time(MakeTime(nYear, nMonth, nDay, nHour, nMinute, nSecond)), m_bValid(FALSE)
{
    SplitTime();
}

BOOL CZoneTime::SetTime(INT32 nTime)
{
    m_time = nTime;
    SplitTime();
    return m_bValid;
}

BOOL CZoneTime::SetValue(INT32 nTime)
{
    return SetTime(nTime);
}

void CZoneTime::SetInvalidFields()
{
    m_bValid = FALSE;
    m_tm.tm_sec = m_tm.tm_min = m_tm.tm_hour = -1;
    m_tm.tm_mday = m_tm.tm_mon = m_tm.tm_year = -1;
    m_tm.tm_wday = m_tm.tm_yday = -1;
    m_tm.tm_isdst = 0;
}

int CZoneTime::SplitTime()
{
    if (m_time < 0 || m_time > ZONETIME_MAX_VALUE)
    {
        SetInvalidFields();
        return 0;
    }
    // Below the limit the shifted value still fits in 32 bits.
    INT32 t = m_time + BEIJING_OFFSET_SECONDS;
    int nYear = 70 + 4 * (t / SECONDS_PER_CYCLE);
    INT32 r = t % SECONDS_PER_CYCLE;
    // Every fourth year from 1972 is a leap year: exact from 1970 to 2038.
    bool bLeap = false;
    // A cycle holds the years 1970, 1971, 1972 and 1973 or their later counterparts, so the third
    // is the leap year and only its length is tested with 366 days.
    if (r >= SECONDS_PER_YEAR)
    {
        r -= SECONDS_PER_YEAR;
        ++nYear;
        if (r >= SECONDS_PER_YEAR)
        {
            r -= SECONDS_PER_YEAR;
            ++nYear;
            if (r >= SECONDS_PER_LEAP_YEAR)
            {
                r -= SECONDS_PER_LEAP_YEAR;
                ++nYear;
            }
            else
            {
                bLeap = true;
            }
        }
    }
    if (nYear < 70 || nYear > 138)
    {
        SetInvalidFields();
        return 0;
    }

    int nDayOfYear = r / SECONDS_PER_DAY;
    const int* pnDays = bLeap ? s_anLeapDays : s_anCommonDays;
    int nMonth = 0;
    while (nMonth < 11 && pnDays[nMonth + 1] < nDayOfYear)
        ++nMonth;

    INT32 nSecondsOfDay = r % SECONDS_PER_DAY;
    int nHour = nSecondsOfDay / 3600;
    int nMinute = (nSecondsOfDay % 3600) / 60;
    int nSecond = nSecondsOfDay % 60;
    if (nHour > 23 || nMinute > 59 || nSecond > 59)
    {
        SetInvalidFields();
        return 0;
    }

    m_tm.tm_year = nYear;
    m_tm.tm_mon = nMonth;
    m_tm.tm_mday = nDayOfYear - pnDays[nMonth];
    m_tm.tm_yday = nDayOfYear;
    // Weekday of the Beijing date: 1970-01-01 was a Thursday.
    m_tm.tm_wday = (t / SECONDS_PER_DAY + 4) % 7;
    m_tm.tm_hour = nHour;
    m_tm.tm_min = nMinute;
    m_tm.tm_sec = nSecond;
    m_tm.tm_isdst = 0;
    m_bValid = TRUE;
    return 1;
}

INT32 CZoneTime::MakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond)
{
    long long nTmYear = (long long)nYear - 1900;
    if (nTmYear < 69 || nTmYear > 139)
        return -1;
    long long nTmMonth = (long long)nMonth - 1;
    if (nTmMonth < 0 || nTmMonth > 11)
    {
        nTmYear += nTmMonth / 12;
        nTmMonth %= 12;
        // Division truncates towards zero, so month 0 (-1 here) leaves the year alone at first and
        // needs this step to become December of the year before.
        if (nTmMonth < 0)
        {
            nTmMonth += 12;
            --nTmYear;
        }
        if (nTmYear < 69 || nTmYear > 139)
            return -1;
    }

    long long nDays = s_anCommonDays[nTmMonth];
    if (nTmYear % 4 == 0 && nTmMonth > 1)
        ++nDays;
    // 25567 is the number of days from 1900 to 1970. For 1970-01-01 the sum is -1 + 25550 + 17 -
    // 25567 + 1 = 0. The day is not range-checked: 32 January becomes 1 February.
    nDays += nTmYear * 365 + (nTmYear - 1) / 4 - 25567 + nDay;
    long long nSeconds = ((nDays * 24 + nHour) * 60 + nMinute) * 60 + nSecond;
    if (nSeconds > 0x7FFFFFFFLL || nSeconds < -0x7FFFFFFFLL - 1)
        return -1;
    // The fields are Beijing time, so the offset comes off to give UTC: midnight on 1970-01-01
    // becomes -28800.
    nSeconds -= BEIJING_OFFSET_SECONDS;
    if (nSeconds < -0x7FFFFFFFLL - 1)
        return -1;
    return INT32(nSeconds);
}
