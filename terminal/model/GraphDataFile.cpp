// The history files of CGraphData: names, reading a window by position,
// appending, merging and the tick file.
#include "GraphData.h"

#include "File.h"
#include "FileException.h"
#include "ModalAnswerer.h"
#include "GoodsManager.h"
#include "GraphDataMgr.h"
#include "SafeFile.h"
#include "TimeHelpers.h"
#include "UserDir.h"

#include <memory>
#include <new>
#include <set>
#include <string>
#include <string.h>
#include <vector>

namespace
{
// Files beyond this length cannot be positioned with 32-bit offsets.
const ULONGLONG MAX_HIS_FILE_LENGTH = 0x7FFFFFFF;

const UINT SHARED_READ = CFile::modeRead | CFile::shareDenyNone;
const UINT SHARED_READWRITE = CFile::modeReadWrite | CFile::shareDenyNone;

// The suffix of a period's file; NULL for a period without bar file.
LPCTSTR BarFileSuffix(int nPeriod)
{
    // 15 also lies in the range 1 to 120 below, so it has to be tested first. The other minute
    // periods share one suffix, and with it one file name per goods, as do the periods from 1440
    // to 28800.
    if (nPeriod == 15)
        return "15M.dat";
    if (nPeriod >= 1 && nPeriod <= 120)
        return "M.dat";
    if (nPeriod >= 1440 && nPeriod <= 28800)
        return "D.dat";
    return NULL;
}

// Reads exactly nBytes or reports FALSE.
BOOL ReadExactly(CFile& file, void* pBuffer, ULONGLONG nBytes)
{
    BYTE* p = static_cast<BYTE*>(pBuffer);
    while (nBytes > 0)
    {
        // CFile takes a UINT count, so a 64-bit length goes through in steps of at most 0x10000000
        // bytes; 0x18000000 bytes become one full step and one of 0x8000000.
        UINT nStep = nBytes > 0x10000000 ? 0x10000000 : UINT(nBytes);
        UINT nRead = file.Read(p, nStep);
        // A short count means the file ended early, and the buffer may then be partly filled.
        // Device errors come as a CException instead, so callers have to handle both.
        if (nRead != nStep)
            return FALSE;
        p += nRead;
        nBytes -= nRead;
    }
    return TRUE;
}

// CFile::Write reports failure, such as a full disk, by throwing, so there is no result to test
// and a call has to stand inside a try block. With 0 bytes the buffer is not touched and may be
// NULL.
void WriteAll(CFile& file, const void* pBuffer, ULONGLONG nBytes)
{
    const BYTE* p = static_cast<const BYTE*>(pBuffer);
    while (nBytes > 0)
    {
        UINT nStep = nBytes > 0x10000000 ? 0x10000000 : UINT(nBytes);
        file.Write(p, nStep);
        p += nStep;
        nBytes -= nStep;
    }
}

// Reads and checks the header of an open bar file: the magic, the length field
// equal to the real length, and whole records after a data offset that lies
// behind the header. *pnRecords the record count of a valid file.
BOOL ReadValidHeader(CFile& file, HisFileHeader& header, UINT* pnRecords)
{
    const DWORD dwLength = file.GetLength();
    file.SeekToBegin();
    if (dwLength < sizeof(HisFileHeader) || !ReadExactly(file, &header, sizeof(header)))
        return FALSE;
    // An append that stops between its records and its header leaves the two lengths unequal, and
    // the file is then taken as damaged.
    if (header.m_dwMagic != HIS_FILE_MAGIC || header.m_dwFileLength != dwLength)
        return FALSE;
    if (header.m_dwDataOffset < sizeof(HisFileHeader) || header.m_dwDataOffset > dwLength)
        return FALSE;
    if ((dwLength - header.m_dwDataOffset) % HIS_PERIOD_RECORD_SIZE != 0)
        return FALSE;
    *pnRecords = (dwLength - header.m_dwDataOffset) / HIS_PERIOD_RECORD_SIZE;
    return TRUE;
}

// The records of a file of n records that a read of nWanted records ending at
// the position (-1 the newest) gets: the first index and the count.
void PickRecords(LONGLONG n, LONGLONG nWanted, int nPos, LONGLONG* pnFirst, LONGLONG* pnCount)
{
    // With 100 records and 30 wanted, position -1 gives 70 to 99, position -11 gives 59 to 88,
    // position -80 only 0 to 19, and position -100 nothing. A file with no more records than
    // wanted is handed out whole, whatever the position.
    LONGLONG nFirst = 0;
    LONGLONG nCount = 0;
    if (n == 0)
        nCount = 0;
    else if (n <= nWanted)
        nCount = n;
    else if (nPos == -1)
    {
        // -1 needs its own case: the general formula below would give 69 to 98 in that example and
        // miss the newest record.
        nFirst = n - nWanted;
        nCount = nWanted;
    }
    else if (n + nPos <= 0)
        nCount = 0;
    else if (n + nPos <= nWanted)
        nCount = n + nPos;
    else
    {
        // The records that end just before index n + position.
        nFirst = n + nPos - nWanted;
        nCount = nWanted;
    }
    *pnFirst = nFirst;
    *pnCount = nCount;
}

// The record count must already have been checked against MAX_HIS_FILE_LENGTH, because the length
// is cut to a DWORD here; AppendToFile and ReconstructData do so. Fields not set below are stored
// as zero.
HisFileHeader NewHeader(ULONGLONG nRecords)
{
    HisFileHeader header;
    memset(&header, 0, sizeof(header));
    header.m_dwMagic = HIS_FILE_MAGIC;
    header.m_dwFileLength = DWORD(sizeof(HisFileHeader) + nRecords * HIS_PERIOD_RECORD_SIZE);
    header.m_dwDataOffset = sizeof(HisFileHeader);
    return header;
}

// MFC exceptions caught by pointer belong to the handler, which has to free them through Delete
// rather than the delete operator.
void DeleteException(CException* e)
{
    if (e != NULL)
        e->Delete();
}

CGraphData::PFN_NEW_HIS_FILE s_pfnNewFile = NULL;

// The caller owns the object, and it is freed with delete, so a factory must create it with new. A
// factory that returns NULL falls back to a plain CFile.
std::unique_ptr<CFile> NewHisFile()
{
    CFile* pFile = s_pfnNewFile != NULL ? s_pfnNewFile() : NULL;
    return std::unique_ptr<CFile>(pFile != NULL ? pFile : new CFile);
}
}

// A code may become part of a file name only when it cannot leave the Data
// folder or name a device or stream: no separators, no drive colon, no "..",
// no characters that file names cannot hold.
bool Gf_IsSafeCodeForFileName(LPCTSTR lpszCode)
{
    if (lpszCode == NULL || lpszCode[0] == '\0')
        return false;
    if (strstr(lpszCode, "..") != NULL)
        return false;
    // Read as unsigned, since a signed char would make lead bytes negative and the range test
    // below would miss them.
    const BYTE* p = reinterpret_cast<const BYTE*>(lpszCode);
    while (*p != '\0')
    {
        if (*p >= 0x81 && *p <= 0xFE)
        {
            // A double-byte character: its trail byte is part of it.
            if (p[1] == '\0')
                return false;
            // In the Chinese code page a trail byte can have the value of a backslash or a bar;
            // stepping over the pair keeps such a character from being refused.
            p += 2;
            continue;
        }
        if (*p < 0x20 || strchr("\\/:*?\"<>|", *p) != NULL)
            return false;
        ++p;
    }
    return true;
}

CGraphData::PFN_NEW_HIS_FILE CGraphData::SetHisFileFactory(PFN_NEW_HIS_FILE pfnNewFile)
{
    PFN_NEW_HIS_FILE pfnOld = s_pfnNewFile;
    s_pfnNewFile = pfnNewFile;
    return pfnOld;
}

// --- Names ---

int CGraphData::CodeIsExist(WORD wGoodsId, char* pszCode)
{
    if (pszCode == NULL)
        return 0;
    // Emptied before the lookups, so a failed call leaves an empty string. The buffer must be
    // large enough for GetCode, which is given no size; GetFilePath and ReconstructData pass
    // HIS_GOODS_CODE_SIZE characters.
    pszCode[0] = '\0';
    if (GpGoodsManager == NULL)
        return 0;
    CGoodsMainInfo* pInfo = GpGoodsManager->GetGoodsMainInfo(wGoodsId);
    if (pInfo == NULL)
        return 0;
    pInfo->GetCode(pszCode);
    return 1;
}

int CGraphData::CreateFileName(LPCTSTR lpszCode, int nPeriod, char* pszPath, BOOL bRefuseTicks, WORD wGoodsId)
{
    if (pszPath == NULL)
        return 0;
    pszPath[0] = '\0';
    if (!Gf_IsSafeCodeForFileName(lpszCode) || GpGoodsManager == NULL)
        return 0;

    LPCTSTR lpszSuffix = BarFileSuffix(nPeriod);
    if (lpszSuffix == NULL)
    {
        // Any period without a bar suffix, not just 0, reaches the tick name when ticks are
        // allowed.
        if (bRefuseTicks)
            return 0;
        lpszSuffix = "T.dat";
    }

    // The requesting goods names its own files; two goods of one code on
    // different exchanges must not share a file.
    WORD wNameId = 0xFFFF;
    CGoodsMainInfo* pInfo = wGoodsId != 0xFFFF ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pInfo != NULL)
    {
        char szCode[HIS_GOODS_CODE_SIZE];
        pInfo->GetCode(szCode);
        // The id names the file only if its goods carries the requested code, letter case aside;
        // otherwise the id found by code is used.
        if (Gf_UpperCode(szCode) == Gf_UpperCode(lpszCode))
            wNameId = wGoodsId;
    }
    if (wNameId == 0xFFFF)
    {
        pInfo = GpGoodsManager->SearchGoodsByCode(lpszCode);
        if (pInfo == NULL)
            return 0;
        wNameId = pInfo->m_wGoodsId;
    }

    CString strPath = Gf_GetUserFilePath("Data\\");
    CString strName;
    // Goods 12 with code AB01 gives 12AB01M.dat for period 5 and 12AB0115M.dat for period 15.
    strName.Format("%u%s%s", unsigned(wNameId), lpszCode, lpszSuffix);
    strPath += strName;
    if (strPath.GetLength() >= HIS_FILE_PATH_SIZE)
        return 0;
    memcpy(pszPath, (LPCTSTR)strPath, size_t(strPath.GetLength()) + 1);
    return 1;
}

BOOL CGraphData::GetFilePath(WORD wGoodsId, int nPeriod, BOOL bRefuseTicks, CString& strPath)
{
    char szCode[HIS_GOODS_CODE_SIZE];
    char szPath[HIS_FILE_PATH_SIZE];
    if (!CodeIsExist(wGoodsId, szCode) || !CreateFileName(szCode, nPeriod, szPath, bRefuseTicks, wGoodsId))
        return FALSE;
    strPath = szPath;
    return TRUE;
}

// --- Reading ---

UINT CGraphData::GetFileRecordCount(WORD wGoodsId, int nPeriod)
{
    CString strPath;
    if (!GetFilePath(wGoodsId, nPeriod, TRUE, strPath))
        return 0;
    CFileStatus status;
    if (!CFile::GetStatus(strPath, status) || (status.m_attribute & CFile::directory) != 0)
        return 0;
    // The size includes the header and the file is not opened, so for a valid file this is an
    // upper bound, not the exact count that ReadValidHeader gives.
    return UINT(status.m_size / HIS_PERIOD_RECORD_SIZE);
}

int CGraphData::ReadLocalData(WORD wGoodsId, int nPeriod, void* pDest, int* pnCount, int nPos)
{
    if (pnCount == NULL)
        return 0;
    // Kept in 64 bits, so the sums with the position in PickRecords cannot overflow.
    const LONGLONG nWanted = *pnCount;
    *pnCount = 0;
    // Positions count back from -1; a count of none or a position at or past
    // the newest end asks for nothing.
    if (pDest == NULL || nWanted <= 0 || nPos >= 0)
        return 0;

    CString strPath;
    if (!GetFilePath(wGoodsId, nPeriod, TRUE, strPath))
        return 0;
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    if (!file.Open(strPath, SHARED_READ))
        return 0;

    try
    {
        HisFileHeader header;
        UINT nRecords = 0;
        // A damaged file is removed so that a later store can start a new one; Windows would
        // normally refuse to delete it while this handle is open, hence Close first.
        if (!ReadValidHeader(file, header, &nRecords))
        {
            file.Close();
            Gf_RemoveFile(strPath);
            return 0;
        }

        LONGLONG nFirst = 0;
        LONGLONG nCount = 0;
        PickRecords(nRecords, nWanted, nPos, &nFirst, &nCount);
        if (nCount > 0)
        {
            file.Seek(LONG(header.m_dwDataOffset + nFirst * HIS_PERIOD_RECORD_SIZE), CFile::begin);
            if (!ReadExactly(file, pDest, ULONGLONG(nCount) * HIS_PERIOD_RECORD_SIZE))
                nCount = 0;
        }
        file.Close();
        *pnCount = int(nCount);
    }
    catch (CException* e)
    {
        DeleteException(e);
        // Abort closes the handle without throwing, which Close could do inside this handler.
        file.Abort();
        *pnCount = 0;
    }
    return *pnCount != 0 ? 1 : 0;
}

// Reads the same window as ReadLocalData, but passes it on through the caller's block buffer. The
// result is the number of records handed over, 0 if there was nothing to read, or -1 if reading
// broke off, when pfnTake may already have received earlier blocks.
int CGraphData::ReadLocalBlocks(WORD wGoodsId, int nPeriod, int nWanted, int nPos, CPeriodRecord* pBlock, int nBlock,
                                PFN_TAKE_RECORDS pfnTake, void* pContext)
{
    if (pBlock == NULL || nBlock <= 0 || pfnTake == NULL || nWanted <= 0 || nPos >= 0)
        return 0;
    CString strPath;
    if (!GetFilePath(wGoodsId, nPeriod, TRUE, strPath))
        return 0;
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    if (!file.Open(strPath, SHARED_READ))
        return 0;
    int nHanded = 0;
    try
    {
        HisFileHeader header;
        UINT nRecords = 0;
        if (!ReadValidHeader(file, header, &nRecords))
        {
            file.Close();
            Gf_RemoveFile(strPath);
            return 0;
        }
        LONGLONG nFirst = 0;
        LONGLONG nCount = 0;
        PickRecords(nRecords, nWanted, nPos, &nFirst, &nCount);
        if (nCount > 0)
            file.Seek(LONG(header.m_dwDataOffset + nFirst * HIS_PERIOD_RECORD_SIZE), CFile::begin);
        while (nCount > 0)
        {
            // With 2500 records and a block of 1000 the steps are 1000, 1000 and 500. The next
            // step overwrites the block, so pfnTake has to use or copy the records before it
            // returns.
            const int nStep = nCount > nBlock ? nBlock : int(nCount);
            if (!ReadExactly(file, pBlock, ULONGLONG(nStep) * HIS_PERIOD_RECORD_SIZE) ||
                !pfnTake(pContext, pBlock, nStep))
            {
                file.Close();
                return -1;
            }
            nHanded += nStep;
            nCount -= nStep;
        }
        file.Close();
    }
    catch (CException* e)
    {
        DeleteException(e);
        file.Abort();
        return -1;
    }
    return nHanded;
}

// --- Appending ---

int CGraphData::AppendToFile(const void* pRecords, WORD wGoodsId, int nPeriod, int nCount)
{
    // A count of 0 is accepted: it creates a file of just a header where there is none.
    if (nCount < 0 || (nCount > 0 && pRecords == NULL))
        return 0;
    CString strPath;
    if (!GetFilePath(wGoodsId, nPeriod, TRUE, strPath))
        return 0;
    // Set before the write is tried, so after a failed append too DeleteFileForFreshLoad leaves
    // the file alone.
    m_bFileWritten = 1;

    const ULONGLONG nBytes = ULONGLONG(nCount) * HIS_PERIOD_RECORD_SIZE;
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    if (Gf_FileExists(strPath))
    {
        if (!file.Open(strPath, SHARED_READWRITE))
            return 0;
        HisFileHeader header;
        UINT nRecords = 0;
        DWORD dwOldLength = 0;
        try
        {
            // The records of this call are not stored when the file is damaged; once it is
            // removed, a repeated call takes the branch for a new file.
            if (!ReadValidHeader(file, header, &nRecords))
            {
                file.Close();
                AfxMessageBox("文件损坏，再试一次!");
                Gf_RemoveFile(strPath);
                return 0;
            }
            dwOldLength = header.m_dwFileLength;
            if (dwOldLength + nBytes > MAX_HIS_FILE_LENGTH)
            {
                file.Close();
                return 0;
            }
        }
        catch (CException* e)
        {
            DeleteException(e);
            file.Abort();
            return 0;
        }

        const HisFileHeader oldHeader = header;
        try
        {
            // The records first; the length field only once they are all there,
            // so the header never claims more than the file holds.
            file.Seek(LONG(dwOldLength), CFile::begin);
            WriteAll(file, pRecords, nBytes);
            file.Flush();
            header.m_dwFileLength = DWORD(dwOldLength + nBytes);
            file.SeekToBegin();
            file.Write(&header, sizeof(header));
            file.Close();
            return 1;
        }
        catch (CException* e)
        {
            DeleteException(e);
            // Back to the file as it was.
            try
            {
                // The cut drops whatever part of the new records was written, and the old header
                // goes back because the failure may have come after the new one was written.
                file.SetLength(dwOldLength);
                file.SeekToBegin();
                file.Write(&oldHeader, sizeof(oldHeader));
            }
            catch (CException* e2)
            {
                DeleteException(e2);
            }
            file.Abort();
            return 0;
        }
    }

    if (sizeof(HisFileHeader) + nBytes > MAX_HIS_FILE_LENGTH)
        return 0;
    // A new file is written whole beside its place and moved there.
    const CString strWork = Gf_WorkFilePath(strPath);
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone))
        return 0;
    try
    {
        const HisFileHeader header = NewHeader(ULONGLONG(nCount));
        file.Write(&header, sizeof(header));
        WriteAll(file, pRecords, nBytes);
        file.Flush();
        // Close stands inside the try because it can throw as well, and it must come before the
        // move, which needs the work file complete and released.
        file.Close();
    }
    catch (CException* e)
    {
        DeleteException(e);
        file.Abort();
        Gf_RemoveFile(strWork);
        return 0;
    }
    return Gf_ReplaceWithWorkFile(strWork, strPath) ? 1 : 0;
}

// --- Merging ---

__time64_t CGraphData::MergeKey(INT32 nTime, int nPeriod)
{
    // Stamps that give one key count as the same bar: for a daily or longer period the whole
    // Beijing day, for a shorter one the minute. Daily bars stamped 09:30 and 15:00 of one day are
    // equal, while 10:05 and 10:06 differ even for period 5.
    if (nPeriod >= 1440 && nPeriod <= 28800)
        return Gf_BeijingDayStart(__time64_t(nTime));
    return Gf_BeijingMinuteStart(__time64_t(nTime));
}

// Chooses between three ways: with no file yet, AppendToFile creates one; a block at the newest
// end is written in place by StoreAtFileEnd; a block that does not fit there goes to
// ReconstructData, which merges it into a new file.
BOOL CGraphData::StoreHistoryBlock(const void* pRecords, int nCount, int nPeriod, WORD wGoodsId)
{
    CString strPath;
    if (!GetFilePath(wGoodsId, nPeriod, TRUE, strPath))
        return FALSE;
    if (Gf_FileExists(strPath))
    {
        // Live bars arrive at the newest end: no need to rewrite the file.
        if (StoreAtFileEnd(pRecords, nCount, nPeriod, strPath))
            return TRUE;
        int nOutCount = 0;
        ReconstructData(NULL, &nOutCount, pRecords, nCount, nPeriod, wGoodsId);
        // ReconstructData has no return value; its count stays 0 unless the merged file took its
        // place, so a positive count is the proof of success.
        return nOutCount > 0;
    }
    return AppendToFile(pRecords, wGoodsId, nPeriod, nCount) != 0;
}

// FALSE means that the block is not stored and the caller should merge it instead; blocks that do
// not fit at the end are turned away before the first write.
BOOL CGraphData::StoreAtFileEnd(const void* pRecords, int nCount, int nPeriod, const CString& strPath)
{
    if (pRecords == NULL || nCount <= 0)
        return FALSE;
    const CPeriodRecord* pNew = static_cast<const CPeriodRecord*>(pRecords);
    // The block itself must rise in time, as a merge expects.
    for (int i = 1; i < nCount; ++i)
    {
        if (MergeKey(pNew[i].m_time, nPeriod) <= MergeKey(pNew[i - 1].m_time, nPeriod))
            return FALSE;
    }
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    if (!file.Open(strPath, SHARED_READWRITE))
        return FALSE;
    HisFileHeader header;
    UINT nRecords = 0;
    // Needed beyond the key comparison: the write may go over this bar in the file, and the undo
    // then puts it back from here.
    CPeriodRecord last;
    try
    {
        // A damaged file is left for ReconstructData, which removes it and builds a new one from
        // the block. A file without records is passed on too, as nRecords - 1 would wrap below.
        if (!ReadValidHeader(file, header, &nRecords) || nRecords == 0)
        {
            file.Close();
            return FALSE;
        }
        file.Seek(LONG(header.m_dwDataOffset + ULONGLONG(nRecords - 1) * HIS_PERIOD_RECORD_SIZE), CFile::begin);
        if (!ReadExactly(file, &last, sizeof(last)))
        {
            file.Close();
            return FALSE;
        }
    }
    catch (CException* e)
    {
        DeleteException(e);
        file.Abort();
        return FALSE;
    }
    const __time64_t keyFirst = MergeKey(pNew[0].m_time, nPeriod);
    const __time64_t keyLast = MergeKey(last.m_time, nPeriod);
    // With 500 stored records and a block of 3, an equal key writes at index 499 and ends with 502
    // records; a later key writes at 500 and ends with 503. The file never gets shorter, so no old
    // bytes remain behind the block.
    const ULONGLONG nAt = keyFirst == keyLast ? nRecords - 1 : nRecords;
    const ULONGLONG nNewLength = header.m_dwDataOffset + (nAt + ULONGLONG(nCount)) * HIS_PERIOD_RECORD_SIZE;
    if (keyFirst < keyLast || nNewLength > MAX_HIS_FILE_LENGTH)
    {
        file.Close();
        return FALSE;
    }
    m_bFileWritten = 1;
    const HisFileHeader oldHeader = header;
    try
    {
        // The records first, the length field once they are all there.
        file.Seek(LONG(header.m_dwDataOffset + nAt * HIS_PERIOD_RECORD_SIZE), CFile::begin);
        WriteAll(file, pNew, ULONGLONG(nCount) * HIS_PERIOD_RECORD_SIZE);
        header.m_dwFileLength = DWORD(nNewLength);
        file.SeekToBegin();
        file.Write(&header, sizeof(header));
        file.Close();
        return TRUE;
    }
    catch (CException* e)
    {
        DeleteException(e);
        // Back to the file as it was, the replaced bar included.
        try
        {
            file.SetLength(oldHeader.m_dwFileLength);
            file.Seek(LONG(oldHeader.m_dwDataOffset + ULONGLONG(nRecords - 1) * HIS_PERIOD_RECORD_SIZE), CFile::begin);
            file.Write(&last, sizeof(last));
            file.SeekToBegin();
            file.Write(&oldHeader, sizeof(oldHeader));
        }
        catch (CException* e2)
        {
            DeleteException(e2);
        }
        file.Abort();
        return FALSE;
    }
}

// Merges the block with the stored records in memory and writes a whole new file. A failure shows
// only in *pnOutCount, which stays 0.
void CGraphData::ReconstructData(void* pUnused, int* pnOutCount, const void* pRecords, int nCount, int nPeriod,
                                 WORD wGoodsId)
{
    if (pnOutCount != NULL)
        *pnOutCount = 0;
    if (nPeriod == 0 || nCount < 0 || (nCount > 0 && pRecords == NULL))
        return;

    char szCode[HIS_GOODS_CODE_SIZE];
    char szPath[HIS_FILE_PATH_SIZE];
    if (!CodeIsExist(wGoodsId, szCode))
    {
        AfxMessageBox("CodeIsExist() return 0");
        return;
    }
    if (!CreateFileName(szCode, nPeriod, szPath, TRUE, wGoodsId))
    {
        AfxMessageBox("CreateFileName() return 0");
        return;
    }

    // The stored records.
    std::vector<CPeriodRecord> fileRecords;
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    if (file.Open(szPath, SHARED_READ))
    {
        try
        {
            HisFileHeader header;
            UINT nRecords = 0;
            // Here a damaged file does not end the call: fileRecords stays empty and the block
            // alone becomes the new file.
            if (!ReadValidHeader(file, header, &nRecords))
            {
                file.Close();
                AfxMessageBox("文件损坏!再试一次");
                Gf_RemoveFile(szPath);
            }
            else
            {
                fileRecords.resize(nRecords);
                file.Seek(LONG(header.m_dwDataOffset), CFile::begin);
                if (!ReadExactly(file, fileRecords.data(), ULONGLONG(nRecords) * HIS_PERIOD_RECORD_SIZE))
                {
                    // A valid file that cannot be read must not be replaced by
                    // the new block alone.
                    file.Close();
                    return;
                }
                file.Close();
            }
        }
        catch (CException* e)
        {
            DeleteException(e);
            file.Abort();
            return;
        }
        catch (std::bad_alloc&)
        {
            file.Abort();
            return;
        }
    }

    // Both sequences in ascending time; an equal bar key takes the new record.
    std::vector<CPeriodRecord> result;
    try
    {
        const CPeriodRecord* pNew = static_cast<const CPeriodRecord*>(pRecords);
        result.reserve(fileRecords.size() + size_t(nCount));
        size_t i = 0;
        size_t j = 0;
        // File keys 1, 2, 4 and new keys 2, 3 give 1, the new 2, 3 and 4: 1 is smaller, the equal
        // pair advances both indexes, 3 goes before 4, and the last loop below adds 4.
        while (i < size_t(nCount) && j < fileRecords.size())
        {
            const __time64_t keyNew = MergeKey(pNew[i].m_time, nPeriod);
            const __time64_t keyFile = MergeKey(fileRecords[j].m_time, nPeriod);
            if (keyNew < keyFile)
                result.push_back(pNew[i++]);
            else if (keyNew > keyFile)
                result.push_back(fileRecords[j++]);
            else
            {
                result.push_back(pNew[i++]);
                ++j;
            }
        }
        for (; i < size_t(nCount); ++i)
            result.push_back(pNew[i]);
        for (; j < fileRecords.size(); ++j)
            result.push_back(fileRecords[j]);
    }
    catch (std::bad_alloc&)
    {
        return;
    }
    const ULONGLONG nBytes = ULONGLONG(result.size()) * HIS_PERIOD_RECORD_SIZE;
    if (sizeof(HisFileHeader) + nBytes > MAX_HIS_FILE_LENGTH)
        return;

    if (!CodeIsExist(wGoodsId, szCode))
    {
        AfxMessageBox("CodeIsExist() return0 On Write");
        return;
    }
    if (!CreateFileName(szCode, nPeriod, szPath, TRUE, wGoodsId))
    {
        AfxMessageBox("CreateFileName() return0 On Write");
        return;
    }
    m_bFileWritten = 1;

    const HisFileHeader header = NewHeader(result.size());
    // The whole new file beside the old one, then moved over it.
    CString strWork = Gf_WorkFilePath(szPath);
    // The CFile object can be opened again, because each path that gets here has closed it or
    // never had it open.
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone))
        return;
    try
    {
        file.Write(&header, sizeof(header));
        WriteAll(file, result.data(), nBytes);
        file.Close();
    }
    catch (CException* e)
    {
        // The stored file is untouched.
        DeleteException(e);
        file.Abort();
        Gf_RemoveFile(strWork);
        return;
    }
    // When another process holds the file so it cannot be replaced, the old
    // file stays whole (never rewritten in place, where a crash would cut it);
    // the merged bars are stored at a later merge.
    const BOOL bWritten = Gf_ReplaceWithWorkFile(strWork, szPath);
    if (bWritten && pnOutCount != NULL)
        *pnOutCount = int(result.size());
}

int CGraphData::RemoveInvalidRecords(void* pRecords, int* pnCount)
{
    return RemoveInvalidRecords(pRecords, pnCount, GetRecordSize());
}

int CGraphData::RemoveInvalidRecords(void* pRecords, int* pnCount, int nRecordSize)
{
    if (pRecords == NULL || pnCount == NULL || *pnCount <= 0)
        return 0;
    // Only the two record forms carry a marker.
    if (nRecordSize != HIS_PERIOD_RECORD_SIZE && nRecordSize != HIS_TICK_RECORD_SIZE)
        return *pnCount;
    // The marker's offset depends on the form, while the time is read from the first four bytes of
    // both.
    const size_t nMarker =
        nRecordSize == HIS_TICK_RECORD_SIZE ? offsetof(CTickRecord, m_byInvalid) : offsetof(CPeriodRecord, m_byInvalid);
    BYTE* pBase = static_cast<BYTE*>(pRecords);
    int nKept = 0;
    for (int i = 0; i < *pnCount; ++i)
    {
        BYTE* pRecord = pBase + size_t(i) * nRecordSize;
        INT32 nTime;
        memcpy(&nTime, pRecord, sizeof(nTime));
        if (pRecord[nMarker] != 0 || nTime <= 0)
            continue;
        // Kept records move down in their order. If 1 and 3 of the records 0 to 4 are dropped, 2
        // goes to place 1, 4 to place 2, and the count becomes 3.
        if (nKept != i)
            memmove(pBase + size_t(nKept) * nRecordSize, pRecord, size_t(nRecordSize));
        ++nKept;
    }
    *pnCount = nKept;
    return nKept;
}

namespace
{
std::set<std::string>& DownloadedFiles()
{
    // Created at first use and kept until the program ends, so all CGraphData objects share one
    // set.
    static std::set<std::string> s_files;
    return s_files;
}

std::string FoldedPath(const CString& strPath)
{
    std::string str((LPCTSTR)strPath);
    // Windows file names ignore case, so two spellings of one path must give one key.
    for (char& c : str)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return str;
}
} // namespace

void CGraphData::NoteDownloadedFile(const CString& strPath)
{
    DownloadedFiles().insert(FoldedPath(strPath));
}

BOOL CGraphData::IsDownloadedFile(const CString& strPath)
{
    return DownloadedFiles().count(FoldedPath(strPath)) != 0 ? TRUE : FALSE;
}

BOOL CGraphData::DeleteFileForFreshLoad(WORD wGoodsId, int nBasePeriod)
{
    // Bars this object has already tried to store must not be lost to a fresh load, hence the test
    // of m_bFileWritten.
    if (g_bLocalBuffData || m_bFileWritten)
        return FALSE;
    CString strPath;
    if (!GetFilePath(wGoodsId, nBasePeriod, TRUE, strPath) || !Gf_FileExists(strPath) || IsDownloadedFile(strPath))
        return FALSE;
    return Gf_RemoveFile(strPath);
}

// --- Tick file ---

BOOL CGraphData::WriteTickFile()
{
    CString strPath;
    // Period 0 with ticks allowed gives the T.dat name. A count of 0 is valid and writes an empty
    // file.
    if (m_wCount < 0 || (m_wCount > 0 && m_pRecords == NULL) || !GetFilePath(m_wGoodsId, 0, FALSE, strPath))
        return FALSE;
    CString strWork = Gf_WorkFilePath(strPath);
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    if (!file.Open(strWork, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone))
        return FALSE;
    try
    {
        // A tick file is bare records without a header, so ReadTickFile gets the count from the
        // length alone.
        WriteAll(file, m_pRecords, ULONGLONG(m_wCount) * HIS_TICK_RECORD_SIZE);
        file.Close();
    }
    catch (CException* e)
    {
        DeleteException(e);
        file.Abort();
        Gf_RemoveFile(strWork);
        return FALSE;
    }
    return Gf_ReplaceWithWorkFile(strWork, strPath);
}

int CGraphData::ReadTickFile()
{
    CString strPath;
    if (!GetFilePath(m_wGoodsId, 0, FALSE, strPath))
        return -1;
    std::unique_ptr<CFile> pFile = NewHisFile();
    CFile& file = *pFile;
    // modeNoTruncate keeps an existing file's contents, where modeCreate alone would empty it;
    // together they create a missing file, so its absence does not fail the open.
    if (!file.Open(strPath, CFile::modeCreate | CFile::modeNoTruncate | SHARED_READ))
        return -1;
    try
    {
        const int nCount = int(file.GetLength() / HIS_TICK_RECORD_SIZE);
        if (!EnsureCapacity(nCount) || !ReadExactly(file, m_pRecords, ULONGLONG(nCount) * HIS_TICK_RECORD_SIZE))
        {
            file.Close();
            return -1;
        }
        file.Close();
        // Set only after the whole read succeeded, so a failure leaves the earlier count.
        m_wCount = nCount;
        return nCount;
    }
    catch (CException* e)
    {
        DeleteException(e);
        file.Abort();
        return -1;
    }
}
