#pragma once
// CYYCJPage: page "&B预约出金" (dialog 200) of the main sheet: the request
// dialog and the query dialog of reserved withdrawals under a tab control
// (1314).
#include "YYCJDlg.h"

class CYYCJPage : public CTabbedTransferPage
{
    DECLARE_DYNCREATE(CYYCJPage)
public:
    CYYCJPage();
    CYYCJApplyDlg m_applyDlg;
    CYYCJQueryDlg m_queryDlg;
    CTransferChildDlg* GetTabDialog(int nTab) override;

protected:
    DECLARE_MESSAGE_MAP()
};
