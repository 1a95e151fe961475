/*
 * Small helpers for dialogs and bit maps: they warn and move the focus, place windows on the
 * screen and widen button-like controls to hold their text. Tool window placement first settles an
 * owner rectangle and a size, then lets the rectangle function compute the position. Control
 * fitting compares each control's width with its text, pushes the neighbours on the right along,
 * and finally widens the dialog. Apart from the cached screen size, nothing is kept between calls.
 */
#include "DialogHelpers.h"

#include "ModalAnswerer.h"
#include "PaneOperations.h"
#include "WinApp.h"
#include "Wnd.h"

#include <algorithm>
#include <string>
#include <vector>

// Bits count from the lowest bit of the first byte: bit 10 is tested in byte 1 with a shift of 2.
// The array's length is not known here, so the caller keeps nBit inside it.
BOOL Gf_TestBit(const BYTE* pBytes, int nBit)
{
    if (pBytes == NULL || nBit < 0)
        return FALSE;
    return (pBytes[nBit / 8] >> (nBit % 8)) & 1;
}

// Uses the same bit order as Gf_TestBit and leaves the other bits of the byte as they were; it can
// set a bit but not clear one.
void Gf_SetBit(BYTE* pBytes, int nBit)
{
    if (pBytes == NULL || nBit < 0)
        return;
    pBytes[nBit / 8] = BYTE(pBytes[nBit / 8] | (1 << (nBit % 8)));
}

// The result has two sources: the message box's answer when there is no control to focus,
// otherwise the dialog's reply to the focus message.
int Gf_WarnAndFocus(CWnd* pDialog, LPCTSTR lpszText, int nID)
{
    ::MessageBeep(UINT(-1));
    const int nResult = AfxMessageBox(lpszText, MB_OK | MB_ICONWARNING);
    if (nID == 0 || pDialog == NULL || pDialog->GetSafeHwnd() == NULL)
        return nResult;
    CWnd* pControl = pDialog->GetDlgItem(nID);
    if (pControl == NULL)
        return nResult;
    // WM_NEXTDLGCTL with TRUE takes a window handle in wParam. Unlike a bare SetFocus, it lets the
    // dialog keep its default button in step with the focus.
    return int(pDialog->SendMessage(WM_NEXTDLGCTL, WPARAM(pControl->GetSafeHwnd()), TRUE));
}

// When the string resource cannot be loaded, no message appears and the focus stays where it is.
void Gf_WarnAndFocusId(CWnd* pDialog, UINT nIDText, int nID)
{
    CString strText;
    if (!strText.LoadString(nIDText))
        return;
    Gf_WarnAndFocus(pDialog, strText, nID);
}

void Gf_CenterWindowOnScreen(CWnd* pWnd)
{
    static int s_cxScreen = 0;
    static int s_cyScreen = 0;
    if (pWnd == NULL || pWnd->GetSafeHwnd() == NULL)
        return;
    // Zero means the screen size has not been read yet; later calls reuse the stored values.
    if (s_cxScreen == 0)
    {
        s_cxScreen = ::GetSystemMetrics(SM_CXSCREEN);
        s_cyScreen = ::GetSystemMetrics(SM_CYSCREEN);
    }
    CRect rc;
    pWnd->GetWindowRect(&rc);
    pWnd->MoveWindow((s_cxScreen - rc.Width()) / 2, (s_cyScreen - rc.Height()) / 2, rc.Width(), rc.Height(), TRUE);
}

// cxMargin counts only for the bottom right place. With an owner ending at 1000, 700, a 200 by 100
// window and a margin of 10, the window starts at 790, 600 and its bottom meets the owner's.
RECT Gf_ToolWindowRect(const RECT& rcOwner, int cx, int cy, int nPlace, int cxMargin)
{
    RECT rect;
    if (nPlace == TOOL_WINDOW_BOTTOM_RIGHT)
    {
        rect.left = rcOwner.right - cxMargin - cx;
        rect.top = rcOwner.bottom - cy;
    }
    else
    {
        rect.left = (rcOwner.left + rcOwner.right) / 2 - cx / 2;
        rect.top = (rcOwner.top + rcOwner.bottom) / 2 - cy / 2;
    }
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
    Gf_KeepRectOnScreen(rect);
    return rect;
}

void Gf_PlaceToolWindow(CWnd* pWnd, CWnd* pOwner, int nPlace, int cx, int cy, int cxMargin)
{
    if (pWnd == NULL || pWnd->GetSafeHwnd() == NULL)
        return;
    // The owner falls back in two steps: first to the main window, then to the whole primary
    // screen.
    if (pOwner == NULL || !::IsWindow(pOwner->GetSafeHwnd()))
        pOwner = AfxGetMainWnd();
    RECT rcOwner;
    if (pOwner == NULL || !::IsWindow(pOwner->GetSafeHwnd()) || !::GetWindowRect(pOwner->GetSafeHwnd(), &rcOwner))
        ::SetRect(&rcOwner, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    // One missing dimension is enough to take both from the window's present size.
    if (cx <= 0 || cy <= 0)
    {
        CRect rcWindow;
        pWnd->GetWindowRect(&rcWindow);
        cx = rcWindow.Width();
        cy = rcWindow.Height();
    }
    const RECT rect = Gf_ToolWindowRect(rcOwner, cx, cy, nPlace, cxMargin);
    pWnd->SetWindowPos(NULL, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace
{
// The width in pixels a button needs for its text in its own font: the text
// without its mnemonic marks, beside the box of a check box or radio button,
// between the edges of a push button.
int ButtonTextRoom(HWND hButton)
{
    const int nLength = ::GetWindowTextLengthW(hButton);
    // The extra character gives the API room for its terminating null, which the resize then cuts
    // off.
    std::wstring strText(nLength + 1, L'\0');
    ::GetWindowTextW(hButton, &strText[0], nLength + 1);
    strText.resize(nLength);
    std::wstring strShown;
    for (size_t i = 0; i < strText.size(); i++)
        if (strText[i] != L'&' || (i + 1 < strText.size() && strText[++i] == L'&'))
            strShown += strText[i];
    HDC hDC = ::GetDC(hButton);
    // A fresh device context holds the system font, so the button's own font must be selected
    // before measuring; the old one goes back before the release.
    HGDIOBJ hOld = ::SelectObject(hDC, (HFONT)::SendMessageW(hButton, WM_GETFONT, 0, 0));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(hDC, strShown.c_str(), (int)strShown.size(), &size);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(hButton, hDC);
    // Button types are numbers, not separate flags, so the type bits are masked out and compared
    // for equality.
    const LONG nType = ::GetWindowLongW(hButton, GWL_STYLE) & BS_TYPEMASK;
    const bool bBox = nType == BS_CHECKBOX || nType == BS_AUTOCHECKBOX || nType == BS_3STATE ||
                      nType == BS_AUTO3STATE || nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON;
    return size.cx + (bBox ? ::GetSystemMetrics(SM_CXMENUCHECK) + 6 : 4 * ::GetSystemMetrics(SM_CXEDGE) + 8);
}

// Gives the child's rectangle in the dialog's client coordinates, the ones SetWindowPos expects
// for a child.
RECT ChildRect(HWND hDialog, HWND hChild)
{
    RECT rc;
    ::GetWindowRect(hChild, &rc);
    ::MapWindowPoints(NULL, hDialog, reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
}
} // namespace

void Gf_FitControlsToText(CWnd* pDialog, const UINT* pIds, int nIds)
{
    const HWND hDialog = pDialog != NULL ? pDialog->GetSafeHwnd() : NULL;
    if (hDialog == NULL || pIds == NULL || nIds <= 0)
        return;
    std::vector<HWND> children;
    for (HWND hChild = ::GetWindow(hDialog, GW_CHILD); hChild != NULL; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
        children.push_back(hChild);
    RECT rcClient;
    ::GetClientRect(hDialog, &rcClient);
    LONG nRightmost = 0;
    for (HWND hChild : children)
        nRightmost = std::max(nRightmost, ChildRect(hDialog, hChild).right);
    // The free space right of the outermost child is noted before anything moves, so that it can
    // be restored at the end.
    const LONG nMargin = std::max(0L, rcClient.right - nRightmost);
    // Left to right, so a control moved along is measured at its new place.
    std::vector<HWND> controls;
    for (int i = 0; i < nIds; i++)
        if (HWND hControl = ::GetDlgItem(hDialog, (int)pIds[i]))
            controls.push_back(hControl);
    std::sort(controls.begin(), controls.end(),
              [hDialog](HWND a, HWND b) { return ChildRect(hDialog, a).left < ChildRect(hDialog, b).left; });
    for (HWND hControl : controls)
    {
        const RECT rc = ChildRect(hDialog, hControl);
        // Controls only ever grow; one that is already wide enough keeps its size and moves
        // nobody.
        const int nGrow = ButtonTextRoom(hControl) - (rc.right - rc.left);
        if (nGrow <= 0)
            continue;
        ::SetWindowPos(hControl, NULL, 0, 0, rc.right - rc.left + nGrow, rc.bottom - rc.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (HWND hOther : children)
        {
            if (hOther == hControl)
                continue;
            const RECT rcOther = ChildRect(hDialog, hOther);
            // rc still holds the edges from before the growth. Only children starting at or beyond
            // the old right edge and sharing some height with the control move; rows that merely
            // touch stay put.
            if (rcOther.left >= rc.right && rcOther.top < rc.bottom && rcOther.bottom > rc.top)
                ::SetWindowPos(hOther, NULL, rcOther.left + nGrow, rcOther.top, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    nRightmost = 0;
    for (HWND hChild : children)
        nRightmost = std::max(nRightmost, ChildRect(hDialog, hChild).right);
    // With a client width of 300, a rightmost edge of 290 and so a margin of 10, a push of 20
    // moves that edge to 310, and the dialog grows by 310 + 10 - 300 = 20.
    const LONG nGrowDialog = nRightmost + nMargin - rcClient.right;
    if (nGrowDialog > 0)
    {
        RECT rcWindow;
        ::GetWindowRect(hDialog, &rcWindow);
        ::SetWindowPos(hDialog, NULL, 0, 0, rcWindow.right - rcWindow.left + nGrowDialog,
                       rcWindow.bottom - rcWindow.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
