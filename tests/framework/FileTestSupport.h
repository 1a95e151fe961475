#pragma once
// Helpers of the file tests: a temporary folder per test, removed with all it
// holds, and raw file access through the wide Win32 functions (so the checks
// do not go through the classes under test).
#include "FrameworkDefs.h"
#include "String.h"
#include "TextConvert.h"

#include "TempFolder.h"

#include <string>

namespace filetest
{
inline std::wstring Wide(LPCTSTR lpsz)
{
    return AfxGbkToWide(lpsz);
}

using tempfolder::RemoveTree;

// A new empty folder under the system's temporary folder, with its path in GBK.
class TempDir
{
public:
    TempDir() : m_folder(L"fwfile"), m_strPath(m_folder.Wide().c_str()) {}
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool IsValid() const { return m_folder.IsValid(); }
    // The folder (GBK), without a trailing separator.
    const CString& Path() const { return m_strPath; }
    // A path inside the folder (GBK).
    CString operator()(LPCTSTR lpszName) const { return m_strPath + "\\" + lpszName; }
    const std::wstring& WidePath() const { return m_folder.Wide(); }

private:
    tempfolder::TempFolder m_folder;
    CString m_strPath;
};

// Whole content of a file through the Win32 API; false when it cannot be read.
inline bool ReadRaw(LPCTSTR lpszPath, std::string& strContent)
{
    HANDLE hFile = CreateFileW(Wide(lpszPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    strContent.clear();
    char buffer[4096];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, NULL) && dwRead > 0)
        strContent.append(buffer, dwRead);
    CloseHandle(hFile);
    return true;
}

inline bool WriteRaw(LPCTSTR lpszPath, const std::string& strContent)
{
    HANDLE hFile = CreateFileW(Wide(lpszPath).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD dwWritten = 0;
    BOOL bOk = strContent.empty() || WriteFile(hFile, strContent.data(), (DWORD)strContent.size(), &dwWritten, NULL);
    CloseHandle(hFile);
    return bOk && dwWritten == strContent.size();
}

inline bool Exists(LPCTSTR lpszPath)
{
    return GetFileAttributesW(Wide(lpszPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}
}
