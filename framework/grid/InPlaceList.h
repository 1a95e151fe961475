#pragma once
// CInPlaceList: the grid's in-place drop-down list over one cell. It makes
// its own window in the constructor, filled with the choices in order and
// dropped down on the initial text; a choice (or the loss of the focus)
// ends it like the text editor, Esc ends it without a change. It frees
// itself when it ends.
#include "FrameworkDefs.h"
#include "ComboBox.h"

class CStringArray;

class FWAPI CInPlaceList : public CComboBox
{
    DECLARE_DYNAMIC(CInPlaceList)
public:
    // dwStyle: the combo box style (CBS_DROPDOWNLIST and the like).
    CInPlaceList(CWnd* pParent, CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nColumn, CStringArray& Items,
                 CString sInitText, UINT nFirstChar);
    virtual ~CInPlaceList();

    // Ends the edit with the chosen text unless bCancel; the object is gone afterwards.
    void EndEdit(BOOL bCancel = FALSE);

protected:
    CWnd* m_pGridWnd;
    int m_nRow;
    int m_nColumn;
    CString m_sInitText;
    UINT m_nLastChar;
    BOOL m_bExitOnce;

    CString GetChosenText() const;
    virtual void PostNcDestroy() override;
    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSelEndOk();
    afx_msg void OnListKillFocus();
    afx_msg LRESULT OnEndInPlaceEdit(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
