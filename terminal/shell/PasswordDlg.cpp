/*
 * Binds the password edit to m_strPassword, so UpdateData moves the text either way.
 */
#include "PasswordDlg.h"

CPasswordDlg::CPasswordDlg(CWnd* pParent) : CDialog(IDD_PASSWORD_DLG, pParent) {}

CPasswordDlg::~CPasswordDlg() {}

void CPasswordDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PASSWORD_EDIT, m_strPassword);
}
