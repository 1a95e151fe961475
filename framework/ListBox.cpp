/*
 * Wraps the Windows list box and adds a variant with a check box in front of each item. CListBox
 * mostly turns a method into one message; item texts go through shared helpers, and owner-draw
 * messages arriving in OnChildNotify reach virtual handlers. CCheckListBox replaces the item data
 * held by the control with a pointer to a record of check state, enabled state and the program's
 * own data. Its WindowProc and OnChildNotify translate that data back for the program, while
 * internal code calls CWnd::DefWindowProc to see the raw pointers. Records must be detached before
 * the control deletes their items.
 */
#include "ListBox.h"
#include "ControlHelpers.h"
#include "Dc.h"
#include "TextConvert.h"
#include <unordered_set>
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

// ---- CListBox -----------------------------------------------------------------------------

CListBox::CListBox() {}

CListBox::~CListBox()
{
    DestroyWindow();
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", NULL, dwStyle, rect, pParentWnd, nID);
}

namespace
{
// Tells the shared item text helpers which messages read a list box item.
const AFX_ITEM_TEXT_MESSAGES kListItemMessages = {LB_GETTEXTLEN, LB_GETTEXT, LB_GETITEMDATA};
} // namespace

// An owner-draw list without LBS_HASSTRINGS keeps no texts: the value passed when adding an item
// becomes its item data. The text methods pass this answer on so that the helpers can tell the two
// kinds of list apart.
BOOL CListBox::HasStrings() const
{
    DWORD dwStyle = (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
    return (dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0 || (dwStyle & LBS_HASSTRINGS) != 0;
}

int CListBox::GetCount() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETCOUNT, 0, 0);
}

int CListBox::GetHorizontalExtent() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0);
}

void CListBox::SetHorizontalExtent(int cxExtent)
{
    ::SendMessageW(m_hWnd, LB_SETHORIZONTALEXTENT, cxExtent, 0);
}

int CListBox::GetTopIndex() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETTOPINDEX, 0, 0);
}

int CListBox::SetTopIndex(int nIndex)
{
    return (int)::SendMessageW(m_hWnd, LB_SETTOPINDEX, nIndex, 0);
}

LCID CListBox::GetLocale() const
{
    return (LCID)::SendMessageW(m_hWnd, LB_GETLOCALE, 0, 0);
}

LCID CListBox::SetLocale(LCID nNewLocale)
{
    return (LCID)::SendMessageW(m_hWnd, LB_SETLOCALE, nNewLocale, 0);
}

int CListBox::InitStorage(int nItems, UINT nBytes)
{
    // The control counts characters; a byte count is never less.
    return (int)::SendMessageW(m_hWnd, LB_INITSTORAGE, nItems, nBytes * sizeof(wchar_t));
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    // The reply packs the index into the low word and the outside flag into the high word:
    // 0x00010003 means item 3 with bOutside TRUE.
    DWORD dw = (DWORD)::SendMessageW(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(dw) != 0;
    return LOWORD(dw);
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    // An error comes back as LB_ERR (-1), which looks the same as stored data of -1. For a check
    // list the message passes through its WindowProc, so the caller gets the program's data and
    // not the record.
    return (DWORD_PTR)::SendMessageW(m_hWnd, LB_GETITEMDATA, nIndex, 0);
}

void* CListBox::GetItemDataPtr(int nIndex) const
{
    return (void*)GetItemData(nIndex);
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return (int)::SendMessageW(m_hWnd, LB_SETITEMDATA, nIndex, (LPARAM)dwItemData);
}

int CListBox::SetItemDataPtr(int nIndex, void* pData)
{
    return SetItemData(nIndex, (DWORD_PTR)pData);
}

int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const
{
    return (int)::SendMessageW(m_hWnd, LB_GETITEMRECT, nIndex, (LPARAM)lpRect);
}

int CListBox::GetSel(int nIndex) const
{
    return (int)::SendMessageW(m_hWnd, LB_GETSEL, nIndex, 0);
}

int CListBox::GetText(int nIndex, LPTSTR lpszBuffer) const
{
    // No buffer size is passed, so the caller must provide room for the whole text and its
    // terminator; GetTextLen helps to size it.
    return AfxCopyItemString(m_hWnd, kListItemMessages, HasStrings(), nIndex, lpszBuffer);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    AfxGetItemString(m_hWnd, kListItemMessages, HasStrings(), nIndex, rString);
}

int CListBox::GetTextLen(int nIndex) const
{
    return AfxGetItemStringLength(m_hWnd, kListItemMessages, HasStrings(), nIndex);
}

void CListBox::SetColumnWidth(int cxWidth)
{
    ::SendMessageW(m_hWnd, LB_SETCOLUMNWIDTH, cxWidth, 0);
}

BOOL CListBox::SetTabStops(int nTabStops, LPINT rgTabStops)
{
    return (BOOL)::SendMessageW(m_hWnd, LB_SETTABSTOPS, nTabStops, (LPARAM)rgTabStops);
}

void CListBox::SetTabStops()
{
    ::SendMessageW(m_hWnd, LB_SETTABSTOPS, 0, 0);
}

BOOL CListBox::SetTabStops(const int& cxEachStop)
{
    // A count of 1 makes the control repeat this single distance for all tab stops.
    return (BOOL)::SendMessageW(m_hWnd, LB_SETTABSTOPS, 1, (LPARAM)&cxEachStop);
}

int CListBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    return (int)::SendMessageW(m_hWnd, LB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0));
}

int CListBox::GetItemHeight(int nIndex) const
{
    return (int)::SendMessageW(m_hWnd, LB_GETITEMHEIGHT, nIndex, 0);
}

int CListBox::GetCaretIndex() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETCARETINDEX, 0, 0);
}

int CListBox::SetCaretIndex(int nIndex, BOOL bScroll)
{
    return (int)::SendMessageW(m_hWnd, LB_SETCARETINDEX, nIndex, MAKELONG(bScroll ? 0 : 1, 0));
}

int CListBox::GetCurSel() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETCURSEL, 0, 0);
}

int CListBox::SetCurSel(int nSelect)
{
    return (int)::SendMessageW(m_hWnd, LB_SETCURSEL, nSelect, 0);
}

int CListBox::SetSel(int nIndex, BOOL bSelect)
{
    // LB_SETSEL takes the state first and the index second, the reverse of most messages here. An
    // index of -1 addresses all items.
    return (int)::SendMessageW(m_hWnd, LB_SETSEL, bSelect, nIndex);
}

int CListBox::GetSelCount() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETSELCOUNT, 0, 0);
}

int CListBox::GetSelItems(int nMaxItems, LPINT rgIndex) const
{
    return (int)::SendMessageW(m_hWnd, LB_GETSELITEMS, nMaxItems, (LPARAM)rgIndex);
}

void CListBox::SetAnchorIndex(int nIndex)
{
    ::SendMessageW(m_hWnd, LB_SETANCHORINDEX, nIndex, 0);
}

int CListBox::GetAnchorIndex() const
{
    return (int)::SendMessageW(m_hWnd, LB_GETANCHORINDEX, 0, 0);
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    // The message has no select flag; the direction of the range carries it. Selecting 2 to 5
    // sends (2, 5), clearing the same items sends (5, 2).
    if (bSelect)
        return (int)::SendMessageW(m_hWnd, LB_SELITEMRANGEEX, nFirstItem, nLastItem);
    return (int)::SendMessageW(m_hWnd, LB_SELITEMRANGEEX, nLastItem, nFirstItem);
}

int CListBox::AddString(LPCTSTR lpszItem)
{
    return (int)AfxSendItemString(m_hWnd, LB_ADDSTRING, 0, lpszItem, HasStrings());
}

int CListBox::DeleteString(UINT nIndex)
{
    return (int)::SendMessageW(m_hWnd, LB_DELETESTRING, nIndex, 0);
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    return (int)AfxSendItemString(m_hWnd, LB_INSERTSTRING, nIndex, lpszItem, HasStrings());
}

void CListBox::ResetContent()
{
    ::SendMessageW(m_hWnd, LB_RESETCONTENT, 0, 0);
}

int CListBox::Dir(UINT attr, LPCTSTR lpszWildCard)
{
    // The wildcard is text whatever the list's style, hence TRUE in place of HasStrings.
    return (int)AfxSendItemString(m_hWnd, LB_DIR, attr, lpszWildCard, TRUE);
}

int CListBox::FindString(int nStartAfter, LPCTSTR lpszItem) const
{
    return (int)AfxSendItemString(m_hWnd, LB_FINDSTRING, nStartAfter, lpszItem, HasStrings());
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    return (int)AfxSendItemString(m_hWnd, LB_FINDSTRINGEXACT, nIndexStart, lpszFind, HasStrings());
}

int CListBox::SelectString(int nStartAfter, LPCTSTR lpszItem)
{
    return (int)AfxSendItemString(m_hWnd, LB_SELECTSTRING, nStartAfter, lpszItem, HasStrings());
}

// The empty handlers are meant to be overridden: OnChildNotify reports these messages as handled
// either way, so an owner-draw list that overrides nothing shows no items.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    // 0 means equal, so without an override a sorted owner-draw list gets no order from this
    // handler.
    return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

int CListBox::VKeyToItem(UINT, UINT)
{
    return -1;
}

int CListBox::CharToItem(UINT, UINT)
{
    return -1;
}

// Returning TRUE marks the message as handled, with the answer in pResult when the caller supplied
// one. Messages not listed here go on to CWnd.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    switch (message)
    {
    case WM_DRAWITEM:
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_MEASUREITEM:
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_COMPAREITEM:
        lResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        DeleteItem((LPDELETEITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    {
        // The low word of wParam is the key or character, the high word the caret's index. A
        // handler result of -2 or an item index goes back to the control as the answer.
        int nResult = message == WM_VKEYTOITEM ? VKeyToItem(LOWORD(wParam), HIWORD(wParam))
                                               : CharToItem(LOWORD(wParam), HIWORD(wParam));
        // -1 (the default action) leaves the parent its say.
        if (nResult == -1)
            return CWnd::OnChildNotify(message, wParam, lParam, pResult);
        lResult = nResult;
        break;
    }
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

// ---- CCheckListBox ------------------------------------------------------------------------

// The list box's own data of every item points to one of these; the set tells
// a wrapped item data from the program's own (an item being inserted, or one
// already handed back before deletion).
struct CCheckListBox::CheckItems
{
    struct Item
    {
        // What the program stored with LB_SETITEMDATA, or had in the item before it was wrapped.
        DWORD_PTR dwUserData;
        // One of BST_UNCHECKED (0), BST_CHECKED (1) and BST_INDETERMINATE (2); SetCheck keeps it
        // in that range.
        int nCheck;
        BOOL bEnabled;
    };
    // Owns the records. Membership is tested by pointer value alone, so arbitrary program data can
    // be looked up without being dereferenced.
    std::unordered_set<Item*> m_items;

    // Frees records still in the set; after UnwrapAll there are none.
    ~CheckItems()
    {
        for (Item* pItem : m_items)
            delete pItem;
    }
};

namespace
{
// Width and height of the drawn box in pixels. The minimum item height adds 2, which leaves a
// pixel above and below.
const int kCheckBoxSize = 13;
}

CCheckListBox::CCheckListBox() : m_pItems(new CheckItems), m_nStyle(BS_AUTOCHECKBOX) {}

CCheckListBox::~CCheckListBox()
{
    // The window must go while m_pItems still exists, because WM_DESTROY runs UnwrapAll. Leaving
    // this to the base destructor would be too late: by then the records are gone and this class's
    // overrides are no longer called.
    DestroyWindow();
    delete m_pItems;
}

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The boxes are painted in answer to WM_DRAWITEM, which only an owner-draw list sends, so
    // other styles are refused.
    if ((dwStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) == 0)
        return FALSE;
    if (!CListBox::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // A fixed-height list has one height for all items, set through index 0. Lists of variable
    // height get the minimum per item in PreMeasureItem.
    if ((dwStyle & LBS_OWNERDRAWFIXED) != 0)
    {
        int nMinimum = CalcMinimumItemHeight();
        if (GetItemHeight(0) < nMinimum)
            SetItemHeight(0, nMinimum);
    }
    return TRUE;
}

void CCheckListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    // A list taken over from a template may already hold items.
    int nCount = (int)CWnd::DefWindowProc(LB_GETCOUNT, 0, 0);
    // Each existing item keeps its data inside the new record and starts unchecked and enabled.
    for (int i = 0; i < nCount; i++)
        WrapItem(i);
    if ((GetStyle() & LBS_OWNERDRAWFIXED) != 0)
    {
        int nMinimum = CalcMinimumItemHeight();
        if ((int)CWnd::DefWindowProc(LB_GETITEMHEIGHT, 0, 0) < nMinimum)
            CWnd::DefWindowProc(LB_SETITEMHEIGHT, 0, MAKELONG(nMinimum, 0));
    }
}

void CCheckListBox::SetCheckStyle(UINT nStyle)
{
    // Any other button style is ignored and the current one stays.
    if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE || nStyle == BS_AUTO3STATE)
        m_nStyle = nStyle;
}

UINT CCheckListBox::GetCheckStyle()
{
    return m_nStyle;
}

// Gives the record of an item, or NULL for a bad index or an item that is not wrapped.
// DefWindowProc is called directly because LB_GETITEMDATA through WindowProc would return the
// program's data instead of the pointer.
void* CCheckListBox::ItemCheckData(int nIndex) const
{
    LRESULT lData = const_cast<CCheckListBox*>(this)->CWnd::DefWindowProc(LB_GETITEMDATA, nIndex, 0);
    if (lData == LB_ERR)
        return NULL;
    CheckItems::Item* pItem = (CheckItems::Item*)lData;
    return m_pItems->m_items.count(pItem) != 0 ? pItem : NULL;
}

// Turns raw item data into the program's. Data that is not a known record passes through
// unchanged, so the call is harmless on an item that was already unwrapped.
DWORD_PTR CCheckListBox::UserData(DWORD_PTR dwItemData) const
{
    CheckItems::Item* pItem = (CheckItems::Item*)dwItemData;
    if (m_pItems->m_items.count(pItem) != 0)
        return pItem->dwUserData;
    return dwItemData;
}

void CCheckListBox::WrapItem(int nIndex)
{
    LRESULT lData = CWnd::DefWindowProc(LB_GETITEMDATA, nIndex, 0);
    // Wrapping twice would make the record's pointer look like program data, so an item that
    // already has a record is left alone.
    if (lData == LB_ERR || m_pItems->m_items.count((CheckItems::Item*)lData) != 0)
        return;
    CheckItems::Item* pItem = new CheckItems::Item{(DWORD_PTR)lData, BST_UNCHECKED, TRUE};
    m_pItems->m_items.insert(pItem);
    CWnd::DefWindowProc(LB_SETITEMDATA, nIndex, (LPARAM)pItem);
}

void CCheckListBox::UnwrapAll()
{
    // Every item gets the program's data back before the list deletes it,
    // so WM_DELETEITEM carries that data.
    if (m_hWnd != NULL)
    {
        int nCount = (int)CWnd::DefWindowProc(LB_GETCOUNT, 0, 0);
        for (int i = 0; i < nCount; i++)
        {
            CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData(i);
            if (pItem != NULL)
                CWnd::DefWindowProc(LB_SETITEMDATA, i, (LPARAM)pItem->dwUserData);
        }
    }
    // By now the control's items no longer point to the records, so they can be freed.
    for (CheckItems::Item* pItem : m_pItems->m_items)
        delete pItem;
    m_pItems->m_items.clear();
}

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData(nIndex);
    if (pItem == NULL)
        return;
    // Two-state styles have no third state: BST_INDETERMINATE becomes BST_CHECKED. Values outside
    // 0 to 2, such as -1 or 7, end as checked too.
    if (nCheck == BST_INDETERMINATE && m_nStyle != BS_3STATE && m_nStyle != BS_AUTO3STATE)
        nCheck = BST_CHECKED;
    if (nCheck < BST_UNCHECKED || nCheck > BST_INDETERMINATE)
        nCheck = BST_CHECKED;
    // An unchanged state causes no repaint. A change repaints the item but sends no notification;
    // ToggleByUser does that for user input.
    if (pItem->nCheck == nCheck)
        return;
    pItem->nCheck = nCheck;
    CRect rect;
    if (GetItemRect(nIndex, &rect) != LB_ERR)
        InvalidateRect(&rect, FALSE);
}

int CCheckListBox::GetCheck(int nIndex)
{
    CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData(nIndex);
    // A bad index reads as unchecked; IsEnabled answers FALSE in the same case.
    return pItem == NULL ? BST_UNCHECKED : pItem->nCheck;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData(nIndex);
    if (pItem == NULL)
        return;
    pItem->bEnabled = bEnabled;
    CRect rect;
    if (GetItemRect(nIndex, &rect) != LB_ERR)
        InvalidateRect(&rect, FALSE);
}

BOOL CCheckListBox::IsEnabled(int nIndex)
{
    CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData(nIndex);
    return pItem == NULL ? FALSE : pItem->bEnabled;
}

int CCheckListBox::CalcMinimumItemHeight()
{
    // At least 13 + 2 = 15 pixels: a font 13 high still gives 15, one 20 high gives 20. Without a
    // window there is no font to measure.
    int nHeight = kCheckBoxSize + 2;
    if (m_hWnd == NULL)
        return nHeight;
    CClientDC dc(this);
    CFont* pFont = GetFont();
    CFont* pOldFont = pFont != NULL ? dc.SelectObject(pFont) : NULL;
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    // The previous font goes back before the device context is released at the end of the method.
    if (pOldFont != NULL)
        dc.SelectObject(pOldFont);
    if (tm.tmHeight > nHeight)
        nHeight = tm.tmHeight;
    return nHeight;
}

// Shared by mouse and keyboard input. Disabled and unknown items neither change nor notify the
// parent.
void CCheckListBox::ToggleByUser(int nIndex)
{
    CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData(nIndex);
    if (pItem == NULL || !pItem->bEnabled)
        return;
    int nCheck = pItem->nCheck;
    // Three-state styles cycle 0, 1, 2 and back to 0; two-state styles flip between 0 and 1.
    if (m_nStyle == BS_AUTO3STATE || m_nStyle == BS_3STATE)
        nCheck = (nCheck + 1) % 3;
    else
        nCheck = nCheck == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
    // Plain (non-automatic) styles leave the change to the parent.
    if (m_nStyle == BS_AUTOCHECKBOX || m_nStyle == BS_AUTO3STATE)
        SetCheck(nIndex, nCheck);
    // Sent for the plain styles as well, so the parent can react by calling SetCheck itself. For
    // automatic styles the new state is already stored when the parent hears of it.
    HWND hWndParent = ::GetParent(m_hWnd);
    if (hWndParent != NULL)
        ::SendMessageW(hWndParent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), (LPARAM)m_hWnd);
}

void CCheckListBox::PreDrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // Works on a copy, so the narrower rectangle and the translated data reach DrawItem without
    // altering the control's structure.
    DRAWITEMSTRUCT drawItem = *lpDrawItemStruct;
    CDC* pDC = CDC::FromHandle(drawItem.hDC);
    if (pDC == NULL)
        return;
    // An itemID of -1 stands for no item, as in an empty list. A pure focus change skips the box,
    // which looks the same with and without focus.
    if ((int)drawItem.itemID >= 0 && (drawItem.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0)
    {
        CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData((int)drawItem.itemID);
        // An item without a record, for example one painted while LB_ADDSTRING is still running,
        // gets an unchecked, enabled box.
        int nCheck = pItem == NULL ? BST_UNCHECKED : pItem->nCheck;
        BOOL bEnabled = pItem == NULL ? TRUE : pItem->bEnabled;
        CRect rectColumn(drawItem.rcItem.left, drawItem.rcItem.top, drawItem.rcItem.left + GetCheckBoxWidth(),
                         drawItem.rcItem.bottom);
        // The column keeps the window colour even for a selected item; the highlight starts to its
        // right.
        pDC->FillSolidRect(&rectColumn, ::GetSysColor(COLOR_WINDOW));
        // Centres the box: in a row 17 high it starts (17 - 13) / 2 = 2 pixels below the top.
        int nTop = rectColumn.top + (rectColumn.Height() - kCheckBoxSize) / 2;
        CRect rectBox(rectColumn.left + 1, nTop, rectColumn.left + 1 + kCheckBoxSize, nTop + kCheckBoxSize);
        UINT nState = DFCS_BUTTONCHECK | DFCS_FLAT;
        // The third state needs another button type, so it replaces the flags instead of adding to
        // them. DFCS_INACTIVE must therefore be added afterwards.
        if (nCheck == BST_CHECKED)
            nState |= DFCS_CHECKED;
        else if (nCheck == BST_INDETERMINATE)
            nState = DFCS_BUTTON3STATE | DFCS_CHECKED | DFCS_FLAT;
        if (!bEnabled || !IsWindowEnabled())
            nState |= DFCS_INACTIVE;
        pDC->DrawFrameControl(&rectBox, DFC_BUTTON, nState);
    }
    // Done for every action, so an override of DrawItem paints text and focus beside the box
    // without knowing its width.
    drawItem.rcItem.left += GetCheckBoxWidth();
    drawItem.itemData = UserData(drawItem.itemData);
    DrawItem(&drawItem);
}

void CCheckListBox::PreMeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    MEASUREITEMSTRUCT measure = *lpMeasureItemStruct;
    measure.itemData = UserData(measure.itemData);
    MeasureItem(&measure);
    int nMinimum = CalcMinimumItemHeight();
    lpMeasureItemStruct->itemWidth = measure.itemWidth;
    // Whatever height MeasureItem asks for, the row stays tall enough for the box and the font.
    // Only the two sizes are copied back from the translated structure.
    lpMeasureItemStruct->itemHeight = measure.itemHeight < (UINT)nMinimum ? (UINT)nMinimum : measure.itemHeight;
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pDC == NULL)
        return;
    CRect rect(lpDrawItemStruct->rcItem);
    int nIndex = (int)lpDrawItemStruct->itemID;
    if (nIndex >= 0 && (lpDrawItemStruct->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0)
    {
        BOOL bSelected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
        // An item looks enabled only if both it and the whole list are.
        BOOL bEnabled = IsEnabled(nIndex) && IsWindowEnabled();
        COLORREF crBack = ::GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        // Grey wins over the highlight colour, so a disabled item stays recognisable when
        // selected.
        COLORREF crText = ::GetSysColor(!bEnabled   ? COLOR_GRAYTEXT
                                        : bSelected ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_WINDOWTEXT);
        pDC->FillSolidRect(&rect, crBack);
        if (HasStrings())
        {
            CString strText;
            GetText(nIndex, strText);
            // Colour and background mode are put back below, because the device context belongs to
            // the caller. DT_NOPREFIX shows an ampersand in the text as it is.
            COLORREF crOldText = pDC->SetTextColor(crText);
            int nOldMode = pDC->SetBkMode(TRANSPARENT);
            CRect rectText(rect);
            rectText.left += 2;
            pDC->DrawText(strText, &rectText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            pDC->SetBkMode(nOldMode);
            pDC->SetTextColor(crOldText);
        }
    }
    // DrawFocusRect inverts pixels, so a second call erases the frame. A focus change therefore
    // draws it for gain and loss alike, while a full repaint draws it only if the item has the
    // focus.
    if ((lpDrawItemStruct->itemAction & ODA_FOCUS) != 0 ||
        ((lpDrawItemStruct->itemAction & ODA_DRAWENTIRE) != 0 && (lpDrawItemStruct->itemState & ODS_FOCUS) != 0))
        pDC->DrawFocusRect(&rect);
}

void CCheckListBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemHeight = CalcMinimumItemHeight();
}

// Replaces record pointers by the program's data before the virtual handlers run, so overrides see
// what the program stored. Key messages and the rest take the path of CListBox.
BOOL CCheckListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message)
    {
    case WM_DRAWITEM:
        PreDrawItem((LPDRAWITEMSTRUCT)lParam);
        break;
    case WM_MEASUREITEM:
        PreMeasureItem((LPMEASUREITEMSTRUCT)lParam);
        break;
    case WM_COMPAREITEM:
    {
        // Both data values are translated in a copy; a handler comparing raw pointers would sort
        // by memory address.
        COMPAREITEMSTRUCT compare = *(LPCOMPAREITEMSTRUCT)lParam;
        compare.itemData1 = UserData(compare.itemData1);
        compare.itemData2 = UserData(compare.itemData2);
        LRESULT lResult = CompareItem(&compare);
        if (pResult != NULL)
            *pResult = lResult;
        return TRUE;
    }
    case WM_DELETEITEM:
    {
        DELETEITEMSTRUCT deleteItem = *(LPDELETEITEMSTRUCT)lParam;
        // Usually the data was already restored before the deletion, and UserData then returns it
        // as it is.
        deleteItem.itemData = UserData(deleteItem.itemData);
        DeleteItem(&deleteItem);
        break;
    }
    default:
        return CListBox::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = TRUE;
    return TRUE;
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    {
        LRESULT lResult = CListBox::WindowProc(message, wParam, lParam);
        // The returned index is where the item really landed, which in a sorted list need not be
        // the end. Negative results report failure and leave nothing to wrap.
        if (lResult >= 0)
            WrapItem((int)lResult);
        return lResult;
    }
    case LB_GETITEMDATA:
    {
        LRESULT lResult = CListBox::WindowProc(message, wParam, lParam);
        return lResult == LB_ERR ? lResult : (LRESULT)UserData((DWORD_PTR)lResult);
    }
    case LB_SETITEMDATA:
    {
        CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData((int)wParam);
        if (pItem == NULL)
            return CListBox::WindowProc(message, wParam, lParam);
        // Only the program's value inside the record changes. Passing the message on would
        // overwrite the record's pointer and lose the check state.
        pItem->dwUserData = (DWORD_PTR)lParam;
        return TRUE;
    }
    case LB_DELETESTRING:
    {
        CheckItems::Item* pItem = (CheckItems::Item*)ItemCheckData((int)wParam);
        if (pItem != NULL)
        {
            // The data goes back first, so that WM_DELETEITEM carries it. The record then leaves
            // the set before it is freed, so no lookup can find a dead pointer.
            CWnd::DefWindowProc(LB_SETITEMDATA, wParam, (LPARAM)pItem->dwUserData);
            m_pItems->m_items.erase(pItem);
            delete pItem;
        }
        return CListBox::WindowProc(message, wParam, lParam);
    }
    case LB_RESETCONTENT:
    case WM_DESTROY:
        // Has to run before the control sees the message, while its items can still be read and
        // given their data back.
        UnwrapAll();
        return CListBox::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        // The casts to short keep negative coordinates: 0xFFFF becomes -1 and not 65535.
        CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
        BOOL bOutside = TRUE;
        int nIndex = (int)ItemFromPoint(point, bOutside);
        // The second press of two quick clicks arrives as a double click; handling both messages
        // alike makes each press toggle. Clicks right of the box column get only the normal
        // handling.
        if (!bOutside && point.x < GetCheckBoxWidth() && nIndex < GetCount())
        {
            // A click on the box toggles it; the list still selects the item.
            LRESULT lResult = CListBox::WindowProc(message, wParam, lParam);
            ToggleByUser(nIndex);
            return lResult;
        }
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
        {
            int nIndex = GetCaretIndex();
            if (nIndex != LB_ERR)
            {
                DWORD dwStyle = GetStyle();
                // The whole selection is toggled only if the caret's item belongs to it; otherwise
                // the caret's item alone is.
                if ((dwStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0 && GetSel(nIndex) > 0)
                {
                    // Every selected item follows the caret's item.
                    int nCount = GetSelCount();
                    // The indexes are copied before the first toggle, because the parent is
                    // notified during the loop and may change the selection.
                    std::vector<int> selected(nCount > 0 ? nCount : 0);
                    if (nCount > 0)
                        GetSelItems(nCount, selected.data());
                    // Each item flips from its own state: with a two-state automatic style, one
                    // checked and one unchecked item swap their marks.
                    for (int nItem : selected)
                        ToggleByUser(nItem);
                }
                else
                {
                    ToggleByUser(nIndex);
                }
                // The key stops here, so the control does not also apply its own action for the
                // space bar, which could change the selection.
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}
