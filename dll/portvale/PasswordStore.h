#pragma once
// The password store: the store form (each byte complemented; also used by the
// terminal for its news content files) and the stored-password file
// "quovex.bin" in the program directory, protected with the per-user data
// protection of the system. [login] SavePwd of the settings says whether the
// stored password is used.
#include "PortvaleDefs.h"
#include "String.h"

// The stored-password file, in the program directory (read and written by full path).
#define PORTVALE_PASSWORD_FILE "quovex.bin"
// Passwords longer than this are not stored.
const int PORTVALE_MAX_STORED_PASSWORD = 59;

// out[i] = complement of in[i] for the first nLength bytes; in and out may be
// the same buffer; no terminator is written. The two are the same operation.
PORTVALE_API void Gf_EnCodePwd(char*& pszOut, char* pszIn, unsigned int nLength);
PORTVALE_API void Gf_DeCodePwd(char*& pszOut, char* pszIn, unsigned int nLength);

// Writes quovex.bin beside the old one and moves it over; 1 on success. A
// password over 59 bytes, a failed protection or a failed write leaves the file
// as it was, writes [login] SavePwd = "0" into the system settings file and gives 0.
PORTVALE_API int Gf_WriteStoredPassword(const CString& strPassword);
// Fills strPassword from quovex.bin (the protected form, or the older store
// form) and gives 1; a missing, unreadable or foreign file leaves it unchanged
// and gives 0.
PORTVALE_API int Gf_ReadStoredPassword(CString& strPassword);
// Rewrites a quovex.bin of the older store form in the protected form, with the
// same password; 1 when it did. A protected, missing or foreign file is left alone.
PORTVALE_API int Gf_ProtectOlderStoredPassword();
