#pragma once
// CZZ: page "&9转帐" (dialog 193) of the main sheet: the bank-futures and
// the securities-futures transfer dialogs under a tab control (1252).
#include "TransferDlg.h"

class CZZ : public CTabbedTransferPage
{
    DECLARE_DYNCREATE(CZZ)
public:
    CZZ();
    CYQZZDlg m_bankDlg;
    CZQZZDlg m_securitiesDlg;
    CTransferChildDlg* GetTabDialog(int nTab) override;

protected:
    DECLARE_MESSAGE_MAP()
};
