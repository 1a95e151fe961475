// CTimeChart: construction and the pen-width setting, the page-file form, the
// minute slots and the records of the shown trading day.
#include "TimeChart.h"
#include "ShellSettings.h"
#include "Clock.h"
#include "Page.h"

#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CTimeChart, CClosePriceChart, 0)

namespace
{
const char kSection[] = "TimeChart";
const char kLineWidthKey[] = "PaneWideth";
} // namespace

CTimeChart::CTimeChart()
{
    InitTimeMembers();
}

CTimeChart::CTimeChart(const CRect& rect, CGraphPane* pPane) : CClosePriceChart(rect, pPane)
{
    InitTimeMembers();
}

void CTimeChart::InitTimeMembers()
{
    m_wGraphType = GRAPH_TIME;
    m_bShowTimeAxis = 1;
    m_wSession1Start = m_wSession1End = m_wSession2Start = m_wSession2End = 0;
    m_wMinuteCount = 0;
    m_pAveragePrices = NULL;
    m_nAverageCount = 0;
    m_bClearPending = FALSE;
    m_nClearTickTime = 0;
    m_fCumVolume = m_fCumAmount = 0.0f;
    m_fPrevCumVolume = m_fPrevCumAmount = 0.0f;
    m_yLastAverage = m_yPrevAverage = 0;
    m_ptPrevPrice = CPoint(0, 0);
    m_bQuoteCleared = 0;
    m_bShowDistribution = 1;
    m_crDistribution1 = 0x0000FF;
    m_crDistribution2 = 0x00FF00;
    m_crCenterLine = 0x00FF00;
    m_fDayHighClose = m_fDayLowClose = 0.0f;
    m_nLineWidth = Gf_ReadUserInt(kSection, kLineWidthKey, 0);
    if (m_nLineWidth < 0 || m_nLineWidth > 10)
        m_nLineWidth = 0;
}

CTimeChart::~CTimeChart()
{
    // The K-line's destructor frees m_pRecords.
    free(m_pAveragePrices);
    m_pAveragePrices = NULL;
    Gf_WriteUserInt(kSection, kLineWidthKey, m_nLineWidth);
}

void CTimeChart::Serialize(CArchive& ar)
{
    CKChart::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << m_bShowDistribution;
        ar << (DWORD)m_crDistribution2 << (DWORD)m_crDistribution1 << (DWORD)m_crCenterLine;
    }
    else
    {
        DWORD dw2, dw1;
        ar >> m_bShowDistribution;
        ar >> dw2 >> dw1;
        m_crDistribution2 = dw2;
        m_crDistribution1 = dw1;
        if (atoi(Gf_GetChartVersion()) >= 2)
        {
            DWORD dwCentre;
            ar >> dwCentre;
            m_crCenterLine = dwCentre;
        }
    }
}

void CTimeChart::DrawExtra(CDC*, int, int)
{
}

CString CTimeChart::GetGraphName()
{
    return CString("时间图");
}

int CTimeChart::GetPeriod()
{
    return 1;
}

BOOL CTimeChart::ResizeAverages(int nCount)
{
    if (nCount < 0)
        nCount = 0;
    float* pGrown = (float*)realloc(m_pAveragePrices, (size_t)(nCount > 0 ? nCount : 1) * sizeof(float));
    if (pGrown == NULL)
        return FALSE;
    for (int i = m_nAverageCount; i < nCount; i++)
        pGrown[i] = 0.0f;
    m_pAveragePrices = pGrown;
    m_nAverageCount = nCount;
    return TRUE;
}

// ---- Minute slots ----------------------------------------------------------------------------------

void CTimeChart::SlotFrame(int* pH0, int* pM0, int* pE1, int* pGap) const
{
    const int h0 = m_wSession1Start / 100;
    const int m0 = m_wSession1Start % 100 >= 30 ? 30 : 0;
    const int e1 = (m_wSession1End / 100 - h0) * 60 + m_wSession1End % 100 - m0;
    const int gap = (m_wSession2Start / 100 - h0) * 60 + m_wSession2Start % 100 - m0 - e1;
    *pH0 = h0;
    *pM0 = m0;
    *pE1 = e1;
    *pGap = gap;
}

int CTimeChart::HhmmToMinuteIndex(int v) const
{
    int h0, m0, e1, gap;
    SlotFrame(&h0, &m0, &e1, &gap);
    if (HasSecondSession())
    {
        if (v <= 0)
            return 0;
        if (m_wSession2End < m_wSession1Start && v <= m_wSession2End)
            v += 2400;
        int s = (v / 100 - h0) * 60 + v % 100 - m0;
        return s > e1 ? s - gap : s;
    }
    if (v < m_wSession1Start)
        v += 2400;
    return (v / 100 - h0) * 60 + v % 100 - m0;
}

CTimeChart::CLocalZone::CLocalZone() : m_pZone(nullptr)
{
    memset(&m_tzi, 0, sizeof(m_tzi));
    // The zone CTime's fields use: the program's own, else the system's.
    if (AfxGetProgramTimeZone(&m_tzi) || ::GetTimeZoneInformation(&m_tzi) != TIME_ZONE_ID_INVALID)
        m_pZone = &m_tzi;
}

int CTimeChart::CLocalZone::Hhmm(INT32 nTime) const
{
    SYSTEMTIME stUtc, st;
    if (!CTime::FromTime32(nTime).GetAsUtcSystemTime(stUtc) || !::SystemTimeToTzSpecificLocalTime(m_pZone, &stUtc, &st))
        return 0;
    return st.wHour * 100 + st.wMinute;
}

int CTimeChart::TimeToMinuteIndex(CPeriodRecord record)
{
    return TimeToMinuteIndex(record, CLocalZone());
}

int CTimeChart::TimeToMinuteIndex(const CPeriodRecord& record, const CLocalZone& zone) const
{
    return HhmmToMinuteIndex(zone.Hhmm(record.m_time));
}

int CTimeChart::CalcMinuteCount() const
{
    int n = (m_wSession1End / 100 - m_wSession1Start / 100) * 60 + m_wSession1End % 100 - m_wSession1Start % 100 +
            (m_wSession2End / 100 - m_wSession2Start / 100) * 60 + m_wSession2End % 100 - m_wSession2Start % 100 + 2;
    if (HasSecondSession() ? m_wSession1Start >= m_wSession2End : m_wSession1End <= m_wSession1Start)
        n += 1440;
    return n;
}

int CTimeChart::CalcAxisStepCount() const
{
    // Half hours of the trading minutes, a part of one counting whole. (The
    // difference of the hhmm numbers counts a session that ends on the half
    // hour after one that starts on the hour as 3 steps too many for its 30 minutes.)
    const int nMinutes = CalcMinuteCount() - 2;
    if (nMinutes <= 0)
        return 0;
    return (nMinutes + 29) / 30;
}

// ---- The shown trading day ---------------------------------------------------------------------------

int CTimeChart::SessionSpanMinutes() const
{
    const WORD wEnd = HasSecondSession() ? m_wSession2End : m_wSession1End;
    int n = (wEnd / 100 * 60 + wEnd % 100) - (m_wSession1Start / 100 * 60 + m_wSession1Start % 100);
    if (n <= 0)
        n += 1440; // the day runs past midnight
    return n;
}

CTime CTimeChart::SessionDayStartOf(const CTime& t) const
{
    CTime start(t.GetYear(), t.GetMonth(), t.GetDay(), m_wSession1Start / 100, m_wSession1Start % 100, 0, -1);
    if (start > t)
        start -= CTimeSpan(1, 0, 0, 0);
    return start;
}

BOOL CTimeChart::IsInSessionDay(const CTime& t) const
{
    // Between the first session's start and the last session's end of the
    // trading day the time lies in (the midday break counts in).
    const CTime start = SessionDayStartOf(t);
    return start.GetTime() > 0 && (t - start).GetTotalMinutes() <= SessionSpanMinutes();
}

void CTimeChart::KeepSessionDayRecords(CPeriodRecord* pRecords, WORD& wCount)
{
    if (pRecords == NULL || wCount == 0)
        return;
    // The day shown is the trading day of the newest record that lies in the
    // sessions: deals outside them (before the open, after the close, a night
    // session the exchange's two sessions do not hold) leave the last session
    // on the chart instead of an empty day that has not begun.
    int nNewest = -1;
    for (int i = wCount - 1; i >= 0 && nNewest < 0; i--)
        if (IsInSessionDay(pRecords[i].GetTime()))
            nNewest = i;
    CTime last = pRecords[nNewest >= 0 ? nNewest : wCount - 1].GetTime();
    if (nNewest >= 0)
    {
        m_tSessionStart = SessionDayStartOf(last);
        if (m_bQuoteCleared)
            m_tSessionStart += CTimeSpan(1, 0, 0, 0); // the next day's session
    }
    else
    {
        CTime day = last;
        if (!HasSecondSession() && m_wSession1End < m_wSession1Start)
        {
            // One session over midnight: a last record after midnight belongs to
            // the session that began the day before.
            if (last.GetHour() * 100 + last.GetMinute() < m_wSession1Start && !m_bQuoteCleared)
                day -= CTimeSpan(1, 0, 0, 0);
        }
        else if (m_bQuoteCleared)
            day += CTimeSpan(1, 0, 0, 0);
        m_tSessionStart = CTime(day.GetYear(), day.GetMonth(), day.GetDay(), m_wSession1Start / 100,
                                m_wSession1Start % 100, 0, -1);
    }
    if (m_tSessionStart.GetTime() <= 0)
        return;
    // The day's records: none before its first session, none after its last.
    const LONGLONG nSpan = SessionSpanMinutes();
    WORD nKept = 0;
    for (WORD i = 0; i < wCount; i++)
    {
        const CTime t = pRecords[i].GetTime();
        if (t < m_tSessionStart || (nNewest >= 0 && (t - m_tSessionStart).GetTotalMinutes() > nSpan))
            continue;
        if (nKept != i)
            pRecords[nKept] = pRecords[i];
        nKept++;
    }
    wCount = nKept;
}

CPeriodRecord* CTimeChart::FindBarByMinute(int& nSlot)
{
    if (m_pRecords == NULL || m_iCurrentScreenDataCount <= 0 || nSlot < 0)
        return NULL;
    // Every title asks this (a live deal twice per chart): the zone once for the scan.
    const CLocalZone zone;
    if (nSlot > TimeToMinuteIndex(m_pRecords[m_iCurrentScreenDataCount - 1], zone))
        return NULL;
    const int nMiddle = m_iCurrentScreenDataCount / 2;
    if (TimeToMinuteIndex(m_pRecords[nMiddle], zone) < nSlot)
    {
        for (int i = nMiddle + 1; i < m_iCurrentScreenDataCount; i++)
            if (TimeToMinuteIndex(m_pRecords[i], zone) == nSlot)
            {
                nSlot = i;
                return &m_pRecords[i];
            }
        return NULL;
    }
    for (int i = 0; i <= nMiddle && i < m_iCurrentScreenDataCount; i++)
        if (TimeToMinuteIndex(m_pRecords[i], zone) == nSlot)
        {
            nSlot = i;
            return &m_pRecords[i];
        }
    return NULL;
}
