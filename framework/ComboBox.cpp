#include "ComboBox.h"
#include "ControlHelpers.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox()
{
}

CComboBox::~CComboBox()
{
    DestroyWindow();
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", NULL, dwStyle, rect, pParentWnd, nID);
}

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
    pcbi->cbSize = sizeof(COMBOBOXINFO);
    return ::GetComboBoxInfo(m_hWnd, pcbi);
}

BOOL CComboBox::SetMinVisibleItems(int iMinVisible)
{
    return (BOOL)::SendMessageW(m_hWnd, CB_SETMINVISIBLE, iMinVisible, 0);
}

DWORD CComboBox::GetEditSel() const
{
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessageW(m_hWnd, CB_GETEDITSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    std::wstring strText = EditTextW();
    return MAKELONG(AfxWideToGbkOffset(strText, (int)dwStart), AfxWideToGbkOffset(strText, (int)dwEnd));
}

BOOL CComboBox::LimitText(int nMaxChars)
{
    return (BOOL)::SendMessageW(m_hWnd, CB_LIMITTEXT, nMaxChars, 0);
}

BOOL CComboBox::SetEditSel(int nStartChar, int nEndChar)
{
    std::wstring strText = EditTextW();
    int nStart = nStartChar < 0 ? -1 : AfxGbkToWideOffset(strText, nStartChar, FALSE);
    int nEnd = nEndChar < 0 ? -1 : AfxGbkToWideOffset(strText, nEndChar);
    return (BOOL)::SendMessageW(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(nStart, nEnd));
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    return (DWORD_PTR)::SendMessageW(m_hWnd, CB_GETITEMDATA, nIndex, 0);
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    return (int)::SendMessageW(m_hWnd, CB_SETITEMDATA, nIndex, (LPARAM)dwItemData);
}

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
    if ((int)::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0) == CB_ERR)
        return CB_ERR;
    if (!HasStrings()) {
        DWORD_PTR dwData = GetItemData(nIndex);
        if (lpszText != NULL)
            memcpy(lpszText, &dwData, sizeof(dwData));
        return (int)sizeof(dwData);
    }
    CString strText;
    GetLBText(nIndex, strText);
    if (lpszText != NULL)
        memcpy(lpszText, (LPCTSTR)strText, strText.GetLength() + 1);
    return strText.GetLength();
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString.Empty();
    if (!HasStrings()) {
        DWORD_PTR dwData = GetItemData(nIndex);
        rString = CString((LPCTSTR)&dwData, (int)sizeof(dwData));
        return;
    }
    int nLength = (int)::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0);
    if (nLength == CB_ERR || nLength <= 0)
        return;
    std::vector<wchar_t> buffer(nLength + 1, 0);
    int nCopied = (int)::SendMessageW(m_hWnd, CB_GETLBTEXT, nIndex, (LPARAM)buffer.data());
    if (nCopied > 0)
        rString = CString(buffer.data(), nCopied > nLength ? nLength : nCopied);
}

int CComboBox::GetLBTextLen(int nIndex) const
{
    int nLength = (int)::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, nIndex, 0);
    if (nLength == CB_ERR || !HasStrings())
        return nLength;
    CString strText;
    GetLBText(nIndex, strText);
    return strText.GetLength();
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
    if (!HasStrings())
        return (int)::SendMessageW(m_hWnd, CB_ADDSTRING, 0, (LPARAM)lpszString);
    CControlText text(lpszString == NULL ? "" : lpszString);
    return (int)::SendMessageW(m_hWnd, CB_ADDSTRING, 0, text);
}

int CComboBox::DeleteString(UINT nIndex)
{
    return (int)::SendMessageW(m_hWnd, CB_DELETESTRING, nIndex, 0);
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    if (!HasStrings())
        return (int)::SendMessageW(m_hWnd, CB_INSERTSTRING, nIndex, (LPARAM)lpszString);
    CControlText text(lpszString == NULL ? "" : lpszString);
    return (int)::SendMessageW(m_hWnd, CB_INSERTSTRING, nIndex, text);
}

void CComboBox::ResetContent()
{
    ::SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
}

int CComboBox::Dir(UINT attr, LPCTSTR lpszWildCard)
{
    CControlText text(lpszWildCard == NULL ? "" : lpszWildCard);
    return (int)::SendMessageW(m_hWnd, CB_DIR, attr, text);
}

int CComboBox::FindString(int nStartAfter, LPCTSTR lpszString) const
{
    if (!HasStrings())
        return (int)::SendMessageW(m_hWnd, CB_FINDSTRING, nStartAfter, (LPARAM)lpszString);
    CControlText text(lpszString == NULL ? "" : lpszString);
    return (int)::SendMessageW(m_hWnd, CB_FINDSTRING, nStartAfter, text);
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    if (!HasStrings())
        return (int)::SendMessageW(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart, (LPARAM)lpszFind);
    CControlText text(lpszFind == NULL ? "" : lpszFind);
    return (int)::SendMessageW(m_hWnd, CB_FINDSTRINGEXACT, nIndexStart, text);
}

int CComboBox::SelectString(int nStartAfter, LPCTSTR lpszString)
{
    if (!HasStrings())
        return (int)::SendMessageW(m_hWnd, CB_SELECTSTRING, nStartAfter, (LPARAM)lpszString);
    CControlText text(lpszString == NULL ? "" : lpszString);
    return (int)::SendMessageW(m_hWnd, CB_SELECTSTRING, nStartAfter, text);
}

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

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = TRUE;
    switch (message) {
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
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}
