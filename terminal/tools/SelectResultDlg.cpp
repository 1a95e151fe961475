/*
 * Shows the outcome of a stock selection or of a test as rows of a list. Both dialogs prepare
 * their list with Gf_PrepareSelectList, add their columns and then take code and name of each
 * goods from Gf_GetSelectGoodsTexts. The arrays behind the rows belong to the caller and must
 * outlive the modal run. The select result can also be passed on to the user's goods groups.
 */
#include "SelectResultDlg.h"

#include "Coordinator.h"
#include "DataExchange.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "SelectIds.h"
#include "WinApp.h"

#include <commctrl.h>

void Gf_PrepareSelectList(CListCtrl& list, CWnd* pDialog)
{
    CCoordinator* pFrame = pDialog != NULL ? dynamic_cast<CCoordinator*>(pDialog->GetParent()) : NULL;
    // The parent need not be the frame, for instance when another dialog opened this one; the main
    // window is then tried. If neither is a CCoordinator, the list goes without images.
    if (pFrame == NULL)
        pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd());
    if (pFrame != NULL)
        list.SetImageList(pFrame->GetSmallImageList(), LVSIL_SMALL);
    // The new bits are added to the present ones, so styles set earlier stay.
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_TRACKSELECT);
}

void Gf_GetSelectGoodsTexts(WORD wGoodsId, CString& strCode, CString& strName)
{
    const CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo == NULL)
    {
        // A missing table is treated like an unknown goods: id 1234 gives the code "1234", so the
        // row can still be told apart.
        strCode.Format("%u", (unsigned)wGoodsId);
        strName.Empty();
        return;
    }
    char szCode[10] = {};
    pInfo->GetCode(szCode);
    char szName[sizeof(pInfo->m_szName) + 1] = {};
    // The name field may be full and without a NUL; the buffer is one zeroed byte longer and ends
    // the text.
    memcpy(szName, pInfo->m_szName, sizeof(pInfo->m_szName));
    strCode = szCode;
    strName = szName;
}

// ---- Select result ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectResultDlg, CDialog)
    ON_COMMAND(IDC_SELECT_SAVE_GROUP, OnSaveAsGroup)
END_MESSAGE_MAP()

CSelectResultDlg::CSelectResultDlg(CWordArray* pIds, CWnd* pParent)
    : CDialog(IDD_SELECT_RESULT, pParent), m_pIds(pIds)
{
}

void CSelectResultDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_RESULT_LIST, m_List);
}

BOOL CSelectResultDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Gf_PrepareSelectList(m_List, this);
    m_List.InsertColumn(0, "股票代码", LVCFMT_LEFT, 110);
    m_List.InsertColumn(1, "股票名称", LVCFMT_LEFT, 110);
    for (int i = 0; m_pIds != NULL && i < m_pIds->GetSize(); i++)
    {
        CString strCode, strName;
        Gf_GetSelectGoodsTexts(m_pIds->GetAt(i), strCode, strName);
        // The other column is set through the index InsertItem returns, which is where the row
        // really went.
        const int nItem = m_List.InsertItem(i, strCode, 0);
        m_List.SetItemText(nItem, 1, strName);
    }
    return TRUE;
}

void CSelectResultDlg::OnSaveAsGroup()
{
    // The ids are handed over by pointer, and nothing happens without a group store or an id
    // array.
    if (GpUserGoodsGroups != NULL && m_pIds != NULL)
        GpUserGoodsGroups->SaveSelectResult(m_pIds, 0);
}

// ---- Test result --------------------------------------------------------------------------------

CSelectTestResultDlg::CSelectTestResultDlg(StockTestItem* pItems, UINT nCount, CWnd* pParent)
    : CDialog(IDD_SELECT_TEST_RESULT, pParent), m_pItems(pItems), m_nCount(nCount)
{
}

void CSelectTestResultDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELECT_RESULT_LIST, m_List);
}

BOOL CSelectTestResultDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    Gf_PrepareSelectList(m_List, this);
    static const struct
    {
        const char* pszTitle;
        int nWidth;
    } kColumns[] = {{"股票代码", 78}, {"股票名称", 78}, {"成功指示", 78},
                    {"失败指示", 78}, {"未完成", 62},   {"成功率(%)", 85}};
    for (int i = 0; i < 6; i++)
        m_List.InsertColumn(i, kColumns[i].pszTitle, LVCFMT_LEFT, kColumns[i].nWidth);
    // Only the low word counts: 0x10002 gives 2 rows. Without an item array the list stays empty,
    // whatever the count says.
    const int nCount = m_pItems != NULL ? (int)(m_nCount & 0xFFFF) : 0;
    for (int i = 0; i < nCount; i++)
    {
        const StockTestItem& item = m_pItems[i];
        CString strCode, strName;
        Gf_GetSelectGoodsTexts(item.m_wGoodsId, strCode, strName);
        const int nItem = m_List.InsertItem(i, strCode, 0);
        m_List.SetItemText(nItem, 1, strName);
        CString strValue;
        strValue.Format("%d", (int)item.m_wSuccess);
        m_List.SetItemText(nItem, 2, strValue);
        strValue.Format("%d", (int)item.m_wFailure);
        m_List.SetItemText(nItem, 3, strValue);
        strValue.Format("%d", (int)item.m_wUnfinished);
        m_List.SetItemText(nItem, 4, strValue);
        // The rate is printed as stored, without scaling: 66.666 shows as 66.67 under the percent
        // heading.
        strValue.Format("%.2f", (double)item.m_fRate);
        m_List.SetItemText(nItem, 5, strValue);
    }
    return TRUE;
}
