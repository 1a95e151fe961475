// The application object: message loop with idle processing, settings in an
// INI file or the registry, worker threads, the modal and launcher seams and
// the resource chain.
#include "WinApp.h"
#include "Launcher.h"
#include "ModalAnswerer.h"
#include "FrameworkIds.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include "WindowTestIds.h"
#include "WindowTestSupport.h"
#include "Wnd.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// ---- Idle processing ------------------------------------------------------------------------

class CIdleApp : public CWinApp
{
public:
    CIdleApp() : CWinApp("空闲测试") {}
    std::vector<LONG> m_idleCounts;
    HWND m_hWndTarget = NULL;
    int m_nRounds = 0;

    // The base call does the framework's own idle work and its result is dropped, so the return
    // value here alone decides how long idling lasts: 0 and 1 give TRUE and ask for another round,
    // 2 gives FALSE and lets the loop wait for a message.
    BOOL OnIdle(LONG lCount) override
    {
        m_idleCounts.push_back(lCount);
        CWinApp::OnIdle(lCount);
        // The && evaluates m_nRounds++ only when lCount is 2, so the post happens the first time
        // idling reaches 2 and not again. Without that guard, a later idle round would keep
        // feeding the loop new messages.
        if (lCount == 2 && m_nRounds++ == 0)
            ::PostMessageW(m_hWndTarget, WM_USER + 20, 0, 0); // activity: idle starts over at 0
        return lCount < 2;
    }
};

class CQuitOnMessageWnd : public CWnd
{
public:
    int m_nMessages = 0;
    int m_nIdleUpdates = 0;
    afx_msg LRESULT OnTestMessage(WPARAM, LPARAM)
    {
        // The first message just lets the loop go on to idling. The second, posted from OnIdle,
        // puts WM_QUIT in the queue, and its code 7 is what Run has to return.
        if (++m_nMessages == 2)
            ::PostQuitMessage(7);
        return 0;
    }
    afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM)
    {
        ++m_nIdleUpdates;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CQuitOnMessageWnd, CWnd)
    ON_MESSAGE(WM_USER + 20, OnTestMessage)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()
} // namespace

TEST(WinAppTest, ApplicationObjectIsReachableFromEverywhere)
{
    // Holds only if no application object is alive, so a test that leaves one behind makes this
    // fail.
    EXPECT_EQ(AfxGetApp(), (CWinApp*)NULL);
    {
        CWinApp app("行情终端");
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxGetThread(), static_cast<CWinThread*>(&app));
        EXPECT_STREQ(AfxGetAppName(), "行情终端");
        EXPECT_EQ(AfxGetInstanceHandle(), ::GetModuleHandleW(NULL));
        EXPECT_STREQ(app.m_pszExeName, "FrameworkTest");
        EXPECT_STREQ(app.m_pszProfileName, "FrameworkTest.INI");
        CWnd wnd;
        app.m_pMainWnd = &wnd;
        EXPECT_EQ(AfxGetMainWnd(), &wnd);
        // wnd was declared after app and is destroyed before it, so the pointer is cleared while
        // the window object still exists.
        app.m_pMainWnd = NULL;
    }
    EXPECT_EQ(AfxGetApp(), (CWinApp*)NULL);
    EXPECT_EQ(AfxGetThread(), (CWinThread*)NULL);
}

TEST(WinAppTest, RunCallsOnIdleWithRisingCountsAndEndsOnQuit)
{
    CIdleApp app;
    CQuitOnMessageWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL));
    // Creating a visible window can queue messages of its own, and an earlier test may have left a
    // WM_QUIT that would end Run at once. With the queue emptied, the message posted below is the
    // one that starts the sequence.
    WindowTest::DrainMessages();
    app.m_hWndTarget = wnd.m_hWnd;
    app.m_pMainWnd = &wnd;
    ::PostMessageW(wnd.m_hWnd, WM_USER + 20, 0, 0);

    EXPECT_EQ(app.Run(), 7);
    // The first message, then idle 0,1,2; OnIdle's post restarts nothing
    // more since the second message quits.
    const std::vector<LONG> expected = {0, 1, 2};
    EXPECT_EQ(app.m_idleCounts, expected);
    EXPECT_EQ(wnd.m_nMessages, 2);
    EXPECT_GE(wnd.m_nIdleUpdates, 1); // idle count 0 updated the main window's commands
    // Destroying the window an application holds as its main window ends the message loop, as the
    // next test shows. Detaching it first keeps this cleanup from leaving a quit request for later
    // tests.
    app.m_pMainWnd = NULL;
    wnd.DestroyWindow();
}

TEST(WinAppTest, DestroyingTheMainWindowEndsTheLoop)
{
    CWinApp app("主窗口");
    // The object is on the heap, and the test deletes it at the end: closing destroys the window
    // and clears m_hWnd, but the CWnd itself outlives it and can still be inspected after Run.
    CWnd* pMain = new CWnd;
    ASSERT_TRUE(pMain->CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    app.m_pMainWnd = pMain;
    ::PostMessageW(pMain->m_hWnd, WM_CLOSE, 0, 0);
    // WM_CLOSE is not handled by a map here, so default processing destroys the window. That alone
    // must end the loop, with exit code 0, since nothing in the test posts a quit message.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.m_pMainWnd, (CWnd*)NULL);
    EXPECT_EQ(pMain->m_hWnd, (HWND)NULL);
    delete pMain;
}

// ---- Settings -------------------------------------------------------------------------------

namespace
{
class SettingsTest : public ::testing::Test
{
protected:
    // The process id in the folder name keeps test programs running at the same time apart. The
    // Chinese characters in folder and file name make the path itself go through the GBK
    // conversion.
    void SetUp() override
    {
        wchar_t szTemp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, szTemp);
        m_strDir = std::wstring(szTemp) + L"WinAppTest" + std::to_wstring(::GetCurrentProcessId()) + L"设置";
        ::CreateDirectoryW(m_strDir.c_str(), NULL);
        m_strIni = m_strDir + L"\\程序.ini";
    }
    // The file goes first because RemoveDirectoryW fails on a folder that is not empty. A test
    // that writes further files here has to delete them itself.
    void TearDown() override
    {
        ::DeleteFileW(m_strIni.c_str());
        ::RemoveDirectoryW(m_strDir.c_str());
    }
    std::wstring m_strDir;
    std::wstring m_strIni;
};

// Points the application at an INI file of the test's choosing. The name field owns a C runtime
// heap block, so the old one is released with free and the new one must come from _strdup. The
// copy is also needed because the converted string is a temporary that ends with the statement.
void UseProfile(CWinApp& app, const std::wstring& strPath)
{
    free(const_cast<char*>(app.m_pszProfileName));
    app.m_pszProfileName = _strdup(AfxWideToGbk(strPath.c_str()).c_str());
}
} // namespace

TEST_F(SettingsTest, IniFileKeepsStringsNumbersAndBinaryBlocks)
{
    CWinApp app("设置测试");
    UseProfile(app, m_strIni);

    EXPECT_TRUE(app.WriteProfileString("行情", "名称", "上证指数"));
    EXPECT_TRUE(app.WriteProfileInt("行情", "周期", -5));
    // The zero byte in the middle shows that the block is stored by its length and not cut like a
    // C string.
    const BYTE data[] = {0x12, 0xAB, 0x00, 0xFF};
    EXPECT_TRUE(app.WriteProfileBinary("行情", "布局", const_cast<BYTE*>(data), sizeof(data)));

    EXPECT_STREQ(app.GetProfileString("行情", "名称"), "上证指数");
    EXPECT_STREQ(app.GetProfileString("行情", "没有", "默认"), "默认");
    // The function returns an unsigned value, so -5 comes back as 4294967295 - 4 and needs the
    // cast to compare as a negative number.
    EXPECT_EQ((int)app.GetProfileInt("行情", "周期", 0), -5);
    EXPECT_EQ(app.GetProfileInt("行情", "没有", 33), 33u);

    BYTE* pRead = NULL;
    UINT nRead = 0;
    ASSERT_TRUE(app.GetProfileBinary("行情", "布局", &pRead, &nRead));
    ASSERT_EQ(nRead, sizeof(data));
    EXPECT_EQ(memcmp(pRead, data, sizeof(data)), 0);
    // The block was allocated for the caller with new[], so the caller owns it and releases it
    // with delete[].
    delete[] pRead;

    // The block's text in the file: 'A' + low nibble, then 'A' + high nibble.
    wchar_t szRaw[64] = {};
    ::GetPrivateProfileStringW(L"行情", L"布局", L"", szRaw, 64, m_strIni.c_str());
    // 0x12 has low nibble 2 and high nibble 1, giving "CB"; 0xAB gives 'A' + 11 and 'A' + 10,
    // "LK"; 0x00 gives "AA" and 0xFF gives "PP". Four bytes make eight letters in the range A to
    // P.
    EXPECT_STREQ(szRaw, L"CBLKAAPP");

    // A damaged block is refused.
    ::WritePrivateProfileStringW(L"行情", L"坏块", L"CBZ", m_strIni.c_str());
    // "CBZ" has an odd number of letters, and Z lies outside A to P. pRead still holds the address
    // freed above, so the NULL check that follows proves that the failing call resets the pointer
    // itself.
    EXPECT_FALSE(app.GetProfileBinary("行情", "坏块", &pRead, &nRead));
    EXPECT_EQ(pRead, (BYTE*)NULL);

    // A NULL value removes the entry, so the next read falls back to its default.
    EXPECT_TRUE(app.WriteProfileString("行情", "名称", NULL));
    EXPECT_STREQ(app.GetProfileString("行情", "名称", "无"), "无");
}

TEST_F(SettingsTest, RegistryKeepsSettingsUnderTheCompanyKey)
{
    // The process id makes the company key this run's own, so the tree deleted at the end holds
    // nothing but what this test wrote.
    std::string strCompany = "框架测试公司" + std::to_string(::GetCurrentProcessId());
    CWinApp app("注册表测试");
    // Switches the settings from the INI file to the registry. From here the profile name is the
    // application's name and no longer a file name ending in .INI; it becomes the key level below
    // the company.
    app.SetRegistryKey(strCompany.c_str());
    EXPECT_STREQ(app.m_pszRegistryKey, strCompany.c_str());
    EXPECT_STREQ(app.m_pszProfileName, "注册表测试");

    EXPECT_TRUE(app.WriteProfileString("窗口", "标题", "分时走势"));
    EXPECT_TRUE(app.WriteProfileInt("窗口", "宽度", 800));
    const BYTE data[] = {1, 2, 3, 250};
    EXPECT_TRUE(app.WriteProfileBinary("窗口", "位置", const_cast<BYTE*>(data), sizeof(data)));

    EXPECT_STREQ(app.GetProfileString("窗口", "标题"), "分时走势");
    EXPECT_EQ(app.GetProfileInt("窗口", "宽度", 0), 800u);
    BYTE* pRead = NULL;
    UINT nRead = 0;
    ASSERT_TRUE(app.GetProfileBinary("窗口", "位置", &pRead, &nRead));
    ASSERT_EQ(nRead, sizeof(data));
    EXPECT_EQ(memcmp(pRead, data, sizeof(data)), 0);
    delete[] pRead;

    // Where it went: HKCU\Software\<company>\<application>\<section>.
    std::wstring strKey = L"Software\\" + AfxGbkToWide(strCompany.c_str()) + L"\\注册表测试\\窗口";
    DWORD dwValue = 0;
    DWORD dwSize = sizeof(dwValue);
    // RRF_RT_REG_DWORD makes the call fail for any other value type, so this checks that the
    // number was stored as a DWORD and not as text.
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, strKey.c_str(), L"宽度", RRF_RT_REG_DWORD, NULL, &dwValue, &dwSize),
              ERROR_SUCCESS);
    EXPECT_EQ(dwValue, 800u);

    EXPECT_TRUE(app.WriteProfileString("窗口", NULL, NULL)); // the whole section
    EXPECT_STREQ(app.GetProfileString("窗口", "标题", "无"), "无");

    std::wstring strCompanyKey = L"Software\\" + AfxGbkToWide(strCompany.c_str());
    // ERROR_SUCCESS also shows that removing the section left the company key in place, since
    // deleting a missing key reports an error.
    EXPECT_EQ(::RegDeleteTreeW(HKEY_CURRENT_USER, strCompanyKey.c_str()), ERROR_SUCCESS);
}

// ---- Worker threads ---------------------------------------------------------------------------

namespace
{
const UINT WM_WORKER_DONE = WM_USER + 30;

class CWorkerTargetWnd : public CWnd
{
public:
    // Filled by the message handler, which runs on the thread that created the window. The worker
    // posts and does not touch the vector, so no lock is needed.
    std::vector<DWORD> m_threadIds;
    afx_msg LRESULT OnWorkerDone(WPARAM wParam, LPARAM)
    {
        m_threadIds.push_back((DWORD)wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CWorkerTargetWnd, CWnd)
    ON_MESSAGE(WM_WORKER_DONE, OnWorkerDone)
END_MESSAGE_MAP()

struct WorkerParam
{
    HWND hWnd;
    // Atomic because the test reads it while the worker may exist and run. pSeenThread can stay a
    // plain pointer: the test reads it after the wait on the thread handle has succeeded.
    std::atomic<bool> bStarted{false};
    CWinThread* pSeenThread = NULL;
};

// The fields are written before the post, which must stay the last use of pParam: once the message
// arrives, the first test may return and its WorkerParam on the stack is gone.
UINT __cdecl PostingWorker(LPVOID pParam)
{
    WorkerParam* pWorker = static_cast<WorkerParam*>(pParam);
    pWorker->bStarted = true;
    pWorker->pSeenThread = AfxGetThread();
    ::PostMessageW(pWorker->hWnd, WM_WORKER_DONE, ::GetCurrentThreadId(), 0);
    // Becomes the thread's exit code, which the second test reads back.
    return 42;
}
} // namespace

TEST(WinThreadTest, WorkerThreadPostsToAWindow)
{
    CWorkerTargetWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    WorkerParam param;
    param.hWnd = wnd.m_hWnd;
    CWinThread* pThread = AfxBeginThread(PostingWorker, &param);
    ASSERT_NE(pThread, (CWinThread*)NULL);
    // The thread object deletes itself; only the message is looked at.
    ASSERT_TRUE(WindowTest::PumpUntil([&] { return !wnd.m_threadIds.empty(); }));
    EXPECT_NE(wnd.m_threadIds[0], ::GetCurrentThreadId());
    wnd.DestroyWindow();
}

TEST(WinThreadTest, SuspendedWorkerRunsOnResumeAndReportsItsResult)
{
    CWorkerTargetWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    WorkerParam param;
    param.hWnd = wnd.m_hWnd;
    // Starting suspended gives the test time to change the thread object before any of the worker
    // runs. A running worker could finish, and its object delete itself, before m_bAutoDelete is
    // cleared.
    CWinThread* pThread = AfxBeginThread(PostingWorker, &param, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(pThread, (CWinThread*)NULL);
    pThread->m_bAutoDelete = FALSE;
    EXPECT_EQ(pThread->GetThreadPriority(), THREAD_PRIORITY_BELOW_NORMAL);
    ::Sleep(50);
    EXPECT_FALSE(param.bStarted);

    pThread->ResumeThread();
    // This wait does not dispatch messages, yet cannot deadlock: the worker posts to the window
    // and does not wait for an answer, as it would with SendMessage. The message stays in this
    // thread's queue until the pump below.
    ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD dwExit = 0;
    ::GetExitCodeThread(pThread->m_hThread, &dwExit);
    EXPECT_EQ(dwExit, 42u);
    EXPECT_EQ(param.pSeenThread, pThread);

    ASSERT_TRUE(WindowTest::PumpUntil([&] { return !wnd.m_threadIds.empty(); }));
    EXPECT_EQ(wnd.m_threadIds[0], pThread->m_nThreadID);
    // With m_bAutoDelete off the test owns the object, and its handle and thread id stayed
    // readable after the thread had ended.
    delete pThread;
    wnd.DestroyWindow();
}

// ---- Modal and launcher seams -----------------------------------------------------------------

TEST(ModalSeamTest, MessageBoxesAreAnsweredAndRecordedInGbk)
{
    CModalRecorder recorder;
    // Answers are handed out in call order: the first box gets IDNO, the second IDCANCEL, and the
    // third finds the list empty.
    recorder.m_boxAnswers = {IDNO, IDCANCEL};
    CModalAnswerScope scope(&recorder);
    CWinApp app("行情终端");

    EXPECT_EQ(AfxMessageBox("请输入股票代码", MB_YESNO), IDNO);
    EXPECT_EQ(AfxMessageBox(IDS_WND_PROMPT, MB_OKCANCEL | MB_ICONSTOP), IDCANCEL);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, NULL, "", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(wnd.MessageBox("连接已断开", "提示", MB_OK), IDOK); // queue empty: the default answer

    ASSERT_EQ(recorder.m_boxes.size(), 3u);
    // GBK bytes of the prompt: 请 is C7 EB.
    const CString& strFirst = recorder.m_boxes[0].m_strText;
    ASSERT_GE(strFirst.GetLength(), 2);
    // The cast is needed because char is signed here: 0xC7 would otherwise read as -57 and not
    // match.
    EXPECT_EQ((BYTE)strFirst[0], 0xC7);
    EXPECT_EQ((BYTE)strFirst[1], 0xEB);
    EXPECT_STREQ(strFirst, "请输入股票代码");
    EXPECT_STREQ(recorder.m_boxes[0].m_strCaption, "行情终端");
    EXPECT_EQ(recorder.m_boxes[0].m_nType, (UINT)(MB_YESNO | MB_ICONQUESTION)); // the usual icon added

    EXPECT_STREQ(recorder.m_boxes[1].m_strText, "确定要删除这个品种吗？"); // from the string table
    // The caller's own icon is kept, and no question icon is added to it.
    EXPECT_EQ(recorder.m_boxes[1].m_nType, (UINT)(MB_OKCANCEL | MB_ICONSTOP));

    EXPECT_STREQ(recorder.m_boxes[2].m_strText, "连接已断开");
    EXPECT_STREQ(recorder.m_boxes[2].m_strCaption, "提示");
    // The window's own MessageBox passes the type on unchanged.
    EXPECT_EQ(recorder.m_boxes[2].m_nType, (UINT)MB_OK);
    wnd.DestroyWindow();
}

TEST(ModalSeamTest, ScopePutsThePreviousAnswererBack)
{
    EXPECT_EQ(AfxGetModalAnswerer(), (IModalAnswerer*)NULL);
    CModalRecorder outer, inner;
    {
        CModalAnswerScope outerScope(&outer);
        {
            // Scopes nest like a stack: the inner one replaces the outer answerer and its
            // destructor puts that one back. The box shown inside is therefore recorded by inner
            // alone.
            CModalAnswerScope innerScope(&inner);
            EXPECT_EQ(AfxGetModalAnswerer(), &inner);
            AfxMessageBox("内层");
        }
        EXPECT_EQ(AfxGetModalAnswerer(), &outer);
    }
    EXPECT_EQ(AfxGetModalAnswerer(), (IModalAnswerer*)NULL);
    EXPECT_EQ(inner.m_boxes.size(), 1u);
    EXPECT_TRUE(outer.m_boxes.empty());
}

TEST(LauncherSeamTest, ShellExecuteAndWinExecAreRecorded)
{
    CLaunchRecorder recorder;
    {
        CLauncherScope scope(&recorder);
        HINSTANCE hResult =
            AfxShellExecute(NULL, "open", "http://127.0.0.1/新闻.htm", NULL, "C:\\数据", SW_SHOWMAXIMIZED);
        // ShellExecute signals success with a value above 32 and WinExec with one above 31, so the
        // recorder's results must pass the test a real caller makes.
        EXPECT_GT((INT_PTR)hResult, 32);
        EXPECT_GT(AfxWinExec("notepad.exe temp.txt", SW_SHOWNORMAL), 31u);
    }
    EXPECT_EQ(AfxGetLauncher(), (ILauncher*)NULL);

    ASSERT_EQ(recorder.m_calls.size(), 2u);
    const CLaunchRecorder::Call& shell = recorder.m_calls[0];
    EXPECT_TRUE(shell.m_bShellExecute);
    EXPECT_STREQ(shell.m_strOperation, "open");
    EXPECT_STREQ(shell.m_strFile, "http://127.0.0.1/新闻.htm");
    EXPECT_TRUE(shell.m_strParameters.IsEmpty());
    EXPECT_STREQ(shell.m_strDirectory, "C:\\数据");
    EXPECT_EQ(shell.m_nShowCmd, SW_SHOWMAXIMIZED);

    const CLaunchRecorder::Call& exec = recorder.m_calls[1];
    EXPECT_FALSE(exec.m_bShellExecute);
    // WinExec takes a single command line, so program and argument are recorded together in the
    // file field.
    EXPECT_STREQ(exec.m_strFile, "notepad.exe temp.txt");
    EXPECT_EQ(exec.m_nShowCmd, SW_SHOWNORMAL);
}

// ---- Resource chain -------------------------------------------------------------------------

namespace
{
class ResourceChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hLang = ::LoadLibraryW(L"FrameworkTestLang.dll");
        m_hExt = ::LoadLibraryW(L"FrameworkTestExt.dll");
        ASSERT_NE(m_hLang, (HMODULE)NULL);
        ASSERT_NE(m_hExt, (HMODULE)NULL);
    }
    // The libraries leave the chain before they are unloaded, or later lookups would use handles
    // of unmapped modules. This runs for tests that never registered m_hExt or have already
    // removed it, so unregistering an absent module must be harmless.
    void TearDown() override
    {
        AfxSetResourceHandle(NULL);
        AfxUnregisterResourceModule(m_hExt);
        ::FreeLibrary(m_hLang);
        ::FreeLibrary(m_hExt);
    }
    // Builds the result from the returned length and not from the terminator. The buffer is filled
    // with 'x' beforehand, so a length larger than the copied text shows up as stray letters; a
    // missing string gives length 0 and an empty result.
    std::string Load(UINT nID)
    {
        char szText[64];
        memset(szText, 'x', sizeof(szText));
        int nLen = AfxLoadStringFromChain(nID, szText, sizeof(szText));
        return std::string(szText, nLen > 0 ? nLen : 0);
    }

    HMODULE m_hLang = NULL;
    HMODULE m_hExt = NULL;
};
} // namespace

TEST_F(ResourceChainTest, LanguageThenRegisteredModulesThenProgram)
{
    HINSTANCE hExe = ::GetModuleHandleW(NULL);
    HINSTANCE hFramework = ::GetModuleHandleW(L"Framework.dll");
    ASSERT_NE(hFramework, (HINSTANCE)NULL);
    HINSTANCE chain[8] = {};

    // Only the program, and the framework last.
    ASSERT_EQ(AfxGetResourceChain(chain, 8), 2);
    EXPECT_EQ(chain[0], hExe);
    EXPECT_EQ(chain[1], hFramework);
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_CHAIN_EXE_ONLY), hExe);
    // The string lookup answers NULL when no module has the string, unlike AfxFindResourceHandle
    // below, which falls back to the current resource module.
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_CHAIN_LANG_ONLY), (HINSTANCE)NULL);

    AfxSetResourceHandle(m_hLang);
    AfxRegisterResourceModule(m_hExt);
    AfxRegisterResourceModule(m_hExt); // twice is once
    ASSERT_EQ(AfxGetResourceChain(chain, 8), 4);
    EXPECT_EQ(chain[0], m_hLang);
    EXPECT_EQ(chain[1], m_hExt);
    EXPECT_EQ(chain[2], hExe);
    EXPECT_EQ(chain[3], hFramework);

    // The ids present in two modules prove the order: the language library wins over the
    // extension, and the extension wins over the program.
    struct
    {
        UINT nID;
        HINSTANCE hExpected;
        const char* pszText;
    } const cases[] = {
        {IDS_CHAIN_LANG_ONLY, m_hLang, "语言库专有"},
        {IDS_CHAIN_LANG_AND_EXT, m_hLang, "语言库版本"},
        {IDS_CHAIN_EXT_AND_EXE, m_hExt, "扩展库：扩展和程序"},
        {IDS_CHAIN_EXE_ONLY, hExe, "程序自有的字符串"},
        {IDS_CHAIN_NOWHERE, NULL, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nID);
        EXPECT_EQ(AfxFindStringResourceHandle(c.nID), c.hExpected);
        EXPECT_EQ(Load(c.nID), c.pszText);
    }

    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDD_CHAIN_LANG), RT_DIALOG), m_hLang);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(IDD_CHAIN_EXT), RT_DIALOG), m_hExt);
    // Missing everywhere: the current resource module.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(12345), RT_DIALOG), m_hLang);

    // The framework's own cursors are found after everything else.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(AFX_IDC_VSPLITBAR), RT_GROUP_CURSOR), hFramework);

    AfxUnregisterResourceModule(m_hExt);
    // With no array the call just returns the count: four modules less the extension leaves three.
    EXPECT_EQ(AfxGetResourceChain(NULL, 0), 3);
    // The same id gave the extension's text before; with that module gone the program's own copy
    // shows through.
    EXPECT_EQ(AfxFindStringResourceHandle(IDS_CHAIN_EXT_AND_EXE), hExe);
    EXPECT_EQ(Load(IDS_CHAIN_EXT_AND_EXE), "程序：扩展和程序");
}

TEST_F(ResourceChainTest, LoadStringCutsOnACharacterBoundary)
{
    AfxSetResourceHandle(m_hLang);
    char szText[8];
    // "语言库专有" is 10 bytes; room for 7 leaves three characters.
    EXPECT_EQ(AfxLoadStringFromChain(IDS_CHAIN_LANG_ONLY, szText, sizeof(szText)), 6);
    // Three GBK characters take 6 bytes and the terminator a seventh. Filling the last free byte
    // would leave half of the fourth character.
    EXPECT_STREQ(szText, "语言库");
}

TEST_F(ResourceChainTest, DialogTemplateFromTheChainShowsItsChineseCaption)
{
    AfxSetResourceHandle(m_hLang);
    HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCEA(IDD_CHAIN_LANG), RT_DIALOG);
    HWND hDlg = ::CreateDialogParamW(
        hInst, MAKEINTRESOURCEW(IDD_CHAIN_LANG), NULL, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(hDlg, (HWND)NULL);
    // The caption is read as UTF-16 and the button text below through the framework as GBK, so
    // both paths are checked.
    EXPECT_EQ(WindowTest::WideText(hDlg), L"语言对话框");
    CString strOk;
    CWnd::FromHandle(hDlg)->GetDlgItemText(IDOK, strOk);
    EXPECT_STREQ(strOk, "确定");
    ::DestroyWindow(hDlg);
}

TEST(WinAppTest, IconsAndCursorsLoad)
{
    CWinApp app("图标");
    EXPECT_NE(app.LoadStandardCursor(IDC_ARROW), (HCURSOR)NULL);
    // System cursors are shared, so loading the same one twice yields the same handle.
    EXPECT_EQ(app.LoadStandardCursor(IDC_ARROW), ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW));
    EXPECT_NE(app.LoadStandardIcon(IDI_APPLICATION), (HICON)NULL);
    EXPECT_NE(app.LoadOEMCursor(32512), (HCURSOR)NULL); // OCR_NORMAL
    EXPECT_EQ(app.LoadIcon(54321), (HICON)NULL);        // no such icon anywhere in the chain
}

// ---- The entry point --------------------------------------------------------------------------

TEST(WinMainTest, ProgramDefiningOnlyItsApplicationObjectRuns)
{
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    std::wstring strOutput = std::wstring(szTemp) + L"迷你输出" + std::to_wstring(::GetCurrentProcessId()) + L".txt";
    ::DeleteFileW(strOutput.c_str());

    wchar_t szExe[MAX_PATH];
    DWORD nLen = ::GetModuleFileNameW(NULL, szExe, MAX_PATH);
    std::wstring strExe(szExe, nLen);
    // Keeps the test program's folder with its trailing backslash, so the small program has to lie
    // beside it.
    strExe = strExe.substr(0, strExe.find_last_of(L'\\') + 1) + L"FrameworkMiniApp.exe";
    std::wstring strCmdLine = L"\"" + strExe + L"\" \"" + strOutput + L"\" 参数一 second";

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer
    // and not a constant.
    ASSERT_TRUE(::CreateProcessW(NULL, &strCmdLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD dwExit = 0;
    ::GetExitCodeProcess(pi.hProcess, &dwExit);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(dwExit, 3u); // went idle, closed its main window, left the loop

    HANDLE hFile = ::CreateFileW(strOutput.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    char szText[256] = {};
    DWORD dwRead = 0;
    ::ReadFile(hFile, szText, sizeof(szText) - 1, &dwRead, NULL);
    ::CloseHandle(hFile);
    ::DeleteFileW(strOutput.c_str());
    // The second line is the command line after the quoted output path, with its spacing intact.
    EXPECT_EQ(std::string(szText, dwRead), "迷你程序\n参数一 second\n");
}

TEST(WinMainTest, LibraryPlantedInTheStartFolderIsNotLoadedByName)
{
    // A start folder holding a real library under a name the program asks for.
    wchar_t szTemp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strStart = std::wstring(szTemp) + L"planted" + std::to_wstring(::GetCurrentProcessId());
    ASSERT_TRUE(::CreateDirectoryW(strStart.c_str(), NULL) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    wchar_t szExe[MAX_PATH];
    DWORD nLen = ::GetModuleFileNameW(NULL, szExe, MAX_PATH);
    const std::wstring strDir = std::wstring(szExe, nLen).substr(0, std::wstring(szExe, nLen).find_last_of(L'\\') + 1);
    const std::wstring strPlanted = strStart + L"\\PlantedLib.dll";
    ASSERT_TRUE(::CopyFileW((strDir + L"FrameworkTestLang.dll").c_str(), strPlanted.c_str(), FALSE));
    // It is a library that loads: by its full path it does.
    HMODULE hCheck = ::LoadLibraryExW(strPlanted.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    // Rules out a bad copy as the reason for the result at the end.
    ASSERT_NE(nullptr, hCheck);
    ::FreeLibrary(hCheck);

    const std::wstring strOutput = strStart + L"\\out.txt";
    // The bare name, without a folder, leaves it to the program's search where to look.
    std::wstring strCmdLine = L"\"" + strDir + L"FrameworkMiniApp.exe\" \"" + strOutput + L"\" load=PlantedLib.dll";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // The start folder becomes the child's current directory, while its executable lies in strDir,
    // where the copied library has a different name.
    ASSERT_TRUE(::CreateProcessW(NULL, &strCmdLine[0], NULL, NULL, FALSE, 0, NULL, strStart.c_str(), &si, &pi));
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);

    HANDLE hFile = ::CreateFileW(strOutput.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    char szText[256] = {};
    DWORD dwRead = 0;
    ::ReadFile(hFile, szText, sizeof(szText) - 1, &dwRead, NULL);
    ::CloseHandle(hFile);
    ::DeleteFileW(strOutput.c_str());
    ::DeleteFileW(strPlanted.c_str());
    ::RemoveDirectoryW(strStart.c_str());
    // The last line is the program's own report that the name did not resolve to the copy in its
    // current directory.
    EXPECT_EQ(std::string(szText, dwRead), "迷你程序\nload=PlantedLib.dll\nnot loaded\n");
}
