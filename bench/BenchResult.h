#pragma once
// How a benchmark says that a figure could not be taken: every failed call or
// missing precondition goes through Error, which prints an "error:" line and
// counts it, and main ends with ExitCode, non-zero when anything failed, so a
// run of all benchmarks shows which of them measured nothing.
//
// Figures of a shared machine mean little without its load: every benchmark
// prints the load when it starts and again, with how busy the processors were
// while it ran, from ExitCode. The run-queue averages come from the Linux
// kernel's /proc/loadavg, read through Wine's Z: drive (the whole host file
// system); the busy share of all processors from GetSystemTimes (Wine fills it
// from /proc/stat), idle time against kernel plus user time between the two
// readings. A figure that cannot be read prints "unknown" and is not an error.
//
// Goal judges a measured figure against its limit; a figure that was not taken
// (not finite, not positive, or taken after a failure) says so instead of
// "goal met".
#include <winsock2.h>
#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace bench
{
inline int& FailureCount()
{
    static int s_nFailures = 0;
    return s_nFailures;
}

inline void Error(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    fputs("error: ", stdout);
    vprintf(pszFormat, args);
    va_end(args);
    fflush(stdout);
    FailureCount()++;
}

// The 1, 5 and 15 minute run-queue averages and the processors' count: FALSE
// when /proc/loadavg cannot be read.
inline BOOL ReadLoadAverages(double (&fAverages)[3])
{
    FILE* pFile = fopen("Z:\\proc\\loadavg", "r");
    if (pFile == NULL)
        return FALSE;
    const int nRead = fscanf(pFile, "%lf %lf %lf", &fAverages[0], &fAverages[1], &fAverages[2]);
    fclose(pFile);
    return nRead == 3;
}

inline int ProcessorCount()
{
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return int(info.dwNumberOfProcessors);
}

// Idle and total (kernel, which holds idle, plus user) time of all processors.
struct ProcessorTimes
{
    ULONGLONG ullIdle = 0;
    ULONGLONG ullTotal = 0;
    bool bRead = false;
};

inline ProcessorTimes ReadProcessorTimes()
{
    ProcessorTimes times;
    FILETIME ftIdle, ftKernel, ftUser;
    if (!::GetSystemTimes(&ftIdle, &ftKernel, &ftUser))
        return times;
    auto value = [](const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; };
    times.ullIdle = value(ftIdle);
    times.ullTotal = value(ftKernel) + value(ftUser);
    times.bRead = true;
    return times;
}

// "machine_load_<when>: 1-min 5-min 15-min of N processors" (or unknown).
inline void PrintLoad(const char* pszWhen)
{
    double fAverages[3] = {0, 0, 0};
    if (ReadLoadAverages(fAverages))
        printf("machine_load_%s: %.2f %.2f %.2f (run-queue averages over 1, 5, 15 min; %d processors)\n", pszWhen,
               fAverages[0], fAverages[1], fAverages[2], ProcessorCount());
    else
        printf("machine_load_%s: unknown (no /proc/loadavg on Z:)\n", pszWhen);
    fflush(stdout);
}

// The load when the benchmark starts, printed before its first figure, and the
// processor times the busy share at the end is counted from.
class LoadWatch
{
public:
    LoadWatch()
    {
        PrintLoad("start");
        m_start = ReadProcessorTimes();
    }
    // The load now, and how busy every processor together was since the start.
    void PrintEnd() const
    {
        PrintLoad("end");
        const ProcessorTimes end = ReadProcessorTimes();
        const ULONGLONG ullTotal = end.ullTotal - m_start.ullTotal;
        if (m_start.bRead && end.bRead && ullTotal > 0 && end.ullIdle >= m_start.ullIdle)
            printf("machine_cpu_busy: %.1f %% (all processors, while the benchmark ran)\n",
                   100.0 * double(ullTotal - (end.ullIdle - m_start.ullIdle)) / double(ullTotal));
        else
            printf("machine_cpu_busy: unknown\n");
        fflush(stdout);
    }

private:
    ProcessorTimes m_start;
};

inline LoadWatch g_loadWatch;

// "<name>_goal: goal met|goal not met (value unit, goal: below|at most limit)"
// for a figure this run measured; "not measured" otherwise, never "goal met".
enum GoalKind
{
    GOAL_BELOW,   // value < limit
    GOAL_AT_MOST, // value <= limit
};

inline bool Goal(const char* pszName, double fValue, GoalKind kind, double fLimit, const char* pszUnit)
{
    const char* pszRule = kind == GOAL_BELOW ? "below" : "at most";
    if (!std::isfinite(fValue) || fValue <= 0 || FailureCount() > 0)
    {
        printf("%s_goal: not measured (goal: %s %g %s)\n", pszName, pszRule, fLimit, pszUnit);
        fflush(stdout);
        return false;
    }
    const bool bMet = kind == GOAL_BELOW ? fValue < fLimit : fValue <= fLimit;
    printf("%s_goal: %s (%.3f %s, goal: %s %g %s)\n", pszName, bMet ? "goal met" : "goal not met", fValue, pszUnit,
           pszRule, fLimit, pszUnit);
    fflush(stdout);
    return bMet;
}

inline int ExitCode()
{
    g_loadWatch.PrintEnd();
    if (FailureCount() == 0)
        return 0;
    printf("bench_failures: %d\n", FailureCount());
    fflush(stdout);
    return 1;
}
} // namespace bench
