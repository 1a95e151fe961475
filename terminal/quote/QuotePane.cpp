/*
 * Runs a quote list window: a list of titles gives the columns, a list of goods gives the rows,
 * and both are laid out in the grid m_grid. Grid row 0 is the header and column 0 the row marker,
 * so title index i sits in grid column i + 1; m_pTitleColumn maps a title id back to that column.
 * Sizing and scrolling both lead to CountVisibleRows, which works from m_nTopRow and rebuilds
 * m_arVisible, pointers into m_pItems used by the row lookups. Those pointers must be dropped
 * whenever m_pItems is reset or freed. Serialize writes and reads one fixed field order, and after
 * a read ApplyLoadedInvariants brings counts and indexes back into range.
 */
#include "QuotePane.h"
#include "QuoteValueHelpers.h"

#include "DataExchange.h"
#include "DataHeap.h"
#include "Exception.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "Page.h"
#include "PaneServices.h"
#include "QuoteIds.h"
#include "StdioFile.h"
#include "TimerManager.h"
#include "TitleColorTable.h"
#include "TitleManager.h"
#include "UserDir.h"
#include "WinApp.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <set>

IMPLEMENT_SERIAL(CQuotePane, CPane, 0)

PFN_SELECT_TITLE_GROUP Gf_SelectTitleGroupByDialog = NULL;

// clang-format off
BEGIN_MESSAGE_MAP(CQuotePane, CPane)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_INITMENUPOPUP()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_QUOTE_RELOAD, OnQuoteReload)
    ON_MESSAGE(WM_QUOTE_PAINTPUSHED, OnPaintPushed)
    ON_MESSAGE(WM_QUOTE_LINKPANE, OnLinkPane)
    ON_COMMAND_RANGE(ID_QUOTE_TITLEGROUP_SYSTEM, ID_QUOTE_TITLEGROUP_FOREX, OnTitleGroupCommand)
    ON_COMMAND(ID_QUOTE_TITLEGROUP_SELECT, OnTitleGroupDialog)
    ON_COMMAND(ID_QUOTE_GRIDLINES, OnGridLines)
    ON_COMMAND(ID_QUOTE_COLORS, OnQuoteColors)
    ON_COMMAND(ID_QUOTE_PERIOD_START, OnPeriodStatistics)
    ON_COMMAND(ID_QUOTE_PERIOD_END, OnEndPeriodStatistics)
    ON_COMMAND(ID_QUOTE_SELECT_TITLES, OnSelectTitles)
    ON_COMMAND(ID_QUOTE_SELECT_GOODS, OnSelectGoods)
    ON_COMMAND(ID_QUOTE_REMOVE_GOODS, OnRemoveFocusGoods)
    ON_COMMAND(ID_QUOTE_SELECT_GOODSGROUP, OnSelectGoodsGroup)
    ON_COMMAND(ID_QUOTE_SELECT_TITLEGROUP, OnSelectTitleGroup)
    ON_COMMAND_RANGE(ID_QUOTE_GOODSGROUP_NAME, ID_QUOTE_GOODSGROUP_NAME, OnGroupName)
    ON_COMMAND_RANGE(ID_QUOTE_TITLEGROUP_NAME, ID_QUOTE_TITLEGROUP_NAME, OnGroupName)
    ON_COMMAND(ID_QUOTE_REMOVE_COLUMN, OnRemoveFocusColumn)
    ON_COMMAND_RANGE(ID_QUOTE_FREEZE_COLUMN, ID_QUOTE_FREEZE_COLUMN, OnFreezeColumn)
    ON_COMMAND_RANGE(ID_QUOTE_UNFREEZE_COLUMN, ID_QUOTE_UNFREEZE_COLUMN, OnFreezeColumn)
    ON_COMMAND(ID_QUOTE_REPLACE_TITLE, OnReplaceTitle)
    ON_MESSAGE(WM_QUOTE_MOVECOLUMN, OnMoveColumnMessage)
    ON_MESSAGE(WM_QUOTE_REMOVECOLUMN, OnRemoveColumnMessage)
    ON_WM_RBUTTONUP()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_QUOTE_EDITBEGIN, OnEditBeginMessage)
    ON_MESSAGE(WM_QUOTE_EDITEND, OnEditEndMessage)
    ON_COMMAND(ID_QUOTE_LINK, OnLinkCommand)
    ON_COMMAND(ID_QUOTE_FONT_LARGER, OnFontLarger)
    ON_COMMAND(ID_QUOTE_FONT_SMALLER, OnFontSmaller)
    ON_COMMAND(ID_QUOTE_HEADER_ROW, OnHeaderRow)
    ON_COMMAND(ID_QUOTE_ROW_MARKER, OnRowMarker)
    ON_COMMAND(ID_QUOTE_VSCROLLBAR, OnVScrollBarCommand)
    ON_COMMAND(ID_QUOTE_HSCROLLBAR, OnHScrollBarCommand)
    ON_COMMAND(ID_QUOTE_PAGE_TURN, OnPageTurn)
    ON_COMMAND(ID_QUOTE_PAGE_INTERVAL, OnPageTurnInterval)
    ON_COMMAND(ID_QUOTE_COLUMN_SCROLL, OnColumnScroll)
    ON_COMMAND(ID_QUOTE_COLUMN_INTERVAL, OnColumnScrollInterval)
    ON_COMMAND(ID_QUOTE_SORT, OnSortDialog)
    ON_COMMAND(ID_QUOTE_BACKGROUND_INFO, OnBackgroundInfo)
    ON_COMMAND(ID_QUOTE_INDICATOR, OnIndicatorCommand)
    ON_COMMAND(ID_QUOTE_PRINT, OnPrintCommand)
    ON_COMMAND(ID_QUOTE_CELL_FONT, OnCellFontCommand)
    ON_COMMAND(ID_QUOTE_HEADER_FONT, OnHeaderFontCommand)
    ON_COMMAND(ID_QUOTE_SIZES, OnSizesCommand)
    ON_COMMAND(ID_QUOTE_ROW_HEIGHT, OnRowHeightCommand)
END_MESSAGE_MAP()
// clang-format on

namespace
{
// DT_VCENTER is 4 and DT_SINGLELINE is 32; adding 0, 1 or 2 for left, center or right gives 36, 37
// and 38.
const int ALIGN_LEFT = 36;   // DT_LEFT | DT_VCENTER | DT_SINGLELINE
const int ALIGN_CENTER = 37; // DT_CENTER | DT_VCENTER | DT_SINGLELINE
const int ALIGN_RIGHT = 38;  // DT_RIGHT | DT_VCENTER | DT_SINGLELINE
const int ROW_MARKER_WIDTH = 18;
// Image numbers passed to SetCellImage. A mark is cleared by setting the blank image, as
// ClearCellMark and SetCurrentRow do.
const int IMAGE_DESCENDING = 0;
const int IMAGE_ASCENDING = 1;
const int IMAGE_BLANK = 2;
const int IMAGE_CURRENT_ROW = 3;

// The result can be NULL when no application object exists, so callers test it before they touch
// the profile.
CWinApp* App()
{
    return AfxGetApp();
}

// Tells a real number from text that ParseBoundedNumber would quietly read as 0. Empty text does
// not count as digits.
BOOL IsDigits(const CString& str)
{
    if (str.IsEmpty())
        return FALSE;
    // The cast keeps bytes above 127, as in multi-byte text, from reaching isdigit as negative
    // values, for which its behavior is undefined.
    for (int i = 0; i < str.GetLength(); i++)
        if (!isdigit((unsigned char)str[i]))
            return FALSE;
    return TRUE;
}

// A number of a settings line, taken only when it fits in [nMin, nMax].
BOOL ParseBoundedNumber(CString str, int nMin, int nMax, int& nValue)
{
    str.Trim();
    const char* p = str;
    char* pEnd = NULL;
    // Text after the number is ignored, so "12abc" gives 12. A number too large for a long comes
    // back as the largest long and then fails the range check.
    long l = strtol(p, &pEnd, 10);
    // Text that does not start with a number counts as 0, so it is accepted when nMin is 0 and
    // refused when nMin is 1. On refusal nValue keeps its old content.
    if (pEnd == p)
        l = 0;
    if (l < nMin || l > nMax)
        return FALSE;
    nValue = (int)l;
    return TRUE;
}

// Reads the leading digits after any blanks: "3x" gives 3, while empty text, a word or a signed
// number such as "-1" gives 0.
int ParseFlash(const CString& str)
{
    CString s = str;
    s.TrimLeft();
    if (s.IsEmpty() || !isdigit((unsigned char)s[0]))
        return 0;
    return atoi(s);
}
} // namespace

// ---- Settings files ---------------------------------------------------------------------------------

void Gf_ParseTitleAlignLine(const CString& strLine, int* pnTitleAlign)
{
    // A line has the form word, colon, title ids. "Left:3,5,7" sets slots 3, 5 and 7 to 36. A line
    // with no colon, or with nothing before it, changes nothing.
    int nColon = strLine.Find(':');
    if (nColon < 1)
        return;
    CString strWord = strLine.Left(nColon);
    // Words other than Left and Right, compared without regard to case, mean centered.
    int nAlign = ALIGN_CENTER;
    if (strWord.CompareNoCase("Left") == 0)
        nAlign = ALIGN_LEFT;
    else if (strWord.CompareNoCase("Right") == 0)
        nAlign = ALIGN_RIGHT;
    CString strRest = strLine.Mid(nColon + 1);
    int nStart = 0;
    for (;;)
    {
        int nComma = strRest.Find(',', nStart);
        int nValue;
        // No further comma means this is the tail of the list. An empty tail after a closing comma
        // reads as 0, which the lower bound of 1 refuses, so "Left:3," sets slot 3 alone.
        if (nComma < 0)
        {
            // The last element counts from 1.
            if (ParseBoundedNumber(strRest.Mid(nStart), 1, 254, nValue))
                pnTitleAlign[nValue] = nAlign;
            break;
        }
        if (ParseBoundedNumber(strRest.Mid(nStart, nComma - nStart), 0, 254, nValue))
            pnTitleAlign[nValue] = nAlign;
        // The next search starts behind the comma, so the loop moves forward on each pass and ends
        // at the last element.
        nStart = nComma + 1;
    }
}

// Parses one line such as "12(3,7)": title 12, flash 3, compare title 7. It returns TRUE only when
// rule was filled. bInComment belongs to the caller and must be kept between lines, because a
// comment block can span several of them.
BOOL Gf_ParseTitleColorLine(const CString& strLine, BOOL& bInComment, TitleColorRule& rule)
{
    BOOL bOpens = strLine.Find("/*") >= 0;
    BOOL bCloses = strLine.Find("*/") >= 0;
    // The closing mark is tested first, so a line that both opens and closes a comment leaves the
    // comment state off. The whole line is skipped, including any text outside the marks.
    if (bCloses)
    {
        bInComment = FALSE;
        return FALSE;
    }
    if (bOpens)
    {
        bInComment = TRUE;
        return FALSE;
    }
    if (bInComment)
        return FALSE;
    // The title id must stand before the parenthesis; a line that starts with one, or has none, is
    // no rule.
    int nParen = strLine.Find('(');
    if (nParen < 1)
        return FALSE;
    CString strTitle = strLine.Left(nParen);
    strTitle.Trim();
    if (strTitle.IsEmpty())
        return FALSE;
    CString strRest = strLine.Mid(nParen + 1);
    int nFlash = 0;
    CString strCompare;
    int nComma = strRest.Find(',');
    // Two-part form. In "12(3,7)" the rest is "3,7)", the comma is at 1, the flash text is "3" and
    // the compare text "7". With nothing before the comma, as in "12(,7)", the other branch runs
    // and gives flash 0 and no compare title.
    if (nComma >= 1)
    {
        nFlash = ParseFlash(strRest.Left(nComma));
        CString strAfter = strRest.Mid(nComma + 1);
        int nClose = strAfter.Find(')');
        if (nClose >= 1)
        {
            strCompare = strAfter.Left(nClose);
            strCompare.Trim();
        }
    }
    else
    {
        // One-part form: "12(3)" cuts the rest "3)" at the parenthesis and gives flash 3. Without
        // an end mark the whole rest is parsed.
        int nEnd = strRest.FindOneOf(";),");
        nFlash = ParseFlash(nEnd >= 0 ? strRest.Left(nEnd) : strRest);
    }
    // The title id and the compare title are bytes: larger numbers are not titles.
    int nTitle;
    // The digit test is needed as well as the range: the bounded parser alone would take a word as
    // title 0.
    if (!IsDigits(strTitle) || !ParseBoundedNumber(strTitle, 0, 255, nTitle))
        return FALSE;
    rule.m_byTitleId = (BYTE)nTitle;
    rule.m_nFlash = nFlash;
    int nCompare;
    // 255 stands for no compare title. It stays when the compare text is missing, is not all
    // digits or is above 255.
    rule.m_byCompareTitle = 255;
    if (IsDigits(strCompare) && ParseBoundedNumber(strCompare, 0, 255, nCompare))
        rule.m_byCompareTitle = (BYTE)nCompare;
    return TRUE;
}

// ---- Construction and destruction ---------------------------------------------------------------

CQuotePane::CQuotePane()
    : CPane(QUOTEPANE_TEMPLATE), m_bColumnScroll(0), m_nStatSortColumn(0), m_nColumnScrollSecs(10), m_bLaidOut(0),
      m_pItems(NULL), m_mapSubstitutes(10), m_pTitles(NULL), m_pTitleColumn(NULL), m_lstFlashes(10),
      m_lstLinkedCharts(10), m_bFreshRows(0), m_nColumns(1), m_nRows(1), m_bGroupMarked(0), m_pFormat(NULL),
      m_nSortInterval(60), m_nPageSecs(10), m_bRowMarker(1), m_bVScrollBar(1), m_bHScrollBar(0), m_nCurRow(1),
      m_pSortOrder(NULL), m_nTopRow(1), m_nVisibleRows(0), m_nClientHeight(0), m_bEditIdle(1), m_nSortTitle(0),
      m_nSortDir(0), m_bRefreshing(0), m_nQuotePackets(0), m_bPaintPosted(FALSE), m_bBusy(0), m_bFilterGroup(0), m_bAutoResort(0), m_nHeaderHeight(15),
      m_bEditing(0), m_nSavedScrollPos(0), m_bEditEndDone(1), m_nMode(1), m_nRowOrder(0), m_nSysGroupId(-1),
      m_bSysTitleGroup(0), m_nGroupMode(1), m_bItemsSaved(0)
{
    m_nPaneType = PANE_TYPE_QUOTE;
    // This block comes from the data heap and goes back to it in the destructor; it must not be
    // released with delete. It is obtained before ResetContent, which clears it through
    // ResetTitleList.
    m_pTitleColumn = (BYTE*)Gf_GetDataHeap()->Alloc(QUOTE_TITLE_SLOTS);
    LoadPaneMenu(PANE_TYPE_QUOTE);
    NONCLIENTMETRICSA ncm;
    memset(&ncm, 0, sizeof(ncm));
    // SystemParametersInfo requires the structure size to be filled in before the call. If the
    // call fails, m_lfBase stays all zero.
    ncm.cbSize = sizeof(ncm);
    memset(&m_lfBase, 0, sizeof(m_lfBase));
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
        m_lfBase = ncm.lfMessageFont;
    // Creates the title list, the row list and the format, so the pane has one column and at least
    // one row before anything is loaded.
    ResetContent();
    LoadConstructionDefaults();
}

void CQuotePane::LoadConstructionDefaults()
{
    // Transfer mode of the price requests.
    CString strMode("ASYNC");
    if (App() != NULL)
    {
        // The value is cut to nine characters and written straight back, so the entry exists in
        // the profile after the first run even if it was missing.
        strMode = App()->GetProfileString("TransferModel", "Quote", "ASYNC").Left(9);
        App()->WriteProfileString("TransferModel", "Quote", strMode);
    }
    // Only SYNC, in either case, selects mode 1; any other text falls back to mode 2.
    m_nTransferMode = strMode.CompareNoCase("SYNC") == 0 ? 1 : 2;

    // The alignment file lists just the titles it wants changed, so each slot starts centered. If
    // the file cannot be opened, this is the result.
    for (int i = 0; i < QUOTE_TITLE_SLOTS; i++)
        m_nTitleAlign[i] = ALIGN_CENTER;
    CStdioFile file;
    CString strLine;
    if (file.Open(Gf_GetUserFilePath("Data\\System\\TitleAlign.txt"), CFile::modeRead | CFile::typeText))
    {
        while (file.ReadString(strLine))
            Gf_ParseTitleAlignLine(strLine, m_nTitleAlign);
        file.Close();
    }

    // This method also runs after a failed load, when the array may already hold rules. The array
    // stores plain pointers, so the objects are deleted before the array is emptied.
    for (INT_PTR i = 0; i < m_arTitleRules.GetSize(); i++)
        delete (TitleColorRule*)m_arTitleRules[i];
    m_arTitleRules.RemoveAll();
    CStdioFile colorFile;
    if (colorFile.Open(Gf_GetUserFilePath("Data\\System\\DefTitleColor.txt"), CFile::modeRead | CFile::typeText))
    {
        // Declared outside the loop because a comment block opened on one line has to stay open
        // for the following lines.
        BOOL bInComment = FALSE;
        while (colorFile.ReadString(strLine))
        {
            TitleColorRule rule;
            if (Gf_ParseTitleColorLine(strLine, bInComment, rule))
                m_arTitleRules.Add(new TitleColorRule(rule));
        }
        colorFile.Close();
    }
}

CQuotePane::~CQuotePane()
{
    // Cells noted in a packet that did not end are not painted any more.
    Gf_DropNotedCells(m_grid);
    // 0xFFFF means there is no goods to hand over. It is replaced only when the current row has an
    // item that is not an empty row, and without it no pane parameters are passed on.
    WORD wGoodsId = 0xFFFF;
    CommodityItem* pItem = NULL;
    if (m_pItems != NULL && !m_pItems->IsEmpty() && m_pItems->GetItem(m_nCurRow, &pItem) &&
        pItem->m_wGoodsId != EMPTY_GOODS_ID)
        wGoodsId = pItem->m_wGoodsId;
    if (wGoodsId != 0xFFFF)
    {
        QuotePaneParam param;
        // A title group that no longer exists is handed over as an empty name, and an empty name
        // counts as a system group below.
        BOOL bKnown = GpTitleGroups != NULL && GpTitleGroups->IsGroupExist(m_strTitleGroup);
        param.m_strTitleGroup = bKnown ? m_strTitleGroup : CString();
        param.m_wGoodsId = wGoodsId;
        param.m_nStartRow = (short)m_nTopRow;
        param.m_nSysGroupId = m_nSysGroupId;
        param.m_nGroupMode = m_nGroupMode;
        param.m_strGoodsGroup = m_strGoodsGroup;
        BOOL bSysTitle = param.m_strTitleGroup.IsEmpty() ||
                         (GpTitleGroups != NULL && GpTitleGroups->IsSystemGroup(param.m_strTitleGroup));
        m_bSysTitleGroup = bSysTitle;
        param.m_bSysTitleGroup = bSysTitle;
        param.m_bValid = 1;
        if (GpPaneFrameService != NULL)
            GpPaneFrameService->SetQuotePaneParam(param);
    }
    // Comes after the parameters are built, since they depend on an item that m_pItems holds.
    FreeContent();
    if (m_pTitleColumn != NULL)
        Gf_GetDataHeap()->Free(m_pTitleColumn);
    m_pTitleColumn = NULL;
    POSITION pos = m_mapSubstitutes.GetStartPosition();
    while (pos != NULL)
    {
        WORD wKey = 0;
        void* p = NULL;
        m_mapSubstitutes.GetNextAssoc(pos, wKey, p);
        delete (RowSubstitute*)p;
    }
    m_mapSubstitutes.RemoveAll();
    m_mapPendingFlashes.clear();
    while (!m_lstFlashes.IsEmpty())
        delete (FlashRecord*)m_lstFlashes.RemoveHead();
    delete[] m_pSortOrder;
    m_pSortOrder = NULL;
    if (GpTimerManager != NULL && GetSafeHwnd() != NULL)
        GpTimerManager->DeleteUnit(this);
    if (App() != NULL)
    {
        // Read with default 1 and written back as text, which leaves the entry present in the
        // profile.
        int nValue = (int)App()->GetProfileInt("AskBidColor", "InterNationalCommon", 1);
        CString strValue;
        strValue.Format("%d", nValue);
        App()->WriteProfileString("AskBidColor", "InterNationalCommon", strValue);
    }
    for (INT_PTR i = 0; i < m_arTitleRules.GetSize(); i++)
        delete (TitleColorRule*)m_arTitleRules[i];
    m_arTitleRules.RemoveAll();
}

// Releases titles, rows and format and sets the pointers to NULL, so a second call is harmless and
// the reset methods know to create new objects.
void CQuotePane::FreeContent()
{
    if (m_pTitles != NULL)
    {
        // CObArray does not delete its elements; the pane owns the title objects and frees them
        // one by one.
        for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
            delete m_pTitles->GetAt(i);
        delete m_pTitles;
        m_pTitles = NULL;
    }
    delete m_pItems;
    m_pItems = NULL;
    delete m_pFormat;
    m_pFormat = NULL;
    // These entries point at items of the list just deleted.
    m_arVisible.RemoveAll();
}

// ---- Resets ----------------------------------------------------------------------------------------

void CQuotePane::ResetTitleList()
{
    // Leaves the list with one fresh entry instead of none, so there is at least one column to
    // show. AddTitles removes a lone entry whose title id is NO_TITLE before it adds real titles.
    if (m_pTitles == NULL)
        m_pTitles = new CObArray;
    for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
        delete m_pTitles->GetAt(i);
    m_pTitles->RemoveAll();
    m_pTitles->Add(new CTitleInfo);
    m_nColumns = 1;
    // Slot value 0 means the title is not shown. It must be cleared together with the list, or
    // AddTitles would skip titles it believes are present.
    if (m_pTitleColumn != NULL)
        memset(m_pTitleColumn, 0, QUOTE_TITLE_SLOTS);
}

void CQuotePane::ResetRows()
{
    if (m_pItems == NULL)
        m_pItems = new CCommodityItemMgr;
    m_pItems->Reset();
    // An empty list still counts as one row, which keeps the current and top row, both starting at
    // 1, within range.
    m_nRows = m_pItems->IsEmpty() ? 1 : m_pItems->GetCount();
    // The old entries point at items from before the reset; CountVisibleRows builds new ones.
    m_arVisible.RemoveAll();
}

void CQuotePane::ResetFormat()
{
    if (m_pFormat == NULL)
        m_pFormat = new CQTPaneFormat;
    m_pFormat->SetDefaults();
}

void CQuotePane::ResetContent()
{
    ResetTitleList();
    ResetRows();
    ResetFormat();
}

// ---- Grid set-up -----------------------------------------------------------------------------------

void CQuotePane::DoDataExchange(CDataExchange* pDX)
{
    CPane::DoDataExchange(pDX);
    DDX_Control(pDX, QUOTEPANE_GRID_ID, m_grid);
    // The exchange also runs to save and validate. The grid is set up only in the other direction,
    // after DDX_Control has attached its window.
    if (!pDX->m_bSaveAndValidate)
    {
        m_grid.SetOwnerPane(this);
        InitialGridSetup();
    }
}

void CQuotePane::OnInitialUpdate()
{
    CPane::OnInitialUpdate();
}

void CQuotePane::InitialGridSetup()
{
    // Drawing stays off through the whole set-up, so the half-built grid is not shown between the
    // steps.
    m_grid.SetRedraw(FALSE);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetFixedRowCount(1);
    // The row and column counts come first because the steps below address cells, rows and columns
    // that must exist.
    ResizeGrid();
    ApplyHeaderFont(-1);
    FillHeaderRow();
    ApplyCellAlignment(TRUE, -1, -1);
    ApplyCellFont(-1, -1);
    SetCurrentRow(m_nCurRow);
    // Row order 2 is timed paging and 1 is sorted; for the other orders the rows stay as they are.
    if (m_nRowOrder == 2)
        SetTimedMode(TRUE);
    else if (m_nRowOrder == 1)
        ApplySort(m_nSortTitle, TRUE, 0);
    m_grid.SetRedraw(TRUE);
}

void CQuotePane::ResizeGrid()
{
    // One is added for the header row and one for the marker column: 20 goods and 6 titles make a
    // grid of 21 by 7.
    m_grid.SetRowCount(m_nRows + 1);
    m_grid.SetColumnCount(m_nColumns + 1);
    ApplyHeaderHeight();
    ApplyRowHeight(-1, m_nRows);
    m_grid.SetColWidth(0, ROW_MARKER_WIDTH);
    ApplyColumnWidths(-1, 0);
}

void CQuotePane::ApplyRowHeight(int nFirstRow, int nLastRow)
{
    if (m_pFormat == NULL)
        return;
    // A negative first row stands for all data rows. Row 0 is left out, since the header has a
    // height of its own.
    if (nFirstRow < 0)
    {
        nFirstRow = 1;
        nLastRow = m_nRows;
    }
    // The second bound lets callers pass a last row beyond the grid's current size.
    for (int nRow = nFirstRow; nRow <= nLastRow && nRow < m_grid.GetRowCount(); nRow++)
        m_grid.SetRowHeight(nRow, m_pFormat->m_nRowHeight);
}

void CQuotePane::ApplyHeaderHeight()
{
    LoadQuoteColors();
    if (m_grid.GetRowCount() > 0)
        m_grid.SetRowHeight(0, m_nHeaderHeight);
}

// With nColumn at 0 or above, sets the width of that one title, counted from 0. With a negative
// nColumn, works out the width of every title and ignores nWidth.
void CQuotePane::ApplyColumnWidths(int nColumn, int nWidth)
{
    if (m_pTitles == NULL)
        return;
    // With nColumn at 0 or above, sets the width of that one title, counted from 0. With a
    // negative nColumn the loop below works out the width of each title and nWidth is not used.
    if (nColumn >= 0)
    {
        if (nColumn >= m_pTitles->GetSize())
            return;
        CTitleInfo* pInfo = (CTitleInfo*)m_pTitles->GetAt(nColumn);
        // Nothing is written when the grid already has this width, neither to the grid nor to the
        // title.
        if (m_grid.GetColWidth(nColumn + 1) != nWidth)
        {
            m_grid.SetColWidth(nColumn + 1, nWidth);
            pInfo->m_nWidth = nWidth;
        }
        return;
    }
    // While a page is loading the color table is left aside, so the widths stored with the titles
    // take effect instead of the table's.
    BOOL bLoading = CPage::GetLoadingPage() != NULL;
    int nHeaderSize = m_pFormat != NULL ? (int)m_pFormat->m_fHeaderSize : 16;
    for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
    {
        CTitleInfo* pInfo = (CTitleInfo*)m_pTitles->GetAt(i);
        int nNewWidth = -1;
        const TITLE_COLOR_ENTRY* pEntry = NULL;
        // Title ids count from 1 and table entries from 0, hence the range test and the minus one.
        if (!bLoading && GpTitleColorTable != NULL && pInfo->m_byTitleId >= 1 &&
            pInfo->m_byTitleId <= TITLE_COLOR_COUNT)
            pEntry = GpTitleColorTable->GetEntry(pInfo->m_byTitleId - 1);
        // The order of choice is the table's width, then a stored width above 30, then one
        // computed from the title's length. The table's width goes to the grid alone; m_nWidth
        // takes it over later in SaveGridState.
        if (pEntry != NULL && pEntry->m_dwWidth != 0)
            nNewWidth = (int)pEntry->m_dwWidth;
        else if (pInfo->m_nWidth > 30)
            nNewWidth = pInfo->m_nWidth;
        else
        {
            int nChars = 0;
            // Without a usable length 8 characters are assumed; with a header size of 16 that
            // makes 8 * 16 = 128 pixels.
            if (GpTitleManager == NULL || !GpTitleManager->GetTitleWidth(pInfo->m_byTitleId, &nChars) || nChars <= 0)
                nChars = 8;
            nNewWidth = nChars * nHeaderSize;
            pInfo->m_nWidth = nNewWidth;
        }
        m_grid.SetColWidth((int)i + 1, nNewWidth);
    }
}

// ---- Layout ----------------------------------------------------------------------------------------

void CQuotePane::OnSize(UINT nType, int cx, int cy)
{
    CPane::OnSize(nType, cx, cy);
    // A size message can arrive before the dialog exchange has attached the grid.
    if (m_grid.GetSafeHwnd() == NULL)
        return;
    m_grid.MoveWindow(0, 0, cx, cy);
    m_grid.SetRedraw(FALSE);
    // Steps for the first sizing only, when the grid gets its real area. Repeating them later
    // would throw away the user's scroll position and focus.
    if (!m_bLaidOut)
    {
        m_bLaidOut = 1;
        ApplyTitleColors();
        // The scroll position is set before the focus cell, and the focus is set only if the
        // current row exists in the grid.
        m_grid.SetVScrollPos(m_nSavedScrollPos);
        if (m_grid.GetColumnCount() > 1 && m_nCurRow < m_grid.GetRowCount())
            m_grid.SetFocusCell(m_nCurRow, 1);
        LoadQuoteColors();
        // The format's two flags replace the values the pane held, so they must be copied before
        // the scroll bars are switched.
        if (m_pFormat != NULL)
        {
            m_bHScrollBar = m_pFormat->m_bHScrollBar;
            m_bVScrollBar = m_pFormat->m_bVScrollBar;
        }
        m_grid.EnableScrollBars(0, m_bHScrollBar);
        m_grid.EnableScrollBars(1, m_bVScrollBar);
        // The marker column starts switched off: its width drops from ROW_MARKER_WIDTH to 1, and
        // SetCurrentRow places no marks while the flag is 0.
        m_bRowMarker = 0;
        m_grid.SetColWidth(0, 1);
        if (GpPaneFrameService != NULL && GpPaneFrameService->GetLinkWnd())
        {
            // The request is cleared before it is carried out, so it is used up by one pane.
            GpPaneFrameService->SetLinkWnd(FALSE);
            OnLinkPane(2, 0);
        }
        // An interval different from the initial 10 seconds is taken as a sign that timed paging
        // is wanted.
        if (m_nPageSecs != 10)
            SetTimedMode(TRUE);
    }
    m_grid.SetRedraw(TRUE);
    // Read after drawing is back on and before the rows are counted, because CountVisibleRows
    // starts from this row and from the height stored next.
    m_nTopRow = (WORD)m_grid.GetFirstVisibleRow();
    m_nClientHeight = (WORD)cy;
    // With no width, as when the window is minimized, counting rows and registering goods is
    // skipped and the last counts stay.
    if (cx != 0)
    {
        StartBusy();
        CountVisibleRows();
        // Period statistics, mode 2, do not register the visible goods.
        if (m_nMode == 1)
            RegisterVisibleGoods();
        m_grid.ResetScrollBars();
        EndBusy();
    }
}

void CQuotePane::CountVisibleRows()
{
    // A first guess from the heights, 300 / 15 = 20 rows, which is then corrected by asking the
    // grid. The fallback of 15 also rules out a division by zero.
    int nRowHeight = m_pFormat != NULL && m_pFormat->m_nRowHeight > 0 ? m_pFormat->m_nRowHeight : 15;
    int nCount = (int)((float)m_nClientHeight / (float)nRowHeight);
    // Row 0 is the header, so the first data row is 1.
    if (m_nTopRow < 1)
        m_nTopRow = 1;
    // When the last row is in view the count is exact: 50 rows with row 41 on top give 50 - 41 + 1
    // = 10.
    if (m_grid.GetSafeHwnd() != NULL && m_grid.IsRowVisible(m_nRows))
        nCount = m_nRows - m_nTopRow + 1;
    if (nCount > m_nRows)
        nCount = m_nRows;
    else if (m_grid.GetSafeHwnd() != NULL)
    {
        // m_nTopRow + nCount is the row just behind the guessed range, so this asks whether the
        // guess covers all that is shown.
        if (!m_grid.IsRowVisible(m_nTopRow + nCount))
        {
            // Steps back to the last visible row, then adds one to turn the offset into a count.
            // With top row 1, guess 20 and rows 1 to 19 visible, it stops at offset 18 and ends
            // with 19.
            while (nCount > 0 && !m_grid.IsRowVisible(m_nTopRow + nCount))
                nCount--;
            nCount++;
        }
        else
        {
            while (m_grid.IsRowVisible(m_nTopRow + nCount) && m_nTopRow + nCount <= m_nRows)
                nCount++;
            nCount--;
        }
    }
    if (nCount < 0)
        nCount = 0;
    // The visible rows never reach past the last row.
    if (m_nTopRow + nCount - 1 > m_nRows)
        nCount = m_nRows >= m_nTopRow ? m_nRows - m_nTopRow + 1 : 0;
    m_nVisibleRows = (WORD)nCount;
    // Must follow the new count, since the entries are collected from m_nTopRow and
    // m_nVisibleRows.
    BuildVisibleEntries();
}

void CQuotePane::BuildVisibleEntries()
{
    m_arVisible.RemoveAll();
    if (m_pItems == NULL || m_pItems->IsEmpty())
        return;
    for (int i = 0; i < m_nVisibleRows; i++)
    {
        // A displayed row is turned into a row of the goods list first, because under a sort order
        // the two differ.
        const int nRow = ListRowOf(m_nTopRow + i);
        CommodityItem* pItem = NULL;
        // A row without an item adds no entry, so the array can be shorter than m_nVisibleRows.
        // GetVisibleEntry checks both for that reason.
        if (m_pItems->GetItem((WORD)nRow, &pItem))
            m_arVisible.Add(pItem);
    }
}

void CQuotePane::SetGridRedraw(BOOL bRedraw)
{
    m_grid.SetRedraw(bRedraw);
    // Switching drawing on also repaints at once: UpdateWindow sends the paint message directly
    // instead of leaving it in the queue.
    if (bRedraw && m_grid.GetSafeHwnd() != NULL)
    {
        m_grid.Invalidate();
        m_grid.UpdateWindow();
    }
}

void CQuotePane::SaveGridState()
{
    // Columns resized by the user are known to the grid first; this copies their widths into the
    // titles so that Serialize stores them. Titles without a grid column keep their width.
    if (m_pTitles != NULL)
        for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
            if ((int)i + 1 < m_grid.GetColumnCount())
                ((CTitleInfo*)m_pTitles->GetAt(i))->m_nWidth = m_grid.GetColWidth((int)i + 1);
    if (m_grid.GetSafeHwnd() != NULL)
        m_nTopRow = (WORD)m_grid.GetFirstVisibleRow();
}

// ---- Rows -----------------------------------------------------------------------------------------

BOOL CQuotePane::GetVisibleEntry(WORD nRow, CommodityItem** ppItem)
{
    // With top row 5 and 10 visible rows, rows 5 to 14 are accepted. On FALSE the caller's pointer
    // is left unchanged.
    if (nRow < m_nTopRow || nRow >= m_nTopRow + m_nVisibleRows)
        return FALSE;
    int i = nRow - m_nTopRow;
    if (i >= m_arVisible.GetSize())
        return FALSE;
    *ppItem = (CommodityItem*)m_arVisible[i];
    return TRUE;
}

BOOL CQuotePane::GetRowGoods(WORD wKeyGoodsId, WORD* pwGoodsId, WORD* pwRow)
{
    // Searches the visible rows only, so goods scrolled out of view are not found and both outputs
    // stay untouched.
    for (INT_PTR i = 0; i < m_arVisible.GetSize(); i++)
    {
        CommodityItem* pItem = (CommodityItem*)m_arVisible[i];
        WORD nDisplayed = (WORD)(m_nTopRow + i);
        // The key 0xFFFF asks for the current row, compared by displayed position; any other key
        // is compared with the goods id, and the first match wins.
        BOOL bMatch = wKeyGoodsId == 0xFFFF ? nDisplayed == m_nCurRow : pItem->m_wGoodsId == wKeyGoodsId;
        if (!bMatch)
            continue;
        *pwGoodsId = pItem->m_wGoodsId;
        *pwRow = m_pSortOrder == NULL ? pItem->m_wRow : nDisplayed;
        return TRUE;
    }
    return FALSE;
}

void CQuotePane::SetCurrentRow(WORD nRow)
{
    // Row 0 is the header and cannot become the current row.
    if (nRow == 0)
        return;
    if (m_bRowMarker && m_grid.GetSafeHwnd() != NULL)
    {
        // The old mark is blanked before the new one is set, so choosing the same row again leaves
        // its mark in place. Both rows are checked against the grid, which may have become
        // shorter.
        if (m_nCurRow < m_grid.GetRowCount())
            m_grid.SetCellImage(m_nCurRow, 0, IMAGE_BLANK);
        if (nRow < m_grid.GetRowCount())
            m_grid.SetCellImage(nRow, 0, IMAGE_CURRENT_ROW);
    }
    // Stored even while the marker is off or the grid has no window, since lookups and the page
    // record use it.
    m_nCurRow = nRow;
}

void CQuotePane::ClearCellMark(int nRow, int nCol)
{
    if (nRow > m_nRows)
        return;
    m_grid.SetCellImage(nRow, nCol, IMAGE_BLANK);
}

void CQuotePane::ClearRows(int nFirst, int nCount)
{
    if (m_grid.GetSafeHwnd() == NULL || m_pTitles == NULL)
        return;
    // Stops at the last row of the list, so a count reaching beyond it does no harm.
    for (int nRow = nFirst; nRow < nFirst + nCount && nRow <= m_nRows; nRow++)
        for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
        {
            m_grid.SetItemText(nRow, (int)i + 1, "");
            BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(i))->m_byTitleId;
            // The color goes back to the title's own one, which also removes a color left by an
            // earlier value. Title 0 has no table entry and gets black, as does a title the table
            // does not know.
            const TITLE_COLOR_ENTRY* pEntry =
                GpTitleColorTable != NULL && byTitle >= 1 ? GpTitleColorTable->GetEntry(byTitle - 1) : NULL;
            m_grid.SetItemFgColour(nRow, (int)i + 1, pEntry != NULL ? pEntry->m_crText : RGB(0, 0, 0));
        }
}

void CQuotePane::GetColumnTitleIds(CByteArray& arTitleIds) const
{
    arTitleIds.RemoveAll();
    if (m_pTitles == NULL)
        return;
    for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
    {
        BYTE by = ((CTitleInfo*)m_pTitles->GetAt(i))->m_byTitleId;
        // The placeholder column is left out, so an empty pane yields an empty list.
        if (by != NO_TITLE)
            arTitleIds.Add(by);
    }
}

void CQuotePane::GetRowGoodsIds(CWordArray& arGoodsIds)
{
    arGoodsIds.RemoveAll();
    if (m_pItems == NULL || m_pItems->IsEmpty())
        return;
    for (WORD n = 1; n <= m_nRows; n++)
    {
        UINT id = m_pItems->GetGoodsId(n);
        // Empty rows are left out, so a position in the result need not match a row number.
        // GetGoodsList keeps them and does match.
        if ((WORD)id != EMPTY_GOODS_ID)
            arGoodsIds.Add((WORD)id);
    }
}

int CQuotePane::GetTitleColumn(BYTE byTitleId) const
{
    // 0 means the title is not shown. It cannot be confused with a real column, since title
    // columns start at 1.
    if (m_pTitleColumn == NULL || byTitleId >= QUOTE_TITLE_SLOTS)
        return 0;
    return m_pTitleColumn[byTitleId];
}

BOOL CQuotePane::GetGoodsList(CString* pstrCaption, CWordArray* parGoodsIds, WORD* pwCurGoodsId)
{
    if (m_pItems == NULL || m_pItems->IsEmpty())
        return FALSE;
    // The caption is the header text of the first title column, or empty when there is none.
    if (pstrCaption != NULL)
        *pstrCaption = m_grid.GetColumnCount() > 1 ? m_grid.GetItemText(0, 1) : CString();
    if (parGoodsIds != NULL)
    {
        parGoodsIds->RemoveAll();
        // Empty rows are kept, so element n - 1 belongs to row n.
        for (WORD n = 1; n <= m_nRows; n++)
            parGoodsIds->Add((WORD)m_pItems->GetGoodsId(n));
    }
    if (pwCurGoodsId != NULL)
        *pwCurGoodsId = (WORD)m_pItems->GetGoodsId(m_nCurRow);
    return TRUE;
}

// ---- Header ----------------------------------------------------------------------------------------

void CQuotePane::FillHeaderRow()
{
    if (m_pTitles == NULL || m_grid.GetRowCount() < 1)
        return;
    int nSource = 0; // 0 plain names, 1 the group's captions, 2 an exchange's
    BYTE byExchange = 0;
    // Captions defined for the goods group come before those of an exchange; the plain names are
    // the last choice.
    if (GpTitleManager != NULL && !m_strGoodsGroup.IsEmpty() && GpTitleManager->HasGroupTitles(m_strGoodsGroup))
        nSource = 1;
    else if (GpTitleManager != NULL && m_bFilterGroup)
    {
        BOOL bOne = FALSE;
        // Exchange captions make sense only for a single exchange. If the filter group names none,
        // the exchange of the first row's goods is used; if it names several, the plain names
        // stay.
        if (m_arGroupExchanges.GetSize() == 1)
        {
            byExchange = m_arGroupExchanges[0];
            bOne = TRUE;
        }
        else if (m_arGroupExchanges.GetSize() == 0 && m_pItems != NULL && !m_pItems->IsEmpty() &&
                 GpGoodsManager != NULL)
        {
            BYTE by = GpGoodsManager->GetExchangeCode((WORD)m_pItems->GetGoodsId(1));
            // 0xFF means no exchange was found for the goods.
            if (by != 0xFF)
            {
                byExchange = by;
                bOne = TRUE;
            }
        }
        if (bOne && GpTitleManager->HasExchangeTitles(byExchange))
            nSource = 2;
    }
    for (INT_PTR i = 0; i < m_pTitles->GetSize(); i++)
    {
        BYTE byTitle = ((CTitleInfo*)m_pTitles->GetAt(i))->m_byTitleId;
        if (byTitle == NO_TITLE)
            continue;
        // Zeroed for each title, so without a title manager the header cell gets empty text and
        // not the previous name.
        char szName[TITLE_TEXT_SIZE + 1] = {0};
        if (GpTitleManager != NULL)
        {
            if (nSource == 1)
                GpTitleManager->GetGroupTitleName(m_strGoodsGroup, byTitle, szName, sizeof(szName));
            else if (nSource == 2)
                GpTitleManager->GetExchangeTitleName(byExchange, byTitle, szName, sizeof(szName));
            else
                GpTitleManager->GetTitleName(byTitle, szName, sizeof(szName));
        }
        m_grid.SetItemText(0, (int)i + 1, szName);
    }
    // Comes last because it replaces the caption just written for title 1 with the name of the
    // goods group.
    SetGroupCaption(m_bGroupMarked);
}

void CQuotePane::SetGroupCaption(BOOL bMark)
{
    // Title 1's header carries the group name. If that title is not shown, nothing is written and
    // the stored mark stays as it was.
    int nColumn = GetTitleColumn(1);
    if (nColumn == 0)
        return;
    // A single blank is shown when the pane has no goods group.
    CString strText(" ");
    if (!m_strGoodsGroup.IsEmpty())
    {
        strText = m_strGoodsGroup;
        if (bMark)
            strText += " ★";
    }
    m_bGroupMarked = bMark;
    if (nColumn < m_grid.GetColumnCount())
        m_grid.SetItemText(0, nColumn, strText);
}

// ---- Columns ---------------------------------------------------------------------------------------

void CQuotePane::AddTitles(const CByteArray& arTitleIds, const CDWordArray* parWidths)
{
    // Both flags are held while the columns change and are cleared together with the return of
    // drawing at the end.
    m_bRefreshing = 1;
    m_bBusy = 1;
    m_grid.SetRedraw(FALSE);
    if (m_pTitles == NULL)
        ResetTitleList();
    // A lone placeholder makes room for the real titles. Without this it would remain as an extra
    // first column and shift the others by one.
    if (m_pTitles->GetSize() == 1 && ((CTitleInfo*)m_pTitles->GetAt(0))->m_byTitleId == NO_TITLE)
    {
        delete m_pTitles->GetAt(0);
        m_pTitles->RemoveAll();
        m_nColumns = 0;
    }
    int nFirstNew = -1;
    for (INT_PTR i = 0; i < arTitleIds.GetSize(); i++)
    {
        BYTE byTitle = arTitleIds[i];
        // A title already shown is skipped, and since the map is updated inside the loop this also
        // covers a title listed twice in arTitleIds. The limit is 255 because the column count and
        // the map entries are bytes.
        if (byTitle == NO_TITLE || m_pTitleColumn[byTitle] != 0 || m_pTitles->GetSize() >= 255)
            continue;
        CTitleInfo* pInfo = new CTitleInfo;
        pInfo->m_byTitleId = byTitle;
        m_pTitles->Add(pInfo);
        m_nColumns = (BYTE)m_pTitles->GetSize();
        m_pTitleColumn[byTitle] = m_nColumns;
        if (nFirstNew < 0)
            nFirstNew = m_nColumns;
        int nWidth = 80;
        // Widths are matched by position in the input, not by columns added, so a skipped title
        // does not shift the widths of those after it.
        if (parWidths != NULL && i < parWidths->GetSize())
            nWidth = (int)parWidths->GetAt(i);
        else if (GpTitleColorTable != NULL && byTitle >= 1 && GpTitleColorTable->GetEntry(byTitle - 1) != NULL)
            nWidth = (int)GpTitleColorTable->GetEntry(byTitle - 1)->m_dwWidth;
        pInfo->m_nWidth = nWidth;
        // The grid gets the column before its font, width and alignment are set, as these address
        // it by number.
        m_grid.SetColumnCount(m_nColumns + 1);
        ApplyHeaderFont(m_nColumns);
        m_grid.SetColWidth(m_nColumns, nWidth);
        ApplyCellAlignment(TRUE, -1, m_nColumns);
        ApplyCellFont(-1, m_nColumns);
    }
    // If nothing was added to an emptied list, the placeholder comes back.
    if (m_pTitles->GetSize() == 0)
        ResetTitleList();
    m_grid.SetColumnCount(m_nColumns + 1);
    if (nFirstNew > 0)
    {
        FillHeaderRow();
        // nFirstNew counts from 1 and stays -1 if nothing was added. With 3 titles present and 2
        // added it is 4, and FillRows receives 3.
        FillRows(nFirstNew - 1, NULL);
    }
    m_grid.SetRedraw(TRUE);
    m_bRefreshing = 0;
    m_bBusy = 0;
}

// ---- Typed goods -------------------------------------------------------------------------------

void CQuotePane::OnKeyboardInput(LPCTSTR lpszCode)
{
    if (lpszCode == NULL || *lpszCode == 0)
        return;
    int nFocus = m_grid.GetFocusRow();
    // If the focus is missing or scrolled out of view it moves to the top visible row, because the
    // typed goods are shown in the current row and that row must be visible.
    if (nFocus < 0 || !m_grid.IsRowVisible(nFocus))
    {
        if (m_grid.GetColumnCount() > 1 && m_nTopRow < m_grid.GetRowCount())
            m_grid.SetFocusCell(m_nTopRow, 1);
    }
    // 7 contains bits 1 and 2, so the search covers both the code and the user code after the
    // name.
    ShowTypedGoods(7, lpszCode);
}

void CQuotePane::ShowTypedGoods(int nFlags, LPCTSTR lpszText)
{
    CGoodsMainInfo* pInfo = NULL;
    if (GpGoodsManager != NULL)
    {
        // The first hit wins: the name is tried first, then the code if bit 1 is set, then the
        // user code if bit 2 is set.
        pInfo = GpGoodsManager->FindGoodsByName(lpszText);
        if (pInfo == NULL && (nFlags & 1))
            GpGoodsManager->FindGoodsByCode(lpszText, &pInfo);
        if (pInfo == NULL && (nFlags & 2))
            pInfo = GpGoodsManager->FindGoodsByUserCode(lpszText);
    }
    if (pInfo == NULL)
    {
        AfxMessageBox(IDS_QUOTE_NO_GOODS, MB_OK | MB_ICONINFORMATION);
        return;
    }
    WORD wGoodsId = pInfo->m_wGoodsId;
    CommodityItem* pCurrent = NULL;
    // The goods take the place of the current row's, so that row has to be among the visible
    // entries.
    if (!GetVisibleEntry(m_nCurRow, &pCurrent))
    {
        AfxMessageBox("请在报价窗口中选中要显示的一行!", MB_OK);
        return;
    }
    if (pCurrent->m_wGoodsId == wGoodsId)
        return;
    // Goods already on screen are not shown a second time; the focus moves to their row, in the
    // same column but not in the marker column.
    const int nShownRow = VisibleRowOf(wGoodsId);
    if (nShownRow != 0)
    {
        int nColumn = m_grid.GetFocusColumn();
        if (nColumn < 1)
            nColumn = 1;
        m_grid.SetFocusCell(nShownRow, nColumn);
        return;
    }
    // Under a sort order m_nCurRow is a displayed position, so the item's own row number is passed
    // instead.
    WORD nRow = m_pSortOrder != NULL ? pCurrent->m_wRow : m_nCurRow;
    ShowTemporaryGoods(nRow, wGoodsId, pCurrent->m_wGoodsId);
}

// ---- Grid callbacks and messages --------------------------------------------------------------

void CQuotePane::OnGridFocusRowChanged()
{
    // A header row or no focus at all leaves the current row as it is.
    int nRow = m_grid.GetFocusRow();
    if (nRow > 0)
        SetCurrentRow((WORD)nRow);
}

void CQuotePane::OnGridScrolled()
{
    // In period statistics, mode 2, scrolling does not reload anything.
    if (m_nMode == 2)
        return;
    // Cleared around the reload, which can move the grid itself, and set to TRUE afterwards
    // whatever it was before.
    m_grid.SetKeyboardScroll(FALSE);
    OnQuoteReload(0, 0);
    RefreshOfflineQuotes();
    m_grid.SetKeyboardScroll(TRUE);
}

LRESULT CQuotePane::OnQuoteReload(WPARAM, LPARAM)
{
    // After scrolling: substitutes that left the view give their rows back.
    RestoreTemporaryGoods(TRUE);
    // The top row is read after the substitutes are gone and before the count, which starts from
    // it; the goods are registered last, once the visible range is known.
    if (m_grid.GetSafeHwnd() != NULL)
        m_nTopRow = (WORD)m_grid.GetFirstVisibleRow();
    CountVisibleRows();
    RegisterVisibleGoods();
    return 0;
}

void CQuotePane::OnTimer(UINT_PTR nIDEvent)
{
    // Any timer other than the resort timer gives waiting flashes their turn, provided there are
    // some.
    if (nIDEvent == QUOTEPANE_TIMER_RESORT)
        OnResortTimer();
    else if (!m_lstFlashes.IsEmpty())
        RestoreFlashes();
    CPane::OnTimer(nIDEvent);
}

void CQuotePane::OnTitleGroupCommand(UINT nID)
{
    static const char* const kGroups[] = {"system", "股票抬头", "期货抬头", "外汇抬头"};
    // The ids are consecutive, so 33493 - 33491 = 2 picks the third name. An id below the first
    // would wrap to a huge unsigned number and fail the test.
    UINT n = nID - ID_QUOTE_TITLEGROUP_SYSTEM;
    if (n < 4)
        SetTitleGroup(kGroups[n], FALSE);
}

void CQuotePane::OnTitleGroupDialog()
{
    CString strName;
    // The dialog function starts as NULL, and until it is set the command does nothing. A FALSE
    // result leaves the title group unchanged.
    if (Gf_SelectTitleGroupByDialog != NULL && Gf_SelectTitleGroupByDialog(this, strName))
        SetTitleGroup(strName, FALSE);
}

void CQuotePane::OnGridLines()
{
    if (m_pFormat == NULL)
        return;
    // Switches between both lines and none; a mode showing one kind of line becomes both. The
    // result is saved at once.
    m_pFormat->m_nGridLineMode = m_pFormat->m_nGridLineMode == GVL_BOTH ? GVL_NONE : GVL_BOTH;
    m_grid.SetGridLines(m_pFormat->m_nGridLineMode);
    if (m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    SaveQuoteColors();
}

// ---- Page-file record ------------------------------------------------------------------------------

CObArray* CQuotePane::ReadTitleList(CArchive& ar)
{
    // Taken before the read, so that objects made by this read can be told from older ones that
    // the archive refers back to.
    const DWORD nMark = ar.GetLoadMark();
    CObArray* pTitles = (CObArray*)ar.ReadNewObject(RUNTIME_CLASS(CObArray));
    if (pTitles == NULL)
        return NULL;
    // Every column a title of its own, made by this read, listed once.
    std::set<CObject*> seen;
    BOOL bSound = TRUE;
    for (INT_PTR i = 0; i < pTitles->GetSize() && bSound; i++)
    {
        CObject* pTitle = pTitles->GetAt(i);
        // FreeContent deletes each title through this list, so a title listed twice, or one
        // belonging to another reader, would be freed twice. The insert comes last and fails for a
        // repeated pointer.
        bSound = pTitle != NULL && pTitle != pTitles && ar.IsObjectLoadedSince(pTitle, nMark) &&
                 pTitle->IsKindOf(RUNTIME_CLASS(CTitleInfo)) && seen.insert(pTitle).second;
    }
    if (bSound)
        return pTitles;
    // Free what this read made, each object once; the array itself last.
    std::set<CObject*> freed;
    for (INT_PTR i = 0; i < pTitles->GetSize(); i++)
    {
        // Skipped are empty slots, the array itself, objects older than this read, which belong to
        // others, and pointers already freed.
        CObject* pTitle = pTitles->GetAt(i);
        if (pTitle == NULL || pTitle == pTitles || !ar.IsObjectLoadedSince(pTitle, nMark) ||
            !freed.insert(pTitle).second)
            continue;
        delete pTitle;
    }
    pTitles->RemoveAll();
    delete pTitles;
    // Thrown after the clean-up, so nothing made here is left behind. m_pTitles is not assigned in
    // that case and stays NULL.
    AfxThrowArchiveException(CArchiveException::badClass, ar.GetFileName());
}

void CQuotePane::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Brings widths and top row up to date from the grid before they are written.
        SaveGridState();
        if (m_grid.GetSafeHwnd() != NULL)
            m_nSavedScrollPos = m_grid.GetVScrollPos();
        // The page file holds every row's own goods.
        RestoreTemporaryGoods(FALSE);
        // The order and types of these fields are the file format; the reading part below must
        // match them one for one. Flags held as BOOL are stored as WORD.
        ar << m_nSavedScrollPos << m_nSysGroupId << m_nGroupMode << QUOTEPANE_RECORD_TAG;
        ar << m_nRowOrder << m_nTopRow << m_nSortTitle << (WORD)m_bAutoResort << m_nSortInterval << m_nSortDir;
        ar << m_nPageSecs;
        ar << (CObject*)m_pTitles;
        ar << m_nVisibleRows << m_nCurRow;
        ar << (CObject*)m_pFormat;
        ar << (WORD)m_bHScrollBar << (WORD)m_bVScrollBar << (WORD)m_bRowMarker;
        ar << m_strGoodsGroup << m_strTitleGroup << (WORD)m_bFilterGroup;
        // A pane with a filter group stores the filter and not its rows, which are rebuilt from
        // the group on loading. Other panes store the row list itself.
        if (!m_bFilterGroup)
        {
            ar << (CObject*)m_pItems;
            ar << (WORD)m_bGroupMarked;
        }
        else
        {
            m_arGroupExchanges.Serialize(ar);
            m_arGroupKinds.Serialize(ar);
        }
        ar << (BYTE)(m_bLinked ? 1 : 0);
        ar << m_nHeaderHeight;
        return;
    }

    // Without a loading page the record is read in the full layout that the storing part writes.
    int nVersion = 2;
    if (CPage::GetLoadingPage() != NULL)
        nVersion = atoi(CPage::GetLoadingPage()->GetQuoteVersion());
    // The old content goes first, so every pointer is NULL and a failure halfway leaves no mixture
    // of old and new.
    FreeContent();
    BOOL bRowListRead = FALSE;
    try
    {
        WORD w;
        DWORD dwTag;
        ar >> m_nSavedScrollPos >> m_nSysGroupId >> m_nGroupMode >> dwTag;
        // The tag shows whether the read position is right before the rest of the record is
        // interpreted.
        if (dwTag != QUOTEPANE_RECORD_TAG)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
        ar >> m_nRowOrder >> m_nTopRow >> m_nSortTitle >> w;
        m_bAutoResort = w;
        ar >> m_nSortInterval >> m_nSortDir >> m_nPageSecs;
        // The pane owns what it reads: each object one made by this read.
        m_pTitles = ReadTitleList(ar);
        ar >> m_nVisibleRows >> m_nCurRow;
        m_pFormat = (CQTPaneFormat*)ar.ReadNewObject(RUNTIME_CLASS(CQTPaneFormat));
        // The comma operator finishes the read before w is assigned, so each line uses its own
        // value.
        ar >> w, m_bHScrollBar = w;
        ar >> w, m_bVScrollBar = w;
        ar >> w, m_bRowMarker = w;
        ar >> m_strGoodsGroup >> m_strTitleGroup;
        ar >> w, m_bFilterGroup = w;
        if (!m_bFilterGroup)
        {
            // Set while the row list is being read, so that a failure there does not bring up a
            // second message from the outer handler.
            bRowListRead = TRUE;
            try
            {
                m_pItems = (CCommodityItemMgr*)ar.ReadNewObject(RUNTIME_CLASS(CCommodityItemMgr));
            }
            catch (CArchiveException* e)
            {
                // A tag refused before the row list read anything: the record's message.
                if (e->m_cause == CArchiveException::badIndex || e->m_cause == CArchiveException::badClass)
                    bRowListRead = FALSE;
                throw;
            }
            bRowListRead = FALSE;
            ar >> w, m_bGroupMarked = w;
        }
        else
        {
            m_arGroupExchanges.Serialize(ar);
            m_arGroupKinds.Serialize(ar);
            int bFilter = 0;
            CByteArray arExchanges, arKinds;
            short nCategory = -1;
            CWordArray arIds;
            // Only the ids are used from the answer. If the group is not found m_pItems stays
            // NULL, and a reset list is created after the read.
            if (GpUserGoodsGroups != NULL &&
                GpUserGoodsGroups->GetGroupInfo(m_strGoodsGroup, bFilter, arExchanges, arKinds, nCategory, arIds))
            {
                m_pItems = new CCommodityItemMgr;
                m_pItems->SetGoodsList(arIds);
            }
        }
        // Version 0 ends before these fields, version 1 adds the linked flag and version 2 the
        // header height. Reading a field the version lacks would consume the data of the next
        // object.
        if (nVersion >= 1)
        {
            BYTE byLinked;
            ar >> byLinked;
            m_bLinked = byLinked;
        }
        if (nVersion >= 2)
            ar >> m_nHeaderHeight;
    }
    catch (CException* e)
    {
        // The row list shows its own messages.
        if (!bRowListRead)
            AfxMessageBox(IDS_QUOTE_RECORD_BAD, MB_OK | MB_ICONWARNING);
        // Puts the pane back into the state of a new one, so it can still be used or destroyed
        // after the exception has gone on.
        FreeContent();
        LoadConstructionDefaults();
        ResetContent();
        m_nRows = 1;
        m_nTopRow = 1;
        m_nCurRow = 1;
        m_nVisibleRows = 0;
        // The rest of the page cannot be read from a misaligned position.
        throw e;
    }
    // An object can be stored as NULL, so each one that is absent gets its default before the
    // checks that dereference it.
    if (m_pTitles == NULL)
        ResetTitleList();
    if (m_pFormat == NULL)
        ResetFormat();
    if (m_pItems == NULL)
    {
        m_pItems = new CCommodityItemMgr;
        m_pItems->Reset();
    }
    ApplyLoadedInvariants();
}

void CQuotePane::ApplyLoadedInvariants()
{
    // Columns: at most 255, each title once, ids 255 never indexed.
    memset(m_pTitleColumn, 0, QUOTE_TITLE_SLOTS);
    // There is no step in the loop head, because removing an entry moves the next one to index i.
    // Titles 5, 9, 5 end as 5, 9, with slot 5 set to 1 and slot 9 to 2.
    for (INT_PTR i = 0; i < m_pTitles->GetSize();)
    {
        CTitleInfo* pInfo = (CTitleInfo*)m_pTitles->GetAt(i);
        BOOL bDrop = i >= 255 || (pInfo->m_byTitleId != NO_TITLE && m_pTitleColumn[pInfo->m_byTitleId] != 0);
        if (bDrop)
        {
            delete pInfo;
            m_pTitles->RemoveAt(i);
            continue;
        }
        if (pInfo->m_byTitleId != NO_TITLE)
            m_pTitleColumn[pInfo->m_byTitleId] = (BYTE)(i + 1);
        i++;
    }
    if (m_pTitles->GetSize() == 0)
        ResetTitleList();
    // The cast holds because entries beyond 255 were removed above.
    m_nColumns = (BYTE)m_pTitles->GetSize();
    WORD wCount = m_pItems->GetCount();
    // A list without rows is reset and counted as one row, the same rule as in ResetRows.
    if (wCount == 0)
    {
        m_pItems->Reset();
        wCount = 1;
    }
    m_nRows = wCount;
    // No sort order survives a load: rows are in plain order until sorted again.
    delete[] m_pSortOrder;
    m_pSortOrder = NULL;
    // Rows may have changed since the record was written, so a top or current row outside 1 to
    // m_nRows falls back to 1.
    if (m_nTopRow < 1 || m_nTopRow > m_nRows)
        m_nTopRow = 1;
    if (m_nCurRow < 1 || m_nCurRow > m_nRows)
        m_nCurRow = 1;
    // Cuts the range at the last row: 20 rows, top row 15 and 10 visible would reach row 24, so
    // the count becomes 20 - 15 + 1 = 6.
    if (m_nTopRow + m_nVisibleRows - 1 > m_nRows)
        m_nVisibleRows = (WORD)(m_nRows - m_nTopRow + 1);
    // Left empty until CountVisibleRows runs; lookups of visible rows fail until then.
    m_arVisible.RemoveAll();
}

// ---- Busy cursor ------------------------------------------------------------------------------

void CQuotePane::StartBusy()
{
    ::SetCursor(::LoadCursor(NULL, IDC_WAIT));
    // While the mouse is captured Windows sends no WM_SETCURSOR, so moving the mouse does not
    // replace the wait cursor. Each call needs a matching EndBusy.
    if (m_hWnd != NULL)
        ::SetCapture(m_hWnd);
}

void CQuotePane::EndBusy()
{
    ::SetCursor(::LoadCursor(NULL, IDC_ARROW));
    // Released only if this window still holds the capture, as another window may have taken it in
    // the meantime.
    if (m_hWnd != NULL && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}
