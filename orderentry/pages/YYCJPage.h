#pragma once
// CYYCJPage: page "&B预约出金" (dialog 200) of the main sheet; the sheet
// constructs, places and destroys it.
#include "TradePage.h"
#include "TransferParts.h"

class CYYCJPage : public CTradePage
{
    DECLARE_DYNCREATE(CYYCJPage)
public:
    CYYCJPage();
    CYYCJQueryDlg m_queryDlg;
    CYYCJApplyDlg m_applyDlg;
};
