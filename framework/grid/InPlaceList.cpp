/*
 * Shows a drop-down list over one grid cell and hands the chosen text back to the grid. The
 * constructor makes the window, fills it, preselects an entry and drops it down. A choice, Enter,
 * Tab, Esc, a lost focus or the grid's own message then leads to EndEdit, which reports once to
 * the grid and posts WM_CLOSE. The object deletes itself when its window is destroyed, so it must
 * be allocated with new.
 */
#include "InPlaceList.h"
#include "GridCtrl.h"
#include "StringArray.h"
#include <algorithm>

IMPLEMENT_DYNAMIC(CInPlaceList, CComboBox)

// clang-format off
BEGIN_MESSAGE_MAP(CInPlaceList, CComboBox)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOk)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnListKillFocus)
    ON_MESSAGE(GVM_ENDINPLACEEDIT, OnEndInPlaceEdit)
END_MESSAGE_MAP()
// clang-format on

CInPlaceList::CInPlaceList(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                           CStringArray& Items, CString sInitText, UINT nFirstChar)
    : m_pGridWnd(pParent), m_nRow(nRow), m_nColumn(nColumn), m_sInitText(sInitText), m_nLastChar(0), m_bExitOnce(FALSE)
{
    // The list drops below the cell: room for up to ten entries.
    int nEntries = (int)Items.GetSize();
    // With a cell 20 high, 3 entries give 20 * 3 + 4 = 64 and 25 entries give 204; an empty list
    // still gets one row, 24.
    int nDropHeight = rect.Height() * (nEntries < 10 ? (nEntries > 0 ? nEntries : 1) : 10) + 4;
    CRect dropRect(rect.left, rect.top, rect.right, rect.bottom + nDropHeight);
    // The low two bits hold the combo box type; a caller that chose none gets a list without free
    // typing.
    if ((dwStyle & 3) == 0)
        dwStyle |= CBS_DROPDOWNLIST;
    // Without a window the object is already freed (PostNcDestroy): nothing more to do.
    if (!Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | dwStyle, dropRect, pParent, nID))
        return;
    CGridCtrl* pGrid = DYNAMIC_DOWNCAST(CGridCtrl, pParent);
    if (pGrid != NULL)
    {
        HFONT hFont = pGrid->GetFontHandle(pGrid->GetItemFont(nRow, nColumn));
        if (hFont != NULL)
            SendMessage(WM_SETFONT, (WPARAM)hFont, FALSE);
    }
    // The closed box as tall as the cell.
    SendMessage(CB_SETITEMHEIGHT, (WPARAM)-1, (LPARAM)std::max<int>(rect.Height() - 6, 8));
    for (int i = 0; i < nEntries; i++)
        AddString(Items[i]);
    // -1 when the old text is not an entry: nothing is selected then, and GetChosenText falls back
    // to the old text.
    int nSelect = FindStringExact(-1, sInitText);
    if (nFirstChar >= 0x20 && nFirstChar <= 0x7E)
    {
        // A typed character picks the first entry it starts.
        char szFirst[2] = {(char)nFirstChar, 0};
        int nFound = FindString(-1, szFirst);
        if (nFound >= 0)
            nSelect = nFound;
    }
    SetCurSel(nSelect);
    SetFocus();
    ShowDropDown(TRUE);
}

CInPlaceList::~CInPlaceList() {}

CString CInPlaceList::GetChosenText() const
{
    int nSel = GetCurSel();
    if (nSel < 0)
        return m_sInitText;
    CString strText;
    GetLBText(nSel, strText);
    return strText;
}

void CInPlaceList::EndEdit(BOOL bCancel)
{
    if (m_bExitOnce)
        return;
    // Set before anything else, since closing the list and moving the focus below send
    // notifications that call EndEdit again.
    m_bExitOnce = TRUE;
    HWND hWnd = m_hWnd;
    CString strText = GetChosenText();
    HWND hGrid = m_pGridWnd != NULL ? m_pGridWnd->m_hWnd : NULL;
    CGridCtrl* pGrid = hGrid != NULL ? DYNAMIC_DOWNCAST(CGridCtrl, CWnd::FromHandlePermanent(hGrid)) : NULL;
    if (::SendMessageW(hWnd, CB_GETDROPPEDSTATE, 0, 0))
        ::SendMessageW(hWnd, CB_SHOWDROPDOWN, FALSE, 0);
    if (::GetFocus() == hWnd && hGrid != NULL)
        ::SetFocus(hGrid);
    ::ShowWindow(hWnd, SW_HIDE);
    if (pGrid != NULL)
        pGrid->OnInPlaceEditEnd(hWnd, m_nRow, m_nColumn, strText, !bCancel);
    // Posted, not destroyed here: callers are still running inside this object, which goes with
    // its window.
    if (::IsWindow(hWnd))
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
}

void CInPlaceList::PostNcDestroy()
{
    delete this;
}

LRESULT CInPlaceList::OnEndInPlaceEdit(WPARAM, LPARAM)
{
    EndEdit(FALSE);
    // Destroys the window without waiting for the posted WM_CLOSE. This deletes the object, so no
    // member may be used afterwards.
    DestroyWindow();
    return 0;
}

BOOL CInPlaceList::PreTranslateMessage(MSG* pMsg)
{
    // Enter and Esc end the edit even while the list is dropped down.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
    {
        EndEdit(pMsg->wParam == VK_ESCAPE);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

void CInPlaceList::OnKillFocus(CWnd* pNewWnd)
{
    CComboBox::OnKillFocus(pNewWnd);
    // The dropped list itself may take the focus for a moment.
    if (pNewWnd != NULL && ::GetParent(pNewWnd->m_hWnd) == m_hWnd)
        return;
    EndEdit(FALSE);
}

void CInPlaceList::OnListKillFocus()
{
    // While the focus is on the box or one of its children the edit goes on.
    HWND hFocus = ::GetFocus();
    if (hFocus != NULL && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus)))
        return;
    EndEdit(FALSE);
}

UINT CInPlaceList::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CInPlaceList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE || nChar == VK_RETURN || nChar == VK_TAB)
    {
        m_nLastChar = nChar;
        // Only Esc drops the choice; Enter and Tab store it.
        EndEdit(nChar == VK_ESCAPE);
        return;
    }
    CComboBox::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CInPlaceList::OnSelEndOk()
{
    // A choice ends the edit.
    EndEdit(FALSE);
}
