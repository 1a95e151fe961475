// The main frame's caption and the per-view menu that follows it, full-screen
// mode, the saved window placement and the stock and status bar commands.
#include "MainFrameFixture.h"

#include "LangIds.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "Portvale.h"
#include "ZorvanicMgr.h"

#include <gtest/gtest.h>

namespace
{
// A quote pane whose group and title names are plain public members, so a test can fill them in
// after Replace() has put the pane in the page. The "quote pane" row sets 上海期货 and 期货抬头 and
// expects them joined as "商品:上海期货; 抬头:期货抬头".
class CCaptionQuotePane : public CPane, public IQuotePaneOperations
{
    DECLARE_DYNCREATE(CCaptionQuotePane)
public:
    CCaptionQuotePane() { m_nPaneType = PANE_TYPE_QUOTE; }
    CString m_strGroup;
    CString m_strTitles;
    CString GetGoodsGroupName() const override { return m_strGroup; }
    CString GetTitleGroupName() const override { return m_strTitles; }
};
IMPLEMENT_DYNCREATE(CCaptionQuotePane, CPane)

class CCaptionChartPane : public CPane, public IChartPaneOperations
{
    DECLARE_DYNCREATE(CCaptionChartPane)
public:
    CCaptionChartPane() { m_nPaneType = PANE_TYPE_CHART; }
    CString GetPaneTitle() override { return "铜1005 日线"; }
    // The idle test expects this same 110 back from GetViewMenuType(), so the two numbers must
    // change together.
    int GetMainGraphType() override { return 110; }
};
IMPLEMENT_DYNCREATE(CCaptionChartPane, CPane)

class FrameCaptionTest : public MainFrameFixture
{
protected:
    // Owns the session that the global GpPortvale borrows between SetUp() and TearDown().
    std::unique_ptr<CPortvale> m_pSession;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_pSession.reset(new CPortvale);
        // The server name the caption shows when ShowServer is 1; the expected strings in
        // kCaptionCases repeat it.
        m_pSession->m_strServerName = "行情一";
        GpPortvale = m_pSession.get();
    }
    void TearDown() override
    {
        // The base goes first, while GpPortvale still points at a live session, so whatever runs
        // during its clean-up can still read it. The global is then cleared before the session is
        // freed, which leaves no moment with a dangling pointer.
        MainFrameFixture::TearDown();
        GpPortvale = NULL;
        m_pSession.reset();
    }
    // Puts the pane in place of the active one; the page owns it then.
    template <class T>
    T* Replace()
    {
        // Needs a created frame with an active pane, whose style the new pane takes over. The
        // returned pointer is only borrowed. A failed replacement is reported but does not stop
        // the test, because EXPECT_TRUE does not return.
        T* pPane = new T;
        CPane* pOld = m_pFrame->GetActivePane();
        EXPECT_TRUE(m_pFrame->GetPage()->ReplacePane(pOld, pPane, pOld->GetStyle()));
        return pPane;
    }
    std::string Caption() const
    {
        // Reads the text the window really has, not the caption the coordinator remembers. The
        // tests compare the two, or set them apart on purpose.
        char szText[512] = "";
        ::GetWindowTextA(m_pFrame->m_hWnd, szText, sizeof(szText));
        return szText;
    }
    // Stands in for one idle pass by calling UpdateCaption() directly with the frame's current
    // view type and pane, so a test decides exactly how many passes run. The result is dropped;
    // tests that care about it call UpdateCaption() themselves.
    void Idle() { m_pFrame->UpdateCaption(m_pFrame->GetActiveViewType(), m_pFrame->GetActivePane()); }
};

// One row of the caption table: the settings and pane to set up, and the exact text expected from
// them.
struct CaptionCase
{
    const char* pszName;
    int nShowServer;
    int nPane;     // 0 empty pane, 1 quote pane, 2 chart pane
    int nViewType; // -1: the frame's
    const char* pszCaption;
};

// ShowServer 1 puts "-服务器:" and the server name right behind the title, and 0 leaves both out. An
// empty pane still leaves the last separator, so its caption ends in " - ". In the last row the
// chart pane's own title 铜1005 日线 gives way to 分时走势, because view type 11 is passed instead of the
// frame's.
const CaptionCase kCaptionCases[] = {
    {"empty pane with server", 1, 0, -1, "Quovex-服务器:行情一  - 页面一 - "},
    {"empty pane without server", 0, 0, -1, "Quovex - 页面一 - "},
    {"quote pane", 0, 1, -1, "Quovex - 页面一 - 商品:上海期货; 抬头:期货抬头"},
    {"chart pane", 1, 2, -1, "Quovex-服务器:行情一  - 页面一 - 铜1005 日线"},
    {"multi-chart view", 0, 2, 11, "Quovex - 页面一 - 分时走势"},
};

class FrameCaptionTableTest : public FrameCaptionTest, public ::testing::WithParamInterface<CaptionCase>
{
};

// Builds each row in the order settings, frame, document title, pane, and then updates the caption
// once. The title and the pane's names have to be set before that update, since the caption is put
// together from them.
TEST_P(FrameCaptionTableTest, CaptionJoinsTitleServerDocumentAndPane)
{
    const CaptionCase& c = GetParam();
    // Both keys are written before the frame exists, so a read at creation and a later one find
    // the same values.
    SetUserKey("TitleBar", "Text", "Quovex");
    SetUserKey("TitleBar", "ShowServer", std::to_string(c.nShowServer).c_str());
    ASSERT_TRUE(CreateFrame());
    m_pDoc->SetTitle("页面一");
    if (c.nPane == 1)
    {
        CCaptionQuotePane* pQuote = Replace<CCaptionQuotePane>();
        pQuote->m_strGroup = "上海期货";
        pQuote->m_strTitles = "期货抬头";
    }
    else if (c.nPane == 2)
        Replace<CCaptionChartPane>();
    // Any value from 0 up overrides the frame's view type; only the multi-chart row does so, with
    // 11.
    int nViewType = c.nViewType >= 0 ? c.nViewType : m_pFrame->GetActiveViewType();
    EXPECT_TRUE(m_pFrame->UpdateCaption(nViewType, m_pFrame->GetActivePane()));
    EXPECT_EQ(c.pszCaption, Caption());
    // The remembered caption has to match the window's text, as the coordinator compares against
    // it to decide whether to set the text again.
    EXPECT_EQ(c.pszCaption, std::string((LPCTSTR)CCoordinator::GetLastCaption()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameCaptionTableTest, ::testing::ValuesIn(kCaptionCases), framefixture::CaseName());

TEST_F(FrameCaptionTest, NoPaneOrNoDocumentGivesFalse)
{
    ASSERT_TRUE(CreateFrame());
    EXPECT_FALSE(m_pFrame->UpdateCaption(0, NULL));
    // A constructed pane whose window was not created: the pointer is valid but there is no
    // handle, which is a different case from the NULL above.
    CPane unmade;
    EXPECT_FALSE(m_pFrame->UpdateCaption(0, &unmade)) << "no window";
    // Without an active document.
    m_pFrame->SetActiveView(NULL);
    // The last check counts only if the frame really reports no active view after the call above,
    // so it is made conditional.
    CView* pView = m_pFrame->GetActiveView();
    if (pView == NULL)
    {
        EXPECT_FALSE(m_pFrame->UpdateCaption(0, m_pFrame->GetActivePane()));
    }
}

// Follows the menu handle over repeated passes: it has to settle for an unchanged pane and be
// replaced when a chart pane comes in. Comparing handles shows whether the menu was built anew,
// which its contents alone would not.
TEST_F(FrameCaptionTest, IdleWithoutChangeLeavesTheMenuBarAlone)
{
    ASSERT_TRUE(CreateFrame());
    Idle();
    HMENU hView = CCoordinator::GetViewMenu();
    ASSERT_NE(nullptr, hView) << "the empty pane's menu after the first pass";
    // The handle the coordinator keeps must be the very popup hanging in the bar, not a copy or
    // one already taken out.
    EXPECT_EQ(hView, ::GetSubMenu(Bar(), CCoordinator::FindViewMenuSlot(Bar())));
    EXPECT_EQ(0, CCoordinator::GetViewMenuType());
    // The second pass on an empty pane switches once more and clears the flag;
    // from then on nothing changes.
    Idle();
    // Read again, because the second pass may have put a new menu in place of the first.
    hView = CCoordinator::GetViewMenu();
    Idle();
    Idle();
    EXPECT_EQ(hView, CCoordinator::GetViewMenu());
    EXPECT_EQ(hView, ::GetSubMenu(Bar(), CCoordinator::FindViewMenuSlot(Bar())));
    // A chart pane: the chart's menu.
    Replace<CCaptionChartPane>();
    Idle();
    // The type now comes from the chart pane's GetMainGraphType(), where the empty pane gave 0.
    EXPECT_EQ(110, CCoordinator::GetViewMenuType());
    EXPECT_NE(hView, CCoordinator::GetViewMenu());
    hView = CCoordinator::GetViewMenu();
    Idle();
    EXPECT_EQ(hView, CCoordinator::GetViewMenu());
}

// Tells "not set again" from "set to the same text" by writing a foreign text straight into the
// window. If the next pass leaves 别的 standing, the coordinator compared with its remembered
// caption and skipped the call. A new document title then has to get through.
TEST_F(FrameCaptionTest, CaptionIsSetOnlyWhenItChanges)
{
    ASSERT_TRUE(CreateFrame());
    m_pDoc->SetTitle("甲");
    Idle();
    std::string strFirst = Caption();
    m_pFrame->SetWindowText("别的");
    Idle();
    EXPECT_EQ("别的", Caption()) << "same caption as last time: not set again";
    m_pDoc->SetTitle("乙");
    Idle();
    // Looks for the document part only, since this test fixes neither the title text nor the
    // server setting.
    EXPECT_NE(std::string::npos, Caption().find(" - 乙 - "));
    EXPECT_NE(strFirst, Caption());
}

// ---- Full screen ------------------------------------------------------------------------------

TEST_F(FrameCaptionTest, FullScreenMovesThePageOverTheScreenAndBack)
{
    ASSERT_TRUE(CreateFrame(700, 500));
    m_pFrame->SetWindowPos(NULL, 40, 30, 700, 500, SWP_NOZORDER);
    // Lets pending messages run first, so that the rectangles are measured on a finished layout.
    WindowTest::DrainMessages();
    CRect rcWindow, rcPage;
    m_pFrame->GetWindowRect(&rcWindow);
    m_pFrame->GetPage()->GetClientRect(&rcPage);
    // The page's client area in screen coordinates, comparable with the window rectangle.
    m_pFrame->GetPage()->ClientToScreen(&rcPage);
    const int cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = ::GetSystemMetrics(SM_CYSCREEN);

    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_FULL_SCREEN);
    EXPECT_TRUE(CCoordinator::IsFullScreen());
    // The rectangle from before the switch is kept, and leaving the mode has to bring it back.
    EXPECT_EQ(rcWindow, m_pFrame->GetNormalRect());
    CRect rcFull;
    m_pFrame->GetWindowRect(&rcFull);
    // The window is made larger than the screen so that its borders and bars fall outside and the
    // page fills it. For example, take a 700 wide window at left 40 whose page starts at 48 and is
    // 684 wide, on a 1920 wide screen. Left becomes 40 - 48 = -8 and the width 700 + 1920 - 684 =
    // 1936, so the page runs from 0 to 1920.
    EXPECT_EQ(CRect(rcWindow.left - rcPage.left, rcWindow.top - rcPage.top,
                    rcWindow.left - rcPage.left + rcWindow.Width() + cxScreen - rcPage.Width(),
                    rcWindow.top - rcPage.top + rcWindow.Height() + cyScreen - rcPage.Height()),
              rcFull);
    WindowTest::DrainMessages();
    CRect rcPageFull;
    m_pFrame->GetPage()->GetClientRect(&rcPageFull);
    m_pFrame->GetPage()->ClientToScreen(&rcPageFull);
    EXPECT_EQ(CRect(0, 0, cxScreen, cyScreen), rcPageFull) << "the page covers the screen";

    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_FULL_SCREEN);
    EXPECT_FALSE(CCoordinator::IsFullScreen());
    CRect rcBack;
    m_pFrame->GetWindowRect(&rcBack);
    EXPECT_EQ(rcWindow, rcBack);
}

TEST_F(FrameCaptionTest, FullScreenLimitsApplyOnlyInFullScreenMode)
{
    ASSERT_TRUE(CreateFrame());
    MINMAXINFO info = {};
    info.ptMaxSize = CPoint(11, 12);
    info.ptMaxTrackSize = CPoint(13, 14);
    // Outside full-screen mode the structure must come back as it went in, so the odd values 11 to
    // 14 serve as markers.
    CCoordinator::ApplyFullScreenLimits(&info);
    EXPECT_EQ(11, info.ptMaxSize.x);
    EXPECT_EQ(14, info.ptMaxTrackSize.y);
    m_pFrame->ToggleFullScreen();
    CRect rcFull;
    m_pFrame->GetWindowRect(&rcFull);
    CCoordinator::ApplyFullScreenLimits(&info);
    // In full-screen mode each limit is the window's size but not below a floor: 1280 by 1024 for
    // the maximum size and 1240 by 1024 for tracking. A window 1936 wide gives 1936 for both
    // widths, while one of 1100 would give 1280 and 1240. The casts are there because std::max
    // needs both arguments of one type.
    EXPECT_EQ(std::max(1280L, (long)rcFull.Width()), info.ptMaxSize.x);
    EXPECT_EQ(std::max(1024L, (long)rcFull.Height()), info.ptMaxSize.y);
    EXPECT_EQ(std::max(1240L, (long)rcFull.Width()), info.ptMaxTrackSize.x);
    EXPECT_EQ(std::max(1024L, (long)rcFull.Height()), info.ptMaxTrackSize.y);
}

// ---- Placement --------------------------------------------------------------------------------

TEST_F(FrameCaptionTest, PlacementIsSavedAndRestored)
{
    ASSERT_TRUE(CreateFrame());
    m_pFrame->SetWindowPos(NULL, 50, 60, 640, 480, SWP_NOZORDER);
    m_pFrame->SaveWindowPosition();
    // The keys hold edges, not sizes: Right is 50 + 640 = 690 and Bottom is 60 + 480 = 540.
    EXPECT_STREQ("50", UserKey("WindowPos", "Left"));
    EXPECT_STREQ("60", UserKey("WindowPos", "Top"));
    EXPECT_STREQ("690", UserKey("WindowPos", "Right"));
    EXPECT_STREQ("540", UserKey("WindowPos", "Bottom"));
    EXPECT_STREQ("0", UserKey("WindowPos", "FullScreen"));
    EXPECT_STREQ("0", UserKey("WindowPos", "IsIcon"));

    // New values go straight into the keys, so the rectangle checked below can only come from
    // reading them and not from the window's present place.
    SetUserKey("WindowPos", "Left", "20");
    SetUserKey("WindowPos", "Top", "25");
    SetUserKey("WindowPos", "Right", "520");
    SetUserKey("WindowPos", "Bottom", "425");
    m_pFrame->RestoreWindowPosition();
    CRect rect;
    m_pFrame->GetWindowRect(&rect);
    EXPECT_EQ(CRect(20, 25, 520, 425), rect);
    EXPECT_STREQ("0", UserKey("LockWindow", "Lock")) << "written back";
    EXPECT_NE(0u, m_pFrame->GetStyle() & WS_CAPTION);
}

// With no placement saved and the lock on, the window starts at -4, -4 and has the system's
// maximized size. If SM_CXMAXIMIZED is 1936, right is 1932.
TEST_F(FrameCaptionTest, PlacementDefaultsAndLockedFrame)
{
    ASSERT_TRUE(CreateFrame());
    SetUserKey("LockWindow", "Lock", "1");
    m_pFrame->RestoreWindowPosition();
    CRect rect;
    m_pFrame->GetWindowRect(&rect);
    EXPECT_EQ(-4, rect.left);
    EXPECT_EQ(-4, rect.top);
    EXPECT_EQ(::GetSystemMetrics(SM_CXMAXIMIZED) - 4, rect.right);
    // The system keeps a window within its largest tracking size.
    EXPECT_EQ(std::min(::GetSystemMetrics(SM_CYMAXIMIZED) - 4, -4 + ::GetSystemMetrics(SM_CYMAXTRACK)), rect.bottom);
    // A locked frame loses its caption, sizing border and both size buttons, so none of the four
    // bits may remain.
    EXPECT_EQ(0u, m_pFrame->GetStyle() & (WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
}

TEST_F(FrameCaptionTest, SavedFullScreenIsEnteredAgain)
{
    ASSERT_TRUE(CreateFrame());
    m_pFrame->ToggleFullScreen();
    m_pFrame->SaveWindowPosition();
    EXPECT_STREQ("1", UserKey("WindowPos", "FullScreen"));
    // Leaves the mode without saving, so the key still says 1 while the frame is normal again.
    // Only the restore can bring full screen back.
    m_pFrame->ToggleFullScreen();
    ASSERT_FALSE(CCoordinator::IsFullScreen());
    m_pFrame->RestoreWindowPosition();
    EXPECT_TRUE(CCoordinator::IsFullScreen());
}

TEST_F(FrameCaptionTest, ClosingMinimizedOpensMaximizedNextTime)
{
    ASSERT_TRUE(CreateFrame());
    m_pFrame->ShowWindow(SW_MINIMIZE);
    WindowTest::DrainMessages();
    ASSERT_TRUE(m_pFrame->IsIconic());
    m_pFrame->SaveWindowPosition();
    EXPECT_STREQ("1", UserKey("WindowPos", "IsIcon"));
    // The user directory outlives the frame, so the IsIcon key carries over to the second one.
    DestroyFrame();
    // The next start: ActivateFrame shows it maximized.
    ASSERT_TRUE(CreateFrame());
    m_pFrame->ActivateFrame();
    WindowTest::DrainMessages();
    EXPECT_TRUE(m_pFrame->IsZoomed());
}

// ---- Bars -------------------------------------------------------------------------------------

TEST_F(FrameCaptionTest, StatusBarCommandFlipsChecksAndWritesItsKey)
{
    // A news menu file gives the bar a popup at 6 (工具).
    ASSERT_TRUE(framefixture::WriteUserFile(*m_user, L"Data\\News\\Config\\NewsMenu.txt",
                                            "{甲}\r\n[1]一(E:-1);q\r\n{乙}\r\n[1]二(E:-1);r\r\n"));
    // The menu file has to be there before the frame is created, since the bar's layout depends on
    // it.
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(m_pFrame->IsStatusBarOn());
    CStatusBar* pStatus = m_pFrame->GetXStatusBar();
    ASSERT_NE(nullptr, pStatus);
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(m_pFrame->IsStatusBarOn());
    // The status bar's key is written at once by the command, unlike the stock bar's, which is
    // written when the frame goes.
    EXPECT_STREQ("0", UserKey("InterfaceBool", "StatusBar"));
    EXPECT_FALSE(pStatus->IsWindowVisible());
    // GetMenuState() answers -1 for an item it can't find, which has the checked bit set, so this
    // line also fails if the item is missing.
    EXPECT_EQ(0u, ::GetMenuState(Bar(), ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(m_pFrame->IsStatusBarOn());
    EXPECT_STREQ("1", UserKey("InterfaceBool", "StatusBar"));
    EXPECT_TRUE(pStatus->IsWindowVisible());
    EXPECT_NE(0u, ::GetMenuState(Bar(), ID_VIEW_STATUS_BAR, MF_BYCOMMAND) & MF_CHECKED);
    // A page's flag applied without a write.
    SetUserKey("InterfaceBool", "StatusBar", "7");
    // The command writes 0 or 1, so a 7 still in the key afterwards shows that this call wrote
    // nothing.
    m_pFrame->SetStatusBarFlag(FALSE);
    EXPECT_FALSE(pStatus->IsWindowVisible());
    EXPECT_STREQ("7", UserKey("InterfaceBool", "StatusBar"));
}

TEST_F(FrameCaptionTest, StatusBarCommandNeedsThePopupAtSix)
{
    ASSERT_TRUE(CreateFrame());
    const HMENU hSix = ::GetSubMenu(Bar(), 6);
    // Confirms the starting point: position 6 is either no popup at all or one without the status
    // bar item.
    ASSERT_TRUE(hSix == NULL || ::GetMenuState(hSix, ID_VIEW_STATUS_BAR, MF_BYCOMMAND) == (UINT)-1)
        << "no news menus: the tools popup is not at 6";
    m_pFrame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
    // The command is then ignored as a whole: the flag stays on and no key appears.
    EXPECT_TRUE(m_pFrame->IsStatusBarOn());
    EXPECT_STREQ("<none>", UserKey("InterfaceBool", "StatusBar"));
}

TEST_F(FrameCaptionTest, StockBarCommandFlipsTheTickerAndItsKey)
{
    // Two news menus, and three (the tools popup then one further along).
    for (const char* pszNewsMenu : {"{甲}\r\n[1]一(E:-1);q\r\n{乙}\r\n[1]二(E:-1);r\r\n",
                                    "{甲}\r\n[1]一(E:-1);q\r\n{乙}\r\n[1]二(E:-1);r\r\n{丙}\r\n[1]三(E:-1);s\r\n"})
    {
        SCOPED_TRACE(pszNewsMenu);
        // Each round ends with the key at 0, so it is set back to 1 for the next frame to start
        // with the bar on.
        SetUserKey("InterfaceBool", "StockBar", "1");
        ASSERT_TRUE(framefixture::WriteUserFile(*m_user, L"Data\\News\\Config\\NewsMenu.txt", pszNewsMenu));
        ASSERT_TRUE(CreateFrame());
        ASSERT_TRUE(m_pFrame->IsStockBarOn());
        CZorvanicMgr* pBars = m_pFrame->GetZorvanicMgr();
        // Whether the bar is visible at the start is not assumed; the checks only ask that each
        // command turns it over.
        BOOL bVisible = pBars->IsStockBarVisible();
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_STOCK_BAR);
        EXPECT_FALSE(m_pFrame->IsStockBarOn());
        EXPECT_EQ(!bVisible, pBars->IsStockBarVisible());
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_STOCK_BAR);
        EXPECT_TRUE(m_pFrame->IsStockBarOn());
        EXPECT_EQ(bVisible, pBars->IsStockBarVisible());
        // A third command leaves the bar off, so the key must change from the 1 set above to 0
        // once the frame is destroyed.
        m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_STOCK_BAR);
        DestroyFrame();
        EXPECT_STREQ("0", UserKey("InterfaceBool", "StockBar")) << "written when the frame goes";
    }
}
} // namespace
