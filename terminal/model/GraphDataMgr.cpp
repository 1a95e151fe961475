/*
 * Keeps one history cache entry for each goods id and period in a fixed table and passes chart
 * requests on to the matching entry. Data requests go through FindOrAdd, so the first one creates
 * the entry, while counts, positions and live updates only look entries up. AddData and
 * ReleaseData move the reference count that decides when an entry is deleted. The table stores
 * bare pointers and the manager owns the objects behind them. Session times come from an installed
 * reader or the goods price manager and serve to find the day a night session began.
 */
#include "GraphDataMgr.h"

#include "GraphData.h"
#include "GoodsPriceManager.h"
#include "TimeHelpers.h"

#include <new>

IMPLEMENT_SERIAL(CGraphDataMgr, CObject, 0)

CGraphDataMgr* GpGraphDataMgr = NULL;
BOOL g_bLocalBuffData = FALSE;
BOOL g_bHisDataAsync = FALSE;

namespace
{
PFN_GET_TRADE_TIME s_pfnTradeTime = NULL;
}

PFN_GET_TRADE_TIME Gf_SetTradeTimeReader(PFN_GET_TRADE_TIME pfnReader)
{
    // The old reader is returned so that a caller can put it back; NULL gives the question back to
    // the goods price manager.
    PFN_GET_TRADE_TIME pfnOld = s_pfnTradeTime;
    s_pfnTradeTime = pfnReader;
    return pfnOld;
}

int Gf_GetGoodsTradeTime(WORD wGoodsId, WORD* pwOpen1, WORD* pwClose1, WORD* pwOpen2, WORD* pwClose2)
{
    // An installed reader answers alone: its 0 is final and the price manager is not asked.
    if (s_pfnTradeTime != NULL)
        return s_pfnTradeTime(wGoodsId, pwOpen1, pwClose1, pwOpen2, pwClose2);
    if (GpGoodsPriceManager != NULL)
        return GpGoodsPriceManager->GetTradeTime(wGoodsId, pwOpen1, pwClose1, pwOpen2, pwClose2);
    return 0;
}

// --- The table ---

CGraphDataList::CGraphDataList() : m_nCount(0)
{
    // The initialiser list sets only the count; this fills the slots with NULL.
    RemoveAll();
}

CGraphDataList::~CGraphDataList()
{
    RemoveAll();
}

CGraphData* CGraphDataList::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return NULL;
    return m_apData[nIndex];
}

int CGraphDataList::Add(CGraphData* pData)
{
    if (m_nCount >= GRAPHDATA_MAX_ENTRIES)
        return 0;
    m_apData[m_nCount++] = pData;
    return 1;
}

int CGraphDataList::RemoveAt(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return 0;
    // With 4 entries and index 1, slots 2 and 3 move to 1 and 2, slot 3 becomes NULL and the count
    // is 3.
    for (int i = nIndex; i < m_nCount - 1; ++i)
        m_apData[i] = m_apData[i + 1];
    m_apData[--m_nCount] = NULL;
    return 1;
}

void CGraphDataList::RemoveAll()
{
    for (int i = 0; i < GRAPHDATA_MAX_ENTRIES; ++i)
        m_apData[i] = NULL;
    m_nCount = 0;
}

// --- The manager ---

CGraphDataMgr::CGraphDataMgr() {}

CGraphDataMgr::~CGraphDataMgr()
{
    // The entries go first, because RemoveAll only forgets the pointers.
    for (int i = 0; i < m_List.GetCount(); ++i)
        delete m_List.GetAt(i);
    m_List.RemoveAll();
}

int CGraphDataMgr::FindIndex(WORD wGoodsId, int nPeriod) const
{
    for (int i = 0; i < m_List.GetCount(); ++i)
    {
        CGraphData* pData = m_List.GetAt(i);
        if (pData->m_wGoodsId == wGoodsId && pData->m_nPeriod == nPeriod)
            return i;
    }
    return -1;
}

CGraphData* CGraphDataMgr::FindData(WORD wGoodsId, int nPeriod) const
{
    // A missing key gives index -1, which GetAt turns into NULL.
    return m_List.GetAt(FindIndex(wGoodsId, nPeriod));
}

CGraphData* CGraphDataMgr::AddData(WORD wGoodsId, int nPeriod)
{
    CGraphData* pData = FindData(wGoodsId, nPeriod);
    if (pData != NULL)
    {
        ++pData->m_nRefCount;
        return pData;
    }
    // Tested before the allocation, so the Add below has a free slot and its result needs no
    // check.
    if (m_List.GetCount() >= GRAPHDATA_MAX_ENTRIES)
        return NULL;
    pData = new (std::nothrow) CGraphData(wGoodsId, nPeriod);
    if (pData == NULL)
        return NULL;
    pData->m_nRefCount = 1;
    m_List.Add(pData);
    return pData;
}

void CGraphDataMgr::ReleaseData(WORD wGoodsId, int nPeriod, int nUnused)
{
    int nIndex = FindIndex(wGoodsId, nPeriod);
    CGraphData* pData = m_List.GetAt(nIndex);
    if (pData == NULL)
        return;
    // The entry leaves the table before it is deleted, so no lookup can return a pointer to a
    // destroyed object.
    if (--pData->m_nRefCount <= 0)
    {
        m_List.RemoveAt(nIndex);
        delete pData;
    }
}

CGraphData* CGraphDataMgr::FindOrAdd(WORD wGoodsId, int nPeriod)
{
    CGraphData* pData = FindData(wGoodsId, nPeriod);
    // An entry that exists is returned without one more reference; only a new one starts with 1.
    return pData != NULL ? pData : AddData(wGoodsId, nPeriod);
}

void* CGraphDataMgr::GetData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd)
{
    CGraphData* pData = FindOrAdd(wGoodsId, nPeriod);
    if (pData == NULL)
    {
        if (pnCount != NULL)
            *pnCount = 0;
        return NULL;
    }
    return pData->GetData(pnPos, pnCount, wGoodsId, nPeriod, pWnd);
}

void* CGraphDataMgr::GetTimeRangeData(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount)
{
    CGraphData* pData = FindOrAdd(wGoodsId, nPeriod);
    if (pData == NULL)
    {
        if (pnCount != NULL)
            *pnCount = 0;
        return NULL;
    }
    return pData->GetTimeRangeData(wGoodsId, nPeriod, timeFrom, timeTo, pnCount);
}

void* CGraphDataMgr::GetTimeRangeDataEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount,
                                        CWnd* pWnd)
{
    CGraphData* pData = FindOrAdd(wGoodsId, nPeriod);
    if (pData == NULL)
    {
        if (pnCount != NULL)
            *pnCount = 0;
        return NULL;
    }
    return pData->GetTimeRangeDataEx(wGoodsId, nPeriod, timeFrom, timeTo, pnCount, pWnd);
}

void* CGraphDataMgr::GetLastRecord(int* pbNewBar, WORD wGoodsId, int nPeriod, int nUnused)
{
    CGraphData* pData = FindOrAdd(wGoodsId, nPeriod);
    if (pData == NULL)
    {
        if (pbNewBar != NULL)
            *pbNewBar = 0;
        return NULL;
    }
    return pData->GetLastRecord(pbNewBar, wGoodsId, nPeriod);
}

int CGraphDataMgr::GetDataCount(WORD wGoodsId, int nPeriod) const
{
    CGraphData* pData = FindData(wGoodsId, nPeriod);
    return pData != NULL ? pData->m_wCount : 0;
}

int CGraphDataMgr::GetDataPos(WORD wGoodsId, int nPeriod) const
{
    CGraphData* pData = FindData(wGoodsId, nPeriod);
    return pData != NULL ? pData->m_nPos : -1;
}

void CGraphDataMgr::InvalidateGoods(WORD wGoodsId, int nPeriod)
{
    for (int i = 0; i < m_List.GetCount(); ++i)
    {
        CGraphData* pData = m_List.GetAt(i);
        // With nPeriod 5 the goods' entries of 5, 60 and 1440 are reset and the one of period 1 is
        // left alone.
        if (pData->m_wGoodsId == wGoodsId && pData->m_nPeriod >= nPeriod)
            pData->Reset();
    }
}

void CGraphDataMgr::MergeRealTimeData(int nPacketClass, int nRecordType, WORD wGoodsId, int nPeriod)
{
    if (nPeriod != -1)
    {
        // A live update never creates an entry; a key nobody has opened is ignored.
        CGraphData* pData = FindData(wGoodsId, nPeriod);
        if (pData != NULL)
            pData->OnRealTimeData(nPacketClass, nRecordType);
        return;
    }
    // No history open: nothing to merge (the walk of every pushed record comes here).
    if (m_List.GetCount() == 0)
        return;
    // Entries of the goods that share a base period store a finished base bar
    // once for this record.
    CBaseBarStoreRound round;
    for (int i = 0; i < m_List.GetCount(); ++i)
    {
        CGraphData* pData = m_List.GetAt(i);
        if (pData->m_wGoodsId != wGoodsId)
            continue;
        // The round lives on this stack frame, so the pointer is taken back after the call;
        // otherwise the entry would keep the address of a dead object.
        pData->m_pStoreRound = &round;
        pData->OnRealTimeData(nPacketClass, nRecordType);
        pData->m_pStoreRound = NULL;
    }
}

void CGraphDataMgr::RoundTimeToPeriod(int nPeriod, CTime& time)
{
    switch (nPeriod)
    {
    case 1:
    case 3:
    case 5:
    case 10:
    case 15:
    case 30:
    case 60:
    case 90:
    case 120:
        // The time is cut to its minute, not to the start of the bar: 10:07:42 becomes 10:07:00
        // for period 5 and for period 60 alike.
        time = CTime(Gf_BeijingMinuteStart(time.GetTime()));
        break;
    case 1440:
    case 7200:
    case 28800:
        time = CTime(Gf_BeijingDayStart(time.GetTime()));
        break;
    default:
        break;
    }
}

int CGraphDataMgr::AdjustNightSessionDay(WORD wGoodsId, CTime& time)
{
    WORD wOpen1 = 0, wClose1 = 0, wOpen2 = 0, wClose2 = 0;
    if (!Gf_GetGoodsTradeTime(wGoodsId, &wOpen1, &wClose1, &wOpen2, &wClose2))
        return 0;
    // Only one session that runs over midnight.
    if (wOpen2 != 0 || wClose2 != 0 || wClose1 >= wOpen1)
        return 0;
    BEIJING_TIME_FIELDS fields;
    Gf_SplitBeijingTime(time.GetTime(), fields);
    // Same form as the session times: 02:15 gives 215, which is below a close of 230.
    const int nHhmm = fields.nHour * 100 + fields.nMinute;
    // The first hour after midnight is left as it is, and the close itself is outside: with close
    // 230, 02:29 is moved and 02:30 is not.
    if (fields.nHour < 1 || nHhmm >= wClose1)
        return 0;
    // Sunday 1, Monday 2.
    if (fields.nDayOfWeek == 1 || fields.nDayOfWeek == 2)
        return 0;
    // With open 2100 and close 230, Wednesday 01:30 becomes Tuesday 0:00.
    time = CTime(Gf_BeijingDayStart(time.GetTime()) - SECONDS_PER_DAY);
    return 1;
}
