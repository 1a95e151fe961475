#pragma once
// CCmdUI: one user-interface item (a menu item, a button, a bar button) asked
// for its state by the command-update handlers (ON_UPDATE_COMMAND_UI).
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif

class CCmdTarget;
class CMenu;
class CWnd;

class FWAPI CCmdUI
{
public:
    UINT m_nID;              // command id of the item
    UINT m_nIndex;           // position in the menu (menus) or in the bar
    CMenu* m_pMenu;          // the menu of the item, NULL for a control
    CMenu* m_pSubMenu;       // the item's submenu (a popup item), else NULL
    CMenu* m_pParentMenu;    // the menu that holds m_pMenu as a popup, when known
    CWnd* m_pOther;          // the control (button, bar), NULL for a menu item
    UINT m_nIndexMax;        // items in the menu or bar (the loop's bound)
    BOOL m_bEnableChanged;   // Enable was called
    BOOL m_bContinueRouting; // the handler called ContinueRouting

    CCmdUI();
    virtual ~CCmdUI() {}

    // Menu items: MF_ENABLED or MF_GRAYED by position. Controls: EnableWindow
    // (a control that loses the focus passes it to the next tab item first).
    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate (controls; menus show it checked).
    virtual void SetCheck(int nCheck = 1);
    // Menu items: a radio bullet; controls: like SetCheck.
    virtual void SetRadio(BOOL bOn = TRUE);
    // Menu items keep their MF_ flags and get the new GBK text; controls: SetWindowText.
    virtual void SetText(LPCTSTR lpszText);
    // The handler asks that the next target in the route be asked as well.
    void ContinueRouting();

    // Asks pTarget's route for the item's state; when no update handler
    // enabled or disabled it and bDisableIfNoHndler, it is enabled exactly
    // when a command handler exists. TRUE when an update handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// The state the update handlers give to an item, without touching any item
// (used to ask whether a command is enabled before it runs).
class FWAPI CTestCmdUI : public CCmdUI
{
public:
    CTestCmdUI();
    virtual void Enable(BOOL bOn) override;
    virtual void SetCheck(int nCheck) override;
    virtual void SetRadio(BOOL bOn) override;
    virtual void SetText(LPCTSTR lpszText) override;

    BOOL m_bEnabled;
    int m_nCheck;
};

// Runs the update handlers of every command item of a popup menu, the way a
// frame does on WM_INITMENUPOPUP. A popup item is asked under the id of its
// first command with m_pSubMenu set (Enable/SetCheck then leave it alone).
// Items without a handler are greyed when bDisableIfNoHndler (system
// commands, ids from 0xF000, never are).
FWAPI void AFXAPI AfxUpdateMenuCmdUI(CMenu* pPopupMenu, CCmdTarget* pTarget, BOOL bDisableIfNoHndler,
                                     CMenu* pParentMenu = NULL);
