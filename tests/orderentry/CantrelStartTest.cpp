// The client's start and stop in this process: the test application answers
// the dialogs, the trading simulator serves the login.
#include "CantrelDlg.h"
#include "CantrelTestApp.h"
#include "SettleConfirmDlg.h"
#include "TextConvert.h"

#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cantreltest;

namespace
{
// Each test follows the same order: Serve starts the simulator, Config writes the settings with
// the port the simulator took, Start logs in and Stop ends the run. Config before Serve would
// write a port that is not yet known. Further starts in one test need NextApp in between and a
// connection count in Serve that covers them.
class StartTest : public StartFixture
{
protected:
    // The simulator (serving nConnections starts) and a settings file.
    void Serve(const std::string& strSimOptions = std::string(), int nConnections = 1)
    {
        // The server is told beforehand how many connections to expect, so a test that starts the
        // client twice passes 2. An ASSERT leaves only the function it stands in, which is why
        // callers wrap Serve in ASSERT_NO_FATAL_FAILURE as well.
        ASSERT_NO_FATAL_FAILURE(
            m_sim.Start("--account --connections " + std::to_string(nConnections) + " " + strSimOptions));
    }
    void Config(const std::string& strConfig, const std::string& strMore = std::string())
    {
        // strConfig lands inside [Config], while strMore follows the whole text of IniText, whose
        // last section is [ServerGroup1]. So strMore has to open with a section header of its own.
        WriteIni(IniText(m_sim.m_nPort, strConfig) + strMore);
    }
    // A start with one login answer; the result of InitInstance.
    bool Start()
    {
        // The answer is queued in the application object, so it has to be given anew for every
        // start; an empty queue would count as a cancelled login.
        m_pApp->Login("80001234");
        return m_pApp->InitInstance() != FALSE;
    }
    void Stop() { m_pApp->ExitInstance(); }
    bool Logged(const std::string& strLine) const
    {
        // The log file is read anew at each call, and a line matches only as a whole, with its
        // time stamp already cut off.
        const auto lines = LogLines();
        return std::find(lines.begin(), lines.end(), strLine) != lines.end();
    }
    // A new application for the next start in the same test.
    void NextApp()
    {
        // The old application is deleted before the new one is built, so that two never exist side
        // by side. The settings file, the simulator and the log stay as they are; only the boxes
        // are cleared, so that the next start is compared with its own.
        delete m_pApp;
        m_pApp = new CTestCantrelApp;
        m_recorder.m_boxes.clear();
    }
};

TEST_F(StartTest, TraderModeStartsAndStops)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    // UseCmdLine=1 is set on purpose: in trader mode the start is expected to turn it back to 0.
    // The mode in the file is not the mode in memory either: 0 becomes 1 here, and 1 becomes 7 in
    // the customer test.
    Config("Client Mode=0\r\nUseCmdLine=1\r\ncustom=测试期货\r\n");
    ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(1, g_ClientMode);
    EXPECT_EQ(0, g_UseCmdLine);
    EXPECT_EQ(1, g_OrderSeq);
    EXPECT_STREQ("Brevanta期货交易系统 5.0.0.1", g_AppTitle);
    ASSERT_NE(nullptr, m_pApp->m_pMainDlg);
    EXPECT_EQ(m_pApp->m_pMainDlg, m_pApp->m_pMainWnd);
    EXPECT_STREQ("测试期货", m_pApp->m_pMainDlg->GetCustomName());
    // The raw handle is kept because m_pMainDlg is null after the stop, and the test still has to
    // ask whether the window itself is gone.
    const HWND hSheet = m_pApp->m_pMainDlg->m_hWnd;
    ASSERT_TRUE(IsWindow(hSheet));
    CString strTitle;
    m_pApp->m_pMainDlg->GetWindowText(strTitle);
    // The trader's title, with the gateway once the link has been painted.
    EXPECT_EQ(0, strTitle.Find(g_AppTitle + "--80001234交易员")) << (LPCTSTR)strTitle;
    // The sheet is a top-level window with neither parent nor owner.
    EXPECT_EQ(nullptr, GetParent(hSheet));
    // No settlement statement in trader mode.
    EXPECT_TRUE(m_sim.Lines("FILES").empty());
    EXPECT_EQ(0, m_pApp->m_nConfirmDialogs);
    // The version text is written.
    EXPECT_STREQ("07251146-02-0204-001", Gf_ReadIniString("version", "version"));

    Stop();
    EXPECT_EQ(nullptr, m_pApp->m_pMainDlg);
    EXPECT_FALSE(IsWindow(hSheet));
    const std::vector<std::string> expected = {"程序开始执行", "brevanta trade version：5.0.0.1",
                                               "Brevanta期货交易系统 5.0.0.1", "通信端口初始化成功",
                                               "80001234 正在登录"};
    // The log is compared after the stop, so the closing line is in it. The first five lines must
    // match in order and the last must be the exit line; what lies between is left open.
    const auto lines = LogLines();
    // Five expected lines plus the exit line make at least six. This must be an ASSERT, since the
    // range built below would otherwise run past the end of a short log.
    ASSERT_GE(lines.size(), expected.size() + 1);
    EXPECT_EQ(expected, std::vector<std::string>(lines.begin(), lines.begin() + expected.size()));
    EXPECT_EQ("退出应用程序。", lines.back());
}

TEST_F(StartTest, CustomerModeReadsTheCommandLineAndAsksForStatements)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    Config("Client Mode=1\r\nUseCmdLine=1\r\n");
    // Fields are parted by bars, with an empty one before the first bar. Counting after that bar,
    // 1001 is field 1 and IF2403 field 4; the two empty fields at the end are where other tests
    // put a window handle and the first message number.
    m_pApp->SetCommandLine("|1001|||IF2403|T01|0|0|0|3500|1|0|||");
    ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(7, g_ClientMode);
    EXPECT_EQ(1, g_UseCmdLine);
    EXPECT_EQ(1001u, g_CmdRecord.m_nCode);
    EXPECT_STREQ("IF2403", g_CmdRecord.m_szContract);
    // Customer mode asks for the file list exactly once, where trader mode must not ask at all.
    EXPECT_EQ(1u, m_sim.WaitForLines("FILES", 1).size());
    Stop();
}

TEST_F(StartTest, SheetStyleFollowsSysModal)
{
    // Both rows of the table make a full start with a login, hence two connections.
    ASSERT_NO_FATAL_FAILURE(Serve("", 2));
    // clang-format off
    const struct { const char* pszValue; DWORD dwStyle; } cases[] = {
        { "1", 0x90CF0082 }, { "0", 0x90CF0080 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        Config(std::string("SysModal=") + c.pszValue + "\r\n");
        ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
        // The two expected styles differ only in the bit 0x2, which is what SysModal switches.
        // This checks the style asked for at creation; the next lines check the style the live
        // window ended up with.
        EXPECT_EQ(c.dwStyle, m_pApp->m_pMainDlg->GetCreateStyle());
        const DWORD dwWindow = (DWORD)GetWindowLongW(m_pApp->m_pMainDlg->m_hWnd, GWL_STYLE);
        const DWORD dwFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        // The window may carry further style bits, so only the frame bits are masked out and
        // compared.
        EXPECT_EQ(dwFrame, dwWindow & dwFrame) << std::hex << dwWindow;
        Stop();
        NextApp();
    }
}

// One row of the table: the settings written to the file and the values the start must derive from
// them.
struct SettingCase
{
    const char* pszName;
    // Each line needs its own CR LF at the end, because IniText puts the [Login] header directly
    // behind this text.
    std::string strConfig;         // [Config] lines
    std::string strMore;           // other sections
    int nClearAll;                 // g_ClearAllAfterOrder
    const char* pszClearAllStored; // the file's value after the start
    int nHQRefreshMs;
    const char* pszOrder; // the field walk, by key
    // Expected skip mark of the TB step; the other four steps must have 0 in every row.
    int bTBSkip;
    const char* pszHotKey; // g_HotKeyText
};

class StartSettingsTest : public StartTest, public ::testing::WithParamInterface<SettingCase>
{
};

// Covers defaults, empty values and odd ones. HQRefurbisgTime=3 is seconds and gives 3000 ms, a
// missing entry gives 0. With no hot key set the text is F12, and key 0 with state 6 leaves the
// bare modifiers CTRL+ALT.
TEST_P(StartSettingsTest, ValuesOfTheStart)
{
    const SettingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Serve());
    Config(c.strConfig, c.strMore);
    ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(c.nClearAll, g_ClearAllAfterOrder);
    // The stored text can differ from the value in memory. An empty entry is written back as 1,
    // while 12abc stays in the file untouched although the global becomes 1.
    EXPECT_STREQ(c.pszClearAllStored, Gf_ReadIniString("Config", "ClearAllAfterOrder"));
    EXPECT_EQ(c.nHQRefreshMs, g_HQRefreshMs);
    std::string strOrder;
    for (const OrderFieldStep& step : g_OrderFieldOrder)
    {
        // Each field id is turned into its settings key, which makes the walk comparable as one
        // string. The label id is checked in the same place, so a sort that moved fields without
        // their labels would fail.
        switch (step.m_nFieldId)
        {
        case 1236:
            strOrder += "MM ";
            EXPECT_EQ(1039, step.m_nLabelId);
            break;
        case 1004:
            strOrder += "SL ";
            EXPECT_EQ(1042, step.m_nLabelId);
            break;
        case 1005:
            strOrder += "JG ";
            EXPECT_EQ(1041, step.m_nLabelId);
            break;
        case 1237:
            strOrder += "KP ";
            EXPECT_EQ(1040, step.m_nLabelId);
            break;
        case 1238:
            strOrder += "TB ";
            EXPECT_EQ(c.bTBSkip, step.m_bSkip);
            // This continues the for loop, not the switch, and so passes by the check below that
            // expects no skip mark. A break here would fail the row with SHSKIP=1.
            continue;
        }
        EXPECT_EQ(0, step.m_bSkip);
    }
    EXPECT_EQ(c.pszOrder, strOrder);
    EXPECT_STREQ(c.pszHotKey, g_HotKeyText);
    Stop();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StartSettingsTest, ::testing::Values(
    SettingCase{ "defaults", "", "", 1, "1", 0, "MM SL JG KP TB ", 0, "F12" },
    SettingCase{ "cleared empty", "ClearAllAfterOrder=\r\nHQRefurbisgTime=3\r\n热键状态=3\r\n", "", 1, "1", 3000,
                 "MM SL JG KP TB ", 0, "CTRL+SHIFT+F12" },
    SettingCase{ "kept", "ClearAllAfterOrder=0\r\n热键=0\r\n热键状态=6\r\n", "", 0, "0", 0, "MM SL JG KP TB ", 0,
                 "CTRL+ALT" },
    SettingCase{ "non-zero", "ClearAllAfterOrder=12abc\r\n热键=65\r\n热键状态=4\r\n",
                 "[Order Cequence]\r\nMM=5\r\nSL=4\r\nJG=3\r\nKP=2\r\nTB=1\r\nSHSKIP=1\r\n", 1, "12abc", 0,
                 "TB KP JG SL MM ", 1, "ALT+A" },
    SettingCase{ "equal positions", "", "[Order Cequence]\r\nMM=2\r\nSL=1\r\nJG=1\r\nKP=9\r\nTB=0\r\n", 1, "1", 0,
                 "TB JG SL MM KP ", 0, "F12" }));
// clang-format on

TEST(OrderFieldSort, ExchangeSortIsNotStable)
{
    // The first number is the position, the second the field id, the last the skip mark. Swapping
    // whenever a later position is smaller, fields 2 and 3 share position 1, but field 2 is thrown
    // to the end when field 5 with position 0 comes forward, so 3 ends up before 2. A stable sort
    // would give 5 2 3 1 4 instead of 5 3 2 1 4.
    OrderFieldStep steps[5] = {{2, 1, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0}, {9, 4, 0, 0}, {0, 5, 0, 1}};
    Gf_SortOrderFieldOrder(steps, 5);
    const int expected[5] = {5, 3, 2, 1, 4};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(expected[i], steps[i].m_nFieldId) << i;
    // The mark started on the last entry, so finding it first shows that whole entries are moved.
    EXPECT_EQ(1, steps[0].m_bSkip);
}

TEST(HotKey, ModifierBitsBecomeRegisterFlags)
{
    // clang-format off
    const struct { int nBits; int nKey; UINT nModifiers; const char* pszText; } cases[] = {
        { 0, 123, 0, "F12" },
        { 1, 123, MOD_SHIFT, "SHIFT+F12" },
        { 2, 123, MOD_CONTROL, "CTRL+F12" },
        { 3, 123, MOD_CONTROL | MOD_SHIFT, "CTRL+SHIFT+F12" },
        { 4, 123, MOD_ALT, "ALT+F12" },
        { 7, 65, MOD_CONTROL | MOD_SHIFT | MOD_ALT, "CTRL+SHIFT+ALT+A" },
        { 3, 0, MOD_CONTROL | MOD_SHIFT, "CTRL+SHIFT" },
        { 0, 0, 0, "" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        // The bits of the settings file are not those of RegisterHotKey: 1 is SHIFT and 4 is ALT
        // in the file, while MOD_ALT is 1 and MOD_SHIFT is 4. Passing the number through unchanged
        // would swap the two.
        EXPECT_EQ(c.nModifiers, Gf_HotKeyModifiers(c.nBits)) << c.nBits;
        // The names come in the fixed order CTRL, SHIFT, ALT and then the key. Key 0 adds neither
        // a name nor a trailing plus sign, and with no bits set the text is empty.
        EXPECT_STREQ(c.pszText, Gf_HotKeyText(c.nBits, c.nKey)) << c.nBits;
    }
}

TEST_F(StartTest, HotKeyIsRegisteredForTheSheetAndFreedAtStop)
{
    ASSERT_NO_FATAL_FAILURE(Serve("", 2));
    // 122 is VK_F11 and state 3 is CTRL with SHIFT, the same combination the test claims for
    // itself below. Windows grants a combination to one holder at a time, so a failed registration
    // shows that the client holds it.
    Config("热键=122\r\n热键状态=3\r\n");
    ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
    EXPECT_STREQ("CTRL+SHIFT+F11", g_HotKeyText);
    // Taken while the client runs.
    EXPECT_FALSE(RegisterHotKey(nullptr, 77, MOD_CONTROL | MOD_SHIFT, VK_F11));
    Stop();
    // Success proves that the stop released the key. The registration is then kept on purpose, so
    // that the second start runs into the conflict.
    ASSERT_TRUE(RegisterHotKey(nullptr, 77, MOD_CONTROL | MOD_SHIFT, VK_F11));
    // Taken by another: the start tells and goes on.
    NextApp();
    // The settings file from above still holds, so this start wants the same key; the conflict may
    // cost a message box but not the start.
    ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(std::vector<std::string>{"热键注册冲突！"}, Boxes());
    Stop();
    // The key was claimed without a window and belongs to this thread, so left registered it would
    // stay taken for the tests that follow.
    UnregisterHotKey(nullptr, 77);
}

TEST_F(StartTest, LoginCancelledEndsTheStart)
{
    // No login is queued, so the scripted dialog cancels, and the port only has to be one where
    // nothing answers.
    WriteIni(IniText(ClosedPort()));
    EXPECT_FALSE(m_pApp->InitInstance());
    EXPECT_EQ(1, m_pApp->m_nLoginDialogs);
    EXPECT_TRUE(Boxes().empty());
    // ExitInstance is called after a failed start too; it still writes the closing line of the
    // log.
    m_pApp->ExitInstance();
    EXPECT_EQ("退出应用程序。", LogLines().back());
}

// The client refuses a command line when UseCmdLine is 0. Zero login dialogs show that it ends
// before the login, and the empty box list that it gives no message.
TEST_F(StartTest, CommandLineWithoutUseCmdLineEndsSilently)
{
    WriteIni(IniText(ClosedPort(), "Client Mode=1\r\nUseCmdLine=0\r\n"));
    m_pApp->SetCommandLine("|1001|");
    EXPECT_FALSE(m_pApp->InitInstance());
    EXPECT_EQ(0, m_pApp->m_nLoginDialogs);
    EXPECT_TRUE(Boxes().empty());
    m_pApp->ExitInstance();
}

TEST_F(StartTest, SecondInstanceIsRefused)
{
    WriteIni(IniText(ClosedPort()));
    // The name is the application title in wide characters, written as escapes. A named mutex is
    // found from within the same process too, so no second program is needed to play the other
    // instance.
    HANDLE hOther = CreateMutexW(nullptr, TRUE, L"Brevanta\x671f\x8d27\x4ea4\x6613\x7cfb\x7edf 5.0.0.1");
    ASSERT_NE(nullptr, hOther);
    EXPECT_FALSE(m_pApp->InitInstance());
    EXPECT_EQ(std::vector<std::string>{"Brevanta期货交易系统 5.0.0.1\n\r同时只允许运行一个进程！"}, Boxes());
    m_pApp->ExitInstance();
    // SingleApp 0 lets it start.
    NextApp();
    // FALSE is expected here as well, but for another reason: with the check off the start gets as
    // far as the login dialog, which has no answer queued and cancels. The dialog count tells the
    // two apart.
    WriteIni(IniText(ClosedPort(), "SingleApp=0\r\n"));
    EXPECT_FALSE(m_pApp->InitInstance());
    EXPECT_EQ(1, m_pApp->m_nLoginDialogs);
    m_pApp->ExitInstance();
    // The handle is held until both starts are over. Kept longer, the name would go on existing
    // and block later starts in this process.
    CloseHandle(hOther);
}

// ---- Messages to the calling window ---------------------------------------------------------------

std::vector<UINT> g_received;

// Stands in for the window of a calling program and notes what reaches it. Messages below WM_USER
// are left out, since Windows sends many of them by itself; WM_CLOSE is the exception because a
// test names it on the command line.
LRESULT CALLBACK RecordingProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage >= WM_USER || nMessage == WM_CLOSE)
        g_received.push_back(nMessage);
    // The default handling would destroy the window, and the later rows of the test still need it.
    if (nMessage == WM_CLOSE)
        return 0;
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// Returns a window that is never shown; the caller has to destroy it. Registering the class a
// second time fails, which does no harm because the class from the first call is still there.
HWND RecordingWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CantrelStartRecorder";
    RegisterClassW(&wc);
    return CreateWindowW(L"CantrelStartRecorder", L"caller", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

TEST_F(StartTest, CallingWindowHearsOfLoginAndStop)
{
    ASSERT_NO_FATAL_FAILURE(Serve("", 3));
    Config("Client Mode=1\r\nUseCmdLine=1\r\n");
    HWND hCaller = RecordingWindow();
    ASSERT_NE(nullptr, hCaller);
    // The handle travels as a decimal number. Window handles use only 32 significant bits even in
    // a 64-bit process, so the cast to DWORD loses nothing.
    const std::string strHandle = std::to_string((DWORD)(ULONG_PTR)hCaller);
    // clang-format off
    const struct { std::string strNumbers; std::vector<UINT> expected; } cases[] = {
        // After the login, when the sheet is ready, and at the stop.
        { "1280|1281|", { 1280, 1280, 1281 } },
        // The system's messages are never sent on a command line's word.
        { "16|256|", {} },
        { "0|49152|", {} },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        g_received.clear();
        m_pApp->SetCommandLine(("|1001|||IF2403|T01|0|0|0|3500|1|0|" + strHandle + "|" + c.strNumbers).c_str());
        ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
        // A copy from before the stop, so that the message sent at the stop can be told from those
        // sent during the start.
        const std::vector<UINT> afterLogin = g_received;
        Stop();
        EXPECT_EQ(c.expected, g_received) << c.strNumbers;
        if (!c.expected.empty())
        {
            // Everything but the last entry must have arrived already: of 1280, 1280, 1281 the two
            // 1280 belong to the start and 1281 to the stop. The guard above is needed because an
            // empty list has no last entry to leave out.
            EXPECT_EQ(std::vector<UINT>(c.expected.begin(), c.expected.end() - 1), afterLogin);
        }
        NextApp();
    }
    DestroyWindow(hCaller);
}

TEST_F(StartTest, DeadCallingWindowHearsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Serve());
    Config("Client Mode=1\r\nUseCmdLine=1\r\n");
    HWND hCaller = RecordingWindow();
    const std::string strHandle = std::to_string((DWORD)(ULONG_PTR)hCaller);
    // Destroyed before the start, so the number on the command line is well formed but no longer
    // names a window.
    DestroyWindow(hCaller);
    // The list is global and may still hold what an earlier test received.
    g_received.clear();
    m_pApp->SetCommandLine(("|1001|||IF2403|T01|0|0|0|3500|1|0|" + strHandle + "|1280|1281|").c_str());
    ASSERT_TRUE(Start()) << ::testing::PrintToString(Boxes());
    Stop();
    EXPECT_TRUE(g_received.empty());
}

// ---- The settlement statement at login ------------------------------------------------------------

struct StatementCase
{
    const char* pszName;
    const char* pszSimOptions;
    // Goes to m_bUnpack: true copies the archive to the text path, false makes the unpacking fail.
    bool bUnpack;
    // What the scripted confirmation dialog returns, IDOK or IDCANCEL.
    INT_PTR nConfirm;
    bool bStarts;
    bool bConfirmQuery; // code 23 asked
    bool bStatement;    // code 22 asked
    int nDialogs;
    bool bConfirmed;    // code 24 sent
    const char* pszLog; // a line the log must hold, "" none
    const char* pszBox; // "" none
};

class StatementTest : public StartTest, public ::testing::WithParamInterface<StatementCase>
{
};

// The file list carries the settlement flag: with none or 0 nothing more is asked. Otherwise the
// client first asks whether the statement is confirmed, and fetches and shows it only if not.
// Cancelling then ends the start under flag 2, but not under flag 1.
TEST_P(StatementTest, StatementAtLogin)
{
    const StatementCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Serve(c.pszSimOptions));
    Config("Client Mode=1\r\n");
    m_pApp->m_bUnpack = c.bUnpack;
    m_pApp->m_nConfirmAnswer = c.nConfirm;
    EXPECT_EQ(c.bStarts, Start()) << ::testing::PrintToString(Boxes());
    // The file list is asked for in every row, even where no statement follows.
    EXPECT_EQ(1u, m_sim.WaitForLines("FILES", 1).size());
    EXPECT_EQ(c.bConfirmQuery, !m_sim.Lines("LQUERY code=23 ").empty());
    EXPECT_EQ(c.bStatement, !m_sim.Lines("LQUERY code=22 ").empty());
    EXPECT_EQ(c.nDialogs, m_pApp->m_nConfirmDialogs);
    EXPECT_EQ(c.bConfirmed, !m_sim.Lines("SETTLECONFIRM").empty());
    if (*c.pszBox == '\0')
    {
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    }
    else
    {
        EXPECT_EQ(std::vector<std::string>{c.pszBox}, Boxes());
    }
    if (c.bStatement)
    {
        // The latest statement of the account, named after it.
        ASSERT_EQ(1u, m_pApp->m_unpackCalls.size());
        EXPECT_EQ("./settle/80001234.rar>./settle/80001234.txt", m_pApp->m_unpackCalls[0]);
        const auto statements = m_sim.Lines("LQUERY code=22 ");
        EXPECT_EQ("80001234", tradetest::Field(statements[0], "customer"));
    }
    if (c.nDialogs > 0)
    {
        // The dialog's text is the statement with CR LF line ends.
        const std::string strArchive = clienttest::ReadFileBytes(m_program.File(L"settle\\80001234.rar"));
        ASSERT_FALSE(strArchive.empty());
        // The scripted unpacking only copies the file, so the archive's bytes are themselves the
        // text that the dialog must receive unchanged.
        EXPECT_EQ(strArchive, m_pApp->m_strStatement);
        for (size_t i = 0; i < m_pApp->m_strStatement.size(); i++)
        {
            if (m_pApp->m_strStatement[i] == '\n')
            {
                // A line feed as the very first character has nothing before it and fails too,
                // which the test for i > 0 catches without reading out of range.
                ASSERT_TRUE(i > 0 && m_pApp->m_strStatement[i - 1] == '\r') << i;
            }
        }
        EXPECT_TRUE(Logged("登录过程中取结帐单成功"));
    }
    if (c.bStarts)
        Stop();
    else
        m_pApp->ExitInstance();
    // Checked after the stop, when the run has written all its lines.
    if (*c.pszLog != '\0')
    {
        EXPECT_TRUE(Logged(c.pszLog)) << ::testing::PrintToString(LogLines());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, StatementTest, ::testing::Values(
    StatementCase{ "no entry", "--settle-flag none", true, IDOK, true, false, false, 0, false, "", "" },
    StatementCase{ "flag 0", "--settle-flag 0", true, IDOK, true, false, false, 0, false, "", "" },
    StatementCase{ "confirmed already", "--settle-flag 2 --confirm-char 1", true, IDOK, true, true, false, 0, false,
                   "", "" },
    StatementCase{ "optional not confirmed", "--settle-flag 1 --confirm-char 0", true, IDCANCEL, true, true, true, 1,
                   false, "", "" },
    StatementCase{ "compulsory not confirmed", "--settle-flag 2 --confirm-char 0", true, IDCANCEL, false, true, true,
                   1, false, "没有确认结帐单", "" },
    StatementCase{ "compulsory confirmed", "--settle-flag 2 --confirm-char 0", true, IDOK, true, true, true, 1, true,
                   "确认结帐单成功", "" },
    StatementCase{ "nothing unpacked", "--settle-flag 2 --confirm-char 0", false, IDOK, false, true, true, 0, false,
                   "", "结帐单文件打开失败" }));
// clang-format on
}

// ---- The statement at login through the zip archive and the real dialog -----------------------------

namespace
{
struct RealStatementCase
{
    const char* pszName;
    const char* pszSimOptions;
    int nButton; // IDOK "确认" or IDCANCEL "取消"
    bool bStarts;
    bool bConfirmed;
    const char* pszLog;
    const char* pszBox;
};

// Shared between the test and AnswerConfirm: the test sets the button, and the callback fills in
// the rest while the dialog is open.
struct ConfirmWork
{
    int nButton;
    int nDialogs = 0;
    bool bOkEnabled = false;
    std::wstring strText;
};

// Called with the open dialog in place of a user. It reads the dialog first and presses the button
// last, since the click ends the dialog and its controls.
BOOL AnswerConfirm(CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void* pContext)
{
    CSettleConfirmDlg* pConfirm = dynamic_cast<CSettleConfirmDlg*>(pDialog);
    // Another kind of dialog is not answered here, and FALSE says so.
    if (pConfirm == nullptr)
        return FALSE;
    ConfirmWork* pWork = static_cast<ConfirmWork*>(pContext);
    pWork->nDialogs++;
    CString strText;
    pConfirm->GetDlgItemText(IDC_SETTLE_TEXT, strText);
    // The control gives GBK bytes; they are widened so that the test can search them with a wide
    // literal.
    pWork->strText = AfxGbkToWide(strText);
    pWork->bOkEnabled = ::IsWindowEnabled(pConfirm->GetDlgItem(IDOK)->m_hWnd) != FALSE;
    // The command goes straight to the dialog, as a click would send it, but a disabled button
    // would not hold it back. That is why the enabled state is noted separately.
    pConfirm->SendMessage(WM_COMMAND, MAKEWPARAM(pWork->nButton, BN_CLICKED),
                          (LPARAM)pConfirm->GetDlgItem(pWork->nButton)->m_hWnd);
    *pnResult = pWork->nButton;
    return TRUE;
}

class RealStatementTest : public StartTest, public ::testing::WithParamInterface<RealStatementCase>
{
};
}

// Same login as in StatementTest, but with the program's own unpacking and dialog, so the zip
// archive, the text and the buttons are all exercised.
TEST_P(RealStatementTest, StatementAtLoginUnpackedAndConfirmed)
{
    const RealStatementCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Serve(std::string("--settle-format zip --confirm-char 0 ") + c.pszSimOptions));
    Config("Client Mode=1\r\n");
    m_pApp->m_bRealSettle = true;
    ConfirmWork work;
    // work lives on this function's stack and the recorder keeps its address, so the start and the
    // stop both have to happen before the function returns.
    work.nButton = c.nButton;
    m_recorder.m_pfnDialog = &AnswerConfirm;
    m_recorder.m_pDialogContext = &work;
    EXPECT_EQ(c.bStarts, Start()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(c.bConfirmed, !m_sim.Lines("SETTLECONFIRM").empty());
    if (*c.pszBox == '\0')
    {
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
        // In the rows that show a dialog, IDOK goes with flag 1 and IDCANCEL with flag 2. The
        // chosen button therefore also tells whether the confirm button is expected to be enabled.
        EXPECT_EQ(1, work.nDialogs);
        // The unpacked statement, line ends CR LF.
        EXPECT_NE(std::wstring::npos, work.strText.find(L"客户交易结算日报\r\n客户号：80001234"));
        // Compulsory: "确认" only after "认可".
        EXPECT_EQ(c.nButton == IDOK, work.bOkEnabled);
    }
    else
    {
        EXPECT_EQ(std::vector<std::string>{c.pszBox}, Boxes());
        // A damaged archive is reported before the dialog could open, so the IDOK of that row is
        // never pressed.
        EXPECT_EQ(0, work.nDialogs);
    }
    if (c.bStarts)
    {
        // The main sheet opened.
        ASSERT_NE(nullptr, m_pApp->m_pMainDlg);
        EXPECT_EQ(m_pApp->m_pMainDlg, m_pApp->m_pMainWnd);
        EXPECT_TRUE(::IsWindow(m_pApp->m_pMainDlg->m_hWnd));
        Stop();
    }
    else
        m_pApp->ExitInstance();
    EXPECT_TRUE(Logged(c.pszLog)) << ::testing::PrintToString(LogLines());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, RealStatementTest, ::testing::Values(
    RealStatementCase{ "compulsory cancelled", "--settle-flag 2", IDCANCEL, false, false, "没有确认结帐单", "" },
    RealStatementCase{ "without choice confirmed", "--settle-flag 1", IDOK, true, true, "确认结帐单成功", "" },
    RealStatementCase{ "damaged archive", "--settle-flag 2 --settle-damage on", IDOK, false, false,
                       "退出应用程序。", "结帐单文件打开失败" }));
// clang-format on
