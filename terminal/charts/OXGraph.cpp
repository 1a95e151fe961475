// The point-and-figure chart: column building, reading, drawing, the time
// axis, selection marks and the tip.
#include "OXGraph.h"

#include "ChartTip.h"
#include "GdiObject.h"
#include "GraphPane.h"
#include "PeriodRecord.h"
#include "TickRecord.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <vector>

namespace
{
const char OX_GRAPH_NAME[] = "ＯＸ图";
const float OX_DEFAULT_BOX = 0.05f;
const int OX_DEFAULT_REVERSAL = 4;
const int OX_BOX_UNITS = 6; // drawn box height in logical units
} // namespace

IMPLEMENT_SERIAL(COXGraph, CGraphChild, 0)

CPoint COXGraph::s_ptLastTip(-1, -1);

COXGraph::COXGraph() : CGraphChild()
{
    CommonOXConstruct();
}

COXGraph::COXGraph(const CRect& rect, CGraphPane* pPane) : CGraphChild(rect, pPane)
{
    CommonOXConstruct();
    m_crUpColumn = 255;
    m_crDownColumn = 65280;
}

void COXGraph::CommonOXConstruct()
{
    m_wGraphType = GRAPH_OX;
    // One column takes four floats: start price, end price, start time, end time. The 16-byte
    // groups and the 4 * i steps in this code rest on that.
    m_byValuesPerBar = 4;
    m_bRecalcRange = 1;
    m_nMenuId = 234;
    m_bNeedsLookback = 0;
    m_byFirstDirection = 0;
    m_byDirection = 0;
    m_fLastLow = -1.0f;
    m_fLastHigh = -1.0f;
    m_byNewestResult = 0;
    m_wRecordCount = 0;
    m_nNewestResult = 0;
    m_nReversal = OX_DEFAULT_REVERSAL;
    m_fBoxSize = OX_DEFAULT_BOX;
    m_crUpColumn = 255;
    m_crDownColumn = 65280;
    m_bMarks = 1;
}

COXGraph::~COXGraph() {}

void COXGraph::Serialize(CArchive& ar)
{
    CGraphChild::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << m_fBoxSize;
        ar << (INT32)m_nReversal;
        ar << m_bMarks;
        ar << (DWORD)m_crDownColumn;
        ar << (DWORD)m_crUpColumn;
    }
    else
    {
        INT32 nReversal = 0;
        DWORD crDown = 0, crUp = 0;
        // The fields must be read in the order they are written. Box size and reversal are taken
        // as stored; GetBoxSize and GetReversal replace unusable values at the time of use.
        ar >> m_fBoxSize;
        ar >> nReversal;
        ar >> m_bMarks;
        ar >> crDown;
        ar >> crUp;
        m_nReversal = nReversal;
        m_crDownColumn = crDown;
        m_crUpColumn = crUp;
    }
}

// The size CalcRecord works with: zero, negative, infinite or NaN gives 0.05. A zero box would
// make the reversal distance zero and turn the column on nearly every record. The stored member is
// left unchanged.
float COXGraph::GetBoxSize() const
{
    return isfinite(m_fBoxSize) && m_fBoxSize > 0.0f ? m_fBoxSize : OX_DEFAULT_BOX;
}

// A count below 1 gives 4, for the same reason as with the box size.
int COXGraph::GetReversal() const
{
    return m_nReversal >= 1 ? m_nReversal : OX_DEFAULT_REVERSAL;
}

COLORREF COXGraph::GetTitleColor()
{
    return m_crUpColumn;
}

CString COXGraph::GetGraphName()
{
    return OX_GRAPH_NAME;
}

int COXGraph::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    return 0;
}

int COXGraph::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    return 0;
}

DWORD COXGraph::CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity)
{
    memcpy(m_nSavedRunning, m_nRunning, sizeof(m_nRunning));
    // Limited instead of cut to 16 bits, so 70000 records give 65535 and not a small remainder.
    // This is the count before the history is shortened below.
    m_wRecordCount = (WORD)(nCount > 0xFFFF ? 0xFFFF : (nCount < 0 ? 0 : nCount));
    int nBytes = 0;
    // At most one column per record: a longer history is built over its newest records.
    size_t nFit = nCapacity / 4;
    if (nCount > 0 && (size_t)nCount > nFit)
    {
        // With room for 4000 floats, 1000 records fit; of 1500 the first 500 are skipped. With
        // room for fewer than four floats the count becomes 0 and CalcRecord returns without
        // writing.
        pRecords = (BYTE*)pRecords + (size_t)(nCount - (int)nFit) * sizeof(CPeriodRecord);
        nCount = (int)nFit;
    }
    CalcRecord(pRecords, pOut, nPeriod, &nBytes, 0, nCount);
    m_bRefill = 0;
    return (DWORD)nBytes;
}

void COXGraph::CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount)
{
    m_byNewestResult = 0;
    if (pnIndex != NULL)
        *pnIndex = 0;
    // The capacity is not known here: pOut must have room for four floats per record, which
    // CalcCacheValues ensures by shortening the history.
    if (pRecords == NULL || pOut == NULL || nCount <= 0 || nPeriod == 0)
        return;
    // A working copy, adjusted for ex-rights while the pane's mode is set.
    std::vector<CPeriodRecord> records((const CPeriodRecord*)pRecords, (const CPeriodRecord*)pRecords + nCount);
    if (m_pPane != NULL && m_pPane->m_byPowerMode != 0)
        AdjustPowerData(records.data(), (WORD)(nCount > 0xFFFF ? 0xFFFF : nCount),
                        CTime::FromTime32(records.front().m_time), CTime::FromTime32(records.back().m_time));
    const float D = (float)Gf_PowerOfTen(m_wDecimals);
    const float b = GetBoxSize();
    const int r = GetReversal();
    int nColumn = 0;
    float fHigh, fLow, fStart, fEnd;
    float fStartTime = (float)records[0].m_time;
    {
        const CPeriodRecord& R = records[0];
        float H = R.m_nHigh / D, L = R.m_nLow / D, O = R.m_nOpen / D, C = R.m_nClose / D;
        fHigh = H;
        fLow = L;
        // The first record opens column 0. Close above open makes it rising, from low to high;
        // anything else, equal prices included, makes it falling, from high to low.
        m_byDirection = O < C ? 1 : 0;
        fStart = m_byDirection ? L : H;
        fEnd = m_byDirection ? H : L;
        m_byFirstDirection = m_byDirection;
    }
    BYTE byLastWritten = m_byDirection;
    // Stores the current column at its place in the output. While a column grows, the same four
    // floats are overwritten with the new end and end time; only a raised nColumn starts a new
    // group.
    auto Write = [&](int i) {
        float* g = pOut + 4 * nColumn;
        g[0] = fStart;
        g[1] = fEnd;
        g[2] = fStartTime;
        g[3] = (float)records[i].m_time;
        m_fLastHigh = fHigh;
        m_fLastLow = fLow;
        // Records what the newest record did: 4 when it extended its column or is the only record,
        // 3 when it opened one the other way. If it wrote nothing, the 0 set at the start stays.
        // The comparison must come before byLastWritten is updated.
        if (i == nCount - 1)
            m_byNewestResult = m_byDirection == byLastWritten ? 4 : 3;
        byLastWritten = m_byDirection;
    };
    Write(0);
    for (int i = 1; i < nCount; i++)
    {
        const CPeriodRecord& R = records[i];
        float h = R.m_nHigh / D, l = R.m_nLow / D;
        if (m_byDirection)
        {
            // A new high has to pass the old one by more than a box. With a box of 0.05 and a high
            // of 10.00, 10.06 extends the column while 10.04 is dropped and leaves the reference
            // at 10.00. Growth is tested first, so a record that also falls far enough to turn
            // only extends.
            if (h - fHigh > b)
            {
                fHigh = h;
                fEnd = h;
                Write(i);
            }
            else if (r * b <= fHigh - l)
            {
                // With 4 boxes of 0.05 the turn needs a fall of 0.20 from the column's high, so a
                // low of 9.78 after 10.00 turns it. The new column runs from this record's own
                // high to its low, not from the former top.
                nColumn++;
                m_byDirection = 0;
                fHigh = h;
                fLow = l;
                fStart = h;
                fEnd = l;
                fStartTime = (float)R.m_time;
                Write(i);
            }
        }
        else
        {
            // The mirror case: from a low of 9.50, a low of 9.44 extends the column and a high of
            // 9.75 turns it. Each new column reverses the direction, so rising and falling columns
            // alternate strictly.
            if (fLow - l > b)
            {
                fLow = l;
                fEnd = l;
                Write(i);
            }
            else if (r * b <= h - fLow)
            {
                nColumn++;
                m_byDirection = 1;
                fHigh = h;
                fLow = l;
                fStart = l;
                fEnd = h;
                fStartTime = (float)R.m_time;
                Write(i);
            }
        }
    }
    m_timeFirstRecord = CTime::FromTime32(records[0].m_time);
    m_nNewestResult = m_byNewestResult;
    // Bytes used, 16 per column; nColumn is the index of the last one, so index 4 gives 80.
    if (pnIndex != NULL)
        *pnIndex = (nColumn + 1) * 16;
}

// Fetches the cached columns up to *pnLast; last index and count go by pointer so the cache can
// correct them. Callers that don't need a direction pass NULL for it.
float* COXGraph::ReadCache(WORD wGoodsId, int nPeriod, int* pnLast, WORD* pwCount, BYTE* pbyDirection)
{
    float* pValues = ReadValueWindow(wGoodsId, nPeriod, pnLast, pwCount);
    if (pValues != NULL && pbyDirection != NULL)
    {
        long long k = (long long)GetCachedGroups() - ((long long)*pwCount - *pnLast - 1);
        *pbyDirection = (k % 2 == 0) ? m_byFirstDirection : (BYTE)!m_byFirstDirection;
    }
    return pValues;
}

void COXGraph::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    // The range comes from the cached columns, in groups of 16 bytes; the records passed in are
    // not looked at here.
    ReadCachedRange(wCount, nPeriod, 16, FALSE, pfMax, pfMin);
}

// The pens and brushes of the columns, made once per drawing; a column selects only
// what differs from the previous one, and its lines go out in one PolyPolyline.
struct COXGraph::CDrawTools
{
    COLORREF colours[2]; // 0 falling, 1 rising
    CPen pens[2];
    CBrush brushes[2];
    // On the screen the columns share the DC pen and change only its colour.
    BOOL bDcPen = FALSE;
    COLORREF crOldDcPen = 0;
    HGDIOBJ hOldPen = NULL;
    HGDIOBJ hOldBrush = NULL;
    // -1 means no pen has been selected yet. For the brush that mark is -2, because -1 already
    // stands for the null brush.
    int nPen = -1;
    int nBrush = -2; // -1 the null brush
    std::vector<POINT> points;
    std::vector<DWORD> counts;

    CDrawTools(COLORREF crDown, COLORREF crUp, BOOL bUseDcPen) : bDcPen(bUseDcPen)
    {
        colours[0] = crDown;
        colours[1] = crUp;
        if (!bDcPen)
        {
            pens[0].CreatePen(PS_SOLID, 0, crDown);
            pens[1].CreatePen(PS_SOLID, 0, crUp);
        }
    }
    // The first call keeps the DC's former pen for Restore. Collected lines must be flushed before
    // the pen changes, since they are drawn with whatever pen is selected at the flush.
    void SelectPen(CDC* pDC, int n)
    {
        if (nPen == n)
            return;
        if (bDcPen)
        {
            if (nPen == -1)
            {
                // The DC pen's colour belongs to the DC, so it is saved as well as the pen;
                // putting the old pen back would not restore it.
                crOldDcPen = ::GetDCPenColor(pDC->m_hDC);
                hOldPen = pDC->SelectObject(::GetStockObject(DC_PEN));
            }
            ::SetDCPenColor(pDC->m_hDC, colours[n]);
        }
        else
        {
            HGDIOBJ hOld = pDC->SelectObject((HGDIOBJ)pens[n].GetSafeHandle());
            if (nPen == -1)
                hOldPen = hOld;
        }
        nPen = n;
    }
    void SelectBrush(CDC* pDC, int n)
    {
        if (nBrush == n)
            return;
        // A solid brush is created at its first use, so a chart of marks or hollow columns creates
        // none.
        if (n >= 0 && brushes[n].GetSafeHandle() == NULL)
            brushes[n].CreateSolidBrush(colours[n]);
        HGDIOBJ hBrush = n < 0 ? ::GetStockObject(NULL_BRUSH) : (HGDIOBJ)brushes[n].GetSafeHandle();
        HGDIOBJ hOld = pDC->SelectObject(hBrush);
        if (nBrush == -2)
            hOldBrush = hOld;
        nBrush = n;
    }
    void Line(int x1, int y1, int x2, int y2)
    {
        points.push_back(POINT{x1, y1});
        points.push_back(POINT{x2, y2});
        counts.push_back(2);
    }
    void FlushLines(CDC* pDC)
    {
        if (!counts.empty())
            pDC->PolyPolyline(points.data(), counts.data(), (int)counts.size());
        // clear keeps the vectors' memory, so later columns of the same drawing can reuse it.
        points.clear();
        counts.clear();
    }
    // Must run before the tools are destroyed, as a pen or brush still selected in a DC cannot be
    // deleted properly. Resetting the marks allows the tools to be used afresh.
    void Restore(CDC* pDC)
    {
        if (nPen != -1)
        {
            pDC->SelectObject(hOldPen);
            if (bDcPen)
                ::SetDCPenColor(pDC->m_hDC, crOldDcPen);
        }
        if (nBrush != -2)
            pDC->SelectObject(hOldBrush);
        nPen = -1;
        nBrush = -2;
    }
};

void COXGraph::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    if (pDC == NULL)
        return;
    // The cache works on a copy of the last index, so drawing leaves the member as it is.
    int nLast = m_nLastIndex;
    WORD wCount = (WORD)(m_nLastIndex - m_nFirstIndex + 1 > 0 ? m_nLastIndex - m_nFirstIndex + 1 : 0);
    BYTE byDirection = 0;
    float* pValues = wCount > 0 ? ReadCache(GetGoodsId(), GetPeriod(), &nLast, &wCount, &byDirection) : NULL;
    if (pValues == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return;
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&m_rectPlot);
    m_byDirection = byDirection;
    const BOOL bPrinting = pDC->IsPrinting();
    // When printing, both directions are black. The DC pen is used only if output and attribute DC
    // are the same handle, because its colour is set and read on m_hDC alone.
    CDrawTools tools(bPrinting ? RGB(0, 0, 0) : m_crDownColumn, bPrinting ? RGB(0, 0, 0) : m_crUpColumn,
                     !bPrinting && pDC->m_hDC == pDC->m_hAttribDC);
    m_pTools = &tools;
    float x = (float)m_rectPlot.left;
    for (int i = 0; i < wCount; i++, x += m_fBarWidth)
        DrawRecord(pDC, x, pValues + 4 * i, 0);
    // The tools live on this function's stack, so the pointer must be cleared before it returns;
    // DrawRecord would otherwise use a dead object.
    m_pTools = NULL;
    tools.Restore(pDC);
    pDC->RestoreDC(nSaved);
}

// Draws one column of four floats at x. It borrows the tools of DrawPureGraph if there are any and
// changes the shared direction and last high and low, so the order in which columns are drawn
// matters.
void COXGraph::DrawRecord(CDC* pDC, float x, void* pRecord, int nFlag)
{
    if (pDC == NULL || pRecord == NULL)
        return;
    const float* g = (const float*)pRecord;
    float s = g[0], e = g[1];
    // Start and end alone tell the direction. A column with equal prices tells nothing and takes
    // the opposite of the one before, since columns alternate.
    if (e > s)
    {
        m_byDirection = 1;
        m_fLastHigh = e;
        m_fLastLow = s;
    }
    else if (e < s)
    {
        m_byDirection = 0;
        m_fLastHigh = s;
        m_fLastLow = e;
    }
    else
        m_byDirection = !m_byDirection;
    const BOOL bPrinting = pDC->IsPrinting();
    const float w = m_fBarWidth;
    const float h = (w + 0.5f) / 2;
    const int nLeft = (int)(x - h);
    const int nWidth = (int)w;
    const int nRight = nLeft + nWidth;
    CRect rc(nLeft + 1, ValueY(s), nRight + 1, ValueY(e));
    rc.NormalizeRect(); // top the smaller y
    int nHeight = rc.Height();
    // The height is rounded to whole boxes of 6 units, at least one: 20 units give 3 boxes (18
    // units), 21 give 4 (24 units). The number of marks thus follows the drawn height, not the box
    // size in price.
    int m = nHeight < 7 ? 1 : (int)(nHeight / (float)OX_BOX_UNITS + 0.5f);
    rc.bottom = rc.top + OX_BOX_UNITS * m;
    const BOOL bRising = m_byDirection == 1;
    // Outside a drawing of the whole chart the column makes its own tools.
    std::unique_ptr<CDrawTools> pOwn;
    CDrawTools* t = m_pTools;
    if (t == NULL)
    {
        pOwn.reset(new CDrawTools(bPrinting ? RGB(0, 0, 0) : m_crDownColumn, bPrinting ? RGB(0, 0, 0) : m_crUpColumn,
                                  FALSE));
        // The pointer only borrows; pOwn keeps the ownership and frees the tools when the function
        // ends.
        t = pOwn.get();
    }
    const int nColour = bRising ? 1 : 0;
    t->SelectPen(pDC, nColour);
    // A shape without area as a line, one unit wide or high as its two vertical edges.
    auto Degenerate = [&](const CRect& r) {
        if (r.Width() == 0 || r.Height() == 0)
        {
            t->Line(r.left, r.top, r.right, r.bottom);
            return TRUE;
        }
        if (r.Width() == 1 || r.Height() == 1)
        {
            t->Line(r.left, r.top, r.left, r.bottom);
            t->Line(r.right, r.top, r.right, r.bottom);
            return TRUE;
        }
        return FALSE;
    };
    if (m_bMarks)
    {
        t->SelectBrush(pDC, -1);
        for (int j = 0; j < m; j++)
        {
            // The marks are stacked from the top of the column in steps of 6 units, each as wide
            // as the column at first.
            CRect sq(nLeft + 1, rc.top + OX_BOX_UNITS * j, nLeft + 1 + nWidth, rc.top + OX_BOX_UNITS * j + OX_BOX_UNITS);
            if (nWidth > OX_BOX_UNITS)
            {
                // In a column wider than 6 units the mark keeps 6 and is centred: with a width of
                // 11 it runs from nLeft + 3 to nLeft + 9.
                int nMid = (sq.left + sq.right) / 2;
                sq.left = nMid - OX_BOX_UNITS / 2;
                sq.right = sq.left + OX_BOX_UNITS;
                // Circles are made 8 units high on a step of 6, so neighbours overlap instead of
                // leaving gaps.
                if (!bRising)
                    sq.InflateRect(0, 1);
            }
            if (bRising)
            {
                // A cross is two diagonals. In a column of zero width both would fall on the same
                // line, so only one is drawn.
                if (sq.Width() > 0 && sq.Height() > 0)
                    t->Line(sq.left, sq.top, sq.right, sq.bottom);
                t->Line(sq.right, sq.top, sq.left, sq.bottom);
            }
            else if (!Degenerate(sq))
                pDC->Ellipse(&sq);
        }
    }
    else
    {
        // On paper the fill tells the directions apart, as both are black: rising columns are
        // hollow and falling ones filled, whatever the pane's settings say.
        BOOL bSolid = bRising ? (m_pPane != NULL && m_pPane->m_bSolidRiseBars && !bPrinting)
                              : (bPrinting || (m_pPane != NULL && m_pPane->m_bSolidFallBars));
        t->SelectBrush(pDC, bSolid ? nColour : -1);
        if (!Degenerate(rc))
            pDC->Rectangle(&rc);
    }
    // The lines go out here, while this column's pen is still selected; the next column may change
    // its colour.
    t->FlushLines(pDC);
    // Only the column's own tools are undone here; shared ones stay selected for the next column
    // and are restored by DrawPureGraph.
    if (pOwn)
        pOwn->Restore(pDC);
}

void COXGraph::DrawHighlight(CDC* pDC)
{
    if (pDC == NULL)
        return;
    int nLast = m_nLastIndex;
    WORD wCount = (WORD)(m_nLastIndex - m_nFirstIndex + 1 > 0 ? m_nLastIndex - m_nFirstIndex + 1 : 0);
    float* pValues = wCount > 0 ? ReadCache(GetGoodsId(), GetPeriod(), &nLast, &wCount, NULL) : NULL;
    if (pValues == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return;
    int nSaved = pDC->SaveDC();
    pDC->IntersectClipRect(&m_rectGraph);
    // Inverting lets a second drawing of the same marks erase them; the mode is undone by
    // RestoreDC.
    pDC->SetROP2(R2_NOT);
    CPen pen(PS_SOLID, 1, m_crMark);
    CBrush brush(m_crMark);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    float x = (float)m_rectPlot.left;
    for (int i = 0; i < wCount; i++, x += m_fBarWidth)
    {
        // Every third column is marked, starting with the first in view; continue still runs the
        // loop's step, so x keeps pace with the skipped ones.
        if (i % 3 != 0)
            continue;
        // A 5-unit square at the column's start value.
        int y = ValueY(pValues[4 * i]);
        pDC->Rectangle((int)x - 2, y - 2, (int)x + 3, y + 3);
    }
    pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    pDC->RestoreDC(nSaved);
}

int COXGraph::DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused)
{
    if (pDC == NULL || m_nLastIndex < m_nFirstIndex)
        return 0;
    int nLast = m_nLastIndex;
    WORD wCount = (WORD)(m_nLastIndex - m_nFirstIndex + 1);
    float* pValues = ReadCache(GetGoodsId(), GetPeriod(), &nLast, &wCount, NULL);
    if (pValues == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return 0;
    // When fewer columns come back than the range asked for, the range is shortened at its left
    // end: last index 50 with 20 columns gives 31.
    m_nFirstIndex = m_nLastIndex - wCount + 1;
    static int s_nHour = -1;
    // A column is labelled with its end time, the fourth value, which is the time of the last
    // record that extended or opened it.
    return DrawTimeLabels(pDC, wCount, [&](int i) { return (INT32)pValues[4 * i + 3]; }, s_nHour);
}

BOOL COXGraph::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    int nLast = m_nLastIndex;
    WORD wCount = (WORD)(m_nLastIndex - m_nFirstIndex + 1);
    float* pValues = ReadCache(GetGoodsId(), GetPeriod(), &nLast, &wCount, NULL);
    if (pValues == NULL || wCount == 0 || m_fMaxValue == m_fMinValue)
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    float x = (float)m_rectPlot.left;
    for (int i = 0; i < wCount; i++, x += m_fBarWidth)
    {
        const float* g = pValues + 4 * i;
        int nLeft = (int)(x - m_fBarWidth / 2);
        CRect rect(nLeft, ValueY(g[0]), nLeft + (int)m_fBarWidth, ValueY(g[1]));
        rect.NormalizeRect();
        // The unit on each side lets a column without height be hit and makes up for PtInRect
        // leaving out the right and bottom edges. Neighbouring areas can overlap, and then the
        // left column wins because the search stops at the first hit.
        rect.InflateRect(1, 1);
        if (!rect.PtInRect(ptLogical))
            continue;
        CPoint ptScreen;
        if (WantTip(point, s_ptLastTip, &ptScreen))
        {
            CTime t1 = CTime::FromTime32((INT32)g[2]), t2 = CTime::FromTime32((INT32)g[3]);
            CString strText;
            // Below 1440, the minutes of a day, the tip gives day/hour:minute; from there on the
            // time of day is dropped for year/month/day.
            if (m_pPane->m_nPeriod < 1440)
                strText.Format("OX图:\n从%d/%d:%d %.2f\n到%d/%d:%d %.2f", t1.GetDay(), t1.GetHour(), t1.GetMinute(),
                               (double)g[0], t2.GetDay(), t2.GetHour(), t2.GetMinute(), (double)g[1]);
            else
                strText.Format("OX图:\n从%d/%d/%d %.2f\n到%d/%d/%d %.2f", t1.GetYear(), t1.GetMonth(), t1.GetDay(),
                               (double)g[0], t2.GetYear(), t2.GetMonth(), t2.GetDay(), (double)g[1]);
            PutTip(ptScreen, strText, s_ptLastTip);
        }
        // The point is on a column, so the answer is TRUE whether or not a new tip was put up.
        return TRUE;
    }
    return FALSE;
}
