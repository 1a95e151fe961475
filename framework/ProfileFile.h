#pragma once
// A settings (INI) file held whole in memory: read once, changed key by key,
// and written back as one file through a work file moved over it, so a crash
// while saving leaves the old file or the new one, never a torn one. Lines it
// does not change are written back byte for byte, in the file's own encoding
// (the system's ANSI code page, UTF-8 or UTF-16 with their marks). Names are
// matched as the profile functions match them: without case, with the spaces
// around them ignored; a value read loses the spaces and the quotes around it.
#include "FrameworkDefs.h"
#include "String.h"

#include <string>
#include <vector>

class FWAPI CProfileFile
{
public:
    CProfileFile();

    // Reads the file; a missing file is an empty one. FALSE when it exists
    // but cannot be read (nothing is held then).
    BOOL Load(LPCTSTR lpszPath);
    const CString& GetPath() const { return m_strPath; }

    // The value, or lpszDefault (nullptr: empty) when the section or key is missing.
    CString GetString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr,
                      BOOL* pbFound = nullptr) const;
    // Sets a value: a nullptr value removes the key (every line of it in the
    // section that reads see), a nullptr entry every section of that name. Spaces before the value are dropped (they are
    // never read back); FALSE for a value with a line break, which would
    // become lines of its own.
    BOOL SetString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    // Names in file order: fills up to nMaxNames (pNames may be nullptr), returns how many there are.
    int GetSectionNames(CString* pNames, int nMaxNames) const;
    int GetEntryNames(LPCTSTR lpszSection, CString* pNames, int nMaxNames) const;

    BOOL IsModified() const { return m_bModified; }
    // Writes the whole file through a work file moved over it; FALSE, and
    // the file as it was, when that fails.
    BOOL Save();

    // A value the file can hold: no line break inside it.
    static BOOL IsStorableValue(LPCTSTR lpszValue);

private:
    enum Encoding
    {
        encodingAnsi,
        encodingUtf8,
        encodingUtf16
    };
    enum LineKind
    {
        lineOther, // blank, comment or a key line before any section
        lineSection,
        lineKey
    };
    struct Line
    {
        std::string strRaw;  // the bytes as read (empty for a new or changed line)
        std::string strEnd;  // the line end as read
        std::wstring strText;
        BOOL bChanged;
        LineKind nKind;
        std::wstring strName;  // section or key name
        std::wstring strValue; // key value, spaces and quotes kept
        BOOL bHasValue;
    };

    void Parse(Line& line) const;
    // First line of every section of that name; SIZE_MAX when none.
    size_t FindSection(const std::wstring& strSection, size_t nFrom = 0) const;
    size_t SectionEnd(size_t nHeader) const;
    size_t FindKey(size_t nHeader, const std::wstring& strKey) const;
    void InsertLine(size_t nAt, const std::wstring& strText);
    std::string Encode(const std::wstring& strText) const;
    std::string LineEnd() const;

    CString m_strPath;
    Encoding m_nEncoding;
    std::string m_strMark; // the byte-order mark read
    std::vector<Line> m_lines;
    BOOL m_bModified;
    BOOL m_bReadable; // FALSE when the file exists but could not be read
};

// While a scope lives, writes to its file through the profile functions are
// gathered in memory (and reads of that file see them); they are written as
// one file when the scope commits or ends. Scopes of one file nest: the
// outermost writes. For settings saved as one change (a list and its count).
class FWAPI CProfileWriteScope
{
public:
    explicit CProfileWriteScope(LPCTSTR lpszFile);
    ~CProfileWriteScope();
    // Writes what was gathered; FALSE when the file could not be written.
    BOOL Commit();

private:
    CProfileWriteScope(const CProfileWriteScope&) = delete;
    CProfileWriteScope& operator=(const CProfileWriteScope&) = delete;
    CString m_strFile;
    BOOL m_bOuter;
};

// The file held by an open scope of that path, or nullptr.
FWAPI CProfileFile* AfxGetProfileWriteScopeFile(LPCTSTR lpszFile);
