/*
 * Carries the state of one menu item or control to its update handlers and applies what they
 * decide. DoUpdate sends the object itself through the target's OnCmdMsg as the extra argument;
 * the handler calls Enable, SetCheck, SetRadio or SetText on it, and these act on m_pMenu by
 * position or else on m_pOther. AfxUpdateMenuCmdUI reuses one such object for a whole popup menu,
 * setting index, id and submenu before each DoUpdate. CTestCmdUI records the enabled and check
 * state instead of applying it.
 */
#include "CmdUI.h"
#include "CmdTarget.h"
#include "Menu.h"
#include "TextConvert.h"
#include "Wnd.h"
#include <string>

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(NULL), m_pSubMenu(NULL), m_pParentMenu(NULL), m_pOther(NULL), m_nIndexMax(0),
      m_bEnableChanged(FALSE), m_bContinueRouting(FALSE)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != NULL)
    {
        // A popup item's state follows its items (AfxUpdateMenuCmdUI), not this call.
        if (m_pSubMenu != NULL)
            return;
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    }
    else if (m_pOther != NULL)
    {
        HWND hWnd = m_pOther->GetSafeHwnd();
        // A control losing the focus hands it to the next one first, so the keyboard still works.
        if (!bOn && hWnd != NULL && ::GetFocus() == hWnd)
        {
            HWND hWndParent = ::GetParent(hWnd);
            // The search wraps round, so with no other tab stop it can return hWnd itself; the
            // test below covers that.
            HWND hWndNext = hWndParent != NULL ? ::GetNextDlgTabItem(hWndParent, hWnd, FALSE) : NULL;
            if (hWndNext != NULL && hWndNext != hWnd)
                ::SetFocus(hWndNext);
        }
        ::EnableWindow(hWnd, bOn);
    }
    // Tells DoUpdate that a handler has decided, so its fallback stays out. The early return for
    // popup items leaves this flag unset.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu != NULL)
    {
        if (m_pSubMenu != NULL)
            return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    else if (m_pOther != NULL)
    {
        HWND hWnd = m_pOther->GetSafeHwnd();
        // Only a control that reports itself as a button gets BM_SETCHECK; other windows are left
        // alone.
        if (::SendMessageW(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)
            ::SendMessageW(hWnd, BM_SETCHECK, (WPARAM)nCheck, 0);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu != NULL)
    {
        if (m_pSubMenu != NULL)
            return;
        // A bullet instead of a tick.
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        // The mask limits both the read and the write to type and state, so the item's text and id
        // are untouched. Switching off clears the mark but leaves MFT_RADIOCHECK set.
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        HMENU hMenu = m_pMenu->GetSafeHmenu();
        if (!::GetMenuItemInfoW(hMenu, m_nIndex, TRUE, &info))
            return;
        if (bOn)
        {
            info.fType |= MFT_RADIOCHECK;
            info.fState |= MFS_CHECKED;
        }
        else
            info.fState &= ~MFS_CHECKED;
        ::SetMenuItemInfoW(hMenu, m_nIndex, TRUE, &info);
    }
    else
        SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (lpszText == NULL)
        lpszText = "";
    if (m_pMenu != NULL)
    {
        if (m_pSubMenu != NULL)
            return;
        // Keep the item's state; only the text changes.
        UINT nState = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        if (nState == (UINT)-1)
            return;
        // Type bits must go, because with MF_BITMAP, for example, ModifyMenu would take the text
        // pointer for a bitmap handle. State bits stay: a greyed, disabled and ticked item reads
        // 0x000B and keeps that value.
        nState &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | 0xFF00);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | nState, m_nID, lpszText);
    }
    else if (m_pOther != NULL)
    {
        HWND hWnd = m_pOther->GetSafeHwnd();
        std::wstring strNew = AfxGbkToWide(lpszText);
        // Setting the same text would only flicker.
        int nLen = ::GetWindowTextLengthW(hWnd);
        std::wstring strOld(nLen + 1, L'\0');
        nLen = ::GetWindowTextW(hWnd, &strOld[0], nLen + 1);
        // Drops the terminator's slot, which would make equal texts compare as different: for "OK"
        // the buffer holds 3 characters and is cut to 2.
        strOld.resize(nLen > 0 ? nLen : 0);
        if (strOld != strNew)
            ::SetWindowTextW(hWnd, strNew.c_str());
    }
}

void CCmdUI::ContinueRouting()
{
    m_bContinueRouting = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Separators and the "no command" id never take part.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return FALSE;

    // One object serves many items, so an answer for the previous item must not count for this
    // one.
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, NULL);
    if (bDisableIfNoHndler && !m_bEnableChanged)
    {
        AFX_CMDHANDLERINFO info = {};
        // Passing &info makes this a lookup, so the command itself does not run. The outcome goes
        // to Enable, but the return value still tells only whether an update handler answered.
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    return bResult;
}

CTestCmdUI::CTestCmdUI() : m_bEnabled(TRUE), m_nCheck(0) {}

void CTestCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    // Without this flag DoUpdate's fallback would overwrite the state the handler has just given.
    m_bEnableChanged = TRUE;
}

void CTestCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
}

void CTestCmdUI::SetRadio(BOOL bOn)
{
    m_nCheck = bOn ? 1 : 0;
}

void CTestCmdUI::SetText(LPCTSTR) {}

void AFXAPI AfxUpdateMenuCmdUI(CMenu* pPopupMenu, CCmdTarget* pTarget, BOOL bDisableIfNoHndler, CMenu* pParentMenu)
{
    if (pPopupMenu == NULL || pTarget == NULL)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_pParentMenu = pParentMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    // GetMenuItemCount reports failure as -1, which as an unsigned bound would keep the loop
    // running.
    if (state.m_nIndexMax == (UINT)-1)
        return;

    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++)
    {
        state.m_nID = pPopupMenu->GetMenuItemID((int)state.m_nIndex);
        if (state.m_nID == 0)
            continue; // separator

        if (state.m_nID == (UINT)-1)
        {
            // A popup item is asked under the id of its first command; Enable
            // and SetCheck leave it alone (m_pSubMenu set), a handler that
            // wants to grey the popup does it through m_pMenu and m_nIndex.
            state.m_pSubMenu = pPopupMenu->GetSubMenu((int)state.m_nIndex);
            if (state.m_pSubMenu == NULL)
                continue;
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == (UINT)-1)
                continue;
            // FALSE because a popup should not be judged by whether its first command has a
            // handler.
            state.DoUpdate(pTarget, FALSE);
        }
        else
        {
            state.m_pSubMenu = NULL;
            state.DoUpdate(pTarget, bDisableIfNoHndler && state.m_nID < 0xF000);
        }

        // A handler may have added or removed items.
        UINT nCount = pPopupMenu->GetMenuItemCount();
        if (nCount < state.m_nIndexMax)
        {
            // With five items, index 2 and that item deleted, the index drops to 1 and the loop's
            // increment brings it to 2, where the following item now sits. At index 0 the
            // subtraction of one wraps round and the increment returns it to 0.
            state.m_nIndex -= (state.m_nIndexMax - nCount);
            while (state.m_nIndex < nCount && pPopupMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID)
                state.m_nIndex++;
        }
        state.m_nIndexMax = nCount;
    }
}
