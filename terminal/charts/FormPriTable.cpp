/*
 * Shows a goods' quote figures in a child grid whose layout marks each cell as a fixed label or as
 * a value with a title id. The first screen draw creates the grid and loads the layout file; later
 * draws only place and size it. A load takes the goods' record and price format, then the layout,
 * then runs Fill, which sends value cells through WriteValue and SetPriceCell, and FormatCells.
 * Pushed records repeat the fill without loading. m_bOfflineData picks the record that figures
 * come from, and m_bNoLayout holds back draws and pushed records until a layout loads.
 */
#include "FormPriTable.h"

#include "Ambrosel.h"
#include "AppMode.h"
#include "DataManagers.h"
#include "FormPriTableGrid.h"
#include "FormatHelpers.h"
#include "GridCell.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "GraphPane.h"
#include "NeighbourServices.h"
#include "QuoteValueHelpers.h"
#include "SafeFile.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

IMPLEMENT_SERIAL(CFormPriTable, CGraph, 0)

namespace
{
// A cell's colour, format and text at once; the text set only when it
// differs (every fill rewrites every cell).
void SetCell(CGridCtrl* pGrid, int nRow, int nColumn, COLORREF crText, UINT nFormat, LPCTSTR lpszText)
{
    // No cell at that position: nothing to write.
    CGridCell* pCell = pGrid->GetCell(nRow, nColumn);
    if (pCell == NULL)
        return;
    pCell->m_crFgClr = crText;
    pCell->m_nFormat = nFormat;
    if (strcmp(pCell->m_strText, lpszText) != 0)
        pCell->m_strText = lpszText;
}

const UINT VALUE_FORMAT = DT_RIGHT | DT_SINGLELINE | DT_VCENTER;
const UINT LABEL_FORMAT = DT_CENTER | DT_SINGLELINE | DT_VCENTER;
// COLORREF is 0x00BBGGRR, so a rise is pure green and a fall pure red. These are fixed and do not
// follow the pane's own rise and fall colours.
const COLORREF TICK_ROSE = 0x00FF00;
const COLORREF TICK_FELL = 0x0000FF;
const COLORREF TICK_SAME = 0xFFFFFF;
// A starting height set by Fill; FormatCells replaces it with one taken from the font.
const int ROW_HEIGHT = 20;
const int MAX_COLUMN_CHARS = 11;

// A cell's text built on the stack: fills write hundreds of them at a time.
struct CellText
{
    // Returned by value, so a text used as an argument lives until the whole call is done. A
    // 64-bit integer needs at most 20 characters with its sign.
    char sz[48];
    CellText() { sz[0] = '\0'; }
    operator LPCTSTR() const { return sz; }
};

// Digits come out lowest first and are copied back in reverse: -120 gives 0, 2, 1 and then "-120".
// The do loop runs once even for 0. Negating as unsigned keeps the smallest long long from
// overflowing.
CellText IntText(long long nValue)
{
    CellText text;
    char szDigits[24];
    int n = 0;
    unsigned long long u = nValue < 0 ? 0ULL - (unsigned long long)nValue : (unsigned long long)nValue;
    do
    {
        szDigits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u != 0);
    int i = 0;
    if (nValue < 0)
        text.sz[i++] = '-';
    while (n > 0)
        text.sz[i++] = szDigits[--n];
    text.sz[i] = '\0';
    return text;
}

CellText ScaledText(long long nValue, int nDecimals, BYTE byUnit)
{
    CellText text;
    // The value is narrowed to int, so callers pass figures that fit 32 bits; decimals are held
    // within 0 to 8.
    Gf_ScaledIntToStr((int)nValue, text.sz, nDecimals < 0 ? 0 : nDecimals > 8 ? 8 : nDecimals, byUnit, TRUE);
    return text;
}

// The text with a prefix ("-", "$") or with zeros appended.
CellText Joined(const char* pszFront, const char* pszBack)
{
    CellText text;
    size_t n = 0;
    // Text past 47 characters is cut, which leaves room for the terminator.
    for (const char* psz : {pszFront, pszBack})
        for (; *psz != '\0' && n + 1 < sizeof(text.sz); ++psz)
            text.sz[n++] = *psz;
    text.sz[n] = '\0';
    return text;
}

// A figure with two places, rounded half away from zero.
CellText TwoPlaces(double fValue)
{
    const double fScaled = fValue * 100.0;
    // Written as a negated test so that a NaN also takes this way out, as do figures whose
    // hundredfold does not fit an int. Others are rounded as integers: 0.125 becomes 13 hundredths
    // and -0.125 becomes -13.
    if (!(fScaled > -2147483647.0 && fScaled < 2147483647.0))
        return Joined("", Gf_DoubleToStr(fValue, 2));
    return ScaledText(llround(fScaled), 2, 10);
}

BOOL IsOnline()
{
    return Gf_GetAppMode() == APPMODE_ONLINE;
}

// The figure a goods kind's amounts are kept in: tenths for kinds 15 and 16,
// hundredths for kind 17.
int AmountScale(const CGoodsMainInfo* pGoods)
{
    // Without a record the factor is 1, so amounts stay as they are. For kind 17 a stored 345
    // counts as 34500.
    if (pGoods == NULL)
        return 1;
    if (pGoods->m_byKind == 17)
        return 100;
    return pGoods->m_byKind == 15 || pGoods->m_byKind == 16 ? 10 : 1;
}

// Halves towards minus infinity, where plain division would cut towards zero: -3 gives -2, not -1,
// and -4 gives -2.
long long FloorHalf(long long n)
{
    return n >= 0 ? n / 2 : -((-n + 1) / 2);
}
} // namespace

CFormPriTable::CFormPriTable() : CGraph()
{
    CommonConstruct();
}

CFormPriTable::CFormPriTable(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane)
{
    CommonConstruct();
}

// Shared by both constructors. Previous prices of 0 mean none seen yet, which TickColor relies on,
// and a price unit of 10 means plain decimals, so no fraction conversion is done.
void CFormPriTable::CommonConstruct()
{
    m_wGraphType = GRAPH_FORM_PRICE_TABLE;
    m_strTitle = "    格式报价表";
    m_bNoLayout = FALSE;
    memset(&m_layout, 0, sizeof(m_layout));
    for (int& n : m_nColumnChars)
        n = 1;
    m_nPrevBidPrice = 0;
    m_nPrevAskPrice = 0;
    m_bLiveUpdate = FALSE;
    m_pGrid = NULL;
    m_nColumns = 0;
    m_nRows = 0;
    m_pPriceItem = NULL;
    m_pOfflineInfo = NULL;
    m_nPriceUnit = 10;
    m_bOfflineData = FALSE;
}

CFormPriTable::~CFormPriTable()
{
    DeleteGrid();
    m_arColumnLineFlags.RemoveAll();
    m_arRowLineFlags.RemoveAll();
}

void CFormPriTable::DeleteGrid()
{
    if (m_pGrid == NULL)
        return;
    // The member is cleared before the window goes, so a message handled during DestroyWindow
    // finds no grid here. The C++ object is deleted separately, after its window.
    CFormPriTableGrid* pGrid = m_pGrid;
    m_pGrid = NULL;
    if (::IsWindow(pGrid->GetSafeHwnd()))
        pGrid->DestroyWindow();
    delete pGrid;
}

CString CFormPriTable::GetGraphName()
{
    return "格式报价表";
}

COLORREF CFormPriTable::GetTextColor() const
{
    return m_pPane != NULL ? m_pPane->m_crBackground : 0;
}

void CFormPriTable::GetLineFlags(CByteArray* pColumns, CByteArray* pRows) const
{
    // Without a grid the caller's arrays are left untouched.
    if (m_pGrid == NULL)
        return;
    if (pColumns != NULL)
        m_pGrid->GetLineFlags(PRITABLE_LINES_VERT, pColumns);
    if (pRows != NULL)
        m_pGrid->GetLineFlags(PRITABLE_LINES_HORZ, pRows);
}

// ---- The goods' records ------------------------------------------------------------------------------

BOOL CFormPriTable::TakeGoodsRecord()
{
    // Refreshes only the pointer of the current mode and sets m_bOfflineData to match, so
    // PriceRecord, GoodsRecord and Title read from the same source. With no goods in the pane
    // (0xFFFF) it fails before changing anything.
    const WORD wGoodsId = m_pPane != NULL ? m_pPane->m_wGoodsId : 0xFFFF;
    if (wGoodsId == 0xFFFF)
        return FALSE;
    m_bOfflineData = !IsOnline();
    if (!m_bOfflineData)
    {
        m_pPriceItem = GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
        return m_pPriceItem != NULL;
    }
    m_pOfflineInfo = GpAmbrosel != NULL ? GpAmbrosel->GetCommodityInfo(wGoodsId) : NULL;
    // Offline information without a price item counts as no record, so a TRUE result means that
    // PriceRecord has something to return.
    if (m_pOfflineInfo != NULL && m_pOfflineInfo->pPriceItem == NULL)
        m_pOfflineInfo = NULL;
    return m_pOfflineInfo != NULL;
}

void CFormPriTable::TakePriceFormat()
{
    const CGoodsPriceItem* pRecord = PriceRecord();
    // Without a record the earlier decimals and unit stay in force.
    if (pRecord == NULL)
        return;
    // A damaged decimals byte counts as the most prices can have.
    m_wDecimals = (WORD)(pRecord->m_byDecimals > 8 ? 8 : pRecord->m_byDecimals);
    m_nPriceUnit = pRecord->m_byPriceUnit;
}

const CGoodsPriceItem* CFormPriTable::PriceRecord() const
{
    if (!m_bOfflineData)
        return m_pPriceItem != NULL ? &m_pPriceItem->m_PriceItem : NULL;
    return m_pOfflineInfo != NULL ? m_pOfflineInfo->pPriceItem : NULL;
}

const CGoodsMainInfo* CFormPriTable::GoodsRecord() const
{
    if (!m_bOfflineData)
        return m_pPriceItem != NULL ? m_pPriceItem->m_pGoods : NULL;
    return m_pOfflineInfo != NULL ? m_pOfflineInfo->pMainInfo : NULL;
}

BOOL CFormPriTable::IsStockGoods() const
{
    const CGoodsMainInfo* pGoods = GoodsRecord();
    return pGoods != NULL && pGoods->m_byStockFlag == 1;
}

int CFormPriTable::Title(BYTE byTitleId) const
{
    // A missing record yields 0, and so does an online title that sets no value. Most writers take
    // 0 as "not present", so callers need no separate error path.
    int nValue = 0;
    if (!m_bOfflineData)
    {
        if (m_pPriceItem != NULL)
            m_pPriceItem->GetTitleValue(byTitleId, &nValue);
        return nValue;
    }
    const CGoodsPriceItem* pRecord = PriceRecord();
    return pRecord != NULL ? (int)CAmbrosel::TitleValue(*pRecord, byTitleId) : 0;
}

void CFormPriTable::LoadPaneSettings()
{
    CGraph::LoadPaneSettings();
    if (!TakeGoodsRecord())
        return;
    TakePriceFormat();
}

// ---- Drawing -------------------------------------------------------------------------------------------

void CFormPriTable::Draw(CDC* pDC, int nFlag)
{
    (void)nFlag;
    // Too low to hold a table. The height may be negative because y runs upwards, hence abs.
    if (abs(m_rectGraph.Height()) < 15)
        return;
    m_rectPlot = m_rectGraph;
    m_rectPlot.left += 2;
    m_rectPlot.right -= 2;
    // With y running upwards, lowering the top and raising the bottom shrinks the plot.
    m_rectPlot.top -= 3;
    m_rectPlot.bottom += 3;
    if (IsShowPeriodTitle())
        m_rectPlot.top -= DrawPeriodTitle(pDC, 1, 0);
    // Paper gets the texts the grid already holds. This branch comes before the grid is made, so
    // printing never creates a window.
    if (pDC->IsPrinting())
    {
        PrintTable(pDC);
        return;
    }
    if (IsShowFrame())
        DrawFrame(&m_rectGraph, pDC, 0);
    CRect rect = m_rectPlot;
    rect.left += 1;
    rect.right -= 1;
    rect.top -= 1;
    rect.bottom += 1;
    // The grid is a child window and needs device units. The change of y direction can swap top
    // and bottom, so the rectangle is normalized.
    pDC->LPtoDP(&rect);
    rect.NormalizeRect();
    if (m_pGrid == NULL)
    {
        if (m_pPane == NULL || !::IsWindow(m_pPane->GetSafeHwnd()))
            return;
        m_pGrid = new CFormPriTableGrid;
        // The grid shows but takes neither mouse nor keys: the pane keeps them.
        if (!m_pGrid->Create(rect, m_pPane, FORMPRITABLE_GRID_ID, WS_CHILD | WS_VISIBLE | WS_DISABLED))
        {
            delete m_pGrid;
            m_pGrid = NULL;
            return;
        }
        // The load fills and formats the cells itself, so this first draw ends here.
        LoadUserLayout();
        return;
    }
    if (m_bNoLayout)
        return;
    // Placed first: the cells are sized to fill the window where it now stands.
    m_pGrid->MoveWindow(&rect, TRUE);
    FormatCells();
}

// ---- Loading layouts -----------------------------------------------------------------------------------

BOOL CFormPriTable::TakeGridLayout()
{
    // Read into a local first: a layout beyond the limits sets m_bNoLayout but does not overwrite
    // the m_layout in use.
    PriTableLayout layout;
    m_pGrid->GetLayoutData(&layout);
    if (!Gf_IsPriTableLayoutValid(&layout))
    {
        m_bNoLayout = TRUE;
        return FALSE;
    }
    m_layout = layout;
    m_pGrid->GetLineFlags(PRITABLE_LINES_VERT, &m_arColumnLineFlags);
    m_pGrid->GetLineFlags(PRITABLE_LINES_HORZ, &m_arRowLineFlags);
    m_bNoLayout = FALSE;
    return TRUE;
}

void CFormPriTable::FillAndFormat()
{
    // Callers switch redraw off beforehand; this turns it back on once every cell has its text and
    // size, so the grid paints once.
    Fill(IsStockGoods(), !IsOnline());
    FormatCells();
    m_pGrid->SetRedraw(TRUE);
    m_pGrid->Invalidate();
}

BOOL CFormPriTable::BeginLoad()
{
    // A load must clear figures the new goods lacks, so the mode that keeps old texts is switched
    // off. On success redraw is left off for the caller to restore; on failure it is restored
    // here.
    m_bLiveUpdate = FALSE;
    m_pGrid->SetRedraw(FALSE);
    m_pGrid->SetFixedRowCount(0);
    m_pGrid->SetFixedColumnCount(0);
    m_pGrid->EnableScrollBars(SB_BOTH, FALSE);
    if (!TakeGoodsRecord())
    {
        m_bNoLayout = TRUE;
        m_pGrid->SetRedraw(TRUE);
        return FALSE;
    }
    TakePriceFormat();
    return TRUE;
}

void CFormPriTable::LoadUserLayout()
{
    if (m_pGrid == NULL || !BeginLoad())
        return;
    // The file path depends on the goods record, which BeginLoad has just taken. Each way out must
    // turn redraw on again: here directly, otherwise through FillAndFormat.
    if (!m_pGrid->LoadLayoutFile(Gf_GetPriTableLayoutPath(GoodsRecord(), FALSE)) || !TakeGridLayout())
    {
        m_bNoLayout = TRUE;
        m_pGrid->SetRedraw(TRUE);
        return;
    }
    m_pGrid->SetColumnCount(m_layout.nColumns);
    FillAndFormat();
}

void CFormPriTable::ResetForGoods()
{
    if (m_pGrid == NULL || m_pPane == NULL || m_pPane->m_wGoodsId == 0xFFFF)
        return;
    // Without a record there is no layout path to ask for, so the table is marked as having no
    // layout, which stops Draw from placing or formatting the grid.
    if (!TakeGoodsRecord())
    {
        m_bNoLayout = TRUE;
        // Offline the first draw's load runs (and finds nothing either).
        if (!IsOnline())
            LoadUserLayout();
        return;
    }
    TakePriceFormat();
    // A goods change loads silently.
    if (!m_pGrid->SerializeLayoutFile(FALSE, Gf_GetPriTableLayoutPath(GoodsRecord(), FALSE)) || !TakeGridLayout())
    {
        m_bNoLayout = TRUE;
        return;
    }
    // Redraw goes off only after the file has loaded, so the failure return above has nothing to
    // restore.
    m_pGrid->SetRedraw(FALSE);
    m_bLiveUpdate = FALSE;
    FillAndFormat();
}

void CFormPriTable::LoadLayout()
{
    if (m_pGrid == NULL || !BeginLoad())
        return;
    // Goes back to the system layout by copying it over the user's file and loading that, so the
    // user's own changes in the file are lost.
    const CString strUser = Gf_GetPriTableLayoutPath(GoodsRecord(), FALSE);
    const CString strSystem = Gf_GetPriTableLayoutPath(GoodsRecord(), TRUE);
    // A missing system copy leaves the user file as it is; the load below reports what is there.
    if (Gf_FileExists(strSystem))
        Gf_CopyFileOver(strSystem, strUser);
    if (!m_pGrid->LoadLayoutFile(strUser) || !TakeGridLayout())
    {
        m_bNoLayout = TRUE;
        m_pGrid->SetRedraw(TRUE);
        return;
    }
    m_pGrid->SetColumnCount(m_layout.nColumns);
    m_pGrid->SetRowCount(m_layout.nRows);
    m_pGrid->GetLineFlags(PRITABLE_LINES_VERT, &m_arColumnLineFlags);
    m_pGrid->GetLineFlags(PRITABLE_LINES_HORZ, &m_arRowLineFlags);
    m_pGrid->SetLineFlags(PRITABLE_LINES_VERT, &m_arColumnLineFlags, FALSE);
    m_pGrid->SetLineFlags(PRITABLE_LINES_HORZ, &m_arRowLineFlags, FALSE);
    // The text colour belongs to the layout but is kept in the pane, so it is handed over here.
    if (m_pPane != NULL)
        m_pPane->m_crQuoteText = m_layout.crText;
    // The restored layout starts from empty cells.
    for (int r = 0; r < m_pGrid->GetRowCount(); r++)
        for (int c = 0; c < m_pGrid->GetColumnCount(); c++)
            m_pGrid->SetItemText(r, c, "");
    FillAndFormat();
}

void CFormPriTable::ApplyLayout(const PriTableLayout* pLayout, CByteArray* pRows, CByteArray* pColumns)
{
    // Takes a layout from memory instead of a file. Note the argument order: row flags come before
    // column flags. Value cells get no figures here, only labels are written; the next Fill
    // supplies the rest.
    m_bLiveUpdate = FALSE;
    if (m_pGrid == NULL || pLayout == NULL)
        return;
    if (!Gf_IsPriTableLayoutValid(pLayout))
    {
        // Beyond the limits the table cannot hold it: no layout.
        m_bNoLayout = TRUE;
        return;
    }
    m_pGrid->SetRedraw(FALSE);
    m_layout = *pLayout;
    m_bNoLayout = FALSE;
    m_nColumns = m_layout.nColumns;
    m_nRows = m_layout.nRows;
    m_pGrid->SetRowCount(m_nRows);
    m_pGrid->SetColumnCount(m_nColumns);
    m_arRowLineFlags.RemoveAll();
    // Up to and including m_nRows, because a table of 5 rows has 6 horizontal lines. A shorter or
    // missing array just gives fewer flags.
    for (int i = 0; pRows != NULL && i <= m_nRows && i < pRows->GetSize(); i++)
        m_arRowLineFlags.Add(pRows->GetAt(i));
    m_arColumnLineFlags.RemoveAll();
    for (int i = 0; pColumns != NULL && i <= m_nColumns && i < pColumns->GetSize(); i++)
        m_arColumnLineFlags.Add(pColumns->GetAt(i));
    if (m_pPane != NULL)
    {
        m_pPane->m_crQuoteText = m_layout.crText;
        CDC* pDC = GetPaneDC();
        if (pDC != NULL)
        {
            m_pPane->PrepareDC(pDC);
            CFont font;
            font.CreateFontIndirect(&m_pPane->m_lfQuote);
            CFont* pOld = pDC->SelectObject(&font);
            const int nWide = pDC->GetTextExtent("换").cx;
            // The old font goes back before the DC is released, as the local font is destroyed at
            // the end of this block.
            pDC->SelectObject(pOld);
            ReleasePaneDC(pDC);
            // Column 1 gets six wide characters, the others four. With a 16-pixel character that
            // is 98 and 66 pixels.
            for (int c = 0; c < m_nColumns; c++)
                m_pGrid->SetColumnWidth(c, (c == 1 ? 6 : 4) * nWide + 2);
        }
        for (int r = 0; r < m_nRows; r++)
            for (int c = 0; c < m_nColumns; c++)
            {
                m_pGrid->SetItemFont(r, c, &m_pPane->m_lfQuote);
                m_pGrid->SetItemFormat(r, c, (c % 2 == 1 ? DT_RIGHT : DT_CENTER) | DT_SINGLELINE | DT_VCENTER);
                m_pGrid->SetItemFgColour(r, c, m_pPane->m_crRise);
                // Cells are stored row by row: in a table of 4 columns, row 2 column 1 is cell 9.
                const PriTableCell& cell = m_layout.cells[r * m_nColumns + c];
                // A label may fill its whole array with no terminator, so its length is measured
                // with a limit.
                if (!cell.bValue)
                    m_pGrid->SetItemText(r, c, CString(cell.szLabel, (int)strnlen(cell.szLabel, PRITABLE_NAME_SIZE)));
            }
    }
    m_pGrid->SetLineFlags(PRITABLE_LINES_VERT, &m_arColumnLineFlags, FALSE);
    m_pGrid->SetLineFlags(PRITABLE_LINES_HORZ, &m_arRowLineFlags, FALSE);
    m_pGrid->SetRedraw(TRUE);
    m_pGrid->Invalidate();
}

// ---- Live records ----------------------------------------------------------------------------------------

int CFormPriTable::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    (void)pData;
    if (m_pGrid == NULL || m_bNoLayout || m_layout.nRows <= 0 || m_layout.nColumns <= 0)
        return FALSE;
    // Types 80 and 81 reuse the item already held; other types fetch the item of the goods they
    // name. With no item there is nothing to fill from.
    if (nRecordType != 80 && nRecordType != 81)
    {
        if (wGoodsId == 0xFFFF)
            return FALSE;
        m_pPriceItem = GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
    }
    if (m_pPriceItem == NULL)
        return FALSE;
    // From here on SetPriceCell leaves a cell alone when its figure is absent, so a partial record
    // does not blank the table. The flag stays set until the next load or ApplyLayout.
    m_bLiveUpdate = TRUE;
    m_pGrid->SetRedraw(FALSE);
    Fill(m_pPriceItem->m_pGoods != NULL && m_pPriceItem->m_pGoods->m_byStockFlag == 1, FALSE);
    m_pGrid->SetRedraw(TRUE);
    m_pGrid->Invalidate();
    // Run after the fill because new texts may have widened the column counts it sizes by.
    FormatCells();
    return TRUE;
}

// ---- Fills and writers -------------------------------------------------------------------------------------

namespace
{
const int FUTURES_IDS[] = {-17, -16, -15, -14, -6, -5, -4, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 26, 27, 28};

// Decides which value ids get written at all; a cell with another id keeps its text. Id 6 is known
// for futures but not for stocks, id 14 the other way round. Ids 53 to 60 are taken for stocks
// only while online.
BOOL IsKnownId(int nId, BOOL bStock, BOOL bOffline)
{
    if (!bStock)
    {
        for (int n : FUTURES_IDS)
            if (n == nId)
                return TRUE;
        return FALSE;
    }
    if ((nId >= -13 && nId <= -1) || (nId >= 1 && nId <= 4) || nId == 8 || nId == 10 || (nId >= 14 && nId <= 28))
        return TRUE;
    return !bOffline && nId >= 53 && nId <= 60;
}
} // namespace

void CFormPriTable::SetLabelCell(int nRow, int nColumn, const PriTableCell& cell)
{
    // Copied with an extra byte for the terminator, since a label of full length carries none.
    char szLabel[PRITABLE_NAME_SIZE + 1];
    memcpy(szLabel, cell.szLabel, PRITABLE_NAME_SIZE);
    szLabel[PRITABLE_NAME_SIZE] = '\0';
    SetCell(m_pGrid, nRow, nColumn, m_pPane != NULL ? m_pPane->m_crIndicatorName : CLR_DEFAULT, LABEL_FORMAT, szLabel);
}

void CFormPriTable::Fill(BOOL bStock, BOOL bOffline)
{
    // The valid layout is what keeps the cell index below within the array.
    if (m_pGrid == NULL || !Gf_IsPriTableLayoutValid(&m_layout))
        return;
    // Set from the argument, so that a pushed record is read from the live item and not from the
    // offline one.
    m_bOfflineData = bOffline;
    m_nColumns = m_layout.nColumns;
    m_nRows = m_layout.nRows;
    m_pGrid->SetRowCount(m_nRows);
    m_pGrid->SetColumnCount(m_nColumns);
    for (int r = 0; r < m_nRows; r++)
        m_pGrid->SetRowHeight(r, ROW_HEIGHT);
    for (int r = 0; r < m_nRows; r++)
        for (int c = 0; c < m_nColumns; c++)
        {
            const PriTableCell& cell = m_layout.cells[r * m_nColumns + c];
            if (!cell.bValue)
                SetLabelCell(r, c, cell);
            else if (IsKnownId(cell.nTitleId, bStock, bOffline))
                WriteValue(cell.nTitleId, cell.nRow, cell.nColumn, bStock, bOffline);
        }
}

// Both tests count: the table limits protect arrays such as m_nColumnChars, the grid's own counts
// protect its cells.
BOOL CFormPriTable::IsWritableCell(int nRow, int nColumn) const
{
    return m_pGrid != NULL && nRow >= 0 && nRow < PRITABLE_MAX_ROWS && nColumn >= 0 && nColumn < PRITABLE_MAX_COLUMNS &&
           nRow < m_pGrid->GetRowCount() && nColumn < m_pGrid->GetColumnCount();
}

void CFormPriTable::FitColumnWidth(int nColumn, LPCTSTR lpszText)
{
    if (nColumn < 0 || nColumn >= PRITABLE_MAX_COLUMNS)
        return;
    // Keeps the widest text of a column in characters, for FormatCells. From 5, a text of 9 raises
    // it to 9 and one of 14 to the cap of 11; shorter texts change nothing. An empty text sets 7
    // whatever was held.
    const int nLength = lpszText != NULL ? (int)strlen(lpszText) : 0;
    if (nLength == 0)
    {
        m_nColumnChars[nColumn] = 7;
        return;
    }
    int n = m_nColumnChars[nColumn];
    if (nLength > n)
        n = nLength;
    m_nColumnChars[nColumn] = n > MAX_COLUMN_CHARS ? MAX_COLUMN_CHARS : n;
}

void CFormPriTable::SetPriceCell(int nRow, int nColumn, BOOL bPresent, LPCTSTR strText, COLORREF crText)
{
    // The one way by which most figures reach the grid. An absent figure changes neither the
    // cell's colour nor the column's width; a present one sets text, colour and format and may
    // widen the column.
    if (!IsWritableCell(nRow, nColumn))
        return;
    if (!bPresent)
    {
        // A pushed record keeps what the cell showed.
        if (!m_bLiveUpdate)
            m_pGrid->SetItemText(nRow, nColumn, "");
        return;
    }
    SetCell(m_pGrid, nRow, nColumn, crText, VALUE_FORMAT, strText);
    FitColumnWidth(nColumn, strText);
}

LPCTSTR CFormPriTable::PriceText(long long nValue, char* pszBuffer) const
{
    // Writes into the caller's buffer and returns that same pointer, so the result is good only as
    // long as the buffer. The value is narrowed to int first.
    const int nDecimals = m_wDecimals > 8 ? 8 : m_wDecimals;
    Gf_ScaledIntToStr((int)nValue, pszBuffer, nDecimals, (BYTE)m_nPriceUnit, TRUE);
    return pszBuffer;
}

COLORREF CFormPriTable::CompareColor(long long nValue, long long nBase) const
{
    if (m_pPane == NULL)
        return 0;
    if (nValue > nBase)
        return m_pPane->m_crRise;
    return nValue < nBase ? m_pPane->m_crFall : m_pPane->m_crEqual;
}

COLORREF CFormPriTable::RefColor(long long nValue) const
{
    // Title 10 is the reference price that quotes are coloured against. With none, the rise colour
    // is used and no comparison is made.
    const int nRef = Title(10);
    if (nRef == 0)
        return m_pPane != NULL ? m_pPane->m_crRise : 0;
    return CompareColor(nValue, nRef);
}

COLORREF CFormPriTable::TickColor(int nPrice, int* pnPrev)
{
    // Stores the new price on each call, so the colour tells of the change since the last call.
    // Prices 100, 100, 99 after a start of 0 give green, white and red.
    const int nPrev = *pnPrev;
    *pnPrev = nPrice;
    if (nPrev == 0 || nPrice > nPrev)
        return TICK_ROSE;
    return nPrice < nPrev ? TICK_FELL : TICK_SAME;
}

void CFormPriTable::WriteValue(int nId, int nRow, int nColumn, BOOL bStock, BOOL bOffline)
{
    // Turns one layout id into a figure, its text and its colour. Ids are the layout's numbering
    // and differ from the title numbers that Title takes; each case does its own mapping.
    if (!IsWritableCell(nRow, nColumn) || m_pPane == NULL)
        return;
    const COLORREF crRise = m_pPane->m_crRise;
    const CGoodsMainInfo* pGoods = GoodsRecord();
    const WORD wGoodsId = m_pPane->m_wGoodsId;
    switch (nId)
    {
    case 1:
    case 2:
    case 3:
    {
        // Ids 1, 2 and 3 are titles 7, 8 and 9. The temporary buffer lives until the SetPriceCell
        // call ends, long enough for the text to be copied into the cell.
        const int n = Title((BYTE)(nId + 6));
        SetPriceCell(nRow, nColumn, n > 0, PriceText(n, CellText().sz), RefColor(n));
        return;
    }
    case 4:
    {
        const int n = Title(10);
        SetPriceCell(nRow, nColumn, n > 0, PriceText(n, CellText().sz), crRise);
        return;
    }
    case 6:
    case 7:
    {
        // Settlement prices in the item's own format, from the item fetched anew.
        TakeGoodsRecord();
        // The record must be asked for after the fetch above, which may have changed the pointer
        // behind it.
        const CGoodsPriceItem* pRecord = PriceRecord();
        const int n = Title(nId == 6 ? 18 : 19);
        CellText strText;
        if (pRecord != NULL)
            strText = ScaledText(n, pRecord->m_byDecimals, pRecord->m_byPriceUnit);
        SetPriceCell(nRow, nColumn, pRecord != NULL && n > 0, strText, crRise);
        return;
    }
    case 9:
    case 11:
    {
        if (bStock)
            return;
        const int n = Title(nId == 9 ? 53 : 43);
        SetPriceCell(nRow, nColumn, n > 0, IntText(n), crRise);
        return;
    }
    case 8:
    case 10:
    {
        const int n = Title(nId == 8 ? 48 : 38);
        COLORREF cr = RefColor(n);
        if (!bStock)
        {
            if (pGoods != NULL && pGoods->m_byExchange == 17)
            {
                // Left before TickColor runs: a stored 0 would make the next price look like the
                // first one and colour it as a rise.
                if (n <= 0)
                {
                    SetPriceCell(nRow, nColumn, FALSE, "", 0);
                    return;
                }
                cr = TickColor(n, nId == 8 ? &m_nPrevAskPrice : &m_nPrevBidPrice);
            }
            else
                cr = CompareColor(n, Title(6));
        }
        SetPriceCell(nRow, nColumn, n > 0, PriceText(n, CellText().sz), cr);
        return;
    }
    case 14:
    case 15:
    case 16:
    case 57:
    case 58:
    case 20:
    case 21:
    case 22:
    case 53:
    case 54:
    case 17:
    case 18:
    case 19:
    case 59:
    case 60:
    case 23:
    case 24:
    case 25:
    case 55:
    case 56:
    {
        // The five levels of a side: prices against the reference, volumes as integers.
        static const struct
        {
            int nId;
            BYTE byTitle;
        } levels[] = {{14, 48}, {15, 49}, {16, 50}, {57, 51}, {58, 52}, {20, 38}, {21, 39},
                      {22, 40}, {53, 41}, {54, 42}, {17, 53}, {18, 54}, {19, 55}, {59, 56},
                      {60, 57}, {23, 43}, {24, 44}, {25, 45}, {55, 46}, {56, 47}};
        // Titles 38 to 42 and 48 to 52 are prices, the rest volumes. Id 57 finds title 51 and is
        // written as a price, id 59 finds title 56 and is written as an integer.
        for (const auto& level : levels)
        {
            if (level.nId != nId)
                continue;
            const int n = Title(level.byTitle);
            const BOOL bPrice =
                (level.byTitle >= 38 && level.byTitle <= 42) || (level.byTitle >= 48 && level.byTitle <= 52);
            if (bPrice)
                SetPriceCell(nRow, nColumn, n > 0, PriceText(n, CellText().sz), RefColor(n));
            else
                SetPriceCell(nRow, nColumn, n > 0, IntText(n), crRise);
            return;
        }
        return;
    }
    case 26:
    {
        const int n = Title(6);
        CellText strText;
        // Formatted in place first, because the mark for a closed market is then joined to the
        // finished text.
        PriceText(n, strText.sz);
        const CGoodsPriceItem* pRecord = PriceRecord();
        // A closed market shows the last price marked.
        if (pRecord != NULL && (pRecord->m_Tick.m_byFlags & TICK_FLAG_CLOSED) != 0)
            strText = Joined("$", strText);
        SetPriceCell(nRow, nColumn, n > 0, strText, RefColor(n));
        return;
    }
    case 27:
    {
        const int n = Title(13);
        SetPriceCell(nRow, nColumn, n > 0, IntText(n), crRise);
        return;
    }
    case 28:
    {
        const int nScale = AmountScale(pGoods);
        // The factor is applied by appending zeros: 345 with a factor of 100 shows as 34500.
        // Whether the cell is filled depends on the volume (title 13), not on the amount.
        SetPriceCell(nRow, nColumn, Title(13) > 0,
                 Joined(IntText(Title(15)), nScale == 100  ? "00"
                                            : nScale == 10 ? "0"
                                                           : ""),
                 crRise);
        return;
    }
    case -1:
    case -2:
    {
        // Sums five bid and five ask volumes. With 300 bid and 100 ask, id -2 shows the difference
        // 200 and id -1 shows 200 / 400 as 50.00 percent. The sums are 64-bit, since five 32-bit
        // volumes can pass the int range.
        long long nBid = 0, nAsk = 0;
        for (BYTE i = 0; i < 5; i++)
        {
            nBid += Title((BYTE)(43 + i));
            nAsk += Title((BYTE)(53 + i));
        }
        const COLORREF cr = CompareColor(nBid, nAsk);
        if (nId == -2)
        {
            SetPriceCell(nRow, nColumn, TRUE, IntText(nBid - nAsk), cr);
            return;
        }
        // Also keeps the division below from running on a zero sum.
        if (nBid + nAsk == 0)
        {
            // No orders at all: empty even on a pushed record.
            m_pGrid->SetItemText(nRow, nColumn, "");
            return;
        }
        SetPriceCell(nRow, nColumn, TRUE, TwoPlaces((double)(nBid - nAsk) / (double)(nBid + nAsk) * 100.0), cr);
        return;
    }
    case -3:
    {
        const long long nVolume = Title(13);
        const long long nAmount = (long long)Title(15) * AmountScale(pGoods);
        if (nVolume <= 0 || nAmount <= 0)
        {
            SetPriceCell(nRow, nColumn, FALSE, "", 0);
            return;
        }
        double fAverage = (double)nAmount / (double)nVolume;
        const int nHigh = Title(8), nLow = Title(9);
        // An average outside the day's range is replaced by the middle of it: with a high of 110
        // and a low of 100, a result of 500 becomes 105.
        if (fAverage < nLow || fAverage > nHigh)
            fAverage = ((double)nHigh + nLow) / 2.0;
        // Rounded to a whole price step before it is formatted and coloured, so both use the same
        // number.
        const long long nAverage = (long long)floor(fAverage + 0.5);
        SetPriceCell(nRow, nColumn, TRUE, PriceText(nAverage, CellText().sz), RefColor(nAverage));
        return;
    }
    case -4:
    case -5:
    {
        const int nRef = Title(10), nLast = Title(6);
        // Both prices are needed, as a missing one would show as a change of the full price.
        if (nRef <= 0 || nLast <= 0)
        {
            SetPriceCell(nRow, nColumn, FALSE, "", 0);
            return;
        }
        const COLORREF cr = CompareColor(nLast, nRef);
        long long nRefDec = nRef, nLastDec = nLast;
        // Digits in a fractional unit cannot be subtracted as decimals, so both prices are
        // converted first. The change of id -4 is converted back for display; the percentage of id
        // -5 needs no way back.
        if (m_nPriceUnit != 10)
        {
            nRefDec = Gf_PriceFromFraction(nRef, (BYTE)m_nPriceUnit, m_wDecimals);
            nLastDec = Gf_PriceFromFraction(nLast, (BYTE)m_nPriceUnit, m_wDecimals);
        }
        // The difference is kept without a sign and the minus is put in front of the text
        // afterwards.
        const long long nDiff = nLastDec > nRefDec ? nLastDec - nRefDec : nRefDec - nLastDec;
        const char* pszSign = nLast < nRef ? "-" : "";
        CellText strText;
        if (nId == -4)
        {
            long long nShown = nDiff;
            if (m_nPriceUnit != 10)
                nShown = Gf_PriceToFraction((int)nDiff, (BYTE)m_nPriceUnit, m_wDecimals);
            strText = Joined(pszSign, PriceText(nShown, CellText().sz));
        }
        else
        {
            // In hundredths of a percent, cut and not rounded: from 2000 to 1950 the difference is
            // 50, 50 * 10000 / 2000 is 250, shown as -2.50. The test guards against a converted
            // reference of 0.
            const long long nPercent = nRefDec > 0 ? nDiff * 10000 / nRefDec : 0;
            strText = Joined(pszSign, ScaledText(nPercent, 2, 10));
        }
        SetPriceCell(nRow, nColumn, TRUE, strText, cr);
        return;
    }
    case -6:
    {
        const int n = Title(12);
        COLORREF cr = crRise;
        const CGoodsPriceItem* pRecord = PriceRecord();
        if (!bOffline && pGoods != NULL && pGoods->m_byExchange < 11 && pRecord != NULL &&
            (pRecord->m_Tick.m_byFlags & TICK_FLAG_SELL) == 0)
            cr = m_pPane->m_crFall;
        SetPriceCell(nRow, nColumn, n > 0, IntText(n), cr);
        return;
    }
    case -7:
    {
        float fRatio = 0.0f;
        // Stays 0 without a manager, so the cell counts as absent.
        int nOk = 0;
        if (GpGoodsPriceManager != NULL)
            nOk = bOffline ? GpGoodsPriceManager->GetOffLineVolumeRatio(wGoodsId, &fRatio)
                           : GpGoodsPriceManager->GetVolumeRatio(wGoodsId, &fRatio);
        SetPriceCell(nRow, nColumn, nOk != 0, TwoPlaces(fRatio), crRise);
        return;
    }
    case -8:
    case -12:
    case -13:
    {
        const BYTE byTitle = nId == -8 ? 31 : nId == -12 ? 32 : 33;
        const long long n = Title(byTitle);
        SetPriceCell(nRow, nColumn, n > 0, ScaledText(n, 2, 10), crRise);
        return;
    }
    case -9:
    {
        // Volume per deal, with the deals taken as title 64 less title 63: 500 less 100 is 400
        // deals, and a volume of 8000 gives 20. The division runs only for a positive count.
        const DWORD dwDeals = (DWORD)(Title(64) - Title(63));
        const BOOL bPresent = (int)dwDeals > 0;
        SetPriceCell(nRow, nColumn, bPresent, bPresent ? IntText((DWORD)Title(13) / dwDeals) : CellText(), crRise);
        return;
    }
    case -10:
    case -11:
    {
        const int n = Title(nId == -10 ? 25 : 24);
        SetPriceCell(nRow, nColumn, n > 0, IntText(n), crRise);
        return;
    }
    case -14:
        SetPriceCell(nRow, nColumn, TRUE, IntText(Title(14)), crRise);
        return;
    case -15:
    case -16:
    {
        const long long nChange = Title(14);
        long long nVolume = Title(12);
        if (nVolume < 0)
            nVolume = 0;
        // Splits the last volume in two by the change in title 14. A change of 20 on a volume of
        // 100 gives 60 for id -15 and 40 for id -16; a change of -3 on 10 gives 3 and 7. The parts
        // add up to the volume, also when the halving is uneven.
        const long long nOpen = FloorHalf(nChange + nVolume);
        // A change larger than the volume would make one part negative: 120 on 100 gives 110 and
        // -10, so both cells count as absent.
        const BOOL bPresent = nVolume > 0 && nOpen >= 0 && nVolume - nOpen >= 0;
        if (nId == -15)
        {
            SetPriceCell(nRow, nColumn, bPresent, IntText(nOpen), crRise);
            m_pGrid->SetLastCellRow(nRow);
            m_pGrid->SetLastCellCol(nColumn);
        }
        else
            SetPriceCell(nRow, nColumn, bPresent, IntText(nVolume - nOpen), TICK_SAME);
        return;
    }
    case -17:
    {
        long nValue = 0;
        BOOL bOk = FALSE;
        CByteArray arIds;
        arIds.Add(58);
        if (!bOffline)
        {
            int n = 0;
            bOk = GpGoodsPriceManager != NULL && GpGoodsPriceManager->GetTitleValues(wGoodsId, arIds, &n) != 0;
            nValue = n;
        }
        else
            bOk = GpAmbrosel != NULL && GpAmbrosel->GetSingleCommodityQuote(wGoodsId, &arIds, &nValue);
        // A failed query leaves the cell as it is, during a load as well.
        if (!bOk)
            return;
        CellText strPrice;
        PriceText(nValue, strPrice.sz);
        // A negative figure is shown as an empty cell, and that empty text sets the column to 7
        // characters. The second call then widens it again if the number's own text is longer.
        SetPriceCell(nRow, nColumn, TRUE, nValue < 0 ? "" : (LPCTSTR)strPrice, crRise);
        FitColumnWidth(nColumn, strPrice);
        return;
    }
    default:
        return;
    }
}

// ---- Formatting ---------------------------------------------------------------------------------------------

void CFormPriTable::FormatCells()
{
    if (m_pGrid == NULL || m_pPane == NULL)
        return;
    m_pGrid->SetGridLines(GVL_BOTH);
    if (m_pPane->m_wGoodsId == 0xFFFF)
        return;
    // Fetched again so that the record pointers match the pane's current goods after each format.
    TakeGoodsRecord();
    m_pGrid->SetGridBkColor(m_pPane->m_crBackground);
    m_pGrid->SetTextBkColor(m_pPane->m_crBackground);
    m_pGrid->SetGridLineColor(m_pPane->m_crGrid);
    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return;
    m_pPane->PrepareDC(pDC);
    CFont font;
    font.CreateFontIndirect(&m_pPane->m_lfQuote);
    CFont* pOld = pDC->SelectObject(&font);
    const CSize sizeWide = pDC->GetTextExtent("换");
    const int nDigit = pDC->GetTextExtent("5").cx;
    // Measuring is finished here; the font must be out of the DC before it is released and the
    // font destroyed.
    pDC->SelectObject(pOld);
    ReleasePaneDC(pDC);
    const int C = sizeWide.cx, H = abs(sizeWide.cy);
    const int nKind = g_nOsVersion;
    const int nColumns = m_pGrid->GetColumnCount();
    for (int c = 0; c < nColumns && c < PRITABLE_MAX_COLUMNS; c++)
    {
        if (m_nColumnChars[c] <= 0)
            m_nColumnChars[c] = 5;
        const int n = m_nColumnChars[c];
        int nWidth = 0;
        // Odd columns hold figures and are sized by digits, even ones hold labels and are sized by
        // wide characters. With 7 characters of 8 pixels an odd column gets 70 for kinds 1 and 2,
        // 76 for kind 5 and 62 otherwise. Below 45 pixels the width of three wide characters plus
        // 2 is used.
        if (c % 2 == 1)
        {
            nWidth = nKind == 1 || nKind == 2 ? (n + 1) * nDigit + 6
                     : nKind == 5             ? (n + 1) * nDigit + 12
                                              : n * nDigit + 6;
            if (nWidth < 45)
                nWidth = 3 * C + 2;
        }
        else
            nWidth = nKind == 1 || nKind == 2 ? 4 * C : nKind == 5 ? 4 * C + 6 : 3 * C + 7;
        m_pGrid->SetColumnWidth(c, nWidth);
    }
    const int nRows = m_pGrid->GetRowCount();
    for (int r = 0; r < nRows; r++)
    {
        m_pGrid->SetRowHeight(r, H + (nKind == 5 ? 4 : 2));
        for (int c = 0; c < nColumns; c++)
        {
            m_pGrid->SetItemFont(r, c, &m_pPane->m_lfQuote);
            // Indexed by the layout's column count, which may differ from the grid's, hence the
            // bounds tests. Only labels are recoloured; figures keep the colour WriteValue gave
            // them.
            const int nIndex = r * m_layout.nColumns + c;
            if (c < m_layout.nColumns && r < m_layout.nRows && nIndex < PRITABLE_MAX_CELLS &&
                !m_layout.cells[nIndex].bValue)
                m_pGrid->SetItemFgColour(r, c, m_pPane->m_crIndicatorName);
        }
    }
    // Last, because it stretches the widths and heights set above.
    FillGridWindow();
    m_pGrid->Invalidate();
}

void CFormPriTable::FillGridWindow()
{
    CRect rect;
    m_pGrid->GetClientRect(&rect);
    // Columns widen in proportion to their own widths, rows evenly; each edge
    // is placed from the sums, so the last one meets the window's edge.
    const int nColumns = m_pGrid->GetColumnCount();
    long long nWidths = 0;
    for (int c = 0; c < nColumns; c++)
        nWidths += m_pGrid->GetColumnWidth(c);
    // Only widens: columns that already fill or pass the window keep their widths.
    if (nColumns > 0 && nWidths > 0 && rect.Width() > nWidths)
    {
        long long nOwn = 0;
        int nEdge = 0;
        for (int c = 0; c < nColumns; c++)
        {
            // The own width is read before it is replaced. Widths 50, 100 and 50 in a window of
            // 300 put the edges at 75, 225 and 300, so the columns become 75, 150 and 75.
            nOwn += m_pGrid->GetColumnWidth(c);
            const int nNext = (int)(nOwn * rect.Width() / nWidths);
            m_pGrid->SetColumnWidth(c, nNext - nEdge);
            nEdge = nNext;
        }
    }
    const int nRows = m_pGrid->GetRowCount();
    long long nHeights = 0;
    for (int r = 0; r < nRows; r++)
        nHeights += m_pGrid->GetRowHeight(r);
    if (nRows > 0 && rect.Height() > nHeights)
    {
        const long long nSpare = rect.Height() - nHeights;
        int nEdge = 0;
        long long nOwn = 0;
        for (int r = 0; r < nRows; r++)
        {
            nOwn += m_pGrid->GetRowHeight(r);
            // Three rows of 18 in a height of 64 leave 10 to spare. The edges fall at 21, 42 and
            // 64, so the last row takes the odd pixel.
            const int nNext = (int)(nOwn + nSpare * (r + 1) / nRows);
            m_pGrid->SetRowHeight(r, nNext - nEdge);
            nEdge = nNext;
        }
    }
}

// ---- Printing -------------------------------------------------------------------------------------------------

void CFormPriTable::PrintTable(CDC* pDC)
{
    // Prints the texts the grid holds at this moment, so a table not yet drawn on screen prints
    // nothing.
    if (m_pGrid == NULL || m_pPane == NULL)
        return;
    const CRect rcSaved = m_rectPlot;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CFont font;
    font.CreateFontIndirect(&m_pPane->m_lfQuote);
    CFont* pOldFont = pDC->SelectObject(&font);
    const int nRows = m_pGrid->GetRowCount();
    const int nColumns = m_pGrid->GetColumnCount();
    // One more edge than columns: column c lies between x[c] and x[c + 1].
    std::vector<int> x(nColumns + 1, m_rectPlot.left);
    int H = 0;
    for (int c = 1; c <= nColumns; c++)
    {
        int nRight = x[c - 1];
        for (int r = 0; r < nRows; r++)
        {
            const CSize size = pDC->GetTextExtent(m_pGrid->GetItemText(r, c - 1));
            // A column is twice as wide as its widest text and every row twice as high as the
            // tallest, which gives the margins used when the texts are placed.
            if (x[c - 1] + 2 * size.cx > nRight)
                nRight = x[c - 1] + 2 * size.cx;
            if (2 * abs(size.cy) > H)
                H = 2 * abs(size.cy);
        }
        x[c] = nRight;
    }
    // The title just above the table.
    CString strName;
    if (CGoodsPriceExItem* pItem = m_pPane->GetPriceItem())
        if (pItem->m_pGoods != NULL)
            strName = CString(pItem->m_pGoods->m_szName,
                              (int)strnlen(pItem->m_pGoods->m_szName, sizeof(pItem->m_pGoods->m_szName)));
    // Offline the pane may have no live item, so the name is looked up by goods id.
    if (strName.IsEmpty() && !IsOnline() && GpAmbrosel != NULL)
        if (CGoodsMainInfo* pGoods = GpAmbrosel->GetGoodsMainInfo(m_pPane->m_wGoodsId))
            strName = CString(pGoods->m_szName, (int)strnlen(pGoods->m_szName, sizeof(pGoods->m_szName)));
    CString strTitle;
    strTitle.Format("格式报价 -- %s", (LPCTSTR)strName);
    const int nTitleHeight = abs(pDC->GetTextExtent(strTitle).cy);
    const int nTop = m_rectPlot.top - 2 * nTitleHeight;
    pDC->SetTextColor(0);
    // y runs upwards: a text's reference point is its top.
    const int nTitleWidth = pDC->GetTextExtent(strTitle).cx;
    // Centred over the table. With a plot top of 1000 and a title height of 20 the title runs from
    // 990 down to 970 and the table starts at 960.
    pDC->TextOut((x[0] + x[nColumns] - nTitleWidth) / 2, m_rectPlot.top - nTitleHeight / 2, strTitle);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* pOldPen = pDC->SelectObject(&pen);
    // Inclusive bounds here and in the column loop draw the closing line at the bottom and at the
    // right.
    for (int r = 0; r <= nRows; r++)
    {
        pDC->MoveTo(x[0], nTop - H * r);
        pDC->LineTo(x[nColumns], nTop - H * r);
    }
    for (int c = 0; c <= nColumns; c++)
    {
        pDC->MoveTo(x[c], nTop);
        pDC->LineTo(x[c], nTop - H * nRows);
    }
    // The pen and later the font leave the DC before their local objects are destroyed.
    pDC->SelectObject(pOldPen);
    for (int r = 0; r < nRows; r++)
        for (int c = 1; c <= nColumns; c++)
        {
            // Right-aligned in the cell less its right fifth, centred in the row.
            const CString strText = m_pGrid->GetItemText(r, c - 1);
            if (strText.IsEmpty())
                continue;
            const CSize size = pDC->GetTextExtent(strText);
            // In a cell from 100 to 200 the text ends at 180; a text 30 wide starts at 150.
            const int nRight = x[c] - (x[c] - x[c - 1]) / 5;
            pDC->TextOut(nRight - size.cx, nTop - H * r - (H - abs(size.cy)) / 2, strText);
        }
    pDC->SelectObject(pOldFont);
    pDC->SetBkMode(nOldMode);
    m_rectPlot = rcSaved;
}
