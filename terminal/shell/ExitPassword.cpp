/*
 * Asks for the exit password, checks the entry against the stored text and moves an old plain
 * value to the salted digest form once it has matched. The confirming function reads the settings,
 * loops over the dialog and hands the entry to the matcher, which chooses plain or digest
 * comparison by the prefix. Matching and hashing share one digest routine, so a change to its
 * input order makes existing stored values unmatchable. No state is kept between calls; the stored
 * value lives in the user settings.
 */
#include "ExitPassword.h"

#include "ModalAnswerer.h"
#include "PasswordDlg.h"
#include "ShellSettings.h"

#include <bcrypt.h>
#include <string.h>

const char* const EXIT_PASSWORD_WRONG_TEXT = "密码错误!";

namespace
{
const char* const SECTION_CLOSE = "CloseQuovex";
const char* const SECTION_ENABLED = "Enabled";
const ULONG SALT_BYTES = 16;
const ULONG DIGEST_BYTES = 32;
// The whole stored value is read, whatever its form.
const int STORED_FORM_MAX = 1024;

// High half of the byte first, in lower case: 0x3F gives "3f". FromHex reads the pairs in the same
// order.
CString ToHex(const BYTE* p, ULONG n)
{
    static const char DIGITS[] = "0123456789abcdef";
    CString str;
    for (ULONG i = 0; i < n; ++i)
    {
        str += DIGITS[p[i] >> 4];
        str += DIGITS[p[i] & 15];
    }
    return str;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    // Also the answer for a terminating zero, so text that ends early is rejected.
    return -1;
}

// Exactly n bytes of hex digits.
bool FromHex(const char* psz, size_t nDigits, BYTE* p, ULONG n)
{
    // Checked before any digit is read, so the loop cannot run past the text: a 16-byte salt needs
    // 32 digits.
    if (nDigits != size_t(n) * 2)
        return false;
    for (ULONG i = 0; i < n; ++i)
    {
        int nHigh = HexDigit(psz[2 * i]);
        int nLow = HexDigit(psz[2 * i + 1]);
        if (nHigh < 0 || nLow < 0)
            return false;
        // "4b" gives 4 * 16 + 11 = 75. After a failure p may be partly filled and must not be
        // used.
        p[i] = BYTE(nHigh * 16 + nLow);
    }
    return true;
}

// Hashes the salt, then the password's bytes without their terminating zero. pSalt must hold
// SALT_BYTES and pDigest DIGEST_BYTES; the digest counts only when TRUE comes back.
bool Digest(const BYTE* pSalt, LPCTSTR lpszPassword, BYTE* pDigest)
{
    BCRYPT_ALG_HANDLE hAlgorithm = NULL;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&hAlgorithm, BCRYPT_SHA256_ALGORITHM, NULL, 0)))
        return false;
    bool bDone = false;
    BCRYPT_HASH_HANDLE hHash = NULL;
    if (BCRYPT_SUCCESS(BCryptCreateHash(hAlgorithm, &hHash, NULL, 0, NULL, 0, 0)))
    {
        ULONG nLength = ULONG(strlen(lpszPassword));
        bDone = BCRYPT_SUCCESS(BCryptHashData(hHash, const_cast<BYTE*>(pSalt), SALT_BYTES, 0)) &&
                BCRYPT_SUCCESS(
                    BCryptHashData(hHash, reinterpret_cast<BYTE*>(const_cast<char*>(lpszPassword)), nLength, 0)) &&
                BCRYPT_SUCCESS(BCryptFinishHash(hHash, pDigest, DIGEST_BYTES, 0));
        // The hash object goes before the provider it was created from, whether or not the hashing
        // succeeded.
        BCryptDestroyHash(hHash);
    }
    BCryptCloseAlgorithmProvider(hAlgorithm, 0);
    return bDone;
}

// Compares without stopping at the first difference.
bool SameBytes(const BYTE* a, const BYTE* b, ULONG n)
{
    // Differing bits are only ever added, so one unequal byte anywhere leaves this nonzero.
    BYTE byDiff = 0;
    for (ULONG i = 0; i < n; ++i)
        byDiff |= BYTE(a[i] ^ b[i]);
    return byDiff == 0;
}

// sizeof counts the terminating zero; without the - 1 strncmp would compare it too and no hashed
// value would be recognised.
const size_t PREFIX_LENGTH = sizeof(EXIT_PASSWORD_PREFIX) - 1;
}

BOOL Gf_IsHashedExitPassword(LPCTSTR lpszStored)
{
    // Looks at the prefix alone. A damaged hashed value therefore still counts as hashed and is
    // not compared as plain text.
    return lpszStored != NULL && strncmp(lpszStored, EXIT_PASSWORD_PREFIX, PREFIX_LENGTH) == 0;
}

CString Gf_HashExitPassword(LPCTSTR lpszPassword)
{
    BYTE salt[SALT_BYTES];
    BYTE digest[DIGEST_BYTES];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(NULL, salt, SALT_BYTES, BCRYPT_USE_SYSTEM_PREFERRED_RNG)) ||
        !Digest(salt, lpszPassword != NULL ? lpszPassword : "", digest))
        return CString();
    // The result is 12 + 32 + 1 + 64 = 109 characters long.
    return CString(EXIT_PASSWORD_PREFIX) + ToHex(salt, SALT_BYTES) + "$" + ToHex(digest, DIGEST_BYTES);
}

BOOL Gf_MatchExitPassword(LPCTSTR lpszStored, LPCTSTR lpszEntry)
{
    if (lpszStored == NULL)
        lpszStored = "";
    if (lpszEntry == NULL)
        lpszEntry = "";
    if (!Gf_IsHashedExitPassword(lpszStored))
        return strcmp(lpszStored, lpszEntry) == 0;
    const char* pszSalt = lpszStored + PREFIX_LENGTH;
    // The search starts behind the prefix because the prefix itself contains '$'.
    const char* pszDollar = strchr(pszSalt, '$');
    if (pszDollar == NULL)
        return FALSE;
    BYTE salt[SALT_BYTES];
    BYTE stored[DIGEST_BYTES];
    BYTE digest[DIGEST_BYTES];
    // The second length runs to the end of the text, so extra characters after the 64 digits make
    // the match fail.
    if (!FromHex(pszSalt, size_t(pszDollar - pszSalt), salt, SALT_BYTES) ||
        !FromHex(pszDollar + 1, strlen(pszDollar + 1), stored, DIGEST_BYTES) || !Digest(salt, lpszEntry, digest))
        return FALSE;
    return SameBytes(digest, stored, DIGEST_BYTES);
}

BOOL Gf_ConfirmExitPassword(CWnd* pParent)
{
    int nUsePass = Gf_ReadUserIntBack(SECTION_CLOSE, "UsePass", 0);
    Gf_ReadUserIntBack(SECTION_ENABLED, "SetLocalTime", 1);
    CString strStored = Gf_ReadUserString(SECTION_CLOSE, "PassWord", "", STORED_FORM_MAX);
    if (nUsePass == 0)
    {
        Gf_WriteUserString(SECTION_CLOSE, "PassWord", strStored);
        return TRUE;
    }
    for (;;)
    {
        CPasswordDlg dlg(pParent);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        if (Gf_MatchExitPassword(strStored, dlg.m_strPassword))
        {
            // A plain value becomes a hashed one; a hashed one stays as it is.
            CString strKeep = strStored;
            if (!Gf_IsHashedExitPassword(strStored))
            {
                CString strHashed = Gf_HashExitPassword(dlg.m_strPassword);
                // When hashing fails the plain value is kept, so the password is not lost and
                // closing goes on.
                if (!strHashed.IsEmpty())
                    strKeep = strHashed;
            }
            Gf_WriteUserString(SECTION_CLOSE, "PassWord", strKeep);
            return TRUE;
        }
        AfxMessageBox(EXIT_PASSWORD_WRONG_TEXT, MB_OK | MB_ICONWARNING);
    }
}
