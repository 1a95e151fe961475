#pragma once
// The line of the close-price and price-arithmetic charts: a polyline through
// one value per slot drawn segment by segment by exclusive-or, so that its
// newest segment can be replaced without a repaint. The newest two points
// live in the chart's members; these helpers work on them.
#include "Graph.h"

#include <vector>

// The chart's members that hold the newest two points and the colour of the
// last segment it drew, and the program-wide colour of its class.
struct LineSegmentPoints
{
    int& nLastX;
    int& nLastY;
    int& nPrevY;
    int& nPrevX;
    float& fLastValue;
    float& fPrevValue;
    COLORREF& crLastSegment;
    COLORREF& crClassLastSegment;
};

// The values of the slots, their y and whether a slot has a value.
struct LineSlots
{
    std::vector<float> arValue;
    std::vector<int> arY;
    std::vector<BYTE> arHasValue;
};

// 1 rising, -1 falling, 0 unchanged (a move of 0.0005 or less).
int Gf_LineDirection(float fValue, float fLastValue);
// One segment from the newest point to (x + half a bar, y) in the colour of
// the direction, or (bErase) the last segment once more in its own colour.
void Gf_DrawLineSegment(CGraph* pGraph, CDC* pDC, LineSegmentPoints& points, float x, int y, int nDirection,
                        BOOL bErase);
// The whole line clipped to the rectangle: slot i at left - width/2 + i x
// width; sets the newest two points.
void Gf_DrawWholeLine(CGraph* pGraph, CDC* pDC, const CRect* pRect, LineSegmentPoints& points, const LineSlots& slots);
// The newest point of a live value at x: nFlag 1 (a new bar) adds a segment,
// 0 (the bar changed) replaces the last one.
void Gf_DrawNewestLinePoint(CGraph* pGraph, CDC* pDC, LineSegmentPoints& points, float x, int y, float fValue,
                            int nFlag);
// The slot whose segment (half a bar right of the drawn line) lies near the logical point; -1 none.
int Gf_HitLineSegment(CGraph* pGraph, CPoint ptLogical, const LineSlots& slots);
// R2_NOT marks at every point after the first whose slot is a multiple of 3.
void Gf_DrawLineMarks(CGraph* pGraph, CDC* pDC, const LineSlots& slots);
