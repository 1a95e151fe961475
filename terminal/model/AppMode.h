#pragma once
// The application mode that the data managers read: -1 not logged in, 0 offline
// (local data only), 1 online. The application object owns the mode; it installs
// a reader of it here when it starts.
#include "FrameworkDefs.h"

const int APPMODE_NOT_LOGGED_IN = -1;
const int APPMODE_OFFLINE = 0;
const int APPMODE_ONLINE = 1;

typedef int (*PFN_GET_APP_MODE)();

// The current mode: the installed reader's, else the mode set with Gf_SetAppMode
// (APPMODE_NOT_LOGGED_IN until then).
int Gf_GetAppMode();
// Installs a reader (NULL: none); returns the previous one.
PFN_GET_APP_MODE Gf_SetAppModeReader(PFN_GET_APP_MODE pfnReader);

// The start-up's setters until the application object owns the mode: the mode,
// and the flag that asks the next connection to reload the tables (the start
// went offline).
void Gf_SetAppMode(int nMode);
void Gf_SetOfflineStart(BOOL bOfflineStart);
BOOL Gf_IsOfflineStart();
