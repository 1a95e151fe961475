/*
 * Wraps GDI device contexts for callers whose text is GBK. Drawing goes to m_hDC, while measuring
 * and mapping queries read m_hAttribDC. Attach makes the two equal; SetAttribDC and SetOutputDC
 * can split them, and the shared setters then write to both so that measurements keep matching the
 * output. Attach and Detach also keep a handle map in step, which FromHandle searches. Text to
 * draw or measure is converted to wide characters first, and character positions are mapped back
 * to bytes. CMetaFileDC uses the same object to record a metafile, which closing hands to the
 * caller.
 */
#include "Dc.h"
#include "GdiHandleMap.h"
#include "TextConvert.h"

#include <stdlib.h>
#include <string.h>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// Attach enters permanent objects here, FromHandle temporary ones.
typedef CGdiHandleMap<HDC, CDC> DcMap;

// Given to the map for the objects it manages. With m_hDC NULL the CDC destructor skips DeleteDC,
// so a wrapper around a borrowed handle can go away without deleting that handle.
void ClearDc(CDC* pDC)
{
    pDC->m_hDC = NULL;
    pDC->m_hAttribDC = NULL;
}

// The map is built on the first call, so it is ready even when a CDC is used during the
// construction of other static objects.
DcMap& DcHandleMap()
{
    static DcMap map(ClearDc);
    return map;
}

// A HIMETRIC unit is 0.01 mm and an inch is 25.4 mm, hence 2540 units to the inch.
const int kHimetricPerInch = 2540;

// GBK bytes of a text call; nCount -1 (or any negative) means up to the zero.
std::wstring Wide(LPCTSTR lpszString, int nCount)
{
    // NULL and a zero count both give an empty string, so the callers can pass c_str() and size()
    // on without a check of their own.
    if (lpszString == NULL || nCount == 0)
        return std::wstring();
    return AfxGbkToWide(lpszString, nCount < 0 ? -1 : nCount);
}

// The extents of a text call on one of the two DCs.
CSize TextExtentOn(HDC hDC, LPCTSTR lpszString, int nCount)
{
    // GDI must get the length of the converted string, not nCount: an ASCII letter plus one
    // double-byte character is 3 bytes but 2 wide characters.
    std::wstring strText = Wide(lpszString, nCount);
    // Starts at zero so that a failed measurement gives an empty size instead of random values.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, strText.c_str(), (int)strText.size(), &size);
    return size;
}

CSize TabbedTextExtentOn(HDC hDC, LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions)
{
    std::wstring strText = Wide(lpszString, nCount);
    // The API packs the result into one DWORD, width in the low word and height in the high word:
    // 0x00100064 is 100 wide and 16 high.
    return CSize(::GetTabbedTextExtentW(hDC, strText.c_str(), (int)strText.size(), nTabPositions, lpnTabStopPositions));
}

// A size from the units of one extent to those of the other (the mapping's
// scale without its direction); left as it is when sizeFrom is empty.
void ScaleSize(LPSIZE lpSize, const CSize& sizeTo, const CSize& sizeFrom)
{
    // A zero divisor would make MulDiv return -1, which would look like a real size.
    if (sizeFrom.cx == 0 || sizeFrom.cy == 0)
        return;
    // The signs of the extents only give the axis direction and are dropped. With sizeTo.cx 1000
    // and sizeFrom.cx -500, a width of 50 becomes 50 * 1000 / 500 = 100. MulDiv keeps a 64-bit
    // intermediate product and rounds.
    lpSize->cx = ::MulDiv(lpSize->cx, abs(sizeTo.cx), abs(sizeFrom.cx));
    lpSize->cy = ::MulDiv(lpSize->cy, abs(sizeTo.cy), abs(sizeFrom.cy));
}

// Converts the text one character at a time so that every wide character
// gets the widths of its GBK bytes (a double-byte character the sum of both).
void WideWithWidths(LPCTSTR lpszString, UINT nCount, const INT* lpDx, std::wstring& strWide, std::vector<INT>& widths)
{
    UINT i = 0;
    while (i < nCount)
    {
        // A lead byte in the last position has no partner within nCount and is taken as a single
        // byte, which keeps lpszString[i + 1] and lpDx[i + 1] in range.
        UINT nChar = (i + 1 < nCount && ::IsDBCSLeadByteEx(CP_GBK, (BYTE)lpszString[i])) ? 2 : 1;
        std::wstring strChar = AfxGbkToWide(lpszString + i, (int)nChar);
        // Something must stand in for an unconvertible character, or its width would be lost and
        // the text after it would move left.
        if (strChar.empty())
            strChar = L"?";
        // With bytes "A", lead, trail and widths 8, 7, 7 the result is two wide characters with
        // widths 8 and 14.
        INT nWidth = lpDx[i] + (nChar == 2 ? lpDx[i + 1] : 0);
        for (size_t k = 0; k < strChar.size(); k++)
        {
            strWide += strChar[k];
            // If one GBK character gives several wide ones, the first carries the whole width and
            // the rest 0, so the sum stays right and both containers keep the same length.
            widths.push_back(k == 0 ? nWidth : 0);
        }
        i += nChar;
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CDC, CObject)

CDC::CDC() : m_hDC(NULL), m_hAttribDC(NULL), m_bPrinting(FALSE) {}

CDC::~CDC()
{
    // Detach runs first as the argument, so the handle has left the map before GDI frees it and
    // may reuse its value. An object emptied by Detach deletes nothing.
    if (m_hDC != NULL)
        ::DeleteDC(Detach());
}

// Looks for an attached object first, then for a temporary wrapper, and creates a wrapper if there
// is neither. A wrapper does not own the handle and may be gone after DeleteTempMap, so callers
// should not store the pointer.
CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    if (hDC == NULL)
        return NULL;
    DcMap& map = DcHandleMap();
    CDC* pDC = map.LookupPermanent(hDC);
    if (pDC != NULL)
        return pDC;
    pDC = map.LookupTemporary(hDC);
    if (pDC != NULL)
        return pDC;
    pDC = new CDC;
    // Set directly and not through Attach, which would register the wrapper as a permanent owner.
    pDC->m_hDC = pDC->m_hAttribDC = hDC;
    map.SetTemporary(hDC, pDC);
    return pDC;
}

// Drops the wrappers made by FromHandle; pointers it returned for handles without an attached
// object are invalid afterwards.
void PASCAL CDC::DeleteTempMap()
{
    DcHandleMap().DeleteTemporaries();
}

// Takes over the handle: from now on the destructor deletes it unless Detach is called first. NULL
// returns FALSE and changes nothing, which is how the Create methods report failure.
BOOL CDC::Attach(HDC hDC)
{
    if (hDC == NULL)
        return FALSE;
    // The map entry for the previous handle must go, or FromHandle would still return this object
    // for it. The previous handle is not deleted here.
    if (m_hDC != NULL)
        DcHandleMap().RemovePermanent(m_hDC, this);
    m_hDC = hDC;
    DcHandleMap().SetPermanent(hDC, this);
    // Joins the two handles again, even if a separate attribute DC was set before.
    SetAttribDC(m_hDC);
    return TRUE;
}

// Gives the output handle back to the caller, who must delete it, and leaves the object empty. A
// separate attribute DC is just forgotten; its owner still has to free it.
HDC CDC::Detach()
{
    HDC hDC = m_hDC;
    // Has to come before the release calls, while the object still holds the handle it is
    // registered under.
    if (hDC != NULL)
        DcHandleMap().RemovePermanent(hDC, this);
    ReleaseAttribDC();
    ReleaseOutputDC();
    return hDC;
}

// Stores the handle without taking ownership; the destructor deletes m_hDC, not this one.
void CDC::SetAttribDC(HDC hDC)
{
    m_hAttribDC = hDC;
}

// Changes the member only, without an entry in the handle map. A handle set here is still deleted
// by the destructor unless ReleaseOutputDC or Detach clears it first.
void CDC::SetOutputDC(HDC hDC)
{
    m_hDC = hDC;
}

void CDC::ReleaseAttribDC()
{
    m_hAttribDC = NULL;
}

// Clears the member without deleting the handle or touching the map.
void CDC::ReleaseOutputDC()
{
    m_hDC = NULL;
}

BOOL CDC::CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    // A failed creation yields NULL, which Attach turns into FALSE. lpInitData must point to the
    // byte-character form of DEVMODE.
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
}

BOOL CDC::CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateICA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // Without a source DC the new memory DC is compatible with the screen. It starts with a 1 by 1
    // monochrome bitmap, so select a bitmap before drawing.
    return Attach(::CreateCompatibleDC(pDC != NULL ? pDC->m_hDC : NULL));
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == NULL)
        return FALSE;
    // Same order as in the destructor: out of the map first, then deleted.
    return ::DeleteDC(Detach());
}

// ------------------------------------------------------------- device state

int CDC::SaveDC()
{
    int nRetVal = 0;
    if (m_hAttribDC != NULL)
        nRetVal = ::SaveDC(m_hAttribDC);
    // The two DCs may be at different save levels, say 3 and 1, so no single positive number fits
    // both; -1 means the latest save on each.
    if (m_hDC != m_hAttribDC && ::SaveDC(m_hDC) != 0)
        nRetVal = -1; // the two DCs restore with -1 only
    return nRetVal;
}

// With split DCs pass -1, the value SaveDC returned, because nSavedDC goes to both.
BOOL CDC::RestoreDC(int nSavedDC)
{
    BOOL bRetVal = TRUE;
    if (m_hDC != m_hAttribDC)
        bRetVal = ::RestoreDC(m_hDC, nSavedDC);
    if (m_hAttribDC != NULL)
        bRetVal = (bRetVal && ::RestoreDC(m_hAttribDC, nSavedDC));
    return bRetVal;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hAttribDC, nIndex);
}

UINT CDC::SetBoundsRect(LPCRECT lpRectBounds, UINT flags)
{
    return ::SetBoundsRect(m_hDC, lpRectBounds, flags);
}

UINT CDC::GetBoundsRect(LPRECT lpRectBounds, UINT flags)
{
    return ::GetBoundsRect(m_hAttribDC, lpRectBounds, flags);
}

BOOL CDC::ResetDC(const DEVMODE* lpDevMode)
{
    return ::ResetDCA(m_hAttribDC, lpDevMode) != NULL;
}

// -------------------------------------------------------------- drawing tools

CPoint CDC::GetBrushOrg() const
{
    POINT point = {0, 0};
    ::GetBrushOrgEx(m_hDC, &point);
    return point;
}

// Returns the previous origin, so a caller can put it back after drawing with a shifted pattern.
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT point = {0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &point);
    return point;
}

CPoint CDC::SetBrushOrg(POINT point)
{
    return SetBrushOrg(point.x, point.y);
}

CPen* CDC::GetCurrentPen() const
{
    // The pen in the DC may have been selected as a raw handle; FromHandle finds its object or
    // supplies one. The other GetCurrent methods work the same way.
    return CPen::FromHandle((HPEN)::GetCurrentObject(m_hAttribDC, OBJ_PEN));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle((HBRUSH)::GetCurrentObject(m_hAttribDC, OBJ_BRUSH));
}

CPalette* CDC::GetCurrentPalette() const
{
    return CPalette::FromHandle((HPALETTE)::GetCurrentObject(m_hAttribDC, OBJ_PAL));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle((HFONT)::GetCurrentObject(m_hAttribDC, OBJ_FONT));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    // Reads the output DC, unlike its neighbours, because SelectObject puts bitmaps into that DC
    // alone.
    return CBitmap::FromHandle((HBITMAP)::GetCurrentObject(m_hDC, OBJ_BITMAP));
}

// The common path for pens, brushes, fonts and stock objects. Both DCs get the object, so text
// measured on one matches text drawn on the other. The old object returned is the attribute DC's
// when there is one; a NULL argument selects nothing and returns NULL.
HGDIOBJ CDC::SelectHandle(HGDIOBJ hObject)
{
    if (hObject == NULL)
        return NULL;
    HGDIOBJ hOldObject = NULL;
    // When both members hold the same handle this step must be skipped: a second selection would
    // return hObject itself as the old object, and the caller could not restore the real one.
    if (m_hDC != m_hAttribDC && m_hDC != NULL)
        hOldObject = ::SelectObject(m_hDC, hObject);
    if (m_hAttribDC != NULL)
        hOldObject = ::SelectObject(m_hAttribDC, hObject);
    return hOldObject;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // Stock objects belong to the system, so the object returned here is what was selected before,
    // not the stock object.
    return CGdiObject::FromHandle(SelectHandle(::GetStockObject(nIndex)));
}

CPen* CDC::SelectObject(CPen* pPen)
{
    return CPen::FromHandle((HPEN)SelectHandle(pPen->GetSafeHandle()));
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return CBrush::FromHandle((HBRUSH)SelectHandle(pBrush->GetSafeHandle()));
}

CFont* CDC::SelectObject(CFont* pFont)
{
    return CFont::FromHandle((HFONT)SelectHandle(pFont->GetSafeHandle()));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // A bitmap goes into the output DC only: it can be in one DC at a time.
    if (pBitmap->GetSafeHandle() == NULL || m_hDC == NULL)
        return NULL;
    return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, pBitmap->GetSafeHandle()));
}

// Returns a region type such as SIMPLEREGION, not a previous object; there is nothing to select
// back afterwards.
int CDC::SelectObject(CRgn* pRgn)
{
    return SelectClipRgn(pRgn);
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    if (pObject->GetSafeHandle() == NULL)
        return NULL;
    if (pObject->GetObjectType() == OBJ_REGION)
        return NULL; // a region selects as a clip region, with a region type as result
    // Sent to the bitmap overload so that the bitmap stays out of the attribute DC.
    if (pObject->GetObjectType() == OBJ_BITMAP)
        return SelectObject(static_cast<CBitmap*>(pObject));
    return CGdiObject::FromHandle(SelectHandle(pObject->m_hObject));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    // Raw bitmap handles follow the same rule as CBitmap objects: output DC only. The type has to
    // be asked from GDI because the handle does not show it.
    if (hObject != NULL && ::GetObjectType(hObject) == OBJ_BITMAP)
        return m_hDC != NULL ? ::SelectObject(m_hDC, hObject) : NULL;
    return SelectHandle(hObject);
}

// ----------------------------------------------------------- colour, palette

COLORREF CDC::GetNearestColor(COLORREF crColor) const
{
    return ::GetNearestColor(m_hAttribDC, crColor);
}

// Selects into both DCs like SelectHandle, but palettes need their own API call. Call
// RealizePalette afterwards to map the colours to the device.
CPalette* CDC::SelectPalette(CPalette* pPalette, BOOL bForceBackground)
{
    HPALETTE hPalette = (HPALETTE)pPalette->GetSafeHandle();
    if (hPalette == NULL)
        return NULL;
    HPALETTE hOld = NULL;
    // Skipped for a shared handle, so that hOld is the palette from before the call.
    if (m_hDC != m_hAttribDC && m_hDC != NULL)
        hOld = ::SelectPalette(m_hDC, hPalette, bForceBackground);
    if (m_hAttribDC != NULL)
        hOld = ::SelectPalette(m_hAttribDC, hPalette, bForceBackground);
    return CPalette::FromHandle(hOld);
}

UINT CDC::RealizePalette()
{
    return ::RealizePalette(m_hDC);
}

void CDC::UpdateColors()
{
    ::UpdateColors(m_hDC);
}

// ------------------------------------------------------------- attributes

COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hAttribDC);
}
int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hAttribDC);
}
int CDC::GetPolyFillMode() const
{
    return ::GetPolyFillMode(m_hAttribDC);
}
int CDC::GetROP2() const
{
    return ::GetROP2(m_hAttribDC);
}
int CDC::GetStretchBltMode() const
{
    return ::GetStretchBltMode(m_hAttribDC);
}
COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hAttribDC);
}

// Applies a setter to the output DC and, when it differs, the attribute DC;
// the attribute DC's previous value comes back when there is one.
#define DC_SET_BOTH(type, call, ...)                                                                                   \
    type result = (type)0;                                                                                             \
    if (m_hDC != m_hAttribDC && m_hDC != NULL)                                                                         \
        result = call(m_hDC, __VA_ARGS__);                                                                             \
    if (m_hAttribDC != NULL)                                                                                           \
        result = call(m_hAttribDC, __VA_ARGS__);                                                                       \
    return result

// With split DCs the result is the attribute DC's old colour, and 0 if there is no DC at all. The
// setters below that use the same macro follow this rule.
COLORREF CDC::SetBkColor(COLORREF crColor)
{
    DC_SET_BOTH(COLORREF, ::SetBkColor, crColor);
}
int CDC::SetBkMode(int nBkMode)
{
    DC_SET_BOTH(int, ::SetBkMode, nBkMode);
}
int CDC::SetPolyFillMode(int nPolyFillMode)
{
    DC_SET_BOTH(int, ::SetPolyFillMode, nPolyFillMode);
}
int CDC::SetROP2(int nDrawMode)
{
    DC_SET_BOTH(int, ::SetROP2, nDrawMode);
}
int CDC::SetStretchBltMode(int nStretchMode)
{
    DC_SET_BOTH(int, ::SetStretchBltMode, nStretchMode);
}
COLORREF CDC::SetTextColor(COLORREF crColor)
{
    DC_SET_BOTH(COLORREF, ::SetTextColor, crColor);
}
// Alignment affects where text lands relative to x and y, and with TA_UPDATECP it makes text calls
// use and move the current position.
UINT CDC::SetTextAlign(UINT nFlags)
{
    DC_SET_BOTH(UINT, ::SetTextAlign, nFlags);
}
// nBreakExtra is the total extra space, spread over nBreakCount break characters: 12 over 3 adds 4
// to each. Setting it on both DCs lets the extent methods include it.
int CDC::SetTextJustification(int nBreakExtra, int nBreakCount)
{
    DC_SET_BOTH(int, ::SetTextJustification, nBreakExtra, nBreakCount);
}
int CDC::SetTextCharacterExtra(int nCharExtra)
{
    DC_SET_BOTH(int, ::SetTextCharacterExtra, nCharExtra);
}
DWORD CDC::SetMapperFlags(DWORD dwFlag)
{
    DC_SET_BOTH(DWORD, ::SetMapperFlags, dwFlag);
}
int CDC::SetArcDirection(int nArcDirection)
{
    DC_SET_BOTH(int, ::SetArcDirection, nArcDirection);
}
// Changes the units of later coordinates on both DCs. The extent setters only have an effect in
// MM_ISOTROPIC and MM_ANISOTROPIC.
int CDC::SetMapMode(int nMapMode)
{
    DC_SET_BOTH(int, ::SetMapMode, nMapMode);
}

// ---------------------------------------------------------------- mapping

int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hAttribDC);
}

CPoint CDC::GetViewportOrg() const
{
    POINT point = {0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &point);
    return point;
}

// Point and size setters: both DCs, the attribute DC's previous value back.
#define DC_SET_BOTH_EX(type, call, ...)                                                                                \
    type result;                                                                                                       \
    if (m_hDC != m_hAttribDC && m_hDC != NULL)                                                                         \
        call(m_hDC, __VA_ARGS__, &result);                                                                             \
    if (m_hAttribDC != NULL)                                                                                           \
        call(m_hAttribDC, __VA_ARGS__, &result);                                                                       \
    return result

// The returned origin is the previous one, taken from the attribute DC when it exists, so it can
// be passed back to restore the mapping.
CPoint CDC::SetViewportOrg(int x, int y)
{
    DC_SET_BOTH_EX(CPoint, ::SetViewportOrgEx, x, y);
}
CPoint CDC::SetViewportOrg(POINT point)
{
    return SetViewportOrg(point.x, point.y);
}
// Moves relative to the current origin: from (10, 20) an offset of (5, -5) leads to (15, 15).
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    DC_SET_BOTH_EX(CPoint, ::OffsetViewportOrgEx, nWidth, nHeight);
}

CSize CDC::GetViewportExt() const
{
    SIZE size = {0, 0};
    ::GetViewportExtEx(m_hAttribDC, &size);
    return size;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    DC_SET_BOTH_EX(CSize, ::SetViewportExtEx, cx, cy);
}
CSize CDC::SetViewportExt(SIZE size)
{
    return SetViewportExt(size.cx, size.cy);
}

// Multiplies before it divides: an extent of 200 with 1 and 2 becomes 200 * 1 / 2 = 100. The
// denominators must not be zero.
CSize CDC::ScaleViewportExt(int xNum, int xDenom, int yNum, int yDenom)
{
    DC_SET_BOTH_EX(CSize, ::ScaleViewportExtEx, xNum, xDenom, yNum, yDenom);
}

CPoint CDC::GetWindowOrg() const
{
    POINT point = {0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &point);
    return point;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    DC_SET_BOTH_EX(CPoint, ::SetWindowOrgEx, x, y);
}
CPoint CDC::SetWindowOrg(POINT point)
{
    return SetWindowOrg(point.x, point.y);
}
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    DC_SET_BOTH_EX(CPoint, ::OffsetWindowOrgEx, nWidth, nHeight);
}

CSize CDC::GetWindowExt() const
{
    SIZE size = {0, 0};
    ::GetWindowExtEx(m_hAttribDC, &size);
    return size;
}

// In MM_ISOTROPIC set the window extent before the viewport extent, because GDI adjusts the
// viewport to keep both axes at the same scale.
CSize CDC::SetWindowExt(int cx, int cy)
{
    DC_SET_BOTH_EX(CSize, ::SetWindowExtEx, cx, cy);
}
CSize CDC::SetWindowExt(SIZE size)
{
    return SetWindowExt(size.cx, size.cy);
}

CSize CDC::ScaleWindowExt(int xNum, int xDenom, int yNum, int yDenom)
{
    DC_SET_BOTH_EX(CSize, ::ScaleWindowExtEx, xNum, xDenom, yNum, yDenom);
}

void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    ::DPtoLP(m_hAttribDC, lpPoints, nCount);
}

// A RECT has the layout of two POINTs, (left, top) and (right, bottom), so both corners convert in
// one call. In mapping modes where y grows upward, top can end up greater than bottom.
void CDC::DPtoLP(LPRECT lpRect) const
{
    ::DPtoLP(m_hAttribDC, (LPPOINT)lpRect, 2);
}

// A size has no position, so the origins are left out and only the ratio of the extents is used.
// With window extent 1000 and viewport extent 500, 50 pixels give 100 logical units.
void CDC::DPtoLP(LPSIZE lpSize) const
{
    ScaleSize(lpSize, GetWindowExt(), GetViewportExt());
}

void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    ::LPtoDP(m_hAttribDC, lpPoints, nCount);
}

void CDC::LPtoDP(LPRECT lpRect) const
{
    ::LPtoDP(m_hAttribDC, (LPPOINT)lpRect, 2);
}

// The inverse of DPtoLP for sizes, with the extents swapped: 100 logical units at window 1000 and
// viewport 500 give 50 pixels. Rounding can make a round trip differ slightly.
void CDC::LPtoDP(LPSIZE lpSize) const
{
    ScaleSize(lpSize, GetViewportExt(), GetWindowExt());
}

namespace
{
// Fixed metric map modes convert through MM_HIMETRIC itself (to it when
// bToHimetric, else from it); false for the other modes.
bool ConvertInHimetricMode(const CDC* pDC, LPSIZE lpSize, bool bToHimetric)
{
    // Without an attribute DC there is no mode to read, and MM_TEXT leads to the calculation by
    // resolution in the callers.
    int nMapMode = pDC->m_hAttribDC != NULL ? pDC->GetMapMode() : MM_TEXT;
    // The fixed metric modes lie between MM_TEXT and MM_ISOTROPIC. The two scalable modes must
    // stay out, because switching the mode here would lose the extents the caller has set.
    if (nMapMode >= MM_ISOTROPIC || nMapMode == MM_TEXT)
        return false;
    // The mode is changed for a moment and then put back, so the DC looks unchanged to the caller
    // although the method is const.
    CDC* pThis = const_cast<CDC*>(pDC);
    pThis->SetMapMode(MM_HIMETRIC);
    // In MM_HIMETRIC a logical unit is a HIMETRIC unit, so the ordinary size conversion does the
    // work.
    if (bToHimetric)
        pDC->DPtoLP(lpSize);
    else
        pDC->LPtoDP(lpSize);
    // A fixed mode brings its own extents, so setting the mode is enough to restore the scale.
    pThis->SetMapMode(nMapMode);
    return true;
}

// Pixels per logical inch of the attribute DC, else of the screen.
CSize PixelsPerInch(const CDC* pDC)
{
    if (pDC->m_hAttribDC != NULL)
        return CSize(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
    // The screen DC is borrowed for the two queries and must be released again.
    HDC hScreen = ::GetDC(NULL);
    CSize size(::GetDeviceCaps(hScreen, LOGPIXELSX), ::GetDeviceCaps(hScreen, LOGPIXELSY));
    ::ReleaseDC(NULL, hScreen);
    return size;
}
} // namespace

void CDC::DPtoHIMETRIC(LPSIZE lpSize) const
{
    if (ConvertInHimetricMode(this, lpSize, true))
        return;
    // Reached for MM_TEXT and the scalable modes. At 96 pixels per inch, 48 pixels give 48 * 2540
    // / 96 = 1270 units, half an inch.
    ScaleSize(lpSize, CSize(kHimetricPerInch, kHimetricPerInch), PixelsPerInch(this));
}

void CDC::HIMETRICtoDP(LPSIZE lpSize) const
{
    if (ConvertInHimetricMode(this, lpSize, false))
        return;
    // The same ratio turned round: 1270 units at 96 pixels per inch give 1270 * 96 / 2540 = 48
    // pixels.
    ScaleSize(lpSize, PixelsPerInch(this), CSize(kHimetricPerInch, kHimetricPerInch));
}

// Goes through device units, since the logical scale depends on the current mapping. The first
// step rounds to whole pixels, so precision finer than a pixel is lost.
void CDC::LPtoHIMETRIC(LPSIZE lpSize) const
{
    LPtoDP(lpSize);
    DPtoHIMETRIC(lpSize);
}

void CDC::HIMETRICtoLP(LPSIZE lpSize) const
{
    // The order matters: DPtoLP expects the device units that the first call leaves in lpSize.
    HIMETRICtoDP(lpSize);
    DPtoLP(lpSize);
}

// ---------------------------------------------------------------- regions

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    return ::FillRgn(m_hDC, (HRGN)pRgn->GetSafeHandle(), (HBRUSH)pBrush->GetSafeHandle());
}

BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    return ::FrameRgn(m_hDC, (HRGN)pRgn->GetSafeHandle(), (HBRUSH)pBrush->GetSafeHandle(), nWidth, nHeight);
}

BOOL CDC::InvertRgn(CRgn* pRgn)
{
    return ::InvertRgn(m_hDC, (HRGN)pRgn->GetSafeHandle());
}

BOOL CDC::PaintRgn(CRgn* pRgn)
{
    return ::PaintRgn(m_hDC, (HRGN)pRgn->GetSafeHandle());
}

// ---------------------------------------------------------------- clipping

int CDC::GetClipBox(LPRECT lpRect) const
{
    // Reads the output DC, since that is where drawing gets clipped; the box is in logical units.
    return ::GetClipBox(m_hDC, lpRect);
}

BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}

BOOL CDC::PtVisible(POINT point) const
{
    return PtVisible(point.x, point.y);
}

BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    return ::RectVisible(m_hDC, lpRect);
}

// Replaces the clip region on both DCs with a copy of the region, so the caller keeps ownership
// and may delete pRgn afterwards. Region coordinates are device units, not logical ones.
int CDC::SelectClipRgn(CRgn* pRgn)
{
    HRGN hRgn = (HRGN)pRgn->GetSafeHandle();
    // ERROR is also what GDI returns for a failed selection, so callers can treat a missing DC the
    // same way.
    int nRetVal = ERROR;
    if (m_hDC != m_hAttribDC && m_hDC != NULL)
        nRetVal = ::SelectClipRgn(m_hDC, hRgn);
    if (m_hAttribDC != NULL)
        nRetVal = ::SelectClipRgn(m_hAttribDC, hRgn);
    return nRetVal;
}

// Combines with the present clip region according to nMode, for example RGN_AND or RGN_DIFF,
// instead of replacing it.
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    HRGN hRgn = (HRGN)pRgn->GetSafeHandle();
    int nRetVal = ERROR;
    if (m_hDC != m_hAttribDC && m_hDC != NULL)
        nRetVal = ::ExtSelectClipRgn(m_hDC, hRgn, nMode);
    if (m_hAttribDC != NULL)
        nRetVal = ::ExtSelectClipRgn(m_hAttribDC, hRgn, nMode);
    return nRetVal;
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    // Returns the region type from the attribute DC when there is one; 0, the value of ERROR,
    // means failure or no DC.
    DC_SET_BOTH(int, ::ExcludeClipRect, x1, y1, x2, y2);
}

int CDC::ExcludeClipRect(LPCRECT lpRect)
{
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// Can only shrink the clip region; use SaveDC and RestoreDC around it to get the old one back.
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    DC_SET_BOTH(int, ::IntersectClipRect, x1, y1, x2, y2);
}

int CDC::IntersectClipRect(LPCRECT lpRect)
{
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CDC::OffsetClipRgn(int x, int y)
{
    DC_SET_BOTH(int, ::OffsetClipRgn, x, y);
}

int CDC::OffsetClipRgn(SIZE size)
{
    return OffsetClipRgn(size.cx, size.cy);
}

// ------------------------------------------------------------------- lines

CPoint CDC::GetCurrentPosition() const
{
    POINT point = {0, 0};
    ::GetCurrentPositionEx(m_hAttribDC, &point);
    return point;
}

// Moves both DCs, because GetCurrentPosition reads the attribute DC while LineTo draws from the
// output DC's position. The old position returned is the attribute DC's if it exists.
CPoint CDC::MoveTo(int x, int y)
{
    POINT point = {0, 0};
    if (m_hDC != m_hAttribDC && m_hDC != NULL)
        ::MoveToEx(m_hDC, x, y, &point);
    if (m_hAttribDC != NULL)
        ::MoveToEx(m_hAttribDC, x, y, &point);
    return point;
}

CPoint CDC::MoveTo(POINT point)
{
    return MoveTo(point.x, point.y);
}

BOOL CDC::LineTo(int x, int y)
{
    // The attribute DC follows the current position.
    if (m_hAttribDC != NULL && m_hDC != m_hAttribDC)
        ::MoveToEx(m_hAttribDC, x, y, NULL);
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::LineTo(POINT point)
{
    return LineTo(point.x, point.y);
}

BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return ::Arc(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x,
                 ptEnd.y);
}

// Draws on the output DC, then copies the resulting current position to the attribute DC.
BOOL CDC::ArcTo(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    BOOL bResult = ::ArcTo(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    if (m_hAttribDC != NULL && m_hDC != m_hAttribDC)
    {
        // The arc ends where the radial line through (x4, y4) meets the ellipse, which in general
        // is not (x4, y4) itself, so the end point is read back from the output DC.
        POINT pt = {0, 0};
        ::GetCurrentPositionEx(m_hDC, &pt);
        ::MoveToEx(m_hAttribDC, pt.x, pt.y, NULL);
    }
    return bResult;
}

BOOL CDC::ArcTo(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return ArcTo(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x, ptEnd.y);
}

BOOL CDC::AngleArc(int x, int y, int nRadius, float fStartAngle, float fSweepAngle)
{
    return ::AngleArc(m_hDC, x, y, nRadius, fStartAngle, fSweepAngle);
}

int CDC::GetArcDirection() const
{
    return ::GetArcDirection(m_hAttribDC);
}

BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    return ::Polyline(m_hDC, lpPoints, nCount);
}

BOOL CDC::PolylineTo(const POINT* lpPoints, int nCount)
{
    BOOL bResult = ::PolylineTo(m_hDC, lpPoints, nCount);
    // The line ends at the last point, so no query is needed. The count is tested first because
    // lpPoints[nCount - 1] would lie before the array for a count of 0.
    if (bResult && nCount > 0 && m_hAttribDC != NULL && m_hDC != m_hAttribDC)
        ::MoveToEx(m_hAttribDC, lpPoints[nCount - 1].x, lpPoints[nCount - 1].y, NULL);
    return bResult;
}

BOOL CDC::PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount)
{
    return ::PolyPolyline(m_hDC, lpPoints, lpPolyPoints, nCount);
}

BOOL CDC::PolyBezier(const POINT* lpPoints, int nCount)
{
    return ::PolyBezier(m_hDC, lpPoints, nCount);
}

BOOL CDC::PolyBezierTo(const POINT* lpPoints, int nCount)
{
    BOOL bResult = ::PolyBezierTo(m_hDC, lpPoints, nCount);
    // The last point of a Bezier sequence is an end point and not a control point, so it is the
    // new current position.
    if (bResult && nCount > 0 && m_hAttribDC != NULL && m_hDC != m_hAttribDC)
        ::MoveToEx(m_hAttribDC, lpPoints[nCount - 1].x, lpPoints[nCount - 1].y, NULL);
    return bResult;
}

// --------------------------------------------------------- simple drawing

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle());
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FrameRect(m_hDC, lpRect, (HBRUSH)pBrush->GetSafeHandle());
}

void CDC::InvertRect(LPCRECT lpRect)
{
    ::InvertRect(m_hDC, lpRect);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

BOOL CDC::DrawIcon(POINT point, HICON hIcon)
{
    return ::DrawIcon(m_hDC, point.x, point.y, hIcon);
}

// Fills by an empty opaque text output, which paints the rectangle in the background colour and
// needs no brush. The output DC's background colour is clr afterwards; save it if later text
// depends on it.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    CRect rect(lpRect);
    // Accepts swapped edges, which Draw3dRect relies on with its sizes of -1.
    rect.NormalizeRect();
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &rect, NULL, 0, NULL);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    CRect rect(x, y, x + cx, y + cy);
    FillSolidRect(&rect, clr);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

// Draws four one-unit strips from the outer edges inward. For (10, 10, 100, 50) the top strip
// spans x 10 to 109 and the right strip x 109 to 110, right edges excluded.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The first two strips stop one unit short, which leaves the top right and bottom left corners
    // to clrBottomRight.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // A width of -1 from x + cx reaches back inside the rectangle: 110 to 109 is normalized to 109
    // to 110.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}

BOOL CDC::DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState)
{
    return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
}

// Returns one shared brush, made on the first call and kept for the life of the program, so
// callers must not delete it. If its creation failed, this and later calls return NULL.
CBrush* PASCAL CDC::GetHalftoneBrush()
{
    static CBrush* s_pBrush = []()
    {
        WORD grayPattern[8];
        // Even rows get 0x5555 and odd rows 0xAAAA, so set and clear pixels alternate in both
        // directions like a chessboard.
        for (int i = 0; i < 8; i++)
            grayPattern[i] = (WORD)(0x5555 << (i & 1));
        CBrush* pBrush = new CBrush;
        HBITMAP hBitmap = ::CreateBitmap(8, 8, 1, 1, grayPattern);
        if (hBitmap != NULL)
        {
            // The brush keeps its own copy of the pattern, so the bitmap can be deleted right
            // away.
            HBRUSH hBrush = ::CreatePatternBrush(hBitmap);
            ::DeleteObject(hBitmap);
            if (hBrush != NULL)
                pBrush->Attach(hBrush);
        }
        return pBrush;
    }();
    return s_pBrush->GetSafeHandle() != NULL ? s_pBrush : NULL;
}

// Moves a drag frame by inverting pixels: inverting the same area twice with the same brush brings
// the old picture back. So lpRectLast, sizeLast and pBrushLast must repeat the values of the
// previous call. Pass NULL as lpRectLast for the first frame.
void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush, CBrush* pBrushLast)
{
    // The frame is the rectangle less its inside; only the difference between
    // the old and the new frame is inverted when both use the same brush.
    CRgn rgnNew, rgnOutside, rgnInside;
    rgnOutside.CreateRectRgnIndirect(lpRect);
    CRect rect(lpRect);
    // For a rectangle 0, 0, 100, 50 and a size of 2 by 2 the inside is 2, 2, 98, 48, which leaves
    // a frame 2 units thick.
    rect.InflateRect(-size.cx, -size.cy);
    // Keeps the inside within the rectangle, also when the frame is thicker than half of it and
    // the shrunken edges cross.
    rect.IntersectRect(rect, lpRect);
    rgnInside.CreateRectRgnIndirect(rect);
    // CombineRgn needs an existing region as its target, so an empty one is created first.
    rgnNew.CreateRectRgn(0, 0, 0, 0);
    // The inside lies within the outside, so XOR amounts to subtraction and leaves the frame.
    rgnNew.CombineRgn(&rgnOutside, &rgnInside, RGN_XOR);

    if (pBrush == NULL)
        pBrush = GetHalftoneBrush();
    if (pBrush == NULL)
        return;
    // No separate old brush means the old frame was drawn with the present one, which allows the
    // update by difference below.
    if (pBrushLast == NULL)
        pBrushLast = pBrush;

    CRgn rgnLast, rgnUpdate;
    if (lpRectLast != NULL)
    {
        rgnLast.CreateRectRgn(0, 0, 0, 0);
        // The two helper regions are reused for the old rectangle; rgnNew already holds its own
        // combined result.
        rgnOutside.SetRectRgn(lpRectLast);
        rect = *lpRectLast;
        rect.InflateRect(-sizeLast.cx, -sizeLast.cy);
        rect.IntersectRect(rect, lpRectLast);
        rgnInside.SetRectRgn(rect);
        rgnLast.CombineRgn(&rgnOutside, &rgnInside, RGN_XOR);
        if (pBrush->m_hObject == pBrushLast->m_hObject)
        {
            rgnUpdate.CreateRectRgn(0, 0, 0, 0);
            // Where the old and new frames overlap the pixels are already right, so XOR leaves
            // that part out. What remains is old frame to erase and new frame to draw, and one
            // inversion does both without flicker in the overlap.
            rgnUpdate.CombineRgn(&rgnLast, &rgnNew, RGN_XOR);
        }
    }

    if (lpRectLast != NULL && pBrush->m_hObject != pBrushLast->m_hObject)
    {
        // Different brushes: erase the old frame completely first.
        SelectClipRgn(&rgnLast);
        // The clip box bounds the area to paint, while the clip region gives it the shape of the
        // frame.
        GetClipBox(&rect);
        CBrush* pBrushOld = SelectObject(pBrushLast);
        // PATINVERT combines brush and screen by XOR, so a second pass with the old brush removes
        // the old frame.
        PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
        SelectObject(pBrushOld);
    }

    // rgnUpdate exists only when old and new frame share a brush. Otherwise the old frame is
    // already erased, or there was none, and the new frame is drawn in full.
    SelectClipRgn(rgnUpdate.m_hObject != NULL ? &rgnUpdate : &rgnNew);
    GetClipBox(&rect);
    CBrush* pBrushOld = SelectObject(pBrush);
    PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    if (pBrushOld != NULL)
        SelectObject(pBrushOld);
    SelectClipRgn(NULL);
}

// ------------------------------------------------------------ state drawing

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush)
{
    // The image type is added here, so nFlags needs to carry just the DSS_ state, such as
    // DSS_DISABLED.
    return ::DrawStateW(m_hDC, hBrush, NULL, (LPARAM)hBitmap, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_BITMAP);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, (HBITMAP)pBitmap->GetSafeHandle(), nFlags, (HBRUSH)pBrush->GetSafeHandle());
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawStateW(m_hDC, hBrush, NULL, (LPARAM)hIcon, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_ICON);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, hIcon, nFlags, (HBRUSH)pBrush->GetSafeHandle());
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen, HBRUSH hBrush)
{
    // A length of 0 means up to the terminating zero here, unlike in TextOut, where 0 means no
    // text.
    std::wstring strText = Wide(lpszText, nTextLen <= 0 ? -1 : nTextLen);
    // The length passed is that of the wide text. DST_PREFIXTEXT treats an ampersand as the mark
    // for an underlined character; DST_TEXT draws it as it is.
    return ::DrawStateW(m_hDC, hBrush, NULL, (LPARAM)strText.c_str(), (WPARAM)strText.size(), pt.x, pt.y, size.cx,
                        size.cy, nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText, int nTextLen,
                    CBrush* pBrush)
{
    return DrawState(pt, size, lpszText, nFlags, bPrefixText, nTextLen, (HBRUSH)pBrush->GetSafeHandle());
}

BOOL CDC::DrawState(CPoint pt, CSize size, DRAWSTATEPROC lpDrawProc, LPARAM lData, UINT nFlags, HBRUSH hBrush)
{
    // lpDrawProc draws the image itself and gets lData unchanged, so no text conversion takes
    // place in this form.
    return ::DrawStateW(m_hDC, hBrush, lpDrawProc, lData, 0, pt.x, pt.y, size.cx, size.cy, nFlags | DST_COMPLEX);
}

BOOL CDC::DrawState(CPoint pt, CSize size, DRAWSTATEPROC lpDrawProc, LPARAM lData, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, lpDrawProc, lData, nFlags, (HBRUSH)pBrush->GetSafeHandle());
}

// -------------------------------------------------- ellipses and polygons

BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Chord(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Chord(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return ::Chord(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x,
                   ptEnd.y);
}

// Drawn by XOR: a second call with the same rectangle removes it.
void CDC::DrawFocusRect(LPCRECT lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Ellipse(LPCRECT lpRect)
{
    return ::Ellipse(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
}

BOOL CDC::Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd)
{
    return ::Pie(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, ptStart.x, ptStart.y, ptEnd.x,
                 ptEnd.y);
}

// Closes the figure from the last point to the first and fills it by the mode from
// SetPolyFillMode.
BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    return ::Polygon(m_hDC, lpPoints, nCount);
}

BOOL CDC::PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount)
{
    return ::PolyPolygon(m_hDC, lpPoints, lpPolyCounts, nCount);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}

BOOL CDC::Rectangle(LPCRECT lpRect)
{
    return ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}

BOOL CDC::RoundRect(LPCRECT lpRect, POINT point)
{
    return ::RoundRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
}

// ----------------------------------------------------------------- bitmaps

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // The pixels are read from the source object's output DC, the one that holds its selected
    // bitmap.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
}

BOOL CDC::MaskBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, CBitmap& maskBitmap,
                  int xMask, int yMask, DWORD dwRop)
{
    return ::MaskBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, (HBITMAP)maskBitmap.m_hObject,
                     xMask, yMask, dwRop);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

COLORREF CDC::GetPixel(POINT point) const
{
    return ::GetPixel(m_hDC, point.x, point.y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}

COLORREF CDC::SetPixel(POINT point, COLORREF crColor)
{
    return ::SetPixel(m_hDC, point.x, point.y, crColor);
}

// Returns whether the pixel was set and not its colour, which spares the device reading it back.
BOOL CDC::SetPixelV(int x, int y, COLORREF crColor)
{
    return ::SetPixelV(m_hDC, x, y, crColor);
}

BOOL CDC::SetPixelV(POINT point, COLORREF crColor)
{
    return ::SetPixelV(m_hDC, point.x, point.y, crColor);
}

BOOL CDC::FloodFill(int x, int y, COLORREF crColor)
{
    return ::FloodFill(m_hDC, x, y, crColor);
}

BOOL CDC::ExtFloodFill(int x, int y, COLORREF crColor, UINT nFillType)
{
    return ::ExtFloodFill(m_hDC, x, y, crColor, nFillType);
}

// -------------------------------------------------------------------- text

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    std::wstring strText = Wide(lpszString, nCount);
    return ::TextOutW(m_hDC, x, y, strText.c_str(), (int)strText.size());
}

// GetLength counts bytes, which is what the GBK overload expects.
BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return TextOut(x, y, (LPCTSTR)str, str.GetLength());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths)
{
    // With this option the data are glyph indices and not GBK text, so a conversion would corrupt
    // them.
    if (nOptions & ETO_GLYPH_INDEX)
        return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    // Allows a call without text, for example one that just fills lpRect with ETO_OPAQUE, whatever
    // count comes with it.
    if (lpszString == NULL)
        nCount = 0;
    // Without widths GDI spaces the characters itself, and the text can be converted in one piece.
    if (lpDxWidths == NULL || nCount == 0)
    {
        std::wstring strText = Wide(lpszString, (int)nCount);
        return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, strText.c_str(), (UINT)strText.size(), NULL);
    }
    std::wstring strText;
    std::vector<INT> widths;
    // lpDxWidths has one entry per byte but ExtTextOutW wants one per wide character, so text and
    // widths are rebuilt together.
    WideWithWidths(lpszString, nCount, lpDxWidths, strText, widths);
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, strText.c_str(), (UINT)strText.size(), widths.data());
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
{
    return ExtTextOut(x, y, nOptions, lpRect, (LPCTSTR)str, (UINT)str.GetLength(), lpDxWidths);
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions,
                         int nTabOrigin)
{
    std::wstring strText = Wide(lpszString, nCount);
    LONG lExtent = ::TabbedTextOutW(m_hDC, x, y, strText.c_str(), (int)strText.size(), nTabPositions,
                                    lpnTabStopPositions, nTabOrigin);
    // Unpacks the width from the low word and the height from the high word.
    return CSize((DWORD)lExtent);
}

CSize CDC::TabbedTextOut(int x, int y, const CString& str, int nTabPositions, LPINT lpnTabStopPositions, int nTabOrigin)
{
    return TabbedTextOut(x, y, (LPCTSTR)str, str.GetLength(), nTabPositions, lpnTabStopPositions, nTabOrigin);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    std::wstring strText = Wide(lpszString, nCount);
    // Without the flag the text is read only and the string can be passed directly. The flag is
    // masked off for a NULL string too, as there is no buffer to write back to.
    if (!(nFormat & DT_MODIFYSTRING) || lpszString == NULL)
        return ::DrawTextW(m_hDC, strText.c_str(), (int)strText.size(), lpRect, nFormat & ~DT_MODIFYSTRING);

    // The shortened text goes back into the caller's buffer (nCount + 4 bytes).
    int nBytes = nCount < 0 ? (int)strlen(lpszString) : nCount;
    std::vector<WCHAR> buffer(strText.begin(), strText.end());
    // DrawTextW may add up to four characters for an ellipsis; the fifth extra element holds the
    // terminating zero.
    buffer.resize(strText.size() + 5, L'\0');
    // The length passed is that of the text alone; the spare elements are room for the function to
    // write in.
    int nResult = ::DrawTextW(m_hDC, buffer.data(), (int)strText.size(), lpRect, nFormat);
    std::string strBack = AfxWideToGbk(buffer.data());
    // The caller's buffer must be writable and have the 4 extra bytes: for a text of 10 bytes the
    // limit is 14.
    AfxCopyGbk(strBack, const_cast<LPTSTR>(lpszString), nBytes + 4);
    return nResult;
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    // The flag is removed because the string's own buffer is const and has no promised room for a
    // longer text.
    return DrawText((LPCTSTR)str, str.GetLength(), lpRect, nFormat & ~DT_MODIFYSTRING);
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    // Measures with the attribute DC's font and mapping; GetOutputTextExtent does the same on the
    // DC that is drawn to.
    return TextExtentOn(m_hAttribDC, lpszString, nCount);
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent((LPCTSTR)str, str.GetLength());
}

CSize CDC::GetOutputTextExtent(LPCTSTR lpszString, int nCount) const
{
    return TextExtentOn(m_hDC, lpszString, nCount);
}

CSize CDC::GetOutputTextExtent(const CString& str) const
{
    return GetOutputTextExtent((LPCTSTR)str, str.GetLength());
}

CSize CDC::GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const
{
    return TabbedTextExtentOn(m_hAttribDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
}

CSize CDC::GetTabbedTextExtent(const CString& str, int nTabPositions, LPINT lpnTabStopPositions) const
{
    return GetTabbedTextExtent((LPCTSTR)str, str.GetLength(), nTabPositions, lpnTabStopPositions);
}

CSize CDC::GetOutputTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const
{
    // Takes the output DC. Tabs are expanded with the given stops, so pass the same stops here as
    // to TabbedTextOut.
    return TabbedTextExtentOn(m_hDC, lpszString, nCount, nTabPositions, lpnTabStopPositions);
}

BOOL CDC::GrayString(CBrush* pBrush, BOOL(CALLBACK* lpfnOutput)(HDC, LPARAM, int), LPARAM lpData, int nCount, int x,
                     int y, int nWidth, int nHeight)
{
    HBRUSH hBrush = (HBRUSH)pBrush->GetSafeHandle();
    // With a callback lpData has a meaning known to the callback alone, so it is passed on without
    // conversion, as is nCount.
    if (lpfnOutput != NULL)
        return ::GrayStringW(m_hDC, hBrush, (GRAYSTRINGPROC)lpfnOutput, lpData, nCount, x, y, nWidth, nHeight);
    // Without an output function lpData is the GBK text itself.
    std::wstring strText = Wide((LPCTSTR)lpData, nCount == 0 ? -1 : nCount);
    // The wide string is a local, so it stays valid until GrayStringW has returned.
    return ::GrayStringW(m_hDC, hBrush, NULL, (LPARAM)strText.c_str(), (int)strText.size(), x, y, nWidth, nHeight);
}

UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hAttribDC);
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const
{
    WCHAR szFace[LF_FACESIZE + 1] = L"";
    if (::GetTextFaceW(m_hAttribDC, LF_FACESIZE, szFace) == 0)
        return 0;
    // nCount is the caller's limit in GBK bytes, so it applies after the conversion and not to the
    // wide name.
    return AfxCopyGbk(AfxWideToGbk(szFace), lpszFacename, nCount);
}

int CDC::GetTextFace(CString& rString) const
{
    WCHAR szFace[LF_FACESIZE + 1] = L"";
    if (::GetTextFaceW(m_hAttribDC, LF_FACESIZE, szFace) == 0)
    {
        // On failure the old contents must not be mistaken for a face name.
        rString.Empty();
        return 0;
    }
    rString = AfxWideToGbk(szFace).c_str();
    // The length is in GBK bytes: a face name of two double-byte characters gives 4.
    return rString.GetLength();
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    // The byte version fills the structure type used here, whose first, last, default and break
    // characters are single bytes.
    return ::GetTextMetricsA(m_hAttribDC, lpMetrics);
}

BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return ::GetTextMetricsA(m_hDC, lpMetrics);
}

int CDC::GetTextCharacterExtra() const
{
    return ::GetTextCharacterExtra(m_hAttribDC);
}

BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
{
    // nFirstChar and nLastChar are inclusive, so lpBuffer needs nLastChar - nFirstChar + 1
    // entries: 65 to 90 needs 26.
    return ::GetCharWidthA(m_hAttribDC, nFirstChar, nLastChar, lpBuffer);
}

BOOL CDC::GetOutputCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
{
    return ::GetCharWidthA(m_hDC, nFirstChar, nLastChar, lpBuffer);
}

// --------------------------------------------------------------- scrolling

BOOL CDC::ScrollDC(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* pRgnUpdate, LPRECT lpRectUpdate)
{
    return ::ScrollDC(m_hDC, dx, dy, lpRectScroll, lpRectClip, (HRGN)pRgnUpdate->GetSafeHandle(), lpRectUpdate);
}

// ---------------------------------------------------------------- printing

int CDC::Escape(int nEscape, int nCount, LPCSTR lpszInData, LPVOID lpOutData)
{
    return ::Escape(m_hDC, nEscape, nCount, lpszInData, lpOutData);
}

int CDC::Escape(int nEscape, int nInputSize, LPCSTR lpszInputData, int nOutputSize, LPSTR lpszOutputData)
{
    // This form states the output size, so the driver knows how much it may write.
    return ::ExtEscape(m_hDC, nEscape, nInputSize, lpszInputData, nOutputSize, lpszOutputData);
}

// Copies the caller's structure into its wide form, converting each string that is given. Call it
// before the first StartPage, and finish the job with EndDoc or AbortDoc.
int CDC::StartDoc(LPDOCINFO lpDocInfo)
{
    if (lpDocInfo == NULL)
        return SP_ERROR;
    // Declared outside the blocks below because di keeps pointers into these strings until
    // StartDocW has returned.
    std::wstring strDocName, strOutput, strDatatype;
    DOCINFOW di;
    memset(&di, 0, sizeof(di));
    di.cbSize = sizeof(di);
    if (lpDocInfo->lpszDocName != NULL)
    {
        strDocName = AfxGbkToWide(lpDocInfo->lpszDocName);
        di.lpszDocName = strDocName.c_str();
    }
    if (lpDocInfo->lpszOutput != NULL)
    {
        strOutput = AfxGbkToWide(lpDocInfo->lpszOutput);
        di.lpszOutput = strOutput.c_str();
    }
    // A structure with a smaller cbSize ends before lpszDatatype and fwType, so these fields may
    // be read only when the size covers them.
    if (lpDocInfo->cbSize >= (int)sizeof(DOCINFOA))
    {
        if (lpDocInfo->lpszDatatype != NULL)
        {
            strDatatype = AfxGbkToWide(lpDocInfo->lpszDatatype);
            di.lpszDatatype = strDatatype.c_str();
        }
        di.fwType = lpDocInfo->fwType;
    }
    return ::StartDocW(m_hDC, &di);
}

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFOA di;
    // The zeroed fields mean no output file and no special data type, so the job goes to the DC's
    // own device.
    memset(&di, 0, sizeof(di));
    di.cbSize = sizeof(di);
    di.lpszDocName = lpszDocName;
    return StartDoc(&di);
}

int CDC::StartPage()
{
    return ::StartPage(m_hDC);
}

int CDC::EndPage()
{
    return ::EndPage(m_hDC);
}

int CDC::SetAbortProc(BOOL(CALLBACK* lpfn)(HDC, int))
{
    // The callback receives the raw HDC and not a CDC; use FromHandle there if an object is
    // needed.
    return ::SetAbortProc(m_hDC, (ABORTPROC)lpfn);
}

int CDC::AbortDoc()
{
    return ::AbortDoc(m_hDC);
}

int CDC::EndDoc()
{
    return ::EndDoc(m_hDC);
}

// ------------------------------------------------------------------- paths

BOOL CDC::AbortPath()
{
    return ::AbortPath(m_hDC);
}
// Starts recording: drawing calls up to EndPath go into the path and do not show. FillPath,
// StrokePath and the like need the finished path.
BOOL CDC::BeginPath()
{
    return ::BeginPath(m_hDC);
}
BOOL CDC::CloseFigure()
{
    return ::CloseFigure(m_hDC);
}
BOOL CDC::EndPath()
{
    return ::EndPath(m_hDC);
}
BOOL CDC::FillPath()
{
    return ::FillPath(m_hDC);
}
// Replaces the curves in the finished path by short lines, and the path stays selected.
BOOL CDC::FlattenPath()
{
    return ::FlattenPath(m_hDC);
}
BOOL CDC::StrokeAndFillPath()
{
    return ::StrokeAndFillPath(m_hDC);
}
BOOL CDC::StrokePath()
{
    return ::StrokePath(m_hDC);
}
BOOL CDC::WidenPath()
{
    return ::WidenPath(m_hDC);
}
BOOL CDC::SelectClipPath(int nMode)
{
    return ::SelectClipPath(m_hDC, nMode);
}

// ------------------------------------------------------------- CMetaFileDC

IMPLEMENT_DYNAMIC(CMetaFileDC, CDC)

CMetaFileDC::CMetaFileDC() : m_bEnhanced(FALSE) {}

// Must finish the recording here: Close and CloseEnhanced detach the handle, so the base
// destructor finds NULL and does not call DeleteDC on a metafile DC.
CMetaFileDC::~CMetaFileDC()
{
    // A metafile DC that was never closed: close it and drop the recording.
    if (m_hDC != NULL)
    {
        // The two kinds have their own closing and deleting functions, and m_bEnhanced remembers
        // which one was created.
        if (m_bEnhanced)
            ::DeleteEnhMetaFile(CloseEnhanced());
        else
            ::DeleteMetaFile(Close());
    }
}

BOOL CMetaFileDC::Create(LPCTSTR lpszFileName)
{
    std::wstring strFile;
    if (lpszFileName != NULL)
        strFile = AfxGbkToWide(lpszFileName);
    m_bEnhanced = FALSE;
    // A NULL name records in memory. If the creation fails, Attach returns FALSE for the NULL
    // handle.
    return Attach(::CreateMetaFileW(lpszFileName != NULL ? strFile.c_str() : NULL));
}

BOOL CMetaFileDC::CreateEnhanced(CDC* pDCRef, LPCTSTR lpszFileName, LPCRECT lpBounds, LPCTSTR lpszDescription)
{
    std::wstring strFile, strDescription;
    if (lpszFileName != NULL)
        strFile = AfxGbkToWide(lpszFileName);
    if (lpszDescription != NULL)
    {
        // The description is "application\0title\0\0": zero-separated parts.
        const char* p = lpszDescription;
        // An empty part ends the list, so lpszDescription must end in two zeros. For
        // "App\0Title\0\0" the loop takes "App", then "Title", and stops at the second zero.
        while (*p != '\0')
        {
            size_t nLength = strlen(p);
            // Each part is converted with its own length, since a plain conversion of the whole
            // string would stop at the first zero.
            strDescription += AfxGbkToWide(p, (int)nLength);
            strDescription += L'\0';
            p += nLength + 1;
        }
        // Adds the second zero that ends the list.
        strDescription += L'\0';
    }
    m_bEnhanced = TRUE;
    HDC hDC =
        ::CreateEnhMetaFileW(pDCRef != NULL ? pDCRef->m_hAttribDC : NULL, lpszFileName != NULL ? strFile.c_str() : NULL,
                             lpBounds, lpszDescription != NULL ? strDescription.c_str() : NULL);
    return Attach(hDC);
}

// For recordings started with Create. The handle returned belongs to the caller, who frees it with
// DeleteMetaFile; without an open recording the result is NULL.
HMETAFILE CMetaFileDC::Close()
{
    HDC hDC = Detach();
    return hDC != NULL ? ::CloseMetaFile(hDC) : NULL;
}

// The counterpart for CreateEnhanced; the caller frees the result with DeleteEnhMetaFile.
HENHMETAFILE CMetaFileDC::CloseEnhanced()
{
    HDC hDC = Detach();
    return hDC != NULL ? ::CloseEnhMetaFile(hDC) : NULL;
}

// Measures the wide text once, then translates the positions back to GBK bytes. lpnFit gets the
// number of bytes that fit into nMaxExtent, and alpDx, which needs nCount entries, the running
// width for each byte. Either may be NULL, and so may lpSize.
BOOL CDC::GetTextExtentExPoint(LPCTSTR lpszString, int nCount, int nMaxExtent, LPINT lpnFit, LPINT alpDx,
                               LPSIZE lpSize) const
{
    if (lpszString == NULL || nCount < 0)
        nCount = 0;
    // The wide text and, for every wide character, the GBK byte it ends at.
    std::wstring strWide;
    // For "A" followed by a double-byte character this holds 1 and 3.
    std::vector<int> charEnds;
    strWide.reserve(nCount);
    charEnds.reserve(nCount);
    // The whole text at once when it converts one wide character per GBK
    // character (every valid text does); else character by character.
    if (nCount > 0)
    {
        // Each GBK character of one or two bytes gives one wide character here, so nCount elements
        // are enough.
        strWide.resize(nCount);
        const int nWide = ::MultiByteToWideChar(CP_GBK, 0, lpszString, nCount, &strWide[0], nCount);
        int i = 0;
        while (i < nCount && nWide > 0)
        {
            // Splits the text by the same rule as the loop below, so both ways give the same byte
            // positions.
            const int nChar = (i + 1 < nCount && ::IsDBCSLeadByteEx(CP_GBK, (BYTE)lpszString[i])) ? 2 : 1;
            i += nChar;
            charEnds.push_back(i);
        }
        // The counts must agree, or charEnds would no longer belong to the wide characters at the
        // same index. For the 3-byte example both are 2. On a mismatch both are cleared and
        // rebuilt below.
        if (nWide <= 0 || (int)charEnds.size() != nWide)
        {
            strWide.clear();
            charEnds.clear();
        }
        else
            strWide.resize(nWide);
    }
    // Text already converted in one piece starts at the end, which skips the loop.
    int i = strWide.empty() ? 0 : nCount;
    while (i < nCount)
    {
        const int nChar = (i + 1 < nCount && ::IsDBCSLeadByteEx(CP_GBK, (BYTE)lpszString[i])) ? 2 : 1;
        wchar_t szChar[4];
        // A first byte below 0x80 is ASCII and has the same value as a wide character, so the API
        // call is saved.
        int nWide = (lpszString[i] & 0x80) == 0
                        ? (szChar[0] = (wchar_t)(BYTE)lpszString[i], 1)
                        : ::MultiByteToWideChar(CP_GBK, 0, lpszString + i, nChar, szChar, 4);
        // The substitute keeps the character's bytes accounted for, so the byte positions after it
        // stay right.
        if (nWide <= 0)
        {
            szChar[0] = L'?';
            nWide = 1;
        }
        for (int k = 0; k < nWide; k++)
        {
            strWide += szChar[k];
            charEnds.push_back(i + nChar);
        }
        i += nChar;
    }
    // One element more than needed, so that data() points to real storage for an empty text too.
    std::vector<INT> wideDx(strWide.size() + 1, 0);
    SIZE size = {0, 0};
    // With a NULL fit pointer GDI ignores the maximum extent and fills in the widths for the whole
    // text; the limit is applied below in bytes.
    if (!::GetTextExtentExPointW(m_hAttribDC, strWide.c_str(), (int)strWide.size(), 0, NULL, wideDx.data(), &size))
        return FALSE;
    if (lpSize != NULL)
        *lpSize = size;
    int nFit = 0;
    int nByte = 0;
    for (size_t w = 0; w < strWide.size(); w++)
    {
        // A character that maps to several wide ones counts with its last.
        if (w + 1 < strWide.size() && charEnds[w + 1] == charEnds[w])
            continue;
        // wideDx holds running widths, so the last character within the limit wins. With widths 8
        // and 24 and ends 1 and 3, a limit of 20 gives 1 byte and a limit of 24 gives 3, so a
        // double-byte character is not cut in half.
        if (wideDx[w] <= nMaxExtent)
            nFit = charEnds[w];
        // Both bytes of a double-byte character get the position of its end: the example fills
        // alpDx with 8, 24, 24.
        if (alpDx != NULL)
            while (nByte < charEnds[w])
                alpDx[nByte++] = wideDx[w];
    }
    if (lpnFit != NULL)
        *lpnFit = nFit;
    return TRUE;
}
