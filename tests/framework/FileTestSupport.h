#pragma once
// Helpers of the file tests: a temporary folder per test, removed with all it
// holds, and raw file access through the wide Win32 functions (so the checks
// do not go through the classes under test).
#include "FrameworkDefs.h"
#include "String.h"
#include "TextConvert.h"

#include "TempFolder.h"
#include "WholeFile.h"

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
    return testsupport::ReadWholeFile(Wide(lpszPath), strContent);
}

inline bool WriteRaw(LPCTSTR lpszPath, const std::string& strContent)
{
    return testsupport::WriteWholeFile(Wide(lpszPath), strContent);
}

inline bool Exists(LPCTSTR lpszPath)
{
    return GetFileAttributesW(Wide(lpszPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}
}
