#pragma once
// CQPositionPage: page "&4持仓" (dialog 132) of the main sheet, with its list 1004 of
// 11 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CQPositionPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQPositionPage)
public:
    CQPositionPage();

    void FillList();
};
