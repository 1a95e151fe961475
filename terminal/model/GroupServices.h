#pragma once
// What the group managers need of the terminal's windows and session: the group
// dialogs, the "板块" submenu of the main menu, the quote panes of the page and
// the user's exchange rights. The shell installs its implementation; without one
// every dialog counts as cancelled, the menu and the panes are left alone and no
// exchange right is granted.
#include "FrameworkDefs.h"
#include "String.h"
#include "ByteArray.h"
#include "WordArray.h"

class CTitleGroupItem;
class CGoodsGroupItem;
class CGroupManager;
class CWnd;

// Dialog templates of the group operations.
const UINT IDD_TITLE_GROUP = 1646;
const UINT IDD_GOODS_GROUP = 1650;
const UINT IDD_GROUP_TRANSFER = 1651;
const UINT IDD_USER_GOODS_GROUPS = 318;
const UINT IDD_USER_TITLE_GROUPS = 319;

// What a title group dialog or goods group dialog gives back on OK.
struct CGroupDialogResult
{
    CString m_strName;
    CWordArray m_aIds;
    // Goods group dialog only.
    int m_bFilter = 0;
    CByteArray m_aExchanges;
    CByteArray m_aKinds;
    short m_nCategory = -1;
    int m_bAllStocks = 1; // IsAllStocks of the dialog
    BYTE m_byKey = 0;
    int m_bBoard = 0; // the board option: list the group in "板块"
};

class IGroupServices
{
public:
    virtual ~IGroupServices() {}

    // The title group dialog (template 1646) on pGroup, or for a new group
    // (pGroup NULL; lpszName the name it starts with, may be NULL). TRUE on OK,
    // with the result.
    virtual BOOL RunTitleGroupDialog(CGroupManager* pManager, CTitleGroupItem* pGroup, LPCTSTR lpszName,
                                     CGroupDialogResult& result) = 0;
    // The goods group dialog (template 1650); pPresetGoods the ids put into
    // the chosen list of a new group (may be NULL).
    virtual BOOL RunGoodsGroupDialog(CGroupManager* pManager, CGoodsGroupItem* pGroup, LPCTSTR lpszName,
                                     const CWordArray* pPresetGoods, CGroupDialogResult& result) = 0;
    // The user goods groups dialog (318) or user title groups dialog (319);
    // TRUE on OK with the name of the dialog's current group.
    virtual BOOL RunUserGroupsDialog(UINT nTemplate, CString& strName) = 0;
    // The save-as dialog (template 1651) storing the pane's goods or columns
    // into a group of the manager; TRUE on OK with the stored name.
    virtual BOOL RunGroupTransferDialog(CGroupManager* pManager, CWnd* pSourcePane, CString& strName) = 0;

    // The "板块" submenu of the main menu's second menu: an entry appended with
    // the command id after its last one, removed, or renamed.
    virtual void AddBoardMenuEntry(LPCTSTR lpszName) = 0;
    virtual void RemoveBoardMenuEntry(LPCTSTR lpszName) = 0;
    virtual void RenameBoardMenuEntry(LPCTSTR lpszOldName, LPCTSTR lpszNewName) = 0;

    // Every quote pane of the page that shows the goods group of that name
    // (without regard to case) reloads it.
    virtual void RefreshPanesOfGroup(LPCTSTR lpszName) = 0;

    // The user's right to an exchange (the session's exchange rights).
    virtual BOOL IsValidExchange(BYTE byExchange) = 0;
};

// Installs the services (NULL: none); returns the previous ones.
IGroupServices* Gf_SetGroupServices(IGroupServices* pServices);
IGroupServices* Gf_GetGroupServices();
