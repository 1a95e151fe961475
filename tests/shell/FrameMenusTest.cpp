// The main frame's menus: the quote menu and its goods groups, the news menus,
// the per-view menu in item 4 of the menu bar, the board entries and the states
// set when a popup opens.
#include "MainFrameFixture.h"

#include "AppMode.h"
#include "EmptyPane.h"
#include "PaneServices.h"
#include "GraphDisplaySwitch.h"
#include "GroupManager.h"
#include "GroupServices.h"
#include "LangIds.h"
#include "ToolsIds.h"
#include "Portvale.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Texts = std::vector<std::string>;

// Fixture for tests that read the frame's menus as Windows holds them. Each test writes the menu
// text files first, then calls CreateFrame, because the frame's menus are expected complete as
// soon as it returns. After that the tests walk the bar by position or send the messages that
// opening a popup would send. No menu is ever tracked on screen, so nothing waits for input.
class FrameMenusTest : public MainFrameFixture
{
protected:
    // Holds the rights that decide which menu lines are accepted. GpPortvale points at it for the
    // length of a test.
    std::unique_ptr<CPortvale> m_pSession;
    // Receives the goods groups of the accepted quote lines and supplies the board groups.
    // GpUserGoodsGroups points at it, and a test may add groups before CreateFrame.
    std::unique_ptr<CGroupManager> m_pGroups;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // Exchanges 1 and 2, news source 1.
        m_pSession.reset(new CPortvale);
        // The rights are bit masks indexed by number: 0x06 has bits 1 and 2 set, so a line with
        // E:1 or E:2 passes and E:3 is refused. In the news mask 0x02 only bit 1 is set, so N:1
        // passes and N:3 does not. Lines with E:-1 appear in the menus with either mask.
        m_pSession->m_ExchangeRight[0] = 0x06;
        m_pSession->m_NewsSourceRight[0] = 0x02;
        GpPortvale = m_pSession.get();
        m_pGroups.reset(new CGroupManager(GROUP_KIND_USER_GOODS));
        GpUserGoodsGroups = m_pGroups.get();
    }
    void TearDown() override
    {
        // The base fixture is torn down while both globals still point at live objects. Then each
        // global is cleared before its object is freed, so at no moment does one point at freed
        // memory. Keep this order when adding another global.
        MainFrameFixture::TearDown();
        GpUserGoodsGroups = NULL;
        m_pGroups.reset();
        GpPortvale = NULL;
        m_pSession.reset();
    }
    void WriteQuoteMenu(const std::string& strText)
    {
        // ASSERT macros need a void function and return only from the function they stand in, so a
        // failed write is recorded but the calling test carries on. Call this before CreateFrame;
        // a file written later shows only after the menus are built again.
        ASSERT_TRUE(framefixture::WriteUserFile(*m_user, L"Data\\System\\QuoteMenu.txt", strText));
    }
    void WriteNewsMenu(const std::string& strText)
    {
        ASSERT_TRUE(framefixture::WriteUserFile(*m_user, L"Data\\News\\Config\\NewsMenu.txt", strText));
    }
    std::string BarText(int nPos) const
    {
        CString str;
        // FromHandle may hand out a temporary CMenu that MFC deletes at idle time, so the pointer
        // is used within the expression and not kept.
        CMenu::FromHandle(Bar())->GetMenuString((UINT)nPos, str, MF_BYPOSITION);
        return (LPCTSTR)str;
    }
    // Sends WM_INITMENUPOPUP for the bar's popup at the position.
    HMENU OpenPopup(int nPos)
    {
        // The low word of lParam is the popup's position and the high word 0 says it is not the
        // window menu. SendMessage returns after the handler has run, so the caller can read
        // checks, greying and texts at once. The handle stays valid for later openings of the same
        // popup.
        HMENU hPopup = ::GetSubMenu(Bar(), nPos);
        m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)hPopup, MAKELPARAM(nPos, 0));
        return hPopup;
    }
    static std::string ItemText(HMENU hMenu, UINT nId)
    {
        CString str;
        CMenu::FromHandle(hMenu)->GetMenuString(nId, str, MF_BYCOMMAND);
        return (LPCTSTR)str;
    }
    static bool IsChecked(HMENU hMenu, UINT nId)
    {
        // GetMenuState gives (UINT)-1 for an id that is not in the menu, and that value has every
        // bit set, so an absent item reads as checked. Where absence is possible, compare with
        // (UINT)-1 first.
        return (::GetMenuState(hMenu, nId, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    // Goes by position unless told otherwise; pass MF_BYCOMMAND together with a command id. An
    // absent item reads as grayed, for the same reason as in IsChecked.
    static bool IsGrayed(HMENU hMenu, UINT nPos, UINT nBy = MF_BYPOSITION)
    {
        return (::GetMenuState(hMenu, nPos, nBy) & MF_GRAYED) != 0;
    }
};

// The number in brackets is the nesting level, a star is a separator and the braces hold the
// menu's title. With the fixture's rights the E:3 line is refused. The SUB entry holds nothing but
// two separators, so it must vanish as a whole, while the level 1 star stays as a separator
// between the second and the last accepted line.
const char* const QUOTE_MENU = "测试报价菜单\r\n"
                               "{行情报价}\r\n"
                               "[1]上海期货(E:1);K:4,X:1,A:0\r\n"
                               "[1]大连商品(E:2);K:5,X:2,A:0\r\n"
                               "[1]郑州商品(E:3);K:6,X:3,A:0\r\n"
                               "[1]空组(SUB)\r\n"
                               "[2]*\r\n"
                               "[2]*\r\n"
                               "[1]*\r\n"
                               "[1]全部外汇(E:-1);K:12,X:1+2\r\n";

TEST_F(FrameMenusTest, QuoteMenuTakesTheAcceptedLinesAndTheirGroups)
{
    WriteQuoteMenu(QUOTE_MENU);
    ASSERT_TRUE(CreateFrame());
    HMENU hQuote = m_pFrame->GetDynamicQuoteMenu();
    ASSERT_NE(nullptr, hQuote);
    // The separators-only submenu is gone; the fixed part follows the lines.
    EXPECT_EQ((Texts{"上海期货", "大连商品", "-", "全部外汇", "-", "板块>", "选择商品组...", "-", "自定义商品组..."}),
              MenuTexts(hQuote));
    // The command id is derived from the K value of the line and not from its place in the menu:
    // K:4 gives 39499 + 4 = 39503, K:5 gives 39504 and K:12 gives 39511. The refused K:6 line
    // therefore shifts no id.
    EXPECT_EQ(39503u, ::GetMenuItemID(hQuote, 0)) << "39499 + key";
    EXPECT_EQ(39504u, ::GetMenuItemID(hQuote, 1));
    EXPECT_EQ(39511u, ::GetMenuItemID(hQuote, 3));
    EXPECT_EQ(33712u, ::GetMenuItemID(hQuote, 6));
    EXPECT_EQ(32777u, ::GetMenuItemID(hQuote, 8));
    // Into the bar at 1, titled from the second line.
    EXPECT_EQ("行情报价[&Q]", BarText(1));
    EXPECT_EQ(hQuote, ::GetSubMenu(Bar(), 1));
    // The groups of the accepted lines are in the manager.
    EXPECT_EQ(3, m_pFrame->GetQuoteMenuGroups());
    CTitleGroupItem* pGroup = m_pGroups->FindGroupByName("大连商品");
    ASSERT_NE(nullptr, pGroup);
    EXPECT_EQ(5, pGroup->m_byKey);
    EXPECT_EQ(nullptr, m_pGroups->FindGroupByName("郑州商品")) << "refused by rights";
}

TEST_F(FrameMenusTest, WithoutAQuoteMenuFileTheMenuHoldsTheFixedPartOnly)
{
    ASSERT_TRUE(CreateFrame());
    HMENU hQuote = m_pFrame->GetDynamicQuoteMenu();
    ASSERT_NE(nullptr, hQuote);
    EXPECT_EQ((Texts{"-", "板块>", "选择商品组...", "-", "自定义商品组..."}), MenuTexts(hQuote));
    // The title comes from the braces in the file, so without a file only the access key suffix is
    // left. The menu still takes position 1 in the bar, which is why the other menus keep their
    // places whether or not the file exists.
    EXPECT_EQ("[&Q]", BarText(1));
    EXPECT_EQ(0, m_pFrame->GetQuoteMenuGroups());
}

TEST_F(FrameMenusTest, RemoveEmptySubmenusCleansDepthFirst)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    HMENU hInner = ::CreatePopupMenu();
    ::AppendMenuA(hInner, MF_SEPARATOR, 0, NULL);
    HMENU hOuter = ::CreatePopupMenu();
    ::AppendMenuA(hOuter, MF_POPUP, (UINT_PTR)hInner, "inner");
    ::AppendMenuA(hOuter, MF_SEPARATOR, 0, NULL);
    menu.AppendMenu(MF_POPUP, (UINT_PTR)hOuter, "outer");
    menu.AppendMenu(MF_SEPARATOR);
    // The inner popup holds only a separator and is removed first. That leaves the outer one with
    // only a separator, so it goes too, and the top menu keeps its single separator. Working from
    // the top down would still find the inner popup inside the outer one and keep both. The return
    // value is TRUE when no real item remains.
    EXPECT_TRUE(CCoordinator::RemoveEmptySubmenus(&menu)) << "nothing but a separator is left";
    EXPECT_EQ(1u, menu.GetMenuItemCount());
    HMENU hKept = ::CreatePopupMenu();
    ::AppendMenuA(hKept, MF_STRING, 100, "item");
    menu.AppendMenu(MF_POPUP, (UINT_PTR)hKept, "kept");
    // Now one submenu has a command in it, so it is kept, the result turns FALSE and the count is
    // the separator plus that submenu.
    EXPECT_FALSE(CCoordinator::RemoveEmptySubmenus(&menu));
    EXPECT_EQ(2u, menu.GetMenuItemCount());
}

TEST_F(FrameMenusTest, TwoHeadersMakeTwoNewsMenus)
{
    WriteNewsMenu("{新闻来源}\r\n"
                  "[1]要闻(E:-1);type=1\r\n"
                  "[1]期货新闻(N:1);type=2\r\n"
                  "[1]外盘(N:3);type=3\r\n"
                  "[1]空的(SUB)\r\n"
                  "[2]*\r\n"
                  "{新闻查询}\r\n"
                  "[1]自选新闻(E:-1);mine\r\n");
    ASSERT_TRUE(CreateFrame());
    // Three commands out of five item lines: the N:3 line is refused by rights and the SUB entry
    // has no command in it. The command table runs on across both menus, so index 2 is the first
    // item of the second menu.
    ASSERT_EQ(3, m_pFrame->GetNewsCmdCount());
    EXPECT_STREQ("要闻", m_pFrame->GetNewsCmdText(0));
    EXPECT_STREQ("type=1", m_pFrame->GetNewsCmdQuery(0));
    EXPECT_STREQ("期货新闻", m_pFrame->GetNewsCmdText(1));
    // Menu 1 is numbered on from menu 0; the "期货新闻" item took 20000 in menu 0.
    HMENU hNews0 = m_pFrame->GetNewsMenu(0)->GetSafeHmenu();
    HMENU hNews1 = m_pFrame->GetNewsMenu(1)->GetSafeHmenu();
    // An item's id is 19999 plus its index in the command table: index 0 gives 19999, index 1
    // gives 20000, and the first item of the second menu, index 2, gives 20001. A refused line
    // uses up no index.
    EXPECT_EQ(19999u, ::GetMenuItemID(hNews0, 0));
    EXPECT_EQ(20000u, ::GetMenuItemID(hNews0, 1));
    EXPECT_EQ((Texts{"要闻", "期货新闻", "-", "新闻查询>"}), MenuTexts(hNews0));
    EXPECT_EQ((Texts{"自选新闻", "-", "Raz15Info"}), MenuTexts(hNews1)) << "the refused line made nothing";
    EXPECT_EQ(20001u, ::GetMenuItemID(hNews1, 0));
    EXPECT_STREQ("mine", m_pFrame->GetNewsCmdQuery(2));
    EXPECT_EQ(32772u, ::GetMenuItemID(hNews1, 2));
    // Bar: 系统, quote, 页面, news 0, the per-view item, news 1, 工具, 分析, 帮助: no third menu.
    EXPECT_EQ(9, ::GetMenuItemCount(Bar()));
    EXPECT_EQ("工具(&T)", BarText(6));
    EXPECT_EQ(hNews0, ::GetSubMenu(Bar(), 3));
    EXPECT_EQ("新闻来源", BarText(3));
    EXPECT_EQ(hNews1, ::GetSubMenu(Bar(), 5));
    EXPECT_EQ("新闻查询", BarText(5));
}

TEST_F(FrameMenusTest, ThirdSectionWithAnItemIsInsertedAtSix)
{
    WriteNewsMenu(
        "{甲}\r\n[1]一(E:-1);q1\r\n{乙}\r\n[1]二(E:-1);q2\r\n{丙}\r\n[1]三(E:-1);q3\r\n{丁}\r\n[1]四(E:-1);q4\r\n");
    ASSERT_TRUE(CreateFrame());
    // Only three sections are made. The fourth header is passed over but its item is not: it joins
    // the third menu, giving four commands and the texts 三 and 四 together.
    EXPECT_EQ(4, m_pFrame->GetNewsCmdCount()) << "a header in the third section is skipped";
    HMENU hNews2 = m_pFrame->GetNewsMenu(2)->GetSafeHmenu();
    EXPECT_EQ(hNews2, ::GetSubMenu(Bar(), 6));
    EXPECT_EQ("丙", BarText(6));
    EXPECT_EQ((Texts{"三", "四"}), MenuTexts(hNews2));
    // One command in each of the first two menus takes 19999 and 20000, so the third menu starts
    // at 20001.
    EXPECT_EQ(20001u, ::GetMenuItemID(hNews2, 0));
}

TEST_F(FrameMenusTest, AnEmptyStudyNameLeavesNoBlankNewsItem)
{
    // The login writes the study name of its reply, empty when the server sends none.
    ASSERT_TRUE(Gf_WriteUserString("SelfDefInfo", "SelfDefStudyName", ""));
    WriteNewsMenu("{多}\r\n[1]条目(E:-1);q\r\n{后}\r\n[1]尾(E:-1);tail\r\n");
    ASSERT_TRUE(CreateFrame());
    // The key has to be present before CreateFrame, because the study item's text is settled while
    // the news menus are built. Expected are the tail item, the separator and the study item with
    // its default text.
    Texts texts = MenuTexts(m_pFrame->GetNewsMenu(1)->GetSafeHmenu());
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("-", texts[1]);
    EXPECT_EQ("Raz15Info", texts[2]) << "the study item, not a blank line";
}

TEST_F(FrameMenusTest, NewsItemsStopAtTheLastNewsCommand)
{
    std::string strFile = "{多}\r\n";
    // The loop offers 130 items where 116 are taken. The last one has index 115 and id 19999 + 115
    // = 20114. The limit covers all news menus together, so the item of the second section finds
    // no room either and that menu holds only its fixed part.
    for (int i = 0; i < 130; i++)
        strFile += "[1]条目" + std::to_string(i) + "(E:-1);q" + std::to_string(i) + "\r\n";
    strFile += "{后}\r\n[1]尾(E:-1);tail\r\n";
    WriteNewsMenu(strFile);
    ASSERT_TRUE(CreateFrame());
    EXPECT_EQ(116, m_pFrame->GetNewsCmdCount());
    EXPECT_STREQ("q115", m_pFrame->GetNewsCmdQuery(115));
    HMENU hNews0 = m_pFrame->GetNewsMenu(0)->GetSafeHmenu();
    EXPECT_EQ(20114u, ::GetMenuItemID(hNews0, 115));
    EXPECT_EQ(118, ::GetMenuItemCount(hNews0)) << "116 items, a separator and the queries";
    EXPECT_EQ((Texts{"-", "Raz15Info"}), MenuTexts(m_pFrame->GetNewsMenu(1)->GetSafeHmenu()));
}

TEST_F(FrameMenusTest, WithoutANewsMenuFileNoNewsMenuIsInserted)
{
    ASSERT_TRUE(CreateFrame());
    EXPECT_EQ(0, m_pFrame->GetNewsCmdCount());
    EXPECT_EQ(7, ::GetMenuItemCount(Bar())) << "the six menus of the resource and the quote menu";
    // FALSE reports that no news menu was made. It is asked again here on a finished frame, to see
    // the same result outside of CreateFrame.
    EXPECT_FALSE(m_pFrame->BuildNewsMenus());
}

TEST_F(FrameMenusTest, MenusBuiltAgainHoldTheirItemsOnce)
{
    WriteQuoteMenu(QUOTE_MENU);
    WriteNewsMenu("{新闻来源}\r\n[1]要闻(E:-1);q\r\n{新闻查询}\r\n[1]自选(E:-1);m\r\n");
    ASSERT_TRUE(CreateFrame());
    ASSERT_TRUE(m_pFrame->SwitchViewMenu(2)); // the news popups lent to the per-view menu
    // Texts and item count are taken before the rebuild and compared after it. A rebuild that
    // appended to the popups, or inserted them into the bar a second time, would show up as longer
    // lists or a higher count.
    const Texts quote = MenuTexts(m_pFrame->GetDynamicQuoteMenu());
    const Texts news0 = MenuTexts(m_pFrame->GetNewsMenu(0)->GetSafeHmenu());
    const int nBarItems = ::GetMenuItemCount(Bar());
    // On the same bar.
    m_pFrame->BuildQuoteMenu();
    m_pFrame->BuildNewsMenus();
    EXPECT_EQ(quote, MenuTexts(m_pFrame->GetDynamicQuoteMenu()));
    EXPECT_EQ(news0, MenuTexts(m_pFrame->GetNewsMenu(0)->GetSafeHmenu()));
    EXPECT_EQ(2, m_pFrame->GetNewsCmdCount());
    EXPECT_EQ(nBarItems, ::GetMenuItemCount(Bar()));
    // On a bar loaded anew (the language switch): the old bar gives the popups back.
    HMENU hOld = Bar();
    // SetMenu does not destroy the menu it replaces, so the old bar stays alive in hOld and has to
    // be destroyed by the test. Detach hands the new handle over to the window; otherwise the
    // CMenu destructor would destroy the bar in use.
    CMenu fresh;
    ASSERT_TRUE(fresh.LoadMenu(IDR_QUOVEX_MAINFRAME));
    ::SetMenu(m_pFrame->m_hWnd, fresh.Detach());
    m_pFrame->BuildQuoteMenu();
    m_pFrame->BuildNewsMenus();
    HMENU hQuote = m_pFrame->GetDynamicQuoteMenu();
    // DestroyMenu also destroys every submenu still attached, so popups the frame goes on using
    // must be taken out of the old bar first. RemoveMenu detaches a popup without destroying it.
    // The loop runs from the end because each removal moves the later items down by one.
    for (int i = ::GetMenuItemCount(hOld) - 1; i >= 0; i--)
    {
        HMENU hSub = ::GetSubMenu(hOld, i);
        if (hSub == hQuote || hSub == m_pFrame->GetNewsMenu(0)->GetSafeHmenu() ||
            hSub == m_pFrame->GetNewsMenu(1)->GetSafeHmenu())
            ::RemoveMenu(hOld, (UINT)i, MF_BYPOSITION);
    }
    ::DestroyMenu(hOld);
    EXPECT_EQ(hQuote, ::GetSubMenu(Bar(), 1));
    EXPECT_EQ(quote, MenuTexts(hQuote));
    EXPECT_EQ(news0, MenuTexts(m_pFrame->GetNewsMenu(0)->GetSafeHmenu()));
    EXPECT_EQ(m_pFrame->GetNewsMenu(0)->GetSafeHmenu(), ::GetSubMenu(Bar(), 3));
    // Switching the per-view menu on the new bar shows that the popups can be lent again after the
    // rebuild.
    ASSERT_TRUE(m_pFrame->SwitchViewMenu(2));
    EXPECT_EQ(m_pFrame->GetNewsMenu(1)->GetSafeHmenu(), ::GetSubMenu(CCoordinator::GetViewMenu(), 2));
}

struct ViewMenuCase
{
    int nViewType;
    // Menu resource id expected for the view type; 0 means that the type has no menu of its own.
    UINT nMenu;
};

// Needs no fixture, since the lookup is a static function from number to number. Several types
// share a resource: 105 and 108 both give 3045, and 107, 110 and 111 give 226.
TEST(FrameViewMenu, EveryViewTypeHasItsMenuResource)
{
    const ViewMenuCase cases[] = {{0, 134},   {1, 166},    {2, 118},    {3, 119},    {5, 121},    {11, 127},
                                  {99, 215},  {100, 241},  {104, 291},  {105, 3045}, {108, 3045}, {107, 226},
                                  {110, 226}, {111, 226},  {136, 226},  {139, 226},  {166, 226},  {134, 310},
                                  {135, 310}, {101, 3044}, {106, 3044}, {200, 3044}, {-1, 0}};
    for (const ViewMenuCase& c : cases)
        EXPECT_EQ(c.nMenu, CCoordinator::GetViewMenuId(c.nViewType)) << "view type " << c.nViewType;
}

TEST_F(FrameMenusTest, PerViewMenuTakesItemFourAndLendsTheNewsPopupsBack)
{
    WriteNewsMenu("{新闻来源}\r\n[1]要闻(E:-1);q\r\n{新闻查询}\r\n[1]自选(E:-1);m\r\n");
    ASSERT_TRUE(CreateFrame());
    HMENU hNews0 = m_pFrame->GetNewsMenu(0)->GetSafeHmenu();
    HMENU hNews1 = m_pFrame->GetNewsMenu(1)->GetSafeHmenu();
    const std::string strItem4 = BarText(4);
    EXPECT_EQ("功能(&V)", strItem4) << "the per-view item lands at 4 once the quote and news menus are in";

    ASSERT_TRUE(m_pFrame->SwitchViewMenu(2));
    HMENU hView = CCoordinator::GetViewMenu();
    EXPECT_EQ(hView, ::GetSubMenu(Bar(), 4));
    EXPECT_EQ(strItem4, BarText(4)) << "the bar item keeps its text";
    // The news popups are put in as submenus 0 and 2 of the per-view menu as the same handles the
    // frame holds, not as copies. What is built into a news menu therefore shows in both places.
    EXPECT_EQ(hNews0, ::GetSubMenu(hView, 0));
    EXPECT_EQ(hNews1, ::GetSubMenu(hView, 2));
    // The custom query items carry the frame's texts: no query is saved here.
    EXPECT_EQ((Texts{"新闻来源>", "选择自定义查询...", "新闻查询>", "-", "自定查询1(未设定)", "自定查询2(未设定)",
                     "自定查询3(未设定)", "-", "颜色设置>", "字体设置>", "标题行间距...", "显示日期", "显示时间", "-",
                     "空白窗口"}),
              MenuTexts(hView));

    // News, chart, news: the popups live on in the bar and come back.
    ASSERT_TRUE(m_pFrame->SwitchViewMenu(110));
    hView = CCoordinator::GetViewMenu();
    EXPECT_EQ(hView, ::GetSubMenu(Bar(), 4));
    EXPECT_EQ("K线图", MenuTexts(hView)[0]);
    // A popup still attached to a menu that is destroyed goes with it. The two handles must have
    // been taken out of the news view's menu before the chart's menu replaced it, and IsMenu tells
    // whether they outlived the switch.
    EXPECT_TRUE(::IsMenu(hNews0));
    EXPECT_TRUE(::IsMenu(hNews1));
    EXPECT_EQ(hNews0, ::GetSubMenu(Bar(), 3));
    EXPECT_EQ((Texts{"要闻", "-", "新闻查询>"}), MenuTexts(hNews0));
    ASSERT_TRUE(m_pFrame->SwitchViewMenu(2));
    EXPECT_EQ(hNews0, ::GetSubMenu(CCoordinator::GetViewMenu(), 0));
    EXPECT_EQ(hNews1, ::GetSubMenu(CCoordinator::GetViewMenu(), 2));

    // A view type without a menu resource leaves item 4 alone.
    hView = CCoordinator::GetViewMenu();
    // With no resource for the type the switch returns FALSE before changing anything: the handle
    // in the bar and the remembered type, 2, both stay as the last successful switch left them.
    EXPECT_FALSE(m_pFrame->SwitchViewMenu(4));
    EXPECT_EQ(hView, ::GetSubMenu(Bar(), 4));
    EXPECT_EQ(2, CCoordinator::GetViewMenuType());
}

// The frame's analysis menu (formula manager, alarms, selections, system test)
// stays in the bar, whole, whatever pane kind is active and whichever of the
// quote and news menus were inserted.
TEST_F(FrameMenusTest, TheAnalysisMenuStaysReachableWithEveryPaneKind)
{
    struct MenuFilesCase
    {
        bool bQuote;
        bool bNews;
    };
    const MenuFilesCase files[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    const UINT analysis[] = {ID_FRAME_ALARM_SET,    ID_FRAME_STOCK_SELECT,     ID_FRAME_BIAS_SELECT1,
                             ID_FRAME_BIAS_SELECT2, ID_FRAME_FORMULA_MANAGER,  ID_FRAME_SYSTEM_TEST};
    for (const MenuFilesCase& f : files)
    {
        SCOPED_TRACE(std::string("quote menu ") + (f.bQuote ? "yes" : "no") + ", news menus " + (f.bNews ? "yes" : "no"));
        // The frame of the round before is destroyed and both files are deleted, so that each of
        // the four combinations starts without leftovers. A file left behind from the first round
        // would turn every later case into the case with both.
        DestroyFrame();
        ::DeleteFileW(m_user->WidePathOf(L"Data\\System\\QuoteMenu.txt").c_str());
        ::DeleteFileW(m_user->WidePathOf(L"Data\\News\\Config\\NewsMenu.txt").c_str());
        if (f.bQuote)
            WriteQuoteMenu(QUOTE_MENU);
        if (f.bNews)
            WriteNewsMenu("{新闻来源}\r\n[1]要闻(E:-1);q\r\n{新闻查询}\r\n[1]自选(E:-1);m\r\n");
        ASSERT_TRUE(CreateFrame());
        for (int nType : {0, 1, 2, 5, 100, 104, 105, 106, 107, 110, 134, 167})
        {
            ASSERT_TRUE(m_pFrame->SwitchViewMenu(nType)) << nType;
            // The menu is found by its text because its position depends on the news menus: with
            // two of them it stands at 7, without them at 5. The value stays -1 if no bar item has
            // the text.
            int nAnalysis = -1;
            for (int i = 0; i < ::GetMenuItemCount(Bar()); i++)
                if (BarText(i) == "分析(&A)")
                    nAnalysis = i;
            ASSERT_GE(nAnalysis, 0) << "view type " << nType;
            HMENU hAnalysis = OpenPopup(nAnalysis);
            EXPECT_NE(CCoordinator::GetViewMenu(), hAnalysis) << nType;
            for (UINT nId : analysis)
            {
                // Presence is checked apart from greying, because an absent item would also read
                // as grayed and the message would then point at the wrong cause.
                EXPECT_NE((UINT)-1, ::GetMenuState(hAnalysis, nId, MF_BYCOMMAND)) << "view type " << nType << ", " << nId;
                EXPECT_FALSE(IsGrayed(hAnalysis, nId, MF_BYCOMMAND)) << "view type " << nType << ", " << nId;
            }
            // The pane's menu stands in the per-view item, titled as that item.
            const int nSlot = CCoordinator::FindViewMenuSlot(Bar());
            ASSERT_GE(nSlot, 0);
            EXPECT_EQ(CCoordinator::GetViewMenu(), ::GetSubMenu(Bar(), nSlot));
            EXPECT_EQ("功能(&V)", BarText(nSlot));
            // Only the news file matters for the position. The quote menu is inserted even without
            // its file, so it always takes one place, and the first news menu adds one more before
            // the per-view item.
            EXPECT_EQ(f.bNews ? 4 : 3, nSlot) << "after the quote menu and the first news menu";
        }
    }
}

TEST_F(FrameMenusTest, QuoteViewsLendTheQuoteMenuAsItemZero)
{
    WriteQuoteMenu(QUOTE_MENU);
    ASSERT_TRUE(CreateFrame());
    HMENU hQuote = m_pFrame->GetDynamicQuoteMenu();
    // Going from type 0 to type 1 moves the quote popup straight from one quote view's menu to the
    // next, so it has to be taken out of the first before it is lent again.
    for (int nType : {0, 1})
    {
        ASSERT_TRUE(m_pFrame->SwitchViewMenu(nType));
        HMENU hView = CCoordinator::GetViewMenu();
        EXPECT_EQ(hQuote, ::GetSubMenu(hView, 0)) << nType;
        EXPECT_EQ("动态报价>", MenuTexts(hView)[0]) << "titled as item 0 of menu 166";
    }
    ASSERT_TRUE(m_pFrame->SwitchViewMenu(100));
    // Type 100 does not borrow the popup. It must have outlived the menu it was lent to, and the
    // bar still holds it at 1 with its items intact.
    EXPECT_TRUE(::IsMenu(hQuote));
    EXPECT_EQ(hQuote, ::GetSubMenu(Bar(), 1));
    EXPECT_EQ("上海期货", MenuTexts(hQuote)[0]);
}

TEST_F(FrameMenusTest, BoardGroupsAreListedAndFollowTheGroupManager)
{
    CGoodsGroupItem* pBoard = new CGoodsGroupItem;
    pBoard->m_strName = "老板块";
    pBoard->m_byKey = GROUP_KEY_BOARD;
    // Added before CreateFrame, because the submenu lists the manager's board groups when it is
    // built; groups that come later are announced through AddBoardMenuEntry.
    m_pGroups->AddGroup(pBoard);
    ASSERT_TRUE(CreateFrame());
    HMENU hBoard = m_pFrame->GetBoardMenu();
    ASSERT_NE(nullptr, hBoard);
    EXPECT_EQ((Texts{"新建板块...", "-", "老板块"}), MenuTexts(hBoard));
    EXPECT_EQ((UINT)ID_MENU_BOARD_FIRST, ::GetMenuItemID(hBoard, 2));
    // The group manager reaches the submenu through its services.
    IGroupServices* pServices = Gf_GetGroupServices();
    ASSERT_NE(nullptr, pServices);
    pServices->AddBoardMenuEntry("新板块");
    EXPECT_EQ((UINT)ID_MENU_BOARD_FIRST + 1, ::GetMenuItemID(hBoard, 3)) << "the id after the last one";
    pServices->RenameBoardMenuEntry("老板块", "改名板块");
    EXPECT_EQ((Texts{"新建板块...", "-", "改名板块", "新板块"}), MenuTexts(hBoard));
    pServices->RemoveBoardMenuEntry("改名板块");
    EXPECT_EQ((Texts{"新建板块...", "-", "新板块"}), MenuTexts(hBoard));
    pServices->AddBoardMenuEntry("第三");
    // Only one entry is left, with id first + 1. The new id is the last entry's plus one, first +
    // 2. Counting the entries instead would give first + 1 again, and two boards would share a
    // command.
    EXPECT_EQ((UINT)ID_MENU_BOARD_FIRST + 2, ::GetMenuItemID(hBoard, 3));
}

namespace
{
// The goods group dialog answered with a new group of that name (its board
// option left clear, as the dialog keeps it); the board entries go to the frame.
class CNewBoardServices : public IGroupServices
{
public:
    // Must be set before the object is installed, since the three board entry functions use it
    // unchecked.
    CCoordinator* m_pFrame = NULL;
    BOOL RunTitleGroupDialog(CGroupManager*, CTitleGroupItem*, LPCTSTR, CGroupDialogResult&) override { return FALSE; }
    BOOL RunGoodsGroupDialog(CGroupManager*, CGoodsGroupItem* pGroup, LPCTSTR, const CWordArray*,
                             CGroupDialogResult& result) override
    {
        // A group passed in means an existing one is being edited; the answer is then a cancel.
        // Only the request for a new group, with a NULL pointer, gets a name and the goods id 3.
        if (pGroup != NULL)
            return FALSE;
        result.m_strName = "新板";
        result.m_aIds.Add(3);
        return TRUE;
    }
    BOOL RunUserGroupsDialog(UINT, CString&) override { return FALSE; }
    BOOL RunGroupTransferDialog(CGroupManager*, CWnd*, CString&) override { return FALSE; }
    void AddBoardMenuEntry(LPCTSTR lpszName) override { m_pFrame->AddBoardMenuEntry(lpszName); }
    void RemoveBoardMenuEntry(LPCTSTR lpszName) override { m_pFrame->RemoveBoardMenuEntry(lpszName); }
    void RenameBoardMenuEntry(LPCTSTR lpszOld, LPCTSTR lpszNew) override
    {
        m_pFrame->RenameBoardMenuEntry(lpszOld, lpszNew);
    }
    void RefreshPanesOfGroup(LPCTSTR) override {}
    BOOL IsValidExchange(BYTE) override { return TRUE; }
};
} // namespace

TEST_F(FrameMenusTest, ANewBoardIsListedUnderTheBoardSubmenu)
{
    ASSERT_TRUE(CreateFrame());
    HMENU hBoard = m_pFrame->GetBoardMenu();
    ASSERT_NE(nullptr, hBoard);
    CNewBoardServices services;
    services.m_pFrame = m_pFrame;
    // The services live on the stack, so the previous ones are put back right after the command.
    // SendMessage returns only when the command is done, so nothing uses them after that.
    IGroupServices* pOld = Gf_SetGroupServices(&services);
    // The submenu's first item, as the user picks it.
    m_pFrame->SendMessage(WM_COMMAND, ::GetMenuItemID(hBoard, 0));
    Gf_SetGroupServices(pOld);
    EXPECT_EQ((Texts{"新建板块...", "-", "新板"}), MenuTexts(hBoard));
    CTitleGroupItem* pGroup = m_pGroups->FindGroupByName("新板");
    ASSERT_NE(nullptr, pGroup);
    // The dialog's result names no board, so the board key must come from the command that was
    // chosen. Without it the group would be an ordinary one and have no place in this submenu.
    EXPECT_EQ(GROUP_KEY_BOARD, pGroup->m_byKey);
    // Its entry opens it.
    EXPECT_EQ((UINT)ID_MENU_BOARD_FIRST, ::GetMenuItemID(hBoard, 2));
}

namespace
{
// What the hook copied out of the popup. The values are kept because the popup need not exist any
// more when the test compares them.
struct CTrackedEmptyMenu
{
    UINT nChartState = 0;
    CString strKLine, strNews, strChart;
};
// Global because the hook is a plain function pointer and has no argument through which a test
// could pass its own storage.
CTrackedEmptyMenu g_emptyMenu;

// Shows nothing: the owner prepares the popup as for a real track, then the
// items are read.
BOOL ReadEmptyPaneMenu(HMENU hSub, UINT, int, int, HWND hWndOwner)
{
    ::SendMessage(hWndOwner, WM_INITMENUPOPUP, (WPARAM)hSub, 0);
    CMenu* pMenu = CMenu::FromHandle(hSub);
    g_emptyMenu.nChartState = ::GetMenuState(hSub, 33230, MF_BYCOMMAND);
    pMenu->GetMenuString(33230, g_emptyMenu.strChart, MF_BYCOMMAND);
    pMenu->GetMenuString(34046, g_emptyMenu.strKLine, MF_BYCOMMAND);
    pMenu->GetMenuString(34047, g_emptyMenu.strNews, MF_BYCOMMAND);
    return TRUE;
}
} // namespace

TEST_F(FrameMenusTest, EmptyPaneMenuSaysWhatItsItemsDoAndGreysTheChartItem)
{
    ASSERT_TRUE(CreateFrame());
    CPane* pPane = m_pFrame->GetActivePane();
    ASSERT_TRUE(pPane != NULL && pPane->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    PFN_TRACK_PANE_MENU pfnOld = Gf_TrackPaneMenu;
    // The hook replaces the call that would open the menu and wait for the user. It is put back
    // before the checks, so that a failed one cannot leave it in place for later tests.
    Gf_TrackPaneMenu = ReadEmptyPaneMenu;
    // Clears what an earlier run may have left. A state of 0 has no gray bit, so the test fails if
    // the hook is never called.
    g_emptyMenu = CTrackedEmptyMenu();
    pPane->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    Gf_TrackPaneMenu = pfnOld;
    // The page has no chart pane to give the group to.
    EXPECT_TRUE(g_emptyMenu.nChartState & MF_GRAYED) << g_emptyMenu.nChartState;
    EXPECT_EQ(CString("图表使用当前商品组"), g_emptyMenu.strChart);
    EXPECT_EQ(CString("K线图"), g_emptyMenu.strKLine) << "forwards the K-line command";
    EXPECT_EQ(CString("新闻"), g_emptyMenu.strNews) << "forwards the first news item";
}

// ---- Popup preparation ------------------------------------------------------------------------

TEST_F(FrameMenusTest, ToolsPopupShowsConnectTextChecksAndLanguage)
{
    SetUserKey("login", "QuovexLang", "1");
    SetUserKey("InterfaceBool", "StockBar", "0");
    ASSERT_TRUE(CreateFrame());
    // Bar without news menus: 系统, quote, 页面, the per-view item, 工具, 分析, 帮助.
    HMENU hTools = OpenPopup(4);
    // The connect item (in the first popup) reads "not connected" offline and
    // online without a receiver.
    HMENU hFile = ::GetSubMenu(Bar(), 0);
    CString strNotConnected;
    strNotConnected.LoadString(IDS_FRAME_NOT_CONNECTED);
    for (int nMode : {APPMODE_OFFLINE, APPMODE_ONLINE})
    {
        Gf_SetAppMode(nMode);
        m_pApp->SetAppMode(nMode);
        ::ModifyMenuA(hFile, ID_FRAME_CONNECT_CMD, MF_BYCOMMAND | MF_STRING, ID_FRAME_CONNECT_CMD, "x");
        // The item's text was just overwritten with "x", so the expected text can only come from
        // the handler run by this opening, not from the resource or the round before.
        OpenPopup(0);
        EXPECT_EQ(std::string((LPCTSTR)strNotConnected), ItemText(hFile, ID_FRAME_CONNECT_CMD)) << nMode;
    }
    // The mode outlives this test's frame, so both places that hold it are set back before the
    // remaining checks.
    Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
    m_pApp->SetAppMode(APPMODE_NOT_LOGGED_IN);
    // These states were set when the tools popup was opened above; opening the first popup in
    // between does not concern them. The language value 1 checks CHT alone, as the three items
    // exclude each other.
    EXPECT_FALSE(IsChecked(hTools, ID_FRAME_STOCK_BAR));
    EXPECT_TRUE(IsChecked(hTools, ID_FRAME_LOGIN_VIDEO)) << "LoginAVI defaults to 1";
    EXPECT_FALSE(IsChecked(hTools, ID_FRAME_LANGUAGE_CHS));
    EXPECT_TRUE(IsChecked(hTools, ID_FRAME_LANGUAGE_CHT));
    EXPECT_FALSE(IsChecked(hTools, ID_FRAME_LANGUAGE_ENU));
    EXPECT_FALSE(IsChecked(hTools, ID_FRAME_LOCAL_BUFFER));
    // The flag by itself changes nothing in the menu. The check follows at the next opening, which
    // is why the popup is opened again.
    g_bLocalBuffData = TRUE;
    OpenPopup(4);
    EXPECT_TRUE(IsChecked(hTools, ID_FRAME_LOCAL_BUFFER));
}

TEST_F(FrameMenusTest, LanguageComesFromTheSystemFileWithoutAUserFile)
{
    ASSERT_TRUE(CreateFrame());
    ::DeleteFileA(g_szUserIniFile);
    // The user file is deleted after the frame was created, so the value 2 can come only from the
    // system file. It stands for the English item here.
    Gf_WriteIniString(g_szSysIniFile, "login", "QuovexLang", "2");
    HMENU hTools = OpenPopup(4);
    EXPECT_TRUE(IsChecked(hTools, ID_FRAME_LANGUAGE_ENU));
    EXPECT_FALSE(IsChecked(hTools, ID_FRAME_LANGUAGE_CHS));
}

TEST_F(FrameMenusTest, PagePopupShowsFullScreenZoomAndLinkStates)
{
    ASSERT_TRUE(CreateFrame());
    HMENU hPage = OpenPopup(2);
    EXPECT_EQ("全屏显示", ItemText(hPage, ID_FRAME_FULL_SCREEN));
    EXPECT_EQ("放大窗口", ItemText(hPage, ID_FRAME_ZOOM_PANE));
    EXPECT_FALSE(IsChecked(hPage, ID_FRAME_LINK_PANES));
    EXPECT_STREQ("1", UserKey("Enabled", "FullScreenMenuGray")) << "read and written back";

    m_pDoc->SetLinkWnd(TRUE);
    m_pFrame->ToggleFullScreen();
    OpenPopup(2);
    EXPECT_EQ("退出全屏", ItemText(hPage, ID_FRAME_FULL_SCREEN));
    EXPECT_FALSE(IsGrayed(hPage, ID_FRAME_FULL_SCREEN, MF_BYCOMMAND));
    EXPECT_TRUE(IsChecked(hPage, ID_FRAME_LINK_PANES));
    // The setting works the other way round from its name: with 1 the item stays usable in full
    // screen, with 0 it is greyed. It is read at each opening, so the change takes effect without
    // building the menus again.
    SetUserKey("Enabled", "FullScreenMenuGray", "0");
    OpenPopup(2);
    EXPECT_TRUE(IsGrayed(hPage, ID_FRAME_FULL_SCREEN, MF_BYCOMMAND)) << "full screen that cannot be left by menu";
    m_pFrame->ToggleFullScreen();
    OpenPopup(2);
    EXPECT_EQ("全屏显示", ItemText(hPage, ID_FRAME_FULL_SCREEN));
    // The zoom command's text follows the zoom.
    m_pFrame->SendMessage(WM_COMMAND, 50008);
    ASSERT_TRUE(m_pFrame->IsPaneZoomed());
    OpenPopup(2);
    EXPECT_EQ("恢复窗口大小", ItemText(hPage, ID_FRAME_ZOOM_PANE));
}

TEST_F(FrameMenusTest, ChartDisplaySwitchIsShownAsACheck)
{
    ASSERT_TRUE(CreateFrame());
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    popup.AppendMenu(MF_STRING, 33506, "switch");
    // On first and then off: the second round starts with the check set and shows that the handler
    // also removes it.
    for (BYTE bySwitch : {1, 0})
    {
        g_bGraphDisplaySwitch = bySwitch;
        m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)popup.GetSafeHmenu(), MAKELPARAM(3, 0));
        EXPECT_EQ(bySwitch != 0, IsChecked(popup.GetSafeHmenu(), 33506));
    }
}

TEST_F(FrameMenusTest, NewFilePopupGreysItsLastItemsButOne)
{
    // A popup of new-page kinds: its first command is the new page.
    ASSERT_TRUE(CreateFrame());
    HMENU hNew = ::CreatePopupMenu();
    ::AppendMenuA(hNew, MF_STRING, ID_FILE_NEW, "new");
    for (UINT i = 1; i < 12; i++)
        ::AppendMenuA(hNew, MF_STRING, 40900 + i, "kind");
    m_pFrame->SendMessage(WM_INITMENUPOPUP, (WPARAM)hNew, MAKELPARAM(2, 0));
    const int nCount = ::GetMenuItemCount(hNew);
    // With 12 items the range is 12 - 10 = 2 to 12 - 2 = 10. The handler recognises such a popup
    // by its first command, ID_FILE_NEW, which must itself stay usable.
    for (int i = nCount - 10; i <= nCount - 2; i++)
        EXPECT_TRUE(IsGrayed(hNew, (UINT)i)) << i;
    EXPECT_FALSE(IsGrayed(hNew, 0));
    ::DestroyMenu(hNew);
    // The shipped first popup is no such popup: only the page-return items wait for a snapshot.
    HMENU hFile = OpenPopup(0);
    // The first popup also contains ID_FILE_NEW, but not as its first item. The greying by
    // position must not apply there, or commands such as saving would be lost.
    EXPECT_NE(ID_FILE_NEW, ::GetMenuItemID(hFile, 0));
    EXPECT_TRUE(IsGrayed(hFile, ID_FRAME_PAGE_BACK, MF_BYCOMMAND)) << "no snapshot";
    EXPECT_TRUE(IsGrayed(hFile, ID_FRAME_PAGE_FORWARD, MF_BYCOMMAND));
    EXPECT_FALSE(IsGrayed(hFile, ID_FILE_NEW, MF_BYCOMMAND));
}
} // namespace

// The first popup as a user opens it: connecting and disconnecting is offered
// in every mode, and the recent pages are listed and can be chosen.
TEST_F(FrameMenusTest, FirstPopupOffersConnectAndTheRecentPages)
{
    ASSERT_TRUE(CreateFrame());
    HMENU hFile = ::GetSubMenu(Bar(), 0);
    for (int nMode : {APPMODE_OFFLINE, APPMODE_ONLINE})
    {
        Gf_SetAppMode(nMode);
        m_pApp->SetAppMode(nMode);
        OpenPopup(0);
        EXPECT_FALSE(IsGrayed(hFile, ID_FRAME_CONNECT_CMD, MF_BYCOMMAND)) << nMode;
        EXPECT_FALSE(IsGrayed(hFile, ID_FILE_SAVE, MF_BYCOMMAND)) << nMode;
    }
    Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
    m_pApp->SetAppMode(APPMODE_NOT_LOGGED_IN);
    // A page saved is a recent page.
    m_pFrame->SavePageFile((m_user->Path() + "\\A.pag").c_str());
    OpenPopup(0);
    // Presence first, as an absent entry would read as grayed below. Saving adds the page to the
    // recent files, and the entry is listed when the popup is opened.
    ASSERT_NE((UINT)-1, ::GetMenuState(hFile, ID_FILE_MRU_FILE1, MF_BYCOMMAND));
    EXPECT_FALSE(IsGrayed(hFile, ID_FILE_MRU_FILE1, MF_BYCOMMAND));
    // Only the file name is looked for, so a number or a path shown around it does not matter.
    EXPECT_NE(std::string::npos, ItemText(hFile, ID_FILE_MRU_FILE1).find("A.pag"));
}

namespace
{
// Gathers the ids of all items below a menu, going down into submenus. An item with a submenu has
// no command id of its own and is not recorded; separators add 0, which no caller looks for.
void CollectMenuCommands(HMENU hMenu, std::set<UINT>& ids)
{
    for (int i = 0; i < ::GetMenuItemCount(hMenu); i++)
    {
        if (HMENU hSub = ::GetSubMenu(hMenu, i))
            CollectMenuCommands(hSub, ids);
        else
            ids.insert(::GetMenuItemID(hMenu, i));
    }
}
} // namespace

// Every command of the frame and the document that a user gives by choosing it
// is on the menu: the page files, user administration, own rights and the
// password, the alarm settings and tools, the panes and the market statistics.
TEST_F(FrameMenusTest, EveryCommandOfTheFrameAndDocumentIsOnTheMenu)
{
    ASSERT_TRUE(CreateFrame());
    std::set<UINT> ids;
    CollectMenuCommands(Bar(), ids);
    static const UINT s_commands[] = {
        ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, 32771 /* rename page file */,
        50012 /* delete page file */, 50016 /* user administration */, 33488 /* own rights */,
        33723 /* change password */, 33490 /* connect */, 50033 /* exit */, 33946 /* next pane */,
        33949 /* previous pane */, 50000 /* alarm settings */, 50003 /* stock selection */,
        50004 /* formula manager */, 32000, 32001, 32002, 32003, 32004, 32005, 32006, 32007 /* market statistics */,
        33787, 33788, 33789, 33008, 50010, 33799, 33800, 10068, 33728, 33729, ID_APP_ABOUT};
    // The ids are in a set, so the count is 1 or 0. A command that stands in several menus passes
    // just as one that stands in one.
    for (UINT nId : s_commands)
        EXPECT_EQ(1u, ids.count(nId)) << "command " << nId << " is on no menu";
}

namespace
{
// The 16 x 15 pictures of a toolbar bitmap of Zorvanic.dll, one string of pixels each.
std::vector<std::string> ButtonPictures(HMODULE hModule, int nBitmap)
{
    // Stays empty when the bitmap cannot be loaded; the caller's comparison of sizes then fails
    // and names the bitmap.
    std::vector<std::string> pictures;
    // Loaded as a DIB section so that GetObject can fill the DIBSECTION below and the pixels are
    // not converted to the screen's format.
    HBITMAP hBitmap = (HBITMAP)::LoadImageA(hModule, MAKEINTRESOURCEA(nBitmap), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (hBitmap == NULL)
        return pictures;
    DIBSECTION dib = {};
    ::GetObjectA(hBitmap, sizeof(dib), &dib);
    const int cx = dib.dsBm.bmWidth, cy = dib.dsBm.bmHeight;
    HDC hDC = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, hBitmap);
    // One picture for each full 16 columns: a bitmap 112 wide gives 7 buttons.
    for (int nButton = 0; nButton < cx / 16; nButton++)
    {
        std::string str;
        for (int y = 0; y < cy; y++)
            for (int x = 0; x < 16; x++)
            {
                const COLORREF cr = ::GetPixel(hDC, nButton * 16 + x, y);
                // A COLORREF keeps red, green and blue in its three low bytes, which come first in
                // memory on Windows; the fourth is left out. The length is given, so zero bytes
                // count as well, and a picture of 16 x 15 pixels is a string of 720 bytes.
                str.append(reinterpret_cast<const char*>(&cr), 3);
            }
        pictures.push_back(str);
    }
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    ::DeleteObject(hBitmap);
    return pictures;
}
} // namespace

// The toolbars' buttons each show a picture of their own and have a tip and a
// status text in the language library.
TEST_F(FrameMenusTest, ToolbarButtonsHaveTheirOwnPicturesAndTips)
{
    HMODULE hBars = ::LoadLibraryA((framefixture::ModuleDir() + "Zorvanic.dll").c_str());
    ASSERT_NE(nullptr, hBars);
    struct Bar
    {
        int nBitmap;
        std::vector<UINT> commands;
    };
    // The commands are in the order of the pictures in the bitmap. Adding a button means adding
    // its picture and its command here, otherwise the two sizes differ.
    const Bar bars[] = {{101, {33490, 33799, 33788, 33789, 33787, 33515, 33785}},
                        {102, {33965, 60000, 60001, 60002, 60003, 60004}},
                        {103, {34050, 34051, 34052, 34053, 34054, 34055, 34056, 33950}}};
    std::vector<std::string> all;
    for (const Bar& bar : bars)
    {
        const std::vector<std::string> pictures = ButtonPictures(hBars, bar.nBitmap);
        ASSERT_EQ(bar.commands.size(), pictures.size()) << bar.nBitmap;
        // Collected over the three toolbars, so a picture used twice is found even when its two
        // buttons are on different bars. In a failure message the indexes 0 to 6 are the first
        // bar, 7 to 12 the second and 13 to 20 the third.
        all.insert(all.end(), pictures.begin(), pictures.end());
        for (UINT nId : bar.commands)
        {
            CString strFull, strStatus, strTip;
            strFull.LoadString(nId);
            // By MFC's convention a command's string holds the status text, a line break and then
            // the tip. Part 0 is therefore the status text and part 1 the tip, and each must be
            // there and not empty.
            EXPECT_TRUE(AfxExtractSubString(strStatus, strFull, 0, '\n') && !strStatus.IsEmpty()) << nId;
            EXPECT_TRUE(AfxExtractSubString(strTip, strFull, 1, '\n') && !strTip.IsEmpty()) << nId;
        }
    }
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i + 1; j < all.size(); j++)
            EXPECT_TRUE(all[i] != all[j]) << "buttons " << i << " and " << j << " look alike";
    ::FreeLibrary(hBars);
}
