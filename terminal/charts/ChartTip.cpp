// CChartTip: the charts' tip window: its class, placement inside the owner
// pane, and the passing on of the input that ends it.
#include "ChartTip.h"

#include "Exception.h"
#include "GraphPane.h"
#include "WinApp.h"

namespace
{
const wchar_t kTipClassName[] = L"ZGfxListTip";

// The lines of a tip text: each ends after its "\n" (kept), an empty rest is no line.
int SplitLines(const char* pszText, const char* apLines[], int anLengths[], int nMax)
{
    // The entries point into pszText without copying, so the text must outlive them. "a\nbc" gives
    // two lines of lengths 2 and 2.
    int nLines = 0;
    const char* p = pszText;
    while (*p != '\0' && nLines < nMax)
    {
        const char* pEnd = p;
        while (*pEnd != '\0' && *pEnd != '\n')
            pEnd++;
        if (*pEnd == '\n')
            pEnd++;
        apLines[nLines] = p;
        anLengths[nLines] = (int)(pEnd - p);
        nLines++;
        p = pEnd;
    }
    return nLines;
}

LPARAM PointParam(POINT pt)
{
    // Screen coordinates can be negative on a monitor left of or above the primary one; the 16-bit
    // casts keep the sign for the receiver.
    return MAKELPARAM((short)pt.x, (short)pt.y);
}
} // namespace

BEGIN_MESSAGE_MAP(CChartTip, CWnd)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CChartTip::CChartTip(int nYOffset) : m_pParentWnd(NULL), m_rectTitle(0, 0, 0, 0), m_nYOffset(nYOffset)
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSW wc;
    // Looked up first because registering an existing class name fails, and every tip constructed
    // after the first finds it there.
    if (!::GetClassInfoW(hInst, kTipClassName, &wc))
    {
        memset(&wc, 0, sizeof(wc));
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = hInst;
        wc.hIcon = NULL;
        wc.hCursor = ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(COLOR_INFOBK + 1);
        wc.lpszMenuName = NULL;
        wc.lpszClassName = kTipClassName;
        if (!::RegisterClassW(&wc))
            AfxThrowResourceException();
    }
}

CChartTip::~CChartTip()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CChartTip::Create(CWnd* pParentWnd)
{
    // Only remembered, not passed to CreateEx: font, placement and forwarded input all depend on
    // this pointer. The window starts with no size; ShowTip gives it one.
    m_pParentWnd = pParentWnd;
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ZGfxListTip", "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, NULL,
                    NULL);
}

void CChartTip::ShowTip(int x, int y, LPCTSTR lpszText, int nOffsetX)
{
    if (m_hWnd == NULL || !::IsWindow(m_hWnd) || lpszText == NULL || lpszText[0] == '\0' || IsWindowVisible() ||
        ::GetFocus() == NULL || m_pParentWnd == NULL || !::IsWindow(m_pParentWnd->GetSafeHwnd()))
        return;

    CClientDC dc(this);
    CFont* pFont = NULL;
    // The runtime class check is what makes the cast valid. A parent that is no pane, or a pane
    // without a tip font, falls back to the parent's window font, and with none the DC keeps its
    // default.
    CGraphPane* pPane = m_pParentWnd->IsKindOf(RUNTIME_CLASS(CGraphPane)) ? (CGraphPane*)m_pParentWnd : NULL;
    if (pPane != NULL && pPane->m_fontTip.GetSafeHandle() != NULL)
        pFont = &pPane->m_fontTip;
    else
        pFont = m_pParentWnd->GetFont();
    CFont* pOldFont = pFont != NULL ? dc.SelectObject(pFont) : NULL;

    const char* apLines[MAX_LINES];
    int anLengths[MAX_LINES];
    int nLines = SplitLines(lpszText, apLines, anLengths, MAX_LINES);
    // W is the widest line and H the height measured with it. The i == 0 branch sets H even when
    // the first line has no width.
    int W = 0, H = 0;
    for (int i = 0; i < nLines; i++)
    {
        CSize size = dc.GetTextExtent(apLines[i], anLengths[i]);
        if (size.cx > W)
        {
            W = size.cx;
            H = size.cy;
        }
        else if (i == 0)
            H = size.cy;
    }

    CRect P;
    // Moved to screen coordinates, the same system as x and y, so that the comparisons below are
    // valid.
    m_pParentWnd->GetClientRect(&P);
    m_pParentWnd->ClientToScreen(&P);
    // The anchor is a 2 by 2 square at the mouse point, turned to the other side where it would
    // cross the pane's edge. With P.right 500 and x 499, the right side would be 501, so it
    // becomes 497 to 500.
    CRect A(x, y, x + 2, y + 2);
    if (A.right > P.right)
    {
        A.left = x - 2;
        A.right = x + 1;
    }
    if (A.bottom > P.bottom)
    {
        A.top = y - 2;
        A.bottom = y + 1;
    }
    // The anchor as seen from the tip's own client area, with a small margin; OnMouseMove keeps
    // the tip open inside it. For a 2 by 2 anchor and nOffsetX 8 it runs from -9 to -4 across and
    // from -1 to 3 down.
    m_rectTitle.SetRect(-1 - nOffsetX, -1, A.Width() - nOffsetX + 2, A.Height() + 1);

    int nHeight = H * nLines + 1;
    int nWidth = W + 3;
    CRect T(A.left + nOffsetX, A.top, A.left + nOffsetX + nWidth, A.top + nHeight);
    // Below the pane's bottom, the tip grows upwards from the anchor instead, then slides down if
    // that passes the top. With the pane's bottom at 300, an anchor from 290 to 292 and height 49,
    // it moves from 290..339 to 243..292.
    if (T.bottom > P.bottom)
    {
        T.bottom = A.bottom;
        T.top = A.bottom - nHeight;
        if (T.top < P.top)
            T.OffsetRect(0, P.top - T.top);
    }
    // The same turn sideways. A text wider than the pane cannot fit on either side, and the last
    // step then favours its left end.
    if (T.right > P.right)
    {
        T.right = A.right;
        T.left = A.right - nWidth;
        if (T.left < P.left)
            T.OffsetRect(P.left - T.left, 0);
        if (T.right > P.right)
        {
            T.right = T.left;
            T.left = T.right - nWidth;
        }
        // Never beyond the pane's left edge: the start of the text stays in view.
        if (T.left < P.left)
            T.OffsetRect(P.left - T.left, 0);
    }

    // Shown before drawing, since output to a hidden window's DC leaves no pixels. SWP_NOACTIVATE
    // leaves the keyboard focus where it is, which ShowTip and PreTranslateMessage both test.
    SetWindowPos(&wndTop, T.left, T.top, T.Width(), T.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    CRect rectText = T;
    ScreenToClient(&rectText);
    int nOldMode = dc.SetBkMode(TRANSPARENT);
    // The length runs to the end of the last measured line, so lines beyond MAX_LINES are not
    // drawn outside the computed height.
    int nTextLength = nLines > 0 ? (int)(apLines[nLines - 1] + anLengths[nLines - 1] - lpszText) : 0;
    dc.DrawText(lpszText, nTextLength, &rectText, 0);
    dc.SetBkMode(nOldMode);
    if (pOldFont != NULL)
        dc.SelectObject(pOldFont);
}

HWND CChartTip::TargetAt(POINT ptScreen) const
{
    HWND hWnd = ::WindowFromPoint(ptScreen);
    // Without this swap, forwarded input would come straight back to the tip.
    if (hWnd == m_hWnd && m_pParentWnd != NULL)
        hWnd = m_pParentWnd->GetSafeHwnd();
    return hWnd;
}

BOOL CChartTip::PreTranslateMessage(MSG* pMsg)
{
    HWND hWndOwner = m_pParentWnd != NULL ? m_pParentWnd->GetSafeHwnd() : NULL;
    switch (pMsg->message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    {
        POINT pt = {(short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam)};
        ::ClientToScreen(pMsg->hwnd, &pt);
        // Looked up while the tip is still visible, so a click on the tip itself resolves to the
        // owner.
        HWND hWnd = TargetAt(pt);
        ShowWindow(SW_HIDE);
        if (hWnd == NULL)
            return TRUE;
        UINT nMessage = pMsg->message;
        WPARAM wParam = pMsg->wParam;
        // The hit test decides the form of the forwarded click: a client hit goes out with client
        // coordinates, while a hit on a caption or border becomes the non-client message, with the
        // hit code in wParam and screen coordinates.
        LRESULT nHit = ::SendMessageW(hWnd, WM_NCHITTEST, 0, PointParam(pt));
        if (nHit == HTCLIENT)
            ::ScreenToClient(hWnd, &pt);
        else
        {
            nMessage = nMessage == WM_LBUTTONDOWN   ? WM_NCLBUTTONDOWN
                       : nMessage == WM_RBUTTONDOWN ? WM_NCRBUTTONDOWN
                                                    : WM_NCMBUTTONDOWN;
            wParam = (WPARAM)nHit;
        }
        ::PostMessageW(hWnd, nMessage, wParam, PointParam(pt));
        // TRUE ends the message here; the target has its own posted copy.
        return TRUE;
    }
    case WM_NCLBUTTONDOWN:
        if (hWndOwner != NULL)
            ::PostMessageW(hWndOwner, WM_LBUTTONDOWN, 1, pMsg->lParam);
        return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        ShowWindow(SW_HIDE);
        if (hWndOwner != NULL)
            ::PostMessageW(hWndOwner, pMsg->message, pMsg->wParam, pMsg->lParam);
        return TRUE;
    default:
        // With the focus in a window of this thread, other messages take the normal route. Without
        // it, the tip hides and the message goes no further.
        if (::GetFocus() != NULL)
            return CWnd::PreTranslateMessage(pMsg);
        ShowWindow(SW_HIDE);
        return TRUE;
    }
}

void CChartTip::OnMouseMove(UINT nFlags, CPoint point)
{
    // The stored offset shifts the point before the anchor test, and the shifted point is also the
    // one passed on below.
    point.y -= m_nYOffset;
    if (m_rectTitle.PtInRect(point))
        return;
    // Hidden first, so that the lookup finds the window underneath.
    ShowWindow(SW_HIDE);
    ClientToScreen(&point);
    HWND hWnd = TargetAt(point);
    if (hWnd == NULL)
        return;
    LRESULT nHit = ::SendMessageW(hWnd, WM_NCHITTEST, 0, PointParam(point));
    if (nHit == HTCLIENT)
    {
        POINT pt = point;
        ::ScreenToClient(hWnd, &pt);
        ::PostMessageW(hWnd, WM_MOUSEMOVE, nFlags, PointParam(pt));
    }
    else
        ::PostMessageW(hWnd, WM_NCMOUSEMOVE, (WPARAM)nHit, PointParam(point));
}
