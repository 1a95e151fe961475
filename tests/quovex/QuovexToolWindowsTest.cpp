// The terminal's tool windows as a user opens them, against the information
// simulator: each opens by its owner, wholly on the screen, at its full size;
// the menu bar and the analysis dialogs take real mouse clicks.
#include "OutsideTestSupport.h"
#include "ProgramDriver.h"
#include "QuovexRun.h"
#include "SimLaunch.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// The centre of the analysis menu (分析) on the start page's menu bar.
const int ANALYSIS_MENU_X = 430;

class QuovexToolWindows : public ::testing::Test
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<tempfolder::TempFolder> m_folder;
    DWORD m_dwProcessId = 0;

    void SetUp() override
    {
        m_sim.Start("--user demo: --rate 100");
        m_folder.reset(new tempfolder::TempFolder(L"QuovexToolWindows"));
        ASSERT_TRUE(m_folder->IsValid());
        ASSERT_TRUE(
            quovexrun::PrepareProgramFolder(simlaunch::DosPath(QUOVEX_PROGRAM_DIR), m_folder->Wide(), m_sim.Port()));
    }

    // Runs the program; once the start page shows its list and chart, onPage
    // drives it at each idle until it returns false (the window is then closed).
    programdriver::Run Drive(const std::function<bool(HWND hMain, HWND hChart)>& onPage)
    {
        HWND hMain = nullptr;
        bool bBox = false, bClosed = false;
        auto onIdle = [&]() -> bool
        {
            if (bBox)
                return false;
            if (hMain == nullptr)
                hMain = quovexrun::FindMainWindow(m_dwProcessId);
            if (hMain == nullptr || bClosed)
                return true;
            // Driven once the start is over: the start page open and painted.
            if (!quovexrun::StartPageShown(hMain))
                return true;
            HWND hChart = quovexrun::FindChartPane(hMain);
            if (!onPage(hMain, hChart))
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
        programdriver::Run run = programdriver::RunProgram(m_folder->File(L"Quovex.exe"), L"", m_folder->Wide(),
                                                           120000, onIdle, onBox, &m_dwProcessId);
        for (const auto& box : run.boxes)
            ADD_FAILURE() << "message box: " << quovexrun::BoxReport(box.strCaption, box.strText);
        return run;
    }

    // A visible top-level dialog window of the program other than the ones given.
    HWND NewDialog(const std::vector<HWND>& known) const
    {
        struct Search
        {
            DWORD dwProcessId;
            const std::vector<HWND>* pKnown;
            HWND hFound;
        } search{m_dwProcessId, &known, nullptr};
        EnumWindows(
            [](HWND hWnd, LPARAM lParam) -> BOOL
            {
                Search* p = reinterpret_cast<Search*>(lParam);
                DWORD dwPid = 0;
                GetWindowThreadProcessId(hWnd, &dwPid);
                WCHAR szClass[16] = {};
                GetClassNameW(hWnd, szClass, 16);
                if (dwPid != p->dwProcessId || lstrcmpW(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd))
                    return TRUE;
                for (HWND h : *p->pKnown)
                    if (h == hWnd)
                        return TRUE;
                p->hFound = hWnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.hFound;
    }
    HWND MenuPopup() const { return quovexrun::FindProcessWindow(m_dwProcessId, L"#32768"); }
};

using quovexrun::ClickAt;
using quovexrun::SendKey;
POINT Centre(HWND hWnd)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}
// A click on an item of the main window's menu bar, by its centre.
void ClickMenuBar(HWND hMain, int x)
{
    POINT ptClient = {0, 0};
    ClientToScreen(hMain, &ptClient);
    RECT rcWindow;
    GetWindowRect(hMain, &rcWindow);
    ClickAt({rcWindow.left + x, ptClient.y - GetSystemMetrics(SM_CYMENU) / 2});
}
HWND FocusOf(HWND hWnd)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(hWnd, nullptr), &info) ? info.hwndFocus : nullptr;
}
HWND CaptureOf(HWND hWnd)
{
    GUITHREADINFO info = {sizeof(info)};
    return GetGUIThreadInfo(GetWindowThreadProcessId(hWnd, nullptr), &info) ? info.hwndCapture : nullptr;
}
// The rows of the chart's client area drawn across most of its width in one
// colour other than its background, away from its top and bottom edges: the
// boundaries between its graphs, the middle row of each.
std::vector<int> BoundaryRows(HWND hChart)
{
    int cx = 0, cy = 0;
    const std::vector<DWORD> pixels = quovexrun::CapturePixels(hChart, &cx, &cy);
    std::vector<int> rows;
    if (pixels.empty())
        return rows;
    const DWORD dwBack = quovexrun::CommonestColour(pixels);
    int nRunStart = -1;
    for (int y = cy / 10; y <= cy - cy / 10; y++)
    {
        bool bLine = false;
        if (y < cy - cy / 10)
        {
            std::map<DWORD, int> row;
            for (int x = 0; x < cx; x++)
                row[pixels[(size_t)y * cx + x]]++;
            for (const auto& count : row)
                bLine = bLine || (count.first != dwBack && count.second * 10 >= cx * 8);
        }
        if (bLine && nRunStart < 0)
            nRunStart = y;
        else if (!bLine && nRunStart >= 0)
        {
            rows.push_back((nRunStart + y - 1) / 2);
            nRunStart = -1;
        }
    }
    return rows;
}
// The first child of the dialog of the class (and text, when given).
HWND ChildOf(HWND hDialog, LPCWSTR pszClass, LPCWSTR pszText = nullptr)
{
    for (HWND h = GetWindow(hDialog, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT))
    {
        WCHAR szClass[32] = {}, szText[32] = {};
        GetClassNameW(h, szClass, 32);
        GetWindowTextW(h, szText, 32);
        if (lstrcmpiW(szClass, pszClass) == 0 && IsWindowVisible(h) && IsWindowEnabled(h) &&
            (pszText == nullptr || lstrcmpW(szText, pszText) == 0))
            return h;
    }
    return nullptr;
}

RECT WorkArea()
{
    RECT rc;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}
bool Inside(const RECT& rcInner, const RECT& rcOuter)
{
    return rcInner.left >= rcOuter.left && rcInner.top >= rcOuter.top && rcInner.right <= rcOuter.right &&
           rcInner.bottom <= rcOuter.bottom;
}
std::string Text(const RECT& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "-" + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

// The chart clicked and F7 (the cursor): the bar-data window opens in the
// chart's bottom-right corner, wholly in the work area, its grid of values
// wholly in its client area.
TEST_F(QuovexToolWindows, TheBarDataWindowOpensInItsChartOnTheScreen)
{
    int nStep = 0;
    DWORD dwStepStart = 0;
    HWND hBarData = nullptr;
    RECT rcBarData = {}, rcChart = {}, rcClient = {}, rcGrid = {};
    const programdriver::Run run = Drive(
        [&](HWND hMain, HWND hChart) -> bool
        {
            switch (nStep)
            {
            case 0:
                SetForegroundWindow(hMain);
                ClickAt(Centre(hChart));
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            case 1:
                if (FocusOf(hMain) != hChart)
                    return GetTickCount() - dwStepStart < 10000;
                SendKey(VK_F7);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            case 2:
            {
                hBarData = NewDialog({hChart});
                HWND hGrid = hBarData != nullptr ? GetWindow(hBarData, GW_CHILD) : nullptr;
                if (hGrid == nullptr)
                    return GetTickCount() - dwStepStart < 10000;
                GetWindowRect(hBarData, &rcBarData);
                GetWindowRect(hChart, &rcChart);
                GetClientRect(hBarData, &rcClient);
                GetWindowRect(hGrid, &rcGrid);
                MapWindowPoints(nullptr, hBarData, reinterpret_cast<LPPOINT>(&rcGrid), 2);
                SendKey(VK_F7);
                nStep = 3;
                return false;
            }
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_EQ(3, nStep) << "1: the chart did not take the keyboard, 2: no bar-data window";
    EXPECT_TRUE(Inside(rcBarData, WorkArea())) << Text(rcBarData) << " in the work area " << Text(WorkArea());
    EXPECT_TRUE(Inside(rcBarData, rcChart)) << Text(rcBarData) << " in its chart " << Text(rcChart);
    EXPECT_GT(rcBarData.left, (rcChart.left + rcChart.right) / 2) << "in the chart's right half";
    EXPECT_GT(rcBarData.top, (rcChart.top + rcChart.bottom) / 2) << "in the chart's lower half";
    EXPECT_TRUE(Inside(rcGrid, rcClient)) << "the values' grid " << Text(rcGrid) << " in " << Text(rcClient);
    EXPECT_TRUE(run.bEnded);
}

// 分析 → 条件选股 (a click on the menu bar, the item chosen by keys): the
// stock selection window opens over the main window, wholly in the work area.
TEST_F(QuovexToolWindows, StockSelectionOpensOverTheMainWindow)
{
    int nStep = 0;
    DWORD dwStepStart = 0;
    RECT rcDialog = {}, rcMain = {};
    const programdriver::Run run = Drive(
        [&](HWND hMain, HWND hChart) -> bool
        {
            switch (nStep)
            {
            case 0:
                SetForegroundWindow(hMain);
                ClickAt(Centre(hChart));
                ClickMenuBar(hMain, ANALYSIS_MENU_X);
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            case 1:
                if (MenuPopup() == nullptr)
                    return GetTickCount() - dwStepStart < 10000;
                // 刷新全部窗口, 预警设置, 条件选股.
                for (int i = 0; i < 3; i++)
                    SendKey(VK_DOWN);
                SendKey(VK_RETURN);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            case 2:
            {
                HWND hDialog = NewDialog({hChart});
                if (hDialog == nullptr)
                    return GetTickCount() - dwStepStart < 10000;
                GetWindowRect(hDialog, &rcDialog);
                GetWindowRect(hMain, &rcMain);
                PostMessageW(hDialog, WM_CLOSE, 0, 0);
                nStep = 3;
                return false;
            }
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_EQ(3, nStep) << "1: no menu, 2: no stock selection window";
    EXPECT_TRUE(Inside(rcDialog, WorkArea())) << Text(rcDialog) << " in the work area " << Text(WorkArea());
    // Centred over the main window (the main window fills the screen: the same centre, to a pixel or two).
    EXPECT_LE(std::abs((rcDialog.left + rcDialog.right) - (rcMain.left + rcMain.right)), 4) << Text(rcDialog);
    EXPECT_LE(std::abs((rcDialog.top + rcDialog.bottom) - (rcMain.top + rcMain.bottom)), 4) << Text(rcDialog);
    EXPECT_TRUE(run.bEnded);
}

// With the pointer resting on the chart's boundary between its graphs (where
// the chart takes the mouse to offer the boundary's drag): one click on the
// menu bar opens the analysis menu, and the formula manager and the formula
// editor it opens take real clicks: a click in the list and in an edit moves
// the keyboard there, a click on 取消 and on 关闭 closes them.
TEST_F(QuovexToolWindows, TheMenuBarAndTheFormulaDialogsTakeOneClick)
{
    int nStep = 0;
    DWORD dwStepStart = 0;
    HWND hManager = nullptr, hEditor = nullptr, hChartSeen = nullptr;
    int nBoundaryRow = -1, nNudges = 0;
    POINT ptBoundary = {};
    bool bBoundaryHeld = false, bListFocused = false, bEditFocused = false, bEditorClosed = false, bManagerClosed = false;
    const programdriver::Run run = Drive(
        [&](HWND hMain, HWND hChart) -> bool
        {
            hChartSeen = hChart;
            const bool bWaiting = GetTickCount() - dwStepStart < 10000;
            switch (nStep)
            {
            case 0:
            {
                SetForegroundWindow(hMain);
                ClickAt(Centre(hChart));
                // The pointer put on the boundary between the chart's two graphs.
                const std::vector<int> rows = BoundaryRows(hChart);
                if (rows.empty())
                    return false;
                nBoundaryRow = rows.front();
                ptBoundary = {0, nBoundaryRow};
                ClientToScreen(hChart, &ptBoundary);
                ptBoundary.x = Centre(hChart).x;
                SetCursorPos(ptBoundary.x, ptBoundary.y);
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            }
            case 1:
            {
                // The chart took the mouse to offer the boundary's drag. Until it
                // has, the pointer moves between the boundary's two rows, as a
                // resting hand does: the cursor does not stay where it was put
                // (see ClickAt), and a move the chart let pass while it took in
                // data leaves it no other move to answer.
                if (CaptureOf(hMain) != hChart)
                {
                    nNudges++;
                    SetCursorPos(ptBoundary.x, ptBoundary.y + nNudges % 2);
                    return bWaiting;
                }
                bBoundaryHeld = true;
                ClickMenuBar(hMain, ANALYSIS_MENU_X);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            }
            case 2:
                if (MenuPopup() == nullptr)
                    return bWaiting;
                // 刷新全部窗口, 预警设置, 条件选股, BIAS 一, BIAS 二, 公式管理器.
                for (int i = 0; i < 6; i++)
                    SendKey(VK_DOWN);
                SendKey(VK_RETURN);
                dwStepStart = GetTickCount();
                nStep = 3;
                return true;
            case 3:
            {
                hManager = NewDialog({});
                HWND hList = hManager != nullptr ? ChildOf(hManager, L"SysListView32") : nullptr;
                if (hList == nullptr)
                    return bWaiting;
                RECT rc;
                GetWindowRect(hList, &rc);
                ClickAt({rc.left + 40, rc.top + 30});
                dwStepStart = GetTickCount();
                nStep = 4;
                return true;
            }
            case 4:
            {
                HWND hList = ChildOf(hManager, L"SysListView32");
                if (FocusOf(hMain) != hList)
                    return bWaiting;
                bListFocused = true;
                ClickAt(Centre(ChildOf(hManager, L"Button", L"新建")));
                dwStepStart = GetTickCount();
                nStep = 5;
                return true;
            }
            case 5:
            {
                hEditor = NewDialog({hManager});
                HWND hEdit = hEditor != nullptr ? ChildOf(hEditor, L"Edit") : nullptr;
                if (hEdit == nullptr)
                    return bWaiting;
                ClickAt(Centre(hEdit));
                dwStepStart = GetTickCount();
                nStep = 6;
                return true;
            }
            case 6:
                if (FocusOf(hMain) != ChildOf(hEditor, L"Edit"))
                    return bWaiting;
                bEditFocused = true;
                ClickAt(Centre(ChildOf(hEditor, L"Button", L"取消")));
                dwStepStart = GetTickCount();
                nStep = 7;
                return true;
            case 7:
                if (IsWindow(hEditor) && IsWindowVisible(hEditor))
                    return bWaiting;
                bEditorClosed = true;
                // The manager takes input again once the editor's modal state has ended.
                if (!IsWindowEnabled(hManager) || GetForegroundWindow() != hManager)
                    return bWaiting;
                ClickAt(Centre(ChildOf(hManager, L"Button", L"关闭")));
                dwStepStart = GetTickCount();
                nStep = 8;
                return true;
            case 8:
                if (IsWindow(hManager) && IsWindowVisible(hManager))
                    return bWaiting;
                bManagerClosed = true;
                nStep = 9;
                return false;
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    ASSERT_NE(-1, nBoundaryRow) << "no boundary between the chart's graphs drawn";
    EXPECT_TRUE(bBoundaryHeld) << "the pointer on the boundary (row " << nBoundaryRow << "): the chart took no capture";
    EXPECT_EQ(9, nStep) << "2: one click on the menu bar opened no menu, 3: no formula manager, 5: no editor";
    EXPECT_TRUE(bListFocused) << "a click in the manager's list";
    EXPECT_TRUE(bEditFocused) << "a click in the editor's edit";
    EXPECT_TRUE(bEditorClosed) << "a click on the editor's 取消";
    EXPECT_TRUE(bManagerClosed) << "a click on the manager's 关闭";
    EXPECT_NE(nullptr, hChartSeen);
    EXPECT_TRUE(run.bEnded);
}
// Esc pressed while the chart's bar-data window (F7) or its right-click menu is
// open closes that window or menu only: the page stays, with its chart. Each
// is done twice, since the first Esc that reached the frame would only take a
// snapshot of the page to go back to and the second would go back to it.
TEST_F(QuovexToolWindows, EscapeClosesTheBarDataWindowOrTheChartMenuOnly)
{
    int nStep = 0, nRound = 0;
    DWORD dwStepStart = 0;
    HWND hChartFirst = nullptr, hBarData = nullptr, hChartLast = nullptr, hClicked = nullptr;
    int nBarDataClosed = 0, nMenusClosed = 0;
    std::string strChange;
    bool bF7Again = false;
    const programdriver::Run run = Drive(
        [&](HWND hMain, HWND hChart) -> bool
        {
            if (hChartLast != nullptr && hChart != hChartLast && strChange.empty())
                strChange = "the chart changed at step " + std::to_string(nStep) + " round " +
                            std::to_string(nRound) + (IsWindow(hChartLast) ? " (the old one lives)" : " (the old one gone)");
            hChartLast = hChart;
            const bool bWaiting = GetTickCount() - dwStepStart < 10000;
            switch (nStep)
            {
            case 0:
                SetForegroundWindow(hMain);
                ClickAt(Centre(hChart));
                hClicked = hChart;
                dwStepStart = GetTickCount();
                nStep = 1;
                return true;
            case 1:
                // The chart has the keyboard: F7 shows the cursor and the bar-data window.
                if (FocusOf(hMain) != hChart)
                {
                    // A start page made again while it opened: its new chart clicked.
                    if (nRound == 0 && hChart != hClicked)
                    {
                        ClickAt(Centre(hChart));
                        hClicked = hChart;
                    }
                    return bWaiting;
                }
                if (nRound == 0)
                {
                    hChartFirst = hChart;
                    strChange.clear();
                }
                SendKey(VK_F7);
                dwStepStart = GetTickCount();
                nStep = 2;
                return true;
            case 2:
                hBarData = NewDialog({});
                if (hBarData == nullptr)
                {
                    // A chart still without its bars shows no cursor: F7 again once they may have come.
                    if (GetTickCount() - dwStepStart > 3000 && !bF7Again)
                    {
                        SendKey(VK_F7);
                        bF7Again = true;
                    }
                    return bWaiting;
                }
                bF7Again = false;
                SendKey(VK_ESCAPE);
                dwStepStart = GetTickCount();
                nStep = 3;
                return true;
            case 3:
                if (IsWindow(hBarData) && IsWindowVisible(hBarData))
                    return bWaiting;
                nBarDataClosed++;
                dwStepStart = GetTickCount();
                nStep = ++nRound < 2 ? 1 : 4;
                return true;
            case 4:
                // The chart's right-click menu.
                if (hChart != hChartFirst)
                    return false;
                ClickAt(Centre(hChart), true);
                dwStepStart = GetTickCount();
                nStep = 5;
                return true;
            case 5:
                if (MenuPopup() == nullptr)
                    return bWaiting;
                SendKey(VK_ESCAPE);
                dwStepStart = GetTickCount();
                nStep = 6;
                return true;
            case 6:
                if (MenuPopup() != nullptr)
                    return bWaiting;
                nMenusClosed++;
                dwStepStart = GetTickCount();
                nStep = ++nRound < 4 ? 4 : 7;
                return true;
            case 7:
                // The menu's end settled: the keyboard back with the same chart.
                if (FocusOf(hMain) != hChart && hChart == hChartFirst)
                    return bWaiting;
                nStep = 8;
                return false;
            }
            return false;
        });
    ASSERT_TRUE(run.bStarted);
    EXPECT_EQ(2, nBarDataClosed) << "the bar-data window closed by Esc";
    EXPECT_EQ(2, nMenusClosed) << "the chart's menu closed by Esc";
    EXPECT_EQ(8, nStep) << "1: the chart did not take the keyboard, 2: no bar-data window, 5: no menu";
    EXPECT_EQ(hChartFirst, hChartLast) << "the page went back: its chart was made again; " << strChange;
    EXPECT_TRUE(run.bEnded);
}
} // namespace
