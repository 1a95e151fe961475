#pragma once
// CGoodsPriceItem: the live price record of one goods (264 bytes), as the price
// reply carries it and as the offline quote store keeps it. Prices are scaled by
// 10 to the power of m_byDecimals; m_byPriceUnit is the fraction base (10 for
// decimal prices). The comments name the quote title ids of the fields.
#include "FrameworkDefs.h"
#include "TickRecord.h"

#include <stddef.h>

const int PRICE_LEVELS = 5;

#pragma pack(push, 4)
struct CGoodsPriceItem
{
    WORD m_wGoodsId = 0;
    BYTE m_byPadding1[2] = {};
    CTickRecord m_Tick;    // last tick: 5 time, 6 price, 19, 13, 15/17, 64
    WORD m_wTickExtra = 0; // carried after the tick in a full tick record
    BYTE m_byCleared = 0;  // 1 after a market clear, 0 after the next full tick
    BYTE m_byPadding2 = 0;
    INT32 m_nAskPrice[PRICE_LEVELS] = {};  // 48 to 52
    INT32 m_nAskVolume[PRICE_LEVELS] = {}; // 53 to 57
    INT32 m_nBidPrice[PRICE_LEVELS] = {};  // 38 to 42
    INT32 m_nBidVolume[PRICE_LEVELS] = {}; // 43 to 47
    INT32 m_nLastPrices[5] = {};           // 58 to 62, newest first
    INT32 m_nPrevVolume = 0;               // before the last full tick (12 = tick - this)
    INT32 m_nPrevAmount = 0;               // (14 and 16 = tick - this)
    INT32 m_nPrevThirdFigure = 0;          // (63 = tick - this)
    INT32 m_nOpen = 0;                     // 7
    INT32 m_nHigh = 0;                     // 8
    INT32 m_nLow = 0;                      // 9
    INT32 m_nPrevClose = 0;                // 10
    INT32 m_nDayPrice = 0;                 // 18
    INT32 m_nInnerVolume = 0;              // 25, traded at or below bid price 1
    INT32 m_nOuterVolume = 0;              // 24, traded above bid price 1
    INT32 m_nAvgMinuteVolume = 0;          // divisor of the volume ratio
    DWORD m_dwCirculation = 0;             // 35; 31 turnover
    DWORD m_dwShareFigure = 0;             // 36
    INT32 m_nEarnings = 0;                 // 34; 32 = price / this * 100
    INT32 m_nNetAssets = 0;                // 37; 33 = price / this * 100
    BYTE m_byPriceUnit = 0;                // fraction base; 10 for decimal prices
    BYTE m_byDecimals = 0;                 // price decimals 0 to 8
    BYTE m_byPadding3[2] = {};
};
#pragma pack(pop)

static_assert(sizeof(CGoodsPriceItem) == 264, "price record is 264 bytes");
static_assert(offsetof(CGoodsPriceItem, m_Tick) == 4, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_wTickExtra) == 96, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_byCleared) == 98, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nAskPrice) == 100, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nAskVolume) == 120, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nBidPrice) == 140, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nBidVolume) == 160, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nLastPrices) == 180, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nPrevVolume) == 200, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nPrevAmount) == 204, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nPrevThirdFigure) == 208, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nOpen) == 212, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nHigh) == 216, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nLow) == 220, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nPrevClose) == 224, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nDayPrice) == 228, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nInnerVolume) == 232, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nOuterVolume) == 236, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nAvgMinuteVolume) == 240, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_dwCirculation) == 244, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_dwShareFigure) == 248, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nEarnings) == 252, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_nNetAssets) == 256, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_byPriceUnit) == 260, "price record layout");
static_assert(offsetof(CGoodsPriceItem, m_byDecimals) == 261, "price record layout");
