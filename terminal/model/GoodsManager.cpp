/*
 * Keeps the goods table in one reserved memory region and finds goods by id, code, name, spelling
 * or user code. The indexes hold pointers into that region, which grows in place, so adding goods
 * moves no record. SetAllGoods replaces the table, rebuilds the indexes and then loads user codes,
 * notes and indicator choices from usrcode.dat; this data lies in blocks of the data heap that the
 * maps own. Indicator texts are computed on request through the formula, history and live price
 * services and kept for the day.
 */
#include "GoodsManager.h"

#include "DataHeap.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "FormatHelpers.h"
#include "ModelMessage.h"
#include "ModelServices.h"
#include "ModelText.h"
#include "PinyinInitials.h"
#include "UserDir.h"
#include "File.h"
#include "TextConvert.h"
#include "Time.h"

#include <algorithm>
#include <string.h>
#include <utility>
#include <vector>

IMPLEMENT_SERIAL(CGoodsManager, CObject, 1)

CGoodsManager* GpGoodsManager = NULL;

namespace
{
// Address space for the largest table is reserved once and committed piece by piece. The base
// address thus stays the same, and so do the record pointers held by the indexes.
const SIZE_T REGION_BYTES = SIZE_T(MAX_GOODS_RECORDS) * sizeof(CGoodsMainInfo);
const WORD FREE_GOODS_ID = 0xFFFF;
// Hash sizes of the maps for the usual table of some thousands of goods.
const int ID_BUCKET_ITEMS = 256;
const int ID_BUCKET_PER_HASH = 5;
const int CODE_MAP_ITEMS = 5000;
const int CODE_MAP_PER_HASH = 10;
const int USER_MAP_ITEMS = 256;
const int USER_MAP_PER_HASH = 5;
// Codes per bucket above which the code map is given more buckets, so that a
// lookup by code stays constant-time for a table of any size.
const int CODE_MAP_MAX_LOAD = 10;
// The rising order matters: SizeCodeMap takes the first size whose double reaches the record
// count, or the last one when none does.
const UINT LARGE_CODE_MAP_SIZES[] = {1031, 2053, 4099, 8209, 16411, 32771, 65537};

// Serves both reserving and committing. Freeing goes straight to ::VirtualFree, so a replacement
// must hand out memory which that function can free.
CGoodsManager::PFN_VIRTUAL_ALLOC s_pfnVirtualAlloc = ::VirtualAlloc;

// A code that fills its whole field has no closing zero, so the field size bounds the length.
// NameOf does the same for names.
inline int CodeLength(const CGoodsMainInfo& info)
{
    return int(strnlen(info.m_szCode, sizeof(info.m_szCode)));
}

CString CodeOf(const CGoodsMainInfo& info)
{
    return CString(info.m_szCode, CodeLength(info));
}

CString NameOf(const CGoodsMainInfo& info)
{
    return CString(info.m_szName, int(strnlen(info.m_szName, sizeof(info.m_szName))));
}

// Compares bytes, case included, so callers bring both texts into upper case first. An empty
// prefix fits any text.
bool StartsWith(const CString& strText, const CString& strPrefix)
{
    return strText.GetLength() >= strPrefix.GetLength() &&
           memcmp(static_cast<LPCTSTR>(strText), static_cast<LPCTSTR>(strPrefix), size_t(strPrefix.GetLength())) == 0;
}

// Upper-case copy of at most nLength bytes of a code, as CString::MakeUpper
// makes it (ASCII letters only, double-byte characters kept whole).
void CopyUpper(char* pszTarget, const char* pszSource, int nLength)
{
    int i = 0;
    while (i < nLength)
    {
        BYTE by = BYTE(pszSource[i]);
        // A GBK trail byte can have the value of an ASCII letter, for example 0x61, which is 'a'.
        // Copying lead and trail byte as a pair keeps the trail byte from being upper-cased into
        // another character. A lead byte at the very end has no partner and is copied alone.
        if (i + 1 < nLength && AfxIsGbkLeadByte(by) && AfxIsGbkTrailByte(BYTE(pszSource[i + 1])))
        {
            pszTarget[i] = pszSource[i];
            pszTarget[i + 1] = pszSource[i + 1];
            i += 2;
            continue;
        }
        pszTarget[i++] = (by >= 'a' && by <= 'z') ? char(by - ('a' - 'A')) : char(by);
    }
    pszTarget[nLength] = '\0';
}

// Ten to the power of the decimals: 2 gives 100. The loop ends after nine steps because 10^9 still
// fits in a UINT and 10^10 does not.
UINT ScaleOf(BYTE byDecimals)
{
    UINT nScale = 1;
    for (int i = 0; i < byDecimals && i < 9; ++i)
        nScale *= 10;
    return nScale;
}
}

// Gives the form under which codes and user codes stand in their maps; a lookup with lower-case
// letters would miss the entry. NULL becomes the empty code.
CString Gf_UpperCode(LPCTSTR lpszText)
{
    CString strCode(lpszText != NULL ? lpszText : "");
    strCode.MakeUpper();
    return strCode;
}

// The setting holds for the whole process, not for one manager. NULL brings back the system
// function. The constructor reserves its region through this pointer, so a replacement meant to
// cover that call must be set before the manager is made.
CGoodsManager::PFN_VIRTUAL_ALLOC CGoodsManager::SetVirtualAlloc(PFN_VIRTUAL_ALLOC pfnVirtualAlloc)
{
    PFN_VIRTUAL_ALLOC pfnOld = s_pfnVirtualAlloc;
    s_pfnVirtualAlloc = pfnVirtualAlloc != NULL ? pfnVirtualAlloc : ::VirtualAlloc;
    return pfnOld;
}

// Reserves the address range but commits no memory yet. If the reservation fails, m_pRecords is
// NULL and the failure shows up later, when CommitRecords reports that memory is exhausted. The
// hash sizes are set here while the maps are still empty.
CGoodsManager::CGoodsManager()
    : m_pRecords(NULL), m_wCount(0), m_wLimit(0), m_wHighestId(0), m_nCursor(0), m_pHeap(Gf_GetDataHeap()),
      m_bSpellIndexValid(FALSE)
{
    memset(m_apIdBuckets, 0, sizeof(m_apIdBuckets));
    memset(m_apPrefixResult, 0, sizeof(m_apPrefixResult));
    memset(m_apSpellResult, 0, sizeof(m_apSpellResult));
    m_pRecords = static_cast<CGoodsMainInfo*>(s_pfnVirtualAlloc(NULL, REGION_BYTES, MEM_RESERVE, PAGE_READWRITE));
    SizeCodeMap(0);
    UINT nUserHash = Gf_GetHashTableSize(USER_MAP_ITEMS, USER_MAP_PER_HASH);
    m_mapUserCode.InitHashTable(nUserHash);
    m_mapNote.InitHashTable(nUserHash);
    m_mapIndex.InitHashTable(nUserHash);
}

// The user data goes back to the data heap here, so that heap must outlive the manager.
// MEM_RELEASE takes the base address with size 0 and gives back the whole reservation, committed
// pages included.
CGoodsManager::~CGoodsManager()
{
    ClearIndexes();
    ClearUserData();
    if (m_pRecords != NULL)
        ::VirtualFree(m_pRecords, 0, MEM_RELEASE);
}

// ---------------------------------------------------------------------------
// The table

BOOL CGoodsManager::CommitRecords(int nRecords)
{
    if (nRecords <= 0)
        return TRUE;
    // On growth the range is given from its start again. Committing pages that are already
    // committed succeeds and keeps their contents, so the existing records survive.
    if (m_pRecords == NULL ||
        s_pfnVirtualAlloc(m_pRecords, SIZE_T(nRecords) * sizeof(CGoodsMainInfo), MEM_COMMIT, PAGE_READWRITE) == NULL)
    {
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
        return FALSE;
    }
    return TRUE;
}

void CGoodsManager::SizeCodeMap(int nRecords)
{
    UINT nSize = Gf_GetHashTableSize(CODE_MAP_ITEMS, CODE_MAP_PER_HASH);
    // Up to this load the usual size is enough. Beyond it the first size with at most two records
    // per bucket is chosen: 20000 records get 16411 buckets, because 8209 * 2 is just 16418.
    if (nRecords > int(nSize) * CODE_MAP_MAX_LOAD)
    {
        // Past the usual table, about two codes per bucket.
        for (UINT nLarge : LARGE_CODE_MAP_SIZES)
        {
            nSize = nLarge;
            if (nLarge * 2 >= UINT(nRecords))
                break;
        }
    }
    if (nSize != m_mapCode.GetHashTableSize() || m_mapCode.IsEmpty())
        m_mapCode.InitHashTable(nSize);
}

// Drops everything derived from the table but leaves the records themselves alone. The word arrays
// in the code map were made with new, and RemoveAll drops just the pointers, so they are deleted
// one by one before it.
void CGoodsManager::ClearIndexes()
{
    m_spellIndex.clear();
    m_bSpellIndexValid = FALSE;
    for (CMapWordToPtr*& pBucket : m_apIdBuckets)
    {
        delete pBucket;
        pBucket = NULL;
    }
    POSITION pos = m_mapCode.GetStartPosition();
    while (pos != NULL)
    {
        CString strCode;
        void* pIds = NULL;
        m_mapCode.GetNextAssoc(pos, strCode, pIds);
        delete static_cast<CWordArray*>(pIds);
    }
    m_mapCode.RemoveAll();
}

// These blocks came from the data heap, unlike the word arrays of the code map, and must go back
// through m_pHeap. Each map is emptied after its blocks are freed; entries left behind would point
// to freed memory.
void CGoodsManager::ClearUserData()
{
    POSITION pos = m_mapUserCode.GetStartPosition();
    while (pos != NULL)
    {
        CString strCode;
        void* pRecord = NULL;
        m_mapUserCode.GetNextAssoc(pos, strCode, pRecord);
        m_pHeap->Free(pRecord);
    }
    m_mapUserCode.RemoveAll();
    for (CMapWordToPtr* pMap : {&m_mapNote, &m_mapIndex})
    {
        pos = pMap->GetStartPosition();
        while (pos != NULL)
        {
            WORD wGoodsId = 0;
            void* pBlock = NULL;
            pMap->GetNextAssoc(pos, wGoodsId, pBlock);
            m_pHeap->Free(pBlock);
        }
        pMap->RemoveAll();
    }
}

// Goods with the same code share one entry, whose ids stand in the order of indexing. The key must
// already be in upper case.
void CGoodsManager::AppendCodeId(const CString& strCode, WORD wGoodsId)
{
    void* pValue = NULL;
    CWordArray* pIds;
    if (m_mapCode.Lookup(strCode, pValue))
    {
        pIds = static_cast<CWordArray*>(pValue);
    }
    else
    {
        pIds = new CWordArray;
        m_mapCode.SetAt(strCode, pIds);
    }
    pIds->Add(wGoodsId);
}

// Enters a record under its id and its code. The high byte of the id picks the bucket and the low
// byte is the key in it: 0x1234 lies in bucket 0x12 under 0x34. A record with id 0xFFFF, or with
// an id that is already present, enters neither index, so the first record with an id wins. A
// record without a code is found by id but has no code entry.
BOOL CGoodsManager::IndexRecord(CGoodsMainInfo* pRecord)
{
    WORD wGoodsId = pRecord->m_wGoodsId;
    if (wGoodsId == FREE_GOODS_ID)
        return FALSE;
    CMapWordToPtr*& pBucket = m_apIdBuckets[wGoodsId >> 8];
    if (pBucket == NULL)
    {
        pBucket = new CMapWordToPtr;
        pBucket->InitHashTable(Gf_GetHashTableSize(ID_BUCKET_ITEMS, ID_BUCKET_PER_HASH));
    }
    void* pOld = NULL;
    if (pBucket->Lookup(WORD(wGoodsId & 0xFF), pOld))
        return FALSE;
    pBucket->SetAt(WORD(wGoodsId & 0xFF), pRecord);
    // The spelling index is just marked stale here. It is rebuilt at the next search by spelling,
    // so indexing a whole table does not rebuild it for each record.
    m_bSpellIndexValid = FALSE;
    // The upper bound for the walks of FindFromId. RemoveGoods does not lower it, which may add
    // empty steps to a walk but makes it skip no goods.
    if (wGoodsId > m_wHighestId)
        m_wHighestId = wGoodsId;
    if (CodeLength(*pRecord) > 0)
        AppendCodeId(Gf_UpperCode(CodeOf(*pRecord)), wGoodsId);
    return TRUE;
}

// Replaces the whole table; NULL records empty it. Memory is committed first, so a failure leaves
// the old table and its indexes untouched. The user data is loaded last because LoadUserCode drops
// user codes whose goods is not in the id index, and with an empty index it would drop them all.
// Record pointers taken before this call must not be used after it.
BOOL CGoodsManager::SetAllGoods(const CGoodsMainInfo* pRecords, WORD wCount)
{
    if (pRecords == NULL)
        wCount = 0;
    int nLimit = std::min(int(wCount) + GOODS_GROWTH_STEP, MAX_GOODS_RECORDS);
    if (!CommitRecords(nLimit))
        return FALSE;

    ClearIndexes();
    ClearUserData();
    // Pages of an earlier, larger table go back to the system.
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    SIZE_T nPage = info.dwPageSize != 0 ? info.dwPageSize : 4096;
    // Both sizes are rounded up to whole pages, so the page that holds the last usable record
    // stays committed. With pages of 4096 bytes, 10000 bytes in use keep 12288.
    SIZE_T nUsed = (SIZE_T(nLimit) * sizeof(CGoodsMainInfo) + nPage - 1) / nPage * nPage;
    SIZE_T nRegion = (REGION_BYTES + nPage - 1) / nPage * nPage;
    if (nUsed < nRegion)
        ::VirtualFree(reinterpret_cast<BYTE*>(m_pRecords) + nUsed, nRegion - nUsed, MEM_DECOMMIT);

    if (wCount > 0)
        memcpy(m_pRecords, pRecords, size_t(wCount) * sizeof(CGoodsMainInfo));
    m_wHighestId = 0;
    m_wCount = wCount;
    m_wLimit = WORD(nLimit);
    m_nCursor = 0;
    UINT nUserHash = Gf_GetHashTableSize(USER_MAP_ITEMS, USER_MAP_PER_HASH);
    m_mapUserCode.InitHashTable(nUserHash);
    m_mapNote.InitHashTable(nUserHash);
    m_mapIndex.InitHashTable(nUserHash);
    // The limit is used instead of the count, so goods added later up to that limit are already
    // allowed for. The map is empty at this point, as ClearIndexes has run.
    SizeCodeMap(nLimit);
    for (int i = 0; i < wCount; ++i)
        IndexRecord(&m_pRecords[i]);
    LoadUserCode();
    return TRUE;
}

// Appends a record at the end of the table and indexes it. The result is 0, with the table
// unchanged, for NULL, the id 0xFFFF, an id already indexed, a full table or exhausted memory.
int CGoodsManager::AddGoods(const CGoodsMainInfo* pRecord)
{
    if (pRecord == NULL || pRecord->m_wGoodsId == FREE_GOODS_ID || GetGoodsMainInfo(pRecord->m_wGoodsId) != NULL)
        return 0;
    if (m_wCount >= MAX_GOODS_RECORDS)
        return 0;
    if (m_wCount >= m_wLimit)
    {
        int nLimit = std::min(int(m_wLimit) + GOODS_GROWTH_STEP, MAX_GOODS_RECORDS);
        if (!CommitRecords(nLimit))
            return 0;
        // The limit moves after the commit has succeeded, so the slots below m_wLimit are backed
        // by memory.
        m_wLimit = WORD(nLimit);
    }
    CGoodsMainInfo* pSlot = &m_pRecords[m_wCount];
    *pSlot = *pRecord;
    ++m_wCount;
    IndexRecord(pSlot);
    // The load is judged by distinct codes, since goods that share a code take up one entry
    // between them.
    if (m_mapCode.GetCount() > int(m_mapCode.GetHashTableSize()) * CODE_MAP_MAX_LOAD)
        SizeCodeMap(m_mapCode.GetCount());
    return 1;
}

// Takes the goods out of the id and code indexes and marks the spelling index stale. The record
// keeps its slot, so no other record moves and pointers to the others stay valid. User code, note
// and indicator choice of the goods are left in their maps.
int CGoodsManager::RemoveGoods(WORD wGoodsId)
{
    CMapWordToPtr* pBucket = m_apIdBuckets[wGoodsId >> 8];
    void* pValue = NULL;
    if (pBucket == NULL || !pBucket->Lookup(WORD(wGoodsId & 0xFF), pValue))
        return 0;
    CGoodsMainInfo* pRecord = static_cast<CGoodsMainInfo*>(pValue);
    pBucket->RemoveKey(WORD(wGoodsId & 0xFF));
    m_bSpellIndexValid = FALSE;
    if (CodeLength(*pRecord) == 0)
        return 0;
    CString strCode = Gf_UpperCode(CodeOf(*pRecord));
    void* pIdsValue = NULL;
    if (m_mapCode.Lookup(strCode, pIdsValue))
    {
        CWordArray* pIds = static_cast<CWordArray*>(pIdsValue);
        for (int i = 0; i < pIds->GetSize(); ++i)
        {
            if (pIds->GetAt(i) == wGoodsId)
            {
                pIds->RemoveAt(i);
                break;
            }
        }
        if (pIds->GetSize() == 0)
        {
            m_mapCode.RemoveKey(strCode);
            delete pIds;
        }
    }
    return 0;
}

CGoodsMainInfo* CGoodsManager::GetGoodsMainInfo(WORD wGoodsId) const
{
    CMapWordToPtr* pBucket = m_apIdBuckets[wGoodsId >> 8];
    void* pValue = NULL;
    if (pBucket == NULL || !pBucket->Lookup(WORD(wGoodsId & 0xFF), pValue))
        return NULL;
    return static_cast<CGoodsMainInfo*>(pValue);
}

// Finds the first goods with an id of nId or more and leaves nId one past it, so repeated calls
// visit the goods in rising id order until NULL ends the walk. A missing or empty bucket is passed
// over as a whole: from 0x0305 the walk goes on at 0x0400. nId is an int so that it can run past
// the highest id without wrapping to 0.
CGoodsMainInfo* CGoodsManager::FindFromId(int& nId) const
{
    while (nId <= int(m_wHighestId))
    {
        CMapWordToPtr* pBucket = m_apIdBuckets[nId >> 8];
        if (pBucket == NULL || pBucket->IsEmpty())
        {
            nId = ((nId >> 8) + 1) << 8;
            continue;
        }
        void* pValue = NULL;
        BOOL bFound = pBucket->Lookup(WORD(nId & 0xFF), pValue);
        ++nId;
        if (bFound)
            return static_cast<CGoodsMainInfo*>(pValue);
    }
    return NULL;
}

// The position is a member, so two walks running at the same time would take goods from each
// other. It returns to 0 on bRestart and when SetAllGoods replaces the table. At the end *ppInfo
// is set to NULL and the result is 0.
int CGoodsManager::GetNextGoods(CGoodsMainInfo** ppInfo, BOOL bRestart)
{
    if (bRestart)
        m_nCursor = 0;
    CGoodsMainInfo* pInfo = FindFromId(m_nCursor);
    if (ppInfo != NULL)
        *ppInfo = pInfo;
    return pInfo != NULL ? 1 : 0;
}

// A NULL buffer turns the call into a test whether the goods exists. Otherwise an unknown goods
// leaves an empty text in the buffer. GetGoodsCode, GetUserCode and GetGoodsNote follow the same
// pattern.
int CGoodsManager::GetGoodsName(WORD wGoodsId, char* pszName) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    if (pszName == NULL)
        return pInfo != NULL ? 1 : 0;
    if (pInfo == NULL)
    {
        pszName[0] = '\0';
        return 0;
    }
    Gf_CopyRecordText(pszName, GOODS_NAME_SIZE - 1, pInfo->m_szName, sizeof(pInfo->m_szName));
    return 1;
}

int CGoodsManager::GetGoodsCode(WORD wGoodsId, char* pszCode) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    if (pszCode == NULL)
        return pInfo != NULL ? 1 : 0;
    if (pInfo == NULL)
    {
        pszCode[0] = '\0';
        return 0;
    }
    pInfo->GetCode(pszCode);
    return 1;
}

BYTE CGoodsManager::GetExchangeCode(WORD wGoodsId) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    return pInfo != NULL ? pInfo->m_byExchange : BYTE(0xFF);
}

// The kind belongs to the exchange and not to the goods record, so it is asked of the exchange
// manager. An unknown goods or a missing exchange manager gives 0xFF.
BYTE CGoodsManager::GetExchangeKind(WORD wGoodsId) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    if (pInfo == NULL || GpExchangeManager == NULL)
        return 0xFF;
    return GpExchangeManager->GetExchangeKind(pInfo->m_byExchange);
}

BYTE CGoodsManager::GetStockFlag(WORD wGoodsId) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    return pInfo != NULL ? pInfo->m_byStockFlag : BYTE(0xFF);
}

WORD CGoodsManager::GetCategory(WORD wGoodsId) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    return pInfo != NULL ? WORD(pInfo->m_nCategory) : WORD(0xFFFF);
}

// Writes one text for each title id, at the same position in arTexts: 1 is the name, 2 the code, 3
// the user code, 4 the exchange name and 66 the note. Any other id leaves its place as it was, so
// texts the caller put there survive. The array grows when it is too short but is not cut when it
// is longer. An unknown goods gives 0 and leaves the array alone.
int CGoodsManager::GetTitleTexts(WORD wGoodsId, const CByteArray& arTitleIds, CStringArray& arTexts) const
{
    const CGoodsMainInfo* pInfo = GetGoodsMainInfo(wGoodsId);
    if (pInfo == NULL)
        return 0;
    if (arTexts.GetSize() < arTitleIds.GetSize())
        arTexts.SetSize(arTitleIds.GetSize());
    for (int i = 0; i < arTitleIds.GetSize(); ++i)
    {
        switch (arTitleIds[i])
        {
        case 1:
            arTexts[i] = NameOf(*pInfo);
            break;
        case 2:
            arTexts[i] = CodeOf(*pInfo);
            break;
        case 3:
        {
            char szCode[USER_CODE_SIZE];
            GetUserCode(wGoodsId, szCode);
            arTexts[i] = szCode;
            break;
        }
        case 4:
        {
            // Starts empty so that a missing exchange manager gives an empty text. GetExchangeName
            // needs 11 bytes of it.
            char szName[16] = "";
            if (GpExchangeManager != NULL)
                GpExchangeManager->GetExchangeName(pInfo->m_byExchange, szName);
            arTexts[i] = szName;
            break;
        }
        case 66:
        {
            char szNote[GOODS_NOTE_SIZE];
            GetGoodsNote(wGoodsId, szNote);
            arTexts[i] = szNote;
            break;
        }
        default:
            break;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Lookups

int CGoodsManager::FindGoodsByCode(LPCTSTR lpszCode, CGoodsMainInfo** ppInfo, CWordArray* pIds) const
{
    if (lpszCode == NULL || m_mapCode.IsEmpty())
        return 0;
    // A code has at most nine characters: a longer text has no entry.
    size_t nLength = strnlen(lpszCode, GOODS_CODE_SIZE);
    if (nLength >= size_t(GOODS_CODE_SIZE))
        return 0;
    char szKey[GOODS_CODE_SIZE];
    CopyUpper(szKey, lpszCode, int(nLength));
    void* pValue = NULL;
    if (!m_mapCode.Lookup(szKey, pValue))
        return 0;
    const CWordArray* pList = static_cast<const CWordArray*>(pValue);
    if (pList->GetSize() > 1 && pIds != NULL)
    {
        pIds->Copy(*pList);
        return ppInfo != NULL && *ppInfo != NULL ? 1 : 0;
    }
    // Reached when the code has one goods or the caller passed no id list; the first id in the
    // list then stands for the code. The returns above for an unknown code leave *ppInfo
    // untouched.
    CGoodsMainInfo* pInfo = pList->GetSize() > 0 ? GetGoodsMainInfo(pList->GetAt(0)) : NULL;
    if (ppInfo != NULL)
        *ppInfo = pInfo;
    return pInfo != NULL ? 1 : 0;
}

// Unlike FindGoodsByCode, this trims blanks and tabs around the text and settles a shared code by
// the lowest id: ids 700 and 52 under one code give goods 52. NULL or blank text looks for the
// first goods that has no code.
CGoodsMainInfo* CGoodsManager::SearchGoodsByCode(LPCTSTR lpszText) const
{
    CString strCode = Gf_UpperCode(lpszText);
    Gf_TrimString(strCode);
    int nId = 0;
    if (strCode.IsEmpty())
    {
        // Only a goods without a code has the empty code; it is in no code entry.
        while (CGoodsMainInfo* pInfo = FindFromId(nId))
        {
            if (CodeLength(*pInfo) == 0)
                return pInfo;
        }
        return NULL;
    }
    // Every indexed goods with a code is in the code map: the lowest id of the
    // entry is the first goods in id order.
    void* pValue = NULL;
    if (!m_mapCode.Lookup(strCode, pValue))
        return NULL;
    const CWordArray* pList = static_cast<const CWordArray*>(pValue);
    if (pList->GetSize() == 0)
        return NULL;
    WORD wLowest = pList->GetAt(0);
    for (int i = 1; i < pList->GetSize(); ++i)
        wLowest = std::min(wLowest, pList->GetAt(i));
    return GetGoodsMainInfo(wLowest);
}

// Gives the goods whose codes begin with the text, sorted by code, one for each code; where goods
// share a code, the highest id stands for it. NULL or an empty text fits every code. The returned
// array is a member that the next call overwrites, and its unused places are NULL.
CGoodsMainInfo** CGoodsManager::FindGoodsByCodePrefix(LPCTSTR lpszText, WORD* pwCount)
{
    CString strPrefix = Gf_UpperCode(lpszText);
    std::vector<std::pair<CString, WORD>> matches;
    POSITION pos = m_mapCode.GetStartPosition();
    while (pos != NULL)
    {
        CString strCode;
        void* pValue = NULL;
        m_mapCode.GetNextAssoc(pos, strCode, pValue);
        const CWordArray* pList = static_cast<const CWordArray*>(pValue);
        if (pList->GetSize() == 0 || !StartsWith(strCode, strPrefix))
            continue;
        WORD wHighest = pList->GetAt(0);
        for (int i = 1; i < pList->GetSize(); ++i)
            wHighest = std::max(wHighest, pList->GetAt(i));
        matches.emplace_back(strCode, wHighest);
    }
    auto byCode = [](const std::pair<CString, WORD>& a, const std::pair<CString, WORD>& b)
    { return a.first.Compare(b.first) < 0; };
    // All matches are gathered before the cut, because the map has no useful order. The partial
    // sort then brings the lowest codes to the front and leaves the rest unsorted.
    size_t nTaken = std::min(matches.size(), size_t(MAX_CODE_PREFIX_RESULTS));
    std::partial_sort(matches.begin(), matches.begin() + ptrdiff_t(nTaken), matches.end(), byCode);
    WORD wCount = 0;
    for (size_t i = 0; i < nTaken; ++i)
    {
        CGoodsMainInfo* pInfo = GetGoodsMainInfo(matches[i].second);
        if (pInfo != NULL)
            m_apPrefixResult[wCount++] = pInfo;
    }
    for (int i = wCount; i < MAX_CODE_PREFIX_RESULTS; ++i)
        m_apPrefixResult[i] = NULL;
    if (pwCount != NULL)
        *pwCount = wCount;
    return m_apPrefixResult;
}

// Compares whole names without regard to case and returns the match with the lowest id. Leading
// spaces are removed from the stored name but not from the text, so a text that begins with a
// space finds nothing.
CGoodsMainInfo* CGoodsManager::FindGoodsByName(LPCTSTR lpszText) const
{
    if (lpszText == NULL)
        return NULL;
    int nId = 0;
    while (CGoodsMainInfo* pInfo = FindFromId(nId))
    {
        CString strName = NameOf(*pInfo);
        strName.TrimLeft(' ');
        if (strName.CompareNoCase(lpszText) == 0)
            return pInfo;
    }
    return NULL;
}

// Adds the goods whose user code begins with the text to arGoods, without clearing it first and in
// the order of the map, not sorted. An empty text adds the goods of every user code; a text longer
// than a user code can be adds none.
void CGoodsManager::FindUserCodes(LPCTSTR lpszText, CPtrArray& arGoods) const
{
    if (lpszText == NULL || strlen(lpszText) > size_t(MAX_USER_CODE_CHARS))
        return;
    CString strPrefix = Gf_UpperCode(lpszText);
    POSITION pos = m_mapUserCode.GetStartPosition();
    while (pos != NULL)
    {
        CString strCode;
        void* pValue = NULL;
        m_mapUserCode.GetNextAssoc(pos, strCode, pValue);
        if (!StartsWith(strCode, strPrefix))
            continue;
        CGoodsMainInfo* pInfo = GetGoodsMainInfo(static_cast<const USERCODE_RECORD*>(pValue)->m_wGoodsId);
        if (pInfo != NULL)
            arGoods.Add(pInfo);
    }
}

// Needs the whole user code; blanks around it are not trimmed. A user code can outlast its goods
// after RemoveGoods, and the id lookup then gives NULL.
CGoodsMainInfo* CGoodsManager::FindGoodsByUserCode(LPCTSTR lpszText) const
{
    if (lpszText == NULL)
        return NULL;
    void* pValue = NULL;
    if (!m_mapUserCode.Lookup(Gf_UpperCode(lpszText), pValue))
        return NULL;
    return GetGoodsMainInfo(static_cast<const USERCODE_RECORD*>(pValue)->m_wGoodsId);
}

// The entries keep pointers to table records, so they hold just as long as the table stays
// unchanged. IndexRecord, RemoveGoods and ClearIndexes clear m_bSpellIndexValid for that reason,
// and FindGoodsBySpell calls this method when it finds the flag cleared.
void CGoodsManager::BuildSpellIndex()
{
    // The initials of every goods in id order, made once after the table changed.
    m_spellIndex.clear();
    m_spellIndex.reserve(m_wCount);
    int nId = 0;
    while (CGoodsMainInfo* pInfo = FindFromId(nId))
    {
        m_spellIndex.emplace_back();
        CSpellEntry& entry = m_spellIndex.back();
        entry.m_pInfo = pInfo;
        pInfo->GetCode(entry.m_szCode);
        entry.m_initials.Build(pInfo->m_szName, sizeof(pInfo->m_szName));
    }
    m_bSpellIndexValid = TRUE;
}

// Returns a member array that the next call overwrites, or NULL when nothing fits. MatchPlace
// gives one place for a goods, so a goods taken in the first pass does not come again in the
// second. Both passes share the limit MAX_SPELL_RESULTS, and matches inside a name get just the
// places left by matches at the start.
CGoodsMainInfo** CGoodsManager::FindGoodsBySpell(LPCTSTR lpszPattern, WORD* pwCount)
{
    WORD wCount = 0;
    if (lpszPattern != NULL)
    {
        if (!m_bSpellIndexValid)
            BuildSpellIndex();
        // Names whose initials (or codes) begin with the pattern come first, so
        // "DY" gives DouYi before QingDaoYinHang; each part in id order.
        for (int nPlace = SPELL_MATCH_START; nPlace <= SPELL_MATCH_INSIDE; ++nPlace)
        {
            for (size_t i = 0; i < m_spellIndex.size() && wCount < MAX_SPELL_RESULTS; ++i)
            {
                const CSpellEntry& entry = m_spellIndex[i];
                if (entry.m_initials.MatchPlace(lpszPattern, entry.m_szCode) == nPlace)
                    m_apSpellResult[wCount++] = entry.m_pInfo;
            }
        }
    }
    for (int i = wCount; i < MAX_SPELL_RESULTS; ++i)
        m_apSpellResult[i] = NULL;
    if (pwCount != NULL)
        *pwCount = wCount;
    return wCount > 0 ? m_apSpellResult : NULL;
}

// Replaces arIds with the ids of the records that pass all three tests, in table order and not in
// id order. The lists treat emptiness differently: no kinds means any kind, but no exchanges means
// that nothing fits. A category of -1 admits any category.
BOOL CGoodsManager::FilterGoods(const CByteArray& arExchanges, const CByteArray& arKinds, short nCategory,
                                CWordArray& arIds) const
{
    arIds.RemoveAll();
    auto contains = [](const CByteArray& ar, BYTE by)
    {
        for (int i = 0; i < ar.GetSize(); ++i)
        {
            if (ar[i] == by)
                return true;
        }
        return false;
    };
    for (int i = 0; i < m_wCount; ++i)
    {
        const CGoodsMainInfo& info = m_pRecords[i];
        if (!contains(arExchanges, info.m_byExchange))
            continue;
        if (arKinds.GetSize() > 0 && !contains(arKinds, info.m_byKind))
            continue;
        if (nCategory != -1 && nCategory != info.m_nCategory)
            continue;
        arIds.Add(info.m_wGoodsId);
    }
    return arIds.GetSize() > 0;
}

// ---------------------------------------------------------------------------
// User codes, notes and indicator choices

const USERCODE_RECORD* CGoodsManager::FindUserCodeOf(WORD wGoodsId) const
{
    // The map is keyed by user code, so finding the code of a goods means walking through it. A
    // goods entered under several codes gives the first one met in map order.
    POSITION pos = m_mapUserCode.GetStartPosition();
    while (pos != NULL)
    {
        CString strCode;
        void* pValue = NULL;
        m_mapUserCode.GetNextAssoc(pos, strCode, pValue);
        const USERCODE_RECORD* pRecord = static_cast<const USERCODE_RECORD*>(pValue);
        if (pRecord->m_wGoodsId == wGoodsId)
            return pRecord;
    }
    return NULL;
}

// Relies on its callers for three things: the code is in upper case, it has at most
// MAX_USER_CODE_CHARS characters, and it is not in the map yet. The copy below does not check the
// length, and SetAt over an existing entry would lose the old block without freeing it.
BOOL CGoodsManager::EnterUserCode(WORD wGoodsId, const CString& strCode)
{
    USERCODE_RECORD* pRecord = static_cast<USERCODE_RECORD*>(m_pHeap->Alloc(sizeof(USERCODE_RECORD)));
    if (pRecord == NULL)
    {
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
        return FALSE;
    }
    pRecord->m_wGoodsId = wGoodsId;
    memcpy(pRecord->m_szCode, static_cast<LPCTSTR>(strCode), size_t(strCode.GetLength()));
    m_mapUserCode.SetAt(strCode, pRecord);
    return TRUE;
}

// The new block is allocated and filled before the old one is freed, so exhausted memory leaves
// the earlier note in place. When the same goods gets a second note, the later one replaces the
// first.
BOOL CGoodsManager::EnterNote(WORD wGoodsId, const char* pszNote)
{
    char* pszCopy = static_cast<char*>(m_pHeap->Alloc(GOODS_NOTE_SIZE));
    if (pszCopy == NULL)
    {
        Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
        return FALSE;
    }
    Gf_CopyRecordText(pszCopy, MAX_GOODS_NOTE_CHARS, pszNote, GOODS_NOTE_SIZE);
    void* pOld = NULL;
    if (m_mapNote.Lookup(wGoodsId, pOld))
        m_pHeap->Free(pOld);
    m_mapNote.SetAt(wGoodsId, pszCopy);
    return TRUE;
}

// Changes, adds or removes a user code: an empty new code just removes the old one, and an empty
// old code just adds. Length and duplicates are checked before anything changes, so a refused call
// leaves the old code in place. A new code equal to the present one counts as used and is refused
// as well.
int CGoodsManager::SetUserCode(LPCTSTR lpszOldCode, LPCTSTR lpszNewCode, WORD wGoodsId)
{
    if (lpszNewCode != NULL && strlen(lpszNewCode) > size_t(MAX_USER_CODE_CHARS))
    {
        Gf_ModelMessageBox(IDS_MODEL_TEXTTOOLONG, MB_ICONWARNING | MB_OK);
        return 0;
    }
    CString strOld = Gf_UpperCode(lpszOldCode);
    CString strNew = Gf_UpperCode(lpszNewCode);
    void* pValue = NULL;
    if (!strNew.IsEmpty() && m_mapUserCode.Lookup(strNew, pValue))
    {
        Gf_ModelMessageBox(IDS_MODEL_USERCODEUSED, MB_ICONWARNING | MB_OK);
        return 0;
    }
    // The old code goes only when it is this goods' code.
    void* pOld = NULL;
    if (!strOld.IsEmpty() && m_mapUserCode.Lookup(strOld, pOld) &&
        static_cast<USERCODE_RECORD*>(pOld)->m_wGoodsId == wGoodsId)
    {
        m_mapUserCode.RemoveKey(strOld);
        m_pHeap->Free(pOld);
    }
    if (!strNew.IsEmpty() && !EnterUserCode(wGoodsId, strNew))
        return 0;
    // Saving writes the whole file, so notes and indicator choices go out together with the codes.
    SaveUserCode();
    return 1;
}

// Sets the note of a goods, or removes it when the text is NULL or empty. A text that is too long
// is refused before the old note is touched. The change is written to the file at once.
int CGoodsManager::SetGoodsNote(WORD wGoodsId, LPCTSTR lpszNote)
{
    if (lpszNote != NULL && strlen(lpszNote) > size_t(MAX_GOODS_NOTE_CHARS))
    {
        Gf_ModelMessageBox(IDS_MODEL_TEXTTOOLONG, MB_ICONWARNING | MB_OK);
        return 0;
    }
    void* pOld = NULL;
    if (m_mapNote.Lookup(wGoodsId, pOld))
    {
        m_mapNote.RemoveKey(wGoodsId);
        m_pHeap->Free(pOld);
    }
    if (lpszNote != NULL && lpszNote[0] != '\0' && !EnterNote(wGoodsId, lpszNote))
        return 0;
    SaveUserCode();
    return 1;
}

int CGoodsManager::GetUserCode(WORD wGoodsId, char* pszCode) const
{
    const USERCODE_RECORD* pRecord = FindUserCodeOf(wGoodsId);
    if (pszCode == NULL)
        return pRecord != NULL ? 1 : 0;
    if (pRecord == NULL)
    {
        pszCode[0] = '\0';
        return 0;
    }
    Gf_CopyRecordText(pszCode, MAX_USER_CODE_CHARS, pRecord->m_szCode, sizeof(pRecord->m_szCode));
    return 1;
}

int CGoodsManager::GetGoodsNote(WORD wGoodsId, char* pszNote) const
{
    void* pValue = NULL;
    BOOL bFound = m_mapNote.Lookup(wGoodsId, pValue);
    if (pszNote == NULL)
        return bFound ? 1 : 0;
    if (!bFound)
    {
        pszNote[0] = '\0';
        return 0;
    }
    Gf_CopyRecordText(pszNote, MAX_GOODS_NOTE_CHARS, static_cast<const char*>(pValue), GOODS_NOTE_SIZE);
    return 1;
}

// Chooses the indicator formula whose values GetGoodsIndexText shows for the goods. Choosing the
// same formula again, with case ignored, keeps the values already computed; another formula
// discards them. The file is not written here; the next SaveUserCode takes the choice along.
int CGoodsManager::SetGoodsIndex(WORD wGoodsId, LPCTSTR lpszFormula)
{
    char szFormula[MAX_FORMULA_NAME_CHARS + 1];
    Gf_CopyRecordText(szFormula, MAX_FORMULA_NAME_CHARS, lpszFormula,
                      lpszFormula != NULL ? int(strlen(lpszFormula)) : 0);
    void* pValue = NULL;
    GOODS_INDEX_RECORD* pRecord = NULL;
    if (m_mapIndex.Lookup(wGoodsId, pValue))
    {
        pRecord = static_cast<GOODS_INDEX_RECORD*>(pValue);
        if (CString(pRecord->m_szFormula).CompareNoCase(szFormula) == 0)
            return 1;
    }
    else
    {
        pRecord = static_cast<GOODS_INDEX_RECORD*>(m_pHeap->Alloc(sizeof(GOODS_INDEX_RECORD)));
        if (pRecord == NULL)
        {
            Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
            return 0;
        }
        pRecord->m_wGoodsId = wGoodsId;
        m_mapIndex.SetAt(wGoodsId, pRecord);
    }
    // The record is written to the file byte for byte, so the field is cleared first. Otherwise
    // the end of a longer earlier name would remain behind the new one.
    memset(pRecord->m_szFormula, 0, sizeof(pRecord->m_szFormula));
    strcpy(pRecord->m_szFormula, szFormula);
    // GetGoodsIndexText compares this time with today's midnight, so a time later in the day
    // counts as not yet computed.
    pRecord->m_time = CTime::GetCurrentTime().GetTime32();
    for (float& fValue : pRecord->m_fValues)
        fValue = GOODS_INDEX_NO_VALUE;
    return 1;
}

const GOODS_INDEX_RECORD* CGoodsManager::GetGoodsIndex(WORD wGoodsId) const
{
    void* pValue = NULL;
    return m_mapIndex.Lookup(wGoodsId, pValue) ? static_cast<const GOODS_INDEX_RECORD*>(pValue) : NULL;
}

namespace
{
// "name:value " for each line of the formula that has a value.
int BuildIndexText(const GOODS_INDEX_RECORD& record, const FormulaLineInfo* pLines, int nLines, CString& strText)
{
    strText.Empty();
    // The first value speaks for the whole record: when it is missing, no text is made. An exact
    // comparison of floats works here because the marker is stored by plain assignment.
    if (record.m_fValues[0] == GOODS_INDEX_NO_VALUE)
        return 0;
    // The record keeps GOODS_INDEX_VALUES values, so later lines of a longer formula have nothing
    // to show. Lines MA5 and MA10 with 12.5 and 11.8 give "MA5:12.50 MA10:11.80 ", with a blank at
    // the end.
    nLines = std::min(nLines, GOODS_INDEX_VALUES);
    for (int i = 0; i < nLines; ++i)
    {
        CString strValue;
        strValue.Format(":%.2f ", double(record.m_fValues[i]));
        strText += CString(pLines[i].m_szName, int(strnlen(pLines[i].m_szName, sizeof(pLines[i].m_szName))));
        strText += strValue;
    }
    return 1;
}
}

// Returns 1 with the text, or 0 with an empty one. A successful calculation stamps the record with
// today's local midnight, and its values are used again until the date changes. The first call of
// a new day therefore loads bars and computes, while later ones just format.
int CGoodsManager::GetGoodsIndexText(WORD wGoodsId, CString& strText, HWND hOwner)
{
    strText.Empty();
    void* pValue = NULL;
    if (!m_mapIndex.Lookup(wGoodsId, pValue))
        return 0;
    GOODS_INDEX_RECORD* pRecord = static_cast<GOODS_INDEX_RECORD*>(pValue);
    CTime now = CTime::GetCurrentTime();
    INT32 nToday = CTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0).GetTime32();
    BOOL bHasValues = pRecord->m_fValues[0] != GOODS_INDEX_NO_VALUE;
    // Stamped today but without values: the formula had no lines or its calculation gave no first
    // value. Nothing is tried again before tomorrow, unless SetGoodsIndex chooses another formula.
    if (pRecord->m_time == nToday && !bHasValues)
        return 0;
    if (GpFormulaStoreService == NULL)
        return 0;
    WORD wLines = 0;
    const FormulaLineInfo* pLines = NULL;
    if (pRecord->m_time == nToday)
    {
        // Computed today: the text at once.
        pLines = GpFormulaStoreService->GetFormulaLines(pRecord->m_szFormula, &wLines, NULL);
        if (pLines == NULL || wLines == 0)
            return 0;
        return BuildIndexText(*pRecord, pLines, wLines, strText);
    }

    // Once a day: compute on the day bars. A formula without lines is told
    // once for the day; a calculation that finds no bars or no live item
    // leaves the day unstamped, so a later call computes once they are there.
    pLines = GpFormulaStoreService->GetFormulaLines(pRecord->m_szFormula, &wLines, NULL);
    if (pLines == NULL || wLines == 0)
    {
        pRecord->m_time = nToday;
        Gf_ModelMessageBox(IDS_MODEL_NOINDEXLINES, MB_OK);
        return 0;
    }
    // The names are copied now: the store's table changes with its next call.
    std::vector<FormulaLineInfo> lines(pLines, pLines + wLines);
    // Once AddData has succeeded, the cache holds a reference that ReleaseData below gives back. A
    // return placed between the two would leave it held.
    if (GpHistoryCacheService == NULL || GpLivePriceService == NULL ||
        !GpHistoryCacheService->AddData(wGoodsId, GOODS_INDEX_PERIOD))
        return 0;
    BOOL bComputed = FALSE;
    const CGoodsPriceExItem* pItem = GpLivePriceService->GetGoodsPriceExItem(wGoodsId);
    if (pItem != NULL)
    {
        int nPosition = -1;
        WORD wBars = GOODS_INDEX_MAX_BARS;
        const CPeriodRecord* pBars =
            GpHistoryCacheService->GetData(&nPosition, &wBars, wGoodsId, GOODS_INDEX_PERIOD, hOwner);
        if (pBars != NULL && wBars > 0)
        {
            // A row holds one float for each line and one more. With 3 lines and 100 bars that
            // makes 400 floats, and the row of the last bar, the one kept, begins at 99 * 4 = 396.
            // The sizes use wBars as it stands after GetData, not the maximum passed in.
            const size_t nPerBar = size_t(wLines) + 1;
            std::vector<float> values(size_t(wBars) * nPerBar, GOODS_INDEX_NO_VALUE);
            WORD wReach = 0;
            GpFormulaStoreService->GetIndexValue(
                pRecord->m_szFormula, pBars, values.data(), wBars, WORD(GOODS_INDEX_PERIOD),
                float(ScaleOf(pItem->m_PriceItem.m_byDecimals)), &wReach, FORMULA_KIND_INDICATOR, NULL, 1, NULL);
            const float* pLast = &values[(size_t(wBars) - 1) * nPerBar];
            // The places behind the formula's last line are set to the marker, so no value from an
            // earlier calculation remains there.
            for (int i = 0; i < GOODS_INDEX_VALUES; ++i)
                pRecord->m_fValues[i] = i < int(wLines) ? pLast[i] : GOODS_INDEX_NO_VALUE;
            bComputed = TRUE;
        }
    }
    // The reference goes on every path.
    GpHistoryCacheService->ReleaseData(wGoodsId, GOODS_INDEX_PERIOD);
    if (!bComputed)
        return 0;
    pRecord->m_time = nToday;
    return BuildIndexText(*pRecord, lines.data(), int(lines.size()), strText);
}

// ---------------------------------------------------------------------------
// usrcode.dat

namespace
{
// Reads up to nBytes; the number read (less only at the end of the file).
UINT ReadFully(CFile& file, void* pBuffer, UINT nBytes)
{
    UINT nTotal = 0;
    while (nTotal < nBytes)
    {
        // One read may deliver fewer bytes than asked for, so the loop goes on until the buffer is
        // full or a read gives 0.
        UINT nRead = file.Read(static_cast<BYTE*>(pBuffer) + nTotal, nBytes - nTotal);
        if (nRead == 0)
            break;
        nTotal += nRead;
    }
    return nTotal;
}

// Reads the records as raw bytes, so the memory layout of RECORD is the file format, and a changed
// structure no longer fits existing files. A count of 0 succeeds without touching the file. A
// section that ends early gives false, and its records must not be used.
template <class RECORD>
bool ReadSection(CFile& file, WORD wCount, std::vector<RECORD>& records)
{
    records.resize(wCount);
    UINT nBytes = UINT(sizeof(RECORD)) * wCount;
    return nBytes == 0 || ReadFully(file, records.data(), nBytes) == nBytes;
}

template <class RECORD>
void AppendRecord(std::vector<BYTE>& image, const RECORD& record)
{
    const BYTE* p = reinterpret_cast<const BYTE*>(&record);
    image.insert(image.end(), p, p + sizeof(RECORD));
}
}

// The flag belongs to one loading run. LoadUserCode also takes its result from it, so every
// problem reported here makes that result FALSE.
void CGoodsManager::ShowReadError(BOOL& bShown) const
{
    // One warning for one damaged file.
    if (!bShown)
        Gf_ModelMessageBox(IDS_MODEL_USERCODEREAD, MB_ICONWARNING | MB_OK);
    bShown = TRUE;
}

BOOL CGoodsManager::LoadUserCode()
{
    return LoadUserCode(Gf_GetUserFilePath(USRCODE_FILE_NAME));
}

// The user data in memory is dropped before the file is opened, so it is gone even when the file
// is missing or cannot be read. The sections follow each other without markers in the order codes,
// notes, indicator choices, and the header's counts alone tell where one ends.
BOOL CGoodsManager::LoadUserCode(LPCTSTR lpszFileName)
{
    ClearUserData();
    CFile file;
    CFileException error;
    if (lpszFileName == NULL)
        return FALSE;
    if (!file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyWrite, &error))
    {
        // A missing file is no error: the user has no codes yet.
        return error.m_lOsError == ERROR_FILE_NOT_FOUND || error.m_lOsError == ERROR_PATH_NOT_FOUND;
    }
    BOOL bWarned = FALSE;
    try
    {
        USRCODE_FILE_HEADER header;
        if (ReadFully(file, &header, sizeof(header)) != sizeof(header) || header.m_dwMagic != USRCODE_MAGIC)
        {
            ShowReadError(bWarned);
            return FALSE;
        }

        // A short user-code section loses its records; the others are still read.
        std::vector<USERCODE_RECORD> codes;
        if (ReadSection(file, header.m_wUserCodeCount, codes))
        {
            for (const USERCODE_RECORD& record : codes)
            {
                char szCode[USER_CODE_SIZE];
                int nLength = Gf_CopyRecordText(szCode, USER_CODE_SIZE - 1, record.m_szCode, sizeof(record.m_szCode));
                CString strCode = Gf_UpperCode(szCode);
                void* pExisting = NULL;
                // Passes over empty and overlong codes and those of goods missing from the table.
                // The first of two records with the same code wins, which also keeps EnterUserCode
                // from replacing an entry.
                if (nLength == 0 || nLength > MAX_USER_CODE_CHARS || GetGoodsMainInfo(record.m_wGoodsId) == NULL ||
                    m_mapUserCode.Lookup(strCode, pExisting))
                    continue;
                EnterUserCode(record.m_wGoodsId, strCode);
            }
        }
        else
        {
            ShowReadError(bWarned);
        }

        // A short note or indicator section ends the reading.
        std::vector<GOODS_NOTE_RECORD> notes;
        if (!ReadSection(file, header.m_wNoteCount, notes))
        {
            ShowReadError(bWarned);
            return FALSE;
        }
        for (const GOODS_NOTE_RECORD& record : notes)
        {
            // Notes are kept without asking whether the goods is in the table, so a note survives
            // while its goods is absent. For two notes of one goods the later wins.
            char szNote[GOODS_NOTE_SIZE];
            if (Gf_CopyRecordText(szNote, MAX_GOODS_NOTE_CHARS, record.m_szNote, sizeof(record.m_szNote)) > 0)
                EnterNote(record.m_wGoodsId, szNote);
        }

        std::vector<GOODS_INDEX_RECORD> indexes;
        if (!ReadSection(file, header.m_wIndexCount, indexes))
        {
            ShowReadError(bWarned);
            return FALSE;
        }
        for (const GOODS_INDEX_RECORD& record : indexes)
        {
            char szFormula[MAX_FORMULA_NAME_CHARS + 1];
            if (Gf_CopyRecordText(szFormula, MAX_FORMULA_NAME_CHARS, record.m_szFormula, sizeof(record.m_szFormula)) ==
                0)
                continue;
            void* pOld = NULL;
            GOODS_INDEX_RECORD* pRecord = NULL;
            // A second choice for the same goods fills the existing block again, so the last
            // record wins and no block is lost.
            if (m_mapIndex.Lookup(record.m_wGoodsId, pOld))
                pRecord = static_cast<GOODS_INDEX_RECORD*>(pOld);
            else
                pRecord = static_cast<GOODS_INDEX_RECORD*>(m_pHeap->Alloc(sizeof(GOODS_INDEX_RECORD)));
            if (pRecord == NULL)
            {
                Gf_ModelMessageBox(IDS_MODEL_NOMEMORY, MB_ICONERROR | MB_OK);
                break;
            }
            memset(pRecord, 0, sizeof(*pRecord));
            pRecord->m_wGoodsId = record.m_wGoodsId;
            strcpy(pRecord->m_szFormula, szFormula);
            // The values are computed again on first use, so the time goes too:
            // a time of today with no values would show nothing until tomorrow.
            pRecord->m_time = 0;
            for (float& fValue : pRecord->m_fValues)
                fValue = GOODS_INDEX_NO_VALUE;
            m_mapIndex.SetAt(record.m_wGoodsId, pRecord);
        }
    }
    catch (CFileException* e)
    {
        e->Delete();
        ShowReadError(bWarned);
        return FALSE;
    }
    // A short user-code section alone does not end the reading, but it has set bWarned, so the
    // caller still gets FALSE.
    return !bWarned;
}

BOOL CGoodsManager::SaveUserCode()
{
    return SaveUserCode(Gf_GetUserFilePath(USRCODE_FILE_NAME));
}

// Builds the image with room for the header in front, because the counts are known after the maps
// have been walked. The walks stop at 0xFFFF entries since the header's counts are words.
BOOL CGoodsManager::SaveUserCode(LPCTSTR lpszFileName)
{
    if (lpszFileName == NULL)
        return FALSE;
    // The whole file is built first, then written beside the old one.
    std::vector<BYTE> image(sizeof(USRCODE_FILE_HEADER));
    WORD wCodes = 0, wNotes = 0, wIndexes = 0;
    POSITION pos = m_mapUserCode.GetStartPosition();
    while (pos != NULL && wCodes < 0xFFFF)
    {
        CString strCode;
        void* pValue = NULL;
        m_mapUserCode.GetNextAssoc(pos, strCode, pValue);
        AppendRecord(image, *static_cast<const USERCODE_RECORD*>(pValue));
        ++wCodes;
    }
    pos = m_mapNote.GetStartPosition();
    while (pos != NULL && wNotes < 0xFFFF)
    {
        WORD wGoodsId = 0;
        void* pValue = NULL;
        m_mapNote.GetNextAssoc(pos, wGoodsId, pValue);
        // The note map holds bare text blocks, so the file record with its id is put together
        // here. Clearing it first keeps leftover stack bytes out of the file.
        GOODS_NOTE_RECORD record;
        memset(&record, 0, sizeof(record));
        record.m_wGoodsId = wGoodsId;
        Gf_CopyRecordText(record.m_szNote, MAX_GOODS_NOTE_CHARS, static_cast<const char*>(pValue), GOODS_NOTE_SIZE);
        AppendRecord(image, record);
        ++wNotes;
    }
    pos = m_mapIndex.GetStartPosition();
    while (pos != NULL && wIndexes < 0xFFFF)
    {
        WORD wGoodsId = 0;
        void* pValue = NULL;
        m_mapIndex.GetNextAssoc(pos, wGoodsId, pValue);
        AppendRecord(image, *static_cast<const GOODS_INDEX_RECORD*>(pValue));
        ++wIndexes;
    }
    USRCODE_FILE_HEADER header;
    header.m_dwMagic = USRCODE_MAGIC;
    // The low byte is stored beside the full count: 300 codes give 44 here and 300 in
    // m_wUserCodeCount.
    header.m_byUserCodeCountLow = BYTE(wCodes & 0xFF);
    header.m_byReserved = 0;
    header.m_wUserCodeCount = wCodes;
    header.m_wNoteCount = wNotes;
    header.m_wIndexCount = wIndexes;
    memcpy(image.data(), &header, sizeof(header));

    CString strTemp = CString(lpszFileName) + ".tmp";
    // The paths are GBK byte strings, while the wide Windows functions used below expect UTF-16.
    std::wstring strWideTemp = AfxGbkToWide(strTemp);
    std::wstring strWideTarget = AfxGbkToWide(lpszFileName);
    BOOL bWritten = FALSE;
    CFile file;
    if (file.Open(strTemp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
    {
        try
        {
            // Flush and Close may throw as well, so bWritten is set after both; setting it earlier
            // could let an incomplete file replace the good one.
            file.Write(image.data(), UINT(image.size()));
            file.Flush();
            file.Close();
            bWritten = TRUE;
        }
        catch (CFileException* e)
        {
            e->Delete();
            // Abort closes the handle without throwing, which lets the temporary file be deleted
            // below.
            file.Abort();
        }
    }
    // The old file is replaced once the new one is complete. If writing or moving fails, the
    // temporary file is deleted, the earlier usrcode.dat stays in place and the user is told.
    if (bWritten &&
        ::MoveFileExW(strWideTemp.c_str(), strWideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return TRUE;
    ::DeleteFileW(strWideTemp.c_str());
    Gf_ModelMessageBox(IDS_MODEL_USERCODEWRITE, MB_ICONWARNING | MB_OK);
    return FALSE;
}
