#pragma once
// CBalloonTipWnd: a tip without caption shaped as an ellipse with a pointed
// tail at its top-left corner. A mouse press in a registered tool window
// shows the tip's text at the cursor without activating it; a key press, a
// double-click or the next tick of its 3-second timer hides it.
#include "GdiObject.h"
#include "String.h"
#include "Wnd.h"

#include <map>

#define BALLOON_TEXT_REGION_ERROR "ERROR in Combining Region"

// The name the hiding timer asks the timer source (TimerSource.h) for its period by.
const char* const BALLOON_TIMER_HIDE = "BalloonTip.Hide";

class CBalloonTipWnd : public CWnd
{
public:
    CBalloonTipWnd();
    ~CBalloonTipWnd() override;

    // Creates the window owned by pOwner and starts timer 1; non-zero when the window exists.
    BOOL Create(CWnd* pOwner);
    // A tool window and its text; colour 0 takes the balloon's text colour.
    // A window already registered keeps its first registration.
    void AddTool(CWnd* pWnd, LPCTSTR pszText, COLORREF crText);
    // Every message the owner sees before it is dispatched.
    void RelayEvent(MSG* pMsg);

    void SetSize(int nWidth, int nHeight)
    {
        m_nWidth = nWidth;
        m_nHeight = nHeight;
    }
    void SetFillColor(COLORREF cr) { m_crFill = cr; }
    void SetBorderColor(COLORREF cr) { m_crBorder = cr; }
    void SetTextColor(COLORREF cr) { m_crText = cr; }

    // The shape from a client rectangle: ellipse, tail and their union
    // (FALSE when the union fails), and the text rectangle.
    static BOOL MakeShape(const CRect& rcClient, CRgn& ellipse, CRgn& tail, CRgn& shape, CRect& rcText);

    struct ToolRecord
    {
        HWND m_hWnd;
        CString m_strText;
        COLORREF m_crText;
    };

    CRgn m_rgnEllipse, m_rgnTail, m_rgnShape;
    CFont m_font;
    CString m_strClassName;
    HWND m_hCurrentTool;
    CString m_strText;
    COLORREF m_crText, m_crFill, m_crBorder;
    CRect m_rcText;
    std::map<HWND, ToolRecord*> m_tools;
    int m_nWidth, m_nHeight;
    int m_nFontHeight;
    CString m_strFaceName;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    DECLARE_MESSAGE_MAP()
};
