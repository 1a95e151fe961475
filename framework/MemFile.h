#pragma once
// CMemFile: a file in memory. The buffer grows in steps of nGrowBytes (at
// least doubling once it is large, so long streams of writes stay linear).
//
// A file over a buffer that may not grow (nGrowBytes 0) throws
// CMemoryException* on a write or SetLength beyond the buffer, as when memory
// runs out; nothing is written then. Seeking before the start throws
// CFileException(badSeek); seeking beyond the end is allowed and a later
// write fills the gap with zeros.
#include "File.h"

class FWAPI CMemFile : public CFile
{
    DECLARE_DYNAMIC(CMemFile)
public:
    explicit CMemFile(UINT nGrowBytes = 1024);
    // Over the caller's buffer, see Attach.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    virtual ~CMemFile() override;

    // Uses the caller's buffer, which stays the caller's. With nGrowBytes 0 the
    // file is the whole buffer (length nBufferSize) and cannot grow; otherwise
    // the file starts empty, and growing beyond the buffer moves the data to a
    // new block of the file's own.
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Gives up the buffer (the caller frees a block the file allocated with
    // free()) and leaves the file empty. Close frees the file's own buffer;
    // neither changes the grow step, so a file that may not grow stays so.
    BYTE* Detach();

    // Bytes allocated for the file.
    UINT GetBufferSize() const { return m_nBufferSize; }

    virtual DWORD GetPosition() const override;
    using CFile::GetStatus;
    // Size and name; the times are 0.
    BOOL GetStatus(CFileStatus& rStatus) const;
    virtual LONG Seek(LONG lOff, UINT nFrom) override;
    // Shortening moves a position beyond the new end to it; lengthening adds zeros.
    virtual void SetLength(DWORD dwNewLen) override;
    virtual DWORD GetLength() const override;
    virtual UINT Read(void* lpBuf, UINT nCount) override;
    virtual void Write(const void* lpBuf, UINT nCount) override;
    virtual void Abort() override;
    virtual void Flush() override;
    // Frees the file's own buffer and leaves the file empty.
    virtual void Close() override;

    // A memory file opens no file: FALSE, with generic / ERROR_NOT_SUPPORTED in *pError.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
    // Not supported on memory: throw CNotSupportedException*.
    virtual void LockRange(DWORD dwPos, DWORD dwCount) override;
    virtual void UnlockRange(DWORD dwPos, DWORD dwCount) override;
    virtual CFile* Duplicate() const override;

protected:
    // Memory of the file's own buffers (malloc family); overridable.
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);
    virtual void GrowFile(DWORD dwNewLen);

    UINT m_nGrowBytes;
    DWORD m_nPosition;
    DWORD m_nBufferSize;
    DWORD m_nFileSize;
    BYTE* m_lpBuffer;
    BOOL m_bAutoDelete; // the buffer is the file's own

private:
    // Zeros between the end of the data and dwEnd.
    void ZeroGap(DWORD dwEnd);
};
