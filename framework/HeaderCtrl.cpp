/*
 * Drives the system's header window by sending HDM_ messages straight to m_hWnd; the control
 * itself keeps the items, their order and the image list, so nothing is cached here. Item text
 * goes through helpers that convert between the caller's narrow HDITEM and the wide messages.
 * Drawing and notifications travel the other way: the parent hands them back and OnChildNotify
 * answers them or passes them to CWnd.
 */
#include "HeaderCtrl.h"
#include "ControlHelpers.h"
#include "ImageList.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

CHeaderCtrl::CHeaderCtrl() {}

CHeaderCtrl::~CHeaderCtrl()
{
    // The window has to go while this is still a CHeaderCtrl: once the base destructor runs,
    // virtual calls no longer reach this class.
    DestroyWindow();
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // SysHeader32 is registered by the common controls library, so this must come before the
    // window is created.
    AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
    return CWnd::Create("SysHeader32", NULL, dwStyle, rect, pParentWnd, nID);
}

int CHeaderCtrl::GetItemCount() const
{
    return (int)::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0);
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const
{
    return AfxGetWideItem<HDITEMW>(m_hWnd, HDM_GETITEMW, nPos, HDI_TEXT, pHeaderItem);
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem)
{
    if (pHeaderItem == NULL)
        return FALSE;
    CWideItem<HDITEMW, HDITEMA> item(pHeaderItem, HDI_TEXT);
    return (BOOL)::SendMessageW(m_hWnd, HDM_SETITEMW, nPos, (LPARAM)&item.m_item);
}

int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi)
{
    if (phdi == NULL)
        return -1;
    CWideItem<HDITEMW, HDITEMA> item(phdi, HDI_TEXT);
    return (int)::SendMessageW(m_hWnd, HDM_INSERTITEMW, nPos, (LPARAM)&item.m_item);
}

BOOL CHeaderCtrl::DeleteItem(int nPos)
{
    return (BOOL)::SendMessageW(m_hWnd, HDM_DELETEITEM, nPos, 0);
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const
{
    return (BOOL)::SendMessageW(m_hWnd, HDM_GETITEMRECT, nIndex, (LPARAM)lpRect);
}

BOOL CHeaderCtrl::Layout(HDLAYOUT* pHeaderLayout)
{
    return (BOOL)::SendMessageW(m_hWnd, HDM_LAYOUT, 0, (LPARAM)pHeaderLayout);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList)
{
    // The control answers with the list it had before, or NULL when it had none. FromHandle may
    // wrap that handle in a temporary object, which should not be kept.
    return CImageList::FromHandle(
        (HIMAGELIST)::SendMessageW(m_hWnd, HDM_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle()));
}

CImageList* CHeaderCtrl::GetImageList() const
{
    return CImageList::FromHandle((HIMAGELIST)::SendMessageW(m_hWnd, HDM_GETIMAGELIST, 0, 0));
}

BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount)
{
    // A negative count, such as the default -1, stands for all items. With five columns piArray
    // then needs room for five ints.
    if (iCount < 0)
        iCount = GetItemCount();
    return (BOOL)::SendMessageW(m_hWnd, HDM_GETORDERARRAY, iCount, (LPARAM)piArray);
}

BOOL CHeaderCtrl::SetOrderArray(int iCount, LPINT piArray)
{
    return (BOOL)::SendMessageW(m_hWnd, HDM_SETORDERARRAY, iCount, (LPARAM)piArray);
}

int CHeaderCtrl::OrderToIndex(int nOrder) const
{
    return (int)::SendMessageW(m_hWnd, HDM_ORDERTOINDEX, nOrder, 0);
}

int CHeaderCtrl::SetHotDivider(CPoint pt)
{
    // TRUE makes lParam a point packed into two 16-bit halves; the other overload passes FALSE and
    // a divider index.
    return (int)::SendMessageW(m_hWnd, HDM_SETHOTDIVIDER, TRUE, MAKELPARAM(pt.x, pt.y));
}

int CHeaderCtrl::SetHotDivider(int nIndex)
{
    return (int)::SendMessageW(m_hWnd, HDM_SETHOTDIVIDER, FALSE, nIndex);
}

int CHeaderCtrl::SetBitmapMargin(int nWidth)
{
    return (int)::SendMessageW(m_hWnd, HDM_SETBITMAPMARGIN, nWidth, 0);
}

int CHeaderCtrl::GetBitmapMargin() const
{
    return (int)::SendMessageW(m_hWnd, HDM_GETBITMAPMARGIN, 0, 0);
}

CImageList* CHeaderCtrl::CreateDragImage(int nIndex)
{
    HIMAGELIST hImageList = (HIMAGELIST)::SendMessageW(m_hWnd, HDM_CREATEDRAGIMAGE, nIndex, 0);
    if (hImageList == NULL)
        return NULL;
    // The caller owns (and deletes) the new list.
    CImageList* pImageList = new CImageList;
    // Attach enters the handle in the permanent map, so FromHandle later finds this same object.
    pImageList->Attach(hImageList);
    return pImageList;
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM)
    {
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        if (pResult != NULL)
            *pResult = TRUE;
        return TRUE;
    }
    // A notification goes on to the base class only when the helper reports that it was not taken.
    if (message == WM_NOTIFY && AfxSendNarrowNotify(m_hWnd, wParam, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
