// The windowed functions (MA, SUM, STD, STDP, AVEDEV over N bars) against a
// plain calculation that sums every window again in long double: random
// walks, huge values beside tiny ones, values that cancel, flat stretches,
// placeholder gaps, N = 1, N beyond the series, and a run of 1,000,000 bars
// where running sums would drift if they were not kept exact.
#include "FormulaLibrary.h"
#include "FormulaReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using formularef::Bar;

namespace
{
const double X = std::numeric_limits<double>::quiet_NaN();

struct Series
{
    std::vector<int32_t> closes;
    std::vector<bool> placeholders;
};

uint32_t Next(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

Series RandomWalk(int nCount, uint32_t seed)
{
    Series series;
    int32_t nPrice = 100000;
    for (int i = 0; i < nCount; i++)
    {
        nPrice += int32_t(Next(seed) % 201) - 100;
        series.closes.push_back(nPrice);
        series.placeholders.push_back(false);
    }
    return series;
}

// Tiny values with a huge one now and then, of either sign: the sums must
// come back to the tiny values exactly when the huge one leaves the window.
Series HugeAmongTiny(int nCount, uint32_t seed)
{
    Series series;
    for (int i = 0; i < nCount; i++)
    {
        const uint32_t r = Next(seed);
        int32_t nValue = int32_t(r % 7) + 1;
        if (r % 37 == 0)
            nValue = 2000000000;
        else if (r % 41 == 0)
            nValue = -1999999999;
        series.closes.push_back(nValue);
        series.placeholders.push_back(false);
    }
    return series;
}

// A high level with a small spread, flat stretches and placeholder gaps.
Series FlatsAndGaps(int nCount, uint32_t seed)
{
    Series series;
    int32_t nValue = 1900000000;
    for (int i = 0; i < nCount; i++)
    {
        const uint32_t r = Next(seed);
        if (i % 50 >= 30) // 20 bars of the same value
            ;
        else
            nValue = 1900000000 + int32_t(r % 5);
        series.closes.push_back(nValue);
        series.placeholders.push_back(r % 97 == 0);
    }
    return series;
}

std::vector<Bar> BarsOf(const Series& series)
{
    std::vector<Bar> bars(series.closes.size());
    for (size_t i = 0; i < bars.size(); i++)
    {
        Bar& bar = bars[i];
        memset(&bar, 0, sizeof(bar));
        bar.time = formularef::FIRST_TIME + 60 * int32_t(i);
        bar.open = bar.high = bar.low = bar.close = series.closes[i];
        bar.volume = 100;
        bar.invalid = series.placeholders[i] ? 1 : 0;
    }
    return bars;
}

// The engine's line through the formula core.
std::vector<double> Engine(const std::string& strText, const std::vector<Bar>& bars, float fScale)
{
    CFormulaLibrary library;
    FormulaSource source;
    source.nKind = FORMULA_CORE_KIND_INDICATOR;
    source.strName = "W";
    source.strText = "W: " + strText;
    std::vector<float> result(bars.size() * 2);
    int nReach = 0;
    const int nReturn = library.Calculate(source, bars.data(), int(bars.size()), result.data(), 1440, fScale, nReach,
                                          nullptr, 1, nullptr);
    EXPECT_EQ(nReturn, 1) << strText << ": " << library.LastError();
    std::vector<double> values;
    for (size_t t = 0; t < bars.size() && nReturn == 1; t++)
        values.push_back(result[t * 2] == formularef::NO_VALUE ? X : double(result[t * 2]));
    return values;
}

enum Function
{
    MA,
    SUM,
    STD,
    STDP,
    AVEDEV
};

// Every window summed again, oldest to newest, in long double.
std::vector<double> Plain(Function function, const Series& series, double fScale, int64_t N)
{
    const size_t nCount = series.closes.size();
    std::vector<double> out(nCount, X);
    for (size_t t = 0; t < nCount; t++)
    {
        if (N < 1 || int64_t(t) < N - 1 || (function == STD && N < 2))
            continue;
        bool bDefined = true;
        long double fSum = 0;
        for (int64_t i = int64_t(t) - N + 1; i <= int64_t(t) && bDefined; i++)
        {
            bDefined = !series.placeholders[i];
            fSum += series.closes[i] / fScale;
        }
        if (!bDefined)
            continue;
        const long double fMean = fSum / N;
        long double fDev = 0;
        for (int64_t i = int64_t(t) - N + 1; i <= int64_t(t); i++)
        {
            const long double d = series.closes[i] / fScale - fMean;
            fDev += function == AVEDEV ? std::fabs(d) : d * d;
        }
        switch (function)
        {
        case MA:
            out[t] = double(fMean);
            break;
        case SUM:
            out[t] = double(fSum);
            break;
        case STD:
            out[t] = double(std::sqrt(fDev / (N - 1)));
            break;
        case STDP:
            out[t] = double(std::sqrt(fDev / N));
            break;
        case AVEDEV:
            out[t] = double(fDev / N);
            break;
        }
        if (!(std::fabs(out[t]) < 2147483648.0))
            out[t] = X;
    }
    return out;
}

const char* const s_names[] = {"MA", "SUM", "STD", "STDP", "AVEDEV"};

void ExpectSame(const std::vector<double>& got, const std::vector<double>& want, const std::string& strWhat)
{
    ASSERT_EQ(got.size(), want.size()) << strWhat;
    int nFaults = 0;
    for (size_t t = 0; t < got.size() && nFaults < 5; t++)
    {
        bool bSame;
        if (std::isnan(want[t]))
            bSame = std::isnan(got[t]);
        else
            // Float output: equal to a few units of its last place.
            bSame = !std::isnan(got[t]) && std::fabs(got[t] - want[t]) <= 2.4e-7 * std::fabs(want[t]) + 1e-30;
        if (!bSame)
        {
            ADD_FAILURE() << strWhat << " bar " << t << ": " << got[t] << ", want " << want[t];
            nFaults++;
        }
    }
}

struct WindowCase
{
    const char* pszSeries;
    Series (*make)(int, uint32_t);
    int nCount;
    float fScale;
    int64_t N;
};

const WindowCase s_cases[] = {
    {"random walk", RandomWalk, 3000, 100.0f, 1},
    {"random walk", RandomWalk, 3000, 100.0f, 2},
    {"random walk", RandomWalk, 3000, 100.0f, 20},
    {"random walk", RandomWalk, 3000, 100.0f, 200},
    {"random walk", RandomWalk, 3000, 100.0f, 2999},
    {"random walk", RandomWalk, 3000, 100.0f, 3000},
    {"random walk", RandomWalk, 3000, 100.0f, 3001},
    {"random walk", RandomWalk, 3000, 100.0f, 100000},
    {"huge among tiny", HugeAmongTiny, 20000, 1000.0f, 1},
    {"huge among tiny", HugeAmongTiny, 20000, 1000.0f, 5},
    {"huge among tiny", HugeAmongTiny, 20000, 1000.0f, 20},
    {"huge among tiny", HugeAmongTiny, 20000, 1000.0f, 200},
    {"huge among tiny", HugeAmongTiny, 20000, 1.0f, 20},
    {"flats and gaps", FlatsAndGaps, 20000, 1.0f, 1},
    {"flats and gaps", FlatsAndGaps, 20000, 1.0f, 2},
    {"flats and gaps", FlatsAndGaps, 20000, 1.0f, 20},
    {"flats and gaps", FlatsAndGaps, 20000, 1.0f, 96},
    {"flats and gaps", FlatsAndGaps, 20000, 1000000.0f, 20},
};
}

TEST(AnalysisWindowTest, WindowsEqualPlainWindowSums)
{
    for (const WindowCase& test : s_cases)
    {
        const Series series = test.make(test.nCount, 20240601u + uint32_t(test.N));
        const std::vector<Bar> bars = BarsOf(series);
        for (Function function : {MA, SUM, STD, STDP, AVEDEV})
        {
            const std::string strText = std::string(s_names[function]) + "(C," + std::to_string(test.N) + ")";
            ExpectSame(Engine(strText, bars, test.fScale), Plain(function, series, test.fScale, test.N),
                       strText + " over " + test.pszSeries + " / " + std::to_string(test.fScale));
        }
    }
}

// A million bars: a running sum that only added and subtracted would have
// drifted by now, most visibly in the tiny values left after a huge one.
TEST(AnalysisWindowTest, MillionBarsStayEqualToFreshWindowSums)
{
    const int COUNT = 1000000;
    Series series = HugeAmongTiny(COUNT, 7u);
    const Series walk = RandomWalk(COUNT, 11u);
    // The second half is a random walk: the sums carried from the huge values
    // must not leave a trace there either.
    std::copy(walk.closes.begin() + COUNT / 2, walk.closes.end(), series.closes.begin() + COUNT / 2);
    const std::vector<Bar> bars = BarsOf(series);
    for (Function function : {MA, SUM, STD})
    {
        for (int64_t N : {20, 200})
        {
            const std::string strText = std::string(s_names[function]) + "(C," + std::to_string(N) + ")";
            ExpectSame(Engine(strText, bars, 1000.0f), Plain(function, series, 1000.0, N), strText);
        }
    }
}
