/*
 * Paints a bitmap resource stretched over a button. The id is kept apart from the loaded handle:
 * SetBitmap before attachment only records the id, and PreSubclassWindow loads it once the window
 * exists. While no bitmap is loaded, painting and erasing fall back to the default button
 * handling.
 */
#include "PictureStatic.h"
#include "Dc.h"
#include "ResourceChain.h"

// clang-format off
BEGIN_MESSAGE_MAP(CPictureStatic, CButton)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
// clang-format on

CPictureStatic::CPictureStatic() : m_nBitmapId(0), m_hBitmap(NULL) {}

CPictureStatic::~CPictureStatic()
{
    if (m_hBitmap != NULL)
        ::DeleteObject(m_hBitmap);
}

void CPictureStatic::SetBitmap(UINT nBitmapId)
{
    m_nBitmapId = nBitmapId;
    if (GetSafeHwnd() != NULL)
    {
        LoadBitmap();
        Invalidate();
    }
}

void CPictureStatic::LoadBitmap()
{
    if (m_hBitmap != NULL)
        ::DeleteObject(m_hBitmap);
    // Cleared before the early return, so that id 0 leaves NULL and not a deleted handle.
    m_hBitmap = NULL;
    if (m_nBitmapId == 0)
        return;
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(m_nBitmapId), RT_BITMAP);
    m_hBitmap =
        hInst != NULL ? (HBITMAP)::LoadImageA(hInst, MAKEINTRESOURCE(m_nBitmapId), IMAGE_BITMAP, 0, 0, 0) : NULL;
}

void CPictureStatic::SizeToBitmap()
{
    if (m_hBitmap == NULL || GetSafeHwnd() == NULL)
        return;
    BITMAP bm = {};
    ::GetObjectA(m_hBitmap, sizeof(bm), &bm);
    CRect rectWindow, rectClient;
    GetWindowRect(&rectWindow);
    GetClientRect(&rectClient);
    // The client area takes the bitmap's size; borders stay around it.
    int cx = bm.bmWidth + rectWindow.Width() - rectClient.Width();
    // A window 54 high with a client area 50 high has 4 of border; a bitmap 100 high then gives cy
    // = 104.
    int cy = bm.bmHeight + rectWindow.Height() - rectClient.Height();
    SetWindowPos(NULL, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPictureStatic::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    LoadBitmap();
}

BOOL CPictureStatic::OnEraseBkgnd(CDC*)
{
    // OnPaint covers the whole client area, so erasing first would only flicker.
    return m_hBitmap != NULL ? TRUE : Default();
}

void CPictureStatic::OnPaint()
{
    if (m_hBitmap == NULL)
    {
        // Runs before a CPaintDC exists: BeginPaint would validate the update region and leave the
        // default handler nothing to paint.
        Default();
        return;
    }
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    BITMAP bm = {};
    ::GetObjectA(m_hBitmap, sizeof(bm), &bm);
    HDC hMem = ::CreateCompatibleDC(dc.m_hDC);
    // The old object must go back before DeleteDC, so that m_hBitmap is free for a later
    // DeleteObject.
    HGDIOBJ hOld = ::SelectObject(hMem, m_hBitmap);
    ::SetStretchBltMode(dc.m_hDC, COLORONCOLOR);
    ::StretchBlt(dc.m_hDC, 0, 0, rect.Width(), rect.Height(), hMem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
}
