/*
 * Holds entries in two layers: texts and state words in the object's arrays, and list box items
 * that carry only a number. In check mode that number is the entry's index, which leads DrawItem
 * and SetCheck from a box item back to the arrays; for AddColor it is the colour itself and the
 * arrays are left alone. DrawItem reads the number according to the mode, so the mode has to be
 * right before anything is added. Entries can be added without a window, but they then get no box
 * item.
 */
#include "GoodsCheckList.h"
#include "Dc.h"

namespace
{
// The entry that always shows its box checked and greyed.
const char* const ALWAYS_SHOWN_ENTRY = "显示商品名称";

int ColorSum(COLORREF cr)
{
    return GetRValue(cr) + GetGValue(cr) + GetBValue(cr);
}
} // namespace

int Gf_CompareColors(COLORREF crFirst, COLORREF crSecond)
{
    if (crFirst == crSecond)
        return 0;
    const int nFirst = ColorSum(crFirst);
    const int nSecond = ColorSum(crSecond);
    // Blue (sum 255) comes before yellow (sum 510), so the lists run from dark to light.
    if (nFirst != nSecond)
        return nFirst < nSecond ? -1 : 1;
    if (GetBValue(crSecond) < GetBValue(crFirst) || GetGValue(crSecond) < GetGValue(crFirst) ||
        GetRValue(crSecond) < GetRValue(crFirst))
        return 1;
    return -1;
}

CGoodsCheckList::CGoodsCheckList() : m_nMode(0), m_nEntries(0)
{
    memset(m_wStates, 0, sizeof(m_wStates));
}

// Returns the previous mode; items already in the box are neither rebuilt nor converted.
int CGoodsCheckList::SetMode(int nMode)
{
    const int nOld = m_nMode;
    m_nMode = nMode;
    return nOld;
}

int CGoodsCheckList::AddData(DWORD_PTR dwData)
{
    if (m_hWnd == NULL)
        return LB_ERR;
    // A box that keeps strings needs an empty text with the value attached afterwards; one without
    // strings stores the pointer argument itself as the item data.
    if (HasStrings())
    {
        const int nItem = CListBox::AddString("");
        if (nItem >= 0)
            SetItemData(nItem, dwData);
        return nItem;
    }
    return CListBox::AddString(reinterpret_cast<LPCTSTR>(dwData));
}

// The index counts entries in the order of adding, 0 to 39. It stays valid even when no box item
// could be made, because the result of AddData is not looked at.
int CGoodsCheckList::AddItem(LPCTSTR lpszText, BOOL bHasBox, BOOL bChecked)
{
    if (m_nEntries >= GOODS_CHECK_LIST_MAX_ENTRIES)
        return -1;
    const int nIndex = m_nEntries++;
    m_arrTexts.SetAtGrow(nIndex, lpszText != NULL ? lpszText : "");
    // Gives 0x11 for a checked box, 0x01 for an unchecked one and 0 without a box, whatever
    // bChecked says.
    m_wStates[nIndex] = bHasBox ? WORD(bChecked ? GOODS_CHECK_HAS_BOX | GOODS_CHECK_CHECKED : GOODS_CHECK_HAS_BOX) : 0;
    if (m_nMode == GOODS_CHECK_LIST_CHECKS)
        AddData(DWORD_PTR(nIndex));
    return nIndex;
}

// Both layers go together, since a box item left behind would hold an index that is no longer an
// entry. The mode is kept.
void CGoodsCheckList::ResetContent()
{
    m_arrTexts.RemoveAll();
    memset(m_wStates, 0, sizeof(m_wStates));
    m_nEntries = 0;
    if (m_hWnd != NULL)
        CListBox::ResetContent();
}

void CGoodsCheckList::SetCheck(int nIndex, BOOL bChecked)
{
    if (!IsEntry(nIndex) || (m_wStates[nIndex] & GOODS_CHECK_HAS_BOX) == 0)
        return;
    m_wStates[nIndex] = WORD(bChecked ? GOODS_CHECK_HAS_BOX | GOODS_CHECK_CHECKED : GOODS_CHECK_HAS_BOX);
    if (m_hWnd == NULL)
        return;
    // The item is looked up by its data, because its position can differ from the entry's index,
    // for instance in a sorted box.
    for (int nItem = 0; nItem < GetCount(); nItem++)
    {
        if (GetItemData(nItem) != DWORD_PTR(nIndex))
            continue;
        CRect rect;
        if (GetItemRect(nItem, &rect) != LB_ERR)
        {
            InvalidateRect(&rect, FALSE);
            UpdateWindow();
        }
        break;
    }
}

BOOL CGoodsCheckList::HasCheckBox(int nIndex) const
{
    return IsEntry(nIndex) && (m_wStates[nIndex] & GOODS_CHECK_HAS_BOX) != 0;
}

// Reports the stored flag, which can differ from the picture: DrawItem shows ALWAYS_SHOWN_ENTRY
// checked in any case.
BOOL CGoodsCheckList::GetCheck(int nIndex) const
{
    return HasCheckBox(nIndex) && (m_wStates[nIndex] & GOODS_CHECK_CHECKED) != 0;
}

CString CGoodsCheckList::GetEntryText(int nIndex) const
{
    return IsEntry(nIndex) ? m_arrTexts.GetAt(nIndex) : CString();
}

int CGoodsCheckList::AddColor(COLORREF crColor)
{
    return AddData(DWORD_PTR(crColor));
}

// Blue changes fastest: black, blue, green, cyan, red, magenta, yellow, white.
void CGoodsCheckList::AddBasicColors()
{
    for (int r = 0; r < 2; r++)
        for (int g = 0; g < 2; g++)
            for (int b = 0; b < 2; b++)
                AddColor(RGB(r * 255, g * 255, b * 255));
}

void CGoodsCheckList::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    // Windows passes item -1 when an empty list gets the focus; there is no entry to draw then.
    if (lpDIS == NULL || lpDIS->itemID == UINT(-1))
        return;
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    CRect rectItem(lpDIS->rcItem);
    if (m_nMode == GOODS_CHECK_LIST_COLORS)
    {
        CRect rect = rectItem;
        rect.DeflateRect(2, 2);
        pDC->FillSolidRect(&rect, COLORREF(lpDIS->itemData));
        // DrawFocusRect inverts pixels, so the call on losing the focus removes the frame drawn on
        // gaining it. The fill above is 2 pixels smaller on each side and leaves that frame alone.
        if (lpDIS->itemAction & ODA_FOCUS)
            pDC->DrawFocusRect(&rectItem);
        return;
    }
    if (m_nMode != GOODS_CHECK_LIST_CHECKS)
        return;
    const int nIndex = int(lpDIS->itemData);
    if (!IsEntry(nIndex))
        return;
    const CString& strText = m_arrTexts.GetAt(nIndex);
    const BOOL bHasBox = (m_wStates[nIndex] & GOODS_CHECK_HAS_BOX) != 0;
    const BOOL bAlwaysShown = strText == ALWAYS_SHOWN_ENTRY;
    const BOOL bChecked = bAlwaysShown || (m_wStates[nIndex] & GOODS_CHECK_CHECKED) != 0;
    const BOOL bHighlight = (lpDIS->itemAction & ODA_FOCUS) != 0 || (lpDIS->itemState & ODS_SELECTED) != 0;
    CRect rectText = rectItem;
    // The box ends 17 pixels from the left edge, which leaves one pixel before the text.
    if (bHasBox)
        rectText.left = rectItem.left + 18;
    CRect rectBox(bHighlight ? rectItem.left + 1 : rectItem.left, rectItem.top + 1, rectItem.left + 17,
                  rectItem.bottom - 1);
    UINT nState = DFCS_BUTTONCHECK;
    if (bChecked)
        nState |= DFCS_CHECKED;
    if (bAlwaysShown)
        nState |= DFCS_INACTIVE;
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    if (bHighlight)
    {
        if (bHasBox)
            pDC->DrawFrameControl(&rectBox, DFC_BUTTON, nState);
        // Only the text part is highlighted, so a box keeps its own look; without a box the text
        // part is the whole row.
        pDC->FillSolidRect(&rectText, ::GetSysColor(COLOR_HIGHLIGHT));
        const COLORREF crOld = pDC->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        pDC->DrawText(strText, &rectText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        pDC->SetTextColor(crOld);
        pDC->DrawFocusRect(&rectText);
    }
    else
    {
        pDC->FillSolidRect(&rectItem, ::GetSysColor(COLOR_WINDOW));
        if (bHasBox)
            pDC->DrawFrameControl(&rectBox, DFC_BUTTON, nState);
        const COLORREF crOld = pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        pDC->DrawText(strText, &rectText, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        pDC->SetTextColor(crOld);
    }
    pDC->SetBkMode(nOldMode);
}

void CGoodsCheckList::MeasureItem(LPMEASUREITEMSTRUCT lpMIS)
{
    if (lpMIS != NULL)
        lpMIS->itemHeight = GOODS_CHECK_LIST_ITEM_HEIGHT;
}

int CGoodsCheckList::CompareItem(LPCOMPAREITEMSTRUCT lpCIS)
{
    if (lpCIS == NULL)
        return 0;
    return Gf_CompareColors(COLORREF(lpCIS->itemData1), COLORREF(lpCIS->itemData2));
}
