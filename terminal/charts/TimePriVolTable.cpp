/*
 * Shows a goods' ticks as a table of deals, newest at the bottom. Draw fills the row store
 * m_fileRows through LoadTicks when the goods changes or a reload is due, and AddTickRow turns
 * each pair of neighbouring ticks into a fixed-size row. OnRealTimeData appends live deals to the
 * same store, and paging past the oldest row fetches older ticks and rebuilds it. Drawing, keys
 * and live deals share one page state, m_nFirstRow and m_wShownRows, counted back from the newest
 * row at -1. Column widths and text height must be measured before the rows of a page can be
 * counted.
 */
#include "TimePriVolTable.h"

#include "CaptionFontDialog.h"
#include "DataManagers.h"
#include "FormatHelpers.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "SafeFile.h"
#include "UserDir.h"
#include "File.h"
#include "WordArray.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CTimePriVolTable, CGraph, 0)

namespace
{
// Rows have one fixed size, so a row's offset in the store is its index times this.
const int ROW_SIZE = (int)sizeof(TickRow);
// Texts of a cell: at most 11 characters.
const int CELL_TEXT_SIZE = 32;
// Used on screen for rows whose m_bySkip is set, in place of the up, flat and down colours.
const COLORREF GREY_TEXT = 0x808080;

// The width is a number of characters; MeasureColumns turns it into the extent of that many zeros
// in the table's font.
struct ColumnDefinition
{
    const char* pszCaption;
    WORD wChars;
};
// The order must match the text indices in DrawTickRow, and the seven entries must match the count
// set in SetupColumns.
const ColumnDefinition STOCK_COLUMNS[] = {{"日 期", 8}, {"时 间", 9}, {"成交价", 9}, {"现量", 8},
                                    {"金 额", 11}, {"总买量", 7}, {"总卖量", 7}};
// The first four columns are the same as for stocks; from index 4 on the meaning differs.
// Visibility is kept by index, so hiding column 4 hides the amount for stocks and the total
// position for futures.
const ColumnDefinition FUTURES_COLUMNS[] = {{"日 期", 8}, {"时 间", 9}, {"成交价", 9}, {"现量", 8},   {"总持仓", 7},
                                      {"结算价", 7}, {"持仓量", 7}, {"开 仓", 7}, {"平 仓", 7}, {"开平仓", 8}};

// The settlement price shown last in a futures row, for rows without one.
int s_nLastSettleText = 0;
} // namespace

// The order of the tests matters. With volume 10, opening 10 is a double opening, opening 7
// against closing 3 is an opening by the buy or sell side, and equal parts are a change of hands.
// A row whose split was set to 0 and 0 also ends as a change of hands, unless its volume is 0,
// which meets the first test.
const char* Gf_GetDealKindText(int nOpen, int nClose, DWORD dwVolume, BOOL bSellSide)
{
    if ((DWORD)nOpen == dwVolume)
        return "双开仓";
    if ((DWORD)nClose == dwVolume)
        return "双平仓";
    if (nClose < nOpen)
        return bSellSide ? "空头开" : "多头开";
    if (nOpen < nClose)
        return bSellSide ? "多头平" : "空头平";
    return bSellSide ? "空换手" : "多换手";
}

// ---- Construction and the column file -------------------------------------------------------------

CTimePriVolTable::CTimePriVolTable() : CGraph(), m_fileRows(1024)
{
    CommonConstruct();
}

CTimePriVolTable::CTimePriVolTable(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane), m_fileRows(1024)
{
    CommonConstruct();
}

// Both constructors come through here. The defaults are complete before the column file is read,
// so an absent file leaves a usable table.
void CTimePriVolTable::CommonConstruct()
{
    m_wGraphType = GRAPH_TIME_PRICE_VOLUME_TABLE;
    m_nMenuId = 291;
    m_strTitle = "    分时价量表";
    m_bSelected = 1;
    m_byDecimals = 0;
    m_byPriceUnit = 10;
    m_wRowsPerPage = 0;
    m_wColumnCount = 0;
    m_wShownRows = 0;
    m_wFirstColumn = 0;
    m_nFirstRow = 0;
    m_nTextHeight = 0;
    m_wLeftMargin = 5;
    m_wRowGap = 3;
    m_bMarketClosed = 0;
    memset(m_aColumns, 0, sizeof(m_aColumns));
    for (int i = 0; i < TABLE_COLUMN_COUNT; i++)
        m_aColumns[i].bVisible = 1;
    // 0xFF stands for a kind not known yet; SetColumnFlags then allows for the longer, ten-column
    // layout.
    m_byStockFlag = 0xFF;
    m_dwMinVolume = 0;
    m_wLoadedGoods = 0xFFFF;
    m_nRowBytes = 0;
    // Makes the first Draw load the store even if the pane's goods id equals the initial 0xFFFF.
    m_bReload = 1;
    // Must stay after the memset and the visibility defaults, which would otherwise wipe what the
    // file brought.
    ReadColumnFile();
}

CTimePriVolTable::~CTimePriVolTable()
{
    m_fileRows.SetLength(0);
}

void CTimePriVolTable::ReadColumnFile()
{
    if (g_szUserDir[0] == '\0')
        return;
    CFile file;
    if (!file.Open(Gf_GetUserFilePath(TvpSettingsFile::USER_PATH), CFile::modeRead | CFile::shareDenyNone))
        return;
    // A short or unreadable file changes nothing: the whole block is read first.
    TvpSettingsFile block;
    UINT nRead = 0;
    try
    {
        nRead = file.Read(&block, sizeof(block));
    }
    catch (CException* e)
    {
        // MFC throws exceptions by pointer, and the handler that ends one has to release it with
        // Delete.
        e->Delete();
        nRead = 0;
    }
    if (nRead != sizeof(block))
        return;
    memcpy(m_aColumns, block.m_aColumns, sizeof(m_aColumns));
}

// The block goes to a work file that replaces the real one after a complete write, so a failure
// halfway leaves the previous settings readable.
BOOL CTimePriVolTable::WriteColumnFile() const
{
    if (g_szUserDir[0] == '\0')
        return FALSE;
    const CString strPath = Gf_GetUserFilePath(TvpSettingsFile::USER_PATH);
    const CString strWork = Gf_WorkFilePath(strPath);
    BOOL bWritten = FALSE;
    {
        // The inner scope destroys the CFile, and with it the open handle, before the work file is
        // removed or put in place; Windows would refuse either on a file held open like this.
        CFile file;
        if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite))
            return FALSE;
        try
        {
            file.Write(m_aColumns, sizeof(m_aColumns));
            // Closing inside the try lets an error at the close count as a failed write too.
            file.Close();
            bWritten = TRUE;
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    if (!bWritten)
    {
        Gf_RemoveFile(strWork);
        return FALSE;
    }
    return Gf_ReplaceWithWorkFile(strWork, strPath);
}

// Entries beyond the layout's columns are ignored, and columns beyond nCount keep their flag. For
// a stock table an array of ten changes the first seven.
void CTimePriVolTable::SetColumnFlags(const BOOL* pbVisible, int nCount)
{
    const int nColumns = m_byStockFlag != 0 && m_byStockFlag != 0xFF ? 7 : 10;
    for (int i = 0; i < nCount && i < nColumns; i++)
        m_aColumns[i].bVisible = pbVisible[i] ? 1 : 0;
    if (m_pPane != NULL && ::IsWindow(m_pPane->GetSafeHwnd()))
        m_pPane->Invalidate(TRUE);
    // A file that cannot be written keeps the old one; nothing is reported.
    WriteColumnFile();
}

// ---- Small operations ----------------------------------------------------------------------------

CString CTimePriVolTable::GetGraphName()
{
    return "分时价量表";
}

// Until MeasureColumns has run the text height is 0 and the step is the gap alone, so page sizes
// computed earlier would be far too large.
int CTimePriVolTable::RowStep() const
{
    return abs(m_nTextHeight) + m_wRowGap;
}

// Returns -1 when neither the price item nor the goods manager knows the goods; the exchange tests
// in CalcDealVolume and OnRealTimeData do not match that value.
int CTimePriVolTable::GetGoodsExchange()
{
    const WORD wGoodsId = GetGoodsId();
    CGoodsPriceExItem* pItem =
        GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
    const CGoodsMainInfo* pGoods = pItem != NULL ? pItem->m_pGoods : NULL;
    if (pGoods == NULL && GpGoodsManager != NULL)
        pGoods = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
    return pGoods != NULL ? pGoods->m_byExchange : -1;
}

// Puts up no tip window; it just answers whether the point lies inside the table.
BOOL CTimePriVolTable::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    CRect rect = m_rectPlot;
    rect.NormalizeRect();
    return rect.PtInRect(ptLogical);
}

// Zero in both page fields is read by PreparePage as the newest page. Clearing the closed mark
// lets live deals in again; the rows themselves are replaced by the next Draw, which notices the
// new goods id.
void CTimePriVolTable::ResetForGoods()
{
    m_bMarketClosed = 0;
    m_nFirstRow = 0;
    m_wShownRows = 0;
    if (m_pPane != NULL && ::IsWindow(m_pPane->GetSafeHwnd()))
        m_pPane->Invalidate(TRUE);
}

// ---- Font ------------------------------------------------------------------------------------------

BOOL Gf_RunTableFontDialog(CGraphPane* pPane, CFont* pFont, LPCSTR lpszCaption, COLORREF* pcrText)
{
    if (pPane == NULL || pFont == NULL)
        return FALSE;
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    // A font without a handle has nothing to read, so the dialog then starts from the zeroed
    // LOGFONT.
    if (pFont->GetSafeHandle() != NULL)
        pFont->GetLogFont(&lf);
    DWORD dwFlags = CF_SCREENFONTS | CF_ENABLETEMPLATE;
    // The colour controls appear only for a caller that can take a colour back.
    if (pcrText != NULL)
        dwFlags |= CF_EFFECTS;
    CCaptionFontDialog dlg(&lf, dwFlags, NULL, NULL);
    dlg.m_cf.Flags |= CF_ENABLETEMPLATE;
    dlg.m_cf.hInstance = NULL; // the resource chain's module that holds the template
    dlg.m_cf.lpTemplateName = "love";
    if (pcrText != NULL)
        dlg.m_cf.rgbColors = *pcrText;
    dlg.SetCaption(lpszCaption);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // Reached after OK alone, so cancelling keeps the old font. The CFont must give up its old
    // handle before it can create another.
    pFont->DeleteObject();
    pFont->CreateFontIndirect(&lf);
    if (pcrText != NULL)
        *pcrText = dlg.m_cf.rgbColors;
    if (::IsWindow(pPane->GetSafeHwnd()))
        pPane->Invalidate(TRUE);
    return TRUE;
}

// The font belongs to the pane, not to this table, and a table without a pane passes NULL, which
// the dialog function refuses.
BOOL CTimePriVolTable::RunFontDialog(LPCSTR lpszCaption, COLORREF* pcrText)
{
    return Gf_RunTableFontDialog(m_pPane, m_pPane != NULL ? &m_pPane->m_fontTimePriVolTable : NULL, lpszCaption,
                                 pcrText);
}

void CTimePriVolTable::LoadPaneSettings()
{
    CGraph::LoadPaneSettings();
    // Only the user's own edit of the display settings asks for the font: a
    // page or layout load must not stop on a dialog.
    if (m_pPane != NULL && m_pPane->m_bEditingDisplaySettings)
        RunFontDialog("设置分时价量表字体", NULL);
}

// ---- Deals -----------------------------------------------------------------------------------------

BOOL CTimePriVolTable::CalcDealVolume(const CTickRecord* pPrev, const CTickRecord* pCur, DWORD* pdwVolume,
                                      int* pnAmount)
{
    // Ticks carry running totals, so a deal is the difference between two of them. FALSE drops the
    // tick; TRUE with the outputs untouched leaves the caller's zeros, which gives a row without
    // volume.
    const int nExchange = GetGoodsExchange();
    if (nExchange == 15 || (nExchange >= 17 && nExchange <= 42) || nExchange == 45)
        return TRUE;
    // Stock amounts are kept in tenths of the tick's unit.
    const long long nScale = m_byStockFlag != 0 ? 10 : 1;
    // A merge tick is taken by its own figures, without the tick before it, and is dropped if its
    // volume or amount is 0.
    if (pCur->m_byFlags & TICK_FLAG_MERGE)
    {
        *pdwVolume = (DWORD)pCur->m_nVolume;
        *pnAmount = (int)((long long)pCur->m_nAmount * nScale);
        return *pdwVolume != 0 && *pnAmount != 0;
    }
    // Totals going from 1200 to 1250 and from 5000 to 5300 give a volume of 50 and an amount of
    // 300, or 3000 for a stock. A total that stands still or falls leaves both at 0 instead of
    // wrapping to a huge unsigned number.
    if ((DWORD)pCur->m_nVolume > (DWORD)pPrev->m_nVolume)
    {
        *pdwVolume = (DWORD)pCur->m_nVolume - (DWORD)pPrev->m_nVolume;
        *pnAmount = (int)(((long long)pCur->m_nAmount - pPrev->m_nAmount) * nScale);
    }
    return TRUE;
}

// Stores the deal between two neighbouring ticks and returns TRUE if a row was written. A closing
// tick writes two rows, which callers that count new rows must allow for. The stock flag must
// already match the goods, since it decides the scaling and the opening and closing split.
BOOL CTimePriVolTable::AddTickRow(const CTickRecord* pPrev, const CTickRecord* pCur, BOOL bAppend)
{
    DWORD dwVolume = 0;
    int nAmount = 0;
    if (!CalcDealVolume(pPrev, pCur, &dwVolume, &nAmount))
        return FALSE;
    // The volume is unsigned, so the default threshold of 0 lets rows without volume through.
    if (dwVolume < m_dwMinVolume)
        return FALSE;
    TickRow row;
    memcpy(&row, pCur, sizeof(row));
    row.dwVolume = dwVolume;
    row.nAmount = nAmount;
    if (m_byStockFlag == 0)
    {
        // Opening and closing volume from the open-interest change; a change
        // outside -volume..volume leaves both blank.
        const unsigned long long nSum = (unsigned long long)dwVolume + (unsigned long long)(long long)nAmount;
        // The two parts add up to the volume and differ by the change in open interest. Volume 100
        // with a change of +40 gives 140 / 2 = 70 opened and 30 closed; with -40 it gives 30 and
        // 70. An odd sum rounds the opening part down.
        long long nOpen = (long long)(nSum & 0xFFFFFFFFull) / 2;
        long long nClose = (long long)dwVolume - nOpen;
        if ((long long)nAmount > (long long)dwVolume || (long long)nAmount < -(long long)dwVolume || nClose < 0)
            nOpen = nClose = 0;
        row.nOpen = (int)nOpen;
        row.nClose = (int)nClose;
    }
    // 2 is up, 1 unchanged and 0 down against the tick before; DrawTickRow picks the colour from
    // it.
    row.nDirection = pCur->m_nPrice > pPrev->m_nPrice ? 2 : (pCur->m_nPrice < pPrev->m_nPrice ? 0 : 1);
    // Replacing steps back over the last row and leaves the length as it is. With no row stored
    // yet it falls through to an append.
    if (!bAppend && m_nRowBytes >= ROW_SIZE)
        m_fileRows.Seek(m_nRowBytes - ROW_SIZE, CFile::begin);
    else
    {
        // The seek is needed on each write because GetRow moves the position of the same file.
        m_fileRows.Seek(m_nRowBytes, CFile::begin);
        m_nRowBytes += ROW_SIZE;
    }
    m_fileRows.Write(&row, ROW_SIZE);
    if (pCur->m_byFlags & TICK_FLAG_CLOSED)
    {
        // The marker is a copy of the deal with its flags replaced, not added to, so the closing
        // flag does not carry over. DrawTickRow shows it as dashes after the price.
        row.m_byFlags = TICK_ROW_CLOSING_MARK;
        m_fileRows.Seek(m_nRowBytes, CFile::begin);
        m_fileRows.Write(&row, ROW_SIZE);
        m_nRowBytes += ROW_SIZE;
    }
    return TRUE;
}

// Index 0 is the oldest row. An index outside the store or a short read gives FALSE, and the
// caller skips the row.
BOOL CTimePriVolTable::GetRow(int nIndex, TickRow* pRow)
{
    if (nIndex < 0 || nIndex >= GetRowCount())
        return FALSE;
    m_fileRows.Seek(nIndex * ROW_SIZE, CFile::begin);
    return m_fileRows.Read(pRow, ROW_SIZE) == (UINT)ROW_SIZE;
}

void CTimePriVolTable::LoadTicks(WORD wGoodsId)
{
    // Recorded before the early returns, so a goods without data is not loaded again at each
    // paint; a reload flag brings the next attempt.
    m_wLoadedGoods = wGoodsId;
    m_nRowBytes = 0;
    m_fileRows.SetLength(0);
    int nPos = -1;
    // With a volume threshold many ticks may give no row, so far more are requested to fill a
    // page.
    WORD wCount = m_dwMinVolume == 0 ? 30 : 2000;
    if (GpGoodsPriceManager == NULL)
        return;
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    // A goods the price manager does not hold yet is added for this pane, with nothing released,
    // and then looked up again.
    if (pItem == NULL && m_pPane != NULL)
    {
        CWordArray arRelease, arAdd;
        arAdd.Add(wGoodsId);
        if (GpGoodsPriceManager->DeleteAddGoods(m_pPane, arRelease, arAdd, FALSE, 1) != 0)
            pItem = GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId);
    }
    if (pItem == NULL || pItem->m_pGoods == NULL)
        return;
    // Must precede the AddTickRow calls, which scale and split by this flag.
    m_byStockFlag = pItem->m_pGoods->m_byStockFlag;
    const CTickRecord* pTicks = (const CTickRecord*)GetPeriodData(&nPos, &wCount);
    if (pTicks == NULL || wCount == 0)
        return;
    const CTickRecord empty;
    // The oldest tick has no predecessor here. Unless the cache is complete, its running total
    // would appear as one huge deal, so it serves just as the base of the next row; a lone tick is
    // shown all the same.
    if (wCount == 1 || IsCacheComplete())
        AddTickRow(&empty, &pTicks[0], TRUE);
    // Each row needs a pair, so 30 ticks give at most 29 rows here, plus closing markers.
    for (int i = 0; i + 1 < (int)wCount; i++)
        AddTickRow(&pTicks[i], &pTicks[i + 1], TRUE);
}

// Without a manager or cached data the answer is FALSE, so paging up still tries to fetch.
BOOL CTimePriVolTable::IsCacheComplete()
{
    if (GpGraphDataMgr == NULL)
        return FALSE;
    CGraphData* pData = GpGraphDataMgr->FindData(GetGoodsId(), GetPeriod());
    return pData != NULL && pData->m_bServerDone;
}

int CTimePriVolTable::GetCacheRecordCount()
{
    return GpGraphDataMgr != NULL ? GpGraphDataMgr->GetDataCount(GetGoodsId(), GetPeriod()) : 0;
}

// A row depends on the tick before it, so older ticks cannot simply be put in front; the store is
// emptied and filled again from the whole cache.
void CTimePriVolTable::RebuildFromCache()
{
    m_nRowBytes = 0;
    m_fileRows.SetLength(0);
    int nPos = -1;
    const int nHeld = GetCacheRecordCount();
    // The count travels as a WORD, so 70000 held records are limited to 65535 rather than wrapping
    // to 4464.
    WORD wCount = (WORD)(nHeld > 0xFFFF ? 0xFFFF : (nHeld < 0 ? 0 : nHeld));
    if (wCount == 0)
        return;
    const CTickRecord* pTicks = (const CTickRecord*)GetPeriodData(&nPos, &wCount);
    if (pTicks == NULL || wCount == 0)
        return;
    const CTickRecord empty;
    AddTickRow(&empty, &pTicks[0], TRUE);
    for (int i = 0; i + 1 < (int)wCount; i++)
        AddTickRow(&pTicks[i], &pTicks[i + 1], TRUE);
}

void CTimePriVolTable::LoadOlderDeals(int nCount)
{
    // Positions count back from the newest: with 30 rows held the request starts at -30. The
    // returned pointer is not used, as the rebuild reads the cache afterwards.
    int nPos = -GetPagingBound();
    WORD wCount = (WORD)nCount;
    GetPeriodData(&nPos, &wCount);
    RebuildFromCache();
}

// The top row may go back to minus this value. It grows when older deals arrive, so callers read
// it again after LoadOlderDeals.
int CTimePriVolTable::GetPagingBound()
{
    return GetRowCount();
}

// ---- Drawing ---------------------------------------------------------------------------------------

BOOL CTimePriVolTable::DrawTableFrame(CDC* pDC)
{
    // A graph this low gets neither frame nor rows, and Draw stops before loading anything.
    if (abs(m_rectGraph.Height()) <= 14)
        return FALSE;
    // Y grows upwards in these coordinates: adding to bottom and taking from top both make the
    // rectangle smaller.
    CRect rcFrame = m_rectGraph;
    rcFrame.left += 2;
    rcFrame.right -= 2;
    rcFrame.bottom += 3;
    if (IsShowFrame())
        DrawFrame(&rcFrame, pDC, 0);
    m_rectPlot = rcFrame;
    m_rectPlot.left += 1;
    m_rectPlot.right -= 1;
    m_rectPlot.top -= 1;
    m_rectPlot.bottom += 1;
    // The period title takes its height off the top, so the header and rows, placed from
    // m_rectPlot.top, move down with it.
    if (IsShowPeriodTitle())
        m_rectPlot.top -= DrawPeriodTitle(pDC, 1, 0);
    return TRUE;
}

void CTimePriVolTable::Draw(CDC* pDC, int nFlag)
{
    if (!DrawTableFrame(pDC))
        return;
    const WORD wGoods = m_pPane != NULL ? m_pPane->m_wGoodsId : 0xFFFF;
    // A reload notice or a delivered history reply of the pane rebuilds the store too.
    const BOOL bPaneReload = m_pPane != NULL && m_pPane->m_bReloadData;
    // Loading happens inside the paint, so changing the goods needs no more than an invalidated
    // pane. The pane's own reload flag is read here but not cleared.
    if (m_wLoadedGoods != wGoods || m_bReload || bPaneReload)
    {
        LoadTicks(wGoods);
        m_bReload = 0;
    }
    if (wGoods != 0xFFFF)
        DrawPureGraph(&m_rectPlot, pDC);
}

// On FALSE the kind, decimals and unit of the last successful call stay in force.
BOOL CTimePriVolTable::TakeGoodsFigures()
{
    CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    if (pItem == NULL || pItem->m_pGoods == NULL)
        return FALSE;
    m_byStockFlag = pItem->m_pGoods->m_byStockFlag;
    m_byDecimals = pItem->m_PriceItem.m_byDecimals;
    m_byPriceUnit = pItem->m_PriceItem.m_byPriceUnit;
    return TRUE;
}

// Clearing first and copying one byte less than the buffer keeps the caption terminated. The
// visibility flag is left alone, so the user's choice survives each redraw.
void CTimePriVolTable::SetColumn(int nIndex, const char* pszCaption, WORD wChars)
{
    memset(m_aColumns[nIndex].szCaption, 0, sizeof(m_aColumns[nIndex].szCaption));
    strncpy(m_aColumns[nIndex].szCaption, pszCaption, sizeof(m_aColumns[nIndex].szCaption) - 1);
    m_aColumns[nIndex].wChars = wChars;
}

void CTimePriVolTable::SetupColumns(CDC* pDC)
{
    if (!TakeGoodsFigures())
        return;
    // Captions and widths are set again on each draw, because the goods may have changed between
    // stock and futures; from the column file just the visibility lasts.
    const ColumnDefinition* pDefinitions = m_byStockFlag != 0 ? STOCK_COLUMNS : FUTURES_COLUMNS;
    m_wColumnCount = m_byStockFlag != 0 ? 7 : 10;
    for (int i = 0; i < m_wColumnCount; i++)
        SetColumn(i, pDefinitions[i].pszCaption, pDefinitions[i].wChars);
    MeasureColumns(pDC);
}

void CTimePriVolTable::CalcRowsPerPage()
{
    CRect rect = m_rectPlot;
    // Keeps room for the header line and its offset of 5. A plot 200 high with a step of 15 leaves
    // 180, which is 12 rows.
    rect.top -= RowStep() + 5;
    const int nStep = RowStep();
    m_wRowsPerPage = (WORD)(nStep > 0 ? abs(rect.Height()) / nStep : 0);
    // m_nFirstRow - 1 + m_wShownRows is the position of the last row shown. A short page away from
    // the newest row is filled upwards with that last row fixed: first -50 with 10 shown becomes
    // -52 with 12, still ending at -41. A short page that ends at the newest row keeps its blank
    // lines for live deals.
    if (m_wShownRows < m_wRowsPerPage && m_nFirstRow - 1 + m_wShownRows != -1)
    {
        m_nFirstRow -= m_wRowsPerPage - m_wShownRows;
        m_wShownRows = m_wRowsPerPage;
    }
    else if (m_wShownRows >= m_wRowsPerPage)
    {
        // A page that has become too long loses rows at the top: from -52 with 12 shown to -50
        // with 10, the last row unchanged.
        m_nFirstRow += m_wShownRows - m_wRowsPerPage;
        m_wShownRows = m_wRowsPerPage;
    }
}

// Also sets m_nTextHeight, on which RowStep and so the whole page layout depend. The pane is not
// tested here: SetupColumns comes this far only after the pane has given a price item.
void CTimePriVolTable::MeasureColumns(CDC* pDC)
{
    CFont* pOld = pDC->SelectObject(&m_pPane->m_fontTimePriVolTable);
    for (int i = 0; i < m_wColumnCount && i < TABLE_COLUMN_COUNT; i++)
    {
        const CString strZeros('0', m_aColumns[i].wChars);
        const CSize size = pDC->GetTextExtent(strZeros);
        m_aColumns[i].wWidth = (WORD)size.cx;
        m_nTextHeight = size.cy;
    }
    pDC->SelectObject(pOld);
}

void CTimePriVolTable::DrawCells(CDC* pDC, int y, const CString* pTexts, int nCount)
{
    int x = m_rectPlot.left + m_wLeftMargin;
    // Starting at m_wFirstColumn is what scrolls the table sideways; header and rows both pass
    // through here, so they stay aligned.
    for (int i = m_wFirstColumn; i < m_wColumnCount && i < nCount && i < TABLE_COLUMN_COUNT; i++)
    {
        // A hidden column takes no width, and the next one moves into its place.
        if (!m_aColumns[i].bVisible)
            continue;
        const CString& strText = pTexts[i];
        int nLength = strText.GetLength();
        int nWidth = pDC->GetTextExtent(strText, nLength).cx;
        // Texts are right-aligned: in a column 60 wide, a text of 45 starts 15 from the column's
        // left edge.
        int xText = x + m_aColumns[i].wWidth - nWidth;
        // A text passing the right edge loses characters from its end (whole GBK characters).
        while (nLength > 0 && xText + nWidth > m_rectPlot.right)
        {
            nLength = Gf_GbkCut(strText, nLength, nLength - 1);
            nWidth = pDC->GetTextExtent(strText, nLength).cx;
            xText = x + m_aColumns[i].wWidth - nWidth;
        }
        if (nLength == 0 && strText.GetLength() > 0)
            return;
        if (nLength > 0)
            pDC->TextOut(xText, y, strText, nLength);
        x += m_aColumns[i].wWidth;
    }
}

void CTimePriVolTable::DrawHeader(CDC* pDC)
{
    if (m_pPane == NULL)
        return;
    CFont* pOld = pDC->SelectObject(&m_pPane->m_fontTimePriVolTable);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOld =
        pDC->SetTextColor(pDC->IsPrinting() ? 0 : m_pPane->m_crValueAxis[GRAPH_AXIS_COLOURS - 1]);
    CString arTexts[TABLE_COLUMN_COUNT];
    // Captions can come from the column file, so the length is bounded at 10 instead of relying on
    // a terminator.
    for (int i = 0; i < TABLE_COLUMN_COUNT; i++)
        arTexts[i] = CString(m_aColumns[i].szCaption, (int)strnlen(m_aColumns[i].szCaption, 10));
    DrawCells(pDC, m_rectPlot.top - 5, arTexts, TABLE_COLUMN_COUNT);
    pDC->SetTextColor(crOld);
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOld);
}

BOOL CTimePriVolTable::PreparePage(CDC* pDC, int* pnEnd, int* pnCount)
{
    // The order is fixed: the columns are measured first, since the header needs their widths and
    // CalcRowsPerPage the text height. The header is drawn even when no row fits.
    SetupColumns(pDC);
    DrawHeader(pDC);
    CalcRowsPerPage();
    if (m_wRowsPerPage == 0)
        return FALSE;
    *pnEnd = -1;
    *pnCount = m_wRowsPerPage;
    // Both fields at 0 mean no position has been chosen, and the defaults above then show a full
    // page ending at the newest row.
    if (m_nFirstRow != 0 || m_wShownRows != 0)
    {
        *pnEnd = m_nFirstRow - 1 + m_wShownRows;
        *pnCount = m_wShownRows;
    }
    return TRUE;
}

void CTimePriVolTable::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    int nEnd = -1;
    int nCount = 0;
    if (!PreparePage(pDC, &nEnd, &nCount))
        return;
    const int nRows = GetRowCount();
    if (nRows == 0 || nCount <= 0)
        return;
    // Rows end - count + 1 .. end, counted back from the newest.
    int nFirstIndex = nRows + (nEnd - nCount + 1);
    // With 100 rows, an end of -1 and a count of 12, the page covers indices 88 to 99.
    int nLastIndex = nRows + nEnd;
    if (nFirstIndex < 0)
        nFirstIndex = 0;
    if (nLastIndex >= nRows)
        nLastIndex = nRows - 1;
    // Happens when the page lies wholly outside the store; nothing is drawn and the page state
    // stays as it was.
    if (nLastIndex < nFirstIndex)
        return;
    const int k = nLastIndex - nFirstIndex + 1;
    // The page really drawn is written back, so keys and live deals continue from it. Five rows on
    // a page of 12 give 5 shown and a first row of -5.
    m_wShownRows = (WORD)k;
    m_nFirstRow = (nLastIndex - nRows) - k + 1;
    for (int i = 0; i < k; i++)
    {
        TickRow row;
        if (GetRow(nFirstIndex + i, &row))
            DrawTickRow(pDC, &row, (WORD)i);
    }
}

void CTimePriVolTable::DrawTickRow(CDC* pDC, const TickRow* pRow, WORD wRow)
{
    if (m_pPane == NULL)
        return;
    CString arTexts[TABLE_COLUMN_COUNT];
    const CTime time = CTime::FromTime32(pRow->m_time);
    arTexts[0] = time.Format("%y.%m.%d");
    // The deal's time of day in Beijing, whatever the computer's zone.
    arTexts[1] = CTime(__time64_t(pRow->m_time) + 8 * 3600).FormatGmt("%H:%M:%S");
    arTexts[2] = Gf_ScaledIntToString(pRow->m_nPrice, m_byDecimals, m_byPriceUnit, TRUE);
    char szText[CELL_TEXT_SIZE];
    if (pRow->dwVolume == 0)
        arTexts[3] = " ";
    else
    {
        snprintf(szText, sizeof(szText), "%lu", (unsigned long)pRow->dwVolume);
        arTexts[3] = szText;
    }
    // Column 4 prints the tick's own m_nAmount, column 6 the deal's nAmount worked out by
    // CalcDealVolume.
    if (m_byStockFlag == 0)
    {
        snprintf(szText, sizeof(szText), "%d", pRow->m_nAmount);
        arTexts[4] = szText;
        long long nSettle = pRow->m_nSettlePrice;
        for (int i = 0; i < m_byDecimals && i < 9; i++)
            nSettle *= 10;
        if (nSettle < 1)
            nSettle = s_nLastSettleText;
        else
            s_nLastSettleText = (int)nSettle;
        arTexts[5] = Gf_ScaledIntToString((int)nSettle, m_byDecimals, m_byPriceUnit, TRUE);
        snprintf(szText, sizeof(szText), "%d", pRow->nAmount);
        arTexts[6] = szText;
        // Zero in both parts means no split could be made or there was no volume, so the cells
        // stay blank.
        if (pRow->nOpen == 0 && pRow->nClose == 0)
            arTexts[7] = arTexts[8] = " ";
        else
        {
            snprintf(szText, sizeof(szText), "%d", pRow->nOpen);
            arTexts[7] = szText;
            snprintf(szText, sizeof(szText), "%d", pRow->nClose);
            arTexts[8] = szText;
        }
        arTexts[9] = Gf_GetDealKindText(pRow->nOpen, pRow->nClose, pRow->dwVolume,
                                        (pRow->m_byFlags & TICK_FLAG_SELL) != 0);
    }
    else
    {
        snprintf(szText, sizeof(szText), "%d", pRow->nAmount);
        arTexts[4] = szText;
        snprintf(szText, sizeof(szText), "%d", pRow->m_nTotalBuyVolume);
        arTexts[5] = szText;
        snprintf(szText, sizeof(szText), "%d", pRow->m_nTotalSellVolume);
        arTexts[6] = szText;
    }
    // The marker keeps date, time and price. For a stock the loop also fills texts 7 to 9, which
    // DrawCells does not reach.
    if (pRow->m_byFlags & TICK_ROW_CLOSING_MARK)
        for (int i = 3; i < TABLE_COLUMN_COUNT; i++)
            arTexts[i] = "------";
    COLORREF crText = GREY_TEXT;
    if (pDC->IsPrinting())
        crText = 0;
    else if (pRow->m_bySkip == 0)
        crText = pRow->nDirection == 2 ? m_crUp : (pRow->nDirection == 1 ? m_crFlat : m_crDown);
    DrawRowTexts(pDC, arTexts, TABLE_COLUMN_COUNT, crText, wRow);
}

void CTimePriVolTable::DrawRowTexts(CDC* pDC, CString* pTexts, int nCount, COLORREF crText, WORD wRow)
{
    // A cell shows at most 11 characters.
    for (int i = 0; i < nCount; i++)
        if (pTexts[i].GetLength() > 11)
            pTexts[i] = pTexts[i].Left(Gf_GbkCut(pTexts[i], pTexts[i].GetLength(), 11));
    CFont* pOld = pDC->SelectObject(&m_pPane->m_fontTimePriVolTable);
    const COLORREF crOld = pDC->SetTextColor(crText);
    // Row 0 stands one step below the header: with the top at 200 and a step of 15, the header is
    // at 195, row 0 at 180 and row 1 at 165.
    DrawCells(pDC, m_rectPlot.top - 5 - (wRow + 1) * RowStep(), pTexts, nCount);
    pDC->SetTextColor(crOld);
    pDC->SelectObject(pOld);
}

// ---- Keys and scrolling ------------------------------------------------------------------------------

BOOL CTimePriVolTable::ScrollBars(int nCommand)
{
    // The lowest bit chooses the direction: odd commands go right, even ones left.
    const BOOL bRight = (nCommand & 1) != 0;
    BOOL bMoved = FALSE;
    if (!bRight)
    {
        if (m_wFirstColumn > 0)
        {
            m_wFirstColumn--;
            // Hidden columns are passed over, as stopping on one would look as if the key had done
            // nothing.
            while (m_wFirstColumn > 0 && m_wFirstColumn < TABLE_COLUMN_COUNT && !m_aColumns[m_wFirstColumn].bVisible)
                m_wFirstColumn--;
            bMoved = TRUE;
        }
    }
    else if (m_wColumnCount > 0 && m_wFirstColumn < m_wColumnCount - 1)
    {
        m_wFirstColumn++;
        while (m_wFirstColumn < m_wColumnCount && !m_aColumns[m_wFirstColumn].bVisible)
            m_wFirstColumn++;
        bMoved = TRUE;
    }
    if (bMoved && m_pPane != NULL && ::IsWindow(m_pPane->GetSafeHwnd()))
        m_pPane->Invalidate(TRUE);
    return TRUE;
}

// Moves the page by changing m_nFirstRow, the top row's position, and m_wShownRows. The last row
// shown is at their sum minus 1, so a sum of 0 means the newest row is in view.
BOOL CTimePriVolTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // No page has been laid out yet, so there is nothing to move and the key is left unhandled.
    if (m_wRowsPerPage == 0)
        return FALSE;
    const int nSavedFirst = m_nFirstRow;
    const WORD wSavedShown = m_wShownRows;
    int R = GetPagingBound();
    switch (nChar)
    {
    case VK_PRIOR:
        if (m_nFirstRow >= -R)
        {
            const int nBefore = m_nFirstRow;
            // A full page moves without overlap: first -12 with 12 shown goes to -24 and ends at
            // -13.
            m_nFirstRow -= m_wShownRows;
            if (m_nFirstRow < -R)
            {
                if (IsCacheComplete())
                    m_nFirstRow = -R;
                else
                {
                    // At least 30 older deals are requested, then the bound is read again because
                    // the rebuild may have added rows. If too few came, the page stops at the
                    // oldest.
                    LoadOlderDeals(m_wShownRows > 30 ? m_wShownRows : 30);
                    R = GetPagingBound();
                    if (m_nFirstRow < -R)
                        m_nFirstRow = -R;
                }
            }
            if (m_wShownRows < m_wRowsPerPage)
            {
                // A short page gains the rows it moved over, up to a full page: on a page of 12,
                // first -8 with 8 shown becomes -16 with 12.
                const int nGrown = m_wShownRows + (nBefore - m_nFirstRow);
                m_wShownRows = (WORD)(nGrown < m_wRowsPerPage ? nGrown : m_wRowsPerPage);
            }
        }
        break;
    case VK_NEXT:
        if (m_nFirstRow + m_wShownRows < 0)
        {
            // The old last row becomes the new top row: first -40 with 12 shown ends at -29, and
            // the new first row is -29.
            m_nFirstRow = m_nFirstRow - 1 + m_wShownRows;
            // Going past the newest row would leave blank lines, so the page stops at the last
            // full one.
            if (m_nFirstRow + m_wRowsPerPage > 0)
                m_nFirstRow = -m_wRowsPerPage;
            if (m_wShownRows < m_wRowsPerPage)
                m_wShownRows = m_wRowsPerPage;
        }
        break;
    case VK_END:
        // With fewer rows than a page this points before the oldest row; DrawPureGraph corrects it
        // when it paints.
        m_nFirstRow = -m_wRowsPerPage;
        m_wShownRows = m_wRowsPerPage;
        break;
    case VK_HOME:
        // Goes to the oldest row already in the store and requests no older deals.
        m_nFirstRow = -R;
        m_wShownRows = m_wRowsPerPage;
        break;
    case VK_UP:
        if (m_nFirstRow <= -R)
        {
            // Deals older than the oldest row: the store is rebuilt with them
            // (row positions from the newest stay), else nothing happens.
            const int nBefore = R;
            LoadOlderDeals(30);
            R = GetPagingBound();
            if (R <= nBefore)
                break;
        }
        m_nFirstRow--;
        // A short page grows by one row and keeps its last row; a full page shifts by one.
        if (m_wShownRows < m_wRowsPerPage)
            m_wShownRows++;
        break;
    case VK_DOWN:
        if (m_nFirstRow + m_wShownRows < 0)
        {
            m_nFirstRow++;
            if (m_wShownRows < m_wRowsPerPage)
                m_wShownRows--;
        }
        break;
    default:
        return FALSE;
    }
    // Repaints only when the page changed, so a key pressed at either end causes no flicker.
    if ((nSavedFirst != m_nFirstRow || wSavedShown != m_wShownRows) && m_pPane != NULL &&
        ::IsWindow(m_pPane->GetSafeHwnd()))
        m_pPane->Invalidate(TRUE);
    return TRUE;
}

// ---- Live deals --------------------------------------------------------------------------------------

void CTimePriVolTable::DrawRowOnPane(const TickRow* pRow, WORD wRow)
{
    // Draws outside a paint and erases nothing, so the row's place must still be blank.
    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return;
    m_pPane->PrepareDC(pDC);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    DrawTickRow(pDC, pRow, wRow);
    pDC->SetBkMode(nOldMode);
    ReleasePaneDC(pDC);
}

int CTimePriVolTable::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    CGoodsPriceExItem* pItem = m_pPane != NULL ? m_pPane->GetPriceItem() : NULL;
    // Types 80 and 81 are answered before the goods is compared, and no row is added for them.
    if (nRecordType == 80)
        return pItem != NULL;
    if (nRecordType == 81)
        return TRUE;
    // Without a page layout from an earlier draw there is nowhere to put a row; that draw will
    // load the ticks itself.
    if (wGoodsId != GetGoodsId() || m_wRowsPerPage == 0 || pItem == NULL ||
        pItem->m_byChangeCode != PRICE_CHANGE_FULLTICK)
        return FALSE;
    const int nExchange = GetGoodsExchange();
    if (nExchange >= 0 && nExchange < 17 && GpGoodsPriceManager != NULL)
    {
        WORD wOpen1 = 0, wClose1 = 0, wOpen2 = 0, wClose2 = 0;
        GpGoodsPriceManager->GetTradeTime(GetGoodsId(), &wOpen1, &wClose1, &wOpen2, &wClose2);
        const CTime now = CTime::GetCurrentTime();
        // Times are compared as hour * 100 + minute on the computer's clock: with a close of 1500,
        // 15:01 still passes and 15:02 is ignored.
        if (now.GetHour() * 100 + now.GetMinute() > wClose2 + 1)
            return TRUE;
    }
    const CGoodsPriceItem& price = pItem->m_PriceItem;
    // The tick is taken from the live price item, not from pData.
    CTickRecord cur;
    cur.m_time = price.m_Tick.m_time;
    cur.m_nPrice = price.m_Tick.m_nPrice;
    cur.m_nSettlePrice = price.m_Tick.m_nSettlePrice;
    cur.m_nVolume = price.m_Tick.m_nVolume;
    cur.m_nAmount = price.m_Tick.m_nAmount;
    cur.m_nTotalAskVolume = price.m_Tick.m_nTotalAskVolume;
    cur.m_nTotalBidVolume = price.m_Tick.m_nTotalBidVolume;
    cur.m_byFlags = price.m_Tick.m_byFlags;
    cur.m_byInvalid = price.m_Tick.m_byInvalid;
    // Price, volume and amount are the fields AddTickRow reads from the earlier tick, so the
    // others need no value.
    CTickRecord prev;
    prev.m_nPrice = price.m_nLastPrices[0];
    prev.m_nVolume = price.m_nPrevVolume;
    prev.m_nAmount = price.m_nPrevAmount;
    // After a closing tick further ticks are refused, until a merge tick or ResetForGoods opens
    // the table again.
    if (cur.m_byFlags & TICK_FLAG_MERGE)
        m_bMarketClosed = 0;
    if (m_bMarketClosed)
        return FALSE;
    const BOOL bAdded = AddTickRow(&prev, &cur, TRUE);
    // Set after the row is stored, and also when the volume filter dropped the tick, so the close
    // counts either way.
    if (cur.m_byFlags & TICK_FLAG_CLOSED)
        m_bMarketClosed = 1;
    if (!bAdded)
        return TRUE;
    if (m_wShownRows < m_wRowsPerPage)
    {
        // The closing marker may follow the deal's row: draw every new row.
        const int nNew = (cur.m_byFlags & TICK_FLAG_CLOSED) ? 2 : 1;
        // Counting down draws the deal before its marker. Each step raises the shown count and
        // lowers the first row, so the page still ends at the newest row: 8 and -8 become 9 and
        // -9.
        for (int i = nNew; i >= 1 && m_wShownRows < m_wRowsPerPage; i--)
        {
            TickRow row;
            if (GetRow(GetRowCount() - i, &row))
                DrawRowOnPane(&row, m_wShownRows);
            m_wShownRows++;
            m_nFirstRow--;
        }
    }
    else if (m_nFirstRow - 1 + m_wShownRows == -1)
    {
        // A full page at the newest row falls back to two thirds, 8 of 12 rows, so the next four
        // can be drawn straight into the blank lines without repainting the pane for each deal.
        m_wShownRows = (WORD)(m_wRowsPerPage * 2 / 3);
        m_nFirstRow = -(int)m_wShownRows;
        if (m_pPane != NULL && ::IsWindow(m_pPane->GetSafeHwnd()))
            m_pPane->Invalidate(TRUE);
    }
    return TRUE;
}

int CTimePriVolTable::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    // A change within the same bar is still a deal of its own in this list, so it is appended like
    // any other.
    return OnRealTimeData(nRecordType, pData, wGoodsId);
}
