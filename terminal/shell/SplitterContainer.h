#pragma once
// CSplitterContainer: the two-level layout of a page. A split window whose
// cells are child split windows, each holding one row (orientation 1) or one
// column (orientation 0) of panes. Panes are addressed by (child index, pane
// index); pane j of child k is at (0, j) in the child for orientation 1 and at
// (j, 0) for orientation 0.
//
// The container's own bars and edges add, resize and delete whole children;
// Shift held at the press gives the next inserted child a shared scroll bar
// (vertical for a row, horizontal for a column), and the child style keeps it
// until the next insertion without Shift. The container also zooms the active
// pane over the whole page and moves the activation across children.
#include "ExSplitterWnd.h"
#include "FrameworkIds.h"

// Style of a new child split window: child, visible, clip siblings, dynamic split.
const DWORD SPLIT_CHILD_STYLE = 0x54000001;

class CSplitterContainer : public CExSplitterWnd
{
    DECLARE_DYNAMIC(CSplitterContainer)
public:
    CSplitterContainer();
    CSplitterContainer(int cxSplitter, int cySplitter, int nBoxSize);
    // Deletes every child, then the split window part.
    virtual ~CSplitterContainer();

    // The container and its first child with one pane. FALSE when anything cannot be made.
    BOOL Create(CWnd* pParentWnd, int nOrientation, int nMaxRows, int nMaxCols, int cx, int cy,
                CCreateContext* pContext, BOOL bDeleteAllowed, DWORD dwStyle, UINT nID = AFX_IDW_PANE_FIRST);
    // The same under the name the frame uses; its "pane count" is the orientation.
    BOOL CreatePageWindow(CWnd* pParentWnd, int nOrientation, int nMaxRows, int nMaxCols, int cx, int cy,
                          CCreateContext* pContext, BOOL bDeleteAllowed, DWORD dwStyle)
    {
        return Create(pParentWnd, nOrientation, nMaxRows, nMaxCols, cx, cy, pContext, bDeleteAllowed, dwStyle);
    }
    // Starts again with one child holding one pane (of the default view class).
    void ResetLayout(int nOrientation, int nMaxRows, int nMaxCols, int nColMin, int nRowMin, BOOL bDeleteAllowed);

    // ---- Own virtual operations, after those of CExSplitterWnd ---------------------------------
    // FALSE when pOldPane is no pane of the page.
    virtual BOOL ReplacePane(CWnd* pOldPane, CWnd* pNewPane, DWORD dwStyle);
    virtual void ResetPane(CWnd* pPane);
    // Rebuilds the children from a page file's lists (only on a container with
    // exactly one child, and only for counts within the maxima): child k gets
    // pnPaneCounts[k] panes, the next pnPaneCounts[k] entries of pnPaneSizes, and
    // is pnChildSizes[k] high (orientation 1) or wide. Child 0 keeps its style;
    // a child that cannot be made ends the list there.
    virtual void CreateLayout(int nCount, const DWORD* pdwStyles, const int* pnPaneCounts, const int* pnChildSizes,
                              const int* pnPaneSizes);
    // When the active view is in child nIndex: pane (0, 0) of the previous
    // (bPrevious) or next child, wrapping around.
    virtual void ActivateNextSplitter(int nIndex, BOOL bPrevious);

    // ---- Overrides taking (child index, pane index) --------------------------------------------
    // A child index outside the page gives FALSE and leaves the new object the caller's;
    // while zoomed the (new) active pane is zoomed again afterwards.
    virtual BOOL ReplaceView(int nChild, int nPane, CWnd* pWnd, DWORD dwStyle) override;
    virtual BOOL ReplaceViewAndSize(int nChild, int nPane, CWnd* pWnd, DWORD dwStyle) override;
    virtual void ResetView(int nChild, int nPane) override;
    // Insert and delete whole children.
    virtual BOOL InsertRow(int nIndex, int nPos, BOOL bRecalc) override;
    virtual BOOL InsertColumn(int nIndex, int nPos, BOOL bRecalc) override;
    virtual void DeleteRow(int nIndex, BOOL bRecalc) override;
    virtual void DeleteColumn(int nIndex, BOOL bRecalc) override;
    // TRUE forward (the next-pane command), FALSE backward (previous pane); across children.
    virtual void ActivateNext(BOOL bForward = TRUE) override;

    // ---- Children and panes --------------------------------------------------------------------
    int GetOrientation() const { return m_nOrientation; }
    int GetSplitterCount() const { return m_nSplitterCount; }
    CExSplitterWnd* GetSplitter(int i) const;
    int GetPaneCount(int i) const;
    CWnd* GetPane(int i, int j) const;
    BOOL GetPaneRowCol(int i, int j, int& row, int& col) const;
    DWORD GetSplitterStyle(int i) const;
    int GetSplitterSize(int i) const;
    int GetPaneSize(int i, int j) const;
    DWORD GetChildStyle() const { return m_dwChildStyle; }
    BOOL IsShiftHeld() const { return m_bShiftHeld; }
    BOOL GetActivePanePos(int& i, int& j);
    BOOL FindPane(CWnd* pWnd, int& i, int& j);
    CWnd* FindPane(HWND hWnd, int& i, int& j);
    BOOL ActivatePane(int i, int j);
    CView* GetActiveView() const;

    // ---- Zoom ----------------------------------------------------------------------------------
    void ZoomActivePane();
    void UnzoomPane();
    void RestoreZoom() { UnzoomPane(); }
    BOOL IsZoomed() const { return m_bZoomed; }

    // Kind 0/1 a row goes in / out, 2/3 a column; the child table moves with the ids.
    void MoveRowColToEnd(int nKind, int nIndex);

protected:
    int m_nOrientation;
    CExSplitterWnd** m_ppSplitters;
    int m_nMaxSplitters;
    int m_nSplitterCount;
    int m_nChildMaxRows;
    int m_nChildMaxCols;
    DWORD m_dwChildStyle;
    BOOL m_bZoomed;
    BOOL m_bShiftHeld;

    void SetMaxima(int nOrientation, int nMaxRows, int nMaxCols);
    // Inserts a child at nIndex of the row (bRow) or column direction.
    BOOL InsertChild(int nIndex, int nPos, BOOL bRecalc, BOOL bRow);
    void DeleteChild(int nIndex, BOOL bRecalc, BOOL bRow);
    // The index of the child that is pWnd's parent, -1 when none.
    int ChildIndexOf(CWnd* pWnd) const;
    CExSplitterWnd* NewChild(int nIndex, int cx, int cy, DWORD dwStyle);

    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};
