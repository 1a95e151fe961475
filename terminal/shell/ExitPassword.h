#pragma once
// The exit password of [CloseQuovex] PassWord, kept as a salted SHA-256 digest
// in text form: EXIT_PASSWORD_PREFIX, 32 hex digits of a random 16-byte salt,
// '$', 64 hex digits of SHA-256(salt, password bytes). A value without the
// prefix is an older plain password: it is compared as it is and, once it
// matched, replaced by the hashed form.
#include "FrameworkDefs.h"
#include "String.h"

class CWnd;

#define EXIT_PASSWORD_PREFIX "$qvx-sha256$"

// The stored form of a password with a new random salt; empty when the
// system's cryptography cannot give a salt or a digest.
CString Gf_HashExitPassword(LPCTSTR lpszPassword);
// TRUE when lpszEntry is the password of the stored value (hashed or plain).
// A hashed value that is damaged matches nothing.
BOOL Gf_MatchExitPassword(LPCTSTR lpszStored, LPCTSTR lpszEntry);
BOOL Gf_IsHashedExitPassword(LPCTSTR lpszStored);

// The first steps of closing the main window: [CloseQuovex] UsePass and
// [Enabled] SetLocalTime written back as numbers; with UsePass set, the
// password dialog until the entry matches ("密码错误!" after a wrong one) and
// the value written back hashed; without it, PassWord written back as it is.
// FALSE when the user cancelled: the window stays open.
BOOL Gf_ConfirmExitPassword(CWnd* pParent);

// The message of a wrong exit password.
extern const char* const EXIT_PASSWORD_WRONG_TEXT;
