// The window of records of a CGraphData: answering a position and count from
// memory, the base file and the server ('e'/3), building longer bars from the
// base periods, time-range queries and the server's replies stored to the file.
#include "GraphData.h"

#include "Wnd.h"
#include "AppMode.h"
#include "BoundedReader.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "GraphDataMgr.h"
#include "GraphDataRequestPath.h"
#include "HisDataRequester.h"
#include "JxHollivar.h"
#include "NetRequestManager.h"
#include "TimeHelpers.h"

#include <limits.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace
{
// Records read or fetched for one load.
const int MAX_LOAD_RECORDS = 2000;
// A history request carries its count in 16 bits.
const int MAX_REQUEST_COUNT = 0xFFFF;
// Bytes before the first web record of a history reply.
const int HIS_REPLY_HEADER_SIZE = 20;
const int WEB_RECORD_SIZE = 36;
// Server requests in the sizing rules: spare bars on each side of a window.
const int SPARE_BARS = 20;

// The parameter block of a history request (m_RequestBlock): u16 goods id,
// i32 base period, i32 position, u16 count, u32 window, i32 the entry's period.
const size_t REQUEST_BLOCK_READ = 20;

void PutU16(BYTE* p, unsigned n)
{
    p[0] = BYTE(n);
    p[1] = BYTE(n >> 8);
}

void PutU32(BYTE* p, DWORD n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(n >> (8 * i));
}

// A count held to what the request's 16 bits carry.
WORD RequestCount(int nCount)
{
    return WORD(nCount > MAX_REQUEST_COUNT ? MAX_REQUEST_COUNT : nCount);
}

bool IsOnline()
{
    return Gf_GetAppMode() == APPMODE_ONLINE;
}

// A 32-bit size computed from a request count, held below what an int holds.
int ClampCount(LONGLONG n)
{
    if (n < 0)
        return 0;
    return n > INT_MAX / 2 ? INT_MAX / 2 : int(n);
}

std::vector<CPeriodRecord> ConvertWebPeriodRecords(const BYTE* pWeb, int nCount)
{
    std::vector<CPeriodRecord> records(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
    {
        CWebPeriodRecord web;
        memcpy(&web, pWeb + size_t(i) * WEB_RECORD_SIZE, sizeof(web));
        records[size_t(i)].FromWebRecord(web);
    }
    return records;
}

// Minute periods round to the minute, day, week and month to the day.
void NormaliseTime(int nPeriod, INT32& nTime)
{
    CTime time = CTime::FromTime32(nTime);
    CGraphDataMgr::RoundTimeToPeriod(nPeriod, time);
    nTime = time.GetTime32();
}

// The index of the first bar from nStart on whose time, normalised to the
// period on the way, is at nKey or later (nCount when none); the search also
// ends once it has gone more than nSpan bars past nStart.
int FirstBarFrom(CPeriodRecord* pBars, int nStart, int nCount, int nPeriod, INT32 nKey, int nSpan = INT_MAX)
{
    int i = nStart;
    for (; i < nCount; ++i)
    {
        NormaliseTime(nPeriod, pBars[i].m_time);
        if (pBars[i].m_time >= nKey || i - nStart > nSpan)
            break;
    }
    return i;
}

// Whole bars of the period between two times: minutes for minute periods,
// days for day, week and month (0 for other periods).
int WholeBarsBetween(int nPeriod, __time64_t timeFrom, __time64_t timeTo)
{
    if (timeTo <= timeFrom)
        return 0;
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
        return ClampCount((Gf_BeijingMinuteStart(timeTo) - Gf_BeijingMinuteStart(timeFrom)) / 60);
    case 1440:
    case 7200:
    case 28800:
        return ClampCount((Gf_BeijingDayStart(timeTo) - Gf_BeijingDayStart(timeFrom)) / SECONDS_PER_DAY);
    default:
        return 0;
    }
}
}

namespace
{
// How the bars of a period are built from base records: the sessions of the
// goods' exchange, whether amounts add up (stocks) and how records group.
struct BarRules
{
    int nPeriod;
    WORD wOpen1, wClose1, wOpen2, wClose2;
    bool bStock;
    bool bTimeGrouped; // minute periods, week and month; else n-day periods
    int nDays;         // records of an n-day bar
};

BarRules ReadBarRules(WORD wGoodsId, int nPeriod)
{
    BarRules rules;
    rules.nPeriod = nPeriod;
    rules.wOpen1 = 900;
    rules.wClose1 = 1130;
    rules.wOpen2 = 1300;
    rules.wClose2 = 1500;
    const CGoodsMainInfo* pGoods = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
    if (pGoods != NULL && GpExchangeManager != NULL)
    {
        WORD w1, w2, w3, w4;
        if (GpExchangeManager->GetTradeTime(pGoods->m_byExchange, &w1, &w2, &w3, &w4))
        {
            rules.wOpen1 = w1;
            rules.wClose1 = w2;
            rules.wOpen2 = w3;
            rules.wClose2 = w4;
        }
    }
    rules.bStock = pGoods != NULL && pGoods->m_byStockFlag != 0;
    rules.bTimeGrouped = nPeriod < 1440 || nPeriod == 7200 || nPeriod == 28800;
    rules.nDays = nPeriod >= 1440 ? nPeriod / 1440 : 1;
    return rules;
}

// Builds bars from ascending base records handed in one at a time (in one
// piece or in blocks): each finished bar goes to the sink, the last one at
// Finish. A record without time that would open a bar stops the building.
class BarBuilder
{
public:
    explicit BarBuilder(const BarRules& rules)
        : m_rules(rules), m_bMinuteBars(rules.bTimeGrouped && rules.nPeriod != 7200 && rules.nPeriod != 28800),
          m_bOpen(false), m_nInGroup(0), m_span(0, 0, 0, 0, 0, 0)
    {
    }

    // FALSE when the record would open a bar without time (nothing handed to
    // the sink for it).
    template <class Sink>
    bool Add(const CPeriodRecord& record, Sink& sink)
    {
        if (m_bOpen)
        {
            if (Joins(record))
            {
                Merge(record);
                return true;
            }
            m_bOpen = false;
            sink(Finished());
        }
        if (record.m_time <= 0)
            return false;
        m_bar = record;
        m_timeFirst = record.GetTime();
        m_nInGroup = 1;
        m_bOpen = true;
        if (m_bMinuteBars)
            m_span = CPeriodBarSpan(m_rules.wOpen1, m_rules.wClose1, m_rules.wOpen2, m_rules.wClose2,
                                    WORD(m_rules.nPeriod), m_timeFirst.GetTime());
        return true;
    }

    template <class Sink>
    void Finish(Sink& sink)
    {
        if (!m_bOpen)
            return;
        m_bOpen = false;
        sink(Finished());
    }

    // Whether a run of records can be built: a record without time that
    // would open a bar stops the building. For time-grouped periods every
    // such record opens a bar (it is in no bar with another); n-day bars
    // open at every nDays-th record.
    static bool CanBuild(const BarRules& rules, const CPeriodRecord* pRecords, int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            if (pRecords[i].m_time <= 0 && (rules.bTimeGrouped || i % rules.nDays == 0))
                return false;
        }
        return true;
    }

private:
    bool Joins(const CPeriodRecord& record) const
    {
        if (!m_rules.bTimeGrouped)
            return m_nInGroup < m_rules.nDays;
        if (m_rules.nPeriod == 7200)
            return Gf_IsSameWeek(m_timeFirst, record.GetTime()) != FALSE;
        if (m_rules.nPeriod == 28800)
            return Gf_IsSameMonth(m_timeFirst, record.GetTime()) != FALSE;
        return m_span.Contains(record.GetTime().GetTime()) != FALSE;
    }

    void Merge(const CPeriodRecord& record)
    {
        if (m_rules.bTimeGrouped)
            m_bar.m_nAmount = m_rules.bStock ? m_bar.m_nAmount + record.m_nAmount : record.m_nAmount;
        else
        {
            m_bar.m_nAmount += record.m_nAmount;
            // An n-day bar carries the time of its last day.
            m_bar.m_time = record.m_time;
        }
        if (record.m_nHigh > m_bar.m_nHigh)
            m_bar.m_nHigh = record.m_nHigh;
        if (record.m_nLow < m_bar.m_nLow)
            m_bar.m_nLow = record.m_nLow;
        m_bar.m_nClose = record.m_nClose;
        m_bar.m_nSettlePrice = record.m_nSettlePrice;
        m_bar.m_nVolume += record.m_nVolume;
        m_bar.m_nThirdFigure += record.m_nThirdFigure;
        m_bar.m_nOuterVolume += record.m_nOuterVolume;
        m_bar.m_nInnerVolume += record.m_nInnerVolume;
        ++m_nInGroup;
    }

    const CPeriodRecord& Finished()
    {
        if (m_rules.nPeriod < 1440 && m_rules.nPeriod % 60 == 0)
        {
            // Hour bars start at the full hour.
            const __time64_t minute = Gf_BeijingMinuteStart(m_bar.GetTime().GetTime());
            BEIJING_TIME_FIELDS fields;
            Gf_SplitBeijingTime(minute, fields);
            m_bar.SetTime(CTime(minute - __time64_t(fields.nMinute) * 60));
        }
        return m_bar;
    }

    const BarRules m_rules;
    // Minute periods: records join the bar of the session that the first
    // one opens (Gf_IsSamePeriodBar against the first record).
    const bool m_bMinuteBars;
    bool m_bOpen;
    int m_nInGroup;
    CPeriodRecord m_bar;
    CTime m_timeFirst;
    CPeriodBarSpan m_span;
};

// Writes finished bars one after another from pBars on.
struct BarWriter
{
    CPeriodRecord* pBars;
    int nCount;
    void operator()(const CPeriodRecord& bar) { pBars[nCount++] = bar; }
};
}

// --- Periods and replies ---

int CGraphData::GetBasePeriod(int nPeriod, int* pnMultiplier)
{
    int nBase = -1;
    int nMultiplier = 1;
    if (nPeriod == 0)
        nBase = 0;
    else if (nPeriod > 0 && nPeriod < 1440)
    {
        nBase = nPeriod % 15 == 0 ? 15 : 1;
        nMultiplier = nPeriod / nBase;
    }
    else if (nPeriod >= 1440)
    {
        nBase = 1440;
        nMultiplier = nPeriod == 7200 ? 5 : nPeriod == 28800 ? 20 : nPeriod / 1440;
    }
    if (pnMultiplier != NULL)
        *pnMultiplier = nMultiplier;
    return nBase;
}

const BYTE* CGraphData::CheckHisReply(const BYTE* pReply, int nLength, int* pnPos, int* pnCount)
{
    if (pnPos != NULL)
        *pnPos = 0;
    if (pnCount != NULL)
        *pnCount = 0;
    if (pReply == NULL || nLength < HIS_REPLY_HEADER_SIZE)
        return NULL;
    // u8 kind, u8 sub-kind, 2 bytes, u32 total length, 6 bytes, i32 position, u16 count.
    CBoundedReader reply(pReply, size_t(nLength));
    BYTE byKind, bySubKind;
    DWORD dwTotal;
    INT32 nPos;
    WORD wCount;
    reply.ReadU8(byKind);
    reply.ReadU8(bySubKind);
    reply.Skip(2);
    reply.ReadU32(dwTotal);
    reply.Skip(6);
    reply.ReadI32(nPos);
    reply.ReadU16(wCount);
    if (reply.HasFailed() || byKind != 'e' || bySubKind != 3)
        return NULL;
    // The reply's own length may not claim more than was received.
    if (dwTotal < DWORD(HIS_REPLY_HEADER_SIZE) || dwTotal > DWORD(nLength))
        return NULL;
    const int nCount = wCount;
    // Records end at a position counted back from the newest; an answer
    // without records says only that the range holds none, wherever it puts
    // its position.
    if (nPos >= 0 && nCount > 0)
        return NULL;
    if (ULONGLONG(HIS_REPLY_HEADER_SIZE) + ULONGLONG(nCount) * WEB_RECORD_SIZE > dwTotal)
        return NULL;
    if (pnPos != NULL)
        *pnPos = nPos;
    if (pnCount != NULL)
        *pnCount = nCount;
    return pReply + HIS_REPLY_HEADER_SIZE;
}

// --- The operations of the entry ---

void* CGraphData::GetData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd)
{
    IHisDataRequestPath* pPath = Gf_GetHisDataRequestPath();
    if (pPath != NULL)
        return pPath->GetData(this, pnPos, pnCount, wGoodsId, nPeriod, pWnd);
    return AssembleData(pnPos, pnCount, wGoodsId, nPeriod, pWnd);
}

void* CGraphData::GetTimeRangeData(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount)
{
    IHisDataRequestPath* pPath = Gf_GetHisDataRequestPath();
    if (pPath != NULL)
        return pPath->GetTimeRangeData(this, wGoodsId, nPeriod, timeFrom, timeTo, pnCount);
    return AssembleTimeRange(wGoodsId, nPeriod, timeFrom, timeTo, pnCount);
}

void* CGraphData::GetTimeRangeDataEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount, CWnd* pWnd)
{
    IHisDataRequestPath* pPath = Gf_GetHisDataRequestPath();
    if (pPath != NULL)
        return pPath->GetTimeRangeDataEx(this, wGoodsId, nPeriod, timeFrom, timeTo, pnCount, pWnd);
    return AssembleTimeRangeEx(wGoodsId, nPeriod, timeFrom, timeTo, pnCount, pWnd);
}

int CGraphData::OnHisDataReply(const BYTE* pReply, int nLength)
{
    IHisDataRequestPath* pPath = Gf_GetHisDataRequestPath();
    if (pPath != NULL)
        return pPath->OnHisDataReply(this, pReply, nLength);
    return StoreHisReply(pReply, nLength);
}

void CGraphData::OnRealTimeData(int nPacketClass, int nRecordType)
{
    IHisDataRequestPath* pPath = Gf_GetHisDataRequestPath();
    if (pPath != NULL)
    {
        pPath->OnRealTimeData(this, nPacketClass, nRecordType);
        return;
    }
    MergeRealTimeData(m_pLastRecord, nPacketClass, nRecordType);
}

// --- The buffer ---

BOOL CGraphData::FillBuffer(const void* pRecords, int nCount, int nPos)
{
    if (nCount < 0 || (nCount > 0 && pRecords == NULL) || !EnsureCapacity(nCount))
        return FALSE;
    if (nCount > 0)
        memcpy(m_pRecords, pRecords, size_t(nCount) * size_t(GetRecordSize()));
    m_wCount = nCount;
    m_nPos = nPos;
    return TRUE;
}

BOOL CGraphData::AppendRecord(const void* pRecord, int nGrowth)
{
    if (m_wCount >= m_wCapacity && !EnsureCapacity(m_wCapacity + nGrowth))
        return FALSE;
    memcpy(m_pRecords + size_t(m_wCount) * size_t(GetRecordSize()), pRecord, size_t(GetRecordSize()));
    ++m_wCount;
    return TRUE;
}

BOOL CGraphData::ReserveRecords(int nRecords, BOOL bKeepHeld)
{
    if (nRecords <= m_wCapacity)
        return TRUE;
    if (size_t(nRecords) > size_t(0x7FFFFFFF) / HIS_TICK_RECORD_SIZE)
        return FALSE;
    const size_t nBytes = size_t(nRecords) * HIS_TICK_RECORD_SIZE;
    // Grown where it lies, the buffer keeps the pages it has already written
    // (a page the process touches for the first time costs more than filling
    // it) and nothing is copied.
    if (m_pRecords != NULL && _expand(m_pRecords, nBytes) != NULL)
    {
        m_wCapacity = nRecords;
        return TRUE;
    }
    BYTE* pNew = static_cast<BYTE*>(malloc(nBytes));
    if (pNew == NULL)
        return FALSE;
    if (bKeepHeld && m_pRecords != NULL && m_wCount > 0)
        memcpy(pNew, m_pRecords, size_t(m_wCount) * size_t(GetRecordSize()));
    free(m_pRecords);
    m_pRecords = pNew;
    m_wCapacity = nRecords;
    return TRUE;
}

namespace
{
// The bars of the entry's period built from nCount ascending base records into
// pBars (base records copied as they are for a base period, or when a record
// without time would open a bar), invalid records dropped: the count. pBars
// may be pBase itself: a bar is written only once its records have been read.
int BuildBars(const BarRules& rules, bool bCombine, const CPeriodRecord* pBase, int nCount, CPeriodRecord* pBars)
{
    int nBars = nCount;
    if (bCombine && nCount > 1 && BarBuilder::CanBuild(rules, pBase, nCount))
    {
        BarBuilder builder(rules);
        BarWriter writer = {pBars, 0};
        for (int i = 0; i < nCount; ++i)
            builder.Add(pBase[i], writer);
        builder.Finish(writer);
        nBars = writer.nCount;
    }
    else if (pBars != pBase)
        memcpy(pBars, pBase, size_t(nCount) * sizeof(CPeriodRecord));
    CGraphData::RemoveInvalidRecords(pBars, &nBars, HIS_PERIOD_RECORD_SIZE);
    return nBars;
}
}

int CGraphData::FillBars(const CPeriodRecord* pBase, int nCount, int nPos)
{
    // Never more bars than base records.
    if (nCount <= 0 || pBase == NULL || !ReserveRecords(nCount, FALSE))
        return 0;
    const int nBars = BuildBars(ReadBarRules(m_wGoodsId, m_nPeriod), m_nBasePeriod != m_nPeriod, pBase, nCount,
                                reinterpret_cast<CPeriodRecord*>(m_pRecords));
    m_wCount = nBars;
    m_nPos = nPos;
    return nBars;
}

int CGraphData::FillBarsFromWork(int nCount, int nWorkRecords, int nPos)
{
    CPeriodRecord* pWork = reinterpret_cast<CPeriodRecord*>(m_pWork);
    if (nCount <= 0 || pWork == NULL || nCount > nWorkRecords)
        return 0;
    const int nBars =
        BuildBars(ReadBarRules(m_wGoodsId, m_nPeriod), m_nBasePeriod != m_nPeriod, pWork, nCount, pWork);
    // Records of 92 bytes the work block could hold.
    const int nWorkCapacity = int(size_t(nWorkRecords) * HIS_PERIOD_RECORD_SIZE / HIS_TICK_RECORD_SIZE);
    if (nBars <= nWorkCapacity && nWorkCapacity > m_wCapacity)
    {
        // The work block, whose pages the read has just written, becomes the
        // buffer: the bars are not copied into pages touched for them alone.
        free(m_pRecords);
        m_pRecords = m_pWork;
        m_wCapacity = nWorkCapacity;
        m_pWork = NULL;
    }
    else
    {
        if (!ReserveRecords(nBars, FALSE))
            return 0;
        if (nBars > 0)
            memcpy(m_pRecords, pWork, size_t(nBars) * sizeof(CPeriodRecord));
    }
    m_wCount = nBars;
    m_nPos = nPos;
    return nBars;
}

namespace
{
// The bars built from the blocks of a file read, written into the entry's
// buffer, which grows as they come.
struct FileBarBuild
{
    CGraphData* pEntry;
    BarBuilder* pBuilder;
    int nBars;
    bool bFailed;

    void operator()(const CPeriodRecord& bar)
    {
        if (bFailed)
            return;
        if (nBars >= pEntry->m_wCapacity)
        {
            // The held bars are this build's own: keep them.
            pEntry->m_wCount = nBars;
            if (!pEntry->ReserveRecords(nBars + nBars / 2 + 64, TRUE))
            {
                bFailed = true;
                return;
            }
        }
        reinterpret_cast<CPeriodRecord*>(pEntry->m_pRecords)[nBars++] = bar;
    }

    static BOOL Take(void* pContext, const CPeriodRecord* pRecords, int nCount)
    {
        FileBarBuild& build = *static_cast<FileBarBuild*>(pContext);
        for (int i = 0; i < nCount; ++i)
        {
            if (!build.pBuilder->Add(pRecords[i], build) || build.bFailed)
                return FALSE;
        }
        return TRUE;
    }
};

// Base records read from a file per block: a small buffer on the stack, so
// that a long file is not read into a buffer of its own.
const int FILE_BLOCK_RECORDS = 256;
}

BOOL CGraphData::BuildBarsFromFile(WORD wGoodsId, int nCount)
{
    int nMultiplier = 1;
    GetBasePeriod(m_nPeriod, &nMultiplier);
    if (nMultiplier < 1)
        nMultiplier = 1;
    // Room for the bars a full file makes, with a margin for bars cut short
    // by the sessions; the buffer grows if more come.
    if (!ReserveRecords(nCount / nMultiplier + nCount / (4 * nMultiplier) + 64, FALSE))
        return FALSE;
    m_wCount = 0;
    const BarRules rules = ReadBarRules(m_wGoodsId, m_nPeriod);
    BarBuilder builder(rules);
    FileBarBuild build = {this, &builder, 0, false};
    CPeriodRecord block[FILE_BLOCK_RECORDS];
    const int nRead = ReadLocalBlocks(wGoodsId, m_nBasePeriod, nCount, -1, block, FILE_BLOCK_RECORDS,
                                      &FileBarBuild::Take, &build);
    if (nRead < 0 || build.bFailed)
    {
        m_wCount = 0;
        return FALSE;
    }
    builder.Finish(build);
    if (build.bFailed)
    {
        m_wCount = 0;
        return FALSE;
    }
    int nBars = build.nBars;
    if (nBars > 0)
        RemoveInvalidRecords(m_pRecords, &nBars, HIS_PERIOD_RECORD_SIZE);
    m_wCount = nBars;
    m_nPos = -1;
    return TRUE;
}

int CGraphData::LoadWholeFile(WORD wGoodsId)
{
    const UINT nUnits = GetFileRecordCount(wGoodsId, m_nBasePeriod);
    // The header counts as one unit.
    int nCount = nUnits > 1 ? ClampCount(LONGLONG(nUnits) - 1) : 0;
    // A single record is left as it is: no bar is built from it.
    if (nCount > 1 && m_nBasePeriod != m_nPeriod && BuildBarsFromFile(wGoodsId, nCount))
    {
        if (m_wCount > 0)
        {
            memset(m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
            memcpy(m_pLastRecord, m_pRecords + size_t(m_wCount - 1) * HIS_PERIOD_RECORD_SIZE, sizeof(CPeriodRecord));
        }
        m_bValid = 1;
        return m_wCount;
    }
    // The records are read straight into the buffer and built there: no block
    // in between to clear, fill and copy.
    if (nCount > 0 && !ReserveRecords(nCount, FALSE))
        return m_wCount;
    if (nCount > 0)
        ReadLocalData(wGoodsId, m_nBasePeriod, m_pRecords, &nCount, -1);
    if (nCount > 0 && m_nBasePeriod != m_nPeriod)
        CombineBars(m_nPeriod, &nCount, m_pRecords);
    if (nCount > 0)
        RemoveInvalidRecords(m_pRecords, &nCount, HIS_PERIOD_RECORD_SIZE);
    m_wCount = nCount;
    m_nPos = -1;
    if (nCount > 0)
    {
        memset(m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
        memcpy(m_pLastRecord, m_pRecords + size_t(nCount - 1) * HIS_PERIOD_RECORD_SIZE, sizeof(CPeriodRecord));
    }
    m_bValid = 1;
    return nCount;
}

// --- Assembly ---

void* CGraphData::AssembleData(int* pnPos, int* pnCount, WORD wGoodsId, int nPeriod, CWnd* pWnd)
{
    if (pnPos == NULL || pnCount == NULL)
        return NULL;
    int nPos = *pnPos;
    int nCount = *pnCount;
    if (nPos >= 0 || nCount <= 0)
    {
        *pnCount = 0;
        return NULL;
    }
    if (wGoodsId != m_wGoodsId || nPeriod != m_nPeriod)
    {
        Reset();
        m_wGoodsId = wGoodsId;
        m_nPeriod = nPeriod;
    }
    ExpireServerDone();
    int nMultiplier = 1;
    const int nBase = GetBasePeriod(nPeriod, &nMultiplier);
    if (nBase < 0)
    {
        *pnCount = 0;
        return NULL;
    }
    m_nBasePeriod = nBase;
    if (nBase == 0)
    {
        m_bValid = 0;
        return AssembleTicks(pnPos, pnCount, ClampCount(LONGLONG(nCount) + 5), pWnd);
    }

    // Bars built from a base period are counted from the newest one, so their
    // window always ends at the newest bar; base bars keep 20 spare newer ones.
    const bool bCombined = nBase != nPeriod;
    const int nRequestPos = bCombined || nPos + SPARE_BARS >= -1 ? -1 : nPos + SPARE_BARS;
    const LONGLONG nNeed = LONGLONG(nCount) + 2 * SPARE_BARS + (bCombined ? LONGLONG(-1) - nPos : 0);
    // Sizes are 32-bit: a long window of month bars is thousands of day records.
    const int nNeedBase = ClampCount(nNeed * nMultiplier);

    // A loaded window that does not reach far enough: the base file, topped up
    // from the server when it holds too few records, is loaded whole.
    if (m_bValid)
    {
        const bool bMore = nCount > m_wCount - m_nPos - 1;
        const bool bOlder = nPos - nCount < m_nPos - m_wCount;
        if (bMore || bOlder)
        {
            if (!m_bServerDone && !m_bRequestOut)
            {
                const UINT nUnits = GetFileRecordCount(wGoodsId, nBase);
                const int nHeld = nUnits > 1 ? ClampCount(LONGLONG(nUnits) - 1) : 0;
                if (nHeld < nNeedBase && IsOnline())
                {
                    m_bMergePending = 1;
                    RequestServerData(pWnd, wGoodsId, nBase, -(nHeld + 1),
                                      ClampCount(LONGLONG(nNeedBase) - nHeld + 120), HIS_PERIOD_RECORD_SIZE);
                }
            }
            LoadWholeFile(wGoodsId);
            const int nOldest = m_nPos - m_wCount + 1;
            if (nCount > -nOldest)
                nCount = -nOldest;
            if (nPos - nCount + 1 < nOldest)
                nPos = nOldest + nCount - 1;
            if (m_wCount <= 0 || nCount <= 0)
            {
                *pnCount = 0;
                return NULL;
            }
        }
        if (m_wCount > 0 && nPos - nCount >= m_nPos - m_wCount && m_nPos >= nPos)
        {
            *pnPos = nPos;
            *pnCount = nCount;
            return m_pRecords + size_t(m_wCount + nPos - nCount - m_nPos) * HIS_PERIOD_RECORD_SIZE;
        }
    }

    // A fresh load.
    const int nLoad = nNeedBase > MAX_LOAD_RECORDS ? MAX_LOAD_RECORDS : nNeedBase;
    m_wRequested = nNeedBase;
    m_bValid = 0;
    free(m_pWork);
    // Only the records read are used.
    m_pWork = static_cast<BYTE*>(malloc(size_t(nLoad > 0 ? nLoad : 1) * HIS_PERIOD_RECORD_SIZE));
    DeleteFileForFreshLoad(wGoodsId, nBase);
    int nRead = m_pWork != NULL ? nLoad : 0;
    if (nRead > 0)
        ReadLocalData(wGoodsId, nBase, m_pWork, &nRead, nRequestPos);
    const bool bOnline = IsOnline();
    // A synchronous server answer is stored in the file: what was read
    // before a request may no longer be what the file holds.
    bool bAsked = false;
    if (nRead > 0)
    {
        m_bMergePending = 1;
        // Records missing at the newest end: the minutes (or days) from the
        // newest stored record to now, both included.
        const CPeriodRecord* pNewest = reinterpret_cast<const CPeriodRecord*>(m_pWork) + (nRead - 1);
        const __time64_t now = CTime::GetCurrentTime().GetTime();
        const __time64_t newest = __time64_t(pNewest->m_time);
        LONGLONG nMissing = 0;
        if (nBase < 1440)
        {
            const __time64_t nowMinute = Gf_BeijingMinuteStart(now);
            const __time64_t newestMinute = Gf_BeijingMinuteStart(newest);
            if (nowMinute > newestMinute)
                nMissing = (nowMinute - newestMinute) / 60 / (nBase == 15 ? 15 : 1) + 1;
        }
        else
        {
            const __time64_t nowDay = Gf_BeijingDayStart(now);
            const __time64_t newestDay = Gf_BeijingDayStart(newest);
            if (nowDay >= newestDay)
                nMissing = (nowDay - newestDay) / SECONDS_PER_DAY + 1;
        }
        if (nMissing > MAX_LOAD_RECORDS)
            nMissing = MAX_LOAD_RECORDS;
        if (nRequestPos == -1 && !m_bServerDone)
        {
            if (!bOnline)
            {
                if (nMissing > 0)
                    SetServerDone();
            }
            else
            {
                if (nMissing > 0)
                {
                    bAsked = true;
                    RequestServerData(pWnd, wGoodsId, nBase, -1, int(nMissing), HIS_PERIOD_RECORD_SIZE);
                }
                // The file holds fewer records than the window needs: the older
                // ones come from the server too.
                if (nRead < nLoad && !m_bServerDone && !m_bRequestOut)
                {
                    bAsked = true;
                    RequestServerData(pWnd, wGoodsId, nBase, -(nRead + 1), nLoad - nRead, HIS_PERIOD_RECORD_SIZE);
                }
            }
        }
    }
    else
    {
        m_bMergePending = 0;
        free(m_pWork);
        m_pWork = NULL;
        if (!m_bServerDone && bOnline)
        {
            bAsked = true;
            RequestServerData(pWnd, wGoodsId, nBase, nRequestPos, nLoad, HIS_PERIOD_RECORD_SIZE);
        }
    }

    // The answer always comes from the file: read again when a request may
    // have changed it, else the records just read are the file's.
    std::vector<CPeriodRecord> records;
    const CPeriodRecord* pBase = reinterpret_cast<const CPeriodRecord*>(m_pWork);
    int nLoaded = nRead;
    if (nRead <= 0 || bAsked || m_pWork == NULL)
    {
        records.resize(size_t(nLoad > 0 ? nLoad : 1));
        nLoaded = nLoad;
        ReadLocalData(wGoodsId, nBase, records.data(), &nLoaded, nRequestPos);
        pBase = records.data();
    }
    if (nLoaded <= 0)
    {
        if (nPos == -1)
            memset(m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
        *pnCount = 0;
        return NULL;
    }
    if (nRequestPos == -1 && !g_bHisDataAsync)
        m_LastBaseBar = pBase[nLoaded - 1];
    // With no answer awaited the records read are needed no more once the
    // bars are built: they are built where they were read.
    if (pBase == reinterpret_cast<const CPeriodRecord*>(m_pWork) && !m_bRequestOut)
        nLoaded = FillBarsFromWork(nLoaded, nLoad, nRequestPos);
    else
        nLoaded = FillBars(pBase, nLoaded, nRequestPos);
    if (nLoaded <= 0)
    {
        *pnCount = 0;
        return NULL;
    }
    if (nRequestPos == -1)
    {
        memset(m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
        memcpy(m_pLastRecord, m_pRecords + size_t(nLoaded - 1) * HIS_PERIOD_RECORD_SIZE, sizeof(CPeriodRecord));
    }
    m_bValid = 1;
    if (nCount > nLoaded)
        nCount = nLoaded;
    if (nPos - nCount + 1 < nRequestPos - nLoaded + 1)
        nPos = nRequestPos - nLoaded + nCount;
    *pnPos = nPos;
    *pnCount = nCount;
    return m_pRecords + size_t(nLoaded + nPos - nCount - nRequestPos) * HIS_PERIOD_RECORD_SIZE;
}

void* CGraphData::AssembleTicks(int* pnPos, int* pnCount, int nNeed, CWnd* pWnd)
{
    int nPos = *pnPos;
    int nCount = *pnCount;
    int nRequestPos = nPos >= -1 ? -1 : nPos;
    const int nHeld = m_wCount;
    bool bFetch = nHeld == 0;
    if (nHeld > 0 && LONGLONG(nHeld) < LONGLONG(nNeed) - nRequestPos)
    {
        // The ticks older than the held ones.
        nRequestPos = -nHeld;
        bFetch = true;
    }
    const bool bOnline = IsOnline();
    if (bFetch && !m_bServerDone && bOnline && nNeed > 0)
    {
        int nReplyPos = nRequestPos;
        int nReplyCount = nNeed > MAX_REQUEST_COUNT ? MAX_REQUEST_COUNT : nNeed;
        const CWebTickRecord* pWeb = FetchTickData(pWnd, m_wGoodsId, 0, &nReplyPos, &nReplyCount);
        if (pWeb != NULL && nReplyCount > 0)
        {
            std::vector<CTickRecord> received;
            received.reserve(size_t(nReplyCount));
            for (int i = 0; i < nReplyCount; ++i)
            {
                CWebTickRecord web;
                memcpy(&web, reinterpret_cast<const BYTE*>(pWeb) + size_t(i) * WEB_RECORD_SIZE, sizeof(web));
                if (web.m_byInvalid != 0 || web.m_time <= 0 || web.m_nValues[0] < 1)
                    continue;
                CTickRecord tick;
                tick.FromWebRecord(web);
                received.push_back(tick);
            }
            if (received.size() > size_t(MAX_LOAD_RECORDS))
                received.erase(received.begin(), received.end() - MAX_LOAD_RECORDS);
            std::vector<CTickRecord> all;
            if (nRequestPos == -1 || nHeld == 0)
                all = received;
            else if (!received.empty())
            {
                // The newest received tick is the oldest held one again.
                all.assign(received.begin(), received.end() - 1);
                const CTickRecord* pHeld = reinterpret_cast<const CTickRecord*>(m_pRecords);
                all.insert(all.end(), pHeld, pHeld + nHeld);
            }
            if (!all.empty() && FillBuffer(all.data(), int(all.size()), -1))
            {
                if (nRequestPos == -1)
                {
                    memset(m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
                    memcpy(m_pLastRecord, &all.back(), sizeof(CTickRecord));
                }
            }
        }
    }
    else if (!bOnline && nHeld == 0)
        ReadTickFile();

    const int nTicks = m_wCount;
    if (nTicks <= 0 || LONGLONG(nTicks) + nPos < 0)
    {
        *pnCount = 0;
        return NULL;
    }
    const int nNewest = nTicks + nPos;
    int nFirst = nNewest + 1 - nCount;
    if (nFirst < 0)
        nFirst = 0;
    *pnPos = nPos;
    *pnCount = nNewest + 1 - nFirst;
    return m_pRecords + size_t(nFirst) * HIS_TICK_RECORD_SIZE;
}

// --- Building bars ---

void CGraphData::CombineBars(int nPeriod, int* pnCount, void* pRecords)
{
    if (pnCount == NULL || pRecords == NULL || *pnCount <= 1 || nPeriod <= 0)
        return;
    const int nCount = *pnCount;
    CPeriodRecord* pBars = static_cast<CPeriodRecord*>(pRecords);
    const BarRules rules = ReadBarRules(m_wGoodsId, nPeriod);
    // A bar without time ends the building; the records stay as they were.
    if (!BarBuilder::CanBuild(rules, pBars, nCount))
        return;
    // In place: a bar is written only once its records have been read.
    BarBuilder builder(rules);
    BarWriter writer = {pBars, 0};
    for (int i = 0; i < nCount; ++i)
        builder.Add(pBars[i], writer);
    builder.Finish(writer);
    *pnCount = writer.nCount;
}

// --- Server requests ---

BOOL CGraphData::BuildHisRequest(CWnd* pWnd, WORD wGoodsId, int nBasePeriod, int nPos, int nCount, int nRecordSize)
{
    if (Gf_GetHisDataRequester(pWnd) == NULL)
        return FALSE;
    memset(m_RequestBlock, 0, sizeof(m_RequestBlock));
    // The asynchronous block is itself the request; the synchronous one
    // leaves out the request's 4-byte head.
    const HisDataRequest request = Gf_MakeHisDataRequest(wGoodsId, nBasePeriod, nPos, RequestCount(nCount));
    const size_t nSkipped = g_bHisDataAsync ? 0 : offsetof(HisDataRequest, m_wGoodsId);
    memcpy(m_RequestBlock, reinterpret_cast<const BYTE*>(&request) + nSkipped, sizeof(request) - nSkipped);
    BYTE* p = m_RequestBlock + (sizeof(request) - nSkipped);
    // A window handle travels as 4 bytes.
    PutU32(p, DWORD(UINT_PTR(pWnd->GetSafeHwnd())));
    PutU32(p + 4, DWORD(m_nPeriod));
    PutU16(p + 8, unsigned(nRecordSize));
    return TRUE;
}

void CGraphData::RequestServerData(CWnd* pWnd, WORD wGoodsId, int nBasePeriod, int nPos, int nCount, int nRecordSize)
{
    if (pWnd == NULL || nCount <= 0 || nPos >= 0)
        return;
    if (!BuildHisRequest(pWnd, wGoodsId, nBasePeriod, nPos, nCount, nRecordSize))
        return;
    if (!g_bHisDataAsync)
    {
        FetchServerData(m_RequestBlock);
        return;
    }
    if (GpKelvora == NULL)
        return;
    // One request of the entry at a time: another graph of the pane (or a
    // redraw) asking while the answer is on its way waits for that answer.
    if (m_bRequestOut && ::IsWindow(m_hRequestWnd))
        return;
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    if (GpKelvora->SendReq(pWnd, reinterpret_cast<char*>(m_RequestBlock), 24, pReply, nReplyLength, 0, 2) == KELVORA_OK)
    {
        m_bRequestOut = 1;
        m_hRequestWnd = pWnd->GetSafeHwnd();
        // The reply does not say whose history it holds: the window keeps the
        // entry's pair to hand the reply back to it.
        if (IHisDataRequester* pRequester = Gf_GetHisDataRequester(pWnd))
            pRequester->OnHisRequestSent(m_wGoodsId, m_nPeriod);
    }
}

void CGraphData::FetchServerData(const BYTE* pBlock)
{
    if (pBlock == NULL || GpKelvora == NULL)
        return;
    CBoundedReader block(pBlock, REQUEST_BLOCK_READ);
    WORD wGoodsId, wAskedCount;
    INT32 nBasePeriod, nAskedPos, nOwnPeriod;
    DWORD dwWnd;
    block.ReadU16(wGoodsId);
    block.ReadI32(nBasePeriod);
    block.ReadI32(nAskedPos);
    block.ReadU16(wAskedCount);
    block.ReadU32(dwWnd);
    block.ReadI32(nOwnPeriod);
    const int nAskedCount = wAskedCount;
    const HWND hWnd = HWND(UINT_PTR(dwWnd));

    HisDataRequest request = Gf_MakeHisDataRequest(wGoodsId, nBasePeriod, nAskedPos, wAskedCount);

    // No pushed data is handled while the thread waits for the reply.
    CJxHollivar* pReceiver = CJxHollivar::IsValidReceiver(GpHollivar) ? GpHollivar : NULL;
    if (pReceiver != NULL)
        pReceiver->PauseNetReceive();
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    const int nResult = GpKelvora->SendReq(CWnd::FromHandle(hWnd), reinterpret_cast<char*>(&request), sizeof(request),
                                           pReply, nReplyLength, 20, 1);
    if (pReceiver != NULL && CJxHollivar::IsValidReceiver(pReceiver))
        pReceiver->ResumeNetReceive();
    if (nResult != KELVORA_OK || pReply == NULL || nReplyLength > 0x7FFFFFFF)
        return;

    int nReplyPos = 0;
    int nReplyCount = 0;
    const BYTE* pWeb =
        CheckHisReply(reinterpret_cast<const BYTE*>(pReply), int(nReplyLength), &nReplyPos, &nReplyCount);
    // A short, lying or foreign reply changes nothing.
    if (pWeb == NULL)
        return;

    CGraphData* pEntry = GpGraphDataMgr != NULL ? GpGraphDataMgr->FindData(wGoodsId, nOwnPeriod) : NULL;
    if (pEntry == NULL && m_wGoodsId == wGoodsId && m_nPeriod == nOwnPeriod)
        pEntry = this;
    if (nReplyCount == 0)
    {
        if (pEntry != NULL)
            pEntry->SetServerDone();
        return;
    }
    std::vector<CPeriodRecord> records = ConvertWebPeriodRecords(pWeb, nReplyCount);
    if (nReplyPos == -1 && nOwnPeriod >= 1440)
    {
        CTime time = records.back().GetTime();
        if (CGraphDataMgr::AdjustNightSessionDay(wGoodsId, time))
            records.back().SetTime(time);
    }
    int nCount = nReplyCount;
    RemoveInvalidRecords(records.data(), &nCount, HIS_PERIOD_RECORD_SIZE);
    if (pEntry == NULL)
    {
        // The entry went meanwhile: the records still go to the file.
        CGraphData temporary;
        if (nCount > 0)
            temporary.StoreHistoryBlock(records.data(), nCount, nBasePeriod, wGoodsId);
        return;
    }
    // The server has no more records than it gave.
    if (nReplyPos != nAskedPos || nReplyCount < nAskedCount)
        pEntry->SetServerDone();
    pEntry->m_bMergePending = 0;
    if (nCount > 0)
        pEntry->StoreHistoryBlock(records.data(), nCount, nBasePeriod, wGoodsId);
    // The reply is the interim window of the requesting entry when it shows
    // the base period itself (bars built from it come when the file is read
    // again); another entry of the goods keeps its window.
    if (nCount > 0 && pEntry == this && nOwnPeriod == nBasePeriod)
        pEntry->SetData(records.data(), nReplyPos, nCount, nOwnPeriod);
}

int CGraphData::DownloadHistory(CWnd* pWnd, WORD wGoodsId, int nBasePeriod, int nMaxRecords)
{
    if (nBasePeriod != 1 && nBasePeriod != 15 && nBasePeriod != 1440)
        return HIS_DOWNLOAD_REFUSED;
    CString strPath;
    if (!GetFilePath(wGoodsId, nBasePeriod, TRUE, strPath))
        return HIS_DOWNLOAD_REFUSED;
    if (GpKelvora == NULL)
        return HIS_DOWNLOAD_LINK_LOST;
    // Blocks come newest first; each older block goes in front.
    std::vector<CPeriodRecord> records;
    int nResult = 0;
    int nPos = -1;
    while (int(records.size()) < nMaxRecords)
    {
        const int nAsk = nMaxRecords - int(records.size()) > MAX_LOAD_RECORDS
                             ? MAX_LOAD_RECORDS
                             : nMaxRecords - int(records.size());
        HisDataRequest request = Gf_MakeHisDataRequest(wGoodsId, nBasePeriod, nPos, WORD(nAsk));
        CJxHollivar* pReceiver = CJxHollivar::IsValidReceiver(GpHollivar) ? GpHollivar : NULL;
        if (pReceiver != NULL)
            pReceiver->PauseNetReceive();
        char* pReply = NULL;
        unsigned long nReplyLength = 0;
        const int nSent =
            GpKelvora->SendReq(pWnd, reinterpret_cast<char*>(&request), sizeof(request), pReply, nReplyLength, 20, 1);
        if (pReceiver != NULL && CJxHollivar::IsValidReceiver(pReceiver))
            pReceiver->ResumeNetReceive();
        if (nSent != KELVORA_OK || pReply == NULL || nReplyLength > 0x7FFFFFFF)
        {
            nResult = HIS_DOWNLOAD_LINK_LOST;
            break;
        }
        int nReplyPos = 0;
        int nReplyCount = 0;
        const BYTE* pWeb =
            CheckHisReply(reinterpret_cast<const BYTE*>(pReply), int(nReplyLength), &nReplyPos, &nReplyCount);
        if (pWeb == NULL || (nReplyCount > 0 && nReplyPos != nPos))
        {
            nResult = HIS_DOWNLOAD_REFUSED;
            break;
        }
        if (nReplyCount == 0)
            break;
        std::vector<CPeriodRecord> block = ConvertWebPeriodRecords(pWeb, nReplyCount);
        if (nPos == -1 && nBasePeriod >= 1440)
        {
            CTime time = block.back().GetTime();
            if (CGraphDataMgr::AdjustNightSessionDay(wGoodsId, time))
                block.back().SetTime(time);
        }
        records.insert(records.begin(), block.begin(), block.end());
        // The server has no older records than it gave.
        if (nReplyCount < nAsk)
            break;
        nPos -= nReplyCount;
    }
    int nCount = int(records.size());
    if (nCount > 0)
        RemoveInvalidRecords(records.data(), &nCount, HIS_PERIOD_RECORD_SIZE);
    // What came before a lost link is kept too.
    if (nCount > 0)
    {
        StoreHistoryBlock(records.data(), nCount, nBasePeriod, wGoodsId);
        NoteDownloadedFile(strPath);
    }
    return nResult < 0 ? nResult : nCount;
}

BOOL CGraphData::SetData(const void* pRecords, int nPos, int nCount, int nPeriod)
{
    if (pRecords == NULL || nCount <= 0 || nCount > MAX_LOAD_RECORDS || nPos >= 0)
        return FALSE;
    const int nRecordSize = nPeriod != 0 ? HIS_PERIOD_RECORD_SIZE : HIS_TICK_RECORD_SIZE;
    if (nRecordSize != GetRecordSize())
        return FALSE;
    std::vector<BYTE> records(static_cast<const BYTE*>(pRecords),
                              static_cast<const BYTE*>(pRecords) + size_t(nCount) * size_t(nRecordSize));
    RemoveInvalidRecords(records.data(), &nCount, nRecordSize);
    if (nCount <= 0 || !FillBuffer(records.data(), nCount, nPos))
        return FALSE;
    if (nPos == -1)
    {
        memset(m_pLastRecord, 0, HIS_LAST_RECORD_SIZE);
        memcpy(m_pLastRecord, records.data() + size_t(nCount - 1) * size_t(nRecordSize), size_t(nRecordSize));
    }
    m_bValid = 1;
    return TRUE;
}

const CWebTickRecord* CGraphData::FetchTickData(CWnd* pWnd, WORD wGoodsId, int nPeriod, int* pnPos, int* pnCount)
{
    if (pnPos == NULL || pnCount == NULL)
        return NULL;
    const int nAskedPos = *pnPos;
    const int nAskedCount = *pnCount;
    *pnCount = 0;
    if (pWnd == NULL || GpKelvora == NULL || nAskedCount <= 0 || nAskedPos >= 0)
        return NULL;
    HisDataRequest request = Gf_MakeHisDataRequest(wGoodsId, nPeriod, nAskedPos, RequestCount(nAskedCount));
    char* pReply = NULL;
    unsigned long nReplyLength = 0;
    if (GpKelvora->SendReq(pWnd, reinterpret_cast<char*>(&request), sizeof(request), pReply, nReplyLength, 20, 1) !=
            KELVORA_OK ||
        pReply == NULL || nReplyLength > 0x7FFFFFFF)
        return NULL;
    int nReplyPos = 0;
    int nReplyCount = 0;
    const BYTE* pWeb =
        CheckHisReply(reinterpret_cast<const BYTE*>(pReply), int(nReplyLength), &nReplyPos, &nReplyCount);
    if (pWeb == NULL)
        return NULL;
    if (nReplyPos != nAskedPos || nReplyCount != nAskedCount)
        SetServerDone();
    *pnPos = nReplyPos;
    // The caller places the ticks so that they end at the position it asked
    // for: the newer ones of an answer ending nearer the newest tick are left
    // out. An answer ending further back would leave a gap: it is not taken
    // (nor read past its records).
    const LONGLONG nUsable = LONGLONG(nReplyCount) - (LONGLONG(nReplyPos) - nAskedPos);
    if (nUsable <= 0 || nUsable > nReplyCount)
        return NULL;
    *pnCount = int(nUsable);
    return reinterpret_cast<const CWebTickRecord*>(pWeb);
}

int CGraphData::StoreHisReply(const BYTE* pReply, int nLength)
{
    if (m_nPeriod == 0)
        return 0;
    int nReplyPos = 0;
    int nReplyCount = 0;
    const BYTE* pWeb = CheckHisReply(pReply, nLength, &nReplyPos, &nReplyCount);
    if (pWeb == NULL)
        return 0;
    m_bRequestOut = 0;
    // An answered empty range is not asked again today.
    if (nReplyCount == 0)
    {
        SetServerDone();
        return 0;
    }
    const int nBase = GetBasePeriod(m_nPeriod);
    std::vector<CPeriodRecord> records = ConvertWebPeriodRecords(pWeb, nReplyCount);
    int nCount = nReplyCount;
    RemoveInvalidRecords(records.data(), &nCount, HIS_PERIOD_RECORD_SIZE);
    if (nCount <= 0)
    {
        SetServerDone();
        return 0;
    }
    if (nReplyPos == -1)
        m_LastBaseBar = records[size_t(nCount) - 1];
    // Records that could not be stored cannot be read back: a failed reply,
    // not asked again until the entry is reset (a goods or period change, a
    // refresh) or the day changes.
    if (!StoreHistoryBlock(records.data(), nCount, nBase, m_wGoodsId))
    {
        SetServerDone();
        return 0;
    }
    // The next request reloads the window from the file.
    m_wCount = 0;
    m_nPos = -1;
    m_bValid = 1;
    return 1;
}

// --- Time ranges ---

void* CGraphData::AssembleTimeRange(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount)
{
    if (pnCount == NULL)
        return NULL;
    *pnCount = 0;
    const INT32 nFrom = timeFrom.GetTime32();
    const INT32 nTo = timeTo.GetTime32();
    if (nPeriod == 0)
    {
        if (wGoodsId != m_wGoodsId || nPeriod != m_nPeriod)
            return NULL;
        const CTickRecord* pTicks = reinterpret_cast<const CTickRecord*>(m_pRecords);
        int i = 0;
        while (i < m_wCount && pTicks[i].m_time < nFrom)
            ++i;
        int j = i;
        while (j < m_wCount && pTicks[j].m_time < nTo)
            ++j;
        if (j <= i)
            return NULL;
        *pnCount = j - i;
        return m_pRecords + size_t(i) * HIS_TICK_RECORD_SIZE;
    }
    const int nBase = GetBasePeriod(nPeriod);
    const UINT nUnits = nBase > 0 ? GetFileRecordCount(wGoodsId, nBase) : 0;
    if (nUnits == 0)
        return NULL;
    int nPos = -1;
    int nCount = ClampCount(LONGLONG(nUnits));
    void* pData = GetData(&nPos, &nCount, wGoodsId, nPeriod, NULL);
    if (pData == NULL || nCount <= 0)
        return NULL;
    CPeriodRecord* pBars = static_cast<CPeriodRecord*>(pData);
    INT32 nFromKey = nFrom;
    INT32 nToKey = nTo;
    NormaliseTime(nPeriod, nFromKey);
    NormaliseTime(nPeriod, nToKey);
    const int i = FirstBarFrom(pBars, 0, nCount, nPeriod, nFromKey);
    const int j = FirstBarFrom(pBars, i, nCount, nPeriod, nToKey);
    if (j > i)
    {
        *pnCount = j - i;
        return pBars + i;
    }
    // No bar in the range: every bar loaded.
    *pnCount = nCount;
    return pBars;
}

void* CGraphData::AssembleTimeRangeEx(WORD wGoodsId, int nPeriod, CTime timeFrom, CTime timeTo, int* pnCount,
                                      CWnd* pWnd)
{
    if (pnCount == NULL)
        return NULL;
    const int nWanted = *pnCount;
    *pnCount = 0;
    if (nWanted <= 0 || nPeriod <= 0)
        return NULL;
    CGraphDataMgr::RoundTimeToPeriod(nPeriod, timeFrom);
    CGraphDataMgr::RoundTimeToPeriod(nPeriod, timeTo);
    const INT32 nFrom = timeFrom.GetTime32();
    const INT32 nTo = timeTo.GetTime32();

    bool bFound = false;
    int nAsk = nWanted;
    int nLastHeld = -1;
    // Each round asks for a longer window until it reaches back to the range's
    // start, the server has nothing older, or nothing more comes.
    for (int nRound = 0; nRound < 16; ++nRound)
    {
        int nPos = -1;
        CPeriodRecord* pHeld = reinterpret_cast<CPeriodRecord*>(m_pRecords);
        const bool bHeld = m_bValid && m_wGoodsId == wGoodsId && m_nPeriod == nPeriod && m_wCount > 0;
        int nCount = nAsk;
        if (bHeld)
        {
            for (int i = m_wCount - 1; i >= 0; --i)
            {
                NormaliseTime(nPeriod, pHeld[i].m_time);
                if (pHeld[i].m_time <= nTo)
                {
                    nPos = i - m_wCount + m_nPos + 1;
                    break;
                }
            }
        }
        else
            nCount += WholeBarsBetween(nPeriod, timeTo.GetTime(), CTime::GetCurrentTime().GetTime());
        GetData(&nPos, &nCount, wGoodsId, nPeriod, pWnd);
        if (m_wCount <= 0)
            break;
        pHeld = reinterpret_cast<CPeriodRecord*>(m_pRecords);
        NormaliseTime(nPeriod, pHeld[0].m_time);
        if (pHeld[0].m_time <= nFrom)
        {
            bFound = true;
            break;
        }
        if (m_bServerDone || m_wCount == nLastHeld)
            break;
        nLastHeld = m_wCount;
        nAsk = ClampCount(LONGLONG(nAsk) * 2 + (m_nPos - m_wCount + 1 < 0 ? m_wCount : 0));
    }
    if (!bFound && m_wCount <= 0)
        return NULL;

    CPeriodRecord* pHeld = reinterpret_cast<CPeriodRecord*>(m_pRecords);
    const int j = FirstBarFrom(pHeld, 0, m_wCount, nPeriod, nFrom);
    const int k = FirstBarFrom(pHeld, j, m_wCount, nPeriod, nTo, nWanted);
    if (k <= j)
        return NULL;
    *pnCount = k - j;
    return pHeld + j;
}
