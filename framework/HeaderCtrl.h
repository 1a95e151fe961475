#pragma once
// CHeaderCtrl: a header control (the column headings of a report list).
// Item texts are GBK; the structures are the narrow ones (HDITEM).
#include "FrameworkDefs.h"
#include "Wnd.h"
#include <commctrl.h>

class CImageList;

class FWAPI CHeaderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl();
    virtual ~CHeaderCtrl();

    // dwStyle: WS_ and HDS_ styles.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetItemCount() const;
    // With HDI_TEXT, pszText / cchTextMax name the caller's buffer (bytes).
    BOOL GetItem(int nPos, HDITEM* pHeaderItem) const;
    BOOL SetItem(int nPos, HDITEM* pHeaderItem);
    int InsertItem(int nPos, HDITEM* phdi);
    BOOL DeleteItem(int nPos);
    BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
    BOOL Layout(HDLAYOUT* pHeaderLayout);
    CImageList* SetImageList(CImageList* pImageList);
    CImageList* GetImageList() const;
    BOOL GetOrderArray(LPINT piArray, int iCount = -1);
    BOOL SetOrderArray(int iCount, LPINT piArray);
    int OrderToIndex(int nOrder) const;
    int SetHotDivider(CPoint pt);
    int SetHotDivider(int nIndex);
    int SetBitmapMargin(int nWidth);
    int GetBitmapMargin() const;
    CImageList* CreateDragImage(int nIndex);

    // HDF_OWNERDRAW items: called when the parent hands WM_DRAWITEM back.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
