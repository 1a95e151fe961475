// The quote terminal Quovex: its one application object.
#include "CodeInput.h"
#include "Coordinator.h"
#include "FrameIds.h"
#include "GraphPane.h"
#include "MarketStatPane.h"
#include "NewsPane.h"
#include "QuotePane.h"
#include "QuotePaneHost.h"
#include "IndicatorPickDlg.h"
#include "QuovexApp.h"
#include "GroupDialogServices.h"
#include "NewsServices.h"
#include "ToolsServices.h"
#include "NeighbourServices.h"
#include "PaneServices.h"
#include "StkInfoDlg.h"
#include "AboutDlg.h"
#include "GlobalHooks.h"
#include "SelfFormulaMgr.h"
#include "SmallChartDlgs.h"

CQuovexApp theApp;

namespace
{
// The pane kinds a page file names are made by class name: the program keeps
// their classes linked in.
CRuntimeClass* const s_paneClasses[] = {RUNTIME_CLASS(CQuotePane), RUNTIME_CLASS(CMarketStatPane),
                                        RUNTIME_CLASS(CGraphPane), RUNTIME_CLASS(CNewsPane)};

// What the quote panes ask of the main frame: the link toggle (the frame's
// own command) and a goods opened as a chart with its group.
class CProgramQuotePaneHost : public CQuotePaneHost
{
public:
    void ToggleLinkWnd() override
    {
        if (CWnd* pFrame = AfxGetMainWnd())
            pFrame->SendMessage(WM_COMMAND, ID_FRAME_LINK_PANES);
    }
    void OpenChart(WORD wGoodsId, CGoodsGroupItem* pGroup, int nGraphType) override
    {
        if (CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd()))
            pFrame->OpenChart((short)wGoodsId, pGroup, nGraphType);
    }
    BOOL PickIndicator(CWnd* pParent, CString& strName) override { return Gf_PickIndicator(pParent, strName); }
} s_quotePaneHost;

// The frame's destructor: the company background window and the stock selection dialog.
void DeleteCompanyDialogs()
{
    Gf_DeleteStkInfoDlg();
    Gf_DeleteStockSelectDialog();
}

// The main frame takes the code-entry popup from the quote library.
struct ProgramServices
{
    ProgramServices()
    {
        (void)s_paneClasses;
        Gf_CodeInputServiceSource = Gf_GetCodeInputService;
        // The quote panes' group choices and the frame's answers about groups.
        Gf_QuoteSelectGroupsByDialog = Gf_SelectGroupsByListDialog;
        Gf_SelectTitleGroupByDialog = Gf_SelectTitleGroupByListDialog;
        Gf_QuoteHasGroupRight = Gf_IsGroupExchangeValid;
        Gf_QuoteIsMarketRequest = Gf_IsMarketGroupRequest;
        Gf_SetQuotePaneHost(&s_quotePaneHost);
        // The news database manager's hooks and the frame's clear command.
        Gf_InstallNewsServices();
        // The analysis tools' hooks: the analysis-line store of start and exit among them.
        Gf_InstallToolsServices();
        // The chart pane's line-kind and value dialogs, the frame's period length.
        Gf_InstallPaneDialogs();
        // The chart presets of the colour styles.
        Gf_SetGraphSysStyle = Gf_CopyGraphSysStyle;
        g_NeighbourServices.pfnDeleteCompanyDialogs = DeleteCompanyDialogs;
        // The formula store: made at the start, deleted at the exit; the
        // frame's formula lookup and the version list's library object.
        g_GlobalObjectHooks.pfnHasFormulaStore = Gf_HasFormulaStore;
        g_GlobalObjectHooks.pfnCreateFormulaStore = Gf_CreateFormulaStore;
        g_GlobalObjectHooks.pfnDeleteFormulaStore = Gf_DeleteFormulaStore;
        g_NeighbourServices.pfnFindFormula = Gf_FindStoredFormula;
        Gf_GetFormulaIndicator = Gf_GetStoreAnalysis;
    }
} s_programServices;
} // namespace
