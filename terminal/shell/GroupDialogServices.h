#pragma once
// The group dialogs as the rest of the terminal reaches them: the dialog calls
// of the group managers' services (GroupServices.h), the group choices of the
// quote panes and of the main frame, and the user's exchange right of a system
// goods group.
#include "FrameworkDefs.h"
#include "String.h"

class CGroupManager;
class CGoodsGroupItem;
class CTitleGroupItem;
class CWnd;
class CWordArray;
struct CGroupDialogResult;

// The title group dialog (1646) on a group or for a new one (lpszName its
// starting name); TRUE on OK with the result.
BOOL Gf_RunTitleGroupDialog(CGroupManager* pManager, CTitleGroupItem* pGroup, LPCTSTR lpszName,
                            CGroupDialogResult& result);
// The goods group dialog (1650); pPresetGoods the chosen goods of a new group.
// The result's board option is the one the edited group had.
BOOL Gf_RunGoodsGroupDialog(CGroupManager* pManager, CGoodsGroupItem* pGroup, LPCTSTR lpszName,
                            const CWordArray* pPresetGoods, CGroupDialogResult& result);
// The user goods groups (318) or user title groups (319) dialog; TRUE on OK with
// the dialog's current group.
BOOL Gf_RunUserGroupsDialog(UINT nTemplate, CString& strName);
// The save-as dialog (1651) storing the pane's rows or columns into a group of
// the manager; TRUE on OK with the stored name.
BOOL Gf_RunGroupTransferDialog(CGroupManager* pManager, CWnd* pSourcePane, CString& strName);

// The group list dialog (228): a goods group and a title group; FALSE when cancelled.
BOOL Gf_SelectGroupsByListDialog(CWnd* pParent, CString& strGoodsGroup, CString& strTitleGroup);
// The group selection dialog (187) on the title groups (with the edit button,
// every group listed) or on the user goods groups; FALSE when cancelled.
BOOL Gf_SelectTitleGroupByListDialog(CWnd* pParent, CString& strGroupName);
BOOL Gf_SelectGoodsGroupByListDialog(CWnd* pParent, CString& strGroupName);

// TRUE when the first exchange of the system goods group of that key is a right
// of the user, or, for a group without exchanges, when every goods of it lies in
// an exchange the user may see; FALSE for an unknown key.
BOOL Gf_IsGroupExchangeValid(BYTE byKey);
// Whether the main frame's last quote pane request came from its market commands.
BOOL Gf_IsMarketGroupRequest();
