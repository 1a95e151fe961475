/*
 * Drives the system's progress bar control. Create registers the common control class and makes
 * the window; the range, position, step, colour and marquee calls each pass one PBM_ message to
 * it. Nothing is kept on this side, so the window must exist before those calls mean anything.
 */
#include "ProgressCtrl.h"
#include "ControlHelpers.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl() {}

CProgressCtrl::~CProgressCtrl()
{
    // Runs while the object is still a CProgressCtrl; from the base destructor, virtual calls
    // would no longer reach this class.
    DestroyWindow();
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The class has to be registered before a window of it can be made.
    AfxInitCommonControls(ICC_PROGRESS_CLASS);
    return CWnd::Create("msctls_progress32", NULL, dwStyle, rect, pParentWnd, nID);
}

// Both limits share one LPARAM as 16-bit halves.
void CProgressCtrl::SetRange(short nLower, short nUpper)
{
    ::SendMessageW(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper));
}

void CProgressCtrl::SetRange32(int nLower, int nUpper)
{
    ::SendMessageW(m_hWnd, PBM_SETRANGE32, nLower, nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper)
{
    // Both limits come back in this structure, so the message's own result is not used.
    PBRANGE range = {};
    ::SendMessageW(m_hWnd, PBM_GETRANGE, FALSE, (LPARAM)&range);
    nLower = range.iLow;
    nUpper = range.iHigh;
}

int CProgressCtrl::GetPos()
{
    return (int)::SendMessageW(m_hWnd, PBM_GETPOS, 0, 0);
}

int CProgressCtrl::SetPos(int nPos)
{
    return (int)::SendMessageW(m_hWnd, PBM_SETPOS, nPos, 0);
}

int CProgressCtrl::OffsetPos(int nPos)
{
    return (int)::SendMessageW(m_hWnd, PBM_DELTAPOS, nPos, 0);
}

int CProgressCtrl::SetStep(int nStep)
{
    return (int)::SendMessageW(m_hWnd, PBM_SETSTEP, nStep, 0);
}

int CProgressCtrl::GetStep() const
{
    return (int)::SendMessageW(m_hWnd, PBM_GETSTEP, 0, 0);
}

int CProgressCtrl::StepIt()
{
    return (int)::SendMessageW(m_hWnd, PBM_STEPIT, 0, 0);
}

COLORREF CProgressCtrl::SetBarColor(COLORREF clrBar)
{
    return (COLORREF)::SendMessageW(m_hWnd, PBM_SETBARCOLOR, 0, clrBar);
}

COLORREF CProgressCtrl::SetBkColor(COLORREF clrNew)
{
    return (COLORREF)::SendMessageW(m_hWnd, PBM_SETBKCOLOR, 0, clrNew);
}

BOOL CProgressCtrl::SetMarquee(BOOL fMarqueeMode, int nInterval)
{
    return (BOOL)::SendMessageW(m_hWnd, PBM_SETMARQUEE, fMarqueeMode, nInterval);
}
