#pragma once
// The clock seam: every reading of the current time in the programs goes
// through the clock source, and every change of the machine's clock or time
// zone goes through AfxSetSystemClock / AfxSetTimeZone.
//
// Setting the real clock or time zone is off unless the environment variable
// QUOVEX_ALLOW_CLOCK_SET is "1" when the request is made. Either way the last
// request is recorded, so a test can check what the program asked for.
#include "FrameworkDefs.h"

// Where the current time comes from.
class FWAPI CClockSource
{
public:
    virtual ~CClockSource();
    // Current time, UTC.
    virtual void GetSystemTimeAsFileTime(FILETIME* pFileTime) = 0;
    // Milliseconds since some start (wraps like GetTickCount).
    virtual DWORD GetTickCount() = 0;
};

// The real system clock.
class FWAPI CSystemClockSource : public CClockSource
{
public:
    void GetSystemTimeAsFileTime(FILETIME* pFileTime) override;
    DWORD GetTickCount() override;
};

// A clock that stands still until told to move; for tests.
class FWAPI CFixedClockSource : public CClockSource
{
public:
    CFixedClockSource();
    explicit CFixedClockSource(const FILETIME& ftUtc, DWORD dwTickCount = 0);
    // stUtc is a UTC time.
    explicit CFixedClockSource(const SYSTEMTIME& stUtc, DWORD dwTickCount = 0);

    void SetUtcTime(const FILETIME& ftUtc);
    void SetUtcTime(const SYSTEMTIME& stUtc);
    // Seconds since 1970-01-01 00:00 UTC.
    void SetUnixTime(long long nSeconds);
    void SetTickCount(DWORD dwTickCount);
    // Moves the time and the tick count on by nMilliseconds.
    void Advance(long long nMilliseconds);

    void GetSystemTimeAsFileTime(FILETIME* pFileTime) override;
    DWORD GetTickCount() override;

protected:
    ULONGLONG m_nFileTime; // 100 ns units since 1601, UTC
    DWORD m_dwTickCount;
};

// Installs a clock source (not owned); nullptr goes back to the system clock.
FWAPI void AfxSetClockSource(CClockSource* pSource);
// The clock source in use (never nullptr).
FWAPI CClockSource* AfxGetClockSource();

// Readings through the clock source.
FWAPI void AfxGetClockUtcTime(FILETIME* pFileTime);
FWAPI void AfxGetClockUtcTime(SYSTEMTIME* pSystemTime);
// Local time of the process's time zone.
FWAPI void AfxGetClockLocalTime(SYSTEMTIME* pSystemTime);
FWAPI DWORD AfxGetClockTickCount();

// Sets the machine clock: bLocal TRUE takes st as local time (SetLocalTime),
// FALSE as UTC (SetSystemTime). Returns TRUE when the request was recorded and,
// if setting is allowed, the system accepted it; FALSE when the system refused.
FWAPI BOOL AfxSetSystemClock(const SYSTEMTIME& st, BOOL bLocal = TRUE);
// Sets the machine's time zone (SetTimeZoneInformation), under the same rule.
FWAPI BOOL AfxSetTimeZone(const TIME_ZONE_INFORMATION& tzi);
// The zone the program's own local times follow: the zone last asked for
// through AfxSetTimeZone (the machine's zone may stay as it is), else the
// machine's. TRUE and *ptzi filled when a zone was asked for; FALSE for the
// machine's zone.
FWAPI BOOL AfxGetProgramTimeZone(TIME_ZONE_INFORMATION* ptzi);
// TRUE when QUOVEX_ALLOW_CLOCK_SET=1 lets the two calls above change the machine.
FWAPI BOOL AfxIsClockSetAllowed();

// What the last AfxSetSystemClock / AfxSetTimeZone asked for; FALSE when no
// request was made since the start or the last AfxResetClockRequests.
FWAPI BOOL AfxGetLastClockRequest(SYSTEMTIME* pst, BOOL* pbLocal = nullptr);
FWAPI BOOL AfxGetLastTimeZoneRequest(TIME_ZONE_INFORMATION* ptzi);
// Number of clock and time-zone requests made since the last reset.
FWAPI int AfxGetClockRequestCount();
FWAPI int AfxGetTimeZoneRequestCount();
FWAPI void AfxResetClockRequests();
