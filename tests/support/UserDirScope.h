#pragma once
// A user directory of the test's own: a new temporary folder, with the
// subfolders asked for, that is the terminal's user directory (g_szUserDir,
// with its closing backslash) while it lives; the previous one comes back and
// the folder is removed at the end. For the tests and benchmarks of the
// terminal's data (they link the model).
#include "TempFolder.h"
#include "WholeFile.h"
#include "TextConvert.h"
#include "UserDir.h"

#include <string.h>

#include <initializer_list>
#include <string>

namespace testsupport
{
// Writes Data\System\TitleGrp.dat under the directory strUserDir (no closing
// backslash): a list of no title groups, which the data managers read.
inline bool WriteEmptyTitleGroupFile(const std::wstring& strUserDir)
{
    static const unsigned char EMPTY_LIST[] = {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 'C', 'O',
                                               'b',  'L',  'i',  's',  't',  0x00, 0x00};
    ::CreateDirectoryW((strUserDir + L"\\Data").c_str(), NULL);
    ::CreateDirectoryW((strUserDir + L"\\Data\\System").c_str(), NULL);
    return WriteWholeFile(strUserDir + L"\\Data\\System\\TitleGrp.dat",
                          std::string(reinterpret_cast<const char*>(EMPTY_LIST), sizeof(EMPTY_LIST)));
}

class UserDirScope
{
public:
    explicit UserDirScope(const wchar_t* pszPrefix = L"user",
                          std::initializer_list<const wchar_t*> subfolders = {L"Data\\Quote", L"Data\\System"})
        : m_folder(pszPrefix)
    {
        memcpy(m_szOldUserDir, g_szUserDir, sizeof(m_szOldUserDir));
        for (const wchar_t* pszSubfolder : subfolders)
            m_folder.MakeDirs(pszSubfolder);
        const std::string strDir = Path() + "\\";
        strncpy(g_szUserDir, strDir.c_str(), sizeof(g_szUserDir) - 1);
        g_szUserDir[sizeof(g_szUserDir) - 1] = '\0';
    }
    ~UserDirScope() { memcpy(g_szUserDir, m_szOldUserDir, sizeof(m_szOldUserDir)); }
    UserDirScope(const UserDirScope&) = delete;
    UserDirScope& operator=(const UserDirScope&) = delete;

    bool IsValid() const { return m_folder.IsValid(); }
    const tempfolder::TempFolder& Folder() const { return m_folder; }
    // The directory without its closing backslash: GBK and wide.
    std::string Path() const { return AfxWideToGbk(m_folder.Wide().c_str()); }
    const std::wstring& Wide() const { return m_folder.Wide(); }
    // A path under the directory (relative, no leading backslash).
    std::string PathOf(const char* pszRelative) const { return Path() + "\\" + pszRelative; }
    std::wstring WidePathOf(const std::wstring& strRelative) const { return Wide() + L"\\" + strRelative; }
    // An empty title-group file, as the installation brings it (see
    // WriteEmptyTitleGroupFile).
    bool AddEmptyTitleGroupFile() const { return WriteEmptyTitleGroupFile(m_folder.Wide()); }

private:
    tempfolder::TempFolder m_folder;
    char m_szOldUserDir[MAX_PATH];
};
}
