// Live deals on a chart pane: a 400-bar day K-line over a two-way volume graph
// in a window, the history cache reading a user folder of the benchmark's own.
// Each deal changes the cache's newest bar (as the push merge does) and goes
// to the pane through OnReceive (record type 13): changes of the newest bar
// within the range, and every tenth deal a new bar. Figures: microseconds per
// deal, a full repaint of the same pane in the same run, and their ratio
// (goal: at most 0.1).
#include "BenchResult.h"
#include "AppMode.h"
#include "BenchChartPane.h"
#include "BenchClock.h"
#include "Clock.h"
#include "DulVolumeGraph.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "GoodsManager.h"
#include "GraphPane.h"
#include "HistoryBenchSupport.h"
#include "KChart.h"
#include "LanguageScope.h"
#include "PeriodRecord.h"

#include "FrameWnd.h"
#include "WinApp.h"

#include <string.h>
#include <vector>

namespace
{
const int PANE_WIDTH = 1200;
const int PANE_HEIGHT = 800;
const int BARS = 400;
const WORD GOODS = 1234;
const int DEALS = 400;
const int REPAINTS = 20;

} // namespace

// The time chart's figures (below): 0, or 1 after a line on the error.
int TimeChartFigures();

int main()
{
    CWinApp app("chartlive bench");
    testsupport::LanguageScope language("QuovexChinese.dll");
    if (!language.Loaded())
    {
        bench::Error("no language library\n");
        return 1;
    }
    // Day bars from 2024-01-02 00:00 Beijing time.
    bench::ChartBenchData data(L"chartlive", GOODS, BARS, 1704124800);
    if (!data.Ready())
        return 1;
    const std::vector<CPeriodRecord>& bars = data.Bars();

    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane =
        bench::MakeChartPane("chartlive bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, PANE_WIDTH, PANE_HEIGHT),
                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), GOODS, &pFrame);
    if (pPane == NULL)
        return 1;
    pPane->m_nBarCount = BARS + 40;
    pPane->m_bAcceptLiveData = TRUE;
    CKChart* pKLine = new CKChart(CRect(0, PANE_HEIGHT, PANE_WIDTH, 250), pPane);
    CDulVolumeGraph* pVolume = new CDulVolumeGraph(CRect(0, 249, PANE_WIDTH, 0), pPane);
    pPane->m_arGraphs.Add(pKLine);
    pPane->m_arGraphs.Add(pVolume);
    pFrame->ShowWindow(SW_SHOW);
    pPane->Invalidate(TRUE);
    pPane->UpdateWindow();
    if (pKLine->m_iCurrentScreenDataCount < BARS * 9 / 10)
    {
        bench::Error("the K-line holds %d bars\n", pKLine->m_iCurrentScreenDataCount);
        return 1;
    }

    // Full repaints of the pane.
    double fStart = bench::Now();
    for (int r = 0; r < REPAINTS; r++)
    {
        pPane->Invalidate(TRUE);
        pPane->UpdateWindow();
    }
    ::GdiFlush();
    double fRepaint = bench::MillisecondsSince(fStart) * 1000.0 / REPAINTS;

    // Deals: the newest bar moves inside its high and low; every tenth opens a new bar.
    CGraphData* pData = data.Cache().FindData(GOODS, 1440);
    if (pData == NULL || pData->m_pLastRecord == NULL)
    {
        bench::Error("no newest record block\n");
        return 1;
    }
    CPeriodRecord newest = bars.back();
    WORD wGoods = GOODS;
    fStart = bench::Now();
    for (int d = 0; d < DEALS; d++)
    {
        if (d % 10 == 9)
        {
            newest.m_time += 86400;
            newest.m_nOpen = newest.m_nClose;
            newest.m_nHigh = newest.m_nOpen + 5;
            newest.m_nLow = newest.m_nOpen - 5;
            newest.m_byFlags = PERIOD_FLAG_UNTOUCHED;
        }
        else
        {
            newest.m_nClose = newest.m_nLow + 1 + d % (newest.m_nHigh - newest.m_nLow - 1);
            newest.m_byFlags = 0;
        }
        newest.m_nVolume += 10;
        memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
        pPane->m_bMouseReady = 1;
        pPane->OnReceive(13, &wGoods);
    }
    ::GdiFlush();
    double fDeal = bench::MillisecondsSince(fStart) * 1000.0 / DEALS;

    bench::Report("chartlive_bars", (double)pKLine->m_iCurrentScreenDataCount, "bars");
    bench::Report("chartlive_deal", fDeal, "us");
    bench::Report("chartlive_full_repaint", fRepaint, "us");
    bench::Report("chartlive_share", fRepaint > 0 ? fDeal / fRepaint : 0.0, "x");
    bench::Goal("chartlive_share", fRepaint > 0 ? fDeal / fRepaint : 0.0, bench::GOAL_AT_MOST, 0.1, "x");
    if (TimeChartFigures() != 0)
        return 1;

    pFrame->DestroyWindow();
    return bench::ExitCode();
}

// ---- The intraday time chart ----------------------------------------------------------------------
// A time chart over its intraday volume chart on one day of minute bars of a
// futures goods (sessions 09:30-11:30 and 13:00-15:00; the history file holds
// 09:30 to 14:20, the deals fill the day up to 15:00). Each deal changes the
// cache's newest bar and goes to the pane through OnReceive (record type 13);
// every tenth deal opens the next minute. Figures as for the K-line: microseconds
// per deal, a full repaint of the same pane, and their ratio (goal: at most 0.1).
#include "ExchangeManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "SpecialVolumeChart.h"
#include "TimeChart.h"
#include "ZoneTime.h"

namespace
{
const WORD TIME_GOODS = 1235;
const int TIME_DEALS = 400;

// The live item of the goods: its decimals, previous close and the day's totals (the newest average).
class CBenchPrices : public CGoodsPriceManager
{
public:
    explicit CBenchPrices(CGoodsMainInfo* pGoods)
    {
        m_pIdMap = new CMapWordToPtr; // the title reads ask for a table that has had its reply
        m_item.m_pGoods = pGoods;
        m_item.m_PriceItem.m_wGoodsId = pGoods->m_wGoodsId;
        m_item.m_PriceItem.m_byDecimals = 2;
        m_item.m_PriceItem.m_nPrevClose = 1000;
    }
    CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override
    {
        return wGoodsId == m_item.m_PriceItem.m_wGoodsId ? &m_item : NULL;
    }
    CGoodsPriceExItem m_item;
};

// The minute bars of 2024-01-02 from 09:30 (a bar at every minute of the sessions) up to nLastHhmm.
std::vector<CPeriodRecord> DayMinutes(int nLastHhmm)
{
    std::vector<CPeriodRecord> bars;
    for (int nMinute = 9 * 60 + 30; nMinute <= 15 * 60; nMinute++)
    {
        const int hhmm = nMinute / 60 * 100 + nMinute % 60;
        if ((hhmm > 1130 && hhmm <= 1300) || hhmm > nLastHhmm)
            continue;
        CPeriodRecord bar;
        const int i = (int)bars.size();
        bar.m_time = (INT32)CZoneTime::MakeTime(2024, 1, 2, nMinute / 60, nMinute % 60, 0);
        bar.m_nOpen = 1000 + (i * 37) % 40;
        bar.m_nClose = 1000 + (i * 53) % 40;
        bar.m_nHigh = (bar.m_nOpen > bar.m_nClose ? bar.m_nOpen : bar.m_nClose) + 2 + i % 3;
        bar.m_nLow = (bar.m_nOpen < bar.m_nClose ? bar.m_nOpen : bar.m_nClose) - 2 - i % 3;
        bar.m_nVolume = 100 + (i * 29) % 300;
        bar.m_nAmount = bar.m_nVolume * bar.m_nClose;
        bars.push_back(bar);
    }
    return bars;
}
} // namespace

int TimeChartFigures()
{
    CGoodsMainInfo info = historybench::MakeGoods(TIME_GOODS, "TM01");
    info.m_byKind = 15; // the average from the running totals
    CGoodsManager goods;
    goods.SetAllGoods(&info, 1);
    CGoodsManager* pOldGoods = GpGoodsManager;
    GpGoodsManager = &goods;
    CExchangeItem exchange;
    exchange.m_byCode = info.m_byExchange;
    exchange.m_szName[0] = 'X';
    exchange.m_wOpen1 = 930;
    exchange.m_wClose1 = 1130;
    exchange.m_wOpen2 = 1300;
    exchange.m_wClose2 = 1500;
    CJXExchangeManager exchanges;
    exchanges.SetExchanges(&exchange, 1);
    CJXExchangeManager* pOldExchanges = GpExchangeManager;
    GpExchangeManager = &exchanges;
    CBenchPrices prices(goods.GetGoodsMainInfo(TIME_GOODS));
    CGoodsPriceManager* pOldPrices = GpGoodsPriceManager;
    GpGoodsPriceManager = &prices;
    auto restore = [&]() {
        GpGoodsPriceManager = pOldPrices;
        GpExchangeManager = pOldExchanges;
        GpGoodsManager = pOldGoods;
    };

    std::vector<CPeriodRecord> bars = DayMinutes(1420);
    CGraphData writer(TIME_GOODS, 1);
    if (writer.AppendToFile(bars.data(), TIME_GOODS, 1, (int)bars.size()) != 1)
    {
        bench::Error("no minute history file\n");
        restore();
        return 1;
    }
    CFixedClockSource clock;
    clock.SetUnixTime(bars.back().m_time + 30);
    CClockSource* pOldClock = AfxGetClockSource();
    AfxSetClockSource(&clock);

    CFrameWnd* pFrame = NULL;
    CGraphPane* pPane = bench::MakeChartPane("chartlive time bench", WS_POPUP | WS_VISIBLE,
                                             CRect(0, 0, PANE_WIDTH, PANE_HEIGHT), CRect(0, 0, PANE_WIDTH, PANE_HEIGHT),
                                             TIME_GOODS, &pFrame);
    int nResult = 1;
    if (pPane != NULL)
    {
        pPane->m_nPeriod = 1;
        pPane->m_bAcceptLiveData = TRUE;
        CTimeChart* pTime = new CTimeChart(CRect(0, PANE_HEIGHT, PANE_WIDTH, 250), pPane);
        CSpecialVolumeChart* pVolume = new CSpecialVolumeChart(CRect(0, 249, PANE_WIDTH, 0), pPane);
        pPane->m_arGraphs.Add(pTime);
        pPane->m_arGraphs.Add(pVolume);
        pFrame->ShowWindow(SW_SHOW);
        pPane->Invalidate(TRUE);
        pPane->UpdateWindow();
        CGraphData* pData = GpGraphDataMgr != NULL ? GpGraphDataMgr->FindData(TIME_GOODS, 1) : NULL;
        if (pTime->m_iCurrentScreenDataCount != (int)bars.size() || pVolume->m_iCurrentScreenDataCount != (int)bars.size())
            bench::Error("the time chart holds %d minutes, its volume chart %d, of %d\n", pTime->m_iCurrentScreenDataCount,
                   pVolume->m_iCurrentScreenDataCount, (int)bars.size());
        else if (pData == NULL || pData->m_pLastRecord == NULL)
            bench::Error("no newest minute record block\n");
        else
        {
            double fStart = bench::Now();
            for (int r = 0; r < REPAINTS; r++)
            {
                pPane->Invalidate(TRUE);
                pPane->UpdateWindow();
            }
            ::GdiFlush();
            const double fRepaint = bench::MillisecondsSince(fStart) * 1000.0 / REPAINTS;

            // Deals: the newest minute's close moves round its open, every tenth opens the next minute
            // (the minute's last deal at its open: the day does not drift out of the range, and a new
            // minute's volume starts inside the volume range, so no deal widens a range).
            CPeriodRecord newest = bars.back();
            WORD wGoods = TIME_GOODS;
            INT32 nTotalVolume = 0, nTotalAmount = 0;
            for (const CPeriodRecord& bar : bars)
            {
                nTotalVolume += bar.m_nVolume;
                nTotalAmount += bar.m_nAmount / 10;
            }
            fStart = bench::Now();
            for (int d = 0; d < TIME_DEALS; d++)
            {
                if (d % 10 == 9)
                {
                    newest.m_time += 60;
                    newest.m_nOpen = newest.m_nClose;
                    newest.m_nHigh = newest.m_nOpen + 3;
                    newest.m_nLow = newest.m_nOpen - 3;
                    newest.m_nVolume = 140;
                    newest.m_nAmount = 140 * newest.m_nClose;
                    newest.m_byFlags = PERIOD_FLAG_UNTOUCHED;
                }
                else
                {
                    newest.m_nClose = newest.m_nOpen + (d % 10 == 8 ? 0 : d % 3 - 1);
                    newest.m_byFlags = 0;
                }
                newest.m_nVolume += 10;
                newest.m_nAmount += 10 * newest.m_nClose;
                nTotalVolume += 10;
                nTotalAmount += newest.m_nClose;
                prices.m_item.m_PriceItem.m_Tick.m_nPrice = newest.m_nClose;
                prices.m_item.m_PriceItem.m_Tick.m_nVolume = nTotalVolume;
                prices.m_item.m_PriceItem.m_Tick.m_nAmount = nTotalAmount;
                memcpy(pData->m_pLastRecord, &newest, sizeof(newest));
                pPane->m_bMouseReady = 1;
                pPane->OnReceive(13, &wGoods);
            }
            ::GdiFlush();
            const double fDeal = bench::MillisecondsSince(fStart) * 1000.0 / TIME_DEALS;
            const int nNewestSlot = pTime->TimeToMinuteIndex(pTime->m_pRecords[pTime->m_iCurrentScreenDataCount - 1]);
            if (nNewestSlot != 240 || pTime->m_iCurrentScreenDataCount != (int)bars.size() + TIME_DEALS / 10)
                bench::Error("after the deals the time chart holds %d minutes up to slot %d\n",
                       pTime->m_iCurrentScreenDataCount, nNewestSlot);
            else
            {
                bench::Report("chartlive_time_minutes", (double)pTime->m_iCurrentScreenDataCount, "bars");
                bench::Report("chartlive_time_deal", fDeal, "us");
                bench::Report("chartlive_time_full_repaint", fRepaint, "us");
                bench::Report("chartlive_time_share", fRepaint > 0 ? fDeal / fRepaint : 0.0, "x");
                bench::Goal("chartlive_time_share", fRepaint > 0 ? fDeal / fRepaint : 0.0, bench::GOAL_AT_MOST, 0.1,
                            "x");
                nResult = 0;
            }
        }
    }
    if (pFrame != NULL && ::IsWindow(pFrame->GetSafeHwnd()))
        pFrame->DestroyWindow();
    AfxSetClockSource(pOldClock);
    restore();
    return nResult;
}
