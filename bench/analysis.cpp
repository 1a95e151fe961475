// The indicator library against a plain C++ reference written for speed
// (running sums, a monotonic queue for highest and lowest, the same
// smoothing), built with the same flags and doing the same work: reading the
// bars out of the period records into double columns, calculating, writing
// the float rows with the time. Per function for N = 20 and N = 200 over
// 1,000,000 bars (best of several runs): MA, EMA, MACD, RSI, STD, HHV, LLV,
// and the ratio library / reference (goal: at most 1.5); MA(200) against
// MA(20) (goal: within 20 %). Then MA, VOLUME and MACD over 2,000 bars, as a
// chart computes a day (goal: under 0.3 ms), beside the reference, whose
// values the benchmark checks against the library's. Then the alarms'
// continued step: after a full run with a kept state, GetIndexTick over the
// reach + 1 newest bars in mode 0, averaged per call. The goals are judged
// only for figures measured; a figure that cannot be taken is an error and
// the exit code is not 0.
#include "BenchResult.h"
#include "Analysis.h"
#include "BenchClock.h"
#include "FormulaRecord.h"

#include "../tests/analysis/AnalysisTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <cstring>
#include <limits>
#include <vector>

using namespace formularef;

namespace
{
const int BARS = 2000;
const int RUNS = 200;
// Marks a bar without a value in the reference's double columns; Out turns it into NO_VALUE when
// the rows are written.
const double NaN = std::numeric_limits<double>::quiet_NaN();

inline float Out(double v)
{
    // One comparison covers three cases: it is false for NaN, for infinities and for magnitudes
    // from 2^31 up, and each of these becomes NO_VALUE.
    return std::fabs(v) < 2147483648.0 ? static_cast<float>(v) : NO_VALUE;
}

// The reference: running sums and a monotonic queue over double columns.
void Ma(const std::vector<double>& x, int nBars, int n, std::vector<double>& out)
{
    // The work per bar does not depend on n. With n = 5 the first average stands at t = 4; at t =
    // 5 x[0] leaves the sum. The input must hold no NaN, because one would stay in the running sum
    // for good.
    double fSum = 0;
    for (int t = 0; t < nBars; t++)
    {
        fSum += x[t];
        if (t >= n)
            fSum -= x[t - n];
        out[t] = t < n - 1 ? NaN : fSum / n;
    }
}

// Weights the new value by 2 / (n + 1): with n = 9, a previous 10 and a new 15 the result is (30 +
// 80) / 10 = 11. A NaN input gives a NaN output but leaves y alone, so the next defined value
// continues from the last average. MACD's second smoothing and the first relies on the same code.
void Ema(const std::vector<double>& x, int nBars, int n, std::vector<double>& out)
{
    // Starts at the first defined value.
    double y = NaN;
    for (int t = 0; t < nBars; t++)
    {
        if (std::isnan(x[t]))
        {
            out[t] = NaN;
            continue;
        }
        y = std::isnan(y) ? x[t] : (2 * x[t] + double(n - 1) * y) / double(n + 1);
        out[t] = y;
    }
}

// SMA(X,N,1), starting at the first defined value.
void Sma(const std::vector<double>& x, int nBars, int n, std::vector<double>& out)
{
    double y = NaN;
    for (int t = 0; t < nBars; t++)
    {
        if (std::isnan(x[t]))
        {
            out[t] = NaN;
            continue;
        }
        // The first defined value is taken as it is; later ones weigh 1 / n. With n = 3, a
        // previous 25 and a new 40 this gives (40 + 50) / 3 = 30.
        y = std::isnan(y) ? x[t] : (x[t] + double(n - 1) * y) / double(n);
        out[t] = y;
    }
}

// Sample deviation from two running sums, divided by n - 1, so n must be above 1. For 1, 2, 3 the
// sums are 6 and 14: (14 - 36 / 3) / 2 = 1, and the root is 1.
void Std(const std::vector<double>& x, int nBars, int n, std::vector<double>& out)
{
    double fSum = 0, fSquares = 0;
    for (int t = 0; t < nBars; t++)
    {
        fSum += x[t];
        fSquares += x[t] * x[t];
        if (t >= n)
        {
            fSum -= x[t - n];
            fSquares -= x[t - n] * x[t - n];
        }
        // Rounding in the running sums can push the difference slightly below zero on flat prices;
        // without the clamp the root would then be NaN.
        out[t] = t < n - 1 ? NaN : std::sqrt(std::max(0.0, (fSquares - fSum * fSum / n) / (n - 1)));
    }
}

// The queue holds bar indices whose values fall from head to tail (rise for the lowest), so the
// head is the window's best. An index enters once and leaves at most once, which keeps the total
// work linear in nBars whatever n is.
template <bool bMax> void Best(const std::vector<double>& x, int nBars, int n, std::vector<double>& out)
{
    // Static, so repeated calls reuse the buffer; one entry per bar is enough because a bar is
    // pushed just once.
    static std::vector<int> queue;
    queue.resize(nBars);
    int nHead = 0, nTail = 0;
    for (int t = 0; t < nBars; t++)
    {
        // A bar that is no better than the newer one and also leaves the window sooner can no
        // longer be the best. For the highest of 5, 3, 4 the 3 is dropped when 4 arrives, leaving
        // 5, 4.
        while (nTail > nHead && (bMax ? x[queue[nTail - 1]] <= x[t] : x[queue[nTail - 1]] >= x[t]))
            nTail--;
        queue[nTail++] = t;
        // A single step is enough, since the window moves by one bar. With n = 3, index 0 leaves
        // at t = 3.
        if (queue[nHead] <= t - n)
            nHead++;
        out[t] = t < n - 1 ? NaN : x[queue[nHead]];
    }
}

void Write(const std::vector<std::vector<double>*>& lines, const std::vector<Bar>& bars, std::vector<float>& result,
           int nBars = BARS)
{
    // A row is one float per line and then the time, so result must hold nBars * (lines + 1)
    // floats. A caller with another length than BARS has to pass nBars.
    const size_t nRow = lines.size() + 1;
    for (int t = 0; t < nBars; t++)
    {
        for (size_t i = 0; i < lines.size(); i++)
            result[size_t(t) * nRow + i] = Out((*lines[i])[t]);
        // The time goes in as its four raw bytes, not as a converted number, since a float cannot
        // hold every large integer exactly.
        memcpy(&result[size_t(t) * nRow + lines.size()], &bars[t].time, 4);
    }
}

// The reference calculation of the three formulas.
void HandWritten(const std::vector<Bar>& bars, std::vector<float>& ma, std::vector<float>& volume,
                 std::vector<float>& macd)
{
    // Static columns, so the timed runs do not pay for allocation. They are BARS long, which ties
    // this function to that length.
    static std::vector<double> c(BARS), v(BARS), a(BARS), b(BARS), d(BARS), e(BARS), f(BARS), g(BARS);
    for (int t = 0; t < BARS; t++)
    {
        // Dividing by 100 matches the 100.0f handed to the library, so both sides calculate on the
        // same price scale.
        c[t] = bars[t].close / 100.0;
        v[t] = bars[t].volume;
    }
    Ma(c, BARS, 5, a);
    Ma(c, BARS, 10, b);
    Ma(c, BARS, 20, d);
    Ma(c, BARS, 60, e);
    // The averages must be written before the next lines reuse a and b for the volume's averages.
    Write({&a, &b, &d, &e}, bars, ma);
    Ma(v, BARS, 5, a);
    Ma(v, BARS, 10, b);
    Write({&v, &a, &b}, bars, volume);
    Ema(c, BARS, 12, a);
    Ema(c, BARS, 26, b);
    for (int t = 0; t < BARS; t++)
        d[t] = a[t] - b[t];
    // Here d is the difference of the two averages and e its nine-bar smoothing; the third line,
    // g, is twice the gap between them.
    Ema(d, BARS, 9, e);
    for (int t = 0; t < BARS; t++)
    {
        f[t] = d[t] - e[t];
        g[t] = 2 * f[t];
    }
    Write({&d, &e, &g}, bars, macd);
}

// Each function over the long series: the library's formula and the reference.
const int LONG_BARS = 1000000;
// The best of these tries counts, and the first one also carries one-time costs such as the growth
// of static buffers.
const int TRIES = 5;

enum Function
{
    F_MA,
    F_EMA,
    F_MACD,
    F_RSI,
    F_STD,
    F_HHV,
    F_LLV
};

struct FunctionBench
{
    const char* pszName;
    Function function;
};

const FunctionBench s_functions[] = {{"ma", F_MA},   {"ema", F_EMA}, {"macd", F_MACD}, {"rsi", F_RSI},
                                     {"std", F_STD}, {"hhv", F_HHV}, {"llv", F_LLV}};

// The short period of MACD at a long period n (12 at 26).
int Short(int n)
{
    // Integer division rounds down: 26 gives 12, 20 gives 9 and 200 gives 92. The formula text and
    // the reference both take the period from here, so they cannot drift apart.
    return n * 12 / 26;
}

// The text must yield the same lines in the same order as the matching case in Reference, or the
// comparison fails. In RSI, LC is assigned with "=" and is an intermediate, not an output line.
std::string FormulaOf(Function function, int n)
{
    const std::string N = std::to_string(n);
    switch (function)
    {
    case F_MA:
        return "M: MA(C," + N + ")";
    case F_EMA:
        return "E: EMA(C," + N + ")";
    case F_MACD:
        return "DIF: EMA(C," + std::to_string(Short(n)) + ")-EMA(C," + N + ");\r\nDEA: EMA(DIF,9);\r\nMACD: 2*(DIF-DEA)";
    case F_RSI:
        return "LC = REF(C,1);\r\nRSI: SMA(MAX(C-LC,0)," + N + ",1)/SMA(ABS(C-LC)," + N + ",1)*100";
    case F_STD:
        return "S: STD(C," + N + ")";
    case F_HHV:
        return "HH: HHV(H," + N + ")";
    case F_LLV:
        return "LL: LLV(L," + N + ")";
    }
    return std::string();
}

// Must agree with the output lines in FormulaOf and with what Reference writes, because the result
// buffers are sized from it: MACD needs four floats a row, the others two.
int LinesOf(Function function)
{
    return function == F_MACD ? 3 : 1;
}

// The reference's whole call: columns out of the records, the calculation,
// the float rows with the time.
void Reference(Function function, int n, const std::vector<Bar>& bars, std::vector<float>& result)
{
    const int nBars = int(bars.size());
    // The columns keep their memory between calls, so after the first call at this length the
    // resize costs next to nothing.
    static std::vector<double> x, a, b, d, e;
    for (std::vector<double>* p : {&x, &a, &b, &d, &e})
        p->resize(nBars);
    // HHV reads the highs, LLV the lows and the other functions the closes, as their formula texts
    // do.
    const int nField = function == F_HHV ? 1 : function == F_LLV ? 2 : 0;
    for (int t = 0; t < nBars; t++)
        x[t] = (nField == 1 ? bars[t].high : nField == 2 ? bars[t].low : bars[t].close) / 100.0;
    switch (function)
    {
    case F_MA:
        Ma(x, nBars, n, a);
        Write({&a}, bars, result, nBars);
        break;
    case F_EMA:
        Ema(x, nBars, n, a);
        Write({&a}, bars, result, nBars);
        break;
    case F_MACD:
        Ema(x, nBars, Short(n), a);
        Ema(x, nBars, n, b);
        for (int t = 0; t < nBars; t++)
            d[t] = a[t] - b[t];
        Ema(d, nBars, 9, e);
        // Column a, no longer needed as the short average, is reused for the third line.
        for (int t = 0; t < nBars; t++)
            a[t] = 2 * (d[t] - e[t]);
        Write({&d, &e, &a}, bars, result, nBars);
        break;
    case F_RSI:
        // Bar 0 has no earlier close, so its change is undefined and both averages start at bar 1.
        // At least one bar is needed here.
        a[0] = b[0] = NaN;
        for (int t = 1; t < nBars; t++)
        {
            const double fChange = x[t] - x[t - 1];
            a[t] = std::max(fChange, 0.0);
            b[t] = std::fabs(fChange);
        }
        Sma(a, nBars, n, d);
        Sma(b, nBars, n, e);
        // With an average rise of 2 and an average move of 5 the index is 40. When prices have not
        // moved the divisor is 0 and the bar gets no value; an undefined bar stays NaN through the
        // division.
        for (int t = 0; t < nBars; t++)
            a[t] = e[t] == 0 ? NaN : d[t] / e[t] * 100;
        Write({&a}, bars, result, nBars);
        break;
    case F_STD:
        Std(x, nBars, n, a);
        Write({&a}, bars, result, nBars);
        break;
    case F_HHV:
        Best<true>(x, nBars, n, a);
        Write({&a}, bars, result, nBars);
        break;
    case F_LLV:
        Best<false>(x, nBars, n, a);
        Write({&a}, bars, result, nBars);
        break;
    }
}

// The library's lines equal the reference's to a relative 1e-5 (the
// reference's running sums are not compensated).
bool SameLines(const std::vector<float>& got, const std::vector<float>& want)
{
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < got.size(); i++)
    {
        const double g = got[i], w = want[i];
        // The time cells pass through this loop as floats too: equal bits compare equal, or count
        // as equal when they happen to form a NaN on both sides.
        if (g == w || (std::isnan(g) && std::isnan(w)))
            continue;
        // The tolerance is relative above 1 and a flat 1e-5 below it: a reference value of 2000
        // allows 0.02. NO_VALUE on one side alone is a difference, whatever the distance.
        if (g == NO_VALUE || w == NO_VALUE || std::fabs(g - w) > 1e-5 * std::max(1.0, std::fabs(w)))
        {
            printf("analysis: value %zu differs: library %.9g, reference %.9g\n", i, g, w);
            return false;
        }
    }
    return true;
}

// Per function and N: best of TRIES runs of each, their ratio and its goal.
void CompareFunctions(CAnalysis& analysis)
{
    const std::vector<Bar> bars = MakeBars(LONG_BARS);
    const CPeriodRecord* pRecords = reinterpret_cast<const CPeriodRecord*>(bars.data());
    // Zero means that no valid figure was taken; the comparison of the two periods is then left
    // out.
    double fMa[2] = {0, 0};
    for (const FunctionBench& bench : s_functions)
    {
        for (int nIndex = 0; nIndex < 2; nIndex++)
        {
            const int n = nIndex == 0 ? 20 : 200;
            const CBaseIndexSet record = analysistest::MakeRecord("B", 0, FormulaOf(bench.function, n));
            const size_t nRow = size_t(LinesOf(bench.function)) + 1;
            std::vector<float> library(nRow * LONG_BARS), reference(nRow * LONG_BARS);
            WORD wReach = 0;
            double fLibrary = 1e300, fReference = 1e300;
            bool bCalculated = true;
            // Library and reference take turns, so a busy spell of the machine is less likely to
            // hit just one of them.
            for (int i = 0; i < TRIES; i++)
            {
                double fStart = bench::Now();
                if (analysis.GetIndexValue(&record, pRecords, library.data(), LONG_BARS, 1440, 100.0f, wReach, nullptr,
                                           1, nullptr, nullptr) != 1)
                    bCalculated = false;
                fLibrary = std::min(fLibrary, bench::MillisecondsSince(fStart));
                fStart = bench::Now();
                Reference(bench.function, n, bars, reference);
                fReference = std::min(fReference, bench::MillisecondsSince(fStart));
            }
            const std::string strName = std::string("analysis_") + bench.pszName + "_" + std::to_string(n);
            if (!bCalculated)
            {
                // An error counts for the whole run: goals judged after it print "not measured",
                // while the times and ratios are still reported.
                bench::Error("%s: the library did not calculate: %s\n", strName.c_str(), analysis.GetLastError());
                continue;
            }
            // The values are compared before a time is reported, as a speed ratio means nothing
            // when the two sides calculate different things. The buffers hold the last try's rows.
            if (!SameLines(library, reference))
            {
                bench::Error("%s: the library's values differ from the reference's\n", strName.c_str());
                continue;
            }
            // The lower bound on the divisor prevents a division by zero if the clock shows no
            // time passing.
            const double fRatio = fLibrary / std::max(fReference, 1e-9);
            bench::Report((strName + "_library").c_str(), fLibrary, "ms");
            bench::Report((strName + "_reference").c_str(), fReference, "ms");
            bench::Report((strName + "_ratio").c_str(), fRatio, "x");
            bench::Goal((strName + "_ratio").c_str(), fRatio, bench::GOAL_AT_MOST, 1.5, "x");
            if (bench.function == F_MA)
                fMa[nIndex] = fLibrary;
        }
    }
    if (fMa[0] > 0 && fMa[1] > 0)
    {
        bench::Report("analysis_ma_200_to_ma_20", fMa[1] / fMa[0], "x");
        // A limit of 1.2 is the 20 % allowance: 5 ms for N = 20 permits 6 ms for N = 200.
        bench::Goal("analysis_ma_200_to_ma_20", fMa[1] / fMa[0], bench::GOAL_AT_MOST, 1.2, "x");
    }
}
}

int main()
{
    const std::vector<Bar> bars = MakeBars(BARS);
    const CPeriodRecord* pRecords = reinterpret_cast<const CPeriodRecord*>(bars.data());
    // The lookups are dereferenced without a test, so these names must exist under kind 0 in the
    // system formulas.
    const CBaseIndexSet ma = analysistest::RecordOf(*FindSystemFormula("MA", 0));
    const CBaseIndexSet volume = analysistest::RecordOf(*FindSystemFormula("VOLUME", 0));
    const CBaseIndexSet macd = analysistest::RecordOf(*FindSystemFormula("MACD", 0));
    // Floats per bar: MA has four lines and the time, VOLUME and MACD three lines and the time.
    std::vector<float> maOut(BARS * 5), volumeOut(BARS * 4), macdOut(BARS * 4);
    std::vector<float> maHand(BARS * 5), volumeHand(BARS * 4), macdHand(BARS * 4);
    CAnalysis analysis;
    WORD wReach = 0;
    auto library = [&]()
    {
        analysis.GetIndexValue(&ma, pRecords, maOut.data(), BARS, 1440, 100.0f, wReach, nullptr, 1, nullptr, nullptr);
        analysis.GetIndexValue(&volume, pRecords, volumeOut.data(), BARS, 1440, 100.0f, wReach, nullptr, 1, nullptr,
                               nullptr);
        analysis.GetIndexValue(&macd, pRecords, macdOut.data(), BARS, 1440, 100.0f, wReach, nullptr, 1, nullptr,
                               nullptr);
    };
    // Warm: compile once, fill the arena.
    library();
    HandWritten(bars, maHand, volumeHand, macdHand);
    // Checked once, on the warm-up results and outside the timing. A mismatch is raised further
    // down, before the goal is judged, so that the goal then reads "not measured".
    const bool bSame = SameLines(maOut, maHand) && SameLines(volumeOut, volumeHand) && SameLines(macdOut, macdHand);

    double fStart = bench::Now();
    for (int i = 0; i < RUNS; i++)
        library();
    const double fLibrary = bench::MillisecondsSince(fStart) / RUNS;
    fStart = bench::Now();
    for (int i = 0; i < RUNS; i++)
        HandWritten(bars, maHand, volumeHand, macdHand);
    const double fHand = bench::MillisecondsSince(fStart) / RUNS;

    // Each formula alone.
    const CBaseIndexSet* pFormulas[] = {&ma, &volume, &macd};
    const char* const pszNames[] = {"analysis_ma_2000_full", "analysis_volume_2000_full", "analysis_macd_2000_full"};
    // Sized for the widest of the three, MA with five floats a row; the other two fill less of it.
    std::vector<float> out(BARS * 5);
    for (int f = 0; f < 3; f++)
    {
        fStart = bench::Now();
        for (int i = 0; i < RUNS; i++)
            analysis.GetIndexValue(pFormulas[f], pRecords, out.data(), BARS, 1440, 100.0f, wReach, nullptr, 1, nullptr,
                                   nullptr);
        bench::Report(pszNames[f], bench::MillisecondsSince(fStart) / RUNS, "ms");
    }
    bench::Report("analysis_ma_volume_macd_2000_full", fLibrary, "ms");
    bench::Report("analysis_reference_2000", fHand, "ms");
    bench::Report("analysis_library_to_reference_ratio_2000", fHand > 0 ? fLibrary / fHand : 0, "x");
    if (!bSame)
        bench::Error("analysis: the day's lines differ from the reference's\n");
    bench::Goal("analysis_ma_volume_macd_2000_full", fLibrary, bench::GOAL_BELOW, 0.3, "ms");

    // The alarms' step: the newest, unfinished bar changes between calls.
    const std::vector<Bar> alarmBars = MakeBars(BARS + 1);
    bool bContinued = true;
    struct AlarmFormula
    {
        const char* pszName;
        int nKind;
        const char* pszReport;
    };
    const AlarmFormula alarms[] = {{"BIAS", 1, "analysis_alarm_step_bias"},
                                   {"Velpa", 3, "analysis_alarm_step_velpa"},
                                   {"QvxProm", 2, "analysis_alarm_step_qvxprom"},
                                   {"MACD", 0, "analysis_alarm_step_macd"}};
    const int STEPS = 5000;
    for (const AlarmFormula& alarm : alarms)
    {
        const CBaseIndexSet record = analysistest::RecordOf(*FindSystemFormula(alarm.pszName, alarm.nKind));
        // 200 floats, or 800 bytes, start at zero for each formula; the full run below receives
        // this buffer and the steps go on using it.
        std::vector<float> state(200, 0.0f);
        std::vector<float> result(size_t(BARS + 1) * 8);
        analysis.GetIndexValue(&record, reinterpret_cast<const CPeriodRecord*>(alarmBars.data()), result.data(), BARS,
                               1440, 100.0f, wReach, state.data(), 1, nullptr, nullptr);
        // The full run leaves out the last of the 2001 bars; the window brings it in as the
        // unfinished one. With a reach of 25 it holds 26 bars, indices 1975 to 2000. The reach
        // comes from the run just made, so that run has to come first.
        std::vector<Bar> window(alarmBars.end() - (wReach + 1), alarmBars.end());
        const WORD wWindow = wReach + 1;
        fStart = bench::Now();
        for (int i = 0; i < STEPS; i++)
        {
            // The offset is added to the original close, not to the previous step's, so the price
            // cycles through 0 to 6 above it and differs between consecutive calls.
            window.back().close = alarmBars.back().close + i % 7;
            // Copies the state's first 25 floats to float 100, ending at byte 500 of 800. It is
            // repeated before each call and so belongs to the measured step.
            memcpy(reinterpret_cast<BYTE*>(state.data()) + 400, state.data(), 100);
            if (analysis.GetIndexTick(&record, reinterpret_cast<const CPeriodRecord*>(window.data()), result.data(),
                                      wWindow, 1440, 100.0f, wReach, state.data(), 0, nullptr, nullptr) != 1)
                bContinued = false;
        }
        // Milliseconds for the whole loop become microseconds per call: 10 ms over 5000 steps is 2
        // us.
        bench::Report(alarm.pszReport, bench::MillisecondsSince(fStart) * 1000 / STEPS, "us");
    }
    // One flag serves the four formulas, so a single step that did not return 1 makes the run
    // fail, though the step times are already printed.
    if (!bContinued)
        bench::Error("analysis: an alarm step was not continued from its state\n");
    CompareFunctions(analysis);
    return bench::ExitCode();
}
