#include "UserDir.h"

#include "String.h"

#include <string.h>

char g_szUserDir[MAX_PATH] = "";

CString Gf_GetUserFilePath(LPCTSTR lpszRelativePath)
{
    // The directory is read through its length: a buffer without a terminating
    // zero is cut at its size.
    CString strPath(g_szUserDir, int(strnlen(g_szUserDir, sizeof(g_szUserDir))));
    if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] != '\\')
        strPath += '\\';
    if (lpszRelativePath != NULL)
        strPath += lpszRelativePath;
    return strPath;
}
