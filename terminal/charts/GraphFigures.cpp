// The figures of the analysis-line kinds, each in drawing mode (exclusive-or,
// so a second drawing takes the figure off) and in hit-test mode.
#include "Graph.h"

#include "GdiObject.h"
#include "GraphPane.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace
{
// Each mask is the colour a figure shows on plain background: BeginFigure mixes it with the
// background colour for the pen, and the exclusive-or drawing brings the mask out again. Over
// other pixels the result differs.
const COLORREF MASK_INSIDE = 0x0000FF;   // trend line inside the value range
const COLORREF MASK_OUTSIDE = 0xFF0000;  // trend line clipped; parallel lines
const COLORREF MASK_GANN = 0x00FFFF;
const COLORREF MASK_GOLDEN = 0xFF00FF;
const COLORREF MASK_SPEED = 0xFFFF00;
const COLORREF MASK_CYCLE = 0x00FF00;

// Fractions of the height between the two anchors: 0 is the level of the first point and 1 that of
// the second.
const double s_fGoldenLevels[7] = {0, 0.191, 0.382, 0.5, 0.618, 0.809, 1};
// The index decides what a factor scales in DrawGannFan: entries 0 to 3 shorten the height at full
// width, entries 5 to 8 shorten the width at full height, and entry 4 is the diagonal between
// them.
const double s_fGannFactors[9] = {0.125, 0.25, 0.333, 0.5, 1, 0.5, 0.333, 0.25, 0.125};
const int HANDLE_SIZE = 6;

// A nearly level or upright line, extended to the rectangle's edges, can meet them far beyond 32
// bits. Limiting the value keeps the end on its own side, where a plain cast could wrap it to the
// opposite one.
int Clamp32(long long n)
{
    return n > INT_MAX ? INT_MAX : (n < INT_MIN ? INT_MIN : (int)n);
}

// The logical points in device units.
void ToDevice(CDC* pDC, const POINT* pLogical, POINT* pDevice, int nCount)
{
    // The conversion works in place, so it runs on a copy: the callers still need the logical
    // points for the handles and as the start of their rays.
    for (int i = 0; i < nCount; i++)
        pDevice[i] = pLogical[i];
    pDC->LPtoDP(pDevice, nCount);
}

CPoint ToLogical(CDC* pDC, long long x, long long y)
{
    CPoint pt(Clamp32(x), Clamp32(y));
    pDC->DPtoLP(&pt);
    return pt;
}

// The plotting rectangle in device units (top < bottom).
CRect DeviceRect(CDC* pDC, const CRect& rcLogical)
{
    CRect rc = rcLogical;
    pDC->LPtoDP(&rc);
    // The plotting rectangle has its top above its bottom in upward y, and a mapping may also swap
    // the sides. ExtendLineToRect compares against left < right and top < bottom, so the order is
    // settled here.
    rc.NormalizeRect();
    return rc;
}
} // namespace

// Replaces two points by the ends of their line on the rectangle, in device units. End 1 comes out
// on the left and end 2 on the right (top and bottom for an upright line), whatever the order
// passed in. Callers that use only end 2 therefore need their second point to the right of the
// first. Equal points would count as a level line, so DrawTrendLine refuses them beforehand.
void CGraph::ExtendLineToRect(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom)
{
    if (y1 == y2)
    {
        x1 = left;
        x2 = right;
        return;
    }
    if (x1 == x2)
    {
        y1 = top;
        y2 = bottom;
        return;
    }
    // 64-bit products keep the crossings from overflowing. For (10,10) and (20,20) in a rectangle
    // 0,0 to 100,50 the line has y = 0 at the left edge, y = 100 at the right edge, x = 0 at the
    // top and x = 50 at the bottom.
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1, X = x2, Y = y2;
    long long ny1 = Y + (left - X) * dy / dx;
    long long ny2 = Y + (right - X) * dy / dx;
    long long xTop = X + (top - Y) * dx / dy;
    long long xBottom = X + (bottom - Y) * dx / dy;
    long long nx1, nx2;
    // When y grows with x the left end can leave through the top and the right end through the
    // bottom; otherwise the two are exchanged.
    if ((dx > 0) == (dy > 0))
    {
        nx1 = xTop;
        nx2 = xBottom;
    }
    else
    {
        nx2 = xTop;
        nx1 = xBottom;
    }
    // A side crossing above or below the rectangle is replaced by the crossing with the top or
    // bottom, whose x is already in place. Otherwise the side is reached first and x moves onto
    // it. In the example above, end 2 starts as x = 50, y = 100 and becomes (50,50).
    auto Settle = [&](long long& x, long long& y) {
        if (y < top)
            y = top;
        else if (y > bottom)
            y = bottom;
        else
            x = x <= left ? left : right;
    };
    Settle(nx1, ny1);
    Settle(nx2, ny2);
    x1 = Clamp32(nx1);
    y1 = Clamp32(ny1);
    x2 = Clamp32(nx2);
    y2 = Clamp32(ny2);
}

// Saves the device context, clips to the plot and sets up exclusive-or drawing. The pen belongs to
// the caller because it must outlive this call: it stays selected until EndFigure. A printer keeps
// the pen it has, and the old pen is then reported as NULL.
int CGraph::BeginFigure(CDC* pDC, COLORREF crMask, CPen& pen, CPen** ppOldPen)
{
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&m_rectPlot);
    *ppOldPen = NULL;
    if (!pDC->IsPrinting())
    {
        // On a white background, 0xFFFFFF with mask 0x0000FF gives the pen 0xFFFF00; drawn over
        // white this yields 0x0000FF, the mask itself.
        pen.CreatePen(PS_SOLID, 1, (m_crBack ^ crMask) & 0xFFFFFF);
        *ppOldPen = pDC->SelectObject(&pen);
    }
    pDC->SetROP2(R2_XORPEN);
    return nSaved;
}

// Common end of the figures. A hit test has opened nothing, so its result passes straight through.
// Drawing returns 0 in every case, so a non-zero value can only mean a hit.
int CGraph::FinishFigure(CDC* pDC, BOOL bDraw, int nHighlight, const POINT* pHandles, int nHandles, int nSaved,
                         CPen* pOldPen, int nResult)
{
    if (!bDraw)
        return nResult;
    // The handles go on before EndFigure, while the clipping to the plot is still in force.
    if (nHighlight)
        DrawHandles(pDC, pHandles, nHandles);
    EndFigure(pDC, nSaved, pOldPen);
    return 0;
}

void CGraph::EndFigure(CDC* pDC, int nSaved, CPen* pOldPen)
{
    // The caller's pen has to leave the device context before its CPen is destroyed. RestoreDC
    // then also takes back the clipping and the drawing mode.
    if (pOldPen != NULL)
        pDC->SelectObject(pOldPen);
    pDC->RestoreDC(nSaved);
}

// Inverts a small square around each point, so that a second call removes it, and leaves the first
// three squares in the pane as its handle rectangles. The pane has one such set, which the figure
// highlighted last overwrites.
void CGraph::DrawHandles(CDC* pDC, const POINT* pPoints, int nCount)
{
    CBrush brush;
    brush.CreateSolidBrush((m_crMark ^ m_crBack) & 0xFFFFFF);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    const int h = HANDLE_SIZE / 2;
    for (int i = 0; i < nCount; i++)
    {
        const POINT& pt = pPoints[i];
        // The negative height makes the block run downwards in upward y: for the point (100,50) it
        // covers x 97 to 103 and y 53 to 47.
        pDC->PatBlt(pt.x - h, pt.y + h, HANDLE_SIZE, -HANDLE_SIZE, PATINVERT);
        if (m_pPane != NULL && i < 3)
            m_pPane->m_rcLineHandle[i].SetRect(pt.x - h, pt.y + h, pt.x + h, pt.y - h);
    }
    pDC->SelectObject(pOldBrush);
}

// One line in either mode. Drawing returns FALSE, so the callers' loops, which stop at the first
// hit, go through all their lines. The hit test measures against the endless line through a and b,
// not just the piece between them.
BOOL CGraph::FigureLine(CDC* pDC, BOOL bDraw, const CPoint& ptHitLogical, POINT a, POINT b)
{
    if (!bDraw)
        return IsNearLine(ptHitLogical.x, ptHitLogical.y, a.x, a.y, b.x, b.y, TRUE);
    pDC->MoveTo(a);
    pDC->LineTo(b);
    return FALSE;
}

// Extends the line through two logical points to the edges of the plot. The geometry is done in
// device units and converted back for drawing. ptHit arrives in device units, and the handles stay
// on the two given points rather than on the extended ends.
int CGraph::DrawTrendLine(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                          BOOL bDraw, BOOL bInside)
{
    if (pDC == NULL || pPoints == NULL)
        return 0;
    POINT d[2];
    ToDevice(pDC, pPoints, d, 2);
    CRect rc = DeviceRect(pDC, rcStretch);
    int x1 = d[0].x, y1 = d[0].y, x2 = d[1].x, y2 = d[1].y;
    if (x1 == x2 && y1 == y2)
        return 0; // a point has no line through it
    ExtendLineToRect(x1, y1, x2, y2, rc.left, rc.top, rc.right, rc.bottom);
    CPoint a = ToLogical(pDC, x1, y1), b = ToLogical(pDC, x2, y2);
    CPoint ptLogical = ptHit;
    pDC->DPtoLP(&ptLogical);
    if (!bDraw)
        return FigureLine(pDC, FALSE, ptLogical, a, b);
    CPen pen;
    CPen* pOldPen = NULL;
    int nSaved = BeginFigure(pDC, bInside ? MASK_INSIDE : MASK_OUTSIDE, pen, &pOldPen);
    FigureLine(pDC, TRUE, ptLogical, a, b);
    return FinishFigure(pDC, TRUE, nHighlight, pPoints, 2, nSaved, pOldPen, 0);
}

// Draws the line through the first two points and its parallel through the third, so pPoints must
// hold three entries.
int CGraph::DrawParallelLines(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                              BOOL bDraw)
{
    if (pDC == NULL || pPoints == NULL)
        return 0;
    if (pPoints[0].x == pPoints[1].x && pPoints[0].y == pPoints[1].y)
        return 0;
    CPen pen;
    CPen* pOldPen = NULL;
    int nSaved = 0;
    if (bDraw)
    {
        nSaved = BeginFigure(pDC, MASK_OUTSIDE, pen, &pOldPen);
        // Drawn ahead of the distance test, so the three handles show even while the third point
        // is too near for the lines.
        if (nHighlight)
            DrawHandles(pDC, pPoints, 3);
    }
    POINT d[3];
    ToDevice(pDC, pPoints, d, 3);
    CRect rc = DeviceRect(pDC, rcStretch);
    const long long x1 = d[0].x, y1 = d[0].y, x2 = d[1].x, y2 = d[1].y, x3 = d[2].x, y3 = d[2].y;
    // A difference of up to 4 device units counts as level or upright. The division by the slope k
    // is thus done only where both differences are larger and k cannot be 0.
    const bool bWide = llabs(x1 - x2) > 4, bTall = llabs(y1 - y2) > 4;
    // The slope in floating point (a whole-number slope is 0 below 45 degrees).
    double k = 0.0, fDistance = 0.0;
    if (bWide && bTall)
    {
        k = (double)(y2 - y1) / (double)(x2 - x1);
        // The distance is taken along the top edge, not at right angles. Points (0,0), (10,20) and
        // (30,0) with the top at 0 give k = 2 and crossings at 0 and 30, so the distance is 30 and
        // the lines are drawn.
        fDistance = fabs((x1 + (rc.top - y1) / k) - (x3 + (rc.top - y3) / k));
    }
    else if (bWide)
        fDistance = (double)llabs(y1 - y3);
    else
        fDistance = (double)llabs(x1 - x3);
    int nResult = 0;
    if (fDistance >= 10.0)
    {
        CPoint ptLogical = ptHit;
        pDC->DPtoLP(&ptLogical);
        CPoint a, b, c, e;
        if (bWide && !bTall)
        {
            a = ToLogical(pDC, rc.left, y1 < y2 ? y1 : y2);
            b = ToLogical(pDC, rc.right, y1 < y2 ? y2 : y1);
            c = ToLogical(pDC, rc.left, y3);
            e = ToLogical(pDC, rc.right, y3);
        }
        else if (bWide)
        {
            a = ToLogical(pDC, (long long)(x1 + (rc.top - y1) / k), rc.top);
            b = ToLogical(pDC, (long long)(x1 + (rc.bottom - y1) / k), rc.bottom);
            c = ToLogical(pDC, (long long)(x3 + (rc.top - y3) / k), rc.top);
            e = ToLogical(pDC, (long long)(x3 + (rc.bottom - y3) / k), rc.bottom);
        }
        else
        {
            a = ToLogical(pDC, x1, rc.top);
            b = ToLogical(pDC, x2, rc.bottom);
            c = ToLogical(pDC, x3, rc.top);
            e = ToLogical(pDC, x3, rc.bottom);
        }
        if (FigureLine(pDC, bDraw, ptLogical, a, b) || FigureLine(pDC, bDraw, ptLogical, c, e))
            nResult = 1;
    }
    if (bDraw)
        EndFigure(pDC, nSaved, pOldPen);
    return bDraw ? 0 : nResult;
}

// Draws nine rays from the first point, then an upright and a level line that close the fan. The
// second point may not lie left of the first, since each ray uses the right-hand end from
// ExtendLineToRect. Spans under 8 device units give no figure.
int CGraph::DrawGannFan(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                        BOOL bDraw)
{
    if (pDC == NULL || pPoints == NULL || pPoints[1].x < pPoints[0].x)
        return 0;
    POINT d[2];
    ToDevice(pDC, pPoints, d, 2);
    CRect rc = DeviceRect(pDC, rcStretch);
    const long long x1 = d[0].x, y1 = d[0].y, x2 = d[1].x, y2 = d[1].y;
    const int nDir = y2 > y1 ? 1 : -1;
    const long long W = llabs(x2 - x1 + 1), H = llabs(y2 - y1 + 1);
    if (W < 8 || H < 8)
        return 0;
    CPoint ptLogical = ptHit;
    pDC->DPtoLP(&ptLogical);
    CPen pen;
    CPen* pOldPen = NULL;
    int nSaved = bDraw ? BeginFigure(pDC, MASK_GANN, pen, &pOldPen) : 0;
    int nResult = 0;
    const CPoint origin = pPoints[0];
    for (int r = 0; r < 9 && !nResult; r++)
    {
        long long ex, ey;
        // With x1 = y1 = 100 and x2 = y2 = 179 both spans are 80. Ray 0 aims at (179,110), ray 4
        // at (180,179) and ray 8 at (110,179).
        if (r < 4)
        {
            ex = x2;
            ey = y1 + (long long)(nDir * H * s_fGannFactors[r]);
        }
        else
        {
            ex = x1 + (long long)(W * s_fGannFactors[r]);
            ey = y2;
        }
        int sx1 = (int)x1, sy1 = (int)y1, sx2 = Clamp32(ex), sy2 = Clamp32(ey);
        ExtendLineToRect(sx1, sy1, sx2, sy2, rc.left, rc.top, rc.right, rc.bottom);
        nResult = FigureLine(pDC, bDraw, ptLogical, origin, ToLogical(pDC, sx2, sy2));
    }
    if (!nResult)
        nResult = FigureLine(pDC, bDraw, ptLogical, origin, ToLogical(pDC, x1, nDir < 0 ? rc.top : rc.bottom));
    if (!nResult)
        nResult = FigureLine(pDC, bDraw, ptLogical, origin, ToLogical(pDC, rc.right, y1));
    return FinishFigure(pDC, bDraw, nHighlight, pPoints, 2, nSaved, pOldPen, nResult);
}

// Draws seven level lines between the heights of the two anchors, across the whole plot, with the
// percentage on the left and the chart value on the right. Highlighting passes three points to
// DrawHandles, so pPoints needs three entries although two set the levels.
int CGraph::DrawGoldenSection(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, BOOL bLabels, int nHighlight,
                              CPoint ptHit, BOOL bDraw, int nUnused)
{
    if (pDC == NULL || pPoints == NULL)
        return 0;
    COLORREF crOldText = pDC->SetTextColor((m_crBack ^ MASK_GOLDEN) & 0xFFFFFF);
    CFont* pFont = StyleFont(2);
    CFont* pOldFont = pFont != NULL ? pDC->SelectObject(pFont) : NULL;
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // Starts the search for the widest percentage label anew. Hit tests leave the width from the
    // last labelled drawing alone.
    if (bLabels && bDraw)
        m_nGoldenLabelWidth = 0;
    POINT d[2];
    ToDevice(pDC, pPoints, d, 2);
    CRect rc = DeviceRect(pDC, rcStretch);
    CPoint ptLogical = ptHit;
    pDC->DPtoLP(&ptLogical);
    CPen pen;
    CPen* pOldPen = NULL;
    int nSaved = bDraw ? BeginFigure(pDC, MASK_GOLDEN, pen, &pOldPen) : 0;
    static const char* const s_pszFormats[6] = {"%.0f", "%.1f", "%.2f", "%.3f", "%.4f", "%.5f"};
    WORD wDecimals = GetDecimals();
    const char* pszValueFormat = wDecimals < 6 ? s_pszFormats[wDecimals] : "%.2f";
    int nResult = 0;
    for (int i = 0; i < 7 && !nResult; i++)
    {
        // For anchors at 100 and 300 the 0.382 level lies at 100 + 76 = 176; with the anchors
        // exchanged it is 300 - 76 = 224.
        long long y = d[0].y + (long long)(((long long)d[1].y - d[0].y) * s_fGoldenLevels[i]);
        CPoint a = ToLogical(pDC, rc.left, y), b = ToLogical(pDC, rc.right, y);
        nResult = FigureLine(pDC, bDraw, ptLogical, a, b);
        if (!bDraw || !bLabels)
            continue;
        char szPercent[32], szValue[64];
        snprintf(szPercent, sizeof(szPercent), "%.2f", s_fGoldenLevels[i] * 100);
        AnalysisPoint value;
        POINT ptLevel = a;
        YToValue(&ptLevel, &value, 1, 0);
        snprintf(szValue, sizeof(szValue), pszValueFormat, (double)value.m_fValue);
        CSize size = pDC->GetTextExtent(szPercent, (int)strlen(szPercent));
        if (size.cx > m_nGoldenLabelWidth)
            m_nGoldenLabelWidth = size.cx;
        // A text line whose bottom is the level (logical y upwards).
        CRect rcText(m_rectPlot.left + 5, a.y + size.cy, m_rectPlot.right, a.y);
        Gf_DrawTextInRect(pDC, szPercent, -1, rcText, DT_LEFT | DT_BOTTOM);
        Gf_DrawTextInRect(pDC, szValue, -1, rcText, DT_RIGHT | DT_BOTTOM);
    }
    // The figure is closed before the text settings are put back. They were changed before
    // BeginFigure saved the context, so RestoreDC brings the changed ones back and would undo an
    // earlier reset.
    nResult = FinishFigure(pDC, bDraw, nHighlight, pPoints, 3, nSaved, pOldPen, nResult);
    pDC->SetBkMode(nOldMode);
    if (pOldFont != NULL)
        pDC->SelectObject(pOldFont);
    pDC->SetTextColor(crOldText);
    return nResult;
}

// Draws three rays from the first point: through the second point and through the points at two
// thirds and one third of its height. The second point must lie to the right, because end 2 of the
// extended line is the one used.
int CGraph::DrawSpeedLines(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                           BOOL bDraw)
{
    if (pDC == NULL || pPoints == NULL)
        return 0;
    POINT d[2];
    ToDevice(pDC, pPoints, d, 2);
    const long long x1 = d[0].x, y1 = d[0].y, x2 = d[1].x, y2 = d[1].y;
    if (x1 >= x2 || y1 == y2)
        return 0;
    CRect rc = DeviceRect(pDC, rcStretch);
    CPoint ptLogical = ptHit;
    pDC->DPtoLP(&ptLogical);
    CPen pen;
    CPen* pOldPen = NULL;
    int nSaved = bDraw ? BeginFigure(pDC, MASK_SPEED, pen, &pOldPen) : 0;
    const long long dy = (y2 - y1) / 3;
    int nResult = 0;
    for (int r = 0; r < 3 && !nResult; r++)
    {
        // With y1 = 100 and y2 = 190, dy is 30 and the rays aim at 190, 160 and 130.
        int sx1 = (int)x1, sy1 = (int)y1, sx2 = (int)x2, sy2 = Clamp32(y2 - r * dy);
        ExtendLineToRect(sx1, sy1, sx2, sy2, rc.left, rc.top, rc.right, rc.bottom);
        nResult = FigureLine(pDC, bDraw, ptLogical, pPoints[0], ToLogical(pDC, sx2, sy2));
    }
    return FinishFigure(pDC, bDraw, nHighlight, pPoints, 2, nSaved, pOldPen, nResult);
}

// Draws upright lines at growing distances in bars from the start, which is the second point; the
// first is not used.
int CGraph::DrawCycleLines(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                           BOOL bDraw)
{
    // Without a bar width no position ever passes the right edge.
    if (pDC == NULL || pPoints == NULL || !(m_fBarWidth > 0.0f))
        return 0;
    AnalysisPoint start;
    // INT_MAX marks a position that YToValue has not filled in. A start fewer than 5 bars before
    // the last visible one gives no figure either: with the last index 100, 95 is drawn and 96 is
    // not.
    start.m_nPosition = INT_MAX;
    YToValue(&pPoints[1], &start, 1, 0);
    if (start.m_nPosition == INT_MAX || (long long)m_nLastIndex - start.m_nPosition < 5)
        return 0;
    CPoint ptLogical = ptHit;
    pDC->DPtoLP(&ptLogical);
    CPen pen;
    CPen* pOldPen = NULL;
    int nSaved = bDraw ? BeginFigure(pDC, MASK_CYCLE, pen, &pOldPen) : 0;
    int nResult = 0;
    // Increments 1, 2, 2, 3, 4, 5, 7 ...: each the sum of those two and three places before.
    long long inc[3] = {1, 2, 2}; // the last three increments still to come or used, oldest first
    int nUsed = 0;                // increments taken so far
    long long nOffset = 0;
    const int nRight = rcStretch.left > rcStretch.right ? rcStretch.left : rcStretch.right;
    while (!nResult)
    {
        AnalysisPoint at;
        at.m_nPosition = (INT32)(start.m_nPosition + nOffset);
        POINT pt = {0, 0};
        ValueToY(&at, &pt, 1, 1);
        nResult = FigureLine(pDC, bDraw, ptLogical, CPoint(pt.x, rcStretch.bottom), CPoint(pt.x, rcStretch.top));
        if (pt.x > nRight || start.m_nPosition + nOffset >= INT_MAX)
            break; // the line past the right edge is the last
        // The offsets run 0, 1, 3, 5, 8, 12, 17, 24. The first three increments come from the
        // table as it stands; after that the table slides along by one with each new sum.
        long long nNext;
        if (nUsed < 3)
            nNext = inc[nUsed];
        else
        {
            nNext = inc[0] + inc[1];
            inc[0] = inc[1];
            inc[1] = inc[2];
            inc[2] = nNext;
        }
        nUsed++;
        nOffset += nNext;
    }
    // Only one handle is drawn, which sets entry 0. Entry 1 could still hold the rectangle of a
    // figure highlighted earlier, so it is emptied.
    if (bDraw && nHighlight && m_pPane != NULL)
        m_pPane->m_rcLineHandle[1].SetRectEmpty();
    return FinishFigure(pDC, bDraw, nHighlight, &pPoints[1], 1, nSaved, pOldPen, nResult);
}

// This kind has its place in CallLineRoutine, but it draws nothing and is never hit.
int CGraph::DrawReservedLine(CDC* pDC, const POINT* pPoints, const CRect& rcStretch, int nHighlight, CPoint ptHit,
                             BOOL bDraw)
{
    return 0;
}
