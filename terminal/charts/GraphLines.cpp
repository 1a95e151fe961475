// The analysis lines of a chart: its seven per-kind lists, taking lines over
// from the analysis-line store, adding, replacing, drawing, selecting and
// erasing them, the closeness tests and the trend line's clipping.
#include "Graph.h"

#include "GraphPane.h"
#include "NeighbourServices.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include <utility>

namespace
{
// A pane device context with the pane's mapping, released when it goes.
class CPreparedPaneDC
{
public:
    // GetPaneDC may give NULL, in which case no mapping is prepared; users of the class test Get()
    // before drawing.
    explicit CPreparedPaneDC(CGraph* pGraph) : m_pGraph(pGraph), m_pDC(pGraph->GetPaneDC())
    {
        if (m_pDC != NULL)
            pGraph->GetOwnerPane()->PrepareDC(m_pDC);
    }
    ~CPreparedPaneDC() { m_pGraph->ReleasePaneDC(m_pDC); }
    // A copy would release the same device context a second time.
    CPreparedPaneDC(const CPreparedPaneDC&) = delete;
    CPreparedPaneDC& operator=(const CPreparedPaneDC&) = delete;
    CDC* Get() const { return m_pDC; }

private:
    CGraph* m_pGraph;
    CDC* m_pDC;
};

// Steps a point along the line (position by nDir, value by fStep each step)
// for as long as its value stays below (bWhileBelow) or above fBound: the
// number of steps is computed, never counted one by one.
void StepWhile(double& fValue, long long& nPosition, double fStep, int nDir, double fBound, bool bWhileBelow)
{
    // From value 2 with step 3 and bound 10 the gap is 8, so n = ceil(8 / 3) = 3 and the value
    // becomes 11, three positions on. The point thus lands on the bound or just past it, up to one
    // step beyond.
    double fGap = bWhileBelow ? fBound - fValue : fValue - fBound;
    double fGain = bWhileBelow ? fStep : -fStep; // how far one step moves towards the bound
    // Nothing moves when the point has already reached the bound or the step leads away from it.
    // The negated comparisons also turn away values that are not numbers.
    if (!(fGap > 0.0) || !(fGain > 0.0))
        return;
    double n = ceil(fGap / fGain);
    // Rounding may leave the point one step short of the bound.
    while ((bWhileBelow ? fValue + n * fStep < fBound : fValue + n * fStep > fBound) && n < 4.0e9)
        n += 1.0;
    // The limit keeps the conversion of n to a whole number and the sum below within 64 bits; the
    // position is then held to the 32-bit range.
    if (n > 4.0e9)
        n = 4.0e9;
    fValue += n * fStep;
    long long nNew = nPosition + (long long)n * nDir;
    nPosition = nNew > INT_MAX ? INT_MAX : (nNew < INT_MIN ? INT_MIN : nNew);
}
} // namespace

// Returns NULL when nothing is current: the resets leave kind 0xFF, which fails the test against
// 64, and index -1. The size is tested too, because a line can be current through its points while
// its record has not been added.
AnalysisLineRecord* CGraph::GetCurrentLine() const
{
    if (!Gf_IsAnalysisKind(m_byCurLineKind) || m_byCurLineKind >= 64 || m_nCurLine < 0)
        return NULL;
    const CPtrArray& records = m_arrLineRecords[Gf_BitFlagToIndex(m_byCurLineKind)];
    return m_nCurLine < records.GetSize() ? (AnalysisLineRecord*)records[m_nCurLine] : NULL;
}

int CGraph::GetCurrentLineIndex() const
{
    return GetCurrentLine() != NULL ? m_nCurLine : -1;
}

// Points, flags and records are parallel lists with one index per line. They are filled by
// separate calls and can differ in length, so each is tested by itself. The chart owns the point
// and record blocks, which are freed before their entries go.
void CGraph::DeleteLineAt(int k, int nIndex)
{
    if (nIndex < m_arrLinePoints[k].GetSize())
    {
        Gf_FreeAnalysisBlock(m_arrLinePoints[k][nIndex]);
        m_arrLinePoints[k].RemoveAt(nIndex);
    }
    if (nIndex < m_arrLineFlags[k].GetSize())
        m_arrLineFlags[k].RemoveAt(nIndex);
    if (nIndex < m_arrLineRecords[k].GetSize())
    {
        Gf_FreeAnalysisBlock(m_arrLineRecords[k][nIndex]);
        m_arrLineRecords[k].RemoveAt(nIndex);
    }
}

// Each argument is an array of ANALYSIS_KIND_COUNT lists, one per kind. The blocks are copied, so
// the chart and the source each free their own. If any argument is NULL, the chart is left with no
// lines.
void CGraph::SetAnalysisLines(CPtrArray* pPoints, CWordArray* pFlags, CPtrArray* pRecords)
{
    // The chart's lines are replaced, so that its indexes stay the store's.
    RemoveAllLines();
    m_dwLineKinds = 0;
    m_nCurLine = -1;
    m_byCurLineKind = 0xFF;
    if (pPoints == NULL || pFlags == NULL || pRecords == NULL)
        return;
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
    {
        for (INT_PTR i = 0; i < pPoints[k].GetSize(); i++)
        {
            // A NULL entry still gets a block, so that later lines keep their index. Only the
            // first point is copied; drawing takes its points from the record instead.
            AnalysisPoint* pAnchor = (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint));
            if (pPoints[k][i] != NULL)
                memcpy(pAnchor, pPoints[k][i], sizeof(AnalysisPoint));
            m_arrLinePoints[k].Add(pAnchor);
        }
        for (INT_PTR i = 0; i < pFlags[k].GetSize(); i++)
            m_arrLineFlags[k].Add(pFlags[k][i]);
        for (INT_PTR i = 0; i < pRecords[k].GetSize(); i++)
        {
            AnalysisLineRecord* pRecord = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
            if (pRecords[k][i] != NULL)
                memcpy(pRecord, pRecords[k][i], sizeof(AnalysisLineRecord));
            m_arrLineRecords[k].Add(pRecord);
        }
        // RemoveAnalysisLines does nothing for a kind whose bit is missing, so the bit has to
        // follow the lists.
        if (m_arrLinePoints[k].GetSize() > 0)
            m_dwLineKinds |= (DWORD)Gf_IndexToBitFlag(k);
    }
}

// Takes over the record and frees it if the kind is not valid. It must come before AddAnalysisLine
// for the same line, which draws at once and finds its values in the record.
void CGraph::AddAnalysisRecord(AnalysisLineRecord* pRecord, int nKind)
{
    if (pRecord == NULL)
        return;
    if (!Gf_IsAnalysisKind(nKind))
    {
        Gf_FreeAnalysisBlock(pRecord);
        return;
    }
    m_arrLineRecords[Gf_BitFlagToIndex(nKind)].Add(pRecord);
    m_byCurLineKind = (BYTE)nKind;
}

// Takes over the points, or frees them for an invalid kind, then makes the new line current and
// draws it. The caller's block is changed on the way.
void CGraph::AddAnalysisLine(AnalysisPoint* pPoints, int nKind)
{
    if (pPoints == NULL)
        return;
    if (!Gf_IsAnalysisKind(nKind))
    {
        Gf_FreeAnalysisBlock(pPoints);
        return;
    }
    int k = Gf_BitFlagToIndex(nKind);
    int nPoints = Gf_GetAnalysisPointCount(nKind);
    for (int p = 0; p < nPoints; p++)
    {
        // The stored points carry the bar's time in place of its index, cut to 32 bits.
        CTime time = GetCursorTime(NULL, pPoints[p].m_nPosition);
        pPoints[p].m_nPosition = (INT32)time.GetTime();
    }
    m_arrLinePoints[k].Add(pPoints);
    // Flag 1 marks the line as selected, so DrawAnalysisLine adds the handles.
    m_arrLineFlags[k].Add(1);
    m_dwLineKinds |= (DWORD)nKind;
    m_byCurLineKind = (BYTE)nKind;
    m_nCurLine = (int)m_arrLinePoints[k].GetSize() - 1;
    CPreparedPaneDC dc(this);
    if (dc.Get() != NULL)
        DrawAnalysisLine(dc.Get(), nKind, m_nCurLine, 0);
}

// Takes over the record in every case: it is stored, or freed when the kind or index does not fit.
// Nothing is drawn here, so a changed line needs its record set before SetAnalysisLine, which
// draws from it.
void CGraph::SetAnalysisRecord(AnalysisLineRecord* pRecord, int nKind, int nIndex)
{
    if (pRecord == NULL)
        return;
    int k = Gf_BitFlagToIndex(nKind);
    // The kind is tested first, so k is not used as an array index for a flag that names no kind.
    if (!Gf_IsAnalysisKind(nKind) || nIndex < 0 || nIndex >= m_arrLineRecords[k].GetSize())
    {
        Gf_FreeAnalysisBlock(pRecord);
        return;
    }
    // When the stored block is handed in again, freeing it would leave the list with a dead
    // pointer.
    if (m_arrLineRecords[k][nIndex] != pRecord)
        Gf_FreeAnalysisBlock(m_arrLineRecords[k][nIndex]);
    m_arrLineRecords[k][nIndex] = pRecord;
}

// Takes over the points like SetAnalysisRecord and needs an entry in both the record and the point
// list. It draws the line once from the present record; the former figure is not taken off here.
void CGraph::SetAnalysisLine(AnalysisPoint* pPoints, int nKind, int nIndex)
{
    if (pPoints == NULL)
        return;
    int k = Gf_BitFlagToIndex(nKind);
    if (!Gf_IsAnalysisKind(nKind) || nIndex < 0 || nIndex >= m_arrLineRecords[k].GetSize() ||
        nIndex >= m_arrLinePoints[k].GetSize())
    {
        Gf_FreeAnalysisBlock(pPoints);
        return;
    }
    if (m_arrLinePoints[k][nIndex] != pPoints)
        Gf_FreeAnalysisBlock(m_arrLinePoints[k][nIndex]);
    m_arrLinePoints[k][nIndex] = pPoints;
    CPreparedPaneDC dc(this);
    if (dc.Get() != NULL)
        DrawAnalysisLine(dc.Get(), nKind, nIndex, 0);
    m_nCurLine = nIndex;
}

void CGraph::RemoveAnalysisLines(int nKind)
{
    if (!Gf_IsAnalysisKind(nKind) || (m_dwLineKinds & (DWORD)nKind) == 0)
        return;
    int k = Gf_BitFlagToIndex(nKind);
    {
        // Drawn once more by exclusive-or: taken off the screen.
        CPreparedPaneDC dc(this);
        // The figures must go before FreeLinesOfKind, because drawing needs the records. The
        // exclusive-or removes a figure only if flags and value range are those it was last drawn
        // with.
        if (dc.Get() != NULL)
            for (INT_PTR i = 0; i < m_arrLineRecords[k].GetSize(); i++)
                DrawAnalysisLine(dc.Get(), nKind, (int)i, 0);
    }
    FreeLinesOfKind(k);
    m_dwLineKinds &= ~(DWORD)nKind;
    // A current line of another kind keeps its place, as its list has not changed.
    if (m_byCurLineKind == nKind)
    {
        m_byCurLineKind = 0xFF;
        m_nCurLine = -1;
    }
}

// Moves the ends that lie outside the value range along the line, in whole bars, until they reach
// the range. Ends at the same position, or a slope of 0, leave the line as it came, since no step
// would change the value.
void CGraph::ClipTrendLine(AnalysisPoint* pOut, const AnalysisPoint* pIn)
{
    pOut[0] = pIn[0];
    pOut[1] = pIn[1];
    long long b1 = pIn[0].m_nPosition, b2 = pIn[1].m_nPosition;
    if (b1 == b2)
        return; // no slope: the line stays as it is
    const double fMax = m_fMaxGraphValue, fMin = m_fMinGraphValue;
    double a1 = pIn[0].m_fValue, a2 = pIn[1].m_fValue;
    const double s = (float)((pIn[1].m_fValue - pIn[0].m_fValue) / (float)(b2 - b1));
    if (s == 0.0)
        return;
    // One end into the range: forward (+1) or backward (-1) as the slope brings it in.
    auto Bring = [&](double& a, long long& b) {
        // From value 5 at position 0 with slope 2 and a lower limit of 10, three steps forward
        // give value 11 at position 3. With a falling line the same end goes backward instead.
        if (a < fMin)
            StepWhile(a, b, s > 0 ? s : -s, s > 0 ? 1 : -1, fMin, true);
        else if (a > fMax)
            StepWhile(a, b, s > 0 ? -s : s, s > 0 ? -1 : 1, fMax, false);
    };
    const bool bBelow2 = a2 < fMin, bAbove2 = a2 > fMax;
    Bring(a1, b1);
    Bring(a2, b2);
    // Both ends can come in at the same place when they started beyond the same limit. Less than
    // one bar's change of value between them counts as nothing left.
    if ((bBelow2 || bAbove2) && ((s > 0 && a2 - a1 < s) || (s < 0 && a1 - a2 < -s)))
    {
        // Shrunk to nothing: lengthened towards the middle of the range.
        const double m = (fMax + fMin) / 2;
        // For (0,2) and (1,4) in the range 10 to 40 both ends arrive at position 4, value 10. The
        // second then goes on past the middle, 25, to position 12, value 26. For a rising line
        // above the range the first end goes back instead, so it stays on the left.
        if (bBelow2)
            StepWhile(a2, b2, s > 0 ? s : -s, s > 0 ? 1 : -1, m, true);
        else if (s < 0)
            StepWhile(a2, b2, s, 1, m, false);
        else
            StepWhile(a1, b1, -s, -1, m, false);
    }
    pOut[0].m_fValue = (float)a1;
    pOut[0].m_nPosition = (INT32)b1;
    pOut[1].m_fValue = (float)a2;
    pOut[1].m_nPosition = (INT32)b2;
}

// The one switch for both drawing and hit testing. ptHit is in device units and matters only when
// bDraw is FALSE; bInside affects only the trend line's colour. A result of 0 means no hit or a
// drawing.
int CGraph::CallLineRoutine(CDC* pDC, AnalysisLineKind nKind, const POINT* pPoints, int nFlag, CPoint ptHit, BOOL bDraw,
                            BOOL bInside)
{
    const CRect rc = m_rectPlot;
    switch (nKind)
    {
    case ANALYSIS_TREND_LINE:
        return DrawTrendLine(pDC, pPoints, rc, nFlag, ptHit, bDraw, bInside);
    case ANALYSIS_PARALLEL_LINES:
        return DrawParallelLines(pDC, pPoints, rc, nFlag, ptHit, bDraw);
    case ANALYSIS_GANN_FAN:
        return DrawGannFan(pDC, pPoints, rc, nFlag, ptHit, bDraw);
    case ANALYSIS_GOLDEN_SECTION:
        return DrawGoldenSection(pDC, pPoints, rc, TRUE, nFlag, ptHit, bDraw);
    case ANALYSIS_SPEED_LINES:
        return DrawSpeedLines(pDC, pPoints, rc, nFlag, ptHit, bDraw);
    case ANALYSIS_CYCLE_LINES:
        return DrawCycleLines(pDC, pPoints, rc, nFlag, ptHit, bDraw);
    case ANALYSIS_RESERVED_LINE:
        return DrawReservedLine(pDC, pPoints, rc, nFlag, ptHit, bDraw);
    }
    return 0;
}

// Turns the record's values into screen points, keeps them in the record and draws from them. The
// hit tests read those same screen points, so they follow the chart as it was last drawn.
int CGraph::DrawAnalysisLine(CDC* pDC, int nKindFlag, int nIndex, int nFlag)
{
    if (pDC == NULL || !Gf_IsAnalysisKind(nKindFlag))
        return 0;
    int k = Gf_BitFlagToIndex(nKindFlag);
    if (nIndex < 0 || nIndex >= m_arrLineRecords[k].GetSize())
        return 0;
    AnalysisLineRecord* pRecord = (AnalysisLineRecord*)m_arrLineRecords[k][nIndex];
    if (pRecord == NULL)
        return 0;
    int nPoints = Gf_GetAnalysisPointCount(nKindFlag);
    // Clipping works on a copy, so the line keeps its true ends when the range changes later.
    AnalysisPoint points[3] = {pRecord->m_points[0], pRecord->m_points[1], pRecord->m_points[2]};
    BOOL bInside = TRUE;
    if (nKindFlag == 1)
    {
        float a1 = points[0].m_fValue, a2 = points[1].m_fValue;
        auto Inside = [&](float a) { return a >= m_fMinGraphValue && a <= m_fMaxGraphValue; };
        bInside = Inside(a1) && Inside(a2);
        // An upright line cannot be clipped by steps along a slope; it is drawn as it is, in the
        // colour for lines outside.
        if (!bInside && points[0].m_nPosition != points[1].m_nPosition)
        {
            if ((a1 < m_fMinGraphValue && a2 > m_fMaxGraphValue) || (a2 < m_fMinGraphValue && a1 > m_fMaxGraphValue))
                return 0; // crosses the whole range: not drawn, the screen points stay
            AnalysisPoint clipped[2];
            ClipTrendLine(clipped, points);
            points[0] = clipped[0];
            points[1] = clipped[1];
        }
    }
    POINT pts[3] = {};
    ValueToY(points, pts, nPoints, 3);
    for (int p = 0; p < nPoints; p++)
        pRecord->m_ptScreen[p] = pts[p];
    WORD wFlag = nIndex < m_arrLineFlags[k].GetSize() ? m_arrLineFlags[k][nIndex] : 0;
    return CallLineRoutine(pDC, AnalysisLineKind(nKindFlag), pRecord->m_ptScreen, wFlag == 1, CPoint(0, 0), TRUE,
                           bInside);
}

// Takes a logical point, selects the first line near it in order of kind and index, and clears the
// flags of the others. Nothing is redrawn. Without a hit the flags are cleared, while the current
// kind and index keep their values.
BOOL CGraph::SelectAnalysisLineAt(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    CPreparedPaneDC dc(this);
    if (dc.Get() == NULL)
        return FALSE;
    CPoint ptHit = point;
    dc.Get()->LPtoDP(&ptHit);
    BOOL bFound = FALSE;
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
    {
        const AnalysisLineKind nKind = Gf_IndexToBitFlag(k);
        for (INT_PTR i = 0; i < m_arrLineRecords[k].GetSize() && i < m_arrLineFlags[k].GetSize(); i++)
        {
            m_arrLineFlags[k][i] = 0;
            const AnalysisLineRecord* pRecord = (const AnalysisLineRecord*)m_arrLineRecords[k][i];
            // The loop runs on after a hit only to clear the remaining flags.
            if (bFound || pRecord == NULL)
                continue;
            if (CallLineRoutine(dc.Get(), nKind, pRecord->m_ptScreen, 0, ptHit, FALSE, TRUE))
            {
                m_arrLineFlags[k][i] = 1;
                m_byCurLineKind = (BYTE)nKind;
                m_nCurLine = (int)i;
                bFound = TRUE;
            }
        }
    }
    return bFound;
}

// Deletes the first line near the point, in the chart and then in the line store, and returns at
// once because the indexes behind it have shifted. No line is current afterwards.
BOOL CGraph::EraseAnalysisLineAt(CPoint point)
{
    CPreparedPaneDC dc(this);
    if (dc.Get() == NULL)
        return FALSE;
    CPoint ptHit = point;
    dc.Get()->LPtoDP(&ptHit);
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
    {
        const AnalysisLineKind nKind = Gf_IndexToBitFlag(k);
        for (INT_PTR i = 0; i < m_arrLineRecords[k].GetSize(); i++)
        {
            if (i < m_arrLineFlags[k].GetSize())
                m_arrLineFlags[k][i] = 0;
            const AnalysisLineRecord* pRecord = (const AnalysisLineRecord*)m_arrLineRecords[k][i];
            if (pRecord == NULL)
                continue;
            // A click exactly on the first screen point counts even for a kind whose routine
            // reports no hit there. This comparison is in logical units, the routine's point in
            // device units.
            BOOL bHit = (pRecord->m_ptScreen[0].x == point.x && pRecord->m_ptScreen[0].y == point.y) ||
                        CallLineRoutine(dc.Get(), nKind, pRecord->m_ptScreen, 0, ptHit, FALSE, TRUE);
            if (!bHit)
                continue;
            DeleteLineAt(k, (int)i);
            // The store is told the index the line had before deletion; this relies on chart and
            // store keeping their lines in the same order.
            if (g_NeighbourServices.pfnRemoveAnalysisLine != NULL)
                g_NeighbourServices.pfnRemoveAnalysisLine(GetGoodsId(), GetPeriod(), nKind, (int)i);
            // Points and records can differ in number, so the kind's bit goes only when both lists
            // are empty.
            if (m_arrLinePoints[k].GetSize() == 0 && m_arrLineRecords[k].GetSize() == 0)
                m_dwLineKinds &= ~(DWORD)nKind;
            m_byCurLineKind = 0xFF;
            m_nCurLine = -1;
            return TRUE;
        }
    }
    return FALSE;
}

// Tells whether a point is less than 3 units from a line. With bUnbounded the line has no ends;
// otherwise the point must also lie in the box around the segment, widened by 2.
BOOL CGraph::IsNearLine(int px, int py, int x1, int y1, int x2, int y2, BOOL bUnbounded)
{
    if (!bUnbounded)
    {
        int l = x1 < x2 ? x1 : x2, r = x1 < x2 ? x2 : x1;
        int b = y1 < y2 ? y1 : y2, t = y1 < y2 ? y2 : y1;
        if (px < l - 2 || px >= r + 2 || py < b - 2 || py >= t + 2)
            return FALSE;
    }
    // This also catches two equal points, for which the length in the division below would be 0.
    if (x1 == x2)
        return llabs((long long)x1 - px) < 3;
    if (y1 == y2)
        return llabs((long long)y1 - py) < 3;
    double fx = px, fy = py, fx1 = x1, fy1 = y1, fx2 = x2, fy2 = y2;
    // The cross product divided by the length. For the line (0,0) to (30,40) and the point (10,10)
    // it is 100 / 50 = 2, which is near.
    double fDistance = fabs(fx * fy2 - fx * fy1 + fx1 * fy - fx1 * fy2 - fx2 * fy + fx2 * fy1) /
                       sqrt((fx2 - fx1) * (fx2 - fx1) + (fy2 - fy1) * (fy2 - fy1));
    return fDistance < 3.0;
}

// A coarser test for a piece of line: first the box widened by 3, then the surroundings of both
// ends, then the height on the line, and last the slopes from the point to each end.
BOOL CGraph::IsNearSegment(int px, int py, int x1, int y1, int x2, int y2)
{
    auto InBox = [&](long long l, long long b, long long r, long long t) {
        if (l > r)
            std::swap(l, r);
        if (b > t)
            std::swap(b, t);
        // The lower limits belong to the box, the upper ones do not.
        return px >= l && px < r && py >= b && py < t;
    };
    long long l = x1 < x2 ? x1 : x2, r = x1 < x2 ? x2 : x1;
    long long b = y1 < y2 ? y1 : y2, t = y1 < y2 ? y2 : y1;
    if (!InBox(l - 3, b - 3, r + 3, t + 3))
        return FALSE;
    if (InBox((long long)x1 - 1, (long long)y1 - 1, (long long)x1 + 1, (long long)y1 + 1) ||
        InBox((long long)x2 - 1, (long long)y2 - 1, (long long)x2 + 1, (long long)y2 + 1))
        return TRUE;
    // The divisions below need x1, x2 and px to differ. A point that gets here is already inside
    // the widened box.
    if (x1 == x2 || px == x1 || px == x2)
        return TRUE;
    // The division is in whole numbers. For (0,0) to (10,20) and the point (5,12), k is 2 and the
    // line's height there is 10; 12 lies within 10 ± 6, so it is near.
    float k = (float)llabs(((long long)y2 - y1) / ((long long)x2 - x1));
    long long d = (long long)(((double)px - x1) * k);
    long long yl = y2 > y1 ? y1 + d : y1 - d;
    if (yl - 3 * k <= py && py <= yl + 3 * k)
        return TRUE;
    float k1 = (float)llabs(((long long)py - y1) / ((long long)px - x1));
    float k2 = (float)llabs(((long long)py - y2) / ((long long)px - x2));
    float d1 = fabsf(k - k1), d2 = fabsf(k - k2);
    // All three slopes are whole numbers, so a difference below 0.5 means that one of them equals
    // k.
    return (d1 < d2 ? d1 : d2) < 0.5f;
}
