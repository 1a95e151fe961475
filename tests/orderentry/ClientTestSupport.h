#pragma once
// What the client tests share: a temporary program folder that is the
// current directory while it lives, the fixture folder, and a fixed clock.
#include "Clock.h"
#include "String.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <string>

namespace clienttest
{
// A fresh folder made the current directory; the previous one comes back and
// the folder is removed with everything in it at the end.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::wstring& Path() const { return m_folder.Wide(); }
    std::wstring File(const wchar_t* pszName) const { return m_folder.File(pszName); }
    // The same as a GBK text.
    CString FileText(const wchar_t* pszName) const;

private:
    tempfolder::TempFolder m_folder;
    std::wstring m_strPrevious;
};

using tempfolder::RemoveTree;
using testsupport::ReadWholeFile;
// The former name of ReadWholeFile, for tests written against it.
inline std::string ReadFileBytes(const std::wstring& strPath)
{
    return testsupport::ReadWholeFile(strPath);
}
// Writes the whole file; a failure fails the test.
void WriteFileBytes(const std::wstring& strPath, const std::string& strBytes);
bool FileExists(const std::wstring& strPath);
// A fixture of tests/orderentry/data.
std::wstring DataFile(const char* pszName);

// Installs a fixed clock for its lifetime.
class FixedClockScope
{
public:
    explicit FixedClockScope(const SYSTEMTIME& stUtc) : m_clock(stUtc) { AfxSetClockSource(&m_clock); }
    ~FixedClockScope() { AfxSetClockSource(nullptr); }
    CFixedClockSource& Clock() { return m_clock; }

private:
    CFixedClockSource m_clock;
};
}
