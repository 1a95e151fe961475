#pragma once
// Recording pages for the dispatcher tests: every call is kept with its text
// argument, in order. The list part of the page operations (an accepted order
// into g_OrderItemList, a deal into g_DealItemList and onto its order) is done
// through the shared list helpers, as the real pages do it.
#include "TradeDispatch.h"
#include "TradeLists.h"
#include "ClientTestSupport.h"
#include "TradeTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace tradetest
{
class CRecordingPages : public ITradePages
{
public:
    struct Call
    {
        std::string strName;
        std::string strText;
        int nListCount = -1; // for list refills: the list's count at the call
    };

    void OrderPageFillOrderList() override { Record("OrderPageFillOrderList", "", g_OrderItemList.GetCount()); }
    void OrderPageApplyDeal(const TradeDealReport& deal) override;
    void OrderPageApplyOrderReport(const TradeOrder& order) override;
    void OrderPageKeepQuote(BOOL bValid) override;
    void OrderPageShowQuote(const TradeQuote* pQuote) override;
    CString OrderPageGetHint() override { return CString(m_strHint.c_str()); }
    void OrderPageShowHint(LPCTSTR pszText) override;
    void OrderPageResetTradeCodes() override { Record("OrderPageResetTradeCodes"); }
    void OrderPageAddTradeCode(LPCTSTR pszTradeCode) override { Record("OrderPageAddTradeCode", pszTradeCode); }
    void OrderPageSelectFirstTradeCode() override { Record("OrderPageSelectFirstTradeCode"); }
    BOOL OrderPageIsCustomerFocused() override { return m_bCustomerFocused; }
    void OrderPageFocusNext() override { Record("OrderPageFocusNext"); }
    void OrderPageSetCustomerName(LPCTSTR pszName) override { Record("OrderPageSetCustomerName", pszName); }

    void QOrderPageFillList() override { Record("QOrderPageFillList", "", g_OrderItemList.GetCount()); }
    void QOrderPageApplyDeal(TradeDealReport& deal) override;
    void QOrderPageAppendOrder(const TradeOrder& order) override;
    void QOrderPageAppendFailedOrder(const TradeOrder& order, LPCTSTR pszText) override;
    void QOrderPageApplyOrderReport(const TradeOrder& order) override;

    void DealPageFillList() override { Record("DealPageFillList", "", g_DealItemList.GetCount()); }
    void DealPageAddDeal(const TradeDealReport& deal) override;

    void ContractPageFillList() override { Record("ContractPageFillList", "", g_ContractList.GetCount()); }
    void PositionPageFillList() override { Record("PositionPageFillList", "", g_PositionRowList.GetCount()); }
    void FundPageFillList() override { Record("FundPageFillList", "", g_FundRowList.GetCount()); }
    void BatchGroupPageFillGroups() override { Record("BatchGroupPageFillGroups", "", g_BatchGroupList.GetCount()); }
    void PreOrderPageAddPreOrder(const TradeOrder* pOrder) override;

    void BankTransferSetLocalInfo(LPCTSTR pszText) override { Record("BankTransferSetLocalInfo", pszText); }
    void SecuritiesTransferSetLocalInfo(LPCTSTR pszText) override { Record("SecuritiesTransferSetLocalInfo", pszText); }
    void BankTransferSetBankInfo(LPCTSTR pszText) override { Record("BankTransferSetBankInfo", pszText); }
    void SecuritiesTransferSetSecuritiesInfo(LPCTSTR pszText) override
    {
        Record("SecuritiesTransferSetSecuritiesInfo", pszText);
    }
    void BankTransferFillBankList() override { Record("BankTransferFillBankList", "", g_BankAccountRows.GetCount()); }
    void SecuritiesTransferFillBankList() override
    {
        Record("SecuritiesTransferFillBankList", "", g_BankAccountRows.GetCount());
    }
    void SetWithdrawableFunds(LPCTSTR pszText) override { Record("SetWithdrawableFunds", pszText); }
    void BankTransferQueryFillList() override { Record("BankTransferQueryFillList", "", g_TransferRows.GetCount()); }
    void SecuritiesTransferQueryFillList() override
    {
        Record("SecuritiesTransferQueryFillList", "", g_TransferRows.GetCount());
    }
    void ReservedQueryFillList() override { Record("ReservedQueryFillList", "", g_ReservedQueryRows.GetCount()); }
    void ReservedApplyFillBankList() override
    {
        Record("ReservedApplyFillBankList", "", g_ReservedBankRows.GetCount());
    }
    void ReservedApplyFillRequestList() override
    {
        Record("ReservedApplyFillRequestList", "", g_ReservedRequestRows.GetCount());
    }
    void ReservedApplyQueryRequests() override { Record("ReservedApplyQueryRequests"); }

    void EnableStatusButton() override { Record("EnableStatusButton"); }
    void SetMainWindowCaption(LPCTSTR pszText) override { Record("SetMainWindowCaption", pszText); }
    void RedrawMainWindow() override { Record("RedrawMainWindow"); }

    TradeNoticeOptions GetNoticeOptions() override { return m_options; }
    void ShowMessageWindow(const TradeMessage& message, int nStaySeconds) override;
    void ShowErrorWindow(const TradeMessage& message, int nStaySeconds, LPCTSTR pszType, LPCTSTR pszLevel,
                         LPCTSTR pszText) override;
    void ShowNoticeWindow(LPCTSTR pszText) override { Record("ShowNoticeWindow", pszText); }
    void WriteLog(LPCTSTR pszText) override { m_log.push_back(pszText != nullptr ? pszText : ""); }

    // Reading what was recorded.
    int Count(const char* pszName) const;
    std::vector<std::string> Texts(const char* pszName) const;
    const Call* Last(const char* pszName) const;
    // Index of the first call of that name, -1 when none.
    int IndexOf(const char* pszName) const;
    bool HasLog(const std::string& strText) const;

    std::vector<Call> m_calls;
    std::vector<std::string> m_log;
    std::vector<TradeMessage> m_messageWindows;
    struct ErrorWindow
    {
        TradeMessage message;
        int nStaySeconds;
        std::string strType, strLevel, strText;
    };
    std::vector<ErrorWindow> m_errorWindows;
    std::vector<TradeQuote> m_quotesShown;
    std::vector<TradeOrder> m_failedOrders;
    // Status letters the order page read from the deal reports.
    std::string m_strDealStatusSeen;

    // What the page shows and the user does.
    std::string m_strHint;
    BOOL m_bCustomerFocused = FALSE;
    TradeNoticeOptions m_options = {FALSE, FALSE, FALSE, FALSE, 0};
    BOOL m_bQuoteValid = FALSE;
    // Runs after each call is recorded.
    std::function<void(const Call&)> m_onCall;

private:
    void Record(const char* pszName, LPCTSTR pszText = "", int nListCount = -1);
};

// A recording host whose message box can run code while it is "up".
class CHookedHost : public CRecordingHost
{
public:
    void ShowMessageBox(LPCTSTR pszText) override
    {
        CRecordingHost::ShowMessageBox(pszText);
        if (m_onMessageBox)
            m_onMessageBox(pszText);
    }
    std::function<void(const std::string&)> m_onMessageBox;
};

// Clears the shared lists and the values the link fills in.
void ResetTradeGlobals();

// Removes a folder with everything in it.
using clienttest::RemoveTree;
// Entries of a folder (without "." and ".."), -1 when it cannot be read.
int CountEntries(const std::wstring& strPath);

// Every field of a position row as a test expects it.
struct ExpectedPosition
{
    char chField1;
    const char* pszCustomer;
    const char* pszContract;
    int nBought;
    int nSold;
    const char* pszBuyPrice;
    const char* pszSellPrice;
    char chHedge;
    const char* pszField9;
    const char* pszTradeCode;
    const char* pszProfit;
    int nBoughtToday;
    int nSoldToday;
};
void ExpectPositionRow(const ExpectedPosition& expected, const PositionRow& row);
}
