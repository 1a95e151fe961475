/*
 * Wraps a Win32 file handle in an object and adds static calls that work on a path alone. Open
 * checks the flags, converts the GBK path to UTF-16 and fills m_hFile, m_bCloseOnDelete and
 * m_strFileName together; Close and Abort clear the three together. Reading, writing, seeking and
 * locking first call CheckOpen, then turn a failed system call into an exception that carries
 * m_strFileName. The destructor closes the handle only when m_bCloseOnDelete says that the object
 * owns it. The helpers at the top convert times and split paths for the status and name methods.
 */
#include "File.h"
#include "TextConvert.h"

#include <string.h>
#include <string>

namespace
{
// 100 ns ticks between 1601-01-01 and 1970-01-01.
const ULONGLONG FILETIME_UNIX_EPOCH = 116444736000000000ULL;
const ULONGLONG FILETIME_TICKS_PER_SECOND = 10000000ULL;
const LONGLONG MAX_LONG_POSITION = 0x7FFFFFFFLL;
const LONGLONG MAX_DWORD_POSITION = 0xFFFFFFFFLL;

CTime FileTimeToTime(const FILETIME& fileTime)
{
    ULONGLONG nTicks = ((ULONGLONG)fileTime.dwHighDateTime << 32) | fileTime.dwLowDateTime;
    // Zero ticks mean that no time is recorded, so they become CTime(0) and not a date in 1601.
    if (nTicks == 0)
        return CTime(0);
    LONGLONG nDiff = (LONGLONG)(nTicks - FILETIME_UNIX_EPOCH);
    // Whole seconds, rounded down also before 1970.
    LONGLONG nSeconds = nDiff / (LONGLONG)FILETIME_TICKS_PER_SECOND;
    // Division truncates toward zero, so one tick before 1970 (nDiff = -1) gives 0 with remainder
    // -1 and is corrected to second -1.
    if (nDiff < 0 && nDiff % (LONGLONG)FILETIME_TICKS_PER_SECOND != 0)
        --nSeconds;
    return CTime((__time64_t)nSeconds);
}

// Leaves fileTime untouched when it returns FALSE. The range check also keeps the multiplication
// below within 64 bits.
BOOL TimeToFileTime(const CTime& time, FILETIME& fileTime)
{
    LONGLONG nSeconds = time.GetTime();
    // FILETIME starts in 1601 and ends in 30828.
    if (nSeconds < -11644473600LL || nSeconds > 910692730085LL)
        return FALSE;
    // A negative product wraps as unsigned and the addition wraps it back: -11644473600 seconds
    // gives exactly 0 ticks.
    ULONGLONG nTicks = (ULONGLONG)(nSeconds * (LONGLONG)FILETIME_TICKS_PER_SECOND) + FILETIME_UNIX_EPOCH;
    fileTime.dwLowDateTime = (DWORD)nTicks;
    fileTime.dwHighDateTime = (DWORD)(nTicks >> 32);
    return TRUE;
}

} // namespace

CString AfxFullPathName(LPCTSTR lpszFileName)
{
    std::wstring strWide = AfxGbkToWide(lpszFileName);
    // With no buffer the call returns the size including the terminator, with a buffer the length
    // without it: for "C:\a.txt" first 9, then 8. A second result of nLength or more means that
    // the path grew in between, for example through a change of the current directory.
    DWORD nLength = GetFullPathNameW(strWide.c_str(), 0, NULL, NULL);
    if (nLength == 0)
        return CString(lpszFileName);
    std::wstring strFull(nLength, L'\0');
    DWORD nCopied = GetFullPathNameW(strWide.c_str(), nLength, &strFull[0], NULL);
    if (nCopied == 0 || nCopied >= nLength)
        return CString(lpszFileName);
    return CString(strFull.c_str(), (int)nCopied);
}

// Byte index just after the last path separator ('\\', '/' or the drive's ':'),
// walking whole GBK characters: a trail byte may equal '\\'.
int AfxPathNameStart(LPCTSTR lpszPath)
{
    // Stays 0 without a separator. In "C:\a\b.txt" it goes through 2 and 3 to 5, the index of 'b'.
    int nStart = 0;
    int i = 0;
    while (lpszPath[i] != '\0')
    {
        char ch = lpszPath[i];
        if (ch == '\\' || ch == '/' || ch == ':')
            nStart = i + 1;
        i += AfxGbkCharLength(lpszPath + i);
    }
    return nStart;
}

CString AfxPathTitle(const CString& strName)
{
    // The last dot wins: "a.tar.gz" has it at index 5 and gives "a.tar". Without a dot nDot stays
    // -1 and the name is returned whole.
    int nDot = -1;
    for (int i = 0; i < strName.GetLength(); i += AfxGbkCharLength((LPCTSTR)strName + i))
    {
        if (strName[i] == '.')
            nDot = i;
    }
    // ".profile" keeps its name.
    return nDot > 0 ? strName.Left(nDot) : strName;
}

namespace
{

void FillStatusName(CFileStatus& rStatus, const CString& strFullName)
{
    // A path that does not fit is left out rather than cut.
    if (strFullName.GetLength() < (int)sizeof(rStatus.m_szFullName))
        memcpy(rStatus.m_szFullName, (LPCTSTR)strFullName, strFullName.GetLength() + 1);
    else
        rStatus.m_szFullName[0] = '\0';
}

// For the methods whose 32-bit result cannot hold the 64-bit value that the system reported.
[[noreturn]] void ThrowTooLarge(LPCTSTR lpszFileName)
{
    AfxThrowFileException(CFileException::badSeek, ERROR_FILE_TOO_LARGE, lpszFileName);
}
}

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // Inside a constructor the call runs CFile::Open itself, never an override of a derived class.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort and not Close, because an exception must not leave a destructor. A handle passed in by
    // the caller stays open.
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Abort();
}

void CFile::CheckOpen() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
}

void CFile::ThrowLastError() const
{
    // Reads the thread's last error, so call it directly after the failed call; another system
    // call in between may replace the code.
    CFileException::ThrowOsError((LONG)GetLastError(), m_strFileName);
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // The old file is given up before the new name is tried, so a failed Open leaves the object
    // closed.
    if (m_hFile != hFileNull)
        Abort();
    if (lpszFileName == NULL)
        lpszFileName = "";
    nOpenFlags &= ~(UINT)(typeText | typeBinary);

    DWORD dwAccess = 0;
    switch (nOpenFlags & 3)
    {
    case modeRead:
        dwAccess = GENERIC_READ;
        break;
    case modeWrite:
        dwAccess = GENERIC_WRITE;
        break;
    case modeReadWrite:
        dwAccess = GENERIC_READ | GENERIC_WRITE;
        break;
    default:
        // The access bits can also hold 3, which names no mode; zero access makes bValid false.
        dwAccess = 0;
        break;
    }
    DWORD dwShare = 0;
    BOOL bValid = dwAccess != 0;
    switch (nOpenFlags & 0x70)
    {
    case shareCompat:
    case shareExclusive:
        dwShare = 0;
        break;
    case shareDenyWrite:
        dwShare = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        dwShare = FILE_SHARE_WRITE;
        break;
    case shareDenyNone:
        dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    default:
        bValid = FALSE;
        break;
    }
    DWORD dwCreate;
    // modeCreate alone empties an existing file. modeNoTruncate has an effect only together with
    // modeCreate.
    if (nOpenFlags & modeCreate)
        dwCreate = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        dwCreate = OPEN_EXISTING;

    HANDLE hFile = INVALID_HANDLE_VALUE;
    // Reported as it stands when the flags are rejected and the system is never asked.
    DWORD dwError = ERROR_INVALID_PARAMETER;
    if (bValid)
    {
        SECURITY_ATTRIBUTES sa;
        sa.nLength = sizeof(sa);
        sa.lpSecurityDescriptor = NULL;
        sa.bInheritHandle = (nOpenFlags & modeNoInherit) == 0;
        std::wstring strWide = AfxGbkToWide(lpszFileName);
        hFile = CreateFileW(strWide.c_str(), dwAccess, dwShare, &sa, dwCreate, FILE_ATTRIBUTE_NORMAL, NULL);
        // Read before strWide is destroyed at the end of the block, since freeing memory may
        // change the last error.
        if (hFile == INVALID_HANDLE_VALUE)
            dwError = GetLastError();
    }
    if (hFile == INVALID_HANDLE_VALUE)
    {
        if (pError != NULL)
        {
            pError->m_cause = CFileException::OsErrorToException((LONG)dwError);
            pError->m_lOsError = (LONG)dwError;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // The members change only after success. The absolute name is stored so that a later change of
    // the current directory does not alter what it refers to.
    m_hFile = hFile;
    m_bCloseOnDelete = TRUE;
    m_strFileName = AfxFullPathName(lpszFileName);
    return TRUE;
}

DWORD CFile::GetPosition() const
{
    CheckOpen();
    // Moving by zero from the current position reports the position without changing it.
    LARGE_INTEGER liZero, liPos;
    liZero.QuadPart = 0;
    if (!SetFilePointerEx(m_hFile, liZero, &liPos, FILE_CURRENT))
        ThrowLastError();
    if (liPos.QuadPart > MAX_DWORD_POSITION)
        ThrowTooLarge(m_strFileName);
    return (DWORD)liPos.QuadPart;
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    CheckOpen();
    DWORD dwMethod;
    switch (nFrom)
    {
    case begin:
        dwMethod = FILE_BEGIN;
        break;
    case current:
        dwMethod = FILE_CURRENT;
        break;
    case end:
        dwMethod = FILE_END;
        break;
    default:
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    }
    // The old position is fetched only for current and end. From begin a LONG offset cannot pass
    // the 2 GB limit, so there is nothing to restore. Example: at 0x7FFFFFF0, Seek(0x20, current)
    // reaches 0x80000010, is moved back to 0x7FFFFFF0 and throws. A target before the start is
    // refused by the system call itself.
    LARGE_INTEGER liOld, liOff, liNew;
    liOld.QuadPart = 0;
    liOff.QuadPart = 0;
    if (nFrom != begin && !SetFilePointerEx(m_hFile, liOff, &liOld, FILE_CURRENT))
        ThrowLastError();
    liOff.QuadPart = lOff;
    if (!SetFilePointerEx(m_hFile, liOff, &liNew, dwMethod))
        ThrowLastError();
    if (liNew.QuadPart > MAX_LONG_POSITION)
    {
        // Leave the position where it was: the caller cannot be told the new one.
        SetFilePointerEx(m_hFile, liOld, NULL, FILE_BEGIN);
        ThrowTooLarge(m_strFileName);
    }
    return (LONG)liNew.QuadPart;
}

void CFile::SeekToBegin()
{
    Seek(0, begin);
}

DWORD CFile::SeekToEnd()
{
    // Through the virtual Seek, so derived files keep their buffers right.
    return (DWORD)Seek(0, end);
}

void CFile::SetLength(DWORD dwNewLen)
{
    CheckOpen();
    // Uses the 64-bit call and not Seek, whose LONG offset would turn lengths from 2 GB up into
    // negative numbers. SetEndOfFile cuts or extends the file at the current position, so the move
    // has to come first.
    LARGE_INTEGER liPos;
    liPos.QuadPart = dwNewLen;
    if (!SetFilePointerEx(m_hFile, liPos, NULL, FILE_BEGIN))
        ThrowLastError();
    if (!SetEndOfFile(m_hFile))
        ThrowLastError();
}

DWORD CFile::GetLength() const
{
    CheckOpen();
    LARGE_INTEGER liSize;
    if (!GetFileSizeEx(m_hFile, &liSize))
        ThrowLastError();
    if (liSize.QuadPart > MAX_DWORD_POSITION)
        ThrowTooLarge(m_strFileName);
    return (DWORD)liSize.QuadPart;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    CheckOpen();
    // An empty request returns without a system call, but a closed file has already thrown.
    if (nCount == 0)
        return 0;
    DWORD dwRead = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &dwRead, NULL))
    {
        DWORD dwError = GetLastError();
        // A pipe whose writer is gone has simply ended.
        if (dwError == ERROR_BROKEN_PIPE || dwError == ERROR_HANDLE_EOF)
            return 0;
        CFileException::ThrowOsError((LONG)dwError, m_strFileName);
    }
    return (UINT)dwRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    CheckOpen();
    if (nCount == 0)
        return;
    DWORD dwWritten = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &dwWritten, NULL))
        ThrowLastError();
    // The system reported success here, so there is no error code to pass on and -1 takes its
    // place.
    if (dwWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::LockRange(DWORD dwPos, DWORD dwCount)
{
    CheckOpen();
    // The two zeros are the high halves of the offset and the count. UnlockRange must be given the
    // same range as the lock.
    if (!LockFile(m_hFile, dwPos, 0, dwCount, 0))
        ThrowLastError();
}

void CFile::UnlockRange(DWORD dwPos, DWORD dwCount)
{
    CheckOpen();
    if (!UnlockFile(m_hFile, dwPos, 0, dwCount, 0))
        ThrowLastError();
}

void CFile::Flush()
{
    // A closed file is accepted quietly, unlike in Read and Write, which throw.
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
    {
        DWORD dwError = GetLastError();
        // A handle opened for reading, a pipe or a console has nothing to write back.
        if (dwError == ERROR_ACCESS_DENIED || dwError == ERROR_INVALID_HANDLE || dwError == ERROR_INVALID_FUNCTION)
            return;
        CFileException::ThrowOsError((LONG)dwError, m_strFileName);
    }
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    // The error code is saved before the string work can change it. The members are cleared before
    // the throw, so the object counts as closed even after a failure, and the copied name still
    // reaches the exception.
    BOOL bClosed = CloseHandle(m_hFile);
    DWORD dwError = GetLastError();
    CString strFileName = m_strFileName;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (!bClosed)
        CFileException::ThrowOsError((LONG)dwError, strFileName);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CFile* CFile::Duplicate() const
{
    CheckOpen();
    HANDLE hDuplicate = NULL;
    HANDLE hProcess = GetCurrentProcess();
    if (!DuplicateHandle(hProcess, m_hFile, hProcess, &hDuplicate, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowLastError();
    // The caller must delete the returned object. It is a plain CFile even when Duplicate is
    // called on a derived object that does not override it.
    CFile* pFile = new CFile(hDuplicate);
    // The new handle belongs to the new object.
    pFile->m_bCloseOnDelete = TRUE;
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

UINT CFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax)
{
    if (ppBufStart != NULL)
        *ppBufStart = NULL;
    if (ppBufMax != NULL)
        *ppBufMax = NULL;
    return 0;
}

CString CFile::GetFileName() const
{
    return m_strFileName.Mid(AfxPathNameStart(m_strFileName));
}

CString CFile::GetFileTitle() const
{
    // Built on the virtual GetFileName, so an override there changes the title too.
    return AfxPathTitle(GetFileName());
}

CString CFile::GetFilePath() const
{
    return m_strFileName;
}

void CFile::SetFilePath(LPCTSTR lpszNewName)
{
    // Changes just the stored name, which the name methods and exceptions use; the open handle and
    // the file on disk stay as they are.
    m_strFileName = lpszNewName != NULL ? lpszNewName : "";
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    // Filled before the checks, so the name is available even when the result is FALSE. The static
    // GetStatus leaves it empty on failure.
    FillStatusName(rStatus, m_strFileName);
    if (m_hFile == hFileNull)
        return FALSE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    rStatus.m_ctime = FileTimeToTime(info.ftCreationTime);
    rStatus.m_atime = FileTimeToTime(info.ftLastAccessTime);
    rStatus.m_mtime = FileTimeToTime(info.ftLastWriteTime);
    rStatus.m_size = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    // FILE_ATTRIBUTE_NORMAL is removed so that a file without attributes gives CFile::normal,
    // which is 0. The cast keeps the low eight bits.
    rStatus.m_attribute = (BYTE)(info.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (lpszFileName == NULL || *lpszFileName == '\0')
        return FALSE;
    std::wstring strWide = AfxGbkToWide(lpszFileName);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Asks by name without opening the file, and answers for folders too.
    if (!GetFileAttributesExW(strWide.c_str(), GetFileExInfoStandard, &data))
        return FALSE;
    FillStatusName(rStatus, AfxFullPathName(lpszFileName));
    rStatus.m_ctime = FileTimeToTime(data.ftCreationTime);
    rStatus.m_atime = FileTimeToTime(data.ftLastAccessTime);
    rStatus.m_mtime = FileTimeToTime(data.ftLastWriteTime);
    rStatus.m_size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    rStatus.m_attribute = (BYTE)(data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status)
{
    std::wstring strWide = AfxGbkToWide(lpszFileName);
    DWORD dwOld = GetFileAttributesW(strWide.c_str());
    if (dwOld == INVALID_FILE_ATTRIBUTES)
        CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
    // Other bits of m_attribute, such as directory, are ignored, so a status from GetStatus can be
    // passed back as it is.
    const DWORD dwSettable = readOnly | hidden | system | archive;
    DWORD dwNew = status.m_attribute & dwSettable;

    if (status.m_mtime.GetTime() != 0)
    {
        FILETIME ftCreate, ftAccess, ftWrite;
        // Checked before anything is changed on disk. A creation or access time that is 0 or out
        // of range does not throw: its NULL pointer below leaves that time as it was.
        if (!TimeToFileTime(status.m_mtime, ftWrite))
            AfxThrowFileException(CFileException::generic, ERROR_INVALID_PARAMETER, lpszFileName);
        BOOL bCreate = status.m_ctime.GetTime() != 0 && TimeToFileTime(status.m_ctime, ftCreate);
        BOOL bAccess = status.m_atime.GetTime() != 0 && TimeToFileTime(status.m_atime, ftAccess);
        // Writing attributes is allowed on a read-only file; folders need backup semantics.
        HANDLE hFile =
            CreateFileW(strWide.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
        if (hFile == INVALID_HANDLE_VALUE)
            CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
        BOOL bSet = SetFileTime(hFile, bCreate ? &ftCreate : NULL, bAccess ? &ftAccess : NULL, &ftWrite);
        // Saved first, because CloseHandle may replace the last error.
        DWORD dwError = GetLastError();
        CloseHandle(hFile);
        if (!bSet)
            CFileException::ThrowOsError((LONG)dwError, lpszFileName);
    }
    // Written after the times, and only when one of the four bits differs. If this step fails, the
    // new times remain. FILE_ATTRIBUTE_NORMAL is how the system is told to clear the bits when
    // none is wanted.
    if ((dwOld & dwSettable) != dwNew)
    {
        if (!SetFileAttributesW(strWide.c_str(), dwNew != 0 ? dwNew : FILE_ATTRIBUTE_NORMAL))
            CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
    }
}

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    std::wstring strOld = AfxGbkToWide(lpszOldName);
    std::wstring strNew = AfxGbkToWide(lpszNewName);
    // Fails when the new name already exists. The exception names the old path.
    if (!MoveFileW(strOld.c_str(), strNew.c_str()))
        CFileException::ThrowOsError((LONG)GetLastError(), lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    std::wstring strWide = AfxGbkToWide(lpszFileName);
    // The system refuses folders and read-only files here, which ends in the exception.
    if (!DeleteFileW(strWide.c_str()))
        CFileException::ThrowOsError((LONG)GetLastError(), lpszFileName);
}
