#pragma once
// Which class an archive could not create. A class record naming a class the
// program does not know makes the archive throw CArchiveException(badClass);
// the reader then asks for the name here (per thread). Every class record read
// sets it again (empty for a known class).
#include "FrameworkDefs.h"
#include "String.h"

FWAPI CString AFXAPI AfxGetArchiveUnknownClass();
FWAPI void AFXAPI AfxClearArchiveUnknownClass();
