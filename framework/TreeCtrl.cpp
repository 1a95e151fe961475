/*
 * Drives a SysTreeView32 control by sending TVM_ messages to m_hWnd; the object keeps no copy of
 * the items, so a getter asks the control anew and the window has to exist first. Texts are narrow
 * on the caller's side and wide in the control, so structures with text are converted on the way
 * through. The item setters fill a TVITEM that ends in SetItem(TVITEM*), and the InsertItem
 * overloads end in the one taking a structure. Walks through the tree go through GetNextItem and
 * selection changes through Select. Notifications come back through OnChildNotify.
 */
#include "TreeCtrl.h"
#include "ControlHelpers.h"
#include "Edit.h"
#include "ImageList.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

CTreeCtrl::CTreeCtrl() {}

CTreeCtrl::~CTreeCtrl()
{
    // Destroyed here and not left to the base destructor: virtual calls made meanwhile still reach
    // this class's overrides, while in ~CWnd the object is no longer a CTreeCtrl.
    DestroyWindow();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Has to come before the creation, which fails while the SysTreeView32 class is not
    // registered.
    AfxInitCommonControls(ICC_TREEVIEW_CLASSES);
    return CWnd::Create("SysTreeView32", NULL, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls(ICC_TREEVIEW_CLASSES);
    return CWnd::CreateEx(dwExStyle, "SysTreeView32", NULL, dwStyle, rect, pParentWnd, nID);
}

UINT CTreeCtrl::GetCount() const
{
    return (UINT)::SendMessageW(m_hWnd, TVM_GETCOUNT, 0, 0);
}

UINT CTreeCtrl::GetIndent() const
{
    return (UINT)::SendMessageW(m_hWnd, TVM_GETINDENT, 0, 0);
}

void CTreeCtrl::SetIndent(UINT nIndent)
{
    ::SendMessageW(m_hWnd, TVM_SETINDENT, nIndent, 0);
}

CImageList* CTreeCtrl::GetImageList(UINT nImageList) const
{
    return CImageList::FromHandle((HIMAGELIST)::SendMessageW(m_hWnd, TVM_GETIMAGELIST, nImageList, 0));
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    // The control does not destroy the image lists given to it. The list must therefore outlive
    // its use here, and whoever made it still has to free it.
    return CImageList::FromHandle(
        (HIMAGELIST)::SendMessageW(m_hWnd, TVM_SETIMAGELIST, nImageListType, (LPARAM)pImageList->GetSafeHandle()));
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    // A NULL result means there is no such item, which is how a walk over siblings or parents
    // ends. The codes for the root, the selection, the drop target and the first visible item do
    // not depend on hItem, so their callers pass NULL.
    return (HTREEITEM)::SendMessageW(m_hWnd, TVM_GETNEXTITEM, nCode, (LPARAM)hItem);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    // cChildren is the item's own flag, not a count of inserted items. An item inserted with
    // cChildren 1 to be filled on expansion gives TRUE here while GetChildItem still gives NULL.
    item.mask = TVIF_CHILDREN;
    if (!::SendMessageW(m_hWnd, TVM_GETITEMW, 0, (LPARAM)&item))
        return FALSE;
    return item.cChildren != 0;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_CHILD);
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_NEXT);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PREVIOUS);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PARENT);
}

HTREEITEM CTreeCtrl::GetFirstVisibleItem() const
{
    return GetNextItem(NULL, TVGN_FIRSTVISIBLE);
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM hItem) const
{
    // Visible means that the item's parents are expanded; the item may lie outside the client
    // area, so this walk can run past the bottom of the window.
    return GetNextItem(hItem, TVGN_NEXTVISIBLE);
}

HTREEITEM CTreeCtrl::GetPrevVisibleItem(HTREEITEM hItem) const
{
    return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE);
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return GetNextItem(NULL, TVGN_CARET);
}

HTREEITEM CTreeCtrl::GetDropHilightItem() const
{
    return GetNextItem(NULL, TVGN_DROPHILITE);
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    return GetNextItem(NULL, TVGN_ROOT);
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    return AfxGetWideItem<TVITEMW>(m_hWnd, TVM_GETITEMW, 0, TVIF_TEXT, pItem);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // Grows the buffer until the text fits with room to spare.
    std::vector<wchar_t> buffer;
    // A text that fills the buffer looks the same as one cut short, so both cause another pass.
    // With 200 characters the first pass yields 127, which is not below 127; the size becomes 256
    // and 200 is below 255, so the text is returned. At 1024 * 1024 the loop stops and returns
    // what fitted.
    int nSize = 128;
    for (;;)
    {
        buffer.assign(nSize, 0);
        TVITEMW item = {};
        item.hItem = hItem;
        item.mask = TVIF_TEXT;
        item.pszText = buffer.data();
        item.cchTextMax = nSize;
        // A failed request gives an empty string, the same as an item with no text.
        if (!::SendMessageW(m_hWnd, TVM_GETITEMW, 0, (LPARAM)&item))
            return CString();
        // Read through item.pszText, not the buffer, because the control may point the field at a
        // text of its own.
        const wchar_t* pszText = item.pszText == NULL ? L"" : item.pszText;
        int nLength = (int)wcsnlen(pszText, nSize);
        if (nLength < nSize - 1 || nSize >= 1024 * 1024)
            return CString(pszText, nLength);
        nSize *= 2;
    }
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // On failure both output arguments keep the values the caller had in them.
    if (!::SendMessageW(m_hWnd, TVM_GETITEMW, 0, (LPARAM)&item))
        return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_STATE;
    item.stateMask = nStateMask;
    ::SendMessageW(m_hWnd, TVM_GETITEMW, 0, (LPARAM)&item);
    // The result of the message is not checked: item starts zeroed, so a failed request reads as
    // state 0. The mask drops bits the caller did not ask for.
    return item.state & nStateMask;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMW item = {};
    item.hItem = hItem;
    item.mask = TVIF_PARAM;
    // A return of 0 can mean a failed request or an item whose data is 0.
    if (!::SendMessageW(m_hWnd, TVM_GETITEMW, 0, (LPARAM)&item))
        return 0;
    return (DWORD_PTR)item.lParam;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    if (pItem == NULL)
        return FALSE;
    // item holds the wide form of the structure and has to stay alive until SendMessageW returns.
    CWideItem<TVITEMW, TVITEMA> item(pItem, TVIF_TEXT);
    return (BOOL)::SendMessageW(m_hWnd, TVM_SETITEMW, 0, (LPARAM)&item.m_item);
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    TVITEM item = {};
    item.hItem = hItem;
    // The control looks just at the fields named in nMask, which lets the setters below pass zeros
    // and NULL for the rest without changing them.
    item.mask = nMask;
    item.pszText = (LPTSTR)lpszItem;
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, NULL, nImage, nSelectedImage, 0, 0, 0);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    // nStateMask picks the bits to change: nState 0 with TVIS_BOLD clears bold and leaves the
    // other bits alone.
    return SetItem(hItem, TVIF_STATE, NULL, 0, 0, nState, nStateMask, 0);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    return SetItem(hItem, TVIF_PARAM, NULL, 0, 0, 0, 0, (LPARAM)dwData);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    if (lpRect == NULL)
        return FALSE;
    // The item goes in through the rectangle.
    *(HTREEITEM*)lpRect = hItem;
    // FALSE also comes back when the item is hidden under a collapsed parent. The rectangle then
    // holds no usable coordinates, since its start was overwritten with the handle.
    return (BOOL)::SendMessageW(m_hWnd, TVM_GETITEMRECT, bTextOnly, (LPARAM)lpRect);
}

CEdit* CTreeCtrl::GetEditControl() const
{
    // The control has an edit box just while a label is being edited.
    return (CEdit*)CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, TVM_GETEDITCONTROL, 0, 0));
}

UINT CTreeCtrl::GetVisibleCount() const
{
    // This is how many items fit in the window, so it can be larger than GetCount.
    return (UINT)::SendMessageW(m_hWnd, TVM_GETVISIBLECOUNT, 0, 0);
}

COLORREF CTreeCtrl::GetBkColor() const
{
    // The value -1 means that the system's window colour is in use; setting -1 goes back to it.
    return (COLORREF)::SendMessageW(m_hWnd, TVM_GETBKCOLOR, 0, 0);
}

COLORREF CTreeCtrl::SetBkColor(COLORREF clr)
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_SETBKCOLOR, 0, clr);
}

COLORREF CTreeCtrl::GetTextColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_GETTEXTCOLOR, 0, 0);
}

COLORREF CTreeCtrl::SetTextColor(COLORREF clr)
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_SETTEXTCOLOR, 0, clr);
}

COLORREF CTreeCtrl::GetLineColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_GETLINECOLOR, 0, 0);
}

COLORREF CTreeCtrl::SetLineColor(COLORREF clrNew)
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_SETLINECOLOR, 0, clrNew);
}

SHORT CTreeCtrl::GetItemHeight() const
{
    return (SHORT)::SendMessageW(m_hWnd, TVM_GETITEMHEIGHT, 0, 0);
}

SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight)
{
    // A height of -1 restores the default. Without TVS_NONEVENHEIGHT an odd height is rounded
    // down, 17 to 16.
    return (SHORT)::SendMessageW(m_hWnd, TVM_SETITEMHEIGHT, cyHeight, 0);
}

BOOL CTreeCtrl::SetInsertMark(HTREEITEM hItem, BOOL fAfter)
{
    // A NULL hItem removes the mark.
    return (BOOL)::SendMessageW(m_hWnd, TVM_SETINSERTMARK, fAfter, (LPARAM)hItem);
}

COLORREF CTreeCtrl::GetInsertMarkColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_GETINSERTMARKCOLOR, 0, 0);
}

COLORREF CTreeCtrl::SetInsertMarkColor(COLORREF clrNew)
{
    return (COLORREF)::SendMessageW(m_hWnd, TVM_SETINSERTMARKCOLOR, 0, clrNew);
}

// The state image index sits in bits 12 to 15, so a checked item has 0x2000, and 0x2000 >> 12 is
// 2. An item without a box has index 0 and gives FALSE.
BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    // State image 1 is the empty box, 2 the checked one.
    return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    // Unchecked is index 1 (0x1000), not 0, because index 0 would take the box away.
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT lpInsertStruct)
{
    if (lpInsertStruct == NULL)
        return NULL;
    TVINSERTSTRUCTW insert;
    // The narrow and wide structures have the same layout and differ in the type of the text
    // pointer, so a plain copy carries over the parent, the position and the other item fields.
    memcpy(&insert, lpInsertStruct, sizeof(insert));
    CWideItem<TVITEMW, TVITEMA> item(&lpInsertStruct->item, TVIF_TEXT);
    // The copied pointer still names narrow text, which the control would read as wide characters.
    // The converted text replaces it, and item must live until the message returns.
    insert.item.pszText = item.m_item.pszText;
    insert.item.cchTextMax = item.m_item.cchTextMax;
    return (HTREEITEM)::SendMessageW(m_hWnd, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    insert.item.mask = nMask;
    insert.item.pszText = (LPTSTR)lpszItem;
    insert.item.iImage = nImage;
    insert.item.iSelectedImage = nSelectedImage;
    insert.item.state = nState;
    insert.item.stateMask = nStateMask;
    insert.item.lParam = lParam;
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    // The item's descendants go with it. A NULL hItem acts like TVI_ROOT and empties the whole
    // tree, so check a handle from a search before passing it.
    return (BOOL)::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, (LPARAM)hItem);
}

BOOL CTreeCtrl::DeleteAllItems()
{
    return (BOOL)::SendMessageW(m_hWnd, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    return (BOOL)::SendMessageW(m_hWnd, TVM_EXPAND, nCode, (LPARAM)hItem);
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    return (BOOL)::SendMessageW(m_hWnd, TVM_SELECTITEM, nCode, (LPARAM)hItem);
}

BOOL CTreeCtrl::SelectItem(HTREEITEM hItem)
{
    // NULL clears the selection. The parent can refuse the change in its TVN_SELCHANGING handler.
    return Select(hItem, TVGN_CARET);
}

BOOL CTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    // The highlight stays until it is moved or cleared, so call this with NULL when a drag ends.
    return Select(hItem, TVGN_DROPHILITE);
}

BOOL CTreeCtrl::SelectSetFirstVisible(HTREEITEM hItem)
{
    return Select(hItem, TVGN_FIRSTVISIBLE);
}

CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    // Needs the TVS_EDITLABELS style, and the control should have the focus beforehand.
    return (CEdit*)CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, TVM_EDITLABELW, 0, (LPARAM)hItem));
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL fCancelWithoutSave)
{
    return (BOOL)::SendMessageW(m_hWnd, TVM_ENDEDITLABELNOW, fCancelWithoutSave, 0);
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    HIMAGELIST hImageList = (HIMAGELIST)::SendMessageW(m_hWnd, TVM_CREATEDRAGIMAGE, 0, (LPARAM)hItem);
    if (hImageList == NULL)
        return NULL;
    // Made after the NULL check, so a failed request leaves no object behind. Attach then ties the
    // new list to the object handed to the caller.
    CImageList* pImageList = new CImageList;
    pImageList->Attach(hImageList);
    return pImageList;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    // Sorts one level; the children's own children keep their order.
    return (BOOL)::SendMessageW(m_hWnd, TVM_SORTCHILDREN, 0, (LPARAM)hItem);
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort)
{
    // The parent item comes from pSort->hParent. The compare function runs before this returns and
    // sees lParam values, not handles or texts, so the items need their data set first.
    return (BOOL)::SendMessageW(m_hWnd, TVM_SORTCHILDRENCB, 0, (LPARAM)pSort);
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    return (BOOL)::SendMessageW(m_hWnd, TVM_ENSUREVISIBLE, 0, (LPARAM)hItem);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    TVHITTESTINFO info = {};
    // The point is in client coordinates; a screen position, as from GetCursorPos, has to be
    // converted first. NULL means no item was hit, and the flags then tell where the point lies.
    info.pt = pt;
    HTREEITEM hItem = (HTREEITEM)::SendMessageW(m_hWnd, TVM_HITTEST, 0, (LPARAM)&info);
    if (pFlags != NULL)
        *pFlags = info.flags;
    return hItem;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const
{
    return (HTREEITEM)::SendMessageW(m_hWnd, TVM_HITTEST, 0, (LPARAM)pHitTestInfo);
}

BOOL CTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The narrow twin is offered first. If it is not handled, the original notification goes on to
    // the base class.
    if (message == WM_NOTIFY && AfxSendNarrowNotify(m_hWnd, wParam, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
