/*
 * Runs a mouse drag of a rectangle in its own message loop and paints the rectangle with its
 * handles. Track keeps the starting rectangle and passes it with each mouse position to MoveTo,
 * which lets AdjustRect correct the moved copy, stores it in m_rect and reports a difference
 * through OnChangedRect. Draw and GetTrueRect only read m_rect and the style, and both work on a
 * normalised copy, so m_rect itself may stay inverted.
 */
#include "RectTracker.h"
#include "Dc.h"
#include "Wnd.h"

CRectTracker::CRectTracker() : m_rect(0, 0, 0, 0), m_nStyle(0), m_nHandleSize(6), m_sizeMin(4, 4) {}

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle)
    : m_rect(*lpSrcRect), m_nStyle(nStyle), m_nHandleSize(6), m_sizeMin(4, 4)
{
}

CRectTracker::~CRectTracker() {}

// With m_nHandleSize 6 and resizeOutside, a rectangle (10, 10, 50, 50) comes out as (4, 4, 56,
// 56).
void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    CRect rect = m_rect;
    rect.NormalizeRect();
    if (m_nStyle & resizeOutside)
        rect.InflateRect(m_nHandleSize, m_nHandleSize);
    *lpTrueRect = rect;
}

void CRectTracker::AdjustRect(int, LPRECT) {}

void CRectTracker::OnChangedRect(const CRect&) {}

// The offset is measured from the start of the drag and not from the previous step, so corrections
// made by AdjustRect do not add up from one mouse move to the next.
void CRectTracker::MoveTo(const CRect& rectStart, CPoint ptStart, CPoint ptNow)
{
    CRect rectOld = m_rect;
    CRect rect = rectStart;
    rect.OffsetRect(ptNow.x - ptStart.x, ptNow.y - ptStart.y);
    AdjustRect(8, &rect);
    m_rect = rect;
    // A step that leaves the rectangle where it was, perhaps because AdjustRect held it back, is
    // not reported.
    if (m_rect != rectOld)
        OnChangedRect(rectOld);
}

void CRectTracker::Draw(CDC* pDC) const
{
    if (pDC == NULL)
        return;
    CRect rect = m_rect;
    rect.NormalizeRect();
    HDC hDC = pDC->GetSafeHdc();
    int nStyle = (m_nStyle & dottedLine) ? PS_DOT : PS_SOLID;
    HPEN hPen = ::CreatePen(nStyle, 1, RGB(0, 0, 0));
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    // The null brush keeps Rectangle from filling the interior, so what lies under the outline
    // stays visible.
    HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    int nOldBk = ::SetBkMode(hDC, TRANSPARENT);
    if (m_nStyle & (dottedLine | solidLine))
        ::Rectangle(hDC, rect.left, rect.top, rect.right, rect.bottom);
    if (m_nStyle & (resizeInside | resizeOutside))
    {
        int n = m_nHandleSize;
        int nOut = (m_nStyle & resizeOutside) ? n : 0;
        // Left, middle and right handle positions: for left 10, right 50 and n = 6 they are 10, 27
        // and 44 inside, or 4, 27 and 50 outside. The pair (1, 1) is skipped below because it is
        // the centre.
        const int xs[3] = {rect.left - nOut, (rect.left + rect.right - n) / 2, rect.right - n + nOut};
        const int ys[3] = {rect.top - nOut, (rect.top + rect.bottom - n) / 2, rect.bottom - n + nOut};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                if (i != 1 || j != 1)
                {
                    RECT rcHandle = {xs[i], ys[j], xs[i] + n, ys[j] + n};
                    ::FillRect(hDC, &rcHandle, (HBRUSH)::GetStockObject(BLACK_BRUSH));
                }
    }
    ::SetBkMode(hDC, nOldBk);
    ::SelectObject(hDC, hOldBrush);
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL, CWnd*)
{
    if (pWnd == NULL || pWnd->GetSafeHwnd() == NULL)
        return FALSE;
    HWND hWnd = pWnd->GetSafeHwnd();
    CRect rectStart = m_rect;
    ::SetCapture(hWnd);
    // The loop runs only while this window holds the capture, so without it there is nothing to
    // track.
    if (::GetCapture() != hWnd)
        return FALSE;
    HDC hDC = ::GetDC(hWnd);
    CRect rectShown = m_rect;
    rectShown.NormalizeRect();
    ::DrawFocusRect(hDC, &rectShown);
    BOOL bDone = FALSE, bCancelled = FALSE;
    MSG msg;
    while (!bDone && ::GetCapture() == hWnd && ::GetMessage(&msg, NULL, 0, 0))
    {
        switch (msg.message)
        {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        {
            // The casts to short keep the sign: under capture the mouse can be left of or above
            // the client area, where coordinates are negative.
            CPoint ptNow((short)LOWORD(msg.lParam), (short)HIWORD(msg.lParam));
            if (msg.hwnd != hWnd)
                ::MapWindowPoints(msg.hwnd, hWnd, &ptNow, 1);
            ::DrawFocusRect(hDC, &rectShown);
            // The old outline was just erased by drawing it a second time; this must happen before
            // rectShown takes the new position, or a trace would stay on the screen.
            MoveTo(rectStart, point, ptNow);
            rectShown = m_rect;
            rectShown.NormalizeRect();
            if (msg.message == WM_LBUTTONUP)
                bDone = TRUE;
            else
                ::DrawFocusRect(hDC, &rectShown);
            break;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
            {
                ::DrawFocusRect(hDC, &rectShown);
                bDone = bCancelled = TRUE;
            }
            break;
        case WM_RBUTTONDOWN:
            ::DrawFocusRect(hDC, &rectShown);
            bDone = bCancelled = TRUE;
            break;
        default:
            ::DispatchMessage(&msg);
            break;
        }
    }
    // The loop can also end because the capture was lost; the last outline is then still on the
    // screen and is erased here.
    if (!bDone)
        ::DrawFocusRect(hDC, &rectShown);
    ::ReleaseDC(hWnd, hDC);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    if (bCancelled)
    {
        m_rect = rectStart;
        return FALSE;
    }
    return m_rect != rectStart;
}
