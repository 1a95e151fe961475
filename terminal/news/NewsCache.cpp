/*
 * Stores title records back to back in a reserved memory region and finds them by key through a
 * map of pointers into it. Load starts the content afresh, while AppendBlock and Append add behind
 * m_nUsedSize; each commits more of the region first when needed, then copies, indexes and raises
 * the change count. Blocks of records are cut to whole records and given computed keys on the way
 * in. GetTitle and GetNextEntry read through the index and return pointers into the region itself.
 */
#include "NewsCache.h"

#include "ClientInfo.h"
#include "NewsText.h"

#include <string.h>

CNewsCache::CNewsCache()
    : m_pBase(NULL), m_nUsedSize(0), m_pIndex(NULL), m_pEnd(NULL), m_nCommittedSize(0), m_posWalk(NULL),
      m_dwChangeCount(0)
{
    // Reserved from the top of the address space, out of the way of the heaps.
    m_pBase = static_cast<BYTE*>(::VirtualAlloc(NULL, REGION_SIZE, MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE));
    // If the first commit fails, the region is given back and m_pBase stays NULL, which makes
    // Load, AppendBlock and Append answer 0.
    if (m_pBase != NULL && ::VirtualAlloc(m_pBase, FIRST_COMMIT, MEM_COMMIT, PAGE_READWRITE) == NULL)
    {
        ::VirtualFree(m_pBase, 0, MEM_RELEASE);
        m_pBase = NULL;
    }
    m_pEnd = m_pBase;
    m_pIndex = new CMapPtrToPtr(200);
}

CNewsCache::~CNewsCache()
{
    if (m_pBase != NULL)
        ::VirtualFree(m_pBase, 0, MEM_RELEASE);
    delete m_pIndex;
}

BOOL CNewsCache::CommitUpTo(int nSize)
{
    if (m_pBase == NULL || nSize > REGION_SIZE)
        return FALSE;
    if (nSize <= 0)
        return TRUE;
    // Starts from the base each time: committing pages that are already committed succeeds and
    // keeps their contents.
    return ::VirtualAlloc(m_pBase, nSize, MEM_COMMIT, PAGE_READWRITE) != NULL;
}

int CNewsCache::WholeRecordBytes(const BYTE* pRecords, int n)
{
    int nOffset = 0;
    while (nOffset < n - 1)
    {
        const int nLeft = n - nOffset;
        if (nLeft < NEWS_TITLE_HEAD_SIZE)
            break;
        const NewsTitleRecord* pRecord = reinterpret_cast<const NewsTitleRecord*>(pRecords + nOffset);
        const int nLength = pRecord->titleLength;
        // With a head of H bytes and titles of 10 and 20 in 2H + 25 bytes, the first record ends
        // at H + 10 and leaves H + 15; the second title's 20 exceed 15, so H + 10 is returned.
        if (nLength < 0 || nLength > nLeft - NEWS_TITLE_HEAD_SIZE)
            break;
        nOffset += NEWS_TITLE_HEAD_SIZE + nLength;
    }
    return nOffset;
}

int CNewsCache::IndexRecords(BYTE* p, int n)
{
    const int nWhole = WholeRecordBytes(p, n);
    int nOffset = 0;
    while (nOffset < nWhole)
    {
        NewsTitleRecord* pRecord = reinterpret_cast<NewsTitleRecord*>(p + nOffset);
        pRecord->newsKey = (INT32)Gf_MakeNewsKey((WORD)pRecord->important, (DWORD)pRecord->num);
        // The key goes through DWORD so that a negative newsKey is not sign-extended in a 64-bit
        // pointer and GetTitle can find it. A repeated key moves the index to the later record;
        // the earlier one stays in the block.
        m_pIndex->SetAt(reinterpret_cast<void*>((UINT_PTR)(DWORD)pRecord->newsKey), pRecord);
        nOffset += NEWS_TITLE_HEAD_SIZE + pRecord->titleLength;
    }
    return nWhole;
}

int CNewsCache::Load(const BYTE* pRecords, int n)
{
    if (m_pBase == NULL || n < 0 || n > REGION_SIZE || (n > 0 && pRecords == NULL))
        return 0;
    if (n > m_nCommittedSize)
    {
        int nTarget = n + COMMIT_STEP;
        if (nTarget > REGION_SIZE)
            nTarget = REGION_SIZE;
        if (!CommitUpTo(nTarget))
            return 0;
        m_nCommittedSize = nTarget;
    }
    if (n > 0)
        memcpy(m_pBase, pRecords, n);
    // The old entries point into bytes just overwritten, so they go, and the walk position with
    // them, before the new records are indexed.
    m_pIndex->RemoveAll();
    m_pIndex->InitHashTable(INDEX_BUCKETS);
    m_posWalk = NULL;
    // An incomplete last record is left out of the used size, and the next append writes over it.
    m_nUsedSize = IndexRecords(m_pBase, n);
    m_pEnd = m_pBase + m_nUsedSize;
    m_dwChangeCount++;
    return 1;
}

int CNewsCache::AppendBlock(const BYTE* pRecords, int n)
{
    if (m_pBase == NULL || n < 0 || (n > 0 && pRecords == NULL) || n > REGION_SIZE - m_nUsedSize)
        return 0;
    if (n == 0)
        return 1;
    const int nNeeded = m_nUsedSize + n;
    int nTarget = m_nCommittedSize;
    if (m_nUsedSize + COMMIT_STEP > nTarget)
        nTarget += COMMIT_STEP;
    // Appending 200000 bytes while both sizes are still 0, the target is first 131072 and this
    // loop raises it to 262144.
    while (nTarget < nNeeded)
        nTarget += COMMIT_STEP;
    if (nTarget > REGION_SIZE)
        nTarget = REGION_SIZE;
    if (nTarget > m_nCommittedSize)
    {
        if (!CommitUpTo(nTarget))
            return 0;
        m_nCommittedSize = nTarget;
    }
    memcpy(m_pBase + m_nUsedSize, pRecords, n);
    m_nUsedSize += IndexRecords(m_pBase + m_nUsedSize, n);
    m_pEnd = m_pBase + m_nUsedSize;
    m_dwChangeCount++;
    return 1;
}

int CNewsCache::Append(const NewsTitleRecord* pHead, const char* pszTitle)
{
    if (m_pBase == NULL || pHead == NULL)
        return 0;
    const size_t nLength = pszTitle != NULL ? strlen(pszTitle) : 0;
    if (nLength > 0x7FFF || (int)nLength > REGION_SIZE - m_nUsedSize - NEWS_TITLE_HEAD_SIZE)
        return 0;
    const int nSize = NEWS_TITLE_HEAD_SIZE + (int)nLength;
    if (m_nUsedSize + nSize > m_nCommittedSize)
    {
        int nTarget = m_nCommittedSize + COMMIT_STEP;
        while (nTarget < m_nUsedSize + nSize)
            nTarget += COMMIT_STEP;
        if (nTarget > REGION_SIZE)
            nTarget = REGION_SIZE;
        if (!CommitUpTo(nTarget))
            return 0;
        m_nCommittedSize = nTarget;
    }
    NewsTitleRecord* pRecord = reinterpret_cast<NewsTitleRecord*>(m_pBase + m_nUsedSize);
    // The caller's titleLength is not relied on: it is copied with the head and then replaced by
    // the measured length. The title is stored without its zero.
    memcpy(pRecord, pHead, NEWS_TITLE_HEAD_SIZE);
    pRecord->titleLength = (short)nLength;
    if (nLength > 0)
        memcpy(m_pBase + m_nUsedSize + NEWS_TITLE_HEAD_SIZE, pszTitle, nLength);
    m_pIndex->SetAt(reinterpret_cast<void*>((UINT_PTR)(DWORD)pRecord->newsKey), pRecord);
    m_nUsedSize += nSize;
    m_pEnd = m_pBase + m_nUsedSize;
    m_dwChangeCount++;
    return 1;
}

NewsTitleRecord* CNewsCache::GetTitle(DWORD dwKey, char* pszBuffer, int nBufferSize)
{
    void* pValue = NULL;
    if (!m_pIndex->Lookup(reinterpret_cast<void*>((UINT_PTR)dwKey), pValue))
        return NULL;
    NewsTitleRecord* pRecord = static_cast<NewsTitleRecord*>(pValue);
    if (pszBuffer != NULL)
        Gf_CopyNewsText(reinterpret_cast<const char*>(pRecord) + NEWS_TITLE_HEAD_SIZE, pRecord->titleLength, pszBuffer,
                        nBufferSize);
    return pRecord;
}

NewsTitleRecord* CNewsCache::GetNextEntry(DWORD* pdwKey, BOOL bFirst)
{
    if (bFirst)
        m_posWalk = m_pIndex->GetStartPosition();
    if (m_posWalk == NULL)
        return NULL;
    void* pKey = NULL;
    void* pValue = NULL;
    // Moves m_posWalk on, to NULL after the last entry. The cache has one such position, so
    // starting a second walk gives up the first.
    m_pIndex->GetNextAssoc(m_posWalk, pKey, pValue);
    if (pdwKey != NULL)
        *pdwKey = (DWORD)(UINT_PTR)pKey;
    return static_cast<NewsTitleRecord*>(pValue);
}
