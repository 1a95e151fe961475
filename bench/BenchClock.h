#pragma once
// What several benchmarks share: a fine clock and the "name: value unit" line.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace bench
{
// Seconds from an arbitrary start, from the performance counter.
inline double Now()
{
    LARGE_INTEGER liCount, liFrequency;
    QueryPerformanceCounter(&liCount);
    QueryPerformanceFrequency(&liFrequency);
    return double(liCount.QuadPart) / double(liFrequency.QuadPart);
}

// Milliseconds since a time Now() gave.
inline double MillisecondsSince(double fStart)
{
    return (Now() - fStart) * 1000.0;
}

inline void Report(const char* pszName, double fValue, const char* pszUnit)
{
    printf("%s: %.3f %s\n", pszName, fValue, pszUnit);
}

} // namespace bench
