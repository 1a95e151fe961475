#include "AppMode.h"

namespace
{
PFN_GET_APP_MODE s_pfnReader = NULL;
}

int Gf_GetAppMode()
{
    return s_pfnReader != NULL ? s_pfnReader() : APPMODE_NOT_LOGGED_IN;
}

PFN_GET_APP_MODE Gf_SetAppModeReader(PFN_GET_APP_MODE pfnReader)
{
    PFN_GET_APP_MODE pfnOld = s_pfnReader;
    s_pfnReader = pfnReader;
    return pfnOld;
}
