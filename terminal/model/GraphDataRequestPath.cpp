/*
 * Holds the one installed request path, a pointer it neither owns nor deletes.
 */
#include "GraphDataRequestPath.h"

namespace
{
IHisDataRequestPath* s_pPath = NULL;
}

IHisDataRequestPath* Gf_SetHisDataRequestPath(IHisDataRequestPath* pPath)
{
    IHisDataRequestPath* pOld = s_pPath;
    s_pPath = pPath;
    return pOld;
}

IHisDataRequestPath* Gf_GetHisDataRequestPath()
{
    return s_pPath;
}
