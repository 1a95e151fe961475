#pragma once
// CAmbrosel: the offline quote store. It keeps the latest 264-byte price record
// and the goods record of every goods it was given, answers quote title values
// from them, and keeps them across runs in its data file.
//
// Data file: <user directory>Data\System\OffLineQt.dat, little-endian:
//   header (16 bytes): "AMBQ", u16 version 1, u16 entry size 324, u32 entry
//     count, u32 0;
//   entries of 324 bytes: u32 "AQE1", u16 goods id, i16 last price rise, u8 flags
//     (bit 0: the goods record is present), 3 zero bytes, the 264-byte price
//     record, the 38-byte goods record, 2 zero bytes, i32 the last price above 0
//     (what the next change is measured from), u32 CRC-32 of bytes 0-319.
// Loading takes every entry whose mark, check sum and goods id agree and skips
// the others (a damaged entry costs that entry only; a damaged header costs
// nothing). Saving writes OffLineQt.dat.tmp in the same folder, flushes it and
// moves it over the old file, so a crash while saving leaves the old file whole.
//
// Title values are those of the live price items: the title ids 5 to 64 of the
// quote columns in the scale of the record, plus the pseudo titles 245 (average
// volume per minute), 246 (price unit) and 247 (decimals); other ids give 0.
// All calls belong to the user-interface thread.
#include "AmbroselDefs.h"
#include "ByteArray.h"
#include "String.h"
#include "GoodsMainInfo.h"
#include "GoodsPriceItem.h"

struct CAmbroselStore;

// What GetCommodityInfo hands out: the goods' stored records.
struct tag_GoodsInfo
{
    CGoodsPriceItem* pPriceItem;
    CGoodsMainInfo* pMainInfo; // NULL when the store never got the goods record
};

class AMBROSEL_API CAmbrosel
{
public:
    CAmbrosel();
    virtual ~CAmbrosel();

    // The user directory (with or without its closing backslash) under which the
    // data file lies.
    void SetDataFilePath(const char* pszUserDir);
    // Loads the data file (a missing file gives an empty store). FALSE without a path.
    BOOL Init();
    // Saves every record. FALSE when the file cannot be written (the old file stays).
    BOOL WriteQuoteToDataFile();

    // Keeps the record as the goods' latest quote (and the goods record, when
    // given). NULL records are ignored.
    void AddToOffLineQtList(CGoodsPriceItem* pPriceItem, CGoodsMainInfo* pMainInfo);

    CGoodsPriceItem* GetGoodsPriceItem(WORD wGoodsId);
    CGoodsMainInfo* GetGoodsMainInfo(WORD wGoodsId);
    tag_GoodsInfo* GetCommodityInfo(WORD wGoodsId);
    // Non-zero when the store has the goods; *pValue receives the title's value.
    BOOL GetCommodityQuote(WORD wGoodsId, BYTE byTitleId, long* pValue);
    // Non-zero when the store has the goods; pValues[i] receives the value of the
    // i-th title of the array.
    BOOL GetSingleCommodityQuote(WORD wGoodsId, CByteArray* pTitleIds, long* pValues);
    // The title's value, 0 when the store does not have the goods.
    long GetPrice(WORD wGoodsId, BYTE byTitleId);
    // Above 0 when the last price change was a rise, below 0 a fall, 0 none.
    short GetLastPriceRise(WORD wGoodsId);

    // The library's version text (at most 15 characters).
    void GetVersion(char* pszBuffer);

    CString GetDataFileName() const;
    int GetCount() const;
    // Entries skipped by the last Init because they were damaged.
    int GetDamagedCount() const;

    // A title value of a price record, as the store answers it.
    static long TitleValue(const CGoodsPriceItem& item, BYTE byTitleId);

private:
    CAmbrosel(const CAmbrosel&) = delete;
    CAmbrosel& operator=(const CAmbrosel&) = delete;

    CAmbroselStore* m_pStore;
};
