// The indicator dialogs: parameter values, line colours, line pen styles and
// the formula-chart list of a graph.
#include "IndicatorDlgs.h"

#include "ChartIds.h"
#include "DialogHelpers.h"
#include "Graph.h"
#include "SelfGraph.h"
#include "SpinButtonCtrl.h"

#include <stdio.h>
#include <string.h>

// Runs the modal dialogs that edit a chart's indicator lines. A row dialog copies count, names and
// values into its own members, shows up to six rows, and leaves the result in m_nValues for the
// caller to read after IDOK. The parameter dialog also reports typing at once, through
// g_strParamChange and a posted message, while the combo dialogs leave control ids and combo
// contents to their subclasses. The formula-chart list works directly on the array in m_pGraphs,
// which must be set before DoModal, and opens the parameter dialog for the selected chart. Its
// handlers depend on the item-to-row map built in OnInitDialog.
CString g_strParamChange;

namespace
{
// Entry r of the label, edit and spin tables belongs to row r, so the three must keep one order.
// OnParamChange gets the row by subtracting IDC_INDICATOR_PARAM_EDIT1, so the edit ids must also
// be consecutive.
const UINT kParamLabels[6] = {IDC_INDICATOR_PARAM_LABEL1, IDC_INDICATOR_PARAM_LABEL2, IDC_INDICATOR_PARAM_LABEL3,
                              IDC_INDICATOR_PARAM_LABEL4, IDC_INDICATOR_PARAM_LABEL5, IDC_INDICATOR_PARAM_LABEL6};
const UINT kParamEdits[6] = {IDC_INDICATOR_PARAM_EDIT1, IDC_INDICATOR_PARAM_EDIT2, IDC_INDICATOR_PARAM_EDIT3,
                             IDC_INDICATOR_PARAM_EDIT4, IDC_INDICATOR_PARAM_EDIT5, IDC_INDICATOR_PARAM_EDIT6};
const UINT kParamSpins[6] = {IDC_INDICATOR_PARAM_SPIN1, IDC_INDICATOR_PARAM_SPIN2, IDC_INDICATOR_PARAM_SPIN3,
                             IDC_INDICATOR_PARAM_SPIN4, IDC_INDICATOR_PARAM_SPIN5, IDC_INDICATOR_PARAM_SPIN6};
const UINT kColorLabels[6] = {IDC_LINE_COLOR_LABEL1, IDC_LINE_COLOR_LABEL2, IDC_LINE_COLOR_LABEL3,
                              IDC_LINE_COLOR_LABEL4, IDC_LINE_COLOR_LABEL5, IDC_LINE_COLOR_LABEL6};
const UINT kColorCombos[6] = {IDC_LINE_COLOR_COMBO1, IDC_LINE_COLOR_COMBO2, IDC_LINE_COLOR_COMBO3,
                              IDC_LINE_COLOR_COMBO4, IDC_LINE_COLOR_COMBO5, IDC_LINE_COLOR_COMBO6};
const UINT kStyleLabels[6] = {IDC_LINE_STYLE_LABEL1, IDC_LINE_STYLE_LABEL2, IDC_LINE_STYLE_LABEL3,
                              IDC_LINE_STYLE_LABEL4, IDC_LINE_STYLE_LABEL5, IDC_LINE_STYLE_LABEL6};
const UINT kStyleCombos[6] = {IDC_LINE_STYLE_COMBO1, IDC_LINE_STYLE_COMBO2, IDC_LINE_STYLE_COMBO3,
                              IDC_LINE_STYLE_COMBO4, IDC_LINE_STYLE_COMBO5, IDC_LINE_STYLE_COMBO6};

// The number of an edit's text (at most 9 characters); FALSE when it is none.
BOOL ScanEdit(CWnd* pEdit, int* pnValue)
{
    if (pEdit == NULL)
        return FALSE;
    char szText[10] = {0};
    ::GetWindowTextA(pEdit->GetSafeHwnd(), szText, sizeof(szText));
    // Leading digits are enough: "12ab" gives 12. Empty text or text starting with a letter gives
    // FALSE and leaves *pnValue untouched.
    return sscanf(szText, "%d", pnValue) == 1;
}
} // namespace

// ---- The row dialogs ---------------------------------------------------------------------------------

CIndicatorRowsDlg::CIndicatorRowsDlg(UINT nTemplate, int nCount, CStringArray* pNames, int* pValues, CWnd* pParent)
    : CDialog(nTemplate, pParent)
{
    memset(m_nValues, 0, sizeof(m_nValues));
    if (nCount < 0)
        nCount = 0;
    if (nCount > 6)
        nCount = 6;
    // A row needs a name, so the count is cut to the names supplied: 8 asked with 4 names is first
    // 6, then 4. Without a name array there are no rows. The loops over m_nCount rely on this to
    // stay inside the six-element arrays.
    if (pNames != NULL && nCount > pNames->GetSize())
        nCount = (int)pNames->GetSize();
    if (pNames == NULL)
        nCount = 0;
    m_nCount = nCount;
    for (int i = 0; i < nCount; i++)
    {
        m_arNames.Add(pNames->GetAt(i));
        m_nValues[i] = pValues != NULL ? pValues[i] : 0;
    }
}

// Called from OnInitDialog once the controls exist. Rows below m_nCount get their label text, the
// others lose label, value control and, if pExtra is given, the extra control.
void CIndicatorRowsDlg::LayOutRows(const UINT* pLabels, const UINT* pValueControls, const UINT* pExtra,
                                   UINT nThirdButton)
{
    // The buttons side by side, each text whole, whatever the font.
    const UINT buttons[3] = {IDOK, IDCANCEL, nThirdButton};
    Gf_FitControlsToText(this, buttons, 3);
    for (int r = 0; r < 6; r++)
    {
        if (r < m_nCount)
        {
            SetDlgItemText(pLabels[r], m_arNames[r]);
            continue;
        }
        if (CWnd* p = GetDlgItem(pLabels[r]))
            p->ShowWindow(SW_HIDE);
        if (CWnd* p = GetDlgItem(pValueControls[r]))
            p->ShowWindow(SW_HIDE);
        if (pExtra != NULL)
            if (CWnd* p = GetDlgItem(pExtra[r]))
                p->ShowWindow(SW_HIDE);
    }
    if (m_nCount > 3)
        return;
    // Three rows or fewer: the buttons move up under row 0 and the dialog is shortened.
    CWnd* pRow0 = GetDlgItem(pValueControls[0]);
    if (pRow0 == NULL)
        return;
    CRect rectRow;
    pRow0->GetWindowRect(&rectRow);
    // GetWindowRect gives screen coordinates, but a child window is placed in its parent's client
    // coordinates, hence the conversion here and for each button.
    ScreenToClient(&rectRow);
    const int nTop = rectRow.bottom + 10;
    CRect rectThird;
    for (UINT nId : buttons)
    {
        CWnd* pButton = GetDlgItem(nId);
        if (pButton == NULL)
            continue;
        CRect rect;
        pButton->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pButton->SetWindowPos(NULL, rect.left, nTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Read again after the move and left in screen coordinates, because the height below is
        // measured against the dialog's own screen rectangle.
        if (nId == nThirdButton)
            pButton->GetWindowRect(&rectThird);
    }
    CRect rectDialog;
    GetWindowRect(&rectDialog);
    // The new height runs from the dialog's top edge, caption included, to 10 pixels below the
    // third button: top 100 and button bottom 220 give 130. Without a third button the size stays
    // as it was.
    if (!rectThird.IsRectEmpty())
        SetWindowPos(NULL, 0, 0, rectDialog.Width(), rectThird.bottom - rectDialog.top + 10,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Parameters ----------------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CIndicatorParamDlg, CDialog)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_INDICATOR_PARAM_EDIT1, IDC_INDICATOR_PARAM_EDIT6, OnParamChange)
END_MESSAGE_MAP()
// clang-format on

CIndicatorParamDlg::CIndicatorParamDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent)
    : CIndicatorRowsDlg(IDD_INDICATOR_PARAMS, nCount, pNames, pValues, pParent), m_pNotify(pParent)
{
    // Runs after the base constructor has filled m_nValues, so this is the state OnCancel returns
    // to.
    memcpy(m_nOriginal, m_nValues, sizeof(m_nOriginal));
}

BOOL CIndicatorParamDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SubclassDlgItem(IDOK, this);
    m_btnCancel.SubclassDlgItem(IDCANCEL, this);
    m_btnThird.SubclassDlgItem(IDC_INDICATOR_PARAM_THIRD, this);
    for (int r = 0; r < 6; r++)
        m_edits[r].SubclassDlgItem(kParamEdits[r], this);
    for (int r = 0; r < m_nCount; r++)
    {
        // The range binds only the spin control; a number typed into the edit is taken as scanned,
        // even above 1000.
        if (CWnd* pSpin = GetDlgItem(kParamSpins[r]))
            pSpin->SendMessage(UDM_SETRANGE32, 0, 1000);
        CString strValue;
        strValue.Format("%d", m_nValues[r]);
        // Filling the edits is no typing: the modified flag stays clear.
        m_edits[r].SetWindowText(strValue);
        m_edits[r].SendMessage(EM_SETMODIFY, FALSE, 0);
    }
    LayOutRows(kParamLabels, kParamEdits, kParamSpins, IDC_INDICATOR_PARAM_THIRD);
    return TRUE;
}

// Runs for every EN_CHANGE of the six edits, including those raised while OnInitDialog fills them;
// the modify flag tells the two apart.
void CIndicatorParamDlg::OnParamChange(UINT nId)
{
    const int r = (int)(nId - IDC_INDICATOR_PARAM_EDIT1);
    if (r < 0 || r >= 6 || r >= m_nCount)
        return;
    CWnd* pEdit = GetDlgItem(nId);
    if (pEdit == NULL || !pEdit->SendMessage(EM_GETMODIFY, 0, 0))
        return; // only the user's typing goes to the pane
    int nValue = 0;
    // Text that holds no number, such as a just emptied edit, keeps the row's last value, and the
    // message below still goes out with that value.
    if (ScanEdit(pEdit, &nValue))
        m_nValues[r] = nValue;
    // Row 1 set to 20 gives "1-20". The message is posted, not sent, and carries no data, so if
    // the user types again before the parent handles it, the parent reads the newer text.
    g_strParamChange.Format("%d-%d", r, m_nValues[r]);
    if (m_pNotify != NULL && ::IsWindow(m_pNotify->GetSafeHwnd()))
        m_pNotify->PostMessage(WM_GRAPH_PARAMCHANGED, 0, 0);
}

// Reads every row again, so a change that never set the modify flag is taken too. A row without a
// number keeps its last good value.
void CIndicatorParamDlg::OnOK()
{
    for (int r = 0; r < m_nCount; r++)
    {
        int nValue = 0;
        if (ScanEdit(GetDlgItem(kParamEdits[r]), &nValue))
            m_nValues[r] = nValue;
    }
    EndDialog(IDOK);
}

void CIndicatorParamDlg::OnCancel()
{
    // The caller puts the starting values back over the live changes.
    for (int r = 0; r < m_nCount; r++)
        m_nValues[r] = m_nOriginal[r];
    // IDOK on purpose: a caller that copies m_nValues only after IDOK thereby writes the starting
    // values back. Callers cannot tell OK from Cancel by the result.
    EndDialog(IDOK);
}

// ---- Line colours and pen styles ------------------------------------------------------------------------

CLineComboRowsDlg::CLineComboRowsDlg(UINT nTemplate, int nCount, CStringArray* pNames, int* pValues, CWnd* pParent)
    : CIndicatorRowsDlg(nTemplate, nCount, pNames, pValues, pParent)
{
}

// The subclass hooks are called here and not in the constructor, where the derived part does not
// exist yet and the pure virtual functions could not be reached.
BOOL CLineComboRowsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK.SubclassDlgItem(IDOK, this);
    m_btnCancel.SubclassDlgItem(IDCANCEL, this);
    m_btnThird.SubclassDlgItem(IDC_LINE_ROWS_THIRD, this);
    for (int r = 0; r < 6; r++)
        m_combos[r].SubclassDlgItem(ComboIds()[r], this);
    for (int r = 0; r < m_nCount; r++)
    {
        FillCombo(m_combos[r]);
        // The combo must be filled first, since the value is an item index and selecting in an
        // empty list has no effect.
        m_combos[r].SetCurSel(m_nValues[r]);
    }
    LayOutRows(LabelIds(), ComboIds(), NULL, IDC_LINE_ROWS_THIRD);
    return TRUE;
}

// Only here are the selections copied to m_nValues. Cancel is not overridden, so it ends with
// IDCANCEL and the values passed in stay unchanged.
void CLineComboRowsDlg::OnOK()
{
    for (int r = 0; r < m_nCount; r++)
        m_nValues[r] = m_combos[r].GetCurSel();
    EndDialog(IDOK);
}

CLineColorDlg::CLineColorDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent)
    : CLineComboRowsDlg(IDD_LINE_COLORS, nCount, pNames, pValues, pParent)
{
}

const UINT* CLineColorDlg::LabelIds() const
{
    return kColorLabels;
}

const UINT* CLineColorDlg::ComboIds() const
{
    return kColorCombos;
}

void CLineColorDlg::FillCombo(CLineStyleCombo& combo)
{
    // Added in table order, so that the selected item's index is also the index into
    // g_crChartColors.
    for (int c = 0; c < 16; c++)
        combo.AddItem(g_crChartColors[c]);
}

CLinePenStyleDlg::CLinePenStyleDlg(int nCount, CStringArray* pNames, int* pValues, CWnd* pParent)
    : CLineComboRowsDlg(IDD_LINE_PEN_STYLES, nCount, pNames, pValues, pParent)
{
}

const UINT* CLinePenStyleDlg::LabelIds() const
{
    return kStyleLabels;
}

const UINT* CLinePenStyleDlg::ComboIds() const
{
    return kStyleCombos;
}

void CLinePenStyleDlg::FillCombo(CLineStyleCombo& combo)
{
    combo.SetMode(1);
    combo.FillItems();
}

// ---- The formula-chart list --------------------------------------------------------------------------------

// clang-format off
BEGIN_MESSAGE_MAP(CSelfGraphListDlg, CDialog)
    ON_BN_CLICKED(IDC_SELFGRAPH_EDIT, OnEditParams)
    ON_CONTROL(LBN_DBLCLK, IDC_SELFGRAPH_LIST, OnEditParams)
    ON_BN_CLICKED(IDC_SELFGRAPH_DELETE, OnDelete)
END_MESSAGE_MAP()
// clang-format on

namespace
{
// The parameters in use: the leading non-empty names.
int ParamCount(const CSelfGraph* pGraph)
{
    int n = 0;
    // Stops at the first empty name, so names "N", "", "M" count as one parameter.
    while (n < 4 && pGraph->m_szParamNames[n][0] != 0)
        n++;
    return n;
}

// Name, tab, then "name:value " for each parameter in use, for example "MA", tab, "N:5 M:10 ".
CString RowText(const CSelfGraph* pGraph)
{
    CString strText = pGraph->m_strFormulaName + "\t";
    for (int j = 0; j < ParamCount(pGraph); j++)
    {
        CString strPair;
        strPair.Format("%s:%d ", pGraph->m_szParamNames[j], pGraph->m_nParams[j]);
        strText += strPair;
    }
    return strText;
}
} // namespace

CSelfGraphListDlg::CSelfGraphListDlg(CWnd* pParent)
    : CDialog(IDD_SELFGRAPH_LIST, pParent), m_pRowOfItem(NULL), m_pGraphs(NULL)
{
}

CSelfGraphListDlg::~CSelfGraphListDlg()
{
    delete[] m_pRowOfItem;
}

BOOL CSelfGraphListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_lstGraphs.SubclassDlgItem(IDC_SELFGRAPH_LIST, this);
    // The map has one entry per array item and is rebuilt each time the dialog opens, so the one
    // from an earlier run is freed first.
    delete[] m_pRowOfItem;
    m_pRowOfItem = NULL;
    const INT_PTR n = m_pGraphs != NULL ? m_pGraphs->GetSize() : 0;
    if (n > 0)
        m_pRowOfItem = new int[n];
    for (INT_PTR i = 0; i < n; i++)
    {
        // -1 marks a child that is not a formula chart: it has no row, and since handlers look up
        // rows from 0 up, it is never matched.
        m_pRowOfItem[i] = -1;
        CSelfGraph* pGraph = dynamic_cast<CSelfGraph*>(m_pGraphs->GetAt(i));
        if (pGraph == NULL)
            continue;
        // The stored row stays right only if later additions do not move earlier rows, so the list
        // box must not sort.
        m_pRowOfItem[i] = m_lstGraphs.AddString(RowText(pGraph));
    }
    m_lstGraphs.SetCurSel(0);
    return TRUE;
}

// Serves both the edit button and a double click. The selected row is turned back into an array
// index through the map, as other children may lie between the formula charts.
void CSelfGraphListDlg::OnEditParams()
{
    int nRow = m_lstGraphs.GetCurSel();
    if (nRow < 0 || m_pGraphs == NULL || m_pRowOfItem == NULL)
        return;
    for (INT_PTR i = 0; i < m_pGraphs->GetSize(); i++)
    {
        if (m_pRowOfItem[i] != nRow)
            continue;
        CSelfGraph* pGraph = dynamic_cast<CSelfGraph*>(m_pGraphs->GetAt(i));
        if (pGraph == NULL)
            return;
        CStringArray arNames;
        const int nCount = ParamCount(pGraph);
        for (int j = 0; j < nCount; j++)
            arNames.Add(CString(pGraph->m_szParamNames[j]));
        // No parent: the list's edit is applied on OK, not while typing.
        CIndicatorParamDlg dlg(nCount, &arNames, pGraph->m_nParams, NULL);
        if (dlg.DoModal() == IDOK)
        {
            // The values go straight into the chart object the array points to. After Cancel in
            // the parameter dialog this rewrites the old numbers.
            for (int j = 0; j < nCount; j++)
                pGraph->m_nParams[j] = dlg.m_nValues[j];
            // The row shows the new values.
            m_lstGraphs.DeleteString(nRow);
            // A list box cannot change a row's text in place, so the row is deleted and inserted
            // at the same position. The map therefore stays valid, but the selection is lost and
            // must be set again.
            m_lstGraphs.InsertString(nRow, RowText(pGraph));
            m_lstGraphs.SetCurSel(nRow);
        }
        return;
    }
}

void CSelfGraphListDlg::OnDelete()
{
    int nRow = m_lstGraphs.GetCurSel();
    if (nRow < 0 || m_pGraphs == NULL || m_pRowOfItem == NULL)
        return;
    const INT_PTR n = m_pGraphs->GetSize();
    INT_PTR nItem = -1;
    for (INT_PTR i = 0; i < n && nItem < 0; i++)
        if (m_pRowOfItem[i] == nRow)
            nItem = i;
    if (nItem < 0)
        return;
    // The chart stays the caller's: only its place in the array and the row go.
    m_pGraphs->RemoveAt(nItem);
    // Two steps keep the map in line: close the gap in the array indexes, then lower the rows
    // behind the deleted one. With map 0, -1, 1, 2 and row 1 deleted, item 2 goes, leaving 0, -1,
    // 2, which becomes 0, -1, 1. n is still the size before the removal.
    for (INT_PTR i = nItem; i + 1 < n; i++)
        m_pRowOfItem[i] = m_pRowOfItem[i + 1];
    for (INT_PTR i = 0; i + 1 < n; i++)
        if (m_pRowOfItem[i] > nRow)
            m_pRowOfItem[i]--;
    m_lstGraphs.DeleteString(nRow);
    int nRows = m_lstGraphs.GetCount();
    // The row that moved up into the gap is selected; after deleting the last row it is row 0.
    if (nRows > 0)
        m_lstGraphs.SetCurSel(nRow < nRows ? nRow : 0);
}

// Deletions change arChildren at once, even if the dialog is then cancelled, so the caller must
// pass a copy and drop it on FALSE.
BOOL Gf_RunSelfGraphListDialog(CWnd* pParent, CObArray& arChildren)
{
    CSelfGraphListDlg dlg(pParent);
    dlg.m_pGraphs = &arChildren;
    return dlg.DoModal() == IDOK;
}
