/*
 * Wraps the group dialogs in plain functions, so that callers need neither the dialog classes nor
 * their members. Each wrapper builds the dialog, runs it and copies the results out after IDOK; on
 * any other end it returns FALSE and leaves the output arguments as they were. Two further
 * functions answer questions about a group's exchanges and about the main frame's current request,
 * and the frame's own commands at the end use the same wrappers.
 */
#include "GroupDialogServices.h"

#include "Coordinator.h"
#include "GoodsGroupItem.h"
#include "GoodsManager.h"
#include "GroupChoiceDlgs.h"
#include "GroupDlgs.h"
#include "GroupIds.h"
#include "GroupManager.h"
#include "GroupServices.h"
#include "Portvale.h"
#include "TitleGroupItem.h"
#include "UserGroupDlgs.h"
#include "WinApp.h"

BOOL Gf_RunTitleGroupDialog(CGroupManager* pManager, CTitleGroupItem* pGroup, LPCTSTR lpszName,
                            CGroupDialogResult& result)
{
    CTitleGroupDlg dlg(pGroup, IDD_GRP_TITLE);
    dlg.SetManager(pManager);
    // The name is only a proposal for a new group; with an existing group it is ignored.
    if (pGroup == NULL && lpszName != NULL)
        dlg.SetName(lpszName);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    dlg.GetResult(result.m_strName, result.m_aIds);
    return TRUE;
}

BOOL Gf_RunGoodsGroupDialog(CGroupManager* pManager, CGoodsGroupItem* pGroup, LPCTSTR lpszName,
                            const CWordArray* pPresetGoods, CGroupDialogResult& result)
{
    CGoodsGroupDlg dlg(pGroup);
    dlg.SetManager(pManager);
    if (pGroup == NULL && lpszName != NULL)
        dlg.SetName(lpszName);
    dlg.SetPresetGoods(pPresetGoods);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    // The results are read after DoModal has closed the window, so they have to come from the
    // dialog's members and not from its controls.
    dlg.GetResult(result.m_strName, result.m_bFilter, result.m_aExchanges, result.m_aKinds, result.m_nCategory,
                  result.m_aIds);
    result.m_bAllStocks = dlg.IsAllStocks();
    result.m_byKey = dlg.GetKeyByte();
    // The board option is hidden: the group stays where it was listed.
    result.m_bBoard = dlg.IsBoardGroup();
    return TRUE;
}

BOOL Gf_RunUserGroupsDialog(UINT nTemplate, CString& strName)
{
    // Any template other than the goods one leads to the title dialog.
    if (nTemplate == IDD_GRP_USER_GOODS)
    {
        CUserGoodsGroupDlg dlg;
        if (dlg.DoModal() != IDOK)
            return FALSE;
        strName = dlg.m_strName;
        return TRUE;
    }
    CUserTitleGroupDlg dlg;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strName = dlg.m_strName;
    return TRUE;
}

BOOL Gf_RunGroupTransferDialog(CGroupManager* pManager, CWnd* pSourcePane, CString& strName)
{
    if (pManager == NULL)
        return FALSE;
    CGroupTransferDlg dlg(pManager->GetKind(), pSourcePane);
    // The constructor has already picked the program's manager of this kind; this call replaces
    // it, so the group is stored in the manager the caller passed.
    dlg.SetManager(pManager);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strName = dlg.GetResult();
    return TRUE;
}

BOOL Gf_SelectGroupsByListDialog(CWnd* pParent, CString& strGoodsGroup, CString& strTitleGroup)
{
    CGroupListDlg dlg(pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strGoodsGroup = dlg.GetGoodsGroupName();
    strTitleGroup = dlg.GetTitleGroupName();
    return TRUE;
}

BOOL Gf_SelectTitleGroupByListDialog(CWnd* pParent, CString& strGroupName)
{
    // The flags make 0x11, title groups with the edit button, and TRUE lists groups with any key.
    // The goods variant below passes FALSE and so offers only user groups.
    CGroupSelectDlg dlg(GROUP_SELECT_TITLES | GROUP_SELECT_EDIT_BUTTON, TRUE, pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strGroupName = dlg.GetGroupName();
    return TRUE;
}

BOOL Gf_SelectGoodsGroupByListDialog(CWnd* pParent, CString& strGroupName)
{
    CGroupSelectDlg dlg(GROUP_KIND_USER_GOODS, FALSE, pParent);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strGroupName = dlg.GetGroupName();
    return TRUE;
}

BOOL Gf_IsGroupExchangeValid(BYTE byKey)
{
    if (GpUserGoodsGroups == NULL || GpPortvale == NULL)
        return FALSE;
    CGoodsGroupItem* pGroup = GpUserGoodsGroups->FindGoodsGroup(NULL, TRUE, byKey);
    if (pGroup == NULL)
        return FALSE;
    // A group with its own exchange list is judged by the first entry alone; its goods are not
    // looked at.
    if (pGroup->m_aExchanges.GetSize() > 0)
        return GpPortvale->IsValidExchange(pGroup->m_aExchanges[0]) != 0;
    CWordArray aIds;
    GpUserGoodsGroups->GetGroupGoods(byKey, aIds);
    for (INT_PTR i = 0; i < aIds.GetSize(); i++)
    {
        // 0xFF stands for "no exchange" and also covers a missing goods manager, so one such goods
        // id makes the whole group invalid.
        const BYTE byExchange = GpGoodsManager != NULL ? GpGoodsManager->GetExchangeCode(aIds[i]) : 0xFF;
        if (byExchange == 0xFF || !GpPortvale->IsValidExchange(byExchange))
            return FALSE;
    }
    // Reached when no goods id failed, which includes a group without goods.
    return TRUE;
}

BOOL Gf_IsMarketGroupRequest()
{
    // The cast gives NULL when there is no main window or it is of another class; the answer is
    // then FALSE.
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd());
    return pFrame != NULL && pFrame->IsQuoteGroupFromMenu();
}

// ---- The main frame's goods group choices --------------------------------------------------------

BOOL CCoordinator::SelectGoodsGroup(CString& strGroupName)
{
    return Gf_SelectGoodsGroupByListDialog(this, strGroupName);
}

void CCoordinator::OnSelectGoodsGroupCommand()
{
    CString strName;
    // A cancelled dialog or an empty name leaves the current display as it is.
    if (Gf_SelectGoodsGroupByListDialog(this, strName) && !strName.IsEmpty())
        ShowGoodsGroupByName(1, strName);
}
