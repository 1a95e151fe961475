#pragma once
// Settings in INI files: the private-profile functions of the system, called in
// their UTF-16 form with GBK conversion, so Chinese paths, sections, keys and
// values come through whatever the system's code page. New files are written
// by the system in its ANSI code page (GBK on the programs' machines).
//
// lpszFile should be a full path: a bare name means a file in the Windows folder.
#include "FrameworkDefs.h"
#include "String.h"

// The value of [lpszSection] lpszEntry, or lpszDefault (nullptr: empty) when
// the file, section or key is missing.
FWAPI CString AfxGetProfileStringFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry,
                                          LPCTSTR lpszDefault = nullptr);
// The value as a decimal integer (leading digits of the text; a negative value
// comes back as its UINT form), or nDefault when the key is missing.
FWAPI UINT AfxGetProfileIntFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
// Writes lpszValue; a nullptr value removes the key, a nullptr entry the whole
// section. The whole file is written anew beside the old one and moved over it
// (a crash never leaves it torn); lines not changed stay byte for byte. FALSE
// for a value with a line break (see CProfileFile). Writes made while a
// CProfileWriteScope of the file is open are written together when it ends.
FWAPI BOOL AfxWriteProfileStringToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
// Writes nValue in decimal.
FWAPI BOOL AfxWriteProfileIntToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
// A binary block kept as hex digits with a checksum byte (the system's struct
// form): reads exactly uSize bytes, FALSE when missing, of another size or damaged.
FWAPI BOOL AfxGetProfileStructFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPVOID lpStruct,
                                       UINT uSize);
FWAPI BOOL AfxWriteProfileStructToFile(LPCTSTR lpszFile, LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCVOID lpStruct,
                                       UINT uSize);
// Names of the sections of the file, or of the keys of one section, in file
// order: fills up to nMaxNames (pNames may be nullptr) and returns how many there are.
FWAPI int AfxGetProfileSectionNamesFromFile(LPCTSTR lpszFile, CString* pNames, int nMaxNames);
FWAPI int AfxGetProfileEntryNamesFromFile(LPCTSTR lpszFile, LPCTSTR lpszSection, CString* pNames, int nMaxNames);
