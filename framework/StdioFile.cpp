#include "StdioFile.h"

#include <string.h>
#include <string>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_bTextMode(TRUE), m_nReadPos(0), m_nReadLength(0), m_nWriteLength(0) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
    : m_bTextMode(TRUE), m_nReadPos(0), m_nReadLength(0), m_nWriteLength(0)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_hFile != hFileNull && m_nWriteLength > 0)
    {
        try
        {
            FlushWriteBuffer();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    ResetBuffer();
}

void CStdioFile::ResetBuffer()
{
    m_nReadPos = 0;
    m_nReadLength = 0;
    m_nWriteLength = 0;
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != hFileNull && m_nWriteLength > 0)
    {
        try
        {
            FlushWriteBuffer();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    ResetBuffer();
    m_bTextMode = (nOpenFlags & typeBinary) == 0;
    return CFile::Open(lpszFileName, nOpenFlags & ~(UINT)(typeText | typeBinary), pError);
}

void CStdioFile::FlushWriteBuffer()
{
    if (m_nWriteLength == 0)
        return;
    UINT nCount = m_nWriteLength;
    // Dropped even when the write fails: a retry would write it twice.
    m_nWriteLength = 0;
    CFile::Write(m_buffer, nCount);
}

void CStdioFile::SyncBuffer()
{
    if (m_nWriteLength > 0)
        FlushWriteBuffer();
    if (m_nReadLength > 0)
    {
        LONG lAhead = (LONG)(m_nReadLength - m_nReadPos);
        m_nReadPos = 0;
        m_nReadLength = 0;
        if (lAhead != 0)
            CFile::Seek(-lAhead, current);
    }
}

BOOL CStdioFile::FillReadBuffer()
{
    if (m_nWriteLength > 0)
        FlushWriteBuffer();
    m_nReadPos = 0;
    m_nReadLength = 0;
    m_nReadLength = CFile::Read(m_buffer, bufferSize);
    return m_nReadLength > 0;
}

int CStdioFile::GetByte()
{
    if (m_nReadPos >= m_nReadLength && !FillReadBuffer())
        return -1;
    return m_buffer[m_nReadPos++];
}

int CStdioFile::PeekByte()
{
    if (m_nReadPos >= m_nReadLength && !FillReadBuffer())
        return -1;
    return m_buffer[m_nReadPos];
}

void CStdioFile::PutBytes(const BYTE* pData, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_nReadLength > 0)
        SyncBuffer();
    if (m_nWriteLength == 0 && nCount >= (UINT)bufferSize)
    {
        CFile::Write(pData, nCount);
        return;
    }
    while (nCount > 0)
    {
        UINT nRoom = bufferSize - m_nWriteLength;
        UINT nCopy = nCount < nRoom ? nCount : nRoom;
        memcpy(m_buffer + m_nWriteLength, pData, nCopy);
        m_nWriteLength += nCopy;
        pData += nCopy;
        nCount -= nCopy;
        if (m_nWriteLength == (UINT)bufferSize)
            FlushWriteBuffer();
    }
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    CheckOpen();
    BYTE* pOut = static_cast<BYTE*>(lpBuf);
    UINT nDone = 0;
    if (m_bTextMode)
    {
        while (nDone < nCount)
        {
            int ch = GetByte();
            if (ch < 0)
                break;
            if (ch == '\r' && PeekByte() == '\n')
                ch = GetByte();
            pOut[nDone++] = (BYTE)ch;
        }
        return nDone;
    }
    while (nDone < nCount)
    {
        if (m_nReadPos >= m_nReadLength)
        {
            // Large reads go straight to the file.
            if (nCount - nDone >= (UINT)bufferSize)
            {
                if (m_nWriteLength > 0)
                    FlushWriteBuffer();
                m_nReadPos = m_nReadLength = 0;
                UINT nRead = CFile::Read(pOut + nDone, nCount - nDone);
                nDone += nRead;
                break;
            }
            if (!FillReadBuffer())
                break;
        }
        UINT nAvailable = m_nReadLength - m_nReadPos;
        UINT nCopy = nCount - nDone < nAvailable ? nCount - nDone : nAvailable;
        memcpy(pOut + nDone, m_buffer + m_nReadPos, nCopy);
        m_nReadPos += nCopy;
        nDone += nCopy;
    }
    return nDone;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    CheckOpen();
    const BYTE* pData = static_cast<const BYTE*>(lpBuf);
    if (!m_bTextMode)
    {
        PutBytes(pData, nCount);
        return;
    }
    static const BYTE s_crlf[2] = {'\r', '\n'};
    while (nCount > 0)
    {
        const BYTE* pLF = static_cast<const BYTE*>(memchr(pData, '\n', nCount));
        UINT nPart = pLF != NULL ? (UINT)(pLF - pData) : nCount;
        PutBytes(pData, nPart);
        pData += nPart;
        nCount -= nPart;
        if (pLF != NULL)
        {
            PutBytes(s_crlf, 2);
            ++pData;
            --nCount;
        }
    }
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (lpsz == NULL)
        AfxThrowFileException(CFileException::generic, ERROR_INVALID_PARAMETER, m_strFileName);
    Write(lpsz, (UINT)strlen(lpsz));
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    CheckOpen();
    if (lpsz == NULL || nMax < 2)
        return NULL;
    UINT n = 0;
    while (n < nMax - 1)
    {
        int ch = GetByte();
        if (ch < 0)
            break;
        if (m_bTextMode && ch == '\r' && PeekByte() == '\n')
            ch = GetByte();
        lpsz[n++] = (TCHAR)ch;
        if (ch == '\n')
            break;
    }
    lpsz[n] = '\0';
    return n > 0 ? lpsz : NULL;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    CheckOpen();
    std::string strLine;
    BOOL bAny = FALSE;
    BOOL bEnded = FALSE;
    for (;;)
    {
        if (m_nReadPos >= m_nReadLength && !FillReadBuffer())
            break;
        bAny = TRUE;
        const BYTE* pStart = m_buffer + m_nReadPos;
        UINT nAvailable = m_nReadLength - m_nReadPos;
        const BYTE* pLF = static_cast<const BYTE*>(memchr(pStart, '\n', nAvailable));
        UINT nTake = pLF != NULL ? (UINT)(pLF - pStart) : nAvailable;
        strLine.append(reinterpret_cast<const char*>(pStart), nTake);
        m_nReadPos += nTake;
        if (pLF != NULL)
        {
            ++m_nReadPos;
            bEnded = TRUE;
            break;
        }
    }
    if (!bAny)
    {
        rString.Empty();
        return FALSE;
    }
    if (bEnded && m_bTextMode && !strLine.empty() && strLine.back() == '\r')
        strLine.pop_back();
    rString = CString(strLine.data(), (int)strLine.size());
    return TRUE;
}

DWORD CStdioFile::GetPosition() const
{
    DWORD dwPosition = CFile::GetPosition();
    return dwPosition - (m_nReadLength - m_nReadPos) + m_nWriteLength;
}

LONG CStdioFile::Seek(LONG lOff, UINT nFrom)
{
    CheckOpen();
    SyncBuffer();
    return CFile::Seek(lOff, nFrom);
}

void CStdioFile::SetLength(DWORD dwNewLen)
{
    CheckOpen();
    SyncBuffer();
    CFile::SetLength(dwNewLen);
}

DWORD CStdioFile::GetLength() const
{
    DWORD dwLength = CFile::GetLength();
    if (m_nWriteLength > 0)
    {
        ULONGLONG nEnd = (ULONGLONG)CFile::GetPosition() + m_nWriteLength;
        if (nEnd > 0xFFFFFFFFULL)
            AfxThrowFileException(CFileException::badSeek, ERROR_FILE_TOO_LARGE, m_strFileName);
        if (nEnd > dwLength)
            dwLength = (DWORD)nEnd;
    }
    return dwLength;
}

void CStdioFile::LockRange(DWORD dwPos, DWORD dwCount)
{
    CheckOpen();
    SyncBuffer();
    CFile::LockRange(dwPos, dwCount);
}

void CStdioFile::UnlockRange(DWORD dwPos, DWORD dwCount)
{
    CheckOpen();
    SyncBuffer();
    CFile::UnlockRange(dwPos, dwCount);
}

void CStdioFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    FlushWriteBuffer();
}

void CStdioFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    try
    {
        FlushWriteBuffer();
    }
    catch (CException*)
    {
        Abort();
        throw;
    }
    ResetBuffer();
    CFile::Close();
}

void CStdioFile::Abort()
{
    ResetBuffer();
    CFile::Abort();
}

CFile* CStdioFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}
