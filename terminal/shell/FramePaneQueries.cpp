// The main frame's answers about the page: pane areas, the current and the
// default goods, the goods group that holds a goods, the user's rights to a
// group's exchanges and the replacement of goods the user may not see.
#include "CodeInputAccess.h"
#include "Coordinator.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupManager.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "Portvale.h"

namespace
{
// Answers questions about panes, goods and rights for the frame's commands. GetCurrentGoods starts
// from the active pane and falls back on GetDefaultGoods, which tries the code input text and then
// the groups whose exchange the user may see. FindGroupOfGoods supplies the group that goes with
// the goods where the pane does not give one. Exchange rights are asked through this helper, and
// without GpPortvale no exchange is allowed. EnsureAllowedGoods joins these steps by keying the
// default goods into the panes when the wanted ones are refused.
BOOL HasExchangeRight(BYTE byExchange)
{
    return GpPortvale != NULL && GpPortvale->IsValidExchange(byExchange);
}

// The key byte of the first default group tried: 1, 2, then 1 to 200.
int DefaultGroupKey(int nStep)
{
    return nStep < 2 ? nStep + 1 : nStep - 1;
}
// Steps 0 and 1 give keys 1 and 2; steps 2 to 201 give 1 to 200.
const int DEFAULT_GROUP_STEPS = 202;
} // namespace

// ---- Pane areas -----------------------------------------------------------------------------

int CCoordinator::GetPaneArea(CPane* pPane)
{
    int i = 0, j = 0;
    // A pane that is not on the page counts as area 1, like the panes of the first splitter.
    if (pPane == NULL || m_Page.GetSafeHwnd() == NULL || !m_Page.FindPane(pPane, i, j))
        return 1;
    if (i == 0)
        return 1;
    if (i == 1 && j == 0)
        return 2;
    return 0;
}

int CCoordinator::GetActivePaneArea()
{
    if (m_Page.GetPageKind() != PAGE_KIND_MULTICHART)
        return 1;
    CPane* pPane = GetActivePane();
    if (pPane == NULL)
        return 0;
    return GetPaneArea(pPane);
}

// ---- Goods ----------------------------------------------------------------------------------

BOOL CCoordinator::FindGroupOfGoods(short nGoodsId, CGoodsGroupItem& group)
{
    // On FALSE the caller's group is left untouched.
    if (nGoodsId == -1 || GpGoodsManager == NULL || GpUserGoodsGroups == NULL ||
        GpGoodsManager->GetGoodsMainInfo((WORD)nGoodsId) == NULL)
        return FALSE;
    CObList* pList = GpUserGoodsGroups->GetGroupList();
    if (pList == NULL)
        return FALSE;
    POSITION pos = pList->GetHeadPosition();
    while (pos != NULL)
    {
        CGoodsGroupItem* pGroup = dynamic_cast<CGoodsGroupItem*>(pList->GetNext(pos));
        if (pGroup == NULL)
            continue;
        // A filter group may not have worked out its goods yet. They are computed on first need,
        // or the search below would miss them.
        if (pGroup->m_aIds.GetSize() == 0 && pGroup->m_bFilter)
            pGroup->ComputeFilterGoods();
        for (int i = 0; i < pGroup->m_aIds.GetSize(); i++)
            if (pGroup->m_aIds[i] == (WORD)nGoodsId)
            {
                // Only the name and the ids are copied; the other fields stay as the caller had
                // them. The first group in list order wins.
                group.m_strName = pGroup->m_strName;
                group.m_aIds.Copy(pGroup->m_aIds);
                return TRUE;
            }
    }
    return FALSE;
}

short CCoordinator::GetDefaultGoods(CString* pstrGroupName)
{
    if (GpGoodsManager == NULL)
        return -1;
    // Typed text comes first, tried as a name, then a code, then a user code. On this path
    // pstrGroupName is not filled.
    CString strText = Gf_GetCodeInputText();
    strText.TrimLeft();
    strText.TrimRight();
    if (!strText.IsEmpty())
    {
        CGoodsMainInfo* pInfo = GpGoodsManager->FindGoodsByName(strText);
        if (pInfo == NULL)
        {
            CGoodsMainInfo* pByCode = NULL;
            CWordArray arIds;
            // A code that fits several goods is not decided here: pInfo stays NULL and the user
            // code is tried next.
            if (GpGoodsManager->FindGoodsByCode(strText, &pByCode, &arIds) && arIds.GetSize() <= 1)
                pInfo = pByCode;
            else if (arIds.GetSize() == 1)
                pInfo = GpGoodsManager->GetGoodsMainInfo(arIds[0]);
        }
        if (pInfo == NULL)
            pInfo = GpGoodsManager->FindGoodsByUserCode(strText);
        if (pInfo != NULL)
            return (short)pInfo->m_wGoodsId;
    }
    if (GpUserGoodsGroups == NULL)
        return -1;
    for (int nStep = 0; nStep < DEFAULT_GROUP_STEPS; nStep++)
    {
        BYTE byKey = (BYTE)DefaultGroupKey(nStep);
        BYTE byExchange = 0;
        // Groups without an exchange, without the right to it or without goods are skipped; the
        // first one left gives its first goods.
        if (!GpUserGoodsGroups->GetGroupExchange(byKey, byExchange) || !HasExchangeRight(byExchange))
            continue;
        CWordArray arIds;
        if (!GpUserGoodsGroups->GetGroupGoods(byKey, arIds) || arIds.GetSize() == 0)
            continue;
        if (pstrGroupName != NULL)
            *pstrGroupName = GpUserGoodsGroups->GetGroupName(byKey);
        return (short)arIds[0];
    }
    return -1;
}

void CCoordinator::GetCurrentGoods(short& nGoodsId, CGoodsGroupItem& group)
{
    CPane* pPane = GetActivePane();
    int nType = pPane != NULL ? pPane->GetPaneType() : -1;
    if (nType == PANE_TYPE_CHART)
    {
        if (IChartPaneOperations* pChart = dynamic_cast<IChartPaneOperations*>(pPane))
        {
            nGoodsId = (short)pChart->GetGoodsId();
            pChart->GetGoodsGroup(&group);
            return;
        }
    }
    else if (nType == PANE_TYPE_QUOTE)
    {
        if (IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane))
        {
            WORD wGoodsId = 0xFFFF;
            // A quote pane with no selected row still gives its own group, with the default goods.
            if (pQuote->GetSelectedGoodsId(&wGoodsId))
                nGoodsId = (short)wGoodsId;
            else
                nGoodsId = GetDefaultGoods(NULL);
            pQuote->GetGoodsGroup(&group);
            return;
        }
    }
    else if (nType == PANE_TYPE_NEWS)
    {
        if (INewsPaneOperations* pNews = dynamic_cast<INewsPaneOperations*>(pPane))
        {
            nGoodsId = pNews->GetGoodsId();
            FindGroupOfGoods(nGoodsId, group);
            return;
        }
    }
    // Also reached without an active pane, with other pane types, or when a cast above fails.
    nGoodsId = GetDefaultGoods(NULL);
    FindGroupOfGoods(nGoodsId, group);
}

// ---- Rights ---------------------------------------------------------------------------------

BOOL CCoordinator::IsGroupExchangeValid(BYTE byKey)
{
    if (GpUserGoodsGroups == NULL)
        return FALSE;
    CGoodsGroupItem* pGroup = GpUserGoodsGroups->FindGoodsGroup(NULL, TRUE, byKey);
    if (pGroup == NULL)
        return FALSE;
    // If the group lists exchanges, the first one decides and its goods are not looked at.
    if (pGroup->m_aExchanges.GetSize() > 0)
        return HasExchangeRight(pGroup->m_aExchanges[0]);
    if (GpGoodsManager == NULL)
        return FALSE;
    // Otherwise each goods must be known and allowed; one failure refuses the whole group.
    for (int i = 0; i < pGroup->m_aIds.GetSize(); i++)
    {
        CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(pGroup->m_aIds[i]);
        if (pInfo == NULL || !HasExchangeRight(pInfo->m_byExchange))
            return FALSE;
    }
    return TRUE;
}

BOOL CCoordinator::EnsureAllowedGoods(short nGoodsId)
{
    if (nGoodsId == -1)
        return FALSE;
    if (GpGoodsManager != NULL)
    {
        CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo((WORD)nGoodsId);
        if (pInfo != NULL && HasExchangeRight(pInfo->m_byExchange))
            return TRUE;
    }
    // The wanted goods are unknown or not allowed, so the default goods take their place.
    short nDefault = GetDefaultGoods(NULL);
    if (nDefault == -1 || GpGoodsManager == NULL)
        return FALSE;
    CGoodsMainInfo* pDefault = GpGoodsManager->GetGoodsMainInfo((WORD)nDefault);
    if (pDefault == NULL)
        return FALSE;
    char szCode[10] = "";
    pDefault->GetCode(szCode);
    // The code keyed in is cut to six characters, so a seven-character code loses its last one.
    szCode[6] = '\0';
    for (int i = 0; i < m_Page.GetSplitterCount(); i++)
        for (int j = 0; j < m_Page.GetPaneCount(i); j++)
            if (CPane* pPane = m_Page.GetPaneAt(i, j))
                pPane->OnKeyboardInput(szCode);
    // TRUE here means that the default goods were sent to the panes, not that the wanted goods are
    // allowed.
    return TRUE;
}
