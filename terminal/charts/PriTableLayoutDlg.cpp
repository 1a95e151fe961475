/*
 * Edits the layout of a price table in a preview grid. The record fills the grid when the dialog
 * opens, the row and column commands work on the grid alone, and OK rebuilds the record from it
 * and saves it as a file. m_nRowCount and m_nColumnCount mirror the grid; the commands use them as
 * the counts before a change to find the lines to draw or clear, and take them again afterwards.
 * Columns come and go in pairs of label and value, and when the last row or the last pair goes,
 * the other dimension is emptied too. The record and the line arrays must be set before the dialog
 * runs, since OnInitDialog reads them.
 */
#include "PriTableLayoutDlg.h"

#include "ChartIds.h"
#include "FormPriTableGrid.h"
#include "GraphPane.h"

#include "AppMode.h"
#include "DataManagers.h"
#include "GoodsMainInfo.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"

#include "Ambrosel.h"
#include "Dc.h"
#include "Menu.h"
#include "ModalAnswerer.h"
#include "TextConvert.h"
#include "UserDir.h"

#include <string.h>

// clang-format off
BEGIN_MESSAGE_MAP(CPriTableLayoutDlg, CDialog)
    ON_BN_CLICKED(IDC_PRITABLE_ADD_ROW, OnAddRow)
    ON_BN_CLICKED(IDC_PRITABLE_DELETE_ROW, OnDeleteRow)
    ON_BN_CLICKED(IDC_PRITABLE_ADD_COLUMNS, OnAddColumns)
    ON_BN_CLICKED(IDC_PRITABLE_DELETE_COLUMNS, OnDeleteColumns)
    ON_COMMAND(ID_PRITABLE_ADD_ROW, OnAddRow)
    ON_COMMAND(ID_PRITABLE_DELETE_ROW, OnDeleteRow)
    ON_COMMAND(ID_PRITABLE_ADD_COLUMNS, OnAddColumns)
    ON_COMMAND(ID_PRITABLE_DELETE_COLUMNS, OnDeleteColumns)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()
// clang-format on

namespace
{
const COLORREF VALUE_TEXT_COLOR = RGB(0, 255, 0);
const COLORREF LABEL_TEXT_COLOR = RGB(255, 0, 0);
const int STOCK_ROWS = 17;
const int OTHER_ROWS = 10;

void ShowLimitMessage(LPCTSTR lpszFormat, int nLimit)
{
    CString strMessage;
    strMessage.Format(lpszFormat, nLimit);
    AfxMessageBox(strMessage, MB_OK);
}
} // namespace

CPriTableLayoutDlg::CPriTableLayoutDlg(CWnd* pParent)
    : CDialog(IDD_PRITABLE_LAYOUT, pParent), m_pVertLineFlags(NULL), m_pHorzLineFlags(NULL), m_pGrid(NULL),
      m_pGraphPane(NULL), m_nCurrentColumn(-1), m_nCurrentRow(-1), m_nRowCount(0), m_nColumnCount(0)
{
    memset(&m_layout, 0, sizeof(m_layout));
    // With a parent of another class the pointer stays NULL, and FindGoodsRecord then returns
    // NULL.
    if (pParent != NULL && pParent->IsKindOf(RUNTIME_CLASS(CGraphPane)))
        m_pGraphPane = (CGraphPane*)pParent;
}

CPriTableLayoutDlg::~CPriTableLayoutDlg()
{
    // The dialog owns the grid. The pointer is NULL when OnInitDialog never ran or could not
    // create the window.
    delete m_pGrid;
}

void CPriTableLayoutDlg::SetLayout(const PriTableLayout* pLayout)
{
    if (pLayout == NULL)
        return;
    memcpy(&m_layout, pLayout, sizeof(m_layout));
    // The check runs on the own copy. A record out of range is zeroed as a whole, so its colour is
    // lost along with its counts and cells.
    if (!Gf_IsPriTableLayoutValid(&m_layout))
        memset(&m_layout, 0, sizeof(m_layout));
}

void CPriTableLayoutDlg::SetBackColor(COLORREF cr)
{
    // Call this after SetLayout, which copies the whole record and would replace the colour set
    // here.
    m_layout.crText = cr;
}

CSize CPriTableLayoutDlg::MeasureSample()
{
    // This size stands when there is no device context or the text cannot be measured, so callers
    // get a usable row height and column width.
    CSize size(12, 12);
    HDC hDC = ::GetDC(m_hWnd);
    if (hDC == NULL)
        return size;
    // A fresh window DC holds the system font, so the dialog's font has to be selected before
    // measuring. WM_GETFONT gives NULL when the dialog uses the system font; nothing is selected
    // then.
    HFONT hFont = (HFONT)::SendMessageW(m_hWnd, WM_GETFONT, 0, 0);
    HGDIOBJ hOld = hFont != NULL ? ::SelectObject(hDC, hFont) : NULL;
    SIZE extent;
    // "世" in GBK.
    if (::GetTextExtentPoint32A(hDC, "世", 2, &extent))
        size = CSize(extent.cx, extent.cy);
    if (hOld != NULL)
        ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_hWnd, hDC);
    return size;
}

void CPriTableLayoutDlg::DrawLine(int nWhich, int nIndex)
{
    if (!m_pGrid->GetLineFlag(nWhich, nIndex))
        m_pGrid->SetLineFlag(nWhich, nIndex, 1, FALSE);
}

void CPriTableLayoutDlg::HideLines(int nWhich, int nFrom, int nTo)
{
    // Both ends are included, a negative start counts as 0, and an end before the start clears
    // nothing.
    for (int i = nFrom < 0 ? 0 : nFrom; i <= nTo; i++)
    {
        if (m_pGrid->GetLineFlag(nWhich, i))
            m_pGrid->SetLineFlag(nWhich, i, 0, FALSE);
    }
}

void CPriTableLayoutDlg::TakeCounts()
{
    // Call this after the line flags of a change are done: their indexes are worked out from the
    // counts before it.
    m_nRowCount = m_pGrid->GetRowCount();
    m_nColumnCount = m_pGrid->GetColumnCount();
}

const CGoodsMainInfo* CPriTableLayoutDlg::FindGoodsRecord() const
{
    // The goods id 0xFFFF stands for a pane without goods.
    if (m_pGraphPane == NULL || m_pGraphPane->m_wGoodsId == 0xFFFF)
        return NULL;
    WORD wGoodsId = m_pGraphPane->m_wGoodsId;
    if (Gf_GetAppMode() == APPMODE_ONLINE)
    {
        CGoodsPriceExItem* pItem =
            GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
        return pItem != NULL ? pItem->m_pGoods : NULL;
    }
    tag_GoodsInfo* pInfo = GpAmbrosel != NULL ? GpAmbrosel->GetCommodityInfo(wGoodsId) : NULL;
    return pInfo != NULL ? pInfo->pMainInfo : NULL;
}

BOOL CPriTableLayoutDlg::OnInitDialog()
{
    // The base class comes first: it is what makes the template's controls reachable through
    // GetDlgItem.
    CDialog::OnInitDialog();
    // Used as it is when the template has no placeholder control.
    CRect rect(7, 7, 300, 200);
    CWnd* pPlaceholder = GetDlgItem(IDC_PRITABLE_PLACEHOLDER);
    if (pPlaceholder != NULL)
    {
        pPlaceholder->GetWindowRect(&rect);
        // GetWindowRect gives screen coordinates, while a child window is placed in those of its
        // parent's client area.
        ScreenToClient(&rect);
    }
    m_pGrid = new CFormPriTableGrid;
    if (!m_pGrid->Create(rect, this, IDC_PRITABLE_PREVIEW, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP))
    {
        delete m_pGrid;
        // The command handlers, the context menu and OnOK test this pointer, so they return at
        // once if they are still called after the failure.
        m_pGrid = NULL;
        AfxMessageBox("无法建立格式报价表的预览表格, 请关闭其他程序后再试!", MB_OK);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    if (m_layout.nColumns >= 0 && m_layout.nRows >= 0)
    {
        m_pGrid->SetRowCount(m_layout.nRows);
        m_pGrid->SetColumnCount(m_layout.nColumns);
    }
    m_pGrid->SetFocusCell(0, 0);
    m_pGrid->SetLineFlags(PRITABLE_LINES_VERT, m_pVertLineFlags, FALSE);
    m_pGrid->SetLineFlags(PRITABLE_LINES_HORZ, m_pHorzLineFlags, FALSE);
    if (m_layout.nRows >= 1 && m_layout.nColumns >= 1)
        m_pGrid->SetGridBkColor(m_layout.crText);
    m_nRowCount = m_layout.nRows;
    m_nColumnCount = m_layout.nColumns;
    // One line of text in the dialog's font plus 2 pixels; the row commands use the same height
    // for the rows they add.
    int nRowHeight = MeasureSample().cy + 2;
    for (int nRow = 0; nRow < m_pGrid->GetRowCount(); nRow++)
        m_pGrid->SetRowHeight(nRow, nRowHeight);
    // The cells in use lie packed at the front of the array: 3 rows of 4 columns take the cells 0
    // to 11.
    int nCells = m_layout.nRows * m_layout.nColumns;
    for (int i = 0; i < nCells; i++)
    {
        const PriTableCell& cell = m_layout.cells[i];
        // The place comes from the row and column stored in the cell, not from its index, so a
        // cell naming a place outside the grid is left out.
        if (!m_pGrid->IsValid(cell.nRow, cell.nColumn))
            continue;
        m_pGrid->SetItemBkColour(cell.nRow, cell.nColumn, m_layout.crText);
        m_pGrid->SetItemFgColour(cell.nRow, cell.nColumn, cell.bValue ? VALUE_TEXT_COLOR : LABEL_TEXT_COLOR);
        m_pGrid->SetItemText(cell.nRow, cell.nColumn, cell.szLabel);
    }
    return TRUE;
}

// ---- Rows ------------------------------------------------------------------------------------------

void CPriTableLayoutDlg::OnAddRow()
{
    if (m_pGrid == NULL)
        return;
    if (m_nRowCount >= PRITABLE_MAX_ROWS)
    {
        ShowLimitMessage("最多只能设 %d 行!", PRITABLE_MAX_ROWS);
        return;
    }
    int nRows = m_pGrid->GetRowCount();
    // The new row goes in at the current row. Without a usable current row the index is -1, and
    // the row is inserted at the top.
    m_nCurrentRow = nRows > 0 ? m_pGrid->GetCurrentRow() : -1;
    if (m_nCurrentRow >= nRows)
        m_nCurrentRow = -1;
    CSize sample = MeasureSample();
    // Redrawing is off while several cells and lines change. Each way out of the handler has to
    // turn it on again.
    m_pGrid->SetRedraw(FALSE);
    if (nRows > 0)
    {
        int nRow = m_pGrid->InsertRow("", m_nCurrentRow >= 0 ? m_nCurrentRow : 0);
        if (nRow >= 0)
        {
            m_pGrid->SetRowHeight(nRow, sample.cy + 2);
            DrawLine(PRITABLE_LINES_HORZ, m_nRowCount + 1);
            for (int nCol = 0; nCol < m_pGrid->GetColumnCount(); nCol++)
                m_pGrid->SetItemBkColour(nRow, nCol, m_layout.crText);
        }
    }
    else
    {
        // A first row: one row of two pairs, every line drawn.
        m_pGrid->SetRowCount(1);
        m_pGrid->SetColumnCount(4);
        m_pGrid->SetRowHeight(0, sample.cy + 2);
        DrawLine(PRITABLE_LINES_HORZ, 0);
        DrawLine(PRITABLE_LINES_HORZ, 1);
        for (int j = 0; j <= 4; j++)
            DrawLine(PRITABLE_LINES_VERT, j);
        for (int nCol = 0; nCol < 4; nCol++)
        {
            // Room for four wide characters and 5 pixels of margin: a sample 12 pixels wide gives
            // 53.
            m_pGrid->SetColumnWidth(nCol, 4 * sample.cx + 5);
            m_pGrid->SetItemBkColour(0, nCol, m_layout.crText);
        }
        m_pGrid->SetGridBkColor(m_layout.crText);
    }
    m_pGrid->SetRedraw(TRUE);
    TakeCounts();
}

void CPriTableLayoutDlg::OnDeleteRow()
{
    if (m_pGrid == NULL)
        return;
    m_pGrid->SetRedraw(FALSE);
    m_nCurrentRow = m_pGrid->GetCurrentRow();
    if (m_nCurrentRow < 0 || m_nCurrentRow >= m_pGrid->GetRowCount())
    {
        // Redrawing is turned on before the message box, so that the grid can paint itself while
        // the box is open.
        m_pGrid->SetRedraw(TRUE);
        AfxMessageBox("请选择要删除的行!", MB_OK);
        return;
    }
    m_pGrid->DestroyItemList();
    int nOldRows = m_nRowCount;
    if (m_pGrid->DeleteRow(m_nCurrentRow))
        HideLines(PRITABLE_LINES_HORZ, nOldRows, nOldRows);
    TakeCounts();
    if (m_nRowCount == 0)
    {
        // No row left: no column either.
        m_nCurrentRow = m_nCurrentColumn = -1;
        m_pGrid->SetCurrentCell(-1, -1);
        // This needs the old column count, so it runs before the count is set to 0.
        HideLines(PRITABLE_LINES_VERT, 0, m_nColumnCount);
        m_pGrid->SetColumnCount(0);
        m_nColumnCount = 0;
    }
    m_pGrid->SetRedraw(TRUE);
}

// ---- Column pairs ----------------------------------------------------------------------------------

void CPriTableLayoutDlg::OnAddColumns()
{
    if (m_pGrid == NULL)
        return;
    // Columns are added two at a time: 6 columns can still become 8, while 8 are refused.
    if (m_nColumnCount + 2 > PRITABLE_MAX_COLUMNS)
    {
        ShowLimitMessage("最多只能设 %d 列!", PRITABLE_MAX_COLUMNS);
        return;
    }
    int nColumns = m_pGrid->GetColumnCount();
    m_nCurrentColumn = nColumns > 0 ? m_pGrid->GetCurrentColumn() : -1;
    if (m_nCurrentColumn >= nColumns)
        m_nCurrentColumn = -1;
    CSize sample = MeasureSample();
    int nWidth = 4 * sample.cx + 5;
    m_pGrid->SetRedraw(FALSE);
    if (m_pGrid->GetRowCount() > 0)
    {
        // Pairs stay label then value: a value column starts at its label.
        int nStart = m_nCurrentColumn < 0 ? 0 : (m_nCurrentColumn % 2 == 1 ? m_nCurrentColumn - 1 : m_nCurrentColumn);
        // The second column goes in right behind the first. With the current column 3, nStart is
        // 2: the new pair takes columns 2 and 3, and the old pair moves to 4 and 5.
        for (int k = 0; k < 2; k++)
        {
            int nCol = m_pGrid->InsertColumn("", DT_CENTER | DT_VCENTER | DT_SINGLELINE, nStart + k);
            if (nCol < 0)
                continue;
            m_pGrid->SetColumnWidth(nCol, nWidth);
            DrawLine(PRITABLE_LINES_VERT, m_nColumnCount + 1 + k);
            for (int nRow = 0; nRow < m_pGrid->GetRowCount(); nRow++)
                m_pGrid->SetItemBkColour(nRow, nCol, m_layout.crText);
        }
    }
    else
    {
        // An empty table gets one pair with the rows of the goods' kind.
        const CGoodsMainInfo* pGoods = FindGoodsRecord();
        // Without a goods record the number of rows cannot be chosen, and the table stays empty.
        if (pGoods != NULL)
        {
            int nRows = pGoods->m_byStockFlag == 1 ? STOCK_ROWS : OTHER_ROWS;
            m_pGrid->SetRowCount(nRows);
            m_pGrid->SetColumnCount(2);
            for (int i = 0; i <= nRows; i++)
                DrawLine(PRITABLE_LINES_HORZ, i);
            for (int j = 0; j <= 2; j++)
                DrawLine(PRITABLE_LINES_VERT, j);
            for (int nCol = 0; nCol < 2; nCol++)
                m_pGrid->SetColumnWidth(nCol, nWidth);
            for (int nRow = 0; nRow < nRows; nRow++)
            {
                m_pGrid->SetRowHeight(nRow, sample.cy + 2);
                for (int nCol = 0; nCol < 2; nCol++)
                    m_pGrid->SetItemBkColour(nRow, nCol, m_layout.crText);
            }
            m_pGrid->SetGridBkColor(m_layout.crText);
        }
    }
    m_pGrid->SetRedraw(TRUE);
    TakeCounts();
}

void CPriTableLayoutDlg::OnDeleteColumns()
{
    if (m_pGrid == NULL)
        return;
    m_pGrid->SetRedraw(FALSE);
    m_nCurrentColumn = m_pGrid->GetCurrentColumn();
    if (m_nCurrentColumn < 0 || m_nCurrentColumn >= m_pGrid->GetColumnCount())
    {
        m_pGrid->SetRedraw(TRUE);
        AfxMessageBox("请选择要删除的列!", MB_OK);
        return;
    }
    m_pGrid->DestroyItemList();
    int nStart = m_nCurrentColumn % 2 == 1 ? m_nCurrentColumn - 1 : m_nCurrentColumn;
    int nOldColumns = m_nColumnCount;
    // The value column, with the higher index, is deleted first; deleting the label first would
    // shift the value column down to nStart.
    BOOL bSecond = m_pGrid->DeleteColumn(nStart + 1);
    BOOL bFirst = m_pGrid->DeleteColumn(nStart);
    if (bFirst && bSecond)
        HideLines(PRITABLE_LINES_VERT, nOldColumns - 1, nOldColumns);
    TakeCounts();
    if (m_nColumnCount == 0)
    {
        // No column left: no row either.
        m_nCurrentRow = m_nCurrentColumn = -1;
        m_pGrid->SetCurrentCell(-1, -1);
        HideLines(PRITABLE_LINES_HORZ, 0, m_nRowCount);
        m_pGrid->SetRowCount(0);
        m_nRowCount = 0;
    }
    m_pGrid->SetRedraw(TRUE);
}

// ---- Context menu, OK and Cancel -------------------------------------------------------------------

void CPriTableLayoutDlg::OnContextMenu(CWnd*, CPoint point)
{
    CWnd* pPlaceholder = GetDlgItem(IDC_PRITABLE_PLACEHOLDER);
    if (pPlaceholder == NULL || m_pGrid == NULL)
        return;
    CRect rect;
    pPlaceholder->GetWindowRect(&rect);
    // The menu belongs to the area where the preview lies. The point and the rectangle are both in
    // screen coordinates, so neither is converted.
    if (!rect.PtInRect(point))
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_PRITABLE_LAYOUT_MENU))
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (pPopup == NULL)
        return;
    // The delete items are greyed without a current cell. The handlers check the index again,
    // since the buttons lead to them too.
    pPopup->EnableMenuItem(ID_PRITABLE_DELETE_COLUMNS,
                           MF_BYCOMMAND | (m_pGrid->GetCurrentColumn() < 0 ? MF_GRAYED : MF_ENABLED));
    pPopup->EnableMenuItem(ID_PRITABLE_DELETE_ROW,
                           MF_BYCOMMAND | (m_pGrid->GetCurrentRow() < 0 ? MF_GRAYED : MF_ENABLED));
    // The dialog owns the menu, so a chosen item arrives here as a command and runs the same
    // handler as its button.
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CPriTableLayoutDlg::OnOK()
{
    if (m_pGrid == NULL)
        return;
    m_layout.nRows = m_nRowCount;
    m_layout.nColumns = m_nColumnCount;
    for (int nRow = 0; nRow < m_nRowCount; nRow++)
    {
        for (int nCol = 0; nCol < m_nColumnCount; nCol++)
        {
            // The index uses the new column count, which has to match the nColumns stored above:
            // row 2, column 1 of a 4-column table is cell 9.
            PriTableCell& cell = m_layout.cells[nRow * m_nColumnCount + nCol];
            // Clearing first leaves a cell without an item with title id 0, an empty label and the
            // value flag 0, even in an odd column.
            memset(&cell, 0, sizeof(cell));
            cell.nColumn = nCol;
            cell.nRow = nRow;
            PriTableItem item;
            if (m_pGrid->GetCellItem(nRow, nCol, &item))
            {
                cell.nTitleId = item.nTitleId;
                cell.bValue = nCol % 2 == 1 ? 1 : 0;
                memcpy(cell.szLabel, item.szName, sizeof(cell.szLabel));
            }
        }
    }
    if (m_pGraphPane == NULL || m_pGraphPane->m_wGoodsId == 0xFFFF)
        return;
    const CGoodsMainInfo* pGoods = FindGoodsRecord();
    // The goods kind decides the file name, so without a record nothing is saved; the line flags
    // are still handed back and the dialog closes.
    if (pGoods != NULL)
    {
        m_pGrid->SetLayoutData(&m_layout);
        // The result is not looked at: the folder may exist already, and if it cannot be made,
        // writing the file below fails and reports it.
        CString strFolder = Gf_GetUserFilePath("Data\\Graph");
        ::CreateDirectoryW(AfxGbkToWide(strFolder).c_str(), NULL);
        CString strPath = Gf_GetPriTableLayoutPath(pGoods, FALSE);
        if (!m_pGrid->SerializeLayoutFile(TRUE, strPath))
        {
            // A failed save does not stop OK; the caller still gets the edited record and the line
            // flags.
            CString strMessage;
            strMessage.Format("格式报价表的格式无法保存到文件: %s, 本次设置只在关闭前有效!", (LPCTSTR)strPath);
            AfxMessageBox(strMessage, MB_OK);
        }
    }
    // The arrays belong to the caller, who reads them once the modal loop has ended, so they are
    // filled before the base class ends it.
    m_pGrid->GetLineFlags(PRITABLE_LINES_HORZ, m_pHorzLineFlags);
    m_pGrid->GetLineFlags(PRITABLE_LINES_VERT, m_pVertLineFlags);
    CDialog::OnOK();
}

void CPriTableLayoutDlg::OnCancel()
{
    CDialog::OnCancel();
}
