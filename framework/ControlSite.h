#pragma once
// The least control site: making an ActiveX control as a child window.
#include "FrameworkDefs.h"
#include "Wnd.h"

// An ActiveX control of class clsid as child nID of pParentWnd, attached to
// pWnd. There is no control container: when the class can be made, the
// window is a plain child standing in the control's place; FALSE, and no
// window, when the class cannot be made (not registered, no server).
FWAPI BOOL AFXAPI AfxCreateControl(CWnd* pWnd, REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                   CWnd* pParentWnd, UINT nID);
