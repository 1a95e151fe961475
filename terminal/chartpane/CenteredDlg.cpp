/*
 * Opens a small dialog already centred, using the framework's own centring.
 */
#include "CenteredDlg.h"

CCenteredDlg::CCenteredDlg(UINT nTemplateId, CWnd* pParent) : CDialog(nTemplateId, pParent) {}

BOOL CCenteredDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow(NULL);
    return TRUE;
}
