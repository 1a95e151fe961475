/*
 * Gives drawing tests a bitmap whose pixels can be read as plain memory. What is drawn through
 * m_dc lands in the words at m_pBits, and the reading methods turn those words back into COLORREF
 * values. GDI may batch its calls, so each method that touches the memory itself calls GdiFlush
 * first.
 */
#pragma once
// A memory DC over a 32-bit top-down DIB section, for drawing tests that read
// the pixels back.
#include "Dc.h"
#include "GdiObject.h"
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

class CDibCanvas
{
public:
    CDibCanvas(int cx, int cy, COLORREF crBackground = RGB(255, 255, 255)) : m_nWidth(cx), m_nHeight(cy)
    {
        EXPECT_TRUE(m_dc.CreateCompatibleDC(NULL));
        EXPECT_TRUE(m_bitmap.CreateDIBSection(&m_dc, cx, cy, 32, (void**)&m_pBits));
        m_pOldBitmap = m_dc.SelectObject(&m_bitmap);
        Clear(crBackground);
    }
    ~CDibCanvas()
    {
        // m_bitmap is declared after m_dc and so is destroyed first, while the DC still exists; it
        // must no longer be selected by then.
        if (m_pOldBitmap != NULL)
            m_dc.SelectObject(m_pOldBitmap);
    }

    void Clear(COLORREF crColor)
    {
        ::GdiFlush();
        DWORD dwValue = ToPixel(crColor);
        for (int i = 0; i < m_nWidth * m_nHeight; i++)
            m_pBits[i] = dwValue;
    }
    COLORREF Pixel(int x, int y) const
    {
        ::GdiFlush();
        // 32-bit rows need no padding, so on a canvas 10 wide (3, 2) is word 23.
        DWORD v = m_pBits[y * m_nWidth + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    std::vector<DWORD> Snapshot() const
    {
        ::GdiFlush();
        std::vector<DWORD> bits(m_pBits, m_pBits + m_nWidth * m_nHeight);
        for (DWORD& v : bits)
            v &= 0xFFFFFF; // the unused byte is not part of the picture
        return bits;
    }
    // Pixels that differ from crColor, and their bounding box.
    int CountNot(COLORREF crColor, CRect* pBounds = NULL) const
    {
        int nCount = 0;
        // Starts inverted so that the first hit sets all four sides. One pixel at (3, 4) gives (3,
        // 4, 4, 5).
        CRect bounds(m_nWidth, m_nHeight, -1, -1);
        for (int y = 0; y < m_nHeight; y++)
        {
            for (int x = 0; x < m_nWidth; x++)
            {
                if (Pixel(x, y) != crColor)
                {
                    nCount++;
                    bounds.left = std::min<LONG>(bounds.left, x);
                    bounds.top = std::min<LONG>(bounds.top, y);
                    bounds.right = std::max<LONG>(bounds.right, x + 1);
                    bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
                }
            }
        }
        if (pBounds != NULL)
            *pBounds = nCount > 0 ? bounds : CRect();
        return nCount;
    }
    int CountColor(COLORREF crColor, LPCRECT lpArea = NULL) const
    {
        CRect area = lpArea != NULL ? CRect(lpArea) : CRect(0, 0, m_nWidth, m_nHeight);
        int nCount = 0;
        for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++)
                if (Pixel(x, y) == crColor)
                    nCount++;
        return nCount;
    }
    // COLORREF has red in the low byte, the DIB word has blue there: RGB(1, 2, 3) is 0x030201 and
    // becomes 0x010203.
    static DWORD ToPixel(COLORREF crColor)
    {
        return (GetRValue(crColor) << 16) | (GetGValue(crColor) << 8) | GetBValue(crColor);
    }

    int m_nWidth;
    int m_nHeight;
    CDC m_dc;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = NULL;
    DWORD* m_pBits = NULL;
};
