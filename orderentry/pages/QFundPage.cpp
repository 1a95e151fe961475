/*
 * Shows one list row per FundRow of g_FundRowList and compares rows by column for sorting. The
 * constructor hands the base page the columns, texts, auto-query flag and sort sign. SendQuery
 * asks the session for the funds, FillList turns the stored records into rows, and CompareRecords
 * works on those same records.
 */
#include "QFundPage.h"

#include "CantrelGlobals.h"
#include "TradeSession.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CQFundPage, CTradeListPage)

int g_FundSortSign = 1;

namespace
{
const TradeListColumn COLUMNS[] = {
    {"客户号", LVCFMT_RIGHT, 100},   {"可用金", LVCFMT_RIGHT, 120},     {"买冻结", LVCFMT_RIGHT, 100},
    {"卖冻结", LVCFMT_RIGHT, 100},   {"持仓保证金", LVCFMT_RIGHT, 120}, {"平仓盈亏", LVCFMT_RIGHT, 120},
    {"浮动盈亏", LVCFMT_RIGHT, 100}, {"上日结存", LVCFMT_RIGHT, 100},   {"动态权益", LVCFMT_RIGHT, 100},
    {"风险", LVCFMT_RIGHT, 100},     {"当日出入金", LVCFMT_RIGHT, 120}, {"买保证金", LVCFMT_RIGHT, 120},
    {"卖保证金", LVCFMT_RIGHT, 120}};
// The shown amounts: the first twelve of the row's texts.
const int SHOWN_AMOUNTS = 12;
// Amount columns sorted by value; the others compare equal.
const int LAST_SORTED_COLUMN = 8;
} // namespace

CQFundPage::CQFundPage() : CTradeListPage(133, "&5资金", "QFund", COLUMNS, 13)
{
    SetAutoQuery(&g_AutoFlushFund);
    SetPageHint("按/键或本按钮查询资金");
    SetSortSign(&g_FundSortSign);
}

void CQFundPage::SendQuery()
{
    g_TradeSession.QueryFunds();
}

void CQFundPage::FillList()
{
    if (m_list.m_hWnd != nullptr)
    {
        m_list.DeleteAllItems();
        for (POSITION pos = g_FundRowList.GetHeadPosition(); pos != nullptr;)
        {
            const FundRow& row = g_FundRowList.GetNext(pos);
            // AppendRow gets an address without a size, so the row can only refer to the element
            // inside g_FundRowList; that element must outlive the row.
            const int nRow = AppendRow(&row);
            m_list.SetItemText(nRow, 0, Gf_FieldText(row.m_szCustomer, sizeof(row.m_szCustomer)));
            for (int i = 0; i < SHOWN_AMOUNTS; ++i)
                m_list.SetItemText(nRow, i + 1, Gf_FieldText(row.m_szField[i], sizeof(row.m_szField[i])));
        }
    }
    // Outside the window check, so the button is enabled again even when the list has no window.
    if (CWnd* pButton = GetHintButton())
        pButton->EnableWindow(TRUE);
}

int CQFundPage::CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign)
{
    const FundRow& a = *static_cast<const FundRow*>(pFirst);
    const FundRow& b = *static_cast<const FundRow*>(pSecond);
    if (nColumn == 0)
        return Gf_CompareListTexts(Gf_FieldText(a.m_szCustomer, sizeof(a.m_szCustomer)),
                                   Gf_FieldText(b.m_szCustomer, sizeof(b.m_szCustomer)), nSign);
    if (nColumn < 1 || nColumn > LAST_SORTED_COLUMN)
        return 0;
    // Column 0 is the customer, so column n shows text n - 1: column 8 compares m_szField[7]. The
    // texts go through atof, so 9.5 sorts below 10.
    const int i = nColumn - 1;
    return Gf_CompareListNumbers(atof(Gf_FieldText(a.m_szField[i], sizeof(a.m_szField[i]))),
                                 atof(Gf_FieldText(b.m_szField[i], sizeof(b.m_szField[i]))), nSign);
}
