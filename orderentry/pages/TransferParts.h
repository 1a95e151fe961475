#pragma once
// The dialogs the transfer, transfer-query and reserved-withdrawal pages
// hold. In this form they are call recorders with the state the sheet and
// the dispatcher read (enabled by the rights, the texts set, the list the
// sheet empties); their windows come with the pages' own work.
#include "String.h"

#include <vector>

class CTransferPart
{
public:
    explicit CTransferPart(char chRight = 0) : m_chRight(chRight), m_bEnabled(FALSE) {}
    virtual ~CTransferPart() {}

    std::vector<CString> m_calls;
    void RecordCall(LPCTSTR pszCall) { m_calls.push_back(CString(pszCall)); }

    // Enabled when the rights string holds the part's letter.
    void ApplyRights();
    BOOL IsEnabled() const { return m_bEnabled; }

    char m_chRight;
    BOOL m_bEnabled;
};

// Bank-futures (right 'C') and securities-futures (right 'Q') transfer dialogs.
class CYQZZDlg : public CTransferPart
{
public:
    CYQZZDlg() : CTransferPart('C') {}
    CString m_strLocalInfo, m_strBankInfo, m_strWithdrawable;
    void SetLocalInfo(LPCTSTR pszText);
    void SetBankInfo(LPCTSTR pszText);
    void FillBankList() { RecordCall("FillBankList"); }
};

class CZQZZDlg : public CTransferPart
{
public:
    CZQZZDlg() : CTransferPart('Q') {}
    CString m_strLocalInfo, m_strSecuritiesInfo, m_strWithdrawable;
    void SetLocalInfo(LPCTSTR pszText);
    void SetSecuritiesInfo(LPCTSTR pszText);
    void FillBankList() { RecordCall("FillBankList"); }
};

// The transfer query dialogs, each with a list the sheet empties.
class CYQZZQueryDlg : public CTransferPart
{
public:
    CYQZZQueryDlg() : CTransferPart('C') {}
    void FillList() { RecordCall("FillList"); }
    void EmptyList() { RecordCall("EmptyList"); }
};

class CZQZZQueryDlg : public CTransferPart
{
public:
    CZQZZQueryDlg() : CTransferPart('Q') {}
    void FillList() { RecordCall("FillList"); }
    void EmptyList() { RecordCall("EmptyList"); }
};

// The reserved withdrawals: the query dialog and the request dialog.
class CYYCJQueryDlg : public CTransferPart
{
public:
    void FillList() { RecordCall("FillList"); }
};

class CYYCJApplyDlg : public CTransferPart
{
public:
    CString m_strWithdrawable;
    void FillBankList() { RecordCall("FillBankList"); }
    void FillRequestList() { RecordCall("FillRequestList"); }
    void QueryRequests() { RecordCall("QueryRequests"); }
};
