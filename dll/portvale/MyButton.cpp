/*
 * Draws a push, check, menu or link button itself, with hover effects, images, state colours and a
 * tooltip. Setters store a value and ask for a repaint; mouse, focus and style messages keep the
 * state fields up to date; DrawItem then turns both into pixels in the order face, edges, image,
 * caption, focus rectangle. Subclassing switches the control to owner drawing and remembers what
 * kind of button it was. The button owns the icons, bitmaps, menu and cursor it holds and frees
 * them when they are replaced or when it is destroyed. CMyCheckButton reuses the state handling
 * but paints a box from a bitmap strip with a single-line caption beside it.
 */
#include "MyButton.h"

#include "BufferDC.h"
#include "Launcher.h"
#include "PortvaleIds.h"
#include "ResourceChain.h"

#include <cstring>
#include <vector>

namespace
{
// Draws two joined segments through three points. LineTo leaves out its end point, so the pixel at
// x3, y3 is not painted.
void Line(CDC* pDC, COLORREF cr, int x1, int y1, int x2, int y2, int x3, int y3)
{
    CPen pen(PS_SOLID, 1, cr);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(x1, y1);
    pDC->LineTo(x2, y2);
    pDC->LineTo(x3, y3);
    // The old pen goes back first, because pen is destroyed on return and must not be selected
    // then.
    pDC->SelectObject(pOld);
}

HINSTANCE FindResource(UINT nId, LPCTSTR lpszType)
{
    return AfxFindResourceHandle(MAKEINTRESOURCE(nId), lpszType);
}
} // namespace

IMPLEMENT_DYNCREATE(CMyButton, CButton)

// clang-format off
BEGIN_MESSAGE_MAP(CMyButton, CButton)
    ON_WM_SETCURSOR()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_ACTIVATE()
    ON_WM_ENABLE()
    ON_WM_CANCELMODE()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(BM_SETSTYLE, CMyButton::OnSetStyle)
    ON_MESSAGE(BM_SETCHECK, CMyButton::OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, CMyButton::OnGetCheck)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, CMyButton::OnClickedReflect)
END_MESSAGE_MAP()
// clang-format on

CMyButton::CMyButton()
    : m_bFlatMode(TRUE), m_bHot(FALSE), m_bParentBack(FALSE), m_bDown(FALSE), m_bHasFocus(FALSE), m_bInactive(FALSE),
      m_bDefaultBtn(FALSE), m_bCheckMode(FALSE), m_bNoDefaultFrame(FALSE), m_nImagePlace(0), m_bShowEdge(TRUE),
      m_bFlatFocusRect(FALSE), m_hMenuOwner(NULL), m_bMenuOpen(FALSE), m_nChecked(0), m_hPopup(NULL), m_hPointer(NULL),
      m_pOldParentBmp(NULL), m_bTrackAlways(TRUE)
{
    std::memset(m_szLink, 0, sizeof(m_szLink));
    std::memset(m_iconPair, 0, sizeof(m_iconPair));
    std::memset(m_bitmapPair, 0, sizeof(m_bitmapPair));
    ResetColors(FALSE);
}

CMyButton::~CMyButton()
{
    // The bitmap has to leave the memory DC before the members are destroyed: GDI does not delete
    // a bitmap that is still selected.
    if (m_dcParentBack.GetSafeHdc() != NULL && m_pOldParentBmp != NULL)
        ::SelectObject(m_dcParentBack.GetSafeHdc(), m_pOldParentBmp);
    FreeImages();
    if (m_hPointer != NULL)
        ::DestroyCursor(m_hPointer);
    if (m_hPopup != NULL)
        ::DestroyMenu(m_hPopup);
}

// The window test lets the setters be called before the control exists; the values are then used
// at the first paint.
void CMyButton::Repaint(BOOL bRepaint)
{
    if (bRepaint && GetSafeHwnd() != NULL)
        Invalidate();
}

void CMyButton::FreeImages()
{
    for (int i = 0; i < 2; ++i)
    {
        if (m_iconPair[i].m_hIcon != NULL)
            ::DestroyIcon(m_iconPair[i].m_hIcon);
        if (m_bitmapPair[i].m_hBitmap != NULL)
            ::DeleteObject(m_bitmapPair[i].m_hBitmap);
        if (m_bitmapPair[i].m_hMask != NULL)
            ::DeleteObject(m_bitmapPair[i].m_hMask);
    }
    // The cleared handles make a second call harmless, as when a failed load is followed by the
    // destructor.
    std::memset(m_iconPair, 0, sizeof(m_iconPair));
    std::memset(m_bitmapPair, 0, sizeof(m_bitmapPair));
}

// Makes a grey copy of an icon. The caller owns the result; NULL means that the icon has no colour
// bitmap or could not be read.
HICON CMyButton::GreyIcon(HICON hIcon)
{
    ICONINFO info;
    if (!::GetIconInfo(hIcon, &info))
        return NULL;
    // An icon's hotspot is its centre, so twice the hotspot gives the size: 16 and 16 mean 32 by
    // 32.
    int w = (int)info.xHotspot * 2, h = (int)info.yHotspot * 2;
    HICON hGrey = NULL;
    HDC hScreen = ::GetDC(NULL);
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof(bmi));
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height asks for rows from top to bottom.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels((size_t)w * h);
    if (w > 0 && h > 0 && info.hbmColor != NULL &&
        ::GetDIBits(hScreen, info.hbmColor, 0, h, pixels.data(), &bmi, DIB_RGB_COLORS) != 0)
    {
        for (DWORD& px : pixels)
        {
            BYTE b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
            if ((px & 0xFFFFFF) == 0)
                continue;
            // Weighted brightness of the three channels: pure red gives 0.299 * 255 = 76, so
            // 0xFF0000 becomes 0x4C4C4C. The top byte is kept, as it may hold the alpha value.
            BYTE grey = (BYTE)(0.299 * r + 0.587 * g + 0.114 * b);
            px = (px & 0xFF000000) | (grey << 16) | (grey << 8) | grey;
        }
        HBITMAP hColor = ::CreateCompatibleBitmap(hScreen, w, h);
        ::SetDIBits(hScreen, hColor, 0, h, pixels.data(), &bmi, DIB_RGB_COLORS);
        // Keeps the original mask and exchanges only the colour bitmap. CreateIconIndirect copies
        // both, so the bitmaps can be deleted afterwards.
        ICONINFO grey = info;
        grey.hbmColor = hColor;
        hGrey = ::CreateIconIndirect(&grey);
        ::DeleteObject(hColor);
    }
    ::ReleaseDC(NULL, hScreen);
    // GetIconInfo hands out copies of both bitmaps, which the caller has to delete.
    if (info.hbmColor != NULL)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask != NULL)
        ::DeleteObject(info.hbmMask);
    return hGrey;
}

// Takes over the icons: they are destroyed with the button or at the next image change. They must
// not be handles the button already holds, since FreeImages destroys those first. The second icon
// is optional and is used while the button is at rest.
int CMyButton::UseIcons(HICON hIcon0, HICON hIcon1)
{
    FreeImages();
    ICONINFO info;
    if (hIcon0 == NULL || !::GetIconInfo(hIcon0, &info))
    {
        FreeImages();
        return MYBUTTON_LOAD_FAILED;
    }
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    m_iconPair[0].m_hIcon = hIcon0;
    m_iconPair[0].m_dwWidth = info.xHotspot * 2;
    m_iconPair[0].m_dwHeight = info.yHotspot * 2;
    if (hIcon1 == NULL)
    {
        Repaint(TRUE);
        return MYBUTTON_OK;
    }
    // The marker value is no real handle; it asks for a grey copy of the first icon, made here.
    if (hIcon1 == MYBUTTON_GREY_ICON)
        hIcon1 = GreyIcon(hIcon0);
    if (hIcon1 == NULL || !::GetIconInfo(hIcon1, &info))
    {
        // Drops the first icon too, so a failed call leaves the button without images instead of
        // half a pair.
        FreeImages();
        return MYBUTTON_LOAD_FAILED;
    }
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    m_iconPair[1].m_hIcon = hIcon1;
    m_iconPair[1].m_dwWidth = info.xHotspot * 2;
    m_iconPair[1].m_dwHeight = info.yHotspot * 2;
    Repaint(TRUE);
    return MYBUTTON_OK;
}

// Loads by resource id. For the second icon, 0 means none and -2 a grey copy of the first; other
// values are ids.
int CMyButton::UseIcons(int nIcon0, int nIcon1)
{
    HINSTANCE hInstance = FindResource(nIcon0, RT_GROUP_ICON);
    HICON hIcon0 =
        hInstance != NULL ? (HICON)::LoadImageA(hInstance, MAKEINTRESOURCE(nIcon0), IMAGE_ICON, 0, 0, 0) : NULL;
    HICON hIcon1 = NULL;
    if (nIcon1 == -2)
        hIcon1 = MYBUTTON_GREY_ICON;
    else if (nIcon1 != 0)
    {
        hInstance = FindResource(nIcon1, RT_GROUP_ICON);
        if (hInstance != NULL)
            hIcon1 = (HICON)::LoadImageA(hInstance, MAKEINTRESOURCE(nIcon1), IMAGE_ICON, 0, 0, 0);
        if (hIcon1 == NULL)
        {
            // The button does not own the first icon yet, so it has to be released here.
            if (hIcon0 != NULL)
                ::DestroyIcon(hIcon0);
            FreeImages();
            return MYBUTTON_LOAD_FAILED;
        }
    }
    return UseIcons(hIcon0, hIcon1);
}

// Builds the one-bit mask for drawing with a transparent colour: white where the bitmap has
// crTransparent, black elsewhere. It also changes the bitmap itself, whose transparent pixels end
// up black. The caller owns the mask; NULL means failure.
HBITMAP CMyButton::BuildMask(HBITMAP hBitmap, COLORREF crTransparent)
{
    BITMAP bm;
    if (::GetObject(hBitmap, sizeof(bm), &bm) == 0)
        return NULL;
    // One bit per pixel makes GDI convert while copying: source pixels equal to the background
    // colour of the source DC become white, the others black.
    HBITMAP hMask = ::CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, NULL);
    if (hMask == NULL)
        return NULL;
    HDC hSrc = ::CreateCompatibleDC(NULL);
    HDC hDst = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOldSrc = ::SelectObject(hSrc, hBitmap);
    HGDIOBJ hOldDst = ::SelectObject(hDst, hMask);
    ::SetBkColor(hSrc, crTransparent);
    ::BitBlt(hDst, 0, 0, bm.bmWidth, bm.bmHeight, hSrc, 0, 0, SRCCOPY);
    // Transparent pixels of the bitmap become black, to be ORed over the masked face.
    ::SetBkColor(hSrc, RGB(255, 255, 255));
    ::SetTextColor(hSrc, RGB(0, 0, 0));
    ::BitBlt(hSrc, 0, 0, bm.bmWidth, bm.bmHeight, hDst, 0, 0, 0x00220326); // NOT source AND dest
    ::SelectObject(hSrc, hOldSrc);
    ::SelectObject(hDst, hOldDst);
    ::DeleteDC(hSrc);
    ::DeleteDC(hDst);
    return hMask;
}

// Takes over the bitmaps and changes their transparent pixels through BuildMask. The first is
// required, the second optional; a failure on either one drops the whole pair.
int CMyButton::UseBitmaps(HBITMAP hBitmap0, COLORREF crTransparent0, HBITMAP hBitmap1, COLORREF crTransparent1)
{
    FreeImages();
    HBITMAP handles[2] = {hBitmap0, hBitmap1};
    COLORREF colours[2] = {crTransparent0, crTransparent1};
    for (int i = 0; i < 2; ++i)
    {
        if (handles[i] == NULL)
        {
            if (i == 0)
                return MYBUTTON_LOAD_FAILED;
            continue;
        }
        BITMAP bm;
        if (::GetObject(handles[i], sizeof(bm), &bm) == 0)
        {
            FreeImages();
            return MYBUTTON_LOAD_FAILED;
        }
        // Stored before the mask is built, so that FreeImages also deletes this bitmap when the
        // mask fails.
        m_bitmapPair[i].m_hBitmap = handles[i];
        m_bitmapPair[i].m_dwWidth = bm.bmWidth;
        m_bitmapPair[i].m_dwHeight = bm.bmHeight;
        m_bitmapPair[i].m_crTransparent = colours[i];
        m_bitmapPair[i].m_hMask = BuildMask(handles[i], colours[i]);
        if (m_bitmapPair[i].m_hMask == NULL)
        {
            FreeImages();
            return MYBUTTON_MASK_FAILED;
        }
    }
    Repaint(TRUE);
    return MYBUTTON_OK;
}

// An id of 0 means no second bitmap. A second id that cannot be loaded fails the whole call.
int CMyButton::UseBitmaps(int nBitmap0, COLORREF crTransparent0, int nBitmap1, COLORREF crTransparent1)
{
    HINSTANCE hInstance = FindResource(nBitmap0, RT_BITMAP);
    HBITMAP hBitmap0 =
        hInstance != NULL ? (HBITMAP)::LoadImageA(hInstance, MAKEINTRESOURCE(nBitmap0), IMAGE_BITMAP, 0, 0, 0) : NULL;
    HBITMAP hBitmap1 = NULL;
    if (nBitmap1 != 0)
    {
        hInstance = FindResource(nBitmap1, RT_BITMAP);
        if (hInstance != NULL)
            hBitmap1 = (HBITMAP)::LoadImageA(hInstance, MAKEINTRESOURCE(nBitmap1), IMAGE_BITMAP, 0, 0, 0);
        if (hBitmap1 == NULL)
        {
            if (hBitmap0 != NULL)
                ::DeleteObject(hBitmap0);
            FreeImages();
            return MYBUTTON_LOAD_FAILED;
        }
    }
    return UseBitmaps(hBitmap0, crTransparent0, hBitmap1, crTransparent1);
}

int CMyButton::SetFlatLook(BOOL bFlat, BOOL bRepaint)
{
    m_bFlatMode = bFlat;
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

// 0 puts the image left of the caption, 1 above it and 2 to its right; PlaceImage does the
// arithmetic.
int CMyButton::SetImagePlace(int nPlace, BOOL bRepaint)
{
    if (nPlace > 2 || nPlace < 0)
        return MYBUTTON_BAD_PLACE;
    m_nImagePlace = nPlace;
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetCheckState(int nCheck, BOOL bRepaint)
{
    // Outside check mode the call changes nothing and still reports success.
    if (m_bCheckMode)
    {
        m_nChecked = nCheck != 0 ? 1 : 0;
        Repaint(bRepaint);
    }
    return MYBUTTON_OK;
}

int CMyButton::ResetColors(BOOL bRepaint)
{
    // Even indexes are face colours and odd ones text colours: 0 and 1 while hovered or pressed, 2
    // and 3 at rest. Index 4 is the face while focused.
    m_crStates[0] = ::GetSysColor(COLOR_BTNFACE);
    m_crStates[1] = ::GetSysColor(COLOR_BTNTEXT);
    m_crStates[2] = ::GetSysColor(COLOR_BTNFACE);
    m_crStates[3] = ::GetSysColor(COLOR_BTNTEXT);
    m_crStates[4] = ::GetSysColor(COLOR_BTNFACE);
    m_crStates[5] = ::GetSysColor(COLOR_BTNTEXT);
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetStateColor(int nIndex, COLORREF cr, BOOL bRepaint)
{
    if (nIndex < 0 || nIndex >= 6)
        return MYBUTTON_BAD_INDEX;
    m_crStates[nIndex] = cr;
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::GetStateColor(int nIndex, COLORREF* pcr) const
{
    if (nIndex < 0 || nIndex >= 6)
        return MYBUTTON_BAD_INDEX;
    // pcr may be NULL; then only the index is checked.
    if (pcr != NULL)
        *pcr = m_crStates[nIndex];
    return MYBUTTON_OK;
}

// Lightens or darkens a colour by one shift for all three channels, so their differences stay the
// same. The shift shrinks until no channel leaves 0 to 255: (200, 100, 50) with +100 is limited to
// +55 and gives (255, 155, 105); with -80 it is limited to -50 and gives (150, 50, 0).
int CMyButton::ShiftStateColor(int nIndex, short nOffset, BOOL bRepaint)
{
    if (nIndex < 0 || nIndex >= 6)
        return MYBUTTON_BAD_INDEX;
    if (nOffset < -255 || nOffset > 255)
        return MYBUTTON_BAD_OFFSET;
    // Held as int so that sums above 255 or below 0 can be seen before they are packed into bytes.
    int channels[3] = {GetRValue(m_crStates[nIndex]), GetGValue(m_crStates[nIndex]), GetBValue(m_crStates[nIndex])};
    int nShift = nOffset;
    // Reduced toward 0 only as far as the channels need.
    for (int c : channels)
    {
        if (c + nShift > 255)
            nShift = 255 - c;
        if (c + nShift < 0)
            nShift = -c;
    }
    // The offset keeps its sign: a channel already past the limit stops the shift.
    if ((nOffset > 0 && nShift < 0) || (nOffset < 0 && nShift > 0))
        nShift = 0;
    m_crStates[nIndex] = RGB(channels[0] + nShift, channels[1] + nShift, channels[2] + nShift);
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetTrackAlways(BOOL bTrack)
{
    m_bTrackAlways = bTrack;
    return MYBUTTON_OK;
}

int CMyButton::SetPointerShape(int nCursorId, BOOL bRepaint)
{
    if (m_hPointer != NULL)
        ::DestroyCursor(m_hPointer);
    // Cleared before loading, so after an id of 0 or a failed load the normal cursor is used
    // again.
    m_hPointer = NULL;
    if (nCursorId != 0)
    {
        HINSTANCE hInstance = FindResource(nCursorId, RT_GROUP_CURSOR);
        if (hInstance != NULL)
            m_hPointer = (HCURSOR)::LoadImageA(hInstance, MAKEINTRESOURCE(nCursorId), IMAGE_CURSOR, 0, 0, 0);
        if (m_hPointer == NULL)
            return MYBUTTON_LOAD_FAILED;
    }
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetBorderShown(BOOL bShown, BOOL bRepaint)
{
    m_bShowEdge = bShown;
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetFlatFocusShown(BOOL bShown, BOOL bRepaint)
{
    m_bFlatFocusRect = bShown;
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetTipText(LPCTSTR lpszText, BOOL bActivate)
{
    // The tooltip needs the button's window, so a text given earlier is dropped, though the call
    // reports success. An empty text leaves an existing tip as it is.
    if (lpszText == NULL || *lpszText == '\0' || GetSafeHwnd() == NULL)
        return MYBUTTON_OK;
    if (m_tip.GetSafeHwnd() == NULL)
    {
        m_tip.Create(this, 0);
        m_tip.Activate(FALSE);
        m_tip.SetMaxTipWidth(400);
    }
    // The button is registered once, as tool 1 with its client area at that time. Later calls only
    // exchange the text.
    if (m_tip.GetToolCount() == 0)
    {
        CRect rc;
        GetClientRect(&rc);
        m_tip.AddTool(this, lpszText, &rc, 1);
    }
    m_tip.UpdateTipText(lpszText, this, 1);
    m_tip.Activate(bActivate);
    return MYBUTTON_OK;
}

int CMyButton::SetTipText(int nTextId, BOOL bActivate)
{
    CString strText;
    // An unknown string id leaves the present tip unchanged.
    if (!strText.LoadString((UINT)nTextId))
        return MYBUTTON_OK;
    return SetTipText((LPCTSTR)strText, bActivate);
}

int CMyButton::EnableTip(BOOL bEnable)
{
    if (m_tip.GetSafeHwnd() != NULL && m_tip.GetToolCount() > 0)
        m_tip.Activate(bEnable);
    return MYBUTTON_OK;
}

int CMyButton::UseParentBackground(BOOL bRepaint)
{
    m_bParentBack = TRUE;
    // Forgets an earlier copy, so the next paint takes a new one from the parent.
    DropParentBack();
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

int CMyButton::SetLink(LPCTSTR lpszLink)
{
    std::memset(m_szLink, 0, sizeof(m_szLink));
    // Copies at most one byte less than the buffer holds; the cleared last byte ends a link that
    // had to be cut. NULL removes the link.
    if (lpszLink != NULL)
        std::strncpy(m_szLink, lpszLink, sizeof(m_szLink) - 1);
    return MYBUTTON_OK;
}

// An id of 0 only removes the menu. The old menu is gone before the new one is loaded, so a failed
// load leaves the button without any.
int CMyButton::AttachMenu(UINT nMenuId, CWnd* pOwner, BOOL bRepaint)
{
    if (m_hPopup != NULL)
        ::DestroyMenu(m_hPopup);
    m_hPopup = NULL;
    m_hMenuOwner = NULL;
    m_bMenuOpen = FALSE;
    if (nMenuId != 0)
    {
        HINSTANCE hInstance = FindResource(nMenuId, RT_MENU);
        if (hInstance != NULL)
            m_hPopup = ::LoadMenuA(hInstance, MAKEINTRESOURCE(nMenuId));
        if (m_hPopup == NULL)
            return MYBUTTON_LOAD_FAILED;
        // Chosen commands go to this window. Without an owner the menu still opens, but the choice
        // is not passed on.
        m_hMenuOwner = pOwner != NULL ? pOwner->GetSafeHwnd() : NULL;
    }
    Repaint(bRepaint);
    return MYBUTTON_OK;
}

void CMyButton::PreSubclassWindow()
{
    // Read before the type bits are overwritten below, as the original type cannot be found
    // afterwards.
    UINT nType = GetStyle() & 0x1F;
    // BS_CHECKBOX (2) and BS_AUTOCHECKBOX (3) have this bit; BS_PUSHBUTTON (0) and
    // BS_DEFPUSHBUTTON (1) do not.
    if (nType & 0x2)
        m_bCheckMode = TRUE;
    if (nType == BS_DEFPUSHBUTTON)
        m_bDefaultBtn = TRUE;
    ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

BOOL CMyButton::PreTranslateMessage(MSG* pMsg)
{
    if (m_tip.GetSafeHwnd() != NULL)
        m_tip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

// An owner-drawn button would answer the second of two quick clicks with a double-click notice,
// and OnClickedReflect would miss it.
LRESULT CMyButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A double-click counts as a second click.
    if (message == WM_LBUTTONDBLCLK)
        message = WM_LBUTTONDOWN;
    return CButton::DefWindowProc(message, wParam, lParam);
}

UINT CMyButton::OnGetDlgCode()
{
    UINT nCode = (UINT)Default();
    if (m_bCheckMode)
        return nCode | DLGC_BUTTON;
    // The owner-drawn type no longer tells the dialog whether this is the default button, so the
    // remembered flag answers. The dialog uses the answer to decide which button Enter presses.
    return nCode | (m_bDefaultBtn ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

// Dialogs send this message to move the default mark between buttons. The wish is remembered in
// m_bDefaultBtn, but the type bits passed on are always BS_OWNERDRAW; otherwise the button would
// fall back to the system's drawing.
LRESULT CMyButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    UINT nType = (UINT)wParam & 0x1F;
    if (nType == BS_DEFPUSHBUTTON)
        m_bDefaultBtn = TRUE;
    else if (nType == BS_PUSHBUTTON)
        m_bDefaultBtn = FALSE;
    return CButton::DefWindowProc(BM_SETSTYLE, (wParam & ~(WPARAM)0x1F) | BS_OWNERDRAW, lParam);
}

LRESULT CMyButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Checked (1) and indeterminate (2) both count as checked, since the button knows only two
    // states.
    SetCheckState((wParam == 1 || wParam == 2) ? 1 : 0, TRUE);
    return 0;
}

LRESULT CMyButton::OnGetCheck(WPARAM, LPARAM)
{
    return GetCheck();
}

HBRUSH CMyButton::CtlColor(CDC*, UINT)
{
    return (HBRUSH)::GetStockObject(NULL_BRUSH);
}

void CMyButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    // The copy shows the parent in the old colours; the next paint takes a new one.
    DropParentBack();
}

BOOL CMyButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hPointer != NULL)
    {
        ::SetCursor(m_hPointer);
        // TRUE ends the handling, so the default code does not set its own cursor over this one.
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

void CMyButton::ClearHover()
{
    // Repaints only when the hover state really changes, which lets the other handlers call this
    // freely.
    if (m_bFlatMode && m_bHot)
    {
        m_bHot = FALSE;
        Invalidate();
    }
}

void CMyButton::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    ClearHover();
}

void CMyButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    if (!m_bFlatMode)
        return;
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    HWND hUnder = ::WindowFromPoint(ptScreen);
    // A drag that comes in with the left button held down does not light up the button.
    if ((nFlags & MK_LBUTTON) && !m_bHot)
        return;
    // During a press the button has the capture and gets moves from outside too, so the window
    // under the pointer is looked up. Unless m_bTrackAlways is set, hovering also needs an active
    // window in this thread.
    if (hUnder == m_hWnd && (m_bTrackAlways || ::GetActiveWindow() != NULL))
    {
        if (!m_bHot)
        {
            m_bHot = TRUE;
            Invalidate();
            // A leave request is used up by one WM_MOUSELEAVE, so it is made anew at each entry.
            TRACKMOUSEEVENT track = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
        return;
    }
    ClearHover();
}

void CMyButton::OnMouseLeave()
{
    ClearHover();
}

void CMyButton::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CButton::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        ClearHover();
}

void CMyButton::OnEnable(BOOL bEnable)
{
    CButton::OnEnable(bEnable);
    if (!bEnable)
    {
        HWND hParent = ::GetParent(m_hWnd);
        // A disabled window that keeps the focus would swallow the keyboard. The focus moves to
        // the next tab stop, or to the parent when there is no other.
        if (hParent != NULL && ::GetFocus() == m_hWnd)
        {
            HWND hNext = ::GetNextDlgTabItem(hParent, m_hWnd, FALSE);
            ::SetFocus(hNext != NULL && hNext != m_hWnd ? hNext : hParent);
        }
        ClearHover();
    }
}

void CMyButton::OnCancelMode()
{
    CButton::OnCancelMode();
    ClearHover();
}

BOOL CMyButton::OnClickedReflect()
{
    // The button acts first, so in check mode a parent that asks for the state in its click
    // handler gets the new one.
    OnButtonClicked();
    // The parent sees the click as well.
    return FALSE;
}

// Does only one thing per click, in this order: toggle in check mode, open the menu if one is
// attached, else open the link if one is set.
BOOL CMyButton::OnButtonClicked()
{
    SetFocus();
    if (m_bCheckMode)
    {
        m_nChecked = m_nChecked ? 0 : 1;
        Invalidate();
        return TRUE;
    }
    if (m_hPopup != NULL)
    {
        // A loaded menu resource is a bar; its first submenu is the part that can pop up.
        HMENU hSub = ::GetSubMenu(m_hPopup, 0);
        if (hSub != NULL)
        {
            // Makes DrawItem show the button pressed while the menu is open. TrackPopupMenu
            // returns only after the menu has closed.
            m_bMenuOpen = TRUE;
            Invalidate();
            CRect rc;
            GetWindowRect(&rc);
            int nCommand = (int)::TrackPopupMenu(
                hSub, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON | TPM_NONOTIFY | TPM_RETURNCMD, rc.left,
                rc.bottom, 0, m_hWnd, NULL);
            m_bMenuOpen = FALSE;
            Invalidate();
            // 0 means the menu was left without a choice. The command is posted, not sent, so the
            // owner handles it after this click is finished.
            if (nCommand != 0 && m_hMenuOwner != NULL)
                ::PostMessage(m_hMenuOwner, WM_COMMAND, MAKEWPARAM(nCommand, 0), 0);
        }
        return TRUE;
    }
    if (m_szLink[0] != '\0')
        AfxShellExecute(NULL, "open", m_szLink, NULL, NULL, SW_SHOWMAXIMIZED);
    return TRUE;
}

void CMyButton::DropParentBack()
{
    if (m_dcParentBack.GetSafeHdc() != NULL)
    {
        // The bitmap is taken out of the DC before both are deleted, as a selected bitmap cannot
        // be deleted.
        if (m_pOldParentBmp != NULL)
            ::SelectObject(m_dcParentBack.GetSafeHdc(), m_pOldParentBmp);
        m_dcParentBack.DeleteDC();
    }
    m_pOldParentBmp = NULL;
    m_bmpParentBack.DeleteObject();
}

// Fills the button with what the parent shows beneath it. The first call copies that area from the
// parent's DC and keeps it; later calls use the copy, because by then the button's own pixels lie
// there. DropParentBack makes the next paint copy again.
void CMyButton::PaintParentBack(CDC* pDC)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    if (m_dcParentBack.GetSafeHdc() == NULL)
    {
        CWnd* pParent = GetParent();
        if (pParent == NULL)
            return;
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        // The parent's DC counts from its client corner, so the button's screen position has to be
        // converted first.
        pParent->ScreenToClient(&rcWindow);
        CClientDC parentDC(pParent);
        m_dcParentBack.CreateCompatibleDC(&parentDC);
        m_bmpParentBack.CreateCompatibleBitmap(&parentDC, rcClient.Width(), rcClient.Height());
        m_pOldParentBmp = ::SelectObject(m_dcParentBack.GetSafeHdc(), m_bmpParentBack.GetSafeHandle());
        m_dcParentBack.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &parentDC, rcWindow.left, rcWindow.top,
                              SRCCOPY);
    }
    pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &m_dcParentBack, 0, 0, SRCCOPY);
}

int CMyButton::DrawFace(CDC* pDC, CRect& r, BOOL bPressed)
{
    // Hover and press win over focus, and focus wins over the resting colour.
    COLORREF cr = (m_bHot || bPressed) ? m_crStates[0] : (m_bHasFocus ? m_crStates[4] : m_crStates[2]);
    pDC->FillSolidRect(&r, cr);
    return 0;
}

int CMyButton::DrawOutline(CDC* pDC, CRect& r, BOOL bPressed)
{
    // Dark above and light below looks sunken; the reverse looks raised.
    if (bPressed)
        pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    else
        pDC->Draw3dRect(&r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    return 0;
}

// Sets pt to the image's corner and takes the image's room away from rcCaption, so it must run
// before the caption is laid out. For a 100 by 24 button with a 16 by 16 image and a caption,
// place 0 gives x 3, y 4 and a caption starting at 19.
void CMyButton::PlaceImage(const CRect& rcItem, CRect& rcCaption, BOOL bHasCaption, BOOL bPressed, int w, int h,
                           CPoint& pt) const
{
    CRect rcClient = rcItem;
    switch (m_nImagePlace)
    {
    case 0:
        if (bHasCaption)
        {
            pt.x = rcItem.left + 3;
            rcCaption.left += w + 3;
        }
        else
            pt.x = rcItem.left + (rcItem.Width() - w) / 2;
        pt.y = rcItem.top + (rcItem.Height() - h) / 2;
        break;
    case 1:
        pt.x = rcItem.left + (rcItem.Width() - w) / 2;
        if (bHasCaption)
        {
            pt.y = 3;
            rcCaption.top += h;
        }
        else
            pt.y = rcItem.top + (rcItem.Height() - h) / 2;
        break;
    default:
        if (bHasCaption)
        {
            // With a width of 100 and a 16-pixel image the caption runs from 3 to 100 - 16 - 3 =
            // 81, where the image begins.
            rcCaption = CRect(3, rcCaption.top, rcCaption.Width() - w - 3, rcCaption.bottom);
            pt.x = rcClient.right - w - 3;
            pt.y = rcItem.top + (rcItem.Height() - h) / 2;
        }
        else
        {
            pt.x = rcItem.left + (rcItem.Width() - w) / 2;
            pt.y = rcItem.top;
        }
        break;
    }
    // The image moves with the pressed button, as the caption does in DrawItem. A check button
    // stays down while checked, so its content is not moved.
    if (bPressed && !m_bCheckMode)
        pt.Offset(1, 1);
}

void CMyButton::DrawImage(CDC* pDC, const CRect& rcItem, CRect& rcCaption, BOOL bHasCaption, BOOL bPressed,
                          BOOL bDisabled)
{
    // Decides when the second image is used: in check mode while the button is not down, otherwise
    // while it is neither pressed nor hovered. Without a second image the first serves all states.
    BOOL bRest = m_bCheckMode ? !bPressed : (!bPressed && !m_bHot);
    if (m_iconPair[0].m_hIcon != NULL)
    {
        int i = (bRest && m_iconPair[1].m_hIcon != NULL) ? 1 : 0;
        CPoint pt;
        PlaceImage(rcItem, rcCaption, bHasCaption, bPressed, (int)m_iconPair[i].m_dwWidth,
                   (int)m_iconPair[i].m_dwHeight, pt);
        pDC->DrawState(pt, CSize((int)m_iconPair[i].m_dwWidth, (int)m_iconPair[i].m_dwHeight), m_iconPair[i].m_hIcon,
                       DSS_NORMAL | (bDisabled ? DSS_DISABLED : 0), (HBRUSH)NULL);
    }
    else if (m_bitmapPair[0].m_hBitmap != NULL)
    {
        // Mask pixels that are white take the background colour when copied to a colour DC; white
        // leaves the face unchanged under SRCAND.
        pDC->SetBkColor(RGB(255, 255, 255));
        int i = (bRest && m_bitmapPair[1].m_hBitmap != NULL) ? 1 : 0;
        const BITMAP_IMAGE& image = m_bitmapPair[i];
        CPoint pt;
        PlaceImage(rcItem, rcCaption, bHasCaption, bPressed, (int)image.m_dwWidth, (int)image.m_dwHeight, pt);
        HDC hMem = ::CreateCompatibleDC(pDC->GetSafeHdc());
        // The mask first blackens the image's shape on the face, then the bitmap is ORed in. Its
        // transparent pixels are black and change nothing.
        HGDIOBJ hOld = ::SelectObject(hMem, image.m_hMask);
        ::BitBlt(pDC->GetSafeHdc(), pt.x, pt.y, image.m_dwWidth, image.m_dwHeight, hMem, 0, 0, SRCAND);
        ::SelectObject(hMem, image.m_hBitmap);
        ::BitBlt(pDC->GetSafeHdc(), pt.x, pt.y, image.m_dwWidth, image.m_dwHeight, hMem, 0, 0, SRCPAINT);
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
    }
}

void CMyButton::DrawEmbossed(CDC* pDC, const CString& strText, CRect rc, UINT nFormat)
{
    // The light copy lies one pixel right and below and is drawn first, so the dark text covers it
    // and looks engraved.
    CRect rcHighlight = rc;
    rcHighlight.OffsetRect(1, 1);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    pDC->DrawText(strText, &rcHighlight, nFormat);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
    pDC->DrawText(strText, &rc, nFormat);
}

// Refreshes the state fields from the draw request, then paints from back to front; a later step
// covers an earlier one, so the order matters.
void CMyButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    BOOL bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    // A check button also looks pressed while checked, a menu button while its menu is open.
    m_bDown = m_bCheckMode ? (bSelected || m_nChecked) : (bSelected || m_bMenuOpen);
    m_bHasFocus = (lpDrawItemStruct->itemState & ODS_FOCUS) != 0;
    m_bInactive = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    CRect r = lpDrawItemStruct->rcItem;
    pDC->SetBkMode(TRANSPARENT);
    if (!m_bFlatMode && !m_bNoDefaultFrame && (m_bHasFocus || m_bDefaultBtn))
    {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(&r, &black);
        // The face and edges move inside the black frame, which marks the focused or default
        // button.
        r.DeflateRect(1, 1);
    }
    if (m_bParentBack)
        PaintParentBack(pDC);
    else
        DrawFace(pDC, r, m_bDown);
    if (m_bDown)
    {
        if (!m_bFlatMode)
        {
            CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
            pDC->FrameRect(&r, &shadow);
        }
        else if (m_bShowEdge)
            DrawOutline(pDC, r, TRUE);
    }
    else if (!m_bFlatMode)
    {
        // Four corner lines make the raised edge: light outside and inside at the top left, then
        // dark outside and shadow inside at the bottom right.
        Line(pDC, ::GetSysColor(COLOR_BTNHIGHLIGHT), r.left, r.bottom - 1, r.left, r.top, r.right, r.top);
        Line(pDC, ::GetSysColor(COLOR_3DLIGHT), r.left + 1, r.bottom - 1, r.left + 1, r.top + 1, r.right, r.top + 1);
        Line(pDC, ::GetSysColor(COLOR_3DDKSHADOW), r.left, r.bottom - 1, r.right - 1, r.bottom - 1, r.right - 1,
             r.top - 1);
        Line(pDC, ::GetSysColor(COLOR_BTNSHADOW), r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2, r.right - 2,
             r.top);
    }
    else if (m_bHot && m_bShowEdge)
        DrawOutline(pDC, r, FALSE);

    CString strCaption;
    GetWindowText(strCaption);
    // Image and caption use the full rectangle, not the shrunken r, so they do not jump when the
    // black frame comes or goes.
    CRect rcItem = lpDrawItemStruct->rcItem;
    CRect rcCaption = rcItem;
    DrawImage(pDC, rcItem, rcCaption, !strCaption.IsEmpty(), m_bDown, m_bInactive);
    if (!strCaption.IsEmpty())
    {
        if (m_bDown && !m_bCheckMode)
            rcCaption.OffsetRect(1, 1);
        CRect rcText = rcCaption;
        // Only measures: DT_CALCRECT sets rcText to the size of the wrapped text. The text is then
        // centred by hand: 40 by 12 in a space of 80 by 24 moves by 20 and 6.
        pDC->DrawText(strCaption, &rcText, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
        CRect rcDraw = rcCaption;
        rcDraw.OffsetRect((rcCaption.Width() - rcText.Width()) / 2, (rcCaption.Height() - rcText.Height()) / 2);
        rcDraw.right = rcDraw.left + rcText.Width();
        rcDraw.bottom = rcDraw.top + rcText.Height();
        if (!m_bInactive)
        {
            pDC->SetTextColor((m_bHot || m_bDown) ? m_crStates[1] : m_crStates[3]);
            pDC->DrawText(strCaption, &rcDraw, DT_WORDBREAK | DT_CENTER);
        }
        else
            DrawEmbossed(pDC, strCaption, rcDraw, DT_WORDBREAK | DT_CENTER);
    }
    // A flat button shows its focus rectangle only when m_bFlatFocusRect asks for it.
    if (m_bHasFocus && (!m_bFlatMode || m_bFlatFocusRect))
    {
        CRect rcFocus = r;
        rcFocus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&rcFocus);
    }
}

CMyCheckButton::CMyCheckButton()
{
    m_bNoDefaultFrame = TRUE;
}

CMyCheckButton::~CMyCheckButton() {}

void CMyCheckButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    // Only the press counts here; the check mark is chosen separately in DrawFace from m_nChecked.
    m_bDown = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    m_bHasFocus = (lpDrawItemStruct->itemState & ODS_FOCUS) != 0;
    m_bInactive = (lpDrawItemStruct->itemState & ODS_DISABLED) != 0;
    pDC->SetBkMode(TRANSPARENT);
    CRect r = lpDrawItemStruct->rcItem;
    DrawFace(pDC, r, m_bDown);
    BOOL bLeftText = (GetStyle() & BS_LEFTTEXT) != 0;
    CRect c = r;
    // The box is 13 pixels wide, and two more keep it apart from the text.
    if (bLeftText)
        c.right -= 15;
    else
        c.left += 15;
    c.DeflateRect(1, 1);
    CString strCaption;
    GetWindowText(strCaption);
    // Returns before the font is selected, so there is nothing to restore.
    if (strCaption.IsEmpty())
        return;
    CFont* pOldFont = pDC->SelectObject(GetFont());
    CRect rcText = c;
    pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
    // Centres the measured line: with c from 1 to 23 and a text 12 high, the bottom is 13, so it
    // moves (23 - 13) / 2 = 5 down.
    rcText.OffsetRect(0, (c.bottom - rcText.bottom) / 2);
    DWORD dwStyle = GetStyle();
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked bits are compared as a whole;
    // testing a single bit would mistake right-aligned text for centred text.
    if ((dwStyle & BS_CENTER) == BS_CENTER)
        rcText.OffsetRect((c.right - rcText.right) / 2, 0);
    else if ((dwStyle & BS_CENTER) == BS_RIGHT)
        rcText.OffsetRect(c.right - rcText.right, 0);
    if (m_bInactive)
        DrawEmbossed(pDC, strCaption, rcText, DT_SINGLELINE | DT_VCENTER);
    else
    {
        pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_VCENTER);
        // One pixel on each side keeps the focus rectangle off the letters.
        rcText.InflateRect(1, 0);
        if (m_bHasFocus)
            pDC->DrawFocusRect(&rcText);
    }
    pDC->SelectObject(pOldFont);
}

int CMyCheckButton::DrawFace(CDC* pDC, CRect& r, BOOL bPressed)
{
    // The parent's background first, whatever m_bParentBack says: the buffer starts
    // black, and only the box itself is copied over it.
    CBufferDC dc(pDC);
    PaintParentBack(&dc);
    // Number of the box picture, from 1: normal, hovered, pressed, disabled, then the same four
    // checked. Disabled wins over pressed, and pressed over hovered. A checked, hovered box is 2 +
    // 4 = 6 and starts at (6 - 1) * 13 = 65 in the strip.
    int k;
    if (m_bInactive)
        k = 4;
    else if (bPressed)
        k = 3;
    else if (m_bHot)
        k = 2;
    else
        k = 1;
    if (m_nChecked)
        k += 4;
    HINSTANCE hInstance = AfxFindResourceHandle(MAKEINTRESOURCE(IDB_CHECK_STRIP), RT_BITMAP);
    HBITMAP hStrip = hInstance != NULL ? ::LoadBitmapA(hInstance, MAKEINTRESOURCE(IDB_CHECK_STRIP)) : NULL;
    // Without the strip only the parent's background is painted.
    if (hStrip != NULL)
    {
        // With the text on the left the box sits at the right edge, in the room DrawItem keeps
        // free.
        int nBoxLeft = (GetStyle() & BS_LEFTTEXT) ? r.right - 13 : r.left;
        HDC hMem = ::CreateCompatibleDC(dc.GetSafeHdc());
        HGDIOBJ hOld = ::SelectObject(hMem, hStrip);
        ::BitBlt(dc.GetSafeHdc(), nBoxLeft, (r.top + r.bottom) / 2 - 6, 13, 13, hMem, (k - 1) * 13, 0, SRCCOPY);
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
        ::DeleteObject(hStrip);
    }
    return 0;
}

int CMyCheckButton::DrawOutline(CDC*, CRect&, BOOL)
{
    return 0;
}
