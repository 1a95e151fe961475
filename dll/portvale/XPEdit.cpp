/*
 * Paints a flat frame of two one-pixel lines over an edit control's standard border. The message
 * handlers let the default processing run first, then update the focus or hover flag where it
 * applies and call DrawBorder, which picks colours from those flags and the window styles. Hover
 * relies on the mouse capture: while it is held, moves outside the client area still arrive, and
 * the first of them ends the hover.
 */
#include "XPEdit.h"

#include "Dc.h"
#include "GdiObject.h"

// clang-format off
BEGIN_MESSAGE_MAP(CXPEdit, CEdit)
    ON_WM_NCPAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()
// clang-format on

CXPEdit::CXPEdit() : m_bFocus(FALSE), m_bHover(FALSE) {}

CXPEdit::~CXPEdit() {}

void CXPEdit::OnNcPaint()
{
    Default();
    DrawBorder();
}

void CXPEdit::OnMouseMove(UINT nFlags, CPoint point)
{
    CEdit::OnMouseMove(nFlags, point);
    if (GetCapture() != this)
    {
        m_bHover = TRUE;
        SetCapture();
        DrawBorder();
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(point))
    {
        m_bHover = FALSE;
        DrawBorder();
        ::ReleaseCapture();
    }
}

void CXPEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEdit::OnSetFocus(pOldWnd);
    m_bFocus = TRUE;
    DrawBorder();
}

void CXPEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    m_bFocus = FALSE;
    DrawBorder();
}

void CXPEdit::DrawBorder()
{
    if (GetSafeHwnd() == NULL)
        return;
    DWORD dwStyle = GetStyle();
    DWORD dwExStyle = GetExStyle();
    if ((dwStyle & WS_BORDER) == 0 && (dwExStyle & WS_EX_CLIENTEDGE) == 0)
        return;
    CRect r;
    GetWindowRect(&r);
    ScreenToClient(&r);
    HDC hDC = ::GetWindowDC(m_hWnd);
    if (hDC == NULL)
        return;
    // The window DC's origin is the window's corner: move r there.
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    CPoint ptClient(0, 0);
    ClientToScreen(&ptClient);
    // For a window at (100, 50) whose client area starts at (102, 52), r begins at (-2, -2) and
    // moves by (2, 2) to (0, 0).
    r.OffsetRect(ptClient.x - rcWindow.left, ptClient.y - rcWindow.top);

    COLORREF crOuter = RGB(127, 157, 185);
    // Sampled before anything is drawn: a read-only or disabled control keeps this colour, so its
    // inner line matches the pixel just inside the frame.
    COLORREF crInner = ::GetPixel(hDC, r.left + 2, r.top + 2);
    BOOL bSideBySide = FALSE;
    BOOL bVScroll = (dwStyle & WS_VSCROLL) != 0;
    BOOL bHScroll = (dwStyle & WS_HSCROLL) != 0;
    if ((dwStyle & ES_READONLY) == 0 && (dwStyle & WS_DISABLED) == 0)
    {
        crInner = RGB(255, 255, 255);
        if (m_bFocus)
            crOuter = RGB(127, 157, 255);
        if (m_bHover)
            crInner = RGB(253, 216, 137);
        else if (bVScroll || bHScroll)
            bSideBySide = TRUE;
    }
    // Restoring this state takes the pens out of the DC, which GDI needs before they can be
    // deleted.
    int nSaved = ::SaveDC(hDC);
    ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    HPEN hOuter = ::CreatePen(PS_SOLID, 1, crOuter);
    ::SelectObject(hDC, hOuter);
    ::Rectangle(hDC, r.left, r.top, r.right, r.bottom);
    r.DeflateRect(1, 1);
    HPEN hInner = ::CreatePen(PS_SOLID, 1, crInner);
    HPEN hFace = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
    ::SelectObject(hDC, hInner);
    if (!bSideBySide)
    {
        ::Rectangle(hDC, r.left, r.top, r.right, r.bottom);
    }
    else
    {
        // Rectangle leaves out its right and bottom coordinates but LineTo runs along them, so
        // both move in by one. An edge beside a scroll bar takes the button face colour.
        r.right -= 1;
        r.bottom -= 1;
        ::MoveToEx(hDC, r.left, r.bottom, NULL);
        ::LineTo(hDC, r.left, r.top);
        ::LineTo(hDC, r.right, r.top);
        ::SelectObject(hDC, bVScroll ? hFace : hInner);
        ::LineTo(hDC, r.right, r.bottom);
        ::SelectObject(hDC, bHScroll ? hFace : hInner);
        ::LineTo(hDC, r.left, r.bottom);
    }
    ::RestoreDC(hDC, nSaved);
    ::DeleteObject(hOuter);
    ::DeleteObject(hInner);
    ::DeleteObject(hFace);
    ::ReleaseDC(m_hWnd, hDC);
}
