// CTowerChart: the tower step, its blocks, marks, tips and live block.
#include "TowerChart.h"

#include "GraphDataMgr.h"
#include "GraphPane.h"
#include "ClosePriceChart.h"

#include <math.h>

// Draws a chart in which each valid record adds one coloured block between the previous close and
// its own. DrawTowerBlock is the single step: it advances the tower members, then paints, marks or
// hit-tests the block they describe. ReplayTower runs that step from the first visible record,
// since a block depends on the ones before it. DrawPureGraph leaves the members at the last record
// replayed, and DrawRecord continues from there with the pair from UpdateNewestRecord.
// DrawHighlight and ShowTip replay too, so they save the members first and put them back.
IMPLEMENT_SERIAL(CTowerChart, CKChart, 0)

BYTE CTowerChart::s_nTowerState = 0;
// Read only while s_nTowerState is 2, and both branches that set 2 also store this level, so the
// initial 0 never reaches a block.
float CTowerChart::s_fTurnLevel = 0.0f;
CPoint CTowerChart::s_ptLastTip(0, 0);

// Runs after the CKChart constructor, so these values replace whatever the base set. The -1
// previous prices make the next DrawTowerBlock start a new tower.
void CTowerChart::InitTower()
{
    m_wGraphType = GRAPH_TOWER;
    m_nMenuId = 0;
    m_fTowerTop = m_fTowerBottom = -1.0f;
    m_bTowerRising = 1;
    m_fPrevOpen = m_fPrevClose = -1.0f;
    m_wDecimals = 0;
}

CTowerChart::CTowerChart()
{
    InitTower();
}

CTowerChart::CTowerChart(const CRect& rect, CGraphPane* pPane) : CKChart(rect, pPane)
{
    InitTower();
    // Must follow InitTower, which sets the decimals to 0.
    m_wDecimals = 2;
}

CTowerChart::CTowerChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane,
                         int nBasePrice)
    : CKChart(chOverlayIndex, wGoodsId, rect, pPane, Gf_FloatFromBits(nBasePrice))
{
    InitTower();
}

CTowerChart::~CTowerChart()
{
}

void CTowerChart::Serialize(CArchive& ar)
{
    // Calls CGraph directly and passes over CKChart; going through CKChart would change the stored
    // form. The tower members are not stored: a loaded chart has the constructor's values until a
    // replay.
    CGraph::Serialize(ar);
}

CString CTowerChart::GetGraphName()
{
    return CString("宝塔线");
}

void CTowerChart::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    CKChart::ReadData(pRecords, wCount, nPeriod, pfMax, pfMin);
    const CPeriodRecord* p = (const CPeriodRecord*)pRecords;
    // With no records, or only invalid ones, the base value stays as CKChart::ReadData left it.
    for (int i = 0; p != NULL && i < wCount; i++)
        if (!p[i].m_byInvalid)
        {
            m_fBaseValue = p[0].m_nClose / PriceScale(GetDecimals());
            break;
        }
}

CTowerChart::TowerState CTowerChart::SaveTower() const
{
    return {m_fTowerTop, m_fTowerBottom, m_bTowerRising, m_fPrevOpen, m_fPrevClose};
}

void CTowerChart::RestoreTower(const TowerState& state)
{
    m_fTowerTop = state.fTop;
    m_fTowerBottom = state.fBottom;
    m_bTowerRising = state.bRising;
    m_fPrevOpen = state.fPrevOpen;
    m_fPrevClose = state.fPrevClose;
}

void CTowerChart::DrawBlockPart(CDC* pDC, const CRect& rect, BOOL bRising)
{
    const BOOL bPrinting = pDC->IsPrinting();
    COLORREF cr = bRising ? m_crUp : m_crDown;
    if (bPrinting)
        cr = RGB(0, 0, 0);
    // On paper both directions are black, so the fill alone tells them apart: rising is always
    // hollow, falling always solid. On screen both are hollow unless the pane asks for solid bars,
    // or there is no pane.
    BOOL bHollow;
    if (bRising)
        bHollow = (m_pPane == NULL || !m_pPane->m_bSolidRiseBars) || bPrinting;
    else
        bHollow = (m_pPane == NULL || !m_pPane->m_bSolidFallBars) && !bPrinting;
    CPen pen(PS_SOLID, 0, cr);
    CBrush brush(cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush = bHollow ? pDC->SelectStockObject(NULL_BRUSH) : pDC->SelectObject(&brush);
    pDC->Rectangle(&rect);
    // The old objects go back before the local pen and brush are destroyed, as GDI must not lose
    // an object still selected.
    pDC->SelectObject(pOldPen);
    if (pOldBrush != NULL)
        pDC->SelectObject(pOldBrush);
}

BOOL CTowerChart::DrawTowerBlock(CDC* pDC, float fOpen, float fClose, float fPrevOpen, float fPrevClose, float x,
                                 float fBarWidth, BOOL bMark, BOOL bDraw, BOOL bHitTest, CPoint point)
{
    const float c = fClose, o = fOpen, pc = fPrevClose;
    float V[3] = {0.0f, 0.0f, 0.0f};
    int nValues = 2;
    BYTE byState;
    // fPrevOpen serves only for this start test; the later blocks are built from the closes. Open
    // 10, close 10.5 starts a rising tower with top 10.5 and bottom 10.
    if (fPrevOpen == -1.0f || fPrevClose == -1.0f)
    {
        m_bTowerRising = o <= c ? 1 : 0;
        m_fTowerTop = o > c ? o : c;
        m_fTowerBottom = o > c ? c : o;
        V[0] = m_bTowerRising ? c : o;
        V[1] = m_bTowerRising ? o : c;
        byState = m_bTowerRising ? 0 : 1;
    }
    else
    {
        const float T = m_fTowerTop, B = m_fTowerBottom;
        // Taken before s_nTowerState is overwritten below: it tells whether the previous block was
        // a turn.
        const BOOL bAfterTurn = s_nTowerState == 2;
        if (m_bTowerRising)
        {
            if (c >= pc)
            {
                V[0] = c;
                V[1] = pc;
                byState = 0;
            }
            else if (c >= B)
            {
                V[0] = pc;
                V[1] = c;
                byState = 0;
            }
            else
            {
                // Example: top 11, bottom 10.5, close 10.2 gives the edges 11, 10.5 and 10.2, and
                // 10.5 becomes the turn level.
                m_bTowerRising = 0;
                V[0] = T;
                V[1] = bAfterTurn ? s_fTurnLevel : B;
                V[2] = c;
                nValues = 3;
                byState = 2;
                s_fTurnLevel = B;
            }
        }
        else
        {
            if (c <= pc)
            {
                V[0] = pc;
                V[1] = c;
                byState = 1;
            }
            else if (c <= T)
            {
                V[0] = c;
                V[1] = pc;
                byState = 1;
            }
            else
            {
                m_bTowerRising = 1;
                V[0] = c;
                // Directly after a turn the split is the level of that turn, not the top.
                // Continuing the example, close 11.3 gives 11.3, 10.5 and 10.2; the turn level is
                // read here before it becomes 11.
                V[1] = bAfterTurn ? s_fTurnLevel : T;
                V[2] = B;
                nValues = 3;
                byState = 2;
                s_fTurnLevel = T;
            }
        }
        // T and B are still the bounds before this record, while m_bTowerRising may just have
        // changed. In the example close 11.3 is above 11, so the new bounds are 11.3 and the
        // previous close 10.2.
        BOOL bNewOnTop = m_bTowerRising ? c >= T : c > B;
        m_fTowerTop = bNewOnTop ? c : pc;
        m_fTowerBottom = bNewOnTop ? pc : c;
    }
    s_nTowerState = byState;
    // The state has already advanced, so skipped blocks still count for the following ones.
    if (!bDraw)
        return FALSE;

    AnalysisPoint values[3];
    POINT points[3] = {};
    for (int k = 0; k < nValues; k++)
        values[k].m_fValue = V[k];
    ValueToY(values, points, nValues, 2);
    // The rectangles below run from left + 1 to right + 1: x 100 and width 8 give 96 to 103.
    const int left = (int)(x - (fBarWidth + 0.5f) / 2);
    const int right = left + (int)fBarWidth - 1;

    // The mark is centred on the second edge, which is the split in a turning block.
    if (bMark)
    {
        if (pDC == NULL)
            return FALSE;
        CPen pen(PS_SOLID, 1, m_crMark);
        CBrush brush(m_crMark);
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->Rectangle((int)(x - 2), points[1].y - 2, (int)(x + 2), points[1].y + 2);
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
        return FALSE;
    }
    CRect R1(left + 1, points[0].y, right + 1, points[1].y);
    CRect R2(left + 1, points[1].y, right + 1, nValues == 3 ? points[2].y : points[1].y);
    if (bHitTest)
    {
        CRect a = R1, b = R2;
        // PtInRect needs ordered edges, and the y direction depends on the mapping. A block
        // without height cannot be hit.
        a.NormalizeRect();
        b.NormalizeRect();
        return a.PtInRect(point) || (nValues == 3 && b.PtInRect(point));
    }
    // Comes after the hit test, because ShowTip replays without a DC.
    if (pDC == NULL)
        return FALSE;
    // The upper part is drawn as rising and the lower as falling whichever way the tower turned.
    if (nValues == 3)
    {
        DrawBlockPart(pDC, R1, TRUE);
        DrawBlockPart(pDC, R2, FALSE);
        return FALSE;
    }
    const BOOL bRising = byState == 0;
    // Rectangle paints nothing without height or width, so an unchanged close, or a bar width of
    // 1, becomes a line.
    if (R1.top == R1.bottom || R1.left == R1.right)
    {
        COLORREF cr = pDC->IsPrinting() ? RGB(0, 0, 0) : (bRising ? m_crUp : m_crDown);
        CPen pen(PS_SOLID, 0, cr);
        CPen* pOldPen = pDC->SelectObject(&pen);
        POINT line[2];
        if (R1.top == R1.bottom)
        {
            line[0] = {R1.left, R1.top};
            line[1] = {R1.right, R1.top};
        }
        else
        {
            line[0] = {R1.left, R1.top};
            line[1] = {R1.left, R1.bottom};
        }
        pDC->Polyline(line, 2);
        pDC->SelectObject(pOldPen);
    }
    else
        DrawBlockPart(pDC, R1, bRising);
    return FALSE;
}

const CPeriodRecord* CTowerChart::VisibleRecords(int* pnCount)
{
    // Both indexes are inclusive: 5 to 9 is five records.
    int C = m_nLastIndex - m_nFirstIndex + 1;
    int nLast = m_nLastIndex;
    WORD wCount = 0;
    const CPeriodRecord* pRecords = (const CPeriodRecord*)GetPeriodData(&nLast, &wCount);
    // An equal maximum and minimum would leave no scale to place values on. *pnCount is not
    // written when NULL is returned.
    if (pRecords == NULL || wCount < 2 || C < 2 || m_fMaxValue == m_fMinValue)
        return NULL;
    *pnCount = C > wCount ? wCount : C;
    return pRecords;
}

int CTowerChart::ReplayTower(CDC* pDC, const CPeriodRecord* pRecords, int nCount, int nMode, CPoint point)
{
    const float S = PriceScale(GetDecimals());
    float x = (float)m_rectPlot.left;
    // Forces the first valid record to start a tower, which also sets the shared block kind, so
    // nothing left by another tower chart enters this replay.
    m_fPrevOpen = m_fPrevClose = -1.0f;
    for (int i = 0; i < nCount; i++, x += m_fBarWidth)
    {
        const CPeriodRecord& r = pRecords[i];
        // An invalid record leaves a gap, as x still moves on, and the next block joins the last
        // valid close.
        if (r.m_byInvalid)
            continue;
        // Counted by record index: an invalid record at index 3 simply has no mark.
        const BOOL bMark = nMode == TOWER_MARKS && i % 3 == 0;
        const BOOL bDraw = nMode != TOWER_MARKS || bMark;
        const BOOL bHit = DrawTowerBlock(pDC, r.m_nOpen / S, r.m_nClose / S, m_fPrevOpen, m_fPrevClose, x, m_fBarWidth,
                                         bMark, bDraw, nMode == TOWER_HIT_TEST, point);
        m_fPrevClose = r.m_nClose / S;
        m_fPrevOpen = r.m_nOpen / S;
        if (bHit)
            return i;
    }
    return -1;
}

void CTowerChart::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    int nCount = 0;
    const CPeriodRecord* pRecords = pDC != NULL && pRect != NULL ? VisibleRecords(&nCount) : NULL;
    if (pRecords == NULL)
        return;
    int nSaved = pDC->SaveDC();
    CRect rectClip = *pRect;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    // The tower is deliberately not restored here, since DrawRecord needs the state after the last
    // record.
    ReplayTower(pDC, pRecords, nCount, TOWER_BLOCKS, CPoint(0, 0));
    pDC->RestoreDC(nSaved);
}

void CTowerChart::DrawHighlight(CDC* pDC)
{
    int nCount = 0;
    const CPeriodRecord* pRecords = pDC != NULL ? VisibleRecords(&nCount) : NULL;
    if (pRecords == NULL)
        return;
    const TowerState saved = SaveTower();
    int nSaved = pDC->SaveDC();
    CRect rectClip = m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    ReplayTower(pDC, pRecords, nCount, TOWER_MARKS, CPoint(0, 0));
    pDC->RestoreDC(nSaved);
    RestoreTower(saved);
}

BOOL CTowerChart::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    int nCount = 0;
    const CPeriodRecord* pRecords = VisibleRecords(&nCount);
    CPoint ptLogical;
    if (pRecords == NULL || !PaneToLogical(point, &ptLogical))
        return FALSE;
    const TowerState saved = SaveTower();
    const int nHit = ReplayTower(NULL, pRecords, nCount, TOWER_HIT_TEST, ptLogical);
    RestoreTower(saved);
    if (nHit < 0)
        return FALSE;
    if (g_bShowChartTip)
    {
        CString strText;
        GetRecordTipText(strText, pRecords[nHit]);
        CPoint ptScreen;
        if (WantTip(point, s_ptLastTip, &ptScreen))
            PutTip(ptScreen, strText, s_ptLastTip);
    }
    // TRUE reports the hit even when tips are switched off or no new one is wanted.
    return TRUE;
}

void* CTowerChart::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    // One buffer for all tower charts: the next call on any of them overwrites it, so the pair
    // must be used before that.
    static float s_fValues[2];
    if (m_pPane == NULL || GpGraphDataMgr == NULL)
        return NULL;
    int bNewBar = 0;
    // The goods come from the overlay or the pane; the arguments for record type, data and goods
    // are not used.
    const WORD wGoods = m_chOverlayIndex != -1 ? m_wOverlayGoodsId : m_pPane->m_wGoodsId;
    const CPeriodRecord* r = (const CPeriodRecord*)GpGraphDataMgr->GetLastRecord(&bNewBar, wGoods, GetPeriod());
    if (r == NULL)
        return NULL;
    const float S = PriceScale(m_wDecimals);
    const float fOpen = fabsf((float)r->m_nOpen) / S;
    const float fClose = r->m_nClose / S;
    s_fValues[0] = fOpen;
    s_fValues[1] = fClose;
    if (fOpen <= fClose)
    {
        if (fClose > *pfMax)
            *pfMax = fClose;
        else if (fOpen < *pfMin)
            *pfMin = fOpen;
    }
    else
    {
        if (fOpen > *pfMax)
            *pfMax = fOpen;
        if (fClose < *pfMin)
            *pfMin = fClose;
    }
    return s_fValues;
}

void CTowerChart::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    const float* pValues = (const float*)pRecord;
    DrawTowerBlock(pDC, pValues[0], pValues[1], m_fPrevOpen, m_fPrevClose, x, m_fBarWidth, FALSE, TRUE, FALSE,
                   CPoint(0, 0));
    // Stored after drawing, because the step above needs the prices of the record before.
    m_fPrevClose = pValues[1];
    m_fPrevOpen = pValues[0];
}
