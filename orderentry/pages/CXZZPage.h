#pragma once
// CCXZZPage: page "&A查询转帐" (dialog 190) of the main sheet; the sheet
// constructs, places and destroys it.
#include "TradePage.h"
#include "TransferParts.h"

class CCXZZPage : public CTradePage
{
    DECLARE_DYNCREATE(CCXZZPage)
public:
    CCXZZPage();
    // The bank-futures and the securities-futures transfer query dialogs.
    CYQZZQueryDlg m_bankQueryDlg;
    CZQZZQueryDlg m_securitiesQueryDlg;
    BOOL OnSetActive() override;
    void SetUp();
};
