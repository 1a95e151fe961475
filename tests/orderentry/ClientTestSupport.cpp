/*
 * Runs a client test inside a temporary folder and writes, checks and locates its files. A setup
 * failure is recorded without stopping the constructor.
 */
#include "ClientTestSupport.h"

#include "TradeTestSupport.h"

#include <windows.h>

#include <vector>

namespace clienttest
{
ProgramFolder::ProgramFolder() : m_folder(L"cantrel")
{
    if (!m_folder.IsValid())
        ADD_FAILURE() << "cannot make the temporary folder";
    std::vector<WCHAR> previous(32768, L'\0');
    GetCurrentDirectoryW((DWORD)previous.size(), previous.data());
    m_strPrevious = previous.data();
    if (!SetCurrentDirectoryW(m_folder.Wide().c_str()))
        ADD_FAILURE() << "cannot enter the program folder";
}

// The body runs before m_folder is destroyed, so the process has left the folder by then; Windows
// does not remove a current directory.
ProgramFolder::~ProgramFolder()
{
    SetCurrentDirectoryW(m_strPrevious.c_str());
}

CString ProgramFolder::FileText(const wchar_t* pszName) const
{
    return CString(File(pszName).c_str());
}

void WriteFileBytes(const std::wstring& strPath, const std::string& strBytes)
{
    // ASSERT_TRUE returns from this function only, so the caller's test runs on after a failed
    // write.
    ASSERT_TRUE(testsupport::WriteWholeFile(strPath, strBytes)) << "cannot write the file";
}

bool FileExists(const std::wstring& strPath)
{
    const DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
    // A directory of that name counts as no file.
    return dwAttributes != INVALID_FILE_ATTRIBUTES && !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring DataFile(const char* pszName)
{
    return tradetest::DosPath(std::string(ORDERENTRY_TEST_DATA) + "/" + pszName);
}
}
