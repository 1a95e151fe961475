#pragma once
// Device-independent bitmaps: a bitmap turned into a packed DIB in movable
// global memory (the clipboard's CF_DIB), and the sizes of a DIB header's
// colour table.
#include "FrameworkDefs.h"

// NULL on failure (a NULL bitmap, no description, no memory, no bits); the
// caller owns the block. A NULL palette is the default palette.
HGLOBAL Gf_BitmapToDIB(HBITMAP hBitmap, HPALETTE hPalette);
// Colour-table entries of a header (BITMAPINFOHEADER or BITMAPCOREHEADER).
WORD Gf_DIBNumColors(const void* pHeader);
// Bytes of the colour table: 4 a entry after a BITMAPINFOHEADER, 3 after a core header.
WORD Gf_DIBPaletteSize(const void* pHeader);
