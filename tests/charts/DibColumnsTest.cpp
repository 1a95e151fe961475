// Vertical lines written straight into a memory DC's 32-bit pixels: taken only
// where GDI's pixels can be matched, and then exactly GDI's pixels.
#include "DibColumns.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
const int W = 160, H = 120;

// A memory DC over a DIB section of the bit count and layout asked.
struct CDibTarget
{
    CDC m_dc;
    HBITMAP m_hBitmap = NULL;
    HGDIOBJ m_hOld = NULL;
    BYTE* m_pBits = nullptr;
    int m_nBytes = 0;

    CDibTarget(int nBits, bool bTopDown, DWORD dwCompression = BI_RGB, const DWORD* pMasks = nullptr)
    {
        // BI_BITFIELDS needs three DWORD masks straight after the header, more than the single
        // colour entry a BITMAPINFO holds. They stay zero when no masks are passed.
        struct
        {
            BITMAPINFOHEADER bmih;
            DWORD masks[3];
        } info = {};
        info.bmih.biSize = sizeof(info.bmih);
        info.bmih.biWidth = W;
        // A negative height puts the top row first in memory, a positive one the bottom row.
        info.bmih.biHeight = bTopDown ? -H : H;
        info.bmih.biPlanes = 1;
        info.bmih.biBitCount = (WORD)nBits;
        info.bmih.biCompression = dwCompression;
        if (pMasks != nullptr)
            memcpy(info.masks, pMasks, sizeof(info.masks));
        m_dc.Attach(::CreateCompatibleDC(NULL));
        m_hBitmap =
            ::CreateDIBSection(m_dc.GetSafeHdc(), (BITMAPINFO*)&info, DIB_RGB_COLORS, (void**)&m_pBits, NULL, 0);
        // The DC's first bitmap is kept because a bitmap still selected into a DC can't be
        // deleted, so the destructor must put this one back first.
        m_hOld = ::SelectObject(m_dc.GetSafeHdc(), m_hBitmap);
        // Each row is rounded up to a whole number of DWORDs: at 24 bits, (160 * 24 + 31) / 32 =
        // 120 DWORDs, so 480 bytes a row and 57600 in all.
        m_nBytes = ((W * nBits + 31) / 32) * 4 * H;
        // A background of many colours, so that every pixel set shows.
        for (int i = 0; m_pBits != nullptr && i < m_nBytes; i++)
            m_pBits[i] = (BYTE)(i * 7 + i / 640);
        if (nBits == 32)
            for (int i = 0; m_pBits != nullptr && i < m_nBytes; i += 4)
                m_pBits[i + 3] = 0;
    }
    // The order matters: deselect the bitmap, delete it, then delete the DC. Detach takes the
    // handle out of m_dc, so the CDC destructor doesn't delete it a second time.
    ~CDibTarget()
    {
        ::SelectObject(m_dc.GetSafeHdc(), m_hOld);
        ::DeleteObject(m_hBitmap);
        ::DeleteDC(m_dc.Detach());
    }
    // GDI may hold drawing calls back in a batch, so it is flushed before the section's memory is
    // read directly. The result is a copy that later drawing can't alter.
    std::vector<BYTE> Bytes()
    {
        ::GdiFlush();
        return std::vector<BYTE>(m_pBits, m_pBits + m_nBytes);
    }
};

// The mappings a chart draws under: none, the chart pane's y-up one, a
// scaled one whose logical units round to device pixels.
void SetMapping(CDC& dc, int nMapping)
{
    // Mapping 0 falls through and keeps the DC's default of one unit to one pixel. The mode is set
    // before the extents because GDI ignores extents under fixed modes. Here device y = H - y, so
    // logical 120 is row 0 and logical 0 lies just below the last row.
    if (nMapping == 1)
    {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(W, -H);
        dc.SetViewportExt(W, H);
        dc.SetViewportOrg(0, H);
    }
    else if (nMapping == 2)
    {
        dc.SetMapMode(MM_ANISOTROPIC);
        // The window is 480 by -280 units on 160 by 120 pixels, so a pixel is 3 units wide and 7/3
        // units high. Logical (-31, 17) lands on device (5, 117), and one unit up from there is
        // still row 117 after rounding.
        dc.SetWindowExt(3 * W, -7 * H / 3);
        dc.SetViewportExt(W, H);
        dc.SetWindowOrg(-31, 17);
        dc.SetViewportOrg(5, H - 3);
    }
}

// Clips in device units: none, one rectangle, a rectangle with two holes
// (several rectangles), a meta region under a clip rectangle.
void SetClip(CDC& dc, int nClip)
{
    if (nClip == 0)
        return;
    // Right and bottom edges are exclusive, so this keeps columns 7 to 148 and rows 9 to 114.
    // SelectClipRgn works on a copy, which is why the same region can be reshaped, selected again
    // and finally deleted.
    HRGN hRgn = ::CreateRectRgn(7, 9, W - 11, H - 5);
    if (nClip == 2)
    {
        HRGN hHole = ::CreateRectRgn(40, 30, 70, 60);
        ::CombineRgn(hRgn, hRgn, hHole, RGN_DIFF);
        ::SetRectRgn(hHole, 90, 50, 95, 100);
        ::CombineRgn(hRgn, hRgn, hHole, RGN_DIFF);
        ::DeleteObject(hHole);
    }
    ::SelectClipRgn(dc.GetSafeHdc(), hRgn);
    // SetMetaRgn moves the current clip into the meta region and resets the clip. Drawing is then
    // limited to the overlap of both rectangles: columns 20 to 99 and rows 9 to 79.
    if (nClip == 3)
    {
        ::SetMetaRgn(dc.GetSafeHdc());
        ::SetRectRgn(hRgn, 20, -5, 100, 80);
        ::SelectClipRgn(dc.GetSafeHdc(), hRgn);
    }
    ::DeleteObject(hRgn);
}

// Three sets of vertical lines in logical units over the mapping's whole
// picture and past its edges: up and down, of no length, of one unit, many
// in one column.
std::vector<POINT> MakeLines(std::mt19937& random, int nMapping)
{
    // Device corners ten pixels outside the bitmap, turned into logical units through a scratch DC
    // with the same mapping. Y-up mappings swap the order, for instance -10 and 130 become 130 and
    // -10, hence the min and max below.
    POINT ptCorners[2] = {{-10, -10}, {W + 10, H + 10}};
    CDC dc;
    dc.Attach(::CreateCompatibleDC(NULL));
    SetMapping(dc, nMapping);
    dc.DPtoLP(ptCorners, 2);
    ::DeleteDC(dc.Detach());
    const int x1 = std::min(ptCorners[0].x, ptCorners[1].x), x2 = std::max(ptCorners[0].x, ptCorners[1].x);
    const int y1 = std::min(ptCorners[0].y, ptCorners[1].y), y2 = std::max(ptCorners[0].y, ptCorners[1].y);
    std::uniform_int_distribution<int> X(x1, x2), Y(y1, y2), kind(0, 9);
    std::vector<POINT> points;
    for (int i = 0; i < 150; i++)
    {
        // Every tenth line takes the middle column, 15 of the 150 in each set. Sets of different
        // colours so overlap there, and the order of drawing shows in the result.
        const int x = i % 10 == 0 ? x1 + (x2 - x1) / 2 : X(random);
        const int ya = Y(random);
        int yb = Y(random);
        // Kinds 0 to 2, about three lines in ten, become the lines of no length or of one unit
        // either way; the rest keep their random ends.
        const int k = kind(random);
        if (k == 0)
            yb = ya;
        else if (k == 1)
            yb = ya + 1;
        else if (k == 2)
            yb = ya - 1;
        points.push_back(POINT{x, ya});
        points.push_back(POINT{x, yb});
    }
    return points;
}

const COLORREF kColours[3] = {RGB(200, 10, 30), RGB(0, 180, 40), RGB(250, 250, 250)};

// Draws the reference picture, one set after another, so a later colour covers an earlier one.
void DrawWithGdi(CDC& dc, const std::vector<POINT>* pSets)
{
    for (int k = 0; k < 3; k++)
    {
        // A pen of width 0 is one device pixel wide under any mapping, whereas a wider one would
        // scale with the logical units.
        CPen pen(PS_SOLID, 0, kColours[k]);
        CPen* pOld = dc.SelectObject(&pen);
        // Each polyline has two points, so 300 points give 150 counts of 2.
        std::vector<DWORD> counts(pSets[k].size() / 2, 2);
        dc.PolyPolyline(pSets[k].data(), counts.data(), (int)counts.size());
        dc.SelectObject(pOld);
    }
}

// Counts every differing pixel but reports only the first five, so a bad case doesn't flood the
// log. The row reported is the row in memory, which for a bottom-up bitmap counts from the bottom
// of the picture.
int Differences(const std::vector<BYTE>& a, const std::vector<BYTE>& b, const char* pszWhat)
{
    int nWrong = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (memcmp(&a[i], &b[i], 4) != 0 && nWrong++ < 5)
            ADD_FAILURE() << pszWhat << ": pixel " << (i / 4) % W << "," << (i / 4) / W;
    return nWrong;
}
} // namespace

TEST(DibColumnsTest, LinesSetExactlyThePixelsGdiSets)
{
    // A fixed seed makes a failing case repeatable. The generator runs on through all 24
    // combinations, so each gets its own lines.
    std::mt19937 random(57);
    for (bool bTopDown : {true, false})
        for (int nMapping = 0; nMapping < 3; nMapping++)
            for (int nClip = 0; nClip < 4; nClip++)
            {
                SCOPED_TRACE(testing::Message()
                             << "top-down " << bTopDown << " mapping " << nMapping << " clip " << nClip);
                std::vector<POINT> sets[3];
                for (std::vector<POINT>& set : sets)
                    set = MakeLines(random, nMapping);
                // Both targets start with the same background, mapping and clip, so any difference
                // afterwards comes from the drawing alone.
                CDibTarget written(32, bTopDown), drawn(32, bTopDown);
                for (CDibTarget* p : {&written, &drawn})
                {
                    SetMapping(p->m_dc, nMapping);
                    SetClip(p->m_dc, nClip);
                }
                const std::vector<BYTE> before = written.Bytes();
                // An arbitrary point that serves as a probe: if Open left another mapping behind,
                // it would convert differently the second time. Under mapping 1 it gives (13, 91).
                POINT ptMapped = {13, 29};
                written.m_dc.LPtoDP(&ptMapped, 1);
                CRect rectClipBox;
                written.m_dc.GetClipBox(&rectClipBox);

                CDibColumns columns;
                ASSERT_TRUE(columns.Open(&written.m_dc));
                // Opening changes neither a pixel nor the DC's mapping and clip.
                EXPECT_EQ(0, Differences(before, written.Bytes(), "after opening"));
                POINT ptAgain = {13, 29};
                written.m_dc.LPtoDP(&ptAgain, 1);
                EXPECT_EQ(ptMapped.x, ptAgain.x);
                EXPECT_EQ(ptMapped.y, ptAgain.y);
                CRect rectAgain;
                written.m_dc.GetClipBox(&rectAgain);
                EXPECT_EQ(rectClipBox, rectAgain);

                ASSERT_TRUE(columns.DrawVerticalLines(3, sets, kColours));
                DrawWithGdi(drawn.m_dc, sets);
                const std::vector<BYTE> a = written.Bytes(), b = drawn.Bytes();
                EXPECT_EQ(0, Differences(a, b, "against GDI"));
                // The lines set many pixels, and the clip kept some of them out.
                int nSet = 0;
                for (size_t i = 0; i < a.size(); i += 4)
                    nSet += memcmp(&a[i], &before[i], 4) != 0 ? 1 : 0;
                // Two bitmaps that nobody drew on would also match, so a minimum of changed pixels
                // is required.
                EXPECT_GT(nSet, 1000);
            }
}

// A line a mapping cannot stand vertical on the device, or a colour that is
// not plain RGB, leaves every pixel for GDI.
TEST(DibColumnsTest, ALineOffTheVerticalOrAPaletteColourDrawsNothing)
{
    CDibTarget target(32, true);
    // Only the last set leans, from x 30 to 31. The sets before it are upright, so an unchanged
    // bitmap shows that all lines are checked before the first pixel is written.
    std::vector<POINT> sets[3] = {{{10, 10}, {10, 50}}, {{20, 10}, {20, 50}}, {{30, 10}, {31, 50}}};
    const std::vector<BYTE> before = target.Bytes();
    CDibColumns columns;
    ASSERT_TRUE(columns.Open(&target.m_dc));
    EXPECT_FALSE(columns.DrawVerticalLines(3, sets, kColours));
    EXPECT_EQ(0, Differences(before, target.Bytes(), "slanted line"));
    sets[2][1].x = 30;
    // PALETTEINDEX sets a flag in the COLORREF's high byte. It stands second, behind a plain
    // colour that must not be drawn either.
    const COLORREF palette[3] = {kColours[0], PALETTEINDEX(3), kColours[2]};
    EXPECT_FALSE(columns.DrawVerticalLines(3, sets, palette));
    EXPECT_EQ(0, Differences(before, target.Bytes(), "palette colour"));
    // Set upright, the same lines are drawn.
    EXPECT_TRUE(columns.DrawVerticalLines(3, sets, kColours));
    const DWORD* pPixels = (const DWORD*)target.m_pBits;
    for (int y = 10; y < 50; y++)
    {
        // A pixel holds red in the higher byte and blue in the lowest, the reverse of a COLORREF:
        // RGB(200, 10, 30) is stored as 0xC80A1E.
        EXPECT_EQ(0xC80A1Eu, pPixels[y * W + 10]) << y;
        EXPECT_EQ(0xFAFAFAu, pPixels[y * W + 30]) << y;
    }
    // The end points are left out.
    EXPECT_EQ(0, memcmp(&before[(50 * W + 10) * 4], &pPixels[50 * W + 10], 4));
    EXPECT_EQ(0, memcmp(&before[(50 * W + 30) * 4], &pPixels[50 * W + 30], 4));
}

// Printing, recording, other bitmaps and any DC state that changes what a
// line sets keep GDI.
TEST(DibColumnsTest, OnlyAPlainMemoryDcOverA32BitRgbDibSectionIsTaken)
{
    // These masks describe the same layout as 32-bit BI_RGB, so the bitmap is taken; the next ones
    // swap red and blue, and it is refused.
    const DWORD rgbMasks[3] = {0xFF0000, 0xFF00, 0xFF};
    const DWORD bgrMasks[3] = {0xFF, 0xFF00, 0xFF0000};
    struct Case
    {
        const char* pszName;
        bool bTaken;
        std::function<bool(CDC&)> set; // false: set-up failed
    };
    const Case cases[] = {
        {"plain", true, [](CDC&) { return true; }},
        {"y-up mapping", true, [](CDC& dc) { return SetMapping(dc, 1), true; }},
        {"clip region", true, [](CDC& dc) { return SetClip(dc, 2), true; }},
        {"printing", false, [](CDC& dc) { return dc.m_bPrinting = TRUE, true; }},
        {"XOR", false, [](CDC& dc) { return dc.SetROP2(R2_XORPEN) != 0; }},
        {"NOT copy", false, [](CDC& dc) { return dc.SetROP2(R2_NOTCOPYPEN) != 0; }},
        {"advanced graphics mode", false, [](CDC& dc) { return ::SetGraphicsMode(dc.GetSafeHdc(), GM_ADVANCED) != 0; }},
        {"right-to-left layout", false, [](CDC& dc) { return ::SetLayout(dc.GetSafeHdc(), LAYOUT_RTL) != GDI_ERROR; }},
        {"bounds accumulation", false, [](CDC& dc) { return ::SetBoundsRect(dc.GetSafeHdc(), NULL, DCB_ENABLE) != 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CDibTarget target(32, true);
        // If the set-up failed, the DC would still be plain and the result of Open would say
        // nothing about the state under test.
        ASSERT_TRUE(c.set(target.m_dc));
        CDibColumns columns;
        EXPECT_EQ(c.bTaken, columns.Open(&target.m_dc) != FALSE);
    }
    struct Bitmap
    {
        const char* pszName;
        bool bTaken;
        int nBits;
        bool bTopDown;
        DWORD dwCompression;
        const DWORD* pMasks;
    };
    const Bitmap bitmaps[] = {
        {"32 bits bottom-up", true, 32, false, BI_RGB, nullptr},
        {"32 bits, RGB masks", true, 32, true, BI_BITFIELDS, rgbMasks},
        {"32 bits, BGR masks", false, 32, true, BI_BITFIELDS, bgrMasks},
        {"24 bits", false, 24, true, BI_RGB, nullptr},
        {"16 bits", false, 16, true, BI_RGB, nullptr},
        {"8 bits", false, 8, true, BI_RGB, nullptr},
    };
    for (const Bitmap& b : bitmaps)
    {
        SCOPED_TRACE(b.pszName);
        CDibTarget target(b.nBits, b.bTopDown, b.dwCompression, b.pMasks);
        ASSERT_TRUE(target.m_pBits != nullptr);
        CDibColumns columns;
        EXPECT_EQ(b.bTaken, columns.Open(&target.m_dc) != FALSE);
    }
    // A compatible bitmap, the memory DC's own one-pixel bitmap, a separate
    // DC for queries, a recording DC and the screen.
    HDC hScreen = ::GetDC(NULL);
    {
        // A new memory DC holds a one-pixel monochrome bitmap until another is selected.
        CDC dc;
        dc.Attach(::CreateCompatibleDC(hScreen));
        CDibColumns columns;
        EXPECT_FALSE(columns.Open(&dc)) << "no bitmap selected";
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, W, H);
        HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), hBitmap);
        EXPECT_FALSE(columns.Open(&dc)) << "compatible bitmap";
        ::SelectObject(dc.GetSafeHdc(), hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(dc.Detach());
    }
    {
        CDibTarget target(32, true);
        ASSERT_TRUE(CDibColumns().Open(&target.m_dc));
        // A CDC draws through m_hDC and answers queries through m_hAttribDC. The same target was
        // taken a line earlier, so the refusal can only come from this change.
        target.m_dc.m_hAttribDC = hScreen;
        EXPECT_FALSE(CDibColumns().Open(&target.m_dc)) << "queries answered by another DC";
        target.m_dc.m_hAttribDC = target.m_dc.m_hDC;
    }
    {
        CDC dc;
        // With no file name the recording is kept in memory. Closing the DC yields a metafile
        // handle, which has to be deleted in turn.
        dc.Attach(::CreateEnhMetaFile(NULL, NULL, NULL, NULL));
        EXPECT_FALSE(CDibColumns().Open(&dc)) << "recording";
        ::DeleteEnhMetaFile(::CloseEnhMetaFile(dc.Detach()));
        CDC screen;
        screen.Attach(hScreen);
        EXPECT_FALSE(CDibColumns().Open(&screen)) << "screen";
        // The screen DC is borrowed, so it is detached before the CDC destructor could delete it,
        // and given back with ReleaseDC.
        screen.Detach();
    }
    ::ReleaseDC(NULL, hScreen);
}
