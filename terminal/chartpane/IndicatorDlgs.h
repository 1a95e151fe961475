#pragma once
// The indicator dialogs of the chart pane: the parameter values of an
// indicator (typed changes sent to the pane at once), the line colours, the
// line pen styles, and the list of a graph's formula charts.
#include "Button.h"
#include "ComboBox.h"
#include "Dialog.h"
#include "Edit.h"
#include "ListBox.h"
#include "LineStyleCombo.h"
#include "ObArray.h"
#include "String.h"
#include "StringArray.h"

// Posted to the parameter dialog's parent after the user typed a value
// (wParam 0, lParam 0); the text is in g_strParamChange.
#define WM_GRAPH_PARAMCHANGED (WM_USER + 504)
// "row-value" of the last parameter the user typed.
extern CString g_strParamChange;

// The three row dialogs' shared part: up to six rows of a label and a value control.
class CIndicatorRowsDlg : public CDialog
{
public:
    CIndicatorRowsDlg(UINT nTemplate, int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

    int m_nCount;
    int m_nValues[6];
    CStringArray m_arNames;

protected:
    // Labels set, unused rows hidden, the dialog shortened for three rows or fewer.
    void LayOutRows(const UINT* pLabels, const UINT* pValueControls, const UINT* pExtra, UINT nThirdButton);
};

class CIndicatorParamDlg : public CIndicatorRowsDlg
{
public:
    CIndicatorParamDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

    int m_nOriginal[6];
    CButton m_btnOK;
    CButton m_btnCancel;
    CButton m_btnThird;
    CEdit m_edits[6];

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
    virtual void OnCancel() override;
    void OnParamChange(UINT nId);

protected:
    CWnd* m_pNotify;
    DECLARE_MESSAGE_MAP()
};

// The two combo-box row dialogs: a combo per row, its selection the row's value.
class CLineComboRowsDlg : public CIndicatorRowsDlg
{
public:
    CLineComboRowsDlg(UINT nTemplate, int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

    CButton m_btnOK;
    CButton m_btnCancel;
    CButton m_btnThird;
    CLineStyleCombo m_combos[6];

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;

protected:
    // The row controls' ids and the filling of one row's combo.
    virtual const UINT* LabelIds() const = 0;
    virtual const UINT* ComboIds() const = 0;
    virtual void FillCombo(CLineStyleCombo& combo) = 0;
};

// Colours: the sixteen chart colours, the value an index into g_crChartColors.
class CLineColorDlg : public CLineComboRowsDlg
{
public:
    CLineColorDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

protected:
    virtual const UINT* LabelIds() const override;
    virtual const UINT* ComboIds() const override;
    virtual void FillCombo(CLineStyleCombo& combo) override;
};

// Pen styles 0 solid .. 4 dash-dot-dot.
class CLinePenStyleDlg : public CLineComboRowsDlg
{
public:
    CLinePenStyleDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

protected:
    virtual const UINT* LabelIds() const override;
    virtual const UINT* ComboIds() const override;
    virtual void FillCombo(CLineStyleCombo& combo) override;
};

// The formula charts among a graph's children. The caller sets m_pGraphs (its
// copy of the child array; the charts stay the graph's) and, after IDOK, takes
// the array back; a chart the dialog removed is the caller's to delete.
class CSelfGraphListDlg : public CDialog
{
public:
    explicit CSelfGraphListDlg(CWnd* pParent);
    virtual ~CSelfGraphListDlg();

    int* m_pRowOfItem;
    CObArray* m_pGraphs;
    CListBox m_lstGraphs;

    virtual BOOL OnInitDialog() override;
    void OnEditParams();
    void OnDelete();

protected:
    DECLARE_MESSAGE_MAP()
};

// The pane's list command: the dialog over the copy of a child list; TRUE after OK.
BOOL Gf_RunSelfGraphListDialog(CWnd* pParent, CObArray& arChildren);
