/*
 * Wraps the system tab control: queries and changes become messages to the window in m_hWnd, and
 * the class keeps no copy of the tabs. Create has to succeed first, since the messages need a
 * window to go to. Tab text is GBK in the caller's TCITEM and UTF-16 in the TCITEMW sent to the
 * control, so InsertItem and SetItem convert on the way in and GetItem on the way out. The text
 * forms of InsertItem funnel into the one that takes a TCITEM. Owner drawing arrives through
 * OnChildNotify, which calls the virtual DrawItem.
 */
#include "TabCtrl.h"
#include "ControlHelpers.h"
#include "ImageList.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

CTabCtrl::CTabCtrl() {}

CTabCtrl::~CTabCtrl()
{
    // Here the object is still a CTabCtrl, so virtual calls made during the teardown reach this
    // class's overrides; in the base destructor they would resolve to CWnd's.
    DestroyWindow();
}

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The window class has to be registered before a window of that class can be created.
    AfxInitCommonControls(ICC_TAB_CLASSES);
    return CWnd::Create("SysTabControl32", NULL, dwStyle, rect, pParentWnd, nID);
}

CImageList* CTabCtrl::GetImageList() const
{
    return CImageList::FromHandle((HIMAGELIST)::SendMessageW(m_hWnd, TCM_GETIMAGELIST, 0, 0));
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList)
{
    // The control returns the list it used before. It does not take ownership of the new one, so
    // the caller keeps that list alive while the tabs use it.
    return CImageList::FromHandle(
        (HIMAGELIST)::SendMessageW(m_hWnd, TCM_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle()));
}

int CTabCtrl::GetItemCount() const
{
    return (int)::SendMessageW(m_hWnd, TCM_GETITEMCOUNT, 0, 0);
}

BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const
{
    if (pTabCtrlItem == NULL)
        return FALSE;
    TCITEMW item;
    // TCITEM and TCITEMW have the same layout and differ only in the character type of pszText, so
    // the bytes can be copied across and the text pointer replaced afterwards.
    memcpy(&item, pTabCtrlItem, sizeof(item));
    std::vector<wchar_t> buffer;
    bool bText = (pTabCtrlItem->mask & TCIF_TEXT) != 0 && pTabCtrlItem->pszText != NULL && pTabCtrlItem->cchTextMax > 0;
    if (bText)
    {
        // The extra zeroed element keeps the text terminated even if the control fills all
        // cchTextMax characters.
        buffer.assign(pTabCtrlItem->cchTextMax + 1, 0);
        item.pszText = buffer.data();
        item.cchTextMax = pTabCtrlItem->cchTextMax;
    }
    if (!::SendMessageW(m_hWnd, TCM_GETITEMW, nItem, (LPARAM)&item))
        return FALSE;
    LPSTR pszText = pTabCtrlItem->pszText;
    int cchTextMax = pTabCtrlItem->cchTextMax;
    // The copy brings over the fields the control filled in, but also a pointer into the local
    // buffer. The caller's own pointer and size, saved above, are put back so that nothing refers
    // to the buffer after it is gone.
    memcpy(pTabCtrlItem, &item, sizeof(item));
    pTabCtrlItem->pszText = pszText;
    pTabCtrlItem->cchTextMax = cchTextMax;
    // Reads through item.pszText rather than buffer, because the control may answer by pointing
    // the field at its own text.
    if (bText)
        AfxCopyWideToGbk(item.pszText == NULL ? L"" : item.pszText, pszText, cchTextMax);
    return TRUE;
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem)
{
    if (pTabCtrlItem == NULL)
        return FALSE;
    TCITEMW item;
    memcpy(&item, pTabCtrlItem, sizeof(item));
    // Declared at function scope so that the converted text outlives the SendMessageW call that
    // reads it.
    CControlText text((pTabCtrlItem->mask & TCIF_TEXT) != 0 ? pTabCtrlItem->pszText : NULL);
    if ((pTabCtrlItem->mask & TCIF_TEXT) != 0)
    {
        item.pszText = text.Get();
        item.cchTextMax = text.Length();
    }
    return (BOOL)::SendMessageW(m_hWnd, TCM_SETITEMW, nItem, (LPARAM)&item);
}

// The control accepts this only while it has no tabs, so it belongs before the first InsertItem.
BOOL CTabCtrl::SetItemExtra(int nBytes)
{
    return (BOOL)::SendMessageW(m_hWnd, TCM_SETITEMEXTRA, nBytes, 0);
}

BOOL CTabCtrl::GetItemRect(int nItem, LPRECT lpRect) const
{
    return (BOOL)::SendMessageW(m_hWnd, TCM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

int CTabCtrl::GetCurSel() const
{
    return (int)::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0);
}

int CTabCtrl::SetCurSel(int nItem)
{
    return (int)::SendMessageW(m_hWnd, TCM_SETCURSEL, nItem, 0);
}

void CTabCtrl::SetCurFocus(int nItem)
{
    ::SendMessageW(m_hWnd, TCM_SETCURFOCUS, nItem, 0);
}

int CTabCtrl::GetCurFocus() const
{
    return (int)::SendMessageW(m_hWnd, TCM_GETCURFOCUS, 0, 0);
}

CSize CTabCtrl::SetItemSize(CSize size)
{
    // The previous size comes back packed, width in the low word and height in the high word. Each
    // dimension passes through 16 bits in both directions.
    DWORD dw = (DWORD)::SendMessageW(m_hWnd, TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize(LOWORD(dw), HIWORD(dw));
}

void CTabCtrl::SetPadding(CSize size)
{
    ::SendMessageW(m_hWnd, TCM_SETPADDING, 0, MAKELPARAM(size.cx, size.cy));
}

int CTabCtrl::GetRowCount() const
{
    return (int)::SendMessageW(m_hWnd, TCM_GETROWCOUNT, 0, 0);
}

HWND CTabCtrl::GetToolTips() const
{
    return (HWND)::SendMessageW(m_hWnd, TCM_GETTOOLTIPS, 0, 0);
}

void CTabCtrl::SetToolTips(CToolTipCtrl* pWndTip)
{
    ::SendMessageW(m_hWnd, TCM_SETTOOLTIPS, (WPARAM)((CWnd*)pWndTip)->GetSafeHwnd(), 0);
}

int CTabCtrl::SetMinTabWidth(int cx)
{
    return (int)::SendMessageW(m_hWnd, TCM_SETMINTABWIDTH, 0, cx);
}

DWORD CTabCtrl::GetExtendedStyle()
{
    return (DWORD)::SendMessageW(m_hWnd, TCM_GETEXTENDEDSTYLE, 0, 0);
}

DWORD CTabCtrl::SetExtendedStyle(DWORD dwNewStyle, DWORD dwExMask)
{
    // The mask travels in wParam and the styles in lParam, the reverse of the parameter order
    // here. A zero mask, the default, applies dwNewStyle to all the extended styles.
    return (DWORD)::SendMessageW(m_hWnd, TCM_SETEXTENDEDSTYLE, dwExMask, dwNewStyle);
}

DWORD CTabCtrl::GetItemState(int nItem, DWORD dwMask) const
{
    // Zeroed first, so a tab that can't be read reports state 0 rather than stray stack bits.
    TCITEMW item = {};
    item.mask = TCIF_STATE;
    item.dwStateMask = dwMask;
    ::SendMessageW(m_hWnd, TCM_GETITEMW, nItem, (LPARAM)&item);
    return item.dwState & dwMask;
}

BOOL CTabCtrl::SetItemState(int nItem, DWORD dwMask, DWORD dwState)
{
    TCITEMW item = {};
    item.mask = TCIF_STATE;
    item.dwState = dwState;
    item.dwStateMask = dwMask;
    return (BOOL)::SendMessageW(m_hWnd, TCM_SETITEMW, nItem, (LPARAM)&item);
}

BOOL CTabCtrl::HighlightItem(int idItem, BOOL fHighlight)
{
    return (BOOL)::SendMessageW(m_hWnd, TCM_HIGHLIGHTITEM, idItem, MAKELPARAM(fHighlight, 0));
}

LONG CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem)
{
    if (pTabCtrlItem == NULL)
        return -1;
    // Works on a copy, so the caller's structure keeps its narrow pointer and its own cchTextMax.
    TCITEMW item;
    memcpy(&item, pTabCtrlItem, sizeof(item));
    CControlText text((pTabCtrlItem->mask & TCIF_TEXT) != 0 ? pTabCtrlItem->pszText : NULL);
    if ((pTabCtrlItem->mask & TCIF_TEXT) != 0)
    {
        item.pszText = text.Get();
        item.cchTextMax = text.Length();
    }
    return (LONG)::SendMessageW(m_hWnd, TCM_INSERTITEMW, nItem, (LPARAM)&item);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    // The mask names text only, so the control ignores the zero image and lParam.
    return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0);
}

LONG CTabCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}

LONG CTabCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, int nImage, LPARAM lParam)
{
    TCITEM item = {};
    item.mask = nMask;
    // TCITEM has a single non-const pointer for both reading and writing text, hence the cast;
    // inserting only reads the string.
    item.pszText = (LPTSTR)lpszItem;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}

BOOL CTabCtrl::DeleteItem(int nItem)
{
    return (BOOL)::SendMessageW(m_hWnd, TCM_DELETEITEM, nItem, 0);
}

BOOL CTabCtrl::DeleteAllItems()
{
    return (BOOL)::SendMessageW(m_hWnd, TCM_DELETEALLITEMS, 0, 0);
}

void CTabCtrl::AdjustRect(BOOL bLarger, LPRECT lpRect)
{
    ::SendMessageW(m_hWnd, TCM_ADJUSTRECT, bLarger, (LPARAM)lpRect);
}

void CTabCtrl::RemoveImage(int nImage)
{
    ::SendMessageW(m_hWnd, TCM_REMOVEIMAGE, nImage, 0);
}

int CTabCtrl::HitTest(TCHITTESTINFO* pHitTestInfo) const
{
    return (int)::SendMessageW(m_hWnd, TCM_HITTEST, 0, (LPARAM)pHitTestInfo);
}

void CTabCtrl::DeselectAll(BOOL fExcludeFocus)
{
    ::SendMessageW(m_hWnd, TCM_DESELECTALL, fExcludeFocus, 0);
}

void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM)
    {
        // The message counts as handled even when DrawItem is the empty default, so CWnd's
        // handling is not reached for WM_DRAWITEM.
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        if (pResult != NULL)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
