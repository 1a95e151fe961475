// The chart pane's default layouts and layout slots: a graph type opened for a
// goods from its slot's Display file or from the type's defaults, the K-line
// sub-graphs of the goods' kind, and the Enter/typed-number walk through the slots.
#include "GraphPane.h"

#include "AppMode.h"
#include "Coordinator.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "GoodsManager.h"
#include "Graph.h"
#include "KChart.h"
#include "ModelServices.h"
#include "SafeFile.h"
#include "ShellSettings.h"
#include "SplitShellService.h"
#include "TimePriVolTable.h"
#include "UserDir.h"

#include <stdio.h>

namespace
{
// Fills the pane with graphs along two paths: LoadDefaultGraphs opens a graph type for a goods,
// and SwitchLayout moves the pane to a layout slot. Both clear the old graphs, may load a stored
// file through LoadLayoutFile, and otherwise build from defaults, by type in BuildDefaultGraphs or
// by slot in BuildSlotDefaults. m_byLayoutSlot holds the slot the pane is in, so SaveLayoutSlot
// has to run before the graphs go and before that number changes. The goods and the period are
// changed through ShowGoodsForLayout and SetPeriod, because registrations and history references
// hang on them.
CString SlotFileName(int nSlot)
{
    CString strName;
    strName.Format(GraphLayoutFile::NAME_FORMAT, nSlot);
    return strName;
}

// Gives the first match in the group; the caller picks through nAbsent what a goods outside the
// group yields.
int PositionInGroup(const CGoodsGroupItem& group, WORD wGoodsId, int nAbsent)
{
    for (INT_PTR i = 0; i < group.m_aIds.GetSize(); i++)
        if (group.m_aIds[i] == wGoodsId)
            return (int)i;
    return nAbsent;
}

// Unknown goods, or no goods manager, yield 0xFF, which differs from 58 and 59, so
// BuildDefaultGraphs still gives their close-price chart a volume graph.
BYTE ExchangeOf(WORD wGoodsId)
{
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    return pInfo != NULL ? pInfo->m_byExchange : 0xFF;
}

BOOL IsOrdinaryPage()
{
    return Gf_GetSplitPageKind() == PAGE_KIND_ORDINARY;
}
} // namespace

// Picks the settings section that AddKChartDefaultGraphs reads. Stock flag 0 and 1 have their own
// sections; any other flag, an unknown goods or a missing goods manager falls through to the CASH
// one, so the result is never NULL.
const char* CGraphPane::KChartSectionOf(WORD wGoodsId)
{
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo != NULL && pInfo->m_byStockFlag == 0)
        return "KChartDefaultFor FUTURE";
    if (pInfo != NULL && pInfo->m_byStockFlag == 1)
        return "KChartDefaultFor STOCK";
    return "KChartDefaultFor CASH";
}

// Several types share a slot and with it the slot's file: the K-line and its three signal variants
// all give 5, and LoadDefaultGraphs tells them apart after the load. Types not listed, such as
// GRAPH_OX or GRAPH_TOWER, give -1 and are built from defaults without a file.
int CGraphPane::DefaultSlotOfType(int nType)
{
    switch (nType)
    {
    case GRAPH_FORM_PRICE_TABLE:
        return 0;
    case GRAPH_TIME_PRICE_VOLUME_TABLE:
    case GRAPH_BIG_TRADE_TABLE:
        return 1;
    case GRAPH_PRICE_VOLUME_TABLE:
        return 2;
    case GRAPH_PRICE_VOLUME_GRAPH:
        return 3;
    case GRAPH_TICK:
        return 4;
    case GRAPH_KLINE:
    case GRAPH_SIGNAL_VELPA:
    case GRAPH_SIGNAL_SORU:
    case GRAPH_SIGNAL_PROM:
        return 5;
    case GRAPH_BAR:
        return 6;
    case GRAPH_CLOSE_PRICE:
        return 7;
    case GRAPH_TIME:
        return 8;
    case GRAPH_KLINE_MACD:
        return 9;
    case GRAPH_ASK_BID_QUEUE:
        return GRAPH_SLOT_ASK_BID_QUEUE;
    default:
        return -1;
    }
}

// Reads Index1 to Index5 in order and adds a formula graph for each name. The first empty entry
// ends the list, while a name the formula store does not know is merely skipped: with VOLUME, an
// unknown name, MACD and then an empty entry, the pane gets VOLUME and MACD.
void CGraphPane::AddKChartDefaultGraphs(CRect rect, const char* pszSection)
{
    for (int i = 1; i <= 5; i++)
    {
        char szKey[16];
        sprintf(szKey, "Index%d", i);
        // At most 29 characters of a name.
        CString strName = Gf_ReadUserString(pszSection, szKey, "", 30);
        if (strName.GetLength() > 29)
            strName = strName.Left(29);
        if (strName.IsEmpty())
        {
            // An empty first entry means the section has no list yet. VOLUME is added and also
            // written back, so the next read finds it as Index1.
            if (i == 1)
            {
                AddFormulaGraph("VOLUME", rect);
                Gf_WriteUserString(pszSection, szKey, "VOLUME");
            }
            break;
        }
        if (GpFormulaStoreService == NULL || GpFormulaStoreService->FindFormula(strName, 0) == NULL)
            continue;
        AddFormulaGraph(strName, rect);
    }
}

// Builds the column of one type on an emptied pane. Sub-graphs are added only once AddTypeGraph
// has returned a main graph, so a volume graph does not end up in the main position. bUnreadable
// matters to the K-line types alone: they then get a plain VOLUME graph in place of the user's
// list and the main indicator.
void CGraphPane::BuildDefaultGraphs(int nType, WORD wShown, const CRect& rect, BOOL bUnreadable)
{
    // Stays -1 for a type that sets no period, such as the formatted price table; the pane then
    // keeps the period it has.
    int nPeriod = -1;
    switch (nType)
    {
    case GRAPH_FORM_PRICE_TABLE:
        AddTypeGraph(nType, rect);
        break;
    case GRAPH_KLINE:
    case GRAPH_SIGNAL_VELPA:
    case GRAPH_SIGNAL_SORU:
    case GRAPH_SIGNAL_PROM:
        nPeriod = 1440;
        if (AddTypeGraph(GRAPH_KLINE, rect))
        {
            if (bUnreadable)
                AddFormulaGraph("VOLUME", rect);
            else
            {
                AddKChartDefaultGraphs(rect, KChartSectionOf(wShown));
                AddMainIndicatorOverlay(rect);
            }
        }
        break;
    case GRAPH_TIME_PRICE_VOLUME_TABLE:
    case GRAPH_BIG_TRADE_TABLE:
        nPeriod = 0;
        AddTypeGraph(GRAPH_TIME_PRICE_VOLUME_TABLE, rect);
        break;
    case GRAPH_PRICE_VOLUME_TABLE:
    case GRAPH_PRICE_VOLUME_GRAPH:
        nPeriod = 0;
        AddTypeGraph(nType, rect);
        break;
    case GRAPH_TICK:
        nPeriod = 0;
        if (AddTypeGraph(GRAPH_TICK, rect))
            AddTypeGraph(GRAPH_VOLUME, rect);
        break;
    case GRAPH_TIME:
        nPeriod = 1;
        // The special volume graph depends on the goods as well as on the type; SwitchLayout
        // applies the same IsGoodsAllowed test to a time chart loaded from a file.
        if (AddTypeGraph(GRAPH_TIME, rect) && IsGoodsAllowed(wShown))
            AddTypeGraph(GRAPH_SPECIAL_VOLUME, rect);
        break;
    case GRAPH_BAR:
    case GRAPH_TOWER:
        nPeriod = 1440;
        if (AddTypeGraph(nType, rect))
            AddFormulaGraph("VOLUME", rect);
        break;
    case GRAPH_CLOSE_PRICE:
    {
        nPeriod = 1440;
        // The indices of exchanges 58 and 59 have no volume.
        const BYTE byExchange = ExchangeOf(wShown);
        if (AddTypeGraph(nType, rect) && byExchange != 58 && byExchange != 59)
            AddFormulaGraph("VOLUME", rect);
        break;
    }
    case GRAPH_KLINE_MACD:
        nPeriod = 1440;
        if (AddTypeGraph(GRAPH_KLINE, rect))
        {
            AddFormulaGraph("VOLUME", rect);
            AddFormulaGraph("MACD", rect);
        }
        break;
    case GRAPH_ASK_BID_QUEUE:
        nPeriod = 0;
        AddTypeGraph(nType, rect);
        break;
    case GRAPH_OX:
    case GRAPH_NEW_PRICE_LINE:
        nPeriod = 1440;
        AddTypeGraph(nType, rect);
        break;
    default:
        break;
    }
    ApplySettingsToGraphs();
    // A type whose main graph could not be made leaves the pane empty at its period.
    if (nPeriod >= 0 && GetGraphCount() > 0)
        SetPeriod(nPeriod, FALSE);
}

// With a window the change goes through ChangeGoods; without one only the id is stored. Asking for
// the goods already shown does nothing.
void CGraphPane::ShowGoodsForLayout(WORD wGoodsId)
{
    if (wGoodsId == m_wGoodsId)
        return;
    if (::IsWindow(m_hWnd))
        ChangeGoods(wGoodsId);
    else
        m_wGoodsId = wGoodsId; // registered when the window is made
}

// Loads the graphs of a slot file but keeps the pane's own goods, group and list position. The
// file's period is taken over; its goods are used only when the pane had none (0xFFFF). On FALSE
// the function returns before any of the restoring steps, and the caller has to clear the pane and
// build defaults.
BOOL CGraphPane::LoadLayoutFile(const char* pszFileName, BOOL bRelayout)
{
    // These copies must be taken before the load, which overwrites the members.
    const WORD wGoods = m_wGoodsId;
    CGoodsGroupItem group;
    group.Copy(m_GoodsList);
    const int nPos = m_nGoodsListPos;
    const int nPeriod = m_nPeriod;
    if (!SerializeToFile(TRUE, pszFileName, bRelayout))
        return FALSE;
    // Both values are read out before the members are put back, as they are lost afterwards. For a
    // pane at 1440 and a file at 1, m_nPeriod returns to 1440 and SetPeriod then makes a real
    // change from 1440 to 1.
    const int nFilePeriod = m_nPeriod;
    const WORD wFileGoods = m_wGoodsId;
    // The file brings its own goods and period: the pane's stay until they
    // change through the goods change and the period change, which move the
    // pane's registration and history references with them.
    m_nPeriod = nPeriod;
    m_wGoodsId = wGoods;
    m_GoodsList.Copy(group);
    m_nGoodsListPos = nPos;
    if (wGoods == 0xFFFF && wFileGoods != 0xFFFF)
        ShowGoodsForLayout(wFileGoods);
    // Runs while m_nPeriod is still the pane's earlier period, so the overlays' history references
    // are taken at that period, before SetPeriod changes it.
    RegisterLoadedOverlayGoods();
    SetPeriod(nFilePeriod, FALSE);
    return TRUE;
}

void CGraphPane::RegisterLoadedOverlayGoods()
{
    // The goods charts a layout brings over its graphs are drawn like every
    // overlaid goods: each holds a registration and a history reference,
    // which the one overlay release gives back.
    CWordArray arIds;
    // Ids are gathered without removing duplicates: two overlays of the same goods add two
    // entries, two to the count and two history references, one for each overlay.
    for (int i = 0; i < GetGraphCount(); i++)
    {
        CGraph* pGraph = GetGraph(i);
        for (int k = 0; k < pGraph->GetOverlayCount(); k++)
        {
            CGraph* pOverlay = pGraph->GetOverlay(k);
            if (pOverlay != NULL && Gf_IsGoodsChartType(pOverlay->m_wGraphType))
                arIds.Add(pOverlay->m_wOverlayGoodsId);
        }
    }
    if (arIds.GetSize() == 0)
        return;
    for (INT_PTR i = 0; i < arIds.GetSize(); i++)
    {
        m_arOverlayGoods.Add(arIds[i]);
        m_nOverlayGoodsCount++;
        if (GpGraphDataMgr != NULL)
            GpGraphDataMgr->AddData(arIds[i], m_nPeriod);
    }
    // All ids go to the price manager in one call with an empty removal list. In offline mode this
    // registration is left out, though the history references above are still taken.
    if (GpGoodsPriceManager != NULL && Gf_GetAppMode() != APPMODE_OFFLINE)
        GpGoodsPriceManager->DeleteAddGoods(this, CWordArray(), arIds, FALSE, 1);
}

// Opens a graph type, optionally for a goods with its group. FALSE means the mouse was captured
// and nothing was touched; otherwise TRUE is returned, even if no graph could be made. The order
// matters: save the old slot, empty the pane, change the goods, load or build, then apply what
// belongs to the type rather than to the file.
BOOL CGraphPane::LoadDefaultGraphs(int nType, WORD wGoodsId, const CGoodsGroupItem* pGroup)
{
    if (HoldsMouseCapture())
        return FALSE;
    CGraphRebuildScope rebuild(this);
    // Saves while the old graphs and the old m_byLayoutSlot are both still in place.
    if (GetGraphCount() > 0)
        SaveLayoutSlot(TRUE);
    RemoveAllGraphs();
    const CRect rect = GetGraphArea();
    EndCursorMode();
    m_bDisplayOnly = 0;

    // The goods first, while the pane is empty: the goods change moves the
    // registration and history entry and has no graphs to reload.
    const BOOL bGoodsGiven = wGoodsId != 0xFFFF && pGroup != NULL;
    if (bGoodsGiven)
    {
        ShowGoodsForLayout(wGoodsId);
        m_GoodsList.Copy(*pGroup);
    }
    // Read after the goods change, so the defaults suit the goods now shown and not the previous
    // one.
    const WORD wShown = m_wGoodsId;

    const int nSlot = DefaultSlotOfType(nType);
    // A missing file and a failed one take different ways: without a file bBuilt stays FALSE and
    // the full defaults follow, while a file that fails is replaced by the unreadable column here
    // and sets bBuilt, so nothing is built twice.
    BOOL bBuilt = FALSE;
    if (nSlot >= 0 && nSlot < GRAPH_LAYOUT_SLOTS && g_szUserDir[0] != '\0')
    {
        const CString strFile = SlotFileName(nSlot);
        if (Gf_FileExists(Gf_GetUserFilePath(CString("Data\\Graph\\") + strFile)))
        {
            // A file that cannot be opened or read whole counts as unreadable:
            // the load took nothing, and the unreadable column is built.
            if (!LoadLayoutFile(strFile, FALSE))
            {
                DeleteAllGraphsReleasing();
                BuildDefaultGraphs(nType, wShown, rect, TRUE);
            }
            bBuilt = TRUE;
        }
    }
    if (!bBuilt)
        BuildDefaultGraphs(nType, wShown, rect, FALSE);

    // NULL on an empty pane; both casts below then give NULL and their blocks are skipped.
    CGraph* pMain = GetGraph(0);
    if (nType == GRAPH_BIG_TRADE_TABLE)
        if (CTimePriVolTable* pTable = dynamic_cast<CTimePriVolTable*>(pMain))
            pTable->m_dwMinVolume = (DWORD)m_nTickFilterVolume;
    // Applied after the load or build because the signal types share slot 5 with the plain K-line.
    // Its file serves all four, and the requested signal is set on top here.
    if (CKChart* pKChart = dynamic_cast<CKChart*>(pMain))
    {
        static const int s_nPromParams[4] = {9, 3, 3, 0};
        static const int s_nPromParams2[3] = {0, 5, 5};
        if (nType == GRAPH_SIGNAL_VELPA)
            pKChart->SetColourFormula("Velpa");
        else if (nType == GRAPH_SIGNAL_SORU)
            pKChart->SetSignalFormulaName("Soru");
        else if (nType == GRAPH_SIGNAL_PROM)
            pKChart->SetSignalFormula("QvxProm", s_nPromParams, s_nPromParams2);
    }
    // A type without a slot leaves the number alone; -1 would turn into 255 in a BYTE.
    if (nSlot >= 0)
        m_byLayoutSlot = (BYTE)nSlot;

    // LoadLayoutFile restores the position in the earlier list, so it is worked out anew from the
    // current one. With ids 7, 12 and 30, goods 12 gives 1; a goods not in the list gives 0.
    m_nGoodsListPos = 0;
    if (bGoodsGiven)
        m_nGoodsListPos = PositionInGroup(m_GoodsList, wGoodsId, 0);
    else if (m_wGoodsId != 0xFFFF && m_GoodsList.m_aIds.GetSize() > 0)
        m_nGoodsListPos = PositionInGroup(m_GoodsList, m_wGoodsId, 0);

    ClampActiveGraph();
    if (::IsWindow(m_hWnd))
    {
        CRect rcLayout = rect;
        LayoutGraphs(&rcLayout, FALSE);
    }
    return TRUE;
}

// Builds a slot from LayoutSlotTable and the pane's graph names. nSlot indexes the table
// unchecked, so it must lie in 0 to GRAPH_LAYOUT_SLOTS - 1, which SwitchLayout ensures.
void CGraphPane::BuildSlotDefaults(int nSlot, const CRect& rect)
{
    const LayoutSlotRow& row = LayoutSlotTable[nSlot];
    const int nPeriod = row.nPeriod;
    // Slots 5 and 9 take their column from m_szGraphNames: entry 0 names the main chart, and the
    // entries after it are formulas, with empty names skipped.
    if (nSlot == 5 || nSlot == 9)
    {
        const CString strMain = m_szGraphNames[0];
        int nMainType = -1;
        if (strMain == "K")
            nMainType = GRAPH_KLINE;
        else if (strMain == "BAR")
            nMainType = GRAPH_BAR;
        else if (strMain == "CLOSEPRI")
            nMainType = GRAPH_CLOSE_PRICE;
        else if (strMain == "TOWER")
            nMainType = GRAPH_TOWER;
        // A main chart whose class cannot be made leaves the slot empty.
        const BOOL bMainMissing = nMainType >= 0 && AddTypeGraph(nMainType, rect) == NULL;
        const int nCount = bMainMissing ? 0 : (m_nGraphCount < GRAPH_MAX_GRAPHS ? m_nGraphCount : GRAPH_MAX_GRAPHS);
        for (int i = 1; i < nCount; i++)
            if (m_szGraphNames[i][0] != '\0')
                AddFormulaGraph(m_szGraphNames[i], rect);
        AddMainIndicatorOverlay(rect);
    }
    else
    {
        // The other slots list up to three types, a negative one marking an unused place. A volume
        // entry is resolved by period: 1 gives the special volume if the goods allows it, 0 the
        // volume chart type, and any other period the formula named at that place, or VOLUME when
        // the name is empty.
        for (int d = 0; d < 3; d++)
        {
            const int nType = row.nTypes[d];
            if (nType == GRAPH_VOLUME)
            {
                if (m_szGraphNames[d][0] != '\0' && nPeriod != 0 && nPeriod != 1)
                    AddFormulaGraph(m_szGraphNames[d], rect);
                else if (nPeriod == 1)
                {
                    if (IsGoodsAllowed(m_wGoodsId))
                        AddTypeGraph(GRAPH_SPECIAL_VOLUME, rect);
                }
                else if (nPeriod == 0)
                    AddTypeGraph(GRAPH_VOLUME, rect);
                else
                    AddFormulaGraph("VOLUME", rect);
            }
            else if (nType >= 0 && AddTypeGraph(nType, rect) == NULL && d == 0)
                break; // no main graph: the slot stays empty
        }
    }
    // Every graph takes over the pane's settings (by its position).
    ApplySettingsToGraphs();
    SetPeriod(nPeriod, FALSE);
    if (::IsWindow(m_hWnd))
    {
        CRect rcLayout = rect;
        LayoutGraphs(&rcLayout, TRUE);
        SetFocus();
    }
}

// Takes a slot number, or -1 to step from the current slot. A slot given by number is built from
// its defaults; only the step looks up a slot record and may load its file.
void CGraphPane::SwitchLayout(int nSlot)
{
    if (nSlot < -1 || nSlot >= GRAPH_LAYOUT_SLOTS)
        return;
    if (HoldsMouseCapture() || (m_nMouseMode != 0 && m_nMouseMode != 1 && m_nMouseMode != 4))
        return;
    // The capture refuses a second switch until this one ends.
    BOOL bCaptured = FALSE;
    if (::IsWindow(m_hWnd))
    {
        SetCapture();
        bCaptured = ::GetCapture() == m_hWnd;
    }
    CGraphRebuildScope rebuild(this);
    EndCursorMode();
    m_nActiveGraph = -1;

    // Saving and loading slot files are both limited to an ordinary page; elsewhere the slot is
    // always built from its defaults.
    const BOOL bOrdinary = IsOrdinaryPage();
    if (bOrdinary)
        SaveLayoutSlot(FALSE);
    DeleteAllGraphsReleasing();
    const CRect rect = GetGraphArea();

    int nNew = nSlot;
    BOOL bLoad = FALSE;
    CDisplayNameStruct* pRecord = NULL;
    if (nSlot == -1)
    {
        // Shift steps backwards, and both ends wrap: from slot 0 a backward step gives -1 and so
        // the last slot, and a forward step from the last slot gives 0.
        nNew = (int)m_byLayoutSlot + (::GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        if (nNew > GRAPH_LAYOUT_SLOTS - 1)
            nNew = 0;
        if (nNew < 0)
            nNew = GRAPH_LAYOUT_SLOTS - 1;
        if (nNew <= 4 && GpMainFrame != NULL)
            GpMainFrame->ShowAnalysisBar(FALSE);
        if (nNew < m_arLayoutSlots.GetSize())
            pRecord = (CDisplayNameStruct*)m_arLayoutSlots[nNew];
        // Files are considered for slots 5, 7, 8 and 9 only, and not for a record still marked
        // new. The NULL test here also covers the uses of pRecord further down.
        bLoad = pRecord != NULL && !pRecord->m_bNew && (nNew == 5 || nNew == 7 || nNew == 8 || nNew == 9);
    }
    m_byLayoutSlot = (BYTE)nNew;

    BOOL bDone = FALSE;
    if (bLoad && bOrdinary && pRecord->m_bFileExists)
    {
        m_bDisplayOnly = 0;
        const CString strFile = pRecord->m_szFileName[0] != '\0' ? CString(pRecord->m_szFileName) : SlotFileName(nNew);
        bDone = LoadLayoutFile(strFile, m_wGoodsId == 0xFFFF);
        if (bDone)
        {
            CGraph* pMain = GetGraph(0);
            // The file may have been saved for a goods of the other kind. A lone time chart gains
            // the special volume when the current goods allows it, and a second graph is dropped
            // when it does not.
            if (pMain != NULL && IsClassOrBase(pMain, "CTimeChart"))
            {
                const BOOL bAllowed = IsGoodsAllowed(m_wGoodsId);
                if (GetGraphCount() == 1 && bAllowed)
                {
                    if (AddTypeGraph(GRAPH_SPECIAL_VOLUME, rect))
                        ApplySettingsToGraphs();
                }
                else if (GetGraphCount() == 2 && !bAllowed)
                {
                    // Overlays are released first, while the graph can still be reached through
                    // its index; RemoveAt drops just the pointer, so the graph is deleted
                    // separately.
                    RemoveGraphOverlays(1);
                    delete (CGraph*)m_arGraphs[1];
                    m_arGraphs.RemoveAt(1);
                }
            }
            if (::IsWindow(m_hWnd))
            {
                CRect rcLayout = rect;
                LayoutGraphs(&rcLayout, TRUE);
            }
        }
    }
    // A slot not loaded (or whose file failed) is built from its defaults.
    if (!bDone)
        BuildSlotDefaults(nNew, rect);

    m_nActiveGraph = GetGraphCount() > 0 ? 0 : -1;
    // Released only if this call obtained the capture and the window still holds it, so a capture
    // taken by another window in between is left alone.
    if (bCaptured && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

void CGraphPane::ShowLayoutSlot(int nSlot)
{
    SwitchLayout(nSlot);
}
