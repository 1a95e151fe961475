#pragma once
// The user directory: the program directory, "\CFG\", the user id and a closing
// backslash. The login fills it; every per-user data file lies under it.
#include "FrameworkDefs.h"
#include "String.h"

extern char g_szUserDir[MAX_PATH];

// g_szUserDir followed by the relative path (no leading backslash), e.g.
// "Data\System\ChangeTitle.txt".
CString Gf_GetUserFilePath(LPCTSTR lpszRelativePath);
