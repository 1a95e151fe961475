/*
 * Asks for the name and direction of a trend-line alarm and passes the finished condition to the
 * alarm manager. Gf_RunTrendAlarm fills in the two prices, runs the dialog, and builds the
 * condition from the dialog's answers and its own arguments. The prices in the dialog are for
 * display only; the condition takes the original floats.
 */
#include "TrendAlarmDlg.h"

#include "AlarmIds.h"
#include "AlarmSetDlg.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "NeighbourServices.h"

#include <stdlib.h>
#include <string.h>

namespace
{
// A count of bars as the condition's 16-bit field holds it.
WORD BarCount(int nBars)
{
    // Clamps instead of cutting off bits: 70000 becomes 65535, where a bare cast would give 4464,
    // and -5 becomes 0.
    return WORD(nBars < 0 ? 0 : nBars > 0xFFFF ? 0xFFFF : nBars);
}
} // namespace

CTrendAlarmDlg::CTrendAlarmDlg(CWnd* pParent) : CDialog(IDD_TREND_ALARM, pParent), m_byDirection(1) {}

void CTrendAlarmDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TREND_NAME, m_strName);
}

BOOL CTrendAlarmDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_TREND_PRICE1, m_strPrice1);
    SetDlgItemText(IDC_TREND_PRICE2, m_strPrice2);
    CheckDlgButton(IDC_TREND_UPWARD, BST_CHECKED);
    m_byDirection = 1;
    return TRUE;
}

void CTrendAlarmDlg::OnOK()
{
    // Read on each OK, so the value set in OnInitDialog never reaches the caller after IDOK. 0
    // stands for the checked box.
    m_byDirection = IsDlgButtonChecked(IDC_TREND_UPWARD) == BST_CHECKED ? 0 : 1;
    if (!UpdateData(TRUE))
        return;
    // Trimmed before the test, so a name of blanks alone counts as empty. Returning without
    // EndDialog keeps the dialog open for another try.
    m_strName.Trim();
    // The alarm is found by its name: an empty one is refused.
    if (m_strName.IsEmpty())
    {
        Gf_WarnAndFocus(this, "请输入预警名称!", IDC_TREND_NAME);
        return;
    }
    EndDialog(IDOK);
}

TrendAlarmCondition Gf_MakeTrendCondition(const char* pszName, float fPrice1, float fPrice2, int nBarsBetween,
                                          BYTE byDirection, int nPeriod, int nBarsToNewest)
{
    TrendAlarmCondition condition;
    // Fields that are not assigned below stay zero.
    memset(&condition, 0, sizeof(condition));
    // At most 19 bytes, not half a character.
    Gf_CopyAlarmText(condition.m_szName, sizeof(condition.m_szName), pszName);
    condition.m_fPrice1 = fPrice1;
    condition.m_fPrice2 = fPrice2;
    // The sign depends only on the order of the two points, so -12 and 12 both give 12. The bars
    // to the newest are not treated this way: a negative count there becomes 0.
    condition.m_wBarsBetween = BarCount(abs(nBarsBetween));
    // Turns the dialog's value round: 0, the checked box, is stored as 1.
    condition.m_nDirection = byDirection == 0 ? 1 : 0;
    condition.m_nPeriod = nPeriod;
    condition.m_wBarCount = BarCount(nBarsToNewest);
    condition.m_byFirst = 1;
    return condition;
}

int Gf_RunTrendAlarm(CWnd* pPane, WORD wGoodsId, float fPrice1, float fPrice2, int nBarsBetween, int nPeriod,
                     int nBarsToNewest)
{
    if (GpAlarmManager == NULL)
        return 0;
    CTrendAlarmDlg dlg(pPane);
    dlg.m_strPrice1.Format("%.2f", double(fPrice1));
    dlg.m_strPrice2.Format("%.2f", double(fPrice2));
    // The modal dialog runs its own message loop, in which the manager may go away, so the pointer
    // is tested again before use.
    if (dlg.DoModal() != IDOK || GpAlarmManager == NULL)
        return 0;
    const TrendAlarmCondition condition = Gf_MakeTrendCondition(dlg.m_strName, fPrice1, fPrice2, nBarsBetween,
                                                                dlg.m_byDirection, nPeriod, nBarsToNewest);
    return GpAlarmManager->AddAlarm(wGoodsId, ALARM_KIND_TREND, &condition, pPane);
}

void Gf_InstallAlarmDialogServices()
{
    g_NeighbourServices.pfnRunAlarmSetDialog = Gf_RunAlarmSetDialog;
    g_NeighbourServices.pfnRunTrendAlarm = Gf_RunTrendAlarm;
}
