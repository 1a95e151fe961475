#include "QOrderPage.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CQOrderPage, CTradeListPage)

CQOrderPage::CQOrderPage() : CTradeListPage(130, "&2委托", "QOrder Page", "QOrder Width", 11)
{
    m_bShowDealt = Gf_ReadIniInt("Config", "OrderDealed", 1) == 1;
    m_bShowCancelled = Gf_ReadIniInt("Config", "OrderDeleted", 1) == 1;
    m_bShowErrors = Gf_ReadIniInt("Config", "OrderError", 1) == 1;
}

void CQOrderPage::FillList()
{
    RecordCall("FillList");
}

void CQOrderPage::ApplyDeal(TradeDealReport& deal)
{
    RecordCall("ApplyDeal");
    Gf_ApplyDealToOrderItems(deal);
}

void CQOrderPage::AppendOrder(const TradeOrder& order)
{
    RecordCall("AppendOrder");
    TradeOrderItem item;
    Gf_MakeOrderItem(order, item);
    g_OrderItemList.AddTail(item);
    FillList();
}

void CQOrderPage::AppendFailedOrder(const TradeOrder&, LPCTSTR)
{
    RecordCall("AppendFailedOrder");
}

void CQOrderPage::ApplyOrderReport(const TradeOrder&)
{
    RecordCall("ApplyOrderReport");
}

void CQOrderPage::CancelSelected()
{
    RecordCall("CancelSelected");
}

BOOL CQOrderPage::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    CheckDlgButton(1240, m_bShowDealt ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(1241, m_bShowCancelled ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(1242, m_bShowErrors ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CQOrderPage::GetFilters(BOOL& bDealt, BOOL& bCancelled, BOOL& bErrors)
{
    if (m_hWnd != nullptr)
    {
        m_bShowDealt = IsDlgButtonChecked(1240) == BST_CHECKED;
        m_bShowCancelled = IsDlgButtonChecked(1241) == BST_CHECKED;
        m_bShowErrors = IsDlgButtonChecked(1242) == BST_CHECKED;
    }
    bDealt = m_bShowDealt;
    bCancelled = m_bShowCancelled;
    bErrors = m_bShowErrors;
}
