/*
 * Carries out the edit, delete, copy and rename commands for the groups of one kind, on the
 * manager chosen in the constructor. Each command finds its group by name, asks the user or runs a
 * dialog through the group services, and then changes the manager's list in memory; none of them
 * writes the group file itself. When a goods group gains or loses the board key, or a board group
 * is renamed, copied or removed, the board menu is told as well.
 */
#include "GroupKind.h"

#include "ModalAnswerer.h"
#include "GroupManager.h"
#include "GroupServices.h"

namespace
{
// Texts used when the language library lacks the string.
const char COPY_ASK_TEXT[] = "确实要将%s组合\"%s\"复制为\"%s\"吗?";
// The marks are filled in order with the label, the old name and the new name, so a text from the
// language library must keep this order.
const char RENAME_ASK_TEXT[] = "确实要将%s组合\"%s\"改名为\"%s\"吗?";
const char DELETE_ASK_TEXT[] = "确实要删除%s组合\"%s\"吗?";
// The second and third marks can differ only in case, because the existing group was found by the
// new name without regard to case.
const char REPLACE_ASK_TEXT[] = "%s组合\"%s\"已经存在, 要用新的\"%s\"替换它吗?";
const char NAME_EXISTS_TEXT[] = "对不起, 该组合文件已经存在!";
}

CGroupKind::CGroupKind(int nKind) : m_nKind(nKind), m_pManager(NULL)
{
    // The global pointer is read once, here. The manager must exist by now and outlive this
    // object; with NULL every group operation gives FALSE.
    if (nKind & 1)
    {
        m_strLabel = "抬头";
        m_pManager = GpTitleGroups;
    }
    else
    {
        m_strLabel = "商品";
        m_pManager = GpUserGoodsGroups;
    }
}

CGroupKind::~CGroupKind()
{
    m_nKind = 0;
    m_strLabel.Empty();
    m_pManager = NULL;
}

BOOL CGroupKind::Ask(UINT nID, LPCTSTR lpszFallback, LPCTSTR lpsz1, LPCTSTR lpsz2, LPCTSTR lpsz3) const
{
    CString strText = Gf_FormatGroupText(nID, lpszFallback, lpsz1, lpsz2, lpsz3);
    return AfxMessageBox(strText, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL CGroupKind::IsGroupExist(LPCTSTR lpszName) const
{
    if (m_pManager == NULL || lpszName == NULL || lpszName[0] == '\0')
        return FALSE;
    return m_pManager->IsGroupExist(lpszName);
}

BOOL CGroupKind::EditGroup(LPCTSTR lpszName)
{
    IGroupServices* pServices = Gf_GetGroupServices();
    if (m_pManager == NULL || pServices == NULL)
        return FALSE;
    CTitleGroupItem* pGroup = m_pManager->FindGroupByName(lpszName);
    if (pGroup == NULL)
        return FALSE;
    CGroupDialogResult result;
    // A plain item has nothing but ids to edit, so it takes the title dialog even under a goods
    // kind.
    if (!IsGoodsKind() || !pGroup->IsKindOf(RUNTIME_CLASS(CGoodsGroupItem)))
    {
        if (!pServices->RunTitleGroupDialog(m_pManager, pGroup, NULL, result))
            return FALSE;
        // Looked up again, because the dialog had the manager in hand and the earlier pointer may
        // no longer be valid.
        pGroup = m_pManager->FindGroupByName(lpszName);
        if (pGroup == NULL)
            return FALSE;
        pGroup->m_aIds.Copy(result.m_aIds);
        return TRUE;
    }

    if (!pServices->RunGoodsGroupDialog(m_pManager, static_cast<CGoodsGroupItem*>(pGroup), NULL, NULL, result))
        return FALSE;
    CGoodsGroupItem* pGoods = static_cast<CGoodsGroupItem*>(m_pManager->FindGroupByName(lpszName));
    if (pGoods == NULL)
        return FALSE;
    pGoods->m_aIds.Copy(result.m_aIds);
    pGoods->m_bFilter = result.m_bFilter;
    // With the filter off, the group keeps its earlier exchanges, kinds and category.
    if (result.m_bFilter)
    {
        pGoods->m_aExchanges.Copy(result.m_aExchanges);
        pGoods->m_aKinds.Copy(result.m_aKinds);
        pGoods->m_nCategory = result.m_nCategory;
    }
    // The menu is touched only when the key changes, so saving a board group as a board group adds
    // no second entry.
    if (result.m_bBoard && pGoods->m_byKey != GROUP_KEY_BOARD)
    {
        pGoods->m_byKey = GROUP_KEY_BOARD;
        pServices->AddBoardMenuEntry(pGoods->m_strName);
    }
    else if (!result.m_bBoard && pGoods->m_byKey == GROUP_KEY_BOARD)
    {
        pGoods->m_byKey = GROUP_KEY_USER;
        pServices->RemoveBoardMenuEntry(pGoods->m_strName);
    }
    pGoods->m_bAllStocks = result.m_bAllStocks;
    return TRUE;
}

BOOL CGroupKind::DeleteGroup(LPCTSTR lpszName)
{
    if (m_pManager == NULL)
        return FALSE;
    CTitleGroupItem* pGroup = m_pManager->FindGroupByName(lpszName);
    if (pGroup == NULL)
        return FALSE;
    if (!Ask(IDS_GROUP_DELETE_ASK, DELETE_ASK_TEXT, m_strLabel, pGroup->m_strName))
        return FALSE;
    // Key and name are saved first, because RemoveGroup deletes the object that holds them.
    const BOOL bBoard = IsGoodsKind() && pGroup->m_byKey == GROUP_KEY_BOARD;
    CString strName = pGroup->m_strName;
    m_pManager->RemoveGroup(strName);
    IGroupServices* pServices = Gf_GetGroupServices();
    if (bBoard && pServices != NULL)
        pServices->RemoveBoardMenuEntry(strName);
    return TRUE;
}

BOOL CGroupKind::CopyGroup(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (m_pManager == NULL || lpszNewName == NULL || lpszNewName[0] == '\0')
        return FALSE;
    CTitleGroupItem* pOld = m_pManager->FindGroupByName(lpszOldName);
    if (pOld == NULL)
        return FALSE;
    if (!Ask(IDS_GROUP_COPY_ASK, COPY_ASK_TEXT, m_strLabel, pOld->m_strName, lpszNewName))
        return FALSE;

    IGroupServices* pServices = Gf_GetGroupServices();
    CTitleGroupItem* pExisting = m_pManager->FindGroupByName(lpszNewName);
    if (pExisting != NULL)
    {
        // A group cannot be copied over itself.
        if (pExisting == pOld)
            return FALSE;
        if (!Ask(IDS_GROUP_REPLACE_ASK, REPLACE_ASK_TEXT, m_strLabel, pExisting->m_strName, lpszNewName))
            return FALSE;
        const BOOL bBoard = IsGoodsKind() && pExisting->m_byKey == GROUP_KEY_BOARD;
        CString strExisting = pExisting->m_strName;
        // pOld stays valid, since the group removed here is known to be another object.
        m_pManager->RemoveGroup(strExisting);
        if (bBoard && pServices != NULL)
            pServices->RemoveBoardMenuEntry(strExisting);
    }

    CTitleGroupItem* pCopy = NULL;
    if (pOld->IsKindOf(RUNTIME_CLASS(CGoodsGroupItem)))
    {
        CGoodsGroupItem* pGoods = new CGoodsGroupItem;
        pGoods->Copy(*static_cast<CGoodsGroupItem*>(pOld));
        pCopy = pGoods;
    }
    else
    {
        pCopy = new CTitleGroupItem;
        pCopy->m_aIds.Copy(pOld->m_aIds);
    }
    // Set after Copy, so the new name wins. The key is taken over, so the copy of a board group is
    // a board group with its own menu entry.
    pCopy->m_strName = lpszNewName;
    pCopy->m_byKey = pOld->m_byKey;
    // From here on the manager's list owns the copy.
    m_pManager->GetGroupList()->AddTail(pCopy);
    if (IsGoodsKind() && pCopy->m_byKey == GROUP_KEY_BOARD && pServices != NULL)
        pServices->AddBoardMenuEntry(pCopy->m_strName);
    return TRUE;
}

BOOL CGroupKind::RenameGroup(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (m_pManager == NULL || lpszNewName == NULL || lpszNewName[0] == '\0')
        return FALSE;
    CTitleGroupItem* pGroup = m_pManager->FindGroupByName(lpszOldName);
    if (pGroup == NULL)
        return FALSE;
    if (!Ask(IDS_GROUP_RENAME_ASK, RENAME_ASK_TEXT, m_strLabel, pGroup->m_strName, lpszNewName))
        return FALSE;
    // The lookup ignores case, so a new name that differs from the old one only in case counts as
    // existing.
    if (m_pManager->IsGroupExist(lpszNewName))
    {
        AfxMessageBox(NAME_EXISTS_TEXT);
        return FALSE;
    }
    // The menu entry is found by its old name, so that is kept before it is overwritten.
    CString strOld = pGroup->m_strName;
    pGroup->m_strName = lpszNewName;
    IGroupServices* pServices = Gf_GetGroupServices();
    if (IsGoodsKind() && pGroup->m_byKey == GROUP_KEY_BOARD && pServices != NULL)
        pServices->RenameBoardMenuEntry(strOld, pGroup->m_strName);
    return TRUE;
}
