// The timer seam: real periods by default, scaled and recorded periods while a
// test's source is installed, and the real ones again once it goes.
#include "TimerSource.h"

#include <gtest/gtest.h>

TEST(TimerSourceTest, WithoutASourceThePeriodIsTheOneAskedFor)
{
    AfxSetTimerSource(nullptr);
    EXPECT_EQ(6000u, AfxGetTimerPeriod("Test.Close", 6000));
    EXPECT_EQ(0u, AfxGetTimerPeriod("Test.Close", 0));
    EXPECT_EQ(MAXDWORD, AfxGetTimerPeriod("Test.Close", MAXDWORD));
    // Setting null does not leave the seam empty: a default source answers, so callers always get
    // one back here.
    EXPECT_NE(nullptr, AfxGetTimerSource());
}

TEST(TimerSourceTest, ScaledSourceDividesAndRecordsEachName)
{
    // The source is declared outside the scope block, so its records can still be read after it
    // has been uninstalled.
    CScaledTimerSource timer(20);
    {
        CTimerSourceScope scope(&timer);
        EXPECT_EQ(&timer, AfxGetTimerSource());
        struct Case
        {
            DWORD dwAsked;
            DWORD dwWaited;
        };
        // The division by 20 drops the remainder: 25 gives 1. A result of 0 is raised to 1, as for
        // 19, so a real wait never turns into none; only an asked-for 0 stays 0.
        const Case cases[] = {{6000, 300}, {25, 1}, {19, 1}, {1, 1}, {0, 0}, {20000, 1000}};
        for (const Case& c : cases)
        {
            EXPECT_EQ(c.dwWaited, AfxGetTimerPeriod("Test.Idle", c.dwAsked)) << c.dwAsked;
            // The record keeps the period asked for, not the shortened one.
            EXPECT_EQ(c.dwAsked, timer.LastPeriod("Test.Idle"));
        }
        EXPECT_EQ(6, timer.RequestCount("Test.Idle"));
        EXPECT_EQ(200u, AfxGetTimerPeriod("Test.Reply", 4000));
    }
    EXPECT_EQ(4000u, timer.LastPeriod("Test.Reply"));
    EXPECT_EQ(20000u, timer.LastPeriod("Test.Idle"));
    EXPECT_EQ(0u, timer.LastPeriod("Test.Never"));
    EXPECT_EQ(0, timer.RequestCount("Test.Never"));
    // The scope put the real periods back.
    EXPECT_EQ(4000u, AfxGetTimerPeriod("Test.Reply", 4000));
    // The count is still 1 because the request just above went to the real source.
    EXPECT_EQ(1, timer.RequestCount("Test.Reply"));
}

// A zero divisor means no scaling, and the request is recorded all the same.
TEST(TimerSourceTest, ADivisorOfZeroWaitsThePeriodAskedFor)
{
    CScaledTimerSource timer(0);
    EXPECT_EQ(700u, timer.GetPeriod("Test.Close", 700));
    EXPECT_EQ(700u, timer.LastPeriod("Test.Close"));
}

TEST(TimerSourceTest, NamedSourceGivesItsPeriodsAndSkipsMalformedEntries)
{
    CNamedTimerSource timer;
    // Entries are name=period pairs split at semicolons. Those without a name, without digits or
    // with a number too big for a DWORD are skipped, and their names keep the period asked for.
    // Zero is a proper period and is kept.
    timer.SetPeriods("Test.Retry=50;=7;Test.Empty=;Test.Word=abc;Test.Zero=0;Test.Huge=12345678901;Test.Idle=900");
    struct Case
    {
        const char* pszName;
        DWORD dwAsked;
        DWORD dwWaited;
    };
    const Case cases[] = {{"Test.Retry", 5000, 50}, {"Test.Idle", 60000, 900}, {"Test.Zero", 5000, 0},
                          {"Test.Empty", 5000, 5000}, {"Test.Word", 5000, 5000}, {"Test.Huge", 5000, 5000},
                          {"", 5000, 5000},           {"Test.Other", 1234, 1234}};
    for (const Case& c : cases)
        EXPECT_EQ(c.dwWaited, timer.GetPeriod(c.pszName, c.dwAsked)) << c.pszName;
    // A later SetPeriod replaces the 50 that came from the list.
    timer.SetPeriod("Test.Retry", 70);
    EXPECT_EQ(70u, timer.GetPeriod("Test.Retry", 5000));
}

TEST(TimerSourceTest, AScaledSourceForOneNameLeavesTheOthersReal)
{
    // Only this name is divided: 5000 / 50 = 100. Other names, and a null one, get what they ask
    // for.
    CScaledTimerSource timer(50, "Test.Retry");
    EXPECT_EQ(100u, timer.GetPeriod("Test.Retry", 5000));
    EXPECT_EQ(60000u, timer.GetPeriod("Test.Idle", 60000));
    EXPECT_EQ(60000u, timer.GetPeriod(nullptr, 60000));
    // Every name is recorded.
    EXPECT_EQ(5000u, timer.LastPeriod("Test.Retry"));
    EXPECT_EQ(60000u, timer.LastPeriod("Test.Idle"));
    EXPECT_EQ(1, timer.RequestCount("Test.Idle"));
}
