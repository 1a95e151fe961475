/*
 * Keeps the whole content of an owner-drawn combo box in its item data, which m_nMode tells how to
 * read: a colour or a pen style. Filling, painting and comparing all consult that mode, so it has
 * to be set before FillItems and stay unchanged while items exist.
 */
#include "LineStyleCombo.h"
#include "GoodsCheckList.h"
#include "Dc.h"
#include "GdiObject.h"

CLineStyleCombo::CLineStyleCombo() : m_nMode(LINE_STYLE_COMBO_COLORS) {}

int CLineStyleCombo::AddItem(DWORD_PTR dwData)
{
    if (m_hWnd == NULL)
        return CB_ERR;
    // Without the has-strings style the control stores the AddString argument itself as item data;
    // with it, the argument must be real text, so the data is attached in a second step.
    if (HasStrings())
    {
        const int nItem = AddString("");
        if (nItem >= 0)
            SetItemData(nItem, dwData);
        return nItem;
    }
    return AddString(reinterpret_cast<LPCTSTR>(dwData));
}

void CLineStyleCombo::FillItems()
{
    if (m_nMode == LINE_STYLE_COMBO_PENS)
    {
        for (int nStyle = PS_SOLID; nStyle <= PS_DASHDOTDOT; nStyle++)
            AddItem(DWORD_PTR(nStyle));
        return;
    }
    // Blue varies fastest: r=1, g=0, b=1 is added sixth, as RGB(255, 0, 255).
    for (int r = 0; r < 2; r++)
        for (int g = 0; g < 2; g++)
            for (int b = 0; b < 2; b++)
                AddItem(DWORD_PTR(RGB(r * 255, g * 255, b * 255)));
}

void CLineStyleCombo::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // An empty combo box asks for drawing with item -1, which has no data to paint.
    if (lpDIS == NULL || lpDIS->itemID == UINT(-1))
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rectItem(lpDIS->rcItem);
    CRect rect = rectItem;
    rect.DeflateRect(2, 2);
    if (m_nMode == LINE_STYLE_COMBO_PENS)
    {
        pDC->FillSolidRect(&rect, RGB(255, 255, 255));
        CPen pen(int(lpDIS->itemData), 1, RGB(0, 0, 0));
        CPen* pOld = pDC->SelectObject(&pen);
        const int y = rect.bottom - rect.Height() / 2;
        pDC->MoveTo(rect.left + 1, y);
        pDC->LineTo(rect.right - 1, y);
        // The pen must leave the device context before its destructor deletes it.
        pDC->SelectObject(pOld);
    }
    else
    {
        pDC->FillSolidRect(&rect, COLORREF(lpDIS->itemData));
    }
    if (lpDIS->itemAction & ODA_FOCUS)
        pDC->DrawFocusRect(&rectItem);
}

void CLineStyleCombo::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    if (lpMIS != NULL)
        lpMIS->itemHeight = LINE_STYLE_COMBO_ITEM_HEIGHT;
}

int CLineStyleCombo::CompareItem(LPCOMPAREITEMSTRUCT lpCIS)
{
    if (lpCIS == NULL)
        return 0;
    if (m_nMode == LINE_STYLE_COMBO_PENS)
    {
        const int a = int(lpCIS->itemData1);
        const int b = int(lpCIS->itemData2);
        return a == b ? 0 : (a < b ? -1 : 1);
    }
    return Gf_CompareColors(COLORREF(lpCIS->itemData1), COLORREF(lpCIS->itemData2));
}
