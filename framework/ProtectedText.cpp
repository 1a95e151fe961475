/*
 * Enciphers text with CryptProtectData and writes the blob as uppercase hexadecimal, or reverses
 * this. Both functions that take hexadecimal decode it through HexToBytes, so malformed text is
 * refused before the blob is looked at. Gf_IsProtectedText compares header bytes without
 * deciphering, so a text that passes it can still fail in Gf_UnprotectText.
 */
#include "ProtectedText.h"

#include <wincrypt.h>

#include <string.h>
#include <string>
#include <vector>

namespace
{
// Every blob of the per-user data protection starts with its version (1),
// the provider's identifier (16 bytes), the master key's version (1) and
// identifier; description, algorithms, salt, data and signature follow.
const size_t PROTECTED_MIN = 64;

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// On FALSE, bytes may still hold the pairs decoded before the bad digit; an empty string gives
// TRUE with no bytes.
BOOL HexToBytes(LPCTSTR pszHex, std::vector<BYTE>& bytes)
{
    bytes.clear();
    if (pszHex == nullptr)
        return FALSE;
    const size_t nLength = strlen(pszHex);
    if (nLength % 2 != 0)
        return FALSE;
    bytes.reserve(nLength / 2);
    for (size_t i = 0; i < nLength; i += 2)
    {
        const int nHigh = HexDigit(pszHex[i]);
        const int nLow = HexDigit(pszHex[i + 1]);
        if (nHigh < 0 || nLow < 0)
            return FALSE;
        // "4F" gives 4 * 16 + 15 = 79.
        bytes.push_back((BYTE)(nHigh * 16 + nLow));
    }
    return TRUE;
}
}

FWAPI BOOL Gf_ProtectText(LPCTSTR pszPlain, CString& strHex)
{
    strHex.Empty();
    // Gf_UnprotectText returns FALSE for this empty result, so an empty text does not make the
    // round trip.
    if (pszPlain == nullptr || *pszPlain == '\0')
        return TRUE;
    DATA_BLOB input;
    input.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(pszPlain));
    // The terminating zero is left out, so Gf_UnprotectText must build its string from the blob's
    // length.
    input.cbData = (DWORD)strlen(pszPlain);
    DATA_BLOB output = {0, nullptr};
    if (!CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return FALSE;
    static const char s_szDigits[] = "0123456789ABCDEF";
    std::string strText;
    strText.reserve(output.cbData * 2);
    for (DWORD i = 0; i < output.cbData; ++i)
    {
        strText += s_szDigits[output.pbData[i] >> 4];
        strText += s_szDigits[output.pbData[i] & 0x0F];
    }
    LocalFree(output.pbData);
    strHex = strText.c_str();
    return TRUE;
}

FWAPI BOOL Gf_IsProtectedText(LPCTSTR pszHex)
{
    std::vector<BYTE> bytes;
    if (!HexToBytes(pszHex, bytes) || bytes.size() < PROTECTED_MIN)
        return FALSE;
    static const BYTE s_byVersion1[] = {0x01, 0x00, 0x00, 0x00};
    // The second version follows 4 + 16 = 20 bytes; the size check above keeps both comparisons
    // inside the buffer.
    return memcmp(bytes.data(), s_byVersion1, 4) == 0 && memcmp(bytes.data() + 20, s_byVersion1, 4) == 0;
}

FWAPI BOOL Gf_UnprotectText(LPCTSTR pszHex, CString& strPlain)
{
    strPlain.Empty();
    std::vector<BYTE> bytes;
    if (!HexToBytes(pszHex, bytes) || bytes.empty())
        return FALSE;
    DATA_BLOB input;
    input.pbData = bytes.data();
    input.cbData = (DWORD)bytes.size();
    DATA_BLOB output = {0, nullptr};
    if (!CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output))
        return FALSE;
    strPlain = CString(reinterpret_cast<const char*>(output.pbData), (int)output.cbData);
    // Wipe the plain text before the buffer goes back to the heap.
    SecureZeroMemory(output.pbData, output.cbData);
    LocalFree(output.pbData);
    return TRUE;
}

