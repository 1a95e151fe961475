// Creation and teardown of the data managers, and the quote title colour table
// made with them.
#include "DataManagers.h"
#include "AppMode.h"
#include "DataHeap.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "TitleColorTable.h"
#include "TitleManager.h"
#include "GoodsTestSupport.h"
#include "Ambrosel.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace goodstest;
using namespace modeltest;

namespace
{
// The mode that ReadAppMode reports. It sits at namespace scope because the reader is a plain
// function and cannot carry an object of its own.
int s_nAppMode = APPMODE_NOT_LOGGED_IN;
int ReadAppMode()
{
    return s_nAppMode;
}

// Puts ReadAppMode in place for the life of the object and gives the earlier reader back at the
// end. The mode itself is shared and is not restored, so use one scope at a time.
class AppModeScope
{
public:
    explicit AppModeScope(int nMode)
    {
        s_nAppMode = nMode;
        m_pfnOld = Gf_SetAppModeReader(&ReadAppMode);
    }
    ~AppModeScope() { Gf_SetAppModeReader(m_pfnOld); }

private:
    PFN_GET_APP_MODE m_pfnOld;
};

// The state expected both before creation and after teardown: seven globals, the title groups
// among them. A test that leaves one set breaks the next test that starts from here.
void ExpectNoManagers()
{
    EXPECT_EQ(NULL, GpDataHeap);
    EXPECT_EQ(NULL, GpGoodsManager);
    EXPECT_EQ(NULL, GpExchangeManager);
    EXPECT_EQ(NULL, GpTitleManager);
    EXPECT_EQ(NULL, GpAmbrosel);
    EXPECT_EQ(NULL, GpTitleColorTable);
    EXPECT_EQ(NULL, GpTitleGroups);
}

// One stored quote in the offline store, then the managers go.
bool OfflineFileWrittenAtDestroy(const UserDirScope& userDir, int nMode)
{
    // Lives to the end of the function, so the mode is still in force while Gf_DestroyDataManagers
    // decides whether to write the store.
    AppModeScope mode(nMode);
    // Without this file the creation would bring up a message box, and no answerer is installed
    // here.
    EXPECT_TRUE(userDir.AddEmptyTitleGroupFile());
    Gf_CreateDataManagers();
    CGoodsMainInfo info = MakeGoods(7, "豆一", "A1001");
    CGoodsPriceItem item;
    item.m_wGoodsId = 7;
    GpAmbrosel->AddToOffLineQtList(&item, &info);
    // Taken while GpAmbrosel still exists; the teardown leaves that pointer null, and the name is
    // needed after it.
    CString strFile = GpAmbrosel->GetDataFileName();
    Gf_DestroyDataManagers();
    ExpectNoManagers();
    return FileExists(AfxGbkToWide(strFile));
}
}

TEST(DataManagers, CreateAndDestroy)
{
    UserDirScope userDir;
    // Must be written before the managers are made, because they read it during creation.
    // HasExchangeTitles(3) below answers from its {3} section.
    ASSERT_TRUE(
        testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\System\\ChangeTitle.txt"), "{3}\r\n6:Last;\r\n"));
    ASSERT_TRUE(userDir.AddEmptyTitleGroupFile());
    ExpectNoManagers();

    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    Gf_CreateDataManagers();
    EXPECT_TRUE(boxes.m_boxes.empty());
    ASSERT_NE(nullptr, GpTitleGroups);
    // This group has to outlive the teardown: after the managers are made again, IsGroupExist
    // looks for its name in a new manager that can know it only from the file.
    CTitleGroupItem* pGroup = new CTitleGroupItem;
    pGroup->m_strName = "抬头组合1";
    pGroup->m_aIds.Add(6);
    GpTitleGroups->AddGroup(pGroup);
    ASSERT_NE(nullptr, GpDataHeap);
    ASSERT_NE(nullptr, GpGoodsManager);
    ASSERT_NE(nullptr, GpExchangeManager);
    ASSERT_NE(nullptr, GpTitleManager);
    ASSERT_NE(nullptr, GpAmbrosel);
    ASSERT_NE(nullptr, GpTitleColorTable);
    EXPECT_NE(GetProcessHeap(), GpDataHeap->GetHandle()) << "a private heap";
    EXPECT_EQ(GpDataHeap, Gf_GetDataHeap());
    EXPECT_TRUE(GpTitleManager->HasExchangeTitles(3)) << "the rename file is read at once";
    EXPECT_EQ(0, GpAmbrosel->GetCount());
    // Position 0 means that the path begins with the user directory, not merely that it contains
    // it.
    EXPECT_EQ(0, AfxGbkToWide(GpAmbrosel->GetDataFileName()).find(userDir.Wide()))
        << "the offline store lies under the user directory";

    // The managers work together: goods, their exchange, the user's codes.
    std::vector<CGoodsMainInfo> table = {MakeGoods(7, "豆一", "A1001", 2)};
    ASSERT_TRUE(GpGoodsManager->SetAllGoods(table.data(), 1));
    CExchangeItem exchange;
    exchange.m_byCode = 2;
    exchange.m_byKind = 18;
    ASSERT_TRUE(GpExchangeManager->SetExchanges(&exchange, 1));
    // The answer crosses two managers: goods 7 was made with exchange 2, and the exchange manager
    // holds kind 18 for code 2.
    EXPECT_EQ(18, GpGoodsManager->GetExchangeKind(7));
    ASSERT_EQ(1, GpGoodsManager->SetUserCode("", "DY", 7));

    // A second call keeps what exists.
    CGoodsManager* pGoods = GpGoodsManager;
    CDataHeap* pHeap = GpDataHeap;
    Gf_CreateDataManagers();
    EXPECT_EQ(pGoods, GpGoodsManager);
    EXPECT_EQ(pHeap, GpDataHeap);

    // From here on pGoods and pHeap point at destroyed objects and must not be used.
    Gf_DestroyDataManagers();
    ExpectNoManagers();
    EXPECT_TRUE(FileExists(userDir.WidePathOf(L"Data\\Quote\\usrcode.dat")));

    // Made again, the user's codes come back with the goods, the title groups
    // with their file.
    Gf_CreateDataManagers();
    ASSERT_NE(nullptr, GpTitleGroups);
    EXPECT_TRUE(GpTitleGroups->IsGroupExist("抬头组合1"));
    // The goods are loaded again before the lookup, since a user code resolves to a goods record
    // and not just to an id.
    ASSERT_TRUE(GpGoodsManager->SetAllGoods(table.data(), 1));
    EXPECT_EQ(GpGoodsManager->GetGoodsMainInfo(7), GpGoodsManager->FindGoodsByUserCode("DY"));
    Gf_DestroyDataManagers();
    Gf_DestroyDataManagers(); // a second teardown has nothing to do
    ExpectNoManagers();
}

TEST(DataManagers, TitleGroupsWithoutTheirFileOrInstalledByAnOwner)
{
    UserDirScope userDir;
    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    // A missing group file is said; the managers are made all the same and the
    // file is not invented at the end.
    Gf_CreateDataManagers();
    // An ASSERT, because the next line indexes the first box.
    ASSERT_EQ(1u, boxes.m_boxes.size());
    EXPECT_STREQ("组合记录文件不存在,请您关闭该应用程序,然后再试!!", boxes.m_boxes[0].m_strText);
    EXPECT_NE(nullptr, GpTitleGroups);
    Gf_DestroyDataManagers();
    ExpectNoManagers();
    EXPECT_FALSE(FileExists(userDir.WidePathOf(L"Data\\System\\TitleGrp.dat")));

    // One installed by someone else stays theirs.
    ASSERT_TRUE(userDir.AddEmptyTitleGroupFile());
    CGroupManager own(GROUP_KIND_TITLE);
    // The manager is a local object, so a teardown that deleted it would free stack memory.
    GpTitleGroups = &own;
    Gf_CreateDataManagers();
    EXPECT_EQ(&own, GpTitleGroups);
    Gf_DestroyDataManagers();
    EXPECT_EQ(&own, GpTitleGroups);
    // Cleared by hand, as the teardown leaves a foreign manager in place. Otherwise the global
    // would outlive the local object and fail ExpectNoManagers in a later test.
    GpTitleGroups = NULL;
}

TEST(DataManagers, OfflineQuotesSavedOnlyOnline)
{
    {
        // Each mode gets a user directory of its own, so a file written in the online case cannot
        // be found by the others.
        UserDirScope userDir;
        EXPECT_TRUE(OfflineFileWrittenAtDestroy(userDir, APPMODE_ONLINE));
    }
    {
        UserDirScope userDir;
        EXPECT_FALSE(OfflineFileWrittenAtDestroy(userDir, APPMODE_OFFLINE));
    }
    {
        UserDirScope userDir;
        EXPECT_FALSE(OfflineFileWrittenAtDestroy(userDir, APPMODE_NOT_LOGGED_IN));
    }
}

TEST(DataManagers, AppModeReader)
{
    EXPECT_EQ(APPMODE_NOT_LOGGED_IN, Gf_GetAppMode());
    {
        AppModeScope mode(APPMODE_ONLINE);
        EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode());
    }
    // s_nAppMode still holds APPMODE_ONLINE at this point, so this passes because the old reader
    // is back, not because the value was reset.
    EXPECT_EQ(APPMODE_NOT_LOGGED_IN, Gf_GetAppMode());
}
