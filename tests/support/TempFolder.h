#pragma once
// A temporary folder of a test or a benchmark, removed with all it holds when
// it goes. Plain Win32 wide functions, so that the classes under test are not
// used to clean up after them.
#include <windows.h>

#include <string>

namespace tempfolder
{
// Removes the folder and everything below it, read-only files included.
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

// A new empty folder under the system's temporary folder, named after the
// prefix, the process, a counter and the tick count; its path ends without a
// backslash (empty when no folder could be made).
class TempFolder
{
public:
    explicit TempFolder(const wchar_t* pszPrefix)
    {
        static LONG s_nCounter = 0;
        wchar_t szTemp[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, szTemp);
        std::wstring strBase(szTemp, n);
        if (!strBase.empty() && strBase.back() == L'\\')
            strBase.pop_back();
        for (int nTry = 0; nTry < 100 && m_strDir.empty(); ++nTry)
        {
            std::wstring strDir = strBase + L"\\" + pszPrefix + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                  std::to_wstring(InterlockedIncrement(&s_nCounter)) + L"_" +
                                  std::to_wstring(GetTickCount());
            if (CreateDirectoryW(strDir.c_str(), NULL))
                m_strDir = strDir;
        }
    }
    ~TempFolder()
    {
        if (!m_strDir.empty())
            RemoveTree(m_strDir);
    }
    bool IsValid() const { return !m_strDir.empty(); }
    const std::wstring& Wide() const { return m_strDir; }

private:
    std::wstring m_strDir;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};
}
