#pragma once
// The login animation's media window. Every use of the system's media window
// goes through one replaceable player, so the start can be tested without a
// video device (and a player that hangs cannot hold a test).
#include "FrameworkDefs.h"

class ILoginAnimationPlayer
{
public:
    virtual ~ILoginAnimationPlayer() {}
    // A media window without a play bar, the desktop its parent, with the file
    // loaded; NULL when no window could be made.
    virtual HWND Open(LPCTSTR lpszFile) = 0;
    // Whether the loaded file can be played.
    virtual BOOL CanPlay(HWND hMedia) = 0;
    virtual void Play(HWND hMedia) = 0;
    // Length and position in milliseconds (the time format is set to them).
    virtual long GetLength(HWND hMedia) = 0;
    virtual long GetPosition(HWND hMedia) = 0;
    // Closes the window (WM_CLOSE); it is gone afterwards.
    virtual void Close(HWND hMedia) = 0;
    // Waits dwMilliseconds, letting the thread's messages through.
    virtual void Pause(DWORD dwMilliseconds) = 0;
};

// Installs a player (not owned; NULL: the system's media window); the previous
// one comes back.
ILoginAnimationPlayer* Gf_SetLoginAnimationPlayer(ILoginAnimationPlayer* pPlayer);
ILoginAnimationPlayer* Gf_GetLoginAnimationPlayer();

// The animation window while it is open, else NULL.
HWND Gf_GetLoginAnimationWindow();
// Closes an open animation window and clears its handle.
void Gf_CloseLoginAnimation();

// How the wait ends besides reaching the length: the position did not move
// for this long, or this long past the length went by (clock source).
const DWORD LOGIN_ANIMATION_POLL_MS = 100;
const DWORD LOGIN_ANIMATION_STALL_MS = 1000;
const DWORD LOGIN_ANIMATION_GRACE_MS = 3000;
