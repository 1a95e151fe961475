#pragma once
// Settings of the terminal's shell: the per-user settings file (g_szUserIniFile)
// and the system settings file (g_szSysIniFile). Nothing is read from or written
// to a file that is not known yet (an empty name would reach WIN.INI): reads
// then give the default, writes do nothing.
#include "FrameworkDefs.h"
#include "String.h"

int Gf_ReadUserInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault);
CString Gf_ReadUserString(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength = 260);
BOOL Gf_WriteUserInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nValue);
BOOL Gf_WriteUserString(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue);
// Read and written straight back (the key is then present in the file).
int Gf_ReadUserIntBack(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault);
CString Gf_ReadUserStringBack(LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault, int nMaxLength = 260);

int Gf_ReadSysInt(LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault);

int Gf_ReadIniInt(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, int nDefault);
CString Gf_ReadIniString(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszDefault,
                         int nMaxLength = 260);
BOOL Gf_WriteIniString(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszKey, LPCTSTR lpszValue);
