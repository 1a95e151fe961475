#pragma once
// A temporary folder of a test or a benchmark, removed with all it holds when
// it goes. Plain Win32 wide functions, so that the classes under test are not
// used to clean up after them.
#include <windows.h>

#include <string>

namespace tempfolder
{
// Removes the folder and everything below it, read-only files included.
void RemoveTree(const std::wstring& strDir);

// A new empty folder under the system's temporary folder, named after the
// prefix, the process, a counter and the tick count; its path ends without a
// backslash (empty when no folder could be made).
class TempFolder
{
public:
    explicit TempFolder(const wchar_t* pszPrefix);
    ~TempFolder();
    bool IsValid() const { return !m_strDir.empty(); }
    const std::wstring& Wide() const { return m_strDir; }
    // A path inside the folder.
    std::wstring File(const wchar_t* pszName) const { return m_strDir + L"\\" + pszName; }
    // Makes the folders of a relative path ("Data\System").
    void MakeDirs(const std::wstring& strRelative) const;

private:
    std::wstring m_strDir;
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};
}
