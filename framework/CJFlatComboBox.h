#pragma once
// CCJFlatComboBox: a drop-down combo box with a flat look. Its border lies
// flat in the button-face colour and rises (a sunken 3D edge around the
// field, a raised one around the drop button) while the mouse is over it or
// it has the focus. Typing in the field completes the text from the list
// (the first item that begins with what was typed, the completed part
// selected); deleting never completes, and completion can be switched off.
// The combo box's notifications reach the parent as usual, and the control
// works through DDX_Control (subclassing) as well as through Create. Give it
// CBS_SORT for a sorted list.
#include "FrameworkDefs.h"
#include "ComboBox.h"
#include "String.h"

class CDC;

class FWAPI CCJFlatComboBox : public CComboBox
{
    DECLARE_DYNAMIC(CCJFlatComboBox)
public:
    CCJFlatComboBox();
    virtual ~CCJFlatComboBox();

    // Auto-completion while typing (on at construction).
    BOOL m_bAutoComp;
    void EnableAutoCompletion(BOOL bEnable = TRUE) { m_bAutoComp = bEnable; }

    // Border states.
    enum
    {
        FLAT = 0,
        RAISED = 1,
        PRESSED = 2
    };
    // The state the border is drawn in now.
    int GetBorderState() const;
    // Draws the border of that state over the control's own painting, in a
    // DC of the window's size (window coordinates).
    void DrawCombo(CDC* pDC, int nState);

    // Milliseconds between the checks whether the mouse has left.
    enum
    {
        HOVER_CHECK_INTERVAL = 50
    };

protected:
    virtual void PreSubclassWindow() override;
    void HookEdit();
    void Redraw();
    void LeaveHover();

    BOOL m_bHover;
    BOOL m_bFocus;
    BOOL m_bCompleting;
    CString m_strTyped; // the field's text before the last completion
    CWnd* m_pEditHook;  // forwards the field's mouse moves

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEditUpdate();
    afx_msg BOOL OnSetFocusReflect();
    afx_msg BOOL OnKillFocusReflect();
    DECLARE_MESSAGE_MAP()
};
