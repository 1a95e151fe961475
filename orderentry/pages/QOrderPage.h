#pragma once
// CQOrderPage: page "&2委托" (dialog 130) of the main sheet, with its list 1004 of
// 11 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CQOrderPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQOrderPage)
public:
    CQOrderPage();

    // The filter boxes 1240 "已成交", 1241 "已撤单", 1242 "错误委托" ([Config] OrderDealed,
    // OrderDeleted, OrderError).
    BOOL m_bShowDealt;
    BOOL m_bShowCancelled;
    BOOL m_bShowErrors;
    void FillList();
    // Lowers the order's outstanding volume and writes 'c' or 'p' into the
    // order item and the report.
    void ApplyDeal(TradeDealReport& deal);
    void AppendOrder(const TradeOrder& order);
    void AppendFailedOrder(const TradeOrder& order, LPCTSTR pszText);
    void ApplyOrderReport(const TradeOrder& order);
    // Cancels the order selected in the list, after confirmation.
    void CancelSelected();
    // The filter boxes' states, from the controls when they exist.
    void GetFilters(BOOL& bDealt, BOOL& bCancelled, BOOL& bErrors);
    BOOL OnInitDialog() override;
};
