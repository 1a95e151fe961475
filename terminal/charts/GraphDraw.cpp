// CGraph: the outer drawing: margins, frame, plotting rectangle, the drag, the
// layout, the overlays, the axes, the body, the title and the analysis lines.
#include "Graph.h"

#include "Exception.h"
#include "GraphPane.h"
#include "ModalAnswerer.h"

#include <stdlib.h>

namespace
{
const char kDrawFailure[] = "DrawPureGraph(&rc,pDC) Error!";
// A failure box is up: a paint it causes shows no second one.
BOOL s_bFailureBoxShown = FALSE;
} // namespace

void CGraph::CalcMargins(CDC* pDC, int* pnLeft, int* pnRight)
{
    int nLeft = 0, nRight = 0;
    if (m_bShowValueAxis)
    {
        if (!IsValueAxisRight())
            nLeft = Style(GRAPH_STYLE_LABEL_WIDTH) + 4;
        else
            nRight = Style(GRAPH_STYLE_LABEL_WIDTH) + 4;
    }
    if (m_bShowName)
    {
        if (!IsNameRight())
        {
            int w = DrawNameLabel(m_rectGraph.left + 1, m_rectGraph.top, 0, pDC, 0);
            if (w > nLeft)
                nLeft = w;
        }
        else
        {
            int w = DrawNameLabel(m_rectGraph.right + 1, m_rectGraph.top, 4, pDC, 0);
            if (w > nRight)
                nRight = w;
        }
    }
    *pnLeft = nLeft;
    *pnRight = nRight;
}

void CGraph::Draw(CDC* pDC, int nFlag)
{
    if (pDC == NULL || m_pPane == NULL)
        return;
    CRect rc = m_rectGraph;
    CRect rectClient(0, 0, 0, 0);
    if (::IsWindow(m_pPane->GetSafeHwnd()))
        m_pPane->GetClientRect(&rectClient);
    int nHeight = abs(rc.Height());
    if (nHeight > abs(rectClient.Height()) || nHeight < 15)
        return;

    int nLeft = 0, nRight = 0;
    CalcMargins(pDC, &nLeft, &nRight);
    rc.left += nLeft;
    rc.right -= nRight;
    if (m_bShowTimeAxis)
        rc.bottom += Style(GRAPH_STYLE_LABEL_HEIGHT) + 4;
    if (m_bShowFrame)
        DrawFrame(&rc, pDC, 0);
    // One unit in on every side (y upwards: the top comes down, the bottom up).
    rc.left += 1;
    rc.right -= 1;
    rc.top -= 1;
    rc.bottom += 1;
    m_rectPlot = rc;
    // The tick line stays under the title row (it reaches the top of its range).
    m_rectPlot.top -= TitleRowBand(pDC);
    // Measured only: the text goes on in the background colour, the title proper comes last.
    if (m_bShowPeriodTitle && GetGraphClass() == 2)
        m_rectPlot.top -= DrawPeriodTitle(pDC, FALSE);
    if (m_pPane->m_wGoodsId == 0xFFFF)
        return;
    m_wDecimals = m_pPane->IsVolumeGraph(this) ? 0 : GetDecimals();

    // A horizontal drag in whole bars (none before the first layout has a bar width).
    int nDragBars = 0;
    if (m_fBarWidth != 0.0f)
    {
        nDragBars = (int)((float)m_sizeGraphOffset.cx / m_fBarWidth);
        if (nDragBars != 0)
        {
            m_nFirstIndex -= nDragBars;
            if (m_nFirstIndex > -1)
                m_nFirstIndex = -1;
            m_sizeGraphOffset.cx = 0;
        }
    }

    m_bRecalcRange = 1;
    void* pRecords = CalcLayout();
    if (pRecords == NULL)
        return;
    if (m_bShowTimeAxis || m_bShowVGrid)
        DrawTimeAxis(pDC, pRecords, nFlag);

    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
    {
        CGraph* pOverlay = (CGraph*)m_arrOverlays[i];
        if (pOverlay == NULL)
            continue;
        pOverlay->m_fBarWidth = m_fBarWidth;
        pOverlay->m_rectPlot = m_rectPlot;
        pOverlay->m_rectGraph = m_rectPlot;
        pOverlay->m_bRecalcRange = 1;
        pOverlay->CalcLayout();
        pOverlay->m_nFirstIndex = m_nFirstIndex;
        pOverlay->m_nLastIndex = m_nLastIndex;
        if (m_byScaleMode == SCALE_PERCENT)
        {
            if (pOverlay->m_fMaxValue > m_fMaxValue)
                m_fMaxValue = pOverlay->m_fMaxValue;
            if (pOverlay->m_fMaxGraphValue > m_fMaxGraphValue)
                m_fMaxGraphValue = pOverlay->m_fMaxGraphValue;
            if (pOverlay->m_fMinValue < m_fMinValue)
                m_fMinValue = pOverlay->m_fMinValue;
            if (pOverlay->m_fMinGraphValue < m_fMinGraphValue)
                m_fMinGraphValue = pOverlay->m_fMinGraphValue;
        }
    }

    // Value per logical unit: a positive cy (an upward drag) lowers the range.
    int nPlotHeight = rc.top - rc.bottom;
    float k = nPlotHeight != 0 ? (m_fMaxGraphValue - m_fMinGraphValue) / nPlotHeight : 0.0f;
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
    {
        CGraph* pOverlay = (CGraph*)m_arrOverlays[i];
        if (pOverlay == NULL)
            continue;
        if (m_byScaleMode == SCALE_PERCENT)
        {
            pOverlay->m_fMaxValue = m_fMaxValue;
            pOverlay->m_fMinValue = m_fMinValue;
            pOverlay->m_fMaxGraphValue = m_fMaxGraphValue;
            pOverlay->m_fMinGraphValue = m_fMinGraphValue;
        }
        if (pOverlay->m_sizeGraphOffset != CSize(0, 0))
        {
            float cy = (float)pOverlay->m_sizeGraphOffset.cy;
            if (m_byScaleMode == SCALE_PERCENT)
            {
                pOverlay->m_fMaxGraphValue -= 2 * cy * k;
                pOverlay->m_fMinGraphValue -= 2 * cy * k;
                pOverlay->m_fMaxValue -= cy * k;
                pOverlay->m_fMinValue -= cy * k;
            }
            else
            {
                float kOwn = nPlotHeight != 0
                                 ? (pOverlay->m_fMaxGraphValue - pOverlay->m_fMinGraphValue) / nPlotHeight
                                 : 0.0f;
                pOverlay->m_fMaxGraphValue -= cy * kOwn;
                pOverlay->m_fMinGraphValue -= cy * kOwn;
                pOverlay->m_fMaxValue -= cy * kOwn;
                pOverlay->m_fMinValue -= cy * kOwn;
            }
        }
        pOverlay->m_nMarkIndex = m_nMarkIndex;
        pOverlay->m_nLastIndex = m_nLastIndex;
        pOverlay->DrawPureGraph(&rc, pDC);
        if (pOverlay->m_bSelected)
            pOverlay->DrawHighlight(pDC);
    }

    // A volume chart ignores a vertical drag.
    float cy = m_wGraphType == GRAPH_VOLUME ? 0.0f : (float)m_sizeGraphOffset.cy;
    if (cy != 0.0f)
    {
        m_fMaxGraphValue -= cy * k;
        m_fMinGraphValue -= cy * k;
        m_fMaxValue -= cy * k;
        m_fMinValue -= cy * k;
    }
    if (m_bShowValueAxis || m_bShowHGrid)
        DrawValueAxis(pDC, pRecords, nFlag);
    if (m_bSelected)
        DrawHighlight(pDC);
    if (m_wGraphType == GRAPH_FORMULA)
        DrawCloseBox(pDC, 0, 0, 0, 0);

    if (m_pPane->m_nMouseMode != 1)
        m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;

    BOOL bFailed = FALSE;
    try
    {
        DrawPureGraph(&rc, pDC);
        m_bDrawFailureShown = FALSE;
    }
    catch (CException* e)
    {
        e->Delete();
        bFailed = TRUE;
    }
    catch (...)
    {
        bFailed = TRUE;
    }
    if (bFailed && !m_bDrawFailureShown && !s_bFailureBoxShown)
    {
        // Once until the body draws again; the paints that the box causes show none.
        m_bDrawFailureShown = TRUE;
        s_bFailureBoxShown = TRUE;
        AfxMessageBox(kDrawFailure);
        s_bFailureBoxShown = FALSE;
    }

    if (m_pPane->m_bCursorValues && nDragBars != 0)
        m_pPane->m_nCursorBar += nDragBars;
    if (m_pPane->m_nCursorBar > m_nLastIndex - m_nFirstIndex)
        m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;

    DrawTitle(pDC, nFlag);
    if (m_bShowPeriodTitle)
        DrawPeriodTitle(pDC, TRUE);
    DrawAnalysisLines(pDC);
}
