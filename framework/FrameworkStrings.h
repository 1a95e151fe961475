#pragma once
// The framework's own texts (status bar idle message, document prompts,
// indicator names...). A string of the same id in the resource chain (the
// language library first) takes the place of the built-in text, so a
// language library translates the framework along with the program.
#include "FrameworkDefs.h"
#include "String.h"

#ifndef AFXAPI
#define AFXAPI
#endif

// String nID of the resource chain into rString; FALSE (rString emptied) when no module has it.
FWAPI BOOL AFXAPI AfxLoadChainString(UINT nID, CString& rString);
// String nID of the resource chain, else the framework's built-in text of
// that id (GBK), else empty.
FWAPI CString AFXAPI AfxLoadFrameworkString(UINT nID);
// The built-in text alone (empty when the framework has none).
FWAPI LPCTSTR AFXAPI AfxGetBuiltinString(UINT nID);
// The prompt nIDPrompt (AfxLoadFrameworkString) with "%1" replaced by lpsz1.
FWAPI CString AFXAPI AfxFormatFrameworkString1(UINT nIDPrompt, LPCTSTR lpsz1);
