// The main frame's page and pane commands: new quote, chart, news, market
// statistics and empty panes in place of the active one, goods groups shown in
// quote panes, chart types and periods, linking, zoom and the focus between
// panes.
#include "FramePaneCommands.h"
#include "Coordinator.h"
#include "EmptyPane.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "Pane.h"
#include "PaneFactory.h"
#include "PaneOperations.h"
#include "PtrArray.h"
#include "QuovexDoc.h"
#include "TabBar.h"

// Turns commands and goods choices into changes of the page's panes. A command that opens a pane
// makes it by class name in the factory, sets it up through the operations interface found with
// dynamic_cast, and hands it to ReplaceActivePane, which takes over its ownership. ShowGoodsGroup,
// ShowGoodsGroupByName, OpenChart and OpenPeriodChart change a matching active pane in place
// instead. m_QuotePaneParam carries the group choice into OpenQuotePane and lets OnLastQuotePane
// bring it back later. Commands that keep a snapshot take it before the page is reset or a pane is
// replaced.
BOOL g_bSelectResultShown = FALSE;
BOOL g_bNewDefaultPage = FALSE;
PFN_ASK_PERIOD_LENGTH Gf_AskPeriodLength = NULL;

namespace
{
// The wait cursor and the mouse captured by the frame while a pane is replaced.
class CWaitCapture
{
public:
    // SetCursor returns the cursor shown before, which the destructor needs to put it back.
    explicit CWaitCapture(CWnd* pWnd) : m_hOld(::SetCursor(::LoadCursor(NULL, IDC_WAIT)))
    {
        if (pWnd != NULL && pWnd->GetSafeHwnd() != NULL)
            ::SetCapture(pWnd->GetSafeHwnd());
    }
    // Runs on each way out of the scope, early returns included, so no path leaves the mouse
    // captured or the wait cursor on.
    ~CWaitCapture()
    {
        ::ReleaseCapture();
        ::SetCursor(m_hOld);
    }

private:
    HCURSOR m_hOld;
};

// One menu command and the graph type it opens. Two commands may share a type: 10000 and 33774
// both open 110.
struct ChartCommand
{
    UINT nID;
    int nGraphType;
};
// clang-format off
const ChartCommand CHART_COMMANDS[] = {
    {10000, 110}, {33774, 110}, {10001, 111}, {10002, 136}, {10003, 107}, {10004, 100}, {10005, 104},
    {10006, 102}, {10007, 103}, {10008, 105}, {10094, 135}, {10095, 134}, {10096, 106}, {32947, 140},
    {32965, 138},
};
// Periods in minutes of 33989 to 33997.
const int PERIOD_MINUTES[] = {1440, 7200, 28800, 1, 5, 10, 15, 30, 60};
// clang-format on

const int GRAPH_TYPE_KLINE = 110;
const int GRAPH_TYPE_CLOSE_LINE = 107;
const int GRAPH_TYPE_TIMESHARE = 106;
const UINT ID_GRAPH_DAY_SWITCH = 10035;
const UINT ID_GRAPH_NEXT_TYPE = 33975;
// The stock-selection result group. ShowGoodsGroup clears g_bSelectResultShown for other keys and
// leaves the flag alone for this one.
const BYTE GROUP_KEY_SELECTION = 250;
const char* const NO_EXCHANGE_RIGHT = "您没有任何交易所的权限,无法查看图表!";

// SendMessage returns after the pane has handled the command, so the caller's next line can build
// on its effect, as OnSwitchMainChart does. A pane without a window is passed over.
void SendPaneCommand(CWnd* pPane, UINT nID)
{
    if (pPane != NULL && pPane->GetSafeHwnd() != NULL)
        pPane->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}
} // namespace

// ---- Common steps ---------------------------------------------------------------------------

void CCoordinator::SaveSnapshotStep()
{
    // With view type 0 nothing is saved and m_bSnapshotSaved keeps its value.
    if (GetActiveViewType() == 0)
        return;
    if (CQuovexDoc* pDoc = GetQuovexDoc())
        pDoc->SaveSnapshotPage("");
    // Set even when there is no document to save from.
    m_bSnapshotSaved = 1;
}

void CCoordinator::OrdinaryPageStep()
{
    ResetToOrdinaryPage();
}

// Owns pNewPane from the call on, whatever the result: on FALSE the pane has been deleted here or
// with the page's failed replacement. Callers must not delete it or use it after FALSE.
BOOL CCoordinator::ReplaceActivePane(CPane* pNewPane)
{
    if (pNewPane == NULL)
        return FALSE;
    CPane* pActive = GetActivePane();
    int i = 0, j = 0;
    // The active pane must have a live window and a place on this page, or there is nothing to put
    // the new pane into. The page has not taken the new pane yet, so it is deleted here.
    if (pActive == NULL || !::IsWindow(pActive->GetSafeHwnd()) || !m_Page.FindPane(pActive, i, j))
    {
        delete pNewPane;
        return FALSE;
    }
    // A pane put in an empty place of the page, or a pane emptied, changes the
    // page the user built: leaving or closing it asks whether to keep that.
    // The place a command has just made anew for its pane is not the user's.
    const BOOL bPageChanged = pActive != m_pFreshLayoutPane && (pActive->IsKindOf(RUNTIME_CLASS(CEmptyPane)) ||
                                                                pNewPane->IsKindOf(RUNTIME_CLASS(CEmptyPane)));
    // The exemption holds for one replacement. It is cleared after the comparison above and before
    // ReplacePane, so a later pane at the same address is not mistaken for the fresh one.
    m_pFreshLayoutPane = NULL;
    // From here the page owns the new pane: a pane whose window cannot be made is deleted with it.
    if (!m_Page.ReplacePane(pActive, pNewPane, pActive->GetStyle()))
        return FALSE;
    // Noted once the replacement has succeeded, so a failed one does not mark the page as changed.
    if (bPageChanged)
        NotePageChanged();
    return TRUE;
}

// ---- Quote panes and goods groups -----------------------------------------------------------

int CCoordinator::OpenQuotePane()
{
    // The parameters have to be filled in and marked valid by the caller. Returns 1 when the pane
    // is on the page, 0 otherwise.
    if (!m_QuotePaneParam.m_bValid)
        return 0;
    CWaitCapture wait(this);
    CPane* pPane = Gf_CreatePaneByName("CQuotePane");
    SaveSnapshotStep();
    ResetToOrdinaryPage();
    // If the factory gave nothing or a pane of another kind, the cast gives NULL and the branch
    // below ends the command; deleting a NULL pane does nothing.
    IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane);
    if (pQuote == NULL || !pQuote->InitGoods(m_QuotePaneParam))
    {
        delete pPane;
        return 0;
    }
    // No delete on this path: ReplaceActivePane has already disposed of the pane, and pQuote
    // points into it.
    if (!ReplaceActivePane(pPane))
        return 0;
    // Columns, scrolling and visible rows come after the replacement, when the pane has its place
    // on the page. A start row of -1 means no scrolling.
    pQuote->ResetColumns();
    if (m_QuotePaneParam.m_nStartRow != -1)
        pQuote->ScrollToRow(m_QuotePaneParam);
    pQuote->SyncVisibleRows();
    return 1;
}

void CCoordinator::ShowGoodsGroup(BYTE byGroupId)
{
    if (byGroupId != GROUP_KEY_SELECTION)
        g_bSelectResultShown = FALSE;
    SaveSnapshotStep();
    ResetToOrdinaryPage();
    // Asked after the reset, so the answer is about the page as it now stands. An active quote
    // pane switches its group in place and m_QuotePaneParam is not changed here.
    if (GetActiveViewType() == PANE_TYPE_QUOTE)
    {
        if (IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(GetActivePane()))
            pQuote->SetSystemGroup(byGroupId, CString());
        return;
    }
    // Group mode 2 selects by system key; mode 1, used in ShowGoodsGroupByName and
    // OnLastQuotePane, selects by name with the key set to -1.
    m_QuotePaneParam.m_nSysGroupId = byGroupId;
    m_QuotePaneParam.m_bSysTitleGroup = 1;
    m_QuotePaneParam.m_nGroupMode = 2;
    m_QuotePaneParam.m_nStartRow = -1;
    m_QuotePaneParam.m_strTitleGroup = "1";
    m_QuotePaneParam.m_nSwitch = 1;
    m_QuotePaneParam.m_bValid = 1;
    OpenQuotePane();
}

void CCoordinator::ShowGoodsGroupByName(int nMode, LPCTSTR lpszGroupName)
{
    SaveSnapshotStep();
    CString strName(lpszGroupName != NULL ? lpszGroupName : "");
    // Only mode 1 drops the system key; with another mode the key from an earlier choice stays in
    // the parameters.
    if (nMode == 1)
        m_QuotePaneParam.m_nSysGroupId = -1;
    if (m_QuotePaneParam.m_strTitleGroup.IsEmpty())
        m_QuotePaneParam.m_bSysTitleGroup = 1;
    // Filled in before the active pane is looked at, so the choice is remembered for
    // OnLastQuotePane even when the pane is switched in place.
    m_QuotePaneParam.m_nGroupMode = nMode;
    m_QuotePaneParam.m_strGoodsGroup = strName;
    m_QuotePaneParam.m_nSwitch = 1;
    m_QuotePaneParam.m_bValid = 1;
    if (GetActiveViewType() == PANE_TYPE_QUOTE)
    {
        if (IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(GetActivePane()))
            pQuote->SetGoodsGroup(strName);
        return;
    }
    OpenQuotePane();
}

void CCoordinator::OnSelectGroupsPane()
{
    CPane* pPane = Gf_CreatePaneByName("CQuotePane");
    IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane);
    // The dialog runs on the pane before it joins the page. Cancelling or a failed cast deletes
    // the new pane and leaves the page as it was.
    if (pQuote == NULL || !pQuote->SelectGroupsByDialog())
    {
        delete pPane;
        return;
    }
    m_bQuoteGroupFromMenu = 0;
    if (ReplaceActivePane(pPane))
        pQuote->ResetColumns();
}

void CCoordinator::OnQuoteMenuItem(UINT nID)
{
    // Menu ids count up from group key 1: 39500 - 39499 = 1, and 39505 gives key 6.
    m_bQuoteGroupFromMenu = 1;
    ShowGoodsGroup((BYTE)(nID - (ID_QUOTE_MENU_FIRST - 1)));
}

void CCoordinator::OnUserGoodsGroup(UINT nID)
{
    // Indexed by the distance from 33716, so 33718 takes the third name. The id must lie within
    // 33716 to 33718, as nothing here checks it.
    static const char* const s_aszNames[] = {"自选商品1", "自选商品2", "自选商品3"};
    m_bQuoteGroupFromMenu = 0;
    ShowGoodsGroupByName(1, s_aszNames[nID - ID_USER_GOODS_GROUP1]);
}

void CCoordinator::OnLastQuotePane()
{
    m_bQuoteGroupFromMenu = 0;
    // Parameters of an earlier quote pane win. Without them a group is worked out in three steps:
    // the current goods' group, the default goods' group, then the first system group the user has
    // rights to.
    if (m_QuotePaneParam.m_bValid)
    {
        OpenQuotePane();
        return;
    }
    short nGoodsId = -1;
    CGoodsGroupItem group;
    GetCurrentGoods(nGoodsId, group);
    CString strName = group.m_strName;
    // The name can stay empty: GetDefaultGoods fills it when it picks a group, but not when the
    // code input text already named the goods.
    if (strName.IsEmpty())
        GetDefaultGoods(&strName);
    // Built apart from m_QuotePaneParam, so the early return below leaves the remembered
    // parameters untouched.
    QuotePaneParam param;
    if (!strName.IsEmpty())
    {
        param.m_nGroupMode = 1;
        param.m_nSysGroupId = -1;
        param.m_strGoodsGroup = strName;
        if (GpUserGoodsGroups != NULL)
        {
            CGoodsGroupItem* pKnown = GpUserGoodsGroups->FindGoodsGroup(strName, FALSE, 0);
            // A known group that does not have the user key is opened by its system key in mode 2;
            // user groups and unknown names stay in mode 1.
            if (pKnown != NULL && pKnown->m_byKey != GROUP_KEY_USER)
            {
                param.m_nGroupMode = 2;
                param.m_nSysGroupId = pKnown->m_byKey;
                param.m_strTitleGroup = "1";
            }
        }
    }
    else
    {
        int nKey = 1;
        // Takes the lowest key from 1 to 150, without 10 and 16, whose exchange is allowed. If all
        // fail, nKey ends at 151 and the command does nothing.
        for (; nKey <= 150; nKey++)
            if (nKey != 10 && nKey != 16 && IsGroupExchangeValid((BYTE)nKey))
                break;
        if (nKey > 150)
            return;
        param.m_nGroupMode = 2;
        param.m_nSysGroupId = nKey;
        param.m_strTitleGroup = "1";
    }
    param.m_bSysTitleGroup = 1;
    param.m_nSwitch = 1;
    param.m_bValid = 1;
    m_QuotePaneParam = param;
    OpenQuotePane();
}

void CCoordinator::OnGroupEditCommand(UINT nID)
{
    static const char* const s_aszGoods[] = {"自选商品1", "自选商品2", "自选商品3"};
    static const char* const s_aszTitles[] = {"抬头组合1", "抬头组合2", "抬头组合3"};
    // Of five commands: a new group, the group list, then one of the three groups.
    struct EditRange
    {
        UINT nFirst;
        CGroupManager* pGroups;
        const char* const* pszNames;
    };
    // Not static, because the two manager pointers must be read at each call. 40148 to 40152 edit
    // goods groups and 40154 to 40158 title groups; 40153 matches neither and does nothing.
    const EditRange ranges[] = {{40148, GpUserGoodsGroups, s_aszGoods}, {40154, GpTitleGroups, s_aszTitles}};
    for (const EditRange& range : ranges)
    {
        if (nID < range.nFirst || nID > range.nFirst + 4)
            continue;
        if (range.pGroups == NULL)
            return;
        // The remaining three ids index the names: 40150 - 40148 - 2 = 0 is the first group, and
        // 40158 - 40154 - 2 = 2 the third.
        if (nID == range.nFirst)
            range.pGroups->NewGroup();
        else if (nID == range.nFirst + 1)
            range.pGroups->EditUserGroups();
        else
            range.pGroups->ModifyGroup(range.pszNames[nID - range.nFirst - 2]);
        return;
    }
}

// ---- Charts ---------------------------------------------------------------------------------

void CCoordinator::OpenChart(short nGoodsId, CGoodsGroupItem* pGroup, int nGraphType)
{
    CWaitCapture wait(this);
    SaveSnapshotStep();
    ResetToOrdinaryPage();
    // An active chart pane changes in place: no new pane is made.
    CPane* pActive = GetActivePane();
    // Chosen after the reset, from the pane active at that moment. If the type says chart but the
    // cast fails, the pointer is NULL and a new pane is made.
    IChartPaneOperations* pActiveChart = (pActive != NULL && pActive->GetPaneType() == PANE_TYPE_CHART)
                                             ? dynamic_cast<IChartPaneOperations*>(pActive)
                                             : NULL;
    if (pActiveChart != NULL)
    {
        pActiveChart->LoadDefaultGraphs(nGraphType, (WORD)nGoodsId, pGroup);
        pActive->Invalidate();
    }
    else
    {
        CPane* pNew = Gf_CreatePaneByName("CGraphPane");
        IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pNew);
        if (pChart != NULL)
        {
            // Goods whose code starts with ':' or ';' open in a new pane as the closing price
            // line, whatever type was asked for.
            CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo((WORD)nGoodsId) : NULL;
            if (pInfo != NULL && (pInfo->m_szCode[0] == ':' || pInfo->m_szCode[0] == ';'))
                nGraphType = GRAPH_TYPE_CLOSE_LINE;
            // The new pane is empty: it stores no layout and takes its slot's stored one.
            pChart->LoadDefaultGraphs(nGraphType, (WORD)nGoodsId, pGroup);
            ReplaceActivePane(pNew);
        }
        else
            delete pNew;
    }
    m_bSnapshotSaved = 1;
}

void CCoordinator::OpenChartOfSelection(int nGraphType)
{
    short nGoodsId = -1;
    CGoodsGroupItem group;
    GetCurrentGoods(nGoodsId, group);
    // The group is a local object, so its address is valid only during this call.
    OpenChart(nGoodsId, &group, nGraphType);
    SetPageKind(PAGE_KIND_ORDINARY);
}

void CCoordinator::OnChartCommand(UINT nID)
{
    // An id that is not in the table falls out of the loop and does nothing.
    for (const ChartCommand& command : CHART_COMMANDS)
        if (command.nID == nID)
        {
            OpenChartOfSelection(command.nGraphType);
            return;
        }
}

void CCoordinator::OnPeriodCommand(UINT nID)
{
    int nPeriod = 0;
    // The two dialog commands. The count is kept within 1 to 32766, so even the largest number of
    // days, 32766 * 1440 = 47183040 minutes, fits in an int.
    if (nID == ID_PERIOD_MINUTES || nID == ID_PERIOD_DAYS)
    {
        int nCount = 0;
        BOOL bDays = nID == ID_PERIOD_DAYS;
        if (Gf_AskPeriodLength == NULL || !Gf_AskPeriodLength(bDays ? 1 : 0, &nCount) || nCount < 1 || nCount > 32766)
            return;
        // Periods are passed on in minutes: 2 days become 2880.
        nPeriod = bDays ? nCount * 1440 : nCount;
    }
    else
        nPeriod = PERIOD_MINUTES[nID - ID_PERIOD_DAY];
    OpenPeriodChart(nPeriod);
}

void CCoordinator::OpenPeriodChart(int nPeriod)
{
    SaveSnapshotStep();
    ResetToOrdinaryPage();
    CWaitCapture wait(this);
    // An active chart pane takes the period in place: no new pane is made.
    CPane* pActive = GetActivePane();
    if (pActive != NULL && pActive->GetPaneType() == PANE_TYPE_CHART)
    {
        // TRUE is passed for a pane already on the page, FALSE further down for a new one that is
        // not there yet.
        if (IChartPaneOperations* pActiveChart = dynamic_cast<IChartPaneOperations*>(pActive))
            pActiveChart->SetPeriod(nPeriod, TRUE);
        pActive->Invalidate();
        return;
    }
    short nGoodsId = -1;
    CGoodsGroupItem group;
    GetCurrentGoods(nGoodsId, group);
    // The active pane may have no goods, so the default goods are tried before giving up with the
    // message.
    if (nGoodsId == -1)
        nGoodsId = GetDefaultGoods(NULL);
    if (nGoodsId == -1)
    {
        AfxMessageBox(NO_EXCHANGE_RIGHT);
        return;
    }
    CPane* pNew = Gf_CreatePaneByName("CGraphPane");
    IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pNew);
    if (pChart == NULL)
    {
        delete pNew;
        return;
    }
    // The group is looked up by goods only if the active pane gave no name; a group already chosen
    // is kept.
    if (group.m_strName.IsEmpty())
        FindGroupOfGoods(nGoodsId, group);
    // The K-line's stored layout (the empty pane stores none over it), then the chosen period.
    pChart->LoadDefaultGraphs(GRAPH_TYPE_KLINE, (WORD)nGoodsId, &group);
    pChart->SetPeriod(nPeriod, FALSE);
    ReplaceActivePane(pNew);
}

void CCoordinator::ShowGoodsOnMultiChartPage(short nGoodsId)
{
    // On a multi-chart page the panes stay and are told to change goods. The WORD cast keeps the
    // id to 16 bits, so a negative short is not sign-extended in WPARAM.
    if (m_Page.GetPageKind() == PAGE_KIND_MULTICHART)
    {
        for (int i = 0; i < m_Page.GetSplitterCount(); i++)
            for (int j = 0; j < m_Page.GetPaneCount(i); j++)
            {
                CPane* pPane = m_Page.GetPaneAt(i, j);
                if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_CHART)
                    pPane->SendMessage(WM_GRAPH_CHANGEGOODS, (WPARAM)(WORD)nGoodsId, 0);
            }
        return;
    }
    if (SetPageKind(PAGE_KIND_MULTICHART) == NULL)
        return;
    // If no group holds the goods, the charts receive the group empty.
    CGoodsGroupItem group;
    FindGroupOfGoods(nGoodsId, group);
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
        {
            CPane* pPane = m_Page.GetPaneAt(i, j);
            if (IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane))
                pChart->SetGoodsGroup(&group);
        }
    SetPageKind(PAGE_KIND_MULTICHART);
}

void CCoordinator::OnSwitchMainChart()
{
    // Works on the first pane of the first splitter, whichever pane is active.
    if (m_Page.GetPageKind() != PAGE_KIND_MULTICHART)
        return;
    CPane* pFirst = m_Page.GetPaneAt(0, 0);
    IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pFirst);
    if (pChart == NULL)
        return;
    if (pChart->GetMainGraphType() == GRAPH_TYPE_TIMESHARE)
    {
        // The K-line first: a pane that shows a time chart keeps its minutes.
        SendPaneCommand(pFirst, ID_GRAPH_DAY_SWITCH);
        pChart->SetPeriod(1440, TRUE);
    }
    else
        SendPaneCommand(pFirst, ID_GRAPH_NEXT_TYPE);
}

void CCoordinator::OnMultiChartGroup()
{
    if (SetPageKind(PAGE_KIND_MULTICHART) == NULL)
        return;
    short nGoodsId = -1;
    CGoodsGroupItem group;
    // Read after SetPageKind, so it comes from the pane that is active then.
    GetCurrentGoods(nGoodsId, group);
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
        {
            CPane* pPane = m_Page.GetPaneAt(i, j);
            if (pPane != NULL && pPane->GetPaneType() == PANE_TYPE_CHART)
                if (IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane))
                    pChart->SetGoodsGroup(&group);
        }
}

// ---- Other panes ----------------------------------------------------------------------------

void CCoordinator::OnEmptyPane()
{
    // A NULL from the factory is refused by ReplaceActivePane. Emptying a place counts as a change
    // to the user's page, unless the place was freshly made.
    ReplaceActivePane(Gf_CreatePaneByName("CEmptyPane"));
}

void CCoordinator::OnMarketStatPane(UINT nID)
{
    ResetToOrdinaryPage();
    CPane* pPane = Gf_CreatePaneByName("CMarketStatPane");
    IMarketStatPaneOperations* pStat = dynamic_cast<IMarketStatPaneOperations*>(pPane);
    if (pStat == NULL)
    {
        delete pPane;
        return;
    }
    // The command id carries the exchange: 32000 - 31959 = 41, up to 32007 for 48.
    pStat->SetExchange((BYTE)(nID - 31959));
    ReplaceActivePane(pPane);
}

void CCoordinator::OpenNewsPane(UINT nID)
{
    CPane* pPane = Gf_CreatePaneByName("CNewsPane");
    // The command is sent after the replacement, because SendPaneCommand skips a pane that has no
    // window yet.
    if (ReplaceActivePane(pPane))
        SendPaneCommand(pPane, nID);
}

void CCoordinator::OnNewsItemCommand(UINT nID)
{
    // Both ids must reach the pane as 19999, since the id is passed on to it.
    if (nID == ID_NEWS_ITEM_FIRST2)
        nID = ID_NEWS_ITEM_FIRST;
    SaveSnapshotStep();
    OpenNewsPane(nID);
    m_bSnapshotSaved = 1;
}

void CCoordinator::OnNewsPaneCommand(UINT nID)
{
    OpenNewsPane(nID);
}

void CCoordinator::OnActivePaneCommand(UINT nID)
{
    SendPaneCommand(GetActivePane(), nID);
}

void CCoordinator::OnNextPane()
{
    if (m_Page.GetSafeHwnd() != NULL)
        m_Page.ActivateNext(TRUE);
}

void CCoordinator::OnPreviousPane()
{
    if (m_Page.GetSafeHwnd() != NULL)
        m_Page.ActivateNext(FALSE);
}

void CCoordinator::OnZoomPane()
{
    // The snapshot is taken before the toggle, on zooming and on unzooming alike.
    if (GetActiveDocument() != NULL)
        SaveSnapshotStep();
    m_bPaneZoomed = !m_bPaneZoomed;
    if (m_bPaneZoomed)
        m_Page.ZoomActivePane();
    else
        m_Page.UnzoomPane();
}

void CCoordinator::OnToggleLinkWnd()
{
    CQuovexDoc* pDoc = GetQuovexDoc();
    if (pDoc == NULL)
        return;
    BOOL bLink = !pDoc->GetLinkWnd();
    pDoc->SetLinkWnd(bLink);
    // Panes are collected first, so each quote pane can be paired with each chart whatever their
    // order on the page: two quotes and three charts make six messages. The arrays do not own the
    // panes.
    CPtrArray arQuotes, arCharts;
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
        {
            CPane* pPane = m_Page.GetPaneAt(i, j);
            if (pPane == NULL)
                continue;
            if (pPane->GetPaneType() == PANE_TYPE_QUOTE)
                arQuotes.Add(pPane);
            else if (pPane->GetPaneType() == PANE_TYPE_CHART)
                arCharts.Add(pPane);
        }
    for (int q = 0; q < arQuotes.GetSize(); q++)
        for (int c = 0; c < arCharts.GetSize(); c++)
            static_cast<CPane*>(arQuotes[q])
                ->SendMessage(WM_QUOTE_LINKPANE, (WPARAM)bLink,
                              (LPARAM) static_cast<CPane*>(arCharts[c])->GetSafeHwnd());
}

LRESULT CCoordinator::OnResizeNewsPanes(WPARAM, LPARAM)
{
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
        {
            CPane* pPane = m_Page.GetPaneAt(i, j);
            if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_NEWS)
                continue;
            CRect rect;
            pPane->GetWindowRect(&rect);
            // Sends the pane its present size without moving it, so its size handling runs again.
            pPane->SendMessage(WM_SIZE, 3, MAKELPARAM(rect.Width(), rect.Height()));
        }
    return 0;
}

IPageTabService* GpPageTabService = NULL;

void CCoordinator::AddToMyPageTab(LPCTSTR lpszPath)
{
    // The service, when set, takes the place of the frame's own tab bar. With neither, the call
    // does nothing.
    if (GpPageTabService != NULL)
        GpPageTabService->AddToMyPageTab(lpszPath);
    else if (m_pTabBar != NULL)
        m_pTabBar->AddToMyPageTab(CString(lpszPath));
}
