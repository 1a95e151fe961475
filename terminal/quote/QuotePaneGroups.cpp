// The quote pane's goods groups: the first set-up, named, system and filter
// groups, the rows rebuilt for a goods list, choosing and removing goods, and
// the group and name commands.
#include "QuotePane.h"

#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "PaneServices.h"
#include "QuoteDlgIds.h"
#include "QuoteIds.h"
#include "QuoteSelectDlgs.h"
#include "TitleManager.h"

// All three hooks are optional. Without the right hook every group is allowed, without the market
// hook the request counts as no market request, and without the dialog hook choosing groups ends
// as if cancelled.
PFN_QUOTE_GROUP_RIGHT Gf_QuoteHasGroupRight = NULL;
PFN_QUOTE_MARKET_REQUEST Gf_QuoteIsMarketRequest = NULL;
PFN_QUOTE_GROUP_LIST Gf_QuoteSelectGroupsByDialog = NULL;

namespace
{
const char SYSTEM_GROUP_ERROR[] = "系统商品组合的数据文件错！请与程序供应商联系!";
// InitGoods falls back on this group when the requested one has no name or yields no goods.
const char DEFAULT_GOODS_GROUP[] = "深证A股";

BOOL HasGroupRight(BYTE byKey)
{
    return Gf_QuoteHasGroupRight == NULL || Gf_QuoteHasGroupRight(byKey);
}

// The title group for a goods by its kind: foreign exchange, stocks, futures, else "System".
CString TitleGroupOfGoods(WORD wGoodsId)
{
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo == NULL)
        return "System";
    // Tested before the stock flag, so a goods of this category gets the foreign exchange titles
    // whatever its flag says.
    if ((WORD)pInfo->m_nCategory == 44)
        return "外汇抬头";
    if (pInfo->m_byStockFlag == 1)
        return "股票抬头";
    if (pInfo->m_byStockFlag == 0)
        return "期货抬头";
    return "System";
}

// Steps 1 to 3 of a rebuild: the rows for the goods list, the release of what was registered.
void TakeGoodsList(CQuotePane& pane, const CWordArray& arGoods)
{
    // Only notes the ids registered so far for release; nothing is released in this function.
    pane.m_arToRelease.Copy(pane.m_arRegistered);
    pane.m_bFreshRows = 1;
    pane.m_arVisible.RemoveAll();
    if (pane.m_pItems == NULL)
        pane.m_pItems = new CCommodityItemMgr;
    // An empty list goes through Reset because that writes the placeholder row IsEmpty looks for;
    // SetGoodsList would leave the first slot unwritten.
    if (arGoods.GetSize() == 0)
        pane.m_pItems->Reset();
    else
        pane.m_pItems->SetGoodsList(arGoods);
    // The pane shows one blank row even without goods. IsEmpty is asked first because GetCount
    // would change the count of an empty list to 0.
    pane.m_nRows = pane.m_pItems->IsEmpty() ? 1 : pane.m_pItems->GetCount();
    if (pane.m_grid.GetSafeHwnd() == NULL)
        return;
    // One more than the list rows, for the header in row 0; goods start in row 1.
    pane.m_grid.SetRowCount(pane.m_nRows + 1);
    pane.m_nTopRow = 1;
    pane.m_grid.ScrollToTop();
    pane.m_grid.ScrollToLeft();
    if (pane.m_grid.GetColumnCount() > 1)
        pane.m_grid.SetFocusCell(1, 1);
    pane.ApplyRowHeight(-1, pane.m_nRows);
}

void RebuildRows(CQuotePane& pane, const CWordArray& arGoods)
{
    pane.StartBusy();
    // The previous state is put back at the end instead of TRUE, so a caller that has drawing
    // switched off keeps it off.
    BOOL bRedraw = pane.m_grid.GetRedraw();
    pane.m_grid.SetRedraw(FALSE);
    TakeGoodsList(pane, arGoods);
    pane.ResetColumns();
    if (pane.m_nRowOrder == 1)
        pane.ApplySort(pane.m_nSortTitle, pane.m_bAutoResort, pane.m_nSortInterval);
    else
    {
        pane.ApplyCellAlignment(TRUE, -1, -1);
        pane.CountVisibleRows();
        pane.RegisterVisibleGoods();
    }
    pane.SetCurrentRow(1);
    pane.m_grid.SetRedraw(bRedraw);
    if (bRedraw && pane.m_grid.GetSafeHwnd() != NULL)
        pane.m_grid.Invalidate();
    pane.EndBusy();
}

// The goods of a named goods group with its filter data; FALSE for an unknown group.
BOOL TakeNamedGroup(CQuotePane& pane, const CString& strName, CWordArray& arGoods)
{
    // Cleared before any check, so callers that ignore the result go on with an empty list when
    // the group is unknown.
    arGoods.RemoveAll();
    if (GpUserGoodsGroups == NULL || strName.IsEmpty())
        return FALSE;
    int bFilter = 0;
    short nCategory = 0;
    if (!GpUserGoodsGroups->GetGroupInfo(strName, bFilter, pane.m_arGroupExchanges, pane.m_arGroupKinds, nCategory,
                                         arGoods))
        return FALSE;
    // Taken over only on success; a failed lookup leaves the pane's filter flag as it was.
    pane.m_bFilterGroup = bFilter;
    return TRUE;
}

// Steps 5 and 7 of the first set-up.
BOOL TakeFirstGroups(CQuotePane& pane, const CWordArray& arGoods, const CString& strTitleGroup,
                     const CWordArray& arTitles, int nStartRow)
{
    // A pane that already has a list may have goods registered, and these go on the release list
    // before the new rows replace them.
    if (pane.m_pItems == NULL)
        pane.m_pItems = new CCommodityItemMgr;
    else
        pane.m_arToRelease.Copy(pane.m_arRegistered);
    pane.m_pItems->SetGoodsList(arGoods);
    pane.m_nRows = pane.m_pItems->IsEmpty() ? 1 : pane.m_pItems->GetCount();
    pane.m_nVisibleRows = pane.m_nRows;
    pane.m_bFreshRows = 1;
    pane.m_nColumns = 0;
    pane.m_strTitleGroup = strTitleGroup;
    // The goods rows and the title group name are already set when this fails; only the columns
    // and the top row are not.
    if (arTitles.GetSize() == 0)
    {
        AfxMessageBox(Gf_FormatGroupText(IDS_QUOTE_GROUP_NO_TITLES, "抬头组合“%s”中没有抬头!", strTitleGroup),
                      MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    pane.TakeTitleColumns(arTitles);
    // Row 0 is the header, so a start row of 0 or below becomes 1.
    pane.m_nTopRow = (WORD)(nStartRow > 0 ? nStartRow : 1);
    return TRUE;
}
}

// ---- Groups ----------------------------------------------------------------------------------------

void CQuotePane::SetGoodsGroup(CString strGroupName)
{
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    // Runs while m_nRows is still the count of the old group, so all its rows are cleared.
    ClearRows(1, m_nRows);
    m_grid.SetRedraw(bRedraw);
    m_strGoodsGroup = strGroupName;
    CWordArray arGoods;
    // An unknown group is not reported: arGoods stays empty and the pane ends up with a single
    // blank row.
    TakeNamedGroup(*this, strGroupName, arGoods);
    SetGroupCaption(FALSE);
    FillHeaderRow();
    RebuildRows(*this, arGoods);
    m_nGroupMode = 1;
}

BOOL CQuotePane::SetSystemGroup(BYTE byKey, CString)
{
    // The goods are fetched before any field changes, so a failed lookup leaves the pane on its
    // present group.
    CWordArray arGoods;
    if (GpUserGoodsGroups == NULL || !GpUserGoodsGroups->GetGroupGoods(byKey, arGoods))
    {
        AfxMessageBox(SYSTEM_GROUP_ERROR, MB_OK);
        return FALSE;
    }
    StartBusy();
    CString strName = GpUserGoodsGroups->GetGroupName(byKey);
    // Compared before the name is overwritten. Loading the same group again, as ReloadGoodsGroup
    // does, keeps m_bItemsSaved; only a different name clears it.
    if (strName.CompareNoCase(m_strGoodsGroup) != 0)
        m_bItemsSaved = 0;
    m_strGoodsGroup = strName;
    m_bFilterGroup = 0;
    SetGroupCaption(FALSE);
    BOOL bRedraw = m_grid.GetRedraw();
    m_grid.SetRedraw(FALSE);
    TakeGoodsList(*this, arGoods);
    // The first goods stands for the whole group when the titles are chosen.
    if (arGoods.GetSize() > 0)
        SetTitleGroup(TitleGroupOfGoods(arGoods[0]), TRUE);
    ResetColumns();
    if (m_nRowOrder == 1)
        ApplySort(m_nSortTitle, m_bAutoResort, m_nSortInterval);
    else
    {
        ApplyCellAlignment(TRUE, -1, -1);
        CountVisibleRows();
        ClearRows(1, m_nVisibleRows);
        RegisterVisibleGoods();
    }
    SetCurrentRow(1);
    m_nGroupMode = 2;
    m_nSysGroupId = byKey;
    m_grid.SetRedraw(bRedraw);
    if (bRedraw && m_grid.GetSafeHwnd() != NULL)
        m_grid.Invalidate();
    EndBusy();
    return TRUE;
}

void CQuotePane::ReloadGoodsGroup()
{
    // The range test protects the cast to BYTE: 256 would turn into key 0 and load another group.
    if (m_nGroupMode == 2 && m_nSysGroupId >= 0 && m_nSysGroupId <= 255)
        SetSystemGroup((BYTE)m_nSysGroupId, CString());
    else if (!m_strGoodsGroup.IsEmpty())
        SetGoodsGroup(m_strGoodsGroup);
}

void CQuotePane::GetGoodsGroup(CGoodsGroupItem* pGroup)
{
    if (pGroup == NULL || GpUserGoodsGroups == NULL)
        return;
    // A system group is found by its key, any other by its name. If none is found, the caller's
    // object is left untouched.
    CGoodsGroupItem* pFound = m_nGroupMode == 2 ? GpUserGoodsGroups->FindGoodsGroup(NULL, TRUE, (BYTE)m_nSysGroupId)
                                                : GpUserGoodsGroups->FindGoodsGroup(m_strGoodsGroup, FALSE, 0);
    if (pFound != NULL)
        pGroup->Copy(*pFound);
}

CString CQuotePane::GetSystemGroupName(BYTE byKey)
{
    return GpUserGoodsGroups != NULL ? GpUserGoodsGroups->GetGroupName(byKey) : CString();
}

// Finds the goods and titles for the first display. A system group is taken by key or not at all;
// otherwise the named group, the default group and then the system groups are tried until one has
// goods. FALSE means no goods, no right to the group, or a title group without titles.
BOOL CQuotePane::InitGoods(QuotePaneParam param)
{
    m_nRows = 0;
    CWordArray arGoods;
    if (param.m_nGroupMode == 2)
    {
        m_nGroupMode = 2;
        m_strGoodsGroup = GetSystemGroupName((BYTE)param.m_nSysGroupId);
        m_nSysGroupId = param.m_nSysGroupId;
        BYTE byKey = (BYTE)param.m_nSysGroupId;
        // Keys 1, 10 and 16 are open without asking for the right.
        if (byKey != 1 && byKey != 10 && byKey != 16 && !HasGroupRight(byKey))
            return FALSE;
        if (GpUserGoodsGroups == NULL || !GpUserGoodsGroups->GetGroupGoods(byKey, arGoods))
        {
            AfxMessageBox(SYSTEM_GROUP_ERROR, MB_OK);
            return FALSE;
        }
    }
    else
    {
        m_strGoodsGroup = param.m_strGoodsGroup;
        if (!m_strGoodsGroup.IsEmpty())
            TakeNamedGroup(*this, m_strGoodsGroup, arGoods);
        if (m_strGoodsGroup.IsEmpty() || arGoods.GetSize() == 0)
        {
            m_strGoodsGroup = DEFAULT_GOODS_GROUP;
            TakeNamedGroup(*this, m_strGoodsGroup, arGoods);
        }
        // Runs only if both named attempts came back empty. Keys without the right are skipped; id
        // and name are overwritten on each try, so they end on the group whose goods are used.
        for (int nKey = 1; arGoods.GetSize() == 0 && nKey <= 150 && GpUserGoodsGroups != NULL; nKey++)
        {
            if (!HasGroupRight((BYTE)nKey))
                continue;
            m_nSysGroupId = nKey;
            m_strGoodsGroup = GpUserGoodsGroups->GetGroupName((BYTE)nKey);
            GpUserGoodsGroups->GetGroupGoods((BYTE)nKey, arGoods);
            if (arGoods.GetSize() > 0)
                break;
        }
    }
    if (arGoods.GetSize() == 0)
        return FALSE;
    CString strTitleGroup;
    CWordArray arTitles;
    // A market request comes first and picks the titles by the first goods, which exists because
    // an empty list has returned above. Then come the system titles, and last the group named in
    // the parameter.
    if (Gf_QuoteIsMarketRequest != NULL && Gf_QuoteIsMarketRequest())
        strTitleGroup = TitleGroupOfGoods(arGoods[0]);
    else if (param.m_bSysTitleGroup)
        strTitleGroup = "system";
    else
        strTitleGroup = param.m_strTitleGroup;
    if (GpTitleGroups != NULL && !strTitleGroup.IsEmpty())
    {
        // The items come from the title group with key 1, while the pane goes on carrying the name
        // "system".
        if (param.m_bSysTitleGroup && strTitleGroup == "system")
        {
            CString strKeyName = GpTitleGroups->GetGroupName(1);
            GpTitleGroups->GetGroupItems(strKeyName, arTitles);
        }
        else
            GpTitleGroups->GetGroupItems(strTitleGroup, arTitles);
    }
    return TakeFirstGroups(*this, arGoods, strTitleGroup, arTitles, param.m_nStartRow);
}

BOOL CQuotePane::SelectGroupsByDialog()
{
    CString strGoodsGroup, strTitleGroup;
    if (Gf_QuoteSelectGroupsByDialog == NULL || !Gf_QuoteSelectGroupsByDialog(this, strGoodsGroup, strTitleGroup))
        return FALSE;
    CWordArray arGoods;
    m_strGoodsGroup = strGoodsGroup;
    TakeNamedGroup(*this, strGoodsGroup, arGoods);
    if (arGoods.GetSize() == 0)
    {
        AfxMessageBox(Gf_FormatGroupText(IDS_QUOTE_GROUP_NO_GOODS, "商品组合“%s”中没有商品!", strGoodsGroup),
                      MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    CWordArray arTitles;
    if (GpTitleGroups != NULL)
        GpTitleGroups->GetGroupItems(strTitleGroup, arTitles);
    return TakeFirstGroups(*this, arGoods, strTitleGroup, arTitles, 1);
}

// ---- Commands --------------------------------------------------------------------------------------

void CQuotePane::OnSelectGoods()
{
    CWordArray arRows;
    GetRowGoodsIds(arRows);
    CGoodsSelectDlg dlg(arRows, this);
    // A cancelled dialog or an unchanged list leaves the rows, flashes and caption alone.
    if (dlg.DoModal() != IDOK || !dlg.m_bListChanged)
        return;
    RestoreAllFlashes();
    SetGroupCaption(TRUE);
    // A changed order needs all rows rebuilt; otherwise the chosen ids are just handed to
    // AddGoods.
    if (dlg.m_bOrderChanged)
    {
        BOOL bRedraw = m_grid.GetRedraw();
        m_grid.SetRedraw(FALSE);
        TakeGoodsList(*this, dlg.m_arChosenIds);
        // TakeGoodsList has already set m_nRows, so this clears as many rows as the new list has.
        ClearRows(1, m_nRows);
        ApplyCellFont(-1, -1);
        ApplyCellAlignment(TRUE, -1, -1);
        CountVisibleRows();
        RegisterVisibleGoods();
        m_grid.SetRedraw(bRedraw);
        if (bRedraw && m_grid.GetSafeHwnd() != NULL)
            m_grid.Invalidate();
    }
    else
        AddGoods((int)dlg.m_arChosenIds.GetSize(), dlg.m_arChosenIds.GetData());
}

void CQuotePane::OnRemoveFocusGoods()
{
    // While an in-place edit is being finished the goods stay.
    if (!m_bEditIdle || !m_bEditEndDone)
    {
        Gf_QuoteDialogBeep();
        return;
    }
    // An empty list still shows one blank row that can hold the focus, with no goods behind it.
    if (m_pItems == NULL || m_pItems->IsEmpty())
        return;
    int nRow = m_grid.GetFocusRow();
    if (nRow < 1 || nRow > m_nRows)
        return;
    // The focus row counts grid rows, so ListRowOf converts it to a row of the list first.
    WORD wGoodsId = (WORD)m_pItems->GetGoodsId((WORD)ListRowOf(nRow));
    if (wGoodsId == EMPTY_GOODS_ID)
        return;
    m_bBusy = 1;
    StartBusy();
    CWordArray arGoods;
    arGoods.Add(wGoodsId);
    RemoveGoods(arGoods);
    EndBusy();
    m_bBusy = 0;
}

void CQuotePane::OnSelectGoodsGroup()
{
    CString strName;
    // A missing service, a cancelled choice and an empty name all leave the present group in
    // place.
    if (GpPaneFrameService == NULL || !GpPaneFrameService->SelectGoodsGroup(strName) || strName.IsEmpty())
        return;
    m_strGoodsGroup = strName;
    CWordArray arGoods;
    TakeNamedGroup(*this, strName, arGoods);
    SetGroupCaption(FALSE);
    RebuildRows(*this, arGoods);
    m_nGroupMode = 1;
}

void CQuotePane::OnSelectTitleGroup()
{
    CString strName;
    if (Gf_SelectTitleGroupByDialog == NULL || !Gf_SelectTitleGroupByDialog(this, strName))
        return;
    // The focus moves only if the grid has a cell beyond its first row and column; otherwise cell
    // 1, 1 does not exist.
    if (SetTitleGroup(strName, FALSE) && m_grid.GetColumnCount() > 1 && m_grid.GetRowCount() > 1)
        m_grid.SetFocusCell(1, 1);
}

void CQuotePane::OnGroupName(UINT nID)
{
    // One handler serves both name commands, and the command id selects the goods or the title
    // groups.
    CGroupManager* pManager = nID == ID_QUOTE_GOODSGROUP_NAME ? GpUserGoodsGroups : GpTitleGroups;
    if (pManager == NULL)
        return;
    LPCTSTR lpszName = pManager->SelectGroupName(this);
    if (lpszName == NULL || *lpszName == '\0')
        return;
    if (nID == ID_QUOTE_GOODSGROUP_NAME)
    {
        // Only the name and the caption change here; the rows shown are not reloaded.
        m_strGoodsGroup = lpszName;
        SetGroupCaption(FALSE);
    }
    else
        m_strTitleGroup = lpszName;
}
