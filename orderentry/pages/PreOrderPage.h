#pragma once
// CPreOrderPage: page "&7预埋单" (dialog 135) of the main sheet, with its list 1004 of
// 8 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CPreOrderPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CPreOrderPage)
public:
    CPreOrderPage();

    // Refills from g_TodayOrderList and selects the row of the node (none: nullptr).
    void AddPreOrder(const TradeOrder* pOrder);
};
