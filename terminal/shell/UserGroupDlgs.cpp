/*
 * Runs the two dialogs that let a user edit, delete, rename and copy goods groups and title
 * groups, and keeps the open quote panes in step with edits and renames. One base dialog does the
 * work: bit 0 of its kind selects the group manager it lists from, while changes go through a
 * short-lived CGroupKind. The current group is m_strName, set by a list selection or by typing the
 * name of an existing group, and the button handlers act on it rather than on the edit text.
 * Reserved names can be opened for editing, but their other buttons stay disabled.
 */
#include "UserGroupDlgs.h"

#include "Coordinator.h"
#include "DataExchange.h"
#include "DialogHelpers.h"
#include "GroupDlgs.h"
#include "GroupIds.h"
#include "GroupKind.h"
#include "GroupManager.h"
#include "ModalAnswerer.h"
#include "Pane.h"
#include "PaneOperations.h"
#include "PtrArray.h"
#include "WinApp.h"

namespace
{
const int NAME_MAX_CHARS = 64;

// Ignores case, and a NULL name matches nothing, so callers need not test for it.
BOOL IsNameIn(LPCTSTR lpszName, const char* const* ppszNames, int nCount)
{
    if (lpszName == NULL)
        return FALSE;
    CString strName(lpszName);
    for (int i = 0; i < nCount; i++)
        if (strName.CompareNoCase(ppszNames[i]) == 0)
            return TRUE;
    return FALSE;
}

// The quote panes of the main frame's page.
void ListFramePanes(CPtrArray& arPanes)
{
    CCoordinator* pFrame = dynamic_cast<CCoordinator*>(AfxGetMainWnd());
    if (pFrame == NULL)
        return;
    CPage* pPage = pFrame->GetPage();
    for (int i = 0; i < pPage->GetSplitterCount(); i++)
        for (int j = 0; j < pPage->GetPaneCount(i); j++)
        {
            CPane* pPane = pPage->GetPaneAt(i, j);
            if (pPane == NULL || pPane->GetPaneType() != PANE_TYPE_QUOTE)
                continue;
            // The array holds void pointers, so the interface pointer itself must be stored:
            // Gf_ReloadQuotePanesOfGroup casts each entry straight back to IQuotePaneOperations.
            // Storing the CPane pointer instead could give that cast a wrong address.
            if (IQuotePaneOperations* pQuote = dynamic_cast<IQuotePaneOperations*>(pPane))
                arPanes.Add(pQuote);
        }
}

PFN_LIST_QUOTE_PANES g_pfnListQuotePanes = ListFramePanes;
} // namespace

BOOL Gf_IsReservedGoodsGroupName(LPCTSTR lpszName)
{
    static const char* const s_apszNames[] = {"自选商品1", "自选商品2", "自选商品3", "国际",     "Ludra", "指数",
                                              "上证A/B",   "深证A/B",   "国内期货",  "国际期货", "综合"};
    // The count comes from the array size, 11 names here, so adding a name to the table is enough.
    return IsNameIn(lpszName, s_apszNames, int(sizeof(s_apszNames) / sizeof(s_apszNames[0])));
}

BOOL Gf_IsReservedTitleGroupName(LPCTSTR lpszName)
{
    static const char* const s_apszNames[] = {"抬头组合1", "抬头组合2", "抬头组合3",
                                              "股票抬头",  "期货抬头",  "外汇抬头"};
    return IsNameIn(lpszName, s_apszNames, int(sizeof(s_apszNames) / sizeof(s_apszNames[0])));
}

// Returns the lister that was in use so the caller can put it back. Passing NULL selects
// ListFramePanes, so the pointer is never NULL when a reload calls it.
PFN_LIST_QUOTE_PANES Gf_SetQuotePaneLister(PFN_LIST_QUOTE_PANES pfnLister)
{
    PFN_LIST_QUOTE_PANES pfnOld = g_pfnListQuotePanes;
    g_pfnListQuotePanes = pfnLister != NULL ? pfnLister : ListFramePanes;
    return pfnOld;
}

// Matches panes by the group name they show, ignoring case, and gives each match the new name.
// Passing the same name twice sets the group again on its panes, which is how OnEditContents uses
// it.
void Gf_ReloadQuotePanesOfGroup(BOOL bTitle, LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (lpszOldName == NULL || lpszNewName == NULL)
        return;
    CPtrArray arPanes;
    g_pfnListQuotePanes(arPanes);
    for (INT_PTR i = 0; i < arPanes.GetSize(); i++)
    {
        IQuotePaneOperations* pQuote = static_cast<IQuotePaneOperations*>(arPanes[i]);
        if (bTitle)
        {
            if (pQuote->GetTitleGroupName().CompareNoCase(lpszOldName) == 0)
                pQuote->SetTitleGroup(lpszNewName, 0);
        }
        else if (pQuote->GetGoodsGroupName().CompareNoCase(lpszOldName) == 0)
            pQuote->SetGoodsGroup(lpszNewName);
    }
}

// ==== The name prompt ===========================================================================

CGroupNameDlg::CGroupNameDlg(CWnd* pParent) : CDialog(IDD_GRP_NAME, pParent) {}

void CGroupNameDlg::OnOK()
{
    // The text is fetched while the window still exists; RenameOrCopy reads it through GetName
    // after DoModal has returned. An empty name is accepted here and refused there.
    GetDlgItemText(IDC_GRP_NEW_NAME, m_strName);
    EndDialog(IDOK);
}

// ==== The user group dialogs ====================================================================

// clang-format off
BEGIN_MESSAGE_MAP(CUserGroupDlgBase, CDialog)
    ON_LBN_SELCHANGE(IDC_GRP_GROUPS, OnSelChange)
    ON_LBN_DBLCLK(IDC_GRP_GROUPS, OnDblClk)
    ON_EN_CHANGE(IDC_GRP_NAME_EDIT, OnNameChange)
    ON_BN_CLICKED(IDC_GRP_EDIT, OnEditContents)
    ON_BN_CLICKED(IDC_GRP_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_GRP_RENAME, OnRename)
    ON_BN_CLICKED(IDC_GRP_COPY, OnCopy)
END_MESSAGE_MAP()
// clang-format on

CUserGroupDlgBase::CUserGroupDlgBase(UINT nIDTemplate, int nKind, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pGroupMgr((nKind & 1) != 0 ? GpTitleGroups : GpUserGoodsGroups), m_nKind(nKind)
{
}

// Kind 2 has bit 0 clear, so the base takes GpUserGoodsGroups; kind 1 in the title dialog has it
// set and takes GpTitleGroups.
CUserGoodsGroupDlg::CUserGoodsGroupDlg(CWnd* pParent) : CUserGroupDlgBase(IDD_GRP_USER_GOODS, 2, pParent) {}

CUserTitleGroupDlg::CUserTitleGroupDlg(CWnd* pParent) : CUserGroupDlgBase(IDD_GRP_USER_TITLE, 1, pParent) {}

BOOL CUserGroupDlgBase::IsReserved(LPCTSTR lpszName) const
{
    return IsGoodsDialog() ? Gf_IsReservedGoodsGroupName(lpszName) : Gf_IsReservedTitleGroupName(lpszName);
}

void CUserGroupDlgBase::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRP_GROUPS, m_lstGroups);
    DDX_Text(pDX, IDC_GRP_NAME_EDIT, m_strName);
    DDV_MaxChars(pDX, m_strName, NAME_MAX_CHARS);
}

BOOL CUserGroupDlgBase::OnInitDialog()
{
    m_edtName.SubclassDlgItem(IDC_GRP_NAME_EDIT, this, 7);
    CDialog::OnInitDialog();
    m_lstGroups.SetRedraw(FALSE);
    if (m_pGroupMgr != NULL)
    {
        CString strName;
        CWordArray aIds;
        BYTE byKey = 0;
        // The manager keeps the position of the walk: TRUE on the first call starts at the
        // beginning, FALSE on later calls continues. Groups with other keys are skipped and do not
        // appear in the list.
        for (BOOL bRestart = TRUE; m_pGroupMgr->GetNextGroup(strName, aIds, byKey, bRestart); bRestart = FALSE)
            if (byKey == GROUP_KEY_USER || byKey == GROUP_KEY_LISTED)
                m_lstGroups.AddString(strName);
    }
    m_lstGroups.SetRedraw(TRUE);
    m_lstGroups.Invalidate();
    // Only the title dialog preselects its first line. The goods dialog opens without a selection,
    // so its buttons start disabled unless m_strName already holds a name.
    if (!IsGoodsDialog() && m_lstGroups.GetCount() > 0)
    {
        m_lstGroups.SetCurSel(0);
        OnSelChange();
    }
    else if (m_strName.IsEmpty())
        DisableAll();
    return TRUE;
}

void CUserGroupDlgBase::EnableForGroup(LPCTSTR lpszName)
{
    // Reserved groups keep only the edit button. CheckCurrentGroup does not test for reserved
    // names, so this button state is what holds back delete, rename and copy.
    const BOOL bFree = !IsReserved(lpszName);
    if (CWnd* pEdit = GetDlgItem(IDC_GRP_EDIT))
        pEdit->EnableWindow(TRUE);
    const UINT aIds[] = {IDC_GRP_DELETE, IDC_GRP_RENAME, IDC_GRP_COPY};
    for (UINT nID : aIds)
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(bFree);
}

void CUserGroupDlgBase::DisableAll()
{
    const UINT aIds[] = {IDC_GRP_EDIT, IDC_GRP_DELETE, IDC_GRP_RENAME, IDC_GRP_COPY};
    for (UINT nID : aIds)
        if (CWnd* pButton = GetDlgItem(nID))
            pButton->EnableWindow(FALSE);
}

// Compares whole names without case and returns the line index, or -1 when the group is not
// listed.
int CUserGroupDlgBase::FindEntry(LPCTSTR lpszName) const
{
    for (int i = 0; i < m_lstGroups.GetCount(); i++)
    {
        CString str;
        m_lstGroups.GetText(i, str);
        if (str.CompareNoCase(lpszName) == 0)
            return i;
    }
    return -1;
}

void CUserGroupDlgBase::OnSelChange()
{
    const int nSel = m_lstGroups.GetCurSel();
    if (nSel < 0)
        return;
    m_lstGroups.GetText(nSel, m_strName);
    // Setting the edit text raises its change notification, which runs OnNameChange and may store
    // a trimmed name in m_strName. The local copy keeps the exact list text so it can be restored
    // afterwards.
    const CString strName = m_strName;
    SetDlgItemText(IDC_GRP_NAME_EDIT, strName);
    m_strName = strName;
    EnableForGroup(m_strName);
}

void CUserGroupDlgBase::OnNameChange()
{
    CString strText;
    GetDlgItemText(IDC_GRP_NAME_EDIT, strText);
    strText.Trim();
    CGroupKind kind(m_nKind);
    // m_strName changes only when the typed text, trimmed, names an existing group. Otherwise it
    // keeps the previous group and the buttons are disabled, so a half-typed name is not acted on.
    if (kind.IsGroupExist(strText))
    {
        m_strName = strText;
        EnableForGroup(m_strName);
        if (CWnd* pEdit = GetDlgItem(IDC_GRP_EDIT))
            pEdit->ShowWindow(SW_SHOW);
    }
    else
        DisableAll();
}

void CUserGroupDlgBase::OnDblClk()
{
    EndDialog(IDOK);
}

void CUserGroupDlgBase::OnOK()
{
    // Closes without the base OnOK, so no data exchange runs and m_strName stays the last existing
    // group instead of taking whatever text is in the edit.
    EndDialog(IDOK);
}

void CUserGroupDlgBase::OnEditContents()
{
    CGroupKind kind(m_nKind);
    ShowWindow(SW_HIDE);
    kind.EditGroup(m_strName);
    ShowWindow(SW_SHOW);
    Gf_ReloadQuotePanesOfGroup(!IsGoodsDialog(), m_strName, m_strName);
}

// Guards delete, rename and copy. A group that no longer exists only beeps; a filter group in the
// goods dialog gives a warning and returns the focus to the name field.
BOOL CUserGroupDlgBase::CheckCurrentGroup()
{
    CGroupKind kind(m_nKind);
    if (!kind.IsGroupExist(m_strName))
    {
        Gf_GroupDialogBeep();
        return FALSE;
    }
    if (IsGoodsDialog() && GpUserGoodsGroups != NULL && GpUserGoodsGroups->IsFilterGroup(m_strName))
    {
        Gf_WarnAndFocusId(this, IDS_GRP_FILTER_GROUP, IDC_GRP_NAME_EDIT);
        return FALSE;
    }
    return TRUE;
}

void CUserGroupDlgBase::OnDelete()
{
    if (!CheckCurrentGroup())
        return;
    CGroupKind kind(m_nKind);
    // A copy is needed because clearing the edit below runs OnNameChange, which may change
    // m_strName before the list line is looked up.
    const CString strName = m_strName;
    if (!kind.DeleteGroup(strName))
        return;
    SetDlgItemText(IDC_GRP_NAME_EDIT, "");
    const int nEntry = FindEntry(strName);
    if (nEntry >= 0)
        m_lstGroups.DeleteString(nEntry);
}

void CUserGroupDlgBase::RenameOrCopy(BOOL bRename)
{
    if (!CheckCurrentGroup())
        return;
    CGroupNameDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    const CString strNew = dlg.GetName();
    if (strNew.IsEmpty())
    {
        Gf_WarnAndFocusId(this, IDS_GRP_EMPTY_NAME, IDC_GRP_NAME_EDIT);
        return;
    }
    // The comparison ignores case, so changing "abc" to "ABC" is refused as the same name.
    if (strNew.CompareNoCase(m_strName) == 0)
    {
        Gf_WarnAndFocusId(this, IDS_GRP_SAME_NAME, IDC_GRP_NAME_EDIT);
        return;
    }
    CGroupKind kind(m_nKind);
    const CString strOld = m_strName;
    // The line is looked up before the group changes, because a rename replaces its text.
    const int nEntry = FindEntry(strOld);
    if (bRename)
    {
        if (!kind.RenameGroup(strOld, strNew))
            return;
        if (nEntry >= 0)
        {
            m_lstGroups.DeleteString(nEntry);
            m_lstGroups.InsertString(nEntry, strNew);
            m_lstGroups.SetCurSel(nEntry);
        }
        // The panes that show the group follow its new name, title groups too.
        Gf_ReloadQuotePanesOfGroup(!IsGoodsDialog(), strOld, strNew);
        // This comes after RenameGroup so that the OnNameChange it triggers looks up the new name,
        // not one that does not exist yet.
        SetDlgItemText(IDC_GRP_NAME_EDIT, strNew);
        m_strName = strNew;
        EnableForGroup(m_strName);
        return;
    }
    if (!kind.CopyGroup(strOld, strNew))
        return;
    // The old line is removed first, so the new name is listed once. The source group stays
    // current, and if it was not in the list, the copy is not added either.
    if (nEntry >= 0)
    {
        // A copy over an existing group replaced it at the end of the list.
        const int nReplaced = FindEntry(strNew);
        if (nReplaced >= 0)
            m_lstGroups.DeleteString(nReplaced);
        m_lstGroups.AddString(strNew);
    }
}

void CUserGroupDlgBase::OnRename()
{
    RenameOrCopy(TRUE);
}

void CUserGroupDlgBase::OnCopy()
{
    RenameOrCopy(FALSE);
}
