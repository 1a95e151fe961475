#pragma once
// CStdioFile: a buffered CFile with lines of text.
//
// Text mode (the default, or typeText) reads CR LF as "\n" and writes "\n" as
// CR LF; a lone CR is kept. Binary mode (typeBinary) passes bytes through.
// Positions (Seek, GetPosition, GetLength) are byte offsets in the file, as
// the buffering leaves them: what was read or written so far, not what the
// buffer holds.
#include "File.h"

class FWAPI CStdioFile : public CFile
{
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    // Opens the file; throws CFileException* on failure.
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Writes what is still buffered (errors ignored) and closes.
    virtual ~CStdioFile() override;

    // Writes the text as it is (no line end is added).
    virtual void WriteString(LPCTSTR lpsz);
    // Up to nMax - 1 bytes of the next line, with its "\n" (text mode) or its
    // line end as stored (binary mode), and a terminating zero. A line longer
    // than that comes back in pieces. NULL at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // The next line without its line end ("\n", and in text mode the CR before
    // it). A last line without a line end counts. FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);

    BOOL IsTextMode() const { return m_bTextMode; }

    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL) override;
    virtual DWORD GetPosition() const override;
    virtual LONG Seek(LONG lOff, UINT nFrom) override;
    virtual void SetLength(DWORD dwNewLen) override;
    virtual DWORD GetLength() const override;
    virtual UINT Read(void* lpBuf, UINT nCount) override;
    virtual void Write(const void* lpBuf, UINT nCount) override;
    virtual void LockRange(DWORD dwPos, DWORD dwCount) override;
    virtual void UnlockRange(DWORD dwPos, DWORD dwCount) override;
    virtual void Abort() override;
    // Hands the buffered bytes to the system (as fflush does).
    virtual void Flush() override;
    virtual void Close() override;
    // Not supported: throws CNotSupportedException*.
    virtual CFile* Duplicate() const override;

protected:
    enum
    {
        bufferSize = 4096
    };

    BOOL m_bTextMode;
    UINT m_nReadPos;     // next unread byte of the read buffer
    UINT m_nReadLength;  // bytes in the read buffer
    UINT m_nWriteLength; // bytes in the write buffer, not yet written
    BYTE m_buffer[bufferSize];

    // Makes the file's position the logical one: writes what is buffered and
    // gives back what was read ahead.
    void SyncBuffer();
    void FlushWriteBuffer();
    BOOL FillReadBuffer();
    int GetByte();
    int PeekByte();
    void PutBytes(const BYTE* pData, UINT nCount);
    void ResetBuffer();
};
