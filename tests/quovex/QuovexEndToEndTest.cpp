// End to end: Quovex.exe from a copy of its program folder against the
// information simulator: the automatic login, the main window, the push
// session with the index goods, and the close that ends the process.
#include "OutsideTestSupport.h"
#include "ProgramDriver.h"
#include "QuovexRun.h"
#include "SimLaunch.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Narrow(const std::wstring& str)
{
    std::string strResult;
    for (wchar_t ch : str)
        strResult += (ch < 128) ? (char)ch : '?';
    return strResult;
}

std::wstring IniText(const std::wstring& strFile, const wchar_t* pszSection, const wchar_t* pszKey)
{
    WCHAR sz[512] = {};
    GetPrivateProfileStringW(pszSection, pszKey, L"<none>", sz, 512, strFile.c_str());
    return sz;
}

class QuovexEndToEnd : public ::testing::Test
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<tempfolder::TempFolder> m_folder;

    void SetUp() override
    {
        m_sim.Start("--user demo: --rate 100");
        m_folder.reset(new tempfolder::TempFolder(L"QuovexRun"));
        ASSERT_TRUE(m_folder->IsValid());
        const std::wstring strProgram = simlaunch::DosPath(QUOVEX_PROGRAM_DIR);
        ASSERT_FALSE(strProgram.empty());
        ASSERT_TRUE(quovexrun::CopyFolder(strProgram, m_folder->Wide()));
        ASSERT_TRUE(quovexrun::WriteLoginSettings(m_folder->Wide(), m_sim.Port()));
        quovexrun::ClearProgramRegistryKey();
    }
    std::wstring UserIni() const { return m_folder->Wide() + L"\\CFG\\demo\\Data\\Quovex.ini"; }
};

TEST_F(QuovexEndToEnd, LogsInShowsTheFrameAndEndsOnClose)
{
    HWND hMain = nullptr;
    DWORD dwPid = 0;
    bool bBox = false, bClosed = false;
    auto onIdle = [&]() -> bool
    {
        if (bBox)
            return false; // any message box fails the run at once
        if (hMain == nullptr)
        {
            hMain = quovexrun::FindMainWindow(0);
            if (hMain != nullptr)
                GetWindowThreadProcessId(hMain, &dwPid);
            return true;
        }
        if (!bClosed && m_sim.Log().find("port=push") != std::string::npos &&
            m_sim.Log().find("user=demo version=219 edition=0 result=accepted") != std::string::npos)
        {
            EXPECT_EQ("OK", m_sim.Control("rate 0").substr(0, 2));
            PostMessageW(hMain, WM_CLOSE, 0, 0);
            bClosed = true;
        }
        return true;
    };
    auto onBox = [&](const programdriver::Box&) -> int
    {
        bBox = true;
        return 0;
    };
    const programdriver::Run run =
        programdriver::RunProgram(m_folder->File(L"Quovex.exe"), L"", m_folder->Wide(), 90000, onIdle, onBox);
    ASSERT_TRUE(run.bStarted);
    for (const auto& box : run.boxes)
        ADD_FAILURE() << "message box: " << Narrow(box.strText);
    ASSERT_NE(nullptr, hMain) << "no window of the class QuovexClassName";
    EXPECT_TRUE(bClosed) << "no push session seen; the simulator's log:\n" << m_sim.Log();
    EXPECT_TRUE(run.bEnded);
    EXPECT_EQ(0u, run.dwExitCode);

    const std::string strLog = m_sim.Log();
    EXPECT_NE(std::string::npos, strLog.find("LOGIN-REQUEST user=demo check=password-ok")) << strLog;
    // The index goods registered at start (the ticker's three index slots).
    EXPECT_NE(std::string::npos, strLog.find("REGISTER user=demo release=0 add=3")) << strLog;
    // A normal end: the next start may reopen the last page.
    EXPECT_EQ(L"1", IniText(UserIni(), L"Exit", L"ExitOK"));
}
} // namespace
