// A real window under the display, painted into a memory DC over a DIB section.
#include "FrameworkDefs.h"
#include <gtest/gtest.h>
#include <cstring>

namespace
{

// Three different channel values, so swapped red and blue would be noticed.
const COLORREF kFill = RGB(0x20, 0x80, 0xE0);

// WM_PRINTCLIENT brings its DC in wParam, so BeginPaint and EndPaint belong to WM_PAINT alone.
// Both messages draw the same picture.
LRESULT CALLBACK PaintingWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PRINTCLIENT || uMsg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC hDC = uMsg == WM_PAINT ? BeginPaint(hWnd, &ps) : (HDC)wParam;
        RECT rc;
        GetClientRect(hWnd, &rc);
        HBRUSH hBrush = CreateSolidBrush(kFill);
        FillRect(hDC, &rc, hBrush);
        DeleteObject(hBrush);
        // Unequal coordinates reveal swapped axes or an upside-down bitmap.
        SetPixel(hDC, 3, 4, RGB(255, 0, 0));
        if (uMsg == WM_PAINT)
            EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

struct Dib
{
    HDC hDC = nullptr;
    HBITMAP hBitmap = nullptr;
    HGDIOBJ hOld = nullptr;
    DWORD* pBits = nullptr;
    int nWidth = 0, nHeight = 0;

    Dib(int cx, int cy) : nWidth(cx), nHeight(cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = -cy; // top-down
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        hDC = CreateCompatibleDC(nullptr);
        hBitmap = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, (void**)&pBits, nullptr, 0);
        hOld = SelectObject(hDC, hBitmap);
    }
    // The old bitmap is selected back first, because a bitmap still selected into a DC cannot be
    // deleted.
    ~Dib()
    {
        SelectObject(hDC, hOld);
        DeleteObject(hBitmap);
        DeleteDC(hDC);
    }
    COLORREF Pixel(int x, int y) const
    {
        // GDI may batch drawing calls, so they are flushed before the memory is read directly.
        GdiFlush();
        // Rows of 32-bit pixels need no padding, so the index is plain y * nWidth + x. A pixel is
        // stored as 0x00RRGGBB while COLORREF is 0x00BBGGRR: kFill lies in memory as 0x002080E0
        // and comes back as 0x00E08020.
        DWORD v = pBits[y * nWidth + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

} // namespace

TEST(WindowSmoke, WindowPaintsIntoMemoryDC)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PaintingWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "WindowSmokeTestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hWnd = CreateWindowA(wc.lpszClassName, "测试窗口", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_NE(hWnd, nullptr);
    ShowWindow(hWnd, SW_SHOW);
    UpdateWindow(hWnd);

    char szCaption[64] = {};
    GetWindowTextA(hWnd, szCaption, sizeof(szCaption));
    EXPECT_STREQ(szCaption, "测试窗口");

    RECT rc;
    GetClientRect(hWnd, &rc);
    ASSERT_GT(rc.right, 10);
    ASSERT_GT(rc.bottom, 10);
    Dib dib(rc.right, rc.bottom);
    SendMessageA(hWnd, WM_PRINTCLIENT, (WPARAM)dib.hDC, PRF_CLIENT);
    EXPECT_EQ(dib.Pixel(3, 4), RGB(255, 0, 0));
    EXPECT_EQ(dib.Pixel(10, 10), kFill);
    // The client rectangle excludes its right and bottom edges, so this is the last pixel.
    EXPECT_EQ(dib.Pixel(rc.right - 1, rc.bottom - 1), kFill);

    DestroyWindow(hWnd);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST(WindowSmoke, RunsWithChineseCodePageAndBeijingTime)
{
    EXPECT_EQ(GetACP(), 936u);
    TIME_ZONE_INFORMATION tzi;
    GetTimeZoneInformation(&tzi);
    // Bias is UTC minus local time in minutes: -480 means eight hours ahead.
    EXPECT_EQ(tzi.Bias, -480);
}
