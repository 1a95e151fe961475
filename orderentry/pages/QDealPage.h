#pragma once
// CQDealPage: page "&3成交" (dialog 131) of the main sheet. It lists the
// day's deals of g_DealItemList; with the box "成交合并" (1243) checked the
// deals of one order at one price show as one row.
#include "TradeLists.h"
#include "TradePage.h"
#include "TradeRecords.h"

// The deal page's sort sign (process-wide, starts at 1).
extern int g_DealSortSign;

class CQDealPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQDealPage)
public:
    CQDealPage();
    ~CQDealPage() override;

    // The merge box 1243 "成交合并" ([Config] DealUnite).
    BOOL m_bMerge;
    // Copies of the deals while the merged view is shown; its rows point here.
    CTradeDealItemList m_mergeList;

    void FillList() override;
    // Appends the report's deal to g_DealItemList and refills.
    void AddDeal(const TradeDealReport& deal);
    // The merge box's state, from the control when it exists.
    BOOL GetMerge();
    // The direction shown for a deal: the sell text when it sold more than it bought.
    static LPCTSTR DirectionText(const TradeDealItem& item);
    BOOL OnInitDialog() override;

protected:
    void SendQuery() override;
    int CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign) override;
    void ShowRow(const TradeDealItem& item);
    afx_msg void OnMergeClicked();
    DECLARE_MESSAGE_MAP()
};
