// The start-up and shutdown of the terminal's globals: the session's rights,
// the master tables from the login library's cache and their reload.
#include "ClientInfo.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "ModalAnswerer.h"
#include "NetFileMgr.h"
#include "Portvale.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "TitleManager.h"
#include "UserDir.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace
{
// A client record whose rights bytes are all distinct.
CClientInfo RightsRecord(BYTE bySeed)
{
    CClientInfo info;
    memset(&info, 0, sizeof(info));
    BYTE* p = reinterpret_cast<BYTE*>(&info);
    strcpy(info.m_szUserName, "alice");
    for (int n = 0; n < 8; ++n)
    {
        p[52 + n] = BYTE(bySeed + n);
        p[74 + n] = BYTE(bySeed + 0x40 + n);
    }
    p[60] = 0xEE; // fixed-form rights: not copied
    p[82] = BYTE(bySeed + 0x80);
    const INT32 nNews = 0x01020300 + bySeed;
    memcpy(p + 284, &nNews, 4);
    return info;
}

void ExpectRights(const CPortvale& session, const CClientInfo& info)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&info);
    EXPECT_EQ(0, memcmp(session.m_ExchangeRight, p + 52, 8));
    EXPECT_EQ(0, memcmp(session.m_NewsSourceRight, p + 74, 8));
    EXPECT_EQ(p[82], session.m_FunctionRight);
    INT32 nNews = 0;
    memcpy(&nNews, p + 284, 4);
    EXPECT_EQ(nNews, session.m_nNewsRight);
}

// A cache manager as the login leaves it: a correct header and the tables.
CNetFileMgr* MakeCache(int nGoods, int nTitles, int nExchanges, const CClientInfo* pInfo)
{
    CNetFileMgr* pManager = new CNetFileMgr;
    pManager->m_Header.m_wMagic = NETFILE_MAGIC;
    memcpy(pManager->m_Header.m_szVersion, NETFILE_VERSION, sizeof(NETFILE_VERSION));
    pManager->m_Header.m_wChecksum = 0;
    pManager->m_Header.m_wChecksum = Gf_CalcWordChecksum(&pManager->m_Header, sizeof(pManager->m_Header));
    std::vector<CGoodsMainInfo> goods(static_cast<size_t>(nGoods));
    for (int n = 0; n < nGoods; ++n)
    {
        goods[size_t(n)].m_wGoodsId = WORD(100 + n);
        sprintf(goods[size_t(n)].m_szCode, "G%d", n);
        goods[size_t(n)].m_byExchange = 1;
    }
    if (nGoods > 0)
        pManager->UpdateAllGoods(goods.data(), WORD(nGoods));
    std::vector<CTitleItem> titles(static_cast<size_t>(nTitles));
    for (int n = 0; n < nTitles; ++n)
        sprintf(titles[size_t(n)].m_szName, "T%d", n);
    if (nTitles > 0)
        pManager->UpdateTitle(titles.data(), WORD(nTitles));
    std::vector<CExchangeItem> exchanges(static_cast<size_t>(nExchanges));
    for (int n = 0; n < nExchanges; ++n)
        exchanges[size_t(n)].m_byCode = BYTE(n);
    if (nExchanges > 0)
        pManager->UpdateExchange(exchanges.data(), WORD(nExchanges));
    if (pInfo != NULL)
        pManager->UpdateClntInfo(const_cast<CClientInfo*>(pInfo));
    return pManager;
}

class GlobalObjectsTest : public ::testing::Test
{
protected:
    tempfolder::TempFolder m_folder{L"GlobalObjectsTest"};
    CModalRecorder m_recorder;
    CModalAnswerScope m_scope{&m_recorder};

    void SetUp() override
    {
        std::string strDir = AfxWideToGbk(m_folder.Wide().c_str()) + "\\";
        lstrcpynA(g_szUserDir, strDir.c_str(), MAX_PATH);
        ::CreateDirectoryW((m_folder.Wide() + L"\\Data").c_str(), NULL);
        GpPortvale = new CPortvale;
    }
    void TearDown() override
    {
        delete GpNetFileMgr;
        GpNetFileMgr = NULL;
        delete GpPortvale;
        GpPortvale = NULL;
        Gf_DestroyDataManagers();
        g_szUserDir[0] = '\0';
    }
};
} // namespace

TEST_F(GlobalObjectsTest, RightsComeFromTheirBytesOfTheClientRecord)
{
    const CClientInfo info = RightsRecord(0x11);
    CPortvale session;
    memset(session.m_FixFormRight, 0x5A, sizeof(session.m_FixFormRight));
    Gf_CopyUserRights(&session, &info);
    ExpectRights(session, info);
    EXPECT_EQ(0x5A, session.m_FixFormRight[0]);

    // The session's name for it writes into GpPortvale; NULLs change nothing.
    Gf_SetSessionRights(&info);
    ExpectRights(*GpPortvale, info);
    Gf_CopyUserRights(GpPortvale, NULL);
    Gf_CopyUserRights(NULL, &info);
    ExpectRights(*GpPortvale, info);
}

TEST_F(GlobalObjectsTest, TablesGoToTheManagersAndTheRecordToTheCaller)
{
    const CClientInfo info = RightsRecord(0x21);
    GpNetFileMgr = MakeCache(3, 2, 4, &info);
    CClientInfo out;
    memset(&out, 0, sizeof(out));
    ASSERT_TRUE(Gf_LoadLoginTables(&out));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_EQ(NULL, GpNetFileMgr);
    ASSERT_NE(nullptr, GpGoodsManager);
    EXPECT_EQ(3, GpGoodsManager->GetCount());
    ASSERT_NE(nullptr, GpGoodsManager->GetGoodsMainInfo(102));
    EXPECT_EQ(2, GpTitleManager->GetTitleCount());
    CExchangeItem* pItems = NULL;
    EXPECT_EQ(4, GpExchangeManager->GetExchanges(&pItems));
    EXPECT_EQ(0, memcmp(&out, &info, sizeof(info)));
    ExpectRights(*GpPortvale, info);
}

TEST_F(GlobalObjectsTest, AReloadRefillsTheManagersItHas)
{
    GpNetFileMgr = MakeCache(3, 2, 4, NULL);
    ASSERT_TRUE(Gf_LoadLoginTables(NULL));
    CGoodsManager* pGoods = GpGoodsManager;
    CTitleManager* pTitles = GpTitleManager;
    CJXExchangeManager* pExchanges = GpExchangeManager;

    const CClientInfo info = RightsRecord(0x31);
    GpNetFileMgr = MakeCache(5, 1, 2, &info);
    ASSERT_TRUE(Gf_LoadLoginTables(NULL));
    EXPECT_EQ(pGoods, GpGoodsManager);
    EXPECT_EQ(pTitles, GpTitleManager);
    EXPECT_EQ(pExchanges, GpExchangeManager);
    EXPECT_EQ(5, GpGoodsManager->GetCount());
    EXPECT_NE(nullptr, GpGoodsManager->GetGoodsMainInfo(104));
    EXPECT_EQ(1, GpTitleManager->GetTitleCount());
    CExchangeItem* pItems = NULL;
    EXPECT_EQ(2, GpExchangeManager->GetExchanges(&pItems));
    ExpectRights(*GpPortvale, info);
}

TEST_F(GlobalObjectsTest, NoCacheOrABadHeaderEndsTheStart)
{
    EXPECT_FALSE(Gf_LoadLoginTables(NULL));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_NE(nullptr, GpGoodsManager); // the managers are made first

    CNetFileMgr* pCache = MakeCache(1, 1, 1, NULL);
    pCache->m_Header.m_wChecksum ^= 1;
    GpNetFileMgr = pCache;
    EXPECT_FALSE(Gf_LoadLoginTables(NULL));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("文件错误，请重新登录", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(pCache, GpNetFileMgr); // kept
    EXPECT_EQ(0, GpGoodsManager->GetCount());
}
