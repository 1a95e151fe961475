/*
 * Converts a device bitmap into a packed DIB: header, colour table and pixel rows in one movable
 * global block. The size helpers read a header and give 0 for a null one; the converter uses the
 * palette size to find where the pixels start. The caller owns the returned handle, which is NULL
 * when a step fails.
 */
#include "BitmapToDib.h"

// The login library's reading of packed bitmaps serves the counts.
#include "DibHelpers.h"

#include <string.h>

WORD Gf_DIBNumColors(const void* pHeader)
{
    return pHeader != NULL ? Gf_DibColorCount((LPCSTR)pHeader) : 0;
}

WORD Gf_DIBPaletteSize(const void* pHeader)
{
    return pHeader != NULL ? Gf_DibPaletteSize((LPCSTR)pHeader) : 0;
}

HGLOBAL Gf_BitmapToDIB(HBITMAP hBitmap, HPALETTE hPalette)
{
    if (hBitmap == NULL)
        return NULL;
    BITMAP bm;
    if (::GetObjectA(hBitmap, sizeof(bm), &bm) == 0)
        return NULL;
    if (hPalette == NULL)
        hPalette = (HPALETTE)::GetStockObject(DEFAULT_PALETTE);

    int nBits = bm.bmPlanes * bm.bmBitsPixel;
    // Depths are rounded up to 1, 4, 8 or 24 bits, and deeper bitmaps, such as 32 bits, come down
    // to 24.
    WORD wBitCount = nBits <= 1 ? 1 : (nBits <= 4 ? 4 : (nBits <= 8 ? 8 : 24));
    BITMAPINFOHEADER bi;
    memset(&bi, 0, sizeof(bi));
    bi.biSize = sizeof(bi);
    bi.biWidth = bm.bmWidth;
    bi.biHeight = bm.bmHeight;
    bi.biPlanes = 1;
    bi.biBitCount = wBitCount;
    bi.biCompression = BI_RGB;

    HDC hDC = ::GetDC(NULL);
    HPALETTE hOldPalette = ::SelectPalette(hDC, hPalette, FALSE);
    ::RealizePalette(hDC);
    HGLOBAL hDib = NULL;

    const DWORD nHeader = bi.biSize + Gf_DIBPaletteSize(&bi);
    hDib = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nHeader);
    if (hDib != NULL)
    {
        BITMAPINFOHEADER* p = (BITMAPINFOHEADER*)::GlobalLock(hDib);
        *p = bi;
        ::GetDIBits(hDC, hBitmap, 0, (UINT)bm.bmHeight, NULL, (BITMAPINFO*)p, DIB_RGB_COLORS);
        // Without a pixel buffer GetDIBits just completes the header, which is copied back for its
        // image size.
        bi = *p;
        ::GlobalUnlock(hDib);
        // Rows are padded to four bytes: 10 pixels of 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
        if (bi.biSizeImage == 0)
            bi.biSizeImage = (DWORD)(((bm.bmWidth * wBitCount + 31) / 32 * 4) * bm.bmHeight);
        HGLOBAL hGrown = ::GlobalReAlloc(hDib, nHeader + bi.biSizeImage, GMEM_MOVEABLE);
        // A failed reallocation leaves the old block allocated, so it is freed here.
        if (hGrown == NULL)
        {
            ::GlobalFree(hDib);
            hDib = NULL;
        }
        else
        {
            hDib = hGrown;
            p = (BITMAPINFOHEADER*)::GlobalLock(hDib);
            // The completed header (with its size) goes with the bits.
            *p = bi;
            const int nRows = ::GetDIBits(hDC, hBitmap, 0, (UINT)bm.bmHeight, (BYTE*)p + nHeader, (BITMAPINFO*)p,
                                          DIB_RGB_COLORS);
            ::GlobalUnlock(hDib);
            if (nRows == 0)
            {
                ::GlobalFree(hDib);
                hDib = NULL;
            }
        }
    }
    ::SelectPalette(hDC, hOldPalette, TRUE);
    ::RealizePalette(hDC);
    ::ReleaseDC(NULL, hDC);
    return hDib;
}
