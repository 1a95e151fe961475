#pragma once
// CImageList: owner of a common-control image list (HIMAGELIST).
//
// An object that owns a list (created or attached) sits in the permanent
// map, so FromHandle of that list gives the object back; any other list gets
// a temporary wrapper of the calling thread, freed by DeleteTempMap (or when
// the thread ends), which never destroys its list.
#include "FrameworkDefs.h"
#include "Object.h"
#include "Geometry.h"
#include <commctrl.h>
// ExtractIcon is a macro of the shell header: included here so the member
// gets the same name everywhere.
#include <shellapi.h>

class CDC;
class CBitmap;
class CWnd;

class FWAPI CImageList : public CObject
{
    DECLARE_DYNCREATE(CImageList)
public:
    HIMAGELIST m_hImageList;

    CImageList();
    // Destroys the list it owns.
    virtual ~CImageList();

    operator HIMAGELIST() const { return GetSafeHandle(); }
    // May be called through a NULL pointer.
    HIMAGELIST GetSafeHandle() const { return AfxIsNullObject(this) ? NULL : m_hImageList; }

    static CImageList* PASCAL FromHandle(HIMAGELIST hImageList);
    static CImageList* PASCAL FromHandlePermanent(HIMAGELIST hImageList);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    // nFlags: ILC_ flags (ILC_COLOR.., ILC_MASK); nGrow: images added when the list fills.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    // Bitmap resource (through the resource chain) cut into images cx wide;
    // crMask: the transparent colour (CLR_NONE for none).
    BOOL Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask);
    BOOL Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask);
    // Image nImage1 of list 1 with image nImage2 of list 2 drawn over it at (dx, dy).
    BOOL Create(CImageList& imagelist1, int nImage1, CImageList& imagelist2, int nImage2, int dx, int dy);
    BOOL Create(CImageList* pImageList); // a copy

    int GetImageCount() const;
    BOOL SetImageCount(UINT uNewCount);
    COLORREF SetBkColor(COLORREF cr);
    COLORREF GetBkColor() const;
    BOOL GetImageInfo(int nImage, IMAGEINFO* pImageInfo) const;
    // Size of each image.
    BOOL GetIconSize(int* pcx, int* pcy) const;
    CSize GetImageSize() const;

    // Results: the index of the (first) new image, -1 on failure.
    int Add(CBitmap* pbmImage, CBitmap* pbmMask);
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon);
    BOOL Remove(int nImage); // -1: every image
    BOOL Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask);
    int Replace(int nImage, HICON hIcon);
    // A new icon the caller destroys.
    HICON ExtractIcon(int nImage);
    BOOL SetOverlayImage(int nImage, int nOverlay);
    BOOL Copy(int iDst, int iSrc, UINT uFlags = ILCF_MOVE);
    BOOL Copy(int iDst, CImageList* pSrc, int iSrc, UINT uFlags = ILCF_MOVE);

    // nStyle: ILD_ flags.
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);
    BOOL DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle);
    BOOL DrawIndirect(IMAGELISTDRAWPARAMS* pimldp);

    // Dragging
    BOOL BeginDrag(int nImage, CPoint ptHotSpot);
    static void PASCAL EndDrag();
    static BOOL PASCAL DragMove(CPoint pt);
    BOOL SetDragCursorImage(int nDrag, CPoint ptHotSpot);
    static BOOL PASCAL DragShowNolock(BOOL bShow);
    static CImageList* PASCAL GetDragImage(LPPOINT lpPoint, LPPOINT lpPointHotSpot);
    static BOOL PASCAL DragEnter(CWnd* pWndLock, CPoint point);
    static BOOL PASCAL DragLeave(CWnd* pWndLock);

private:
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
};
