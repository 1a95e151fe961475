// The news directory, the installed database replacing the old one with its
// journal and the start's hooks (the frame's clear command: frame/).
#include "NewsTestSupport.h"

#include "NeighbourServices.h"

#include "NewsDirectory.h"
#include "NewsServices.h"

#include "FrameToolServices.h"
#include "GlobalHooks.h"
#include "GlobalObjects.h"

using namespace newstest;

namespace
{
// Checks where the news database lives on disk, how a spare copy takes its place and how the news
// manager comes and goes through global hooks. The tests work on state shared by the whole
// program: the news directory text, GpNewsMgr and the tables of function pointers. Message boxes
// are collected by the fixture and read through Boxes(), so a step that must stay silent is
// checked as well as one that must speak.
class NewsPathsTest : public NewsFixture
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(L"paths", false)); }
};

TEST_F(NewsPathsTest, NewsDirectoryIsTheUserDirectorysDataNews)
{
    InitNewsDirectory();
    // The buffer is four bytes longer than the text and filled with 0x7F, so a write past the end
    // shows at the first spare byte.
    char szBuffer[NEWS_DIRECTORY_SIZE + 4];
    memset(szBuffer, 0x7F, sizeof(szBuffer));
    EXPECT_EQ(1, GetNewsDirectory(szBuffer));
    EXPECT_EQ(m_user->Path() + "\\Data\\News", szBuffer);
    // The whole 256 bytes of the text, nothing past them.
    EXPECT_EQ(0, szBuffer[NEWS_DIRECTORY_SIZE - 1]);
    EXPECT_EQ(0x7F, szBuffer[NEWS_DIRECTORY_SIZE]);
    EXPECT_EQ(0, GetNewsDirectory(NULL));
    // The manager opens the database there.
    ASSERT_TRUE(Gf_CreateNewsDatabase(DatabasePath().c_str()));
    EXPECT_TRUE(Manager().HasNewsSet());
    // Both paths lose a tail of the same length, so only the directories are compared and the
    // letter case of the file name does not matter.
    EXPECT_EQ(DatabasePath().substr(0, DatabasePath().size() - strlen("\\content\\Zozaduve.kdf")),
              std::string(g_szNewsDbPath).substr(0, strlen(g_szNewsDbPath) - strlen("\\content\\Zozaduve.kdf")));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NewsPathsTest, InstallingTheSpareDatabaseRemovesTheOldJournal)
{
    const std::wstring strContent = m_user->WidePathOf(L"Data\\News\\Content\\");
    ASSERT_TRUE(testsupport::WriteWholeFile(strContent + L"zozaduve.kdf", std::string("old")));
    ASSERT_TRUE(testsupport::WriteWholeFile(strContent + L"zozaduve.kdf-journal", std::string("journal")));
    // Without a spare copy nothing changes.
    Gf_InstallNewsContentFile();
    EXPECT_EQ("journal", testsupport::ReadWholeFile(strContent + L"zozaduve.kdf-journal"));
    ASSERT_TRUE(testsupport::WriteWholeFile(strContent + L"zozaduve.a", std::string("spare")));
    Gf_InstallNewsContentFile();
    EXPECT_EQ("spare", testsupport::ReadWholeFile(strContent + L"zozaduve.kdf"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((strContent + L"zozaduve.kdf-journal").c_str()));
}

TEST_F(NewsPathsTest, StartHookWithTheFileMissingTellsOnceAndGoesOn)
{
    // The hook tables are global; these copies are put back at the end so that later tests find
    // the earlier hooks.
    const GLOBAL_OBJECT_HOOKS savedHooks = g_GlobalObjectHooks;
    const FRAME_TOOL_SERVICES savedTools = g_FrameToolServices;
    const NEIGHBOUR_SERVICES savedNeighbours = g_NeighbourServices;
    Gf_InstallNewsServices();
    ASSERT_NE(nullptr, g_GlobalObjectHooks.pfnCreateNewsManager);
    g_GlobalObjectHooks.pfnCreateNewsManager();
    ASSERT_NE(nullptr, GpNewsMgr);
    EXPECT_EQ(std::vector<std::string>{"Open news database error!"}, Boxes());
    EXPECT_FALSE(GpNewsMgr->HasNewsSet());
    // A second call keeps the one manager.
    CNewsManager* pFirst = GpNewsMgr;
    g_GlobalObjectHooks.pfnCreateNewsManager();
    EXPECT_EQ(pFirst, GpNewsMgr);
    EXPECT_EQ(1u, Boxes().size());
    // The clear hook has to cope with a manager that has no open database, so it runs before the
    // manager is deleted.
    g_FrameToolServices.pfnClearNewsDatabase();
    g_GlobalObjectHooks.pfnDeleteNewsManager();
    EXPECT_EQ(nullptr, GpNewsMgr);
    g_GlobalObjectHooks = savedHooks;
    g_FrameToolServices = savedTools;
    g_NeighbourServices = savedNeighbours;
}

} // namespace
