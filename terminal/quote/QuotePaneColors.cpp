// The quote pane's colours: the format file and the title colour table, the
// presets of the page colour styles, the colour dialog, frozen columns and
// the comparison colouring of single cells.
#include "QuotePane.h"

#include "File.h"
#include "MemFile.h"
#include "FormatHelpers.h"
#include "GoodsPriceManager.h"
#include "ModalAnswerer.h"
#include "QuoteColorDlg.h"
#include "QuoteIds.h"
#include "SafeFile.h"
#include "StoredObject.h"
#include "TitleColorTable.h"
#include "TitleManager.h"
#include "UserDir.h"

#include <stdio.h>
#include <stdlib.h>

namespace
{
const BYTE TITLE_LAST_PRICE_ID = 6;
const BYTE TITLE_USER_CODE_ID = 3;
const BYTE TITLE_NOTE_ID = 66;
// ApplyTitleColors gives this state to the columns of titles 3 and 66, so the user can type in
// them; the other title columns get the read-only state.
const UINT CELL_EDITABLE = 0;
const UINT CELL_READONLY = GVIS_READONLY;

// Grid column 0 lies outside the title list, so grid column n reads list entry n - 1: column 1 is
// entry 0. Column 0, a column past the list and a missing list give NO_TITLE, which callers can
// pass on without a check of their own.
BYTE ColumnTitle(const CQuotePane& pane, int nColumn)
{
    if (pane.m_pTitles == NULL || nColumn < 1 || nColumn > pane.m_pTitles->GetSize())
        return NO_TITLE;
    return ((CTitleInfo*)pane.m_pTitles->GetAt(nColumn - 1))->m_byTitleId;
}

COLORREF TitleTextColor(BYTE byTitleId)
{
    // Black stands when there is no colour table.
    COLORREF crText = RGB(0, 0, 0);
    if (GpTitleColorTable != NULL)
        GpTitleColorTable->GetColor(byTitleId, crText);
    return crText;
}

// One format record over another, through its serial form.
void CopyFormat(CQTPaneFormat& to, CQTPaneFormat& from)
{
    // Fields that Serialize does not carry keep the target's values.
    CMemFile mem;
    {
        // The storing archive buffers its output, so it has to be closed before the memory file is
        // rewound; otherwise the loading archive could find an incomplete record.
        CArchive ar(&mem, CArchive::store);
        from.Serialize(ar);
        ar.Close();
    }
    mem.SeekToBegin();
    CArchive ar(&mem, CArchive::load);
    to.Serialize(ar);
    ar.Close();
}

// Reads the format record from an archive over the file; FALSE (record as it
// was) when the file is missing or damaged.
BOOL ReadFormatFile(LPCTSTR lpszPath, CQTPaneFormat& format)
{
    CFile file;
    if (!file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    // Reading goes into a local record, and the caller's is overwritten after the whole read
    // succeeded. An exception half way through therefore leaves no mixture of old and new colours.
    CQTPaneFormat read;
    read.SetDefaults();
    try
    {
        CArchive ar(&file, CArchive::load);
        read.Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    CopyFormat(format, read);
    return TRUE;
}

// The pane painted from its format record, with the grid's drawing suspended
// by the caller: header and data cell colours, the shared change colours, the
// grid's backgrounds, then both colour files and the values again.
void PaintFromFormat(CQuotePane& pane, BOOL bGridLineNow)
{
    // The format record is used unchecked, so callers must make sure it exists; SetColorStyle and
    // OnQuoteColors both return early without one.
    CQTPaneFormat& format = *pane.m_pFormat;
    CQuoteGridCtrl& grid = pane.m_grid;
    int nColumns = grid.GetColumnCount();
    for (int nColumn = 1; nColumn < nColumns; nColumn++)
    {
        grid.SetItemFgColour(0, nColumn, format.m_crHeaderText);
        grid.SetItemBkColour(0, nColumn, format.m_crHeaderBack);
        // The title's own colour is the starting colour of each data cell. It overwrites any rise
        // or fall colour there, which is why the values are refreshed further down.
        COLORREF crText = TitleTextColor(ColumnTitle(pane, nColumn));
        for (int nRow = 1; nRow < grid.GetRowCount(); nRow++)
        {
            // Row 0 is the header, so the first data row counts as odd: rows 1, 3, 5 take the odd
            // background and rows 2, 4, 6 the even one.
            grid.SetItemBkColour(nRow, nColumn, (nRow % 2) != 0 ? format.m_crOddRowBack : format.m_crEvenRowBack);
            grid.SetItemFgColour(nRow, nColumn, crText);
        }
    }
    // The sign colours are shared outside this pane and have to be set before RefreshQuotes, since
    // colouring by sign, as in ApplyCompareColor, looks them up there and not in the format
    // record.
    Gf_SetSignColors(format);
    grid.SetFixedBkColor(format.m_crFixedBack);
    grid.SetGridBkColor(format.m_crEvenRowBack);
    // The colour dialog asks for the new line colour at once. A style preset passes FALSE, so the
    // grid's line colour is not set here, although the record already holds the preset's.
    if (bGridLineNow)
        grid.SetGridLineColor(format.m_crGridLine);
    if (GpTitleColorTable != NULL)
        GpTitleColorTable->Save();
    pane.RefreshQuotes();
    pane.SaveQuoteColors();
}

// This list and the one in FromColorSet must pair the same fields and indexes. A colour added to
// one of them alone would not survive a round through the dialog.
void ToColorSet(const CQTPaneFormat& format, QUOTE_COLOR_SET& colors)
{
    colors.m_crItems[QUOTE_COLOR_FIXED_BACK] = format.m_crFixedBack;
    colors.m_crItems[QUOTE_COLOR_VALUE_TEXT] = format.m_crValueText;
    colors.m_crItems[QUOTE_COLOR_RISE] = format.m_crRise;
    colors.m_crItems[QUOTE_COLOR_FALL] = format.m_crFall;
    colors.m_crItems[QUOTE_COLOR_UNCHANGED] = format.m_crUnchanged;
    colors.m_crItems[QUOTE_COLOR_SPARE] = format.m_crSpare;
    colors.m_crItems[QUOTE_COLOR_FLASH] = format.m_crFlash;
    colors.m_crItems[QUOTE_COLOR_HEADER_BACK] = format.m_crHeaderBack;
    colors.m_crItems[QUOTE_COLOR_HEADER_TEXT] = format.m_crHeaderText;
    colors.m_crItems[QUOTE_COLOR_GRID_LINE] = format.m_crGridLine;
    colors.m_crItems[QUOTE_COLOR_EVEN_ROW] = format.m_crEvenRowBack;
    colors.m_crItems[QUOTE_COLOR_ODD_ROW] = format.m_crOddRowBack;
}

void FromColorSet(const QUOTE_COLOR_SET& colors, CQTPaneFormat& format)
{
    format.m_crFixedBack = colors.m_crItems[QUOTE_COLOR_FIXED_BACK];
    format.m_crValueText = colors.m_crItems[QUOTE_COLOR_VALUE_TEXT];
    format.m_crRise = colors.m_crItems[QUOTE_COLOR_RISE];
    format.m_crFall = colors.m_crItems[QUOTE_COLOR_FALL];
    format.m_crUnchanged = colors.m_crItems[QUOTE_COLOR_UNCHANGED];
    format.m_crSpare = colors.m_crItems[QUOTE_COLOR_SPARE];
    format.m_crFlash = colors.m_crItems[QUOTE_COLOR_FLASH];
    format.m_crHeaderBack = colors.m_crItems[QUOTE_COLOR_HEADER_BACK];
    format.m_crHeaderText = colors.m_crItems[QUOTE_COLOR_HEADER_TEXT];
    format.m_crGridLine = colors.m_crItems[QUOTE_COLOR_GRID_LINE];
    format.m_crEvenRowBack = colors.m_crItems[QUOTE_COLOR_EVEN_ROW];
    format.m_crOddRowBack = colors.m_crItems[QUOTE_COLOR_ODD_ROW];
}

// The decimals a title's value is shown with: the goods' price decimals for
// price titles, none for the others.
int TitleDecimals(CGoodsPriceExItem* pItem, BYTE byTitleId)
{
    // A title type of 0 marks a value that is not a price.
    if (pItem == NULL || GpTitleManager == NULL || GpTitleManager->GetTitleType(byTitleId) == 0)
        return 0;
    return pItem->m_PriceItem.m_byDecimals;
}
}

void CQuotePane::LoadQuoteColors()
{
    // The record is created on demand, so this may run before anything else has set up the format.
    if (m_pFormat == NULL)
        ResetFormat();
    // A failed read leaves the record untouched, so the defaults are put in explicitly and colours
    // from an earlier load do not linger.
    BOOL bRead = ReadFormatFile(Gf_GetUserFilePath(QUOTE_COLOR_FILE_NAME), *m_pFormat);
    if (bRead)
        Gf_SetSignColors(*m_pFormat);
    else
        m_pFormat->SetDefaults();
    // The window may not exist yet when the pane loads its settings during construction.
    if (m_grid.GetSafeHwnd() != NULL)
    {
        m_grid.SetFixedBkColor(m_pFormat->m_crFixedBack);
        m_grid.SetGridBkColor(m_pFormat->m_crEvenRowBack);
    }
    // A shown header row takes the file's header height; without a file the
    // pane keeps its own (a page's stored height survives the first layout).
    if (bRead && m_nHeaderHeight > 0)
        m_nHeaderHeight = m_pFormat->m_nHeaderHeight;
}

void CQuotePane::SaveQuoteColors()
{
    if (m_pFormat == NULL)
        return;
    Gf_StoreObject(*m_pFormat, Gf_GetUserFilePath(QUOTE_COLOR_FILE_NAME));
}

void CQuotePane::ApplyTitleColors()
{
    if (m_pFormat == NULL || m_grid.GetSafeHwnd() == NULL || m_pTitles == NULL)
        return;
    m_grid.SetFixedBkColor(m_pFormat->m_crFixedBack);
    m_grid.SetGridBkColor(m_pFormat->m_crEvenRowBack);
    // Column 0 is fixed from the start, so nFixed is also the column where the next frozen title
    // goes. With titles in columns 1 to 5 and those in 3 and 5 frozen, column 3 moves to 1 and
    // column 5 to 2, leaving nFixed at 3.
    int nFixed = 1;
    m_grid.SetFixedColumnCount(nFixed);
    // Frozen titles move, in their order, to the columns after the fixed ones.
    for (int nColumn = 1; nColumn <= m_pTitles->GetSize(); nColumn++)
    {
        // The title is looked up afresh at each step because the moves reorder the list. nFixed
        // does not exceed nColumn, so a move goes leftwards and shifts columns already visited,
        // leaving those still to come in place.
        BYTE byTitle = ColumnTitle(*this, nColumn);
        if (GpTitleColorTable == NULL || !GpTitleColorTable->IsFrozen(byTitle))
            continue;
        MoveColumn(nColumn, nFixed, FALSE);
        nFixed++;
        // At least one column stays unfixed. With three titles, all frozen, the grid has four
        // columns and the fixed count stops at 3, so the last title still scrolls.
        if (nFixed < m_grid.GetColumnCount())
            m_grid.SetFixedColumnCount(nFixed);
    }
    // Cell states are set after the moves, so they follow the final column order.
    for (int nColumn = 1; nColumn <= m_pTitles->GetSize() && nColumn < m_grid.GetColumnCount(); nColumn++)
    {
        BYTE byTitle = ColumnTitle(*this, nColumn);
        m_grid.SetColumnState(nColumn,
                              byTitle == TITLE_USER_CODE_ID || byTitle == TITLE_NOTE_ID ? CELL_EDITABLE : CELL_READONLY);
    }
    ApplyCellFont(-1, -1);
    ApplyHeaderFont(-1);
    if (m_grid.GetRowCount() > 0 && m_grid.GetColumnCount() > 0)
        m_grid.SetItemFgColour(0, 0, m_pFormat->m_crHeaderBack);
}

void CQuotePane::ClearColumns(int nColumnA, int nColumnB)
{
    if (m_grid.GetSafeHwnd() == NULL)
        return;
    // The two columns may come in either order and are clipped to the grid: (5, 2) clears columns
    // 2 to 5. Row 0 is skipped, so the header texts stay.
    int nFirst = nColumnA < nColumnB ? nColumnA : nColumnB;
    int nLast = nColumnA < nColumnB ? nColumnB : nColumnA;
    if (nFirst < 0)
        nFirst = 0;
    if (nLast >= m_grid.GetColumnCount())
        nLast = m_grid.GetColumnCount() - 1;
    // The earlier drawing state is put back instead of TRUE, so a caller that has suspended
    // drawing keeps it suspended.
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    for (int nRow = 1; nRow <= m_nRows && nRow < m_grid.GetRowCount(); nRow++)
        for (int nColumn = nFirst; nColumn <= nLast; nColumn++)
        {
            m_grid.SetItemText(nRow, nColumn, "");
            m_grid.SetItemFgColour(nRow, nColumn, RGB(0, 0, 0));
        }
    m_grid.SetRedraw(bRedraw);
}

// Colours one cell by the sign of its value against the title named in the rules. The result is
// TRUE when the last rule applied compared with a different title, and FALSE when it compared with
// the cell itself or no rule applied.
BOOL CQuotePane::ApplyCompareColor(WORD wGoodsId, BYTE byTitleId, int nRow)
{
    if (byTitleId == TITLE_LAST_PRICE_ID || GpGoodsPriceManager == NULL)
        return FALSE;
    int nColumn = GetTitleColumn(byTitleId);
    // Column 0 means the title is not shown; row 0 is the header and takes no comparison colour.
    if (nColumn == 0 || nRow < 1 || nRow >= m_grid.GetRowCount() || nColumn >= m_grid.GetColumnCount())
        return FALSE;
    BOOL bOtherLast = FALSE;
    for (INT_PTR i = 0; i < m_arTitleRules.GetSize(); i++)
    {
        const TitleColorRule* pRule = (const TitleColorRule*)m_arTitleRules[i];
        // Several rules may match one title. Each one that can read its value sets the colour
        // again, so the last of them decides both colour and result.
        if (pRule->m_byCompareTitle == NO_TITLE || pRule->m_byTitleId != byTitleId)
            continue;
        int nValue = 0;
        if (!GpGoodsPriceManager->GetTitleValue(wGoodsId, byTitleId, &nValue))
            continue;
        // Both sides on one scale: a value is compared with the cell's text read
        // back with the title's decimals, or with another title's value.
        long long nOther = 0;
        // A title compared with itself is measured against what the cell shows now, so a change
        // can be seen only while the earlier text is still there. At two decimals, a value of 1250
        // against the text 12.34, read as 1234, gives sign 1.
        if (pRule->m_byCompareTitle == byTitleId)
        {
            int nDecimals = TitleDecimals(GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId), byTitleId);
            nOther = Gf_StrToScaledInt(m_grid.GetItemText(nRow, nColumn), nDecimals);
            bOtherLast = FALSE;
        }
        else
        {
            int nCompare = 0;
            GpGoodsPriceManager->GetTitleValue(wGoodsId, pRule->m_byCompareTitle, &nCompare);
            nOther = nCompare;
            bOtherLast = TRUE;
        }
        int nSign = nValue > nOther ? 1 : nValue < nOther ? -1 : 0;
        m_grid.SetItemFgColour(nRow, nColumn, Gf_GetSignColor(nSign));
    }
    return bOtherLast;
}

void CQuotePane::SetColorStyle(int nStyle)
{
    // Styles 2 to 5 select presets 1 to 4, so style 3 loads TitleColor2.dat and QuoteColor2.dat.
    // Any other style is ignored without a message.
    if (nStyle < 2 || nStyle > 5 || m_pFormat == NULL)
        return;
    int nPreset = nStyle - 1;
    char szName[64];
    snprintf(szName, sizeof(szName), "TitleColor%d.dat", nPreset);
    if (GpTitleColorTable == NULL || !GpTitleColorTable->LoadPreset(szName))
    {
        AfxMessageBox("titlecolor file not exist!", MB_OK);
        return;
    }
    snprintf(szName, sizeof(szName), "Data\\Quote\\QuoteColor%d.dat", nPreset);
    CQTPaneFormat preset;
    preset.SetDefaults();
    if (!ReadFormatFile(Gf_GetUserFilePath(szName), preset))
    {
        AfxMessageBox("Quotecolor file not exist!", MB_OK);
        return;
    }
    CopyFormat(*m_pFormat, preset);
    Gf_SetSignColors(*m_pFormat);
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    PaintFromFormat(*this, FALSE);
    m_grid.SetRedraw(bRedraw);
    // Nothing was drawn while redraw was off, so the grid is invalidated as a whole, unless the
    // caller had suspended drawing itself.
    if (bRedraw && m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
}

void CQuotePane::OnQuoteColors()
{
    if (m_pFormat == NULL)
        return;
    // The dialog works on a copy of the colours, so cancelling leaves the format record as it was.
    QUOTE_COLOR_SET colors;
    ToColorSet(*m_pFormat, colors);
    CQuoteColorDlg dlg(&colors, this);
    if (dlg.DoModal() != IDOK)
        return;
    FromColorSet(colors, *m_pFormat);
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    // This has to precede PaintFromFormat, which reads each title's colour from the table and also
    // saves the table.
    if (dlg.m_bAllTitles && GpTitleColorTable != NULL)
        GpTitleColorTable->SetAllColors(m_pFormat->m_crValueText);
    PaintFromFormat(*this, TRUE);
    m_grid.SetRedraw(bRedraw);
    if (bRedraw && m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
}
