#pragma once
// CQPositionPage: page "&4持仓" (dialog 132) of the main sheet. It lists the
// positions of g_PositionRowList; a double-click on a volume cell prepares
// the closing order for that volume on the order page and switches to it.
// A balloon tip tells so when a mouse button goes down in the list.
#include "BalloonTipWnd.h"
#include "TradeLists.h"
#include "TradePage.h"
#include "TradeRecords.h"

#define POSITION_TEXT_TIP "双击，系统自动生成对应的平仓单"

class COrderPage;

// The position page's sort sign (process-wide, starts at 1).
extern int g_PositionSortSign;

class CQPositionPage : public CTradeListPage
{
    DECLARE_DYNCREATE(CQPositionPage)
public:
    CQPositionPage();
    ~CQPositionPage() override;

    CBalloonTipWnd m_balloon;

    void FillList() override;
    // The closing order of row nRow and column nColumn (as inserted); FALSE
    // when the cell prepares none.
    BOOL PrepareClosingOrder(int nRow, int nColumn);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

protected:
    void SendQuery() override;
    int CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign) override;
    COrderPage* GetOrderPage() const;
    afx_msg void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
