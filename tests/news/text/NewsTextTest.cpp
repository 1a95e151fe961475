// The news text window: opened from the pane against the simulator, its header
// line and views, layout and logo, docking, keys and mouse, placement, icon,
// toolbar, font and scroll bar.
#include "NewsTextSupport.h"

#include "CaptionFontDialog.h"
#include "Coordinator.h"
#include "ResourceChain.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "SimLaunch.h"
#include "TextConvert.h"

#include <stdio.h>
#include <stdlib.h>

using namespace newstest;

namespace
{
// Adds one helper on top of the fixture. It opens the window along the usual path through the pane
// and then puts in a text of the test's own, so what is shown does not depend on the simulator's
// answer.
class NewsTextTest : public NewsTextFixture
{
protected:
    // The window opened on a title whose text the test sets.
    void OpenWithText(const std::string& strText, BOOL bFullView = FALSE)
    {
        AddTitles(1);
        // Has to be set before Open, because the opening reads the option to choose the view it
        // starts in. The dialog object is already there at this point, though its window is not.
        Dlg()->m_bFullViewOption = bFullView ? 1 : 0;
        Open(0);
        ASSERT_TRUE(IsOpen());
        // Setting the member changes nothing on the screen; ShowText is what fills the box and the
        // header controls from it.
        Dlg()->m_strText = strText.c_str();
        Dlg()->ShowText();
    }
};

// AddTitles puts title 1 at index 0, so Open(1) means title 2. Its key is the number shifted left
// by one, 2 << 1 = 4, and that key names the content file looked for below.
TEST_F(NewsTextTest, OpeningShowsTheServersTextAndASecondOpeningCloses)
{
    AddTitles(3);
    ASSERT_EQ(3, m_pPane->GetTitleList().GetCount());
    // The count is taken first and compared by difference, so requests made earlier do not disturb
    // the check.
    const long nRequests = SimCount("f 2");
    Open(1);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(2, Dlg()->m_nNewsNumber);
    EXPECT_EQ("title2", TitleText());
    EXPECT_NE(std::string::npos, BoxText().find("title2")) << BoxText();
    EXPECT_EQ(nRequests + 1, SimCount("f 2"));
    // Its .ctt file is left behind for the next time.
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(CNewsManager::ContentFilePath(4)));
    // Another title replaces it; the same title again closes it.
    Open(2);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(3, Dlg()->m_nNewsNumber);
    // Opening works as a switch: the title already shown closes the window, any other title
    // replaces the text. Tests that need the window open must therefore not open the same item
    // twice running.
    Open(2);
    EXPECT_FALSE(IsOpen());
    Open(2);
    EXPECT_TRUE(IsOpen());
}

// Goes through four reasons for having no text: the request is lost, the answer is empty, the
// source's right is missing, the news right is missing. The openings alternate between items 0 and
// 1, since opening the same item again would close the window instead.
TEST_F(NewsTextTest, FailuresAndMissingRightsAreSaid)
{
    AddTitles(2);
    // Refused by the network, then an empty text (an old day).
    ASSERT_EQ("OK", m_sim.Control("on f 2 times=1 lost"));
    Open(0);
    ASSERT_TRUE(IsOpen());
    EXPECT_STREQ("网络忙，稍候请再试", (LPCTSTR)Dlg()->m_strText);
    ASSERT_EQ("OK", m_sim.Control("on f 2 times=1 body 00"));
    Open(1);
    ASSERT_TRUE(IsOpen());
    EXPECT_STREQ("新闻已过期，无内容。", (LPCTSTR)Dlg()->m_strText);
    // Without the source's right nothing is asked and the window says why.
    const long nRequests = SimCount("f 2");
    // SetUp filled this array with 0xFF, so clearing it takes away the rights for every source
    // while the news right itself stays.
    memset(m_session.m_NewsSourceRight, 0, sizeof(m_session.m_NewsSourceRight));
    Open(0);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(nRequests, SimCount("f 2"));
    // The waiting text belongs to a request under way. As none is sent here, leaving it up would
    // keep the user waiting for an answer that never comes.
    EXPECT_STRNE(NEWSTEXT_WAITING_TEXT, (LPCTSTR)Dlg()->m_strText);
    EXPECT_NE(std::string::npos, BoxText().find("权限")) << BoxText();
    // Without the news right likewise.
    memset(m_session.m_NewsSourceRight, 0xFF, sizeof(m_session.m_NewsSourceRight));
    // The source rights were put back just before, so only the missing news right can cause the
    // refusal checked here.
    m_session.m_nNewsRight = 0;
    Open(1);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(nRequests, SimCount("f 2"));
    EXPECT_NE(std::string::npos, BoxText().find("权限")) << BoxText();
}

// The later title goes on top of the list: title 8 with source 3 is at index 0 and title 7 with
// source 0 at index 1. Source 0 is opened first so that the second opening has to hide a logo
// already showing.
TEST_F(NewsTextTest, TheLogoFollowsTheNewsSource)
{
    AddTitle(7, 0);
    AddTitle(8, 3);
    Open(1); // source 0
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(1, Dlg()->m_bShowLogo);
    CWnd* pLogo = Dlg()->GetDlgItem(IDC_NEWSTEXT_LOGO);
    ASSERT_NE(nullptr, pLogo);
    EXPECT_TRUE(pLogo->IsWindowVisible());
    CRect rcClient;
    Dlg()->GetClientRect(&rcClient);
    const CRect rcLogo = ChildRect(IDC_NEWSTEXT_LOGO);
    // The logo is placed from the right edge: with a client area 600 wide it starts at 546 and
    // fills the last 54 pixels.
    EXPECT_EQ(rcClient.Width() - 54, rcLogo.left);
    EXPECT_EQ(6, rcLogo.top);
    // Bitmap 347 stretched to 54 pixels: its red left half and blue right half.
    HDC hScreen = ::GetDC(NULL);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    // Made compatible with the screen and not with hMem: a new memory DC holds a monochrome
    // bitmap, and a bitmap made to match it would lose the colours that are read back below.
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, 80, 40);
    ::ReleaseDC(NULL, hScreen);
    // The old bitmap is kept because it must be selected back before the new one can be deleted.
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    RECT rcFill = {0, 0, 80, 40};
    ::FillRect(hMem, &rcFill, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    // Has the control draw into the memory bitmap, so the pixels do not depend on other windows
    // covering it or on a paint still waiting.
    pLogo->SendMessage(WM_PRINTCLIENT, (WPARAM)hMem, PRF_CLIENT);
    // In a picture 54 pixels wide the halves meet at 27, so x = 5 tests the left and x = 50 the
    // right one. The bitmap was filled with white first, so a spot left unpainted fails too.
    EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(hMem, 5, 5));
    EXPECT_EQ(RGB(0, 0, 255), ::GetPixel(hMem, 50, 5));
    ::SelectObject(hMem, hOld);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    // Another source: no logo.
    Open(0);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(0, Dlg()->m_bShowLogo);
    EXPECT_FALSE(Dlg()->GetDlgItem(IDC_NEWSTEXT_LOGO)->IsWindowVisible());
}

// Runs each text through both views. A line feed at the right distance from the start marks a
// header line: its date goes to the date control, and normal view leaves the line out of the box
// while full view keeps the whole text.
TEST_F(NewsTextTest, TheHeaderLineGivesTheDate)
{
    struct Case
    {
        const char* pszText;
        // Counted in bytes, with each Chinese character taking two. For the first text: 2 spaces,
        // 4 digits, 2 for the year sign, then 2+2+2+2 for month and day, a space, 4 for the time
        // and the carriage return make 22 bytes before the line feed.
        int nLineFeed; // -1: no header line
        const char* pszDate;
    };
    // The order matters. The last two texts have no header line and expect the date left by the
    // third, so a case moved or put in between changes what they must find.
    const Case cases[] = {
        // The line feed at 22.
        {"  2003年05月06日 10:3\r\n正文一", 22, "05月06日 10:3"},
        {"  2003年05月06日 10:30\r\n正文二", 23, "05月06日 10:30"},
        // Without "年": whole, trimmed.
        {"   10:30 today \r\n正文三", 16, "10:30 today"},
        // At 5 and at 26: no header line, the date stays.
        {"  abc\n正文四", -1, "10:30 today"},
        {"  abcdefghijklmnopqrstuvw\r\n正文五", -1, "10:30 today"},
    };
    AddTitles(1);
    Open(0);
    ASSERT_TRUE(IsOpen());
    for (const Case& c : cases)
    {
        // Both views expect the same date, so it must be taken from the text even in full view,
        // where the box still shows the header line.
        for (BOOL bFull : {FALSE, TRUE})
        {
            if (bFull)
                Command(ID_NEWSTEXT_FULL_VIEW);
            else
                Command(ID_NEWSTEXT_NORMAL_VIEW);
            // Set after the view command, so that ShowText lays out the new text by the rules of
            // the view just chosen.
            Dlg()->m_strText = c.pszText;
            Dlg()->ShowText();
            const std::string strText = c.pszText;
            std::string strExpected;
            if (bFull)
                strExpected = "\r\n标题:  title1\r\n\r\n" + strText + "\r\n\r\n";
            else if (c.nLineFeed >= 0)
                strExpected = strText.substr(c.nLineFeed) + "\r\n\r\n";
            else
                strExpected = strText + "\r\n\r\n";
            if (c.nLineFeed >= 0)
            {
                // Checks the table and not the window: a wrong position, or a source file compiled
                // in another character set, shows up here instead of as a puzzling difference in
                // the box text.
                ASSERT_EQ('\n', strText[c.nLineFeed]) << c.pszText;
            }
            EXPECT_EQ(strExpected, BoxText()) << c.pszText << " full " << bFull;
            EXPECT_EQ(c.pszDate, DateText()) << c.pszText;
        }
    }
}

TEST_F(NewsTextTest, LayoutOfBothViews)
{
    OpenWithText("text");
    // The move changes the size, which makes the window lay out its controls again; the expected
    // places are then worked out from the new client area.
    Dlg()->MoveWindow(100, 100, 640, 300);
    CRect rc;
    Dlg()->GetClientRect(&rc);
    const int w = rc.Width(), h = rc.Height();
    EXPECT_EQ(CRect(0, 53, w, h), ChildRect(IDC_NEWSTEXT_TEXT));
    EXPECT_EQ(CRect(0, 28, w - 110, 53), ChildRect(IDC_NEWSTEXT_TITLE));
    // The date control starts 110 pixels before the right edge but is as wide as the whole client
    // area. At w = 600 it runs from 490 to 1090, and only its first 110 pixels can be seen.
    EXPECT_EQ(CRect(w - 110, 28, 2 * w - 110, 53), ChildRect(IDC_NEWSTEXT_DATE));
    // Full view: the text box alone over the client area.
    Command(ID_NEWSTEXT_FULL_VIEW);
    // Resized after the switch on purpose, so the full-view layout is tested for a change of size
    // as well as for the change of view.
    Dlg()->MoveWindow(100, 100, 500, 260);
    Dlg()->GetClientRect(&rc);
    EXPECT_EQ(CRect(0, 0, rc.Width(), rc.Height()), ChildRect(IDC_NEWSTEXT_TEXT));
    EXPECT_FALSE(Dlg()->GetDlgItem(IDC_NEWSTEXT_TITLE)->IsWindowVisible());
}

TEST_F(NewsTextTest, ViewsAndTheFullViewOption)
{
    AddTitles(2);
    Open(0);
    ASSERT_TRUE(IsOpen());
    // Reads the pressed state from the toolbar itself, which also works while the bar is hidden in
    // full view. A missing bar counts as not pressed, hence the separate check that there is one.
    auto OptionPressed = [&]()
    {
        CWnd* pBar = Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID);
        return pBar != nullptr && pBar->SendMessage(TB_ISBUTTONPRESSED, ID_NEWSTEXT_FULL_VIEW_OPTION, 0) != 0;
    };
    // WS_CAPTION is two style bits together, one of which is the plain border. Comparing with the
    // whole value keeps a window with only a border from passing as one with a caption.
    auto HasCaption = [&]() { return (Dlg()->GetStyle() & WS_CAPTION) == WS_CAPTION; };
    EXPECT_EQ(0, Dlg()->m_bFullView);
    EXPECT_TRUE(HasCaption());
    ASSERT_NE(nullptr, Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID));
    EXPECT_FALSE(OptionPressed());
    Command(ID_NEWSTEXT_FULL_VIEW);
    EXPECT_EQ(1, Dlg()->m_bFullView);
    EXPECT_FALSE(HasCaption());
    EXPECT_FALSE(Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID)->IsWindowVisible());
    Command(ID_NEWSTEXT_NORMAL_VIEW);
    EXPECT_EQ(0, Dlg()->m_bFullView);
    EXPECT_TRUE(HasCaption());
    EXPECT_TRUE(Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID)->IsWindowVisible());
    // The option: on goes to full view; off stays there.
    Command(ID_NEWSTEXT_FULL_VIEW_OPTION);
    EXPECT_EQ(1, Dlg()->m_bFullViewOption);
    EXPECT_EQ(1, Dlg()->m_bFullView);
    EXPECT_TRUE(OptionPressed());
    Command(ID_NEWSTEXT_FULL_VIEW_OPTION);
    EXPECT_EQ(0, Dlg()->m_bFullViewOption);
    EXPECT_EQ(1, Dlg()->m_bFullView);
    EXPECT_FALSE(OptionPressed());
    // The option is off here. The next command turns it on and goes to full view, and the return
    // to normal view must leave it on: the view and the option are separate states.
    Command(ID_NEWSTEXT_NORMAL_VIEW);
    Command(ID_NEWSTEXT_FULL_VIEW_OPTION);
    Command(ID_NEWSTEXT_NORMAL_VIEW);
    EXPECT_TRUE(OptionPressed());
    // With the option on the next opening starts in full view.
    Open(1);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(1, Dlg()->m_bFullView);
    EXPECT_FALSE(HasCaption());
    // Exactly one toolbar.
    int nBars = 0;
    // Walks all direct children, because GetDlgItem gives back a single match and would not show a
    // second bar left over from an earlier opening.
    for (HWND h = ::GetWindow(Dlg()->GetSafeHwnd(), GW_CHILD); h != NULL; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::GetDlgCtrlID(h) == (int)NEWSTEXT_TOOLBAR_ID)
            nBars++;
    EXPECT_EQ(1, nBars);
}

// The docking rectangle is the pane less a strip of 11/20 of its height, cut off on the side where
// the selection lies. With H = 480 the strip is 264 pixels and the window gets the other 216.
TEST_F(NewsTextTest, TheDockingRectangleAvoidsTheSelection)
{
    AddTitles(30);
    Open(0);
    ASSERT_TRUE(IsOpen());
    CRect rcPane;
    m_pPane->GetClientRect(&rcPane);
    m_pPane->ClientToScreen(&rcPane);
    const int H = rcPane.Height();
    CNewsTitleList& list = m_pPane->GetTitleList();
    list.SetTopIndex(0);
    // Covers no selection, the first two rows and a row far down. For -1 the summing loop does not
    // run, so the height is 0 and the window takes the lower part.
    for (int nSel : {-1, 0, 1, 20})
    {
        list.SetCurSel(nSel);
        int h = 0;
        // Starts at the top visible row, since selecting row 20 may have scrolled the list.
        // Heights are added row by row, without assuming they are equal.
        for (int i = list.GetTopIndex(); i < nSel; i++)
            h += list.GetItemHeight(i);
        EXPECT_EQ(nSel < 0 ? 0 : h, m_pPane->GetHeightToSelection()) << nSel;
        CRect rect;
        EXPECT_TRUE(Dlg()->GetSelectedTitleRect(rect));
        CRect rcExpected = rcPane;
        // The selection counts as high up when it starts above (H - 60) / 2, which is 210 for H =
        // 480. The top edge then moves down to leave it in sight; otherwise the bottom edge moves
        // up.
        if (h < (H - 60) / 2)
            rcExpected.top += H * 11 / 20;
        else
            rcExpected.bottom -= H * 11 / 20;
        EXPECT_EQ(rcExpected, rect) << nSel;
    }
    // Both halves are met by the cases above.
    list.SetCurSel(20);
    EXPECT_GE(m_pPane->GetHeightToSelection(), (H - 60) / 2);
}

// Drives the tracker directly instead of with the mouse: the outline is set and OnChangedRect
// decides whether it lies close enough to the pane's edge to dock. The pane keeps the answer and
// passes it on to the text window.
TEST_F(NewsTextTest, TheFramesTrackerDocksTheWindowOverThePane)
{
    AddTitles(3);
    Open(0);
    ASSERT_TRUE(IsOpen());
    CFrameTracker tracker;
    tracker.m_pPane = m_pPane;
    CRect rcPane;
    m_pPane->GetWindowRect(&rcPane);
    // The tracker's rectangles are in the host window's client coordinates, so the pane's screen
    // rectangle is converted before the outlines are derived from it.
    m_host.ScreenToClient(&rcPane);
    // A corner 5 pixels from the pane's left edge.
    const CRect rcNear(rcPane.left + 5, rcPane.top + 40, rcPane.left + 205, rcPane.top + 140);
    tracker.m_rect = rcNear;
    tracker.OnChangedRect(rcNear);
    EXPECT_FALSE(m_pPane->IsDocked()) << "docking needs the full-view option";
    Command(ID_NEWSTEXT_FULL_VIEW_OPTION);
    EXPECT_EQ(Dlg(), m_pPane->GetFloatingWindow());
    tracker.m_rect = rcNear;
    tracker.OnChangedRect(rcNear);
    EXPECT_TRUE(m_pPane->IsDocked());
    EXPECT_EQ(1, Dlg()->m_bDocked);
    // The frame's drop ends the move but keeps the mark: the next title is docked again.
    Dlg()->m_bMovePending = 1;
    m_pPane->EndFloatingMove();
    EXPECT_EQ(0, Dlg()->m_bMovePending);
    EXPECT_EQ(1, Dlg()->m_bDocked);
    Command(ID_NEWSTEXT_NEXT_TITLE);
    CRect rcDock, rcWindow;
    // Fetched after the step to the next title, because the docking rectangle depends on the
    // selected row, which has just changed.
    Dlg()->GetSelectedTitleRect(rcDock);
    Dlg()->GetWindowRect(&rcWindow);
    EXPECT_EQ(rcDock, rcWindow);
    // Far from every edge: not docked; a reopening then is not docked.
    const CRect rcFar(rcPane.left + 150, rcPane.top + 150, rcPane.left + 250, rcPane.top + 200);
    // The pane is 600 by 480, so this outline is 150 pixels from its left and top edges, 350 from
    // the right and 280 from the bottom.
    tracker.m_rect = rcFar;
    tracker.OnChangedRect(rcFar);
    EXPECT_FALSE(m_pPane->IsDocked());
}

// The monitor's work area (screen coordinates) the window lies on.
CRect WorkAreaOf(CWnd* pWnd)
{
    // Cleared first, so that a failed query leaves an empty rectangle, which no window of any size
    // can lie inside.
    MONITORINFO mi = {};
    // GetMonitorInfo fails unless the structure's size is filled in.
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(pWnd->GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &mi);
    return CRect(mi.rcWork);
}

// Touching edges count as inside. Right and bottom lie one past the last pixel, so equal values
// there are still fully on the screen.
bool Inside(const CRect& rcOuter, const CRect& rcInner)
{
    return rcInner.left >= rcOuter.left && rcInner.top >= rcOuter.top && rcInner.right <= rcOuter.right &&
           rcInner.bottom <= rcOuter.bottom;
}

TEST_F(NewsTextTest, ADroppedDockedOutlinePutsTheWindowOverItsHalfOfThePane)
{
    AddTitles(3);
    Open(0);
    ASSERT_TRUE(IsOpen());
    // Docking needs the option, and turning it on also switches to full view, as the next check
    // confirms. The docking rectangle is read only afterwards.
    Command(ID_NEWSTEXT_FULL_VIEW_OPTION);
    ASSERT_EQ(1, Dlg()->m_bFullView);
    CRect rcDock;
    Dlg()->GetSelectedTitleRect(rcDock);
    // The frame's tracker snaps the outline to the docking rectangle itself.
    CFrameTracker tracker;
    tracker.m_pPane = m_pPane;
    CRect rcPane;
    m_pPane->GetWindowRect(&rcPane);
    m_host.ScreenToClient(&rcPane);
    const CRect rcNear(rcPane.left + 5, rcPane.top + 40, rcPane.left + 205, rcPane.top + 140);
    tracker.m_rect = rcNear;
    tracker.OnChangedRect(rcNear);
    ASSERT_TRUE(m_pPane->IsDocked());
    CRect rcOutline = rcDock;
    // GetSelectedTitleRect answers in screen coordinates, the tracker works in the host's client
    // coordinates; comparing them without this step would fail by the host's position.
    m_host.ScreenToClient(&rcOutline);
    EXPECT_EQ(rcOutline, tracker.m_rect);
    // The user let go with the cursor far below where the press was: the
    // window goes to the docking rectangle, not by the cursor's way.
    CRect rcWindow;
    Dlg()->GetWindowRect(&rcWindow);
    Dlg()->m_ptGrab = rcWindow.CenterPoint();
    // Sets by hand the two marks that a press on the text in full view leaves behind, so the drop
    // can be tested without a real drag.
    Dlg()->m_bDragging = 1;
    Dlg()->m_bMovePending = 1;
    const CRect rcWork = WorkAreaOf(Dlg());
    ::SetCursorPos(rcWindow.CenterPoint().x, rcWork.bottom - 2);
    // The move waiting since the press is carried out when this message arrives. Since the window
    // is docked, the cursor's distance from m_ptGrab must not count.
    Dlg()->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, 0);
    EXPECT_EQ(0, Dlg()->m_bMovePending);
    Dlg()->GetWindowRect(&rcWindow);
    EXPECT_EQ(rcDock, rcWindow);
    EXPECT_TRUE(Inside(rcWork, rcWindow));
}

TEST_F(NewsTextTest, AWindowDroppedPastTheScreensEdgeStaysOnTheScreenAtItsSize)
{
    OpenWithText("text", TRUE);
    CRect rcStart;
    Dlg()->GetWindowRect(&rcStart);
    const CRect rcWork = WorkAreaOf(Dlg());
    struct Drop
    {
        const char* pszName;
        CPoint ptTo; // where the cursor is let go
    };
    // The targets lie on the last and the first pixel of the work area, because the cursor itself
    // cannot usefully go further out than the screen.
    const Drop drops[] = {{"past the bottom right", CPoint(rcWork.right - 1, rcWork.bottom - 1)},
                          {"past the top left", CPoint(rcWork.left, rcWork.top)}};
    for (const Drop& drop : drops)
    {
        SCOPED_TRACE(drop.pszName);
        CRect rcWindow;
        Dlg()->GetWindowRect(&rcWindow);
        // Grabbed at its far corner: the drop takes the window past the edge.
        Dlg()->m_ptGrab = drop.ptTo.x > rcWindow.CenterPoint().x ? CPoint(rcWindow.left, rcWindow.top)
                                                                 : CPoint(rcWindow.right - 1, rcWindow.bottom - 1);
        Dlg()->m_bDragging = 1;
        Dlg()->m_bMovePending = 1;
        ::SetCursorPos(drop.ptTo.x, drop.ptTo.y);
        Dlg()->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, 0);
        CRect rcMoved;
        Dlg()->GetWindowRect(&rcMoved);
        EXPECT_TRUE(Inside(rcWork, rcMoved))
            << rcMoved.left << "," << rcMoved.top << " " << rcMoved.right << "," << rcMoved.bottom;
        // Compared with the size before both drops, so shrinking to fit is found even if it builds
        // up from one drop to the next.
        EXPECT_EQ(rcStart.Size(), rcMoved.Size());
    }
}

// Going to normal view adds a frame and a caption around the former client area. At the screen's
// corner that growth would push the left and top parts off the screen, so the window has to be
// moved in as well.
TEST_F(NewsTextTest, NormalViewAfterAFullViewAtTheScreensCornerStaysOnTheScreen)
{
    OpenWithText("text", TRUE);
    ASSERT_EQ(1, Dlg()->m_bFullView);
    const CRect rcWork = WorkAreaOf(Dlg());
    CRect rcFull;
    Dlg()->GetWindowRect(&rcFull);
    // Docked over a pane at the screen's left and top edge.
    Dlg()->MoveWindow(rcWork.left, rcWork.top, rcFull.Width(), rcFull.Height());
    // Read before the switch, because the normal view's size is worked out from the full view's
    // client area.
    CRect rcClientBefore;
    Dlg()->GetClientRect(&rcClientBefore);
    Command(ID_NEWSTEXT_NORMAL_VIEW);
    ASSERT_EQ(0, Dlg()->m_bFullView);
    CRect rcNormal;
    Dlg()->GetWindowRect(&rcNormal);
    EXPECT_TRUE(Inside(rcWork, rcNormal)) << rcNormal.left << "," << rcNormal.top;
    // Its first toolbar button and the text's first character are on the screen.
    CRect rcText;
    Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetWindowRect(&rcText);
    EXPECT_GE(rcText.left, rcWork.left);
    CRect rcButton;
    CToolBar* pBar = static_cast<CToolBar*>(Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID));
    ASSERT_NE(nullptr, pBar);
    pBar->GetItemRect(0, &rcButton);
    pBar->ClientToScreen(&rcButton);
    EXPECT_GE(rcButton.left, rcWork.left);
    // The size the view switch gives: the former area grown by the frame and the caption.
    EXPECT_EQ(rcClientBefore.Width() + 6 + 30, rcNormal.Width());
    // For a former client area of 500 by 200 the window becomes 536 wide and 261 high: 36 more in
    // both directions, and 25 more in height.
    EXPECT_EQ(rcClientBefore.Height() + 6 + 30 + 25, rcNormal.Height());
}

TEST_F(NewsTextTest, EveryToolbarButtonHasItsTip)
{
    OpenWithText("text");
    CWnd* pBar = Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID);
    ASSERT_NE(nullptr, pBar);
    HWND hTips = (HWND)pBar->SendMessage(TB_GETTOOLTIPS);
    ASSERT_NE((HWND)NULL, hTips) << "the bar has a tip window";
    const int nButtons = (int)pBar->SendMessage(TB_BUTTONCOUNT);
    int nWithCommand = 0;
    for (int i = 0; i < nButtons; i++)
    {
        TBBUTTON button = {};
        pBar->SendMessage(TB_GETBUTTON, i, (LPARAM)&button);
        // Separators sit among the buttons but carry no command, so there is no tip to look for.
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        nWithCommand++;
        // The tip window asks the bar's owner for the text, as when the cursor rests on the button.
        wchar_t szText[80] = L"";
        // A tool is found by its owner window and its id together: here the bar and the button's
        // command. The buffer receives the text, and the message is told its size in characters,
        // not bytes.
        TTTOOLINFOW info = {};
        info.cbSize = sizeof(info);
        info.hwnd = pBar->GetSafeHwnd();
        info.uId = (UINT_PTR)button.idCommand;
        info.lpszText = szText;
        ::SendMessageW(hTips, TTM_GETTEXTW, sizeof(szText) / sizeof(szText[0]), (LPARAM)&info);
        CString strFull, strTip;
        ASSERT_TRUE(strFull.LoadString((UINT)button.idCommand)) << button.idCommand;
        // The resource string holds two parts divided by a line feed, and part 1 is the tip. From
        // "Shows the next title\nNext" it takes "Next".
        ASSERT_TRUE(AfxExtractSubString(strTip, strFull, 1, '\n'));
        EXPECT_EQ(AfxGbkToWide(strTip), std::wstring(szText)) << button.idCommand;
        // Without this check a missing tip and an empty resource part would count as equal.
        EXPECT_FALSE(strTip.IsEmpty());
    }
    // Keeps the test from passing on a bar that has only separators or no buttons at all.
    EXPECT_GE(nWithCommand, 7);
}

TEST_F(NewsTextTest, Keys)
{
    AddTitles(4);
    Open(1);
    ASSERT_TRUE(IsOpen());
    const HWND hBox = Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd();
    CNewsTitleList& list = m_pPane->GetTitleList();
    struct Case
    {
        bool bToWindow; // the key goes to the window itself, else to the text box
        UINT nKey;
        int nSelection;
    };
    // Each row goes on from the selection the one before left, starting at 1: down to 2, up to 1,
    // 0 and again 0 at the top, then 1, 2, 1, 0. Key 187 steps forward like VK_ADD and 189 back
    // like VK_SUBTRACT.
    const Case cases[] = {{false, VK_DOWN, 2}, {false, VK_UP, 1}, {false, VK_UP, 0},      {false, VK_UP, 0},
                          {true, VK_ADD, 1},   {true, 187, 2},    {true, VK_SUBTRACT, 1}, {true, 189, 0}};
    for (const Case& c : cases)
    {
        PressKey(c.bToWindow ? Dlg()->GetSafeHwnd() : hBox, c.nKey);
        EXPECT_EQ(c.nSelection, list.GetCurSel()) << c.nKey;
        EXPECT_EQ("title" + std::to_string(c.nSelection + 1), TitleText()) << c.nKey;
    }
    // The window's number stays the opened title's.
    EXPECT_EQ(2, Dlg()->m_nNewsNumber);
    // Enter in full view: normal view; Enter and Esc in normal view close.
    for (UINT nKey : {VK_RETURN, VK_ESCAPE})
    {
        // The first pass ends with the window closed, so the second has to open it again. An open
        // window is left alone, as Open on its own title would close it.
        if (!IsOpen())
            Open(0);
        ASSERT_TRUE(IsOpen());
        Command(ID_NEWSTEXT_FULL_VIEW);
        PressKey(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), nKey);
        ASSERT_TRUE(IsOpen()) << nKey;
        EXPECT_EQ(0, Dlg()->m_bFullView) << nKey;
        // The box is looked up anew for each press instead of using hBox, because closing and
        // reopening makes new windows and leaves the old handle dead.
        PressKey(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), nKey);
        EXPECT_FALSE(IsOpen()) << nKey;
    }
}

TEST_F(NewsTextTest, TheCtrlKeyOpensOrStopsPlayback)
{
    AddTitles(2);
    Open(0);
    ASSERT_TRUE(IsOpen());
    const HWND hBox = Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd();
    // Off: the settings dialog.
    m_recorder.m_dialogs.clear();
    PressKey(hBox, VK_CONTROL);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(IDD_NEWSCIRCLE), m_recorder.m_dialogs[0].m_lpszTemplateName);
    // On: the question; No keeps it, Yes stops it without writing IsSet.
    WriteIni("NewsCircle", "IsSet", "1");
    Open(1);
    ASSERT_TRUE(IsOpen());
    // The playback setting was written before this opening, which is what starts the timer; the
    // window opened earlier did not have it running.
    ASSERT_EQ(NEWSTEXT_TITLE_TIMER, Dlg()->GetRunningTimer());
    const HWND hBox2 = Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd();
    m_recorder.m_boxes.clear();
    // The answers are used in order: No for the first question, which must leave flag and timer as
    // they were, and Yes for the second.
    m_recorder.m_boxAnswers = {IDNO, IDYES};
    PressKey(hBox2, VK_CONTROL);
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("您要取消新闻的循环播报吗?", (LPCTSTR)m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(1, Dlg()->m_bCircle);
    EXPECT_EQ(NEWSTEXT_TITLE_TIMER, Dlg()->GetRunningTimer());
    PressKey(hBox2, VK_CONTROL);
    EXPECT_EQ(0, Dlg()->m_bCircle);
    EXPECT_EQ(0u, Dlg()->GetRunningTimer());
    EXPECT_EQ("1", ReadIni("NewsCircle", "IsSet"));
}

TEST_F(NewsTextTest, ContextMenuStates)
{
    AddTitles(1);
    Open(0);
    ASSERT_TRUE(IsOpen());
    struct Item
    {
        UINT nState;
        std::string strText;
    };
    // Looks in the latest recorded menu only, so each new popup must come before the checks meant
    // for it. A menu without the command gives false, which is also how absence is tested.
    auto Find = [](const CPopupMenuRecorder& rec, UINT nID, Item& item)
    {
        if (rec.m_calls.empty())
            return false;
        for (const CPopupMenuItem& i : rec.m_calls.back().m_items)
            if (i.m_nID == nID)
            {
                item = Item{i.m_nState, (LPCTSTR)i.m_strText};
                return true;
            }
        return false;
    };
    // While the scope lives, popups go to this recorder with their items and position, so the test
    // can read them afterwards.
    CPopupMenuRecorder rec;
    CPopupMenuAnswerScope scope(&rec);
    ::PostMessageW(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    PumpProgram();
    ASSERT_EQ(1u, rec.m_calls.size());
    Item item;
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_CIRCLE_SETTINGS, item));
    EXPECT_FALSE(item.nState & MF_GRAYED);
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_CIRCLE_CANCEL, item));
    EXPECT_TRUE(item.nState & MF_GRAYED);
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_SCROLL_BAR, item));
    EXPECT_TRUE(item.nState & MF_CHECKED);
    const struct
    {
        UINT nID;
        UINT nString;
        // The entry for the view already in use is grey: the window is in normal view here, so
        // only that row is true.
        bool bGrayed;
    } appended[] = {{ID_NEWSTEXT_FULL_VIEW, 57, false},
                    {ID_NEWSTEXT_NORMAL_VIEW, 58, true},
                    {ID_NEWSTEXT_PREV_TITLE, 59, false},
                    {ID_NEWSTEXT_NEXT_TITLE, 60, false},
                    {ID_NEWSTEXT_CLOSE, 61, false}};
    for (const auto& a : appended)
    {
        ASSERT_TRUE(Find(rec, a.nID, item)) << a.nID;
        CString strExpected;
        strExpected.LoadString(a.nString);
        EXPECT_FALSE(strExpected.IsEmpty());
        EXPECT_EQ((LPCTSTR)strExpected, item.strText);
        EXPECT_EQ(a.bGrayed, (item.nState & MF_GRAYED) != 0) << a.nID;
    }
    // Playing, full view, no scroll bar: the states turn.
    Dlg()->m_bCircle = 1;
    // The flags are set directly, so the menu is tested on the state it reads, without starting
    // playback or rebuilding the box.
    Dlg()->m_bVScroll = 0;
    Command(ID_NEWSTEXT_FULL_VIEW);
    // Sent to the window itself, while the first press was posted to the text box; both must bring
    // up the menu.
    Dlg()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(2u, rec.m_calls.size());
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_CIRCLE_SETTINGS, item));
    EXPECT_TRUE(item.nState & MF_GRAYED);
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_CIRCLE_CANCEL, item));
    EXPECT_FALSE(item.nState & MF_GRAYED);
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_SCROLL_BAR, item));
    EXPECT_FALSE(item.nState & MF_CHECKED);
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_FULL_VIEW, item));
    EXPECT_TRUE(item.nState & MF_GRAYED);
    ASSERT_TRUE(Find(rec, ID_NEWSTEXT_NORMAL_VIEW, item));
    EXPECT_FALSE(item.nState & MF_GRAYED);
    Dlg()->m_bCircle = 0;
    // The toolbar's menu button: the submenu without the appended items, at the button.
    Command(ID_NEWSTEXT_NORMAL_VIEW);
    Command(ID_NEWSTEXT_MENU_BUTTON);
    ASSERT_EQ(3u, rec.m_calls.size());
    // The close command is among the appended items, so its absence together with the settings
    // command's presence tells the two menus apart.
    EXPECT_FALSE(Find(rec, ID_NEWSTEXT_CLOSE, item));
    EXPECT_TRUE(Find(rec, ID_NEWSTEXT_CIRCLE_SETTINGS, item));
    CToolBar* pBar = static_cast<CToolBar*>(CWnd::FromHandle(Dlg()->GetDlgItem(NEWSTEXT_TOOLBAR_ID)->GetSafeHwnd()));
    RECT rcButton;
    ::SendMessageW(pBar->GetSafeHwnd(), TB_GETRECT, ID_NEWSTEXT_MENU_BUTTON, (LPARAM)&rcButton);
    // The menu should hang below the button, so its origin is the button's lower left corner,
    // converted from the bar's client coordinates to the screen.
    CPoint ptCorner(rcButton.left, rcButton.bottom);
    ::ClientToScreen(pBar->GetSafeHwnd(), &ptCorner);
    EXPECT_EQ(ptCorner.x, rec.m_calls.back().m_x);
    EXPECT_EQ(ptCorner.y, rec.m_calls.back().m_y);
}

namespace
{
// Runs the program's messages until the pointer's move to its new place has
// reached a window of this thread (the display sends it when it gets to it),
// or a second has passed (a pointer already there sends none).
void PumpUntilThePointerMoveArrived()
{
    const DWORD dwStart = ::GetTickCount();
    // PumpProgram returns true once it has handled a pointer move. The unsigned subtraction gives
    // the right time even if the tick counter wraps to zero in between.
    while (!PumpProgram() && ::GetTickCount() - dwStart < 1000)
        ::MsgWaitForMultipleObjects(0, NULL, FALSE, 20, QS_ALLINPUT);
}
} // namespace

TEST_F(NewsTextTest, APressInFullViewGoesToTheFrameAndTheWindowFollowsTheDrop)
{
    OpenWithText("text", TRUE);
    ASSERT_EQ(1, Dlg()->m_bFullView);
    CRect rcWindow;
    Dlg()->GetWindowRect(&rcWindow);
    const CPoint ptCursor(rcWindow.left + 40, rcWindow.top + 90);
    ::SetCursorPos(ptCursor.x, ptCursor.y);
    CPoint ptNow;
    ::GetCursorPos(&ptNow);
    // If the system did not put the cursor there, every position below would be off, so the test
    // ends here with the plain cause.
    ASSERT_EQ(ptCursor, ptNow);
    // The pointer's own move comes before the press, as it does for a user.
    PumpUntilThePointerMoveArrived();
    m_host.m_presses.clear();
    ::PostMessageW(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(37, 87));
    PumpProgram();
    EXPECT_EQ(1, Dlg()->m_bDragging);
    EXPECT_EQ(1, Dlg()->m_bMovePending);
    // The grab point is kept in screen coordinates, so it can be compared directly with the cursor
    // when the drop comes.
    EXPECT_EQ(ptCursor, Dlg()->m_ptGrab);
    ASSERT_EQ(1u, m_host.m_presses.size());
    EXPECT_EQ((WPARAM)MK_LBUTTON, m_host.m_presses[0].wParam);
    // The window's point (65 pixels up from its corner) in the frame's client coordinates.
    CPoint ptExpected(ptCursor.x - rcWindow.left, ptCursor.y - rcWindow.top - 65);
    // The point is (40, 90 - 65) = (40, 25) in the text window. It goes through screen coordinates
    // because the two windows share no other origin.
    Dlg()->ClientToScreen(&ptExpected);
    m_host.ScreenToClient(&ptExpected);
    EXPECT_EQ(ptExpected, m_host.m_presses[0].pt);
    // The frame may drag the window for that press, once.
    EXPECT_TRUE(m_pPane->TakeDragPress());
    // Taking the press uses it up, so one press cannot start a second drag.
    EXPECT_FALSE(m_pPane->TakeDragPress());
    // The user dropped the outline 30 right and 20 down: the window follows.
    ::PostMessageW(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), WM_LBUTTONUP, 0, 0);
    PumpProgram();
    EXPECT_EQ(0, Dlg()->m_bDragging);
    ::SetCursorPos(ptCursor.x + 30, ptCursor.y + 20);
    // The release ended the dragging but left the move waiting. It is done now, by the cursor's
    // distance from the grab point: 30 right and 20 down.
    Dlg()->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, 0);
    EXPECT_EQ(0, Dlg()->m_bMovePending);
    CRect rcMoved;
    Dlg()->GetWindowRect(&rcMoved);
    EXPECT_EQ(rcWindow.left + 30, rcMoved.left);
    EXPECT_EQ(rcWindow.top + 20, rcMoved.top);
    // A double click on the text in full view hides the window.
    ::PostMessageW(Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetSafeHwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                   MAKELPARAM(37, 87));
    PumpProgram();
    EXPECT_FALSE(Dlg()->IsWindowVisible());
}

TEST_F(NewsTextTest, TheRectangleIsStoredAndRestored)
{
    AddTitles(1);
    struct Case
    {
        RECT rc;
        bool bUsed;
    };
    // The rows stand on both sides of the limits: a left edge of 970 is still used and 971 is not,
    // a top of 768 is used, and rectangles wholly left of or above the screen's origin are
    // refused.
    const Case cases[] = {{{970, 300, 1270, 500}, true},
                          {{971, 300, 1271, 500}, false},
                          {{100, 768, 500, 968}, true},
                          {{-300, 100, -10, 300}, false},
                          {{100, -300, 400, -20}, false}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(AfxWriteProfileStructToFile(g_szUserIniFile, "NewsResult", "rect", (void*)&c.rc, sizeof(c.rc)));
        Open(0);
        // If the title was already showing, the first call closed the window, and this one opens
        // it again with the stored rectangle.
        if (!IsOpen())
            Open(0);
        ASSERT_TRUE(IsOpen());
        CRect rcWindow;
        Dlg()->GetWindowRect(&rcWindow);
        if (c.bUsed)
            EXPECT_EQ(CRect(c.rc), rcWindow) << c.rc.left;
        else
        {
            // A refused rectangle is replaced as a whole: the window gets its default size of 700
            // by 200 and is centred across the screen. One pixel of difference is allowed for
            // halving odd widths.
            EXPECT_EQ(700, rcWindow.Width()) << c.rc.left;
            EXPECT_EQ(200, rcWindow.Height()) << c.rc.left;
            const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
            EXPECT_LE(std::abs(rcWindow.CenterPoint().x - cxScreen / 2), 1) << c.rc.left;
        }
        Open(0); // closes
        ASSERT_FALSE(IsOpen());
    }
    // Closing writes the rectangle in full view too.
    Open(0);
    ASSERT_TRUE(IsOpen());
    Command(ID_NEWSTEXT_FULL_VIEW);
    Dlg()->MoveWindow(123, 234, 456, 210);
    Command(ID_NEWSTEXT_CLOSE);
    PumpProgram();
    EXPECT_FALSE(IsOpen());
    RECT rcStored;
    ASSERT_TRUE(AfxGetProfileStructFromFile(g_szUserIniFile, "NewsResult", "rect", &rcStored, sizeof(rcStored)));
    EXPECT_EQ(CRect(123, 234, 123 + 456, 234 + 210), CRect(rcStored));
}

TEST_F(NewsTextTest, TheIconComesFromTheFileElseTheProgram)
{
    CNewsTextDlg dlgDefault(m_pPane);
    // The icon is chosen in the constructor, so the objects can be compared without making their
    // windows.
    const HICON hDefault = dlgDefault.m_hIcon;
    // Not an icon file: the program's icon.
    const std::string strBad = m_user->PathOf("bad.ico");
    FILE* f = fopen(strBad.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("no icon", f);
    fclose(f);
    WriteIni("TitleBar", "IconPath", strBad.c_str());
    CNewsTextDlg dlgBad(m_pPane);
    EXPECT_EQ(hDefault, dlgBad.m_hIcon);
    // A real icon file.
    WriteIni("TitleBar", "IconPath", AfxWideToGbk(simlaunch::DosPath(NEWS_TEST_ICON).c_str()).c_str());
    CNewsTextDlg dlgFile(m_pPane);
    EXPECT_NE(nullptr, dlgFile.m_hIcon);
    EXPECT_NE(hDefault, dlgFile.m_hIcon);
    ASSERT_TRUE(dlgFile.Create(m_pPane));
    // Having loaded the icon is not enough: the window must also have been given it, which it
    // tells through WM_GETICON.
    EXPECT_EQ((LRESULT)dlgFile.m_hIcon, dlgFile.SendMessage(WM_GETICON, ICON_BIG, 0));
    dlgFile.m_pPane = nullptr; // no notice to the pane
    dlgFile.DestroyWindow();
}

// A window whose toolbar cannot be loaded.
class CNoBarTextDlg : public CNewsTextDlg
{
public:
    explicit CNoBarTextDlg(CWnd* pPane) : CNewsTextDlg(pPane) {}

protected:
    // Replaces only the loading step, so the rest of the creation runs as usual and meets a real
    // failure.
    BOOL LoadToolBarResource(CToolBar&) override { return FALSE; }
};

TEST_F(NewsTextTest, AToolbarThatCannotBeMadeIsSaidAndTheWindowWorks)
{
    CNoBarTextDlg dlg(m_pPane);
    m_recorder.m_boxes.clear();
    // Set before Create, because creation already shows the text; the view switches below then
    // show it again.
    dlg.m_strText = "body";
    ASSERT_TRUE(dlg.Create(m_pPane));
    ASSERT_FALSE(m_recorder.m_boxes.empty());
    EXPECT_STREQ("ToolBar Error!!", (LPCTSTR)m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(nullptr, dlg.m_pToolBar);
    EXPECT_EQ(nullptr, dlg.GetDlgItem(NEWSTEXT_TOOLBAR_ID));
    // Both switches hide or show the toolbar when there is one, so they are run here to prove that
    // they manage without it.
    dlg.SendMessage(WM_COMMAND, ID_NEWSTEXT_FULL_VIEW);
    dlg.SendMessage(WM_COMMAND, ID_NEWSTEXT_NORMAL_VIEW);
    EXPECT_EQ("body\r\n\r\n", TextOf(dlg.GetDlgItem(IDC_NEWSTEXT_TEXT)));
    dlg.m_pPane = nullptr;
    dlg.DestroyWindow();
}

TEST_F(NewsTextTest, FontSizeScrollBarAndProgress)
{
    // Long enough for the box to scroll.
    std::string strLong;
    for (int i = 0; i < 60; i++)
        strLong += "line " + std::to_string(i) + "\r\n";
    OpenWithText(strLong);
    LOGFONT lf;
    Dlg()->GetTextFont(lf);
    // Starts close to zero, so the steps cross from negative to positive heights, where the sign
    // changes its meaning.
    lf.lfHeight = -2;
    Dlg()->SetTextFont(lf);
    const struct
    {
        UINT nID;
        int nHeight;
    } steps[] = {{ID_NEWSTEXT_FONT_SMALLER, 0},
                 {ID_NEWSTEXT_FONT_SMALLER, 2},
                 {ID_NEWSTEXT_FONT_LARGER, 4},
                 {ID_NEWSTEXT_FONT_SMALLER, 2},
                 {ID_NEWSTEXT_FONT_LARGER, 4}};
    // -2 smaller is 0, 0 smaller is 2 (a positive cell height), larger adds 2 to it.
    for (const auto& s : steps)
    {
        Command(s.nID);
        Dlg()->GetTextFont(lf);
        EXPECT_EQ(s.nHeight, lf.lfHeight) << s.nID;
    }
    lf.lfHeight = -12;
    Dlg()->SetTextFont(lf);
    Command(ID_NEWSTEXT_FONT_LARGER);
    Dlg()->GetTextFont(lf);
    // A negative height gives the character size, so larger means further from zero: -12 becomes
    // -14, just as a positive 2 becomes 4.
    EXPECT_EQ(-14, lf.lfHeight);
    // The box shows the window's font.
    HFONT hBoxFont = (HFONT)Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->SendMessage(WM_GETFONT);
    // Compares handles, not descriptions: the box must use the very font the window holds, since
    // each change of size makes a new one.
    EXPECT_EQ(Dlg()->m_fontText.GetSafeHandle(), (HGDIOBJ)hBoxFont);
    // The scroll bar, written as "%d": the box's client area widens by the bar.
    auto BoxClientWidth = [&]()
    {
        CRect rc;
        Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->GetClientRect(&rc);
        return rc.Width();
    };
    EXPECT_EQ(1, Dlg()->m_bVScroll);
    const int nWithBar = BoxClientWidth();
    Command(ID_NEWSTEXT_SCROLL_BAR);
    EXPECT_EQ(0, Dlg()->m_bVScroll);
    EXPECT_EQ("0", ReadIni("NewsCircle", "VSScroll"));
    // The box keeps its outer size, so the width taken by the bar is all that its client area can
    // gain.
    EXPECT_EQ(nWithBar + ::GetSystemMetrics(SM_CXVSCROLL), BoxClientWidth());
    Command(ID_NEWSTEXT_SCROLL_BAR);
    EXPECT_EQ("1", ReadIni("NewsCircle", "VSScroll"));
    EXPECT_EQ(nWithBar, BoxClientWidth());
    // Progress of a request naming the window.
    Dlg()->SendMessage(WM_NETREQ_PROGRESS, 0, 40);
    EXPECT_EQ(40, m_frameService.m_nPercent);
    EXPECT_EQ("正在取新闻内容", m_frameService.m_strLabel);
}

TEST_F(NewsTextTest, FontAndColoursAreKeptAfterAClose)
{
    AddTitles(2);
    Open(0);
    ASSERT_TRUE(IsOpen());
    LOGFONT lf;
    Dlg()->GetTextFont(lf);
    // Values unlike the defaults are chosen, so finding them again after the close proves they
    // were carried over. The pane holds them while no window is open, and the next opening takes
    // them from there.
    lf.lfHeight = -20;
    Dlg()->SetTextFont(lf);
    Dlg()->m_crBack = RGB(1, 2, 3);
    Dlg()->m_crText = RGB(4, 5, 6);
    Command(ID_NEWSTEXT_CLOSE);
    PumpProgram();
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(-20, m_pPane->GetTextFontDescription().lfHeight);
    EXPECT_EQ(RGB(1, 2, 3), m_pPane->GetTextBack());
    EXPECT_EQ(RGB(4, 5, 6), m_pPane->GetTextFore());
    Open(1);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(RGB(1, 2, 3), Dlg()->m_crBack);
    EXPECT_EQ(RGB(4, 5, 6), Dlg()->m_crText);
    Dlg()->GetTextFont(lf);
    EXPECT_EQ(-20, lf.lfHeight);
    // The text box is painted in those colours.
    CWnd* pBox = Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT);
    CClientDC dc(pBox);
    // Asks the window the way the box does before painting. A read-only edit box sends the static
    // message, not the one for edit controls. The handler answers with a brush and also sets both
    // colours in the DC, so all three are checked.
    HBRUSH hBrush = (HBRUSH)Dlg()->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.GetSafeHdc(), (LPARAM)pBox->GetSafeHwnd());
    ASSERT_NE(nullptr, hBrush);
    LOGBRUSH lb;
    ASSERT_EQ((int)sizeof(lb), ::GetObjectA(hBrush, sizeof(lb), &lb));
    EXPECT_EQ(RGB(1, 2, 3), lb.lbColor);
    EXPECT_EQ(RGB(4, 5, 6), ::GetTextColor(dc.GetSafeHdc()));
    EXPECT_EQ(RGB(1, 2, 3), ::GetBkColor(dc.GetSafeHdc()));
}

TEST_F(NewsTextTest, PreviousAndNextTitles)
{
    AddTitles(8);
    // Goes on top last, which makes index and number agree for the rest: index 0 is title50 and
    // index 1 to 8 are title1 to title8.
    AddTitle(50, 1, 0); // no content, on top
    ASSERT_EQ(9, m_pPane->GetTitleList().GetCount());
    Open(1);
    ASSERT_TRUE(IsOpen());
    CNewsTitleList& list = m_pPane->GetTitleList();
    struct Case
    {
        UINT nMessage;
        // For a step back, 1 lets it go round from the top to the end; with 0 it stays at the top
        // and shows nothing new.
        WPARAM wParam;
        // How many titles from the top take part; 0 means all, and a number above the list's
        // length counts as its length. With 5 the rows are 0 to 4: next from 4 goes to 0, and
        // previous from 7 comes in at 4.
        LPARAM lParam;
        int nFrom;
        int nTo;
        bool bShown;
    };
    const Case cases[] = {
        {WM_NEWS_NEXTTITLE, 0, 0, 3, 4, true},  {WM_NEWS_NEXTTITLE, 0, 0, 8, 0, true},
        {WM_NEWS_NEXTTITLE, 0, 5, 4, 0, true},  {WM_NEWS_NEXTTITLE, 0, 5, 5, 0, true},
        {WM_NEWS_NEXTTITLE, 0, 50, 8, 0, true}, {WM_NEWS_NEXTTITLE, 0, 50, 2, 3, true},
        {WM_NEWS_PREVTITLE, 0, 0, 3, 2, true},  {WM_NEWS_PREVTITLE, 1, 0, 0, 8, true},
        {WM_NEWS_PREVTITLE, 0, 0, 0, 0, false}, {WM_NEWS_PREVTITLE, 0, 5, 7, 4, true},
        {WM_NEWS_PREVTITLE, 1, 5, 0, 4, true},  {WM_NEWS_PREVTITLE, 0, 5, 3, 2, true},
        {WM_NEWS_PREVTITLE, 1, 50, 0, 8, true}, {WM_NEWS_PREVTITLE, 0, 50, 5, 4, true},
    };
    for (const Case& c : cases)
    {
        list.SetCurSel(c.nFrom);
        // A marker that is no real title: if it is still there afterwards, the step has shown
        // nothing.
        Dlg()->m_strTitle = "unchanged";
        m_pPane->SendMessage(c.nMessage, c.wParam, c.lParam);
        EXPECT_EQ(c.nTo, list.GetCurSel()) << c.nMessage << " " << c.nFrom << " " << c.lParam;
        const std::string strExpected =
            !c.bShown ? "unchanged" : (c.nTo == 0 ? "title50" : "title" + std::to_string(c.nTo));
        EXPECT_EQ(strExpected, (LPCTSTR)Dlg()->m_strTitle) << c.nMessage << " " << c.nFrom << " " << c.lParam;
    }
    // A title without content says so.
    list.SetCurSel(1);
    m_pPane->SendMessage(WM_NEWS_PREVTITLE, 0, 0);
    EXPECT_STREQ("新闻无内容", (LPCTSTR)Dlg()->m_strText);
    // The number belongs to the title opened by Open(1). Stepping changes the text and the
    // selection but not this number.
    EXPECT_EQ(1, Dlg()->m_nNewsNumber);
    // The window's commands step with no limit and no wrap.
    list.SetCurSel(0);
    Dlg()->m_strTitle = "unchanged";
    Command(ID_NEWSTEXT_PREV_TITLE);
    EXPECT_EQ(0, list.GetCurSel());
    EXPECT_STREQ("unchanged", (LPCTSTR)Dlg()->m_strTitle);
    list.SetCurSel(8);
    Command(ID_NEWSTEXT_NEXT_TITLE);
    // A step past the last title goes to index 0, as in the table's row from 8 with lParam 0.
    EXPECT_EQ(0, list.GetCurSel());
    EXPECT_STREQ("title50", (LPCTSTR)Dlg()->m_strTitle);
}

TEST_F(NewsTextTest, TheWindowsCommandsStayInTheWindow)
{
    AddTitles(1);
    Open(0);
    ASSERT_TRUE(IsOpen());
    // The pane's title font commands share these ids: the window's own font changes, the pane's list font does not.
    LOGFONT lfListBefore;
    ::GetObjectA(m_pPane->GetTitleList().m_fontTitle.GetSafeHandle(), sizeof(lfListBefore), &lfListBefore);
    LOGFONT lf;
    Dlg()->GetTextFont(lf);
    // Kept as a plain number, because lf is filled again after the command.
    const int nBefore = lf.lfHeight;
    Command(ID_NEWSTEXT_FONT_LARGER);
    Dlg()->GetTextFont(lf);
    EXPECT_NE(nBefore, lf.lfHeight);
    LOGFONT lfListAfter;
    ::GetObjectA(m_pPane->GetTitleList().m_fontTitle.GetSafeHandle(), sizeof(lfListAfter), &lfListAfter);
    EXPECT_EQ(lfListBefore.lfHeight, lfListAfter.lfHeight);
    // A command the window does not know goes nowhere.
    EXPECT_FALSE(Dlg()->OnCmdMsg(21133, CN_COMMAND, NULL, NULL));
}
} // namespace

namespace
{
// Carries data both ways: bOk tells the callback how to close the dialog, and the other members
// bring back what the dialog was opened with.
struct FontAnswer
{
    std::string strCaption;
    DWORD dwFlags = 0;
    LONG lInitialHeight = 0;
    bool bOk = true;
};

// Stands in for the user when a modal dialog comes up. FALSE means the dialog is not the one meant
// here; TRUE means it is answered, with the result in pnResult.
BOOL AnswerFont(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    FontAnswer* pAnswer = static_cast<FontAnswer*>(pContext);
    CCaptionFontDialog* pFont = dynamic_cast<CCaptionFontDialog*>(pDialog);
    if (pFont == nullptr)
        return FALSE;
    pAnswer->strCaption = pFont->GetCaption();
    pAnswer->dwFlags = pFont->m_cf.Flags;
    // Read before the answer overwrites the same structure, so it is the height the window passed
    // in.
    pAnswer->lInitialHeight = pFont->m_cf.lpLogFont->lfHeight;
    if (pAnswer->bOk)
    {
        // The choice is written where the real font dialog would leave it, so the window's code
        // after the dialog runs unchanged.
        pFont->m_cf.lpLogFont->lfHeight = -30;
        strcpy(pFont->m_cf.lpLogFont->lfFaceName, "宋体");
    }
    *pnResult = pAnswer->bOk ? IDOK : IDCANCEL;
    return TRUE;
}

TEST_F(NewsTextTest, TheTextFontDialog)
{
    OpenWithText("text");
    LOGFONT lf;
    Dlg()->GetTextFont(lf);
    FontAnswer answer;
    answer.bOk = false;
    m_recorder.m_pfnDialog = AnswerFont;
    m_recorder.m_pDialogContext = &answer;
    Command(ID_NEWSTEXT_TEXT_FONT);
    EXPECT_EQ("设置新闻详文字体", answer.strCaption);
    EXPECT_TRUE(answer.dwFlags & CF_SCREENFONTS);
    EXPECT_EQ(lf.lfHeight, answer.lInitialHeight);
    // The news font template when the language library has it.
    const bool bTemplate = AfxFindResourceHandle(MAKEINTRESOURCE(IDD_NEWS_FONT), RT_DIALOG) != NULL;
    // Either outcome is accepted, but the flag must match the resource: asking for a template that
    // cannot be found would keep the dialog from opening.
    EXPECT_EQ(bTemplate, (answer.dwFlags & CF_ENABLETEMPLATE) != 0);
    LOGFONT lfAfter;
    Dlg()->GetTextFont(lfAfter);
    EXPECT_EQ(lf.lfHeight, lfAfter.lfHeight) << "Cancel changes nothing";
    answer.bOk = true;
    Command(ID_NEWSTEXT_TEXT_FONT);
    Dlg()->GetTextFont(lfAfter);
    EXPECT_EQ(-30, lfAfter.lfHeight);
    EXPECT_STREQ("宋体", lfAfter.lfFaceName);
    // Checked after the font was replaced, so a box still holding the earlier font is found.
    EXPECT_EQ(Dlg()->m_fontText.GetSafeHandle(),
              (HGDIOBJ)Dlg()->GetDlgItem(IDC_NEWSTEXT_TEXT)->SendMessage(WM_GETFONT));
    // The callback's context points to the local answer, which ends with the test, so the callback
    // is taken out before that.
    m_recorder.m_pfnDialog = nullptr;
}
} // namespace
