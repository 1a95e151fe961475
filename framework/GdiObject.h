#pragma once
// CGdiObject and its family (CPen, CBrush, CFont, CBitmap, CRgn, CPalette):
// thin owners of a real GDI handle.
//
// An object that owns a handle (created or attached) sits in the permanent
// map, so FromHandle of that handle gives the object back (a device context's
// SelectObject returns the caller's own CPen). Any other handle gets a
// temporary wrapper of the right class, owned by the calling thread and freed
// by DeleteTempMap (the application calls it at idle); a temporary wrapper
// never deletes its handle.
//
// Texts (font face names, file names) are GBK; the wide API is used with an
// explicit code page 936 conversion.
#include "FrameworkDefs.h"
#include "Object.h"
#include "Geometry.h"
#include <commctrl.h> // COLORMAP

class CDC;
class CBitmap;

class FWAPI CGdiObject : public CObject
{
    DECLARE_DYNCREATE(CGdiObject)
public:
    HGDIOBJ m_hObject;

    CGdiObject();
    virtual ~CGdiObject();

    operator HGDIOBJ() const { return AfxIsNullObject(this) ? NULL : m_hObject; }
    HGDIOBJ GetSafeHandle() const { return AfxIsNullObject(this) ? NULL : m_hObject; }

    // The permanent object of the handle, else a temporary wrapper of the
    // class that matches the handle's type; NULL for a NULL handle.
    static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
    // Frees the calling thread's temporary wrappers (never their handles).
    static void PASCAL DeleteTempMap();

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();

    // Deletes the handle; FALSE when there is none or GDI refuses.
    BOOL DeleteObject();
    // GetObject of the handle; a font's LOGFONT comes back with its face name
    // in GBK whatever the system's code page.
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    // Attaches a stock object (never deleted: DeleteObject of a stock object is harmless).
    BOOL CreateStockObject(int nIndex);
    BOOL UnrealizeObject();

    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }

protected:
    // Stores a newly made handle and enters it in the permanent map.
    BOOL AttachNew(HGDIOBJ hObject) { return hObject != NULL && Attach(hObject); }
};

class FWAPI CPen : public CGdiObject
{
    DECLARE_DYNAMIC(CPen)
public:
    static CPen* PASCAL FromHandle(HPEN hPen) { return (CPen*)CGdiObject::FromHandle(hPen); }

    CPen();
    // These constructors throw a resource exception when GDI refuses.
    CPen(int nPenStyle, int nWidth, COLORREF crColor);
    CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = NULL);

    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                   const DWORD* lpStyle = NULL);
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
    BOOL ExtCreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0,
                      const DWORD* lpStyle = NULL)
    {
        return CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle);
    }

    operator HPEN() const { return (HPEN)(AfxIsNullObject(this) ? NULL : m_hObject); }
    int GetLogPen(LOGPEN* pLogPen);
    int GetExtLogPen(EXTLOGPEN* pLogPen);
};

class FWAPI CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)
public:
    static CBrush* PASCAL FromHandle(HBRUSH hBrush) { return (CBrush*)CGdiObject::FromHandle(hBrush); }

    CBrush();
    // These constructors throw a resource exception when GDI refuses.
    explicit CBrush(COLORREF crColor);
    CBrush(int nIndex, COLORREF crColor);
    explicit CBrush(CBitmap* pBitmap);

    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateDIBPatternBrush(HGLOBAL hPackedDIB, UINT nUsage);
    BOOL CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage);
    // The system's shared brush of a system colour (deleting it is harmless).
    BOOL CreateSysColorBrush(int nIndex);

    operator HBRUSH() const { return (HBRUSH)(AfxIsNullObject(this) ? NULL : m_hObject); }
    int GetLogBrush(LOGBRUSH* pLogBrush);
};

class FWAPI CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)
public:
    static CFont* PASCAL FromHandle(HFONT hFont) { return (CFont*)CGdiObject::FromHandle(hFont); }

    CFont();

    // Face names are GBK ("宋体" works whatever the system code page).
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // nPointSize in tenths of a point, converted with pDC's vertical
    // resolution and mapping mode (the screen when pDC is NULL).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = NULL);
    // lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = NULL);

    operator HFONT() const { return (HFONT)(AfxIsNullObject(this) ? NULL : m_hObject); }
    // Face name in GBK.
    int GetLogFont(LOGFONT* pLogFont);
};

// A font description read from a file, checked before a font is made from it.
// The face name is terminated within its field in any case; FALSE when a size,
// angle or weight lies beyond what a screen font can have (a damaged file: a
// font made from it can keep a paint busy for minutes or take gigabytes), and
// the caller keeps the font it had instead.
const LONG AFX_STORED_FONT_MAX_SIZE = 512;    // pixels, height and width
const LONG AFX_STORED_FONT_MAX_ANGLE = 3600;  // tenths of a degree, either way
const LONG AFX_STORED_FONT_MAX_WEIGHT = 1000; // FW_HEAVY is 900
FWAPI BOOL AfxCheckStoredLogFont(LOGFONT& lf);

class FWAPI CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)
public:
    static CBitmap* PASCAL FromHandle(HBITMAP hBitmap) { return (CBitmap*)CGdiObject::FromHandle(hBitmap); }

    CBitmap();

    // Bitmap resource found through the resource chain.
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadOEMBitmap(UINT nIDBitmap); // OBM_ ids
    // Bitmap resource with its colours mapped to the system colours.
    BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, LPCOLORMAP lpColorMap = NULL, int nMapSize = 0);
    // A .bmp file (GBK path), as a DIB section by default.
    BOOL LoadFromFile(LPCTSTR lpszPathName, UINT nLoadFlags = LR_CREATEDIBSECTION);

    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);
    // A DIB section of nBitCount bits per pixel (1, 4, 8, 16, 24 or 32; no
    // colour table for the first three: a grey ramp is used), top-down when
    // bTopDown. *ppBits (may be NULL) receives the pixel memory: rows are
    // DWORD-aligned. pDC may be NULL.
    BOOL CreateDIBSection(CDC* pDC, int nWidth, int nHeight, int nBitCount, void** ppBits = NULL, BOOL bTopDown = TRUE);

    operator HBITMAP() const { return (HBITMAP)(AfxIsNullObject(this) ? NULL : m_hObject); }
    int GetBitmap(BITMAP* pBitMap);
    DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
    CSize SetBitmapDimension(int nWidth, int nHeight);
    CSize GetBitmapDimension() const;
};

class FWAPI CRgn : public CGdiObject
{
    DECLARE_DYNAMIC(CRgn)
public:
    static CRgn* PASCAL FromHandle(HRGN hRgn) { return (CRgn*)CGdiObject::FromHandle(hRgn); }

    CRgn();

    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
    BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
    BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode);
    BOOL CreatePolyPolygonRgn(LPPOINT lpPoints, LPINT lpPolyCounts, int nCount, int nPolyFillMode);
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
    BOOL CreateFromPath(CDC* pDC);
    BOOL CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData);

    void SetRectRgn(int x1, int y1, int x2, int y2);
    void SetRectRgn(LPCRECT lpRect);
    // Results are the region types of GDI (NULLREGION, SIMPLEREGION, COMPLEXREGION, ERROR).
    // This region may be one of the sources.
    int CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode);
    int CopyRgn(CRgn* pRgnSrc);
    BOOL EqualRgn(CRgn* pRgn) const;
    int OffsetRgn(int x, int y);
    int OffsetRgn(POINT point);
    int GetRgnBox(LPRECT lpRect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT point) const;
    BOOL RectInRegion(LPCRECT lpRect) const;
    int GetRegionData(LPRGNDATA lpRgnData, int nCount) const;

    operator HRGN() const { return (HRGN)(AfxIsNullObject(this) ? NULL : m_hObject); }
};

class FWAPI CPalette : public CGdiObject
{
    DECLARE_DYNAMIC(CPalette)
public:
    static CPalette* PASCAL FromHandle(HPALETTE hPalette) { return (CPalette*)CGdiObject::FromHandle(hPalette); }

    CPalette();

    BOOL CreatePalette(LPLOGPALETTE lpLogPalette);
    BOOL CreateHalftonePalette(CDC* pDC);

    operator HPALETTE() const { return (HPALETTE)(AfxIsNullObject(this) ? NULL : m_hObject); }
    int GetEntryCount();
    UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const;
    UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
    void AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
    UINT GetNearestPaletteIndex(COLORREF crColor) const;
    BOOL ResizePalette(UINT nNumEntries);
};
