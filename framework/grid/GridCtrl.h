#pragma once
// CGridCtrl: a grid of text cells in rows and columns, with fixed (header)
// rows and columns at the top and left that stay in place while the rest
// scrolls. Each cell has a text, an image, state bits, a DrawText format,
// colours and a font; the grid keeps a focus cell and a selection, scrolls
// with 32-bit positions, lets the mouse resize rows and columns in the fixed
// area, edits cells in place, shows a title tip for cut texts and prints.
//
// Indices are 0-based; rows 0..GetFixedRowCount()-1 and columns
// 0..GetFixedColumnCount()-1 are the fixed ones. Bad indices are refused:
// setters return FALSE, GetItemText an empty text, cell searches an invalid
// CCellID.
//
// The window class is "MFCGridCtrl", registered by the constructor as a
// global class of the program's module, so a dialog template of any module
// (a language library) can hold a grid as a custom control; DDX_Control
// binds it.
//
// Painting: OnPaint draws through one off-screen bitmap with OnDraw, which
// paints the fixed corner, the fixed rows and columns, the visible cells
// (DrawFixedCell, DrawCell) and then the grid lines at the right and bottom
// end of each scrollable cell. Fonts are shared in a cache keyed by LOGFONT.
//
// Notifications to the parent (WM_NOTIFY with an NM_GRIDVIEW):
// GVN_BEGINLABELEDIT before an in-place editor opens (a non-zero answer
// cancels the edit) and GVN_ENDLABELEDIT after an edit was stored.
#include "FrameworkDefs.h"
#include "CellRange.h"
#include "GridCell.h"
#include "TitleTip.h"
#include "Wnd.h"
#include <commctrl.h>
#include <map>
#include <string>
#include <vector>

class CDC;
class CFont;
class CImageList;
class CPrintInfo;
class CStringArray;

#define GRIDCTRL_CLASSNAME "MFCGridCtrl"

// Cell state bits
#define GVIS_FOCUSED     0x0001
#define GVIS_SELECTED    0x0002
#define GVIS_DROPHILITED 0x0004
#define GVIS_READONLY    0x0008

// Grid line modes
#define GVL_NONE 0
#define GVL_HORZ 1
#define GVL_VERT 2
#define GVL_BOTH 3

// Notifications (the list view's narrow label-edit codes)
#define GVN_BEGINLABELEDIT (LVN_FIRST - 5)
#define GVN_ENDLABELEDIT   (LVN_FIRST - 6)

// Control id of the in-place editor, a child of the grid.
#define IDC_INPLACE_CONTROL 8

// Sent by the grid to its in-place editor: end now and store the text.
#define GVM_ENDINPLACEEDIT (WM_USER + 0x1F01)

struct NM_GRIDVIEW
{
    NMHDR hdr;
    int iRow;
    int iColumn;
};

class FWAPI CGridCtrl : public CWnd
{
    DECLARE_DYNCREATE(CGridCtrl)
public:
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    virtual ~CGridCtrl();

    // ---- Creation ----------------------------------------------------------------------------
    BOOL Create(const RECT& rect, CWnd* pParentWnd, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);
    // Registers "MFCGridCtrl" once (an existing class is kept); throws the
    // resource exception when the class cannot be registered.
    virtual BOOL RegisterWindowClass();

    // ---- Shape -------------------------------------------------------------------------------
    BOOL SetRowCount(int nRows);
    BOOL SetColumnCount(int nCols);
    int GetRowCount() const { return (int)m_rows.size(); }
    int GetColumnCount() const { return (int)m_arColWidths.size(); }
    BOOL SetFixedRowCount(int nFixedRows);
    BOOL SetFixedColumnCount(int nFixedCols);
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    // Index of the new row (column), -1 when refused. nBefore -1 appends;
    // a row inserted among the fixed rows is a fixed row.
    int InsertRow(LPCTSTR lpszHeading, int nBefore = -1);
    int InsertColumn(LPCTSTR lpszHeading, UINT nFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE, int nBefore = -1);
    BOOL DeleteRow(int nRow);
    BOOL DeleteColumn(int nCol);
    BOOL DeleteNonFixedRows();
    BOOL DeleteAllItems();

    virtual BOOL SetRowHeight(int nRow, int nHeight);
    int GetRowHeight(int nRow) const;
    virtual BOOL SetColumnWidth(int nCol, int nWidth);
    int GetColumnWidth(int nCol) const;
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    int GetVirtualWidth() const;
    int GetVirtualHeight() const;
    // Each column as wide as its widest text, each row as tall as its tallest.
    void AutoSize();
    BOOL AutoSizeColumn(int nCol);
    BOOL AutoSizeRow(int nRow);
    void SetRowResize(BOOL bResize = TRUE) { m_bAllowRowResize = bResize; }
    BOOL GetRowResize() const { return m_bAllowRowResize; }
    void SetColumnResize(BOOL bResize = TRUE) { m_bAllowColumnResize = bResize; }
    BOOL GetColumnResize() const { return m_bAllowColumnResize; }
    // Pixels on either side of a border within which the mouse resizes.
    void SetResizeCaptureRange(int nPixels) { m_nResizeCaptureRange = nPixels < 0 ? 0 : nPixels; }
    int GetResizeCaptureRange() const { return m_nResizeCaptureRange; }

    // ---- Cells -------------------------------------------------------------------------------
    CGridCell* GetCell(int nRow, int nCol);
    const CGridCell* GetCell(int nRow, int nCol) const;
    BOOL SetItemText(int nRow, int nCol, LPCTSTR lpszText);
    CString GetItemText(int nRow, int nCol) const;
    BOOL SetItemImage(int nRow, int nCol, int nImage);
    int GetItemImage(int nRow, int nCol) const;
    // Keeps the focus cell and the selection in step with the bits.
    BOOL SetItemState(int nRow, int nCol, UINT nState);
    UINT GetItemState(int nRow, int nCol) const;
    BOOL SetItemFormat(int nRow, int nCol, UINT nFormat);
    UINT GetItemFormat(int nRow, int nCol) const;
    BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    // NULL: the grid's font. The LOGFONT is copied into the grid's font cache.
    BOOL SetItemFont(int nRow, int nCol, const LOGFONT* plf);
    // The cell's font, the grid's when it has none; NULL outside the grid.
    const LOGFONT* GetItemFont(int nRow, int nCol) const;
    BOOL SetItemData(int nRow, int nCol, LPARAM lParam);
    LPARAM GetItemData(int nRow, int nCol) const;
    void SetImageList(CImageList* pList) { m_pImageList = pList; }
    CImageList* GetImageList() const { return m_pImageList; }

    BOOL IsValid(int nRow, int nCol) const;
    BOOL IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    BOOL IsValid(const CCellRange& range) const;
    BOOL IsCellFixed(int nRow, int nCol) const;
    BOOL IsCellEditable(int nRow, int nCol) const;
    BOOL IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
    BOOL IsCellSelected(int nRow, int nCol) const;
    // At least partly inside the client area (a scrollable cell: outside the fixed area).
    BOOL IsCellVisible(int nRow, int nCol) const;
    BOOL IsCellVisible(const CCellID& cell) const { return IsCellVisible(cell.row, cell.col); }
    BOOL GetCellOrigin(int nRow, int nCol, LPPOINT lpPoint) const;
    BOOL GetCellRect(int nRow, int nCol, LPRECT lpRect) const;
    BOOL GetCellRect(const CCellID& cell, LPRECT lpRect) const { return GetCellRect(cell.row, cell.col, lpRect); }
    // The cell under a client point; fixed cells only when bAllowFixed.
    CCellID GetCellFromPt(CPoint point, BOOL bAllowFixed = TRUE) const;

    // ---- Look --------------------------------------------------------------------------------
    void SetGridLines(int nWhichLines = GVL_BOTH);
    int GetGridLines() const { return m_nGridLines; }
    void SetGridLineColor(COLORREF cr) { m_crGridLineColour = cr; }
    COLORREF GetGridLineColor() const { return m_crGridLineColour; }
    // Colour of the area beyond the cells.
    void SetGridBkColor(COLORREF cr) { m_crGridBkColour = cr; }
    COLORREF GetGridBkColor() const { return m_crGridBkColour; }
    void SetTextBkColor(COLORREF cr) { m_crTextBkColour = cr; }
    COLORREF GetTextBkColor() const { return m_crTextBkColour; }
    void SetTextColor(COLORREF cr) { m_crTextColour = cr; }
    COLORREF GetTextColor() const { return m_crTextColour; }
    void SetFixedBkColor(COLORREF cr) { m_crFixedBkColour = cr; }
    COLORREF GetFixedBkColor() const { return m_crFixedBkColour; }
    void SetFixedTextColor(COLORREF cr) { m_crFixedTextColour = cr; }
    COLORREF GetFixedTextColor() const { return m_crFixedTextColour; }
    // Fill of the focus and selected cells when highlighting is on.
    void SetHighlightColor(COLORREF cr) { m_crHighlightColour = cr; }
    COLORREF GetHighlightColor() const { return m_crHighlightColour; }
    void SetHighlightTextColor(COLORREF cr) { m_crHighlightTextColour = cr; }
    COLORREF GetHighlightTextColor() const { return m_crHighlightTextColour; }
    // TRUE: focus and selected cells in the highlight colours; FALSE: in their own.
    void SetHighlightSelection(BOOL bHighlight = TRUE) { m_bHighlightSelection = bHighlight; }
    BOOL GetHighlightSelection() const { return m_bHighlightSelection; }
    // A one-pixel frame round the focus cell.
    void SetFocusFrame(BOOL bFrame = TRUE) { m_bFocusFrame = bFrame; }
    BOOL GetFocusFrame() const { return m_bFocusFrame; }
    // The grid's font (a copy is kept); default row height follows it.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    void SetFont(const LOGFONT* plf, BOOL bRedraw = TRUE);
    const LOGFONT* GetFont() const { return m_plfFont; }
    // The shared font of a LOGFONT (owned by the grid's cache).
    HFONT GetFontHandle(const LOGFONT* plf);

    // ---- Focus and selection -----------------------------------------------------------------
    // Moves the focus to a scrollable cell (an invalid cell removes it); the previous one back.
    virtual CCellID SetFocusCell(CCellID cell);
    CCellID SetFocusCell(int nRow, int nCol) { return SetFocusCell(CCellID(nRow, nCol)); }
    CCellID GetFocusCell() const { return m_idCurrentCell; }
    void EnableSelection(BOOL bEnable = TRUE);
    BOOL IsSelectable() const { return m_bEnableSelection; }
    // Selects exactly the scrollable cells of the range (others lose the bit).
    void SetSelectedRange(const CCellRange& range, BOOL bForceRepaint = FALSE);
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint = FALSE);
    // The smallest range holding every selected cell; invalid when none.
    CCellRange GetSelectedCellRange() const;
    int GetSelectedCount() const { return m_nSelectedCount; }
    void ResetSelectedRange();
    CCellID GetSelectionStartCell() const { return m_idSelectionStart; }
    void SetSelectionStartCell(const CCellID& cell) { m_idSelectionStart = cell; }
    virtual void SelectAllCells();
    void SelectRows(CCellID currentCell);
    void SelectColumns(CCellID currentCell);

    // ---- Scrolling and redraw ----------------------------------------------------------------
    CCellID GetTopleftNonFixedCell() const;
    CCellRange GetVisibleNonFixedCellRange(LPRECT pRect = NULL) const;
    void EnsureVisible(int nRow, int nCol);
    void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }
    virtual void ResetScrollBars();
    // The scroll bars a grid needs, planned together for the area the window has
    // without them: a bar takes its room from the other side only when it shows, so
    // showing one bar never hides the other again.
    struct ScrollBarPlan
    {
        BOOL bHorz;          // the horizontal bar shows
        BOOL bVert;          // the vertical bar shows
        int nVisibleWidth;   // room for the scrollable columns beside the bars
        int nVisibleHeight;  // room for the scrollable rows above the bars
    };
    // sizeArea: the client area without bars; sizeFixed: the fixed columns' width and
    // rows' height; sizeContent: the scrollable columns' width and rows' height;
    // sizeBars: a vertical bar's width and a horizontal bar's height. A bar not
    // allowed never shows (and takes no room).
    static ScrollBarPlan PlanScrollBars(CSize sizeArea, CSize sizeFixed, CSize sizeContent, BOOL bHorzAllowed,
                                        BOOL bVertAllowed, CSize sizeBars);
    // The bar's 32-bit position (bGetTrackPos: the thumb's while it is dragged).
    int GetScrollPos32(int nBar, BOOL bGetTrackPos = FALSE);
    BOOL SetScrollPos32(int nBar, int nPos, BOOL bRedraw = TRUE);
    // The grid's own scroll offsets (pixels of scrollable content above / left of the view).
    int GetVScrollOffset() const
    {
        SyncScrollPositions();
        return m_nVScrollPos;
    }
    int GetHScrollOffset() const
    {
        SyncScrollPositions();
        return m_nHScrollPos;
    }
    int GetVScrollMax() const { return m_nVScrollMax; }
    int GetHScrollMax() const { return m_nHScrollMax; }
    // Suspends (FALSE) or resumes (TRUE) drawing; resuming repaints once.
    void SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars = FALSE);
    BOOL GetRedraw() const { return m_bAllowDraw; }
    void Refresh();

    // ---- Painting ----------------------------------------------------------------------------
    virtual void OnDraw(CDC* pDC);
    virtual BOOL DrawCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk = FALSE);
    virtual BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk = FALSE);
    // Paints one cell now, into pDC or the window's DC; FALSE while drawing is
    // suspended or the cell is not visible.
    virtual BOOL RedrawCell(int nRow, int nCol, CDC* pDC = NULL);
    BOOL RedrawCell(const CCellID& cell, CDC* pDC = NULL) { return RedrawCell(cell.row, cell.col, pDC); }
    // Paints the cells now, in their order, through one DC of the window: its state, the client
    // area and the scroll positions are taken once for the whole run, not again for each cell
    // (a run of pushed cells changes a few cells of many rows). FALSE while drawing is suspended.
    BOOL RedrawCells(const CCellID* pCells, int nCount);
    // The same for those of the cells that the window does not show as they
    // are now (text, colours, font, format or place changed since drawn): a
    // cell written again with what it shows costs no drawing. A cell left as
    // it is counts as drawn for the watcher below.
    BOOL RedrawChangedCells(const CCellID* pCells, int nCount);
    BOOL RedrawRow(int nRow);
    BOOL RedrawColumn(int nCol);
    // The grid lines of the visible cells.
    void DrawGridLines(CDC* pDC);
    // A watcher told after each scrollable cell is drawn for the screen (never
    // while printing): what a window shows can be timed from outside.
    typedef void (*PFN_CELL_DRAWN)(void* pContext, int nRow, int nCol);
    void SetCellDrawnHook(PFN_CELL_DRAWN pfnHook, void* pContext)
    {
        m_pfnCellDrawn = pfnHook;
        m_pCellDrawnContext = pContext;
    }
    // Inside the watcher: TRUE when the cell was left as the window shows it
    // (RedrawChangedCells), FALSE when it was drawn.
    BOOL IsReportingKeptCell() const { return m_bReportingKeptCell; }

    // ---- Mouse and keys ----------------------------------------------------------------------
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    // Over a column (row) border in the fixed row (column), within the capture range.
    virtual BOOL MouseOverColumnResizeArea(CPoint point);
    virtual BOOL MouseOverRowResizeArea(CPoint point);
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- Editing -----------------------------------------------------------------------------
    void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
    BOOL IsEditable() const { return m_bEditable; }
    // Asks to edit a cell: nChar the typed character, or VK_LBUTTON for a click.
    virtual void OnEditCell(int nRow, int nCol, UINT nChar);
    virtual void CreateInPlaceEditControl(CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol, LPCTSTR szText,
                                          int nChar);
    // Stores an edited text (the base: SetItemText and a repaint).
    virtual void OnEndEditCell(int nRow, int nCol, CString str);
    // Ends an open in-place editor, storing its text.
    void EndEditing();
    BOOL IsEditing() const { return m_hWndEditor != NULL; }
    HWND GetInPlaceEditor() const { return m_hWndEditor; }
    // Called by an in-place editor that ends (once): stores the text when
    // bStore and the cell still exists, then notifies the parent.
    void OnInPlaceEditEnd(HWND hWndEditor, int nRow, int nCol, const CString& strText, BOOL bStore);

    // ---- Title tips --------------------------------------------------------------------------
    void EnableTitleTips(BOOL bEnable = TRUE);
    BOOL GetTitleTips() const { return m_bTitleTips; }
    void HideTitleTip();
    CTitleTip* GetTitleTip() { return &m_titleTip; }

    // ---- Printing ----------------------------------------------------------------------------
    // Print dialog, then the pages on the chosen printer.
    void Print();
    // Margins in thousandths of an inch (default half an inch each).
    void SetPrintMargins(const RECT& rcMargins) { m_rcPrintMargins = rcMargins; }
    CRect GetPrintMargins() const { return m_rcPrintMargins; }
    // The page setup dialog; its margins become the print margins on OK.
    BOOL PageSetup();
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    // Pages of the last OnBeginPrinting.
    int GetPrintPageCount() const { return m_nPrintRowPages * m_nPrintColPages; }

protected:
    // Called once at the end of each selection gesture (click, drag, key).
    virtual void OnSelecting(const CCellID& currentCell);
    // Sends a NM_GRIDVIEW notification to the parent; its answer.
    LRESULT SendMessageToParent(int nRow, int nCol, int nMessage);
    CCellID GetNextFocusCell(UINT nChar, BOOL bControl) const;
    int GetRowOffset(int nRow) const;    // scrollable content above a scrollable row
    int GetColumnOffset(int nCol) const; // scrollable content left of a scrollable column
    void AdjustAfterRowChange(int nRow, int nDelta);
    void AdjustAfterColumnChange(int nCol, int nDelta);
    void SetCellStateBits(int nRow, int nCol, UINT nState, BOOL bRedraw);
    void DrawCellText(CDC* pDC, const CGridCell& cell, CRect rect, COLORREF crText, COLORREF crBk, BOOL bOpaque);
    // The colours a scrollable cell is drawn in, and whether it gets the focus frame.
    void GetCellDrawColours(const CGridCell& cell, COLORREF& crText, COLORREF& crBk, BOOL& bFrame) const;
    // A digest of everything a scrollable cell's drawing at rect depends on (never 0).
    ULONGLONG GetCellDrawDigest(const CGridCell& cell, const CRect& rect) const;
    CSize GetCellExtent(int nRow, int nCol, CDC* pDC);
    void ResetDefaultSizes();
    void InvalidateAll();
    CRect GetGridClientRect() const;
    void SyncScrollPositions() const;
    // The client area the window would have without its scroll bars.
    CSize GetAreaWithoutScrollBars() const;
    // Sets both bars from one plan for the current area (ResetScrollBars' work). A bar
    // not enabled keeps its range and position for the keys but stays hidden. A reset
    // asked for while the bars change (the WM_SIZE of a bar that appears) is not run
    // inside: the bars are set again only when the area itself changed meanwhile.
    void SetScrollBarsByPlan(BOOL bHorzEnabled, BOOL bVertEnabled);
    void ClearFixedStates();
    void RecountSelection();
    int GetThumbPosition(int nBar, UINT nPos);
    // Paints the fixed cells and the cells of a block of scrollable rows and
    // columns, the block starting right after the fixed rows and columns.
    void PaintBlock(CDC* pDC, int nMinRow, int nMaxRow, int nMinCol, int nMaxCol);
    void DrawBlockLines(CDC* pDC, int nMinRow, int nMaxRow, int nMinCol, int nMaxCol);
    int GetColumnBorderAt(CPoint point) const; // column whose right border is near, -1 none
    int GetRowBorderAt(CPoint point) const;
    void UpdateTitleTip(CPoint point);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg LRESULT OnSetFontMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFontMessage(WPARAM wParam, LPARAM lParam);
    virtual void PreSubclassWindow() override;

    enum MouseMode
    {
        MOUSE_NOTHING,
        MOUSE_SELECT_CELLS,
        MOUSE_SIZING_COL,
        MOUSE_SIZING_ROW,
        MOUSE_PREPARE_EDIT,
    };

    struct FontEntry
    {
        LOGFONT lf;
        HFONT hFont;
        int nHeight; // text height of the font (tmHeight)
        int nAveWidth;
    };
    // The cache's copy of a LOGFONT (made on first use).
    const LOGFONT* CacheFont(const LOGFONT* plf);
    // The entry of a LOGFONT (NULL: the grid's font).
    const FontEntry* FindFont(const LOGFONT* plf);

    std::vector<std::vector<CGridCell>> m_rows;
    std::vector<int> m_arRowHeights;
    std::vector<int> m_arColWidths;
    int m_nFixedRows;
    int m_nFixedCols;
    int m_nDefRowHeight;
    int m_nDefColWidth;
    int m_nMargin; // pixels between a cell's edge and its text

    int m_nGridLines;
    COLORREF m_crGridLineColour;
    COLORREF m_crGridBkColour;
    COLORREF m_crTextBkColour;
    COLORREF m_crTextColour;
    COLORREF m_crFixedBkColour;
    COLORREF m_crFixedTextColour;
    COLORREF m_crHighlightColour;
    COLORREF m_crHighlightTextColour;
    BOOL m_bHighlightSelection;
    BOOL m_bFocusFrame;
    CImageList* m_pImageList;

    std::map<std::string, FontEntry> m_fontCache;
    const LOGFONT* m_plfFont; // the grid's font, an entry of the cache
    const FontEntry* m_pFontEntry;

    CCellID m_idCurrentCell;
    CCellID m_idSelectionStart;
    BOOL m_bEnableSelection;
    int m_nSelectedCount; // cells with GVIS_SELECTED
    BOOL m_bEditable;
    BOOL m_bAllowRowResize;
    BOOL m_bAllowColumnResize;
    int m_nResizeCaptureRange;

    // The scroll offsets; the window's bars hold them too and win when a derived grid or
    // the system moved a bar directly (SyncScrollPositions).
    mutable int m_nVScrollPos;
    mutable int m_nHScrollPos;
    int m_nVScrollMax;
    int m_nHScrollMax;
    BOOL m_bAllowDraw;

    MouseMode m_nMouseMode;
    CCellID m_idLastMouseCell;
    CCellID m_idMouseDownCell;
    int m_nResizeIndex;       // row or column being resized
    int m_nResizeStart;       // its top or left edge
    BOOL m_bSelectionChanged; // the current gesture changed the selection

    HWND m_hWndEditor;
    UINT m_nLeadByte; // first byte of a double-byte character typed
    BOOL m_bDestroying;

    BOOL m_bTitleTips;
    CTitleTip m_titleTip;

    CRect m_rcPrintMargins; // thousandths of an inch
    BOOL m_bPrinting;
    int m_nPrintRowPages;
    int m_nPrintColPages;
    std::vector<int> m_arPrintRowStarts; // first scrollable row of each page row
    std::vector<int> m_arPrintColStarts;
    CSize m_sizePrintPage; // printable area in grid pixels
    int m_nPrintFooter;    // height of the page-number line in grid pixels
    int m_nScreenDpiX;
    int m_nScreenDpiY;
    int m_nPrinterDpiX;
    int m_nPrinterDpiY;
    CPoint m_ptPrintOrigin; // top-left margin in printer pixels

    int m_nPaintDepth;      // inside PaintBlock: the DC state is put back once at its end
    int m_nCellRun;         // inside RedrawCells: client area and scroll positions taken at its start
    int m_nDrawnKept;       // drawing into the window, every drawn cell shown whole: their digests are kept
    BOOL m_bReportingKeptCell;
    std::vector<CCellID> m_changedRun; // RedrawChangedCells: the cells to draw, room kept between calls
    CRect m_rectRunClient;
    HBITMAP m_hPaintBitmap; // the off-screen bitmap of OnPaint
    CSize m_sizePaintBitmap;
    PFN_CELL_DRAWN m_pfnCellDrawn;
    void* m_pCellDrawnContext;
    BOOL m_bSettingScrollBars; // inside SetScrollBarsByPlan

    DECLARE_MESSAGE_MAP()
};
