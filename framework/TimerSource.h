#pragma once
// The timer seam, beside the clock seam (Clock.h): every real-time period the
// programs wait (a window that closes itself, a library's idle or reply
// time-out) is asked of the timer source by name, and the source says how
// long to really wait. The system source gives the period asked for; a test
// installs a CScaledTimerSource, checks the period that was asked for and
// runs in milliseconds.
#include "FrameworkDefs.h"

#include <map>
#include <mutex>
#include <string>

// Where the waiting periods come from.
class FWAPI CTimerSource
{
public:
    virtual ~CTimerSource();
    // The milliseconds to really wait for a period of dwMilliseconds that
    // pszName (the waiting mechanism's name) asks for.
    virtual DWORD GetPeriod(LPCSTR pszName, DWORD dwMilliseconds) = 0;
};

// The real periods, except those that the environment variable
// QUOVEX_TIMER_PERIODS names ("Name=ms;Name=ms", read once): a test that runs a
// whole program shortens one wait (the pause between push reconnects) that way.
class FWAPI CSystemTimerSource : public CTimerSource
{
public:
    DWORD GetPeriod(LPCSTR pszName, DWORD dwMilliseconds) override;
};

// Given periods by name, every other period as asked; for tests.
class FWAPI CNamedTimerSource : public CTimerSource
{
public:
    // Reads "Name=ms;Name=ms" (entries without a name or a number are skipped).
    void SetPeriods(LPCSTR pszText);
    void SetPeriod(LPCSTR pszName, DWORD dwMilliseconds);
    DWORD GetPeriod(LPCSTR pszName, DWORD dwMilliseconds) override;

private:
    mutable std::mutex m_lock;
    std::map<std::string, DWORD> m_periods;
};

// Periods divided by nDivisor (at least 1 ms of a period that was not 0); for
// tests. With pszOnly, only the periods of that name are divided, the others
// are the real ones. Records the last period asked for under each name and
// how often a name asked.
class FWAPI CScaledTimerSource : public CTimerSource
{
public:
    explicit CScaledTimerSource(DWORD dwDivisor, LPCSTR pszOnly = nullptr);
    DWORD GetPeriod(LPCSTR pszName, DWORD dwMilliseconds) override;

    // The last period (as asked for) under the name; 0 when it never asked.
    DWORD LastPeriod(LPCSTR pszName) const;
    int RequestCount(LPCSTR pszName) const;

private:
    DWORD m_dwDivisor;
    std::string m_strOnly; // empty: every name
    mutable std::mutex m_lock;
    std::map<std::string, DWORD> m_lastPeriods;
    std::map<std::string, int> m_counts;
};

// Installs a timer source (not owned); nullptr goes back to the real periods.
FWAPI void AfxSetTimerSource(CTimerSource* pSource);
// The timer source in use (never nullptr).
FWAPI CTimerSource* AfxGetTimerSource();
// The period to really wait for dwMilliseconds asked for by pszName.
FWAPI DWORD AfxGetTimerPeriod(LPCSTR pszName, DWORD dwMilliseconds);

// Installs a timer source for its lifetime.
class CTimerSourceScope
{
public:
    explicit CTimerSourceScope(CTimerSource* pSource) { AfxSetTimerSource(pSource); }
    ~CTimerSourceScope() { AfxSetTimerSource(nullptr); }
    CTimerSourceScope(const CTimerSourceScope&) = delete;
    CTimerSourceScope& operator=(const CTimerSourceScope&) = delete;
};
