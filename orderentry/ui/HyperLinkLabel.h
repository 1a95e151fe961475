#pragma once
// CHyperLinkLabel: a static text that behaves as a link to a web address:
// coloured by state (link, visited, hover), underlined by its mode, fitted
// to its text, with a hand cursor and a tool tip showing the address. Its
// opening of an address serves the main sheet's own link too; programs are
// started only through the framework's launcher.
#include "GdiObject.h"
#include "Static.h"
#include "String.h"
#include "ToolTipCtrl.h"

#define HYPERLINK_TEXT_PREFIX "Unable to open hyperlink:\n\n"
#define HYPERLINK_TIMER_ID    100
#define HYPERLINK_TIMER_MS    100

class CHyperLinkLabel : public CStatic
{
public:
    CHyperLinkLabel();
    virtual ~CHyperLinkLabel();

    // Opens the address: the shell's "open", else the command of the ".htm"
    // association with the address in quotes. Above 32 on success, else the
    // error code.
    static INT_PTR OpenAddress(LPCTSTR pszAddress, int nShowCmd);
    // The message of a failed opening ("Unable to open hyperlink:...").
    static CString OpenErrorText(int nError);
    static void ShowOpenError(int nError);

    void SetAddress(LPCTSTR pszAddress);
    const CString& GetAddress() const { return m_strAddress; }
    // -1 underline while the mouse is over, 1 always, 0 never.
    void SetUnderline(int nMode);
    // The colour the text is drawn in now.
    COLORREF CurrentColour() const;
    BOOL IsOver() const { return m_bOver; }
    BOOL IsVisited() const { return m_bVisited; }
    // The font in use: the underlined one or the plain one.
    BOOL IsUnderlinedNow() const;
    // Fits the window to its text.
    void FitToText();

    COLORREF m_crLink;
    COLORREF m_crVisited;
    COLORREF m_crHover;
    BOOL m_bOver;
    BOOL m_bVisited;
    int m_nUnderline;
    BOOL m_bFitToText;
    CString m_strAddress;
    CFont m_underlineFont;
    CFont m_plainFont;
    HCURSOR m_hLinkCursor;
    CToolTipCtrl m_toolTip;

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // A click on the label (reflected STN_CLICKED).
    afx_msg void OnClicked();

protected:
    void PreSubclassWindow() override;

    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
