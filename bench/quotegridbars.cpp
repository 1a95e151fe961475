// A quote list refilled as a group switch refills it (drawing suspended, the
// rows set, drawing resumed and painted), in a list narrowed by a chart beside
// it (697 x 870 of 1040 x 2460 cells: both bars needed) and, as the reference,
// in a list wide enough for every column. The narrow list runs with its bars
// hidden, as the lists' format has them, and shown. Figures: milliseconds per
// refill (median) and the narrow list's share of the reference. (The bars once
// toggled each other through nested resets: 13-20 s for one switch.)
#include "BenchResult.h"
#include "BenchClock.h"
#include "BenchLanguage.h"
#include "QuoteGridCtrl.h"

#include "ModalAnswerer.h"
#include "ResourceHandle.h"
#include "UserDirScope.h"
#include "WinApp.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const int ROUNDS = 15;
const int COLUMNS = 17;
const int COLUMN_WIDTH = 65;
const int ROW_HEIGHT = 20;

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// The median milliseconds of a refill: the row count alternates between two
// groups so that every refill gives the bars a new range.
double RefillMilliseconds(CWnd& host, int cx, int cy, BOOL bBars)
{
    CQuoteGridCtrl grid;
    if (!grid.Create(CRect(0, 0, cx, cy), &host, 1070, WS_CHILD | WS_VISIBLE))
        return -1;
    grid.EnableScrollBars(0, bBars);
    grid.EnableScrollBars(1, bBars);
    grid.SetColumnCount(COLUMNS);
    grid.SetFixedColumnCount(1);
    for (int c = 0; c < COLUMNS; c++)
        grid.SetColumnWidth(c, COLUMN_WIDTH);
    std::vector<double> times;
    for (int nRound = 0; nRound < ROUNDS; nRound++)
    {
        const int nRows = nRound % 2 == 0 ? 124 : 97;
        const double fStart = bench::Now();
        grid.SetRedraw(FALSE);
        grid.SetRowCount(nRows);
        grid.SetFixedRowCount(1);
        for (int r = 0; r < nRows; r++)
            grid.SetRowHeight(r, ROW_HEIGHT);
        grid.SetRedraw(TRUE);
        grid.UpdateWindow();
        PumpMessages();
        times.push_back(bench::MillisecondsSince(fStart));
    }
    grid.DestroyWindow();
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
} // namespace

int main()
{
    CWinApp app("quote grid bars bench");
    CModalRecorder boxes;
    CModalAnswerScope boxScope(&boxes);
    testsupport::UserDirScope userDir(L"quotegridbars");
    // The list's marks come from the language library.
    HINSTANCE hLanguage = bench::LoadLanguageLibrary();
    if (hLanguage == NULL)
    {
        bench::Error("no language library\n");
        return 1;
    }
    AfxSetResourceHandle(hLanguage);
    CWnd host;
    if (!host.CreateEx(0, NULL, "quote grid bars bench", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1300, 900, NULL,
                       NULL))
    {
        bench::Error("no window\n");
        return 1;
    }
    const double fWide = RefillMilliseconds(host, COLUMNS * COLUMN_WIDTH + 40, 870, FALSE);
    const double fHidden = RefillMilliseconds(host, 697, 870, FALSE);
    const double fShown = RefillMilliseconds(host, 697, 870, TRUE);
    if (fWide <= 0 || fHidden < 0 || fShown < 0)
    {
        bench::Error("no grid\n");
        return 1;
    }
    bench::Report("quotegrid_refill_wide_reference", fWide, "ms");
    bench::Report("quotegrid_refill_narrow_bars_hidden", fHidden, "ms");
    bench::Report("quotegrid_refill_narrow_bars_shown", fShown, "ms");
    bench::Report("quotegrid_refill_narrow_hidden_to_reference", fHidden / fWide, "x");
    bench::Report("quotegrid_refill_narrow_shown_to_reference", fShown / fWide, "x");
    host.DestroyWindow();
    if (!boxes.m_boxes.empty())
    {
        bench::Error("a message box was shown\n");
        return 1;
    }
    AfxSetResourceHandle(NULL);
    ::FreeLibrary(hLanguage);
    return bench::ExitCode();
}
