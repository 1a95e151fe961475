// Library start: Folvix has no resources of its own; it joins the host's
// resource chain so that its dialog template and strings are looked up in the
// host's language library. Its run-time classes register themselves when the
// library loads.
#include "FolvixDefs.h"
#include "ResourceChain.h"

namespace
{
HINSTANCE g_hFolvix = NULL;
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH)
    {
        if (hInstance == NULL)
            return FALSE;
        g_hFolvix = hInstance;
        AfxRegisterResourceModule(hInstance);
    }
    else if (dwReason == DLL_PROCESS_DETACH && g_hFolvix != NULL)
    {
        AfxUnregisterResourceModule(g_hFolvix);
        g_hFolvix = NULL;
    }
    return TRUE;
}
