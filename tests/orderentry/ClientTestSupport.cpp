#include "ClientTestSupport.h"

#include "TradeTestSupport.h"

#include <windows.h>

#include <vector>

namespace clienttest
{
ProgramFolder::ProgramFolder()
{
    WCHAR szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    static int s_nCount = 0;
    m_strPath = std::wstring(szTemp) + L"cantrel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++s_nCount);
    RemoveTree(m_strPath);
    CreateDirectoryW(m_strPath.c_str(), nullptr);
    std::vector<WCHAR> previous(32768, L'\0');
    GetCurrentDirectoryW((DWORD)previous.size(), previous.data());
    m_strPrevious = previous.data();
    SetCurrentDirectoryW(m_strPath.c_str());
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
