// Reading the newest 500 bars of a history file: a file of 500,000 bars beside
// one of 500 bars in the same run. Reading seeks to the window, so the cost
// must not grow with the file.
#include "BenchResult.h"
#include "GraphData.h"
#include "GoodsManager.h"
#include "HistoryBenchSupport.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace
{
// Both ids go through the same CGraphData object in one run, so the two timings differ in the file
// read and not in the reader's setup.
const WORD GOODS_BIG = 1;
const WORD GOODS_SMALL = 2;
const int BIG_BARS = 500000;
const int SMALL_BARS = 500;
const int WINDOW = 500;
const int ROUNDS = 2000;

// Appends nBars bars in blocks of up to 50,000, reusing one buffer: the big file takes ten
// appends, the small one a single append of 500. The first failed append ends the writing with
// false.
bool WriteBars(CGraphData& data, WORD wGoodsId, int nBars)
{
    std::vector<CPeriodRecord> bars(50000);
    for (int nDone = 0; nDone < nBars;)
    {
        int nStep = nBars - nDone < int(bars.size()) ? nBars - nDone : int(bars.size());
        for (int i = 0; i < nStep; ++i)
        {
            // nDone + i carries the numbering across blocks, so times keep rising by 60. The close
            // is the bar's own index, which makes the last bar of a file hold nBars - 1, the value
            // the timing loop checks for.
            bars[size_t(i)].m_time = 1084325400 + 60 * (nDone + i);
            bars[size_t(i)].m_nClose = nDone + i;
        }
        if (!data.AppendToFile(bars.data(), wGoodsId, 1, nStep))
            return false;
        nDone += nStep;
    }
    return true;
}

// Nanoseconds per read of the newest window.
double TimeNewestWindow(CGraphData& data, WORD wGoodsId, int nExpectedLast)
{
    // One window serves every round, so its allocation stays outside the timed span.
    std::vector<CPeriodRecord> window(WINDOW);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < ROUNDS; ++i)
    {
        // The count is passed by address and checked after the call, so it is set to the full
        // window again before each read.
        int nCount = WINDOW;
        // A short window or a wrong last bar counts as a failure: the big file must end in 499999,
        // the small one in 499. The -1 returned then fails the caller's test for a positive time.
        if (!data.ReadLocalData(wGoodsId, 1, window.data(), &nCount, -1) || nCount != WINDOW ||
            window.back().m_nClose != nExpectedLast)
        {
            fprintf(stderr, "read failed\n");
            return -1;
        }
    }
    QueryPerformanceCounter(&end);
    // Ticks become nanoseconds, then are shared over the rounds: 200,000 ticks at 10 MHz are
    // 20,000,000 ns, or 10,000 ns per read.
    return double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / ROUNDS;
}
}

int main()
{
    historybench::UserFolder folder(L"bench_historyfile");
    if (!folder.IsValid())
    {
        fprintf(stderr, "cannot make the temporary folder\n");
        return 1;
    }

    CGoodsManager goods;
    CGoodsMainInfo records[] = {historybench::MakeGoods(GOODS_BIG, "BIG"),
                                historybench::MakeGoods(GOODS_SMALL, "SMALL")};
    goods.SetAllGoods(records, 2);
    GpGoodsManager = &goods;

    // Stays 1 until both files are written and both timings are positive, so a failure on the way
    // gives a failing exit code.
    int nResult = 1;
    {
        CGraphData data(GOODS_BIG, 1);
        if (WriteBars(data, GOODS_BIG, BIG_BARS) && WriteBars(data, GOODS_SMALL, SMALL_BARS))
        {
            // Warm both files, then measure.
            TimeNewestWindow(data, GOODS_SMALL, SMALL_BARS - 1);
            // The results of these two warming passes are dropped; only the next two are printed.
            TimeNewestWindow(data, GOODS_BIG, BIG_BARS - 1);
            double dSmall = TimeNewestWindow(data, GOODS_SMALL, SMALL_BARS - 1);
            double dBig = TimeNewestWindow(data, GOODS_BIG, BIG_BARS - 1);
            if (dSmall > 0 && dBig > 0)
            {
                printf("newest 500 bars of 500 bars: %.0f ns\n", dSmall);
                printf("newest 500 bars of 500000 bars: %.0f ns\n", dBig);
                printf("large to small file ratio: %.2f x\n", dBig / dSmall);
                nResult = 0;
            }
        }
    }
    // The global points at a local object, so it is cleared before main returns, and after the
    // inner block has destroyed data.
    GpGoodsManager = NULL;
    return nResult != 0 ? nResult : bench::ExitCode();
}
