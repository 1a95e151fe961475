// CTimeChart: the draw, the value range, the minute axis, the coordinates, the
// price and average lines and the title texts.
#include "TimeChart.h"

#include "DataManagers.h"
#include "FormatHelpers.h"
#include "GraphDataMgr.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphPane.h"
#include "TimeHelpers.h"

#include <algorithm>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace
{
// NULL both while the manager does not exist yet and for goods without an entry, so the callers
// test the one result.
CGoodsMainInfo* GoodsInfo(WORD wGoodsId)
{
    return GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(wGoodsId) : NULL;
}

// NULL without the price manager; BuildLinePoints then has no tick totals for the newest futures
// average.
CGoodsPriceExItem* PriceItem(WORD wGoodsId)
{
    return GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(wGoodsId) : NULL;
}

// The previous close (title 10) in price units; FALSE while it is not known.
BOOL PreviousClose(WORD wGoodsId, float fScale, float* pfValue)
{
    // The title value is a whole number scaled by a power of ten: 12345 with fScale 100 gives
    // 123.45. On failure *pfValue keeps what the caller put there.
    int nValue = 0;
    if (GpGoodsPriceManager == NULL || !GpGoodsPriceManager->GetTitleValue(wGoodsId, 10, &nValue))
        return FALSE;
    *pfValue = (float)nValue / fScale;
    return TRUE;
}

// Indexed by the number of decimals, 0 to 5. The table ends there, so GetTitleValueText takes
// entry 2 for anything larger.
const char* const kPriceFormats[6] = {"时间%s 价%.0f", "时间%s 价%.1f", "时间%s 价%.2f",
                                      "时间%s 价%.3f", "时间%s 价%.4f", "时间%s 价%.5f"};
const char* const kAverageFormats[6] = {" 均价%.0f", " 均价%.1f", " 均价%.2f", " 均价%.3f", " 均价%.4f", " 均价%.5f"};
} // namespace

// The four times are read into locals and stored together, so a failed query leaves the members as
// they were instead of half replaced.
BOOL CTimeChart::FetchSessionTimes()
{
    if (GpGoodsPriceManager == NULL)
        return FALSE;
    WORD w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    if (!GpGoodsPriceManager->GetTradeTime(GetGoodsId(), &w1, &w2, &w3, &w4))
        return FALSE;
    m_wSession1Start = w1;
    m_wSession1End = w2;
    m_wSession2Start = w3;
    m_wSession2End = w4;
    return TRUE;
}

// Goods without main info count as having no average line. DrawRecord asks this for the pen work,
// while BuildLinePoints decides per record whether an average value exists.
BOOL CTimeChart::HasAverageLine()
{
    CGoodsMainInfo* pInfo = GoodsInfo(GetGoodsId());
    return pInfo != NULL && pInfo->m_byKind != 17 && pInfo->m_byExchange < 14;
}

// An overlay index of -1 marks a chart that is not an overlay. 0xFFFF stands for no goods.
WORD CTimeChart::TitleGoodsId()
{
    return m_chOverlayIndex != -1 ? m_wOverlayGoodsId : (m_pPane != NULL ? m_pPane->m_wGoodsId : 0xFFFF);
}

// ---- Draw --------------------------------------------------------------------------------------------

void CTimeChart::Draw(CDC* pDC, int nFlag)
{
    // The height is negative here, since top lies above bottom with y growing upwards; abs makes
    // the minimum of 15 units work either way.
    if (pDC == NULL || m_pPane == NULL || abs(m_rectGraph.Height()) < 15)
        return;
    // Taken once at the start; further down it decides whether records are kept at all.
    m_bQuoteCleared = IsQuoteCleared();

    // Margins as the base lays them out.
    CRect rc = m_rectGraph;
    int nLeft = 0, nRight = 0;
    CalcMargins(pDC, &nLeft, &nRight);
    rc.left += nLeft;
    rc.right -= nRight;
    // Adding to bottom raises the lower edge and leaves room for the labels below the plot.
    if (m_bShowTimeAxis)
        rc.bottom += Style(GRAPH_STYLE_LABEL_HEIGHT) + 4;
    if (m_bShowFrame)
        DrawFrame(&rc, pDC, 0);
    // One unit inside the frame on each side. Top goes down and bottom goes up because y grows
    // upwards.
    rc.left += 1;
    rc.right -= 1;
    rc.top -= 1;
    rc.bottom += 1;
    m_rectPlot = rc;
    if (m_bShowPeriodTitle)
        m_rectPlot.top -= DrawPeriodTitle(pDC, 1, 2);

    // The frame is already drawn at this point, so goods with unknown session times still show an
    // empty chart.
    if (!FetchSessionTimes())
        return;
    const int nMinutes = CalcMinuteCount();
    // Session times of no minutes draw nothing more, as a missing exchange.
    if (nMinutes <= 0 || nMinutes > 0xFFFF)
        return;
    // The bounds tested above make this narrowing to 16 bits exact and keep the division below
    // away from 0.
    m_wMinuteCount = (WORD)nMinutes;
    m_fBarWidth = (float)m_rectPlot.Width() / (float)m_wMinuteCount;

    // The newest records: the day's minutes, and of the records the cache
    // holds up to a day more, so that a night session or deals outside the
    // sessions after the last one leave that session whole (older days'
    // records go below).
    int nLast = -1;
    const int nHeld = GpGraphDataMgr != NULL ? GpGraphDataMgr->GetDataCount(GetGoodsId(), GetPeriod()) : 0;
    // With 240 slots, 1000 held records ask for 1000, 5000 held ask for 240 + 1440 = 1680, and 100
    // held still ask for 240. The cap at 0xFFFF fits the WORD count.
    WORD wCount = (WORD)std::min(0xFFFF, std::max((int)m_wMinuteCount, std::min(nHeld, (int)m_wMinuteCount + 1440)));
    const CPeriodRecord* pCache = (const CPeriodRecord*)GetRecords(&nLast, &wCount);
    if (pCache == NULL || wCount == 0)
        return;
    // KeepSessionDayRecords changes the block it is given, so it works on a copy and the cache's
    // own records stay untouched.
    std::vector<CPeriodRecord> copy(pCache, pCache + wCount);
    WORD wKept = wCount;
    KeepSessionDayRecords(copy.data(), wKept);
    // Pointers and counts are reset together before the next early return. CalcLayout and
    // DrawPureGraph test them, so a draw that stops here leaves an empty chart and not a pointer
    // to freed memory.
    free(m_pRecords);
    m_pRecords = NULL;
    m_iCurrentScreenDataCount = 0;
    free(m_pAveragePrices);
    m_pAveragePrices = NULL;
    m_nAverageCount = 0;
    // Sized for the whole block fetched; BuildLinePoints sizes it again for the records kept.
    if (!ResizeAverages(wCount))
        return;
    // A cleared quote, or a block without records of the shown day, ends with the frame alone: no
    // axes, lines or title.
    if (m_bQuoteCleared || wKept == 0)
        return;
    m_pRecords = (CPeriodRecord*)malloc((size_t)wKept * sizeof(CPeriodRecord));
    if (m_pRecords == NULL)
        return;
    memcpy(m_pRecords, copy.data(), (size_t)wKept * sizeof(CPeriodRecord));
    m_iCurrentScreenDataCount = wKept;
    m_nRecordPos = -1;
    m_nLastIndex = -1;
    // Positions follow from the newest record's slot. With slot 90 the first index is -90 and the
    // last -1, so slot 1 stands at -90 and slot 90 at -1. A slot below 1 would give a first index
    // above the last, which DrawPureGraph refuses, so the record count is used instead.
    const int nSlot = TimeToMinuteIndex(m_pRecords[wKept - 1]);
    m_nFirstIndex = nSlot < 1 ? -(int)wKept : -nSlot;
    // Makes CalcLayout start a new range; otherwise the range of the previous draw could only
    // widen.
    m_bRecalcRange = 1;
    // A cursor bar of 0 is moved to the newest slot: with indexes -90 to -1 it becomes 89, and
    // cursor bar + 1 is slot 90.
    if (m_pPane->m_nCursorBar == 0)
        m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;

    if (m_pPane->m_wGoodsId == 0xFFFF)
        return;
    // Charts of another graph type keep the decimals they already have.
    if (m_wGraphType == GRAPH_TIME)
        m_wDecimals = GetDecimals();
    // This has to come before the axes and lines, because ValueToY scales with the graph range it
    // sets.
    void* pRecords = CalcLayout();
    if (pRecords == NULL)
        return;
    // Passing 1 keeps DrawTimeAxis from working out the layout again. It also sets the minute
    // width from its half-hour steps, so it runs before the lines are placed.
    if (m_bShowTimeAxis || m_bShowVGrid)
        DrawTimeAxis(pDC, pRecords, 1);
    if (m_bShowValueAxis || m_bShowHGrid)
        DrawValueAxis(pDC, pRecords, 0);
    DrawPureGraph(&m_rectPlot, pDC);
    if (m_pPane->m_bShowCostDistribution && m_pPane->m_nHoverBar != -1)
        DrawExtra(pDC, m_pPane->m_nHoverBar, 1);
    DrawTitle(pDC, nFlag);
}

// ---- Value range ---------------------------------------------------------------------------------------

void* CTimeChart::CalcLayout()
{
    // Keeps the minute width in step with the plot when the layout is asked for outside Draw.
    if (m_wMinuteCount != 0)
        m_fBarWidth = (float)m_rectPlot.Width() / (float)m_wMinuteCount;
    if (m_pRecords == NULL || m_iCurrentScreenDataCount <= 0)
        return NULL;
    const WORD wCount = (WORD)(m_iCurrentScreenDataCount > 0xFFFF ? 0xFFFF : m_iCurrentScreenDataCount);
    if (m_bRecalcRange)
    {
        // The seeds are chosen so that the first close read replaces both: 0 for the maximum and
        // GRAPH_EMPTY_MIN for the minimum.
        m_bRecalcRange = 0;
        m_fMaxValue = 0.0f;
        m_fMinValue = GRAPH_EMPTY_MIN;
        ReadData(m_pRecords, wCount, GetPeriod(), &m_fMaxValue, &m_fMinValue);
    }
    else
    {
        // Without the flag the held range only widens: the closes are measured into locals and
        // compared with it, so the scale does not shrink between full recalculations.
        float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
        ReadData(m_pRecords, wCount, GetPeriod(), &fMax, &fMin);
        if (fMax > m_fMaxValue)
            m_fMaxValue = fMax;
        if (fMin < m_fMinValue)
            m_fMinValue = fMin;
    }
    float fMax = m_fMaxValue, fMin = m_fMinValue;
    float fPrevClose = 0.0f;
    if (m_wGraphType == GRAPH_TIME && m_pPane != NULL &&
        PreviousClose(m_pPane->m_wGoodsId, (float)Gf_PowerOfTen(GetDecimals()), &fPrevClose))
    {
        // The larger distance from the previous close is used on both sides, which puts that close
        // in the middle. With a previous close of 10.00 and closes from 9.80 to 10.50, d is 0.50
        // and the range becomes 9.50 to 10.50.
        if (fPrevClose > fMax)
            fMax = fPrevClose;
        if (fPrevClose < fMin)
            fMin = fPrevClose;
        float d = fPrevClose - fMin > fMax - fPrevClose ? fPrevClose - fMin : fMax - fPrevClose;
        fMax = fPrevClose + d;
        fMin = fPrevClose - d;
    }
    // A flat day gets a range of its own: 10.00 throughout becomes 9.00 to 11.00. A range flat at
    // 0 stays flat, and ValueToY then uses a factor of 0 instead of dividing.
    if (fMax - fMin < 0.00001f)
    {
        fMax *= 1.1f;
        fMin *= 0.9f;
    }
    // The bare range is kept apart from the graph range with its 1/30 margin, so repeated calls do
    // not add margin to margin. 9.50 to 10.50 is drawn as about 9.467 to 10.533.
    m_fMaxValue = fMax;
    m_fMinValue = fMin;
    m_fMaxGraphValue = fMax + (fMax - fMin) / 30.0f;
    m_fMinGraphValue = fMin - (fMax - fMin) / 30.0f;
    // Callers use the pointer mainly as a sign of success; NULL means there are no records to lay
    // out.
    return m_pRecords;
}

// ---- Minute axis ---------------------------------------------------------------------------------------

int CTimeChart::DrawTimeAxis(CDC* pDC, void* pRecords, int nDrawn)
{
    const int nHeight = Style(GRAPH_STYLE_LABEL_HEIGHT) + 2;
    // With 0 the layout is worked out here first, and a chart without records then reports no axis
    // height.
    if (nDrawn == 0 && CalcLayout() == NULL)
        return 0;
    const int nDigit = Style(GRAPH_STYLE_DIGIT_WIDTH);
    // A plot too narrow for two digits gets no labels, but the height is still returned for the
    // caller's layout.
    if (pDC == NULL || m_rectPlot.Width() < 2 * nDigit)
        return nHeight;
    const int nSteps = CalcAxisStepCount();
    if (nSteps <= 0)
        return nHeight; // session times of no minutes: no labels
    const float fStep = (float)m_rectPlot.Width() / (float)nSteps;
    int h0, m0, e1, gap;
    SlotFrame(&h0, &m0, &e1, &gap);
    int nHour = h0, nMinute = m0;
    const BOOL bTwo = m_wSession2Start != 0 && m_wSession2End != 0;
    // The first session's end rounded down to the half hour, since labels stand on half hours
    // only: 1130 stays 1130 and 1145 becomes 1130.
    const int nBreakHhmm = (m_wSession1End / 100) * 100 + (m_wSession1End % 100 >= 30 ? 30 : 0);
    BOOL bJumped = FALSE;
    int xLastLabel = 0;
    float x = (float)m_rectPlot.left;
    for (int i = 0; i <= nSteps; i++, x += fStep)
    {
        const int xi = (int)x;
        // The first label is drawn unconditionally. Later ones need 5 or 6 digit widths from the
        // last one drawn, so a narrow chart drops labels instead of overprinting them.
        BOOL bLabel = i == 0 || (xi > xLastLabel + (bTwo ? 5 : 6) * nDigit && xi < m_rectPlot.right);
        if (bLabel)
        {
            DrawGridLine(pDC, 1, xi, m_rectPlot.bottom - 2, Gf_FormatTimeText(-1, 0, 0, nHour, nMinute, -1, ':'),
                         Style(GRAPH_STYLE_LABEL_HEIGHT), 1, 0);
            xLastLabel = xi;
            // The dotted line at the break is drawn together with the label of that half hour.
            if (bTwo && nHour * 100 + nMinute == nBreakHhmm && m_pPane != NULL)
            {
                CPen pen(PS_DOT, 1, IsMonochromePrint(pDC) ? RGB(0, 0, 0) : m_pPane->m_crTimeCenterLine);
                CPen* pOld = pDC->SelectObject(&pen);
                POINT pts[2] = {{xi, m_rectPlot.bottom}, {xi, m_rectPlot.top}};
                DrawPolyline(pDC, pts, 2);
                pDC->SelectObject(pOld);
            }
        }
        nMinute += 30;
        if (nMinute >= 60)
        {
            nMinute -= 60;
            nHour++;
        }
        if (nHour >= 24)
            nHour = 0;
        // Sessions 0930-1130 and 1300-1500 label 11:30, then step to 12:00, which is past 1130 and
        // becomes 13:30; the 11:30 mark thus also stands for 13:00. The flag stops the jump from
        // repeating, as later times exceed 1130 too. A first session running past midnight is left
        // out, because its hhmm values do not rise steadily.
        if (bTwo && !bJumped && nHour * 100 + nMinute > m_wSession1End &&
            !(m_wSession1End < m_wSession1Start))
        {
            // Past the first session: on at the second session's half hour + 30.
            bJumped = TRUE;
            nHour = m_wSession2Start / 100;
            nMinute = (m_wSession2Start % 100 >= 30 ? 30 : 0) + 30;
            if (nMinute >= 60)
            {
                nMinute -= 60;
                nHour = (nHour + 1) % 24;
            }
        }
    }
    // A step is 30 minutes, so 8 steps over 960 units give 120 per step and 4 per minute. Bars
    // placed with this width line up with the labels.
    m_fBarWidth = fStep / 30.0f;
    return nHeight;
}

// ---- Coordinates ---------------------------------------------------------------------------------------

void CTimeChart::ValueToY(const AnalysisPoint* pSrc, POINT* pDst, int nCount, int nParts)
{
    if (pSrc == NULL || pDst == NULL)
        return;
    // The base fills the points first; the parts asked for are then overwritten with minute-axis
    // values. An item whose time is 0 keeps the base's x, which is why BuildLinePoints gives
    // midnight bars another time.
    CGraph::ValueToY(pSrc, pDst, nCount, nParts);
    const float fSpan = m_fMaxGraphValue - m_fMinGraphValue;
    // Units per price: a plot 300 high over a span of 1.00 gives 300, so a value 0.50 above the
    // minimum lies 150 above the bottom.
    const float k = fSpan <= 0.00001f ? 0.0f : (float)(m_rectPlot.top - m_rectPlot.bottom) / fSpan;
    for (int i = 0; i < nCount; i++)
    {
        if ((nParts & 1) && pSrc[i].m_time > 0)
        {
            const int nSlot = HhmmToMinuteIndex(pSrc[i].m_time);
            pDst[i].x = m_rectPlot.left + (int)((float)nSlot * m_fBarWidth);
        }
        if (nParts & 2)
        {
            // At least 1, so a value at or below the minimum stays just inside the bottom edge.
            int nOffset = (int)((pSrc[i].m_fValue - m_fMinGraphValue) * k);
            pDst[i].y = m_rectPlot.bottom + (nOffset > 1 ? nOffset : 1);
        }
    }
}

void CTimeChart::YToValue(const POINT* pSrc, AnalysisPoint* pDst, int nCount, int nUnused)
{
    CGraph::YToValue(pSrc, pDst, nCount, nUnused);
    // Several points keep the base's result, as does a chart whose minute width is not set yet,
    // which would divide by 0.
    if (nCount != 1 || pSrc == NULL || pDst == NULL || m_fBarWidth == 0.0f)
        return;
    // The minute under the point, on the day shown, and its position: positions
    // count minutes here, so a minute without a bar keeps its own place.
    const int nSlot = (int)((float)(pSrc[0].x - m_rectPlot.left) / m_fBarWidth);
    pDst[0].m_nPosition = GetCursorIndex(MinuteSlotTime(nSlot));
}

// A time chart's positions are minute slots: the newest record's slot S is the
// last position (-1) and the first position is -S, so slot k stands at
// first position + k - 1 and the pane's cursor bar + 1 is the slot.
int CTimeChart::MinuteSlotToPosition(int nSlot) const
{
    return m_nFirstIndex + nSlot - 1;
}

int CTimeChart::PositionToMinuteSlot(int nPosition) const
{
    // The exact inverse of MinuteSlotToPosition; the two have to change together.
    return nPosition - m_nFirstIndex + 1;
}

CTime CTimeChart::MinuteSlotTime(int nSlot)
{
    int h0, m0, e1, gap;
    SlotFrame(&h0, &m0, &e1, &gap);
    // Minutes past the origin: a slot after the first session's end lies past the break.
    const int nMinutes = nSlot + (HasSecondSession() && nSlot > e1 ? gap : 0);
    CTime origin;
    if (m_tSessionStart.GetTime() > 0)
        origin = m_tSessionStart - CTimeSpan(0, 0, m_wSession1Start % 100 - m0, 0);
    else
    {
        // Not drawn yet: the day of the newest record, or today.
        CTime day = CTime::GetCurrentTime();
        int nLast = m_nLastIndex;
        WORD wOne = 1;
        const CPeriodRecord* pNewest = (const CPeriodRecord*)GetPeriodData(&nLast, &wOne);
        if (pNewest != NULL && wOne > 0)
            day = pNewest[wOne - 1].GetTime();
        // The hour is reduced to 0..23 for CTime, and -1 lets the C runtime decide on daylight
        // saving time.
        origin = CTime(day.GetYear(), day.GetMonth(), day.GetDay(), h0 % 24, m0, 0, -1);
    }
    return origin + CTimeSpan(0, 0, nMinutes, 0);
}

int CTimeChart::GetCursorIndex(CTime time)
{
    // Hour and minute alone decide the position; the date and the seconds of the time are ignored.
    return MinuteSlotToPosition(HhmmToMinuteIndex(time.GetHour() * 100 + time.GetMinute()));
}

CTime CTimeChart::GetCursorTime(CTime* pTime, int nIndex)
{
    // FindBarByMinute replaces nSlot with a record position, so the fallback below works the slot
    // out again from nIndex.
    int nSlot = PositionToMinuteSlot(nIndex);
    const CPeriodRecord* pRecord = FindBarByMinute(nSlot);
    CTime time = pRecord != NULL ? CTime::FromTime32((INT32)Gf_BeijingMinuteStart(pRecord->m_time))
                                 : MinuteSlotTime(PositionToMinuteSlot(nIndex));
    if (pTime != NULL)
        *pTime = time;
    return time;
}

// ---- Lines ---------------------------------------------------------------------------------------------

COLORREF CTimeChart::LineColour(CDC* pDC, int nIndex, BOOL bXor)
{
    if (IsMonochromePrint(pDC))
        return RGB(0, 0, 0);
    const COLORREF crBack = m_pPane != NULL ? m_pPane->m_crBackground : m_crBack;
    COLORREF cr = GetLineColor(nIndex);
    // A line in the background's colour would be invisible, so its complement is used, masked to
    // the 24 colour bits.
    if (cr == crBack)
        cr = ~cr & 0xFFFFFF;
    // For R2_XORPEN: a line pixel holds cr, and cr ^ (cr ^ crBack) gives crBack. Red 0x0000FF on
    // white 0xFFFFFF takes pen 0xFFFF00 and turns back to white.
    return bXor ? (cr ^ crBack) & 0xFFFFFF : cr;
}

BOOL CTimeChart::BuildLinePoints(TimeLinePoints& lines)
{
    const int n = m_iCurrentScreenDataCount;
    // At least two entries keep the first element readable whatever the count.
    const int nItems = n > 2 ? n : 2;
    std::vector<AnalysisPoint> prices(nItems), averages(nItems);
    std::vector<POINT>& ptPrices = lines.ptPrices;
    std::vector<POINT>& ptAverages = lines.ptAverages;
    std::vector<bool>& hasAverage = lines.hasAverage;
    ptPrices.assign(nItems, POINT());
    ptAverages.assign(nItems, POINT());
    const float fScale = (float)Gf_PowerOfTen(m_wDecimals);
    CGoodsMainInfo* pInfo = GoodsInfo(GetGoodsId());
    CGoodsPriceExItem* pItem = PriceItem(GetGoodsId());
    // Two ways to an average: kinds 15 and 16 divide total amount by total volume, and the goods
    // bWeighted selects average their closes by volume. Other goods get none.
    const BOOL bFutures = pInfo != NULL && (pInfo->m_byKind == 15 || pInfo->m_byKind == 16);
    const BOOL bWeighted = pInfo != NULL && !bFutures && pInfo->m_byStockFlag == 0 && pInfo->m_byExchange < 12;
    if (!ResizeAverages(n))
        return FALSE;
    hasAverage.assign(n, false);
    // The sums and the day's extremes restart on each build, so the loop has to run over the
    // records from the oldest on.
    m_fCumVolume = m_fCumAmount = 0.0f;
    m_fDayHighClose = m_fDayLowClose = 0.0f;
    for (int i = 0; i < n; i++)
    {
        const CPeriodRecord& r = m_pRecords[i];
        CTime t = r.GetTime();
        int hhmm = t.GetHour() * 100 + t.GetMinute();
        // ValueToY ignores a time of 0, so a midnight bar takes the previous bar's value plus one:
        // after 2359 it gets 2360.
        if (hhmm == 0 && i >= 2)
            hhmm = prices[i - 1].m_time + 1;
        prices[i].m_time = hhmm;
        averages[i].m_time = hhmm;
        const float fClose = (r.m_nClose < 1 || r.m_byInvalid) ? 0.0f : (float)r.m_nClose / fScale;
        prices[i].m_fValue = fClose;
        float fAverage = 0.0f;
        BOOL bKnown = FALSE;
        if (bFutures)
        {
            // The sums before each record are saved first, so after the loop the Prev members hold
            // the totals without the newest record.
            m_fPrevCumVolume = m_fCumVolume;
            m_fPrevCumAmount = m_fCumAmount;
            m_fCumVolume += (float)r.m_nVolume;
            m_fCumAmount += (float)r.m_nAmount;
            if (i < n - 1)
            {
                // Volume 50 and amount 12000 give 120000 / 5000 = 24. The newest record takes the
                // live tick's totals instead, and its average stays unknown while either total is
                // 0.
                fAverage = m_fCumVolume == 0.0f ? 0.0f : m_fCumAmount * 10.0f / (m_fCumVolume * 100.0f);
                bKnown = TRUE;
            }
            else if (pItem != NULL && pItem->m_PriceItem.m_Tick.m_nVolume != 0 &&
                     pItem->m_PriceItem.m_Tick.m_nAmount != 0)
            {
                fAverage = (float)pItem->m_PriceItem.m_Tick.m_nAmount * 10.0f /
                           ((float)pItem->m_PriceItem.m_Tick.m_nVolume * 100.0f);
                bKnown = TRUE;
            }
            if (fClose > m_fDayHighClose)
                m_fDayHighClose = fClose;
            // A low of 0 means not set yet, so the first close is accepted.
            if (fClose <= m_fDayLowClose || m_fDayLowClose == 0.0f)
                m_fDayLowClose = fClose;
            // An average outside the closes seen so far is replaced by their midpoint: with closes
            // from 22 to 26, an average of 30 becomes 24.
            if (bKnown && (fAverage > m_fDayHighClose || fAverage < m_fDayLowClose))
                fAverage = (m_fDayHighClose + m_fDayLowClose) / 2.0f;
        }
        else if (bWeighted)
        {
            m_fPrevCumVolume = m_fCumVolume;
            m_fPrevCumAmount = m_fCumAmount;
            const float fVolume = (float)r.m_nVolume;
            // In this branch m_fCumAmount holds the running average, not an amount. After volume
            // 100 at 10.00, a bar of volume 300 closing at 10.40 gives (1000 + 3120) / 400 =
            // 10.30. The first record has no volume before it and takes its close.
            if (fVolume != 0.0f && m_fPrevCumVolume != 0.0f)
                fAverage = (m_fPrevCumVolume * m_fPrevCumAmount + fVolume * fClose) / (fVolume + m_fPrevCumVolume);
            else
                fAverage = fClose;
            m_fCumVolume += fVolume;
            m_fCumAmount = fAverage;
            bKnown = TRUE;
        }
        if (bKnown)
        {
            // The range comes from the closes and not from the averages, so an average beyond it
            // is held at the edge.
            if (fAverage > m_fMaxGraphValue)
                fAverage = m_fMaxGraphValue;
            if (fAverage < m_fMinGraphValue)
                fAverage = m_fMinGraphValue;
        }
        hasAverage[i] = bKnown != FALSE;
        // GRAPH_NO_VALUE tells GetTitleValueText that there is no average. The minimum stored for
        // the point is a mere placeholder for ValueToY; hasAverage tells the drawing to pass it
        // over.
        m_pAveragePrices[i] = bKnown ? fAverage : GRAPH_NO_VALUE;
        averages[i].m_fValue = bKnown ? fAverage : m_fMinGraphValue;
    }
    ValueToY(prices.data(), ptPrices.data(), n, 3);
    // Only y is asked for, as DrawRecord draws an average at the x of its price point.
    ValueToY(averages.data(), ptAverages.data(), n, 2);
    lines.fFirstPrice = prices[0].m_fValue;
    return TRUE;
}

void CTimeChart::DrawPureGraph(CRect*, CDC* pDC)
{
    if (pDC == NULL || m_nLastIndex < m_nFirstIndex || m_pRecords == NULL || m_iCurrentScreenDataCount <= 0)
        return;
    m_nRecordPos = m_nLastIndex;
    const int n = m_iCurrentScreenDataCount;
    TimeLinePoints lines;
    if (!BuildLinePoints(lines))
        return;
    const std::vector<POINT>& ptPrices = lines.ptPrices;
    const std::vector<POINT>& ptAverages = lines.ptAverages;
    const std::vector<bool>& hasAverage = lines.hasAverage;

    int nSaved = pDC->SaveDC();
    CRgn clip;
    // A clip region is in device units, so the plot is converted; normalising puts the edges in
    // rising order. The clip lasts until RestoreDC below.
    CRect rcClip = m_rectPlot;
    pDC->LPtoDP(&rcClip);
    rcClip.NormalizeRect();
    clip.CreateRectRgnIndirect(&rcClip);
    pDC->SelectClipRgn(&clip);

    // An unknown average is never drawn: its y is GRAPH_NO_Y.
    const int yNone = GRAPH_NO_Y;
    // The first record seeds both the last and the previous point. The loop therefore starts at 1,
    // and a lone record draws no segment.
    m_ptPrevPrice = CPoint(ptPrices[0].x, ptPrices[0].y);
    m_nLastX = ptPrices[0].x;
    m_nLastY = ptPrices[0].y;
    m_yPrevAverage = m_yLastAverage = hasAverage[0] ? ptAverages[0].y : yNone;
    m_fLastValue = lines.fFirstPrice;
    for (int i = 1; i < n; i++)
    {
        // An invalid record leaves the last point alone, so the next segment runs straight from
        // the last point drawn across the gap.
        if (m_pRecords[i].m_byInvalid)
            continue;
        int values[3] = {ptPrices[i].x, ptPrices[i].y, hasAverage[i] ? ptAverages[i].y : yNone};
        DrawRecord(pDC, (float)ptPrices[i].x, values, FALSE);
    }

    // The centre line at the previous close (asked a few times while it comes in).
    float fPrevClose = 0.0f;
    BOOL bKnown = FALSE;
    // Up to five tries with 2 ms sleeps hold up the drawing thread for about 10 ms before the line
    // is left out. Without a pane the loop does not run, so bKnown also means m_pPane can be used
    // below.
    for (int nTry = 0; nTry < 5 && m_pPane != NULL; nTry++)
    {
        if (PreviousClose(m_pPane->m_wGoodsId, (float)Gf_PowerOfTen(GetDecimals()), &fPrevClose))
        {
            bKnown = TRUE;
            break;
        }
        Sleep(2);
    }
    if (bKnown)
    {
        AnalysisPoint item;
        item.m_fValue = fPrevClose;
        POINT pt = {0, 0};
        ValueToY(&item, &pt, 1, 2);
        CPen pen(PS_DOT, 0, IsMonochromePrint(pDC) ? RGB(0, 0, 0) : m_pPane->m_crTimeCenterLine);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(m_rectPlot.left, pt.y);
        pDC->LineTo(m_rectPlot.right - 1, pt.y);
        pDC->SelectObject(pOld);
    }
    pDC->RestoreDC(nSaved);
}

// The last and previous points carry the state between calls. With nFlag 0 the last point becomes
// the previous one and a segment is added; with nFlag 1 the previous point stays, so the newest
// segment can be replaced any number of times. The unnamed x is not needed, since pRecord holds
// it.
void CTimeChart::DrawRecord(CDC* pDC, float, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    const int* pValues = (const int*)pRecord;
    const BOOL bAverage = HasAverageLine();
    const BOOL bScreen = !pDC->IsPrinting();
    const int nWidth = m_nLineWidth;
    auto segments = [&](CPen& penPrice, CPen& penAverage, POINT from, int yFromAverage, POINT to, int yToAverage) {
        CPen* pOld = pDC->SelectObject(&penPrice);
        pDC->MoveTo(from.x, from.y);
        pDC->LineTo(to.x, to.y);
        // An average segment needs both ends known. The old pen is selected back before the
        // caller's pens are destroyed.
        if (bAverage && yFromAverage != GRAPH_NO_Y && yToAverage != GRAPH_NO_Y)
        {
            pDC->SelectObject(&penAverage);
            pDC->MoveTo(from.x, yFromAverage);
            pDC->LineTo(to.x, yToAverage);
        }
        pDC->SelectObject(pOld);
    };
    // Copies, because the members change below while the old points are still needed.
    const POINT ptLast = {m_nLastX, m_nLastY};
    const POINT ptPrev = {m_ptPrevPrice.x, m_ptPrevPrice.y};
    if (nFlag)
    {
        // Erase the last segments by drawing them again exclusive-or.
        CPen penPrice(PS_SOLID, nWidth, LineColour(pDC, 0, TRUE));
        CPen penAverage(PS_SOLID, nWidth, LineColour(pDC, 1, TRUE));
        int nOldRop = bScreen ? pDC->SetROP2(R2_XORPEN) : 0;
        segments(penPrice, penAverage, ptPrev, m_yPrevAverage, ptLast, m_yLastAverage);
        if (bScreen)
            pDC->SetROP2(nOldRop);
    }
    else
    {
        m_ptPrevPrice = CPoint(ptLast.x, ptLast.y);
        m_yPrevAverage = m_yLastAverage;
    }
    CPen penPrice(PS_SOLID, nWidth, LineColour(pDC, 0, FALSE));
    CPen penAverage(PS_SOLID, nWidth, LineColour(pDC, 1, FALSE));
    // A replacement starts where the erased segment started, a new segment at the last point.
    const POINT ptFrom = nFlag ? ptPrev : ptLast;
    const int yFromAverage = nFlag ? m_yPrevAverage : m_yLastAverage;
    const POINT ptTo = {pValues[0], pValues[1]};
    segments(penPrice, penAverage, ptFrom, yFromAverage, ptTo, pValues[2]);
    m_nLastX = pValues[0];
    m_nLastY = pValues[1];
    m_yLastAverage = pValues[2];
}

// ---- Title texts ---------------------------------------------------------------------------------------

void CTimeChart::GetTitleValueText(int nKind, CString& strText)
{
    if (m_pPane == NULL)
        return;
    // Goes in as a minute slot and comes back from FindBarByMinute as the record's position, which
    // indexes the averages below. On the early returns strText stays as the caller passed it.
    int nSlot = m_pPane->m_nCursorBar + 1;
    const CPeriodRecord* pRecord = FindBarByMinute(nSlot);
    if (pRecord == NULL || pRecord->m_byInvalid)
        return;
    const WORD wDecimals = GetDecimals();
    CString strTime = pRecord->GetTime().Format("%H:%M");
    if (nKind == 0)
    {
        const char* pszFormat = wDecimals <= 5 ? kPriceFormats[wDecimals] : kPriceFormats[2];
        strText.Format(pszFormat, (const char*)strTime, (double)pRecord->m_nClose / Gf_PowerOfTen(m_wDecimals));
        return;
    }
    // For an overlay this tests the overlaid goods, which may show no average even when the pane's
    // goods do.
    CGoodsMainInfo* pInfo = GoodsInfo(TitleGoodsId());
    if (pInfo == NULL || pInfo->m_byKind == 17 || pInfo->m_byExchange > 13)
        return;
    // The averages are sized separately from the records, so the position is checked against their
    // own count.
    if (nSlot < 0 || nSlot >= m_nAverageCount || m_pAveragePrices == NULL ||
        m_pAveragePrices[nSlot] == GRAPH_NO_VALUE)
        return;
    const char* pszFormat = wDecimals <= 5 ? kAverageFormats[wDecimals] : kAverageFormats[2];
    strText.Format(pszFormat, (double)m_pAveragePrices[nSlot]);
}

void Gf_TimeTitleTexts(CGraph* pGraph, CString& strFirst, CString& strSecond)
{
    // IsKindOf makes the cast below valid, for derived charts as well. For any other graph both
    // strings stay unchanged.
    if (pGraph == NULL || !pGraph->IsKindOf(RUNTIME_CLASS(CTimeChart)))
        return;
    CTimeChart* pChart = (CTimeChart*)pGraph;
    pChart->GetTitleValueText(0, strFirst);
    pChart->GetTitleValueText(1, strSecond);
}
