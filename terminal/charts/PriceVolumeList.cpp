/*
 * Turns a day's ticks, read in blocks from newest to oldest, into summed volume per distinct
 * price. LoadTicks empties the list, walks back to the day's first tick while feeding volume
 * differences to Add, and sorts once at the end, whereas AddAndFind sorts after its single
 * addition. Add leaves a new price unsorted at the tail, so an index holds only until the next
 * sort.
 */
#include "PriceVolumeList.h"

#include "GraphDataMgr.h"

#include <new>
#include <string.h>

namespace
{
// The history cache's tick entries.
class CCacheTickSource : public CTickBlockSource
{
public:
    const CTickRecord* GetTicks(int* pnPos, int* pnCount, WORD wGoodsId, CWnd* pWnd) override
    {
        // Without a data manager the zero count and NULL end the block loop in LoadTicks.
        if (GpGraphDataMgr == NULL)
        {
            *pnCount = 0;
            return NULL;
        }
        return (const CTickRecord*)GpGraphDataMgr->GetData(pnPos, pnCount, wGoodsId, 0, pWnd);
    }
};
} // namespace

CPriceVolumeList::CPriceVolumeList() : m_pWnd(NULL), m_pSource(NULL), m_pEntries(NULL), m_nCapacity(0), m_nCount(0)
{
    // If this allocation fails the capacity stays 0, and the first Add tries again through Grow.
    m_pEntries = new (std::nothrow) PriceVolumeEntry[100];
    if (m_pEntries != NULL)
    {
        memset(m_pEntries, 0, sizeof(PriceVolumeEntry) * 100);
        m_nCapacity = 100;
    }
}

CPriceVolumeList::~CPriceVolumeList()
{
    Free();
}

void CPriceVolumeList::Free()
{
    delete[] m_pEntries;
    m_pEntries = NULL;
    m_nCapacity = 0;
    m_nCount = 0;
}

BOOL CPriceVolumeList::Grow(WORD n)
{
    // Summed as int because a WORD would wrap: 65500 + 100 would become 64 and slip past the limit
    // check.
    const int nNew = (int)m_nCapacity + (int)n;
    if (n == 0 || nNew > PRICE_VOLUME_MAX_ENTRIES)
        return FALSE;
    PriceVolumeEntry* pNew = new (std::nothrow) PriceVolumeEntry[nNew];
    if (pNew == NULL)
        return FALSE;
    memset(pNew, 0, sizeof(PriceVolumeEntry) * nNew);
    if (m_nCount > 0)
        memcpy(pNew, m_pEntries, sizeof(PriceVolumeEntry) * m_nCount);
    delete[] m_pEntries;
    m_pEntries = pNew;
    m_nCapacity = (WORD)nNew;
    return TRUE;
}

int CPriceVolumeList::Add(int nPrice, DWORD dwVolume)
{
    for (int i = 0; i < m_nCount; i++)
    {
        if (m_pEntries[i].nPrice == nPrice)
        {
            m_pEntries[i].dwVolume += dwVolume;
            return i;
        }
    }
    if (m_nCount >= m_nCapacity && !Grow(100))
        return -1;
    m_pEntries[m_nCount].nPrice = nPrice;
    m_pEntries[m_nCount].dwVolume = dwVolume;
    m_nCount++;
    return m_nCount - 1;
}

void CPriceVolumeList::SortByPrice()
{
    for (int i = 0; i < m_nCount; i++)
        for (int j = i + 1; j < m_nCount; j++)
            if (m_pEntries[i].nPrice < m_pEntries[j].nPrice)
            {
                const PriceVolumeEntry t = m_pEntries[i];
                m_pEntries[i] = m_pEntries[j];
                m_pEntries[j] = t;
            }
}

int CPriceVolumeList::AddAndFind(int nPrice, DWORD dwVolume)
{
    if (Add(nPrice, dwVolume) < 0)
        return -1;
    SortByPrice();
    // The sort may have moved the entry, so the index Add returned no longer serves.
    for (int i = 0; i < m_nCount; i++)
        if (m_pEntries[i].nPrice == nPrice)
            return i;
    return -1;
}

BOOL CPriceVolumeList::LoadTicks(WORD wGoodsId, CWnd* pWnd)
{
    m_pWnd = pWnd;
    if (m_pSource != NULL)
        return LoadTicks(wGoodsId, *m_pSource);
    CCacheTickSource source;
    return LoadTicks(wGoodsId, source);
}

BOOL CPriceVolumeList::LoadTicks(WORD wGoodsId, CTickBlockSource& source)
{
    Clear();
    int p = -1, q = -1;
    int n = PRICE_VOLUME_TICK_BLOCK;
    CTickRecord later;
    BOOL bFirst = TRUE;
    for (;;)
    {
        const CTickRecord* pTicks = source.GetTicks(&p, &n, wGoodsId, m_pWnd);
        if (pTicks == NULL || n <= 0)
            break;
        BOOL bLast = p > q || n < PRICE_VOLUME_TICK_BLOCK;
        if (p > q)
        {
            // The cache moved the block later: drop the part already read. A
            // block that brings nothing new ends the load.
            if (p - q >= n)
                break;
            // Ticks run oldest first, so the repeated ones sit at the tail and a smaller n skips
            // them: q = -4000, p = -3500 and n = 2000 leave 1500.
            n -= p - q;
        }
        if (bFirst)
        {
            // The newest tick is only held here; its volume needs an older neighbour, which may
            // lie in the next block.
            later = pTicks[n - 1];
            n--;
            bFirst = FALSE;
        }
        BOOL bDayStart = FALSE;
        for (int i = n - 1; i >= 0 && !bDayStart; i--)
        {
            // Tested before subtracting, since the neighbour before the day's first tick does not
            // belong to the day's running total.
            if (later.m_byFlags & TICK_FLAG_MERGE)
            {
                bDayStart = TRUE;
                break;
            }
            if (later.m_byInvalid == 0)
            {
                const DWORD dwLater = (DWORD)later.m_nVolume, dwEarlier = (DWORD)pTicks[i].m_nVolume;
                // Cumulative volumes 100, 150, 180 add 30, then 50; the first tick's 100 follows
                // after the loop. A falling total adds 0 instead of wrapping the unsigned
                // difference.
                Add(later.m_nPrice, dwEarlier < dwLater ? dwLater - dwEarlier : 0);
            }
            // An invalid tick adds nothing itself but still serves as the baseline for its
            // neighbours.
            later = pTicks[i];
        }
        // The first tick of the day counts with its own cumulative volume; the
        // oldest tick read counts only when it is that tick (otherwise it only
        // served as the earlier neighbour).
        if (bDayStart || (bLast && (later.m_byFlags & TICK_FLAG_MERGE)))
        {
            if (later.m_byInvalid == 0)
                Add(later.m_nPrice, (DWORD)later.m_nVolume);
            break;
        }
        if (bLast)
            break;
        p = p - n;
        q = p;
        n = PRICE_VOLUME_TICK_BLOCK;
    }
    if (m_nCount == 0)
        return FALSE;
    SortByPrice();
    return TRUE;
}
