#pragma once
// How a benchmark says that a figure could not be taken: every failed call or
// missing precondition goes through Error, which prints an "error:" line and
// counts it, and main ends with ExitCode, non-zero when anything failed, so a
// run of all benchmarks shows which of them measured nothing.
#include <cstdarg>
#include <cstdio>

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

inline int ExitCode()
{
    if (FailureCount() == 0)
        return 0;
    printf("bench_failures: %d\n", FailureCount());
    fflush(stdout);
    return 1;
}
} // namespace bench
