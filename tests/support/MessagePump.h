#pragma once
// Pumping the test thread's messages while waiting for a state: a window test
// waits for a message or a state, never a fixed sleep.
#include <windows.h>

#include <functional>

namespace testsupport
{
// Dispatches this thread's messages until done() holds or the time is up:
// what is queued goes first (a message posted before the state it announces
// is handled), then done() is asked after each message and whenever the queue
// is empty; a queue that never empties ends the wait a second after its
// time. A WM_QUIT in the queue is thrown away. True when done.
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs = 5000);
// The same, each message offered first to preTranslate, as a program's loop
// offers it to its pre-translation (the keys a frame takes before its
// windows): dispatched only when preTranslate returns false.
bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs, const std::function<bool(MSG&)>& preTranslate);
// Dispatches this thread's messages for a while.
void PumpFor(DWORD dwMs);
// Runs this thread's queued messages through the dialog manager of hDlg, as
// a modal loop does (keys reach a dialog's controls through IsDialogMessage).
inline void PumpDialog(HWND hDlg)
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (!::IsDialogMessageW(hDlg, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}
}
