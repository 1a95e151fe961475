/*
 * Wraps the system list view control: the methods turn calls into LVM_ messages to m_hWnd and keep
 * no copy of the control's data, so answers come from the control at the time of the call. Callers
 * work with GBK texts and narrow structures while the control is spoken to in its wide messages,
 * so texts are converted on the way in and out. The convenience overloads of SetItem, InsertItem
 * and InsertColumn fill a narrow structure and pass it to the overload that converts and sends it.
 * A window must exist, for example through Create or CreateEx, before the other calls mean
 * anything. Owner drawing and notifications come back through OnChildNotify.
 */
#include "ListCtrl.h"
#include "ControlHelpers.h"
#include "Edit.h"
#include "HeaderCtrl.h"
#include "ImageList.h"
#include "TextConvert.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace
{
// Each is built from the caller's narrow structure and the mask bit that marks its text member;
// the wide result is m_item. The object has to stay in scope until the send returns, because the
// message carries a pointer into it.
typedef CWideItem<LVITEMW, LVITEMA> WideListItem;
typedef CWideItem<LVCOLUMNW, LVCOLUMNA> WideColumn;
} // namespace

CListCtrl::CListCtrl() {}

CListCtrl::~CListCtrl()
{
    // Done here and not left to the base destructor, so that messages sent during destruction
    // still reach this class's overrides.
    DestroyWindow();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The window class must be registered before the creation call, which would otherwise fail on
    // an unknown class name.
    AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
    return CWnd::Create("SysListView32", NULL, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
    return CWnd::CreateEx(dwExStyle, "SysListView32", NULL, dwStyle, rect, pParentWnd, nID);
}

COLORREF CListCtrl::GetBkColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, LVM_GETBKCOLOR, 0, 0);
}

BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETBKCOLOR, 0, cr);
}

COLORREF CListCtrl::GetTextColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, LVM_GETTEXTCOLOR, 0, 0);
}

BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETTEXTCOLOR, 0, cr);
}

COLORREF CListCtrl::GetTextBkColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0);
}

BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETTEXTBKCOLOR, 0, cr);
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle((HIMAGELIST)::SendMessageW(m_hWnd, LVM_GETIMAGELIST, nImageList, 0));
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    // The result is the list set before for the same type. Without LVS_SHAREIMAGELISTS the control
    // destroys its image lists along with itself, so the caller must not destroy them as well.
    return CImageList::FromHandle(
        (HIMAGELIST)::SendMessageW(m_hWnd, LVM_SETIMAGELIST, nImageListType, (LPARAM)pImageList->GetSafeHandle()));
}

int CListCtrl::GetItemCount() const
{
    return (int)::SendMessageW(m_hWnd, LVM_GETITEMCOUNT, 0, 0);
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    // The item and subitem are named inside the structure, so wParam stays 0; GetColumn has to
    // pass its index there instead.
    return AfxGetWideItem<LVITEMW>(m_hWnd, LVM_GETITEMW, 0, LVIF_TEXT, pItem);
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    if (pItem == NULL)
        return FALSE;
    WideListItem item(pItem, LVIF_TEXT);
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMW, 0, (LPARAM)&item.m_item);
}

BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam)
{
    // The indent counts only with LVIF_INDENT in the mask.
    return SetItem(nItem, nSubItem, nMask, lpszItem, nImage, nState, nStateMask, lParam, 0);
}

// The control takes just the members named in nMask, so the other arguments may be placeholders.
// SetItemData relies on this: it passes LVIF_PARAM with a NULL text and zeros, and the text, image
// and state stay as they were.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                        LPARAM lParam, int nIndent)
{
    LVITEM item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = (LPTSTR)lpszItem;
    item.iImage = nImage;
    item.lParam = lParam;
    item.iIndent = nIndent;
    return SetItem(&item);
}

UINT CListCtrl::GetCallbackMask() const
{
    return (UINT)::SendMessageW(m_hWnd, LVM_GETCALLBACKMASK, 0, 0);
}

BOOL CListCtrl::SetCallbackMask(UINT nMask)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETCALLBACKMASK, nMask, 0);
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    // The search starts after nItem, with -1 meaning from the top, and gives -1 when nothing
    // matches. The selection walk below depends on both.
    return (int)::SendMessageW(m_hWnd, LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    // A position is the item index plus one, so NULL ends the walk.
    return (POSITION)(INT_PTR)(1 + GetNextItem(-1, LVNI_SELECTED));
}

// With items 2 and 5 selected, the first position is 3; this returns 2 and moves pos to 6, then
// returns 5 and sets pos to 1 + -1 = NULL. The next item is looked up before returning, so
// deselecting the returned item does not disturb the walk, but deleting it shifts the later
// indexes under pos. pos must not be NULL on entry.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int nOldPos = (int)(INT_PTR)pos - 1;
    pos = (POSITION)(INT_PTR)(1 + GetNextItem(nOldPos, LVNI_SELECTED));
    return nOldPos;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    if (lpRect == NULL)
        return FALSE;
    // The message reads the wanted part (an LVIR_ code) from left and then overwrites the whole
    // rectangle, so nCode must be stored before the send.
    lpRect->left = (LONG)nCode;
    return (BOOL)::SendMessageW(m_hWnd, LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref)
{
    // The rectangle carries input too: top holds the subitem and left the LVIR_ code. A local one
    // is used so that ref keeps its old value when the call fails.
    RECT rect = {};
    rect.top = iSubItem;
    rect.left = nArea;
    BOOL bResult = (BOOL)::SendMessageW(m_hWnd, LVM_GETSUBITEMRECT, iItem, (LPARAM)&rect);
    if (bResult)
        ref = rect;
    return bResult;
}

BOOL CListCtrl::SetItemPosition(int nItem, POINT pt)
{
    // This message takes a pointer to a POINT, so the coordinates are not cut to 16 bits as they
    // would be when packed into lParam.
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMPOSITION32, nItem, (LPARAM)&pt);
}

BOOL CListCtrl::GetItemPosition(int nItem, LPPOINT lpPoint) const
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_GETITEMPOSITION, nItem, (LPARAM)lpPoint);
}

int CListCtrl::GetStringWidth(LPCTSTR lpsz) const
{
    CControlText text(lpsz == NULL ? "" : lpsz);
    return (int)::SendMessageW(m_hWnd, LVM_GETSTRINGWIDTHW, 0, text);
}

CEdit* CListCtrl::GetEditControl() const
{
    // The edit control exists only while a label is being edited.
    return (CEdit*)CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, LVM_GETEDITCONTROL, 0, 0));
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    return AfxGetWideItem<LVCOLUMNW>(m_hWnd, LVM_GETCOLUMNW, nCol, LVCF_TEXT, pColumn);
}

BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    if (pColumn == NULL)
        return FALSE;
    WideColumn column(pColumn, LVCF_TEXT);
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETCOLUMNW, nCol, (LPARAM)&column.m_item);
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    return (int)::SendMessageW(m_hWnd, LVM_GETCOLUMNWIDTH, nCol, 0);
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    // Only the low 16 bits of cx travel in the message, so a pixel width has to fit in them.
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0));
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount)
{
    // A negative count asks for all columns and is replaced by the header's item count, or 0
    // without a header. piArray must have room for that many entries.
    if (iCount < 0)
    {
        CHeaderCtrl* pHeader = GetHeaderCtrl();
        iCount = pHeader == NULL ? 0 : pHeader->GetItemCount();
    }
    return (BOOL)::SendMessageW(m_hWnd, LVM_GETCOLUMNORDERARRAY, iCount, (LPARAM)piArray);
}

BOOL CListCtrl::SetColumnOrderArray(int iCount, LPINT piArray)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETCOLUMNORDERARRAY, iCount, (LPARAM)piArray);
}

BOOL CListCtrl::GetViewRect(LPRECT lpRect) const
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_GETVIEWRECT, 0, (LPARAM)lpRect);
}

int CListCtrl::GetTopIndex() const
{
    return (int)::SendMessageW(m_hWnd, LVM_GETTOPINDEX, 0, 0);
}

int CListCtrl::GetCountPerPage() const
{
    return (int)::SendMessageW(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0);
}

BOOL CListCtrl::GetOrigin(LPPOINT lpPoint) const
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_GETORIGIN, 0, (LPARAM)lpPoint);
}

BOOL CListCtrl::SetItemState(int nItem, LVITEM* pItem)
{
    if (pItem == NULL)
        return FALSE;
    LVITEMW item;
    // The narrow and wide structures have the same layout and differ only in the character type of
    // pszText, so a plain copy works. The text pointer is then cleared because it would point to
    // narrow text; this message uses only state and stateMask.
    memcpy(&item, pItem, sizeof(item));
    item.pszText = NULL;
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMSTATE, nItem, (LPARAM)&item);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEMW item = {};
    // Only the bits in nMask change: a state of 0 with LVIS_SELECTED as mask deselects the item
    // and leaves its focus and check alone. An index of -1 applies the change to all items.
    item.stateMask = nMask;
    item.state = nState;
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMSTATE, nItem, (LPARAM)&item);
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    return (UINT)::SendMessageW(m_hWnd, LVM_GETITEMSTATE, nItem, nMask);
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    if (lpszText == NULL || nLen <= 0)
        return 0;
    // The full text is fetched first; nLen limits only the final copy into the caller's buffer.
    CString strText = GetItemText(nItem, nSubItem);
    std::wstring strWide = AfxGbkToWide(strText, strText.GetLength());
    return AfxCopyWideToGbk(strWide.c_str(), lpszText, nLen);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    // Grows the buffer until the text fits with room to spare.
    std::vector<wchar_t> buffer;
    int nSize = 128;
    int nCopied = 0;
    for (;;)
    {
        buffer.assign(nSize, 0);
        // Filled anew in each round, since assign may move the buffer and the size has changed.
        LVITEMW item = {};
        item.iSubItem = nSubItem;
        item.pszText = buffer.data();
        item.cchTextMax = nSize;
        nCopied = (int)::SendMessageW(m_hWnd, LVM_GETITEMTEXTW, nItem, (LPARAM)&item);
        // The count leaves out the terminator, so nSize - 1 means the text may have been cut. A
        // text of 200 characters gives 127 in the first round, then 200 of a possible 255, which
        // ends the loop. The size limit stops the doubling at 1048576 characters; a longer text is
        // returned cut.
        if (nCopied < nSize - 1 || nSize >= 1024 * 1024)
            break;
        nSize *= 2;
    }
    if (nCopied <= 0)
        return CString();
    return CString(buffer.data(), nCopied);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    CControlText text(lpszText);
    LVITEMW item = {};
    // The item index goes in wParam and only the subitem in the structure; this message needs no
    // mask.
    item.iSubItem = nSubItem;
    item.pszText = text.Get();
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMTEXTW, nItem, (LPARAM)&item);
}

// In an LVS_OWNERDATA list this sets the number of items; in an ordinary list it only reserves
// room and adds none.
void CListCtrl::SetItemCount(int nItems)
{
    ::SendMessageW(m_hWnd, LVM_SETITEMCOUNT, nItems, 0);
}

BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SETITEMCOUNT, iCount, dwFlags);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    return SetItem(nItem, 0, LVIF_PARAM, NULL, 0, 0, 0, (LPARAM)dwData);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A failed read gives 0, which a caller can't tell from a stored 0. The wide message is sent
    // directly because no text is asked for.
    if (!::SendMessageW(m_hWnd, LVM_GETITEMW, 0, (LPARAM)&item))
        return 0;
    return (DWORD_PTR)item.lParam;
}

UINT CListCtrl::GetSelectedCount() const
{
    return (UINT)::SendMessageW(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0);
}

int CListCtrl::GetSelectionMark()
{
    return (int)::SendMessageW(m_hWnd, LVM_GETSELECTIONMARK, 0, 0);
}

int CListCtrl::SetSelectionMark(int iIndex)
{
    return (int)::SendMessageW(m_hWnd, LVM_SETSELECTIONMARK, 0, iIndex);
}

CSize CListCtrl::SetIconSpacing(int cx, int cy)
{
    // The previous spacing comes back packed, width in the low word and height in the high word:
    // 0x0050004B is 75 by 80.
    DWORD dw = (DWORD)::SendMessageW(m_hWnd, LVM_SETICONSPACING, 0, MAKELPARAM(cx, cy));
    return CSize(LOWORD(dw), HIWORD(dw));
}

CSize CListCtrl::SetIconSpacing(CSize size)
{
    return SetIconSpacing(size.cx, size.cy);
}

DWORD CListCtrl::GetItemSpacing(BOOL bSmallIcon) const
{
    return (DWORD)::SendMessageW(m_hWnd, LVM_GETITEMSPACING, bSmallIcon, 0);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    HWND hWndHeader = (HWND)::SendMessageW(m_hWnd, LVM_GETHEADER, 0, 0);
    // The list may have no header yet, for instance when it was not created in report view, so
    // callers must expect NULL.
    return hWndHeader == NULL ? NULL : (CHeaderCtrl*)CWnd::FromHandle(hWndHeader);
}

HCURSOR CListCtrl::GetHotCursor()
{
    return (HCURSOR)::SendMessageW(m_hWnd, LVM_GETHOTCURSOR, 0, 0);
}

HCURSOR CListCtrl::SetHotCursor(HCURSOR hc)
{
    return (HCURSOR)::SendMessageW(m_hWnd, LVM_SETHOTCURSOR, 0, (LPARAM)hc);
}

int CListCtrl::GetHotItem()
{
    return (int)::SendMessageW(m_hWnd, LVM_GETHOTITEM, 0, 0);
}

int CListCtrl::SetHotItem(int iIndex)
{
    return (int)::SendMessageW(m_hWnd, LVM_SETHOTITEM, iIndex, 0);
}

DWORD CListCtrl::GetExtendedStyle() const
{
    return (DWORD)::SendMessageW(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    // A mask of 0 in wParam replaces the whole extended style. To add one bit, combine it with
    // GetExtendedStyle first.
    return (DWORD)::SendMessageW(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle);
}

BOOL CListCtrl::GetCheck(int nItem) const
{
    // A state of 0x2000 gives 2 - 1 = 1, so TRUE; 0x1000 gives 0. An item without a state image
    // wraps around to the largest UINT and also reads as unchecked.
    UINT nState = GetItemState(nItem, LVIS_STATEIMAGEMASK);
    // State image 1 is the empty box, 2 the checked one.
    return ((nState >> 12) - 1) == 1;
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    // The macro shifts the image index to bits 12 and up, giving 0x2000 for checked and 0x1000 for
    // unchecked. The mask keeps selection and focus unchanged.
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

DWORD CListCtrl::GetView() const
{
    return (DWORD)::SendMessageW(m_hWnd, LVM_GETVIEW, 0, 0);
}

int CListCtrl::SetView(DWORD iView)
{
    // Success is 1 and failure -1, so the result must not be tested as a BOOL.
    return (int)::SendMessageW(m_hWnd, LVM_SETVIEW, iView, 0);
}

int CListCtrl::InsertItem(const LVITEM* pItem)
{
    if (pItem == NULL)
        return -1;
    WideListItem item(pItem, LVIF_TEXT);
    // In a sorted list the item may land somewhere other than iItem; use the returned index for
    // later calls.
    return (int)::SendMessageW(m_hWnd, LVM_INSERTITEMW, 0, (LPARAM)&item.m_item);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.state = nState;
    item.stateMask = nStateMask;
    item.pszText = (LPTSTR)lpszItem;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_DELETEITEM, nItem, 0);
}

BOOL CListCtrl::DeleteAllItems()
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_DELETEALLITEMS, 0, 0);
}

int CListCtrl::FindItem(LVFINDINFO* pFindInfo, int nStart) const
{
    if (pFindInfo == NULL)
        return -1;
    LVFINDINFOW find;
    memcpy(&find, pFindInfo, sizeof(find));
    // psz is read only when the flags ask for a text search; in a search by lParam it may be
    // unset. The converted text must live until the send returns, as find points to it.
    CControlText text((pFindInfo->flags & (LVFI_STRING | LVFI_PARTIAL)) != 0 ? pFindInfo->psz : NULL);
    find.psz = text.Get();
    return (int)::SendMessageW(m_hWnd, LVM_FINDITEMW, nStart, (LPARAM)&find);
}

int CListCtrl::HitTest(LVHITTESTINFO* pHitTestInfo) const
{
    return (int)::SendMessageW(m_hWnd, LVM_HITTEST, 0, (LPARAM)pHitTestInfo);
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info = {};
    info.pt = pt;
    // The point is in client coordinates. A miss returns -1, and the flags are still handed out to
    // tell where the point lies.
    int nItem = (int)::SendMessageW(m_hWnd, LVM_HITTEST, 0, (LPARAM)&info);
    if (pFlags != NULL)
        *pFlags = info.flags;
    return nItem;
}

int CListCtrl::SubItemHitTest(LPLVHITTESTINFO pInfo)
{
    return (int)::SendMessageW(m_hWnd, LVM_SUBITEMHITTEST, 0, (LPARAM)pInfo);
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_ENSUREVISIBLE, nItem, MAKELPARAM(bPartialOK, 0));
}

BOOL CListCtrl::Scroll(CSize size)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SCROLL, size.cx, size.cy);
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_REDRAWITEMS, nFirst, nLast);
}

BOOL CListCtrl::Arrange(UINT nCode)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_ARRANGE, nCode, 0);
}

CEdit* CListCtrl::EditLabel(int nItem)
{
    // The list must have the focus before label editing can start.
    return (CEdit*)CWnd::FromHandle((HWND)::SendMessageW(m_hWnd, LVM_EDITLABELW, nItem, 0));
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn)
{
    if (pColumn == NULL)
        return -1;
    WideColumn column(pColumn, LVCF_TEXT);
    return (int)::SendMessageW(m_hWnd, LVM_INSERTCOLUMNW, nCol, (LPARAM)&column.m_item);
}

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = (LPTSTR)lpszColumnHeading;
    column.fmt = nFormat;
    // -1 for the width or the subitem leaves that member out of the mask, so the control falls
    // back to its own default instead of receiving -1.
    if (nWidth != -1)
    {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1)
    {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_DELETECOLUMN, nCol, 0);
}

CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint)
{
    HIMAGELIST hImageList = (HIMAGELIST)::SendMessageW(m_hWnd, LVM_CREATEDRAGIMAGE, nItem, (LPARAM)lpPoint);
    if (hImageList == NULL)
        return NULL;
    // The caller owns the returned object and must delete it. It is allocated only after the
    // control has delivered a list, so the failure path has nothing to free.
    CImageList* pImageList = new CImageList;
    pImageList->Attach(hImageList);
    return pImageList;
}

BOOL CListCtrl::Update(int nItem)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_UPDATE, nItem, 0);
}

// The callback receives the lParam values of the two items, as set by SetItemData, followed by
// dwData. Items without distinct data can't be told apart by it.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SORTITEMS, (WPARAM)dwData, (LPARAM)pfnCompare);
}

// Here the callback receives the current indexes of the two items instead of their lParam, so it
// can look up their texts in the control.
BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    return (BOOL)::SendMessageW(m_hWnd, LVM_SORTITEMSEX, (WPARAM)dwData, (LPARAM)pfnCompare);
}

CSize CListCtrl::ApproximateViewRect(CSize sz, int iCount) const
{
    DWORD dw = (DWORD)::SendMessageW(m_hWnd, LVM_APPROXIMATEVIEWRECT, iCount, MAKELPARAM(sz.cx, sz.cy));
    return CSize(LOWORD(dw), HIWORD(dw));
}

// Draws nothing by default; an owner-drawn list needs a derived class that overrides this.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Drawing ends here even with the empty DrawItem: TRUE tells the caller that the message is
    // handled, and pResult is optional.
    if (message == WM_DRAWITEM)
    {
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        if (pResult != NULL)
            *pResult = TRUE;
        return TRUE;
    }
    // AfxSendNarrowNotify gets a notification first, and the base class sees it only if that call
    // returns zero.
    if (message == WM_NOTIFY && AfxSendNarrowNotify(m_hWnd, wParam, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
