/*
 * Lists matching files with one entry of look-ahead. FindFile opens the search and keeps the first
 * match as the next entry; FindNextFile makes that entry the current one and fetches another, so
 * its result tells whether a further file exists. Name, size, times and attributes are read from
 * the current entry, so they are empty, zero or FALSE until FindNextFile has run once.
 */
#include "FileFind.h"
#include "File.h"
#include "TextConvert.h"

#include <string.h>
#include <string>

namespace
{
// 100-nanosecond ticks between 1601, where FILETIME starts, and 1970, where CTime starts.
const ULONGLONG FILETIME_UNIX_EPOCH = 116444736000000000ULL;
const LONGLONG FILETIME_TICKS_PER_SECOND = 10000000LL;

BOOL FileTimeToTime(const FILETIME& fileTime, CTime& refTime)
{
    ULONGLONG nTicks = ((ULONGLONG)fileTime.dwHighDateTime << 32) | fileTime.dwLowDateTime;
    // For a time before 1970 the unsigned subtraction wraps, and the cast turns the result into
    // the right negative difference.
    LONGLONG nDiff = (LONGLONG)(nTicks - FILETIME_UNIX_EPOCH);
    LONGLONG nSeconds = nDiff / FILETIME_TICKS_PER_SECOND;
    // Division cuts toward zero, so times before 1970 need a step down: -5000000 ticks give 0 with
    // a remainder and become -1, the last second of 1969.
    if (nDiff < 0 && nDiff % FILETIME_TICKS_PER_SECOND != 0)
        --nSeconds;
    refTime = CTime((__time64_t)nSeconds);
    return TRUE;
}

// GBK form of a found name. A name with characters that GBK lacks cannot be
// opened through a GBK path: its short (8.3) name is used then, when there is one.
CString FoundName(const WIN32_FIND_DATAW& info)
{
    BOOL bLost = FALSE;
    // With no output buffer this only measures the text and reports in bLost whether a character
    // had to be replaced.
    int nBytes = WideCharToMultiByte(CP_GBK, 0, info.cFileName, -1, NULL, 0, NULL, &bLost);
    if (bLost && info.cAlternateFileName[0] != L'\0')
        return CString(info.cAlternateFileName);
    // The count includes the closing zero, so 0 means that the conversion failed, not that the
    // name is empty.
    if (nBytes <= 0)
        return CString();
    return CString(info.cFileName);
}

}

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() : m_hContext(NULL), m_bHaveFound(FALSE), m_bHaveNext(FALSE)
{
    memset(&m_foundInfo, 0, sizeof(m_foundInfo));
    memset(&m_nextInfo, 0, sizeof(m_nextInfo));
}

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_hContext != NULL)
    {
        FindClose(m_hContext);
        m_hContext = NULL;
    }
    m_bHaveFound = FALSE;
    m_bHaveNext = FALSE;
    m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD dwUnused)
{
    Close();
    if (pstrName == NULL || *pstrName == '\0')
        pstrName = "*.*";
    std::wstring strWide = AfxGbkToWide(pstrName);
    HANDLE hFind = FindFirstFileW(strWide.c_str(), &m_nextInfo);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hContext = hFind;
    // m_bHaveFound stays FALSE: the first match is waiting but not yet current.
    m_bHaveNext = TRUE;

    // The root is the absolute folder of the pattern, with its separator.
    std::wstring strFull;
    // The first call returns the size with the closing zero, the second the length without it: 14,
    // then 13 for "C:\Data\*.txt". A second result that is not smaller means the path no longer
    // fits, and the pattern itself is used instead.
    DWORD nLength = GetFullPathNameW(strWide.c_str(), 0, NULL, NULL);
    if (nLength > 0)
    {
        strFull.assign(nLength, L'\0');
        DWORD nCopied = GetFullPathNameW(strWide.c_str(), nLength, &strFull[0], NULL);
        strFull.resize(nCopied < nLength ? nCopied : 0);
    }
    CString strPath = strFull.empty() ? CString(pstrName) : CString(strFull.c_str(), (int)strFull.size());
    m_strRoot = strPath.Left(AfxPathNameStart(strPath));
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_hContext == NULL || !m_bHaveNext)
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // The copy must come before the fetch overwrites m_nextInfo. With files a and b, the first
    // call makes a current and returns TRUE, the second makes b current and returns FALSE; a third
    // returns FALSE and leaves b current.
    m_foundInfo = m_nextInfo;
    m_bHaveFound = TRUE;
    m_bHaveNext = ::FindNextFileW(m_hContext, &m_nextInfo);
    return m_bHaveNext;
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_bHaveFound)
        return 0;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    return ((ULONGLONG)m_foundInfo.nFileSizeHigh << 32) | m_foundInfo.nFileSizeLow;
}

CString CFileFind::GetFileName() const
{
    if (!m_bHaveFound)
        return CString();
    return FoundName(m_foundInfo);
}

CString CFileFind::GetFilePath() const
{
    if (!m_bHaveFound)
        return CString();
    return m_strRoot + GetFileName();
}

CString CFileFind::GetFileTitle() const
{
    return AfxPathTitle(GetFileName());
}

CString CFileFind::GetFileURL() const
{
    if (!m_bHaveFound)
        return CString();
    CString strURL = "file://";
    strURL += GetFilePath();
    return strURL;
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_bHaveFound || pTimeStamp == NULL)
        return FALSE;
    *pTimeStamp = m_foundInfo.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    if (!m_bHaveFound || pTimeStamp == NULL)
        return FALSE;
    *pTimeStamp = m_foundInfo.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    if (!m_bHaveFound || pTimeStamp == NULL)
        return FALSE;
    *pTimeStamp = m_foundInfo.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    // refTime is left untouched when there is no current file.
    return m_bHaveFound && FileTimeToTime(m_foundInfo.ftLastWriteTime, refTime);
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    return m_bHaveFound && FileTimeToTime(m_foundInfo.ftLastAccessTime, refTime);
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    return m_bHaveFound && FileTimeToTime(m_foundInfo.ftCreationTime, refTime);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_bHaveFound && (m_foundInfo.dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const
{
    // A walk into subfolders must skip these two entries, or it would enter the same folder or its
    // parent again. Names such as ".git" fail the test for the closing zero.
    if (!m_bHaveFound || !IsDirectory())
        return FALSE;
    const wchar_t* psz = m_foundInfo.cFileName;
    return (psz[0] == L'.' && psz[1] == L'\0') || (psz[0] == L'.' && psz[1] == L'.' && psz[2] == L'\0');
}
