#include "QFundPage.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CQFundPage, CTradeListPage)

CQFundPage::CQFundPage() : CTradeListPage(133, "&5资金", "QFund Page", "QFund Width", 13) {}

void CQFundPage::FillList()
{
    RecordCall("FillList");
}
