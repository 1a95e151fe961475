#pragma once
// The account part of a bank or securities transfer form, shared by the
// transfer dialogs of the fund transfer page and the bank-futures transfer
// page: the customer's transfer accounts in a list, a chosen row's bank code
// and account, the withdrawable funds asked for, the Enter rules, the amount
// check and the clearing after a send.
#include "Dialog.h"
#include "ListCtrl.h"
#include "String.h"
#include "StringList.h"

// The controls of a transfer form.
struct TransferDlgIds
{
    int nCustomer, nKind, nSourcePassword, nBankPassword, nAmount, nList, nSend;
    int nLocal, nState, nWithdrawable, nBankCode, nBankAccount;
};

class CTransferForm
{
public:
    // pKeptWithdrawable: where the form keeps the withdrawable text while
    // its window may not exist (nullptr: only the box).
    CTransferForm(CDialog& dialog, CListCtrl& list, const TransferDlgIds& ids, CString* pKeptWithdrawable);

    // The rows of the bank-account answer whose kind (field 6) is one of the
    // letters: customer, bank code, bank name, account. A single answer row
    // shown fills bank code and account and asks for its withdrawable funds;
    // else both are emptied.
    void FillBankList(const CStringList& rows, LPCTSTR pszRowKinds);
    void SetWithdrawable(LPCTSTR pszText);
    // The withdrawable funds of a customer's account ('z').
    void AskWithdrawable(const CString& strCustomer, const CString& strBankCode);
    // Bank code and account of a row.
    void FillFromRow(int nRow);
    // The control with the focus, 0 for none of the form's.
    int FocusId() const;
    CString ItemText(int nID) const;

    // Enter: on the customer edit the customer must be known (else the focus
    // goes back to it, its text selected with bSelectAll, and FALSE) and its
    // accounts are asked for; on the bank password of a balance query the
    // single row is passed or the first row selected; on the amount row 0
    // is taken. Then the focus moves on and TRUE.
    BOOL Enter(BOOL bBalanceQuery, BOOL bSelectAll);
    // A double click takes the row only when it is the typed customer's.
    void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    // A row that becomes selected is taken.
    void OnListItemChanged(NMHDR* pNotify, LRESULT* pResult);

    // A transfer (any kind but the balance query "05") needs an amount above
    // 0 with at most two decimals: else the message, the focus on the amount
    // and FALSE. The balance query carries "0.00".
    BOOL CheckAmount(const CString& strKind, CString& strAmount);
    // After a send: amount and both passwords emptied; the focus to the kind
    // in self-service mode, else to the customer (its text selected with
    // bSelectAll).
    void ClearAfterSend(BOOL bSelectAll);

private:
    void TakeRow(int nRow);

    CDialog& m_dialog;
    CListCtrl& m_list;
    const TransferDlgIds& m_ids;
    CString* m_pKeptWithdrawable;
};
