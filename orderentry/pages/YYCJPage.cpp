/*
 * Fills a two-tab page with the reserved-withdrawal dialogs, which GetTabDialog hands out by tab
 * number.
 */
#include "YYCJPage.h"

IMPLEMENT_DYNCREATE(CYYCJPage, CTradePage)

// clang-format off
BEGIN_MESSAGE_MAP(CYYCJPage, CTradePage)
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, IDC_YYCJ_TAB, OnTabChange)
END_MESSAGE_MAP()
// clang-format on

CYYCJPage::CYYCJPage() : CTabbedTransferPage(200, "&B预约出金", IDC_YYCJ_TAB, "预约出金", "查询预约出金") {}

CTransferChildDlg* CYYCJPage::GetTabDialog(int nTab)
{
    // Tab 0 must stay the request dialog, to match the captions' order in the constructor.
    return nTab == 0 ? static_cast<CTransferChildDlg*>(&m_applyDlg) : &m_queryDlg;
}
