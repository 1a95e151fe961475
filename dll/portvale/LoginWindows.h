#pragma once
// The login library's windows as the session object reaches them. The windows
// themselves are installed by the library's window code (or a test's recording
// fake) with Gf_SetLoginWindows.
#include "PortvaleDefs.h"
#include "String.h"

class PORTVALE_API ILoginWindows
{
public:
    virtual ~ILoginWindows();
    // Copies the whole system data directory (strSourceDir, with every
    // subdirectory) into a new user's Data directory (strDestDir), showing the
    // user-data copy dialog: 1 copied; 2 failed (the user directory removed).
    virtual int CopyUserData(const CString& strDestDir, const CString& strSourceDir) = 0;
};

// Installs the windows (not owned; NULL: none) and returns the previous ones.
PORTVALE_API ILoginWindows* Gf_SetLoginWindows(ILoginWindows* pWindows);
PORTVALE_API ILoginWindows* Gf_GetLoginWindows();
