/*
 * Asks for a scroll interval and hands it back in m_nSeconds, which the data exchange copies to
 * the field and, if it lies from 1 to 999, accepts back on OK.
 */
#include "ColumnScrollIntervalDlg.h"

#include "DataExchange.h"
#include "QuoteIds.h"

#include <commctrl.h>

CColumnScrollIntervalDlg::CColumnScrollIntervalDlg(UINT nSeconds, CWnd* pParent)
    : CDialog(IDD_COLUMNSCROLL, pParent), m_nSeconds(nSeconds)
{
}

void CColumnScrollIntervalDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_COLUMNSCROLL_SECONDS, m_nSeconds);
    DDV_MinMaxUInt(pDX, m_nSeconds, 1, 999);
}

BOOL CColumnScrollIntervalDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND hSpin = ::GetDlgItem(m_hWnd, IDC_COLUMNSCROLL_SPIN);
    if (hSpin != NULL)
    {
        m_spin.Attach(hSpin);
        m_spin.SetRange(1, 999);
        UDACCEL accel = {1, 1}; // after one second, steps of one
        m_spin.SetAccel(1, &accel);
        // The wrapper is bound only for these calls; detached, it no longer refers to the control,
        // which the dialog window owns.
        m_spin.Detach();
    }
    return TRUE;
}
