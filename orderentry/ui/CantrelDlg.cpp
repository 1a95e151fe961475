#include "CantrelDlg.h"

#include "CantrelIds.h"

CCantrelDlg::CCantrelDlg(LPCTSTR pszTitle) : CPropertySheet(pszTitle), m_dwCreateStyle(0), m_blankPage(IDD_BLANK_PAGE)
{
    AddPage(&m_blankPage);
}

CCantrelDlg::~CCantrelDlg()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CCantrelDlg::CreateSheet(DWORD dwStyle)
{
    m_dwCreateStyle = dwStyle;
    return Create(nullptr, dwStyle, 0);
}

void CCantrelDlg::RestoreStoredOrders()
{
    // No stored-order page yet: nothing to restore.
}
