/*
 * Paints a flat, raised or pressed border over the combo box's own drawing and completes text
 * typed in its field. Hover and focus are kept as flags; each change calls Redraw, and OnPaint
 * then draws the state that GetBorderState derives from them. Mouse moves arrive directly or
 * through a hook on the field, while a timer finds out that the mouse has left. Completion runs
 * from the field's update notification and blocks its own re-entry with m_bCompleting.
 */
#include "CJFlatComboBox.h"

#include "Dc.h"
#include "MessageMap.h"

namespace
{
const UINT_PTR TIMER_HOVER = 1;

// The field of the combo box: its mouse moves go to the combo box too, so
// the border rises over the whole control.
class CFlatComboEditHook : public CWnd
{
protected:
    afx_msg void OnMouseMove(UINT nFlags, CPoint point)
    {
        HWND hCombo = ::GetParent(m_hWnd);
        if (hCombo != NULL)
        {
            // The point is relative to the field, but the combo box expects its own client
            // coordinates.
            POINT pt = point;
            ::MapWindowPoints(m_hWnd, hCombo, &pt, 1);
            ::SendMessageW(hCombo, WM_MOUSEMOVE, nFlags, MAKELPARAM(pt.x, pt.y));
        }
        // The field still needs the move itself, for example to select text by dragging.
        Default();
    }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CFlatComboEditHook, CWnd)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()
// clang-format on
}

IMPLEMENT_DYNAMIC(CCJFlatComboBox, CComboBox)

// clang-format off
BEGIN_MESSAGE_MAP(CCJFlatComboBox, CComboBox)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_CONTROL_REFLECT_EX(CBN_EDITUPDATE, OnEditUpdate)
    ON_CONTROL_REFLECT_EX(CBN_SETFOCUS, OnSetFocusReflect)
    ON_CONTROL_REFLECT_EX(CBN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()
// clang-format on

CCJFlatComboBox::CCJFlatComboBox()
    : m_bAutoComp(TRUE), m_bHover(FALSE), m_bFocus(FALSE), m_bCompleting(FALSE), m_pEditHook(NULL)
{
}

CCJFlatComboBox::~CCJFlatComboBox()
{
    // OnDestroy only detaches the hook; the object is freed here.
    delete m_pEditHook;
}

void CCJFlatComboBox::PreSubclassWindow()
{
    // Covers a combo box that already exists and is taken over, whose field can be hooked at once.
    CComboBox::PreSubclassWindow();
    HookEdit();
}

int CCJFlatComboBox::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    // When the window is being created, the field exists only after the base handler has run, so
    // hooking is tried again here.
    HookEdit();
    return 0;
}

void CCJFlatComboBox::HookEdit()
{
    if (m_pEditHook != NULL || m_hWnd == NULL)
        return;
    COMBOBOXINFO info = {};
    info.cbSize = sizeof(info);
    // Without a separate field window there is nothing to hook, and mouse moves reach the combo
    // box directly.
    if (!::GetComboBoxInfo(m_hWnd, &info) || info.hwndItem == NULL || info.hwndItem == m_hWnd)
        return;
    CFlatComboEditHook* pHook = new CFlatComboEditHook;
    if (!pHook->SubclassWindow(info.hwndItem))
    {
        delete pHook;
        return;
    }
    m_pEditHook = pHook;
}

void CCJFlatComboBox::OnDestroy()
{
    KillTimer(TIMER_HOVER);
    // A parent gets WM_DESTROY before its children are destroyed, so the field is still there to
    // be given back its own window procedure.
    if (m_pEditHook != NULL && m_pEditHook->m_hWnd != NULL)
        m_pEditHook->UnsubclassWindow();
    CComboBox::OnDestroy();
}

int CCJFlatComboBox::GetBorderState() const
{
    // An open list wins over hover and focus.
    if (GetDroppedState())
        return PRESSED;
    return (m_bHover || m_bFocus) ? RAISED : FLAT;
}

void CCJFlatComboBox::DrawCombo(CDC* pDC, int nState)
{
    CRect rect;
    GetWindowRect(&rect);
    // Moves the screen rectangle to the origin, as a window DC needs: 200,100 to 320,124 becomes
    // 0,0 to 120,24.
    rect.OffsetRect(-rect.left, -rect.top);
    const COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF crShadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF crLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const int cxButton = ::GetSystemMetrics(SM_CXHTHUMB);

    // The control's own 3D edge is covered: flat, or a thin sunken edge.
    if (nState == FLAT)
    {
        pDC->Draw3dRect(&rect, crFace, crFace);
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, crFace, crFace);
    }
    else
    {
        pDC->Draw3dRect(&rect, crShadow, crLight);
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, crFace, crFace);
    }
    // The drop button: flat inside a face-coloured frame, raised or pressed.
    CRect rcButton(rect.right - cxButton - 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    // In a window of 120 by 24 with a thumb width of 17, this frame spans 101,2 to 118,22 and the
    // edge drawn inside it 102,3 to 117,21.
    pDC->Draw3dRect(&rcButton, crFace, crFace);
    rcButton.DeflateRect(1, 1);
    if (nState == FLAT)
        pDC->Draw3dRect(&rcButton, crFace, crFace);
    else if (nState == RAISED)
        pDC->Draw3dRect(&rcButton, crLight, crShadow);
    else
        pDC->Draw3dRect(&rcButton, crShadow, crLight);
}

void CCJFlatComboBox::OnPaint()
{
    // The control paints first; drawn earlier, the border would be painted over.
    Default();
    HDC hDC = ::GetWindowDC(m_hWnd);
    if (hDC == NULL)
        return;
    CDC dc;
    dc.Attach(hDC);
    DrawCombo(&dc, GetBorderState());
    // The DC belongs to the window and must go back through ReleaseDC, so the CDC has to let go of
    // it first.
    dc.Detach();
    ::ReleaseDC(m_hWnd, hDC);
}

void CCJFlatComboBox::Redraw()
{
    if (m_hWnd != NULL)
        ::RedrawWindow(m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CCJFlatComboBox::OnMouseMove(UINT nFlags, CPoint point)
{
    // Only the first move starts the timer and redraws; later ones would just cause flicker.
    if (!m_bHover)
    {
        m_bHover = TRUE;
        SetTimer(TIMER_HOVER, HOVER_CHECK_INTERVAL, NULL);
        Redraw();
    }
    CComboBox::OnMouseMove(nFlags, point);
}

void CCJFlatComboBox::LeaveHover()
{
    KillTimer(TIMER_HOVER);
    m_bHover = FALSE;
    Redraw();
}

void CCJFlatComboBox::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_HOVER)
    {
        CComboBox::OnTimer(nIDEvent);
        return;
    }
    POINT pt;
    CRect rect;
    GetWindowRect(&rect);
    // Both are in screen coordinates. A cursor position that cannot be read counts as having left.
    if (!::GetCursorPos(&pt) || !rect.PtInRect(pt))
        LeaveHover();
}

BOOL CCJFlatComboBox::OnSetFocusReflect()
{
    m_bFocus = TRUE;
    Redraw();
    // FALSE lets the notification go on to the parent.
    return FALSE;
}

BOOL CCJFlatComboBox::OnKillFocusReflect()
{
    m_bFocus = FALSE;
    Redraw();
    return FALSE;
}

BOOL CCJFlatComboBox::OnEditUpdate()
{
    // Setting the completed text below can raise this notification again; m_strTyped must keep
    // what the user typed.
    if (m_bCompleting)
        return FALSE;
    CString strText;
    GetWindowText(strText);
    // Only typing that made the text longer completes; deleting does not.
    const BOOL bGrew = strText.GetLength() > m_strTyped.GetLength();
    // Stored even when completion is off. After "be" was completed to "beijing", Backspace removes
    // the selected "ijing" and leaves "be": 2 is not more than 2, so nothing is completed again.
    m_strTyped = strText;
    if (!m_bAutoComp || !bGrew || strText.IsEmpty())
        return FALSE;
    const int nItem = FindString(-1, strText);
    if (nItem == CB_ERR)
        return FALSE;
    CString strItem;
    GetLBText(nItem, strItem);
    if (strItem.GetLength() <= strText.GetLength())
        return FALSE;
    // The typed part keeps the user's case; the rest comes from the item.
    m_bCompleting = TRUE;
    // "be" with the item "Beijing" gives "beijing". Selecting from position 2 to the end lets the
    // next key replace the completed part.
    SetWindowText(strText + strItem.Mid(strText.GetLength()));
    SetEditSel(strText.GetLength(), -1);
    m_bCompleting = FALSE;
    return FALSE;
}
