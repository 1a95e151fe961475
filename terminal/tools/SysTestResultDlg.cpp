/*
 * Shows the tested parameter combinations as a sortable table with one row per record. The caller
 * sets the result array, the system, the goods id and the best parameters before the dialog runs;
 * OnInitDialog then builds the columns and the title, and FillList hangs each record pointer on a
 * row. Cell text is made on demand from that pointer, and sorting compares the records themselves.
 * Filling also hands the records to the list, so closing empties the caller's array without
 * deleting what it pointed to.
 */
#include "SysTestResultDlg.h"

#include "DataExchange.h"
#include "FormulaRecord.h"
#include "GoodsManager.h"
#include "SysTestDlg.h"
#include "SysTestIds.h"

#include <commctrl.h>
#include <cstring>

namespace
{
const int RESULT_COLUMN_WIDTH = 120;
// The position here is the column number that CellText and CompareItems switch on, so a moved or
// added column must change in all three places.
const char* const s_pszResultColumns[] = {"序号",         "总收益率", "平均收益(元)", "最大收益(元)", "最大亏损(元)",
                                          "交易次数",     "盈利次数", "亏损次数",     "盈亏系数"};

// Compares instead of subtracting: 0.2 against 0.7 gives -1, where a difference cast to int would
// give 0, and large integers cannot overflow.
template <typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
} // namespace

// ---- CTestResultList ---------------------------------------------------------

BEGIN_MESSAGE_MAP(CTestResultList, CSortListCtrl)
    ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
END_MESSAGE_MAP()

CTestResultList::CTestResultList() : CSortListCtrl(TRUE, TRUE)
{
}

CString CTestResultList::CellText(const CTestResultItem& item, int nColumn)
{
    CString str;
    if (nColumn == 0)
    {
        // Record 3 with the parameters 5, 10, 20 and 0 reads 3(5,10,20,0).
        str.Format("%d(%d,%d,%d,%d)", item.m_nIndex, item.m_nParams[0], item.m_nParams[1], item.m_nParams[2],
                   item.m_nParams[3]);
        return str;
    }
    // Tested after column 0, so a record without trades still shows its number and parameters.
    if (item.m_nTrades == 0)
        return str;
    switch (nColumn)
    {
    case 1: str.Format("%.2f", item.m_fTotalReturn); break;
    case 2: str.Format("%.2f", item.m_fAvg); break;
    case 3: str.Format("%.2f", item.m_fMaxProfit); break;
    case 4: str.Format("%.2f", item.m_fMaxLoss); break;
    case 5: str.Format("%d", item.m_nTrades); break;
    case 6: str.Format("%d", item.m_nWins); break;
    case 7: str.Format("%d", item.m_nLosses); break;
    case 8: str.Format("%.2f", item.m_fWinRatio); break;
    default: break;
    }
    return str;
}

void CTestResultList::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMLVDISPINFOA* pInfo = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
    *pResult = 0;
    // The check that cchTextMax is above 0 also keeps the unsigned subtraction of 1 further down
    // from wrapping round.
    if ((pInfo->item.mask & LVIF_TEXT) == 0 || pInfo->item.pszText == NULL || pInfo->item.cchTextMax <= 0)
        return;
    // The record is taken from the request first, and from the row's item data when the request
    // carries none.
    const CTestResultItem* pItem = reinterpret_cast<const CTestResultItem*>(pInfo->item.lParam);
    if (pItem == NULL && pInfo->item.iItem >= 0)
        pItem = reinterpret_cast<const CTestResultItem*>(GetItemData(pInfo->item.iItem));
    pInfo->item.pszText[0] = '\0';
    if (pItem == NULL)
        return;
    const CString strText = CellText(*pItem, pInfo->item.iSubItem);
    // Within the list's buffer, terminator included.
    const size_t nCopy = std::min(size_t(strText.GetLength()), size_t(pInfo->item.cchTextMax) - 1);
    // With cchTextMax 4, the text 12.50 is copied as its first 3 bytes and the NUL goes to index
    // 3.
    memcpy(pInfo->item.pszText, (LPCTSTR)strText, nCopy);
    pInfo->item.pszText[nCopy] = '\0';
}

// Orders two rows by the record pointers that FillList stored with them. A missing record or an
// unknown column counts as equal.
int CTestResultList::CompareItems(LPARAM lParam1, LPARAM lParam2)
{
    const CTestResultItem* p1 = reinterpret_cast<const CTestResultItem*>(lParam1);
    const CTestResultItem* p2 = reinterpret_cast<const CTestResultItem*>(lParam2);
    if (p1 == NULL || p2 == NULL)
        return 0;
    int nResult = 0;
    switch (GetSortColumn())
    {
    case 0: nResult = Compare(p1->m_nIndex, p2->m_nIndex); break;
    case 1: nResult = Compare(p1->m_fTotalReturn, p2->m_fTotalReturn); break;
    case 2: nResult = Compare(p1->m_fAvg, p2->m_fAvg); break;
    case 3: nResult = Compare(p1->m_fMaxProfit, p2->m_fMaxProfit); break;
    case 4: nResult = Compare(p1->m_fMaxLoss, p2->m_fMaxLoss); break;
    case 5: nResult = Compare(p1->m_nTrades, p2->m_nTrades); break;
    case 6: nResult = Compare(p1->m_nWins, p2->m_nWins); break;
    case 7: nResult = Compare(p1->m_nLosses, p2->m_nLosses); break;
    case 8: nResult = Compare(p1->m_fWinRatio, p2->m_fWinRatio); break;
    default: return 0;
    }
    // The switch works out the ascending order; descending only turns the sign.
    return IsSortAscending() ? nResult : -nResult;
}

// ---- CSysTestResultDlg -------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysTestResultDlg, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CSysTestResultDlg::CSysTestResultDlg(CWnd* pParent)
    : CDialog(IDD_SYSTEST_RESULT, pParent), m_pResults(NULL), m_pSystem(NULL), m_wGoodsId(0xFFFF), m_bHasBest(FALSE),
      m_bHandedOver(FALSE)
{
    // Without a best set these zeros are still shown as 0,0,0,0; m_bHasBest alone decides whether
    // FillList matches them against the records.
    memset(m_nBestParams, 0, sizeof(m_nBestParams));
}

void CSysTestResultDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SYSTEST_RESULT_LIST, m_List);
}

BOOL CSysTestResultDlg::OnInitDialog()
{
    // Binds m_List through DoDataExchange, so it must come before the columns are inserted.
    CDialog::OnInitDialog();
    for (int i = 0; i < int(sizeof(s_pszResultColumns) / sizeof(s_pszResultColumns[0])); i++)
        m_List.InsertColumn(i, s_pszResultColumns[i], LVCFMT_LEFT, RESULT_COLUMN_WIDTH);
    CString str;
    str.Format("%d,%d,%d,%d", m_nBestParams[0], m_nBestParams[1], m_nBestParams[2], m_nBestParams[3]);
    SetDlgItemText(IDC_SYSTEST_RESULT_BEST, str);
    CString strGoods;
    if (const CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_wGoodsId) : NULL)
    {
        // One byte longer than the field and zeroed, so a name that fills the whole field still
        // ends in a NUL.
        char szName[sizeof(pGoods->m_szName) + 1] = {};
        memcpy(szName, pGoods->m_szName, sizeof(pGoods->m_szName));
        strGoods = szName;
    }
    str.Format("%s--%s", (LPCTSTR)strGoods, m_pSystem != NULL ? m_pSystem->m_szName : "");
    SetDlgItemText(IDC_SYSTEST_RESULT_TITLE, str);
    m_List.SetFullRowSelect(TRUE);
    const int nBest = FillList();
    m_List.SetItemState(nBest, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    return TRUE;
}

int CSysTestResultDlg::FillList()
{
    const CTestResultItem* pBest = NULL;
    if (m_pResults == NULL)
        return 0;
    // From here on the list deletes the records, so OnDestroy has to empty the array.
    m_bHandedOver = TRUE;
    for (INT_PTR i = 0; i < m_pResults->GetSize(); i++)
    {
        CTestResultItem* pItem = static_cast<CTestResultItem*>(m_pResults->GetAt(i));
        if (pItem == NULL)
            continue;
        // A damaged file's number cannot place a row past the end.
        const int nCount = m_List.GetItemCount();
        // With 3 rows present, number 7 goes in at row 3 and number -2 at row 0.
        const int nAt = pItem->m_nIndex < 0 ? 0 : (pItem->m_nIndex > nCount ? nCount : pItem->m_nIndex);
        // The row keeps no text of its own: the callback value makes the list ask OnGetDispInfo,
        // which finds the record through the stored pointer.
        const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_PARAM, nAt, LPSTR_TEXTCALLBACK, 0, 0, 0, LPARAM(pItem));
        if (nRow < 0)
        {
            // Not the list's: deleted here, never twice.
            m_pResults->SetAt(i, NULL);
            delete pItem;
            continue;
        }
        if (m_bHasBest && memcmp(pItem->m_nParams, m_nBestParams, sizeof(m_nBestParams)) == 0)
            pBest = pItem;
    }
    if (pBest == NULL)
        return 0;
    // Its row now: a later row may have gone in before it.
    LVFINDINFO find = {};
    find.flags = LVFI_PARAM;
    find.lParam = LPARAM(pBest);
    const int nRow = m_List.FindItem(&find);
    return nRow >= 0 ? nRow : 0;
}

void CSysTestResultDlg::OnOK()
{
    // The list owns the records now.
    if (m_pResults != NULL)
        m_pResults->RemoveAll();
    EndDialog(IDOK);
}

void CSysTestResultDlg::OnCancel()
{
    // Closing by Cancel must release the array just as OK does, and there is no input to discard.
    OnOK();
}

void CSysTestResultDlg::OnClose()
{
    OnOK();
}

void CSysTestResultDlg::OnDestroy()
{
    // Covers a window destroyed without OnOK; after OnOK the array is already empty. When nothing
    // was handed over, the records stay the caller's and the array is left alone.
    if (m_bHandedOver && m_pResults != NULL)
        m_pResults->RemoveAll();
    CDialog::OnDestroy();
}
