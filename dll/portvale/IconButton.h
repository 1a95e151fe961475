/*
 * Declares an MFC push button whose look is kept in plain fields: colours, icon handles, caption,
 * edge and flat flags. The Set methods change those fields, DrawItem paints the button, and the
 * message handlers follow the pointer, the focus and the capture.
 */
#pragma once
// A small owner-drawn flat push button that lights up under the pointer, with
// an optional pair of icons and a single centred caption line. The hover holds
// the mouse capture.
#include "Button.h"
#include "PortvaleDefs.h"

class PORTVALE_API CIconButton : public CButton
{
public:
    CIconButton();
    virtual ~CIconButton();

    // Width and height are bytes, so an icon side is at most 255 pixels.
    BOOL LoadIcons(UINT nHotIconId, UINT nIdleIconId, BYTE byWidth, BYTE byHeight);
    BOOL SetPointerShape(int nCursorId);
    void SetFlatStyle(BOOL bFlat);
    BOOL IsFlatStyle() const { return m_bFlatStyle; }
    void SetIconPlace(int nPlace);
    int GetIconPlace() const { return m_nIconPlace; }
    void SetCaptionShown(BOOL bShown);
    BOOL IsCaptionShown() const { return m_bCaptionShown; }
    // Only stores the flag. Unlike the colour setters it offers no repaint, so the change shows at
    // the next drawing.
    void SetEdgeShown(BOOL bShown) { m_bEdgeShown = bShown; }
    void SetFocusInFlat(BOOL bFocus, BOOL bRepaint = TRUE);
    BOOL IsFocusInFlat() const { return m_bFocusInFlat; }
    void SetFaceColor(COLORREF cr, BOOL bRepaint = TRUE);
    COLORREF GetFaceColor() const { return m_crFace; }
    void ResetFaceColor(BOOL bRepaint = TRUE);
    void SetIdleTextColor(COLORREF cr, BOOL bRepaint = TRUE);
    COLORREF GetIdleTextColor() const { return m_crIdleText; }
    void ResetIdleTextColor(BOOL bRepaint = TRUE);
    void SetHotTextColor(COLORREF cr, BOOL bRepaint = TRUE);
    COLORREF GetHotTextColor() const { return m_crHotText; }
    void ResetHotTextColor(BOOL bRepaint = TRUE);
    // The number and the text below are separate literals; change both together.
    static int VersionNumber() { return 23; }
    static const char* VersionText() { return "2.3"; }

    // These fields are public, so a direct write goes past the setters and whatever repaint they
    // would ask for.
    int m_nIconPlace;
    BOOL m_bCaptionShown;
    BOOL m_bEdgeShown;
    BOOL m_bFlatStyle;
    BOOL m_bUnderPointer;
    BOOL m_bFocusInFlat;
    HCURSOR m_hPointer;
    HICON m_hIconHot;
    HICON m_hIconIdle;
    BYTE m_byIconHeight;
    BYTE m_byIconWidth;
    COLORREF m_crIdleText;
    COLORREF m_crFace;
    COLORREF m_crHotText;

protected:
    virtual void PreSubclassWindow() override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // rcCaption is a non-const reference, so the caller's caption rectangle can be changed here;
    // rcItem cannot.
    void PaintIcon(CDC* pDC, const CRect& rcItem, CRect& rcCaption, BOOL bHasCaption, BOOL bPressed, BOOL bDisabled);
    void Repaint(BOOL bRepaint);
    void FreeIcons();

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()
};
