/*
 * Manages the memory and the day state of a history entry: construction, release, buffer growth
 * and the mark that stops server requests. Both constructors null the pointers before Init, which
 * runs Free ahead of its allocations. Reset empties the window but keeps the buffer and its
 * capacity. SetServerDone stamps the mark with the current Beijing day, and ExpireServerDone
 * compares that stamp with today's.
 */
#include "GraphData.h"

#include "AppMode.h"
#include "TimeHelpers.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CGraphData, CObject, 0)

CGraphData::CGraphData()
    : m_nRefCount(0), m_wGoodsId(0xFFFF), m_nPeriod(0), m_bValid(0), m_pLastRecord(NULL), m_pRecords(NULL),
      m_wCapacity(0), m_wCount(0), m_nPos(-1), m_pWork(NULL), m_bMergePending(0), m_wRequested(0), m_bServerDone(0),
      m_bFileWritten(0), m_nBasePeriod(0), m_bRequestOut(0), m_hRequestWnd(NULL), m_nServerDoneDay(0),
      m_pStoreRound(NULL)
{
    memset(m_RequestBlock, 0, sizeof(m_RequestBlock));
    Init(GRAPHDATA_INITIAL_CAPACITY);
}

CGraphData::CGraphData(WORD wGoodsId, int nPeriod)
    : m_nRefCount(0), m_wGoodsId(wGoodsId), m_nPeriod(nPeriod), m_bValid(0), m_pLastRecord(NULL), m_pRecords(NULL),
      m_wCapacity(0), m_wCount(0), m_nPos(-1), m_pWork(NULL), m_bMergePending(0), m_wRequested(0), m_bServerDone(0),
      m_bFileWritten(0), m_nBasePeriod(0), m_bRequestOut(0), m_hRequestWnd(NULL), m_nServerDoneDay(0),
      m_pStoreRound(NULL)
{
    memset(m_RequestBlock, 0, sizeof(m_RequestBlock));
    Init(GRAPHDATA_INITIAL_CAPACITY);
}

CGraphData::~CGraphData()
{
    // The ticks of the session stay for an offline start. An entry that holds
    // none leaves the stored ticks alone.
    if (m_nPeriod == 0 && m_wGoodsId != 0xFFFF && m_wCount > 0 && Gf_GetAppMode() == APPMODE_ONLINE)
        WriteTickFile();
    // Must follow WriteTickFile, which needs the held ticks.
    Free();
}

void CGraphData::Init(int nCapacity)
{
    Free();
    // Zeroed, so GetLastRecord finds a clear flag byte before any bar is stored.
    m_pLastRecord = static_cast<BYTE*>(calloc(1, HIS_LAST_RECORD_SIZE));
    // Nothing is read beyond the records held: the buffer needs no clearing
    // (its pages are only touched once records are put in).
    if (nCapacity > 0)
        m_pRecords = static_cast<BYTE*>(malloc(size_t(nCapacity) * HIS_TICK_RECORD_SIZE));
    // After a failed allocation the capacity is 0, and EnsureCapacity can still allocate later, as
    // realloc of NULL acts as malloc.
    m_wCapacity = m_pRecords != NULL ? nCapacity : 0;
    m_wCount = 0;
    m_nPos = -1;
    m_bValid = 0;
    m_LastBaseBar = CPeriodRecord();
}

void CGraphData::Free()
{
    free(m_pLastRecord);
    m_pLastRecord = NULL;
    free(m_pRecords);
    m_pRecords = NULL;
    free(m_pWork);
    m_pWork = NULL;
    m_wCapacity = 0;
    m_wCount = 0;
}

void CGraphData::Reset()
{
    m_wCount = 0;
    m_nPos = -1;
    m_bValid = 0;
    m_bServerDone = 0;
    m_nServerDoneDay = 0;
}

void CGraphData::SetServerDone()
{
    m_bServerDone = 1;
    m_nServerDoneDay = Gf_BeijingDayStart(CTime::GetCurrentTime().GetTime());
}

void CGraphData::ExpireServerDone()
{
    // A mark with day 0 does not expire here.
    if (m_bServerDone && m_nServerDoneDay != 0 &&
        m_nServerDoneDay != Gf_BeijingDayStart(CTime::GetCurrentTime().GetTime()))
    {
        m_bServerDone = 0;
        m_nServerDoneDay = 0;
    }
}

BOOL CGraphData::EnsureCapacity(int nRecords)
{
    if (nRecords <= m_wCapacity)
        return TRUE;
    // Keeps the byte size within a signed 32-bit value: at 92 bytes each, at most 23,342,213
    // records.
    if (size_t(nRecords) > size_t(0x7FFFFFFF) / HIS_TICK_RECORD_SIZE)
        return FALSE;
    BYTE* pNew = static_cast<BYTE*>(realloc(m_pRecords, size_t(nRecords) * HIS_TICK_RECORD_SIZE));
    // The old block is still owned by m_pRecords here, since a failed realloc leaves it allocated.
    if (pNew == NULL)
        return FALSE;
    // Needs the old m_wCapacity: growing from 500 to 600 records clears bytes 46,000 to 55,199.
    memset(pNew + size_t(m_wCapacity) * HIS_TICK_RECORD_SIZE, 0, size_t(nRecords - m_wCapacity) * HIS_TICK_RECORD_SIZE);
    m_pRecords = pNew;
    m_wCapacity = nRecords;
    return TRUE;
}

void* CGraphData::GetLastRecord(int* pbNewBar, WORD wGoodsId, int nPeriod)
{
    if (pbNewBar != NULL)
    {
        if (m_nPeriod == 0)
            *pbNewBar = 1;
        else
            *pbNewBar = m_pLastRecord != NULL ? (m_pLastRecord[52] & PERIOD_FLAG_UNTOUCHED) != 0 : 0;
    }
    return m_pLastRecord;
}
