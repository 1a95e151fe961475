// CGdiObject and its family: handle ownership, the handle maps, selection into
// a DC, log structures and GBK face names, bitmaps, regions and palettes.
#define OEMRESOURCE // the OBM_ bitmap ids
#include "GdiObject.h"
#include "Dc.h"
#include "GdiTestIds.h"
#include "GdiTestSupport.h"
#include "ResourceHandle.h"
#include "FileTestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Checks the GDI wrapper classes against real GDI objects: which handles a wrapper deletes, which
// wrapper a handle leads back to, and whether attributes survive creation and query. Results are
// often compared with raw Win32 calls such as GetObjectType, so the wrappers do not vouch for
// themselves. Drawing goes to an in-memory canvas whose pixels are read or counted. FromHandle
// returns the owning wrapper if there is one and otherwise a temporary one, which stays valid
// until DeleteTempMap; tests clear that map once they are done with such pointers.
const COLORREF kWhite = RGB(255, 255, 255);

TEST(GdiObjectTest, OwnerDeletesItsHandleTemporaryWrapperDoesNot)
{
    // Declared outside the block so the handle value can still be examined after its owner is
    // gone.
    HGDIOBJ hPen;
    {
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
        hPen = pen.m_hObject;
        EXPECT_EQ((UINT)OBJ_PEN, pen.GetObjectType());
        // An owner is registered under its handle, so the lookup gives back this very object
        // through the base class and through CPen alike.
        EXPECT_EQ(&pen, CGdiObject::FromHandle(hPen));
        EXPECT_EQ(&pen, CPen::FromHandle((HPEN)hPen));
    }
    // GetObjectType gives 0 for a handle that no longer exists, which shows that the destructor
    // deleted the pen.
    EXPECT_EQ(0, ::GetObjectType(hPen));

    HBRUSH hBrush = ::CreateSolidBrush(RGB(9, 9, 9));
    // Nothing owns this brush, so the lookup has to make a temporary wrapper.
    CBrush* pTemp = CBrush::FromHandle(hBrush);
    ASSERT_NE(nullptr, pTemp);
    EXPECT_TRUE(pTemp->IsKindOf(RUNTIME_CLASS(CBrush)));
    EXPECT_EQ(hBrush, (HBRUSH)*pTemp);
    // A second lookup finds the same temporary wrapper instead of making another.
    EXPECT_EQ(pTemp, CGdiObject::FromHandle(hBrush));
    CGdiObject::DeleteTempMap();
    // Clearing the map ends the wrapper's life, not the brush's; pTemp must not be used from here
    // on.
    EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(hBrush));

    {
        CBrush brush;
        ASSERT_TRUE(brush.Attach(hBrush));
        // Detach hands ownership back to the caller, so the destructor at the end of this block
        // has nothing to delete.
        EXPECT_EQ(hBrush, brush.Detach());
        EXPECT_EQ(nullptr, brush.GetSafeHandle());
        // With no handle left there is nothing to delete, and the call reports failure.
        EXPECT_FALSE(brush.DeleteObject());
    }
    EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(hBrush));
    ::DeleteObject(hBrush);

    EXPECT_EQ(nullptr, CGdiObject::FromHandle(NULL));
    CFont* pNoFont = NULL;
    EXPECT_EQ(nullptr, pNoFont->GetSafeHandle());
    EXPECT_EQ(nullptr, (HFONT)*pNoFont);
}

TEST(GdiObjectTest, TemporaryWrappersHaveTheClassOfTheirHandle)
{
    // There is no stock bitmap, so the canvas supplies the bitmap handle for the table.
    CDibCanvas canvas(4, 4);
    struct
    {
        HGDIOBJ hObject;
        CRuntimeClass* pClass;
    } cases[] = {
        {::GetStockObject(BLACK_PEN), RUNTIME_CLASS(CPen)},
        {::GetStockObject(GRAY_BRUSH), RUNTIME_CLASS(CBrush)},
        {::GetStockObject(DEFAULT_GUI_FONT), RUNTIME_CLASS(CFont)},
        {::GetStockObject(DEFAULT_PALETTE), RUNTIME_CLASS(CPalette)},
        {::GetCurrentObject(canvas.m_dc.m_hDC, OBJ_BITMAP), RUNTIME_CLASS(CBitmap)},
    };
    for (const auto& c : cases)
    {
        CGdiObject* pObject = CGdiObject::FromHandle(c.hObject);
        ASSERT_NE(nullptr, pObject);
        // The pointer's static type is CGdiObject in every case, so the real class has to be read
        // at run time. Comparing names makes a mismatch readable in the output.
        EXPECT_STREQ(c.pClass->m_lpszClassName, pObject->GetRuntimeClass()->m_lpszClassName);
        EXPECT_EQ(c.hObject, pObject->m_hObject);
    }
    CGdiObject::DeleteTempMap();
}

TEST(GdiObjectTest, SelectObjectReturnsThePreviousObject)
{
    CDibCanvas canvas(10, 10);
    CDC& dc = canvas.m_dc;

    CPen pen1(PS_SOLID, 1, RGB(255, 0, 0)), pen2(PS_DASH, 1, RGB(0, 255, 0));
    // A new DC holds stock objects, which have no owner here, so the first previous pen comes back
    // as a temporary wrapper.
    CPen* pStockPen = dc.SelectObject(&pen1);
    ASSERT_NE(nullptr, pStockPen);
    EXPECT_EQ(::GetStockObject(BLACK_PEN), pStockPen->m_hObject);
    // From here the previous pen has an owner, so the address of that same object is expected.
    EXPECT_EQ(&pen1, dc.SelectObject(&pen2));
    EXPECT_EQ(&pen2, dc.GetCurrentPen());
    // Putting the stock pen back matters beyond the check: pen1 and pen2 are destroyed before the
    // canvas, and GDI does not delete a pen that is still selected.
    EXPECT_EQ(&pen2, dc.SelectObject(pStockPen));

    CBrush brush1(RGB(1, 1, 1)), brush2(HS_CROSS, RGB(2, 2, 2));
    CBrush* pStockBrush = dc.SelectObject(&brush1);
    EXPECT_EQ(::GetStockObject(WHITE_BRUSH), pStockBrush->m_hObject);
    EXPECT_EQ(&brush1, dc.SelectObject(&brush2));
    EXPECT_EQ(&brush2, dc.SelectObject(pStockBrush));

    CFont font1, font2;
    font1.CreatePointFont(90, "宋体");
    font2.CreatePointFont(120, "黑体");
    CFont* pOldFont = dc.SelectObject(&font1);
    ASSERT_NE(nullptr, pOldFont);
    EXPECT_EQ(&font1, dc.SelectObject(&font2));
    EXPECT_EQ(&font2, dc.GetCurrentFont());
    EXPECT_EQ(&font2, dc.SelectObject(pOldFont));

    CBitmap other;
    ASSERT_TRUE(other.CreateDIBSection(&dc, 2, 2, 32));
    // The canvas keeps its own bitmap selected, so that is the previous object. It goes back two
    // lines below, which also frees the other bitmap for deletion.
    EXPECT_EQ(&canvas.m_bitmap, dc.SelectObject(&other));
    EXPECT_EQ(&other, dc.GetCurrentBitmap());
    EXPECT_EQ(&other, dc.SelectObject(&canvas.m_bitmap));

    // Through the base class and by handle.
    CGdiObject* pPrevious = dc.SelectObject(static_cast<CGdiObject*>(&pen1));
    EXPECT_EQ(::GetStockObject(BLACK_PEN), pPrevious->m_hObject);
    // The overload for raw handles returns a raw handle, not a wrapper.
    EXPECT_EQ(pen1.m_hObject, dc.SelectObject(::GetStockObject(BLACK_PEN)));

    // A region selects as the clip region and reports its type.
    CRgn rgn;
    rgn.CreateRectRgn(0, 0, 5, 5);
    // For a region the result is its complexity, not a previous object. GDI copies the region into
    // the DC, so the wrapper may be destroyed while the clipping stays.
    EXPECT_EQ(SIMPLEREGION, dc.SelectObject(&rgn));
    CRect rcBox;
    dc.GetClipBox(&rcBox);
    // The canvas is 10 by 10, so a box of 5 by 5 can only come from the region.
    EXPECT_EQ(CRect(0, 0, 5, 5), rcBox);
    CGdiObject::DeleteTempMap();
}

// A stock index with the object type GDI reports for it; the type also picks the slot to query in
// the DC.
struct StockCase
{
    int nIndex;
    DWORD dwType;
};

TEST(GdiObjectTest, StockObjectsAttachSelectAndSurviveDeletion)
{
    const StockCase cases[] = {
        {WHITE_BRUSH, OBJ_BRUSH},     {LTGRAY_BRUSH, OBJ_BRUSH},  {NULL_BRUSH, OBJ_BRUSH}, {BLACK_PEN, OBJ_PEN},
        {WHITE_PEN, OBJ_PEN},         {NULL_PEN, OBJ_PEN},        {SYSTEM_FONT, OBJ_FONT}, {ANSI_FIXED_FONT, OBJ_FONT},
        {DEFAULT_GUI_FONT, OBJ_FONT}, {DEFAULT_PALETTE, OBJ_PAL},
    };
    CDibCanvas canvas(4, 4);
    for (const StockCase& c : cases)
    {
        {
            // The block ends the wrapper's life before the stock object is examined again.
            CGdiObject object;
            ASSERT_TRUE(object.CreateStockObject(c.nIndex)) << c.nIndex;
            EXPECT_EQ(::GetStockObject(c.nIndex), object.m_hObject);
            EXPECT_EQ(c.dwType, object.GetObjectType());
        }
        // Deleting a stock object does nothing to it.
        EXPECT_EQ(c.dwType, (DWORD)::GetObjectType(::GetStockObject(c.nIndex))) << c.nIndex;
        // Palettes are selected with SelectPalette, not SelectObject, so this case ends here.
        if (c.dwType == OBJ_PAL)
            continue;
        CGdiObject* pOld = canvas.m_dc.SelectStockObject(c.nIndex);
        ASSERT_NE(nullptr, pOld) << c.nIndex;
        EXPECT_EQ(::GetStockObject(c.nIndex), ::GetCurrentObject(canvas.m_dc.m_hDC, c.dwType));
        // Restores the DC, so every case starts from the same selection.
        canvas.m_dc.SelectObject(pOld);
    }
    CGdiObject::DeleteTempMap();
}

struct PenCase
{
    int nStyle;
    int nWidth;
    COLORREF crColor;
};

TEST(GdiObjectTest, PenAndBrushLogStructuresRoundTrip)
{
    const PenCase pens[] = {
        {PS_SOLID, 1, RGB(255, 0, 0)},  {PS_DASH, 1, RGB(0, 128, 0)}, {PS_DOT, 1, RGB(1, 2, 3)},
        {PS_SOLID, 5, RGB(10, 20, 30)}, {PS_NULL, 1, RGB(0, 0, 0)},   {PS_INSIDEFRAME, 3, RGB(9, 8, 7)},
    };
    for (const PenCase& c : pens)
    {
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(c.nStyle, c.nWidth, c.crColor));
        LOGPEN lp;
        // Success is reported as the number of bytes filled in.
        ASSERT_EQ((int)sizeof(LOGPEN), pen.GetLogPen(&lp));
        EXPECT_EQ((UINT)c.nStyle, lp.lopnStyle);
        // A null pen draws nothing, so its width and colour are not expected to come back.
        if (c.nStyle != PS_NULL)
        {
            EXPECT_EQ(c.nWidth, lp.lopnWidth.x);
            EXPECT_EQ(c.crColor, lp.lopnColor);
        }
        CPen copy;
        ASSERT_TRUE(copy.CreatePenIndirect(&lp));
        LOGPEN lp2;
        copy.GetLogPen(&lp2);
        // The whole structure is compared, including members the checks above leave out, such as
        // the y part of the width.
        EXPECT_EQ(0, memcmp(&lp, &lp2, sizeof(lp)));
    }

    LOGBRUSH lbGeometric = {BS_SOLID, RGB(5, 6, 7), 0};
    CPen extPen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT, 4, &lbGeometric);
    // A geometric pen has a GDI type of its own, OBJ_EXTPEN. Code that looked for OBJ_PEN alone
    // would miss it, although both belong to CPen.
    EXPECT_EQ((UINT)OBJ_EXTPEN, extPen.GetObjectType());
    EXPECT_TRUE(CGdiObject::FromHandle(extPen.m_hObject)->IsKindOf(RUNTIME_CLASS(CPen)));

    CBrush solid(RGB(40, 50, 60)), hatch(HS_DIAGCROSS, RGB(70, 80, 90));
    LOGBRUSH lb;
    ASSERT_NE(0, solid.GetLogBrush(&lb));
    EXPECT_EQ((UINT)BS_SOLID, lb.lbStyle);
    EXPECT_EQ(RGB(40, 50, 60), lb.lbColor);
    // This overwrites lb with the hatch brush's values, which the indirect creation below then
    // uses.
    ASSERT_NE(0, hatch.GetLogBrush(&lb));
    EXPECT_EQ((UINT)BS_HATCHED, lb.lbStyle);
    EXPECT_EQ((ULONG_PTR)HS_DIAGCROSS, lb.lbHatch);
    CBrush indirect;
    ASSERT_TRUE(indirect.CreateBrushIndirect(&lb));
    LOGBRUSH lb2;
    indirect.GetLogBrush(&lb2);
    EXPECT_EQ(0, memcmp(&lb, &lb2, sizeof(lb)));

    CBrush sys;
    ASSERT_TRUE(sys.CreateSysColorBrush(COLOR_BTNFACE));
    sys.GetLogBrush(&lb);
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), lb.lbColor);
    sys.DeleteObject();
    // The system owns its colour brushes, so deleting through the wrapper must leave this one
    // usable.
    EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(::GetSysColorBrush(COLOR_BTNFACE)));

    // A pattern brush paints its bitmap's pattern.
    WORD pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    CBitmap bitmap;
    // Each WORD is one row, and its low byte holds the 8 pixels. 0xAA is 10101010 and 0x55 is
    // 01010101, so alternating rows form a checkerboard.
    ASSERT_TRUE(bitmap.CreateBitmap(8, 8, 1, 1, pattern));
    CBrush patternBrush(&bitmap);
    CDibCanvas canvas(8, 8);
    CRect rc(0, 0, 8, 8);
    canvas.m_dc.FillRect(&rc, &patternBrush);
    // A monochrome pattern is painted in the DC's text and background colours, black and white by
    // default. Half of the 64 pixels get each.
    EXPECT_EQ(32, canvas.CountColor(RGB(0, 0, 0)));
    EXPECT_EQ(32, canvas.CountColor(kWhite));
    // The counts alone would also fit stripes; differing neighbours to the right and below prove
    // the checkerboard.
    EXPECT_NE(canvas.Pixel(0, 0), canvas.Pixel(1, 0));
    EXPECT_NE(canvas.Pixel(0, 0), canvas.Pixel(0, 1));
}

TEST(GdiObjectTest, FontFaceNamesStayGbk)
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    // A negative height asks for the character height, a positive one for the cell height.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfCharSet = GB2312_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));

    LOGFONT back;
    // Filled with a junk value, so a member that GetLogFont failed to write would show up below.
    memset(&back, 0x5A, sizeof(back));
    ASSERT_EQ((int)sizeof(LOGFONT), font.GetLogFont(&back));
    EXPECT_STREQ("宋体", back.lfFaceName);
    EXPECT_EQ(4u, strlen(back.lfFaceName)); // two GBK characters
    EXPECT_EQ(-16, back.lfHeight);
    EXPECT_EQ(FW_BOLD, back.lfWeight);
    EXPECT_EQ(TRUE, back.lfItalic);
    EXPECT_EQ(GB2312_CHARSET, back.lfCharSet);

    // The font itself holds the UTF-16 name, whatever the code page.
    LOGFONTW lfw;
    // Asks GDI directly, past the wrapper's conversion. The escapes in the expected name keep it
    // independent of this source file's encoding.
    ASSERT_NE(0, ::GetObjectW(font.m_hObject, sizeof(lfw), &lfw));
    EXPECT_EQ(std::wstring(L"\u5B8B\u4F53"), std::wstring(lfw.lfFaceName));

    CFont made;
    ASSERT_TRUE(made.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 1, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "黑体"));
    made.GetLogFont(&back);
    EXPECT_STREQ("黑体", back.lfFaceName);
    // The height comes back as requested, positive sign included; it is not turned into a
    // character height.
    EXPECT_EQ(20, back.lfHeight);
    EXPECT_EQ(1, back.lfUnderline);

    // A face name longer than the field is cut on a character boundary.
    std::string strLong;
    // Twenty characters of two bytes make 40 bytes, more than the 32 of the face name field.
    for (int i = 0; i < 20; i++)
        strLong += "宋";
    CFont longFont;
    ASSERT_TRUE(longFont.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, strLong.c_str()));
    longFont.GetLogFont(&back);
    // The field leaves 31 bytes beside the terminator. A cut at 31 would split the sixteenth
    // character, so 15 whole ones remain, which is 30 bytes.
    EXPECT_EQ(30u, strlen(back.lfFaceName));
    EXPECT_EQ(0, strncmp(strLong.c_str(), back.lfFaceName, 30));

    // Selected into a DC, the face name comes back in GBK too.
    CDibCanvas canvas(4, 4);
    CFont* pOld = canvas.m_dc.SelectObject(&font);
    CString strFace;
    canvas.m_dc.GetTextFace(strFace);
    EXPECT_FALSE(strFace.IsEmpty());
    std::wstring strWideFace(LF_FACESIZE, L'\0');
    int nWide = ::GetTextFaceW(canvas.m_dc.m_hDC, LF_FACESIZE, &strWideFace[0]);
    // The returned count serves as a success flag alone; the length is taken from the terminator,
    // which drops the rest of the buffer.
    strWideFace.resize(nWide > 0 ? wcslen(strWideFace.c_str()) : 0);
    // No fixed name is expected, as GDI may choose a substitute font. The wrapper's text has to
    // equal the wide name converted to GBK.
    EXPECT_EQ(AfxWideToGbk(strWideFace.c_str()), std::string((LPCTSTR)strFace));
    canvas.m_dc.SelectObject(pOld);
}

TEST(GdiObjectTest, PointFontHeightFollowsTheDeviceAndMapping)
{
    CDibCanvas canvas(4, 4);
    int nDpi = canvas.m_dc.GetDeviceCaps(LOGPIXELSY);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "宋体", &canvas.m_dc));
    LOGFONT lf;
    font.GetLogFont(&lf);
    // The size is in tenths of a point and an inch has 720 of them. At 96 dpi, 120 gives 96 * 120
    // / 720 = 16, stored as -16.
    EXPECT_EQ(-::MulDiv(nDpi, 120, 720), lf.lfHeight);
    EXPECT_STREQ("宋体", lf.lfFaceName);

    // In MM_TWIPS a point is 20 logical units: 12 points = 240.
    canvas.m_dc.SetMapMode(MM_TWIPS);
    CFont twips;
    ASSERT_TRUE(twips.CreatePointFont(120, "宋体", &canvas.m_dc));
    twips.GetLogFont(&lf);
    // The tolerance of 15 allows for rounding to whole pixels: at 96 dpi one pixel is 1440 / 96 =
    // 15 twips.
    EXPECT_NEAR(-240, lf.lfHeight, 240 / 16);
    // Back to pixels, since the next height is worked out from the dpi alone.
    canvas.m_dc.SetMapMode(MM_TEXT);

    LOGFONT request;
    memset(&request, 0, sizeof(request));
    // Here lfHeight holds tenths of a point on entry, not logical units: 90 is 9 points, or 12
    // pixels at 96 dpi.
    request.lfHeight = 90;
    strcpy(request.lfFaceName, "黑体");
    CFont indirect;
    ASSERT_TRUE(indirect.CreatePointFontIndirect(&request, &canvas.m_dc));
    indirect.GetLogFont(&lf);
    EXPECT_EQ(-::MulDiv(nDpi, 90, 720), lf.lfHeight);
    EXPECT_STREQ("黑体", lf.lfFaceName);

    // Without a DC the screen's resolution is used.
    CFont screen;
    ASSERT_TRUE(screen.CreatePointFont(100, "宋体"));
    screen.GetLogFont(&lf);
    HDC hScreen = ::GetDC(NULL);
    EXPECT_EQ(-::MulDiv(::GetDeviceCaps(hScreen, LOGPIXELSY), 100, 720), lf.lfHeight);
    ::ReleaseDC(NULL, hScreen);
}

// A 24-bit .bmp file of the given rows (top row first), as LoadImage reads it.
std::string MakeBmpFile(int nWidth, const std::vector<std::vector<COLORREF>>& rows)
{
    int nHeight = (int)rows.size();
    // Rows in a .bmp file are padded to a multiple of four bytes: a width of 3 needs 9 bytes and
    // takes 12.
    int nStride = (nWidth * 3 + 3) & ~3;
    std::string strPixels;
    // A positive height in the header means bottom-up storage, so the last row is written first.
    for (int y = nHeight - 1; y >= 0; y--)
    {
        std::string strRow;
        for (COLORREF cr : rows[y])
        {
            // The file stores blue, green, red, the reverse of the order in which RGB takes them.
            strRow += (char)GetBValue(cr);
            strRow += (char)GetGValue(cr);
            strRow += (char)GetRValue(cr);
        }
        // Fills the row up to the stride with zero bytes.
        strRow.resize(nStride, '\0');
        strPixels += strRow;
    }
    BITMAPFILEHEADER bf = {};
    BITMAPINFOHEADER bi = {};
    bf.bfType = 0x4D42;
    // A 24-bit bitmap needs no colour table, so the pixels follow the two headers directly.
    bf.bfOffBits = sizeof(bf) + sizeof(bi);
    bf.bfSize = bf.bfOffBits + (DWORD)strPixels.size();
    bi.biSize = sizeof(bi);
    bi.biWidth = nWidth;
    bi.biHeight = nHeight;
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    bi.biCompression = BI_RGB;
    bi.biSizeImage = (DWORD)strPixels.size();
    return std::string((const char*)&bf, sizeof(bf)) + std::string((const char*)&bi, sizeof(bi)) + strPixels;
}

// Copies a bitmap into a canvas so its pixels can be read.
void DrawBitmap(CBitmap& bitmap, CDibCanvas& canvas)
{
    CDC dcSource;
    // A fatal assertion in a helper leaves just the helper; the calling test goes on and then
    // fails on its pixel checks.
    ASSERT_TRUE(dcSource.CreateCompatibleDC(&canvas.m_dc));
    CBitmap* pOld = dcSource.SelectObject(&bitmap);
    BITMAP bm;
    bitmap.GetBitmap(&bm);
    canvas.m_dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &dcSource, 0, 0, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so it is released here for the caller's
    // further use.
    dcSource.SelectObject(pOld);
}

TEST(GdiObjectTest, BitmapsFromResourceFileAndMemory)
{
    const COLORREF kGrey = RGB(128, 128, 128);
    // Resource of the test program (the current resource module).
    CBitmap resource;
    ASSERT_TRUE(resource.LoadBitmap(IDB_GDI_TEST));
    BITMAP bm;
    // Success is the size of the structure in bytes, as with GetLogPen.
    ASSERT_EQ((int)sizeof(BITMAP), resource.GetBitmap(&bm));
    EXPECT_EQ(4, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    {
        CDibCanvas canvas(4, 2);
        DrawBitmap(resource, canvas);
        // The four samples cover both rows and both halves, so a flipped or shifted image would
        // not pass.
        EXPECT_EQ(RGB(255, 0, 0), canvas.Pixel(0, 0));
        EXPECT_EQ(RGB(0, 0, 255), canvas.Pixel(2, 0));
        EXPECT_EQ(kGrey, canvas.Pixel(1, 1));
        EXPECT_EQ(RGB(0, 255, 255), canvas.Pixel(3, 1));
    }
    // By name, and through the chain while the current resource module is
    // another one (the program's module ends the chain).
    AfxSetResourceHandle(::GetModuleHandleA("Framework.dll"));
    CBitmap byName;
    EXPECT_TRUE(byName.LoadBitmap("GDI_TEST_BITMAP"));
    CBitmap throughChain;
    EXPECT_TRUE(throughChain.LoadBitmap(IDB_GDI_TEST));
    AfxSetResourceHandle(NULL);
    byName.GetBitmap(&bm);
    EXPECT_EQ(4, bm.bmWidth);

    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(IDB_GDI_TEST + 999));
    EXPECT_FALSE(missing.LoadBitmap("NO_SUCH_BITMAP"));
    // Failed loads must leave the wrapper empty, so it can be used for another attempt.
    EXPECT_EQ(nullptr, missing.m_hObject);

    // A .bmp file under a Chinese folder name.
    filetest::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    CString strPath = dir("位图.bmp");
    // A width of 3 makes the row padding count: a reader that ignored it would shift the second
    // row read by three bytes.
    ASSERT_TRUE(filetest::WriteRaw(
        strPath, MakeBmpFile(3, {{RGB(10, 20, 30), RGB(200, 100, 0), kWhite}, {kGrey, RGB(0, 0, 0), RGB(1, 250, 2)}})));
    CBitmap file;
    ASSERT_TRUE(file.LoadFromFile(strPath));
    file.GetBitmap(&bm);
    EXPECT_EQ(3, bm.bmWidth);
    EXPECT_EQ(2, bm.bmHeight);
    {
        CDibCanvas canvas(3, 2);
        DrawBitmap(file, canvas);
        EXPECT_EQ(RGB(10, 20, 30), canvas.Pixel(0, 0));
        EXPECT_EQ(RGB(200, 100, 0), canvas.Pixel(1, 0));
        // This sample is from the bottom row and the two above are from the top row, so an image
        // loaded upside down fails.
        EXPECT_EQ(RGB(1, 250, 2), canvas.Pixel(2, 1));
    }
    CBitmap noFile;
    EXPECT_FALSE(noFile.LoadFromFile(dir("没有.bmp")));
    CString strBad = dir("坏.bmp");
    ASSERT_TRUE(filetest::WriteRaw(strBad, "BM not really a bitmap"));
    // The content starts like a bitmap file but has no valid headers after that, so looking at the
    // first two letters is not enough.
    EXPECT_FALSE(noFile.LoadFromFile(strBad));
    EXPECT_FALSE(noFile.LoadFromFile(""));

    CBitmap oem;
    ASSERT_TRUE(oem.LoadOEMBitmap(OBM_CHECK));
    oem.GetBitmap(&bm);
    // The size of a system bitmap depends on the system, so no fixed width is expected.
    EXPECT_GT(bm.bmWidth, 0);
}

TEST(GdiObjectTest, BitmapBitsDimensionAndDibSections)
{
    // 16 x 2 monochrome: rows are WORD-aligned in the device-dependent form.
    BYTE bits[] = {0xF0, 0x0F, 0xAA, 0x55};
    CBitmap mono;
    ASSERT_TRUE(mono.CreateBitmap(16, 2, 1, 1, bits));
    BYTE back[4] = {};
    // At one bit per pixel 16 pixels take 2 bytes, so the two rows need 4 and no padding.
    EXPECT_EQ(4u, mono.GetBitmapBits(sizeof(back), back));
    EXPECT_EQ(0, memcmp(bits, back, 4));
    BYTE changed[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(4u, mono.SetBitmapBits(sizeof(changed), changed));
    mono.GetBitmapBits(sizeof(back), back);
    EXPECT_EQ(0, memcmp(changed, back, 4));

    // The call returns the previous dimension, which is zero for a new bitmap. The value is merely
    // stored with the bitmap and does not change its size in pixels.
    EXPECT_EQ(CSize(0, 0), mono.SetBitmapDimension(254, 127));
    EXPECT_EQ(CSize(254, 127), mono.GetBitmapDimension());

    struct
    {
        int nBits;
    } depths[] = {{1}, {4}, {8}, {16}, {24}, {32}};
    for (const auto& d : depths)
    {
        CBitmap dib;
        void* pBits = NULL;
        ASSERT_TRUE(dib.CreateDIBSection(NULL, 10, 3, d.nBits, &pBits)) << d.nBits;
        EXPECT_NE(nullptr, pBits);
        BITMAP bm;
        dib.GetBitmap(&bm);
        EXPECT_EQ(10, bm.bmWidth);
        EXPECT_EQ(3, bm.bmHeight);
        EXPECT_EQ(d.nBits, bm.bmBitsPixel);
        // Rows of a DIB are rounded up to 32 bits. For 10 pixels at 24 bits, (240 + 31) / 32 = 8
        // units of 4 bytes, or 32 bytes; at 1 bit it is 4 bytes.
        EXPECT_EQ(((10 * d.nBits + 31) / 32) * 4, bm.bmWidthBytes);
    }
    CBitmap bad;
    // Seven bits per pixel is not a valid depth, and the next call asks for a width of zero. Both
    // must fail and leave the wrapper empty.
    EXPECT_FALSE(bad.CreateDIBSection(NULL, 10, 10, 7));
    EXPECT_FALSE(bad.CreateDIBSection(NULL, 0, 10, 32));
    EXPECT_EQ(nullptr, bad.m_hObject);

    // Bottom-up: the first row in memory is the lowest one.
    CBitmap bottomUp;
    DWORD* pPixels = NULL;
    ASSERT_TRUE(bottomUp.CreateDIBSection(NULL, 2, 2, 32, (void**)&pPixels, FALSE));
    CDC dc;
    dc.CreateCompatibleDC(NULL);
    CBitmap* pOld = dc.SelectObject(&bottomUp);
    // Paints the lower row, y = 1. GDI may hold drawing back in a batch, so the flush has to come
    // before the pixels are read through the pointer.
    dc.FillSolidRect(0, 1, 2, 1, RGB(0, 0, 255));
    ::GdiFlush();
    // A 32-bit DIB keeps blue in the lowest byte, unlike a COLORREF, so blue reads as 0xFF. Index
    // 0 is the lower row; index 2 starts the untouched upper one. The mask drops the unused high
    // byte.
    EXPECT_EQ(0xFFu, pPixels[0] & 0xFFFFFF);
    EXPECT_EQ(0u, pPixels[2] & 0xFFFFFF);
    dc.SelectObject(pOld);

    CDibCanvas canvas(4, 4);
    CBitmap compatible;
    ASSERT_TRUE(compatible.CreateCompatibleBitmap(&canvas.m_dc, 7, 5));
    BITMAP bm;
    compatible.GetBitmap(&bm);
    EXPECT_EQ(7, bm.bmWidth);
    EXPECT_EQ(5, bm.bmHeight);
}

struct PointCase
{
    POINT pt;
    BOOL bInside;
};

// One shape: how to create it, the box it should report, and points with their expected hit
// result.
struct RegionCase
{
    const char* pszName;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    bool (*pfnCreate)(CRgn& rgn);
    RECT rcBox;
    std::vector<PointCase> points;
};

TEST(GdiObjectTest, RegionShapesBoxesAndHitTests)
{
    const RegionCase cases[] = {
        {"Rect",
         [](CRgn& r) { return r.CreateRectRgn(10, 10, 30, 20) != FALSE; },
         {10, 10, 30, 20},
         {{{10, 10}, TRUE}, {{29, 19}, TRUE}, {{30, 15}, FALSE}, {{15, 20}, FALSE}, {{9, 10}, FALSE}}},
        {"RectIndirect",
         [](CRgn& r)
         {
             CRect rc(0, 0, 5, 5);
             return r.CreateRectRgnIndirect(&rc) != FALSE;
         },
         {0, 0, 5, 5},
         {{{4, 4}, TRUE}, {{5, 5}, FALSE}}},
        {"Ellipse",
         [](CRgn& r) { return r.CreateEllipticRgn(0, 0, 40, 20) != FALSE; },
         {0, 0, 40, 20},
         {{{20, 10}, TRUE}, {{1, 1}, FALSE}, {{38, 18}, FALSE}, {{2, 10}, TRUE}}},
        {"Polygon",
         [](CRgn& r)
         {
             // The slanted side runs along x + y = 20: (12, 2) adds up to 14 and lies inside, (18,
             // 18) adds up to 36 and lies outside.
             POINT pts[] = {{0, 0}, {20, 0}, {0, 20}};
             return r.CreatePolygonRgn(pts, 3, ALTERNATE) != FALSE;
         },
         {0, 0, 20, 20},
         {{{2, 2}, TRUE}, {{18, 18}, FALSE}, {{12, 2}, TRUE}}},
        {"RoundRect",
         [](CRgn& r) { return r.CreateRoundRectRgn(0, 0, 30, 30, 20, 20) != FALSE; },
         {0, 0, 29, 29},
         {{{15, 15}, TRUE}, {{0, 0}, FALSE}, {{15, 0}, TRUE}}},
    };
    for (const RegionCase& c : cases)
    {
        CRgn rgn;
        ASSERT_TRUE(c.pfnCreate(rgn)) << c.pszName;
        EXPECT_EQ((UINT)OBJ_REGION, rgn.GetObjectType());
        CRect rcBox;
        EXPECT_NE(ERROR, rgn.GetRgnBox(&rcBox)) << c.pszName;
        // One unit of slack on each side, because GDI's rounding of curved shapes can move an
        // edge; the exact limits of the rectangles are settled by the hit tests.
        EXPECT_NEAR(c.rcBox.left, rcBox.left, 1) << c.pszName;
        EXPECT_NEAR(c.rcBox.top, rcBox.top, 1) << c.pszName;
        EXPECT_NEAR(c.rcBox.right, rcBox.right, 1) << c.pszName;
        EXPECT_NEAR(c.rcBox.bottom, rcBox.bottom, 1) << c.pszName;
        for (const PointCase& p : c.points)
            EXPECT_EQ(p.bInside, rgn.PtInRegion(p.pt)) << c.pszName << " " << p.pt.x << "," << p.pt.y;
    }
}

struct CombineCase
{
    const char* pszName;
    int nMode;
    // The expected return value of CombineRgn: SIMPLEREGION for a single rectangle, COMPLEXREGION
    // for more than one.
    int nType;
    RECT rcBox;
    POINT ptIn;
    POINT ptOut;
};

TEST(GdiObjectTest, RegionCombinationsTable)
{
    // a = (0,0)-(20,20), b = (10,10)-(30,30)
    const CombineCase cases[] = {
        {"And", RGN_AND, SIMPLEREGION, {10, 10, 20, 20}, {15, 15}, {5, 5}},
        {"Or", RGN_OR, COMPLEXREGION, {0, 0, 30, 30}, {25, 25}, {25, 5}},
        {"Xor", RGN_XOR, COMPLEXREGION, {0, 0, 30, 30}, {5, 5}, {15, 15}},
        {"Diff", RGN_DIFF, COMPLEXREGION, {0, 0, 20, 20}, {5, 15}, {15, 15}},
        {"Copy", RGN_COPY, SIMPLEREGION, {0, 0, 20, 20}, {15, 15}, {25, 25}},
    };
    CRgn a, b;
    a.CreateRectRgn(0, 0, 20, 20);
    b.CreateRectRgn(10, 10, 30, 30);
    for (const CombineCase& c : cases)
    {
        CRgn result;
        // CombineRgn writes into a region that already exists, so an empty one is created first.
        result.CreateRectRgn(0, 0, 0, 0);
        // RGN_COPY takes the first source alone, so the second is passed as NULL.
        EXPECT_EQ(c.nType, result.CombineRgn(&a, c.nMode == RGN_COPY ? NULL : &b, c.nMode)) << c.pszName;
        CRect rcBox;
        result.GetRgnBox(&rcBox);
        // The box cannot tell all modes apart: Or and Xor both give (0,0)-(30,30). The overlap
        // point (15,15), outside for Xor, separates them.
        EXPECT_EQ(CRect(c.rcBox), rcBox) << c.pszName;
        EXPECT_TRUE(result.PtInRegion(c.ptIn)) << c.pszName;
        EXPECT_FALSE(result.PtInRegion(c.ptOut)) << c.pszName;
    }

    // A region can be a source of its own combination.
    CRgn self;
    self.CreateRectRgn(0, 0, 10, 10);
    CRgn other;
    other.CreateRectRgn(5, 0, 15, 10);
    // The two rectangles overlap and have the same top and bottom, so their union is again one
    // rectangle, 15 wide.
    EXPECT_EQ(SIMPLEREGION, self.CombineRgn(&self, &other, RGN_OR));
    CRect rcBox;
    self.GetRgnBox(&rcBox);
    EXPECT_EQ(CRect(0, 0, 15, 10), rcBox);

    CRgn copy;
    // CopyRgn also needs an existing target region.
    copy.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(SIMPLEREGION, copy.CopyRgn(&self));
    EXPECT_TRUE(copy.EqualRgn(&self));
    EXPECT_EQ(SIMPLEREGION, copy.OffsetRgn(CPoint(3, 4)));
    EXPECT_FALSE(copy.EqualRgn(&self));
    copy.GetRgnBox(&rcBox);
    // The offset is added to both corners: (0,0)-(15,10) moved by (3,4) becomes (3,4)-(18,14).
    EXPECT_EQ(CRect(3, 4, 18, 14), rcBox);
    copy.OffsetRgn(-3, -4);
    EXPECT_TRUE(copy.EqualRgn(&self));

    copy.SetRectRgn(CRect(100, 100, 110, 105));
    copy.GetRgnBox(&rcBox);
    EXPECT_EQ(CRect(100, 100, 110, 105), rcBox);
    // Right and bottom edges are exclusive. The first rectangle shares the last row, y = 104, from
    // x = 105 to 109; the second starts exactly at the excluded corner (110,105).
    CRect rcTouch(105, 104, 200, 200), rcMiss(110, 105, 120, 120);
    EXPECT_TRUE(copy.RectInRegion(&rcTouch));
    EXPECT_FALSE(copy.RectInRegion(&rcMiss));

    // Without a buffer the call returns the size needed. A size above that of the header means at
    // least one rectangle follows.
    int nSize = copy.GetRegionData(NULL, 0);
    ASSERT_GT(nSize, (int)sizeof(RGNDATAHEADER));
    std::vector<BYTE> data(nSize);
    EXPECT_EQ(nSize, copy.GetRegionData((LPRGNDATA)data.data(), nSize));
    CRgn fromData;
    // No transform is passed, so the region has to come back unchanged.
    ASSERT_TRUE(fromData.CreateFromData(NULL, nSize, (const RGNDATA*)data.data()));
    EXPECT_TRUE(fromData.EqualRgn(&copy));
}

TEST(GdiObjectTest, RegionsFillAndFrameThroughTheDc)
{
    CDibCanvas canvas(30, 30);
    CRgn rgn;
    rgn.CreateRectRgn(5, 5, 15, 15);
    CBrush red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
    EXPECT_TRUE(canvas.m_dc.FillRgn(&rgn, &red));
    EXPECT_EQ(100, canvas.CountColor(RGB(255, 0, 0)));
    EXPECT_TRUE(canvas.m_dc.FrameRgn(&rgn, &blue, 1, 1));
    // A frame one pixel wide around 10 by 10 covers 100 - 8 * 8 = 36 pixels, which leaves 64 red
    // ones.
    EXPECT_EQ(36, canvas.CountColor(RGB(0, 0, 255)));
    EXPECT_EQ(64, canvas.CountColor(RGB(255, 0, 0)));
    EXPECT_TRUE(canvas.m_dc.InvertRgn(&rgn));
    // Inverting red gives cyan, so the 64 inner pixels are counted again under the new colour.
    EXPECT_EQ(64, canvas.CountColor(RGB(0, 255, 255)));
}

TEST(GdiObjectTest, PaletteEntriesAndSelection)
{
    // LOGPALETTE already contains one entry, so room for three more makes four.
    std::vector<BYTE> buffer(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    LOGPALETTE* pLog = (LOGPALETTE*)buffer.data();
    pLog->palVersion = 0x300;
    pLog->palNumEntries = 4;
    PALETTEENTRY entries[4] = {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {10, 20, 30, 0}};
    memcpy(pLog->palPalEntry, entries, sizeof(entries));

    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(pLog));
    EXPECT_EQ(4, palette.GetEntryCount());
    PALETTEENTRY back[4];
    EXPECT_EQ(4u, palette.GetPaletteEntries(0, 4, back));
    EXPECT_EQ(0, memcmp(entries, back, sizeof(back)));
    EXPECT_EQ(2u, palette.GetNearestPaletteIndex(RGB(0, 0, 200)));
    // No entry matches exactly; (10,20,30) at index 3 is the closest to (12,18,33).
    EXPECT_EQ(3u, palette.GetNearestPaletteIndex(RGB(12, 18, 33)));

    PALETTEENTRY changed = {1, 2, 3, 0};
    // Replaces the second entry alone: the start index is 1 and the count is 1.
    EXPECT_EQ(1u, palette.SetPaletteEntries(1, 1, &changed));
    palette.GetPaletteEntries(1, 1, back);
    // The entry with palette index 1 lands in back[0], since the buffer is filled from its
    // beginning.
    EXPECT_EQ(1, back[0].peRed);
    EXPECT_EQ(3, back[0].peBlue);
    EXPECT_TRUE(palette.ResizePalette(6));
    EXPECT_EQ(6, palette.GetEntryCount());

    CDibCanvas canvas(4, 4);
    CPalette* pOld = canvas.m_dc.SelectPalette(&palette, FALSE);
    ASSERT_NE(nullptr, pOld);
    // A new DC has the stock palette selected, so that is what the first selection returns.
    EXPECT_EQ(::GetStockObject(DEFAULT_PALETTE), pOld->m_hObject);
    EXPECT_EQ(&palette, canvas.m_dc.GetCurrentPalette());
    canvas.m_dc.RealizePalette();
    EXPECT_EQ(&palette, canvas.m_dc.SelectPalette(pOld, FALSE));

    CPalette halftone;
    ASSERT_TRUE(halftone.CreateHalftonePalette(&canvas.m_dc));
    // The exact number of entries is left open; the test asks just for more than 16.
    EXPECT_GT(halftone.GetEntryCount(), 16);
    CGdiObject::DeleteTempMap();
}

TEST(GdiObjectTest, HandleMapsAreSharedAcrossThreadsTemporariesAreNot)
{
    CPen pen(PS_SOLID, 1, RGB(4, 5, 6));
    HBRUSH hBrush = ::CreateSolidBrush(RGB(7, 8, 9));
    CGdiObject* pMainTemp = CGdiObject::FromHandle(hBrush);
    // Carries the inputs to the thread and its two results back. It lives on this stack, so the
    // test must wait for the thread to end before it leaves or reads the results.
    struct Shared
    {
        CPen* pPen;
        HBRUSH hBrush;
        CGdiObject* pMainTemp;
        CGdiObject* pFoundPen = nullptr;
        CGdiObject* pThreadTemp = nullptr;
    } shared{&pen, hBrush, pMainTemp};
    HANDLE hThread = ::CreateThread(
        NULL, 0,
        [](LPVOID p) -> DWORD
        {
            Shared* s = (Shared*)p;
            // The owner was registered on the main thread; finding it here shows that owners are
            // visible to other threads.
            s->pFoundPen = CGdiObject::FromHandle(s->pPen->m_hObject);
            // Temporary wrappers belong to a thread, so this makes a second one for the same
            // brush.
            s->pThreadTemp = CGdiObject::FromHandle(s->hBrush);
            CGdiObject::DeleteTempMap();
            return 0;
        },
        &shared, 0, NULL);
    ASSERT_NE(nullptr, hThread);
    ::WaitForSingleObject(hThread, INFINITE);
    ::CloseHandle(hThread);
    EXPECT_EQ(&pen, shared.pFoundPen);
    // The thread has already deleted this wrapper, so the pointer may be compared but not
    // followed.
    EXPECT_NE(nullptr, shared.pThreadTemp);
    // The other thread's clean-up leaves this thread's temporary object alone.
    EXPECT_EQ(pMainTemp, CGdiObject::FromHandle(hBrush));
    // Reads through the old pointer, which is valid just because the other thread cleared its own
    // temporaries and not this one's.
    EXPECT_EQ(hBrush, pMainTemp->m_hObject);
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(hBrush));
    ::DeleteObject(hBrush);
}

// Threads that make temporary wrappers and end (with or without clearing
// them) must leave the heap intact, and leave this thread's temporaries alone
// even when one of them is stale (its handle was deleted meanwhile).
TEST(GdiObjectTest, ThreadsEndingWithTemporariesKeepTheHeapIntact)
{
    HBRUSH hGone = ::CreateSolidBrush(RGB(1, 1, 1));
    // This wrapper is left holding a handle that is deleted two lines below, which makes it the
    // stale one during the whole loop.
    CGdiObject* pStale = CGdiObject::FromHandle(hGone);
    ASSERT_NE(nullptr, pStale);
    ASSERT_TRUE(::DeleteObject(hGone));
    HBRUSH hBrush = ::CreateSolidBrush(RGB(2, 3, 4));
    CGdiObject* pMainTemp = CGdiObject::FromHandle(hBrush);
    for (int i = 0; i < 16; i++)
    {
        // Even rounds clear their temporaries before the thread ends, odd rounds leave them
        // behind, so both ways of ending alternate.
        struct Work
        {
            HBRUSH hBrush;
            bool bClear;
            CGdiObject* pTemp = nullptr;
        } work{hBrush, (i % 2) == 0};
        HANDLE hThread = ::CreateThread(
            NULL, 0,
            [](LPVOID p) -> DWORD
            {
                Work* w = (Work*)p;
                w->pTemp = CGdiObject::FromHandle(w->hBrush);
                HDC hDC = ::GetDC(NULL);
                // Called for its side effect: it gives the thread a temporary DC wrapper besides
                // the brush one.
                CDC::FromHandle(hDC);
                if (w->bClear)
                {
                    // GDI objects and DCs have separate temporary maps, so each is cleared by its
                    // own call.
                    CGdiObject::DeleteTempMap();
                    CDC::DeleteTempMap();
                }
                ::ReleaseDC(NULL, hDC);
                return 0;
            },
            &work, 0, NULL);
        ASSERT_NE(nullptr, hThread);
        ::WaitForSingleObject(hThread, INFINITE);
        ::CloseHandle(hThread);
        EXPECT_NE(nullptr, work.pTemp);
        // The main thread's wrapper was alive when the thread made its own, so two distinct
        // objects cannot share an address.
        EXPECT_NE(pMainTemp, work.pTemp);
        // Checked in every round, so the message names the first thread after which the heap is
        // damaged, and with it whether that thread had cleared its wrappers.
        ASSERT_TRUE(::HeapValidate(::GetProcessHeap(), 0, NULL)) << "after thread " << i;
    }
    EXPECT_EQ(pMainTemp, CGdiObject::FromHandle(hBrush));
    // This also removes the stale wrapper, whose handle is already gone; the heap is validated
    // once more afterwards.
    CGdiObject::DeleteTempMap();
    EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, NULL));
    EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(hBrush));
    ::DeleteObject(hBrush);
}

// A temporary wrapper that has let go of its handle is not handed out again;
// clearing the temporaries then deletes no handle and unregisters no owner.
TEST(GdiObjectTest, StaleTemporaryIsNotReusedNorDeletesTheNewOwner)
{
    CPen pen(PS_SOLID, 1, RGB(9, 9, 9));
    HGDIOBJ hPen = pen.m_hObject;
    CPen other(PS_SOLID, 1, RGB(8, 8, 8));
    // The pen stays alive without an owner, so the lookup below has to make a temporary wrapper
    // for it.
    HGDIOBJ hOther = other.Detach();
    CGdiObject* pWrong = CGdiObject::FromHandle(hOther);
    ASSERT_TRUE(pWrong->IsKindOf(RUNTIME_CLASS(CPen)));
    // The temporary wrapper lets go of the handle while it is itself still waiting to be cleared.
    pWrong->Detach();
    CGdiObject* pFresh = CGdiObject::FromHandle(hOther);
    // Handing out pWrong again would give the caller a wrapper with no handle, so a new one has to
    // be made.
    EXPECT_NE(pWrong, pFresh);
    EXPECT_EQ(hOther, pFresh->m_hObject);

    {
        CBrush brushOwner;
        ASSERT_TRUE(brushOwner.Attach(::GetStockObject(WHITE_BRUSH)));
        EXPECT_EQ(&brushOwner, CGdiObject::FromHandle(::GetStockObject(WHITE_BRUSH)));
        // Releases the handle before the block ends, so the destructor has nothing to delete or
        // unregister.
        brushOwner.Detach();
    }
    EXPECT_EQ(&pen, CGdiObject::FromHandle(hPen));
    CGdiObject::DeleteTempMap();
    // Repeats the lookup made before the clean-up: an owner's registration must outlast the
    // clearing of the temporaries.
    EXPECT_EQ(&pen, CGdiObject::FromHandle(hPen));
    EXPECT_EQ(hPen, pen.m_hObject);
    EXPECT_EQ(OBJ_PEN, ::GetObjectType(hPen));
    // Neither wrapper of this pen owned it, so it is still alive and the test has to delete it
    // itself.
    EXPECT_EQ(OBJ_PEN, ::GetObjectType(hOther));
    EXPECT_EQ(OBJ_BRUSH, ::GetObjectType(::GetStockObject(WHITE_BRUSH)));
    ::DeleteObject(hOther);
}

} // namespace
