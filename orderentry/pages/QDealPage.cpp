/*
 * Shows the deals of g_DealItemList, either one row each or, with the check box on, one row for
 * all deals of an order at the same price. FillList does both: it shows the global items directly
 * or copies them to m_mergeList and merges there. A new deal from AddDeal and a click on the check
 * box both lead to a full refill. The rows point into whichever list was shown, and CompareRecords
 * sorts by those items and not by the texts of the cells.
 */
#include "QDealPage.h"

#include "CantrelGlobals.h"
#include "OrderTexts.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNCREATE(CQDealPage, CTradeListPage)

int g_DealSortSign = 1;

// clang-format off
BEGIN_MESSAGE_MAP(CQDealPage, CTradeListPage)
    ON_BN_CLICKED(1243, OnMergeClicked)
END_MESSAGE_MAP()
// clang-format on

namespace
{
const TradeListColumn COLUMNS[] = {
    {"客户号", LVCFMT_LEFT, 100},  {"委托号", LVCFMT_RIGHT, 100},  {"系统号", LVCFMT_RIGHT, 100},
    {"成交号", LVCFMT_RIGHT, 100}, {"合约号", LVCFMT_LEFT, 100},   {"方向", LVCFMT_LEFT, 60},
    {"投保", LVCFMT_LEFT, 60},     {"开平", LVCFMT_LEFT, 60},      {"成交量", LVCFMT_RIGHT, 100},
    {"成交价", LVCFMT_RIGHT, 100}, {"交易编码", LVCFMT_RIGHT, 100}};
#define DEAL_TEXT_MERGED "合并"
#define DEAL_TEXT_TOTAL  "{合计}"

CString Field(const char* pszField, int nSize)
{
    return Gf_FieldText(pszField, nSize);
}

// Two deals of one order at one price, as they arrived.
BOOL IsSameDeal(const TradeDealItem& a, const TradeDealItem& b)
{
    // The side, hedge and open/close codes are compared by their shown texts, the price by its
    // stored text: "3520" and "3520.0" do not merge although both are shown as 3520.00. Lots and
    // deal number are left out, as they may differ between the parts of one order.
    return Field(a.m_szCustomer, 10) == Field(b.m_szCustomer, 10) &&
           Field(a.m_szContract, 10) == Field(b.m_szContract, 10) &&
           strcmp(CQDealPage::DirectionText(a), CQDealPage::DirectionText(b)) == 0 &&
           strcmp(Gf_HedgeText(a.m_chHedge), Gf_HedgeText(b.m_chHedge)) == 0 &&
           strcmp(Gf_OpenCloseText(a.m_chOpenClose, a.m_chCloseToday),
                  Gf_OpenCloseText(b.m_chOpenClose, b.m_chCloseToday)) == 0 &&
           Field(a.m_szPrice, 8) == Field(b.m_szPrice, 8) && a.m_dwOrderNo == b.m_dwOrderNo &&
           Field(a.m_szTradeCode, 10) == Field(b.m_szTradeCode, 10) &&
           Field(a.m_szSystemNo, sizeof(a.m_szSystemNo)) == Field(b.m_szSystemNo, sizeof(b.m_szSystemNo));
}

void SetMerged(char* pszField, size_t nSize)
{
    memset(pszField, 0, nSize);
    // One byte less than the field is copied, so the zero from the memset always ends the text.
    strncpy(pszField, DEAL_TEXT_MERGED, nSize - 1);
}
} // namespace

CQDealPage::CQDealPage() : CTradeListPage(131, "&3成交", "QDeal", COLUMNS, 11), m_mergeList(10)
{
    // Only the value 1 turns merging on; a missing entry counts as 0.
    m_bMerge = Gf_ReadIniInt("Config", "DealUnite", 0) == 1;
    SetAutoQuery(&g_AutoFlushDeal);
    SetPageHint("按/键或本按钮查询成交");
    SetTopBand(TRADE_LIST_TOP_BAND);
    SetSortSign(&g_DealSortSign);
}

CQDealPage::~CQDealPage()
{
    m_mergeList.RemoveAll();
}

BOOL CQDealPage::OnInitDialog()
{
    CTradeListPage::OnInitDialog();
    CheckDlgButton(1243, m_bMerge ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CQDealPage::SendQuery()
{
    g_TradeSession.QueryDeals();
}

// Before the window exists the value from the settings holds; from then on the check box decides,
// and its state is stored in m_bMerge.
BOOL CQDealPage::GetMerge()
{
    if (m_hWnd != nullptr)
        m_bMerge = IsDlgButtonChecked(1243) == BST_CHECKED;
    return m_bMerge;
}

void CQDealPage::OnMergeClicked()
{
    FillList();
}

LPCTSTR CQDealPage::DirectionText(const TradeDealItem& item)
{
    // Only more sold than bought lots give '1'; equal amounts, 0 and 0 included, give '0'.
    return Gf_SideText(item.m_dwSold > item.m_dwBought ? '1' : '0');
}

void CQDealPage::ShowRow(const TradeDealItem& item)
{
    // The row gets the address of the item, so callers must pass an element of a list that lives
    // on after the fill, not a local copy.
    const int nRow = AppendRow(&item);
    CString str;
    m_list.SetItemText(nRow, 0, Field(item.m_szCustomer, 10));
    str.Format("%lu", item.m_dwOrderNo);
    m_list.SetItemText(nRow, 1, str);
    m_list.SetItemText(nRow, 2, Field(item.m_szSystemNo, sizeof(item.m_szSystemNo)));
    m_list.SetItemText(nRow, 3, Field(item.m_szDealNo, sizeof(item.m_szDealNo)));
    m_list.SetItemText(nRow, 4, Field(item.m_szContract, 10));
    m_list.SetItemText(nRow, 5, DirectionText(item));
    m_list.SetItemText(nRow, 6, Gf_HedgeText(item.m_chHedge));
    m_list.SetItemText(nRow, 7, Gf_OpenCloseText(item.m_chOpenClose, item.m_chCloseToday));
    str.Format("%lu", item.m_dwBought + item.m_dwSold);
    m_list.SetItemText(nRow, 8, str);
    str.Format("%.2f", atof(Field(item.m_szPrice, 8)));
    m_list.SetItemText(nRow, 9, str);
    m_list.SetItemText(nRow, 10, Field(item.m_szTradeCode, 10));
}

void CQDealPage::FillList()
{
    GetMerge();
    m_mergeList.RemoveAll();
    if (m_list.m_hWnd == nullptr)
        return;
    BeginFill();
    if (!m_bMerge)
    {
        for (POSITION pos = g_DealItemList.GetHeadPosition(); pos != nullptr;)
            ShowRow(g_DealItemList.GetNext(pos));
        EndFill();
        return;
    }
    // Merging changes and removes items, so it runs on copies; with the check box off again the
    // single deals are still there.
    for (POSITION pos = g_DealItemList.GetHeadPosition(); pos != nullptr;)
        m_mergeList.AddTail(g_DealItemList.GetNext(pos));
    for (POSITION posA = m_mergeList.GetHeadPosition(); posA != nullptr;)
    {
        TradeDealItem& a = m_mergeList.GetNext(posA);
        // A's values as it arrived: "合并" in its numbers stops no later merge.
        const TradeDealItem arrived = a;
        // Only later items are compared, since earlier ones that match have already taken this one
        // in.
        for (POSITION posB = posA; posB != nullptr;)
        {
            const POSITION posThis = posB;
            const TradeDealItem& b = m_mergeList.GetNext(posB);
            // A total row is never added into another row.
            if (Field(b.m_szCustomer, 10) == DEAL_TEXT_TOTAL || !IsSameDeal(arrived, b))
                continue;
            // Three deals of 2, 3 and 5 bought lots of one order at one price end as one row of
            // 10. Only a row that took in another loses its deal and system numbers.
            a.m_dwBought += b.m_dwBought;
            a.m_dwSold += b.m_dwSold;
            SetMerged(a.m_szDealNo, sizeof(a.m_szDealNo));
            SetMerged(a.m_szSystemNo, sizeof(a.m_szSystemNo));
            // The outer loop already stands on the element after a; if that one is removed, it
            // must move on first. With a, b, c and all equal, posA goes from b to c and then to
            // null, which ends the outer loop.
            if (posThis == posA)
                posA = posB;
            m_mergeList.RemoveAt(posThis);
        }
        ShowRow(a);
    }
    EndFill();
}

// The deal is stored even when the page has no window. All rows are rebuilt because the new deal
// may belong to a row already shown.
void CQDealPage::AddDeal(const TradeDealReport& deal)
{
    TradeDealItem item;
    Gf_MakeDealItem(deal, item);
    g_DealItemList.AddTail(item);
    FillList();
}

// Columns 1, 2 and 6 to 9 are compared as numbers, the others as texts; nSign is handed on for the
// direction. An unknown column makes all records equal.
int CQDealPage::CompareRecords(const void* pFirst, const void* pSecond, int nColumn, int nSign)
{
    const TradeDealItem& a = *static_cast<const TradeDealItem*>(pFirst);
    const TradeDealItem& b = *static_cast<const TradeDealItem*>(pSecond);
    switch (nColumn)
    {
    case 0:
        return Gf_CompareListTexts(Field(a.m_szCustomer, 10), Field(b.m_szCustomer, 10), nSign);
    case 1:
        return Gf_CompareListNumbers(a.m_dwOrderNo, b.m_dwOrderNo, nSign);
    case 2:
        // atof turns a text without leading digits into 0, so the merged rows, whose system number
        // is "合并", sort as 0.
        return Gf_CompareListNumbers(atof(Field(a.m_szSystemNo, sizeof(a.m_szSystemNo))),
                                     atof(Field(b.m_szSystemNo, sizeof(b.m_szSystemNo))), nSign);
    case 3:
        return Gf_CompareListTexts(Field(a.m_szDealNo, sizeof(a.m_szDealNo)), Field(b.m_szDealNo, sizeof(b.m_szDealNo)),
                                   nSign);
    case 4:
        return Gf_CompareListTexts(Field(a.m_szContract, 10), Field(b.m_szContract, 10), nSign);
    case 5:
        return Gf_CompareListTexts(DirectionText(a), DirectionText(b), nSign);
    case 6:
        // Sorts by the stored code and not by the shown text; the cast to BYTE keeps codes above
        // 127 from becoming negative.
        return Gf_CompareListNumbers((BYTE)a.m_chHedge, (BYTE)b.m_chHedge, nSign);
    case 7:
        return Gf_CompareListNumbers((BYTE)a.m_chOpenClose, (BYTE)b.m_chOpenClose, nSign);
    case 8:
        // Added as double, so large lot counts cannot wrap around before they are compared.
        return Gf_CompareListNumbers((double)a.m_dwBought + a.m_dwSold, (double)b.m_dwBought + b.m_dwSold, nSign);
    case 9:
        return Gf_CompareListNumbers(atof(Field(a.m_szPrice, 8)), atof(Field(b.m_szPrice, 8)), nSign);
    case 10:
        return Gf_CompareListTexts(Field(a.m_szTradeCode, 10), Field(b.m_szTradeCode, 10), nSign);
    default:
        return 0;
    }
}
