#pragma once
// CInPlaceEdit: the grid's in-place text editor over one cell. It makes its
// own window in the constructor, takes the focus and frees itself when it
// ends: Enter, Tab, Up, Down or the loss of the focus end it with the new
// text (the keys then go on to the grid), Esc ends it without. The grid
// learns the end once, through CGridCtrl::OnInPlaceEditEnd.
#include "FrameworkDefs.h"
#include "Edit.h"

class FWAPI CInPlaceEdit : public CEdit
{
    DECLARE_DYNAMIC(CInPlaceEdit)
public:
    // nFirstChar: the typed character that started the edit (it replaces the
    // text), or VK_LBUTTON for a click (the whole text selected).
    CInPlaceEdit(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn, CString sInitText,
                 UINT nFirstChar);
    virtual ~CInPlaceEdit();

    // Ends the edit: stores the text unless bCancel; the object is gone afterwards.
    void EndEdit(BOOL bCancel = FALSE);

protected:
    CWnd* m_pGridWnd;
    int m_nRow;
    int m_nColumn;
    CString m_sInitText;
    UINT m_nLastChar;
    BOOL m_bExitOnce;

    virtual void PostNcDestroy() override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg LRESULT OnEndInPlaceEdit(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
