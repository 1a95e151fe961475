// End to end: the news database at the start of Quovex.exe. The first login
// copies the program folder's empty news database into the new user
// directory and the start opens it without a word; a start without the file
// says "Open news database error!" once and runs on.
#include "OutsideTestSupport.h"
#include "ProgramDriver.h"
#include "QuovexRun.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Each test gets its own simulator and its own copy of the program folder, so the login it
// triggers is a first login. RunUntilMainWindow drives one whole run, and the tests then judge it
// by the boxes it recorded and the files left in the folder.
class QuovexNewsEndToEnd : public ::testing::Test
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<tempfolder::TempFolder> m_folder;

    void SetUp() override
    {
        // Started before the folder is prepared, because PrepareProgramFolder writes the
        // simulator's port into the login settings.
        m_sim.Start("--user demo: --rate 0");
        m_folder.reset(new tempfolder::TempFolder(L"QuovexNews"));
        ASSERT_TRUE(m_folder->IsValid());
        ASSERT_TRUE(
            quovexrun::PrepareProgramFolder(simlaunch::DosPath(QUOVEX_PROGRAM_DIR), m_folder->Wide(), m_sim.Port()));
    }

    // Runs the program until its main window is there, then closes it; every box answered.
    programdriver::Run RunUntilMainWindow(bool& bMainWindow)
    {
        HWND hMain = nullptr;
        // Handed to RunProgram by address and read by onIdle through its capture, so the window
        // search uses the id of the program being run.
        DWORD dwProcessId = 0;
        bool bClosed = false;
        auto onIdle = [&]() -> bool
        {
            if (hMain == nullptr)
                hMain = quovexrun::FindMainWindow(dwProcessId);
            if (hMain != nullptr && !bClosed)
            {
                // Posted once only: hMain stays set afterwards, and bClosed keeps later idles from
                // posting again.
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                bClosed = true;
            }
            return true;
        };
        programdriver::Run run = programdriver::RunProgram(m_folder->File(L"Quovex.exe"), L"", m_folder->Wide(), 90000,
                                                           onIdle, nullptr, &dwProcessId);
        // True when the window was seen at any time, even though it has been closed by now.
        bMainWindow = hMain != nullptr;
        return run;
    }

    std::wstring ProgramDatabase() const { return m_folder->File(L"Data\\News\\Content\\Zozaduve.kdf"); }
    // The "demo" part must match the simulator's user and WriteLoginSettings' default user.
    std::wstring UserDatabase() const { return m_folder->File(L"CFG\\demo\\Data\\News\\Content\\Zozaduve.kdf"); }
    std::wstring Log() const { return m_folder->File(L"CorvilNews.log"); }
};

TEST_F(QuovexNewsEndToEnd, StartsOverTheShippedEmptyDatabase)
{
    bool bExists = false;
    const std::vector<BYTE> shipped = testsupport::ReadWholeFileBytes(ProgramDatabase(), &bExists);
    ASSERT_TRUE(bExists) << "the program folder holds no news database";
    ASSERT_EQ(0, memcmp(shipped.data(), "SQLite format 3", 15));
    bool bMainWindow = false;
    const programdriver::Run run = RunUntilMainWindow(bMainWindow);
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(bMainWindow);
    EXPECT_TRUE(run.bEnded);
    // ADD_FAILURE does not stop the test, so every box is reported and the file checks still run.
    for (const auto& box : run.boxes)
        ADD_FAILURE() << "message box: " << quovexrun::BoxReport(box.strCaption, box.strText);
    bool bCopied = false;
    testsupport::ReadWholeFileBytes(UserDatabase(), &bCopied);
    EXPECT_TRUE(bCopied) << "the first login did not copy the news database";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Log().c_str())) << testsupport::ReadWholeFile(Log());
}

TEST_F(QuovexNewsEndToEnd, RunsOnAfterAStartWithoutTheDatabase)
{
    // Only this test's copy loses the file; the built program folder keeps it.
    ASSERT_TRUE(DeleteFileW(ProgramDatabase().c_str()));
    bool bMainWindow = false;
    const programdriver::Run run = RunUntilMainWindow(bMainWindow);
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(bMainWindow);
    EXPECT_TRUE(run.bEnded);
    // Fatal on a mismatch, since the next line indexes the first box.
    ASSERT_EQ(1u, run.boxes.size());
    EXPECT_EQ(L"Open news database error!", run.boxes[0].strText);
    const std::string strLog = testsupport::ReadWholeFile(Log());
    // Position 0 means the log must begin with SQLite's message; text found later, or not at all,
    // fails.
    EXPECT_EQ(0u, strLog.find("unable to open database file ")) << strLog;
}
} // namespace
