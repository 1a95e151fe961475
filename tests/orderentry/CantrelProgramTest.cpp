// Cantrel.exe itself, started from the test: the command-line hand-over to
// a running client, the single-instance rule and a missing settings file.
#include "ClientTestSupport.h"
#include "CmdRecord.h"
#include "ProgramDriver.h"
#include "SimLaunch.h"
#include "TextConvert.h"
#include "TradeTestSupport.h"
#include "TradeUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The path is built from the CANTREL_EXE_DIR macro and passed through DosPath into the form the
// Win32 calls take; SetUp treats an empty result like a missing program and skips the test.
std::wstring CantrelExe()
{
    return simlaunch::DosPath(std::string(CANTREL_EXE_DIR) + "/Cantrel.exe");
}

// Narrow literals are read as GBK here, so the mutex name, the arguments and the expected box
// texts all reach the wide APIs through this one conversion.
std::wstring Wide(const char* pszGbk)
{
    return AfxGbkToWide(pszGbk);
}

// What the test's window received.
struct CopyData
{
    ULONG_PTR dwData;
    std::string bytes;
};
std::vector<CopyData> g_copies;

// Windows delivers a message sent by another process while the receiving thread is fetching
// messages, so the test thread has to do that while the program runs. A window procedure has no
// fixture pointer, hence the global list it fills.
LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_COPYDATA)
    {
        const COPYDATASTRUCT* p = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // The bytes are copied because the pointer in a WM_COPYDATA message is valid only until
        // this procedure returns.
        g_copies.push_back(CopyData{p->dwData, std::string(static_cast<const char*>(p->lpData), p->cbData)});
        return TRUE;
    }
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

// Stands in for a running client: SetUp stores the handle of its own hidden window in the registry
// value that names the client's window, a test then writes Cantrel.ini, may take the instance
// mutex, and starts the real program. What arrives lands in g_copies, what the program shows lands
// in the returned boxes.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strExe = CantrelExe();
        if (m_strExe.empty() || GetFileAttributesW(m_strExe.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "no Cantrel.exe in " << CANTREL_EXE_DIR;
        CFileVersionInfo version;
        ASSERT_TRUE(version.ReadFile(CString(m_strExe.c_str()), "080404b0", "FileDescription"));
        // Description, a space and the file version form the title. It serves both as the mutex
        // name and as the first line of the refusal box, so the tests follow a new version number
        // by themselves.
        m_strTitle = (LPCTSTR)(version.m_strValue + " " + version.m_strFileVersion);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"CantrelHandOverReceiver";
        // The class stays registered for the life of the process, so a later test's call fails
        // without harm and its window uses the earlier registration.
        RegisterClassW(&wc);
        m_hReceiver =
            CreateWindowW(wc.lpszClassName, L"receiver", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, m_hReceiver);
        g_copies.clear();
        // The running client's window, as a running client would have stored it.
        DWORD cb = sizeof(m_dwSavedWindow);
        m_bSaved = Gf_ReadRegValue(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, CMD_REGISTRY_VALUE, &m_dwSavedWindow, nullptr,
                                   &cb) != FALSE;
        // Window handles carry 32 significant bits even in a 64-bit process, so a DWORD holds the
        // whole handle.
        const DWORD dwWindow = (DWORD)(ULONG_PTR)m_hReceiver;
        ASSERT_TRUE(Gf_WriteRegValue(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, CMD_REGISTRY_VALUE, &dwWindow, REG_DWORD,
                                     sizeof(dwWindow)));
    }
    void TearDown() override
    {
        // Closing the last handle removes the named mutex, so the next test starts with no running
        // client.
        if (m_hRunning != nullptr)
            CloseHandle(m_hRunning);
        if (m_hReceiver != nullptr)
        {
            DestroyWindow(m_hReceiver);
            if (m_bSaved)
                Gf_WriteRegValue(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, CMD_REGISTRY_VALUE, &m_dwSavedWindow, REG_DWORD,
                                 sizeof(m_dwSavedWindow));
        }
    }
    // Another client runs: the instance mutex is held.
    void HoldInstance()
    {
        m_hRunning = CreateMutexW(nullptr, TRUE, Wide(m_strTitle.c_str()).c_str());
        ASSERT_NE(nullptr, m_hRunning);
    }
    programdriver::Run RunCantrel(const char* pszArguments)
    {
        return programdriver::RunProgram(m_strExe, Wide(pszArguments), m_program.Path(), 30000);
    }
    void WriteIni(const std::string& strText) { clienttest::WriteFileBytes(m_program.File(L"Cantrel.ini"), strText); }
    static std::string Describe(const programdriver::Run& run)
    {
        std::string str;
        for (const auto& box : run.boxes)
            str += "[" + AfxWideToGbk(box.strCaption.c_str()) + "] " + AfxWideToGbk(box.strText.c_str()) + "\n";
        return str;
    }

    clienttest::ProgramFolder m_program;
    std::wstring m_strExe;
    std::string m_strTitle;
    HWND m_hReceiver = nullptr;
    HANDLE m_hRunning = nullptr;
    DWORD m_dwSavedWindow = 0;
    bool m_bSaved = false;
};

TEST_F(ProgramTest, OrderRecordIsHandedToTheRunningClient)
{
    WriteIni("[Config]\r\nClient Mode=1\r\nUseCmdLine=1\r\n");
    ASSERT_NO_FATAL_FAILURE(HoldInstance());
    const auto run = RunCantrel("|1001|t3|t4|IF2403|T01|0|1|0|3500.2|2|1|4660|1025|1026|");
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(run.bEnded);
    EXPECT_TRUE(run.boxes.empty()) << Describe(run);
    ASSERT_EQ(1u, g_copies.size());
    EXPECT_EQ(1001u, g_copies[0].dwData);
    // The buffer starts zeroed because the whole 352-byte record is compared: text terminators,
    // gaps and unused tails must arrive as zero too. The last three arguments, 4660, 1025 and
    // 1026, come first in the record, at offsets 0, 4 and 8.
    std::vector<BYTE> expected(352, 0);
    auto u32 = [&expected](size_t n, DWORD dw) { memcpy(&expected[n], &dw, 4); };
    auto text = [&expected](size_t n, const char* psz) { memcpy(&expected[n], psz, strlen(psz)); };
    u32(0, 4660), u32(4, 1025), u32(8, 1026), u32(12, 1001), text(16, "1001"), text(36, "t3"), text(76, "t4");
    text(206, "IF2403"), text(226, "T01"), text(246, "0"), text(266, "3500.2"), text(286, "2"), text(306, "1");
    text(326, "0"), u32(348, 1);
    EXPECT_EQ(tradetest::Hex(expected),
              tradetest::Hex(reinterpret_cast<const BYTE*>(g_copies[0].bytes.data()), g_copies[0].bytes.size()));
}

// HoldInstance is left out on purpose: the registry still names the receiver, yet with no mutex
// held nothing may be sent to it.
TEST_F(ProgramTest, QuitRecordWithoutClientEnds)
{
    WriteIni("[Config]\r\nClient Mode=1\r\nUseCmdLine=1\r\n");
    const auto run = RunCantrel("|1002|||");
    EXPECT_TRUE(run.bEnded);
    EXPECT_TRUE(run.boxes.empty()) << Describe(run);
    EXPECT_TRUE(g_copies.empty());
}

TEST_F(ProgramTest, RecordWithoutUseCmdLineEndsSilently)
{
    WriteIni("[Config]\r\nClient Mode=1\r\nUseCmdLine=0\r\n");
    ASSERT_NO_FATAL_FAILURE(HoldInstance());
    const auto run = RunCantrel("|1001|t3|t4|IF2403|T01|0|1|0|3500|2|1|4660|1025|1026|");
    EXPECT_TRUE(run.bEnded);
    EXPECT_TRUE(run.boxes.empty()) << Describe(run);
    EXPECT_TRUE(g_copies.empty());
}

TEST_F(ProgramTest, SecondInstanceIsRefused)
{
    WriteIni("[Config]\r\nClient Mode=0\r\n");
    ASSERT_NO_FATAL_FAILURE(HoldInstance());
    const auto run = RunCantrel("");
    EXPECT_TRUE(run.bEnded);
    ASSERT_EQ(1u, run.boxes.size()) << Describe(run);
    // The line break in the expected text is "\n\r", in that order, and the comparison is exact.
    EXPECT_EQ(Wide((m_strTitle + "\n\r同时只允许运行一个进程！").c_str()), run.boxes[0].strText);
    EXPECT_TRUE(g_copies.empty());
}

TEST_F(ProgramTest, NoSettingsFile)
{
    const auto run = RunCantrel("");
    EXPECT_TRUE(run.bEnded);
    ASSERT_EQ(1u, run.boxes.size()) << Describe(run);
    EXPECT_EQ(Wide("配置文件无法读取，请检查系统目录和当前目录下配置文件是否存在!"), run.boxes[0].strText);
    EXPECT_FALSE(clienttest::FileExists(m_program.File(L"Cantrel.ini")));
}
}
