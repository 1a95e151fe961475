/*
 * Measures a cell's text and, when it is wider than the cell, lays a popup over the cell that
 * shows it whole. Create has to succeed first, since Show gives up without a window. Show then
 * stores the text, font, colours and cell rectangle that OnPaint and OnMouseMove work from. Mouse
 * moves and button presses on the tip are posted to the parent in its own client coordinates, so
 * it can react as if the tip were not in the way.
 */
#include "TitleTip.h"
#include "Dc.h"
#include "TextConvert.h"

IMPLEMENT_DYNAMIC(CTitleTip, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CTitleTip, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()
// clang-format on

CTitleTip::CTitleTip() : m_pParentWnd(NULL), m_hFont(NULL), m_crText(0), m_crBack(RGB(255, 255, 255)), m_xOffset(0) {}

CTitleTip::~CTitleTip()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CTitleTip::Create(CWnd* pParentWnd)
{
    if (m_hWnd != NULL)
        return TRUE;
    if (pParentWnd == NULL || pParentWnd->m_hWnd == NULL)
        return FALSE;
    m_pParentWnd = pParentWnd;
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW));
    // A popup's owner has to be a top-level window, so the root above the parent is taken;
    // m_pParentWnd itself stays the reference for coordinates.
    HWND hOwner = ::GetAncestor(pParentWnd->m_hWnd, GA_ROOT);
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, lpszClass, NULL, WS_POPUP | WS_BORDER, 0, 0, 0,
                    0, hOwner, NULL);
}

BOOL CTitleTip::Show(const CRect& rectTitle, LPCTSTR lpszText, int xOffset, HFONT hFont, COLORREF crText,
                     COLORREF crBack)
{
    if (m_hWnd == NULL || m_pParentWnd == NULL || lpszText == NULL || *lpszText == '\0')
        return FALSE;
    // Measured in the tip's font.
    std::wstring strWide = AfxGbkToWide(lpszText);
    HDC hDC = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = hFont != NULL ? ::SelectObject(hDC, hFont) : NULL;
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, strWide.c_str(), (int)strWide.size(), &size);
    if (hOld != NULL)
        ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    // With xOffset 2, a text 100 wide needs 104: a cell of 104 hides the tip, one of 103 shows it,
    // 106 wide with the border.
    if (size.cx + 2 * xOffset <= rectTitle.Width())
    {
        Hide();
        return FALSE;
    }
    m_strText = lpszText;
    // Only the handle is kept and it is not freed here, so the font must stay valid for as long as
    // the tip may paint.
    m_hFont = hFont;
    m_crText = crText;
    m_crBack = crBack;
    m_rectTitle = rectTitle;
    m_xOffset = xOffset;
    CRect rect = rectTitle;
    m_pParentWnd->ClientToScreen(&rect);
    rect.right = rect.left + size.cx + 2 * xOffset + 2; // the border
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, rect.left, rect.top, rect.Width(), rect.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    ::InvalidateRect(m_hWnd, NULL, TRUE);
    return TRUE;
}

void CTitleTip::Hide()
{
    if (m_hWnd != NULL && ::IsWindowVisible(m_hWnd))
        ::ShowWindow(m_hWnd, SW_HIDE);
    m_rectTitle.SetRectEmpty();
}

void CTitleTip::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_crBack);
    HGDIOBJ hOld = m_hFont != NULL ? dc.SelectObject((HGDIOBJ)m_hFont) : NULL;
    dc.SetTextColor(m_crText);
    dc.SetBkMode(TRANSPARENT);
    CRect textRect = client;
    textRect.left += m_xOffset;
    dc.DrawText(m_strText, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (hOld != NULL)
        dc.SelectObject(hOld);
}

int CTitleTip::OnMouseActivate(CWnd*, UINT, UINT)
{
    // The click still arrives as a button message, which MA_NOACTIVATEANDEAT would swallow; the
    // button handlers need it.
    return MA_NOACTIVATE;
}

// The point in the parent's client coordinates, the message to the parent.
void CTitleTip::PassToParent(UINT message, UINT nFlags, CPoint point)
{
    if (m_pParentWnd == NULL || m_pParentWnd->m_hWnd == NULL)
        return;
    // With a one-pixel border over a cell at (100, 40), a click at (5, 3) in the tip becomes (106,
    // 44) in the parent.
    ClientToScreen(&point);
    m_pParentWnd->ScreenToClient(&point);
    ::PostMessageW(m_pParentWnd->m_hWnd, message, nFlags, MAKELPARAM(point.x, point.y));
}

void CTitleTip::OnMouseMove(UINT nFlags, CPoint point)
{
    CPoint ptParent = point;
    ClientToScreen(&ptParent);
    if (m_pParentWnd != NULL)
        m_pParentWnd->ScreenToClient(&ptParent);
    if (!m_rectTitle.PtInRect(ptParent))
        Hide();
    PassToParent(WM_MOUSEMOVE, nFlags, point);
}

void CTitleTip::OnLButtonDown(UINT nFlags, CPoint point)
{
    Hide();
    PassToParent(WM_LBUTTONDOWN, nFlags, point);
}

void CTitleTip::OnRButtonDown(UINT nFlags, CPoint point)
{
    Hide();
    PassToParent(WM_RBUTTONDOWN, nFlags, point);
}
