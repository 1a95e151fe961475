#pragma once
// Small helpers of the terminal's dialogs: rights bits, a warning that moves
// the focus, and centring a window on the screen.
#include "FrameworkDefs.h"

class CWnd;

// Bit n of a byte array, lowest bit of byte 0 first.
BOOL Gf_TestBit(const BYTE* pBytes, int nBit);
void Gf_SetBit(BYTE* pBytes, int nBit);

// Beeps, shows the text with the warning icon (OK) and, when nID is not 0 and
// the dialog has that control, moves the focus to it (WM_NEXTDLGCTL) and
// returns that message's result; otherwise the message box result.
int Gf_WarnAndFocus(CWnd* pDialog, LPCTSTR lpszText, int nID);
// The same with string resource nIDText; nothing when it cannot be loaded.
void Gf_WarnAndFocusId(CWnd* pDialog, UINT nIDText, int nID);

// Moves the window, unchanged in size, to the middle of the screen (the
// screen size is read once per run).
void Gf_CenterWindowOnScreen(CWnd* pWnd);
