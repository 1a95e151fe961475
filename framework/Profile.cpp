/*
 * Reads and writes INI settings by path, choosing for each call between two sources. While a write
 * scope of the file is open, its CProfileFile in memory answers, so reads see changes not yet on
 * disk. Otherwise reads go to the system's private-profile functions, and writes load a
 * CProfileFile, change it and save it at once. Integers and binary blocks are turned into text
 * first and go through the one string writer.
 */
#include "Profile.h"
#include "ProfileFile.h"
#include "TextConvert.h"
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace
{

// GetPrivateProfileStringW into a buffer that grows until the text fits.
// nSlack is 1 for a value, 2 for a list of zero-terminated names.
std::wstring ReadProfileText(LPCWSTR pszSection, LPCWSTR pszEntry, LPCWSTR pszDefault, LPCWSTR pszFile, DWORD nSlack)
{
    std::vector<wchar_t> buffer(512);
    for (;;)
    {
        DWORD dwLen =
            GetPrivateProfileStringW(pszSection, pszEntry, pszDefault, buffer.data(), (DWORD)buffer.size(), pszFile);
        // A text that was cut comes back as size - 1 characters for a value and size - 2 for a
        // list, so with 512 a result of 511 + 1 or 510 + 2 fails the test and the buffer doubles.
        // Growth stops at 2^24 characters, and what was read by then is returned.
        if (dwLen + nSlack < buffer.size() || buffer.size() >= (1u << 24))
            return std::wstring(buffer.data(), dwLen);
        buffer.resize(buffer.size() * 2);
    }
}

// Walks the zero-separated names and stops at the end or at an empty name: "A\0BC\0" gives A and
// BC. Counting goes on past nMaxNames, so a caller can pass nullptr to learn the size, then call
// again with an array.
int SplitNames(const std::wstring& strList, CString* pNames, int nMaxNames)
{
    int nCount = 0;
    size_t nPos = 0;
    while (nPos < strList.size())
    {
        size_t nEnd = strList.find(L'\0', nPos);
        if (nEnd == std::wstring::npos)
            nEnd = strList.size();
        if (nEnd == nPos)
            break;
        if (pNames != nullptr && nCount < nMaxNames)
            pNames[nCount] = CString(strList.c_str() + nPos, (int)(nEnd - nPos));
        ++nCount;
        nPos = nEnd + 1;
    }
    return nCount;
}
} // namespace

CString AfxGetProfileStringFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    if (lpszFile == nullptr || lpszSection == nullptr || lpszEntry == nullptr)
        return CString(lpszDefault);
    if (CProfileFile* pScope = AfxGetProfileWriteScopeFile(lpszFile))
        return pScope->GetString(lpszSection, lpszEntry, lpszDefault);
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry), def(lpszDefault ? lpszDefault : "");
    std::wstring strValue = ReadProfileText(section.Get(), entry.Get(), def.Get(), file.Get(), 1);
    return CString(strValue.c_str(), (int)strValue.size());
}

UINT AfxGetProfileIntFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (lpszFile == nullptr || lpszSection == nullptr || lpszEntry == nullptr)
        return (UINT)nDefault;
    if (CProfileFile* pScope = AfxGetProfileWriteScopeFile(lpszFile))
    {
        const CString strValue = pScope->GetString(lpszSection, lpszEntry, "");
        // A key with empty text counts as missing here; text that does not start with a number
        // gives 0, and base 0 takes a prefix, so "0x10" gives 16.
        if (strValue.IsEmpty())
            return (UINT)nDefault;
        return (UINT)strtol(strValue, nullptr, 0);
    }
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry);
    return GetPrivateProfileIntW(section.Get(), entry.Get(), nDefault, file.Get());
}

BOOL AfxWriteProfileStringToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (lpszFile == nullptr || lpszSection == nullptr)
        return FALSE;
    // Every change is a whole file moved over the old one (gathered while a
    // write scope of the file is open).
    if (CProfileFile* pScope = AfxGetProfileWriteScopeFile(lpszFile))
        return pScope->SetString(lpszSection, lpszEntry, lpszValue);
    CProfileFile file;
    if (!file.Load(lpszFile) || !file.SetString(lpszSection, lpszEntry, lpszValue))
        return FALSE;
    // Setting a value that already reads the same leaves the file unmodified, so nothing is
    // written and that counts as success.
    return !file.IsModified() || file.Save();
}

BOOL AfxWriteProfileIntToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    // Passed on, a null entry would remove the whole section.
    if (lpszEntry == nullptr)
        return FALSE;
    CString strValue;
    strValue.Format("%d", nValue);
    return AfxWriteProfileStringToFile(lpszFile, lpszSection, lpszEntry, strValue);
}

BOOL AfxGetProfileStructFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPVOID lpStruct, UINT uSize)
{
    if (lpszFile == nullptr || lpszSection == nullptr || lpszEntry == nullptr || lpStruct == nullptr)
        return FALSE;
    if (AfxGetProfileWriteScopeFile(lpszFile) != nullptr)
    {
        // Hex digits of every byte, then of their sum.
        const CString strHex = AfxGetProfileStringFromFile(lpszFile, lpszSection, lpszEntry, "");
        // Two digits a byte and two for the sum: a block of 4 bytes must be exactly 10 characters
        // long.
        if ((UINT)strHex.GetLength() != uSize * 2 + 2)
            return FALSE;
        std::vector<BYTE> bytes(uSize + 1);
        for (UINT i = 0; i <= uSize; i++)
        {
            char szPair[3] = {strHex[(int)(2 * i)], strHex[(int)(2 * i + 1)], 0};
            char* pEnd = nullptr;
            bytes[i] = (BYTE)strtoul(szPair, &pEnd, 16);
            if (pEnd != szPair + 2)
                return FALSE;
        }
        BYTE bySum = 0;
        for (UINT i = 0; i < uSize; i++)
            bySum = (BYTE)(bySum + bytes[i]);
        if (bySum != bytes[uSize])
            return FALSE;
        // On this path lpStruct is touched only here, after the sum matched, so a refused block
        // leaves the caller's data as it was.
        memcpy(lpStruct, bytes.data(), uSize);
        return TRUE;
    }
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry);
    return GetPrivateProfileStructW(section.Get(), entry.Get(), lpStruct, uSize, file.Get());
}

BOOL AfxWriteProfileStructToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCVOID lpStruct, UINT uSize)
{
    if (lpszFile == nullptr || lpszSection == nullptr || lpszEntry == nullptr)
        return FALSE;
    // An empty block may come without a pointer; it is stored as its sum alone, "00".
    if (lpStruct == nullptr && uSize != 0)
        return FALSE;
    // The system's form: two hex digits a byte, then two of their sum.
    static const char s_szDigits[] = "0123456789ABCDEF";
    std::string strHex;
    BYTE bySum = 0;
    const BYTE* pBytes = static_cast<const BYTE*>(lpStruct);
    for (UINT i = 0; i < uSize; i++)
    {
        strHex += s_szDigits[pBytes[i] >> 4];
        strHex += s_szDigits[pBytes[i] & 0x0F];
        // The sum wraps at 256: bytes 01 FF add up to 0x100, keep 00, and the text becomes
        // "01FF00".
        bySum = (BYTE)(bySum + pBytes[i]);
    }
    strHex += s_szDigits[bySum >> 4];
    strHex += s_szDigits[bySum & 0x0F];
    return AfxWriteProfileStringToFile(lpszFile, lpszSection, lpszEntry, strHex.c_str());
}

int AfxGetProfileSectionNamesFromFile(LPCTSTR lpszFile, CString* pNames, int nMaxNames)
{
    if (lpszFile == nullptr)
        return 0;
    if (CProfileFile* pScope = AfxGetProfileWriteScopeFile(lpszFile))
        return pScope->GetSectionNames(pNames, nMaxNames);
    CWideText file(lpszFile);
    // A null section asks the system for the names of the sections, a list with an extra zero at
    // its end, hence the slack of 2.
    std::wstring strList = ReadProfileText(nullptr, nullptr, L"", file.Get(), 2);
    return SplitNames(strList, pNames, nMaxNames);
}

int AfxGetProfileEntryNamesFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, CString* pNames, int nMaxNames)
{
    if (lpszFile == nullptr || lpszSection == nullptr)
        return 0;
    if (CProfileFile* pScope = AfxGetProfileWriteScopeFile(lpszFile))
        return pScope->GetEntryNames(lpszSection, pNames, nMaxNames);
    CWideText file(lpszFile), section(lpszSection);
    std::wstring strList = ReadProfileText(section.Get(), nullptr, L"", file.Get(), 2);
    return SplitNames(strList, pNames, nMaxNames);
}
