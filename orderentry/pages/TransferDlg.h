#pragma once
// The two dialogs of the fund transfer page: bank-futures (CYQZZDlg, right
// 'C') and securities-futures (CZQZZDlg, right 'Q'). One form and one code:
// the customer, the kind, the passwords and the amount, one of the
// customer's transfer accounts, the send; the boxes show the local receipt,
// the bank's or the securities side's state and the withdrawable funds.
#include "StringList.h"
#include "TransferCommon.h"
#include "TransferForm.h"
#include "TransferIds.h"

#define TRANSFER_TEXT_ACCOUNT_EMPTY "银行帐号不能为空！"
#define TRANSFER_TEXT_BALANCE_KIND  "查银行余额"

// The kind texts of a dialog's combo and their kind codes.
struct TransferKind
{
    LPCTSTR pszText;
    LPCTSTR pszCode;
};

class CTransferDlg : public CTransferChildDlg
{
public:
    CTransferDlg(UINT nIDTemplate, const TransferDlgIds& ids, char chRight, LPCTSTR pszHint, LPCTSTR pszRowKinds,
                 const TransferKind* pKinds, int nKinds);

    // The rows of the bank-account answer (g_BankAccountRows), set at set-up.
    CStringList* m_pRows;
    CListCtrl m_list;
    const TransferDlgIds m_ids;
    const char m_chRight;
    CString m_strHint;
    CString m_strRowKinds; // the account kind letters shown

    // Kept texts of the three boxes (the window may not exist yet).
    CString m_strLocalInfo, m_strStateInfo, m_strWithdrawable;

    void FillBankList();
    void SetLocalInfo(CString strText);
    void SetWithdrawable(LPCTSTR pszText);
    void ApplyRights();
    void EnableInput();
    void DisableInput();
    void Activate() override;
    static BOOL IsAmountText(LPCTSTR pszText);
    // The kind code of the combo's text; any other text gives "05".
    CString KindCode() const;
    // The send button.
    void OnSend();
    void OnOK() override;
    BOOL OnInitDialog() override;

protected:
    // The input controls (the list and the send or query button too) on or off.
    void EnableInputItems(BOOL bEnable);
    void SetStateInfo(CString strText);
    void SetBox(int nID, const CString& strText);
    // Enabling by the chosen kind (the amount, the password label).
    virtual void ApplyKindRule() = 0;
    // The bank password step of Enter (the balance query only).
    virtual BOOL IsBalanceQuery() const { return FALSE; }
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    void OnKindChange();
    void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    void OnListItemChanged(NMHDR* pNotify, LRESULT* pResult);

    const TransferKind* m_pKinds;
    int m_nKinds;
    // Local box writes, to tell a transfer that never went out.
    int m_nLocalWrites;
    // The account list, the Enter rules and the send's shared checks.
    CTransferForm m_form;
};

class CYQZZDlg : public CTransferDlg
{
public:
    CYQZZDlg();
    void SetBankInfo(CString strText) { SetStateInfo(strText); }
    const CString& GetBankInfo() const { return m_strStateInfo; }

protected:
    void ApplyKindRule() override;
    BOOL IsBalanceQuery() const override;
    DECLARE_MESSAGE_MAP()
};

class CZQZZDlg : public CTransferDlg
{
public:
    CZQZZDlg();
    void SetSecuritiesInfo(CString strText) { SetStateInfo(strText); }
    const CString& GetSecuritiesInfo() const { return m_strStateInfo; }

protected:
    void ApplyKindRule() override;
    DECLARE_MESSAGE_MAP()
};
