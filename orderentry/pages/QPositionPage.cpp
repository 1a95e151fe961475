#include "QPositionPage.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CQPositionPage, CTradeListPage)

CQPositionPage::CQPositionPage() : CTradeListPage(132, "&4持仓", "QPosition Page", "QPosition Width", 11) {}

void CQPositionPage::FillList()
{
    RecordCall("FillList");
}
