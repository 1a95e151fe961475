#pragma once
// Start-up and shutdown of the terminal's global objects: the login with the
// loading of the master tables, the session's rights, the news content file,
// and the deletion of the global managers at exit.
#include "FrameworkDefs.h"

struct CClientInfo;
class CPortvale;

// Copies the four rights of a 1108-byte client information record into the
// session object: bytes 52-59 to m_ExchangeRight, 74-81 to m_NewsSourceRight,
// byte 82 to m_FunctionRight and the int32 at 284 to m_nNewsRight. Nothing
// happens when either is NULL.
void Gf_CopyUserRights(CPortvale* pSession, const CClientInfo* pClntInfo);
// The same into GpPortvale.
void Gf_SetSessionRights(const CClientInfo* pClntInfo);

// Creates the data managers and hands them the login library's cached tables
// (GpNetFileMgr); the session gets the rights and pClntInfo (when not NULL) the
// whole client record, then the net-file manager is deleted. A reload refills
// the existing managers: their objects and global pointers stay, the tables
// are replaced. FALSE without a net-file manager or with a wrong cache header
// ("文件错误，请重新登录", the manager kept).
BOOL Gf_LoadLoginTables(CClientInfo* pClntInfo);

// String resources of the language library used by the start-up.
const UINT IDS_GLOBALS_NO_ALARM_WINDOW = 5;
const UINT IDS_GLOBALS_LOADING_FORMULAS = 359;
const UINT IDS_GLOBALS_OPENING_NEWS = 360;
const UINT IDS_GLOBALS_STARTING_TIMERS = 361;
const UINT IDS_GLOBALS_PREPARING_HISTORY = 362;
const UINT IDS_GLOBALS_FORMULA_LOAD_FAILED = 365;

// The system settings file: the program directory's "Data\Quovex.ini", filled by
// the application before the start; the session is given it in full.
extern char g_szSysIniFile[260];
// The per-user settings file, filled by the login (empty until a login named it).
extern char g_szUserIniFile[260];
// Set when a login succeeded in this run.
extern BOOL g_bLoginDone;

// The login (the session object in GpPortvale, the login library's dialogs),
// the master tables (online, or offline from the cache) and the global
// managers. FALSE ends the start: a cancelled login, tables that cannot be
// loaded, a formula store that cannot be loaded (string 365). A missing alarm
// window is reported (string 5) and the start goes on.
BOOL Gf_LoginAndCreateGlobals(CClientInfo* pClntInfo);
BOOL Gf_LoginAndCreateManagers(CClientInfo* pClntInfo);

// Copies "Data\News\Content\zozaduve.a" of the user directory over
// "Data\News\Content\zozaduve.kdf" when it exists.
void Gf_InstallNewsContentFile();
void Gf_CopyNewsKeyFile();

// Deletes, each only when present and in this order: the history-data cache,
// the data managers, the news database manager, the timer manager, the formula
// store, the stock-selection requester, the session object and the request
// library's manager; every pointer is NULL afterwards.
void Gf_DeleteGlobalObjects();
void Gf_DestroyGlobalManagers();
