#include "NewsServices.h"

#include "NewsManager.h"
#include "NewsPane.h"
#include "NewsPush.h"
#include "NoteLoginDlg.h"
#include "ServerInfoDlg.h"
#include "StkInfoDlg.h"
#include "Query.h"

#include "FrameToolServices.h"
#include "GlobalHooks.h"
#include "NeighbourServices.h"
#include "PaneServices.h"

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
    // The information windows.
    g_FrameToolServices.pfnShowStkInfoDlg = ShowStkInfoDlg;
    g_FrameToolServices.pfnRunNoteLoginDialog = Gf_RunNoteLoginDialog;
    g_FrameToolServices.pfnCreateServerInfoWindow = Gf_CreateServerInfoWindow;
    // The saved queries: loaded when the main frame is made, saved and freed
    // when it goes; their names are the frame's custom-query menu texts.
    g_NeighbourServices.pfnLoadNewsQueries = LoadNewsQueries;
    g_NeighbourServices.pfnSaveNewsQueries = Gf_SaveAndFreeNewsQueries;
    g_FrameToolServices.pfnGetNewsQueryName = GetNewsQueryName;
    // Pushed titles: stored once and shown in the headline line before the news panes get them.
    OnNewsTitlePushed = Gf_OnNewsTitlePushed;
    // The colour styles' news presets.
    ApplyNewsStylePreset = Gf_ApplyNewsStylePreset;
}
