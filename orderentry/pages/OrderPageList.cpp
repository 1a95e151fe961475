// The order entry page's quote box, availability hint and list of the day's
// orders. For now each call is recorded; the list shows nothing yet.
#include "OrderPage.h"

#include "OrderTexts.h"

void COrderPage::ShowQuote(const TradeQuote* pQuote)
{
    RecordCall(pQuote != nullptr ? "ShowQuote" : "ShowQuote(none)");
}

void COrderPage::ShowHint(LPCTSTR pszText)
{
    m_strHint = pszText != nullptr ? pszText : "";
    RecordCall("ShowHint");
}

void COrderPage::FillOrderList()
{
    RecordCall("FillOrderList");
}

void COrderPage::ApplyDeal(const TradeDealReport&)
{
    RecordCall("ApplyDeal");
}

void COrderPage::ApplyOrderReport(const TradeOrder&)
{
    RecordCall("ApplyOrderReport");
}

void COrderPage::OnOrderListDblClk(NMHDR*, LRESULT* pResult)
{
    RecordCall("OnOrderListDblClk");
    *pResult = 0;
}

void COrderPage::OnOrderListColumnClick(NMHDR*, LRESULT* pResult)
{
    RecordCall("OnOrderListColumnClick");
    *pResult = 0;
}

HBRUSH COrderPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    return CTradePage::OnCtlColor(pDC, pWnd, nCtlColor);
}

void COrderPage::SetupOrderList()
{
    RecordCall("SetupOrderList");
}

void COrderPage::LayoutQuoteBox(int, int) {}

BOOL COrderPage::PickQuoteColor(MSG*)
{
    return FALSE;
}
