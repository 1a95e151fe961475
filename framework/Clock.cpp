/*
 * Reads the time from a replaceable source and records requests to change the machine's clock or
 * time zone. The time functions go through AfxGetClockSource, which falls back on the system clock
 * when no source is set. A request is always recorded, but carried out only if an environment
 * variable allows it. The last requested zone also feeds back into AfxGetClockLocalTime, so the
 * program's local time follows it even when the machine's zone is unchanged.
 */
#include "Clock.h"
#include <atomic>
#include <mutex>

namespace
{
CSystemClockSource g_systemClock;
std::atomic<CClockSource*> g_pClockSource{nullptr};

// Guards the request variables below; the clock source is an atomic pointer and does not need it.
std::mutex g_requestLock;
bool g_bHaveClockRequest = false;
SYSTEMTIME g_stLastRequest;
BOOL g_bLastRequestLocal = TRUE;
int g_nClockRequests = 0;
bool g_bHaveZoneRequest = false;
TIME_ZONE_INFORMATION g_tziLastRequest;
int g_nZoneRequests = 0;

// 100 ns units between 1601-01-01 and 1970-01-01.
const ULONGLONG FILETIME_UNIX_EPOCH = 116444736000000000ULL;

inline ULONGLONG FromFileTime(const FILETIME& ft)
{
    // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
    // give 4294967301.
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline FILETIME ToFileTime(ULONGLONG n)
{
    FILETIME ft;
    ft.dwLowDateTime = DWORD(n);
    ft.dwHighDateTime = DWORD(n >> 32);
    return ft;
}

// Setting the machine's clock needs SE_SYSTEMTIME_NAME (and SE_TIME_ZONE_NAME).
void EnablePrivilege(LPCWSTR pszName)
{
    // Failures are not reported here; they show in the result of the set call that follows.
    HANDLE hToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &hToken))
        return;
    TOKEN_PRIVILEGES tp = {};
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, pszName, &tp.Privileges[0].Luid))
        AdjustTokenPrivileges(hToken, FALSE, &tp, 0, nullptr, nullptr);
    CloseHandle(hToken);
}
} // namespace

CClockSource::~CClockSource() {}

void CSystemClockSource::GetSystemTimeAsFileTime(FILETIME* pFileTime)
{
    ::GetSystemTimeAsFileTime(pFileTime);
}

DWORD CSystemClockSource::GetTickCount()
{
    return ::GetTickCount();
}

CFixedClockSource::CFixedClockSource() : m_nFileTime(FILETIME_UNIX_EPOCH), m_dwTickCount(0) {}

CFixedClockSource::CFixedClockSource(const FILETIME& ftUtc, DWORD dwTickCount)
    : m_nFileTime(FromFileTime(ftUtc)), m_dwTickCount(dwTickCount)
{
}

CFixedClockSource::CFixedClockSource(const SYSTEMTIME& stUtc, DWORD dwTickCount)
    : m_nFileTime(FILETIME_UNIX_EPOCH), m_dwTickCount(dwTickCount)
{
    // The time already stands at 1970-01-01, which remains if stUtc is not a valid date.
    SetUtcTime(stUtc);
}

void CFixedClockSource::SetUtcTime(const FILETIME& ftUtc)
{
    m_nFileTime = FromFileTime(ftUtc);
}

void CFixedClockSource::SetUtcTime(const SYSTEMTIME& stUtc)
{
    FILETIME ft;
    if (SystemTimeToFileTime(&stUtc, &ft))
        m_nFileTime = FromFileTime(ft);
}

void CFixedClockSource::SetUnixTime(long long nSeconds)
{
    // One second is 10,000,000 units, so 1 gives 116444736010000000. Negative seconds work too,
    // since the unsigned sum wraps round to a time before 1970.
    m_nFileTime = FILETIME_UNIX_EPOCH + ULONGLONG(nSeconds * 10000000LL);
}

void CFixedClockSource::SetTickCount(DWORD dwTickCount)
{
    m_dwTickCount = dwTickCount;
}

void CFixedClockSource::Advance(long long nMilliseconds)
{
    // Both clocks move together: 1500 ms adds 15,000,000 units and 1500 ticks. The tick count
    // wraps at 32 bits, as the system's does.
    m_nFileTime += ULONGLONG(nMilliseconds * 10000LL);
    m_dwTickCount += DWORD(nMilliseconds);
}

void CFixedClockSource::GetSystemTimeAsFileTime(FILETIME* pFileTime)
{
    *pFileTime = ToFileTime(m_nFileTime);
}

DWORD CFixedClockSource::GetTickCount()
{
    return m_dwTickCount;
}

void AfxSetClockSource(CClockSource* pSource)
{
    // Only the pointer is kept, so the source must outlive its use here; null brings the system
    // clock back.
    g_pClockSource.store(pSource);
}

CClockSource* AfxGetClockSource()
{
    CClockSource* pSource = g_pClockSource.load();
    return pSource != nullptr ? pSource : &g_systemClock;
}

void AfxGetClockUtcTime(FILETIME* pFileTime)
{
    AfxGetClockSource()->GetSystemTimeAsFileTime(pFileTime);
}

void AfxGetClockUtcTime(SYSTEMTIME* pSystemTime)
{
    FILETIME ft;
    AfxGetClockUtcTime(&ft);
    FileTimeToSystemTime(&ft, pSystemTime);
}

void AfxGetClockLocalTime(SYSTEMTIME* pSystemTime)
{
    SYSTEMTIME stUtc;
    AfxGetClockUtcTime(&stUtc);
    TIME_ZONE_INFORMATION tzi;
    // A null zone means the machine's current one. If the conversion fails, the caller gets UTC
    // rather than an unset structure.
    if (!SystemTimeToTzSpecificLocalTime(AfxGetProgramTimeZone(&tzi) ? &tzi : nullptr, &stUtc, pSystemTime))
        *pSystemTime = stUtc;
}

DWORD AfxGetClockTickCount()
{
    return AfxGetClockSource()->GetTickCount();
}

BOOL AfxIsClockSetAllowed()
{
    // Read from the process environment, not the C runtime's copy of it.
    wchar_t szValue[4] = {};
    // The length excludes the final zero when the value fits: "1" gives 1, "10" gives 2 and an
    // unset variable 0. Only exactly "1" passes.
    DWORD dwLen = GetEnvironmentVariableW(L"QUOVEX_ALLOW_CLOCK_SET", szValue, 4);
    return dwLen == 1 && szValue[0] == L'1';
}

BOOL AfxSetSystemClock(const SYSTEMTIME& st, BOOL bLocal)
{
    {
        // The inner block releases the lock before the system calls. The request is recorded
        // first, so one that fails or is not allowed counts as well.
        std::lock_guard<std::mutex> lock(g_requestLock);
        g_bHaveClockRequest = true;
        g_stLastRequest = st;
        g_bLastRequestLocal = bLocal;
        ++g_nClockRequests;
    }
    // The caller sees success although the machine's clock was left alone.
    if (!AfxIsClockSetAllowed())
        return TRUE;
    EnablePrivilege(L"SeSystemtimePrivilege");
    return bLocal ? SetLocalTime(&st) : SetSystemTime(&st);
}

BOOL AfxSetTimeZone(const TIME_ZONE_INFORMATION& tzi)
{
    {
        std::lock_guard<std::mutex> lock(g_requestLock);
        g_bHaveZoneRequest = true;
        // From here on AfxGetClockLocalTime converts with this zone, whatever the calls below
        // return.
        g_tziLastRequest = tzi;
        ++g_nZoneRequests;
    }
    if (!AfxIsClockSetAllowed())
        return TRUE;
    EnablePrivilege(L"SeTimeZonePrivilege");
    return SetTimeZoneInformation(&tzi);
}

BOOL AfxGetLastClockRequest(SYSTEMTIME* pst, BOOL* pbLocal)
{
    std::lock_guard<std::mutex> lock(g_requestLock);
    // Without a request the caller's variables stay untouched.
    if (!g_bHaveClockRequest)
        return FALSE;
    if (pst != nullptr)
        *pst = g_stLastRequest;
    if (pbLocal != nullptr)
        *pbLocal = g_bLastRequestLocal;
    return TRUE;
}

BOOL AfxGetProgramTimeZone(TIME_ZONE_INFORMATION* ptzi)
{
    // The program's zone is simply the last one requested; FALSE means that none was, and the
    // machine's zone applies.
    return AfxGetLastTimeZoneRequest(ptzi);
}

BOOL AfxGetLastTimeZoneRequest(TIME_ZONE_INFORMATION* ptzi)
{
    std::lock_guard<std::mutex> lock(g_requestLock);
    if (!g_bHaveZoneRequest)
        return FALSE;
    if (ptzi != nullptr)
        *ptzi = g_tziLastRequest;
    return TRUE;
}

int AfxGetClockRequestCount()
{
    std::lock_guard<std::mutex> lock(g_requestLock);
    return g_nClockRequests;
}

int AfxGetTimeZoneRequestCount()
{
    std::lock_guard<std::mutex> lock(g_requestLock);
    return g_nZoneRequests;
}

void AfxResetClockRequests()
{
    std::lock_guard<std::mutex> lock(g_requestLock);
    // Clearing the flags is enough to hide the stored values. Without a zone request, local time
    // follows the machine's zone again.
    g_bHaveClockRequest = false;
    g_bHaveZoneRequest = false;
    g_nClockRequests = 0;
    g_nZoneRequests = 0;
}
