/*
 * Wraps the system button control: the setters and getters of CButton become BM_ messages to
 * m_hWnd or a read of the window style, so the state lives in the window and not in the object.
 * Painting runs the other way: WM_DRAWITEM comes back to OnChildNotify, which calls the virtual
 * DrawItem, and CBitmapButton overrides that to copy one of its bitmaps. The bitmaps must be
 * loaded first, by LoadBitmaps or AutoLoad; without the up bitmap DrawItem paints nothing.
 */
#include "Button.h"
#include "Dc.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

// ---- CButton ------------------------------------------------------------------------------

CButton::CButton() {}

CButton::~CButton()
{
    // The window goes while the object is still a CButton; in a base destructor, virtual calls
    // would no longer reach the overrides of this class.
    DestroyWindow();
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

UINT CButton::GetState() const
{
    return (UINT)::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0);
}

void CButton::SetState(BOOL bHighlight)
{
    ::SendMessageW(m_hWnd, BM_SETSTATE, bHighlight, 0);
}

int CButton::GetCheck() const
{
    return (int)::SendMessageW(m_hWnd, BM_GETCHECK, 0, 0);
}

void CButton::SetCheck(int nCheck)
{
    ::SendMessageW(m_hWnd, BM_SETCHECK, nCheck, 0);
}

UINT CButton::GetButtonStyle() const
{
    // A style of 0x50010003 (child, visible, tab stop, BS_AUTOCHECKBOX) gives 3.
    return (UINT)::GetWindowLongW(m_hWnd, GWL_STYLE) & 0xFF;
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    ::SendMessageW(m_hWnd, BM_SETSTYLE, nStyle, bRedraw);
}

HICON CButton::SetIcon(HICON hIcon)
{
    // Nothing here destroys an icon: the replaced handle goes back to the caller, who decides what
    // becomes of it.
    return (HICON)::SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_ICON, (LPARAM)hIcon);
}

HICON CButton::GetIcon() const
{
    return (HICON)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0);
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    return (HBITMAP)::SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)hBitmap);
}

HBITMAP CButton::GetBitmap() const
{
    return (HBITMAP)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0);
}

HCURSOR CButton::SetCursor(HCURSOR hCursor)
{
    return (HCURSOR)::SendMessageW(m_hWnd, BM_SETIMAGE, IMAGE_CURSOR, (LPARAM)hCursor);
}

HCURSOR CButton::GetCursor()
{
    return (HCURSOR)::SendMessageW(m_hWnd, BM_GETIMAGE, IMAGE_CURSOR, 0);
}

void CButton::Click()
{
    ::SendMessageW(m_hWnd, BM_CLICK, 0, 0);
}

// A plain CButton with BS_OWNERDRAW stays unpainted; a derived class supplies the drawing.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    // The message counts as handled even if the sender passes no place for the result.
    if (pResult != NULL)
        *pResult = TRUE;
    return TRUE;
}

// ---- CBitmapButton ------------------------------------------------------------------------

CBitmapButton::CBitmapButton() {}

CBitmapButton::~CBitmapButton()
{
    // The window is destroyed before the bitmap members are, so no late WM_DRAWITEM can find them
    // gone.
    DestroyWindow();
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled)
{
    // The first id needs no test: 0 becomes a null name, which the other overload answers with
    // FALSE.
    return LoadBitmaps(MAKEINTRESOURCE(nIDBitmapResource),
                       nIDBitmapResourceSel == 0 ? NULL : MAKEINTRESOURCE(nIDBitmapResourceSel),
                       nIDBitmapResourceFocus == 0 ? NULL : MAKEINTRESOURCE(nIDBitmapResourceFocus),
                       nIDBitmapResourceDisabled == 0 ? NULL : MAKEINTRESOURCE(nIDBitmapResourceDisabled));
}

BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled)
{
    // Loading again replaces every bitmap.
    m_bitmap.DeleteObject();
    m_bitmapSel.DeleteObject();
    m_bitmapFocus.DeleteObject();
    m_bitmapDisabled.DeleteObject();

    // All four bitmaps are empty by now, so a failure here leaves the button with nothing to draw.
    if (lpszBitmapResource == NULL || !m_bitmap.LoadBitmap(lpszBitmapResource))
        return FALSE;
    // A state bitmap that fails turns the result to FALSE, but loading goes on and those that did
    // load stay in use.
    BOOL bAllLoaded = TRUE;
    if (lpszBitmapResourceSel != NULL && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel))
        bAllLoaded = FALSE;
    if (lpszBitmapResourceFocus != NULL && !m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus))
        bAllLoaded = FALSE;
    if (lpszBitmapResourceDisabled != NULL && !m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled))
        bAllLoaded = FALSE;
    return bAllLoaded;
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent)
{
    // Must come first: the caption can only be read once this object has the window.
    if (!SubclassDlgItem(nID, pParent))
        return FALSE;
    CString strName;
    GetWindowText(strName);
    if (strName.IsEmpty())
        return FALSE;
    // The up bitmap is required; the others are used when present.
    if (!LoadBitmaps(strName + "U"))
        return FALSE;
    // For the caption "OK" these are "OKD", "OKF" and "OKX". Their results are ignored, because
    // DrawItem falls back on another bitmap for a state that has none.
    m_bitmapSel.LoadBitmap(strName + "D");
    m_bitmapFocus.LoadBitmap(strName + "F");
    m_bitmapDisabled.LoadBitmap(strName + "X");
    // WM_DRAWITEM is sent only for an owner-drawn button. The type bits are replaced and the rest
    // of the low word is kept: 0x50010001 (a default push button) becomes 0x000B.
    if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW)
        SetButtonStyle((GetStyle() & 0xFFFF & ~BS_TYPEMASK) | BS_OWNERDRAW, FALSE);
    SizeToContent();
    return TRUE;
}

void CBitmapButton::SizeToContent()
{
    BITMAP bm = {};
    if (m_bitmap.GetSafeHandle() == NULL || m_bitmap.GetBitmap(&bm) == 0)
        return;
    SetWindowPos(NULL, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == NULL || m_bitmap.GetSafeHandle() == NULL)
        return;
    // The first state that has its own bitmap: pressed, focused, disabled.
    CBitmap* pBitmap = &m_bitmap;
    UINT nState = lpDrawItemStruct->itemState;
    // A pressed button usually has the focus as well, so pressed is tested first. A state without
    // a bitmap falls through to the next: pressed and focused, with no down bitmap, shows the
    // focused one.
    if ((nState & ODS_SELECTED) != 0 && m_bitmapSel.GetSafeHandle() != NULL)
        pBitmap = &m_bitmapSel;
    else if ((nState & ODS_FOCUS) != 0 && m_bitmapFocus.GetSafeHandle() != NULL)
        pBitmap = &m_bitmapFocus;
    else if ((nState & ODS_DISABLED) != 0 && m_bitmapDisabled.GetSafeHandle() != NULL)
        pBitmap = &m_bitmapDisabled;

    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC memDC;
    if (pDC == NULL || !memDC.CreateCompatibleDC(pDC))
        return;
    CBitmap* pOld = memDC.SelectObject(pBitmap);
    if (pOld == NULL)
        return;
    const RECT& rect = lpDrawItemStruct->rcItem;
    // Copied from the bitmap's top left corner without stretching.
    pDC->BitBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, &memDC, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected into a DC, so a later LoadBitmaps
    // depends on this.
    memDC.SelectObject(pOld);
}
