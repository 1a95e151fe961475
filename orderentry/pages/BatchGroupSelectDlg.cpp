/*
 * Lists the batch groups one per line and hands back the index of the chosen line when the user
 * confirms.
 */
#include "BatchGroupSelectDlg.h"

#include "ListBox.h"
#include "TradeLists.h"

CBatchGroupSelectDlg::CBatchGroupSelectDlg(CWnd* pParent) : CDialog(IDD_BATCH_GROUP_SELECT, pParent), m_nSelected(-1) {}

CString Gf_BatchGroupLine(int nGroup)
{
    // Stays 0 for a group that does not exist. Group index 1 with members of 3 and 5 lots gives
    // number 2 and total 8.
    int nLots = 0;
    if (const CBatchGroup* pGroup = g_BatchGroupList.GetGroup(nGroup))
        for (POSITION pos = pGroup->GetHeadPosition(); pos != nullptr;)
            nLots += pGroup->GetNext(pos).m_wLots;
    CString str;
    str.Format("%d      %d", nGroup + 1, nLots);
    return str;
}

BOOL CBatchGroupSelectDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CListBox* pList = (CListBox*)GetDlgItem(IDC_BATCH_GROUP_LIST);
    if (pList == nullptr)
        return TRUE;
    // OnOK returns the line index as the group index, so lines have to stay in group order.
    for (int i = 0; i < g_BatchGroupList.GetCount(); ++i)
        pList->AddString(Gf_BatchGroupLine(i));
    pList->SetCurSel(0);
    return TRUE;
}

void CBatchGroupSelectDlg::OnOK()
{
    const int n = (int)SendDlgItemMessage(IDC_BATCH_GROUP_LIST, LB_GETCURSEL, 0, 0);
    m_nSelected = n >= 0 ? n : -1;
    CDialog::OnOK();
}
