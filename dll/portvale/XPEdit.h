#pragma once
// An edit control that draws its own flat two-line frame, coloured by focus,
// hover and state. It holds the mouse capture while the pointer is over it.
#include "Edit.h"
#include "PortvaleDefs.h"

class PORTVALE_API CXPEdit : public CEdit
{
public:
    CXPEdit();
    virtual ~CXPEdit();

    BOOL m_bFocus;
    BOOL m_bHover;

    virtual void DrawBorder();

protected:
    afx_msg void OnNcPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()
};
