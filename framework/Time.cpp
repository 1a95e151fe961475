/*
 * Converts between seconds since 1970, FILETIME and SYSTEMTIME, and formats times and spans as
 * text. A CTime holds only the UTC second count; local fields are worked out anew on each request,
 * through GetLocalFields and the program's time zone, or the system's if none is set. The
 * component constructor goes the other way: it normalizes the fields, counts them as seconds, then
 * applies the zone. Formatting first breaks the time down and then hands the fields to
 * FormatFields, which local and GMT output share.
 */
#include "Time.h"
#include "Clock.h"
#include <stdio.h>
#include <string>

namespace
{
// 100 ns units between 1601-01-01 and 1970-01-01, and per second.
const LONGLONG FILETIME_UNIX_EPOCH = 116444736000000000LL;
const LONGLONG FILETIME_PER_SECOND = 10000000LL;
// Seconds from 1970 to 1601-01-01 (negative) and to 30827-12-31 23:59:59.
const LONGLONG MIN_TIME = -11644473600LL;
const LONGLONG MAX_TIME = 910670515199LL;

const char* const g_rgszDayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const g_rgszDayLong[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const g_rgszMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const g_rgszMonthLong[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

bool TimeToFileTime(__time64_t time, FILETIME& ft)
{
    // Checked before the multiplication, which could overflow for arbitrary input. At MAX_TIME the
    // sum is about 9.2231e18, just below the signed 64-bit limit of about 9.2234e18.
    if (time < MIN_TIME || time > MAX_TIME)
        return false;
    ULONGLONG n = ULONGLONG(time * FILETIME_PER_SECOND + FILETIME_UNIX_EPOCH);
    ft.dwLowDateTime = DWORD(n);
    ft.dwHighDateTime = DWORD(n >> 32);
    return true;
}

__time64_t FileTimeToTime(const FILETIME& ft)
{
    LONGLONG n = LONGLONG((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) - FILETIME_UNIX_EPOCH;
    // Round towards the earlier second.
    LONGLONG nSeconds = n / FILETIME_PER_SECOND;
    // Division truncates towards zero, so half a second before 1970 (-5000000 units) gives 0 with
    // a negative remainder, and the step down makes it -1.
    if (n % FILETIME_PER_SECOND < 0)
        --nSeconds;
    return nSeconds;
}

bool TimeToUtcSystemTime(__time64_t time, SYSTEMTIME& st)
{
    FILETIME ft;
    return TimeToFileTime(time, ft) && FileTimeToSystemTime(&ft, &st);
}

// Day of the year, from 0.
int DayOfYear(const SYSTEMTIME& st)
{
    static const int rgnDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // A month outside 1 to 12 is treated as January, which keeps the table index in bounds.
    int nMonth = st.wMonth >= 1 && st.wMonth <= 12 ? st.wMonth : 1;
    int nDay = rgnDaysBefore[nMonth - 1] + st.wDay - 1;
    // The table describes a common year. For 1 March 2024 it gives 59 + 1 - 1 = 59, and the leap
    // day makes it 60.
    if (nMonth > 2 && AfxIsLeapYear(st.wYear))
        ++nDay;
    return nDay;
}

// Days from 1970-01-01 to the given proleptic Gregorian date.
LONGLONG DaysFromCivil(LONGLONG nYear, int nMonth, int nDay)
{
    // Counts years from March, so that a leap day falls at the end of its year. January and
    // February belong to the year before.
    nYear -= nMonth <= 2;
    // Subtracting 399 makes the division round down for negative years as well, which keeps
    // nYearOfEra within 0 to 399.
    LONGLONG nEra = (nYear >= 0 ? nYear : nYear - 399) / 400;
    LONGLONG nYearOfEra = nYear - nEra * 400;
    LONGLONG nDayOfYear = (153 * (nMonth + (nMonth > 2 ? -3 : 9)) + 2) / 5 + nDay - 1;
    LONGLONG nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    // An era of 400 years has 146097 days, and 719468 moves the origin to 1970-01-01. For that
    // date the year becomes 1969, era 4, year of era 369 and day of year 306, so 584388 + 135080 -
    // 719468 = 0.
    return nEra * 146097 + nDayOfEra - 719468;
}

void FillTm(const SYSTEMTIME& st, struct tm* ptm, int nIsDst)
{
    ptm->tm_year = st.wYear - 1900;
    ptm->tm_mon = st.wMonth - 1;
    ptm->tm_mday = st.wDay;
    ptm->tm_hour = st.wHour;
    ptm->tm_min = st.wMinute;
    ptm->tm_sec = st.wSecond;
    ptm->tm_wday = st.wDayOfWeek;
    ptm->tm_yday = DayOfYear(st);
    ptm->tm_isdst = nIsDst;
}

void AppendNumber(std::string& strOut, int nValue, int nWidth, bool bNoPad)
{
    char sz[16];
    // The width pads with zeros but does not truncate: 5 at width 2 gives "05", or "5" when
    // padding is off.
    snprintf(sz, sizeof(sz), "%0*d", bNoPad ? 1 : nWidth, nValue);
    strOut += sz;
}

// strftime-like formatting of a broken-down time with English names.
CString FormatFields(const SYSTEMTIME& st, LPCTSTR pszFormat)
{
    std::string strOut;
    if (pszFormat == nullptr)
        return CString();
    for (LPCTSTR p = pszFormat; *p != 0;)
    {
        int nCharLen = AfxGbkCharLength(p);
        if (nCharLen != 1 || *p != '%')
        {
            // Copying by whole characters keeps a double-byte character together.
            strOut.append(p, nCharLen);
            p += nCharLen;
            continue;
        }
        ++p;
        bool bNoPad = false;
        if (*p == '#')
        {
            bNoPad = true;
            ++p;
        }
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int nHour12 = st.wHour % 12 == 0 ? 12 : st.wHour % 12;
        int nDayOfWeek = st.wDayOfWeek % 7;
        int nMonth = (st.wMonth >= 1 && st.wMonth <= 12 ? st.wMonth : 1) - 1;
        switch (*p)
        {
        case 'Y':
            AppendNumber(strOut, st.wYear, 4, bNoPad);
            break;
        case 'y':
            AppendNumber(strOut, st.wYear % 100, 2, bNoPad);
            break;
        case 'm':
            AppendNumber(strOut, st.wMonth, 2, bNoPad);
            break;
        case 'd':
            AppendNumber(strOut, st.wDay, 2, bNoPad);
            break;
        case 'H':
            AppendNumber(strOut, st.wHour, 2, bNoPad);
            break;
        case 'I':
            AppendNumber(strOut, nHour12, 2, bNoPad);
            break;
        case 'M':
            AppendNumber(strOut, st.wMinute, 2, bNoPad);
            break;
        case 'S':
            AppendNumber(strOut, st.wSecond, 2, bNoPad);
            break;
        case 'j':
            // DayOfYear counts from 0, while %j starts at 001 for 1 January.
            AppendNumber(strOut, DayOfYear(st) + 1, 3, bNoPad);
            break;
        case 'w':
            AppendNumber(strOut, nDayOfWeek, 1, bNoPad);
            break;
        case 'p':
            strOut += st.wHour < 12 ? "AM" : "PM";
            break;
        case 'a':
            strOut += g_rgszDayShort[nDayOfWeek];
            break;
        case 'A':
            strOut += g_rgszDayLong[nDayOfWeek];
            break;
        case 'b':
            strOut += g_rgszMonthShort[nMonth];
            break;
        case 'B':
            strOut += g_rgszMonthLong[nMonth];
            break;
        case 'c':
            // The composite codes recurse with formats made of simple codes, so the nesting stops
            // after one level. A '#' is not passed down: %#c gives the same text as %c.
            strOut += (LPCTSTR)FormatFields(st, "%m/%d/%y %H:%M:%S");
            break;
        case 'x':
            strOut += (LPCTSTR)FormatFields(st, "%m/%d/%y");
            break;
        case 'X':
            strOut += (LPCTSTR)FormatFields(st, "%H:%M:%S");
            break;
        case '%':
            strOut += '%';
            break;
        case 0:
            // A lone '%' at the end stays.
            strOut += '%';
            // Skips the ++p after the switch, which would step past the terminator; the loop
            // condition then ends the scan.
            continue;
        default:
            // Unknown codes are kept as written.
            strOut += '%';
            if (bNoPad)
                strOut += '#';
            // Leaves p on the unknown character, so the next pass copies it as ordinary text,
            // whole even if it is double-byte.
            continue;
        }
        ++p;
    }
    return CString(strOut.data(), (int)strOut.size());
}
} // namespace

//////////////////////////////////////////////////////////////////////////////
// CTimeSpan

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(__time64_t(lDays) * 86400 + __time64_t(nHours) * 3600 + __time64_t(nMins) * 60 + nSecs)
{
}

// The parts come from truncating divisions, so 90061 seconds with "%D %H:%M:%S" gives "1
// 01:01:01". In a negative span each nonzero part carries its own minus sign.
CString CTimeSpan::Format(LPCTSTR pszFormat) const
{
    std::string strOut;
    if (pszFormat == nullptr)
        return CString();
    for (LPCTSTR p = pszFormat; *p != 0;)
    {
        int nCharLen = AfxGbkCharLength(p);
        // A '%' that ends the format is copied here as text, so the switch has a real code
        // character to look at and p += 2 stays within the string.
        if (nCharLen != 1 || *p != '%' || p[1] == 0)
        {
            strOut.append(p, nCharLen);
            p += nCharLen;
            continue;
        }
        char sz[32];
        switch (p[1])
        {
        case 'D':
            snprintf(sz, sizeof(sz), "%lld", (long long)GetDays());
            break;
        case 'H':
            snprintf(sz, sizeof(sz), "%02ld", (long)GetHours());
            break;
        case 'M':
            snprintf(sz, sizeof(sz), "%02ld", (long)GetMinutes());
            break;
        case 'S':
            snprintf(sz, sizeof(sz), "%02ld", (long)GetSeconds());
            break;
        case '%':
            snprintf(sz, sizeof(sz), "%%");
            break;
        default:
            snprintf(sz, sizeof(sz), "%%%c", p[1]);
            break;
        }
        strOut += sz;
        p += 2;
    }
    return CString(strOut.data(), (int)strOut.size());
}

//////////////////////////////////////////////////////////////////////////////
// CTime

CTime CTime::GetCurrentTime()
{
    FILETIME ft;
    AfxGetClockUtcTime(&ft);
    // The FILETIME constructor drops the fraction of a second.
    return CTime(ft);
}

// Starts at -1, so every early return below leaves that value as the mark of a failed conversion.
CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) : m_time(-1)
{
    // Carry months into years, then count the rest in seconds, so that fields
    // out of range move the date the way mktime does.
    LONGLONG nMonths = LONGLONG(nYear) * 12 + (nMonth - 1);
    // Rounds down for negative counts too. Month 14 of 2023 gives 24289 months, which is year 2024
    // and month 2; month 0 of 2024 gives December 2023.
    LONGLONG nYearNorm = nMonths >= 0 ? nMonths / 12 : (nMonths - 11) / 12;
    int nMonthNorm = int(nMonths - nYearNorm * 12) + 1;
    if (nYearNorm < 1601 || nYearNorm > 30827)
        return;
    // The day is an offset from the first of the month, so day 32 of January lands on 1 February
    // and day 0 on the last day of the month before.
    LONGLONG nLocal = (DaysFromCivil(nYearNorm, nMonthNorm, 1) + (nDay - 1)) * 86400LL + LONGLONG(nHour) * 3600 +
                      LONGLONG(nMin) * 60 + nSec;
    SYSTEMTIME stLocal, stUtc;
    FILETIME ftUtc;
    // nLocal is the local clock reading counted as if it were UTC. This call just splits it back
    // into normalized fields, and also rejects days or hours that carried the date out of range.
    if (!TimeToUtcSystemTime(nLocal, stLocal))
        return;
    TIME_ZONE_INFORMATION tzi;
    // A null zone makes Windows use the system's current one. The zone's rules settle daylight
    // saving here; nDST is not consulted.
    if (!TzSpecificLocalTimeToSystemTime(AfxGetProgramTimeZone(&tzi) ? &tzi : nullptr, &stLocal, &stUtc) || !SystemTimeToFileTime(&stUtc, &ftUtc))
        return;
    m_time = FileTimeToTime(ftUtc);
}

// The date word packs years since 1980, month and day; the time word stores seconds in units of
// two. Date 0x5821 unpacks to 44, 1 and 1, which is 2024-01-01. A zero date word has month 0 and
// day 0, and carries back to 1979-11-30.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0x0F, wDosDate & 0x1F, wDosTime >> 11, (wDosTime >> 5) & 0x3F,
            (wDosTime & 0x1F) * 2, nDST)
{
}

// The weekday and milliseconds of sysTime are ignored.
CTime::CTime(const SYSTEMTIME& sysTime, int nDST)
    : CTime(sysTime.wYear, sysTime.wMonth, sysTime.wDay, sysTime.wHour, sysTime.wMinute, sysTime.wSecond, nDST)
{
}

CTime::CTime(const FILETIME& fileTime, int nDST) : m_time(FileTimeToTime(fileTime)) {}

BOOL CTime::ToTime32(INT32* pnTime) const
{
    if (!IsTime32Range(m_time))
        return FALSE;
    if (pnTime != nullptr)
        *pnTime = INT32(m_time);
    return TRUE;
}

INT32 CTime::GetTime32() const
{
    // Compared in 64 bits before the cast, which would otherwise wrap a time after 2038 to a
    // negative value.
    if (m_time < -2147483647LL - 1)
        return -2147483647 - 1;
    if (m_time > 2147483647LL)
        return 2147483647;
    return INT32(m_time);
}

// The one path from the stored time to local fields. The getters call it separately, so reading
// several fields repeats the conversion; GetAsSystemTime fetches them all at once.
BOOL CTime::GetLocalFields(SYSTEMTIME& st) const
{
    SYSTEMTIME stUtc;
    if (!TimeToUtcSystemTime(m_time, stUtc))
        return FALSE;
    TIME_ZONE_INFORMATION tzi;
    return SystemTimeToTzSpecificLocalTime(AfxGetProgramTimeZone(&tzi) ? &tzi : nullptr, &stUtc, &st);
}

int CTime::GetYear() const
{
    SYSTEMTIME st;
    return GetLocalFields(st) ? st.wYear : 0;
}

int CTime::GetMonth() const
{
    SYSTEMTIME st;
    return GetLocalFields(st) ? st.wMonth : 0;
}

int CTime::GetDay() const
{
    SYSTEMTIME st;
    return GetLocalFields(st) ? st.wDay : 0;
}

int CTime::GetHour() const
{
    SYSTEMTIME st;
    return GetLocalFields(st) ? st.wHour : 0;
}

int CTime::GetMinute() const
{
    SYSTEMTIME st;
    return GetLocalFields(st) ? st.wMinute : 0;
}

int CTime::GetSecond() const
{
    SYSTEMTIME st;
    return GetLocalFields(st) ? st.wSecond : 0;
}

int CTime::GetDayOfWeek() const
{
    SYSTEMTIME st;
    // Windows counts Sunday as 0. Adding 1 leaves 0 free to mean failure.
    return GetLocalFields(st) ? st.wDayOfWeek + 1 : 0;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    // Shared by calls on the same thread: the next GetGmtTm without a buffer overwrites the
    // result. GetLocalTm has a separate buffer, so the two don't disturb each other.
    static thread_local struct tm tmBuffer;
    SYSTEMTIME st;
    if (!TimeToUtcSystemTime(m_time, st))
        return nullptr;
    if (ptm == nullptr)
        ptm = &tmBuffer;
    FillTm(st, ptm, 0);
    return ptm;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    static thread_local struct tm tmBuffer;
    SYSTEMTIME st;
    if (!GetLocalFields(st))
        return nullptr;
    if (ptm == nullptr)
        ptm = &tmBuffer;
    // Daylight saving is in force when the offset from UTC is not the standard one.
    int nIsDst = 0;
    TIME_ZONE_INFORMATION tzi;
    if (AfxGetProgramTimeZone(&tzi) || GetTimeZoneInformation(&tzi) != TIME_ZONE_ID_INVALID)
    {
        LONGLONG nLocal =
            DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400LL + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
        // Treating the local fields as UTC and subtracting the true time leaves the zone offset.
        // With a Bias of -60 and StandardBias 0, the standard offset is 60 minutes; a summer
        // offset of 120 differs, so the flag becomes 1.
        LONGLONG nOffsetMinutes = (nLocal - m_time) / 60;
        nIsDst = nOffsetMinutes != -LONGLONG(tzi.Bias + tzi.StandardBias) ? 1 : 0;
    }
    FillTm(st, ptm, nIsDst);
    return ptm;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& timeDest) const
{
    // Filled locally first, so timeDest stays unchanged on failure.
    SYSTEMTIME st;
    if (!GetLocalFields(st))
        return FALSE;
    st.wMilliseconds = 0;
    timeDest = st;
    return TRUE;
}

BOOL CTime::GetAsUtcSystemTime(SYSTEMTIME& timeDest) const
{
    SYSTEMTIME st;
    if (!TimeToUtcSystemTime(m_time, st))
        return FALSE;
    timeDest = st;
    return TRUE;
}

BOOL CTime::GetAsFileTime(FILETIME& fileTime) const
{
    return TimeToFileTime(m_time, fileTime);
}

CString CTime::Format(LPCTSTR pszFormat) const
{
    SYSTEMTIME st;
    if (!GetLocalFields(st))
        return CString();
    return FormatFields(st, pszFormat);
}

CString CTime::Format(UINT nFormatID) const
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    // The loaded string selects the LPCTSTR overload, which does the formatting.
    return Format(strFormat);
}

CString CTime::FormatGmt(LPCTSTR pszFormat) const
{
    SYSTEMTIME st;
    if (!TimeToUtcSystemTime(m_time, st))
        return CString();
    return FormatFields(st, pszFormat);
}

CString CTime::FormatGmt(UINT nFormatID) const
{
    CString strFormat;
    strFormat.LoadString(nFormatID);
    return FormatGmt(strFormat);
}

BOOL AfxIsLeapYear(int nYear)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int AfxGetDaysInMonth(int nYear, int nMonth)
{
    static const int rgnDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Checked before the table is indexed with nMonth - 1.
    if (nMonth < 1 || nMonth > 12)
        return 0;
    return nMonth == 2 && AfxIsLeapYear(nYear) ? 29 : rgnDays[nMonth - 1];
}
