#pragma once
// Copying the fixed-size GBK texts of records.
#include "FrameworkDefs.h"

// Copies at most nMaxBytes bytes of a text that may lack its terminating zero
// (at most nSourceSize bytes are read), never ending on half a double-byte
// character, and terminates the copy: pszTarget holds nMaxBytes + 1 bytes.
// The length copied.
int Gf_CopyRecordText(char* pszTarget, int nMaxBytes, const char* pszSource, int nSourceSize);
