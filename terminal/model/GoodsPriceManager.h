#pragma once
// CGoodsPriceManager: the live price items of every goods some consumer of the
// terminal shows or watches, the registration count of each, and the one
// request ('e'/2) that tells the quote server which goods to send and which to
// stop sending. It answers quote title values, the volume ratio and the period
// statistics ('e'/8) of a list of goods; offline it answers from the offline
// quote store. Pushed class-10 records are applied by ReceiveQuoteRecord
// (GoodsPriceManagerDecoder.cpp). User-interface thread only; no locks.
//
// The item (CGoodsPriceExItem) is the 264-byte price record followed by the
// changed-field code, the level index, the registration count, the goods
// record and the hour and minute of the last full tick (GoodsPriceExItem.h).
// Items are slots of one block: a pointer handed out stays valid until the
// table grows.
#include "Object.h"
#include "ByteArray.h"
#include "MapWordToPtr.h"
#include "StringArray.h"
#include "WordArray.h"
#include "GoodsPriceExItem.h"
#include "ModelServices.h"

#include <stddef.h>

class CWnd;

// The registration request ('e'/2) and its limits.
const BYTE PRICE_REQUEST_KIND = 'e';
const BYTE PRICE_SUBKIND_REGISTER = 2;
const BYTE PRICE_SUBKIND_TITLES = 1;
const BYTE PRICE_SUBKIND_PERIODSTAT = 8;
const int PRICE_MAX_REQUEST_GOODS = 100; // released or registered by one request
const int PRICE_MAX_PAGE_GOODS = 150;    // shown by the page at once
// Offset of the first record of a reply.
const int PRICE_REPLY_HEADER = 10;
// Statistics records of 'e'/8.
const int PERIOD_STAT_RECORD_SIZE = 80;
// Growth step of the unlisted-goods work array.
const int PRICE_UNLISTED_GROWTH = 30;
// Entries of the market-breadth table (one per exchange code) and the manager's
// last-changed code after a market-breadth update.
const int PRICE_BREADTH_ENTRIES = 64;
const BYTE PRICE_CHANGE_BREADTH = 243;

// The messages of the limits (GBK at run time).
extern const char* const PRICE_TEXT_TOO_MANY_REQUESTED;
extern const char* const PRICE_TEXT_TOO_MANY_SHOWN;
extern const char* const PRICE_TEXT_CALCULATE_ERROR;

// The verify-goods text of the history-download library, carried in the
// registration request as a zero-terminated string.
extern const char* GpchVerifyGoods;

#pragma pack(push, 4)
// One record of the period statistics reply ('e'/8), 80 bytes.
struct PeriodStatRecord
{
    WORD m_wGoodsId;
    WORD m_wUnused2;
    INT32 m_nRefPrice; // reference price of the goods
    INT32 m_nOpen;     // 7
    INT32 m_nHigh;     // 8
    INT32 m_nLow;      // 9
    INT32 m_nClose;    // 10
    INT32 m_nDayPrice; // 18
    INT32 m_nUnused28;
    INT32 m_nLastPrice;   // 6, when positive
    INT32 m_nVolume;      // 13
    DWORD m_dwAmount;     // 15, 17
    INT32 m_nOuterVolume; // 24
    INT32 m_nInnerVolume; // 25
    INT32 m_nThirdFigure; // 64
    INT32 m_nUnused56;
    DWORD m_dwCirculation; // 35, when positive
    DWORD m_dwShareFigure; // 36, when positive
    INT32 m_nEarnings;     // 34, when positive
    INT32 m_nNetAssets;    // 37, when positive
    BYTE m_byPriceUnit;    // fraction base; 10 for decimal prices
    BYTE m_byDecimals;     // price decimals
    BYTE m_byUnused78[2];
};
#pragma pack(pop)
static_assert(sizeof(PeriodStatRecord) == PERIOD_STAT_RECORD_SIZE, "statistics record is 80 bytes");
static_assert(offsetof(PeriodStatRecord, m_nOpen) == 8, "statistics record layout");
static_assert(offsetof(PeriodStatRecord, m_nLastPrice) == 32, "statistics record layout");
static_assert(offsetof(PeriodStatRecord, m_dwCirculation) == 60, "statistics record layout");
static_assert(offsetof(PeriodStatRecord, m_nNetAssets) == 72, "statistics record layout");
static_assert(offsetof(PeriodStatRecord, m_nRefPrice) == 4, "statistics record layout");
static_assert(offsetof(PeriodStatRecord, m_byPriceUnit) == 76, "statistics record layout");
static_assert(offsetof(PeriodStatRecord, m_byDecimals) == 77, "statistics record layout");

// A title value of a statistics record (0 for titles it does not give).
int Gf_GetPeriodStatTitleValue(const PeriodStatRecord& record, BYTE byTitleId);
// A quotient of the derived titles: done in floating point, truncated toward
// zero and held inside the int range.
int Gf_TruncatedRatio(double fNumerator, double fDenominator);

class CGoodsPriceManager : public CObject, public CLivePriceService
{
    DECLARE_SERIAL(CGoodsPriceManager)
public:
    CGoodsPriceManager();
    virtual ~CGoodsPriceManager() override;

    // --- Registration ---

    // Releases arRelease and registers arRegister in one request 'e'/2.
    // bReleaseUnlisted adds every registered goods the page does not show to
    // the releases. A held goods only has its count changed; a release that
    // reaches 0 and a goods without item go into the request (goods of the
    // index ticker are never released), followed by the verify text and the
    // page's goods when the page shows goods. More than 100 goods to send in
    // either list or more than 150 shown by the page: a message and 0, with
    // every count as it was. nMode: 0 counts as 1, 1 waits and applies the
    // reply, 2 (to a quote pane) leaves the reply to the pane. Offline a quote
    // pane redraws from the offline store. 1 on success; 0 on a refusal, a
    // request that could not be made or sent, or a bad reply.
    int DeleteAddGoods(CWnd* pTarget, const CWordArray& arRelease, const CWordArray& arRegister, BOOL bReleaseUnlisted,
                       int nMode);
    // Registers again every goods the page shows (after a reconnect); each count
    // then is the number of panes and bars that list the goods.
    int RequestAllPaneGoods();
    // Applies a price reply ('e'/2) of nLength readable bytes: 1, or 0 when it
    // is short or not a price reply.
    int ProcessPriceReply(const char* pReply, unsigned long nLength);
    // Builds the table from n records (no map yet).
    int SetPriceItems(const CGoodsPriceItem* pRecords, int nCount);
    // One registration less; at 0 the item is freed. Nothing is sent: the next
    // registration request tells the server, so that it stops pushing a goods
    // nobody shows (a chart pane's goods after its page closed).
    void ReleaseGoods(WORD wGoodsId);
    // The goods freed by ReleaseGoods that no request has released yet.
    const CWordArray& GetUntoldReleases() const { return m_arUntoldReleases; }
    void ReleaseGoodsList(const CWordArray& arIds);
    // Appends every goods of the map that is not in arIds to the work array.
    void CollectUnlistedGoods(const CWordArray& arIds);
    const CWordArray& GetUnlistedGoods() const { return m_arUnlisted; }

    // --- Title values and statistics requests ---

    // 'e'/1: the reply's payload (length - 10 bytes) goes into pBuffer of
    // nCapacity bytes (cut to it); *pnCopied gets the bytes copied. 1, or 0.
    int RequestTitleData(CWnd* pTarget, const CWordArray& arGoodsIds, const CByteArray& arTitleIds, char* pBuffer,
                         unsigned long nCapacity, unsigned long* pnCopied = NULL);
    // The reply part of RequestTitleData: a reply 'e'/1 of nLength readable
    // bytes into the buffer. 1, or 0 when it is short or not such a reply.
    static int TakeTitleReply(const char* pReply, unsigned long nLength, char* pBuffer, unsigned long nCapacity,
                              unsigned long* pnCopied = NULL);
    // 'e'/8 for the goods between the two times (32-bit seconds).
    int RequestPeriodStat(CWnd* pTarget, INT32 nStartTime, INT32 nEndTime, const CWordArray& arGoodsIds);
    // The reply part of RequestPeriodStat: the records of a reply 'e'/8 of
    // nLength readable bytes, at most nCount of them, into new statistics of
    // nCount records. 1, or 0 when it is short or not such a reply.
    int TakePeriodStatReply(const char* pReply, unsigned long nLength, int nCount);
    void FreePeriodStat();
    PeriodStatRecord* FindPeriodStat(WORD wGoodsId) const;
    // nPosition 1-based; NULL outside.
    PeriodStatRecord* GetPeriodStat(int nPosition) const;
    int GetPeriodStatCount() const { return m_nPeriodStatCount; }
    int GetPeriodStatValue(WORD wGoodsId, BYTE byTitleId, int* pnValue) const;
    // Sort comparison of two goods by a statistics title value.
    int ComparePeriodStat(WORD wGoodsA, WORD wGoodsB, BYTE byTitleId, BOOL bDescending) const;

    // --- Items ---

    // Online: the goods' item (with a goods record); NULL when none. Offline or
    // not logged in: the scratch item filled from the offline store, or NULL.
    virtual CGoodsPriceExItem* GetGoodsPriceExItem(WORD wGoodsId) override;
    int GetTitleValue(WORD wGoodsId, BYTE byTitleId, int* pnValue);
    // pnValues[i] for arTitleIds[i]; 0 for a goods without item.
    int GetTitleValues(WORD wGoodsId, const CByteArray& arTitleIds, int* pnValues);
    int GetTitleValueList(WORD wGoodsId, const BYTE* pbyTitleIds, int nCount, int* pnValues);
    int CompareLastPrice(WORD wGoodsId);
    int GetTradeTime(WORD wGoodsId, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2);
    BYTE GetExchangeKind(WORD wGoodsId);
    int GetTitleTexts(WORD wGoodsId, const CByteArray& arTitleIds, CStringArray& arTexts) const;
    // pbyMask: 8 bytes, bit (code mod 8) of byte (code / 8) per exchange.
    int OnMarketClear(const BYTE* pbyMask);
    int OnMarketClose(const BYTE* pbyMask);
    int GetVolumeRatio(WORD wGoodsId, float* pfRatio);
    int GetOffLineVolumeRatio(WORD wGoodsId, float* pfRatio);

    // --- Market breadth (pushed service records) ---

    // Entry byEntry (an exchange code) takes the rising, falling and unchanged
    // counts, and the last-changed code becomes PRICE_CHANGE_BREADTH. FALSE,
    // nothing changed, for an entry of 64 or more.
    BOOL SetMarketBreadth(BYTE byEntry, WORD wRising, WORD wFalling, WORD wUnchanged);
    // The three counts of an entry; FALSE (counts 0) for an entry of 64 or more.
    BOOL GetMarketBreadth(BYTE byEntry, WORD* pwRising, WORD* pwFalling, WORD* pwUnchanged) const;
    BYTE GetLastChangeCode() const { return m_byLastChangeCode; }

    // --- Pushed records (GoodsPriceManagerDecoder.cpp) ---

    // Applies one record of a pushed packet: the updated item, or NULL (which
    // ends the caller's walk). *pnSize gets the body size to step over. The
    // body is read through nBodyLength bytes: a record that does not fit gives
    // NULL with the size past the end.
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody, int nBodyLength,
                                          int* pnSize);
    // The same without a bound (the body is trusted to hold the record).
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody, int* pnSize);
    // The same for a walk over one goods' records: *ppKnown is the goods' item
    // from the record before (NULL: looked up, and kept there). The caller sets
    // it back to NULL after anything that may change the table (a registration
    // that grows it) ran.
    CGoodsPriceExItem* ReceiveQuoteRecord(BYTE byClass, BYTE byType, WORD wGoodsId, const BYTE* pBody, int nBodyLength,
                                          int* pnSize, CGoodsPriceExItem** ppKnown);
    // Applies the records of one value or three from pRecords on (type, data,
    // type, ...; nLength bytes) to pItem, the goods' item, as ReceiveQuoteRecord
    // would one by one, and stops before the first record of another kind or
    // one that does not fit. The number applied; *pnUsed gets the bytes they took.
    int ApplyPlainRecords(CGoodsPriceExItem* pItem, const BYTE* pRecords, size_t nLength, size_t* pnUsed);
    // Walks a whole class-10 packet (u16 length, class 10, u16 goods id,
    // records), bounded by nLength and the packet's own length; calls pfnOnItem
    // for each returned item. The number of records applied.
    typedef void (*PFN_ON_QUOTE_ITEM)(CGoodsPriceExItem* pItem, BYTE byType, void* pContext);
    // A record that gives no item (goods added 37 or removed 38, market clear
    // 80 or close 81) ends the walk; once it is applied, pfnOnItemless gets it
    // as the packet from its goods id on (u16 goods id, type, record), nLength
    // bytes within the packet, so the pages can follow the change.
    typedef void (*PFN_ON_ITEMLESS_RECORD)(WORD wGoodsId, BYTE byType, const BYTE* pFromGoodsId, int nLength,
                                           void* pContext);
    int ReceiveQuotePacket(const BYTE* pPacket, int nLength, PFN_ON_QUOTE_ITEM pfnOnItem = NULL, void* pContext = NULL,
                           PFN_ON_ITEMLESS_RECORD pfnOnItemless = NULL);

    // --- State, for the panes and tests ---

    int GetCapacity() const { return m_wCapacity; }
    int GetUsedCount() const { return m_wCount; }
    BOOL HasIdMap() const { return m_pIdMap != NULL; }
    // The item of the map (whatever its goods record), NULL when none.
    CGoodsPriceExItem* FindItem(WORD wGoodsId) const;
    // The registration count, 0 when the goods has no item.
    int GetRegCount(WORD wGoodsId) const;
    int GetFreeSlotCount() const { return int(m_arFreeSlots.GetSize()); }
    // The items in table order (m_wCount slots in use or freed).
    CGoodsPriceExItem* GetItems() const { return m_pItems; }

    // How the item block is allocated and grown (realloc semantics, the new
    // part is zero-filled here); a test may put in one that fails. The previous
    // one comes back.
    typedef void* (*PFN_TABLE_REALLOC)(void* pBlock, size_t nBytes);
    static PFN_TABLE_REALLOC SetTableReAlloc(PFN_TABLE_REALLOC pfnReAlloc);

protected:
    CGoodsPriceExItem* m_pItems; // one block of m_wCapacity items
    WORD m_wCapacity;
    WORD m_wCount;            // slots used so far (free ones included)
    CMapWordToPtr* m_pIdMap;  // goods id -> item; NULL until the first reply
    // Goods id -> slot + 1 (0: none), beside the map: every pushed record
    // finds its item here without hashing. Allocated with the map.
    WORD* m_pwSlotOfGoods;
    CWordArray m_arFreeSlots; // indexes of freed items, reused first
    CWordArray m_arUnlisted;  // work array of CollectUnlistedGoods
    CWordArray m_arUntoldReleases; // freed by ReleaseGoods, still registered at the server
    PeriodStatRecord* m_pPeriodStats;
    int m_nPeriodStatCount;
    CGoodsPriceExItem m_scratchItem;                 // offline answers
    WORD m_wMarketBreadth[PRICE_BREADTH_ENTRIES][3]; // rising, falling, unchanged
    BYTE m_byLastChangeCode;

    static const size_t GOODS_ID_COUNT = 65536;
    void FreeItem(CGoodsPriceExItem* pItem);
    // One registration less; TRUE when that freed the item.
    BOOL DropRegistration(WORD wGoodsId);
    // An entry of the map and the slot index; an empty map and index.
    void SetIdEntry(WORD wGoodsId, CGoodsPriceExItem* pItem);
    void ResetIdEntries();
    BOOL GrowTable(int nMore);
    void RebuildIdMap();
    BOOL MergePriceItems(const CGoodsPriceItem* pRecords, int nCount);
    // Enters reply records into the table: the item of a goods held already
    // takes the record and one more registration, any other goods gets a free
    // slot or the next one (the table grows when full). Records of goods that
    // pPageIds (when given) does not hold are skipped. FALSE when the table
    // cannot grow.
    // pHolders, when given, holds how many panes and bars list each goods: a
    // record of a goods already held counts once more only below that number.
    BOOL AddPriceRecords(const CGoodsPriceItem* pRecords, int nCount, const CWordArray* pPageIds,
                         const CWordArray* pHolders = NULL);
    // pfnApply on every used item whose goods' exchange is in the 8-byte mask.
    void ApplyToExchanges(const BYTE* pbyMask, void (CGoodsPriceExItem::*pfnApply)());
    int SendPriceRequest(CWnd* pTarget, char* pRequest, unsigned long nLength, int nMode);
    // The records that concern no live item (goods added or removed, market
    // clear and close): TRUE when byType is one of them (then applied).
    BOOL ApplyItemlessRecord(BYTE byType, WORD wGoodsId, const BYTE* pBody, int nBodyLength, int* pnSize);
    // Any other record applied to the item; NULL when it gives no item.
    CGoodsPriceExItem* ApplyItemRecord(CGoodsPriceExItem* pItem, BYTE byType, const BYTE* pBody, int nBodyLength,
                                       int* pnSize);

private:
    CGoodsPriceManager(const CGoodsPriceManager&) = delete;
    CGoodsPriceManager& operator=(const CGoodsPriceManager&) = delete;
};

// The data managers' instance, set by Gf_CreateDataManagers; NULL before and after.
extern CGoodsPriceManager* GpGoodsPriceManager;
