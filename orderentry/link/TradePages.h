#pragma once
// What the reply dispatcher needs of the pages, the main sheet, the options
// page, the notice windows and the daily log. The main sheet implements it
// over its pages; a link without a client around it uses CTradeNoPages.
//
// Every call happens on the user-interface thread, from inside the
// dispatcher, possibly in the middle of a request whose wait dispatches
// answers. The lists the pages fill from are in TradeLists.h.
#include "FrameworkDefs.h"
#include "String.h"
#include "TradeRecords.h"

// The notice settings of the options page, read whenever something arrives.
struct TradeNoticeOptions
{
    BOOL m_bPopup;      // master switch of the notice windows
    BOOL m_bSystem;     // messages not marked as manual, exchange states
    BOOL m_bManual;     // messages marked as manual
    BOOL m_bError;      // order and cancel errors
    int m_nStaySeconds; // 0: a window stays until closed
};

class ITradePages
{
public:
    virtual ~ITradePages() {}

    // The order page (COrderPage).
    // Refills its list of the day's orders from g_OrderItemList.
    virtual void OrderPageFillOrderList() = 0;
    // Updates the row of the report's order; reads the status letter that the
    // order query page has just written into the report.
    virtual void OrderPageApplyDeal(const TradeDealReport& deal) = 0;
    virtual void OrderPageApplyOrderReport(const TradeOrder& order) = 0;
    // Whether the quote box holds a valid answer for the contract.
    virtual void OrderPageKeepQuote(BOOL bValid) = 0;
    // Fills the quote box from the record; nullptr clears it.
    virtual void OrderPageShowQuote(const TradeQuote* pQuote) = 0;
    // The input hint: shown and kept as the page's hint text.
    virtual CString OrderPageGetHint() = 0;
    virtual void OrderPageShowHint(LPCTSTR pszText) = 0;
    // The trade-code box (combo box 1055).
    virtual void OrderPageResetTradeCodes() = 0;
    virtual void OrderPageAddTradeCode(LPCTSTR pszTradeCode) = 0;
    virtual void OrderPageSelectFirstTradeCode() = 0;
    // The keyboard focus is on the customer field (1011).
    virtual BOOL OrderPageIsCustomerFocused() = 0;
    // Moves the keyboard focus to the next control of the page.
    virtual void OrderPageFocusNext() = 0;
    // The customer-name field (1014).
    virtual void OrderPageSetCustomerName(LPCTSTR pszName) = 0;

    // The order query page (CQOrderPage).
    virtual void QOrderPageFillList() = 0;
    // Lowers the order's outstanding volume and writes 'c' or 'p' into the
    // order item and into the report (Gf_ApplyDealToOrderItems).
    virtual void QOrderPageApplyDeal(TradeDealReport& deal) = 0;
    // Appends the accepted order to g_OrderItemList (Gf_MakeOrderItem) and refills.
    virtual void QOrderPageAppendOrder(const TradeOrder& order) = 0;
    // Adds the refused order with the refusal text to the page's own list.
    virtual void QOrderPageAppendFailedOrder(const TradeOrder& order, LPCTSTR pszText) = 0;
    virtual void QOrderPageApplyOrderReport(const TradeOrder& order) = 0;

    // The deal query page (CQDealPage).
    virtual void DealPageFillList() = 0;
    // Appends the report's deal to g_DealItemList (Gf_MakeDealItem) and adds its row.
    virtual void DealPageAddDeal(const TradeDealReport& deal) = 0;

    // The contract, position and fund pages, the batch-group page and the
    // stored-order page.
    virtual void ContractPageFillList() = 0;
    virtual void PositionPageFillList() = 0;
    // Also enables the main sheet's status button.
    virtual void FundPageFillList() = 0;
    virtual void BatchGroupPageFillGroups() = 0;
    // Refills from g_TodayOrderList and selects the given node's row (none: nullptr).
    virtual void PreOrderPageAddPreOrder(const TradeOrder* pOrder) = 0;

    // The bank-futures (CYQZZDlg) and securities-futures (CZQZZDlg) transfer dialogs.
    virtual void BankTransferSetLocalInfo(LPCTSTR pszText) = 0;
    virtual void SecuritiesTransferSetLocalInfo(LPCTSTR pszText) = 0;
    virtual void BankTransferSetBankInfo(LPCTSTR pszText) = 0;
    virtual void SecuritiesTransferSetSecuritiesInfo(LPCTSTR pszText) = 0;
    // Refill the bank list from g_BankAccountRows and ask for the withdrawable funds.
    virtual void BankTransferFillBankList() = 0;
    virtual void SecuritiesTransferFillBankList() = 0;
    // The withdrawable-funds field of both transfer dialogs and of the
    // reserved-withdrawal dialog.
    virtual void SetWithdrawableFunds(LPCTSTR pszText) = 0;
    // The transfer query lists, from g_TransferRows.
    virtual void BankTransferQueryFillList() = 0;
    virtual void SecuritiesTransferQueryFillList() = 0;
    // The reserved withdrawals (CYYCJQueryDlg, CYYCJApplyDlg).
    virtual void ReservedQueryFillList() = 0;
    virtual void ReservedApplyFillBankList() = 0;
    virtual void ReservedApplyFillRequestList() = 0;
    virtual void ReservedApplyQueryRequests() = 0;

    // The main sheet.
    // Enables the status button again: a page's answer is complete.
    virtual void EnableStatusButton() = 0;
    virtual void SetMainWindowCaption(LPCTSTR pszText) = 0;
    // Invalidates, erases and updates the main window at once.
    virtual void RedrawMainWindow() = 0;

    // The options page.
    virtual TradeNoticeOptions GetNoticeOptions() = 0;

    // Notice windows, modeless, created without parent; they free themselves.
    // A message window on the record (CMessageDlg::ShowMessage).
    virtual void ShowMessageWindow(const TradeMessage& message, int nStaySeconds) = 0;
    // An error window (CMessageDlg::ShowError) on a record whose time field
    // holds the time of the error.
    virtual void ShowErrorWindow(const TradeMessage& message, int nStaySeconds, LPCTSTR pszType, LPCTSTR pszLevel,
                                 LPCTSTR pszText) = 0;
    // A notice window with one line (CNoticeDlg::ShowNotice).
    virtual void ShowNoticeWindow(LPCTSTR pszText) = 0;

    // A line of the daily log, enciphered.
    virtual void WriteLog(LPCTSTR pszText) = 0;
};

// No pages and no sheet: every call does nothing, no notice window pops up;
// log lines go to the daily log.
class CTradeNoPages : public ITradePages
{
public:
    void OrderPageFillOrderList() override {}
    void OrderPageApplyDeal(const TradeDealReport&) override {}
    void OrderPageApplyOrderReport(const TradeOrder&) override {}
    void OrderPageKeepQuote(BOOL) override {}
    void OrderPageShowQuote(const TradeQuote*) override {}
    CString OrderPageGetHint() override { return m_strHint; }
    void OrderPageShowHint(LPCTSTR pszText) override { m_strHint = pszText != nullptr ? pszText : ""; }
    void OrderPageResetTradeCodes() override {}
    void OrderPageAddTradeCode(LPCTSTR) override {}
    void OrderPageSelectFirstTradeCode() override {}
    BOOL OrderPageIsCustomerFocused() override { return FALSE; }
    void OrderPageFocusNext() override {}
    void OrderPageSetCustomerName(LPCTSTR) override {}
    void QOrderPageFillList() override {}
    void QOrderPageApplyDeal(TradeDealReport& deal) override;
    void QOrderPageAppendOrder(const TradeOrder& order) override;
    void QOrderPageAppendFailedOrder(const TradeOrder&, LPCTSTR) override {}
    void QOrderPageApplyOrderReport(const TradeOrder&) override {}
    void DealPageFillList() override {}
    void DealPageAddDeal(const TradeDealReport& deal) override;
    void ContractPageFillList() override {}
    void PositionPageFillList() override {}
    void FundPageFillList() override {}
    void BatchGroupPageFillGroups() override {}
    void PreOrderPageAddPreOrder(const TradeOrder*) override {}
    void BankTransferSetLocalInfo(LPCTSTR) override {}
    void SecuritiesTransferSetLocalInfo(LPCTSTR) override {}
    void BankTransferSetBankInfo(LPCTSTR) override {}
    void SecuritiesTransferSetSecuritiesInfo(LPCTSTR) override {}
    void BankTransferFillBankList() override {}
    void SecuritiesTransferFillBankList() override {}
    void SetWithdrawableFunds(LPCTSTR) override {}
    void BankTransferQueryFillList() override {}
    void SecuritiesTransferQueryFillList() override {}
    void ReservedQueryFillList() override {}
    void ReservedApplyFillBankList() override {}
    void ReservedApplyFillRequestList() override {}
    void ReservedApplyQueryRequests() override {}
    void EnableStatusButton() override {}
    void SetMainWindowCaption(LPCTSTR) override {}
    void RedrawMainWindow() override {}
    TradeNoticeOptions GetNoticeOptions() override;
    void ShowMessageWindow(const TradeMessage&, int) override {}
    void ShowErrorWindow(const TradeMessage&, int, LPCTSTR, LPCTSTR, LPCTSTR) override {}
    void ShowNoticeWindow(LPCTSTR) override {}
    void WriteLog(LPCTSTR pszText) override;

private:
    CString m_strHint;
};
