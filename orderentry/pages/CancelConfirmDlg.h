#pragma once
// CCancelConfirmDlg: dialog 145 "确认撤单", where the user types the number
// of the order to cancel (an unsigned decimal number).
#include "Dialog.h"

class CCancelConfirmDlg : public CDialog
{
public:
    explicit CCancelConfirmDlg(CWnd* pParent = nullptr);
    ~CCancelConfirmDlg() override;

    DWORD m_dwOrderNo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
