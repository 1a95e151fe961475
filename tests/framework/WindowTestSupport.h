#pragma once
// Helpers of the window tests: pumping the test thread's messages and making
// plain windows to talk to.
#include "MessagePump.h"
#include "Wnd.h"
#include <functional>
#include <string>

namespace WindowTest
{
// Dispatches this thread's messages until done() or the time is up; true when done.
using testsupport::PumpUntil;

// Throws away whatever is queued (a WM_QUIT left by a destroyed main window too).
inline void DrainMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message != WM_QUIT)
            ::DispatchMessageW(&msg);
    }
}

// The window's text as UTF-16.
inline std::wstring WideText(HWND hWnd)
{
    wchar_t szText[256] = {};
    ::GetWindowTextW(hWnd, szText, 256);
    return szText;
}

// A plain top-level window of the framework's class, not shown.
inline HWND CreatePlainWindow(HWND hWndParent = NULL, int nID = 0)
{
    DWORD dwStyle = hWndParent != NULL ? (WS_CHILD | WS_VISIBLE) : WS_OVERLAPPEDWINDOW;
    return ::CreateWindowExW(0, L"STATIC", L"", dwStyle, 0, 0, 100, 50, hWndParent,
                             reinterpret_cast<HMENU>((INT_PTR)nID), ::GetModuleHandleW(NULL), NULL);
}
} // namespace WindowTest
