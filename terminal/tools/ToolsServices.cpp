/*
 * Connects the analysis tools to the rest of the terminal through function pointers, so that
 * callers need no direct link to them. Gf_InstallToolsServices stores the functions in the shared
 * hook tables, and calls then arrive through those pointers. The functions work on global objects:
 * the analysis store, the stock-selection requester and the stock selection dialog. The store and
 * the requester are made and deleted by hooks of their own, and the entries that use them do
 * nothing or return FALSE while the object does not exist.
 */
#include "ToolsServices.h"

#include "AlarmManager.h"
#include "AnalysisMgr.h"
#include "DialogHelpers.h"
#include "FormulaManageDlg.h"
#include "GlobalHooks.h"
#include "NeighbourServices.h"
#include "SelectIds.h"
#include "StockSelectDlg.h"
#include "StockSelectRequester.h"
#include "SysTestDlg.h"
#include "TrendAlarmDlg.h"

namespace
{
void CreateAnalysisStore()
{
    // A second call keeps the existing store and the lines in it.
    if (GpAnalysisMgr == NULL)
        GpAnalysisMgr = new CAnalysisMgr;
}

void DeleteAnalysisStore()
{
    delete GpAnalysisMgr;
    // Cleared so that the line functions below see that the store is gone, and a later create
    // makes a new one.
    GpAnalysisMgr = NULL;
}

BOOL AddAnalysisLine(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind)
{
    // The && stops before the call when there is no store, and turns the answer into plain 0 or 1.
    return GpAnalysisMgr != NULL && GpAnalysisMgr->AddLine(wGoodsId, nPeriod, pRecord, pPoints, nKind);
}

BOOL SetAnalysisLine(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind,
                     int nIndex)
{
    return GpAnalysisMgr != NULL && GpAnalysisMgr->SetLine(wGoodsId, nPeriod, pRecord, pPoints, nKind, nIndex);
}

BOOL RemoveAnalysisLine(WORD wGoodsId, int nPeriod, int nKind, int nIndex)
{
    return GpAnalysisMgr != NULL && GpAnalysisMgr->RemoveLine(wGoodsId, nPeriod, nKind, nIndex);
}

BOOL RemoveAnalysisLines(WORD wGoodsId, int nPeriod, int nKind)
{
    return GpAnalysisMgr != NULL && GpAnalysisMgr->RemoveLines(wGoodsId, nPeriod, nKind);
}

BOOL LookupAnalysisLines(WORD wGoodsId, int nPeriod, CPtrArray** ppPoints, CWordArray** ppFlags, CPtrArray** ppRecords)
{
    CAnalysisObject* pObject = NULL;
    // On this return the caller's three pointers have not been written, so they may be used only
    // after TRUE.
    if (GpAnalysisMgr == NULL || !GpAnalysisMgr->Lookup(wGoodsId, nPeriod, &pObject))
        return FALSE;
    return pObject->GetLineArrays(ppPoints, ppFlags, ppRecords);
}

void CreateStockSelectRequester()
{
    if (g_pStockSelectRequester == NULL)
        g_pStockSelectRequester = new CStockSelectRequester;
}

void DeleteStockSelectRequester()
{
    delete g_pStockSelectRequester;
    g_pStockSelectRequester = NULL;
}

// The frame's selection by one stored formula: the goods and the formulas,
// nothing else (no background query, quote rows or indicator, flags 0, no dates).
void SendSelectRequest(const CWordArray& arGoods, CPtrArray& arFormulas, CWnd* pResultWnd)
{
    if (g_pStockSelectRequester == NULL)
        return;
    // The caller's goods list is const while the request is given a pointer to a modifiable array,
    // so a local copy is passed. The formulas go in as the caller's own array.
    CWordArray arCopy;
    arCopy.Copy(arGoods);
    g_pStockSelectRequester->SendSelectRequest(&arCopy, NULL, NULL, &arFormulas, NULL, NULL, 0, NULL, NULL, pResultWnd);
}
// The frame's command 50004: the formula manager on the indicators, modal,
// without a parent.
void RunFormulaManageDialog()
{
    CFormulaManageDlg dlg(IDD_FORMULA_MANAGE, FORMULA_KIND_INDICATOR, NULL);
    dlg.DoModal();
}
} // namespace

CWnd* Gf_CreateStockSelectDialog(CWnd* pParent)
{
    // Only one dialog exists at a time: while its window lives, a further call returns it and
    // ignores pParent.
    if (g_pStockSelectDlg != NULL && g_pStockSelectDlg->GetSafeHwnd() != NULL)
        return g_pStockSelectDlg;
    // Reached with an object left over whose window is gone; it is deleted before the new one
    // takes its place.
    Gf_DeleteStockSelectDialog();
    CStockSelectDlg* pDialog = new CStockSelectDlg(NULL);
    if (!pDialog->Create(IDD_STOCK_SELECT, pParent))
    {
        // The global pointer is set only after the window has been made, so a failed Create leaves
        // it NULL and the object is deleted here.
        delete pDialog;
        return NULL;
    }
    // Over the window that opened it, wholly on the screen.
    Gf_PlaceToolWindow(pDialog, pParent, TOOL_WINDOW_CENTRE);
    g_pStockSelectDlg = pDialog;
    return pDialog;
}

void Gf_DeleteStockSelectDialog()
{
    if (g_pStockSelectDlg == NULL)
        return;
    // The items are freed first, while the dialog object and any window it has still exist; the
    // object itself goes last.
    g_pStockSelectDlg->FreeItems();
    if (g_pStockSelectDlg->GetSafeHwnd() != NULL)
        g_pStockSelectDlg->DestroyWindow();
    delete g_pStockSelectDlg;
    g_pStockSelectDlg = NULL;
}

// The pointers must be in place before the first call through them. The functions of the unnamed
// namespace can be reached from outside only this way, so a new one needs its line here.
void Gf_InstallToolsServices()
{
    g_NeighbourServices.pfnCreateStockSelectDialog = Gf_CreateStockSelectDialog;
    g_NeighbourServices.pfnRunFormulaManageDialog = RunFormulaManageDialog;
    g_NeighbourServices.pfnRunSysTestDialog = Gf_RunSysTestDialog;
    g_GlobalObjectHooks.pfnCreateStockSelectRequester = CreateStockSelectRequester;
    g_GlobalObjectHooks.pfnDeleteStockSelectRequester = DeleteStockSelectRequester;
    g_NeighbourServices.pfnSendSelectRequest = SendSelectRequest;
    g_pfnStockSelectResult = Gf_HandStockSelectResult;
    g_NeighbourServices.pfnCreateAnalysisStore = CreateAnalysisStore;
    g_NeighbourServices.pfnDeleteAnalysisStore = DeleteAnalysisStore;
    g_NeighbourServices.pfnAddAnalysisLine = AddAnalysisLine;
    g_NeighbourServices.pfnSetAnalysisLine = SetAnalysisLine;
    g_NeighbourServices.pfnRemoveAnalysisLine = RemoveAnalysisLine;
    g_NeighbourServices.pfnRemoveAnalysisLines = RemoveAnalysisLines;
    g_NeighbourServices.pfnLookupAnalysisLines = LookupAnalysisLines;
    // The alarm modules fill their own hooks, including those for the alarm dialogs.
    Gf_InstallAlarmServices();
    Gf_InstallAlarmDialogServices();
}
