#pragma once
// Folder helpers of the login library (GBK paths, wide Win32 calls).
#include "FrameworkDefs.h"
#include "String.h"

// TRUE when the path names an existing folder.
BOOL Gf_DirectoryExists(LPCTSTR lpszPath);
// TRUE when anything (file or folder) exists under the path.
BOOL Gf_PathExists(LPCTSTR lpszPath);
// Makes one folder; TRUE when it was made.
BOOL Gf_MakeDirectory(LPCTSTR lpszPath);
// Removes a folder with everything below it (read-only files too); TRUE when
// nothing is left.
BOOL Gf_DeleteDirectoryTree(LPCTSTR lpszPath);
