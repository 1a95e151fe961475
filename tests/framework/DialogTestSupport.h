#pragma once
// What the dialog and data-exchange tests share: reading and typing control
// texts in UTF-16 (what the user sees), pumping the queue, and a watchdog
// that ends a modal loop that would otherwise wait forever.
#include "Dialog.h"
#include "ModalAnswerer.h"
#include <string>

namespace DialogTestSupport
{

inline std::wstring WindowTextW(HWND hWnd)
{
    int nLength = ::GetWindowTextLengthW(hWnd);
    std::wstring strText((size_t)nLength + 1, L'\0');
    int nGot = ::GetWindowTextW(hWnd, &strText[0], nLength + 1);
    strText.resize(nGot > 0 ? (size_t)nGot : 0);
    return strText;
}

inline std::wstring ItemTextW(const CWnd& wnd, int nID)
{
    return WindowTextW(::GetDlgItem(wnd.m_hWnd, nID));
}

// As if the user had typed the text.
inline void TypeItemTextW(const CWnd& wnd, int nID, const wchar_t* pszText)
{
    ::SetWindowTextW(::GetDlgItem(wnd.m_hWnd, nID), pszText);
}

inline std::wstring ListItemTextW(HWND hWndList, int nIndex, bool bCombo)
{
    LRESULT nLength = ::SendMessageW(hWndList, bCombo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, (WPARAM)nIndex, 0);
    if (nLength <= 0)
        return std::wstring();
    std::wstring strText((size_t)nLength + 1, L'\0');
    ::SendMessageW(hWndList, bCombo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)nIndex, (LPARAM)&strText[0]);
    strText.resize((size_t)nLength);
    return strText;
}

// Dispatches what is queued, through the pre-translation of the windows.
inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
            break;
        if (!CWnd::WalkPreTranslateTree(NULL, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
}

// A key press as the message loop would hand it to PreTranslateMessage.
inline MSG KeyDownMessage(HWND hWnd, UINT nVirtKey)
{
    MSG msg = {};
    msg.hwnd = hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = nVirtKey;
    msg.lParam = 1;
    msg.time = ::GetTickCount();
    return msg;
}

// Posts WM_QUIT to the creating thread after nMilliseconds unless destroyed
// first: a modal loop that never ends returns instead of hanging the test.
class CModalWatchdog
{
public:
    explicit CModalWatchdog(DWORD nMilliseconds)
        : m_nMilliseconds(nMilliseconds), m_dwThreadId(::GetCurrentThreadId()), m_bFired(FALSE)
    {
        m_hStop = ::CreateEventW(NULL, TRUE, FALSE, NULL);
        m_hThread = ::CreateThread(NULL, 0, &CModalWatchdog::ThreadProc, this, 0, NULL);
    }
    ~CModalWatchdog()
    {
        ::SetEvent(m_hStop);
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
        ::CloseHandle(m_hStop);
        // The loop put the quit request back for an outer loop: none here.
        MSG msg;
        while (::PeekMessageW(&msg, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
    }
    CModalWatchdog(const CModalWatchdog&) = delete;
    CModalWatchdog& operator=(const CModalWatchdog&) = delete;

    BOOL Fired() const { return m_bFired; }

private:
    static DWORD WINAPI ThreadProc(LPVOID pParam)
    {
        CModalWatchdog* pThis = static_cast<CModalWatchdog*>(pParam);
        if (::WaitForSingleObject(pThis->m_hStop, pThis->m_nMilliseconds) == WAIT_TIMEOUT)
        {
            pThis->m_bFired = TRUE;
            ::PostThreadMessageW(pThis->m_dwThreadId, WM_QUIT, 0, 0);
        }
        return 0;
    }

    DWORD m_nMilliseconds;
    DWORD m_dwThreadId;
    volatile BOOL m_bFired;
    HANDLE m_hStop;
    HANDLE m_hThread;
};

} // namespace DialogTestSupport
