#pragma once
// What the fund transfer, transfer query and reserved-withdrawal pages
// share: the child dialog of a tab (Escape swallowed, Enter to the next
// control), the page that holds two of them under a tab control, the
// amount check, the fields of the result rows, the main sheet's hint.
#include "Dialog.h"
#include "ListCtrl.h"
#include "String.h"
#include "TabCtrl.h"
#include "TradePage.h"

// Texts of the transfer pages.
#define TRANSFER_TEXT_AMOUNT_EMPTY "转账金额不能为空！"
#define TRANSFER_TEXT_AMOUNT_BAD   "转账金额不能为0或者格式不对！"
#define TRANSFER_TEXT_CODE_EMPTY   "银行代码不能为空！"
#define TRANSFER_TEXT_NOT_SENT     "转帐请求没有发出或没有收到回执"

// The main sheet's hint button (137), found from any window inside the sheet.
void Gf_SetSheetHint(CWnd* pInside, LPCTSTR pszText);
// An amount a transfer or a withdrawal may carry: digits with at most one
// point and at most two digits after it, at least one digit, above 0.
BOOL Gf_IsTransferAmount(LPCTSTR pszText);
// Field n (from 1) of a result row whose last field has no separator after it.
CString Gf_RowField(const CString& strRow, int n);
// Appends a row of nColumns columns to the list: column i shows field
// pFields[i] of the result row, or field i + 1 without a map. Returns the
// index of the new row.
int Gf_AppendRowFields(CListCtrl& list, const CString& strRow, int nColumns, const int* pFields = nullptr);
// Today's local date as "%Y%m%d" (the framework's clock).
CString Gf_TodayText();
// Report-view list: extended styles and columns (title, width, LVCFMT_*).
struct TransferColumn
{
    LPCTSTR pszTitle;
    int nWidth;
    int nFormat;
};
void Gf_SetupTransferList(CListCtrl& list, const TransferColumn* pColumns, int nColumns);
// Gives row n the selected and focused state.
void Gf_SelectListRow(CListCtrl& list, int nRow);
// A dialog's client rectangle less margins given in its dialog units, so
// that what is placed there keeps its place beside the template's controls
// whatever the screen's resolution and font.
CRect Gf_InsetByDialogUnits(const CDialog& dialog, int nLeft, int nTop, int nRight, int nBottom);

// A child dialog under a tab of a transfer page.
class CTransferChildDlg : public CDialog
{
public:
    explicit CTransferChildDlg(UINT nIDTemplate);
    // Made current by its page (tab change, page activation).
    virtual void Activate() = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Enter moves the focus to the next control.
    void OnOK() override;
    // Escape never ends the child dialog.
    void OnCancel() override;

    void SetHint(LPCTSTR pszText) { Gf_SetSheetHint(this, pszText); }
    void EnableItem(int nID, BOOL bEnable);
    int FocusId() const;
    CString ItemText(int nID) const;
    UINT m_nIDTemplate;
};

// A page with a tab control and two child dialogs, one per tab.
class CTabbedTransferPage : public CTradePage
{
public:
    CTabbedTransferPage(UINT nIDTemplate, LPCTSTR pszCaption, int nTabId, LPCTSTR pszTab0, LPCTSTR pszTab1);
    CTabCtrl m_tab;
    int m_nTabId;
    CString m_strTabs[2];

    // The dialog of tab 0 and tab 1.
    virtual CTransferChildDlg* GetTabDialog(int nTab) = 0;
    // Activate of the dialog of the current tab.
    void SetUp();
    int GetCurrentTab() const;
    // Shows tab n's dialog as a user's tab change does.
    void SelectTab(int nTab);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PlaceDialogs();
    void OnTabChange(NMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
};
