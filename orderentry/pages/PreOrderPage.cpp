#include "PreOrderPage.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CPreOrderPage, CTradeListPage)

CPreOrderPage::CPreOrderPage() : CTradeListPage(135, "&7预埋单", "PreOrder Page", "PreOrder Width", 8) {}

void CPreOrderPage::AddPreOrder(const TradeOrder* pOrder)
{
    CString strCall;
    strCall.Format("AddPreOrder(%.10s)", pOrder != nullptr ? pOrder->m_szContract : "");
    RecordCall(strCall);
}
