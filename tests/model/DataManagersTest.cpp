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
int s_nAppMode = APPMODE_NOT_LOGGED_IN;
int ReadAppMode()
{
    return s_nAppMode;
}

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
    AppModeScope mode(nMode);
    EXPECT_TRUE(userDir.AddEmptyTitleGroupFile());
    Gf_CreateDataManagers();
    CGoodsMainInfo info = MakeGoods(7, "豆一", "A1001");
    CGoodsPriceItem item;
    item.m_wGoodsId = 7;
    GpAmbrosel->AddToOffLineQtList(&item, &info);
    CString strFile = GpAmbrosel->GetDataFileName();
    Gf_DestroyDataManagers();
    ExpectNoManagers();
    return FileExists(AfxGbkToWide(strFile));
}
}

TEST(DataManagers, CreateAndDestroy)
{
    UserDirScope userDir;
    ASSERT_TRUE(
        testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\System\\ChangeTitle.txt"), "{3}\r\n6:Last;\r\n"));
    ASSERT_TRUE(userDir.AddEmptyTitleGroupFile());
    ExpectNoManagers();

    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    Gf_CreateDataManagers();
    EXPECT_TRUE(boxes.m_boxes.empty());
    ASSERT_NE(nullptr, GpTitleGroups);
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
    EXPECT_EQ(0, AfxGbkToWide(GpAmbrosel->GetDataFileName()).find(userDir.Wide()))
        << "the offline store lies under the user directory";

    // The managers work together: goods, their exchange, the user's codes.
    std::vector<CGoodsMainInfo> table = {MakeGoods(7, "豆一", "A1001", 2)};
    ASSERT_TRUE(GpGoodsManager->SetAllGoods(table.data(), 1));
    CExchangeItem exchange;
    exchange.m_byCode = 2;
    exchange.m_byKind = 18;
    ASSERT_TRUE(GpExchangeManager->SetExchanges(&exchange, 1));
    EXPECT_EQ(18, GpGoodsManager->GetExchangeKind(7));
    ASSERT_EQ(1, GpGoodsManager->SetUserCode("", "DY", 7));

    // A second call keeps what exists.
    CGoodsManager* pGoods = GpGoodsManager;
    CDataHeap* pHeap = GpDataHeap;
    Gf_CreateDataManagers();
    EXPECT_EQ(pGoods, GpGoodsManager);
    EXPECT_EQ(pHeap, GpDataHeap);

    Gf_DestroyDataManagers();
    ExpectNoManagers();
    EXPECT_TRUE(FileExists(userDir.WidePathOf(L"Data\\Quote\\usrcode.dat")));

    // Made again, the user's codes come back with the goods, the title groups
    // with their file.
    Gf_CreateDataManagers();
    ASSERT_NE(nullptr, GpTitleGroups);
    EXPECT_TRUE(GpTitleGroups->IsGroupExist("抬头组合1"));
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
    ASSERT_EQ(1u, boxes.m_boxes.size());
    EXPECT_STREQ("组合记录文件不存在,请您关闭该应用程序,然后再试!!", boxes.m_boxes[0].m_strText);
    EXPECT_NE(nullptr, GpTitleGroups);
    Gf_DestroyDataManagers();
    ExpectNoManagers();
    EXPECT_FALSE(FileExists(userDir.WidePathOf(L"Data\\System\\TitleGrp.dat")));

    // One installed by someone else stays theirs.
    ASSERT_TRUE(userDir.AddEmptyTitleGroupFile());
    CGroupManager own(GROUP_KIND_TITLE);
    GpTitleGroups = &own;
    Gf_CreateDataManagers();
    EXPECT_EQ(&own, GpTitleGroups);
    Gf_DestroyDataManagers();
    EXPECT_EQ(&own, GpTitleGroups);
    GpTitleGroups = NULL;
}

TEST(DataManagers, OfflineQuotesSavedOnlyOnline)
{
    {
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
    EXPECT_EQ(APPMODE_NOT_LOGGED_IN, Gf_GetAppMode());
}

TEST(TitleColorTable, DefaultsWithoutTheFile)
{
    UserDirScope userDir;
    CTitleColorTable table;
    EXPECT_FALSE(table.IsLoaded());
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        const TITLE_COLOR_ENTRY* pEntry = table.GetEntry(i);
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(DWORD(i + 1), pEntry->m_dwTitleId);
        EXPECT_EQ(0u, pEntry->m_crText);
        EXPECT_EQ(0xFFFFFFu, pEntry->m_crBack);
        EXPECT_EQ(80u, pEntry->m_dwWidth);
        EXPECT_EQ(0u, pEntry->m_dwValue);
    }
    EXPECT_EQ(NULL, table.GetEntry(-1));
    EXPECT_EQ(NULL, table.GetEntry(TITLE_COLOR_COUNT));
}

TEST(TitleColorTable, ReadFromTheUserDirectory)
{
    UserDirScope userDir;
    std::vector<BYTE> image(1320);
    for (int i = 0; i < TITLE_COLOR_COUNT; ++i)
    {
        PutU32(image, size_t(i) * 20, static_cast<unsigned long>(66 - i));
        PutU32(image, size_t(i) * 20 + 4, 0x0000FFu + unsigned(i));
        PutU32(image, size_t(i) * 20 + 8, 0x102030u);
        PutU32(image, size_t(i) * 20 + 12, 40u + unsigned(i));
        PutU32(image, size_t(i) * 20 + 16, 7u);
    }
    std::string strFile(image.begin(), image.end());
    ASSERT_TRUE(testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\Quote\\TitleColor.dat"), strFile));
    CTitleColorTable table;
    ASSERT_TRUE(table.IsLoaded());
    EXPECT_EQ(66u, table.GetEntry(0)->m_dwTitleId);
    EXPECT_EQ(0x0000FFu + 65, table.GetEntry(65)->m_crText);
    EXPECT_EQ(0x102030u, table.GetEntry(3)->m_crBack);
    EXPECT_EQ(41u, table.GetEntry(1)->m_dwWidth);
    EXPECT_EQ(7u, table.GetEntry(9)->m_dwValue);

    // A short file is not half read: the defaults.
    ASSERT_TRUE(
        testsupport::WriteWholeFile(userDir.WidePathOf(L"Data\\Quote\\TitleColor.dat"), strFile.substr(0, 1319)));
    CTitleColorTable shortTable;
    EXPECT_FALSE(shortTable.IsLoaded());
    EXPECT_EQ(1u, shortTable.GetEntry(0)->m_dwTitleId);
    EXPECT_EQ(80u, shortTable.GetEntry(65)->m_dwWidth);
}
