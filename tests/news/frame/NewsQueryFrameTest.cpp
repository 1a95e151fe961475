// The main frame and the news hooks: the clear command empties the news
// table; the frame made loads the saved queries and shows the first names in
// its custom-query menu items, the frame destroyed saves and frees them. A
// program of its own, each case in a process of its own (one main frame per
// process: a second one, or one after other windows, upsets Wine's X driver).
#include "NewsTestSupport.h"

#include "NewsDirectory.h"
#include "NewsServices.h"
#include "Query.h"
#include "QueryFileBytes.h"

#include "FrameIds.h"
#include "FrameToolServices.h"
#include "GlobalHooks.h"
#include "MainFrameFixture.h"
#include "ToolsIds.h"
#include "NeighbourServices.h"

using namespace newstest;

namespace
{
// The main frame loads the queries when it is made, shows the first names in
// its custom-query menu items, and saves and frees them when it goes.
class NewsQueryFrameTest : public MainFrameFixture
{
};

TEST_F(NewsQueryFrameTest, FrameLoadsShowsAndSavesTheQueries)
{
    const NEIGHBOUR_SERVICES savedNeighbours = g_NeighbourServices;
    const FRAME_TOOL_SERVICES savedTools = g_FrameToolServices;
    const GLOBAL_OBJECT_HOOKS savedHooks = g_GlobalObjectHooks;
    InitNewsDirectory();
    const std::wstring strFile = m_user->WidePathOf(L"Data\\News\\Config\\query.dat");
    ASSERT_TRUE(testsupport::WriteWholeFile(strFile, TwoQueryFile()));
    // The news menus as the program ships them: the queries popup goes under the first.
    ASSERT_TRUE(framefixture::WriteUserFile(*m_user, L"Data\\News\\Config\\NewsMenu.txt",
                                            "{新闻来源}\r\n[1]要闻(E:-1);q\r\n{新闻查询}\r\n[1]自选(E:-1);m\r\n"));
    Gf_InstallNewsServices();

    ASSERT_TRUE(CreateFrame());
    EXPECT_EQ((std::vector<std::string>{"甲公司", "Beta"}),
              []
              {
                  std::vector<std::string> names;
                  CString strName;
                  for (int i = 0; GetNewsQueryName(i, strName); i++)
                      names.push_back((LPCTSTR)strName);
                  return names;
              }());
    auto itemText = [&](UINT nCommand)
    {
        char szText[64] = "";
        ::GetMenuStringA(Bar(), nCommand, szText, sizeof(szText), MF_BYCOMMAND);
        return std::string(szText);
    };
    EXPECT_EQ("甲公司", itemText(ID_FRAME_NEWS_QUERY1));
    EXPECT_EQ("Beta", itemText(ID_FRAME_NEWS_QUERY1 + 1));
    EXPECT_EQ("自定查询3(未设定)", itemText(ID_FRAME_NEWS_QUERY1 + 2));
    // The names go to the query items alone: the other popups keep theirs.
    EXPECT_EQ("历史数据下载...", itemText(ID_FRAME_HISTORY_DOWNLOAD));
    EXPECT_EQ("交易系统", itemText(ID_FRAME_TRADING_PROGRAM));
    EXPECT_EQ("公式管理器...", itemText(ID_FRAME_FORMULA_MANAGER));
    // The news pane's menu, put in the bar, shows them too.
    ASSERT_TRUE(m_pFrame->SwitchViewMenu(2));
    EXPECT_EQ("甲公司", itemText(ID_FRAME_NEWS_QUERY1));
    const HMENU hView = CCoordinator::GetViewMenu();
    ASSERT_NE(nullptr, hView);
    char szViewItem[64] = "";
    ::GetMenuStringA(hView, 4, szViewItem, sizeof(szViewItem), MF_BYPOSITION);
    EXPECT_STREQ("甲公司", szViewItem);

    // A change made while the frame lives is saved when it goes.
    SetNewsQuery("Gamma", "GN", "", "", -1);
    DestroyFrame();
    EXPECT_EQ(0, (int)g_NewsQueries.GetSize());
    const std::string strSaved = testsupport::ReadWholeFile(strFile);
    EXPECT_EQ(396u + 192u, strSaved.size());
    EXPECT_EQ(TwoQueryFile().substr(2), strSaved.substr(2, 394));
    EXPECT_EQ(std::string("\x03\x00", 2), strSaved.substr(0, 2));

    g_NeighbourServices = savedNeighbours;
    g_FrameToolServices = savedTools;
    g_GlobalObjectHooks = savedHooks;
    InitNewsDirectory();
}
// The frame's clear command (33513) empties the news table through the hook.
class NewsFrameClearTest : public MainFrameFixture
{
};

TEST_F(NewsFrameClearTest, ClearCommandEmptiesTheNewsTable)
{
    newstest::CurrentDirScope cwd;
    const GLOBAL_OBJECT_HOOKS savedHooks = g_GlobalObjectHooks;
    const FRAME_TOOL_SERVICES savedTools = g_FrameToolServices;
    const NEIGHBOUR_SERVICES savedNeighbours = g_NeighbourServices;
    // The frame loads the saved queries too: none.
    InitNewsDirectory();
    ASSERT_TRUE(
        testsupport::WriteWholeFile(m_user->WidePathOf(L"Data\\News\\Config\\query.dat"), std::string(2, '\0')));
    const std::string strPath = m_user->PathOf("Data\\News\\content\\Zozaduve.kdf");
    ASSERT_TRUE(Gf_CreateNewsDatabase(strPath.c_str()));
    Gf_InstallNewsServices();
    g_GlobalObjectHooks.pfnCreateNewsManager();
    ASSERT_NE(nullptr, GpNewsMgr);
    ASSERT_TRUE(GpNewsMgr->HasNewsSet());
    const std::string strDay =
        Sequence({{20260320, 1, 1, 0, "GN", "one", 0, 0, ""}, {20101201, 1, 2, 0, "GN", "two", 0, 0, ""}});
    ASSERT_EQ(1, GpNewsMgr->SaveDayTitles(20260320, reinterpret_cast<const BYTE*>(strDay.data()), (int)strDay.size()));
    int days[30];
    ASSERT_EQ(2, GpNewsMgr->ReadLocalDays(days));

    ASSERT_TRUE(CreateFrame());
    m_pFrame->SendMessage(WM_COMMAND, ID_FRAME_CLEAR_LOCAL_DATA, 0);
    EXPECT_EQ(0, GpNewsMgr->ReadLocalDays(days));
    EXPECT_EQ("", cwd.Log());

    g_GlobalObjectHooks.pfnDeleteNewsManager();
    g_GlobalObjectHooks = savedHooks;
    g_FrameToolServices = savedTools;
    g_NeighbourServices = savedNeighbours;
    InitNewsDirectory();
}
} // namespace
