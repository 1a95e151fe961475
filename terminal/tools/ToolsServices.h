#pragma once
// The analysis tools' answers to the hooks of the terminal's other parts: the
// program calls Gf_InstallToolsServices once before its start (the shell and
// the charts never link the tools themselves).

class CWnd;

// Fills the hooks: the analysis-line store made at start-up into
// GpAnalysisMgr and deleted at the exit, and the store entries of
// g_NeighbourServices that the charts and the chart pane call; the
// stock-selection requester made after the formula store into
// g_pStockSelectRequester and deleted at the exit, and the frame's selection
// request (pfnSendSelectRequest) and the requester's result hook (results to
// the dialog or to the frame that asked); the stock selection dialog's maker
// (pfnCreateStockSelectDialog); the frame's formula manager
// (pfnRunFormulaManageDialog); the trading-system test (pfnRunSysTestDialog).
void Gf_InstallToolsServices();

// The stock selection dialog of the frame's command 50003: made into
// g_pStockSelectDlg (not shown) and, at the frame's destruction, freed,
// destroyed and deleted. Both fill nothing of the frame themselves: the
// program's company-dialog deleter calls Gf_DeleteStockSelectDialog.
CWnd* Gf_CreateStockSelectDialog(CWnd* pParent);
void Gf_DeleteStockSelectDialog();
