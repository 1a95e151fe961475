#include "QContractPage.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CQContractPage, CTradeListPage)

CQContractPage::CQContractPage() : CTradeListPage(136, "&6合约", "QContract Page", "QContract Width", 7) {}

void CQContractPage::FillList()
{
    RecordCall("FillList");
}
