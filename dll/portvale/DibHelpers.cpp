/*
 * Loads a .bmp file into one packed memory block and reads sizes, colours and pixels straight out
 * of its bytes. Gf_DibReadFile strips the file header and lets Gf_DibIsValid measure the rest; the
 * accessors repeat none of those checks, so they depend on a block that passed. Gf_DibBits builds
 * on the palette size, which builds on the colour count, and painting and palette creation lock
 * the block and use these accessors. Both header kinds are handled throughout, told apart by the
 * size in the first four bytes.
 */
#include "DibHelpers.h"

#include "File.h"
#include "GdiObject.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
const WORD BITMAP_FILE_MAGIC = 0x4D42; // "BM"
const DWORD FILE_HEADER_SIZE = 14;
const DWORD CORE_HEADER_SIZE = 12;
const DWORD INFO_HEADER_SIZE = 40;
// Larger files are not pictures this library shows.
const DWORD MAX_FILE_SIZE = 256u * 1024u * 1024u;

// Builds the little-endian value byte by byte, so the address needs no alignment: 28 00 00 00
// gives 40.
DWORD ReadDword(const BYTE* p)
{
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

WORD ReadWord(const BYTE* p)
{
    return (WORD)(p[0] | (p[1] << 8));
}

BOOL IsInfoHeader(LPCSTR lpDib)
{
    return ReadDword((const BYTE*)lpDib) >= INFO_HEADER_SIZE;
}

// The core header stores width and height in 16 bits each, so its bit count sits at offset 10
// instead of 14.
WORD BitCount(LPCSTR lpDib)
{
    const BYTE* p = (const BYTE*)lpDib;
    return IsInfoHeader(lpDib) ? ReadWord(p + 14) : ReadWord(p + 10);
}
} // namespace

// Each check makes the next read possible: four bytes for the header size, then the whole header
// before its fields are touched.
BOOL Gf_DibIsValid(const void* pDib, size_t nSize)
{
    const BYTE* p = (const BYTE*)pDib;
    if (p == NULL || nSize < 4)
        return FALSE;
    DWORD dwHeader = ReadDword(p);
    if (dwHeader != CORE_HEADER_SIZE && dwHeader < INFO_HEADER_SIZE)
        return FALSE;
    if (dwHeader > nSize)
        return FALSE;
    uint64_t nWidth, nHeight;
    WORD wBitCount;
    uint64_t nColors;
    if (dwHeader == CORE_HEADER_SIZE)
    {
        nWidth = ReadWord(p + 4);
        nHeight = ReadWord(p + 6);
        wBitCount = ReadWord(p + 10);
        // Up to 8 bits per pixel index a colour table, so 4 bits give 16 entries; deeper pixels
        // carry their own colour and get none.
        nColors = wBitCount <= 8 ? (1u << wBitCount) : 0;
    }
    else
    {
        int32_t nSignedWidth = (int32_t)ReadDword(p + 4);
        int32_t nSignedHeight = (int32_t)ReadDword(p + 8);
        if (nSignedWidth <= 0 || nSignedHeight == 0 || nSignedHeight == INT32_MIN)
            return FALSE;
        nWidth = (uint64_t)nSignedWidth;
        // A negative height marks rows stored top-down. It is widened to 64 bits before the sign
        // is turned.
        nHeight = nSignedHeight < 0 ? (uint64_t)(-(int64_t)nSignedHeight) : (uint64_t)nSignedHeight;
        wBitCount = ReadWord(p + 14);
        DWORD dwCompression = ReadDword(p + 16);
        // Only uncompressed pixels can be checked against the block.
        if (dwCompression != BI_RGB)
            return FALSE;
        DWORD dwUsed = ReadDword(p + 32);
        if (dwUsed != 0)
        {
            // A table may be shorter than the bit depth allows but not longer: 4-bit pixels accept
            // at most 16 entries. The cap of 256 also keeps the count within the WORD that
            // Gf_DibColorCount returns.
            if (dwUsed > 256 || (wBitCount <= 8 && dwUsed > (1u << wBitCount)))
                return FALSE;
            nColors = dwUsed;
        }
        else
            nColors = wBitCount <= 8 ? (1u << wBitCount) : 0;
    }
    if (nWidth == 0 || nHeight == 0)
        return FALSE;
    if (wBitCount != 1 && wBitCount != 4 && wBitCount != 8 && wBitCount != 16 && wBitCount != 24 && wBitCount != 32)
        return FALSE;
    if (dwHeader == CORE_HEADER_SIZE && wBitCount > 24)
        return FALSE;
    uint64_t nPalette = nColors * (dwHeader == CORE_HEADER_SIZE ? 3 : 4);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units, so
    // 16 bytes. Two such rows after a 40-byte header need 72 bytes. The 64-bit arithmetic keeps
    // huge dimensions from wrapping to a small total that would pass.
    uint64_t nStride = ((nWidth * wBitCount + 31) / 32) * 4;
    uint64_t nNeeded = (uint64_t)dwHeader + nPalette + nStride * nHeight;
    return nNeeded <= (uint64_t)nSize;
}

// The file must be positioned at its start, because the length is that of the whole file while
// reading continues from the current position. The caller owns the returned block and releases it
// with GlobalFree.
HGLOBAL Gf_DibReadFile(CFile* pFile)
{
    if (pFile == NULL)
        return NULL;
    try
    {
        DWORD dwLength = pFile->GetLength();
        BYTE fileHeader[FILE_HEADER_SIZE];
        if (dwLength < FILE_HEADER_SIZE || dwLength > MAX_FILE_SIZE ||
            pFile->Read(fileHeader, FILE_HEADER_SIZE) != FILE_HEADER_SIZE)
            return NULL;
        if (ReadWord(fileHeader) != BITMAP_FILE_MAGIC)
            return NULL;
        HGLOBAL hDib = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, dwLength);
        if (hDib == NULL)
            return NULL;
        BYTE* p = (BYTE*)::GlobalLock(hDib);
        UINT nWanted = dwLength - FILE_HEADER_SIZE;
        UINT nRead = p != NULL ? pFile->Read(p, nWanted) : 0;
        // A short read fails as well, so a truncated file is not accepted with zeros in place of
        // its missing pixels.
        BOOL bValid = p != NULL && nRead == nWanted && Gf_DibIsValid(p, nWanted);
        if (p != NULL)
            ::GlobalUnlock(hDib);
        if (!bValid)
        {
            ::GlobalFree(hDib);
            return NULL;
        }
        return hDib;
    }
    catch (CException* e)
    {
        e->Delete();
        return NULL;
    }
}

DWORD Gf_DibWidth(LPCSTR lpDib)
{
    const BYTE* p = (const BYTE*)lpDib;
    if (IsInfoHeader(lpDib))
        return ReadDword(p + 4);
    return ReadWord(p + 4);
}

DWORD Gf_DibHeight(LPCSTR lpDib)
{
    const BYTE* p = (const BYTE*)lpDib;
    if (IsInfoHeader(lpDib))
    {
        int32_t nHeight = (int32_t)ReadDword(p + 8);
        // A stored height of -100 is returned as 100.
        return nHeight < 0 ? (DWORD)(-(int64_t)nHeight) : (DWORD)nHeight;
    }
    return ReadWord(p + 6);
}

// An explicit count in an information header wins; otherwise the bit depth decides. Zero means
// that no colour table lies between header and pixels.
WORD Gf_DibColorCount(LPCSTR lpDib)
{
    if (IsInfoHeader(lpDib))
    {
        DWORD dwUsed = ReadDword((const BYTE*)lpDib + 32);
        if (dwUsed != 0)
            return (WORD)dwUsed;
    }
    switch (BitCount(lpDib))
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

// Information headers use 4-byte entries and core headers 3-byte ones, so 256 colours take 1024 or
// 768 bytes.
WORD Gf_DibPaletteSize(LPCSTR lpDib)
{
    return (WORD)(Gf_DibColorCount(lpDib) * (IsInfoHeader(lpDib) ? 4 : 3));
}

// The pixels are taken to follow the colour table directly: a 40-byte header with 256 colours puts
// them at offset 1064. The result points into the locked block and holds only while it stays
// locked.
LPSTR Gf_DibBits(LPSTR lpDib)
{
    return lpDib + ReadDword((const BYTE*)lpDib) + Gf_DibPaletteSize(lpDib);
}

BOOL Gf_DibCreatePalette(HGLOBAL hDib, CPalette* pPalette)
{
    if (hDib == NULL || pPalette == NULL)
        return FALSE;
    LPSTR lpDib = (LPSTR)::GlobalLock(hDib);
    if (lpDib == NULL)
        return FALSE;
    WORD wColors = Gf_DibColorCount(lpDib);
    BOOL bResult = FALSE;
    if (wColors != 0)
    {
        // LOGPALETTE already contains one entry, so the buffer has room for one more than needed.
        std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * wColors);
        LOGPALETTE* pLog = (LOGPALETTE*)block.data();
        pLog->palVersion = 0x300;
        pLog->palNumEntries = wColors;
        BOOL bInfo = IsInfoHeader(lpDib);
        const BYTE* pTable = (const BYTE*)lpDib + ReadDword((const BYTE*)lpDib);
        int nEntry = bInfo ? 4 : 3;
        for (WORD i = 0; i < wColors; ++i)
        {
            // The bitmap stores each colour as blue, green, red, the reverse of the palette
            // entry's order.
            const BYTE* pColor = pTable + i * nEntry;
            pLog->palPalEntry[i].peRed = pColor[2];
            pLog->palPalEntry[i].peGreen = pColor[1];
            pLog->palPalEntry[i].peBlue = pColor[0];
            pLog->palPalEntry[i].peFlags = 0;
        }
        // Releases the palette the object held before, so the same object can be filled again for
        // another bitmap.
        pPalette->DeleteObject();
        bResult = pPalette->CreatePalette(pLog);
    }
    ::GlobalUnlock(hDib);
    return bResult;
}

BOOL Gf_DibPaint(HDC hDC, LPRECT lpDestRect, HGLOBAL hDib, LPRECT lpSrcRect, CPalette* pPalette)
{
    if (hDib == NULL || lpDestRect == NULL || lpSrcRect == NULL)
        return FALSE;
    LPSTR lpDib = (LPSTR)::GlobalLock(hDib);
    if (lpDib == NULL)
        return FALSE;
    LPSTR lpBits = Gf_DibBits(lpDib);
    HPALETTE hOldPalette = NULL;
    if (pPalette != NULL && pPalette->GetSafeHandle() != NULL)
    {
        // The palette is selected and realized before drawing so that the colours map through it;
        // the old one is put back afterwards.
        hOldPalette = ::SelectPalette(hDC, (HPALETTE)pPalette->GetSafeHandle(), FALSE);
        ::RealizePalette(hDC);
    }
    ::SetStretchBltMode(hDC, COLORONCOLOR);
    int nDestWidth = lpDestRect->right - lpDestRect->left, nDestHeight = lpDestRect->bottom - lpDestRect->top;
    int nSrcWidth = lpSrcRect->right - lpSrcRect->left, nSrcHeight = lpSrcRect->bottom - lpSrcRect->top;
    BOOL bResult;
    if (nDestWidth == nSrcWidth && nDestHeight == nSrcHeight)
    {
        // For a bottom-up bitmap the source row counts from the bottom, so the top offset is
        // turned over: with height 100, top 10 and 20 source rows, it starts at 100 - 10 - 20 =
        // 70. The result is a count of scan lines, so success is any nonzero value, not just TRUE.
        bResult = ::SetDIBitsToDevice(hDC, lpDestRect->left, lpDestRect->top, nDestWidth, nDestHeight, lpSrcRect->left,
                                      (int)Gf_DibHeight(lpDib) - lpSrcRect->top - nSrcHeight, 0,
                                      (UINT)Gf_DibHeight(lpDib), lpBits, (LPBITMAPINFO)lpDib, DIB_RGB_COLORS);
    }
    else
    {
        bResult = ::StretchDIBits(hDC, lpDestRect->left, lpDestRect->top, nDestWidth, nDestHeight, lpSrcRect->left,
                                  lpSrcRect->top, nSrcWidth, nSrcHeight, lpBits, (LPBITMAPINFO)lpDib, DIB_RGB_COLORS,
                                  SRCCOPY);
    }
    if (hOldPalette != NULL)
        ::SelectPalette(hDC, hOldPalette, TRUE);
    ::GlobalUnlock(hDib);
    return bResult;
}
