// The indicator library: MA, VOLUME and MACD over 2,000 bars, full
// calculation, averaged over 200 runs, beside a hand-written loop that
// computes the same lines with the same arithmetic (windows re-summed oldest
// to newest, the same smoothing), whose values the benchmark checks against
// the library's. Then the alarms' continued step: after a full run with a
// kept state, GetIndexTick over the reach + 1 newest bars in mode 0, averaged
// per call.
#include "BenchResult.h"
#include "Analysis.h"
#include "BenchClock.h"
#include "FormulaRecord.h"

#include "../tests/analysis/AnalysisTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace formularef;

namespace
{
const int BARS = 2000;
const int RUNS = 200;
const double NaN = std::numeric_limits<double>::quiet_NaN();

inline float Out(double v)
{
    return std::fabs(v) < 2147483648.0 ? static_cast<float>(v) : NO_VALUE;
}

void Ma(const std::vector<double>& x, int n, std::vector<double>& out)
{
    for (int t = 0; t < BARS; t++)
    {
        if (t < n - 1)
        {
            out[t] = NaN;
            continue;
        }
        double fSum = 0;
        for (int i = t - n + 1; i <= t; i++)
            fSum += x[i];
        out[t] = fSum / n;
    }
}

void Ema(const std::vector<double>& x, int n, std::vector<double>& out)
{
    double y = x[0];
    out[0] = y;
    for (int t = 1; t < BARS; t++)
    {
        y = (2 * x[t] + double(n - 1) * y) / double(n + 1);
        out[t] = y;
    }
}

void Write(const std::vector<std::vector<double>*>& lines, const std::vector<Bar>& bars, std::vector<float>& result)
{
    const size_t nRow = lines.size() + 1;
    for (int t = 0; t < BARS; t++)
    {
        for (size_t i = 0; i < lines.size(); i++)
            result[t * nRow + i] = Out((*lines[i])[t]);
        memcpy(&result[t * nRow + lines.size()], &bars[t].time, 4);
    }
}

// The hand-written calculation of the three formulas.
void HandWritten(const std::vector<Bar>& bars, std::vector<float>& ma, std::vector<float>& volume,
                 std::vector<float>& macd)
{
    static std::vector<double> c(BARS), v(BARS), a(BARS), b(BARS), d(BARS), e(BARS), f(BARS), g(BARS);
    for (int t = 0; t < BARS; t++)
    {
        c[t] = bars[t].close / 100.0;
        v[t] = bars[t].volume;
    }
    Ma(c, 5, a);
    Ma(c, 10, b);
    Ma(c, 20, d);
    Ma(c, 60, e);
    Write({&a, &b, &d, &e}, bars, ma);
    Ma(v, 5, a);
    Ma(v, 10, b);
    Write({&v, &a, &b}, bars, volume);
    Ema(c, 12, a);
    Ema(c, 26, b);
    for (int t = 0; t < BARS; t++)
        d[t] = a[t] - b[t];
    Ema(d, 9, e);
    for (int t = 0; t < BARS; t++)
    {
        f[t] = d[t] - e[t];
        g[t] = 2 * f[t];
    }
    Write({&d, &e, &g}, bars, macd);
}
}

int main()
{
    const std::vector<Bar> bars = MakeBars(BARS);
    const CPeriodRecord* pRecords = reinterpret_cast<const CPeriodRecord*>(bars.data());
    const CBaseIndexSet ma = analysistest::RecordOf(*FindSystemFormula("MA", 0));
    const CBaseIndexSet volume = analysistest::RecordOf(*FindSystemFormula("VOLUME", 0));
    const CBaseIndexSet macd = analysistest::RecordOf(*FindSystemFormula("MACD", 0));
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
    const bool bSame = maOut == maHand && volumeOut == volumeHand && macdOut == macdHand;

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
    bench::Report("analysis_hand_loop_2000", fHand, "ms");
    bench::Report("analysis_library_to_hand_ratio", fHand > 0 ? fLibrary / fHand : 0, "x");
    bench::Report("analysis_values_equal_hand_loop", bSame ? 1 : 0, "bool");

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
        std::vector<float> state(200, 0.0f);
        std::vector<float> result(size_t(BARS + 1) * 8);
        analysis.GetIndexValue(&record, reinterpret_cast<const CPeriodRecord*>(alarmBars.data()), result.data(), BARS,
                               1440, 100.0f, wReach, state.data(), 1, nullptr, nullptr);
        std::vector<Bar> window(alarmBars.end() - (wReach + 1), alarmBars.end());
        const WORD wWindow = wReach + 1;
        fStart = bench::Now();
        for (int i = 0; i < STEPS; i++)
        {
            window.back().close = alarmBars.back().close + i % 7;
            memcpy(reinterpret_cast<BYTE*>(state.data()) + 400, state.data(), 100);
            if (analysis.GetIndexTick(&record, reinterpret_cast<const CPeriodRecord*>(window.data()), result.data(),
                                      wWindow, 1440, 100.0f, wReach, state.data(), 0, nullptr, nullptr) != 1)
                bContinued = false;
        }
        bench::Report(alarm.pszReport, bench::MillisecondsSince(fStart) * 1000 / STEPS, "us");
    }
    bench::Report("analysis_alarm_steps_continued", bContinued ? 1 : 0, "bool");
    if (!bSame || !bContinued)
        bench::FailureCount()++;
    return bench::ExitCode();
}
