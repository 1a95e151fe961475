// The drawing helpers, the flat edit and the owner-drawn buttons, checked by
// their pixels and their state.
#include "BufferDC.h"
#include "IconButton.h"
#include "Launcher.h"
#include "MyButton.h"
#include "PortvaleIds.h"
#include "TextProgressCtrl.h"
#include "WindowsTestSupport.h"
#include "XPEdit.h"

#include <gtest/gtest.h>

using namespace PortvaleWindows;

namespace
{
const COLORREF BACK = RGB(0, 0, 0);
// The fixture sets the background only; this is the colour the control gives its text unasked.
// Text pixels are found by an exact match with it.
const COLORREF TEXT = RGB(255, 255, 255);

// The bar's end as the control computes it.
int BarEnd(int nPos, int nUpper, int nWidth)
{
    // Divides in float before multiplying and then cuts off the fraction: position 1 of 4 on 255
    // pixels is 63.75, so 63. Integer division would give 0 for each position below the upper
    // limit.
    return (int)((float)nPos / (float)nUpper * (float)nWidth);
}

// The right edge of the last ramp band drawn for a bar end (the ramp stops at
// the first band that passes it).
int RampEdge(int nBarEnd, int nWidth)
{
    // At a width of 255 each band is one pixel wide. For a bar end of 63, band 64 is the first to
    // pass it, so the edge is 64, one more than the bar end. If no band passes it, the edge is the
    // full width.
    float w = (float)nWidth / 255.0f;
    for (int i = 0; i < 255; ++i)
        if ((int)((i + 1) * w) > nBarEnd)
            return (int)((i + 1) * w);
    return nWidth;
}

// The columns that hold label pixels.
int TextColumns(const Capture& capture)
{
    // Counts columns rather than pixels, which makes the result a measure of how wide the text is.
    int nColumns = 0;
    for (int x = 0; x < capture.Width(); ++x)
        if (capture.Count(TEXT, x, 0, x + 1, capture.Height()) > 0)
            ++nColumns;
    return nColumns;
}

// The parent is declared before the bar, so the bar is destroyed first, while its parent window
// still exists.
struct ProgressFixture
{
    ParentWindow parent{300, 40};
    CTextProgressCtrl bar;
    ProgressFixture()
    {
        bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 255, 30), CWnd::FromHandle(parent.Get()), 1);
        bar.SetBackColor(BACK);
    }
    // Invalidate alone would leave the painting to the message loop, which the test does not run;
    // UpdateWindow paints before the capture is taken.
    Capture Paint()
    {
        bar.Invalidate();
        bar.UpdateWindow();
        return Capture(bar.GetSafeHwnd(), true);
    }
};
} // namespace

TEST(TextProgressCtrl, QuarterRampWithPercentAndLabel)
{
    ProgressFixture f;
    f.bar.SetRange(0, 4);
    EXPECT_EQ(0, f.bar.m_nPos);
    f.bar.SetPos(1);
    Capture plain = f.Paint();
    // BarEnd gives 63 and RampEdge 64, so column 63 is the last coloured one and column 64 the
    // first of the background.
    int nEdge = RampEdge(BarEnd(1, 4, 255), 255);
    // Ramp from red toward blue up to the band edge, background after it (row 0 holds no text).
    COLORREF crStart = plain.At(1, 0);
    // The limits are loose because column 1 already lies a little way into the ramp and is not
    // pure red.
    EXPECT_GT(GetRValue(crStart), 240);
    EXPECT_LT(GetBValue(crStart), 15);
    COLORREF crLast = plain.At(nEdge - 1, 0);
    EXPECT_LT(GetRValue(crLast), GetRValue(crStart));
    EXPECT_GT(GetBValue(crLast), GetBValue(crStart));
    EXPECT_EQ(BACK, plain.At(nEdge, 0));
    EXPECT_EQ(BACK, plain.At(254, 0));
    int nPercentColumns = TextColumns(plain);
    EXPECT_GT(nPercentColumns, 0);

    f.bar.m_strText = "label";
    Capture labelled = f.Paint();
    // "label  25%" is wider than "25%".
    EXPECT_GT(TextColumns(labelled), nPercentColumns);

    f.bar.SetPos(4);
    Capture full = f.Paint();
    // At the upper limit the control draws neither ramp nor text, although the label is still set:
    // all 7650 pixels are background.
    EXPECT_EQ(255 * 30, full.Count(BACK, 0, 0, 255, 30));
}

TEST(TextProgressCtrl, EmptyRangesShowOnlyTheBackground)
{
    ProgressFixture f;
    struct Range
    {
        int m_nLower, m_nUpper, m_nPos;
    };
    // Three rows have an upper limit of 0, which the position would be divided by; in {3, 3, 3}
    // the position equals the upper limit, the same state as a finished bar.
    const Range ranges[] = {{0, 0, 0}, {0, 0, 1}, {3, 3, 3}, {5, 0, 2}};
    for (const Range& r : ranges)
    {
        f.bar.SetRange(r.m_nLower, r.m_nUpper);
        // Written straight to the field after SetRange, so that the painted state is exactly the
        // one in the table.
        f.bar.m_nPos = r.m_nPos;
        Capture c = f.Paint();
        EXPECT_EQ(255 * 30, c.Count(BACK, 0, 0, 255, 30)) << r.m_nLower << ".." << r.m_nUpper << " at " << r.m_nPos;
    }
}

TEST(TextProgressCtrl, SetTextInOtherCaseRepaintsNothingButResetsThePosition)
{
    ProgressFixture f;
    f.bar.SetRange(0, 10);
    f.bar.SetText("Loading");
    EXPECT_EQ(CString("Loading"), f.bar.m_strText);
    // Carries out any painting still due for the first label before the test lays its own colour
    // over the bar.
    f.bar.UpdateWindow();
    f.bar.SetPos(5);
    EXPECT_EQ(5, f.bar.m_nPos);
    // Paint over it, then the same label in other letter case.
    {
        CClientDC dc(&f.bar);
        // Green is neither the background nor the text colour, so a repaint by the control would
        // lower the count of green pixels below 7650.
        dc.FillSolidRect(0, 0, 255, 30, RGB(0, 200, 0));
    }
    f.bar.SetText("lOADING");
    // Labels are compared without regard to case, so the old spelling stays and nothing is drawn,
    // yet the position still goes from 5 back to 0.
    EXPECT_EQ(0, f.bar.m_nPos);
    EXPECT_EQ(CString("Loading"), f.bar.m_strText);
    Capture c(f.bar.GetSafeHwnd(), true);
    EXPECT_EQ(255 * 30, c.Count(RGB(0, 200, 0), 0, 0, 255, 30));
    // Another label is painted at once: background and text.
    f.bar.SetText("Other");
    // The test calls no UpdateWindow here, so the new pixels must have been painted inside SetText
    // itself.
    Capture after(f.bar.GetSafeHwnd(), true);
    EXPECT_GT(after.Count(BACK, 0, 0, 255, 30), 0);
    EXPECT_GT(after.Count(TEXT, 0, 0, 255, 30), 0);
    EXPECT_EQ(0, after.Count(RGB(0, 200, 0), 0, 0, 255, 30));
}

TEST(TextProgressCtrl, PositionMessageSetsThePosition)
{
    ProgressFixture f;
    // The position travels in lParam; the 99 in wParam must have no effect.
    f.bar.SendMessage(WM_TEXTPROGRESS_SETPOS, 99, 42);
    EXPECT_EQ(42, f.bar.m_nPos);
    // The standard message reads the common control's own position, which has to agree with
    // m_nPos.
    EXPECT_EQ(42, (int)f.bar.SendMessage(PBM_GETPOS));
}

TEST(BufferDC, CollectsOffScreenAndCopiesOnDestruction)
{
    DibCanvas canvas(50, 50, RGB(9, 9, 9));
    CDC target;
    // The CDC only borrows the canvas's handle. Without the Detach below, its destructor would
    // delete a device context that the canvas still uses.
    target.Attach(canvas.Get());
    {
        // The inner block sets the moment of the copy: the buffer's destructor transfers the
        // drawing, so the target is checked once before and once after the closing brace.
        CBufferDC buffer(&target);
        EXPECT_TRUE(buffer.m_bMemDC);
        buffer.FillSolidRect(10, 10, 5, 5, RGB(200, 0, 0));
        EXPECT_EQ(RGB(9, 9, 9), canvas.At(12, 12)); // nothing reaches the target yet
    }
    EXPECT_EQ(RGB(200, 0, 0), canvas.At(12, 12));
    // The fill covers 10 to 14 in both directions, so (14, 14) is its last pixel and shows that
    // the copy is not one short.
    EXPECT_EQ(RGB(200, 0, 0), canvas.At(14, 14));
    target.Detach();

    // A clip box that does not start at the origin: logical coordinates stay those of the target.
    DibCanvas clipped(50, 50, RGB(9, 9, 9));
    // SelectClipRgn works with a copy of the region, so the handle can be deleted before the
    // drawing starts.
    HRGN hRegion = ::CreateRectRgn(20, 20, 40, 40);
    ::SelectClipRgn(clipped.Get(), hRegion);
    ::DeleteObject(hRegion);
    target.Attach(clipped.Get());
    {
        CBufferDC buffer(&target);
        // The buffer covers just the clip box, so its bitmap starts at (20, 20). A drawing call at
        // (25, 25) must still land at (25, 25) of the target, without the caller subtracting the
        // offset.
        EXPECT_EQ(CRect(20, 20, 40, 40), buffer.m_rect);
        buffer.FillSolidRect(25, 25, 3, 3, RGB(0, 0, 210));
    }
    EXPECT_EQ(RGB(0, 0, 210), clipped.At(26, 26));
    EXPECT_EQ(RGB(9, 9, 9), clipped.At(10, 10));
    target.Detach();
}

TEST(BufferDC, DrawsStraightOntoAPrintingTarget)
{
    // A printing target: drawing goes to its own handles, which the buffer leaves alive.
    DibCanvas canvas(40, 40, RGB(9, 9, 9));
    CDC printer;
    printer.Attach(canvas.Get());
    // The flag alone turns buffering off, which lets a plain memory canvas stand for a printer
    // here.
    printer.m_bPrinting = TRUE;
    {
        CBufferDC buffer(&printer);
        EXPECT_FALSE(buffer.m_bMemDC);
        EXPECT_EQ(canvas.Get(), buffer.GetSafeHdc());
        buffer.FillSolidRect(5, 5, 10, 10, RGB(0, 180, 0));
        EXPECT_EQ(RGB(0, 180, 0), canvas.At(7, 7)) << "straight onto the target";
    }
    // Asked after the buffer is gone: GetObjectType returns 0 for a deleted handle, so this fails
    // if the buffer's destructor destroyed the borrowed context.
    EXPECT_EQ(OBJ_MEMDC, (int)::GetObjectType(canvas.Get()));
    printer.Detach();

    // A metafile: its records grow by the buffer's drawing, its handle stays usable.
    CMetaFileDC meta;
    ASSERT_TRUE(meta.CreateEnhanced(NULL, NULL, NULL, NULL));
    meta.m_bPrinting = TRUE;
    HDC hMeta = meta.GetSafeHdc();
    {
        CBufferDC buffer(&meta);
        EXPECT_EQ(hMeta, buffer.GetSafeHdc());
        buffer.FillSolidRect(5, 5, 10, 10, RGB(0, 180, 0));
    }
    // Drawing through the metafile after the buffer's end succeeds only if its handle is still
    // alive.
    EXPECT_TRUE(meta.Rectangle(0, 0, 3, 3));
    // Closing ends the recording and hands over the metafile handle, which the test must then
    // delete itself.
    HENHMETAFILE hEmf = meta.CloseEnhanced();
    ASSERT_NE((HENHMETAFILE)NULL, hEmf);
    ENHMETAHEADER header;
    ::GetEnhMetaFileHeader(hEmf, sizeof(header), &header);
    EXPECT_GE(header.nRecords, 4u); // header, the fill, the rectangle, end of file
    ::DeleteEnhMetaFile(hEmf);
}

namespace
{
struct EditFixture
{
    ParentWindow parent{300, 120};
    CXPEdit edit;
    explicit EditFixture(DWORD dwStyle)
    {
        // As a dialog makes a bordered edit: the border as a client edge.
        HWND hWnd = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | dwStyle, 20, 20, 200, 60,
                                      parent.Get(), (HMENU)5, ::GetModuleHandleW(NULL), NULL);
        // The window exists before the object takes it over, as with a control from a dialog
        // template, so the class sees no creation message and cannot rely on one for its set-up.
        edit.SubclassWindow(hWnd);
        edit.UpdateWindow();
    }
    // The outer and inner frame colours at the top edge, away from the corners.
    std::pair<COLORREF, COLORREF> Frame()
    {
        // Draws the border directly, so the result follows the edit's present state without
        // waiting for a paint message. Row 0 is then the outer frame and row 1 the inner one.
        edit.DrawBorder();
        Capture c(edit.GetSafeHwnd());
        return {c.At(30, 0), c.At(30, 1)};
    }
};
} // namespace

TEST(XPEdit, BorderFollowsFocusHoverAndState)
{
    {
        EditFixture f(0);
        auto frame = f.Frame();
        EXPECT_EQ(RGB(127, 157, 185), frame.first);
        EXPECT_EQ(RGB(255, 255, 255), frame.second);
        f.edit.SetFocus();
        EXPECT_TRUE(f.edit.m_bFocus);
        frame = f.Frame();
        // Focus changes only the outer frame, whose blue part goes from 185 to 255.
        EXPECT_EQ(RGB(127, 157, 255), frame.first);
        // The first move over it takes the capture and lights the inner frame.
        f.edit.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
        EXPECT_TRUE(f.edit.m_bHover);
        // Holding the capture is what lets the edit see moves outside its own area, and so notice
        // that the pointer has left.
        EXPECT_EQ(f.edit.GetSafeHwnd(), ::GetCapture());
        EXPECT_EQ(RGB(253, 216, 137), f.Frame().second);
        // Leaving the client area gives the capture back.
        f.edit.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 10));
        // x = 500 lies far beyond the 200-pixel edit. Hover and capture must end together: a
        // capture left behind would keep mouse input from other windows.
        EXPECT_FALSE(f.edit.m_bHover);
        EXPECT_NE(f.edit.GetSafeHwnd(), ::GetCapture());
        EXPECT_EQ(RGB(255, 255, 255), f.Frame().second);
    }
    {
        // Read-only: the inner frame keeps the edit's own background, focus never colours it.
        EditFixture f(ES_READONLY);
        f.edit.SetFocus();
        auto frame = f.Frame();
        // The same outer colour as an edit without focus, although this one has just been given
        // it.
        EXPECT_EQ(RGB(127, 157, 185), frame.first);
        EXPECT_NE(RGB(255, 255, 255), frame.second);
        EXPECT_NE(RGB(253, 216, 137), frame.second);
    }
    {
        // Scroll bars: the inner frame's right and bottom lines in the button face colour.
        EditFixture f(ES_MULTILINE | WS_VSCROLL | WS_HSCROLL);
        f.edit.DrawBorder();
        Capture c(f.edit.GetSafeHwnd());
        EXPECT_EQ(RGB(255, 255, 255), c.At(30, 1));
        EXPECT_EQ(RGB(255, 255, 255), c.At(1, 30));
        // Width - 1 would be the outer frame, so Width - 2 is the right line of the inner one; the
        // same holds for Height - 2 below.
        EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), c.At(c.Width() - 2, 30));
        EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), c.At(30, c.Height() - 2));
    }
}

TEST(MyButton, ResultCodesAndStateColours)
{
    // No window is made in this test, so the settings must be checked and kept without a window
    // handle.
    CMyButton button;
    EXPECT_TRUE(button.IsKindOf(RUNTIME_CLASS(CMyButton)));
    // Creation by run-time class needs a default constructor and the class's dynamic-creation
    // macros. The caller owns the new object, hence the delete.
    CObject* pMade = RUNTIME_CLASS(CMyButton)->CreateObject();
    ASSERT_NE(nullptr, pMade);
    EXPECT_TRUE(pMade->IsKindOf(RUNTIME_CLASS(CMyButton)));
    delete pMade;

    COLORREF cr = 0;
    struct Case
    {
        const char* m_pszName;
        int m_nResult;
        int m_nExpected;
    };
    // The calls run while the table is built, from top to bottom, so the checks after the loop see
    // their combined effect. Place 3 is refused and place 2 then accepted, which is why
    // m_nImagePlace ends as 2. Reordering rows can change that final state.
    const Case cases[] = {
        {"icon that cannot be loaded", button.UseIcons(59999, 0), MYBUTTON_LOAD_FAILED},
        {"bitmap that cannot be loaded", button.UseBitmaps(59999, 0, 0, 0), MYBUTTON_LOAD_FAILED},
        {"strip bitmap", button.UseBitmaps(IDB_CHECK_STRIP, RGB(255, 255, 255), 0, 0), MYBUTTON_OK},
        {"colour index 6", button.SetStateColor(6, 0, FALSE), MYBUTTON_BAD_INDEX},
        {"colour index 5", button.SetStateColor(5, RGB(1, 2, 3), FALSE), MYBUTTON_OK},
        {"get index 6", button.GetStateColor(6, &cr), MYBUTTON_BAD_INDEX},
        {"image place 3", button.SetImagePlace(3, FALSE), MYBUTTON_BAD_PLACE},
        {"image place 2", button.SetImagePlace(2, FALSE), MYBUTTON_OK},
        {"offset 256", button.ShiftStateColor(0, 256, FALSE), MYBUTTON_BAD_OFFSET},
        {"offset -256", button.ShiftStateColor(0, -256, FALSE), MYBUTTON_BAD_OFFSET},
        {"shift index 7", button.ShiftStateColor(7, 10, FALSE), MYBUTTON_BAD_INDEX},
        {"pointer that cannot be loaded", button.SetPointerShape(59999, FALSE), MYBUTTON_LOAD_FAILED},
        {"no pointer", button.SetPointerShape(0, FALSE), MYBUTTON_OK},
        {"menu that cannot be loaded", button.AttachMenu(59999, NULL, FALSE), MYBUTTON_LOAD_FAILED},
        {"link", button.SetLink("http://127.0.0.1/x"), MYBUTTON_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_nExpected, c.m_nResult) << c.m_pszName;
    EXPECT_EQ(2, button.m_nImagePlace);
    EXPECT_EQ(0, button.GetStateColor(5, &cr));
    EXPECT_EQ(RGB(1, 2, 3), cr);
    // The strip holds eight images of 13 pixels, 104 in all. A mask exists because a transparent
    // colour, white, was passed with the bitmap.
    EXPECT_EQ(13u * 8, button.m_bitmapPair[0].m_dwWidth);
    EXPECT_NE((HBITMAP)NULL, button.m_bitmapPair[0].m_hMask);

    struct Shift
    {
        COLORREF m_crFrom;
        short m_nOffset;
        COLORREF m_crTo;
    };
    // One step is applied to all three channels, cut down so that none leaves 0 to 255. For (230,
    // 10, 10) and 40 the red has room for 25, so each channel rises by 25; for (100, 50, 20) and
    // -30 the blue can drop by 20, so each falls by 20. Limiting each channel alone would change
    // the tint.
    const Shift shifts[] = {{RGB(230, 10, 10), 40, RGB(255, 35, 35)},
                            {RGB(100, 50, 20), -30, RGB(80, 30, 0)},
                            {RGB(100, 100, 100), 255, RGB(255, 255, 255)},
                            {RGB(10, 20, 30), 0, RGB(10, 20, 30)}};
    for (const Shift& s : shifts)
    {
        // Sets the start colour afresh, because a shift changes the stored colour and would carry
        // over into the next row.
        button.SetStateColor(1, s.m_crFrom, FALSE);
        EXPECT_EQ(0, button.ShiftStateColor(1, s.m_nOffset, FALSE));
        button.GetStateColor(1, &cr);
        EXPECT_EQ(s.m_crTo, cr) << s.m_nOffset;
    }
    // A long link is cut to 259 bytes.
    std::string strLong(400, 'a');
    button.SetLink(strLong.c_str());
    // 259 characters and the terminator take 260 bytes.
    EXPECT_EQ(259u, strlen(button.m_szLink));
}

namespace
{
// Tests declare this fixture before their button, so the button object goes first and the parent
// window outlives it.
struct ButtonFixture
{
    ParentWindow parent{300, 100};
    Capture Shot(CWnd& wnd)
    {
        wnd.Invalidate();
        wnd.UpdateWindow();
        return Capture(wnd.GetSafeHwnd());
    }
    // Makes a plain system button with the wanted style and then subclasses it. The style must be
    // right at creation, since the button class reads it on taking over and then replaces the type
    // bits with BS_OWNERDRAW.
    void Make(CButton& button, LPCTSTR lpszText, DWORD dwStyle, int nId = 100)
    {
        HWND hWnd = ::CreateWindowExA(0, "BUTTON", lpszText, WS_CHILD | WS_VISIBLE | dwStyle, 10, 10, 120, 30,
                                      parent.Get(), (HMENU)(INT_PTR)nId, ::GetModuleHandleW(NULL), NULL);
        button.SubclassWindow(hWnd);
    }
};
} // namespace

TEST(MyButton, DefaultFrameOnlyInTheStandardLook)
{
    ButtonFixture f;
    CMyButton button;
    f.Make(button, "", BS_DEFPUSHBUTTON);
    // The button type now reads BS_OWNERDRAW, so this member is where the default state survives.
    EXPECT_TRUE(button.m_bDefaultBtn);
    EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & 0x1F);
    Capture flat = f.Shot(button);
    EXPECT_NE(RGB(0, 0, 0), flat.At(50, 0));
    button.SetFlatLook(FALSE);
    Capture standard = f.Shot(button);
    EXPECT_EQ(RGB(0, 0, 0), standard.At(50, 0));
    // One point on the top row and one on the left column show that the black line is a frame and
    // not a single edge.
    EXPECT_EQ(RGB(0, 0, 0), standard.At(0, 15));
    // With the default style bits gone, the button has to tell the dialog itself that it is a
    // default push button.
    EXPECT_EQ(DLGC_DEFPUSHBUTTON, (int)button.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON);
}

TEST(MyButton, CheckBoxFlipsChecksAndCountsADoubleClickTwice)
{
    ButtonFixture f;
    CMyCheckButton check;
    f.Make(check, "", BS_AUTOCHECKBOX);
    EXPECT_TRUE(check.m_bCheckMode);
    EXPECT_TRUE(check.m_bNoDefaultFrame);
    EXPECT_EQ(0, check.GetCheck());
    // BM_CLICK stands for a press and a release, and the flip comes with the completed click.
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(1, check.GetCheck());
    check.SendMessage(BM_CLICK);
    EXPECT_EQ(0, check.GetCheck());
    // There are two states only, so the value 2, which a three-state box would keep, is stored as
    // 1.
    check.SendMessage(BM_SETCHECK, 2);
    EXPECT_EQ(1, (int)check.SendMessage(BM_GETCHECK));
    check.SendMessage(BM_SETCHECK, 0);
    EXPECT_EQ(0, check.GetCheck());
    // A double-click: down, up, double-click, up is two clicks.
    check.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    check.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    check.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    check.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // The check starts at 0 and two flips bring it back. If the double-click message did not count
    // as a second press, the result would be 1.
    EXPECT_EQ(0, check.GetCheck());
}

TEST(MyButton, CheckBoxShowsTheParentsBackgroundAroundItsBox)
{
    ButtonFixture f;
    const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
    CMyCheckButton check;
    f.Make(check, "", BS_AUTOCHECKBOX);
    // The second pass runs after the background copy has been dropped, so it also checks that the
    // copy is made again.
    for (int nChecked : {0, 1})
    {
        check.SetCheckState(nChecked, FALSE);
        Capture shot = f.Shot(check);
        // Right of the 13-pixel box, above and below it: the parent's face colour.
        EXPECT_EQ(0, shot.Count(RGB(0, 0, 0), 20, 0, 120, 30)) << nChecked;
        // The box covers rows 9 to 21 on the left side, so (60, 15) lies to its right and (5, 1)
        // above it.
        EXPECT_EQ(crFace, shot.At(60, 15)) << nChecked;
        EXPECT_EQ(crFace, shot.At(5, 1)) << nChecked;
        // The idle clean-up of the temporary wrappers, then a colour change that drops the
        // background copy: the copy's context gets its first bitmap back by handle.
        AfxDeleteTempMaps();
        check.SendMessage(WM_SYSCOLORCHANGE);
    }
}

TEST(MyButton, StripImagesAgainstTheBitmap)
{
    ButtonFixture f;
    HINSTANCE hLibrary = ::GetModuleHandleW(L"Portvale.dll");
    // Loads the strip straight from the library, as a reference that does not pass through the
    // button's own loading and masking.
    HBITMAP hStrip = ::LoadBitmapW(hLibrary, MAKEINTRESOURCEW(IDB_CHECK_STRIP));
    ASSERT_NE((HBITMAP)NULL, hStrip);
    DibCanvas strip(104, 13);
    HDC hMem = ::CreateCompatibleDC(NULL);
    // The old bitmap is kept to be selected back, because a bitmap cannot be deleted while it is
    // selected into a context.
    HGDIOBJ hOld = ::SelectObject(hMem, hStrip);
    ::BitBlt(strip.Get(), 0, 0, 104, 13, hMem, 0, 0, SRCCOPY);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::DeleteObject(hStrip);

    CMyCheckButton check;
    f.Make(check, "x", BS_AUTOCHECKBOX);
    // The box's top-left corner in the button: x 0, y middle - 6.
    int nTop = 30 / 2 - 6;
    auto Matches = [&](const Capture& c, int k)
    {
        // Images count from 1, so image k starts at strip column (k - 1) * 13: image 6 begins at
        // 65. The box's top is 15 - 6 = 9, and a single differing pixel is enough to fail.
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                if (c.At(x, nTop + y) != strip.At((k - 1) * 13 + x, y))
                    return false;
        return true;
    };
    // Checked and hot: image 6.
    check.SetCheckState(1, FALSE);
    // Sets the hover by hand and so does without a mouse message; the flat look goes with it,
    // since the standard look has no hover.
    check.m_bHot = TRUE;
    check.m_bFlatMode = TRUE;
    EXPECT_TRUE(Matches(f.Shot(check), 6));
    // Unchecked and disabled: image 4 (and the hover ended).
    check.SetCheckState(0, FALSE);
    check.EnableWindow(FALSE);
    // Disabling must clear the hover set above, or the box would come back hot when it is enabled
    // again.
    EXPECT_FALSE(check.m_bHot);
    EXPECT_TRUE(Matches(f.Shot(check), 4));
    // Unchecked at rest: image 1.
    check.EnableWindow(TRUE);
    EXPECT_TRUE(Matches(f.Shot(check), 1));
}

TEST(MyButton, DisabledCaptionIsEmbossed)
{
    ButtonFixture f;
    CMyButton button;
    f.Make(button, "MMMM", BS_PUSHBUTTON);
    // Colour 2 is the face at rest and colour 3 the caption at rest. The caption gets a colour
    // that no other part uses, so finding it means that normal text was drawn.
    button.SetStateColor(2, RGB(0, 128, 0), FALSE);
    button.SetStateColor(3, RGB(200, 0, 200), FALSE);
    Capture enabled = f.Shot(button);
    EXPECT_GT(enabled.Count(RGB(200, 0, 200), 0, 0, 120, 30), 0);
    button.EnableWindow(FALSE);
    Capture disabled = f.Shot(button);
    EXPECT_EQ(0, disabled.Count(RGB(200, 0, 200), 0, 0, 120, 30));
    COLORREF crShadow = ::GetSysColor(COLOR_BTNSHADOW), crHighlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // The highlight copy lies one pixel right and down of the shadow copy: the
    // visible highlight pixels sit to the right of and below the shadow pixels.
    double dShadowX = 0, dShadowY = 0, dHighlightX = 0, dHighlightY = 0;
    int nShadow = 0, nHighlight = 0;
    // Leaves out a margin of three pixels, so that edge lines in the same system colours do not
    // count as caption.
    for (int y = 3; y < 27; ++y)
        for (int x = 3; x < 117; ++x)
        {
            if (disabled.At(x, y) == crShadow)
            {
                dShadowX += x;
                dShadowY += y;
                ++nShadow;
            }
            else if (disabled.At(x, y) == crHighlight)
            {
                dHighlightX += x;
                dHighlightY += y;
                ++nHighlight;
            }
        }
    ASSERT_GT(nShadow, 0);
    ASSERT_GT(nHighlight, 0);
    // Compares the average positions of the two colours, since one copy partly hides the other and
    // single pixels cannot be paired.
    EXPECT_GT(dHighlightX / nHighlight, dShadowX / nShadow);
    EXPECT_GT(dHighlightY / nHighlight, dShadowY / nShadow);
    EXPECT_GT(disabled.Count(crHighlight, 3, 3, 117, 27), 0);
}

TEST(MyButton, LinkClickGoesToTheLauncher)
{
    ButtonFixture f;
    CLaunchRecorder launcher;
    // Declared after the recorder, so the scope ends first and the recorder is still there when it
    // does.
    CLauncherScope scope(&launcher);
    CMyButton button;
    f.Make(button, "link", BS_PUSHBUTTON);
    button.SetLink("http://127.0.0.1/help.html");
    button.SendMessage(BM_CLICK);
    ASSERT_EQ(1u, launcher.m_calls.size());
    EXPECT_EQ(CString("open"), launcher.m_calls[0].m_strOperation);
    EXPECT_EQ(CString("http://127.0.0.1/help.html"), launcher.m_calls[0].m_strFile);
    EXPECT_EQ(SW_SHOWMAXIMIZED, launcher.m_calls[0].m_nShowCmd);
    button.SetLink(NULL);
    button.SendMessage(BM_CLICK);
    // With the link cleared, a click must add no call, so the count stays at the 1 from before.
    EXPECT_EQ(1u, launcher.m_calls.size());
}

TEST(IconButton, FaceCaptionCaptureAndSettings)
{
    ButtonFixture f;
    CIconButton button;
    EXPECT_EQ(23, CIconButton::VersionNumber());
    EXPECT_STREQ("2.3", CIconButton::VersionText());
    f.Make(button, "&Go", BS_PUSHBUTTON);
    EXPECT_EQ((DWORD)BS_OWNERDRAW, button.GetStyle() & 0x0F);
    const COLORREF FACE = RGB(127, 157, 255);
    Capture rest = f.Shot(button);
    EXPECT_EQ(FACE, rest.At(60, 3));
    // White belongs to the caption under the pointer, so a button at rest must show none. The
    // checks below use this as their sign of hover.
    EXPECT_EQ(0, rest.Count(RGB(255, 255, 255), 0, 0, 120, 30));

    // Entering: hot, capture taken, white caption, same face.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(20, 10));
    EXPECT_TRUE(button.m_bUnderPointer);
    EXPECT_EQ(button.GetSafeHwnd(), ::GetCapture());
    Capture hot = f.Shot(button);
    EXPECT_EQ(FACE, hot.At(60, 3));
    // Skips two pixels on each side, so that only the caption and not the edge is counted.
    int nWhite = hot.Count(RGB(255, 255, 255), 2, 2, 118, 28);
    EXPECT_GT(nWhite, 0);
    // The ampersand underlines the "G": against the plain caption, its lowest
    // row of caption pixels lies lower or is wider.
    auto LowestRow = [](const Capture& c)
    {
        // Holds the lowest row with white pixels and their number. Later rows overwrite earlier
        // ones, and (0, 0) means that no white was found.
        std::pair<int, int> row(0, 0);
        for (int y = 2; y < 28; ++y)
        {
            int n = c.Count(RGB(255, 255, 255), 2, y, 118, y + 1);
            if (n > 0)
                row = {y, n};
        }
        return row;
    };
    std::pair<int, int> underlined = LowestRow(hot);
    // The button is still hot, so the new caption is white as well and the two pictures can be
    // compared.
    button.SetWindowText("Go");
    std::pair<int, int> plain = LowestRow(f.Shot(button));
    EXPECT_TRUE(underlined.first > plain.first || (underlined.first == plain.first && underlined.second > plain.second))
        << underlined.first << "/" << underlined.second << " against " << plain.first << "/" << plain.second;
    button.SetWindowText("&Go");

    // Dragging out with the button held keeps the capture; releasing it outside gives it back.
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 10));
    // A held mouse button needs the capture until its release; giving it up here would lose a
    // release outside the window.
    EXPECT_EQ(button.GetSafeHwnd(), ::GetCapture());
    EXPECT_FALSE(button.m_bUnderPointer);
    // The drag has already cleared the flag, so it is set again by hand to send the next move, now
    // without MK_LBUTTON, down the leaving path.
    button.m_bUnderPointer = TRUE;
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(500, 10));
    EXPECT_NE(button.GetSafeHwnd(), ::GetCapture());
    Capture after = f.Shot(button);
    EXPECT_EQ(0, after.Count(RGB(255, 255, 255), 2, 2, 118, 28));

    button.SetIconPlace(1);
    EXPECT_EQ(1, button.GetIconPlace());
    // Empties the update region, so that what GetUpdateRect reports below was caused by
    // SetIconPlace(2) alone.
    button.ValidateRect(NULL);
    button.SetIconPlace(2);
    // Place 2 is refused without an error, and the last accepted place stays in force.
    EXPECT_EQ(1, button.GetIconPlace());
    EXPECT_TRUE(::GetUpdateRect(button.GetSafeHwnd(), NULL, FALSE)) << "still repaints";
    EXPECT_TRUE(button.SetPointerShape(-1));
    // -1 asks for no special pointer and counts as success, unlike the resource below that cannot
    // be loaded.
    EXPECT_EQ((HCURSOR)NULL, button.m_hPointer);
    EXPECT_FALSE(button.SetPointerShape(59999));
}

TEST(MyButton, FlatButtonLightsUpAndDims)
{
    ButtonFixture f;
    CMyButton button;
    f.Make(button, "hover", BS_PUSHBUTTON);
    // Colour 0 is the face while hot and colour 2 the face at rest, so one pixel at (3, 3), clear
    // of the caption, tells the two states apart.
    button.SetStateColor(0, RGB(0, 0, 200), FALSE);
    button.SetStateColor(2, RGB(0, 200, 0), FALSE);
    EXPECT_EQ(RGB(0, 200, 0), f.Shot(button).At(3, 3));
    struct Ending
    {
        const char* m_pszName;
        UINT m_nMessage;
        WPARAM m_wParam;
    };
    // Four separate ways for a hover to end. Each needs its own handling, because a button that
    // misses one would stay lit.
    const Ending endings[] = {{"leave", WM_MOUSELEAVE, 0},
                              {"kill focus", WM_KILLFOCUS, 0},
                              {"deactivation", WM_ACTIVATE, WA_INACTIVE},
                              {"cancel mode", WM_CANCELMODE, 0}};
    for (const Ending& e : endings)
    {
        // Makes the button hot again in each round, since the ending before it has cleared the
        // state.
        button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        EXPECT_TRUE(button.m_bHot) << e.m_pszName;
        EXPECT_EQ(RGB(0, 0, 200), f.Shot(button).At(3, 3)) << e.m_pszName;
        button.SendMessage(e.m_nMessage, e.m_wParam, 0);
        EXPECT_FALSE(button.m_bHot) << e.m_pszName;
        EXPECT_EQ(RGB(0, 200, 0), f.Shot(button).At(3, 3)) << e.m_pszName;
    }
    // The standard look has no hover.
    button.SetFlatLook(FALSE);
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(button.m_bHot);
}

namespace
{
// A 16 x 16 colour bitmap: left half cr1, right half cr2.
HBITMAP TwoColourBitmap(COLORREF cr1, COLORREF cr2)
{
    HDC hScreen = ::GetDC(NULL);
    // Made to match the screen and not the memory context: a new memory context holds a monochrome
    // bitmap, and a bitmap made to match it would have no colours.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 16, 16);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    // Selected back before the return, because a bitmap can be in one device context at a time and
    // the caller's code must be able to select it.
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    // Right and bottom edges are not filled, so the halves are columns 0 to 7 and 8 to 15 with no
    // overlap.
    RECT rcLeft = {0, 0, 8, 16}, rcRight = {8, 0, 16, 16};
    HBRUSH h1 = ::CreateSolidBrush(cr1), h2 = ::CreateSolidBrush(cr2);
    ::FillRect(hMem, &rcLeft, h1);
    ::FillRect(hMem, &rcRight, h2);
    ::DeleteObject(h1);
    ::DeleteObject(h2);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ::ReleaseDC(NULL, hScreen);
    // The handle passes to the caller; nothing here deletes it.
    return hBitmap;
}
} // namespace

TEST(MyButton, TransparentBitmapGreyIconAndTooltip)
{
    ButtonFixture f;
    CMyButton button;
    f.Make(button, "", BS_PUSHBUTTON);
    button.SetStateColor(2, RGB(0, 200, 0), FALSE);
    // The bitmap's magenta half is transparent: the face shows through.
    ASSERT_EQ(0, button.UseBitmaps(TwoColourBitmap(RGB(255, 0, 255), RGB(0, 0, 150)), RGB(255, 0, 255), NULL, 0));
    Capture shot = f.Shot(button);
    // Without a caption the image is centred: 120 x 30 gives (52, 7).
    EXPECT_EQ(RGB(0, 200, 0), shot.At(52 + 3, 7 + 8));
    // 52 is (120 - 16) / 2 and 7 is (30 - 16) / 2. Adding 3 lands in the left half of the bitmap,
    // adding 12 in the right half.
    EXPECT_EQ(RGB(0, 0, 150), shot.At(52 + 12, 7 + 8));

    // A grey copy of an icon for the rest state: every non-black pixel grey.
    HBITMAP hColor = TwoColourBitmap(RGB(200, 0, 0), RGB(0, 0, 0));
    // Created without initial bits, so its content is undefined until it is filled. All zeros then
    // make each pixel of the icon opaque.
    HBITMAP hMask = ::CreateBitmap(16, 16, 1, 1, NULL);
    HDC hMem = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hMem, hMask);
    ::PatBlt(hMem, 0, 0, 16, 16, BLACKNESS);
    ::SelectObject(hMem, hOld);
    ::DeleteDC(hMem);
    ICONINFO info = {TRUE, 8, 8, hMask, hColor};
    // The icon gets its own copies of both bitmaps, so the test deletes its two afterwards.
    HICON hIcon = ::CreateIconIndirect(&info);
    ::DeleteObject(hColor);
    ::DeleteObject(hMask);
    ASSERT_EQ(0, button.UseIcons(hIcon, MYBUTTON_GREY_ICON));
    // One icon was passed, yet the second place is filled: it holds the grey copy shown at rest,
    // while the first keeps the coloured one for hover.
    ASSERT_NE((HICON)NULL, button.m_iconPair[1].m_hIcon);
    EXPECT_EQ(16u, button.m_iconPair[0].m_dwWidth);
    Capture rest = f.Shot(button);
    // Red weighs 0.299 and the other channels are 0, so the grey is 59.8, cut to 59. Rounding to
    // 60 would fail the exact comparison.
    BYTE grey = (BYTE)(0.299 * 200);
    EXPECT_EQ(RGB(grey, grey, grey), rest.At(52 + 3, 7 + 8));
    EXPECT_EQ(RGB(0, 0, 0), rest.At(52 + 12, 7 + 8));
    // Hot: the coloured icon.
    button.m_bHot = TRUE;
    EXPECT_EQ(RGB(200, 0, 0), f.Shot(button).At(52 + 3, 7 + 8));

    // The tooltip is made on first need with one tool.
    EXPECT_EQ(0, button.SetTipText(""));
    // An empty text gives no reason to make the tooltip window, and the call still succeeds.
    EXPECT_EQ((HWND)NULL, button.m_tip.GetSafeHwnd());
    EXPECT_EQ(0, button.SetTipText("tip text"));
    ASSERT_NE((HWND)NULL, button.m_tip.GetSafeHwnd());
    EXPECT_EQ(1, button.m_tip.GetToolCount());
    button.SetTipText("other text");
    // A second text replaces the first on the same tool; adding a tool for each call would give 2
    // here.
    EXPECT_EQ(1, button.m_tip.GetToolCount());
    CString strTip;
    button.m_tip.GetText(strTip, &button, 1);
    EXPECT_EQ(CString("other text"), strTip);
}
