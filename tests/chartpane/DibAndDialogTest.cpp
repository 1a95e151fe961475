// The bitmap-to-DIB conversion and the centring dialog base.
#include "ChartPaneTestSupport.h"

#include "AboutIds.h"
#include "CenteredDlg.h"
#include "BitmapToDib.h"

#include <string.h>

using namespace panetest;

namespace
{
// Turns small GDI bitmaps into DIBs and checks the header, colour table size and pixels of the
// result, then opens a dialog and measures its position. Gf_BitmapToDIB returns a global memory
// block, which ReadDib copies into a DibInfo so that the test can free the handle on its own. The
// colour helpers are also run on headers filled in by hand, which reach cases no bitmap here
// produces.
class DibAndDialog : public PaneFixture
{
};

// The block's header, colour table size and total size.
struct DibInfo
{
    BITMAPINFOHEADER header = {};
    // GlobalSize may exceed the size asked for, so the tests compare it as a lower bound.
    size_t nBlock = 0;
    std::vector<BYTE> bytes;
};

// The handle must not be null and stays with the caller, who frees it.
DibInfo ReadDib(HGLOBAL hDib)
{
    DibInfo info;
    info.nBlock = ::GlobalSize(hDib);
    const BYTE* p = (const BYTE*)::GlobalLock(hDib);
    memcpy(&info.header, p, sizeof(info.header));
    info.bytes.assign(p, p + info.nBlock);
    ::GlobalUnlock(hDib);
    return info;
}
} // namespace

TEST_F(DibAndDialog, ScreenBitmapBecomesA24BitDibWithItsPixels)
{
    HDC hScreen = ::GetDC(NULL);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 5, 3);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    ::ReleaseDC(NULL, hScreen);
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    // A palette screen would give a DIB with a colour table, not the 24 bits expected below.
    ASSERT_GT(bm.bmBitsPixel, 8);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    // Red follows the column, green the row and blue is fixed, so swapped rows, columns or
    // channels show up.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            ::SetPixel(hMem, x, y, RGB(10 * x, 20 * y, 200));
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);

    HGLOBAL hDib = Gf_BitmapToDIB(hBitmap, NULL);
    ASSERT_NE(hDib, nullptr);
    DibInfo info = ReadDib(hDib);
    EXPECT_EQ(info.header.biSize, 40u);
    EXPECT_EQ(info.header.biWidth, 5);
    EXPECT_EQ(info.header.biHeight, 3);
    EXPECT_EQ(info.header.biBitCount, 24);
    EXPECT_EQ(info.header.biCompression, (DWORD)BI_RGB);
    EXPECT_EQ(Gf_DIBNumColors(&info.header), 0);
    EXPECT_EQ(info.header.biSizeImage, 3u * 16u); // rows of 15 bytes padded to 16
    ASSERT_GE(info.nBlock, 40u + info.header.biSizeImage);
    // Bottom-up rows, BGR.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
        {
            // Pixel (1,0) lies in the last stored row: 40 + 2 * 16 + 3 = 75, and bytes 75 to 77
            // hold 200, 0, 10.
            const BYTE* px = &info.bytes[40 + (2 - y) * 16 + x * 3];
            EXPECT_EQ(px[0], 200) << x << "," << y;
            EXPECT_EQ(px[1], 20 * y) << x << "," << y;
            EXPECT_EQ(px[2], 10 * x) << x << "," << y;
        }
    ::GlobalFree(hDib);
    ::DeleteObject(hBitmap);
}

TEST_F(DibAndDialog, ColourTablesByBitCount)
{
    struct Case
    {
        int nBits;
        WORD wColors;
    } const cases[] = {{8, 256}, {1, 2}};
    for (const Case& c : cases)
    {
        // Enough for both cases: 8 bits need 4 rows of 8 bytes, 1 bit needs 4 rows of 2, as
        // CreateBitmap rows are padded to whole words.
        std::vector<BYTE> bits(64, 0xFF);
        HBITMAP hBitmap = ::CreateBitmap(8, 4, 1, c.nBits, bits.data());
        ASSERT_NE(hBitmap, nullptr);
        HGLOBAL hDib = Gf_BitmapToDIB(hBitmap, NULL);
        ASSERT_NE(hDib, nullptr) << c.nBits;
        DibInfo info = ReadDib(hDib);
        EXPECT_EQ(info.header.biBitCount, c.nBits);
        EXPECT_EQ(Gf_DIBNumColors(&info.header), c.wColors);
        EXPECT_EQ(Gf_DIBPaletteSize(&info.header), c.wColors * 4);
        EXPECT_GE(info.nBlock, 40u + c.wColors * 4u + info.header.biSizeImage);
        ::GlobalFree(hDib);
        ::DeleteObject(hBitmap);
    }
    EXPECT_EQ(Gf_BitmapToDIB(NULL, NULL), nullptr);

    // Headers: a used-colour count wins; an older core header takes 3 bytes an entry.
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biBitCount = 4;
    EXPECT_EQ(Gf_DIBNumColors(&header), 16);
    header.biClrUsed = 7;
    EXPECT_EQ(Gf_DIBNumColors(&header), 7);
    // 7 entries of 4 bytes.
    EXPECT_EQ(Gf_DIBPaletteSize(&header), 28);
    BITMAPCOREHEADER core = {};
    // The size field leads both header kinds and tells them apart; here 256 entries of 3 bytes
    // make 768.
    core.bcSize = sizeof(core);
    core.bcBitCount = 8;
    EXPECT_EQ(Gf_DIBNumColors(&core), 256);
    EXPECT_EQ(Gf_DIBPaletteSize(&core), 768);
    header.biBitCount = 24;
    // Cleared because the 7 would otherwise win over the bit count.
    header.biClrUsed = 0;
    EXPECT_EQ(Gf_DIBNumColors(&header), 0);
}

TEST_F(DibAndDialog, TheDialogOpensCentredOverItsParent)
{
    m_pFrame->MoveWindow(100, 80, 700, 500);
    m_pFrame->ShowWindow(SW_SHOWNOACTIVATE); // a hidden owner is no place to centre over
    CCenteredDlg dlg(IDD_VERSION_LIST, m_pFrame);
    // Modeless, so the call returns and the rectangles can be read while the dialog is open.
    ASSERT_TRUE(dlg.Create(IDD_VERSION_LIST, m_pFrame));
    CRect rcParent, rcDialog;
    m_pFrame->GetWindowRect(&rcParent);
    dlg.GetWindowRect(&rcDialog);
    // One pixel of slack for halving odd sizes in integers.
    EXPECT_LE(abs(rcDialog.CenterPoint().x - rcParent.CenterPoint().x), 1);
    EXPECT_LE(abs(rcDialog.CenterPoint().y - rcParent.CenterPoint().y), 1);
    dlg.DestroyWindow();
}
