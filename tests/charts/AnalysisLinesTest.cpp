// The chart's analysis lines: the seven figures (exclusive-or drawing, masks,
// handles), the closeness tests, the trend line's clipping, and the per-kind
// lists with the analysis-line store's entries.
#include "ChartTestSupport.h"
#include "GdiTestSupport.h"
#include "NeighbourServices.h"

#include <map>

using namespace charttest;
using testsupport::CDrawingRecorder;
using testsupport::DrawnItem;

namespace
{
const COLORREF kBack = RGB(255, 255, 255);

// Every analysis block made and freed, with its size.
struct BlockCounter
{
    static std::map<void*, size_t>& Live()
    {
        static std::map<void*, size_t> live;
        return live;
    }
    static void* Alloc(size_t n)
    {
        void* p = calloc(1, n == 0 ? 1 : n);
        Live()[p] = n;
        return p;
    }
    static void Free(void* p)
    {
        EXPECT_EQ(Live().count(p), 1u) << "freed twice or never made here";
        Live().erase(p);
        free(p);
    }
};

class BlockCountScope
{
public:
    BlockCountScope()
    {
        BlockCounter::Live().clear();
        ANALYSIS_BLOCK_ALLOCATOR a = {BlockCounter::Alloc, BlockCounter::Free};
        Gf_SetAnalysisBlockAllocator(&a);
    }
    ~BlockCountScope() { Gf_SetAnalysisBlockAllocator(NULL); }
};

struct StoreCall
{
    WORD wGoods;
    int nPeriod, nKind, nIndex;
};
std::vector<StoreCall> g_storeCalls;
BOOL RecordRemove(WORD wGoods, int nPeriod, int nKind, int nIndex)
{
    g_storeCalls.push_back({wGoods, nPeriod, nKind, nIndex});
    return TRUE;
}

AnalysisLineRecord* NewRecord(POINT a, POINT b, POINT c = POINT{0, 0})
{
    AnalysisLineRecord* p = (AnalysisLineRecord*)Gf_AllocAnalysisBlock(sizeof(AnalysisLineRecord));
    p->m_ptScreen[0] = a;
    p->m_ptScreen[1] = b;
    p->m_ptScreen[2] = c;
    return p;
}
AnalysisPoint* NewPoints(int n)
{
    return (AnalysisPoint*)Gf_AllocAnalysisBlock(sizeof(AnalysisPoint) * n);
}
} // namespace

// ---- Pure geometry ------------------------------------------------------------------------------

TEST(AnalysisGeometry, ExtendLineToRect)
{
    // Device units: left 10, top 20, right 110, bottom 220.
    struct Case
    {
        int x1, y1, x2, y2;
        int ex1, ey1, ex2, ey2;
    } cases[] = {
        {30, 50, 60, 50, 10, 50, 110, 50},     // horizontal
        {30, 50, 30, 90, 30, 20, 30, 220},     // vertical
        {30, 50, 40, 60, 10, 30, 110, 130},    // dx, dy same sign, both ends leave through the sides
        {40, 60, 30, 50, 10, 30, 110, 130},    // the same line given backwards
        {30, 150, 40, 140, 10, 170, 110, 70},  // opposite signs
        {50, 50, 51, 60, 47, 20, 67, 220},     // steep: ends beyond top and bottom
        {50, 200, 51, 190, 48, 220, 68, 20},   // steep, opposite signs: end 1 at the bottom
    };
    for (const Case& c : cases)
    {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        CGraph::ExtendLineToRect(x1, y1, x2, y2, 10, 20, 110, 220);
        EXPECT_EQ(x1, c.ex1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(y1, c.ey1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(x2, c.ex2) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(y2, c.ey2) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(AnalysisGeometry, IsNearLine)
{
    struct Case
    {
        int px, py, x1, y1, x2, y2;
        BOOL bUnbounded, bExpected;
    } cases[] = {
        {50, 51, 0, 50, 100, 50, FALSE, TRUE},    // horizontal, 1 off
        {50, 52, 0, 50, 100, 50, FALSE, FALSE},   // 2 off: the grown box excludes its top
        {50, 52, 0, 50, 100, 50, TRUE, TRUE},     // unbounded: within 3
        {50, 53, 0, 50, 100, 50, TRUE, FALSE},    // 3 off
        {51, 10, 50, 0, 50, 100, FALSE, TRUE},    // vertical
        {53, 10, 50, 0, 50, 100, TRUE, FALSE},
        {103, 103, 0, 0, 100, 100, FALSE, FALSE}, // 3 beyond the end on the extension: bounded refuses
        {103, 103, 0, 0, 100, 100, TRUE, TRUE},   // unbounded accepts
        {500, 520, 0, 0, 100, 100, TRUE, FALSE},  // far from the infinite line
        {50, 52, 0, 0, 100, 100, FALSE, TRUE},    // distance 1.41
        {50, 55, 0, 0, 100, 100, FALSE, FALSE},   // distance 3.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGraph::IsNearLine(c.px, c.py, c.x1, c.y1, c.x2, c.y2, c.bUnbounded), c.bExpected)
            << c.px << "," << c.py << " unbounded " << c.bUnbounded;
}

TEST(AnalysisGeometry, IsNearSegment)
{
    struct Case
    {
        int px, py, x1, y1, x2, y2;
        BOOL bExpected;
    } cases[] = {
        {200, 200, 0, 0, 100, 50, FALSE}, // outside the grown box
        {0, 0, 0, 0, 100, 50, TRUE},      // on an end
        {50, 10, 50, 0, 50, 100, TRUE},   // vertical segment
        // k = 0 (slope below 1): step 4 accepts only py = y1 ...
        {40, 0, 0, 0, 100, 50, TRUE},
        // ... and a point on the true line is left to step 5 (k1 = 0, k2 = 0): accepted there
        {40, 20, 0, 0, 100, 50, TRUE},
        // k = 2: yl = 2 * 10 = 20, band 14..26
        {10, 25, 0, 0, 50, 100, TRUE},
        {10, 40, 0, 0, 50, 100, FALSE}, // outside the band, k1 = 4 and k2 = 1 both far from 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGraph::IsNearSegment(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.bExpected) << c.px << "," << c.py;
}

namespace
{
// The one-bar stepping of the trend line's clipping, as a reference for ordinary slopes.
void StepClip(float fMax, float fMin, AnalysisPoint* p)
{
    float s = (p[1].m_fValue - p[0].m_fValue) / (float)(p[1].m_nPosition - p[0].m_nPosition);
    bool bBelow2 = p[1].m_fValue < fMin, bAbove2 = p[1].m_fValue > fMax;
    auto Bring = [&](AnalysisPoint& q) {
        if (q.m_fValue < fMin && s > 0)
            while (q.m_fValue < fMin) { q.m_nPosition++; q.m_fValue += s; }
        else if (q.m_fValue < fMin && s < 0)
            while (q.m_fValue < fMin) { q.m_nPosition--; q.m_fValue -= s; }
        else if (q.m_fValue > fMax && s > 0)
            while (q.m_fValue > fMax) { q.m_nPosition--; q.m_fValue -= s; }
        else if (q.m_fValue > fMax && s < 0)
            while (q.m_fValue > fMax) { q.m_nPosition++; q.m_fValue += s; }
    };
    Bring(p[0]);
    Bring(p[1]);
    float a1 = p[0].m_fValue, a2 = p[1].m_fValue, m = (fMax + fMin) / 2;
    if ((bBelow2 || bAbove2) && ((s > 0 && a2 - a1 < s) || (s < 0 && a1 - a2 < -s)))
    {
        if (bBelow2)
            while (p[1].m_fValue < m) { p[1].m_nPosition += s > 0 ? 1 : -1; p[1].m_fValue += s > 0 ? s : -s; }
        else if (s < 0)
            while (p[1].m_fValue > m) { p[1].m_nPosition++; p[1].m_fValue += s; }
        else
            while (p[0].m_fValue > m) { p[0].m_nPosition--; p[0].m_fValue -= s; }
    }
}
} // namespace

TEST(AnalysisGeometry, ClipTrendLine)
{
    CGraph g;
    g.m_fMaxGraphValue = 200.0f;
    g.m_fMinGraphValue = 100.0f;
    struct Case
    {
        float a1;
        int b1;
        float a2;
        int b2;
    } cases[] = {
        {90.3f, -50, 150.0f, -10},  // point 1 below, rising
        {150.0f, -50, 91.7f, -10},  // point 2 below, falling
        {210.2f, -50, 150.0f, -10}, // point 1 above, falling
        {150.0f, -50, 213.1f, -10}, // point 2 above, rising
        {95.0f, -10, 150.0f, -50},  // point 1 below, positions backwards
        {205.0f, -50, 207.5f, -49}, // both above within one step: from the maximum to the middle
        {93.0f, -30, 97.0f, -29},   // both below, rising, shrunk: point 2 goes on to the middle
        {207.0f, -30, 204.0f, -29}, // both above, falling, shrunk: point 2 goes on to the middle
    };
    for (const Case& c : cases)
    {
        AnalysisPoint in[2], out[2], ref[2];
        in[0].m_fValue = c.a1;
        in[0].m_nPosition = c.b1;
        in[1].m_fValue = c.a2;
        in[1].m_nPosition = c.b2;
        ref[0] = in[0];
        ref[1] = in[1];
        StepClip(200.0f, 100.0f, ref);
        g.ClipTrendLine(out, in);
        for (int i = 0; i < 2; i++)
        {
            EXPECT_EQ(out[i].m_nPosition, ref[i].m_nPosition) << c.a1 << " " << c.a2 << " point " << i;
            EXPECT_NEAR(out[i].m_fValue, ref[i].m_fValue, 0.01f) << c.a1 << " " << c.a2 << " point " << i;
        }
    }
    // The case of the edge cases: both above within one step ends between the maximum and the middle.
    AnalysisPoint in[2], out[2];
    in[0].m_fValue = 205.0f;
    in[0].m_nPosition = -50;
    in[1].m_fValue = 207.5f;
    in[1].m_nPosition = -49;
    g.ClipTrendLine(out, in);
    EXPECT_LE(out[0].m_fValue, 150.0f);
    EXPECT_GT(out[0].m_fValue, 147.0f);
    EXPECT_LE(out[1].m_fValue, 200.0f);
    EXPECT_GT(out[1].m_fValue, 197.0f);
}

TEST(AnalysisGeometry, ClipTrendLineTinySlopeAndOneBar)
{
    CGraph g;
    g.m_fMaxGraphValue = 10000.5f;
    g.m_fMinGraphValue = 9000.0f;
    // A slope of 1e-7 per bar at values near 10,000: below the float resolution.
    AnalysisPoint in[2], out[2];
    in[0].m_fValue = 10001.0f;
    in[0].m_nPosition = -1000000;
    in[1].m_fValue = 10001.0f + 0.1f;
    in[1].m_nPosition = 0;
    g.ClipTrendLine(out, in); // returns at once; stepping one bar at a time never ends
    EXPECT_LE(out[0].m_nPosition, in[0].m_nPosition);
    EXPECT_GE(out[0].m_nPosition, INT_MIN);
    // Two points on one bar: unchanged.
    in[1].m_nPosition = in[0].m_nPosition;
    in[1].m_fValue = 5.0f;
    g.ClipTrendLine(out, in);
    EXPECT_EQ(out[0].m_fValue, in[0].m_fValue);
    EXPECT_EQ(out[1].m_fValue, in[1].m_fValue);
    EXPECT_EQ(out[1].m_nPosition, in[1].m_nPosition);
}

// ---- Figures ------------------------------------------------------------------------------------

class AnalysisFigureTest : public ChartFixture
{
protected:
    CTestGraph* m_pGraph = nullptr;
    void SetUp() override
    {
        ChartFixture::SetUp();
        m_pGraph = AddGraph(CRect(0, 400, 600, 0));
        m_pGraph->m_rectPlot = CRect(10, 390, 590, 10);
        m_pGraph->m_fMaxGraphValue = 200.0f;
        m_pGraph->m_fMinGraphValue = 100.0f;
        m_pGraph->m_nFirstIndex = -100;
        m_pGraph->m_nLastIndex = -1;
        m_pGraph->m_fBarWidth = 5.8f;
        m_pGraph->m_crBack = kBack;
        m_pGraph->m_crMark = RGB(0, 0x7F, 0x7F);
    }
    // Calls a figure routine on a prepared device context.
    int Figure(CDC* pDC, int nKind, const POINT* pts, int nHighlight, BOOL bDraw, CPoint ptHit = CPoint(0, 0),
               BOOL bInside = TRUE)
    {
        CRect rc = m_pGraph->m_rectPlot;
        switch (nKind)
        {
        case 1: return m_pGraph->DrawTrendLine(pDC, pts, rc, nHighlight, ptHit, bDraw, bInside);
        case 2: return m_pGraph->DrawParallelLines(pDC, pts, rc, nHighlight, ptHit, bDraw);
        case 4: return m_pGraph->DrawGannFan(pDC, pts, rc, nHighlight, ptHit, bDraw);
        case 8: return m_pGraph->DrawGoldenSection(pDC, pts, rc, FALSE, nHighlight, ptHit, bDraw);
        case 16: return m_pGraph->DrawSpeedLines(pDC, pts, rc, nHighlight, ptHit, bDraw);
        case 32: return m_pGraph->DrawCycleLines(pDC, pts, rc, nHighlight, ptHit, bDraw);
        }
        return m_pGraph->DrawReservedLine(pDC, pts, rc, nHighlight, ptHit, bDraw);
    }
    std::vector<DrawnItem> RecordFigure(int nKind, const POINT* pts, int nHighlight = 0, BOOL bLabels = FALSE)
    {
        CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        m_pPane->PrepareDC(&dc);
        if (nKind == 8)
            m_pGraph->DrawGoldenSection(&dc, pts, m_pGraph->m_rectPlot, bLabels, nHighlight, CPoint(0, 0), TRUE);
        else
            Figure(&dc, nKind, pts, nHighlight, TRUE);
        dc.Detach();
        return recorder.End();
    }
    static size_t Lines(const std::vector<DrawnItem>& items)
    {
        size_t n = 0;
        for (const DrawnItem& item : items)
            n += item.kind == DrawnItem::line;
        return n;
    }
};

TEST_F(AnalysisFigureTest, EachFigureDrawnTwiceLeavesThePictureAndShowsItsMask)
{
    struct Case
    {
        int nKind;
        POINT pts[3];
        BOOL bInside;
        COLORREF crMask;
        const char* pszName;
    } cases[] = {
        {1, {{50, 100}, {300, 250}}, TRUE, RGB(255, 0, 0), "trend inside"},
        {1, {{50, 100}, {300, 250}}, FALSE, RGB(0, 0, 255), "trend outside"},
        {2, {{50, 100}, {300, 250}, {100, 300}}, TRUE, RGB(0, 0, 255), "parallel"},
        {4, {{50, 100}, {200, 250}}, TRUE, RGB(255, 255, 0), "gann"},
        {8, {{50, 100}, {300, 300}, {60, 200}}, TRUE, RGB(255, 0, 255), "golden"},
        {16, {{50, 100}, {300, 250}}, TRUE, RGB(0, 255, 255), "speed"},
        {32, {{50, 100}, {10 + (int)(5.8f * 80), 250}}, TRUE, RGB(0, 255, 0), "cycle"},
    };
    for (const Case& c : cases)
    {
        for (int nHighlight = 0; nHighlight < 2; nHighlight++)
        {
            CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
            CDC* pDC = &canvas.m_dc;
            m_pPane->PrepareDC(pDC);
            std::vector<DWORD> before = canvas.Snapshot();
            for (CRect& r : m_pPane->m_rcLineHandle)
                r.SetRect(1, 1, 1, 1);
            CRect rc = m_pGraph->m_rectPlot;
            CPoint ptHit(0, 0);
            if (c.nKind == 1)
                m_pGraph->DrawTrendLine(pDC, c.pts, rc, nHighlight, ptHit, TRUE, c.bInside);
            else
                Figure(pDC, c.nKind, c.pts, nHighlight, TRUE);
            EXPECT_NE(canvas.Snapshot(), before) << c.pszName;
            EXPECT_GT(canvas.CountNot(kBack), 0) << c.pszName;
            // Every changed pixel of the lines is the mask (handles are m_crMark).
            int nMask = 0, nMark = 0, nOther = 0;
            for (int y = 0; y < kClientHeight; y++)
                for (int x = 0; x < kClientWidth; x++)
                {
                    COLORREF cr = canvas.Pixel(x, y);
                    if (cr == kBack)
                        continue;
                    if (cr == c.crMask)
                        nMask++;
                    else if (cr == m_pGraph->m_crMark)
                        nMark++;
                    else
                        nOther++;
                }
            EXPECT_GT(nMask, 0) << c.pszName;
            if (!nHighlight)
            {
                EXPECT_EQ(nOther, 0) << c.pszName; // handles over lines mix the two colours
            }
            if (nHighlight)
            {
                EXPECT_GT(nMark, 0) << c.pszName;
                // The handle of the first point (the cycle lines': of the second) lands in the pane.
                POINT ptHandle = c.nKind == 32 ? c.pts[1] : c.pts[0];
                CRect r = m_pPane->m_rcLineHandle[0];
                r.NormalizeRect();
                EXPECT_EQ(r, CRect(ptHandle.x - 3, ptHandle.y - 3, ptHandle.x + 3, ptHandle.y + 3)) << c.pszName;
                // A handle pixel away from the lines is the mark colour.
                CPoint ptDevice(ptHandle.x - 2, ptHandle.y + 2);
                pDC->LPtoDP(&ptDevice);
                EXPECT_EQ(canvas.Pixel(ptDevice.x, ptDevice.y), m_pGraph->m_crMark) << c.pszName;
                if (c.nKind == 32)
                {
                    EXPECT_TRUE(m_pPane->m_rcLineHandle[1].IsRectEmpty());
                }
                else
                {
                    EXPECT_NE(m_pPane->m_rcLineHandle[1], CRect(1, 1, 1, 1)) << c.pszName;
                }
            }
            else
            {
                EXPECT_EQ(nMark, 0) << c.pszName;
            }
            if (c.nKind == 1)
                m_pGraph->DrawTrendLine(pDC, c.pts, rc, nHighlight, ptHit, TRUE, c.bInside);
            else
                Figure(pDC, c.nKind, c.pts, nHighlight, TRUE);
            EXPECT_EQ(canvas.Snapshot(), before) << c.pszName << " highlight " << nHighlight;
        }
    }
}

TEST_F(AnalysisFigureTest, HitTestsFindTheFigureLines)
{
    CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
    CDC* pDC = &canvas.m_dc;
    m_pPane->PrepareDC(pDC);
    auto Device = [&](int x, int y) {
        CPoint pt(x, y);
        pDC->LPtoDP(&pt);
        return pt;
    };
    POINT trend[2] = {{100, 100}, {200, 200}};
    // On the stretched extension (beyond the given points), and away from it.
    EXPECT_EQ(Figure(pDC, 1, trend, 0, FALSE, Device(300, 301)), 1);
    EXPECT_EQ(Figure(pDC, 1, trend, 0, FALSE, Device(300, 320)), 0);
    POINT golden[3] = {{50, 100}, {50, 300}, {60, 200}};
    EXPECT_EQ(Figure(pDC, 8, golden, 0, FALSE, Device(400, 201)), 1); // the 0.5 level at 200
    EXPECT_EQ(Figure(pDC, 8, golden, 0, FALSE, Device(400, 160)), 0);
    POINT cycle[2] = {{50, 100}, {10 + (int)(5.8f * 80), 250}};
    EXPECT_EQ(Figure(pDC, 32, cycle, 0, FALSE, Device(10 + (int)(5.8f * 80), 30)), 1);
    EXPECT_EQ(Figure(pDC, 64, cycle, 0, FALSE, Device(10 + (int)(5.8f * 80), 30)), 0);
    EXPECT_EQ(canvas.CountNot(kBack), 0); // hit tests draw nothing
}

TEST_F(AnalysisFigureTest, GannFanWidthParallelDistanceSpeedAndCycleLimits)
{
    POINT gann7[2] = {{100, 200}, {106, 100}};
    EXPECT_EQ(Lines(RecordFigure(4, gann7)), 0u);
    POINT gann8[2] = {{100, 200}, {107, 100}};
    EXPECT_EQ(Lines(RecordFigure(4, gann8)), 11u); // nine rays and the two axis lines
    POINT gannLeft[2] = {{100, 200}, {50, 100}};
    EXPECT_EQ(Lines(RecordFigure(4, gannLeft)), 0u);

    POINT parallelNear[3] = {{100, 100}, {300, 103}, {150, 109}};
    EXPECT_EQ(Lines(RecordFigure(2, parallelNear)), 0u); // within 9 units of the first line
    POINT parallelApart[3] = {{100, 100}, {300, 103}, {150, 110}};
    EXPECT_EQ(Lines(RecordFigure(2, parallelApart)), 2u);
    POINT parallelSame[3] = {{100, 100}, {100, 100}, {150, 200}};
    EXPECT_EQ(Lines(RecordFigure(2, parallelSame)), 0u);
    // A shallow slanted pair: the parallel runs through the third point.
    POINT parallel[3] = {{100, 100}, {300, 150}, {200, 200}};
    std::vector<DrawnItem> items = RecordFigure(2, parallel);
    ASSERT_EQ(Lines(items), 2u);
    const DrawnItem* pSecond = nullptr;
    for (const DrawnItem& item : items)
        if (item.kind == DrawnItem::line)
            pSecond = &item;
    ASSERT_NE(pSecond, nullptr);
    // The line through (200, 200) with slope 1/4: y at x = 200 is 200.
    POINT a = pSecond->points[0], b = pSecond->points[1];
    ASSERT_NE(a.x, b.x);
    double y = a.y + (double)(b.y - a.y) * (200 - a.x) / (b.x - a.x);
    EXPECT_NEAR(y, 200.0, 2.0);
    EXPECT_NEAR((double)(b.y - a.y) / (b.x - a.x), 0.25, 0.02);

    POINT speedBack[2] = {{300, 100}, {100, 200}};
    EXPECT_EQ(Lines(RecordFigure(16, speedBack)), 0u);
    POINT speed[2] = {{100, 100}, {300, 200}};
    EXPECT_EQ(Lines(RecordFigure(16, speed)), 3u);

    // Cycle lines: a start 4 records before the newest draws nothing, 5 draws 0, 1, 3, 5 and the one past the edge.
    m_pGraph->m_nFirstIndex = -20;
    m_pGraph->m_fBarWidth = 29.0f;
    auto XOf = [&](int nPosition) { return 10 + (int)((nPosition + 20) * 29.0f); };
    POINT cycle4[2] = {{0, 100}, {XOf(-5), 100}};
    EXPECT_EQ(Lines(RecordFigure(32, cycle4)), 0u);
    POINT cycle5[2] = {{0, 100}, {XOf(-6), 100}};
    items = RecordFigure(32, cycle5);
    std::vector<int> xs;
    for (const DrawnItem& item : items)
        if (item.kind == DrawnItem::line)
            xs.push_back(item.points[0].x);
    EXPECT_EQ(xs, (std::vector<int>{XOf(-6), XOf(-5), XOf(-3), XOf(-1), XOf(2)}));
    m_pGraph->m_fBarWidth = 0.0f;
    EXPECT_EQ(Lines(RecordFigure(32, cycle5)), 0u);
}

TEST_F(AnalysisFigureTest, GoldenSectionLabels)
{
    // Values: y = 10 + (v - 100) * 3.8 on the plot 10..390 for 100..200.
    m_pGraph->m_wDecimals = 2;
    m_pPane->m_wGoodsId = 0xFFFF;
    auto YOf = [](float v) { return 10 + (int)((v - 100.0f) * 3.8f + 0.5f); };
    POINT pts[3] = {{50, YOf(110.0f)}, {300, YOf(120.0f)}, {60, YOf(115.0f)}};
    CDrawingRecorder recorder;
    CDC dc;
    dc.Attach(recorder.Begin());
    m_pPane->PrepareDC(&dc);
    m_pGraph->m_nGoldenLabelWidth = -1;
    m_pGraph->DrawGoldenSection(&dc, pts, m_pGraph->m_rectPlot, TRUE, 0, CPoint(0, 0), TRUE);
    CSize widest(0, 0);
    CFont* pOldFont = dc.SelectObject(m_pPane->GetStyleFont(2));
    for (const char* psz : {"0.00", "19.10", "38.20", "50.00", "61.80", "80.90", "100.00"})
    {
        CSize size = dc.GetTextExtent(psz, (int)strlen(psz));
        if (size.cx > widest.cx)
            widest = size;
    }
    dc.SelectObject(pOldFont);
    dc.Detach();
    recorder.End();
    std::vector<std::string> texts = recorder.Texts();
    ASSERT_EQ(texts.size(), 14u);
    const char* percents[7] = {"0.00", "19.10", "38.20", "50.00", "61.80", "80.90", "100.00"};
    for (int i = 0; i < 7; i++)
    {
        EXPECT_EQ(texts[2 * i], percents[i]);
        // The price at the level's height: within one unit of the screen's resolution.
        double fExpected = 110.0 + 10.0 * atof(percents[i]) / 100.0;
        EXPECT_NEAR(atof(texts[2 * i + 1].c_str()), fExpected, 0.3) << texts[2 * i + 1];
        EXPECT_NE(texts[2 * i + 1].find('.'), std::string::npos);
        EXPECT_EQ(texts[2 * i + 1].size() - texts[2 * i + 1].find('.'), 3u); // two decimals
    }
    EXPECT_EQ(m_pGraph->m_nGoldenLabelWidth, widest.cx);
    const DrawnItem* pText = recorder.FindText("50.00");
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->crText, (kBack ^ 0xFF00FF) & 0xFFFFFF);
}

// Each level's labels stand on the level's line: the percentage at the left,
// the price at the right, on the text line that ends at the level.
TEST_F(AnalysisFigureTest, GoldenSectionLabelsStandOnTheirLevels)
{
    const COLORREF crBack = RGB(0, 0, 0);
    const COLORREF crLabel = RGB(255, 0, 255); // the background combined with the mask
    m_pGraph->m_crBack = crBack;
    m_pGraph->m_wDecimals = 2;
    m_pPane->m_wGoodsId = 0xFFFF;
    // From near the plot's bottom to near its top: the levels lie far apart.
    POINT pts[3] = {{50, 20}, {300, 380}, {60, 200}};
    CDibCanvas canvas(kClientWidth, kClientHeight, crBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    m_pGraph->DrawGoldenSection(&canvas.m_dc, pts, m_pGraph->m_rectPlot, TRUE, 0, CPoint(0, 0), TRUE);
    CFont* pOldFont = canvas.m_dc.SelectObject(m_pPane->GetStyleFont(2));
    const CSize size = canvas.m_dc.GetTextExtent("100.00", 6);
    canvas.m_dc.SelectObject(pOldFont);
    CRect plot = m_pGraph->m_rectPlot;
    canvas.m_dc.LPtoDP(&plot);
    plot.NormalizeRect();
    // The level lines: rows drawn across the whole plot.
    std::vector<int> lines;
    for (int y = plot.top; y < plot.bottom; y++)
        if (canvas.CountColor(crLabel, CRect(plot.left, y, plot.right, y + 1)) >= plot.Width() - 2)
            lines.push_back(y);
    ASSERT_EQ(lines.size(), 7u);
    for (int y : lines)
    {
        SCOPED_TRACE(y);
        const CRect left(plot.left + 5, 0, plot.left + 5 + size.cx, 0), right(plot.right - size.cx, 0, plot.right, 0);
        for (const CRect& column : {left, right})
        {
            // Ink: pixels off the background (smoothed text draws its edges in
            // blends of the label's colour).
            auto Ink = [&](const CRect& area) { return area.Width() * area.Height() - canvas.CountColor(crBack, area); };
            const int nAbove = Ink(CRect(column.left, y - size.cy, column.right, y));
            const int nBelow = Ink(CRect(column.left, y + 1, column.right, y + 1 + size.cy));
            EXPECT_GT(nAbove, 10) << "no label on the line ending at the level, column " << column.left;
            EXPECT_EQ(nBelow, 0) << "label pixels under the level, column " << column.left;
        }
    }
}

// ---- Lists --------------------------------------------------------------------------------------

class AnalysisListTest : public AnalysisFigureTest
{
protected:
    void SetUp() override
    {
        AnalysisFigureTest::SetUp();
        g_storeCalls.clear();
        m_oldRemove = g_NeighbourServices.pfnRemoveAnalysisLine;
        g_NeighbourServices.pfnRemoveAnalysisLine = RecordRemove;
    }
    void TearDown() override
    {
        g_NeighbourServices.pfnRemoveAnalysisLine = m_oldRemove;
        AnalysisFigureTest::TearDown();
    }
    BOOL (*m_oldRemove)(WORD, int, int, int) = nullptr;
    // A line put into the lists as the pane does: record, then points.
    void PutLine(int nKind, POINT a, POINT b, POINT c = POINT{0, 0})
    {
        m_pGraph->AddAnalysisRecord(NewRecord(a, b, c), nKind);
        int k = Gf_BitFlagToIndex(nKind);
        m_pGraph->m_arrLinePoints[k].Add(NewPoints(3));
        m_pGraph->m_arrLineFlags[k].Add(0);
        m_pGraph->m_dwLineKinds |= nKind;
    }
};

TEST_F(AnalysisListTest, SelectAndEraseTakeTheLowerKindThenTheLowerIndex)
{
    BlockCountScope counter;
    PutLine(16, {100, 100}, {200, 200});      // speed lines through the point
    PutLine(1, {50, 300}, {150, 100});        // trend line 0 away from the point
    PutLine(1, {100, 100}, {200, 200});       // trend line 1 through the point
    PutLine(1, {100, 100}, {200, 196});       // trend line 2 through the point
    CPoint pt(150, 150);
    EXPECT_TRUE(m_pGraph->SelectAnalysisLineAt(pt));
    EXPECT_EQ(m_pGraph->GetCurrentLineKind(), 1);
    EXPECT_EQ(m_pGraph->GetCurrentLineIndex(), 1);
    EXPECT_EQ(m_pGraph->GetCurrentLine(), m_pGraph->m_arrLineRecords[0][1]);
    EXPECT_EQ(m_pGraph->m_arrLineFlags[0][1], 1);
    EXPECT_EQ(m_pGraph->m_arrLineFlags[0][2], 0);
    EXPECT_EQ(m_pGraph->m_arrLineFlags[4][0], 0);
    void* pErased = m_pGraph->m_arrLineRecords[0][1];
    EXPECT_TRUE(m_pGraph->EraseAnalysisLineAt(pt));
    EXPECT_EQ(BlockCounter::Live().count(pErased), 0u);
    ASSERT_EQ(g_storeCalls.size(), 1u);
    EXPECT_EQ(g_storeCalls[0].wGoods, 7);
    EXPECT_EQ(g_storeCalls[0].nPeriod, 1440);
    EXPECT_EQ(g_storeCalls[0].nKind, 1);
    EXPECT_EQ(g_storeCalls[0].nIndex, 1);
    EXPECT_EQ(m_pGraph->m_arrLineRecords[0].GetSize(), 2);
    EXPECT_EQ(m_pGraph->GetCurrentLine(), nullptr);
    EXPECT_EQ(m_pGraph->GetCurrentLineKind(), 0xFF);
    EXPECT_EQ(m_pGraph->GetCurrentLineIndex(), -1);
    // Nothing under a far point.
    EXPECT_FALSE(m_pGraph->SelectAnalysisLineAt(CPoint(580, 20)));
    EXPECT_FALSE(m_pGraph->EraseAnalysisLineAt(CPoint(580, 20)));
    EXPECT_EQ(g_storeCalls.size(), 1u);
    m_pGraph->RemoveAllLines();
    EXPECT_TRUE(BlockCounter::Live().empty());
}

TEST_F(AnalysisListTest, TheExactFirstPointErasesAndTheKindBitGoesWithTheLastLine)
{
    BlockCountScope counter;
    PutLine(4, {100, 200}, {103, 198}); // a Gann fan too small to draw: its routine answers 0
    CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    CPoint hit(100, 200);
    canvas.m_dc.LPtoDP(&hit);
    EXPECT_EQ(Figure(&canvas.m_dc, 4, (const POINT*)m_pGraph->m_arrLineRecords[2][0], 0, FALSE, hit), 0);
    EXPECT_FALSE(m_pGraph->EraseAnalysisLineAt(CPoint(101, 200)));
    EXPECT_TRUE(m_pGraph->EraseAnalysisLineAt(CPoint(100, 200)));
    EXPECT_EQ(m_pGraph->m_dwLineKinds & 4, 0u);
    ASSERT_EQ(g_storeCalls.size(), 1u);
    EXPECT_EQ(g_storeCalls[0].nKind, 4);
    EXPECT_EQ(g_storeCalls[0].nIndex, 0);
    EXPECT_TRUE(BlockCounter::Live().empty());
    // Without the store's entry the chart still removes the line.
    g_NeighbourServices.pfnRemoveAnalysisLine = nullptr;
    PutLine(1, {100, 100}, {200, 200});
    EXPECT_TRUE(m_pGraph->EraseAnalysisLineAt(CPoint(100, 100)));
    EXPECT_EQ(m_pGraph->m_arrLineRecords[0].GetSize(), 0);
    EXPECT_EQ(g_storeCalls.size(), 1u);
}

TEST_F(AnalysisListTest, RefusedBlocksAreFreedAndKindsAreSingleBits)
{
    BlockCountScope counter;
    for (int nKind : {0, 3, 5, 128, -1})
    {
        m_pGraph->AddAnalysisRecord(NewRecord({1, 1}, {2, 2}), nKind);
        m_pGraph->AddAnalysisLine(NewPoints(3), nKind);
        m_pGraph->SetAnalysisRecord(NewRecord({1, 1}, {2, 2}), nKind, 0);
        m_pGraph->SetAnalysisLine(NewPoints(3), nKind, 0);
        m_pGraph->RemoveAnalysisLines(nKind);
        EXPECT_TRUE(BlockCounter::Live().empty()) << nKind;
    }
    for (int k = 0; k < ANALYSIS_KIND_COUNT; k++)
        EXPECT_EQ(m_pGraph->m_arrLineRecords[k].GetSize(), 0);
    // A bad index: refused and freed; a good one replaces and frees the old block.
    PutLine(2, {100, 100}, {300, 150}, {200, 200});
    m_pGraph->SetAnalysisRecord(NewRecord({1, 1}, {2, 2}), 2, 1);
    m_pGraph->SetAnalysisLine(NewPoints(3), 2, 1);
    m_pGraph->SetAnalysisLine(NewPoints(3), 2, -1);
    EXPECT_EQ(BlockCounter::Live().size(), 2u);
    void* pOld = m_pGraph->m_arrLineRecords[1][0];
    AnalysisLineRecord* pNew = NewRecord({1, 1}, {2, 2});
    m_pGraph->SetAnalysisRecord(pNew, 2, 0);
    EXPECT_EQ(BlockCounter::Live().count(pOld), 0u);
    EXPECT_EQ(m_pGraph->m_arrLineRecords[1][0], pNew);
    m_pGraph->SetAnalysisLine(NewPoints(3), 2, 0);
    EXPECT_EQ(m_pGraph->GetCurrentLineIndex(), 0);
    EXPECT_EQ(BlockCounter::Live().size(), 2u);
    m_pGraph->RemoveAnalysisLines(2);
    EXPECT_TRUE(BlockCounter::Live().empty());
    EXPECT_EQ(m_pGraph->m_dwLineKinds, 0u);
    EXPECT_EQ(Gf_IndexToBitFlag(6), 64);
    EXPECT_EQ(Gf_IndexToBitFlag(7), 0);
    EXPECT_EQ(Gf_IndexToBitFlag(-1), 0);
    EXPECT_EQ(Gf_GetAnalysisPointCount(8), 3);
    EXPECT_EQ(Gf_GetAnalysisPointCount(3), 0);
}

TEST_F(AnalysisListTest, TakingOverReplacesTheLinesWithSixteenByteAnchors)
{
    BlockCountScope counter;
    // Lines the chart read from a page file.
    PutLine(1, {1, 1}, {2, 2});
    PutLine(1, {3, 3}, {4, 4});
    // The store's lists: two trend lines with anchor blocks of three points, one golden section.
    CPtrArray points[ANALYSIS_KIND_COUNT], records[ANALYSIS_KIND_COUNT];
    CWordArray flags[ANALYSIS_KIND_COUNT];
    std::vector<void*> source;
    for (int i = 0; i < 2; i++)
    {
        AnalysisPoint* p = NewPoints(3);
        p[0].m_fValue = 150.0f + i;
        p[0].m_nPosition = 1700000000 + i;
        points[0].Add(p);
        flags[0].Add(0);
        AnalysisLineRecord* r = NewRecord({10 * i, 10}, {20, 20});
        r->m_points[0].m_fValue = 120.0f + i;
        records[0].Add(r);
        source.push_back(p);
        source.push_back(r);
    }
    points[3].Add(NewPoints(3));
    flags[3].Add(0);
    records[3].Add(NewRecord({5, 5}, {6, 6}, {7, 7}));
    source.push_back(points[3][0]);
    source.push_back(records[3][0]);
    m_pGraph->m_byCurLineKind = 1;
    m_pGraph->m_nCurLine = 1;
    m_pGraph->SetAnalysisLines(points, flags, records);
    EXPECT_EQ(m_pGraph->m_arrLineRecords[0].GetSize(), 2); // not 4: the page-file lines went
    EXPECT_EQ(m_pGraph->m_arrLineRecords[3].GetSize(), 1);
    EXPECT_EQ(m_pGraph->m_dwLineKinds, 1u | 8u);
    EXPECT_EQ(m_pGraph->GetCurrentLine(), nullptr);
    for (int i = 0; i < 2; i++)
    {
        void* pAnchor = m_pGraph->m_arrLinePoints[0][i];
        EXPECT_NE(pAnchor, points[0][i]);
        ASSERT_EQ(BlockCounter::Live().count(pAnchor), 1u);
        EXPECT_EQ(BlockCounter::Live()[pAnchor], 16u);
        EXPECT_EQ(((AnalysisPoint*)pAnchor)->m_nPosition, 1700000000 + i);
        EXPECT_EQ(((AnalysisLineRecord*)m_pGraph->m_arrLineRecords[0][i])->m_points[0].m_fValue, 120.0f + i);
        EXPECT_EQ(BlockCounter::Live()[m_pGraph->m_arrLineRecords[0][i]], 72u);
    }
    // Erasing the chart's line 1 tells the store index 1: the same line there.
    AnalysisLineRecord* pSecond = (AnalysisLineRecord*)m_pGraph->m_arrLineRecords[0][1];
    EXPECT_TRUE(m_pGraph->EraseAnalysisLineAt(CPoint(pSecond->m_ptScreen[0])));
    ASSERT_EQ(g_storeCalls.size(), 1u);
    EXPECT_EQ(g_storeCalls[0].nIndex, 1);
    for (void* p : source)
        Gf_FreeAnalysisBlock(p);
    m_pGraph->RemoveAllLines();
    EXPECT_TRUE(BlockCounter::Live().empty());
}

TEST_F(AnalysisListTest, AddAnalysisLineStoresBarTimesAndDrawsTheRecord)
{
    BlockCountScope counter;
    AnalysisLineRecord* pRecord = NewRecord({0, 0}, {0, 0});
    pRecord->m_points[0].m_fValue = 150.0f;
    pRecord->m_points[0].m_nPosition = -60;
    pRecord->m_points[1].m_fValue = 180.0f;
    pRecord->m_points[1].m_nPosition = -10;
    m_pGraph->AddAnalysisRecord(pRecord, 1);
    EXPECT_EQ(m_pGraph->GetCurrentLineKind(), 1);
    AnalysisPoint* pPoints = NewPoints(2);
    pPoints[0] = pRecord->m_points[0];
    pPoints[1] = pRecord->m_points[1];
    m_pGraph->AddAnalysisLine(pPoints, 1);
    EXPECT_EQ(pPoints[0].m_nPosition, m_bars[m_bars.size() - 60].m_time);
    EXPECT_EQ(pPoints[1].m_nPosition, m_bars[m_bars.size() - 10].m_time);
    EXPECT_EQ(m_pGraph->GetCurrentLineIndex(), 0);
    EXPECT_EQ(m_pGraph->m_arrLineFlags[0][0], 1);
    EXPECT_NE(m_pGraph->m_dwLineKinds & 1, 0u);
    // The drawing wrote the record's screen points from its values (positions stay bar indexes).
    POINT expected[2];
    m_pGraph->ValueToY(pRecord->m_points, expected, 2, 3);
    EXPECT_EQ(pRecord->m_ptScreen[0].x, expected[0].x);
    EXPECT_EQ(pRecord->m_ptScreen[1].y, expected[1].y);
    EXPECT_EQ(pRecord->m_points[0].m_nPosition, -60);
}

TEST_F(AnalysisListTest, TrendLinesAcrossTheRangeAreNotDrawnAndClippedOnesAreBlue)
{
    // One end below the minimum, the other above the maximum: no drawing, old screen points kept.
    AnalysisLineRecord* pRecord = NewRecord({11, 22}, {33, 44});
    pRecord->m_points[0].m_fValue = 50.0f;
    pRecord->m_points[0].m_nPosition = -80;
    pRecord->m_points[1].m_fValue = 250.0f;
    pRecord->m_points[1].m_nPosition = -20;
    m_pGraph->AddAnalysisRecord(pRecord, 1);
    m_pGraph->m_arrLinePoints[0].Add(NewPoints(2));
    m_pGraph->m_arrLineFlags[0].Add(0);
    CDibCanvas canvas(kClientWidth, kClientHeight, kBack);
    m_pPane->PrepareDC(&canvas.m_dc);
    m_pGraph->DrawAnalysisLine(&canvas.m_dc, 1, 0, 0);
    EXPECT_EQ(canvas.CountNot(kBack), 0);
    EXPECT_EQ(pRecord->m_ptScreen[0].x, 11);
    EXPECT_EQ(pRecord->m_ptScreen[1].y, 44);
    // One end above: drawn from a clipped copy in the outside colour; the values stay.
    pRecord->m_points[0].m_fValue = 150.0f;
    m_pGraph->DrawAnalysisLine(&canvas.m_dc, 1, 0, 0);
    EXPECT_GT(canvas.CountNot(kBack), 0);
    EXPECT_EQ(pRecord->m_points[1].m_fValue, 250.0f);
    for (int y = 0; y < kClientHeight; y++)
        for (int x = 0; x < kClientWidth; x++)
        {
            if (canvas.Pixel(x, y) != kBack)
            {
                ASSERT_EQ(canvas.Pixel(x, y), RGB(0, 0, 255));
            }
        }
    // Two points on one bar, across the range: a vertical line from its stored points.
    canvas.Clear(kBack);
    pRecord->m_points[0].m_fValue = 50.0f;
    pRecord->m_points[1].m_nPosition = -80;
    m_pGraph->DrawAnalysisLine(&canvas.m_dc, 1, 0, 0);
    CRect bounds;
    EXPECT_GT(canvas.CountNot(kBack, &bounds), 0);
    EXPECT_LE(bounds.Width(), 1);
}

// Lines drawn on the pane window: taking a kind off restores the pixels under
// it and leaves the other kinds drawn.
class AnalysisWindowTest : public AnalysisListTest
{
protected:
    CGraphPane* NewPane() override { return new CUnpaintedPane; }
    // A line of the kind from (position, value) to (position, value), in the lists.
    void PutValueLine(int nKind, int nPos1, float f1, int nPos2, float f2)
    {
        AnalysisLineRecord* pRecord = NewRecord({0, 0}, {0, 0});
        pRecord->m_points[0].m_nPosition = nPos1;
        pRecord->m_points[0].m_fValue = f1;
        pRecord->m_points[1].m_nPosition = nPos2;
        pRecord->m_points[1].m_fValue = f2;
        m_pGraph->AddAnalysisRecord(pRecord, nKind);
        int k = Gf_BitFlagToIndex(nKind);
        m_pGraph->m_arrLinePoints[k].Add(NewPoints(2));
        m_pGraph->m_arrLineFlags[k].Add(0);
        m_pGraph->m_dwLineKinds |= nKind;
    }
    void DrawOnWindow(int nKind)
    {
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        int k = Gf_BitFlagToIndex(nKind);
        for (INT_PTR i = 0; i < m_pGraph->m_arrLineRecords[k].GetSize(); i++)
            m_pGraph->DrawAnalysisLine(&dc, nKind, (int)i, 0);
    }
};

TEST_F(AnalysisWindowTest, RemovingAKindRestoresThePixelsUnderItsLines)
{
    ShowOnTopWithFocus();
    {
        CClientDC dc(m_pPane);
        dc.FillSolidRect(0, 0, kClientWidth, kClientHeight, kBack);
    }
    PutValueLine(16, -80, 120.0f, -20, 180.0f); // speed lines
    DrawOnWindow(16);
    const std::vector<DWORD> speedOnly = WindowPixels();
    PutValueLine(1, -90, 130.0f, -10, 190.0f); // two trend lines, one crossing the speed lines
    PutValueLine(1, -70, 170.0f, -30, 110.0f);
    DrawOnWindow(1);
    const std::vector<DWORD> withTrends = WindowPixels();
    size_t nChanged = 0;
    for (size_t i = 0; i < withTrends.size(); i++)
        nChanged += withTrends[i] != speedOnly[i];
    ASSERT_GT(nChanged, 100u); // the trend lines are on the screen

    m_pGraph->RemoveAnalysisLines(1);
    EXPECT_TRUE(WindowPixels() == speedOnly);
    EXPECT_EQ(m_pGraph->m_dwLineKinds & 1, 0u);
    EXPECT_EQ(m_pGraph->m_arrLineRecords[0].GetSize(), 0);
    EXPECT_NE(m_pGraph->m_dwLineKinds & 16, 0u);
    // A kind without lines: nothing drawn, nothing changed.
    m_pGraph->RemoveAnalysisLines(1);
    m_pGraph->RemoveAnalysisLines(4);
    EXPECT_TRUE(WindowPixels() == speedOnly);
    m_pGraph->RemoveAnalysisLines(16);
    CDibCanvas background(kClientWidth, kClientHeight, kBack);
    EXPECT_TRUE(WindowPixels() == background.Snapshot());
}
