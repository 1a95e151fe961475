#pragma once
// CAlarmRecordDlg (template 271): the alarm history (the fired alarms),
// oldest first; deletes chosen items or all of them and opens the alarm
// settings.
#include "Dialog.h"
#include "AlarmManager.h"
#include "ListCtrl.h"

#include <vector>

class CAlarmRecordDlg : public CDialog
{
public:
    explicit CAlarmRecordDlg(CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;

    CListCtrl m_List;

    // The texts of a history row: code, event, time (Beijing time), kind
    // name, alarm value and current value.
    static void FormatRow(const AlarmHistoryItem& item, CString* pTexts);

protected:
    // Copies of the items the rows show, by row.
    std::vector<AlarmHistoryItem> m_shown;

    virtual void DoDataExchange(CDataExchange* pDX) override;
    void FillList();

    afx_msg void OnSettings();
    afx_msg void OnDeleteItems();
    afx_msg void OnClear();
    afx_msg void OnIdle();

    DECLARE_MESSAGE_MAP()
};
