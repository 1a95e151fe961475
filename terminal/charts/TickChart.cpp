// CTickChart: the tick price line, its range, live segment, texts and tip.
#include "TickChart.h"

#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "TimeHelpers.h"

#include <stdio.h>

// Draws the prices of the visible ticks as one connected line and extends it as ticks arrive.
// PrepareTicks does the work common to DrawPureGraph and ShowTip: it fetches the ticks, scales the
// prices, computes the points and picks the start, so the hit test follows the same segments as
// the drawing. DrawPureGraph leaves the line's end in m_xLastTick and m_yLastTick, and DrawRecord
// continues from there with the {hhmm, price} pair that UpdateNewestRecord supplies. A price of 0
// marks a tick without a price, and the line passes over it.
IMPLEMENT_SERIAL(CTickChart, CGraph, 0)

CPoint CTickChart::s_ptLastTip(0, 0);

namespace
{
// Indexed by the number of decimals, 0 to 5; GetValueText checks the bound before using it.
const char* const kPriceFormats[6] = {"%s %.0f", "%s %.1f", "%s %.2f", "%s %.3f", "%s %.4f", "%s %.5f"};
} // namespace

CTickChart::CTickChart() : m_xLastTick(0), m_yLastTick(0)
{
    m_wDecimals = 0;
    m_wGraphType = GRAPH_TICK;
}

CTickChart::CTickChart(const CRect& rect, CGraphPane* pPane) : CGraph(rect, pPane), m_xLastTick(0), m_yLastTick(0)
{
    m_wDecimals = 0;
    m_wGraphType = GRAPH_TICK;
}

CTickChart::~CTickChart() {}

void CTickChart::Serialize(CArchive& ar)
{
    CGraph::Serialize(ar);
}

CString CTickChart::GetGraphName()
{
    return "走势图";
}

const char* CTickChart::GetLegendText(int* pnLength)
{
    if (pnLength != NULL)
        *pnLength = 1;
    return "成交价";
}

void CTickChart::ReadData(void* pRecords, WORD wCount, int, float* pfMax, float* pfMin)
{
    // Two decimals are assumed while the goods have no live item.
    int nDecimals = 2;
    CGoodsPriceExItem* pItem =
        GpGoodsPriceManager != NULL && m_pPane != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(GetGoodsId()) : NULL;
    if (pItem != NULL)
        nDecimals = pItem->m_PriceItem.m_byDecimals;
    // The limits are brought to the ticks' integer units for the comparison and divided back
    // afterwards. With 2 decimals a limit of 123.45 is compared as 12345.
    const float fScale = (float)Gf_PowerOfTen(nDecimals);
    *pfMax *= fScale;
    *pfMin *= fScale;
    const CTickRecord* p = (const CTickRecord*)pRecords;
    BOOL bFirst = TRUE;
    for (int i = 0; p != NULL && i < wCount; i++)
    {
        // A skipped tick stays out of the range; the cache's record is left as it is
        // (other panes read the same ticks).
        if (p[i].m_byInvalid)
            continue;
        const float v = (float)p[i].m_nPrice;
        if (v > *pfMax)
            *pfMax = v;
        if (v < *pfMin)
            *pfMin = v;
        if (bFirst)
        {
            // The base value is the first tick that isn't skipped, in price units.
            m_fBaseValue = v / fScale;
            bFirst = FALSE;
        }
    }
    *pfMax /= fScale;
    *pfMin /= fScale;
    if (*pfMin < 0.0f)
        *pfMin = 0.0f;
    *pfMax += (*pfMax - *pfMin) / 30;
}

// Expects a fresh pass: the arrays allocated here are freed by its destructor, and older pointers
// in it would be overwritten. m_nFirstIndex may have moved even when FALSE is returned.
BOOL CTickChart::PrepareTicks(TickPass& pass)
{
    if (m_nLastIndex < m_nFirstIndex)
        return FALSE;
    // The visible ticks plus one before them, so element i of the pass stands for position
    // m_nFirstIndex - 1 + i.
    const int nAsked = m_nLastIndex - m_nFirstIndex + 2;
    int nLast = m_nLastIndex;
    WORD wCount = (WORD)(nAsked > 0xFFFF ? 0xFFFF : nAsked);
    const CTickRecord* pTicks = (const CTickRecord*)GetPeriodData(&nLast, &wCount);
    if (pTicks == NULL || wCount == 0)
        return FALSE;
    // If first is -10 and last is -1, 11 ticks are asked for. When only 8 come, first moves by 3
    // to -7, which again makes 7 visible ticks and one before.
    m_nFirstIndex += nAsked - wCount;
    // Visible positions are negative here, and equal limits leave no height to scale prices into.
    if (m_nFirstIndex >= 0 || m_fMaxValue == m_fMinValue)
        return FALSE;

    const int n = wCount;
    pass.nCount = n;
    pass.pfPrices = new float[n];
    pass.pPoints = new POINT[n];
    const float fScale = (float)Gf_PowerOfTen(m_wDecimals);
    AnalysisPoint* pValues = new AnalysisPoint[n];
    for (int i = 0; i < n; i++)
    {
        // The chart's own pass leaves a skipped tick out (no price), the record unchanged.
        const INT32 nPrice = pTicks[i].m_byInvalid ? 0 : pTicks[i].m_nPrice;
        pass.pfPrices[i] = nPrice > 0 ? (float)nPrice / fScale : 0.0f;
        pValues[i].m_fValue = pass.pfPrices[i];
    }
    ValueToY(pValues, pass.pPoints, n, 2);
    delete[] pValues;
    // Elements 0 and 1 both lie on the left edge, as element 0 is the tick before the visible
    // range; element 3 lies two bar widths further right.
    for (int i = 0; i < n; i++)
        pass.pPoints[i].x = (int)((float)m_rectPlot.left + (float)(i < 1 ? 0 : i - 1) * m_fBarWidth);

    // No tick before the first visible one: the line starts at that one.
    int nBefore = m_nFirstIndex - 1;
    WORD wOne = 1;
    const void* pBefore = GetPeriodData(&nBefore, &wOne);
    // Element 0 counts as the tick before only if the lookup finds one at an earlier position. The
    // loop below can run nStart up to n when no tick has a price, so callers compare it with
    // nCount before using the point.
    pass.nStart = (pBefore == NULL || wOne == 0 || nBefore == m_nFirstIndex) ? 1 : 0;
    // A start without a price (skipped) moves to the next tick that has one.
    while (pass.nStart < n && pass.pfPrices[pass.nStart] <= 0.0f)
        pass.nStart++;
    return TRUE;
}

// Starts at the DC's current position, which the caller must have set. Without a price that
// position stays put, so the next segment bridges the gap.
void CTickChart::DrawTickSegment(CDC* pDC, int x, int y, float fPrice)
{
    if (fPrice <= 0.0f)
        return;
    CPen pen(PS_SOLID, 0, pDC->IsPrinting() ? RGB(0, 0, 0) : m_crLine[0]);
    CPen* pOldPen = pDC->SelectObject(&pen);
    pDC->LineTo(x, y);
    pDC->SelectObject(pOldPen);
}

void CTickChart::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    if (pDC == NULL)
        return;
    TickPass pass;
    if (!PrepareTicks(pass))
        return;
    int nSaved = pDC->SaveDC();
    CRect rectClip = m_rectPlot;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    if (pass.nStart < pass.nCount)
    {
        POINT pt = pass.pPoints[pass.nStart];
        // The line begins at the left edge even if the first priced tick lies further in.
        pt.x = m_rectPlot.left;
        pDC->MoveTo(pt.x, pt.y);
        m_xLastTick = pt.x;
        m_yLastTick = pt.y;
        // Starts at 2 at the earliest, because element 1 shares the left edge with element 0 and a
        // segment to it would have no width.
        for (int i = pass.nStart + 1 < 2 ? 2 : pass.nStart + 1; i < pass.nCount; i++)
        {
            if (pass.pfPrices[i] <= 0.0f)
                continue;
            DrawTickSegment(pDC, pass.pPoints[i].x, pass.pPoints[i].y, pass.pfPrices[i]);
            m_xLastTick = pass.pPoints[i].x;
            m_yLastTick = pass.pPoints[i].y;
        }
    }
    // Restoring the DC also brings back its old current position, which is why the line's end is
    // kept in the members.
    pDC->RestoreDC(nSaved);
}

// Ignores the record passed in and reads the newest tick from the data manager. The pair is
// static, so the next call on any tick chart overwrites it.
void* CTickChart::UpdateNewestRecord(int, void*, float* pfMax, float* pfMin, WORD)
{
    static float s_fValues[2];
    if (GpGraphDataMgr == NULL || m_pPane == NULL)
        return NULL;
    const CTickRecord* pTick = (const CTickRecord*)GpGraphDataMgr->GetLastRecord(NULL, GetGoodsId(), GetPeriod());
    if (pTick == NULL)
        return NULL;
    BEIJING_TIME_FIELDS t;
    Gf_SplitBeijingTime(pTick->m_time, t);
    s_fValues[0] = (float)(t.nHour * 100 + t.nMinute);
    const INT32 nPrice = pTick->m_byInvalid ? 0 : pTick->m_nPrice;
    s_fValues[1] = nPrice > 0 ? (float)nPrice / (float)Gf_PowerOfTen(m_wDecimals) : 0.0f;
    // A tick without a price leaves the range alone but is still returned; DrawRecord then drops
    // it.
    if (s_fValues[1] > 0.0f)
    {
        if (s_fValues[1] > *pfMax)
            *pfMax = s_fValues[1];
        else if (s_fValues[1] < *pfMin)
            *pfMin = s_fValues[1];
    }
    return s_fValues;
}

void CTickChart::DrawRecord(CDC* pDC, float x, void* pRecord, int)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    const float fPrice = ((const float*)pRecord)[1];
    if (fPrice <= 0.0f)
        return;
    const int y = ValueY(fPrice);
    pDC->MoveTo(m_xLastTick, m_yLastTick);
    DrawTickSegment(pDC, (int)x, y, fPrice);
    m_xLastTick = (int)x;
    m_yLastTick = y;
}

const CTickRecord* CTickChart::TickAt(int nPos)
{
    int nLast = nPos;
    WORD wCount = 1;
    const CTickRecord* pTick = (const CTickRecord*)GetPeriodData(&nLast, &wCount);
    // GetPeriodData can report another position than the one asked for; such a tick is refused, so
    // no text shows a neighbour's price.
    if (pTick == NULL || wCount == 0 || nLast != nPos || pTick->m_byInvalid)
        return NULL;
    return pTick;
}

// nPos counts from the first visible tick. The results point to static storage overwritten by the
// next call, and without a tick the caller's pointers are left untouched.
void CTickChart::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags)
{
    static char s_szTime[10];
    static double s_dPrice;
    static const BYTE s_byKinds[2] = {5, 0};
    const CTickRecord* pTick = TickAt(m_nFirstIndex + nPos);
    if (pTick == NULL)
        return;
    BEIJING_TIME_FIELDS t;
    Gf_SplitBeijingTime(pTick->m_time, t);
    // The remainders keep each field to two digits, so the text takes 8 characters plus the
    // terminator and fits the buffer.
    snprintf(s_szTime, sizeof(s_szTime), "%2d:%02d:%02d", t.nHour % 100, t.nMinute % 100, t.nSecond % 100);
    s_dPrice = (float)pTick->m_nPrice / (float)Gf_PowerOfTen(m_wDecimals);
    if (ppText != NULL)
        *ppText = s_szTime;
    if (ppValues != NULL)
        *ppValues = &s_dPrice;
    if (ppFlags != NULL)
        *ppFlags = s_byKinds;
}

void CTickChart::GetValueText(CTime*, CString* pText)
{
    if (m_pPane == NULL || pText == NULL)
        return;
    const CTickRecord* pTick = TickAt(m_nFirstIndex + m_pPane->m_nCursorBar);
    if (pTick == NULL)
        return;
    BEIJING_TIME_FIELDS t;
    Gf_SplitBeijingTime(pTick->m_time, t);
    char szTime[32];
    // Periods are in minutes: from 1440, a whole day, the date is shown instead of the time.
    if (GetPeriod() > 1439)
        snprintf(szTime, sizeof(szTime), "%02d/%02d/%02d", t.nYear % 100, t.nMonth, t.nDay);
    else
        snprintf(szTime, sizeof(szTime), "%02d:%02d", t.nHour, t.nMinute);
    const int nDecimals = GetDecimals();
    const float fPrice = (float)pTick->m_nPrice / (float)Gf_PowerOfTen(nDecimals);
    // The table ends at 5 decimals; a larger count falls back to two.
    pText->Format(nDecimals <= 5 ? kPriceFormats[nDecimals] : "%s %.2f", szTime, (double)fPrice);
}

BOOL CTickChart::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    TickPass pass;
    if (!PrepareTicks(pass))
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    if (pass.nStart >= pass.nCount)
        return FALSE;
    POINT ptFrom = pass.pPoints[pass.nStart];
    // Same start and same loop bounds as in DrawPureGraph; a change to one has to be made in the
    // other.
    ptFrom.x = m_rectPlot.left;
    for (int i = pass.nStart + 1 < 2 ? 2 : pass.nStart + 1; i < pass.nCount; i++)
    {
        if (pass.pfPrices[i] <= 0.0f)
            continue;
        const POINT ptTo = pass.pPoints[i];
        if (IsNearLine(ptLogical.x, ptLogical.y, ptFrom.x, ptFrom.y, ptTo.x, ptTo.y, FALSE))
        {
            CPoint ptScreen;
            if (WantTip(point, s_ptLastTip, &ptScreen))
            {
                POINT ptValue = ptLogical;
                AnalysisPoint value;
                // The tip shows the price at the pointer's height on the line, not the price of
                // the nearest tick.
                YToValue(&ptValue, &value, 1, 0);
                CString strText;
                strText.Format(" Tick:%.2f", (double)value.m_fValue);
                PutTip(ptScreen, strText, s_ptLastTip);
            }
            return TRUE;
        }
        // Moves on only past priced ticks, so the tested segment spans skipped ones just as the
        // drawn one does.
        ptFrom = ptTo;
    }
    return FALSE;
}
