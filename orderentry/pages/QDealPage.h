#pragma once
// CQDealPage: page "&3成交" (dialog 131) of the main sheet, with its list 1004 of
// 11 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CQDealPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQDealPage)
public:
    CQDealPage();

    // The merge box 1243 "成交合并" ([Config] DealUnite).
    BOOL m_bMerge;
    void FillList();
    // Appends the report's deal to g_DealItemList and adds its row.
    void AddDeal(const TradeDealReport& deal);
    // The merge box's state, from the control when it exists.
    BOOL GetMerge();
    BOOL OnInitDialog() override;
};
