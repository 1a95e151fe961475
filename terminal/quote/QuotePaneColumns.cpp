// The quote pane's title columns and title groups: moving, removing and
// replacing columns, freezing, choosing titles, showing a title group, and
// writing the column order back into the pane's title group.
#include "QuotePane.h"

#include "AppMode.h"
#include "GroupManager.h"
#include "QuoteIds.h"
#include "QuoteSelectDlgs.h"
#include "TitleColorTable.h"
#include "TitleManager.h"

#include <vector>

namespace
{
const BYTE TITLE_USER_CODE_ID = 3;
const BYTE TITLE_NOTE_ID = 66;
const BYTE TITLE_LAST_PRICE_ID = 6;

// Grid columns count from 1 and the title list from 0, so column 3 is list entry 2. Columns below
// 1, past the list, or asked for without a list give NULL, so a focus column of 0 or -1 can be
// passed in unchecked.
CTitleInfo* ColumnInfo(CQuotePane& pane, int nColumn)
{
    if (pane.m_pTitles == NULL || nColumn < 1 || nColumn > pane.m_pTitles->GetSize())
        return NULL;
    return (CTitleInfo*)pane.m_pTitles->GetAt(nColumn - 1);
}

// The map of title id to column made again from the column list.
void RebuildTitleMap(CQuotePane& pane)
{
    if (pane.m_pTitleColumn == NULL || pane.m_pTitles == NULL)
        return;
    // Zero stands for "this title is not shown", which works because title columns start at 1.
    // Clearing the whole map first drops titles that left the list.
    memset(pane.m_pTitleColumn, 0, QUOTE_TITLE_SLOTS);
    for (INT_PTR i = 0; i < pane.m_pTitles->GetSize(); i++)
    {
        BYTE byTitle = ((CTitleInfo*)pane.m_pTitles->GetAt(i))->m_byTitleId;
        // A column without a title gets no entry. If a title stood in the list twice, the later
        // column would win.
        if (byTitle != NO_TITLE)
            pane.m_pTitleColumn[byTitle] = BYTE(i + 1);
    }
}

// What the cells of the title columns show, by title: a rebuild of the columns
// that moves titles shows each cell again with the text and colour it had.
struct ShownColumn
{
    BYTE m_byTitleId = NO_TITLE;
    std::vector<CString> m_arTexts;     // rows 1, 2, ...
    std::vector<COLORREF> m_arColours;
};

// Takes a copy of every title cell below the header row. The title list must exist. The loop stops
// at the shorter of list and grid, as the two can differ in length while columns are being
// rebuilt.
std::vector<ShownColumn> TakeShownColumns(CQuotePane& pane)
{
    std::vector<ShownColumn> shown;
    for (int nColumn = 1; nColumn <= pane.m_pTitles->GetSize() && nColumn < pane.m_grid.GetColumnCount(); nColumn++)
    {
        ShownColumn column;
        column.m_byTitleId = ColumnInfo(pane, nColumn)->m_byTitleId;
        for (int nRow = 1; nRow < pane.m_grid.GetRowCount(); nRow++)
        {
            column.m_arTexts.push_back(pane.m_grid.GetItemText(nRow, nColumn));
            column.m_arColours.push_back(pane.m_grid.GetItemFgColour(nRow, nColumn));
        }
        shown.push_back(column);
    }
    return shown;
}

// Finds each title's present column through the map, so the map must already match the new order.
// A title saved from column 5 that now stands in column 2 gets its cells back in column 2.
void RestoreShownColumns(CQuotePane& pane, const std::vector<ShownColumn>& shown)
{
    for (const ShownColumn& column : shown)
    {
        // Columns without a title, and titles that no longer have a column in the grid, are
        // dropped.
        int nColumn = column.m_byTitleId != NO_TITLE ? pane.GetTitleColumn(column.m_byTitleId) : 0;
        if (nColumn <= 0 || nColumn >= pane.m_grid.GetColumnCount())
            continue;
        // Entry i belongs to row i + 1, because row 0 is the header and was not saved.
        for (size_t i = 0; i < column.m_arTexts.size() && (int)i + 1 < pane.m_grid.GetRowCount(); i++)
        {
            pane.m_grid.SetItemText((int)i + 1, nColumn, column.m_arTexts[i]);
            pane.m_grid.SetItemFgColour((int)i + 1, nColumn, column.m_arColours[i]);
        }
    }
}

// The state belongs to the grid column and not to the title, so it has to be set again whenever
// titles change places. Only the user code and note columns lose GVIS_READONLY and can be edited
// in place.
void ApplyCellStates(CQuotePane& pane)
{
    for (int nColumn = 1; nColumn <= pane.m_pTitles->GetSize() && nColumn < pane.m_grid.GetColumnCount(); nColumn++)
    {
        BYTE byTitle = ColumnInfo(pane, nColumn)->m_byTitleId;
        pane.m_grid.SetColumnState(nColumn,
                                   byTitle == TITLE_USER_CODE_ID || byTitle == TITLE_NOTE_ID ? 0 : GVIS_READONLY);
    }
}
}

// The pane's title group replaced with its current columns.
void CQuotePane::StoreTitleGroup()
{
    // A pane without a named group has nowhere to store its order and is left alone.
    if (GpTitleGroups == NULL || m_strTitleGroup.IsEmpty() || m_pTitles == NULL)
        return;
    CWordArray arIds;
    for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
    {
        BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(i))->m_byTitleId;
        // Empty columns are left out of the group, so the stored list can be shorter than the
        // pane's.
        if (byTitle != NO_TITLE)
            arIds.Add(byTitle);
    }
    GpTitleGroups->UpdateTitleGroup(m_strTitleGroup, arIds);
}

// Moves a title in the list and then brings the grid into line with it: map, cells, widths,
// header, quotes and the stored group. Both columns count from 1. It returns FALSE with nothing
// changed when they are equal or out of range.
BOOL CQuotePane::MoveColumn(int nFrom, int nTo, BOOL bReformat)
{
    if (nFrom == nTo || m_pTitles == NULL || nFrom < 1 || nTo < 1 || nFrom > m_pTitles->GetSize() ||
        nTo > m_pTitles->GetSize())
        return FALSE;
    // The title at nFrom goes to nTo; the ones between shift towards nFrom.
    CObject* pMoved = m_pTitles->GetAt(nFrom - 1);
    // RemoveAt only takes the pointer out, and the object lives on in pMoved. Inserting at nTo - 1
    // after the removal is right in both directions: A B C D moved from 1 to 3 becomes B C D, then
    // B C A D.
    m_pTitles->RemoveAt(nFrom - 1);
    m_pTitles->InsertAt(nTo - 1, pMoved);
    RebuildTitleMap(*this);
    // Only the list has moved so far. The cells still hold the texts of the old titles, and are
    // emptied here and filled again by RefreshQuotes.
    ClearColumns(nFrom, nTo);
    if (bReformat)
    {
        ApplyCellStates(*this);
        ApplyCellFont(-1, -1);
        ApplyHeaderFont(-1);
    }
    ApplyColumnWidths(-1, 0);
    FillHeaderRow();
    RefreshQuotes(); // live prices online, the offline store otherwise
    StoreTitleGroup();
    return TRUE;
}

// Moves the column to the end and then cuts off the last one, so the grid only has to shrink at
// its right edge and MoveColumn does all the shifting.
BOOL CQuotePane::RemoveColumn(int nColumn)
{
    if (m_pTitles == NULL || nColumn < 1 || nColumn > m_pTitles->GetSize())
        return FALSE;
    int nLast = (int)m_pTitles->GetSize();
    if (nColumn != nLast)
        MoveColumn(nColumn, nLast, TRUE);
    CTitleInfo* pInfo = (CTitleInfo*)m_pTitles->GetAt(nLast - 1);
    // After the move the map points this title at the last column. The entry must go before the
    // object is deleted, as the id is read from it.
    if (pInfo->m_byTitleId != NO_TITLE && m_pTitleColumn != NULL)
        m_pTitleColumn[pInfo->m_byTitleId] = 0;
    delete pInfo;
    m_pTitles->RemoveAt(nLast - 1);
    // The list is never left empty. The count is read after the reset, because the reset puts an
    // entry back.
    if (m_pTitles->GetSize() == 0)
        ResetTitleList();
    m_nColumns = (BYTE)m_pTitles->GetSize();
    // One more than the titles, for column 0 at the left.
    m_grid.SetColumnCount(m_nColumns + 1);
    return TRUE;
}

// Puts a new title record in the column's place, keeping the old width. It changes the list and
// the map only; the caller clears the cells and redraws the header.
BOOL CQuotePane::SetColumnTitle(int nColumn, BYTE byTitleId)
{
    CTitleInfo* pOld = ColumnInfo(*this, nColumn);
    if (pOld == NULL || byTitleId == NO_TITLE)
        return FALSE;
    CTitleInfo* pInfo = new CTitleInfo;
    pInfo->m_byTitleId = byTitleId;
    pInfo->m_nWidth = pOld->m_nWidth;
    // The old entry is cleared only while it still points here. When OnReplaceTitle swaps titles
    // 20 in column 2 and 30 in column 5, column 5 first takes 20 and the map says 5 for it;
    // setting column 2 to 30 must then leave that entry alone.
    if (pOld->m_byTitleId != NO_TITLE && m_pTitleColumn[pOld->m_byTitleId] == nColumn)
        m_pTitleColumn[pOld->m_byTitleId] = 0;
    delete pOld;
    m_pTitles->SetAt(nColumn - 1, pInfo);
    m_pTitleColumn[byTitleId] = (BYTE)nColumn;
    return TRUE;
}

// Builds the title list from the ids of a group. The reset supplies an empty map and a list with
// one entry, which is deleted before the ids are added.
void CQuotePane::TakeTitleColumns(const CWordArray& arTitles)
{
    ResetTitleList();
    delete m_pTitles->GetAt(0);
    m_pTitles->RemoveAll();
    // Column numbers are kept in bytes, so the list stops at 254 titles and the numbers still fit.
    for (INT_PTR i = 0; i < arTitles.GetSize() && m_pTitles->GetSize() < 254; i++)
    {
        BYTE byTitle = (BYTE)arTitles[i];
        // A map entry that is not zero means the title already has a column, so a repeated id is
        // taken once, at its first place.
        if (byTitle == NO_TITLE || m_pTitleColumn[byTitle] != 0)
            continue;
        CTitleInfo* pInfo = new CTitleInfo;
        pInfo->m_byTitleId = byTitle;
        int nChars = 0;
        if (GpTitleManager != NULL && GpTitleManager->GetTitleWidth(byTitle, &nChars) && nChars > 0)
            pInfo->m_nWidth = nChars;
        m_pTitles->Add(pInfo);
        m_pTitleColumn[byTitle] = (BYTE)m_pTitles->GetSize();
    }
    // When no id was usable the pane falls back to the reset list.
    if (m_pTitles->GetSize() == 0)
        ResetTitleList();
    m_nColumns = (BYTE)m_pTitles->GetSize();
}

// Shows a stored title group. An unknown name returns FALSE before anything in the pane has
// changed.
BOOL CQuotePane::SetTitleGroup(CString strGroupName, BOOL bNoRefresh)
{
    CWordArray arIds;
    if (GpTitleGroups == NULL || !GpTitleGroups->GetGroupItems(strGroupName, arIds))
        return FALSE;
    m_strTitleGroup = strGroupName;
    // The earlier redraw state is kept and put back, so a caller that had switched drawing off
    // does not find it on afterwards.
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    ClearRows(1, m_nRows);
    if (arIds.GetSize() > 0)
        TakeTitleColumns(arIds);
    else
        ResetTitleList();
    m_grid.SetColumnCount(m_nColumns + 1);
    m_arVisible.RemoveAll();
    ApplyColumnWidths(-1, 0);
    ApplyHeaderFont(-1);
    FillHeaderRow();
    ApplyTitleColors();
    if (!bNoRefresh)
    {
        // The sort is applied again only if its title is among the new columns. Otherwise the
        // cells just get their alignment and font.
        if (m_nRowOrder == 1 && GetTitleColumn(m_nSortTitle) != 0)
            ApplySort(m_nSortTitle, m_bAutoResort, m_nSortInterval);
        else
        {
            ApplyCellAlignment(TRUE, -1, -1);
            ApplyCellFont(-1, -1);
        }
        CountVisibleRows();
        m_grid.SetRedraw(bRedraw);
        RefreshQuotes(); // live prices online, the offline store otherwise
    }
    else
        m_grid.SetRedraw(bRedraw);
    SetCurrentRow(1);
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    return TRUE;
}

// ---- Commands --------------------------------------------------------------------------------------

void CQuotePane::OnSelectTitles()
{
    // The dialog starts from the titles now shown. Cancelling, or choosing nothing, leaves the
    // pane as it is.
    CByteArray arShown;
    GetColumnTitleIds(arShown);
    CTitleSelectDlg dlg(arShown, this);
    if (dlg.DoModal() != IDOK || dlg.m_arChosenIds.GetSize() == 0)
        return;
    RestoreAllFlashes();
    // A changed order needs the whole list built anew from the chosen ids. If only the list
    // changed, AddTitles is enough.
    if (dlg.m_bOrderChanged)
    {
        int nLastPriceColumn = GetTitleColumn(TITLE_LAST_PRICE_ID);
        if (nLastPriceColumn != 0)
        {
            // Black stays in use when there is no colour table.
            COLORREF crText = RGB(0, 0, 0);
            if (GpTitleColorTable != NULL)
                GpTitleColorTable->GetColor(TITLE_LAST_PRICE_ID, crText);
            for (int nRow = 1; nRow < m_grid.GetRowCount(); nRow++)
                m_grid.SetItemFgColour(nRow, nLastPriceColumn, crText);
        }
        SaveGridState();
        // A title shown before keeps its width; a new one takes the title
        // manager's, else the colour table's, else 80.
        CObArray* pNew = new CObArray;
        for (INT_PTR i = 0; i < dlg.m_arChosenIds.GetSize() && pNew->GetSize() < 254; i++)
        {
            BYTE byTitle = dlg.m_arChosenIds[i];
            CTitleInfo* pInfo = new CTitleInfo;
            pInfo->m_byTitleId = byTitle;
            // The map and m_pTitles still describe the old columns here, which is how a known
            // title finds its width. The new list must therefore be complete before the old one is
            // deleted.
            int nColumn = GetTitleColumn(byTitle);
            int nWidth = 0;
            int nChars = 0;
            if (nColumn != 0)
                nWidth = ColumnInfo(*this, nColumn)->m_nWidth;
            else if (GpTitleManager != NULL && GpTitleManager->GetTitleWidth(byTitle, &nChars) && nChars > 0)
                nWidth =
                    nChars * (m_pFormat != NULL && m_pFormat->m_fHeaderSize > 0 ? (int)m_pFormat->m_fHeaderSize : 14);
            else if (GpTitleColorTable == NULL || !GpTitleColorTable->GetWidth(byTitle, nWidth))
                nWidth = 80;
            pInfo->m_nWidth = nWidth;
            pNew->Add(pInfo);
        }
        // Deleting a CObArray does not delete the objects it points to, so they go first, one by
        // one.
        for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
            delete m_pTitles->GetAt(i);
        delete m_pTitles;
        m_pTitles = pNew;
        m_nColumns = (BYTE)m_pTitles->GetSize();
        // From here on lookups by title must give the new columns, which the formatting and
        // RefreshQuotes below work with.
        RebuildTitleMap(*this);
        BOOL bRedraw = m_grid.GetRedraw();
        m_grid.SetRedraw(FALSE);
        m_grid.SetColumnCount(m_nColumns + 1);
        ClearRows(1, m_nRows);
        for (int nColumn = 1; nColumn <= m_nColumns; nColumn++)
            m_grid.SetColWidth(nColumn, ColumnInfo(*this, nColumn)->m_nWidth);
        ApplyHeaderFont(-1);
        FillHeaderRow();
        ApplyCellAlignment(TRUE, -1, -1);
        m_grid.SetRedraw(bRedraw);
        ApplyTitleColors();
        RefreshQuotes(); // live prices online, the offline store otherwise
    }
    else if (dlg.m_bListChanged)
        AddTitles(dlg.m_arChosenIds, NULL);
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    StoreTitleGroup();
    NotePageChanged();
}

// RemoveColumn itself refuses a focus column that is not a title column, and then nothing is
// stored.
void CQuotePane::OnRemoveFocusColumn()
{
    int nColumn = m_grid.GetFocusColumn();
    if (!RemoveColumn(nColumn))
        return;
    // MoveColumn stored the group while the title was still in it, and a last column is not moved
    // at all, so the group is stored again without the title.
    StoreTitleGroup();
    NotePageChanged();
}

void CQuotePane::OnFreezeColumn(UINT nID)
{
    // Freezing works on the focus column. A frozen column cannot hold the focus, so unfreezing
    // goes by the column that was right-clicked.
    int nColumn = nID == ID_QUOTE_FREEZE_COLUMN ? m_grid.GetFocusColumn() : m_grid.GetRightClickColumn();
    CTitleInfo* pInfo = ColumnInfo(*this, nColumn);
    if (pInfo == NULL || GpTitleColorTable == NULL)
        return;
    GpTitleColorTable->SetFrozen(pInfo->m_byTitleId, nID == ID_QUOTE_FREEZE_COLUMN);
    GpTitleColorTable->Save();
    RestoreAllFlashes();
    // The focus row and the cells are read before ApplyTitleColors, which moves the columns about.
    const int nFocusRow = m_grid.GetFocusRow();
    const std::vector<ShownColumn> shown = TakeShownColumns(*this);
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    ApplyTitleColors();
    // The moves and the fonts left every cell the alignment of its old column and
    // the plain title colour: each column takes its title's alignment again, and
    // every cell its text and the colour of its last change, wherever its title went.
    ApplyCellAlignment(TRUE, -1, -1);
    RestoreShownColumns(*this, shown);
    // A focus cell in a column that became fixed is gone: the focus goes to the
    // first column that scrolls, on the same row, so the column commands stay usable.
    if (m_grid.GetFocusColumn() < 0 && nFocusRow >= 1 && nFocusRow < m_grid.GetRowCount() &&
        m_grid.GetFixedColumnCount() < m_grid.GetColumnCount())
        m_grid.SetFocusCell(nFocusRow, m_grid.GetFixedColumnCount());
    m_grid.SetRedraw(bRedraw);
    RefreshQuotes(); // live prices online, the offline store otherwise
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    NotePageChanged();
}

void CQuotePane::OnReplaceTitle()
{
    int nColumn = m_grid.GetFocusColumn();
    CTitleInfo* pInfo = ColumnInfo(*this, nColumn);
    if (pInfo == NULL)
        return;
    CByteArray arShown;
    GetColumnTitleIds(arShown);
    CTitleReplaceDlg dlg(arShown, this);
    if (dlg.DoModal() != IDOK || dlg.m_byTitleId == NO_TITLE)
        return;
    // Read now, because SetColumnTitle deletes the record pInfo points to.
    BYTE byOld = pInfo->m_byTitleId;
    int nOther = GetTitleColumn(dlg.m_byTitleId);
    // Choosing the title the column already shows changes nothing.
    if (nOther == nColumn)
        return;
    if (nOther != 0)
    {
        // The column that shows the chosen title takes this column's title.
        SetColumnTitle(nOther, byOld);
        ClearColumns(nOther, nOther);
    }
    SetColumnTitle(nColumn, dlg.m_byTitleId);
    ClearColumns(nColumn, nColumn);
    ApplyColumnWidths(-1, 0);
    FillHeaderRow();
    ApplyTitleColors();
    RefreshQuotes(); // live prices online, the offline store otherwise
    Gf_QuoteDialogBeep();
    StoreTitleGroup();
    NotePageChanged();
}

// wParam is the column to move and lParam its new place, both counted from 1. The result is
// MoveColumn's BOOL.
LRESULT CQuotePane::OnMoveColumnMessage(WPARAM wParam, LPARAM lParam)
{
    return MoveColumn((int)wParam, (int)lParam, TRUE);
}

LRESULT CQuotePane::OnRemoveColumnMessage(WPARAM wParam, LPARAM)
{
    return RemoveColumn((int)wParam);
}
