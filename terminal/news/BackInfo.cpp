/*
 * Keeps background files on disk, one per goods, and handles the messages that refresh them. Code,
 * exchange, number and kind choose a path; the date of the file there goes into a request. A reply
 * is split into code and content, a page's leading date is checked, and the content replaces the
 * file with that date as its modification time. That stamp is what the date lookup later reads
 * back for a page, whereas a text file carries its date inside. Pages are turned into plain text
 * by a single forward scan. Nothing is remembered between calls except the files themselves.
 */
#include "BackInfo.h"

#include "GraphData.h"

#include "ProgramDirectory.h"
#include "TextConvert.h"

#include <ctype.h>
#include <string.h>

#include <string>

namespace
{
const char* const BACKINFO_FOLDERS[] = {"BACKSH", "BACKSZ", "BACKHK", "BACKQH"};
const int REPLY_HEAD = 10;
const int MIN_REPLY = 20;
const int MAX_REPLY_CODE = 11;
const int DATE_LENGTH = 10;
const int DATE_LINE = 7;         // the .txt line that carries the update time
// The label takes 8 bytes in GBK, so the date starts two bytes after its end.
const int DATE_OFFSET = 10;      // from the start of "更新时间" to the date
const int DATE_SOURCE_BYTES = 12; // "2003年05月06": year, 年, month, 月, day
// Seconds from 1601-01-01 to 1970-01-01.
const long long FILETIME_UNIX_OFFSET = 11644473600LL;

// Gives the last write time as UTC seconds since 1970. A missing path and a directory both give
// FALSE and leave nTime alone.
BOOL FileModified(LPCTSTR lpszPath, __time64_t& nTime)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(lpszPath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FALSE;
    // The file time counts 100-nanosecond ticks, so 10,000,000 make a second. For example,
    // 116444736000000000 ticks are 11644473600 seconds, which becomes 0 after the offset.
    ULONGLONG n = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    nTime = __time64_t(n / 10000000ULL) - FILETIME_UNIX_OFFSET;
    return TRUE;
}

// The date of a .txt copy: from its 7th line, within that line; FALSE when it has none.
BOOL TextFileDate(LPCTSTR lpszPath, char* pszDate)
{
    std::string strData;
    if (!Gf_ReadBackInfoFile(lpszPath, strData))
        return FALSE;
    size_t nStart = 0;
    // Six line feeds are passed, which leaves nStart on the first byte of the 7th line. A file
    // with fewer has no date.
    for (int nLine = 1; nLine < DATE_LINE; ++nLine)
    {
        nStart = strData.find('\n', nStart);
        if (nStart == std::string::npos)
            return FALSE;
        nStart++;
    }
    size_t nEnd = strData.find('\n', nStart);
    std::string strLine = strData.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    if (!strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    // The search starts at the second byte, so a label at the very start of the line is not found.
    size_t nAt = strLine.size() > 1 ? strLine.find("更新时间", 1) : std::string::npos;
    // All 12 date bytes must lie in this line, otherwise a short line would give a cut date.
    if (nAt == std::string::npos || nAt + DATE_OFFSET + DATE_SOURCE_BYTES > strLine.size())
        return FALSE;
    std::string strDate = strLine.substr(nAt + DATE_OFFSET, DATE_SOURCE_BYTES);
    // Each two-byte unit shrinks to one hyphen, so "2003年05月06" goes from 12 bytes to "2003-05-06"
    // with 10. A unit that is absent is skipped, and even 12 unchanged bytes fit the 13-byte
    // buffer with their zero.
    for (const char* pszUnit : {"年", "月"})
    {
        size_t nUnit = strDate.find(pszUnit);
        if (nUnit != std::string::npos)
            strDate.replace(nUnit, strlen(pszUnit), "-");
    }
    strncpy(pszDate, strDate.c_str(), BACKINFO_DATE_SIZE - 1);
    pszDate[BACKINFO_DATE_SIZE - 1] = '\0';
    return TRUE;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int nYear)
{
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

// ---- Pages as text --------------------------------------------------------------------------

struct NamedEntity
{
    const char* m_pszName;
    unsigned m_nCode;
};
// Names are matched with their case. Codes below 0x80 are output directly and the rest go through
// GBK conversion. "nbsp" is an ordinary space here, so it merges with the white space around it.
const NamedEntity NAMED_ENTITIES[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", ' '},      {"copy", 0xA9},     {"reg", 0xAE},      {"middot", 0xB7},   {"times", 0xD7},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"mdash", 0x2014},
    {"ndash", 0x2013},  {"hellip", 0x2026}, {"yen", 0xA5},      {"deg", 0xB0},
};

// Kept in lower case because the tag name is lowered before the comparison. Start and end tags
// both count.
const char* const BREAK_TAGS[] = {"br", "p", "div", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6"};
const char* const CELL_TAGS[] = {"td", "th"};

// Collects the output and collapses white space. A space is only remembered, then written when
// visible text follows, so runs become one space and no line starts or ends with one.
class CPageText
{
public:
    void Char(char ch)
    {
        if (ch == ' ')
        {
            m_bSpace = true;
            return;
        }
        Flush();
        m_strText.push_back(ch);
    }
    // Takes a double-byte character whole, so neither of its bytes is tested as a space.
    void Bytes(const char* p, size_t n)
    {
        Flush();
        m_strText.append(p, n);
    }
    void Space() { m_bSpace = true; }
    void Break()
    {
        // Dropping the pending space keeps it from appearing at the start of the next line.
        m_bSpace = false;
        // Breaks in a row (a block's end and the next one's start) make one; none at the start.
        if (m_strText.empty() || EndsWith("\r\n"))
            return;
        m_strText += "\r\n";
    }
    const std::string& Text() const { return m_strText; }

private:
    void Flush()
    {
        if (m_bSpace && !m_strText.empty() && !EndsWith("\r\n"))
            m_strText.push_back(' ');
        m_bSpace = false;
    }
    bool EndsWith(const char* psz) const
    {
        size_t n = strlen(psz);
        return m_strText.size() >= n && m_strText.compare(m_strText.size() - n, n, psz) == 0;
    }
    std::string m_strText;
    bool m_bSpace = false;
};

// Case-insensitive search of a lower-case needle in [nFrom, nLength).
int FindNoCase(const char* p, int nLength, int nFrom, const char* pszNeedle)
{
    const int n = (int)strlen(pszNeedle);
    // The bound keeps the whole needle inside nLength; a needle longer than what is left gives -1.
    for (int i = nFrom; i + n <= nLength; ++i)
    {
        int k = 0;
        while (k < n && tolower((unsigned char)p[i + k]) == pszNeedle[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

// A code point as GBK bytes; false when it is no character or GBK has none.
bool CodePointToGbk(unsigned long nCode, std::string& strOut)
{
    // Surrogate values are refused because alone they name no character.
    if (nCode == 0 || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return false;
    wchar_t wsz[3] = {};
    // Codes above the 16-bit range need two UTF-16 units. For example, 0x1F600 less 0x10000 is
    // 0xF600, giving 0xD83D and 0xDE00.
    if (nCode >= 0x10000)
    {
        nCode -= 0x10000;
        wsz[0] = wchar_t(0xD800 + (nCode >> 10));
        wsz[1] = wchar_t(0xDC00 + (nCode & 0x3FF));
    }
    else
    {
        wsz[0] = wchar_t(nCode);
    }
    char sz[8] = {};
    BOOL bDefault = FALSE;
    // The length -1 makes the result count the closing zero, so 1 means no character at all.
    // bDefault reports that a substitute was used because GBK lacks the character.
    int n = ::WideCharToMultiByte(936, 0, wsz, -1, sz, sizeof(sz), NULL, &bDefault);
    if (n <= 1 || bDefault)
        return false;
    strOut.assign(sz, n - 1);
    return true;
}

// The entity at p[i] ('&'); the bytes it stands for and its length, 0 when it is none.
int DecodeEntity(const char* p, int nLength, int i, std::string& strOut)
{
    // The semicolon must come after at most 10 name characters, so a bare '&' in running text
    // costs only a short look ahead.
    const int nMaxName = 10;
    int nEnd = -1;
    for (int k = i + 1; k < nLength && k <= i + 1 + nMaxName; ++k)
    {
        if (p[k] == ';')
        {
            nEnd = k;
            break;
        }
    }
    if (nEnd < 0 || nEnd == i + 1)
        return 0;
    std::string strName(p + i + 1, nEnd - i - 1);
    if (strName[0] == '#')
    {
        const bool bHex = strName.size() > 1 && (strName[1] == 'x' || strName[1] == 'X');
        const size_t nDigits = bHex ? 2 : 1;
        // "&#;" and "&#x;" have no digits and stay ordinary text.
        if (strName.size() <= nDigits)
            return 0;
        unsigned long nCode = 0;
        for (size_t k = nDigits; k < strName.size(); ++k)
        {
            int c = (unsigned char)strName[k];
            int nDigit = isdigit(c) ? c - '0' : bHex && isxdigit(c) ? tolower(c) - 'a' + 10 : -1;
            // Testing the range before each multiplication keeps nCode from overflowing, however
            // many digits follow. A last digit that takes it over the limit is caught by
            // CodePointToGbk.
            if (nDigit < 0 || nCode > 0x10FFFF)
                return 0;
            nCode = nCode * (bHex ? 16 : 10) + nDigit;
        }
        if (!CodePointToGbk(nCode, strOut))
            return 0;
        // The count covers '&' through ';'. For "&#x41;" nEnd is i + 5, so 6 bytes are used and
        // the text is "A".
        return nEnd - i + 1;
    }
    for (const NamedEntity& entity : NAMED_ENTITIES)
    {
        if (strName == entity.m_pszName)
        {
            if (entity.m_nCode < 0x80)
                strOut.assign(1, char(entity.m_nCode));
            else if (!CodePointToGbk(entity.m_nCode, strOut))
                return 0;
            return nEnd - i + 1;
        }
    }
    return 0;
}

bool IsOneOf(const std::string& strName, const char* const* ppszNames, size_t nNames)
{
    for (size_t k = 0; k < nNames; ++k)
    {
        if (strName == ppszNames[k])
            return true;
    }
    return false;
}
} // namespace

// ---- Files ----------------------------------------------------------------------------------

BOOL Gf_ReadBackInfoFile(LPCTSTR lpszPath, std::string& strData)
{
    // Others may read while we do, not write.
    HANDLE hFile = ::CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    LARGE_INTEGER size;
    // The limit keeps the size within a DWORD and an int. On FALSE the contents of strData must
    // not be used.
    BOOL bOk = ::GetFileSizeEx(hFile, &size) && size.QuadPart < 0x7FFFFFFF;
    if (bOk)
    {
        strData.resize((size_t)size.QuadPart);
        DWORD dwRead = 0;
        // An empty file succeeds without a read, and a read that delivers fewer bytes than the
        // size counts as failure.
        bOk = strData.empty() || (::ReadFile(hFile, &strData[0], (DWORD)strData.size(), &dwRead, NULL) &&
                                  dwRead == strData.size());
    }
    ::CloseHandle(hFile);
    return bOk;
}


// The order of the tests decides overlaps: exchange 11 is tested before kind 0, so such goods use
// BACKSZ whatever their kind. Exchange 3 with number 7 and kind 0 gives "3-7.htm" in BACKQH. The
// code must pass the file name check even there, although the name does not contain it.
BackInfoKind Gf_GetBackInfoPath(LPCTSTR lpszCode, BYTE byExchange, short nNumber, BYTE byKind, CString& strPath)
{
    strPath.Empty();
    const CString strDir = AfxGetProgramDirectory();
    const bool bSafe = Gf_IsSafeCodeForFileName(lpszCode);
    if (byKind == 1 && byExchange == 12 && bSafe)
        strPath.Format("%s\\BACKSH\\%s.txt", (LPCTSTR)strDir, lpszCode);
    else if (byKind == 1 && byExchange == 13 && bSafe)
        strPath.Format("%s\\BACKSZ\\%s.txt", (LPCTSTR)strDir, lpszCode);
    else if (byKind == 1 && byExchange == 14 && bSafe)
        strPath.Format("%s\\BACKHK\\%s.htm", (LPCTSTR)strDir, lpszCode);
    else if (byExchange == 11 && bSafe)
        strPath.Format("%s\\BACKSZ\\%s.htm", (LPCTSTR)strDir, lpszCode);
    else if (byKind == 0 && bSafe)
        strPath.Format("%s\\BACKQH\\%d-%d.htm", (LPCTSTR)strDir, (int)byExchange, (int)nNumber);
    if (strPath.IsEmpty())
        return BACKINFO_NONE;
    return strPath.Right(4) == ".txt" ? BACKINFO_TEXT : BACKINFO_PAGE;
}

void Gf_GetBackInfoDate(LPCTSTR lpszCode, char* pszDate, BYTE byExchange, short nNumber, BYTE byKind)
{
    const CString strDir = AfxGetProgramDirectory();
    // The results are ignored because the call also fails when the folder already exists.
    for (const char* pszFolder : BACKINFO_FOLDERS)
        ::CreateDirectoryA(strDir + "\\" + pszFolder, NULL);
    // Set before the lookup so that a goods without a path or a file leaves a valid text.
    strcpy(pszDate, BACKINFO_NO_DATE);
    CString strPath;
    switch (Gf_GetBackInfoPath(lpszCode, byExchange, nNumber, byKind, strPath))
    {
    case BACKINFO_PAGE:
    {
        __time64_t nTime = 0;
        if (FileModified(strPath, nTime))
        {
            CString strDate = CTime(nTime).Format("%Y-%m-%d");
            strncpy(pszDate, strDate, BACKINFO_DATE_SIZE - 1);
            pszDate[BACKINFO_DATE_SIZE - 1] = '\0';
        }
        break;
    }
    case BACKINFO_TEXT:
        if (!TextFileDate(strPath, pszDate))
            strcpy(pszDate, BACKINFO_NO_DATE);
        break;
    default:
        break;
    }
}

CTime& Gf_GetBackInfoFileTime(CTime& time, LPCTSTR lpszCode, BYTE byExchange, short nNumber, BYTE byKind)
{
    // Cleared first, so the caller's earlier value cannot survive a failed lookup.
    time = CTime(__time64_t(0));
    CString strPath;
    __time64_t nTime = 0;
    if (Gf_GetBackInfoPath(lpszCode, byExchange, nNumber, byKind, strPath) != BACKINFO_NONE &&
        FileModified(strPath, nTime))
        time = CTime(nTime);
    return time;
}

int Gf_BuildBackInfoRequest(LPCTSTR lpszCode, LPCTSTR lpszDate, char* pBuffer, int nSize)
{
    const int nCode = (int)strlen(lpszCode);
    // Two kind bytes, the code and its zero, ten date characters and a zero. A 6-character code
    // gives 2 + 7 + 11 = 20. The length stays the same for "Empty", which is why the buffer must
    // arrive zero-filled.
    const int nLength = nCode + 14;
    if (nSize < nLength)
        return 0;
    pBuffer[0] = (char)BACKINFO_REQUEST_KIND;
    pBuffer[1] = (char)BACKINFO_REQUEST_SUB;
    memcpy(pBuffer + 2, lpszCode, nCode);
    pBuffer[nCode + 2] = '\0';
    // The date field: ten characters and a zero ("Empty" and a zero, the rest unwritten).
    const size_t nDate = strnlen(lpszDate, DATE_LENGTH);
    memcpy(pBuffer + nCode + 3, lpszDate, nDate);
    pBuffer[nCode + 3 + nDate] = '\0';
    return nLength;
}

// Length and bytes must both match, so content that merely begins with these words is treated as
// new content.
BOOL BackInfoReply::IsUseLocal() const
{
    const int n = (int)strlen(BACKINFO_USE_LOCAL);
    return m_nContent == n && memcmp(m_pContent, BACKINFO_USE_LOCAL, n) == 0;
}

BOOL Gf_ParseBackInfoReply(const char* pReply, unsigned long nLength, BackInfoReply& reply)
{
    // The length test comes first because the later ones read bytes 0, 1 and 10.
    if (pReply == NULL || nLength < (unsigned long)MIN_REPLY || BYTE(pReply[0]) != BACKINFO_REQUEST_KIND ||
        BYTE(pReply[1]) != BACKINFO_REQUEST_SUB || pReply[REPLY_HEAD] == '\0')
        return FALSE;
    // The code: at most 11 characters and its zero, within the reply.
    const char* pCode = pReply + REPLY_HEAD;
    const size_t nRoom = nLength - REPLY_HEAD;
    // Looks at 12 bytes at most. A result of 12 means the code is too long, and a result equal to
    // nRoom means the reply ended before the code's zero.
    const size_t nCode = strnlen(pCode, nRoom < size_t(MAX_REPLY_CODE + 1) ? nRoom : size_t(MAX_REPLY_CODE + 1));
    if (nCode > size_t(MAX_REPLY_CODE) || nCode == nRoom)
        return FALSE;
    reply.m_strCode = CString(pCode, (int)nCode);
    // Points into the caller's buffer, so the reply must stay in memory as long as this result is
    // used. The code, in contrast, is copied.
    reply.m_pContent = pCode + nCode + 1;
    const size_t nContentRoom = nRoom - nCode - 1;
    // No closing zero is needed. If the code's zero is the reply's last byte, the room is 0 and
    // the content is empty.
    reply.m_nContent = (int)strnlen(reply.m_pContent, nContentRoom);
    return TRUE;
}

BOOL Gf_ParseBackInfoDate(const char* pContent, int nLength, int& nYear, int& nMonth, int& nDay)
{
    if (pContent == NULL || nLength < DATE_LENGTH)
        return FALSE;
    for (int i = 0; i < DATE_LENGTH; ++i)
    {
        // Positions 4 and 7 hold the hyphens, as in "2003-05-06"; the other eight must be digits.
        const bool bHyphen = i == 4 || i == 7;
        if (bHyphen ? pContent[i] != '-' : !isdigit((unsigned char)pContent[i]))
            return FALSE;
    }
    nYear = atoi(std::string(pContent, 4).c_str());
    nMonth = atoi(std::string(pContent + 5, 2).c_str());
    nDay = atoi(std::string(pContent + 8, 2).c_str());
    static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The outputs are already written here, so they mean something only when the result is TRUE.
    // An accepted year is never 0, the value that tells Gf_WriteBackInfoFile to skip the stamp.
    if (nYear < 1971 || nYear > 3000 || nMonth < 1 || nMonth > 12 || nDay < 1)
        return FALSE;
    // February gets 29 days in a leap year, so 2024-02-29 passes and 2023-02-29 fails.
    const int nDays = DAYS[nMonth - 1] + (nMonth == 2 && IsLeapYear(nYear) ? 1 : 0);
    return nDay <= nDays;
}

BOOL Gf_WriteBackInfoFile(LPCTSTR lpszPath, const char* pData, int nLength, int nYear, int nMonth, int nDay)
{
    const CString strWork = CString(lpszPath) + ".new";
    HANDLE hFile = ::CreateFileA(strWork, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD dwWritten = 0;
    BOOL bOk = nLength == 0 || (::WriteFile(hFile, pData, (DWORD)nLength, &dwWritten, NULL) &&
                                dwWritten == (DWORD)nLength);
    // The file was opened without sharing, so it must be closed before the move. CloseHandle
    // stands first in the expression so that it runs even after a failed write.
    bOk = ::CloseHandle(hFile) && bOk;
    if (!bOk || !::MoveFileExA(strWork, lpszPath, MOVEFILE_REPLACE_EXISTING))
    {
        ::DeleteFileA(strWork);
        return FALSE;
    }
    if (nYear != 0)
    {
        // The content's day at local midnight, set once the file is in place.
        const __time64_t nTime = CTime(nYear, nMonth, nDay, 0, 0, 0).GetTime();
        // The reverse of FileModified: seconds since 1970 go back to 100-nanosecond ticks since
        // 1601.
        const ULONGLONG n = ULONGLONG(nTime + FILETIME_UNIX_OFFSET) * 10000000ULL;
        FILETIME ft = {DWORD(n), DWORD(n >> 32)};
        HANDLE hStamp = ::CreateFileA(lpszPath, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        // The content is already in place, so a failure to open the file here leaves its time as
        // it is and the result stays TRUE.
        if (hStamp != INVALID_HANDLE_VALUE)
        {
            ::SetFileTime(hStamp, NULL, NULL, &ft);
            ::CloseHandle(hStamp);
        }
    }
    return TRUE;
}

// ---- Pages as text --------------------------------------------------------------------------

CString Gf_HtmlToText(const char* pHtml, int nLength)
{
    CPageText text;
    int i = 0;
    while (pHtml != NULL && i < nLength)
    {
        const unsigned char c = (unsigned char)pHtml[i];
        // Lead bytes are handled before everything else, so a second byte is never taken for
        // markup or white space.
        if (c >= 0x81 && c <= 0xFE)
        {
            // A double-byte character; a lead byte cut off at the end is dropped.
            if (i + 1 < nLength)
                text.Bytes(pHtml + i, 2);
            i += 2;
            continue;
        }
        if (c == '<')
        {
            const unsigned char next = i + 1 < nLength ? (unsigned char)pHtml[i + 1] : 0;
            // A '<' that cannot begin a tag is kept as text, as in "a < b".
            if (!(isalpha(next) || next == '/' || next == '!' || next == '?'))
            {
                text.Char('<');
                i++;
                continue;
            }
            if (FindNoCase(pHtml, nLength, i, "<!--") == i)
            {
                int nClose = FindNoCase(pHtml, nLength, i + 4, "-->");
                // An unclosed comment ends the text; what came before it is kept.
                if (nClose < 0)
                    break;
                i = nClose + 3;
                continue;
            }
            int nClose = i + 1;
            // In GBK a second byte is at least 0x40 and '>' is 0x3E, so this byte scan cannot stop
            // inside a character.
            while (nClose < nLength && pHtml[nClose] != '>')
                nClose++;
            if (nClose >= nLength)
                break; // a tag left open at the end
            int k = i + 1;
            const bool bEnd = pHtml[k] == '/';
            if (bEnd)
                k++;
            std::string strName;
            // The name ends at the first character that is no letter or digit, so "<BR/>" gives
            // "br". "<!DOCTYPE" gives an empty name and adds nothing to the text.
            while (k < nClose && isalnum((unsigned char)pHtml[k]))
                strName.push_back((char)tolower((unsigned char)pHtml[k++]));
            i = nClose + 1;
            if (!bEnd && (strName == "script" || strName == "style"))
            {
                // Only the matching end tag closes the block, so a '<' inside a script is not read
                // as markup.
                const std::string strEndTag = "</" + strName;
                int nEnd = FindNoCase(pHtml, nLength, i, strEndTag.c_str());
                if (nEnd < 0)
                    break;
                int nEndClose = nEnd;
                while (nEndClose < nLength && pHtml[nEndClose] != '>')
                    nEndClose++;
                // If the end tag has no '>', i passes nLength and the loop ends.
                i = nEndClose + 1;
                continue;
            }
            if (IsOneOf(strName, BREAK_TAGS, sizeof(BREAK_TAGS) / sizeof(BREAK_TAGS[0])))
                text.Break();
            else if (IsOneOf(strName, CELL_TAGS, sizeof(CELL_TAGS) / sizeof(CELL_TAGS[0])))
                text.Space();
            continue;
        }
        if (c == '&')
        {
            std::string strEntity;
            const int nUsed = DecodeEntity(pHtml, nLength, i, strEntity);
            if (nUsed > 0)
            {
                // Going through Char lets a decoded space merge with its neighbours. Bytes of a
                // GBK pair are never 0x20, so they pass unchanged.
                for (char ch : strEntity)
                    text.Char(ch);
                i += nUsed;
                continue;
            }
            text.Char('&');
            i++;
            continue;
        }
        // Line ends in the source count only as spacing; line breaks in the result come from tags.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0)
            text.Space();
        else
            text.Char((char)c);
        i++;
    }
    return CString(text.Text().data(), (int)text.Text().size());
}
