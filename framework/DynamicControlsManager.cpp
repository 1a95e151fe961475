/*
 * Moves and sizes the controls of a window as its client area changes. Each control has one rule
 * with its rectangle and the client size at the time it was added, plus four fractions saying how
 * much of the growth each edge follows. The adding methods all end in AddRule, and
 * ReorganizeControls works out the new places from the rules. DoInitWindow has to run first, since
 * rules are ignored while no window is managed. For a top-level window it also adds a sizing frame
 * and a grip, and the size limits are handed out in DoOnGetMinMaxInfo.
 */
#include "DynamicControlsManager.h"
#include "FrameworkIds.h"
#include "Wnd.h"
#include <algorithm>
#include <cmath>

// A zero in m_szMin or m_szMax means no limit in that direction.
cdxCDynamicControlsManager::cdxCDynamicControlsManager()
    : m_hWndManaged(NULL), m_hWndGrip(NULL), m_szMin(0, 0), m_szMax(0, 0)
{
}

cdxCDynamicControlsManager::~cdxCDynamicControlsManager() {}

// Starts afresh: rules of an earlier window are dropped, so controls are added after this call.
// For a window that is not top-level only the handle is kept, with no grip, frame or minimum size.
void cdxCDynamicControlsManager::DoInitWindow(CWnd& wnd, bool bTopLevel)
{
    m_hWndManaged = wnd.GetSafeHwnd();
    m_controls.clear();
    m_hWndGrip = NULL;
    if (m_hWndManaged == NULL)
        return;
    if (!bTopLevel)
        return;
    RECT rectWindow;
    ::GetWindowRect(m_hWndManaged, &rectWindow);
    // With no minimum set yet, the window's first outer size becomes the smallest one.
    if (m_szMin.cx == 0 && m_szMin.cy == 0)
        m_szMin = CSize(rectWindow.right - rectWindow.left, rectWindow.bottom - rectWindow.top);
    // A window made to be resized has a sizing frame.
    DWORD dwStyle = (DWORD)::GetWindowLongW(m_hWndManaged, GWL_STYLE);
    if (!(dwStyle & WS_THICKFRAME))
    {
        // Measured before the style changes, because this is the size to keep. AdjustWindowRectEx
        // turns it into the matching outer size, and SWP_FRAMECHANGED makes Windows apply the new
        // frame.
        RECT rectClient;
        ::GetClientRect(m_hWndManaged, &rectClient);
        ::SetWindowLongW(m_hWndManaged, GWL_STYLE, (LONG)(dwStyle | WS_THICKFRAME));
        // The client area keeps its size.
        ::AdjustWindowRectEx(&rectClient, dwStyle | WS_THICKFRAME, FALSE,
                             (DWORD)::GetWindowLongW(m_hWndManaged, GWL_EXSTYLE));
        ::SetWindowPos(m_hWndManaged, NULL, 0, 0, rectClient.right - rectClient.left,
                       rectClient.bottom - rectClient.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ::GetWindowRect(m_hWndManaged, &rectWindow);
        m_szMin = CSize(rectWindow.right - rectWindow.left, rectWindow.bottom - rectWindow.top);
    }
    RECT rectClient;
    ::GetClientRect(m_hWndManaged, &rectClient);
    // The grip is a square as wide as a vertical scroll bar, set in the bottom right corner.
    int nGrip = ::GetSystemMetrics(SM_CXVSCROLL);
    m_hWndGrip =
        ::CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                          rectClient.right - nGrip, rectClient.bottom - nGrip, nGrip, nGrip, m_hWndManaged,
                          reinterpret_cast<HMENU>((UINT_PTR)AFX_IDW_SIZE_BOX), ::GetModuleHandleW(NULL), NULL);
    // Under the controls: the grip never covers a button.
    if (m_hWndGrip != NULL)
        ::SetWindowPos(m_hWndGrip, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Only forgets the handles: the grip is a child window and is destroyed with its parent. The size
// limits are kept.
void cdxCDynamicControlsManager::DoDestroyWindow()
{
    m_controls.clear();
    m_hWndManaged = NULL;
    m_hWndGrip = NULL;
}

// Turns a mode into the shares of the growth that the near edge (left or top) and the far edge
// (right or bottom) follow. Equal shares move the control, different ones change its size.
void cdxCDynamicControlsManager::ModeFractions(Mode mode, int nStart, int nEnd, int nClient, double* pfNear,
                                               double* pfFar)
{
    switch (mode)
    {
    case mdResize:
        *pfNear = 0.0;
        *pfFar = 1.0;
        break;
    case mdRepos:
        *pfNear = *pfFar = 1.0;
        break;
    // The share is the centre's place in the client area. A control from 40 to 60 in a width of
    // 200 gets 50 / 200 = 0.25, so 100 more pixels move it by 25 and its width stays the same.
    case mdRelative:
        *pfNear = *pfFar = nClient > 0 ? ((nStart + nEnd) / 2.0) / nClient : 0.0;
        break;
    case mdNone:
    default:
        *pfNear = *pfFar = 0.0;
        break;
    }
}

// Records where the control is now and how large the client area is now; later growth is measured
// from this pair. The control should therefore be in its proper place for the present window size
// when it is added.
void cdxCDynamicControlsManager::AddRule(HWND hWndCtrl, double fLeft, double fRight, double fTop, double fBottom,
                                         bool bReposNow)
{
    if (m_hWndManaged == NULL || hWndCtrl == NULL || !::IsWindow(hWndCtrl))
        return;
    ControlRule rule;
    rule.hWnd = hWndCtrl;
    ::GetWindowRect(hWndCtrl, &rule.rect);
    ::MapWindowPoints(NULL, ::GetParent(hWndCtrl), reinterpret_cast<LPPOINT>(&rule.rect), 2);
    RECT rectClient;
    ::GetClientRect(m_hWndManaged, &rectClient);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    rule.sizeClient.cx = rectClient.right;
    rule.sizeClient.cy = rectClient.bottom;
    rule.fLeft = fLeft;
    rule.fRight = fRight;
    rule.fTop = fTop;
    rule.fBottom = fBottom;
    // A second rule for the same control replaces the first.
    m_controls.erase(std::remove_if(m_controls.begin(), m_controls.end(),
                                    [hWndCtrl](const ControlRule& r) { return r.hWnd == hWndCtrl; }),
                     m_controls.end());
    m_controls.push_back(rule);
    if (bReposNow)
        ReorganizeControls(true);
}

// Works out the fractions from the control's present place, in the coordinates of its parent, and
// leaves the rest to AddRule.
void cdxCDynamicControlsManager::AddSzControl(HWND hWndCtrl, Mode modeX, Mode modeY, bool bReposNow)
{
    if (m_hWndManaged == NULL || hWndCtrl == NULL)
        return;
    RECT rect, rectClient;
    ::GetWindowRect(hWndCtrl, &rect);
    ::MapWindowPoints(NULL, ::GetParent(hWndCtrl), reinterpret_cast<LPPOINT>(&rect), 2);
    ::GetClientRect(m_hWndManaged, &rectClient);
    double fLeft, fRight, fTop, fBottom;
    ModeFractions(modeX, rect.left, rect.right, rectClient.right, &fLeft, &fRight);
    ModeFractions(modeY, rect.top, rect.bottom, rectClient.bottom, &fTop, &fBottom);
    AddRule(hWndCtrl, fLeft, fRight, fTop, fBottom, bReposNow);
}

void cdxCDynamicControlsManager::AddSzControl(CWnd& ctrl, Mode modeX, Mode modeY, bool bReposNow)
{
    AddSzControl(ctrl.GetSafeHwnd(), modeX, modeY, bReposNow);
}

void cdxCDynamicControlsManager::AddSzControl(UINT nID, Mode modeX, Mode modeY, bool bReposNow)
{
    // An id without a control gives a NULL handle, which the called overload ignores.
    if (m_hWndManaged != NULL)
        AddSzControl(::GetDlgItem(m_hWndManaged, (int)nID), modeX, modeY, bReposNow);
}

void cdxCDynamicControlsManager::AddSzXControl(CWnd& ctrl, Mode modeX, bool bReposNow)
{
    AddSzControl(ctrl.GetSafeHwnd(), modeX, mdNone, bReposNow);
}

void cdxCDynamicControlsManager::AddSzYControl(CWnd& ctrl, Mode modeY, bool bReposNow)
{
    AddSzControl(ctrl.GetSafeHwnd(), mdNone, modeY, bReposNow);
}

// The percentages say how much of the growth the left, right, top and bottom edges follow; values
// above 100 count as 100. With 50 and 100 across, 80 more pixels move the left edge by 40 and the
// right by 80, so the control gets 40 wider.
void cdxCDynamicControlsManager::AddSzControl(CWnd& ctrl, BYTE dX1pcnt, BYTE dX2pcnt, BYTE dY1pcnt, BYTE dY2pcnt,
                                              bool bReposNow)
{
    auto fraction = [](BYTE n) { return (n > 100 ? 100 : n) / 100.0; };
    AddRule(ctrl.GetSafeHwnd(), fraction(dX1pcnt), fraction(dX2pcnt), fraction(dY1pcnt), fraction(dY2pcnt), bReposNow);
}

void cdxCDynamicControlsManager::AddSzXControl(CWnd& ctrl, BYTE dX1pcnt, BYTE dX2pcnt, bool bReposNow)
{
    AddSzControl(ctrl, dX1pcnt, dX2pcnt, 0, 0, bReposNow);
}

void cdxCDynamicControlsManager::AddSzYControl(CWnd& ctrl, BYTE dY1pcnt, BYTE dY2pcnt, bool bReposNow)
{
    AddSzControl(ctrl, 0, 0, dY1pcnt, dY2pcnt, bReposNow);
}

// The control stays where it is and just stops following the window. AddRule keeps one rule per
// control, so the first match is the only one.
BOOL cdxCDynamicControlsManager::RemSzControl(CWnd& ctrl)
{
    HWND hWndCtrl = ctrl.GetSafeHwnd();
    for (size_t i = 0; i < m_controls.size(); ++i)
    {
        if (m_controls[i].hWnd == hWndCtrl)
        {
            m_controls.erase(m_controls.begin() + (ptrdiff_t)i);
            return TRUE;
        }
    }
    return FALSE;
}

void cdxCDynamicControlsManager::RemoveAllControls()
{
    m_controls.clear();
}

// Computes each place from the recorded rectangle, never from the current one, so rounding does
// not add up over many resizes and returning to the old size restores the old layout.
void cdxCDynamicControlsManager::ReorganizeControls(bool bRedraw)
{
    if (m_hWndManaged == NULL || !::IsWindow(m_hWndManaged))
        return;
    RECT rectClient;
    ::GetClientRect(m_hWndManaged, &rectClient);
    if (m_controls.empty())
    {
        PlaceGrip(rectClient.right, rectClient.bottom, SIZE_RESTORED);
        return;
    }
    HDWP hDwp = ::BeginDeferWindowPos((int)m_controls.size());
    for (const ControlRule& rule : m_controls)
    {
        // A destroyed control is passed over, but its rule stays in the list.
        if (!::IsWindow(rule.hWnd))
            continue;
        int dx = rectClient.right - rule.sizeClient.cx;
        int dy = rectClient.bottom - rule.sizeClient.cy;
        // For example, a control from 10 to 110 recorded at a client width of 300 has dx = 61 at
        // 361. With fractions 0.5 and 1 its left edge becomes 10 + 31 = 41 and its right 110 + 61
        // = 171, a width of 130.
        int nLeft = rule.rect.left + (int)std::lround(rule.fLeft * dx);
        int nRight = rule.rect.right + (int)std::lround(rule.fRight * dx);
        int nTop = rule.rect.top + (int)std::lround(rule.fTop * dy);
        int nBottom = rule.rect.bottom + (int)std::lround(rule.fBottom * dy);
        // When the window shrinks far enough the edges would cross; the size then stops at 0
        // instead of turning negative.
        int nWidth = std::max(0, nRight - nLeft);
        int nHeight = std::max(0, nBottom - nTop);
        UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | (bRedraw ? 0 : SWP_NOREDRAW);
        // DeferWindowPos may return a different handle, so its result has to be used for the next
        // control. Without a handle the controls are moved one by one.
        if (hDwp != NULL)
            hDwp = ::DeferWindowPos(hDwp, rule.hWnd, NULL, nLeft, nTop, nWidth, nHeight, nFlags);
        else
            ::SetWindowPos(rule.hWnd, NULL, nLeft, nTop, nWidth, nHeight, nFlags);
    }
    // The collected moves are carried out together here, which avoids showing half-finished
    // layouts.
    if (hDwp != NULL)
        ::EndDeferWindowPos(hDwp);
    PlaceGrip(rectClient.right, rectClient.bottom, ::IsZoomed(m_hWndManaged) ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

// Keeps the grip in the corner and hides it while the window is maximized, when there is no corner
// to drag.
void cdxCDynamicControlsManager::PlaceGrip(int cx, int cy, UINT nType)
{
    if (m_hWndGrip == NULL || !::IsWindow(m_hWndGrip))
        return;
    int nGrip = ::GetSystemMetrics(SM_CXVSCROLL);
    ::SetWindowPos(m_hWndGrip, NULL, cx - nGrip, cy - nGrip, nGrip, nGrip, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(m_hWndGrip, nType == SIZE_MAXIMIZED ? SW_HIDE : SW_SHOWNA);
}

void cdxCDynamicControlsManager::DoOnSize(UINT nType, int cx, int cy)
{
    // A minimized window has no useful client area; laying out for it would squeeze the controls
    // for nothing.
    if (m_hWndManaged == NULL || nType == SIZE_MINIMIZED)
        return;
    ReorganizeControls(true);
    PlaceGrip(cx, cy, nType);
}

// The limits are outer window sizes. They are stored in any case, but the window is resized at
// once only if asked, and not while it is maximized or minimized.
void cdxCDynamicControlsManager::SetMinMaxSize(const CSize& szMin, const CSize& szMax, bool bResizeIfNecessary)
{
    m_szMin = szMin;
    m_szMax = szMax;
    if (!bResizeIfNecessary || m_hWndManaged == NULL || ::IsZoomed(m_hWndManaged) || ::IsIconic(m_hWndManaged))
        return;
    RECT rect;
    ::GetWindowRect(m_hWndManaged, &rect);
    int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    int cxNew = std::max<int>(cx, m_szMin.cx), cyNew = std::max<int>(cy, m_szMin.cy);
    // The maximum is applied after the minimum and wins if they conflict: a width of 200 with
    // minimum 300 and maximum 250 becomes 250.
    if (m_szMax.cx > 0)
        cxNew = std::min<int>(cxNew, m_szMax.cx);
    if (m_szMax.cy > 0)
        cyNew = std::min<int>(cyNew, m_szMax.cy);
    if (cxNew != cx || cyNew != cy)
        ::SetWindowPos(m_hWndManaged, NULL, 0, 0, cxNew, cyNew, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fills in only the limits that are set and leaves the system's values for the rest. These bound
// sizing by the user; the maximized size, ptMaxSize, is not changed.
void cdxCDynamicControlsManager::DoOnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    if (lpMMI == NULL)
        return;
    if (m_szMin.cx > 0)
        lpMMI->ptMinTrackSize.x = m_szMin.cx;
    if (m_szMin.cy > 0)
        lpMMI->ptMinTrackSize.y = m_szMin.cy;
    if (m_szMax.cx > 0)
        lpMMI->ptMaxTrackSize.x = m_szMax.cx;
    if (m_szMax.cy > 0)
        lpMMI->ptMaxTrackSize.y = m_szMax.cy;
}
