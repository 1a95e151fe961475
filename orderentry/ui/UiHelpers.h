#pragma once
// Helpers the order-entry client's windows share.
#include "Wnd.h"

// Makes a modeless dialog window from its template with no parent or owner
// (CDialog::Create would give it the main window as owner). TRUE when made.
BOOL CantrelCreateOwnerless(CWnd* pDialog, UINT nIDTemplate);
// Centres a window on the work area of the screen.
void CantrelCenterOnScreen(CWnd* pWnd);
// Puts a dialog's bottom-right corner on its parent's (nothing without a parent window).
void CantrelPlaceAtParentCorner(CWnd* pDialog, CWnd* pParent);
// The dialog's OK button has the focus (Enter elsewhere means something else).
BOOL CantrelIsOkFocused(CWnd* pDialog);
