/*
 * Wraps Win32 menu handles in CMenu objects and converts item texts between GBK strings and the
 * wide menu API. A handle reaches an object through Attach, which enters it in the permanent map
 * as owned, or through FromHandle, which falls back to a temporary object. The shared state is the
 * handle map, the process-wide answerer and a per-thread record of the menu being tracked.
 * TrackPopupMenu draws on all of it: it runs the real menu loop, or else prepares the menu, takes
 * a snapshot, asks the answerer and reports the choice to the owner window.
 */
#include "Menu.h"
#include "GdiObject.h"
#include "GdiHandleMap.h"
#include "ResourceChain.h"
#include "TextConvert.h"
#include "Wnd.h"

#include <string.h>
#include <atomic>
#include <string>
#include <vector>

namespace
{

typedef CGdiHandleMap<HMENU, CMenu> MenuMap;

// Callback given to the handle map. Once the handle is NULL, the destructor's DestroyMenu stops at
// its first test, so deleting a wrapper cleared this way leaves the real menu alive.
void ClearMenu(CMenu* pMenu)
{
    pMenu->m_hMenu = NULL;
}

// A function-local static, so the map is built on first use, whatever the order in which the
// program's globals are initialised.
MenuMap& MenuHandleMap()
{
    static MenuMap map(ClearMenu);
    return map;
}

// Shared by all threads, hence atomic. The pointer is only borrowed: nothing here deletes an
// answerer, so whoever installs one must keep it alive until it is replaced and no tracking call
// still uses it.
std::atomic<IPopupMenuAnswerer*> g_pPopupMenuAnswerer(nullptr);

// The popup menu being tracked on this thread and its owner window.
struct TrackingState
{
    HWND m_hWnd = NULL;
    HMENU m_hMenu = NULL;
};
// Per thread, because several threads can track menus for their own windows at the same time.
thread_local TrackingState t_tracking;

// The module of the resource chain that holds a menu resource.
HINSTANCE FindMenuModule(LPCTSTR lpszResourceName)
{
    return AfxFindResourceHandle(lpszResourceName, RT_MENU);
}

// A menu item text argument: GBK text unless the flags say it is item data
// (owner-drawn), a bitmap handle or nothing (separator).
bool IsTextItem(UINT nFlags, LPCTSTR lpszNewItem)
{
    // For the excluded kinds the pointer parameter is a handle or a plain number. Converting it as
    // a string would read memory at an address that holds no text.
    return lpszNewItem != NULL && (nFlags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) == 0;
}

// Asks for the length first, then fetches the text into a buffer with one more place for the
// terminator: 5 characters need 6. A missing item and an empty text both give an empty string.
std::wstring ItemTextW(HMENU hMenu, UINT nIDItem, UINT nFlags)
{
    int nLength = ::GetMenuStringW(hMenu, nIDItem, NULL, 0, nFlags);
    if (nLength <= 0)
        return std::wstring();
    std::vector<WCHAR> buffer(nLength + 1, L'\0');
    int nGot = ::GetMenuStringW(hMenu, nIDItem, buffer.data(), nLength + 1, nFlags);
    return std::wstring(buffer.data(), nGot > 0 ? nGot : 0);
}

// Whether an item information's dwTypeData is a text.
bool HasItemText(const MENUITEMINFOA& info)
{
    // MIIM_STRING asks for text outright. The older MIIM_TYPE covers text, bitmaps and owner-drawn
    // data alike, so there fType has to decide.
    if (info.fMask & MIIM_STRING)
        return true;
    return (info.fMask & MIIM_TYPE) && !(info.fType & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR));
}

// The wide form of an item information; strText keeps the converted text alive.
MENUITEMINFOW WideItemInfo(const MENUITEMINFOA& info, std::wstring& strText)
{
    MENUITEMINFOW wide;
    memset(&wide, 0, sizeof(wide));
    // The A and W structures have the same layout and differ only in what dwTypeData points to, so
    // a byte copy carries the fields over. With a shorter structure from the caller, the fields
    // beyond its end keep the zeros of the memset.
    memcpy(&wide, &info, info.cbSize < sizeof(wide) ? info.cbSize : sizeof(wide));
    wide.cbSize = sizeof(wide);
    if (HasItemText(info) && info.dwTypeData != NULL)
    {
        strText = AfxGbkToWide(info.dwTypeData);
        // This points into strText, so the caller's string must stay alive and unchanged until the
        // API call is done.
        wide.dwTypeData = const_cast<LPWSTR>(strText.c_str());
        wide.cch = (UINT)strText.size();
    }
    return wide;
}

// Snapshot of a menu and its submenus for the answerer. Each submenu gets its
// WM_INITMENUPOPUP first, as it would when the user opens it.
void SnapshotMenu(HMENU hMenu, int nLevel, HWND hWndNotify, std::vector<CPopupMenuItem>& items)
{
    int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; i++)
    {
        CPopupMenuItem item;
        item.m_nLevel = nLevel;
        item.m_nID = ::GetMenuItemID(hMenu, i);
        UINT nState = ::GetMenuState(hMenu, i, MF_BYPOSITION);
        HMENU hSubMenu = ::GetSubMenu(hMenu, i);
        // Left in, the count would pass for flags: 8 items give 0x0800 in the high byte, which
        // equals MF_SEPARATOR, and the text would be skipped below.
        if (hSubMenu != NULL)
            nState = (nState & 0xFF) | MF_POPUP; // the high byte holds the item count
        item.m_nState = nState;
        if (!(nState & (MF_OWNERDRAW | MF_SEPARATOR | MF_BITMAP)))
        {
            std::wstring strText = ItemTextW(hMenu, i, MF_BYPOSITION);
            item.m_strText = AfxWideToGbk(strText.c_str()).c_str();
        }
        // Stored before the submenu is walked, so a parent at level 0 is followed directly by its
        // children at level 1.
        items.push_back(item);
        if (hSubMenu != NULL)
        {
            if (hWndNotify != NULL)
                ::SendMessageA(hWndNotify, WM_INITMENUPOPUP, (WPARAM)hSubMenu, MAKELPARAM(i, FALSE));
            SnapshotMenu(hSubMenu, nLevel + 1, hWndNotify, items);
        }
    }
}

// What a real popup does for its owner-drawn items: WM_MEASUREITEM, then
// WM_DRAWITEM into a memory DC of the measured size.
void LayOutOwnerDrawItems(HMENU hMenu, HWND hWnd)
{
    int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; i++)
    {
        MENUITEMINFOW mii;
        memset(&mii, 0, sizeof(mii));
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_ID | MIIM_DATA | MIIM_FTYPE | MIIM_STATE;
        if (!::GetMenuItemInfoW(hMenu, i, TRUE, &mii) || !(mii.fType & MFT_OWNERDRAW))
            continue;
        MEASUREITEMSTRUCT mis;
        memset(&mis, 0, sizeof(mis));
        mis.CtlType = ODT_MENU;
        mis.itemID = mii.wID;
        mis.itemData = mii.dwItemData;
        ::SendMessageA(hWnd, WM_MEASUREITEM, 0, (LPARAM)&mis);
        // An owner that leaves the size at zero still gets a surface of 1 by 1 to draw on.
        int cx = mis.itemWidth > 0 ? (int)mis.itemWidth : 1;
        int cy = mis.itemHeight > 0 ? (int)mis.itemHeight : 1;

        HDC hScreen = ::GetDC(NULL);
        HDC hDC = ::CreateCompatibleDC(hScreen);
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and would
        // yield a monochrome one here.
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, cx, cy);
        ::ReleaseDC(NULL, hScreen);
        // Either creation can fail alone. What did succeed is released, and the loop goes on with
        // the next item.
        if (hDC == NULL || hBitmap == NULL)
        {
            if (hBitmap != NULL)
                ::DeleteObject(hBitmap);
            if (hDC != NULL)
                ::DeleteDC(hDC);
            continue;
        }
        // Remembered so that it can be selected back before the deletions below; a bitmap must not
        // be deleted while a DC still holds it.
        HGDIOBJ hOldBitmap = ::SelectObject(hDC, hBitmap);
        DRAWITEMSTRUCT dis;
        memset(&dis, 0, sizeof(dis));
        dis.CtlType = ODT_MENU;
        dis.itemID = mii.wID;
        dis.itemAction = ODA_DRAWENTIRE;
        // MFS_GRAYED and MFS_DISABLED are the same value, so the two cases cannot be told apart
        // and both draw flags are set.
        if (mii.fState & MFS_DISABLED)
            dis.itemState |= ODS_GRAYED | ODS_DISABLED;
        if (mii.fState & MFS_CHECKED)
            dis.itemState |= ODS_CHECKED;
        if (mii.fState & MFS_DEFAULT)
            dis.itemState |= ODS_DEFAULT;
        // For menus this field carries the menu handle, not a window. An owner can look it up to
        // find the CMenu that draws the item.
        dis.hwndItem = (HWND)hMenu;
        dis.hDC = hDC;
        ::SetRect(&dis.rcItem, 0, 0, cx, cy);
        dis.itemData = mii.dwItemData;
        ::SendMessageA(hWnd, WM_DRAWITEM, 0, (LPARAM)&dis);
        ::SelectObject(hDC, hOldBitmap);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hDC);
    }
}

// Id 0 is turned away first, since separators have it and it also means a cancelled menu. When a
// grey and an enabled item share an id, the enabled one is enough.
bool IsChoosable(const std::vector<CPopupMenuItem>& items, UINT nID)
{
    if (nID == 0)
        return false;
    for (const CPopupMenuItem& item : items)
    {
        if (item.m_nID == nID && !(item.m_nState & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED)))
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------- seam

IPopupMenuAnswerer* AfxSetPopupMenuAnswerer(IPopupMenuAnswerer* pAnswerer)
{
    // Swaps and reads in one atomic step, so two threads installing answerers each get back the
    // one they really replaced.
    return g_pPopupMenuAnswerer.exchange(pAnswerer);
}

IPopupMenuAnswerer* AfxGetPopupMenuAnswerer()
{
    return g_pPopupMenuAnswerer.load();
}

// Copies the item list, because the caller's vector lives only as long as the tracking call.
// Whether m_nAnswer can be chosen in this menu is judged by TrackPopupMenu, not here.
UINT CPopupMenuRecorder::AnswerPopupMenu(CMenu* pMenu, const std::vector<CPopupMenuItem>& items, UINT nFlags, int x,
                                         int y, HWND hWndOwner)
{
    Call call;
    call.m_items = items;
    call.m_nFlags = nFlags;
    call.m_x = x;
    call.m_y = y;
    call.m_hWndOwner = hWndOwner;
    m_calls.push_back(call);
    return m_nAnswer;
}

// --------------------------------------------------------------------- CMenu

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::CMenu() : m_hMenu(NULL) {}

CMenu::~CMenu()
{
    DestroyMenu();
}

// A failed creation gives NULL, which Attach turns into FALSE. The other creating and loading
// methods rely on this too.
BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    if (lpszResourceName == NULL)
        return FALSE;
    HINSTANCE hInst = FindMenuModule(lpszResourceName);
    // A resource given by number is an integer in the form of a pointer. It must skip the text
    // conversion, which would read from that address; id 128 is passed on as 128.
    if (IS_INTRESOURCE(lpszResourceName))
        return Attach(::LoadMenuW(hInst, MAKEINTRESOURCEW(LOWORD((ULONG_PTR)lpszResourceName))));
    std::wstring strName = AfxGbkToWide(lpszResourceName);
    return Attach(::LoadMenuW(hInst, strName.c_str()));
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEA(nIDResource));
}

BOOL CMenu::LoadMenuIndirect(const void* lpMenuTemplate)
{
    return lpMenuTemplate != NULL && Attach(::LoadMenuIndirectW(lpMenuTemplate));
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == NULL)
        return FALSE;
    // Detach runs first, so the map entry is gone before the system can give the same handle value
    // to another menu.
    return ::DestroyMenu(Detach());
}

// An owner is preferred to a temporary, and a new temporary is made only when neither exists.
// Repeated calls for one handle thus give the same object until DeleteTempMap, beyond which a
// temporary must not be kept.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == NULL)
        return NULL;
    MenuMap& map = MenuHandleMap();
    CMenu* pMenu = map.LookupPermanent(hMenu);
    if (pMenu != NULL)
        return pMenu;
    pMenu = map.LookupTemporary(hMenu);
    if (pMenu != NULL)
        return pMenu;
    pMenu = new CMenu;
    // Set directly, because Attach would enter the object in the permanent map as an owner.
    pMenu->m_hMenu = hMenu;
    map.SetTemporary(hMenu, pMenu);
    return pMenu;
}

CMenu* PASCAL CMenu::FromHandlePermanent(HMENU hMenu)
{
    return hMenu == NULL ? NULL : MenuHandleMap().LookupPermanent(hMenu);
}

void PASCAL CMenu::DeleteTempMap()
{
    MenuHandleMap().DeleteTemporaries();
}

BOOL CMenu::Attach(HMENU hNewMenu)
{
    if (hNewMenu == NULL)
        return FALSE;
    if (m_hMenu != NULL)
        MenuHandleMap().RemovePermanent(m_hMenu, this);
    m_hMenu = hNewMenu;
    MenuHandleMap().SetPermanent(hNewMenu, this);
    return TRUE;
}

// Gives up ownership: the caller must destroy the returned menu or hand it to another owner. The
// result is NULL when there was none.
HMENU CMenu::Detach()
{
    HMENU hMenu = m_hMenu;
    if (hMenu != NULL)
        MenuHandleMap().RemovePermanent(hMenu, this);
    m_hMenu = NULL;
    return hMenu;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}

// Text is converted into a local string that lives until the API returns; other data passes
// through with its bits unchanged. InsertMenu and ModifyMenu split the same way.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    if (!IsTextItem(nFlags, lpszNewItem))
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, (LPCWSTR)lpszNewItem);
    std::wstring strText = AfxGbkToWide(lpszNewItem);
    return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, strText.c_str());
}

// MF_BITMAP makes the system read the text parameter as a handle. The menu does not take over the
// bitmap, which must outlive the item.
BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp)
{
    return ::AppendMenuW(m_hMenu, nFlags | MF_BITMAP, nIDNewItem, (LPCWSTR)pBmp->GetSafeHandle());
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    if (!IsTextItem(nFlags, lpszNewItem))
        return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, (LPCWSTR)lpszNewItem);
    std::wstring strText = AfxGbkToWide(lpszNewItem);
    return ::InsertMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, strText.c_str());
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp)
{
    return ::InsertMenuW(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem, (LPCWSTR)pBmp->GetSafeHandle());
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    if (!IsTextItem(nFlags, lpszNewItem))
        return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, (LPCWSTR)lpszNewItem);
    std::wstring strText = AfxGbkToWide(lpszNewItem);
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags, nIDNewItem, strText.c_str());
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CBitmap* pBmp)
{
    return ::ModifyMenuW(m_hMenu, nPosition, nFlags | MF_BITMAP, nIDNewItem, (LPCWSTR)pBmp->GetSafeHandle());
}

// The API's -1 for a missing item becomes 0xFFFFFFFF here, so a test for a value below zero would
// miss it.
UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return (UINT)::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return (UINT)::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}

BOOL CMenu::SetMenuItemBitmaps(UINT nPosition, UINT nFlags, const CBitmap* pBmpUnchecked, const CBitmap* pBmpChecked)
{
    return ::SetMenuItemBitmaps(m_hMenu, nPosition, nFlags, (HBITMAP)pBmpUnchecked->GetSafeHandle(),
                                (HBITMAP)pBmpChecked->GetSafeHandle());
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
    return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos);
}

// The API takes these two arguments in the opposite order. Both are integers, so a swap would
// compile unnoticed.
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos)
{
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
}

BOOL CMenu::SetMenuContextHelpId(DWORD dwContextHelpId)
{
    return ::SetMenuContextHelpId(m_hMenu, dwContextHelpId);
}

DWORD CMenu::GetMenuContextHelpId() const
{
    return ::GetMenuContextHelpId(m_hMenu);
}

BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) const
{
    // Accepts the shorter structure that ends before hbmpItem and turns away smaller ones.
    if (lpMenuItemInfo == NULL || lpMenuItemInfo->cbSize < sizeof(MENUITEMINFOA) - sizeof(HBITMAP))
        return FALSE;
    MENUITEMINFOA& info = *lpMenuItemInfo;
    std::wstring strUnused;
    MENUITEMINFOW wide = WideItemInfo(info, strUnused);
    // Without a buffer the call reports the length in wide characters, which sizes the second
    // call.
    wide.dwTypeData = NULL;
    wide.cch = 0;
    if (!::GetMenuItemInfoW(m_hMenu, uItem, fByPos, &wide))
        return FALSE;
    bool bText = (info.fMask & MIIM_STRING) ||
                 ((info.fMask & MIIM_TYPE) && !(wide.fType & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR)));
    // Saved now, because the copy below overwrites both fields.
    LPSTR pszBuffer = info.dwTypeData;
    UINT nBuffer = info.cch;
    memcpy(&info, &wide, info.cbSize < sizeof(wide) ? info.cbSize : sizeof(wide));
    info.cbSize = lpMenuItemInfo->cbSize;
    if (!bText)
    {
        if (!(wide.fType & (MFT_BITMAP | MFT_OWNERDRAW)))
            info.dwTypeData = pszBuffer;
        return TRUE;
    }
    // The text: asked for again with a buffer of the length just learnt.
    std::vector<WCHAR> text(wide.cch + 1, L'\0');
    MENUITEMINFOW textInfo;
    memset(&textInfo, 0, sizeof(textInfo));
    textInfo.cbSize = sizeof(textInfo);
    textInfo.fMask = MIIM_STRING;
    textInfo.dwTypeData = text.data();
    textInfo.cch = (UINT)text.size();
    ::GetMenuItemInfoW(m_hMenu, uItem, fByPos, &textInfo);
    std::string strGbk = AfxWideToGbk(text.data());
    info.dwTypeData = pszBuffer;
    // A caller without a buffer learns the GBK byte count, which can exceed the wide one: two
    // Chinese characters are 2 wide units but 4 bytes.
    if (pszBuffer == NULL || nBuffer == 0)
        info.cch = (UINT)strGbk.size();
    else
        info.cch = (UINT)AfxCopyGbk(strGbk, pszBuffer, (int)nBuffer);
    return TRUE;
}

BOOL CMenu::SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    if (lpMenuItemInfo == NULL)
        return FALSE;
    std::wstring strText;
    MENUITEMINFOW wide = WideItemInfo(*lpMenuItemInfo, strText);
    return ::SetMenuItemInfoW(m_hMenu, uItem, fByPos, &wide);
}

BOOL CMenu::InsertMenuItem(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    if (lpMenuItemInfo == NULL)
        return FALSE;
    std::wstring strText;
    MENUITEMINFOW wide = WideItemInfo(*lpMenuItemInfo, strText);
    return ::InsertMenuItemW(m_hMenu, uItem, fByPos, &wide);
}

UINT CMenu::GetMenuItemCount() const
{
    return (UINT)::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

// Without a usable buffer the result is the full GBK length, not counting the terminator.
int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    std::wstring strText = ItemTextW(m_hMenu, nIDItem, nFlags);
    if (lpString == NULL || nMaxCount <= 0)
        return (int)AfxWideToGbk(strText.c_str()).size();
    return AfxCopyGbk(AfxWideToGbk(strText.c_str()), lpString, nMaxCount);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    std::wstring strText = ItemTextW(m_hMenu, nIDItem, nFlags);
    rString = AfxWideToGbk(strText.c_str()).c_str();
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    return CMenu::FromHandle(::GetSubMenu(m_hMenu, nPos));
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    HWND hWnd = pWnd->GetSafeHwnd();
    // Put back on both ways out, so an outer menu's record survives when one of its handlers opens
    // another popup on this thread.
    TrackingState previous = t_tracking;
    t_tracking.m_hWnd = hWnd;
    t_tracking.m_hMenu = m_hMenu;

    // Read once, so the test for NULL and the later call see the same pointer even if another
    // thread installs a new one.
    IPopupMenuAnswerer* pAnswerer = AfxGetPopupMenuAnswerer();
    if (pAnswerer == NULL)
    {
        BOOL bResult = ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, hWnd, lpRect);
        t_tracking = previous;
        return bResult;
    }

    // Answered by the test seam: the owner sees what it would see around a real menu loop.
    HWND hWndNotify = (nFlags & TPM_NONOTIFY) ? NULL : hWnd;
    if (hWndNotify != NULL)
    {
        ::SendMessageA(hWndNotify, WM_ENTERMENULOOP, TRUE, 0);
        ::SendMessageA(hWndNotify, WM_INITMENUPOPUP, (WPARAM)m_hMenu, MAKELPARAM(0, FALSE));
    }
    // Follows the opening messages, whose handlers may add owner-drawn items. It depends on hWnd
    // alone, so TPM_NONOTIFY does not stop it.
    if (hWnd != NULL)
        LayOutOwnerDrawItems(m_hMenu, hWnd);
    std::vector<CPopupMenuItem> items;
    SnapshotMenu(m_hMenu, 0, hWndNotify, items);
    UINT nAnswer = pAnswerer->AnswerPopupMenu(this, items, nFlags, x, y, hWnd);
    if (!IsChoosable(items, nAnswer))
        nAnswer = 0;
    if (hWndNotify != NULL)
    {
        ::SendMessageA(hWndNotify, WM_UNINITMENUPOPUP, (WPARAM)m_hMenu, 0);
        ::SendMessageA(hWndNotify, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        ::SendMessageA(hWndNotify, WM_EXITMENULOOP, TRUE, 0);
    }
    // Restored after the closing messages, so their handlers can still get this menu from
    // GetTrackingMenu.
    t_tracking = previous;

    if (nFlags & TPM_RETURNCMD)
        return (BOOL)nAnswer;
    // Posted, not sent, so the command is handled only when the owner next takes messages from its
    // queue.
    if (nAnswer != 0 && hWnd != NULL)
        ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(nAnswer, 0), 0);
    return TRUE;
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Owner-drawn menus derive and draw their items.
}

void CMenu::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // Owner-drawn menus derive and measure their items.
}

// An entry that opens a submenu is searched and not compared itself. When a menu holds nID but no
// CMenu owns it, the search goes on with the remaining items.
CMenu* PASCAL CMenu::FindPopupMenuFromID(HMENU hMenu, UINT nID)
{
    if (hMenu == NULL)
        return NULL;
    int nCount = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < nCount; i++)
    {
        HMENU hSubMenu = ::GetSubMenu(hMenu, i);
        if (hSubMenu != NULL)
        {
            CMenu* pFound = FindPopupMenuFromID(hSubMenu, nID);
            if (pFound != NULL)
                return pFound;
        }
        else if (::GetMenuItemID(hMenu, i) == nID)
        {
            CMenu* pMenu = FromHandlePermanent(hMenu);
            if (pMenu != NULL)
                return pMenu;
        }
    }
    return NULL;
}

HMENU PASCAL CMenu::GetTrackingMenu(HWND hWnd)
{
    // Without the NULL test, a menu tracked with no owner window would be reported to a caller
    // that passes NULL.
    return (hWnd != NULL && t_tracking.m_hWnd == hWnd) ? t_tracking.m_hMenu : NULL;
}
