// CTimeChart: the tip of the price and average lines.
#include "TimeChart.h"
#include "GoodsManager.h"
#include "GraphPane.h"

// Static, so one position serves every CTimeChart; WantTip compares against it and PutTip receives
// it.
CPoint CTimeChart::s_ptLastTip(0, 0);

BOOL CTimeChart::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL || GpGoodsManager == NULL ||
        GpGoodsManager->GetGoodsMainInfo(GetGoodsId()) == NULL)
        return FALSE;
    m_nRecordPos = m_nLastIndex;
    TimeLinePoints lines;
    if (!BuildLinePoints(lines))
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    const BOOL bAverageLine = HasAverageLine();
    const float fScale = (float)Gf_PowerOfTen(m_wDecimals);
    // A segment needs two points, so the loop starts at 1 and a chart with a single record has no
    // tip. A hit between records 4 and 5 reports record 5, the right-hand end.
    for (int i = 1; i < m_iCurrentScreenDataCount; i++)
    {
        const CPeriodRecord& r = m_pRecords[i];
        if (r.m_byInvalid)
            continue;
        const POINT& a = lines.ptPrices[i - 1];
        const POINT& b = lines.ptPrices[i];
        const BOOL bOnPrice = IsNearLine(ptLogical.x, ptLogical.y, a.x, a.y, b.x, b.y, FALSE);
        BOOL bOnAverage = FALSE;
        // The average line is tried after the price line has missed, so the price wins where the
        // two cross. Both ends need an average, or there is no segment to hit.
        if (!bOnPrice && bAverageLine && lines.hasAverage[i - 1] && lines.hasAverage[i])
        {
            // The average points stand at the price points' x.
            const POINT c = {a.x, lines.ptAverages[i - 1].y};
            const POINT d = {b.x, lines.ptAverages[i].y};
            bOnAverage = IsNearLine(ptLogical.x, ptLogical.y, c.x, c.y, d.x, d.y, FALSE);
        }
        if (!bOnPrice && !bOnAverage)
            continue;
        if (!g_bShowChartTip)
            return FALSE;
        CTime t = r.GetTime();
        CString strText;
        if (bOnPrice)
        {
            // The bar found here is a condition for the tip; the time and price in the text come
            // from r.
            int nSlot = m_pPane->m_nCursorBar;
            if (FindBarByMinute(nSlot) == NULL)
                return FALSE;
            // A close of 1234 with two decimals reads 12.34; the text keeps two places whatever
            // m_wDecimals says.
            strText.Format("%2d时:%02d分 价:%.2f", t.GetHour(), t.GetMinute(), (double)((float)r.m_nClose / fScale));
        }
        else
        {
            const float fAverage = i < m_nAverageCount ? m_pAveragePrices[i] : GRAPH_NO_VALUE;
            if (fAverage == GRAPH_NO_VALUE)
                return FALSE;
            strText.Format("%2d:%02d 均价:%.2f", t.GetHour(), t.GetMinute(), (double)fAverage);
        }
        CPoint ptScreen;
        if (WantTip(point, s_ptLastTip, &ptScreen))
            PutTip(ptScreen, strText, s_ptLastTip);
        // The pointer is on a line, so the answer is TRUE even when WantTip asks for no new tip.
        return TRUE;
    }
    return FALSE;
}
