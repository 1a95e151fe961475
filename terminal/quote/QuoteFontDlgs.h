#pragma once
// The quote pane's font and size dialogs: the cell font and header font
// dialogs (the system font dialog on templates 1644 and 1657 with alignment
// lists and a defaults button), the row and column sizes dialog (172) and the
// row height dialog (354).
#include "Dialog.h"
#include "FontDialog.h"
#include "NumEdit.h"

class CQuotePane;

// The alignment list entries: left, centred, right (alignment 0, 1, 2).
void Gf_FillAlignmentList(CWnd* pDialog, int nID, int nAlignment);

class CQuoteFontDlgBase : public CFontDialog
{
public:
    CQuoteFontDlgBase(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CQuotePane* pPane, UINT nTemplate);

    // The sample area, in the dialog's client coordinates, noted at opening.
    CRect m_rcSample;

protected:
    CQuotePane* m_pPane;
    // Selects an entry of one of the system dialog's lists and tells the dialog,
    // as a choice of the user would (the sample follows).
    void ChooseListEntry(int nID, LPCTSTR lpszText);
    // The regular style: "正常体" when the list has it, else the entry of
    // weight 400 without italic, else the list's first entry.
    void ChooseRegularStyle();
    void RepaintSample();
    virtual BOOL OnInitDialog() override;
};

// CCellFontDlg (1644): the cell font with the text-column and number-column alignments.
class CCellFontDlg : public CQuoteFontDlgBase
{
public:
    CCellFontDlg(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CQuotePane* pPane);

    int m_nTextAlign;
    int m_nNumberAlign;

protected:
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    afx_msg void OnDefaults();
    DECLARE_MESSAGE_MAP()
};

// CHeaderFontDlg (1657): the header font with the header alignment.
class CHeaderFontDlg : public CQuoteFontDlgBase
{
public:
    CHeaderFontDlg(LPLOGFONT lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CQuotePane* pPane);

    int m_nHeaderAlign;

protected:
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    afx_msg void OnDefaults();
    DECLARE_MESSAGE_MAP()
};

// CRowColSizeDlg (172): header height, row height and every column's width,
// walked column by column.
class CRowColSizeDlg : public CDialog
{
public:
    // nColumn: the 1-based column to start with; outside 1 to the column count
    // the walk starts at column 1.
    CRowColSizeDlg(CQuotePane* pPane, int nColumn, CWnd* pParent = NULL);
    virtual ~CRowColSizeDlg();

    double m_fHeaderHeight;
    double m_fRowHeight;
    float* m_pfWidths; // one per column
    int m_nColumns;
    int m_nColumn; // 1-based

protected:
    CQuotePane* m_pPane;
    CNumEdit m_editHeader;
    CNumEdit m_editRow;
    CNumEdit m_editWidth;

    void ShowColumn();
    void StoreWidth();
    void StepEdit(int nID, int nDelta);
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    afx_msg void OnPrevious();
    afx_msg void OnNext();
    afx_msg void OnDefaults();
    afx_msg void OnSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// CRowHeightDlg (354): one row height; the caller checks its range.
class CRowHeightDlg : public CDialog
{
public:
    explicit CRowHeightDlg(CWnd* pParent = NULL);

    int m_nRowHeight;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
};
