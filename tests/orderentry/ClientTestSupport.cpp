#include "ClientTestSupport.h"

#include "TradeTestSupport.h"

#include <windows.h>

#include <vector>

namespace clienttest
{
std::wstring NewTempFolder(const wchar_t* pszPrefix)
{
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    static int s_nCount = 0;
    const std::wstring strPath =
        std::wstring(szTemp) + pszPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++s_nCount);
    // A folder left by an earlier run of the same process id starts empty again.
    RemoveTree(strPath);
    if (!CreateDirectoryW(strPath.c_str(), nullptr))
        ADD_FAILURE() << "cannot make the temporary folder";
    return strPath;
}

ProgramFolder::ProgramFolder() : m_strPath(NewTempFolder(L"cantrel-"))
{
    std::vector<WCHAR> previous(32768, L'\0');
    GetCurrentDirectoryW((DWORD)previous.size(), previous.data());
    m_strPrevious = previous.data();
    if (!SetCurrentDirectoryW(m_strPath.c_str()))
        ADD_FAILURE() << "cannot enter the program folder";
}

ProgramFolder::~ProgramFolder()
{
    SetCurrentDirectoryW(m_strPrevious.c_str());
    RemoveTree(m_strPath);
}

CString ProgramFolder::FileText(const wchar_t* pszName) const
{
    return CString(File(pszName).c_str());
}

void RemoveTree(const std::wstring& strPath)
{
    WIN32_FIND_DATAW fd;
    HANDLE hFind = FindFirstFileW((strPath + L"\\*").c_str(), &fd);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            const std::wstring strName = fd.cFileName;
            if (strName == L"." || strName == L"..")
                continue;
            const std::wstring strChild = strPath + L"\\" + strName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strChild);
            else
            {
                SetFileAttributesW(strChild.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(strChild.c_str());
            }
        } while (FindNextFileW(hFind, &fd));
        FindClose(hFind);
    }
    RemoveDirectoryW(strPath.c_str());
}

std::string ReadFileBytes(const std::wstring& strPath)
{
    return tradetest::ReadWholeFile(strPath);
}

void WriteFileBytes(const std::wstring& strPath, const std::string& strBytes)
{
    tradetest::WriteWholeFile(strPath, strBytes);
}

bool FileExists(const std::wstring& strPath)
{
    const DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring DataFile(const char* pszName)
{
    return tradetest::DosPath(std::string(ORDERENTRY_TEST_DATA) + "/" + pszName);
}
}
