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
