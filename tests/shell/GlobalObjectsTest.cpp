// The start-up and shutdown of the terminal's globals: the session's rights,
// the master tables from the login library's cache and their reload, the
// start against the information simulator and the deletion at exit.
#include "AlarmWnd.h"
#include "AppMode.h"
#include "ClientInfo.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "GlobalHooks.h"
#include "GlobalObjects.h"
#include "GlobalStartFixture.h"
#include "GraphDataMgr.h"
#include "GroupManager.h"
#include "LoginTestSupport.h"
#include "PaneServices.h"
#include "GoodsManager.h"
#include "ModalAnswerer.h"
#include "NetFileMgr.h"
#include "Portvale.h"
#include "TempFolder.h"
#include "TextConvert.h"
#include "TitleManager.h"
#include "UserDir.h"
#include "UserDirScope.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace
{
// A client record whose rights bytes are all distinct.
CClientInfo RightsRecord(BYTE bySeed)
{
    // Seed 0x11 gives bytes 52 to 59 the values 0x11 to 0x18, bytes 74 to 81 the values 0x51 to
    // 0x58, and byte 82 the value 0x91. A copy that starts at the wrong offset therefore shows up
    // as a mismatch. Each test takes its own seed, so rights left over from another record cannot
    // pass either.
    CClientInfo info;
    BYTE* p = reinterpret_cast<BYTE*>(&info);
    strcpy(info.m_szUserName, "alice");
    for (int n = 0; n < 8; ++n)
    {
        p[52 + n] = BYTE(bySeed + n);
        p[74 + n] = BYTE(bySeed + 0x40 + n);
    }
    p[60] = 0xEE; // fixed-form rights: not copied
    p[82] = BYTE(bySeed + 0x80);
    // The four bytes differ from each other (0x01020311 for seed 0x11), so a partial or shifted
    // copy changes the value. memcpy avoids reading or writing an INT32 through a byte pointer.
    const INT32 nNews = 0x01020300 + bySeed;
    memcpy(p + 284, &nNews, 4);
    return info;
}

// Compares by raw offset, not by member name, so it checks the record's layout as well as the
// copy. The checks are EXPECTs, so one wrong field does not hide the others.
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
    // The caller owns the result. The tests hand it to GpNetFileMgr: a successful load leaves that
    // pointer NULL, and after a failed one TearDown deletes the object.
    CNetFileMgr* pManager = new CNetFileMgr;
    pManager->m_Header.m_wMagic = NETFILE_MAGIC;
    memcpy(pManager->m_Header.m_szVersion, NETFILE_VERSION, sizeof(NETFILE_VERSION));
    // The sum runs over the whole header, its own field included, so the field has to be zero
    // while it is computed. Any header change after this point makes the checksum wrong, which the
    // bad-header test uses.
    pManager->m_Header.m_wChecksum = 0;
    pManager->m_Header.m_wChecksum = Gf_CalcWordChecksum(&pManager->m_Header, sizeof(pManager->m_Header));
    std::vector<CGoodsMainInfo> goods(static_cast<size_t>(nGoods));
    for (int n = 0; n < nGoods; ++n)
    {
        // Ids run from 100, so a table of 3 ends at 102 and one of 5 at 104. The tests look up the
        // last id to see that the whole table arrived.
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
    // The callers pass records declared const, so this cast relies on UpdateClntInfo only reading
    // through the pointer. With NULL the cache keeps the client record it was constructed with.
    if (pInfo != NULL)
        pManager->UpdateClntInfo(const_cast<CClientInfo*>(pInfo));
    return pManager;
}

// Each test starts with a session and a user directory of its own but no cache, which a test puts
// in GpNetFileMgr itself. Message boxes are answered and recorded, so a test can check that none
// or exactly one appeared.
class GlobalObjectsTest : public ::testing::Test
{
protected:
    tempfolder::TempFolder m_folder{L"GlobalObjectsTest"};
    CModalRecorder m_recorder;
    // Declared after the recorder because it holds the recorder's address; members are destroyed
    // in reverse order, so the scope ends first.
    CModalAnswerScope m_scope{&m_recorder};

    void SetUp() override
    {
        // The directory is stored as GBK with a trailing backslash.
        std::string strDir = AfxWideToGbk(m_folder.Wide().c_str()) + "\\";
        lstrcpynA(g_szUserDir, strDir.c_str(), MAX_PATH);
        ASSERT_TRUE(testsupport::WriteEmptyTitleGroupFile(m_folder.Wide()));
        GpPortvale = new CPortvale;
    }
    void TearDown() override
    {
        // The globals outlive the test object, so each pointer is reset after its delete: the next
        // test counts on finding no cache. Deleting NULL is harmless, which covers a load that has
        // already used the cache up.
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
    // A marker value: byte 60 of the record is 0xEE, so a copy that also took the fixed-form
    // rights would overwrite the 0x5A checked below.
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
    ASSERT_TRUE(Gf_LoadLoginTables(&out));
    EXPECT_TRUE(m_recorder.m_boxes.empty())
        << (m_recorder.m_boxes.empty() ? CString() : m_recorder.m_boxes[0].m_strText);
    // A successful load uses the cache up, so a reload needs a new one.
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
    // The addresses are kept to show that a reload fills the same objects, so pointers to the
    // managers held elsewhere stay valid.
    CGoodsManager* pGoods = GpGoodsManager;
    CTitleManager* pTitles = GpTitleManager;
    CJXExchangeManager* pExchanges = GpExchangeManager;

    const CClientInfo info = RightsRecord(0x31);
    // Goods grow from 3 to 5 while titles shrink from 2 to 1 and exchanges from 4 to 2. The counts
    // thus show that a reload replaces the old rows and neither adds to them nor leaves some
    // behind.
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
    // GpNetFileMgr is still NULL here. A missing cache fails without a message; only the damaged
    // one below puts up a box.
    EXPECT_FALSE(Gf_LoadLoginTables(NULL));
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_NE(nullptr, GpGoodsManager); // the managers are made first

    CNetFileMgr* pCache = MakeCache(1, 1, 1, NULL);
    // Flipping one bit is enough to make the stored checksum differ from the computed one.
    pCache->m_Header.m_wChecksum ^= 1;
    GpNetFileMgr = pCache;
    EXPECT_FALSE(Gf_LoadLoginTables(NULL));
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    EXPECT_STREQ("文件错误，请重新登录", m_recorder.m_boxes[0].m_strText);
    EXPECT_EQ(pCache, GpNetFileMgr); // kept
    // The cache does hold one goods record, so a count of 0 shows that the header is checked
    // before a table is taken over.
    EXPECT_EQ(0, GpGoodsManager->GetCount());
}

namespace
{
// What the neighbours' hooks saw: each entry names the hook and which globals
// existed at that moment.
std::vector<std::string> g_events;

// One character per global in a fixed order, with "-" for one that is NULL. "PM--K" means that the
// session, the goods manager and GpKelvora exist, but not yet the timer manager or the graph data.
std::string Existing()
{
    std::string str;
    str += GpPortvale != NULL ? "P" : "-";
    str += GpGoodsManager != NULL ? "M" : "-";
    str += GpTimerManager != NULL ? "T" : "-";
    str += GpGraphDataMgr != NULL ? "G" : "-";
    str += GpKelvora != NULL ? "K" : "-";
    return str;
}

// The progress texts of the start, in order.
std::vector<std::string>& g_progress = globalstart::Progress();

// Stand for the formula store's state and its load result. They are globals because the hooks are
// plain function pointers, and a lambda converts to one only if it captures nothing.
bool g_bFormulaStore = false;
bool g_bFormulaLoadFails = false;

GLOBAL_OBJECT_HOOKS RecordingHooks()
{
    GLOBAL_OBJECT_HOOKS hooks = {};
    hooks.pfnHasFormulaStore = []() -> BOOL { return g_bFormulaStore; };
    hooks.pfnCreateFormulaStore = []() -> BOOL
    {
        // Recorded before the outcome is decided, so a failing load leaves its entry too. After a
        // failure the store still counts as absent.
        g_events.push_back("formula+" + Existing());
        g_bFormulaStore = !g_bFormulaLoadFails;
        return !g_bFormulaLoadFails;
    };
    hooks.pfnDeleteFormulaStore = []()
    {
        g_events.push_back("formula-" + Existing());
        g_bFormulaStore = false;
    };
    hooks.pfnCreateNewsManager = []() { g_events.push_back("news+" + Existing()); };
    hooks.pfnDeleteNewsManager = []() { g_events.push_back("news-" + Existing()); };
    hooks.pfnCreateStockSelectRequester = []() { g_events.push_back("select+" + Existing()); };
    hooks.pfnDeleteStockSelectRequester = []() { g_events.push_back("select-" + Existing()); };
    return hooks;
}

// Adds the recording hooks to the simulator start. The base TearDown deletes the globals while
// these hooks are still installed and empties the hook table afterwards, so events can be left
// from an earlier test and are cleared here.
class GlobalLoginTest : public globalstart::GlobalStartTest
{
protected:
    void SetUp() override
    {
        globalstart::GlobalStartTest::SetUp();
        g_events.clear();
        g_bFormulaStore = false;
        g_bFormulaLoadFails = false;
        g_GlobalObjectHooks = RecordingHooks();
    }
};

// The order matters: entry 0 is the formula step, and the tests below take it alone when that step
// fails or leave it out when the step is skipped.
const std::vector<std::string> START_PROGRESS = {"正在装入公式……", "正在打开资讯数据库……", "正在启动定时器……",
                                                 "正在准备历史数据……"};
} // namespace

TEST_F(GlobalLoginTest, AnOnlineStartMakesTheGlobalsAndTheExitDeletesThemInOrder)
{
    EnableAutoLogin();
    // Asked for beforehand, so that the check below proves a successful online login clears it.
    Gf_SetOfflineStart(TRUE);
    CClientInfo info;
    ASSERT_TRUE(Gf_LoginAndCreateGlobals(&info)) << m_sim.Log();
    EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode());
    EXPECT_TRUE(g_bLoginDone);
    EXPECT_FALSE(Gf_IsOfflineStart());
    EXPECT_STREQ(m_strSysIni.c_str(), g_szSysIniPath);
    EXPECT_STREQ("zhang", info.m_szUserName);
    ExpectRights(*GpPortvale, info);
    EXPECT_GT(GpGoodsManager->GetCount(), 0);
    EXPECT_NE(nullptr, GpTitleGroups);
    EXPECT_EQ(NULL, GpNetFileMgr);
    ASSERT_NE(nullptr, GpAlarmWnd);
    EXPECT_FALSE(GpAlarmWnd->IsWindowVisible());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? std::string() : Boxes()[0]);
    // Each hook after the globals made before it.
    EXPECT_EQ((std::vector<std::string>{"formula+PM--K", "news+PM--K", "select+PMTGK"}), g_events);
    EXPECT_EQ(START_PROGRESS, g_progress);

    g_events.clear();
    GpAlarmWnd->SetClosing(TRUE);
    GpAlarmWnd->DestroyWindow();
    Gf_DestroyGlobalManagers();
    // By the news hook the goods manager and graph data are gone but the timer manager is alive;
    // by the formula hook the timer manager has gone too. The session and GpKelvora outlast all
    // three hooks.
    EXPECT_EQ((std::vector<std::string>{"news-P-T-K", "formula-P---K", "select-P---K"}), g_events);
    EXPECT_EQ(NULL, GpPortvale);
    EXPECT_EQ(NULL, GpKelvora);
    EXPECT_EQ(NULL, GpGoodsManager);
    EXPECT_EQ(NULL, GpTimerManager);
    EXPECT_EQ(NULL, GpGraphDataMgr);
}

TEST_F(GlobalLoginTest, ACancelledLoginEndsTheStartAndDeletesNothing)
{
    AnswerDialog(IDCANCEL);
    CPortvale* pSession = GpPortvale;
    EXPECT_FALSE(Gf_LoginAndCreateManagers(NULL));
    // The session belongs to the caller and survives a cancelled login; the fixture still deletes
    // it at the end.
    EXPECT_EQ(pSession, GpPortvale);
    EXPECT_EQ(APPMODE_NOT_LOGGED_IN, Gf_GetAppMode());
    EXPECT_FALSE(g_bLoginDone);
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(NULL, GpTimerManager);
}

TEST_F(GlobalLoginTest, AFailingFormulaLoadEndsTheStart)
{
    EnableAutoLogin();
    g_bFormulaLoadFails = true;
    EXPECT_FALSE(Gf_LoginAndCreateGlobals(NULL));
    EXPECT_EQ((std::vector<std::string>{"公式文件装入失败，程序将退出！"}), Boxes());
    // A single text: the start stops in its first step, before the news database or the timers are
    // touched.
    EXPECT_EQ(std::vector<std::string>(1, START_PROGRESS[0]), g_progress);
    EXPECT_EQ(NULL, GpTimerManager);
    EXPECT_EQ(NULL, GpAlarmWnd);

    // A formula store that exists already is not loaded again.
    Gf_DeleteGlobalObjects();
    // Gf_DeleteGlobalObjects has deleted the session, so the second start needs a new one, and the
    // fixture's m_pSession must follow it or it would point to freed memory.
    GpPortvale = new CPortvale;
    m_pSession = GpPortvale;
    g_bFormulaLoadFails = false;
    g_bFormulaStore = true;
    g_events.clear();
    g_progress.clear();
    m_modal.m_boxes.clear();
    ASSERT_TRUE(Gf_LoginAndCreateGlobals(NULL)) << m_sim.Log();
    EXPECT_EQ((std::vector<std::string>{"news+PM--K", "select+PMTGK"}), g_events);
    EXPECT_EQ(std::vector<std::string>(START_PROGRESS.begin() + 1, START_PROGRESS.end()), g_progress);
}

TEST_F(GlobalObjectsTest, TheNewsContentFileIsInstalledWhenThere)
{
    // CreateDirectoryW makes one level at a time, so News has to come before Content, and Data
    // must be there already.
    const std::wstring strDir = m_folder.Wide() + L"\\Data\\News\\Content";
    ::CreateDirectoryW((m_folder.Wide() + L"\\Data\\News").c_str(), NULL);
    ::CreateDirectoryW(strDir.c_str(), NULL);
    testsupport::WriteWholeFile(strDir + L"\\zozaduve.kdf", "old");
    // With no ".a" file present the installed ".kdf" stays as it is; once there is one, the second
    // call below replaces the content.
    Gf_InstallNewsContentFile();
    EXPECT_EQ("old", testsupport::ReadWholeFile(strDir + L"\\zozaduve.kdf"));
    testsupport::WriteWholeFile(strDir + L"\\zozaduve.a", "new");
    Gf_InstallNewsContentFile();
    EXPECT_EQ("new", testsupport::ReadWholeFile(strDir + L"\\zozaduve.kdf"));
}

TEST_F(GlobalLoginTest, WithTheServerDownTheStartGoesOfflineOnTheCachedTables)
{
    // A first start online leaves the user's cache.
    EnableAutoLogin();
    CClientInfo online;
    ASSERT_TRUE(Gf_LoginAndCreateGlobals(&online)) << m_sim.Log();
    // Kept to compare with the offline start, whose goods can only come from the cache this first
    // start wrote.
    const int nGoods = GpGoodsManager->GetCount();
    ASSERT_GT(nGoods, 0);
    GpAlarmWnd->SetClosing(TRUE);
    GpAlarmWnd->DestroyWindow();
    Gf_DeleteGlobalObjects();

    // Then nothing answers: the login fails, the user goes on offline.
    WriteSys("login", "AutoLogin", "0");
    WriteSys("login", "Port", "1");
    // AutoLogin is switched off in the user's file as well as in the system settings, so that the
    // login dialog appears and the offline answer below is used.
    AfxWriteProfileStringToFile((m_program.Path() + "\\CFG\\zhang\\Data\\Quovex.ini").c_str(), "login",
                                "AutoLogin", "0");
    AnswerDialog(LOGIN_DIALOG_OFFLINE, "zhang", "");
    GpPortvale = new CPortvale;
    m_pSession = GpPortvale;
    // The login flag and the mode still hold the first start's result. They are put back to the
    // not-logged-in state so that the checks below see what the second start sets.
    g_bLoginDone = FALSE;
    Gf_SetAppMode(APPMODE_NOT_LOGGED_IN);
    g_events.clear();
    CClientInfo offline;
    ASSERT_TRUE(Gf_LoginAndCreateGlobals(&offline));
    EXPECT_EQ(APPMODE_OFFLINE, Gf_GetAppMode());
    EXPECT_FALSE(g_bLoginDone);
    EXPECT_EQ(nGoods, GpGoodsManager->GetCount());
    // The cached record is the server's, but for the password: that is never saved.
    for (char ch : offline.m_szPassword)
        EXPECT_EQ(0, ch);
    // The online record may still hold the password, while the cached one has zeros there.
    // Clearing it lets the rest of the record be compared byte for byte.
    memset(online.m_szPassword, 0, sizeof(online.m_szPassword));
    EXPECT_EQ(0, memcmp(&online, &offline, sizeof(online)));
    ExpectRights(*GpPortvale, offline);
    EXPECT_EQ((std::vector<std::string>{"formula+PM--K", "news+PM--K", "select+PMTGK"}), g_events);
    ASSERT_NE(nullptr, GpAlarmWnd);
}

namespace
{
// Refuses to make the alarm window, as a system out of window resources would.
HHOOK g_hRefuseHook = NULL;
// A CBT hook sees each window before it is made; a nonzero result for HCBT_CREATEWND makes the
// creation fail with a NULL handle. Only the alarm window's title is matched, so the other windows
// of the start are made as usual.
LRESULT CALLBACK RefuseAlarmWindow(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND)
    {
        const CBT_CREATEWNDW* pCreate = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        // A window name may be NULL or a resource number in place of a pointer; wcscmp must be
        // given neither.
        if (pCreate->lpcs->lpszName != NULL && !IS_INTRESOURCE(pCreate->lpcs->lpszName) &&
            wcscmp(pCreate->lpcs->lpszName, L"Pelmar财讯报警窗口") == 0)
            return 1;
    }
    return ::CallNextHookEx(g_hRefuseHook, nCode, wParam, lParam);
}
} // namespace

TEST_F(GlobalLoginTest, WithoutAnAlarmWindowTheStartSaysSoAndGoesOn)
{
    EnableAutoLogin();
    // Limited to this thread, so no other thread or process is affected. The module handle may be
    // NULL because the procedure lies in this process.
    g_hRefuseHook = ::SetWindowsHookExW(WH_CBT, &RefuseAlarmWindow, NULL, ::GetCurrentThreadId());
    ASSERT_NE(nullptr, g_hRefuseHook);
    // The result is only stored here and checked after the hook is removed, so that nothing later
    // in the test runs with window creation still being refused.
    const BOOL bStarted = Gf_LoginAndCreateGlobals(NULL);
    ::UnhookWindowsHookEx(g_hRefuseHook);
    g_hRefuseHook = NULL;
    EXPECT_TRUE(bStarted) << m_sim.Log();
    EXPECT_EQ((std::vector<std::string>{"无法创建报警窗口，价格报警将不能显示！"}), Boxes());
    EXPECT_EQ(NULL, GpAlarmWnd);
    EXPECT_EQ(APPMODE_ONLINE, Gf_GetAppMode());
    // The graph data is made although the alarm window failed: the start warns once and still runs
    // through all its steps.
    EXPECT_NE(nullptr, GpGraphDataMgr);
    EXPECT_EQ(START_PROGRESS, g_progress);
}
