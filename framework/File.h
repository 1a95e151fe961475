#pragma once
// CFile: a file of the Win32 file API (a HANDLE). Paths are GBK texts; they are
// converted to UTF-16 and the wide functions are used, so Chinese names work
// whatever the system's code page. Failures throw CFileException* (Open
// reports through its pError argument instead).
//
// Positions and lengths are 32-bit. A file or position that does not fit
// throws CFileException(badSeek, ERROR_FILE_TOO_LARGE) instead of wrapping.
#include "Object.h"
#include "String.h"
#include "Time.h"
#include "FileException.h"
// commdlg.h maps GetFileTitle to GetFileTitleA: included here, every user of
// the class sees the member under the same name.
#include <commdlg.h>

// Byte index where the name starts in a path: just after the last '\\', '/' or
// ':', walking whole GBK characters.
FWAPI int AfxPathNameStart(LPCTSTR lpszPath);
// A file name without its extension ("b" of "b.txt"; ".profile" stays whole).
FWAPI CString AfxPathTitle(const CString& strName);
// The absolute form of a path (GBK), or the path as given when it has none.
FWAPI CString AfxFullPathName(LPCTSTR lpszPathName);

struct CFileStatus
{
    CTime m_ctime;    // creation
    CTime m_mtime;    // last write
    CTime m_atime;    // last access
    ULONGLONG m_size; // bytes
    BYTE m_attribute; // CFile::Attribute bits
    BYTE _m_padding;
    TCHAR m_szFullName[MAX_PATH]; // absolute path (GBK); empty when it does not fit
};

class FWAPI CFile : public CObject
{
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000, // as shareExclusive
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000, // with modeCreate: open an existing file as it is
        typeText = 0x4000,       // CStdioFile only
        typeBinary = 0x8000      // CStdioFile only
    };

    enum Attribute
    {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20
    };

    enum SeekPosition
    {
        begin = 0x0,
        current = 0x1,
        end = 0x2
    };

    // Direct buffer access of CArchive; the files here have none (GetBufferPtr gives 0).
    enum BufferCommand
    {
        bufferRead,
        bufferWrite,
        bufferCommit,
        bufferCheck
    };
    enum
    {
        bufferDirect = 1,
        bufferBlocking = 2
    };

    static const HANDLE hFileNull;

    CFile();
    // Works on an open handle that stays the caller's: Close closes it, the
    // destructor does not.
    explicit CFile(HANDLE hFile);
    // Opens the file; throws CFileException* on failure.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Closes a file it opened, ignoring errors (call Close to see them).
    virtual ~CFile() override;

    HANDLE m_hFile;

    // Attributes
    virtual DWORD GetPosition() const;
    BOOL GetStatus(CFileStatus& rStatus) const;
    virtual CString GetFileName() const;  // "b.txt" of "C:\a\b.txt"
    virtual CString GetFileTitle() const; // "b"
    virtual CString GetFilePath() const;  // "C:\a\b.txt"
    virtual void SetFilePath(LPCTSTR lpszNewName);

    // Opening: FALSE on failure, with the reason in *pError when given. An
    // open file is closed first (errors ignored).
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = NULL);

    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void PASCAL Remove(LPCTSTR lpszFileName);
    // FALSE when the file (or folder) does not exist.
    static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    // Sets the times that are not 0 (m_ctime, m_atime only with m_mtime) and the attributes.
    static void PASCAL SetStatus(LPCTSTR lpszFileName, const CFileStatus& status);

    // Positioning through Seek: the new position from the start of the file.
    DWORD SeekToEnd();
    void SeekToBegin();

    // A second CFile on the same open file (same position).
    virtual CFile* Duplicate() const;

    // The new position; before the start or beyond 2 GB throws badSeek and
    // leaves the position as it was.
    virtual LONG Seek(LONG lOff, UINT nFrom);
    // The position ends at the new length.
    virtual void SetLength(DWORD dwNewLen);
    virtual DWORD GetLength() const;

    // Bytes read, less than nCount only at the end of the file (0 there).
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or throws (diskFull on a short write).
    virtual void Write(const void* lpBuf, UINT nCount);

    virtual void LockRange(DWORD dwPos, DWORD dwCount);
    virtual void UnlockRange(DWORD dwPos, DWORD dwCount);

    // Close throws on failure; Abort never throws. Both are harmless on a closed file.
    virtual void Abort();
    virtual void Flush();
    virtual void Close();

    virtual UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = NULL, void** ppBufMax = NULL);

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;

    // Throws invalidFile when no file is open.
    void CheckOpen() const;
    [[noreturn]] void ThrowLastError() const;
};
