#pragma once
// CGroupKind: binds a group kind to its manager and label for the user group
// dialogs. Odd kinds: the title-group manager and the label "抬头"; even kinds:
// the user-goods-group manager and the label "商品". Each operation works on
// that manager and gives TRUE on success; deleting, copying and renaming ask
// the user first. A board group (key 249) of a goods kind keeps its entry in
// the "板块" submenu in step.
#include "FrameworkDefs.h"
#include "String.h"

class CGroupManager;

class CGroupKind
{
public:
    explicit CGroupKind(int nKind);
    // Clears the three members.
    ~CGroupKind();

    // FALSE for an empty name.
    BOOL IsGroupExist(LPCTSTR lpszName) const;
    // The group in the title or goods group dialog; on OK it takes the result
    // (goods groups: the board option sets or clears key 249 and the menu entry,
    // the all-stocks flag comes from the dialog).
    BOOL EditGroup(LPCTSTR lpszName);
    // Asks (61210 with the label and the name), then removes the group.
    BOOL DeleteGroup(LPCTSTR lpszName);
    // Asks (61206); when the new name exists asks again (61212) before
    // replacing that group; appends a copy of the old group under the new name.
    BOOL CopyGroup(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    // Asks (61209); refuses a new name that exists ("对不起, 该组合文件已经存在!").
    BOOL RenameGroup(LPCTSTR lpszOldName, LPCTSTR lpszNewName);

    int m_nKind;
    CString m_strLabel;
    CGroupManager* m_pManager;

protected:
    BOOL IsGoodsKind() const { return (m_nKind & 1) == 0; }
    // Yes to a question of the language library.
    BOOL Ask(UINT nID, LPCTSTR lpszFallback, LPCTSTR lpsz1, LPCTSTR lpsz2 = NULL, LPCTSTR lpsz3 = NULL) const;

private:
    CGroupKind(const CGroupKind&) = delete;
    CGroupKind& operator=(const CGroupKind&) = delete;
};
