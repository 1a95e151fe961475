#pragma once
// The module the framework loads resources (strings, dialogs, menus) from.
#include "FrameworkDefs.h"

// Current resource module; the EXE's module until one is set.
FWAPI HINSTANCE AfxGetResourceHandle();
// nullptr goes back to the EXE's module.
FWAPI void AfxSetResourceHandle(HINSTANCE hInstResource);
