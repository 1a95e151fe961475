// CGraph: the real-time hooks. A record appended to (or changed at) the newest
// end of the history cache moves the window and widens the range; the graph is
// then repainted whole, or its newest bar is drawn over the picture.
#include "Graph.h"

#include "GraphPane.h"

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

    int nResult;
    int nSaved = pDC->SaveDC();
    if (bRepaint)
    {
        CRect rectClip = m_rectGraph;
        rectClip.NormalizeRect();
        pDC->IntersectClipRect(&rectClip);
        InvalidateGraph(pDC);
        nResult = bAppended ? 2 : 4;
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
        nSaved = pDC->SaveDC();
        DrawTitle(pDC, 0);
        if (IsShowPeriodTitle())
            DrawPeriodTitle(pDC, TRUE, m_nPeriodTitleFormat);
        nResult = bAppended ? 1 : 3;
    }
    pDC->RestoreDC(nSaved);
    ReleasePaneDC(pDC);
    return nResult;
}

void CGraph::InvalidateGraph(CDC* pDC)
{
    CRect rect = m_rectGraph;
    pDC->LPtoDP(&rect);
    rect.NormalizeRect();
    m_pPane->InvalidateRect(&rect, FALSE);
    m_pPane->UpdateWindow();
}
