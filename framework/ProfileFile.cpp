/*
 * Holds an INI file as a list of lines, keeping their raw bytes, line ends and parsed section or
 * key, and edits that list in place. Load splits and parses the bytes, the Find methods turn names
 * into line indexes, SetString changes, inserts or erases lines, and Save joins everything again,
 * using raw bytes for lines that were not changed. The scopes at the end share one such object per
 * path through a map with a nesting count, so the first scope loads it, nested ones reuse it, and
 * the outermost one saves it.
 */
#include "ProfileFile.h"

#include "SafeFile.h"
#include "TextConvert.h"

#include <stdint.h>
#include <algorithm>
#include <map>

namespace
{
// The spaces the profile functions trim: the white space of Unicode and Ctrl-Z.
bool IsSpace(wchar_t ch)
{
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x1A || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

std::wstring Trim(const std::wstring& str)
{
    size_t nStart = 0, nEnd = str.size();
    while (nStart < nEnd && IsSpace(str[nStart]))
        ++nStart;
    while (nEnd > nStart && IsSpace(str[nEnd - 1]))
        --nEnd;
    return str.substr(nStart, nEnd - nStart);
}

bool SameName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    std::wstring la(a), lb(b);
    ::CharLowerBuffW(&la[0], (DWORD)la.size());
    ::CharLowerBuffW(&lb[0], (DWORD)lb.size());
    return la == lb;
}

std::wstring Wide(LPCTSTR lpsz)
{
    return lpsz != nullptr ? AfxGbkToWide(lpsz) : std::wstring();
}

CString Narrow(const std::wstring& str)
{
    std::string strGbk = AfxWideToGbk(str.c_str(), (int)str.size());
    return CString(strGbk.c_str(), (int)strGbk.size());
}

// The value as read: spaces around it and one pair of matching quotes off.
std::wstring ReadValue(const std::wstring& strValue)
{
    std::wstring str = Trim(strValue);
    // A lone quote is no pair, hence the length test. Spaces inside the quotes survive: "a " in
    // quotes reads as a with one space after it.
    if (str.size() >= 2 && (str[0] == L'"' || str[0] == L'\'') && str[str.size() - 1] == str[0])
        str = str.substr(1, str.size() - 2);
    return str;
}

// nEncoding takes the values of CProfileFile::Encoding: 0 ANSI, 1 UTF-8, 2 UTF-16. The UTF-16
// branch puts the low byte first, so 41 00 becomes 0x0041, and an odd last byte is left out of the
// text; Load still keeps it in strRaw.
std::wstring Decode(const char* p, size_t n, int nEncoding)
{
    std::wstring str;
    if (n == 0)
        return str;
    if (nEncoding == 2)
    {
        str.resize(n / 2);
        for (size_t i = 0; i < n / 2; i++)
            str[i] = (wchar_t)((unsigned char)p[2 * i] | ((unsigned char)p[2 * i + 1] << 8));
        return str;
    }
    const UINT nCodePage = nEncoding == 1 ? CP_UTF8 : CP_GBK;
    int nWide = ::MultiByteToWideChar(nCodePage, 0, p, (int)n, nullptr, 0);
    if (nWide <= 0)
        return str;
    str.resize((size_t)nWide);
    ::MultiByteToWideChar(nCodePage, 0, p, (int)n, &str[0], nWide);
    return str;
}

// One shared file and the number of CProfileWriteScope objects open on it; the entry is erased
// when the count returns to 0.
struct ScopeEntry
{
    CProfileFile file;
    int nDepth = 0;
};

// Open scopes by full path (without case).
std::map<std::wstring, ScopeEntry>& Scopes()
{
    // Entries of a std::map do not move, so a CProfileFile pointer handed out stays valid while
    // other scopes open and close, until its own entry is erased.
    static std::map<std::wstring, ScopeEntry> s_scopes;
    return s_scopes;
}

std::wstring ScopeKey(LPCTSTR lpszFile)
{
    std::wstring strPath = Wide(lpszFile);
    wchar_t szFull[1024];
    DWORD n = ::GetFullPathNameW(strPath.c_str(), 1024, szFull, nullptr);
    if (n > 0 && n < 1024)
        strPath.assign(szFull, n);
    if (!strPath.empty())
        ::CharLowerBuffW(&strPath[0], (DWORD)strPath.size());
    return strPath;
}
} // namespace

CProfileFile::CProfileFile() : m_nEncoding(encodingAnsi), m_bModified(FALSE), m_bReadable(TRUE) {}

BOOL CProfileFile::Load(LPCTSTR lpszPath)
{
    m_strPath = lpszPath != nullptr ? lpszPath : "";
    m_lines.clear();
    m_strMark.clear();
    m_nEncoding = encodingAnsi;
    m_bModified = FALSE;
    // Stays FALSE until the whole file is in, so each failing return below leaves an object that
    // Save refuses to write.
    m_bReadable = FALSE;

    std::string strBytes;
    HANDLE hFile = ::CreateFileW(AfxGbkToWide(m_strPath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        const DWORD dwError = ::GetLastError();
        // A missing file or folder counts as an empty file that may be written; another error,
        // such as a sharing violation, does not.
        m_bReadable = dwError == ERROR_FILE_NOT_FOUND || dwError == ERROR_PATH_NOT_FOUND;
        return m_bReadable;
    }
    LARGE_INTEGER size;
    BOOL bRead = ::GetFileSizeEx(hFile, &size) && size.QuadPart < (LONGLONG)256 * 1024 * 1024;
    if (bRead)
    {
        strBytes.resize((size_t)size.QuadPart);
        DWORD dwDone = 0;
        size_t nAt = 0;
        while (bRead && nAt < strBytes.size())
        {
            // A read of 0 bytes means the file became shorter after its size was taken; without
            // that test the loop would never end.
            bRead = ::ReadFile(hFile, &strBytes[nAt], (DWORD)(strBytes.size() - nAt), &dwDone, nullptr) && dwDone > 0;
            nAt += dwDone;
        }
        strBytes.resize(nAt);
    }
    ::CloseHandle(hFile);
    if (!bRead)
        return FALSE;

    size_t nStart = 0;
    int nUnit = 1;
    if (strBytes.size() >= 2 && (unsigned char)strBytes[0] == 0xFF && (unsigned char)strBytes[1] == 0xFE)
    {
        m_nEncoding = encodingUtf16;
        nStart = 2;
        nUnit = 2;
    }
    else if (strBytes.size() >= 3 && strBytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    {
        m_nEncoding = encodingUtf8;
        nStart = 3;
    }
    m_strMark = strBytes.substr(0, nStart);

    // Lines end at CR LF, LF or CR alone.
    auto unitAt = [&](size_t n) -> unsigned
    {
        if (nUnit == 1)
            return (unsigned char)strBytes[n];
        return n + 1 < strBytes.size() ? ((unsigned char)strBytes[n] | ((unsigned char)strBytes[n + 1] << 8)) : 0xFFFF;
    };
    // In the ANSI code page a lead byte takes the byte after it whatever it
    // is, a line break too, as the profile functions read it.
    auto isLead = [&](size_t n) { return m_nEncoding == encodingAnsi && ::IsDBCSLeadByteEx(CP_GBK, BYTE(strBytes[n])); };
    size_t nAt = nStart;
    while (nAt < strBytes.size())
    {
        size_t nEnd = nAt;
        while (nEnd < strBytes.size() && unitAt(nEnd) != '\r' && unitAt(nEnd) != '\n')
            nEnd += isLead(nEnd) ? 2 : nUnit;
        // A step of 2 can pass the end when the last byte is a lone lead byte or half a UTF-16
        // unit.
        if (nEnd > strBytes.size())
            nEnd = strBytes.size();
        size_t nNext = nEnd;
        if (nNext < strBytes.size())
        {
            const unsigned ch = unitAt(nNext);
            nNext += nUnit;
            if (ch == '\r' && nNext < strBytes.size() && unitAt(nNext) == '\n')
                nNext += nUnit;
        }
        if (nNext > strBytes.size())
            nNext = strBytes.size();
        Line line;
        // strRaw and strEnd together cover every byte from nAt to nNext: for "a=1\r\nb=2" the
        // first line takes bytes 0 to 2 and its end 3 to 4, the second 5 to 7 with an empty end.
        line.strRaw = strBytes.substr(nAt, nEnd - nAt);
        line.strEnd = strBytes.substr(nEnd, nNext - nEnd);
        line.strText = Decode(line.strRaw.data(), line.strRaw.size(), (int)m_nEncoding);
        line.bChanged = FALSE;
        Parse(line);
        m_lines.push_back(line);
        nAt = nNext;
    }
    m_bReadable = TRUE;
    return TRUE;
}

void CProfileFile::Parse(Line& line) const
{
    line.nKind = lineOther;
    line.strName.clear();
    line.strValue.clear();
    line.bHasValue = FALSE;
    const std::wstring str = Trim(line.strText);
    if (str.empty())
        return;
    if (str[0] == L'[')
    {
        // The last bracket closes the name, so "[a]b]" names a]b. With no closing bracket the line
        // falls through and is taken as a key.
        const size_t nClose = str.rfind(L']');
        if (nClose != std::wstring::npos)
        {
            line.nKind = lineSection;
            line.strName = str.substr(1, nClose - 1);
            return;
        }
    }
    // A comment is never a key.
    if (str[0] == L';')
        return;
    line.nKind = lineKey;
    // The first = splits, so "k=a=b" has the value a=b. A line without one is a key with no value:
    // it is listed by GetEntryNames, but GetString gives the default for it.
    const size_t nEqual = str.find(L'=');
    if (nEqual == std::wstring::npos)
    {
        line.strName = str;
        return;
    }
    line.strName = Trim(str.substr(0, nEqual));
    line.strValue = str.substr(nEqual + 1);
    line.bHasValue = TRUE;
}

size_t CProfileFile::FindSection(const std::wstring& strSection, size_t nFrom) const
{
    for (size_t i = nFrom; i < m_lines.size(); i++)
        if (m_lines[i].nKind == lineSection && SameName(m_lines[i].strName, strSection))
            return i;
    return SIZE_MAX;
}

// One past the last line of the section, so nHeader and the result form a range fit for erase; for
// the last section this is the line count.
size_t CProfileFile::SectionEnd(size_t nHeader) const
{
    size_t i = nHeader + 1;
    while (i < m_lines.size() && m_lines[i].nKind != lineSection)
        ++i;
    return i;
}

// nHeader must be the index of a real header, so callers test for SIZE_MAX first. Of several lines
// with the same name the first wins, and keys above the first header are never reached.
size_t CProfileFile::FindKey(size_t nHeader, const std::wstring& strKey) const
{
    const size_t nEnd = SectionEnd(nHeader);
    for (size_t i = nHeader + 1; i < nEnd; i++)
        if (m_lines[i].nKind == lineKey && SameName(m_lines[i].strName, strKey))
            return i;
    return SIZE_MAX;
}

CString CProfileFile::GetString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault, BOOL* pbFound) const
{
    if (pbFound != nullptr)
        *pbFound = FALSE;
    // Only the first section of a name counts, as with the profile functions.
    const std::wstring strSection = Trim(Wide(lpszSection)), strKey = Trim(Wide(lpszEntry));
    const size_t nHeader = FindSection(strSection);
    const size_t nKey = nHeader != SIZE_MAX ? FindKey(nHeader, strKey) : SIZE_MAX;
    if (nKey == SIZE_MAX || !m_lines[nKey].bHasValue)
        return CString(lpszDefault);
    if (pbFound != nullptr)
        *pbFound = TRUE;
    return Narrow(ReadValue(m_lines[nKey].strValue));
}

BOOL CProfileFile::IsStorableValue(LPCTSTR lpszValue)
{
    if (lpszValue == nullptr)
        return TRUE;
    // Bytes can be tested singly because the second byte of a GBK character is never CR or LF.
    for (const char* p = lpszValue; *p != '\0'; ++p)
        if (*p == '\r' || *p == '\n')
            return FALSE;
    return TRUE;
}

// nAt may equal the line count, which appends. The new line has no strRaw; bChanged makes Save
// encode strText instead, and Parse lets later searches find it.
void CProfileFile::InsertLine(size_t nAt, const std::wstring& strText)
{
    Line line;
    line.strText = strText;
    line.bChanged = TRUE;
    Parse(line);
    // The line before it needs an end of its own: CR LF, whose LF still ends
    // the line should a half character at its end take the CR.
    if (nAt > 0 && m_lines[nAt - 1].strEnd.empty())
        m_lines[nAt - 1].strEnd = Encode(L"\r\n");
    line.strEnd = LineEnd();
    m_lines.insert(m_lines.begin() + nAt, line);
}

BOOL CProfileFile::SetString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    if (lpszSection == nullptr)
        return FALSE;
    const std::wstring strSection = Trim(Wide(lpszSection));
    if (lpszEntry == nullptr)
    {
        for (size_t nHeader = FindSection(strSection); nHeader != SIZE_MAX; nHeader = FindSection(strSection, nHeader))
        {
            m_lines.erase(m_lines.begin() + nHeader, m_lines.begin() + SectionEnd(nHeader));
            m_bModified = TRUE;
        }
        return TRUE;
    }
    if (!IsStorableValue(lpszValue))
        return FALSE;
    const std::wstring strKey = Trim(Wide(lpszEntry));
    // Such a name would not read back as the same key: "a=b" splits at its first =, and "[k" with
    // a value holding ] would parse as a section.
    if (strKey.empty() || strKey.find(L'=') != std::wstring::npos || strKey[0] == L'[')
        return FALSE;
    size_t nHeader = FindSection(strSection);
    const size_t nKey = nHeader != SIZE_MAX ? FindKey(nHeader, strKey) : SIZE_MAX;
    if (lpszValue == nullptr)
    {
        // Every line of the key goes: a second one left behind would be read
        // in its place, and a change made once would be made again.
        for (size_t nAt = nKey; nAt != SIZE_MAX; nAt = FindKey(nHeader, strKey))
        {
            m_lines.erase(m_lines.begin() + nAt);
            m_bModified = TRUE;
        }
        return TRUE;
    }
    // Spaces before a value are never read back: they are not written.
    std::wstring strValue = Wide(lpszValue);
    size_t nSpaces = 0;
    while (nSpaces < strValue.size() && IsSpace(strValue[nSpaces]))
        ++nSpaces;
    strValue.erase(0, nSpaces);
    if (nKey != SIZE_MAX)
    {
        Line& line = m_lines[nKey];
        // A value that reads the same stays as written.
        if (line.bHasValue && ReadValue(line.strValue) == strValue)
            return TRUE;
        // The name keeps the spelling of the file, so setting size to 2 on "Size = 1" gives
        // "Size=2"; strEnd is not touched.
        line.strText = line.strName + L"=" + strValue;
        line.strRaw.clear();
        line.bChanged = TRUE;
        Parse(line);
        m_bModified = TRUE;
        return TRUE;
    }
    if (nHeader == SIZE_MAX)
    {
        InsertLine(m_lines.size(), L"[" + strSection + L"]");
        nHeader = m_lines.size() - 1;
    }
    // After the last line of the section that is not blank.
    size_t nAt = SectionEnd(nHeader);
    // Blank lines before the next header stay there: with the header at 4, a key at 5, a blank at
    // 6 and the next header at 7, nAt goes from 7 to 6.
    while (nAt > nHeader + 1 && Trim(m_lines[nAt - 1].strText).empty())
        --nAt;
    InsertLine(nAt, strKey + L"=" + strValue);
    m_bModified = TRUE;
    return TRUE;
}

int CProfileFile::GetSectionNames(CString* pNames, int nMaxNames) const
{
    int nCount = 0;
    for (const Line& line : m_lines)
    {
        if (line.nKind != lineSection)
            continue;
        if (pNames != nullptr && nCount < nMaxNames)
            pNames[nCount] = Narrow(line.strName);
        ++nCount;
    }
    return nCount;
}

int CProfileFile::GetEntryNames(LPCTSTR lpszSection, CString* pNames, int nMaxNames) const
{
    const std::wstring strSection = Trim(Wide(lpszSection));
    int nCount = 0;
    const size_t nHeader = FindSection(strSection);
    if (nHeader == SIZE_MAX)
        return 0;
    const size_t nEnd = SectionEnd(nHeader);
    for (size_t i = nHeader + 1; i < nEnd; i++)
    {
        if (m_lines[i].nKind != lineKey)
            continue;
        if (pNames != nullptr && nCount < nMaxNames)
            pNames[nCount] = Narrow(m_lines[i].strName);
        ++nCount;
    }
    return nCount;
}

std::string CProfileFile::Encode(const std::wstring& strText) const
{
    std::string str;
    if (m_nEncoding == encodingUtf16)
    {
        for (wchar_t ch : strText)
        {
            str += (char)(ch & 0xFF);
            str += (char)((ch >> 8) & 0xFF);
        }
        return str;
    }
    if (strText.empty())
        return str;
    const UINT nCodePage = m_nEncoding == encodingUtf8 ? CP_UTF8 : CP_GBK;
    const int n = ::WideCharToMultiByte(nCodePage, 0, strText.c_str(), (int)strText.size(), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return str;
    str.resize((size_t)n);
    ::WideCharToMultiByte(nCodePage, 0, strText.c_str(), (int)strText.size(), &str[0], n, nullptr, nullptr);
    return str;
}

std::string CProfileFile::LineEnd() const
{
    // The file's own line end; CR LF for a new file.
    for (const Line& line : m_lines)
        if (!line.bChanged && !line.strEnd.empty())
            return line.strEnd;
    // Encoded, because strEnd holds bytes: in a UTF-16 file this is 0D 00 0A 00.
    return Encode(L"\r\n");
}

BOOL CProfileFile::Save()
{
    // A file that could not be read is never replaced by what little is known of it.
    if (!m_bReadable)
        return FALSE;
    std::string strBytes = m_strMark;
    for (const Line& line : m_lines)
    {
        strBytes += line.bChanged ? Encode(line.strText) : line.strRaw;
        strBytes += line.strEnd;
    }
    const std::wstring strTarget = AfxGbkToWide(m_strPath);
    const CString strWork = Gf_WorkFilePath(m_strPath);
    const std::wstring strWorkWide = AfxGbkToWide(strWork);
    HANDLE hFile = ::CreateFileW(strWorkWide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    size_t nAt = 0;
    BOOL bWritten = TRUE;
    while (bWritten && nAt < strBytes.size())
    {
        DWORD dwDone = 0;
        bWritten = ::WriteFile(hFile, strBytes.data() + nAt, (DWORD)(strBytes.size() - nAt), &dwDone, nullptr) &&
                   dwDone > 0;
        nAt += dwDone;
    }
    if (bWritten)
    {
        // The profile functions keep a file read before until its time
        // changes: the new file is always later than the old one, even
        // within one tick of the file system's clock.
        FILETIME now, old;
        ::GetSystemTimeAsFileTime(&now);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (::GetFileAttributesExW(strTarget.c_str(), GetFileExInfoStandard, &data))
        {
            old = data.ftLastWriteTime;
            ULARGE_INTEGER nNow, nOld;
            nNow.LowPart = now.dwLowDateTime, nNow.HighPart = now.dwHighDateTime;
            nOld.LowPart = old.dwLowDateTime, nOld.HighPart = old.dwHighDateTime;
            if (nNow.QuadPart <= nOld.QuadPart)
            {
                // FILETIME counts steps of 100 ns, so this is one microsecond after the old time;
                // it also covers a clock set back.
                nNow.QuadPart = nOld.QuadPart + 10;
                now.dwLowDateTime = nNow.LowPart, now.dwHighDateTime = nNow.HighPart;
            }
        }
        ::SetFileTime(hFile, nullptr, nullptr, &now);
        // The bytes must reach the disk before the move, or a crash could leave the new file with
        // missing data. The handle allows no sharing, so it is closed before the replacing too.
        bWritten = ::FlushFileBuffers(hFile);
    }
    ::CloseHandle(hFile);
    if (!bWritten)
    {
        ::DeleteFileW(strWorkWide.c_str());
        return FALSE;
    }
    // On failure the changed flags and m_bModified stay set, so Save can be tried again.
    if (!Gf_ReplaceWithWorkFile(strWork, m_strPath))
        return FALSE;
    // What was written is now the file as read.
    for (Line& line : m_lines)
    {
        if (line.bChanged)
            line.strRaw = Encode(line.strText);
        line.bChanged = FALSE;
    }
    m_bModified = FALSE;
    return TRUE;
}

// ---- Write scopes ----------------------------------------------------------------------------------

CProfileFile* AfxGetProfileWriteScopeFile(LPCTSTR lpszFile)
{
    if (lpszFile == nullptr || Scopes().empty())
        return nullptr;
    auto it = Scopes().find(ScopeKey(lpszFile));
    return it != Scopes().end() ? &it->second.file : nullptr;
}

CProfileWriteScope::CProfileWriteScope(LPCTSTR lpszFile) : m_strFile(lpszFile), m_bOuter(FALSE)
{
    ScopeEntry& entry = Scopes()[ScopeKey(lpszFile)];
    // Only the step from 0 to 1 loads the file; a nested scope must not load again, or the changes
    // gathered so far would be lost.
    if (entry.nDepth++ == 0)
    {
        m_bOuter = TRUE;
        // A failed Load shows up later: Save refuses the file, so Commit returns FALSE once
        // something was changed.
        entry.file.Load(lpszFile);
    }
}

CProfileWriteScope::~CProfileWriteScope()
{
    // Commit finds the file through the map, so it must run before the entry can be erased. Its
    // result is lost here; a caller who has to know calls Commit first.
    Commit();
    auto it = Scopes().find(ScopeKey(m_strFile));
    if (it != Scopes().end() && --it->second.nDepth <= 0)
        Scopes().erase(it);
}

BOOL CProfileWriteScope::Commit()
{
    // A nested scope reports TRUE without writing: its changes reach the disk when the outermost
    // scope commits or ends.
    if (!m_bOuter)
        return TRUE;
    CProfileFile* pFile = AfxGetProfileWriteScopeFile(m_strFile);
    if (pFile == nullptr || !pFile->IsModified())
        return TRUE;
    return pFile->Save();
}
