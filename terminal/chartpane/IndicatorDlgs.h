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

class CLineColorDlg : public CIndicatorRowsDlg
{
public:
    CLineColorDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

    CButton m_btnOK;
    CButton m_btnCancel;
    CButton m_btnThird;
    CLineStyleCombo m_combos[6];

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
};

class CLinePenStyleDlg : public CIndicatorRowsDlg
{
public:
    CLinePenStyleDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent);

    CButton m_btnOK;
    CButton m_btnCancel;
    CButton m_btnThird;
    CLineStyleCombo m_combos[6];

    virtual BOOL OnInitDialog() override;
    virtual void OnOK() override;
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
