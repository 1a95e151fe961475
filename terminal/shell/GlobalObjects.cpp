/*
 * Logs the user in, builds the objects that live for the rest of the session, and takes them down
 * again. Gf_LoginAndCreateGlobals logs in through GpPortvale, has Gf_LoadLoginTables hand the
 * tables of GpNetFileMgr to the goods, title and exchange managers, then fills the remaining
 * globals and calls the hooks of neighbouring parts. The shared state is a set of global pointers
 * in which NULL means not made yet, so a repeated start keeps the objects that exist.
 * Gf_DeleteGlobalObjects undoes this at the end.
 */
#include "GlobalObjects.h"
#include "SafeFile.h"

#include "AlarmWnd.h"
#include "AppMode.h"
#include "ClientInfo.h"
#include "ControlHelpers.h"
#include "DataManagers.h"
#include "EmpetyDialog.h"
#include "GlobalHooks.h"
#include "GraphDataCacheService.h"
#include "GraphDataMgr.h"
#include "LoginAnimation.h"
#include "NetRequestManager.h"
#include "PaneServices.h"
#include "TimerManager.h"
#include "UserDir.h"
#include "VersionInfo.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "ModalAnswerer.h"
#include "NetFileMgr.h"
#include "Portvale.h"
#include "TitleManager.h"

#include <string.h>

char g_szSysIniFile[260] = "";
char g_szUserIniFile[260] = "";
BOOL g_bLoginDone = FALSE;
GLOBAL_OBJECT_HOOKS g_GlobalObjectHooks = {};

namespace
{
PFN_START_PROGRESS s_pfnProgressObserver = NULL;
// The history cache as the model's services reach it, while GpGraphDataMgr lives.
CGraphDataCacheService s_historyCacheService;

void ShowProgressText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    g_EmpetyDlg.SetProgressBarText(strText);
    // strText dies when this function returns, so an observer that keeps the text must copy it.
    if (s_pfnProgressObserver != NULL)
        s_pfnProgressObserver(strText);
}

void ShowStringBox(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    AfxMessageBox(strText, MB_OK);
}
} // namespace

// Returns the observer it replaces, so a caller can put that one back afterwards; NULL turns
// observing off.
PFN_START_PROGRESS Gf_SetStartProgressObserver(PFN_START_PROGRESS pfnObserver)
{
    PFN_START_PROGRESS pfnOld = s_pfnProgressObserver;
    s_pfnProgressObserver = pfnObserver;
    return pfnOld;
}

// Reads the record by fixed byte offsets (52, 74, 82 and 284), so a change to the layout of
// CClientInfo must be matched here. The lengths come from the session's own fields, so resizing
// one of those also changes how much of the record is read.
void Gf_CopyUserRights(CPortvale* pSession, const CClientInfo* pClntInfo)
{
    if (pSession == NULL || pClntInfo == NULL)
        return;
    const BYTE* pRecord = reinterpret_cast<const BYTE*>(pClntInfo);
    memcpy(pSession->m_ExchangeRight, pRecord + 52, sizeof(pSession->m_ExchangeRight));
    memcpy(pSession->m_NewsSourceRight, pRecord + 74, sizeof(pSession->m_NewsSourceRight));
    pSession->m_FunctionRight = pRecord[82];
    memcpy(&pSession->m_nNewsRight, pRecord + 284, sizeof(pSession->m_nNewsRight));
}

void Gf_SetSessionRights(const CClientInfo* pClntInfo)
{
    Gf_CopyUserRights(GpPortvale, pClntInfo);
}

// TRUE means the tables were handed over and the file manager was used up: it is deleted and
// GpNetFileMgr is NULL again. A table that is NULL in the file is skipped, and its manager keeps
// what it had.
BOOL Gf_LoadLoginTables(CClientInfo* pClntInfo)
{
    Gf_CreateDataManagers();
    CNetFileMgr* pNetFile = GpNetFileMgr;
    if (pNetFile == NULL)
        return FALSE;
    if (!pNetFile->IsCorrectFileHeader())
    {
        AfxMessageBox("文件错误，请重新登录", MB_OK);
        return FALSE;
    }
    // The managers exist already on a reload: their tables are replaced in place.
    if (pNetFile->GetAllGoods() != NULL && GpGoodsManager != NULL)
        GpGoodsManager->SetAllGoods(pNetFile->GetAllGoods(), pNetFile->GetAllGoodsNum());
    if (pNetFile->GetTitle() != NULL && GpTitleManager != NULL)
        GpTitleManager->SetTitles(pNetFile->GetTitle(), pNetFile->GetTitleNum());
    if (pNetFile->GetExchange() != NULL && GpExchangeManager != NULL)
        GpExchangeManager->SetExchanges(pNetFile->GetExchange(), pNetFile->GetExchangeNum());
    // pCached comes from the file manager, so the rights and the caller's copy are taken before
    // the delete below. The session gets its rights even when the caller passes no record to fill.
    const CClientInfo* pCached = pNetFile->GetClntInfo();
    if (pCached != NULL)
    {
        Gf_SetSessionRights(pCached);
        if (pClntInfo != NULL)
            *pClntInfo = *pCached;
    }
    delete pNetFile;
    GpNetFileMgr = NULL;
    return TRUE;
}

void Gf_InstallNewsContentFile()
{
    CString strSource = Gf_GetUserFilePath("Data\\News\\Content\\zozaduve.a");
    CString strTarget = Gf_GetUserFilePath("Data\\News\\Content\\zozaduve.kdf");
    // Through a work file moved over the old copy: a crash never leaves half a file.
    if (::GetFileAttributesA(strSource) != INVALID_FILE_ATTRIBUTES && Gf_CopyFileOver(strSource, strTarget))
    {
        // A journal left beside the old file would be rolled into the new one at its next open.
        ::DeleteFileA(strTarget + "-journal");
    }
}

// FALSE means the start cannot go on: no login mode, no tables, or a formula store that failed to
// load. Objects made up to that point stay in their globals, and a later call reuses them.
BOOL Gf_LoginAndCreateGlobals(CClientInfo* pClntInfo)
{
    AfxInitRichEdit();
    Gf_CloseLoginAnimation();
    if (GpPortvale == NULL)
        GpPortvale = new CPortvale;
    GpPortvale->SetQuovexSysIniPath(g_szSysIniFile);
    GpPortvale->SetQuovexVersion(Gf_GetQuovexVersion(), 1);
    GpPortvale->SetOffset(PORTVALE_GOODS_RECORD_SIZE, PORTVALE_TITLE_RECORD_SIZE, PORTVALE_EXCHANGE_RECORD_SIZE,
                          PORTVALE_CLIENT_INFO_RECORD_SIZE);

    int nMode = Gf_GetAppMode();
    char szUserDir[260] = "";
    char szUserIniFile[260] = "";
    int bLoggedIn = GpPortvale->LoginServer(nMode, szUserDir, szUserIniFile, 1);
    // The mode and the result are judged separately: this mode ends the start, while a failed
    // login with any other mode goes on offline below.
    if (nMode == APPMODE_NOT_LOGGED_IN)
        return FALSE;
    // An empty answer leaves the earlier path in place.
    if (szUserDir[0] != '\0')
        lstrcpynA(g_szUserDir, szUserDir, MAX_PATH);
    if (szUserIniFile[0] != '\0')
        lstrcpynA(g_szUserIniFile, szUserIniFile, sizeof(g_szUserIniFile));
    if (bLoggedIn)
    {
        if (!Gf_LoadLoginTables(pClntInfo))
            return FALSE;
        Gf_InstallNewsContentFile();
        Gf_SetAppMode(APPMODE_ONLINE);
        Gf_SetOfflineStart(FALSE);
        g_bLoginDone = TRUE;
    }
    else
    {
        // Set before the tables are loaded, unlike the online branch, where the mode changes only
        // after they are in.
        Gf_SetAppMode(APPMODE_OFFLINE);
        if (!Gf_LoadLoginTables(pClntInfo))
            return FALSE;
    }

    const GLOBAL_OBJECT_HOOKS& hooks = g_GlobalObjectHooks;
    // An unfilled query hook counts as no store yet, and an unfilled create hook as nothing to do;
    // only a filled create hook that returns FALSE stops the start.
    if (hooks.pfnHasFormulaStore == NULL || !hooks.pfnHasFormulaStore())
    {
        ShowProgressText(IDS_GLOBALS_LOADING_FORMULAS);
        if (hooks.pfnCreateFormulaStore != NULL && !hooks.pfnCreateFormulaStore())
        {
            ShowStringBox(IDS_GLOBALS_FORMULA_LOAD_FAILED);
            return FALSE;
        }
    }
    ShowProgressText(IDS_GLOBALS_OPENING_NEWS);
    if (hooks.pfnCreateNewsManager != NULL)
        hooks.pfnCreateNewsManager();
    ShowProgressText(IDS_GLOBALS_STARTING_TIMERS);
    if (GpTimerManager == NULL)
        GpTimerManager = new CTimerManager;
    ShowProgressText(IDS_GLOBALS_PREPARING_HISTORY);
    if (GpGraphDataMgr == NULL)
        GpGraphDataMgr = new CGraphDataMgr;
    // The goods manager's indicator texts read their day bars through the cache.
    if (GpHistoryCacheService == NULL)
        GpHistoryCacheService = &s_historyCacheService;
    if (hooks.pfnCreateStockSelectRequester != NULL)
        hooks.pfnCreateStockSelectRequester();

    // A failed alarm window is reported but does not fail the start. GpAlarmWnd is set only once
    // the window exists, so a later call tries again after a failure.
    if (GpAlarmWnd == NULL)
    {
        CAlarmWnd* pAlarm = new CAlarmWnd;
        if (!pAlarm->CreateAlarmWindow())
        {
            // Without a window it would never delete itself.
            delete pAlarm;
            ShowStringBox(IDS_GLOBALS_NO_ALARM_WINDOW);
        }
        else
        {
            GpAlarmWnd = pAlarm;
            pAlarm->ShowWindow(SW_HIDE);
        }
    }
    return TRUE;
}

BOOL Gf_LoginAndCreateManagers(CClientInfo* pClntInfo)
{
    return Gf_LoginAndCreateGlobals(pClntInfo);
}

void Gf_DeleteGlobalObjects()
{
    const GLOBAL_OBJECT_HOOKS& hooks = g_GlobalObjectHooks;
    // Detached before the graph data manager it serves is deleted. The service is a static object
    // and is never deleted, and the comparison leaves a service installed by someone else alone.
    if (GpHistoryCacheService == &s_historyCacheService)
        GpHistoryCacheService = NULL;
    delete GpGraphDataMgr;
    GpGraphDataMgr = NULL;
    Gf_DestroyDataManagers();
    if (hooks.pfnDeleteNewsManager != NULL)
        hooks.pfnDeleteNewsManager();
    delete GpTimerManager;
    GpTimerManager = NULL;
    if (hooks.pfnDeleteFormulaStore != NULL)
        hooks.pfnDeleteFormulaStore();
    if (hooks.pfnDeleteStockSelectRequester != NULL)
        hooks.pfnDeleteStockSelectRequester();
    delete GpPortvale;
    GpPortvale = NULL;
    delete GpKelvora;
    GpKelvora = NULL;
}

void Gf_DestroyGlobalManagers()
{
    Gf_DeleteGlobalObjects();
}
