// The exclusive-or line of the close-price and price-arithmetic charts.
#include "LineSegments.h"

// A move has to exceed 0.0005 to count, so float noise does not change the colour: 10.001 after
// 10.0 gives 1, 10.0004 after 10.0 gives 0.
int Gf_LineDirection(float fValue, float fLastValue)
{
    if (fValue - fLastValue > 0.0005f)
        return 1;
    if (fLastValue - fValue > 0.0005f)
        return -1;
    return 0;
}

// Reads the stored points but does not move them; the callers shift them after the call. With
// bErase set, x, y and nDirection are ignored and the stored previous and last points are used.
void Gf_DrawLineSegment(CGraph* pGraph, CDC* pDC, LineSegmentPoints& points, float x, int y, int nDirection,
                        BOOL bErase)
{
    if (pDC == NULL)
        return;
    const BOOL bPrinting = pDC->IsPrinting();
    int nOldRop = 0;
    if (!bPrinting)
        nOldRop = pDC->SetROP2(R2_XORPEN);
    COLORREF cr;
    POINT a, b;
    if (bErase)
    {
        // The pen is colour xor background, so the first pass over background leaves the colour
        // and a second pass restores the background. With background FFFFFF and colour 0000FF the
        // pen is FFFF00: the first pass gives 0000FF, the second FFFFFF. The stored colour is
        // needed because the direction may have changed since.
        cr = bPrinting ? 0 : ((points.crLastSegment ^ pGraph->m_crBack) & 0xFFFFFF);
        a = {points.nPrevX, points.nPrevY};
        b = {points.nLastX, points.nLastY};
    }
    else
    {
        COLORREF c = nDirection > 0 ? pGraph->m_crUp : (nDirection < 0 ? pGraph->m_crDown : pGraph->m_crFlat);
        if (bPrinting)
            c = 0;
        points.crClassLastSegment = c;
        points.crLastSegment = c;
        cr = bPrinting ? c : ((c ^ pGraph->m_crBack) & 0xFFFFFF);
        a = {points.nLastX, points.nLastY};
        // The cast must match the one the callers use for nLastX, or a later erase would run over
        // other pixels than the drawing did.
        b = {(int)(x + pGraph->BarHalfWidth()), y};
    }
    CPen pen(PS_SOLID, 0, cr);
    CPen* pOldPen = pDC->SelectObject(&pen);
    // Two points: the end itself stays unpainted, so that segments meet without overlap.
    POINT line[2] = {a, b};
    pDC->Polyline(line, 2);
    pDC->SelectObject(pOldPen);
    if (!bPrinting)
        pDC->SetROP2(nOldRop);
}

// The three slot vectors must be equally long, since the size of arValue bounds the loop. Without
// a value in any slot, the stored points stay as they were.
void Gf_DrawWholeLine(CGraph* pGraph, CDC* pDC, const CRect* pRect, LineSegmentPoints& points, const LineSlots& slots)
{
    if (pDC == NULL || pRect == NULL)
        return;
    int nSaved = pDC->SaveDC();
    CRect rectClip = *pRect;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    const float hw = pGraph->BarHalfWidth(), w = pGraph->m_fBarWidth;
    BOOL bStarted = FALSE;
    for (size_t i = 0; i < slots.arValue.size(); i++)
    {
        // Every slot keeps its place, also one without a value.
        const float x = (float)pGraph->m_rectPlot.left - w / 2 + i * w;
        if (!slots.arHasValue[i])
            continue;
        const float v = slots.arValue[i];
        if (!bStarted)
        {
            bStarted = TRUE;
            // The first value draws nothing. It seeds both points at the left side of its slot,
            // while later points lie at the right side.
            points.nLastX = points.nPrevX = (int)(x - hw);
            points.nLastY = points.nPrevY = slots.arY[i];
            points.fLastValue = points.fPrevValue = v;
            continue;
        }
        // Draws from the stored last point, so it has to run before the shift below. Slots without
        // a value are bridged by one straight segment.
        Gf_DrawLineSegment(pGraph, pDC, points, x, slots.arY[i], Gf_LineDirection(v, points.fLastValue), FALSE);
        points.nPrevX = points.nLastX;
        points.nPrevY = points.nLastY;
        points.fPrevValue = points.fLastValue;
        points.nLastX = (int)(hw + x);
        points.nLastY = slots.arY[i];
        points.fLastValue = v;
    }
    pDC->RestoreDC(nSaved);
}

// Suppose the points stand at 10 and 11 and a changed bar brings 12: the segment 10 to 11 is
// erased, the last point falls back to 10, and 10 to 12 is drawn. The previous point stays at 10,
// so the next change can replace the segment again.
void Gf_DrawNewestLinePoint(CGraph* pGraph, CDC* pDC, LineSegmentPoints& points, float x, int y, float fValue,
                            int nFlag)
{
    if (nFlag == 0)
    {
        // The newest bar changed: its segment goes and is drawn again from the point before.
        Gf_DrawLineSegment(pGraph, pDC, points, x, y, 0, TRUE);
        points.nLastX = points.nPrevX;
        points.nLastY = points.nPrevY;
        points.fLastValue = points.fPrevValue;
    }
    Gf_DrawLineSegment(pGraph, pDC, points, x, y, Gf_LineDirection(fValue, points.fLastValue), FALSE);
    if (nFlag != 0)
    {
        points.nPrevX = points.nLastX;
        points.nPrevY = points.nLastY;
        points.fPrevValue = points.fLastValue;
    }
    points.nLastX = (int)(pGraph->BarHalfWidth() + x);
    points.nLastY = y;
    points.fLastValue = fValue;
}

// Walks the segments as the drawing does, bridging slots without a value. The result is the slot
// where the segment ends, so the first slot with a value is never returned.
int Gf_HitLineSegment(CGraph* pGraph, CPoint ptLogical, const LineSlots& slots)
{
    const float hw = pGraph->BarHalfWidth();
    BOOL bStarted = FALSE;
    POINT start = {0, 0};
    for (size_t i = 0; i < slots.arValue.size(); i++)
    {
        const float x = pGraph->BarX((int)i);
        if (!slots.arHasValue[i])
            continue;
        if (!bStarted)
        {
            bStarted = TRUE;
            start = {(int)(x - hw), slots.arY[i]};
            continue;
        }
        POINT end = {(int)(x + hw), slots.arY[i]};
        if (CGraph::IsNearLine(ptLogical.x, ptLogical.y, start.x, start.y, end.x, end.y, FALSE))
            return (int)i;
        start = end;
    }
    return -1;
}

void Gf_DrawLineMarks(CGraph* pGraph, CDC* pDC, const LineSlots& slots)
{
    if (pDC == NULL)
        return;
    int nSaved = pDC->SaveDC();
    // R2_NOT inverts what is on the screen whatever the pen and brush colours are, so a second
    // call over the same marks removes them. Set after SaveDC, it is undone by RestoreDC.
    pDC->SetROP2(R2_NOT);
    CRect rectClip = pGraph->m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    CBrush brush(pGraph->m_crMark);
    CPen pen(PS_SOLID, 1, pGraph->m_crMark);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const float hw = pGraph->BarHalfWidth();
    BOOL bStarted = FALSE;
    for (size_t i = 0; i < slots.arValue.size(); i++)
    {
        if (!slots.arHasValue[i])
            continue;
        if (!bStarted)
        {
            bStarted = TRUE;
            continue;
        }
        // The slot index decides, not the number of points so far: values in slots 0, 1, 3, 4 and
        // 6 give marks at 3 and 6.
        if (i % 3 != 0)
            continue;
        const float px = pGraph->BarX((int)i) + hw;
        const int py = slots.arY[i];
        pDC->Rectangle((int)(px - 2), py - 2, (int)(px + 2), py + 2);
    }
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    pDC->RestoreDC(nSaved);
}
