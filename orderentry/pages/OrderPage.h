#pragma once
// COrderPage: the order entry page (dialog 102, "&1下单"), the first page of
// the main sheet. A trader (client mode 1) or a customer in self-service
// mode (7) enters one futures order and sends it, sends it split over the
// members of a batch group, or stores it among the day's stored orders. The
// sheet also hands over orders of other programs (SendOrder).
//
// The quote box, the availability hint and the list of the day's orders are
// kept in OrderPageList.cpp; the rest of the page in OrderPage.cpp and
// OrderPageSend.cpp.
#include "CantrelIds.h"
#include "CmdRecord.h"
#include "ComboBox.h"
#include "Edit.h"
#include "GdiObject.h"
#include "KJJ.h"
#include "ListCtrl.h"
#include "OrderPageIds.h"
#include "QOrderPage.h"
#include "TradeLists.h"
#include "TradePage.h"
#include "TradeRecords.h"

// Texts of the page (GBK at run time).
#define ORDER_TEXT_NO_TRADE_CODE_SEND  "该客户交易编码不存在"
#define ORDER_TEXT_NO_TRADE_CODE_STORE "客户交易编码不存在"
#define ORDER_TEXT_STORED              "预埋成功"
#define ORDER_TEXT_PAGE_HINT           "本页可以发出或预埋委托"
#define ORDER_TEXT_CONTRACT_UNKNOWN    "合约不存在"
#define ORDER_TEXT_NO_DIRECTION        "请选择买卖方向"
#define ORDER_TEXT_NO_OPEN_CLOSE       "请选择开平仓"
#define ORDER_TEXT_NO_HEDGE            "请选择投机或保值"
#define ORDER_TEXT_NOT_SENT            "委托发送失败，委托单没有发出"
#define ORDER_TEXT_HANDOVER_FAILED     "委托发送失败："
#define ORDER_LOG_SEND_CLICK           "点击发出委托按钮"
#define ORDER_LOG_STORE_CLICK          "点击预埋按钮"
#define ORDER_LOG_SEND                 "委托发送/本地 %s,%s,%s,%d,%s,%s"
#define ORDER_LOG_SEND_BATCH           "委托发送--批量 %s,%s,%s,%d,%s,%s"
#define ORDER_LOG_STORE                "委托预埋 %s,%s,%s,%d,%s,%s"
#define ORDER_LOG_HANDOVER             "委托发送：%s，%s，%s，%d，%s，%s"
#define ORDER_LOG_CONTRACT_LEFT        "合约失去焦点:%s"
#define ORDER_LOG_PRICE_LEFT           "价格失去焦点:%s"
#define ORDER_LOG_LOTS_LEFT            "手数失去焦点:%s"
#define ORDER_PROC_MAX_POSITION        "LQueryCommonMaxPos"
// Largest quantity of one order a trader may type.
const int ORDER_MAX_LOTS = 1000000;

class COrderPage : public CTradePage
{
    DECLARE_DYNCREATE(COrderPage)
public:
    COrderPage();
    ~COrderPage() override;

    // ---- Page state ------------------------------------------------------------------------
    TradeOrder m_order;            // the working order; status 'n' after the start
    CTradeOrderList m_batchOrders; // the member orders of the last batch send
    int m_bQuoteValid;             // the quote box holds an answer for the contract
    int m_bPriceFromQuote;         // the next quote answer writes the price edit
    // Texts bound by data exchange.
    CString m_strCustomer;  // 1011
    CString m_strContract;  // 1012
    CString m_strTradeCode; // the shown text of 1055
    CString m_strLots;      // 1004
    CString m_strAskPrice;  // 1155
    CString m_strAskVolume; // 1008
    CString m_strLimitUp;   // 1157
    CString m_strBidPrice;  // 1154
    CString m_strBidVolume; // 1156
    CString m_strLimitDown; // 1158
    // The own account's name (1014) in self-service mode.
    CString m_strCustomerName;
    // The last hint text shown through ShowHint.
    CString m_strHint;
    // The main sheet's pending availability text (set by the sheet; nullptr
    // without a sheet).
    CString* m_pPendingAvailability;

    // ---- What the sheet and the other pages call -------------------------------------------
    // Builds, logs, sends and announces one order from a hand-over record.
    void SendOrder(const CmdRecord& record);
    // Self-service: 1014 on the rectangle of 1011 with the customer's name,
    // 1011 hidden; trader mode: 1011 shown, 1014 hidden.
    void ShowCustomerField();
    // The trade-code list 1055 (the dispatcher fills it in trader mode).
    void ResetTradeCodes();
    void AddTradeCode(LPCTSTR pszTradeCode);
    void SelectTradeCode(int nIndex);
    int GetTradeCodeCount() const { return (int)m_tradeCodes.size(); }
    CString GetTradeCode(int nIndex) const;
    int GetTradeCodeSelection() const { return m_nTradeCodeSelection; }
    // The customer-name field (1014).
    void SetCustomerName(LPCTSTR pszName);
    // The page is the sheet's page on screen (the others are hidden).
    BOOL IsShownPage() const;
    // The page is on screen and the keyboard focus is inside it.
    BOOL HoldsFocus() const;
    // The contract text, from the edit when it exists.
    CString GetContractText();
    // Shows the text in the contract field without running its change handler.
    void SetContractText(LPCTSTR pszText);
    // Puts a contract into the field as typing it does: the variety
    // expansion, and for a listed contract its quote request.
    void EnterContract(LPCTSTR pszText);

    // ---- Quote box, hint and the day's order list ------------------------------------------
    // Fills the quote box from an answer; nullptr (an error) only clears
    // m_bPriceFromQuote.
    void ShowQuote(const TradeQuote* pQuote);
    // The availability answer on the sheet's hint button.
    void ShowHint(LPCTSTR pszText);
    // Rebuilds the list 1107 from g_OrderItemList (and the rejected orders).
    void FillOrderList();
    // Empties the list 1107 (until the next fill).
    void EmptyOrderList();
    void ApplyDeal(const TradeDealReport& deal);
    void ApplyOrderReport(const TradeOrder& order);

    // ---- The input order and the layout (tests read them) ----------------------------------
    // The control of entry i of the sorted input order, and its label.
    static int InputFieldId(int i);
    static int InputLabelId(int i);
    // Places the controls on a client rectangle of cx by cy pixels.
    void LayoutControls(int cx, int cy);

    // ---- Framework ------------------------------------------------------------------------
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    // ---- Commands and notifications -------------------------------------------------------
    afx_msg void OnSendButton();
    afx_msg void OnStoreButton();
    afx_msg void OnDirectionChanged();
    afx_msg void OnOpenCloseChanged();
    afx_msg void OnHedgeChanged();
    afx_msg void OnContractChange();
    afx_msg void OnContractSetFocus();
    afx_msg void OnContractKillFocus();
    afx_msg void OnCustomerKillFocus();
    afx_msg void OnLotsSetFocus();
    afx_msg void OnLotsKillFocus();
    afx_msg void OnPriceSetFocus();
    afx_msg void OnPriceKillFocus();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    // The day's order list and the colours.
    afx_msg void OnOrderListDblClk(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnOrderListColumnClick(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnOrderListGetDispInfo(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnOrderListFindItem(NMHDR* pNotify, LRESULT* pResult);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

protected:
    // The three choice lists from the one-key characters; nothing selected.
    void FillChoiceCombos();
    // Single send, batch send and the clearing after a send or store.
    void SendSingle();
    void SendBatch();
    void ClearForm(BOOL bAfterSend);
    // Runs the three choice handlers; FALSE after the message when one of
    // the lists has no selection (focus on that list).
    BOOL CheckChoices();
    // Checks quantity and price before a send; FALSE after the message.
    BOOL CheckSendValues();
    // Writes the common fields of an order (account, customer, contract,
    // price, trade code, quantity).
    void FillOrderFields(TradeOrder& order, LPCTSTR pszCustomer, LPCTSTR pszTradeCode, DWORD dwLots);
    // At most the first 7 characters of the price edit.
    CString GetPriceText();
    // The entry of the input order whose field is the control, -1 for none.
    int FindInputEntry(HWND hWnd) const;
    // Moves the focus to the control as a next-control move, only while the
    // page is the one on screen.
    void FocusControl(int nId);
    // Selects the item of 1055 that begins with the trade code shown before,
    // searching from the second item and wrapping round.
    void SelectPreviousTradeCode(const CString& strPrevious);
    void ShowTradeCodes();
    // The hint button of the main sheet.
    void SetSheetHint(LPCTSTR pszText);

    // Part kept in OrderPageList.cpp: list set-up, the quote box's place
    // and colour choice, the colours.
    void SetupOrderList();
    void LayoutQuoteBox(int cx, int cy);
    BOOL PickQuoteColor(MSG* pMsg);

    CComboBox m_directionBox;  // 1236
    CComboBox m_openCloseBox;  // 1237
    CComboBox m_hedgeBox;      // 1238
    CComboBox m_tradeCodeBox;  // 1055
    CListCtrl m_orderList;     // 1107, an owner-data list of m_orderRows
    COrderRows m_orderRows;
    CBrush m_quoteBrush;       // background of the quote edits
    COLORREF m_quoteTextColor; // from [HQColor]
    std::vector<CString> m_tradeCodes;
    int m_nTradeCodeSelection; // -1: none
    BOOL m_bInContractChange;  // the expansion writes the edit back
    BOOL m_bClearing;          // the form is being cleared: its focus moves are the clearing's
    DECLARE_MESSAGE_MAP()
};
