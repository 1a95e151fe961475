#pragma once
// CStockBar: decides the texts of the index ticker, the toolbar manager's
// stock bar below the toolbars. Its own window is never made.
//
// Index style (1): field 0 "沪", 1 the first index (price, change,
// percentage), 2 its turnover, 3 the rise/unchanged/fall counts of exchange
// 12, 4 "深", 5 the second index, 6 the third index's turnover, 7 the counts
// of exchange 13. Goods-list style (0): fields 2i and 2i+1 the name and the
// price of goods i, for up to five goods.
//
// Settings: section "IndexCode" of the per-user settings file, keys "Style",
// "StyleGather" and, per style letter, the entries <letter>1 to <letter>5
// ("code,exchange code").
#include "FrameworkDefs.h"
#include "StringArray.h"
#include "WordArray.h"
#include "Wnd.h"

struct CGoodsPriceExItem;
class CZorvanicMgr;

const int STOCK_BAR_ENTRIES = 5;
const int STOCK_BAR_CODE_SIZE = 8;
const WORD STOCK_BAR_NO_GOODS = 0xFFFF;
const int STOCK_BAR_INDEX_STYLE = 1;
const int STOCK_BAR_GOODS_STYLE = 0;
// Record type of a market clear.
const int STOCK_BAR_MARKET_CLEAR = 80;

class CStockBar : public CWnd
{
public:
    CStockBar();

    // Chooses the style and goods from the settings (writing the defaults into
    // a fresh settings file); TRUE when a style with a permitted entry was found.
    BOOL LoadSettings();
    // The initial field texts; nothing when already initialised.
    void InitFields();
    void SetInitialized(BOOL bInitialized) { m_bInitialized = bInitialized; }
    BOOL IsInitialized() const { return m_bInitialized; }
    // A pushed record (nType, pItem, bFlag 1) or the frame's refresh (flag 0;
    // no item and type 0 with byExchange 12 or 13 for the rise and fall counts).
    void SetQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BYTE byExchange);

    int GetDisplayMode() const { return m_nStyle; }
    int GetGoodsCount() const { return m_nCount; }
    // Appends the goods ids of the goods list (not 0xFFFF); TRUE when one was appended.
    BOOL GetGoodsIds(CWordArray& arIds) const;
    BOOL IsGoodsAbsent(WORD wGoodsId) const;
    // FALSE when SetQuote with a record of the goods changes nothing: it is not
    // on the bar (an entry of the goods list, or one of the three indexes).
    BOOL ShowsGoods(WORD wGoodsId) const;
    WORD GetGoodsId(int nIndex) const;
    const CStringArray& GetPermittedCodes() const { return m_arrCodes; }
    BOOL IsEntryPermitted(int nEntry) const;
    CString GetEntryCode(int nEntry) const;

    LPCTSTR GetFirstIndexCode() const { return m_szFirstIndexCode; }
    LPCTSTR GetSecondIndexCode() const { return m_szSecondIndexCode; }
    LPCTSTR GetThirdIndexCode() const { return m_szThirdIndexCode; }
    WORD GetFirstIndexId() const { return m_wFirstIndexId; }
    WORD GetSecondIndexId() const { return m_wSecondIndexId; }
    WORD GetThirdIndexId() const { return m_wThirdIndexId; }
    void SetFirstIndexId(WORD wId) { m_wFirstIndexId = wId; }
    void SetSecondIndexId(WORD wId) { m_wSecondIndexId = wId; }
    void SetThirdIndexId(WORD wId) { m_wThirdIndexId = wId; }

    // The frame's names of the same operations.
    BOOL LoadIndexGoods() { return LoadSettings(); }
    // The fields anew for the current style.
    void Relayout();
    void SetFilled(BOOL bFilled) { SetInitialized(bFilled); }
    BOOL AddGoodsIds(CWordArray& arIds) const { return GetGoodsIds(arIds); }
    LPCTSTR GetIndexCode1() const { return GetFirstIndexCode(); }
    LPCTSTR GetIndexCode2() const { return GetSecondIndexCode(); }
    LPCTSTR GetIndexCode3() const { return GetThirdIndexCode(); }
    WORD GetFirstIndexGoods() const { return GetFirstIndexId(); }
    WORD GetSecondIndexGoods() const { return GetSecondIndexId(); }

    // The built-in entry of a style letter (upper case), nEntry 1 to 5.
    static CString GetDefaultEntry(char chStyle, int nEntry);

protected:
    char m_szSecondIndexCode[STOCK_BAR_CODE_SIZE];
    char m_szFirstIndexCode[STOCK_BAR_CODE_SIZE];
    char m_szThirdIndexCode[STOCK_BAR_CODE_SIZE];
    WORD m_wFirstIndexId;
    WORD m_wSecondIndexId;
    WORD m_wThirdIndexId;
    BOOL m_bInitialized;
    int m_nStyle;
    WORD m_wGoodsIds[STOCK_BAR_ENTRIES];
    struct Entry
    {
        BOOL bRight;
        CString strCode;
    };
    Entry m_Entries[STOCK_BAR_ENTRIES];
    CStringArray m_arrCodes;
    int m_nCount;

private:
    CZorvanicMgr* Toolbar() const;
    // Reads the style's five entries; TRUE when one is permitted.
    BOOL ReadEntries(const CString& strStyle, CZorvanicMgr* pToolbar);
    void TakeStyle(const CString& strStyle);
    void SetField(int nField, LPCTSTR lpszText, int nFlag, long nChange);
    void ShowIndexQuote(CGoodsPriceExItem* pItem, int nFlag, BOOL bOnline);
    void ShowGoodsQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BOOL bOnline);
    // The previous close of the item, or title 10 of its goods when the item has none.
    int PreviousClose(const CGoodsPriceExItem* pItem, BOOL bOnline) const;
};

// "%.2f亿" of a turnover (amount x 100 / 10^8, in 64 bits); empty for 0.
CString Gf_FormatTurnover(DWORD dwAmount);
