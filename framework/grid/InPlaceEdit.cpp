#include "InPlaceEdit.h"
#include "GridCtrl.h"

IMPLEMENT_DYNAMIC(CInPlaceEdit, CEdit)

// clang-format off
BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(GVM_ENDINPLACEEDIT, OnEndInPlaceEdit)
END_MESSAGE_MAP()
// clang-format on

CInPlaceEdit::CInPlaceEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn,
                           CString sInitText, UINT nFirstChar)
    : m_pGridWnd(pParent), m_nRow(nRow), m_nColumn(nColumn), m_sInitText(sInitText), m_nLastChar(0), m_bExitOnce(FALSE)
{
    DWORD dwEditStyle = WS_BORDER | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | dwStyle;
    // Without a window the object is already freed (PostNcDestroy): nothing more to do.
    if (!Create(dwEditStyle, rect, pParent, nID))
        return;
    CGridCtrl* pGrid = DYNAMIC_DOWNCAST(CGridCtrl, pParent);
    if (pGrid != NULL)
    {
        HFONT hFont = pGrid->GetFontHandle(pGrid->GetItemFont(nRow, nColumn));
        if (hFont != NULL)
            SendMessage(WM_SETFONT, (WPARAM)hFont, FALSE);
    }
    if (nFirstChar >= 0x20 && nFirstChar != VK_LBUTTON)
    {
        // The typed character replaces the text (two bytes for a double-byte character).
        char szFirst[3] = {0, 0, 0};
        if (nFirstChar > 0xFF)
        {
            szFirst[0] = (char)(nFirstChar >> 8);
            szFirst[1] = (char)(nFirstChar & 0xFF);
        }
        else
            szFirst[0] = (char)nFirstChar;
        SetWindowText(szFirst);
        // The caret after the character.
        int nLength = ::GetWindowTextLengthW(m_hWnd);
        ::SendMessageW(m_hWnd, EM_SETSEL, nLength, nLength);
    }
    else
    {
        SetWindowText(sInitText);
        SetSel(0, -1);
    }
    SetFocus();
}

CInPlaceEdit::~CInPlaceEdit() {}

void CInPlaceEdit::EndEdit(BOOL bCancel)
{
    if (m_bExitOnce)
        return;
    m_bExitOnce = TRUE;
    HWND hWnd = m_hWnd;
    CString strText;
    GetWindowText(strText);
    // The grid learns the end once; the grid object is looked up by its window, so a grid
    // already gone is never touched.
    HWND hGrid = m_pGridWnd != NULL ? m_pGridWnd->m_hWnd : NULL;
    CGridCtrl* pGrid = hGrid != NULL ? DYNAMIC_DOWNCAST(CGridCtrl, CWnd::FromHandlePermanent(hGrid)) : NULL;
    if (::GetFocus() == hWnd && hGrid != NULL)
        ::SetFocus(hGrid);
    ::ShowWindow(hWnd, SW_HIDE);
    if (pGrid != NULL)
        pGrid->OnInPlaceEditEnd(hWnd, m_nRow, m_nColumn, strText, !bCancel);
    // Freed when the window goes (PostNcDestroy); not in the middle of our own message.
    if (::IsWindow(hWnd))
        ::PostMessageW(hWnd, WM_CLOSE, 0, 0);
}

void CInPlaceEdit::PostNcDestroy()
{
    delete this;
}

LRESULT CInPlaceEdit::OnEndInPlaceEdit(WPARAM, LPARAM)
{
    EndEdit(FALSE);
    // Asked by the grid: the window goes now.
    DestroyWindow();
    return 0;
}

void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    EndEdit(FALSE);
}

UINT CInPlaceEdit::OnGetDlgCode()
{
    return DLGC_WANTALLKEYS;
}

void CInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    switch (nChar)
    {
    case VK_RETURN:
    case VK_TAB:
    case VK_UP:
    case VK_DOWN:
    {
        m_nLastChar = nChar;
        HWND hGrid = m_pGridWnd != NULL ? m_pGridWnd->m_hWnd : NULL;
        EndEdit(FALSE);
        // Up and Down go on to the grid, which moves the focus cell.
        if ((nChar == VK_UP || nChar == VK_DOWN) && hGrid != NULL && ::IsWindow(hGrid))
            ::SendMessageW(hGrid, WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
        return;
    }
    case VK_ESCAPE:
        EndEdit(TRUE);
        return;
    default:
        CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
    }
}

void CInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Enter, Tab and Esc end the edit in OnKeyDown; their characters would only beep.
    if (nChar == VK_RETURN || nChar == VK_TAB || nChar == VK_ESCAPE)
        return;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}
