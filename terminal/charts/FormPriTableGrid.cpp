/*
 * Keeps a table's arrangement and the on/off flags of its ruling lines, moves both to and from a
 * layout file, and lets the mouse edit them. Loading goes from LoadLayoutFile through
 * SerializeLayoutFile to Serialize, which changes the members only once everything has been read
 * and checked. Drawing and mouse tracking both take line positions from CollectLines, so the line
 * under the mouse is the line that was painted. OnMouseMove records the hovered line, and
 * OnLButtonDown toggles it. A double click on a label cell opens a combo box of item names, and
 * the next left click writes the pick into the cells, so the current cell must stay put between
 * the two.
 */
#include "FormPriTableGrid.h"

#include "Archive.h"
#include "ComboBox.h"
#include "Dc.h"
#include "Exception.h"
#include "File.h"
#include "FileException.h"
#include "ModalAnswerer.h"
#include "SafeFile.h"
#include "StoredObject.h"

#include <algorithm>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CFormPriTableGrid, CQuoteGridCtrl, 0)

// clang-format off
BEGIN_MESSAGE_MAP(CFormPriTableGrid, CQuoteGridCtrl)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_CBN_SELCHANGE(PRITABLE_ITEM_LIST_ID, OnItemListSelChange)
END_MESSAGE_MAP()
// clang-format on

namespace
{
// Pixels on either side of a line within which the mouse takes it.
const int LINE_REACH = 2;
// How far the item list drops below its cell.
const int ITEM_LIST_DROP = 250;

// CArchive::Read reports a short file by returning fewer bytes, not by throwing. Turning that into
// an exception lets a truncated layout take the same failure path as a malformed one.
void ReadExactly(CArchive& ar, void* pBuffer, UINT nCount)
{
    // A zero count skips the read, because an empty flag array may have no buffer to pass.
    if (nCount > 0 && ar.Read(pBuffer, nCount) != nCount)
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
}

// A flag array in the short count form only: a 16-bit count, then the bytes.
void ReadLineFlags(CArchive& ar, CByteArray& flags)
{
    WORD wCount = 0;
    ar >> wCount;
    // In MFC's count format 0xFFFF announces a longer count that follows. Such a file is refused,
    // so an array read here has at most 65534 flags.
    if (wCount == 0xFFFF)
        AfxThrowArchiveException(CArchiveException::generic, ar.GetFileName());
    flags.SetSize(wCount);
    ReadExactly(ar, flags.GetData(), wCount);
}

void FillFlags(CByteArray& flags, int nCount, BYTE byValue)
{
    flags.SetSize(nCount);
    for (int i = 0; i < nCount; i++)
        flags[i] = byValue;
}
} // namespace

CFormPriTableGrid::CFormPriTableGrid()
    : m_nCurrentRow(-1), m_nCurrentColumn(-1), m_pItemList(NULL), m_nPickedItem(-1), m_mapItems(10), m_bOverLine(FALSE),
      m_bOverVertLine(FALSE), m_bOverHorzLine(FALSE), m_nHoverHorzLine(-1), m_nHoverVertLine(-1)
{
    memset(&m_layout, 0, sizeof(m_layout));
    // The bucket count has to be set while the map is still empty, so this comes before the first
    // SetAt.
    m_mapItems.InitHashTable(51);
    // Each item is allocated here and owned by the map until the destructor. Names in
    // g_priTableItems must be unique: SetAt on a repeated name would replace the pointer and lose
    // the earlier item.
    for (const PriTableItemName& name : g_priTableItems)
    {
        PriTableItem* pItem = new PriTableItem;
        memset(pItem, 0, sizeof(*pItem));
        pItem->nTitleId = name.nTitleId;
        // The buffer was zeroed and one byte less than its size is copied, so szName stays
        // terminated even when a long name is cut. The map key is the uncut name.
        strncpy(pItem->szName, name.pszName, PRITABLE_NAME_SIZE - 1);
        m_mapItems.SetAt(name.pszName, pItem);
    }
    // There is one line more than there are columns or rows, counting both outer edges. All flags
    // start at 0, so these lines stay hidden until a load or a setter replaces the flags.
    FillFlags(m_arVertLineFlags, PRITABLE_MAX_COLUMNS + 1, 0);
    FillFlags(m_arHorzLineFlags, PRITABLE_MAX_ROWS + 1, 0);
}

CFormPriTableGrid::~CFormPriTableGrid()
{
    DestroyItemList();
    POSITION pos = m_mapItems.GetStartPosition();
    while (pos != NULL)
    {
        CString strName;
        void* pItem = NULL;
        m_mapItems.GetNextAssoc(pos, strName, pItem);
        // The map stores plain void pointers, so the cast back to the allocated type is needed for
        // a correct delete.
        delete (PriTableItem*)pItem;
    }
    m_mapItems.RemoveAll();
}

void CFormPriTableGrid::DestroyItemList()
{
    if (m_pItemList == NULL)
        return;
    CComboBox* pList = m_pItemList;
    // The member is cleared before the window goes, so a handler that runs during DestroyWindow
    // finds no list and does not touch the one being deleted.
    m_pItemList = NULL;
    if (pList->m_hWnd != NULL)
        pList->DestroyWindow();
    delete pList;
}

// ---- The layout and its files ----------------------------------------------------------------------

void CFormPriTableGrid::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        PriTableLayoutFile head;
        // Zeroing first gives a defined value to any byte of the record that the assignments below
        // do not cover, since the whole structure is written as one block.
        memset(&head, 0, sizeof(head));
        head.nRows = m_layout.nRows;
        head.nColumns = m_layout.nColumns;
        head.nReserved1 = m_layout.nReserved1;
        head.nReserved2 = m_layout.nReserved2;
        head.crText = m_layout.crText;
        for (int i = 0; i < PRITABLE_MAX_CELLS; i++)
        {
            const PriTableCell& cell = m_layout.cells[i];
            PriTableFileCell& stored = head.cells[i];
            stored.nColumn = cell.nColumn;
            stored.nRow = cell.nRow;
            stored.nTitleId = cell.nTitleId;
            stored.bValue = (BYTE)cell.bValue;
            memcpy(stored.szLabel, cell.szLabel, PRITABLE_NAME_SIZE);
        }
        ar.Write(&head, sizeof(head));
        // Horizontal flags go before vertical ones, and the load below reads them in that order.
        // Swapping one side alone would exchange row and column lines without any error.
        m_arHorzLineFlags.Serialize(ar);
        m_arVertLineFlags.Serialize(ar);
        return;
    }
    // Read into copies: the grid takes the layout only when it is whole and sound.
    PriTableLayout layout;
    memset(&layout, 0, sizeof(layout));
    PriTableLayoutFile head;
    ReadExactly(ar, &head, sizeof(head));
    layout.nRows = head.nRows;
    layout.nColumns = head.nColumns;
    layout.nReserved1 = head.nReserved1;
    layout.nReserved2 = head.nReserved2;
    layout.crText = head.crText;
    for (int i = 0; i < PRITABLE_MAX_CELLS; i++)
    {
        const PriTableFileCell& stored = head.cells[i];
        PriTableCell& cell = layout.cells[i];
        cell.nColumn = stored.nColumn;
        cell.nRow = stored.nRow;
        cell.nTitleId = stored.nTitleId;
        cell.bValue = stored.bValue;
        memcpy(cell.szLabel, stored.szLabel, PRITABLE_NAME_SIZE);
        // A label without a terminating zero inside its field is rejected, because later string
        // use would run past the end of the array.
        if (memchr(cell.szLabel, 0, PRITABLE_NAME_SIZE) == NULL)
            AfxThrowArchiveException(CArchiveException::generic, ar.GetFileName());
    }
    // The check comes before the flags are read and before any member is assigned, so an exception
    // leaves the grid with its earlier layout and flags.
    if (!Gf_IsPriTableLayoutValid(&layout))
        AfxThrowArchiveException(CArchiveException::generic, ar.GetFileName());
    CByteArray horz, vert;
    ReadLineFlags(ar, horz);
    ReadLineFlags(ar, vert);
    m_layout = layout;
    m_arHorzLineFlags.Copy(horz);
    m_arVertLineFlags.Copy(vert);
}

// Returns FALSE for a null or empty path, a file that cannot be opened, or any MFC exception while
// reading. Exceptions do not leave the load branch, so callers only test the result.
BOOL CFormPriTableGrid::SerializeLayoutFile(BOOL bSave, LPCTSTR lpszPath)
{
    if (lpszPath == NULL || *lpszPath == '\0')
        return FALSE;
    if (!bSave)
    {
        // The file is declared outside the try block so that it outlives the archive reading from
        // it and can still be aborted after the catch.
        CFile file;
        if (!Gf_FileExists(lpszPath) || !file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite))
            return FALSE;
        try
        {
            CArchive ar(&file, CArchive::load, 4096);
            Serialize(ar);
            ar.Close();
            file.Close();
            return TRUE;
        }
        catch (CException* e)
        {
            e->Delete();
        }
        // Abort closes the file without throwing, which Close might do on a file that has already
        // failed.
        file.Abort();
        return FALSE;
    }
    // A work file beside the target, moved over it when whole.
    return Gf_StoreObject(*this, lpszPath) == STORE_DONE;
}

// Every failed load, whatever its cause, ends in the message box and FALSE, with the previous
// layout kept. On success the flag arrays are padded but never shortened.
BOOL CFormPriTableGrid::LoadLayoutFile(LPCTSTR lpszPath)
{
    if (!SerializeLayoutFile(FALSE, lpszPath))
    {
        CString strMessage;
        strMessage.Format("文件: %s 不存在, 请重新安装或者设置格式报价表的格式!", lpszPath != NULL ? lpszPath : "");
        AfxMessageBox(strMessage, MB_OK);
        return FALSE;
    }
    // Lines the file does not name are drawn.
    int nRowLines = GetRowCount() + 1;
    // The number of lines comes from the grid's present row count, not from m_layout: 10 rows need
    // 11 flags. The padding matters beyond drawing, since OnLButtonDown toggles only lines whose
    // index lies inside the array.
    while (m_arHorzLineFlags.GetSize() < nRowLines)
        m_arHorzLineFlags.Add(1);
    int nColumnLines = GetColumnCount() + 1;
    while (m_arVertLineFlags.GetSize() < nColumnLines)
        m_arVertLineFlags.Add(1);
    return TRUE;
}

void CFormPriTableGrid::GetLayoutData(PriTableLayout* pLayout) const
{
    if (pLayout != NULL)
        memcpy(pLayout, &m_layout, sizeof(m_layout));
}

// Replaces the stored arrangement only. Cell texts, grid dimensions and line flags stay as they
// are and have to be set separately; null changes nothing.
void CFormPriTableGrid::SetLayoutData(const PriTableLayout* pLayout)
{
    if (pLayout != NULL)
        memcpy(&m_layout, pLayout, sizeof(m_layout));
}

// ---- Line flags ------------------------------------------------------------------------------------

BOOL CFormPriTableGrid::GetLineFlag(int nWhich, int nIndex) const
{
    // An index outside the array counts as a drawn line, which matches the value 1 that
    // SetLineFlag and LoadLayoutFile use for padding.
    const CByteArray& flags = Flags(nWhich);
    if (nIndex < 0 || nIndex >= flags.GetSize())
        return TRUE;
    return flags[nIndex];
}

// Returns the flag's previous value, or -1 for a negative index, in which case nothing changes.
int CFormPriTableGrid::SetLineFlag(int nWhich, int nIndex, BYTE byValue, BOOL bRedraw)
{
    if (nIndex < 0)
        return -1;
    CByteArray& flags = Flags(nWhich);
    if (bRedraw)
        SetRedraw(FALSE);
    // Gaps are filled with drawn lines. With 3 flags and index 5, entries 3, 4 and 5 are added as
    // 1, then entry 5 takes byValue and the call returns 1.
    while (flags.GetSize() <= nIndex)
        flags.Add(1);
    int nOld = flags[nIndex];
    flags[nIndex] = byValue;
    if (bRedraw)
        SetRedraw(TRUE);
    return nOld;
}

BOOL CFormPriTableGrid::SetLineFlags(int nWhich, const CByteArray* pFlags, BOOL bRedraw)
{
    if (bRedraw)
        SetRedraw(FALSE);
    CByteArray& flags = Flags(nWhich);
    // The old flags are dropped before the new ones are copied, so pFlags must not point to the
    // grid's own array. A null pFlags leaves the array empty, and GetLineFlag then reports every
    // line as drawn.
    flags.RemoveAll();
    if (pFlags != NULL)
        flags.Append(*pFlags);
    if (bRedraw)
        SetRedraw(TRUE);
    return TRUE;
}

void CFormPriTableGrid::GetLineFlags(int nWhich, CByteArray* pFlags) const
{
    if (pFlags == NULL)
        return;
    pFlags->RemoveAll();
    pFlags->Append(Flags(nWhich));
}

BOOL CFormPriTableGrid::GetCellItem(int nRow, int nCol, PriTableItem* pItem) const
{
    void* pEntry = NULL;
    // The item is found by the cell's text, which must equal an item name exactly. For any other
    // text the result is FALSE and pItem is left untouched.
    if (pItem == NULL || !m_mapItems.Lookup(GetItemText(nRow, nCol), pEntry) || pEntry == NULL)
        return FALSE;
    memcpy(pItem, pEntry, sizeof(PriTableItem));
    return TRUE;
}

// ---- Drawing ---------------------------------------------------------------------------------------

int CFormPriTableGrid::AddLines(std::vector<LinePos>& lines, int nFixed, int nMin, int nMax,
                                const std::vector<int>& sizes)
{
    // Lists the lines of the fixed part, then those of the visible scrolled part, and returns the
    // end position. With nFixed 1, nMin 3, nMax 4 and sizes 10, 20, 20, 30, 40, the pairs of index
    // and position are 0/0, 1/10, 3/10, 4/40 and 5/80, and the result is 80.
    lines.clear();
    int nPos = 0;
    for (int j = 0; j <= nFixed; j++)
    {
        lines.push_back(LinePos{j, nPos});
        if (j < nFixed)
            nPos += sizes[j];
    }
    // An empty visible range leaves just the fixed lines.
    if (nMin < 0 || nMax < nMin)
        return nPos;
    // The loop runs one past nMax to include the closing edge of the last visible cell; sizes is
    // not read for that extra index.
    for (int j = nMin; j <= nMax + 1; j++)
    {
        lines.push_back(LinePos{j, nPos});
        if (j <= nMax)
            nPos += sizes[j];
    }
    return nPos;
}

int CFormPriTableGrid::FindLine(const std::vector<LinePos>& lines, int nPos)
{
    for (const LinePos& line : lines)
    {
        // A line at 40 is hit from 38 to 42. When two lines are within reach the first in the list
        // wins, so a fixed line goes before a scrolled one at the same position.
        if (abs(nPos - line.nPos) <= LINE_REACH)
            return line.nIndex;
    }
    return -1;
}

void CFormPriTableGrid::CollectLines(std::vector<LinePos>& vert, std::vector<LinePos>& horz, int* pnRight,
                                     int* pnBottom) const
{
    CCellRange visible = GetVisibleNonFixedCellRange();
    *pnRight = AddLines(vert, m_nFixedCols, visible.GetMinCol(), visible.GetMaxCol(), m_arColWidths);
    *pnBottom = AddLines(horz, m_nFixedRows, visible.GetMinRow(), visible.GetMaxRow(), m_arRowHeights);
}

void CFormPriTableGrid::OnDraw(CDC* pDC)
{
    CRect client = GetGridClientRect();
    CRect cells;
    CCellRange visible = GetVisibleNonFixedCellRange(&cells);
    PaintBlock(pDC, visible.GetMinRow(), visible.GetMaxRow(), visible.GetMinCol(), visible.GetMaxCol());
    // The two fills cover what the cells leave free without overlapping. For cells of 300 by 200
    // in a client area of 400 by 250, the right strip is 100 wide and 250 high, and the bottom
    // strip is 300 wide and 50 high.
    if (cells.right < client.right)
        pDC->FillSolidRect(cells.right, 0, client.right - cells.right, client.Height(), m_crGridBkColour);
    if (cells.bottom < client.bottom)
        pDC->FillSolidRect(0, cells.bottom, std::min(cells.right, client.right), client.bottom - cells.bottom,
                           m_crGridBkColour);

    // Lines are drawn last, since the cells and background fills would otherwise paint over them.
    std::vector<LinePos> vert, horz;
    int nRight = 0, nBottom = 0;
    CollectLines(vert, horz, &nRight, &nBottom);
    HDC hDC = pDC->m_hDC;
    HPEN hPen = ::CreatePen(PS_SOLID, 1, m_crGridLineColour);
    // The previous pen is kept so it can be selected back; a pen must not be deleted while it is
    // still selected into a device context.
    HGDIOBJ hOldPen = ::SelectObject(hDC, hPen);
    // The grid-wide style switches a whole direction on or off, and the single flags then decide
    // line by line. Lines end at the table's edge, not at the window's.
    if (m_nGridLines & GVL_VERT)
    {
        for (const LinePos& line : vert)
        {
            if (!GetLineFlag(PRITABLE_LINES_VERT, line.nIndex))
                continue;
            ::MoveToEx(hDC, line.nPos, client.top, NULL);
            ::LineTo(hDC, line.nPos, nBottom);
        }
    }
    if (m_nGridLines & GVL_HORZ)
    {
        for (const LinePos& line : horz)
        {
            if (!GetLineFlag(PRITABLE_LINES_HORZ, line.nIndex))
                continue;
            ::MoveToEx(hDC, client.left, line.nPos, NULL);
            ::LineTo(hDC, nRight, line.nPos);
        }
    }
    ::SelectObject(hDC, hOldPen);
    ::DeleteObject(hPen);
}

// ---- Mouse -----------------------------------------------------------------------------------------

BOOL CFormPriTableGrid::TakeCurrentCell(CPoint point)
{
    // FALSE means the grid has no cells at all. TRUE does not promise that the point hit one, so
    // users of the current cell still check it with IsValid.
    if (GetRowCount() == 0 || GetColumnCount() == 0)
    {
        SetCurrentCell(-1, -1);
        return FALSE;
    }
    CCellID cell = GetCellFromPt(point, TRUE);
    SetCurrentCell(cell.row, cell.col);
    return TRUE;
}

void CFormPriTableGrid::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    std::vector<LinePos> vert, horz;
    int nRight = 0, nBottom = 0;
    CollectLines(vert, horz, &nRight, &nBottom);
    // A vertical line counts only while the mouse is within the table's height, and a horizontal
    // one only within its width, because neither is drawn beyond that.
    int nVert = point.y >= 0 && point.y <= nBottom ? FindLine(vert, point.x) : -1;
    int nHorz = point.x >= 0 && point.x <= nRight ? FindLine(horz, point.y) : -1;
    BOOL bVert = nVert >= 0, bHorz = nHorz >= 0;
    // Capture is given up on each move and taken again only over a line. While it is held, a move
    // that leaves the window still arrives here and clears the hover state.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (bVert || bHorz)
    {
        LPCWSTR lpszCursor = bVert && bHorz ? (LPCWSTR)IDC_SIZEALL : bHorz ? (LPCWSTR)IDC_SIZENS : (LPCWSTR)IDC_SIZEWE;
        ::SetCursor(::LoadCursorW(NULL, lpszCursor));
        m_bOverLine = TRUE;
        m_bOverVertLine = bVert;
        m_bOverHorzLine = bHorz;
        // Only the direction that was hit gets a new index. The other keeps an old value, so the
        // indices mean something only together with their m_bOver flags.
        if (bVert)
            m_nHoverVertLine = nVert;
        if (bHorz)
            m_nHoverHorzLine = nHorz;
        ::SetCapture(m_hWnd);
    }
    else
    {
        m_bOverLine = FALSE;
        m_bOverVertLine = FALSE;
        m_bOverHorzLine = FALSE;
    }
    CGridCtrl::OnMouseMove(nFlags, point);
}

void CFormPriTableGrid::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    if (m_pItemList != NULL)
    {
        // The pick of the open list goes into the label cell and, as the
        // value's item, into the cell to its right.
        CString strChoice;
        // The text has to be fetched before the list is destroyed. With nothing picked strChoice
        // stays empty, and both cells are cleared.
        if (m_nPickedItem >= 0 && m_pItemList->m_hWnd != NULL)
            m_pItemList->GetLBText(m_nPickedItem, strChoice);
        DestroyItemList();
        // The current cell is still the one that was double-clicked, so this must run before
        // TakeCurrentCell moves it to the new click. A pick for the label in row 2, column 0 also
        // goes into row 2, column 1.
        if (IsValid(m_nCurrentRow, m_nCurrentColumn))
        {
            SetItemText(m_nCurrentRow, m_nCurrentColumn, strChoice);
            SetItemFgColour(m_nCurrentRow, m_nCurrentColumn, RGB(255, 0, 0));
            RedrawCell(m_nCurrentRow, m_nCurrentColumn);
            if (IsValid(m_nCurrentRow, m_nCurrentColumn + 1))
            {
                SetItemText(m_nCurrentRow, m_nCurrentColumn + 1, strChoice);
                SetItemFgColour(m_nCurrentRow, m_nCurrentColumn + 1, RGB(255, 255, 0));
                RedrawCell(m_nCurrentRow, m_nCurrentColumn + 1);
            }
        }
    }
    if (!TakeCurrentCell(point))
        return;
    if (m_bOverLine)
    {
        if (m_bOverVertLine && m_nHoverVertLine > 0 && m_nHoverVertLine < m_arVertLineFlags.GetSize())
            SetLineFlag(PRITABLE_LINES_VERT, m_nHoverVertLine, !m_arVertLineFlags[m_nHoverVertLine], TRUE);
        if (m_bOverHorzLine && m_nHoverHorzLine > 0 && m_nHoverHorzLine < m_arHorzLineFlags.GetSize())
            SetLineFlag(PRITABLE_LINES_HORZ, m_nHoverHorzLine, !m_arHorzLineFlags[m_nHoverHorzLine], TRUE);
    }
    Default();
}

void CFormPriTableGrid::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    Default();
    // A double click on a line belongs to the line toggling of OnLButtonDown, so no list opens.
    if (m_bOverLine)
        return;
    CCellID cell = GetCellFromPt(point, TRUE);
    SetCurrentCell(cell.row, cell.col);
    // Labels sit in even columns and their values in the odd column to the right.
    if (!IsValid(cell) || (cell.col % 2) == 1)
        return; // value cells take no item
    CRect rect;
    if (!GetCellRect(cell, &rect))
        return;
    // The height given when a drop-down combo box is created includes its opened list. A cell 20
    // pixels high therefore yields a control 270 high, of which the list takes the added part.
    rect.bottom += ITEM_LIST_DROP;
    DestroyItemList();
    CComboBox* pList = new CComboBox;
    if (!pList->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, rect, this,
                       PRITABLE_ITEM_LIST_ID))
    {
        delete pList;
        return;
    }
    // The member is set only after the window exists, so a failed creation leaves it NULL and no
    // handler sees a half-made list.
    m_pItemList = pList;
    for (const PriTableItemName& item : g_priTableItems)
        pList->AddString(item.pszName);
    CString strText = GetItemText(cell.row, cell.col);
    // The cell's present text is preselected. A text that is not an item name is appended to the
    // list, so closing it without a new choice keeps that label.
    int nIndex = pList->FindStringExact(-1, strText);
    if (nIndex >= 0)
        pList->SetCurSel(nIndex);
    else if (!strText.IsEmpty())
        pList->SetCurSel(pList->AddString(strText));
    else
        pList->SetCurSel(-1);
    // SetCurSel sends no selection change message, so the starting selection is recorded here; an
    // empty cell gives -1.
    m_nPickedItem = pList->GetCurSel();
    pList->ShowDropDown(TRUE);
}

void CFormPriTableGrid::OnItemListSelChange()
{
    // The index is remembered for OnLButtonDown, which does the writing; changing the selection
    // alone alters no cell.
    if (m_pItemList != NULL)
        m_nPickedItem = m_pItemList->GetCurSel();
}

void CFormPriTableGrid::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!IsWindowEnabled())
        return;
    // A right click closes an open list without taking its pick, leaving the cells unchanged.
    DestroyItemList();
    TakeCurrentCell(point);
    // Last: the default processing raises the owner's context menu, which
    // reads the current cell.
    Default();
}

void CFormPriTableGrid::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The list was placed over its cell's rectangle and would no longer match it after scrolling,
    // so it is closed and its pick dropped.
    DestroyItemList();
    if (::GetFocus() != m_hWnd)
        SetFocus();
    HideTitleTip();
    CGridCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CFormPriTableGrid::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // As with horizontal scrolling, an open list is closed first because its cell is about to
    // move.
    DestroyItemList();
    if (::GetFocus() != m_hWnd)
        SetFocus();
    HideTitleTip();
    CGridCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CFormPriTableGrid::OnSize(UINT nType, int cx, int cy)
{
    CGridCtrl::OnSize(nType, cx, cy);
}
