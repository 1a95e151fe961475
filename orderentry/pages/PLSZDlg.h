#pragma once
// CPLSZDlg: page "&8批量设置" (dialog 175) of the main sheet, with its list 1004 of
// 4 columns. The calls the dispatcher and the sheet make are recorded here
// until the page's own work fills them in.
#include "TradePage.h"
#include "TradeRecords.h"

class CPLSZDlg : public CTradeListPage
{
    DECLARE_DYNCREATE(CPLSZDlg)
public:
    CPLSZDlg();

    void FillGroups();
    // In trader mode enabled with the right 'B', else disabled.
    void ApplyRights();
};
