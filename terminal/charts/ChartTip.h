#pragma once
// CChartTip: the small borderless popup in which the charts show a text near
// the mouse (lines separated by "\n", at most 8 of them) in the owner pane's
// tip font. It keeps itself inside the owner's client area and goes away at the
// next key, click or mouse move outside its anchor; clicks and moves pass on to
// the window under the mouse, so the tip never swallows input.
#include "Wnd.h"

class CChartTip : public CWnd
{
public:
    // nYOffset: subtracted from the y of every mouse move before the anchor
    // test. Registers the window class "ZGfxListTip" once per process (a failed
    // registration raises the framework's resource exception).
    explicit CChartTip(int nYOffset);
    virtual ~CChartTip();

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    // A topmost tool window of class "ZGfxListTip", hidden, owned by no window.
    virtual BOOL Create(CWnd* pParentWnd);

    // Shows the text with its top-left corner near the screen point (x, y);
    // the charts pass 8 as nOffsetX. Nothing while the tip is visible, for an
    // empty text, or while no window of the program has the keyboard focus.
    void ShowTip(int x, int y, LPCTSTR lpszText, int nOffsetX);

    // The most lines a tip shows and measures; further lines are left out.
    static const int MAX_LINES = 8;

    // ---- Members, in declaration order -------------------------------------------------------
    CWnd* m_pParentWnd;
    CRect m_rectTitle;
    int m_nYOffset;

protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    // The window under a screen point, the owner in place of the tip itself.
    HWND TargetAt(POINT ptScreen) const;
};
