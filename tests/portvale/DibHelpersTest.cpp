// The bitmap helpers: what they accept, what they refuse, and what they paint.
#include "DibHelpers.h"
#include "File.h"
#include "GdiObject.h"
#include "PortvaleTestSupport.h"
#include "WindowsTestSupport.h"

#include <gtest/gtest.h>

using namespace PortvaleWindows;
using namespace portvaletest;

namespace
{
// Reads a bitmap file's bytes through Gf_DibReadFile (the handle, NULL when refused).
HGLOBAL ReadBytes(const ProgramFolder& folder, const std::vector<BYTE>& bytes)
{
    // The file is named twice, as a wide path for the writer and a narrow one for CFile, and both
    // must mean the same file. A failed write or open gives NULL too.
    std::wstring strPath = folder / L"picture.bmp";
    if (!WriteWholeFile(strPath, bytes))
        return NULL;
    CFile file;
    if (!file.Open((folder.Path() + "\\picture.bmp").c_str(), CFile::modeRead | CFile::shareDenyWrite))
        return NULL;
    HGLOBAL hDib = Gf_DibReadFile(&file);
    // The block outlives the file it was read from. The caller owns the handle and frees it with
    // GlobalFree.
    file.Close();
    return hDib;
}

// The packed block placed so that its last byte ends a page followed by a
// page that may not be read: any read past it faults.
bool IsValidAgainstGuardPage(const std::vector<BYTE>& block)
{
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    size_t nPage = info.dwPageSize;
    // Rounds the block up to whole pages and adds one for the guard. With 4096-byte pages an
    // 88-byte block takes (88 + 4095) / 4096 + 1 = 2 pages.
    size_t nPages = (block.size() + nPage - 1) / nPage + 1;
    BYTE* pBase = (BYTE*)::VirtualAlloc(NULL, nPages * nPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    DWORD dwOld;
    ::VirtualProtect(pBase + (nPages - 1) * nPage, nPage, PAGE_NOACCESS, &dwOld);
    // Counts back from the guard page, so the spare room lies before the block: 88 bytes in two
    // pages of 4096 fill offsets 4008 to 4095.
    BYTE* pBlock = pBase + (nPages - 1) * nPage - block.size();
    std::memcpy(pBlock, block.data(), block.size());
    bool bValid = Gf_DibIsValid(pBlock, block.size()) != FALSE;
    ::VirtualFree(pBase, 0, MEM_RELEASE);
    return bValid;
}

std::vector<BYTE> WithoutFileHeader(const std::vector<BYTE>& file)
{
    // A BITMAPFILEHEADER takes 14 bytes. The file must be at least that long, or begin() + 14
    // would pass end().
    return std::vector<BYTE>(file.begin() + 14, file.end());
}
} // namespace

struct MalformedCase
{
    const char* m_pszName;
    // A plain function pointer, which the captureless lambdas below convert to. The offsets they
    // patch count from the start of the file, so they are BITMAPINFOHEADER offsets plus 14: 18 is
    // the width, 22 the height, 28 the bit count, 30 the compression and 46 the number of colours
    // used.
    std::vector<BYTE> (*m_pfnMake)();
};

// clang-format off
const MalformedCase g_malformed[] = {
    {"short file header", [] { return std::vector<BYTE>{'B', 'M', 0, 0}; }},
    {"wrong magic", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); v[1] = 'A'; return v; }},
    {"header size 20", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); Put32(v, 14, 20); return v; }},
    {"header past the end", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); Put32(v, 14, 4000); return v; }},
    {"only a header size", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); v.resize(16); return v; }},
    {"width lies", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); Put32(v, 18, 100000); return v; }},
    {"height lies", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); Put32(v, 22, 5000); return v; }},
    {"zero width", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); Put32(v, 18, 0); return v; }},
    {"negative width", [] { auto v = MakeBitmapFile(40, 4, 4, 24, 0); Put32(v, 18, (uint32_t)-4); return v; }},
    {"top-down height lies", [] { auto v = MakeBitmapFile(40, 4, -4, 24, 0); Put32(v, 22, (uint32_t)-400); return v; }},
    {"bit count 7", [] { auto v = MakeBitmapFile(40, 4, 4, 8, 256); Put16(v, 28, 7); return v; }},
    {"huge colour count", [] { auto v = MakeBitmapFile(40, 4, 4, 8, 256); Put32(v, 46, 0x7FFFFFFF); return v; }},
    {"colour count above the bit count", [] { auto v = MakeBitmapFile(40, 4, 4, 4, 16); Put32(v, 46, 200); return v; }},
    {"pixels past the end", [] { auto v = MakeBitmapFile(40, 16, 16, 24, 0); v.resize(v.size() - 1); return v; }},
    {"palette past the end", [] { auto v = MakeBitmapFile(40, 1, 1, 8, 256); v.resize(14 + 40 + 100); return v; }},
    {"core pixels past the end", [] { auto v = MakeBitmapFile(12, 16, 16, 8, 256); v.resize(v.size() - 3); return v; }},
    {"compressed pixels", [] { auto v = MakeBitmapFile(40, 4, 4, 8, 256); Put32(v, 30, BI_RLE8); return v; }},
};
// clang-format on

TEST(DibHelpers, MalformedFilesAreRefused)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.IsValid());
    for (const MalformedCase& c : g_malformed)
    {
        std::vector<BYTE> bytes = c.m_pfnMake();
        EXPECT_EQ(NULL, ReadBytes(folder, bytes)) << c.m_pszName;
        // The magic lies in the file header only.
        if (bytes.size() > 14 && std::string(c.m_pszName) != "wrong magic")
        {
            // The same block has to be refused without its file header, where the length passed in
            // is the only bound. A check that followed a false size would fault on the guard page.
            EXPECT_FALSE(IsValidAgainstGuardPage(WithoutFileHeader(bytes))) << c.m_pszName;
        }
    }
}

// A negative height makes a top-down bitmap. Tables shorter than the bit count allows, such as 5
// colours at 4 bits, come with the long headers only, since the 12-byte core header has no field
// for a count.
struct GoodCase
{
    int m_nHeader;
    int m_nWidth;
    int m_nHeight;
    int m_nBits;
    int m_nColors;
    WORD m_wExpectedColors;
};

TEST(DibHelpers, BitmapsOfBothHeaderKindsGiveTheirSizesAndColours)
{
    // clang-format off
    const GoodCase cases[] = {
        {40, 9, 5, 1, 2, 2},   {12, 9, 5, 1, 2, 2},
        {40, 7, 3, 4, 16, 16}, {12, 7, 3, 4, 16, 16}, {40, 7, 3, 4, 5, 5},
        {40, 5, 6, 8, 256, 256}, {12, 5, 6, 8, 256, 256}, {40, 5, 6, 8, 10, 10},
        {40, 3, 4, 24, 0, 0},  {12, 3, 4, 24, 0, 0},
        {108, 6, 2, 8, 3, 3},  {124, 6, 2, 24, 0, 0},
        {40, 4, -3, 24, 0, 0},
    };
    // clang-format on
    ProgramFolder folder;
    for (const GoodCase& c : cases)
    {
        std::vector<BYTE> bytes = MakeBitmapFile(c.m_nHeader, c.m_nWidth, c.m_nHeight, c.m_nBits, c.m_nColors);
        // Good blocks end at the guard page as well, so accepting one must not need a byte beyond
        // its last pixel.
        EXPECT_TRUE(IsValidAgainstGuardPage(WithoutFileHeader(bytes))) << c.m_nHeader << "/" << c.m_nBits;
        HGLOBAL hDib = ReadBytes(folder, bytes);
        ASSERT_NE((HGLOBAL)NULL, hDib) << c.m_nHeader << "/" << c.m_nBits;
        LPSTR p = (LPSTR)::GlobalLock(hDib);
        EXPECT_EQ((DWORD)c.m_nWidth, Gf_DibWidth(p));
        EXPECT_EQ((DWORD)(c.m_nHeight < 0 ? -c.m_nHeight : c.m_nHeight), Gf_DibHeight(p));
        EXPECT_EQ(c.m_wExpectedColors, Gf_DibColorCount(p));
        // A core header is followed by 3-byte RGBTRIPLE entries, the others by 4-byte RGBQUAD
        // entries: 256 colours take 768 or 1024 bytes.
        EXPECT_EQ(c.m_wExpectedColors * (c.m_nHeader == 12 ? 3 : 4), Gf_DibPaletteSize(p));
        EXPECT_EQ(p + c.m_nHeader + Gf_DibPaletteSize(p), Gf_DibBits(p));
        ::GlobalUnlock(hDib);

        CPalette palette;
        EXPECT_EQ(c.m_wExpectedColors != 0, Gf_DibCreatePalette(hDib, &palette) != FALSE);
        if (c.m_wExpectedColors != 0)
        {
            ASSERT_EQ(c.m_wExpectedColors, palette.GetEntryCount());
            // Entry 1 exists whenever this point is reached, as the smallest table among the cases
            // has 2 colours.
            PALETTEENTRY entry;
            ::GetPaletteEntries((HPALETTE)palette.GetSafeHandle(), 1, 1, &entry);
            EXPECT_EQ(40, entry.peRed);
            EXPECT_EQ(215, entry.peGreen);
            EXPECT_EQ(7, entry.peBlue);
        }
        // Every pixel shows colour 1 of the table (or the 24-bit colour).
        DibCanvas canvas(20, 20);
        // Source and destination are the same rectangle, so nothing is scaled. A top-down height
        // of -3 becomes 3 here.
        RECT rc = {0, 0, c.m_nWidth, c.m_nHeight < 0 ? -c.m_nHeight : c.m_nHeight};
        EXPECT_TRUE(Gf_DibPaint(canvas.Get(), &rc, hDib, &rc, NULL));
        COLORREF crExpected = c.m_nBits == 24 ? RGB(10, 20, 30) : RGB(40, 215, 7);
        EXPECT_EQ(crExpected, canvas.At(0, 0)) << c.m_nHeader << "/" << c.m_nBits;
        EXPECT_EQ(crExpected, canvas.At(rc.right - 1, rc.bottom - 1)) << c.m_nHeader << "/" << c.m_nBits;
        // The first column right of the bitmap must keep the canvas's own colour.
        EXPECT_EQ(RGB(1, 2, 3), canvas.At(rc.right, 0));
        ::GlobalFree(hDib);
    }
}

TEST(DibHelpers, UnscaledAndStretchedPaints)
{
    ProgramFolder folder;
    // Left half red, right half blue, 8 x 4.
    std::vector<BYTE> bytes = MakeBitmapFile(40, 8, 4, 24, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Pixels start at 14 + 40 = 54, and a row takes 8 x 3 = 24 bytes, a multiple of 4 that
            // needs no padding. Pixel 5 of row 2 is at 54 + 48 + 15 = 117. The bytes run blue,
            // green, red. All rows are alike, so the bottom-up order does not matter.
            BYTE* p = &bytes[54 + y * 24 + x * 3];
            p[0] = x < 4 ? 0 : 255;
            p[1] = 0;
            p[2] = x < 4 ? 255 : 0;
        }
    HGLOBAL hDib = ReadBytes(folder, bytes);
    ASSERT_NE((HGLOBAL)NULL, hDib);
    DibCanvas canvas(40, 40);
    RECT rcSource = {0, 0, 8, 4};
    // The same 8 x 4 size moved by 2: source columns 3 and 4 land on 5 and 6, where the colour has
    // to change.
    RECT rcUnscaled = {2, 2, 10, 6};
    EXPECT_TRUE(Gf_DibPaint(canvas.Get(), &rcUnscaled, hDib, &rcSource, NULL));
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(2, 2));
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(5, 5));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(6, 2));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(9, 5));
    EXPECT_EQ(RGB(1, 2, 3), canvas.At(10, 2));

    // Four times the size both ways, so the colour changes at 4 x 4 = 16. Starting at row 10 keeps
    // clear of the first paint, which ended at row 5.
    RECT rcStretched = {0, 10, 32, 26};
    EXPECT_TRUE(Gf_DibPaint(canvas.Get(), &rcStretched, hDib, &rcSource, NULL));
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(0, 10));
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(15, 25));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(16, 10));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(31, 25));
    EXPECT_EQ(RGB(1, 2, 3), canvas.At(32, 10));
    EXPECT_FALSE(Gf_DibPaint(canvas.Get(), &rcStretched, NULL, &rcSource, NULL));
    ::GlobalFree(hDib);
}
