#pragma once
// CPriTableLayoutDlg (template 245): edits the layout of a chart pane's
// formatted price table in an editable preview grid (rows, column pairs, the
// item of each label cell, single grid lines) and on OK turns the preview back
// into the record, writes the user layout file of the shown goods' kind and
// hands the record and the line flags back to its caller.
//
// The caller constructs it with the chart pane as parent, gives it the
// table's record (SetLayout), the pane's background colour (SetBackColor) and
// the table's line flags (m_pVertLineFlags, m_pHorzLineFlags), runs it, and
// on OK reads GetLayout, the two arrays and the counts.
#include "PriTableLayout.h"

#include "ByteArray.h"
#include "Dialog.h"

class CFormPriTableGrid;
class CGraphPane;
struct CGoodsMainInfo;

class CPriTableLayoutDlg : public CDialog
{
public:
    explicit CPriTableLayoutDlg(CWnd* pParent);
    virtual ~CPriTableLayoutDlg();

    // A record beyond 50 rows, 8 columns or 400 cells opens as an empty layout.
    void SetLayout(const PriTableLayout* pLayout);
    // The colour every cell of the preview is painted with.
    void SetBackColor(COLORREF cr);
    void SetTextColor(COLORREF cr) { SetBackColor(cr); }
    PriTableLayout* GetLayout() { return &m_layout; }
    int GetRowCount() const { return m_layout.nRows; }
    int GetColumnCount() const { return m_layout.nColumns; }
    CFormPriTableGrid* GetPreview() const { return m_pGrid; }

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;

    CByteArray* m_pVertLineFlags; // the caller's arrays: read at the start, written on OK
    CByteArray* m_pHorzLineFlags;

protected:
    CFormPriTableGrid* m_pGrid;
    PriTableLayout m_layout;
    CGraphPane* m_pGraphPane;
    int m_nCurrentColumn;
    int m_nCurrentRow;
    int m_nRowCount;
    int m_nColumnCount;

    // Extent of "世" in the dialog's font.
    CSize MeasureSample();
    // Sets a line flag that reads 0.
    void DrawLine(int nWhich, int nIndex);
    // Clears the line flags from nFrom to nTo that are set.
    void HideLines(int nWhich, int nFrom, int nTo);
    void TakeCounts();
    // The goods record of the pane's goods: online through its live price
    // item, offline through the offline quote store; NULL when none.
    const CGoodsMainInfo* FindGoodsRecord() const;

    afx_msg void OnAddRow();
    afx_msg void OnDeleteRow();
    afx_msg void OnAddColumns();
    afx_msg void OnDeleteColumns();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    DECLARE_MESSAGE_MAP()
};
