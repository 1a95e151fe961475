/*
 * Answers which mode the application is in, from an installed reader if there is one and otherwise
 * from a stored value.
 */
#include "AppMode.h"

namespace
{
PFN_GET_APP_MODE s_pfnReader = NULL;
int s_nMode = APPMODE_NOT_LOGGED_IN;
BOOL s_bOfflineStart = FALSE;
}

int Gf_GetAppMode()
{
    return s_pfnReader != NULL ? s_pfnReader() : s_nMode;
}

PFN_GET_APP_MODE Gf_SetAppModeReader(PFN_GET_APP_MODE pfnReader)
{
    PFN_GET_APP_MODE pfnOld = s_pfnReader;
    s_pfnReader = pfnReader;
    return pfnOld;
}

void Gf_SetAppMode(int nMode)
{
    // Stored even while a reader is installed, but Gf_GetAppMode returns it only once the reader
    // is NULL.
    s_nMode = nMode;
}

void Gf_SetOfflineStart(BOOL bOfflineStart)
{
    s_bOfflineStart = bOfflineStart;
}

BOOL Gf_IsOfflineStart()
{
    return s_bOfflineStart;
}
