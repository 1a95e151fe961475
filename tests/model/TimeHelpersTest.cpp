// The time and bar comparisons: minute, day, week, month, day span and period
// bar, at session edges, over the midday break, across midnight in night
// sessions and at week boundaries; the Beijing break-down against CZoneTime;
// rounding times to a period and moving night-session times to their day.
#include "TimeHelpers.h"
#include "GraphDataMgr.h"
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using historytest::Beijing;

namespace
{
// One row of a table for a comparison of two times; pszWhat is streamed into the failure message,
// since the loops share one EXPECT line and the line number alone would not tell which row failed.
struct PairCase
{
    const char* pszWhat;
    CTime a;
    CTime b;
    BOOL bExpected;
};

// Gf_SplitBeijingTime is held against CZoneTime field by field. The step is 25987 seconds, which
// shares no factor with 86400, so no time of day comes up twice in the roughly 73000 steps and
// seconds, minutes and hours all vary. The limit of 1900000000 lies far enough below the INT32
// maximum that the last increment cannot overflow.
TEST(TimeHelpersTest, BeijingBreakDownMatchesZoneTime)
{
    // Every 7 hours and 13 minutes over 30 years, and around the epoch.
    for (INT32 nTime = 1; nTime < 1900000000; nTime += 7 * 3600 + 13 * 60 + 7)
    {
        CZoneTime zone(nTime);
        BEIJING_TIME_FIELDS fields;
        Gf_SplitBeijingTime(nTime, fields);
        ASSERT_EQ(zone.GetYear(), fields.nYear) << nTime;
        ASSERT_EQ(zone.GetMonth(), fields.nMonth) << nTime;
        ASSERT_EQ(zone.GetDay(), fields.nDay) << nTime;
        ASSERT_EQ(zone.GetHour(), fields.nHour) << nTime;
        ASSERT_EQ(zone.GetMinute(), fields.nMinute) << nTime;
        ASSERT_EQ(zone.GetSecond(), fields.nSecond) << nTime;
        // The day of the week in the fields counts one higher than the one CZoneTime returns, so
        // the offset belongs to the comparison.
        ASSERT_EQ(zone.GetDayOfWeek() + 1, fields.nDayOfWeek) << nTime;
    }
    // The starts are found by cutting off the rest: 23:59:59 falls back to 0:00 of the same day,
    // and 13:07:59 to 13:07:00. The negative case further down is 23:59:59 Beijing time on 31
    // December 1969. Its day starts at -115200, whereas a division that rounds towards zero would
    // give -28800, the start of the next day.
    EXPECT_EQ(Beijing(2004, 5, 8, 0, 0).GetTime(), Gf_BeijingDayStart(Beijing(2004, 5, 8, 23, 59, 59).GetTime()));
    EXPECT_EQ(Beijing(2004, 5, 8, 13, 7).GetTime(), Gf_BeijingMinuteStart(Beijing(2004, 5, 8, 13, 7, 59).GetTime()));
    // Before 1970 the day still starts at 0:00 Beijing time.
    EXPECT_EQ(-8 * 3600 - 86400, Gf_BeijingDayStart(-8 * 3600 - 1));
}

TEST(TimeHelpersTest, SameMinuteDayMonth)
{
    // Times of zero or below count as no time at all: they match nothing, not even themselves,
    // which is why equal values are expected to give FALSE in the tables.
    const CTime zero(0);
    const CTime negative(-100);
    // The row a day apart shows that the whole date takes part, not just the hour and minute. The
    // first two rows put the edge exactly between second 59 and second 0.
    const PairCase minuteCases[] = {
        {"same minute", Beijing(2004, 5, 8, 9, 30, 0), Beijing(2004, 5, 8, 9, 30, 59), TRUE},
        {"next minute", Beijing(2004, 5, 8, 9, 30, 59), Beijing(2004, 5, 8, 9, 31, 0), FALSE},
        {"same minute a day apart", Beijing(2004, 5, 8, 9, 30), Beijing(2004, 5, 9, 9, 30), FALSE},
        {"zero", zero, zero, FALSE},
        {"zero and a time", zero, Beijing(2004, 5, 8, 9, 30), FALSE},
        {"negative", negative, negative, FALSE},
    };
    for (const PairCase& c : minuteCases)
        EXPECT_EQ(c.bExpected, Gf_IsSameMinute(c.a, c.b)) << c.pszWhat;

    // Beijing is eight hours ahead of UTC, so the two middle pairs go wrong if days are cut in
    // UTC. 0:30 on the 9th and 23:30 on the 8th are 16:30 and 15:30 UTC on the 8th, while 7:30 and
    // 8:30 on the 9th are 23:30 UTC on the 8th and 0:30 UTC on the 9th.
    const PairCase dayCases[] = {
        {"morning and evening", Beijing(2004, 5, 8, 0, 0, 0), Beijing(2004, 5, 8, 23, 59, 59), TRUE},
        {"midnight", Beijing(2004, 5, 8, 23, 59, 59), Beijing(2004, 5, 9, 0, 0, 0), FALSE},
        // Same UTC day, different Beijing days.
        {"Beijing midnight", Beijing(2004, 5, 9, 0, 30), Beijing(2004, 5, 8, 23, 30), FALSE},
        // Different UTC days, same Beijing day.
        {"UTC midnight", Beijing(2004, 5, 9, 7, 30), Beijing(2004, 5, 9, 8, 30), TRUE},
        {"zero", zero, zero, FALSE},
    };
    for (const PairCase& c : dayCases)
        EXPECT_EQ(c.bExpected, Gf_IsSameDay(c.a, c.b)) << c.pszWhat;

    // The new year pair is 16:30 and 15:30 UTC on 31 December, one month in UTC but two in
    // Beijing. In the last row the second time is one second after the epoch, so it lies in the
    // same month as time 0 and only the rule for zero makes the answer FALSE.
    const PairCase monthCases[] = {
        {"first and last", Beijing(2004, 2, 1, 0, 0), Beijing(2004, 2, 29, 23, 59), TRUE},
        {"month end", Beijing(2004, 2, 29, 23, 59, 59), Beijing(2004, 3, 1, 0, 0), FALSE},
        {"same month other year", Beijing(2004, 2, 1, 0, 0), Beijing(2005, 2, 1, 0, 0), FALSE},
        {"Beijing new year", Beijing(2005, 1, 1, 0, 30), Beijing(2004, 12, 31, 23, 30), FALSE},
        {"zero", zero, Beijing(1970, 1, 1, 8, 0, 1), FALSE},
    };
    for (const PairCase& c : monthCases)
        EXPECT_EQ(c.bExpected, Gf_IsSameMonth(c.a, c.b)) << c.pszWhat;
}

// The week turns over at 0:00 Beijing time on Sunday. That moment is still 16:00 on Saturday in
// UTC, so a week cut in UTC would join the two times of the Sunday midnight row. The pair a week
// apart rules out a comparison of weekdays alone.
TEST(TimeHelpersTest, SameWeekRunsFromSundayToSaturday)
{
    // 2004-05-08 is a Saturday.
    const PairCase cases[] = {
        {"Saturday and Sunday", Beijing(2004, 5, 8, 12, 0), Beijing(2004, 5, 9, 12, 0), FALSE},
        {"Sunday and Saturday", Beijing(2004, 5, 9, 0, 0), Beijing(2004, 5, 15, 23, 59, 59), TRUE},
        {"either order", Beijing(2004, 5, 15, 23, 59, 59), Beijing(2004, 5, 9, 0, 0), TRUE},
        {"Monday and Friday", Beijing(2004, 5, 10, 9, 0), Beijing(2004, 5, 14, 15, 0), TRUE},
        {"Friday and next Monday", Beijing(2004, 5, 14, 15, 0), Beijing(2004, 5, 17, 9, 0), FALSE},
        {"same weekday a week apart", Beijing(2004, 5, 10, 9, 0), Beijing(2004, 5, 17, 9, 0), FALSE},
        {"Sunday midnight Beijing", Beijing(2004, 5, 8, 23, 59, 59), Beijing(2004, 5, 9, 0, 0, 0), FALSE},
        {"same time", Beijing(2004, 5, 12, 9, 0), Beijing(2004, 5, 12, 9, 0), TRUE},
        {"zero", CTime(0), Beijing(2004, 5, 12, 9, 0), FALSE},
    };
    for (const PairCase& c : cases)
        EXPECT_EQ(c.bExpected, Gf_IsSameWeek(c.a, c.b)) << c.pszWhat;
}

TEST(TimeHelpersTest, DaySpan)
{
    // The span is measured from this exact moment, 9:00, and not from the start of the day: the
    // three-day rows turn from TRUE to FALSE one second after 9:00 two days later.
    const CTime first = Beijing(2004, 5, 10, 9, 0);
    // A span of n days reaches up to and including first plus n - 1 days: with 3 days, two days
    // later is inside and one second more is outside. There is no lower bound, so even 400 days
    // earlier is TRUE. A count of 0 gives the same answers as 1 in these rows. CTimeSpan(1) is one
    // second, while the form with four arguments starts with days.
    struct Case
    {
        CTime time;
        int nDays;
        BOOL bExpected;
    } cases[] = {
        {first, 1, TRUE},
        {first + CTimeSpan(1), 1, FALSE},
        {first - CTimeSpan(1), 1, TRUE},
        {first - CTimeSpan(400, 0, 0, 0), 1, TRUE},
        {first + CTimeSpan(2, 0, 0, 0), 3, TRUE},
        {first + CTimeSpan(2, 0, 0, 1), 3, FALSE},
        {first + CTimeSpan(1), 0, FALSE},
        {first, 0, TRUE},
        {CTime(0), 5, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bExpected, Gf_IsInDaySpan(first, c.time, c.nDays)) << c.time.GetTime() - first.GetTime();
    // A first time of zero is refused as well, although the other time is valid.
    EXPECT_FALSE(Gf_IsInDaySpan(CTime(0), first, 5));
}

// The session times are written as hour * 100 + minute, so 1130 is 11:30, and wPeriod is in
// minutes. The order of a and b matters: b is the time the bar span is built from, and a is the
// time looked up in it.
struct BarCase
{
    const char* pszWhat;
    WORD wOpen, wBreakStart, wBreakEnd, wClose, wPeriod;
    CTime a;
    CTime b;
    BOOL bExpected;
};

TEST(TimeHelpersTest, SamePeriodBarDaySession)
{
    // Bars count from the open in the morning and from the break end in the afternoon, and no bar
    // crosses the break, however long the period. A tick at 11:30 is minute 150, which would open
    // a new 5-minute bar, but it joins the bar before it. 11:24:59 also matches, as 5 minutes 1
    // second is cut to 5, while 11:24 is 6 minutes away and does not. At the close the same reach
    // holds only when the close is b.
    const BarCase cases[] = {
        {"first bar", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 9, 0, 10), Beijing(2004, 5, 12, 9, 4, 59), TRUE},
        {"bar edge", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 9, 4, 59), Beijing(2004, 5, 12, 9, 5, 0), FALSE},
        {"tick at break start", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 11, 29), Beijing(2004, 5, 12, 11, 30),
         TRUE},
        {"tick at break start, other order", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 11, 30),
         Beijing(2004, 5, 12, 11, 29), TRUE},
        {"break start, earlier bar", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 11, 24),
         Beijing(2004, 5, 12, 11, 30), FALSE},
        // Whole minutes are truncated: 5 minutes 1 second count as 5.
        {"break start, five whole minutes", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 11, 24, 59),
         Beijing(2004, 5, 12, 11, 30), TRUE},
        {"break start not on a bar edge", 900, 1130, 1300, 1500, 60, Beijing(2004, 5, 12, 10, 59),
         Beijing(2004, 5, 12, 11, 30), FALSE},
        {"across the break", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 11, 30), Beijing(2004, 5, 12, 13, 0),
         FALSE},
        {"across the break, other order", 900, 1130, 1300, 1500, 240, Beijing(2004, 5, 12, 13, 0),
         Beijing(2004, 5, 12, 11, 0), FALSE},
        {"afternoon from break end", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 13, 0, 30),
         Beijing(2004, 5, 12, 13, 4), TRUE},
        {"afternoon bar edge", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 13, 4, 59), Beijing(2004, 5, 12, 13, 5),
         FALSE},
        {"tick at the close", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 14, 58), Beijing(2004, 5, 12, 15, 0),
         TRUE},
        {"close only in that order", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 15, 0),
         Beijing(2004, 5, 12, 14, 58), FALSE},
        {"close more than a period before", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 14, 54),
         Beijing(2004, 5, 12, 15, 0), FALSE},
        {"close five whole minutes before", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 14, 54, 59),
         Beijing(2004, 5, 12, 15, 0), TRUE},
        {"other day", 900, 1130, 1300, 1500, 5, Beijing(2004, 5, 12, 9, 1), Beijing(2004, 5, 13, 9, 1), FALSE},
        {"before the open belongs to the day before", 900, 1130, 1300, 1500, 1440, Beijing(2004, 5, 12, 8, 59),
         Beijing(2004, 5, 11, 14, 0), TRUE},
        {"whole day", 900, 1130, 1300, 1500, 240, Beijing(2004, 5, 12, 9, 0), Beijing(2004, 5, 12, 11, 0), TRUE},
        {"zero time", 900, 1130, 1300, 1500, 5, CTime(0), Beijing(2004, 5, 12, 9, 0), FALSE},
        {"zero period", 900, 1130, 1300, 1500, 0, Beijing(2004, 5, 12, 9, 1), Beijing(2004, 5, 12, 9, 1), FALSE},
    };
    for (const BarCase& c : cases)
    {
        EXPECT_EQ(c.bExpected, Gf_IsSamePeriodBar(c.wOpen, c.wBreakStart, c.wBreakEnd, c.wClose, c.wPeriod, c.a, c.b))
            << c.pszWhat;
        // The span must give the same answers as the direct comparison. It is built from b and
        // asked about a; swapping them would fail the rows at the close, where the answer depends
        // on the order.
        EXPECT_EQ(c.bExpected,
                  CPeriodBarSpan(c.wOpen, c.wBreakStart, c.wBreakEnd, c.wClose, c.wPeriod, c.b.GetTime())
                      .Contains(c.a.GetTime()))
            << c.pszWhat;
    }
}

TEST(TimeHelpersTest, SamePeriodBarNightSession)
{
    // The session runs from 21:00 to 2:30, so minutes are counted on through midnight: 23:59 is
    // minute 179 and 0:30 is minute 210. With 240-minute bars both fall in bar 0; with 30-minute
    // bars they fall in bars 5 and 7. 20:59 comes before the open and so belongs to the session
    // before, which is why even a 240-minute bar does not join it to 21:00.
    const BarCase cases[] = {
        {"over midnight in one bar", 2100, 230, 0, 230, 240, Beijing(2004, 5, 12, 23, 59), Beijing(2004, 5, 13, 0, 30),
         TRUE},
        {"over midnight in two bars", 2100, 230, 0, 230, 30, Beijing(2004, 5, 12, 23, 59), Beijing(2004, 5, 13, 0, 30),
         FALSE},
        {"two sessions", 2100, 230, 0, 230, 240, Beijing(2004, 5, 12, 20, 59), Beijing(2004, 5, 12, 21, 0), FALSE},
        {"minutes 0 and 29 of the session", 2100, 230, 0, 230, 30, Beijing(2004, 5, 12, 21, 0),
         Beijing(2004, 5, 12, 21, 29, 59), TRUE},
        {"after midnight", 2100, 230, 0, 230, 30, Beijing(2004, 5, 13, 1, 0), Beijing(2004, 5, 13, 1, 29), TRUE},
    };
    for (const BarCase& c : cases)
    {
        EXPECT_EQ(c.bExpected, Gf_IsSamePeriodBar(c.wOpen, c.wBreakStart, c.wBreakEnd, c.wClose, c.wPeriod, c.a, c.b))
            << c.pszWhat;
        EXPECT_EQ(c.bExpected,
                  CPeriodBarSpan(c.wOpen, c.wBreakStart, c.wBreakEnd, c.wClose, c.wPeriod, c.b.GetTime())
                      .Contains(c.a.GetTime()))
            << c.pszWhat;
    }
}

// The bar a first time opens answers every time as the comparison of the
// two does: sessions with and without a break, over midnight, opens and breaks
// off the hour, every bar length, first times all over a day and times from
// the day before to the day after, with seconds.
TEST(TimeHelpersTest, PeriodBarSpanAnswersAsTheComparison)
{
    struct Sessions
    {
        WORD wOpen, wBreakStart, wBreakEnd, wClose;
    } sessions[] = {
        {900, 1130, 1300, 1500}, {930, 1130, 1300, 1500}, {2100, 230, 0, 230}, {915, 1015, 1030, 1515}, {0, 0, 0, 0},
    };
    const WORD periods[] = {1, 3, 5, 10, 15, 30, 60, 120, 240};
    const __time64_t day = Beijing(2004, 5, 12, 0, 0).GetTime();
    long long nCompared = 0;
    // If nothing fails this makes 5 sessions * 9 periods * 39 first times * 1782 times, or 3127410
    // comparisons. The steps of 2227 and 97 seconds are no whole number of minutes, so the seconds
    // shift from one time to the next.
    for (const Sessions& s : sessions)
        for (WORD wPeriod : periods)
            for (__time64_t first = day + 17; first < day + SECONDS_PER_DAY; first += 37 * 60 + 7)
            {
                // One span serves the whole inner loop; it depends only on the session, the period
                // and the first time.
                const CPeriodBarSpan span(s.wOpen, s.wBreakStart, s.wBreakEnd, s.wClose, wPeriod, first);
                // Three mismatches end the inner loop, so one wrong span does not flood the output
                // with up to 1782 messages.
                int nFailures = 0;
                for (__time64_t time = first - SECONDS_PER_DAY; time < first + SECONDS_PER_DAY && nFailures < 3;
                     time += 97)
                {
                    // The first time goes in as the second argument, matching the time the span
                    // was built from, because the comparison is not symmetric at the close.
                    const BOOL bExpected = Gf_IsSamePeriodBar(s.wOpen, s.wBreakStart, s.wBreakEnd, s.wClose, wPeriod,
                                                              CTime(time), CTime(first));
                    if (span.Contains(time) != bExpected)
                    {
                        ++nFailures;
                        ADD_FAILURE() << "session " << s.wOpen << "-" << s.wClose << ", period " << wPeriod
                                      << ", first " << first << ", time " << time;
                    }
                    ++nCompared;
                }
            }
    // Guards against loops that run too little: without it a wrong bound or step could let the
    // test pass with hardly anything compared.
    EXPECT_GT(nCompared, 1000000);
}

TEST(TimeHelpersTest, RoundTimeToPeriod)
{
    const CTime time = Beijing(2004, 5, 12, 14, 37, 45);
    // The listed periods up to 120 only drop the seconds; 14:37:45 becomes 14:37 even for 60, not
    // 14:00. 1440, 7200 and 28800 go back to the start of the day. Other values leave the time
    // untouched, seconds included, and being a multiple of 1440 is not enough: 2880 changes
    // nothing.
    struct Case
    {
        int nPeriod;
        CTime expected;
    } cases[] = {
        {1, Beijing(2004, 5, 12, 14, 37)},
        {3, Beijing(2004, 5, 12, 14, 37)},
        {5, Beijing(2004, 5, 12, 14, 37)},
        {10, Beijing(2004, 5, 12, 14, 37)},
        {15, Beijing(2004, 5, 12, 14, 37)},
        {30, Beijing(2004, 5, 12, 14, 37)},
        {60, Beijing(2004, 5, 12, 14, 37)},
        {90, Beijing(2004, 5, 12, 14, 37)},
        {120, Beijing(2004, 5, 12, 14, 37)},
        {1440, Beijing(2004, 5, 12, 0, 0)},
        {7200, Beijing(2004, 5, 12, 0, 0)},
        {28800, Beijing(2004, 5, 12, 0, 0)},
        {45, time},
        {0, time},
        {2880, time},
        {240, time},
    };
    for (const Case& c : cases)
    {
        // The function changes its argument in place, so each row starts from a fresh copy.
        CTime value = time;
        CGraphDataMgr::RoundTimeToPeriod(c.nPeriod, value);
        EXPECT_EQ(c.expected, value) << c.nPeriod;
    }
    // Early morning Beijing time is still the same Beijing day.
    CTime early = Beijing(2004, 5, 12, 3, 0, 1);
    // 3:00:01 in Beijing is still 11 May in UTC, so cutting at the UTC day would land on the wrong
    // date.
    CGraphDataMgr::RoundTimeToPeriod(1440, early);
    EXPECT_EQ(Beijing(2004, 5, 12, 0, 0), early);
}

// Plays the trade time reader with fixed sessions chosen by goods id. It returns 1 once all four
// times are filled in and 0, with the outputs untouched, for an id it does not know.
int FakeTradeTime(WORD wGoodsId, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2)
{
    switch (wGoodsId)
    {
    case 1: // one night session over midnight
        *pwOpen1 = 2100, *pwClose1 = 230, *pwOpen2 = 0, *pwClose2 = 0;
        return 1;
    case 2: // day sessions
        *pwOpen1 = 900, *pwClose1 = 1130, *pwOpen2 = 1330, *pwClose2 = 1500;
        return 1;
    case 4: // a night session with a second part
        *pwOpen1 = 2100, *pwClose1 = 230, *pwOpen2 = 900, *pwClose2 = 1500;
        return 1;
    default: // no live item
        return 0;
    }
}

TEST(TimeHelpersTest, AdjustNightSessionDay)
{
    // The setter hands back the reader that was in place, which is kept so it can be restored. The
    // checks up to that point are EXPECT and not ASSERT, since a fatal failure would leave the
    // function early with the fake still installed.
    PFN_GET_TRADE_TIME pfnOld = Gf_SetTradeTimeReader(&FakeTradeTime);
    // A time moves to 0:00 of the day before, losing its time of day, when the goods has a single
    // session over midnight, the hour is at least 1, the close is not yet reached and the day is
    // Tuesday to Saturday. Wednesday 01:15 becomes Tuesday 0:00 and returns 1. Hour 0, the close
    // itself at 2:30, Sunday and Monday return 0 and leave the time as it was.
    struct Case
    {
        const char* pszWhat;
        WORD wGoodsId;
        CTime time;
        int nExpected;
        CTime expected;
    } cases[] = {
        {"Wednesday 01:15", 1, Beijing(2004, 5, 12, 1, 15), 1, Beijing(2004, 5, 11, 0, 0)},
        {"Wednesday 02:29", 1, Beijing(2004, 5, 12, 2, 29, 59), 1, Beijing(2004, 5, 11, 0, 0)},
        {"Wednesday 02:30 is the close", 1, Beijing(2004, 5, 12, 2, 30), 0, Beijing(2004, 5, 12, 2, 30)},
        {"Wednesday 00:30, hour 0", 1, Beijing(2004, 5, 12, 0, 30), 0, Beijing(2004, 5, 12, 0, 30)},
        {"Monday 01:15", 1, Beijing(2004, 5, 10, 1, 15), 0, Beijing(2004, 5, 10, 1, 15)},
        {"Sunday 01:15", 1, Beijing(2004, 5, 9, 1, 15), 0, Beijing(2004, 5, 9, 1, 15)},
        {"Saturday 01:15", 1, Beijing(2004, 5, 8, 1, 15), 1, Beijing(2004, 5, 7, 0, 0)},
        {"Tuesday 01:00", 1, Beijing(2004, 5, 11, 1, 0), 1, Beijing(2004, 5, 10, 0, 0)},
        {"evening", 1, Beijing(2004, 5, 12, 22, 0), 0, Beijing(2004, 5, 12, 22, 0)},
        {"day sessions", 2, Beijing(2004, 5, 12, 1, 15), 0, Beijing(2004, 5, 12, 1, 15)},
        {"two sessions", 4, Beijing(2004, 5, 12, 1, 15), 0, Beijing(2004, 5, 12, 1, 15)},
        {"no live item", 3, Beijing(2004, 5, 12, 1, 15), 0, Beijing(2004, 5, 12, 1, 15)},
    };
    for (const Case& c : cases)
    {
        CTime time = c.time;
        EXPECT_EQ(c.nExpected, CGraphDataMgr::AdjustNightSessionDay(c.wGoodsId, time)) << c.pszWhat;
        EXPECT_EQ(c.expected, time) << c.pszWhat;
    }
    // Must come before the last two checks, which need the fake gone, and keeps it from reaching
    // tests that run later in the same process.
    Gf_SetTradeTimeReader(pfnOld);

    // Without the goods price manager nothing is moved.
    CTime time = Beijing(2004, 5, 12, 1, 15);
    // Goods 1 at this same time was moved while the fake reader was installed, so the result of 0
    // comes from the reader and not from the time.
    EXPECT_EQ(0, CGraphDataMgr::AdjustNightSessionDay(1, time));
    EXPECT_EQ(Beijing(2004, 5, 12, 1, 15), time);
}
}
