#pragma once
// CQYQZZPage: the bank-futures transfer query as a resizable page of its
// own (dialog 154). The main sheet shows CCXZZPage instead; this page lives
// in whatever sheet creates it, and its list is rebuilt from
// g_TransferRows when a filter box is clicked.
#include "SizingPropSheet.h"
#include "StringList.h"
#include "TransferCommon.h"
#include "TransferIds.h"

class CQYQZZPage : public cdxCSizingPropPage
{
    DECLARE_DYNCREATE(CQYQZZPage)
public:
    CQYQZZPage();
    ~CQYQZZPage() override;

    CStringList* m_pRows; // g_TransferRows, set at set-up
    CListCtrl m_list;
    // Exchanged values.
    CString m_strStartDate;
    int m_nFailed, m_nDone, m_nUndone;
    CString m_strCustomer, m_strSerial, m_strEndDate;

    void FillTransferList();
    BOOL IsStatusShown(const CString& strState) const;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableInput();
    void DisableInput();
    void OnFilter();
    DECLARE_MESSAGE_MAP()
};
