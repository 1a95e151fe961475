#pragma once
// The program directory seam: the folder of the process's program file (the
// host module, also when asked from a DLL), without a closing backslash. A test
// points it at a temporary folder of its own.
#include "FrameworkDefs.h"

#ifndef AFXAPI
#define AFXAPI
#endif
#include "String.h"

// The program directory (GBK); the override when one is set.
FWAPI CString AFXAPI AfxGetProgramDirectory();
// Sets the override (a trailing backslash is dropped); NULL goes back to the
// program file's folder. Returns the previous override (empty when none was set).
FWAPI CString AFXAPI AfxSetProgramDirectory(LPCTSTR lpszDirectory);

// Points the program directory at a folder for a scope and puts the previous
// setting back.
class CProgramDirectoryScope
{
public:
    explicit CProgramDirectoryScope(LPCTSTR lpszDirectory) : m_strPrevious(AfxSetProgramDirectory(lpszDirectory)) {}
    ~CProgramDirectoryScope() { AfxSetProgramDirectory(m_strPrevious.IsEmpty() ? NULL : (LPCTSTR)m_strPrevious); }
    CProgramDirectoryScope(const CProgramDirectoryScope&) = delete;
    CProgramDirectoryScope& operator=(const CProgramDirectoryScope&) = delete;

private:
    CString m_strPrevious;
};

// The safe library search order for the whole process: libraries named
// without a path come from the program's folder and the system folders, never
// from the current directory. TRUE when the system took it. The programs'
// entry point sets it before anything else.
FWAPI BOOL AFXAPI AfxSetSafeLibrarySearch();
