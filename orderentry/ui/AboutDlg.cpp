/*
 * Copies the title, which the caller must set before DoModal, into the About box's label.
 */
#include "AboutDlg.h"

#include "DataExchange.h"

CAboutDlg::CAboutDlg() : CDialog(IDD, nullptr) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ABOUT_TITLE, m_strTitle);
}
