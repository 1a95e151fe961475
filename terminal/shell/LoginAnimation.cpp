/*
 * Shows a small video in a centred topmost window during login and can hold the caller until it
 * has run out. Gf_PlayLoginAnimation opens the window and returns at once; Gf_WaitLoginAnimation
 * then polls the position while messages keep flowing, and leaves the window open for
 * Gf_CloseLoginAnimation. The three share s_hAnimation, which is NULL when nothing is open. Media
 * calls go to the installed player, or to the built-in MCIWnd one when none is set.
 */
#include "LoginAnimation.h"

#include "Clock.h"
#include "GlobalObjects.h"
#include "Profile.h"
#include "WinApp.h"

#include <vfw.h>

namespace
{
// The system's media window (MCIWnd).
class CMciAnimationPlayer : public ILoginAnimationPlayer
{
public:
    HWND Open(LPCTSTR lpszFile) override
    {
        const DWORD dwStyle = WS_POPUP | WS_BORDER | MCIWNDF_NOPLAYBAR | MCIWNDF_NOMENU | MCIWNDF_NOERRORDLG;
        return MCIWndCreateA(::GetDesktopWindow(), AfxGetInstanceHandle(), dwStyle, lpszFile);
    }
    BOOL CanPlay(HWND hMedia) override { return MCIWndCanPlay(hMedia) ? TRUE : FALSE; }
    void Play(HWND hMedia) override { MCIWndPlay(hMedia); }
    long GetLength(HWND hMedia) override
    {
        // Switches the device to milliseconds, which GetPosition relies on, so GetLength has to be
        // called first.
        MCIWndUseTime(hMedia);
        return MCIWndGetLength(hMedia);
    }
    long GetPosition(HWND hMedia) override { return MCIWndGetPosition(hMedia); }
    void Close(HWND hMedia) override
    {
        ::SendMessageA(hMedia, WM_CLOSE, 0, 0);
        // WM_CLOSE may leave the window standing, and the interface promises that it is gone.
        if (::IsWindow(hMedia))
            ::DestroyWindow(hMedia);
    }
    void Pause(DWORD dwMilliseconds) override
    {
        const DWORD dwStart = ::GetTickCount();
        // Drains the queue first, then sleeps only for the time remaining; a new message wakes the
        // sleep early and the loop goes round again.
        for (;;)
        {
            MSG msg;
            while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            {
                if (msg.message == WM_QUIT)
                {
                    // Left for the program's own loop.
                    ::PostQuitMessage(int(msg.wParam));
                    return;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            // Unsigned subtraction keeps the elapsed time right even when the tick count wraps
            // past zero.
            const DWORD dwPassed = ::GetTickCount() - dwStart;
            if (dwPassed >= dwMilliseconds)
                return;
            ::MsgWaitForMultipleObjects(0, NULL, FALSE, dwMilliseconds - dwPassed, QS_ALLINPUT);
        }
    }
};

CMciAnimationPlayer s_mciPlayer;
ILoginAnimationPlayer* s_pPlayer = NULL;
HWND s_hAnimation = NULL;

// Centres the window on the screen, topmost or no longer.
void PlaceAnimation(HWND hWnd, BOOL bTopmost, UINT nShow)
{
    RECT rc;
    if (!::GetWindowRect(hWnd, &rc))
        return;
    const int cx = rc.right - rc.left;
    const int cy = rc.bottom - rc.top;
    // A 320 pixel wide window on a 1024 pixel wide screen gets x = (1024 - 320) / 2 = 352.
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - cx) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - cy) / 2;
    ::SetWindowPos(hWnd, bTopmost ? HWND_TOPMOST : HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE | nShow);
}

// The video codec of the animation must be there on the 9x family of systems.
BOOL IsVideoCodecAvailable()
{
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof(version));
    version.dwOSVersionInfoSize = sizeof(version);
    // Only a confirmed 9x system goes on to the registry test; a failed version query counts as
    // codec present.
    if (!::GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS)
        return TRUE;
    HKEY hKey = NULL;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\MediaResources\\icm\\vidc.CVID", 0,
                        KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    ::RegCloseKey(hKey);
    return TRUE;
}
} // namespace

ILoginAnimationPlayer* Gf_SetLoginAnimationPlayer(ILoginAnimationPlayer* pPlayer)
{
    ILoginAnimationPlayer* pOld = s_pPlayer;
    s_pPlayer = pPlayer;
    return pOld;
}

ILoginAnimationPlayer* Gf_GetLoginAnimationPlayer()
{
    return s_pPlayer != NULL ? s_pPlayer : &s_mciPlayer;
}

HWND Gf_GetLoginAnimationWindow()
{
    return s_hAnimation;
}

void Gf_CloseLoginAnimation()
{
    if (s_hAnimation == NULL)
        return;
    HWND hAnimation = s_hAnimation;
    // Cleared before the call, so code run by messages during the close already finds no
    // animation. The close goes to the player installed now, so do not swap players while a window
    // is open.
    s_hAnimation = NULL;
    Gf_GetLoginAnimationPlayer()->Close(hAnimation);
}

void Gf_PlayLoginAnimation()
{
    // Without a settings file the default stands.
    int nLoginAvi = 1;
    if (g_szSysIniFile[0] != '\0')
        nLoginAvi = int(AfxGetProfileIntFromFile(g_szSysIniFile, "login", "LoginAVI", 1));
    if (nLoginAvi == 0)
        return;
    // The relative name is resolved against the current directory; without the file no window is
    // opened.
    if (::GetFileAttributesA("New.dll") == INVALID_FILE_ATTRIBUTES)
        return;
    if (!IsVideoCodecAvailable())
        return;
    Gf_CloseLoginAnimation();
    ILoginAnimationPlayer* pPlayer = Gf_GetLoginAnimationPlayer();
    HWND hMedia = pPlayer->Open("New.dll");
    if (hMedia == NULL)
        return;
    // Stored before CanPlay, because the failure branch closes the window through this handle.
    s_hAnimation = hMedia;
    PlaceAnimation(hMedia, TRUE, SWP_SHOWWINDOW);
    if (pPlayer->CanPlay(hMedia))
        pPlayer->Play(hMedia);
    else
        Gf_CloseLoginAnimation();
}

void Gf_WaitLoginAnimation()
{
    if (s_hAnimation == NULL)
        return;
    ILoginAnimationPlayer* pPlayer = Gf_GetLoginAnimationPlayer();
    HWND hMedia = s_hAnimation;
    const long nLength = pPlayer->GetLength(hMedia);
    const DWORD dwStart = AfxGetClockTickCount();
    // The overall limit for a 5000 ms video is 5000 + 3000 = 8000 ms; a negative length counts as
    // 0.
    const DWORD dwLimit = DWORD(nLength > 0 ? nLength : 0) + LOGIN_ANIMATION_GRACE_MS;
    long nLast = pPlayer->GetPosition(hMedia);
    DWORD dwLastMove = dwStart;
    while (nLast < nLength)
    {
        pPlayer->Pause(LOGIN_ANIMATION_POLL_MS);
        // Pause dispatches messages, and one of them may have destroyed the window.
        if (!::IsWindow(hMedia))
            break;
        const DWORD dwNow = AfxGetClockTickCount();
        const long nPosition = pPlayer->GetPosition(hMedia);
        // Each movement restarts the stall clock, so a slow video goes on while one stuck for 1000
        // ms ends the wait.
        if (nPosition != nLast)
        {
            nLast = nPosition;
            dwLastMove = dwNow;
        }
        else if (dwNow - dwLastMove >= LOGIN_ANIMATION_STALL_MS)
            break;
        if (dwNow - dwStart >= dwLimit)
            break;
    }
    if (::IsWindow(hMedia))
        PlaceAnimation(hMedia, FALSE, 0);
}
