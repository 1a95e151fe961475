/*
 * Drives an up-down control through its messages and keeps no state on the C++ side. Position and
 * range come in two forms: the older messages pack 16-bit values into the halves of one parameter,
 * the 32-bit ones carry full integers. What is computed here is mainly that packing and the sign
 * on the way back. Create must have made the window first.
 */
#include "SpinButtonCtrl.h"
#include "ControlHelpers.h"

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

CSpinButtonCtrl::CSpinButtonCtrl() {}

CSpinButtonCtrl::~CSpinButtonCtrl()
{
    DestroyWindow();
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls(ICC_UPDOWN_CLASS);
    return CWnd::Create("msctls_updown32", NULL, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::SetAccel(int nAccel, UDACCEL* pAccel)
{
    // nAccel is the number of entries at pAccel, not an index.
    return (BOOL)::SendMessageW(m_hWnd, UDM_SETACCEL, nAccel, (LPARAM)pAccel);
}

UINT CSpinButtonCtrl::GetAccel(int nAccel, UDACCEL* pAccel) const
{
    return (UINT)::SendMessageW(m_hWnd, UDM_GETACCEL, nAccel, (LPARAM)pAccel);
}

int CSpinButtonCtrl::SetBase(int nBase)
{
    return (int)::SendMessageW(m_hWnd, UDM_SETBASE, nBase, 0);
}

UINT CSpinButtonCtrl::GetBase() const
{
    return (UINT)::SendMessageW(m_hWnd, UDM_GETBASE, 0, 0);
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    return CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, UDM_SETBUDDY, (WPARAM)pWndBuddy->GetSafeHwnd(), 0));
}

CWnd* CSpinButtonCtrl::GetBuddy() const
{
    return CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, UDM_GETBUDDY, 0, 0));
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    // The previous position comes back in the low word. The cast to short restores its sign, so
    // 0xFFFB reads as -5 and not as 65531.
    return (int)(short)LOWORD(::SendMessageW(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0)));
}

int CSpinButtonCtrl::GetPos() const
{
    return (int)::SendMessageW(m_hWnd, UDM_GETPOS, 0, 0);
}

int CSpinButtonCtrl::SetPos32(int nPos)
{
    return (int)::SendMessageW(m_hWnd, UDM_SETPOS32, 0, nPos);
}

int CSpinButtonCtrl::GetPos32(LPBOOL lpbError) const
{
    return (int)::SendMessageW(m_hWnd, UDM_GETPOS32, 0, (LPARAM)lpbError);
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper)
{
    ::SendMessageW(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower));
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper)
{
    ::SendMessageW(m_hWnd, UDM_SETRANGE32, nLower, nUpper);
}

DWORD CSpinButtonCtrl::GetRange() const
{
    return (DWORD)::SendMessageW(m_hWnd, UDM_GETRANGE, 0, 0);
}

void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    DWORD dw = GetRange();
    // Each half is widened through short to keep negative limits: 0xFFF60064 gives lower -10 and
    // upper 100.
    lower = (short)HIWORD(dw);
    upper = (short)LOWORD(dw);
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    ::SendMessageW(m_hWnd, UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
}
