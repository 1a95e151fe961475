// CTimeChart: pushed deals and the market clear.
#include "TimeChart.h"
#include "Coordinator.h"
#include "DataManagers.h"
#include "GoodsManager.h"
#include "GoodsPriceManager.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <stdlib.h>
#include <string.h>

namespace
{
const int kMarketClearRecord = 80;
} // namespace

int CTimeChart::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    if (m_pPane == NULL)
        return 0;
    if (nRecordType == kMarketClearRecord)
    {
        CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(GetGoodsId()) : NULL;
        if (pInfo == NULL || pData == NULL || !Gf_IsExchangeInClearMask(pData, pInfo->m_byExchange))
            return 0;
        m_bQuoteCleared = 1;
        // The receive path may tell the page before the live item takes the clear.
        CGoodsPriceExItem* pItem =
            GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(GetGoodsId()) : NULL;
        m_bClearPending = pItem != NULL && !pItem->m_PriceItem.m_byCleared;
        m_nClearTickTime = pItem != NULL ? pItem->m_PriceItem.m_Tick.m_time : 0;
        CDC* pDC = GetPaneDC();
        if (pDC != NULL)
        {
            m_pPane->PrepareDC(pDC);
            CRect rect = m_rectPlot;
            pDC->LPtoDP(&rect);
            rect.NormalizeRect();
            ReleasePaneDC(pDC);
            m_pPane->InvalidateRect(&rect, FALSE);
            m_pPane->UpdateWindow();
        }
        if (GpMainFrame != NULL && ::IsWindow(GpMainFrame->GetSafeHwnd()))
            GpMainFrame->UpdateWindow();
        // A cleared chart draws no line, not even the newest bar's.
        return 0;
    }
    if (wGoodsId != m_pPane->m_wGoodsId)
        return 0;
    if (m_bQuoteCleared)
        return LeaveClearedState();
    return DrawLiveBar(nRecordType, pData, wGoodsId, FALSE);
}

int CTimeChart::DrawLiveBar(int nRecordType, void* pData, WORD wGoodsId, BOOL bReplace)
{
    // A deal outside the sessions (before the open, a night session the two
    // sessions do not hold) has no place on the day's axis: the chart keeps
    // showing the last session.
    if (m_pPane != NULL && GpGraphDataMgr != NULL)
    {
        int bNewBar = 0;
        const CPeriodRecord* pNewest =
            (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(&bNewBar, m_pPane->m_wGoodsId, GetPeriod());
        if (pNewest != NULL && !IsInSessionDay(pNewest->GetTime()))
            return 0;
    }
    const int nSlot0 = m_pRecords != NULL && m_iCurrentScreenDataCount > 0 ? TimeToMinuteIndex(m_pRecords[m_iCurrentScreenDataCount - 1]) : 0;
    float fMax = m_fMaxValue, fMin = m_fMinValue;
    void* pValues = UpdateNewestRecord(nRecordType, pData, &fMax, &fMin, wGoodsId);
    if (pValues == NULL)
        return 0;
    int nSlot1 = TimeToMinuteIndex(m_pRecords[m_iCurrentScreenDataCount - 1]);
    if (nSlot1 < nSlot0)
    {
        // A new day's first minute: the old day's records go, the new bar stays.
        m_pRecords[0] = m_pRecords[m_iCurrentScreenDataCount - 1];
        if (m_pAveragePrices != NULL && m_nAverageCount >= m_iCurrentScreenDataCount)
            m_pAveragePrices[0] = m_pAveragePrices[m_iCurrentScreenDataCount - 1];
        m_iCurrentScreenDataCount = 1;
        ResizeAverages(1);
    }
    m_nFirstIndex -= nSlot1 - nSlot0;
    // The title drawn below names the newest minute, now at its own position.
    m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;

    int nResult;
    if (fMax > m_fMaxValue || fMin < m_fMinValue)
    {
        if (fMin != -2147483648.0f)
            m_fMinValue = fMin;
        if (fMax != GRAPH_NO_VALUE)
            m_fMaxValue = fMax;
        const float fSpan = m_fMaxValue - m_fMinValue;
        m_fMaxGraphValue = m_fMaxValue + fSpan / 30.0f;
        m_fMinGraphValue = m_fMinValue - fSpan / 30.0f;
        if (m_fMinGraphValue < 0.0f && m_fMinValue >= 0.0f)
            m_fMinGraphValue = m_fMinValue;
        CDC* pDC = GetPaneDC();
        if (pDC != NULL)
        {
            m_pPane->PrepareDC(pDC);
            InvalidateGraph(pDC);
            ReleasePaneDC(pDC);
        }
        nResult = 2;
    }
    else
    {
        CDC* pDC = GetPaneDC();
        if (pDC == NULL)
        {
            m_bRecalcRange = 0;
            return 0;
        }
        m_pPane->PrepareDC(pDC);
        // The pane's common context comes back reset after its release: nothing
        // to save and put back (a restored state selects the font again).
        CRect rectClip = m_rectPlot;
        rectClip.NormalizeRect();
        pDC->IntersectClipRect(&rectClip);
        if (m_bShowValueAxis || m_bShowHGrid)
            DrawValueAxis(pDC, NULL, 1);
        // The newest minute's own segments are replaced while it stays the newest.
        DrawRecord(pDC, (float)m_rectPlot.left + (float)nSlot1 * m_fBarWidth, pValues,
                   bReplace && nSlot1 == nSlot0 && m_iCurrentScreenDataCount > 1);
        DrawTitle(pDC, 0);
        if (m_bShowPeriodTitle)
            DrawPeriodTitle(pDC, TRUE);
        ReleasePaneDC(pDC);
        nResult = 1;
    }
    m_bRecalcRange = 0;
    return nResult;
}

void* CTimeChart::UpdateNewestRecord(int, void*, float* pfMax, float* pfMin, WORD)
{
    static int s_nValues[3];
    if (m_pPane == NULL || GpGraphDataMgr == NULL || m_pRecords == NULL || m_iCurrentScreenDataCount <= 0)
        return NULL;
    int bNewBar = 0;
    const CPeriodRecord* pLast =
        (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(&bNewBar, m_pPane->m_wGoodsId, GetPeriod());
    if (pLast == NULL)
        return NULL;
    if (bNewBar == 1)
    {
        CPeriodRecord* pGrown =
            (CPeriodRecord*)realloc(m_pRecords, (size_t)(m_iCurrentScreenDataCount + 1) * sizeof(CPeriodRecord));
        if (pGrown == NULL)
            return NULL;
        m_pRecords = pGrown;
        m_iCurrentScreenDataCount++;
    }
    m_pRecords[m_iCurrentScreenDataCount - 1] = *pLast;
    if (!ResizeAverages(m_iCurrentScreenDataCount))
        return NULL;
    const CPeriodRecord& r = m_pRecords[m_iCurrentScreenDataCount - 1];
    const float fScale = (float)Gf_PowerOfTen(m_wDecimals);
    const float fClose = (r.m_nClose < 1 || r.m_byInvalid) ? 0.0f : (float)r.m_nClose / fScale;

    CGoodsPriceExItem* pItem =
        GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(m_pPane->m_wGoodsId) : NULL;
    if (pItem == NULL)
        return NULL;
    CGoodsMainInfo* pInfo = GpGoodsManager != NULL ? GpGoodsManager->GetGoodsMainInfo(m_pPane->m_wGoodsId) : NULL;
    const BYTE byKind = pInfo != NULL ? pInfo->m_byKind : 0;
    const CTickRecord& tick = pItem->m_PriceItem.m_Tick;
    float fAverage;
    if (tick.m_nVolume != 0 && tick.m_nAmount != 0)
    {
        const float fFactor = (byKind == 15 || byKind == 16) ? 10.0f : (byKind == 17 ? 100.0f : 1.0f);
        fAverage = (float)tick.m_nAmount * fFactor / (float)tick.m_nVolume /
                   (float)Gf_PowerOfTen(pItem->m_PriceItem.m_byDecimals);
    }
    else
    {
        int nHigh = 0, nLow = 0;
        pItem->GetTitleValue(8, &nHigh);
        pItem->GetTitleValue(9, &nLow);
        fAverage = (float)(nHigh + nLow) / (2.0f * fScale);
    }
    m_pAveragePrices[m_iCurrentScreenDataCount - 1] = fAverage;
    if (fClose > *pfMax)
        *pfMax = fClose;
    else if (fClose < *pfMin)
        *pfMin = fClose;
    if (fAverage > *pfMax)
        *pfMax = fAverage;
    else if (fAverage < *pfMin)
        *pfMin = fAverage;

    AnalysisPoint items[2];
    CTime t = r.GetTime();
    items[0].m_time = items[1].m_time = t.GetHour() * 100 + t.GetMinute();
    items[0].m_fValue = fClose;
    items[1].m_fValue = fAverage;
    POINT pts[2] = {};
    ValueToY(&items[0], &pts[0], 1, 3);
    ValueToY(&items[1], &pts[1], 1, 2);
    s_nValues[0] = pts[0].x;
    s_nValues[1] = pts[0].y;
    s_nValues[2] = HasAverageLine() ? pts[1].y : GRAPH_NO_Y;
    m_pPane->m_nCursorBar = m_nLastIndex - m_nFirstIndex;
    return s_nValues;
}

int CTimeChart::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    if (m_pPane == NULL || wGoodsId != m_pPane->m_wGoodsId)
        return 0;
    // The newest minute changed: its segments drawn again at its slot (3), or
    // the graph repainted (4), as the pane reads the results of a same-bar change.
    const int nResult = m_bQuoteCleared ? LeaveClearedState() : DrawLiveBar(nRecordType, pData, wGoodsId, TRUE);
    return nResult == 0 ? 0 : nResult + 2;
}

BOOL CTimeChart::IsQuoteCleared()
{
    CGoodsPriceExItem* pItem =
        GpGoodsPriceManager != NULL ? GpGoodsPriceManager->GetGoodsPriceExItem(GetGoodsId()) : NULL;
    if (pItem == NULL)
        return m_bQuoteCleared;
    if (pItem->m_PriceItem.m_byCleared)
    {
        m_bClearPending = FALSE; // the item holds the clear now
        return TRUE;
    }
    if (m_bClearPending && pItem->m_PriceItem.m_Tick.m_time == m_nClearTickTime)
        return TRUE; // the item has not taken the clear yet
    m_bClearPending = FALSE;
    return FALSE;
}

int CTimeChart::LeaveClearedState()
{
    if (IsQuoteCleared())
        return 0;
    // A tick since the clear: the day's records come back with a full draw.
    m_bQuoteCleared = 0;
    CDC* pDC = GetPaneDC();
    if (pDC != NULL)
    {
        m_pPane->PrepareDC(pDC);
        InvalidateGraph(pDC);
        ReleasePaneDC(pDC);
    }
    return 2;
}
