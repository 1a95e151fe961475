#pragma once
// CArchive: buffered binary serialization over a CFile, little-endian.
//
// Byte forms:
//   BYTE/char/bool 1, WORD/short/wchar_t 2, int/UINT/LONG/DWORD/float 4,
//   double/LONGLONG/ULONGLONG 8 bytes.
//   CString: length prefix, then the bytes without a terminator. The prefix is
//   one byte below 255; 0xFF and a u16 below 0xFFFE; else 0xFF, 0xFFFF and a u32.
//   Count (WriteCount): a u16 below 0xFFFF, else 0xFFFF and a u32.
//   Object: 0x0000 for NULL; a new class is 0xFFFF, u16 schema, u16 name length,
//   the name, then the object's own data; a class seen before is the u16
//   (0x8000 | index); an object seen before is its index as a u16. Indexes
//   from 0x7FFF up use the tag 0x7FFF and a u32 (with 0x80000000 for a class).
//   Index 0 is NULL; every new class and every new object gets the next index.
//
// Reading past the end of the data throws CArchiveException(endOfFile).
#include "Object.h"
#include "String.h"

class CFile;

class FWAPI CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
        bNoFlushOnDelete = 2,
        bNoByteSwap = 4
    };

    // lpBuf: a buffer of nBufSize bytes owned by the caller (NULL: the archive's own).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = NULL);
    // Closes the archive (flushing a store) unless bNoFlushOnDelete; errors
    // while closing here are swallowed, so call Close to see them.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    // Loading: no buffered bytes are left unread.
    BOOL IsBufferEmpty() const { return m_lpBufCur == m_lpBufMax; }
    CFile* GetFile() const { return m_pFile; }
    // Path of the file, for the error messages.
    LPCTSTR GetFileName() const { return m_strFileName; }

    // Schema of the object being read, for versionable classes; reading it
    // resets it to (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // Document being read or written, for the objects that need it.
    CObject* m_pDocument;

    // Raw bytes. Read returns the number read (fewer at the end of the data).
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    // Storing: writes the buffer to the file. Loading: gives the unread part
    // of the buffer back to the file (seeking back).
    void Flush();
    void Close();
    // Detaches from the file without writing anything, never throws.
    void Abort();

    // Text lines, no prefix. ReadString stops after "\n" or "\r\n", which are
    // not kept; FALSE (NULL) at the end of the data with nothing read.
    void WriteString(LPCTSTR lpsz);
    // lpsz must hold nMax + 1 bytes.
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    BOOL ReadString(CString& rString);

    // Storing
    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);
    CArchive& operator<<(DWORD dw);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(LONGLONG dwdw);
    CArchive& operator<<(ULONGLONG dwdw);
    CArchive& operator<<(int i);
    CArchive& operator<<(UINT u);
    CArchive& operator<<(short w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(wchar_t ch);
    CArchive& operator<<(bool b);
    // A plain text is written as a CString.
    CArchive& operator<<(LPCSTR lpsz);
    CArchive& operator<<(const CObject* pOb)
    {
        WriteObject(pOb);
        return *this;
    }

    // Loading
    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(LONGLONG& dwdw);
    CArchive& operator>>(ULONGLONG& dwdw);
    CArchive& operator>>(int& i);
    CArchive& operator>>(UINT& u);
    CArchive& operator>>(short& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(wchar_t& ch);
    CArchive& operator>>(bool& b);
    CArchive& operator>>(CObject*& pOb)
    {
        pOb = ReadObject(NULL);
        return *this;
    }
    CArchive& operator>>(const CObject*& pOb)
    {
        pOb = ReadObject(NULL);
        return *this;
    }

    // Objects with their class records (see above). ReadObject checks that the
    // object is of pClass (or derived) when pClass is not NULL.
    CObject* ReadObject(const CRuntimeClass* pClass);
    // Loading, for a reader that becomes the object's owner (a list it frees):
    // an object that this read makes, or NULL for the null tag. A reference to
    // an object read before is damage (badIndex), whoever holds that object,
    // so no object read from an archive gets two owners.
    CObject* ReadNewObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    // Gives pOb the next index without writing it, so that later references
    // to it are back-references (both directions must map the same objects).
    void MapObject(const CObject* pOb);

    void WriteClass(const CRuntimeClass* pClassRef);
    // Reads a class record (or, with pObTag, an object tag: the result is then
    // NULL and *pObTag the object's index).
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = NULL, UINT* pSchema = NULL,
                             DWORD* pObTag = NULL);
    void SerializeClass(const CRuntimeClass* pClassRef);

    void WriteCount(DWORD dwCount);
    DWORD ReadCount();

    // Accepted for compatibility; the maps size themselves.
    void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128) {}
    void SetLoadParams(UINT nGrowBy = 1024) {}

    // nLen bytes of text with the CString length prefix.
    void WriteStringBytes(LPCSTR lpsz, DWORD nLen);

    // Loading: a mark of the objects read so far, and whether an object was
    // made by a read after that mark. An object handed back by reference (read
    // before the mark, or owned by someone else) is not the reader's to free.
    DWORD GetLoadMark() const { return m_nMapCount; }
    BOOL IsObjectLoadedSince(const CObject* pOb, DWORD nMark) const;

    // Makes at least nBytesNeeded more bytes available in the buffer;
    // endOfFile when the data ends first.
    void FillBuffer(UINT nBytesNeeded);

protected:
    struct ObjectMaps;

    void CheckLoading();
    void CheckStoring();
    void CheckCount();
    void EnsureMaps();
    void FreeMaps();
    void ReadBytes(void* lpBuf, UINT nCount);
    void WriteBytes(const void* lpBuf, UINT nCount);
    // Next byte without taking it; -1 at the end of the data.
    int PeekByte();
    [[noreturn]] void ThrowArchive(int cause) const;
    CObject* ReadObjectOf(const CRuntimeClass* pClassRefRequested, BOOL bNewOnly);

    CFile* m_pFile;
    UINT m_nMode;
    BOOL m_bUserBuf;
    int m_nBufSize;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax; // loading: end of the valid bytes; storing: end of the buffer

    UINT m_nObjectSchema;
    CString m_strFileName;

    // Indexes of the classes and objects met so far (index 0 is NULL).
    ObjectMaps* m_pMaps;
    DWORD m_nMapCount;
};

FWAPI CArchive& AFXAPI operator<<(CArchive& ar, const CString& string);
FWAPI CArchive& AFXAPI operator>>(CArchive& ar, CString& string);
