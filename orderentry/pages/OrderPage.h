#pragma once
// COrderPage: the order-entry page (dialog 102, "&1下单"). This form holds
// the controls the sheet and the dispatcher reach and the page's kept values
// (customer text, working order, quote, hint, trade codes); building and
// checking orders and its lists come with the page's own work, which records
// its calls meanwhile.
#include "CantrelIds.h"
#include "CmdRecord.h"
#include "ComboBox.h"
#include "TradePage.h"
#include "TradeRecords.h"

class COrderPage : public CTradePage
{
    DECLARE_DYNCREATE(COrderPage)
public:
    COrderPage();

    // ---- Kept values -----------------------------------------------------------------------
    CString m_strCustomer;     // the customer field (1011)
    CString m_strContract;     // the contract field (1012)
    CString m_strCustomerName; // the own-account field (1014)
    TradeOrder m_order;        // the working order
    BOOL m_bQuoteValid;
    DWORD m_dwAskPrice;
    DWORD m_dwBidPrice;
    CString m_strHint;

    // ---- Operations the dispatcher and the sheet call --------------------------------------
    void FillOrderList();
    void ApplyDeal(const TradeDealReport& deal);
    void ApplyOrderReport(const TradeOrder& order);
    void ShowQuote(const TradeQuote* pQuote);
    void ShowHint(LPCTSTR pszText);
    // In customer mode the read-only own-account field 1014 stands in place
    // of the customer field 1011, else 1011 is shown.
    void ShowCustomerField();
    // Sends one order built from the record alone.
    void SendOrder(const CmdRecord& record);

    // The trade-code box (1055): one entry per code; kept while the window
    // does not exist and shown when it is made.
    void ResetTradeCodes();
    void AddTradeCode(LPCTSTR pszTradeCode);
    void SelectTradeCode(int nIndex);
    int GetTradeCodeCount() const { return (int)m_tradeCodes.size(); }
    CString GetTradeCode(int nIndex) const;
    int GetTradeCodeSelection() const { return m_nTradeCodeSelection; }
    // The customer-name field (1014).
    void SetCustomerName(LPCTSTR pszName);
    // The contract text, from the field when it exists.
    CString GetContractText();
    void SetContractText(LPCTSTR pszText);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    std::vector<CString> m_tradeCodes;
    int m_nTradeCodeSelection; // -1: none
    void ShowTradeCodes();
};

// Among the keys "0" .. "9" of [Variety key] the longest non-empty value
// that begins the contract text (case ignored; the lower key on equal
// length); the value of the same key of [Variety name] goes into the
// 128-byte buffer, empty when no key matches.
void Gf_ExpandVarietyKey(LPCTSTR pszContract, char* pszName);
