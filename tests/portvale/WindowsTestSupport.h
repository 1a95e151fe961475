/*
 * Lets tests compare, pixel by pixel, what a control draws with what it should draw. ParentWindow
 * hosts the control on screen, Capture copies the pixels of a window or DC into its own memory,
 * and DibCanvas gives drawing code a bitmap whose bits can be read directly. Both pixel classes
 * keep rows top-down at 32 bits and hand colours back as COLORREF, so their results compare
 * directly with RGB values. The functions at the end build bitmap files byte by byte, as input for
 * code that loads pictures.
 */
#pragma once
// Helpers of the login library's window tests: a visible parent window, what
// a window shows read back into a DIB section, and bitmap files made in memory.
#include "../framework/WindowTestSupport.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace PortvaleWindows
{
using WindowTest::PumpUntil;

// A visible, topmost popup parent for controls under test, destroyed with the
// scope. A framework window, so that it reflects the owner-draw and click
// notifications to its controls.
class ParentWindow
{
public:
    ParentWindow(int nWidth = 320, int nHeight = 200)
    {
        m_wnd.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, NULL, (HBRUSH)(COLOR_BTNFACE + 1)), "",
                       WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, nWidth, nHeight, NULL, NULL);
        // Paints the background at once instead of waiting for a queued WM_PAINT, so a capture
        // taken next finds it drawn.
        m_wnd.UpdateWindow();
    }
    ~ParentWindow()
    {
        // A test may have destroyed the window itself; the handle is then NULL and nothing is left
        // to do.
        if (m_wnd.GetSafeHwnd() != NULL)
            m_wnd.DestroyWindow();
    }
    HWND Get() const { return m_wnd.GetSafeHwnd(); }
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

private:
    CWnd m_wnd;
};

// The pixels of a window (with its frame) as its window DC shows them now.
class Capture
{
public:
    explicit Capture(HWND hWnd, bool bClientOnly = false)
    {
        RECT rc;
        if (bClientOnly)
            ::GetClientRect(hWnd, &rc);
        else
        {
            ::GetWindowRect(hWnd, &rc);
            ::OffsetRect(&rc, -rc.left, -rc.top);
        }
        // Both branches leave a rectangle that starts at (0, 0), so right and bottom are the size:
        // a window from (100, 50) to (420, 250) gives 320 by 200.
        m_nWidth = rc.right;
        m_nHeight = rc.bottom;
        HDC hSource = bClientOnly ? ::GetDC(hWnd) : ::GetWindowDC(hWnd);
        Grab(hSource);
        ::ReleaseDC(hWnd, hSource);
    }
    Capture(HDC hSource, int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) { Grab(hSource); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // A point outside the capture gives CLR_INVALID, which equals no RGB colour, so tests may
    // probe past the edges.
    COLORREF At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
            return CLR_INVALID;
        DWORD px = m_pixels[(size_t)y * m_nWidth + x];
        // A DIB pixel holds red in bits 16 to 23, a COLORREF holds it in the low byte: 0x000A141E
        // becomes RGB(10, 20, 30).
        return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }
    // Counts matches in the half-open area from (x0, y0) up to but without (x1, y1); parts outside
    // the capture do not match an RGB colour.
    int Count(COLORREF cr, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) == cr;
        return n;
    }

private:
    void Grab(HDC hSource)
    {
        m_pixels.assign((size_t)m_nWidth * m_nHeight, 0);
        // A DIB section cannot have an empty size; the capture then stays without pixels and At
        // answers CLR_INVALID.
        if (m_nWidth <= 0 || m_nHeight <= 0)
            return;
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = m_nWidth;
        // The negative height makes the rows top-down, so that pixel (x, y) sits at y * width + x.
        bmi.bmiHeader.biHeight = -m_nHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* pBits = NULL;
        HBITMAP hSection = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
        HDC hMem = ::CreateCompatibleDC(hSource);
        HGDIOBJ hOld = ::SelectObject(hMem, hSection);
        ::BitBlt(hMem, 0, 0, m_nWidth, m_nHeight, hSource, 0, 0, SRCCOPY);
        ::GdiFlush();
        // GDI may batch the BitBlt, so it is flushed before the bits are read. Rows of 32-bit
        // pixels have no padding, which allows one copy of 4 bytes per pixel.
        std::memcpy(m_pixels.data(), pBits, m_pixels.size() * 4);
        ::SelectObject(hMem, hOld);
        ::DeleteDC(hMem);
        ::DeleteObject(hSection);
    }
    int m_nWidth;
    int m_nHeight;
    std::vector<DWORD> m_pixels;
};

// A memory DC over a 32-bit DIB section of its own.
class DibCanvas
{
public:
    DibCanvas(int nWidth, int nHeight, COLORREF crFill = RGB(1, 2, 3)) : m_nWidth(nWidth), m_nHeight(nHeight)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = nWidth;
        bmi.bmiHeader.biHeight = -nHeight;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        m_hSection = ::CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0);
        m_hDC = ::CreateCompatibleDC(NULL);
        // The DC's first bitmap is kept because the destructor must select it back before the
        // section can be deleted.
        m_hOld = ::SelectObject(m_hDC, m_hSection);
        RECT rc = {0, 0, nWidth, nHeight};
        // The fill gives every pixel a known colour, so one that the drawing left alone still
        // reads as crFill.
        HBRUSH hBrush = ::CreateSolidBrush(crFill);
        ::FillRect(m_hDC, &rc, hBrush);
        ::DeleteObject(hBrush);
    }
    ~DibCanvas()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
        ::DeleteObject(m_hSection);
    }
    HDC Get() const { return m_hDC; }
    // Reads the section's memory directly after flushing pending drawing; the caller keeps x and y
    // inside the canvas.
    COLORREF At(int x, int y) const
    {
        ::GdiFlush();
        DWORD px = m_pBits[(size_t)y * m_nWidth + x];
        return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }
    // A copy would release the same DC and bitmap a second time.
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

private:
    int m_nWidth;
    int m_nHeight;
    HBITMAP m_hSection;
    DWORD* m_pBits;
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

// Low byte first, as bitmap files store numbers: 0x1234 becomes 34 12. The vector must already
// reach past the last byte written.
inline void Put16(std::vector<BYTE>& v, size_t at, uint16_t n)
{
    v[at] = n & 0xFF;
    v[at + 1] = n >> 8;
}
inline void Put32(std::vector<BYTE>& v, size_t at, uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = (n >> (8 * i)) & 0xFF;
}

// A bitmap file: header of nHeaderSize bytes (12 core, 40 or more information),
// a colour table of nColors entries (colour i = RGB(i * 40, 255 - i * 40, 7 * i)
// modulo 256) and pixels: every pixel colour index 1 (or RGB(10, 20, 30) at 24 bits).
inline std::vector<BYTE> MakeBitmapFile(int nHeaderSize, int nWidth, int nHeight, int nBits, int nColors)
{
    bool bCore = nHeaderSize == 12;
    int nEntry = bCore ? 3 : 4;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 15 bytes and take 16.
    size_t nStride = (size_t)((nWidth * nBits + 31) / 32) * 4;
    // A negative height marks a top-down file; the number of rows is its absolute value.
    size_t nRows = (size_t)(nHeight < 0 ? -nHeight : nHeight);
    size_t nOffset = 14 + nHeaderSize + (size_t)nColors * nEntry;
    std::vector<BYTE> v(nOffset + nStride * nRows, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, (uint32_t)v.size());
    Put32(v, 10, (uint32_t)nOffset);
    Put32(v, 14, (uint32_t)nHeaderSize);
    if (bCore)
    {
        Put16(v, 18, (uint16_t)nWidth);
        Put16(v, 20, (uint16_t)nHeight);
        Put16(v, 22, 1);
        Put16(v, 24, (uint16_t)nBits);
    }
    else
    {
        Put32(v, 18, (uint32_t)nWidth);
        Put32(v, 22, (uint32_t)nHeight);
        Put16(v, 26, 1);
        Put16(v, 28, (uint16_t)nBits);
        // Zero in this field stands for the full table of 2^nBits colours, so the count is written
        // only when it differs, such as 16 colours at 8 bits.
        if (nBits <= 8 && nColors != (1 << nBits))
            Put32(v, 46, (uint32_t)nColors);
    }
    for (int i = 0; i < nColors; ++i)
    {
        BYTE* p = &v[14 + nHeaderSize + (size_t)i * nEntry];
        // Entries are stored blue, green, red: colour 2 gets the bytes 14, 175, 80.
        p[0] = (BYTE)(7 * i);
        p[1] = (BYTE)(255 - i * 40);
        p[2] = (BYTE)(i * 40);
    }
    for (size_t y = 0; y < nRows; ++y)
    {
        BYTE* row = &v[nOffset + y * nStride];
        for (int x = 0; x < nWidth; ++x)
        {
            // The leftmost pixel takes the highest bits of its byte: at 1 bit, x = 9 sets 0x40 in
            // the second byte; at 4 bits, even x takes the upper half.
            switch (nBits)
            {
            case 1:
                row[x / 8] |= (BYTE)(0x80 >> (x % 8));
                break;
            case 4:
                row[x / 2] |= (BYTE)(x % 2 == 0 ? 0x10 : 0x01);
                break;
            case 8:
                row[x] = 1;
                break;
            case 24:
                row[x * 3] = 30;
                row[x * 3 + 1] = 20;
                row[x * 3 + 2] = 10;
                break;
            }
        }
    }
    return v;
}

// A 24-bit picture of one colour.
inline std::vector<BYTE> MakePlainPicture(int nWidth, int nHeight, COLORREF cr)
{
    std::vector<BYTE> v = MakeBitmapFile(40, nWidth, nHeight, 24, 0);
    size_t nStride = (size_t)((nWidth * 24 + 31) / 32) * 4;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            // Pixels start at 54, after 14 bytes of file header and 40 of information header, with
            // no colour table between.
            BYTE* p = &v[54 + y * nStride + x * 3];
            p[0] = GetBValue(cr);
            p[1] = GetGValue(cr);
            p[2] = GetRValue(cr);
        }
    return v;
}
} // namespace PortvaleWindows
