// CAddOrSubtractChart: the results of two goods' closes, their cache and
// window, the line, the live updates and the tips.
#include "AddOrSubtractChart.h"

#include "ClosePriceChart.h"
#include "GoodsManager.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

// Draws one line whose points combine the closes of the pane's goods with those of a second goods,
// held by the first overlay chart. GetItems joins both goods' bars by rounded time and keeps the
// results in a cache that grows at either end. Draw copies the visible part into m_pRecords, so
// that list holds ResultItems here, and the range, line and tip code read it that way. For live
// data one handler adds a point for a new bar and the other revises the newest; both pass the
// value through m_fPendingValue while TakeNewestRecord runs.
IMPLEMENT_SERIAL(CAddOrSubtractChart, CKChart, 0)

COLORREF CAddOrSubtractChart::s_crLastSegment = 0;
// Like the segment colour above, this is shared by all charts of the class, not kept per chart.
CPoint CAddOrSubtractChart::s_ptLastTip(0, 0);

namespace
{
// pszHead is a format that takes the two goods' names, and pszLabel is joined into the same format
// string, so a percent sign in either one is read as a conversion.
struct ArithmeticTexts
{
    WORD wType;
    const char* pszName;
    const char* pszLegend;
    const char* pszHead;
    const char* pszLabel;
};
const ArithmeticTexts kTexts[] = {
    {GRAPH_PRICE_ADD, "加价图", "ADD CLOSE", "%s + %s", "加价:"},
    {GRAPH_PRICE_SUBTRACT, "差价图", "SUBTRACT CLOSE", "%s - %s", "差价:"},
    {GRAPH_PRICE_MULTIPLY, "乘价图", "MULTIPLY CLOSE", "%s - %s", "乘价:"},
    {GRAPH_PRICE_DIVIDE, "除价图", "DIVIDE CLOSE", "%s - %s", "除价:"},
};

// Returns NULL for a type outside the table; the callers then show an empty name or leave the tip
// text alone.
const ArithmeticTexts* TextsOf(WORD wType)
{
    for (const ArithmeticTexts& texts : kTexts)
        if (texts.wType == wType)
            return &texts;
    return NULL;
}

// The number format of the tip by the first goods' price divisor.
const char* TipNumberFormat(long long nDivisor)
{
    // The digits after the point follow the divisor: 1000 gives three. A divisor not listed,
    // including the 0 that GetTipText passes for more than 8 decimals, gets two.
    switch (nDivisor)
    {
    case 1:
        return "%7.f";
    case 10:
        return "%6.1f";
    case 100:
        return "%5.2f";
    case 1000:
        return "%4.3f";
    case 10000:
        return "%5.4f";
    case 100000:
        return "%6.5f";
    default:
        return "%5.2f";
    }
}

// Seconds of one bar of a period (a day bar of longer periods at most 20 days):
// a time range of the cache is asked up to one bar past its last time.
INT32 BarSeconds(int nPeriod)
{
    // A period of 5 minutes gives 300 seconds and one of 10080 gives 7 * 86400 = 604800. One of
    // 43200 would be 30 days and is cut to 20 days, 1728000. The 64-bit arithmetic keeps the
    // product from overflowing before the cap, and the minimum of 1 keeps the end of a range after
    // its start.
    long long n = nPeriod >= 1440 ? (long long)(nPeriod / 1440) * 86400 : (long long)nPeriod * 60;
    if (n < 1)
        n = 1;
    if (n > 86400 * 20)
        n = 86400 * 20;
    return (INT32)n;
}
} // namespace

// Every constructor ends here. m_pItems must be NULL before the first realloc or free, the newest
// position is -1 because positions count back from there, and a coefficient of 1 leaves results
// unchanged. Type 0 keeps the graph type the base class has set.
void CAddOrSubtractChart::InitArithmetic(int nType)
{
    m_nLastX = m_nLastY = m_nPrevY = m_nPrevX = 0;
    m_fLastValue = m_fPrevValue = 0.0f;
    m_nLastPos = -1;
    m_nItemCount = 0;
    m_nNewestItemPos = -1;
    m_pItems = NULL;
    m_fCoefficient = 1.0f;
    if (nType != 0)
        m_wGraphType = (WORD)nType;
}

CAddOrSubtractChart::CAddOrSubtractChart()
{
    InitArithmetic(0);
}

CAddOrSubtractChart::CAddOrSubtractChart(const CRect& rect, CGraphPane* pPane, int nType) : CKChart(rect, pPane)
{
    InitArithmetic(nType);
}

CAddOrSubtractChart::CAddOrSubtractChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect,
                                         CGraphPane* pPane, int nBasePrice, int nType)
    : CKChart(chOverlayIndex, wGoodsId, rect, pPane, Gf_FloatFromBits(nBasePrice))
{
    InitArithmetic(nType);
}

CAddOrSubtractChart::~CAddOrSubtractChart()
{
    // The cache is grown with realloc, so it has to be released with free, not delete.
    free(m_pItems);
    m_pItems = NULL;
}

CString CAddOrSubtractChart::GetGraphName()
{
    // The buffer is shared by all charts, but the caller gets a CString built from it. A table
    // name must fit in 32 bytes with its terminator.
    static char s_szName[32];
    const ArithmeticTexts* pTexts = TextsOf(m_wGraphType);
    strcpy(s_szName, pTexts != NULL ? pTexts->pszName : "");
    return s_szName;
}

// The returned pointer refers to a static buffer that the next call overwrites, whichever chart
// makes it. The length reported is 1 for every type and does not measure the text.
const char* CAddOrSubtractChart::GetLegendText(int* pnLength)
{
    static char s_szLegend[32];
    if (pnLength != NULL)
        *pnLength = 1;
    const ArithmeticTexts* pTexts = TextsOf(m_wGraphType);
    strcpy(s_szLegend, pTexts != NULL ? pTexts->pszLegend : "");
    return s_szLegend;
}

// Only the first overlay counts as the second goods. Its class and type are checked before the
// cast, and NULL tells the callers that there is nothing to combine.
CAddOrSubtractChart* CAddOrSubtractChart::SecondChart() const
{
    if (m_arrOverlays.GetSize() == 0)
        return NULL;
    CGraph* pChild = (CGraph*)m_arrOverlays[0];
    if (pChild == NULL || !pChild->IsKindOf(RUNTIME_CLASS(CAddOrSubtractChart)) ||
        !Gf_IsPriceArithmeticType(pChild->m_wGraphType))
        return NULL;
    return (CAddOrSubtractChart*)pChild;
}

// Bars of two goods can carry different times within the same period, so times are compared only
// after this rounding. Without a pane the period is taken as one day, 1440 minutes.
CTime CAddOrSubtractChart::Rounded(INT32 nTime) const
{
    CTime time = CTime::FromTime32(nTime);
    CGraphDataMgr::RoundTimeToPeriod(m_pPane != NULL ? m_pPane->m_nPeriod : 1440, time);
    return time;
}

// ---- Results ----------------------------------------------------------------------------------------

BOOL CAddOrSubtractChart::CalcStoredResult(int a, int b, int d1, int d2, float* pfResult) const
{
    // Closes are integers scaled by their own goods' decimals, and the result is in the first
    // goods' units. Take a = 1234 with 2 decimals (12.34) and b = 50 with 1 decimal (5.0): r is
    // 10, so adding gives 1234 + 500 = 1734, or 17.34, and subtracting gives 734, or 7.34.
    const long long p1 = Gf_PowerOfTen(d1), p2 = Gf_PowerOfTen(d2);
    const double r = (double)p1 / (double)p2;
    double v;
    switch (m_wGraphType)
    {
    case GRAPH_PRICE_ADD:
        v = a + b * r;
        break;
    case GRAPH_PRICE_SUBTRACT:
        v = a - b * r;
        break;
    case GRAPH_PRICE_MULTIPLY:
        // Both prices are scaled, so one scale must be divided out: 1234 * 50 / 10 = 6170, which
        // is 61.70. The product is formed in 64 bits because two int prices can exceed 32.
        v = (double)((long long)a * b) / (double)p2;
        break;
    case GRAPH_PRICE_DIVIDE:
        // A second price of zero or below gives no result, and the bar then gets no item.
        if (b < 1)
            return FALSE;
        // Multiplying by p2 first keeps the result in the first goods' units. The division is an
        // integer one and drops the fraction: 1234 * 10 / 50 = 246, or 2.46.
        v = (double)((long long)a * p2 / b);
        break;
    default:
        return FALSE;
    }
    // A coefficient of zero or below is ignored instead of wiping out or turning over the line.
    if (m_fCoefficient > 0.0f)
        v *= m_fCoefficient;
    *pfResult = (float)v;
    return TRUE;
}

BOOL CAddOrSubtractChart::CalcLiveResult(float A, float B, float* pfResult) const
{
    // Works on real prices, not scaled integers, so the result needs no further scaling: 12.34 and
    // 5.0 divide to 2.468.
    float v;
    switch (m_wGraphType)
    {
    case GRAPH_PRICE_ADD:
        v = A + B;
        break;
    case GRAPH_PRICE_SUBTRACT:
        v = A - B;
        break;
    case GRAPH_PRICE_MULTIPLY:
        v = A * B;
        break;
    case GRAPH_PRICE_DIVIDE:
        // Written as a negation so that a NaN price is refused along with zero and negative ones.
        if (!(B > 0.0f))
            return FALSE;
        v = A / B;
        break;
    default:
        return FALSE;
    }
    if (m_fCoefficient > 0.0f)
        v *= m_fCoefficient;
    *pfResult = v;
    return TRUE;
}

// ---- The item cache ---------------------------------------------------------------------------------

ResultItem* CAddOrSubtractChart::GetItems(int* pnPos, WORD* pwCount)
{
    // Positions are negative and count back from the newest item at -1. On entry the two arguments
    // name the last position and the number of items wanted; on return they may have been narrowed
    // to what exists. The returned pointer leads into the cache and holds only until the cache
    // grows again.
    if (*pnPos >= 0)
    {
        *pwCount = 0;
        return NULL;
    }
    CAddOrSubtractChart* pSecond = SecondChart();
    // Ten bars more than the window are fetched, which leaves some room for bars that yield no
    // item.
    const int n = *pwCount + 10;
    const long long nCount = (long long)m_nItemCount;
    // Position of the oldest cached item: with 200 items it is -1 - 200 + 1 = -200. An empty cache
    // would give 0, so it is forced to -1, a position that can be fetched.
    int first = (int)((long long)m_nNewestItemPos - nCount + 1);
    if (first >= 0)
        first = -1;
    const BOOL bCache = m_nItemCount > 0;
    int nStep = 0; // 1 newer, 2 older, 0 none
    // A window ending at the newest item checks for newer bars even if the cache could fill it.
    // One that lies wholly inside is served at once: with 200 items, position -10 and count 50 it
    // starts at index 200 - 10 - 50 + 1 = 141. Otherwise older bars are needed.
    if (first < *pnPos && *pwCount < *pnPos - first + 1)
    {
        if (*pnPos == m_nNewestItemPos)
            nStep = 1;
        else if (!bCache)
            return NULL;
        else if (*pnPos - *pwCount >= m_nNewestItemPos - nCount && m_nNewestItemPos >= *pnPos)
            return m_pItems + (nCount + *pnPos - *pwCount - m_nNewestItemPos);
    }
    else
        nStep = 2;

    if (nStep != 0 && pSecond != NULL && m_pPane != NULL)
    {
        // A newer fetch ends at the position asked for, an older one at the cache's oldest
        // position. Either may overlap the cache, and the time bound below removes the overlap.
        int nFetchLast = nStep == 1 ? *pnPos : first;
        WORD wFetched = (WORD)(n > 0xFFFF ? 0xFFFF : n);
        const CPeriodRecord* pFetched = (const CPeriodRecord*)GetRecords(&nFetchLast, &wFetched);
        const int nPeriod = m_pPane->m_nPeriod;
        BOOL bCompute = pFetched != NULL && wFetched > 0;
        CTime bound;
        if (bCompute && bCache)
        {
            // The rounded time of the cache end being extended: the last item for newer bars, the
            // first item for older ones.
            bound = Rounded(nStep == 1 ? m_pItems[m_nItemCount - 1].m_time : m_pItems[0].m_time);
            // Nothing newer than the cache: nothing to compute.
            if (nStep == 1 && Rounded(pFetched[wFetched - 1].m_time) <= bound)
                bCompute = FALSE;
        }
        const CPeriodRecord* pSeconds = NULL;
        WORD wSeconds = 0;
        if (bCompute)
        {
            wSeconds = (WORD)(n > 0xFFFF ? 0xFFFF : n);
            // The end lies one bar past the last fetched time, because the second goods' bar of
            // that period may be stamped later.
            CTime timeTo = CTime::FromTime32(pFetched[wFetched - 1].m_time + BarSeconds(nPeriod));
            pSeconds = (const CPeriodRecord*)pSecond->GetTimeRangeData(pFetched[0].GetTime(), timeTo, &wSeconds);
            if (pSeconds == NULL || wSeconds == 0)
            {
                // The window stays as it was.
                *pwCount = (WORD)(m_nLastPos - first + 1 > 0 ? m_nLastPos - first + 1 : 0);
                *pnPos = m_nLastPos;
                bCompute = FALSE;
            }
        }
        if (bCompute)
        {
            // Both decimals are refreshed before the join, since CalcStoredResult scales with them
            // and the drawing code later divides by the first one.
            m_wDecimals = GetDecimals();
            pSecond->m_wDecimals = pSecond->GetDecimals();
            int nFirstOpen = 0, nSecondOpen = 0;
            for (int i = 0; i < wFetched; i++)
                if (!pFetched[i].m_byInvalid)
                {
                    nFirstOpen = pFetched[i].m_nOpen;
                    break;
                }
            for (int j = 0; j < wSeconds; j++)
                if (!pSeconds[j].m_byInvalid)
                {
                    nSecondOpen = pSeconds[j].m_nOpen;
                    break;
                }
            // The offset that lays the second goods' first valid open on that of the first, in
            // stored units: opens of 1200 and 1150 give 50. GetLiveRecord adds it when the scale
            // is not linear.
            pSecond->m_fOverlayOffset = (float)nFirstOpen - (float)nSecondOpen;

            // New items are gathered apart from the cache, in time order, so the cache changes
            // only once its larger block exists.
            std::vector<ResultItem> items;
            for (int i = 0; i < wFetched; i++)
            {
                const CPeriodRecord& record = pFetched[i];
                if (record.m_byInvalid)
                    continue;
                const CTime t = Rounded(record.m_time);
                // Only bars strictly beyond the bound are taken, which keeps the cache sorted and
                // free of repeated bars.
                if (bCache && ((nStep == 1 && t <= bound) || (nStep == 2 && t >= bound)))
                    continue;
                // Each bar of the first goods pairs with the first valid bar of the second in the
                // same period. Without a partner it yields no item, so the line closes up over it
                // instead of showing a gap. The item keeps the first goods' unrounded time.
                for (int j = 0; j < wSeconds; j++)
                {
                    if (pSeconds[j].m_byInvalid || Rounded(pSeconds[j].m_time) != t)
                        continue;
                    float fResult;
                    if (CalcStoredResult(record.m_nClose, pSeconds[j].m_nClose, m_wDecimals, pSecond->m_wDecimals,
                                         &fResult))
                        items.push_back({record.m_time, fResult});
                    break;
                }
            }
            if (!items.empty())
            {
                // The result goes to a separate pointer because a failed realloc leaves the old
                // block valid; the cache then stays as it was.
                ResultItem* pGrown =
                    (ResultItem*)realloc(m_pItems, (size_t)(m_nItemCount + items.size()) * sizeof(ResultItem));
                if (pGrown != NULL)
                {
                    m_pItems = pGrown;
                    if (nStep == 1)
                        memcpy(m_pItems + m_nItemCount, items.data(), items.size() * sizeof(ResultItem));
                    else
                    {
                        // Old items must move up before the older ones are written in front, and
                        // memmove is needed because the areas can overlap. With 200 cached and 60
                        // older items, the old ones move to 60..259 and the new ones fill 0..59.
                        memmove(m_pItems + items.size(), m_pItems, (size_t)m_nItemCount * sizeof(ResultItem));
                        memcpy(m_pItems, items.data(), items.size() * sizeof(ResultItem));
                    }
                    m_nItemCount += (DWORD)items.size();
                }
            }
            // The newest position itself does not move, so appending newer items shifts the
            // positions of those already cached. With 260 items the oldest is now at -260.
            first = (int)((long long)m_nNewestItemPos - (long long)m_nItemCount + 1);
            // The window can be no longer than the items from the oldest position up to -1.
            if (*pwCount > -first)
                *pwCount = (WORD)(-first > 0xFFFF ? 0xFFFF : -first);
            // A window reaching before the oldest item slides forward with its length kept:
            // position -250 with count 50 would start at -299, so with the oldest at -260 the last
            // position becomes -260 + 50 - 1 = -211.
            if (*pnPos - *pwCount + 1 < first)
                *pnPos = first + *pwCount - 1;
        }
    }

    m_nLastPos = *pnPos;
    m_nRecordPos = *pnPos;
    // The window is returned only if it lies wholly inside the cache; otherwise the caller gets
    // NULL. For 260 items, position -211 and count 50 the index is 260 - 211 - 50 + 1 = 0.
    const long long nOldest = (long long)m_nNewestItemPos - (long long)m_nItemCount + 1;
    if (*pwCount > 0 && (long long)*pnPos - *pwCount + 1 >= nOldest && *pnPos <= m_nNewestItemPos)
        return m_pItems + ((long long)m_nItemCount + *pnPos - *pwCount - m_nNewestItemPos);
    return NULL;
}

// ---- Drawing ----------------------------------------------------------------------------------------

void CAddOrSubtractChart::Draw(CDC* pDC, int nFlag)
{
    if (pDC == NULL || m_pPane == NULL || abs(m_rectGraph.Height()) <= 14)
        return;
    int nLast = -1;
    long long nAsk = 0;
    const int nDragBars = FixDrawWindow(&nLast, &nAsk);
    CAddOrSubtractChart* pSecond = SecondChart();
    if (pSecond == NULL || m_pPane->m_wGoodsId == 0xFFFF)
        return;
    int nPos = nLast;
    WORD wCount = (WORD)(nAsk > 0xFFFF ? 0xFFFF : nAsk);
    const ResultItem* pItems = GetItems(&nPos, &wCount);
    if (pItems == NULL || wCount == 0)
        return;
    // GetLiveRecord later adjusts live records from this time on, so it has to follow the window's
    // first item.
    m_tmAdjustFrom = CTime::FromTime32(pItems[0].m_time);
    // The window gets its own block because the cache may move when it grows, and because
    // OnRealTimeData enlarges m_pRecords with realloc. The copy is allocated before the old list
    // is freed, so a failure keeps the previous window.
    void* pCopy = malloc((size_t)wCount * sizeof(ResultItem));
    if (pCopy == NULL)
        return;
    memcpy(pCopy, pItems, (size_t)wCount * sizeof(ResultItem));
    free(m_pRecords);
    // The record list holds the window's ResultItems here.
    m_pRecords = (CPeriodRecord*)pCopy;
    m_iCurrentScreenDataCount = wCount;
    m_bRecalcRange = 1;
    DrawChartBody(pDC, nFlag, nDragBars, FALSE);
    // The child is never drawn; it shares the range (the live updates read it).
    pSecond->m_fMaxValue = m_fMaxValue;
    pSecond->m_fMinValue = m_fMinValue;
    pSecond->m_fMaxGraphValue = m_fMaxGraphValue;
    pSecond->m_fMinGraphValue = m_fMinGraphValue;
}

void CAddOrSubtractChart::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    const ResultItem* pItems = (const ResultItem*)pRecords;
    if (pItems == NULL || wCount == 0)
        return;
    // Items are in the first goods' stored units and the range is wanted in prices, hence the
    // division by S. The top then gains a thirtieth of the span: a range of 10 to 40 becomes 10 to
    // 41.
    const float S = PriceScale(m_wDecimals);
    float fMax = pItems[0].m_fValue, fMin = pItems[0].m_fValue;
    BOOL bBase = FALSE;
    for (int i = 0; i < wCount; i++)
    {
        const float v = pItems[i].m_fValue;
        if (v > fMax)
            fMax = v;
        if (v < fMin)
            fMin = v;
        // The base follows the values while they are 0.
        if (!bBase)
        {
            m_fBaseValue = v / S;
            bBase = v != 0.0f;
        }
    }
    *pfMax = fMax / S;
    *pfMin = fMin / S;
    *pfMax += (*pfMax - *pfMin) / 30;
}

LineSegmentPoints CAddOrSubtractChart::Points()
{
    // The braces fill the structure by position, so the order matters: the previous Y comes before
    // the previous X.
    return {m_nLastX, m_nLastY, m_nPrevY, m_nPrevX, m_fLastValue, m_fPrevValue, m_crLastSegment, s_crLastSegment};
}

// Answers with the window Draw stored, whatever position and count the caller passes in. The
// pointer leads to ResultItems, and an empty window gives NULL.
void* CAddOrSubtractChart::GetPeriodData(int* pnLast, WORD* pwCount)
{
    *pwCount = (WORD)(m_iCurrentScreenDataCount & 0xFFFF);
    *pnLast = m_nRecordPos;
    return *pwCount > 0 ? m_pRecords : NULL;
}

BOOL CAddOrSubtractChart::ItemSlots(LineSlots& slots)
{
    int nLast = m_nLastIndex;
    WORD wCount = 0;
    const ResultItem* pItems = (const ResultItem*)GetPeriodData(&nLast, &wCount);
    // A range without height offers no scale to place values on, so it counts as having nothing to
    // draw.
    if (pItems == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return FALSE;
    const float S = PriceScale(m_wDecimals);
    slots.arValue.resize(wCount);
    slots.arY.resize(wCount);
    // Every slot is marked as filled, since bars without a result never became items. Slot i
    // therefore matches item i of m_pRecords, which ShowTip relies on.
    slots.arHasValue.assign(wCount, 1);
    for (int i = 0; i < wCount; i++)
    {
        slots.arValue[i] = pItems[i].m_fValue / S;
        slots.arY[i] = ValueY(slots.arValue[i]);
    }
    return TRUE;
}

void CAddOrSubtractChart::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    LineSlots slots;
    LineSegmentPoints points = Points();
    if (ItemSlots(slots))
        Gf_DrawWholeLine(this, pDC, pRect, points, slots);
}

void CAddOrSubtractChart::DrawSegment(CDC* pDC, float x, int y, int nDirection, BOOL bErase)
{
    LineSegmentPoints points = Points();
    Gf_DrawLineSegment(this, pDC, points, x, y, nDirection, bErase);
}

void CAddOrSubtractChart::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    // The record is a bare float here: the pending value handed out by UpdateNewestRecord, already
    // a price. The offset is in stored units and must be scaled before the two are added. It moves
    // only the point's height, not the value passed along.
    const float fValue = *(const float*)pRecord;
    const float fOffset = m_byScaleMode != SCALE_LINEAR ? m_fOverlayOffset / PriceScale(m_wDecimals) : 0.0f;
    LineSegmentPoints points = Points();
    Gf_DrawNewestLinePoint(this, pDC, points, x, ValueY(fValue + fOffset), fValue, nFlag);
}

void CAddOrSubtractChart::DrawHighlight(CDC* pDC)
{
    LineSlots slots;
    if (pDC != NULL && ItemSlots(slots))
        Gf_DrawLineMarks(this, pDC, slots);
}

// ---- Texts and tips ---------------------------------------------------------------------------------

void CAddOrSubtractChart::GetValueText(CTime* pTime, CString* pText)
{
    if (m_pPane == NULL || pText == NULL || m_pRecords == NULL)
        return;
    // The cursor bar counts from the left of the visible window, so it indexes m_pRecords and not
    // the cache.
    const int i = m_pPane->m_nCursorBar;
    if (i < 0 || i >= m_iCurrentScreenDataCount)
        return;
    const ResultItem* pItems = (const ResultItem*)m_pRecords;
    pText->Format("(%.2f)", pItems[i].m_fValue / (double)PriceScale(m_wDecimals));
}

void CAddOrSubtractChart::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags)
{
    // The returned pointers refer to static storage that the next call reuses. When there is no
    // item at the position, the caller's pointers are left unchanged.
    static double s_fValue[1];
    static const BYTE s_byKinds[2] = {6, 0};
    if (ppText == NULL || ppValues == NULL || ppFlags == NULL || m_pPane == NULL)
        return;
    // The item at the position asked (positions count items; -1 the newest cached).
    const long long nIndex = (long long)m_nItemCount - 1 - ((long long)m_nNewestItemPos - nPos);
    // With 200 items, position -3 gives 199 - (-1 + 3) = 197, the third newest item.
    if (m_pItems == NULL || nIndex < 0 || nIndex >= (long long)m_nItemCount)
        return;
    const ResultItem& item = m_pItems[nIndex];
    s_fValue[0] = item.m_fValue / (double)PriceScale(m_wDecimals);
    *ppText = FormatBarTime(CTime::FromTime32(item.m_time), m_pPane->m_nPeriod);
    *ppValues = s_fValue;
    *ppFlags = s_byKinds;
}

void CAddOrSubtractChart::GetTipText(CString& strText, ResultItem item)
{
    const ArithmeticTexts* pTexts = TextsOf(m_wGraphType);
    CAddOrSubtractChart* pSecond = SecondChart();
    if (pTexts == NULL || pSecond == NULL || GpGoodsManager == NULL || m_pPane == NULL)
        return;
    const CGoodsMainInfo* pFirst = GpGoodsManager->GetGoodsMainInfo(m_pPane->m_wGoodsId);
    const CGoodsMainInfo* pOther = GpGoodsManager->GetGoodsMainInfo(pSecond->m_wOverlayGoodsId);
    if (pFirst == NULL || pOther == NULL)
        return;
    // The names are fixed-size arrays that need not end in a zero. One extra zeroed byte in each
    // copy ends the string even when a name fills its array.
    char szFirst[sizeof(pFirst->m_szName) + 1] = {}, szSecond[sizeof(pOther->m_szName) + 1] = {};
    memcpy(szFirst, pFirst->m_szName, sizeof(pFirst->m_szName));
    memcpy(szSecond, pOther->m_szName, sizeof(pOther->m_szName));
    const long long nDivisor = Gf_PowerOfTen(m_wDecimals);
    const BOOL bDay = m_pPane->m_nPeriod >= 1440;
    CString strFormat = pTexts->pszHead;
    // The format grows in pieces and must match the arguments below: two names, then three date
    // numbers for day bars or five numbers with the time for shorter ones, then the value as a
    // double.
    strFormat += bDay ? "\n%4d/%d/%d\n" : "\n%4d/%d/%d/%d:%02d\n";
    strFormat += pTexts->pszLabel;
    strFormat += TipNumberFormat(m_wDecimals <= 8 ? nDivisor : 0);
    const CTime t = CTime::FromTime32(item.m_time);
    const double v = item.m_fValue / (double)nDivisor;
    if (bDay)
        strText.Format(strFormat, szFirst, szSecond, t.GetYear(), t.GetMonth(), t.GetDay(), v);
    else
        strText.Format(strFormat, szFirst, szSecond, t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(),
                       t.GetMinute(), v);
}

BOOL CAddOrSubtractChart::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    LineSlots slots;
    if (!ItemSlots(slots))
        return FALSE;
    // The callback builds the text for one slot from the item with the same index, which holds
    // because ItemSlots makes one slot per item.
    return ShowLineTip(point, slots,
                       [&](int i) {
                           CString strText;
                           GetTipText(strText, ((const ResultItem*)m_pRecords)[i]);
                           return strText;
                       },
                       s_ptLastTip);
}

// ---- Live updates -----------------------------------------------------------------------------------

CPeriodRecord* CAddOrSubtractChart::GetLiveRecord(int nRecordType, int* pnNewBar, WORD wGoodsId)
{
    // Every call returns this one static record, so a caller must copy it before calling again.
    // The copy also keeps the adjustments below out of the data manager's own record.
    static CPeriodRecord s_record;
    int bNewBar = 0;
    if (GpGraphDataMgr == NULL)
        return NULL;
    const CPeriodRecord* pNewest = (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(&bNewBar, wGoodsId, GetPeriod());
    if (pnNewBar != NULL)
        *pnNewBar = bNewBar;
    if (pNewest == NULL)
        return NULL;
    s_record = *pNewest;
    // An overlay chart takes the record at that time through the range query with its pane instead
    // of the newest record itself.
    if (m_chOverlayIndex != -1)
    {
        int nFound = 1;
        const CTime t = s_record.GetTime();
        const CPeriodRecord* pAt =
            (const CPeriodRecord*)GpGraphDataMgr->GetTimeRangeDataEx(wGoodsId, GetPeriod(), t, t, &nFound, m_pPane);
        if (pAt == NULL || nFound < 1)
            return NULL; // no record at that time: no live record
        s_record = pAt[0];
    }
    // The adjustment starts at the time of the first visible item, which Draw has set.
    if (m_pPane != NULL && m_pPane->m_byPowerMode != 0)
        AdjustPowerData(&s_record, 1, m_tmAdjustFrom, s_record.GetTime());
    if (m_byScaleMode != SCALE_LINEAR)
    {
        // All four prices move by the same whole number of stored units; a fraction of the offset
        // is cut off.
        const int nOffset = (int)m_fOverlayOffset;
        s_record.m_nOpen += nOffset;
        s_record.m_nHigh += nOffset;
        s_record.m_nLow += nOffset;
        s_record.m_nClose += nOffset;
    }
    return &s_record;
}

BOOL CAddOrSubtractChart::SecondLiveRecord(const CPeriodRecord& first, CPeriodRecord* pSecondRecord)
{
    CAddOrSubtractChart* pSecond = SecondChart();
    if (pSecond == NULL || m_pPane == NULL)
        return FALSE;
    // The live handlers scale the second price with this value right after the call, so it is
    // refreshed first.
    pSecond->m_wDecimals = pSecond->GetDecimals();
    WORD wCount = 10;
    const CTime timeTo = CTime::FromTime32(first.m_time + BarSeconds(m_pPane->m_nPeriod));
    const CPeriodRecord* pRecords = (const CPeriodRecord*)pSecond->GetTimeRangeData(first.GetTime(), timeTo, &wCount);
    // Bars are matched by rounded time, as in GetItems, so a live point pairs the same bars that a
    // cached one would.
    const CTime T = Rounded(first.m_time);
    for (int i = 0; pRecords != NULL && i < wCount; i++)
        if (!pRecords[i].m_byInvalid && Rounded(pRecords[i].m_time) == T)
        {
            *pSecondRecord = pRecords[i];
            return TRUE;
        }
    // No bar of the second goods at that time: its newest record.
    CPeriodRecord* pNewest = GetLiveRecord(0, NULL, pSecond->GetGoodsId());
    if (pNewest == NULL)
        return FALSE;
    *pSecondRecord = *pNewest;
    return TRUE;
}

// Has a value to give only while a live handler has set the pending flag; at other times, and for
// an overlay, the answer is NULL. The range is widened, never narrowed, to take in the value, and
// the pointer returned leads to a float that DrawRecord can read.
void* CAddOrSubtractChart::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin,
                                              WORD wGoodsId)
{
    if (m_chOverlayIndex != -1 || !m_bPendingValue)
        return NULL;
    if (m_fPendingValue > *pfMax)
        *pfMax = m_fPendingValue;
    if (m_fPendingValue < *pfMin)
        *pfMin = m_fPendingValue;
    return &m_fPendingValue;
}

int CAddOrSubtractChart::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    // Only updates of the pane's own goods are handled, and only by the main chart. A change of
    // the second goods is picked up with the next update of the first.
    if (m_pPane == NULL || wGoodsId != m_pPane->m_wGoodsId || m_chOverlayIndex != -1)
        return 0;
    int bNewBar = 0;
    const CPeriodRecord* pLive = GetLiveRecord(nRecordType, &bNewBar, wGoodsId);
    if (pLive == NULL)
        return 0;
    // This copy is essential: SecondLiveRecord may call GetLiveRecord again, which overwrites the
    // static record pLive points to.
    const CPeriodRecord first = *pLive;
    CAddOrSubtractChart* pSecond = SecondChart();
    CPeriodRecord second;
    // Only the start of a new bar is handled here; OnRealTimeData2 takes changes within the
    // current bar.
    if (pSecond == NULL || !SecondLiveRecord(first, &second) || bNewBar != 1)
        return 0;
    float fResult;
    if (!CalcStoredResult(first.m_nClose, second.m_nClose, m_wDecimals, pSecond->m_wDecimals, &fResult))
        return 0;
    const int nHeld = m_iCurrentScreenDataCount > 0 ? m_iCurrentScreenDataCount : 0;
    // The window grows by one item, and a failed realloc leaves the old list and its count valid.
    // Only the visible list is extended here, not the cache.
    ResultItem* pGrown = (ResultItem*)realloc(m_pRecords, (size_t)(nHeld + 1) * sizeof(ResultItem));
    if (pGrown == NULL)
        return 0;
    pGrown[nHeld] = {first.m_time, fResult};
    m_pRecords = (CPeriodRecord*)pGrown;
    m_iCurrentScreenDataCount = nHeld + 1;
    // The list item keeps stored units, while the pending value is a price, because
    // UpdateNewestRecord compares it with the range in prices.
    m_fPendingValue = fResult / PriceScale(m_wDecimals);
    m_bPendingValue = TRUE;
    const int nResult = TakeNewestRecord(nRecordType, pData, wGoodsId, TRUE);
    // The flag must be cleared again, or a later UpdateNewestRecord call would hand out this old
    // value.
    m_bPendingValue = FALSE;
    return nResult;
}

int CAddOrSubtractChart::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    if (m_pPane == NULL || wGoodsId != m_pPane->m_wGoodsId || m_chOverlayIndex != -1)
        return 0;
    // A range reaching 0 or below (a subtraction gone negative) takes no live change.
    if (!(m_fMinValue > 1e-8f) || !(m_fMaxValue > 1e-8f))
        return 0;
    int bNewBar = 0;
    const CPeriodRecord* pLive = GetLiveRecord(nRecordType, &bNewBar, wGoodsId);
    if (pLive == NULL)
        return 0;
    const CPeriodRecord first = *pLive;
    CAddOrSubtractChart* pSecond = SecondChart();
    CPeriodRecord second;
    // A new bar is left to OnRealTimeData, so each update changes the line through one of the two
    // handlers.
    if (pSecond == NULL || bNewBar == 1 || !SecondLiveRecord(first, &second))
        return 0;
    float fResult;
    // Both closes are turned into prices first, each by its own goods' scale, so the result goes
    // into the pending value without the division OnRealTimeData needs.
    if (!CalcLiveResult(first.m_nClose / PriceScale(m_wDecimals), second.m_nClose / PriceScale(pSecond->m_wDecimals),
                        &fResult))
        return 0;
    m_fPendingValue = fResult;
    m_bPendingValue = TRUE;
    const int nResult = TakeNewestRecord(nRecordType, pData, wGoodsId, FALSE);
    m_bPendingValue = FALSE;
    return nResult;
}
