#pragma once
// CQFundPage: page "&5资金" (dialog 133) of the main sheet, with its list 1004 of
// 13 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CQFundPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQFundPage)
public:
    CQFundPage();

    // Refills the list; the sheet's status button is enabled by the caller.
    void FillList();
};
