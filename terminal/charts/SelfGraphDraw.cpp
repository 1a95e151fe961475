// The formula chart's drawing: the line types in draw and hit mode, the tips,
// the title texts, the newest bar after a live update and the bar-data
// window's values.
#include "SelfGraph.h"

#include "ChartTip.h"
#include "DibColumns.h"
#include "GraphPane.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

namespace
{
// GRAPH_NO_VALUE and anything above it marks a gap. A NaN fails the comparison too, so it also
// counts as a gap.
inline BOOL HasValue(float v)
{
    return v < GRAPH_NO_VALUE;
}

// The pen and brush of one drawing step, put back when it ends.
class CPenScope
{
public:
    // Styles 0 to 4 are GDI's solid to dash-dot-dot pens, and any other number falls back to
    // solid. Width 0 gives a pen one device pixel wide whatever the mapping mode. With bBrush set,
    // shapes are also filled in the same colour.
    CPenScope(CDC* pDC, int nStyle, COLORREF cr, BOOL bBrush = FALSE) : m_pDC(pDC)
    {
        m_pen.CreatePen(nStyle >= 0 && nStyle <= 4 ? nStyle : PS_SOLID, 0, cr);
        m_pOldPen = pDC->SelectObject(&m_pen);
        if (bBrush)
        {
            m_brush.CreateSolidBrush(cr);
            m_pOldBrush = pDC->SelectObject(&m_brush);
        }
    }
    // The old objects are selected back in the destructor's body, which runs before the members
    // m_pen and m_brush are destroyed. GDI can't delete an object that is still selected into a
    // DC, so this order matters.
    ~CPenScope()
    {
        m_pDC->SelectObject(m_pOldPen);
        if (m_pOldBrush != NULL)
            m_pDC->SelectObject(m_pOldBrush);
    }

private:
    CDC* m_pDC;
    CPen m_pen;
    CBrush m_brush;
    CPen* m_pOldPen = NULL;
    // Stays NULL when no brush was asked for, which tells the destructor to leave the DC's brush
    // alone.
    CBrush* m_pOldBrush = NULL;
};

// Scratch arrays of the drawing, kept between drawings so that a drawing of
// thousands of bars allocates nothing (the user-interface thread's only; a
// drawing never runs inside another).
struct DrawScratch
{
    // Only ReadVisiblePoints fills this, as the input of ValueToY. It is separate from values and
    // points because those two are handed to the same method by reference.
    std::vector<AnalysisPoint> source;
    std::vector<float> values;
    std::vector<POINT> points;
    std::vector<POINT> poly;
    // One list per pen, two points for each piece of a stick.
    std::vector<POINT> sticks[3];
    // The point counts PolyPolyline wants: a 2 for each piece.
    std::vector<DWORD> counts;
};
DrawScratch& Scratch()
{
    // Built at the first call. The vectors are cleared or resized by their users but never
    // released, so their capacity carries over to the next drawing.
    static DrawScratch scratch;
    return scratch;
}

// Vertical sticks from one zero line, drawn with one PolyPolyline per pen
// instead of a move and a line each, leaving the pixels a stick-by-stick
// drawing in the same order leaves: a stick covers its column from the zero
// line to its end point (that excluded), so where sticks share a column (bars
// narrower than a unit) only the parts the later sticks leave visible are kept,
// and the pieces never overlap. Into a memory picture's 32-bit pixels the
// pieces are written straight (CDibColumns), the same pixels at a fraction of
// GDI's cost per pixel.
class CStickBatch
{
public:
    // The point lists belong to the scratch, not to the batch, so only one batch may be in use at
    // a time: building a second one empties the lists of the first.
    explicit CStickBatch(int zeroY) : m_zeroY(zeroY), m_points(Scratch().sticks)
    {
        for (int k = 0; k < 3; k++)
            m_points[k].clear();
    }
    // A stick at x to y in pen nPen (0..2), in drawing order.
    void Add(int x, int y, int nPen)
    {
        // A stick at another x closes the column collected so far. Sticks sharing a column must
        // therefore be added one after another, which the callers do by walking the bars in order.
        if (!m_column.empty() && m_column.back().x != x)
            FlushColumn();
        m_column.push_back(Stick{x, y, nPen});
    }
    // Draws what was added in colours[0..2]: into a memory DC's 32-bit pixels
    // straight where it can, else with pens[0..2] (solid cosmetic pens of
    // those colours), putting the DC's pen back.
    void Draw(CDC* pDC, CPen* pens, const COLORREF* colours)
    {
        // The last column is still pending, since Add closes a column only when the next one
        // begins.
        FlushColumn();
        CDibColumns dib;
        if (dib.Open(pDC) && dib.DrawVerticalLines(3, m_points, colours))
            return;
        CPen* pOldPen = NULL;
        for (int k = 0; k < 3; k++)
        {
            if (m_points[k].empty())
                continue;
            CPen* pOld = pDC->SelectObject(&pens[k]);
            // Only the first SelectObject returns the DC's own pen; the later ones return a pen of
            // this batch. The first is the one to put back, or the DC would be left holding a pen
            // its owner is about to delete.
            if (pOldPen == NULL)
                pOldPen = pOld;
            std::vector<DWORD>& counts = Scratch().counts;
            // Two points make one piece, so a list of 6 points gives the counts 2, 2, 2.
            counts.assign(m_points[k].size() / 2, 2);
            pDC->PolyPolyline(m_points[k].data(), counts.data(), (int)counts.size());
        }
        if (pOldPen != NULL)
            pDC->SelectObject(pOldPen);
    }

private:
    struct Stick
    {
        int x, y, nPen;
    };
    int m_zeroY;
    std::vector<Stick> m_column; // the sticks of the current column
    std::vector<POINT>* m_points; // [3], the scratch's

    // The pixel at y2 itself is not drawn, as with LineTo. Callers pass the row just beyond the
    // last one they want covered.
    void Segment(int nPen, int x, int y1, int y2)
    {
        m_points[nPen].push_back(POINT{x, y1});
        m_points[nPen].push_back(POINT{x, y2});
    }
    void FlushColumn()
    {
        // Newest first: each stick shows what the later ones left uncovered.
        bool bCovered = false;
        int nLow = 0, nHigh = 0; // covered pixel rows
        // With the zero line at 100, take a stick to 80 added first and one to 90 added later. The
        // later one is handled first: it is kept whole, 100 to 90, and covers rows 91 to 100. The
        // earlier one spans rows 81 to 100, so only the piece from 90 to 80 is kept, which is rows
        // 90 down to 81. The covered range then grows to 81 to 100.
        for (size_t j = m_column.size(); j-- > 0;)
        {
            const Stick& s = m_column[j];
            // It must not mark the column as covered either, or the older sticks under it would
            // lose the zero line's row.
            if (s.y == m_zeroY)
                continue; // a line of no length draws nothing
            // Pixel rows of the stick: from the zero line's row to (not on) its end.
            const int a = s.y > m_zeroY ? m_zeroY : s.y + 1;
            // For a stick to 110 from a zero line at 100, a is 100 and b is 109, because the end
            // point is excluded. For a stick to 90 they are 91 and 100.
            const int b = s.y > m_zeroY ? s.y - 1 : m_zeroY;
            if (!bCovered)
            {
                Segment(s.nPen, s.x, m_zeroY, s.y); // nothing covered: the stick as drawn
                nLow = a;
                nHigh = b;
                bCovered = true;
                continue;
            }
            // Both hold the zero line's row: at most a piece above and one below.
            if (a < nLow)
            {
                // Starts at the first uncovered row next to the covered range and ends at a - 1,
                // which is the stick's own excluded end point.
                Segment(s.nPen, s.x, nLow - 1, a - 1);
                nLow = a;
            }
            if (b > nHigh)
            {
                // The mirror case: b + 1 is again the stick's excluded end, so rows nHigh + 1 to b
                // are drawn.
                Segment(s.nPen, s.x, nHigh + 1, b + 1);
                nHigh = b;
            }
        }
        m_column.clear();
    }
};

// The remembered screen point of the last tip per hit-area kind (types 0..6, 7 the segments of type 4).
CPoint s_ptLastTip[8] = {CPoint(-1, -1), CPoint(-1, -1), CPoint(-1, -1), CPoint(-1, -1),
                         CPoint(-1, -1), CPoint(-1, -1), CPoint(-1, -1), CPoint(-1, -1)};

// The bar-data window's lists: program-wide, rewritten by the next call.
char s_szTimeText[32];
// Values of the lines, widened to double. A gap is handed over as its raw mark, not filtered out.
double s_dValues[SELF_GRAPH_MAX_LINES + 1];
// A 5 for each line and a 0 after the last one, hence one entry more than there are lines.
BYTE s_byKinds[SELF_GRAPH_MAX_LINES + 1];
} // namespace

// A count from 0 to 5 is used as it stands, and a larger one gives 2. For example 3 stays 3, while
// 9 shows 2 decimals.
int CSelfGraph::ShownDecimals() const
{
    return m_wDecimals <= 5 ? (int)m_wDecimals : 2;
}

// Colour 0 is black, so on a monochrome print the lines are told apart by their pen style alone.
COLORREF CSelfGraph::LineColour(int nLine, BOOL bMono) const
{
    return bMono ? 0 : GetLineColor(nLine);
}

// Indexes 0 to 2 have the same order as the results of DirectionIndex and SignStickPen and as the
// pen arrays in DrawLine. Changing the order here means changing it in all of them.
COLORREF CSelfGraph::PaneColour(int nWhich, BOOL bMono) const
{
    if (bMono)
        return 0;
    switch (nWhich)
    {
    case 0:
        return m_crUp;
    case 1:
        return m_crDown;
    case 2:
        return m_crFlat;
    case 3:
        return m_crBack;
    default:
        return m_crMark;
    }
}

int CSelfGraph::DirectionIndex(int nEntry) const
{
    // An entry outside the table counts as unchanged.
    int nDirection = 0;
    if (m_pBarDirections != NULL && nEntry >= 0 && nEntry < m_nDirCount)
        nDirection = m_pBarDirections[nEntry];
    // Maps the table's 1, -1 and anything else to the colour indexes 0, 1 and 2.
    return nDirection == 1 ? 0 : (nDirection == -1 ? 1 : 2);
}

COLORREF CSelfGraph::DirectionColour(int nEntry, BOOL bMono) const
{
    return PaneColour(DirectionIndex(nEntry), bMono);
}

// The corners may come in any order, because a stick can run either way from the zero line. All
// four edges count as inside, unlike CRect::PtInRect, so a stick of no height can still be hit on
// its own row.
BOOL CSelfGraph::HitRect(const CPoint& pt, int x1, int y1, int x2, int y2)
{
    CRect rect(x1, y1, x2, y2);
    rect.NormalizeRect();
    return pt.x >= rect.left && pt.x <= rect.right && pt.y >= rect.top && pt.y <= rect.bottom;
}

// Reads the visible bars and packs them so that entry i * L + l holds line l of bar i, in both
// values and points. Returns FALSE when there is nothing to show. With bDrawing FALSE it neither
// fills the cache nor lets the read move m_nLastIndex, so a mouse move can't change what the next
// drawing shows.
BOOL CSelfGraph::ReadVisiblePoints(BOOL bDrawing, int* pnCount, std::vector<float>& values,
                                   std::vector<POINT>& points)
{
    const int L = m_wLineCount;
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    // A bar's record must have room for its L line values and one float more, the last one, which
    // holds the time.
    if (L == 0 || m_pLines == NULL || nPer < L + 1)
        return FALSE;
    int n = m_nLastIndex - m_nFirstIndex + 1;
    if (n <= 0)
        return FALSE;
    // A negative first index reaches back from the newest bar. With a first index of -200 and 150
    // cached groups the cache is filled before reading. The 64-bit arithmetic keeps the negation
    // from overflowing.
    if (bDrawing && !m_bAdjusted && (long long)GetCachedGroups() < -(long long)m_nFirstIndex)
        FillCache();
    // The count travels as a WORD, so a wider window is cut to 65535 bars instead of wrapping
    // round to a small number.
    WORD wCount = (WORD)(n > 0xFFFF ? 0xFFFF : n);
    int nLocalLast = m_nLastIndex;
    int* pnLast = bDrawing ? &m_nLastIndex : &nLocalLast;
    const WORD wGoods = m_pPane != NULL ? m_pPane->m_wGoodsId : GetGoodsId();
    const float* pValues = ReadValueWindow(wGoods, GetPeriod(), pnLast, &wCount);
    // Equal limits leave no value range to spread over the pane's height, so neither a drawing nor
    // a tip results.
    if (pValues == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return FALSE;
    // The read may report a count other than the one asked for, and from here on only that count
    // is valid.
    n = wCount;
    values.resize((size_t)n * L);
    for (int i = 0; i < n; i++)
        for (int l = 0; l < L; l++)
            values[(size_t)i * L + l] = pValues[(size_t)i * nPer + l];
    std::vector<AnalysisPoint>& src = Scratch().source;
    src.resize((size_t)n * L);
    for (size_t k = 0; k < src.size(); k++)
        src[k].m_fValue = values[k];
    // Gap marks are converted along with the real values, so a y means something only where
    // HasValue accepts the value beside it. DrawLine takes just the y from these points and works
    // out the x itself.
    points.assign(src.size(), POINT{0, 0});
    ValueToY(src.data(), points.data(), (int)src.size(), 2);
    *pnCount = n;
    return TRUE;
}

// Returns n when the line has no value at all. The callers must test for that before they index
// into the arrays with it.
int CSelfGraph::FirstValuedBar(const std::vector<float>& values, int n, int nLine) const
{
    const int L = m_wLineCount;
    int i = 0;
    while (i < n && !HasValue(values[(size_t)i * L + nLine]))
        i++;
    return i;
}

void CSelfGraph::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    if (m_wLineCount == 0 || pDC == NULL)
        return;
    int n = 0;
    std::vector<float>& values = Scratch().values;
    std::vector<POINT>& points = Scratch().points;
    if (!ReadVisiblePoints(TRUE, &n, values, points))
        return;
    const int L = m_wLineCount;
    // Taken after the early returns, so each SaveDC meets its RestoreDC. Restoring also removes
    // the clip set below.
    int nSaved = pDC->SaveDC();
    if (pRect != NULL)
    {
        CRect rectClip = *pRect;
        rectClip.NormalizeRect();
        pDC->IntersectClipRect(&rectClip);
    }
    for (int l = 0; l < L; l++)
    {
        int i = FirstValuedBar(values, n, l);
        if (i == n)
            break; // a line without values ends the drawing
        // The pointers start at the line's first valued bar, and the stride L steps over the other
        // lines. The same i goes in as nFirst, so the bars keep their x although the run starts
        // later.
        DrawLine(pDC, (float)m_rectPlot.left, i, &points[(size_t)i * L + l], l, L, n - i, &values[(size_t)i * L + l],
                 NULL);
    }
    pDC->RestoreDC(nSaved);
}

// LineTo leaves out the end point, so a stick whose y equals the zero line draws nothing.
// CStickBatch relies on the same rule to give equal pixels.
void CSelfGraph::DrawStick(CDC* pDC, int x, int zeroY, int y)
{
    pDC->MoveTo(x, zeroY);
    pDC->LineTo(x, y);
}

// Decides by the logical y coordinates, not by the value: a y greater than zeroY gives pen 0, a
// smaller one pen 1, an equal one pen 2. DrawRecord repeats this rule for the newest bar, so both
// have to change together.
int CSelfGraph::SignStickPen(int zeroY, int y)
{
    return y > zeroY ? 0 : (y < zeroY ? 1 : 2);
}

// Leaves the chosen pen selected. The caller has to put the DC's own pen back before the pens are
// destroyed.
void CSelfGraph::DrawSignStick(CDC* pDC, CPen* pPens, int x, int zeroY, int y)
{
    pDC->SelectObject(&pPens[SignStickPen(zeroY, y)]);
    DrawStick(pDC, x, zeroY, y);
}

// The caller must have the pen and brush of the bar's direction selected. With a left edge of 100
// and a width of 8, nRight is 107 and the rectangle runs from 101 to 108. With a width of 3,
// nRight is 102, the difference is only 2, and a single line at (101 + 103) / 2 = 102 stands for
// the bar.
void CSelfGraph::DrawDirectionBars(CDC* pDC, float fCentre, int zeroY, int y, COLORREF cr)
{
    const float h = BarHalfWidth();
    int nLeft = (int)(fCentre - h);
    int nRight = nLeft + (int)m_fBarWidth - 1;
    if (nRight - nLeft <= 2)
    {
        int x = (nLeft + 1 + nLeft + (int)m_fBarWidth) / 2;
        pDC->MoveTo(x, zeroY);
        pDC->LineTo(x, y);
    }
    else
        pDC->Rectangle(nLeft + 1, zeroY - 1, nRight + 1, y);
}

void CSelfGraph::DrawCrossMark(CDC* pDC, int x, int y)
{
    pDC->MoveTo(x - 3, y - 3);
    pDC->LineTo(x + 3, y + 3);
    pDC->MoveTo(x, y - 3);
    pDC->LineTo(x, y + 3);
}

// Ellipse fills its inside with the DC's current brush, so callers select NULL_BRUSH first to keep
// the ring open.
void CSelfGraph::DrawRingMark(CDC* pDC, int x, int y)
{
    pDC->Ellipse(x - 4, y - 4, x + 4, y + 4);
}

void CSelfGraph::DrawHighlightMark(CDC* pDC, int x, int y)
{
    int nSaved = pDC->SaveDC();
    // With this mode the pen and brush are XORed with the picture. Over the background the result
    // is m_crBack ^ m_crMark ^ m_crBack, which is m_crMark, and a second mark at the same place
    // takes the first one away.
    pDC->SetROP2(R2_XORPEN);
    CRect rectClip = m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    {
        // Its own block ends the scope before RestoreDC, so the pen and brush are out of the DC
        // before they are deleted.
        CPenScope scope(pDC, PS_SOLID, m_crMark ^ m_crBack, TRUE);
        pDC->Rectangle(x - 2, y - 2, x + 2, y + 2);
    }
    pDC->RestoreDC(nSaved);
}

// Draws one line's run of bars, or with pHit tests that point against the same geometry. pPoints
// and pValues point at the run's first bar, nStride entries lie between bars, and nFirst is that
// bar's place in the window. The run should begin with a valued bar. Drawing returns 0; a hit test
// returns 1 on a hit and never touches pDC, which may then be NULL.
int CSelfGraph::DrawLine(CDC* pDC, float x0, int nFirst, const POINT* pPoints, int nLine, int nStride, int nCount,
                         const float* pValues, const CPoint* pHit)
{
    if (m_pLines == NULL || nLine < 0 || nLine >= m_wLineCount || nCount <= 0)
        return 0;
    const int nType = m_pLines[nLine].m_byLineType;
    const BOOL bDraw = pHit == NULL;
    const BOOL bMono = bDraw && IsMonochromePrint(pDC);
    const float bw = m_fBarWidth;
    // Only types 1 to 4 stand on the zero line; the others don't use this.
    const int zeroY = (nType >= 1 && nType <= 4) ? ValueY(0.0f) : 0;
    // Every line's bar stands where the window's bar stands, whatever gaps lead its run.
    auto X = [&](int i) { return (int)(x0 + (int)((nFirst + i) * bw)); };
    auto V = [&](int i) { return pValues[(size_t)i * nStride]; };
    auto Y = [&](int i) { return (int)pPoints[(size_t)i * nStride].y; };
    const int nStyle = m_nLineStyle[nLine];

    // The polyline of types 0 and 4: gaps take the y of the nearest earlier value.
    auto Polyline = [&](COLORREF cr) {
        // DrawPolyline needs the vertices side by side, while pPoints has other lines' points
        // between them, so they are gathered here. The heights 40, gap, 50 become 40, 40, 50: the
        // line runs level across the gap.
        std::vector<POINT>& poly = Scratch().poly;
        poly.resize((size_t)nCount);
        // Bar 0 of the run is the first one with a value, so the starting height is real.
        int nLastY = Y(0);
        for (int i = 0; i < nCount; i++)
        {
            if (HasValue(V(i)))
                nLastY = Y(i);
            poly[i].x = X(i);
            poly[i].y = nLastY;
        }
        // Leaves the newest vertex in Last and the one before it in Prev, for DrawRecord to
        // continue from. After a run of a single bar, Prev is (X(0), 0) at the same x as Last, and
        // DrawRecord reads that as having no earlier vertex.
        m_pPrevX[nLine] = m_pLastX[nLine] = X(0);
        m_pPrevY[nLine] = m_pLastY[nLine] = 0;
        for (int i = 0; i < nCount; i++)
        {
            m_pPrevX[nLine] = m_pLastX[nLine];
            m_pPrevY[nLine] = m_pLastY[nLine];
            m_pLastX[nLine] = poly[i].x;
            m_pLastY[nLine] = poly[i].y;
        }
        CPenScope scope(pDC, nStyle, cr);
        DrawPolyline(pDC, poly.data(), nCount);
        if (m_bSelected)
            for (int i = 0; i < nCount; i += 3)
                DrawHighlightMark(pDC, poly[i].x, poly[i].y);
    };

    if (bDraw)
    {
        switch (nType)
        {
        case FLT_LINE:
            Polyline(LineColour(nLine, bMono));
            break;
        case FLT_STICK:
        case FLT_SIGNSTICK:
        {
            // The three pens made once for the run.
            CPen pens[3];
            COLORREF colours[3];
            for (int k = 0; k < 3; k++)
            {
                colours[k] = PaneColour(k, bMono);
                pens[k].CreatePen(PS_SOLID, 0, colours[k]);
            }
            // Selection marks are XORed onto the picture right after their own stick. A batch puts
            // its sticks down only at the end, so selected lines go stick by stick.
            if (!m_bSelected)
            {
                // One poly-line call per pen.
                CStickBatch batch(zeroY);
                for (int i = 0; i < nCount; i++)
                {
                    if (!HasValue(V(i)))
                        continue;
                    int x = X(i), y = Y(i);
                    batch.Add(x, y, nType == FLT_SIGNSTICK ? SignStickPen(zeroY, y) : 0);
                    // Gaps are skipped before this point, so Prev and Last hold the two newest
                    // bars that have values.
                    m_pPrevX[nLine] = m_pLastX[nLine];
                    m_pPrevY[nLine] = m_pLastY[nLine];
                    m_pLastX[nLine] = x;
                    m_pLastY[nLine] = y;
                }
                batch.Draw(pDC, pens, colours);
                break;
            }
            // Keeps the DC's own pen for the end of the run. It also is the pen all plain sticks
            // are drawn with.
            CPen* pOldPen = pDC->SelectObject(&pens[0]);
            for (int i = 0; i < nCount; i++)
            {
                if (!HasValue(V(i)))
                    continue;
                int x = X(i), y = Y(i);
                if (nType == FLT_SIGNSTICK)
                    DrawSignStick(pDC, pens, x, zeroY, y);
                else
                    DrawStick(pDC, x, zeroY, y);
                m_pPrevX[nLine] = m_pLastX[nLine];
                m_pPrevY[nLine] = m_pLastY[nLine];
                m_pLastX[nLine] = x;
                m_pLastY[nLine] = y;
                if (m_bSelected && i > 0 && i % 3 != 0)
                    DrawHighlightMark(pDC, x, (zeroY + y) / 2);
            }
            pDC->SelectObject(pOldPen);
            break;
        }
        case FLT_BAR:
        {
            // Without a direction table no bar is drawn. The hit test and DrawRecord have the same
            // condition, so nothing invisible can be hit.
            if (m_nDirCount <= 0)
                break;
            // Pens and brushes of the three directions made once for the run.
            CPen pens[3];
            CBrush brushes[3];
            COLORREF colours[3];
            for (int k = 0; k < 3; k++)
            {
                colours[k] = PaneColour(k, bMono);
                pens[k].CreatePen(PS_SOLID, 0, colours[k]);
                brushes[k].CreateSolidBrush(PaneColour(k, bMono));
            }
            // The same limit as in DrawDirectionBars, where nRight - nLeft equals (int)bw - 1. If
            // the two limits differed, bars would change shape when the line is selected.
            if (!m_bSelected && (int)bw - 1 <= 2)
            {
                // Bars of three units or less are sticks: one poly-line call per pen.
                CStickBatch batch(zeroY);
                for (int i = 0; i < nCount; i++)
                {
                    if (!HasValue(V(i)))
                        continue;
                    const float fCentre = x0 + (nFirst + i) * bw;
                    const int nLeft = (int)(fCentre - BarHalfWidth());
                    // Lines the run's end up with the table's end. With 500 entries, a last index
                    // of -1 and 100 bars, bar 0 takes entry 400 and bar 99 takes entry 499, the
                    // newest.
                    const int nEntry = m_nDirCount + 1 + m_nLastIndex - nCount + i;
                    batch.Add((nLeft + 1 + nLeft + (int)bw) / 2, Y(i), DirectionIndex(nEntry));
                    m_pPrevX[nLine] = m_pLastX[nLine];
                    m_pPrevY[nLine] = m_pLastY[nLine];
                    // Keeps the slot's x, not the column's middle used for drawing, because
                    // DrawRecord compares it with the slot of the newest bar.
                    m_pLastX[nLine] = X(i);
                    m_pLastY[nLine] = Y(i);
                }
                batch.Draw(pDC, pens, colours);
                break;
            }
            CPen* pOldPen = pDC->SelectObject(&pens[2]);
            CBrush* pOldBrush = pDC->SelectObject(&brushes[2]);
            // No direction has index -1, so the first bar selects its own pen and brush. After
            // that they are changed only when the direction changes.
            int nSelected = -1;
            for (int i = 0; i < nCount; i++)
            {
                if (!HasValue(V(i)))
                    continue;
                const float fCentre = x0 + (nFirst + i) * bw;
                int nEntry = m_nDirCount + 1 + m_nLastIndex - nCount + i;
                int k = DirectionIndex(nEntry);
                if (k != nSelected)
                {
                    pDC->SelectObject(&pens[k]);
                    pDC->SelectObject(&brushes[k]);
                    nSelected = k;
                }
                DrawDirectionBars(pDC, fCentre, zeroY, Y(i), DirectionColour(nEntry, bMono));
                m_pPrevX[nLine] = m_pLastX[nLine];
                m_pPrevY[nLine] = m_pLastY[nLine];
                m_pLastX[nLine] = X(i);
                m_pLastY[nLine] = Y(i);
                if (m_bSelected && i > 0 && i % 3 != 0)
                {
                    int xs = (int)x0 + (int)((nFirst + i) * bw);
                    // The mark sits in the middle of the bar: with xs at 100 and a width of 8, at
                    // (101 + 108) / 2 = 104, half-way between the zero line and the bar's end.
                    DrawHighlightMark(pDC, ((xs + 1) + (xs + (int)bw)) / 2, (zeroY + Y(i)) / 2);
                }
            }
            // The pens and brushes are destroyed when this block ends, so they must leave the DC
            // first.
            pDC->SelectObject(pOldPen);
            pDC->SelectObject(pOldBrush);
            break;
        }
        case FLT_LINESTICK:
        {
            // DrawRecord mixes the colour with the background in the same way, so a live bar
            // matches the bars drawn here.
            COLORREF cr = bMono ? 0 : (GetLineColor(nLine) ^ m_crBack);
            {
                // The sticks come first and the polyline lies on top of them. The scope ends in
                // between because Polyline selects a pen of its own.
                CPenScope scope(pDC, nStyle, cr);
                for (int i = 0; i < nCount; i++)
                    if (HasValue(V(i)))
                        DrawStick(pDC, X(i), zeroY, Y(i));
            }
            Polyline(cr);
            break;
        }
        case FLT_CROSS:
        case FLT_CIRCLE:
        {
            COLORREF cr = LineColour(0, bMono);
            CPenScope scope(pDC, nType == FLT_CROSS ? PS_SOLID : m_nLineStyle[0], cr);
            CBrush* pOldBrush = NULL;
            if (nType == FLT_CIRCLE)
                pOldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
            for (int i = 0; i < nCount; i++)
            {
                if (!HasValue(V(i)))
                    continue;
                int x = X(i), y = Y(i);
                if (nType == FLT_CROSS)
                    DrawCrossMark(pDC, x, y);
                else
                    DrawRingMark(pDC, x, y);
                m_pPrevX[nLine] = m_pLastX[nLine];
                m_pPrevY[nLine] = m_pLastY[nLine];
                m_pLastX[nLine] = x;
                m_pLastY[nLine] = y;
            }
            // NULL for crosses, which select no brush.
            if (pOldBrush != NULL)
                pDC->SelectObject(pOldBrush);
            if (m_bSelected)
                for (int i = 0; i < nCount; i += 3)
                    if (HasValue(V(i)))
                        DrawHighlightMark(pDC, X(i), Y(i));
            break;
        }
        default:
            break; // an unknown type draws nothing
        }
        return 0;
    }

    // Hit mode: the first bar hit ends the test.
    const CPoint& pt = *pHit;
    switch (nType)
    {
    case FLT_LINE:
    {
        // A segment counts only between neighbouring bars that both have values, so the level
        // stretch drawn across a gap gives no hit. The comma in the return shows the tip first and
        // then yields 1.
        for (int i = 0; i + 1 < nCount; i++)
            if (HasValue(V(i)) && HasValue(V(i + 1)) && IsNearLine(pt.x, pt.y, X(i), Y(i), X(i + 1), Y(i + 1), 0))
                return TipForHit(pt, nLine, 0), 1;
        return 0;
    }
    case FLT_STICK:
    case FLT_SIGNSTICK:
    {
        // A tolerance in logical units on each side, so that a thin stick can be caught with the
        // mouse.
        const int w = nType == FLT_STICK ? 1 : 2;
        for (int i = 0; i < nCount; i++)
            if (HasValue(V(i)) && HitRect(pt, X(i) - w, zeroY, X(i) + w, Y(i)))
                return TipForHit(pt, nLine, nType), 1;
        return 0;
    }
    case FLT_BAR:
    {
        if (m_nDirCount <= 0)
            return 0;
        // The whole slot of the bar counts, from its x to x plus the bar width, not just the
        // painted column.
        for (int i = 0; i < nCount; i++)
            if (HasValue(V(i)) && HitRect(pt, X(i), Y(i), X(i) + (int)bw, zeroY))
                return TipForHit(pt, nLine, 3), 1;
        return 0;
    }
    case FLT_LINESTICK:
    {
        // The sticks are tested before the connecting segments, so where both lie under the
        // pointer the tip is of kind 4 and not 7.
        for (int i = 0; i < nCount; i++)
            if (HasValue(V(i)) && HitRect(pt, X(i) - 1, zeroY, X(i) + 1, Y(i)))
                return TipForHit(pt, nLine, 4), 1;
        // The last valued bar passed so far, or -1 before the first. Segments join valued bars,
        // however many gaps lie between them.
        int nPrev = -1;
        for (int i = 0; i < nCount; i++)
        {
            if (!HasValue(V(i)))
                continue;
            if (nPrev >= 0 && IsNearSegment(pt.x, pt.y, X(nPrev), Y(nPrev), X(i), Y(i)))
                return TipForHit(pt, nLine, 7), 1;
            nPrev = i;
        }
        return 0;
    }
    case FLT_CROSS:
    case FLT_CIRCLE:
    {
        // The cross covers 3 units each way, the circle's hit square 2.
        const int r = nType == FLT_CROSS ? 3 : 2;
        for (int i = 0; i < nCount; i++)
            if (HasValue(V(i)) && HitRect(pt, X(i) - r, Y(i) - r, X(i) + r, Y(i) + r))
                return TipForHit(pt, nLine, nType), 1;
        return 0;
    }
    default:
        return 0;
    }
}

// ---- Tips ----------------------------------------------------------------------------------------

void CSelfGraph::TipForHit(CPoint ptLogical, int nLine, int nKind)
{
    if (!g_bShowChartTip || m_pPane == NULL || nKind < 0 || nKind > 7)
        return;
    AnalysisPoint value;
    POINT pt = {ptLogical.x, ptLogical.y};
    // The number in the tip is read back from the pointer's height on the scale. It is not the
    // stored value of the bar that was hit.
    YToValue(&pt, &value, 1, 0);
    CString strText;
    FormatValueTip(strText, value.m_fValue, nLine);
    // Back to the client point the tip stands at.
    CPoint ptClient = ptLogical;
    CDC* pDC = GetPaneDC();
    if (pDC != NULL)
    {
        // LPtoDP converts by the DC's current mapping, so the pane has to set that up first.
        m_pPane->PrepareDC(pDC);
        pDC->LPtoDP(&ptClient);
        ReleasePaneDC(pDC);
    }
    CPoint ptScreen;
    if (!WantTip(ptClient, s_ptLastTip[nKind], &ptScreen))
        return;
    CChartTip* pTip = GetChartTip();
    if (pTip != NULL && pTip->IsWindowVisible())
    {
        pTip->ShowWindow(SW_HIDE);
        // Repaints the area the old tip covered at once, before the new tip is placed.
        m_pPane->UpdateWindow();
    }
    PutTip(ptScreen, strText, s_ptLastTip[nKind]);
}

// Reads the bars afresh and runs DrawLine in hit mode line by line. The first line hit shows its
// tip and ends the search, so where lines cross, the one with the lower number wins.
BOOL CSelfGraph::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL || m_wLineCount == 0)
        return FALSE;
    int n = 0;
    // Local arrays, not the drawing's values and points, although the read still goes through the
    // shared source array.
    std::vector<float> values;
    std::vector<POINT> points;
    if (!ReadVisiblePoints(FALSE, &n, values, points))
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    const int L = m_wLineCount;
    for (int l = 0; l < L; l++)
    {
        int i = FirstValuedBar(values, n, l);
        // Ends at the same line as the drawing does, so a line that was never drawn can't be hit.
        if (i == n)
            break;
        if (DrawLine(NULL, (float)m_rectPlot.left, i, &points[(size_t)i * L + l], l, L, n - i,
                     &values[(size_t)i * L + l], &ptLogical))
            return TRUE;
    }
    return FALSE;
}

void CSelfGraph::FormatValueTip(CString& strText, float fValue, int nLine)
{
    CString strName;
    if (m_pLines != NULL && nLine >= 0 && nLine < m_wLineCount)
    {
        const char* psz = m_pLines[nLine].m_szName;
        // Takes at most ten leading ASCII letters, so a name like MA5 gives MA and the current
        // parameter is added instead of the 5. The isascii test comes before isalpha and stops at
        // the first byte of a non-ASCII name.
        for (int i = 0; i < 10 && psz[i] != 0 && isascii((unsigned char)psz[i]) && isalpha((unsigned char)psz[i]);
             i++)
            strName += psz[i];
        // Only four lines have a parameter of their own.
        if (nLine < 4)
        {
            CString strParam;
            strParam.Format("%d", m_nParams[nLine]);
            strName += strParam;
        }
    }
    // With the letters DIF, parameter 12, value 1.5 and two decimals the text is "DIF12:1.50".
    strText.Format("%s:%.*f", (LPCTSTR)strName, ShownDecimals(), (double)fValue);
}

// ---- Titles --------------------------------------------------------------------------------------

void CSelfGraph::GetLineTitle(int nLine, CString& strText)
{
    strText.Empty();
    if (m_pLines == NULL || nLine < 0 || nLine >= m_wLineCount || m_pPane == NULL)
        return;
    int c = m_nLastIndex - m_nFirstIndex + 1;
    if (c <= 0)
        return;
    // A cursor outside the visible bars stands for the newest visible one.
    int nCursor = m_pPane->m_nCursorBar;
    if (nCursor < 0 || nCursor >= c)
        nCursor = c - 1;
    // With a window from -100 to -1 and a cursor of 120, the cursor is taken as 99 and the
    // position is -1, the last visible bar.
    int nPos = m_nFirstIndex + nCursor;
    WORD wCount = 1;
    const float* pValues = ReadValueWindow(m_pPane->m_wGoodsId, GetPeriod(), &nPos, &wCount);
    if (pValues == NULL || wCount == 0)
        return;
    const int nPer = m_byValuesPerBar ? m_byValuesPerBar : 1;
    const int d = ShownDecimals();
    const float v = pValues[nLine];
    const BOOL bValue = HasValue(v);
    const BOOL bMA = m_strFormulaName == "MA";
    CString strName = m_pLines[nLine].m_szName;
    if (nLine == 0)
    {
        INT32 t32;
        // The last float of the record holds the bits of a 32-bit time, not a number. They are
        // copied as they are, because a cast would convert the value and lose the time.
        memcpy(&t32, &pValues[nPer - 1], sizeof(t32));
        // The period is in minutes and 1440 of them make a day: shorter periods show the time of
        // day, others the date.
        CString strTime = CTime::FromTime32(t32).Format(GetPeriod() < 1440 ? "%H:%M" : "%y/%m/%d");
        if (bMA)
        {
            // For an MA formula with parameter 5 this gives for example "14:30 MA5:12.34 ". The
            // trailing space parts it from the next title.
            if (bValue)
                strText.Format("%s MA%d:%.*f ", (LPCTSTR)strTime, m_nParams[0], d, (double)v);
            else
                strText.Format("%s MA%d:", (LPCTSTR)strTime, m_nParams[0]);
        }
        else if (bValue)
            strText.Format("%s %s:%.*f ", (LPCTSTR)strTime, (LPCTSTR)strName, d, (double)v);
        else
            strText.Format("%s %s: ", (LPCTSTR)strTime, (LPCTSTR)strName);
        return;
    }
    if (bMA)
    {
        // Lines 5 and 6 have no parameter: the name alone.
        CString strLabel = "MA";
        if (nLine < 4)
            strLabel.Format("MA%d", m_nParams[nLine]);
        if (bValue)
            strText.Format("%s:%.*f ", (LPCTSTR)strLabel, d, (double)v);
        else
            strText.Format("%s:", (LPCTSTR)strLabel);
    }
    else if (bValue)
        strText.Format("%s: %.*f ", (LPCTSTR)strName, d, (double)v);
    else
        strText.Format("%s: ", (LPCTSTR)strName);
}

// ---- Bar-data window -------------------------------------------------------------------------------

void CSelfGraph::GetTimeText(int nPos, const char** ppText, const double** ppValues, const BYTE** ppFlags)
{
    // Keeps the writes to the static arrays within their size.
    const int L = m_wLineCount > SELF_GRAPH_MAX_LINES ? SELF_GRAPH_MAX_LINES : m_wLineCount;
    for (int l = 0; l < L; l++)
        s_byKinds[l] = 5;
    s_byKinds[L] = 0;
    // The kinds are handed out even when the bar can't be read. The text and value pointers are
    // set only at the end, so a caller should preset them to tell that case apart.
    if (ppFlags != NULL)
        *ppFlags = s_byKinds;
    WORD wCount = 1;
    // The read gets a copy, as it takes the position by pointer.
    int nLast = nPos;
    const WORD wGoods = m_pPane != NULL ? m_pPane->m_wGoodsId : GetGoodsId();
    const float* pValues = ReadValueWindow(wGoods, GetPeriod(), &nLast, &wCount);
    if (pValues == NULL || wCount == 0)
        return;
    float fTime = 0.0f;
    float fLines[SELF_GRAPH_MAX_LINES + 1];
    struct Item
    {
        float m_fValue;
        BYTE m_byUnused[12];
    } items[SELF_GRAPH_MAX_LINES + 1];
    UnpackValues(items, 0, pValues, &fTime);
    for (int l = 0; l < L; l++)
    {
        fLines[l] = items[l].m_fValue;
        s_dValues[l] = fLines[l];
    }
    INT32 t32;
    // The time comes as the raw bits of a 32-bit time inside a float, as in GetLineTitle.
    memcpy(&t32, &fTime, sizeof(t32));
    CTime time = CTime::FromTime32(t32);
    const int nPeriod = m_pPane != NULL ? m_pPane->m_nPeriod : GetPeriod();
    // Periods of whole days show month and day, such as "03/09"; shorter ones show hour and
    // minute, such as "14:05". A period of 0 also takes the second form.
    if ((nPeriod != 0 && nPeriod % 1440 == 0) || nPeriod == 7200 || nPeriod == 28800)
        sprintf(s_szTimeText, "%02d/%02d", time.GetMonth(), time.GetDay());
    else
        sprintf(s_szTimeText, "%02d:%02d", time.GetHour(), time.GetMinute());
    if (ppText != NULL)
        *ppText = s_szTimeText;
    if (ppValues != NULL)
        *ppValues = s_dValues;
}

// ---- The newest bar --------------------------------------------------------------------------------

void CSelfGraph::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    const float* pValues = (const float*)pRecord;
    if (pValues == NULL || pDC == NULL || m_pLines == NULL || m_pLastX == NULL)
        return;
    const BOOL bMono = IsMonochromePrint(pDC);
    const int nBar = m_nLastIndex - m_nFirstIndex;
    // Must round exactly as the X of DrawLine does, since it is compared with the x kept there.
    // With a width of 2.5, bar 3 stands 7 units from the left edge in both.
    const int xNew = (int)((float)m_rectPlot.left + (int)(nBar * m_fBarWidth));
    int zeroY = ValueY(0.0f);
    for (int l = 0; l < m_wLineCount; l++)
    {
        // A gap leaves the picture and the kept points as they are.
        if (!HasValue(pValues[l]))
            continue;
        const int yNew = ValueY(pValues[l]);
        const int nType = m_pLines[l].m_byLineType;
        // A bar at another x than the kept newest one was added.
        const BOOL bAdded = xNew != m_pLastX[l];
        if (!bAdded && m_pLastY[l] == yNew)
            continue; // the picture already shows this value
        switch (nType)
        {
        case FLT_LINE:
        case FLT_LINESTICK:
        {
            COLORREF cr = LineColour(l, bMono);
            if (nType == FLT_LINESTICK)
                cr = bMono ? 0 : (GetLineColor(l) ^ m_crBack);
            if (!bAdded)
            {
                // The old newest stroke goes: drawn again in the background.
                CPenScope scope(pDC, m_nLineStyle[l], PaneColour(3, bMono));
                // Makes the background colour replace the old pixels whatever mode the DC was in;
                // the old mode is put back below.
                int nOldRop = pDC->SetROP2(R2_COPYPEN);
                // The same x together with a Prev y of 0 means there is no earlier vertex, so
                // there is no stroke to remove.
                if (m_pPrevY[l] != 0 || m_pPrevX[l] != m_pLastX[l])
                {
                    pDC->MoveTo(m_pPrevX[l], m_pPrevY[l]);
                    pDC->LineTo(m_pLastX[l], m_pLastY[l]);
                }
                if (nType == FLT_LINESTICK)
                    DrawStick(pDC, m_pLastX[l], zeroY, m_pLastY[l]);
                pDC->SetROP2(nOldRop);
            }
            else
            {
                // Only an added bar moves Last to Prev. When the same bar changes, the vertex
                // before it stays where it was.
                m_pPrevX[l] = m_pLastX[l];
                m_pPrevY[l] = m_pLastY[l];
            }
            // Has to follow the erasing above, which still needs the old end point.
            m_pLastX[l] = xNew;
            m_pLastY[l] = yNew;
            CPenScope scope(pDC, m_nLineStyle[l], cr);
            if (nType == FLT_LINESTICK)
                DrawStick(pDC, xNew, zeroY, yNew);
            if (m_pPrevY[l] != 0 || m_pPrevX[l] != xNew)
            {
                pDC->MoveTo(m_pPrevX[l], m_pPrevY[l]);
                pDC->LineTo(xNew, yNew);
            }
            break;
        }
        case FLT_STICK:
        case FLT_SIGNSTICK:
        {
            if (!bAdded)
            {
                CPenScope scope(pDC, PS_SOLID, PaneColour(3, bMono));
                DrawStick(pDC, m_pLastX[l], zeroY, m_pLastY[l]);
            }
            else
            {
                // The former newest bar stays in the picture and becomes the previous one.
                m_pPrevX[l] = m_pLastX[l];
                m_pPrevY[l] = m_pLastY[l];
            }
            m_pLastX[l] = xNew;
            m_pLastY[l] = yNew;
            COLORREF cr = PaneColour(0, bMono);
            if (nType == FLT_SIGNSTICK)
                cr = PaneColour(yNew > zeroY ? 0 : (yNew < zeroY ? 1 : 2), bMono);
            CPenScope scope(pDC, PS_SOLID, cr);
            DrawStick(pDC, xNew, zeroY, yNew);
            break;
        }
        case FLT_BAR:
        {
            // Leaves before the kept points are touched, so they go on describing what was really
            // drawn.
            if (m_nDirCount <= 0)
                break;
            if (bAdded)
            {
                m_pPrevX[l] = m_pLastX[l];
                m_pPrevY[l] = m_pLastY[l];
            }
            else
            {
                // The old bar's column goes first.
                CPenScope scope(pDC, PS_SOLID, PaneColour(3, bMono), TRUE);
                float h = BarHalfWidth();
                float fCentre = (float)m_rectPlot.left + nBar * m_fBarWidth;
                int nLeft = (int)(fCentre - h);
                // The same edges as in DrawDirectionBars, where nRight + 1 equals nLeft plus the
                // whole bar width, but with the old height. For a left edge of 100 and a width of
                // 8 both run from 101 to 108.
                pDC->Rectangle(nLeft + 1, zeroY - 1, nLeft + (int)m_fBarWidth, m_pLastY[l]);
            }
            m_pLastX[l] = xNew;
            m_pLastY[l] = yNew;
            float fCentre = (float)m_rectPlot.left + nBar * m_fBarWidth;
            // The newest bar's direction is the last entry of the table, so the table has to be
            // updated before this call.
            COLORREF cr = DirectionColour(m_nDirCount - 1, bMono);
            CPenScope scope(pDC, PS_SOLID, cr, TRUE);
            DrawDirectionBars(pDC, fCentre, zeroY, yNew, cr);
            break;
        }
        case FLT_CIRCLE:
        {
            if (!bAdded)
            {
                // The old ring is traced with the same style and an empty brush, so only its
                // outline is painted over and what shows inside it stays.
                CPenScope scope(pDC, m_nLineStyle[0], PaneColour(3, bMono));
                CBrush* pOld = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
                DrawRingMark(pDC, m_pLastX[l], m_pLastY[l]);
                pDC->SelectObject(pOld);
            }
            else
            {
                m_pPrevX[l] = m_pLastX[l];
                m_pPrevY[l] = m_pLastY[l];
            }
            m_pLastX[l] = xNew;
            m_pLastY[l] = yNew;
            CPenScope scope(pDC, m_nLineStyle[0], LineColour(0, bMono));
            CBrush* pOld = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
            DrawRingMark(pDC, xNew, yNew);
            pDC->SelectObject(pOld);
            break;
        }
        case FLT_CROSS:
            // Drawn with the next full drawing.
            m_pLastX[l] = xNew;
            m_pLastY[l] = yNew;
            break;
        default:
            break;
        }
    }
}
