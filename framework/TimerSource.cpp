#include "TimerSource.h"

#include <atomic>

namespace
{
CSystemTimerSource g_systemTimer;
std::atomic<CTimerSource*> g_pTimerSource{nullptr};
}

CTimerSource::~CTimerSource() {}

DWORD CSystemTimerSource::GetPeriod(LPCSTR, DWORD dwMilliseconds)
{
    return dwMilliseconds;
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
    CTimerSource* pSource = g_pTimerSource;
    return pSource != nullptr ? pSource : &g_systemTimer;
}

DWORD AfxGetTimerPeriod(LPCSTR pszName, DWORD dwMilliseconds)
{
    return AfxGetTimerSource()->GetPeriod(pszName, dwMilliseconds);
}
