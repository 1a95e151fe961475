#include "PLSZDlg.h"

#include "TradeLists.h"
#include "TradeSettings.h"
#include "TradeUtil.h"

IMPLEMENT_DYNCREATE(CPLSZDlg, CTradeListPage)

CPLSZDlg::CPLSZDlg() : CTradeListPage(175, "&8批量设置", "Plsz Page", "Plsz Width", 4) {}

void CPLSZDlg::FillGroups()
{
    RecordCall("FillGroups");
}

void CPLSZDlg::ApplyRights()
{
    RecordCall("ApplyRights");
}
