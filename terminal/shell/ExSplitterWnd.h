#pragma once
// CExSplitterWnd: the terminal's split window. A grid of at most maximum-rows by
// maximum-columns panes (views) with bars between them, optional scroll bars
// shared by a row or a column and a size box where two scroll bars meet.
//
// Panes and scroll bars are found through id tables, never computed from the
// position: pane ids lie in 59648..59903 (one of them, the spare id, is never
// in the table), horizontal scroll bars are 59904 + column, vertical ones
// 59920 + row, the size box 59936. Inserting or deleting a row or column
// permutes the tables (MoveRowColToEnd), so the free positions keep the ids
// that new panes get.
//
// The user resizes rows and columns by dragging the bars, adds a row or column
// by dragging from an outer edge (a 2-pixel edge strip stays free for that
// while the window has the dynamic-split style bit 1) and deletes one by
// dragging a bar over it. Drags start only in an ordinary page and are limited
// in page mode (SplitShellService.h).
//
// Limits: at most 16 rows and 16 columns and at most 255 panes.
#include "Wnd.h"
#include "CreateContext.h"

class CDC;
class CView;
class CFrameWnd;
class CScrollBar;

// The style bit that enables the edge strips, splitting from the edges and
// deleting by dragging a bar over a row or column.
const DWORD SPLS_DYNAMIC_SPLIT = 0x0001;

// Control ids of the split window's children.
const int SPLIT_PANE_FIRST_ID = 59648;
const int SPLIT_PANE_LAST_ID = 59903;
const int SPLIT_HSCROLL_FIRST_ID = 59904;
const int SPLIT_VSCROLL_FIRST_ID = 59920;
const int SPLIT_SIZE_BOX_ID = 59936;
const int SPLIT_MAX_ROWCOL = 16;
const int SPLIT_MAX_PANES = 255;

// Kinds of OnDrawSplitter.
enum SplitDrawKind
{
    splitBox = 0,
    splitBar = 1,
    splitIntersection = 2,
};

// Hit codes of HitTest.
enum SplitHitCode
{
    splitHitNone = 0,
    splitHitTopEdge = 1, // the top strip, or the box above the vertical scroll bar
    splitHitBottomEdge = 2,
    splitHitLeftEdge = 3, // the left strip, or the box left of the horizontal scroll bar
    splitHitRightEdge = 4,
    splitHitRowBar1 = 101, // + row: the bar after that row
    splitHitRowBar15 = 115,
    splitHitColBar1 = 201, // + column: the bar after that column
    splitHitColBar15 = 215,
    splitHitCross1 = 301, // + 15 * row + column: where two bars cross
    splitHitCross225 = 525,
};

// A row or column of the grid (sizes in pixels).
struct CRowColInfo
{
    int nMinSize;
    int nIdealSize;
    int nCurSize;
};

class CExSplitterWnd : public CWnd
{
    DECLARE_DYNAMIC(CExSplitterWnd)
public:
    // Bar width and height from the settings ("PaneBoderSize").
    CExSplitterWnd();
    // Bar width and height and the box size given; the pane borders still come from the settings.
    CExSplitterWnd(int cxSplitter, int cySplitter, int nBoxSize);
    // Writes the bar width and height back to the settings.
    virtual ~CExSplitterWnd();

    // ---- Creation ------------------------------------------------------------------------------
    // The window and its first pane (an object of the context's view class,
    // cx by cy, also the minimum size of every row and column). FALSE when a
    // maximum lies outside 1..16, the grid would hold more than 255 panes, or
    // anything cannot be made (nothing is left behind then).
    BOOL CreateWithPane(CWnd* pParentWnd, int nMaxRows, int nMaxCols, int cx, int cy, CCreateContext* pContext,
                        BOOL bDeleteAllowed, DWORD dwStyle, UINT nID);

    // ---- Own virtual operations, in this order -----------------------------------------------
    // A pane of the class at (row, column). A view object whose window cannot be
    // made is gone afterwards (a view deletes itself; any other object is deleted here).
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
    // Puts pWnd (not yet created) in place of the pane. When the window
    // cannot be made the old pane stays (the only pane) or a pane of the default
    // view class takes the cell (a larger grid), and the result is FALSE.
    virtual BOOL ReplaceView(int row, int col, CWnd* pWnd, DWORD dwStyle);
    // ReplaceView, then WM_SIZE (SIZE_MAXHIDE) with the old pane's size to the new one.
    virtual BOOL ReplaceViewAndSize(int row, int col, CWnd* pWnd, DWORD dwStyle);
    // A new object of the default view class in place of the pane.
    virtual void ResetView(int row, int col);
    // Rows and columns to build at the first sizing; only while the window has
    // exactly one pane, and only for counts within the maxima.
    virtual void SetInitSizes(int nRows, int nCols, const int* pHeights, const int* pWidths);
    virtual void RecalcLayout();
    // TRUE moves the activation forward (the frame's next-pane command), FALSE
    // backward (previous pane); both wrap around.
    virtual void ActivateNext(BOOL bForward = TRUE);
    virtual BOOL CanActivateNext();
    // nSize, or -1 when it (or it less nSplitter) is below the entry's minimum.
    virtual int CheckPaneSize(const CRowColInfo* pInfo, int nSize, int nSplitter);
    virtual BOOL DeleteView(int row, int col);
    virtual BOOL InsertRow(int nIndex, int nPos, BOOL bRecalc);
    virtual BOOL InsertColumn(int nIndex, int nPos, BOOL bRecalc);
    virtual void DeleteRow(int nIndex, BOOL bRecalc);
    virtual void DeleteColumn(int nIndex, BOOL bRecalc);
    // pDC NULL: the rectangle is invalidated.
    virtual void OnDrawSplitter(CDC* pDC, int nKind, const CRect& rect);
    virtual void DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside);
    virtual void OnInvertTracker(const CRect& rect);
    virtual void SetSplitCursor(int ht);
    virtual BOOL CreateScrollBarCtrl(DWORD dwStyle, UINT nID);

    // ---- Grid -------------------------------------------------------------------------------
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetMaxRowCount() const { return m_nMaxRows; }
    int GetMaxColumnCount() const { return m_nMaxCols; }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    // The whole table entry (NULL outside the maxima).
    const CRowColInfo* GetRowInfoEntry(int row) const;
    const CRowColInfo* GetColumnInfoEntry(int col) const;
    int IdFromRowCol(int row, int col) const;
    CWnd* GetPane(int row, int col) const;
    int GetSpareId() const { return m_nSpareId; }
    // Kind 0 the horizontal scroll bar of column nIndex, kind 1 the vertical one of row nIndex; else -1.
    int GetScrollBarId(int nKind, int nIndex) const;
    // The column (kind 0) or row (kind 1) whose scroll bar has the id, else -1.
    int ScrollIndexFromId(int nKind, int nID) const;
    BOOL HasHorzScrollBars() const { return m_bHasHScroll; }
    BOOL HasVertScrollBars() const { return m_bHasVScroll; }
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
    CWnd* PaneFromHwnd(HWND hWnd, int* pRow, int* pCol);
    BOOL GetDeleteAllowed() const { return m_bDeleteAllowed; }
    void SetDeleteAllowed(BOOL bAllowed) { m_bDeleteAllowed = bAllowed; }
    // Kind 0: a row is inserted at nIndex; 1: row nIndex is deleted; 2 and 3 the same for columns.
    void MoveRowColToEnd(int nKind, int nIndex);
    // Kind 1 a column, else a row.
    BOOL InsertRowCol(int nPos, int nIndex, int nKind);
    void DeleteRowCol(int nIndex, int nKind);
    // The area shared by panes and bars: the client less scroll bars or edge strips.
    void GetInsideRect(CRect& rect) const;
    int GetBarWidth() const { return m_cxSplitter; }
    int GetBarHeight() const { return m_cySplitter; }
    int GetPaneBorderWidth() const { return m_cxBorder; }
    int GetPaneBorderHeight() const { return m_cyBorder; }
    int GetBoxSize() const { return m_nBoxSize; }
    CRuntimeClass* GetDefaultViewClass() const { return m_pDynamicViewClass; }
    BOOL IsInitSizesPending() const { return m_bInitSizesPending; }

    // Lays a row or column table out over nSize pixels with bars of nSplitter.
    static void PASCAL LayoutRowCol(CRowColInfo* pInfo, int nCount, int nSize, int nSplitter);
    // The one create-context record of the run, filled from the frame's active
    // view (unchanged while there is none); the new-view class is pWnd's class,
    // or the default view class.
    CCreateContext* GetActiveViewInfo(CWnd* pWnd);

    // ---- Tracking and drawing -----------------------------------------------------------------
    int HitTest(CPoint pt) const;
    // Fills the tracker rectangle of the hit code and narrows the tracking limit.
    void GetHitRect(int ht, CRect& rect);
    void StartTracking(int ht);
    void StopTracking(BOOL bAccept);
    void TrackRowSize(int y, int row);
    void TrackColumnSize(int x, int col);
    BOOL IsTracking() const { return m_bTracking; }
    // Frames the pane (a direct child) in navy, or erases the frame in light grey.
    void DrawActiveFrame(CWnd* pPane, BOOL bActive);
    // The bars, boxes, strips and crossings of the window (what WM_PAINT draws).
    void DrawSplitWindow(CDC* pDC);

    // ---- Activation ------------------------------------------------------------------------------
    void SetActivePane(int row, int col);
    BOOL GetActivePane(int* pRow, int* pCol);
    BOOL IsActivePaneFirst();
    BOOL IsActivePaneLast();
    // The frame whose active view and document the split window uses.
    CFrameWnd* GetFrame() const;
    CView* GetFrameActiveView() const;

    // ---- Shared scroll bars -----------------------------------------------------------------------
    // Scrolls the pane by the code (low byte horizontal, high byte vertical
    // part) and the other panes of its row and column the same way.
    BOOL DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll = TRUE);
    BOOL DoScrollBy(CView* pViewFrom, CSize sizeScroll, BOOL bDoScroll = TRUE);

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    CRuntimeClass* m_pDynamicViewClass; // class of the panes the window makes itself
    CCreateContext* m_pContext;         // context of the next pane creation
    int m_nMaxRows;
    int m_nMaxCols;
    int m_cxSplitter; // bar width
    int m_cySplitter; // bar height
    int m_cxBorder;   // pane border left and right
    int m_cyBorder;   // pane border above and below
    int m_nBoxSize;   // shared scroll-bar thickness and box size
    int m_nRows;
    int m_nCols;
    BOOL m_bHasHScroll;
    BOOL m_bHasVScroll;
    BOOL m_bDeleteAllowed;
    CRowColInfo* m_pColInfo;
    CRowColInfo* m_pRowInfo;
    CPoint m_ptButtonDown;
    CPoint m_ptButtonUp;
    int* m_pPaneIds; // maximum rows x maximum columns, row by row
    int* m_pHScrollIds;
    int* m_pVScrollIds;
    int m_nSpareId;
    BOOL m_bTracking;
    BOOL m_bTracking2;
    CPoint m_ptTrackOffset;
    CRect m_rectLimit;
    CRect m_rectTracker;
    CRect m_rectTracker2;
    int m_htTrack;
    int m_nInitRows;
    int m_nInitCols;
    int* m_pInitHeights;
    int* m_pInitWidths;
    BOOL m_bInitSizesPending;

    // Everything a failed insertion must put back.
    struct GridState
    {
        int nRows;
        int nCols;
        int nSpareId;
        int arPaneIds[SPLIT_MAX_PANES + 1];
        int arHScrollIds[SPLIT_MAX_ROWCOL];
        int arVScrollIds[SPLIT_MAX_ROWCOL];
        CRowColInfo arRows[SPLIT_MAX_ROWCOL];
        CRowColInfo arCols[SPLIT_MAX_ROWCOL];
    };
    void SaveGridState(GridState& state) const;
    void RestoreGridState(const GridState& state);

    // Steps of CreateWithPane before the first pane: tables, window, scroll bars.
    BOOL CreateSplitWindow(CWnd* pParentWnd, int nMaxRows, int nMaxCols, int cx, int cy, DWORD dwStyle, UINT nID);
    // New id tables (pane ids and, with the scroll-bar flags, scroll-bar ids) and row and column tables.
    BOOL AllocTables(int nMaxRows, int nMaxCols, int cxMin, int cyMin, BOOL bHScroll, BOOL bVScroll);
    void FreeTables();
    void FreeInitSizes();
    void BuildInitialGrid();
    // Moves the window 1 pixel outside its cell; scroll bars get a border when their cell is tiny.
    void DeferClientPos(HDWP& hdwp, CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar);
    int ColumnBarStart(int col) const;
    int RowBarStart(int row) const;
    // The object was made by us and its window could not be made: a view is
    // gone already (it deletes itself), anything else is deleted here.
    static void PASCAL DeleteUncreatedWindow(CWnd* pWnd, BOOL bSelfDeleting);
    void ForwardScroll(UINT message, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void ReadSettings();

    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnPaint();
    afx_msg LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()
};
