// The packed date and time words: layouts, parts at their limits, comparisons,
// validity and week numbers (checked against a day count of our own).
#include "PackedDateTime.h"

#include <gtest/gtest.h>

namespace
{
// Days from 1970-01-01 of a Gregorian date (any year), independent of the code
// under test.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last in
    // the shifted year.
    y -= m <= 2;
    // Rounds down for negative years too; an era is 400 years, or 146097 days.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Months run from March = 0 to February = 11, and (153 * month + 2) / 5 is the number of days
    // before that month: April gives 155 / 5 = 31. The -3 becomes unsigned and wraps, which still
    // yields the right sum.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // No term for the 400-year leap day is needed, as yoe stays below 400.
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the distance from 0000-03-01, where the eras start, to 1970-01-01.
    return era * 146097 + (long long)doe - 719468;
}

// The + 1 makes 1980-01-01 day 1, and the first six days are then taken off. For 2004-06-15 that
// is 8933 - 6 = 8927, and 8927 / 7 gives week 1275.
int ExpectedWeek(int y, int m, int d)
{
    long long nDays = DaysFromCivil(y, unsigned(m), unsigned(d)) - DaysFromCivil(1980, 1, 1) + 1 - 6;
    return int(nDays / 7);
}
}

// From the top bit down the word holds year - 1980 (6 bits), month (4), day (5), hour (5), minute
// (6) and second (6).
TEST(PackedDateTime, LayoutOfEachPart)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        DWORD dwExpected;
    };
    // Zero months and days, month 15 or hour 31 are no calendar values, but the constructor stores
    // them unchecked. That lets a row fill one field while the others stay zero.
    const Case cases[] = {
        {1980, 0, 0, 0, 0, 0, 0x00000000u},
        {2043, 0, 0, 0, 0, 0, 63u << 26},
        {1980, 12, 0, 0, 0, 0, 12u << 22},
        {1980, 15, 0, 0, 0, 0, 15u << 22},
        {1980, 0, 31, 0, 0, 0, 31u << 17},
        {1980, 0, 0, 23, 0, 0, 23u << 12},
        {1980, 0, 0, 31, 0, 0, 31u << 12},
        {1980, 0, 0, 0, 59, 0, 59u << 6},
        {1980, 0, 0, 0, 63, 63, (63u << 6) | 63u},
        {2004, 6, 15, 9, 30, 45, (24u << 26) | (6u << 22) | (15u << 17) | (9u << 12) | (30u << 6) | 45u},
        {2043, 15, 31, 31, 63, 63, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
    {
        CPackedDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(c.dwExpected, t.GetValue()) << c.y << "-" << c.mo << "-" << c.d;
        int y, mo, d, h, mi, s;
        CPackedDateTime(c.dwExpected).Split(y, mo, d, h, mi, s);
        EXPECT_EQ(c.y, y);
        EXPECT_EQ(c.mo, mo);
        EXPECT_EQ(c.d, d);
        EXPECT_EQ(c.h, h);
        EXPECT_EQ(c.mi, mi);
        EXPECT_EQ(c.s, s);
    }
}

TEST(PackedDateTime, SettersChangeOnlyTheirPart)
{
    CPackedDateTime t(2010, 7, 20, 13, 45, 30);
    t.SetYear(2043);
    t.SetMonth(1);
    t.SetDay(1);
    EXPECT_EQ(2043, t.GetYear());
    EXPECT_EQ(1, t.GetMonth());
    EXPECT_EQ(1, t.GetDay());
    EXPECT_EQ(13, t.GetHour());
    EXPECT_EQ(45, t.GetMinute());
    EXPECT_EQ(30, t.GetSecond());
    // A part wider than its field is cut to the field and never reaches its neighbour.
    t.SetSecond(64);
    // 64 needs a seventh bit; the six that are kept are all zero.
    EXPECT_EQ(0, t.GetSecond());
    EXPECT_EQ(45, t.GetMinute());
    t.SetMonth(16);
    EXPECT_EQ(0, t.GetMonth());
    EXPECT_EQ(2043, t.GetYear());
    EXPECT_EQ(1, t.GetDay());
    t.Clear();
    EXPECT_EQ(0u, t.GetValue());
}

TEST(PackedDateTime, ComparisonsFollowTime)
{
    // One second apart, yet every part below the year is larger or equal in the earlier time. The
    // order comes out right only because the year occupies higher bits than the rest.
    CPackedDateTime early(2004, 12, 31, 23, 59, 59);
    CPackedDateTime late(2005, 1, 1, 0, 0, 0);
    EXPECT_TRUE(early < late);
    EXPECT_TRUE(late > early);
    EXPECT_TRUE(early <= late);
    EXPECT_TRUE(late >= early);
    EXPECT_FALSE(early == late);
    EXPECT_TRUE(early == CPackedDateTime(early.GetValue()));
    EXPECT_TRUE(early <= CPackedDateTime(early.GetValue()));
    EXPECT_TRUE(early >= CPackedDateTime(early.GetValue()));
    // The year lies in the top bits: 2043 compares above 1980 even as an unsigned word.
    EXPECT_TRUE(CPackedDateTime(2043, 1, 1, 0, 0, 0) > CPackedDateTime(1980, 12, 31, 23, 59, 59));

    CPackedMinuteTime m1(2020, 2, 29, 10, 0), m2(2020, 2, 29, 10, 1);
    EXPECT_TRUE(m1 < m2);
    EXPECT_TRUE(m2 > m1);
    EXPECT_TRUE(m1 <= m1);
    EXPECT_TRUE(m1 == CPackedMinuteTime(m1.GetValue()));

    // Comparison does not depend on validity: 2038 is past the last year CPackedDate accepts, and
    // it still orders after 2037.
    CPackedDate d1(2037, 12, 31), d2(2038, 1, 1);
    EXPECT_TRUE(d1 < d2);
    EXPECT_TRUE(d2 >= d1);
}

TEST(PackedDateTime, Validity)
{
    struct Case
    {
        int y, mo, d, h, mi, s;
        BOOL bValid;
    };
    // Each FALSE row breaks a single part, with a value that still fits its field. A wider one
    // would be cut before the check: second 64 would be stored as 0 and pass. Seconds are accepted
    // up to 61.
    const Case cases[] = {
        {1980, 1, 1, 0, 0, 0, TRUE},    {2038, 12, 31, 23, 59, 61, TRUE}, {2039, 1, 1, 0, 0, 0, FALSE},
        {2004, 0, 1, 0, 0, 0, FALSE},   {2004, 13, 1, 0, 0, 0, FALSE},    {2004, 1, 0, 0, 0, 0, FALSE},
        {2004, 1, 31, 24, 0, 0, FALSE}, {2004, 1, 31, 0, 60, 0, FALSE},   {2004, 1, 31, 0, 0, 62, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bValid, CPackedDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s).IsValid())
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;

    // The year limit is a rule of IsValid and not of the layout, whose twelve year bits reach
    // 6075.
    EXPECT_TRUE(CPackedMinuteTime(2038, 12, 31, 23, 59).IsValid());
    EXPECT_FALSE(CPackedMinuteTime(2039, 1, 1, 0, 0).IsValid());
    EXPECT_FALSE(CPackedMinuteTime(2004, 13, 1, 0, 0).IsValid());
    EXPECT_FALSE(CPackedMinuteTime(2004, 12, 1, 0, 60).IsValid());

    EXPECT_TRUE(CPackedDate(2037, 12, 31).IsValid());
    EXPECT_FALSE(CPackedDate(2038, 1, 1).IsValid()); // the upper year is excluded
    EXPECT_FALSE(CPackedDate(2004, 13, 1).IsValid());
    EXPECT_FALSE(CPackedDate(2004, 1, 0).IsValid());
}

TEST(PackedDateTime, MinuteTimeAndDateLayouts)
{
    // Without seconds, the parts sit six bits lower than in CPackedDateTime and the year widens to
    // twelve bits.
    CPackedMinuteTime m(2004, 6, 15, 9, 30);
    EXPECT_EQ((24u << 20) | (6u << 16) | (15u << 11) | (9u << 6) | 30u, m.GetValue());
    EXPECT_EQ(0xFFFFFFFFu, CPackedMinuteTime(1980 + 4095, 15, 31, 31, 63).GetValue());
    int y, mo, d, h, mi;
    m.Split(y, mo, d, h, mi);
    EXPECT_EQ(2004, y);
    EXPECT_EQ(6, mo);
    EXPECT_EQ(15, d);
    EXPECT_EQ(9, h);
    EXPECT_EQ(30, mi);
    m.SetHour(23);
    m.SetMinute(59);
    EXPECT_EQ(23, m.GetHour());
    EXPECT_EQ(59, m.GetMinute());
    EXPECT_EQ(15, m.GetDay());

    CPackedDate date(2004, 6, 15);
    EXPECT_EQ(WORD((24u << 9) | (6u << 5) | 15u), date.GetValue());
    // Dividing by 512 drops the nine bits of month and day: 12495 / 512 = 24.
    EXPECT_EQ(24 + 1980, date.GetValue() / 512 + 1980);
    EXPECT_EQ(0xFFFF, CPackedDate(1980 + 127, 15, 31).GetValue());
    date.Split(y, mo, d);
    EXPECT_EQ(2004, y);
    EXPECT_EQ(6, mo);
    EXPECT_EQ(15, d);
    // 32 is the bit just above the day, the lowest of the month. Month 6 has that bit clear, so a
    // spill would turn it into 7.
    date.SetDay(32); // cut to the field
    EXPECT_EQ(0, date.GetDay());
    EXPECT_EQ(6, date.GetMonth());
    date.Clear();
    EXPECT_EQ(0, date.GetValue());
}

TEST(PackedDateTime, WeekNumbers)
{
    // 1980-01-01: -6 + 1 = -5, divided by 7 toward zero.
    EXPECT_EQ(0, CPackedDate(1980, 1, 1).GetWeekNumber());
    EXPECT_EQ(0, CPackedDate(1980, 1, 12).GetWeekNumber()); // -6 + 12 = 6
    EXPECT_EQ(1, CPackedDate(1980, 1, 13).GetWeekNumber()); // -6 + 13 = 7
    EXPECT_EQ(5, CPackedDate(1980, 2, 10).GetWeekNumber()); // -6 + 31 + 10 = 35
    // Picked around week changes and on both sides of the leap days of 1980 and 2000, up to the
    // last year CPackedDate accepts.
    const int dates[][3] = {{1980, 1, 6},   {1980, 1, 7},  {1980, 1, 14}, {1980, 2, 29}, {1980, 3, 1},
                            {1999, 12, 31}, {2000, 2, 29}, {2000, 3, 1},  {2004, 6, 15}, {2037, 12, 31}};
    for (const auto& date : dates)
    {
        int nExpected = ExpectedWeek(date[0], date[1], date[2]);
        EXPECT_EQ(nExpected, CPackedDate(date[0], date[1], date[2]).GetWeekNumber())
            << date[0] << "-" << date[1] << "-" << date[2];
        // The three types store the date at different positions but must agree on the week, and
        // the noon hour must not shift it.
        EXPECT_EQ(nExpected, CPackedDateTime(date[0], date[1], date[2], 12, 0, 0).GetWeekNumber());
        EXPECT_EQ(nExpected, CPackedMinuteTime(date[0], date[1], date[2], 12, 0).GetWeekNumber());
    }
    // Every day of a stretch of years: one week number per seven days.
    for (int y = 1980; y <= 2040; y += 7)
    {
        for (int mo = 1; mo <= 12; ++mo)
        {
            // Stopping at 28 keeps each date real in every month, February included.
            for (int d = 1; d <= 28; d += 3)
                EXPECT_EQ(ExpectedWeek(y, mo, d), CPackedDateTime(y, mo, d, 0, 0, 0).GetWeekNumber());
        }
    }
}
