#pragma once
// How the main frame makes a new pane: by the run-time class name of its kind
// ("CQuotePane", "CGraphPane", "CNewsPane", "CMarketStatPane", "CEmptyPane").
// A creator set for a name takes precedence (tests set fakes there); without
// one the run-time class of that name is created dynamically. The pane
// classes live in the libraries the program links.
#include "FrameworkDefs.h"

class CPane;

typedef CPane* (*PFN_CREATE_PANE)();

// A new pane object (no window yet), NULL when the name is unknown or the
// class is no pane.
CPane* Gf_CreatePaneByName(LPCTSTR lpszClassName);
// Sets (NULL: removes) the creator of a name.
void Gf_SetPaneCreator(LPCTSTR lpszClassName, PFN_CREATE_PANE pfnCreate);
// Removes every creator set.
void Gf_ClearPaneCreators();

// Window messages the frame sends to the panes.
#define WM_QUOTE_LINKPANE     (WM_USER + 405)
#define WM_GRAPH_CHANGEGOODS  (WM_USER + 406)
#define WM_GRAPH_RELINK       (WM_USER + 408)

// TRUE when the program can make a pane of that class (a creator is set, or
// the run-time class of that name is a pane linked into the program): the
// frame enables the commands of a pane kind by it.
BOOL Gf_CanCreatePane(LPCTSTR lpszClassName);
