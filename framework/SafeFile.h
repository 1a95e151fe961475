#pragma once
// Whole-file replacement for data files: a new content is written beside its
// target and then moved over it, so a crash while saving never loses the old
// file. Paths are GBK texts.
#include "FrameworkDefs.h"
#include "String.h"

// The name of the work file written beside the target.
FWAPI CString Gf_WorkFilePath(LPCTSTR lpszTarget);
// Moves the work file over the target (replacing it); FALSE, and the work file
// removed, when that fails.
FWAPI BOOL Gf_ReplaceWithWorkFile(LPCTSTR lpszWorkFile, LPCTSTR lpszTarget);
// Copies the source over the target through a work file.
FWAPI BOOL Gf_CopyFileOver(LPCTSTR lpszSource, LPCTSTR lpszTarget);
FWAPI BOOL Gf_FileExists(LPCTSTR lpszPath);
// FALSE when the file exists and cannot be removed.
FWAPI BOOL Gf_RemoveFile(LPCTSTR lpszPath);
