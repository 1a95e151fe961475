/*
 * Reads and writes ini settings as numbers or texts. The user and system functions only choose the
 * file, g_szUserIniFile or g_szSysIniFile, and pass the call to the Gf_ReadIni and Gf_WriteIni
 * functions, which handle a file name that is not set. The two functions ending in Back also store
 * the value they read.
 */
#include "ShellSettings.h"
#include "TextConvert.h"
#include "Profile.h"
#include "GlobalObjects.h"

#include <vector>

int Gf_ReadIniInt(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    // Without a file name the caller still gets its default; Gf_WriteIniString returns FALSE in
    // that case.
    if (lpszFile == NULL || lpszFile[0] == '\0')
        return nDefault;
    return (int)AfxGetProfileIntFromFile(lpszFile, lpszSection, lpszKey, nDefault);
}

CString Gf_ReadIniString(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength)
{
    if (lpszFile == NULL || lpszFile[0] == '\0')
        return CString(lpszDefault);
    // Keeps the buffer size below valid for a limit of zero or less, which then counts as 1.
    if (nMaxLength < 1)
        nMaxLength = 1;
    const CString strValue = AfxGetProfileStringFromFile(lpszFile, lpszSection, lpszKey, lpszDefault);
    if (strValue.GetLength() <= nMaxLength)
        return strValue;
    // One byte more than the limit, for the zero: a limit of 8 gives a buffer of 9.
    std::vector<char> buffer(nMaxLength + 1, '\0');
    AfxCopyGbk(std::string((LPCTSTR)strValue, strValue.GetLength()), buffer.data(), (int)buffer.size());
    return CString(buffer.data());
}

BOOL Gf_WriteIniString(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue)
{
    if (lpszFile == NULL || lpszFile[0] == '\0')
        return FALSE;
    // The whole file written anew and moved over the old one.
    return AfxWriteProfileStringToFile(lpszFile, lpszSection, lpszKey, lpszValue);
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
    // Numbers are stored as decimal text, so they take the same write path as strings.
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
    // Writing the value back puts a key that was missing into the file with its default.
    Gf_WriteUserInt(lpszSection, lpszKey, nValue);
    return nValue;
}

CString Gf_ReadUserStringBack(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength)
{
    CString strValue = Gf_ReadUserString(lpszSection, lpszKey, lpszDefault, nMaxLength);
    // A stored text longer than nMaxLength is replaced in the file by its shortened form.
    Gf_WriteUserString(lpszSection, lpszKey, strValue);
    return strValue;
}

int Gf_ReadSysInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault)
{
    return Gf_ReadIniInt(g_szSysIniFile, lpszSection, lpszKey, nDefault);
}
