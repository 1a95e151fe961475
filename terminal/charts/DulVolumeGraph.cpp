// CDulVolumeGraph: range, bars, newest record, tip and value text of the
// two-way volume chart.
#include "DulVolumeGraph.h"

#include "ChartTip.h"
#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <algorithm>
#include <math.h>

IMPLEMENT_SERIAL(CDulVolumeGraph, CKChart, 0)

INT32 CDulVolumeGraph::s_nNewestVolumes[3] = {0, 0, 0};
CPoint CDulVolumeGraph::s_ptLastTip(0, 0);

namespace
{
const char kGraphName[] = "双向成交量";

// Buy (outer) plus sell (inner) volume, without 32-bit overflow.
long long BuySell(const CPeriodRecord& record)
{
    return (long long)record.m_nOuterVolume + record.m_nInnerVolume;
}
} // namespace

CDulVolumeGraph::CDulVolumeGraph()
{
    m_wGraphType = GRAPH_TWO_WAY_VOLUME;
    m_wDecimals = 0;
}

CDulVolumeGraph::CDulVolumeGraph(const CRect& rect, CGraphPane* pPane) : CKChart(rect, pPane)
{
    m_wGraphType = GRAPH_TWO_WAY_VOLUME;
    m_wDecimals = 0;
}

CDulVolumeGraph::~CDulVolumeGraph() {}

void CDulVolumeGraph::Serialize(CArchive& ar)
{
    CKChart::Serialize(ar);
    m_wDecimals = 0;
}

WORD CDulVolumeGraph::GetDecimals()
{
    return 0;
}

CString CDulVolumeGraph::GetGraphName()
{
    return kGraphName;
}

void CDulVolumeGraph::Draw(CDC* pDC, int nFlag)
{
    if (m_byScaleMode != SCALE_LINEAR)
        m_byScaleMode = SCALE_LINEAR;
    CKChart::Draw(pDC, nFlag);
}

void CDulVolumeGraph::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
    BOOL bFirst = TRUE;
    for (int i = 0; p != NULL && i < wCount; i++)
    {
        if (p[i].m_byInvalid)
            continue;
        float v = (float)BuySell(p[i]);
        if (v < 0.0f)
            v = 0.0f;
        if (v > *pfMax)
            *pfMax = v;
        if (v < *pfMin)
            *pfMin = v;
        if (bFirst)
        {
            m_fBaseValue = v;
            bFirst = FALSE;
        }
    }
    if (*pfMin < 0.0f)
        *pfMin = 0.0f;
    *pfMax += (*pfMax - *pfMin) / 30;
}

void CDulVolumeGraph::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    if (m_nLastIndex < m_nFirstIndex || pDC == NULL)
        return;
    m_nMarkIndex = m_nLastIndex;
    CRect rectClip = m_rectPlot;
    rectClip.NormalizeRect();
    // Nothing of the plot in the clipping (a live deal's title band): nothing
    // to draw, and no state to save (restoring one selects the font again).
    CRect rectShown, rectMeet;
    if (ClipBoxOf(pDC, &rectShown) && !rectMeet.IntersectRect(&rectShown, &rectClip))
        return;
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&rectClip);
    int nLast = m_nLastIndex;
    WORD wCount = (WORD)(m_nLastIndex - m_nFirstIndex + 1);
    const CPeriodRecord* pRecords = (const CPeriodRecord*)GetPeriodData(&nLast, &wCount);
    if (pRecords != NULL && wCount > 0 && m_fMaxValue != m_fMinValue)
    {
        // Bars wholly outside the clipping box are not drawn (a live deal redraws one column).
        CRect box;
        const BOOL bEveryBar = !ClipBoxOf(pDC, &box);
        const float h = m_fBarWidth / 2 + 2;
        for (int i = 0; i < wCount; i++)
        {
            const float x = BarX(i);
            if (!bEveryBar && (x + h < box.left || x - h > box.right))
                continue;
            INT32 nVolumes[3] = {(INT32)BuySell(pRecords[i]), pRecords[i].m_nInnerVolume,
                                 pRecords[i].m_nOuterVolume};
            // The blocks stand on the plot's bottom up to the top of the stack.
            const int yTop = ValueY((float)nVolumes[2]) + ValueY((float)nVolumes[1]) - m_rectPlot.bottom;
            if (!bEveryBar && (std::max(yTop, (int)m_rectPlot.bottom) + 2 < box.top ||
                               std::min(yTop, (int)m_rectPlot.bottom) - 2 > box.bottom))
                continue;
            DrawRecord(pDC, x, nVolumes, 0);
        }
    }
    pDC->RestoreDC(nSaved);
}

void CDulVolumeGraph::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL || m_pPane == NULL)
        return;
    const INT32* pnVolumes = (const INT32*)pRecord;
    int yBuy = ValueY((float)pnVolumes[2]);
    int ySell = ValueY((float)pnVolumes[1]);
    float h = m_fBarWidth / 2;
    int nLeft = (int)(x - h), nRight = (int)(x + h);
    int B = m_rectPlot.bottom;

    CBrush brushUp(m_pPane->m_crRise), brushDown(m_pPane->m_crFall);
    CBrush* pOldBrush = pDC->SelectObject(&brushUp);
    // The sell block stands on the buy block (y upwards).
    pDC->Rectangle(nLeft, ySell + yBuy - B, nRight, yBuy);
    pDC->SelectObject(&brushDown);
    pDC->Rectangle(nLeft, yBuy, nRight, B);
    pDC->SelectObject(pOldBrush);
}

void* CDulVolumeGraph::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    // The K-line's held copy takes the record; its price range is not this chart's.
    float fPriceMax = 0.0f, fPriceMin = GRAPH_EMPTY_MIN;
    CKChart::UpdateNewestRecord(nRecordType, pData, &fPriceMax, &fPriceMin, wGoodsId);
    if (GpGraphDataMgr == NULL)
        return NULL;
    const CPeriodRecord* pRecord = (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(NULL, wGoodsId, GetPeriod());
    if (pRecord == NULL)
        return NULL;
    s_nNewestVolumes[0] = (INT32)BuySell(*pRecord);
    s_nNewestVolumes[1] = pRecord->m_nInnerVolume;
    s_nNewestVolumes[2] = pRecord->m_nOuterVolume;
    // The range covers what the bar plots: buy and sell stacked. (The record's
    // total volume is not drawn; taken into the range it repainted the chart
    // at every deal of a bar whose total passed the highest stack in view,
    // and the repaint's own range never keeps it.)
    const float fStack = (float)BuySell(*pRecord);
    if (fStack > *pfMax)
        *pfMax = fStack;
    else if (fStack < *pfMin)
        *pfMin = fStack;
    return s_nNewestVolumes;
}

BOOL CDulVolumeGraph::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    m_nMarkIndex = m_nLastIndex;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;

    int w = (int)(m_fBarWidth / 2);
    for (int i = 0; m_pRecords != NULL && i < m_iCurrentScreenDataCount; i++)
    {
        const float x = BarX(i);
        const CPeriodRecord& record = m_pRecords[i];
        // A marked record has no tip.
        if (record.m_byInvalid)
            continue;
        long long t = BuySell(record);
        int nLeft = (int)(x - w);
        CRect rect(nLeft, ValueY((float)t), nLeft + (int)m_fBarWidth, m_rectPlot.bottom - 2);
        rect.NormalizeRect();
        rect.InflateRect(1, 1);
        if (!rect.PtInRect(ptLogical))
            continue;
        CPoint ptScreen;
        if (WantTip(point, s_ptLastTip, &ptScreen))
        {
            CString strText;
            strText.Format("总成交量: %lld手\n买量: %ld\n卖量: %ld", t, (long)record.m_nOuterVolume,
                           (long)record.m_nInnerVolume);
            PutTip(ptScreen, strText, s_ptLastTip);
        }
        return TRUE;
    }
    return FALSE;
}

void CDulVolumeGraph::GetValueText(CTime* pTime, CString* pText)
{
    if (m_pPane == NULL || pText == NULL || m_pRecords == NULL)
        return;
    int nIndex = m_pPane->m_nCursorBar;
    if (nIndex < 0 || nIndex >= m_iCurrentScreenDataCount || m_pRecords[nIndex].m_byInvalid)
        return;
    const CPeriodRecord& record = m_pRecords[nIndex];
    pText->Format("(量%lld 买量%ld 卖量 %ld )", BuySell(record), (long)record.m_nOuterVolume,
                  (long)record.m_nInnerVolume);
}
