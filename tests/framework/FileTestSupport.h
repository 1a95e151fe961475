#pragma once
// Helpers of the file tests: a temporary folder per test, removed with all it
// holds, and raw file access through the wide Win32 functions (so the checks
// do not go through the classes under test).
#include "FrameworkDefs.h"
#include "String.h"
#include "TextConvert.h"

#include <string>

namespace filetest
{
inline std::wstring Wide(LPCTSTR lpsz)
{
    return AfxGbkToWide(lpsz);
}

inline void RemoveTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &info);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring strName = info.cFileName;
            if (strName == L"." || strName == L"..")
                continue;
            std::wstring strPath = strDir + L"\\" + strName;
            SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strPath);
            else
                DeleteFileW(strPath.c_str());
        } while (FindNextFileW(hFind, &info));
        FindClose(hFind);
    }
    RemoveDirectoryW(strDir.c_str());
}

// A new empty folder under the system's temporary folder.
class TempDir
{
public:
    TempDir()
    {
        static LONG s_nCounter = 0;
        wchar_t szTemp[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, szTemp);
        std::wstring strBase(szTemp, n);
        if (!strBase.empty() && strBase.back() == L'\\')
            strBase.pop_back();
        for (int nTry = 0; nTry < 100; ++nTry)
        {
            std::wstring strDir = strBase + L"\\fwfile_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                  std::to_wstring(InterlockedIncrement(&s_nCounter)) + L"_" +
                                  std::to_wstring(GetTickCount());
            if (CreateDirectoryW(strDir.c_str(), NULL))
            {
                m_strDir = strDir;
                break;
            }
        }
        m_strPath = CString(m_strDir.c_str());
    }
    ~TempDir()
    {
        if (!m_strDir.empty())
            RemoveTree(m_strDir);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool IsValid() const { return !m_strDir.empty(); }
    // The folder (GBK), without a trailing separator.
    const CString& Path() const { return m_strPath; }
    // A path inside the folder (GBK).
    CString operator()(LPCTSTR lpszName) const { return m_strPath + "\\" + lpszName; }
    const std::wstring& WidePath() const { return m_strDir; }

private:
    std::wstring m_strDir;
    CString m_strPath;
};

// Whole content of a file through the Win32 API; false when it cannot be read.
inline bool ReadRaw(LPCTSTR lpszPath, std::string& strContent)
{
    HANDLE hFile = CreateFileW(Wide(lpszPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               NULL, OPEN_EXISTING, 0, NULL);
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
    BOOL bOk = strContent.empty() ||
               WriteFile(hFile, strContent.data(), (DWORD)strContent.size(), &dwWritten, NULL);
    CloseHandle(hFile);
    return bOk && dwWritten == strContent.size();
}

inline bool Exists(LPCTSTR lpszPath)
{
    return GetFileAttributesW(Wide(lpszPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}
}
