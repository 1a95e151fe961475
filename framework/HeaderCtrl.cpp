#include "HeaderCtrl.h"
#include "ControlHelpers.h"
#include "ImageList.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

CHeaderCtrl::CHeaderCtrl()
{
}

CHeaderCtrl::~CHeaderCtrl()
{
    DestroyWindow();
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls(ICC_LISTVIEW_CLASSES);
    return CWnd::Create("SysHeader32", NULL, dwStyle, rect, pParentWnd, nID);
}

int CHeaderCtrl::GetItemCount() const
{
    return (int)::SendMessageW(m_hWnd, HDM_GETITEMCOUNT, 0, 0);
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pHeaderItem) const
{
    if (pHeaderItem == NULL)
        return FALSE;
    HDITEMW item;
    memcpy(&item, pHeaderItem, sizeof(item));
    std::vector<wchar_t> buffer;
    bool bText = (pHeaderItem->mask & HDI_TEXT) != 0 && pHeaderItem->pszText != NULL && pHeaderItem->cchTextMax > 0;
    if (bText) {
        buffer.assign(pHeaderItem->cchTextMax + 1, 0);
        item.pszText = buffer.data();
        item.cchTextMax = pHeaderItem->cchTextMax;
    }
    if (!::SendMessageW(m_hWnd, HDM_GETITEMW, nPos, (LPARAM)&item))
        return FALSE;
    LPSTR pszText = pHeaderItem->pszText;
    int cchTextMax = pHeaderItem->cchTextMax;
    memcpy(pHeaderItem, &item, sizeof(item));
    pHeaderItem->pszText = pszText;
    pHeaderItem->cchTextMax = cchTextMax;
    if (bText)
        AfxCopyWideToGbk(item.pszText == LPSTR_TEXTCALLBACKW ? L"" : item.pszText, pszText, cchTextMax);
    return TRUE;
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pHeaderItem)
{
    if (pHeaderItem == NULL)
        return FALSE;
    HDITEMW item;
    memcpy(&item, pHeaderItem, sizeof(item));
    CControlText text((pHeaderItem->mask & HDI_TEXT) != 0 ? pHeaderItem->pszText : NULL);
    if ((pHeaderItem->mask & HDI_TEXT) != 0) {
        item.pszText = text.Get();
        item.cchTextMax = text.Length();
    }
    return (BOOL)::SendMessageW(m_hWnd, HDM_SETITEMW, nPos, (LPARAM)&item);
}

int CHeaderCtrl::InsertItem(int nPos, HDITEM* phdi)
{
    if (phdi == NULL)
        return -1;
    HDITEMW item;
    memcpy(&item, phdi, sizeof(item));
    CControlText text((phdi->mask & HDI_TEXT) != 0 ? phdi->pszText : NULL);
    if ((phdi->mask & HDI_TEXT) != 0) {
        item.pszText = text.Get();
        item.cchTextMax = text.Length();
    }
    return (int)::SendMessageW(m_hWnd, HDM_INSERTITEMW, nPos, (LPARAM)&item);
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
    return CImageList::FromHandle((HIMAGELIST)::SendMessageW(m_hWnd, HDM_SETIMAGELIST, 0,
                                                            (LPARAM)pImageList->GetSafeHandle()));
}

CImageList* CHeaderCtrl::GetImageList() const
{
    return CImageList::FromHandle((HIMAGELIST)::SendMessageW(m_hWnd, HDM_GETIMAGELIST, 0, 0));
}

BOOL CHeaderCtrl::GetOrderArray(LPINT piArray, int iCount)
{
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
    pImageList->Attach(hImageList);
    return pImageList;
}

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        if (pResult != NULL)
            *pResult = TRUE;
        return TRUE;
    }
    if (message == WM_NOTIFY && AfxSendNarrowNotify(m_hWnd, wParam, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
