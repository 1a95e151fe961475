/*
 * Lists the contracts of g_ContractList and passes a chosen one to the order page. FillList ties
 * each row to its contract record; a double-click leads to OpenContract, which reads that record
 * back, enters the contract in the order page and brings that page to the front. A single click
 * only changes the hint text.
 */
#include "QContractPage.h"

#include "KJJ.h"
#include "OrderPage.h"
#include "PropertySheet.h"

IMPLEMENT_DYNCREATE(CQContractPage, CTradeListPage)

// clang-format off
BEGIN_MESSAGE_MAP(CQContractPage, CTradeListPage)
    ON_NOTIFY(NM_CLICK, TRADE_LIST_ID, OnListClick)
    ON_NOTIFY(NM_DBLCLK, TRADE_LIST_ID, OnListDblClk)
END_MESSAGE_MAP()
// clang-format on

namespace
{
const TradeListColumn COLUMNS[] = {{"合约号", LVCFMT_LEFT, 100},       {"交易所", LVCFMT_LEFT, 100},
                                   {"合约名称", LVCFMT_LEFT, 120},     {"每手", LVCFMT_RIGHT, 60},
                                   {"投机保证金率", LVCFMT_RIGHT, 60}, {"保值保证金率", LVCFMT_RIGHT, 60},
                                   {"最后日期", LVCFMT_LEFT, 120}};
} // namespace

CQContractPage::CQContractPage() : CTradeListPage(136, "&6合约", "QContract", COLUMNS, 7)
{
    SetPageHint(CONTRACT_TEXT_HINT);
}

void CQContractPage::FillList()
{
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.DeleteAllItems();
    for (POSITION pos = g_ContractList.GetHeadPosition(); pos != nullptr;)
    {
        const TradeContract& contract = g_ContractList.GetNext(pos);
        // The row gets the address of the list element, not a copy, so the elements must outlive
        // the rows.
        const int nRow = AppendRow(&contract);
        CString str;
        m_list.SetItemText(nRow, 0, Gf_FieldText(contract.m_szContract, sizeof(contract.m_szContract)));
        m_list.SetItemText(nRow, 1, CString((char)contract.m_byExchange, 1));
        m_list.SetItemText(nRow, 2, Gf_FieldText(contract.m_szName, sizeof(contract.m_szName)));
        // The value is read as a signed 16-bit number: 65535 would be shown as -1.
        str.Format("%d", (int)(short)contract.m_wLotsPerHand);
        m_list.SetItemText(nRow, 3, str);
        m_list.SetItemText(nRow, 4,
                           Gf_FieldText(contract.m_szSpeculationMargin, sizeof(contract.m_szSpeculationMargin)));
        m_list.SetItemText(nRow, 5, Gf_FieldText(contract.m_szHedgeMargin, sizeof(contract.m_szHedgeMargin)));
        m_list.SetItemText(nRow, 6, Gf_FieldText(contract.m_szLastDate, sizeof(contract.m_szLastDate)));
    }
}

void CQContractPage::OnListClick(NMHDR*, LRESULT* pResult)
{
    if (CWnd* pButton = GetHintButton())
        pButton->SetWindowText(CONTRACT_TEXT_CLICK_HINT);
    *pResult = 0;
}

// Relies on the order page being page 0 of the parent sheet. If the row has no record or page 0 is
// of another type, it returns FALSE before anything is changed.
BOOL CQContractPage::OpenContract(int nRow)
{
    const TradeContract* pContract = static_cast<const TradeContract*>(GetRowRecord(nRow));
    CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(GetParent());
    COrderPage* pOrder =
        pSheet != nullptr && pSheet->GetPageCount() > 0 ? dynamic_cast<COrderPage*>(pSheet->GetPage(0)) : nullptr;
    if (pContract == nullptr || pOrder == nullptr)
        return FALSE;
    const CString strContract = Gf_FieldText(pContract->m_szContract, sizeof(pContract->m_szContract));
    pOrder->m_strContract = strContract;
    pOrder->EnterContract(strContract);
    char szName[128] = {};
    Gf_ExpandVarietyKey(strContract, szName);
    // A property page has no window until it is first shown; the label can be set only once there
    // is one.
    if (pOrder->m_hWnd != nullptr)
        pOrder->SetDlgItemText(IDC_ORDER_CONTRACT_TAG, szName);
    pSheet->SetActivePage(0);
    return TRUE;
}

void CQContractPage::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    const int nRow = reinterpret_cast<NMITEMACTIVATE*>(pNotify)->iItem;
    // A double-click on the empty part of the list arrives with row -1.
    if (nRow >= 0)
        OpenContract(nRow);
    *pResult = 0;
}
