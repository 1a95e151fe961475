#pragma once
// CTrendAlarmDlg (template 275): the name and the direction of a trend-line
// alarm; the chart pane's trend-line command shows it through the tools'
// hook (Gf_RunTrendAlarm), which adds the alarm.
#include "AlarmManager.h"
#include "Dialog.h"

class CTrendAlarmDlg : public CDialog
{
public:
    explicit CTrendAlarmDlg(CWnd* pParent = NULL);

    virtual BOOL OnInitDialog() override;

    CString m_strPrice1; // 1208, set by the caller ("%.2f")
    CString m_strPrice2; // 1217
    CString m_strName;   // 1773
    BYTE m_byDirection;  // 0: 1222 was checked at OK, 1: it was not

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual void OnOK() override;
};

// The trend-line alarm of a chart pane's line: the dialog with the two prices,
// then the alarm of the goods (kind 3) with the name, the two prices, the bars
// between the points, the direction (1 upward break when the box was checked),
// the period and the bars from the later point to the newest. 1 added; 0 on
// Cancel, without an alarm manager or when the manager refuses it.
int Gf_RunTrendAlarm(CWnd* pPane, WORD wGoodsId, float fPrice1, float fPrice2, int nBarsBetween, int nPeriod,
                     int nBarsToNewest);
// The condition of a trend-line alarm (the name cut to 19 bytes at a
// character's boundary).
TrendAlarmCondition Gf_MakeTrendCondition(const char* pszName, float fPrice1, float fPrice2, int nBarsBetween,
                                          BYTE byDirection, int nPeriod, int nBarsToNewest);

// Fills the dialog hooks of g_NeighbourServices: the alarm settings of the
// frame's command and the chart pane's trend-line alarm (called by
// Gf_InstallToolsServices).
void Gf_InstallAlarmDialogServices();
