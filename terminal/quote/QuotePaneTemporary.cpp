// Temporary goods of the quote pane: a typed code shows its goods in the
// current row in place of the row's own until the row leaves the view, the
// goods scrolls into view in its own row, or the page is saved.
#include "QuotePane.h"

#include "GoodsPriceManager.h"

namespace
{
// The displayed row of a row number; 0 when it is not displayed.
int DisplayedRow(const CQuotePane& pane, WORD nRow)
{
    if (pane.m_pSortOrder == NULL)
        return nRow;
    for (int n = 1; n <= pane.m_nRows; n++)
        if (pane.m_pSortOrder[n - 1] + 1 == nRow)
            return n;
    return 0;
}

void EmptyRowCells(CQuotePane& pane, int nDisplayed)
{
    if (nDisplayed < 1 || nDisplayed >= pane.m_grid.GetRowCount())
        return;
    for (int nColumn = 1; nColumn < pane.m_grid.GetColumnCount(); nColumn++)
        pane.m_grid.SetItemText(nDisplayed, nColumn, "");
    if (pane.m_grid.GetRedraw() && pane.m_grid.GetSafeHwnd() != NULL)
        pane.m_grid.RedrawRow(nDisplayed);
}
}

void CQuotePane::ShowTemporaryGoods(WORD nRow, WORD wGoodsId, WORD wOldGoodsId)
{
    if (m_pItems == NULL || m_pItems->IsEmpty())
        return;
    if (!m_bItemsSaved)
    {
        m_pItems->SaveOrder();
        m_bItemsSaved = 1;
    }
    // The next registration releases exactly what was registered before.
    m_arToRelease.Copy(m_arRegistered);
    m_bFreshRows = 1;
    if (!m_pItems->SetGoodsId(nRow, wGoodsId))
        return;
    StartBusy();
    EmptyRowCells(*this, m_nCurRow);
    RegisterVisibleGoods();
    if (GetTitleColumn(6) != 0)
    {
        m_grid.SetLastCellRow(m_nCurRow);
        BYTE byTitles[11] = {6};
        FlashChangedCells(wGoodsId, 0, byTitles, 0);
    }
    EndBusy();
    void* p = NULL;
    if (m_mapSubstitutes.Lookup(nRow, p))
        ((RowSubstitute*)p)->m_wGoodsId = wGoodsId;
    else
    {
        RowSubstitute* pSubstitute = new RowSubstitute;
        pSubstitute->m_wGoodsId = wGoodsId;
        pSubstitute->m_wOldGoodsId = wOldGoodsId;
        pSubstitute->m_wRow = nRow;
        m_mapSubstitutes.SetAt(nRow, pSubstitute);
    }
}

void CQuotePane::RestoreTemporaryGoods(BOOL bFlag)
{
    if (!bFlag)
    {
        // Before the page file is written: every row gets its own goods back.
        m_bItemsSaved = 0;
        BOOL bRedraw = m_grid.GetRedraw();
        m_grid.SetRedraw(FALSE);
        POSITION pos = m_mapSubstitutes.GetStartPosition();
        while (pos != NULL)
        {
            WORD wKey = 0;
            void* p = NULL;
            m_mapSubstitutes.GetNextAssoc(pos, wKey, p);
            RowSubstitute* pSubstitute = (RowSubstitute*)p;
            EmptyRowCells(*this, DisplayedRow(*this, pSubstitute->m_wRow));
            RewriteRow(pSubstitute->m_wOldGoodsId, pSubstitute->m_wRow);
            delete pSubstitute;
        }
        m_mapSubstitutes.RemoveAll();
        m_grid.SetRedraw(bRedraw);
        return;
    }
    if (!m_bItemsSaved)
        return;
    CWordArray arNew;
    GetNewlyVisibleGoods(arNew);
    POSITION pos = m_mapSubstitutes.GetStartPosition();
    while (pos != NULL)
    {
        WORD wKey = 0;
        void* p = NULL;
        m_mapSubstitutes.GetNextAssoc(pos, wKey, p);
        RowSubstitute* pSubstitute = (RowSubstitute*)p;
        int nDisplayed = DisplayedRow(*this, pSubstitute->m_wRow);
        // The view as the grid shows it now.
        int nTop = m_grid.GetSafeHwnd() != NULL ? m_grid.GetFirstVisibleRow() : m_nTopRow;
        BOOL bVisible = nDisplayed >= nTop && nDisplayed < nTop + m_nVisibleRows;
        BOOL bShownElsewhere = FALSE;
        for (INT_PTR i = 0; i < arNew.GetSize(); i++)
            bShownElsewhere = bShownElsewhere || arNew[i] == pSubstitute->m_wGoodsId;
        if (!bVisible)
        {
            EmptyRowCells(*this, nDisplayed);
            m_pItems->SetGoodsId(pSubstitute->m_wRow, pSubstitute->m_wOldGoodsId);
        }
        else if (bShownElsewhere)
            RewriteRow(pSubstitute->m_wOldGoodsId, pSubstitute->m_wRow);
        else
            continue;
        m_mapSubstitutes.RemoveKey(wKey);
        delete pSubstitute;
    }
    if (m_mapSubstitutes.IsEmpty())
    {
        m_pItems->RestoreSaved();
        m_bItemsSaved = 0;
        // The restore rewrote the items: the visible entries are linked again.
        BuildVisibleEntries();
    }
}
