/*
 * Draws a push button with an icon, a caption and a look that changes under the mouse.
 * PreSubclassWindow turns the control owner-drawn, so its painting comes to DrawItem. In flat
 * style OnMouseMove captures the mouse to notice when it leaves, and keeps the result in
 * m_bUnderPointer, which selects the icon, text colour and edge at the next paint. The setters
 * store a value and ask for a repaint. The button owns its icons and cursor and destroys them when
 * they are replaced or when it goes.
 */
#include "IconButton.h"

#include "BufferDC.h"
#include "Dc.h"
#include "GdiObject.h"
#include "ResourceChain.h"

namespace
{
const COLORREF DEFAULT_FACE = RGB(127, 157, 255);
const COLORREF DEFAULT_HOT_TEXT = RGB(255, 255, 255);

// Draws two joined segments. LineTo leaves out its end point, so callers pass one pixel beyond the
// last they want: r.top - 1 still colours the pixel at r.top.
void Line(CDC* pDC, COLORREF cr, int x1, int y1, int x2, int y2, int x3, int y3)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->LineTo(x3, y3);
    pDC->SelectObject(pOld);
}

// Looks for the icon in whichever loaded module holds it and returns null for id 0 or when none
// does. The icon is loaded unshared, so the caller must destroy it.
HICON LoadChainIcon(UINT nId)
{
    if (nId == 0)
        return NULL;
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nId), RT_GROUP_ICON);
    return hInstance != NULL ? (HICON)::LoadImageA(hInstance, MAKEINTRESOURCE(nId), IMAGE_ICON, 0, 0, 0) : NULL;
}
} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CIconButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_KILLFOCUS()
    ON_WM_CAPTURECHANGED()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

CIconButton::CIconButton()
    : m_nIconPlace(0), m_bCaptionShown(TRUE), m_bEdgeShown(TRUE), m_bFlatStyle(TRUE), m_bUnderPointer(FALSE),
      m_bFocusInFlat(FALSE), m_hPointer(NULL), m_hIconHot(NULL), m_hIconIdle(NULL), m_byIconHeight(0), m_byIconWidth(0),
      m_crIdleText(::GetSysColor(COLOR_BTNTEXT)), m_crFace(DEFAULT_FACE), m_crHotText(DEFAULT_HOT_TEXT)
{
}

CIconButton::~CIconButton()
{
    if (m_hPointer != NULL)
        ::DestroyCursor(m_hPointer);
    FreeIcons();
}

void CIconButton::FreeIcons()
{
    // LoadIcons puts one handle in both fields when no idle icon is given; this test keeps it from
    // being destroyed twice.
    if (m_hIconIdle != NULL && m_hIconIdle != m_hIconHot)
        ::DestroyIcon(m_hIconIdle);
    if (m_hIconHot != NULL)
        ::DestroyIcon(m_hIconHot);
    m_hIconHot = NULL;
    m_hIconIdle = NULL;
}

void CIconButton::PreSubclassWindow()
{
    // The low word holds the button's own style bits. BS_OWNERDRAW is 0x0B, so joining it to a
    // plain or default push button, 0 or 1, gives 0x0B either way.
    SendMessage(BM_SETSTYLE, (WPARAM)((GetStyle() & 0xFFFF) | BS_OWNERDRAW), TRUE);
    CButton::PreSubclassWindow();
}

// The width and height serve the layout in PaintIcon and do not scale the icons. FALSE before the
// window exists is no failure: the icons are kept and show at the first paint.
BOOL CIconButton::LoadIcons(UINT nHotIconId, UINT nIdleIconId, BYTE byWidth, BYTE byHeight)
{
    FreeIcons();
    m_hIconHot = LoadChainIcon(nHotIconId);
    m_hIconIdle = nIdleIconId != 0 ? LoadChainIcon(nIdleIconId) : m_hIconHot;
    m_byIconWidth = byWidth;
    m_byIconHeight = byHeight;
    if (GetSafeHwnd() == NULL)
        return FALSE;
    Invalidate();
    return ::UpdateWindow(m_hWnd);
}

// The old cursor goes first, so a failed load leaves the button with the default pointer. An id of
// -1 asks for just that and counts as success.
BOOL CIconButton::SetPointerShape(int nCursorId)
{
    if (m_hPointer != NULL)
        ::DestroyCursor(m_hPointer);
    m_hPointer = NULL;
    if (nCursorId == -1)
        return TRUE;
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(nCursorId), RT_GROUP_CURSOR);
    if (hInstance != NULL)
        m_hPointer = (HCURSOR)::LoadImageA(hInstance, MAKEINTRESOURCE(nCursorId), IMAGE_CURSOR, 0, 0, 0);
    return m_hPointer != NULL;
}

// The window check lets the setters be called before the button is created.
void CIconButton::Repaint(BOOL bRepaint)
{
    if (bRepaint && GetSafeHwnd() != NULL)
        Invalidate();
}

void CIconButton::SetFlatStyle(BOOL bFlat)
{
    m_bFlatStyle = bFlat;
    Repaint(TRUE);
}

void CIconButton::SetIconPlace(int nPlace)
{
    // 0 puts the icon left of the caption and 1 above it; other values leave the place as it was.
    if (nPlace == 0 || nPlace == 1)
        m_nIconPlace = nPlace;
    Repaint(TRUE);
}

void CIconButton::SetCaptionShown(BOOL bShown)
{
    m_bCaptionShown = bShown;
    Repaint(TRUE);
}

void CIconButton::SetFocusInFlat(BOOL bFocus, BOOL bRepaint)
{
    m_bFocusInFlat = bFocus;
    // Here and in the colour setters exactly 1 asks for a repaint; another nonzero value stores
    // the setting without one.
    Repaint(bRepaint == 1);
}

void CIconButton::SetFaceColor(COLORREF cr, BOOL bRepaint)
{
    m_crFace = cr;
    Repaint(bRepaint == 1);
}

void CIconButton::ResetFaceColor(BOOL bRepaint)
{
    SetFaceColor(DEFAULT_FACE, bRepaint);
}

void CIconButton::SetIdleTextColor(COLORREF cr, BOOL bRepaint)
{
    m_crIdleText = cr;
    Repaint(bRepaint == 1);
}

void CIconButton::ResetIdleTextColor(BOOL bRepaint)
{
    SetIdleTextColor(::GetSysColor(COLOR_BTNTEXT), bRepaint);
}

void CIconButton::SetHotTextColor(COLORREF cr, BOOL bRepaint)
{
    m_crHotText = cr;
    Repaint(bRepaint == 1);
}

void CIconButton::ResetHotTextColor(BOOL bRepaint)
{
    SetHotTextColor(DEFAULT_HOT_TEXT, bRepaint);
}

void CIconButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    if (!m_bFlatStyle)
        return;
    // A button press dragged in from elsewhere does not light this button up.
    if ((nFlags & MK_LBUTTON) && !m_bUnderPointer)
        return;
    // A child window has no owner, so for a button in a dialog this falls back to the parent.
    HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hOwner == NULL)
        hOwner = ::GetParent(m_hWnd);
    // The first move over the button lights it and takes the capture. Without the capture no moves
    // would arrive from outside its edge, and the look could not be switched off again.
    if (::GetCapture() != m_hWnd && hOwner != NULL)
    {
        m_bUnderPointer = TRUE;
        SetCapture();
        Invalidate();
        return;
    }
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(point))
        return;
    if (m_bUnderPointer)
    {
        m_bUnderPointer = FALSE;
        Invalidate();
    }
    // While the left button is down the capture stays, because the base button needs it to see the
    // release.
    if ((nFlags & MK_LBUTTON) == 0)
        ::ReleaseCapture();
}

void CIconButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    if (m_bFlatStyle && m_bUnderPointer)
    {
        m_bUnderPointer = FALSE;
        Invalidate();
    }
}

void CIconButton::OnCaptureChanged(CWnd*)
{
    if (m_bUnderPointer)
    {
        ::ReleaseCapture();
        Invalidate();
    }
    Default();
}

BOOL CIconButton::OnSetCursor(CWnd*, UINT, UINT)
{
    // TRUE ends the handling here; passing the message on would put the class cursor back.
    if (m_hPointer != NULL)
    {
        ::SetCursor(m_hPointer);
        return TRUE;
    }
    return (BOOL)Default();
}

// Places and draws the icon and takes its room out of rcCaption, which DrawItem then uses for the
// text. In a button of 100 by 30 with a caption and a 16 by 16 icon on the left, the icon lands at
// 3, 7 and the caption starts at 19.
void CIconButton::PaintIcon(CDC* pDC, const CRect& rcItem, CRect& rcCaption, BOOL bHasCaption, BOOL bPressed,
                            BOOL bDisabled)
{
    int w = m_byIconWidth, h = m_byIconHeight;
    CPoint pt;
    if (m_nIconPlace == 0)
    {
        if (!bHasCaption)
            pt.x = rcItem.left + (rcItem.Width() - w) / 2;
        else
        {
            pt.x = rcItem.left + 3;
            rcCaption.left += w + 3;
        }
        pt.y = rcItem.top + (rcItem.Height() - h) / 2;
    }
    else
    {
        pt.x = rcItem.left + (rcItem.Width() - w) / 2;
        if (!bHasCaption)
            pt.y = rcItem.top + (rcItem.Height() - h) / 2;
        else
        {
            pt.y = rcItem.top;
            rcCaption.top += h;
        }
    }
    // One pixel down and right, the same shift DrawItem gives the caption, so both move together
    // when pressed.
    if (bPressed)
        pt.Offset(1, 1);
    HICON hIcon = (m_bUnderPointer || bPressed) ? m_hIconHot : m_hIconIdle;
    pDC->DrawState(pt, CSize(rcItem.right - pt.x, rcItem.bottom - pt.y), hIcon,
                   DSS_NORMAL | (bDisabled ? DSS_DISABLED : 0), (HBRUSH)NULL);
}

void CIconButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pTarget = CDC::FromHandle(lpDrawItemStruct->hDC);
    CBufferDC dc(pTarget);
    CDC* pDC = &dc;
    BOOL bPressed = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    BOOL bFocused = (lpDrawItemStruct->itemState & ODS_FOCUS) != 0;
    BOOL bDisabled = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    CRect rcItem = lpDrawItemStruct->rcItem;
    CRect r = rcItem;

    // The black frame takes the outermost pixel, and the smaller rectangle makes the face and
    // edges below fit inside it.
    if (!m_bFlatStyle && bFocused)
    {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(&r, &black);
        r.DeflateRect(1, 1);
    }
    pDC->FillSolidRect(&r, m_crFace);
    if (!bPressed)
    {
        if (!m_bFlatStyle)
        {
            Line(pDC, ::GetSysColor(COLOR_BTNHIGHLIGHT), r.left, r.bottom - 1, r.left, r.top, r.right, r.top);
            Line(pDC, ::GetSysColor(COLOR_3DLIGHT), r.left + 1, r.bottom - 1, r.left + 1, r.top + 1, r.right,
                 r.top + 1);
            Line(pDC, ::GetSysColor(COLOR_3DDKSHADOW), r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1,
                 r.top - 1);
            Line(pDC, ::GetSysColor(COLOR_BTNSHADOW), r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2, r.right - 2,
                 r.top);
        }
        else if (m_bUnderPointer && m_bEdgeShown)
        {
            Line(pDC, ::GetSysColor(COLOR_BTNHIGHLIGHT), r.left, r.bottom - 1, r.left, r.top, r.right, r.top);
            Line(pDC, ::GetSysColor(COLOR_BTNSHADOW), r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1,
                 r.top - 1);
        }
    }
    else if (m_bFlatStyle)
    {
        if (m_bEdgeShown)
        {
            // The edge colours are swapped against the raised flat edge above, which makes the
            // button look pushed in.
            Line(pDC, ::GetSysColor(COLOR_BTNSHADOW), r.left, r.bottom - 1, r.left, r.top, r.right, r.top);
            Line(pDC, ::GetSysColor(COLOR_BTNHIGHLIGHT), r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1,
                 r.top - 1);
        }
    }
    else
    {
        CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
        pDC->FrameRect(&r, &shadow);
    }

    CString strCaption;
    if (m_bCaptionShown)
        GetWindowText(strCaption);
    // Starts as the whole button; PaintIcon then cuts off what the icon needs.
    CRect rcCaption = rcItem;
    if (m_hIconHot != NULL)
        PaintIcon(pDC, rcItem, rcCaption, !strCaption.IsEmpty(), bPressed, bDisabled);
    if (!strCaption.IsEmpty())
    {
        if (bPressed)
            rcCaption.OffsetRect(1, 1);
        CFont* pOldFont = pDC->SelectObject(GetFont());
        pDC->SetTextColor((m_bUnderPointer || bPressed) ? m_crHotText : m_crIdleText);
        pDC->SetBkColor(m_crFace);
        CRect rcText = rcCaption;
        // Just measures: rcText shrinks to the text's size at the upper left of the caption area,
        // and the next step centres it. A text 50 wide in an area of 80 moves right by 15.
        pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_CALCRECT);
        rcText.OffsetRect((rcCaption.Width() - rcText.Width()) / 2, (rcCaption.Height() - rcText.Height()) / 2);
        pDC->DrawState(rcText.TopLeft(), rcText.Size(), (LPCTSTR)strCaption,
                       DSS_NORMAL | (bDisabled ? DSS_DISABLED : 0), TRUE, 0, (HBRUSH)NULL);
        pDC->SelectObject(pOldFont);
    }
    // Flat buttons show the dotted rectangle just when m_bFocusInFlat is set. It lies 3 pixels
    // inside r, so 4 from the border when the black focus frame has been drawn.
    if (bFocused && (!m_bFlatStyle || m_bFocusInFlat))
    {
        CRect rcFocus = r;
        rcFocus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&rcFocus);
    }
}
