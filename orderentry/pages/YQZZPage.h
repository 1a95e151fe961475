#pragma once
// CYQZZPage: the bank-futures transfer as a resizable page of its own
// (dialog 153), with the amount in a CDigitEdit. The main sheet shows CZZ
// instead; this page lives in whatever sheet creates it. Its account list,
// Enter rules and amount check are the transfer dialog's (CTransferForm).
#include "ComboBox.h"
#include "DigitEdit.h"
#include "SizingPropSheet.h"
#include "StringList.h"
#include "TransferCommon.h"
#include "TransferForm.h"
#include "TransferIds.h"

#define YQZZPAGE_TEXT_ACCOUNT_EMPTY "银行账号不能为空！"

class CYQZZPage : public cdxCSizingPropPage
{
    DECLARE_DYNCREATE(CYQZZPage)
public:
    CYQZZPage();
    ~CYQZZPage() override;

    CListCtrl m_list;
    CComboBox m_kind;
    CDigitEdit m_amount;
    // Exchanged values.
    CString m_strCustomer, m_strFundPassword, m_strAmount, m_strBankCode, m_strBankAccount, m_strBankPassword;
    int m_nKind;
    CStringList* m_pRows; // g_BankAccountRows, set at set-up
    // The account list, the Enter rules and the send's shared checks (the
    // transfer dialog's).
    CTransferForm m_form;

    // The account list from g_BankAccountRows by the transfer dialog's rule.
    void FillBankList();
    void SetLocalInfo(LPCTSTR pszText);
    void SetBankInfo(LPCTSTR pszText);
    // The kind code of the chosen index: 0 "01", 1 "02", else "05".
    CString KindCode() const;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void ApplyAmountRule();
    void Send();
    void OnKindChosen();
    void OnListDblClk(NMHDR* pNotify, LRESULT* pResult);
    void OnListItemChanged(NMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
