#pragma once
// Small helpers of the terminal's dialogs: rights bits, a warning that moves
// the focus, centring a window on the screen and placing a tool window by its
// owner.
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

// Where a tool window opens on its owner's rectangle.
enum ToolWindowPlace
{
    TOOL_WINDOW_CENTRE,       // centred over the owner
    TOOL_WINDOW_BOTTOM_RIGHT, // in the owner's bottom-right corner, cxMargin from its right edge
};

// The window rectangle (screen coordinates) of a window of size cx by cy at
// its place on the owner's rectangle, moved into the work area of the
// monitor it lies most on (never larger than that area).
RECT Gf_ToolWindowRect(const RECT& rcOwner, int cx, int cy, int nPlace, int cxMargin = 0);
// Moves a top-level window, at its full size, to that rectangle; pOwner NULL
// or gone: the main window. The window's own size is taken when cx or cy is 0.
void Gf_PlaceToolWindow(CWnd* pWnd, CWnd* pOwner, int nPlace, int cx = 0, int cy = 0, int cxMargin = 0);

// Widens the dialog's buttons and check boxes named by pIds (nIds of them) to
// their texts as the controls' fonts draw them: a control that needs more room
// grows to the right, the controls beside it in its row move along, and the
// dialog grows when they pass its right edge.
void Gf_FitControlsToText(CWnd* pDialog, const UINT* pIds, int nIds);
