/*
 * Turns numbers, strings and object graphs into a byte stream over a CFile and back, through one
 * buffer that holds either bytes read ahead or bytes not yet written. Fixed-size values go through
 * WriteBytes and ReadBytes, longer runs through Write and Read, which move whole buffers directly.
 * WriteObject and ReadObject number classes and objects from one shared counter, so reader and
 * writer must meet them in the same order, or back-references point at the wrong entry. An archive
 * works in one direction only. Close writes out what a store still has buffered, so it must run
 * while the file is open.
 */
#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "TextConvert.h"

#include <string.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
const WORD wNullTag = 0;           // NULL object
// Its top bit is set too, so ReadClass sees a class tag first and must then tell this value from a
// back-reference.
const WORD wNewClassTag = 0xFFFF;  // a class record follows
const WORD wClassTag = 0x8000;     // 0x8000 | index: a class seen before
const WORD wBigObjectTag = 0x7FFF; // a u32 tag follows
const DWORD dwBigClassTag = 0x80000000;
// Well below 0x80000000, so an index cannot run into the flag that marks a class in a u32 tag.
const DWORD nMaxMapCount = 0x3FFFFFFE;

const int nBufSizeMin = 128;

// Strings are read in steps, so a damaged length cannot claim memory the data
// does not back.
const DWORD nStringStep = 0x10000;
}

// Storing and loading fill different members, and classes and objects share one run of indexes.
// While loading, loadArray has exactly m_nMapCount entries, so each push goes with one increment.
// Storing knows objects by address, so they must stay alive until the maps are freed.
struct CArchive::ObjectMaps
{
    // Storing: object or class -> index.
    std::unordered_map<const void*, DWORD> storeMap;

    // Loading: the index each object got when it was read or mapped.
    std::unordered_map<const void*, DWORD> loadIndex;

    // Loading: what each index stands for.
    enum Kind : BYTE
    {
        kindNull,
        kindClass,
        kindObject
    };
    struct Entry
    {
        // A CObject* or a CRuntimeClass* with its type lost: check kind before casting back.
        void* p;
        Kind kind;
    };
    std::vector<Entry> loadArray;
    // Loading: the schema found in the archive for versionable classes.
    std::unordered_map<const CRuntimeClass*, UINT> schemaMap;
};

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pDocument(NULL), m_pFile(pFile), m_nMode(nMode), m_bUserBuf(FALSE), m_nBufSize(nBufSize), m_lpBufStart(NULL),
      m_lpBufCur(NULL), m_lpBufMax(NULL), m_nObjectSchema((UINT)-1), m_pMaps(NULL), m_nMapCount(1)
{
    // A caller's buffer under 16 bytes is ignored, and the archive allocates its own of at least
    // 128. The lower limit leaves room for the 8-byte values that ReadBytes and WriteBytes must
    // fit in whole.
    if (lpBuf != NULL && nBufSize >= 16)
    {
        m_bUserBuf = TRUE;
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    }
    else
    {
        if (m_nBufSize < nBufSizeMin)
            m_nBufSize = nBufSizeMin;
        m_lpBufStart = new BYTE[m_nBufSize];
    }
    m_lpBufCur = m_lpBufStart;
    // Loading starts with an empty buffer, storing with an empty one to fill.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    if (m_pFile != NULL)
        m_strFileName = m_pFile->GetFilePath();
}

CArchive::~CArchive()
{
    if (m_pFile != NULL && !(m_nMode & bNoFlushOnDelete))
    {
        try
        {
            Close();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    // After a Close that threw, this drops the file pointer and the maps; after one that worked,
    // it finds nothing left to drop. With bNoFlushOnDelete it runs without Close, so buffered
    // bytes of a store are discarded.
    Abort();
    if (!m_bUserBuf)
        delete[] m_lpBufStart;
    m_lpBufStart = m_lpBufCur = m_lpBufMax = NULL;
}

UINT CArchive::GetObjectSchema()
{
    // ReadObjectOf sets the value just before Serialize, and a second call there gets (UINT)-1, so
    // Serialize must keep the result if it needs it again.
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = (UINT)-1;
    return nResult;
}

void CArchive::ThrowArchive(int cause) const
{
    AfxThrowArchiveException(cause, m_strFileName);
}

void CArchive::CheckLoading()
{
    if (!IsLoading())
        ThrowArchive(CArchiveException::writeOnly);
    // NULL once Close or Abort has run, so later reads throw instead of using a file that may be
    // gone.
    if (m_pFile == NULL)
        ThrowArchive(CArchiveException::generic);
}

void CArchive::CheckStoring()
{
    if (!IsStoring())
        ThrowArchive(CArchiveException::readOnly);
    if (m_pFile == NULL)
        ThrowArchive(CArchiveException::generic);
}

// Buffer

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    CheckLoading();
    UINT nUnused = (UINT)(m_lpBufMax - m_lpBufCur);
    // A 64-bit sum, so a huge request cannot wrap round and pass the size test. The buffer does
    // not grow: with 4096 bytes and 10 unread, at most 4086 more can be asked for.
    ULONGLONG nTotalNeeded = (ULONGLONG)nBytesNeeded + nUnused;
    if (nTotalNeeded > (ULONGLONG)m_nBufSize)
        ThrowArchive(CArchiveException::generic);

    if (nUnused > 0 && m_lpBufCur != m_lpBufStart)
        memmove(m_lpBufStart, m_lpBufCur, nUnused);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + nUnused;

    // The file may return less than asked (a pipe, a socket): read on until
    // enough is there or it returns nothing.
    while ((ULONGLONG)(m_lpBufMax - m_lpBufStart) < nTotalNeeded)
    {
        UINT nRoom = (UINT)(m_nBufSize - (m_lpBufMax - m_lpBufStart));
        UINT nRead = m_pFile->Read(m_lpBufMax, nRoom);
        if (nRead == 0)
            break;
        if (nRead > nRoom)
            nRead = nRoom;
        m_lpBufMax += nRead;
    }
    if ((ULONGLONG)(m_lpBufMax - m_lpBufStart) < nTotalNeeded)
        ThrowArchive(CArchiveException::endOfFile);
}

int CArchive::PeekByte()
{
    // Refills only when nothing is unread, so no byte is lost. Mode and file are not checked here:
    // callers run CheckLoading first. Bytes come back as 0 to 255, which keeps 0xFF apart from -1.
    if (m_lpBufCur == m_lpBufMax)
    {
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        UINT nRead = m_pFile->Read(m_lpBufStart, (UINT)m_nBufSize);
        if (nRead > (UINT)m_nBufSize)
            nRead = (UINT)m_nBufSize;
        m_lpBufMax = m_lpBufStart + nRead;
        if (nRead == 0)
            return -1;
    }
    return *m_lpBufCur;
}

void CArchive::ReadBytes(void* lpBuf, UINT nCount)
{
    CheckLoading();
    // Only the shortfall is asked for: with 3 bytes unread and 8 wanted, FillBuffer gets 5 and
    // adds the 3 itself.
    if ((UINT)(m_lpBufMax - m_lpBufCur) < nCount)
        FillBuffer(nCount - (UINT)(m_lpBufMax - m_lpBufCur));
    memcpy(lpBuf, m_lpBufCur, nCount);
    m_lpBufCur += nCount;
}

void CArchive::WriteBytes(const void* lpBuf, UINT nCount)
{
    CheckStoring();
    // A value is not split: if it does not fit, the buffer is written out first and the value
    // starts the emptied buffer.
    if ((UINT)(m_lpBufMax - m_lpBufCur) < nCount)
    {
        m_pFile->Write(m_lpBufStart, (UINT)(m_lpBufCur - m_lpBufStart));
        m_lpBufCur = m_lpBufStart;
    }
    memcpy(m_lpBufCur, lpBuf, nCount);
    m_lpBufCur += nCount;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    CheckLoading();
    if (nMax == 0)
        return 0;
    // With a 4096-byte buffer, 100 bytes unread and 10000 wanted, 100 come from the buffer, 8192
    // straight from the file and 1708 through the buffer again. Direct reads must wait until the
    // buffer is empty, or bytes would come out of order.
    BYTE* lpOut = static_cast<BYTE*>(lpBuf);
    UINT nLeft = nMax;

    // What the buffer holds first.
    UINT nTemp = (UINT)(m_lpBufMax - m_lpBufCur);
    if (nTemp > nLeft)
        nTemp = nLeft;
    memcpy(lpOut, m_lpBufCur, nTemp);
    m_lpBufCur += nTemp;
    lpOut += nTemp;
    nLeft -= nTemp;

    // Whole buffers straight from the file.
    BOOL bEnd = FALSE;
    UINT nDirect = nLeft - nLeft % (UINT)m_nBufSize;
    while (nDirect > 0)
    {
        UINT nRead = m_pFile->Read(lpOut, nDirect);
        if (nRead == 0)
        {
            bEnd = TRUE;
            break;
        }
        if (nRead > nDirect)
            nRead = nDirect;
        lpOut += nRead;
        nLeft -= nRead;
        nDirect -= nRead;
    }

    // The rest through the buffer.
    while (!bEnd && nLeft > 0)
    {
        if (PeekByte() < 0)
            break;
        nTemp = (UINT)(m_lpBufMax - m_lpBufCur);
        if (nTemp > nLeft)
            nTemp = nLeft;
        memcpy(lpOut, m_lpBufCur, nTemp);
        m_lpBufCur += nTemp;
        lpOut += nTemp;
        nLeft -= nTemp;
    }
    return nMax - nLeft;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    CheckStoring();
    if (nMax == 0)
        return;
    const BYTE* lpIn = static_cast<const BYTE*>(lpBuf);

    // With 4000 of 4096 bytes used and 10000 to write, 96 top up the buffer, 4096 go out, then
    // 8192 directly, and 1712 stay buffered. The old bytes leave before the new ones, which keeps
    // the order.
    UINT nTemp = (UINT)(m_lpBufMax - m_lpBufCur);
    if (nTemp > nMax)
        nTemp = nMax;
    memcpy(m_lpBufCur, lpIn, nTemp);
    m_lpBufCur += nTemp;
    lpIn += nTemp;
    nMax -= nTemp;
    if (nMax == 0)
        return;

    // The buffer is full: write it, then whole buffers straight to the file.
    m_pFile->Write(m_lpBufStart, (UINT)(m_lpBufCur - m_lpBufStart));
    m_lpBufCur = m_lpBufStart;
    UINT nDirect = nMax - nMax % (UINT)m_nBufSize;
    if (nDirect > 0)
    {
        m_pFile->Write(lpIn, nDirect);
        lpIn += nDirect;
        nMax -= nDirect;
    }
    memcpy(m_lpBufCur, lpIn, nMax);
    m_lpBufCur += nMax;
}

void CArchive::Flush()
{
    if (m_pFile == NULL)
        return;
    // After reading 4096 bytes and using 100, the file moves back 3996. This needs a file that can
    // seek, unless the buffer is used up.
    if (IsLoading())
    {
        // Give the bytes read ahead back, so the file is where the archive is.
        if (m_lpBufMax != m_lpBufCur)
            m_pFile->Seek(-(LONG)(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
    }
    else
    {
        if (m_lpBufCur != m_lpBufStart)
        {
            m_pFile->Write(m_lpBufStart, (UINT)(m_lpBufCur - m_lpBufStart));
            m_lpBufCur = m_lpBufStart;
        }
        m_pFile->Flush();
    }
}

void CArchive::Close()
{
    // If Flush throws, m_pFile stays set, and the destructor may try Close again unless Abort is
    // called first.
    if (m_pFile != NULL)
        Flush();
    m_pFile = NULL;
    FreeMaps();
}

void CArchive::Abort()
{
    m_pFile = NULL;
    FreeMaps();
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

// Numbers

CArchive& CArchive::operator<<(BYTE by)
{
    WriteBytes(&by, 1);
    return *this;
}
CArchive& CArchive::operator<<(WORD w)
{
    // Byte counts are spelled out here and in the other operators, so the stored sizes do not
    // follow sizeof. Values are copied as they lie in memory.
    WriteBytes(&w, 2);
    return *this;
}
CArchive& CArchive::operator<<(LONG l)
{
    WriteBytes(&l, 4);
    return *this;
}
CArchive& CArchive::operator<<(DWORD dw)
{
    WriteBytes(&dw, 4);
    return *this;
}
CArchive& CArchive::operator<<(float f)
{
    WriteBytes(&f, 4);
    return *this;
}
CArchive& CArchive::operator<<(double d)
{
    WriteBytes(&d, 8);
    return *this;
}
CArchive& CArchive::operator<<(LONGLONG dwdw)
{
    WriteBytes(&dwdw, 8);
    return *this;
}
CArchive& CArchive::operator<<(ULONGLONG dwdw)
{
    WriteBytes(&dwdw, 8);
    return *this;
}
CArchive& CArchive::operator<<(int i)
{
    WriteBytes(&i, 4);
    return *this;
}
CArchive& CArchive::operator<<(UINT u)
{
    WriteBytes(&u, 4);
    return *this;
}
CArchive& CArchive::operator<<(short w)
{
    WriteBytes(&w, 2);
    return *this;
}
CArchive& CArchive::operator<<(char ch)
{
    WriteBytes(&ch, 1);
    return *this;
}
CArchive& CArchive::operator<<(wchar_t ch)
{
    WriteBytes(&ch, 2);
    return *this;
}

CArchive& CArchive::operator<<(bool b)
{
    BYTE by = b ? 1 : 0;
    WriteBytes(&by, 1);
    return *this;
}

CArchive& CArchive::operator<<(LPCSTR lpsz)
{
    // NULL is stored as an empty string, one zero byte. The pointer is not touched then, as Write
    // returns on a zero count.
    WriteStringBytes(lpsz, lpsz != NULL ? (DWORD)strlen(lpsz) : 0);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by)
{
    ReadBytes(&by, 1);
    return *this;
}
CArchive& CArchive::operator>>(WORD& w)
{
    ReadBytes(&w, 2);
    return *this;
}
CArchive& CArchive::operator>>(LONG& l)
{
    ReadBytes(&l, 4);
    return *this;
}
CArchive& CArchive::operator>>(DWORD& dw)
{
    ReadBytes(&dw, 4);
    return *this;
}
CArchive& CArchive::operator>>(float& f)
{
    ReadBytes(&f, 4);
    return *this;
}
CArchive& CArchive::operator>>(double& d)
{
    ReadBytes(&d, 8);
    return *this;
}
CArchive& CArchive::operator>>(LONGLONG& dwdw)
{
    ReadBytes(&dwdw, 8);
    return *this;
}
CArchive& CArchive::operator>>(ULONGLONG& dwdw)
{
    ReadBytes(&dwdw, 8);
    return *this;
}
CArchive& CArchive::operator>>(int& i)
{
    ReadBytes(&i, 4);
    return *this;
}
CArchive& CArchive::operator>>(UINT& u)
{
    ReadBytes(&u, 4);
    return *this;
}
CArchive& CArchive::operator>>(short& w)
{
    ReadBytes(&w, 2);
    return *this;
}
CArchive& CArchive::operator>>(char& ch)
{
    ReadBytes(&ch, 1);
    return *this;
}
CArchive& CArchive::operator>>(wchar_t& ch)
{
    ReadBytes(&ch, 2);
    return *this;
}

CArchive& CArchive::operator>>(bool& b)
{
    BYTE by = 0;
    ReadBytes(&by, 1);
    b = by != 0;
    return *this;
}

// Counts

void CArchive::WriteCount(DWORD dwCount)
{
    // 65534 takes two bytes; 65535 takes six, because 0xFFFF alone announces the long form.
    if (dwCount < 0xFFFF)
    {
        *this << (WORD)dwCount;
    }
    else
    {
        *this << (WORD)0xFFFF;
        *this << dwCount;
    }
}

DWORD CArchive::ReadCount()
{
    WORD wCount = 0;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount = 0;
    *this >> dwCount;
    return dwCount;
}

// Strings

void CArchive::WriteStringBytes(LPCSTR lpsz, DWORD nLen)
{
    // A text of 254 bytes costs one prefix byte, 255 cost three and 65534 cost seven.
    if (nLen < 255)
    {
        *this << (BYTE)nLen;
    }
    else if (nLen < 0xFFFE)
    {
        *this << (BYTE)0xFF;
        *this << (WORD)nLen;
    }
    else
    {
        // 0xFFFE would read as the wide-text marker: it takes the long form too.
        *this << (BYTE)0xFF;
        *this << (WORD)0xFFFF;
        *this << nLen;
    }
    Write(lpsz, nLen);
}

namespace
{
// Length prefix of a string; bWide is set by the wide-text marker 0xFF 0xFFFE,
// after which the length (in UTF-16 units) is given again.
DWORD ReadStringLength(CArchive& ar, bool& bWide)
{
    bWide = false;
    BYTE bLen = 0;
    ar >> bLen;
    if (bLen < 0xFF)
        return bLen;
    WORD wLen = 0;
    ar >> wLen;
    if (wLen == 0xFFFE)
    {
        bWide = true;
        // The bytes FF FE FF 05 mean five UTF-16 units. A second marker at this point is damage.
        ar >> bLen;
        if (bLen < 0xFF)
            return bLen;
        ar >> wLen;
        if (wLen == 0xFFFE)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
    }
    if (wLen < 0xFFFF)
        return wLen;
    DWORD dwLen = 0;
    ar >> dwLen;
    return dwLen;
}

// nBytes bytes appended to strBytes, in steps; endOfFile when they are not there.
void ReadStringBytes(CArchive& ar, std::string& strBytes, ULONGLONG nBytes)
{
    ULONGLONG nDone = 0;
    while (nDone < nBytes)
    {
        ULONGLONG nStep = nBytes - nDone;
        // Beyond the first 64 KB, a step may at most double what has arrived: 300000 bytes come as
        // 65536, 65536, 131072 and 37856.
        ULONGLONG nMaxStep = nDone > nStringStep ? nDone : nStringStep;
        if (nStep > nMaxStep)
            nStep = nMaxStep;
        size_t nOld = strBytes.size();
        strBytes.resize(nOld + (size_t)nStep);
        UINT nRead = ar.Read(&strBytes[nOld], (UINT)nStep);
        if (nRead != nStep)
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.GetFileName());
        nDone += nStep;
    }
}
}

CArchive& AFXAPI operator<<(CArchive& ar, const CString& string)
{
    ar.WriteStringBytes(string, (DWORD)string.GetLength());
    return ar;
}

CArchive& AFXAPI operator>>(CArchive& ar, CString& string)
{
    bool bWide = false;
    DWORD nLen = ReadStringLength(ar, bWide);
    // A CString holds at most INT_MAX bytes; a longer length is damage.
    if (nLen > 0x7FFFFFFE / (bWide ? 2 : 1))
        AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
    std::string strBytes;
    ReadStringBytes(ar, strBytes, (ULONGLONG)nLen * (bWide ? 2 : 1));
    if (bWide)
    {
        // nLen counts units, so twice as many bytes are copied; the memory copy relies on a
        // two-byte wchar_t, as on Windows.
        std::wstring strWide(nLen, L'\0');
        if (nLen > 0)
            memcpy(&strWide[0], strBytes.data(), (size_t)nLen * 2);
        std::string strGbk = AfxWideToGbk(strWide.c_str(), (int)nLen);
        string = CString(strGbk.data(), (int)strGbk.size());
    }
    else
    {
        string = CString(strBytes.data(), (int)strBytes.size());
    }
    return ar;
}

void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz != NULL)
        Write(lpsz, (UINT)strlen(lpsz));
}

LPTSTR CArchive::ReadString(LPTSTR lpsz, UINT nMax)
{
    CheckLoading();
    if (PeekByte() < 0)
        return NULL;
    UINT nRead = 0;
    int ch;
    // A lone '\r' ends the line as well. When nMax is reached, the rest stays for the next call:
    // with nMax 3, "abcdef\n" gives "abc", "def" and then an empty text.
    while (nRead < nMax && (ch = PeekByte()) >= 0)
    {
        ++m_lpBufCur;
        if (ch == '\n')
            break;
        if (ch == '\r')
        {
            if (PeekByte() == '\n')
                ++m_lpBufCur;
            break;
        }
        lpsz[nRead++] = (char)ch;
    }
    lpsz[nRead] = '\0';
    return lpsz;
}

BOOL CArchive::ReadString(CString& rString)
{
    CheckLoading();
    rString.Empty();
    if (PeekByte() < 0)
        return FALSE;
    std::string strLine;
    int ch;
    while ((ch = PeekByte()) >= 0)
    {
        // Take the run up to the next line end in one piece.
        BYTE* lpEnd = m_lpBufCur;
        while (lpEnd < m_lpBufMax && *lpEnd != '\n' && *lpEnd != '\r')
            ++lpEnd;
        strLine.append(reinterpret_cast<const char*>(m_lpBufCur), lpEnd - m_lpBufCur);
        m_lpBufCur = lpEnd;
        // The run reached the end of the buffer, not of the line: PeekByte refills and the loop
        // goes on appending. If the data ends there, the partial line still counts and TRUE is
        // returned.
        if (m_lpBufCur == m_lpBufMax)
            continue;
        ch = *m_lpBufCur++;
        // PeekByte may refill here, so a "\r\n" split across two buffers is still one line end.
        if (ch == '\r' && PeekByte() == '\n')
            ++m_lpBufCur;
        break;
    }
    rString = CString(strLine.data(), (int)strLine.size());
    return TRUE;
}

// Objects and classes

void CArchive::EnsureMaps()
{
    if (m_pMaps == NULL)
    {
        m_pMaps = new ObjectMaps;
        m_nMapCount = 1;
        // Index 0 is NULL in both directions.
        m_pMaps->loadArray.push_back(ObjectMaps::Entry{NULL, ObjectMaps::kindNull});
    }
}

void CArchive::FreeMaps()
{
    delete m_pMaps;
    m_pMaps = NULL;
    m_nMapCount = 1;
}

void CArchive::CheckCount()
{
    if (m_nMapCount >= nMaxMapCount)
        ThrowArchive(CArchiveException::badIndex);
}

void CArchive::MapObject(const CObject* pOb)
{
    EnsureMaps();
    if (pOb == NULL)
        return;
    // A repeated call is not caught: it moves pOb to a new index, so both directions must make the
    // same calls in the same order.
    CheckCount();
    if (IsStoring())
        m_pMaps->storeMap[pOb] = m_nMapCount++;
    else
    {
        m_pMaps->loadIndex[pOb] = m_nMapCount;
        m_pMaps->loadArray.push_back(ObjectMaps::Entry{const_cast<CObject*>(pOb), ObjectMaps::kindObject});
        m_nMapCount++;
    }
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    CheckStoring();
    if (pClassRef == NULL)
        ThrowArchive(CArchiveException::badClass);
    if (pClassRef->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException(); // the class is not serializable
    EnsureMaps();

    auto it = m_pMaps->storeMap.find(pClassRef);
    if (it != m_pMaps->storeMap.end())
    {
        DWORD nClassIndex = it->second;
        // Index 5 goes out as 0x8005. Index 0x7FFF needs the long form, 0x7FFF then 0x80007FFF,
        // since 0x8000 | 0x7FFF would equal the new-class tag.
        if (nClassIndex < wBigObjectTag)
            *this << (WORD)(wClassTag | nClassIndex);
        else
        {
            *this << wBigObjectTag;
            *this << (dwBigClassTag | nClassIndex);
        }
        return;
    }
    CheckCount();
    *this << wNewClassTag;
    // The class takes its index after its record and before the object that needed it: in a fresh
    // archive the class gets 1 and its first object 2. ReadClass and ReadObjectOf count the same
    // way.
    pClassRef->Store(*this);
    m_pMaps->storeMap[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb)
{
    CheckStoring();
    EnsureMaps();
    if (pOb == NULL)
    {
        *this << wNullTag;
        return;
    }
    auto it = m_pMaps->storeMap.find(pOb);
    if (it != m_pMaps->storeMap.end())
    {
        DWORD nObIndex = it->second;
        if (nObIndex < wBigObjectTag)
            *this << (WORD)nObIndex;
        else
        {
            *this << wBigObjectTag;
            *this << nObIndex;
        }
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    // Mapped before its data, so the object's own references to it are back-references.
    m_pMaps->storeMap[pOb] = m_nMapCount++;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    CheckLoading();
    if (pClassRefRequested != NULL && pClassRefRequested->m_wSchema == 0xFFFF)
        AfxThrowNotSupportedException();
    EnsureMaps();

    WORD wTag = 0;
    *this >> wTag;
    DWORD obTag;
    // Short tags are widened to the long form so both are tested alike: 0x8005 becomes 0x80000005
    // and 0x0005 stays 5.
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag))
    {
        // An object tag (a back-reference or NULL).
        if (pObTag == NULL)
            ThrowArchive(CArchiveException::badIndex);
        *pObTag = obTag;
        return NULL;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag)
    {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (pClassRef == NULL || pClassRef->m_wSchema == 0xFFFF)
            ThrowArchive(CArchiveException::badClass);
        // Without the versionable flag, a differing schema is an error. With it, the archive's
        // schema is remembered, because later back-references to the class do not carry it.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema)
        {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                ThrowArchive(CArchiveException::badSchema);
            m_pMaps->schemaMap[pClassRef] = nSchema;
        }
        CheckCount();
        m_pMaps->loadArray.push_back(ObjectMaps::Entry{pClassRef, ObjectMaps::kindClass});
        m_nMapCount++;
    }
    else
    {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        if (nClassIndex == 0 || nClassIndex >= m_nMapCount ||
            m_pMaps->loadArray[nClassIndex].kind != ObjectMaps::kindClass)
            ThrowArchive(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_pMaps->loadArray[nClassIndex].p);
        auto it = m_pMaps->schemaMap.find(pClassRef);
        nSchema = it != m_pMaps->schemaMap.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
    }

    if (pClassRefRequested != NULL && !pClassRef->IsDerivedFrom(pClassRefRequested))
        ThrowArchive(CArchiveException::badClass);

    // Callers that pass no pSchema, such as SerializeClass, leave the schema for GetObjectSchema
    // to hand out.
    if (pSchema != NULL)
        *pSchema = nSchema;
    else
        m_nObjectSchema = nSchema;
    if (pObTag != NULL)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    return ReadObjectOf(pClassRefRequested, FALSE);
}

CObject* CArchive::ReadNewObject(const CRuntimeClass* pClassRefRequested)
{
    return ReadObjectOf(pClassRefRequested, TRUE);
}

CObject* CArchive::ReadObjectOf(const CRuntimeClass* pClassRefRequested, BOOL bNewOnly)
{
    CheckLoading();
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (pClassRef == NULL)
    {
        // NULL or an object read before.
        if (obTag >= m_nMapCount || m_pMaps->loadArray[obTag].kind == ObjectMaps::kindClass)
            ThrowArchive(CArchiveException::badIndex);
        // Index 0 stays allowed even for ReadNewObject, as NULL has no owner; a higher one names
        // an object met before.
        if (bNewOnly && obTag != 0)
            ThrowArchive(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(m_pMaps->loadArray[obTag].p);
        if (pOb != NULL && pClassRefRequested != NULL && !pOb->IsKindOf(pClassRefRequested))
            ThrowArchive(CArchiveException::badClass);
        return pOb;
    }

    CheckCount();
    CObject* pOb = pClassRef->CreateObject();
    if (pOb == NULL)
        ThrowArchive(CArchiveException::badClass);

    // Mapped before its data, as it was written.
    DWORD nIndex = m_nMapCount;
    m_pMaps->loadIndex[pOb] = nIndex;
    m_pMaps->loadArray.push_back(ObjectMaps::Entry{pOb, ObjectMaps::kindObject});
    m_nMapCount++;

    // Serialize can read nested objects, which set this field for themselves; saving it gives the
    // outer object its own value back afterwards.
    UINT nSchemaSave = m_nObjectSchema;
    m_nObjectSchema = nSchema;
    try
    {
        pOb->Serialize(*this);
    }
    catch (...)
    {
        // Nobody holds the half-read object yet: free it (and whatever it owns).
        m_nObjectSchema = nSchemaSave;
        // Serialize may have closed the archive and so freed the maps. Otherwise the entry is
        // cleared, so a later reference to this index gives NULL, not a deleted object, and the
        // pointer leaves loadIndex.
        if (m_pMaps != NULL && nIndex < m_pMaps->loadArray.size())
        {
            m_pMaps->loadArray[nIndex].p = NULL;
            m_pMaps->loadIndex.erase(pOb);
        }
        delete pOb;
        throw;
    }
    m_nObjectSchema = nSchemaSave;
    return pOb;
}

BOOL CArchive::IsObjectLoadedSince(const CObject* pOb, DWORD nMark) const
{
    if (pOb == NULL || m_pMaps == NULL || IsStoring())
        return FALSE;
    auto it = m_pMaps->loadIndex.find(pOb);
    // The mark is the next free index, so an equal index counts as later: with mark 5, an object
    // of a known class gets 5 and one of a new class gets 6.
    return it != m_pMaps->loadIndex.end() && it->second >= nMark;
}

CObject* AFXAPI AfxReadObjectFromArchive(CArchive& ar, const CRuntimeClass* pClass)
{
    return ar.ReadObject(pClass);
}
