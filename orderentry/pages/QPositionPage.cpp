/*
 * Lists the records of g_PositionRowList and turns a double-click on a quantity into a prepared
 * closing order on the order entry page. OnListDblClk finds the clicked column, and
 * PrepareClosingOrder derives side, quantity and open/close choice from it, fills the controls and
 * members of the sheet's page 0 and brings that page to the front. It sends nothing itself. The
 * column numbers in COLUMNS, FillList, CompareRecords and PrepareClosingOrder must stay in step.
 */
#include "QPositionPage.h"

#include "CantrelGlobals.h"
#include "KJJ.h"
#include "OrderPage.h"
#include "OrderPageIds.h"
#include "OrderTexts.h"
#include "PropertySheet.h"
#include "TradeSession.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CQPositionPage, CTradeListPage)

int g_PositionSortSign = 1;

// clang-format off
BEGIN_MESSAGE_MAP(CQPositionPage, CTradeListPage)
    ON_NOTIFY(NM_DBLCLK, TRADE_LIST_ID, OnListDblClk)
END_MESSAGE_MAP()
// clang-format on

namespace
{
const TradeListColumn COLUMNS[] = {
    {"客户号", LVCFMT_RIGHT, 100},   {"合约号", LVCFMT_LEFT, 100},    {"投保", LVCFMT_LEFT, 60},
    {"总买持量", LVCFMT_RIGHT, 100}, {"今买持量", LVCFMT_RIGHT, 100}, {"买均价", LVCFMT_RIGHT, 100},
    {"总卖持量", LVCFMT_RIGHT, 100}, {"今卖持量", LVCFMT_RIGHT, 100}, {"卖均价", LVCFMT_RIGHT, 100},
    {"浮动盈亏", LVCFMT_RIGHT, 100}, {"交易编码", LVCFMT_RIGHT, 120}};

CString Field(const char* pszField, int nSize)
{
    return Gf_FieldText(pszField, nSize);
}

// The hedge column's text; a row without one counts as the column's title
// against a row that has one.
CString HedgeSortText(const PositionRow& row, const PositionRow& other)
{
    CString str = Gf_HedgeText(row.m_chHedge);
    // A pair rule, not a fixed key: a row without text sorts as "投保" only against a row with text,
    // and two rows without text compare equal.
    if (str.IsEmpty() && *Gf_HedgeText(other.m_chHedge) != '\0')
        str = "投保";
    return str;
}
} // namespace

CQPositionPage::CQPositionPage() : CTradeListPage(132, "&4持仓", "QPosition", COLUMNS, 11)
{
    SetAutoQuery(&g_AutoFlushPosition);
    SetPageHint("按/键或本按钮查询持仓");
    SetSortSign(&g_PositionSortSign);
}

CQPositionPage::~CQPositionPage() {}

void CQPositionPage::SendQuery()
{
    g_TradeSession.QueryPositions();
}

BOOL CQPositionPage::PreTranslateMessage(MSG* pMsg)
{
    // The balloon sees each message before the base class, which may consume it and end its
    // handling.
    m_balloon.RelayEvent(pMsg);
    return CTradeListPage::PreTranslateMessage(pMsg);
}

BOOL CQPositionPage::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    m_balloon.Create(this);
    m_balloon.SetSize(300, 500);
    m_balloon.SetFillColor(0xE0FDD5);
    m_balloon.SetBorderColor(0x356A00);
    m_balloon.AddTool(&m_list, POSITION_TEXT_TIP, 0);
    return TRUE;
}

void CQPositionPage::FillList()
{
    if (m_list.m_hWnd == nullptr)
        return;
    m_list.DeleteAllItems();
    for (POSITION pos = g_PositionRowList.GetHeadPosition(); pos != nullptr;)
    {
        const PositionRow& row = g_PositionRowList.GetNext(pos);
        // The row refers to the list element, which GetRowRecord hands back on a double-click.
        // Rows must be rebuilt when g_PositionRowList is replaced.
        const int nRow = AppendRow(&row);
        CString str;
        m_list.SetItemText(nRow, 0, Field(row.m_szCustomer, 10));
        m_list.SetItemText(nRow, 1, Field(row.m_szContract, 10));
        m_list.SetItemText(nRow, 2, Gf_HedgeText(row.m_chHedge));
        // Columns 3 and 4, total and today's bought lots. The sold pair is written singly below
        // because the buy price stands between them in column 5.
        const int volumes[] = {row.m_nBought, row.m_nBoughtToday};
        for (int i = 0; i < 2; ++i)
        {
            str.Format("%d", volumes[i]);
            m_list.SetItemText(nRow, 3 + i, str);
        }
        m_list.SetItemText(nRow, 5, Field(row.m_szBuyPrice, 8));
        str.Format("%d", row.m_nSold);
        m_list.SetItemText(nRow, 6, str);
        str.Format("%d", row.m_nSoldToday);
        m_list.SetItemText(nRow, 7, str);
        m_list.SetItemText(nRow, 8, Field(row.m_szSellPrice, 8));
        m_list.SetItemText(nRow, 9, Field(row.m_szProfit, 16));
        m_list.SetItemText(nRow, 10, Field(row.m_szTradeCode, 10));
    }
}

int CQPositionPage::CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign)
{
    const PositionRow& a = *static_cast<const PositionRow*>(pFirst);
    const PositionRow& b = *static_cast<const PositionRow*>(pSecond);
    switch (nColumn)
    {
    case 0:
        return Gf_CompareListTexts(Field(a.m_szCustomer, 10), Field(b.m_szCustomer, 10), nSign);
    case 1:
        return Gf_CompareListTexts(Field(a.m_szContract, 10), Field(b.m_szContract, 10), nSign);
    case 2:
        return Gf_CompareListTexts(HedgeSortText(a, b), HedgeSortText(b, a), nSign);
    case 3:
        return Gf_CompareListNumbers(a.m_nBought, b.m_nBought, nSign);
    case 4:
        return Gf_CompareListNumbers(a.m_nBoughtToday, b.m_nBoughtToday, nSign);
    case 5:
        // Prices are stored as text; atof makes 9.5 sort below 10, which a text comparison would
        // not.
        return Gf_CompareListNumbers(atof(Field(a.m_szBuyPrice, 8)), atof(Field(b.m_szBuyPrice, 8)), nSign);
    case 6:
        return Gf_CompareListNumbers(a.m_nSold, b.m_nSold, nSign);
    // Columns 7 to 10 compare equal.
    default:
        return 0;
    }
}

// Relies on the order entry page being page 0 of the sheet. If the parent or that page has another
// type, dynamic_cast gives null and no order is prepared.
COrderPage* CQPositionPage::GetOrderPage() const
{
    CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(GetParent());
    if (pSheet == nullptr || pSheet->GetPageCount() == 0)
        return nullptr;
    return dynamic_cast<COrderPage*>(pSheet->GetPage(0));
}

BOOL CQPositionPage::PrepareClosingOrder(int nRow, int nColumn)
{
    const PositionRow* pRow = static_cast<const PositionRow*>(GetRowRecord(nRow));
    // The row marked "{合计}" (total) is a sum, not a position that could be closed.
    if (pRow == nullptr || Field(pRow->m_szCustomer, 10) == "{合计}")
        return FALSE;
    int nVolume = 0, nDirection = 0, nOpenClose = 0;
    switch (nColumn)
    {
    case 3:
        // Closing takes the opposite side: bought lots need a sell (index 1), sold lots a buy
        // (index 0). Total columns choose open/close index 2, today's columns index 1. A
        // double-click on column 3 with 5 bought lots prepares a sell of 5 with index 2.
        nVolume = pRow->m_nBought, nDirection = 1, nOpenClose = 2;
        break;
    case 4:
        nVolume = pRow->m_nBoughtToday, nDirection = 1, nOpenClose = 1;
        break;
    case 6:
        nVolume = pRow->m_nSold, nDirection = 0, nOpenClose = 2;
        break;
    case 7:
        nVolume = pRow->m_nSoldToday, nDirection = 0, nOpenClose = 1;
        break;
    default:
        return FALSE;
    }
    COrderPage* pOrder = GetOrderPage();
    // All refusals come before the first change to the order page, so a FALSE result leaves it
    // untouched. MFC creates a page's window only when it is first needed, hence the handle check.
    if (nVolume == 0 || pOrder == nullptr || pOrder->m_hWnd == nullptr)
        return FALSE;
    const int nHedge = pRow->m_chHedge == '0' ? 0 : 1;
    CString strVolume;
    strVolume.Format("%d", nVolume);
    // Copied out here, so nothing after this point reads pRow while the order page's functions
    // run.
    const CString strCustomer = Field(pRow->m_szCustomer, 10);
    const CString strContract = Field(pRow->m_szContract, 10);
    const CString strTradeCode = Field(pRow->m_szTradeCode, 10);
    pOrder->SendDlgItemMessage(IDC_ORDER_BUY_SELL, CB_SETCURSEL, nDirection, 0);
    pOrder->m_strLots = strVolume;
    pOrder->SetDlgItemText(IDC_ORDER_QUANTITY, strVolume);
    pOrder->SendDlgItemMessage(IDC_ORDER_OPEN_CLOSE, CB_SETCURSEL, nOpenClose, 0);
    pOrder->SendDlgItemMessage(IDC_ORDER_HEDGE, CB_SETCURSEL, nHedge, 0);
    if (CWnd* pPrice = pOrder->GetDlgItem(IDC_ORDER_PRICE))
        pPrice->SetFocus();
    pOrder->m_strCustomer = strCustomer;
    pOrder->SetDlgItemText(IDC_ORDER_CUSTOMER, strCustomer);
    pOrder->m_strContract = strContract;
    pOrder->EnterContract(strContract);
    // Old codes go first, so the position's own code becomes entry 0, the one selected below. A
    // position without a code leaves the list reset.
    pOrder->ResetTradeCodes();
    if (!strTradeCode.IsEmpty())
    {
        pOrder->AddTradeCode(strTradeCode);
        pOrder->SelectTradeCode(0);
        pOrder->m_strTradeCode = strTradeCode;
    }
    // The open bit stays clear because this order closes. The side and hedge bits repeat the combo
    // box choices, so the record and the controls agree.
    BYTE byFlags = 0;
    if (nDirection == 0)
        byFlags |= TRADE_ORDER_BUY;
    if (nHedge != 0)
        byFlags |= TRADE_ORDER_HEDGE;
    pOrder->m_order.m_byFlags = byFlags;
    if (CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(GetParent()))
        pSheet->SetActivePage(0);
    if (CWnd* pQuantity = pOrder->GetDlgItem(IDC_ORDER_QUANTITY))
    {
        // Done after SetActivePage, which can move the focus itself. The whole quantity is
        // selected, so typing replaces it.
        pQuantity->SetFocus();
        pQuantity->SendMessage(EM_SETSEL, 0, -1);
        pQuantity->SendMessage(EM_SCROLLCARET, 0, 0);
    }
    char szName[128] = {};
    Gf_ExpandVarietyKey(strContract, szName);
    pOrder->SetDlgItemText(IDC_ORDER_CONTRACT_TAG, szName);
    pOrder->m_bPriceFromQuote = 1;
    return TRUE;
}

void CQPositionPage::OnListDblClk(NMHDR* pNotify, LRESULT* pResult)
{
    NMITEMACTIVATE* pActivate = reinterpret_cast<NMITEMACTIVATE*>(pNotify);
    int nColumn = pActivate->iSubItem;
    // A column of 0 may just mean the notification did not name one, so the click point is tested.
    // The result counts only for the same row; otherwise the column stays 0 and
    // PrepareClosingOrder refuses it.
    if (pActivate->iItem >= 0 && nColumn <= 0)
    {
        // The column under the click, where the notification does not name it.
        LVHITTESTINFO hit = {};
        hit.pt = pActivate->ptAction;
        m_list.SubItemHitTest(&hit);
        if (hit.iItem == pActivate->iItem)
            nColumn = hit.iSubItem;
    }
    if (pActivate->iItem >= 0)
        PrepareClosingOrder(pActivate->iItem, nColumn);
    *pResult = 0;
}
