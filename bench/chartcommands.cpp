// The chart pane's commands: a 900 x 600 pane with a K-line of 2,000 day bars
// read by the history cache from a user folder of the benchmark's own and three
// graphs beneath it (two-way volume, "VOLUME", "MACD"). Figures, each with the
// pane's repaint (through its off-screen bitmap): a period change (SetPeriod
// with redraw, day and week by turns), a K-line replaced through the K-line
// command's road (ChangeMainGraph), a rebuild with four windows, a
// K-line made by its graph type, the K-line slot's layout read from its file by
// the layout walk; beside them the repaint alone in the same run. Goal: each
// within 3 x the repaint and under 100 ms.
#include "BenchResult.h"
#include "AppMode.h"
#include "BenchChartPane.h"
#include "BenchClock.h"
#include "ChartIds.h"
#include "Clock.h"
#include "DulVolumeGraph.h"
#include "GoodsManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "HistoryBenchSupport.h"
#include "KChart.h"
#include "LanguageScope.h"
#include "PeriodRecord.h"
#include "SelfGraph.h"
#include "UserDir.h"

#include "FrameWnd.h"
#include "SafeFile.h"
#include "WinApp.h"

#include <string>
#include <vector>

namespace
{
const int PANE_WIDTH = 900;
const int PANE_HEIGHT = 600;
const int BARS = 2000;
const WORD GOODS = 1234;
const int ROUNDS = 20;


void Repaint(CGraphPane* pPane)
{
    pPane->InvalidateRect(NULL, FALSE);
    pPane->UpdateWindow();
}
} // namespace

int main()
{
    CWinApp app("chartcommands bench");
    testsupport::LanguageScope language("QuovexChinese.dll");
    if (!language.Loaded())
    {
        bench::Error("no language library\n");
        return 1;
    }
    bench::ChartBenchData data(L"chartcommands", GOODS, BARS, 1704124800 - 3 * 365 * 86400);
    if (!data.Ready())
        return 1;

    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane =
        bench::MakeChartPane("chartcommands bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, PANE_WIDTH, PANE_HEIGHT),
                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), GOODS, &pFrame);
    if (pPane == NULL)
        return 1;
    pPane->m_nBarCount = BARS;
    const CRect rcAll(0, PANE_HEIGHT, PANE_WIDTH, 0);
    pPane->m_arGraphs.Add(new CKChart(rcAll, pPane));
    pPane->m_arGraphs.Add(new CDulVolumeGraph(rcAll, pPane));
    pPane->m_arGraphs.Add(new CSelfGraph(rcAll, pPane, "VOLUME"));
    pPane->m_arGraphs.Add(new CSelfGraph(rcAll, pPane, "MACD"));
    pPane->LayoutInClient(FALSE);
    pFrame->ShowWindow(SW_SHOW);
    Repaint(pPane);
    CKChart* pKLine = (CKChart*)pPane->GetGraph(0);
    if (pKLine->m_iCurrentScreenDataCount < 100)
    {
        bench::Error("the K-line holds %d bars\n", pKLine->m_iCurrentScreenDataCount);
        return 1;
    }

    // The repaint alone.
    double fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        Repaint(pPane);
    ::GdiFlush();
    const double fRepaint = bench::MillisecondsSince(fStart) / ROUNDS;

    // Period changes with their redraw: day and week by turns.
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        pPane->SetPeriod(r % 2 == 0 ? 7200 : 1440, TRUE);
    ::GdiFlush();
    const double fPeriod = bench::MillisecondsSince(fStart) / ROUNDS;
    if (pPane->m_nPeriod != 1440)
        pPane->SetPeriod(1440, TRUE);

    // The K-line replaced in place (a new chart reading its bars again), then repainted.
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
    {
        pPane->ChangeMainGraph(0, "K", pPane->GetGraph(0)->m_rectGraph);
        Repaint(pPane);
    }
    ::GdiFlush();
    const double fReplace = bench::MillisecondsSince(fStart) / ROUNDS;

    // Four windows from the graph-name list (the command repaints).
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
        pPane->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRAPH_COUNT_FIRST + 3, 0), 0);
    ::GdiFlush();
    const double fCount = bench::MillisecondsSince(fStart) / ROUNDS;

    // A K-line made by its graph type (the chart, its indicator overlay and the
    // sub-graphs by name), repainted.
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
    {
        pPane->SetGraphType(GRAPH_KLINE);
        Repaint(pPane);
    }
    ::GdiFlush();
    const double fType = bench::MillisecondsSince(fStart) / ROUNDS;

    // The K-line slot's stored layout read from its file by the Enter key's walk
    // from the slot before it, repainted.
    pPane->m_byLayoutSlot = 5;
    pPane->SaveLayoutSlot(FALSE);
    if (!Gf_FileExists(Gf_GetUserFilePath("Data\\Graph\\Display_5.gra")))
    {
        bench::Error("no stored K-line layout\n");
        return 1;
    }
    fStart = bench::Now();
    for (int r = 0; r < ROUNDS; r++)
    {
        pPane->m_byLayoutSlot = 4;
        pPane->SwitchLayout(-1);
        Repaint(pPane);
    }
    ::GdiFlush();
    const double fSwitch = bench::MillisecondsSince(fStart) / ROUNDS;
    if (pPane->m_byLayoutSlot != 5 || pPane->GetGraphType() != GRAPH_KLINE)
    {
        bench::Error("the walk did not reach the K-line layout\n");
        return 1;
    }

    bench::Report("repaint", fRepaint, "ms");
    bench::Report("period_change", fPeriod, "ms");
    bench::Report("period_change_ratio", fRepaint > 0 ? fPeriod / fRepaint : 0.0, "x");
    bench::Report("kline_replace", fReplace, "ms");
    bench::Report("kline_replace_ratio", fRepaint > 0 ? fReplace / fRepaint : 0.0, "x");
    bench::Report("four_windows", fCount, "ms");
    bench::Report("four_windows_ratio", fRepaint > 0 ? fCount / fRepaint : 0.0, "x");
    bench::Report("graph_type_kline", fType, "ms");
    bench::Report("graph_type_kline_ratio", fRepaint > 0 ? fType / fRepaint : 0.0, "x");
    bench::Report("switch_layout_from_file", fSwitch, "ms");
    bench::Report("switch_layout_from_file_ratio", fRepaint > 0 ? fSwitch / fRepaint : 0.0, "x");
    // Each within 3 x the repaint and under 100 ms.
    const char* const pszNames[] = {"period_change", "kline_replace", "four_windows", "graph_type_kline",
                                    "switch_layout_from_file"};
    const double fTimes[] = {fPeriod, fReplace, fCount, fType, fSwitch};
    for (int i = 0; i < 5; ++i)
    {
        bench::Goal((std::string(pszNames[i]) + "_ratio").c_str(), fRepaint > 0 ? fTimes[i] / fRepaint : 0.0,
                    bench::GOAL_AT_MOST, 3, "x");
        bench::Goal(pszNames[i], fTimes[i], bench::GOAL_BELOW, 100, "ms");
    }
    pFrame->DestroyWindow();
    return bench::ExitCode();
}
