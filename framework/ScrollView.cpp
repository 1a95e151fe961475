/*
 * Shows a document larger than its window by converting logical sizes to pixels and shifting the
 * drawing. SetScrollSizes stores the sizes, and UpdateBars works out from them and the client size
 * which bars show and how far they reach. The scroll position is no member: it is kept by the
 * window's bars and read back when needed. Bar and wheel messages end in OnScrollBy, which clamps
 * the move, and OnPrepareDC turns the position into the viewport origin. In MM_SCALETOFIT the bars
 * are hidden and the total is stretched instead.
 */
#include "ScrollView.h"
#include "Dc.h"
#include "FrameWnd.h"
#include "GdiObject.h"
#include "ScrollBar.h"
#include <algorithm>
#include <climits>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

const SIZE CScrollView::sizeDefault = {0, 0};

namespace
{
// A logical size in device units under the map mode (always positive).
CSize LogicalToDevice(int nMapMode, SIZE size)
{
    // MM_SCALETOFIT is -1 and no map mode of the system, so such sizes pass through unscaled.
    if (nMapMode == MM_TEXT || nMapMode <= 0)
        return CSize(std::abs((int)size.cx), std::abs((int)size.cy));
    // The screen's DC serves here, so sizes can be converted before the view has a window.
    HDC hDC = ::GetDC(NULL);
    ::SetMapMode(hDC, nMapMode);
    POINT pt = {size.cx, size.cy};
    ::LPtoDP(hDC, &pt, 1);
    ::ReleaseDC(NULL, hDC);
    // In MM_LOENGLISH at 96 dpi, a size of 100 by 100 becomes (96, -96), because y runs upwards;
    // the sign is dropped to leave a size.
    return CSize(std::abs((int)pt.x), std::abs((int)pt.y));
}
} // namespace

CScrollView::CScrollView()
    : m_nMapMode(MM_TEXT), m_totalLog(0, 0), m_totalDev(0, 0), m_pageDev(0, 0), m_lineDev(0, 0), m_bCenter(FALSE),
      m_bInsideUpdate(FALSE)
{
}

CScrollView::~CScrollView() {}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    int nOldMapMode = m_nMapMode;
    // MM_SCALETOFIT is not accepted here and falls back to MM_TEXT; that mode is set only by
    // SetScaleToFitSize.
    m_nMapMode = nMapMode > 0 ? nMapMode : MM_TEXT;
    m_totalLog = sizeTotal;
    m_totalDev = LogicalToDevice(m_nMapMode, sizeTotal);
    m_pageDev = LogicalToDevice(m_nMapMode, sizePage);
    m_lineDev = LogicalToDevice(m_nMapMode, sizeLine);
    // Zero means "choose a default", separately for each direction. A total 2000 pixels wide gets
    // a page of 200 and then a line of 20, so the pages must be settled before the lines.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    // Without a window the sizes are only stored; OnSize sets up the bars later.
    if (m_hWnd != NULL)
    {
        UpdateBars();
        // New sizes under the same map mode do not invalidate the window here.
        if (nOldMapMode != m_nMapMode)
            Invalidate(TRUE);
    }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal)
{
    m_nMapMode = MM_SCALETOFIT;
    m_totalLog = sizeTotal;
    if (m_hWnd != NULL)
    {
        // The bars go first, because hiding them enlarges the client area measured next.
        ShowScrollBar(SB_BOTH, FALSE);
        CRect rect;
        GetClientRect(&rect);
        // The device total is the client size in this mode, which makes OnPrepareDC stretch the
        // logical total over the whole window.
        m_totalDev = rect.Size();
        Invalidate(TRUE);
    }
    else
        m_totalDev = CSize(sizeTotal);
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    CScrollView* pThis = const_cast<CScrollView*>(this);
    return CPoint(pThis->GetScrollPos(SB_HORZ), pThis->GetScrollPos(SB_VERT));
}

CPoint CScrollView::GetScrollPosition() const
{
    if (m_nMapMode == MM_SCALETOFIT)
        return CPoint(0, 0);
    // In the metric modes the result has a negative y once scrolled down: 96 pixels at 96 dpi are
    // -100 in MM_LOENGLISH.
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT)
    {
        HDC hDC = ::GetDC(NULL);
        ::SetMapMode(hDC, m_nMapMode);
        ::DPtoLP(hDC, &pt, 1);
        ::ReleaseDC(NULL, hDC);
    }
    return pt;
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

void CScrollView::ScrollToPosition(POINT pt)
{
    if (m_nMapMode == MM_SCALETOFIT)
        return;
    // Either sign of a metric y leads to the same place: -100 gives 96 pixels, and 100 gives -96,
    // which is then turned positive.
    if (m_nMapMode != MM_TEXT)
    {
        HDC hDC = ::GetDC(NULL);
        ::SetMapMode(hDC, m_nMapMode);
        ::LPtoDP(hDC, &pt, 1);
        ::ReleaseDC(NULL, hDC);
        // The y axis runs upwards in the metric modes.
        if (pt.y < 0)
            pt.y = -pt.y;
    }
    ScrollToDevicePosition(pt);
}

void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    int xOrig = GetScrollPos(SB_HORZ);
    int yOrig = GetScrollPos(SB_VERT);
    // The bar keeps the position inside its range.
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
    // Read back what the bars accepted, so the pixels move by the real distance. If 800 is asked
    // for and the bar stops at 500, a view at 450 scrolls by 50.
    int x = GetScrollPos(SB_HORZ);
    int y = GetScrollPos(SB_VERT);
    if (x != xOrig || y != yOrig)
        ScrollWindow(xOrig - x, yOrig - y);
}

void CScrollView::CenterOnPoint(CPoint ptCenter)
{
    CRect rect;
    GetClientRect(&rect);
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT && m_nMapMode != MM_SCALETOFIT)
    {
        HDC hDC = ::GetDC(NULL);
        ::SetMapMode(hDC, m_nMapMode);
        ::LPtoDP(hDC, &ptCenter, 1);
        ::ReleaseDC(NULL, hDC);
        if (ptCenter.y < 0)
            ptCenter.y = -ptCenter.y;
    }
    int xNew = ptCenter.x - rect.Width() / 2;
    int yNew = ptCenter.y - rect.Height() / 2;
    // Centring x = 500 in a client 200 wide asks for position 400. It goes through OnScrollBy as a
    // distance, so near an edge of the document the point ends up off centre.
    OnScrollBy(CSize(xNew - pt.x, yNew - pt.y), TRUE);
}

CSize CScrollView::GetTrueClientSize() const
{
    CRect rect;
    const_cast<CScrollView*>(this)->GetClientRect(&rect);
    CSize size = rect.Size();
    DWORD dwStyle = GetStyle();
    // Adding back the bars now shown makes the result independent of them, so UpdateBars decides
    // from the same size whether or not they are visible.
    if (dwStyle & WS_VSCROLL)
        size.cx += ::GetSystemMetrics(SM_CXVSCROLL);
    if (dwStyle & WS_HSCROLL)
        size.cy += ::GetSystemMetrics(SM_CYHSCROLL);
    return size;
}

void CScrollView::UpdateBars()
{
    // Showing or hiding a bar changes the client area and sends WM_SIZE, which leads back here
    // through OnSize. The flag stops that nested call while the outer one is still setting the
    // bars.
    if (m_bInsideUpdate || m_hWnd == NULL || m_nMapMode == MM_SCALETOFIT)
        return;
    m_bInsideUpdate = TRUE;

    CSize sizeClient = GetTrueClientSize();
    CSize sizeBar(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
    // A bar where the total does not fit; a bar takes room from the other direction.
    BOOL bNeedHorz = m_totalDev.cx > sizeClient.cx;
    BOOL bNeedVert = m_totalDev.cy > sizeClient.cy;
    if (bNeedHorz)
        sizeClient.cy -= sizeBar.cy;
    if (bNeedVert)
        sizeClient.cx -= sizeBar.cx;
    // The second look catches a bar needed only because of the other one. With a client of 300 by
    // 300, bars 17 thick and a total of 290 by 400, the vertical bar leaves a width of 283, so 290
    // no longer fits.
    if (!bNeedHorz && m_totalDev.cx > sizeClient.cx)
    {
        bNeedHorz = TRUE;
        sizeClient.cy -= sizeBar.cy;
    }
    if (!bNeedVert && m_totalDev.cy > sizeClient.cy)
    {
        bNeedVert = TRUE;
        sizeClient.cx -= sizeBar.cx;
    }
    if (sizeClient.cx < 0)
        sizeClient.cx = 0;
    if (sizeClient.cy < 0)
        sizeClient.cy = 0;

    // The position stays inside the new range.
    CPoint ptMove = GetDeviceScrollPosition();
    // The furthest position puts the document's end at the window's edge: a total of 1000 in a
    // client of 300 allows 0 to 700. Without a bar the position is 0.
    int xMax = m_totalDev.cx - sizeClient.cx;
    int yMax = m_totalDev.cy - sizeClient.cy;
    ptMove.x = bNeedHorz ? (ptMove.x > xMax ? xMax : ptMove.x) : 0;
    ptMove.y = bNeedVert ? (ptMove.y > yMax ? yMax : ptMove.y) : 0;
    if (ptMove.x < 0)
        ptMove.x = 0;
    if (ptMove.y < 0)
        ptMove.y = 0;

    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;

    // Position first (the window scrolls back as a range shrinks), then the ranges.
    ScrollToDevicePosition(ptMove);
    ShowScrollBar(SB_HORZ, bNeedHorz);
    if (bNeedHorz)
    {
        // Page and range together give the same limit as xMax: for 1000 and 300 the thumb stops at
        // 999 - 299 = 700.
        info.nPage = (UINT)sizeClient.cx;
        info.nMax = m_totalDev.cx - 1;
        SetScrollInfo(SB_HORZ, &info, TRUE);
    }
    ShowScrollBar(SB_VERT, bNeedVert);
    if (bNeedVert)
    {
        info.nPage = (UINT)sizeClient.cy;
        info.nMax = m_totalDev.cy - 1;
        SetScrollInfo(SB_VERT, &info, TRUE);
    }
    m_bInsideUpdate = FALSE;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_nMapMode == MM_SCALETOFIT)
    {
        // The mode must be set before the extents, since the system ignores extents in the fixed
        // map modes.
        pDC->SetMapMode(MM_ANISOTROPIC);
        pDC->SetWindowExt(m_totalLog);
        pDC->SetViewportExt(m_totalDev);
    }
    else
        pDC->SetMapMode(m_nMapMode);

    CPoint ptOrigin(0, 0);
    // A printing DC keeps origin 0, as the window's scroll position has no meaning on paper.
    if (!pDC->IsPrinting())
    {
        CPoint ptScroll = GetDeviceScrollPosition();
        // At position 120 the origin is -120, so the document's pixel 120 lands on the window's
        // edge.
        ptOrigin = CPoint(-ptScroll.x, -ptScroll.y);
        if (m_bCenter)
        {
            CRect rect;
            GetClientRect(&rect);
            // Centring replaces the scroll offset only in a direction where the contents are
            // smaller: 200 in a client of 300 starts at 50.
            if (m_totalDev.cx < rect.Width())
                ptOrigin.x = (rect.Width() - m_totalDev.cx) / 2;
            if (m_totalDev.cy < rect.Height())
                ptOrigin.y = (rect.Height() - m_totalDev.cy) / 2;
        }
    }
    pDC->SetViewportOrg(ptOrigin);
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush)
{
    // The rectangles are in client pixels while FillRect takes logical coordinates, so the DC must
    // map pixels one to one with its origin at 0.
    CRect rect;
    GetClientRect(&rect);
    CPoint ptScroll = GetDeviceScrollPosition();
    // Right of the contents, then below them.
    CRect rectRight(m_totalDev.cx - ptScroll.x, 0, rect.right, rect.bottom);
    if (rectRight.left < rect.right && !rectRight.IsRectEmpty())
        ::FillRect(pDC->m_hDC, &rectRight, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
    // Ends at the contents' right edge, because the first rectangle already covers the corner.
    CRect rectBottom(0, m_totalDev.cy - ptScroll.y, std::min<int>(rect.right, m_totalDev.cx - ptScroll.x), rect.bottom);
    if (!rectBottom.IsRectEmpty())
        ::FillRect(pDC->m_hDC, &rectBottom, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
}

void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame == NULL || m_nMapMode == MM_SCALETOFIT)
        return;
    CSize sizeClient = GetTrueClientSize();
    // The change in client size is added to the frame's outer size, so borders and other bars keep
    // their room. A total of 400 in a client of 600 gives -200.
    int dx = m_totalDev.cx - sizeClient.cx;
    int dy = m_totalDev.cy - sizeClient.cy;
    if (bShrinkOnly)
    {
        if (dx > 0)
            dx = 0;
        if (dy > 0)
            dy = 0;
    }
    if (dx == 0 && dy == 0)
        return;
    CRect rectFrame;
    pFrame->GetWindowRect(&rectFrame);
    pFrame->SetWindowPos(NULL, 0, 0, rectFrame.Width() + dx, rectFrame.Height() + dy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->RecalcLayout();
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    // The 32-bit thumb position (nPos holds only 16 bits).
    auto trackPos = [this](int nBar, UINT nPos16)
    {
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        if (::GetScrollInfo(m_hWnd, nBar, &info))
            return info.nTrackPos;
        return (int)nPos16;
    };
    int x = GetScrollPos(SB_HORZ);
    int xOrig = x;
    // The system gives the horizontal codes the same values as the vertical ones (SB_LINELEFT
    // equals SB_LINEUP), so one set of names serves both. 0xFF reaches the default case and leaves
    // the position alone.
    switch (LOBYTE(nScrollCode))
    {
    case SB_TOP:
        x = 0;
        break;
    case SB_BOTTOM:
        // Deliberately past the end; OnScrollBy cuts it to the bar's limit.
        x = INT_MAX;
        break;
    case SB_LINEUP:
        x -= m_lineDev.cx;
        break;
    case SB_LINEDOWN:
        x += m_lineDev.cx;
        break;
    case SB_PAGEUP:
        x -= m_pageDev.cx;
        break;
    case SB_PAGEDOWN:
        x += m_pageDev.cx;
        break;
    case SB_THUMBTRACK:
        x = trackPos(SB_HORZ, nPos);
        break;
    default:
        break;
    }
    int y = GetScrollPos(SB_VERT);
    int yOrig = y;
    switch (HIBYTE(nScrollCode))
    {
    case SB_TOP:
        y = 0;
        break;
    case SB_BOTTOM:
        y = INT_MAX;
        break;
    case SB_LINEUP:
        y -= m_lineDev.cy;
        break;
    case SB_LINEDOWN:
        y += m_lineDev.cy;
        break;
    case SB_PAGEUP:
        y -= m_pageDev.cy;
        break;
    case SB_PAGEDOWN:
        y += m_pageDev.cy;
        break;
    case SB_THUMBTRACK:
        y = trackPos(SB_VERT, nPos);
        break;
    default:
        break;
    }
    // Taken in 64 bits and capped at half of INT_MAX, so that adding the distance to the position
    // in OnScrollBy does not overflow after SB_BOTTOM.
    long long dx = (long long)x - xOrig;
    long long dy = (long long)y - yOrig;
    if (dx > INT_MAX / 2)
        dx = INT_MAX / 2;
    if (dy > INT_MAX / 2)
        dy = INT_MAX / 2;
    BOOL bResult = OnScrollBy(CSize((int)dx, (int)dy), bDoScroll);
    // Paints the uncovered strip at once, so the contents keep up while the thumb is dragged.
    if (bResult && bDoScroll)
        UpdateWindow();
    return bResult;
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    DWORD dwStyle = GetStyle();
    // No bar, no scrolling that way.
    if (!(dwStyle & WS_VSCROLL))
        sizeScroll.cy = 0;
    if (!(dwStyle & WS_HSCROLL))
        sizeScroll.cx = 0;

    int xOrig = GetScrollPos(SB_HORZ);
    int xMax = GetScrollLimit(SB_HORZ);
    int x = xOrig + sizeScroll.cx;
    if (x < 0)
        x = 0;
    else if (x > xMax)
        x = xMax;

    int yOrig = GetScrollPos(SB_VERT);
    int yMax = GetScrollLimit(SB_VERT);
    int y = yOrig + sizeScroll.cy;
    if (y < 0)
        y = 0;
    else if (y > yMax)
        y = yMax;

    // With bDoScroll FALSE nothing moves, and the result only tells whether the scroll would be
    // possible.
    if (x == xOrig && y == yOrig)
        return FALSE;
    if (bDoScroll)
    {
        // The pixels move against the position: going from 100 to 130 shifts them by -30.
        ScrollWindow(-(x - xOrig), -(y - yOrig));
        if (x != xOrig)
            SetScrollPos(SB_HORZ, x);
        if (y != yOrig)
            SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // The logical total stays, and its device size is taken anew from the resized client area.
    if (m_nMapMode == MM_SCALETOFIT)
        SetScaleToFitSize(m_totalLog);
    else
        UpdateBars();
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // A scroll bar control of our own is its own business.
    if (pScrollBar != NULL)
    {
        CView::OnHScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar != NULL)
    {
        CView::OnVScroll(nSBCode, nPos, pScrollBar);
        return;
    }
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint)
{
    // Zoom and data wheels are not for scrolling.
    if (nFlags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    // Stays 3 if the system setting cannot be read.
    UINT nLines = 3;
    ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0);
    DWORD dwStyle = GetStyle();
    BOOL bVert = (dwStyle & WS_VSCROLL) != 0;
    if (!bVert && !(dwStyle & WS_HSCROLL))
        return FALSE;
    // The wheel scrolls sideways only when there is no vertical bar.
    int nLine = bVert ? m_lineDev.cy : m_lineDev.cx;
    int nPage = bVert ? m_pageDev.cy : m_pageDev.cx;
    // WHEEL_PAGESCROLL is the largest UINT, so it is tested before the count is cast to int.
    int nDistance = nLines == WHEEL_PAGESCROLL ? nPage : (int)nLines * nLine;
    // Turning the wheel forward gives a positive zDelta and must lower the position. With 3 lines
    // of 20 pixels, a delta of 120 gives -60 and a delta of 40 gives -20.
    int nToScroll = -(int)(((long long)zDelta * nDistance) / WHEEL_DELTA);
    if (nToScroll == 0)
        return FALSE;
    BOOL bResult = OnScrollBy(bVert ? CSize(0, nToScroll) : CSize(nToScroll, 0), TRUE);
    if (bResult)
        UpdateWindow();
    return bResult;
}
