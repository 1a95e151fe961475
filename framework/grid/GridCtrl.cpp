/*
 * Implements a window showing a table of cells whose fixed header rows and columns stay put while
 * the rest scrolls, and lets the user select, edit, resize and print it. The cell setters change
 * stored data without painting; the caller then redraws cells or invalidates the window, and both
 * ways end in DrawCell or DrawFixedCell. Scroll positions are pixel offsets counted from the first
 * scrollable row or column, and painting, hit testing and scrolling take their top-left cell from
 * them. After a change of row or column sizes ResetScrollBars has to run, or the scroll limits no
 * longer fit the table.
 */
#include "GridCtrl.h"
#include "Dc.h"
#include "Exception.h"
#include "GdiObject.h"
#include "ImageList.h"
#include "InPlaceEdit.h"
#include "PageSetupDialog.h"
#include "PrintDialog.h"
#include "PrintInfo.h"
#include "StringArray.h"
#include "WinApp.h"
#include <algorithm>
#include <cstring>

namespace
{
// The grid's default font: a 12-pixel Song face, the face of the program's texts.
LOGFONT DefaultGridFont()
{
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    // A negative lfHeight asks GDI for the height of the characters themselves; a positive 12
    // would include the internal leading and give smaller letters.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    strcpy(lf.lfFaceName, "宋体");
    return lf;
}

// The cache key of a LOGFONT: its bytes, with whatever follows the face name's end cleared.
std::string FontKey(const LOGFONT& lfIn)
{
    // Works on a copy, because bytes after the terminator can hold leftovers of a longer name and
    // would give equal fonts different keys. A name that fills the whole array gets its last byte
    // turned into a terminator, so that CacheFont can use the key's bytes as a proper LOGFONT
    // again.
    LOGFONT lf = lfIn;
    size_t nLength = strnlen(lf.lfFaceName, LF_FACESIZE);
    if (nLength < LF_FACESIZE)
        memset(lf.lfFaceName + nLength, 0, LF_FACESIZE - nLength);
    else
        lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return std::string(reinterpret_cast<const char*>(&lf), sizeof(lf));
}

BOOL IsSingleLineFormat(UINT nFormat)
{
    // DrawCellText paints these formats with one ExtTextOut call. Wrapping, ellipses, tab
    // expansion and DT_CALCRECT need the layout work of DrawText, so a format with any of them
    // fails here even when DT_SINGLELINE is set.
    return (nFormat & DT_SINGLELINE) != 0 && (nFormat & (DT_WORDBREAK | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS |
                                                         DT_WORD_ELLIPSIS | DT_EXPANDTABS | DT_CALCRECT)) == 0;
}

// A measuring DC of the screen, for fonts and texts outside a paint.
class CMeasureDC : public CDC
{
public:
    // A NULL source gives a memory DC that matches the screen, so texts measure as they will show
    // there.
    CMeasureDC() { CreateCompatibleDC(NULL); }
};

// The state bits that fixed cells must not carry. ClearFixedStates and SetItemState strip them,
// which keeps the focus and the selection inside the scrollable cells.
const UINT GRID_STATE_MOUSE_BITS = GVIS_FOCUSED | GVIS_SELECTED;

// Puts a DC's font, text alignment and colours back when it goes.
class CDcStateKeeper
{
public:
    // bFont FALSE: the font drawn with stays selected (selecting a font into a DC costs more
    // than a cell's whole paint, so single-cell repaints leave it for the next one).
    // bActive FALSE: an outer keeper of the same DC puts its state back.
    CDcStateKeeper(HDC hDC, BOOL bFont, BOOL bActive = TRUE)
        : m_hDC(bActive ? hDC : NULL), m_hFont(bActive && bFont ? ::GetCurrentObject(hDC, OBJ_FONT) : NULL),
          m_nAlign(bActive ? ::GetTextAlign(hDC) : 0), m_crText(bActive ? ::GetTextColor(hDC) : 0),
          m_crBk(bActive ? ::GetBkColor(hDC) : 0)
    {
    }
    ~CDcStateKeeper()
    {
        if (m_hDC == NULL)
            return;
        if (m_hFont != NULL)
            ::SelectObject(m_hDC, m_hFont);
        ::SetTextAlign(m_hDC, m_nAlign);
        ::SetTextColor(m_hDC, m_crText);
        ::SetBkColor(m_hDC, m_crBk);
    }

private:
    // NULL marks an inactive keeper, whose destructor then leaves the DC alone.
    HDC m_hDC;
    // NULL when the font drawn with is to stay selected, or when the keeper is inactive.
    HGDIOBJ m_hFont;
    UINT m_nAlign;
    COLORREF m_crText;
    COLORREF m_crBk;
};
} // namespace

IMPLEMENT_DYNCREATE(CGridCtrl, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_DESTROY()
    ON_WM_SETCURSOR()
    ON_WM_CAPTURECHANGED()
    ON_MESSAGE(WM_SETFONT, OnSetFontMessage)
    ON_MESSAGE(WM_GETFONT, OnGetFontMessage)
END_MESSAGE_MAP()
// clang-format on

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
{
    // The members get their values before any method runs, since the setters at the end already
    // read the margin, the default sizes, the fixed counts and the selection count.
    m_nFixedRows = m_nFixedCols = 0;
    m_nDefRowHeight = 20;
    m_nDefColWidth = 64;
    m_nMargin = 2;
    m_nGridLines = GVL_BOTH;
    m_crGridLineColour = RGB(192, 192, 192);
    m_crGridBkColour = ::GetSysColor(COLOR_3DFACE);
    m_crTextBkColour = ::GetSysColor(COLOR_WINDOW);
    m_crTextColour = ::GetSysColor(COLOR_WINDOWTEXT);
    m_crFixedBkColour = ::GetSysColor(COLOR_3DFACE);
    m_crFixedTextColour = ::GetSysColor(COLOR_WINDOWTEXT);
    m_crHighlightColour = ::GetSysColor(COLOR_HIGHLIGHT);
    m_crHighlightTextColour = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_bHighlightSelection = TRUE;
    m_bFocusFrame = TRUE;
    m_pImageList = NULL;
    m_plfFont = NULL;
    m_pFontEntry = NULL;
    m_bEnableSelection = TRUE;
    m_nSelectedCount = 0;
    m_bEditable = TRUE;
    m_bAllowRowResize = m_bAllowColumnResize = TRUE;
    m_nResizeCaptureRange = 3;
    m_nVScrollPos = m_nHScrollPos = m_nVScrollMax = m_nHScrollMax = 0;
    m_bAllowDraw = TRUE;
    m_nMouseMode = MOUSE_NOTHING;
    m_nResizeIndex = -1;
    m_nResizeStart = 0;
    m_bSelectionChanged = FALSE;
    m_hWndEditor = NULL;
    m_nLeadByte = 0;
    m_bDestroying = FALSE;
    m_bTitleTips = TRUE;
    m_rcPrintMargins = CRect(500, 500, 500, 500);
    m_bPrinting = FALSE;
    m_nPrintRowPages = m_nPrintColPages = 0;
    m_nPrintFooter = 0;
    m_nScreenDpiX = m_nScreenDpiY = m_nPrinterDpiX = m_nPrinterDpiY = 96;
    m_hPaintBitmap = NULL;
    m_nPaintDepth = 0;
    m_nCellRun = 0;
    m_nDrawnKept = 0;
    m_bReportingKeptCell = FALSE;
    m_pfnCellDrawn = NULL;
    m_pCellDrawnContext = NULL;
    m_bSettingScrollBars = FALSE;

    // Called here, the kit's own registration runs (a derived grid registers again in its constructor).
    RegisterWindowClass();

    // The font comes before the rows and columns: SetFont recomputes the default sizes, and
    // SetRowCount and SetColumnCount give those to what they add. There is no window yet, so the
    // scroll bar and repaint calls inside these setters do nothing.
    LOGFONT lf = DefaultGridFont();
    SetFont(&lf, FALSE);
    SetRowCount(nRows);
    SetColumnCount(nCols);
    // A fixed count above the table's size enlarges the table: sizes of 0 by 0 with one fixed row
    // and one fixed column end as a grid of one fixed cell.
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
}

CGridCtrl::~CGridCtrl()
{
    // The window goes while this is still a grid, so an open editor ends through the grid.
    if (m_hWnd != NULL)
        DestroyWindow();
    if (m_hPaintBitmap != NULL)
        ::DeleteObject(m_hPaintBitmap);
    // The cache owns the font handles; cells and m_plfFont merely point into it. They are freed
    // after the window is gone, since its last messages can still ask for a font.
    for (auto& entry : m_fontCache)
        if (entry.second.hFont != NULL)
            ::DeleteObject(entry.second.hFont);
}

// ---- Creation -------------------------------------------------------------------------------

BOOL CGridCtrl::RegisterWindowClass()
{
    HINSTANCE hInst = AfxGetInstanceHandle();
    WNDCLASSW wc;
    // The constructor comes through here for each grid, so finding the class already registered is
    // the normal case and counts as success.
    if (::GetClassInfoW(hInst, L"" GRIDCTRL_CLASSNAME, &wc))
        return TRUE;
    memset(&wc, 0, sizeof(wc));
    // A global class: dialog templates of a language library find it too.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_3DFACE + 1);
    wc.lpszClassName = L"" GRIDCTRL_CLASSNAME;
    if (!::RegisterClassW(&wc))
    {
        // The name can be taken although the lookup above missed it; an existing class serves as
        // well as a new one, so this is not an error.
        if (::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
            return TRUE;
        AfxThrowResourceException();
    }
    return TRUE;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    // The in-place editor is a child: the grid's paint leaves it alone.
    if (!CWnd::Create(GRIDCTRL_CLASSNAME, NULL, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID))
        return FALSE;
    // Rows and columns set before the window existed could not set up any bars, because
    // ResetScrollBars returns early without a window. It is made up for here.
    ResetScrollBars();
    return TRUE;
}

void CGridCtrl::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    ModifyStyle(0, WS_CLIPCHILDREN);
    // A grid of a dialog template: the dialog's font is not taken, the grid keeps its own.
    ResetScrollBars();
}

void CGridCtrl::OnDestroy()
{
    // Set before the editor ends: OnInPlaceEditEnd then still stores the text but sends no
    // GVN_ENDLABELEDIT to the parent in the middle of the destruction.
    m_bDestroying = TRUE;
    EndEditing();
    if (m_titleTip.m_hWnd != NULL)
        m_titleTip.DestroyWindow();
    CWnd::OnDestroy();
}

// ---- Fonts ----------------------------------------------------------------------------------

const LOGFONT* CGridCtrl::CacheFont(const LOGFONT* plf)
{
    // Returns the cache's own copy of the font and creates it on first use. Cells and m_plfFont
    // keep the returned address and FindFont compares by it, so an entry must stay in place until
    // the destructor; removing one earlier would leave cells pointing at freed memory.
    std::string strKey = FontKey(*plf);
    auto it = m_fontCache.find(strKey);
    if (it == m_fontCache.end())
    {
        FontEntry entry;
        memcpy(&entry.lf, strKey.data(), sizeof(LOGFONT));
        CFont font;
        // Detach takes the handle away from the CFont, which would otherwise delete it at the end
        // of this block. When GDI cannot create the font, the entry is still cached with a NULL
        // handle and the fallback metrics below, so later lookups of the same font do not try
        // again.
        entry.hFont = font.CreateFontIndirect(&entry.lf) ? (HFONT)font.Detach() : NULL;
        entry.nHeight = 12;
        entry.nAveWidth = 6;
        if (entry.hFont != NULL)
        {
            // The metrics are read once for each font, so that vertical centring during a paint
            // needs no measuring. The old object goes back into the DC before the DC is deleted,
            // which leaves the font free.
            HDC hDC = ::CreateCompatibleDC(NULL);
            HGDIOBJ hOld = ::SelectObject(hDC, entry.hFont);
            TEXTMETRICW tm;
            if (::GetTextMetricsW(hDC, &tm))
            {
                entry.nHeight = tm.tmHeight;
                entry.nAveWidth = tm.tmAveCharWidth;
            }
            ::SelectObject(hDC, hOld);
            ::DeleteDC(hDC);
        }
        it = m_fontCache.emplace(strKey, entry).first;
    }
    return &it->second.lf;
}

const CGridCtrl::FontEntry* CGridCtrl::FindFont(const LOGFONT* plf)
{
    // NULL asks for the grid's own font. The result is NULL only while the grid has no font
    // either; a font that could not be created still has an entry, with a NULL handle, so callers
    // test both.
    if (plf == NULL)
        plf = m_plfFont;
    if (plf == NULL)
        return NULL;
    // A cache entry (the usual case) is found by its address.
    for (auto& entry : m_fontCache)
        if (&entry.second.lf == plf)
            return &entry.second;
    // A LOGFONT from elsewhere is put into the cache first. The second call gets the cache's
    // address and finds it in the loop above, so the recursion ends after one step.
    const LOGFONT* plfCached = CacheFont(plf);
    return FindFont(plfCached);
}

HFONT CGridCtrl::GetFontHandle(const LOGFONT* plf)
{
    // The cache keeps ownership: a caller may select the handle into a DC but must not delete it.
    const FontEntry* pEntry = FindFont(plf);
    return pEntry != NULL ? pEntry->hFont : NULL;
}

void CGridCtrl::SetFont(const LOGFONT* plf, BOOL bRedraw)
{
    if (plf == NULL)
        return;
    // Remembered because ResetDefaultSizes overwrites it. With an old default of 18, a row of 18
    // pixels takes the new default while a row set to 30 keeps its height. Existing column widths
    // stay as they are; the new default width goes to columns added later.
    int nOldDefault = m_nDefRowHeight;
    m_plfFont = CacheFont(plf);
    m_pFontEntry = FindFont(m_plfFont);
    ResetDefaultSizes();
    // Rows still at the old default height follow the font.
    for (int& nHeight : m_arRowHeights)
        if (nHeight == nOldDefault)
            nHeight = m_nDefRowHeight;
    if (bRedraw)
    {
        ResetScrollBars();
        InvalidateAll();
    }
}

void CGridCtrl::SetFont(CFont* pFont, BOOL bRedraw)
{
    if (pFont == NULL || pFont->GetSafeHandle() == NULL)
        return;
    // The font is taken over by its description, so the caller's CFont may go afterwards: the grid
    // draws with its own font made from the same LOGFONT.
    LOGFONT lf;
    memset(&lf, 0, sizeof(lf));
    if (pFont->GetLogFont(&lf) == 0)
        return;
    SetFont(&lf, bRedraw);
}

LRESULT CGridCtrl::OnSetFontMessage(WPARAM wParam, LPARAM lParam)
{
    CFont* pFont = CFont::FromHandle((HFONT)wParam);
    // WM_SETFONT carries its redraw flag in the low word of lParam.
    SetFont(pFont, (BOOL)LOWORD(lParam));
    return 0;
}

LRESULT CGridCtrl::OnGetFontMessage(WPARAM, LPARAM)
{
    return (LRESULT)GetFontHandle(m_plfFont);
}

void CGridCtrl::ResetDefaultSizes()
{
    // A row leaves the margin above and below the text and 2 pixels more; a column holds ten
    // average characters and the margins. With the fallback metrics 12 and 6 and a margin of 2
    // that is 12 + 4 + 2 = 18 high and 60 + 4 = 64 wide.
    const FontEntry* pEntry = m_pFontEntry;
    int nHeight = pEntry != NULL ? pEntry->nHeight : 12;
    int nAveWidth = pEntry != NULL ? pEntry->nAveWidth : 6;
    m_nDefRowHeight = nHeight + 2 * m_nMargin + 2;
    m_nDefColWidth = nAveWidth * 10 + 2 * m_nMargin;
}

// ---- Shape ----------------------------------------------------------------------------------

BOOL CGridCtrl::SetRowCount(int nRows)
{
    if (nRows < 0)
        return FALSE;
    if (nRows == GetRowCount())
        return TRUE;
    // The open editor may belong to a row that is about to go, so it ends while its cell still
    // exists.
    if (nRows < GetRowCount())
        EndEditing();
    // Rows that stay keep their cells and heights, and new ones come at the end. A new row needs
    // as many cells as there are columns, since the drawing and selection code indexes a row by
    // any valid column without a further check.
    int nCols = GetColumnCount();
    m_rows.resize(nRows, std::vector<CGridCell>(nCols));
    m_arRowHeights.resize(nRows, m_nDefRowHeight);
    if (m_nFixedRows > nRows)
        m_nFixedRows = nRows;
    // A focus or selection anchor in a removed row becomes "no cell", so that later code does not
    // index past the end of m_rows.
    if (m_idCurrentCell.row >= nRows)
        m_idCurrentCell = CCellID();
    if (m_idSelectionStart.row >= nRows)
        m_idSelectionStart = CCellID();
    // Selected cells may have gone with their rows, so the count is taken afresh instead of being
    // adjusted.
    RecountSelection();
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return FALSE;
    if (nCols == GetColumnCount())
        return TRUE;
    if (nCols < GetColumnCount())
        EndEditing();
    // The row vectors and m_arColWidths must keep the same length. The widths are resized even
    // when there are no rows, so columns can be set up first and rows added later.
    for (auto& row : m_rows)
        row.resize(nCols);
    m_arColWidths.resize(nCols, m_nDefColWidth);
    if (m_nFixedCols > nCols)
        m_nFixedCols = nCols;
    if (m_idCurrentCell.col >= nCols)
        m_idCurrentCell = CCellID();
    if (m_idSelectionStart.col >= nCols)
        m_idSelectionStart = CCellID();
    RecountSelection();
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return FALSE;
    // Asking for more fixed rows than there are rows adds the missing ones: 2 on an empty grid
    // makes 2 rows. Lowering the number removes none, it just lets former header rows scroll.
    if (nFixedRows > GetRowCount() && !SetRowCount(nFixedRows))
        return FALSE;
    m_nFixedRows = nFixedRows;
    // Rows that have just become fixed may still hold the focus or be selected.
    ClearFixedStates();
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return FALSE;
    // As with the rows, missing columns are added to make room for the fixed ones.
    if (nFixedCols > GetColumnCount() && !SetColumnCount(nFixedCols))
        return FALSE;
    m_nFixedCols = nFixedCols;
    ClearFixedStates();
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

// Fixed cells are never focused or selected.
void CGridCtrl::ClearFixedStates()
{
    // The focus is stored twice, as m_idCurrentCell and as the bit in the cell, and the two are
    // cleared together. Clearing just the bit in the loop below would leave m_idCurrentCell naming
    // a fixed cell.
    if (m_idCurrentCell.IsValid() && IsCellFixed(m_idCurrentCell.row, m_idCurrentCell.col))
    {
        m_rows[m_idCurrentCell.row][m_idCurrentCell.col].m_nState &= ~GVIS_FOCUSED;
        m_idCurrentCell = CCellID();
    }
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
    {
        std::vector<CGridCell>& row = m_rows[nRow];
        for (int nCol = 0; nCol < (int)row.size(); nCol++)
            if (nRow < m_nFixedRows || nCol < m_nFixedCols)
                row[nCol].m_nState &= ~GRID_STATE_MOUSE_BITS;
    }
    RecountSelection();
}

void CGridCtrl::RecountSelection()
{
    // m_nSelectedCount lets SetSelectedRange and GetSelectedCellRange skip their scan when nothing
    // is selected, so it has to equal the number of cells with the bit. Code that changes the bit
    // adjusts the count or calls this.
    int nCount = 0;
    for (const auto& row : m_rows)
        for (const CGridCell& cell : row)
            if (cell.m_nState & GVIS_SELECTED)
                nCount++;
    m_nSelectedCount = nCount;
}

int CGridCtrl::InsertRow(LPCTSTR lpszHeading, int nBefore)
{
    // -1 appends, and the return value is the index the row got, or -1 for a place outside the
    // table. The heading goes into the first column; a NULL heading leaves the row empty.
    if (nBefore == -1)
        nBefore = GetRowCount();
    if (nBefore < 0 || nBefore > GetRowCount())
        return -1;
    EndEditing();
    m_rows.insert(m_rows.begin() + nBefore, std::vector<CGridCell>(GetColumnCount()));
    m_arRowHeights.insert(m_arRowHeights.begin() + nBefore, m_nDefRowHeight);
    // A row put in among the fixed ones becomes fixed too. With 1 fixed row, inserting at 0 makes
    // 2 of them, while inserting at 1 adds an ordinary row under the header.
    if (nBefore < m_nFixedRows)
        m_nFixedRows++;
    // Focus and anchor stay on the same cells, which have moved down by one: a focus in row 4 goes
    // to 5 when a row is inserted at 4 or above. The new cells are unselected, so the selection
    // count still holds.
    if (m_idCurrentCell.IsValid() && m_idCurrentCell.row >= nBefore)
        m_idCurrentCell.row++;
    if (m_idSelectionStart.IsValid() && m_idSelectionStart.row >= nBefore)
        m_idSelectionStart.row++;
    if (GetColumnCount() > 0 && lpszHeading != NULL)
        m_rows[nBefore][0].m_strText = lpszHeading;
    ResetScrollBars();
    InvalidateAll();
    return nBefore;
}

int CGridCtrl::InsertColumn(LPCTSTR lpszHeading, UINT nFormat, int nBefore)
{
    if (nBefore == -1)
        nBefore = GetColumnCount();
    if (nBefore < 0 || nBefore > GetColumnCount())
        return -1;
    EndEditing();
    // The format is given to the new cell of each row, not just to the heading, so the whole
    // column aligns alike.
    CGridCell cell;
    cell.m_nFormat = nFormat;
    for (auto& row : m_rows)
        row.insert(row.begin() + nBefore, cell);
    m_arColWidths.insert(m_arColWidths.begin() + nBefore, m_nDefColWidth);
    if (nBefore < m_nFixedCols)
        m_nFixedCols++;
    if (m_idCurrentCell.IsValid() && m_idCurrentCell.col >= nBefore)
        m_idCurrentCell.col++;
    if (m_idSelectionStart.IsValid() && m_idSelectionStart.col >= nBefore)
        m_idSelectionStart.col++;
    // The heading goes into row 0, so without rows it is dropped.
    if (GetRowCount() > 0 && lpszHeading != NULL)
        m_rows[0][nBefore].m_strText = lpszHeading;
    ResetScrollBars();
    InvalidateAll();
    return nBefore;
}

BOOL CGridCtrl::DeleteRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    // Ended before anything moves, because the editor reports back with the row number it was
    // opened with.
    EndEditing();
    m_rows.erase(m_rows.begin() + nRow);
    m_arRowHeights.erase(m_arRowHeights.begin() + nRow);
    // Deleting a header row makes the header smaller; the next row does not take its place as a
    // fixed one.
    if (nRow < m_nFixedRows)
        m_nFixedRows--;
    // The focus goes away with its own row and moves up with a later one: after deleting row 3, a
    // focus in row 5 is in row 4. "No cell" has row -1 and passes both tests unchanged.
    if (m_idCurrentCell.row == nRow)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.row > nRow)
        m_idCurrentCell.row--;
    if (m_idSelectionStart.row == nRow)
        m_idSelectionStart = CCellID();
    else if (m_idSelectionStart.row > nRow)
        m_idSelectionStart.row--;
    // The mouse cells are remembered between a press and the moves after it. They may now name a
    // different row, so a drag in progress must not compare against them.
    m_idMouseDownCell = m_idLastMouseCell = CCellID();
    RecountSelection();
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::DeleteColumn(int nCol)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    EndEditing();
    // The cell goes from each row and the width from m_arColWidths, so both keep the same length.
    for (auto& row : m_rows)
        row.erase(row.begin() + nCol);
    m_arColWidths.erase(m_arColWidths.begin() + nCol);
    if (nCol < m_nFixedCols)
        m_nFixedCols--;
    if (m_idCurrentCell.col == nCol)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.col > nCol)
        m_idCurrentCell.col--;
    if (m_idSelectionStart.col == nCol)
        m_idSelectionStart = CCellID();
    else if (m_idSelectionStart.col > nCol)
        m_idSelectionStart.col--;
    m_idMouseDownCell = m_idLastMouseCell = CCellID();
    RecountSelection();
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::DeleteNonFixedRows()
{
    // Keeps the header rows and drops everything below them.
    return SetRowCount(m_nFixedRows);
}

BOOL CGridCtrl::DeleteAllItems()
{
    EndEditing();
    m_nFixedRows = m_nFixedCols = 0;
    SetRowCount(0);
    SetColumnCount(0);
    // The two calls above return early when the table is already empty, so focus, anchor and
    // scroll positions are cleared here in any case.
    m_idCurrentCell = m_idSelectionStart = CCellID();
    m_nVScrollPos = m_nHScrollPos = 0;
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::SetRowHeight(int nRow, int nHeight)
{
    if (nRow < 0 || nRow >= GetRowCount() || nHeight < 0)
        return FALSE;
    // Stores the height without updating the scroll bars or painting, so that a caller can set
    // many rows and then call ResetScrollBars and InvalidateAll once, as AutoSize does. Height 0
    // is allowed and hides the row.
    m_arRowHeights[nRow] = nHeight;
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return -1;
    return m_arRowHeights[nRow];
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int nWidth)
{
    if (nCol < 0 || nCol >= GetColumnCount() || nWidth < 0)
        return FALSE;
    // As with row heights, nothing is repainted here, and 0 hides the column.
    m_arColWidths[nCol] = nWidth;
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return -1;
    return m_arColWidths[nCol];
}

int CGridCtrl::GetFixedRowHeight() const
{
    // This sum is also the y at which the scrollable rows begin in the window, whatever the scroll
    // position.
    int nHeight = 0;
    for (int i = 0; i < m_nFixedRows; i++)
        nHeight += m_arRowHeights[i];
    return nHeight;
}

int CGridCtrl::GetFixedColumnWidth() const
{
    int nWidth = 0;
    for (int i = 0; i < m_nFixedCols; i++)
        nWidth += m_arColWidths[i];
    return nWidth;
}

int CGridCtrl::GetVirtualWidth() const
{
    // Covers the fixed columns too; SetScrollBarsByPlan subtracts them to get the part that
    // scrolls.
    int nWidth = 0;
    for (int n : m_arColWidths)
        nWidth += n;
    return nWidth;
}

int CGridCtrl::GetVirtualHeight() const
{
    int nHeight = 0;
    for (int n : m_arRowHeights)
        nHeight += n;
    return nHeight;
}

CSize CGridCtrl::GetCellExtent(int nRow, int nCol, CDC* pDC)
{
    // Works out the room a cell needs to show its whole text and picture. The cell's font is
    // selected into the caller's DC for the measuring and the old one put back. A cell that does
    // not exist needs 0 by 0.
    const CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return CSize(0, 0);
    const FontEntry* pEntry = FindFont(pCell->m_plfFont);
    HGDIOBJ hOld = pEntry != NULL ? pDC->SelectObject((HGDIOBJ)pEntry->hFont) : NULL;
    CSize size(0, pEntry != NULL ? pEntry->nHeight : 12);
    if (!pCell->m_strText.IsEmpty())
    {
        if (IsSingleLineFormat(pCell->m_nFormat) || (pCell->m_nFormat & DT_SINGLELINE))
            size.cx = pDC->GetTextExtent(pCell->m_strText).cx;
        else
        {
            CRect rect(0, 0, 0, 0);
            // Without DT_WORDBREAK the text keeps the lines its own line breaks give it, and
            // DT_CALCRECT measures the widest of them instead of drawing. Leaving word wrap on
            // would fit the text into the empty rectangle's width.
            pDC->DrawText(pCell->m_strText, &rect, (pCell->m_nFormat & ~DT_WORDBREAK) | DT_CALCRECT | DT_NOPREFIX);
            size.cx = rect.Width();
            size.cy = std::max<int>(size.cy, rect.Height());
        }
    }
    if (hOld != NULL)
        pDC->SelectObject(hOld);
    // A text 40 wide in a font 14 high with a margin of 2 needs 40 + 6 = 46 by 14 + 6 = 20.
    size.cx += 2 * m_nMargin + 2;
    size.cy += 2 * m_nMargin + 2;
    if (m_pImageList != NULL && pCell->m_nImage >= 0)
    {
        int cx = 0, cy = 0;
        if (m_pImageList->GetIconSize(&cx, &cy))
        {
            // The picture stands left of the text with one more margin, as DrawCell places it. An
            // icon of 16 by 16 widens the 46 above to 64 and asks for a height of at least 18.
            size.cx += cx + m_nMargin;
            size.cy = std::max<int>(size.cy, cy + 2);
        }
    }
    return size;
}

BOOL CGridCtrl::AutoSizeColumn(int nCol)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    // One measuring DC serves the whole column. The width comes from the widest cell, header cells
    // included, and is 0 when there are no rows.
    CMeasureDC dc;
    int nWidth = 0;
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
        nWidth = std::max<int>(nWidth, GetCellExtent(nRow, nCol, &dc).cx);
    SetColumnWidth(nCol, nWidth);
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

BOOL CGridCtrl::AutoSizeRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    CMeasureDC dc;
    int nHeight = 0;
    for (int nCol = 0; nCol < GetColumnCount(); nCol++)
        nHeight = std::max<int>(nHeight, GetCellExtent(nRow, nCol, &dc).cy);
    SetRowHeight(nRow, nHeight);
    ResetScrollBars();
    InvalidateAll();
    return TRUE;
}

void CGridCtrl::AutoSize()
{
    // Rows and columns are sized in a single pass over the cells, because measuring is the
    // expensive part: a row's height is known at the end of the row, the widths after the last
    // one.
    CMeasureDC dc;
    std::vector<int> widths(GetColumnCount(), 0);
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
    {
        int nHeight = 0;
        for (int nCol = 0; nCol < GetColumnCount(); nCol++)
        {
            CSize size = GetCellExtent(nRow, nCol, &dc);
            nHeight = std::max<int>(nHeight, size.cy);
            widths[nCol] = std::max<int>(widths[nCol], size.cx);
        }
        SetRowHeight(nRow, nHeight);
    }
    for (int nCol = 0; nCol < GetColumnCount(); nCol++)
        SetColumnWidth(nCol, widths[nCol]);
    ResetScrollBars();
    InvalidateAll();
}

// ---- Cells ----------------------------------------------------------------------------------

BOOL CGridCtrl::IsValid(int nRow, int nCol) const
{
    return nRow >= 0 && nRow < GetRowCount() && nCol >= 0 && nCol < GetColumnCount();
}

BOOL CGridCtrl::IsValid(const CCellRange& range) const
{
    // An unset range of -1s fails the range's own test, so only the upper ends need comparing with
    // the table.
    return range.IsValid() && range.GetMaxRow() < GetRowCount() && range.GetMaxCol() < GetColumnCount();
}

CGridCell* CGridCtrl::GetCell(int nRow, int nCol)
{
    // The pointer leads into the row vectors, so inserting, deleting or resizing rows or columns
    // makes it stale. It is meant for use at once, not for keeping.
    return IsValid(nRow, nCol) ? &m_rows[nRow][nCol] : NULL;
}

const CGridCell* CGridCtrl::GetCell(int nRow, int nCol) const
{
    return IsValid(nRow, nCol) ? &m_rows[nRow][nCol] : NULL;
}

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR lpszText)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    // NULL counts as an empty text. The screen is not touched; the caller follows with RedrawCell
    // or RedrawChangedCells.
    pCell->m_strText = lpszText != NULL ? lpszText : "";
    return TRUE;
}

CString CGridCtrl::GetItemText(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    return pCell != NULL ? pCell->m_strText : CString();
}

BOOL CGridCtrl::SetItemImage(int nRow, int nCol, int nImage)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    // Any negative index is stored as -1, the one value for "no picture".
    pCell->m_nImage = nImage < 0 ? -1 : nImage;
    return TRUE;
}

int CGridCtrl::GetItemImage(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    return pCell != NULL ? pCell->m_nImage : -1;
}

BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT nState)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    // The given value replaces the whole state rather than adding bits, except that a fixed cell
    // does not take focus or selection.
    if (IsCellFixed(nRow, nCol))
        nState &= ~GRID_STATE_MOUSE_BITS;
    UINT nOld = pCell->m_nState;
    // m_idCurrentCell follows the bit both ways: setting it moves the focus here and clearing it
    // on the focus cell leaves the grid without one. Neither cell is repainted; SetFocusCell does
    // the same with painting.
    if ((nState & GVIS_FOCUSED) && !(nOld & GVIS_FOCUSED))
    {
        // One focus cell: the old one gives its bit up.
        if (m_idCurrentCell.IsValid() && IsValid(m_idCurrentCell))
            m_rows[m_idCurrentCell.row][m_idCurrentCell.col].m_nState &= ~GVIS_FOCUSED;
        m_idCurrentCell = CCellID(nRow, nCol);
    }
    else if (!(nState & GVIS_FOCUSED) && (nOld & GVIS_FOCUSED))
        m_idCurrentCell = CCellID();
    // Counted only when the bit really changes, so selecting a selected cell again does not count
    // it twice.
    if ((nState & GVIS_SELECTED) && !(nOld & GVIS_SELECTED))
        m_nSelectedCount++;
    else if (!(nState & GVIS_SELECTED) && (nOld & GVIS_SELECTED))
        m_nSelectedCount--;
    pCell->m_nState = nState;
    return TRUE;
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    return pCell != NULL ? pCell->m_nState : 0;
}

BOOL CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    pCell->m_nFormat = nFormat;
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    return pCell != NULL ? pCell->m_nFormat : 0;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    pCell->m_crFgClr = cr;
    return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    // CLR_DEFAULT comes back both for a cell without a colour of its own and for one that does not
    // exist.
    return pCell != NULL ? pCell->m_crFgClr : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    pCell->m_crBkClr = cr;
    return TRUE;
}

COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    return pCell != NULL ? pCell->m_crBkClr : CLR_DEFAULT;
}

BOOL CGridCtrl::SetItemFont(int nRow, int nCol, const LOGFONT* plf)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    // The cell points at the cache's copy, so the caller's LOGFONT may be a local variable. NULL
    // returns the cell to the grid's font, also when that is changed later.
    pCell->m_plfFont = plf != NULL ? CacheFont(plf) : NULL;
    return TRUE;
}

const LOGFONT* CGridCtrl::GetItemFont(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return NULL;
    // A cell without its own font answers with the grid's, so NULL here usually means that the
    // cell does not exist.
    return pCell->m_plfFont != NULL ? pCell->m_plfFont : m_plfFont;
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam)
{
    CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL)
        return FALSE;
    pCell->m_lParam = lParam;
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    return pCell != NULL ? pCell->m_lParam : 0;
}

BOOL CGridCtrl::IsCellFixed(int nRow, int nCol) const
{
    // Compares with the fixed counts alone and does not ask whether the cell exists: row -1 counts
    // as fixed as soon as there is a fixed row. Callers that need a real cell test IsValid as
    // well.
    return nRow < m_nFixedRows || nCol < m_nFixedCols;
}

BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const
{
    // IsValid has to come before the last test, which indexes m_rows directly.
    return m_bEditable && IsValid(nRow, nCol) && !IsCellFixed(nRow, nCol) &&
           !(m_rows[nRow][nCol].m_nState & GVIS_READONLY);
}

BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const
{
    return (GetItemState(nRow, nCol) & GVIS_SELECTED) != 0;
}

// ---- Geometry -------------------------------------------------------------------------------

int CGridCtrl::GetRowOffset(int nRow) const
{
    // Distance in pixels from the first scrollable row to this one, the unit in which the vertical
    // scroll position is kept. With 1 fixed row and rows of 20, row 1 is at 0 and row 3 at 40. The
    // row count itself is accepted and gives the end of the last row.
    int nOffset = 0;
    for (int i = m_nFixedRows; i < nRow && i < GetRowCount(); i++)
        nOffset += m_arRowHeights[i];
    return nOffset;
}

int CGridCtrl::GetColumnOffset(int nCol) const
{
    int nOffset = 0;
    for (int i = m_nFixedCols; i < nCol && i < GetColumnCount(); i++)
        nOffset += m_arColWidths[i];
    return nOffset;
}

void CGridCtrl::SyncScrollPositions() const
{
    // Inside a run of cells the positions were taken at its start.
    if (m_hWnd == NULL || m_nCellRun > 0)
        return;
    // The window's scroll bars hold the true position and the members are a copy of it, refreshed
    // here before use. If a bar cannot be read, the last copy stays.
    SCROLLINFO si;
    memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    if (::GetScrollInfo(m_hWnd, SB_VERT, &si))
        m_nVScrollPos = std::max(0, si.nPos);
    // The structure is used again for the second bar, so the first bar's position is cleared out
    // of it.
    si.nPos = 0;
    if (::GetScrollInfo(m_hWnd, SB_HORZ, &si))
        m_nHScrollPos = std::max(0, si.nPos);
}

CCellID CGridCtrl::GetTopleftNonFixedCell() const
{
    SyncScrollPositions();
    // The first row (column) that starts at or after the scroll offset.
    int nRow = m_nFixedRows, nOffset = 0;
    // With rows of 20 and a position of 30 the offsets run 0, 20, 40, so the third scrollable row
    // is on top: the view starts at a whole row even when the position lies inside one. The search
    // stops at the last row. Without scrollable rows the result is the first row after the fixed
    // ones, which does not exist, so callers check it before indexing.
    while (nRow < GetRowCount() - 1 && nOffset < m_nVScrollPos)
        nOffset += m_arRowHeights[nRow++];
    int nCol = m_nFixedCols;
    nOffset = 0;
    while (nCol < GetColumnCount() - 1 && nOffset < m_nHScrollPos)
        nOffset += m_arColWidths[nCol++];
    return CCellID(nRow, nCol);
}

CRect CGridCtrl::GetGridClientRect() const
{
    // During a run the rectangle taken at its start is used, which saves a system call for each
    // cell.
    if (m_nCellRun > 0)
        return m_rectRunClient;
    CRect rect(0, 0, 0, 0);
    if (m_hWnd != NULL && ::IsWindow(m_hWnd))
        ::GetClientRect(m_hWnd, &rect);
    return rect;
}

CCellRange CGridCtrl::GetVisibleNonFixedCellRange(LPRECT pRect) const
{
    // Adds up rows and columns from the top-left cell until the client area is full, so a last row
    // or column that is partly cut off is included.
    CRect client = GetGridClientRect();
    CCellID topLeft = GetTopleftNonFixedCell();
    int y = GetFixedRowHeight();
    // Starts one below the first row. When no row fits, the range stays empty and loops from
    // minimum to maximum do nothing.
    int nMaxRow = topLeft.row - 1;
    for (int nRow = topLeft.row; nRow < GetRowCount() && y < client.bottom; nRow++)
    {
        y += m_arRowHeights[nRow];
        nMaxRow = nRow;
    }
    int x = GetFixedColumnWidth();
    int nMaxCol = topLeft.col - 1;
    for (int nCol = topLeft.col; nCol < GetColumnCount() && x < client.right; nCol++)
    {
        x += m_arColWidths[nCol];
        nMaxCol = nCol;
    }
    // The rectangle reports where the painted cells end, which can be beyond the client area.
    // OnDraw fills what is left to the right and below.
    if (pRect != NULL)
        ::SetRect(pRect, 0, 0, x, y);
    CCellRange range;
    range.Set(topLeft.row, topLeft.col, nMaxRow, nMaxCol);
    return range;
}

BOOL CGridCtrl::GetCellOrigin(int nRow, int nCol, LPPOINT lpPoint) const
{
    if (!IsValid(nRow, nCol) || lpPoint == NULL)
        return FALSE;
    // Gives window coordinates for cells in view and out of it. A fixed cell is placed by the
    // sizes before it alone; a scrollable one is measured from the top-left cell, which sits right
    // behind the fixed area.
    CCellID topLeft = GetTopleftNonFixedCell();
    int x = 0;
    if (nCol < m_nFixedCols)
        for (int i = 0; i < nCol; i++)
            x += m_arColWidths[i];
    else
    {
        x = GetFixedColumnWidth();
        for (int i = topLeft.col; i < nCol; i++)
            x += m_arColWidths[i];
        // Cells before the top-left one are counted backwards and land inside or left of the fixed
        // area. With fixed columns 30 wide, a column of 64 just scrolled out starts at 30 - 64 =
        // -34. IsCellVisible recognises them by this.
        for (int i = nCol; i < topLeft.col; i++)
            x -= m_arColWidths[i];
    }
    int y = 0;
    if (nRow < m_nFixedRows)
        for (int i = 0; i < nRow; i++)
            y += m_arRowHeights[i];
    else
    {
        y = GetFixedRowHeight();
        for (int i = topLeft.row; i < nRow; i++)
            y += m_arRowHeights[i];
        for (int i = nRow; i < topLeft.row; i++)
            y -= m_arRowHeights[i];
    }
    lpPoint->x = x;
    lpPoint->y = y;
    return TRUE;
}

BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT lpRect) const
{
    POINT pt;
    if (lpRect == NULL || !GetCellOrigin(nRow, nCol, &pt))
        return FALSE;
    ::SetRect(lpRect, pt.x, pt.y, pt.x + m_arColWidths[nCol], pt.y + m_arRowHeights[nRow]);
    return TRUE;
}

BOOL CGridCtrl::IsCellVisible(int nRow, int nCol) const
{
    if (!IsValid(nRow, nCol) || m_hWnd == NULL)
        return FALSE;
    CRect client = GetGridClientRect();
    CRect rect;
    GetCellRect(nRow, nCol, &rect);
    // A scrollable cell scrolled under the fixed area is not visible.
    if (nCol >= m_nFixedCols && rect.left < GetFixedColumnWidth())
        return FALSE;
    if (nRow >= m_nFixedRows && rect.top < GetFixedRowHeight())
        return FALSE;
    // A cell cut off at the right or bottom edge still counts as visible.
    return rect.left < client.right && rect.top < client.bottom && rect.right > 0 && rect.bottom > 0;
}

CCellID CGridCtrl::GetCellFromPt(CPoint point, BOOL bAllowFixed) const
{
    CCellID cell;
    // Finds the row and the column separately and returns "no cell" when either is missing, for
    // instance in the empty area past the last column.
    if (point.x < 0 || point.y < 0)
        return cell;
    CRect client = GetGridClientRect();
    // Without a window the client rectangle is empty and would refuse any point, so this limit
    // applies only to a real one.
    if (m_hWnd != NULL && (point.x >= client.right || point.y >= client.bottom))
        return cell;
    int nFixedWidth = GetFixedColumnWidth();
    int nCol = -1;
    if (point.x < nFixedWidth)
    {
        int x = 0;
        for (int i = 0; i < m_nFixedCols; i++)
        {
            // The end is added before the comparison, so a column owns its left edge but not its
            // right: of two columns 64 wide, x = 63 hits the first and x = 64 the second. A column
            // of width 0 cannot be hit.
            x += m_arColWidths[i];
            if (point.x < x)
            {
                nCol = i;
                break;
            }
        }
    }
    else
    {
        int x = nFixedWidth;
        // Behind the fixed columns the search starts with the scrolled-in column, so the result
        // matches what is painted at that point.
        for (int i = GetTopleftNonFixedCell().col; i < GetColumnCount(); i++)
        {
            x += m_arColWidths[i];
            if (point.x < x)
            {
                nCol = i;
                break;
            }
        }
    }
    int nFixedHeight = GetFixedRowHeight();
    int nRow = -1;
    if (point.y < nFixedHeight)
    {
        int y = 0;
        for (int i = 0; i < m_nFixedRows; i++)
        {
            y += m_arRowHeights[i];
            if (point.y < y)
            {
                nRow = i;
                break;
            }
        }
    }
    else
    {
        int y = nFixedHeight;
        for (int i = GetTopleftNonFixedCell().row; i < GetRowCount(); i++)
        {
            y += m_arRowHeights[i];
            if (point.y < y)
            {
                nRow = i;
                break;
            }
        }
    }
    if (nRow < 0 || nCol < 0)
        return cell;
    if (!bAllowFixed && IsCellFixed(nRow, nCol))
        return cell;
    return CCellID(nRow, nCol);
}

// ---- Look -----------------------------------------------------------------------------------

void CGridCtrl::SetGridLines(int nWhichLines)
{
    // Takes the values from GVL_NONE to GVL_BOTH; DrawBlockLines later tests them as bits for
    // vertical and horizontal lines.
    if (nWhichLines < GVL_NONE || nWhichLines > GVL_BOTH)
        return;
    m_nGridLines = nWhichLines;
    InvalidateAll();
}

// ---- Focus and selection --------------------------------------------------------------------

CCellID CGridCtrl::SetFocusCell(CCellID cell)
{
    // Moves the focus, repaints the two cells concerned and returns the earlier focus cell. It
    // neither scrolls nor changes the selection. "No cell" takes the focus away.
    CCellID prev = m_idCurrentCell;
    if (cell == m_idCurrentCell)
        return prev;
    // A half-set cell such as (3,-1) gets into this test as well and is refused, so only a cell
    // with both indices negative clears the focus.
    if (cell.row >= 0 || cell.col >= 0)
    {
        // A cell outside the grid or a fixed cell is refused.
        if (!IsValid(cell) || IsCellFixed(cell.row, cell.col))
            return prev;
    }
    if (prev.IsValid() && IsValid(prev))
    {
        // The bit changes before the repaint, because RedrawCell takes the highlight and the frame
        // from the cell's state.
        m_rows[prev.row][prev.col].m_nState &= ~GVIS_FOCUSED;
        RedrawCell(prev.row, prev.col);
    }
    if (cell.IsValid())
    {
        m_rows[cell.row][cell.col].m_nState |= GVIS_FOCUSED;
        m_idCurrentCell = cell;
        RedrawCell(cell.row, cell.col);
    }
    else
        m_idCurrentCell = CCellID();
    return prev;
}

void CGridCtrl::EnableSelection(BOOL bEnable)
{
    // Selected cells are cleared first, since afterwards the user could no longer unselect them.
    // SetSelectedRange itself does not look at this flag; the mouse, key and select methods do.
    if (!bEnable)
        ResetSelectedRange();
    m_bEnableSelection = bEnable;
}

void CGridCtrl::SetSelectedRange(const CCellRange& rangeIn, BOOL bForceRepaint)
{
    CCellRange range = rangeIn;
    // Fixed cells are cut off the range. An invalid range, or one that holds fixed cells only,
    // ends as no range and so clears the selection.
    if (range.IsValid())
        range = range.Intersect(CCellRange(m_nFixedRows, m_nFixedCols, GetRowCount() - 1, GetColumnCount() - 1));
    // Clear what lies outside the new range (only when anything is selected).
    if (m_nSelectedCount > 0)
    {
        // Stops as soon as the count reaches 0, so a small selection near the top does not cost a
        // walk over the whole table. Only cells that change are repainted: growing rows 1 to 3
        // into 1 to 4 draws row 4 alone.
        for (int nRow = m_nFixedRows; nRow < GetRowCount() && m_nSelectedCount > 0; nRow++)
        {
            std::vector<CGridCell>& row = m_rows[nRow];
            for (int nCol = m_nFixedCols; nCol < (int)row.size(); nCol++)
            {
                if ((row[nCol].m_nState & GVIS_SELECTED) && !range.InRange(nRow, nCol))
                {
                    row[nCol].m_nState &= ~GVIS_SELECTED;
                    m_nSelectedCount--;
                    RedrawCell(nRow, nCol);
                }
            }
        }
    }
    if (!range.IsValid())
        return;
    for (int nRow = range.GetMinRow(); nRow <= range.GetMaxRow(); nRow++)
    {
        for (int nCol = range.GetMinCol(); nCol <= range.GetMaxCol(); nCol++)
        {
            CGridCell& cell = m_rows[nRow][nCol];
            if (!(cell.m_nState & GVIS_SELECTED))
            {
                cell.m_nState |= GVIS_SELECTED;
                m_nSelectedCount++;
                RedrawCell(nRow, nCol);
            }
            else if (bForceRepaint)
                RedrawCell(nRow, nCol);
        }
    }
}

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint)
{
    SetSelectedRange(CCellRange(nMinRow, nMinCol, nMaxRow, nMaxCol), bForceRepaint);
}

CCellRange CGridCtrl::GetSelectedCellRange() const
{
    if (m_nSelectedCount <= 0)
        return CCellRange();
    // Begins with the minimum past the end and the maximum at -1, so the first selected cell sets
    // all four bounds. The result is the smallest block around the selection and may take in
    // unselected cells: with (2,1) and (4,3) selected it is rows 2 to 4, columns 1 to 3.
    CCellRange range(GetRowCount(), GetColumnCount(), -1, -1);
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
    {
        const std::vector<CGridCell>& row = m_rows[nRow];
        for (int nCol = 0; nCol < (int)row.size(); nCol++)
        {
            if (row[nCol].m_nState & GVIS_SELECTED)
            {
                range.SetMinRow(std::min(range.GetMinRow(), nRow));
                range.SetMinCol(std::min(range.GetMinCol(), nCol));
                range.SetMaxRow(std::max(range.GetMaxRow(), nRow));
                range.SetMaxCol(std::max(range.GetMaxCol(), nCol));
            }
        }
    }
    return range.IsValid() ? range : CCellRange();
}

void CGridCtrl::ResetSelectedRange()
{
    SetSelectedRange(CCellRange());
}

void CGridCtrl::SelectAllCells()
{
    if (!m_bEnableSelection)
        return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, GetRowCount() - 1, GetColumnCount() - 1);
}

void CGridCtrl::SelectRows(CCellID currentCell)
{
    if (!m_bEnableSelection || !IsValid(currentCell))
        return;
    // The rows run from the anchor to the given cell in either direction. Without a usable anchor
    // it is the one row of that cell.
    int nStart = IsValid(m_idSelectionStart) ? m_idSelectionStart.row : currentCell.row;
    SetSelectedRange(std::min(nStart, currentCell.row), m_nFixedCols, std::max(nStart, currentCell.row),
                     GetColumnCount() - 1);
}

void CGridCtrl::SelectColumns(CCellID currentCell)
{
    if (!m_bEnableSelection || !IsValid(currentCell))
        return;
    // The same for whole columns, from the anchor's column to the given one.
    int nStart = IsValid(m_idSelectionStart) ? m_idSelectionStart.col : currentCell.col;
    SetSelectedRange(m_nFixedRows, std::min(nStart, currentCell.col), GetRowCount() - 1,
                     std::max(nStart, currentCell.col));
}

// Empty here. The mouse and key handlers call it when the user has finished a selection;
// SetSelectedRange does not, so a selection made by code goes unreported.
void CGridCtrl::OnSelecting(const CCellID&) {}

// ---- Scrolling ------------------------------------------------------------------------------

void CGridCtrl::ResetScrollBars()
{
    // While drawing is switched off the bars stay as they are; SetRedraw catches up when it is
    // switched on again.
    if (!m_bAllowDraw || m_hWnd == NULL || !::IsWindow(m_hWnd))
        return;
    SetScrollBarsByPlan(TRUE, TRUE);
}

CGridCtrl::ScrollBarPlan CGridCtrl::PlanScrollBars(CSize sizeArea, CSize sizeFixed, CSize sizeContent,
                                                   BOOL bHorzAllowed, BOOL bVertAllowed, CSize sizeBars)
{
    // Decides from sizes alone which bars are needed, since a bar takes room from the other
    // direction. It reads no window, so the result does not depend on the bars shown at the
    // moment.
    ScrollBarPlan plan;
    const int cxRoom = sizeArea.cx - sizeFixed.cx;
    const int cyRoom = sizeArea.cy - sizeFixed.cy;
    plan.bVert = bVertAllowed && sizeContent.cy > cyRoom;
    plan.bHorz = bHorzAllowed && sizeContent.cx > cxRoom - (plan.bVert ? sizeBars.cx : 0);
    // A horizontal bar can make the rows need the vertical one, which narrows the columns' room.
    if (plan.bHorz && !plan.bVert)
    {
        // In an area of 200 by 100 with bars 17 thick and no fixed cells, content of 210 by 95
        // first needs just the horizontal bar. That leaves 83 of the height, less than 95, so the
        // vertical bar comes as well and the visible part is 183 by 83.
        plan.bVert = bVertAllowed && sizeContent.cy > cyRoom - sizeBars.cy;
        plan.bHorz = bHorzAllowed && sizeContent.cx > cxRoom - (plan.bVert ? sizeBars.cx : 0);
    }
    plan.nVisibleWidth = cxRoom - (plan.bVert ? sizeBars.cx : 0);
    plan.nVisibleHeight = cyRoom - (plan.bHorz ? sizeBars.cy : 0);
    return plan;
}

CSize CGridCtrl::GetAreaWithoutScrollBars() const
{
    // The client area excludes bars that are shown, so their thickness is added back. That makes
    // the planning start from the same size whether or not the bars are there at the moment.
    const CRect client = GetGridClientRect();
    CSize size(client.Width(), client.Height());
    const DWORD dwStyle = m_hWnd != NULL ? (DWORD)::GetWindowLongPtr(m_hWnd, GWL_STYLE) : 0;
    if (dwStyle & WS_VSCROLL)
        size.cx += ::GetSystemMetrics(SM_CXVSCROLL);
    if (dwStyle & WS_HSCROLL)
        size.cy += ::GetSystemMetrics(SM_CYHSCROLL);
    return size;
}

void CGridCtrl::SetScrollBarsByPlan(BOOL bHorzEnabled, BOOL bVertEnabled)
{
    // Each bar that appears or goes sends WM_SIZE, whose reset lands here again: setting the
    // bars from inside that would work from a half-changed window, and the bars toggled each
    // other through ever deeper nested resets. Those inner resets are left out.
    if (m_bSettingScrollBars)
        return;
    m_bSettingScrollBars = TRUE;
    const CSize sizeBars(::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
    const CSize sizeFixed(GetFixedColumnWidth(), GetFixedRowHeight());
    // The area changes only when someone else resizes the window meanwhile: then once more.
    for (int nPass = 0; nPass < 3; nPass++)
    {
        const CSize sizeArea = GetAreaWithoutScrollBars();
        const CSize sizeContent(GetVirtualWidth() - sizeFixed.cx, GetVirtualHeight() - sizeFixed.cy);
        const ScrollBarPlan plan =
            PlanScrollBars(sizeArea, sizeFixed, sizeContent, bHorzEnabled, bVertEnabled, sizeBars);
        // Takes over the position the bars hold now, so the limits below shorten a position that
        // no longer fits instead of an outdated copy.
        SyncScrollPositions();
        // The furthest position brings the end of the content to the edge of the view: 400 of
        // content in 100 of room gives 300. When the fixed cells leave no room at all, nothing can
        // scroll.
        m_nVScrollMax = plan.nVisibleHeight > 0 ? std::max(0, (int)sizeContent.cy - plan.nVisibleHeight) : 0;
        m_nHScrollMax = plan.nVisibleWidth > 0 ? std::max(0, (int)sizeContent.cx - plan.nVisibleWidth) : 0;
        m_nVScrollPos = std::min(m_nVScrollPos, m_nVScrollMax);
        m_nHScrollPos = std::min(m_nHScrollPos, m_nHScrollMax);
        for (int nBar = 0; nBar < 2; nBar++)
        {
            const BOOL bVert = nBar == 0;
            const int nSysBar = bVert ? SB_VERT : SB_HORZ;
            const BOOL bEnabled = bVert ? bVertEnabled : bHorzEnabled;
            const int nMax = bVert ? m_nVScrollMax : m_nHScrollMax;
            SCROLLINFO si;
            memset(&si, 0, sizeof(si));
            si.cbSize = sizeof(si);
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            // Windows lets a position go up to nMax - nPage + 1. For content 400 and room 100 that
            // is 399 - 100 + 1 = 300, the limit worked out above; with nMax set to 400 the bar
            // would go one pixel too far. A range of 0 makes an unneeded bar disappear.
            si.nMax = nMax > 0 ? (bVert ? sizeContent.cy : sizeContent.cx) - 1 : 0;
            si.nPage = nMax > 0 ? (UINT)(bVert ? plan.nVisibleHeight : plan.nVisibleWidth) : 0;
            si.nPos = bVert ? m_nVScrollPos : m_nHScrollPos;
            // A bar given its range shows (and sends WM_SIZE) even when it is to stay hidden:
            // a bar that already holds what it is given is not given it again.
            SCROLLINFO old;
            memset(&old, 0, sizeof(old));
            old.cbSize = sizeof(old);
            old.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            const BOOL bSame = ::GetScrollInfo(m_hWnd, nSysBar, &old) && old.nMin == si.nMin && old.nMax == si.nMax &&
                               old.nPage == si.nPage && old.nPos == si.nPos;
            if (!bSame)
                ::SetScrollInfo(m_hWnd, nSysBar, &si, bEnabled);
            const BOOL bShown = (GetStyle() & (bVert ? WS_VSCROLL : WS_HSCROLL)) != 0;
            if (bEnabled)
            {
                // A bar enabled again shows with the range it kept.
                if (nMax > 0 && !bShown)
                    ::ShowScrollBar(m_hWnd, nSysBar, TRUE);
            }
            else
            {
                // A disabled bar keeps its range for the keys but stays hidden.
                if (!bSame)
                    ::EnableScrollBar(m_hWnd, nSysBar, ESB_DISABLE_BOTH);
                if (bShown)
                    ::ShowScrollBar(m_hWnd, nSysBar, FALSE);
            }
        }
        // When the area stayed the same during the changes, the plan still holds. The number of
        // passes is limited, so a window resized again and again cannot keep the loop running.
        if (GetAreaWithoutScrollBars() == sizeArea)
            break;
    }
    m_bSettingScrollBars = FALSE;
}

int CGridCtrl::GetScrollPos32(int nBar, BOOL bGetTrackPos)
{
    if (m_hWnd == NULL)
        return nBar == SB_VERT ? m_nVScrollPos : m_nHScrollPos;
    SCROLLINFO si;
    memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    // The tracking position is asked for as well, because during a thumb drag the normal position
    // does not move until SetScrollPos32 sets it.
    si.fMask = SIF_POS | SIF_TRACKPOS;
    if (!::GetScrollInfo(m_hWnd, nBar, &si))
        return nBar == SB_VERT ? m_nVScrollPos : m_nHScrollPos;
    return bGetTrackPos ? si.nTrackPos : si.nPos;
}

BOOL CGridCtrl::SetScrollPos32(int nBar, int nPos, BOOL bRedraw)
{
    // Clamped to the limit SetScrollBarsByPlan worked out. Bar and member are set together;
    // nothing is invalidated, so the caller repaints.
    int nMax = nBar == SB_VERT ? m_nVScrollMax : m_nHScrollMax;
    nPos = std::max(0, std::min(nPos, nMax));
    if (nBar == SB_VERT)
        m_nVScrollPos = nPos;
    else
        m_nHScrollPos = nPos;
    if (m_hWnd == NULL)
        return TRUE;
    SCROLLINFO si;
    memset(&si, 0, sizeof(si));
    si.cbSize = sizeof(si);
    si.fMask = SIF_POS;
    si.nPos = nPos;
    ::SetScrollInfo(m_hWnd, nBar, &si, bRedraw);
    return TRUE;
}

// The thumb's position: the message carries 16 bits only, the bar the whole value.
int CGridCtrl::GetThumbPosition(int nBar, UINT nPos)
{
    int nTrack = GetScrollPos32(nBar, TRUE);
    int nLow = (int)(nPos & 0xFFFF);
    // With the bar at 70000 the message can carry just 70000 - 65536 = 4464. The low halves agree,
    // so the bar's full value is taken.
    if ((nTrack & 0xFFFF) == nLow)
        return nTrack;
    // The bar and the message disagree: the message's low bits, nearest to the bar's value.
    int nBest = (nTrack & ~0xFFFF) | nLow;
    // The same low bits one block of 65536 lower or higher may lie nearer. Bar at 65540, message
    // 65530: the first guess is 65536 + 65530 = 131066, the lower candidate 65530 is only 10 away
    // and wins.
    for (int nCandidate : {nBest - 0x10000, nBest + 0x10000})
        if (nCandidate >= 0 && std::abs(nCandidate - nTrack) < std::abs(nBest - nTrack))
            nBest = nCandidate;
    return nBest;
}

void CGridCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    // The editor is a child window at a fixed place and would stay there while its cell moves
    // away.
    EndEditing();
    HideTitleTip();
    CRect client = GetGridClientRect();
    int nVisibleHeight = client.Height() - GetFixedRowHeight();
    CCellID topLeft = GetTopleftNonFixedCell();
    // The offset of the first row shown whole, which can be past the scroll position when that
    // lies inside a row. The steps below go from row edge to row edge, measured from here.
    int nTop = GetRowOffset(topLeft.row);
    int nNew = m_nVScrollPos;
    switch (nSBCode)
    {
    // With rows of 20 and a position of 30 the top row starts at 40, so a line down goes to 60 and
    // a line up to 20.
    case SB_LINEDOWN:
        if (topLeft.row < GetRowCount())
            nNew = nTop + m_arRowHeights[topLeft.row];
        break;
    case SB_LINEUP:
        nNew = topLeft.row > m_nFixedRows ? GetRowOffset(topLeft.row - 1) : 0;
        break;
    case SB_PAGEDOWN:
    {
        // The first row that is not wholly visible comes to the top.
        int nRow = topLeft.row, y = 0;
        // With rows of 20 and room for 90, four rows fit whole and the view moves from 0 to 80.
        while (nRow < GetRowCount() && y + m_arRowHeights[nRow] <= nVisibleHeight)
            y += m_arRowHeights[nRow++];
        // A row taller than the view fits no page, so at least one row is passed; otherwise paging
        // would be stuck there.
        if (nRow == topLeft.row)
            nRow++;
        nNew = nRow < GetRowCount() ? GetRowOffset(nRow) : m_nVScrollMax;
        break;
    }
    case SB_PAGEUP:
    {
        // Goes back over as many whole rows as fill the view, and at least one if there is any
        // above.
        int nRow = topLeft.row, y = 0;
        while (nRow > m_nFixedRows && y + m_arRowHeights[nRow - 1] <= nVisibleHeight)
            y += m_arRowHeights[--nRow];
        if (nRow == topLeft.row && nRow > m_nFixedRows)
            nRow--;
        nNew = GetRowOffset(nRow);
        break;
    }
    case SB_TOP:
        nNew = 0;
        break;
    case SB_BOTTOM:
        nNew = m_nVScrollMax;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nNew = GetThumbPosition(SB_VERT, nPos);
        break;
    // Other codes, the end-of-scroll notice among them, ask for no movement.
    default:
        return;
    }
    nNew = std::max(0, std::min(nNew, m_nVScrollMax));
    // At either end of the range nothing changes, and the repaint of the whole window is saved.
    if (nNew != m_nVScrollPos)
    {
        SetScrollPos32(SB_VERT, nNew);
        InvalidateAll();
    }
}

void CGridCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    EndEditing();
    HideTitleTip();
    CRect client = GetGridClientRect();
    int nVisibleWidth = client.Width() - GetFixedColumnWidth();
    CCellID topLeft = GetTopleftNonFixedCell();
    // The horizontal twin of OnVScroll: the steps run from column edge to column edge, starting at
    // the first column shown whole.
    int nLeft = GetColumnOffset(topLeft.col);
    int nNew = m_nHScrollPos;
    switch (nSBCode)
    {
    case SB_LINERIGHT:
        if (topLeft.col < GetColumnCount())
            nNew = nLeft + m_arColWidths[topLeft.col];
        break;
    case SB_LINELEFT:
        nNew = topLeft.col > m_nFixedCols ? GetColumnOffset(topLeft.col - 1) : 0;
        break;
    case SB_PAGERIGHT:
    {
        int nCol = topLeft.col, x = 0;
        while (nCol < GetColumnCount() && x + m_arColWidths[nCol] <= nVisibleWidth)
            x += m_arColWidths[nCol++];
        // A column wider than the view still has to let a page pass.
        if (nCol == topLeft.col)
            nCol++;
        nNew = nCol < GetColumnCount() ? GetColumnOffset(nCol) : m_nHScrollMax;
        break;
    }
    case SB_PAGELEFT:
    {
        int nCol = topLeft.col, x = 0;
        while (nCol > m_nFixedCols && x + m_arColWidths[nCol - 1] <= nVisibleWidth)
            x += m_arColWidths[--nCol];
        if (nCol == topLeft.col && nCol > m_nFixedCols)
            nCol--;
        nNew = GetColumnOffset(nCol);
        break;
    }
    case SB_LEFT:
        nNew = 0;
        break;
    case SB_RIGHT:
        nNew = m_nHScrollMax;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nNew = GetThumbPosition(SB_HORZ, nPos);
        break;
    default:
        return;
    }
    nNew = std::max(0, std::min(nNew, m_nHScrollMax));
    if (nNew != m_nHScrollPos)
    {
        SetScrollPos32(SB_HORZ, nNew);
        InvalidateAll();
    }
}

BOOL CGridCtrl::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // A notch is WHEEL_DELTA, 120, and scrolls three rows: 240 gives 6. Smaller deltas count as
    // one whole notch.
    int nLines = std::abs((int)zDelta) / WHEEL_DELTA;
    if (nLines == 0)
        nLines = 1;
    for (int i = 0; i < nLines * 3; i++)
        OnVScroll(zDelta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, NULL);
    return TRUE;
}

void CGridCtrl::EnsureVisible(int nRow, int nCol)
{
    if (!IsValid(nRow, nCol) || m_hWnd == NULL)
        return;
    // Scrolls as little as needed, in whole rows and columns, to bring the cell into view. Fixed
    // cells are in view already, so a header cell scrolls just the direction in which it is not
    // fixed.
    CRect client = GetGridClientRect();
    BOOL bChanged = FALSE;
    if (nRow >= m_nFixedRows)
    {
        CCellID topLeft = GetTopleftNonFixedCell();
        int nVisibleHeight = client.Height() - GetFixedRowHeight();
        int nRowTop = GetRowOffset(nRow);
        int nNew = m_nVScrollPos;
        // A row above the view becomes the top row.
        if (nRow < topLeft.row)
            nNew = nRowTop;
        else if (nRowTop + m_arRowHeights[nRow] - GetRowOffset(topLeft.row) > nVisibleHeight)
        {
            // The first top row under which the row ends inside the view.
            int nTopRow = topLeft.row;
            // With rows of 20, none fixed and room for 90, the row at index 6 ends at 140. The top
            // has to be at 50 or more, and the first row edge there is 60, so row 3 comes to the
            // top. A row taller than the view stops the search at itself and shows its beginning.
            while (nTopRow < nRow && nRowTop + m_arRowHeights[nRow] - GetRowOffset(nTopRow) > nVisibleHeight)
                nTopRow++;
            nNew = GetRowOffset(nTopRow);
        }
        nNew = std::max(0, std::min(nNew, m_nVScrollMax));
        if (nNew != m_nVScrollPos)
        {
            SetScrollPos32(SB_VERT, nNew);
            bChanged = TRUE;
        }
    }
    if (nCol >= m_nFixedCols)
    {
        // Asked again, although the rows just scrolled, because this part stands alone when the
        // row is fixed.
        CCellID topLeft = GetTopleftNonFixedCell();
        int nVisibleWidth = client.Width() - GetFixedColumnWidth();
        int nColLeft = GetColumnOffset(nCol);
        int nNew = m_nHScrollPos;
        if (nCol < topLeft.col)
            nNew = nColLeft;
        else if (nColLeft + m_arColWidths[nCol] - GetColumnOffset(topLeft.col) > nVisibleWidth)
        {
            int nLeftCol = topLeft.col;
            while (nLeftCol < nCol && nColLeft + m_arColWidths[nCol] - GetColumnOffset(nLeftCol) > nVisibleWidth)
                nLeftCol++;
            nNew = GetColumnOffset(nLeftCol);
        }
        nNew = std::max(0, std::min(nNew, m_nHScrollMax));
        if (nNew != m_nHScrollPos)
        {
            SetScrollPos32(SB_HORZ, nNew);
            bChanged = TRUE;
        }
    }
    if (bChanged)
    {
        HideTitleTip();
        InvalidateAll();
    }
}

void CGridCtrl::SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars)
{
    // A plain flag and not a counter: one TRUE ends any number of FALSE calls. Changes made
    // meanwhile were neither painted nor carried to the bars, so both are brought up to date, the
    // bars first because they change the client area.
    if (bAllowDraw && !m_bAllowDraw)
    {
        m_bAllowDraw = TRUE;
        if (bResetScrollBars)
            ResetScrollBars();
        InvalidateAll();
        return;
    }
    m_bAllowDraw = bAllowDraw;
}

void CGridCtrl::Refresh()
{
    if (m_bAllowDraw && m_hWnd != NULL)
    {
        // UpdateWindow paints at once instead of waiting for the message queue to run empty.
        InvalidateAll();
        UpdateWindow();
    }
}

void CGridCtrl::InvalidateAll()
{
    // No erasing is asked for, since the paint covers the whole client area itself.
    if (m_bAllowDraw && m_hWnd != NULL && ::IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, NULL, FALSE);
}

// ---- Painting -------------------------------------------------------------------------------

BOOL CGridCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE; // the paint covers everything
}

void CGridCtrl::OnPaint()
{
    // A paint whose update region is the whole client area shows every cell it
    // draws; after any other, the cells drawn count as not known on the screen.
    BOOL bWhole = FALSE;
    // Has to happen before the CPaintDC below, because BeginPaint empties the update region. Only
    // a region of a single rectangle that spans the client area counts as whole; in doubt bWhole
    // stays FALSE, which merely costs redrawing cells later.
    if (HRGN hUpdate = ::CreateRectRgn(0, 0, 0, 0))
    {
        CRect rcUpdate, rcClient;
        if (::GetUpdateRgn(m_hWnd, hUpdate, FALSE) == SIMPLEREGION && ::GetRgnBox(hUpdate, &rcUpdate) != ERROR &&
            ::GetClientRect(m_hWnd, &rcClient))
            bWhole = rcUpdate.left <= rcClient.left && rcUpdate.top <= rcClient.top &&
                     rcUpdate.right >= rcClient.right && rcUpdate.bottom >= rcClient.bottom;
        ::DeleteObject(hUpdate);
    }
    CPaintDC dc(this);
    // The CPaintDC has already marked the window as painted, so Windows does not keep asking.
    // SetRedraw invalidates everything when drawing is allowed again.
    if (!m_bAllowDraw)
        return;
    CRect client = GetGridClientRect();
    if (client.IsRectEmpty())
        return;
    // Kept while this paint draws (the drawing reaches the window by the copy below).
    struct KeepDrawn
    {
        // Counts m_nDrawnKept up for the length of this paint and down on any way out, the early
        // returns below included. DrawCell keeps a cell's digest only while the count is above 0.
        int& nKept;
        const BOOL bKeep;
        KeepDrawn(int& n, BOOL b) : nKept(n), bKeep(b) { nKept += bKeep ? 1 : 0; }
        ~KeepDrawn() { nKept -= bKeep ? 1 : 0; }
    } keepDrawn(m_nDrawnKept, bWhole);
    // The grid is drawn into a bitmap and copied over in one go, so the user does not see
    // backgrounds and texts appear one after the other. If the DC or the bitmap cannot be had,
    // OnDraw paints straight into the window.
    HDC hMemDC = ::CreateCompatibleDC(dc.m_hDC);
    if (hMemDC == NULL)
    {
        OnDraw(&dc);
        return;
    }
    // The bitmap is kept from one paint to the next and replaced when the window has outgrown it;
    // a smaller window uses a part of it.
    if (m_hPaintBitmap == NULL || m_sizePaintBitmap.cx < client.Width() || m_sizePaintBitmap.cy < client.Height())
    {
        if (m_hPaintBitmap != NULL)
            ::DeleteObject(m_hPaintBitmap);
        // Made from the window's DC on purpose: a fresh memory DC holds a monochrome bitmap, and
        // one compatible with that would lose the colours.
        m_hPaintBitmap = ::CreateCompatibleBitmap(dc.m_hDC, client.Width(), client.Height());
        m_sizePaintBitmap = CSize(client.Width(), client.Height());
    }
    if (m_hPaintBitmap == NULL)
    {
        ::DeleteDC(hMemDC);
        OnDraw(&dc);
        return;
    }
    HGDIOBJ hOld = ::SelectObject(hMemDC, m_hPaintBitmap);
    {
        CDC memDC;
        memDC.Attach(hMemDC);
        OnDraw(&memDC);
        // The handle is still needed for the copy and is deleted by hand after it, so the CDC has
        // to let go of it first.
        memDC.Detach();
    }
    ::BitBlt(dc.m_hDC, 0, 0, client.Width(), client.Height(), hMemDC, 0, 0, SRCCOPY);
    ::SelectObject(hMemDC, hOld);
    ::DeleteDC(hMemDC);
}

void CGridCtrl::OnDraw(CDC* pDC)
{
    // Between the cells, the lines and the two fills, the whole client area must be covered:
    // nothing erases it beforehand, and the bitmap still holds the last paint.
    CRect client = GetGridClientRect();
    CRect cells;
    CCellRange visible = GetVisibleNonFixedCellRange(&cells);
    PaintBlock(pDC, visible.GetMinRow(), visible.GetMaxRow(), visible.GetMinCol(), visible.GetMaxCol());
    DrawGridLines(pDC);
    // The area beyond the cells.
    if (cells.right < client.right)
        pDC->FillSolidRect(cells.right, 0, client.right - cells.right, client.Height(), m_crGridBkColour);
    // Reaches just to the end of the cells, because the strip on the right was already filled over
    // the full height.
    if (cells.bottom < client.bottom)
        pDC->FillSolidRect(0, cells.bottom, std::min(cells.right, client.right), client.bottom - cells.bottom,
                           m_crGridBkColour);
}

// The fixed corner, the fixed rows over the columns and the fixed columns
// beside the rows of a scrollable block, and the block's cells.
void CGridCtrl::PaintBlock(CDC* pDC, int nMinRow, int nMaxRow, int nMinCol, int nMaxCol)
{
    // The block is laid out directly behind the fixed cells, whatever the scroll position. That
    // lets OnDraw pass the visible cells and OnPrint the cells of one page. Empty ranges draw the
    // fixed corner and whatever headers remain.
    CDcStateKeeper keeper(pDC->m_hDC, TRUE);
    // While this is above 0, DrawCellText leaves its text alignment in the DC for the next cell;
    // the keeper restores it at the end.
    m_nPaintDepth++;
    int nFixedWidth = GetFixedColumnWidth();
    int nFixedHeight = GetFixedRowHeight();
    int y = 0;
    for (int nRow = 0; nRow < m_nFixedRows; nRow++)
    {
        int x = 0;
        for (int nCol = 0; nCol < m_nFixedCols; nCol++)
        {
            DrawFixedCell(pDC, nRow, nCol, CRect(x, y, x + m_arColWidths[nCol], y + m_arRowHeights[nRow]), TRUE);
            x += m_arColWidths[nCol];
        }
        x = nFixedWidth;
        for (int nCol = nMinCol; nCol <= nMaxCol; nCol++)
        {
            DrawFixedCell(pDC, nRow, nCol, CRect(x, y, x + m_arColWidths[nCol], y + m_arRowHeights[nRow]), TRUE);
            x += m_arColWidths[nCol];
        }
        y += m_arRowHeights[nRow];
    }
    // The fixed cells in front of a row are drawn with it, so row headers follow the vertical
    // scrolling but not the horizontal.
    y = nFixedHeight;
    for (int nRow = nMinRow; nRow <= nMaxRow; nRow++)
    {
        int nHeight = m_arRowHeights[nRow];
        int x = 0;
        for (int nCol = 0; nCol < m_nFixedCols; nCol++)
        {
            DrawFixedCell(pDC, nRow, nCol, CRect(x, y, x + m_arColWidths[nCol], y + nHeight), TRUE);
            x += m_arColWidths[nCol];
        }
        x = nFixedWidth;
        for (int nCol = nMinCol; nCol <= nMaxCol; nCol++)
        {
            DrawCell(pDC, nRow, nCol, CRect(x, y, x + m_arColWidths[nCol], y + nHeight), TRUE);
            x += m_arColWidths[nCol];
        }
        y += nHeight;
    }
    m_nPaintDepth--;
}

void CGridCtrl::DrawGridLines(CDC* pDC)
{
    // The same range OnDraw painted, so lines and cells meet. The lines come after the cells,
    // whose backgrounds would cover them.
    CCellRange visible = GetVisibleNonFixedCellRange();
    DrawBlockLines(pDC, visible.GetMinRow(), visible.GetMaxRow(), visible.GetMinCol(), visible.GetMaxCol());
}

void CGridCtrl::DrawBlockLines(CDC* pDC, int nMinRow, int nMaxRow, int nMinCol, int nMaxCol)
{
    if (m_nGridLines == GVL_NONE || nMaxRow < nMinRow || nMaxCol < nMinCol)
        return;
    int nFixedWidth = GetFixedColumnWidth();
    int nFixedHeight = GetFixedRowHeight();
    int nRight = nFixedWidth, nBottom = nFixedHeight;
    // The ends of the block are needed first, since each line runs across its full width or
    // height.
    for (int nCol = nMinCol; nCol <= nMaxCol; nCol++)
        nRight += m_arColWidths[nCol];
    for (int nRow = nMinRow; nRow <= nMaxRow; nRow++)
        nBottom += m_arRowHeights[nRow];
    // Lines at the right and bottom end of each scrollable cell.
    if (m_nGridLines & GVL_VERT)
    {
        int x = nFixedWidth;
        for (int nCol = nMinCol; nCol <= nMaxCol; nCol++)
        {
            // The line takes the cell's own last pixel: a column from 64 to 128 has it at 127. A
            // hidden column has no pixel to give and gets none.
            x += m_arColWidths[nCol];
            if (m_arColWidths[nCol] > 0)
                pDC->FillSolidRect(x - 1, nFixedHeight, 1, nBottom - nFixedHeight, m_crGridLineColour);
        }
    }
    if (m_nGridLines & GVL_HORZ)
    {
        int y = nFixedHeight;
        for (int nRow = nMinRow; nRow <= nMaxRow; nRow++)
        {
            y += m_arRowHeights[nRow];
            if (m_arRowHeights[nRow] > 0)
                pDC->FillSolidRect(nFixedWidth, y - 1, nRight - nFixedWidth, 1, m_crGridLineColour);
        }
    }
}

void CGridCtrl::DrawCellText(CDC* pDC, const CGridCell& cell, CRect rect, COLORREF crText, COLORREF crBk, BOOL bOpaque)
{
    // Plain calls on the DC: a paint makes thousands of them.
    HDC hDC = pDC->m_hDC;
    // Most cells have no font of their own and use the grid's entry straight away, without the
    // search in FindFont. The font is selected only if the DC does not hold it already, and it
    // stays selected for the next cell.
    const FontEntry* pEntry = cell.m_plfFont != NULL ? FindFont(cell.m_plfFont) : m_pFontEntry;
    if (pEntry != NULL && pEntry->hFont != NULL && ::GetCurrentObject(hDC, OBJ_FONT) != pEntry->hFont)
        ::SelectObject(hDC, pEntry->hFont);
    ::SetTextColor(hDC, crText);
    ::SetBkColor(hDC, crBk);
    UINT nFormat = cell.m_nFormat;
    if (IsSingleLineFormat(nFormat))
    {
        // One call paints the background and the aligned text.
        int nTextHeight = pEntry != NULL ? pEntry->nHeight : 12;
        UINT nAlign = TA_TOP | TA_NOUPDATECP;
        int x = rect.left + m_nMargin;
        if (nFormat & DT_CENTER)
        {
            // With TA_CENTER and TA_RIGHT the x given to ExtTextOut is the middle or the right end
            // of the text, so no text width has to be measured.
            nAlign |= TA_CENTER;
            x = (rect.left + rect.right) / 2;
        }
        else if (nFormat & DT_RIGHT)
        {
            nAlign |= TA_RIGHT;
            x = rect.right - m_nMargin;
        }
        // A text 14 high in a cell of 20 starts (20 - 14) / 2 = 3 pixels down when centred.
        // Without a vertical flag it starts at the top.
        int y = rect.top;
        if (nFormat & DT_VCENTER)
            y = rect.top + (rect.Height() - nTextHeight) / 2;
        else if (nFormat & DT_BOTTOM)
            y = rect.bottom - nTextHeight;
        UINT nOldAlign = ::GetTextAlign(hDC);
        if (nOldAlign != nAlign)
            ::SetTextAlign(hDC, nAlign);
        // ETO_CLIPPED keeps long text inside the cell. ETO_OPAQUE fills the rectangle in the same
        // call; it is left out when the caller has painted the background, so a picture next to
        // the text is not wiped out.
        pDC->ExtTextOut(x, y, ETO_CLIPPED | (bOpaque ? ETO_OPAQUE : 0), &rect, cell.m_strText, NULL);
        // Inside a whole paint the alignment is put back once at its end.
        if (nOldAlign != nAlign && m_nPaintDepth == 0)
            ::SetTextAlign(hDC, nOldAlign);
        return;
    }
    // DrawText fills just behind its letters, so the cell's background is painted first and the
    // text set over it transparently.
    if (bOpaque)
        pDC->FillSolidRect(&rect, crBk);
    CRect textRect(rect.left + m_nMargin, rect.top, rect.right - m_nMargin, rect.bottom);
    pDC->SetBkMode(TRANSPARENT);
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    pDC->DrawText(cell.m_strText, &textRect, nFormat | DT_NOPREFIX);
    pDC->SetBkMode(OPAQUE);
}

void CGridCtrl::GetCellDrawColours(const CGridCell& cell, COLORREF& crText, COLORREF& crBk, BOOL& bFrame) const
{
    // The one place that decides the colours of a scrollable cell, used for drawing and for the
    // digest, so the two cannot disagree about what a cell looks like.
    crText = cell.m_crFgClr != CLR_DEFAULT ? cell.m_crFgClr : m_crTextColour;
    crBk = cell.m_crBkClr != CLR_DEFAULT ? cell.m_crBkClr : m_crTextBkColour;
    BOOL bFocused = (cell.m_nState & GVIS_FOCUSED) != 0 && !m_bPrinting;
    BOOL bSelected = (cell.m_nState & GVIS_SELECTED) != 0 && !m_bPrinting;
    // The focus cell takes the highlight background even when it is not selected, but its text
    // turns to the highlight colour only with the selection. On paper neither shows.
    if (m_bHighlightSelection && (bFocused || bSelected))
    {
        crBk = m_crHighlightColour;
        if (bSelected)
            crText = m_crHighlightTextColour;
    }
    bFrame = bFocused && m_bFocusFrame;
}

ULONGLONG CGridCtrl::GetCellDrawDigest(const CGridCell& cell, const CRect& rect) const
{
    // A number that changes when the cell would look different on the screen, compared by
    // RedrawChangedCells with the one kept at the last drawing. Whatever DrawCell or the lines
    // around it start to depend on has to be mixed in here too, or changed cells will be taken for
    // unchanged.
    COLORREF crText, crBk;
    BOOL bFrame;
    GetCellDrawColours(cell, crText, crBk, bFrame);
    // FNV-1a over the text and the values the drawing reads.
    ULONGLONG ullHash = 14695981039346656037ULL;
    // Feeds a value in byte by byte. Two 32-bit values are packed into one call below, the second
    // in the upper half, so neither can hide the other.
    auto mix = [&ullHash](ULONGLONG ullValue)
    {
        for (int i = 0; i < 8; i++)
        {
            ullHash ^= (ullValue >> (i * 8)) & 0xFF;
            ullHash *= 1099511628211ULL;
        }
    };
    const char* psz = cell.m_strText;
    const int nLength = cell.m_strText.GetLength();
    for (int i = 0; i < nLength; i++)
    {
        ullHash ^= BYTE(psz[i]);
        ullHash *= 1099511628211ULL;
    }
    mix(ULONGLONG(nLength));
    // The final colours go in rather than the state bits, so a change of state that does not alter
    // the look does not cause a redraw.
    mix(ULONGLONG(crText) | ULONGLONG(crBk) << 32);
    mix(ULONGLONG(cell.m_nFormat) | ULONGLONG(UINT(cell.m_nImage)) << 32);
    mix(ULONGLONG(reinterpret_cast<UINT_PTR>(cell.m_plfFont)));
    // The grid's font is included as well, so cells without their own font count as changed after
    // SetFont.
    mix(ULONGLONG(reinterpret_cast<UINT_PTR>(m_pFontEntry != NULL ? m_pFontEntry->hFont : NULL)));
    mix(ULONGLONG(reinterpret_cast<UINT_PTR>(m_pImageList)));
    // The place is part of the digest: after scrolling or resizing, the same text elsewhere is not
    // what the window showed at this spot.
    mix(ULONGLONG(UINT(rect.left)) | ULONGLONG(UINT(rect.top)) << 32);
    mix(ULONGLONG(UINT(rect.right)) | ULONGLONG(UINT(rect.bottom)) << 32);
    mix(ULONGLONG(UINT(m_nMargin)) | ULONGLONG(UINT(m_nGridLines)) << 32);
    // The top bit marks the frame, which sets a black frame, colour 0, apart from no frame at all.
    mix(ULONGLONG(m_crGridLineColour) | ULONGLONG(bFrame ? m_crTextColour | 0x80000000UL : 0) << 32);
    // 0 in m_ullDrawn means "not known", so a digest that happens to be 0 becomes 1.
    return ullHash != 0 ? ullHash : 1;
}

BOOL CGridCtrl::DrawCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL)
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL || pDC == NULL)
        return FALSE;
    COLORREF crText, crBk;
    BOOL bFrame;
    GetCellDrawColours(*pCell, crText, crBk, bFrame);
    // Kept only where the window shows all of this drawing: a paint of part of
    // the window, a memory DC or the printer leave the screen's cell unknown.
    pCell->m_ullDrawn = m_nDrawnKept > 0 && !m_bPrinting ? GetCellDrawDigest(*pCell, rect) : 0;
    CRect textRect = rect;
    // An index past the end of the image list is treated like no picture.
    if (m_pImageList != NULL && pCell->m_nImage >= 0 && pCell->m_nImage < m_pImageList->GetImageCount())
    {
        // The background has to be there before the transparent picture, so it is filled over the
        // whole cell and the text drawn afterwards without one.
        pDC->FillSolidRect(&rect, crBk);
        int cx = 0, cy = 0;
        m_pImageList->GetIconSize(&cx, &cy);
        CPoint pt(rect.left + m_nMargin, rect.top + (rect.Height() - cy) / 2);
        m_pImageList->Draw(pDC, pCell->m_nImage, pt, ILD_TRANSPARENT);
        // DrawCellText adds its own margin: with a margin of 2 and an icon 16 wide, the icon
        // starts 2 and the text 20 pixels from the cell's left edge.
        textRect.left += cx + m_nMargin;
        DrawCellText(pDC, *pCell, textRect, crText, crBk, FALSE);
    }
    else
        DrawCellText(pDC, *pCell, textRect, crText, crBk, TRUE);
    if (bFrame)
    {
        // The last pixel column and row belong to the grid lines, which are drawn later; the frame
        // stays inside them or its right and bottom sides would be painted over.
        CRect frame = rect;
        if (m_nGridLines & GVL_VERT)
            frame.right--;
        if (m_nGridLines & GVL_HORZ)
            frame.bottom--;
        COLORREF crFrame = m_crTextColour;
        pDC->FillSolidRect(frame.left, frame.top, frame.Width(), 1, crFrame);
        pDC->FillSolidRect(frame.left, frame.bottom - 1, frame.Width(), 1, crFrame);
        pDC->FillSolidRect(frame.left, frame.top, 1, frame.Height(), crFrame);
        pDC->FillSolidRect(frame.right - 1, frame.top, 1, frame.Height(), crFrame);
    }
    // Tells the listener that this cell is now on the screen. Printed cells are not reported.
    if (m_pfnCellDrawn != NULL && !m_bPrinting)
        m_pfnCellDrawn(m_pCellDrawnContext, nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL)
{
    const CGridCell* pCell = GetCell(nRow, nCol);
    if (pCell == NULL || pDC == NULL)
        return FALSE;
    pCell->m_ullDrawn = 0; // fixed cells are always drawn again
    // Colours come from the cell or the grid's fixed colours; focus and selection play no part in
    // a header.
    COLORREF crText = pCell->m_crFgClr != CLR_DEFAULT ? pCell->m_crFgClr : m_crFixedTextColour;
    COLORREF crBk = pCell->m_crBkClr != CLR_DEFAULT ? pCell->m_crBkClr : m_crFixedBkColour;
    CRect inner = rect;
    // Keeps picture and text clear of the raised edge, which takes one pixel on each side.
    inner.DeflateRect(1, 1);
    pDC->FillSolidRect(&rect, crBk);
    if (m_pImageList != NULL && pCell->m_nImage >= 0 && pCell->m_nImage < m_pImageList->GetImageCount())
    {
        int cx = 0, cy = 0;
        m_pImageList->GetIconSize(&cx, &cy);
        CPoint pt(inner.left + m_nMargin, inner.top + (inner.Height() - cy) / 2);
        m_pImageList->Draw(pDC, pCell->m_nImage, pt, ILD_TRANSPARENT);
        inner.left += cx + m_nMargin;
    }
    DrawCellText(pDC, *pCell, inner, crText, crBk, FALSE);
    // Raised: light top and left, dark bottom and right.
    pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_3DHIGHLIGHT), ::GetSysColor(COLOR_3DSHADOW));
    return TRUE;
}

BOOL CGridCtrl::RedrawCell(int nRow, int nCol, CDC* pDC)
{
    // Draws one cell at once, without waiting for a paint. FALSE means nothing was drawn; a cell
    // out of view needs nothing, since it is painted when it scrolls in.
    if (!m_bAllowDraw || !IsCellVisible(nRow, nCol))
        return FALSE;
    CRect rect;
    GetCellRect(nRow, nCol, &rect);
    BOOL bRelease = FALSE;
    if (pDC == NULL)
    {
        // A caller with many cells passes its own DC and so saves getting and releasing one for
        // each; a DC obtained here is also released here.
        pDC = GetDC();
        if (pDC == NULL)
            return FALSE;
        bRelease = TRUE;
    }
    {
        // The caller's DC keeps its alignment and colours (a run of cells keeps them once).
        CDcStateKeeper keeper(pDC->m_hDC, FALSE, m_nCellRun == 0);
        m_nPaintDepth++;
        // The whole cell goes straight to the window, so DrawCell may keep its digest.
        m_nDrawnKept++;
        if (IsCellFixed(nRow, nCol))
            DrawFixedCell(pDC, nRow, nCol, rect, TRUE);
        else
        {
            DrawCell(pDC, nRow, nCol, rect, TRUE);
            // OnDraw adds the lines after all cells; here the cell's background has just covered
            // its own two, so they are drawn again.
            if ((m_nGridLines & GVL_VERT) && rect.Width() > 0)
                pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), m_crGridLineColour);
            if ((m_nGridLines & GVL_HORZ) && rect.Height() > 0)
                pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, m_crGridLineColour);
        }
        m_nDrawnKept--;
        m_nPaintDepth--;
    }
    if (bRelease)
        ReleaseDC(pDC);
    return TRUE;
}

BOOL CGridCtrl::RedrawCells(const CCellID* pCells, int nCount)
{
    if (!m_bAllowDraw || m_hWnd == NULL || pCells == NULL || nCount <= 0)
        return FALSE;
    CDC* pDC = GetDC();
    if (pDC == NULL)
        return FALSE;
    {
        // This keeper puts the DC back after the last cell. While m_nCellRun is above 0 the ones
        // inside RedrawCell stay inactive.
        CDcStateKeeper keeper(pDC->m_hDC, FALSE);
        // Positions and client rectangle are read before the run counter goes up, because inside a
        // run both helpers answer with the stored values. Counting first would leave those of an
        // earlier run in use.
        SyncScrollPositions();
        m_rectRunClient = GetGridClientRect();
        m_nCellRun++;
        for (int i = 0; i < nCount; i++)
            RedrawCell(pCells[i].row, pCells[i].col, pDC);
        m_nCellRun--;
    }
    ReleaseDC(pDC);
    return TRUE;
}

BOOL CGridCtrl::RedrawChangedCells(const CCellID* pCells, int nCount)
{
    // Takes the cells a caller may have changed and draws the ones whose look differs from what
    // the window shows. FALSE means that drawing was not possible; TRUE also covers the case that
    // nothing needed it.
    if (!m_bAllowDraw || m_hWnd == NULL || pCells == NULL || nCount <= 0)
        return FALSE;
    // Same order as in RedrawCells: first the values, then the counter that freezes them. The run
    // covers the comparison and the drawing, so both use the same cell rectangles.
    SyncScrollPositions();
    m_rectRunClient = GetGridClientRect();
    m_nCellRun++;
    m_changedRun.clear();
    for (int i = 0; i < nCount; i++)
    {
        const int nRow = pCells[i].row, nCol = pCells[i].col;
        const CGridCell* pCell = GetCell(nRow, nCol);
        // No comparison is possible for a cell whose screen content is unknown or for a fixed one,
        // so these go to RedrawCell, which also drops those that do not exist or are out of view.
        if (pCell == NULL || pCell->m_ullDrawn == 0 || IsCellFixed(nRow, nCol) || !IsCellVisible(nRow, nCol))
        {
            m_changedRun.push_back(pCells[i]);
            continue;
        }
        CRect rect;
        GetCellRect(nRow, nCol, &rect);
        if (GetCellDrawDigest(*pCell, rect) != pCell->m_ullDrawn)
            m_changedRun.push_back(pCells[i]);
        else if (m_pfnCellDrawn != NULL)
        {
            // The cell already shows the right content, so it is reported as drawn without drawing
            // it. The flag is on during the call, which lets the listener tell the two cases
            // apart.
            m_bReportingKeptCell = TRUE;
            m_pfnCellDrawn(m_pCellDrawnContext, nRow, nCol);
            m_bReportingKeptCell = FALSE;
        }
    }
    BOOL bDrawn = TRUE;
    // The DC is fetched only if something is left to draw; when nothing changed the call makes no
    // drawing calls at all.
    if (!m_changedRun.empty())
    {
        CDC* pDC = GetDC();
        if (pDC == NULL)
            bDrawn = FALSE;
        else
        {
            {
                CDcStateKeeper keeper(pDC->m_hDC, FALSE);
                for (const CCellID& cell : m_changedRun)
                    RedrawCell(cell.row, cell.col, pDC);
            }
            ReleaseDC(pDC);
        }
    }
    m_nCellRun--;
    return bDrawn;
}

BOOL CGridCtrl::RedrawRow(int nRow)
{
    if (nRow < 0 || nRow >= GetRowCount() || !m_bAllowDraw)
        return FALSE;
    CDC* pDC = m_hWnd != NULL ? GetDC() : NULL;
    if (pDC == NULL)
        return FALSE;
    // Header cells of the row are included; cells out of view return from RedrawCell without
    // drawing.
    for (int nCol = 0; nCol < GetColumnCount(); nCol++)
        RedrawCell(nRow, nCol, pDC);
    ReleaseDC(pDC);
    return TRUE;
}

BOOL CGridCtrl::RedrawColumn(int nCol)
{
    if (nCol < 0 || nCol >= GetColumnCount() || !m_bAllowDraw)
        return FALSE;
    CDC* pDC = m_hWnd != NULL ? GetDC() : NULL;
    if (pDC == NULL)
        return FALSE;
    // Walks the whole column, fixed rows first; RedrawCell skips what is not visible.
    for (int nRow = 0; nRow < GetRowCount(); nRow++)
        RedrawCell(nRow, nCol, pDC);
    ReleaseDC(pDC);
    return TRUE;
}

// ---- Mouse ----------------------------------------------------------------------------------

int CGridCtrl::GetColumnBorderAt(CPoint point) const
{
    // Right edges of the fixed columns, then of the visible scrollable ones.
    int x = 0;
    // Returns the column whose right edge lies within m_nResizeCaptureRange of the point. With a
    // range of 3 an edge at 64 answers to x from 61 to 67. If two edges are close enough, the
    // column further left is taken.
    for (int nCol = 0; nCol < m_nFixedCols; nCol++)
    {
        x += m_arColWidths[nCol];
        if (std::abs(point.x - x) <= m_nResizeCaptureRange)
            return nCol;
    }
    CRect client = GetGridClientRect();
    for (int nCol = GetTopleftNonFixedCell().col; nCol < GetColumnCount() && x <= client.right; nCol++)
    {
        if (nCol < m_nFixedCols)
            continue;
        // The sum goes on from the fixed columns' width, which is where the first scrolled-in
        // column begins on the screen.
        x += m_arColWidths[nCol];
        if (std::abs(point.x - x) <= m_nResizeCaptureRange)
            return nCol;
    }
    return -1;
}

int CGridCtrl::GetRowBorderAt(CPoint point) const
{
    // The same search for the bottom edges of rows.
    int y = 0;
    for (int nRow = 0; nRow < m_nFixedRows; nRow++)
    {
        y += m_arRowHeights[nRow];
        if (std::abs(point.y - y) <= m_nResizeCaptureRange)
            return nRow;
    }
    CRect client = GetGridClientRect();
    for (int nRow = GetTopleftNonFixedCell().row; nRow < GetRowCount() && y <= client.bottom; nRow++)
    {
        if (nRow < m_nFixedRows)
            continue;
        y += m_arRowHeights[nRow];
        if (std::abs(point.y - y) <= m_nResizeCaptureRange)
            return nRow;
    }
    return -1;
}

BOOL CGridCtrl::MouseOverColumnResizeArea(CPoint point)
{
    // Columns are resized in the fixed rows only, so a grid without a header row offers no column
    // resizing by mouse.
    if (!m_bAllowColumnResize || point.y < 0 || point.y >= GetFixedRowHeight())
        return FALSE;
    return GetColumnBorderAt(point) >= 0;
}

BOOL CGridCtrl::MouseOverRowResizeArea(CPoint point)
{
    // Rows are resized in the fixed columns, in the same way.
    if (!m_bAllowRowResize || point.x < 0 || point.x >= GetFixedColumnWidth())
        return FALSE;
    return GetRowBorderAt(point) >= 0;
}

BOOL CGridCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT)
    {
        POINT pt;
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        LPCWSTR lpszCursor = (LPCWSTR)IDC_ARROW;
        // The sizing cursor stays for the whole drag, even when the mouse leaves the header. In
        // the other drag modes the border test is skipped, so a selection dragged across the
        // header keeps the arrow.
        if (m_nMouseMode == MOUSE_SIZING_COL || (m_nMouseMode == MOUSE_NOTHING && MouseOverColumnResizeArea(pt)))
            lpszCursor = (LPCWSTR)IDC_SIZEWE;
        else if (m_nMouseMode == MOUSE_SIZING_ROW || (m_nMouseMode == MOUSE_NOTHING && MouseOverRowResizeArea(pt)))
            lpszCursor = (LPCWSTR)IDC_SIZENS;
        ::SetCursor(::LoadCursorW(NULL, lpszCursor));
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    HideTitleTip();
    // Taking the focus first gives an open editor the chance to notice that it lost it before the
    // click changes anything.
    if (::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    m_bSelectionChanged = FALSE;
    m_nMouseMode = MOUSE_NOTHING;
    if (MouseOverColumnResizeArea(point))
    {
        // The column's left edge is kept, and the new width is worked out from it when the button
        // comes up. With the edge at 64 a release at 150 gives 86. Nothing is resized during the
        // drag.
        m_nResizeIndex = GetColumnBorderAt(point);
        POINT origin = {0, 0};
        GetCellOrigin(0, m_nResizeIndex, &origin);
        m_nResizeStart = origin.x;
        m_nMouseMode = MOUSE_SIZING_COL;
        SetCapture();
        return;
    }
    if (MouseOverRowResizeArea(point))
    {
        m_nResizeIndex = GetRowBorderAt(point);
        POINT origin = {0, 0};
        GetCellOrigin(m_nResizeIndex, 0, &origin);
        m_nResizeStart = origin.y;
        m_nMouseMode = MOUSE_SIZING_ROW;
        SetCapture();
        return;
    }
    CCellID cell = GetCellFromPt(point, TRUE);
    if (!IsValid(cell))
        return;
    if (IsCellFixed(cell.row, cell.col))
    {
        // The corner selects everything (as far as the grid selects at all).
        if (cell.row < m_nFixedRows && cell.col < m_nFixedCols && m_bEnableSelection)
        {
            SelectAllCells();
            OnSelecting(m_idCurrentCell);
        }
        return;
    }
    // Remembered for the moves and the release that follow: the first tells whether the mouse is
    // still on the pressed cell, the second avoids selecting again for moves inside one cell.
    m_idMouseDownCell = cell;
    m_idLastMouseCell = cell;
    if (cell == m_idCurrentCell && IsCellEditable(cell))
    {
        // A click on the focus cell edits it when the button comes up there.
        m_nMouseMode = MOUSE_PREPARE_EDIT;
        SetCapture();
        return;
    }
    if (m_bEnableSelection)
    {
        // Shift keeps the anchor and stretches the block from it to this cell, so several Shift
        // clicks all turn around the same cell. A plain click sets a new anchor and selects the
        // one cell.
        if ((nFlags & MK_SHIFT) && IsValid(m_idSelectionStart))
            SetSelectedRange(CCellRange::Span(m_idSelectionStart, cell));
        else
        {
            m_idSelectionStart = cell;
            SetSelectedRange(CCellRange(cell.row, cell.col, cell.row, cell.col));
        }
        m_bSelectionChanged = TRUE;
        m_nMouseMode = MOUSE_SELECT_CELLS;
    }
    SetFocusCell(cell);
    if (m_nMouseMode == MOUSE_NOTHING)
        m_nMouseMode = MOUSE_SELECT_CELLS; // a drag of the focus without selection
    // With the capture the grid also hears of moves and the release outside its window.
    SetCapture();
}

void CGridCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!(nFlags & MK_LBUTTON) || m_nMouseMode == MOUSE_NOTHING)
    {
        // A drag whose capture has gone without a button-up reaching the grid is over; otherwise
        // its mode would block tips and sizing cursors.
        if (m_nMouseMode != MOUSE_NOTHING && ::GetCapture() != m_hWnd)
            m_nMouseMode = MOUSE_NOTHING;
        // No tip while a button is down (a derived grid's header drag, say).
        if (m_nMouseMode == MOUSE_NOTHING && !(nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            UpdateTitleTip(point);
        else if (m_nMouseMode == MOUSE_NOTHING)
            HideTitleTip();
        return;
    }
    if (m_nMouseMode == MOUSE_PREPARE_EDIT)
    {
        // Staying on the pressed cell leaves the edit pending. On another cell the mode changes
        // and the code runs on into the selection part below, so this same move already selects.
        CCellID cell = GetCellFromPt(point, TRUE);
        if (cell != m_idMouseDownCell && m_bEnableSelection && IsValid(cell))
        {
            // Dragged off the focus cell: a selection after all.
            m_idSelectionStart = m_idMouseDownCell;
            m_nMouseMode = MOUSE_SELECT_CELLS;
        }
        else
            return;
    }
    if (m_nMouseMode == MOUSE_SELECT_CELLS)
    {
        if (!m_bEnableSelection)
            return;
        CRect client = GetGridClientRect();
        // The point is pulled into the scrollable area, so dragging over the header or out of the
        // window still selects up to the nearest cell in view.
        CPoint pt(std::max<int>(GetFixedColumnWidth(), std::min<int>(point.x, client.right - 1)),
                  std::max<int>(GetFixedRowHeight(), std::min<int>(point.y, client.bottom - 1)));
        CCellID cell = GetCellFromPt(pt, FALSE);
        if (!IsValid(cell) || cell == m_idLastMouseCell)
            return;
        m_idLastMouseCell = cell;
        if (!IsValid(m_idSelectionStart))
            m_idSelectionStart = cell;
        // The block always spans from the anchor to the cell under the mouse, so moving back
        // shrinks it. The focus stays where the button went down.
        SetSelectedRange(CCellRange::Span(m_idSelectionStart, cell));
        m_bSelectionChanged = TRUE;
    }
}

void CGridCtrl::OnLButtonUp(UINT, CPoint point)
{
    // Mode and flag are copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED
    // straight away. OnCaptureChanged would otherwise still see a selection in progress and report
    // it a second time.
    MouseMode nMode = m_nMouseMode;
    BOOL bSelectionChanged = m_bSelectionChanged;
    m_nMouseMode = MOUSE_NOTHING;
    m_bSelectionChanged = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    switch (nMode)
    {
    case MOUSE_SIZING_COL:
        if (m_nResizeIndex >= 0 && m_nResizeIndex < GetColumnCount())
        {
            EndEditing();
            // A release left of the column's own edge gives width 0 and not a negative one, which
            // SetColumnWidth would refuse.
            SetColumnWidth(m_nResizeIndex, std::max(0, (int)point.x - m_nResizeStart));
            ResetScrollBars();
            InvalidateAll();
        }
        break;
    case MOUSE_SIZING_ROW:
        if (m_nResizeIndex >= 0 && m_nResizeIndex < GetRowCount())
        {
            EndEditing();
            SetRowHeight(m_nResizeIndex, std::max(0, (int)point.y - m_nResizeStart));
            ResetScrollBars();
            InvalidateAll();
        }
        break;
    case MOUSE_PREPARE_EDIT:
        // The edit opens only when the button comes up on the cell it went down on. VK_LBUTTON is
        // passed in the place of a typed character.
        if (GetCellFromPt(point, TRUE) == m_idMouseDownCell && IsValid(m_idMouseDownCell))
            OnEditCell(m_idMouseDownCell.row, m_idMouseDownCell.col, VK_LBUTTON);
        break;
    case MOUSE_SELECT_CELLS:
        if (m_bEnableSelection && bSelectionChanged)
            OnSelecting(m_idCurrentCell);
        break;
    default:
        break;
    }
    m_bSelectionChanged = FALSE;
    m_nResizeIndex = -1;
}

void CGridCtrl::OnCaptureChanged(CWnd* pWnd)
{
    // When another window takes the capture, the button-up may not arrive here, so a selection
    // made so far is reported now and the drag ends.
    if (pWnd == NULL || pWnd->m_hWnd != m_hWnd)
    {
        if (m_nMouseMode == MOUSE_SELECT_CELLS && m_bEnableSelection && m_bSelectionChanged)
            OnSelecting(m_idCurrentCell);
        m_nMouseMode = MOUSE_NOTHING;
        m_bSelectionChanged = FALSE;
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (MouseOverColumnResizeArea(point))
    {
        // A double click on a border fits the column to its content instead of starting a drag.
        AutoSizeColumn(GetColumnBorderAt(point));
        return;
    }
    if (MouseOverRowResizeArea(point))
    {
        AutoSizeRow(GetRowBorderAt(point));
        return;
    }
    // The second press of a double click counts as a press.
    OnLButtonDown(nFlags, point);
}

void CGridCtrl::OnRButtonDown(UINT, CPoint point)
{
    HideTitleTip();
    if (::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
    CCellID cell = GetCellFromPt(point, FALSE);
    if (!IsValid(cell))
        return;
    // A right click inside the selection keeps it and moves just the focus; outside, the clicked
    // cell becomes the whole selection and is reported.
    if (m_bEnableSelection && !IsCellSelected(cell.row, cell.col))
    {
        m_idSelectionStart = cell;
        SetSelectedRange(CCellRange(cell.row, cell.col, cell.row, cell.col));
        SetFocusCell(cell);
        OnSelecting(cell);
    }
    else
        SetFocusCell(cell);
}

// ---- Keys -----------------------------------------------------------------------------------

UINT CGridCtrl::OnGetDlgCode()
{
    // Without this a dialog would use the arrow keys to move between its controls and the grid
    // would not get them.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

CCellID CGridCtrl::GetNextFocusCell(UINT nChar, BOOL bControl) const
{
    // Works out where a key would take the focus and changes nothing. "No cell" means the key is
    // not one for moving; an unchanged cell means it is, but the edge is reached. OnKeyDown treats
    // the two differently.
    CCellID next = m_idCurrentCell;
    int nLastRow = GetRowCount() - 1, nLastCol = GetColumnCount() - 1;
    CRect client = GetGridClientRect();
    int nVisibleHeight = client.Height() - GetFixedRowHeight();
    switch (nChar)
    {
    case VK_DOWN:
        if (next.row < nLastRow)
            next.row++;
        break;
    case VK_UP:
        if (next.row > m_nFixedRows)
            next.row--;
        break;
    case VK_RIGHT:
        if (next.col < nLastCol)
            next.col++;
        break;
    case VK_LEFT:
        if (next.col > m_nFixedCols)
            next.col--;
        break;
    case VK_NEXT:
    {
        // As many rows as fill the view below the current one.
        int y = 0, nRow = next.row;
        while (nRow < nLastRow && y + m_arRowHeights[nRow + 1] <= nVisibleHeight)
            y += m_arRowHeights[++nRow];
        next.row = nRow == next.row ? std::min(nLastRow, nRow + 1) : nRow;
        break;
    }
    case VK_PRIOR:
    {
        int y = 0, nRow = next.row;
        while (nRow > m_nFixedRows && y + m_arRowHeights[nRow - 1] <= nVisibleHeight)
            y += m_arRowHeights[--nRow];
        next.row = nRow == next.row ? std::max(m_nFixedRows, nRow - 1) : nRow;
        break;
    }
    case VK_HOME:
        // Home and End change the row and stay in the column; with Ctrl they go to the corner.
        next.row = m_nFixedRows;
        if (bControl)
            next.col = m_nFixedCols;
        break;
    case VK_END:
        next.row = nLastRow;
        if (bControl)
            next.col = nLastCol;
        break;
    default:
        return CCellID();
    }
    return next;
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Handled before the focus is looked at, so selecting everything works without a focus cell.
    if (nChar == 'A' && ::GetKeyState(VK_CONTROL) < 0 && m_bEnableSelection)
    {
        SelectAllCells();
        OnSelecting(m_idCurrentCell);
        return;
    }
    if (!IsValid(m_idCurrentCell))
    {
        // Keys the grid has no use for go on to the base class.
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
    BOOL bControl = ::GetKeyState(VK_CONTROL) < 0;
    CCellID next = GetNextFocusCell(nChar, bControl);
    if (!next.IsValid())
    {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    HideTitleTip();
    // At the edge of the table the key counts as used up, and neither selection nor focus is
    // touched.
    if (next == m_idCurrentCell)
        return;
    // The selection first: a derived grid's focus hook may select for itself.
    if (m_bEnableSelection)
    {
        if (bShift)
        {
            // The first Shift move without an anchor starts at the focus cell. Later ones keep
            // that anchor, so going back shortens the block.
            if (!IsValid(m_idSelectionStart))
                m_idSelectionStart = m_idCurrentCell;
            SetSelectedRange(CCellRange::Span(m_idSelectionStart, next));
        }
        else
        {
            m_idSelectionStart = next;
            SetSelectedRange(CCellRange(next.row, next.col, next.row, next.col));
        }
    }
    // Scrolled before the focus moves, because SetFocusCell paints the cell at once and RedrawCell
    // skips cells out of view.
    EnsureVisible(next);
    SetFocusCell(next);
    if (m_bEnableSelection)
        OnSelecting(next);
}

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    BOOL bControl = ::GetKeyState(VK_CONTROL) < 0;
    // A double-byte character arrives as two WM_CHAR messages. The first byte waits in m_nLeadByte
    // and the pair opens the editor as one value: 0xB0 and 0xA1 become 0xB0A1. The byte is
    // forgotten even if the cell has become read-only meanwhile, or it would spoil the next
    // character.
    if (m_nLeadByte != 0)
    {
        // The second byte of a double-byte character.
        UINT nLead = m_nLeadByte;
        m_nLeadByte = 0;
        if (IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell))
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, (nLead << 8) | (nChar & 0xFF));
        return;
    }
    // Typing a printable character starts editing with it. Control characters such as Enter, Tab
    // and Escape lie below 0x20 and go to the base class.
    if (!bControl && nChar >= 0x20 && nChar != 0x7F && IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell))
    {
        // The plain range test is quick and spares the code page lookup for ordinary characters.
        // Nothing opens yet, since the character is not complete.
        if (nChar >= 0x81 && nChar <= 0xFE && ::IsDBCSLeadByteEx(936, (BYTE)nChar))
        {
            m_nLeadByte = nChar;
            return;
        }
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, nChar);
        return;
    }
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

void CGridCtrl::OnSize(UINT nType, int cx, int cy)
{
    // The editor and the tip were placed for the old size, so both go before the bars and the
    // layout change.
    EndEditing();
    HideTitleTip();
    CWnd::OnSize(nType, cx, cy);
    ResetScrollBars();
}

BOOL CGridCtrl::PreTranslateMessage(MSG* pMsg)
{
    // Keys and clicks put the title tip away.
    if (m_titleTip.IsShown())
    {
        switch (pMsg->message)
        {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MOUSEWHEEL:
            HideTitleTip();
            break;
        default:
            break;
        }
    }
    // The message itself goes on as usual; putting the tip away does not use it up.
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- Editing --------------------------------------------------------------------------------

LRESULT CGridCtrl::SendMessageToParent(int nRow, int nCol, int nMessage)
{
    // Without a window or a parent the answer is 0, which OnEditCell takes as consent.
    if (m_hWnd == NULL)
        return 0;
    HWND hParent = ::GetParent(m_hWnd);
    if (hParent == NULL)
        return 0;
    NM_GRIDVIEW nm;
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    nm.hdr.code = (UINT)nMessage;
    nm.iRow = nRow;
    nm.iColumn = nCol;
    // Sent and not posted: the structure lives on this stack, and the parent's answer is needed as
    // the result.
    return ::SendMessageW(hParent, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

void CGridCtrl::OnEditCell(int nRow, int nCol, UINT nChar)
{
    // Opens an editor over the cell, with nChar being the typed character or the mouse button that
    // asked for it. The steps run in order: close the old editor, bring the cell into view, ask
    // the parent, then measure and create.
    if (!IsCellEditable(nRow, nCol) || m_hWnd == NULL)
        return;
    EndEditing();
    EnsureVisible(nRow, nCol);
    // Without room for the cell there is no place for an editor, for example when the fixed cells
    // fill the window.
    if (!IsCellVisible(nRow, nCol))
        return;
    if (SendMessageToParent(nRow, nCol, GVN_BEGINLABELEDIT) != 0)
        return; // the parent refused
    // The parent ran its own code during the notification and may have removed rows or columns, so
    // the cell is checked once more before it is used.
    if (!IsValid(nRow, nCol))
        return;
    CRect rect;
    // Measured after the scrolling and the notification, as both can move the cell.
    GetCellRect(nRow, nCol, &rect);
    UINT nFormat = GetItemFormat(nRow, nCol);
    DWORD dwStyle = ES_LEFT;
    if (nFormat & DT_RIGHT)
        dwStyle = ES_RIGHT;
    else if (nFormat & DT_CENTER)
        dwStyle = ES_CENTER;
    CreateInPlaceEditControl(rect, dwStyle, IDC_INPLACE_CONTROL, nRow, nCol, GetItemText(nRow, nCol), (int)nChar);
    // The window is looked up by its id because the creating call returns nothing. An editor that
    // is already gone or hidden is not remembered, so EndEditing has nothing to end.
    HWND hEditor = ::GetDlgItem(m_hWnd, IDC_INPLACE_CONTROL);
    if (hEditor != NULL && ::IsWindowVisible(hEditor))
        m_hWndEditor = hEditor;
}

void CGridCtrl::CreateInPlaceEditControl(CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCTSTR szText,
                                         int nChar)
{
    // The editor frees itself when it ends.
    new CInPlaceEdit(this, rect, dwStyle, nID, nRow, nCol, CString(szText), (UINT)nChar);
}

void CGridCtrl::OnEndEditCell(int nRow, int nCol, CString str)
{
    // Stores the text and draws the cell at once, since SetItemText alone leaves the screen as it
    // was.
    SetItemText(nRow, nCol, str);
    RedrawCell(nRow, nCol);
}

void CGridCtrl::EndEditing()
{
    // The member is cleared before the message goes out. Ending the editor calls back into the
    // grid, and a nested EndEditing then finds nothing to do instead of sending a second time.
    HWND hEditor = m_hWndEditor;
    m_hWndEditor = NULL;
    if (hEditor != NULL && ::IsWindow(hEditor))
        ::SendMessageW(hEditor, GVM_ENDINPLACEEDIT, 0, 0);
}

void CGridCtrl::OnInPlaceEditEnd(HWND hWndEditor, int nRow, int nCol, const CString& strText, BOOL bStore)
{
    // Compared first, because a different editor may have been opened meanwhile and must stay
    // registered.
    if (m_hWndEditor == hWndEditor)
        m_hWndEditor = NULL;
    // A cancelled edit stores nothing, and neither does one whose cell has been deleted since.
    if (!bStore || !IsValid(nRow, nCol))
        return;
    OnEndEditCell(nRow, nCol, strText);
    // Sent after the text is stored, so the parent reads the new text when it asks for it.
    if (!m_bDestroying)
        SendMessageToParent(nRow, nCol, GVN_ENDLABELEDIT);
}

// ---- Title tips -----------------------------------------------------------------------------

void CGridCtrl::EnableTitleTips(BOOL bEnable)
{
    m_bTitleTips = bEnable;
    if (!bEnable)
        HideTitleTip();
}

void CGridCtrl::HideTitleTip()
{
    if (m_titleTip.m_hWnd != NULL)
        m_titleTip.Hide();
}

void CGridCtrl::UpdateTitleTip(CPoint point)
{
    // No tip while an editor is open, as it would cover what is being typed.
    if (!m_bTitleTips || m_hWndEditor != NULL || m_hWnd == NULL)
    {
        HideTitleTip();
        return;
    }
    CCellID cell = GetCellFromPt(point, TRUE);
    // "No cell" has no cell object either, so one test handles the empty area, and the text test
    // the empty cells.
    const CGridCell* pCell = GetCell(cell.row, cell.col);
    if (pCell == NULL || pCell->m_strText.IsEmpty())
    {
        HideTitleTip();
        return;
    }
    CRect rect;
    GetCellRect(cell.row, cell.col, &rect);
    if (m_titleTip.IsShown() && m_titleTip.GetTitleRect() == rect)
        return;
    // The tip's window is created on first need, so grids that show no tips have none.
    if (m_titleTip.m_hWnd == NULL && !m_titleTip.Create(this))
        return;
    // The tip uses the cell's normal colours, chosen as the drawing does for fixed and other
    // cells, but without the selection highlight.
    BOOL bFixed = IsCellFixed(cell.row, cell.col);
    COLORREF crText =
        pCell->m_crFgClr != CLR_DEFAULT ? pCell->m_crFgClr : (bFixed ? m_crFixedTextColour : m_crTextColour);
    COLORREF crBk =
        pCell->m_crBkClr != CLR_DEFAULT ? pCell->m_crBkClr : (bFixed ? m_crFixedBkColour : m_crTextBkColour);
    CRect textRect = rect;
    if (m_pImageList != NULL && pCell->m_nImage >= 0)
    {
        int cx = 0, cy = 0;
        // Moves the text start past the picture, to where DrawCell puts it.
        if (m_pImageList->GetIconSize(&cx, &cy))
            textRect.left += cx + m_nMargin;
    }
    // A NULL font in the cell becomes the handle of the grid's font here.
    m_titleTip.Show(textRect, pCell->m_strText, m_nMargin, GetFontHandle(pCell->m_plfFont), crText, crBk);
}

// ---- Printing -------------------------------------------------------------------------------

void CGridCtrl::Print()
{
    // Closing the editor first puts the text being typed on paper too.
    EndEditing();
    CPrintDialog dlg(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION | PD_RETURNDC, this);
    if (dlg.DoModal() != IDOK)
        return; // cancelled, or no printer (the dialog said so)
    HDC hDC = dlg.GetPrinterDC();
    // The dialog was asked to return a DC; if it has none, one is made from the printer chosen in
    // it.
    if (hDC == NULL)
        hDC = dlg.CreatePrinterDC();
    if (hDC == NULL)
    {
        AfxReportNoPrinter();
        return;
    }
    CDC dc;
    dc.Attach(hDC);
    CPrintInfo info;
    CString strTitle;
    if (m_hWnd != NULL)
        GetWindowText(strTitle);
    if (strTitle.IsEmpty())
        strTitle = "Grid";
    // Runs before the page loop because it works out the pages and sets the highest page number
    // the loop reads.
    OnBeginPrinting(&dc, &info);
    if (dc.StartDoc(strTitle) > 0)
    {
        BOOL bOk = TRUE;
        for (UINT nPage = 1; nPage <= info.GetMaxPage() && bOk; nPage++)
        {
            // OnPrint takes the page to draw from this member, counted from 1.
            info.m_nCurPage = nPage;
            if (dc.StartPage() <= 0)
            {
                bOk = FALSE;
                break;
            }
            OnPrint(&dc, &info);
            if (dc.EndPage() <= 0)
                bOk = FALSE;
        }
        // EndDoc sends the job to the printer; after a failed page the job is thrown away instead.
        if (bOk)
            dc.EndDoc();
        else
            dc.AbortDoc();
    }
    // Called also when the document could not be started, so what OnBeginPrinting set up is
    // cleared in any case.
    OnEndPrinting(&dc, &info);
    // Detached first, so that the DC is deleted once, by the call below.
    dc.Detach();
    ::DeleteDC(hDC);
}

BOOL CGridCtrl::PageSetup()
{
    CPageSetupDialog dlg(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES, this);
    // The margins are kept in thousandths of an inch, 500 being half an inch, and the dialog
    // starts from the current ones.
    dlg.m_psd.rtMargin = m_rcPrintMargins;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    CRect margins;
    dlg.GetMargins(&margins, NULL);
    // The dialog can answer in hundredths of a millimetre, 2540 to the inch: 1270 becomes 1270 *
    // 1000 / 2540 = 500.
    if (dlg.m_psd.Flags & PSD_INHUNDREDTHSOFMILLIMETERS)
        margins = CRect(margins.left * 1000 / 2540, margins.top * 1000 / 2540, margins.right * 1000 / 2540,
                        margins.bottom * 1000 / 2540);
    m_rcPrintMargins = margins;
    return TRUE;
}

void CGridCtrl::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    EndEditing();
    // The grid's sizes are screen pixels, so the screen's resolution is needed to turn them into
    // lengths on paper. The printer's values are kept at 1 or more, as they are divided by below.
    HDC hScreen = ::GetDC(NULL);
    m_nScreenDpiX = ::GetDeviceCaps(hScreen, LOGPIXELSX);
    m_nScreenDpiY = ::GetDeviceCaps(hScreen, LOGPIXELSY);
    ::ReleaseDC(NULL, hScreen);
    m_nPrinterDpiX = std::max(1, pDC->GetDeviceCaps(LOGPIXELSX));
    m_nPrinterDpiY = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY));
    int nPageWidth = pDC->GetDeviceCaps(HORZRES);
    int nPageHeight = pDC->GetDeviceCaps(VERTRES);
    // A margin of 500 on a printer with 600 dots to the inch is 500 * 600 / 1000 = 300 dots.
    m_ptPrintOrigin =
        CPoint(m_rcPrintMargins.left * m_nPrinterDpiX / 1000, m_rcPrintMargins.top * m_nPrinterDpiY / 1000);
    // What remains between the margins, still in printer dots. Below it becomes grid pixels: 4800
    // dots at 600 to the inch are 768 pixels on a 96 dpi screen.
    int nAreaWidth = nPageWidth - m_ptPrintOrigin.x - m_rcPrintMargins.right * m_nPrinterDpiX / 1000;
    int nAreaHeight = nPageHeight - m_ptPrintOrigin.y - m_rcPrintMargins.bottom * m_nPrinterDpiY / 1000;
    // The page in the grid's own (screen) pixels: the grid is scaled to the printer.
    m_sizePrintPage = CSize(std::max(1, nAreaWidth * m_nScreenDpiX / m_nPrinterDpiX),
                            std::max(1, nAreaHeight * m_nScreenDpiY / m_nPrinterDpiY));
    m_nPrintFooter = (m_pFontEntry != NULL ? m_pFontEntry->nHeight : 12) + 2 * m_nMargin;

    // The fixed rows and columns repeat on each page, so their room, and that of the page number,
    // is not available for the other cells.
    int nRowSpace = m_sizePrintPage.cy - GetFixedRowHeight() - m_nPrintFooter;
    int nColSpace = m_sizePrintPage.cx - GetFixedColumnWidth();
    m_arPrintRowStarts.clear();
    m_arPrintColStarts.clear();
    // Notes the first row of each page. With 1 fixed row, rows of 30 and room for 100, three rows
    // go on a page and the pages start at rows 1, 4 and 7. A row taller than the page still gets
    // one of its own, so the loop moves on.
    for (int nRow = m_nFixedRows; nRow < GetRowCount();)
    {
        m_arPrintRowStarts.push_back(nRow);
        int y = m_arRowHeights[nRow++]; // at least one row a page
        while (nRow < GetRowCount() && y + m_arRowHeights[nRow] <= nRowSpace)
            y += m_arRowHeights[nRow++];
    }
    for (int nCol = m_nFixedCols; nCol < GetColumnCount();)
    {
        m_arPrintColStarts.push_back(nCol);
        int x = m_arColWidths[nCol++];
        while (nCol < GetColumnCount() && x + m_arColWidths[nCol] <= nColSpace)
            x += m_arColWidths[nCol++];
    }
    // A grid of fixed cells only still prints one page.
    if (m_arPrintRowStarts.empty())
        m_arPrintRowStarts.push_back(GetRowCount());
    if (m_arPrintColStarts.empty())
        m_arPrintColStarts.push_back(GetColumnCount());
    m_nPrintRowPages = (int)m_arPrintRowStarts.size();
    m_nPrintColPages = (int)m_arPrintColStarts.size();
    if (pInfo != NULL)
    {
        pInfo->SetMinPage(1);
        // A table that is three pages long and two wide needs 3 * 2 = 6 pages.
        pInfo->SetMaxPage((UINT)(m_nPrintRowPages * m_nPrintColPages));
    }
}

void CGridCtrl::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    // Needs the page lists from OnBeginPrinting; without them, or for a page number outside them,
    // nothing is drawn.
    if (pDC == NULL || pInfo == NULL || m_nPrintRowPages <= 0 || m_nPrintColPages <= 0)
        return;
    int nPage = (int)pInfo->m_nCurPage - 1;
    if (nPage < 0 || nPage >= m_nPrintRowPages * m_nPrintColPages)
        return;
    // Pages go down the rows first, then on to the next columns.
    int nRowPage = nPage % m_nPrintRowPages;
    // With 3 pages down and 2 across, page 4 has nPage 3: row page 0, column page 1, the top of
    // the second strip of columns.
    int nColPage = nPage / m_nPrintRowPages;
    int nMinRow = m_arPrintRowStarts[nRowPage];
    // A page ends just before the next one begins, the last one at the end of the table. For a
    // grid of fixed cells the start is the row count itself, so the range is empty and PaintBlock
    // draws the headers alone.
    int nMaxRow = nRowPage + 1 < m_nPrintRowPages ? m_arPrintRowStarts[nRowPage + 1] - 1 : GetRowCount() - 1;
    int nMinCol = m_arPrintColStarts[nColPage];
    int nMaxCol = nColPage + 1 < m_nPrintColPages ? m_arPrintColStarts[nColPage + 1] - 1 : GetColumnCount() - 1;

    // Mapping mode, font and colours set here are undone by RestoreDC, so each page starts from
    // the same DC state.
    int nSaved = pDC->SaveDC();
    pDC->SetMapMode(MM_ANISOTROPIC);
    // Maps one screen inch of grid pixels to one printer inch: x = 96 on a 96 dpi screen lands 600
    // dots right of the margin at 600 dpi. The drawing code keeps working in screen pixels.
    pDC->SetWindowExt(m_nScreenDpiX, m_nScreenDpiY);
    pDC->SetViewportExt(m_nPrinterDpiX, m_nPrinterDpiY);
    pDC->SetViewportOrg(m_ptPrintOrigin.x, m_ptPrintOrigin.y);
    // Turns off the focus and selection colours, the cell reports and the keeping of digests while
    // the same drawing code as for the screen runs.
    m_bPrinting = TRUE;
    PaintBlock(pDC, nMinRow, nMaxRow, nMinCol, nMaxCol);
    DrawBlockLines(pDC, nMinRow, nMaxRow, nMinCol, nMaxCol);
    m_bPrinting = FALSE;

    // The page number under the cells.
    char szPage[32];
    wsprintfA(szPage, "第 %d 页", nPage + 1);
    if (m_pFontEntry != NULL && m_pFontEntry->hFont != NULL)
        pDC->SelectObject((HGDIOBJ)m_pFontEntry->hFont);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    // The strip at the bottom of the page that OnBeginPrinting kept free of rows, in grid pixels
    // like the rest.
    CRect footer(0, m_sizePrintPage.cy - m_nPrintFooter, m_sizePrintPage.cx, m_sizePrintPage.cy);
    pDC->DrawText(szPage, -1, &footer, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->RestoreDC(nSaved);
}

void CGridCtrl::OnEndPrinting(CDC*, CPrintInfo*)
{
    m_bPrinting = FALSE;
    // The page lists belong to one print job and to the table as it was then, so the next job has
    // to build them again.
    m_arPrintRowStarts.clear();
    m_arPrintColStarts.clear();
}
