// Beijing time: splitting and making time values by arithmetic, checked against
// tables, against the runtime's UTC breakdown shifted by eight hours, and
// unchanged when the process runs under other TZ settings.
#include "ZoneTime.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <time.h>

namespace
{
// Counts days from 1970-01-01 without CZoneTime, so the expected values stay independent of it.
// The year is taken to begin in March, which puts the leap day last. For 1970-01-01 y becomes
// 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March counts as month 0 and February as 11. The -3 turns unsigned and wraps, but the sum
    // wraps back, so m = 3 gives 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// Seconds since 1970 UTC of a UTC date and time.
long long UtcSeconds(int y, int mo, int d, int h, int mi, int s)
{
    // Callers pass a Beijing time eight hours earlier: 2024-03-04 00:30 becomes 2024-03-03 16:30.
    // The long long day count keeps the product from overflowing 32 bits.
    return DaysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s;
}

// wday counts from Sunday as 0 and yday from 1 January as 0. A value that is not valid expects -1
// in every field.
struct SplitCase
{
    long long nTime;
    bool bValid;
    int y, mo, d, h, mi, s, wday, yday;
};

// GetTime must return the raw value even when it is not valid and the fields read -1. The daylight
// flag is 0 either way.
void ExpectSplit(const SplitCase& c)
{
    CZoneTime t(INT32(c.nTime));
    SCOPED_TRACE(c.nTime);
    EXPECT_EQ(c.bValid, t.IsValid() != FALSE);
    EXPECT_EQ(INT32(c.nTime), t.GetTime());
    EXPECT_EQ(c.y, t.GetYear());
    EXPECT_EQ(c.mo, t.GetMonth());
    EXPECT_EQ(c.d, t.GetDay());
    EXPECT_EQ(c.h, t.GetHour());
    EXPECT_EQ(c.mi, t.GetMinute());
    EXPECT_EQ(c.s, t.GetSecond());
    EXPECT_EQ(c.wday, t.GetDayOfWeek());
    EXPECT_EQ(c.yday, t.GetDayOfYear());
    EXPECT_EQ(0, t.GetTm().tm_isdst);
}

// The rows sit on both sides of the valid range's ends and of Beijing midnight: 57600 + 28800 =
// 86400, exactly one day, so the date turns there. The smallest 32-bit value is written as a
// subtraction because 2147483648 does not fit an int.
const SplitCase s_splitCases[] = {
    {0, true, 1970, 1, 1, 8, 0, 0, 4, 0}, // Thursday
    {57599, true, 1970, 1, 1, 23, 59, 59, 4, 0},
    {57600, true, 1970, 1, 2, 0, 0, 0, 5, 1},
    {2147356800, true, 2038, 1, 18, 0, 0, 0, 1, 17}, // the last valid value
    {2147356799, true, 2038, 1, 17, 23, 59, 59, 0, 16},
    {2147356801, false, -1, -1, -1, -1, -1, -1, -1, -1},
    {2147483647, false, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, false, -1, -1, -1, -1, -1, -1, -1, -1},
    {-2147483647 - 1, false, -1, -1, -1, -1, -1, -1, -1, -1},
    // Sunday 2024-03-03 16:30 UTC is Monday 00:30 in Beijing.
    {UtcSeconds(2024, 3, 3, 16, 30, 0), true, 2024, 3, 4, 0, 30, 0, 1, 63},
    {UtcSeconds(2024, 3, 3, 15, 59, 59), true, 2024, 3, 3, 23, 59, 59, 0, 62},
    // Leap days and the last day of a leap year.
    {UtcSeconds(1972, 2, 28, 16, 0, 0), true, 1972, 2, 29, 0, 0, 0, 2, 59},
    {UtcSeconds(2000, 2, 29, 3, 4, 5), true, 2000, 2, 29, 11, 4, 5, 2, 59},
    {UtcSeconds(2000, 12, 31, 15, 0, 0), true, 2000, 12, 31, 23, 0, 0, 0, 365},
    {UtcSeconds(2001, 3, 1, 0, 0, 0), true, 2001, 3, 1, 8, 0, 0, 4, 59},
};
}

TEST(ZoneTime, SplitTable)
{
    for (const SplitCase& c : s_splitCases)
        ExpectSplit(c);
}

TEST(ZoneTime, DefaultIsNotValid)
{
    CZoneTime t;
    EXPECT_EQ(-1, t.GetTime());
    EXPECT_FALSE(t.IsValid());
    EXPECT_EQ(-1, t.GetYear());
    EXPECT_EQ(-1, t.GetSecond());
    EXPECT_TRUE(t.SetTime(0));
    EXPECT_EQ(1970, t.GetYear());
    EXPECT_EQ(8, t.GetHour());
    // The same object goes from valid back to not valid, so fields split for the earlier value
    // must not linger.
    EXPECT_FALSE(t.SetValue(2147356801));
    EXPECT_EQ(-1, t.GetYear());
    EXPECT_EQ(-1, t.GetTm().tm_mday);
    EXPECT_TRUE(t.SetValue(2147356800));
    EXPECT_EQ(2038, t.GetYear());
}

TEST(ZoneTime, MakeTable)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        long long nExpected; // -1: refused
        // Separate from nExpected, because a value can be made and still lie outside the valid
        // range: 1970-01-01 00:00 gives -28800.
        bool bValid;
    };
    // Months carry into the year both ways: month -11 lies twelve months before month 1, so 2005
    // becomes January 2004. 2038-01-19 11:14:07 in Beijing is 2147483647, so one second more no
    // longer fits 32 bits.
    const Case cases[] = {
        {1970, 1, 1, 8, 0, 0, 0, true},
        {1970, 1, 1, 0, 0, 0, -28800, false}, // before 1970 UTC
        {2038, 1, 18, 0, 0, 0, 2147356800, true},
        {2038, 1, 18, 0, 0, 1, 2147356801, false},
        {2038, 1, 19, 3, 14, 7, 2147483647LL - 28800, false},
        {2038, 1, 19, 11, 14, 8, -1, false}, // beyond 32 bits
        {2024, 3, 4, 0, 30, 0, UtcSeconds(2024, 3, 3, 16, 30, 0), true},
        {2004, 13, 1, 0, 0, 0, UtcSeconds(2004, 12, 31, 16, 0, 0), true},  // 2005-01-01
        {2005, 0, 1, 0, 0, 0, UtcSeconds(2004, 11, 30, 16, 0, 0), true},   // 2004-12-01
        {2005, -11, 1, 0, 0, 0, UtcSeconds(2003, 12, 31, 16, 0, 0), true}, // 2004-01-01
        {2005, -12, 1, 0, 0, 0, UtcSeconds(2003, 11, 30, 16, 0, 0), true}, // 2003-12-01
        {2004, 3, 0, 12, 0, 0, UtcSeconds(2004, 2, 29, 4, 0, 0), true},    // day 0: last of February
        {2004, 2, 28, 24, 0, 0, UtcSeconds(2004, 2, 28, 16, 0, 0), true},  // hour 24 carries
        {2000, 3, 1, 0, 0, 0, UtcSeconds(2000, 2, 29, 16, 0, 0), true},
        {1968, 1, 1, 0, 0, 0, -1, false},                                    // year before 1969
        {1969, 12, 31, 23, 0, 0, UtcSeconds(1969, 12, 31, 15, 0, 0), false}, // before 1970: not valid
        {2040, 1, 1, 0, 0, 0, -1, false},                                    // year after 2039
        {2039, 13, 1, 0, 0, 0, -1, false},                                   // carries into 2040
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.mo) + "-" + std::to_string(c.d) + " " +
                     std::to_string(c.h) + ":" + std::to_string(c.mi) + ":" + std::to_string(c.s));
        EXPECT_EQ(c.nExpected, CZoneTime::MakeTime(c.y, c.mo, c.d, c.h, c.mi, c.s));
        CZoneTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(c.nExpected, t.GetTime());
        EXPECT_EQ(c.bValid, t.IsValid() != FALSE);
    }
    // Month 13 of 2004 reads back as January 2005.
    CZoneTime t(2004, 13, 1, 0, 0, 0);
    EXPECT_EQ(2005, t.GetYear());
    EXPECT_EQ(1, t.GetMonth());
    EXPECT_EQ(1, t.GetDay());
}

// Many values across the whole range against the runtime's UTC breakdown of the
// value plus eight hours, and back through MakeTime.
static void CheckAgainstUtcBreakdown()
{
    unsigned long long nSeed = 12345;
    for (int i = 0; i < 20000; ++i)
    {
        nSeed = nSeed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The shift leaves the upper 31 bits and the remainder folds them into 0 to 2147356800,
        // exactly the valid range.
        INT32 nTime = INT32((nSeed >> 33) % 2147356801ULL);
        // Random values would hardly hit the ends of the range, so the first rounds take both ends
        // and 2000-02-29 00:00 UTC.
        if (i < 3)
            nTime = i == 0 ? 0 : (i == 1 ? 2147356800 : 951782400);
        CZoneTime t(nTime);
        // _gmtime64_s applies no time zone, so adding 28800 seconds makes its UTC fields read as
        // Beijing time.
        __time64_t nShifted = __time64_t(nTime) + 28800;
        struct tm utc;
        ASSERT_EQ(0, _gmtime64_s(&utc, &nShifted));
        ASSERT_TRUE(t.IsValid()) << nTime;
        ASSERT_EQ(utc.tm_year + 1900, t.GetYear()) << nTime;
        ASSERT_EQ(utc.tm_mon + 1, t.GetMonth()) << nTime;
        ASSERT_EQ(utc.tm_mday, t.GetDay()) << nTime;
        ASSERT_EQ(utc.tm_hour, t.GetHour()) << nTime;
        ASSERT_EQ(utc.tm_min, t.GetMinute()) << nTime;
        ASSERT_EQ(utc.tm_sec, t.GetSecond()) << nTime;
        ASSERT_EQ(utc.tm_wday, t.GetDayOfWeek()) << nTime;
        ASSERT_EQ(utc.tm_yday, t.GetDayOfYear()) << nTime;
        ASSERT_EQ(nTime, CZoneTime::MakeTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
                                             t.GetSecond()));
    }
}

TEST(ZoneTime, AgreesWithUtcPlusEightHours)
{
    CheckAgainstUtcBreakdown();
}

// The process's TZ setting changes what the runtime calls local time, and
// nothing of Beijing time. The setting is restored afterwards.
TEST(ZoneTime, IndependentOfTheProcessTimeZone)
{
    const char* pszOld = getenv("TZ");
    // Copied before _putenv runs, as the pointer from getenv may not outlive a change to the
    // environment.
    std::string strOld = pszOld != NULL ? pszOld : "";
    bool bHadOld = pszOld != NULL;

    for (const char* pszZone : {"TZ=UTC0", "TZ=EST5", "TZ=JST-9"})
    {
        SCOPED_TRACE(pszZone);
        ASSERT_EQ(0, _putenv(pszZone));
        _tzset();
        // The runtime took the setting: local time now differs by zone.
        __time64_t nZero = 0;
        struct tm local;
        ASSERT_EQ(0, _localtime64_s(&local, &nZero));
        // The letter after TZ= picks the zone. The number in a TZ setting counts hours west of
        // UTC, so at time 0 EST5 shows 19:00 of the day before and JST-9 shows 09:00.
        int nExpectedHour = pszZone[3] == 'U' ? 0 : (pszZone[3] == 'E' ? 19 : 9);
        EXPECT_EQ(nExpectedHour, local.tm_hour);

        for (const SplitCase& c : s_splitCases)
            ExpectSplit(c);
        EXPECT_EQ(UtcSeconds(2024, 3, 3, 16, 30, 0), CZoneTime::MakeTime(2024, 3, 4, 0, 30, 0));
        EXPECT_EQ(0, CZoneTime::MakeTime(1970, 1, 1, 8, 0, 0));
        CheckAgainstUtcBreakdown();
    }

    // In the Microsoft runtime TZ= with nothing after it removes the variable, so a process that
    // started without TZ ends without it.
    std::string strRestore = "TZ=" + (bHadOld ? strOld : std::string());
    _putenv(strRestore.c_str());
    _tzset();
}
