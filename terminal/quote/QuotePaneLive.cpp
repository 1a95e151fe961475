// The quote pane's live update: registration of the visible goods, refreshes
// from live and offline prices, pushed records by type and change code, the
// marks of changed cells, and goods joining and leaving the rows.
#include "QuotePane.h"

#include "Ambrosel.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "GoodsManager.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "PackedCode.h"
#include "QuoteValueHelpers.h"
#include "PaneServices.h"
#include "TimerManager.h"
#include "TitleColorTable.h"
#include "TitleManager.h"

#include <string.h>

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
const int FLASH_TICKS = 4;
const BYTE CHANGE_FULL_ITEM = 240;

BOOL HasFlashRule(const CQuotePane& pane, BYTE byTitleId)
{
    for (INT_PTR i = 0; i < pane.m_arTitleRules.GetSize(); i++)
    {
        const TitleColorRule* pRule = (const TitleColorRule*)pane.m_arTitleRules[i];
        if (pRule->m_byTitleId == byTitleId && pRule->m_nFlash != 0)
            return TRUE;
    }
    return FALSE;
}

BOOL HasCompareRule(const CQuotePane& pane, BYTE byTitleId)
{
    for (INT_PTR i = 0; i < pane.m_arTitleRules.GetSize(); i++)
    {
        const TitleColorRule* pRule = (const TitleColorRule*)pane.m_arTitleRules[i];
        if (pRule->m_byTitleId == byTitleId && pRule->m_byCompareTitle != NO_TITLE)
            return TRUE;
    }
    return FALSE;
}

// Text and number titles of the columns from index nFirst on, in column order.
void SplitTitles(const CQuotePane& pane, int nFirst, CByteArray& arText, CByteArray& arNumber)
{
    if (pane.m_pTitles == NULL)
        return;
    for (INT_PTR i = nFirst < 0 ? 0 : nFirst; i < pane.m_pTitles->GetSize(); i++)
    {
        BYTE byTitle = ((CTitleInfo*)pane.m_pTitles->GetAt(i))->m_byTitleId;
        if (byTitle == NO_TITLE)
            continue;
        if (CTitleManager::IsTextTitle(byTitle))
            arText.Add(byTitle);
        else
            arNumber.Add(byTitle);
    }
}

void WriteTexts(CQuotePane& pane, WORD wGoodsId, int nRow, const CByteArray& arText)
{
    if (arText.GetSize() == 0 || GpGoodsPriceManager == NULL)
        return;
    CStringArray arTexts;
    GpGoodsPriceManager->GetTitleTexts(wGoodsId, arText, arTexts);
    for (INT_PTR i = 0; i < arText.GetSize() && i < arTexts.GetSize(); i++)
    {
        int nColumn = pane.GetTitleColumn(arText[i]);
        if (nColumn != 0 && nRow < pane.m_grid.GetRowCount() && nColumn < pane.m_grid.GetColumnCount())
            pane.m_grid.SetItemText(nRow, nColumn, arTexts[i]);
    }
}

void WriteNumbers(CQuotePane& pane, WORD wGoodsId, int nRow, const CByteArray& arNumber, BOOL bOffline)
{
    if (arNumber.GetSize() == 0)
        return;
    CDWordArray arValues;
    arValues.SetSize(arNumber.GetSize());
    if (bOffline)
    {
        if (GpAmbrosel == NULL)
            return;
        std::vector<long> values((size_t)arNumber.GetSize(), 0);
        CByteArray arIds;
        arIds.Copy(arNumber);
        // A goods the store does not know keeps its cells.
        if (!GpAmbrosel->GetSingleCommodityQuote(wGoodsId, &arIds, values.data()))
            return;
        for (INT_PTR i = 0; i < arNumber.GetSize(); i++)
            arValues[i] = (DWORD)values[(size_t)i];
        pane.WriteOfflineRowValues(wGoodsId, nRow, arNumber, arValues, NULL);
        return;
    }
    if (GpGoodsPriceManager == NULL)
        return;
    std::vector<int> values((size_t)arNumber.GetSize(), 0);
    GpGoodsPriceManager->GetTitleValues(wGoodsId, arNumber, values.data());
    for (INT_PTR i = 0; i < arNumber.GetSize(); i++)
        arValues[i] = (DWORD)values[(size_t)i];
    pane.WriteRowValues(wGoodsId, nRow, arNumber, arValues, NULL);
}

void FillVisibleRows(CQuotePane& pane, int nFirstColumn, const CWordArray* parGoodsIds, BOOL bOffline)
{
    BOOL bRedraw = pane.m_grid.GetRedraw();
    pane.m_grid.SetRedraw(FALSE);
    CByteArray arText, arNumber;
    SplitTitles(pane, nFirstColumn, arText, arNumber);
    INT_PTR nSearch = 0;
    for (INT_PTR i = 0; i < pane.m_arVisible.GetSize() && i < pane.m_nRows; i++)
    {
        const CommodityItem* pItem = (const CommodityItem*)pane.m_arVisible[i];
        if (pItem == NULL || pItem->m_wGoodsId == EMPTY_GOODS_ID)
            continue;
        if (parGoodsIds != NULL)
        {
            // The list gives its goods in displayed-row order.
            INT_PTR n = nSearch;
            while (n < parGoodsIds->GetSize() && parGoodsIds->GetAt(n) != pItem->m_wGoodsId)
                n++;
            if (n >= parGoodsIds->GetSize())
                continue;
            nSearch = n + 1;
        }
        int nRow = pane.m_nTopRow + (int)i;
        WriteTexts(pane, pItem->m_wGoodsId, nRow, arText);
        WriteNumbers(pane, pItem->m_wGoodsId, nRow, arNumber, bOffline);
        if (!pane.m_bRefreshing)
            Gf_PumpMessages();
    }
    pane.m_grid.SetRedraw(bRedraw);
    if (bRedraw && pane.m_grid.GetSafeHwnd() != NULL)
        pane.m_grid.Invalidate();
}
}

// ---- Registration and refreshes ------------------------------------------------------------------

int CQuotePane::RegisterVisibleEntries(const CWordArray& arRelease, int nMode)
{
    CWordArray arRegister;
    if (m_nTopRow + m_nVisibleRows - 1 > m_nRows)
        m_nVisibleRows = m_nRows >= m_nTopRow ? (WORD)(m_nRows - m_nTopRow + 1) : 0;
    BuildVisibleEntries();
    for (INT_PTR i = 0; i < m_arVisible.GetSize(); i++)
    {
        const CommodityItem* pItem = (const CommodityItem*)m_arVisible[i];
        if (pItem->m_wGoodsId != EMPTY_GOODS_ID)
            arRegister.Add(pItem->m_wGoodsId);
    }
    if (GpGoodsPriceManager == NULL || (arRelease.GetSize() == 0 && arRegister.GetSize() == 0))
        return 0;
    const int nResult = GpGoodsPriceManager->DeleteAddGoods(this, arRelease, arRegister, FALSE, nMode);
    // A refusal leaves every count as it was.
    if (nResult)
        m_arRegistered.Copy(arRegister);
    return nResult;
}

void CQuotePane::RegisterVisibleGoods()
{
    CWordArray arRelease;
    if (m_bFreshRows)
    {
        arRelease.Copy(m_arToRelease);
        m_arToRelease.RemoveAll();
        m_bFreshRows = 0;
    }
    else
    {
        // What the last registration asked for: the visible entries may already
        // show the new rows (the visible count was taken again).
        arRelease.Copy(m_arRegistered);
    }
    const int nMode = m_nTransferMode == 1 ? 1 : 2;
    const int nResult = RegisterVisibleEntries(arRelease, nMode);
    if (nResult && nMode == 1 && m_nMode == 1)
    {
        BOOL bRedraw = m_grid.GetRedraw();
        m_grid.SetRedraw(FALSE);
        RefreshQuotes();
        m_grid.SetRedraw(bRedraw);
        if (bRedraw && m_grid.GetSafeHwnd() != NULL)
            m_grid.Invalidate();
    }
}

void CQuotePane::RefreshQuotes()
{
    if (Gf_GetAppMode() != APPMODE_ONLINE)
    {
        RefreshOfflineQuotes();
        return;
    }
    int bWasRefreshing = m_bRefreshing;
    m_bRefreshing = 1;
    FillRows(0, NULL);
    m_bRefreshing = bWasRefreshing;
}

void CQuotePane::RefreshOfflineQuotes()
{
    int bWasRefreshing = m_bRefreshing;
    m_bRefreshing = 1;
    FillVisibleRows(*this, 0, NULL, Gf_GetAppMode() != APPMODE_ONLINE);
    m_bRefreshing = bWasRefreshing;
}

void CQuotePane::FillRows(int nFirstColumn, const CWordArray* parGoodsIds)
{
    FillVisibleRows(*this, nFirstColumn, parGoodsIds, Gf_GetAppMode() != APPMODE_ONLINE);
}

// ---- Changed cells -------------------------------------------------------------------------------

void CQuotePane::FlashChangedCells(WORD wGoodsId, WORD wMode, const BYTE* pbyTitles, short nSign)
{
    BYTE byTitles[11] = {};
    int nCount = wMode == 1 ? 11 : 1;
    for (int i = 0; i < nCount && pbyTitles != NULL; i++)
        byTitles[i] = pbyTitles[i];
    // The colours go back record by record, the later last, so a record still
    // waiting for the same goods and titles changes nothing this one does not
    // change after it: it is taken out and used again at the end. The list
    // holds a record per goods and titles however many pushes come between
    // two restores (none comes while no title of the pane flashes).
    std::string strKey(reinterpret_cast<const char*>(&wGoodsId), sizeof(wGoodsId));
    strKey.append(reinterpret_cast<const char*>(byTitles), sizeof(byTitles));
    FlashRecord* pRecord = NULL;
    const auto pending = m_mapPendingFlashes.find(strKey);
    if (pending != m_mapPendingFlashes.end())
    {
        pRecord = (FlashRecord*)m_lstFlashes.GetAt(pending->second);
        m_lstFlashes.RemoveAt(pending->second);
        m_mapPendingFlashes.erase(pending);
    }
    else
        pRecord = new FlashRecord;
    memset(pRecord, 0, sizeof(*pRecord));
    pRecord->m_dwGoodsId = wGoodsId;
    pRecord->m_wGoodsId = wGoodsId;
    pRecord->m_wMode = wMode;
    pRecord->m_nSign = nSign;
    memcpy(pRecord->m_byTitles, byTitles, sizeof(byTitles));
    for (int i = 0; i < nCount; i++)
    {
        BYTE byTitle = pRecord->m_byTitles[i];
        if (byTitle == 0)
            break;
        int nColumn = GetTitleColumn(byTitle);
        if (nColumn == 0 || !HasFlashRule(*this, byTitle) || nColumn >= m_grid.GetColumnCount())
            continue;
        if (GpTimerManager != NULL && GetSafeHwnd() != NULL)
            GpTimerManager->RegisterUnit(this, wGoodsId, FLASH_TICKS);
        m_grid.SetLastCellCol(nColumn);
        int nRow = m_grid.GetLastCellRow();
        if (m_pFormat != NULL && nRow > 0 && nRow < m_grid.GetRowCount())
        {
            m_grid.SetItemFgColour(nRow, nColumn, m_pFormat->m_crFlash);
            if (g_bQuoteDeferCellPaint)
                Gf_NoteCellToPaint(m_grid, nRow, nColumn);
            else
                m_grid.RedrawCell(nRow, nColumn);
        }
    }
    m_mapPendingFlashes[strKey] = m_lstFlashes.AddTail(pRecord);
}

BOOL CQuotePane::RestoreFlashes()
{
    if (m_lstFlashes.IsEmpty())
        return FALSE;
    // Every record waiting now is taken below.
    m_mapPendingFlashes.clear();
    // The row of each goods shown (its first), found once for all the records.
    std::unordered_map<WORD, int> rowOfGoods;
    rowOfGoods.reserve(size_t(m_arVisible.GetSize()));
    for (INT_PTR i = 0; i < m_arVisible.GetSize(); i++)
        rowOfGoods.emplace(((const CommodityItem*)m_arVisible[i])->m_wGoodsId, m_nTopRow + (int)i);
    // The colours go back record by record, in order; a cell that several
    // records flashed is painted once, with its last colour, after them all.
    std::vector<CCellID> cells;
    std::unordered_set<long long> painted;
    while (!m_lstFlashes.IsEmpty())
    {
        FlashRecord* pRecord = (FlashRecord*)m_lstFlashes.RemoveHead();
        const auto found = rowOfGoods.find(pRecord->m_wGoodsId);
        const int nRow = found != rowOfGoods.end() ? found->second : 0;
        if (nRow == 0 || nRow >= m_grid.GetRowCount())
        {
            delete pRecord;
            continue;
        }
        for (int i = 0; i < 11; i++)
        {
            BYTE byTitle = pRecord->m_byTitles[i];
            int nColumn = byTitle != 0 ? GetTitleColumn(byTitle) : 0;
            if (nColumn == 0 || nColumn >= m_grid.GetColumnCount())
                continue;
            COLORREF crColor = m_pFormat != NULL ? m_pFormat->m_crValueText : RGB(0, 0, 0);
            if (HasFlashRule(*this, byTitle))
                crColor = Gf_GetSignColor(pRecord->m_nSign);
            else if (GpTitleColorTable != NULL)
                GpTitleColorTable->GetColor(byTitle, crColor);
            m_grid.SetItemFgColour(nRow, nColumn, crColor);
            if (HasCompareRule(*this, byTitle))
                ApplyCompareColor(pRecord->m_wGoodsId, byTitle, nRow);
            if (painted.insert((long long)nRow << 32 | (unsigned)nColumn).second)
                cells.emplace_back(nRow, nColumn);
        }
        delete pRecord;
    }
    m_mapPendingFlashes.clear();
    if (!cells.empty() && m_grid.GetSafeHwnd() != NULL && m_grid.GetRedraw())
        m_grid.RedrawCells(cells.data(), int(cells.size()));
    return TRUE;
}

int CQuotePane::VisibleRowOf(WORD wGoodsId) const
{
    for (INT_PTR i = 0; i < m_arVisible.GetSize(); i++)
        if (((const CommodityItem*)m_arVisible[i])->m_wGoodsId == wGoodsId)
            return m_nTopRow + (int)i;
    return 0;
}

void CQuotePane::RestoreAllFlashes()
{
    while (RestoreFlashes())
        ;
}

// ---- Pushed records ------------------------------------------------------------------------------

static void WritePushedItem(CQuotePane& pane, int nRow, CGoodsPriceExItem* pItem);

void CQuotePane::OnReceive(BYTE byType, void* pRecord)
{
    if (m_nMode == 2 || pRecord == NULL)
        return;
    switch (byType)
    {
    case 80:
    case 81:
    {
        const BYTE* pMask = (const BYTE*)pRecord;
        if (byType == 80 && m_nRowOrder == 1)
        {
            // Sorted rows go back to plain order; the items are left alone.
            m_nSortDir = 0;
            ApplySort(0, FALSE, 0);
            return;
        }
        ClearRows(1, m_nRows);
        if (GpGoodsPriceManager != NULL)
        {
            if (byType == 80)
                GpGoodsPriceManager->OnMarketClear(pMask);
            else
                GpGoodsPriceManager->OnMarketClose(pMask);
        }
        RefreshQuotes();
        return;
    }
    case 37:
    {
        if (!m_bFilterGroup || m_pItems == NULL)
            return;
        const BYTE* p = (const BYTE*)pRecord;
        WORD wGoodsId = (WORD)(p[0] | (p[1] << 8));
        CommodityItem* pItem = NULL;
        if (m_pItems->LookupGoods(wGoodsId, &pItem))
            return;
        DWORD dwCode = (DWORD)p[3] | ((DWORD)p[4] << 8) | ((DWORD)p[5] << 16) | ((DWORD)p[6] << 24);
        CPackedCode code(dwCode);
        BOOL bExchange = FALSE, bKind = m_arGroupKinds.GetSize() == 0;
        for (INT_PTR i = 0; i < m_arGroupExchanges.GetSize(); i++)
            bExchange = bExchange || m_arGroupExchanges[i] == code.GetExchange();
        for (INT_PTR i = 0; i < m_arGroupKinds.GetSize(); i++)
            bKind = bKind || m_arGroupKinds[i] == code.GetKind();
        if (bExchange && bKind)
            AddGoods(1, &wGoodsId);
        return;
    }
    case 38:
    {
        if (m_pItems == NULL)
            return;
        const BYTE* p = (const BYTE*)pRecord;
        WORD wGoodsId = (WORD)(p[0] | (p[1] << 8));
        CommodityItem* pItem = NULL;
        if (!m_pItems->LookupGoods(wGoodsId, &pItem))
            return;
        CWordArray arGoods;
        arGoods.Add(wGoodsId);
        RemoveGoods(arGoods);
        return;
    }
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 51:
    case 52:
        return;
    default:
        break;
    }
    CGoodsPriceExItem* pItem = (CGoodsPriceExItem*)pRecord;
    if (GpAmbrosel != NULL && pItem->m_pGoods != NULL)
        GpAmbrosel->AddToOffLineQtList(&pItem->m_PriceItem, pItem->m_pGoods);
    if (m_bRefreshing || m_pItems == NULL)
        return;
    const int nRow = VisibleRowOf(pItem->m_PriceItem.m_wGoodsId);
    if (nRow == 0 || nRow >= m_grid.GetRowCount())
        return;
    m_grid.SetLastCellRow(nRow);
    // The cells of the record are written first, then painted together: at
    // the end of the record, or of the packet the record came in.
    g_bQuoteDeferCellPaint = TRUE;
    WritePushedItem(*this, nRow, pItem);
    g_bQuoteDeferCellPaint = FALSE;
    if (m_nQuotePackets == 0)
        Gf_PaintNotedCells(m_grid);
}

void CQuotePane::OnQuotePacket(BOOL bEnd)
{
    if (!bEnd)
    {
        m_nQuotePackets++;
        return;
    }
    if (m_nQuotePackets > 0)
        m_nQuotePackets--;
    if (m_nQuotePackets != 0 || m_bPaintPosted)
        return;
    // The changed cells are painted at the end of the outermost packet: the
    // frame holds one around a run of packets handed over together, so a cell
    // that several of them changed is painted once, without a message through
    // the queue first.
    Gf_PaintNotedCells(m_grid);
}

LRESULT CQuotePane::OnPaintPushed(WPARAM, LPARAM)
{
    m_bPaintPosted = FALSE;
    Gf_PaintNotedCells(m_grid);
    return 0;
}

// The cells a pushed item changes, by its change code.
static void WritePushedItem(CQuotePane& pane, int nRow, CGoodsPriceExItem* pItem)
{
    BYTE byCode = pItem->m_byChangeCode;
    switch (byCode)
    {
    case CHANGE_FULL_ITEM:
        pane.WriteFullItem(nRow, pItem);
        break;
    case 38:
    case 48:
    case 241:
    case 242:
    {
        BYTE byTitle = byCode == 38 || byCode == 242 ? 38 : 48;
        pane.WritePushedBidAsk(nRow, pItem, byTitle);
        if (byCode == 241)
        {
            pane.WriteTitleCell(nRow, pItem, 49);
            pane.WriteTitleCell(nRow, pItem, 50);
        }
        else if (byCode == 242)
        {
            pane.WriteTitleCell(nRow, pItem, 39);
            pane.WriteTitleCell(nRow, pItem, 40);
        }
        break;
    }
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 53:
    case 54:
    case 55:
    case 56:
    case 57:
        pane.WriteTitleCell(nRow, pItem, byCode);
        pane.WriteTitleCell(nRow, pItem, 26);
        pane.WriteTitleCell(nRow, pItem, 27);
        break;
    case 15:
    case 17:
        pane.WritePushedAmounts(nRow, pItem);
        break;
    default:
        pane.WriteTitleCell(nRow, pItem, byCode);
        break;
    }
}

// ---- Rows joining and leaving --------------------------------------------------------------------

void CQuotePane::AddGoods(int nCount, const WORD* pwGoodsIds)
{
    if (m_pItems == NULL || pwGoodsIds == NULL)
        return;
    m_bRefreshing = 1;
    m_bBusy = 1;
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    int nBefore = m_pItems->IsEmpty() ? 0 : m_pItems->GetCount();
    BOOL bAllVisible = nBefore == 0 || m_nTopRow + m_nVisibleRows - 1 >= nBefore;
    int nAdded = 0;
    for (int i = 0; i < nCount; i++)
        if (m_pItems->AddGoods(pwGoodsIds[i]))
            nAdded++;
    if (nAdded > 0)
    {
        m_nRows = m_pItems->GetCount();
        m_grid.SetRowCount(m_nRows + 1);
        for (int r = nBefore + 1; r <= m_nRows; r++)
        {
            ApplyCellAlignment(TRUE, r, -1);
            ApplyCellFont(r, -1);
        }
        ApplyRowHeight(-1, m_nRows);
        if (nBefore == 0)
        {
            m_nTopRow = 1;
            SetCurrentRow(1);
        }
        // The row list may have made a new array: the visible entries are linked again.
        BuildVisibleEntries();
        if (bAllVisible)
        {
            CountVisibleRows();
            RegisterVisibleGoods();
        }
    }
    m_grid.SetRedraw(bRedraw);
    m_bRefreshing = 0;
    m_bBusy = 0;
}

void CQuotePane::RemoveGoods(const CWordArray& arGoodsIds)
{
    if (m_pItems == NULL)
        return;
    // The entries point into the row list's array, which the removal replaces:
    // none of them is read again until they are linked anew below.
    m_arVisible.RemoveAll();
    int nRemoved = m_pItems->RemoveGoodsList(arGoodsIds);
    if (nRemoved == 0)
    {
        BuildVisibleEntries();
        return;
    }
    m_nRows = m_pItems->IsEmpty() ? 1 : m_pItems->GetCount();
    // The view stays inside the rows: top row and visible count shrink with them.
    if (m_nTopRow > m_nRows)
        m_nTopRow = m_nRows;
    if (m_nTopRow < 1)
        m_nTopRow = 1;
    if (m_nTopRow + m_nVisibleRows - 1 > m_nRows)
    {
        int nFromAbove = m_nTopRow + m_nVisibleRows - 1 - m_nRows;
        int nMoveUp = nFromAbove < m_nTopRow - 1 ? nFromAbove : m_nTopRow - 1;
        m_nTopRow = (WORD)(m_nTopRow - nMoveUp);
        if (m_nTopRow + m_nVisibleRows - 1 > m_nRows)
            m_nVisibleRows = (WORD)(m_nRows - m_nTopRow + 1);
    }
    m_grid.SetRowCount(m_nRows + 1);
    ClearRows(1, m_nRows);
    // The release goes with the next registration: the goods seen before.
    m_arToRelease.Copy(m_arRegistered);
    m_bFreshRows = 1;
    RegisterVisibleGoods();
    if (m_nMode == 1)
        RefreshQuotes();
}

void CQuotePane::RewriteRow(WORD wGoodsId, WORD nRow)
{
    if (m_pItems == NULL || !m_pItems->SetGoodsId(nRow, wGoodsId))
        return;
    BuildVisibleEntries();
    if (GpGoodsPriceManager != NULL)
    {
        CWordArray arNone, arOne;
        arOne.Add(wGoodsId);
        GpGoodsPriceManager->DeleteAddGoods(this, arNone, arOne, FALSE, 1);
    }
    BYTE byLast[11] = {6};
    if (GetTitleColumn(6) != 0)
        FlashChangedCells(wGoodsId, 0, byLast, 0);
    CByteArray arText, arNumber;
    SplitTitles(*this, 0, arText, arNumber);
    WriteTexts(*this, wGoodsId, nRow, arText);
    WriteNumbers(*this, wGoodsId, nRow, arNumber, Gf_GetAppMode() != APPMODE_ONLINE);
}
