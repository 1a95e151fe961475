#pragma once
// CPreOrderFillDlg: dialog 212 "预埋单补填数量、价格", where the user completes
// the quantity or price of a stored order before it is sent.
#include "Dialog.h"
#include "String.h"
#include "TradeRecords.h"

class CPreOrderFillDlg : public CDialog
{
public:
    explicit CPreOrderFillDlg(CWnd* pParent = nullptr);

    // A copy of the entry; the two texts the dialog returns.
    TradeOrder m_order;
    CString m_strQuantity;
    CString m_strPrice;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()
};
