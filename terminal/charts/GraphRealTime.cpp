// CGraph: the real-time hooks. A record appended to (or changed at) the newest
// end of the history cache moves the window and widens the range; the graph is
// then repainted whole, or its newest bar is drawn over the picture, or (the
// charts that can) only the newest bar's column and the title band are drawn
// again as a full draw draws them.
#include "Graph.h"

#include "GraphPane.h"

#include <algorithm>
#include <string.h>
#include <vector>

BOOL Gf_IsExchangeInClearMask(const void* pMask, int nExchange)
{
    if (pMask == NULL || nExchange < 0 || nExchange >= 64)
        return FALSE;
    BYTE mask[8];
    memcpy(mask, pMask, sizeof(mask));
    return (mask[nExchange / 8] >> (nExchange % 8)) & 1;
}

int CGraph::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    return TakeNewestRecord(nRecordType, pData, wGoodsId, TRUE);
}

int CGraph::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    return TakeNewestRecord(nRecordType, pData, wGoodsId, FALSE);
}

int CGraph::TakeNewestRecord(int nRecordType, void* pData, WORD wGoodsId, BOOL bAppended)
{
    if (m_pPane == NULL || wGoodsId != m_pPane->m_wGoodsId)
        return 0;
    float fMax = m_fMaxValue, fMin = m_fMinValue;
    void* pRecord = UpdateNewestRecord(nRecordType, pData, &fMax, &fMin, wGoodsId);
    if (pRecord == NULL)
        return 0;
    std::vector<void*> overlayRecords(m_arrOverlays.GetSize(), nullptr);
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
    {
        CGraph* pOverlay = (CGraph*)m_arrOverlays[i];
        if (pOverlay == NULL)
            continue;
        float fOverlayMax = pOverlay->m_fMaxValue, fOverlayMin = pOverlay->m_fMinValue;
        overlayRecords[i] = pOverlay->UpdateNewestRecord(nRecordType, pData, &fOverlayMax, &fOverlayMin, wGoodsId);
        pOverlay->m_nLastIndex = m_nLastIndex;
        pOverlay->m_nMarkIndex = m_nMarkIndex;
        if (fOverlayMax > fMax)
            fMax = fOverlayMax;
        if (fOverlayMin < fMin)
            fMin = fOverlayMin;
    }

    if (bAppended)
        m_nFirstIndex -= 1;
    int n = m_nFirstIndex == -1 ? 1 : m_nLastIndex - m_nFirstIndex + 1;
    // A full window that does not follow the newest record holds its records.
    if (m_bFollowNewest && (int)(n * m_fBarWidth) > (int)(m_rectPlot.Width() + m_fBarWidth))
    {
        m_nLastIndex -= 1;
        m_nMarkIndex -= 1;
        for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
            if (CGraph* pOverlay = (CGraph*)m_arrOverlays[i])
                pOverlay->m_nFirstIndex = m_nFirstIndex;
        return 0;
    }

    CDC* pDC = GetPaneDC();
    if (pDC == NULL)
        return 0;
    m_pPane->PrepareDC(pDC);
    BOOL bRepaint = FALSE;
    int nCount = m_pPane->m_nBarCount;
    if (bAppended && m_bFollowNewest && m_wGraphType != GRAPH_TIME && m_nLastIndex == -1 && n > nCount * 9 / 10)
    {
        // Nine tenths reached: scroll so that eight tenths stay in view.
        m_nFirstIndex = m_nLastIndex - nCount * 8 / 10 + 1;
        bRepaint = TRUE;
    }
    if (bRepaint || fMax > m_fMaxValue || fMin < m_fMinValue)
    {
        if (fMax != GRAPH_NO_VALUE)
            m_fMaxValue = fMax;
        if (fMin != -GRAPH_NO_VALUE)
            m_fMinValue = fMin;
        float fRange = m_fMaxValue - m_fMinValue;
        m_fMaxGraphValue = m_fMaxValue + fRange / 30;
        m_fMinGraphValue = m_fMinValue - fRange / 30;
        if (m_fMinGraphValue < 0.0f && m_fMinValue >= 0.0f)
            m_fMinGraphValue = m_fMinValue;
        bRepaint = TRUE;
    }
    for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
    {
        CGraph* pOverlay = (CGraph*)m_arrOverlays[i];
        if (pOverlay == NULL)
            continue;
        pOverlay->m_nFirstIndex = m_nFirstIndex;
        pOverlay->m_nLastIndex = m_nLastIndex;
        pOverlay->m_fBarWidth = m_fBarWidth;
        if (pOverlay->m_fMaxValue > m_fMaxValue)
            m_fMaxValue = pOverlay->m_fMaxValue;
        if (pOverlay->m_fMaxGraphValue > m_fMaxGraphValue)
            m_fMaxGraphValue = pOverlay->m_fMaxGraphValue;
        if (pOverlay->m_fMinValue < m_fMinValue)
            m_fMinValue = pOverlay->m_fMinValue;
        if (pOverlay->m_fMinGraphValue < m_fMinGraphValue)
            m_fMinGraphValue = pOverlay->m_fMinGraphValue;
    }
    m_bRecalcRange = 0;

    int nMode = NEWEST_OVER_PICTURE;
    if (!bRepaint)
    {
        nMode = NewestColumnMode(bAppended);
        // What others draw across the column keeps the whole repaint: the
        // overlaid goods, the pane's held cross-hair (drawn over the graphs).
        if (nMode == NEWEST_COLUMN &&
            (m_arrOverlays.GetSize() != 0 ||
             (m_pPane->m_nMouseMode == 1 && m_pPane->m_bCursorValues && m_pPane->m_nCursorBar >= 0)))
            nMode = NEWEST_REPAINT;
    }

    int nResult;
    const int nSaved = pDC->SaveDC();
    if (bRepaint || nMode == NEWEST_REPAINT)
    {
        CRect rectClip = m_rectGraph;
        rectClip.NormalizeRect();
        pDC->IntersectClipRect(&rectClip);
        InvalidateGraph(pDC);
        nResult = bAppended ? 2 : 4;
    }
    else if (nMode == NEWEST_COLUMN)
    {
        // The title shows the bar a full draw would show (see below).
        if (m_pPane->m_nMouseMode != 1)
            m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;
        RedrawNewestColumn(pDC, BarX(n - 1), bAppended);
        nResult = bAppended ? 1 : 3;
    }
    else
    {
        float x = BarX(n - 1);
        CRect rectClip = m_rectPlot;
        rectClip.NormalizeRect();
        pDC->IntersectClipRect(&rectClip);
        if (bAppended)
        {
            if (m_bShowValueAxis || m_bShowHGrid)
                DrawValueAxis(pDC, NULL, 0);
            DrawAnalysisLines(pDC); // drawn by exclusive-or: this takes them off
            DrawRecord(pDC, x, pRecord, 1);
        }
        else
        {
            float fHalf = BarHalfWidth();
            CRect rectColumn((int)(x - fHalf), m_rectPlot.top, (int)(x + fHalf), m_rectPlot.bottom - 1);
            rectColumn.NormalizeRect();
            // The line charts draw their newest segment by exclusive-or over the picture.
            if (m_wGraphType != GRAPH_TIME && m_wGraphType != GRAPH_CLOSE_PRICE && !Gf_IsPriceArithmeticType(m_wGraphType))
                pDC->FillSolidRect(&rectColumn, m_crBack);
            if (m_bShowValueAxis || m_bShowHGrid)
                DrawValueAxis(pDC, NULL, 0);
            InvalidateGraph(pDC);
            DrawRecord(pDC, x, pRecord, 0);
        }
        for (INT_PTR i = 0; i < m_arrOverlays.GetSize(); i++)
        {
            CGraph* pOverlay = (CGraph*)m_arrOverlays[i];
            if (pOverlay != NULL && overlayRecords[i] != nullptr)
                pOverlay->DrawRecord(pDC, x, overlayRecords[i], 0);
        }
        if (bAppended)
            DrawAnalysisLines(pDC);
        // The title shows the bar a full draw would show: without a held cursor,
        // the newest visible one (the pane moves its cursor only afterwards).
        if (m_pPane->m_nMouseMode != 1)
            m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;
        // The titles stand above the plot: drawn with the clip a full draw gives them.
        pDC->RestoreDC(nSaved);
        DrawTitle(pDC, 0);
        if (IsShowPeriodTitle())
            DrawPeriodTitle(pDC, TRUE, m_nPeriodTitleFormat);
        nResult = bAppended ? 1 : 3;
    }
    // The pane's common context is released at once and comes back reset: no
    // RestoreDC first (it would select the font again for nothing).
    ReleasePaneDC(pDC);
    return nResult;
}

CRect CGraph::PeriodTitleArea() const
{
    CRect rect(0, 0, 0, 0);
    if (!IsShowPeriodTitle())
        return rect;
    const int nHeight = abs(m_rectPeriodTitle.bottom - m_rectPeriodTitle.top);
    rect.SetRect(std::min(m_rectPeriodTitle.left, m_rectPeriodTitle.right) - 1, m_rectPeriodTitle.top - nHeight - 1,
                 std::max(m_rectPeriodTitle.left, m_rectPeriodTitle.right) + 1, m_rectPeriodTitle.top + 1);
    return rect;
}

BOOL CGraph::ClipBoxOf(CDC* pDC, CRect* pBox)
{
    if (pDC->GetClipBox(pBox) == ERROR)
        return FALSE;
    pBox->NormalizeRect();
    return TRUE;
}

int CGraph::NewestColumnMode(BOOL)
{
    return NEWEST_OVER_PICTURE;
}

void CGraph::RedrawArea(CDC*, const CRect&, int) {}

void CGraph::RedrawNewestColumn(CDC* pDC, float x, BOOL bAppended)
{
    // Logical y grows upwards: top is the larger y. An area covers the rows
    // above its lower edge up to and with its upper one, so areas that share
    // an edge meet without a gap.
    const int yGraphTop = std::max(m_rectGraph.top, m_rectGraph.bottom);
    const int yGraphBottom = std::min(m_rectGraph.top, m_rectGraph.bottom);
    const int yPlotBottom = std::min(m_rectPlot.top, m_rectPlot.bottom);
    const int xPlotLeft = std::min(m_rectPlot.left, m_rectPlot.right);
    const int xGraphRight = std::max(m_rectGraph.left, m_rectGraph.right);

    // The title row: one line of the legend font below the top, from 6 right
    // of the plot's left edge.
    int yRow = yGraphTop;
    int nLineHeight = 0;
    if (m_bShowLegend && LegendLineHeightIn(pDC, &nLineHeight))
        yRow = std::max(yGraphTop - 1 - nLineHeight - 1, yPlotBottom);
    CRect rectRow(xPlotLeft + 6, yRow, xGraphRight, yGraphTop);
    rectRow.NormalizeRect();
    // The period title (written downwards from its top edge) does not change:
    // the row stops before it, and an area that meets it draws it again.
    const BOOL bPeriod = IsShowPeriodTitle();
    const CRect rectPeriod = PeriodTitleArea();
    CRect rectMeet;
    if (rectMeet.IntersectRect(&rectRow, &rectPeriod))
        rectRow.right = std::max((int)rectRow.left, (int)rectPeriod.left);
    auto Parts = [&](const CRect& rect, int nParts) {
        CRect area = rect;
        area.NormalizeRect();
        if (rectMeet.IntersectRect(&area, &rectPeriod) || rectMeet.IntersectRect(&area, &rectRow))
            nParts |= REDRAW_TITLES;
        return nParts;
    };

    const float fHalf = BarHalfWidth();
    // A new bar's column reaches through the row: a grid line may come with it.
    CRect rectColumn((int)(x - fHalf) - 2, bAppended ? yGraphTop : yRow, (int)(x + fHalf) + 3, yPlotBottom - 1);
    RedrawArea(pDC, rectColumn, Parts(rectColumn, bAppended ? REDRAW_NEW_UNDER : 0));
    if (yRow < yGraphTop && !rectRow.IsRectEmpty())
        RedrawArea(pDC, rectRow, REDRAW_TITLES);
    // A new bar may bring a time label of its own, centred on it.
    if (bAppended && IsShowTimeAxis())
    {
        const int nLabel = Style(GRAPH_STYLE_LABEL_WIDTH);
        CRect rectStrip((int)x - 3 * nLabel, yPlotBottom, m_rectGraph.right, yGraphBottom);
        RedrawArea(pDC, rectStrip, Parts(rectStrip, REDRAW_NEW_UNDER));
    }
    // A title grown into the period title joins it (or a shorter one lets it
    // go): the row alone no longer shows what a full draw shows.
    if (IsShowPeriodTitle() != bPeriod)
        InvalidateGraph(pDC);
}

void CGraph::InvalidateGraph(CDC* pDC)
{
    CRect rect = m_rectGraph;
    pDC->LPtoDP(&rect);
    rect.NormalizeRect();
    m_pPane->InvalidateRect(&rect, FALSE);
    m_pPane->UpdateWindow();
}
