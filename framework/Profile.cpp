#include "Profile.h"
#include "TextConvert.h"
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
        if (dwLen + nSlack < buffer.size() || buffer.size() >= (1u << 24))
            return std::wstring(buffer.data(), dwLen);
        buffer.resize(buffer.size() * 2);
    }
}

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
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry), def(lpszDefault ? lpszDefault : "");
    std::wstring strValue = ReadProfileText(section.Get(), entry.Get(), def.Get(), file.Get(), 1);
    return CString(strValue.c_str(), (int)strValue.size());
}

UINT AfxGetProfileIntFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    if (lpszFile == nullptr || lpszSection == nullptr || lpszEntry == nullptr)
        return (UINT)nDefault;
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry);
    return GetPrivateProfileIntW(section.Get(), entry.Get(), nDefault, file.Get());
}

BOOL AfxWriteProfileStringToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (lpszFile == nullptr || lpszSection == nullptr)
        return FALSE;
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry), value(lpszValue);
    return WritePrivateProfileStringW(section.Get(), entry.Get(), value.Get(), file.Get());
}

BOOL AfxWriteProfileIntToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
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
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry);
    return GetPrivateProfileStructW(section.Get(), entry.Get(), lpStruct, uSize, file.Get());
}

BOOL AfxWriteProfileStructToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCVOID lpStruct, UINT uSize)
{
    if (lpszFile == nullptr || lpszSection == nullptr || lpszEntry == nullptr)
        return FALSE;
    CWideText file(lpszFile), section(lpszSection), entry(lpszEntry);
    return WritePrivateProfileStructW(section.Get(), entry.Get(), const_cast<LPVOID>(lpStruct), uSize, file.Get());
}

int AfxGetProfileSectionNamesFromFile(LPCTSTR lpszFile, CString* pNames, int nMaxNames)
{
    if (lpszFile == nullptr)
        return 0;
    CWideText file(lpszFile);
    std::wstring strList = ReadProfileText(nullptr, nullptr, L"", file.Get(), 2);
    return SplitNames(strList, pNames, nMaxNames);
}

int AfxGetProfileEntryNamesFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, CString* pNames, int nMaxNames)
{
    if (lpszFile == nullptr || lpszSection == nullptr)
        return 0;
    CWideText file(lpszFile), section(lpszSection);
    std::wstring strList = ReadProfileText(section.Get(), nullptr, L"", file.Get(), 2);
    return SplitNames(strList, pNames, nMaxNames);
}
