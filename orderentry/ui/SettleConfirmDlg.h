#pragma once
// The settlement statement confirmation ("结帐单确认"): shows the statement
// and lets a self-service customer state agreement before the start goes
// on. The dialog sends nothing; its caller acts on the result.
//
// Modes (g_SettleFlag): '1' no choice is shown; '2' the customer must agree
// ("确认" is enabled only with "认可"); any other: the choice is shown but
// not required.
#include "CantrelIds.h"
#include "SizingDialog.h"
#include "String.h"

class CSettleConfirmDlg : public cdxCSizingDialog
{
public:
    enum
    {
        IDD = IDD_SETTLE_CONFIRM
    };

    explicit CSettleConfirmDlg(CWnd* pParent = NULL);
    ~CSettleConfirmDlg() override;

    // -1 nothing chosen, 0 "认可", 1 "不认可".
    int m_nChoice;
    CString m_strStatement;
    HICON m_hIcon;

    BOOL OnInitDialog() override;
    // "确认" enabled exactly when "认可" is chosen; no choice changes nothing.
    void UpdateOkButton();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnChoice();
    DECLARE_MESSAGE_MAP()
};
