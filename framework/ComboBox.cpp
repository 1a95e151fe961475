/*
 * Wraps the system COMBOBOX control: most methods send one CB_ or WM_ message to m_hWnd and return
 * its answer, so the control itself holds the state. Callers work in GBK text and GBK byte
 * offsets, while the control is addressed in UTF-16. Item strings therefore pass through the
 * shared item helpers, and edit selections are converted against the current text from EditTextW.
 * HasStrings decides on each item call whether the string argument is text or raw item data.
 * Owner-draw messages come back from the parent through OnChildNotify, which hands them to the
 * virtual DrawItem, MeasureItem, CompareItem and DeleteItem.
 */
#include "ComboBox.h"
#include "ControlHelpers.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox() {}

// The window is destroyed here, while the object is still a CComboBox. Virtual calls made
// meanwhile stop at this class, so a derived class that needs its own DeleteItem for the last
// items must destroy the window in its own destructor.
CComboBox::~CComboBox()
{
    DestroyWindow();
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", NULL, dwStyle, rect, pParentWnd, nID);
}

namespace
{
// Tells the shared item helpers which messages fetch an item's text length, its text and its item
// data.
const AFX_ITEM_TEXT_MESSAGES kComboItemMessages = {CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETITEMDATA};
} // namespace

// The style is read from the window on each call, so the window must exist. A combo box that is
// not owner-drawn keeps texts whatever CBS_HASSTRINGS says; an owner-drawn one keeps them only
// with that style.
BOOL CComboBox::HasStrings() const
{
    DWORD dwStyle = (DWORD)::GetWindowLongW(m_hWnd, GWL_STYLE);
    return (dwStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) == 0 || (dwStyle & CBS_HASSTRINGS) != 0;
}

std::wstring CComboBox::EditTextW() const
{
    return AfxGetWindowTextW(m_hWnd);
}

int CComboBox::GetCount() const
{
    return (int)::SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0);
}

int CComboBox::GetCurSel() const
{
    return (int)::SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
}

// The control sends the parent no CBN_SELCHANGE for a selection made this way. With -1 the answer
// is CB_ERR even though clearing worked.
int CComboBox::SetCurSel(int nSelect)
{
    return (int)::SendMessageW(m_hWnd, CB_SETCURSEL, nSelect, 0);
}

LCID CComboBox::GetLocale() const
{
    return (LCID)::SendMessageW(m_hWnd, CB_GETLOCALE, 0, 0);
}

LCID CComboBox::SetLocale(LCID nNewLocale)
{
    return (LCID)::SendMessageW(m_hWnd, CB_SETLOCALE, nNewLocale, 0);
}

int CComboBox::GetTopIndex() const
{
    return (int)::SendMessageW(m_hWnd, CB_GETTOPINDEX, 0, 0);
}

int CComboBox::SetTopIndex(int nIndex)
{
    return (int)::SendMessageW(m_hWnd, CB_SETTOPINDEX, nIndex, 0);
}

int CComboBox::InitStorage(int nItems, UINT nBytes)
{
    // A GBK text of n bytes becomes at most n UTF-16 units, so doubling is enough: 100 GBK bytes
    // reserve 200 bytes.
    return (int)::SendMessageW(m_hWnd, CB_INITSTORAGE, nItems, nBytes * sizeof(wchar_t));
}

void CComboBox::SetHorizontalExtent(UINT nExtent)
{
    ::SendMessageW(m_hWnd, CB_SETHORIZONTALEXTENT, nExtent, 0);
}

UINT CComboBox::GetHorizontalExtent() const
{
    return (UINT)::SendMessageW(m_hWnd, CB_GETHORIZONTALEXTENT, 0, 0);
}

int CComboBox::SetDroppedWidth(UINT nWidth)
{
    return (int)::SendMessageW(m_hWnd, CB_SETDROPPEDWIDTH, nWidth, 0);
}

int CComboBox::GetDroppedWidth() const
{
    return (int)::SendMessageW(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0);
}

BOOL CComboBox::GetComboBoxInfo(PCOMBOBOXINFO pcbi) const
{
    if (pcbi == NULL)
        return FALSE;
    // The system call fails unless cbSize is filled in first.
    pcbi->cbSize = sizeof(COMBOBOXINFO);
    // The leading :: is needed, as the member of the same name hides the system function.
    return ::GetComboBoxInfo(m_hWnd, pcbi);
}

BOOL CComboBox::SetMinVisibleItems(int iMinVisible)
{
    return (BOOL)::SendMessageW(m_hWnd, CB_SETMINVISIBLE, iMinVisible, 0);
}

// The control reports UTF-16 offsets, which are converted against the text read right after. With
// a two-byte character followed by "a", a selection of 1 to 2 comes back as 2 to 3, that is
// 0x00030002.
DWORD CComboBox::GetEditSel() const
{
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessageW(m_hWnd, CB_GETEDITSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    std::wstring strText = EditTextW();
    return MAKELONG(AfxWideToGbkOffset(strText, (int)dwStart), AfxWideToGbkOffset(strText, (int)dwEnd));
}

// The limit is passed on as given, without the GBK conversion that the selection offsets get.
BOOL CComboBox::LimitText(int nMaxChars)
{
    return (BOOL)::SendMessageW(m_hWnd, CB_LIMITTEXT, nMaxChars, 0);
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
    std::wstring strText = EditTextW();
    // Negative values are commands, not offsets, so they skip the conversion and reach the control
    // as 0xFFFF in their word.
    int nStart = nStartChar < 0 ? -1 : AfxGbkToWideOffset(strText, nStartChar, FALSE);
    int nEnd = nEndChar < 0 ? -1 : AfxGbkToWideOffset(strText, nEndChar);
    return (BOOL)::SendMessageW(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(nStart, nEnd));
}

// CB_ERR for a bad index looks the same as item data of -1.
DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    return (DWORD_PTR)::SendMessageW(m_hWnd, CB_GETITEMDATA, nIndex, 0);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return (int)::SendMessageW(m_hWnd, CB_SETITEMDATA, nIndex, (LPARAM)dwItemData);
}

// A bad index gives (void*)-1, not NULL, so a NULL test does not catch it.
void* CComboBox::GetItemDataPtr(int nIndex) const
{
    return (void*)GetItemData(nIndex);
}

int CComboBox::SetItemDataPtr(int nIndex, void* pData)
{
    return SetItemData(nIndex, (DWORD_PTR)pData);
}

int CComboBox::GetLBText(int nIndex, LPTSTR lpszText) const
{
    return AfxCopyItemString(m_hWnd, kComboItemMessages, HasStrings(), nIndex, lpszText);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    AfxGetItemString(m_hWnd, kComboItemMessages, HasStrings(), nIndex, rString);
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    return AfxGetItemStringLength(m_hWnd, kComboItemMessages, HasStrings(), nIndex);
}

int CComboBox::SetItemHeight(int nIndex, UINT cyItemHeight)
{
    return (int)::SendMessageW(m_hWnd, CB_SETITEMHEIGHT, nIndex, MAKELONG(cyItemHeight, 0));
}

int CComboBox::GetItemHeight(int nIndex) const
{
    return (int)::SendMessageW(m_hWnd, CB_GETITEMHEIGHT, nIndex, 0);
}

int CComboBox::SetExtendedUI(BOOL bExtended)
{
    return (int)::SendMessageW(m_hWnd, CB_SETEXTENDEDUI, bExtended, 0);
}

BOOL CComboBox::GetExtendedUI() const
{
    return (BOOL)::SendMessageW(m_hWnd, CB_GETEXTENDEDUI, 0, 0);
}

void CComboBox::GetDroppedControlRect(LPRECT lprect) const
{
    ::SendMessageW(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect);
}

BOOL CComboBox::GetDroppedState() const
{
    return (BOOL)::SendMessageW(m_hWnd, CB_GETDROPPEDSTATE, 0, 0);
}

void CComboBox::ShowDropDown(BOOL bShowIt)
{
    ::SendMessageW(m_hWnd, CB_SHOWDROPDOWN, bShowIt, 0);
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    return (int)AfxSendItemString(m_hWnd, CB_ADDSTRING, 0, lpszString, HasStrings());
}

int CComboBox::DeleteString(UINT nIndex)
{
    return (int)::SendMessageW(m_hWnd, CB_DELETESTRING, nIndex, 0);
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    return (int)AfxSendItemString(m_hWnd, CB_INSERTSTRING, nIndex, lpszString, HasStrings());
}

void CComboBox::ResetContent()
{
    ::SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
}

int CComboBox::Dir(UINT attr, LPCTSTR lpszWildCard)
{
    // The wildcard is text even when the combo box keeps no strings, hence TRUE instead of
    // HasStrings().
    return (int)AfxSendItemString(m_hWnd, CB_DIR, attr, lpszWildCard, TRUE);
}

int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const
{
    return (int)AfxSendItemString(m_hWnd, CB_FINDSTRING, nStartAfter, lpszString, HasStrings());
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    return (int)AfxSendItemString(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart, lpszFind, HasStrings());
}

int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString)
{
    return (int)AfxSendItemString(m_hWnd, CB_SELECTSTRING, nStartAfter, lpszString, HasStrings());
}

// Like Copy, Cut and Paste, this has no effect on a CBS_DROPDOWNLIST combo box, which has no edit
// field.
void CComboBox::Clear()
{
    ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0);
}

void CComboBox::Copy()
{
    ::SendMessageW(m_hWnd, WM_COPY, 0, 0);
}

void CComboBox::Cut()
{
    ::SendMessageW(m_hWnd, WM_CUT, 0, 0);
}

void CComboBox::Paste()
{
    ::SendMessageW(m_hWnd, WM_PASTE, 0, 0);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// 0 means equal, so a sorted owner-drawn combo box without strings needs an override to get any
// order.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // TRUE is the answer for drawing, measuring and deleting; only WM_COMPAREITEM replaces it,
    // with the order from CompareItem.
    LRESULT lResult = TRUE;
    switch (message)
    {
    case WM_DRAWITEM:
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        break;
    case WM_MEASUREITEM:
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        break;
    case WM_COMPAREITEM:
        lResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        DeleteItem((LPDELETEITEMSTRUCT)lParam);
        break;
    default:
        // Anything but the four owner-draw messages is left to the base class, including the
        // choice of *pResult.
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}
