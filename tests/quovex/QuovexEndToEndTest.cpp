// End to end: Quovex.exe from a copy of its program folder against the
// information simulator: the automatic login, the main window, the push
// session with the index goods, and the close that ends the process.
#include "OutsideTestSupport.h"
#include "ProgramDriver.h"
#include "QuovexRun.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using quovexrun::FindChartPane;
using quovexrun::FindQuoteGrid;
using quovexrun::Narrow;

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
        ASSERT_TRUE(
            quovexrun::PrepareProgramFolder(simlaunch::DosPath(QUOVEX_PROGRAM_DIR), m_folder->Wide(), m_sim.Port()));
    }
    std::wstring UserIni() const { return m_folder->Wide() + L"\\CFG\\demo\\Data\\Quovex.ini"; }
};

// The stored last price of a goods in the offline store's file, -1 when it holds none.
long StoredLastPrice(const std::wstring& strFile, WORD wGoodsId)
{
    const std::vector<BYTE> bytes = testsupport::ReadWholeFileBytes(strFile);
    if (bytes.size() < 16)
        return -1;
    for (size_t p = 16; p + 324 <= bytes.size(); p += 324)
    {
        if (memcmp(&bytes[p], "AQE1", 4) != 0)
            continue;
        if ((WORD)(bytes[p + 4] | bytes[p + 5] << 8) != wGoodsId)
            continue;
        const BYTE* q = &bytes[p + 12 + 8];
        return (long)(q[0] | q[1] << 8 | q[2] << 16 | (unsigned long)q[3] << 24);
    }
    return -1;
}


// The simulator's last price of a goods (its price record's field at byte 8), -1 when unknown.
long SimLastPrice(outsidetest::InfoSimulator& sim, WORD wGoodsId)
{
    const std::string strReply = sim.Control("quote " + std::to_string(wGoodsId));
    if (strReply.substr(0, 3) != "OK " || strReply.size() < 3 + 24)
        return -1;
    unsigned long dwValue = 0;
    for (int i = 3; i >= 0; i--)
        dwValue = dwValue << 8 | std::stoul(strReply.substr(3 + 16 + 2 * i, 2), nullptr, 16);
    return (long)dwValue;
}

TEST_F(QuovexEndToEnd, LogsInShowsMovingPricesAndEndsOnClose)
{
    const std::string strFirstIndex = m_sim.Control("find 1A0001");
    const std::string strSecondIndex = m_sim.Control("find 399106");
    ASSERT_EQ("OK ", strFirstIndex.substr(0, 3));
    ASSERT_EQ("OK ", strSecondIndex.substr(0, 3));
    const WORD wFirstIndex = (WORD)std::stoi(strFirstIndex.substr(3));
    const WORD wSecondIndex = (WORD)std::stoi(strSecondIndex.substr(3));

    HWND hMain = nullptr, hTicker = nullptr, hGrid = nullptr;
    DWORD dwProcessId = 0; // the started program: its windows, not a test's frame of the same class
    bool bBox = false, bPushSession = false, bTickerMoved = false;
    bool bStill = false, bGridMoved = false, bClosed = false;
    std::vector<DWORD> baseline, lastTicker, lastGrid, stillGrid;
    int nGridWidth = 0, nGridHeight = 0;
    DWORD dwLastChange = 0, dwTraded = 0;
    std::string strTrade;
    auto onIdle = [&]() -> bool
    {
        if (bBox)
            return false; // any message box fails the run at once
        if (hMain == nullptr)
        {
            hMain = quovexrun::FindMainWindow(dwProcessId);
            return true;
        }
        if (bClosed)
            return true;
        if (!bPushSession)
        {
            const std::string strLog = m_sim.Log();
            bPushSession = strLog.find("port=push") != std::string::npos &&
                           strLog.find("user=demo version=219 edition=0 result=accepted") != std::string::npos;
            if (bPushSession)
            {
                hTicker = GetDlgItem(hMain, 0xE804);
                baseline = quovexrun::CapturePixels(hTicker);
            }
            return true;
        }
        // The start page's quote list.
        if (hGrid == nullptr)
            hGrid = FindQuoteGrid(hMain);
        const std::vector<DWORD> ticker = quovexrun::CapturePixels(hTicker);
        const std::vector<DWORD> grid = quovexrun::CapturePixels(hGrid, &nGridWidth, &nGridHeight);
        if (!bTickerMoved)
        {
            if (hGrid != nullptr && !ticker.empty() && ticker != baseline)
            {
                // The indices moved: no more prices, then wait until the ticker and the list stand still.
                bTickerMoved = true;
                EXPECT_EQ("OK", m_sim.Control("rate 0").substr(0, 2));
                EXPECT_EQ("OK", m_sim.Control("breadth 0").substr(0, 2));
                lastTicker = ticker;
                lastGrid = grid;
                dwLastChange = GetTickCount();
            }
            return true;
        }
        if (ticker != lastTicker || grid != lastGrid)
        {
            lastTicker = ticker;
            lastGrid = grid;
            dwLastChange = GetTickCount();
            if (!bStill || bGridMoved)
                return true;
        }
        if (!bStill)
        {
            if (GetTickCount() - dwLastChange <= 1500)
                return true;
            // Everything stands still: trades of every registered goods that is no index (the
            // goods of the list) must change its cells.
            bStill = true;
            stillGrid = grid;
            const std::string strRegistered = m_sim.Control("registered demo");
            int nTraded = 0;
            size_t p = strRegistered.find_first_of("0123456789");
            while (p != std::string::npos)
            {
                size_t q = strRegistered.find_first_not_of("0123456789", p);
                const long n = std::stol(strRegistered.substr(p, q == std::string::npos ? q : q - p));
                p = q == std::string::npos ? q : strRegistered.find_first_of("0123456789", q);
                if (n == wFirstIndex || n == wSecondIndex)
                    continue;
                strTrade = m_sim.Control("trade demo " + std::to_string(n) + " 3 60");
                EXPECT_EQ("OK", strTrade.substr(0, 2)) << strTrade;
                nTraded++;
            }
            EXPECT_GT(nTraded, 0) << strRegistered;
            dwTraded = GetTickCount();
            return true;
        }
        if (!bGridMoved)
        {
            bGridMoved = grid != stillGrid;
            if (!bGridMoved && GetTickCount() - dwTraded < 10000)
                return true;
            dwLastChange = GetTickCount();
            if (bGridMoved)
                return true;
            // Nothing changed in 10 seconds: the run ends (the check below reports it).
            PostMessageW(hMain, WM_CLOSE, 0, 0);
            bClosed = true;
            return true;
        }
        if (GetTickCount() - dwLastChange > 1500)
        {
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
        programdriver::RunProgram(m_folder->File(L"Quovex.exe"), L"", m_folder->Wide(), 120000, onIdle, onBox, &dwProcessId);
    ASSERT_TRUE(run.bStarted);
    for (const auto& box : run.boxes)
        ADD_FAILURE() << "message box: " << quovexrun::BoxReport(box.strCaption, box.strText);
    ASSERT_NE(nullptr, hMain) << "no window of the class QuovexClassName";
    EXPECT_TRUE(bPushSession) << "no push session; the simulator's log:\n" << m_sim.Log();
    EXPECT_NE(nullptr, hTicker) << "no index ticker";
    EXPECT_NE(nullptr, hGrid) << "the start page shows no quote list";
    EXPECT_TRUE(bGridMoved) << "the quote list's cells did not change with the pushed trades";
    // The header row and the code column were painted: texts on their
    // backgrounds, not one plain colour.
    auto CountColours = [&](int nLeft, int nTop, int nRight, int nBottom) {
        std::set<DWORD> colours;
        for (int y = nTop; y < nBottom && y < nGridHeight; y++)
            for (int x = nLeft; x < nRight && x < nGridWidth; x++)
                colours.insert(stillGrid[(size_t)y * nGridWidth + x]);
        return colours.size();
    };
    ASSERT_EQ((size_t)nGridWidth * nGridHeight, stillGrid.size());
    EXPECT_GT(CountColours(0, 0, 300, 12), 1u) << "the header row is painted";
    EXPECT_GT(CountColours(0, 20, 60, 200), 1u) << "the code column is painted";
    EXPECT_TRUE(bTickerMoved) << "the index ticker did not change";
    EXPECT_TRUE(bClosed);
    EXPECT_TRUE(run.bEnded);
    EXPECT_EQ(0u, run.dwExitCode);

    const std::string strLog = m_sim.Log();
    EXPECT_NE(std::string::npos, strLog.find("LOGIN-REQUEST user=demo check=password-ok")) << strLog;
    // The index goods registered at start.
    const std::string strRegistered = m_sim.Control("registered demo");
    EXPECT_NE(std::string::npos, strRegistered.find(std::to_string(wFirstIndex))) << strRegistered;
    EXPECT_NE(std::string::npos, strRegistered.find(std::to_string(wSecondIndex))) << strRegistered;
    // The close logged out.
    EXPECT_EQ("OK 1", m_sim.Control("count 105 6"));
    // A normal end: the next start may reopen the last page.
    EXPECT_EQ(L"1", IniText(UserIni(), L"Exit", L"ExitOK"));
    // The offline store keeps the index goods with the last prices the simulator pushed.
    const std::wstring strStore = m_folder->Wide() + L"\\CFG\\demo\\Data\\System\\OffLineQt.dat";
    for (WORD wIndex : {wFirstIndex, wSecondIndex})
    {
        EXPECT_GT(StoredLastPrice(strStore, wIndex), 0) << "goods " << wIndex;
        EXPECT_EQ(SimLastPrice(m_sim, wIndex), StoredLastPrice(strStore, wIndex)) << "goods " << wIndex;
    }
    // The tab bar's colours and My Page entries, and the bars' settings, were written.
    const std::wstring strUserData = m_folder->Wide() + L"\\CFG\\demo\\Data\\";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strUserData + L"System\\PageBarStyle.dat").c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((strUserData + L"System\\PageBar.txt").c_str()));
    EXPECT_NE(L"<none>", IniText(UserIni(), L"ZorvanicBars", L"MainBar"));
    EXPECT_NE(L"<none>", IniText(UserIni(), L"ZorvanicBars", L"StatusBar"));
}
// The page's pane forms (windows of a pane's control id): the panes shown.
int CountPanes(HWND hMain)
{
    struct Count
    {
        int n = 0;
    } count;
    EnumChildWindows(
        hMain,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            if (quovexrun::IsPaneWindow(hWnd))
                reinterpret_cast<Count*>(lParam)->n++;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.n;
}

// Runs the program of strFolder; at each idle once its main window is there,
// onMain drives it. The first message box ends the drive; every box is reported.
// bPageChangeAsked: the page is changed, and closing asks whether to keep it (answered No).
programdriver::Run DriveProgram(const std::wstring& strFolder, DWORD dwTimeout, const std::function<void(HWND)>& onMain,
                                bool bPageChangeAsked = false)
{
    HWND hMain = nullptr;
    DWORD dwProcessId = 0;
    bool bBox = false;
    auto onIdle = [&]() -> bool
    {
        if (bBox)
            return false;
        if (hMain == nullptr)
            hMain = quovexrun::FindMainWindow(dwProcessId);
        if (hMain != nullptr)
            onMain(hMain);
        return true;
    };
    auto onBox = [&](const programdriver::Box& box) -> int
    {
        if (bPageChangeAsked && box.strText.find(L".pag") != std::wstring::npos)
            return IDNO;
        bBox = true;
        return 0;
    };
    programdriver::Run run =
        programdriver::RunProgram(strFolder + L"\\Quovex.exe", L"", strFolder, dwTimeout, onIdle, onBox, &dwProcessId);
    for (const auto& box : run.boxes)
        if (!bPageChangeAsked || box.strText.find(L".pag") == std::wstring::npos)
            ADD_FAILURE() << "message box: " << quovexrun::BoxReport(box.strCaption, box.strText);
    return run;
}

// Runs the program until its main window shows nPanes panes, then closes it;
// the panes seen last.
int RunUntilPanes(const std::wstring& strFolder, int nPanes, programdriver::Run& run)
{
    int nSeen = 0;
    bool bClosed = false;
    run = DriveProgram(strFolder, 60000,
                       [&](HWND hMain)
                       {
                           if (bClosed)
                               return;
                           nSeen = CountPanes(hMain);
                           if (nSeen == nPanes)
                           {
                               PostMessageW(hMain, WM_CLOSE, 0, 0);
                               bClosed = true;
                           }
                       });
    return nSeen;
}

TEST_F(QuovexEndToEnd, ANormalEndLetsTheNextStartShowTheLastPage)
{
    // A page of one pane: the futures list alone.
    ASSERT_TRUE(CopyFileW(m_folder->File(L"Data\\SysPage\\SHFE_QUOTE.pag").c_str(),
                          m_folder->File(L"OnePane.pag").c_str(), FALSE));
    // A first run on the start page (the list and a chart) ends normally and makes the user's folder.
    programdriver::Run run;
    EXPECT_EQ(2, RunUntilPanes(m_folder->Wide(), 2, run));
    ASSERT_TRUE(run.bEnded);
    ASSERT_EQ(L"1", IniText(UserIni(), L"Exit", L"ExitOK"));
    // The next start reopens the page named in the settings (a file of the program folder).
    ASSERT_TRUE(WritePrivateProfileStringW(L"Login", L"PageFile", L"OnePane.pag", UserIni().c_str()));
    EXPECT_EQ(1, RunUntilPanes(m_folder->Wide(), 1, run));
    EXPECT_TRUE(run.bEnded);
    EXPECT_EQ(0u, run.dwExitCode);
}

TEST_F(QuovexEndToEnd, PaneCommandsMakeTheProgramsPanesByClassName)
{
    // The start page's quote list gives way to an empty pane (33871); the quote
    // menu's item of key 4 (39503) brings a new quote list made by its class name.
    int nStep = 0;
    const programdriver::Run run = DriveProgram(m_folder->Wide(), 90000,
                                                [&](HWND hMain)
                                                {
                                                    const bool bGrid = FindQuoteGrid(hMain) != nullptr;
                                                    if (nStep == 0 && bGrid)
                                                    {
                                                        PostMessageW(hMain, WM_COMMAND, 33871, 0);
                                                        nStep = 1;
                                                    }
                                                    else if (nStep == 1 && !bGrid)
                                                    {
                                                        PostMessageW(hMain, WM_COMMAND, 39503, 0);
                                                        nStep = 2;
                                                    }
                                                    else if (nStep == 2 && bGrid)
                                                    {
                                                        PostMessageW(hMain, WM_CLOSE, 0, 0);
                                                        nStep = 3;
                                                    }
                                                },
                                                true); // the emptied pane changed the page
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(3, nStep) << "0: no start list, 1: the empty pane did not come, 2: no new quote list";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
TEST_F(QuovexEndToEnd, TheQuoteListsLinkCommandReachesTheMainFrame)
{
    // A chart's request to link every pane (WM_USER + 405, 2) goes from the
    // quote list through the program's pane host to the frame's own link
    // toggle, which stores the new state in the settings.
    int nStep = 0;
    std::wstring strBefore;
    const programdriver::Run run = DriveProgram(m_folder->Wide(), 90000,
                                                [&](HWND hMain)
                                                {
                                                    HWND hGrid = FindQuoteGrid(hMain);
                                                    if (nStep == 0 && hGrid != nullptr)
                                                    {
                                                        strBefore = IniText(UserIni(), L"Login", L"LinkWnd");
                                                        PostMessageW(GetParent(hGrid), WM_USER + 405, 2, 0);
                                                        nStep = 1;
                                                    }
                                                    else if (nStep == 1 &&
                                                             IniText(UserIni(), L"Login", L"LinkWnd") != strBefore)
                                                    {
                                                        PostMessageW(hMain, WM_CLOSE, 0, 0);
                                                        nStep = 2;
                                                    }
                                                });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(2, nStep) << "0: no quote list, 1: the link setting never changed";
    EXPECT_NE(L"1", strBefore);
    EXPECT_EQ(L"1", IniText(UserIni(), L"Login", L"LinkWnd"));
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The registered goods of the demo user, as the simulator lists them.
std::string Registered(outsidetest::InfoSimulator& sim)
{
    return sim.Control("registered demo");
}

TEST_F(QuovexEndToEnd, AServerOutageShowsAsABreakAndTheTerminalLogsInAgainWhenItIsBack)
{
    // The push link's pause between attempts made short: the test waits for states.
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUOVEX_TIMER_PERIODS", L"Hollivar.RetryDelay=200"));
    const std::wstring strBroken = L"\u7f51\u7edc\u4e2d\u65ad", strNormal = L"\u7f51\u7edc\u6b63\u5e38";
    int nStep = 0;
    std::string strShownBefore, strShownAfter;
    std::vector<DWORD> gridAfter;
    DWORD dwProcessId = 0;
    const programdriver::Run run = DriveProgram(
        m_folder->Wide(), 120000,
        [&](HWND hMain)
        {
            if (dwProcessId == 0)
                GetWindowThreadProcessId(hMain, &dwProcessId);
            const HWND hGrid = FindQuoteGrid(hMain);
            const std::wstring strNet = quovexrun::StatusPaneText(GetDlgItem(hMain, 0xE801), dwProcessId, 3);
            switch (nStep)
            {
            case 0: // logged in, pushes flowing, the start page's goods registered
                if (hGrid == nullptr || strNet != strNormal || m_sim.Control("pushers demo") != "OK 1")
                    return;
                strShownBefore = Registered(m_sim);
                if (strShownBefore.size() <= 3)
                    return;
                m_sim.Stop();
                nStep = 1;
                return;
            case 1: // the status shows the break
                if (strNet != strBroken)
                    return;
                m_sim.Restart(); // a fresh server on the same ports
                nStep = 2;
                return;
            case 2: // logged in again, the link shown as normal, the goods shown registered again
                if (m_sim.Control("count 105 1") != "OK 1" || m_sim.Control("pushers demo") != "OK 1" ||
                    strNet != strNormal || Registered(m_sim) != strShownBefore || hGrid == nullptr)
                    return;
                strShownAfter = Registered(m_sim);
                gridAfter = quovexrun::CapturePixels(hGrid);
                nStep = 3;
                return;
            case 3: // prices move again
                if (hGrid == nullptr || quovexrun::CapturePixels(hGrid) == gridAfter)
                    return;
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                nStep = 4;
                return;
            default:
                return;
            }
        });
    SetEnvironmentVariableW(L"QUOVEX_TIMER_PERIODS", nullptr);
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(4, nStep) << "0: no login, 1: no break shown, 2: no new login or registration, 3: prices did not move"
                        << "\nthe simulator's log:\n"
                        << m_sim.Log();
    EXPECT_EQ(strShownBefore, strShownAfter);
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The start page: the Shanghai futures list with the first copper contract's
// day K-line beside it; the pushed prices stopped and the chart still, a trade
// of that goods redraws the chart.
TEST_F(QuovexEndToEnd, TheStartPagesKLineFollowsTrades)
{
    const std::string strCopper = m_sim.Control("find cu2701");
    HWND hChart = nullptr;
    int nStep = 0; // 0 chart painted, 1 still, 2 traded, 3 changed, 4 closed
    std::vector<DWORD> first, last;
    int cx = 0, cy = 0;
    DWORD dwChange = 0, dwTraded = 0;
    const programdriver::Run run = DriveProgram(
        m_folder->Wide(), 90000,
        [&](HWND hMain)
        {
            if (nStep == 4)
                return;
            // The page's windows are made again as the start page loads.
            hChart = FindChartPane(hMain);
            if (hChart == nullptr)
                return;
            const std::vector<DWORD> pixels = quovexrun::CapturePixels(hChart, &cx, &cy);
            if (nStep == 0)
            {
                // Painted: more than the background.
                if (std::set<DWORD>(pixels.begin(), pixels.end()).size() < 4 ||
                    m_sim.Control("registered demo").find(" 327") == std::string::npos)
                    return;
                first = pixels;
                EXPECT_EQ("OK", m_sim.Control("rate 0").substr(0, 2));
                EXPECT_EQ("OK", m_sim.Control("breadth 0").substr(0, 2));
                last = pixels;
                dwChange = GetTickCount();
                nStep = 1;
                return;
            }
            if (nStep == 1)
            {
                if (pixels != last)
                {
                    last = pixels;
                    dwChange = GetTickCount();
                    return;
                }
                if (GetTickCount() - dwChange < 1500)
                    return;
                const std::string strTrade = m_sim.Control("trade demo 327 3 60");
                EXPECT_EQ("OK", strTrade.substr(0, 2)) << strTrade;
                dwTraded = GetTickCount();
                nStep = 2;
                return;
            }
            if (nStep == 2 && pixels != last)
                nStep = 3;
            if (nStep == 3 || GetTickCount() - dwTraded > 10000)
            {
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                nStep = 4;
            }
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ("OK 327", strCopper) << "the page's chart goods is the first copper contract";
    EXPECT_NE(nullptr, hChart) << "the page shows no chart";
    EXPECT_GE(nStep, 3) << "0: the chart was not painted, 1: it did not stand still, 2: the trade did not redraw it";
    EXPECT_GT(cx, 100);
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The columns of a band of rows (from nTop to nBottom, device rows) that hold
// a pixel of the colour.
int ColumnsWithColour(const std::vector<DWORD>& pixels, int cx, int nTop, int nBottom, DWORD crPixel)
{
    int nColumns = 0;
    for (int x = 0; x < cx; x++)
        for (int y = nTop; y < nBottom; y++)
            if (pixels[(size_t)y * cx + x] == crPixel)
            {
                nColumns++;
                break;
            }
    return nColumns;
}

// The start page's chart as it first opens: under the day K-line the volume
// chart draws a bar for each day of the server's history, in the rising colour
// (red) for a day that closed above its open and the falling colour (green) for
// one that closed below it, as the candles above. (The two-way volume chart
// found no buy and sell split in those bars and left the panel black; the
// volume chart once drew every day red.)
TEST_F(QuovexEndToEnd, TheStartPageShowsVolumeBarsUnderItsKLine)
{
    const DWORD kVolumeRed = 0xFF0000;   // the volume chart's rising colour as the screen gives it
    const DWORD kVolumeGreen = 0x008000; // its falling colour
    int nBestRising = 0, nBestFalling = 0, cx = 0, cy = 0;
    bool bDone = false;
    const DWORD dwStart = GetTickCount();
    const programdriver::Run run = DriveProgram(
        m_folder->Wide(), 90000,
        [&](HWND hMain)
        {
            if (bDone)
                return;
            HWND hChart = FindChartPane(hMain);
            if (hChart != nullptr)
            {
                const std::vector<DWORD> pixels = quovexrun::CapturePixels(hChart, &cx, &cy);
                if (!pixels.empty())
                {
                    // The lower panel: the pane's lowest third (the K-line takes two shares of three),
                    // above the time axis band.
                    const int nRising = ColumnsWithColour(pixels, cx, cy * 7 / 10, cy * 93 / 100, kVolumeRed);
                    const int nFalling = ColumnsWithColour(pixels, cx, cy * 7 / 10, cy * 93 / 100, kVolumeGreen);
                    if (nRising + nFalling > nBestRising + nBestFalling)
                    {
                        nBestRising = nRising;
                        nBestFalling = nFalling;
                    }
                }
            }
            if ((nBestRising + nBestFalling > 40 && nBestRising > 0 && nBestFalling > 0) ||
                GetTickCount() - dwStart > 60000)
            {
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                bDone = true;
            }
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_GT(cx, 100) << "the page shows no chart";
    EXPECT_GT(nBestRising + nBestFalling, 40) << "columns of the lower panel with volume bars";
    // The simulator's days move both ways.
    EXPECT_GT(nBestRising, 0) << "columns with rising days";
    EXPECT_GT(nBestFalling, 0) << "columns with falling days";
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The news pane's title list of the main window (control 1048), null when none.
HWND FindNewsList(HWND hMain)
{
    HWND hFound = nullptr;
    EnumChildWindows(
        hMain,
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            wchar_t szClass[16] = {};
            GetClassNameW(hWnd, szClass, 16);
            if (GetDlgCtrlID(hWnd) == 1048 && lstrcmpiW(szClass, L"ListBox") == 0)
            {
                *reinterpret_cast<HWND*>(lParam) = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&hFound));
    return hFound;
}

// Chooses the news menu entries in turn (one every 1.5 s) until a news pane lists titles.
class CNewsEntryStepper
{
public:
    // The news pane's list once it lists titles, else nullptr; *pbGaveUp after 12 entries without titles.
    HWND ListWithTitles(HWND hMain, bool* pbGaveUp)
    {
        *pbGaveUp = false;
        HWND hList = FindNewsList(hMain);
        if (hList != nullptr && SendMessageW(hList, LB_GETCOUNT, 0, 0) > 0)
            return hList;
        if (GetTickCount() < m_dwNext)
            return nullptr;
        if (m_nEntry < 12)
        {
            PostMessageW(hMain, WM_COMMAND, 19999 + m_nEntry++, 0);
            m_dwNext = GetTickCount() + 1500;
        }
        else
            *pbGaveUp = true;
        return nullptr;
    }

private:
    int m_nEntry = 0;
    DWORD m_dwNext = 0;
};

// A visible news text window of the process (a top-level window with the text box 1211).
HWND FindNewsTextWindow(HWND hMain)
{
    struct Search
    {
        DWORD dwProcessId;
        HWND hMain;
        HWND hFound;
    } search = {0, hMain, nullptr};
    GetWindowThreadProcessId(hMain, &search.dwProcessId);
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL
        {
            Search* p = reinterpret_cast<Search*>(lParam);
            DWORD dwProcessId = 0;
            GetWindowThreadProcessId(hWnd, &dwProcessId);
            if (dwProcessId == p->dwProcessId && hWnd != p->hMain && IsWindowVisible(hWnd) &&
                GetDlgItem(hWnd, 1211) != nullptr)
            {
                p->hFound = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The .ctt files below a folder.
int CountContentFiles(const std::wstring& strFolder)
{
    int n = 0;
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((strFolder + L"\\*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    do
    {
        const std::wstring strName = data.cFileName;
        if (strName == L"." || strName == L"..")
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            n += CountContentFiles(strFolder + L"\\" + strName);
        else if (strName.size() > 4 && lstrcmpiW(strName.c_str() + strName.size() - 4, L".ctt") == 0)
            n++;
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
    return n;
}

TEST_F(QuovexEndToEnd, AClickOnANewsTitleShowsItsText)
{
    // News menu entries in turn until one lists titles; its first title double-clicked; the text window shows
    // the server's text (not the waiting text) and the text is kept in a content file.
    int nStep = 0;
    CNewsEntryStepper entries;
    std::wstring strText, strCaption;
    const programdriver::Run run = DriveProgram(
        m_folder->Wide(), 90000,
        [&](HWND hMain)
        {
            if (nStep == 3)
                return;
            if (nStep == 0 && FindQuoteGrid(hMain) != nullptr)
                nStep = 1;
            if (nStep == 1)
            {
                bool bGaveUp = false;
                HWND hList = entries.ListWithTitles(hMain, &bGaveUp);
                if (hList != nullptr)
                {
                    SendMessageW(hList, LB_SETCURSEL, 0, 0);
                    PostMessageW(GetParent(hList), WM_COMMAND, MAKEWPARAM(1048, LBN_DBLCLK), (LPARAM)hList);
                    nStep = 2;
                }
                else if (bGaveUp)
                {
                    PostMessageW(hMain, WM_CLOSE, 0, 0);
                    nStep = 3;
                }
                return;
            }
            if (nStep == 2)
            {
                HWND hText = FindNewsTextWindow(hMain);
                if (hText == nullptr)
                    return;
                // Another process's edit: its text comes by WM_GETTEXT.
                wchar_t sz[2048] = {};
                DWORD_PTR dwResult = 0;
                SendMessageTimeoutW(GetDlgItem(hText, 1211), WM_GETTEXT, 2048, (LPARAM)sz, SMTO_ABORTIFHUNG, 2000,
                                    &dwResult);
                strText = sz;
                if (strText.empty() || strText.find(L"正在从网络中传输数据") != std::wstring::npos)
                    return;
                GetWindowTextW(hText, sz, 2048);
                strCaption = sz;
                PostMessageW(hMain, WM_CLOSE, 0, 0);
                nStep = 3;
            }
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(3, nStep) << "1: no news entry listed titles, 2: no text window";
    EXPECT_FALSE(strText.empty());
    EXPECT_EQ(std::wstring::npos, strText.find(L"网络忙")) << Narrow(strText);
    EXPECT_FALSE(strCaption.empty());
    EXPECT_GE(CountContentFiles(m_folder->Wide()), 1);
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// Enter on a row of the start page's quote list opens a chart pane of that
// row's goods in the list's place: the list goes and the new pane asks the
// server for the goods' history.
TEST_F(QuovexEndToEnd, EnterOnAQuoteRowOpensAChartPane)
{
    int nStep = 0;
    DWORD dwEntered = 0;
    size_t nLogAtEnter = 0;
    const programdriver::Run run = DriveProgram(m_folder->Wide(), 90000,
                                                [&](HWND hMain)
                                                {
                                                    HWND hGrid = FindQuoteGrid(hMain);
                                                    if (nStep == 0 && hGrid != nullptr)
                                                    {
                                                        nLogAtEnter = m_sim.Log().size();
                                                        PostMessageW(hGrid, WM_KEYDOWN, VK_DOWN, 1);
                                                        PostMessageW(hGrid, WM_KEYDOWN, VK_RETURN, 1);
                                                        dwEntered = GetTickCount();
                                                        nStep = 1;
                                                    }
                                                    else if (nStep == 1 && hGrid == nullptr &&
                                                             m_sim.Log().find("HISTORY goods=", nLogAtEnter) != std::string::npos)
                                                    {
                                                        PostMessageW(hMain, WM_CLOSE, 0, 0);
                                                        nStep = 2;
                                                    }
                                                    else if (nStep == 1 && GetTickCount() - dwEntered > 20000)
                                                    {
                                                        PostMessageW(hMain, WM_CLOSE, 0, 0);
                                                        nStep = 3;
                                                    }
                                                });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(2, nStep) << "0: no start list, 3: no chart pane asked for history after Enter; the log:\n"
                        << m_sim.Log();
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// The start page's K-line and its five-minute command: the chart asks the
// server for the one-minute base its bars are made of; the program's close
// stores the K-line layout (Display_5.gra, five-minute period), and a K-line
// pane made later, by Enter on a row of a list alone, reads it and asks for the
// one-minute base too.
TEST_F(QuovexEndToEnd, TheFiveMinuteCommandAsksTheMinuteBaseAndItsLayoutOutlivesThePane)
{
    const std::wstring strLayout = m_folder->Wide() + L"\\CFG\\demo\\Data\\Graph\\Display_5.gra";

    // The start page: the command once the chart is painted and registered.
    int nStep = 0; // 0 waiting for the chart, 1 command sent, 2 base asked, 3 gave up
    size_t nLogAtCommand = 0;
    DWORD dwSent = 0;
    programdriver::Run run = DriveProgram(
        m_folder->Wide(), 90000,
        [&](HWND hMain)
        {
            if (nStep >= 2)
                return;
            const HWND hChart = FindChartPane(hMain);
            if (nStep == 0)
            {
                if (hChart == nullptr || m_sim.Control("registered demo").find(" 327") == std::string::npos ||
                    m_sim.Log().find("HISTORY goods=327 ") == std::string::npos)
                    return;
                nLogAtCommand = m_sim.Log().size();
                PostMessageW(hChart, WM_COMMAND, MAKEWPARAM(10028, 0), 0);
                dwSent = GetTickCount();
                nStep = 1;
                return;
            }
            if (m_sim.Log().find("HISTORY goods=327 period=1 ", nLogAtCommand) != std::string::npos)
                nStep = 2;
            else if (GetTickCount() - dwSent > 20000)
                nStep = 3;
            if (nStep >= 2)
                PostMessageW(hMain, WM_CLOSE, 0, 0);
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_EQ(2, nStep) << "0: no chart, 3: no one-minute history asked after the command; the log:\n"
                        << m_sim.Log().substr(nLogAtCommand);
    EXPECT_EQ("OK", m_sim.Control("last e 3").substr(0, 2));
    EXPECT_TRUE(run.bEnded);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(strLayout.c_str())) << "no stored K-line layout";

    // The Shanghai futures list alone; Enter on its second row makes a K-line
    // pane, which reads the stored layout and asks for the one-minute base of
    // that goods.
    ASSERT_TRUE(CopyFileW(m_folder->File(L"Data\\SysPage\\SHFE_QUOTE.pag").c_str(),
                          m_folder->File(L"ListPage.pag").c_str(), FALSE));
    ASSERT_TRUE(WritePrivateProfileStringW(L"Login", L"PageFile", L"ListPage.pag", UserIni().c_str()));
    nStep = 0;
    size_t nLogAtEnter = 0;
    DWORD dwEntered = 0;
    run = DriveProgram(m_folder->Wide(), 90000,
                       [&](HWND hMain)
                       {
                           if (nStep >= 2)
                               return;
                           const HWND hGrid = FindQuoteGrid(hMain);
                           if (nStep == 0)
                           {
                               if (hGrid == nullptr)
                                   return;
                               nLogAtEnter = m_sim.Log().size();
                               PostMessageW(hGrid, WM_KEYDOWN, VK_DOWN, 1);
                               PostMessageW(hGrid, WM_KEYDOWN, VK_RETURN, 1);
                               dwEntered = GetTickCount();
                               nStep = 1;
                               return;
                           }
                           const size_t nAt = m_sim.Log().find("HISTORY goods=", nLogAtEnter);
                           if (nAt != std::string::npos)
                           {
                               const std::string strLog = m_sim.Log();
                               const std::string strLine = strLog.substr(nAt, strLog.find('\n', nAt) - nAt);
                               nStep = strLine.find(" period=1 ") != std::string::npos ? 2 : 4;
                           }
                           else if (GetTickCount() - dwEntered > 20000)
                               nStep = 3;
                           if (nStep >= 2)
                               PostMessageW(hMain, WM_CLOSE, 0, 0);
                       });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(2, nStep) << "0: no start list, 3: no history asked after Enter, 4: not the one-minute base; the log:\n"
                        << m_sim.Log().substr(nLogAtEnter);
    EXPECT_TRUE(run.bEnded);
}
} // namespace

namespace
{
// A news title pushed by the server while a news pane lists titles goes on
// top of the pane's list (its filter passes it: the push carries the codes of
// every news menu entry tried).
TEST_F(QuovexEndToEnd, APushedNewsTitleGoesOnTopOfTheNewsPane)
{
    int nStep = 0;
    CNewsEntryStepper entries;
    DWORD dwPushed = 0;
    long nKey = -1;
    LRESULT nTop = -1;
    std::string strPushAnswer;
    const programdriver::Run run = DriveProgram(
        m_folder->Wide(), 90000,
        [&](HWND hMain)
        {
            if (nStep == 3)
                return;
            if (nStep == 0 && FindQuoteGrid(hMain) != nullptr)
                nStep = 1;
            if (nStep == 1)
            {
                bool bGaveUp = false;
                if (entries.ListWithTitles(hMain, &bGaveUp) != nullptr)
                {
                    strPushAnswer = m_sim.Control("news-push * type=1 typetext=\"CJ JYS QH YB CU GN GJ GG HG\" "
                                                  "title=推送到窗格的新闻");
                    nKey = strPushAnswer.compare(0, 3, "OK ") == 0 ? atol(strPushAnswer.c_str() + 3) : -1;
                    dwPushed = GetTickCount();
                    nStep = 2;
                }
                else if (bGaveUp)
                {
                    PostMessageW(hMain, WM_CLOSE, 0, 0);
                    nStep = 3;
                }
                return;
            }
            if (nStep == 2)
            {
                HWND hList = FindNewsList(hMain);
                nTop = hList != nullptr ? SendMessageW(hList, LB_GETITEMDATA, 0, 0) : -1;
                if (nTop == nKey || GetTickCount() - dwPushed > 20000)
                {
                    PostMessageW(hMain, WM_CLOSE, 0, 0);
                    nStep = 3;
                }
            }
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(3, nStep) << "1: no news entry listed titles";
    ASSERT_GT(nKey, 0) << strPushAnswer;
    EXPECT_EQ(nTop, nKey) << "the pushed title is not on top; the log:\n" << m_sim.Log();
    EXPECT_TRUE(run.bEnded);
}
} // namespace
