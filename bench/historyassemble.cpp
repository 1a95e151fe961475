// Assembling 2,000 five-minute bars from a file of one-minute bars (a chart's
// first request and the request for the whole window that follows it): warm,
// the average of rounds in this process after the files were read once, and
// cold, in fresh processes (this program started again for one assembly, in
// the same folder: the files not yet read by that process, its caches empty,
// its heap never used for records), printed as minimum, median and maximum;
// goal for both: under 3 ms, the median for cold. Then merging one live trade
// into ten open entries of a goods (ns per record and per entry): at ten
// trades a second, where every finished minute is stored in the minute file,
// and, for reference, inside one minute (no store).
#include "BenchResult.h"
#include "AppMode.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "TimeHelpers.h"
#include "HistoryBenchSupport.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
const WORD GOODS_CHART = 1;
const WORD GOODS_LIVE = 2;
const int MINUTES_PER_DAY = 270;
const int CHART_DAYS = 40; // 10,800 minutes: 2,160 five-minute bars
const int CHART_BARS = 2000;
const int ASSEMBLE_ROUNDS = 50;
const int MERGE_RECORDS = 200000;
const int LIVE_PERIODS[] = {1, 3, 5, 10, 15, 30, 60, 1440, 7200, 28800};

int Offline()
{
    return APPMODE_OFFLINE;
}

double NowMs()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// One-minute bars of the sessions 9:00-11:29 and 13:00-14:59 of consecutive days.
std::vector<CPeriodRecord> MinuteBars(int nDays)
{
    std::vector<CPeriodRecord> bars;
    const __time64_t first = Gf_BeijingDayStart(__time64_t(1767225600)); // 1 January 2026
    for (int nDay = 0; nDay < nDays; ++nDay)
    {
        for (int nMinute = 9 * 60; nMinute < 15 * 60; ++nMinute)
        {
            if (nMinute >= 11 * 60 + 30 && nMinute < 13 * 60)
                continue;
            CPeriodRecord bar;
            bar.m_time = INT32(first + nDay * SECONDS_PER_DAY + nMinute * 60);
            const INT32 nPrice = 1000 + INT32(bars.size() % 37);
            bar.m_nOpen = nPrice;
            bar.m_nHigh = nPrice + 3;
            bar.m_nLow = nPrice - 3;
            bar.m_nClose = nPrice + 1;
            bar.m_nVolume = 10;
            bar.m_nAmount = 500;
            bars.push_back(bar);
        }
    }
    return bars;
}

class BenchPriceManager : public CGoodsPriceManager
{
public:
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        return wGoodsId == m_item.m_PriceItem.m_wGoodsId ? &m_item : NULL;
    }
    CGoodsPriceExItem m_item;
};

// The model the assembly reads: two goods of exchange 1, offline, the
// history files of the user folder.
struct Model
{
    Model()
    {
        CGoodsMainInfo goods[] = {historybench::MakeGoods(GOODS_CHART, "AB01"),
                                  historybench::MakeGoods(GOODS_LIVE, "CD02")};
        m_goods.SetAllGoods(goods, 2);
        GpGoodsManager = &m_goods;
        CExchangeItem exchange;
        exchange.m_byCode = 1;
        exchange.m_wOpen1 = 900;
        exchange.m_wClose1 = 1130;
        exchange.m_wOpen2 = 1300;
        exchange.m_wClose2 = 1500;
        m_exchanges.SetExchanges(&exchange, 1);
        GpExchangeManager = &m_exchanges;
        GpGoodsPriceManager = &m_prices;
        Gf_SetAppModeReader(&Offline);
        g_bLocalBuffData = TRUE;
    }
    ~Model()
    {
        GpGoodsPriceManager = NULL;
        GpExchangeManager = NULL;
        GpGoodsManager = NULL;
        Gf_SetAppModeReader(NULL);
    }
    CGoodsManager m_goods;
    CJXExchangeManager m_exchanges;
    BenchPriceManager m_prices;
};

// The model over a user folder of the benchmark's own.
struct Scope : Model
{
    Scope() : m_folder(L"bench_historyassemble") {}
    historybench::UserFolder m_folder;
};

// A chart's first request and the request for the whole window; the bars
// assembled (0 when not 2,000), the time in *pfMs.
int AssembleOnce(double* pfMs)
{
    CGraphDataMgr manager;
    const double fStart = NowMs();
    int nPos = -1;
    int nCount = CHART_BARS;
    manager.GetData(&nPos, &nCount, GOODS_CHART, 5, NULL);
    nPos = -1;
    nCount = CHART_BARS;
    const void* pBars = manager.GetData(&nPos, &nCount, GOODS_CHART, 5, NULL);
    *pfMs = NowMs() - fStart;
    return pBars != NULL ? nCount : 0;
}

const char COLD_ARGUMENT[] = "--cold";
const char COLD_RESULT_FILE[] = "cold.txt";

// The child: one assembly in the user folder given (without its closing
// backslash, which would quote the command line's closing quote), its time
// written to the folder's result file. 0 when it assembled the 2,000 bars.
int ColdChild(const char* pszFolder)
{
    Model model;
    const std::string strUserDir = std::string(pszFolder) + "\\";
    const char* pszUserDir = strUserDir.c_str();
    lstrcpynA(g_szUserDir, pszUserDir, sizeof(g_szUserDir));
    double fMs = 0;
    const int nBars = AssembleOnce(&fMs);
    FILE* pFile = fopen((std::string(pszUserDir) + COLD_RESULT_FILE).c_str(), "w");
    if (pFile == NULL)
        return 2;
    fprintf(pFile, "%d %.6f\n", nBars, fMs);
    fclose(pFile);
    return nBars == CHART_BARS ? 0 : 1;
}

// This program started again for one cold assembly in the folder: its time in
// ms, or a negative number when it did not assemble.
double RunColdChild(const std::string& strUserDir)
{
    char szProgram[MAX_PATH] = {0};
    ::GetModuleFileNameA(NULL, szProgram, MAX_PATH);
    const std::string strFolder = strUserDir.substr(0, strUserDir.size() - 1);
    std::string strCommand = std::string("\"") + szProgram + "\" " + COLD_ARGUMENT + " \"" + strFolder + "\"";
    const std::string strResult = strUserDir + COLD_RESULT_FILE;
    ::DeleteFileA(strResult.c_str());
    // The child's own lines (its load) go nowhere: its figure comes back in the file.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), NULL, TRUE};
    HANDLE hNull = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, NULL);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = hNull;
    si.hStdError = hNull;
    PROCESS_INFORMATION pi = {};
    std::vector<char> command(strCommand.begin(), strCommand.end());
    command.push_back('\0');
    const BOOL bStarted = ::CreateProcessA(NULL, command.data(), NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi);
    if (hNull != INVALID_HANDLE_VALUE)
        ::CloseHandle(hNull);
    if (!bStarted)
        return -1;
    ::WaitForSingleObject(pi.hProcess, 60000);
    DWORD dwExit = 1;
    ::GetExitCodeProcess(pi.hProcess, &dwExit);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    FILE* pFile = fopen(strResult.c_str(), "r");
    if (pFile == NULL)
        return -1;
    int nBars = 0;
    double fMs = -1;
    const int nRead = fscanf(pFile, "%d %lf", &nBars, &fMs);
    fclose(pFile);
    return dwExit == 0 && nRead == 2 && nBars == CHART_BARS ? fMs : -1;
}
}

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], COLD_ARGUMENT) == 0)
        return ColdChild(argv[2]);
    Scope scope;
    const std::vector<CPeriodRecord> minutes = MinuteBars(CHART_DAYS);
    {
        CGraphData writer;
        if (!writer.AppendToFile(minutes.data(), GOODS_CHART, 1, int(minutes.size())) ||
            !writer.AppendToFile(minutes.data() + minutes.size() - 500, GOODS_LIVE, 1, 500))
        {
            bench::Error("cannot write the history files\n");
            return bench::ExitCode();
        }
        // The 15-minute and day files of the live goods.
        std::vector<CPeriodRecord> quarter(minutes.end() - 60, minutes.end());
        std::vector<CPeriodRecord> days(minutes.end() - 60, minutes.end());
        for (size_t i = 0; i < days.size(); ++i)
            days[i].m_time = INT32(Gf_BeijingDayStart(minutes.back().m_time) - __time64_t(days.size() - i) * 86400);
        for (size_t i = 0; i < quarter.size(); ++i)
            quarter[i].m_time = minutes.back().m_time - INT32((quarter.size() - i) * 900);
        writer.AppendToFile(quarter.data(), GOODS_LIVE, 15, int(quarter.size()));
        writer.AppendToFile(days.data(), GOODS_LIVE, 1440, int(days.size()));
    }

    // Assembly: a chart's first request gives what one load reads (2,000
    // minutes); asking for the whole window builds the bars of the whole file.
    // Cold first, in fresh processes, before this one reads the files.
    // Enough fresh processes for a median that one busy moment of a shared
    // machine does not move.
    const int COLD_RUNS = 15;
    std::vector<double> cold;
    for (int nRun = 0; nRun < COLD_RUNS; ++nRun)
    {
        const double fMs = RunColdChild(std::string(g_szUserDir));
        if (fMs < 0)
        {
            bench::Error("the cold assembly in a fresh process failed\n");
            break;
        }
        cold.push_back(fMs);
    }
    double fAssembleMs = 0;
    int nBars = CHART_BARS;
    for (int nRound = 0; nRound < ASSEMBLE_ROUNDS && nBars == CHART_BARS; ++nRound)
    {
        double fMs = 0;
        nBars = AssembleOnce(&fMs);
        fAssembleMs += fMs;
    }
    if (nBars != CHART_BARS)
    {
        bench::Error("assembled %d bars instead of %d\n", nBars, CHART_BARS);
        return bench::ExitCode();
    }
    const double fWarm = fAssembleMs / ASSEMBLE_ROUNDS;
    printf("assemble_2000_5min_bars: %.3f ms\n", fWarm);
    std::sort(cold.begin(), cold.end());
    const double fColdMedian = cold.empty() ? 0 : cold[cold.size() / 2];
    printf("assemble_2000_5min_bars_cold: %.3f ms (median of %zu fresh processes)\n", fColdMedian, cold.size());
    printf("assemble_2000_5min_bars_cold_min: %.3f ms\n", cold.empty() ? 0 : cold.front());
    printf("assemble_2000_5min_bars_cold_max: %.3f ms\n", cold.empty() ? 0 : cold.back());
    bench::Goal("assemble_2000_5min_bars", fWarm, bench::GOAL_BELOW, 3, "ms");
    bench::Goal("assemble_2000_5min_bars_cold", fColdMedian, bench::GOAL_BELOW, 3, "ms");

    // Live merge into ten open entries of one goods: ten trades a second, so a
    // finished minute (and its file write) every 600 records.
    CGraphDataMgr manager;
    GpGraphDataMgr = &manager;
    for (int nPeriod : LIVE_PERIODS)
    {
        int nPos = -1;
        int nCount = 100;
        manager.GetData(&nPos, &nCount, GOODS_LIVE, nPeriod, NULL);
    }
    CGoodsPriceExItem& item = scope.m_prices.m_item;
    item.m_PriceItem.m_wGoodsId = GOODS_LIVE;
    item.m_pGoods = scope.m_goods.GetGoodsMainInfo(GOODS_LIVE);
    item.m_PriceItem.m_nOpen = 1000;
    item.m_PriceItem.m_nHigh = 1100;
    item.m_PriceItem.m_nLow = 900;
    CTickRecord& tick = item.m_PriceItem.m_Tick;
    tick.m_time = minutes.back().m_time + 60;
    tick.m_nVolume = 1000;
    const int nEntries = int(sizeof(LIVE_PERIODS) / sizeof(LIVE_PERIODS[0]));
    // First ten trades a second (each finished minute stored), then trades
    // inside one minute (the merge alone, no file store).
    for (int nPhase = 0; nPhase < 2; ++nPhase)
    {
        const double fStart = NowMs();
        for (int i = 0; i < MERGE_RECORDS; ++i)
        {
            if (nPhase == 0 && i % 10 == 0)
                ++tick.m_time;
            item.m_PriceItem.m_nPrevVolume = tick.m_nVolume;
            tick.m_nVolume += 1 + i % 3;
            tick.m_nPrice = 1000 + i % 41;
            manager.MergeRealTimeData(10, 13, GOODS_LIVE, -1);
        }
        const double fMergeNs = (NowMs() - fStart) * 1e6;
        if (nPhase == 0)
        {
            printf("merge_live_record_%d_entries: %.1f ns/record\n", nEntries, fMergeNs / MERGE_RECORDS);
            printf("merge_live_record_per_entry: %.1f ns/entry\n", fMergeNs / MERGE_RECORDS / nEntries);
        }
        else
            printf("merge_live_record_per_entry_without_store: %.1f ns/entry\n", fMergeNs / MERGE_RECORDS / nEntries);
    }
    GpGraphDataMgr = NULL;
    return bench::ExitCode();
}
