// CGraph: the visible window, the value range and its scale, the conversions
// between values and logical coordinates, the step of the value axis and the
// scrolling commands.
#include "Graph.h"

#include "GraphPane.h"

#include <limits.h>
#include <math.h>

namespace
{
// A conversion offset as a y: raised to 1 when below (also NaN), and held
// below the no-value y 0x80000000 when it would pass the 32-bit range.
int OffsetToY(int nBottom, double t)
{
    if (!(t >= 1.0))
        t = 1.0;
    double y = (double)nBottom + floor(t);
    if (y > (double)INT_MAX)
        return INT_MAX;
    return (int)y;
}
} // namespace

// Rounds a raw axis step to its leading digit, halves upwards: 37 gives 40 and 250 gives 300.
// Small values go to 1, 5 or 10, and NaN also gives 1.
int Gf_RoundStepValue(float x)
{
    if (!(x >= 1.0f))
        return 1;
    if (x < 5.0f)
        return 5;
    if (x < 10.0f)
        return 10;
    if (x > 100000000.0f)
        return 1000000000;
    int i = 2;
    long long nPower = 100;
    // Ends with nPower as the first power of ten not below x, so p is the unit of the leading
    // digit. For 250 nPower is 1000 and p is 100, and (250 + 50) / 100 * 100 is 300.
    while (i < 8 && x > (float)nPower)
    {
        i++;
        nPower *= 10;
    }
    long long p = nPower / 10;
    long long n = (long long)x;
    return (int)((n + p / 2) / p * p);
}

// Settles the bar width, the window, the records and the value range, in that order, since each
// needs the one before. Returns the records of the window, or NULL when there are none; the range
// is then left as it was.
void* CGraph::CalcLayout()
{
    // A bar count below 1 counts as 1.
    int n = GetVisibleBarCount();
    if (n < 1)
        n = 1;
    m_fBarWidth = (float)m_rectPlot.Width() / (float)n;

    // Indexes count back from the newest record at -1, so a first index above the last means that
    // no window has been set. With 100 bars, 102 * 9 / 10 = 91 records are asked for, which leaves
    // space free at the right.
    if (m_bFollowNewest && m_nLastIndex == -1 && m_nFirstIndex > m_nLastIndex)
    {
        n = (n + 2) * 9 / 10;
        if (n < 2)
            n = 2;
        m_nLastIndex = -1;
    }
    else if (m_bFollowNewest)
    {
        // The last index follows from the first but stops at -1. With n at 100, a first index of
        // -60 gives -1 and 60 records. The 64-bit sum cannot overflow.
        long long nLast = (long long)m_nFirstIndex + n;
        m_nLastIndex = nLast < -1 ? (int)nLast : -1;
        n = m_nLastIndex - m_nFirstIndex + 1;
    }
    else
        n = m_nLastIndex - m_nFirstIndex + 1;

    m_wDecimals = GetDecimals();
    if (n <= 0)
        return NULL;
    WORD wCount = (WORD)(n > 0xFFFF ? 0xFFFF : n);
    void* pRecords = GetPeriodData(&m_nLastIndex, &wCount);
    if (pRecords == NULL || wCount == 0)
        return NULL;
    // GetPeriodData gets the last index and the count by address, so the first index is worked out
    // again from what came back.
    m_nFirstIndex = m_nLastIndex - wCount + 1;

    int nPeriod = GetPeriod();
    if (m_bRecalcRange)
    {
        m_bRecalcRange = 0;
        m_fMaxValue = 0.0f;
        m_fMinValue = GRAPH_EMPTY_MIN;
        ReadData(pRecords, wCount, nPeriod, &m_fMaxValue, &m_fMinValue);
    }
    else
    {
        // Without the recalculation flag the visible records can only widen the held range.
        // ScrollBars sets the flag so that a moved window starts afresh.
        float fMax = 0.0f, fMin = GRAPH_EMPTY_MIN;
        ReadData(pRecords, wCount, nPeriod, &fMax, &fMin);
        if (fMax > m_fMaxValue)
            m_fMaxValue = fMax;
        if (fMin < m_fMinValue)
            m_fMinValue = fMin;
    }
    // An almost flat range is spread, 10 to 10 becoming 11 to 9, so that ValueToY has a range to
    // divide by.
    if (m_fMaxValue - m_fMinValue < 0.00001f)
    {
        m_fMaxValue *= 1.1f;
        m_fMinValue *= 0.9f;
    }
    // Zooms about the middle of the range: at zoom 2, 10 to 20 becomes 12.5 to 17.5.
    if (Gf_IsPriceChartType(m_wGraphType) && m_pPane != NULL && m_pPane->m_fValueZoom > 0.0f)
    {
        float z = m_pPane->m_fValueZoom;
        float d = (m_fMaxValue - m_fMinValue) / z;
        float fMid = m_fMaxValue - (m_fMaxValue - m_fMinValue) / 2;
        m_fMaxValue = fMid + d / 2;
        m_fMinValue = fMid - d / 2;
    }
    float fRange = m_fMaxValue - m_fMinValue;
    m_fMaxGraphValue = m_fMaxValue + fRange / 30;
    m_fMinGraphValue = m_fMinValue - fRange / 80;
    // The lower margin can push a positive minimum below zero: 1 to 101 starts at 1 - 1.25 =
    // -0.25. Logarithms are impossible there, so the scale turns linear and stays so.
    if (m_byScaleMode == SCALE_LOG && (m_fMaxGraphValue <= 0.0f || m_fMinGraphValue <= 0.0f))
        m_byScaleMode = SCALE_LINEAR;
    return pRecords;
}

// Bit 1 of nParts writes x and bit 2 writes y; a coordinate not asked for keeps its old value.
void CGraph::ValueToY(const AnalysisPoint* pSrc, POINT* pDst, int nCount, int nParts)
{
    if (pSrc == NULL || pDst == NULL)
        return;
    int nHeight = m_rectPlot.top - m_rectPlot.bottom;
    if (m_byScaleMode == SCALE_LOG && (m_fMaxGraphValue <= 0.0f || m_fMinGraphValue <= 0.0f))
        m_byScaleMode = SCALE_LINEAR;
    BOOL bLog = m_byScaleMode == SCALE_LOG;
    float k = 0.0f, fLogMin = 0.0f;
    if (bLog)
    {
        fLogMin = logf(m_fMinGraphValue);
        float fLogRange = logf(m_fMaxGraphValue) - fLogMin;
        if (fabsf(fLogRange) > 0.0000001f)
            k = (float)nHeight / fLogRange;
    }
    else
    {
        float fRange = m_fMaxGraphValue - m_fMinGraphValue;
        // For a range too small to divide by, k stays 0 and values land just above the plot's
        // bottom.
        if (fabsf(fRange) > 0.00001f)
            k = (float)nHeight / fRange;
    }
    for (int i = 0; i < nCount; i++)
    {
        if (nParts & 1)
        {
            // The first visible bar falls on the plot's left edge, and fractions are cut: three
            // bars further at a width of 7.5 is 22, not 22.5.
            float fOffset = (float)(pSrc[i].m_nPosition - m_nFirstIndex) * m_fBarWidth;
            double x = (double)m_rectPlot.left + trunc((double)fOffset);
            pDst[i].x = x > INT_MAX ? INT_MAX : (x < -INT_MAX ? -INT_MAX : (int)x);
        }
        if (nParts & 2)
        {
            float fValue = pSrc[i].m_fValue;
            if (fValue == GRAPH_NO_VALUE)
                pDst[i].y = GRAPH_NO_Y;
            else if (bLog)
                // ln of 0 or less has no place on the scale: the bottom.
                pDst[i].y = fValue <= 0.0f ? m_rectPlot.bottom + 1
                                           : OffsetToY(m_rectPlot.bottom, (logf(fValue) - fLogMin) * k + 0.5f);
            else
                pDst[i].y = OffsetToY(m_rectPlot.bottom, (fValue - m_fMinGraphValue) * k + 0.5f);
        }
    }
}

// The inverse of ValueToY. It writes nothing to pDst when the plot or the bar width is zero, as
// both are divisors.
void CGraph::YToValue(const POINT* pSrc, AnalysisPoint* pDst, int nCount, int nUnused)
{
    int nHeight = m_rectPlot.top - m_rectPlot.bottom;
    if (pSrc == NULL || pDst == NULL || m_rectPlot.Width() == 0 || nHeight == 0 || m_fBarWidth == 0.0f)
        return;
    if (m_byScaleMode == SCALE_LOG && (m_fMaxGraphValue <= 0.0f || m_fMinGraphValue <= 0.0f))
        m_byScaleMode = SCALE_LINEAR;
    for (int i = 0; i < nCount; i++)
    {
        // The bar offset is rounded before the (negative) first index is added.
        double fOffset = (double)(pSrc[i].x - m_rectPlot.left) / m_fBarWidth;
        // Takes the nearest bar: at a width of 8, an offset of 21 gives bar 3 and 19 gives bar 2.
        // With floor, points left of the plot get earlier bars: -6 gives -1, where a plain cast
        // would give 0.
        pDst[i].m_nPosition = m_nFirstIndex + (int)floor(fOffset + 0.5);
        if (pSrc[i].y == GRAPH_NO_Y)
        {
            pDst[i].m_fValue = GRAPH_NO_VALUE;
            continue;
        }
        float fRise = (float)(pSrc[i].y - m_rectPlot.bottom);
        if (m_byScaleMode == SCALE_LOG)
        {
            float fLogMin = logf(m_fMinGraphValue);
            float fLogMax = logf(m_fMaxGraphValue);
            // Interpolates between the logarithms, so half the height between 10 and 1000 is 100.
            pDst[i].m_fValue = expf(fLogMin + fRise * (fLogMax - fLogMin) / nHeight);
        }
        else
            pDst[i].m_fValue = m_fMinGraphValue + fRise * (m_fMaxGraphValue - m_fMinGraphValue) / nHeight;
    }
}

// Takes the smaller of two steps: one that leaves about two text heights per line, and one near
// half the range. For 10 to 20 with 2 decimals and room for 20 lines, a is 100 and b is 600, so
// the step is 1.00.
float CGraph::GetScaleStep(float fMax, float fMin, int nTextHeight)
{
    float s = (float)Gf_PowerOfTen(m_wDecimals);
    float r = (fMax - fMin) * s;
    int nLines = nTextHeight > 0 ? (m_rectPlot.top - m_rectPlot.bottom) / nTextHeight : 0;
    if (nLines < 1)
        nLines = 1;
    int a = Gf_RoundStepValue(2 * r / nLines);
    int b = Gf_RoundStepValue((fMax - fMin + 1) / 2 * s);
    return (float)(a < b ? a : b) / s;
}

void CGraph::ScrollTo(int nUnused, int nBars)
{
    // Fills nine tenths of the bars: with the last index at -1, 100 bars put the first at -91.
    m_nFirstIndex = m_nLastIndex - nBars * 9 / 10;
    SyncOverlayWindow();
}

void CGraph::SyncOverlayWindow()
{
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
    {
        if (CGraph* pOverlay = (CGraph*)m_arrOverlays[i])
        {
            pOverlay->m_nFirstIndex = m_nFirstIndex;
            pOverlay->m_nLastIndex = m_nLastIndex;
        }
    }
}

// Commands 0 and 2 go back, 1 and 3 forward; 0 and 1 move by a third of the bars, 2 and 3 by all
// of them. TRUE means that the window has moved.
BOOL CGraph::ScrollBars(int nCommand)
{
    if (m_pPane == NULL || m_pPane->m_wGoodsId == 0xFFFF || nCommand < 0 || nCommand > 3)
        return FALSE;
    int nCount = m_pPane->m_nBarCount;
    int nStep = (int)((float)nCount * (nCommand <= 1 ? 1.0f / 3.0f : 1.0f));
    if (nStep <= 1)
        nStep = 2;
    BOOL bForward = nCommand == 1 || nCommand == 3;
    if (bForward)
    {
        // Refuses to go on once the newest record is in view and fewer than seven eighths of the
        // bars are filled, for instance under 70 of 80.
        if (m_nLastIndex == -1 && m_nLastIndex - m_nFirstIndex + 1 < nCount * 7 / 8)
            return FALSE;
        m_nFirstIndex += nStep;
    }
    else
    {
        int nPos = m_nFirstIndex - 1;
        WORD wCount = 1;
        // Asks for the one record before the window. If none comes, or the position is moved back
        // to the first index, the oldest record is already shown and nothing changes.
        if (GetPeriodData(&nPos, &wCount) == NULL || wCount == 0 || nPos == m_nFirstIndex)
            return FALSE;
        m_nFirstIndex -= nStep;
    }
    if (m_nFirstIndex > -1)
        m_nFirstIndex = -1;
    // Limits the distance between the two indexes to 2000, since going back moves only the first
    // one. The subtraction is done in 64 bits to avoid overflow.
    if ((long long)m_nLastIndex - m_nFirstIndex >= 2000)
        m_nLastIndex = m_nFirstIndex + 2000;
    SyncOverlayWindow();
    m_bRecalcRange = 1;
    return TRUE;
}
