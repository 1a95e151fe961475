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

// The start-up's texts: string resources of the language library.
#include "StartIds.h"

// Each progress text of the start, after it went to the login library's
// progress window (NULL: none); returns the previous observer.
typedef void (*PFN_START_PROGRESS)(LPCTSTR lpszText);
PFN_START_PROGRESS Gf_SetStartProgressObserver(PFN_START_PROGRESS pfnObserver);

// The system settings file: the program directory's "Data\Quovex.ini", filled by
// the application before the start; the session is given it in full.
extern char g_szSysIniFile[260];
// The per-user settings file, filled by the login (empty until a login named it).
extern char g_szUserIniFile[260];
// Set when a login succeeded in this run.
extern BOOL g_bLoginDone;

// The login animation: when [login] LoginAVI of g_szSysIniFile (default 1) is
// not 0 and "New.dll" lies in the current directory, a media window without a
// play bar plays it centred and topmost (see LoginAnimation.h); the wait
// returns once it ends, it stopped advancing or a few seconds past its length
// went by. The login closes the window.
void Gf_PlayLoginAnimation();
void Gf_WaitLoginAnimation();

// The login (the animation window closed, the session object in GpPortvale,
// the login library's dialogs), the master tables (online, or offline from the cache) and the global
// managers. FALSE ends the start: a cancelled login, tables that cannot be
// loaded, a formula store that cannot be loaded (string 365). A missing alarm
// window is reported (string 5) and the start goes on.
BOOL Gf_LoginAndCreateGlobals(CClientInfo* pClntInfo);
BOOL Gf_LoginAndCreateManagers(CClientInfo* pClntInfo);

// Copies "Data\News\Content\zozaduve.a" of the user directory over
// "Data\News\Content\zozaduve.kdf" when it exists, and then deletes the old
// file's journal ("zozaduve.kdf-journal") when one was left.
void Gf_InstallNewsContentFile();

// Deletes, each only when present and in this order: the history-data cache,
// the data managers, the news database manager, the timer manager, the formula
// store, the stock-selection requester, the session object and the request
// library's manager; every pointer is NULL afterwards.
void Gf_DeleteGlobalObjects();
void Gf_DestroyGlobalManagers();
