/*
 * Drives a Windows trackbar by turning method calls into messages to the control. Position, range,
 * selection and ticks live in the control alone, so a getter asks it afresh and the object has no
 * copy that could fall out of step. Create must have succeeded first, because without a window
 * nothing answers the messages.
 */
#include "SliderCtrl.h"
#include "ControlHelpers.h"

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

CSliderCtrl::CSliderCtrl() {}

CSliderCtrl::~CSliderCtrl()
{
    // Virtual calls made while the window goes down resolve no further than this class, as the
    // derived part of the object is already gone.
    DestroyWindow();
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The trackbar window class must be registered before a window of it can be made.
    AfxInitCommonControls(ICC_BAR_CLASSES);
    return CWnd::Create("msctls_trackbar32", NULL, dwStyle, rect, pParentWnd, nID);
}

int CSliderCtrl::GetLineSize() const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETLINESIZE, 0, 0);
}

int CSliderCtrl::SetLineSize(int nSize)
{
    // The control answers with the size it had before, which lets a caller put it back later.
    return (int)::SendMessageW(m_hWnd, TBM_SETLINESIZE, 0, nSize);
}

int CSliderCtrl::GetPageSize() const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETPAGESIZE, 0, 0);
}

int CSliderCtrl::SetPageSize(int nSize)
{
    return (int)::SendMessageW(m_hWnd, TBM_SETPAGESIZE, 0, nSize);
}

int CSliderCtrl::GetRangeMax() const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETRANGEMAX, 0, 0);
}

int CSliderCtrl::GetRangeMin() const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0);
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, TBM_SETRANGEMIN, bRedraw, nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, TBM_SETRANGEMAX, bRedraw, nMax);
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // The first message asks for no redraw, so moving both ends costs one repaint at most, and
    // bRedraw decides on that one.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}

void CSliderCtrl::GetSelection(int& nMin, int& nMax) const
{
    nMin = (int)::SendMessageW(m_hWnd, TBM_GETSELSTART, 0, 0);
    nMax = (int)::SendMessageW(m_hWnd, TBM_GETSELEND, 0, 0);
}

// Only the second message redraws, when both ends are in place. The control needs the
// TBS_ENABLESELRANGE style to have a selection.
void CSliderCtrl::SetSelection(int nMin, int nMax)
{
    ::SendMessageW(m_hWnd, TBM_SETSELSTART, FALSE, nMin);
    ::SendMessageW(m_hWnd, TBM_SETSELEND, TRUE, nMax);
}

void CSliderCtrl::ClearSel(BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, TBM_CLEARSEL, bRedraw, 0);
}

void CSliderCtrl::GetChannelRect(LPRECT lprc) const
{
    ::SendMessageW(m_hWnd, TBM_GETCHANNELRECT, 0, (LPARAM)lprc);
}

void CSliderCtrl::GetThumbRect(LPRECT lprc) const
{
    ::SendMessageW(m_hWnd, TBM_GETTHUMBRECT, 0, (LPARAM)lprc);
}

int CSliderCtrl::GetPos() const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETPOS, 0, 0);
}

void CSliderCtrl::SetPos(int nPos)
{
    ::SendMessageW(m_hWnd, TBM_SETPOS, TRUE, nPos);
}

UINT CSliderCtrl::GetNumTics() const
{
    return (UINT)::SendMessageW(m_hWnd, TBM_GETNUMTICS, 0, 0);
}

DWORD* CSliderCtrl::GetTicArray() const
{
    // The array is the control's own and leaves out the ticks at the two ends, so it has two
    // entries fewer than GetNumTics counts.
    return (DWORD*)::SendMessageW(m_hWnd, TBM_GETPTICS, 0, 0);
}

int CSliderCtrl::GetTic(int nTic) const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETTIC, nTic, 0);
}

int CSliderCtrl::GetTicPos(int nTic) const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETTICPOS, nTic, 0);
}

BOOL CSliderCtrl::SetTic(int nTic)
{
    return (BOOL)::SendMessageW(m_hWnd, TBM_SETTIC, 0, nTic);
}

// Works with the TBS_AUTOTICKS style: a range of 0 to 100 and nFreq 10 give a tick every 10
// positions.
void CSliderCtrl::SetTicFreq(int nFreq)
{
    ::SendMessageW(m_hWnd, TBM_SETTICFREQ, nFreq, 0);
}

void CSliderCtrl::ClearTics(BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, TBM_CLEARTICS, bRedraw, 0);
}

void CSliderCtrl::VerifyPos()
{
    // Setting the position it has clamps it into the range.
    ::SendMessageW(m_hWnd, TBM_SETPOS, FALSE, GetPos());
}

CWnd* CSliderCtrl::GetBuddy(BOOL fLocation) const
{
    return CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, TBM_GETBUDDY, fLocation, 0));
}

CWnd* CSliderCtrl::SetBuddy(CWnd* pWndBuddy, BOOL fLocation)
{
    return CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, TBM_SETBUDDY, fLocation, (LPARAM)pWndBuddy->GetSafeHwnd()));
}

int CSliderCtrl::SetTipSide(int nLocation)
{
    return (int)::SendMessageW(m_hWnd, TBM_SETTIPSIDE, nLocation, 0);
}

int CSliderCtrl::GetThumbLength() const
{
    return (int)::SendMessageW(m_hWnd, TBM_GETTHUMBLENGTH, 0, 0);
}

// The control takes a new length only with the TBS_FIXEDLENGTH style.
void CSliderCtrl::SetThumbLength(int nLength)
{
    ::SendMessageW(m_hWnd, TBM_SETTHUMBLENGTH, nLength, 0);
}
