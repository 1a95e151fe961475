// Every function of the language on small series computed by hand: undefined
// inputs, lengths below 1, the cumulative N = 0 forms, REF backwards, DMA
// weights outside (0,1], SAR step by step, Beijing dates around midnight,
// VOLUNIT per period and session, EXCHRT without shares.
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace analysistest;

namespace
{
// NaN compares unequal even to itself, so an expected X has to be tested with isnan and never with
// ==. Compute turns the library's marker into this value, so both sides show a gap the same way.
const double X = std::numeric_limits<double>::quiet_NaN(); // no value

// One row gives an expression and its result at each of the eight bars. Some rows fix how odd
// arguments are taken: MA(C,2.9) is 2 at bar 1, the mean of 3 and 1, so a length of 2.9 is cut to
// 2 and not rounded to 3.
struct FunctionCase
{
    const char* pszExpression;
    bool bPlaceholder; // bar 3 is a placeholder (no data)
    // One value per bar, X where there is none. ExpectSeries stops on a row with more or fewer
    // values than bars.
    std::vector<double> expected;
};

// Closes 3 1 4 1 5 9 2 6 at price scale 1.
const FunctionCase s_cases[] = {
    {"C", false, {3, 1, 4, 1, 5, 9, 2, 6}},
    {"CLOSE+OPEN-O", false, {3, 1, 4, 1, 5, 9, 2, 6}},
    {"H-L", false, {2, 2, 2, 2, 2, 2, 2, 2}},
    {"V", false, {103, 101, 104, 101, 105, 109, 102, 106}},
    {"AMOUNT", false, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"PERIOD", false, {1440, 1440, 1440, 1440, 1440, 1440, 1440, 1440}},
    {"BARPOS", false, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"REF(C,2)", false, {X, X, 3, 1, 4, 1, 5, 9}},
    {"REF(C,0)", false, {3, 1, 4, 1, 5, 9, 2, 6}},
    {"REF(C,-1)", false, {X, X, X, X, X, X, X, X}},
    {"MA(C,3)", false, {X, X, 8 / 3.0, 2, 10 / 3.0, 5, 16 / 3.0, 17 / 3.0}},
    {"MA(C,0)", false, {X, X, X, X, X, X, X, X}},
    {"MA(C,-2)", false, {X, X, X, X, X, X, X, X}},
    {"MA(C,9)", false, {X, X, X, X, X, X, X, X}},
    {"MA(C,2.9)", false, {X, 2, 2.5, 2.5, 3, 7, 5.5, 4}},
    {"SUM(C,3)", false, {X, X, 8, 6, 10, 15, 16, 17}},
    {"SUM(C,0)", false, {3, 4, 8, 9, 14, 23, 25, 31}},
    {"EMA(C,3)", false, {3, 2, 3, 2, 3.5, 6.25, 4.125, 5.0625}},
    {"EMA(C,0)", false, {X, X, X, X, X, X, X, X}},
    {"SMA(C,3,1)", false, {3, 2.333333, 2.888889, 2.259259, 3.17284, 5.115226, 4.076818, 4.717878}},
    {"SMA(C,2,3)", false, {X, X, X, X, X, X, X, X}},
    {"DMA(C,0.5)", false, {3, 2, 3, 2, 3.5, 6.25, 4.125, 5.0625}},
    {"DMA(C,1)", false, {3, 1, 4, 1, 5, 9, 2, 6}},
    {"DMA(C,1.5)", false, {X, X, X, X, X, X, X, X}},
    {"DMA(C,0)", false, {X, X, X, X, X, X, X, X}},
    {"DMA(C,IF(C>2,0.5,0))", false, {3, X, 3.5, X, 4.25, 6.625, X, 6.3125}},
    {"HHV(C,3)", false, {X, X, 4, 4, 5, 9, 9, 9}},
    {"LLV(C,3)", false, {X, X, 1, 1, 1, 1, 2, 2}},
    {"HHV(C,0)", false, {3, 3, 4, 4, 5, 9, 9, 9}},
    {"LLV(C,0)", false, {3, 1, 1, 1, 1, 1, 1, 1}},
    {"HHV(C,-1)", false, {X, X, X, X, X, X, X, X}},
    {"COUNT(C>2,3)", false, {X, X, 2, 1, 2, 2, 2, 2}},
    {"COUNT(C>2,0)", false, {1, 1, 2, 2, 3, 4, 4, 5}},
    {"BARSLAST(C>4)", false, {X, X, X, X, 0, 0, 1, 0}},
    {"STD(C,3)", false, {X, X, 1.527525, 1.732051, 2.081666, 4.0, 3.511885, 3.511885}},
    {"STD(C,1)", false, {X, X, X, X, X, X, X, X}},
    {"STDP(C,3)", false, {X, X, 1.247219, 1.414214, 1.699673, 3.265986, 2.867442, 2.867442}},
    {"STDP(C,1)", false, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"AVEDEV(C,3)", false, {X, X, 1.111111, 1.333333, 1.555556, 2.666667, 2.444444, 2.444444}},
    {"IF(C>2,C,-C)", false, {3, -1, 4, -1, 5, 9, -2, 6}},
    {"IF(REF(C,1)>2,1,0)", false, {X, 1, 0, 1, 0, 1, 1, 0}},
    {"NOT(C>2)", false, {0, 1, 0, 1, 0, 0, 1, 0}},
    {"BETWEEN(C,4,2)", false, {1, 0, 1, 0, 0, 0, 1, 0}},
    {"CROSS(C,3)", false, {X, 0, 1, 0, 1, 0, 0, 1}},
    {"ABS(C-4)", false, {1, 3, 0, 3, 1, 5, 2, 2}},
    {"SQRT(C-3)", false, {0, X, 1, X, 1.414214, 2.44949, X, 1.732051}},
    {"LN(C-1)", false, {0.693147, X, 1.098612, X, 1.386294, 2.079442, 0, 1.609438}},
    {"LOG(C)", false, {0.477121, 0, 0.60206, 0, 0.69897, 0.954243, 0.30103, 0.778151}},
    {"EXP(C)", false, {20.085537, 2.718282, 54.59815, 2.718282, 148.413159, 8103.083928, 7.389056, 403.428793}},
    {"EXP(C*1000)", false, {X, X, X, X, X, X, X, X}},
    {"SGN(C-4)", false, {-1, -1, 0, -1, 1, 1, -1, 1}},
    {"INTPART(C/2-2)", false, {0, -1, 0, -1, 0, 2, -1, 1}},
    {"MAX(C,4)", false, {4, 4, 4, 4, 5, 9, 4, 6}},
    {"MIN(C,4)", false, {3, 1, 4, 1, 4, 4, 2, 4}},
    {"POW(C,2)", false, {9, 1, 16, 1, 25, 81, 4, 36}},
    {"POW(C-4,0.5)", false, {X, X, 0, X, 1, 2.236068, X, 1.414214}},
    {"MOD(C,3)", false, {0, 1, 1, 1, 2, 0, 2, 0}},
    {"MOD(C,0)", false, {X, X, X, X, X, X, X, X}},
    {"C/(C-1)", false, {1.5, X, 4 / 3.0, X, 1.25, 1.125, 2, 1.2}},
    {"(C>2) AND (C<6)", false, {1, 0, 1, 0, 1, 0, 0, 0}},
    {"C>8 OR C<2", false, {0, 1, 0, 1, 0, 1, 0, 0}},
    {"C==1", false, {0, 1, 0, 1, 0, 0, 0, 0}},
    {"(C<>1)+(C!=1)+(C>=4)+(C<=4)", false, {3, 1, 4, 1, 3, 3, 3, 3}},
    {"-C+ +C*2/2", false, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"REF(C,1)>2 AND C>0", false, {X, 1, 0, 1, 0, 1, 1, 0}},
    // Bar 3 is a placeholder: no value in and no value out, carries kept.
    {"C", true, {3, 1, 4, X, 5, 9, 2, 6}},
    {"V", true, {103, 101, 104, X, 105, 109, 102, 106}},
    {"REF(C,1)", true, {X, 3, 1, 4, X, 5, 9, 2}},
    {"MA(C,3)", true, {X, X, 8 / 3.0, X, X, X, 16 / 3.0, 17 / 3.0}},
    {"SUM(C,0)", true, {3, 4, 8, 8, 13, 22, 24, 30}},
    {"EMA(C,3)", true, {3, 2, 3, X, 4, 6.5, 4.25, 5.125}},
    {"SMA(C,2,1)", true, {3, 2, 3, X, 4, 6.5, 4.25, 5.125}},
    {"HHV(C,2)", true, {X, 3, 4, X, X, 9, 9, 6}},
    {"HHV(C,0)", true, {3, 3, 4, 4, 5, 9, 9, 9}},
    {"COUNT(C>2,3)", true, {X, X, 2, 1, 2, 2, 2, 2}},
    {"BARSLAST(C>3)", true, {X, X, 0, 1, 0, 0, 1, 0}},
    {"STD(C,2)", true, {X, 1.414214, 2.12132, X, X, 2.828427, 4.949747, 2.828427}},
    {"CROSS(C,3)", true, {X, 0, 1, X, X, 0, 0, 1}},
    {"IF(C>2,1,2)", true, {1, 2, 1, X, 1, 1, 2, 1}},
};

// Calculates a text and returns its first output line bar by bar, with the marker turned into NaN.
// When the calculation fails, it reports the library's message and returns an empty vector, which
// ExpectSeries then rejects by its size.
std::vector<double> Compute(CAnalysis& analysis, const std::string& strText, const std::vector<Bar>& bars,
                            float fScale = 1.0f, int nPeriod = 1440)
{
    const CBaseIndexSet record = MakeRecord("T", 0, strText);
    const LineResult result = ComputeLines(analysis, record, bars, fScale, nullptr, nPeriod);
    // This can't be an ASSERT: GoogleTest's fatal macros return without a value, so they don't
    // compile in a function that returns a vector.
    EXPECT_EQ(result.nReturn, 1) << strText << ": " << analysis.GetLastError();
    std::vector<double> values;
    // The return code is part of the loop condition so that the values of a failed calculation are
    // never read.
    for (size_t t = 0; t < bars.size() && result.nReturn == 1; t++)
        values.push_back(result.At(int(t), 0) == formularef::NO_VALUE ? X : result.At(int(t), 0));
    return values;
}

// The tolerance is 1e-5 absolute up to 1 and relative above it, because results come back as
// float. An expected 8103.083928 may be off by about 0.081, an expected 0.477121 only by 0.00001.
void ExpectSeries(const std::vector<double>& got, const std::vector<double>& expected, const std::string& strWhat)
{
    // Without this stop the loop could index past the end of expected. It leaves only this helper,
    // so the calling test goes on with its next series.
    ASSERT_EQ(got.size(), expected.size()) << strWhat;
    for (size_t t = 0; t < got.size(); t++)
    {
        // EXPECT_NEAR fails whenever one side is NaN, so gaps need their own branch. A gap where a
        // number is expected still fails in the other one.
        if (std::isnan(expected[t]))
            EXPECT_TRUE(std::isnan(got[t])) << strWhat << " bar " << t << ": " << got[t] << ", want no value";
        else
            EXPECT_NEAR(got[t], expected[t], 1e-5 * std::max(1.0, std::fabs(expected[t]))) << strWhat << " bar " << t;
    }
}
}

TEST(AnalysisFunctionTest, EveryFunctionOnHandComputedSeries)
{
    CAnalysis analysis;
    // One CAnalysis serves all rows. Several expressions come twice, with and without the
    // placeholder, so a result carried over from the earlier run of the same text would show up
    // here.
    for (const FunctionCase& test : s_cases)
    {
        // The bars are built anew for each row; otherwise the placeholder flag of one row would
        // stay set for the next.
        std::vector<Bar> bars = BarsOfCloses({3, 1, 4, 1, 5, 9, 2, 6});
        // Recursive functions skip this bar and go on from their last value: EMA(C,3) is 3 at bar
        // 2 and 0.5 * 5 + 0.5 * 3 = 4 at bar 4. Windows that contain the bar have no value:
        // MA(C,3) is empty from bar 3 to bar 5 and returns at bar 6 with (5 + 9 + 2) / 3.
        if (test.bPlaceholder)
            bars[3].invalid = 1;
        ExpectSeries(Compute(analysis, std::string("X: ") + test.pszExpression, bars), test.expected,
                     std::string(test.pszExpression) + (test.bPlaceholder ? " (placeholder)" : ""));
    }
}

// SAR(2, 10%, 20%) on bars worked out by hand (prices at scale 10): up from bar
// 1, held below the last two lows at bar 2, reversed at bar 4, held above the
// last two highs at bar 5.
TEST(AnalysisFunctionTest, SarFollowsItsSteps)
{
    const int nHigh[] = {100, 110, 120, 130, 120, 110, 90};
    const int nLow[] = {80, 90, 100, 110, 85, 80, 70};
    const int nClose[] = {90, 100, 110, 120, 90, 85, 75};
    std::vector<Bar> bars = BarsOfCloses({0, 0, 0, 0, 0, 0, 0});
    // The closes of 0 above only set the number of bars; all four prices are replaced here.
    for (int i = 0; i < 7; i++)
    {
        bars[i].high = nHigh[i];
        bars[i].low = nLow[i];
        bars[i].close = nClose[i];
        bars[i].open = nClose[i];
    }
    CAnalysis analysis;
    // Before scaling: bar 1 starts at the lowest low, 80. Bar 2 would be 80 + 0.1 * (110 - 80) =
    // 83 but is held at 80. Bar 3 is 80 + 0.2 * (120 - 80) = 88. Bar 4 would be 96.4, the low of
    // 85 breaks it, and the value jumps to the highest high, 130. Bar 5 would be 125.5 but is held
    // at 130, and bar 6 is 130 + 0.2 * (80 - 130) = 120.
    ExpectSeries(Compute(analysis, "S: SAR(2,10,20)", bars, 10.0f), {X, 8, 8, 8.8, 13, 13, 12}, "SAR");
    // A down start when the close at N-1 is below the first close.
    bars[1].close = 80;
    const std::vector<double> down = Compute(analysis, "S: SAR(2,10,20)", bars, 10.0f);
    EXPECT_TRUE(std::isnan(down[0]));
    EXPECT_NEAR(down[1], 11, 1e-5); // the highest high of bars 0 and 1
}

// Dates at Beijing time whatever the host's zone.
TEST(AnalysisFunctionTest, DateTimeWeekdayAtBeijingTime)
{
    std::vector<Bar> bars = BarsOfCloses({1, 1, 1, 1, 1});
    // In UTC this is still 16:00 on 31 December 2023, so using UTC or the host's zone would give
    // another day here.
    bars[0].time = 1704038400;                   // 2024-01-01 00:00 Beijing, a Monday
    bars[1].time = 1704038400 - 60;              // 2023-12-31 23:59, a Sunday
    bars[2].time = 1704038400 + 9 * 3600 + 1800; // 09:30
    bars[3].time = 1704067200;                   // 00:00 UTC is 08:00 in Beijing
    bars[4].time = 951753600;                    // 2000-02-29 00:00 Beijing, a Tuesday
    CAnalysis analysis;
    // DATE is (year - 1900) * 10000 + month * 100 + day: 2024-01-01 gives 124 * 10000 + 101 =
    // 1240101.
    ExpectSeries(Compute(analysis, "D: DATE", bars), {1240101, 1231231, 1240101, 1240101, 1000229}, "DATE");
    // TIME is hour * 100 + minute, so 09:30 gives 930 and midnight gives 0.
    ExpectSeries(Compute(analysis, "T: TIME", bars), {0, 2359, 930, 800, 0}, "TIME");
    // Sunday counts as 0 and Monday as 1.
    ExpectSeries(Compute(analysis, "W: WEEKDAY", bars), {1, 0, 1, 1, 2}, "WEEKDAY");
}

// VOLUNIT = VOL / (unit x minutes of the bar). The session 09:00-11:30,
// 13:00-15:00 gives D = 270 minutes: an argument order mixed up, or hhmm
// numbers subtracted, would give another D.
TEST(AnalysisFunctionTest, VolUnitPerPeriodAndSession)
{
    std::vector<Bar> bars = BarsOfCloses({1});
    bars[0].volume = 5400;
    bars[0].time = 1707926400; // 2024-02-15 in Beijing: February of a leap year
    CAnalysis analysis;
    analysis.SetVolUnit(10);
    // Both opening times come first, then both closing times: 09:00 to 11:30 is 150 minutes and
    // 13:00 to 15:00 is 120, together 270.
    analysis.SetExchangeTime(900, 1300, 1130, 1500);
    const struct
    {
        // Minutes, with 1440 standing for one day. From there on the session's length counts: 7200
        // is five days, so 5400 / (10 * 270 * 5) = 0.4. For 28800 the divisor takes the 29 days of
        // the bar's month, not 28800 / 1440 = 20.
        int nPeriod;
        double fExpected;
    } cases[] = {{1, 540}, {5, 108}, {1440, 2}, {7200, 0.4}, {28800, 5400.0 / (10 * 270 * 29)}, {2880, 1}};
    for (const auto& test : cases)
        ExpectSeries(Compute(analysis, "U: VOLUNIT", bars, 1.0f, test.nPeriod), {test.fExpected},
                     "period " + std::to_string(test.nPeriod));
    // No session times: a day of 240 minutes.
    analysis.SetExchangeTime(0, 0, 0, 0);
    // 5400 / (10 * 240) = 2.25. The unit of 10 set above still holds, as settings stay in the
    // object between calculations.
    ExpectSeries(Compute(analysis, "U: VOLUNIT", bars, 1.0f, 1440), {2.25}, "D = 240");
    // A unit of 0 would make the divisor 0, so the result must be a gap and not an infinity.
    analysis.SetVolUnit(0);
    ExpectSeries(Compute(analysis, "U: VOLUNIT", bars, 1.0f, 1440), {X}, "no volume unit");
}

TEST(AnalysisFunctionTest, ExchangeRateNeedsShares)
{
    std::vector<Bar> bars = BarsOfCloses({1, 2});
    bars[0].volume = 5400;
    bars[1].volume = 100;
    CAnalysis analysis;
    // No share count has been set yet, so there is nothing to divide by and both bars stay empty.
    ExpectSeries(Compute(analysis, "E: EXCHRT", bars), {X, X}, "S = 0");
    analysis.SetTotalCurrency(1000);
    // Plain volume divided by shares, with no factor of 100: 5400 / 1000 = 5.4.
    ExpectSeries(Compute(analysis, "E: EXCHRT", bars), {5.4, 0.1}, "S = 1000");
}

// Prices divided by the scale; a scale of 0 or less counts as 1.
TEST(AnalysisFunctionTest, PriceScale)
{
    const std::vector<Bar> bars = BarsOfCloses({250, 300});
    CAnalysis analysis;
    ExpectSeries(Compute(analysis, "P: C", bars, 100.0f), {2.5, 3}, "scale 100");
    ExpectSeries(Compute(analysis, "P: C", bars, 0.0f), {250, 300}, "scale 0");
    ExpectSeries(Compute(analysis, "P: C", bars, -5.0f), {250, 300}, "scale -5");
}
