#pragma once
// The quote list pane's three serializable companions: the format record
// (CQTPaneFormat, also the whole content of the quote colour file), one record
// per shown column (CTitleInfo) and the row list (CCommodityItemMgr), and the
// message pump the pane runs during long work (Gf_PumpMessages).
#include "Archive.h"
#include "FrameworkDefs.h"
#include "MapWordToPtr.h"
#include "Object.h"
#include "WordArray.h"

#pragma pack(push, 1)
// One row of a row list: goods id (0xFFFF an empty slot) and 1-based row number.
struct CommodityItem
{
    WORD m_wGoodsId;
    WORD m_wRow;
};
#pragma pack(pop)
static_assert(sizeof(CommodityItem) == 4, "a row item is 4 bytes");

const WORD EMPTY_GOODS_ID = 0xFFFF;

class CQTPaneFormat : public CObject
{
    DECLARE_SERIAL(CQTPaneFormat)
public:
    // The fields stay unset: the pane gives a new record the defaults.
    CQTPaneFormat();
    virtual void Serialize(CArchive& ar) override;
    // The built-in default record into every field.
    void SetDefaults();

    int m_nRowHeight;
    int m_nReserved1;
    int m_nHeaderHeight;
    int m_nReserved2;
    BYTE m_byTextAlign; // 0 left, 1 centred, 2 right
    BYTE m_byNumberAlign;
    COLORREF m_crRise;
    COLORREF m_crFall;
    COLORREF m_crUnchanged;
    COLORREF m_crSpare;
    COLORREF m_crFlash;
    COLORREF m_crEvenRowBack;
    COLORREF m_crOddRowBack;
    char m_szHeaderFace[32];
    int m_nHeaderStyle; // bit 0 bold, 1 italic, 2 strike-out, 3 underline
    float m_fHeaderSize;
    BYTE m_byHeaderAlign;
    COLORREF m_crHeaderText;
    COLORREF m_crHeaderBack;
    char m_szCellFace[32];
    int m_nCellStyle;
    float m_fCellSize;
    BYTE m_byReserved;
    COLORREF m_crValueText;
    COLORREF m_crFixedBack;
    int m_nGridLineMode; // 0 none, 3 both
    COLORREF m_crGridLine;
    int m_bHScrollBar;
    int m_bVScrollBar;
};

// Bytes of the stored forms of a format record.
const int QTPANEFORMAT_TAGGED_SIZE = 164;
const int QTPANEFORMAT_UNTAGGED_SIZE = 152;

// The spare, fall, unchanged and rise colours, indexed by the sign of a value
// (-2, -1, 0, 1) through Gf_GetSignColor.
extern COLORREF g_crSignColors[4];
COLORREF Gf_GetSignColor(int nSign);
// Takes the four colours from a format record.
void Gf_SetSignColors(const CQTPaneFormat& format);

class CTitleInfo : public CObject
{
    DECLARE_SERIAL(CTitleInfo)
public:
    CTitleInfo();
    virtual void Serialize(CArchive& ar) override;

    BYTE m_byTitleId; // 255 none
    int m_nWidth;
    int m_nTag; // only the low 16 bits are kept in files
};

class CCommodityItemMgr : public CObject
{
    DECLARE_SERIAL(CCommodityItemMgr)
public:
    CCommodityItemMgr();
    virtual ~CCommodityItemMgr();
    virtual void Serialize(CArchive& ar) override;

    void Reset();
    void SetGoodsList(const CWordArray& arGoodsIds);
    BOOL AddGoods(WORD wGoodsId);
    BOOL RemoveGoods(WORD wGoodsId);
    WORD RemoveGoodsList(const CWordArray& arGoodsIds);
    BOOL SetGoodsId(WORD nRow, WORD wGoodsId);
    BOOL SwapItems(WORD nRowA, WORD nRowB);
    BOOL GetItem(WORD nRow, CommodityItem** ppItem);
    UINT GetGoodsId(WORD nRow) const;
    BOOL LookupGoods(WORD wGoodsId, CommodityItem** ppItem) const;
    BOOL IsEmpty() const;
    WORD GetCount();
    BOOL SaveOrder();
    void RestoreSaved();
    BOOL DiscardSaved();

    WORD GetCapacity() const { return m_wCapacity; }
    BOOL HasSavedOrder() const { return m_pSavedItems != NULL; }

protected:
    WORD m_wCapacity;
    WORD m_wCount;
    CMapWordToPtr m_mapGoods;
    CMapWordToPtr m_mapSaved;
    CommodityItem* m_pSavedItems;
    CommodityItem* m_pItems;
    // The array the saved copy was taken from and its count then; a change
    // that replaces the array ends the copy.
    CommodityItem* m_pSavedFrom;
    WORD m_wSavedCount;

    void FreeItems();
    void RebuildIndex(UINT nHashSize);
    // Rebuilds the array without the emptied slots; FALSE when it cannot be made.
    BOOL Renumber(CommodityItem* pOld, WORD wOldCount);
};

// Empties the thread's queue: dispatches everything but key and mouse-button
// input, which it drops.
void Gf_PumpMessages();
