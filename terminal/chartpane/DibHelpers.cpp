/*
 * Turns a bitmap into a packed DIB: header, colour table and pixel rows in one movable global
 * block. Gf_DIBNumColors feeds Gf_DIBPaletteSize, which tells Gf_BitmapToDIB where the pixels
 * start. The conversion asks GetDIBits twice, first for the image size and then for the bits,
 * growing the block in between.
 */
#include "DibHelpers.h"

#include <string.h>

WORD Gf_DIBNumColors(const void* pHeader)
{
    if (pHeader == NULL)
        return 0;
    // Both header kinds begin with a DWORD size, so reading biSize is valid before the kind is
    // known.
    const BITMAPINFOHEADER* pInfo = static_cast<const BITMAPINFOHEADER*>(pHeader);
    WORD wBits;
    if (pInfo->biSize == sizeof(BITMAPINFOHEADER))
    {
        if (pInfo->biClrUsed != 0)
            return (WORD)pInfo->biClrUsed;
        wBits = pInfo->biBitCount;
    }
    else
        wBits = static_cast<const BITMAPCOREHEADER*>(pHeader)->bcBitCount;
    switch (wBits)
    {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

WORD Gf_DIBPaletteSize(const void* pHeader)
{
    if (pHeader == NULL)
        return 0;
    const WORD wColors = Gf_DIBNumColors(pHeader);
    if (static_cast<const BITMAPINFOHEADER*>(pHeader)->biSize == sizeof(BITMAPINFOHEADER))
        return (WORD)(wColors * sizeof(RGBQUAD));
    return (WORD)(wColors * sizeof(RGBTRIPLE));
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
    // Rounds the depth up to one a DIB can hold: 4 stays 4, while 16 and 32 become 24, which has
    // no colour table.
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

    // Offset of the pixels: 40 + 256 * 4 = 1064 bytes at 8 bits, just 40 at 24 bits.
    const DWORD nHeader = bi.biSize + Gf_DIBPaletteSize(&bi);
    hDib = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, nHeader);
    if (hDib != NULL)
    {
        BITMAPINFOHEADER* p = (BITMAPINFOHEADER*)::GlobalLock(hDib);
        *p = bi;
        ::GetDIBits(hDC, hBitmap, 0, (UINT)bm.bmHeight, NULL, (BITMAPINFO*)p, DIB_RGB_COLORS);
        // Copied out before the unlock, because the block may move when it is reallocated.
        bi = *p;
        ::GlobalUnlock(hDib);
        // Rows are padded to 32 bits: 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
        if (bi.biSizeImage == 0)
            bi.biSizeImage = (DWORD)(((bm.bmWidth * wBitCount + 31) / 32 * 4) * bm.bmHeight);
        // A failed reallocation leaves the old block allocated, so that path has to free it.
        HGLOBAL hGrown = ::GlobalReAlloc(hDib, nHeader + bi.biSizeImage, GMEM_MOVEABLE);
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
