#include "NewsServices.h"

#include "NewsManager.h"

#include "FrameToolServices.h"
#include "GlobalHooks.h"

void Gf_CreateNewsManager()
{
    if (GpNewsMgr == NULL)
        GpNewsMgr = new CNewsManager;
}

void Gf_DeleteNewsManager()
{
    delete GpNewsMgr;
    GpNewsMgr = NULL;
}

void Gf_ClearNewsDatabase()
{
    if (GpNewsMgr != NULL)
        GpNewsMgr->ClearNewsDatabase();
}

void Gf_InstallNewsServices()
{
    g_GlobalObjectHooks.pfnCreateNewsManager = Gf_CreateNewsManager;
    g_GlobalObjectHooks.pfnDeleteNewsManager = Gf_DeleteNewsManager;
    g_FrameToolServices.pfnClearNewsDatabase = Gf_ClearNewsDatabase;
}
