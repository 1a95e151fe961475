#pragma once
// CGoodsPriceExItem: one item of the goods price manager's table, in memory only:
// the 264-byte price record and what the manager keeps beside it. 280 bytes on a
// 32-bit build; larger on x86_64 (the goods pointer), so reach fields by name.
#include "FrameworkDefs.h"
#include "GoodsMainInfo.h"
#include "GoodsPriceItem.h"

#include <stddef.h>

// Changed-field codes beside the title ids of the changed column.
const BYTE PRICE_CHANGE_FULLTICK = 240;
const BYTE PRICE_CHANGE_ASKPRICES = 241; // three ask prices at once
const BYTE PRICE_CHANGE_BIDPRICES = 242; // three bid prices at once

struct CGoodsPriceExItem
{
    CGoodsPriceItem m_PriceItem;     // goods id 0xFFFF marks a free slot
    BYTE m_byChangeCode = 0;         // title id of the field changed last, or PRICE_CHANGE_...
    BYTE m_byLevel = 0;              // level (0 to 4) of the changed field; the tick flags after a full tick
    INT32 m_nRegCount = 1;           // registrations that hold this goods
    CGoodsMainInfo* m_pGoods = NULL; // NULL: goods unknown, the item counts as absent
    BYTE m_byTickHour = 0;           // Beijing time of the last full tick
    BYTE m_byTickMinute = 0;

    CGoodsPriceExItem() { m_PriceItem.m_wGoodsId = 0xFFFF; }

    // Operations of the market data model (GoodsPriceExItem.cpp).
    // The title's value into *pnValue (0 for titles the item does not give).
    void GetTitleValue(BYTE byTitleId, int* pnValue) const;
    // Market clear: the day's figures go, the last price becomes the previous close.
    void ClearQuote();
    // Market close: the closed bit of the tick flags.
    void SetClosed();
};

static_assert(offsetof(CGoodsPriceExItem, m_PriceItem) == 0, "price item layout");
static_assert(offsetof(CGoodsPriceExItem, m_byChangeCode) == 264, "price item layout");
static_assert(offsetof(CGoodsPriceExItem, m_byLevel) == 265, "price item layout");
static_assert(offsetof(CGoodsPriceExItem, m_nRegCount) == 268, "price item layout");
static_assert(offsetof(CGoodsPriceExItem, m_pGoods) == 272, "price item layout");
static_assert(sizeof(void*) != 4 || sizeof(CGoodsPriceExItem) == 280, "price item is 280 bytes on 32 bits");
