#pragma once
// CCantrelDlg: the order-entry client's main window, one property sheet of
// fourteen pages. It keeps the trade link alive (poll and reconnect timers),
// shows the link's state in the title and in the painted broker's name,
// hides into the tray, answers the hot key and the hand-over of other
// programs, and saves the settings when it closes.
//
// It is also the reply dispatcher's view of the pages (ITradePages): every
// call works before the window exists, because the start's login runs
// before the window is made.
#include "CXZZPage.h"
#include "Button.h"
#include "CmdRecord.h"
#include "GdiObject.h"
#include "KJJ.h"
#include "OrderPage.h"
#include "OtherPage.h"
#include "PLSZDlg.h"
#include "PreOrderPage.h"
#include "PropertySheet.h"
#include "QContractPage.h"
#include "QDealPage.h"
#include "QFundPage.h"
#include "QOrderPage.h"
#include "QPositionPage.h"
#include "QSettlePage.h"
#include "String.h"
#include "ToolTipCtrl.h"
#include "TradePages.h"
#include "YYCJPage.h"
#include "ZZ.h"

#include <shellapi.h>

// The sheet's controls, timers and commands.
const int CANTREL_STATUS_BUTTON = 137;
const UINT_PTR CANTREL_POLL_TIMER = 1;
const UINT_PTR CANTREL_RECONNECT_TIMER = 2;
const UINT CANTREL_POLL_MS = 500;
const UINT CANTREL_RECONNECT_MS = 2000;
const UINT CANTREL_CMD_ABOUT = 16;
const UINT CANTREL_CMD_RECONNECT = 32;
const UINT CANTREL_CMD_DEFAULT_SIZE = 48;
const UINT CANTREL_TRAY_ID = 201;
const UINT CANTREL_TRAY_MESSAGE = WM_USER + 1;
const int CANTREL_PAGE_COUNT = 14;
const int CANTREL_MIN_WIDTH = 530;
const int CANTREL_MIN_HEIGHT = 320;
// The first start's and "恢复默认大小"'s size: every control of the order
// page whole (the minimum size cuts off its send buttons).
const int CANTREL_DEFAULT_WIDTH = 640;
const int CANTREL_DEFAULT_HEIGHT = 440;
// A size of the window given for a screen of 96 dots per inch, grown in
// step with the screen's resolution: the pages' forms are laid out in dialog
// units, which grow with it; a width also with the average character of the
// forms' font where it is wider than 宋体's.
int Gf_CantrelScreenSize(int nPixelsAt96, BOOL bWidth = FALSE);

#define CANTREL_TEXT_STATUS           "状态:"
#define CANTREL_TEXT_REFRESH          "刷新当前页"
#define CANTREL_TEXT_NO_CUSTOMER      "客户不存在"
#define CANTREL_TEXT_MANY_CUSTOMERS   "存在多个匹配的客户"
#define CANTREL_TEXT_MENU_RECONNECT   "重新连接"
#define CANTREL_TEXT_MENU_DEFAULTSIZE "恢复默认大小"
#define CANTREL_TEXT_MENU_ABOUT       "关于..."
#define CANTREL_TEXT_RECONNECTING     "正在进行重连"
#define CANTREL_TEXT_RECONNECTED      "重连成功"
#define CANTREL_TEXT_RECONNECT_FAILED "重连失败"
#define CANTREL_TEXT_GATEWAY          "[网关IP："
#define CANTREL_TEXT_BROKEN           "--网络连接中断!!!"
#define CANTREL_TEXT_RELOGIN_REFUSED  "重新登录被拒绝：%s"
#define CANTREL_TEXT_TITLE_REFUSED    "--重新登录被拒绝"
#define CANTREL_TEXT_TRADER           "交易员"
#define CANTREL_TEXT_CUSTOMER         "客户"
#define CANTREL_TEXT_CLOSE_QUESTION   "确定要关闭吗?"
#define CANTREL_TEXT_CLOSE_CAPTION    "确认"
#define CANTREL_DEFAULT_LOGO_URL      "http://www.brevanta.com"

// The tray icon call (Shell_NotifyIcon); a test replaces it with a recorder.
typedef BOOL(WINAPI* PFN_CANTREL_TRAY)(DWORD dwMessage, PNOTIFYICONDATAA pData);
PFN_CANTREL_TRAY CantrelSetTrayFunction(PFN_CANTREL_TRAY pfnTray);

class CCantrelDlg : public CPropertySheet, public ITradePages
{
public:
    explicit CCantrelDlg(LPCTSTR pszTitle);
    virtual ~CCantrelDlg();

    // Stores the broker's name that the sheet paints as its web link.
    void SetCustomName(LPCTSTR pszName);
    const CString& GetCustomName() const { return m_strCustomName; }

    // Creates the modeless window without parent in the given style.
    BOOL CreateSheet(DWORD dwStyle);
    DWORD GetCreateStyle() const { return m_dwCreateStyle; }

    // ---- Stored orders ([Pre Order]) -------------------------------------------------------
    void RestoreStoredOrders();
    void SaveStoredOrders();

    // ---- Pages -----------------------------------------------------------------------------
    CTradePage* GetTradePage(int nIndex);
    // Selects a page unless it is the active one.
    void SelectPage(int nIndex);

    // ---- Link (the sheet's share of the link host) -----------------------------------------
    void ShowStatusText(LPCTSTR pszText);
    // The link's message boxes, one at a time: a newer one takes the place of
    // the one still open, and a re-login closes the one left open.
    // The box of a link message; nIcon MB_ICONINFORMATION for a success.
    void ShowLinkMessage(LPCTSTR pszText, UINT nIcon = MB_ICONEXCLAMATION);
    void CloseLinkMessage();
    void StartReconnectTimer();
    void StopReconnectTimer();
    void EnableReconnectCommand(BOOL bEnable);
    UINT_PTR GetReconnectTimerId() const { return m_nReconnectTimer; }
    int GetReconnectSkip() const { return m_nReconnectSkip; }
    // A login, a reconnect or a wait of the link is running.
    BOOL IsInLink() const { return m_bInLink; }
    // Menu command 32.
    void Reconnect();
    // Title of the account (customer mode: asks for the customer's name first).
    void UpdateTitle();
    const CString& GetTitleBase() const { return m_strTitleBase; }
    // Paints the broker's name as the link into a device context.
    void PaintLink(CDC* pDC);
    CRect GetLinkRect() const { return m_rcLink; }
    const CString& GetLinkAddress() const { return m_strLinkAddress; }
    // Runs the connect-and-login procedure (the application's).
    virtual BOOL RunLogin(BOOL bInteractive);
    // The server's text when the last silent login gave up on its refusals
    // (the application's), else empty.
    virtual CString LastLoginRefusal();
    // The refusal of the last re-login that the title and the status line show (empty: none).
    const CString& GetReloginRefusal() const { return m_strReloginRefusal; }

    // ---- Closing and hand-over ---------------------------------------------------------------
    // The question and, on Yes, the saves, the logout and the end.
    void CloseWithConfirmation();
    // A copy-data block; always answered 1.
    LRESULT HandleCopyData(HWND hSender, const COPYDATASTRUCT* pData);
    // Fills the order page from the record (steps of command 1001 without send flag).
    void FillOrderPage(const CmdRecord& record);
    BOOL IsShown() const { return m_bVisible; }
    // The window at its default size at its current top-left corner.
    void RestoreDefaultSize();
    // The same at the minimum size (a window made smaller than that).
    void RestoreMinimumSize();

    // ---- The pages -----------------------------------------------------------------------------
    COrderPage m_orderPage;
    CQOrderPage m_qOrderPage;
    CQDealPage m_dealPage;
    CQPositionPage m_positionPage;
    CQFundPage m_fundPage;
    CQContractPage m_contractPage;
    CPreOrderPage m_preOrderPage;
    CPLSZDlg m_batchPage;
    CZZ m_transferPage;
    CCXZZPage m_transferQueryPage;
    CYYCJPage m_reservedPage;
    CQSettlePage m_settlePage;
    COtherPage m_otherPage;
    CKJJ m_keysPage;

    // The pending availability text of the order page's hint.
    CString m_strPendingAvailability;

    // ---- ITradePages ---------------------------------------------------------------------------
    void OrderPageFillOrderList() override;
    void OrderPageApplyDeal(const TradeDealReport& deal) override;
    void OrderPageApplyOrderReport(const TradeOrder& order) override;
    void OrderPageKeepQuote(BOOL bValid) override;
    void OrderPageShowQuote(const TradeQuote* pQuote) override;
    CString OrderPageGetHint() override;
    void OrderPageShowHint(LPCTSTR pszText) override;
    void OrderPageResetTradeCodes() override;
    void OrderPageAddTradeCode(LPCTSTR pszTradeCode) override;
    void OrderPageSelectFirstTradeCode() override;
    BOOL OrderPageIsCustomerFocused() override;
    void OrderPageFocusNext() override;
    void OrderPageSetCustomerName(LPCTSTR pszName) override;
    void QOrderPageFillList() override;
    void QOrderPageApplyDeal(TradeDealReport& deal) override;
    void QOrderPageAppendOrder(const TradeOrder& order) override;
    void QOrderPageAppendFailedOrder(const TradeOrder& order, LPCTSTR pszText) override;
    void QOrderPageApplyOrderReport(const TradeOrder& order) override;
    void DealPageFillList() override;
    void DealPageAddDeal(const TradeDealReport& deal) override;
    void ContractPageFillList() override;
    void PositionPageFillList() override;
    void FundPageFillList() override;
    void BatchGroupPageFillGroups() override;
    void PreOrderPageAddPreOrder(const TradeOrder* pOrder) override;
    void BankTransferSetLocalInfo(LPCTSTR pszText) override;
    void SecuritiesTransferSetLocalInfo(LPCTSTR pszText) override;
    void BankTransferSetBankInfo(LPCTSTR pszText) override;
    void SecuritiesTransferSetSecuritiesInfo(LPCTSTR pszText) override;
    void BankTransferFillBankList() override;
    void SecuritiesTransferFillBankList() override;
    void SetWithdrawableFunds(LPCTSTR pszText) override;
    void BankTransferQueryFillList() override;
    void SecuritiesTransferQueryFillList() override;
    void ReservedQueryFillList() override;
    void ReservedApplyFillBankList() override;
    void ReservedApplyFillRequestList() override;
    void ReservedApplyQueryRequests() override;
    void EnableStatusButton() override;
    void SetMainWindowCaption(LPCTSTR pszText) override;
    void RedrawMainWindow() override;
    TradeNoticeOptions GetNoticeOptions() override;
    void ShowMessageWindow(const TradeMessage& message, int nStaySeconds) override;
    void ShowErrorWindow(const TradeMessage& message, int nStaySeconds, LPCTSTR pszType, LPCTSTR pszLevel,
                         LPCTSTR pszText) override;
    void ShowNoticeWindow(LPCTSTR pszText) override;
    void WriteLog(LPCTSTR pszText) override;

    // ---- Framework overrides ---------------------------------------------------------------------
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A key addressed to a window of a hidden page is handed to the page on
    // screen, which takes the focus.
    void KeepKeysOnShownPage(MSG* pMsg);
    // Puts the focus on the first control of the page on screen unless it is in there already.
    void FocusShownPage();
    // The sheet's own keys (page selection, refresh, ...): TRUE when handled.
    BOOL TranslateSheetKey(MSG* pMsg);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

protected:
    CString m_strCustomName;
    DWORD m_dwCreateStyle;
    CFont m_uiFont;
    BOOL m_bVisible;
    CString m_strTitleBase;
    BOOL m_bConnectedTitle;
    BOOL m_bBrokenTitle;
    BOOL m_bBlinkPhase;
    UINT_PTR m_nReconnectTimer;
    UINT_PTR m_nPollTimer;
    BOOL m_bFirstShow;
    int m_nReconnectSkip;
    HICON m_hSheetIcon;
    CFont m_linkFont;
    HCURSOR m_hHandCursor;
    HCURSOR m_hPreviousCursor;
    CRect m_rcLink;
    CString m_strLinkAddress;
    CToolTipCtrl m_linkTip;
    CButton* m_pStatusButton;
    int m_nQuoteRefreshCounter;
    // A login, a reconnect or a wait is running: timer ticks only repaint.
    BOOL m_bInLink;
    // The text of the link's message box on screen (empty: none).
    CString m_strLinkBoxText;
    // The server refused the last re-login: its text, until a login succeeds.
    CString m_strReloginRefusal;
    // After a failed silent login: a refusal goes to the status line and the title.
    void ShowReloginRefusal();

    // Layout on a size change; bRealEvent FALSE for the call of the initialisation.
    void LayoutSheet(BOOL bRealEvent, UINT nType, int cx, int cy);
    void UpdateLinkRect();
    void SetupLink();
    void CreateLinkFont();
    // The Enter command.
    void OnEnter();
    // A button command that the dialog manager sent for Enter.
    BOOL IsEnterOnPageButton(WPARAM wParam, LPARAM lParam) const;
    // The status button's command.
    void OnRefresh();
    // Completes the customer number of the order page's field; FALSE when a box was shown.
    BOOL CompleteCustomer();
    void QuoteRefreshStep();
    void OnReconnectTick();
    void ApplyStartRecord();
    void PlaceFirstShow();
    void Tray(DWORD dwMessage);
    void SaveColumnsAndSettings();
    BOOL IsLinkBusy() const;
    CString GatewayTitle() const;

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnClose();
    afx_msg LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDefaultSize();
    DECLARE_MESSAGE_MAP()
};

// The customer completion's number: the decimal value of the leading
// digits as a 64-bit value; FALSE when the text does not begin with a digit.
BOOL Gf_CustomerNumberValue(LPCTSTR pszText, long long& nValue);
