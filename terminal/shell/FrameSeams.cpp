/*
 * Lets the market data model call back into the main frame. One static object implements the price
 * shell, the alarm check and the group services, and passes the calls on to the frame's page,
 * stock bar and board menu entries, to the group dialog functions or to the alarm function of
 * g_NeighbourServices. Gf_InstallFrameSeams puts that object into the service slots and keeps what
 * they held before; Gf_RemoveFrameSeams puts the former services back. The object's frame pointer
 * also tells whether it is installed, so one frame holds the slots at a time.
 */
#include "FrameSeams.h"
#include "Coordinator.h"
#include "GroupDialogServices.h"
#include "GroupServices.h"
#include "ModelServices.h"
#include "NeighbourServices.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "Portvale.h"

namespace
{
class CFrameModelServices : public CPriceShellService, public CAlarmCheckService, public IGroupServices
{
public:
    // Set from installation to removal and NULL otherwise. The page, ticker and board entry
    // methods use it without a test, so they may be called only in between.
    CCoordinator* m_pFrame = NULL;
    CPriceShellService* m_pOldPrice = NULL;
    CAlarmCheckService* m_pOldAlarm = NULL;
    IGroupServices* m_pOldGroups = NULL;

    // ---- Price shell ----
    BOOL GetPageGoodsIds(CWordArray& arIds) override { return m_pFrame->GetPageGoodsIds(arIds); }
    BOOL IsGoodsAbsent(WORD wGoodsId) override { return m_pFrame->GetStockBar()->IsGoodsAbsent(wGoodsId); }
    // A quote list pane is a pane of the quote type that offers the quote operations.
    static IQuotePaneOperations* QuoteOperations(CWnd* pWnd)
    {
        // The cast gives NULL for a NULL window and for one that is not a CPane, so callers need
        // no test of their own.
        CPane* pPane = dynamic_cast<CPane*>(pWnd);
        if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_QUOTE)
            return NULL;
        return dynamic_cast<IQuotePaneOperations*>(pPane);
    }
    BOOL IsQuotePane(CWnd* pWnd) override { return QuoteOperations(pWnd) != NULL; }
    void RefreshOfflineQuotes(CWnd* pPane) override
    {
        if (IQuotePaneOperations* pQuote = QuoteOperations(pPane))
            pQuote->RefreshOfflineQuotes();
    }
    void RefreshQuotes(CWnd* pPane) override
    {
        if (IQuotePaneOperations* pQuote = QuoteOperations(pPane))
            pQuote->RefreshQuotes();
    }

    // ---- Alarm check ----
    void CheckAlarms(CGoodsPriceExItem* pItem) override
    {
        // Tested at the call as well, since installation saw the pointer only as it was then.
        if (g_NeighbourServices.pfnCheckAlarms != NULL)
            g_NeighbourServices.pfnCheckAlarms(pItem);
    }

    // ---- Group services: the group dialogs; the board entries are the frame's ----
    BOOL RunTitleGroupDialog(CGroupManager* pManager, CTitleGroupItem* pGroup, LPCTSTR lpszName,
                             CGroupDialogResult& result) override
    {
        return Gf_RunTitleGroupDialog(pManager, pGroup, lpszName, result);
    }
    BOOL RunGoodsGroupDialog(CGroupManager* pManager, CGoodsGroupItem* pGroup, LPCTSTR lpszName,
                             const CWordArray* pPresetGoods, CGroupDialogResult& result) override
    {
        return Gf_RunGoodsGroupDialog(pManager, pGroup, lpszName, pPresetGoods, result);
    }
    BOOL RunUserGroupsDialog(UINT nTemplate, CString& strName) override
    {
        return Gf_RunUserGroupsDialog(nTemplate, strName);
    }
    BOOL RunGroupTransferDialog(CGroupManager* pManager, CWnd* pSourcePane, CString& strName) override
    {
        return Gf_RunGroupTransferDialog(pManager, pSourcePane, strName);
    }
    void AddBoardMenuEntry(LPCTSTR lpszName) override { m_pFrame->AddBoardMenuEntry(lpszName); }
    void RemoveBoardMenuEntry(LPCTSTR lpszName) override { m_pFrame->RemoveBoardMenuEntry(lpszName); }
    void RenameBoardMenuEntry(LPCTSTR lpszOldName, LPCTSTR lpszNewName) override
    {
        m_pFrame->RenameBoardMenuEntry(lpszOldName, lpszNewName);
    }
    void RefreshPanesOfGroup(LPCTSTR lpszName) override
    {
        if (lpszName == NULL)
            return;
        CPage* pPage = m_pFrame->GetPage();
        for (int i = 0; i < pPage->GetSplitterCount(); i++)
            for (int j = 0; j < pPage->GetPaneCount(i); j++)
            {
                IQuotePaneOperations* pQuote = QuoteOperations(pPage->GetPaneAt(i, j));
                // The names are compared without regard to case, so "Metals" also reloads a pane
                // that shows "METALS".
                if (pQuote != NULL && pQuote->GetGoodsGroupName().CompareNoCase(lpszName) == 0)
                    pQuote->ReloadGoodsGroup();
            }
    }
    BOOL IsValidExchange(BYTE byExchange) override
    {
        return GpPortvale != NULL && GpPortvale->IsValidExchange(byExchange);
    }
};

CFrameModelServices s_services;
} // namespace

void Gf_InstallFrameSeams(CCoordinator* pFrame)
{
    // A second installation must not run: it would store the object itself as the old service, and
    // removal would then put it back into its own slot.
    if (pFrame == NULL || s_services.m_pFrame != NULL)
        return;
    s_services.m_pFrame = pFrame;
    s_services.m_pOldPrice = GpPriceShellService;
    GpPriceShellService = &s_services;
    s_services.m_pOldAlarm = GpAlarmCheckService;
    // The alarm slot is taken only if the alarm function is set by now; one that is set later does
    // not get the slot.
    if (g_NeighbourServices.pfnCheckAlarms != NULL)
        GpAlarmCheckService = &s_services;
    s_services.m_pOldGroups = Gf_SetGroupServices(&s_services);
}

void Gf_RemoveFrameSeams(CCoordinator* pFrame)
{
    if (pFrame == NULL || s_services.m_pFrame != pFrame)
        return;
    // A slot is given back only while it still holds this object, so a service put there
    // afterwards stays.
    if (GpPriceShellService == &s_services)
        GpPriceShellService = s_services.m_pOldPrice;
    if (GpAlarmCheckService == &s_services)
        GpAlarmCheckService = s_services.m_pOldAlarm;
    if (Gf_GetGroupServices() == &s_services)
        Gf_SetGroupServices(s_services.m_pOldGroups);
    s_services.m_pFrame = NULL;
}
