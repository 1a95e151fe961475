#pragma once
// CBarDataWnd: the small floating window that lists the values of the bar
// under a chart pane's cursor (time, prices, volume and, by kind of goods,
// amount, change, volume ratio, turnover or open interest). Made by the
// pane's cursor toggle on K-line, bar and tower charts, destroyed by the
// pane's HideCursor; it closes by posting WM_GRAPH_REDRAW to the pane.
#include "Dialog.h"
#include "QuoteGridCtrl.h"

class CGraphPane;
struct CPeriodRecord;

// Posted to the owner pane when the bar-data window closes.
#define WM_GRAPH_REDRAW (WM_USER + 20)

class CBarDataWnd : public CDialog, public CQuoteGridOwner
{
public:
    explicit CBarDataWnd(CGraphPane* pOwner);
    virtual ~CBarDataWnd() override;

    // Modeless, without parent, from template 201.
    BOOL Create();
    virtual BOOL OnInitDialog() override;
    // Shows bar nBar, counted from the main graph's first visible record.
    void DrawBarValues(int nBar);
    // The volume ratio of a bar of the pane's period; FALSE (and 0) when there is none.
    BOOL GetVolumeRatio(WORD wGoodsId, float* pRatio, const CPeriodRecord* pRecord);
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    CQuoteGridCtrl* GetGrid() const { return m_pGrid; }
    // The 15 x 15 close box in client coordinates.
    CRect GetCloseBox() const;
    // The row count and labels chosen for the goods at initialisation.
    int GetRowCount() const { return m_nRows; }

    BOOL m_bFirstMove;
    BOOL m_bDragging;
    BOOL m_bReleased;
    CGraphPane* m_pOwnerPane;
    CQuoteGridCtrl* m_pGrid;

    // The program-wide anchor of a drag (screen coordinates).
    static CPoint s_ptAnchor;

protected:
    virtual void OnOK() override;
    virtual void OnCancel() override;
    void DrawCloseBox();
    void PostClosed();

    int m_nRows;
    const char* m_pszLabels[11];

    // ---- CQuoteGridOwner: the window asks nothing of the grid's owner callbacks --------------
    virtual CWnd* GetGridOwnerWnd() override { return NULL; }
    virtual int GetGridOwnerMode() override { return 0; }
    virtual int GetGridOwnerRowOrder() override { return 0; }
    virtual BOOL IsQuotePaneOwner() override { return FALSE; }
    virtual void OnGridFocusRowChanged() override {}
    virtual void OnGridScrolled() override {}
    virtual void OnGridColumnWidthChanged(int, int) override {}
    virtual void OnGridHeaderClick(int) override {}
    virtual int OnStatHeaderClick(int) override { return 0; }
    virtual BOOL MoveColumn(int, int, BOOL) override { return FALSE; }
    virtual void OnGridEditBegin() override {}
    virtual void OnGridEditEnd() override {}
    virtual void OnGridDoubleClick(UINT, CPoint) override {}
    virtual void OnEnterKey() override {}
    virtual void OnFontCommand() override {}

    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// The minutes of one bar of the period for the volume ratio (a trading day is 270 minutes).
int Gf_BarMinutes(int nPeriod, const CTime& time);
