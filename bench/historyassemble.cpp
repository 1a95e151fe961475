// Assembling 2,000 five-minute bars from a file of one-minute bars (a chart's
// first request and the request for the whole window that follows it), and
// merging one live trade into ten open entries of a goods (ns per record and
// per entry): at ten trades a second, where every finished minute is stored
// in the minute file, and, for reference, inside one minute (no store).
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

struct Scope
{
    Scope() : m_folder(L"bench_historyassemble")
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
    ~Scope()
    {
        GpGoodsPriceManager = NULL;
        GpExchangeManager = NULL;
        GpGoodsManager = NULL;
        Gf_SetAppModeReader(NULL);
    }
    historybench::UserFolder m_folder;
    CGoodsManager m_goods;
    CJXExchangeManager m_exchanges;
    BenchPriceManager m_prices;
};
}

int main()
{
    Scope scope;
    const std::vector<CPeriodRecord> minutes = MinuteBars(CHART_DAYS);
    {
        CGraphData writer;
        if (!writer.AppendToFile(minutes.data(), GOODS_CHART, 1, int(minutes.size())) ||
            !writer.AppendToFile(minutes.data() + minutes.size() - 500, GOODS_LIVE, 1, 500))
        {
            fprintf(stderr, "cannot write the history files\n");
            return 1;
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
    double fAssembleMs = 0;
    int nBars = 0;
    for (int nRound = 0; nRound < ASSEMBLE_ROUNDS; ++nRound)
    {
        CGraphDataMgr manager;
        const double fStart = NowMs();
        int nPos = -1;
        int nCount = CHART_BARS;
        manager.GetData(&nPos, &nCount, GOODS_CHART, 5, NULL);
        nPos = -1;
        nCount = CHART_BARS;
        const void* pBars = manager.GetData(&nPos, &nCount, GOODS_CHART, 5, NULL);
        fAssembleMs += NowMs() - fStart;
        nBars = pBars != NULL ? nCount : 0;
    }
    if (nBars != CHART_BARS)
    {
        fprintf(stderr, "assembled %d bars instead of %d\n", nBars, CHART_BARS);
        return 1;
    }
    printf("assemble_2000_5min_bars: %.3f ms\n", fAssembleMs / ASSEMBLE_ROUNDS);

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
