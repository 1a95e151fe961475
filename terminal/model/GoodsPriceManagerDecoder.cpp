// CGoodsPriceManager, pushed records: ReceiveQuoteRecord applies one record of a
// class-10 packet to the goods' live item, ReceiveQuotePacket a whole packet.
// Every price change on the screen passes here, so the plain field records go
// through a table by type.
#include "GoodsPriceManager.h"

#include "BoundedReader.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "PackedCode.h"

#include <limits.h>
#include <string.h>

namespace
{
const BYTE QUOTE_PACKET_CLASS = 10;
const int QUOTE_PACKET_HEADER = 5;
const int FULL_TICK_BODY = 94; // the tick record and a u16
const int UNKNOWN_TYPE_SIZE = 1000;

// How a record type is applied.
enum RecordAction : BYTE
{
    ACTION_UNKNOWN = 0, // size 1000, no item
    ACTION_IGNORED,     // known, not applied: size 0, no item
    ACTION_FIELD,       // one i32 into a field of the item
    ACTION_THREE,       // three i32 into three levels
    ACTION_FULLTICK,
    ACTION_GOODSADDED,
    ACTION_GOODSREMOVED,
    ACTION_MARKETCLEAR,
    ACTION_MARKETCLOSE,
};

struct RecordRule
{
    RecordAction m_action;
    BYTE m_byChangeCode;
    BYTE m_byLevel;
    BYTE m_bAlarm;
    unsigned short m_nOffset; // of the field in CGoodsPriceItem
};

struct RecordTable
{
    RecordRule m_rules[256];

    void Field(int nType, size_t nOffset, BYTE byCode, BYTE byLevel, BOOL bAlarm)
    {
        m_rules[nType] = {ACTION_FIELD, byCode, byLevel, BYTE(bAlarm ? 1 : 0), (unsigned short)nOffset};
    }
    // A run of level types: the first two types of aTypes both address level 0.
    void Levels(const int* pTypes, const int* pLevels, int nTypes, size_t nBase, BYTE byFirstCode, BOOL bAlarmAbove2)
    {
        for (int i = 0; i < nTypes; ++i)
        {
            int nLevel = pLevels[i];
            BOOL bAlarm = nLevel <= 2 || bAlarmAbove2;
            Field(pTypes[i], nBase + 4 * size_t(nLevel), BYTE(byFirstCode + nLevel), BYTE(nLevel), bAlarm);
        }
    }

    RecordTable()
    {
        memset(m_rules, 0, sizeof(m_rules));
        Field(1, offsetof(CGoodsPriceItem, m_nOpen), 7, 0, TRUE);
        Field(2, offsetof(CGoodsPriceItem, m_nHigh), 8, 0, TRUE);
        Field(3, offsetof(CGoodsPriceItem, m_nLow), 9, 0, TRUE);
        Field(4, offsetof(CGoodsPriceItem, m_nPrevClose), 10, 0, TRUE);
        Field(6, offsetof(CGoodsPriceItem, m_nDayPrice), 18, 0, TRUE);
        Field(7, offsetof(CGoodsPriceItem, m_Tick) + offsetof(CTickRecord, m_nSettlePrice), 19, 0, TRUE);
        Field(28, offsetof(CGoodsPriceItem, m_Tick) + offsetof(CTickRecord, m_nAmount), 15, 0, TRUE);

        static const int LEVELS[] = {0, 0, 1, 2, 3, 4};
        static const int ASK_PRICE[] = {8, 14, 15, 16, 57, 58};
        static const int ASK_VOLUME[] = {9, 17, 18, 19, 59, 60};
        static const int BID_PRICE[] = {10, 20, 21, 22, 53, 54};
        static const int BID_VOLUME[] = {11, 23, 24, 25, 55, 56};
        // Volumes of levels 4 and 5 change without an alarm check.
        Levels(ASK_PRICE, LEVELS, 6, offsetof(CGoodsPriceItem, m_nAskPrice), 48, TRUE);
        Levels(ASK_VOLUME, LEVELS, 6, offsetof(CGoodsPriceItem, m_nAskVolume), 53, FALSE);
        Levels(BID_PRICE, LEVELS, 6, offsetof(CGoodsPriceItem, m_nBidPrice), 38, TRUE);
        Levels(BID_VOLUME, LEVELS, 6, offsetof(CGoodsPriceItem, m_nBidVolume), 43, FALSE);

        m_rules[39] = {ACTION_THREE, PRICE_CHANGE_ASKPRICES, 0, 1,
                       (unsigned short)offsetof(CGoodsPriceItem, m_nAskPrice)};
        m_rules[40] = {ACTION_THREE, PRICE_CHANGE_BIDPRICES, 0, 1,
                       (unsigned short)offsetof(CGoodsPriceItem, m_nBidPrice)};
        m_rules[13].m_action = ACTION_FULLTICK;
        m_rules[37].m_action = ACTION_GOODSADDED;
        m_rules[38].m_action = ACTION_GOODSREMOVED;
        m_rules[80].m_action = ACTION_MARKETCLEAR;
        m_rules[81].m_action = ACTION_MARKETCLOSE;
        static const int IGNORED[] = {12, 26, 27, 29, 31, 32, 33, 34, 35, 36};
        for (int nType : IGNORED)
            m_rules[nType].m_action = ACTION_IGNORED;
    }
};

const RecordTable s_table;

// Record types applied without the goods' live item (ApplyItemlessRecord).
inline bool IsItemlessRecord(BYTE byType)
{
    RecordAction action = s_table.m_rules[byType].m_action;
    return action == ACTION_GOODSADDED || action == ACTION_GOODSREMOVED || action == ACTION_MARKETCLEAR ||
           action == ACTION_MARKETCLOSE;
}

inline void CheckAlarms(CGoodsPriceExItem* pItem)
{
    if (GpAlarmCheckService != NULL)
        GpAlarmCheckService->CheckAlarms(pItem);
}

// The two plain forms, one i32 or three, written straight into the item: most
// pushed records are of these. NULL when the record does not fit nLeft bytes.
inline CGoodsPriceExItem* ApplyPlainRecord(CGoodsPriceExItem* pItem, const RecordRule& rule, const BYTE* pBody,
                                           size_t nLeft, int* pnSize)
{
    BYTE* pField = reinterpret_cast<BYTE*>(&pItem->m_PriceItem) + rule.m_nOffset;
    if (rule.m_action == ACTION_FIELD)
    {
        *pnSize = 4;
        if (nLeft < 4)
            return NULL;
        memcpy(pField, pBody, 4);
    }
    else
    {
        *pnSize = 12;
        if (nLeft < 12)
            return NULL;
        memcpy(pField, pBody, 12);
    }
    pItem->m_byChangeCode = rule.m_byChangeCode;
    pItem->m_byLevel = rule.m_byLevel;
    if (rule.m_bAlarm)
        CheckAlarms(pItem);
    return pItem;
}

inline bool IsPlainRule(const RecordRule& rule)
{
    return rule.m_action == ACTION_FIELD || rule.m_action == ACTION_THREE;
}

// The bytes of a GBK text that fit nLimit bytes without splitting a
// double-byte character (a lead byte is 0x81 to 0xFE).
int WholeCharacterLength(const BYTE* p, int nLength, int nLimit)
{
    if (nLength <= nLimit)
        return nLength;
    int n = 0;
    while (n < nLimit)
    {
        int nChar = (p[n] >= 0x81 && p[n] <= 0xFE && n + 1 < nLength) ? 2 : 1;
        if (n + nChar > nLimit)
            break;
        n += nChar;
    }
    return n;
}

// The goods-added record: u32 attribute word, name, code (both terminated).
void ApplyGoodsAdded(WORD wGoodsId, CBoundedReader& body)
{
    DWORD dwCode;
    const char* pszName;
    const char* pszCode;
    size_t nNameLength, nCodeLength;
    if (!body.ReadU32(dwCode) || !body.ReadText(pszName, nNameLength) || !body.ReadText(pszCode, nCodeLength) ||
        GpGoodsManager == NULL)
        return;
    CGoodsMainInfo info;
    info.m_wGoodsId = wGoodsId;
    const BYTE* pName = reinterpret_cast<const BYTE*>(pszName);
    int nName = WholeCharacterLength(pName, int(nNameLength), int(sizeof(info.m_szName)) - 1);
    memcpy(info.m_szName, pName, size_t(nName));
    size_t nCode = nCodeLength < sizeof(info.m_szCode) ? nCodeLength : sizeof(info.m_szCode);
    memcpy(info.m_szCode, pszCode, nCode);
    CPackedCode code(dwCode);
    code.FillGoodsInfo(info);
    info.m_byReserved = 0;
    GpGoodsManager->AddGoods(&info);
}
}

CGoodsPriceExItem* CGoodsPriceManager::ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody,
                                                          int* pnSize)
{
    return ReceiveQuoteRecord(byClass, byType, wGoodsId, pBody, INT_MAX, pnSize);
}

CGoodsPriceExItem* CGoodsPriceManager::ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody,
                                                          int nBodyLength, int* pnSize)
{
    CGoodsPriceExItem* pKnown = NULL;
    return ReceiveQuoteRecord(byClass, byType, wGoodsId, pBody, nBodyLength, pnSize, &pKnown);
}

CGoodsPriceExItem* CGoodsPriceManager::ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody,
                                                          int nBodyLength, int* pnSize, CGoodsPriceExItem** ppKnown)
{
    if (byClass != QUOTE_PACKET_CLASS)
        return NULL;
    if (nBodyLength < 0)
        nBodyLength = 0;
    const RecordRule& rule = s_table.m_rules[byType];
    // Records that need no live item come first: a goods new to the table has none.
    if (IsItemlessRecord(byType) && ApplyItemlessRecord(byType, wGoodsId, pBody, nBodyLength, pnSize))
    {
        *ppKnown = NULL;
        return NULL;
    }
    if (*ppKnown == NULL)
        *ppKnown = GetGoodsPriceExItem(wGoodsId);
    CGoodsPriceExItem* pItem = *ppKnown;
    if (pItem == NULL)
    {
        *pnSize = 0;
        return NULL;
    }
    if (IsPlainRule(rule))
        return ApplyPlainRecord(pItem, rule, pBody, size_t(nBodyLength), pnSize);
    return ApplyItemRecord(pItem, byType, pBody, nBodyLength, pnSize);
}

int CGoodsPriceManager::ApplyPlainRecords(CGoodsPriceExItem* pItem, const BYTE* pRecords, size_t nLength,
                                          size_t* pnUsed)
{
    size_t nAt = 0;
    int nApplied = 0;
    while (nAt < nLength)
    {
        const RecordRule& rule = s_table.m_rules[pRecords[nAt]];
        int nSize = 0;
        // A record that does not fit is not applied.
        if (!IsPlainRule(rule) || ApplyPlainRecord(pItem, rule, pRecords + nAt + 1, nLength - nAt - 1, &nSize) == NULL)
            break;
        nAt += 1 + size_t(nSize);
        ++nApplied;
    }
    *pnUsed = nAt;
    return nApplied;
}

BOOL CGoodsPriceManager::ApplyItemlessRecord(BYTE byType, WORD wGoodsId, const BYTE* pBody, int nBodyLength,
                                             int* pnSize)
{
    const RecordRule& rule = s_table.m_rules[byType];
    CBoundedReader body(pBody, size_t(nBodyLength));
    switch (rule.m_action)
    {
    case ACTION_GOODSADDED:
        *pnSize = 0;
        ApplyGoodsAdded(wGoodsId, body);
        return TRUE;
    case ACTION_GOODSREMOVED:
    {
        *pnSize = 0;
        WORD wRemoved;
        if (body.ReadU16(wRemoved))
        {
            if (GpGoodsManager != NULL)
                GpGoodsManager->RemoveGoods(wRemoved);
            if (GpUserGoodsGroups != NULL)
                GpUserGoodsGroups->RemoveGoodsFromGroups(wRemoved);
        }
        return TRUE;
    }
    case ACTION_MARKETCLEAR:
    case ACTION_MARKETCLOSE:
        *pnSize = 8;
        // The 8-byte exchange mask.
        if (body.CanRead(8))
        {
            if (rule.m_action == ACTION_MARKETCLEAR)
                OnMarketClear(body.GetCurrent());
            else
                OnMarketClose(body.GetCurrent());
        }
        return TRUE;
    default:
        return FALSE;
    }
}

CGoodsPriceExItem* CGoodsPriceManager::ApplyItemRecord(CGoodsPriceExItem* pItem, BYTE byType, const BYTE* pBody,
                                                       int nBodyLength, int* pnSize)
{
    const RecordRule& rule = s_table.m_rules[byType];
    CGoodsPriceItem& price = pItem->m_PriceItem;
    CBoundedReader body(pBody, size_t(nBodyLength));
    switch (rule.m_action)
    {
    case ACTION_FIELD:
    case ACTION_THREE:
        return ApplyPlainRecord(pItem, rule, pBody, size_t(nBodyLength), pnSize);
    case ACTION_FULLTICK:
    {
        *pnSize = FULL_TICK_BODY;
        if (!body.CanRead(FULL_TICK_BODY))
            return NULL;
        CTickRecord tick;
        WORD wTickExtra;
        body.ReadRecord(tick);
        body.ReadU16(wTickExtra);
        if (tick.m_nPrice == 0)
            return NULL;
        pItem->m_byChangeCode = PRICE_CHANGE_FULLTICK;
        memmove(&price.m_nLastPrices[1], &price.m_nLastPrices[0], 4 * sizeof(INT32));
        price.m_nLastPrices[0] = price.m_Tick.m_nPrice;
        price.m_nPrevVolume = price.m_Tick.m_nVolume;
        price.m_nPrevAmount = price.m_Tick.m_nAmount;
        price.m_nPrevThirdFigure = price.m_Tick.m_nThirdFigure;
        // Beijing time of day, by arithmetic: UTC + 8 hours.
        long long nSeconds = ((long long)tick.m_time + 8 * 3600) % 86400;
        if (nSeconds < 0)
            nSeconds += 86400;
        pItem->m_byTickHour = BYTE(nSeconds / 3600);
        pItem->m_byTickMinute = BYTE((nSeconds / 60) % 60);
        pItem->m_byLevel = tick.m_byFlags;
        if (tick.m_nBidVolume[0] > 0)
            price.m_nBidVolume[0] = tick.m_nBidVolume[0];
        if (tick.m_nAskVolume[0] > 0)
            price.m_nAskVolume[0] = tick.m_nAskVolume[0];
        INT32 nSavedVolume = price.m_nPrevVolume;
        price.m_Tick = tick;
        INT32 nDelta = INT32(UINT32(tick.m_nVolume) - UINT32(nSavedVolume));
        if (nDelta < 0)
            nDelta = 0;
        if (tick.m_nPrice <= price.m_nBidPrice[0])
            price.m_nInnerVolume += nDelta;
        else
            price.m_nOuterVolume += nDelta;
        CheckAlarms(pItem);
        price.m_wTickExtra = wTickExtra;
        price.m_byCleared = 0;
        return pItem;
    }
    case ACTION_IGNORED:
        *pnSize = 0;
        return NULL;
    default:
        *pnSize = UNKNOWN_TYPE_SIZE;
        return NULL;
    }
}

int CGoodsPriceManager::ReceiveQuotePacket(const BYTE* pPacket, int nLength, PFN_ON_QUOTE_ITEM pfnOnItem,
                                           void* pContext, PFN_ON_ITEMLESS_RECORD pfnOnItemless)
{
    if (nLength < QUOTE_PACKET_HEADER)
        return 0;
    // Header: u16 end offset of the records, u8 class, u16 goods id.
    CBoundedReader header(pPacket, size_t(nLength));
    WORD wEnd, wGoodsId;
    BYTE byClass;
    header.ReadU16(wEnd);
    header.ReadU8(byClass);
    header.ReadU16(wGoodsId);
    if (header.HasFailed())
        return 0;
    int nEnd = wEnd;
    if (nEnd > nLength)
        nEnd = nLength;
    if (nEnd < QUOTE_PACKET_HEADER || byClass != QUOTE_PACKET_CLASS)
        return 0;
    // Every record of the packet is of one goods: its item is looked up once.
    CGoodsPriceExItem* pGoodsItem = NULL;
    int nApplied = 0;
    const BYTE* p = pPacket + QUOTE_PACKET_HEADER;
    const BYTE* const pEnd = pPacket + nEnd;
    while (p < pEnd)
    {
        const BYTE byType = *p++;
        const RecordRule& rule = s_table.m_rules[byType];
        const size_t nLeft = size_t(pEnd - p);
        int nSize = 0;
        CGoodsPriceExItem* pItem;
        if (IsPlainRule(rule))
        {
            if (pGoodsItem == NULL && (pGoodsItem = GetGoodsPriceExItem(wGoodsId)) == NULL)
                break;
            pItem = ApplyPlainRecord(pGoodsItem, rule, p, nLeft, &nSize);
        }
        else
        {
            if (IsItemlessRecord(byType) && ApplyItemlessRecord(byType, wGoodsId, p, int(nLeft), &nSize))
            {
                // The goods id lies at offset 3 of the header; the record ends the packet's walk.
                if (pfnOnItemless != NULL)
                    pfnOnItemless(wGoodsId, byType, pPacket + 3, nEnd - 3, pContext);
                break;
            }
            if (pGoodsItem == NULL && (pGoodsItem = GetGoodsPriceExItem(wGoodsId)) == NULL)
                break;
            pItem = ApplyItemRecord(pGoodsItem, byType, p, int(nLeft), &nSize);
        }
        if (pItem == NULL)
            break;
        ++nApplied;
        if (pfnOnItem != NULL)
        {
            pfnOnItem(pItem, byType, pContext);
            // The handler may have changed the table (a registration that grew it).
            pGoodsItem = NULL;
        }
        // An applied record lies within the packet.
        if (size_t(nSize) > nLeft)
            break;
        p += nSize;
    }
    return nApplied;
}
