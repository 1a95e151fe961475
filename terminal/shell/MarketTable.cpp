/*
 * Fetches the exchange list from the server, checks the reply and keeps the records in one block
 * that is replaced as a whole. Load sends the request and hands the answer to ReadMarketReply,
 * which swaps the new block in only after every check and the allocation have succeeded. Readers
 * get copies of records or fields, never pointers into the block, since the next load frees it.
 */
#include "MarketTable.h"

#include "NetRequestManager.h"

#include <string.h>

namespace
{
const BYTE REQUEST_KIND_INFO = 'i';
const BYTE MARKET_SUB_KIND = 14;
const unsigned long REPLY_HEAD = 10;
// Twelve bytes of a reply are not records, but the records start at byte 10, so copying them ends
// at least two bytes before the stated length.
const unsigned long REPLY_MIN = 12;

// Scoped lock. A critical section may be entered again by its owner, which lets Load call
// ReadMarketReply while already holding it.
class CLock
{
public:
    explicit CLock(CRITICAL_SECTION& lock) : m_lock(lock) { ::EnterCriticalSection(&m_lock); }
    ~CLock() { ::LeaveCriticalSection(&m_lock); }

private:
    CRITICAL_SECTION& m_lock;
};
} // namespace

// The heap is created without its own serialization, so allocating and freeing in it must happen
// under m_lock. If creation fails, ReadMarketReply refuses each reply and the table stays empty.
CMarketTable::CMarketTable() : m_hHeap(::HeapCreate(HEAP_NO_SERIALIZE, 0, 0)), m_wCount(0), m_pRecords(NULL)
{
    ::InitializeCriticalSection(&m_lock);
}

CMarketTable::~CMarketTable()
{
    ::DeleteCriticalSection(&m_lock);
    if (m_hHeap != NULL)
    {
        if (m_pRecords != NULL)
            ::HeapFree(m_hHeap, 0, m_pRecords);
        ::HeapDestroy(m_hHeap);
    }
    m_pRecords = NULL;
}

void* CMarketTable::AllocRequest(unsigned long nSize)
{
    // Load releases this buffer with NetMemFree, so an override must return memory suited to that,
    // or NULL.
    return NetMemAlloc(nSize, 1);
}

BOOL CMarketTable::Load()
{
    // Held throughout the synchronous request, so methods that take the lock wait on other threads
    // until it ends.
    CLock lock(m_lock);
    if (GpKelvora == NULL)
        return FALSE;
    char* pRequest = static_cast<char*>(AllocRequest(3));
    if (pRequest == NULL)
        return FALSE;
    pRequest[0] = char(REQUEST_KIND_INFO);
    pRequest[1] = char(MARKET_SUB_KIND);
    pRequest[2] = 0;
    char* pReply = NULL;
    unsigned long nLength = 0;
    const int nResult = GpKelvora->SendReq(NULL, pRequest, 3, pReply, nLength, 20, 1);
    NetMemFree(pRequest);
    if (nResult != 1)
        return FALSE;
    return ReadMarketReply(pReply, nLength);
}

BOOL CMarketTable::ReadMarketReply(const char* pReply, unsigned long nLength)
{
    CLock lock(m_lock);
    if (m_hHeap == NULL || pReply == NULL || nLength < REPLY_MIN || BYTE(pReply[0]) != REQUEST_KIND_INFO ||
        BYTE(pReply[1]) != MARKET_SUB_KIND)
        return FALSE;
    DWORD dwStated = 0;
    memcpy(&dwStated, pReply + 4, sizeof(dwStated));
    if (dwStated < REPLY_MIN || dwStated > nLength)
        return FALSE;
    // A stated length of 70 gives (70 - 12) / 22 = 2 records; the incomplete rest is ignored. The
    // count must also fit the WORD that stores it.
    const unsigned long nRecords = (dwStated - REPLY_MIN) / MARKET_RECORD_SIZE;
    if (nRecords > 0xFFFF)
        return FALSE;
    CExchangeItem* pBlock = NULL;
    // A valid reply without records is accepted: pBlock stays NULL and the table becomes empty.
    if (nRecords > 0)
    {
        pBlock =
            static_cast<CExchangeItem*>(::HeapAlloc(m_hHeap, HEAP_ZERO_MEMORY, SIZE_T(nRecords) * MARKET_RECORD_SIZE));
        if (pBlock == NULL)
            return FALSE;
        memcpy(pBlock, pReply + REPLY_HEAD, nRecords * MARKET_RECORD_SIZE);
    }
    // The old block goes only now, when nothing can fail any more.
    if (m_pRecords != NULL)
        ::HeapFree(m_hHeap, 0, m_pRecords);
    m_pRecords = pBlock;
    m_wCount = WORD(nRecords);
    return TRUE;
}

WORD CMarketTable::GetCount()
{
    CLock lock(m_lock);
    return m_wCount;
}

int CMarketTable::CopyAll(CExchangeItem* pBuffer, int nCapacity)
{
    CLock lock(m_lock);
    if (pBuffer == NULL || nCapacity <= 0 || m_pRecords == NULL)
        return 0;
    const int nCount = nCapacity < int(m_wCount) ? nCapacity : int(m_wCount);
    memcpy(pBuffer, m_pRecords, size_t(nCount) * MARKET_RECORD_SIZE);
    return nCount;
}

// Returns a pointer into the shared block, valid only until the table is next replaced. With
// duplicate codes the first record wins.
const CExchangeItem* CMarketTable::FindLocked(BYTE byCode) const
{
    for (WORD i = 0; i < m_wCount && m_pRecords != NULL; i++)
    {
        if (m_pRecords[i].m_byCode == byCode)
            return &m_pRecords[i];
    }
    return NULL;
}

BOOL CMarketTable::GetRecord(BYTE byCode, CExchangeItem* pRecord)
{
    CLock lock(m_lock);
    const CExchangeItem* pFound = FindLocked(byCode);
    if (pFound == NULL || pRecord == NULL)
        return FALSE;
    memcpy(pRecord, pFound, MARKET_RECORD_SIZE);
    return TRUE;
}

BOOL CMarketTable::GetSessionTimes(BYTE byCode, WORD& wOpen1, WORD& wClose1, WORD& wOpen2, WORD& wClose2)
{
    CLock lock(m_lock);
    const CExchangeItem* pFound = FindLocked(byCode);
    if (pFound == NULL)
        return FALSE;
    // The outputs are written only when the code was found; otherwise the caller's values stay.
    wOpen1 = pFound->m_wOpen1;
    wClose1 = pFound->m_wClose1;
    wOpen2 = pFound->m_wOpen2;
    wClose2 = pFound->m_wClose2;
    return TRUE;
}

BOOL CMarketTable::GetMarketKind(BYTE& byKind, int nFlag, BYTE byCode)
{
    // Read on the user-interface thread only, as the table is replaced there.
    const CExchangeItem* pFound = FindLocked(byCode);
    if (pFound == NULL)
        return FALSE;
    if (pFound->m_byFutures == 'F' || pFound->m_byFutures == 'S')
        byKind = nFlag == 1 ? 0 : 1;
    else
        byKind = 2;
    return TRUE;
}

BOOL CMarketTable::FindCodeByName(BYTE& byCode, LPCTSTR lpszName)
{
    CLock lock(m_lock);
    if (lpszName == NULL)
        return FALSE;
    for (WORD i = 0; i < m_wCount && m_pRecords != NULL; i++)
    {
        // Both tests together demand an exact, case-sensitive match including the terminator, so
        // "AB" does not find "ABC", and a name filling its whole field is never found.
        if (strncmp(m_pRecords[i].m_szName, lpszName, sizeof(m_pRecords[i].m_szName)) == 0 &&
            strlen(lpszName) < sizeof(m_pRecords[i].m_szName))
        {
            byCode = m_pRecords[i].m_byCode;
            return TRUE;
        }
    }
    return FALSE;
}
