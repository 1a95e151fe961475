#pragma once
// The analysis tools' answers to the hooks of the terminal's other parts: the
// program calls Gf_InstallToolsServices once before its start (the shell and
// the charts never link the tools themselves).

// Fills the hooks: the analysis-line store made at start-up into
// GpAnalysisMgr and deleted at the exit, and the store entries of
// g_NeighbourServices that the charts and the chart pane call; the
// stock-selection requester made after the formula store into
// g_pStockSelectRequester and deleted at the exit, and the frame's selection
// request (pfnSendSelectRequest); the frame's formula manager
// (pfnRunFormulaManageDialog).
void Gf_InstallToolsServices();
