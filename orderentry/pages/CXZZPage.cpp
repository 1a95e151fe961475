/*
 * Pairs two transfer query dialogs under one tab control and tells the base page which belongs to
 * which tab.
 */
#include "CXZZPage.h"

IMPLEMENT_DYNCREATE(CCXZZPage, CTradePage)

// clang-format off
BEGIN_MESSAGE_MAP(CCXZZPage, CTradePage)
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, IDC_CXZZ_TAB, OnTabChange)
END_MESSAGE_MAP()
// clang-format on

CCXZZPage::CCXZZPage() : CTabbedTransferPage(190, "&A查询转帐", IDC_CXZZ_TAB, "查询银期转帐", "查询证期转帐")
{
    // Both dialogs are members of this page, so neither pointer outlives its target.
    m_bankQueryDlg.m_pOther = &m_securitiesQueryDlg;
    m_securitiesQueryDlg.m_pOther = &m_bankQueryDlg;
}

CTransferChildDlg* CCXZZPage::GetTabDialog(int nTab)
{
    return nTab == 0 ? static_cast<CTransferChildDlg*>(&m_bankQueryDlg) : &m_securitiesQueryDlg;
}
