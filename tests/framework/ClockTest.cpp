/*
 * Checks that program time can be replaced by a fixed source, and that requests to change the
 * machine's clock or time zone are recorded while the machine's own settings stay put. The
 * installed source and the request records are global state shared by the tests, so the fixture
 * clears the records around each body and puts the default source back afterwards. Sources are set
 * in UTC, and local times are worked out from the zone in force.
 */
#include "Clock.h"
#include "Time.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
ULONGLONG ToUInt64(const FILETIME& ft)
{
    // The high half must be widened to 64 bits before the shift; shifting a 32-bit DWORD by 32
    // would be undefined. The result counts 100 ns units since 1601.
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

SYSTEMTIME MakeSystemTime(WORD wYear, WORD wMonth, WORD wDay, WORD wHour, WORD wMinute, WORD wSecond)
{
    SYSTEMTIME st = {};
    st.wYear = wYear;
    st.wMonth = wMonth;
    st.wDay = wDay;
    st.wHour = wHour;
    st.wMinute = wMinute;
    st.wSecond = wSecond;
    return st;
}

class ClockTest : public ::testing::Test
{
protected:
    // A skip raised here keeps the test body from running, but gtest still calls TearDown.
    void SetUp() override
    {
        // These tests must never reach the real clock.
        if (AfxIsClockSetAllowed())
            GTEST_SKIP() << "QUOVEX_ALLOW_CLOCK_SET=1 is set; refusing to run clock tests";
        AfxResetClockRequests();
    }
    void TearDown() override
    {
        // Test bodies install the address of a local object, so the source must be dropped before
        // the next test asks for the time.
        AfxSetClockSource(nullptr);
        AfxResetClockRequests();
    }
};
} // namespace

TEST_F(ClockTest, DefaultIsTheSystemClock)
{
    CClockSource* pDefault = AfxGetClockSource();
    ASSERT_NE(nullptr, pDefault);
    FILETIME ftSystem, ftClock;
    GetSystemTimeAsFileTime(&ftSystem);
    AfxGetClockUtcTime(&ftClock);
    // The difference is unsigned: a clock reading earlier than the system reading would wrap to a
    // huge number and fail too. The limit is 5 seconds in 100 ns units.
    EXPECT_LT(ToUInt64(ftClock) - ToUInt64(ftSystem), 5ULL * 10000000ULL);

    CFixedClockSource fixed;
    AfxSetClockSource(&fixed);
    EXPECT_EQ(&fixed, AfxGetClockSource());
    AfxSetClockSource(nullptr);
    EXPECT_EQ(pDefault, AfxGetClockSource());
}

TEST_F(ClockTest, FixedSourceStandsStillUntilAdvanced)
{
    CFixedClockSource fixed(MakeSystemTime(2024, 6, 18, 1, 30, 15), 1000);
    AfxSetClockSource(&fixed);

    SYSTEMTIME st;
    AfxGetClockUtcTime(&st);
    EXPECT_EQ(2024, st.wYear);
    EXPECT_EQ(6, st.wMonth);
    EXPECT_EQ(18, st.wDay);
    EXPECT_EQ(1, st.wHour);
    EXPECT_EQ(30, st.wMinute);
    EXPECT_EQ(15, st.wSecond);
    EXPECT_EQ(1000u, AfxGetClockTickCount());
    Sleep(20);
    EXPECT_EQ(1000u, AfxGetClockTickCount());

    // 61500 ms is 1 min 1.5 s, so 01:30:15 becomes 01:31:16.500 and the tick count goes from 1000
    // to 62500.
    fixed.Advance(61500);
    AfxGetClockUtcTime(&st);
    EXPECT_EQ(31, st.wMinute);
    EXPECT_EQ(16, st.wSecond);
    EXPECT_EQ(500, st.wMilliseconds);
    EXPECT_EQ(62500u, AfxGetClockTickCount());

    // Unix time 0 is 1970-01-01, which lies 116444736000000000 units of 100 ns after the FILETIME
    // origin in 1601.
    fixed.SetUnixTime(0);
    FILETIME ft;
    AfxGetClockUtcTime(&ft);
    EXPECT_EQ(116444736000000000ULL, ToUInt64(ft));

    // The tick count wraps at 32 bits: 0xFFFFFFF0 + 0x20 leaves 0x10.
    fixed.SetTickCount(0xFFFFFFF0u);
    fixed.Advance(0x20);
    EXPECT_EQ(0x10u, AfxGetClockTickCount());
}

TEST_F(ClockTest, LocalTimeFollowsTheZone)
{
    TIME_ZONE_INFORMATION tzi;
    DWORD dwZone = GetTimeZoneInformation(&tzi);
    // While daylight time is active, Bias alone does not give the local offset, so that case is
    // skipped as well.
    if (dwZone == TIME_ZONE_ID_INVALID || dwZone == TIME_ZONE_ID_DAYLIGHT || tzi.Bias != -480)
        GTEST_SKIP() << "needs the UTC+8 zone of the test environment";
    // Eight hours on from 20:00 UTC crosses the day, month and year at once: 2024-01-01 04:00
    // local.
    CFixedClockSource fixed(MakeSystemTime(2023, 12, 31, 20, 0, 0));
    AfxSetClockSource(&fixed);
    SYSTEMTIME stLocal;
    AfxGetClockLocalTime(&stLocal);
    EXPECT_EQ(2024, stLocal.wYear);
    EXPECT_EQ(1, stLocal.wMonth);
    EXPECT_EQ(1, stLocal.wDay);
    EXPECT_EQ(4, stLocal.wHour);
}

TEST_F(ClockTest, SettingTheClockIsRecordedNotDone)
{
    SYSTEMTIME stBefore;
    EXPECT_FALSE(AfxGetLastClockRequest(&stBefore));
    EXPECT_EQ(0, AfxGetClockRequestCount());

    SYSTEMTIME stAsked = MakeSystemTime(2001, 2, 3, 4, 5, 6);
    EXPECT_TRUE(AfxSetSystemClock(stAsked));
    SYSTEMTIME stOther = MakeSystemTime(2002, 3, 4, 5, 6, 7);
    EXPECT_TRUE(AfxSetSystemClock(stOther, FALSE));

    SYSTEMTIME stRecorded = {};
    BOOL bLocal = TRUE;
    ASSERT_TRUE(AfxGetLastClockRequest(&stRecorded, &bLocal));
    // A byte comparison also covers the day of the week and the milliseconds, which MakeSystemTime
    // leaves at zero, so the record must hold the request unnormalised.
    EXPECT_EQ(0, memcmp(&stOther, &stRecorded, sizeof(SYSTEMTIME)));
    EXPECT_FALSE(bLocal);
    EXPECT_EQ(2, AfxGetClockRequestCount());

    // The machine's clock did not move.
    SYSTEMTIME stNow;
    GetSystemTime(&stNow);
    EXPECT_GT(stNow.wYear, 2020);

    AfxResetClockRequests();
    EXPECT_FALSE(AfxGetLastClockRequest(&stRecorded));
    EXPECT_EQ(0, AfxGetClockRequestCount());
}

TEST_F(ClockTest, ForcingTheTimeZoneIsRecordedNotDone)
{
    TIME_ZONE_INFORMATION tziBefore = {};
    GetTimeZoneInformation(&tziBefore);

    TIME_ZONE_INFORMATION tziAsked = tziBefore;
    tziAsked.Bias = 300;
    tziAsked.DaylightBias = 0;
    lstrcpynW(tziAsked.StandardName, L"中国标准时间", 32);
    EXPECT_FALSE(AfxGetLastTimeZoneRequest(nullptr));
    EXPECT_TRUE(AfxSetTimeZone(tziAsked));

    TIME_ZONE_INFORMATION tziRecorded = {};
    ASSERT_TRUE(AfxGetLastTimeZoneRequest(&tziRecorded));
    EXPECT_EQ(300, tziRecorded.Bias);
    EXPECT_STREQ(L"中国标准时间", tziRecorded.StandardName);
    EXPECT_EQ(1, AfxGetTimeZoneRequestCount());

    TIME_ZONE_INFORMATION tziAfter = {};
    GetTimeZoneInformation(&tziAfter);
    EXPECT_EQ(tziBefore.Bias, tziAfter.Bias);
}

TEST_F(ClockTest, OnlyTheExactSettingAllowsIt)
{
    wchar_t szOld[16] = {};
    // A result of 0 means there is no value to put back; the restore below then passes null, which
    // deletes the variable.
    DWORD dwOld = GetEnvironmentVariableW(L"QUOVEX_ALLOW_CLOCK_SET", szOld, 16);
    // Values that must not enable setting the clock.
    for (LPCWSTR pszValue : {L"0", L"yes", L"11", L""})
    {
        SetEnvironmentVariableW(L"QUOVEX_ALLOW_CLOCK_SET", pszValue);
        EXPECT_FALSE(AfxIsClockSetAllowed()) << "value " << testing::PrintToString(std::wstring(pszValue));
    }
    SetEnvironmentVariableW(L"QUOVEX_ALLOW_CLOCK_SET", dwOld != 0 ? szOld : nullptr);
    // SetUp has already skipped the test if the original value allowed setting the clock, so the
    // restored value must refuse it.
    EXPECT_FALSE(AfxIsClockSetAllowed());
}

// The zone the program asked for is the zone of its own local times, whatever the
// machine's zone is (here UTC+8, left as it is): the clock's local time and the
// broken-down CTime fields, both ways.
TEST_F(ClockTest, TheProgramsLocalTimesFollowTheZoneItAskedFor)
{
    struct ZoneCase
    {
        const char* pszName;
        LONG nBias; // minutes, UTC = local + bias
        WORD wHour; // local hour of 2023-12-31 20:00 UTC
        WORD wDay;
    };
    // Local time is UTC minus the bias: 20:00 less 300 minutes is 15:00 on the 31st, while 20:00
    // plus 540 minutes is 05:00 on the 1st.
    static const ZoneCase s_cases[] = {{"UTC", 0, 20, 31}, {"EST5", 300, 15, 31}, {"JST-9", -540, 5, 1}, {"Beijing", -480, 4, 1}};
    CFixedClockSource fixed(MakeSystemTime(2023, 12, 31, 20, 0, 0));
    AfxSetClockSource(&fixed);
    for (const ZoneCase& c : s_cases)
    {
        TIME_ZONE_INFORMATION tzi = {};
        tzi.Bias = c.nBias;
        ASSERT_TRUE(AfxSetTimeZone(tzi));
        SYSTEMTIME stLocal;
        AfxGetClockLocalTime(&stLocal);
        EXPECT_EQ(c.wHour, stLocal.wHour) << c.pszName;
        EXPECT_EQ(c.wDay, stLocal.wDay) << c.pszName;
        const CTime time = CTime::GetCurrentTime();
        EXPECT_EQ(c.wHour, time.GetHour()) << c.pszName;
        EXPECT_EQ(c.wDay, time.GetDay()) << c.pszName;
        // A local date and time made into a time value and back.
        const CTime made(2024, 1, 1, 5, 30, 0);
        EXPECT_EQ(5, made.GetHour()) << c.pszName;
        // 1704087000 is 05:30 on that day read as UTC. The bias moves it: for EST5 the same local
        // time lies 300 * 60 = 18000 seconds later.
        EXPECT_EQ(1704087000LL + c.nBias * 60LL, (long long)made.GetTime()) << c.pszName;
    }
}
