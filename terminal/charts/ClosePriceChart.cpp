// CClosePriceChart and CBarChart: the close-price line with its live newest
// point, tip, marks and texts, and the bar chart's one bar.
#include "ClosePriceChart.h"

#include "LineSegments.h"

#include "GraphDataMgr.h"
#include "GraphPane.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

IMPLEMENT_SERIAL(CClosePriceChart, CKChart, 0)
IMPLEMENT_SERIAL(CBarChart, CKChart, 0)

COLORREF CClosePriceChart::s_crLastSegment = 0;
CPoint CClosePriceChart::s_ptLastTip(0, 0);

float Gf_FloatFromBits(int nBits)
{
    float f;
    // Copies the bit pattern, where a cast would convert the number: the int 1065353216
    // (0x3F800000) becomes 1.0f.
    memcpy(&f, &nBits, sizeof(f));
    return f;
}


// ---- Close-price chart ----------------------------------------------------------------------------

CClosePriceChart::CClosePriceChart()
    : m_nLastX(0), m_nLastY(0), m_nPrevY(0), m_nPrevX(0), m_fLastValue(0.0f), m_fPrevValue(0.0f)
{
}

CClosePriceChart::CClosePriceChart(const CRect& rect, CGraphPane* pPane)
    : CKChart(rect, pPane), m_nLastX(0), m_nLastY(0), m_nPrevY(0), m_nPrevX(0), m_fLastValue(0.0f),
      m_fPrevValue(0.0f)
{
    // Assigned after the base constructor has run, so this type is the one that stays.
    m_wGraphType = GRAPH_CLOSE_PRICE;
}

CClosePriceChart::CClosePriceChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane,
                                   int nBasePrice)
    : CKChart(chOverlayIndex, wGoodsId, rect, pPane, Gf_FloatFromBits(nBasePrice)), m_nLastX(0), m_nLastY(0),
      m_nPrevY(0), m_nPrevX(0), m_fLastValue(0.0f), m_fPrevValue(0.0f)
{
    m_wGraphType = GRAPH_CLOSE_PRICE;
}

CClosePriceChart::~CClosePriceChart()
{
}

void CClosePriceChart::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    const CPeriodRecord* pBars = (const CPeriodRecord*)pRecords;
    if (pBars == NULL)
        return;
    // The range comes in and goes out in price units but is compared in the records' integer
    // units. With a scale of 100, an incoming maximum of 12.5 is compared as 1250. It is only
    // widened, never reset, so the caller must supply starting values.
    const float fScale = PriceScale(m_wDecimals);
    *pfMax *= fScale;
    *pfMin *= fScale;
    BOOL bFirst = TRUE;
    for (int i = 0; i < wCount; i++)
    {
        // A no-data record must not pull the range towards its meaningless close.
        if (pBars[i].m_byInvalid != 0)
            continue;
        float c = pBars[i].m_nClose < 0 ? 0.0f : (float)pBars[i].m_nClose;
        if (bFirst)
        {
            m_fBaseValue = (float)pBars[0].m_nClose / fScale;
            bFirst = FALSE;
        }
        if (c > *pfMax)
            *pfMax = c;
        if (c < *pfMin)
            *pfMin = c;
    }
    *pfMax /= fScale;
    *pfMin /= fScale;
    // The minimum is clamped before the headroom is added, because the headroom depends on the
    // span: 10 to 13 becomes 10 to 13.1.
    if (*pfMin < 0.0f)
        *pfMin = 0.0f;
    *pfMax += (*pfMax - *pfMin) / 30.0f;
}

CString CClosePriceChart::GetGraphName()
{
    return CString("收盘价");
}

const char* CClosePriceChart::GetLegendText(int* pnLength)
{
    // Counts legend entries, not characters; the pointer may be NULL.
    if (pnLength != NULL)
        *pnLength = 1;
    return "CLOSE";
}

void CClosePriceChart::GetValueText(CTime* pTime, CString* pText)
{
    if (m_pPane == NULL || pText == NULL || m_pRecords == NULL)
        return;
    // The cursor indexes the held records directly, so it is checked against their count before
    // use. On any early return the caller's text stays as it was.
    int i = m_pPane->m_nCursorBar;
    if (i < 0 || i >= m_iCurrentScreenDataCount || m_pRecords[i].m_byInvalid)
        return;
    pText->Format("(%.2f)", m_pRecords[i].m_nClose / (double)PriceScale(GetDecimals()));
}

void CClosePriceChart::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags)
{
    // Static because the caller receives pointers to it. The next call, from whichever close-price
    // chart, overwrites the value, so use or copy it before then.
    static double s_fValue[1];
    static const BYTE s_byKinds[2] = {6, 0};
    if (GpGraphDataMgr == NULL || m_pPane == NULL || ppText == NULL || ppValues == NULL || ppFlags == NULL)
        return;
    // Local copies, since GetData takes both by address. On failure the three outputs are left
    // untouched, so the caller should preset them.
    int nAt = nPos, nCount = 1;
    const CPeriodRecord* pRecord =
        (const CPeriodRecord*)GpGraphDataMgr->GetData(&nAt, &nCount, GetGoodsId(), GetPeriod(), m_pPane);
    if (pRecord == NULL || nCount < 1)
        return;
    s_fValue[0] = pRecord->m_nClose / (double)PriceScale(GetDecimals());
    *ppText = FormatBarTime(pRecord->GetTime(), GetPeriod());
    *ppValues = s_fValue;
    *ppFlags = s_byKinds;
}

LineSegmentPoints CClosePriceChart::Points()
{
    // Filled by position, so the order must match the structure: the second pair has its y before
    // its x, as the members are declared.
    return {m_nLastX, m_nLastY, m_nPrevY, m_nPrevX, m_fLastValue, m_fPrevValue, m_crLastSegment, s_crLastSegment};
}

BOOL CClosePriceChart::CloseSlots(LineSlots& slots)
{
    int nLast = m_nLastIndex;
    WORD wCount = 0;
    const CPeriodRecord* pRecords = (const CPeriodRecord*)GetPeriodData(&nLast, &wCount);
    // Equal limits leave no span to map a value onto, so the callers draw nothing and show no tip.
    if (pRecords == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return FALSE;
    const float S = PriceScale(m_wDecimals);
    slots.arValue.resize(wCount);
    slots.arY.resize(wCount);
    slots.arHasValue.resize(wCount);
    // A no-data record keeps its slot and is only flagged, so slot i still stands for record i and
    // the horizontal positions do not shift.
    for (int i = 0; i < wCount; i++)
    {
        float v = pRecords[i].m_nClose / S;
        if (v < 0.0f)
            v = 0.0f;
        slots.arValue[i] = v;
        slots.arY[i] = ValueY(v);
        slots.arHasValue[i] = pRecords[i].m_byInvalid == 0;
    }
    return TRUE;
}

void CClosePriceChart::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    // When there are no slots, the drawing helper is not called at all.
    LineSlots slots;
    LineSegmentPoints points = Points();
    if (CloseSlots(slots))
        Gf_DrawWholeLine(this, pDC, pRect, points, slots);
}

void CClosePriceChart::DrawSegment(CDC* pDC, float x, int y, int nDirection, BOOL bErase)
{
    LineSegmentPoints points = Points();
    Gf_DrawLineSegment(this, pDC, points, x, y, nDirection, bErase);
}

void* CClosePriceChart::UpdateNewestRecord(int nRecordType, void* pData, float* pfMax, float* pfMin, WORD wGoodsId)
{
    // Shared by all close-price charts and overwritten by the next call, so the returned pointer
    // should go to DrawRecord at once.
    static float s_fValue;
    CPeriodRecord record;
    BOOL bPlaceholder = FALSE;
    int bNewBar = 0;
    // The value comes from the record StoreNewestRecord fills in, not from pData. A failure or a
    // placeholder record gives NULL, which DrawRecord ignores.
    if (!StoreNewestRecord(TRUE, &record, &bPlaceholder, &bNewBar))
        return NULL;
    if (bPlaceholder)
        return NULL;
    s_fValue = record.m_nClose / PriceScale(m_wDecimals);
    // The range is widened only when the new close leaves it; a caller can compare the limits
    // before and after to see whether the scale still holds.
    if (s_fValue > *pfMax)
        *pfMax = s_fValue;
    else if (s_fValue < *pfMin)
        *pfMin = s_fValue;
    return &s_fValue;
}

void CClosePriceChart::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    const float fValue = *(const float*)pRecord;
    // Outside linear scale the overlay offset shifts the drawn height only. The plain close is
    // passed separately, so the remembered value stays free of the offset.
    const float fOffset = m_byScaleMode != SCALE_LINEAR ? m_fOverlayOffset / PriceScale(m_wDecimals) : 0.0f;
    LineSegmentPoints points = Points();
    Gf_DrawNewestLinePoint(this, pDC, points, x, ValueY(fValue + fOffset), fValue, nFlag);
}

BOOL CClosePriceChart::ShowTip(CPoint point)
{
    // A last index below the first means an empty window.
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    LineSlots slots;
    if (!CloseSlots(slots))
        return FALSE;
    // The same index selects the slot and the record for the text, so both lists must stay
    // parallel. The text is built by the callback rather than for every record up front.
    return ShowLineTip(point, slots,
                       [&](int i) {
                           CString strText;
                           GetRecordTipText(strText, m_pRecords[i]);
                           return strText;
                       },
                       s_ptLastTip);
}

void CClosePriceChart::DrawHighlight(CDC* pDC)
{
    LineSlots slots;
    if (pDC != NULL && CloseSlots(slots))
        Gf_DrawLineMarks(this, pDC, slots);
}

// ---- Bar chart ------------------------------------------------------------------------------------

CBarChart::CBarChart()
{
}

CBarChart::CBarChart(const CRect& rect, CGraphPane* pPane) : CKChart(rect, pPane)
{
    m_wGraphType = GRAPH_BAR;
}

CBarChart::CBarChart(signed char chOverlayIndex, WORD wGoodsId, const CRect& rect, CGraphPane* pPane, int nBasePrice)
    : CKChart(chOverlayIndex, wGoodsId, rect, pPane, Gf_FloatFromBits(nBasePrice))
{
    m_wGraphType = GRAPH_BAR;
}

CBarChart::~CBarChart()
{
}

CString CBarChart::GetGraphName()
{
    return CString("竹线图");
}

void CBarChart::DrawBar(CDC* pDC, int yOpen, int yHigh, int yLow, int yClose, float x, float fHalfWidth,
                        int nDirection, int nIndex)
{
    if (pDC == NULL)
        return;
    // The left edge is cut to a whole unit and the right edge follows from it, so the width does
    // not depend on the fraction of x. For x 100, half width 3 and bar width 6: left 97, right
    // 103, centre 100.
    const int left = (int)(x - fHalfWidth);
    const int right = (int)(m_fBarWidth + left);
    const int centre = (left + right + 1) / 2;
    COLORREF cr = nDirection < 0 ? m_crDown : (nDirection > 0 ? m_crUp : m_crFlat);
    // On paper without colour printing every bar is black.
    if (IsMonochromePrint(pDC))
        cr = RGB(0, 0, 0);
    // A flat bar one unit wide comes down to a single dot, so the pen and the three lines are
    // skipped.
    if (yHigh == yLow && right == left + 1)
    {
        pDC->SetPixel(centre, yHigh, cr);
        return;
    }
    // Width 0 gives a line one device pixel wide under any mapping; printing uses one logical unit
    // instead.
    CPen pen(PS_SOLID, pDC->IsPrinting() ? 1 : 0, cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const POINT stem[2] = {{centre, yHigh}, {centre, yLow - 1}};
    // The open tick may stop at the centre, where the stem runs. The close tick ends at right + 1
    // because GDI lines leave out their end point.
    const POINT open[2] = {{left + 1, yOpen}, {centre, yOpen}};
    const POINT close[2] = {{centre, yClose}, {right + 1, yClose}};
    DrawPolyline(pDC, stem, 2);
    DrawPolyline(pDC, open, 2);
    DrawPolyline(pDC, close, 2);
    // The old pen must be back in the DC before the local pen is destroyed, as GDI does not delete
    // a selected pen.
    pDC->SelectObject(pOldPen);
}
