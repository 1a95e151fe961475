/*
 * Holds the one installed group services pointer and swaps it without ever deleting the object.
 */
#include "GroupServices.h"

namespace
{
IGroupServices* s_pServices = NULL;
}

IGroupServices* Gf_SetGroupServices(IGroupServices* pServices)
{
    IGroupServices* pOld = s_pServices;
    s_pServices = pServices;
    return pOld;
}

IGroupServices* Gf_GetGroupServices()
{
    return s_pServices;
}
