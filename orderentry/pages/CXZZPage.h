#pragma once
// CCXZZPage: page "&A查询转帐" (dialog 190) of the main sheet: the
// bank-futures and securities-futures transfer queries under a tab control
// (1251).
#include "TransferQueryDlg.h"

class CCXZZPage : public CTabbedTransferPage
{
    DECLARE_DYNCREATE(CCXZZPage)
public:
    CCXZZPage();
    CYQZZQueryDlg m_bankQueryDlg;
    CZQZZQueryDlg m_securitiesQueryDlg;
    CTransferChildDlg* GetTabDialog(int nTab) override;

protected:
    DECLARE_MESSAGE_MAP()
};
