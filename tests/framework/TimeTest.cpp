/*
 * Checks how times are read from the clock source, split into local and UTC fields, formatted,
 * converted to other time types and combined with spans. Expected values are fixed literals, many
 * of them in local time, so the fixture skips its tests unless the machine runs at UTC+8. Tests
 * that replace the clock share that process-wide setting with the rest, and the fixture restores
 * the default after each test. The calendar checks at the end depend on no zone and run without
 * the fixture.
 */
#include "Time.h"
#include "Clock.h"
#include "StringTestIds.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
// The length is passed explicitly, so a zero byte inside the string would show up in a comparison
// instead of cutting it short.
std::string Bytes(const CString& str)
{
    return std::string((LPCTSTR)str, str.GetLength());
}

// The broken-down checks assume the test environment's zone, Beijing time
// (UTC+8, no daylight saving).
bool IsBeijingTime()
{
    TIME_ZONE_INFORMATION tzi;
    DWORD dwResult = GetTimeZoneInformation(&tzi);
    // Bias is UTC minus local time in minutes, so eight hours ahead is -480. A zone with that bias
    // but daylight saving in effect is turned away, because its local hours would be shifted.
    return dwResult != TIME_ZONE_ID_INVALID && tzi.Bias == -480 && dwResult != TIME_ZONE_ID_DAYLIGHT;
}

class TimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running; TearDown is still called.
        if (!IsBeijingTime())
            GTEST_SKIP() << "needs the UTC+8 zone of the test environment (TZ=Asia/Shanghai)";
    }
    void TearDown() override { AfxSetClockSource(nullptr); }
};
} // namespace

TEST_F(TimeTest, CurrentTimeComesFromTheClockSource)
{
    CFixedClockSource clock;
    clock.SetUnixTime(1700000000); // 2023-11-14 22:13:20 UTC
    AfxSetClockSource(&clock);
    CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(1700000000, now.GetTime());
    // 22:13:20 UTC plus eight hours passes midnight, so the local date is the 15th.
    EXPECT_EQ("2023-11-15 06:13:20", Bytes(now.Format("%Y-%m-%d %H:%M:%S")));

    // Advance counts in milliseconds: 90 * 1000 moves the clock on by 90 seconds, from 1700000000
    // to 1700000090.
    clock.Advance(90 * 1000);
    EXPECT_EQ(1700000090, CTime::GetCurrentTime().GetTime());

    AfxSetClockSource(nullptr);
    time_t tNow = time(nullptr);
    // The two clock readings are taken one after the other, so a few seconds of difference are
    // allowed.
    EXPECT_LE(std::llabs(CTime::GetCurrentTime().GetTime() - (long long)tNow), 5);
}

TEST_F(TimeTest, LocalFields)
{
    struct Case
    {
        // The day of the week counts from 1 for Sunday to 7 for Saturday, unlike tm_wday, which
        // starts at 0.
        __time64_t time;
        int nYear, nMonth, nDay, nHour, nMinute, nSecond, nDayOfWeek;
    };
    // The rows sit at edges: the two around 1704038400 are one second apart across the local new
    // year, which is 16:00 UTC, and the negative one lies before the epoch. Time 0 reads as 08:00
    // because of the zone.
    const Case cases[] = {
        {0, 1970, 1, 1, 8, 0, 0, 5},               // Thursday
        {1709179200, 2024, 2, 29, 12, 0, 0, 5},    // leap day, Thursday
        {1704038399, 2023, 12, 31, 23, 59, 59, 1}, // Sunday
        {1704038400, 2024, 1, 1, 0, 0, 0, 2},      // Monday
        {-86400, 1969, 12, 31, 8, 0, 0, 4},        // before 1970, Wednesday
        {2147483647, 2038, 1, 19, 11, 14, 7, 3},   // Tuesday
        {4102444800LL, 2100, 1, 1, 8, 0, 0, 6},    // beyond 32 bits, Friday
    };
    for (const Case& c : cases)
    {
        CTime t(c.time);
        SCOPED_TRACE(c.time);
        EXPECT_EQ(c.nYear, t.GetYear());
        EXPECT_EQ(c.nMonth, t.GetMonth());
        EXPECT_EQ(c.nDay, t.GetDay());
        EXPECT_EQ(c.nHour, t.GetHour());
        EXPECT_EQ(c.nMinute, t.GetMinute());
        EXPECT_EQ(c.nSecond, t.GetSecond());
        EXPECT_EQ(c.nDayOfWeek, t.GetDayOfWeek());
        // And back from the fields.
        EXPECT_EQ(c.time, CTime(c.nYear, c.nMonth, c.nDay, c.nHour, c.nMinute, c.nSecond).GetTime());
    }
}

// Fields outside their range are carried into the next larger one: January 32 becomes February 1,
// month 13 the next January, and minute -1 the last minute of the year before.
TEST_F(TimeTest, ComponentsCarryOver)
{
    EXPECT_EQ(CTime(2024, 2, 1, 0, 0, 0), CTime(2024, 1, 32, 0, 0, 0));
    EXPECT_EQ(CTime(2024, 1, 1, 0, 0, 0), CTime(2023, 13, 1, 0, 0, 0));
    EXPECT_EQ(CTime(2024, 3, 1, 0, 0, 0), CTime(2024, 2, 30, 0, 0, 0));
    EXPECT_EQ(CTime(2023, 3, 1, 0, 0, 0), CTime(2023, 2, 29, 0, 0, 0));
    EXPECT_EQ(CTime(2023, 12, 31, 23, 59, 0), CTime(2024, 1, 1, 0, -1, 0));
    EXPECT_EQ(CTime(2023, 1, 2, 1, 0, 0), CTime(2023, 1, 1, 25, 0, 0));
    // A year the conversion does not take yields -1 instead of a carried-over date.
    EXPECT_EQ(-1, CTime(1500, 1, 1, 0, 0, 0).GetTime());
}

TEST_F(TimeTest, SystemTimeAndFileTime)
{
    SYSTEMTIME st = {};
    st.wYear = 2024;
    st.wMonth = 6;
    st.wDay = 18;
    st.wHour = 9;
    st.wMinute = 30;
    st.wSecond = 15;
    // Times hold whole seconds. The 999 milliseconds are dropped, not rounded up, so the second
    // stays 15 and the way back gives 0.
    st.wMilliseconds = 999;
    CTime t(st);
    EXPECT_EQ(1718674215, t.GetTime()); // 01:30:15 UTC

    SYSTEMTIME stBack = {};
    ASSERT_TRUE(t.GetAsSystemTime(stBack));
    EXPECT_EQ(2024, stBack.wYear);
    EXPECT_EQ(6, stBack.wMonth);
    EXPECT_EQ(18, stBack.wDay);
    EXPECT_EQ(9, stBack.wHour);
    EXPECT_EQ(30, stBack.wMinute);
    EXPECT_EQ(15, stBack.wSecond);
    EXPECT_EQ(0, stBack.wMilliseconds);
    EXPECT_EQ(2, stBack.wDayOfWeek); // Tuesday

    SYSTEMTIME stUtc = {};
    ASSERT_TRUE(t.GetAsUtcSystemTime(stUtc));
    EXPECT_EQ(1, stUtc.wHour);

    // A file time is UTC.
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&stUtc, &ft));
    EXPECT_EQ(t, CTime(ft));
    FILETIME ftBack;
    ASSERT_TRUE(t.GetAsFileTime(ftBack));
    EXPECT_EQ(ft.dwLowDateTime, ftBack.dwLowDateTime);
    EXPECT_EQ(ft.dwHighDateTime, ftBack.dwHighDateTime);

    // MS-DOS date and time words: 2024-06-18 09:30:14.
    WORD wDosDate = WORD(((2024 - 1980) << 9) | (6 << 5) | 18);
    // The DOS format stores seconds halved to fit five bits, so 7 stands for 14 and the result is
    // one second less than the time used above.
    WORD wDosTime = WORD((9 << 11) | (30 << 5) | 7);
    EXPECT_EQ(1718674214, CTime(wDosDate, wDosTime).GetTime());
}

TEST_F(TimeTest, BrokenDownTm)
{
    CTime t(1718674215); // 2024-06-18 09:30:15 local, 01:30:15 UTC
    struct tm tmLocal = {};
    ASSERT_EQ(&tmLocal, t.GetLocalTm(&tmLocal));
    // The C structure counts years from 1900 and months from 0: 124 is 2024 and 5 is June. June 18
    // is day 152 + 18 = 170 of this leap year, or 169 counted from 0.
    EXPECT_EQ(124, tmLocal.tm_year);
    EXPECT_EQ(5, tmLocal.tm_mon);
    EXPECT_EQ(18, tmLocal.tm_mday);
    EXPECT_EQ(9, tmLocal.tm_hour);
    EXPECT_EQ(2, tmLocal.tm_wday);
    EXPECT_EQ(169, tmLocal.tm_yday);
    EXPECT_EQ(0, tmLocal.tm_isdst);
    struct tm* ptmGmt = t.GetGmtTm();
    ASSERT_NE(nullptr, ptmGmt);
    EXPECT_EQ(1, ptmGmt->tm_hour);
    EXPECT_EQ(30, ptmGmt->tm_min);
}

TEST_F(TimeTest, Format)
{
    CTime t(2024, 3, 5, 14, 7, 9); // a Tuesday
    struct Case
    {
        const char* pszFormat;
        const char* pszExpected;
    };
    // The # flag drops leading zeros, so %#m gives 3 and not 03. Day 65 is 31 + 29 + 5, padded to
    // three digits. An unknown specifier and a lone % at the end come out unchanged.
    const Case cases[] = {
        {"%Y-%m-%d %H:%M:%S", "2024-03-05 14:07:09"},
        {"%y/%m/%d", "24/03/05"},
        {"%Y%m%d", "20240305"},
        {"%a %A %b %B", "Tue Tuesday Mar March"},
        {"%j", "065"},
        {"%I:%M %p", "02:07 PM"},
        {"%#m/%#d %#H", "3/5 14"},
        {"100%%", "100%"},
        {"%w", "2"},
        {"%c", "03/05/24 14:07:09"},
        {"%x %X", "03/05/24 14:07:09"},
        {"%Y年%m月%d日 - %H点%M分", "2024年03月05日 - 14点07分"},
        {"%Q%", "%Q%"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pszExpected, Bytes(t.Format(c.pszFormat))) << c.pszFormat;

    // Hour 0 is written as 12 on the twelve-hour clock.
    EXPECT_EQ("12 AM", Bytes(CTime(2024, 3, 5, 0, 0, 0).Format("%I %p")));
    EXPECT_EQ("2024-03-05 06:07:09", Bytes(t.FormatGmt("%Y-%m-%d %H:%M:%S")));
}

TEST_F(TimeTest, ThirtyTwoBitRecordTimes)
{
    struct Case
    {
        INT32 nTime;
        const char* pszUtc;
    };
    // The lowest value is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not give an int constant.
    const Case cases[] = {
        {0, "1970-01-01 00:00:00"},  {-2147483647 - 1, "1901-12-13 20:45:52"}, {2147483647, "2038-01-19 03:14:07"},
        {-1, "1969-12-31 23:59:59"}, {1700000000, "2023-11-14 22:13:20"},
    };
    for (const Case& c : cases)
    {
        CTime t = CTime::FromTime32(c.nTime);
        EXPECT_EQ(c.nTime, t.GetTime());
        EXPECT_EQ(c.pszUtc, Bytes(t.FormatGmt("%Y-%m-%d %H:%M:%S")));
        // The odd starting value proves that ToTime32 wrote the result.
        INT32 nBack = 12345;
        EXPECT_TRUE(t.ToTime32(&nBack));
        EXPECT_EQ(c.nTime, nBack);
        EXPECT_EQ(c.nTime, t.GetTime32());
    }

    // One second past the 32-bit range, ToTime32 fails and leaves its output alone, while
    // GetTime32 clamps to the nearest limit. The same goes for clamping below the range.
    CTime tLate(2147483648LL);
    INT32 nUntouched = 77;
    EXPECT_FALSE(tLate.ToTime32(&nUntouched));
    EXPECT_EQ(77, nUntouched);
    EXPECT_EQ(2147483647, tLate.GetTime32());
    EXPECT_EQ(-2147483647 - 1, CTime(-2147483649LL).GetTime32());
    EXPECT_FALSE(CTime::IsTime32Range(-2147483649LL));
    EXPECT_TRUE(CTime::IsTime32Range(-2147483648LL));
}

TEST_F(TimeTest, ArithmeticAndComparison)
{
    CTime t1(2024, 2, 28, 23, 0, 0);
    // The span is days, hours, minutes, seconds. One day on is February 29, 23:00; another 2:03:04
    // crosses into March 1.
    CTime t2 = t1 + CTimeSpan(1, 2, 3, 4);
    EXPECT_EQ("2024-03-01 01:03:04", Bytes(t2.Format("%Y-%m-%d %H:%M:%S")));
    CTimeSpan span = t2 - t1;
    // 86400 + 7200 + 180 + 4 = 93784. The GetTotal forms count the whole span, 26 hours or 1563
    // minutes, while GetHours and GetMinutes give what is left after the larger units.
    EXPECT_EQ(93784, span.GetTotalSeconds());
    EXPECT_EQ(1, span.GetDays());
    EXPECT_EQ(26, span.GetTotalHours());
    EXPECT_EQ(2, span.GetHours());
    EXPECT_EQ(1563, span.GetTotalMinutes());
    EXPECT_EQ(3, span.GetMinutes());
    EXPECT_EQ(4, span.GetSeconds());
    EXPECT_EQ("1 02:03:04 %", Bytes(span.Format("%D %H:%M:%S %%")));
    EXPECT_EQ(t1, t2 - span);

    CTime t3 = t1;
    t3 += CTimeSpan(0, 0, 0, 30);
    t3 -= CTimeSpan(0, 0, 1, 0);
    EXPECT_EQ(t1.GetTime() - 30, t3.GetTime());
    EXPECT_TRUE(t3 < t1);
    EXPECT_TRUE(t1 > t3);
    EXPECT_TRUE(t3 <= t1);
    EXPECT_TRUE(t1 >= t3);
    EXPECT_TRUE(t1 != t3);
    EXPECT_FALSE(t1 == t3);

    CTimeSpan spanNegative = t3 - t1;
    EXPECT_EQ(-30, spanNegative.GetTotalSeconds());
    EXPECT_TRUE(spanNegative < CTimeSpan(0));
    EXPECT_EQ(CTimeSpan(30), -spanNegative);
    // The steps cancel out: 93784 - 30 - 4 + 34 is 93784 again.
    CTimeSpan spanSum = span + spanNegative;
    spanSum -= CTimeSpan(4);
    spanSum += CTimeSpan(0, 0, 0, 34);
    EXPECT_EQ(span, spanSum);
}

TEST_F(TimeTest, FormatFromResource)
{
    CTime t(2024, 3, 5, 14, 7, 9);
    // The cast picks the overload that takes a string resource id and loads the format from there.
    EXPECT_EQ("2024年03月05日", Bytes(t.Format((UINT)IDS_TEST_TIME_FORMAT)));
}

// Century years are leap years only when divisible by 400, hence 28 days for 1900 and 29 for 2000.
// Months 0 and 13 give 0 days.
TEST(CalendarTest, LeapYearsAndDaysOfMonths)
{
    struct Case
    {
        int nYear, nMonth, nDays;
    } cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2026, 1, 31}, {2026, 4, 30},
                 {2026, 12, 31}, {2026, 0, 0},  {2026, 13, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.nDays, AfxGetDaysInMonth(c.nYear, c.nMonth)) << c.nYear << "-" << c.nMonth;
    EXPECT_TRUE(AfxIsLeapYear(2400));
    EXPECT_FALSE(AfxIsLeapYear(2100));
}
