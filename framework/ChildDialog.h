#pragma once
// A window made from a dialog template as a child of another window (a
// form view, a dialog bar). The template comes from the resource chain and
// is made a child whatever it says: the popup, caption, frame and visible
// styles are dropped and WS_CHILD is added; the caller shows the window.
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif

class CWnd;

// pWnd gets the window (its messages go to its map); FALSE when the
// template is missing or the window could not be made.
FWAPI BOOL AFXAPI AfxCreateChildDialog(CWnd* pWnd, LPCTSTR lpszTemplateName, CWnd* pParentWnd);
