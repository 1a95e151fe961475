/*
 * Tests, makes and removes folders for the login library. Each public function turns its GBK path
 * into a wide one before it calls Windows; Gf_DeleteDirectoryTree then hands over to the recursive
 * DeleteTree.
 */
#include "PortvaleFiles.h"

#include "TextConvert.h"

#include <string>

namespace
{
// Works depth first, because Windows removes only empty folders. Single failures are not reported;
// the final look at the folder decides the result, so one locked file gives FALSE after the rest
// has gone.
BOOL DeleteTree(const std::wstring& strDir)
{
    WIN32_FIND_DATAW info;
    HANDLE hFind = ::FindFirstFileW((strDir + L"\\*").c_str(), &info);
    if (hFind != INVALID_HANDLE_VALUE)
    {
        do
        {
            std::wstring strName = info.cFileName;
            // In a do-while loop "continue" jumps to the FindNextFileW condition, so the search
            // still moves on. Without this test the recursion would enter the folder itself and
            // its parent.
            if (strName == L"." || strName == L"..")
                continue;
            std::wstring strPath = strDir + L"\\" + strName;
            ::SetFileAttributesW(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A link to a folder is removed itself, not followed.
            if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
                DeleteTree(strPath);
            else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                ::RemoveDirectoryW(strPath.c_str());
            else
                ::DeleteFileW(strPath.c_str());
        } while (::FindNextFileW(hFind, &info));
        ::FindClose(hFind);
    }
    ::RemoveDirectoryW(strDir.c_str());
    return ::GetFileAttributesW(strDir.c_str()) == INVALID_FILE_ATTRIBUTES;
}
} // namespace

BOOL Gf_DirectoryExists(LPCTSTR lpszPath)
{
    DWORD dwAttributes = ::GetFileAttributesW(AfxGbkToWide(lpszPath).c_str());
    return dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

BOOL Gf_PathExists(LPCTSTR lpszPath)
{
    return ::GetFileAttributesW(AfxGbkToWide(lpszPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

BOOL Gf_MakeDirectory(LPCTSTR lpszPath)
{
    // Fails when the folder already exists or its parent does not, so callers test for existence
    // first.
    return ::CreateDirectoryW(AfxGbkToWide(lpszPath).c_str(), NULL);
}

BOOL Gf_DeleteDirectoryTree(LPCTSTR lpszPath)
{
    std::wstring strDir = AfxGbkToWide(lpszPath);
    // DeleteTree adds its own separator, so trailing ones are cut; a path made only of separators
    // ends up empty and is refused.
    while (!strDir.empty() && (strDir.back() == L'\\' || strDir.back() == L'/'))
        strDir.pop_back();
    if (strDir.empty())
        return FALSE;
    return DeleteTree(strDir);
}
