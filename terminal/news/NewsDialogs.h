#pragma once
// The news pane's small dialogs: choosing a saved query, a date range, the
// title line spacing and the two row colours. The caller fills the members,
// runs the dialog and reads them after IDOK; none of them stores anything.
#include "Dialog.h"
#include "String.h"

#include <utility>
#include <vector>

// Picks one of the saved queries from the fourth on.
class CNewsQuerySelDlg : public CDialog
{
public:
    explicit CNewsQuerySelDlg(CWnd* pParent = NULL);
    virtual ~CNewsQuerySelDlg();

    int m_nChosen; // index in g_NewsQueries, -1 for none

    // (index in g_NewsQueries, list position) of each listed name; room for
    // max(0, count - 3) pairs, each -1, -1 until filled.
    const std::vector<std::pair<int, int>>& GetPairs() const { return m_pairs; }

protected:
    std::vector<std::pair<int, int>> m_pairs;

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    afx_msg void OnDblclkList();
    DECLARE_MESSAGE_MAP()
};

// Two calendar days; after IDOK m_nFromDate and m_nToDate as yyyymmdd.
class CNewsDateRangeDlg : public CDialog
{
public:
    explicit CNewsDateRangeDlg(CWnd* pParent = NULL);

    UINT m_nFromDay;
    UINT m_nFromMonth;
    UINT m_nFromYear;
    UINT m_nToDay;
    UINT m_nToMonth;
    UINT m_nToYear;
    int m_nToDate;
    int m_nFromDate;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
};

// The extra spacing of the title lines, 0 to 100 pixels.
class CNewsLineSpaceDlg : public CDialog
{
public:
    explicit CNewsLineSpaceDlg(CWnd* pParent = NULL);

    int m_nLineSpace;
    CString m_strCaption;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    afx_msg void OnSpaceOK();
    afx_msg void OnSpaceCancel();
    DECLARE_MESSAGE_MAP()
};

// The even and odd row colours of the title list, with a preview of six rows.
class CNewsColorDlg : public CDialog
{
public:
    explicit CNewsColorDlg(CWnd* pParent = NULL);

    COLORREF m_crEvenRow;
    COLORREF m_crOddRow;
    COLORREF m_crText;

    // Paints the six preview rows into pDC over rcClient (the preview control's client area).
    void DrawPreview(CDC* pDC, const CRect& rcClient);

protected:
    // The colour dialog for one row colour; the preview is redrawn after OK.
    void ChooseRowColor(COLORREF& crRow);
    afx_msg void OnPaint();
    afx_msg void OnEvenRowColor();
    afx_msg void OnOddRowColor();
    afx_msg void OnColorOK();
    afx_msg void OnColorCancel();
    DECLARE_MESSAGE_MAP()
};
