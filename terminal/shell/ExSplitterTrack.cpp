// The interactive side of the split window: hit testing, dragging bars and
// edges, the cursors, drawing, activation of panes and the shared scroll bars.
#include "ExSplitterWnd.h"
#include "SplitShellService.h"
#include "Dc.h"
#include "Document.h"
#include "FrameWnd.h"
#include "FrameworkIds.h"
#include "GdiObject.h"
#include "ResourceChain.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "Sync.h"
#include "View.h"
#include "WinThread.h"

namespace
{
const COLORREF kActiveFrameColor = RGB(0, 0, 128);
const COLORREF kInactiveFrameColor = RGB(192, 192, 192);

bool IsRowCode(int ht)
{
    return ht == splitHitTopEdge || ht == splitHitBottomEdge || (ht >= splitHitRowBar1 && ht <= splitHitRowBar15);
}

bool IsColumnCode(int ht)
{
    return ht == splitHitLeftEdge || ht == splitHitRightEdge || (ht >= splitHitColBar1 && ht <= splitHitColBar15);
}

bool IsCrossCode(int ht)
{
    return ht >= splitHitCross1 && ht <= splitHitCross225;
}

// The split cursor loaded last, shared by every split window of the process.
struct SplitCursorCache
{
    // Held while the cached cursor is compared, replaced and set: a window of another thread could
    // otherwise destroy it between the check and its use.
    CCriticalSection lock;
    HCURSOR hCursor = NULL;
    UINT nID = 0;
};

SplitCursorCache& GetCursorCache()
{
    static SplitCursorCache* pCache = new SplitCursorCache; // lives to the end of the process
    return *pCache;
}
} // namespace

// ---- Frame ------------------------------------------------------------------------------------

CFrameWnd* CExSplitterWnd::GetFrame() const
{
    CFrameWnd* pFrame = m_hWnd != NULL ? GetParentFrame() : NULL;
    if (pFrame == NULL)
        pFrame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    return pFrame;
}

CView* CExSplitterWnd::GetFrameActiveView() const
{
    CFrameWnd* pFrame = GetFrame();
    return pFrame != NULL ? pFrame->GetActiveView() : NULL;
}

// ---- Hit testing ------------------------------------------------------------------------------

int CExSplitterWnd::HitTest(CPoint pt) const
{
    if (m_hWnd == NULL || m_pPaneIds == NULL)
        return splitHitNone;
    CRect rectClient;
    GetClientRect(&rectClient);
    // Dragging an edge makes a new row or column, so edges count only in a dynamic splitter that
    // is still below its maximum.
    const BOOL bDynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
    const BOOL bRowsFree = bDynamic && m_nRows < m_nMaxRows;
    const BOOL bColsFree = bDynamic && m_nCols < m_nMaxCols;
    const int cxRight = rectClient.right;
    const int cyBottom = rectClient.bottom;

    // With a shared vertical scroll bar the grip for a new row shrinks to the box at the top
    // right, and the bottom edge offers none. Rows are tested before columns and edges before
    // bars, which settles points where the strips overlap.
    if (bRowsFree)
    {
        CRect rectTop = m_bHasVScroll ? CRect(cxRight - m_nBoxSize, 0, cxRight, m_cySplitter + 1)
                                      : CRect(0, 0, cxRight, m_cySplitter + 1);
        if (rectTop.PtInRect(pt))
            return splitHitTopEdge;
        if (!m_bHasVScroll && CRect(0, cyBottom - m_cySplitter - 1, cxRight, cyBottom).PtInRect(pt))
            return splitHitBottomEdge;
    }
    if (bColsFree)
    {
        CRect rectLeft = m_bHasHScroll ? CRect(0, cyBottom - m_nBoxSize, m_cxSplitter + 1, cyBottom)
                                       : CRect(0, 0, m_cxSplitter + 1, cyBottom);
        if (rectLeft.PtInRect(pt))
            return splitHitLeftEdge;
        if (!m_bHasHScroll && CRect(cxRight - m_cxSplitter - 1, 0, cxRight, cyBottom).PtInRect(pt))
            return splitHitRightEdge;
    }

    int nColBar = -1;
    // The hit codes have room for 15 bars in each direction; a bar beyond that cannot be grabbed.
    // The area of a bar is m_cxSplitter + 2 pixels wide, its border included.
    for (int i = 0; i < m_nCols - 1 && i < 15; i++)
    {
        int x = ColumnBarStart(i);
        if (pt.x >= x && pt.x < x + m_cxSplitter + 2)
        {
            nColBar = i;
            break;
        }
    }
    int nRowBar = -1;
    for (int j = 0; j < m_nRows - 1 && j < 15; j++)
    {
        int y = RowBarStart(j);
        if (pt.y >= y && pt.y < y + m_cySplitter + 2)
        {
            nRowBar = j;
            break;
        }
    }
    // Crossings are numbered row by row, 15 to a row: row bar 1 with column bar 2 gives
    // splitHitCross1 + 17, which StartTracking takes apart again as 17 / 15 = 1 and 17 % 15 = 2.
    if (nColBar >= 0 && nRowBar >= 0)
        return splitHitCross1 + 15 * nRowBar + nColBar;
    if (nColBar >= 0)
        return splitHitColBar1 + nColBar;
    if (nRowBar >= 0)
        return splitHitRowBar1 + nRowBar;
    return splitHitNone;
}

// Gives the tracker rectangle of an edge or a single bar and, as side effects, narrows m_rectLimit
// along the drag direction and sets m_ptTrackOffset. m_rectLimit must hold the inside rectangle
// beforehand. A crossing code matches no branch and would yield the whole client area, so the
// caller has to split it into its two bars.
void CExSplitterWnd::GetHitRect(int ht, CRect& rect)
{
    CRect rectClient;
    GetClientRect(&rectClient);
    int x = 0;
    int y = 0;
    int cx = rectClient.right;
    int cy = rectClient.bottom;
    m_ptTrackOffset = CPoint(0, 0);
    const BOOL bColsFree = !m_bHasHScroll && m_nCols < m_nMaxCols;
    const BOOL bRowsFree = !m_bHasVScroll && m_nRows < m_nMaxRows;

    if (ht == splitHitTopEdge || ht == splitHitBottomEdge)
    {
        if (bColsFree)
            x = 2;
        cy = m_cySplitter;
        if (ht == splitHitTopEdge)
        {
            // A new top row can take the height of the first row less the bar and its border: with
            // a first row of 100 and a bar of 4, the tracker's top can go down to 94.
            m_rectLimit.bottom = m_pRowInfo[0].nCurSize - (m_cySplitter + 2);
        }
        else
        {
            y = rectClient.bottom - m_cySplitter;
            m_rectLimit.top = m_rectLimit.bottom - m_pRowInfo[m_nRows - 1].nCurSize;
        }
    }
    else if (ht == splitHitLeftEdge || ht == splitHitRightEdge)
    {
        if (bRowsFree)
            y = 2;
        cx = m_cxSplitter;
        if (ht == splitHitLeftEdge)
        {
            m_rectLimit.right = m_pColInfo[0].nCurSize - (m_cxSplitter + 2);
        }
        else
        {
            x = rectClient.right - m_cxSplitter;
            m_rectLimit.left = m_rectLimit.right - m_pColInfo[m_nCols - 1].nCurSize;
        }
    }
    else if (ht >= splitHitRowBar1 && ht <= splitHitRowBar15)
    {
        int row = ht - splitHitRowBar1;
        if (bColsFree)
            x = 2;
        cy = m_cySplitter;
        // Half the bar is taken off the mouse position, so that the middle of the bar follows the
        // pointer.
        m_ptTrackOffset.y = -(m_cySplitter / 2);
        for (int r = 0; r < row; r++)
            y += m_pRowInfo[r].nCurSize + m_cySplitter + 2;
        // The limits reach past both neighbouring rows, so that either can be dragged shut. With
        // rows of 100 and 80 and a bar of 4, the tracker of row bar 0 starts at 101 and may go
        // from -6 to 187.
        m_rectLimit.top = y - m_cySplitter - 2;
        y += m_pRowInfo[row].nCurSize + 1;
        int nNext = row + 1 < m_nMaxRows ? m_pRowInfo[row + 1].nCurSize : 0;
        m_rectLimit.bottom = y + nNext + m_cySplitter + 2;
    }
    else if (ht >= splitHitColBar1 && ht <= splitHitColBar15)
    {
        int col = ht - splitHitColBar1;
        if (bRowsFree)
            y = 2;
        cx = m_cxSplitter;
        m_ptTrackOffset.x = -(m_cxSplitter / 2);
        for (int c = 0; c < col; c++)
            x += m_pColInfo[c].nCurSize + m_cxSplitter + 2;
        m_rectLimit.left = x - m_cxSplitter - 2;
        x += m_pColInfo[col].nCurSize + 1;
        int nNext = col + 1 < m_nMaxCols ? m_pColInfo[col + 1].nCurSize : 0;
        m_rectLimit.right = x + nNext + m_cxSplitter + 2;
    }
    rect.SetRect(x, y, x + cx, y + cy);
}

// ---- Tracking ---------------------------------------------------------------------------------

void CExSplitterWnd::StartTracking(int ht)
{
    if (ht == splitHitNone)
        return;
    CView* pActive = GetFrameActiveView();
    // The highlight of the active pane lies on the bars beside it, so it is painted over in the
    // inactive colour before the tracker inverts pixels there.
    if (pActive != NULL && ::GetParent(pActive->m_hWnd) == m_hWnd && Gf_IsSplitPaneView(pActive))
        DrawActiveFrame(pActive, FALSE);
    GetInsideRect(m_rectLimit);
    if (IsCrossCode(ht))
    {
        // The first call narrows the top and bottom of the limit, the second its left and right,
        // so both bounds hold for a crossing. The offset is set afterwards because each call
        // resets it.
        GetHitRect((ht - splitHitCross1) / 15 + splitHitRowBar1, m_rectTracker);
        m_bTracking2 = TRUE;
        GetHitRect((ht - splitHitCross1) % 15 + splitHitColBar1, m_rectTracker2);
        m_ptTrackOffset = CPoint(-(m_cxSplitter / 2), -(m_cySplitter / 2));
    }
    else
    {
        GetHitRect(ht, m_rectTracker);
    }
    SetCapture();
    SetFocus();
    // Pending painting is finished before the tracker is inverted: a later paint would wipe part
    // of it, and the second inversion would then leave marks.
    UpdateWindow();
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    m_htTrack = ht;
}

void CExSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!m_bTracking)
        return;
    ::ReleaseCapture();
    // Inverting the same rectangles a second time removes them, so this has to come before
    // OffsetRect moves them.
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    m_bTracking = FALSE;
    m_bTracking2 = FALSE;
    const int dx = m_ptButtonUp.x - m_ptButtonDown.x;
    const int dy = m_ptButtonUp.y - m_ptButtonDown.y;
    CView* pOldActive = GetFrameActiveView();
    // The trackers stand one pixel inside the bar they stand for.
    m_rectTracker.OffsetRect(-1, -1);
    m_rectTracker2.OffsetRect(-1, -1);

    if (bAccept)
    {
        CFrameWnd* pFrame = GetFrame();
        CDocument* pDoc = pFrame != NULL ? pFrame->GetActiveDocument() : NULL;
        if (pDoc == NULL)
            return;
        // In page mode the bars can still be moved, but the edges insert nothing.
        const BOOL bPageMode = Gf_IsSplitPageMode();
        const int ht = m_htTrack;
        if (ht == splitHitTopEdge)
        {
            if (!bPageMode)
                InsertRow(0, m_rectTracker.top, TRUE);
        }
        else if (ht == splitHitBottomEdge)
        {
            if (!bPageMode)
                InsertRow(m_nRows, m_rectTracker.top, TRUE);
        }
        else if (ht >= splitHitRowBar1 && ht <= splitHitRowBar15)
        {
            // dy is the way from button-down to button-up: a plain click on the bar leaves the
            // sizes alone.
            if (dy != 0)
            {
                TrackRowSize(m_rectTracker.top, ht - splitHitRowBar1);
                RecalcLayout();
            }
        }
        else if (ht == splitHitLeftEdge)
        {
            if (!bPageMode)
                InsertColumn(0, m_rectTracker.left, TRUE);
        }
        else if (ht == splitHitRightEdge)
        {
            if (!bPageMode)
                InsertColumn(m_nCols, m_rectTracker.left, TRUE);
        }
        else if (ht >= splitHitColBar1 && ht <= splitHitColBar15)
        {
            // In page mode a bar dropped within 4 pixels of the left client edge is not taken as a
            // move.
            if (dx != 0 && (!bPageMode || m_rectTracker.left > 4 || m_rectTracker.left < -4))
            {
                TrackColumnSize(m_rectTracker.left, ht - splitHitColBar1);
                RecalcLayout();
            }
        }
        else if (IsCrossCode(ht))
        {
            // For a crossing, m_rectTracker is the row bar and m_rectTracker2 the column bar; the
            // layout is calculated once, after both.
            TrackRowSize(m_rectTracker.top, (ht - splitHitCross1) / 15);
            TrackColumnSize(m_rectTracker2.left, (ht - splitHitCross1) % 15);
            RecalcLayout();
        }
    }

    CView* pActive = GetFrameActiveView();
    // StartTracking took the focus, so it is handed back here, but not when an insertion or
    // deletion has changed the active view. pOldActive may be gone by now and is therefore only
    // compared.
    if (pActive != NULL && pActive == pOldActive)
    {
        if (CFrameWnd* pFrame = GetFrame())
            pFrame->SetActiveView(pActive);
        pActive->SetFocus();
    }
}

// Turns the place where a row bar was dropped into new ideal sizes. The upper row takes the change
// d and the lower one gives it up: with rows of 100 and 80 and a new height of 120, d is 20 and
// the ideal sizes change by +20 and -20. The caller has to run RecalcLayout afterwards.
void CExSplitterWnd::TrackRowSize(int y, int row)
{
    if (row < 0 || row >= m_nRows - 1)
        return;
    // Measured from the top of the pane in column 0, y becomes the height the row would get;
    // without a pane the row's top is worked out from its bar.
    CPoint pt(0, y);
    if (CWnd* pPane = GetPane(row, 0))
        MapWindowPoints(pPane, &pt, 1);
    else
        pt.y -= RowBarStart(row) - m_pRowInfo[row].nCurSize;
    // Page mode and static splitters keep their number of rows: there an upper row dragged shut
    // only gets the ideal size 0.
    const BOOL bCanDelete = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0 && !Gf_IsSplitPageMode();
    // Both references point into m_pRowInfo, so the sizes are written before DeleteRow is called
    // and nothing is written through them after it.
    CRowColInfo& info = m_pRowInfo[row];
    CRowColInfo& next = m_pRowInfo[row + 1];
    const int d = pt.y - info.nCurSize;
    info.nIdealSize += d;
    // With rows of 100 and 80 and minimums of 10, a height below 10 closes the upper row and one
    // above 170 removes the lower, where deleting is allowed; in between the bar just moves.
    if (pt.y < info.nMinSize)
    {
        // Dragged over the whole row: it collapses, or goes.
        info.nIdealSize = 0;
        next.nIdealSize += info.nCurSize;
        if (bCanDelete)
            DeleteRow(row, TRUE);
    }
    else if (info.nCurSize + next.nCurSize < pt.y + next.nMinSize)
    {
        if (bCanDelete)
            DeleteRow(row + 1, TRUE);
    }
    else
    {
        next.nIdealSize -= d;
    }
}

// The column counterpart of TrackRowSize, with x measured from the left side of the pane in row 0.
void CExSplitterWnd::TrackColumnSize(int x, int col)
{
    if (col < 0 || col >= m_nCols - 1)
        return;
    CPoint pt(x, 0);
    if (CWnd* pPane = GetPane(0, col))
        MapWindowPoints(pPane, &pt, 1);
    else
        pt.x -= ColumnBarStart(col) - m_pColInfo[col].nCurSize;
    const BOOL bCanDelete = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0 && !Gf_IsSplitPageMode();
    CRowColInfo& info = m_pColInfo[col];
    CRowColInfo& next = m_pColInfo[col + 1];
    const int d = pt.x - info.nCurSize;
    info.nIdealSize += d;
    if (pt.x < info.nMinSize)
    {
        info.nIdealSize = 0;
        next.nIdealSize += info.nCurSize;
        if (bCanDelete)
            DeleteColumn(col, TRUE);
    }
    else if (info.nCurSize + next.nCurSize > pt.x + next.nMinSize + 1)
    {
        // Columns of 100 and 80 with minimums of 10 share the change up to a width of 168; from
        // 169 on the right column goes, if deleting is allowed.
        next.nIdealSize -= d;
    }
    else if (bCanDelete)
    {
        DeleteColumn(col + 1, TRUE);
    }
}

// Inverting twice restores the pixels, so a tracker on the screen has to be inverted once more at
// the same rectangle before it moves or tracking ends.
void CExSplitterWnd::OnInvertTracker(const CRect& rect)
{
    if (m_hWnd == NULL)
        return;
    HDC hDC = ::GetDC(m_hWnd);
    if (hDC == NULL)
        return;
    ::PatBlt(hDC, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
    ::ReleaseDC(m_hWnd, hDC);
}

// ---- Mouse ------------------------------------------------------------------------------------

void CExSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    // Bars can be dragged on ordinary pages only. The starting point is kept for the distance that
    // StopTracking works out.
    if (m_bTracking || Gf_GetSplitPageKind() != PAGE_KIND_ORDINARY)
        return;
    m_ptButtonDown = point;
    StartTracking(HitTest(point));
}

void CExSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    // The capture can be lost during a drag, for instance to a window that opens; the drag is then
    // dropped without a change of size.
    if (m_bTracking && CWnd::GetCapture() != this)
        StopTracking(FALSE);
    if (!m_bTracking)
    {
        SetSplitCursor(HitTest(point));
        return;
    }
    CPoint pt = point + m_ptTrackOffset;
    // Held to the limits set by GetHitRect, the tracker stops there while the pointer may move on.
    if (pt.y < m_rectLimit.top)
        pt.y = m_rectLimit.top;
    else if (pt.y > m_rectLimit.bottom)
        pt.y = m_rectLimit.bottom;
    if (pt.x < m_rectLimit.left)
        pt.x = m_rectLimit.left;
    else if (pt.x > m_rectLimit.right)
        pt.x = m_rectLimit.right;

    if (IsRowCode(m_htTrack) || IsCrossCode(m_htTrack))
    {
        if (pt.y != m_rectTracker.top)
        {
            OnInvertTracker(m_rectTracker);
            m_rectTracker.OffsetRect(0, pt.y - m_rectTracker.top);
            OnInvertTracker(m_rectTracker);
        }
    }
    // A plain column bar is tracked by m_rectTracker. For a crossing that rectangle is the row
    // bar, already moved above, so the column part uses m_rectTracker2.
    if (IsColumnCode(m_htTrack))
    {
        if (pt.x != m_rectTracker.left)
        {
            OnInvertTracker(m_rectTracker);
            m_rectTracker.OffsetRect(pt.x - m_rectTracker.left, 0);
            OnInvertTracker(m_rectTracker);
        }
    }
    else if (IsCrossCode(m_htTrack))
    {
        if (pt.x != m_rectTracker2.left)
        {
            OnInvertTracker(m_rectTracker2);
            m_rectTracker2.OffsetRect(pt.x - m_rectTracker2.left, 0);
            OnInvertTracker(m_rectTracker2);
        }
    }
}

void CExSplitterWnd::OnLButtonUp(UINT, CPoint point)
{
    m_ptButtonUp = point;
    StopTracking(TRUE);
}

// Returning TRUE stops the default handling, which would replace the split cursor with the window
// class's own.
BOOL CExSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The cursor was set on the last mouse move.
    if (pWnd == this && !m_bTracking)
        return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CExSplitterWnd::SetSplitCursor(int ht)
{
    UINT nID = 0;
    LPCSTR lpszSystem = IDC_ARROW;
    if (IsRowCode(ht))
    {
        nID = AFX_IDC_VSPLITBAR;
        lpszSystem = IDC_SIZENS;
    }
    else if (IsColumnCode(ht))
    {
        nID = AFX_IDC_HSPLITBAR;
        lpszSystem = IDC_SIZEWE;
    }
    else if (IsCrossCode(ht))
    {
        nID = AFX_IDC_SMALLARROWS;
        lpszSystem = IDC_SIZEALL;
    }
    // The arrow is a shared system cursor, so it needs neither the lock nor the cache.
    if (nID == 0)
    {
        ::SetCursor(::LoadCursorA(NULL, IDC_ARROW));
        return;
    }

    SplitCursorCache& cache = GetCursorCache();
    CSingleLock lock(&cache.lock, TRUE);
    if (cache.nID != nID)
    {
        // Unshared, so that it can be destroyed when another one takes its place.
        HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCEA(nID), RT_GROUP_CURSOR);
        HCURSOR hNew = (HCURSOR)::LoadImageW(hInst, MAKEINTRESOURCEW(nID), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
        // A failed load falls back to the system cursor and leaves the cache as it was, so the
        // next call for this cursor tries again.
        if (hNew == NULL)
        {
            ::SetCursor(::LoadCursorA(NULL, lpszSystem));
            return;
        }
        // The old one may be the current cursor: replace it before it goes.
        ::SetCursor(hNew);
        if (cache.hCursor != NULL)
            ::DestroyCursor(cache.hCursor);
        cache.hCursor = hNew;
        cache.nID = nID;
    }
    ::SetCursor(cache.hCursor);
}

// ---- Drawing ----------------------------------------------------------------------------------

void CExSplitterWnd::OnDrawSplitter(CDC* pDC, int nKind, const CRect& rect)
{
    if (pDC == NULL)
    {
        InvalidateRect(&rect, TRUE);
        return;
    }
    // Two pixels are taken off both ends: a vertical bar is shortened in height, a flat one of
    // height 4 or less in width.
    CRect r = rect;
    if (r.Height() > 4)
    {
        r.top += 2;
        r.bottom -= 2;
    }
    else if (r.Width() > 4)
    {
        r.left += 2;
        r.right -= 2;
    }
    CBrush* pGray = CBrush::FromHandle((HBRUSH)::GetStockObject(LTGRAY_BRUSH));
    if (nKind == splitIntersection)
    {
        pDC->FillRect(&r, pGray);
        return;
    }
    const COLORREF crBlack = RGB(0, 0, 0);
    const COLORREF crWhite = RGB(255, 255, 255);
    // Black at the top and left with white at the bottom and right makes the bar look sunken.
    pDC->FillSolidRect(r.left, r.top, r.Width(), 1, crBlack);
    pDC->FillSolidRect(r.left, r.top, 1, r.Height(), crBlack);
    pDC->FillSolidRect(r.right - 1, r.top, 1, r.Height(), crWhite);
    pDC->FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, crWhite);
    CRect rectInner = r;
    rectInner.DeflateRect(1, 1);
    if (rectInner.Width() > 0 && rectInner.Height() > 0)
        pDC->FillRect(&rectInner, pGray);
}

void CExSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside)
{
    if (m_hWnd == NULL || m_pPaneIds == NULL)
        return;
    const BOOL bDynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
    CRect rect;
    GetClientRect(&rect);
    // Where a row edge can be dragged, the bars stop 2 pixels short of the client border, leaving
    // room for the black and white lines of DrawSplitWindow.
    if (bDynamic && !m_bHasVScroll && m_nRows < m_nMaxRows)
    {
        rect.top += 2;
        rect.bottom -= 2;
    }
    int x = 0;
    for (int i = 0; i < m_nCols - 1; i++)
    {
        // x is the left side of column i: with a width of 100 and a bar of 4, the bar runs from
        // 101 up to 105 and the next column starts at 106.
        rect.left = x + m_pColInfo[i].nCurSize + 1;
        rect.right = rect.left + m_cxSplitter;
        if (rect.right > cxInside)
            break;
        OnDrawSplitter(pDC, splitBar, rect);
        x = rect.right + 1;
    }

    GetClientRect(&rect);
    if (bDynamic && !m_bHasHScroll && m_nCols < m_nMaxCols)
    {
        rect.left += 2;
        rect.right -= 2;
    }
    int y = 0;
    for (int j = 0; j < m_nRows - 1; j++)
    {
        rect.top = y + m_pRowInfo[j].nCurSize + 1;
        rect.bottom = rect.top + m_cySplitter;
        if (rect.bottom > cyInside)
            break;
        OnDrawSplitter(pDC, splitBar, rect);
        y = rect.bottom + 1;
    }
}

void CExSplitterWnd::DrawSplitWindow(CDC* pDC)
{
    if (m_hWnd == NULL || m_pPaneIds == NULL || pDC == NULL)
        return;
    CRect rectClient;
    GetClientRect(&rectClient);
    CRect rectInside;
    GetInsideRect(rectInside);

    // The boxes stand at the ends of the shared scroll bars; HitTest reports the same places as
    // the top and left edges.
    if (m_bHasVScroll && m_nRows < m_nMaxRows)
        OnDrawSplitter(pDC, splitBox, CRect(rectInside.right + 1, 0, rectClient.right, m_cySplitter));
    if (m_bHasHScroll && m_nCols < m_nMaxCols)
        OnDrawSplitter(pDC, splitBox, CRect(0, rectInside.bottom + 1, m_cxSplitter, rectClient.bottom));

    // The edge strips.
    CGdiObject* pOldPen = pDC->SelectStockObject(BLACK_PEN);
    if (m_nCols < m_nMaxCols)
    {
        pDC->MoveTo(0, 0);
        pDC->LineTo(0, rectClient.bottom);
        pDC->MoveTo(rectClient.right - 1, 0);
        pDC->LineTo(rectClient.right - 1, rectClient.bottom);
    }
    if (m_nRows < m_nMaxRows)
    {
        pDC->MoveTo(0, 0);
        pDC->LineTo(rectClient.right, 0);
        pDC->MoveTo(0, rectClient.bottom - 1);
        pDC->LineTo(rectClient.right, rectClient.bottom - 1);
    }
    pDC->SelectStockObject(WHITE_PEN);
    if (m_nCols < m_nMaxCols)
    {
        pDC->MoveTo(1, 0);
        pDC->LineTo(1, rectClient.bottom);
        pDC->MoveTo(rectClient.right - 2, 0);
        pDC->LineTo(rectClient.right - 2, rectClient.bottom);
    }
    if (m_nRows < m_nMaxRows)
    {
        pDC->MoveTo(0, 1);
        pDC->LineTo(rectClient.right, 1);
        pDC->MoveTo(0, rectClient.bottom - 2);
        pDC->LineTo(rectClient.right, rectClient.bottom - 2);
    }
    if (pOldPen != NULL)
        pDC->SelectObject(pOldPen);

    DrawAllSplitBars(pDC, rectInside.right, rectInside.bottom);

    // The crossings of the bars, inside the inside rectangle only.
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rectInside);
    for (int j = 0; j < m_nRows - 1; j++)
    {
        // RowBarStart counts the bar's border, so the visible bar begins one pixel later, as it
        // does in DrawAllSplitBars.
        int y = RowBarStart(j) + 1;
        for (int i = 0; i < m_nCols - 1; i++)
        {
            int x = ColumnBarStart(i) + 1;
            OnDrawSplitter(pDC, splitIntersection, CRect(x, y, x + m_cxSplitter, y + m_cySplitter));
        }
    }
    pDC->RestoreDC(nSaved);
}

void CExSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    DrawSplitWindow(&dc);
    // Shown whatever the parent did with it (no move, no size, no order change).
    SetWindowPos(NULL, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Drawn last, as the highlight lies on pixels the bars have just covered.
    CView* pActive = GetFrameActiveView();
    if (pActive != NULL && ::GetParent(pActive->m_hWnd) == m_hWnd)
        DrawActiveFrame(pActive, TRUE);
}

LRESULT CExSplitterWnd::OnPrintClient(WPARAM wParam, LPARAM)
{
    HDC hDC = reinterpret_cast<HDC>(wParam);
    if (hDC == NULL)
        return 0;
    // Wraps the sender's DC so that the drawing methods can use it. Detach has to come before dc
    // is destroyed, as its destructor would delete a DC that is not its own.
    CDC dc;
    dc.Attach(hDC);
    CRect rectClient;
    GetClientRect(&rectClient);
    dc.FillRect(&rectClient, CBrush::FromHandle((HBRUSH)::GetStockObject(LTGRAY_BRUSH)));
    DrawSplitWindow(&dc);
    dc.Detach();
    return 0;
}

// Outlines a pane that is a direct child of this window and ignores other windows. There is no
// separate way to remove the outline: drawing it in the inactive grey covers the blue one.
void CExSplitterWnd::DrawActiveFrame(CWnd* pPane, BOOL bActive)
{
    HWND hPane = pPane->GetSafeHwnd();
    if (hPane == NULL || m_hWnd == NULL || ::GetParent(hPane) != m_hWnd)
        return;
    CRect rect;
    ::GetWindowRect(hPane, &rect);
    ScreenToClient(&rect);
    HDC hDC = ::GetDC(m_hWnd);
    if (hDC == NULL)
        return;
    HPEN hPen = ::CreatePen(PS_SOLID, 1, bActive ? kActiveFrameColor : kInactiveFrameColor);
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    HGDIOBJ hOldBrush = ::SelectObject(hDC, ::GetStockObject(NULL_BRUSH));
    // The two outlines lie one and two pixels outside the pane, on this window's own area; the
    // null brush keeps Rectangle from filling the pane's place.
    for (int n = 1; n <= 2; n++)
        ::Rectangle(hDC, rect.left - n, rect.top - n, rect.right + n, rect.bottom + n);
    ::SelectObject(hDC, hOldBrush);
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
    ::ReleaseDC(m_hWnd, hDC);
}

// ---- Activation -------------------------------------------------------------------------------

BOOL CExSplitterWnd::CanActivateNext()
{
    return GetFrameActiveView() != NULL && (m_nRows > 1 || m_nCols > 1);
}

// Walks row by row and wraps at both ends: in a 2 by 2 window, forward from row 0, column 1 leads
// to row 1, column 0, and backward from row 0, column 0 to row 1, column 1.
void CExSplitterWnd::ActivateNext(BOOL bForward)
{
    int row;
    int col;
    if (!IsChildPane(GetFrameActiveView(), &row, &col))
        return;
    if (bForward)
    {
        if (++col >= m_nCols)
        {
            col = 0;
            if (++row >= m_nRows)
                row = 0;
        }
    }
    else
    {
        if (--col < 0)
        {
            col = m_nCols - 1;
            if (--row < 0)
                row = m_nRows - 1;
        }
    }
    SetActivePane(row, col);
}

void CExSplitterWnd::SetActivePane(int row, int col)
{
    CWnd* pPane = GetPane(row, col);
    // This class test is what allows the static_cast below; a pane that is no view cannot be made
    // active.
    if (pPane == NULL || !pPane->IsKindOf(RUNTIME_CLASS(CView)))
        return;
    if (CFrameWnd* pFrame = GetFrame())
        pFrame->SetActiveView(static_cast<CView*>(pPane));
}

BOOL CExSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    return IsChildPane(GetFrameActiveView(), pRow, pCol);
}

BOOL CExSplitterWnd::IsActivePaneFirst()
{
    int row;
    int col;
    // row and col hold values only when GetActivePane succeeds, and && keeps them from being read
    // otherwise.
    return GetActivePane(&row, &col) && row == 0 && col == 0;
}

BOOL CExSplitterWnd::IsActivePaneLast()
{
    int row;
    int col;
    return GetActivePane(&row, &col) && row == m_nRows - 1 && col == m_nCols - 1;
}

// ---- Shared scroll bars -----------------------------------------------------------------------

void CExSplitterWnd::ForwardScroll(UINT message, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    HWND hBar = pScrollBar->GetSafeHwnd();
    int nIndex = -1;
    // A bar that is not a child of this window, or whose id yields no index, leaves nIndex
    // negative and gets the default handling.
    if (hBar != NULL && ::GetParent(hBar) == m_hWnd)
        nIndex = ScrollIndexFromId(message == WM_HSCROLL ? 0 : 1, ::GetDlgCtrlID(hBar) & 0xFFFF);
    if (nIndex < 0)
    {
        Default();
        return;
    }
    // A pane may move the shared bar while it handles the message; without the reset in the loop
    // the next one would scroll from the moved position. The bar ends where the last pane leaves
    // it.
    const int nOldPos = ::GetScrollPos(hBar, SB_CTL);
    const WPARAM wParam = MAKEWPARAM(nSBCode, nPos);
    // A horizontal bar serves one column, so its message goes to that column's pane in each row; a
    // vertical bar serves one row in the same way.
    const int nCount = message == WM_HSCROLL ? m_nRows : m_nCols;
    for (int k = 0; k < nCount; k++)
    {
        // Every pane starts from the same position.
        if (k > 0)
            ::SetScrollPos(hBar, SB_CTL, nOldPos, FALSE);
        CWnd* pPane = message == WM_HSCROLL ? GetPane(k, nIndex) : GetPane(nIndex, k);
        if (pPane != NULL)
            pPane->SendMessage(message, wParam, reinterpret_cast<LPARAM>(hBar));
    }
}

void CExSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ForwardScroll(WM_HSCROLL, nSBCode, nPos, pScrollBar);
}

void CExSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ForwardScroll(WM_VSCROLL, nSBCode, nPos, pScrollBar);
}

BOOL CExSplitterWnd::DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll)
{
    int row;
    int col;
    if (!IsChildPane(pViewFrom, &row, &col))
        return FALSE;
    CScrollView* pFrom = DYNAMIC_DOWNCAST(CScrollView, pViewFrom);
    BOOL bResult = pFrom != NULL && pFrom->OnScroll(nScrollCode, 0, bDoScroll);
    // With bDoScroll FALSE only the source view is asked, and a pane that is no scroll view
    // answers FALSE.
    if (!bDoScroll)
        return bResult;
    if (LOBYTE(nScrollCode) != 0xFF)
    {
        for (int c = 0; c < m_nCols; c++)
        {
            CScrollView* pView = c != col ? DYNAMIC_DOWNCAST(CScrollView, GetPane(row, c)) : NULL;
            if (pView != NULL && pView->OnScroll(MAKEWORD(LOBYTE(nScrollCode), 0xFF), 0, bDoScroll))
                bResult = TRUE;
        }
    }
    if (HIBYTE(nScrollCode) != 0xFF)
    {
        for (int r = 0; r < m_nRows; r++)
        {
            CScrollView* pView = r != row ? DYNAMIC_DOWNCAST(CScrollView, GetPane(r, col)) : NULL;
            if (pView != NULL && pView->OnScroll(MAKEWORD(0xFF, HIBYTE(nScrollCode)), 0, bDoScroll))
                bResult = TRUE;
        }
    }
    return bResult;
}

BOOL CExSplitterWnd::DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll)
{
    int row;
    int col;
    if (!IsChildPane(pViewFrom, &row, &col))
        return FALSE;
    CScrollView* pFrom = DYNAMIC_DOWNCAST(CScrollView, pViewFrom);
    BOOL bResult = pFrom != NULL && pFrom->OnScrollBy(sizeScroll, bDoScroll);
    if (!bDoScroll)
        return bResult;
    if (sizeScroll.cx != 0)
    {
        for (int c = 0; c < m_nCols; c++)
        {
            CScrollView* pView = c != col ? DYNAMIC_DOWNCAST(CScrollView, GetPane(row, c)) : NULL;
            if (pView != NULL && pView->OnScrollBy(CSize(sizeScroll.cx, 0), bDoScroll))
                bResult = TRUE;
        }
    }
    if (sizeScroll.cy != 0)
    {
        for (int r = 0; r < m_nRows; r++)
        {
            CScrollView* pView = r != row ? DYNAMIC_DOWNCAST(CScrollView, GetPane(r, col)) : NULL;
            if (pView != NULL && pView->OnScrollBy(CSize(0, sizeScroll.cy), bDoScroll))
                bResult = TRUE;
        }
    }
    return bResult;
}
