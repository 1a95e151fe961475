#pragma once
// Finding a child window by its control id where a message names the control
// by id alone (WM_MEASUREITEM; the data exchange's controls). ::GetDlgItem
// walks the parent's children through the window server each time, which costs
// tens of microseconds under Wine: an owner-drawn list asks its owner to
// measure every item it inserts. The child found is remembered per parent and
// id (a small table of the thread) and taken again while it still is a child
// of that parent with that id.
#include "FrameworkDefs.h"

#include <windows.h>

// The child of hWndParent with the control id nID, NULL when there is none.
// When two children share the id, the one remembered may not be the first in
// the z-order that ::GetDlgItem gives.
FWAPI HWND AFXAPI AfxFindChildWindow(HWND hWndParent, int nID);
