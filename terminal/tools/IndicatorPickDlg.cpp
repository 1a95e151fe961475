/*
 * Fills a three-column list from the formula store when the dialog opens and keeps the name of the
 * row the user confirms. The OK button and a double click both end in OnOK, which closes the
 * dialog only with a non-empty name. Gf_PickIndicator wraps the modal run and copies the name out.
 */
#include "IndicatorPickDlg.h"

#include "DataExchange.h"
#include "DialogHelpers.h"
#include "SelectIds.h"
#include "SelectResultDlg.h"
#include "SelfFormulaMgr.h"

#include <commctrl.h>
#include <cstring>

BEGIN_MESSAGE_MAP(CIndicatorPickDlg, CDialog)
    ON_NOTIFY(NM_DBLCLK, IDC_INDICATOR_PICK_LIST, OnDblClkList)
END_MESSAGE_MAP()

CIndicatorPickDlg::CIndicatorPickDlg(CWnd* pParent) : CDialog(IDD_INDICATOR_PICK, pParent) {}

CIndicatorPickDlg::~CIndicatorPickDlg() {}

void CIndicatorPickDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_INDICATOR_PICK_LIST, m_List);
}

BOOL CIndicatorPickDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Gf_PrepareSelectList(m_List, this);
    m_List.InsertColumn(0, "指标名称", LVCFMT_LEFT, 110);
    m_List.InsertColumn(1, "系统", LVCFMT_LEFT, 50);
    m_List.InsertColumn(2, "指标描述", LVCFMT_LEFT, 280);
    m_List.DeleteAllItems();
    WORD wCount = 0;
    const CBaseIndexSet* pFormulas =
        GpSelfFormulaMgr != NULL ? GpSelfFormulaMgr->GetFormulas(FORMULA_KIND_INDICATOR, &wCount) : NULL;
    for (int i = 0; pFormulas != NULL && i < wCount; i++)
    {
        char szName[FORMULA_NAME_SIZE + 1] = {};
        // The stored name may fill its field without a NUL; the extra zeroed byte of szName ends
        // it. The description is handled the same way.
        memcpy(szName, pFormulas[i].m_szName, FORMULA_NAME_SIZE);
        char szDescription[sizeof(pFormulas[i].m_szDescription) + 1] = {};
        memcpy(szDescription, pFormulas[i].m_szDescription, sizeof(pFormulas[i].m_szDescription));
        const int nItem = m_List.InsertItem(i, szName, 0);
        m_List.SetItemText(nItem, 1, pFormulas[i].m_bySystem ? "系统" : "自定义");
        m_List.SetItemText(nItem, 2, szDescription);
    }
    return TRUE;
}

void CIndicatorPickDlg::OnOK()
{
    POSITION pos = m_List.GetFirstSelectedItemPosition();
    if (pos == NULL)
    {
        Gf_WarnAndFocus(this, "请选择指标!", IDC_INDICATOR_PICK_LIST);
        return;
    }
    // The name is taken while the list still exists: after EndDialog only m_strName is left for
    // the caller to read.
    m_strName = m_List.GetItemText(m_List.GetNextSelectedItem(pos), 0);
    if (!m_strName.IsEmpty())
        EndDialog(IDOK);
}

void CIndicatorPickDlg::OnDblClkList(NMHDR*, LRESULT* pResult)
{
    OnOK();
    *pResult = 1;
}

BOOL Gf_PickIndicator(CWnd* pParent, CString& strName)
{
    CIndicatorPickDlg dlg(pParent);
    // On cancel the caller's strName keeps its old value.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strName = dlg.GetSelectedName();
    return !strName.IsEmpty();
}
