// CKChart: the outer drawing of the period price charts (window of records,
// the held copy, ex-rights, overlaid goods aligned by time, margins, the value
// range shared with the overlays, axes, cursor bound, title), the K-line body
// with its highest and lowest labels, one bar, the highlight and the newest
// bar from live data.
#include "KChart.h"

#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "FormatHelpers.h"

#include <algorithm>
#include <math.h>
#include <memory>
#include <stdlib.h>
#include <string.h>

namespace
{
// The hover position of the pane while no bar is hovered.
const int kNoHoverBar = (int)0xFFFEFFFF;

// A period record time rounded to the period as the cache rounds it.
CTime RoundedTime(INT32 nTime, int nPeriod)
{
    // RoundTimeToPeriod works on the local time it is given. AlignOverlay passes both sides of its
    // comparisons through here, so two records of one bar compare equal even when their stored
    // times differ within the period.
    CTime time = CTime::FromTime32(nTime);
    CGraphDataMgr::RoundTimeToPeriod(nPeriod, time);
    return time;
}

// The record a goods lacks at a bar: the no-data flag, the bar's time, no prices.
CPeriodRecord Placeholder(INT32 nTime)
{
    // ReadData, IsDrawnRecord and DrawHighlight skip a record by its m_byInvalid, so a placeholder
    // keeps its place in the array, and with it the bar's index, without showing or moving the
    // range.
    CPeriodRecord record;
    record.m_time = nTime;
    record.m_byInvalid = 1;
    return record;
}

// A two-point polyline (its end point itself stays unpainted).
void Line(CDC* pDC, int x1, int y1, int x2, int y2)
{
    // A caller that wants the last point painted passes an end one unit further on: DrawBar gives
    // right + 1 for the line of a flat bar and yBottom - 1 for a thin body.
    POINT points[2] = {{x1, y1}, {x2, y2}};
    pDC->Polyline(points, 2);
}
} // namespace

// ---- Value range ----------------------------------------------------------------------------------

void CKChart::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    // The caller seeds *pfMax and *pfMin, as HeldRange does with 0 and GRAPH_EMPTY_MIN. They are
    // compared in the records' integer units and divided by the scale once, after the loop; then a
    // thirtieth of the range is added on top. With a scale of 100, a high of 1250 and a low of
    // 1190 give 12.50 and 11.90, and the maximum ends at 12.52. m_fBaseValue changes as a side
    // effect.
    const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
    float fScale = PriceScale(GetDecimals());
    BOOL bFirst = TRUE;
    for (int i = 0; p != NULL && i < wCount; i++)
    {
        if (p[i].m_byInvalid)
            continue;
        // A price below 0 counts as 0 here, so a negative low can pull the minimum down to 0 but
        // not below it.
        float h = (float)(p[i].m_nHigh > 0 ? p[i].m_nHigh : 0);
        float l = (float)(p[i].m_nLow > 0 ? p[i].m_nLow : 0);
        if (h > *pfMax)
            *pfMax = h;
        if (l < *pfMin)
            *pfMin = l;
        if (bFirst)
        {
            m_fBaseValue = p[0].m_nOpen / fScale;
            bFirst = FALSE;
        }
    }
    *pfMax /= fScale;
    *pfMin /= fScale;
    *pfMax += (*pfMax - *pfMin) / 30;
}

// ---- The outer drawing ----------------------------------------------------------------------------

void CKChart::AlignOverlay(CKChart* pChild, float fBaseOpen)
{
    // At least one record must be held, since the first and last are read at once; Draw calls this
    // just after filling m_pRecords. The child ends with exactly nCount records, one for each bar
    // of this chart, so the same index means the same bar in both and no time has to be compared
    // while drawing.
    const int nCount = m_iCurrentScreenDataCount;
    const CPeriodRecord& first = m_pRecords[0];
    const CPeriodRecord& last = m_pRecords[nCount - 1];
    pChild->m_wDecimals = GetDecimals();
    // The cache's range ends before its end time: the end is put past the
    // last bar (within one bar), so that the overlay's newest bar is there too.
    const int nPeriod = GetPeriod();
    // Periods are in minutes: 5 gives 300 seconds, 1440 gives 86400 and 10080 gives seven days. A
    // period of 43200 gives 30 days, which the end time below cuts to 20.
    long long nBarSeconds = nPeriod >= 1440 ? (long long)(nPeriod / 1440) * 86400 : (long long)nPeriod * 60;
    if (nBarSeconds < 1)
        nBarSeconds = 1;
    CTime timeEnd = CTime::FromTime32((INT32)(last.m_time + (nBarSeconds > 86400 * 20 ? 86400 * 20 : nBarSeconds)));
    // One record more than the bars is asked for, because the end time lies past the last bar. The
    // count stops at 0xFFFF, the most a WORD holds, and is read back as the number delivered.
    WORD wCopyCount = (WORD)(nCount < 0xFFFF ? nCount + 1 : 0xFFFF);
    const CPeriodRecord* pDelivered =
        (const CPeriodRecord*)pChild->GetTimeRangeData(first.GetTime(), timeEnd, &wCopyCount);
    int nCopy = pDelivered != NULL ? wCopyCount : 0;
    // The delivered records are not this method's to change or free, and AdjustPowerData rewrites
    // what it is given, so it works on a copy. If the copy cannot be made, nCopy becomes 0 and
    // each bar gets a placeholder.
    CPeriodRecord* pCopy = nCopy > 0 ? (CPeriodRecord*)malloc(nCopy * sizeof(CPeriodRecord)) : NULL;
    if (pCopy == NULL)
        nCopy = 0;
    else
        memcpy(pCopy, pDelivered, nCopy * sizeof(CPeriodRecord));
    pChild->m_nRecordPos = m_nLastIndex;
    if (nCopy > 0 && m_pPane->m_byPowerMode != 0)
        pChild->AdjustPowerData(pCopy, (WORD)nCopy, pCopy[0].GetTime(), pCopy[nCopy - 1].GetTime());

    free(pChild->m_pRecords);
    // The child's old array is freed first, so on failure the pointer is NULL and the count is set
    // to 0 with it; the two must agree for whoever reads the records next.
    pChild->m_pRecords = (CPeriodRecord*)malloc(nCount * sizeof(CPeriodRecord));
    if (pChild->m_pRecords == NULL)
    {
        pChild->m_iCurrentScreenDataCount = 0;
        free(pCopy);
        return;
    }
    pChild->m_iCurrentScreenDataCount = nCount;

    float fChildOpen = 0.0f;
    for (int j = 0; j < nCopy; j++)
        if (!pCopy[j].m_byInvalid)
        {
            // The offset puts the child's first valid open on this chart's first valid open, in
            // integer price units: opens of 1000 here and 250 there give 750. Without a valid
            // record the child's open counts as 0.
            fChildOpen = (float)pCopy[j].m_nOpen;
            break;
        }
    pChild->m_fOverlayOffset = fBaseOpen - fChildOpen;
    const int nOffset = (int)pChild->m_fOverlayOffset;

    for (int i = 0; i < nCount; i++)
    {
        CPeriodRecord& target = pChild->m_pRecords[i];
        if (m_pRecords[i].m_byInvalid || nCopy == 0)
        {
            target = Placeholder(m_pRecords[i].m_time);
            continue;
        }
        const CTime T = RoundedTime(m_pRecords[i].m_time, nPeriod);
        // The copy is in time order: start at the same index (or the last
        // record) and walk towards T until it is passed.
        int j = i < nCopy ? i : nCopy - 1;
        // The walk stops as soon as the time passes T, so a bar missing from the copy costs a few
        // steps and not a full search. With bars at 10:00, 10:05 and 10:10 and the 10:05 one
        // missing from the copy, the search for 10:05 starts at 10:10, steps back to 10:00 and
        // ends with nFound at -1.
        int nFound = -1;
        CTime t = RoundedTime(pCopy[j].m_time, nPeriod);
        if (t == T)
            nFound = j;
        else if (t > T)
        {
            for (j = j - 1; j >= 0; j--)
            {
                t = RoundedTime(pCopy[j].m_time, nPeriod);
                if (t == T)
                {
                    nFound = j;
                    break;
                }
                if (t < T)
                    break;
            }
        }
        else
        {
            for (j = j + 1; j < nCopy; j++)
            {
                t = RoundedTime(pCopy[j].m_time, nPeriod);
                if (t == T)
                {
                    nFound = j;
                    break;
                }
                if (t > T)
                    break;
            }
        }
        if (nFound < 0 || pCopy[nFound].m_byInvalid)
        {
            target = Placeholder(m_pRecords[i].m_time);
            continue;
        }
        target = pCopy[nFound];
        // In linear mode the overlay keeps its own prices. StoreNewestRecord and DrawRecord make
        // the same test, so the newest bar is shifted exactly when the older ones are.
        if (m_byScaleMode != SCALE_LINEAR)
        {
            target.m_nOpen += nOffset;
            target.m_nHigh += nOffset;
            target.m_nLow += nOffset;
            target.m_nClose += nOffset;
        }
    }
    free(pCopy);
}

// Settles the bar width and the window to show, with positions counted back from -1, the newest.
// When following the newest with 100 bars, a first index of -100 gives a last of -1 and asks for
// 100 records; a first index of -250 gives a last of -150 and asks for 101. It changes the chart's
// indices and uses up the pending drag, so it belongs once at the start of a draw. Returns the
// bars dragged, by which DrawChartBody moves the cursor.
int CKChart::FixDrawWindow(int* pnLast, long long* pnAsk)
{
    int N = m_pPane->m_nBarCount;
    if (N < 1)
        N = 1;
    m_fBarWidth = (float)m_rectPlot.Width() / (float)N;
    m_tmAdjustFrom = CTime::GetCurrentTime();

    // A horizontal drag in whole bars; none before a draw has given the bars a width.
    int nDragBars = 0;
    if (m_fBarWidth > 0.0f)
    {
        // The cast drops the fraction: with bars 8 wide a drag of 20 moves two bars, taking a
        // first index of -100 to -102, while a drag of 7 moves none and stays in cx to grow with
        // the next one. The first index is held at -1 at most.
        nDragBars = (int)((float)m_sizeGraphOffset.cx / m_fBarWidth);
        if (nDragBars != 0)
        {
            m_nFirstIndex -= nDragBars;
            if (m_nFirstIndex > -1)
                m_nFirstIndex = -1;
            m_bRecalcRange = 1;
            m_sizeGraphOffset.cx = 0;
        }
    }

    // The window of records to ask for.
    int nLast = m_nLastIndex;
    long long nAsk;
    if (!m_bFollowNewest)
        nAsk = (long long)m_nLastIndex - m_nFirstIndex + 1;
    else if (m_nLastIndex == -1 && m_nFirstIndex >= 0)
    {
        // No window has been set yet: about nine tenths of the width is asked for, 91 records for
        // 100 bars, ending at the newest.
        nAsk = (N + 2) * 9 / 10;
        if (nAsk < 2)
            nAsk = 2;
        nLast = -1;
    }
    else
    {
        long long L = (long long)m_nFirstIndex + N;
        nLast = L > -1 ? -1 : (int)L;
        m_nLastIndex = nLast;
        nAsk = (long long)nLast - m_nFirstIndex + 1;
    }
    // A window that has turned negative asks for nothing; Draw then skips the fetch and draws with
    // the records it already holds.
    if (nAsk < 0)
        nAsk = 0;
    *pnLast = nLast;
    *pnAsk = nAsk;
    return nDragBars;
}

// The full draw: it settles the window, fetches and copies the records, adjusts them for
// ex-rights, aligns the overlays and then draws. The order matters, since the overlays are matched
// against the copied and adjusted records. When nothing is delivered the earlier copy stays and
// the body is still drawn. The height is taken without its sign because y runs upwards in this
// mapping.
void CKChart::Draw(CDC* pDC, int nFlag)
{
    if (pDC == NULL || m_pPane == NULL || abs(m_rectGraph.Height()) < 15)
        return;
    int nLast = -1;
    long long nAsk = 0;
    const int nDragBars = FixDrawWindow(&nLast, &nAsk);
    WORD wCount = (WORD)(nAsk > 0xFFFF ? 0xFFFF : nAsk);

    void* pDelivered = wCount > 0 ? GetRecords(&nLast, &wCount) : NULL;
    if (pDelivered != NULL && wCount != 0)
    {
        free(m_pRecords);
        // The copy belongs to this chart and must come from malloc: StoreNewestRecord grows it
        // with realloc, and the next draw frees it.
        m_pRecords = (CPeriodRecord*)malloc(wCount * sizeof(CPeriodRecord));
        m_iCurrentScreenDataCount = m_pRecords != NULL ? wCount : 0;
        if (m_pRecords != NULL)
        {
            memcpy(m_pRecords, pDelivered, wCount * sizeof(CPeriodRecord));
            const int C = m_iCurrentScreenDataCount;
            m_tmAdjustFrom = m_pRecords[0].GetTime();
            if (m_pPane->m_byPowerMode != 0)
                AdjustPowerData(m_pRecords, (WORD)C, m_pRecords[0].GetTime(), m_pRecords[C - 1].GetTime());
            // The open is read after the ex-rights adjustment, so the overlays are shifted to the
            // price that is really drawn. It stays 0 if no record is valid.
            float fBaseOpen = 0.0f;
            for (int i = 0; i < C; i++)
                if (!m_pRecords[i].m_byInvalid)
                {
                    fBaseOpen = (float)m_pRecords[i].m_nOpen;
                    break;
                }
            for (INT_PTR k = 0; k < m_arrOverlays.GetSize(); k++)
            {
                CGraph* pChild = (CGraph*)m_arrOverlays[k];
                if (pChild == NULL || !pChild->IsKindOf(RUNTIME_CLASS(CKChart)))
                    continue;
                WORD t = pChild->m_wGraphType;
                if (t == GRAPH_KLINE || t == GRAPH_BAR || t == GRAPH_CLOSE_PRICE || t == GRAPH_TOWER)
                    AlignOverlay((CKChart*)pChild, fBaseOpen);
            }
        }
        // The records were replaced, so the range worked out from the old ones no longer holds.
        m_bRecalcRange = 1;
        if (!EvaluateSignals((int)nAsk, nLast))
            return;
    }
    DrawChartBody(pDC, nFlag, nDragBars, TRUE);
}

// Each step feeds the next. The margins give the body and plot rectangles, CalcLayout finds this
// chart's range in them, the overlays widen that range, and then the overlays are drawn, followed
// by this chart on top. Cursor, cost distribution and titles come last. Moving an overlay's
// drawing ahead of the merging of ranges would place its bars on a scale the axis does not show.
void CKChart::DrawChartBody(CDC* pDC, int nFlag, int nDragBars, BOOL bOverlays)
{
    // The overlaid goods take part only when asked for.
    const INT_PTR nOverlays = bOverlays ? m_arrOverlays.GetSize() : 0;
    // Margins (y upwards: adding to the bottom raises it).
    CRect R = m_rectGraph;
    for (INT_PTR k = 0; k < nOverlays; k++)
        if (CGraph* pChild = (CGraph*)m_arrOverlays[k])
            pChild->SetGraphRect(R, FALSE);
    if (IsShowTimeAxis())
        R.bottom += Style(GRAPH_STYLE_LABEL_HEIGHT) + 4;
    // The left margin is positive and the right one negative, so the widest claim is the larger on
    // the left and the smaller on the right. A label width of 60 gives 64 on the left or -56 on
    // the right.
    int nLeftMargin = 0, nRightMargin = 0;
    if (IsShowValueAxis())
    {
        if (!IsValueAxisRight())
            nLeftMargin = Style(GRAPH_STYLE_LABEL_WIDTH) + 4;
        else
            nRightMargin = 4 - Style(GRAPH_STYLE_LABEL_WIDTH);
    }
    for (INT_PTR k = 0; k < nOverlays; k++)
    {
        CGraph* pChild = (CGraph*)m_arrOverlays[k];
        if (pChild != NULL && pChild->IsShowValueAxis() && pChild->m_bSameScaleOverlay)
            nRightMargin = 4 - Style(GRAPH_STYLE_LABEL_WIDTH);
    }
    if (IsShowName())
    {
        if (!IsNameRight())
        {
            // DrawNameLabel paints the label and also returns the width used as margin, so the
            // name is drawn before the body rectangle is known.
            int w = DrawNameLabel(R.left, R.top, 0, pDC, 0);
            if (w > nLeftMargin)
                nLeftMargin = w;
        }
        else
        {
            int w = -DrawNameLabel(R.right, R.top, 4, pDC, 0);
            if (w < nRightMargin)
                nRightMargin = w;
        }
    }
    for (INT_PTR k = 0; k < nOverlays; k++)
    {
        CGraph* pChild = (CGraph*)m_arrOverlays[k];
        if (pChild == NULL || !pChild->IsShowName() || !pChild->m_bSameScaleOverlay)
            continue;
        if (!pChild->IsNameRight())
        {
            int w = pChild->DrawNameLabel(R.left, R.top, 0, pDC, 0);
            if (w > nLeftMargin)
                nLeftMargin = w;
        }
        else
        {
            int w = -pChild->DrawNameLabel(R.right, R.top, 4, pDC, 0);
            if (w < nRightMargin)
                nRightMargin = w;
        }
        // The first overlay that meets the three conditions gets its name drawn; later ones are
        // not looked at.
        break;
    }
    R.left += nLeftMargin;
    m_rectBody = R;
    // The kept picture of frame, axes and name may not match the new layout, so the next
    // RedrawArea has PrepareLayers paint it again in full.
    m_bLayersValid = FALSE;
    if (IsShowFrame())
        DrawFrame(&R, pDC, 0);
    // One unit inside the frame on each side. With y upwards, the top goes down by subtracting and
    // the bottom goes up by adding.
    m_rectPlot = CRect(R.left + 1, R.top - 1, R.right - 1, R.bottom + 1);

    if (m_pPane->m_wGoodsId == 0xFFFF)
        return;
    m_wDecimals = GetDecimals();
    if ((m_wGraphType == GRAPH_KLINE || m_wGraphType == GRAPH_BAR) && m_pPane->m_bShowIndicatorParams &&
        m_pPane->m_fontLegend.GetSafeHandle() != NULL)
    {
        // A line stays free above the bars for the indicator parameters.
        CFont* pOldFont = pDC->SelectObject(&m_pPane->m_fontLegend);
        TEXTMETRIC tm = {};
        pDC->GetTextMetrics(&tm);
        pDC->SelectObject(pOldFont);
        m_rectPlot.top -= tm.tmHeight + tm.tmExternalLeading + 5;
    }

    void* pRecords = CalcLayout();
    // Kept before the overlays and the vertical drag change the range, so that NewestColumnMode
    // compares like with like: both sides come from HeldRange over this chart's own records.
    m_bHeldRange = pRecords != NULL && HeldRange(&m_fHeldMax, &m_fHeldMin, &m_fHeldBase);
    if (pRecords == NULL)
        return;

    for (INT_PTR k = 0; k < nOverlays; k++)
    {
        CGraph* pChild = (CGraph*)m_arrOverlays[k];
        if (pChild == NULL)
            continue;
        // With the same bar width and plot as this chart, an overlay's bar i stands at the same x
        // as bar i here. The recalculation flag makes its layout find a range for the new
        // rectangle.
        pChild->m_fBarWidth = m_fBarWidth;
        pChild->m_rectPlot = m_rectPlot;
        pChild->m_rectGraph = m_rectPlot;
        pChild->m_bRecalcRange = 1;
        pChild->CalcLayout();
        if (pChild->m_bSameScaleOverlay)
        {
            pChild->m_bValueAxisRight = 1;
            pChild->m_bShowHGrid = 0;
            if ((IsShowValueAxis() || m_bShowHGrid) && pChild->IsShowValueAxis())
            {
                // The child's axis stands inside the right edge of this chart's plot.
                int nRight = pChild->m_rectPlot.right;
                // nRightMargin is negative, so the edge moves inwards while the axis is drawn. It
                // is put back afterwards because the child's bars are placed by this same
                // rectangle.
                pChild->m_rectPlot.right += nRightMargin;
                pChild->DrawValueAxis(pDC, NULL, nFlag);
                pChild->m_rectPlot.right = nRight;
            }
        }
        pChild->m_nFirstIndex = m_nFirstIndex;
        pChild->m_nLastIndex = m_nLastIndex;
        // A child with m_bSameScaleOverlay set keeps its own range, except in percent mode; the
        // others share one. Ranges of 10 to 12 here and 9 to 11 in the child become 9 to 12. The
        // merged range is handed out in a second loop, because a later overlay may still widen
        // what an earlier one must use.
        if (m_byScaleMode == SCALE_PERCENT || !pChild->m_bSameScaleOverlay)
        {
            if (pChild->m_fMaxValue > m_fMaxValue)
                m_fMaxValue = pChild->m_fMaxValue;
            if (pChild->m_fMaxGraphValue > m_fMaxGraphValue)
                m_fMaxGraphValue = pChild->m_fMaxGraphValue;
            if (pChild->m_fMinValue < m_fMinValue)
                m_fMinValue = pChild->m_fMinValue;
            if (pChild->m_fMinGraphValue < m_fMinGraphValue)
                m_fMinGraphValue = pChild->m_fMinGraphValue;
        }
    }

    const int nPlotHeight = m_rectPlot.top - m_rectPlot.bottom;
    // The value of one vertical unit, taken after the merge: a range of 2.0 over a height of 400
    // gives 0.005. A plot without height gives 0, so the division is avoided and vertical drags
    // have no effect.
    const float V = nPlotHeight != 0 ? (m_fMaxGraphValue - m_fMinGraphValue) / nPlotHeight : 0.0f;
    for (INT_PTR k = 0; k < nOverlays; k++)
    {
        CGraph* pChild = (CGraph*)m_arrOverlays[k];
        if (pChild == NULL)
            continue;
        float fStep = V;
        if (m_byScaleMode == SCALE_PERCENT || !pChild->m_bSameScaleOverlay)
        {
            pChild->m_fMaxValue = m_fMaxValue;
            pChild->m_fMinValue = m_fMinValue;
            pChild->m_fMaxGraphValue = m_fMaxGraphValue;
            pChild->m_fMinGraphValue = m_fMinGraphValue;
        }
        else
        {
            int nChildHeight = pChild->m_rectPlot.top - pChild->m_rectPlot.bottom;
            fStep = nChildHeight != 0 ? (pChild->m_fMaxGraphValue - pChild->m_fMinGraphValue) / nChildHeight : 0.0f;
        }
        int dy = pChild->m_sizeGraphOffset.cy;
        // Both ends move by the same amount, so the scale stays and the picture shifts. With a
        // step of 0.005 a drag of 20 turns 10 to 12 into 9.9 to 11.9, and a given price is drawn
        // 20 units higher.
        if (dy != 0)
        {
            pChild->m_fMaxValue -= dy * fStep;
            pChild->m_fMinValue -= dy * fStep;
            pChild->m_fMaxGraphValue -= dy * fStep;
            pChild->m_fMinGraphValue -= dy * fStep;
        }
        pChild->m_nLastIndex = m_nLastIndex;
        pChild->DrawPureGraph(&R, pDC);
        if (pChild->m_bSelected)
            pChild->DrawHighlight(pDC);
    }

    // This chart's own drag is applied after the overlays are drawn, so it does not carry them
    // along. A volume chart takes no vertical shift.
    int dy = m_wGraphType == GRAPH_VOLUME ? 0 : m_sizeGraphOffset.cy;
    if (dy != 0)
    {
        m_fMaxValue -= dy * V;
        m_fMinValue -= dy * V;
        m_fMaxGraphValue -= dy * V;
        m_fMinGraphValue -= dy * V;
    }

    DrawLayers(pDC, nFlag, pRecords, &R, TRUE);

    if (m_pPane->m_bCursorValues && nDragBars != 0)
        m_pPane->MoveCursorBy(nDragBars);
    // The distribution is combined with the pixels already there by exclusive-or, so the layers
    // under it must be finished first.
    if (m_pPane->m_bShowCostDistribution && m_wGraphType == GRAPH_KLINE && m_pPane->m_nPeriod == 1440 &&
        m_pPane->m_nHoverBar != kNoHoverBar)
        DrawExtra(pDC, m_pPane->m_nHoverBar, 1);
    // The cursor is held to the last record, and outside mouse mode 1 it is set to the last bar of
    // the window: indices -100 to -1 give bar 99.
    if (m_iCurrentScreenDataCount <= m_pPane->m_nCursorBar)
        m_pPane->m_nCursorBar = m_iCurrentScreenDataCount - 1;
    if (m_pPane->m_nMouseMode != 1)
        m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;
    DrawTitles(pDC, nFlag);
}

// Axes and grid lines first, then the highlight, then the prices, so that the bars stand over the
// rest. RedrawArea keeps the same order when it draws a part.
void CKChart::DrawLayers(CDC* pDC, int nFlag, void* pRecords, CRect* pBody, BOOL bTimeAxis)
{
    if (bTimeAxis && (IsShowTimeAxis() || m_bShowVGrid))
        DrawTimeAxis(pDC, pRecords, nFlag);
    if (IsShowValueAxis() || m_bShowHGrid)
        DrawValueAxis(pDC, pRecords, nFlag);
    if (m_bSelected)
        DrawHighlight(pDC);
    DrawPureGraph(pBody, pDC);
}

void CKChart::DrawTitles(CDC* pDC, int nFlag)
{
    DrawTitle(pDC, nFlag);
    if (IsShowPeriodTitle())
        DrawPeriodTitle(pDC, TRUE, 2);
    DrawAnalysisLines(pDC);
}

// ---- The newest bar's column ------------------------------------------------------------------------

BOOL CKChart::HeldRange(float* pfMax, float* pfMin, float* pfBase)
{
    if (m_pRecords == NULL || m_iCurrentScreenDataCount <= 0)
        return FALSE;
    // ReadData overwrites m_fBaseValue, which the current picture still uses, so it is saved here
    // and put back after the new value has been handed out.
    const float fBase = m_fBaseValue;
    *pfMax = 0.0f;
    *pfMin = GRAPH_EMPTY_MIN;
    ReadData(m_pRecords, (WORD)(m_iCurrentScreenDataCount & 0xFFFF), GetPeriod(), pfMax, pfMin);
    *pfBase = m_fBaseValue;
    m_fBaseValue = fBase;
    return TRUE;
}

// Decides how much must be drawn after a live deal. The column alone will do when nothing outside
// it could look different; a doubt about the rest of the picture leads to a repaint. It compares
// m_pRecords as it stands now with what the last full draw kept, so the newest record has to be
// stored before asking.
int CKChart::NewestColumnMode(BOOL bAppended)
{
    if (m_wGraphType != GRAPH_KLINE && m_wGraphType != GRAPH_TWO_WAY_VOLUME)
        return NEWEST_OVER_PICTURE;
    if (m_pPane == NULL || m_pRecords == NULL || m_rectBody.IsRectNull())
        return NEWEST_REPAINT;
    // The formulas colour and mark the bars in a full draw only; ex-rights
    // may scale the newest bar there; the cost distribution and a name label
    // at the right stand over the column; a pending drag scrolls.
    if (m_szColourFormula[0] != '\0' || m_szSignalFormula[0] != '\0' || m_pPane->m_byPowerMode != 0 ||
        (m_pPane->m_bShowCostDistribution && m_pPane->m_nHoverBar != kNoHoverBar) ||
        (IsShowName() && IsNameRight()) || m_sizeGraphOffset.cx != 0)
        return NEWEST_REPAINT;
    // A new bar moves the bars' positions the analysis lines are kept by.
    if (bAppended)
        for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
            if (m_arrLineRecords[k].GetSize() != 0)
                return NEWEST_REPAINT;
    // The window and the held records must cover the same bars: positions -100 to -1 stand for 100
    // records. A record appended without moving the window makes 101 and leads to a repaint.
    const int C = m_nLastIndex - m_nFirstIndex + 1;
    if (C != m_iCurrentScreenDataCount)
        return NEWEST_REPAINT;
    // The range a full draw would find in the records.
    float fMax = 0.0f, fMin = 0.0f, fBase = 0.0f;
    // Comparing floats for equality works here because both sides come from the same calculation
    // over the same integers. If the highest price was 12.50, a deal at 12.40 leaves the range
    // equal, while one at 12.60 changes it and with it the height of the other bars.
    if (!m_bHeldRange || !HeldRange(&fMax, &fMin, &fBase) || fMax != m_fHeldMax || fMin != m_fHeldMin ||
        fBase != m_fHeldBase)
        return NEWEST_REPAINT;
    if (m_wGraphType == GRAPH_KLINE)
    {
        // The highest and lowest labels stay with their bars and values.
        Extremes now;
        if (!m_bLabelsDrawn || !FindExtremes(m_pRecords, C, PriceScale(GetDecimals()), &now) ||
            !(now == m_extremesDrawn))
            return NEWEST_REPAINT;
    }
    return NEWEST_COLUMN;
}

// Draws one part of the graph again from what the last full draw left: body and plot rectangles,
// range and indices. The part is first cut to the graph, then the layers under the bars are copied
// or painted, and highlight, bars, titles and analysis lines go over them under the clipping. With
// REDRAW_NEW_UNDER the kept layers are renewed in that part first, which is needed when an axis or
// the name has changed.
void CKChart::RedrawArea(CDC* pDC, const CRect& rectArea, int nParts)
{
    if (pDC == NULL || m_pPane == NULL)
        return;
    CRect area = rectArea;
    area.NormalizeRect();
    CRect graph = m_rectGraph;
    graph.NormalizeRect();
    if (!area.IntersectRect(&area, &graph))
        return;
    // Only the clipping changes here (what is drawn puts its own state back):
    // it is kept and put back by itself, which costs far less than a saved
    // state (restoring one selects the font again).
    CRgn rgnOld;
    // GetClipRgn fills an existing region, so an empty one is made first. It returns 1 when the
    // context has a clipping region; otherwise there is nothing to restore, and selecting NULL at
    // the end removes the clipping set here.
    rgnOld.CreateRectRgn(0, 0, 0, 0);
    const BOOL bOldClip = ::GetClipRgn(pDC->GetSafeHdc(), (HRGN)rgnOld.GetSafeHandle()) == 1;
    pDC->IntersectClipRect(&area);
    if (PrepareLayers(pDC, (nParts & REDRAW_NEW_UNDER) != 0 ? &area : NULL))
    {
        // The layers under the bars copied from those kept. The kept layers'
        // context has the pane's mapping too: the copy goes in logical units,
        // without changing the mapping of either (each change selects the font again).
        ::BitBlt(pDC->GetSafeHdc(), area.left, area.top, area.Width(), area.Height(), m_hLayersDC, area.left, area.top,
                 SRCCOPY);
    }
    else
    {
        // Without kept layers the same things are painted straight into the target, limited by the
        // clipping.
        pDC->FillSolidRect(&area, m_pPane->m_crBackground);
        DrawUnderLayers(pDC, area);
    }
    if (m_bSelected)
        DrawHighlight(pDC);
    CRect R = m_rectBody;
    DrawPureGraph(&R, pDC);
    if ((nParts & REDRAW_TITLES) != 0)
    {
        DrawTitle(pDC, 0);
        // The period title only where it may show (its text is made anew each time).
        const CRect rectPeriod = PeriodTitleArea();
        CRect rectMeet;
        if (IsShowPeriodTitle() && rectMeet.IntersectRect(&area, &rectPeriod))
            DrawPeriodTitle(pDC, TRUE, 2);
    }
    DrawAnalysisLines(pDC);
    ::SelectClipRgn(pDC->GetSafeHdc(), bOldClip ? (HRGN)rgnOld.GetSafeHandle() : NULL);
}

// Paints what lies under the bars: name, frame and axes. It runs both on the pane's context and on
// that of the kept layers, and leaves filling the background to the caller. The area decides what
// is worth drawing; it does not clip, so the caller must have set the clipping.
void CKChart::DrawUnderLayers(CDC* pDC, const CRect& rectArea)
{
    CRect area = rectArea;
    area.NormalizeRect();
    if (IsShowName())
    {
        CRect G = m_rectGraph;
        // Only where the area may show it (its font costs more than a column):
        // the label's rectangle with a label's width and height around it.
        const int nWidth = 4 * Style(GRAPH_STYLE_NAME_WIDTH), nHeight = Style(GRAPH_STYLE_NAME_HEIGHT) + 2;
        const int x = !IsNameRight() ? G.left : G.right - nWidth;
        CRect rectName(x - nWidth, G.top - 2 * nHeight, x + 2 * nWidth, G.top + nHeight);
        rectName.NormalizeRect();
        CRect rectMeet;
        if (!rectMeet.IntersectRect(&area, &rectName))
            ;
        else if (!IsNameRight())
            DrawNameLabel(G.left, G.top, 0, pDC, 0);
        else
            DrawNameLabel(G.right, G.top, 4, pDC, 0);
    }
    CRect R = m_rectBody;
    if (IsShowFrame())
        DrawFrame(&R, pDC, 0);
    // The position and count are passed by address, so a local copy keeps the chart's own index
    // from being changed.
    int nLast = m_nLastIndex;
    WORD wCount = 0;
    void* pRecords = GetPeriodData(&nLast, &wCount);
    // The axes where the area meets what they draw: the time axis's ticks and
    // labels below the plot (the lowest row of the plot aside), the value
    // axis's beside it, and their grid lines across the plot.
    CRect plot = m_rectPlot;
    plot.NormalizeRect();
    CRect rectMeet;
    const BOOL bMeetsPlot = rectMeet.IntersectRect(&area, &plot);
    // After normalizing, top is the smaller y, which is the lower edge on the screen since y runs
    // upwards. An area whose top is less than the plot's therefore reaches below the plot, where
    // the time axis has its labels.
    if ((IsShowTimeAxis() && area.top < plot.top - 1) || (m_bShowVGrid && bMeetsPlot))
        DrawTimeAxis(pDC, pRecords, 0);
    if ((IsShowValueAxis() && (IsValueAxisRight() ? area.right > plot.right : area.left < plot.left)) ||
        (m_bShowHGrid && bMeetsPlot))
        DrawValueAxis(pDC, pRecords, 0);
}

// TRUE means m_hLayersDC holds the layers under the bars and can be copied from. A NULL pArea
// reuses what is kept when mapping, place and validity still agree; with an area, that part is
// painted anew. FALSE means the graph has no extent or the bitmap could not be made, and the
// caller must paint directly.
BOOL CKChart::PrepareLayers(CDC* pDC, const CRect* pArea)
{
    CRect device = m_rectGraph;
    pDC->LPtoDP(&device);
    device.NormalizeRect();
    if (device.IsRectEmpty())
        return FALSE;
    // The bitmap depends on the size alone. A graph that has merely moved keeps it, but its
    // rectangle then differs from m_rectLayers, so the layers are painted again.
    if (m_hLayersDC == NULL || m_rectLayers.Size() != device.Size())
    {
        FreeLayers();
        m_hLayersDC = ::CreateCompatibleDC(pDC->GetSafeHdc());
        m_hLayersBitmap = ::CreateCompatibleBitmap(pDC->GetSafeHdc(), device.Width(), device.Height());
        if (m_hLayersDC == NULL || m_hLayersBitmap == NULL)
        {
            FreeLayers();
            return FALSE;
        }
        m_hLayersOldBitmap = ::SelectObject(m_hLayersDC, m_hLayersBitmap);
    }
    // The layers' context keeps the pane's mapping, moved to the graph's
    // corner: drawn as the pane draws, copied in logical units.
    CDC dc;
    // The CDC borrows the handle for this call. Each way out below must detach it, or the
    // destructor would delete the context that m_hLayersDC still names.
    dc.Attach(m_hLayersDC);
    const CSize sizeWindow = pDC->GetWindowExt(), sizeViewport = pDC->GetViewportExt();
    // Moves the graph's device corner to pixel 0, 0 of the bitmap: with a viewport origin of (0,
    // 600) and a corner at (50, 20) the new origin is (-50, 580).
    const CPoint ptWindow = pDC->GetWindowOrg(), ptViewport = pDC->GetViewportOrg() - device.TopLeft();
    if (dc.GetMapMode() != MM_ANISOTROPIC || dc.GetWindowExt() != sizeWindow || dc.GetViewportExt() != sizeViewport ||
        dc.GetWindowOrg() != ptWindow || dc.GetViewportOrg() != ptViewport)
    {
        // The mode goes first, because the extents are ignored while a fixed mapping mode such as
        // MM_TEXT is set.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(sizeWindow);
        dc.SetViewportExt(sizeViewport);
        dc.SetWindowOrg(ptWindow);
        dc.SetViewportOrg(ptViewport);
        m_bLayersValid = FALSE; // drawn in another mapping
    }
    if (m_bLayersValid && device == m_rectLayers && pArea == NULL)
    {
        dc.Detach();
        return TRUE;
    }
    const int nSaved = dc.SaveDC();
    CRect area = m_rectGraph;
    area.NormalizeRect();
    // Painting just a part is enough when the rest of the bitmap is still good. Otherwise the
    // whole graph is painted, whatever pArea says, because the layers are marked valid as a whole
    // below.
    if (m_bLayersValid && device == m_rectLayers && pArea != NULL)
    {
        CRect part = *pArea;
        part.NormalizeRect();
        area.IntersectRect(&area, &part);
    }
    dc.IntersectClipRect(&area);
    dc.FillSolidRect(&area, m_pPane->m_crBackground);
    DrawUnderLayers(&dc, area);
    // The clipping must not stay in the kept context, or a later call for another part would paint
    // nothing there.
    dc.RestoreDC(nSaved);
    dc.Detach();
    m_rectLayers = device;
    m_bLayersValid = TRUE;
    return TRUE;
}

// Also copes with a half-made set, as when PrepareLayers got a context but no bitmap. The old
// bitmap is selected back first, since a bitmap cannot be deleted while a context holds it.
// Clearing the handles makes a second call harmless.
void CKChart::FreeLayers()
{
    if (m_hLayersDC != NULL && m_hLayersOldBitmap != NULL)
        ::SelectObject(m_hLayersDC, m_hLayersOldBitmap);
    if (m_hLayersBitmap != NULL)
        ::DeleteObject(m_hLayersBitmap);
    if (m_hLayersDC != NULL)
        ::DeleteDC(m_hLayersDC);
    m_hLayersDC = NULL;
    m_hLayersBitmap = NULL;
    m_hLayersOldBitmap = NULL;
    m_bLayersValid = FALSE;
}

// ---- The body -------------------------------------------------------------------------------------

namespace
{
// A record the body draws: data, and open, high, low and close (low and close at least 0) above 0.
BOOL IsDrawnRecord(const CPeriodRecord& record, float fScale)
{
    // RecordToY, FindExtremes and DrawPureGraph share this test, so a bar that is left out cannot
    // carry the highest or lowest label.
    if (record.m_byInvalid)
        return FALSE;
    float fLow = record.m_nLow / fScale, fClose = record.m_nClose / fScale;
    if (fLow < 0.0f)
        fLow = 0.0f;
    if (fClose < 0.0f)
        fClose = 0.0f;
    return record.m_nOpen / fScale > 0.0f && record.m_nHigh / fScale > 0.0f && fLow > 0.0f && fClose > 0.0f;
}
} // namespace

// Fills pnY, which must have room for four, in the order open, high, low, close. On FALSE it is
// left untouched, so the caller has to test the result before reading it.
BOOL CKChart::RecordToY(const CPeriodRecord& record, float fScale, int* pnY)
{
    if (!IsDrawnRecord(record, fScale))
        return FALSE;
    float fOpen = record.m_nOpen / fScale;
    float fHigh = record.m_nHigh / fScale;
    float fLow = record.m_nLow / fScale;
    float fClose = record.m_nClose / fScale;
    if (fLow < 0.0f)
        fLow = 0.0f;
    if (fClose < 0.0f)
        fClose = 0.0f;
    AnalysisPoint values[4];
    values[0].m_fValue = fOpen;
    values[1].m_fValue = fHigh;
    values[2].m_fValue = fLow;
    values[3].m_fValue = fClose;
    POINT points[4] = {};
    ValueToY(values, points, 4, 2);
    for (int k = 0; k < 4; k++)
        pnY[k] = points[k].y;
    return TRUE;
}

// Strict comparisons keep the earliest bar on a tie: highs of 12, 13 and 13 give bar 1. The first
// drawn record sets both ends, and without one *pExtremes is not written.
BOOL CKChart::FindExtremes(const CPeriodRecord* pRecords, int C, float fScale, Extremes* pExtremes)
{
    BOOL bFound = FALSE;
    for (int i = 0; i < C; i++)
    {
        const CPeriodRecord& record = pRecords[i];
        if (!IsDrawnRecord(record, fScale))
            continue;
        const float fHigh = record.m_nHigh / fScale;
        float fLow = record.m_nLow / fScale;
        if (fLow < 0.0f)
            fLow = 0.0f;
        if (!bFound || fHigh > pExtremes->fHighest)
        {
            pExtremes->fHighest = fHigh;
            pExtremes->nHighestBar = i;
        }
        if (!bFound || fLow < pExtremes->fLowest)
        {
            pExtremes->fLowest = fLow;
            pExtremes->nLowestBar = i;
        }
        bFound = TRUE;
    }
    return bFound;
}

namespace
{
// The clipping, the current position and the text colours and mode of a
// device context, put back when it goes.
class CKeptDrawingState
{
public:
    explicit CKeptDrawingState(CDC* pDC)
        : m_pDC(pDC), m_ptPosition(pDC->GetCurrentPosition()), m_crText(pDC->GetTextColor()),
          m_crBack(pDC->GetBkColor()), m_nBkMode(pDC->GetBkMode())
    {
        m_rgnClip.CreateRectRgn(0, 0, 0, 0);
        m_bClip = ::GetClipRgn(pDC->GetSafeHdc(), (HRGN)m_rgnClip.GetSafeHandle()) == 1;
    }
    ~CKeptDrawingState()
    {
        ::SelectClipRgn(m_pDC->GetSafeHdc(), m_bClip ? (HRGN)m_rgnClip.GetSafeHandle() : NULL);
        m_pDC->MoveTo(m_ptPosition);
        m_pDC->SetTextColor(m_crText);
        m_pDC->SetBkColor(m_crBack);
        m_pDC->SetBkMode(m_nBkMode);
    }
    // A copy would put the same state back a second time, at whatever moment it went.
    CKeptDrawingState(const CKeptDrawingState&) = delete;
    CKeptDrawingState& operator=(const CKeptDrawingState&) = delete;

private:
    CDC* m_pDC;
    CRgn m_rgnClip;
    BOOL m_bClip = FALSE;
    CPoint m_ptPosition;
    COLORREF m_crText, m_crBack;
    int m_nBkMode;
};
} // namespace

// Draws the bars that the clipping may show, moves the analysis points to their bars' present
// positions and writes the highest and lowest labels. It leaves the extremes it found for
// NewestColumnMode. m_bLabelsDrawn is cleared first, so an early return makes that method ask for
// a repaint.
void CKChart::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    m_bLabelsDrawn = FALSE;
    if (pDC == NULL || pRect == NULL)
        return;
    int C = m_nLastIndex - m_nFirstIndex + 1;
    int nLast = m_nLastIndex;
    WORD wCount = 0;
    const CPeriodRecord* pRecords = (const CPeriodRecord*)GetPeriodData(&nLast, &wCount);
    if (pRecords == NULL || C <= 0 || m_fMaxValue == m_fMinValue)
        return;
    // Only the records held are read.
    if (C > wCount)
        C = wCount;

    const float S = PriceScale(GetDecimals());
    const float h = BarHalfWidth();
    CRect rectClip = *pRect;
    rectClip.NormalizeRect();

    // Bars wholly outside the clipping box are not drawn (a live deal redraws
    // one column or the title band); the signal marks reach beyond their bar,
    // so with them every bar is drawn. The box is the clipping the body's
    // rectangle will leave.
    CRect box;
    const BOOL bEveryBar = m_szSignalFormula[0] != '\0' || !ClipBoxOf(pDC, &box);
    // With no overlap the box becomes an empty rectangle at the body's corner. IntersectRect is
    // FALSE for an empty rectangle, so the tests for plot and labels below both fail.
    if (!bEveryBar && !box.IntersectRect(&box, &rectClip))
        box.SetRect(rectClip.left, rectClip.top, rectClip.left, rectClip.top);
    CRect rectPlot = m_rectPlot;
    rectPlot.NormalizeRect();
    rectPlot.InflateRect(3, 3);
    CRect rectMeet;
    const BOOL bPlotShown = bEveryBar || rectMeet.IntersectRect(&box, &rectPlot);
    BOOL bLines = FALSE;
    for (int k = 0; k < ANALYSIS_KIND_COUNT && !bLines; k++)
        bLines = m_arrLineRecords[k].GetSize() != 0;

    Extremes extremes;
    const BOOL bExtremes = FindExtremes(pRecords, C, S, &extremes);
    const float fHighest = extremes.fHighest, fLowest = extremes.fLowest;
    const float xHighest = bExtremes ? BarX(extremes.nHighestBar) : 0.0f;
    const float xLowest = bExtremes ? BarX(extremes.nLowestBar) : 0.0f;
    // The labels (15 high, a few digits wide at most) only where the clipping
    // box may show them: the font is not made for nothing.
    BOOL bLabelsShown = FALSE;
    for (int k = 0; k < 2 && bExtremes; k++)
    {
        const float fValue = k == 0 ? fHighest : fLowest;
        const float xValue = k == 0 ? xHighest : xLowest;
        const int yValue = ValueY(fValue);
        // A generous reach on both sides of the bar, since the label may stand left or right of
        // it: "12.50" has five characters and gives 16 * 9 = 144 units.
        const int nReach = 16 * (4 + (int)strlen(Gf_DoubleToStr(fValue, m_wDecimals)));
        CRect rectLabel((int)xValue - nReach, yValue - 24, (int)xValue + nReach, yValue + 24);
        bLabelsShown = bLabelsShown || bEveryBar || rectMeet.IntersectRect(&box, &rectLabel);
    }
    // Nothing to show in the clipping (the title band of a live deal): no
    // state to keep. Else what the bars and labels change is kept and put back
    // by itself (the bars put back their pens and brushes, the labels their
    // font): a restored saved state would select the font again.
    const BOOL bDraw = bPlotShown || (bExtremes && bLabelsShown);
    std::unique_ptr<CKeptDrawingState> pKept(bDraw ? new CKeptDrawingState(pDC) : nullptr);
    if (bDraw)
        pDC->IntersectClipRect(&rectClip);
    // The loop also runs when no bar will be painted but analysis lines exist, because their
    // positions are renewed here.
    for (int i = 0; i < C && (bPlotShown || bLines); i++)
    {
        const float x = BarX(i);
        const CPeriodRecord& record = pRecords[i];
        if (!IsDrawnRecord(record, S))
            continue;
        int y[4];
        // The order of the tests matters: y is filled by RecordToY, so the vertical test must come
        // after it. The horizontal test stands first and spares bars outside the box the
        // conversion. Two units are added on each side for rounding and edges.
        if (bPlotShown && (bEveryBar || (x + h + 2 >= box.left && x - h - 2 <= box.right)) && RecordToY(record, S, y) &&
            (bEveryBar || (y[1] + 2 >= box.top && y[2] - 2 <= box.bottom)))
        {
            int nDirection = record.m_nOpen > record.m_nClose ? -1 : (record.m_nOpen < record.m_nClose ? 1 : 0);
            DrawBar(pDC, y[0], y[1], y[2], y[3], x, h, nDirection, i);
        }
        if (!bLines)
            continue;

        // Lines bound to this bar's time and price take its position again.
        CTime timeRecord = record.GetTime();
        const INT32 nValues[4] = {record.m_nOpen, record.m_nHigh, record.m_nLow, record.m_nClose};
        for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
            for (INT_PTR j = 0; j < m_arrLineRecords[k].GetSize(); j++)
            {
                AnalysisLineRecord* pLine = (AnalysisLineRecord*)m_arrLineRecords[k][j];
                if (pLine == NULL)
                    continue;
                for (AnalysisPoint& point : pLine->m_points)
                {
                    if (point.m_time <= 0)
                        continue;
                    CTime t = CTime::FromTime32(point.m_time);
                    // Times are compared down to the minute, so seconds play no part in finding
                    // the bar.
                    if (t.GetYear() != timeRecord.GetYear() || t.GetMonth() != timeRecord.GetMonth() ||
                        t.GetDay() != timeRecord.GetDay() || t.GetHour() != timeRecord.GetHour() ||
                        t.GetMinute() != timeRecord.GetMinute())
                        continue;
                    // The low byte picks the price the point is tied to: 0 open, 1 high, 2 low, 3
                    // close. A larger value leaves the position as it is. The price must match
                    // exactly, so a point tied to a price that has since changed is not moved.
                    int nSelector = point.m_nReserved & 0xFF;
                    if (nSelector > 3 || point.m_fValue != nValues[nSelector] / S)
                        continue;
                    // Turns the index into a position counted back from the newest: with 100 bars
                    // ending at -1, bar 0 gets -100 and bar 99 gets -1.
                    point.m_nPosition = m_nLastIndex + 1 + i - C;
                }
            }
    }

    // Set from what was found, not from what was painted: a partial redraw that leaves the labels
    // out does not change what the picture shows.
    m_bLabelsDrawn = bExtremes;
    m_extremesDrawn = extremes;
    if (m_bLabelsDrawn && bLabelsShown)
    {
        CFont font;
        font.CreateFont(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH, "宋体");
        CFont* pOldFont = pDC->SelectObject(&font);
        pDC->SetTextColor(IsMonochromePrint(pDC) ? RGB(0, 0, 0) : m_pPane->m_crIndicatorName);
        if (!IsMonochromePrint(pDC))
            pDC->SetBkColor(m_pPane->m_crBackground);
        pDC->SetBkMode(TRANSPARENT);
        CSize sizeDigit = pDC->GetTextExtent("5", 1);
        CSize sizeArrow = pDC->GetTextExtent("->", 2);
        const float fValues[2] = {fHighest, fLowest};
        const float xValues[2] = {xHighest, xLowest};
        for (int k = 0; k < 2; k++)
        {
            CString T = Gf_DoubleToStr(fValues[k], m_wDecimals);
            int yBar = ValueY(fValues[k]) + (int)(sizeDigit.cy * 0.6);
            int nLength = T.GetLength();
            CString strLabel;
            int xText;
            // The label stands left of its bar unless it would cross the body's left edge. With
            // digits 8 wide, "12.50" needs 7 * 8 = 56 units: a bar at 60 with the edge at 5 gets
            // "<-12.50" starting at the bar, while a bar at 100 gets "12.50->" ending there.
            if (pRect->left >= xValues[k] - (nLength + 2) * sizeDigit.cx)
            {
                strLabel = "<-" + T;
                xText = (int)xValues[k];
            }
            else
            {
                strLabel = T + "->";
                xText = (int)(xValues[k] - nLength * sizeDigit.cx - sizeArrow.cx);
            }
            pDC->TextOut(xText, yBar, strLabel);
        }
        pDC->SelectObject(pOldFont);
    }
}

// Draws one bar from y values already converted, with y upwards. nIndex is the bar's place in the
// formula flags; a negative one, as DrawRecord passes, leaves out the formula colours and the
// signal marks.
void CKChart::DrawBar(CDC* pDC, int yOpen, int yHigh, int yLow, int yClose, float x, float fHalfWidth,
                      int nDirection, int nIndex)
{
    if (pDC == NULL)
        return;
    // With x at 100, a half width of 3 and a bar width of 8, left is 97, the middle 101 and right
    // 104, so the body spans 98 to 104 and a gap to the next bar remains.
    int left = (int)(x - fHalfWidth);
    int right = left + (int)m_fBarWidth;
    const int m = (left + right + 1) / 2;
    right -= 1;

    const BOOL bMonochrome = IsMonochromePrint(pDC);
    const BOOL bColourPrint = pDC->IsPrinting() && !bMonochrome;
    COLORREF K = nDirection < 0 ? m_crDown : (nDirection > 0 ? m_crUp : m_crFlat);
    if (nIndex >= 0 && m_szColourFormula[0] != '\0' && m_pColourFlags != NULL && HasSignalFlag(nIndex))
        K = m_pColourFlags[nIndex] == 1 ? RGB(255, 0, 0) : RGB(0, 255, 255);
    // Comes after the formula colour, so that black wins on a monochrome print.
    if (bMonochrome)
        K = RGB(0, 0, 0);

    BOOL bSolidUp = m_pPane != NULL ? m_pPane->m_bSolidRiseBars : m_bSolidUp;
    BOOL bSolidDown = m_pPane != NULL ? m_pPane->m_bSolidFallBars : m_bSolidDown;
    CPen pen(PS_SOLID, bMonochrome ? 1 : 0, K);
    CBrush brush(K);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush;
    // Rectangle fills with the selected brush, so a hollow body needs the null brush. On a colour
    // print bodies are filled whatever the settings say.
    if ((nDirection > 0 && bSolidUp) || (nDirection < 0 && bSolidDown) || bColourPrint)
        pOldBrush = pDC->SelectObject(&brush);
    else
        pOldBrush = pDC->SelectStockObject(NULL_BRUSH);

    // The body's lower and upper edge (y upwards) and which price each is.
    if (nDirection != 0)
    {
        const int yBottom = nDirection < 0 ? yClose : yOpen; // close below open when falling
        const int yTop = nDirection < 0 ? yOpen : yClose;
        // Below three units a rectangle would have no visible inside. A body one unit wide becomes
        // a vertical line, or a single pixel when it is also less than two high; a wider one is
        // drawn as an outline.
        if (right - left < 3 || yTop - yBottom < 3)
        {
            if (right - left < 2)
            {
                if (yTop - yBottom < 2)
                    pDC->SetPixel(m, yTop, K);
                else
                    Line(pDC, m, yTop, m, yBottom - 1);
            }
            else
            {
                POINT outline[5] = {{left + 1, yBottom + 1}, {right, yBottom + 1}, {right, yTop}, {left + 1, yTop},
                                    {left + 1, yBottom + 1}};
                pDC->Polyline(outline, 5);
            }
        }
        else
            pDC->Rectangle(left + 1, yBottom, right + 1, yTop + 1);
        // The wicks stop at the body's edges and do not run through it, so a hollow body stays
        // empty.
        if (yHigh != yTop)
            Line(pDC, m, yHigh, m, yTop);
        if (yLow != yBottom)
            Line(pDC, m, yLow, m, yBottom + 1);
    }
    else
    {
        if (left + 1 < right)
            Line(pDC, left + 1, yClose, right + 1, yClose);
        else
            pDC->SetPixel(m, yClose, K);
        if (yHigh != yClose)
            Line(pDC, m, yHigh, m, yClose);
        if (yLow != yOpen)
            Line(pDC, m, yLow, m, yOpen + 1);
    }

    // Trading-signal marks beside the bar.
    if (nIndex >= 0 && m_szSignalFormula[0] != '\0' && m_pSignalFlags != NULL && HasSignalFlag(nIndex))
    {
        // The flags are separate bits, so one bar can carry several marks: 0x05 puts one below the
        // low and one at the high.
        BYTE byFlags = m_pSignalFlags[nIndex];
        if (byFlags & 0x01)
            m_imgBuyMarks.Draw(pDC, m_nSignalImages[0], CPoint(m - 3, yLow - 8), ILD_TRANSPARENT);
        if (byFlags & 0x02)
        {
            BOOL bOwnImage = strcmp(m_szSignalFormula, "Soru") == 0 || strcmp(m_szSignalFormula, "QvxProm") == 0;
            m_imgSellMarks.Draw(pDC, bOwnImage ? 3 : m_nSignalImages[1], CPoint(m - 3, yHigh), ILD_TRANSPARENT);
        }
        if (byFlags & 0x04)
            m_imgSellMarks.Draw(pDC, m_nSignalImages[2], CPoint(m - 3, yHigh), ILD_TRANSPARENT);
    }
    // Pen and brush are local and are deleted on return, so the old ones must be selected again
    // before that.
    pDC->SelectObject(pOldPen);
    if (pOldBrush != NULL)
        pDC->SelectObject(pOldBrush);
}

// Puts a small square at the open of records 0, 3, 6 and so on. An invalid record on such a place
// is passed over, without moving the mark to a neighbour.
void CKChart::DrawHighlight(CDC* pDC)
{
    if (pDC == NULL)
        return;
    int nLast = m_nLastIndex;
    WORD wCount = 0;
    const CPeriodRecord* pRecords = (const CPeriodRecord*)GetPeriodData(&nLast, &wCount);
    if (pRecords == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return;
    int nSaved = pDC->SaveDC();
    // The mode applies to the squares' fill as well as their outline. It has to be undone by
    // RestoreDC, or the bars drawn next would be combined with the background too.
    pDC->SetROP2(R2_XORPEN);
    CRect rectClip = m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    // Exclusive-or with 0xC0C0C0 is taken out again on a pixel of that colour, which then shows
    // m_crMark exactly; on other backgrounds the square has another colour.
    COLORREF cr = (m_crMark ^ 0xC0C0C0) & 0xFFFFFF;
    CBrush brush(cr);
    CPen pen(PS_SOLID, 1, cr);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const float S = PriceScale(GetDecimals());
    for (int i = 0; i < wCount; i += 3)
    {
        if (pRecords[i].m_byInvalid)
            continue;
        float x = m_rectPlot.left + i * m_fBarWidth;
        int y = ValueY(pRecords[i].m_nOpen / S);
        pDC->Rectangle((int)(x - 2), y - 2, (int)(x + 2), y + 2);
    }
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    pDC->RestoreDC(nSaved);
}

// ---- The newest bar from live data --------------------------------------------------------------

namespace
{
// The newest bar's open, high, low and close as the live update hands them to DrawRecord.
float s_fNewestValues[4];
} // namespace

// Brings the newest live record into the held array, appending or overwriting the last one. FALSE
// means the caller has nothing left to do or cannot go on; that includes the case where nothing
// was held and the whole chart has been drawn here. The outputs other than *pRecord are cleared at
// the start, and *pRecord is written on success alone.
BOOL CKChart::StoreNewestRecord(BOOL bEmptyWhenNoCount, CPeriodRecord* pRecord, BOOL* pbPlaceholder, int* pbNewBar)
{
    *pbPlaceholder = FALSE;
    *pbNewBar = 0;
    if (m_pPane == NULL)
        return FALSE;
    if (m_pRecords == NULL || (bEmptyWhenNoCount && m_iCurrentScreenDataCount <= 0))
    {
        // Nothing held yet: the whole chart once.
        CDC* pDC = GetPaneDC();
        if (pDC != NULL)
        {
            m_pPane->PrepareDC(pDC);
            Draw(pDC, 0);
            ReleasePaneDC(pDC);
        }
        return FALSE;
    }
    if (GpGraphDataMgr == NULL)
        return FALSE;
    int bNewBar = 0;
    const CPeriodRecord* pLast =
        (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(&bNewBar, m_pPane->m_wGoodsId, GetPeriod());
    if (pLast == NULL)
        return FALSE;
    CPeriodRecord record = *pLast;
    BOOL bPlaceholder = FALSE;
    // The last record belongs to the pane's goods. An overlay takes its own goods' record at that
    // same time, or a placeholder if it has none, so its bars keep step with the main chart.
    if (m_chOverlayIndex != -1)
    {
        WORD wFound = 1;
        const CPeriodRecord* pOverlay =
            (const CPeriodRecord*)GetTimeRangeData(record.GetTime(), record.GetTime(), &wFound);
        if (pOverlay != NULL && wFound > 0)
            record = pOverlay[0];
        else
        {
            record = Placeholder(CTime::GetCurrentTime().GetTime32());
            bPlaceholder = TRUE;
        }
    }
    // Draw sets m_tmAdjustFrom to the time of the first held record, so the newest bar is adjusted
    // over the same span as the older ones.
    if (m_pPane->m_byPowerMode != 0 && !bPlaceholder)
        AdjustPowerData(&record, 1, m_tmAdjustFrom, record.GetTime());

    if (m_iCurrentScreenDataCount < 0)
        m_iCurrentScreenDataCount = 0;
    // A new bar, or a first one when none is held, is appended.
    const BOOL bAppend = bNewBar == 1 || m_iCurrentScreenDataCount == 0;
    if (bAppend)
    {
        // The result goes to a separate pointer, since a failed realloc leaves the old block in
        // place and it must not be lost. The count is raised after the growth has succeeded.
        CPeriodRecord* pGrown =
            (CPeriodRecord*)realloc(m_pRecords, (size_t)(m_iCurrentScreenDataCount + 1) * sizeof(CPeriodRecord));
        if (pGrown == NULL)
            return FALSE;
        m_pRecords = pGrown;
        m_iCurrentScreenDataCount += 1;
    }
    CPeriodRecord& target = m_pRecords[m_iCurrentScreenDataCount - 1];
    target = record;
    // The offset goes into the stored record, which DrawPureGraph draws as it is. The record
    // handed back stays without it, because DrawRecord adds the offset itself; shifting both would
    // move the newest bar twice.
    if (m_byScaleMode != SCALE_LINEAR && !bPlaceholder)
    {
        int nOffset = (int)m_fOverlayOffset;
        target.m_nOpen += nOffset;
        target.m_nHigh += nOffset;
        target.m_nLow += nOffset;
        target.m_nClose += nOffset;
    }
    *pRecord = record;
    *pbPlaceholder = bPlaceholder;
    *pbNewBar = bNewBar;
    return TRUE;
}

// Stores the newest record and widens the caller's range to take it in; the range is not narrowed.
// The result points to four floats shared by the charts, which the next call overwrites, so it
// must be used before then. NULL means there is no bar to draw.
void* CKChart::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    float* s_fValues = s_fNewestValues;
    CPeriodRecord record;
    BOOL bPlaceholder = FALSE;
    int bNewBar = 0;
    if (!StoreNewestRecord(FALSE, &record, &bPlaceholder, &bNewBar))
        return NULL;
    const int nPeriod = GetPeriod();
    // Once a new bar begins, the one before it gets the start of its period as time: with a period
    // of 30, 10:47 becomes 10:30, and with 60 it becomes 10:00.
    if (bNewBar == 1 && nPeriod > 14 && nPeriod < 1440 && m_iCurrentScreenDataCount >= 2)
    {
        CPeriodRecord& previous = m_pRecords[m_iCurrentScreenDataCount - 2];
        CTime t = previous.GetTime();
        CTime rounded(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute() / nPeriod * nPeriod, 0);
        previous.SetTime(rounded);
    }
    if (bPlaceholder)
        return NULL;
    m_bNewestNoData = record.m_byInvalid != 0;

    const float S = PriceScale(m_wDecimals);
    s_fValues[0] = fabsf((float)record.m_nOpen) / S;
    s_fValues[1] = record.m_nHigh / S;
    s_fValues[2] = record.m_nLow / S;
    s_fValues[3] = record.m_nClose / S;
    // Both ends may move with one bar (a no-data record is not in the range).
    if (m_bNewestNoData)
        return s_fValues;
    if (s_fValues[1] > *pfMax)
        *pfMax = s_fValues[1];
    if (s_fValues[2] < *pfMin)
        *pfMin = s_fValues[2];
    return s_fValues;
}

// pRecord points to four floats, open, high, low and close in price units, and not to a period
// record. The shared array from UpdateNewestRecord is recognised by its address, and nothing is
// drawn when the newest record had no data.
void CKChart::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    if (pRecord == s_fNewestValues && m_bNewestNoData)
        return;
    const float* pfValues = (const float*)pRecord;
    // m_fOverlayOffset is in integer price units and is scaled to match the floats: 750 with a
    // scale of 100 gives 7.5. The direction can be taken from the unshifted values, since one
    // offset moves open and close alike.
    float O = m_byScaleMode == SCALE_LINEAR ? 0.0f : m_fOverlayOffset / PriceScale(m_wDecimals);
    AnalysisPoint values[4];
    for (int k = 0; k < 4; k++)
        values[k].m_fValue = pfValues[k] + O;
    POINT points[4] = {};
    ValueToY(values, points, 4, 2);
    int nDirection = pfValues[0] > pfValues[3] ? -1 : (pfValues[0] < pfValues[3] ? 1 : 0);
    DrawBar(pDC, points[0].y, points[1].y, points[2].y, points[3].y, x, BarHalfWidth(), nDirection, -1);
}
