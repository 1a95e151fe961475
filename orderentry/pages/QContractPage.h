#pragma once
// CQContractPage: page "&6合约" (dialog 136) of the main sheet, with its list 1004 of
// 7 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CQContractPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQContractPage)
public:
    CQContractPage();

    void FillList();
};
