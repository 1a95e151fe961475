// The whole client unattended: the trading simulator and Cantrel.exe in a
// program folder of its own; the test types the account into the login
// dialog, sees the main sheet, presses Escape and answers the question.
#include "ClientTestSupport.h"
#include "CmdRecord.h"
#include "ProgramDriver.h"
#include "SimLaunch.h"
#include "TextConvert.h"
#include "TradeSettings.h"
#include "TradeTestSupport.h"
#include "TradeUtil.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace
{
// A top-level window of the process whose child of class szClass passes the check.
HWND FindWindowOf(DWORD dwProcessId, const std::function<bool(HWND)>& match)
{
    // The callback below captures nothing, so that it converts to the plain function pointer
    // EnumWindows takes; its inputs and result travel through this struct by address. EnumWindows
    // returns only after its last callback, so the struct and the caller's match outlive their
    // use.
    struct Search
    {
        DWORD dwProcessId;
        const std::function<bool(HWND)>* pMatch;
        HWND hFound;
    } search{dwProcessId, &match, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            Search* p = reinterpret_cast<Search*>(lParam);
            DWORD dwPid = 0;
            GetWindowThreadProcessId(hWnd, &dwPid);
            // The process check comes first, so match is run only on visible windows of the wanted
            // process.
            if (dwPid == p->dwProcessId && IsWindowVisible(hWnd) && (*p->pMatch)(hWnd))
            {
                p->hFound = hWnd;
                // FALSE ends the enumeration, so the first matching window wins; with no match
                // hFound stays nullptr.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// Finds the client by its visible login dialog, since onIdle has no process id to start from. Both
// edit controls and the title must match; 0 means the dialog is not up yet, and onIdle tries again
// on its next call.
DWORD ProcessOfLoginDialog()
{
    DWORD dwFound = 0;
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            if (GetDlgItem(hWnd, 1021) != nullptr && GetDlgItem(hWnd, 1022) != nullptr && IsWindowVisible(hWnd) &&
                programdriver::WindowText(hWnd) == L"登录")
            {
                GetWindowThreadProcessId(hWnd, reinterpret_cast<DWORD*>(lParam));
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dwFound));
    return dwFound;
}

TEST(CantrelEndToEnd, LoginSheetEscapeAndYes)
{
    if (!tradetest::SimulatorAvailable())
        GTEST_SKIP() << "QUOVEX_SIM_DIR is not set: the run needs the trading simulator";
    const std::wstring strExe = simlaunch::DosPath(std::string(CANTREL_EXE_DIR) + "/Cantrel.exe");
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strExe.c_str()));
    // The registry value of the running client is put back afterwards.
    DWORD dwSaved = 0, cb = sizeof(dwSaved);
    const bool bSaved =
        Gf_ReadRegValue(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, CMD_REGISTRY_VALUE, &dwSaved, nullptr, &cb) != FALSE;

    tradetest::TempFolder simFolder;
    tradetest::Simulator sim(simFolder);
    // The simulator starts before the ini is written, because the ini carries its port.
    ASSERT_NO_FATAL_FAILURE(sim.Start("--account --connections 2"));
    clienttest::ProgramFolder program;
    clienttest::WriteFileBytes(
        program.File(L"Cantrel.ini"),
        "[Config]\r\nClient Mode=0\r\nSingleApp=1\r\n[Login]\r\nServerSelect=1\r\nServerCount=1\r\n"
        "[ServerGroup1]\r\nServerName=sim\r\nUseServer1=1\r\nServer1IP=127.0.0.1\r\nServer1Port=" +
            std::to_string(sim.m_nPort) + "\r\n");

    DWORD dwProcessId = 0;
    HWND hLogin = nullptr, hSheet = nullptr;
    bool bQuestion = false;
    int nTabs = 0;
    std::wstring strTitle;
    bool bEscaped = false;
    // A small state machine: each call looks at what is on screen and moves on from the process id
    // to the login, the sheet and then Escape. The captured variables keep the progress between
    // calls and are checked after the run.
    auto onIdle = [&]() -> bool
    {
        if (dwProcessId == 0)
            dwProcessId = ProcessOfLoginDialog();
        if (dwProcessId == 0)
            return true;
        if (hLogin == nullptr)
        {
            hLogin = FindWindowOf(dwProcessId, [](HWND h) { return GetDlgItem(h, 1021) && GetDlgItem(h, 1022); });
            if (hLogin != nullptr)
            {
                // The texts are sent, so both fields are filled before the click is queued. The
                // click is posted, so this call does not wait for whatever the login handler does.
                // A non-null hLogin keeps later calls from typing again.
                SendMessageW(GetDlgItem(hLogin, 1021), WM_SETTEXT, 0, (LPARAM)L"80001234");
                SendMessageW(GetDlgItem(hLogin, 1022), WM_SETTEXT, 0, (LPARAM)L"888888");
                PostMessageW(GetDlgItem(hLogin, IDOK), BM_CLICK, 0, 0);
            }
            return true;
        }
        if (hSheet == nullptr)
        {
            hSheet = FindWindowOf(dwProcessId, [](HWND h) { return GetDlgItem(h, 137) != nullptr; });
            if (hSheet == nullptr)
                return true;
            // Tab count and title are read while the sheet exists; after the run the handle is
            // good only for the null check. Without a tab control the count is 0 and the later
            // check for 14 fails.
            HWND hTab = FindWindowExW(hSheet, nullptr, WC_TABCONTROLW, nullptr);
            nTabs = hTab != nullptr ? (int)SendMessageW(hTab, TCM_GETITEMCOUNT, 0, 0) : 0;
            strTitle = programdriver::WindowText(hSheet);
        }
        if (!bEscaped)
        {
            // Set before posting, so later calls do not send a second Escape. Posted keys pass
            // through the client's message loop, where dialog key handling takes place; a sent
            // message would go straight to the window procedure.
            bEscaped = true;
            PostMessageW(hSheet, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(hSheet, WM_KEYUP, VK_ESCAPE, 0);
            return true;
        }
        return true;
    };
    const programdriver::Run run = programdriver::RunProgram(strExe, L"", program.Path(), 60000, onIdle,
                                                             [&](const programdriver::Box& box)
                                                             {
                                                                 // Only the closing question is answered with Yes;
                                                                 // for other boxes the callback returns 0, and their
                                                                 // texts are reported after the run.
                                                                 if (box.strText != L"确定要关闭吗?")
                                                                     return 0;
                                                                 bQuestion = true;
                                                                 return IDYES;
                                                             });

    // Done before the first ASSERT on the run, since a failing ASSERT leaves the test at once and
    // would skip the write. Without a value read earlier there is nothing to put back.
    if (bSaved)
        Gf_WriteRegValue(HKEY_CURRENT_USER, CMD_REGISTRY_KEY, CMD_REGISTRY_VALUE, &dwSaved, REG_DWORD, sizeof(dwSaved));
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(run.bEnded);
    EXPECT_EQ(0u, run.dwExitCode);
    ASSERT_NE(nullptr, hSheet) << "no main sheet";
    EXPECT_EQ(14, nTabs);
    EXPECT_NE(std::wstring::npos, strTitle.find(L"--80001234交易员")) << AfxWideToGbk(strTitle.c_str());
    EXPECT_TRUE(bQuestion);
    // The one box was the question; anything else is reported.
    std::string strBoxes;
    for (const auto& box : run.boxes)
        if (box.strText != L"确定要关闭吗?")
            strBoxes += AfxWideToGbk(box.strText.c_str()) + "\n";
    EXPECT_TRUE(strBoxes.empty()) << strBoxes;

    // The saved keys.
    const std::vector<BYTE> ini = testsupport::ReadWholeFileBytes(program.File(L"Cantrel.ini"));
    const std::string strIni(ini.begin(), ini.end());
    // None of these were in the ini written above, so finding them shows that the client saved its
    // settings. The leading line break ties a key to the start of its line: "\r\nTop=" does not
    // match inside "DeskTop=".
    const char* const keys[] = {
        "[QOrder Page]", "[QDeal Width]", "[Plsz Page]", "\r\nTop=", "\r\nInfoPopup=", "\r\nDealUnite=", "[Pre Order]"};
    for (const char* pszKey : keys)
        EXPECT_NE(std::string::npos, strIni.find(pszKey)) << pszKey;
    // The simulator saw the login, the queries and the logout.
    sim.WaitForLines("LOGOUT", 1);
    // Copied only after the wait for LOGOUT, so that the last line is not missed.
    const auto log = sim.Lines("");
    auto has = [&log](const std::string& strPrefix)
    {
        // Compares from the start of the line, so extra text may follow the prefix; a line shorter
        // than the prefix does not match.
        for (const auto& line : log)
            if (line.compare(0, strPrefix.size(), strPrefix) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("LOGIN account=80001234")) << ::testing::PrintToString(log);
    EXPECT_TRUE(has("LOGOUT account=80001234")) << ::testing::PrintToString(log);
}
}
