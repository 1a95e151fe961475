/*
 * Keeps one global module handle and substitutes the EXE's module while it is null.
 */
#include "ResourceHandle.h"

namespace
{
HINSTANCE g_hInstResource = nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE hInst = g_hInstResource;
    return hInst != nullptr ? hInst : GetModuleHandleW(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstResource)
{
    g_hInstResource = hInstResource;
}
