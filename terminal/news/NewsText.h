#pragma once
// GBK title texts cut to a room without splitting a double-byte character.
#include "FrameworkDefs.h"

// Copies at most nLength bytes of pText (not zero-terminated) into a buffer of
// nSize bytes, the terminating zero included, ending at a character boundary;
// the bytes copied. Nothing is copied for a NULL buffer or a size below 1.
int Gf_CopyNewsText(const char* pText, int nLength, char* pszBuffer, int nSize);
