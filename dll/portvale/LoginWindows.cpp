#include "LoginWindows.h"

namespace
{
// Set and read on the user-interface thread only.
ILoginWindows* g_pLoginWindows = NULL;
}

ILoginWindows::~ILoginWindows() {}

ILoginWindows* Gf_SetLoginWindows(ILoginWindows* pWindows)
{
    ILoginWindows* pPrevious = g_pLoginWindows;
    g_pLoginWindows = pWindows;
    return pPrevious;
}

ILoginWindows* Gf_GetLoginWindows()
{
    return g_pLoginWindows;
}
