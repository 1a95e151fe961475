/*
 * Puts solid vertical lines into a bitmap's memory by plain stores. Open vets the DC and caches
 * what drawing needs: ReadOrientation finds the address of device row 0 and the signed step
 * between rows, ReadClip the visible rectangles. DrawVerticalLines works from that snapshot, so
 * selecting another bitmap or clip region calls for a new Open, while the logical mapping is read
 * from the DC at each draw. After a refused Open the row pointer is NULL, which makes
 * DrawVerticalLines refuse too.
 */
#include "DibColumns.h"

#include <algorithm>
#include <string.h>

namespace
{
// GetRandomRgn's region of the clip and meta regions together (device units).
const int RANDOM_RGN_API = 3;

// COLORREF keeps red in the low byte, the pixel keeps blue there, so the two trade places:
// 0x000080FF becomes 0x00FF8000.
DWORD PixelOf(COLORREF cr)
{
    return (DWORD)GetRValue(cr) << 16 | (DWORD)GetGValue(cr) << 8 | GetBValue(cr);
}
} // namespace

BOOL CDibColumns::Open(CDC* pDC)
{
    // Cleared before the first test, so an object used earlier cannot draw into the old pixels
    // when this DC is refused.
    m_hDC = NULL;
    m_pRow0 = NULL;
    m_clip.clear();
    if (pDC == NULL)
        return FALSE;
    HDC hDC = pDC->GetSafeHdc();
    if (hDC == NULL || pDC->m_hAttribDC != hDC || pDC->IsPrinting() || ::GetObjectType(hDC) != OBJ_MEMDC)
        return FALSE;
    if (::GetROP2(hDC) != R2_COPYPEN || ::GetGraphicsMode(hDC) != GM_COMPATIBLE || ::GetLayout(hDC) != 0)
        return FALSE;
    // Asked with no change: the answer tells whether bounds are accumulated.
    if (::SetBoundsRect(hDC, NULL, 0) & DCB_ENABLE)
        return FALSE;
    HBITMAP hBitmap = (HBITMAP)::GetCurrentObject(hDC, OBJ_BITMAP);
    DIBSECTION ds;
    memset(&ds, 0, sizeof(ds));
    if (hBitmap == NULL || ::GetObject(hBitmap, sizeof(ds), &ds) != (int)sizeof(ds))
        return FALSE; // not a DIB section
    if (ds.dsBm.bmBits == NULL || ds.dsBm.bmBitsPixel != 32 || ds.dsBm.bmPlanes != 1 || ds.dsBm.bmWidth <= 0 ||
        ds.dsBm.bmHeight <= 0 || ds.dsBm.bmWidthBytes < ds.dsBm.bmWidth * 4)
        return FALSE;
    if (ds.dsBmih.biCompression == BI_BITFIELDS)
    {
        // With explicit masks, only the channel order that PixelOf builds is accepted.
        if (ds.dsBitfields[0] != 0xFF0000 || ds.dsBitfields[1] != 0xFF00 || ds.dsBitfields[2] != 0xFF)
            return FALSE;
    }
    else if (ds.dsBmih.biCompression != BI_RGB)
        return FALSE;
    m_hDC = hDC;
    m_cx = ds.dsBm.bmWidth;
    m_cy = ds.dsBm.bmHeight;
    // What GDI still holds back goes to the pixels first.
    ::GdiFlush();
    if (!ReadOrientation((BYTE*)ds.dsBm.bmBits, ds.dsBm.bmWidthBytes) || !ReadClip())
    {
        m_hDC = NULL;
        m_pRow0 = NULL;
        return FALSE;
    }
    return TRUE;
}

// A DIB section does not tell whether its rows run top-down: changing the
// first stored pixel for a moment shows which device row it is.
BOOL CDibColumns::ReadOrientation(BYTE* pBits, int nWidthBytes)
{
    DWORD* pFirst = (DWORD*)pBits;
    const DWORD dwOld = *pFirst;
    // Inverts all 24 colour bits, so the probe differs from the old pixel whatever that was. The
    // high byte is masked off because GetPixel does not report it.
    const DWORD dwProbe = (dwOld ^ 0x00FFFFFF) & 0x00FFFFFF;
    *pFirst = dwProbe;
    const int nSaved = ::SaveDC(m_hDC);
    COLORREF cr = CLR_INVALID;
    // Clip and origins are reset so that (0, 0) names the bitmap's corner. If SaveDC fails, cr
    // stays CLR_INVALID and the old pixel is still put back below.
    if (nSaved != 0)
    {
        ::SelectClipRgn(m_hDC, NULL);
        ::SetMapMode(m_hDC, MM_TEXT);
        ::SetWindowOrgEx(m_hDC, 0, 0, NULL);
        ::SetViewportOrgEx(m_hDC, 0, 0, NULL);
        cr = ::GetPixel(m_hDC, 0, 0);
        ::RestoreDC(m_hDC, nSaved);
    }
    *pFirst = dwOld;
    if (cr == CLR_INVALID)
        return FALSE;
    if (PixelOf(cr) == dwProbe)
    {
        m_pRow0 = pBits;
        m_nStride = nWidthBytes;
        return TRUE;
    }
    // In a bottom-up bitmap device row 0 is stored last: with 100 rows of 400 bytes it begins at
    // offset 39600, and the next device row lies 400 bytes lower.
    BYTE* pLastRow = pBits + (ptrdiff_t)(m_cy - 1) * nWidthBytes;
    if (m_cy > 1 && PixelOf(cr) == (*(DWORD*)pLastRow & 0x00FFFFFF))
    {
        m_pRow0 = pLastRow;
        m_nStride = -(ptrdiff_t)nWidthBytes;
        return TRUE;
    }
    return FALSE;
}

BOOL CDibColumns::ReadClip()
{
    const RECT rectBitmap = {0, 0, m_cx, m_cy};
    HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
    if (hRgn == NULL)
        return FALSE;
    const int nRgn = ::GetRandomRgn(m_hDC, hRgn, RANDOM_RGN_API);
    BOOL bOk = nRgn >= 0;
    if (nRgn == 0)
        m_clip.push_back(rectBitmap); // no clip region: the bitmap
    else if (nRgn > 0)
    {
        const DWORD dwSize = ::GetRegionData(hRgn, 0, NULL);
        // Room for at least a header, so pData points at real memory even when the size comes back
        // 0.
        std::vector<BYTE> data(dwSize > sizeof(RGNDATAHEADER) ? dwSize : sizeof(RGNDATAHEADER));
        RGNDATA* pData = (RGNDATA*)data.data();
        if (dwSize == 0 || ::GetRegionData(hRgn, dwSize, pData) != dwSize)
            bOk = FALSE;
        else
        {
            const RECT* pRects = (const RECT*)pData->Buffer;
            for (DWORD i = 0; i < pData->rdh.nCount; i++)
            {
                RECT rect;
                // Cutting to the bitmap here lets DrawVerticalLines store without further bounds
                // tests. An empty clip region leaves m_clip empty: drawing then succeeds and sets
                // nothing.
                if (::IntersectRect(&rect, &pRects[i], &rectBitmap))
                    m_clip.push_back(rect);
            }
        }
    }
    ::DeleteObject(hRgn);
    return bOk;
}

BOOL CDibColumns::DrawVerticalLines(int nSets, const std::vector<POINT>* pSets, const COLORREF* pColours)
{
    if (m_pRow0 == NULL || nSets < 0)
        return FALSE;
    // Every set's points on the device, checked before a pixel is set.
    size_t nTotal = 0;
    for (int k = 0; k < nSets; k++)
    {
        // A non-zero high byte marks a palette or default colour; an odd count leaves a point
        // without a partner.
        if ((pColours[k] & 0xFF000000) != 0 || pSets[k].size() % 2 != 0)
            return FALSE;
        nTotal += pSets[k].size();
    }
    // LPtoDP takes its count as an int.
    if (nTotal > 0x7FFFFFFF)
        return FALSE;
    m_device.resize(nTotal);
    size_t nAt = 0;
    for (int k = 0; k < nSets; k++)
    {
        // An empty set at the end would index one past m_device.
        if (pSets[k].empty())
            continue;
        memcpy(&m_device[nAt], pSets[k].data(), pSets[k].size() * sizeof(POINT));
        nAt += pSets[k].size();
    }
    if (nTotal > 0 && !::LPtoDP(m_hDC, m_device.data(), (int)nTotal))
        return FALSE;
    for (size_t i = 0; i < nTotal; i += 2)
        if (m_device[i].x != m_device[i + 1].x)
            return FALSE;
    nAt = 0;
    for (int k = 0; k < nSets; k++)
    {
        const DWORD dwPixel = PixelOf(pColours[k]);
        const size_t nEnd = nAt + pSets[k].size();
        for (; nAt < nEnd; nAt += 2)
        {
            const POINT& a = m_device[nAt];
            const POINT& b = m_device[nAt + 1];
            // Rows from the first point up to the second, that one left out.
            int nTop, nBottom; // nBottom excluded
            // From y 5 to 10 the rows are 5 to 9; from 10 to 5 they are 10 down to 6, so nTop is 6
            // and nBottom 11.
            if (a.y < b.y)
                nTop = a.y, nBottom = b.y;
            else if (a.y > b.y)
                nTop = b.y + 1, nBottom = a.y + 1;
            else
                continue; // a line of no length sets no pixel
            const int x = a.x;
            for (const RECT& rect : m_clip)
            {
                if (x < rect.left || x >= rect.right)
                    continue;
                const int y1 = std::max(nTop, (int)rect.top), y2 = std::min(nBottom, (int)rect.bottom);
                if (y1 >= y2)
                    continue;
                BYTE* p = m_pRow0 + (ptrdiff_t)y1 * m_nStride + (ptrdiff_t)x * 4;
                for (int y = y1; y < y2; y++, p += m_nStride)
                    *(DWORD*)p = dwPixel;
            }
        }
    }
    return TRUE;
}
