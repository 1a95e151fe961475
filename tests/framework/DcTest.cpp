// CDC drawing into a memory DC over a DIB section, checked by pixels.
#include "Dc.h"
#include "GdiObject.h"
#include "GdiTestSupport.h"
#include "Wnd.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Drives the CDC wrappers and judges them by their effect: single pixels, counts of a colour, or
// whole snapshots compared before and after. The usual order is to select a local pen, brush or
// font, keep the previous object that comes back, draw, and select the previous one again before
// checking. Text goes in as GBK bytes and is held against measured extents or the wide GDI calls.
// Two parameterised suites run one body over raster modes and coordinate mappings. The later tests
// leave pixels for handle lookup, ownership, metafiles and window painting, where the scope of
// each DC object decides when its handle is released.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 160, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// "中文" as GBK bytes (narrow literals are compiled to GBK).
const char kChinese[] = "中文";

// A CJK font of the given pixel height (the prefix maps "宋体" to an installed CJK face).
void MakeChineseFont(CFont& font, int nPixelHeight)
{
    // A negative height asks for character height rather than cell height, so tmHeight may be
    // larger than nPixelHeight. ASSERT_TRUE leaves only this helper on failure; the calling test
    // carries on with a font that was not created.
    ASSERT_TRUE(font.CreateFont(-nPixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH,
                                "宋体"));
}

TEST(DcTest, PenLineColoursExactlyItsPixels)
{
    // The canvas is declared before the pen, so the pen is destroyed first. That is why the old
    // pen is selected back by hand: otherwise the pen would be deleted while still selected into a
    // live DC.
    CDibCanvas canvas(40, 20);
    CPen pen(PS_SOLID, 1, kRed);
    CPen* pOld = canvas.m_dc.SelectObject(&pen);
    canvas.m_dc.MoveTo(2, 5);
    EXPECT_TRUE(canvas.m_dc.LineTo(20, 5));
    EXPECT_EQ(CPoint(20, 5), canvas.m_dc.GetCurrentPosition());
    canvas.m_dc.SelectObject(pOld);

    // GDI lines include the start and leave out the end: x runs from 2 to 19, which makes the 18
    // pixels counted below.
    for (int x = 2; x < 20; x++)
        EXPECT_EQ(kRed, canvas.Pixel(x, 5)) << "x=" << x;
    EXPECT_EQ(kWhite, canvas.Pixel(20, 5)); // the end point is not drawn
    EXPECT_EQ(kWhite, canvas.Pixel(1, 5));
    EXPECT_EQ(18, canvas.CountNot(kWhite));
}

TEST(DcTest, WidePenAndPolylineCoverTheirPath)
{
    CDibCanvas canvas(40, 40);
    CPen pen(PS_SOLID, 3, kBlue);
    CPen* pOld = canvas.m_dc.SelectObject(&pen);
    POINT points[] = {{5, 5}, {30, 5}, {30, 30}};
    EXPECT_TRUE(canvas.m_dc.Polyline(points, 3));
    canvas.m_dc.SelectObject(pOld);

    // A pen 3 wide is centred on the path, so the stretch at y = 5 covers rows 4 to 6 and the one
    // at x = 30 covers columns 29 to 31.
    EXPECT_EQ(kBlue, canvas.Pixel(15, 4));
    EXPECT_EQ(kBlue, canvas.Pixel(15, 5));
    EXPECT_EQ(kBlue, canvas.Pixel(15, 6));
    EXPECT_EQ(kWhite, canvas.Pixel(15, 9));
    EXPECT_EQ(kBlue, canvas.Pixel(30, 20));
    EXPECT_EQ(kBlue, canvas.Pixel(29, 20));
    // A polyline stays open and unfilled, so the area between its two arms keeps the background.
    EXPECT_EQ(kWhite, canvas.Pixel(20, 20));
}

TEST(DcTest, BrushFillsRectangleInsideThePenFrame)
{
    CDibCanvas canvas(40, 40);
    CBrush brush(kGreen);
    CPen pen(PS_SOLID, 1, kBlack);
    CBrush* pOldBrush = canvas.m_dc.SelectObject(&brush);
    CPen* pOldPen = canvas.m_dc.SelectObject(&pen);
    EXPECT_TRUE(canvas.m_dc.Rectangle(10, 10, 30, 25));
    canvas.m_dc.SelectObject(pOldBrush);
    canvas.m_dc.SelectObject(pOldPen);

    // Frame on the edges (right and bottom exclusive), brush inside.
    EXPECT_EQ(kBlack, canvas.Pixel(10, 10));
    EXPECT_EQ(kBlack, canvas.Pixel(29, 24));
    EXPECT_EQ(kWhite, canvas.Pixel(30, 24));
    EXPECT_EQ(kWhite, canvas.Pixel(29, 25));
    CRect inside(11, 11, 29, 24);
    // The interior is 18 by 13, or 234 pixels. Counting once inside the rectangle and once over
    // the whole canvas proves both that the interior is completely green and that no green lies
    // outside it.
    EXPECT_EQ(inside.Width() * inside.Height(), canvas.CountColor(kGreen, &inside));
    EXPECT_EQ(inside.Width() * inside.Height(), canvas.CountColor(kGreen));
}

TEST(DcTest, FillRectFillSolidRectAndFrameRect)
{
    CDibCanvas canvas(40, 40);
    CBrush brush(kBlue);
    CRect rcFill(2, 2, 12, 8);
    canvas.m_dc.FillRect(&rcFill, &brush);
    // Right and bottom are exclusive here too: 10 by 6 gives 60 pixels.
    EXPECT_EQ(rcFill.Width() * rcFill.Height(), canvas.CountColor(kBlue));

    // Set to white first, so that reading red back after the fill can only come from FillSolidRect
    // itself.
    canvas.m_dc.SetBkColor(kWhite);
    canvas.m_dc.FillSolidRect(20, 20, 5, 4, kRed);
    // These arguments are a position and a size, not two corners: 5 by 4 is 20 pixels, the last of
    // them at (24, 23).
    EXPECT_EQ(20, canvas.CountColor(kRed));
    EXPECT_EQ(kRed, canvas.Pixel(24, 23));
    // The background colour keeps the fill colour afterwards.
    EXPECT_EQ(kRed, canvas.m_dc.GetBkColor());

    CRect rcFrame(2, 20, 12, 30);
    CBrush frameBrush(kGreen);
    canvas.m_dc.FrameRect(&rcFrame, &frameBrush);
    // The frame is one pixel thick: two full rows of 10 and two columns of 8 between them, 36
    // pixels, with the corners counted once.
    EXPECT_EQ(2 * 10 + 2 * 8, canvas.CountColor(kGreen));
    EXPECT_EQ(kWhite, canvas.Pixel(6, 25));
}

TEST(DcTest, Draw3dRectPutsEachColourOnItsEdges)
{
    CDibCanvas canvas(30, 30);
    const COLORREF kTopLeft = RGB(250, 250, 0);
    const COLORREF kBottomRight = RGB(80, 80, 80);
    // Position and size again, so the box covers x 5 to 14 and y 6 to 13. The top and left edges
    // stop one pixel short, which gives the two shared corners to the bottom right colour.
    canvas.m_dc.Draw3dRect(5, 6, 10, 8, kTopLeft, kBottomRight);

    EXPECT_EQ(kTopLeft, canvas.Pixel(5, 6));
    EXPECT_EQ(kTopLeft, canvas.Pixel(13, 6));
    EXPECT_EQ(kTopLeft, canvas.Pixel(5, 12));
    EXPECT_EQ(kBottomRight, canvas.Pixel(14, 6)); // top right corner
    EXPECT_EQ(kBottomRight, canvas.Pixel(5, 13)); // bottom left corner
    EXPECT_EQ(kBottomRight, canvas.Pixel(14, 13));
    EXPECT_EQ(kWhite, canvas.Pixel(9, 9));
    EXPECT_EQ(kWhite, canvas.Pixel(15, 9));
    // The perimeter of a 10 by 8 box with each corner counted once: 20 + 16 - 4 = 32.
    EXPECT_EQ(2 * 10 + 2 * 8 - 4, canvas.CountNot(kWhite));
}

TEST(DcTest, ChineseTextDrawsInsideItsMeasuredExtent)
{
    CDibCanvas canvas(120, 60);
    CFont font;
    MakeChineseFont(font, 20);
    CFont* pOldFont = canvas.m_dc.SelectObject(&font);
    canvas.m_dc.SetTextColor(kBlack);
    canvas.m_dc.SetBkMode(TRANSPARENT);

    TEXTMETRIC tm;
    ASSERT_TRUE(canvas.m_dc.GetTextMetrics(&tm));
    // strlen gives 4 here, two bytes for each of the two characters. The -1 in the next call
    // measures up to the terminator instead.
    CSize sizeBoth = canvas.m_dc.GetTextExtent(kChinese, (int)strlen(kChinese));
    CSize sizeFirst = canvas.m_dc.GetTextExtent("中", -1);
    CSize sizeSecond = canvas.m_dc.GetTextExtent(CString("文"));
    // Lengths count GBK bytes: the first two bytes are the first character.
    CSize sizePrefix = canvas.m_dc.GetTextExtent(kChinese, 2);

    EXPECT_EQ(tm.tmHeight, sizeBoth.cy);
    EXPECT_GT(sizeFirst.cx, 0);
    // The widths have to add up exactly, so the conversion from GBK may neither split a character
    // nor add one.
    EXPECT_EQ(sizeFirst.cx + sizeSecond.cx, sizeBoth.cx);
    EXPECT_EQ(sizeFirst, sizePrefix);
    EXPECT_LE(sizeBoth.cx, 2 * tm.tmMaxCharWidth);
    EXPECT_GE(sizeBoth.cx, 2 * tm.tmAveCharWidth);

    const int x = 10, y = 15;
    ASSERT_TRUE(canvas.m_dc.TextOut(x, y, kChinese, (int)strlen(kChinese)));
    CRect bounds;
    // CountNot also fills the bounding box of the pixels that differ from white, and the limits
    // below hold that box against the measured extent.
    int nInk = canvas.CountNot(kWhite, &bounds);
    EXPECT_GT(nInk, 20);
    EXPECT_GE(bounds.left, x);
    EXPECT_GE(bounds.top, y);
    EXPECT_LE(bounds.right, x + sizeBoth.cx);
    EXPECT_LE(bounds.bottom, y + sizeBoth.cy);
    canvas.m_dc.SelectObject(pOldFont);
}

// Partial extents: every byte gets the width of the text up to the end of its
// character, the same figure as measuring that prefix; the fit counts whole
// characters (a text with an invalid pair takes the slow way).
TEST(DcTest, PartialExtentsAreThePrefixesExtents)
{
    CDibCanvas canvas(120, 60);
    CFont font;
    MakeChineseFont(font, 20);
    CFont* pOldFont = canvas.m_dc.SelectObject(&font);
    // The texts cover a valid mix with a pair whose second byte is 0x40, a lead byte cut off at
    // the end, an empty string, and a lead byte followed by 0x20, which cannot end a pair, then
    // 0xFF, which cannot start one.
    const std::string texts[] = {"ab中文, x\x81\x40y", std::string("a\x81", 2), "", "\xA1\x20\xFFz"};
    for (const std::string& strText : texts)
    {
        const int n = (int)strText.size();
        // One element more than the text has bytes. The spare one keeps its -1 to reveal a write
        // past the end, and it gives the empty text a valid array pointer.
        std::vector<int> dx(n + 1, -1);
        int nFit = -1;
        SIZE size = {-1, -1};
        // The limit is the width of the first three bytes, or of the whole text when it is
        // shorter. It is taken from the same font, so the expected fit does not depend on which
        // face is installed.
        const int nMax = canvas.m_dc.GetTextExtent(strText.c_str(), n > 3 ? 3 : n).cx;
        ASSERT_TRUE(canvas.m_dc.GetTextExtentExPoint(strText.c_str(), n, nMax, &nFit, dx.data(), &size)) << strText;
        EXPECT_EQ(canvas.m_dc.GetTextExtent(strText.c_str(), n), CSize(size)) << strText;
        int i = 0;
        int nExpectedFit = 0;
        while (i < n)
        {
            // Splits the text independently of the code under test: a byte from 0x81 to 0xFE takes
            // the next byte with it, valid pair or not, unless it is the last byte. For "a\x81"
            // this gives two steps of one byte.
            const int nChar = (i + 1 < n && (BYTE)strText[i] >= 0x81 && (BYTE)strText[i] <= 0xFE) ? 2 : 1;
            const int nWidth = canvas.m_dc.GetTextExtent(strText.c_str(), i + nChar).cx;
            // Both bytes of a pair must report the same width, the one measured to the end of the
            // pair.
            for (int k = i; k < i + nChar; k++)
                EXPECT_EQ(nWidth, dx[k]) << strText << " byte " << k;
            // The last character end that still lies within the limit wins. In the last text the
            // ends are 2, 3 and 4; the limit was measured over 3 bytes, so the expected fit is 3
            // as long as the z has a width.
            if (nWidth <= nMax)
                nExpectedFit = i + nChar;
            i += nChar;
        }
        EXPECT_EQ(-1, dx[n]) << "wrote past the array";
        EXPECT_EQ(nExpectedFit, nFit) << strText;
    }
    canvas.m_dc.SelectObject(pOldFont);
}

TEST(DcTest, GbkTextDrawsTheSameGlyphsAsTheWideText)
{
    CFont font;
    MakeChineseFont(font, 18);
    // One font may be selected into two DCs at the same time, so both canvases draw with the very
    // same font object.
    CDibCanvas narrow(100, 40), wide(100, 40);
    CFont* pOld1 = narrow.m_dc.SelectObject(&font);
    narrow.m_dc.TextOut(4, 4, CString(kChinese));
    CFont* pOld2 = wide.m_dc.SelectObject(&font);
    ::TextOutW(wide.m_dc.m_hDC, 4, 4, L"\u4E2D\u6587", 2);
    // Without this check two blank canvases would compare equal and the test would prove nothing.
    EXPECT_GT(narrow.CountNot(kWhite), 20);
    EXPECT_EQ(wide.Snapshot(), narrow.Snapshot());
    narrow.m_dc.SelectObject(pOld1);
    wide.m_dc.SelectObject(pOld2);
}

TEST(DcTest, ExtTextOutSumsTheByteWidthsOfADoubleByteCharacter)
{
    CFont font;
    MakeChineseFont(font, 16);
    CDibCanvas narrow(100, 30), wide(100, 30);
    CFont* pOld1 = narrow.m_dc.SelectObject(&font);
    CFont* pOld2 = wide.m_dc.SelectObject(&font);

    // "中a" is three GBK bytes: 中 advances by 20 + 6, then 'a'.
    INT byteWidths[] = {20, 6, 9};
    // The widths are given per byte, so the array needs three entries for this text although it
    // holds only two characters.
    ASSERT_TRUE(narrow.m_dc.ExtTextOut(2, 2, 0, NULL, "中a", 3, byteWidths));
    // The same advances per character: 20 + 6 = 26 for the first, 9 for the second. Equal
    // snapshots mean the byte widths were summed for the pair.
    INT charWidths[] = {26, 9};
    ::ExtTextOutW(wide.m_dc.m_hDC, 2, 2, 0, NULL, L"\u4E2Da", 2, charWidths);
    EXPECT_EQ(wide.Snapshot(), narrow.Snapshot());

    // An opaque rectangle with no text fills with the background colour.
    CRect rc(50, 5, 60, 15);
    narrow.m_dc.SetBkColor(kRed);
    narrow.m_dc.ExtTextOut(0, 0, ETO_OPAQUE, &rc, CString(), NULL);
    // The rectangle is 10 by 10. Red can come only from the opaque fill, since the string is
    // empty.
    EXPECT_EQ(100, narrow.CountColor(kRed));
    narrow.m_dc.SelectObject(pOld1);
    wide.m_dc.SelectObject(pOld2);
}

TEST(DcTest, DrawTextMeasuresAndShortensChineseText)
{
    CDibCanvas canvas(200, 60);
    CFont font;
    MakeChineseFont(font, 16);
    CFont* pOld = canvas.m_dc.SelectObject(&font);

    CString strText("行情报价");
    CRect rcCalc(0, 0, 0, 0);
    // DT_CALCRECT makes the call grow the rectangle to the size of the text, so it can start out
    // empty.
    int nHeight = canvas.m_dc.DrawText(strText, &rcCalc, DT_SINGLELINE | DT_CALCRECT);
    CSize size = canvas.m_dc.GetTextExtent(strText);
    EXPECT_EQ(size.cx, rcCalc.Width());
    EXPECT_EQ(size.cy, rcCalc.Height());
    EXPECT_EQ(size.cy, nHeight);
    EXPECT_EQ(0, canvas.CountNot(kWhite)); // measuring draws nothing

    // Shortened to fit: the buffer gets the GBK text with the ellipsis.
    char szBuffer[64];
    // Ten characters take 20 bytes plus the terminator, which leaves ample room in the buffer that
    // the call is allowed to rewrite.
    strcpy(szBuffer, "中文中文中文中文中文");
    int nFullBytes = (int)strlen(szBuffer);
    CSize sizeFull = canvas.m_dc.GetTextExtent(szBuffer, nFullBytes);
    // Half of the full width guarantees that the text does not fit and has to be shortened.
    CRect rcShort(0, 0, sizeFull.cx / 2, 30);
    canvas.m_dc.DrawText(szBuffer, nFullBytes, &rcShort, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
    int nShortBytes = (int)strlen(szBuffer);
    // An assertion rather than an expectation, because the checks below index from nShortBytes -
    // 3, which would be negative for a shorter result.
    ASSERT_GT(nShortBytes, 3);
    EXPECT_LT(nShortBytes, nFullBytes);
    EXPECT_STREQ("...", szBuffer + nShortBytes - 3);
    EXPECT_EQ(0, strncmp(szBuffer, "中文中文中文中文中文", nShortBytes - 3));
    // Each character here takes two bytes, so an odd count before the dots would mean that one was
    // cut in half.
    EXPECT_EQ(0, (nShortBytes - 3) % 2); // whole characters only
    EXPECT_GT(canvas.CountNot(kWhite), 0);
    canvas.m_dc.SelectObject(pOld);
}

TEST(DcTest, TabbedTextOutAndTextFace)
{
    CDibCanvas canvas(200, 40);
    CFont font;
    MakeChineseFont(font, 16);
    CFont* pOld = canvas.m_dc.SelectObject(&font);

    INT tabs[] = {80};
    // The last argument is the origin of the tab stops. It equals the starting x of 5, so the
    // second column begins 80 units after the start of the text, at x = 85 on the canvas.
    CSize size = canvas.m_dc.TabbedTextOut(5, 5, CString("代码\t名称"), 1, tabs, 5);
    CSize sizeName = canvas.m_dc.GetTextExtent(CString("名称"));
    // The extent is counted from the start of the text: 80 up to the tab stop plus the width of
    // the second column. The first column must be narrower than 80, or the tab would move on past
    // that stop.
    EXPECT_EQ(80 + sizeName.cx, size.cx);
    EXPECT_EQ(size, canvas.m_dc.GetTabbedTextExtent(CString("代码\t名称"), 1, tabs));
    CRect bounds;
    canvas.CountNot(kWhite, &bounds);
    EXPECT_GE(bounds.right, 80); // the second column starts at the tab stop

    CString strFace;
    int nLength = canvas.m_dc.GetTextFace(strFace);
    // The returned length leaves out the terminator in both overloads, so it can be compared with
    // GetLength directly.
    EXPECT_EQ(strFace.GetLength(), nLength);
    EXPECT_GT(nLength, 0);
    char szFace[LF_FACESIZE];
    EXPECT_EQ(nLength, canvas.m_dc.GetTextFace(LF_FACESIZE, szFace));
    EXPECT_STREQ((LPCTSTR)strFace, szFace);
    canvas.m_dc.SelectObject(pOld);
}

struct XorCase
{
    // Becomes the last part of the test name, where googletest accepts only letters, digits and
    // underscores.
    const char* pszName;
    int nRop2;
};

// Adds nothing to the base class; it only ties the parameter type to the suite name used by TEST_P
// and the instantiation.
class DcXorTest : public ::testing::TestWithParam<XorCase>
{
};

// Rubber band drawing relies on this: a figure is erased by drawing it again. XOR gives D ^ P ^ P
// = D, inverting twice gives D, and the inverted XOR also cancels itself. The parts of the figure
// may overlap, because these operations give the same result in whatever order they are applied.
TEST_P(DcXorTest, FigureDrawnTwiceLeavesTheBitmapUnchanged)
{
    CDibCanvas canvas(64, 64);
    // A busy background, so every pixel value takes part.
    for (int y = 0; y < 64; y += 8)
        canvas.m_dc.FillSolidRect(0, y, 64, 4, RGB(y * 4, 255 - y * 3, 90));
    CFont font;
    MakeChineseFont(font, 14);
    CFont* pOldFont = canvas.m_dc.SelectObject(&font);
    canvas.m_dc.SetBkMode(TRANSPARENT);
    canvas.m_dc.TextOut(2, 40, CString(kChinese));
    // Taken after the background and text but before the raster mode changes, so it is the state
    // that the second drawing has to bring back.
    std::vector<DWORD> before = canvas.Snapshot();

    CPen pen(PS_SOLID, 2, RGB(200, 40, 120));
    CBrush brush(RGB(30, 200, 70));
    CPen* pOldPen = canvas.m_dc.SelectObject(&pen);
    CBrush* pOldBrush = canvas.m_dc.SelectObject(&brush);
    // The mode applies to the pen outline as well as to the brush fill. The previous value must be
    // R2_COPYPEN, the default of a new DC.
    int nOldRop = canvas.m_dc.SetROP2(GetParam().nRop2);
    EXPECT_EQ(R2_COPYPEN, nOldRop);
    EXPECT_EQ(GetParam().nRop2, canvas.m_dc.GetROP2());

    // Both passes go through this one lambda, since erasing works only when exactly the same
    // shapes are drawn with the same pen and brush.
    auto drawFigure = [&]()
    {
        canvas.m_dc.Ellipse(8, 8, 40, 30);
        POINT triangle[] = {{45, 5}, {60, 40}, {30, 55}};
        canvas.m_dc.Polygon(triangle, 3);
        canvas.m_dc.MoveTo(0, 63);
        canvas.m_dc.LineTo(63, 20);
    };
    drawFigure();
    std::vector<DWORD> once = canvas.Snapshot();
    EXPECT_NE(before, once);
    int nChanged = 0;
    for (size_t i = 0; i < once.size(); i++)
        nChanged += once[i] != before[i];
    // A real change has to be seen first. A figure that was never drawn would also leave the
    // bitmap unchanged.
    EXPECT_GT(nChanged, 300);

    drawFigure();
    EXPECT_EQ(before, canvas.Snapshot());

    canvas.m_dc.SetROP2(nOldRop);
    canvas.m_dc.SelectObject(pOldPen);
    canvas.m_dc.SelectObject(pOldBrush);
    canvas.m_dc.SelectObject(pOldFont);
}

// The lambda at the end names the cases after pszName; without it they would show up as plain
// indexes.
INSTANTIATE_TEST_SUITE_P(Dc, DcXorTest,
                         ::testing::Values(XorCase{"XorPen", R2_XORPEN}, XorCase{"Not", R2_NOT},
                                           XorCase{"NotXorPen", R2_NOTXORPEN}),
                         [](const ::testing::TestParamInfo<XorCase>& info) { return info.param.pszName; });

TEST(DcTest, PatBltInvertTwiceAndDragRectRestore)
{
    CDibCanvas canvas(50, 50);
    canvas.m_dc.FillSolidRect(10, 10, 20, 20, kBlue);
    std::vector<DWORD> before = canvas.Snapshot();

    CBrush brush(RGB(123, 45, 67));
    CBrush* pOld = canvas.m_dc.SelectObject(&brush);
    // PATINVERT combines the selected brush with the destination by XOR, so the second call
    // cancels the first only with the same brush and the same rectangle.
    canvas.m_dc.PatBlt(5, 5, 30, 30, PATINVERT);
    EXPECT_NE(before, canvas.Snapshot());
    canvas.m_dc.PatBlt(5, 5, 30, 30, PATINVERT);
    EXPECT_EQ(before, canvas.Snapshot());
    canvas.m_dc.SelectObject(pOld);

    // Drag frame moved from one place to another and then erased.
    CRect rcFirst(4, 4, 30, 30), rcSecond(8, 12, 40, 44);
    CSize edge(3, 3);
    // There is no previous rectangle yet, so NULL is passed and only the new frame is drawn.
    canvas.m_dc.DrawDragRect(&rcFirst, edge, NULL, edge);
    EXPECT_NE(before, canvas.Snapshot());
    // Rows are 50 pixels wide, so index 20 * 50 + 20 = 1020 is row 20, column 20, well inside a
    // frame that is 3 pixels thick.
    EXPECT_EQ(before[20 * 50 + 20], canvas.Snapshot()[20 * 50 + 20]); // inside the frame untouched
    // Erases the first frame and draws the second in one call. The last rectangle and its
    // thickness must be those really drawn, or remains of the old frame would stay behind.
    canvas.m_dc.DrawDragRect(&rcSecond, edge, &rcFirst, edge);
    // A new frame of zero thickness draws nothing, so this call only erases the previous one.
    canvas.m_dc.DrawDragRect(&rcSecond, CSize(0, 0), &rcSecond, edge);
    EXPECT_EQ(before, canvas.Snapshot());
}

// One mapping and a point known on both sides of it. For each axis, device = (logical - window
// origin) * viewport extent / window extent + viewport origin. The extents are applied only for
// MM_ANISOTROPIC; the MM_TEXT rows carry 1 as a filler.
struct MappingCase
{
    const char* pszName;
    int nMapMode;
    POINT ptWindowOrg;
    SIZE sizeWindowExt;
    POINT ptViewportOrg;
    SIZE sizeViewportExt;
    POINT ptLogical;
    POINT ptDevice;
};

class DcMappingTest : public ::testing::TestWithParam<MappingCase>
{
};

TEST_P(DcMappingTest, LogicalToDeviceAndBack)
{
    const MappingCase& c = GetParam();
    CDibCanvas canvas(100, 100);
    CDC& dc = canvas.m_dc;
    EXPECT_EQ(MM_TEXT, dc.SetMapMode(c.nMapMode));
    EXPECT_EQ(c.nMapMode, dc.GetMapMode());
    // MM_TEXT has fixed extents and GDI ignores attempts to set them, so they are set and read
    // back only in the mode that uses them.
    if (c.nMapMode == MM_ANISOTROPIC)
    {
        dc.SetWindowExt(c.sizeWindowExt);
        dc.SetViewportExt(c.sizeViewportExt);
        EXPECT_EQ(CSize(c.sizeWindowExt), dc.GetWindowExt());
        EXPECT_EQ(CSize(c.sizeViewportExt), dc.GetViewportExt());
    }
    // Each setter returns the previous origin, which is (0, 0) on a new DC.
    EXPECT_EQ(CPoint(0, 0), dc.SetWindowOrg(c.ptWindowOrg));
    EXPECT_EQ(CPoint(0, 0), dc.SetViewportOrg(c.ptViewportOrg));
    EXPECT_EQ(CPoint(c.ptWindowOrg), dc.GetWindowOrg());
    EXPECT_EQ(CPoint(c.ptViewportOrg), dc.GetViewportOrg());

    // The way back is exact only because the points fit the scale. With 1000 units over 100 pixels
    // ten logical units share a pixel, so a value such as 703 would not survive the round trip.
    CPoint pt(c.ptLogical);
    dc.LPtoDP(&pt);
    EXPECT_EQ(CPoint(c.ptDevice), pt);
    dc.DPtoLP(&pt);
    EXPECT_EQ(CPoint(c.ptLogical), pt);

    // A pixel set at the logical point lands on the device pixel.
    dc.SetPixel(c.ptLogical, kRed);
    EXPECT_EQ(kRed, canvas.Pixel(c.ptDevice.x, c.ptDevice.y));
    EXPECT_EQ(1, canvas.CountNot(kWhite));
}

// Worked through for the last two rows: flipped gives 10 * 100 / 50 = 20 and 20 * -100 / 50 + 99 =
// 59; scaled gives (700 - 500) * 100 / 1000 + 50 = 70 and 300 * 100 / 1000 + 10 = 40.
INSTANTIATE_TEST_SUITE_P(
    Dc, DcMappingTest,
    ::testing::Values(
        MappingCase{"Text", MM_TEXT, {0, 0}, {1, 1}, {0, 0}, {1, 1}, {7, 9}, {7, 9}},
        MappingCase{"TextWithOrigins", MM_TEXT, {10, 20}, {1, 1}, {5, 5}, {1, 1}, {30, 40}, {25, 25}},
        // Two device pixels per logical unit, y axis up from the bottom.
        MappingCase{"AnisotropicFlipped", MM_ANISOTROPIC, {0, 0}, {50, 50}, {0, 99}, {100, -100}, {10, 20}, {20, 59}},
        // 1000 logical units over 100 pixels, origin moved on both sides.
        MappingCase{
            "AnisotropicScaled", MM_ANISOTROPIC, {500, 0}, {1000, 1000}, {50, 10}, {100, 100}, {700, 300}, {70, 40}}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return info.param.pszName; });

TEST(DcTest, SizesAndRectsConvertThroughTheMapping)
{
    CDibCanvas canvas(50, 50);
    CDC& dc = canvas.m_dc;
    // The mode has to come first, since the extents set below are ignored in MM_TEXT.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(50, -25);
    dc.SetViewportOrg(0, 40);

    CSize size(40, 40);
    dc.LPtoDP(&size);
    // x gives 40 * 50 / 100 = 20 and y gives 40 * 25 / 100 = 10. The minus sign of the viewport
    // extent is dropped and the origin plays no part in a size.
    EXPECT_EQ(CSize(20, 10), size); // magnitudes, whatever the axis direction
    dc.DPtoLP(&size);
    EXPECT_EQ(CSize(40, 40), size);

    CRect rc(0, 0, 40, 80);
    dc.LPtoDP(&rc);
    // A rectangle is converted corner by corner and not normalised: y = 0 maps to 40 and y = 80 to
    // 80 * -25 / 100 + 40 = 20, so top ends up below bottom.
    EXPECT_EQ(CRect(0, 40, 20, 20), rc);

    // Fixed metric mode: 0.1 mm per unit, from the device's own resolution.
    dc.SetMapMode(MM_LOMETRIC);
    CSize sizeMetric(254, 254); // one inch
    dc.LPtoDP(&sizeMetric);
    // Pixels per inch from the physical size in millimetres. For example, 1920 pixels over 480 mm
    // give 1920 * 254 / 4800 = 101. Integer rounding on both sides is the reason for the tolerance
    // of 2.
    int nDpiX = dc.GetDeviceCaps(HORZRES) * 254 / (dc.GetDeviceCaps(HORZSIZE) * 10);
    EXPECT_NEAR(nDpiX, sizeMetric.cx, 2);

    // HIMETRIC units are 0.01 mm, so 2540 of them are one inch. In MM_TEXT the result follows
    // LOGPIXELSX, the logical resolution, which may differ from the physical figure worked out
    // above.
    CSize sizeHimetric(2540, 2540);
    dc.SetMapMode(MM_TEXT);
    dc.HIMETRICtoDP(&sizeHimetric);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), sizeHimetric.cx);
    dc.DPtoHIMETRIC(&sizeHimetric);
    EXPECT_EQ(2540, sizeHimetric.cx);
}

TEST(DcTest, ClipRectKeepsOutsidePixelsUnchanged)
{
    CDibCanvas canvas(40, 40);
    CRect rcClip(10, 12, 25, 20);
    EXPECT_EQ(SIMPLEREGION, canvas.m_dc.IntersectClipRect(&rcClip));
    CRect rcBox;
    EXPECT_EQ(SIMPLEREGION, canvas.m_dc.GetClipBox(&rcBox));
    EXPECT_EQ(rcClip, rcBox);

    canvas.m_dc.FillSolidRect(0, 0, 40, 40, kRed);
    CPen pen(PS_SOLID, 1, kBlue);
    CPen* pOld = canvas.m_dc.SelectObject(&pen);
    canvas.m_dc.MoveTo(0, 15);
    canvas.m_dc.LineTo(40, 15);
    canvas.m_dc.SelectObject(pOld);

    // Fill and line were both asked to cover the full canvas, yet only the 15 by 8 clip area, 120
    // pixels, may change. The line leaves 15 blue pixels in it.
    EXPECT_EQ(rcClip.Width() * rcClip.Height(), canvas.CountNot(kWhite));
    EXPECT_EQ(rcClip.Width(), canvas.CountColor(kBlue));
    EXPECT_EQ(kWhite, canvas.Pixel(9, 15));
    EXPECT_EQ(kWhite, canvas.Pixel(25, 15));
    EXPECT_EQ(kBlue, canvas.Pixel(24, 15));

    // The first two points are the corner pixels just inside the clip; the other three lie one
    // step beyond its right, left and bottom edges.
    struct
    {
        POINT pt;
        BOOL bVisible;
    } points[] = {
        {{10, 12}, TRUE}, {{24, 19}, TRUE}, {{25, 19}, FALSE}, {{9, 12}, FALSE}, {{15, 20}, FALSE},
    };
    for (const auto& p : points)
        EXPECT_EQ(p.bVisible, canvas.m_dc.PtVisible(p.pt)) << p.pt.x << "," << p.pt.y;
    // The first rectangle shares just the pixel (10, 12) with the clip area. The second ends at x
    // = 10, which is exclusive, so it only touches the edge and does not count as visible.
    CRect rcPartly(0, 0, 11, 13), rcOutside(0, 0, 10, 40);
    EXPECT_TRUE(canvas.m_dc.RectVisible(&rcPartly));
    EXPECT_FALSE(canvas.m_dc.RectVisible(&rcOutside));

    // No clip region: the whole bitmap again.
    EXPECT_NE(ERROR, canvas.m_dc.SelectClipRgn(NULL));
    canvas.m_dc.FillSolidRect(0, 0, 40, 40, kGreen);
    EXPECT_EQ(40 * 40, canvas.CountColor(kGreen));
}

TEST(DcTest, ClipRegionsExcludeAndCombine)
{
    CDibCanvas canvas(40, 40);
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 20, 40));
    EXPECT_EQ(SIMPLEREGION, canvas.m_dc.SelectClipRgn(&rgn));
    // Cutting a hole out of a rectangle leaves a shape that is no longer one rectangle, hence the
    // change to COMPLEXREGION.
    EXPECT_EQ(COMPLEXREGION, canvas.m_dc.ExcludeClipRect(5, 5, 10, 10));
    CRgn rgnMore;
    rgnMore.CreateRectRgn(30, 0, 40, 10);
    EXPECT_EQ(COMPLEXREGION, canvas.m_dc.SelectClipRgn(&rgnMore, RGN_OR));

    canvas.m_dc.FillSolidRect(0, 0, 40, 40, kRed);
    // The left half has 800 pixels, the hole takes 25 away and the separate piece on the right
    // adds 100, so 875 are painted.
    EXPECT_EQ(20 * 40 - 25 + 10 * 10, canvas.CountColor(kRed));
    EXPECT_EQ(kWhite, canvas.Pixel(7, 7));
    EXPECT_EQ(kWhite, canvas.Pixel(25, 5));
    EXPECT_EQ(kRed, canvas.Pixel(35, 5));
    EXPECT_EQ(kWhite, canvas.Pixel(35, 15));

    // The region object stays the caller's: changing it later does not move the clip.
    rgn.SetRectRgn(0, 0, 1, 1);
    canvas.Clear(kWhite);
    canvas.m_dc.FillSolidRect(0, 0, 40, 40, kBlue);
    EXPECT_EQ(20 * 40 - 25 + 10 * 10, canvas.CountColor(kBlue));
}

TEST(DcTest, SaveDcAndRestoreDcBringBackState)
{
    CDibCanvas canvas(20, 20);
    CDC& dc = canvas.m_dc;
    CPen pen(PS_SOLID, 1, kRed);
    dc.SetTextColor(kBlue);
    dc.SetBkMode(OPAQUE);
    // The handle is kept rather than a CPen pointer, so the check after the restore does not
    // depend on which wrapper object is returned.
    HGDIOBJ hStockPen = ::GetCurrentObject(dc.m_hDC, OBJ_PEN);

    int nSaved = dc.SaveDC();
    ASSERT_NE(0, nSaved);
    dc.SetTextColor(kGreen);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&pen);
    dc.SetMapMode(MM_LOMETRIC);
    dc.IntersectClipRect(0, 0, 2, 2);
    EXPECT_EQ(kGreen, dc.GetTextColor());
    EXPECT_EQ(pen.m_hObject, dc.GetCurrentPen()->m_hObject);

    // Restoring also takes the local pen out of the DC, so no separate SelectObject is needed
    // before the pen is destroyed.
    EXPECT_TRUE(dc.RestoreDC(nSaved));
    EXPECT_EQ(kBlue, dc.GetTextColor());
    EXPECT_EQ(OPAQUE, dc.GetBkMode());
    EXPECT_EQ(MM_TEXT, dc.GetMapMode());
    EXPECT_EQ(hStockPen, dc.GetCurrentPen()->m_hObject);
    CRect rcBox;
    dc.GetClipBox(&rcBox);
    // The clip was cut down to 2 by 2 after the save, so getting the whole bitmap back shows that
    // the clip region is part of the saved state.
    EXPECT_EQ(CRect(0, 0, 20, 20), rcBox);
}

TEST(DcTest, EllipseArcPieChordRoundRectStayInsideTheirBox)
{
    struct Shape
    {
        const char* pszName;
        void (*pfnDraw)(CDC& dc);
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The same box is
    // used throughout, while the mix of CRect, CPoint and plain integer arguments exercises
    // different overloads.
    const Shape shapes[] = {
        {"Ellipse", [](CDC& dc) { dc.Ellipse(10, 10, 50, 40); }},
        {"Arc", [](CDC& dc) { dc.Arc(CRect(10, 10, 50, 40), CPoint(50, 25), CPoint(10, 25)); }},
        {"Pie", [](CDC& dc) { dc.Pie(10, 10, 50, 40, 50, 25, 30, 10); }},
        {"Chord", [](CDC& dc) { dc.Chord(CRect(10, 10, 50, 40), CPoint(50, 10), CPoint(10, 40)); }},
        {"RoundRect", [](CDC& dc) { dc.RoundRect(CRect(10, 10, 50, 40), CPoint(8, 8)); }},
        {"Rectangle", [](CDC& dc) { dc.Rectangle(CRect(10, 10, 50, 40)); }},
    };
    for (const Shape& shape : shapes)
    {
        // A new canvas for each shape, so that the counts and bounds belong to that shape alone.
        CDibCanvas canvas(60, 50);
        CPen pen(PS_SOLID, 1, kBlack);
        CBrush brush(kBlue);
        CPen* pOldPen = canvas.m_dc.SelectObject(&pen);
        CBrush* pOldBrush = canvas.m_dc.SelectObject(&brush);
        shape.pfnDraw(canvas.m_dc);
        canvas.m_dc.SelectObject(pOldPen);
        canvas.m_dc.SelectObject(pOldBrush);
        CRect bounds;
        EXPECT_GT(canvas.CountNot(kWhite, &bounds), 30) << shape.pszName;
        EXPECT_TRUE(CRect(10, 10, 50, 40).PtInRect(bounds.TopLeft())) << shape.pszName;
        EXPECT_LE(bounds.right, 50) << shape.pszName;
        EXPECT_LE(bounds.bottom, 40) << shape.pszName;
        // An arc is only a line drawn with the pen. The other shapes are closed and must show some
        // of the brush colour.
        if (strcmp(shape.pszName, "Arc") == 0)
            EXPECT_EQ(0, canvas.CountColor(kBlue)) << "an arc is not filled";
        else
            EXPECT_GT(canvas.CountColor(kBlue), 0) << shape.pszName;
    }
}

TEST(DcTest, BitBltAndStretchBltCopyPixels)
{
    CDibCanvas source(20, 20), target(40, 40);
    // Red in the upper left quarter, blue in the lower right, and the other two quarters stay
    // white. A shifted or mirrored copy would put a wrong colour at one of the points tested.
    source.m_dc.FillSolidRect(0, 0, 10, 10, kRed);
    source.m_dc.FillSolidRect(10, 10, 10, 10, kBlue);

    EXPECT_TRUE(target.m_dc.BitBlt(5, 5, 20, 20, &source.m_dc, 0, 0, SRCCOPY));
    EXPECT_EQ(kRed, target.Pixel(5, 5));
    // The copy is moved by 5, so source pixel (9, 9), the last red one, lands on (14, 14) and the
    // last blue one, (19, 19), on (24, 24).
    EXPECT_EQ(kRed, target.Pixel(14, 14));
    EXPECT_EQ(kWhite, target.Pixel(15, 5));
    EXPECT_EQ(kBlue, target.Pixel(24, 24));
    EXPECT_EQ(kWhite, target.Pixel(25, 25));

    target.Clear(kWhite);
    // COLORONCOLOR copies whole pixels without blending, so exact colours can be counted: each 10
    // by 10 square doubles to 20 by 20, or 400 pixels.
    target.m_dc.SetStretchBltMode(COLORONCOLOR);
    EXPECT_TRUE(target.m_dc.StretchBlt(0, 0, 40, 40, &source.m_dc, 0, 0, 20, 20, SRCCOPY));
    EXPECT_EQ(400, target.CountColor(kRed));
    EXPECT_EQ(400, target.CountColor(kBlue));
    EXPECT_EQ(kBlue, target.Pixel(39, 39));

    // SRCINVERT twice is the identity.
    std::vector<DWORD> before = target.Snapshot();
    target.m_dc.BitBlt(3, 3, 20, 20, &source.m_dc, 0, 0, SRCINVERT);
    EXPECT_NE(before, target.Snapshot());
    target.m_dc.BitBlt(3, 3, 20, 20, &source.m_dc, 0, 0, SRCINVERT);
    EXPECT_EQ(before, target.Snapshot());
}

TEST(DcTest, PixelsAndFloodFill)
{
    CDibCanvas canvas(30, 30);
    EXPECT_EQ(kWhite, canvas.m_dc.GetPixel(3, 3));
    canvas.m_dc.SetPixel(3, 3, kRed);
    EXPECT_TRUE(canvas.m_dc.SetPixelV(CPoint(4, 3), kGreen));
    EXPECT_EQ(kRed, canvas.m_dc.GetPixel(CPoint(3, 3)));
    EXPECT_EQ(kGreen, canvas.Pixel(4, 3));

    CPen pen(PS_SOLID, 1, kBlack);
    CPen* pOldPen = canvas.m_dc.SelectObject(&pen);
    // With the null brush the rectangle draws only its frame and leaves the inside white for the
    // flood fill. The pointer kept here is the original brush, so it is the one to restore later,
    // not the null brush.
    CGdiObject* pOldBrush = canvas.m_dc.SelectStockObject(NULL_BRUSH);
    canvas.m_dc.Rectangle(10, 10, 20, 20);
    CBrush fill(kBlue);
    canvas.m_dc.SelectObject(&fill);
    // The fill spreads from the start point until it meets black. The frame lies on 10 and 19,
    // which leaves 8 by 8 pixels inside; a gap in it would let blue run out to (25, 25).
    EXPECT_TRUE(canvas.m_dc.FloodFill(15, 15, kBlack));
    canvas.m_dc.SelectObject(pOldPen);
    canvas.m_dc.SelectObject(pOldBrush);

    EXPECT_EQ(8 * 8, canvas.CountColor(kBlue));
    EXPECT_EQ(kWhite, canvas.Pixel(25, 25));
    EXPECT_EQ(kBlack, canvas.Pixel(10, 15));
}

TEST(DcTest, EdgesFrameControlsFocusAndStateDrawing)
{
    struct Drawing
    {
        const char* pszName;
        void (*pfnDraw)(CDC& dc);
    };
    // The look of these system drawings is not fixed pixel by pixel, so the loop below asks only
    // that more than 10 pixels change for each entry.
    const Drawing drawings[] = {
        {"DrawEdge",
         [](CDC& dc)
         {
             CRect rc(5, 5, 35, 25);
             dc.DrawEdge(&rc, EDGE_SUNKEN, BF_RECT);
         }},
        {"FrameControl",
         [](CDC& dc)
         {
             CRect rc(5, 5, 20, 20);
             dc.DrawFrameControl(&rc, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
         }},
        {"FocusRect",
         [](CDC& dc)
         {
             CRect rc(5, 5, 35, 25);
             dc.DrawFocusRect(&rc);
         }},
        {"InvertRect",
         [](CDC& dc)
         {
             CRect rc(5, 5, 35, 25);
             dc.InvertRect(&rc);
         }},
        {"StateText",
         [](CDC& dc) { dc.DrawState(CPoint(2, 2), CSize(0, 0), "中文", DSS_DISABLED, FALSE, 0, (HBRUSH)NULL); }},
        {"StateIcon", [](CDC& dc)
         { dc.DrawState(CPoint(2, 2), CSize(0, 0), ::LoadIcon(NULL, IDI_APPLICATION), DSS_NORMAL, (HBRUSH)NULL); }},
        {"Icon", [](CDC& dc) { dc.DrawIcon(2, 2, ::LoadIcon(NULL, IDI_APPLICATION)); }},
    };
    for (const Drawing& drawing : drawings)
    {
        CDibCanvas canvas(40, 40);
        drawing.pfnDraw(canvas.m_dc);
        EXPECT_GT(canvas.CountNot(kWhite), 10) << drawing.pszName;
    }

    // The focus rectangle is an XOR frame: twice is nothing.
    CDibCanvas canvas(40, 40);
    std::vector<DWORD> before = canvas.Snapshot();
    CRect rc(5, 5, 35, 25);
    canvas.m_dc.DrawFocusRect(&rc);
    canvas.m_dc.DrawFocusRect(&rc);
    EXPECT_EQ(before, canvas.Snapshot());
}

TEST(DcTest, FromHandleGivesTheAttachedObjectOrATemporaryOne)
{
    // The test owns this raw handle until an owning CDC attaches it further down. The steps before
    // that must leave it alive.
    HDC hDC = ::CreateCompatibleDC(NULL);
    ASSERT_NE(nullptr, hDC);
    CDC* pTemp = CDC::FromHandle(hDC);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_EQ(hDC, pTemp->m_hDC);
    EXPECT_EQ(hDC, pTemp->m_hAttribDC);
    // A second lookup returns the same temporary object, which is valid only until DeleteTempMap;
    // pTemp must not be used after that.
    EXPECT_EQ(pTemp, CDC::FromHandle(hDC));
    EXPECT_EQ(nullptr, CDC::FromHandle(NULL));
    CDC::DeleteTempMap();
    // The temporary object never deletes the DC.
    EXPECT_NE(0, ::GetDeviceCaps(hDC, BITSPIXEL));

    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(hDC));
        EXPECT_EQ(&dc, CDC::FromHandle(hDC));
        // Detach gives the handle back without deleting the DC, so the destructor at the end of
        // this block has nothing left to release.
        EXPECT_EQ(hDC, dc.Detach());
        EXPECT_EQ(nullptr, dc.GetSafeHdc());
        // After the detach the lookup must not find dc any more. It creates a new temporary
        // object, which the DeleteTempMap call below removes.
        EXPECT_NE(&dc, CDC::FromHandle(hDC));
    }
    CDC::DeleteTempMap();
    EXPECT_NE(0, ::GetDeviceCaps(hDC, BITSPIXEL));
    {
        // A second object sharing the DC for a while (a buffering DC does)
        // leaves the owner findable when it lets go.
        CDC owner;
        owner.Attach(hDC);
        CDC* pShared = new CDC;
        pShared->Attach(hDC);
        // While two objects hold the same handle, the one attached last is found.
        EXPECT_EQ(pShared, CDC::FromHandle(hDC));
        // Detaching before the delete matters: otherwise the destructor of the second object would
        // delete the DC that owner still holds.
        pShared->Detach();
        delete pShared;
        EXPECT_EQ(&owner, CDC::FromHandle(hDC));
    }
    // An owning CDC deletes its DC.
    EXPECT_EQ(0, ::GetObjectType(hDC));

    CDC* pNull = NULL;
    EXPECT_EQ(nullptr, pNull->GetSafeHdc());
}

TEST(DcTest, EnhancedMetafileRecordsAndPlaysBack)
{
    CMetaFileDC mf;
    CRect rcBounds(0, 0, 1000, 1000); // HIMETRIC
    // No reference DC and no file name: the display serves as reference and the recording stays in
    // memory. The description holds two strings, each ended by a zero character.
    ASSERT_TRUE(mf.CreateEnhanced(NULL, NULL, &rcBounds, "行情\0打印\0"));
    EXPECT_FALSE(mf.IsPrinting());
    // The flag is set by hand, as no print job exists; this shows that IsPrinting simply follows
    // it.
    mf.m_bPrinting = TRUE;
    EXPECT_TRUE(mf.IsPrinting());
    mf.FillSolidRect(0, 0, 10, 10, kRed);
    CFont font;
    MakeChineseFont(font, 12);
    CFont* pOld = mf.SelectObject(&font);
    mf.TextOut(0, 12, CString(kChinese));
    mf.SelectObject(pOld);
    // Closing ends the recording and hands the metafile to the caller, who has to delete it; the
    // CMetaFileDC no longer has a DC afterwards. The font was selected out before this, while the
    // DC still existed.
    HENHMETAFILE hEmf = mf.CloseEnhanced();
    ASSERT_NE(nullptr, hEmf);
    EXPECT_EQ(nullptr, mf.m_hDC);

    WCHAR szDescription[32] = L"";
    UINT nChars = ::GetEnhMetaFileDescriptionW(hEmf, 32, szDescription);
    EXPECT_GT(nChars, 0u);
    // The comparison stops at the first zero character, so only the first of the two description
    // strings is checked.
    EXPECT_EQ(std::wstring(L"\u884C\u60C5"), std::wstring(szDescription));

    // The 10 mm frame stretched over 60 pixels: the red square covers a good part of it.
    CDibCanvas canvas(60, 60);
    CRect rcPlay(0, 0, 60, 60);
    ASSERT_TRUE(::PlayEnhMetaFile(canvas.m_dc.m_hDC, hEmf, &rcPlay));
    // Example: if 10 mm are about 38 pixels on the reference device, the 10 pixel square grows to
    // 60 * 10 / 38, roughly 15 pixels a side, or more than 200 in all. The low limit leaves room
    // for other resolutions.
    EXPECT_GT(canvas.CountColor(kRed), 100);
    EXPECT_GT(canvas.CountNot(kWhite), canvas.CountColor(kRed)); // the text came too
    ::DeleteEnhMetaFile(hEmf);
}

TEST(DcTest, PrintingCallsFailCleanlyOnADisplayDc)
{
    // No printer here: a memory DC refuses a document, and the object stays usable.
    CDibCanvas canvas(10, 10);
    // StartDoc returns a positive job number on success, so zero or less means that it was
    // refused.
    EXPECT_LE(canvas.m_dc.StartDoc("报表"), 0);
    EXPECT_FALSE(canvas.m_dc.IsPrinting());
    canvas.m_dc.FillSolidRect(0, 0, 10, 10, kRed);
    EXPECT_EQ(100, canvas.CountColor(kRed));
}

// Paints with CPaintDC and keeps what it saw.
class CPaintRecorderWnd : public CWnd
{
public:
    // These fields outlive the paint DC, so the test can look at them after UpdateWindow has
    // returned.
    int m_nPaints = 0;
    CRect m_rcPaint;
    HDC m_hPaintDC = NULL;
    CWnd* m_pDcWindow = NULL;
    bool m_bSameHdc = false;

    // Handles WM_PAINT completely and passes everything else to the base class. The paint DC must
    // be created even when little is drawn: BeginPaint and EndPaint validate the update region,
    // and without them Windows would keep sending WM_PAINT.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_PAINT)
        {
            CPaintDC dc(this);
            m_nPaints++;
            // Copied out here because the paint structure disappears together with dc when this
            // block ends.
            m_rcPaint = dc.m_ps.rcPaint;
            m_hPaintDC = dc.m_hDC;
            m_bSameHdc = dc.m_ps.hdc == dc.m_hDC && dc.m_hAttribDC == dc.m_hDC;
            m_pDcWindow = dc.GetWindow();
            dc.FillSolidRect(&m_rcPaint, kBlue);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(DcTest, WindowDcsPaintAndReleaseTheirWindow)
{
    CPaintRecorderWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "绘图", WS_POPUP | WS_BORDER, 20, 20, 160, 120, NULL, NULL));
    wnd.ShowWindow(SW_SHOWNOACTIVATE);
    wnd.UpdateWindow();
    CRect rcUpdate;
    // UpdateWindow sends WM_PAINT directly, so the first paint has finished by now and no update
    // region may remain.
    EXPECT_FALSE(wnd.GetUpdateRect(&rcUpdate));

    // Showing the window may paint it more than once, so the test counts from here instead of
    // expecting a fixed total.
    int nPaintsBefore = wnd.m_nPaints;
    CRect rcInvalid(10, 15, 40, 30);
    wnd.InvalidateRect(&rcInvalid, FALSE);
    wnd.UpdateWindow();
    EXPECT_EQ(nPaintsBefore + 1, wnd.m_nPaints);
    // The invalid area lies wholly inside the client area and nothing else was pending, so the
    // paint rectangle must match it exactly.
    EXPECT_EQ(rcInvalid, wnd.m_rcPaint);
    EXPECT_TRUE(wnd.m_bSameHdc);
    EXPECT_EQ(&wnd, wnd.m_pDcWindow);
    // EndPaint ran: nothing is left to paint.
    EXPECT_FALSE(wnd.GetUpdateRect(&rcUpdate));

    CRect rcClient;
    wnd.GetClientRect(&rcClient);
    {
        // The inner block limits the life of the DC: it is released at the closing brace, before
        // the next one is obtained.
        CClientDC dc(&wnd);
        ASSERT_NE(nullptr, dc.m_hDC);
        EXPECT_EQ(wnd.m_hWnd, dc.m_hWnd);
        EXPECT_EQ(&dc, CDC::FromHandle(dc.m_hDC));
        EXPECT_EQ(&wnd, dc.GetWindow());
        CRect rcBox;
        dc.GetClipBox(&rcBox);
        // The clip box may be smaller than the client area, for example when another window covers
        // part of it, so it is only required to stay inside.
        EXPECT_TRUE(CRect(rcClient).PtInRect(rcBox.TopLeft()));
        EXPECT_LE(rcBox.right, rcClient.right);
        EXPECT_LE(rcBox.bottom, rcClient.bottom);
    }
    {
        CWindowDC dc(&wnd);
        ASSERT_NE(nullptr, dc.m_hDC);
        CRect rcWindow;
        wnd.GetWindowRect(&rcWindow);
        CRect rcBox;
        dc.GetClipBox(&rcBox);
        EXPECT_LE(rcBox.Width(), rcWindow.Width());
        // A DC for the whole window is clipped to the window including its border, so it must be
        // wider than the client area.
        EXPECT_GT(rcBox.Width(), rcClient.Width()); // the border is part of it
    }
    {
        // Without a window the DC covers the whole screen.
        CClientDC screen(NULL);
        EXPECT_NE(nullptr, screen.m_hDC);
        EXPECT_GT(screen.GetDeviceCaps(HORZRES), 0);
    }
    CDC::DeleteTempMap();
    // Destroyed while the derived object is still complete, so messages sent during the
    // destruction still reach its WindowProc.
    wnd.DestroyWindow();
}

} // namespace
