/*
 * Keeps the analysis lines drawn on charts, grouped by goods and period, and carries them between
 * memory and one data file. The manager maps a packed goods-and-period key to an object, and that
 * object sorts its lines by kind into lists, each held as three parallel arrays of points, flags
 * and records. Line calls go through the manager, which finds the object and passes the work on.
 * Point and record blocks belong to the object once a line is accepted, and are freed when it is
 * removed or replaced. The manager loads on construction and saves on destruction.
 */
#include "AnalysisMgr.h"

#include "Archive.h"
#include "Exception.h"
#include "File.h"
#include "Graph.h"
#include "SafeFile.h"
#include "StoredObject.h"
#include "UserDir.h"

CAnalysisMgr* GpAnalysisMgr = NULL;

namespace
{
// The bytes of one stored line: point block, flag, record.
const ULONGLONG LINE_BYTES = sizeof(AnalysisPoint) + sizeof(WORD) + sizeof(AnalysisLineRecord);
// The least bytes of one entry: its key and seven line counts.
const ULONGLONG ENTRY_MIN_BYTES = 4 + 4 * ANALYSIS_LIST_COUNT;

// The bytes of the file the archive has not reached yet (an upper bound: the
// archive's buffer may hold some of them already read from the file).
ULONGLONG BytesAfterFilePosition(CArchive& ar)
{
    CFile* pFile = ar.GetFile();
    if (pFile == NULL)
        return 0;
    const ULONGLONG nLength = pFile->GetLength();
    // With a 10000 byte file read up to position 8192 the result is 1808.
    const ULONGLONG nPosition = pFile->GetPosition();
    return nLength > nPosition ? nLength - nPosition : 0;
}

// A block of the allocation pair freed when it is not handed on.
class CBlockHolder
{
public:
    explicit CBlockHolder(size_t nBytes) : m_pBlock(Gf_AllocAnalysisBlock(nBytes)) {}
    ~CBlockHolder() { Gf_FreeAnalysisBlock(m_pBlock); }
    void* Get() const { return m_pBlock; }
    // Gives up ownership: the caller must free the block or store it where it will be freed.
    void* Release()
    {
        void* pBlock = m_pBlock;
        m_pBlock = NULL;
        return pBlock;
    }

private:
    void* m_pBlock;
    // Copying is barred because two holders of one block would both free it.
    CBlockHolder(const CBlockHolder&) = delete;
    CBlockHolder& operator=(const CBlockHolder&) = delete;
};
} // namespace

// ---- CAnalysisObject ---------------------------------------------------------------------

IMPLEMENT_SERIAL(CAnalysisObject, CObject, 0)

CAnalysisObject::CAnalysisObject() {}

CAnalysisObject::~CAnalysisObject()
{
    for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
        FreeList(nList);
}

// Turns a kind flag into its list index. The line methods test only for a negative result, so -1
// is how a kind outside the range is refused.
int CAnalysisObject::KindToList(int nKind)
{
    if (nKind < ANALYSIS_KIND_MIN || nKind > ANALYSIS_KIND_MAX)
        return -1;
    return Gf_BitFlagToIndex(nKind);
}

// The blocks go first because the arrays hold only raw pointers; RemoveAll alone would drop them
// without freeing the memory.
void CAnalysisObject::FreeList(int nList)
{
    for (INT_PTR i = 0; i < m_arrPoints[nList].GetSize(); i++)
        Gf_FreeAnalysisBlock(m_arrPoints[nList][i]);
    for (INT_PTR i = 0; i < m_arrRecords[nList].GetSize(); i++)
        Gf_FreeAnalysisBlock(m_arrRecords[nList][i]);
    m_arrPoints[nList].RemoveAll();
    m_arrFlags[nList].RemoveAll();
    m_arrRecords[nList].RemoveAll();
}

void CAnalysisObject::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
        {
            // The record array decides how many lines are written. A line without a point entry is
            // passed on with NULL, and one without a flag is written with 0, so the count always
            // matches the lines that follow.
            const DWORD dwCount = (DWORD)m_arrRecords[nList].GetSize();
            ar << dwCount;
            for (DWORD i = 0; i < dwCount; i++)
            {
                // Only the first point of a block is kept.
                const AnalysisPoint* pPoint =
                    (INT_PTR)i < m_arrPoints[nList].GetSize() ? (const AnalysisPoint*)m_arrPoints[nList][i] : NULL;
                const WORD wFlag = (INT_PTR)i < m_arrFlags[nList].GetSize() ? m_arrFlags[nList][i] : 0;
                Gf_WriteAnalysisLine(ar, pPoint, wFlag, (const AnalysisLineRecord*)m_arrRecords[nList][i]);
            }
        }
        return;
    }

    // Reading into an object already in use replaces its lines rather than adding to them.
    for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
        FreeList(nList);
    for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
    {
        // The slack of 4096 equals the archive buffer that Load asks for, since the file position
        // runs ahead of what has been extracted. With 1808 bytes left in the file, a list may
        // claim up to 5904 bytes of lines.
        DWORD dwCount = 0;
        ar >> dwCount;
        // A count the rest of the file cannot hold ends the reading here.
        if ((ULONGLONG)dwCount * LINE_BYTES > BytesAfterFilePosition(ar) + 4096)
            AfxThrowArchiveException(CArchiveException::badIndex, ar.GetFileName());
        for (DWORD i = 0; i < dwCount; i++)
        {
            // Until they are released, the holders free both blocks if reading the line throws.
            // The point block has room for exactly one point, as that is all the file keeps.
            CBlockHolder point(sizeof(AnalysisPoint));
            CBlockHolder record(sizeof(AnalysisLineRecord));
            WORD wFlag = 0;
            Gf_ReadAnalysisLine(ar, (AnalysisPoint*)point.Get(), wFlag, (AnalysisLineRecord*)record.Get());
            m_arrPoints[nList].Add(point.Get());
            m_arrFlags[nList].Add(wFlag);
            m_arrRecords[nList].Add(record.Get());
            point.Release();
            record.Release();
        }
    }
}

// Hands out the first element of each array group, so the caller indexes by list and then by line.
// These are the object's own arrays, not copies, and are gone once the object is deleted. A NULL
// argument skips that group.
BOOL CAnalysisObject::GetLineArrays(CPtrArray** ppPoints, CWordArray** ppFlags, CPtrArray** ppRecords)
{
    if (ppPoints != NULL)
        *ppPoints = m_arrPoints;
    if (ppFlags != NULL)
        *ppFlags = m_arrFlags;
    if (ppRecords != NULL)
        *ppRecords = m_arrRecords;
    return TRUE;
}

// On TRUE the object owns both blocks, which must come from the allocation pair because they are
// freed with it. On FALSE nothing was stored and the blocks remain the caller's. A new line starts
// with flag 1.
BOOL CAnalysisObject::AddLine(AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind)
{
    const int nList = KindToList(nKind);
    if (nList < 0 || pRecord == NULL || pPoints == NULL)
        return FALSE;
    m_arrPoints[nList].Add(pPoints);
    m_arrFlags[nList].Add(1);
    m_arrRecords[nList].Add(pRecord);
    return TRUE;
}

BOOL CAnalysisObject::SetLine(AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind, int nIndex)
{
    const int nList = KindToList(nKind);
    if (nList < 0 || pRecord == NULL || pPoints == NULL)
        return FALSE;
    if (nIndex < 0 || nIndex >= m_arrRecords[nList].GetSize())
        return FALSE;
    // A block handed in again in its own place is kept, not freed.
    if (m_arrRecords[nList][nIndex] != pRecord)
        Gf_FreeAnalysisBlock(m_arrRecords[nList][nIndex]);
    if (nIndex < m_arrPoints[nList].GetSize())
    {
        if (m_arrPoints[nList][nIndex] != pPoints)
            Gf_FreeAnalysisBlock(m_arrPoints[nList][nIndex]);
        m_arrPoints[nList][nIndex] = pPoints;
    }
    m_arrRecords[nList][nIndex] = pRecord;
    return TRUE;
}

BOOL CAnalysisObject::RemoveLine(int nKind, int nIndex)
{
    const int nList = KindToList(nKind);
    if (nList < 0 || nIndex < 0 || nIndex >= m_arrRecords[nList].GetSize())
        return FALSE;
    if (nIndex < m_arrPoints[nList].GetSize())
    {
        Gf_FreeAnalysisBlock(m_arrPoints[nList][nIndex]);
        m_arrPoints[nList].RemoveAt(nIndex);
    }
    Gf_FreeAnalysisBlock(m_arrRecords[nList][nIndex]);
    m_arrRecords[nList].RemoveAt(nIndex);
    if (nIndex < m_arrFlags[nList].GetSize())
        m_arrFlags[nList].RemoveAt(nIndex);
    return TRUE;
}

// Returns FALSE for an empty list too, so TRUE means that lines were really removed.
BOOL CAnalysisObject::RemoveLines(int nKind)
{
    const int nList = KindToList(nKind);
    if (nList < 0 || m_arrRecords[nList].GetSize() == 0)
        return FALSE;
    FreeList(nList);
    return TRUE;
}

int CAnalysisObject::GetLineCount() const
{
    INT_PTR nCount = 0;
    for (int nList = 0; nList < ANALYSIS_LIST_COUNT; nList++)
        nCount += m_arrPoints[nList].GetSize();
    return (int)nCount;
}

// ---- CAnalysisMgr ------------------------------------------------------------------------

IMPLEMENT_SERIAL(CAnalysisMgr, CObject, 0)

CAnalysisMgr::CAnalysisMgr() : m_mapObjects(10), m_bLoadDamaged(FALSE), m_bBackupPending(FALSE)
{
    Load();
}

CAnalysisMgr::~CAnalysisMgr()
{
    // Saving has to come before DeleteAll, or an empty map would be written over the file.
    Save();
    DeleteAll();
}

CString CAnalysisMgr::GetFilePath()
{
    return Gf_GetUserFilePath("Data\\System\\AnalysisLine.ana");
}

void CAnalysisMgr::DeleteAll()
{
    POSITION pos = m_mapObjects.GetStartPosition();
    while (pos != NULL)
    {
        DWORD dwKey = 0;
        CAnalysisObject* pObject = NULL;
        m_mapObjects.GetNextAssoc(pos, dwKey, pObject);
        delete pObject;
    }
    m_mapObjects.RemoveAll();
}

// A missing file is a normal empty start. One that exists but cannot be opened or read to its end
// is marked damaged, so that the next Save copies it aside before writing.
void CAnalysisMgr::Load()
{
    const CString strPath = GetFilePath();
    if (!Gf_FileExists(strPath))
        return;
    CFile file;
    if (!file.Open(strPath, CFile::modeRead | CFile::shareExclusive))
    {
        m_bLoadDamaged = TRUE;
        m_bBackupPending = TRUE;
        return;
    }
    try
    {
        CArchive ar(&file, CArchive::load, 4096);
        Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        // The entries read before the fault stay.
        e->Delete();
        m_bLoadDamaged = TRUE;
        m_bBackupPending = TRUE;
    }
    // Closes the file on both paths without throwing; it was opened for reading, so no data can be
    // lost.
    file.Abort();
}

BOOL CAnalysisMgr::Save()
{
    const CString strPath = GetFilePath();
    // The damaged file stays beside the new one for whoever wants to look at it.
    if (m_bBackupPending && Gf_FileExists(strPath))
        Gf_CopyFileOver(strPath, strPath + ".bak");
    // Cleared after the first save so that later ones do not replace the backup of the damaged
    // file with a newly written one.
    m_bBackupPending = FALSE;
    return Gf_StoreObject(*this, strPath) == STORE_DONE;
}

void CAnalysisMgr::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The layout is the entry count, then for each entry its key and its object's lists.
        // Objects are serialized directly, without class information, so reading must create them
        // itself. Entries follow the hash order, not the key order.
        ar << (DWORD)m_mapObjects.GetCount();
        POSITION pos = m_mapObjects.GetStartPosition();
        while (pos != NULL)
        {
            DWORD dwKey = 0;
            CAnalysisObject* pObject = NULL;
            m_mapObjects.GetNextAssoc(pos, dwKey, pObject);
            ar << dwKey;
            pObject->Serialize(ar);
        }
        return;
    }

    // The map must be empty before InitHashTable may resize it.
    DeleteAll();
    DWORD dwCount = 0;
    ar >> dwCount;
    // The table is sized for the entries the file can hold, not for what its count says.
    const ULONGLONG nLength = ar.GetFile() != NULL ? ar.GetFile()->GetLength() : 0;
    // An entry takes at least 32 bytes, a 4 byte key and seven 4 byte counts. A 68 byte file can
    // thus hold two entries, and a count of 1000000 in it still gives only two buckets. Zero is
    // replaced by 10 because the map needs at least one bucket.
    const ULONGLONG nWhole = nLength > 4 ? (nLength - 4) / ENTRY_MIN_BYTES : 0;
    const ULONGLONG nBuckets = dwCount < nWhole ? dwCount : nWhole;
    m_mapObjects.InitHashTable(nBuckets == 0 ? 10 : (UINT)nBuckets);
    for (DWORD i = 0; i < dwCount; i++)
    {
        CAnalysisObject* pObject = new CAnalysisObject;
        DWORD dwKey = 0;
        // The object is not in the map yet, so it must be deleted here when reading fails. The
        // rethrow lets Load mark the damage, while entries already in the map stay.
        try
        {
            ar >> dwKey;
            pObject->Serialize(ar);
        }
        catch (CException*)
        {
            delete pObject;
            throw;
        }
        // A key written twice: the later entry holds.
        CAnalysisObject* pEarlier = NULL;
        // The map holds plain pointers, so overwriting the value would leak the earlier object.
        if (m_mapObjects.Lookup(dwKey, pEarlier))
            delete pEarlier;
        m_mapObjects[dwKey] = pObject;
    }
}

// Packs the goods into the high word and the period into the low word: goods 5 with period 60
// gives 0x0005003C. Goods 0xFFFF and periods below 1 have no key, which makes the methods built on
// it return FALSE.
BOOL CAnalysisMgr::MakeKey(WORD wGoodsId, int nPeriod, DWORD* pdwKey)
{
    if (nPeriod <= 0 || wGoodsId == 0xFFFF || pdwKey == NULL)
        return FALSE;
    *pdwKey = ((DWORD)wGoodsId << 16) | ((DWORD)nPeriod & 0xFFFF);
    return TRUE;
}

// The object found still belongs to the manager. Passing NULL for ppObject merely asks whether an
// entry exists.
BOOL CAnalysisMgr::Lookup(WORD wGoodsId, int nPeriod, CAnalysisObject** ppObject) const
{
    DWORD dwKey = 0;
    if (!MakeKey(wGoodsId, nPeriod, &dwKey))
        return FALSE;
    CAnalysisObject* pObject = NULL;
    if (!m_mapObjects.Lookup(dwKey, pObject))
        return FALSE;
    if (ppObject != NULL)
        *ppObject = pObject;
    return TRUE;
}

BOOL CAnalysisMgr::AddLine(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind)
{
    DWORD dwKey = 0;
    if (!MakeKey(wGoodsId, nPeriod, &dwKey))
        return FALSE;
    CAnalysisObject* pObject = NULL;
    if (m_mapObjects.Lookup(dwKey, pObject))
        return pObject->AddLine(pRecord, pPoints, nKind);
    // A new object enters the map only after it has accepted its first line, so a refused kind or
    // a NULL block leaves no empty entry behind.
    pObject = new CAnalysisObject;
    if (!pObject->AddLine(pRecord, pPoints, nKind))
    {
        delete pObject;
        return FALSE;
    }
    m_mapObjects[dwKey] = pObject;
    return TRUE;
}

BOOL CAnalysisMgr::SetLine(WORD wGoodsId, int nPeriod, AnalysisLineRecord* pRecord, AnalysisPoint* pPoints, int nKind,
                           int nIndex)
{
    CAnalysisObject* pObject = NULL;
    if (!Lookup(wGoodsId, nPeriod, &pObject))
        return FALSE;
    return pObject->SetLine(pRecord, pPoints, nKind, nIndex);
}

BOOL CAnalysisMgr::RemoveLine(WORD wGoodsId, int nPeriod, int nKind, int nIndex)
{
    DWORD dwKey = 0;
    if (!MakeKey(wGoodsId, nPeriod, &dwKey))
        return FALSE;
    CAnalysisObject* pObject = NULL;
    if (!m_mapObjects.Lookup(dwKey, pObject) || !pObject->RemoveLine(nKind, nIndex))
        return FALSE;
    // The entry goes with its last line, so a pointer obtained earlier from Lookup must not be
    // used after this call. The count covers all kinds, not just the one removed from.
    if (pObject->GetLineCount() == 0)
    {
        m_mapObjects.RemoveKey(dwKey);
        delete pObject;
    }
    return TRUE;
}

// The object stays in the map even when this empties it, so Lookup still finds it afterwards.
BOOL CAnalysisMgr::RemoveLines(WORD wGoodsId, int nPeriod, int nKind)
{
    CAnalysisObject* pObject = NULL;
    if (!Lookup(wGoodsId, nPeriod, &pObject))
        return FALSE;
    return pObject->RemoveLines(nKind);
}
