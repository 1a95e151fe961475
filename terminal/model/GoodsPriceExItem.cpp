/*
 * Turns one goods' price record into plain integers by numeric title id, and applies market clear
 * and close to that same record. The price manager looks the item up and calls GetTitleValue, or
 * runs ClearQuote or SetClosed on the items whose exchange is in its mask. The shared state is
 * m_PriceItem, changed in place, so the next title read shows the result.
 */
#include "GoodsPriceExItem.h"

#include "GoodsPriceManager.h"
#include "ZoneTime.h"

namespace
{
// What a cumulative figure of the tick grew by since the last full tick; 0
// when it fell or the figure is 0.
int GrowthSinceFullTick(INT32 nTotal, INT32 nBefore)
{
    // Without this test a negative earlier figure would pass for growth: 0 - (-5) is 5.
    if (nTotal == 0)
        return 0;
    // Unsigned subtraction wraps where signed overflow would be undefined. 1500 after 1200 gives
    // 300; 1200 after 1500 gives -300, returned as 0.
    const INT32 nDelta = INT32(UINT32(nTotal) - UINT32(nBefore));
    return nDelta > 0 ? nDelta : 0;
}
}

// Divides and drops the fraction toward zero. The bounds come before the cast because converting
// an out-of-range double to int is undefined. Callers must keep the denominator from being 0: 0/0
// is NaN, which neither bound catches.
int Gf_TruncatedRatio(double fNumerator, double fDenominator)
{
    double fValue = fNumerator / fDenominator;
    if (fValue >= 2147483647.0)
        return 2147483647;
    if (fValue <= -2147483648.0)
        return INT32(-2147483647 - 1);
    return int(fValue);
}

void CGoodsPriceExItem::GetTitleValue(BYTE byTitleId, int* pnValue) const
{
    const CGoodsPriceItem& item = m_PriceItem;
    const CTickRecord& tick = item.m_Tick;
    int nValue = 0;
    switch (byTitleId)
    {
    case 5:
        // An empty tick (time 0) has no time to show.
        if (tick.m_time > 0)
        {
            CZoneTime time(tick.m_time);
            if (time.IsValid())
                nValue = time.GetSecond() + time.GetMinute() * 256 + time.GetHour() * 65536;
        }
        break;
    case 6:
        nValue = tick.m_nPrice;
        break;
    case 7:
        nValue = item.m_nOpen;
        break;
    case 8:
        nValue = item.m_nHigh;
        break;
    case 9:
        nValue = item.m_nLow;
        break;
    case 10:
        nValue = item.m_nPrevClose;
        break;
    case 12:
        nValue = GrowthSinceFullTick(tick.m_nVolume, item.m_nPrevVolume);
        break;
    case 13:
        nValue = tick.m_nVolume;
        break;
    case 14:
    case 16:
        // Unlike the volume growth of title 12, a fall stays negative here.
        nValue = INT32(UINT32(tick.m_nAmount) - UINT32(item.m_nPrevAmount));
        break;
    case 15:
    case 17:
        nValue = tick.m_nAmount;
        break;
    case 18:
        nValue = item.m_nDayPrice;
        break;
    case 19:
        nValue = tick.m_nSettlePrice;
        break;
    case 24:
        nValue = item.m_nOuterVolume;
        break;
    case 25:
        nValue = item.m_nInnerVolume;
        break;
    case 31:
        // Multiplied as double, so the product can't overflow an int: volume 5000 of 200000 gives
        // 2.5, shown as 2.
        if (item.m_dwCirculation != 0)
            nValue = Gf_TruncatedRatio(double(tick.m_nVolume) * 100.0, double(item.m_dwCirculation));
        break;
    case 32:
        if (item.m_nEarnings > 0)
            nValue = Gf_TruncatedRatio(double(tick.m_nPrice) * 100.0, double(item.m_nEarnings));
        break;
    case 33:
        if (item.m_nNetAssets > 0)
            nValue = Gf_TruncatedRatio(double(tick.m_nPrice) * 100.0, double(item.m_nNetAssets));
        break;
    case 34:
        if (item.m_nEarnings > 0)
            nValue = item.m_nEarnings;
        break;
    case 35:
        nValue = INT32(item.m_dwCirculation);
        break;
    case 36:
        nValue = INT32(item.m_dwShareFigure);
        break;
    case 37:
        if (item.m_nNetAssets > 0)
            nValue = item.m_nNetAssets;
        break;
    case 63:
        nValue = GrowthSinceFullTick(tick.m_nThirdFigure, item.m_nPrevThirdFigure);
        break;
    case 64:
        nValue = tick.m_nThirdFigure;
        break;
    default:
        // Five runs of five ids, each offset by its first id: 45 reads m_nBidVolume[2].
        if (byTitleId >= 38 && byTitleId <= 42)
            nValue = item.m_nBidPrice[byTitleId - 38];
        else if (byTitleId >= 43 && byTitleId <= 47)
            nValue = item.m_nBidVolume[byTitleId - 43];
        else if (byTitleId >= 48 && byTitleId <= 52)
            nValue = item.m_nAskPrice[byTitleId - 48];
        else if (byTitleId >= 53 && byTitleId <= 57)
            nValue = item.m_nAskVolume[byTitleId - 53];
        else if (byTitleId >= 58 && byTitleId <= 62)
            nValue = item.m_nLastPrices[byTitleId - 58];
        break;
    }
    *pnValue = nValue;
}

void CGoodsPriceExItem::ClearQuote()
{
    CGoodsPriceItem& item = m_PriceItem;
    // Must run before the tick is replaced below. A tick without a price leaves the earlier close
    // standing.
    if (item.m_Tick.m_nPrice > 0)
        item.m_nPrevClose = item.m_Tick.m_nPrice;
    item.m_nOpen = 0;
    item.m_nHigh = 0;
    item.m_nLow = 0;
    item.m_nDayPrice = 0;
    // The baselines go with the tick: an old 9000 would make a new day's first 300 show as no
    // growth.
    item.m_nPrevVolume = 0;
    item.m_nPrevAmount = 0;
    item.m_nPrevThirdFigure = 0;
    for (int i = 0; i < PRICE_LEVELS; ++i)
    {
        item.m_nAskPrice[i] = 0;
        item.m_nAskVolume[i] = 0;
        item.m_nBidPrice[i] = 0;
        item.m_nBidVolume[i] = 0;
        item.m_nLastPrices[i] = 0;
    }
    item.m_nInnerVolume = 0;
    item.m_nOuterVolume = 0;
    item.m_dwCirculation = 0;
    item.m_dwShareFigure = 0;
    item.m_nEarnings = 0;
    item.m_nNetAssets = 0;
    item.m_Tick = CTickRecord();
    item.m_byCleared = 1;
}

void CGoodsPriceExItem::SetClosed()
{
    // Only this bit is set; the other flags and the day's figures stay, and a repeated close
    // changes nothing.
    m_PriceItem.m_Tick.m_byFlags |= TICK_FLAG_CLOSED;
}
