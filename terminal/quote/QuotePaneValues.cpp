// The quote pane's value cells: the live and offline row writers, the
// full-item and single-title writers, the latest price with its trend, the
// change and change ratio; and the fonts, alignments and widths of the cells.
#include "QuotePane.h"

#include "Ambrosel.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "QuoteValueHelpers.h"
#include "TickRecord.h"
#include "TitleColorTable.h"
#include "TitleManager.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

BOOL g_bQuoteDeferCellPaint = FALSE;

namespace
{
// Cells written while painting is deferred, per grid in the order they were
// first written; a cell noted twice is painted once. A mark per cell (rows x a
// column stride) tells at once whether a cell is noted already: a run of
// packets can note thousands of cells before they are painted. The buffers
// keep their room from one paint to the next (a paint per packet).
struct NotedGrid
{
    CGridCtrl* pGrid = nullptr;
    std::vector<CCellID> cells;
    std::vector<CCellID> spare;       // the room of the cells painted last
    std::vector<unsigned char> marks; // row * nStride + column
    int nStride = 0;
    int nRows = 0;

    bool Mark(int nRow, int nColumn)
    {
        if (nColumn >= nStride || nRow >= nRows)
        {
            // Room for the cell: the marks are laid out again from the cells.
            nStride = std::max({nStride, nColumn + 1, 64});
            nRows = std::max({nRows, nRow + 1 + nRow / 2, 256});
            marks.assign(size_t(nRows) * size_t(nStride), 0);
            for (const CCellID& cell : cells)
                marks[size_t(cell.row) * size_t(nStride) + size_t(cell.col)] = 1;
        }
        unsigned char& mark = marks[size_t(nRow) * size_t(nStride) + size_t(nColumn)];
        if (mark != 0)
            return false;
        mark = 1;
        return true;
    }
    // The noted cells moved into taken (whose room the next notes use).
    void Take(std::vector<CCellID>& taken)
    {
        for (const CCellID& cell : cells)
            marks[size_t(cell.row) * size_t(nStride) + size_t(cell.col)] = 0;
        taken.swap(spare);
        taken.clear();
        taken.swap(cells);
    }
};
std::vector<NotedGrid> s_notedGrids;

NotedGrid* FindNotedGrid(const CGridCtrl& grid)
{
    for (NotedGrid& noted : s_notedGrids)
        if (noted.pGrid == &grid)
            return &noted;
    return nullptr;
}
}

void Gf_NoteCellToPaint(CGridCtrl& grid, int nRow, int nColumn)
{
    if (nRow < 0 || nColumn < 0)
        return;
    NotedGrid* pNoted = FindNotedGrid(grid);
    if (pNoted == nullptr)
    {
        s_notedGrids.emplace_back();
        pNoted = &s_notedGrids.back();
        pNoted->pGrid = &grid;
    }
    if (pNoted->Mark(nRow, nColumn))
        pNoted->cells.emplace_back(nRow, nColumn);
}

void Gf_DropNotedCells(CGridCtrl& grid)
{
    // The grid goes away: its marks too.
    for (size_t i = 0; i < s_notedGrids.size(); ++i)
        if (s_notedGrids[i].pGrid == &grid)
        {
            s_notedGrids.erase(s_notedGrids.begin() + std::ptrdiff_t(i));
            return;
        }
}

void Gf_PaintNotedCells(CGridCtrl& grid)
{
    NotedGrid* pNoted = FindNotedGrid(grid);
    if (pNoted == nullptr)
        return;
    std::vector<CCellID> run;
    pNoted->Take(run);
    // A cell written again with the text and colours it shows is not drawn:
    // most pushed records change a few of the cells their writers set.
    if (!run.empty() && grid.GetSafeHwnd() != NULL && grid.GetRedraw())
        grid.RedrawChangedCells(run.data(), int(run.size()));
    // Its room back for the next paint (the table may have moved while painting).
    pNoted = FindNotedGrid(grid);
    if (pNoted != nullptr && pNoted->spare.capacity() < run.capacity())
        pNoted->spare.swap(run);
}

namespace
{
const BYTE T_TIME = 5, T_LAST = 6, T_OPEN = 7, T_HIGH = 8, T_LOW = 9, T_BIDASK = 11, T_CURVOL = 12, T_VOLUME = 13,
           T_CURAMOUNT = 14, T_AMOUNT = 15, T_ADDPOS = 16, T_POSITION = 17, T_CHANGE = 20, T_RATIO = 21, T_AVGVOL = 22,
           T_VOLDIFF = 23, T_OUTER = 24, T_INNER = 25, T_BIDRATIO = 26, T_BIDDIFF = 27, T_VOLRATIO = 28, T_AVERAGE = 29,
           T_PERTRADE = 30, T_BID1 = 38, T_ASK1 = 48, T_TRADES = 64;

// The day's cumulative figures (volumes, amounts, the third figure): never negative, so
// a negative one is a figure that did not fit its 32-bit field and means nothing.
BOOL IsCumulativeTitle(BYTE byTitleId)
{
    return (byTitleId >= 12 && byTitleId <= 17) || byTitleId == 64;
}

// The title's value; a cumulative figure that means nothing reads as 0, not written.
int TitleValue(WORD wGoodsId, BYTE byTitleId)
{
    int nValue = 0;
    if (GpGoodsPriceManager != NULL)
        GpGoodsPriceManager->GetTitleValue(wGoodsId, byTitleId, &nValue);
    return IsCumulativeTitle(byTitleId) && nValue < 0 ? 0 : nValue;
}

int ReferencePrice(WORD wGoodsId)
{
    if (GpGoodsPriceManager == NULL)
        return 0;
    BYTE byKind = GpGoodsPriceManager->GetExchangeKind(wGoodsId);
    return byKind == 0 || byKind == 0xFF ? 0 : TitleValue(wGoodsId, byKind);
}

int SignOf(long long nValue)
{
    return nValue > 0 ? 1 : nValue < 0 ? -1 : 0;
}

BOOL IsStock(const CGoodsPriceExItem* pItem)
{
    return pItem->m_pGoods != NULL && pItem->m_pGoods->m_byStockFlag == 1;
}

BYTE GoodsKind(const CGoodsPriceExItem* pItem)
{
    return pItem->m_pGoods != NULL ? pItem->m_pGoods->m_byKind : 0;
}

// Decimals by title type: the goods' for price titles, none for the others.
int DecimalsOf(const CGoodsPriceExItem* pItem, BYTE byTitleId)
{
    return GpTitleManager != NULL && GpTitleManager->GetTitleType(byTitleId) != 0 ? pItem->m_PriceItem.m_byDecimals : 0;
}

CString Number(long long nValue, int nDecimals, BYTE byUnit)
{
    if (nValue > INT_MAX)
        nValue = INT_MAX;
    if (nValue < INT_MIN)
        nValue = INT_MIN;
    return Gf_ScaledIntToString((int)nValue, nDecimals, byUnit == 0 ? 10 : byUnit, TRUE);
}

// The two prices joined by '/', the second cut to its last differing decimals
// when both share the integer part.
CString ShortenedPair(const CString& strA, const CString& strB, int nDecimals, BOOL bShorten)
{
    if (!bShorten || nDecimals <= 0)
        return strA + "/" + strB;
    int nDotA = strA.Find('.');
    int nDotB = strB.Find('.');
    if (nDotA < 0 || nDotB < 0 || strA.Left(nDotA) != strB.Left(nDotB))
        return strA + "/" + strB;
    CString strDecA = strA.Mid(nDotA + 1);
    CString strDecB = strB.Mid(nDotB + 1);
    int nPosition = 0;
    while (nPosition < strDecA.GetLength() && nPosition < strDecB.GetLength() &&
           strDecA[nPosition] == strDecB[nPosition])
        nPosition++;
    int nKeep = nDecimals - nPosition;
    if (nKeep < 2)
        nKeep = 2;
    if (nKeep > strDecB.GetLength())
        nKeep = strDecB.GetLength();
    return strA + "/" + strDecB.Right(nKeep);
}

// The average price of a stock of kind 15, 16 or 17: amount / volume, inside
// the day's range, in the goods' price scale; 0 when it cannot be made.
long long StockAverage(const CGoodsPriceExItem* pItem, long long nAmount, long long nVolume)
{
    BYTE byKind = GoodsKind(pItem);
    if (!IsStock(pItem) || (byKind != 15 && byKind != 16 && byKind != 17) || nAmount <= 0 || nVolume <= 0)
        return 0;
    double fAverage = (double)nAmount * (byKind == 17 ? 100.0 : 10.0) / (double)nVolume;
    long long nHigh = pItem->m_PriceItem.m_nHigh;
    long long nLow = pItem->m_PriceItem.m_nLow;
    long long nAverage = (long long)(fAverage + 0.5);
    if (nHigh > 0 && nLow > 0 && (nAverage > nHigh || nAverage < nLow))
        nAverage = (nHigh + nLow) / 2;
    return nAverage;
}
}

// ---- Cells -------------------------------------------------------------------------------------

// The title's column where the row has a cell for it, else 0.
static int CellColumn(CQuotePane& pane, int nRow, BYTE byTitleId)
{
    int nColumn = pane.GetTitleColumn(byTitleId);
    if (nColumn == 0 || nRow < 1 || nRow >= pane.m_grid.GetRowCount() || nColumn >= pane.m_grid.GetColumnCount())
        return 0;
    return nColumn;
}

// Writes the text into the title's column of the row; FALSE when the title is not shown.
static BOOL PutCell(CQuotePane& pane, int nRow, BYTE byTitleId, LPCTSTR lpszText)
{
    int nColumn = CellColumn(pane, nRow, byTitleId);
    if (nColumn == 0)
        return FALSE;
    pane.m_grid.SetItemText(nRow, nColumn, lpszText);
    pane.m_grid.SetLastCellRow(nRow);
    pane.m_grid.SetLastCellCol(nColumn);
    if (g_bQuoteDeferCellPaint)
        Gf_NoteCellToPaint(pane.m_grid, nRow, nColumn);
    else if (pane.m_grid.GetRedraw() && pane.m_grid.GetSafeHwnd() != NULL)
        pane.m_grid.RedrawCell(nRow, nColumn);
    return TRUE;
}

// Writes a number as Number() gives it; its text is made in a buffer of the
// call, not on the heap (the cells of every pushed record are written so), and
// not at all for a title the row does not show.
static BOOL PutNumber(CQuotePane& pane, int nRow, BYTE byTitleId, long long nValue, int nDecimals, BYTE byUnit)
{
    if (CellColumn(pane, nRow, byTitleId) == 0)
        return FALSE;
    if (nValue > INT_MAX)
        nValue = INT_MAX;
    if (nValue < INT_MIN)
        nValue = INT_MIN;
    char szText[MAX_SCALED_DECIMALS + 32];
    Gf_ScaledIntToStr((int)nValue, szText, nDecimals, byUnit == 0 ? 10 : byUnit, TRUE);
    return PutCell(pane, nRow, byTitleId, szText);
}

static void MarkCell(CQuotePane& pane, WORD wGoodsId, BYTE byTitleId, short nSign)
{
    BYTE byTitles[11] = {byTitleId};
    pane.FlashChangedCells(wGoodsId, 0, byTitles, nSign);
}

short CQuotePane::FormatPriceWithTrend(CString& strText, int nPrice, int nReference, int nDecimals)
{
    // The goods' unit is taken by the callers from the item; a plain decimal
    // price here.
    strText = Gf_ScaledIntToString(nPrice, nDecimals, 10, TRUE);
    // The trend marks are empty texts in this system: the text is the price alone.
    if (nReference <= 0)
        return -2;
    return (short)SignOf((long long)nPrice - nReference);
}

// The latest price's text as the cells show it: "$" first for a closed market.
static CString LatestPriceText(CQuotePane& pane, const CGoodsPriceExItem* pItem, int nPrice, int nReference,
                               short* pnSign)
{
    CString strText;
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    *pnSign = pane.FormatPriceWithTrend(strText, nPrice, nReference, price.m_byDecimals);
    if (price.m_byPriceUnit != 10 && price.m_byPriceUnit != 0)
        strText = Gf_ScaledIntToString(nPrice, price.m_byDecimals, price.m_byPriceUnit, TRUE);
    if ((price.m_Tick.m_byFlags & TICK_FLAG_CLOSED) != 0)
        strText = "$" + strText;
    return strText;
}

BOOL CQuotePane::SetTitleValueCell(int nRow, CGoodsPriceExItem* pItem, int nLatest, int nReference)
{
    if (pItem == NULL || nReference < 1 || nLatest == 0)
        return FALSE;
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    int nDecimals = price.m_byDecimals;
    BYTE byUnit = price.m_byPriceUnit == 0 ? 10 : price.m_byPriceUnit;
    BOOL bFraction = byUnit != 10;
    const int nPrices[3] = {price.m_nOpen, price.m_nHigh, price.m_nLow};
    const BYTE byTitles[3] = {T_OPEN, T_HIGH, T_LOW};
    for (int i = 0; i < 3; i++)
        if (nPrices[i] > 0 && GetTitleColumn(byTitles[i]) != 0)
        {
            int nValue = bFraction ? Gf_PriceToFraction(nPrices[i], byUnit, nDecimals) : nPrices[i];
            PutNumber(*this, nRow, byTitles[i], nValue, nDecimals, byUnit);
        }
    short nSign = 0;
    PutCell(*this, nRow, T_LAST, LatestPriceText(*this, pItem, nLatest, nReference, &nSign));
    long long nLinearLatest = bFraction ? Gf_PriceFromFraction(nLatest, byUnit, nDecimals) : nLatest;
    long long nLinearReference = bFraction ? Gf_PriceFromFraction(nReference, byUnit, nDecimals) : nReference;
    long long nChange = nLinearLatest - nLinearReference;
    const char* pszSign = nChange > 0 ? "+" : nChange < 0 ? "-" : " ";
    if (nChange < 0)
        nChange = -nChange;
    long long nShown = bFraction ? Gf_PriceToFraction((int)nChange, byUnit, nDecimals) : nChange;
    PutCell(*this, nRow, T_CHANGE, CString(pszSign) + Number(nShown, nDecimals, byUnit));
    // Per cent with two decimals: change x 10000 / reference, in floating point.
    long long nRatio = nLinearReference > 0 ? (long long)((double)nChange * 10000.0 / (double)nLinearReference) : 0;
    PutCell(*this, nRow, T_RATIO, CString(pszSign) + Number(nRatio, 2, 10));
    return TRUE;
}

// One number title of a row (the table of the row writers); bOffline takes the
// volume ratio from the offline store.
static void WriteNumberTitle(CQuotePane& pane, WORD wGoodsId, int nRow, BYTE byTitle, int nValue,
                             CGoodsPriceExItem* pItem, int nLatest, int nReference, short nRowSign, BOOL bOffline,
                             BOOL& bChangeDone, BOOL& bVolumesDone)
{
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    int nDecimals = price.m_byDecimals;
    BYTE byUnit = price.m_byPriceUnit == 0 ? 10 : price.m_byPriceUnit;
    if (IsCumulativeTitle(byTitle) && nValue < 0)
        return; // not meaningful: the cell stays as it was
    switch (byTitle)
    {
    case T_TIME:
    {
        if (nValue == 0)
            return;
        CString strTime;
        strTime.Format("%02d:%02d", (nValue >> 16) & 0xFF, (nValue >> 8) & 0xFF);
        if (strTime == "00:00" || !PutCell(pane, nRow, byTitle, strTime))
            return;
        break;
    }
    case T_LAST:
    {
        if (nValue <= 0)
            return;
        short nSign = 0;
        if (!PutCell(pane, nRow, byTitle, LatestPriceText(pane, pItem, nValue, nReference, &nSign)))
            return;
        MarkCell(pane, wGoodsId, byTitle, nSign);
        return;
    }
    case T_CHANGE:
    case T_RATIO:
        if (bChangeDone)
            return;
        bChangeDone = TRUE;
        if (!pane.SetTitleValueCell(nRow, pItem, nLatest, nReference))
            return;
        if (bOffline)
        {
            // Offline, open, high, low and latest price each carry their own
            // sign against the reference.
            const BYTE byMarked[4] = {T_OPEN, T_HIGH, T_LOW, T_LAST};
            for (BYTE byMark : byMarked)
            {
                BYTE byTitles[11] = {byMark};
                int nPrice = 0;
                pItem->GetTitleValue(byMark, &nPrice);
                if (nPrice > 0 && pane.GetTitleColumn(byMark) != 0)
                    pane.FlashChangedCells(wGoodsId, 16, byTitles, (short)SignOf((long long)nPrice - nReference));
            }
        }
        break;
    case T_AVGVOL:
    case T_VOLDIFF:
    {
        if (bVolumesDone)
            return;
        bVolumesDone = TRUE;
        long long n12 = TitleValue(wGoodsId, T_CURVOL);
        long long n14 = TitleValue(wGoodsId, T_CURAMOUNT);
        if (n12 == 0 || n14 == 0)
            return;
        PutNumber(pane, nRow, T_AVGVOL, (n12 + n14) / 2, 0, 10);
        PutNumber(pane, nRow, T_VOLDIFF, (n12 - n14) >> 1, 0, 10);
        return;
    }
    case T_BIDASK:
    {
        int nBid = TitleValue(wGoodsId, T_BID1);
        int nAsk = TitleValue(wGoodsId, T_ASK1);
        if (nBid <= 0 || nAsk <= 0)
            return;
        if (!PutCell(pane, nRow, byTitle,
                     ShortenedPair(Number(nBid, nDecimals, byUnit), Number(nAsk, nDecimals, byUnit), nDecimals, TRUE)))
            return;
        break;
    }
    case T_BIDRATIO:
    case T_BIDDIFF:
    {
        int nDifference = 0;
        float fRatio = 0;
        if (!pane.CalcBidAskRatio(wGoodsId, &nDifference, &fRatio))
            return;
        CString strText =
            byTitle == T_BIDDIFF ? Number(nDifference, 0, 10) : CString(Gf_DoubleToStr(fRatio * 100.0, 2));
        if (!PutCell(pane, nRow, byTitle, strText))
            return;
        break;
    }
    case T_VOLRATIO:
    {
        float fRatio = 0;
        int nOk = GpGoodsPriceManager == NULL ? 0
                  : bOffline                  ? GpGoodsPriceManager->GetOffLineVolumeRatio(wGoodsId, &fRatio)
                                              : GpGoodsPriceManager->GetVolumeRatio(wGoodsId, &fRatio);
        if (!nOk || !PutCell(pane, nRow, byTitle, Gf_DoubleToStr(fRatio, 2)))
            return;
        MarkCell(pane, wGoodsId, byTitle, nRowSign);
        break;
    }
    case T_AVERAGE:
    {
        if (!IsStock(pItem))
        {
            PutCell(pane, nRow, byTitle, "");
            return;
        }
        PutCell(pane, nRow, byTitle, "");
        long long nAverage = StockAverage(pItem, TitleValue(wGoodsId, T_AMOUNT), TitleValue(wGoodsId, T_VOLUME));
        if (nAverage <= 0 || !PutNumber(pane, nRow, byTitle, nAverage, nDecimals, byUnit))
            return;
        break;
    }
    case T_PERTRADE:
    {
        long long nTrades = TitleValue(wGoodsId, T_TRADES);
        if (nTrades < 1 || !PutNumber(pane, nRow, byTitle, TitleValue(wGoodsId, T_VOLUME) / nTrades, 0, 10))
            return;
        break;
    }
    case 31:
    case 32:
    case 33:
        if ((byTitle == 31 && nValue <= 0) || nValue == 0 || !PutNumber(pane, nRow, byTitle, nValue, 2, 10))
            return;
        break;
    case T_POSITION:
    {
        if (nValue == 0)
            return;
        CString strText = Number(nValue, DecimalsOf(pItem, byTitle), byUnit);
        if (IsStock(pItem))
            strText = Gf_AppendScaleZeros(strText, GoodsKind(pItem) == 17                               ? 100
                                                   : (GoodsKind(pItem) == 15 || GoodsKind(pItem) == 16) ? 10
                                                                                                        : 1);
        if (!PutCell(pane, nRow, byTitle, strText))
            return;
        break;
    }
    case T_ADDPOS:
    {
        if (nValue == 0)
            return;
        long long n = IsStock(pItem) ? (long long)nValue * 10 : nValue;
        if (!PutNumber(pane, nRow, byTitle, n, DecimalsOf(pItem, byTitle), byUnit))
            return;
        break;
    }
    case 18:
    case 19:
        if (nValue <= 0 || !PutNumber(pane, nRow, byTitle, nValue, nDecimals, byUnit))
            return;
        break;
    case T_CURVOL:
    case T_VOLUME:
        if (nValue == 0 || !PutNumber(pane, nRow, byTitle, nValue, DecimalsOf(pItem, byTitle), byUnit))
            return;
        MarkCell(pane, wGoodsId, byTitle, nRowSign);
        break;
    default:
        if (nValue == 0 || !PutNumber(pane, nRow, byTitle, nValue, DecimalsOf(pItem, byTitle), byUnit))
            return;
        break;
    }
    pane.ApplyCompareColor(wGoodsId, byTitle, nRow);
}

static void WriteValues(CQuotePane& pane, WORD wGoodsId, int nRow, const CByteArray& arTitleIds,
                        const CDWordArray& arValues, CGoodsPriceExItem* pItem, BOOL bOffline)
{
    if (pItem == NULL && GpGoodsPriceManager != NULL)
        pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    if (pItem == NULL)
        return;
    int nLatest = TitleValue(wGoodsId, T_LAST);
    int nReference = ReferencePrice(wGoodsId);
    short nRowSign = (short)SignOf((long long)nLatest - nReference);
    BOOL bChangeDone = FALSE, bVolumesDone = FALSE;
    for (INT_PTR i = 0; i < arTitleIds.GetSize(); i++)
    {
        int nValue = i < arValues.GetSize() ? (int)arValues[i] : 0;
        WriteNumberTitle(pane, wGoodsId, nRow, arTitleIds[i], nValue, pItem, nLatest, nReference, nRowSign, bOffline,
                         bChangeDone, bVolumesDone);
    }
}

void CQuotePane::WriteRowValues(WORD wGoodsId, int nRow, const CByteArray& arTitleIds, const CDWordArray& arValues,
                                CGoodsPriceExItem* pItem)
{
    WriteValues(*this, wGoodsId, nRow, arTitleIds, arValues, pItem, FALSE);
}

void CQuotePane::WriteOfflineRowValues(WORD wGoodsId, int nRow, const CByteArray& arTitleIds,
                                       const CDWordArray& arValues, CGoodsPriceExItem* pItem)
{
    WriteValues(*this, wGoodsId, nRow, arTitleIds, arValues, pItem, TRUE);
}

namespace
{
// The rule of a title that compares it with its own previous text.
BOOL HasSelfCompareRule(const CQuotePane& pane, BYTE byTitleId)
{
    for (INT_PTR i = 0; i < pane.m_arTitleRules.GetSize(); i++)
    {
        const TitleColorRule* pRule = (const TitleColorRule*)pane.m_arTitleRules[i];
        if (pRule->m_byTitleId == byTitleId && pRule->m_byCompareTitle == byTitleId)
            return TRUE;
    }
    return FALSE;
}

// The sign of a new value against the number a cell showed before it is written.
int SignAgainstCell(CQuotePane& pane, int nRow, BYTE byTitleId, int nValue, int nDecimals)
{
    int nColumn = pane.GetTitleColumn(byTitleId);
    long long nShown = Gf_StrToScaledInt(pane.m_grid.GetItemText(nRow, nColumn), nDecimals);
    return SignOf((long long)nValue - nShown);
}

// Colours a self-compared cell with its sign and keeps that colour as the
// title's text colour.
void SetSelfCompareColor(CQuotePane& pane, int nRow, BYTE byTitleId, int nSign)
{
    int nColumn = pane.GetTitleColumn(byTitleId);
    if (nColumn == 0 || nRow < 1 || nRow >= pane.m_grid.GetRowCount())
        return;
    COLORREF crColor = Gf_GetSignColor(nSign);
    pane.m_grid.SetItemFgColour(nRow, nColumn, crColor);
    if (GpTitleColorTable != NULL)
        GpTitleColorTable->SetColor(byTitleId, crColor);
}

// The average price of a futures goods: the traded value of the volume since the
// last full tick at the latest price plus the earlier turnover, over all volume.
long long FuturesAverage(const CGoodsPriceExItem* pItem)
{
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    double fVolume = price.m_Tick.m_nVolume;
    double fEarlierVolume = price.m_nPrevVolume;
    if (fEarlierVolume + fVolume == 0.0)
        return 0;
    double fScale = 1.0;
    for (int i = 0; i < price.m_byDecimals && i < 8; i++)
        fScale *= 10.0;
    double fAverage = (fVolume * (double)price.m_Tick.m_nPrice / fScale + fEarlierVolume * (double)price.m_nPrevAmount) /
                      (fEarlierVolume + fVolume);
    if (fAverage >= 2147483647.0 || fAverage <= -2147483648.0)
        return 0;
    return (long long)fAverage;
}
}

void CQuotePane::WriteFullItem(int nRow, CGoodsPriceExItem* pItem)
{
    if (pItem == NULL || m_pTitles == NULL)
        return;
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    WORD wGoodsId = price.m_wGoodsId;
    int nDecimals = price.m_byDecimals;
    BYTE byUnit = price.m_byPriceUnit == 0 ? 10 : price.m_byPriceUnit;
    int nLatest = TitleValue(wGoodsId, T_LAST);
    int nReference = ReferencePrice(wGoodsId);
    BOOL bStock = IsStock(pItem);
    BYTE byKind = GoodsKind(pItem);
    // 1. The latest price, its time, the last prices, open, high, low and change.
    if (nLatest > 0)
    {
        short nSign = 0;
        PutCell(*this, nRow, T_LAST, LatestPriceText(*this, pItem, nLatest, nReference, &nSign));
        int nTime = TitleValue(wGoodsId, T_TIME);
        CString strTime;
        strTime.Format("%02d:%02d", (nTime >> 16) & 0xFF, (nTime >> 8) & 0xFF);
        if (strTime != "00:00")
            PutCell(*this, nRow, T_TIME, strTime);
        for (BYTE byTitle = 58; byTitle <= 62; byTitle++)
        {
            int nValue = TitleValue(wGoodsId, byTitle);
            if (nValue != 0)
                PutNumber(*this, nRow, byTitle, nValue, nDecimals, byUnit);
        }
        SetTitleValueCell(nRow, pItem, nLatest, nReference);
    }
    // 2. Volumes; the current volume in the colour of the last trade's side.
    int nVolume = TitleValue(wGoodsId, T_VOLUME);
    int nCurrentVolume = TitleValue(wGoodsId, T_CURVOL);
    if (nVolume != 0)
    {
        PutNumber(*this, nRow, T_VOLUME, nVolume, 0, 10);
        if (nCurrentVolume != 0 && PutNumber(*this, nRow, T_CURVOL, nCurrentVolume, 0, 10) && pItem->m_pGoods != NULL &&
            pItem->m_pGoods->m_byExchange < 11)
        {
            BOOL bSell = (price.m_Tick.m_byFlags & TICK_FLAG_SELL) != 0;
            m_grid.SetItemFgColour(nRow, GetTitleColumn(T_CURVOL), Gf_GetSignColor(bSell ? 1 : -1));
        }
    }
    // 3. Amounts and positions.
    int nAmount = TitleValue(wGoodsId, T_POSITION);
    if (nAmount != 0)
    {
        int nScale = bStock ? (byKind == 17 ? 100 : (byKind == 15 || byKind == 16) ? 10 : 1) : 1;
        CString strPosition = Gf_AppendScaleZeros(Number(nAmount, DecimalsOf(pItem, T_POSITION), byUnit), nScale);
        PutCell(*this, nRow, T_POSITION, strPosition);
        PutCell(*this, nRow, T_AMOUNT,
                GetTitleColumn(T_POSITION) != 0 ? strPosition
                                                : Number(nAmount, DecimalsOf(pItem, T_AMOUNT), byUnit));
        long long nCurrent = TitleValue(wGoodsId, T_CURAMOUNT);
        CString strCurrent = Number(bStock ? nCurrent * 10 : nCurrent, DecimalsOf(pItem, T_ADDPOS), byUnit);
        PutCell(*this, nRow, T_ADDPOS, strCurrent);
        PutCell(*this, nRow, T_CURAMOUNT, strCurrent);
    }
    // 4. Average and difference of the current volume and amount.
    if (nCurrentVolume != 0)
    {
        long long n12 = nCurrentVolume;
        long long n14 = TitleValue(wGoodsId, T_CURAMOUNT);
        if (n14 != 0)
        {
            PutNumber(*this, nRow, T_AVGVOL, (n12 + n14) / 2, 0, 10);
            PutNumber(*this, nRow, T_VOLDIFF, (n12 - n14) >> 1, 0, 10);
        }
    }
    // 5. Outer and inner volume.
    int nOuter = TitleValue(wGoodsId, T_OUTER), nInner = TitleValue(wGoodsId, T_INNER);
    int nBid = TitleValue(wGoodsId, T_BID1), nAsk = TitleValue(wGoodsId, T_ASK1);
    if (nAsk <= nLatest && nOuter > 0)
        PutNumber(*this, nRow, T_OUTER, nOuter, 0, 10);
    if (nBid >= nLatest && nAsk > 0 && nInner > 0)
        PutNumber(*this, nRow, T_INNER, nInner, 0, 10);
    // 6. Settlement, volume ratio, average price, and the per-trade and ratio titles.
    int nSettle = TitleValue(wGoodsId, 19);
    if (nSettle > 0)
        PutNumber(*this, nRow, 19, nSettle, nDecimals, byUnit);
    float fRatio = 0;
    if (GpGoodsPriceManager != NULL && GpGoodsPriceManager->GetVolumeRatio(wGoodsId, &fRatio))
        PutCell(*this, nRow, T_VOLRATIO, Gf_DoubleToStr(fRatio, 2));
    if (nVolume > 0 && GetTitleColumn(T_AVERAGE) != 0)
    {
        PutCell(*this, nRow, T_AVERAGE, "");
        long long nAverage = 0;
        BYTE byExchange = pItem->m_pGoods != NULL ? pItem->m_pGoods->m_byExchange : 0xFF;
        if (bStock)
            nAverage = StockAverage(pItem, TitleValue(wGoodsId, T_AMOUNT), nVolume);
        else if (pItem->m_pGoods != NULL && pItem->m_pGoods->m_byStockFlag == 0 &&
                 (byExchange == 0 || byExchange == 1 || byExchange == 2 || byExchange == 5 || byExchange == 6))
            nAverage = FuturesAverage(pItem);
        if (nAverage > 0)
            PutNumber(*this, nRow, T_AVERAGE, nAverage, nDecimals, byUnit);
    }
    long long nTrades = TitleValue(wGoodsId, T_TRADES);
    if (nTrades >= 1)
        PutNumber(*this, nRow, T_PERTRADE, nVolume / nTrades, 0, 10);
    for (BYTE byTitle = 31; byTitle <= 33; byTitle++)
    {
        int nValue = TitleValue(wGoodsId, byTitle);
        if ((byTitle == 31 && nValue > 0) || (byTitle != 31 && nValue != 0))
            PutNumber(*this, nRow, byTitle, nValue, 2, 10);
    }
    // 7. Every shown title with a flash rule, in rule order, marked in one record.
    BYTE byFlash[11] = {0};
    int nFlash = 0;
    for (INT_PTR i = 0; i < m_arTitleRules.GetSize() && nFlash < 10; i++)
    {
        const TitleColorRule* pRule = (const TitleColorRule*)m_arTitleRules[i];
        if (pRule->m_nFlash != 0 && GetTitleColumn(pRule->m_byTitleId) != 0)
            byFlash[nFlash++] = pRule->m_byTitleId;
    }
    short nSign = nReference <= 0 ? -2 : (short)SignOf((long long)nLatest - nReference);
    FlashChangedCells(wGoodsId, 1, byFlash, nSign);
}

void CQuotePane::WriteTitleCell(int nRow, CGoodsPriceExItem* pItem, BYTE byTitleId)
{
    if (pItem == NULL)
        return;
    WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    int nValue = TitleValue(wGoodsId, byTitleId);
    int nLatest = TitleValue(wGoodsId, T_LAST);
    int nReference = ReferencePrice(wGoodsId);
    // A title compared with its own previous text: the sign against what the cell showed.
    BOOL bSelf = GetTitleColumn(byTitleId) != 0 && HasSelfCompareRule(*this, byTitleId);
    int nSelfSign = bSelf ? SignAgainstCell(*this, nRow, byTitleId, nValue, DecimalsOf(pItem, byTitleId)) : 0;
    BOOL bChangeDone = FALSE, bVolumesDone = FALSE;
    WriteNumberTitle(*this, wGoodsId, nRow, byTitleId, nValue, pItem, nLatest, nReference,
                     (short)SignOf((long long)nLatest - nReference), FALSE, bChangeDone, bVolumesDone);
    if (bSelf && nValue != 0)
        SetSelfCompareColor(*this, nRow, byTitleId, nSelfSign);
    if (byTitleId == T_OPEN || byTitleId == T_HIGH || byTitleId == T_LOW)
        SetTitleValueCell(nRow, pItem, nLatest, nReference);
}

void CQuotePane::WritePushedBidAsk(int nRow, CGoodsPriceExItem* pItem, BYTE byTitleId)
{
    if (pItem == NULL)
        return;
    WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    int nDecimals = pItem->m_PriceItem.m_byDecimals;
    BYTE byUnit = pItem->m_PriceItem.m_byPriceUnit == 0 ? 10 : pItem->m_PriceItem.m_byPriceUnit;
    int nValue = TitleValue(wGoodsId, byTitleId);
    if (GetTitleColumn(byTitleId) != 0)
    {
        BOOL bSelf = HasSelfCompareRule(*this, byTitleId);
        int nSign = bSelf ? SignAgainstCell(*this, nRow, byTitleId, nValue, nDecimals) : 0;
        PutCell(*this, nRow, byTitleId, nValue == 0 ? CString() : Number(nValue, nDecimals, byUnit));
        if (bSelf)
            SetSelfCompareColor(*this, nRow, byTitleId, nSign);
        else
            MarkCell(*this, wGoodsId, byTitleId, (short)SignOf((long long)nValue - ReferencePrice(wGoodsId)));
    }
    if (GetTitleColumn(T_BIDASK) != 0)
    {
        CString strBid = Number(TitleValue(wGoodsId, T_BID1), nDecimals, byUnit);
        CString strAsk = Number(TitleValue(wGoodsId, T_ASK1), nDecimals, byUnit);
        PutCell(*this, nRow, T_BIDASK, ShortenedPair(strBid, strAsk, nDecimals, FALSE));
        MarkCell(*this, wGoodsId, T_BIDASK,
                 (short)SignOf((long long)TitleValue(wGoodsId, T_LAST) - ReferencePrice(wGoodsId)));
    }
}

void CQuotePane::WritePushedAmounts(int nRow, CGoodsPriceExItem* pItem)
{
    if (pItem == NULL)
        return;
    WORD wGoodsId = pItem->m_PriceItem.m_wGoodsId;
    BOOL bStock = IsStock(pItem);
    long long nAmount = TitleValue(wGoodsId, T_POSITION);
    long long nCurrent = TitleValue(wGoodsId, T_CURAMOUNT);
    CString strAmount = Number(bStock ? nAmount * 10 : nAmount, 0, 10);
    CString strCurrent = Number(bStock ? nCurrent * 10 : nCurrent, 0, 10);
    PutCell(*this, nRow, T_POSITION, strAmount);
    PutCell(*this, nRow, T_AMOUNT, strAmount);
    PutCell(*this, nRow, T_ADDPOS, strCurrent);
    PutCell(*this, nRow, T_CURAMOUNT, strCurrent);
}

// ---- Fonts, alignments, widths -------------------------------------------------------------------

// A header font (bAllStyles) is as high as its size with the leading; a cell
// font's characters are as high as its size: at the cell height of 14 pixels the
// digits of the CJK faces came out 7 and 8 pixels high, 6 alike 8 and 9 alike 3.
static LOGFONT MakeFont(const LOGFONT& lfBase, const char* pszFace, float fSize, int nStyle, BOOL bAllStyles)
{
    LOGFONT lf = lfBase;
    strncpy(lf.lfFaceName, pszFace, sizeof(lf.lfFaceName) - 1);
    lf.lfFaceName[sizeof(lf.lfFaceName) - 1] = '\0';
    lf.lfHeight = bAllStyles ? (LONG)fSize : -(LONG)fSize;
    lf.lfWeight = (nStyle & 1) != 0 ? 700 : 400;
    lf.lfItalic = (nStyle & 2) != 0;
    if (bAllStyles)
    {
        lf.lfStrikeOut = (nStyle & 4) != 0;
        lf.lfUnderline = (nStyle & 8) != 0;
    }
    return lf;
}

void CQuotePane::ApplyHeaderFont(int nColumn)
{
    LoadQuoteColors();
    if (m_pFormat == NULL || m_pTitles == NULL || m_grid.GetSafeHwnd() == NULL || m_grid.GetRowCount() < 1)
        return;
    LOGFONT lf =
        MakeFont(m_lfBase, m_pFormat->m_szHeaderFace, m_pFormat->m_fHeaderSize, m_pFormat->m_nHeaderStyle, TRUE);
    for (int nCol = 1; nCol < m_grid.GetColumnCount() && nCol <= m_pTitles->GetSize(); nCol++)
    {
        if (nColumn >= 0 && nCol != nColumn)
            continue;
        BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(nCol - 1))->m_byTitleId;
        m_grid.SetItemFont(0, nCol, &lf);
        m_grid.SetItemFormat(0, nCol, byTitle == 1 ? 0 : (byTitle < QUOTE_TITLE_SLOTS ? m_nTitleAlign[byTitle] : 37));
        m_grid.SetItemFgColour(0, nCol, m_pFormat->m_crHeaderText);
        m_grid.SetItemBkColour(0, nCol, m_pFormat->m_crHeaderBack);
    }
}

void CQuotePane::ApplyCellFont(int nRow, int nColumn)
{
    LoadQuoteColors();
    if (m_pFormat == NULL || m_pTitles == NULL || m_grid.GetSafeHwnd() == NULL)
        return;
    if (!m_bRowMarker && m_grid.GetRowCount() > 1)
        m_grid.SetCellImage(1, 0, 2);
    LOGFONT lf = MakeFont(m_lfBase, m_pFormat->m_szCellFace, m_pFormat->m_fCellSize, m_pFormat->m_nCellStyle, FALSE);
    for (int nCol = 1; nCol < m_grid.GetColumnCount() && nCol <= m_pTitles->GetSize(); nCol++)
    {
        if (nColumn >= 0 && nCol != nColumn)
            continue;
        COLORREF crText = RGB(0, 0, 0);
        if (GpTitleColorTable != NULL)
            GpTitleColorTable->GetColor(((CTitleInfo*)m_pTitles->GetAt(nCol - 1))->m_byTitleId, crText);
        for (int r = 1; r < m_grid.GetRowCount(); r++)
        {
            if (nRow >= 0 && r != nRow)
                continue;
            m_grid.SetItemFont(r, nCol, &lf);
            m_grid.SetItemBkColour(r, nCol, (r % 2) != 0 ? m_pFormat->m_crOddRowBack : m_pFormat->m_crEvenRowBack);
            m_grid.SetItemFgColour(r, nCol, crText);
        }
    }
    m_grid.SetGridLines(m_pFormat->m_nGridLineMode);
    m_grid.SetGridLineColor(m_pFormat->m_crGridLine);
    ApplyRowHeight(-1, m_nRows);
}

void CQuotePane::ApplyCellAlignment(BOOL bForce, int nRow, int nColumn)
{
    if (m_pFormat == NULL || m_pTitles == NULL || m_grid.GetSafeHwnd() == NULL)
        return;
    CQTPaneFormat defaults;
    defaults.SetDefaults();
    BOOL bText = bForce || m_pFormat->m_byTextAlign != defaults.m_byTextAlign;
    BOOL bNumber = bForce || m_pFormat->m_byNumberAlign != defaults.m_byNumberAlign;
    for (int nCol = 1; nCol < m_grid.GetColumnCount() && nCol <= m_pTitles->GetSize(); nCol++)
    {
        if (nColumn >= 0 && nCol != nColumn)
            continue;
        BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(nCol - 1))->m_byTitleId;
        if (byTitle == NO_TITLE)
            continue;
        BOOL bIsText = CTitleManager::IsTextTitle(byTitle);
        if ((bIsText && !bText) || (!bIsText && !bNumber))
            continue;
        int nFormat = bIsText && byTitle == 1 ? 36 : m_nTitleAlign[byTitle];
        for (int r = 1; r < m_grid.GetRowCount(); r++)
            if (nRow < 0 || r == nRow)
                m_grid.SetItemFormat(r, nCol, nFormat);
    }
}

void CQuotePane::SetFontSize(float fPointSize)
{
    if (m_pFormat == NULL || m_pTitles == NULL || m_grid.GetSafeHwnd() == NULL)
        return;
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    int nSize = (int)fPointSize;
    for (int r = 1; r < m_grid.GetRowCount(); r++)
        for (int c = 1; c < m_grid.GetColumnCount(); c++)
        {
            LOGFONT lf = MakeFont(m_lfBase, m_pFormat->m_szCellFace, (float)nSize, m_pFormat->m_nCellStyle, FALSE);
            m_grid.SetItemFont(r, c, &lf);
        }
    // A cell size of 0 or less counts as 14 where a width divides by it.
    float fCellSize = m_pFormat->m_fCellSize > 0 ? m_pFormat->m_fCellSize : 14.0f;
    for (int c = 1; c < m_grid.GetColumnCount() && c <= m_pTitles->GetSize(); c++)
    {
        int nChars = 0;
        BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(c - 1))->m_byTitleId;
        if (GpTitleManager == NULL || !GpTitleManager->GetTitleWidth(byTitle, &nChars) || nChars <= 0)
            nChars = 8;
        int nWidth = nSize * (int)((float)nChars * (float)nSize / fCellSize);
        m_grid.SetColWidth(c, nWidth);
        ((CTitleInfo*)m_pTitles->GetAt(c - 1))->m_nWidth = nWidth;
    }
    ApplyRowHeight(-1, m_nRows);
    m_grid.SetRedraw(bRedraw);
}

void CQuotePane::OnGridColumnWidthChanged(int nColumn, int nWidth)
{
    if (m_pTitles == NULL || nColumn < 1 || nColumn > m_pTitles->GetSize() || GpTitleColorTable == NULL)
        return;
    BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(nColumn - 1))->m_byTitleId;
    ((CTitleInfo*)m_pTitles->GetAt(nColumn - 1))->m_nWidth = nWidth;
    GpTitleColorTable->SetWidth(byTitle, nWidth);
    GpTitleColorTable->Save();
}
