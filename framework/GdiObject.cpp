/*
 * Wraps GDI handles in C++ objects that own them, and hands out temporary wrappers for handles
 * that no object owns. The creation methods pass a new handle to AttachNew, while Attach, Detach
 * and DeleteObject keep a process-wide map of owners in step with m_hObject. FromHandle searches
 * that map first, then the calling thread's temporaries, and makes a wrapper only if both fail.
 * Text is GBK on the outside, so font faces, resource names and paths are converted to UTF-16
 * before the wide Windows calls.
 */
#include "GdiObject.h"
#include "Dc.h"
#include "Exception.h"
#include "GdiHandleMap.h"
#include "TextConvert.h"
#include "ResourceChain.h"

#include <string.h>
#include <vector>

namespace
{

typedef CGdiHandleMap<HGDIOBJ, CGdiObject> GdiObjectMap;

// Run by the map just before it deletes a temporary wrapper. With the handle cleared, the
// destructor's DeleteObject returns at once and the GDI object stays alive for its real owner.
void ClearGdiObject(CGdiObject* pObject)
{
    pObject->m_hObject = NULL;
}

// Built on first use, so objects created during static initialisation already find a working map.
GdiObjectMap& GdiMap()
{
    static GdiObjectMap map(ClearGdiObject);
    return map;
}

// The wrapper class that matches the handle's type.
CRuntimeClass* WrapperClassFor(HGDIOBJ hObject)
{
    // A handle of another kind, or one that is no longer valid, falls to the default and gets a
    // plain CGdiObject.
    switch (::GetObjectType(hObject))
    {
    case OBJ_PEN:
    case OBJ_EXTPEN:
        return RUNTIME_CLASS(CPen);
    case OBJ_BRUSH:
        return RUNTIME_CLASS(CBrush);
    case OBJ_FONT:
        return RUNTIME_CLASS(CFont);
    case OBJ_BITMAP:
        return RUNTIME_CLASS(CBitmap);
    case OBJ_REGION:
        return RUNTIME_CLASS(CRgn);
    case OBJ_PAL:
        return RUNTIME_CLASS(CPalette);
    default:
        return RUNTIME_CLASS(CGdiObject);
    }
}

// Must handle each class that WrapperClassFor can return. One left out would come back as a plain
// CGdiObject, fail the class test in FromHandle and be replaced by a new wrapper on every call.
CGdiObject* NewWrapper(CRuntimeClass* pClass)
{
    if (pClass == RUNTIME_CLASS(CPen))
        return new CPen;
    if (pClass == RUNTIME_CLASS(CBrush))
        return new CBrush;
    if (pClass == RUNTIME_CLASS(CFont))
        return new CFont;
    if (pClass == RUNTIME_CLASS(CBitmap))
        return new CBitmap;
    if (pClass == RUNTIME_CLASS(CRgn))
        return new CRgn;
    if (pClass == RUNTIME_CLASS(CPalette))
        return new CPalette;
    return new CGdiObject;
}

// Copies a GBK face name into a LOGFONTA's face name field, cut on a
// character boundary when too long.
void CopyFaceName(const char* pszSource, size_t nSourceLength, char* pszFace, int nSize)
{
    int nLength = 0;
    // One byte is kept for the terminator. With nSize 32 the limit is 31: after 30 bytes a
    // two-byte character would reach 32, so it is dropped whole and the name ends at 30.
    int nMax = nSize - 1;
    while (nLength < (int)nSourceLength)
    {
        int nChar = ::IsDBCSLeadByteEx(CP_GBK, (BYTE)pszSource[nLength]) ? 2 : 1;
        if (nLength + nChar > nMax)
            break;
        nLength += nChar;
    }
    memcpy(pszFace, pszSource, nLength);
    pszFace[nLength] = '\0';
}

void FaceNameToGbk(const WCHAR* pszWide, char* pszFace, int nSize)
{
    std::string strFace = AfxWideToGbk(pszWide);
    CopyFaceName(strFace.data(), strFace.size(), pszFace, nSize);
}

void LogFontToWide(const LOGFONTA& lf, LOGFONTW& lfw)
{
    // The narrow and wide structures have the same layout up to the face name, so everything
    // before it is copied in one block and only the name needs converting.
    memcpy(&lfw, &lf, offsetof(LOGFONTA, lfFaceName));
    // A face name that fills the whole array may lack a terminator, so the length is bounded by
    // the array size.
    size_t nLength = strnlen(lf.lfFaceName, LF_FACESIZE);
    std::wstring strFace = AfxGbkToWide(lf.lfFaceName, (int)nLength);
    size_t nCopy = strFace.size() < LF_FACESIZE - 1 ? strFace.size() : LF_FACESIZE - 1;
    memcpy(lfw.lfFaceName, strFace.data(), nCopy * sizeof(WCHAR));
    lfw.lfFaceName[nCopy] = L'\0';
}

// The reverse of LogFontToWide. A GBK name can need two bytes per character, so one that fits the
// wide array may be shortened here.
void LogFontToGbk(const LOGFONTW& lfw, LOGFONTA& lf)
{
    memcpy(&lf, &lfw, offsetof(LOGFONTW, lfFaceName));
    FaceNameToGbk(lfw.lfFaceName, lf.lfFaceName, LF_FACESIZE);
}

// The module of the resource chain that holds a bitmap resource.
HINSTANCE FindBitmapModule(LPCTSTR lpszResourceName)
{
    return AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
}

} // namespace

// ---------------------------------------------------------------- CGdiObject

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

CGdiObject::CGdiObject() : m_hObject(NULL) {}

// Whatever handle the object still holds is deleted with it. Call Detach first if the handle must
// outlive the object.
CGdiObject::~CGdiObject()
{
    DeleteObject();
}

// The result is borrowed and must not be deleted by the caller. If it is a temporary wrapper, it
// lasts only until DeleteTempMap runs on this thread or the thread ends, so it should not be
// stored.
CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
    if (hObject == NULL)
        return NULL;
    GdiObjectMap& map = GdiMap();
    CGdiObject* pObject = map.LookupPermanent(hObject);
    if (pObject != NULL)
        return pObject;
    // A temporary left from a handle that was deleted may meet a new object
    // that got the same handle value: it is only reused while it still
    // holds the handle and is of the handle's kind.
    CRuntimeClass* pClass = WrapperClassFor(hObject);
    pObject = map.LookupTemporary(hObject);
    if (pObject != NULL && pObject->m_hObject == hObject && pObject->GetRuntimeClass() == pClass)
        return pObject;
    pObject = NewWrapper(pClass);
    pObject->m_hObject = hObject;
    // Registering also retires a stale wrapper of the same handle value, which stays allocated
    // until the next clean-up.
    map.SetTemporary(hObject, pObject);
    return pObject;
}

// Affects the calling thread only; pointers that FromHandle gave it for unowned handles are
// invalid afterwards.
void PASCAL CGdiObject::DeleteTempMap()
{
    GdiMap().DeleteTemporaries();
}

// Makes this object an owner of the handle. A handle held before is only unregistered, not
// deleted, so call DeleteObject first if it should be freed. NULL is refused and leaves the
// current handle in place.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (hObject == NULL)
        return FALSE;
    if (m_hObject != NULL)
        GdiMap().RemovePermanent(m_hObject, this);
    m_hObject = hObject;
    GdiMap().SetPermanent(hObject, this);
    return TRUE;
}

// Gives the handle back to the caller, who must then delete it. The map entry is keyed by the
// handle, so it is removed before the member is cleared.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ hObject = m_hObject;
    if (hObject != NULL)
        GdiMap().RemovePermanent(hObject, this);
    m_hObject = NULL;
    return hObject;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == NULL)
        return FALSE;
    // Detach runs before the GDI call, so the map entry is gone by the time Windows can reuse the
    // handle value for another object. A second call finds NULL and returns FALSE.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    if (m_hObject == NULL)
        return 0;
    // Fonts are read through the wide call and converted to GBK. A query with a NULL buffer skips
    // this branch and goes to the narrow call, which reports the size needed.
    if (::GetObjectType(m_hObject) == OBJ_FONT && lpObject != NULL)
    {
        // The narrow call would convert the face name with the system's code page.
        LOGFONTW lfw;
        if (::GetObjectW(m_hObject, sizeof(lfw), &lfw) == 0)
            return 0;
        LOGFONTA lf;
        LogFontToGbk(lfw, lf);
        // A smaller buffer gets a partial copy: 28 bytes hold the numeric fields without the face
        // name. A larger one gets no more than the 60 bytes of LOGFONTA, and the return value is
        // the number copied.
        int nCopy = nCount < (int)sizeof(lf) ? nCount : (int)sizeof(lf);
        if (nCopy <= 0)
            return 0;
        memcpy(lpObject, &lf, nCopy);
        return nCopy;
    }
    return ::GetObjectA(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const
{
    return m_hObject == NULL ? 0 : (UINT)::GetObjectType(m_hObject);
}

// Stock handles are shared, so asking twice for one index can leave two objects holding the same
// handle.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return AttachNew(::GetStockObject(nIndex));
}

// Matters for palettes: the next realisation maps all entries to the system palette again instead
// of reusing the earlier mapping.
BOOL CGdiObject::UnrealizeObject()
{
    return m_hObject != NULL && ::UnrealizeObject(m_hObject);
}

// ---------------------------------------------------------------------- CPen

IMPLEMENT_DYNAMIC(CPen, CGdiObject)

CPen::CPen() {}

// Constructors that create their object throw on failure, since they have no result to return. Use
// the default constructor and then a Create method to get a BOOL instead.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    if (!CreatePen(nPenStyle, nWidth, crColor))
        AfxThrowResourceException();
}

CPen::CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    if (!CreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle))
        AfxThrowResourceException();
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return AttachNew(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount, const DWORD* lpStyle)
{
    return AttachNew(::ExtCreatePen(nPenStyle, nWidth, pLogBrush, nStyleCount, lpStyle));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lpLogPen)
{
    return AttachNew(::CreatePenIndirect(lpLogPen));
}

// Suits pens from CreatePen with a plain colour or CreatePenIndirect. Those made through
// ExtCreatePen are described by an EXTLOGPEN and are read with GetExtLogPen.
int CPen::GetLogPen(LOGPEN* pLogPen)
{
    return GetObject(sizeof(LOGPEN), pLogPen);
}

int CPen::GetExtLogPen(EXTLOGPEN* pLogPen)
{
    return GetObject(sizeof(EXTLOGPEN), pLogPen);
}

// -------------------------------------------------------------------- CBrush

IMPLEMENT_DYNAMIC(CBrush, CGdiObject)

CBrush::CBrush() {}

CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(int nIndex, COLORREF crColor)
{
    if (!CreateHatchBrush(nIndex, crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(CBitmap* pBitmap)
{
    if (!CreatePatternBrush(pBitmap))
        AfxThrowResourceException();
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return AttachNew(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    return AttachNew(::CreateHatchBrush(nIndex, crColor));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
    return AttachNew(::CreateBrushIndirect(lpLogBrush));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    // GetSafeHandle accepts a NULL object pointer, so a missing bitmap and an empty one both end
    // in FALSE.
    HBITMAP hBitmap = (HBITMAP)pBitmap->GetSafeHandle();
    return hBitmap != NULL && AttachNew(::CreatePatternBrush(hBitmap));
}

BOOL CBrush::CreateDIBPatternBrush(HGLOBAL hPackedDIB, UINT nUsage)
{
    if (hPackedDIB == NULL)
        return FALSE;
    // The memory is locked only while the brush is created, and the block remains the caller's to
    // free. It must hold header, colour table and pixels in one piece.
    const void* pDib = ::GlobalLock(hPackedDIB);
    BOOL bResult = pDib != NULL && AttachNew(::CreateDIBPatternBrushPt(pDib, nUsage));
    ::GlobalUnlock(hPackedDIB);
    return bResult;
}

BOOL CBrush::CreateDIBPatternBrush(const void* lpPackedDIB, UINT nUsage)
{
    return lpPackedDIB != NULL && AttachNew(::CreateDIBPatternBrushPt(lpPackedDIB, nUsage));
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    return AttachNew(::GetSysColorBrush(nIndex));
}

int CBrush::GetLogBrush(LOGBRUSH* pLogBrush)
{
    return GetObject(sizeof(LOGBRUSH), pLogBrush);
}

// --------------------------------------------------------------------- CFont

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

CFont::CFont() {}

// For font data read back from storage. The face name is terminated in place, even when the result
// is FALSE; the numbers are only tested, never corrected.
BOOL AfxCheckStoredLogFont(LOGFONT& lf)
{
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    // Comparing against both limits avoids negating nValue, which would overflow for the lowest
    // LONG.
    auto within = [](LONG nValue, LONG nLimit) { return nValue >= -nLimit && nValue <= nLimit; };
    return within(lf.lfHeight, AFX_STORED_FONT_MAX_SIZE) && within(lf.lfWidth, AFX_STORED_FONT_MAX_SIZE) &&
           within(lf.lfEscapement, AFX_STORED_FONT_MAX_ANGLE) && within(lf.lfOrientation, AFX_STORED_FONT_MAX_ANGLE) &&
           lf.lfWeight >= 0 && lf.lfWeight <= AFX_STORED_FONT_MAX_WEIGHT;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (lpLogFont == NULL)
        return FALSE;
    // The wide call makes the face name independent of the system's code page, matching what
    // GetObject does when reading it back.
    LOGFONTW lfw;
    LogFontToWide(*lpLogFont, lfw);
    return AttachNew(::CreateFontIndirectW(&lfw));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // Without a face name the field stays empty from the memset, and GDI chooses a font by the
    // other attributes.
    if (lpszFacename != NULL)
        CopyFaceName(lpszFacename, strlen(lpszFacename), lf.lfFaceName, LF_FACESIZE);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfCharSet = DEFAULT_CHARSET;
    // For the moment the height carries tenths of a point, so 90 means 9 points;
    // CreatePointFontIndirect turns it into logical units.
    lf.lfHeight = nPointSize;
    if (lpszFaceName != NULL)
        CopyFaceName(lpszFaceName, strlen(lpszFaceName), lf.lfFaceName, LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

// Here lfHeight is in tenths of a point, unlike in CreateFontIndirect. Without a DC the screen's
// resolution is used.
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (lpLogFont == NULL)
        return FALSE;
    HDC hDC = pDC != NULL ? pDC->m_hAttribDC : ::GetDC(NULL);
    if (hDC == NULL)
        return FALSE;
    // Works on a copy, so the caller's structure keeps its point size.
    LOGFONTA lf = *lpLogFont;
    // Tenths of a point to device pixels, then to logical units of the DC.
    POINT pt;
    pt.x = 0;
    // At 96 pixels per inch, 90 tenths give 96 * 90 / 720 = 12 pixels. MulDiv rounds to nearest,
    // so 100 tenths give 13.
    pt.y = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720);
    ::DPtoLP(hDC, &pt, 1);
    POINT ptOrg = {0, 0};
    ::DPtoLP(hDC, &ptOrg, 1);
    // Subtracting the converted origin removes any offset of the DC's origin, and abs covers
    // mapping modes whose y axis points up. The minus sign asks GDI for character height rather
    // than cell height: 12 pixels in MM_TEXT become -12.
    lf.lfHeight = -abs(pt.y - ptOrg.y);
    if (pDC == NULL)
        ::ReleaseDC(NULL, hDC);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont)
{
    return GetObject(sizeof(LOGFONT), pLogFont);
}

// ------------------------------------------------------------------- CBitmap

IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)

CBitmap::CBitmap() {}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    if (lpszResourceName == NULL)
        return FALSE;
    HINSTANCE hInst = FindBitmapModule(lpszResourceName);
    // A numeric id travels in the pointer itself and must not be read as text, so it is separated
    // out before the name conversion.
    if (IS_INTRESOURCE(lpszResourceName))
        return AttachNew(::LoadBitmapW(hInst, MAKEINTRESOURCEW(LOWORD((ULONG_PTR)lpszResourceName))));
    std::wstring strName = AfxGbkToWide(lpszResourceName);
    return AttachNew(::LoadBitmapW(hInst, strName.c_str()));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCEA(nIDResource));
}

BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap)
{
    // A NULL module selects the bitmaps predefined by Windows, so the resource chain is not
    // searched.
    return AttachNew(::LoadBitmapA(NULL, MAKEINTRESOURCEA(nIDBitmap)));
}

BOOL CBitmap::LoadMappedBitmap(UINT nIDBitmap, UINT nFlags, LPCOLORMAP lpColorMap, int nMapSize)
{
    HINSTANCE hInst = FindBitmapModule(MAKEINTRESOURCEA(nIDBitmap));
    // Colours are replaced while loading, following the lpColorMap pairs; with a NULL map the
    // standard button colours are mapped to the current system colours.
    return AttachNew(::CreateMappedBitmap(hInst, nIDBitmap, nFlags, lpColorMap, nMapSize));
}

BOOL CBitmap::LoadFromFile(LPCTSTR lpszPathName, UINT nLoadFlags)
{
    if (lpszPathName == NULL || *lpszPathName == '\0')
        return FALSE;
    std::wstring strPath = AfxGbkToWide(lpszPathName);
    // Zero width and height keep the size stored in the file, unless the caller's flags include
    // LR_DEFAULTSIZE.
    return AttachNew(::LoadImageW(NULL, strPath.c_str(), IMAGE_BITMAP, 0, 0, nLoadFlags | LR_LOADFROMFILE));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return AttachNew(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap)
{
    return AttachNew(::CreateBitmapIndirect(lpBitmap));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // The format follows the bitmap selected in this DC. A new memory DC holds a monochrome one,
    // so pass the window's or screen's DC to get a colour bitmap.
    HDC hDC = pDC != NULL ? pDC->m_hDC : ::GetDC(NULL);
    if (hDC == NULL)
        return FALSE;
    BOOL bResult = AttachNew(::CreateCompatibleBitmap(hDC, nWidth, nHeight));
    // Only the screen DC fetched here is released; the caller's DC is left alone.
    if (pDC == NULL)
        ::ReleaseDC(NULL, hDC);
    return bResult;
}

// Makes an ordinary compatible bitmap, so its contents are not discarded by the system.
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return CreateCompatibleBitmap(pDC, nWidth, nHeight);
}

// On success *ppBits points to pixel memory that belongs to the bitmap and is gone once the bitmap
// is deleted; on failure it is NULL. Rows are padded to four bytes: 10 pixels at 24 bits take 30
// bytes and occupy 32.
BOOL CBitmap::CreateDIBSection(CDC* pDC, int nWidth, int nHeight, int nBitCount, void** ppBits, BOOL bTopDown)
{
    if (ppBits != NULL)
        *ppBits = NULL;
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    int nColors = 0;
    switch (nBitCount)
    {
    case 1:
        nColors = 2;
        break;
    case 4:
        nColors = 16;
        break;
    case 8:
        nColors = 256;
        break;
    case 16:
    case 24:
    case 32:
        break;
    default:
        return FALSE;
    }
    // BITMAPINFO has room for one colour only, so the buffer is sized by hand: 8 bits per pixel
    // need 40 + 256 * 4 = 1064 bytes.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + nColors * sizeof(RGBQUAD));
    BITMAPINFO* pInfo = reinterpret_cast<BITMAPINFO*>(info.data());
    pInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    pInfo->bmiHeader.biWidth = nWidth;
    // A negative height puts the top row first in memory; a positive one starts with the bottom
    // row.
    pInfo->bmiHeader.biHeight = bTopDown ? -nHeight : nHeight;
    pInfo->bmiHeader.biPlanes = 1;
    pInfo->bmiHeader.biBitCount = (WORD)nBitCount;
    pInfo->bmiHeader.biCompression = BI_RGB;
    pInfo->bmiHeader.biClrUsed = nColors;
    for (int i = 0; i < nColors; i++)
    {
        // Fills the table with an even grey ramp from black to white. With 16 colours the step is
        // 17, so index 1 gives 17 and index 15 gives 255; with two colours the values are 0 and
        // 255.
        BYTE byGrey = (BYTE)(nColors == 1 ? 0 : i * 255 / (nColors - 1));
        pInfo->bmiColors[i].rgbRed = pInfo->bmiColors[i].rgbGreen = pInfo->bmiColors[i].rgbBlue = byGrey;
        pInfo->bmiColors[i].rgbReserved = 0;
    }
    void* pBits = NULL;
    // NULL is fine here because the DC's palette is consulted only for DIB_PAL_COLORS.
    HDC hDC = pDC != NULL ? pDC->m_hDC : NULL;
    HBITMAP hBitmap = ::CreateDIBSection(hDC, pInfo, DIB_RGB_COLORS, &pBits, NULL, 0);
    if (hBitmap == NULL)
        return FALSE;
    if (!Attach(hBitmap))
    {
        ::DeleteObject(hBitmap);
        return FALSE;
    }
    if (ppBits != NULL)
        *ppBits = pBits;
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap)
{
    return GetObject(sizeof(BITMAP), pBitMap);
}

// Bytes are in the bitmap's own layout, with rows padded to 16 bits: 5 pixels at 24 bits take 15
// bytes and occupy 16.
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    return ::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits);
}

DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
    return ::GetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits);
}

// Stores a preferred size in tenths of a millimetre as a note for other programs; the pixel size
// does not change. Returns the previous value, or 0 by 0 if the call fails.
CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight)
{
    SIZE size = {0, 0};
    ::SetBitmapDimensionEx((HBITMAP)m_hObject, nWidth, nHeight, &size);
    return size;
}

CSize CBitmap::GetBitmapDimension() const
{
    SIZE size = {0, 0};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &size);
    return size;
}

// ---------------------------------------------------------------------- CRgn

IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CRgn::CRgn() {}

// The right and bottom edges are excluded: 0, 0, 10, 10 contains the point 9, 9 but not 10, 10.
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return AttachNew(::CreateRectRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return AttachNew(::CreateRectRgnIndirect(lpRect));
}

BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return AttachNew(::CreateEllipticRgn(x1, y1, x2, y2));
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
    return AttachNew(::CreateEllipticRgnIndirect(lpRect));
}

BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode)
{
    return AttachNew(::CreatePolygonRgn(lpPoints, nCount, nMode));
}

// The points of all polygons follow one another in one array. Counts of 4 and 3 with nCount 2 use
// seven points.
BOOL CRgn::CreatePolyPolygonRgn(LPPOINT lpPoints, LPINT lpPolyCounts, int nCount, int nPolyFillMode)
{
    return AttachNew(::CreatePolyPolygonRgn(lpPoints, lpPolyCounts, nCount, nPolyFillMode));
}

BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return AttachNew(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}

// The path must be finished with EndPath beforehand, and converting it removes it from the DC.
BOOL CRgn::CreateFromPath(CDC* pDC)
{
    return pDC != NULL && AttachNew(::PathToRegion(pDC->m_hDC));
}

BOOL CRgn::CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData)
{
    return AttachNew(::ExtCreateRegion(lpXForm, nCount, pRgnData));
}

// Reshapes the region already held, keeping the same handle; it creates none, so the object must
// have a region first.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2);
}

void CRgn::SetRectRgn(LPCRECT lpRect)
{
    ::SetRectRgn((HRGN)m_hObject, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// The result is written into this object's existing region, so create one first, even an empty
// rectangle. It may also be one of the two sources. The return value tells the kind of region,
// with ERROR for failure.
int CRgn::CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn((HRGN)m_hObject, (HRGN)pRgn1->GetSafeHandle(), (HRGN)pRgn2->GetSafeHandle(), nCombineMode);
}

int CRgn::CopyRgn(CRgn* pRgnSrc)
{
    // RGN_COPY uses only the first source, hence the NULL for the second.
    return ::CombineRgn((HRGN)m_hObject, (HRGN)pRgnSrc->GetSafeHandle(), NULL, RGN_COPY);
}

BOOL CRgn::EqualRgn(CRgn* pRgn) const
{
    return ::EqualRgn((HRGN)m_hObject, (HRGN)pRgn->GetSafeHandle());
}

int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn((HRGN)m_hObject, x, y);
}

int CRgn::OffsetRgn(POINT point)
{
    return ::OffsetRgn((HRGN)m_hObject, point.x, point.y);
}

int CRgn::GetRgnBox(LPRECT lpRect) const
{
    return ::GetRgnBox((HRGN)m_hObject, lpRect);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion((HRGN)m_hObject, x, y);
}

BOOL CRgn::PtInRegion(POINT point) const
{
    return ::PtInRegion((HRGN)m_hObject, point.x, point.y);
}

BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
    return ::RectInRegion((HRGN)m_hObject, lpRect);
}

// Call it with a NULL buffer to learn the size in bytes, then again with a buffer of that size.
// The Windows call takes the size and buffer in the opposite order.
int CRgn::GetRegionData(LPRGNDATA lpRgnData, int nCount) const
{
    return (int)::GetRegionData((HRGN)m_hObject, nCount, lpRgnData);
}

// ------------------------------------------------------------------ CPalette

IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

CPalette::CPalette() {}

BOOL CPalette::CreatePalette(LPLOGPALETTE lpLogPalette)
{
    return lpLogPalette != NULL && AttachNew(::CreatePalette(lpLogPalette));
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC)
{
    HDC hDC = pDC != NULL ? pDC->m_hDC : ::GetDC(NULL);
    if (hDC == NULL)
        return FALSE;
    BOOL bResult = AttachNew(::CreateHalftonePalette(hDC));
    if (pDC == NULL)
        ::ReleaseDC(NULL, hDC);
    return bResult;
}

int CPalette::GetEntryCount()
{
    WORD nEntries = 0;
    // For a palette, GetObject delivers just a 16-bit entry count, so a WORD is the whole buffer.
    if (m_hObject == NULL || ::GetObjectA(m_hObject, sizeof(WORD), &nEntries) == 0)
        return 0;
    return nEntries;
}

UINT CPalette::GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const
{
    return ::GetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}

// Changes the logical palette only; the screen follows when the palette is realised again.
UINT CPalette::SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
{
    return ::SetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}

// Unlike SetPaletteEntries this shows at once on a palette device, but only entries created with
// PC_RESERVED change.
void CPalette::AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors)
{
    ::AnimatePalette((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF crColor) const
{
    return ::GetNearestPaletteIndex((HPALETTE)m_hObject, crColor);
}

// Entries added by growing start out black and should then be filled with SetPaletteEntries;
// shrinking keeps the remaining ones as they are.
BOOL CPalette::ResizePalette(UINT nNumEntries)
{
    return ::ResizePalette((HPALETTE)m_hObject, nNumEntries);
}
