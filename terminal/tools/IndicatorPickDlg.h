#pragma once
// CIndicatorPickDlg (template 281): a modal list of the store's indicator
// formulas (kind 0) in store order, from which the user chooses one by name
// (the quote pane's indicator column).
#include "Dialog.h"
#include "ListCtrl.h"
#include "String.h"

class CDataExchange;

class CIndicatorPickDlg : public CDialog
{
public:
    explicit CIndicatorPickDlg(CWnd* pParent = NULL);
    virtual ~CIndicatorPickDlg();

    // The confirmed name; empty until a choice is confirmed.
    CString GetSelectedName() const { return m_strName; }

    CListCtrl m_List; // 1210

    virtual void OnOK() override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strName;
};

// The picker run modally over the parent: TRUE with the chosen name, FALSE
// when cancelled (the program's quote-pane host answers with it).
BOOL Gf_PickIndicator(CWnd* pParent, CString& strName);
