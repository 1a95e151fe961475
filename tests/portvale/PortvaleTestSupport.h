#pragma once
// Helpers of the login library's tests: a temporary program folder that is
// also the program directory and the current directory, a recording stand-in
// for the login windows, and the folder checks the tests make.
#include "LoginWindows.h"
#include "ProgramDirectory.h"
#include "TextConvert.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <string>
#include <vector>

namespace portvaletest
{
using wholefile::ReadWholeFile;
using wholefile::WriteWholeFile;

inline bool PathExists(const std::wstring& strPath)
{
    return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool IsDirectory(const std::wstring& strPath)
{
    DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline std::wstring Wide(const char* pszGbk)
{
    return AfxGbkToWide(pszGbk);
}

inline std::vector<BYTE> Bytes(const std::string& str)
{
    return std::vector<BYTE>(str.begin(), str.end());
}

// Names directly below a folder ("." and ".." left out), in the order found.
inline std::vector<std::wstring> FolderEntries(const std::wstring& strDir)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW info;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &info);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        std::wstring strName = info.cFileName;
        if (strName != L"." && strName != L"..")
            names.push_back(strName);
    } while (FindNextFileW(hFind, &info));
    FindClose(hFind);
    return names;
}

// Copies a folder tree (the user-data copy the login windows do).
inline bool CopyTree(const std::wstring& strDest, const std::wstring& strSource)
{
    for (const std::wstring& strName : FolderEntries(strSource))
    {
        const std::wstring strFrom = strSource + L"\\" + strName;
        const std::wstring strTo = strDest + L"\\" + strName;
        if (IsDirectory(strFrom))
        {
            if (!CreateDirectoryW(strTo.c_str(), NULL) || !CopyTree(strTo, strFrom))
                return false;
        }
        else if (!CopyFileW(strFrom.c_str(), strTo.c_str(), FALSE))
        {
            return false;
        }
    }
    return true;
}

// The current directory for a scope.
class CurrentDirectoryScope
{
public:
    explicit CurrentDirectoryScope(const std::wstring& strDir)
    {
        wchar_t szOld[MAX_PATH] = {};
        DWORD nLength = GetCurrentDirectoryW(MAX_PATH, szOld);
        m_strOld.assign(szOld, nLength < MAX_PATH ? nLength : 0);
        m_bSet = SetCurrentDirectoryW(strDir.c_str()) != FALSE;
    }
    ~CurrentDirectoryScope()
    {
        if (!m_strOld.empty())
            SetCurrentDirectoryW(m_strOld.c_str());
    }
    bool IsSet() const { return m_bSet; }

private:
    std::wstring m_strOld;
    bool m_bSet = false;
};

// A temporary program folder, made the program directory and the current
// directory while it lives, removed afterwards.
class ProgramFolder
{
public:
    ProgramFolder()
        : m_folder(L"portvale"), m_strPath(AfxWideToGbk(m_folder.Wide().c_str())), m_programDir(m_strPath.c_str()),
          m_current(m_folder.Wide())
    {
    }
    bool IsValid() const { return m_folder.IsValid() && m_current.IsSet(); }
    const std::wstring& Wide() const { return m_folder.Wide(); }
    // GBK (ASCII in practice), without a closing backslash.
    const std::string& Path() const { return m_strPath; }
    std::wstring operator/(const std::wstring& strRelative) const { return Wide() + L"\\" + strRelative; }

    // Makes the folders of a relative path ("Data\System").
    void MakeDirs(const std::wstring& strRelative) const
    {
        std::wstring strPath = Wide();
        size_t nStart = 0;
        while (nStart <= strRelative.size())
        {
            size_t nEnd = strRelative.find(L'\\', nStart);
            if (nEnd == std::wstring::npos)
                nEnd = strRelative.size();
            strPath += L"\\" + strRelative.substr(nStart, nEnd - nStart);
            CreateDirectoryW(strPath.c_str(), NULL);
            nStart = nEnd + 1;
        }
    }
    bool Write(const std::wstring& strRelative, const std::string& strContent) const
    {
        return WriteWholeFile(*this / strRelative, Bytes(strContent));
    }

private:
    tempfolder::TempFolder m_folder;
    std::string m_strPath;
    CProgramDirectoryScope m_programDir;
    CurrentDirectoryScope m_current;
};

// The login windows as a recorder: every user-data copy asked for, answered
// with m_nResult (really copying the tree for 1).
class RecordingLoginWindows : public ILoginWindows
{
public:
    struct Copy
    {
        std::string m_strDest;
        std::string m_strSource;
    };
    std::vector<Copy> m_copies;
    int m_nResult = 1;

    int CopyUserData(const CString& strDestDir, const CString& strSourceDir) override
    {
        m_copies.push_back(Copy{std::string(strDestDir), std::string(strSourceDir)});
        if (m_nResult == 1 && !CopyTree(AfxGbkToWide(strDestDir), AfxGbkToWide(strSourceDir)))
            return 2;
        return m_nResult;
    }
};

// Installs login windows for a scope.
class LoginWindowsScope
{
public:
    explicit LoginWindowsScope(ILoginWindows* pWindows) : m_pPrevious(Gf_SetLoginWindows(pWindows)) {}
    ~LoginWindowsScope() { Gf_SetLoginWindows(m_pPrevious); }

private:
    ILoginWindows* m_pPrevious;
};

// The module's folder, where the libraries lie beside the test program.
inline std::wstring BesideProgram(const wchar_t* pszName)
{
    wchar_t szPath[MAX_PATH] = {};
    DWORD nLength = GetModuleFileNameW(NULL, szPath, MAX_PATH);
    std::wstring strPath(szPath, nLength);
    return strPath.substr(0, strPath.find_last_of(L"\\/") + 1) + pszName;
}
}
