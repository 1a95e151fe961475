#pragma once
// Secrets kept in settings files (proxy and mail passwords): enciphered with
// the per-user data protection of the system and written as hexadecimal text.
// A value protected by another user, or damaged, cannot be read back.
#include "FrameworkDefs.h"
#include "String.h"

// The text enciphered with the per-user data protection, as hexadecimal text.
// Empty for an empty text; FALSE when the protection failed.
FWAPI BOOL Gf_ProtectText(LPCTSTR pszPlain, CString& strHex);
// TRUE when the text has the protected form.
FWAPI BOOL Gf_IsProtectedText(LPCTSTR pszHex);
// Back to the plain text; FALSE (strPlain empty) when it cannot be
// deciphered (another user's or a damaged value).
FWAPI BOOL Gf_UnprotectText(LPCTSTR pszHex, CString& strPlain);
