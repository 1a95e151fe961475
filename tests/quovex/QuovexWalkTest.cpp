// The terminal walked as a user walks it, against the information simulator:
// a list chosen from the quote menu scrolled to its end by keys and the
// wheel, the goods the server pushes compared with the goods shown after page
// turns and group switches, and the commands reached from the menus.
#include "OutsideTestSupport.h"
#include "ProgramDriver.h"
#include "QuovexRun.h"
#include "SimLaunch.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using quovexrun::FindQuoteGrid;
using quovexrun::Narrow;
const UINT QUOTE_MENU_SSE = 39508; // the quote menu's item of key 9 (上海证券)
const int EXCHANGE_SSE = 12;


// The numbers of a control answer ("OK 1 2 3").
std::set<WORD> Numbers(const std::string& strAnswer)
{
    std::set<WORD> ids;
    if (strAnswer.compare(0, 2, "OK") != 0)
        return ids;
    size_t p = strAnswer.find_first_of("0123456789");
    while (p != std::string::npos)
    {
        size_t q = strAnswer.find_first_not_of("0123456789", p);
        ids.insert((WORD)std::stol(strAnswer.substr(p, q == std::string::npos ? q : q - p)));
        p = q == std::string::npos ? q : strAnswer.find_first_of("0123456789", q);
    }
    return ids;
}


class QuovexWalk : public ::testing::Test
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<tempfolder::TempFolder> m_folder;
    std::set<WORD> m_indexGoods;
    WORD m_wChartGoods = 0; // the start page's K-line: the first copper contract
    std::vector<WORD> m_sseGoods; // by goods id

    void SetUp() override
    {
        m_sim.Start("--user demo: --rate 100");
        m_folder.reset(new tempfolder::TempFolder(L"QuovexWalk"));
        ASSERT_TRUE(m_folder->IsValid());
        ASSERT_TRUE(
            quovexrun::PrepareProgramFolder(simlaunch::DosPath(QUOVEX_PROGRAM_DIR), m_folder->Wide(), m_sim.Port()));
        for (const char* pszCode : {"1A0001", "399001", "399106"})
            m_indexGoods.insert(*Numbers(m_sim.Control(std::string("find ") + pszCode)).begin());
        const std::set<WORD> chart = Numbers(m_sim.Control("find cu2701"));
        ASSERT_EQ(1u, chart.size());
        m_wChartGoods = *chart.begin();
        const std::string strTable = m_sim.Control("table goods");
        ASSERT_EQ("OK ", strTable.substr(0, 3));
        const std::vector<BYTE> bytes = outsidetest::FromHex(strTable.substr(3));
        for (size_t p = 0; p + 38 <= bytes.size(); p += 38)
            if (bytes[p + 33] == EXCHANGE_SSE)
                m_sseGoods.push_back((WORD)(bytes[p] | bytes[p + 1] << 8));
        for (WORD w : m_indexGoods)
            m_sseGoods.erase(std::remove(m_sseGoods.begin(), m_sseGoods.end(), w), m_sseGoods.end());
        std::sort(m_sseGoods.begin(), m_sseGoods.end());
        ASSERT_GT(m_sseGoods.size(), 60u);
    }

    // The goods the server pushes to the user for the list: less the index ticker's
    // and the start page chart's.
    std::set<WORD> Registered()
    {
        std::set<WORD> ids = Numbers(m_sim.Control("registered demo"));
        for (WORD w : m_indexGoods)
            ids.erase(w);
        ids.erase(m_wChartGoods);
        return ids;
    }
    bool AllSse(const std::set<WORD>& ids)
    {
        for (WORD w : ids)
            if (!std::binary_search(m_sseGoods.begin(), m_sseGoods.end(), w))
                return false;
        return !ids.empty();
    }

    // The registration requests the server logged so far.
    int CountRegisterLines()
    {
        const std::string strLog = m_sim.Log();
        int n = 0;
        for (size_t p = strLog.find("REGISTER user=demo"); p != std::string::npos; p = strLog.find("REGISTER user=demo", p + 1))
            n++;
        return n;
    }
    // The goods the last registration request of the page said the page shows, and the goods
    // the server then pushed. A chart pane's own request for its goods (no page list: "verify=" empty)
    // is not the page's.
    void LastRegisterCounts(long& nPage, long& nRegistered)
    {
        const std::string strLog = m_sim.Log();
        size_t p = strLog.rfind("REGISTER user=demo");
        for (size_t v; p != std::string::npos && p > 0 && (v = strLog.find(" verify=", p)) != std::string::npos &&
                       strLog.compare(v, 9, " verify= ") == 0;)
            p = strLog.rfind("REGISTER user=demo", p - 1);
        nPage = nRegistered = -1;
        if (p == std::string::npos)
            return;
        const size_t q = strLog.find(" page=", p), r = strLog.find(" registered=", p);
        if (q != std::string::npos && r != std::string::npos)
        {
            nPage = std::stol(strLog.substr(q + 6));
            nRegistered = std::stol(strLog.substr(r + 12));
        }
    }

    // Runs the program; at each idle once its main window is there, onMain
    // drives it until it returns false (the window is then closed).
    // answerExpected answers a box the test expects (with its button), 0 for a
    // box that is a fault.
    programdriver::Run Drive(DWORD dwTimeout, const std::function<bool(HWND)>& onMain,
                             const std::function<int(const programdriver::Box&)>& answerExpected = nullptr)
    {
        HWND hMain = nullptr;
        DWORD dwProcessId = 0;
        bool bBox = false, bClosed = false;
        auto onIdle = [&]() -> bool
        {
            if (bBox)
                return false;
            if (hMain == nullptr)
                hMain = quovexrun::FindMainWindow(dwProcessId);
            if (hMain != nullptr && !bClosed && !onMain(hMain))
            {
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                bClosed = true;
            }
            return true;
        };
        std::vector<std::wstring> expected;
        auto onBox = [&](const programdriver::Box& box) -> int
        {
            const int nAnswer = answerExpected ? answerExpected(box) : 0;
            if (nAnswer != 0)
            {
                expected.push_back(box.strText);
                return nAnswer;
            }
            bBox = true;
            return 0;
        };
        programdriver::Run run = programdriver::RunProgram(m_folder->File(L"Quovex.exe"), L"", m_folder->Wide(),
                                                           dwTimeout, onIdle, onBox, &dwProcessId);
        for (const auto& box : run.boxes)
            if (std::find(expected.begin(), expected.end(), box.strText) == expected.end())
                ADD_FAILURE() << "message box: " << quovexrun::BoxReport(box.strCaption, box.strText);
        if (run.bEnded && !bClosed && !bBox)
            ADD_FAILURE() << "the program ended by itself, exit code " << run.dwExitCode;
        return run;
    }
};

// 报价 → 上海证券 on the start page's list: End, then Page Up and the wheel move the view;
// each time the server pushes exactly the goods shown.
TEST_F(QuovexWalk, AListFromTheQuoteMenuScrollsToItsEnd)
{
    int nStep = 0;
    std::set<WORD> firstPage, lastPage;
    DWORD dwStepStart = 0;
    std::string strRegistered;
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            HWND hGrid = FindQuoteGrid(hMain);
            if (hGrid == nullptr)
                return true;
            const std::set<WORD> registered = Registered();
            strRegistered.clear();
            for (WORD w : registered)
                strRegistered += " " + std::to_string(w);
            switch (nStep)
            {
            case 0:
                if (registered.empty())
                    return true;
                PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE, 0);
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            case 1:
                if (!AllSse(registered) || registered.count(m_sseGoods.front()) == 0)
                    return GetTickCount() - dwStepStart < 8000;
                firstPage = registered;
                SetForegroundWindow(hMain);
                PostMessageW(hGrid, WM_KEYDOWN, VK_END, 0);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            case 2:
                if (registered.count(m_sseGoods.back()) == 0)
                    return GetTickCount() - dwStepStart < 8000;
                lastPage = registered;
                EXPECT_EQ(0u, registered.count(m_sseGoods.front()));
                PostMessageW(hGrid, WM_KEYDOWN, VK_HOME, 0);
                dwStepStart = GetTickCount();
                nStep = 3;
                return true;
            case 3:
                if (registered != firstPage)
                    return GetTickCount() - dwStepStart < 8000;
                // One notch of the wheel down turns a page.
                PostMessageW(hGrid, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-WHEEL_DELTA), MAKELPARAM(100, 100));
                dwStepStart = GetTickCount();
                nStep = 4;
                return true;
            case 4:
                if (registered == firstPage || !AllSse(registered))
                    return GetTickCount() - dwStepStart < 8000;
                EXPECT_EQ(firstPage.size(), registered.size());
                nStep = 5;
                return false;
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(5, nStep) << "registered: " << strRegistered << "; SSE " << m_sseGoods.front() << ".."
                        << m_sseGoods.back() << "\n" << "1: the menu's list never showed, 2: End did not reach the last goods, "
                           "3: Home did not come back, 4: the wheel did not turn a page";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// A dialog box of the process, NULL while none is shown.
HWND FindDialog(DWORD dwProcessId)
{
    return quovexrun::FindProcessWindow(dwProcessId, L"#32770");
}

// After each step a user takes, once the requests have settled, the server
// pushes exactly the goods the page shows: timed page turns on and off, period
// statistics started and ended, a sort and then another group.
TEST_F(QuovexWalk, RegistrationsFollowTheGoodsShown)
{
    struct Step
    {
        const char* pszName;
        std::function<void(HWND hMain, HWND hPane)> act;
    };
    const UINT ID_PAGE_TURN = 40133, ID_PERIOD_START = 33909, ID_PERIOD_END = 33942;
    std::vector<Step> steps = {
        {"period statistics", [&](HWND, HWND hPane) { PostMessageW(hPane, WM_COMMAND, ID_PERIOD_START, 0); }},
        {"period statistics ended", [&](HWND, HWND hPane) { PostMessageW(hPane, WM_COMMAND, ID_PERIOD_END, 0); }},
        {"the quote menu's SSE list", [](HWND hMain, HWND) { PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE, 0); }},
        {"timed page turn on", [&](HWND, HWND hPane) { PostMessageW(hPane, WM_COMMAND, ID_PAGE_TURN, 0); }},
        {"timed page turn off", [&](HWND, HWND hPane) { PostMessageW(hPane, WM_COMMAND, ID_PAGE_TURN, 0); }},
        {"sorted by a header click",
         [&](HWND, HWND hPane)
         {
             HWND hGrid = GetWindow(hPane, GW_CHILD);
             PostMessageW(hGrid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 5));
             PostMessageW(hGrid, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
         }},
        {"another group after the sort",
         [](HWND hMain, HWND) { PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE - 5, 0); }},
        {"the second tab's page opened from the tab bar",
         [](HWND hMain, HWND)
         {
             // The tab strip: two scroll arrows, then 上海期货 and 大连商品.
             HWND hTabs = GetDlgItem(GetDlgItem(hMain, 352), 353);
             PostMessageW(hTabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 9));
             PostMessageW(hTabs, WM_LBUTTONUP, 0, MAKELPARAM(130, 9));
         }},
    };
    size_t nStep = 0;
    int nLines = -1;
    DWORD dwQuiet = 0, dwStepStart = 0;
    bool bActed = false;
    DWORD dwProcessId = 0;
    std::vector<std::string> failures;
    const programdriver::Run run = Drive(
        180000,
        [&](HWND hMain) -> bool
        {
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            // A dialog the step opened (the period of the statistics) is accepted.
            if (HWND hDialog = FindDialog(dwProcessId))
                PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            HWND hGrid = FindQuoteGrid(hMain);
            if (hGrid == nullptr || Registered().empty())
                return true;
            const int n = CountRegisterLines();
            if (n != nLines)
            {
                nLines = n;
                dwQuiet = GetTickCount();
                return true;
            }
            if (GetTickCount() - dwQuiet < 1500 || (bActed && GetTickCount() - dwStepStart < 2500))
                return true;
            if (bActed)
            {
                long nPage = 0, nRegistered = 0;
                LastRegisterCounts(nPage, nRegistered);
                if (nPage != nRegistered)
                {
                    // The last registration requests the server logged.
                    const std::string strLog = m_sim.Log();
                    std::string strLast;
                    size_t p = strLog.size();
                    for (int i = 0; i < 4 && (p = strLog.rfind("REGISTER user=demo", p)) != std::string::npos; i++)
                        strLast = strLog.substr(p, strLog.find('\n', p) - p) + "\n" + strLast, p = p == 0 ? 0 : p - 1;
                    failures.push_back(std::string(steps[nStep].pszName) + ": page " + std::to_string(nPage) +
                                       ", registered " + std::to_string(nRegistered) + "\n" + strLast);
                }
                bActed = false;
                if (++nStep == steps.size())
                    return false;
            }
            steps[nStep].act(hMain, GetParent(hGrid));
            bActed = true;
            dwStepStart = GetTickCount();
            return true;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(steps.size(), nStep);
    for (const std::string& str : failures)
        ADD_FAILURE() << str;
    EXPECT_TRUE(run.bEnded);
}

// The timed page turn at one second runs through the SSE list, wraps to its
// first page and is switched off: after every turn the server pushes exactly
// the goods the page shows.
TEST_F(QuovexWalk, TheTimedPageTurnWrapsWithRegistrationsFollowingThePage)
{
    const UINT ID_PAGE_TURN = 40133, ID_PAGE_INTERVAL = 40138;
    const int IDC_SECONDS = 1278;
    int nStep = 0;
    DWORD dwStepStart = 0, dwProcessId = 0;
    size_t nLogFrom = 0;
    int nQuietLines = -1;
    std::vector<std::string> failures;
    // Every registration request logged since the turn began: the page's goods against the pushed set.
    auto checkRegistrations = [&](const std::string& strLog, size_t nFrom)
    {
        for (size_t p = strLog.find("REGISTER user=demo", nFrom); p != std::string::npos;
             p = strLog.find("REGISTER user=demo", p + 1))
        {
            const size_t q = strLog.find(" page=", p), r = strLog.find(" registered=", p);
            const size_t e = strLog.find('\n', p);
            if (q == std::string::npos || r == std::string::npos || (e != std::string::npos && r > e))
                continue;
            if (std::stol(strLog.substr(q + 6)) != std::stol(strLog.substr(r + 12)))
                failures.push_back(strLog.substr(p, e == std::string::npos ? std::string::npos : e - p));
        }
    };
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            HWND hGrid = FindQuoteGrid(hMain);
            if (hGrid == nullptr)
                return true;
            const std::set<WORD> registered = Registered();
            if (registered.empty())
                return true;
            const bool bWaiting = GetTickCount() - dwStepStart < 20000;
            switch (nStep)
            {
            case 0:
                PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE, 0);
                break;
            case 1:
                if (!AllSse(registered) || registered.count(m_sseGoods.front()) == 0)
                    return bWaiting;
                PostMessageW(GetParent(hGrid), WM_COMMAND, ID_PAGE_INTERVAL, 0);
                break;
            case 2:
            {
                HWND hDialog = FindDialog(dwProcessId);
                if (hDialog == nullptr)
                    return bWaiting;
                SetDlgItemTextW(hDialog, IDC_SECONDS, L"1");
                PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                nLogFrom = m_sim.Log().size();
                break;
            }
            case 3: // the last page comes
                if (registered.count(m_sseGoods.back()) == 0)
                    return bWaiting;
                break;
            case 4: // and the first again
                if (registered.count(m_sseGoods.front()) == 0)
                    return bWaiting;
                PostMessageW(GetParent(hGrid), WM_COMMAND, ID_PAGE_TURN, 0);
                break;
            case 5: // switched off: no request for a second and a half
            {
                const int nLines = CountRegisterLines();
                if (nLines != nQuietLines)
                {
                    nQuietLines = nLines;
                    dwStepStart = GetTickCount();
                }
                if (GetTickCount() - dwStepStart < 1500)
                    return true;
                checkRegistrations(m_sim.Log(), nLogFrom);
                nStep++;
                return false;
            }
            }
            nStep++;
            dwStepStart = GetTickCount();
            return true;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(6, nStep) << "1: the SSE list never showed, 2: no interval dialog, 3: the turn never reached the last "
                           "goods, 4: it did not wrap to the first page";
    for (const std::string& str : failures)
        ADD_FAILURE() << "pushed set differs from the page: " << str;
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The pixels of the menu bar of a top-level window (the strip between the
// caption and the client area), read from the screen.
std::vector<DWORD> MenuBarPixels(HWND hMain)
{
    std::vector<DWORD> pixels;
    RECT rcWindow;
    POINT ptClient = {0, 0};
    if (!GetWindowRect(hMain, &rcWindow) || !ClientToScreen(hMain, &ptClient))
        return pixels;
    RECT rc = {ptClient.x, ptClient.y - GetSystemMetrics(SM_CYMENU), rcWindow.right, ptClient.y};
    if (!quovexrun::ClipToScreen(rc) || rc.right <= rc.left || rc.bottom <= rc.top)
        return pixels;
    const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    HDC hScreen = GetDC(nullptr);
    HDC hMemDC = CreateCompatibleDC(hScreen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap != nullptr)
    {
        HGDIOBJ hOld = SelectObject(hMemDC, hBitmap);
        BitBlt(hMemDC, 0, 0, cx, cy, hScreen, rc.left, rc.top, SRCCOPY);
        GdiFlush();
        const DWORD* p = static_cast<const DWORD*>(pBits);
        pixels.assign(p, p + (size_t)cx * cy);
        SelectObject(hMemDC, hOld);
        DeleteObject(hBitmap);
    }
    DeleteDC(hMemDC);
    ReleaseDC(nullptr, hScreen);
    return pixels;
}

// 工具 → English turns the menu bar and the dialogs into English; 简体中文 turns
// the menu bar back exactly as it was.
TEST_F(QuovexWalk, TheLanguageSwitchTurnsMenusAndDialogs)
{
    const UINT ID_LANGUAGE_CHS = 33790, ID_LANGUAGE_ENU = 33792, ID_CHANGE_PASSWORD = 33723;
    int nStep = 0;
    DWORD dwStepStart = 0, dwProcessId = 0;
    std::vector<DWORD> menuChs, menuEnu;
    std::wstring strCaptionChs, strCaptionEnu;
    auto next = [&](HWND hMain, UINT nCommand)
    {
        if (nCommand != 0)
            PostMessageW(hMain, WM_COMMAND, nCommand, 0);
        dwStepStart = GetTickCount();
        nStep++;
        return true;
    };
    auto waiting = [&]() { return GetTickCount() - dwStepStart < 10000; };
    // The caption of the dialog shown, cancelled once read.
    auto takeDialog = [&](std::wstring& strCaption) -> bool
    {
        HWND hDialog = quovexrun::FindProcessWindow(dwProcessId, L"#32770");
        if (hDialog == nullptr)
            return false;
        WCHAR szText[128] = {};
        GetWindowTextW(hDialog, szText, 128);
        strCaption = szText;
        PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    };
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            if (FindQuoteGrid(hMain) == nullptr || Registered().empty())
                return true;
            switch (nStep)
            {
            case 0:
                menuChs = MenuBarPixels(hMain);
                return next(hMain, ID_CHANGE_PASSWORD);
            case 1:
                if (!takeDialog(strCaptionChs))
                    return waiting();
                return next(hMain, ID_LANGUAGE_ENU);
            case 2:
                menuEnu = MenuBarPixels(hMain);
                if (quovexrun::FindProcessWindow(dwProcessId, L"#32770") != nullptr || menuEnu == menuChs)
                    return waiting();
                return next(hMain, ID_CHANGE_PASSWORD);
            case 3:
                if (!takeDialog(strCaptionEnu))
                    return waiting();
                return next(hMain, ID_LANGUAGE_CHS);
            case 4:
                if (quovexrun::FindProcessWindow(dwProcessId, L"#32770") != nullptr || MenuBarPixels(hMain) != menuChs)
                    return waiting();
                nStep++;
                return false;
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(5, nStep) << "1: no password dialog, 2: the menu bar stayed as it was, 3: no dialog in English, "
                           "4: the menu bar did not come back";
    EXPECT_FALSE(menuChs.empty());
    EXPECT_EQ(L"修改口令", strCaptionChs);
    EXPECT_EQ(L"Change Password", strCaptionEnu);
    EXPECT_TRUE(run.bEnded);
}
// 工具 → the ticker off hides the ticker alone: the toolbars stay and move up
// into its band, the page grows by it; on again, everything is back in place.
TEST_F(QuovexWalk, TheTickerOffHidesTheTickerAlone)
{
    const UINT ID_TICKER = 50005;
    const int ID_TICKER_BAR = 59396, ID_MAIN_BAR = 59392, ID_KLINE_BAR = 59394, ID_TAB_BAR = 352, ID_PAGE = 59648;
    int nStep = 0;
    DWORD dwStepStart = 0;
    RECT rcPageBefore = {}, rcPageOff = {}, rcMainBefore = {}, rcMainOff = {};
    bool bBarsShownWhileOff = false;
    auto rectOf = [](HWND hMain, int nId)
    {
        RECT rc = {};
        HWND hWnd = GetDlgItem(hMain, nId);
        if (hWnd != nullptr && IsWindowVisible(hWnd))
            GetWindowRect(hWnd, &rc);
        return rc;
    };
    auto shown = [](HWND hMain, int nId) { return IsWindowVisible(GetDlgItem(hMain, nId)) != FALSE; };
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            if (FindQuoteGrid(hMain) == nullptr || Registered().empty())
                return true;
            switch (nStep)
            {
            case 0:
                if (!shown(hMain, ID_TICKER_BAR))
                    return true;
                rcPageBefore = rectOf(hMain, ID_PAGE);
                rcMainBefore = rectOf(hMain, ID_MAIN_BAR);
                PostMessageW(hMain, WM_COMMAND, ID_TICKER, 0);
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            case 1:
                if (shown(hMain, ID_TICKER_BAR) || rectOf(hMain, ID_PAGE).top == rcPageBefore.top)
                    return GetTickCount() - dwStepStart < 10000;
                rcPageOff = rectOf(hMain, ID_PAGE);
                rcMainOff = rectOf(hMain, ID_MAIN_BAR);
                bBarsShownWhileOff = shown(hMain, ID_MAIN_BAR) && shown(hMain, ID_KLINE_BAR) && shown(hMain, ID_TAB_BAR);
                PostMessageW(hMain, WM_COMMAND, ID_TICKER, 0);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            case 2:
                if (!shown(hMain, ID_TICKER_BAR) || rectOf(hMain, ID_PAGE).top != rcPageBefore.top)
                    return GetTickCount() - dwStepStart < 10000;
                EXPECT_EQ(rcMainBefore.top, rectOf(hMain, ID_MAIN_BAR).top);
                nStep = 3;
                return false;
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(3, nStep) << "1: the ticker stayed or the page kept its place, 2: the ticker did not come back";
    EXPECT_TRUE(bBarsShownWhileOff) << "the toolbars and the tab bar stay while the ticker is off";
    const int nTickerHeight = rcMainBefore.top - rcMainOff.top;
    EXPECT_GT(nTickerHeight, 0) << "the main toolbar moves up into the ticker's band";
    EXPECT_EQ(nTickerHeight, rcPageBefore.top - rcPageOff.top) << "the page grows by the ticker's band, no blank band";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The start page (the futures list with the first copper contract's day K-line
// beside it): 报价 → 上海证券 turns the narrowed list to the Shanghai stocks while
// the window keeps answering, and the chart stays. The list's scroll bars once
// toggled each other through nested resets here and held the window 13-20 s.
TEST_F(QuovexWalk, AListBesideAChartChangesGroupWhileTheWindowAnswers)
{
    int nStep = 0; // 0 the page shown, 1 switched, 2 the stocks listed beside the chart
    DWORD dwPosted = 0, dwLongest = 0, dwListed = 0;
    bool bUnanswered = false, bChartStayed = true;
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            if (nStep == 0)
            {
                // The page's chart is there and its goods registered: the quote menu's list.
                if (FindQuoteGrid(hMain) == nullptr || quovexrun::FindChartPane(hMain) == nullptr ||
                    Numbers(m_sim.Control("registered demo")).count(m_wChartGoods) == 0)
                    return true;
                PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE, 0);
                dwPosted = GetTickCount();
                nStep = 1;
                return true;
            }
            // Whatever the window is doing, a sent message is answered between its messages.
            DWORD_PTR dwResult = 0;
            const DWORD dwSent = GetTickCount();
            if (!SendMessageTimeoutW(hMain, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &dwResult))
                bUnanswered = true;
            dwLongest = std::max(dwLongest, GetTickCount() - dwSent);
            const std::set<WORD> registered = Registered();
            if (!AllSse(registered) || registered.count(m_sseGoods.front()) == 0)
                return !bUnanswered && GetTickCount() - dwPosted < 30000;
            dwListed = GetTickCount() - dwPosted;
            bChartStayed = quovexrun::FindChartPane(hMain) != nullptr;
            nStep = 2;
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(2, nStep) << "0: the K-line page never showed, 1: the list never showed the Shanghai stocks";
    EXPECT_FALSE(bUnanswered) << "the window did not answer for 30 s";
    // The switch takes about 150 ms; the fault held the window 13-20 s.
    EXPECT_LT(dwLongest, 5000u) << "the window's longest silence";
    EXPECT_TRUE(bChartStayed) << "the chart beside the list";
    printf("quote_menu_switch_beside_chart_longest_silence: %lu ms (listed after %lu ms)\n", dwLongest, dwListed);
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
using quovexrun::SendKey;

// The share of the drawn pixels (other than the background, the commonest
// colour of the first picture, in either picture) that differ between two
// pictures of one window; 1 when their sizes differ.
double ChangedShare(const std::vector<DWORD>& before, const std::vector<DWORD>& after)
{
    if (before.size() != after.size() || before.empty())
        return 1.0;
    const DWORD dwBack = quovexrun::CommonestColour(before);
    size_t nDrawn = 0, nChanged = 0;
    for (size_t i = 0; i < before.size(); i++)
    {
        if (before[i] == dwBack && after[i] == dwBack)
            continue;
        nDrawn++;
        if (before[i] != after[i])
            nChanged++;
    }
    return nDrawn == 0 ? 0.0 : (double)nChanged / (double)nDrawn;
}

// The start page's chart clicked and `.5` typed: the chart turns into the tick
// chart in its place, the list stays beside it, and the toolbars stay where they
// were and paint themselves, no band is left where they stood.
TEST_F(QuovexWalk, AQuickCodeOnAChartKeepsTheToolbars)
{
    const int ID_MAIN_BAR = 59392, ID_KLINE_BAR = 59394, ID_PAGE = 59648;
    // Live prices move a bar and a few figures of the K-line; the tick chart in
    // its place draws most of the pane's lines and figures anew.
    const double CHART_TURNED = 0.5;
    int nStep = 0;
    DWORD dwStepStart = 0;
    HWND hChartBefore = nullptr;
    RECT rcPageBefore = {}, rcMainBefore = {}, rcPageAfter = {}, rcMainAfter = {};
    bool bBarsShown = false, bMainBarPainted = false, bPanesKept = true;
    double dChartChanged = 0;
    std::vector<DWORD> chartBefore;
    std::string strFocusSeen;
    auto rectOf = [](HWND hMain, int nId)
    {
        RECT rc = {};
        HWND hWnd = GetDlgItem(hMain, nId);
        if (hWnd != nullptr && IsWindowVisible(hWnd))
            GetWindowRect(hWnd, &rc);
        return rc;
    };
    auto shown = [](HWND hMain, int nId) { return IsWindowVisible(GetDlgItem(hMain, nId)) != FALSE; };
    auto focusOf = [](HWND hMain)
    {
        GUITHREADINFO info = {sizeof(info)};
        return GetGUIThreadInfo(GetWindowThreadProcessId(hMain, nullptr), &info) ? info.hwndFocus : nullptr;
    };
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            const bool bWaiting = GetTickCount() - dwStepStart < 10000;
            if (nStep != 0 && (FindQuoteGrid(hMain) == nullptr || quovexrun::FindChartPane(hMain) != hChartBefore))
            {
                // The page lost its list or put another pane in the chart's place.
                bPanesKept = false;
                return false;
            }
            switch (nStep)
            {
            case 0:
            {
                // The start page shown (not the stand-in page before it) with both bars.
                if (!quovexrun::StartPageShown(hMain) || !shown(hMain, ID_MAIN_BAR) || !shown(hMain, ID_KLINE_BAR))
                    return true;
                hChartBefore = quovexrun::FindChartPane(hMain);
                rcPageBefore = rectOf(hMain, ID_PAGE);
                rcMainBefore = rectOf(hMain, ID_MAIN_BAR);
                SetForegroundWindow(hMain);
                RECT rc;
                GetWindowRect(hChartBefore, &rc);
                // A click in the chart, then the keys, as the display's input.
                quovexrun::ClickAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
                dwStepStart = GetTickCount();
                nStep = 5;
                return true;
            }
            case 5:
                // The chart has the keyboard: the code typed.
                if (focusOf(hMain) != hChartBefore)
                    return bWaiting;
                SendKey(VK_OEM_PERIOD);
                SendKey('5');
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            case 1:
            {
                // The code entry has the focus and both characters: Enter there.
                HWND hFocus = focusOf(hMain);
                WCHAR szText[16] = {};
                DWORD_PTR dwCopied = 0;
                if (hFocus != nullptr)
                    SendMessageTimeoutW(hFocus, WM_GETTEXT, 16, (LPARAM)szText, SMTO_BLOCK, 2000, &dwCopied);
                WCHAR szClass[64] = {};
                if (hFocus != nullptr)
                    GetClassNameW(hFocus, szClass, 64);
                strFocusSeen = Narrow(std::wstring(L"focus ") + szClass + L" \"" + szText + L"\"" +
                                      (hFocus == hChartBefore ? L" (the chart)" : L""));
                if (lstrcmpW(szText, L".5") != 0)
                    return bWaiting;
                chartBefore = quovexrun::CapturePixels(hChartBefore);
                SendKey(VK_RETURN);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            }
            case 2:
                // The chart shows the tick chart: most of what it draws is new.
                dChartChanged = ChangedShare(chartBefore, quovexrun::CapturePixels(hChartBefore));
                if (dChartChanged < CHART_TURNED)
                    return bWaiting;
                dwStepStart = GetTickCount();
                nStep = 3;
                return true;
            case 3:
            {
                // The frame laid out again; the bars are read once the page stopped moving.
                rcPageAfter = rectOf(hMain, ID_PAGE);
                rcMainAfter = rectOf(hMain, ID_MAIN_BAR);
                bBarsShown = shown(hMain, ID_MAIN_BAR) && shown(hMain, ID_KLINE_BAR);
                if ((!bBarsShown || rcPageAfter.top != rcPageBefore.top) && GetTickCount() - dwStepStart < 3000)
                    return true;
                // The main toolbar paints its buttons: more than one colour on it.
                int cx = 0, cy = 0;
                const std::vector<DWORD> pixels = quovexrun::CapturePixels(GetDlgItem(hMain, ID_MAIN_BAR), &cx, &cy);
                std::set<DWORD> colours(pixels.begin(), pixels.end());
                bMainBarPainted = colours.size() > 2;
                nStep = 4;
                return false;
            }
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(bPanesKept) << "the list and the chart stay in their places (step " << nStep << ")";
    EXPECT_EQ(4, nStep) << "0: the start page never showed, 5: the click left the chart without the keyboard, 1: no "
                           "code entry with the code, 2: the chart did not turn into the tick chart ("
                        << dChartChanged << " of it changed); last seen: " << strFocusSeen;
    EXPECT_TRUE(bBarsShown) << "the main and K-line toolbars stay";
    EXPECT_EQ(rcMainBefore.top, rcMainAfter.top);
    EXPECT_EQ(rcPageBefore.top, rcPageAfter.top) << "no band where the toolbars were";
    EXPECT_TRUE(bMainBarPainted) << "the main toolbar paints its buttons";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// A popup menu window (#32768) of the process on the screen.
bool MenuPopupShown(DWORD dwProcessId)
{
    return quovexrun::FindProcessWindow(dwProcessId, L"#32768") != nullptr;
}

// The start page's chart clicked, then the menu bar's items clicked once each
// as the display's input: each click opens its popup at once.
TEST_F(QuovexWalk, AClickOnTheMenuBarAfterTheChartOpensThePopup)
{
    int nStep = 0, nItem = 0, nOpened = 0, nItems = 0;
    DWORD dwStepStart = 0, dwProcessId = 0;
    std::vector<int> missed;
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            HWND hChart = quovexrun::FindChartPane(hMain);
            if (FindQuoteGrid(hMain) == nullptr || hChart == nullptr)
                return true;
            GetWindowThreadProcessId(hMain, &dwProcessId);
            // The bar's items by their places on the start page's bar.
            static const int s_nCentres[] = {26, 76, 130, 180, 224, 270, 322, 376, 430, 486};
            nItems = (int)(sizeof(s_nCentres) / sizeof(s_nCentres[0]));
            switch (nStep)
            {
            case 0:
            {
                SetForegroundWindow(hMain);
                RECT rc;
                GetWindowRect(hChart, &rc);
                quovexrun::ClickAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            }
            case 1:
            {
                // The item clicked, once, when the chart has taken the click:
                // the keyboard focus in the chart, no popup open.
                GUITHREADINFO info = {sizeof(info)};
                const bool bInChart = GetGUIThreadInfo(GetWindowThreadProcessId(hMain, nullptr), &info) &&
                                      (info.hwndFocus == hChart || IsChild(hChart, info.hwndFocus)) &&
                                      !MenuPopupShown(dwProcessId);
                if (!bInChart)
                {
                    if (GetTickCount() - dwStepStart < 3000)
                        return true;
                    ADD_FAILURE() << "the chart did not take the click before item " << nItem;
                }
                POINT ptClient = {0, 0};
                ClientToScreen(hMain, &ptClient);
                RECT rcWindow;
                GetWindowRect(hMain, &rcWindow);
                quovexrun::ClickAt({rcWindow.left + s_nCentres[nItem], ptClient.y - GetSystemMetrics(SM_CYMENU) / 2});
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            }
            case 2:
                if (!MenuPopupShown(dwProcessId))
                {
                    if (GetTickCount() - dwStepStart < 3000)
                        return true;
                    missed.push_back(nItem);
                }
                else
                    nOpened++;
                SendKey(VK_ESCAPE);
                SendKey(VK_ESCAPE);
                // Back in the chart before the next item.
                {
                    RECT rc;
                    GetWindowRect(hChart, &rc);
                    quovexrun::ClickAt({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
                }
                dwStepStart = GetTickCount();
                nItem++;
                nStep = nItem < nItems ? 1 : 3;
                return nStep != 3;
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_GT(nItems, 5);
    std::string strMissed;
    for (int n : missed)
        strMissed += " " + std::to_string(n);
    EXPECT_EQ(nItems, nOpened) << "items that needed a second click:" << strMissed;
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// A popup menu of the process as the screen shows it: its items top to bottom,
// each a band of rows with ink between blank rows; a separator is a band of at
// most two rows drawn across the menu.
struct MenuBand
{
    int nTop = 0, nBottom = 0;
    bool bSeparator = false;
    bool bEnabled = false; // drawn in the dark text colour, not greyed
    bool bChecked = false; // a mark in the column left of the texts
};

HWND FindPopupMenu(DWORD dwProcessId)
{
    return quovexrun::FindProcessWindow(dwProcessId, L"#32768");
}

std::vector<MenuBand> ReadMenuPixels(const std::vector<DWORD>& pixels, int cx, int cy)
{
    std::vector<MenuBand> bands;
    const int nBorder = 3;
    if (pixels.empty() || cx <= 2 * nBorder || cy <= 2 * nBorder)
        return bands;
    const DWORD dwBack = pixels[(size_t)(nBorder + 1) * cx + cx / 2]; // the top padding row
    auto at = [&](int x, int y) { return pixels[(size_t)y * cx + x]; };
    auto dark = [](DWORD p) { return ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; };
    std::vector<int> inked(cy, 0);
    for (int y = nBorder; y < cy - nBorder; y++)
        for (int x = nBorder; x < cx - nBorder; x++)
            if (at(x, y) != dwBack)
                inked[y]++;
    for (int y = nBorder; y < cy - nBorder;)
    {
        if (inked[y] == 0)
        {
            y++;
            continue;
        }
        MenuBand band;
        band.nTop = y;
        while (y < cy - nBorder && inked[y] != 0)
            y++;
        band.nBottom = y;
        band.bSeparator = band.nBottom - band.nTop <= 2 && inked[band.nTop] > (cx - 2 * nBorder) * 3 / 4;
        bands.push_back(band);
    }
    // The texts start at the same place in every item; a check mark stands left of it.
    std::vector<int> starts;
    for (MenuBand& band : bands)
    {
        if (band.bSeparator)
            continue;
        int nLeft = cx;
        for (int y = band.nTop; y < band.nBottom; y++)
            for (int x = nBorder; x < cx - nBorder; x++)
                if (at(x, y) != dwBack)
                {
                    nLeft = std::min(nLeft, x);
                    if (dark(at(x, y)))
                        band.bEnabled = true;
                }
        starts.push_back(nLeft);
    }
    if (starts.empty())
        return bands;
    std::vector<int> sorted = starts;
    std::sort(sorted.begin(), sorted.end());
    const int nTextLeft = sorted[sorted.size() / 2];
    size_t i = 0;
    for (MenuBand& band : bands)
        if (!band.bSeparator)
            band.bChecked = starts[i++] < nTextLeft - 4;
    return bands;
}

// A popup menu window read as the screen shows it.
std::vector<MenuBand> ReadPopupMenu(HWND hMenu)
{
    int cx = 0, cy = 0;
    const std::vector<DWORD> pixels = quovexrun::CapturePixels(hMenu, &cx, &cy);
    return ReadMenuPixels(pixels, cx, cy);
}

// The items of the quote list's right-button menu by their place in it: the
// bands read from the screen are taken only when the separators cut them into
// the menu's groups of 1, 5, 8, 7, 12 and 4 items.
enum QuoteMenuItem
{
    QM_REMOVE_COLUMN = 1 + 5 + 1,
    QM_REPLACE_TITLE,
    QM_FREEZE,
    QM_UNFREEZE,
    QM_GRID_LINES = 1 + 5 + 8 + 7 + 8,
    QM_ROW_MARKER,
    QM_HSCROLL,
    QM_VSCROLL,
    QM_COUNT = 1 + 5 + 8 + 7 + 12 + 4
};

// The menu's items without its separators; empty when the groups differ.
std::vector<MenuBand> QuoteMenuItems(const std::vector<MenuBand>& bands, std::string* pLayout)
{
    std::vector<MenuBand> items;
    std::vector<int> groups(1, 0);
    pLayout->clear();
    for (const MenuBand& band : bands)
    {
        *pLayout += band.bSeparator ? "|" : std::to_string(band.nBottom - band.nTop) + " ";
        if (band.bSeparator)
            groups.push_back(0);
        else
        {
            groups.back()++;
            items.push_back(band);
        }
    }
    if (groups != std::vector<int>({1, 5, 8, 7, 12, 4}))
        items.clear();
    return items;
}

using quovexrun::ClickAt;

POINT ClientPoint(HWND hWnd, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hWnd, &pt);
    return pt;
}

// The middle of an item of the menu window, on the screen.
POINT ItemPoint(HWND hMenu, const MenuBand& band)
{
    RECT rc;
    GetClientRect(hMenu, &rc);
    return ClientPoint(hMenu, rc.right / 2, (band.nTop + band.nBottom) / 2);
}

// The popup menu windows of the process on the screen.
int PopupMenuCount(DWORD dwProcessId)
{
    struct Search
    {
        DWORD dwProcessId;
        int nCount;
    } search{dwProcessId, 0};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            Search* p = reinterpret_cast<Search*>(lParam);
            DWORD dwPid = 0;
            GetWindowThreadProcessId(hWnd, &dwPid);
            WCHAR szClass[16] = {};
            GetClassNameW(hWnd, szClass, 16);
            if (dwPid == p->dwProcessId && lstrcmpW(szClass, L"#32768") == 0 && IsWindowVisible(hWnd))
                p->nCount++;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.nCount;
}

// The quote list's right-button menu opened by a right click at a point and
// read from the screen, by the states it goes through rather than by times: the
// click is made once the last menu is gone and its picture with it (a new menu
// read over the old picture would read its marks); the menu is read once it is
// drawn (on a busy machine a popup is drawn a good while after it is shown). A
// menu that closed unread (the program took the focus away) or that another
// popup lies over (a submenu the pointer opened) is closed and the click made
// again.
class ListMenu
{
public:
    // true once the menu is open and read (Items).
    bool Open(HWND hMain, DWORD dwProcessId, POINT ptScreen)
    {
        HWND hMenu = FindPopupMenu(dwProcessId);
        if (!m_bClicked)
        {
            if (hMenu != nullptr || LastMenuStillDrawn())
                return false;
            SetForegroundWindow(hMain);
            ClickAt(ptScreen, true);
            m_bClicked = true;
            m_bSeen = false;
            m_nClicks++;
            return false;
        }
        if (hMenu == nullptr)
        {
            if (m_bSeen)
                m_bClicked = false; // closed before it was read: again
            return false;
        }
        m_bSeen = true;
        if (PopupMenuCount(dwProcessId) > 1)
        {
            PostMessageW(hMenu, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(hMenu, WM_KEYDOWN, VK_ESCAPE, 0);
            m_bClicked = false;
            return false;
        }
        m_items = QuoteMenuItems(ReadPopupMenu(hMenu), &m_strLayout);
        if (m_items.size() != QM_COUNT)
            return false; // not drawn yet
        m_hMenu = hMenu;
        RECT rc;
        GetClientRect(hMenu, &rc);
        MapWindowPoints(hMenu, nullptr, reinterpret_cast<LPPOINT>(&rc), 2);
        m_rcDrawn = rc;
        m_bClicked = false;
        return true;
    }
    const std::vector<MenuBand>& Items() const { return m_items; }
    void Choose(int nItem) { ClickAt(ItemPoint(m_hMenu, m_items[nItem]), false); }
    void Close() { PostMessageW(m_hMenu, WM_KEYDOWN, VK_ESCAPE, 0); }
    const std::string& Layout() const { return m_strLayout; }
    int Clicks() const { return m_nClicks; }

private:
    // The place of the last menu read still shows it.
    bool LastMenuStillDrawn() const
    {
        if (IsRectEmpty(&m_rcDrawn))
            return false;
        int cx = 0, cy = 0;
        const std::vector<DWORD> pixels = quovexrun::CaptureScreenRect(m_rcDrawn, &cx, &cy);
        std::string strLayout;
        return QuoteMenuItems(ReadMenuPixels(pixels, cx, cy), &strLayout).size() == QM_COUNT;
    }

    bool m_bClicked = false, m_bSeen = false;
    int m_nClicks = 0;
    HWND m_hMenu = nullptr;
    RECT m_rcDrawn = {};
    std::vector<MenuBand> m_items;
    std::string m_strLayout;
};

// The quote list's right-button menu shows each of its switches (grid lines,
// row marker, horizontal and vertical scroll bar) checked while it is on: each
// chosen from the menu in turn, the next right click shows its mark turned.
TEST_F(QuovexWalk, TheQuoteListMenuShowsItsSwitchesChecked)
{
    const int SWITCHES[] = {QM_GRID_LINES, QM_ROW_MARKER, QM_HSCROLL, QM_VSCROLL};
    const char* const NAMES[] = {"网格线", "行标记列", "水平滚动条", "垂直滚动条"};
    const size_t nSwitches = sizeof(SWITCHES) / sizeof(SWITCHES[0]);
    std::vector<std::vector<MenuBand>> reads; // the items at each right click
    ListMenu menu;
    bool bStarted = false;
    DWORD dwStepStart = 0, dwProcessId = 0;
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            // Driven once the start is over: the start page painted, its goods pushed.
            bStarted = bStarted || (quovexrun::StartPageShown(hMain) && !Registered().empty());
            HWND hGrid = FindQuoteGrid(hMain);
            if (!bStarted || hGrid == nullptr)
                return true;
            if (dwStepStart == 0)
                dwStepStart = GetTickCount();
            if (!menu.Open(hMain, dwProcessId, ClientPoint(hGrid, 200, 40)))
                return GetTickCount() - dwStepStart < 10000;
            reads.push_back(menu.Items());
            dwStepStart = GetTickCount();
            if (reads.size() <= nSwitches)
            {
                menu.Choose(SWITCHES[reads.size() - 1]);
                return true;
            }
            menu.Close();
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_EQ(nSwitches + 1, reads.size()) << "a right click showed no menu, or its items were not read (" << menu.Clicks()
                                           << " right clicks; bands: " << menu.Layout() << ")";
    for (size_t i = 0; i < nSwitches; i++)
    {
        SCOPED_TRACE(NAMES[i]);
        EXPECT_NE(reads[i][SWITCHES[i]].bChecked, reads[i + 1][SWITCHES[i]].bChecked) << "the mark did not turn";
        EXPECT_TRUE(reads[i][SWITCHES[i]].bChecked || reads[i + 1][SWITCHES[i]].bChecked) << "never checked";
        for (size_t j = 0; j < nSwitches; j++)
        {
            if (j == i)
                continue;
            EXPECT_EQ(reads[i][SWITCHES[j]].bChecked, reads[i + 1][SWITCHES[j]].bChecked) << NAMES[j] << " turned too";
        }
    }
    for (const std::vector<MenuBand>& items : reads)
        EXPECT_FALSE(items[QM_FREEZE].bChecked) << "an item that is no switch";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

// The program closed while the quote list's right-button menu is open (the
// menu's own loop takes the close): it ends cleanly, although the pane that
// opened the menu is gone when the menu returns.
TEST_F(QuovexWalk, ClosingWithTheListMenuOpenEndsCleanly)
{
    bool bMenuOpen = false, bMenuSeen = false;
    DWORD dwStepStart = 0, dwProcessId = 0;
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hMain) -> bool
        {
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            HWND hGrid = FindQuoteGrid(hMain);
            if (hGrid == nullptr || Registered().empty())
                return true;
            if (!bMenuOpen || (FindPopupMenu(dwProcessId) == nullptr && GetTickCount() - dwStepStart > 3000))
            {
                // A right click that opened nothing (the list was not yet ready) is tried again.
                SetForegroundWindow(hMain);
                ClickAt(ClientPoint(hGrid, 200, 40), true);
                bMenuOpen = true;
                dwStepStart = GetTickCount();
                return true;
            }
            if (FindPopupMenu(dwProcessId) == nullptr)
                return true;
            bMenuSeen = true;
            return false; // closed with the menu open
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_TRUE(bMenuSeen) << "a right click on the list showed no menu";
    EXPECT_TRUE(run.bEnded);
    EXPECT_EQ(0u, run.dwExitCode) << "the program did not end cleanly";
}


namespace
{
// Steps of a walk, one after another: a step is called at every idle of the
// driver until it reports done; one that is not done within 15 s ends the walk
// with its name.
class StepWalk
{
public:
    void Add(const char* pszName, std::function<bool()> fnStep) { m_steps.push_back({pszName, std::move(fnStep)}); }
    // false once the walk is over (all done, or a step timed out).
    bool Run()
    {
        if (m_nStep >= m_steps.size() || !m_strFailed.empty())
            return false;
        if (m_dwStart == 0)
            m_dwStart = GetTickCount();
        if (m_steps[m_nStep].fnStep())
        {
            m_nStep++;
            m_dwStart = GetTickCount();
            return m_nStep < m_steps.size();
        }
        if (GetTickCount() - m_dwStart > 15000)
        {
            m_strFailed = m_steps[m_nStep].pszName;
            return false;
        }
        return true;
    }
    bool Done() const { return m_nStep == m_steps.size(); }
    std::string Stopped() const { return m_strFailed.empty() ? std::string("-") : m_strFailed; }

private:
    struct Step
    {
        const char* pszName;
        std::function<bool()> fnStep;
    };
    std::vector<Step> m_steps;
    size_t m_nStep = 0;
    DWORD m_dwStart = 0;
    std::string m_strFailed;
};

// One column of the list as the screen shows it.
struct ShownColumn
{
    int nLeft = 0, nRight = 0;   // inside its grid lines
    std::vector<DWORD> header;   // the header cell's pixels, row by row
    int nLeftAligned = 0;        // text lines nearer the left edge than the right
    int nRightAligned = 0;
    int nRise = 0, nFall = 0;    // text pixels in the rise (red) and fall (green) colours
    int nLastRiseY = -1, nFirstFallY = 1 << 30; // the lowest rise pixel, the highest fall pixel
    int nHeaderInk = 0;          // header pixels other than the header's colour
    int nHeaderGap = 0;          // the widest run of blank pixel columns between two inked ones
};

// The list's columns as painted: the grid lines of the rows below the header
// (pixels of one colour from the header to 280 pixels below it that are not
// the colour most of those rows show) cut them; each gets its header picture,
// how its texts are aligned and the colours of its texts (in all rows shown).
std::vector<ShownColumn> ReadColumns(HWND hGrid, int nHeaderHeight)
{
    std::vector<ShownColumn> columns;
    int cx = 0, cy = 0;
    const std::vector<DWORD> pixels = quovexrun::CapturePixels(hGrid, &cx, &cy);
    const int yFirst = nHeaderHeight + 2, yLast = std::min(cy - 1, nHeaderHeight + 280);
    if (pixels.empty() || yLast <= yFirst)
        return columns;
    auto at = [&](int x, int y) { return pixels[(size_t)y * cx + x]; };
    std::map<DWORD, int> counts;
    for (int y = yFirst; y <= yLast; y++)
        for (int x = 0; x < cx; x++)
            counts[at(x, y)]++;
    DWORD dwBack = 0;
    int nMost = 0;
    for (const auto& entry : counts)
        if (entry.second > nMost)
        {
            nMost = entry.second;
            dwBack = entry.first;
        }
    std::vector<int> lines;
    for (int x = 0; x < cx; x++)
    {
        bool bLine = at(x, yFirst) != dwBack;
        for (int y = yFirst; y <= yLast && bLine; y++)
            bLine = at(x, y) == at(x, yFirst);
        if (bLine)
            lines.push_back(x);
    }
    auto red = [](DWORD p) { return ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100; };
    auto green = [](DWORD p) { return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) > 90 && (p & 0xFF) < 100; };
    auto dark = [](DWORD p) { return ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90; };
    auto blue = [](DWORD p) { return ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) > 150; };
    int xLeft = 0;
    for (int xLine : lines)
    {
        if (xLine - xLeft >= 20)
        {
            ShownColumn column;
            column.nLeft = xLeft;
            column.nRight = xLine;
            // The header's text: the box of its pixels other than the cell's
            // own colour (its place in the cell does not matter).
            const DWORD dwHeaderBack = at(xLine - 2, 2);
            int nBoxLeft = xLine, nBoxRight = -1, nBoxTop = nHeaderHeight, nBoxBottom = -1;
            for (int y = 1; y < nHeaderHeight - 1; y++)
                for (int x = xLeft + 1; x < xLine - 1; x++)
                    if (at(x, y) != dwHeaderBack)
                    {
                        nBoxLeft = std::min(nBoxLeft, x);
                        nBoxRight = std::max(nBoxRight, x);
                        nBoxTop = std::min(nBoxTop, y);
                        nBoxBottom = std::max(nBoxBottom, y);
                    }
            column.header.push_back((DWORD)(nBoxRight - nBoxLeft));
            for (int y = nBoxTop; y <= nBoxBottom; y++)
                for (int x = nBoxLeft; x <= nBoxRight; x++)
                    column.header.push_back(at(x, y));
            int xInked = -1;
            for (int x = nBoxLeft; x <= nBoxRight; x++)
            {
                bool bInked = false;
                for (int y = nBoxTop; y <= nBoxBottom; y++)
                    if (at(x, y) != dwHeaderBack)
                    {
                        bInked = true;
                        column.nHeaderInk++;
                    }
                if (!bInked)
                    continue;
                if (xInked >= 0)
                    column.nHeaderGap = std::max(column.nHeaderGap, x - xInked - 1);
                xInked = x;
            }
            for (int y = yFirst; y < cy; y++)
            {
                int nInkLeft = xLine, nInkRight = xLeft;
                for (int x = xLeft + 1; x < xLine - 1; x++)
                {
                    const DWORD p = at(x, y);
                    const bool bRed = red(p), bGreen = green(p);
                    if (!bRed && !bGreen && !dark(p) && !blue(p))
                        continue;
                    column.nRise += bRed;
                    column.nFall += bGreen;
                    if (bRed)
                        column.nLastRiseY = y;
                    if (bGreen)
                        column.nFirstFallY = std::min(column.nFirstFallY, y);
                    nInkLeft = std::min(nInkLeft, x);
                    nInkRight = std::max(nInkRight, x);
                }
                if (nInkLeft < nInkRight && nInkRight - nInkLeft < xLine - xLeft - 6)
                {
                    if (nInkLeft - xLeft < xLine - nInkRight)
                        column.nLeftAligned++;
                    else
                        column.nRightAligned++;
                }
            }
            columns.push_back(column);
        }
        xLeft = xLine + 1;
    }
    return columns;
}

// The index of the column with the header picture given; -1 when none shows it.
int FindColumn(const std::vector<ShownColumn>& columns, const std::vector<DWORD>& header)
{
    for (size_t i = 0; i < columns.size(); i++)
        if (columns[i].header == header)
            return (int)i;
    return -1;
}

bool LeftAligned(const ShownColumn& column)
{
    return column.nLeftAligned > column.nRightAligned;
}

// The header row's height: the rows from the top that keep the header's
// colour at the right end of the first column (whose title is short and left-aligned).
int HeaderHeight(HWND hGrid, int xFirstColumnEnd)
{
    int cx = 0, cy = 0;
    const std::vector<DWORD> pixels = quovexrun::CapturePixels(hGrid, &cx, &cy);
    if (pixels.empty() || xFirstColumnEnd < 3 || xFirstColumnEnd >= cx)
        return 0;
    const int x = xFirstColumnEnd - 3;
    const DWORD dwHeader = pixels[(size_t)2 * cx + x];
    int y = 2;
    while (y < cy && pixels[(size_t)y * cx + x] == dwHeader)
        y++;
    return y;
}

// The Right key as the display's input: the focus cell moves a column right,
// and the list scrolls when it leaves the view.
void ScrollRight(HWND hMain)
{
    SetForegroundWindow(hMain);
    SendKey(VK_RIGHT);
}

// 冻结当前列 on the list's 涨跌 column: the column is drawn at the left among the
// fixed columns and stays there while the list scrolls sideways; every column
// keeps its alignment and the colours of its values; the right-button menu
// keeps 删除当前列, 替换 and 冻结 usable and offers 取消冻结列 on the frozen
// column, which lets it scroll again. The changed page asks to be saved when
// the program closes.
TEST_F(QuovexWalk, AFrozenColumnStaysAtTheLeftAsItLookedAndUnfreezes)
{
    DWORD dwProcessId = 0;
    HWND hMain = nullptr, hGrid = nullptr;
    int nHeader = 0;
    std::vector<ShownColumn> before, frozen, scrolled, unscrolled;
    std::vector<MenuBand> afterFreeze, onFrozen, afterUnfreeze;
    ListMenu menu;
    StepWalk walk;
    bool bClicked = false;
    const int CHANGE = 3; // 代码, 名称, 最新价, 涨跌
    const int NAME = 1;
    auto columnsRead = [&](std::vector<ShownColumn>& columns, size_t nAtLeast)
    {
        columns = ReadColumns(hGrid, nHeader);
        return columns.size() >= nAtLeast;
    };
    walk.Add("the list painted with rising and falling changes",
             [&]()
             {
                 std::vector<ShownColumn> columns = ReadColumns(hGrid, 20);
                 if (columns.size() < 6)
                     return false;
                 nHeader = HeaderHeight(hGrid, columns[0].nRight);
                 return nHeader > 8 && columnsRead(before, 6) && before[CHANGE].nRise > 0 && before[CHANGE].nFall > 0;
             });
    walk.Add("the 涨跌 column frozen from the menu",
             [&]()
             {
                 const POINT pt = ClientPoint(hGrid, (before[CHANGE].nLeft + before[CHANGE].nRight) / 2, nHeader + 40);
                 if (!bClicked)
                 {
                     SetForegroundWindow(hMain);
                     ClickAt(pt, false); // the focus cell
                     bClicked = true;
                 }
                 if (!menu.Open(hMain, dwProcessId, pt))
                     return false;
                 menu.Choose(QM_FREEZE);
                 return true;
             });
    walk.Add("the list painted with the frozen column at the left",
             [&]()
             {
                 return columnsRead(frozen, 6) && FindColumn(frozen, before[CHANGE].header) == 0 &&
                        frozen[0].nRise > 0 && frozen[0].nFall > 0;
             });
    walk.Add("the menu of another column read",
             [&]()
             {
                 const POINT pt = ClientPoint(hGrid, (frozen[4].nLeft + frozen[4].nRight) / 2, nHeader + 60);
                 if (!menu.Open(hMain, dwProcessId, pt))
                     return false;
                 afterFreeze = menu.Items();
                 menu.Close();
                 return true;
             });
    walk.Add("the list scrolled sideways",
             [&]()
             {
                 if (FindPopupMenu(dwProcessId) != nullptr)
                     return false;
                 ScrollRight(hMain);
                 return columnsRead(scrolled, 6) && FindColumn(scrolled, frozen[1].header) < 0;
             });
    walk.Add("the frozen column unfrozen from its menu",
             [&]()
             {
                 const POINT pt = ClientPoint(hGrid, (scrolled[0].nLeft + scrolled[0].nRight) / 2, nHeader + 60);
                 if (!menu.Open(hMain, dwProcessId, pt))
                     return false;
                 onFrozen = menu.Items();
                 if (!onFrozen[QM_UNFREEZE].bEnabled)
                 {
                     menu.Close();
                     return true;
                 }
                 menu.Choose(QM_UNFREEZE);
                 return true;
             });
    walk.Add("the unfrozen column scrolled away",
             [&]()
             {
                 if (FindPopupMenu(dwProcessId) != nullptr)
                     return false;
                 ScrollRight(hMain);
                 return columnsRead(unscrolled, 6) && FindColumn(unscrolled, before[CHANGE].header) < 0;
             });
    walk.Add("the menu after the unfreeze read",
             [&]()
             {
                 const POINT pt = ClientPoint(hGrid, (unscrolled[0].nLeft + unscrolled[0].nRight) / 2, nHeader + 60);
                 if (!menu.Open(hMain, dwProcessId, pt))
                     return false;
                 afterUnfreeze = menu.Items();
                 menu.Close();
                 return true;
             });
    bool bAsked = false;
    const programdriver::Run run = Drive(
        150000,
        [&](HWND hWnd) -> bool
        {
            hMain = hWnd;
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            hGrid = FindQuoteGrid(hMain);
            if (hGrid == nullptr || Registered().empty())
                return true;
            return walk.Run();
        },
        [&](const programdriver::Box& box)
        {
            const bool bSave = box.strText.find(L".pag") != std::wstring::npos;
            bAsked = bAsked || bSave;
            return bSave ? IDNO : 0;
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_TRUE(walk.Done()) << "stopped at: " << walk.Stopped() << " (menu bands: " << menu.Layout() << ")";
    // The columns after the freeze: 涨跌 first, then the others in their order,
    // each aligned as before.
    for (size_t i = 0; i < before.size() && i < frozen.size(); i++)
    {
        const int nNow = FindColumn(frozen, before[i].header);
        if (nNow < 0)
            continue; // scrolled out of the window on the right
        SCOPED_TRACE("column " + std::to_string(i));
        EXPECT_EQ(i == (size_t)CHANGE ? 0 : (int)(i < (size_t)CHANGE ? i + 1 : i), nNow) << "its place";
        EXPECT_EQ(LeftAligned(before[i]), LeftAligned(frozen[nNow])) << "its alignment";
    }
    EXPECT_TRUE(LeftAligned(frozen[FindColumn(frozen, before[NAME].header)])) << "the names";
    EXPECT_GT(frozen[0].nRise, 0) << "the rises of the frozen column";
    EXPECT_GT(frozen[0].nFall, 0) << "the falls of the frozen column";
    EXPECT_EQ(0, FindColumn(scrolled, before[CHANGE].header)) << "the frozen column scrolled";
    EXPECT_TRUE(afterFreeze[QM_REMOVE_COLUMN].bEnabled) << "删除当前列 after the freeze";
    EXPECT_TRUE(afterFreeze[QM_REPLACE_TITLE].bEnabled) << "替换当前列抬头 after the freeze";
    EXPECT_TRUE(afterFreeze[QM_FREEZE].bEnabled) << "冻结当前列 after the freeze";
    EXPECT_FALSE(afterFreeze[QM_UNFREEZE].bEnabled) << "取消冻结列 on a column that scrolls";
    EXPECT_TRUE(onFrozen[QM_UNFREEZE].bEnabled) << "取消冻结列 on the frozen column";
    EXPECT_FALSE(afterUnfreeze[QM_UNFREEZE].bEnabled) << "取消冻结列 after the unfreeze";
    EXPECT_TRUE(bAsked) << "the changed page did not ask to be saved";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// 报价 → 上海证券, and the list's first click is on the header of 涨幅%: the
// rows are sorted by it at once (descending: no falling row above a rising
// one), and the sort mark is drawn beside the title 涨幅%, not at the cell's
// left edge beside 涨跌's title.
TEST_F(QuovexWalk, TheFirstHeaderClickSortsWithTheMarkBesideItsTitle)
{
    HWND hMain = nullptr, hGrid = nullptr;
    int nHeader = 0;
    std::vector<ShownColumn> before, sorted;
    StepWalk walk;
    const int CHANGE = 3, CHANGE_RATE = 4; // 代码, 名称, 最新价, 涨跌, 涨幅%
    walk.Add("the Shanghai stocks chosen from the quote menu",
             [&]()
             {
                 PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE, 0);
                 return true;
             });
    walk.Add("the list painted with rising and falling rows",
             [&]()
             {
                 if (!AllSse(Registered()))
                     return false;
                 std::vector<ShownColumn> columns = ReadColumns(hGrid, 20);
                 if (columns.size() < 6)
                     return false;
                 nHeader = HeaderHeight(hGrid, columns[0].nRight);
                 before = ReadColumns(hGrid, nHeader);
                 // Unsorted: a falling row above a rising one.
                 return nHeader > 8 && before.size() >= 6 &&
                        before[CHANGE_RATE].nFirstFallY < before[CHANGE_RATE].nLastRiseY;
             });
    walk.Add("the header of 涨幅% clicked",
             [&]()
             {
                 SetForegroundWindow(hMain);
                 ClickAt(ClientPoint(hGrid, (before[CHANGE_RATE].nLeft + before[CHANGE_RATE].nRight) / 2, nHeader / 2),
                         false);
                 return true;
             });
    walk.Add("the rows sorted with the mark shown",
             [&]()
             {
                 sorted = ReadColumns(hGrid, nHeader);
                 return sorted.size() >= 6 && sorted[CHANGE_RATE].nHeaderInk > before[CHANGE_RATE].nHeaderInk &&
                        sorted[CHANGE_RATE].nRise > 0 && sorted[CHANGE_RATE].nLastRiseY < sorted[CHANGE_RATE].nFirstFallY;
             });
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hWnd) -> bool
        {
            hMain = hWnd;
            hGrid = FindQuoteGrid(hMain);
            if (hGrid == nullptr || Registered().empty())
                return true;
            return walk.Run();
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_TRUE(walk.Done()) << "stopped at: " << walk.Stopped();
    EXPECT_EQ(before[CHANGE].header, sorted[CHANGE].header) << "涨跌's header changed";
    // The mark and the title one group of ink: no wide blank between them.
    EXPECT_LT(sorted[CHANGE_RATE].nHeaderGap, 8) << "the mark stands apart from its title";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
const UINT PANE_EMPTY = 33871; // 空白窗口 of the per-view menus
const int EMPTY_MENU_CHART_GROUP = 5; // 图表使用当前商品组

// The empty pane's right-button menu read from the screen after a right click
// at a point: its items when the separator cuts them into 5 and 4, else none.
std::vector<MenuBand> EmptyPaneMenuItems(HWND hMenu)
{
    std::vector<MenuBand> items;
    std::vector<int> groups(1, 0);
    for (const MenuBand& band : ReadPopupMenu(hMenu))
    {
        if (band.bSeparator)
            groups.push_back(0);
        else
        {
            groups.back()++;
            items.push_back(band);
        }
    }
    if (groups != std::vector<int>({5, 4}))
        items.clear();
    return items;
}

// 空白窗口 in place of the list, then of the chart: while the page holds the
// chart pane, the empty pane's 图表使用当前商品组 is offered; once no chart pane
// is left it is greyed.
TEST_F(QuovexWalk, TheChartGroupItemIsGreyedOnAPageWithoutAChart)
{
    DWORD dwProcessId = 0;
    HWND hMain = nullptr;
    POINT ptList = {0, 0};
    std::vector<MenuBand> withChart, withoutChart;
    bool bClicked = false;
    DWORD dwClick = 0;
    StepWalk walk;
    // A right click on the empty pane where the list was, its menu read (and
    // closed), again after a while when the menu is not read right.
    auto readMenu = [&](std::vector<MenuBand>& items)
    {
        HWND hMenu = FindPopupMenu(dwProcessId);
        if (!bClicked || (hMenu == nullptr && GetTickCount() - dwClick > 4000))
        {
            if (hMenu != nullptr)
                return false;
            SetForegroundWindow(hMain);
            ClickAt(ptList, true);
            bClicked = true;
            dwClick = GetTickCount();
            return false;
        }
        if (hMenu == nullptr)
            return false;
        items = EmptyPaneMenuItems(hMenu);
        if (items.empty() && GetTickCount() - dwClick > 2000)
        {
            PostMessageW(hMenu, WM_KEYDOWN, VK_ESCAPE, 0);
            PostMessageW(hMenu, WM_KEYDOWN, VK_ESCAPE, 0);
            bClicked = false;
        }
        if (items.empty())
            return false;
        PostMessageW(hMenu, WM_KEYDOWN, VK_ESCAPE, 0);
        bClicked = false;
        return true;
    };
    walk.Add("the list replaced by an empty pane",
             [&]()
             {
                 HWND hGrid = FindQuoteGrid(hMain);
                 if (hGrid == nullptr)
                     return true; // replaced
                 ptList = ClientPoint(hGrid, 100, 100);
                 SetForegroundWindow(hMain);
                 ClickAt(ptList, false);
                 PostMessageW(hMain, WM_COMMAND, PANE_EMPTY, 0);
                 return false;
             });
    walk.Add("the empty pane's menu read beside the chart", [&]() { return readMenu(withChart); });
    HWND hChart = nullptr;
    walk.Add("the chart replaced by an empty pane",
             [&]()
             {
                 if (FindPopupMenu(dwProcessId) != nullptr)
                     return false;
                 if (hChart != nullptr && !IsWindow(hChart))
                     return true;
                 if (hChart != nullptr && GetTickCount() - dwClick < 1500)
                     return false;
                 // The pane form beside the empty pane: the chart.
                 std::pair<POINT, HWND> search(ptList, nullptr);
                 EnumChildWindows(
                     hMain,
                     [](HWND hWnd, LPARAM lParam) -> BOOL
                     {
                         auto* p = reinterpret_cast<std::pair<POINT, HWND>*>(lParam);
                         RECT rc;
                         GetWindowRect(hWnd, &rc);
                         if (!quovexrun::IsPaneWindow(hWnd) || PtInRect(&rc, p->first))
                             return TRUE;
                         p->second = hWnd;
                         return FALSE;
                     },
                     reinterpret_cast<LPARAM>(&search));
                 hChart = search.second;
                 if (hChart == nullptr)
                     return false;
                 // The chart made the active pane by a click, then replaced (again
                 // when the command came before the click).
                 SetForegroundWindow(hMain);
                 ClickAt(ClientPoint(hChart, 100, 100), false);
                 PostMessageW(hMain, WM_COMMAND, PANE_EMPTY, 0);
                 dwClick = GetTickCount();
                 return false;
             });
    walk.Add("the empty pane's menu read without a chart", [&]() { return readMenu(withoutChart); });
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hWnd) -> bool
        {
            hMain = hWnd;
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            if (ptList.x == 0 && (FindQuoteGrid(hMain) == nullptr || Registered().empty()))
                return true;
            return walk.Run();
        },
        [&](const programdriver::Box& box) { return box.strText.find(L".pag") != std::wstring::npos ? IDNO : 0; });
    ASSERT_TRUE(run.bStarted);
    ASSERT_TRUE(walk.Done()) << "stopped at: " << walk.Stopped();
    EXPECT_TRUE(withChart[EMPTY_MENU_CHART_GROUP].bEnabled) << "图表使用当前商品组 beside a chart";
    EXPECT_FALSE(withoutChart[EMPTY_MENU_CHART_GROUP].bEnabled) << "图表使用当前商品组 without a chart";
    EXPECT_TRUE(withoutChart[EMPTY_MENU_CHART_GROUP + 1].bEnabled) << "K线图 stays offered";
    EXPECT_TRUE(run.bEnded);
}
} // namespace
namespace
{
// The page tab bar of the main window (the window of control id 353).
HWND FindPageTabs(HWND hMain)
{
    HWND hFound = nullptr;
    EnumChildWindows(
        hMain,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            if (GetDlgCtrlID(hWnd) != 353 || !IsWindowVisible(hWnd))
                return TRUE;
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// 我的页面 (the last tab) opened by a click, a list of the quote menu put in its
// empty pane, then the tab 上海期货 (the first) clicked: leaving the changed
// page asks whether to keep its changes, once; after the answer No the tab's
// page opens and closing the program asks nothing more.
TEST_F(QuovexWalk, LeavingAChangedMyPageAsksToSaveIt)
{
    HWND hMain = nullptr, hTabs = nullptr;
    std::vector<std::wstring> asked;
    size_t nAskedBeforeLeaving = 0;
    DWORD dwClick = 0;
    StepWalk walk;
    auto clickTab = [&](bool bLast)
    {
        RECT rc;
        GetClientRect(hTabs, &rc);
        SetForegroundWindow(hMain);
        ClickAt(ClientPoint(hTabs, bLast ? rc.right - 25 : 65, rc.bottom / 2), false);
        dwClick = GetTickCount();
    };
    walk.Add("我的页面 opened, an empty page",
             [&]()
             {
                 if (FindQuoteGrid(hMain) == nullptr)
                     return true;
                 if (dwClick == 0 || GetTickCount() - dwClick > 3000)
                     clickTab(true);
                 return false;
             });
    walk.Add("a list of the quote menu put in its pane",
             [&]()
             {
                 if (FindQuoteGrid(hMain) != nullptr && AllSse(Registered()))
                 {
                     nAskedBeforeLeaving = asked.size();
                     return true;
                 }
                 if (GetTickCount() - dwClick > 3000)
                 {
                     PostMessageW(hMain, WM_COMMAND, QUOTE_MENU_SSE, 0);
                     dwClick = GetTickCount();
                 }
                 return false;
             });
    walk.Add("上海期货 opened after the question",
             [&]()
             {
                 if (FindQuoteGrid(hMain) != nullptr && !Registered().empty() && !AllSse(Registered()))
                     return true;
                 if (asked.size() == nAskedBeforeLeaving && GetTickCount() - dwClick > 3000)
                     clickTab(false);
                 return false;
             });
    const programdriver::Run run = Drive(
        120000,
        [&](HWND hWnd) -> bool
        {
            hMain = hWnd;
            hTabs = FindPageTabs(hMain);
            if (hTabs == nullptr || FindQuoteGrid(hMain) == nullptr || Registered().empty())
                if (dwClick == 0)
                    return true;
            return walk.Run();
        },
        [&](const programdriver::Box& box)
        {
            if (box.strText.find(L".pag") == std::wstring::npos)
                return 0;
            asked.push_back(box.strText);
            return IDNO;
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_TRUE(walk.Done()) << "stopped at: " << walk.Stopped() << " (questions: " << asked.size() << ")";
    EXPECT_EQ(0u, nAskedBeforeLeaving) << "asked before the page was left";
    ASSERT_EQ(1u, asked.size()) << "questions to keep the page's changes";
    EXPECT_NE(std::wstring::npos, asked[0].find(L"我的页面")) << Narrow(asked[0]);
    EXPECT_TRUE(run.bEnded);
}
} // namespace
