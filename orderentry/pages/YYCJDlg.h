/*
 * Declares the message texts and the two child dialogs through which a customer files, withdraws
 * and looks up reserved withdrawals. Both dialogs derive from CTransferChildDlg and show rows that
 * live outside them, reached through CStringList pointers, in list controls of their own. The main
 * sheet drives them from outside: it calls FillList, FillBankList, FillRequestList, QueryRequests
 * and SetWithdrawable on them.
 */
#pragma once
// The two dialogs of the reserved-withdrawal page: the query of a day's
// requests (CYYCJQueryDlg) and, in customer self-service mode, filing and
// withdrawing the day's requests (CYYCJApplyDlg). Right 'Y'.
#include "StringList.h"
#include "TransferCommon.h"
#include "TransferIds.h"

#define YYCJ_TEXT_DATE_EMPTY      "查询日期不能为空！"
#define YYCJ_TEXT_DATE_FORMAT     "查询日期格式错误！应为YYYYMMDD"
#define YYCJ_TEXT_ACCOUNT_EMPTY   "银行帐号不能为空！"
#define YYCJ_TEXT_NO_BANK         "没有对应的银行设置,无法完成预约出金操作!"
#define YYCJ_TEXT_NO_BANK_CHOSEN  "没有没有对应的银行设置,无法完成预约出金操作!!"
#define YYCJ_TEXT_NOTHING_TO_UNDO "没有可以撤销的预约出金请求!"
// A format text with one %s: the wording of the request's state has to be passed as a string
// argument.
#define YYCJ_TEXT_STATE_REFUSED   "不允许撤销%s状态的预约出金请求!"

class CYYCJQueryDlg : public CTransferChildDlg
{
public:
    CYYCJQueryDlg();
    CStringList* m_pRows; // g_ReservedQueryRows, set at set-up
    CListCtrl m_list;

    void FillList();
    void EnableInput();
    void DisableInput();
    void Activate() override;
    void SetQueryFields(LPCTSTR pszCustomer, LPCTSTR pszSerial, LPCTSTR pszDate);
    void OnQuery();
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

class CYYCJApplyDlg : public CTransferChildDlg
{
public:
    CYYCJApplyDlg();
    CListCtrl m_bankList;
    CListCtrl m_requestList;
    CStringList* m_pBankRows;    // g_ReservedBankRows
    CStringList* m_pRequestRows; // g_ReservedRequestRows
    CString m_strWithdrawable;

    void FillBankList();
    void FillRequestList();
    int QueryRequests();
    void SetWithdrawable(LPCTSTR pszText);
    void EnableInput();
    void DisableInput();
    void Activate() override;
    static BOOL IsAmountText(LPCTSTR pszText);
    // In MFC the default OnOK of a dialog ends it; this override decides what Enter does here
    // instead.
    void OnOK() override;
    void OnConfirm();
    void OnCancelRequest();
    void OnRefresh();
    void OnRefreshWithdrawable();
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableActions(BOOL bEnable);
    void FillFromBankRow(int nRow);
    void AskWithdrawable(const CString& strCustomer, const CString& strBankCode);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    void OnBankDblClk(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
