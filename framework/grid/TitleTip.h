#pragma once
// CTitleTip: a small borderless popup over a cell whose text is cut,
// showing the whole text in the cell's font and colours. It never takes
// the activation or the focus; a click on it goes to the window beneath.
#include "FrameworkDefs.h"
#include "Wnd.h"

#define TITLETIP_CLASSNAME "QvxTitleTip"

class FWAPI CTitleTip : public CWnd
{
    DECLARE_DYNAMIC(CTitleTip)
public:
    CTitleTip();
    virtual ~CTitleTip();

    // Created hidden, owned by pParentWnd's top-level window.
    BOOL Create(CWnd* pParentWnd);
    // Shows the text over rectTitle (client coordinates of the parent) when
    // it does not fit in it; FALSE when it fits (the tip stays hidden).
    BOOL Show(const CRect& rectTitle, LPCTSTR lpszText, int xOffset, HFONT hFont, COLORREF crText, COLORREF crBack);
    void Hide();
    BOOL IsShown() const { return m_hWnd != NULL && ::IsWindowVisible(m_hWnd); }
    CString GetText() const { return m_strText; }
    HFONT GetFontHandle() const { return m_hFont; }
    // The cell the tip stands over (parent client coordinates).
    CRect GetTitleRect() const { return m_rectTitle; }

protected:
    CWnd* m_pParentWnd;
    CString m_strText;
    HFONT m_hFont;
    COLORREF m_crText;
    COLORREF m_crBack;
    CRect m_rectTitle;
    int m_xOffset;

    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void PassToParent(UINT message, UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
