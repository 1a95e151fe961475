/*
 * Stands in for the real pages in dispatcher tests: the page methods defined here end in Record,
 * which stores name, text and a number and then runs the test's hook. Whatever a method keeps for
 * itself or changes in the shared global lists is done before Record, so the hook sees the
 * finished state. Tests then look calls up by name, in the order they were made. The free
 * functions at the end handle the global trade data, folders and position rows that tests work
 * with.
 */
#include "TradePagesFake.h"

#include <cstring>

namespace tradetest
{
void CRecordingPages::Record(const char* pszName, LPCTSTR pszText, int nListCount)
{
    Call call;
    call.strName = pszName;
    // A null text is stored as "", so a lookup can't tell it from an empty one.
    call.strText = pszText != nullptr ? pszText : "";
    call.nListCount = nListCount;
    m_calls.push_back(call);
    if (m_onCall)
        m_onCall(m_calls.back());
}

void CRecordingPages::OrderPageApplyDeal(const TradeDealReport& deal)
{
    // Builds one string over successive deals: statuses 'a' then 'b' leave "ab", so a test can
    // check the whole sequence with one comparison.
    m_strDealStatusSeen += static_cast<char>(deal.m_byStatus);
    Record("OrderPageApplyDeal", std::to_string(deal.m_dwOrderNo).c_str());
}

void CRecordingPages::OrderPageApplyOrderReport(const TradeOrder& order)
{
    Record("OrderPageApplyOrderReport", std::to_string(order.m_dwOrderNo).c_str());
}

void CRecordingPages::OrderPageKeepQuote(BOOL bValid)
{
    m_bQuoteValid = bValid;
    Record("OrderPageKeepQuote", bValid ? "valid" : "invalid");
}

void CRecordingPages::OrderPageShowQuote(const TradeQuote* pQuote)
{
    // A null quote adds nothing here but is still recorded with empty text, so m_quotesShown can
    // hold fewer entries than Count reports.
    if (pQuote != nullptr)
        m_quotesShown.push_back(*pQuote);
    Record("OrderPageShowQuote", pQuote != nullptr ? static_cast<LPCTSTR>(Gf_GetTradeText(pQuote->m_szContract)) : "");
}

void CRecordingPages::OrderPageShowHint(LPCTSTR pszText)
{
    // OrderPageGetHint returns this value, so a hint set by the dispatcher reads back as it would
    // from a page.
    m_strHint = pszText != nullptr ? pszText : "";
    Record("OrderPageShowHint", pszText);
}

void CRecordingPages::QOrderPageApplyDeal(TradeDealReport& deal)
{
    Gf_ApplyDealToOrderItems(deal);
    Record("QOrderPageApplyDeal", std::to_string(deal.m_dwOrderNo).c_str());
}

void CRecordingPages::QOrderPageAppendOrder(const TradeOrder& order)
{
    TradeOrderItem item;
    Gf_MakeOrderItem(order, item);
    // Added before recording so that the count includes the new order: with an empty list the call
    // is stored with 1.
    g_OrderItemList.AddTail(item);
    Record("QOrderPageAppendOrder", std::to_string(order.m_dwOrderNo).c_str(), g_OrderItemList.GetCount());
}

void CRecordingPages::QOrderPageAppendFailedOrder(const TradeOrder& order, LPCTSTR pszText)
{
    // A failed order goes to its own vector and not into g_OrderItemList, and its call keeps the
    // default count of -1.
    m_failedOrders.push_back(order);
    Record("QOrderPageAppendFailedOrder", pszText);
}

void CRecordingPages::QOrderPageApplyOrderReport(const TradeOrder& order)
{
    Record("QOrderPageApplyOrderReport", std::to_string(order.m_dwOrderNo).c_str());
}

void CRecordingPages::DealPageAddDeal(const TradeDealReport& deal)
{
    TradeDealItem item;
    Gf_MakeDealItem(deal, item);
    g_DealItemList.AddTail(item);
    Record("DealPageAddDeal", std::to_string(deal.m_dwOrderNo).c_str(), g_DealItemList.GetCount());
}

void CRecordingPages::PreOrderPageAddPreOrder(const TradeOrder* pOrder)
{
    // Only whether a pointer was passed is kept, as "node" or ""; the count is that of
    // g_TodayOrderList as the caller left it.
    Record("PreOrderPageAddPreOrder", pOrder != nullptr ? "node" : "", g_TodayOrderList.GetCount());
}

void CRecordingPages::ShowMessageWindow(const TradeMessage& message, int nStaySeconds)
{
    m_messageWindows.push_back(message);
    // The stay time travels in nListCount here, so Last("ShowMessageWindow")->nListCount gives
    // seconds, not a list size.
    Record("ShowMessageWindow", Gf_GetTradeText(message.m_szSubject), nStaySeconds);
}

void CRecordingPages::ShowErrorWindow(const TradeMessage& message, int nStaySeconds, LPCTSTR pszType, LPCTSTR pszLevel,
                                      LPCTSTR pszText)
{
    ErrorWindow window;
    window.message = message;
    window.nStaySeconds = nStaySeconds;
    // Type, level and text are assigned straight to std::string and must not be null, unlike the
    // text given to Record.
    window.strType = pszType;
    window.strLevel = pszLevel;
    window.strText = pszText;
    m_errorWindows.push_back(window);
    Record("ShowErrorWindow", pszText);
}

int CRecordingPages::Count(const char* pszName) const
{
    int n = 0;
    for (const Call& call : m_calls)
        if (call.strName == pszName)
            n++;
    return n;
}

std::vector<std::string> CRecordingPages::Texts(const char* pszName) const
{
    std::vector<std::string> texts;
    for (const Call& call : m_calls)
        if (call.strName == pszName)
            texts.push_back(call.strText);
    return texts;
}

// Searches from the newest call backwards. The pointer leads into m_calls, so use it before
// another call is recorded, which may move the elements.
const CRecordingPages::Call* CRecordingPages::Last(const char* pszName) const
{
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it)
        if (it->strName == pszName)
            return &*it;
    return nullptr;
}

// Comparing two results checks order by first occurrence: for calls A, B, A it gives 0 for A and 1
// for B.
int CRecordingPages::IndexOf(const char* pszName) const
{
    for (size_t i = 0; i < m_calls.size(); i++)
        if (m_calls[i].strName == pszName)
            return static_cast<int>(i);
    return -1;
}

// Matches a whole log text, not a part of it. Log texts are kept apart from m_calls, so Count and
// the hook don't see them.
bool CRecordingPages::HasLog(const std::string& strText) const
{
    for (const std::string& str : m_log)
        if (str == strText)
            return true;
    return false;
}

void ResetTradeGlobals()
{
    Gf_EmptyTradeLists();
    g_CustomerName.Empty();
    g_SettleConfirmRow.Empty();
    g_SettleFlag = '\0';
    g_CustomerDetailPending = FALSE;
    g_NextLocalOrderNo = 0;
}

int CountEntries(const std::wstring& strPath)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((strPath + L"\\*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return -1;
    int nEntries = 0;
    // FindFirstFileW has already delivered an entry, so the test for a next one comes last.
    // Subfolders count as one entry and are not entered.
    do
    {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
            nEntries++;
    } while (FindNextFileW(hFind, &data));
    FindClose(hFind);
    return nEntries;
}

// Uses EXPECT rather than ASSERT so one run reports every differing field. The expected texts must
// not be null, since they are compared with std::string by content.
void ExpectPositionRow(const ExpectedPosition& expected, const PositionRow& row)
{
    EXPECT_EQ(expected.chField1, row.m_chField1);
    EXPECT_EQ(expected.pszCustomer, std::string(Gf_GetTradeText(row.m_szCustomer)));
    EXPECT_EQ(expected.pszContract, std::string(Gf_GetTradeText(row.m_szContract)));
    EXPECT_EQ(expected.nBought, row.m_nBought);
    EXPECT_EQ(expected.nSold, row.m_nSold);
    EXPECT_EQ(expected.pszBuyPrice, std::string(Gf_GetTradeText(row.m_szBuyPrice)));
    EXPECT_EQ(expected.pszSellPrice, std::string(Gf_GetTradeText(row.m_szSellPrice)));
    EXPECT_EQ(expected.chHedge, row.m_chHedge);
    EXPECT_EQ(expected.pszField9, std::string(Gf_GetTradeText(row.m_szField9)));
    EXPECT_EQ(expected.pszTradeCode, std::string(Gf_GetTradeText(row.m_szTradeCode)));
    EXPECT_EQ(expected.pszProfit, std::string(Gf_GetTradeText(row.m_szProfit)));
    EXPECT_EQ(expected.nBoughtToday, row.m_nBoughtToday);
    EXPECT_EQ(expected.nSoldToday, row.m_nSoldToday);
}
}
