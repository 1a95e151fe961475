#include "QDealPage.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CQDealPage, CTradeListPage)

CQDealPage::CQDealPage() : CTradeListPage(131, "&3成交", "QDeal Page", "QDeal Width", 11)
{
    m_bMerge = Gf_ReadIniInt("Config", "DealUnite", 0) == 1;
}

void CQDealPage::FillList()
{
    RecordCall("FillList");
}

void CQDealPage::AddDeal(const TradeDealReport& deal)
{
    RecordCall("AddDeal");
    TradeDealItem item;
    Gf_MakeDealItem(deal, item);
    g_DealItemList.AddTail(item);
}

BOOL CQDealPage::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    CheckDlgButton(1243, m_bMerge ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CQDealPage::GetMerge()
{
    if (m_hWnd != nullptr)
        m_bMerge = IsDlgButtonChecked(1243) == BST_CHECKED;
    return m_bMerge;
}
