#pragma once
// Packed device-independent bitmaps (information or core header, colour
// table, pixels) held in movable global memory, as read from a .bmp file.
#include "PortvaleDefs.h"

class CFile;
class CPalette;

// Reads an open bitmap file: the movable block (unlocked) holding everything
// after the 14-byte file header, or NULL when the file is not a bitmap whose
// header, colour table and pixels all lie within it.
PORTVALE_API HGLOBAL Gf_DibReadFile(CFile* pFile);
// Checks a packed bitmap of nSize bytes as Gf_DibReadFile does.
PORTVALE_API BOOL Gf_DibIsValid(const void* pDib, size_t nSize);

// These take the locked address of a block that Gf_DibReadFile accepted.
PORTVALE_API DWORD Gf_DibWidth(LPCSTR lpDib);
// Rows, whether stored bottom-up or top-down.
PORTVALE_API DWORD Gf_DibHeight(LPCSTR lpDib);
PORTVALE_API WORD Gf_DibColorCount(LPCSTR lpDib);
PORTVALE_API WORD Gf_DibPaletteSize(LPCSTR lpDib);
PORTVALE_API LPSTR Gf_DibBits(LPSTR lpDib);

// A logical palette from the colour table; FALSE when the bitmap has none.
PORTVALE_API BOOL Gf_DibCreatePalette(HGLOBAL hDib, CPalette* pPalette);
// Paints the source rectangle of the bitmap onto the destination rectangle,
// unscaled when both are of one size, else stretched.
PORTVALE_API BOOL Gf_DibPaint(HDC hDC, LPRECT lpDestRect, HGLOBAL hDib, LPRECT lpSrcRect, CPalette* pPalette);
