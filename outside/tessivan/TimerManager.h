#pragma once
// CTimerManager: timer units of windows, driven by one caller-side clock.
//
// A unit is a (window, unit id) pair with a count of ticks. Every call of
// AlternateTest is one tick; when a unit's ticks have passed, the manager posts
// WM_TIMER to the window with wParam the unit id (all 32 bits of it) and
// lParam 0 (a non-zero lParam would be called as a timer procedure by the
// message dispatch), and the unit starts counting again: it repeats until it is
// deleted. Registering a (window, id) pair that exists restarts it with the new
// count. Units of a window that no longer exists are dropped at the next tick,
// so such a window never gets a message. The messages are posted, so a window's
// handler may register and delete units, its own included.
// All calls belong to the user-interface thread.
#include "TessivanDefs.h"

class CWnd;
struct CTimerManagerUnits;

class TESSIVAN_API CTimerManager
{
public:
    CTimerManager();
    virtual ~CTimerManager();

    // Registers (or restarts) a unit; ticks below 1 count as 1. FALSE when the
    // window has no handle.
    BOOL RegisterUnit(CWnd* pWnd, UINT nUnitId, int nTicks);
    BOOL RegisterUnit(HWND hWnd, UINT nUnitId, int nTicks);
    // Deletes every unit of the window.
    void DeleteUnit(CWnd* pWnd);
    void DeleteUnit(HWND hWnd);
    // Deletes one unit.
    void DeleteUnit(CWnd* pWnd, UINT nUnitId);
    void DeleteUnit(HWND hWnd, UINT nUnitId);
    // One tick: posts WM_TIMER for every unit whose ticks have passed.
    void AlternateTest();

    // Number of units (of one window, or of all windows for NULL).
    int GetUnitCount(HWND hWnd = NULL) const;
    // Ticks left before the unit fires; -1 when there is no such unit.
    int GetTicksLeft(HWND hWnd, UINT nUnitId) const;

    // The library's version text (at most 15 characters); nothing for NULL.
    static void GetVersion(char* pszBuffer);

private:
    CTimerManager(const CTimerManager&) = delete;
    CTimerManager& operator=(const CTimerManager&) = delete;

    CTimerManagerUnits* m_pUnits;
};
