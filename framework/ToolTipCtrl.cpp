/*
 * Wraps the system tooltip control, translating between the program's narrow strings and the wide
 * messages the control is sent. Methods that address a tool first call FillInToolInfo, which turns
 * a window and an id into the key the control files the tool under, so the same pair has to be
 * used to add, change and remove it. Texts pass through CControlText on the way in and through
 * CString on the way out. Apart from creation and destruction, the methods send messages to m_hWnd
 * and keep no copy of the tools, so the window has to be created first.
 */
#include "ToolTipCtrl.h"
#include "ControlHelpers.h"
#include "ResourceHandle.h"
#include <vector>
#include <cstring>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl() {}

CToolTipCtrl::~CToolTipCtrl()
{
    DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(pParentWnd, dwStyle, 0);
}

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx)
{
    // The tooltip window class belongs to the common controls and has to be registered before a
    // window of it can be created.
    AfxInitCommonControls(ICC_BAR_CLASSES);
    return CWnd::CreateEx(dwStyleEx, "tooltips_class32", NULL, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), NULL, NULL);
}

// Builds the key of a tool from scratch: hwnd and uId together identify it, and TTF_IDISHWND says
// that uId is a window handle. The rectangle and the text start out empty for the caller to fill
// in.
void CToolTipCtrl::FillInToolInfo(TTTOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    memset(&ti, 0, sizeof(ti));
    ti.cbSize = sizeof(ti);
    HWND hWnd = pWnd->GetSafeHwnd();
    if (nIDTool == 0)
    {
        // The whole window is the tool; its parent gets the notifications.
        ti.hwnd = ::GetParent(hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = (UINT_PTR)hWnd;
    }
    else
    {
        ti.hwnd = hWnd;
        ti.uFlags = 0;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // The text is found through the resource chain like every other string.
    CString strText;
    // When the string is not found, the id itself is handed to the control below, with the module
    // to load it from.
    if (strText.LoadString(nIDText))
        return AddTool(pWnd, (LPCTSTR)strText, lpRectTool, nIDTool);
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool != NULL)
        ti.rect = *lpRectTool;
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = (LPWSTR)MAKEINTRESOURCEW(nIDText);
    return (BOOL)::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Without a rectangle it stays empty, which suits a whole-window tool, as the control ignores
    // the rectangle there.
    if (lpRectTool != NULL)
        ti.rect = *lpRectTool;
    // The converted text belongs to this local, which has to live until SendMessage returns.
    CControlText text(lpszText);
    ti.lpszText = text.Get();
    return (BOOL)::SendMessageW(m_hWnd, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ::SendMessageW(m_hWnd, TTM_DELTOOLW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The buffer starts as zeros, so an unknown tool gives an empty string; wcsnlen keeps the
    // length within the 1024 characters even if no terminator is found.
    std::vector<wchar_t> buffer(1024, 0);
    ti.lpszText = buffer.data();
    ::SendMessageW(m_hWnd, TTM_GETTEXTW, buffer.size(), (LPARAM)&ti);
    str = CString(buffer.data(), (int)wcsnlen(buffer.data(), buffer.size()));
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO* pToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const
{
    if (pToolInfo == NULL)
        return FALSE;
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (!::SendMessageW(m_hWnd, TTM_GETTOOLINFOW, 0, (LPARAM)&ti))
        return FALSE;
    // The narrow and wide structures have the same layout and differ just in the type of text
    // lpszText points to, so the bytes can be copied. The text is not returned; GetText fetches
    // it.
    memcpy(pToolInfo, &ti, sizeof(*pToolInfo));
    pToolInfo->lpszText = NULL;
    return TRUE;
}

void CToolTipCtrl::SetToolInfo(LPTOOLINFO lpToolInfo)
{
    if (lpToolInfo == NULL)
        return;
    TTTOOLINFOW ti;
    memset(&ti, 0, sizeof(ti));
    // Callers may pass an older, shorter structure: no more than cbSize bytes are read, and the
    // fields beyond them stay zero. cbSize is then set to the full size for the control.
    memcpy(&ti, lpToolInfo, lpToolInfo->cbSize < sizeof(ti) ? lpToolInfo->cbSize : sizeof(ti));
    ti.cbSize = sizeof(ti);
    // A resource id, or NULL, is no string address and must not be converted, so CControlText gets
    // NULL and the value is passed on unchanged below.
    CControlText text(IS_INTRESOURCE(lpToolInfo->lpszText) && lpToolInfo->lpszText != LPSTR_TEXTCALLBACKA
                          ? NULL
                          : lpToolInfo->lpszText);
    if (IS_INTRESOURCE(lpToolInfo->lpszText) && lpToolInfo->lpszText != LPSTR_TEXTCALLBACKA)
        ti.lpszText = (LPWSTR)lpToolInfo->lpszText;
    else
        ti.lpszText = text.Get();
    ::SendMessageW(m_hWnd, TTM_SETTOOLINFOW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // NULL gives the tool an empty rectangle; it does not keep the old one.
    if (lpRect != NULL)
        ti.rect = *lpRect;
    ::SendMessageW(m_hWnd, TTM_NEWTOOLRECTW, 0, (LPARAM)&ti);
}

int CToolTipCtrl::GetToolCount() const
{
    return (int)::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0);
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    return (int)::SendMessageW(m_hWnd, TTM_GETDELAYTIME, dwDuration, 0);
}

void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    ::SendMessageW(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay);
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    ::SendMessageW(m_hWnd, TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0));
}

COLORREF CToolTipCtrl::GetTipBkColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, TTM_GETTIPBKCOLOR, 0, 0);
}

void CToolTipCtrl::SetTipBkColor(COLORREF clr)
{
    ::SendMessageW(m_hWnd, TTM_SETTIPBKCOLOR, clr, 0);
}

COLORREF CToolTipCtrl::GetTipTextColor() const
{
    return (COLORREF)::SendMessageW(m_hWnd, TTM_GETTIPTEXTCOLOR, 0, 0);
}

void CToolTipCtrl::SetTipTextColor(COLORREF clr)
{
    ::SendMessageW(m_hWnd, TTM_SETTIPTEXTCOLOR, clr, 0);
}

int CToolTipCtrl::GetMaxTipWidth() const
{
    return (int)::SendMessageW(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0);
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    // Setting a width lets long texts break into several lines, and -1 allows any width again. The
    // previous width is returned.
    return (int)::SendMessageW(m_hWnd, TTM_SETMAXTIPWIDTH, 0, iWidth);
}

void CToolTipCtrl::GetMargin(LPRECT lprc) const
{
    ::SendMessageW(m_hWnd, TTM_GETMARGIN, 0, (LPARAM)lprc);
}

void CToolTipCtrl::SetMargin(LPRECT lprc)
{
    ::SendMessageW(m_hWnd, TTM_SETMARGIN, 0, (LPARAM)lprc);
}

BOOL CToolTipCtrl::SetTitle(UINT uIcon, LPCTSTR lpstrTitle)
{
    // NULL is sent as an empty title, so the control gets a valid string in either case.
    CControlText text(lpstrTitle == NULL ? "" : lpstrTitle);
    return (BOOL)::SendMessageW(m_hWnd, TTM_SETTITLEW, uIcon, text);
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    ::SendMessageW(m_hWnd, TTM_ACTIVATE, bActivate, 0);
}

BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const
{
    TTHITTESTINFOW hitTest;
    memset(&hitTest, 0, sizeof(hitTest));
    hitTest.hwnd = pWnd->GetSafeHwnd();
    hitTest.pt = pt;
    // The size has to be set before the message is sent, because the control tells the structure's
    // version by it. The point is in client coordinates of pWnd.
    hitTest.ti.cbSize = sizeof(hitTest.ti);
    if (!::SendMessageW(m_hWnd, TTM_HITTESTW, 0, (LPARAM)&hitTest))
        return FALSE;
    if (lpToolInfo != NULL)
    {
        // The same byte copy as in GetToolInfo, again without a text; a caller interested just in
        // the hit passes NULL.
        memcpy(lpToolInfo, &hitTest.ti, sizeof(*lpToolInfo));
        lpToolInfo->lpszText = NULL;
    }
    return TRUE;
}

void CToolTipCtrl::Pop()
{
    ::SendMessageW(m_hWnd, TTM_POP, 0, 0);
}

void CToolTipCtrl::Popup()
{
    ::SendMessageW(m_hWnd, TTM_POPUP, 0, 0);
}

// Tools added through AddTool do not carry TTF_SUBCLASS, so the control does not see their
// windows' mouse messages by itself. The owner has to relay them here, or no tip appears.
void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    ::SendMessageW(m_hWnd, TTM_RELAYEVENT, 0, (LPARAM)lpMsg);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Kept in a local for the length of the call, as in AddTool.
    CControlText text(lpszText);
    ti.lpszText = text.Get();
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool)
{
    CString strText;
    // The same two ways as in AddTool: the resource chain first, then the bare id for the control
    // to load.
    if (strText.LoadString(nIDText))
    {
        UpdateTipText((LPCTSTR)strText, pWnd, nIDTool);
        return;
    }
    TTTOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxGetResourceHandle();
    ti.lpszText = (LPWSTR)MAKEINTRESOURCEW(nIDText);
    ::SendMessageW(m_hWnd, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
}

void CToolTipCtrl::Update()
{
    ::SendMessageW(m_hWnd, TTM_UPDATE, 0, 0);
}

BOOL CToolTipCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Notifications are offered in narrow form first; one that is handled there ends here with its
    // result, and the rest take the normal route of CWnd.
    if (message == WM_NOTIFY && AfxSendNarrowNotify(m_hWnd, wParam, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
