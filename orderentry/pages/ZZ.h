#pragma once
// CZZ: page "&9转帐" (dialog 193) of the main sheet; the sheet
// constructs, places and destroys it.
#include "TradePage.h"
#include "TransferParts.h"

class CZZ : public CTradePage
{
    DECLARE_DYNCREATE(CZZ)
public:
    CZZ();
    // The bank-futures and the securities-futures transfer dialogs.
    CYQZZDlg m_bankDlg;
    CZQZZDlg m_securitiesDlg;
    BOOL OnSetActive() override;
    // What activation does: sets both dialogs up again.
    void SetUp();
};
