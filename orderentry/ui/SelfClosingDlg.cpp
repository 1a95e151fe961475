#include "SelfClosingDlg.h"

#include "TimerSource.h"
#include "UiHelpers.h"

namespace
{
const UINT_PTR TIMER_CLOSE = 1;
}

BEGIN_MESSAGE_MAP(CSelfClosingDlg, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CSelfClosingDlg::CSelfClosingDlg(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nIDTemplate(nIDTemplate), m_bCreated(FALSE)
{
}

BOOL CSelfClosingDlg::CreateAndShow()
{
    if (!CantrelCreateOwnerless(this, m_nIDTemplate))
    {
        delete this;
        return FALSE;
    }
    m_bCreated = TRUE;
    // Shown over the main window (the templates are topmost) without taking
    // the keyboard: the trader keys on in the page he works on.
    ShowWindow(SW_SHOWNOACTIVATE);
    return TRUE;
}

void CSelfClosingDlg::CloseAfter(UINT nMilliseconds)
{
    SetTimer(TIMER_CLOSE, AfxGetTimerPeriod(TIMER_NAME, nMilliseconds), nullptr);
}

BOOL CSelfClosingDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CantrelCenterOnScreen(this);
    return TRUE;
}

void CSelfClosingDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_CLOSE)
    {
        KillTimer(TIMER_CLOSE);
        DestroyWindow();
        return;
    }
    CDialog::OnTimer(nIDEvent);
}

void CSelfClosingDlg::PostNcDestroy()
{
    CDialog::PostNcDestroy();
    if (m_bCreated)
        delete this;
}
