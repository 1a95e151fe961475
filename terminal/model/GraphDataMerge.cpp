// The live merge of a CGraphData: every trade of the goods' live price item
// extends the entry's newest bar or opens a new one, keeps the newest bar of
// the base period beside it (stored in the base file when it is finished) and
// appends the tick to tick entries.
#include "GraphData.h"

#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "TimeHelpers.h"

#include <string.h>

namespace
{
// A tick buffer grows by this many ticks, a bar buffer by this many bars.
const int TICK_GROWTH = 500;
const int BAR_GROWTH = 100;

const WORD MERGE_NEW = 1;
const WORD MERGE_UPDATED = 0;
const WORD MERGE_NOTHING = 2;

// The time rounded down to a multiple of the period's minutes (seconds 0).
INT32 RoundDownToPeriod(INT32 nTime, int nPeriod)
{
    const __time64_t minute = Gf_BeijingMinuteStart(__time64_t(nTime));
    if (nPeriod <= 1)
        return INT32(minute);
    BEIJING_TIME_FIELDS fields;
    Gf_SplitBeijingTime(minute, fields);
    const int nMinuteOfDay = fields.nHour * 60 + fields.nMinute;
    return INT32(minute - __time64_t(nMinuteOfDay % nPeriod) * 60);
}

// The first day of the time's month at 0:00, moved to the Monday after when it
// is a Saturday or a Sunday.
INT32 MonthLabel(INT32 nTime)
{
    BEIJING_TIME_FIELDS fields;
    Gf_SplitBeijingTime(__time64_t(nTime), fields);
    __time64_t first = Gf_BeijingDayStart(__time64_t(nTime)) - __time64_t(fields.nDay - 1) * SECONDS_PER_DAY;
    Gf_SplitBeijingTime(first, fields);
    if (fields.nDayOfWeek == 7)
        first += 2 * SECONDS_PER_DAY;
    else if (fields.nDayOfWeek == 1)
        first += SECONDS_PER_DAY;
    return INT32(first);
}

INT32 DayStart(INT32 nTime)
{
    return INT32(Gf_BeijingDayStart(__time64_t(nTime)));
}

// The time moved to its trading day when it lies after midnight of a night session.
INT32 TradingDayTime(WORD wGoodsId, INT32 nTime)
{
    CTime time = CTime::FromTime32(nTime);
    CGraphDataMgr::AdjustNightSessionDay(wGoodsId, time);
    return time.GetTime32();
}

// The goods record of an item, from the item or the goods manager.
const CGoodsMainInfo* GoodsOf(const CGoodsPriceExItem& item, WORD wGoodsId)
{
    if (item.m_pGoods != NULL)
        return item.m_pGoods;
    return GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
}

void SessionTimes(WORD wGoodsId, WORD* pwTimes)
{
    pwTimes[0] = pwTimes[1] = pwTimes[2] = pwTimes[3] = 0;
    Gf_GetGoodsTradeTime(wGoodsId, &pwTimes[0], &pwTimes[1], &pwTimes[2], &pwTimes[3]);
}

bool IsSamePeriodBar(const WORD* pwTimes, int nPeriod, INT32 nTimeA, INT32 nTimeB)
{
    return Gf_IsSamePeriodBar(pwTimes[0], pwTimes[1], pwTimes[2], pwTimes[3], WORD(nPeriod), CTime::FromTime32(nTimeA),
                              CTime::FromTime32(nTimeB)) != FALSE;
}

// What one trade brings to a bar: the base bar and the entry's bar take it alike.
struct TradeFigures
{
    INT32 nPrice;
    INT32 nSettlePrice;
    INT32 nVolumeAdded;
    INT32 nAmountAdded;  // stocks add the amount
    INT32 nOpenInterest; // other goods take the item's open interest
    bool bStock;
    BYTE byOpenFlags;
};

// A bar opened by the trade, labelled nTime.
CPeriodRecord OpenedBar(const TradeFigures& trade, INT32 nTime)
{
    CPeriodRecord bar;
    bar.m_time = nTime;
    bar.m_nVolume = trade.nVolumeAdded;
    bar.m_nAmount = trade.bStock ? trade.nAmountAdded : trade.nOpenInterest;
    bar.m_nOpen = bar.m_nHigh = bar.m_nLow = bar.m_nClose = trade.nPrice;
    bar.m_nSettlePrice = trade.nSettlePrice;
    bar.m_byFlags = trade.byOpenFlags;
    bar.m_byInvalid = 0;
    return bar;
}

// The trade extends the bar, which takes the label nTime.
void ExtendBar(CPeriodRecord& bar, const TradeFigures& trade, INT32 nTime)
{
    bar.m_time = nTime;
    if (trade.nPrice > bar.m_nHigh)
        bar.m_nHigh = trade.nPrice;
    if (trade.nPrice < bar.m_nLow)
        bar.m_nLow = trade.nPrice;
    bar.m_nClose = trade.nPrice;
    bar.m_nSettlePrice = trade.nSettlePrice;
    bar.m_nVolume += trade.nVolumeAdded;
    bar.m_nAmount = trade.bStock ? bar.m_nAmount + trade.nAmountAdded : trade.nOpenInterest;
    bar.m_byFlags &= BYTE(~PERIOD_FLAG_UNTOUCHED);
}
}

WORD CGraphData::MergeRealTimeData(BYTE* pLastRecord, int nPacketClass, int nRecordType)
{
    if (pLastRecord == NULL || nPacketClass != 10 || nRecordType < 1 || nRecordType > 29)
        return MERGE_NOTHING;
    CGoodsPriceExItem* pItem =
        GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(m_wGoodsId) : NULL;
    if (pItem == NULL)
        return MERGE_NOTHING;
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    const CTickRecord& tick = price.m_Tick;
    const bool bTrade = nRecordType == 7 || nRecordType == 13;

    // Other records only refresh a day entry's newest bar from the item.
    if (!bTrade)
    {
        static const int s_anDayTypes[] = {1, 2, 3, 4, 6, 27, 28};
        bool bDayType = false;
        for (int nType : s_anDayTypes)
            bDayType = bDayType || nType == nRecordType;
        if (!bDayType || m_nPeriod != 1440)
            return MERGE_NOTHING;
        CPeriodRecord last;
        memcpy(&last, pLastRecord, sizeof(last));
        INT32 nTime = tick.m_time;
        if (nTime <= 0)
            nTime = CTime::GetCurrentTime().GetTime32();
        if (last.m_time <= 0)
            return MERGE_NOTHING;
        const INT32 nPreviousTime = last.m_time;
        last.m_nOpen = price.m_nOpen;
        last.m_nHigh = price.m_nHigh;
        last.m_nLow = price.m_nLow;
        last.m_nClose = price.m_nPrevClose;
        last.m_nSettlePrice = price.m_nDayPrice;
        last.m_nVolume = tick.m_nVolume;
        last.m_nAmount = tick.m_nAmount;
        last.m_nOuterVolume = price.m_nOuterVolume;
        last.m_nInnerVolume = price.m_nInnerVolume;
        last.m_byInvalid = 0;
        last.m_time = nTime;
        WORD wResult;
        if (Gf_IsSameDay(CTime::FromTime32(nPreviousTime), CTime::FromTime32(nTime)))
        {
            last.m_byFlags &= BYTE(~PERIOD_FLAG_UNTOUCHED);
            wResult = MERGE_UPDATED;
        }
        else
        {
            last.m_byFlags = PERIOD_FLAG_MERGE | PERIOD_FLAG_UNTOUCHED;
            wResult = MERGE_NEW;
        }
        memcpy(pLastRecord, &last, sizeof(last));
        return wResult;
    }

    // Tick entries: the tick is appended, unless the market has closed and the
    // tick does not open it again.
    if (m_nPeriod == 0)
    {
        memcpy(pLastRecord, &tick, sizeof(CTickRecord));
        if (m_wCount > 0)
        {
            const CTickRecord* pNewest =
                reinterpret_cast<const CTickRecord*>(m_pRecords + size_t(m_wCount - 1) * HIS_TICK_RECORD_SIZE);
            if ((pNewest->m_byFlags & TICK_FLAG_CLOSED) != 0 && (tick.m_byFlags & TICK_FLAG_MERGE) == 0)
                return MERGE_NOTHING;
        }
        if (!AppendRecord(&tick, TICK_GROWTH))
            return MERGE_NOTHING;
        return MERGE_NEW;
    }

    const INT32 nTradeTime = tick.m_time;
    const INT32 nPrice = tick.m_nPrice;
    const CGoodsMainInfo* pGoods = GoodsOf(*pItem, m_wGoodsId);
    TradeFigures trade;
    trade.nPrice = nPrice;
    trade.nSettlePrice = tick.m_nSettlePrice;
    trade.nVolumeAdded = tick.m_nVolume - price.m_nPrevVolume;
    if (trade.nVolumeAdded < 0)
        trade.nVolumeAdded = 0;
    trade.nAmountAdded = tick.m_nAmount - price.m_nPrevAmount;
    if (trade.nAmountAdded < 0)
        trade.nAmountAdded = 0;
    trade.nOpenInterest = tick.m_nAmount;
    trade.bStock = pGoods != NULL && pGoods->m_byStockFlag != 0;
    trade.byOpenFlags = BYTE((tick.m_byFlags & TICK_FLAG_MERGE) | PERIOD_FLAG_UNTOUCHED);
    WORD awTimes[4];
    SessionTimes(m_wGoodsId, awTimes);

    CPeriodRecord last;
    memcpy(&last, pLastRecord, sizeof(last));

    // The trade's time as the entry dates it.
    const INT32 nTradeOwnTime = m_nPeriod >= 1440 ? TradingDayTime(m_wGoodsId, nTradeTime) : nTradeTime;

    // Does the trade open a new bar of the entry's period?
    bool bSameBar = false;
    if (last.m_time > 0)
    {
        const CTime timeLast = last.GetTime();
        // Day-based bars compare the trade's trading day: a night session's
        // trades after midnight stay in the day the session began.
        const CTime timeTrade = CTime::FromTime32(nTradeOwnTime);
        switch (m_nPeriod)
        {
        case 1:
            bSameBar = Gf_IsSameMinute(timeLast, timeTrade) != FALSE;
            break;
        case 1440:
            // A flagged tick always opens a new day; exchanges from code 17 on
            // open their day only that way.
            bSameBar = (tick.m_byFlags & TICK_FLAG_MERGE) == 0 &&
                       (pGoods == NULL || pGoods->m_byExchange >= 17 || Gf_IsSameDay(timeLast, timeTrade));
            break;
        case 7200:
            bSameBar = Gf_IsSameWeek(timeLast, timeTrade) != FALSE;
            break;
        case 28800:
            bSameBar = Gf_IsSameMonth(timeLast, timeTrade) != FALSE;
            break;
        default:
            if (m_nPeriod >= 2 && m_nPeriod <= 1439)
                bSameBar = IsSamePeriodBar(awTimes, m_nPeriod, last.m_time, nTradeTime);
            else
                bSameBar = Gf_IsInDaySpan(timeLast, timeTrade, m_nPeriod / 1440) != FALSE;
            break;
        }
    }

    // The newest base bar: continued, or finished and stored with the new one.
    CPeriodRecord& base = m_LastBaseBar;
    const int nBase = m_nBasePeriod;
    if (base.m_time != 0)
    {
        bool bSameBase = false;
        if (base.m_time > 0)
        {
            if (nBase == 1)
                bSameBase = Gf_IsSameMinute(base.GetTime(), CTime::FromTime32(nTradeTime)) != FALSE;
            else if (nBase == 15)
                bSameBase = IsSamePeriodBar(awTimes, 15, base.m_time, nTradeTime);
            else
                bSameBase = true;
        }
        const INT32 nBaseTime = nBase >= 1 && nBase <= 1439 ? RoundDownToPeriod(nTradeTime, nBase) : nTradeTime;
        if (!bSameBase)
        {
            CPeriodRecord blocks[2];
            blocks[0] = base;
            blocks[1] = OpenedBar(trade, nBaseTime);
            base = blocks[1];
            StoreFinishedBaseBar(blocks, nBase);
        }
        else
            ExtendBar(base, trade, nBaseTime);
    }

    // An entry that was never loaded has no bar to extend.
    if (last.m_time == 0)
        return MERGE_NOTHING;

    // A deal dated before the newest bar (a server's bar dated later than the
    // deals that follow it, a late deal) never opens a bar behind it: the series
    // would run back in time. It joins the newest bar, whose time stays.
    const bool bBeforeNewest = !bSameBar && last.m_time > 0 && nTradeOwnTime < last.m_time;
    if (bBeforeNewest)
        bSameBar = true;

    const int nRecordSize = HIS_PERIOD_RECORD_SIZE;
    if (!bSameBar)
    {
        if (m_nPeriod >= 2 && m_nPeriod <= 1439)
        {
            // The finished bar is labelled with its period's start.
            const INT32 nOwnTime = last.m_time;
            last.m_time = RoundDownToPeriod(last.m_time, m_nPeriod);
            if (m_wCount <= 0)
                m_wCount = 1;
            memcpy(m_pRecords + size_t(m_wCount - 1) * nRecordSize, &last, sizeof(last));
            last.m_time = nOwnTime;
        }
        last = OpenedBar(trade, nTradeOwnTime);
        if (AppendRecord(&last, BAR_GROWTH))
            m_bValid = 1;
    }
    else
    {
        const INT32 nOwnTime = bBeforeNewest ? last.m_time : nTradeOwnTime;
        INT32 nLabel = nOwnTime;
        if (m_nPeriod >= 2 && m_nPeriod <= 1439)
            nLabel = RoundDownToPeriod(nOwnTime, m_nPeriod);
        else if (m_nPeriod == 28800)
            nLabel = MonthLabel(nOwnTime);
        else if (m_nPeriod > 1440)
        {
            // A week bar keeps the day it began, an n-day bar is dated by its
            // newest day, as the bars built from day bars are.
            const CPeriodRecord* pOpen =
                m_wCount > 0 ? reinterpret_cast<const CPeriodRecord*>(m_pRecords + size_t(m_wCount - 1) * nRecordSize)
                             : NULL;
            if (m_nPeriod == 7200 && pOpen != NULL && pOpen->m_time > 0)
                nLabel = DayStart(pOpen->m_time);
            else
                nLabel = DayStart(nOwnTime);
        }
        ExtendBar(last, trade, nLabel);
        if (m_wCount <= 0)
            m_wCount = 1;
        memcpy(m_pRecords + size_t(m_wCount - 1) * nRecordSize, &last, sizeof(last));
        last.m_time = nOwnTime;
    }

    // A day entry's newest record shows the item's day figures.
    if (m_nPeriod == 1440)
    {
        if (price.m_nOpen > 0 && price.m_nHigh > 0 && price.m_nLow > 0)
        {
            last.m_nVolume = tick.m_nVolume;
            last.m_nAmount = tick.m_nAmount;
            last.m_nOpen = price.m_nOpen;
            last.m_nHigh = price.m_nHigh;
            last.m_nLow = price.m_nLow;
            last.m_nClose = nPrice;
            last.m_nSettlePrice = price.m_nDayPrice;
        }
        else
            last.m_byInvalid |= 1;
    }
    memcpy(pLastRecord, &last, sizeof(last));
    return (last.m_byFlags & PERIOD_FLAG_UNTOUCHED) != 0 ? MERGE_NEW : MERGE_UPDATED;
}

void CGraphData::StoreFinishedBaseBar(const CPeriodRecord* pBlock, int nBasePeriod)
{
    CBaseBarStoreRound* pRound = m_pStoreRound;
    if (pRound != NULL && pRound->IsNewestStore(nBasePeriod, pBlock))
    {
        // The file holds the block already; this entry counts as its writer,
        // as it would after storing it again.
        m_bFileWritten = 1;
        return;
    }
    // Whether this store wrote the file shows in the written flag.
    const int bWrittenBefore = m_bFileWritten;
    m_bFileWritten = 0;
    StoreHistoryBlock(pBlock, 2, nBasePeriod, m_wGoodsId);
    if (pRound != NULL)
        pRound->SetNewestStore(nBasePeriod, m_bFileWritten ? pBlock : NULL);
    m_bFileWritten |= bWrittenBefore;
}

BOOL CBaseBarStoreRound::IsNewestStore(int nBasePeriod, const CPeriodRecord* pBlock) const
{
    for (int i = 0; i < m_nCount; ++i)
    {
        const Store& store = m_stores[i];
        if (store.nBasePeriod == nBasePeriod)
            return store.bWritten && memcmp(store.blocks, pBlock, sizeof(store.blocks)) == 0;
    }
    return FALSE;
}

void CBaseBarStoreRound::SetNewestStore(int nBasePeriod, const CPeriodRecord* pBlock)
{
    int i = 0;
    while (i < m_nCount && m_stores[i].nBasePeriod != nBasePeriod)
        ++i;
    if (i == m_nCount)
    {
        // Another base period than 1, 15 and 1440 is not remembered: its
        // stores are all made.
        if (m_nCount == int(sizeof(m_stores) / sizeof(m_stores[0])))
            return;
        ++m_nCount;
    }
    Store& store = m_stores[i];
    store.nBasePeriod = nBasePeriod;
    store.bWritten = pBlock != NULL;
    if (pBlock != NULL)
        memcpy(store.blocks, pBlock, sizeof(store.blocks));
}
