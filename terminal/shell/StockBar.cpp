/*
 * Feeds a quote bar in the toolbar: picks a display style and its goods codes from the profile,
 * then turns price records into text for numbered fields. The index style has fixed fields for
 * prices, turnover and market breadth, while the goods style uses a name field and a value field
 * for each goods. LoadSettings chooses the style, and Relayout or InitFields then prepares the
 * fields; in the index style this step also finds the goods ids without which SetQuote ignores
 * price records. Output goes through the toolbar manager of the registered host and is dropped
 * while there is none.
 */
#include "StockBar.h"
#include "StockBarHost.h"
#include "AppMode.h"
#include "Ambrosel.h"
#include "DataManagers.h"
#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "WinApp.h"
#include "ZorvanicMgr.h"

#include <stdlib.h>
#include <string.h>

namespace
{
IStockBarHost* g_pStockBarHost = NULL;

const char SECTION[] = "IndexCode";
const char KEY_STYLE[] = "Style";
const char KEY_STYLE_GATHER[] = "StyleGather";
const char DEFAULT_STYLE[] = "f";
const char DEFAULT_GATHER[] = "s,f,c,o";
const BYTE TITLE_PREV_CLOSE = 10;
// Online records with any other change code leave the price fields untouched, in both styles.
const BYTE CHANGE_FULL_TICK = 0xF0;
const BYTE BREADTH_FIRST_EXCHANGE = 12;
const BYTE BREADTH_SECOND_EXCHANGE = 13;
// Fields of the index style.
const int FIELD_FIRST_LABEL = 0;
const int FIELD_FIRST_PRICE = 1;
const int FIELD_FIRST_TURNOVER = 2;
const int FIELD_FIRST_BREADTH = 3;
const int FIELD_SECOND_LABEL = 4;
const int FIELD_SECOND_PRICE = 5;
// The third index has no price field: its turnover is shown next to the second index's price.
const int FIELD_THIRD_TURNOVER = 6;
const int FIELD_SECOND_BREADTH = 7;
// The two labels are left out, so clearing these fields keeps them on the bar.
const int INDEX_VALUE_FIELDS[] = {FIELD_FIRST_PRICE,  FIELD_FIRST_TURNOVER, FIELD_FIRST_BREADTH,
                                  FIELD_SECOND_PRICE, FIELD_THIRD_TURNOVER, FIELD_SECOND_BREADTH};

// Copies a code into its 8-byte field; a code that does not fit counts as unknown.
void StoreCode(char* pszField, const CString& strCode)
{
    memset(pszField, 0, STOCK_BAR_CODE_SIZE);
    // The strict comparison leaves at least one zero byte from the memset as terminator, so seven
    // characters are the most that fit.
    if (strCode.GetLength() < STOCK_BAR_CODE_SIZE)
        memcpy(pszField, (LPCTSTR)strCode, strCode.GetLength());
}

CString Price(int nValue, const CGoodsPriceExItem* pItem)
{
    return Gf_ScaledIntToString(nValue, pItem->m_PriceItem.m_byDecimals, pItem->m_PriceItem.m_byPriceUnit);
}
} // namespace

// Neither host is deleted here; the previous one is returned so that the caller can put it back.
IStockBarHost* Gf_SetStockBarHost(IStockBarHost* pHost)
{
    IStockBarHost* pOld = g_pStockBarHost;
    g_pStockBarHost = pHost;
    return pOld;
}

IStockBarHost* Gf_GetStockBarHost()
{
    return g_pStockBarHost;
}

CString Gf_FormatTurnover(DWORD dwAmount)
{
    if (dwAmount == 0)
        return CString();
    // Widened to 64 bits before multiplying, since amounts above 42,949,672 would overflow 32
    // bits. An amount of 2,500,000 becomes 250,000,000 and is shown as 2.50亿; zero gives an empty
    // text instead of 0.00亿.
    const unsigned long long nHundredths = (unsigned long long)dwAmount * 100ULL;
    CString str;
    str.Format("%.2f亿", double(nHundredths) / 100000000.0);
    return str;
}

CStockBar::CStockBar()
    : m_wFirstIndexId(STOCK_BAR_NO_GOODS), m_wSecondIndexId(STOCK_BAR_NO_GOODS), m_wThirdIndexId(STOCK_BAR_NO_GOODS),
      m_bInitialized(FALSE), m_nStyle(STOCK_BAR_INDEX_STYLE), m_nCount(3)
{
    memset(m_szSecondIndexCode, 0, sizeof(m_szSecondIndexCode));
    memset(m_szFirstIndexCode, 0, sizeof(m_szFirstIndexCode));
    memset(m_szThirdIndexCode, 0, sizeof(m_szThirdIndexCode));
    for (WORD& w : m_wGoodsIds)
        w = STOCK_BAR_NO_GOODS;
    for (Entry& e : m_Entries)
        e.bRight = FALSE;
}

// Entries count from 1, like the numbers in the profile keys: style F, entry 3 gives "CPRC,38".
// Letters must be upper case; an unknown style or an entry out of range gives an empty text.
CString CStockBar::GetDefaultEntry(char chStyle, int nEntry)
{
    static const char* const s_S[STOCK_BAR_ENTRIES] = {"1A0001,12", "399001,13", "399106,13", "", ""};
    static const char* const s_F[STOCK_BAR_ENTRIES] = {"SBTM,36", "SBTQ,36", "CPRC,38", "", ""};
    static const char* const s_C[STOCK_BAR_ENTRIES] = {"EU,17", "JY,17", "AD,17", "HK,17", ""};
    if (nEntry < 1 || nEntry > STOCK_BAR_ENTRIES)
        return CString();
    switch (chStyle)
    {
    case 'S':
        return s_S[nEntry - 1];
    case 'F':
        return s_F[nEntry - 1];
    case 'C':
        return s_C[nEntry - 1];
    default:
        return CString();
    }
}

// Asked for anew at each use, so a changed host or a closed main window takes effect at once.
// Callers must expect NULL.
CZorvanicMgr* CStockBar::Toolbar() const
{
    IStockBarHost* pHost = Gf_GetStockBarHost();
    if (pHost == NULL || !pHost->HasMainWindow())
        return NULL;
    return pHost->GetToolbarManager();
}

// Overwrites m_Entries even when it returns FALSE, so TakeStyle has to follow a successful read
// before another style is tried.
BOOL CStockBar::ReadEntries(const CString& strStyle, CZorvanicMgr* pToolbar)
{
    CWinApp* pApp = AfxGetApp();
    const char chStyle = strStyle.IsEmpty() ? 0 : strStyle[0];
    BOOL bAny = FALSE;
    for (int i = 0; i < STOCK_BAR_ENTRIES; i++)
    {
        CString strKey;
        strKey.Format("%s%d", (LPCTSTR)strStyle, i + 1);
        // Built-in defaults exist for one-letter styles; a longer style name relies on what the
        // profile holds.
        const CString strDefault = strStyle.GetLength() == 1 ? GetDefaultEntry(chStyle, i + 1) : CString();
        const CString strEntry = pApp != NULL ? pApp->GetProfileString(SECTION, strKey, strDefault) : strDefault;
        Entry& entry = m_Entries[i];
        // The right is tested with the whole entry, including the part after the comma. Without a
        // toolbar no entry is permitted.
        entry.bRight = pToolbar != NULL && pToolbar->HaveExRight(strEntry) != 0;
        const int nComma = strEntry.Find(',');
        // The code is the part before the comma: "EU,17" gives EU. An entry without a comma gets
        // an empty code, which TakeStyle passes over.
        entry.strCode = nComma >= 0 ? strEntry.Left(nComma) : CString();
        entry.strCode.Trim();
        bAny = bAny || entry.bRight;
    }
    return bAny;
}

void CStockBar::TakeStyle(const CString& strStyle)
{
    m_nStyle = strStyle == "S" ? STOCK_BAR_INDEX_STYLE : STOCK_BAR_GOODS_STYLE;
    m_arrCodes.RemoveAll();
    for (WORD& w : m_wGoodsIds)
        w = STOCK_BAR_NO_GOODS;
    m_nCount = 0;
    for (int i = 0; i < STOCK_BAR_ENTRIES; i++)
    {
        const Entry& entry = m_Entries[i];
        if (!entry.bRight || entry.strCode.IsEmpty() || GpGoodsManager == NULL)
            continue;
        CGoodsMainInfo* pGoods = GpGoodsManager->SearchGoodsByCode(entry.strCode);
        if (pGoods == NULL)
            continue;
        m_arrCodes.Add(entry.strCode);
        // Goods are packed to the front: if entries 0 and 2 are accepted, their ids land in slots
        // 0 and 1 and the count is 2. Slot numbers therefore need not match positions in
        // m_Entries.
        m_wGoodsIds[m_nCount++] = pGoods->m_wGoodsId;
    }
    // With no goods found, three slots are still laid out; their ids stay at STOCK_BAR_NO_GOODS.
    if (m_nCount == 0)
        m_nCount = 3;
    // The index codes go by entry position, not by the packed list, because each position has its
    // own fields on the bar.
    if (m_nStyle == STOCK_BAR_INDEX_STYLE)
    {
        StoreCode(m_szFirstIndexCode, m_Entries[0].strCode);
        StoreCode(m_szSecondIndexCode, m_Entries[1].strCode);
        StoreCode(m_szThirdIndexCode, m_Entries[2].strCode);
    }
}

// Reads the preferred style and the list of styles, writes defaults when there is no list yet, and
// takes the preferred style if it has a permitted entry, otherwise the first listed style that has
// one. FALSE means that no style was taken.
BOOL CStockBar::LoadSettings()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == NULL)
        return FALSE;
    CString strStyle = pApp->GetProfileString(SECTION, KEY_STYLE, DEFAULT_STYLE).Left(8);
    CString strGather = pApp->GetProfileString(SECTION, KEY_STYLE_GATHER, "");
    const BOOL bFresh = strGather.IsEmpty();
    if (bFresh)
        strGather = DEFAULT_GATHER;

    // Splits the list at commas and normalizes each piece: "s, f" gives S and F. The last piece
    // has no comma after it and ends the loop.
    CStringArray arrLetters;
    int nStart = 0;
    for (;;)
    {
        const int nComma = strGather.Find(',', nStart);
        CString strLetter = nComma >= 0 ? strGather.Mid(nStart, nComma - nStart) : strGather.Mid(nStart);
        strLetter.Trim();
        strLetter.MakeUpper();
        arrLetters.Add(strLetter);
        if (nComma < 0)
            break;
        nStart = nComma + 1;
    }
    // An absent list counts as a first run, and each listed style gets its numbered keys. Those of
    // style O are written empty, since GetDefaultEntry has nothing for it.
    if (bFresh)
    {
        pApp->WriteProfileString(SECTION, KEY_STYLE, strStyle);
        pApp->WriteProfileString(SECTION, KEY_STYLE_GATHER, DEFAULT_GATHER);
        for (int k = 0; k < arrLetters.GetSize(); k++)
        {
            const CString& strLetter = arrLetters[k];
            for (int i = 1; i <= STOCK_BAR_ENTRIES; i++)
            {
                CString strKey;
                strKey.Format("%s%d", (LPCTSTR)strLetter, i);
                pApp->WriteProfileString(SECTION, strKey,
                                         strLetter.GetLength() == 1 ? GetDefaultEntry(strLetter[0], i) : CString());
            }
        }
    }
    CString strPreferred = strStyle;
    strPreferred.MakeUpper();
    if (strPreferred.IsEmpty())
        strPreferred = "F";

    CZorvanicMgr* pToolbar = Toolbar();
    IStockBarHost* pHost = Gf_GetStockBarHost();
    // The defaults above are written even without a main window, but rights cannot be tested then,
    // so the current style stays.
    if (pHost == NULL || !pHost->HasMainWindow() || arrLetters.GetSize() == 0)
        return FALSE;

    // Starting at the second letter loses nothing: if the preferred style is the first one, the
    // loop below tries it before the others.
    for (int k = 1; k < arrLetters.GetSize(); k++)
    {
        if (arrLetters[k] == strPreferred)
        {
            if (ReadEntries(strPreferred, pToolbar))
            {
                TakeStyle(strPreferred);
                return TRUE;
            }
            // The preferred style has no permitted entry, so the search goes on through the whole
            // list in its order.
            break;
        }
    }
    for (int k = 0; k < arrLetters.GetSize(); k++)
    {
        if (ReadEntries(arrLetters[k], pToolbar))
        {
            TakeStyle(arrLetters[k]);
            return TRUE;
        }
    }
    m_nCount = 3;
    return FALSE;
}

void CStockBar::SetField(int nField, LPCTSTR lpszText, int nFlag, long nChange)
{
    if (CZorvanicMgr* pToolbar = Toolbar())
        pToolbar->ExSetStockBarData(nField, lpszText, nFlag, nChange);
}

void CStockBar::InitFields()
{
    // Runs once per layout; Relayout clears the flag to have it run again. Without goods or a
    // toolbar the flag stays clear, so a later call can still do the work.
    if (GpGoodsManager == NULL || m_bInitialized || Toolbar() == NULL)
        return;
    if (m_nStyle == STOCK_BAR_INDEX_STYLE)
    {
        for (int nField : INDEX_VALUE_FIELDS)
            SetField(nField, "", 0, 0);
        CGoodsMainInfo* pGoods =
            m_szFirstIndexCode[0] != 0 ? GpGoodsManager->SearchGoodsByCode(m_szFirstIndexCode) : NULL;
        if (pGoods != NULL)
        {
            SetField(FIELD_FIRST_LABEL, "沪", 0, 0);
            m_wFirstIndexId = pGoods->m_wGoodsId;
            // Finding either of the first two indexes completes the set-up. If both are missing,
            // the flag stays clear and the next call searches again; the third index does not
            // count for this.
            m_bInitialized = TRUE;
        }
        else
        {
            m_wFirstIndexId = STOCK_BAR_NO_GOODS;
        }
        pGoods = m_szSecondIndexCode[0] != 0 ? GpGoodsManager->SearchGoodsByCode(m_szSecondIndexCode) : NULL;
        if (pGoods != NULL)
        {
            SetField(FIELD_SECOND_LABEL, "深", 0, 0);
            m_wSecondIndexId = pGoods->m_wGoodsId;
            m_bInitialized = TRUE;
        }
        else
        {
            m_wSecondIndexId = STOCK_BAR_NO_GOODS;
        }
        pGoods = m_szThirdIndexCode[0] != 0 ? GpGoodsManager->SearchGoodsByCode(m_szThirdIndexCode) : NULL;
        m_wThirdIndexId = pGoods != NULL ? pGoods->m_wGoodsId : STOCK_BAR_NO_GOODS;
        return;
    }
    for (int i = 0; i < m_nCount && i < STOCK_BAR_ENTRIES; i++)
    {
        // Slot i owns two neighbouring fields, 2 * i for the name and 2 * i + 1 for the value:
        // slot 2 uses fields 4 and 5.
        SetField(2 * i + 1, "", 0, 0);
        CGoodsMainInfo* pGoods =
            m_wGoodsIds[i] != STOCK_BAR_NO_GOODS ? GpGoodsManager->GetGoodsMainInfo(m_wGoodsIds[i]) : NULL;
        CString strName;
        if (pGoods != NULL)
        {
            // One byte longer than the name field and zeroed, so the text ends even when the name
            // fills its field completely.
            char szName[sizeof(pGoods->m_szName) + 1] = {0};
            memcpy(szName, pGoods->m_szName, sizeof(pGoods->m_szName));
            strName = szName;
        }
        SetField(2 * i, strName, 0, 0);
    }
    m_bInitialized = TRUE;
}

void CStockBar::Relayout()
{
    // Must be cleared first, or InitFields would return without filling the new layout.
    m_bInitialized = FALSE;
    if (CZorvanicMgr* pToolbar = Toolbar())
        pToolbar->SetCoteWidth(m_nStyle);
    InitFields();
}

// Prefers the value in the record. If that is not positive, the price manager is asked online and
// GpAmbrosel offline. The result can still be zero or less, so the caller tests it.
int CStockBar::PreviousClose(const CGoodsPriceExItem* pItem, BOOL bOnline) const
{
    int nClose = pItem->m_PriceItem.m_nPrevClose;
    if (nClose > 0)
        return nClose;
    const WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    if (bOnline)
    {
        int nValue = 0;
        if (GpGoodsPriceManager != NULL && GpGoodsPriceManager->GetTitleValue(wGoodsId, TITLE_PREV_CLOSE, &nValue))
            nClose = nValue;
    }
    else
    {
        long nValue = 0;
        if (GpAmbrosel != NULL && GpAmbrosel->GetCommodityQuote(wGoodsId, TITLE_PREV_CLOSE, &nValue))
            nClose = int(nValue);
    }
    return nClose;
}

void CStockBar::ShowIndexQuote(CGoodsPriceExItem* pItem, int nFlag, BOOL bOnline)
{
    const WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    if (!ShowsGoods(wGoodsId))
        return;
    const int nLast = pItem->m_PriceItem.m_Tick.m_nPrice;
    const int nClose = PreviousClose(pItem, bOnline);
    // Without both prices there is no meaningful difference: the change is 0 and the percentage a
    // blank. A last price of 2970 against a close of 3000 gives -30 and 1.00%.
    const int nChange = nLast > 0 && nClose > 0 ? nLast - nClose : 0;
    CString strPercent(" ");
    if (nLast > 0 && nClose > 0)
        strPercent.Format("%.2f%%", double(abs(nChange)) / double(nClose) * 100.0);
    // The text shows the change without a sign; the direction reaches the toolbar through the
    // signed nChange.
    const CString strText = Price(nLast, pItem) + ", " + Price(abs(nChange), pItem) + "," + strPercent;
    const CString strTurnover = Gf_FormatTurnover(DWORD(pItem->m_PriceItem.m_Tick.m_nAmount));
    // Separate tests, not a chain, because one goods may be configured for more than one index
    // position.
    if (wGoodsId == m_wFirstIndexId)
    {
        SetField(FIELD_FIRST_PRICE, strText, nFlag, nChange);
        SetField(FIELD_FIRST_TURNOVER, strTurnover, nFlag, 0);
    }
    if (wGoodsId == m_wSecondIndexId)
        SetField(FIELD_SECOND_PRICE, strText, nFlag, nChange);
    if (wGoodsId == m_wThirdIndexId)
        SetField(FIELD_THIRD_TURNOVER, strTurnover, nFlag, 0);
}

void CStockBar::ShowGoodsQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BOOL bOnline)
{
    if (bOnline && nType == STOCK_BAR_MARKET_CLEAR)
    {
        for (int i = 0; i < m_nCount && i < STOCK_BAR_ENTRIES; i++)
            SetField(2 * i + 1, "", nFlag, 0);
        return;
    }
    if (bOnline && pItem->m_byChangeCode != CHANGE_FULL_TICK)
        return;
    const WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    // Goes on after a match, so a goods listed twice is updated in both slots.
    for (int i = 0; i < m_nCount && i < STOCK_BAR_ENTRIES; i++)
    {
        if (m_wGoodsIds[i] != wGoodsId || wGoodsId == STOCK_BAR_NO_GOODS)
            continue;
        const int nLast = pItem->m_PriceItem.m_Tick.m_nPrice;
        // Unlike the index style, a missing previous close is not looked up elsewhere; the change
        // is then shown as 0.
        const int nClose = pItem->m_PriceItem.m_nPrevClose;
        const int nChange = nLast > 0 && nClose > 0 ? nLast - nClose : 0;
        SetField(2 * i + 1, Price(nLast, pItem) + ", " + Price(abs(nChange), pItem) + " ", nFlag, nChange);
    }
}

// Directs each message by style and mode. The goods style needs a record; offline, the index style
// shows any record of its goods; online, it also handles breadth counts, clearing and the filter
// on the change code.
void CStockBar::SetQuote(int nType, CGoodsPriceExItem* pItem, int nFlag, BYTE byExchange)
{
    // A record of a goods the bar does not show changes nothing (every pushed
    // record comes here): the test before the bar's own look-ups.
    if (pItem != NULL && nType != STOCK_BAR_MARKET_CLEAR && !ShowsGoods(pItem->m_PriceItem.m_wGoodsId))
        return;
    if (Toolbar() == NULL)
        return;
    const BOOL bOnline = Gf_GetAppMode() == APPMODE_ONLINE;
    if (m_nStyle != STOCK_BAR_INDEX_STYLE)
    {
        if (pItem == NULL || (bOnline && pItem->m_pGoods == NULL))
            return;
        ShowGoodsQuote(nType, pItem, nFlag, bOnline);
        return;
    }
    if (!bOnline)
    {
        if (pItem != NULL)
            ShowIndexQuote(pItem, nFlag, FALSE);
        return;
    }
    // Type 0 without a record announces new breadth counts, and byExchange selects the field to
    // fill.
    if (nType == 0 && pItem == NULL)
    {
        if ((byExchange != BREADTH_FIRST_EXCHANGE && byExchange != BREADTH_SECOND_EXCHANGE) ||
            GpGoodsPriceManager == NULL)
            return;
        WORD wRising = 0;
        WORD wFalling = 0;
        WORD wUnchanged = 0;
        // A zero in any of the three counts leaves the previous text standing.
        if (!GpGoodsPriceManager->GetMarketBreadth(byExchange, &wRising, &wFalling, &wUnchanged) || wRising == 0 ||
            wFalling == 0 || wUnchanged == 0)
            return;
        CString strText;
        // Unchanged stands in the middle, unlike in the argument order above: 900 rising, 500
        // falling and 100 unchanged give ↑900→100↓500.
        strText.Format("↑%u→%u↓%u", unsigned(wRising), unsigned(wUnchanged), unsigned(wFalling));
        SetField(byExchange == BREADTH_FIRST_EXCHANGE ? FIELD_FIRST_BREADTH : FIELD_SECOND_BREADTH, strText, nFlag, 0);
        return;
    }
    if (pItem == NULL || pItem->m_pGoods == NULL)
        return;
    if (nType == STOCK_BAR_MARKET_CLEAR)
    {
        for (int nField : INDEX_VALUE_FIELDS)
            SetField(nField, "", nFlag, 0);
        return;
    }
    if (pItem->m_byChangeCode != CHANGE_FULL_TICK)
        return;
    ShowIndexQuote(pItem, nFlag, TRUE);
}

// Adds to arIds without emptying it, so ids already there remain.
BOOL CStockBar::GetGoodsIds(CWordArray& arIds) const
{
    BOOL bAny = FALSE;
    for (int i = 0; i < m_nCount && i < STOCK_BAR_ENTRIES; i++)
    {
        if (m_wGoodsIds[i] != STOCK_BAR_NO_GOODS)
        {
            arIds.Add(m_wGoodsIds[i]);
            bAny = TRUE;
        }
    }
    return bAny;
}

// STOCK_BAR_NO_GOODS would match an unused slot and count as present; ShowsGoods rules it out
// before asking.
BOOL CStockBar::IsGoodsAbsent(WORD wGoodsId) const
{
    for (int i = 0; i < m_nCount && i < STOCK_BAR_ENTRIES; i++)
    {
        if (m_wGoodsIds[i] == wGoodsId)
            return FALSE;
    }
    return TRUE;
}

BOOL CStockBar::ShowsGoods(WORD wGoodsId) const
{
    if (wGoodsId == STOCK_BAR_NO_GOODS)
        return FALSE;
    if (m_nStyle != STOCK_BAR_INDEX_STYLE)
        return !IsGoodsAbsent(wGoodsId);
    // These ids are set by InitFields, so before that no index record passes.
    return wGoodsId == m_wFirstIndexId || wGoodsId == m_wSecondIndexId || wGoodsId == m_wThirdIndexId;
}

WORD CStockBar::GetGoodsId(int nIndex) const
{
    // Takes a slot of the packed list. The limit is the array size, not m_nCount, as unused slots
    // hold STOCK_BAR_NO_GOODS anyway.
    return nIndex >= 0 && nIndex < STOCK_BAR_ENTRIES ? m_wGoodsIds[nIndex] : STOCK_BAR_NO_GOODS;
}

BOOL CStockBar::IsEntryPermitted(int nEntry) const
{
    // Counts from 0, unlike GetDefaultEntry, and refers to the style ReadEntries read last.
    return nEntry >= 0 && nEntry < STOCK_BAR_ENTRIES && m_Entries[nEntry].bRight;
}

CString CStockBar::GetEntryCode(int nEntry) const
{
    return nEntry >= 0 && nEntry < STOCK_BAR_ENTRIES ? m_Entries[nEntry].strCode : CString();
}
