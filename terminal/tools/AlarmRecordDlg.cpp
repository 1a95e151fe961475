/*
 * Shows the alarm manager's history as a list of six columns and removes rows from it. FillList
 * formats each history item through FormatRow, keeps a copy of the item in m_shown and stores the
 * copy's index as the row's item data. Deleting goes the other way, from selected row to copy, and
 * the copy is then matched against the manager's history, so the dialog holds no pointers into
 * that history while it is open. The list control must be emptied before FillList runs again,
 * because FillList renews m_shown but leaves existing rows alone.
 */
#include "AlarmRecordDlg.h"

#include "AlarmIds.h"
#include "AlarmManager.h"
#include "AlarmSetDlg.h"
#include "Coordinator.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "GoodsManager.h"
#include "WinThread.h"
#include "ZoneTime.h"

#include <commctrl.h>
#include <string.h>

#include <vector>

namespace
{
// The list's image of a history row.
const int kRecordImage = 5;

// Title and pixel width by column; the order must match the six texts FormatRow writes.
const struct
{
    const char* pszTitle;
    int nWidth;
} kColumns[] = {
    {"股票代码", 110}, {"预警内容", 100}, {"预警时间", 210}, {"预警类型", 80}, {"预警值", 80}, {"现价", 80},
};
} // namespace

BEGIN_MESSAGE_MAP(CAlarmRecordDlg, CDialog)
    ON_BN_CLICKED(IDC_ALARM_RECORD_SET, OnSettings)
    ON_BN_CLICKED(IDC_ALARM_RECORD_DELETE, OnDeleteItems)
    ON_BN_CLICKED(IDC_ALARM_RECORD_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_ALARM_RECORD_IDLE1, OnIdle)
    ON_BN_CLICKED(IDC_ALARM_RECORD_IDLE2, OnIdle)
END_MESSAGE_MAP()

CAlarmRecordDlg::CAlarmRecordDlg(CWnd* pParent) : CDialog(IDD_ALARM_RECORD, pParent) {}

void CAlarmRecordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ALARM_RECORD_LIST, m_List);
}

BOOL CAlarmRecordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The new bits are added to the styles already set. Track-select makes a row selected when the
    // cursor rests on it.
    m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_ONECLICKACTIVATE | LVS_EX_TRACKSELECT);
    int nColumn = 0;
    for (const auto& column : kColumns)
        m_List.InsertColumn(nColumn++, column.pszTitle, LVCFMT_LEFT, column.nWidth);
    if (CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd()))
        m_List.SetImageList(pFrame->GetSmallImageList(), LVSIL_SMALL);
    FillList();
    return TRUE;
}

// pTexts must have room for six strings. A goods id the goods manager does not know leaves the
// code column empty.
void CAlarmRecordDlg::FormatRow(const AlarmHistoryItem& item, CString* pTexts)
{
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(item.m_wGoodsId) : NULL;
    char szCode[GOODS_CODE_SIZE] = {};
    if (pInfo != NULL)
        memcpy(szCode, pInfo->m_szCode, strnlen(pInfo->m_szCode, sizeof(pInfo->m_szCode)));
    pTexts[0] = szCode;
    // One byte longer than the stored text, so an event that fills all 28 bytes still ends in a
    // zero.
    char szText[ALARM_EVENT_TEXT_SIZE + 1] = {};
    memcpy(szText, item.m_szText, strnlen(item.m_szText, ALARM_EVENT_TEXT_SIZE));
    pTexts[1] = szText;
    const CZoneTime time(item.m_time);
    pTexts[2].Empty();
    if (time.IsValid())
        pTexts[2].Format("%04d年%02d月%02d日 - %02d点%02d分", time.GetYear(), time.GetMonth(), time.GetDay(),
                         time.GetHour(), time.GetMinute());
    pTexts[3] = CAlarmManager::GetKindName(item.m_byKind);
    float fValue;
    memcpy(&fValue, &item.m_fAlarmValue, sizeof(fValue));
    pTexts[4].Format("%.2f", double(fValue));
    memcpy(&fValue, &item.m_fCurrentValue, sizeof(fValue));
    pTexts[5].Format("%.2f", double(fValue));
}

void CAlarmRecordDlg::FillList()
{
    m_shown.clear();
    if (GpAlarmManager == NULL)
        return;
    CPtrArray& history = GpAlarmManager->GetHistory();
    for (INT_PTR i = 0; i < history.GetSize(); i++)
    {
        const AlarmHistoryItem* pItem = static_cast<const AlarmHistoryItem*>(history.GetAt(i));
        CString strTexts[6];
        FormatRow(*pItem, strTexts);
        // The copy is pushed first, so size() - 1 is its index: the first row gets item data 0.
        m_shown.push_back(*pItem);
        const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, m_List.GetItemCount(), strTexts[0], 0,
                                           0, kRecordImage, LPARAM(m_shown.size() - 1));
        for (int nColumn = 1; nColumn < 6; nColumn++)
            m_List.SetItemText(nRow, nColumn, strTexts[nColumn]);
    }
}

void CAlarmRecordDlg::OnDeleteItems()
{
    if (m_List.GetSelectedCount() == 0 || GpAlarmManager == NULL)
    {
        Gf_WarnAndFocus(this, "请选择要删除的记录.", IDC_ALARM_RECORD_LIST);
        return;
    }
    // The items are taken before the first removal (copies of what the rows
    // show: a firing meanwhile may have moved the history).
    std::vector<AlarmHistoryItem> items;
    for (POSITION pos = m_List.GetFirstSelectedItemPosition(); pos != NULL;)
    {
        const size_t nIndex = size_t(m_List.GetItemData(m_List.GetNextSelectedItem(pos)));
        if (nIndex < m_shown.size())
            items.push_back(m_shown[nIndex]);
    }
    // Each call removes one matching item, so two selected rows with equal contents take away two
    // items.
    for (const AlarmHistoryItem& item : items)
        GpAlarmManager->RemoveHistory(&item);
    m_List.SetRedraw(FALSE);
    m_List.DeleteAllItems();
    // The list is rebuilt from the manager, which also brings in alarms that fired since the last
    // filling.
    FillList();
    m_List.SetRedraw(TRUE);
}

void CAlarmRecordDlg::OnClear()
{
    if (GpAlarmManager != NULL)
        GpAlarmManager->RemoveHistory(NULL);
    m_shown.clear();
    m_List.SetRedraw(FALSE);
    m_List.DeleteAllItems();
    m_List.SetRedraw(TRUE);
}

void CAlarmRecordDlg::OnSettings()
{
    // -1 opens the settings without a given goods.
    CAlarmSetDlg dlg(-1, this);
    dlg.DoModal();
}

void CAlarmRecordDlg::OnIdle() {}
