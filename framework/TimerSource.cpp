/*
 * Answers how long a named wait really lasts. AfxGetTimerPeriod passes the name and the wanted
 * milliseconds to the source that AfxGetTimerSource returns: the installed one, or the system
 * source when there is none. The system source gives the wanted period back unless an environment
 * variable overrides that name; the other two sources look up an override, or divide the period
 * and record the request. An installed source is just pointed to, so it has to outlive its use
 * here.
 */
#include "TimerSource.h"

#include <atomic>

namespace
{
CSystemTimerSource g_systemTimer;
std::atomic<CTimerSource*> g_pTimerSource{nullptr};
}

CTimerSource::~CTimerSource() {}

DWORD CSystemTimerSource::GetPeriod(LPCSTR pszName, DWORD dwMilliseconds)
{
    // The lambda runs once, on the first call, and concurrent first callers wait for it; a later
    // change of the variable has no effect.
    static CNamedTimerSource* s_pEnvironment = []() -> CNamedTimerSource*
    {
        char szText[512] = "";
        const DWORD dwLength = ::GetEnvironmentVariableA("QUOVEX_TIMER_PERIODS", szText, sizeof(szText));
        // The call returns 0 for a missing variable and the needed size when the text does not
        // fit, so 512 or more characters are ignored whole, not cut.
        if (dwLength == 0 || dwLength >= sizeof(szText))
            return nullptr;
        CNamedTimerSource* pSource = new CNamedTimerSource; // kept for the process's life
        pSource->SetPeriods(szText);
        return pSource;
    }();
    return s_pEnvironment != nullptr ? s_pEnvironment->GetPeriod(pszName, dwMilliseconds) : dwMilliseconds;
}

void CNamedTimerSource::SetPeriods(LPCSTR pszText)
{
    const std::string strText = pszText != nullptr ? pszText : "";
    size_t nStart = 0;
    while (nStart < strText.size())
    {
        size_t nEnd = strText.find(';', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        const std::string strEntry = strText.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        const size_t nEqual = strEntry.find('=');
        if (nEqual == 0 || nEqual == std::string::npos || nEqual + 1 >= strEntry.size())
            continue;
        const std::string strNumber = strEntry.substr(nEqual + 1);
        // Nine digits reach at most 999999999, which fits a DWORD and keeps std::stoul from
        // throwing.
        if (strNumber.find_first_not_of("0123456789") != std::string::npos || strNumber.size() > 9)
            continue;
        SetPeriod(strEntry.substr(0, nEqual).c_str(), static_cast<DWORD>(std::stoul(strNumber)));
    }
}

void CNamedTimerSource::SetPeriod(LPCSTR pszName, DWORD dwMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_periods[pszName != nullptr ? pszName : ""] = dwMilliseconds;
}

DWORD CNamedTimerSource::GetPeriod(LPCSTR pszName, DWORD dwMilliseconds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_periods.find(pszName != nullptr ? pszName : "");
    return it != m_periods.end() ? it->second : dwMilliseconds;
}

CScaledTimerSource::CScaledTimerSource(DWORD dwDivisor, LPCSTR pszOnly)
    : m_dwDivisor(dwDivisor == 0 ? 1 : dwDivisor), m_strOnly(pszOnly != nullptr ? pszOnly : "")
{
}

DWORD CScaledTimerSource::GetPeriod(LPCSTR pszName, DWORD dwMilliseconds)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const std::string strName = pszName != nullptr ? pszName : "";
        m_lastPeriods[strName] = dwMilliseconds;
        m_counts[strName]++;
    }
    if (dwMilliseconds == 0 || (!m_strOnly.empty() && m_strOnly != (pszName != nullptr ? pszName : "")))
        return dwMilliseconds;
    // With a divisor of 100, 30000 becomes 300, while 50 gives 0 and is raised to 1.
    const DWORD dwScaled = dwMilliseconds / m_dwDivisor;
    return dwScaled > 0 ? dwScaled : 1;
}

DWORD CScaledTimerSource::LastPeriod(LPCSTR pszName) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_lastPeriods.find(pszName != nullptr ? pszName : "");
    return it != m_lastPeriods.end() ? it->second : 0;
}

int CScaledTimerSource::RequestCount(LPCSTR pszName) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_counts.find(pszName != nullptr ? pszName : "");
    return it != m_counts.end() ? it->second : 0;
}

void AfxSetTimerSource(CTimerSource* pSource)
{
    g_pTimerSource = pSource;
}

CTimerSource* AfxGetTimerSource()
{
    // Read once into a local, so a source removed by another thread between the test and the
    // return cannot make the result null.
    CTimerSource* pSource = g_pTimerSource;
    return pSource != nullptr ? pSource : &g_systemTimer;
}

DWORD AfxGetTimerPeriod(LPCSTR pszName, DWORD dwMilliseconds)
{
    return AfxGetTimerSource()->GetPeriod(pszName, dwMilliseconds);
}
