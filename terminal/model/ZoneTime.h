#pragma once
// CZoneTime: a point in time broken down in Beijing time (UTC+8), by arithmetic
// alone: the computer's time zone and the runtime's TZ setting never enter.
// The time value is 32-bit signed seconds since 1970-01-01 00:00 UTC; values from
// 0 to 2147356800 (2038-01-18 00:00 Beijing time) can be broken down.
#include "FrameworkDefs.h"

#include <time.h>

// Beijing time is UTC + 8 hours.
const INT32 BEIJING_OFFSET_SECONDS = 28800;
// The last value that can be broken down: 2038-01-18 00:00:00 Beijing time.
const INT32 ZONETIME_MAX_VALUE = 2147356800;

class CZoneTime
{
public:
    // Value -1, not valid.
    CZoneTime();
    explicit CZoneTime(INT32 nTime);
    // A Beijing date and time (month 1 to 12; a month outside carries into the
    // year). Before 1969, after 2039 or beyond the 32-bit range the value is -1.
    CZoneTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

    INT32 GetTime() const { return m_time; }
    BOOL IsValid() const { return m_bValid; }

    // Each -1 when the value is not valid.
    int GetYear() const { return m_bValid ? m_tm.tm_year + 1900 : -1; }
    int GetMonth() const { return m_bValid ? m_tm.tm_mon + 1 : -1; }
    int GetDay() const { return m_bValid ? m_tm.tm_mday : -1; }
    int GetHour() const { return m_bValid ? m_tm.tm_hour : -1; }
    int GetMinute() const { return m_bValid ? m_tm.tm_min : -1; }
    int GetSecond() const { return m_bValid ? m_tm.tm_sec : -1; }
    // 0 Sunday to 6 Saturday; -1 when not valid.
    int GetDayOfWeek() const { return m_bValid ? m_tm.tm_wday : -1; }
    // 0 to 365; -1 when not valid.
    int GetDayOfYear() const { return m_bValid ? m_tm.tm_yday : -1; }
    // The broken-down record (tm_year from 1900, tm_mon 0 to 11, tm_isdst 0);
    // every field -1 when not valid.
    const struct tm& GetTm() const { return m_tm; }

    // A new value, broken down at once; the validity. The two are the same.
    BOOL SetTime(INT32 nTime);
    BOOL SetValue(INT32 nTime);

    // Breaks the value down; 1, or 0 when it cannot be (every field -1 then).
    int SplitTime();

    // The time value of a Beijing date and time, as the constructor makes it;
    // -1 when it cannot be made.
    static INT32 MakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);

private:
    INT32 m_time;
    BOOL m_bValid;
    struct tm m_tm;

    void SetInvalidFields();
};
