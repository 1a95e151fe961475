// Toolbars, status bars and the bar layout on their own.
#include "ControlBar.h"
#include "FrameWnd.h"
#include "StatusBar.h"
#include "TextConvert.h"
#include "ToolBar.h"
#include "WindowTestSupport.h"
#include "DocViewTestIds.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A bare frame to put bars in (deleted with its window).
CFrameWnd* NewFrame(int cx = 500, int cy = 300)
{
    // Allocated with new because the object goes away together with its window; whoever holds the
    // pointer ends it through DestroyWindow, not delete.
    CFrameWnd* pFrame = new CFrameWnd;
    if (!pFrame->Create(NULL, "工具栏测试", WS_OVERLAPPEDWINDOW, CRect(0, 0, cx, cy)))
        return nullptr;
    return pFrame;
}

// Ends the frame when a test leaves its scope, also when a failed ASSERT returns early. The tests
// declare it before their bars, and C++ destroys locals in reverse order, so the bar objects go
// first, while the frame window still stands.
struct FrameScope
{
    CFrameWnd* pFrame;
    explicit FrameScope(CFrameWnd* p) : pFrame(p) {}
    ~FrameScope()
    {
        // The pointer may be null: the tests build the scope straight from NewFrame and check the
        // result only afterwards.
        if (pFrame != nullptr && ::IsWindow(pFrame->m_hWnd))
            pFrame->DestroyWindow();
        WindowTest::DrainMessages();
    }
};

// Reads the command ids in button order, separators included, so that one comparison covers count,
// order and ids together.
std::vector<UINT> ButtonIds(const CToolBar& bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); i++)
        ids.push_back(bar.GetItemID(i));
    return ids;
}

// Asks the control itself with wide messages instead of going through CStatusBar, so the result is
// what the control holds and not the text kept by the bar object.
std::wstring StatusPaneText(HWND hWndBar, int nIndex)
{
    // The reply packs the length in its low word and the drawing type in its high word; without
    // LOWORD a pane with a drawing flag would report a huge length.
    int nLen = LOWORD(::SendMessageW(hWndBar, SB_GETTEXTLENGTHW, (WPARAM)nIndex, 0));
    // One extra place for the terminator the control writes; the resize below cuts it off again.
    // For "行情" the length is 2, the buffer 3 and the result 2 characters.
    std::wstring strText((size_t)nLen + 1, L'\0');
    ::SendMessageW(hWndBar, SB_GETTEXTW, (WPARAM)nIndex, reinterpret_cast<LPARAM>(&strText[0]));
    strText.resize((size_t)nLen);
    return strText;
}

CRect ChildRect(CWnd* pChild)
{
    // GetWindowRect answers in screen coordinates. Mapping from NULL, the screen, with a count of
    // 2 converts both corners, which gives the place inside the parent's client area.
    CRect rect;
    pChild->GetWindowRect(&rect);
    ::MapWindowPoints(NULL, ::GetParent(pChild->m_hWnd), reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

// A window that is no frame but has a toolbar, like the alarm window.
class CBarOwnerWnd : public CWnd
{
public:
    // Counts arrivals of the command, so a click that is delivered twice fails as surely as one
    // that is lost.
    int m_nAcknowledged = 0;
    CToolBar m_wndToolBar;

protected:
    afx_msg void OnAcknowledge() { ++m_nAcknowledged; }
    DECLARE_MESSAGE_MAP()
};

// ID_DVTEST_NOHANDLER has no entry here; the layout test relies on that when it checks that a
// button without a handler stays enabled.
BEGIN_MESSAGE_MAP(CBarOwnerWnd, CWnd)
    ON_COMMAND(ID_DVTEST_VIEWCMD, OnAcknowledge)
END_MESSAGE_MAP()
} // namespace

// ---- Toolbar ------------------------------------------------------------------------------

TEST(ControlBarToolBar, BothResourceLayoutsGiveTheSameButtons)
{
    FrameScope scope(NewFrame());
    ASSERT_NE(scope.pFrame, nullptr);
    CToolBar windresLayout, wordLayout;
    ASSERT_TRUE(windresLayout.Create(scope.pFrame));
    // The second bar needs its own child id, since the first already holds the default
    // AFX_IDW_TOOLBAR in the same frame.
    ASSERT_TRUE(wordLayout.Create(scope.pFrame, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR + 1));
    ASSERT_TRUE(windresLayout.LoadToolBar(IDR_DVTEST_FRAME));
    ASSERT_TRUE(wordLayout.LoadToolBar(IDR_DVTEST_TB16));

    // The separator counts as an item, so ID_DVTEST_STATECMD has index 2 although it is the second
    // real button.
    const std::vector<UINT> expected = {ID_DVTEST_VIEWCMD, ID_SEPARATOR, ID_DVTEST_STATECMD, ID_DVTEST_NOHANDLER};
    EXPECT_EQ(ButtonIds(windresLayout), expected);
    EXPECT_EQ(ButtonIds(wordLayout), expected);
    for (CToolBar* pBar : {&windresLayout, &wordLayout})
    {
        EXPECT_EQ(pBar->GetImageSize(), CSize(16, 15));
        // A button is 7 pixels larger than its image each way: 16 + 7 = 23 and 15 + 7 = 22.
        EXPECT_EQ(pBar->GetButtonSize(), CSize(23, 22));
        // Images in order, the separator has none.
        UINT nID, nStyle;
        int iImage;
        pBar->GetButtonInfo(2, nID, nStyle, iImage);
        EXPECT_EQ(iImage, 1);
        // The low byte holds the TBSTYLE type and the state flags lie above it. TBSTYLE_BUTTON is
        // 0, so the masked value must be empty here, while the separator's must be exactly
        // TBSTYLE_SEP.
        EXPECT_EQ(nStyle & 0xFF, (UINT)TBSTYLE_BUTTON);
        pBar->GetButtonInfo(1, nID, nStyle, iImage);
        EXPECT_EQ(nStyle & 0xFF, (UINT)TBSTYLE_SEP);
        CRect rect;
        pBar->GetItemRect(0, &rect);
        EXPECT_EQ(rect.Size(), CSize(23, 22));
    }
}

TEST(ControlBarToolBar, DamagedOrMissingResourcesAreRefused)
{
    FrameScope scope(NewFrame());
    ASSERT_NE(scope.pFrame, nullptr);
    CToolBar bar;
    ASSERT_TRUE(bar.Create(scope.pFrame));
    // A good load comes first: its four buttons are what the refused loads below must leave in
    // place.
    ASSERT_TRUE(bar.LoadToolBar(IDR_DVTEST_FRAME));
    // The count runs past the data: refused, the buttons stay.
    EXPECT_FALSE(bar.LoadToolBar(IDR_DVTEST_TBBAD));
    EXPECT_EQ(bar.GetCount(), 4);
    // No such resource.
    EXPECT_FALSE(bar.LoadToolBar(46099));
    EXPECT_EQ(bar.GetCount(), 4);
    // Buttons without their pictures.
    EXPECT_FALSE(bar.LoadToolBar(IDR_DVTEST_TBNOBMP));
    // Without a window there is nothing to load into.
    CToolBar unmade;
    EXPECT_FALSE(unmade.LoadToolBar(IDR_DVTEST_FRAME));
}

TEST(ControlBarToolBar, ButtonsStylesAndPlaces)
{
    FrameScope scope(NewFrame());
    ASSERT_NE(scope.pFrame, nullptr);
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(scope.pFrame, TBSTYLE_FLAT));
    const UINT ids[] = {100, ID_SEPARATOR, 101, 102};
    ASSERT_TRUE(bar.SetButtons(ids, 4));
    ASSERT_EQ(bar.GetCount(), 4);
    EXPECT_EQ(bar.CommandToIndex(101), 2);
    EXPECT_EQ(bar.CommandToIndex(999), -1);
    // ID_SEPARATOR is not a command to search for: the answer is -1 even though item 1 is a
    // separator.
    EXPECT_EQ(bar.CommandToIndex(ID_SEPARATOR), -1);
    // An index past the end gives id 0. A blank button gives 0 as well, as seen further down, so 0
    // alone does not tell the two apart.
    EXPECT_EQ(bar.GetItemID(7), 0u);

    // Left to right without overlap; the flat separator is 6 pixels.
    CRect rect0, rect1, rect2, rect3;
    bar.GetItemRect(0, &rect0);
    bar.GetItemRect(1, &rect1);
    bar.GetItemRect(2, &rect2);
    bar.GetItemRect(3, &rect3);
    EXPECT_EQ(rect1.left, rect0.right);
    EXPECT_EQ(rect1.Width(), 6);
    EXPECT_EQ(rect2.left, rect1.right);
    EXPECT_EQ(rect3.left, rect2.right);
    CRect rectBad;
    bar.GetItemRect(9, &rectBad);
    EXPECT_TRUE(rectBad.IsRectEmpty());

    // Styles and states and what the control makes of them.
    struct Case
    {
        // One row holds the style to set and the four states the control must then report for it.
        UINT nStyle;
        BOOL bChecked, bEnabled, bIndeterminate, bHidden;
    };
    const Case cases[] = {
        {TBBS_BUTTON, FALSE, TRUE, FALSE, FALSE},
        {TBBS_CHECKBOX | TBBS_CHECKED, TRUE, TRUE, FALSE, FALSE},
        {TBBS_BUTTON | TBBS_DISABLED, FALSE, FALSE, FALSE, FALSE},
        {TBBS_CHECKBOX | TBBS_INDETERMINATE, FALSE, TRUE, TRUE, FALSE},
        {TBBS_BUTTON | TBBS_HIDDEN, FALSE, TRUE, FALSE, TRUE},
        {TBBS_CHECKBOX | TBBS_CHECKED | TBBS_DISABLED, TRUE, FALSE, FALSE, FALSE},
    };
    HWND hWnd = bar.m_hWnd;
    for (const Case& c : cases)
    {
        // All rows go to the same button one after another, so each also proves that the states of
        // the row before are cleared: the check mark of the second row must be gone in the third.
        bar.SetButtonStyle(2, c.nStyle);
        EXPECT_EQ(bar.GetButtonStyle(2), c.nStyle) << std::hex << c.nStyle;
        // The TB_ISBUTTON messages take the command id 101, not the index 2. Comparing with 0
        // reduces the reply to 0 or 1, which can be matched against FALSE and TRUE.
        EXPECT_EQ(::SendMessageW(hWnd, TB_ISBUTTONCHECKED, 101, 0) != 0, c.bChecked) << std::hex << c.nStyle;
        EXPECT_EQ(::SendMessageW(hWnd, TB_ISBUTTONENABLED, 101, 0) != 0, c.bEnabled) << std::hex << c.nStyle;
        EXPECT_EQ(::SendMessageW(hWnd, TB_ISBUTTONINDETERMINATE, 101, 0) != 0, c.bIndeterminate)
            << std::hex << c.nStyle;
        EXPECT_EQ(::SendMessageW(hWnd, TB_ISBUTTONHIDDEN, 101, 0) != 0, c.bHidden) << std::hex << c.nStyle;
        EXPECT_EQ(bar.GetItemID(2), 101u);
    }

    // Another command and image for a button.
    bar.SetButtonInfo(3, 103, TBBS_CHECKBOX, 5);
    UINT nID, nStyle;
    int iImage;
    bar.GetButtonInfo(3, nID, nStyle, iImage);
    EXPECT_EQ(nID, 103u);
    EXPECT_EQ(nStyle, (UINT)TBBS_CHECKBOX);
    EXPECT_EQ(iImage, 5);
    // The new id replaces the old one, so 102 is no longer found and 103 stands at the same index.
    EXPECT_EQ(bar.CommandToIndex(102), -1);
    EXPECT_EQ(bar.CommandToIndex(103), 3);

    // Bigger buttons.
    bar.SetSizes(CSize(30, 28), CSize(20, 18));
    bar.GetItemRect(0, &rect0);
    EXPECT_EQ(rect0.Size(), CSize(30, 28));
    EXPECT_GE(bar.CalcFixedLayout(TRUE, TRUE).cy, 28);
    // A stretched bar asks for 32767 as "all the width there is"; the layout cuts this down to the
    // client width of the parent.
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cx, 32767);

    // Blank buttons to be filled in.
    ASSERT_TRUE(bar.SetButtons(NULL, 3));
    // The new set replaces the four earlier buttons instead of being added to them.
    EXPECT_EQ(bar.GetCount(), 3);
    EXPECT_EQ(bar.GetItemID(1), 0u);
    bar.SetButtonInfo(1, 110, TBBS_BUTTON, 0);
    EXPECT_EQ(bar.CommandToIndex(110), 1);
}

TEST(ControlBarToolBar, BarStylesKeepOutOfTheWindowStyle)
{
    FrameScope scope(NewFrame());
    ASSERT_NE(scope.pFrame, nullptr);
    CToolBar bar;
    // The page tab bar's style: a flat bar on the top edge with a gripper and tooltips.
    ASSERT_TRUE(bar.CreateEx(scope.pFrame, TBSTYLE_FLAT, 0x50402832, CRect(0, 0, 0, 0), 352));
    // The bar keeps the CBRS flags for itself; WS_CHILD and WS_VISIBLE from the same constant are
    // looked for in the window style below.
    EXPECT_EQ(bar.GetBarStyle(), (DWORD)(CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED));
    // CBRS_GRIPPER and WS_DLGFRAME are the same bit, 0x00400000. The bar flags must therefore be
    // taken out before the window is created, or the gripper would turn into a dialog frame.
    DWORD dwStyle = bar.GetStyle();
    EXPECT_TRUE(dwStyle & WS_CHILD);
    EXPECT_TRUE(dwStyle & WS_VISIBLE);
    EXPECT_TRUE(dwStyle & TBSTYLE_FLAT);
    // CreateEx was given TBSTYLE_FLAT alone as control style; the tooltip style is added by the
    // toolbar.
    EXPECT_TRUE(dwStyle & TBSTYLE_TOOLTIPS);
    // The gripper bit is no dialog frame.
    EXPECT_FALSE(dwStyle & WS_DLGFRAME);
    EXPECT_EQ(bar.GetDlgCtrlID(), 352);
}

// ---- Status bar ---------------------------------------------------------------------------

TEST(ControlBarStatusBar, PanesTakeTheirWidthsAndTheFirstStretches)
{
    FrameScope scope(NewFrame(600, 300));
    ASSERT_NE(scope.pFrame, nullptr);
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(scope.pFrame));
    const UINT indicators[] = {ID_SEPARATOR, ID_DVTEST_INDICATOR, ID_INDICATOR_NUM};
    ASSERT_TRUE(bar.SetIndicators(indicators, 3));
    // The layout gives the bar its width in the frame, and the pane rectangles below depend on
    // that width.
    scope.pFrame->RecalcLayout();
    CRect rectBar;
    bar.GetClientRect(&rectBar);

    UINT nID, nStyle;
    int cxWidth;
    bar.GetPaneInfo(0, nID, nStyle, cxWidth);
    EXPECT_EQ(nID, (UINT)ID_SEPARATOR);
    EXPECT_TRUE(nStyle & SBPS_STRETCH);
    // The width read here is also the base for the widening by 50 further down, so this call must
    // stay the last one to set cxWidth before that step.
    bar.GetPaneInfo(1, nID, nStyle, cxWidth);
    EXPECT_EQ(nID, (UINT)ID_DVTEST_INDICATOR);
    EXPECT_GT(cxWidth, 0);

    // The panes fill the bar: the stretching one takes what the others leave.
    CRect rect0, rect1, rect2;
    bar.GetItemRect(0, &rect0);
    bar.GetItemRect(1, &rect1);
    bar.GetItemRect(2, &rect2);
    EXPECT_LE(rect0.right, rect1.left);
    EXPECT_LE(rect1.right, rect2.left);
    EXPECT_GE(rect2.right, rectBar.right - 24);
    EXPECT_GT(rect0.Width(), rectBar.Width() / 2);

    // A wider pane moves the stretching pane's edge by as much.
    int cxOld = rect1.Width();
    int nOldRight0 = rect0.right;
    bar.SetPaneInfo(1, ID_DVTEST_INDICATOR, SBPS_NORMAL, cxWidth + 50);
    bar.GetItemRect(1, &rect1);
    bar.GetItemRect(0, &rect0);
    // cxOld is the drawn width and cxWidth the pane's own setting. The two need not be equal, so
    // the growth of 50 is compared and not the widths.
    EXPECT_EQ(rect1.Width(), cxOld + 50);
    EXPECT_EQ(rect0.right, nOldRight0 - 50);
    // SetPaneInfo replaces the style as a whole and does not merge it with the old one.
    bar.GetPaneInfo(1, nID, nStyle, cxWidth);
    EXPECT_EQ(nStyle, (UINT)SBPS_NORMAL);

    // Bad indexes change nothing and give nothing.
    EXPECT_FALSE(bar.SetPaneText(5, "无"));
    EXPECT_EQ(bar.GetPaneText(-1), CString());
    CRect rectBad;
    bar.GetItemRect(3, &rectBad);
    EXPECT_TRUE(rectBad.IsRectEmpty());
    EXPECT_EQ(bar.CommandToIndex(12345), -1);
}

TEST(ControlBarStatusBar, TextsReachTheControl)
{
    FrameScope scope(NewFrame(600, 300));
    ASSERT_NE(scope.pFrame, nullptr);
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(scope.pFrame));
    const UINT indicators[] = {ID_SEPARATOR, ID_DVTEST_INDICATOR};
    ASSERT_TRUE(bar.SetIndicators(indicators, 2));
    HWND hWnd = bar.m_hWnd;
    // The indicator's text is its string.
    EXPECT_EQ(StatusPaneText(hWnd, 1), L"行情");

    const LPCTSTR texts[] = {"连接成功", "Received 128 bytes", "", "沪深300指数 3650.21 ▲"};
    for (LPCTSTR lpszText : texts)
    {
        EXPECT_TRUE(bar.SetPaneText(0, lpszText));
        EXPECT_EQ(bar.GetPaneText(0), CString(lpszText));
        // The bar takes GBK and the control holds UTF-16, so the object's copy and the control's
        // converted copy are checked separately. The list has an empty text and one that mixes
        // both character widths.
        EXPECT_EQ(StatusPaneText(hWnd, 0), AfxGbkToWide(lpszText));
    }
    // A disabled pane keeps its text but does not show it.
    bar.SetPaneText(1, "资讯");
    // Reading the style and changing one bit keeps the pane's other flags, here and when the bit
    // is cleared again below.
    bar.SetPaneStyle(1, bar.GetPaneStyle(1) | SBPS_DISABLED);
    EXPECT_EQ(StatusPaneText(hWnd, 1), L"");
    EXPECT_EQ(bar.GetPaneText(1), CString("资讯"));
    bar.SetPaneStyle(1, bar.GetPaneStyle(1) & ~SBPS_DISABLED);
    EXPECT_EQ(StatusPaneText(hWnd, 1), L"资讯");
}

// ---- Layout outside a frame ---------------------------------------------------------------

TEST(ControlBarLayout, BarsOfAWindowThatIsNoFrame)
{
    CBarOwnerWnd owner;
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW),
                                            (HBRUSH)::GetStockObject(LTGRAY_BRUSH));
    ASSERT_TRUE(
        owner.CreateEx(0, lpszClass, "报警窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200, NULL, NULL));
    ASSERT_TRUE(owner.m_wndToolBar.Create(&owner));
    ASSERT_TRUE(owner.m_wndToolBar.LoadToolBar(IDR_DVTEST_FRAME));
    // Lays out the children whose ids fall in the control bar range; the 0 means that no child is
    // given the area left over.
    AfxRepositionBars(&owner, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CRect rectClient;
    owner.GetClientRect(&rectClient);
    int cyBar = owner.m_wndToolBar.CalcFixedLayout(TRUE, TRUE).cy;
    EXPECT_EQ(ChildRect(&owner.m_wndToolBar), CRect(0, 0, rectClient.right, cyBar));

    // Asking only: the rectangle left, nothing moves.
    CRect rectLeft;
    AfxRepositionBars(&owner, AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0, reposQuery, &rectLeft,
                      CRect(0, 0, 200, 100));
    // The query works on the rectangle handed in, not on the real client area: the bar takes cyBar
    // rows off the top of 200 x 100 and the rest is returned.
    EXPECT_EQ(rectLeft, CRect(0, cyBar, 200, 100));
    EXPECT_EQ(ChildRect(&owner.m_wndToolBar), CRect(0, 0, rectClient.right, cyBar));

    // Its button commands the window.
    CRect rectButton;
    owner.m_wndToolBar.GetItemRect(0, &rectButton);
    // Item rectangles are in the toolbar's client coordinates, which is what the mouse messages
    // carry too, so the point needs no mapping.
    CPoint pt = rectButton.CenterPoint();
    ::SendMessageW(owner.m_wndToolBar.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(owner.m_wndToolBar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    WindowTest::DrainMessages();
    EXPECT_EQ(owner.m_nAcknowledged, 1);

    // Outside a frame nobody updates the buttons: a button without a handler stays usable.
    ::SendMessageW(owner.m_wndToolBar.m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    int nIndex = owner.m_wndToolBar.CommandToIndex(ID_DVTEST_NOHANDLER);
    EXPECT_FALSE(owner.m_wndToolBar.GetButtonStyle(nIndex) & TBBS_DISABLED);
    // The owner is a local object, so its window is destroyed here, while the object and the
    // toolbar member inside it still exist.
    owner.DestroyWindow();
    WindowTest::DrainMessages();
}
