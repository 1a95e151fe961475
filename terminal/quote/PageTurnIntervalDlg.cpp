/*
 * Asks for the paging interval in a digits-only field with a spin button. OnInitDialog sets up
 * both controls, and OnOK checks the text itself; m_nSeconds changes only on acceptance, so a
 * cancelled dialog leaves it alone.
 */
#include "PageTurnIntervalDlg.h"

#include "DialogHelpers.h"
#include "QuoteCmdIds.h"

#include <ctype.h>
#include <stdlib.h>

CPageTurnIntervalDlg::CPageTurnIntervalDlg(WORD nSeconds, CWnd* pParent)
    : CDialog(IDD_PAGE_TURN_INTERVAL, pParent), m_nSeconds(nSeconds)
{
}

BOOL CPageTurnIntervalDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_editSeconds.SubclassDlgItem(IDC_PAGE_TURN_SECONDS, this, NUMEDIT_INTEGER);
    m_editSeconds.SetRange(1, 999, 0);
    SendDlgItemMessage(IDC_PAGE_TURN_SECONDS, EM_LIMITTEXT, 3, 0);
    SetDlgItemInt(IDC_PAGE_TURN_SECONDS, m_nSeconds, FALSE);
    HWND hSpin = ::GetDlgItem(m_hWnd, IDC_PAGE_TURN_SPIN);
    if (hSpin != NULL)
    {
        m_spin.Attach(hSpin);
        m_spin.SetBuddy(&m_editSeconds);
        m_spin.SetRange(1, 999);
        m_spin.Detach();
    }
    return TRUE;
}

void CPageTurnIntervalDlg::OnOK()
{
    CString strText;
    GetDlgItemText(IDC_PAGE_TURN_SECONDS, strText);
    BOOL bDigits = !strText.IsEmpty() && strText.GetLength() <= 9;
    // The cast keeps bytes above 127, as in Chinese text, from reaching isdigit as negative
    // values, which it does not accept.
    for (int i = 0; bDigits && i < strText.GetLength(); i++)
        bDigits = isdigit((unsigned char)strText[i]) != 0;
    WORD nValue = bDigits ? (WORD)strtoul(strText, NULL, 10) : 0;
    if (nValue < 1 || nValue > 999)
    {
        Gf_WarnAndFocus(this, "时间设定不正确!", IDC_PAGE_TURN_SECONDS);
        // Selects the whole text, so that the next typing replaces it.
        SendDlgItemMessage(IDC_PAGE_TURN_SECONDS, EM_SETSEL, 0, -1);
        return;
    }
    m_nSeconds = nValue;
    EndDialog(IDOK);
}
