// The main frame's tool, link, setting and help commands: programs, pages and
// help through the launcher recorder, dialogs and boxes through the modal
// recorder, the neighbours' windows through recording hooks, and the server's
// version and documents against the information simulator.
#include "Coordinator.h"
#include "CreateContext.h"
#include "DlgShowNotice.h"
#include "EmptyPane.h"
#include "FrameIds.h"
#include "FrameToolServices.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "GlobalObjects.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GoodsTestSupport.h"
#include "GraphDataMgr.h"
#include "Grendavik.h"
#include "GraphDisplaySwitch.h"
#include "Launcher.h"
#include "MainFrameFixture.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "NeighbourServices.h"
#include "NetRequestManager.h"
#include "OptionsDlgs.h"
#include "OutsideTestSupport.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "PaneServices.h"
#include "PasswordStore.h"
#include "TextConvert.h"
#include "ProgramDirectory.h"
#include "Portvale.h"
#include "PtrArray.h"
#include "StockBar.h"
#include "QuovexApp.h"
#include "QuovexDoc.h"
#include "ResourceHandle.h"
#include "ShellSettings.h"
#include "SimRequests.h"
#include "TabBar.h"
#include "ToolsIds.h"
#include "UserDirScope.h"
#include "WholeFile.h"
#include "WindowTestSupport.h"
#include "ZorvanicMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using framefixture::ModuleDir;

// A chart pane that records the keys and toggles it is given.
class CToolChartPane : public CPane, public IChartPaneOperations
{
    DECLARE_DYNCREATE(CToolChartPane)
public:
    // Filled in arrival order, so a test can compare both the key codes and the order in which the
    // frame sent them.
    std::vector<UINT> m_keys;
    int m_nToggles = 0;
    PaneType GetPaneType() override { return PANE_TYPE_CHART; }
    void ToggleMainIndicator() override { m_nToggles++; }
    // The page's part of a colour style, with the prompt style the toolbar has then.
    void SetColorStyle(int nStyle) override;

protected:
    // The base handler is not called, so a key that reaches this pane is recorded and goes no
    // further.
    afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { m_keys.push_back(nChar); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CToolChartPane, CPane)
CCoordinator* g_pTestFrame = nullptr;
// Reads the style at the moment of the call, so a log entry made with it shows whether the toolbar
// had already changed. The answer is -1 while there is no frame or no manager; since CreateFrame
// sets g_pTestFrame last, a call during frame creation also gives -1.
int PromptStyle()
{
    return g_pTestFrame != nullptr && g_pTestFrame->GetZorvanicMgr() != nullptr
               ? g_pTestFrame->GetZorvanicMgr()->GetPromptStyle()
               : -1;
}
// A free function, because Gf_SetAppModeReader takes a plain function pointer.
int OnlineMode()
{
    return APPMODE_ONLINE;
}
BEGIN_MESSAGE_MAP(CToolChartPane, CPane)
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

// A pane with a floating window (a popup) that never docks; m_bDragPress
// stands for a press the window passed on from its drag area.
class CToolFloatingPane : public CPane, public IFloatingWindowOperations
{
    DECLARE_DYNCREATE(CToolFloatingPane)
public:
    // The pane supplies only the object. The drag test creates the window itself, once the pane is
    // in the page and the frame's rectangle is known.
    CWnd m_float;
    // Starts as TRUE so that a later FALSE proves the frame called SetDocked.
    BOOL m_bDocked = TRUE;
    BOOL m_bDragPress = FALSE;
    CWnd* GetFloatingWindow() override { return &m_float; }
    void SetDocked(BOOL bDocked) override { m_bDocked = bDocked; }
    BOOL IsDocked() override { return m_bDocked; }
    // Reads and clears in one step, so one passed-on press can start one drag at most. The drag
    // test sets m_bDragPress again before each press that is to drag.
    BOOL TakeDragPress() override
    {
        const BOOL bTaken = m_bDragPress;
        m_bDragPress = FALSE;
        return bTaken;
    }
    // The popup is owned by the frame and may already have gone with it; its handle is then NULL
    // and there is nothing left to destroy. Otherwise it must go here, before its CWnd member
    // does.
    ~CToolFloatingPane() override
    {
        if (m_float.GetSafeHwnd() != NULL)
            m_float.DestroyWindow();
    }
};
IMPLEMENT_DYNCREATE(CToolFloatingPane, CPane)

// A quote pane and a news pane that record what the frame asks of them.
class CToolQuotePane : public CPane, public IQuotePaneOperations
{
    DECLARE_DYNCREATE(CToolQuotePane)
public:
    int m_nRegistrations = 0;
    // Both what the pane answers as its group and what SetGoodsGroup changes. A test presets it to
    // make the pane look as if it already shows a group.
    CString m_strGroup;
    // Kept apart from m_strGroup so that a call naming the group already shown would still leave a
    // trace.
    std::vector<std::string> m_setGroups;
    PaneType GetPaneType() override { return PANE_TYPE_QUOTE; }
    void RegisterVisibleGoods() override { m_nRegistrations++; }
    CString GetGoodsGroupName() const override { return m_strGroup; }
    void SetGoodsGroup(LPCTSTR lpszName) override
    {
        m_setGroups.push_back(lpszName);
        m_strGroup = lpszName;
    }
};
IMPLEMENT_DYNCREATE(CToolQuotePane, CPane)

class CToolNewsPane : public CPane
{
    DECLARE_DYNCREATE(CToolNewsPane)
public:
    int m_nRefreshes = 0;
    PaneType GetPaneType() override { return PANE_TYPE_NEWS; }
    void Refresh() override { m_nRefreshes++; }
};
IMPLEMENT_DYNCREATE(CToolNewsPane, CPane)

// An index whose name is its code.
CGoodsMainInfo IndexGoods(WORD wId, const char* pszCode, BYTE byExchange)
{
    return goodstest::MakeGoods(wId, pszCode, pszCode, byExchange);
}

// Records what the neighbours' hooks were handed.
struct HookLog
{
    // One list shared by the hooks that log, so the order between different hooks can be checked
    // and not just the number of calls.
    std::vector<std::string> calls;
    BOOL bSelectAnswer = FALSE;
    CString strSelected;
    // Counted by the stock selection hook, to tell one dialog shown twice from two dialogs.
    int nCreatedDialogs = 0;
    void* pFormula = reinterpret_cast<void*>(0x1234);
    std::vector<WORD> selectGoods;
    std::vector<void*> selectFormulas;
    CWnd* pSelectWindow = nullptr;
};
// The hooks are plain function pointers, made from lambdas without captures, and so cannot hold
// the fixture; this pointer leads them to the log of the running test. SetUp sets it first and
// TearDown clears it last, so calls made while the frame is destroyed still find a log.
HookLog* g_pLog = nullptr;

// Without a running test the text is dropped, so a late call does no harm.
void Log(const std::string& str)
{
    if (g_pLog != nullptr)
        g_pLog->calls.push_back(str);
}

// Defined down here because it needs Log. An entry pairs the style being set with the one the
// toolbar has at that moment: "pane3 prompt2" means the pane was told of style 3 while the toolbar
// was still on 2.
void CToolChartPane::SetColorStyle(int nStyle)
{
    Log("pane" + std::to_string(nStyle) + " prompt" + std::to_string(PromptStyle()));
}

// Stands in for the server text window and logs each step. Its loaded flag is what lets the second
// command take the short way: once CreateAndShow has run, IsTextLoaded answers TRUE and a plain
// Show is enough.
class CFakeServerInfo : public IServerInfoWindow
{
public:
    BOOL m_bLoaded = FALSE;
    BOOL IsTextLoaded() override { return m_bLoaded; }
    void SetServerText(LPCTSTR lpszText) override { Log(std::string("text:") + lpszText); }
    // The flag is set here and not in SetServerText, so text that was set but not yet shown does
    // not count as loaded.
    void CreateAndShow(CWnd*) override
    {
        m_bLoaded = TRUE;
        Log("create-show");
    }
    void Show() override { Log("show"); }
};

// Fixture of the tool command tests. A test sets its hooks and answerers, calls CreateFrame, sends
// commands with Command, and then looks at the launcher calls, the dialogs and boxes of
// m_recorder, or m_log. Hooks that may be used during frame creation have to be set before
// CreateFrame.
class FrameToolTest : public FrameEnvironmentTest
{
protected:
    // Declared before m_launchScope, which holds its address, so it is destroyed after the scope.
    CLaunchRecorder m_launcher;
    std::unique_ptr<CLauncherScope> m_launchScope;
    HookLog m_log;
    WCHAR m_szOldDir[MAX_PATH] = {};
    // Copied when the fixture is constructed, before a test can replace a hook; TearDown puts the
    // whole set back, so tests need not undo single hooks.
    FRAME_TOOL_SERVICES m_savedTools = g_FrameToolServices;
    // Belongs to the pair CreateIndexFrame and DestroyIndexFrame; other tests leave it null.
    PFN_GET_APP_MODE m_pfnOldMode = nullptr;

    void SetUp() override
    {
        g_pLog = &m_log;
        // The tests take the boxes they expect (TakeBoxes).
        m_bBoxesExpected = true;
        // An ASSERT inside a helper returns from that helper alone. This wrapper makes SetUp stop
        // too, and the tests use it in the same way around CreateFrame.
        ASSERT_NO_FATAL_FAILURE(StartEnvironment(
            L"FrameTool", {L"Data\\System", L"Data\\News\\content", L"Data\\SysPage", L"Data\\Sub"}));
        // In place before the first command, so programs and help are recorded and not started.
        m_launchScope.reset(new CLauncherScope(&m_launcher));
        // The tests' files of the current directory are the user folder's.
        ::GetCurrentDirectoryW(MAX_PATH, m_szOldDir);
        ASSERT_TRUE(::SetCurrentDirectoryW(m_user->Wide().c_str()));
    }

    // Undoes SetUp roughly backwards. The frame goes first, while its hooks, language library and
    // log still exist, because its destruction may use them. The old directory comes back before
    // StopEnvironment, since Windows does not remove a folder that is a process's current
    // directory.
    void TearDown() override
    {
        DestroyFrame();
        g_pTestFrame = nullptr;
        // A language the test switched to is the application's to free.
        if (m_pApp != nullptr && m_pApp->m_hLangLibrary != nullptr && m_pApp->m_hLangLibrary != m_hLanguage)
            ::FreeLibrary(m_pApp->m_hLangLibrary);
        // After this the application holds neither the library just freed nor the fixture's own
        // handle.
        if (m_pApp != nullptr)
            m_pApp->m_hLangLibrary = nullptr;
        g_FrameToolServices = m_savedTools;
        // A value-initialised set has null in each hook, so no lambda of this test is called from
        // the next one.
        g_NeighbourServices = NEIGHBOUR_SERVICES{};
        Gf_SetQuoteColorStyle = NULL;
        ApplyNewsStylePreset = NULL;
        Gf_SetGraphSysStyle = NULL;
        // An empty string means SetUp stopped before it had read the directory, so there is
        // nothing to go back to.
        if (m_szOldDir[0] != 0)
            ::SetCurrentDirectoryW(m_szOldDir);
        m_launchScope.reset();
        StopEnvironment();
        g_pLog = nullptr;
    }

    void CreateFrame()
    {
        ASSERT_TRUE(CreateFrameAs(new CCoordinator, false));
        // Set after creation has succeeded; from here on PromptStyle can answer.
        g_pTestFrame = m_pFrame;
    }

    // SendMessage returns when the handler is done, so a test can check the outcome on the next
    // line without pumping messages. The zero high word and zero lParam make it look like a menu
    // choice.
    void Command(UINT nID) { m_pFrame->SendMessage(WM_COMMAND, nID, 0); }
    // The data managers, online, over index goods 1 "1A0001", 2 "399001" and
    // 3 "SBTM", and the frame with every right of its index ticker; undone by
    // DestroyIndexFrame.
    void CreateIndexFrame()
    {
        ASSERT_TRUE(testsupport::WriteEmptyTitleGroupFile(m_user->Wide()));
        // The old reader is kept for DestroyIndexFrame. The mode is online before the managers are
        // made, so they see it from the start.
        m_pfnOldMode = Gf_SetAppModeReader(OnlineMode);
        Gf_CreateDataManagers();
        // The ids 1 to 3 are also the ones SetLastPrices writes into its records; the two lists
        // must stay in step.
        const CGoodsMainInfo goods[] = {IndexGoods(1, "1A0001", 12), IndexGoods(2, "399001", 13),
                                        IndexGoods(3, "SBTM", 36)};
        ASSERT_TRUE(GpGoodsManager->SetAllGoods(goods, 3));
        ASSERT_NO_FATAL_FAILURE(CreateFrame());
        // Eight bytes with each bit set, so no missing right can keep a command or an index from
        // the ticker.
        static const BYTE s_byAll[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m_pFrame->GetZorvanicMgr()->SetRight(s_byAll);
    }
    // A test that called CreateIndexFrame ends with this call, as TearDown undoes neither the
    // managers nor the mode reader. The frame goes before the managers because its ticker works on
    // their goods, and m_pFrame is cleared so the window is not destroyed a second time.
    void DestroyIndexFrame()
    {
        m_pFrame->DestroyWindow();
        m_pFrame = nullptr;
        Gf_DestroyDataManagers();
        Gf_SetAppModeReader(m_pfnOldMode);
    }
    // Panes are counted per splitter, so a page divided both ways needs the sum: 7 panes in one
    // splitter and 1 in the next make 8.
    int PaneTotal()
    {
        CPage* pPage = m_pFrame->GetPage();
        int n = 0;
        for (int i = 0; i < pPage->GetSplitterCount(); i++)
            n += pPage->GetPaneCount(i);
        return n;
    }
};

// ---- Trading program ------------------------------------------------------------------------

BOOL AnswerTradingSetting(CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext)
{
    // The cast tells the dialogs apart. FALSE leaves any other dialog unanswered, so a wrong
    // dialog cannot pass for the expected one.
    CExchangeSystemDlg* pDlg = dynamic_cast<CExchangeSystemDlg*>(pDialog);
    if (pDlg == nullptr)
        return FALSE;
    pDlg->m_strFileName = static_cast<const char*>(pContext);
    // Copies the member into the controls, so that a later read of the controls brings back this
    // path and not the old text.
    pDlg->UpdateData(FALSE);
    *pnResult = IDOK;
    pDlg->EndDialog(IDOK);
    return TRUE;
}

TEST_F(FrameToolTest, EmptyTradingProgramAsksForTheSettingAndStartsNothing)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    m_recorder.m_pfnDialog = AnswerTradingSetting;
    // The context is an untyped, non-const pointer, hence the const_cast; the answerer only reads
    // the string.
    m_recorder.m_pDialogContext = const_cast<char*>("C:\\trade\\trader.exe");
    Command(ID_FRAME_TRADING_PROGRAM);
    EXPECT_EQ(std::vector<std::string>{"你还没有设置交易系统!请设置你要运行的交易系统!"}, TakeBoxes());
    // One dialog after one box: the message leads straight on to the setting.
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(345), m_recorder.m_dialogs[0].m_lpszTemplateName);
    EXPECT_STREQ("C:\\trade\\trader.exe", UserKey("ExchangSystem", "FileName"));
    EXPECT_TRUE(m_launcher.m_calls.empty()) << "stored, not started";

    // Given again, it starts.
    Command(ID_FRAME_TRADING_PROGRAM);
    // Counted from the start of the test, so this is the call of the second command alone.
    ASSERT_EQ(1u, m_launcher.m_calls.size());
    EXPECT_STREQ("open", m_launcher.m_calls[0].m_strOperation);
    EXPECT_STREQ("C:\\trade\\trader.exe", m_launcher.m_calls[0].m_strFile);
    EXPECT_EQ(SW_SHOWNORMAL, m_launcher.m_calls[0].m_nShowCmd);
}

// No answerer is set, so nobody enters a path or confirms the dialog, and the stored value has to
// survive.
TEST_F(FrameToolTest, TradingSettingCancelledKeepsTheOldPath)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    SetUserKey("ExchangSystem", "FileName", "old.exe");
    Command(ID_FRAME_TRADING_SETTING);
    EXPECT_STREQ("old.exe", UserKey("ExchangSystem", "FileName"));
}

TEST_F(FrameToolTest, ATooLongTradingPathIsToldAndNotStarted)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // 3 characters for the drive, 260 letters and 4 for the extension make 267, over the limit of
    // 260 that the second half of the test meets exactly.
    std::string strPath = "C:\\" + std::string(260, 'a') + ".exe";
    SetUserKey("ExchangSystem", "FileName", strPath.c_str());
    Command(ID_FRAME_TRADING_PROGRAM);
    EXPECT_EQ(std::vector<std::string>{"路径太长!"}, TakeBoxes());
    EXPECT_TRUE(m_launcher.m_calls.empty());
    // Exactly 260 characters is still a path.
    SetUserKey("ExchangSystem", "FileName", std::string(260, 'b').c_str());
    Command(ID_FRAME_TRADING_PROGRAM);
    EXPECT_TRUE(TakeBoxes().empty());
    // The total for both commands: had the long path been started as well, this would be 2.
    EXPECT_EQ(1u, m_launcher.m_calls.size());
}

// ---- Web links and companion programs -------------------------------------------------------

TEST_F(FrameToolTest, CompanionProgramsGetTheUserNameAndStoredPassword)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // The stored password lives in the program's folder: here the test's own.
    CProgramDirectoryScope program(AfxWideToGbk(m_user->Wide().c_str()).c_str());
    ASSERT_EQ(1, Gf_WriteStoredPassword("s3cret"));
    SetUserKey("Login", "UsrName", "alice");
    // One companion has a stored path and the other has none, so one run covers both the stored
    // value and the default.
    SetUserKey("ExchangSystem", "WARNEL", "D:\\w\\warn.exe");
    // Relies on the ids being consecutive: two companions, then links 6 to 11, eight commands in
    // all. A new id in between would change the count and the indexes below.
    for (UINT nID = ID_FRAME_COMPANION1; nID <= ID_FRAME_LINK11; nID++)
        Command(nID);
    ASSERT_EQ(8u, m_launcher.m_calls.size());
    EXPECT_STREQ("tolbix.exe", m_launcher.m_calls[0].m_strFile);
    EXPECT_STREQ("D:\\w\\warn.exe", m_launcher.m_calls[1].m_strFile);
    for (size_t i = 0; i < m_launcher.m_calls.size(); i++)
    {
        // User name and password go to the program as one parameter, with a comma and no space
        // between them.
        EXPECT_STREQ("alice,s3cret", m_launcher.m_calls[i].m_strParameters) << i;
        EXPECT_STREQ("open", m_launcher.m_calls[i].m_strOperation) << i;
        if (i >= 2)
        {
            EXPECT_STREQ("", m_launcher.m_calls[i].m_strFile) << "links 6 to 11 name no program";
        }
    }
    EXPECT_STREQ("tolbix.exe", UserKey("ExchangSystem", "TOLBIX")) << "the default written back";
    EXPECT_STREQ("D:\\w\\warn.exe", UserKey("ExchangSystem", "WARNEL"));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(FrameToolTest, WithoutAStoredPasswordTheCompanionIsNotStarted)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    CProgramDirectoryScope program(AfxWideToGbk(m_user->Wide().c_str()).c_str());
    ::DeleteFileW((m_user->Wide() + L"\\" + AfxGbkToWide(PORTVALE_PASSWORD_FILE)).c_str());
    // The user name is not set either, but the one box the command raises names the password file.
    Command(ID_FRAME_COMPANION1);
    EXPECT_TRUE(m_launcher.m_calls.empty());
    std::vector<std::string> texts = TakeBoxes();
    ASSERT_EQ(1u, texts.size());
    EXPECT_NE(std::string::npos, texts[0].find(PORTVALE_PASSWORD_FILE)) << texts[0];
}

TEST_F(FrameToolTest, WebLinksUseTheirKeyOrTheSiteAndWriteItBack)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // The middle link alone has a key, so links 1 and 3 show the default and link 2 shows that a
    // stored address wins.
    SetUserKey("WebSite", "Link2", "http://example.test/two");
    for (UINT nID = ID_FRAME_WEB_LINK1; nID <= ID_FRAME_WEB_LINK3; nID++)
        Command(nID);
    ASSERT_EQ(3u, m_launcher.m_calls.size());
    CString strDefault = UserKey("WebSite", "Link1");
    EXPECT_STRNE("<none>", strDefault);
    EXPECT_STREQ(strDefault, m_launcher.m_calls[0].m_strFile);
    EXPECT_STREQ("http://example.test/two", m_launcher.m_calls[1].m_strFile);
    EXPECT_STREQ(strDefault, UserKey("WebSite", "Link3"));
    EXPECT_STREQ("", m_launcher.m_calls[0].m_strParameters);
}

// ---- Server notice, history download, client-server and notice-login pages ------------------

BOOL AnswerNotice(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    // The dialog is examined before it is shown: its text and its ini file are joined with "|"
    // into the context string, so one comparison checks both.
    CDlgShowNotice* pDlg = dynamic_cast<CDlgShowNotice*>(pDialog);
    if (pDlg == nullptr)
        return FALSE;
    *static_cast<CString*>(pContext) = pDlg->m_strNotice + "|" + pDlg->m_strIniFile;
    *pnResult = IDOK;
    return TRUE;
}

TEST_F(FrameToolTest, ServerNoticeShowsTheFileOrSaysItIsMissing)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    Command(ID_FRAME_SERVER_NOTICE);
    EXPECT_EQ(std::vector<std::string>{"没有找到通知文件"}, TakeBoxes());
    EXPECT_TRUE(m_recorder.m_dialogs.empty());

    // The notice has two lines, which shows that the line break reaches the dialog unchanged.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_user->Wide() + L"\\Data\\System\\NetNotice.txt",
                                            std::string("今日通知\r\n第二行")));
    CString strSeen;
    m_recorder.m_pfnDialog = AnswerNotice;
    m_recorder.m_pDialogContext = &strSeen;
    Command(ID_FRAME_SERVER_NOTICE);
    EXPECT_STREQ((std::string("今日通知\r\n第二行|") + g_szUserIniFile).c_str(), strSeen);
    EXPECT_TRUE(TakeBoxes().empty());
}

// No mode reader is installed here, so the frame is not online. The case with a session is
// HistoryDownloadOnlineGetsTheSessionsServer.
TEST_F(FrameToolTest, HistoryDownloadNeedsTheServer)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    Command(ID_FRAME_HISTORY_DOWNLOAD);
    EXPECT_EQ(std::vector<std::string>{"请登陆到服务器才能下载数据"}, TakeBoxes());
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
}

TEST_F(FrameToolTest, ClientServerPagePrefersHtmlThenHtmAndElseShowsNothing)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // A lambda without captures can still use a static. It is cleared first because statics
    // outlive one run when tests are repeated in the same process.
    static std::vector<std::string> s_pages;
    s_pages.clear();
    g_FrameToolServices.pfnShowHtmlDialog = [](CWnd*, LPCTSTR lpszFile) { s_pages.push_back(lpszFile); };
    Command(ID_FRAME_CLIENT_SERVER);
    EXPECT_TRUE(s_pages.empty());
    ASSERT_TRUE(testsupport::WriteWholeFile(m_user->Wide() + L"\\Data\\ClientServer.htm", std::string("<p>")));
    Command(ID_FRAME_CLIENT_SERVER);
    ASSERT_TRUE(testsupport::WriteWholeFile(m_user->Wide() + L"\\Data\\ClientServer.html", std::string("<p>")));
    Command(ID_FRAME_CLIENT_SERVER);
    ASSERT_EQ(2u, s_pages.size());
    EXPECT_NE(std::string::npos, s_pages[0].find("ClientServer.htm"));
    // The search text "ClientServer.htm" also fits the .html name, so the length decides: the
    // second page is one character longer, which means .html won although both files were there.
    EXPECT_EQ(s_pages[0].size() + 1, s_pages[1].size()) << s_pages[1];
}

// ---- Chart commands, pane commands ----------------------------------------------------------

TEST_F(FrameToolTest, ChartCommandsReachOnlyAChartPane)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // The empty pane takes none of them.
    for (UINT nID = ID_CHART_MAIN_INDICATOR; nID <= ID_CHART_KEY_DOWN; nID++)
        Command(nID);
    CToolChartPane* pChart = Place<CToolChartPane>();
    ASSERT_NE(nullptr, pChart);
    // The commands go to the active pane, so without this the counts below would say nothing.
    ASSERT_EQ(static_cast<CPane*>(pChart), m_pFrame->GetActivePane());
    for (UINT nID = ID_CHART_MAIN_INDICATOR; nID <= ID_CHART_KEY_DOWN; nID++)
        Command(nID);
    // One toggle and four keys come from the whole id range. The keys arrive as left, right, up,
    // down because the ids are sent in rising order.
    EXPECT_EQ(1, pChart->m_nToggles);
    EXPECT_EQ((std::vector<UINT>{VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}), pChart->m_keys);
}

TEST_F(FrameToolTest, SplitStopsAtSevenAndRemoveLeavesAnEmptyPaneLast)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // From one pane, six splits succeed and give 7; the last four must be refused without harm.
    for (int i = 0; i < 10; i++)
        Command(ID_FRAME_SPLIT_BESIDE);
    EXPECT_EQ(7, m_pFrame->GetPage()->GetPaneCount(0)) << "refused at 7 panes";
    for (int i = 0; i < 10; i++)
        Command(ID_FRAME_SPLIT_BELOW);
    EXPECT_LE(m_pFrame->GetPage()->GetSplitterCount(), 7);
    while (PaneTotal() > 1)
    {
        int nBefore = PaneTotal();
        Command(ID_FRAME_REMOVE_PANE);
        // Each removal takes exactly one pane. The assertion also ends the loop if a removal does
        // nothing, which would otherwise repeat for ever.
        ASSERT_EQ(nBefore - 1, PaneTotal());
    }
    // The last pane: a chart pane gives way to an empty pane, which stays.
    ASSERT_NE(nullptr, Place<CToolChartPane>());
    Command(ID_FRAME_REMOVE_PANE);
    EXPECT_EQ(1, PaneTotal());
    EXPECT_TRUE(m_pFrame->GetActivePane()->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
}

TEST_F(FrameToolTest, RefreshAndGroupChangeReachEachPaneByItsKind)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    Command(ID_FRAME_SPLIT_BESIDE);
    Command(ID_FRAME_SPLIT_BESIDE);
    Command(ID_FRAME_SPLIT_BESIDE);
    CPage* pPage = m_pFrame->GetPage();
    // One pane at the start and three splits make the four places needed below.
    ASSERT_EQ(4, pPage->GetPaneCount(0));
    CToolQuotePane* pQuoteA = new CToolQuotePane;
    CToolQuotePane* pQuoteB = new CToolQuotePane;
    CToolNewsPane* pNews = new CToolNewsPane;
    CToolChartPane* pChart = new CToolChartPane;
    // The order fixes the places: the quote panes at 0 and 1, the news pane at 2, the chart pane
    // at 3.
    CWnd* apNew[] = {pQuoteA, pQuoteB, pNews, pChart};
    for (int j = 0; j < 4; j++)
    {
        CWnd* pOld = pPage->GetPaneAt(0, j);
        // The new pane takes over the old one's window style, so it sits in the splitter as the
        // old one did.
        ASSERT_TRUE(pPage->ReplacePane(pOld, apNew[j], pOld->GetStyle())) << j;
    }
    // Pane B already shows the group that is set later, so it must be left alone while pane A
    // changes.
    pQuoteB->m_strGroup = "自选股";
    // Paint messages left over from the replacement are handled and the chart pane is validated,
    // so an update region found after the command was made by the command.
    WindowTest::DrainMessages();
    pChart->ValidateRect(NULL);
    Command(ID_FRAME_REFRESH_PANES);
    EXPECT_EQ(1, pQuoteA->m_nRegistrations);
    EXPECT_EQ(1, pQuoteB->m_nRegistrations);
    EXPECT_EQ(1, pNews->m_nRefreshes);
    EXPECT_TRUE(::GetUpdateRect(pChart->m_hWnd, NULL, FALSE)) << "the chart pane is invalidated";

    // Only panes showing another group change, and only with flag 1.
    m_pFrame->SetQuotePanesGroup(0, "自选股");
    EXPECT_TRUE(pQuoteA->m_setGroups.empty());
    m_pFrame->SetQuotePanesGroup(1, "自选股");
    EXPECT_EQ(std::vector<std::string>{"自选股"}, pQuoteA->m_setGroups);
    EXPECT_TRUE(pQuoteB->m_setGroups.empty());
}

TEST_F(FrameToolTest, EnableMenuItemsGraysTheThirdPopupsPositions)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // Positions count from 0, so 2 is the third popup of the bar.
    HMENU hPopup = ::GetSubMenu(::GetMenu(m_pFrame->m_hWnd), 2);
    ASSERT_NE(nullptr, hPopup);
    // Ensures that positions 0 to 11 exist, including 8 and 11, which must stay untouched. A popup
    // of nine items, for example, gains the ids 41009 to 41011.
    while (::GetMenuItemCount(hPopup) < 12)
        ::AppendMenuA(hPopup, MF_STRING, 41000 + ::GetMenuItemCount(hPopup), "x");
    m_pFrame->EnableMenuItems(FALSE);
    // Separators have no state of their own to check.
    auto IsSeparator = [&](int nPos) { return (::GetMenuState(hPopup, nPos, MF_BYPOSITION) & MF_SEPARATOR) != 0; };
    for (int nPos = 0; nPos < 12; nPos++)
    {
        if (IsSeparator(nPos))
            continue;
        // Positions 0, 8 and 11 must keep their state; a handler graying the whole range from 0 to
        // 11 would fail at these three.
        const bool bTouched = (nPos >= 1 && nPos <= 7) || nPos == 9 || nPos == 10;
        EXPECT_EQ(bTouched, (::GetMenuState(hPopup, nPos, MF_BYPOSITION) & MF_GRAYED) != 0) << nPos;
    }
    m_pFrame->EnableMenuItems(TRUE);
    for (int nPos = 0; nPos < 12; nPos++)
        if (!IsSeparator(nPos))
        {
            EXPECT_EQ(0u, ::GetMenuState(hPopup, nPos, MF_BYPOSITION) & MF_GRAYED) << nPos;
        }
}

TEST_F(FrameToolTest, HistoryDownloadOnlineGetsTheSessionsServer)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    PFN_GET_APP_MODE pfnOldMode = Gf_SetAppModeReader(OnlineMode);
    // Session and mode reader are global. Both are put back right after the command, because the
    // session below is a local object that must not be pointed to once the test returns.
    CPortvale* pOldSession = GpPortvale;
    CPortvale session;
    session.m_strServer = "quotes.example";
    // Two different port numbers make their order visible: the dialog's first port is the
    // session's m_nPort2, 7001, and its second is m_nPort, 7000.
    session.m_nPort = 7000;
    session.m_nPort2 = 7001;
    GpPortvale = &session;
    static std::string s_strSeen;
    s_strSeen.clear();
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
    {
        CGrendavik* pDlg = dynamic_cast<CGrendavik*>(pDialog);
        if (pDlg == nullptr)
            return FALSE;
        s_strSeen = std::string((LPCTSTR)pDlg->GetDataPath()) + "|" + (LPCTSTR)pDlg->GetHost() + "|" +
                    std::to_string(pDlg->GetPort()) + "|" + std::to_string(pDlg->GetPort2());
        *pnResult = IDCANCEL;
        // The answerer takes the values and ends the dialog with a cancel, so no download begins.
        return TRUE;
    };
    Command(ID_FRAME_HISTORY_DOWNLOAD);
    GpPortvale = pOldSession;
    Gf_SetAppModeReader(pfnOldMode);
    EXPECT_EQ(std::string(g_szUserDir) + "|quotes.example|7001|7000", s_strSeen);
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(FrameToolTest, RebuiltTickerTakesTheNewStyle)
{
    ASSERT_NO_FATAL_FAILURE(CreateIndexFrame());
    m_pApp->WriteProfileString("IndexCode", "Style", "f");
    m_pFrame->SendMessage(WM_FRAME_REBUILDSTOCKBAR, 0, 0);
    // The bar is asked for again after each message, because a rebuild may have put another object
    // in its place.
    EXPECT_EQ(STOCK_BAR_GOODS_STYLE, m_pFrame->GetStockBar()->GetDisplayMode());
    m_pApp->WriteProfileString("IndexCode", "Style", "s");
    m_pFrame->SendMessage(WM_FRAME_REBUILDSTOCKBAR, 0, 0);
    EXPECT_EQ(STOCK_BAR_INDEX_STYLE, m_pFrame->GetStockBar()->GetDisplayMode());
    EXPECT_STREQ("1A0001", m_pFrame->GetStockBar()->GetIndexCode1());
    DestroyIndexFrame();
}

TEST_F(FrameToolTest, UserAdministrationCommandsReachTheirDialogs)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // At level 0 the command is disabled: neither box nor dialog.
    m_pApp->GetClientInfo()->m_dwUserLevel = 0;
    Command(ID_FRAME_USER_ADMIN);
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
    EXPECT_TRUE(TakeBoxes().empty());
    // Level 1 opens the user list.
    m_pApp->GetClientInfo()->m_dwUserLevel = 1;
    Command(ID_FRAME_USER_ADMIN);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(3023), m_recorder.m_dialogs[0].m_lpszTemplateName);
    // Emptied so that the next count of 1 belongs to the password command alone.
    m_recorder.m_dialogs.clear();
    // Boxes from the dialog just opened are not this test's subject. They are taken off the
    // recorder so that they are not left over at the end.
    TakeBoxes();
    Command(ID_FRAME_CHANGE_PASSWORD);
    ASSERT_EQ(1u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(333), m_recorder.m_dialogs[0].m_lpszTemplateName);
    TakeBoxes();
}

// ---- Language switch ------------------------------------------------------------------------

TEST_F(FrameToolTest, TraditionalChineseSwitchesResourcesMenusAndTabBar)
{
    // The tab bar switches only to a definition file that exists.
    ASSERT_TRUE(testsupport::WriteWholeFile(m_user->Wide() + L"\\Data\\System\\PageBarTW.txt", std::string("")));
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // Relative names now start at the test program's folder and not at the user folder SetUp
    // chose. TearDown returns to the directory from before the test.
    ASSERT_TRUE(::SetCurrentDirectoryA(ModuleDir().c_str()));
    // Gives the application the fixture's library as its current one. TearDown compares the two
    // handles to tell whether the switch loaded another library that has to be freed.
    m_pApp->m_hLangLibrary = m_hLanguage;
    m_pApp->m_nLangIndex = 0;
    // Kept as a bare handle because the menu should be gone after the switch; IsMenu can be asked
    // about a handle that is no longer valid.
    HMENU hOld = ::GetMenu(m_pFrame->m_hWnd);
    Command(ID_FRAME_LANGUAGE_CHT);
    EXPECT_EQ(1, m_pApp->m_nLangIndex);
    EXPECT_NE(m_hLanguage, AfxGetResourceHandle());
    EXPECT_EQ(1, m_pFrame->GetTabBar()->GetLanguageType());
    HMENU hNew = ::GetMenu(m_pFrame->m_hWnd);
    ASSERT_NE(nullptr, hNew);
    EXPECT_NE(hOld, hNew);
    EXPECT_FALSE(::IsMenu(hOld)) << "the old bar is released";
    // The new bar is the Traditional one.
    WCHAR szText[64] = L"";
    ::GetMenuStringW(hNew, 0, szText, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"系統(&S)", szText);
}

// ---- Tab colours ----------------------------------------------------------------------------

BOOL AnswerTabColors(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    CTabColorDlg* pDlg = dynamic_cast<CTabColorDlg*>(pDialog);
    if (pDlg == nullptr)
        return FALSE;
    // The colour is changed in the dialog in both cases, so the cancelled run has a real change to
    // throw away.
    pDlg->SetTabColor(RGB(1, 2, 3));
    *pnResult = pContext != nullptr ? IDOK : IDCANCEL;
    return TRUE;
}

TEST_F(FrameToolTest, TabColoursAreSavedAfterOkAndCancel)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    CTabBar* pTabBar = m_pFrame->GetTabBar();
    const COLORREF crBefore = pTabBar->GetTabColor();
    // If the bar had this colour already, neither half of the test could show anything.
    ASSERT_NE(RGB(1, 2, 3), crBefore);
    std::wstring strColorFile = m_user->Wide() + L"\\Data\\System\\PageBarColor.dat";
    m_recorder.m_pfnDialog = AnswerTabColors;
    m_recorder.m_pDialogContext = nullptr;
    Command(ID_FRAME_TAB_COLORS);
    EXPECT_EQ(crBefore, pTabBar->GetTabColor()) << "cancel changes nothing";
    // Just a value that is not null, which the answerer takes as the sign for OK; it does not look
    // at the object.
    m_recorder.m_pDialogContext = this;
    Command(ID_FRAME_TAB_COLORS);
    EXPECT_EQ(RGB(1, 2, 3), pTabBar->GetTabColor());
    EXPECT_EQ(2u, m_recorder.m_dialogs.size());
    EXPECT_EQ(MAKEINTRESOURCE(335), m_recorder.m_dialogs[0].m_lpszTemplateName);
}

// ---- The K-line toolbar's menu --------------------------------------------------------------

class CMenuAnswerRecorder : public IPopupMenuAnswerer
{
public:
    struct Shown
    {
        UINT nFlags;
        int x, y;
        std::vector<UINT> ids;
    };
    std::vector<Shown> m_shown;
    // Keeps place, flags and item ids, and answers 0, as when the user closes a menu without a
    // choice, so no chart command follows.
    UINT AnswerPopupMenu(CMenu*, const std::vector<CPopupMenuItem>& items, UINT nFlags, int x, int y, HWND) override
    {
        Shown s{nFlags, x, y, {}};
        for (const auto& item : items)
            s.ids.push_back(item.m_nID);
        m_shown.push_back(s);
        return 0;
    }
};

TEST_F(FrameToolTest, KLineMenuIsPlacedByTheBarsDockSide)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    CToolBar* pBar = m_pFrame->GetZorvanicMgr()->GetKToolBar();
    ASSERT_NE(nullptr, pBar);
    CMenuAnswerRecorder answers;
    IPopupMenuAnswerer* pOld = AfxSetPopupMenuAnswerer(&answers);
    CRect rect;
    pBar->GetWindowRect(&rect);
    // Side and floating bits are removed first, so each case below has exactly one of them.
    const DWORD dwStyle = pBar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING);
    struct Case
    {
        DWORD dwSide;
        CPoint pt;
        UINT nButton;
    } cases[] = {
        {CBRS_ALIGN_TOP, CPoint(rect.left, rect.bottom), TPM_LEFTBUTTON},
        {CBRS_ALIGN_LEFT, CPoint(rect.right, rect.top), TPM_LEFTBUTTON},
        {CBRS_ALIGN_RIGHT, CPoint(rect.left, rect.top), TPM_LEFTBUTTON},
        {CBRS_ALIGN_BOTTOM, CPoint(rect.left, rect.top), TPM_LEFTBUTTON},
        {CBRS_FLOATING, CPoint(rect.left, rect.bottom), TPM_RIGHTBUTTON},
    };
    for (const Case& c : cases)
    {
        // The style changes but the bar is not docked anew, so the rectangle measured once serves
        // all five cases.
        pBar->SetBarStyle(dwStyle | c.dwSide);
        Command(ID_FRAME_KLINE_MENU);
    }
    // Put back before the assertions, because the recorder is a local object and a failed ASSERT
    // leaves the test at once.
    AfxSetPopupMenuAnswerer(pOld);
    ASSERT_EQ(5u, answers.m_shown.size());
    for (size_t i = 0; i < 5; i++)
    {
        EXPECT_EQ(cases[i].pt.x, answers.m_shown[i].x) << i;
        EXPECT_EQ(cases[i].pt.y, answers.m_shown[i].y) << i;
        // TPM_LEFTBUTTON is 0, so the left button shows as the absence of the right button's bit;
        // the mask drops the other flags.
        EXPECT_EQ(cases[i].nButton, answers.m_shown[i].nFlags & (TPM_LEFTBUTTON | TPM_RIGHTBUTTON)) << i;
    }
    EXPECT_EQ(ID_CHART_MAIN_INDICATOR, answers.m_shown[0].ids.at(0)) << "menu 152's first popup";
}

// ---- Custom news queries --------------------------------------------------------------------

TEST_F(FrameToolTest, CustomQueryItemsTakeTheSavedNamesOrTheirNumber)
{
    g_FrameToolServices.pfnGetNewsQueryName = [](int nIndex, CString& strName) -> BOOL
    {
        // The index counts from 0, the texts from 1: index 1 is the second item and takes the
        // saved name, while indexes 0 and 2 fall back to the texts numbered 1 and 3.
        if (nIndex != 1)
            return FALSE;
        strName = "我的查询";
        return TRUE;
    };
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    HMENU hMenu = ::GetMenu(m_pFrame->m_hWnd);
    // Put the three items into the bar's last popup to see their texts.
    HMENU hPopup = ::GetSubMenu(hMenu, ::GetMenuItemCount(hMenu) - 1);
    // The three ids are consecutive, and the placeholder text "x" makes an item that was not
    // updated stand out.
    for (int i = 0; i < 3; i++)
        ::AppendMenuA(hPopup, MF_STRING, ID_FRAME_NEWS_QUERY1 + i, "x");
    m_pFrame->UpdateCustomQueryMenu();
    const char* aszExpected[] = {"自定查询1(未设定)", "我的查询", "自定查询3(未设定)"};
    for (int i = 0; i < 3; i++)
    {
        char szText[64] = "";
        ::GetMenuStringA(hMenu, ID_FRAME_NEWS_QUERY1 + i, szText, sizeof(szText), MF_BYCOMMAND);
        EXPECT_STREQ(aszExpected[i], szText) << i;
    }
}

// ---- The floating window's drag --------------------------------------------------------------

TEST_F(FrameToolTest, DraggedFloatingWindowMovesAtTheNextCursorMessage)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    CToolFloatingPane* pPane = new CToolFloatingPane;
    CPane* pOld = m_pFrame->GetActivePane();
    ASSERT_TRUE(m_pFrame->GetPage()->ReplacePane(pOld, pPane, pOld->GetStyle()));
    CRect rcFrame;
    m_pFrame->GetWindowRect(&rcFrame);
    // A popup of 100 by 60 owned by the frame, well inside it, so a short drag keeps clear of the
    // edges.
    ASSERT_TRUE(pPane->m_float.CreateEx(
        WS_EX_TOOLWINDOW, "STATIC", "float", WS_POPUP | WS_VISIBLE,
        CRect(rcFrame.left + 200, rcFrame.top + 200, rcFrame.left + 300, rcFrame.top + 260), m_pFrame, 0));
    CRect rcStart;
    pPane->m_float.GetWindowRect(&rcStart);
    // In the frame's client coordinates. Only distances from this point count, as the checks
    // compare the window's shift.
    const CPoint ptDown(50, 60);
    CRect rcNow;

    // A press of the frame's own, not passed on by the window, drags nothing.
    m_pFrame->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptDown.x + 10, ptDown.y + 10));
    m_pFrame->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptDown.x + 30, ptDown.y + 20));
    m_pFrame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptDown.x, ptDown.y));
    EXPECT_EQ(0, m_pFrame->IsTrackingFloat());
    // The move and the release (a drag would have taken them) go their ordinary way.
    const HWND hFrame = m_pFrame->m_hWnd;
    // The queue has to be free of mouse messages before the next part, or the drag there would
    // take the old move and release for its own.
    EXPECT_TRUE(testsupport::PumpUntil(
        [hFrame]()
        {
            MSG msg;
            return !::PeekMessageW(&msg, hFrame, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
        }));
    // The low word is the hit area and the high word the mouse message that caused it. This is the
    // message at which a finished drag moves its window, so sending it shows that none was
    // pending.
    m_pFrame->SendMessage(WM_SETCURSOR, (WPARAM)m_pFrame->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    pPane->m_float.GetWindowRect(&rcNow);
    EXPECT_EQ(rcStart, rcNow);
    EXPECT_TRUE(pPane->m_bDocked) << "untouched";

    // The window's press passed on: the button goes up 30 right and 20 down of where it went down.
    pPane->m_bDragPress = TRUE;
    m_pFrame->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(ptDown.x + 10, ptDown.y + 10));
    m_pFrame->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptDown.x + 30, ptDown.y + 20));
    m_pFrame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptDown.x, ptDown.y));
    // The button is up again by now, but the drag still counts as under way until the window has
    // been moved.
    EXPECT_EQ(1, m_pFrame->IsTrackingFloat());
    pPane->m_float.GetWindowRect(&rcNow);
    EXPECT_EQ(rcStart, rcNow) << "not moved before the cursor message";
    EXPECT_FALSE(pPane->m_bDocked) << "this pane never docks";
    // Pressed at (50, 60) and released at (80, 80), the window has to shift by 30 and 20.
    m_pFrame->SendMessage(WM_SETCURSOR, (WPARAM)m_pFrame->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(0, m_pFrame->IsTrackingFloat());
    EXPECT_FALSE(pPane->m_bDocked);
    pPane->m_float.GetWindowRect(&rcNow);
    // Moved by the drag, at its own size (the outline's offset from the window undone).
    EXPECT_EQ(CRect(rcStart.left + 30, rcStart.top + 20, rcStart.right + 30, rcStart.bottom + 20), rcNow);

    // Dropped docked: over the lower part of the pane (no selection above).
    pPane->m_bDragPress = TRUE;
    m_pFrame->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(ptDown.x + 5, ptDown.y + 5));
    m_pFrame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ptDown.x, ptDown.y));
    // Set after the press, since the start of the drag clears it, and before the cursor message,
    // where the frame chooses between the dropped place and the docked one.
    pPane->m_bDocked = TRUE;
    m_pFrame->SendMessage(WM_SETCURSOR, (WPARAM)m_pFrame->m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    CRect rcPane;
    pPane->GetClientRect(&rcPane);
    pPane->ClientToScreen(&rcPane);
    // The height is read before the top changes, and the division cuts off: a pane 400 high gives
    // 400 * 11 / 20 = 220, so the window covers the lower 180. The 5 by 5 drag plays no part in
    // the result.
    rcPane.top += rcPane.Height() * 11 / 20;
    pPane->m_float.GetWindowRect(&rcNow);
    EXPECT_EQ(rcPane, rcNow);
}

// ---- 4.127: colour styles, switches, local data, help ----------------------------------------

TEST_F(FrameToolTest, ColourStyleRunsThePresetsInOrder)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    ASSERT_NE(nullptr, Place<CToolChartPane>());
    Gf_SetQuoteColorStyle = [](int n) { Log("quote" + std::to_string(n) + " prompt" + std::to_string(PromptStyle())); };
    ApplyNewsStylePreset = [](int n) { Log("news" + std::to_string(n)); };
    Gf_SetGraphSysStyle = [](int n) { Log("graph" + std::to_string(n)); };
    // The first expected pane entry needs the style from before any command; after that, each
    // style is the previous one of the next round.
    int nPrevious = m_pFrame->GetZorvanicMgr()->GetPromptStyle();
    const UINT aCommands[] = {ID_FRAME_COLOR_STYLE2, ID_FRAME_COLOR_STYLE3, ID_FRAME_COLOR_STYLE4,
                              ID_FRAME_COLOR_STYLE5};
    for (UINT nID : aCommands)
        Command(nID);
    // The page's panes first (the toolbar still on the old style), the presets last.
    std::vector<std::string> expected;
    for (int n = 2; n <= 5; n++)
    {
        // For style 3 the four entries are "pane3 prompt2", "quote3 prompt3", "news3" and
        // "graph3": the toolbar changes between the panes and the quote preset.
        expected.push_back("pane" + std::to_string(n) + " prompt" + std::to_string(nPrevious));
        expected.push_back("quote" + std::to_string(n) + " prompt" + std::to_string(n));
        expected.push_back("news" + std::to_string(n));
        expected.push_back("graph" + std::to_string(n));
        nPrevious = n;
    }
    // The whole log of 16 entries is compared, so an extra, missing or misplaced call fails.
    // Placing the chart pane must therefore log nothing.
    EXPECT_EQ(expected, m_log.calls);
    EXPECT_EQ(5, m_pFrame->GetZorvanicMgr()->GetPromptStyle());
    EXPECT_EQ(5, m_pFrame->GetPage()->GetColorStyle());
}

TEST_F(FrameToolTest, SwitchesFlipAndWriteTheirKeys)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // The starting value is not assumed; two flips must lead back to it.
    const BYTE byDisplay = g_bGraphDisplaySwitch;
    Command(ID_FRAME_GRAPH_DISPLAY);
    EXPECT_NE(byDisplay, g_bGraphDisplaySwitch);
    Command(ID_FRAME_GRAPH_DISPLAY);
    EXPECT_EQ(byDisplay, g_bGraphDisplaySwitch);

    Command(ID_FRAME_LOGIN_VIDEO);
    // The test sets no value first, so a 0 after one press means the missing key counted as on.
    // This switch is kept in the system ini file, the local buffer one in the user's.
    EXPECT_STREQ("0", Gf_ReadIniString(g_szSysIniFile, "login", "LoginAVI", "<none>"));
    Command(ID_FRAME_LOGIN_VIDEO);
    EXPECT_STREQ("1", Gf_ReadIniString(g_szSysIniFile, "login", "LoginAVI", "<none>"));

    // Set to a known state, because the flag is global and an earlier test may have changed it.
    g_bLocalBuffData = FALSE;
    Command(ID_FRAME_LOCAL_BUFFER);
    EXPECT_TRUE(g_bLocalBuffData);
    EXPECT_STREQ("1", UserKey("login", "LocalBuffData"));
    Command(ID_FRAME_LOCAL_BUFFER);
    EXPECT_FALSE(g_bLocalBuffData);
    EXPECT_STREQ("0", UserKey("login", "LocalBuffData"));
}

TEST_F(FrameToolTest, ClearingLocalDataTakesOnlyDatFilesOfTheDataFolder)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    g_FrameToolServices.pfnClearNewsDatabase = []() { Log("clear-news"); };
    const std::wstring strData = m_user->Wide() + L"\\Data\\";
    // Two files that must go, one with its ending in capitals, and two that must stay: another
    // ending, and a .dat file one folder deeper.
    for (const wchar_t* psz : {L"a.dat", L"b.DAT", L"keep.txt", L"Sub\\deep.dat"})
        ASSERT_TRUE(testsupport::WriteWholeFile(strData + psz, std::string("x")));
    // A folder whose name fits the pattern; it must be neither deleted nor entered.
    ASSERT_TRUE(::CreateDirectoryW((strData + L"dir.dat").c_str(), NULL));
    Command(ID_FRAME_CLEAR_LOCAL_DATA);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((strData + L"a.dat").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((strData + L"b.DAT").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((strData + L"keep.txt").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((strData + L"Sub\\deep.dat").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((strData + L"dir.dat").c_str()));
    // Exactly one entry: the news database is cleared once, by its own hook, apart from the files.
    EXPECT_EQ(std::vector<std::string>{"clear-news"}, m_log.calls);
}

TEST_F(FrameToolTest, HelpCommandsNameTheFileAndContext)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    struct
    {
        UINT nID;
        // Chooses the checks below: HTML help must name the help file and the frame's window,
        // while the older kind must name the application's help path.
        bool bHtml;
        UINT uCommand;
        ULONG_PTR dwData;
    } cases[] = {
        {ID_FRAME_HELP_TOPICS, true, 0, 0},
        {ID_FRAME_HELP_INDEX, true, 0, 0},
        {ID_FRAME_HELP_FINDER, true, 0, 0},
        {ID_FRAME_HELP_CONTEXT1, true, 0x0F, 98517},
        {ID_FRAME_HELP_CONTEXT2, true, 0x0F, 98513},
        {ID_FRAME_HELP_CONTEXT3, true, 0x0F, 98516},
        {ID_FRAME_HELP_WINHELP, false, HELP_CONTEXT, 1},
        {ID_FRAME_HELP_USING, false, HELP_HELPONHELP, 0},
    };
    for (const auto& c : cases)
        Command(c.nID);
    // One call for each command, so the calls can be matched to the table by position.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), m_launcher.m_helpCalls.size());
    for (size_t i = 0; i < m_launcher.m_helpCalls.size(); i++)
    {
        const auto& call = m_launcher.m_helpCalls[i];
        EXPECT_EQ(cases[i].bHtml, call.m_bHtmlHelp) << i;
        EXPECT_EQ(cases[i].uCommand, call.m_uCommand) << i;
        EXPECT_EQ(cases[i].dwData, call.m_dwData) << i;
        if (cases[i].bHtml)
        {
            EXPECT_STREQ("quovex_help.chm", call.m_strFile) << i;
            EXPECT_EQ(m_pFrame->m_hWnd, call.m_hWnd) << i;
        }
        else
            EXPECT_STREQ(m_pApp->m_pszHelpFilePath, call.m_strFile) << i;
    }
    EXPECT_TRUE(m_launcher.m_calls.empty()) << "no program was started";
}

TEST_F(FrameToolTest, NoEffectCommandsChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // The casts give the list a single type, which the loop needs to deduce it.
    for (UINT nID : {(UINT)ID_FRAME_NOOP1, (UINT)ID_FRAME_NOOP2, (UINT)ID_EDIT_COPY, (UINT)ID_EDIT_PASTE})
        Command(nID);
    EXPECT_TRUE(m_launcher.m_calls.empty());
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
}

TEST_F(FrameToolTest, StockSelectionDialogIsMadeOnceAndShown)
{
    g_NeighbourServices.pfnCreateStockSelectDialog = [](CWnd* pParent) -> CWnd*
    {
        g_pLog->nCreatedDialogs++;
        CWnd* pWnd = new CWnd;
        // Created without WS_VISIBLE, so the visibility check below proves that the command showed
        // it.
        pWnd->CreateEx(0, "STATIC", "select", WS_POPUP, CRect(0, 0, 50, 50), pParent, 0);
        return pWnd;
    };
    static CWnd* s_pMade = nullptr;
    g_NeighbourServices.pfnDeleteCompanyDialogs = []()
    {
        // Runs while the frame is being destroyed, when the dialog can still be found. A plain
        // CWnd does not delete itself with its window, so both steps are needed.
        if (CWnd* pWnd = Gf_GetStockSelectDialog())
        {
            pWnd->DestroyWindow();
            delete pWnd;
        }
    };
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    Command(ID_FRAME_STOCK_SELECT);
    Command(ID_FRAME_STOCK_SELECT);
    EXPECT_EQ(1, m_log.nCreatedDialogs);
    s_pMade = Gf_GetStockSelectDialog();
    ASSERT_NE(nullptr, s_pMade);
    EXPECT_TRUE(s_pMade->IsWindowVisible());
    // Destroyed inside the test so that the result can be checked; the null pointer keeps TearDown
    // from doing it again.
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;
    EXPECT_EQ(nullptr, Gf_GetStockSelectDialog());
}

TEST_F(FrameToolTest, BiasSelectionSendsNothingWhenCancelled)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    static int s_nSent = 0;
    s_nSent = 0;
    g_NeighbourServices.pfnSendSelectRequest = [](const CWordArray&, CPtrArray&, CWnd*) { s_nSent++; };
    // No formula is found, and no answerer confirms a dialog, so neither command may get as far as
    // a request.
    g_NeighbourServices.pfnFindFormula = [](LPCTSTR, int) -> void* { return nullptr; };
    Command(ID_FRAME_BIAS_SELECT1);
    Command(ID_FRAME_BIAS_SELECT2);
    EXPECT_EQ(0, s_nSent);
}

TEST_F(FrameToolTest, GoodsInfoForAnUnknownGoodsDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    static int s_nShown = 0;
    s_nShown = 0;
    g_FrameToolServices.pfnShowStkInfoDlg = [](CWnd*, LPCTSTR) { s_nShown++; };
    // No goods are loaded in this test, so the id leads to nothing and the information dialog must
    // not be asked for.
    m_pFrame->SendMessage(WM_FRAME_GOODSINFO, 0x7FFE, 0);
    EXPECT_EQ(0, s_nShown);
}

// ---- Index price check ----------------------------------------------------------------------

TEST_F(FrameToolTest, IndexPricesWithoutPriceManagerAreNotValid)
{
    // CreateFrame, unlike CreateIndexFrame, makes no data managers. Even an item with a price
    // above 0 is then refused, as nothing can confirm that it belongs to the manager.
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    CGoodsPriceExItem stray;
    stray.m_PriceItem.m_wGoodsId = 1;
    stray.m_PriceItem.m_Tick.m_nPrice = 100;
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(nullptr));
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(&stray));
}


// Live prices of the three goods (last prices as given) from a price reply.
void SetLastPrices(INT32 nFirst, INT32 nSecond, INT32 nOther)
{
    const INT32 anPrices[] = {nFirst, nSecond, nOther};
    // A header of 10 bytes and then the three records without gaps, all zero to begin with, so
    // fields not set below stay 0.
    std::vector<char> reply(10 + 3 * sizeof(CGoodsPriceItem), 0);
    reply[0] = 'e';
    reply[1] = 2;
    const DWORD dwLength = DWORD(reply.size());
    // The length of the whole reply, header included, goes to bytes 4 to 7. It is copied with
    // memcpy because a char buffer promises no alignment for a DWORD.
    memcpy(&reply[4], &dwLength, 4);
    for (int i = 0; i < 3; i++)
    {
        CGoodsPriceItem record;
        record.m_wGoodsId = WORD(i + 1);
        record.m_Tick.m_nPrice = anPrices[i];
        record.m_byDecimals = 2;
        record.m_byPriceUnit = 10;
        // Record i starts at 10 + i * sizeof(record), so the first follows the header directly.
        memcpy(&reply[10 + i * sizeof(record)], &record, sizeof(record));
    }
    // The prices take the ordinary way through the manager, so the items it hands out change in
    // place. The index test relies on this when it uses its item pointers again after new prices.
    GpGoodsPriceManager->ProcessPriceReply(reply.data(), (unsigned long)reply.size());
}

TEST_F(FrameToolTest, IndexPricesCountOnlyTheManagersItemsOfTheTwoIndexes)
{
    ASSERT_NO_FATAL_FAILURE(CreateIndexFrame());
    m_pApp->WriteProfileString("IndexCode", "Style", "s");
    // The style was written after the frame was made, so the bar has to read it again to take up
    // its two indexes.
    m_pFrame->GetStockBar()->LoadIndexGoods();
    ASSERT_STREQ("1A0001", m_pFrame->GetStockBar()->GetIndexCode1());
    ASSERT_STREQ("399001", m_pFrame->GetStockBar()->GetIndexCode2());

    SetLastPrices(300000, 1100000, 5000);
    CGoodsPriceExItem* pFirst = GpGoodsPriceManager->GetGoodsPriceExItem(1);
    CGoodsPriceExItem* pSecond = GpGoodsPriceManager->GetGoodsPriceExItem(2);
    CGoodsPriceExItem* pOther = GpGoodsPriceManager->GetGoodsPriceExItem(3);
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr && pOther != nullptr);
    CGoodsPriceExItem stray = *pFirst; // a copy: not the manager's item

    EXPECT_TRUE(m_pFrame->CheckIndexPrices(pFirst));
    EXPECT_TRUE(m_pFrame->CheckIndexPrices(pSecond));
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(pOther)) << "another goods";
    EXPECT_TRUE(m_pFrame->CheckIndexPrices(nullptr)) << "both title-6 values above 0";
    EXPECT_TRUE(m_pFrame->CheckIndexPrices(&stray)) << "counts as none";

    SetLastPrices(300000, 0, 5000);
    EXPECT_TRUE(m_pFrame->CheckIndexPrices(pFirst));
    // With an item given, only that item's price counts: the first index still passes although the
    // second has none.
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(pSecond));
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(nullptr));
    // A price above 0 in the copy would pass if it were read. The check takes the copy as no item
    // and asks for both indexes, and the second is at 0.
    stray.m_PriceItem.m_Tick.m_nPrice = 999;
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(&stray)) << "its own price is not read";
    // The two prices change places, so that neither index alone can satisfy the check for both.
    SetLastPrices(0, 1100000, 5000);
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(pFirst));
    EXPECT_FALSE(m_pFrame->CheckIndexPrices(nullptr));

    DestroyIndexFrame();
}

// ---- Server version and documents against the simulator --------------------------------------

class FrameToolSimTest : public FrameToolTest
{
protected:
    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;

    // The base part comes first, as the hook set here would otherwise be set before the
    // environment exists. The copy in m_savedTools is older still, so the base TearDown removes
    // this hook too.
    void SetUp() override
    {
        FrameToolTest::SetUp();
        shelltest::StartSimRequests(m_sim, m_requests, "--user alice:pa", "C:\\Quovex\\CFG\\alice\\");
        g_FrameToolServices.pfnCreateServerInfoWindow = []() -> IServerInfoWindow*
        {
            Log("made");
            return new CFakeServerInfo;
        };
    }
    void TearDown() override
    {
        // The frame goes while the requests are still running; they are stopped afterwards, when
        // nothing can use them.
        FrameToolTest::TearDown();
        shelltest::StopSimRequests();
    }
    // Asks the simulator how often a request arrived: "OK 3" gives 3. Any other answer gives -1,
    // so a failed question cannot pass for a count of 0.
    long Count(const char* pszKindSub)
    {
        std::string str = m_sim.Control(std::string("count ") + pszKindSub);
        return str.compare(0, 3, "OK ") == 0 ? atol(str.c_str() + 3) : -1;
    }
};

TEST_F(FrameToolSimTest, ServerBefore21812GetsTheMessageAndNoWindow)
{
    ASSERT_EQ("OK", m_sim.Control("login server-version 2.18.11.7").substr(0, 2));
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    Command(ID_FRAME_SELF_STUDY);
    EXPECT_EQ(std::vector<std::string>{"服务器版本小于2.18.12,不支持此功能!"}, TakeBoxes());
    EXPECT_TRUE(m_log.calls.empty());
    // The version decides before anything else happens: no documents are requested and no window
    // is made.
    EXPECT_EQ(0, Count("103 2"));
    EXPECT_EQ(2, m_pFrame->GetServerVersion().m_wMajor);
    EXPECT_EQ(18, m_pFrame->GetServerVersion().m_wMinor);
    EXPECT_EQ(11, m_pFrame->GetServerVersion().m_wRelease);
    EXPECT_EQ(7, m_pFrame->GetServerVersion().m_wBuild);
    // The version is fetched once.
    Command(ID_FRAME_SELF_STUDY);
    EXPECT_EQ(1, Count("105 7"));
    TakeBoxes();
}

TEST_F(FrameToolSimTest, Server21812GetsTheDocumentsOnceAndTheWindowAgain)
{
    // The lowest version that is accepted, so the limit itself counts as new enough.
    ASSERT_EQ("OK", m_sim.Control("login server-version 2.18.12.0").substr(0, 2));
    ASSERT_EQ("OK", m_sim.Control("login documents 自学资料第一章").substr(0, 2));
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    Command(ID_FRAME_SELF_STUDY);
    Command(ID_FRAME_SELF_STUDY);
    EXPECT_TRUE(TakeBoxes().empty());
    // The first command makes the window, fills it and creates it on screen. The second finds the
    // text loaded and just shows it, without a second request.
    EXPECT_EQ((std::vector<std::string>{"made", "text:自学资料第一章", "create-show", "show"}), m_log.calls);
    EXPECT_EQ(1, Count("103 2"));
}

TEST_F(FrameToolSimTest, AFailedDocumentsRequestShowsNothing)
{
    // The second part is lower than 18, yet the version is newer: the first part decides.
    ASSERT_EQ("OK", m_sim.Control("login server-version 3.0.0.0").substr(0, 2));
    ASSERT_NO_FATAL_FAILURE(CreateFrame());
    // The version is fetched in advance, so the changed reply below concerns the documents request
    // alone.
    ASSERT_TRUE(m_pFrame->RequestServerVersion());
    // A reply of another kind: nothing is shown.
    ASSERT_EQ("OK", m_sim.Control("on 103 2 reply 650200000C00000000004142").substr(0, 2));
    Command(ID_FRAME_SELF_STUDY);
    // The window object is made before the documents arrive; without them it gets neither text nor
    // a place on screen.
    EXPECT_EQ(std::vector<std::string>{"made"}, m_log.calls);
}
} // namespace
