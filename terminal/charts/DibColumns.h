// Vertical one-pixel lines written straight into the pixels of a memory DC's
// 32-bit DIB section. GDI draws such a line pixel by pixel at a cost per pixel
// many times a plain store; where a chart draws thousands of tall sticks this
// sets exactly the pixels GDI would set for them (a solid cosmetic pen under
// R2_COPYPEN): each point mapped by the DC's own mapping, the line's end point
// left out, clipped by the DC's clip region and the bitmap. Any other target
// (a printer, a metafile or recording DC, another bit depth, a compatible
// bitmap, another ROP) is refused: the caller draws with GDI.
#pragma once

#include "Dc.h"

#include <vector>

class CDibColumns
{
public:
    // Takes pDC when its pixels can be written here: a memory DC that is not
    // printing and answers queries itself, holding a 32-bit RGB DIB section,
    // R2_COPYPEN, the compatible graphics mode, a left-to-right layout and no
    // bounds accumulation. Reads the DC's clip region. FALSE: draw with GDI.
    BOOL Open(CDC* pDC);

    // Draws nSets sets of lines, set k in pColours[k]: each pair of logical
    // points in a set is one line from its first point to its second, that one
    // left out, drawn in set order and point order as one GDI poly-line call
    // per set would. All or nothing: FALSE (nothing drawn) when a colour is not
    // a plain RGB value or a pair does not stand vertical on the device.
    BOOL DrawVerticalLines(int nSets, const std::vector<POINT>* pSets, const COLORREF* pColours);

private:
    HDC m_hDC = NULL;
    BYTE* m_pRow0 = NULL;    // device row 0
    ptrdiff_t m_nStride = 0; // bytes from a device row to the next (negative for a bottom-up bitmap)
    int m_cx = 0, m_cy = 0;
    std::vector<RECT> m_clip;    // device rectangles, within the bitmap
    std::vector<POINT> m_device; // a set's points on the device

    BOOL ReadOrientation(BYTE* pBits, int nWidthBytes);
    BOOL ReadClip();
};
