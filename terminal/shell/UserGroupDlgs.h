#pragma once
// The user group dialogs: the goods groups (318) and the title groups (319)
// the user may see, with their contents edited, deleted, renamed or copied
// under a new name (asked in the name prompt, 330). Every change is made in the
// group manager at once; the caller writes the group file afterwards, also
// after a cancel. Quote panes of the page that show a changed or renamed
// group take it again.
#include "Dialog.h"
#include "ListBox.h"
#include "NumEdit.h"
#include "String.h"

class CGroupManager;
class CPtrArray;

// Reserved names (compared without regard to case): their contents may be
// edited, but they are not deleted, renamed or copied here.
BOOL Gf_IsReservedGoodsGroupName(LPCTSTR lpszName);
BOOL Gf_IsReservedTitleGroupName(LPCTSTR lpszName);

// The quote panes of the current page (IQuotePaneOperations pointers); the
// default lists those of the main frame's page. Tests list their own.
typedef void (*PFN_LIST_QUOTE_PANES)(CPtrArray& arPanes);
PFN_LIST_QUOTE_PANES Gf_SetQuotePaneLister(PFN_LIST_QUOTE_PANES pfnLister);
// Every quote pane of the page whose goods group (bTitle: title group) is
// lpszOldName, compared without regard to case, shows lpszNewName.
void Gf_ReloadQuotePanesOfGroup(BOOL bTitle, LPCTSTR lpszOldName, LPCTSTR lpszNewName);

// ---- The name prompt (330) --------------------------------------------------------------------

class CGroupNameDlg : public CDialog
{
public:
    explicit CGroupNameDlg(CWnd* pParent = NULL);
    CString GetName() const { return m_strName; }
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    CString m_strName;

protected:
};

// ---- The user goods and title group dialogs ---------------------------------------------------

class CUserGroupDlgBase : public CDialog
{
public:
    CUserGroupDlgBase(UINT nIDTemplate, int nKind, CWnd* pParent);
    // OK takes what the dialog holds and closes.
    virtual void OnOK() override;

    // Members, in order.
    CListBox m_lstGroups;
    CString m_strName;
    CNumEdit m_edtName;
    CGroupManager* m_pGroupMgr;

protected:
    int m_nKind; // 2 goods groups, 1 title groups

    BOOL IsGoodsDialog() const { return (m_nKind & 1) == 0; }
    BOOL IsReserved(LPCTSTR lpszName) const;
    // 1205 enabled; 1770, 1714 and 1721 only for a group that is not reserved.
    void EnableForGroup(LPCTSTR lpszName);
    void DisableAll();
    // Whether m_strName is a group (beep when not) that may be renamed,
    // copied or deleted (message 49 for a filter goods group).
    BOOL CheckCurrentGroup();
    int FindEntry(LPCTSTR lpszName) const;

    virtual void DoDataExchange(CDataExchange* pDX) override;
    virtual BOOL OnInitDialog() override;
    afx_msg void OnSelChange();
    afx_msg void OnNameChange();
    afx_msg void OnDblClk();
    afx_msg void OnEditContents();
    afx_msg void OnDelete();
    afx_msg void OnRename();
    afx_msg void OnCopy();
    DECLARE_MESSAGE_MAP()

    void RenameOrCopy(BOOL bRename);
};

class CUserGoodsGroupDlg : public CUserGroupDlgBase
{
public:
    explicit CUserGoodsGroupDlg(CWnd* pParent = NULL);
};

class CUserTitleGroupDlg : public CUserGroupDlgBase
{
public:
    explicit CUserTitleGroupDlg(CWnd* pParent = NULL);
};
