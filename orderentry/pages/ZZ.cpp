/*
 * Fills a two-tab page with the bank and securities transfer dialogs, which GetTabDialog hands out
 * by tab number.
 */
#include "ZZ.h"

IMPLEMENT_DYNCREATE(CZZ, CTradePage)

// clang-format off
BEGIN_MESSAGE_MAP(CZZ, CTradePage)
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, IDC_ZZ_TAB, OnTabChange)
END_MESSAGE_MAP()
// clang-format on

CZZ::CZZ() : CTabbedTransferPage(193, "&9转帐", IDC_ZZ_TAB, "银期转帐", "证期转帐") {}

CTransferChildDlg* CZZ::GetTabDialog(int nTab)
{
    // The cast gives both branches one common pointer type, without which the conditional would
    // not compile.
    return nTab == 0 ? static_cast<CTransferChildDlg*>(&m_bankDlg) : &m_securitiesDlg;
}
