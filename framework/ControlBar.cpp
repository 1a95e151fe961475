/*
 * Lays out control bars around the remaining area of a parent window. AfxRepositionBars passes one
 * AFX_SIZEPARENTPARAMS from bar to bar with WM_SIZEPARENT; in OnSizeParent each visible, aligned
 * bar cuts its strip off layout.rect and queues its own move. The order of the messages therefore
 * decides which bar lies outermost, and what is left goes to the left-over window. Moves are
 * collected in hDWP and applied together at the end; a query runs the same path without a batch,
 * so nothing moves. CControlBar supplies default sizes, borders and idle updates for derived bars.
 */
#include "ControlBar.h"
#include "Dc.h"
#include "FrameWnd.h"
#include "MessageMap.h"
#include <algorithm>
#include <vector>

// ---- Layout -------------------------------------------------------------------------------

void AFXAPI AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    if (hWnd == NULL || lpRect == NULL)
        return;
    // A layout without a batch means a query, or an earlier DeferWindowPos that failed; in both
    // cases the window stays where it is.
    if (lpLayout != NULL && lpLayout->hDWP == NULL)
        return;
    HWND hWndParent = ::GetParent(hWnd);
    RECT rectOld;
    ::GetWindowRect(hWnd, &rectOld);
    // lpRect is in the parent's client coordinates, so the old screen rectangle is converted
    // before the comparison.
    if (hWndParent != NULL)
        ::MapWindowPoints(NULL, hWndParent, reinterpret_cast<LPPOINT>(&rectOld), 2);
    if (::EqualRect(&rectOld, lpRect))
        return;
    int cx = lpRect->right - lpRect->left;
    int cy = lpRect->bottom - lpRect->top;
    if (lpLayout != NULL)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, NULL, lpRect->left, lpRect->top, cx, cy,
                                          SWP_NOACTIVATE | SWP_NOZORDER);
    else
        ::SetWindowPos(hWnd, NULL, lpRect->left, lpRect->top, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

void AFXAPI AfxRepositionBars(CWnd* pParent, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags,
                              LPRECT lpRectParam, LPCRECT lpRectClient, BOOL bStretch)
{
    HWND hWndParent = pParent->GetSafeHwnd();
    if (hWndParent == NULL)
        return;
    // Zeroed so that sizeTotal starts at 0 before the bars add to it.
    AFX_SIZEPARENTPARAMS layout = {};
    layout.bStretch = bStretch;
    if (lpRectClient != NULL)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(hWndParent, &layout.rect);
    // 8 is only a starting size; the batch grows as windows are added.
    layout.hDWP = nFlags != reposQuery ? ::BeginDeferWindowPos(8) : NULL;

    // The first ones take the outer places: bars never docked in z-order,
    // then the docked ones edge by edge in docking order.
    HWND hWndLeftOver = NULL;
    struct DockedBar
    {
        HWND hWnd;
        int nEdge;
        UINT nOrder;
    };
    std::vector<DockedBar> docked;
    for (HWND hWndChild = ::GetTopWindow(hWndParent); hWndChild != NULL;
         hWndChild = ::GetWindow(hWndChild, GW_HWNDNEXT))
    {
        // Cut to 16 bits, so an ID such as 0xE800 compares correctly even if it comes back
        // sign-extended.
        UINT nID = (UINT)(WORD)::GetDlgCtrlID(hWndChild);
        if (nIDLeftOver != 0 && nID == nIDLeftOver)
        {
            // Held back until the bars have taken their strips, wherever it stands in the z-order.
            hWndLeftOver = hWndChild;
            continue;
        }
        CWnd* pWnd = CWnd::FromHandlePermanent(hWndChild);
        // A child without a permanent framework object is skipped even if its ID is in range.
        if (nID < nIDFirst || nID > nIDLast || pWnd == NULL)
            continue;
        CControlBar* pBar = pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(pWnd) : NULL;
        // Docked bars are only collected here and get their message after the walk; the others get
        // it at once and so lie further out.
        if (pBar != NULL && pBar->GetDockOrder() != 0)
        {
            DWORD dwAlign = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
            // Top and bottom come first and take the full width; left and right bars then share
            // the height between them.
            int nEdge = (dwAlign & CBRS_ALIGN_TOP)      ? 0
                        : (dwAlign & CBRS_ALIGN_BOTTOM) ? 1
                        : (dwAlign & CBRS_ALIGN_LEFT)   ? 2
                                                        : 3;
            docked.push_back(DockedBar{hWndChild, nEdge, pBar->GetDockOrder()});
        }
        else
            ::SendMessageW(hWndChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    // Bars with the same edge and dock order keep their z-order, so the layout does not change
    // from one call to the next.
    std::stable_sort(docked.begin(), docked.end(),
                     [](const DockedBar& a, const DockedBar& b)
                     { return a.nEdge != b.nEdge ? a.nEdge < b.nEdge : a.nOrder < b.nOrder; });
    for (const DockedBar& bar : docked)
        ::SendMessageW(bar.hWnd, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));

    if (nFlags == reposQuery)
    {
        // The caller gets the area the bars would leave, not the bars' own total size.
        if (lpRectParam != NULL)
            *lpRectParam = layout.rect;
        return;
    }

    if (hWndLeftOver != NULL)
    {
        // Here lpRectParam holds four margins, not a rectangle. Margins of 2 turn 0,30,800,580
        // into 2,32,798,578.
        if (nFlags == reposExtra && lpRectParam != NULL)
        {
            layout.rect.left += lpRectParam->left;
            layout.rect.top += lpRectParam->top;
            layout.rect.right -= lpRectParam->right;
            layout.rect.bottom -= lpRectParam->bottom;
        }
        // Never a negative size, however little room the bars left.
        if (layout.rect.right < layout.rect.left)
            layout.rect.right = layout.rect.left;
        if (layout.rect.bottom < layout.rect.top)
            layout.rect.bottom = layout.rect.top;
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }

    // The handle is NULL after a failed DeferWindowPos, and such a batch must not be ended.
    if (layout.hDWP != NULL)
        ::EndDeferWindowPos(layout.hDWP);
}

// ---- CControlBar --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_bAutoDelete(FALSE), m_dwStyle(0), m_dwDockStyle(0), m_cxLeftBorder(6), m_cxRightBorder(6), m_cyTopBorder(2),
      m_cyBottomBorder(2), m_nDockOrder(0)
{
}

CControlBar::~CControlBar() {}

// With m_bAutoDelete set the bar must have been made with new, and nothing may touch it after this
// call.
void CControlBar::PostNcDestroy()
{
    if (m_bAutoDelete)
        delete this;
}

int CControlBar::GetCount() const
{
    return 0;
}

// Replaces the whole style; bits outside CBRS_ALL are dropped.
void CControlBar::SetBarStyle(DWORD dwStyle)
{
    m_dwStyle = dwStyle & CBRS_ALL;
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

// The rectangle's fields are four border widths, not coordinates; GetBorders returns them the same
// way.
void CControlBar::SetBorders(LPCRECT lpRect)
{
    if (lpRect != NULL)
        SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

CRect CControlBar::GetBorders() const
{
    return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return GetParentFrame();
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

BOOL CControlBar::IsVisible() const
{
    return m_hWnd != NULL && (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// 32767 stands for "as long as possible": OnSizeParent cuts it to the room left, for example to
// 800 in an area 800 wide. The other direction is 0, so a bar with content must override this to
// get a thickness.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size;
    size.cx = (bStretch && bHorz) ? 32767 : 0;
    size.cy = (bStretch && !bHorz) ? 32767 : 0;
    return size;
}

// The requested length is ignored; only the stretch and direction bits of dwMode matter.
CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

// With the default borders a horizontal 0,0,100,30 becomes 6,2,94,28, and a vertical 0,0,30,100
// becomes 2,6,28,94.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    if (bHorz)
    {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    }
    else
    {
        // Borders turn with the bar.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    AFX_SIZEPARENTPARAMS* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A hidden or unaligned bar takes no room, so the next bar moves into its place.
    if (lpLayout == NULL || !IsVisible() || (m_dwStyle & CBRS_ALIGN_ANY) == 0)
        return 0;

    CRect rect(lpLayout->rect);
    CSize sizeAvail = rect.Size();
    // A negative size would make the subtraction below enlarge the remaining area instead of
    // shrinking it.
    if (sizeAvail.cx < 0)
        sizeAvail.cx = 0;
    if (sizeAvail.cy < 0)
        sizeAvail.cy = 0;

    BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    DWORD dwMode = (lpLayout->bStretch ? LM_STRETCH : 0) | (bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK);
    CSize size = CalcDynamicLayout(-1, dwMode);
    size.cx = std::min(size.cx, sizeAvail.cx);
    size.cy = std::min(size.cy, sizeAvail.cy);

    // With 0,0,800,600 left, a top bar 30 high gets 0,0,800,30 and leaves 0,30,800,600. A bottom
    // bar 20 high then gets 0,580,800,600 and leaves 0,30,800,580.
    if (bHorz)
    {
        // Thicknesses add up across the bars, while along their length only the longest counts.
        lpLayout->sizeTotal.cy += size.cy;
        lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
        if (m_dwStyle & CBRS_ALIGN_TOP)
            lpLayout->rect.top += size.cy;
        else
        {
            rect.top = rect.bottom - size.cy;
            lpLayout->rect.bottom -= size.cy;
        }
    }
    else
    {
        lpLayout->sizeTotal.cx += size.cx;
        lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
        if (m_dwStyle & CBRS_ALIGN_LEFT)
            lpLayout->rect.left += size.cx;
        else
        {
            rect.left = rect.right - size.cx;
            lpLayout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    // In a query the sizes above are still counted, but the bar is not moved.
    if (lpLayout->hDWP != NULL)
        AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    return 0;
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    ::FillRect(pDC->GetSafeHdc(), &rect, ::GetSysColorBrush(COLOR_BTNFACE));
    // TRUE tells the system that the background is done, so it does not erase again.
    return TRUE;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Hidden bars skip the update, so their items may be out of date until the first idle pass
    // after they are shown.
    if (!IsVisible())
        return 0;
    // The frame the commands go to: the owner when it is a frame, else the parent frame.
    CFrameWnd* pTarget = NULL;
    // A child window has no owner, so a bar inside a frame takes the parent frame below.
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    CWnd* pOwner = CWnd::FromHandlePermanent(hWndOwner);
    if (pOwner != NULL && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        pTarget = static_cast<CFrameWnd*>(pOwner);
    else
        pTarget = GetParentFrame();
    if (pTarget != NULL)
        OnUpdateCmdUI(pTarget, (BOOL)wParam);
    return 0;
}
