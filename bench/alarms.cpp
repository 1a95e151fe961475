// The alarm check after each pushed record: the cost per record of
// CheckAlarms for a goods with a quote, a formula (a continued step of the KD
// buy/sell-point formula) and a trend-line alarm, the cost a goods without
// alarms adds to the decoder, and the decoder's own cost per record measured
// in the same run.
#include "BenchResult.h"
#include "AlarmManager.h"

#include "AppMode.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "ModelServices.h"
#include "NeighbourServices.h"
#include "SelfFormulaMgr.h"
#include "TitleManager.h"
#include "UserDirScope.h"

#include <algorithm>
#include <chrono>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace
{
// Goods 1 alone gets alarms; the packets use goods 2 to 200, so the decoder runs meet no goods
// with an alarm.
const int GOODS = 200;
const int BARS = 500;
const WORD ALARM_GOODS = 1;

int ReadOnline()
{
    return APPMODE_ONLINE;
}

// Answers 1 without looking at the window or the two lists, so alarms can be added here though no
// window exists.
int AcceptRegistration(CWnd*, const CWordArray&, const CWordArray&)
{
    return 1;
}

// The frame's forwarding of the price manager's check to the alarm hook.
class ForwardingCheck : public CAlarmCheckService
{
public:
    // The hook is looked up at each call and a NULL hook makes the check a no-op. This forwarding
    // call is part of the cost measured as the decoder with the check.
    void CheckAlarms(CGoodsPriceExItem* pItem) override
    {
        if (g_NeighbourServices.pfnCheckAlarms != NULL)
            g_NeighbourServices.pfnCheckAlarms(pItem);
    }
};

// Full tick packets of the goods 2..GOODS (none of them has alarms).
std::vector<std::vector<BYTE>> MakePackets(int nCount)
{
    std::vector<std::vector<BYTE>> packets;
    for (int n = 0; n < nCount; ++n)
    {
        // The ids cycle through 199 goods: n = 0 gives 2, n = 198 gives 200 and n = 199 gives 2
        // again. A change of GOODS keeps them inside the goods table.
        const WORD wGoodsId = WORD(2 + n % (GOODS - 1));
        // The first two bytes are place-holders for the length. The goods id follows at offsets 3
        // and 4, low byte first, and the raw tick record starts at offset 6.
        std::vector<BYTE> p = {0, 0, 10, BYTE(wGoodsId & 0xFF), BYTE(wGoodsId >> 8), 13};
        CTickRecord tick;
        tick.m_time = 1797379200 + n;
        tick.m_nPrice = 10000 + n % 7;
        tick.m_nVolume = 100 + n;
        tick.m_nAmount = (100 + n) * 10;
        const BYTE* pTick = reinterpret_cast<const BYTE*>(&tick);
        p.insert(p.end(), pTick, pTick + sizeof(tick));
        p.push_back(0);
        p.push_back(0);
        // The length counts the whole packet, its own two bytes and the two closing zeros
        // included, so it can be filled in only after the last push_back. It too is stored low
        // byte first.
        p[0] = BYTE(p.size() & 0xFF);
        p[1] = BYTE(p.size() >> 8);
        packets.push_back(p);
    }
    return packets;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    // Declared first and therefore destroyed last of main's locals: the temporary user directory
    // outlasts the price manager and the other objects on this stack.
    testsupport::UserDirScope userDir(L"alarmbench", {L"Data\\System"});
    Gf_SetAppModeReader(&ReadOnline);
    Gf_SetAlarmRegistrar(&AcceptRegistration);
    GpGoodsManager = new CGoodsManager;
    std::vector<CGoodsMainInfo> goods(GOODS);
    std::vector<CGoodsPriceItem> records(GOODS);
    for (int i = 0; i < GOODS; ++i)
    {
        // Index i holds id i + 1 in both arrays, so the goods table and the price records describe
        // the same goods 1 to 200.
        goods[i].m_wGoodsId = WORD(i + 1);
        snprintf(goods[i].m_szCode, sizeof(goods[i].m_szCode), "A%05d", i + 1);
        records[i].m_wGoodsId = WORD(i + 1);
        // With two decimals 10000 reads as 100.00, which puts the quote alarm's 90 below the price
        // and the trend line's 110 and 111 above it.
        records[i].m_Tick.m_nPrice = 10000;
        records[i].m_byDecimals = 2;
        records[i].m_byPriceUnit = 10;
    }
    GpGoodsManager->SetAllGoods(goods.data(), WORD(goods.size()));
    GpTitleManager = new CTitleManager;
    std::vector<CTitleItem> titles(66);
    for (int i = 0; i < 66; ++i)
        titles[i].m_byTitleId = BYTE(i + 1);
    // Index 5 is title id 6, the title the quote alarm below names; the two have to stay in step.
    titles[5].m_byPriceFlag = 1;
    GpTitleManager->SetTitles(titles.data(), 66);
    CGoodsPriceManager prices;
    prices.SetPriceItems(records.data(), GOODS);
    GpGoodsPriceManager = &prices;
    GpGraphDataMgr = new CGraphDataMgr;
    GpSelfFormulaMgr = new CSelfFormulaMgr;

    // The alarms of one goods.
    Gf_InstallAlarmServices();
    // Gf_InstallAlarmServices has to run first: this hook is called without a NULL test, and the
    // manager is read from GpAlarmManager right after it.
    g_NeighbourServices.pfnCreateAlarmManager(NULL);
    CAlarmManager* pManager = GpAlarmManager;
    QuoteAlarmCondition quote = {};
    strcpy(quote.m_szName, "q");
    quote.m_byTitleId = 6;
    quote.m_fThresholds[0] = 90.0f;
    pManager->AddAlarm(ALARM_GOODS, ALARM_KIND_QUOTE, &quote, NULL);
    static FormulaAlarmCondition formula = {};
    strcpy(formula.m_szName, "kd");
    strcpy(formula.m_Formula.m_szName, "QvxProm");
    formula.m_Formula.m_byKind = 2;
    strcpy(formula.m_Formula.m_szFormula, "RSV = (C-LLV(L,N))/(HHV(H,N)-LLV(L,N))*100; K = SMA(RSV,M1,1); "
                                          "D = SMA(K,M2,1); BUY: CROSS(K,D) AND K<50; SELL: CROSS(D,K) AND K>50");
    strcpy(formula.m_Formula.m_szParamNames[0], "N");
    strcpy(formula.m_Formula.m_szParamNames[1], "M1");
    strcpy(formula.m_Formula.m_szParamNames[2], "M2");
    // Values pair with the names by index: N = 9, M1 = 3, M2 = 3. A close of 104 in a nine-bar
    // range of 100 to 110 gives RSV 40, and with a previous K of 25 the new K is (40 + 2 * 25) / 3
    // = 30.
    formula.m_Formula.m_nValue[0] = 9;
    formula.m_Formula.m_nValue[1] = 3;
    formula.m_Formula.m_nValue[2] = 3;
    formula.m_nPeriod = 1;
    formula.m_byFirst = 1;
    pManager->AddAlarm(ALARM_GOODS, ALARM_KIND_STRATEGY, &formula, NULL);
    TrendAlarmCondition trend = {};
    strcpy(trend.m_szName, "t");
    // From 110 to 111 over 10 bars the line climbs 0.1 a bar, well above the closes of 100.00 to
    // 100.49 that the checks use.
    trend.m_fPrice1 = 110.0f;
    trend.m_fPrice2 = 111.0f;
    trend.m_wBarsBetween = 10;
    trend.m_nDirection = 1;
    trend.m_nPeriod = 1;
    trend.m_wBarCount = 5;
    pManager->AddAlarm(ALARM_GOODS, ALARM_KIND_TREND, &trend, NULL);

    std::vector<CPeriodRecord> bars(BARS);
    for (int i = 0; i < BARS; ++i)
    {
        bars[i].m_time = 1797379200 + i * 60;
        // The offset runs from -150 to 149, so closes lie between 9850 and 10149: bar 0 has 9850,
        // bar 1 has 9887. As 37 and 300 share no factor, an offset comes back only after 300 bars.
        bars[i].m_nClose = 10000 + (i * 37) % 300 - 150;
        bars[i].m_nOpen = bars[i].m_nClose - 10;
        bars[i].m_nHigh = bars[i].m_nClose + 20;
        bars[i].m_nLow = bars[i].m_nClose - 20;
        bars[i].m_nVolume = 100 + i;
        bars[i].m_nAmount = 1000 + i;
    }
    // Goods and period must match those of the formula and trend alarms (goods 1, period 1), and
    // the bars must be in place before the first check.
    CGraphData* pEntry = GpGraphDataMgr->FindData(ALARM_GOODS, 1);
    if (pEntry == NULL || !pEntry->SetData(bars.data(), -1, BARS, 1))
    {
        fprintf(stderr, "alarms: no history entry\n");
        return 1;
    }
    int nPos = -1, nCount = BARS;
    CPeriodRecord* pNewest =
        static_cast<CPeriodRecord*>(GpGraphDataMgr->GetData(&nPos, &nCount, ALARM_GOODS, 1, NULL)) + (nCount - 1);
    CGoodsPriceExItem* pItem = prices.GetGoodsPriceExItem(ALARM_GOODS);

    // Each record moves the newest bar's close as the live merge does; the
    // quote alarm's title changes.
    const int CHECKS = 20000;
    const int TRIALS = 5;
    auto runChecks = [&]()
    {
        for (int n = 0; n < CHECKS; ++n)
        {
            pNewest->m_nClose = 10000 + n % 50;
            // The last price stays one step ahead of the tick, so the two differ in each check: n
            // = 0 sets 10001 against 10000, n = 49 sets 10000 against 10049.
            pItem->m_PriceItem.m_nLastPrices[0] = 10000 + (n + 1) % 50;
            pItem->m_PriceItem.m_Tick.m_nPrice = 10000 + n % 50;
            pItem->m_byChangeCode = PRICE_CHANGE_FULLTICK;
            pManager->CheckAlarms(pItem);
        }
    };
    // An untimed pass first, so that one-time work such as first memory touches stays out of the
    // trials.
    runChecks();
    double fChecks = 1e30;
    for (int nTrial = 0; nTrial < TRIALS; ++nTrial)
    {
        auto start = std::chrono::steady_clock::now();
        runChecks();
        // The fastest trial counts, as other load on the machine can only lengthen a run.
        fChecks = std::min(fChecks, Seconds(start));
    }

    // The decoder with and without the alarm check of goods that have none.
    const std::vector<std::vector<BYTE>> packets = MakePackets(20000);
    ForwardingCheck forward;
    long long nApplied = 0;
    auto runDecoder = [&]()
    {
        for (const std::vector<BYTE>& p : packets)
            nApplied += prices.ReceiveQuotePacket(p.data(), int(p.size()));
    };
    runDecoder();
    double fPlain = 1e30, fChecked = 1e30;
    // Both variants run in turn within each trial, so a slow change in the machine's speed touches
    // both and largely drops out of their difference.
    for (int nTrial = 0; nTrial < 9; ++nTrial)
    {
        GpAlarmCheckService = NULL;
        auto start = std::chrono::steady_clock::now();
        runDecoder();
        fPlain = std::min(fPlain, Seconds(start));
        GpAlarmCheckService = &forward;
        start = std::chrono::steady_clock::now();
        runDecoder();
        fChecked = std::min(fChecked, Seconds(start));
    }
    // The global must not keep pointing at forward, a local of main.
    GpAlarmCheckService = NULL;

    const double fRecords = double(packets.size());
    // Seconds for a whole pass become microseconds per check: 0.05 s over 20000 checks is 2.5 us.
    printf("alarms_three_alarms_us_per_record: %.2f us\n", fChecks * 1e6 / CHECKS);
    printf("alarms_history_items: %d items\n", int(pManager->GetHistory().GetSize()));
    printf("decoder_ns_per_record: %.1f ns\n", fPlain * 1e9 / fRecords);
    printf("decoder_with_alarm_check_ns_per_record: %.1f ns\n", fChecked * 1e9 / fRecords);
    // A difference of two separate minima: when the added cost is smaller than the noise it can
    // come out as zero or below.
    printf("alarms_no_alarm_goods_added_ns_per_record: %.1f ns\n", (fChecked - fPlain) * 1e9 / fRecords);
    // The sum of the decoder's return values over 19 passes (one warm-up, nine of each variant) of
    // 20000 packets. Printing it keeps the results in use.
    printf("alarms_check: %lld\n", nApplied);
    // Freed without a save: the file belongs to the temporary user directory.
    GpAlarmManager = NULL;
    // The global is cleared before the delete, so nothing finds a half-destroyed manager through
    // it.
    delete pManager;
    return bench::ExitCode();
}
