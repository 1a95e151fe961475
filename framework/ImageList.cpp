/*
 * Pairs each HIMAGELIST with a CImageList so that a handle can be led back to its object. Attach
 * makes a permanent entry for a list the object owns, while FromHandle makes a temporary wrapper
 * for a handle it does not know. The Create overloads go through Attach and destruction goes
 * through Detach, which keeps the map in step with m_hImageList. The remaining methods pass the
 * handle on to the ImageList_ functions.
 */
#include "ImageList.h"
#include "ControlHelpers.h"
#include "Dc.h"
#include "GdiHandleMap.h"
#include "GdiObject.h"
#include "Wnd.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace
{
// With the handle cleared, the destructor of a wrapper finds nothing to destroy, so the list
// itself survives for its real owner.
void ClearImageList(CImageList* pImageList)
{
    pImageList->m_hImageList = NULL;
}

CGdiHandleMap<HIMAGELIST, CImageList>& ImageListMap()
{
    // Built on first use, so it does not depend on the order in which the static objects of
    // different files are constructed.
    static CGdiHandleMap<HIMAGELIST, CImageList> map(ClearImageList);
    return map;
}
}

CImageList::CImageList() : m_hImageList(NULL) {}

CImageList::~CImageList()
{
    DeleteImageList();
}

// Looks for an owning object first, then for an earlier wrapper, and makes a new wrapper only when
// both fail. Asking twice for the same handle thus gives the same object until the temporaries are
// deleted.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST hImageList)
{
    if (hImageList == NULL)
        return NULL;
    CImageList* pImageList = ImageListMap().LookupPermanent(hImageList);
    if (pImageList != NULL)
        return pImageList;
    pImageList = ImageListMap().LookupTemporary(hImageList);
    if (pImageList != NULL)
        return pImageList;
    pImageList = new CImageList;
    // The handle is set directly because Attach would record the wrapper as the permanent owner.
    pImageList->m_hImageList = hImageList;
    ImageListMap().SetTemporary(hImageList, pImageList);
    return pImageList;
}

CImageList* PASCAL CImageList::FromHandlePermanent(HIMAGELIST hImageList)
{
    return hImageList == NULL ? NULL : ImageListMap().LookupPermanent(hImageList);
}

// After this, wrappers obtained from FromHandle are no longer valid, so such pointers should not
// be stored.
void PASCAL CImageList::DeleteTempMap()
{
    ImageListMap().DeleteTemporaries();
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // Refusing NULL is what makes Create return FALSE when the system could not make the list. An
    // object that already holds a list refuses another until it is detached or deleted.
    if (hImageList == NULL || m_hImageList != NULL)
        return FALSE;
    m_hImageList = hImageList;
    ImageListMap().SetPermanent(hImageList, this);
    return TRUE;
}

// Ownership passes to the caller, and the handle no longer leads to this object. An empty object
// gives NULL.
HIMAGELIST CImageList::Detach()
{
    HIMAGELIST hImageList = m_hImageList;
    if (hImageList != NULL)
        ImageListMap().RemovePermanent(hImageList, this);
    m_hImageList = NULL;
    return hImageList;
}

BOOL CImageList::DeleteImageList()
{
    if (m_hImageList == NULL)
        return FALSE;
    // Detach takes the entry out of the map before the handle dies; Windows may reuse the value
    // for another list.
    return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    AfxInitCommonControls(ICC_WIN95_CLASSES);
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    // MAKEINTRESOURCE turns the number into a pointer-typed name, which selects the overload
    // below.
    return Create(MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(lpszBitmapID))
        return FALSE;
    BITMAP bm = {};
    // A width of 0 must be turned away here because the bitmap's width is divided by it below.
    if (bitmap.GetBitmap(&bm) == 0 || cx <= 0)
        return FALSE;
    UINT nFlags = (crMask != CLR_NONE ? ILC_MASK : 0) | ILC_COLOR24;
    // Bitmaps of up to 8 bits per pixel get a device-dependent list, deeper ones 24-bit colour. A
    // 4-bit bitmap with a mask colour gives ILC_MASK with ILC_COLORDDB.
    if (bm.bmBitsPixel <= 8 && bm.bmBitsPixel != 0)
        nFlags = (crMask != CLR_NONE ? ILC_MASK : 0) | ILC_COLORDDB;
    // The bitmap is a strip of images side by side: 64 pixels wide with cx 16 gives room for 4,
    // and its height becomes the image height.
    if (!Create(cx, bm.bmHeight, nFlags, bm.bmWidth / cx, nGrow))
        return FALSE;
    // The cast selects the overload that takes a mask bitmap; the other one takes a colour.
    int nResult = crMask != CLR_NONE ? Add(&bitmap, crMask) : Add(&bitmap, (CBitmap*)NULL);
    if (nResult < 0)
    {
        // Leaves the object empty again, so a later Create is not refused by Attach.
        DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

BOOL CImageList::Create(CImageList& imagelist1, int nImage1, CImageList& imagelist2, int nImage2, int dx, int dy)
{
    return Attach(ImageList_Merge(imagelist1.m_hImageList, nImage1, imagelist2.m_hImageList, nImage2, dx, dy));
}

BOOL CImageList::Create(CImageList* pImageList)
{
    if (pImageList == NULL)
        return FALSE;
    return Attach(ImageList_Duplicate(pImageList->m_hImageList));
}

int CImageList::GetImageCount() const
{
    return m_hImageList == NULL ? 0 : ImageList_GetImageCount(m_hImageList);
}

BOOL CImageList::SetImageCount(UINT uNewCount)
{
    return ImageList_SetImageCount(m_hImageList, uNewCount);
}

COLORREF CImageList::SetBkColor(COLORREF cr)
{
    return ImageList_SetBkColor(m_hImageList, cr);
}

COLORREF CImageList::GetBkColor() const
{
    return ImageList_GetBkColor(m_hImageList);
}

BOOL CImageList::GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const
{
    return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo);
}

BOOL CImageList::GetIconSize(int* pcx, int* pcy) const
{
    return ImageList_GetIconSize(m_hImageList, pcx, pcy);
}

CSize CImageList::GetImageSize() const
{
    int cx = 0, cy = 0;
    // Without a list the size is 0 by 0.
    if (m_hImageList != NULL)
        ImageList_GetIconSize(m_hImageList, &cx, &cy);
    return CSize(cx, cy);
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (m_hImageList == NULL || pbmImage == NULL)
        return -1;
    return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(),
                         pbmMask == NULL ? NULL : (HBITMAP)pbmMask->GetSafeHandle());
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (m_hImageList == NULL || pbmImage == NULL)
        return -1;
    // The system marks pixels of this colour as transparent and turns them black in the caller's
    // bitmap.
    return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->GetSafeHandle(), crMask);
}

int CImageList::Add(HICON hIcon)
{
    if (m_hImageList == NULL || hIcon == NULL)
        return -1;
    // Index -1 appends the icon; an existing index would replace that image.
    return ImageList_ReplaceIcon(m_hImageList, -1, hIcon);
}

BOOL CImageList::Remove(int nImage)
{
    // An index of -1 removes all images.
    return m_hImageList != NULL && ImageList_Remove(m_hImageList, nImage);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    if (m_hImageList == NULL || pbmImage == NULL)
        return FALSE;
    return ImageList_Replace(m_hImageList, nImage, (HBITMAP)pbmImage->GetSafeHandle(),
                             pbmMask == NULL ? NULL : (HBITMAP)pbmMask->GetSafeHandle());
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    if (m_hImageList == NULL)
        return -1;
    return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
}

HICON CImageList::ExtractIcon(int nImage)
{
    // The icon is a new one, which the caller must destroy.
    return m_hImageList == NULL ? NULL : ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL);
}

BOOL CImageList::SetOverlayImage(int nImage, int nOverlay)
{
    return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay);
}

BOOL CImageList::Copy(int iDst, int iSrc, UINT uFlags)
{
    return ImageList_Copy(m_hImageList, iDst, m_hImageList, iSrc, uFlags);
}

BOOL CImageList::Copy(int iDst, CImageList* pSrc, int iSrc, UINT uFlags)
{
    if (pSrc == NULL)
        return FALSE;
    return ImageList_Copy(m_hImageList, iDst, pSrc->m_hImageList, iSrc, uFlags);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    if (m_hImageList == NULL || pDC == NULL)
        return FALSE;
    return ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle)
{
    if (m_hImageList == NULL || pDC == NULL)
        return FALSE;
    return ImageList_DrawEx(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}

BOOL CImageList::DrawIndirect(IMAGELISTDRAWPARAMS* pimldp)
{
    if (m_hImageList == NULL || pimldp == NULL)
        return FALSE;
    // The size and the list are filled in here, overwriting what the caller's structure held.
    pimldp->cbSize = sizeof(IMAGELISTDRAWPARAMS);
    pimldp->himl = m_hImageList;
    return ImageList_DrawIndirect(pimldp);
}

// The system keeps the state of the drag, not this object, which is why the later steps can be
// static. The usual order is BeginDrag, DragEnter, DragMove for each mouse move, DragLeave and
// EndDrag.
BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y);
}

void PASCAL CImageList::EndDrag()
{
    ImageList_EndDrag();
}

BOOL PASCAL CImageList::DragMove(CPoint pt)
{
    return ImageList_DragMove(pt.x, pt.y);
}

BOOL CImageList::SetDragCursorImage(int nDrag, CPoint ptHotSpot)
{
    return ImageList_SetDragCursorImage(m_hImageList, nDrag, ptHotSpot.x, ptHotSpot.y);
}

BOOL PASCAL CImageList::DragShowNolock(BOOL bShow)
{
    return ImageList_DragShowNolock(bShow);
}

CImageList* PASCAL CImageList::GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot)
{
    // The drag image belongs to the system, so an unknown handle gets a temporary wrapper.
    return FromHandle(ImageList_GetDragImage(lpPoint, lpPointHotSpot));
}

BOOL PASCAL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    // The point counts from the corner of the whole window, borders included, not from the client
    // area.
    return ImageList_DragEnter(pWndLock->GetSafeHwnd(), point.x, point.y);
}

BOOL PASCAL CImageList::DragLeave(CWnd* pWndLock)
{
    return ImageList_DragLeave(pWndLock->GetSafeHwnd());
}
