#pragma once
// CMenu: owner of a real HMENU, with GBK item texts (the wide menu API with
// an explicit code page 936 conversion), owner-drawn items and a test seam
// for popup tracking.
//
// A CMenu that owns a handle (created, loaded or attached) sits in the
// permanent map: FromHandlePermanent finds it, which is how a window's
// WM_DRAWITEM / WM_MEASUREITEM for an owner-drawn item reaches the menu's
// DrawItem / MeasureItem. FromHandle of any other handle gives a temporary
// CMenu of the calling thread, freed by DeleteTempMap (at idle); a temporary
// CMenu never destroys its menu.
#include "FrameworkDefs.h"
#include "Object.h"
#include "String.h"
#include "Geometry.h"
#include <vector>

class CWnd;
class CBitmap;
class CMenu;

class FWAPI CMenu : public CObject
{
    DECLARE_DYNCREATE(CMenu)
public:
    HMENU m_hMenu;

    CMenu();
    // Destroys the menu it owns.
    virtual ~CMenu();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Menu resource found through the resource chain.
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenuIndirect(const void* lpMenuTemplate);
    BOOL DestroyMenu();

    operator HMENU() const { return AfxIsNullObject(this) ? NULL : m_hMenu; }
    HMENU GetSafeHmenu() const { return AfxIsNullObject(this) ? NULL : m_hMenu; }

    static CMenu* PASCAL FromHandle(HMENU hMenu);
    // The owning CMenu of the handle, NULL when none.
    static CMenu* PASCAL FromHandlePermanent(HMENU hMenu);
    static void PASCAL DeleteTempMap();
    BOOL Attach(HMENU hNewMenu);
    HMENU Detach();

    // Items. nFlags carry MF_BYCOMMAND (default) or MF_BYPOSITION; item texts
    // are GBK. With MF_OWNERDRAW the "text" is the item data, with MF_BITMAP a
    // bitmap handle, and with MF_POPUP nIDNewItem is the submenu's HMENU.
    BOOL DeleteMenu(UINT nPosition, UINT nFlags); // destroys a submenu too
    BOOL RemoveMenu(UINT nPosition, UINT nFlags); // keeps a submenu
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL);
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp);

    // Previous state (MF_CHECKED / MF_ENABLED ...), (UINT)-1 when the item does not exist.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE);
    BOOL SetMenuContextHelpId(DWORD dwContextHelpId);
    DWORD GetMenuContextHelpId() const;

    // Item information with GBK texts (dwTypeData / cch count GBK bytes;
    // with dwTypeData NULL, cch receives the text's length).
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) const;
    BOOL SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL InsertMenuItem(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);

    // (UINT)-1 for a bad menu.
    UINT GetMenuItemCount() const;
    // 0 for a separator, (UINT)-1 for a submenu or a bad position.
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    // Item text in GBK; the result is its length in bytes.
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // The submenu at the position (a temporary CMenu unless one owns it), NULL when none.
    CMenu* GetSubMenu(int nPos) const;

    // Shows the popup menu at (x, y) (screen coordinates) for pWnd, which gets
    // the WM_INITMENUPOPUP and the chosen WM_COMMAND (posted) unless
    // TPM_NONOTIFY / TPM_RETURNCMD say otherwise. With TPM_RETURNCMD the chosen
    // command id comes back (0 when cancelled). A test answers it through
    // AfxSetPopupMenuAnswerer.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = NULL);

    // Owner-drawn items: called by the owner window for ODT_MENU items.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);

    BOOL operator==(const CMenu& menu) const { return menu.m_hMenu == m_hMenu; }
    BOOL operator!=(const CMenu& menu) const { return menu.m_hMenu != m_hMenu; }

    // The permanent CMenu of hMenu or of a submenu (searched depth first)
    // that holds a command item nID; NULL when none. A window uses it to
    // find the owner of an owner-drawn item it is asked to measure.
    static CMenu* PASCAL FindPopupMenuFromID(HMENU hMenu, UINT nID);
    // The popup menu the window is tracking on this thread, NULL when none.
    static HMENU PASCAL GetTrackingMenu(HWND hWnd);
};

// One item of a popup menu as an answerer sees it (a snapshot taken when the
// menu was tracked, after WM_INITMENUPOPUP ran the update handlers).
struct CPopupMenuItem
{
    UINT m_nID;        // 0 for a separator, (UINT)-1 for a submenu
    UINT m_nState;     // GetMenuState flags (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_OWNERDRAW...)
    CString m_strText; // GBK; empty for separators and owner-drawn items
    int m_nLevel;      // 0 for the tracked menu, 1 for its submenus, ...
};

// Test seam for TrackPopupMenu: answers instead of the modal menu loop.
// The owner still gets what a real menu sends it: WM_MEASUREITEM and
// WM_DRAWITEM (into a memory DC) for the menu's owner-drawn items, and unless
// TPM_NONOTIFY, WM_ENTERMENULOOP, WM_INITMENUPOPUP for the menu and each
// submenu (so update handlers run before the snapshot), WM_UNINITMENUPOPUP,
// WM_MENUSELECT (closed) and WM_EXITMENULOOP. The answer is a command id or 0
// (cancelled). An id that is not an enabled command item of the menu or its
// submenus counts as cancelled, as a user cannot choose it either.
class FWAPI IPopupMenuAnswerer
{
public:
    virtual ~IPopupMenuAnswerer() {}
    virtual UINT AnswerPopupMenu(CMenu* pMenu, const std::vector<CPopupMenuItem>& items, UINT nFlags, int x, int y,
                                 HWND hWndOwner) = 0;
};

// Installs the answerer of this process (NULL: the real menu loop); the previous one comes back.
FWAPI IPopupMenuAnswerer* AfxSetPopupMenuAnswerer(IPopupMenuAnswerer* pAnswerer);
FWAPI IPopupMenuAnswerer* AfxGetPopupMenuAnswerer();

// A ready answerer: answers m_nAnswer and records every tracked menu.
class FWAPI CPopupMenuRecorder : public IPopupMenuAnswerer
{
public:
    struct Call
    {
        std::vector<CPopupMenuItem> m_items;
        UINT m_nFlags;
        int m_x, m_y;
        HWND m_hWndOwner;
    };

    explicit CPopupMenuRecorder(UINT nAnswer = 0) : m_nAnswer(nAnswer) {}
    UINT AnswerPopupMenu(CMenu* pMenu, const std::vector<CPopupMenuItem>& items, UINT nFlags, int x, int y,
                         HWND hWndOwner) override;

    UINT m_nAnswer;
    std::vector<Call> m_calls;
};

// Installs an answerer for a scope and puts the previous one back.
class CPopupMenuAnswerScope
{
public:
    explicit CPopupMenuAnswerScope(IPopupMenuAnswerer* pAnswerer) : m_pPrevious(AfxSetPopupMenuAnswerer(pAnswerer)) {}
    ~CPopupMenuAnswerScope() { AfxSetPopupMenuAnswerer(m_pPrevious); }
    CPopupMenuAnswerScope(const CPopupMenuAnswerScope&) = delete;
    CPopupMenuAnswerScope& operator=(const CPopupMenuAnswerScope&) = delete;

private:
    IPopupMenuAnswerer* m_pPrevious;
};
