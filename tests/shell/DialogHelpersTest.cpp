// The placing of tool windows by their owners within the work area, and
// buttons widened to their texts.
#include "DialogHelpers.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
RECT WorkArea()
{
    RECT rc;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}

bool Inside(const RECT& rcInner, const RECT& rcOuter)
{
    return rcInner.left >= rcOuter.left && rcInner.top >= rcOuter.top && rcInner.right <= rcOuter.right &&
           rcInner.bottom <= rcOuter.bottom;
}
} // namespace

// A window opens at its place on its owner at its full size, moved only as
// far as it takes to lie wholly in the work area; one larger than the area
// takes the area.
TEST(ToolWindowPlace, OpensByItsOwnerWhollyInTheWorkArea)
{
    const RECT rcWork = WorkArea();
    const LONG cxWork = rcWork.right - rcWork.left, cyWork = rcWork.bottom - rcWork.top;
    struct Case
    {
        const char* pszName;
        RECT rcOwner;
        int cx, cy, nPlace, cxMargin;
        POINT ptExpected; // the top-left corner
        SIZE sizeExpected;
    } cases[] = {
        {"centred over an owner inside", {100, 100, 700, 500}, 200, 100, TOOL_WINDOW_CENTRE, 0, {300, 250}, {200, 100}},
        {"in the owner's corner", {100, 100, 700, 500}, 200, 100, TOOL_WINDOW_BOTTOM_RIGHT, 10, {490, 400}, {200, 100}},
        {"an owner past the bottom-right of the area",
         {rcWork.left, rcWork.top, rcWork.right + 4, rcWork.bottom + 8},
         250,
         170,
         TOOL_WINDOW_BOTTOM_RIGHT,
         10,
         {rcWork.right + 4 - 10 - 250, rcWork.bottom - 170},
         {250, 170}},
        {"an owner at the top-left, partly off the area",
         {rcWork.left - 300, rcWork.top - 300, rcWork.left + 100, rcWork.top + 100},
         400,
         300,
         TOOL_WINDOW_CENTRE,
         0,
         {rcWork.left, rcWork.top},
         {400, 300}},
        {"larger than the area",
         {rcWork.left, rcWork.top, rcWork.right, rcWork.bottom},
         (int)cxWork + 50,
         (int)cyWork + 50,
         TOOL_WINDOW_CENTRE,
         0,
         {rcWork.left, rcWork.top},
         {cxWork, cyWork}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const RECT rc = Gf_ToolWindowRect(c.rcOwner, c.cx, c.cy, c.nPlace, c.cxMargin);
        EXPECT_TRUE(Inside(rc, rcWork));
        EXPECT_EQ(c.ptExpected.x, rc.left);
        EXPECT_EQ(c.ptExpected.y, rc.top);
        EXPECT_EQ(c.sizeExpected.cx, rc.right - rc.left);
        EXPECT_EQ(c.sizeExpected.cy, rc.bottom - rc.top);
    }
}

namespace
{
// The width a button's text takes in the button's font.
int TextWidth(HWND hButton)
{
    WCHAR szText[64] = {};
    const int n = ::GetWindowTextW(hButton, szText, 64);
    HDC hDC = ::GetDC(hButton);
    HGDIOBJ hOld = ::SelectObject(hDC, (HFONT)::SendMessageW(hButton, WM_GETFONT, 0, 0));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, szText, n, &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hButton, hDC);
    return size.cx;
}

RECT RectIn(HWND hParent, HWND hChild)
{
    RECT rc;
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(NULL, hParent, reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}
} // namespace

// Two rows of a dialog laid out for a small font, shown in a large one: each
// check box and button grows to its text, its neighbours in the row move
// along, a row below stays, and the dialog grows to hold them.
TEST(ToolWindowPlace, ButtonsGrowToTheirTexts)
{
    HWND hDialog = ::CreateWindowExW(0, L"#32770", L"", WS_POPUP | WS_CAPTION, 100, 100, 260, 140, NULL, NULL, NULL,
                                     NULL);
    ASSERT_NE((HWND)NULL, hDialog);
    struct Control
    {
        int nId;
        const wchar_t* pszText;
        DWORD dwStyle;
        int x, y, cx, cy;
    } controls[] = {
        {11, L"趋势线", BS_AUTOCHECKBOX, 8, 8, 70, 20},    {12, L"黄金分割", BS_AUTOCHECKBOX, 90, 8, 70, 20},
        {13, L"周期线", BS_AUTOCHECKBOX, 8, 34, 70, 20},    {IDOK, L"确定", BS_DEFPUSHBUTTON, 8, 64, 46, 22},
        {IDCANCEL, L"取消", BS_PUSHBUTTON, 62, 64, 46, 22}, {14, L"帮助", BS_PUSHBUTTON, 116, 64, 46, 22},
    };
    HFONT hFont = ::CreateFontW(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, L"宋体");
    std::vector<HWND> buttons;
    for (const Control& c : controls)
    {
        HWND hButton = ::CreateWindowExW(0, L"Button", c.pszText, WS_CHILD | WS_VISIBLE | c.dwStyle, c.x, c.y, c.cx,
                                         c.cy, hDialog, (HMENU)(INT_PTR)c.nId, NULL, NULL);
        ::SendMessageW(hButton, WM_SETFONT, (WPARAM)hFont, FALSE);
        buttons.push_back(hButton);
    }
    RECT rcBefore;
    ::GetClientRect(hDialog, &rcBefore);
    const UINT ids[] = {11, 12, 13, IDOK, IDCANCEL, 14};
    Gf_FitControlsToText(CWnd::FromHandle(hDialog), ids, 6);

    RECT rcClient;
    ::GetClientRect(hDialog, &rcClient);
    EXPECT_GT(rcClient.right, rcBefore.right) << "the dialog grows";
    for (size_t i = 0; i < buttons.size(); i++)
    {
        const RECT rc = RectIn(hDialog, buttons[i]);
        const bool bCheck = controls[i].dwStyle == BS_AUTOCHECKBOX;
        SCOPED_TRACE(controls[i].nId);
        EXPECT_GE(rc.right - rc.left, TextWidth(buttons[i]) + (bCheck ? ::GetSystemMetrics(SM_CXMENUCHECK) : 0))
            << "the text is cut";
        EXPECT_EQ(controls[i].y, rc.top) << "rows stay";
        EXPECT_TRUE(Inside(rc, rcClient)) << "outside the dialog";
        for (size_t j = 0; j < i; j++)
        {
            RECT rcOther = RectIn(hDialog, buttons[j]), rcBoth;
            EXPECT_FALSE(::IntersectRect(&rcBoth, &rc, &rcOther)) << "over control " << controls[j].nId;
        }
    }
    EXPECT_EQ(8, RectIn(hDialog, buttons[2]).left) << "a row's first control stays";
    ::DestroyWindow(hDialog);
    ::DeleteObject(hFont);
}
