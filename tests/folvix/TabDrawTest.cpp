// What the tab window draws, read back from a memory DC over a DIB section,
// and its geometry, derived from the metrics measured on this machine.
#include "Dc.h"
#include "FolvixTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Marks pixels that nothing has drawn on. It must differ from the colours below, or an untouched
// pixel would pass for a painted one.
const COLORREF SENTINEL = RGB(1, 2, 3);
const COLORREF TAB = RGB(0, 0, 128);
// Kept below 230 in each channel so that inactive text cannot pass the white test in
// FlatPaintColours. TEXT is also a function-like Windows macro, which stays unexpanded as long as
// no opening parenthesis follows the name.
const COLORREF TEXT = RGB(200, 200, 200);
const COLORREF ACTIVE_TEXT = RGB(255, 255, 255);
const COLORREF TRIGON = RGB(0, 160, 0);
const COLORREF ACTIVE_TRIGON = RGB(255, 0, 0);

// A 32-bit top-down DIB section filled with the sentinel colour.
class Canvas
{
public:
    Canvas(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = cx;
        // The negative height makes row 0 the top row, so a pixel is found at y * m_cx + x. With
        // 32 bits per pixel the rows need no padding.
        info.bmiHeader.biHeight = -cy;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_hDC = CreateCompatibleDC(nullptr);
        m_hBitmap = CreateDIBSection(m_hDC, &info, DIB_RGB_COLORS, (void**)&m_pBits, nullptr, 0);
        // The bitmap selected before is kept because the destructor has to put it back.
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        for (int i = 0; i < cx * cy; ++i)
            m_pBits[i] = Pack(SENTINEL);
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted properly while it is selected into a DC, so this order
        // matters. Deleting it also frees the memory m_pBits points to.
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
    HDC Dc() const { return m_hDC; }
    COLORREF At(int x, int y) const
    {
        // GDI may hold back drawing calls in a batch; without the flush the memory could still
        // show the state before the last ones.
        GdiFlush();
        DWORD v = m_pBits[y * m_cx + x];
        // The DIB stores red in the high byte of the three and blue in the low one, the reverse of
        // COLORREF. TAB is 0x00800000 as a COLORREF and 0x00000080 in the bitmap.
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The right and bottom edges are not counted. There is no clipping, so the rectangle must lie
    // inside the canvas.
    int Count(const CRect& r, COLORREF cr) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == cr ? 1 : 0;
        return n;
    }

private:
    static DWORD Pack(COLORREF cr) { return (GetRValue(cr) << 16) | (GetGValue(cr) << 8) | GetBValue(cr); }
    int m_cx, m_cy;
    HDC m_hDC;
    HBITMAP m_hBitmap;
    HGDIOBJ m_hOld;
    DWORD* m_pBits = nullptr;
};

class TabDrawTest : public ::testing::Test
{
protected:
    // Returns void because the fatal ASSERT_TRUE requires it. The colours are set before the tabs
    // are added, and the tabs share the test window as their page.
    void Make(CBCGFolvix::Style style, int cx, int cy, std::initializer_list<const char*> captions,
              CBCGFolvix::Location location = CBCGFolvix::TAB_BOTTOM)
    {
        m_cx = cx;
        m_cy = cy;
        ASSERT_TRUE(m_tabs.Create(style, CRect(0, 0, cx, cy), m_window.Wnd(), 7, location));
        m_tabs.SetTabColor(TAB);
        m_tabs.SetTabTextColor(TEXT);
        m_tabs.SetActiveTabTextColor(ACTIVE_TEXT);
        m_tabs.SetTabTrigonColor(TRIGON);
        m_tabs.SetActiveTrigonColor(ACTIVE_TRIGON);
        for (const char* psz : captions)
            m_tabs.AddTab(m_window.Wnd(), psz);
    }
    // Printing into the canvas's DC gives the same result whether or not the window is visible or
    // covered on the screen.
    void Paint(Canvas& canvas) { m_tabs.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.Dc(), PRF_CLIENT | PRF_ERASEBKGND); }
    // Bold by default because tab widths are measured with the bold font even for inactive tabs,
    // so activating a tab does not move its neighbours.
    int TextWidth(const char* psz, bool bBold = true)
    {
        CClientDC dc(&m_tabs);
        CFont font;
        font.CreateFontIndirect(bBold ? &m_tabs.GetLook()->m_lfBold : &m_tabs.GetLook()->m_lfNormal);
        CFont* pOld = dc.SelectObject(&font);
        int n = dc.GetTextExtent(psz, (int)strlen(psz)).cx;
        // The font is deselected before its destructor deletes it at the end of the function.
        dc.SelectObject(pOld);
        return n;
    }
    // Arrow states of the strip's scroll bar: left, right disabled.
    std::pair<bool, bool> ArrowsDisabled()
    {
        SCROLLBARINFO info = {sizeof(SCROLLBARINFO)};
        // OBJID_CLIENT is the right object because the handle is itself a scroll bar control. In
        // rgstate, index 1 is the left arrow and index 5 the right one.
        GetScrollBarInfo(m_tabs.GetTabScrollBar().GetSafeHwnd(), OBJID_CLIENT, &info);
        return {(info.rgstate[1] & STATE_SYSTEM_UNAVAILABLE) != 0, (info.rgstate[5] & STATE_SYSTEM_UNAVAILABLE) != 0};
    }

    // Declared before m_tabs and so destroyed after it: the parent window outlives the tab window.
    outsidetest::TestWindow m_window;
    CBCGFolvix m_tabs;
    int m_cx = 0, m_cy = 0;
};

TEST_F(TabDrawTest, FlatTabsFillTheBandWithMeasuredWidths)
{
    int h = GetSystemMetrics(SM_CYHSCROLL) + 2 + 6;
    Make(CBCGFolvix::TAB_STYLE_FLAT, 500, h, {"QUOTES", "上海期货", "WIDE TAB"});
    ASSERT_EQ(h, m_tabs.GetTabHeight());
    // The tabs start behind the two arrow buttons and one more pixel.
    int nLeft = 2 * GetSystemMetrics(SM_CXHSCROLL) + 1;
    EXPECT_EQ(CRect(nLeft, 1, 500, h + 1), m_tabs.GetTabBand());
    int x = nLeft;
    int nStrip = 0;
    for (int i = 0; i < 3; ++i)
    {
        CBCGTabInfo* pTab = m_tabs.GetTab(i);
        int c = TextWidth(pTab->m_strCaption);
        // Neighbouring tabs overlap. With h = 25 and a caption 50 wide, a tab is 50 + 9 + 12 = 71
        // wide, but the next one starts after 60, so they share 11 pixels. That is why h / 2 is
        // added once to the strip's width and not per tab.
        EXPECT_EQ(CRect(x, 1, x + c + 9 + h / 2, h - 1), pTab->m_rcTab) << i;
        x += c + 9 + 1;
        nStrip += c + 9 + 1;
    }
    EXPECT_EQ(nStrip + h / 2, m_tabs.GetStripWidth());
    EXPECT_EQ(nStrip + h / 2 + 2 * GetSystemMetrics(SM_CXHSCROLL), m_tabs.GetAllTabsWidth());
}

TEST_F(TabDrawTest, FlatPaintColours)
{
    int h = GetSystemMetrics(SM_CYHSCROLL) + 2 + 6;
    // Equal captions make the amounts of ink in the active and an inactive tab comparable.
    Make(CBCGFolvix::TAB_STYLE_FLAT, 500, h, {"WWWW", "WWWW", "WWWW"});
    m_tabs.SetActiveTab(1);
    Canvas canvas(500, h);
    Paint(canvas);
    CRect band = m_tabs.GetTabBand();
    // Nothing above the band; the outline row at its top outside the tabs.
    for (int x = 0; x < 500; ++x)
        ASSERT_EQ(SENTINEL, canvas.At(x, 0)) << x;
    EXPECT_EQ(m_tabs.GetOutlineColor(), canvas.At(band.left - 2, 1));
    EXPECT_EQ(m_tabs.GetOutlineColor(), canvas.At(498, 1));
    EXPECT_EQ(TAB, canvas.At(498, h / 2));
    EXPECT_EQ(TAB, canvas.At(band.left - 2, h / 2));

    CRect r0 = m_tabs.GetTab(0)->m_rcTab;
    CRect r1 = m_tabs.GetTab(1)->m_rcTab;
    EXPECT_EQ(TRIGON, canvas.At(r0.left + 1, r0.bottom - 2));
    EXPECT_EQ(ACTIVE_TRIGON, canvas.At(r1.left + 1, r1.bottom - 2));
    EXPECT_EQ(TAB, canvas.At(r1.left + (r1.Width() - h) / 2, r1.top + 1));

    // The active caption is bold in its own colour: more ink than the same
    // text inactive (text may be smoothed, so ink is anything but the face).
    auto ink = [&](const CRect& r, bool bWhite)
    {
        // Columns closer than h to either side are left out, so the triangles and slanted edges do
        // not count as text. White means red and blue above 230, which neither TEXT at 200 nor the
        // red triangle with blue 0 reaches.
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left + h; x < r.right - h; ++x)
            {
                COLORREF cr = canvas.At(x, y);
                if (bWhite ? (GetRValue(cr) > 230 && GetBValue(cr) > 230) : cr != TAB)
                    ++n;
            }
        return n;
    };
    int nActiveInk = ink(r1, false);
    int nInactiveInk = ink(r0, false);
    EXPECT_GT(nInactiveInk, 0);
    EXPECT_GT(nActiveInk, nInactiveInk);
    EXPECT_GT(ink(r1, true), 0);
    EXPECT_EQ(0, ink(r0, true));
}

TEST_F(TabDrawTest, LowWindowHasNoBandAndDrawsNoTab)
{
    // Two pixels lower than the window in ArrowsClampTheOffset, which does get a band.
    int h = GetSystemMetrics(SM_CYHSCROLL);
    Make(CBCGFolvix::TAB_STYLE_FLAT, 300, h, {"QUOTES"});
    EXPECT_EQ(0, m_tabs.GetTabBand().Width());
    Canvas canvas(300, h);
    Paint(canvas);
    EXPECT_EQ(0, canvas.Count(CRect(0, 0, 300, h), TEXT));
    EXPECT_EQ(0, canvas.Count(CRect(0, 0, 300, h), TRIGON));
}

TEST_F(TabDrawTest, EraseWithoutTabsFillsTheTabColour)
{
    Make(CBCGFolvix::TAB_STYLE_FLAT, 120, 30, {});
    Canvas canvas(120, 30);
    // With no tabs the erase fills the whole client area. Once a tab exists it must leave the DC
    // untouched, as the second canvas shows, and the background is left to painting.
    m_tabs.SendMessage(WM_ERASEBKGND, (WPARAM)canvas.Dc(), 0);
    EXPECT_EQ(120 * 30, canvas.Count(CRect(0, 0, 120, 30), TAB));
    m_tabs.AddTab(m_window.Wnd(), "A");
    Canvas untouched(120, 30);
    m_tabs.SendMessage(WM_ERASEBKGND, (WPARAM)untouched.Dc(), 0);
    EXPECT_EQ(120 * 30, untouched.Count(CRect(0, 0, 120, 30), SENTINEL));
}

TEST_F(TabDrawTest, ArrowsClampTheOffset)
{
    int h = GetSystemMetrics(SM_CYHSCROLL) + 2;
    Make(CBCGFolvix::TAB_STYLE_FLAT, 200, h, {"FIRST TAB", "SECOND TAB", "THIRD TAB", "FOURTH TAB"});
    int nMax = m_tabs.GetStripWidth() - m_tabs.GetTabBand().Width();
    // One step is 20 pixels, so with more than 40 to scroll the offset after a single step touches
    // neither end and both arrows are enabled.
    ASSERT_GT(nMax, 40);
    EXPECT_EQ(nMax, m_tabs.GetScrollXMax());
    EXPECT_EQ(0, m_tabs.GetScrollX());
    EXPECT_EQ(std::make_pair(true, false), ArrowsDisabled());
    HWND hBar = m_tabs.GetTabScrollBar().GetSafeHwnd();
    m_tabs.SendMessage(WM_HSCROLL, SB_LINELEFT, (LPARAM)hBar);
    EXPECT_EQ(0, m_tabs.GetScrollX());
    m_tabs.SendMessage(WM_HSCROLL, SB_LINERIGHT, (LPARAM)hBar);
    EXPECT_EQ(20, m_tabs.GetScrollX());
    EXPECT_EQ(std::make_pair(false, false), ArrowsDisabled());
    int x0 = m_tabs.GetTab(0)->m_rcTab.left;
    // m_rcTab already includes the scroll offset, so the rectangle can be compared with window
    // positions directly.
    EXPECT_EQ(m_tabs.GetTabBand().left - 20, x0);
    for (int i = 0; i < 50; ++i)
        m_tabs.SendMessage(WM_HSCROLL, SB_LINERIGHT, (LPARAM)hBar);
    EXPECT_EQ(nMax, m_tabs.GetScrollX());
    EXPECT_EQ(std::make_pair(false, true), ArrowsDisabled());
    m_tabs.SendMessage(WM_HSCROLL, SB_ENDSCROLL, (LPARAM)hBar);
    EXPECT_EQ(nMax, m_tabs.GetScrollX());
}

TEST_F(TabDrawTest, NarrowStripKeepsOffsetZeroAndBothArrowsDisabled)
{
    // One short tab fits into the band, so there is nothing to scroll and the message below must
    // have no effect.
    Make(CBCGFolvix::TAB_STYLE_FLAT, 500, 30, {"ONE"});
    EXPECT_EQ(0, m_tabs.GetScrollXMax());
    m_tabs.SendMessage(WM_HSCROLL, SB_LINERIGHT, (LPARAM)m_tabs.GetTabScrollBar().GetSafeHwnd());
    EXPECT_EQ(0, m_tabs.GetScrollX());
    EXPECT_EQ(std::make_pair(true, true), ArrowsDisabled());
}

TEST_F(TabDrawTest, EnsureVisibleScrollsJustEnough)
{
    int h = GetSystemMetrics(SM_CYHSCROLL) + 2;
    Make(CBCGFolvix::TAB_STYLE_FLAT, 220, h, {"FIRST TAB", "SECOND TAB", "THIRD TAB"});
    ASSERT_GT(m_tabs.GetScrollXMax(), 0);
    // Activating a tab scrolls it into view without a separate call. The last tab ends flush with
    // the right edge of the band, and going back to the first returns the offset to 0.
    m_tabs.SetActiveTab(2);
    EXPECT_GT(m_tabs.GetScrollX(), 0);
    EXPECT_EQ(m_tabs.GetTabBand().right, m_tabs.GetTab(2)->m_rcTab.right);
    m_tabs.SetActiveTab(0);
    EXPECT_EQ(0, m_tabs.GetScrollX());
    EXPECT_EQ(m_tabs.GetTabBand().left, m_tabs.GetTab(0)->m_rcTab.left);
}

TEST_F(TabDrawTest, ThreeDTabsShortenWithDotsAndATooltip)
{
    // In this style captions are shortened to fit the window. B is short enough to stay whole and
    // serves as the counterexample for the tooltip.
    Make(CBCGFolvix::TAB_STYLE_3D, 160, 40, {"A VERY LONG CAPTION INDEED", "B", "ANOTHER LONG CAPTION"});
    CBCGTabInfo* pLong = m_tabs.GetTab(0);
    ASSERT_GT(pLong->m_strShown.GetLength(), 3);
    EXPECT_STREQ("...", pLong->m_strShown.Right(3));
    EXPECT_STREQ("B", m_tabs.GetTab(1)->m_strShown);
    TOOLINFOA info = {};
    info.cbSize = sizeof(info);
    info.hwnd = m_tabs.GetSafeHwnd();
    // Tool ids are the tab index plus one. The shortened tab 0 has a tool over its whole
    // rectangle, while that of tab 1 is empty, so no tip can appear there.
    info.uId = 1;
    ASSERT_TRUE(SendMessageA(m_tabs.GetToolTips().GetSafeHwnd(), TTM_GETTOOLINFOA, 0, (LPARAM)&info));
    EXPECT_EQ(pLong->m_rcTab, CRect(info.rect));
    info.uId = 2;
    ASSERT_TRUE(SendMessageA(m_tabs.GetToolTips().GetSafeHwnd(), TTM_GETTOOLINFOA, 0, (LPARAM)&info));
    EXPECT_TRUE(CRect(info.rect).IsRectEmpty());
    Canvas canvas(160, 40);
    Paint(canvas);
    EXPECT_EQ(SENTINEL, canvas.At(80, 2));
}

TEST(TruncateText, WholeCharactersOnly)
{
    HDC hScreen = GetDC(nullptr);
    CDC dc;
    dc.Attach(hScreen);
    // One GBK character takes two bytes, hence the length 2. The cases take both characters of the
    // text to be equally wide.
    int w1 = dc.GetTextExtent("页", 2).cx;
    int nDots = dc.GetTextExtent("...", 3).cx;
    struct Case
    {
        const char* pszText;
        int nWidth;
        const char* pszExpected;
    };
    // With a character 16 wide and the dots 12, a width of 44 gives two characters and dots, 28
    // gives one and dots, 16 gives one without dots, and 15 gives nothing at all.
    const Case cases[] = {
        {"", 100, ""},
        {"页面页面", 1000, "页面页面"},
        {"页面页面", w1 - 1, ""},
        {"页面页面", w1 * 2 + nDots, "页面..."},
        {"页面页面", w1 + nDots, "页..."},
        {"页面页面", w1, "页"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nWidth);
        CString str = c.pszText;
        CBCGFolvix::TruncateText(&dc, str, c.nWidth);
        EXPECT_LE(dc.GetTextExtent(str).cx, c.nWidth < 0 ? 0 : c.nWidth);
        EXPECT_STREQ(c.pszExpected, str);
        // Never a lone lead byte.
        for (int i = 0; i < str.GetLength();)
        {
            int n = AfxGbkCharLength((LPCTSTR)str + i);
            // A step of one byte that lands on a lead byte would mean the text was cut in the
            // middle of a character.
            ASSERT_TRUE(n == 2 || !AfxIsGbkLeadByte((BYTE)str[i]));
            i += n;
        }
    }
    // The handle came from GetDC and must go back through ReleaseDC; still attached, it would be
    // deleted by the destructor of CDC.
    dc.Detach();
    ReleaseDC(nullptr, hScreen);
}
} // namespace

namespace
{
TEST_F(TabDrawTest, SharedScrollBarAndItsSplitter)
{
    int h = GetSystemMetrics(SM_CYHSCROLL) + 2;
    Make(CBCGFolvix::TAB_STYLE_FLAT_SHARED_SCROLL, 600, h, {"ONE", "TWO"});
    ASSERT_NE(nullptr, m_tabs.GetScrollBar());
    int nArrow = GetSystemMetrics(SM_CXHSCROLL);
    int w = 600 - 4 * GetSystemMetrics(SM_CXVSCROLL);
    // Half of the free width goes to the shared bar if that is more than two arrows, otherwise all
    // of it. With both metrics at 17, w is 532, the bar 266 wide, its right edge 583 and the
    // splitter runs from 312 to 317.
    int nShared = (w / 2 > 2 * nArrow) ? w / 2 : w;
    int nSharedRight = 600 - GetSystemMetrics(SM_CXVSCROLL);
    CRect splitter = m_tabs.GetSplitterRect();
    EXPECT_EQ(nSharedRight - nShared, splitter.right);
    EXPECT_EQ(5, splitter.Width());
    EXPECT_EQ(splitter.left, m_tabs.GetTabBand().right);
    CRect rcBar;
    m_tabs.GetScrollBar()->GetWindowRect(&rcBar);
    m_tabs.ScreenToClient(&rcBar);
    EXPECT_EQ(nShared, rcBar.Width());

    // Dragging the splitter right narrows the shared bar, never below two arrows.
    CPoint start = splitter.CenterPoint();
    m_tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
    m_tabs.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + 50, start.y));
    EXPECT_EQ(nSharedRight - (start.x + 50), m_tabs.m_nSharedBarWidth);
    // The pointer is beyond the bar's right edge, so the computed width would be negative; it is
    // held at two arrows.
    m_tabs.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(599, start.y));
    EXPECT_EQ(2 * nArrow, m_tabs.m_nSharedBarWidth);
    m_tabs.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(599, start.y));
    EXPECT_FALSE(m_tabs.m_bDragSplitter);
    // The release must also give up the mouse capture, or later clicks would still go to this
    // window.
    EXPECT_EQ(nullptr, CWnd::GetCapture());
}

WNDPROC s_pfnParentProc = nullptr;
std::vector<POINT> s_parentClicks;

// Notes left clicks and then passes the message on, so the parent behaves as before. The casts to
// short keep negative coordinates negative.
LRESULT CALLBACK ParentSpy(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_LBUTTONDOWN)
        s_parentClicks.push_back(POINT{(short)LOWORD(lParam), (short)HIWORD(lParam)});
    return CallWindowProcA(s_pfnParentProc, hWnd, nMessage, wParam, lParam);
}

TEST(TabWindowClicks, ClickBelowTheTabHeightAndOffTheTabsGoesToTheParent)
{
    outsidetest::TestWindow window;
    CBCGFolvix tabs;
    ASSERT_TRUE(tabs.Create(CBCGFolvix::TAB_STYLE_3D, CRect(10, 20, 310, 80), window.Wnd(), 7));
    tabs.AddTab(window.Wnd(), "ONE");
    // The list is static and outlives a single test run, so old clicks have to be cleared.
    s_parentClicks.clear();
    s_pfnParentProc = (WNDPROC)SetWindowLongPtrA(window.Handle(), GWLP_WNDPROC, (LONG_PTR)ParentSpy);
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 5));
    EXPECT_TRUE(s_parentClicks.empty());
    // One pixel past the tab height, yet still above the band, as the next check ensures: the
    // click hits no tab. The first click at y = 5 is also off the tabs but within the tab height,
    // and stays with the tab window.
    int y = tabs.GetTabHeight() + 1;
    ASSERT_LT(y, tabs.GetTabBand().top);
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, y));
    // Restored before the fatal check, which could leave the test early, and before the window is
    // destroyed.
    SetWindowLongPtrA(window.Handle(), GWLP_WNDPROC, (LONG_PTR)s_pfnParentProc);
    ASSERT_EQ(1u, s_parentClicks.size());
    // The click arrives in the parent's coordinates: the tab window is at (10, 20), so x = 150
    // becomes 160 and y grows by 20.
    EXPECT_EQ(160, s_parentClicks[0].x);
    EXPECT_EQ(20 + y, s_parentClicks[0].y);
    EXPECT_EQ(-1, tabs.GetActiveTab());
}
} // namespace
