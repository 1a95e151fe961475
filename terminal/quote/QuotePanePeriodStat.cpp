// The quote pane's period statistics: the statistics of its goods over a
// period the user chooses (mode 2), one request for all rows, the rows written
// from the records, sorted by the header, and the return to live quotes.
#include "QuotePane.h"

#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "ModalAnswerer.h"
#include "PeriodStatDlg.h"
#include "StringArray.h"
#include "TitleManager.h"

#include <stdlib.h>

namespace
{
const char kTooManyGoods[] = "阶段统计的商品数不能超过50个!";
const char kNetworkBusy[] = "网络忙，请稍后再试!";
const int PERIODSTAT_MAX_GOODS = 50;
// Upper bound for the decimals byte of a record. RecordDecimals lowers a larger value to it, so a
// byte of 12 is used as 8.
const int MAX_SERVER_DECIMALS = 8;
// Header images of the sort marks in this mode.
const int MARK_ASCENDING = 0;
const int MARK_DESCENDING = 1;
const int MARK_NEUTRAL = 2;

// Writes the text into the title's column of the row; FALSE when the title is not shown.
BOOL PutStatCell(CQuotePane& pane, int nRow, BYTE byTitleId, const CString& strText)
{
    // Column 0 means the title is not shown. Row 0 is the header, so the check also keeps data
    // text out of it.
    const int nColumn = pane.GetTitleColumn(byTitleId);
    if (nColumn == 0 || nRow < 1 || nRow >= pane.m_grid.GetRowCount() || nColumn >= pane.m_grid.GetColumnCount())
        return FALSE;
    pane.m_grid.SetItemText(nRow, nColumn, strText);
    // Paints only while redraw is on. FillPeriodStatRows turns it off, so there the text is only
    // stored in the cell.
    if (pane.m_grid.GetRedraw() && pane.m_grid.GetSafeHwnd() != NULL)
        pane.m_grid.RedrawCell(nRow, nColumn);
    return TRUE;
}

CString WholeNumber(long long nValue)
{
    CString str;
    str.Format("%lld", nValue);
    return str;
}

int RecordDecimals(const PeriodStatRecord& record)
{
    return record.m_byDecimals > MAX_SERVER_DECIMALS ? MAX_SERVER_DECIMALS : record.m_byDecimals;
}

// The scale comes from the record itself, not from the goods' live data, so all prices of one
// record are shown alike.
CString PriceText(const PeriodStatRecord& record, int nValue)
{
    return Gf_ScaledIntToString(nValue, RecordDecimals(record), record.m_byPriceUnit, TRUE);
}

WORD RowGoods(CQuotePane& pane, int nRow)
{
    return pane.m_pItems != NULL ? WORD(pane.m_pItems->GetGoodsId(WORD(nRow))) : EMPTY_GOODS_ID;
}

// The period-statistics record of the goods; NULL when there is none.
const PeriodStatRecord* PeriodStatOf(WORD wGoodsId)
{
    return GpGoodsPriceManager != NULL ? GpGoodsPriceManager->FindPeriodStat(wGoodsId) : NULL;
}

// Column 0 and columns past the grid are ignored, so a caller may pass a column that is no longer
// there.
void SetHeaderMark(CQuotePane& pane, int nColumn, int nImage)
{
    if (nColumn <= 0 || nColumn >= pane.m_grid.GetColumnCount())
        return;
    pane.m_grid.SetItemImage(0, nColumn, nImage);
    if (pane.m_grid.GetSafeHwnd() != NULL)
        pane.m_grid.RedrawCell(0, nColumn);
}
} // namespace

// Asks for the period, sends one request for the goods of all rows and, when it succeeds, switches
// to mode 2. Cancelling the dialog or failing the request leaves the mode and the rows as they
// were.
void CQuotePane::OnPeriodStatistics()
{
    // Exactly 50 rows pass and 51 are refused. The test comes before the dialog, so no period is
    // asked for in vain.
    if (m_nRows > PERIODSTAT_MAX_GOODS)
    {
        AfxMessageBox(kTooManyGoods, MB_OK);
        return;
    }
    CPeriodStatDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    CWordArray arGoodsIds;
    for (int nRow = 1; nRow <= m_nRows; nRow++)
        arGoodsIds.Add(RowGoods(*this, nRow));
    BeginWaitCursor();
    // Stays set for as long as the statistics are shown. Here only a failed request clears it;
    // after a success OnEndPeriodStatistics does.
    m_bRefreshing = 1;
    // A missing price manager gives 0 and so ends in the same message as a failed request.
    const int nResult = GpGoodsPriceManager != NULL
                            ? GpGoodsPriceManager->RequestPeriodStat(this, INT32(dlg.m_timeStart.GetTime()),
                                                                     INT32(dlg.m_timeEnd.GetTime()), arGoodsIds)
                            : 0;
    if (nResult)
    {
        m_nMode = 2;
        FillPeriodStatRows();
        // Keeps the order of the rows before any statistics sort. The third header click and
        // OnEndPeriodStatistics go back to it.
        if (m_pItems != NULL)
            m_pItems->SaveOrder();
        if (m_grid.GetSafeHwnd() != NULL)
            m_grid.Invalidate();
        m_nRowOrder = 3;
    }
    else
    {
        AfxMessageBox(kNetworkBusy);
        m_bRefreshing = 0;
    }
    EndWaitCursor();
}

// Rewrites every row from the current item order. It also follows each statistics sort, because
// the sort moves only the goods in m_pItems and not the cell texts.
void CQuotePane::FillPeriodStatRows()
{
    if (m_grid.GetSafeHwnd() == NULL)
        return;
    // The earlier redraw state is put back at the end, so a caller that had switched painting off
    // keeps it off.
    const BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    // WritePeriodStatRow skips zero values. Without this clearing, a cell would go on showing the
    // figure of the goods that stood in the row before.
    ClearRows(1, m_nRows);
    // Gives all cells their title colours again, which removes the sign colours
    // WritePeriodStatChange set for the previous goods of a row.
    ApplyCellFont(-1, -1);
    CByteArray arTextTitles;
    CByteArray arColumns;
    GetColumnTitleIds(arColumns);
    for (INT_PTR i = 0; i < arColumns.GetSize(); i++)
        if (CTitleManager::IsTextTitle(arColumns[i]))
            arTextTitles.Add(arColumns[i]);
    for (int nRow = 1; nRow <= m_nRows; nRow++)
    {
        const WORD wGoodsId = RowGoods(*this, nRow);
        if (arTextTitles.GetSize() > 0 && GpGoodsManager != NULL)
        {
            CStringArray arTexts;
            GpGoodsManager->GetTitleTexts(wGoodsId, arTextTitles, arTexts);
            // Stops at the shorter list: titles without an answered text stay empty.
            for (INT_PTR i = 0; i < arTextTitles.GetSize() && i < arTexts.GetSize(); i++)
                PutStatCell(*this, nRow, arTextTitles[i], arTexts[i]);
        }
        WritePeriodStatRow(nRow);
    }
    m_grid.SetRedraw(bRedraw);
}

// Writes one row from its goods' record. A goods without a record keeps only the text titles that
// FillPeriodStatRows wrote.
void CQuotePane::WritePeriodStatRow(int nRow)
{
    const WORD wGoodsId = RowGoods(*this, nRow);
    const PeriodStatRecord* pRecord = PeriodStatOf(wGoodsId);
    if (pRecord == NULL)
        return;
    const PeriodStatRecord& record = *pRecord;
    WritePeriodStatChange(nRow);
    // Zero leaves the cell empty, while a negative volume is shown as 0.
    if (record.m_nVolume != 0)
        PutStatCell(*this, nRow, 13, WholeNumber(record.m_nVolume < 0 ? 0 : record.m_nVolume));
    if (record.m_dwAmount != 0)
    {
        PutStatCell(*this, nRow, 17, WholeNumber(record.m_dwAmount));
        PutStatCell(*this, nRow, 15, WholeNumber(record.m_dwAmount));
    }
    if (record.m_nOuterVolume > 0)
        PutStatCell(*this, nRow, 24, WholeNumber(record.m_nOuterVolume));
    if (record.m_nInnerVolume > 0)
        PutStatCell(*this, nRow, 25, WholeNumber(record.m_nInnerVolume));
    if (record.m_nDayPrice != 0)
        PutStatCell(*this, nRow, 18, PriceText(record, record.m_nDayPrice < 0 ? 0 : record.m_nDayPrice));
    if (record.m_nVolume > 0)
    {
        const CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
        // Emptied first, so a goods that fails the tests below shows no average.
        PutStatCell(*this, nRow, 29, "");
        const BYTE byKind = pInfo != NULL ? pInfo->m_byKind : 0;
        if (pInfo != NULL && pInfo->m_byStockFlag == 1 && (byKind == 15 || byKind == 16 || byKind == 17))
        {
            // Amount over volume, brought to the price scale by 10, or by 100 for kind 17. An
            // amount of 5000000 and a volume of 4000 give 1250, so 12500 for kind 15 and 125000
            // for kind 17.
            double fAverage = (double)record.m_dwAmount / (double)record.m_nVolume * (byKind == 17 ? 100.0 : 10.0);
            // An average outside the period's range is replaced by the middle of low and high:
            // 1200 and 1301 give 1250, the half being cut off.
            if (fAverage < (double)record.m_nLow || fAverage > (double)record.m_nHigh)
                fAverage = (double)(((long long)record.m_nHigh + record.m_nLow) / 2);
            long long nAverage = (long long)(fAverage + 0.5);
            if (nAverage < 0)
                nAverage = 0;
            // PriceText takes an int, so the value is limited before the cast.
            if (nAverage > 0x7FFFFFFF)
                nAverage = 0x7FFFFFFF;
            if (nAverage > 0)
                PutStatCell(*this, nRow, 29, PriceText(record, int(nAverage)));
        }
    }
    for (BYTE byTitle : {31, 32, 33})
    {
        const int nValue = Gf_GetPeriodStatTitleValue(record, byTitle);
        // These values are in hundredths: 1234 is written as 12.34. Zero and negative values leave
        // the cell empty.
        if (nValue > 0)
            PutStatCell(*this, nRow, byTitle, Gf_ScaledIntToString(nValue, 2, 10, TRUE));
    }
    // The period's last price (title 6) with its open, high, low and close.
    for (BYTE byTitle : {6, 7, 8, 9, 10, 34, 64, 37, 36, 35})
    {
        const int nValue = Gf_GetPeriodStatTitleValue(record, byTitle);
        if (nValue == 0)
            continue;
        // Titles of a nonzero type are prices and take the record's decimals and unit; the others
        // are plain whole numbers. Without a title manager everything is written as a whole
        // number.
        const BOOL bPrice = GpTitleManager != NULL && GpTitleManager->GetTitleType(byTitle) != 0;
        PutStatCell(*this, nRow, byTitle, bPrice ? PriceText(record, nValue) : WholeNumber(nValue));
    }
}

// Writes the change (title 20) and the change ratio (title 21) against the record's reference
// price, each with its sign in front.
void CQuotePane::WritePeriodStatChange(int nRow)
{
    const WORD wGoodsId = RowGoods(*this, nRow);
    const PeriodStatRecord* pRecord = PeriodStatOf(wGoodsId);
    if (pRecord == NULL)
        return;
    const int nDecimals = RecordDecimals(*pRecord);
    const BYTE byUnit = pRecord->m_byPriceUnit;
    long long nLast = pRecord->m_nLastPrice;
    long long nRef = pRecord->m_nRefPrice;
    if (nRef <= 0 || nLast == 0)
        return;
    // A unit other than 10 means a fraction price. Both prices are made linear before they are
    // subtracted, and the reference is tested again because it is the divisor below.
    if (byUnit != 10)
    {
        nLast = Gf_PriceFromFraction(int(nLast), byUnit, nDecimals);
        nRef = Gf_PriceFromFraction(int(nRef), byUnit, nDecimals);
        if (nRef <= 0)
            return;
    }
    const long long nChange = nLast - nRef;
    const short nSign = nChange > 0 ? 1 : (nChange < 0 ? -1 : 0);
    // The sign is written apart from the number, so only the magnitude is formatted. Equal prices
    // get a blank in its place.
    const char* pszMark = nSign > 0 ? "+" : (nSign < 0 ? "-" : " ");
    long long nMagnitude = llabs(nChange);
    if (nMagnitude > 0x7FFFFFFF)
        nMagnitude = 0x7FFFFFFF;
    const int nShown = byUnit != 10 ? Gf_PriceToFraction(int(nMagnitude), byUnit, nDecimals) : int(nMagnitude);
    // Per cent with two decimals, cut and not rounded: a change of 25 on a reference of 1000 gives
    // 250, shown as 2.50. The product needs 64 bits, since the magnitude may be as large as an int
    // holds.
    long long nRatio = nMagnitude * 10000 / nRef;
    if (nRatio > 0x7FFFFFFF)
        nRatio = 0x7FFFFFFF;
    const struct
    {
        BYTE byTitle;
        CString strText;
    } cells[] = {
        {20, CString(pszMark) + Gf_ScaledIntToString(nShown, nDecimals, byUnit, TRUE)},
        {21, CString(pszMark) + Gf_ScaledIntToString(int(nRatio), 2, 10, TRUE)},
    };
    for (const auto& cell : cells)
    {
        const int nColumn = GetTitleColumn(cell.byTitle);
        if (nColumn == 0 || nRow >= m_grid.GetRowCount() || nColumn >= m_grid.GetColumnCount())
            continue;
        // The sign's colour, through the changed-cell flash when the title flashes.
        m_grid.SetItemFgColour(nRow, nColumn, Gf_GetSignColor(nSign));
        m_grid.SetLastCellRow(nRow);
        BYTE byTitles[11] = {cell.byTitle};
        FlashChangedCells(wGoodsId, 0, byTitles, nSign);
        // Written after the colour is set, so the repaint in PutStatCell shows both together.
        PutStatCell(*this, nRow, cell.byTitle, cell.strText);
    }
}

// Returns 0 when the click was used for sorting and 1 when it was not: another mode, no such title
// column, or a title that cannot be sorted.
int CQuotePane::OnStatHeaderClick(int nColumn)
{
    if (m_nMode != 2 || m_pTitles == NULL || nColumn < 1 || nColumn > m_pTitles->GetSize())
        return 1;
    const BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(nColumn - 1))->m_byTitleId;
    if (GpTitleManager == NULL || !GpTitleManager->CanSortTitle(byTitle))
        return 1;
    // Only one column carries a sort mark, so the one sorted before is made neutral first.
    if (m_nStatSortColumn != 0 && m_nStatSortColumn != nColumn)
        SetHeaderMark(*this, m_nStatSortColumn, MARK_NEUTRAL);
    m_nStatSortColumn = nColumn;
    // Further clicks on the same title go from ascending to descending to the saved order and
    // round again. Another title starts at ascending.
    if (byTitle == m_nSortTitle)
    {
        switch (m_nSortDir)
        {
        case 0:
            m_nSortDir = 1;
            SortPeriodStatRows(byTitle, TRUE);
            SetHeaderMark(*this, nColumn, MARK_ASCENDING);
            break;
        case 1:
            m_nSortDir = 2;
            SortPeriodStatRows(byTitle, FALSE);
            SetHeaderMark(*this, nColumn, MARK_DESCENDING);
            break;
        default:
            m_nSortDir = 0;
            if (m_pItems != NULL)
                m_pItems->RestoreSaved();
            SetHeaderMark(*this, nColumn, MARK_NEUTRAL);
            break;
        }
    }
    else
    {
        m_nSortTitle = byTitle;
        m_nSortDir = 1;
        SortPeriodStatRows(byTitle, TRUE);
        SetHeaderMark(*this, nColumn, MARK_ASCENDING);
    }
    FillPeriodStatRows();
    return 0;
}

// Sorts by exchanging the goods in m_pItems itself, unlike the live sort, which leaves the items
// alone and fills m_pSortOrder. Values 30, 10, 20 ascending become 10, 30, 20 after row 1 and 10,
// 20, 30 after row 2. With 50 rows this takes 1225 comparisons.
void CQuotePane::SortPeriodStatRows(BYTE byTitleId, BOOL bAscending)
{
    if (GpGoodsPriceManager == NULL || m_pItems == NULL)
        return;
    for (int i = 1; i < m_nRows; i++)
    {
        for (int j = i + 1; j <= m_nRows; j++)
        {
            // Exchanged when row j's value is smaller (ascending) or larger (descending).
            if (GpGoodsPriceManager->ComparePeriodStat(RowGoods(*this, i), RowGoods(*this, j), byTitleId, !bAscending) >
                0)
                m_pItems->SwapItems(WORD(i), WORD(j));
        }
    }
}

void CQuotePane::RegisterRowsAgain()
{
    CWordArray arRelease;
    // The registration gets its own copy of the goods to release, so changes to m_arRegistered on
    // the way cannot alter that list.
    arRelease.Copy(m_arRegistered);
    RegisterVisibleEntries(arRelease, m_nTransferMode == 1 ? 1 : 2);
}

void CQuotePane::OnEndPeriodStatistics()
{
    if (m_nMode != 2)
        return;
    m_nMode = 1;
    if (GpGoodsPriceManager != NULL)
        GpGoodsPriceManager->FreePeriodStat();
    ClearColumns(1, m_nColumns);
    // The mark is taken off while m_nStatSortColumn still names its column.
    if (m_nStatSortColumn != 0)
        SetHeaderMark(*this, m_nStatSortColumn, MARK_NEUTRAL);
    m_nStatSortColumn = 0;
    // Direction 0 makes the closing ApplySort take its plain branch, which drops m_pSortOrder and
    // the sorted title.
    m_nSortDir = 0;
    // The goods registered before (m_arRegistered) are released by the new registration.
    if (m_pItems != NULL)
        m_pItems->RestoreSaved();
    // Comes after the restore, so the goods are registered in the rows they had before the
    // statistics.
    RegisterRowsAgain();
    m_bRefreshing = 0;
    if (m_pItems != NULL)
        m_pItems->DiscardSaved();
    ApplyCellFont(-1, -1);
    RefreshQuotes();
    // Set before ApplySort, whose plain branch then does not lay out the rows once more.
    m_nRowOrder = 0;
    // A live sort order left from before the statistics goes too (plain order).
    ApplySort(m_nSortTitle, FALSE, 0);
}
