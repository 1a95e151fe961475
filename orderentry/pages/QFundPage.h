#pragma once
// CQFundPage: page "&5资金" (dialog 133) of the main sheet: one row per
// customer account of g_FundRowList (available funds, frozen amounts,
// margins, profit and loss, equity).
#include "TradeLists.h"
#include "TradePage.h"
#include "TradeRecords.h"

// The fund page's sort sign (process-wide, starts at 1).
extern int g_FundSortSign;

class CQFundPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQFundPage)
public:
    CQFundPage();
    // Rebuilds the rows, then enables the sheet's hint button again.
    void FillList() override;

protected:
    void SendQuery() override;
    int CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign) override;
};
