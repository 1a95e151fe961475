#pragma once
// The user's input to the stock selection dialog in its tests: a click on a
// tab of the tab control and keys on a control, each through the message
// loop and the dialog manager.
#include "MessagePump.h"

#include <commctrl.h>
#include <vector>
#include <windows.h>

namespace selecttest
{
// A click on the page's tab, as the mouse gives it; FALSE when there is no such tab.
inline bool ClickTab(HWND hDlg, HWND hTab, int nPage)
{
    RECT rc = {};
    if (!::SendMessageW(hTab, TCM_GETITEMRECT, nPage, (LPARAM)&rc))
        return false;
    const LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::PostMessageW(hTab, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::PostMessageW(hTab, WM_LBUTTONUP, 0, lPoint);
    testsupport::PumpDialog(hDlg);
    return true;
}

// Keys on a control, which takes the focus first.
inline void Keys(HWND hDlg, HWND hControl, const std::vector<UINT>& keys)
{
    ::SetFocus(hControl);
    for (UINT vk : keys)
    {
        ::PostMessageW(hControl, WM_KEYDOWN, vk, 1);
        ::PostMessageW(hControl, WM_KEYUP, vk, 0xC0000001);
        testsupport::PumpDialog(hDlg);
    }
}
} // namespace selecttest
