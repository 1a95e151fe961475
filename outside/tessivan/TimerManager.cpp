/*
 * Keeps a flat table of countdowns, each tied to a window handle and an id, and posts WM_TIMER
 * when one runs out. RegisterUnit fills the table, DeleteUnit thins it out, and AlternateTest
 * counts every entry down and drops those whose window is gone. The CWnd overloads only fetch the
 * handle and pass it on, so the table never holds a CWnd pointer.
 */
#include "TimerManager.h"

#include "Wnd.h"

#include <cstring>
#include <vector>

struct CTimerManagerUnit
{
    HWND hWnd;
    UINT nUnitId;
    // The full period, at least 1; nLeft is reloaded from it each time the unit fires.
    int nTicks;
    int nLeft;
};

struct CTimerManagerUnits
{
    std::vector<CTimerManagerUnit> units;
};

CTimerManager::CTimerManager() : m_pUnits(new CTimerManagerUnits) {}

CTimerManager::~CTimerManager()
{
    delete m_pUnits;
}

BOOL CTimerManager::RegisterUnit(CWnd* pWnd, UINT nUnitId, int nTicks)
{
    return RegisterUnit(pWnd != nullptr ? pWnd->GetSafeHwnd() : NULL, nUnitId, nTicks);
}

BOOL CTimerManager::RegisterUnit(HWND hWnd, UINT nUnitId, int nTicks)
{
    if (hWnd == NULL)
        return FALSE;
    if (nTicks < 1)
        nTicks = 1;
    for (CTimerManagerUnit& unit : m_pUnits->units)
    {
        // An existing pair is restarted in place, so a (window, id) pair appears in the table at
        // most once. DeleteUnit for a single unit relies on this when it stops at the first match.
        if (unit.hWnd == hWnd && unit.nUnitId == nUnitId)
        {
            unit.nTicks = nTicks;
            unit.nLeft = nTicks;
            return TRUE;
        }
    }
    m_pUnits->units.push_back(CTimerManagerUnit{hWnd, nUnitId, nTicks, nTicks});
    return TRUE;
}

void CTimerManager::DeleteUnit(CWnd* pWnd)
{
    DeleteUnit(pWnd != nullptr ? pWnd->GetSafeHwnd() : NULL);
}

void CTimerManager::DeleteUnit(HWND hWnd)
{
    std::vector<CTimerManagerUnit>& units = m_pUnits->units;
    // The index stays put after an erase, because the next unit has moved into the freed slot.
    for (size_t i = 0; i < units.size();)
    {
        if (units[i].hWnd == hWnd)
            units.erase(units.begin() + i);
        else
            i++;
    }
}

void CTimerManager::DeleteUnit(CWnd* pWnd, UINT nUnitId)
{
    DeleteUnit(pWnd != nullptr ? pWnd->GetSafeHwnd() : NULL, nUnitId);
}

void CTimerManager::DeleteUnit(HWND hWnd, UINT nUnitId)
{
    std::vector<CTimerManagerUnit>& units = m_pUnits->units;
    for (size_t i = 0; i < units.size(); i++)
    {
        if (units[i].hWnd == hWnd && units[i].nUnitId == nUnitId)
        {
            units.erase(units.begin() + i);
            return;
        }
    }
}

void CTimerManager::AlternateTest()
{
    // Indexes, not iterators: a window procedure reached by a message sent from
    // inside IsWindow or PostMessage (hooks) may change the table.
    std::vector<CTimerManagerUnit>& units = m_pUnits->units;
    for (size_t i = 0; i < units.size();)
    {
        if (!IsWindow(units[i].hWnd))
        {
            units.erase(units.begin() + i);
            continue;
        }
        // With nTicks 3, nLeft goes 2, 1, 0: the message is posted on the third tick and the count
        // is back at 3.
        if (--units[i].nLeft <= 0)
        {
            units[i].nLeft = units[i].nTicks;
            const HWND hWnd = units[i].hWnd;
            const UINT nUnitId = units[i].nUnitId;
            // The countdown is reloaded, the handle and id are copied and the index is advanced
            // before the post, so nothing in this step touches the unit after PostMessageA, when
            // the table may have changed.
            i++;
            PostMessageA(hWnd, WM_TIMER, static_cast<WPARAM>(nUnitId), 0);
            continue;
        }
        i++;
    }
}

int CTimerManager::GetUnitCount(HWND hWnd) const
{
    int nCount = 0;
    for (const CTimerManagerUnit& unit : m_pUnits->units)
        nCount += (hWnd == NULL || unit.hWnd == hWnd) ? 1 : 0;
    return nCount;
}

int CTimerManager::GetTicksLeft(HWND hWnd, UINT nUnitId) const
{
    for (const CTimerManagerUnit& unit : m_pUnits->units)
    {
        if (unit.hWnd == hWnd && unit.nUnitId == nUnitId)
            return unit.nLeft;
    }
    return -1;
}

void CTimerManager::GetVersion(char* pszBuffer)
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "2.1");
}
