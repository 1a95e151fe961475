#include "ShellSettings.h"
#include "GlobalObjects.h"

#include <vector>

int Gf_ReadIniInt(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    if (lpszFile == NULL || lpszFile[0] == '\0')
        return nDefault;
    return (int)::GetPrivateProfileIntA(lpszSection, lpszKey, nDefault, lpszFile);
}

CString Gf_ReadIniString(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength)
{
    if (lpszFile == NULL || lpszFile[0] == '\0')
        return CString(lpszDefault);
    if (nMaxLength < 1)
        nMaxLength = 1;
    std::vector<char> buffer(nMaxLength + 1, '\0');
    ::GetPrivateProfileStringA(lpszSection, lpszKey, lpszDefault, buffer.data(), (DWORD)buffer.size(), lpszFile);
    return CString(buffer.data());
}

BOOL Gf_WriteIniString(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
{
    if (lpszFile == NULL || lpszFile[0] == '\0')
        return FALSE;
    return ::WritePrivateProfileStringA(lpszSection, lpszKey, lpszValue, lpszFile);
}

int Gf_ReadUserInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    return Gf_ReadIniInt(g_szUserIniFile, lpszSection, lpszKey, nDefault);
}

CString Gf_ReadUserString(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength)
{
    return Gf_ReadIniString(g_szUserIniFile, lpszSection, lpszKey, lpszDefault, nMaxLength);
}

BOOL Gf_WriteUserInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nValue)
{
    CString str;
    str.Format("%d", nValue);
    return Gf_WriteIniString(g_szUserIniFile, lpszSection, lpszKey, str);
}

BOOL Gf_WriteUserString(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
{
    return Gf_WriteIniString(g_szUserIniFile, lpszSection, lpszKey, lpszValue);
}

int Gf_ReadUserIntBack(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    int nValue = Gf_ReadUserInt(lpszSection, lpszKey, nDefault);
    Gf_WriteUserInt(lpszSection, lpszKey, nValue);
    return nValue;
}

CString Gf_ReadUserStringBack(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength)
{
    CString strValue = Gf_ReadUserString(lpszSection, lpszKey, lpszDefault, nMaxLength);
    Gf_WriteUserString(lpszSection, lpszKey, strValue);
    return strValue;
}

int Gf_ReadSysInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    return Gf_ReadIniInt(g_szSysIniFile, lpszSection, lpszKey, nDefault);
}
