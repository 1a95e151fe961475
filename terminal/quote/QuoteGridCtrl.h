#pragma once
// CQuoteGridCtrl: the program's grid window on the grid kit. It adds two
// display options from the settings file, cell marks (bitmap 225), scroll bars
// that can be switched off, page-wise scrolling that keeps the focus row's
// place on the page, timers that turn pages (12) and scroll columns (11),
// header clicks and drags that sort and move title columns, in-place editing
// started only by the mouse, and callbacks into its owner pane.
#include "GridCtrl.h"
#include "ImageList.h"

class CWnd;

// What the grid asks of its owner (the quote list pane implements it).
class CQuoteGridOwner
{
public:
    virtual ~CQuoteGridOwner() {}
    // The window the grid posts WM_CHAR and the right-button messages to.
    virtual CWnd* GetGridOwnerWnd() = 0;
    // 1 real-time list, 2 period statistics.
    virtual int GetGridOwnerMode() = 0;
    // 0 plain order, 1 sorted, 2 timed paging, 3 period statistics.
    virtual int GetGridOwnerRowOrder() = 0;
    // FALSE for owners that are not quote list panes (no width callback then).
    virtual BOOL IsQuotePaneOwner() { return TRUE; }

    virtual void OnGridFocusRowChanged() = 0;
    virtual void OnGridScrolled() = 0;
    virtual void OnGridColumnWidthChanged(int nColumn, int nWidth) = 0;
    virtual void OnGridHeaderClick(int nColumn) = 0;
    virtual int OnStatHeaderClick(int nColumn) = 0;
    virtual BOOL MoveColumn(int nFrom, int nTo, BOOL bReformat) = 0;
    virtual void OnGridEditBegin() = 0;
    virtual void OnGridEditEnd() = 0;
    virtual void OnGridDoubleClick(UINT nFlags, CPoint point) = 0;
    virtual void OnEnterKey() = 0;
    virtual void OnFontCommand() = 0;
};

// Timers of the grid.
const UINT QUOTEGRID_TIMER_COLUMNSCROLL = 11;
const UINT QUOTEGRID_TIMER_PAGETURN = 12;

class CQuoteGridCtrl : public CGridCtrl
{
    DECLARE_DYNCREATE(CQuoteGridCtrl)
public:
    CQuoteGridCtrl();
    virtual ~CQuoteGridCtrl();

    void SetOwnerPane(CQuoteGridOwner* pOwner) { m_pOwnerPane = pOwner; }
    CQuoteGridOwner* GetOwnerPane() const { return m_pOwnerPane; }
    BOOL SetRowCount(int nRows) { return CGridCtrl::SetRowCount(nRows); }
    BOOL SetColumnCount(int nCols) { return CGridCtrl::SetColumnCount(nCols); }
    BOOL SetFixedColumnCount(int nCols) { return CGridCtrl::SetFixedColumnCount(nCols); }
    int GetColumnCount() const { return CGridCtrl::GetColumnCount(); }
    void SetCellText(int nRow, int nCol, LPCTSTR lpszText);
    BOOL SetColWidth(int nCol, int nWidth);
    int GetColWidth(int nCol) const { return GetColumnWidth(nCol); }
    void SetCellImage(int nRow, int nCol, int nImage);
    void SetColumnState(int nCol, UINT nState);
    void SetLastCellRow(int nRow) { m_nLastCellRow = nRow; }
    void SetLastCellCol(int nCol) { m_nLastCellCol = nCol; }
    int GetLastCellRow() const { return m_nLastCellRow; }
    int GetLastCellCol() const { return m_nLastCellCol; }
    void SetLastCellColor(COLORREF cr);
    int GetFocusRow() const;
    int GetFocusColumn() const;
    int GetFirstVisibleRow() const;
    BOOL IsRowVisible(int nRow) const;
    BOOL IsLastRowVisible() const;
    BOOL IsLastColumnVisible() const;
    int GetRightClickColumn() const { return m_nRightClickColumn; }
    int GetClickedRow() const { return m_nClickedRow; }
    int GetClickedCol() const { return m_nClickedCol; }
    CString GetClickedCellText() const;
    void SetClickedCellText(LPCTSTR lpszText);
    // nBar 0 horizontal, 1 vertical.
    void EnableScrollBars(int nBar, BOOL bEnable);
    BOOL IsScrollBarEnabled(int nBar) const { return nBar == 0 ? m_bHScrollEnabled : m_bVScrollEnabled; }
    void SetAutoRedraw(BOOL bAuto) { m_bAutoRedraw = bAuto; }
    BOOL GetAutoRedraw() const { return m_bAutoRedraw; }
    void StartRefreshTimer(int nSeconds);
    void StopRefreshTimer();
    void StartColumnScrollTimer(int nSeconds);
    void StopColumnScrollTimer();
    BOOL SetColumnScrollInterval(int* pnSeconds);
    void ScrollToTop();
    void ScrollToLeft();
    int GetVScrollPos();
    void SetVScrollPos(int nPos);
    // The keyboard flags (the pane clears them around its own scrolling).
    BOOL GetKeyboardScroll() const { return m_bKeyboardScroll; }
    void SetKeyboardScroll(BOOL b) { m_bKeyboardScroll = b; }
    BOOL IsColumnDragging() const { return m_bColumnDrag; }
    BOOL HasImageList() const { return m_imageList.GetSafeHandle() != NULL; }

    // ---- Kit hooks ---------------------------------------------------------------------------
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL SetColumnWidth(int nCol, int nWidth) override;
    virtual BOOL RegisterWindowClass() override;
    virtual BOOL MouseOverColumnResizeArea(CPoint point) override;
    virtual CCellID SetFocusCell(CCellID cell) override;
    using CGridCtrl::SetFocusCell;
    virtual void ResetScrollBars() override;
    // Drawing suspended or resumed; a resume also lays out the scroll bars when
    // rows or columns changed meanwhile (their reset waits for the drawing).
    void SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars = FALSE);
    virtual void OnEndEditCell(int nRow, int nCol, CString str) override;
    virtual void OnEditCell(int nRow, int nCol, UINT nChar) override;
    virtual BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk = FALSE) override;
    virtual void SelectAllCells() override;

    // The one guard of every grid's wheel handler.
    static BOOL s_bInWheel;

protected:
    int m_nLastCellCol;
    int m_nLastCellRow;
    BOOL m_bKeyboardScroll;
    BOOL m_bKeyboardMove;
    int m_nClickedCol;
    int m_nClickedRow;
    BOOL m_bVScrollEnabled;
    BOOL m_bHScrollEnabled;
    BOOL m_bAutoRedraw;
    BOOL m_bScrollBarsPending; // a scroll-bar reset was asked for while drawing was suspended
    CImageList m_imageList;
    BOOL m_bHeaderClickPending;
    CQuoteGridOwner* m_pOwnerPane;
    // The user changed a column of the page (its width, its place).
    void NoteOwnerPageChanged();
    BOOL m_bColumnDrag;
    int m_nRightClickColumn;
    CCellID m_idHeaderDown; // the header cell the pending click went down on

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
