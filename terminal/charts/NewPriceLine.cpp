// CNewPriceLine: the line computation, the range, the boxes, the time axis,
// the tip and the marks.
#include "NewPriceLine.h"

#include "GraphPane.h"
#include "PeriodRecord.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

// Turns closes into a row of trend lines and draws each as a box one bar wide. CalcCacheValues has
// CalcRecord build the lines as PriceLine entries for the value cache. Drawing, time axis, tip and
// highlight then fetch the visible part through LinesInView, so first and last index count lines
// and not records. The fetch can move m_nLastIndex, which the callers share. The break list is
// working memory of CalcRecord alone and is rebuilt on each computation.
IMPLEMENT_SERIAL(CNewPriceLine, CGraphChild, 0)

CPoint CNewPriceLine::s_ptLastTip(0, 0);

namespace
{
const char kNewPriceLineName[] = "新价线";

// Holds N to 1..100: 0 gives 1, 250 gives 100. It is applied on loading and again before each
// computation, because m_nBreakLines is a public member that can change in between.
int ClampBreakLines(int n)
{
    return n < 1 ? 1 : (n > CNewPriceLine::MAX_BREAK_LINES ? CNewPriceLine::MAX_BREAK_LINES : n);
}
} // namespace

void CNewPriceLine::InitNewPriceLine()
{
    m_fSetting = 0.1f;
    m_pBreakList = NULL;
    m_nBreakLines = 3;
    // Must equal the number of 4-byte values in a PriceLine (end, start, time), since the cached
    // values are cast to that struct.
    m_byValuesPerBar = 3;
    m_nMenuId = 237;
    m_bRecalcRange = 1;
    m_wGraphType = GRAPH_NEW_PRICE_LINE;
}

// DECLARE_SERIAL needs a constructor without arguments; an object read from an archive starts here
// with N = 3 and gets its stored values in Serialize.
CNewPriceLine::CNewPriceLine()
{
    InitNewPriceLine();
}

CNewPriceLine::CNewPriceLine(const CRect& rect, CGraphPane* pPane) : CGraphChild(rect, pPane)
{
    InitNewPriceLine();
    m_wLookback = 1;
}

CNewPriceLine::~CNewPriceLine()
{
    delete[] m_pBreakList;
    m_pBreakList = NULL;
}

void CNewPriceLine::Serialize(CArchive& ar)
{
    CGraphChild::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << (INT32)m_nBreakLines;
        ar << m_fSetting;
    }
    else
    {
        INT32 n = 0;
        ar >> n;
        ar >> m_fSetting;
        // The break list holds N entries: a damaged N would write outside it.
        m_nBreakLines = ClampBreakLines(n);
        delete[] m_pBreakList;
        m_pBreakList = NULL;
        // The lines in the cache were computed with the former N, so loading asks for a rebuild.
        m_bRefill = 1;
    }
}

COLORREF CNewPriceLine::GetTitleColor()
{
    return m_crUp;
}

CString CNewPriceLine::GetGraphName()
{
    return kNewPriceLineName;
}

int CNewPriceLine::OnRealTimeData(int nRecordType, void* pData, WORD wGoodsId)
{
    return 0;
}

int CNewPriceLine::OnRealTimeData2(int nRecordType, void* pData, WORD wGoodsId)
{
    return 0;
}

// ---- The lines --------------------------------------------------------------------------------------

DWORD CNewPriceLine::CalcCacheValues(void* pRecords, float* pOut, int nCount, int nPeriod, size_t nCapacity)
{
    memcpy(m_nSavedRunning, m_nRunning, sizeof(m_nRunning));
    // CalcRecord has no capacity parameter, so the limit travels in this member. It goes back to
    // the default afterwards, which then holds for a direct call of CalcRecord.
    m_nOutCapacity = nCapacity;
    int nBytes = 0;
    CalcRecord(pRecords, pOut, nPeriod, &nBytes, 0, nCount);
    m_nOutCapacity = GRAPH_VALUE_BUF_SIZE;
    m_bRefill = 0;
    return (DWORD)nBytes;
}

void CNewPriceLine::CalcRecord(void* pRecords, float* pOut, int nPeriod, int* pnIndex, int nIndex, int nCount)
{
    if (pnIndex != NULL)
        *pnIndex = 0;
    if (pRecords == NULL || pOut == NULL || nCount <= 0)
        return;
    const int d = nCount;
    const float div = (float)Gf_PowerOfTen(GetDecimals());
    // The price adjustment below changes records in place, so it works on a copy and the caller's
    // history keeps its stored prices.
    std::vector<CPeriodRecord> records((const CPeriodRecord*)pRecords, (const CPeriodRecord*)pRecords + d);
    if (m_pPane != NULL && m_pPane->m_byPowerMode != 0)
        AdjustPowerData(records.data(), (WORD)(d > 0xFFFF ? 0xFFFF : d), CTime::FromTime32(records.front().m_time),
                        CTime::FromTime32(records.back().m_time));
    CGraphChild::CalcRecord(records.data(), pOut, nPeriod, pnIndex, 0, d);
    // The base call received the same counter; it is cleared again so that a return without lines
    // reports 0 bytes.
    if (pnIndex != NULL)
        *pnIndex = 0;
    // A line runs from one close to another, so a single record gives none.
    if (d < 2)
        return;
    m_nBreakLines = ClampBreakLines(m_nBreakLines);
    const int N = m_nBreakLines;
    // N may have changed since the list was allocated. The allocated size is kept separately for
    // this test, as AddLine writes up to N entries.
    if (m_pBreakList != NULL && m_nBreakListSize != N)
    {
        delete[] m_pBreakList;
        m_pBreakList = NULL;
    }
    if (m_pBreakList == NULL)
    {
        m_pBreakList = new BreakLine[N];
        m_nBreakListSize = N;
    }
    memset(m_pBreakList, 0, N * sizeof(BreakLine));
    int A = 0;

    std::vector<PriceLine> lines;
    BOOL bStarted = FALSE, bRising = TRUE;
    float L = 0.0f, H = 0.0f, G = 0.0f;
    // Appends a line to the last N of the trend, dropping the oldest when the list is full, and
    // also to the full output. G becomes the end of the newest line. The start is passed by value,
    // so callers may hand in G itself.
    auto AddLine = [&](float fStart, float c, INT32 nTime) {
        if (A < N)
            m_pBreakList[A++] = {c, fStart};
        else
        {
            memmove(m_pBreakList, m_pBreakList + 1, (N - 1) * sizeof(BreakLine));
            m_pBreakList[N - 1] = {c, fStart};
        }
        // The turning price is the start of the oldest line held. With N = 3 and closes 10, 11,
        // 12, 13 it is 10; a close of 14 pushes out the first line and raises it to 11. bRising
        // must therefore be set before AddLine is called.
        if (bRising)
            L = m_pBreakList[0].fStart;
        else
            H = m_pBreakList[0].fStart;
        lines.push_back({c, fStart, nTime});
        G = c;
    };
    for (int i = 1; i < d; i++)
    {
        // A step needs two valid neighbours, so one invalid record drops its own step and that of
        // the record after it.
        if (records[i].m_byInvalid || records[i - 1].m_byInvalid)
            continue;
        const float c = records[i].m_nClose / div;
        if (!bStarted)
        {
            bStarted = TRUE;
            const float p = records[i - 1].m_nClose / div;
            // Equal first closes count as rising and give a flat line.
            bRising = c >= p;
            if (bRising)
                L = p;
            else
                H = p;
            G = p;
            AddLine(G, c, records[i].m_time);
            continue;
        }
        if (bRising)
        {
            // An equal close also adds a line, a flat one. A close below G but not below L adds
            // nothing and leaves the trend as it is.
            if (c >= G)
                AddLine(G, c, records[i].m_time);
            else if (c < L)
            {
                // The turning line begins where the last line began, not where it ended: after
                // closes 10 to 14 with N = 3, a close of 10.9 gives a falling line from 13 to
                // 10.9. The start has to be read before A is reset, which empties the list for the
                // new trend.
                const float fStart = m_pBreakList[A - 1].fStart;
                A = 0;
                bRising = FALSE;
                AddLine(fStart, c, records[i].m_time);
            }
        }
        else
        {
            if (c <= G)
                AddLine(G, c, records[i].m_time);
            else if (c > H)
            {
                const float fStart = m_pBreakList[A - 1].fStart;
                A = 0;
                bRising = TRUE;
                AddLine(fStart, c, records[i].m_time);
            }
        }
    }
    // Only what the output holds, the newest lines.
    size_t nFit = m_nOutCapacity / 3;
    // Three floats make a line: room for 10 floats holds 3 lines, so of 5 lines the first 2 are
    // left out and 36 bytes are reported.
    size_t nFirst = lines.size() > nFit ? lines.size() - nFit : 0;
    size_t nWritten = lines.size() - nFirst;
    if (nWritten > 0)
        memcpy(pOut, lines.data() + nFirst, nWritten * sizeof(PriceLine));
    if (pnIndex != NULL)
        *pnIndex = (int)(nWritten * sizeof(PriceLine));
}

// ---- Range and drawing ------------------------------------------------------------------------------

void CNewPriceLine::ReadData(void* pRecords, WORD wCount, int nPeriod, float* pfMax, float* pfMin)
{
    ReadCachedRange(wCount, nPeriod, (int)sizeof(PriceLine), TRUE, pfMax, pfMin);
}

// The count comes from the inclusive index range, limited to what a WORD holds. Without a pane the
// count can be non-zero while the result is NULL, so callers test the pointer first.
const PriceLine* CNewPriceLine::LinesInView(WORD* pwCount)
{
    int n = m_nLastIndex - m_nFirstIndex + 1;
    *pwCount = (WORD)(n > 0 ? (n > 0xFFFF ? 0xFFFF : n) : 0);
    if (*pwCount == 0 || m_pPane == NULL)
        return NULL;
    // The member itself is passed, so a last index corrected by the cache stays corrected for
    // later calls.
    float* pValues = ReadValueWindow(m_pPane->m_wGoodsId, m_pPane->m_nPeriod, &m_nLastIndex, pwCount);
    return pValues != NULL && *pwCount > 0 ? (const PriceLine*)pValues : NULL;
}

void CNewPriceLine::DrawPureGraph(CRect* pRect, CDC* pDC)
{
    if (pDC == NULL || pRect == NULL)
        return;
    WORD wCount = 0;
    const PriceLine* pLines = LinesInView(&wCount);
    // Equal maximum and minimum leave no price scale to draw on; a single line is not drawn
    // either.
    if (pLines == NULL || wCount <= 1 || m_fMaxValue == m_fMinValue)
        return;
    int nSaved = pDC->SaveDC();
    CRect rectClip = *pRect;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    const BOOL bPrinting = pDC->IsPrinting();
    const BOOL bSolidRise = m_pPane != NULL && m_pPane->m_bSolidRiseBars;
    const BOOL bSolidFall = m_pPane != NULL && m_pPane->m_bSolidFallBars;
    CPen penRise(PS_SOLID, 0, bPrinting ? RGB(0, 0, 0) : m_crUp);
    CBrush brushRise(m_crUp);
    CPen penFall(PS_SOLID, 1, bPrinting ? RGB(0, 0, 0) : m_crDown);
    CBrush brushFall(bPrinting ? RGB(0, 0, 0) : m_crDown);
    CPen* pOldPen = pDC->SelectObject(&penRise);
    CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
    float x = (float)m_rectPlot.left;
    const float hw = BarHalfWidth();
    BOOL bRising = TRUE;
    for (int i = 0; i < wCount; i++, x += m_fBarWidth)
    {
        const PriceLine& line = pLines[i];
        // A flat line keeps the direction of the line before it; a flat first line counts as
        // rising.
        if (line.fEnd < line.fStart)
            bRising = FALSE;
        else if (line.fEnd > line.fStart)
            bRising = TRUE;
        const int yEnd = ValueY(line.fEnd), yStart = ValueY(line.fStart);
        const int left = (int)(x - hw);
        const CRect box(left + 1, yEnd, left + (int)m_fBarWidth, yStart);
        const BOOL bFlat = yEnd == yStart || box.left == box.right;
        if (bRising)
        {
            pDC->SelectObject(&penRise);
            if (bSolidRise && !bPrinting)
                pDC->SelectObject(&brushRise);
            else
                pDC->SelectStockObject(NULL_BRUSH);
        }
        else
        {
            pDC->SelectObject(&penFall);
            if (bSolidFall || bPrinting)
                pDC->SelectObject(&brushFall);
            else
                pDC->SelectStockObject(NULL_BRUSH);
        }
        // A box without height or width is drawn as a plain stroke, so flat lines remain visible.
        if (bFlat)
        {
            POINT points[2] = {{box.left, yEnd}, {box.right, yStart}};
            pDC->Polyline(points, 2);
        }
        else if (!bRising || (abs(box.right - box.left) > 1 && abs(yEnd - yStart) > 1))
            pDC->Rectangle(&box);
        else
        {
            // A rising box only one unit wide or high is drawn as its two vertical edges; falling
            // boxes go through Rectangle at that size too.
            POINT leftEdge[2] = {{box.left, yEnd}, {box.left, yStart}};
            POINT rightEdge[2] = {{box.right, yEnd}, {box.right, yStart}};
            pDC->Polyline(leftEdge, 2);
            pDC->Polyline(rightEdge, 2);
        }
    }
    // The local pens and brushes must be out of the DC before their destructors delete them.
    pDC->SelectObject(pOldPen);
    if (pOldBrush != NULL)
        pDC->SelectObject(pOldBrush);
    pDC->RestoreDC(nSaved);
}

int CNewPriceLine::DrawTimeAxis(CDC* pDC, void* pRecords, int nUnused)
{
    // The last hour shown stays from one call to the next.
    static int s_nLastHour = -1;
    if (pDC == NULL)
        return 0;
    WORD wCount = 0;
    const PriceLine* pLines = LinesInView(&wCount);
    if (pLines == NULL || m_fMaxValue == m_fMinValue)
        return 0;
    // The cache may return fewer lines than asked for, so the first index follows the count: last
    // index 99 with 40 lines gives 60.
    m_nFirstIndex = m_nLastIndex - wCount + 1;
    return DrawTimeLabels(pDC, wCount, [&](int i) { return pLines[i].time; }, s_nLastHour);
}

BOOL CNewPriceLine::ShowTip(CPoint point)
{
    if (m_nLastIndex < m_nFirstIndex || m_pPane == NULL)
        return FALSE;
    WORD wCount = 0;
    const PriceLine* pLines = LinesInView(&wCount);
    if (pLines == NULL || wCount < 2 || m_fMaxValue == m_fMinValue)
        return FALSE;
    CPoint ptLogical;
    if (!PaneToLogical(point, &ptLogical))
        return FALSE;
    const float hw = BarHalfWidth();
    float x = (float)m_rectPlot.left;
    for (int i = 0; i < wCount; i++, x += m_fBarWidth)
    {
        const int left = (int)(x - hw);
        // PtInRect needs ordered corners and leaves out the right and bottom edges. Hence the box
        // is one unit wider than the drawn one and is normalized, and a flat line is given some
        // height to be hit.
        CRect box(left + 1, ValueY(pLines[i].fEnd), left + (int)m_fBarWidth + 1, ValueY(pLines[i].fStart));
        box.NormalizeRect();
        if (box.top == box.bottom)
            box.InflateRect(0, 1);
        if (!box.PtInRect(ptLogical))
            continue;
        CPoint ptScreen;
        if (WantTip(point, s_ptLastTip, &ptScreen))
        {
            POINT pt = {ptLogical.x, ptLogical.y};
            AnalysisPoint value;
            // The price in the tip is converted from the pointer's height inside the box, not
            // taken from the line's end.
            YToValue(&pt, &value, 1, 0);
            PutTip(ptScreen, FormatTipText(pLines[i].time, value.m_fValue), s_ptLastTip);
        }
        // TRUE means the point lies on a line, even when no new tip was wanted.
        return TRUE;
    }
    return FALSE;
}

CString CNewPriceLine::FormatTipText(INT32 nTime, float fPrice)
{
    CTime t = CTime::FromTime32(nTime);
    CString strText;
    // Month and day are padded with a space to two places, so March prints as " 3".
    strText.Format("新价线:%4d年%2d月%2d日 价%.2f", t.GetYear(), t.GetMonth(), t.GetDay(), (double)fPrice);
    return strText;
}

void CNewPriceLine::DrawHighlight(CDC* pDC)
{
    if (pDC == NULL)
        return;
    WORD wCount = 0;
    const PriceLine* pLines = LinesInView(&wCount);
    if (pLines == NULL || wCount < 2 || m_fMaxValue == m_fMinValue)
        return;
    int nSaved = pDC->SaveDC();
    // R2_NOT inverts what is already there, so drawing the same marks a second time removes them.
    // It is set after SaveDC so that RestoreDC brings back the former mode.
    pDC->SetROP2(R2_NOT);
    CRect rectClip = m_rectGraph;
    rectClip.NormalizeRect();
    pDC->IntersectClipRect(&rectClip);
    CBrush brush(m_crMark);
    CPen pen(PS_SOLID, 1, m_crMark);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    CPen* pOldPen = pDC->SelectObject(&pen);
    for (int i = 0; i < wCount; i += 3)
    {
        // The position is multiplied out from the index because the loop skips two lines at each
        // step.
        const int x = (int)(m_rectPlot.left + i * m_fBarWidth);
        const int y = ValueY(pLines[i].fEnd);
        pDC->Rectangle(x - 2, y - 2, x + 2, y + 2);
    }
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
    pDC->RestoreDC(nSaved);
}
