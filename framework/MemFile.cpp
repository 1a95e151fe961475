/*
 * Keeps the file's bytes in one contiguous buffer and tracks position, length and capacity
 * separately. Write and SetLength first get capacity from GrowFile, then let ZeroGap clear what
 * lies between the old end and the new data, and only then move the length. m_bAutoDelete tells
 * whether the buffer may be reallocated and freed here or belongs to the caller.
 */
#include "MemFile.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL), m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(NULL), m_bAutoDelete(TRUE)
{
    // Attach tests the old buffer, so the members must already describe an empty file.
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // In a destructor the call reaches CMemFile::Free, not an override; a class with its own Free
    // has to release the buffer in its own destructor.
    if (m_lpBuffer != NULL && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = NULL;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    if (m_lpBuffer != NULL && m_bAutoDelete)
        Free(m_lpBuffer);
    if (lpBuffer == NULL)
        nBufferSize = 0;
    m_lpBuffer = lpBuffer;
    m_nBufferSize = nBufferSize;
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    // A 100-byte buffer gives length 100 with grow step 0, but length 0 with any other step.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_bAutoDelete = FALSE;
}

// Also resets the length, so a caller who needs it reads GetLength first.
BYTE* CMemFile::Detach()
{
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = NULL;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return lpBuffer;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return static_cast<BYTE*>(malloc(nBytes));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(realloc(lpMem, nBytes));
}

void CMemFile::Free(BYTE* lpMem)
{
    free(lpMem);
}

void CMemFile::GrowFile(DWORD dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    // Whole steps of nGrowBytes; once the buffer is large, at least half again
    // its size, so a long run of small writes does not copy the data each time.
    ULONGLONG nWanted = dwNewLen;
    // From 4096 bytes with step 1024, a request for 4097 becomes 6144. The 64-bit sums cannot wrap
    // near the 32-bit limit.
    ULONGLONG nGeometric = (ULONGLONG)m_nBufferSize + m_nBufferSize / 2;
    if (nGeometric > nWanted)
        nWanted = nGeometric;
    ULONGLONG nNewSize = (nWanted + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    if (nNewSize > 0xFFFFFFFFULL)
        nNewSize = dwNewLen; // the last steps up to the 32-bit limit
    BYTE* lpNew;
    if (m_lpBuffer == NULL)
        lpNew = Alloc((SIZE_T)nNewSize);
    else if (m_bAutoDelete)
        lpNew = Realloc(m_lpBuffer, (SIZE_T)nNewSize);
    else
    {
        // The caller's buffer cannot be reallocated: move to one of our own.
        lpNew = Alloc((SIZE_T)nNewSize);
        if (lpNew != NULL)
            memcpy(lpNew, m_lpBuffer, m_nFileSize);
    }
    // No member has changed yet and a failed realloc keeps the old block, so the file survives the
    // exception intact.
    if (lpNew == NULL)
        AfxThrowMemoryException();
    m_lpBuffer = lpNew;
    m_nBufferSize = (DWORD)nNewSize;
    m_bAutoDelete = TRUE;
}

// The buffer must already reach dwEnd; nothing happens when dwEnd lies within the data.
void CMemFile::ZeroGap(DWORD dwEnd)
{
    if (dwEnd > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, dwEnd - m_nFileSize);
}

DWORD CMemFile::GetPosition() const
{
    return m_nPosition;
}

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    rStatus.m_size = m_nFileSize;
    // A name that does not fit with its terminator is left out, not cut.
    if (m_strFileName.GetLength() < (int)sizeof(rStatus.m_szFullName))
        memcpy(rStatus.m_szFullName, (LPCTSTR)m_strFileName, m_strFileName.GetLength() + 1);
    return TRUE;
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom)
{
    LONGLONG nNew;
    switch (nFrom)
    {
    case begin:
        nNew = lOff;
        break;
    case current:
        nNew = (LONGLONG)m_nPosition + lOff;
        break;
    case end:
        nNew = (LONGLONG)m_nFileSize + lOff;
        break;
    default:
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    }
    if (nNew < 0)
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    // The position is returned as a LONG, which limits seeking to 2 GB - 1.
    if (nNew > 0x7FFFFFFFLL)
        AfxThrowFileException(CFileException::badSeek, ERROR_FILE_TOO_LARGE, m_strFileName);
    m_nPosition = (DWORD)nNew;
    return (LONG)nNew;
}

void CMemFile::SetLength(DWORD dwNewLen)
{
    if (dwNewLen > m_nBufferSize)
        GrowFile(dwNewLen);
    // Shortening keeps the buffer and its old bytes; they are cleared here if the file is
    // lengthened again.
    ZeroGap(dwNewLen);
    m_nFileSize = dwNewLen;
    if (m_nPosition > dwNewLen)
        m_nPosition = dwNewLen;
}

DWORD CMemFile::GetLength() const
{
    return m_nFileSize;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    // Seek may have left the position beyond the end, where the unsigned subtraction below would
    // wrap.
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    DWORD dwAvailable = m_nFileSize - m_nPosition;
    UINT nRead = nCount < dwAvailable ? nCount : (UINT)dwAvailable;
    memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    ULONGLONG nEnd = (ULONGLONG)m_nPosition + nCount;
    if (nEnd > 0xFFFFFFFFULL)
        AfxThrowFileException(CFileException::diskFull, ERROR_FILE_TOO_LARGE, m_strFileName);
    // Growth may throw, so it comes before any change to data, position or length.
    if (nEnd > m_nBufferSize)
        GrowFile((DWORD)nEnd);
    // Seeking beyond the end left a gap: it reads back as zeros.
    ZeroGap(m_nPosition);
    memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = (DWORD)nEnd;
    // Overwriting inside the data keeps the length: 3 bytes at position 4 of 10 leave position 7,
    // length 10.
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

void CMemFile::Abort()
{
    Close();
}

void CMemFile::Flush() {}

// The object stays usable: a later write allocates a new buffer if the grow step is not 0.
void CMemFile::Close()
{
    if (m_lpBuffer != NULL && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = NULL;
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

BOOL CMemFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (pError != NULL)
    {
        pError->m_cause = CFileException::generic;
        pError->m_lOsError = ERROR_NOT_SUPPORTED;
        pError->m_strFileName = lpszFileName;
    }
    return FALSE;
}

void CMemFile::LockRange(DWORD dwPos, DWORD dwCount)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(DWORD dwPos, DWORD dwCount)
{
    AfxThrowNotSupportedException();
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}
