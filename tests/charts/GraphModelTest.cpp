// The chart base's model: construction, owner settings and the page-file form
// (golden bytes built by hand, the old line layout by the page's chart
// version, damaged counts).
#include "ChartTestSupport.h"

#include "Page.h"
#include "Pane.h"

using namespace charttest;

namespace
{
// The fixed part of a graph (198 bytes without lines and overlays) for the
// values that DistinctGraph sets, up to the overlays.
void DistinctHead(Bytes& b)
{
    // The calls follow the order of the stored fields, not that of the class. They add up to 2 +
    // 32 + 4 + 12 + 72 + 20 + 2 + 8 + 2 + 4 + 1 = 159 bytes, the number the offsets in the tests
    // below are built on.
    b.U16(0x0102);
    for (unsigned v : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
        b.U32(v); // time axis, value axis, vertical grid, horizontal grid, frame, name, sides
    b.U32(0x11223344);                   // persisted word
    // 0xFFFFFFF7 is -9 as 32 bits, so a negative parameter is covered too.
    b.U32(21).U32(22).U32(0xFFFFFFF7);   // calculation parameters
    for (unsigned v = 0x31; v <= 0x36; v++)
        b.U32(v); // line colours
    for (unsigned v = 41; v <= 46; v++)
        b.U32(v); // line styles
    for (unsigned v = 51; v <= 56; v++)
        b.U32(v); // reserved
    b.U32(61).U32(62).U32(63).U32(64).U32(65); // up, down, flat, value axis, time axis
    b.U8(0x66).U8(0x67);                      // solid
    b.U32(0x68).U32(0x69);                    // mark colour, legend
    b.U8(2).U8(0xFD);                         // scale mode, overlay index -3
    b.U32(0x6A);                              // background
    b.U8(0x7B);                               // same-scale low byte
}

// Gives neighbouring fields different values, so two fields swapped or stored in the wrong width
// show up in the byte comparison. A change here needs the same change in DistinctHead.
void DistinctGraph(CGraph& g)
{
    g.m_wGraphType = 0x0102;
    g.m_bShowTimeAxis = 3;
    g.m_bShowValueAxis = 4;
    g.m_bShowVGrid = 5;
    g.m_bShowHGrid = 6;
    g.m_bShowFrame = 7;
    g.m_bShowName = 8;
    g.m_bValueAxisRight = 9;
    g.m_bNameRight = 10;
    g.m_dwPersisted = 0x11223344;
    g.m_nCalcParams[0] = 21;
    g.m_nCalcParams[1] = 22;
    g.m_nCalcParams[2] = -9;
    for (int i = 0; i < 6; i++)
    {
        g.m_crLine[i] = 0x31 + i;
        g.m_nLineStyle[i] = 41 + i;
        g.m_nReserved[i] = 51 + i;
    }
    g.m_crUp = 61;
    g.m_crDown = 62;
    g.m_crFlat = 63;
    g.m_crValueAxis = 64;
    g.m_crTimeAxis = 65;
    g.m_bSolidUp = 0x66;
    g.m_bSolidDown = 0x67;
    g.m_crMark = 0x68;
    g.m_bShowLegend = 0x69;
    g.m_byScaleMode = 2;
    g.m_chOverlayIndex = -3;
    g.m_crBack = 0x6A;
    // Only the low byte 0x7B reaches the file; the upper bytes are set to prove that they are
    // dropped.
    g.m_bSameScaleOverlay = 0x1234567B;
}

// Points with values 1.5, 2.5, 3.5 at positions -10, -11, -12. TrendLineBytes copies the whole
// structure, so the fields left alone here take part in the byte comparison as well.
AnalysisLineRecord TrendRecord()
{
    AnalysisLineRecord record;
    record.m_ptScreen[0] = POINT{10, 20};
    record.m_ptScreen[1] = POINT{30, 40};
    record.m_ptScreen[2] = POINT{50, 60};
    for (int p = 0; p < 3; p++)
    {
        record.m_points[p].m_fValue = 1.5f + p;
        record.m_points[p].m_nPosition = -10 - p;
    }
    return record;
}

// One line of kind 0 takes one entry at the same index in each of the three arrays, so they must
// grow together. The anchor comes from new[] and the record from plain new; code that frees them
// has to use the matching form.
void AddTrendLine(CGraph& g)
{
    AnalysisPoint* pAnchor = new AnalysisPoint[1];
    pAnchor[0].m_fValue = 12.5f;
    pAnchor[0].m_nPosition = 1700000000;
    g.m_arrLinePoints[0].Add(pAnchor);
    g.m_arrLineFlags[0].Add(1);
    g.m_arrLineRecords[0].Add(new AnalysisLineRecord(TrendRecord()));
    g.m_dwLineKinds = 1;
    g.m_nCurLine = 0;
    // The current kind is a bit, not an array index: 1 stands for kind 0, as in the mask
    // m_dwLineKinds.
    g.m_byCurLineKind = 1;
}

// The full layout of one line: anchor 16 bytes, flag 2 and record 72, together the 90 bytes that
// the size check in TrendLineAndOverlay adds.
void TrendLineBytes(Bytes& b)
{
    b.F32(12.5f).U32(1700000000).U32(0).U32(0); // anchor
    b.U16(1);                                   // flag
    AnalysisLineRecord record = TrendRecord();
    b.Raw(&record, sizeof(record));
}

// A page stream with one pane of the class that reads a graph, its chart
// version given; the stream ends after the pane (the page then reports the end
// of the data: only what the pane read matters).
class CLinesPane : public CPane
{
    DECLARE_SERIAL(CLinesPane)
public:
    CLinesPane() : CPane(184) {}
    // Static, because the page creates the pane itself and a test has no pointer to it; the copies
    // outlive both pane and graph.
    static std::vector<AnalysisLineRecord> s_lines;
    static std::vector<AnalysisPoint> s_anchors;
    // Serves loading only: it reads without asking for the archive's direction. If ReadObject
    // throws, the lists are not cleared and still hold the result of the read before.
    void Serialize(CArchive& ar) override
    {
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CGraph));
        std::unique_ptr<CGraph> pGraph((CGraph*)pObject);
        s_lines.clear();
        s_anchors.clear();
        for (INT_PTR i = 0; pGraph && i < pGraph->m_arrLineRecords[0].GetSize(); i++)
        {
            // Copied by value, since the graph and its lines go away with pGraph at the end of
            // this method.
            s_lines.push_back(*(AnalysisLineRecord*)pGraph->m_arrLineRecords[0][i]);
            s_anchors.push_back(*(AnalysisPoint*)pGraph->m_arrLinePoints[0][i]);
        }
    }
};
// Registers the class by name, which lets the archive create the pane from the text "CLinesPane"
// that PageWithGraph passes on; the two names must stay equal.
IMPLEMENT_SERIAL(CLinesPane, CPane, 0)
std::vector<AnalysisLineRecord> CLinesPane::s_lines;
std::vector<AnalysisPoint> CLinesPane::s_anchors;

std::vector<unsigned char> PageWithGraph(const char* pszVersion, const Bytes& graph)
{
    return PageWithPane(pszVersion, "CLinesPane", graph);
}

void ReadPage(const std::vector<unsigned char>& bytes)
{
    ReadPageBytes(bytes);
}
} // namespace

TEST(GraphModel, ConstructorsStartAsTheTableSays)
{
    CGraph g;
    EXPECT_EQ(g.m_pPane, nullptr);
    EXPECT_EQ(g.m_wDecimals, 0x7FFF);
    EXPECT_EQ(g.m_nCurLine, -1);
    EXPECT_EQ(g.m_byCurLineKind, 0xFF);
    EXPECT_EQ(g.m_chOverlayIndex, -1);
    EXPECT_EQ(g.m_bShowPeriodTitle, 1);
    EXPECT_EQ(g.m_bShowLegend, 1);
    EXPECT_EQ(g.m_bShowFrame, 1);
    EXPECT_EQ(g.m_bShowName, 1);
    EXPECT_EQ(g.m_bShowTimeAxis, 0);
    EXPECT_EQ(g.m_wPowerGoodsId, 0xFFFF);
    EXPECT_EQ(g.m_rectPeriodTitle, CRect(0, 0, 1, 1));
    EXPECT_EQ(g.m_byScaleMode, SCALE_LINEAR);
    EXPECT_EQ(g.m_crMark, 0xFFu);
    EXPECT_EQ(g.m_nMarkIndex, -1);
    EXPECT_EQ(g.m_fMaxValue, 0.0f);
    // The minimum starts far above the maximum of 0: an inverted range that holds no value yet.
    EXPECT_EQ(g.m_fMinValue, 3.4028233e32f);
    EXPECT_EQ(g.m_nFirstIndex, 0);
    // Records are counted back from the newest, which is -1.
    EXPECT_EQ(g.m_nLastIndex, -1);
    EXPECT_EQ(g.m_bFollowNewest, 1);
    EXPECT_EQ(g.GetGoodsId(), 0xFFFF);
    EXPECT_EQ(g.GetTitleColor(), 0xFFFFFFu);
    int nLength = 0;
    EXPECT_STREQ(g.GetLegendText(&nLength), "   ");
    EXPECT_EQ(nLength, 3);
}

// The overlay's own goods id counts only for a price chart type together with an overlay index of
// 0 or more. Otherwise the id comes from elsewhere, and without a pane that gives 0xFFFF, although
// 55 is set in each case.
TEST(GraphModel, GoodsIdOfOverlaysByType)
{
    struct Case
    {
        WORD wType;
        signed char chIndex;
        WORD wExpected;
    } cases[] = {{GRAPH_KLINE, 0, 55},  {GRAPH_CLOSE_PRICE, 1, 55}, {GRAPH_BAR, 0, 55}, {GRAPH_TOWER, 2, 55},
                 {GRAPH_VOLUME, 0, 0xFFFF}, {GRAPH_KLINE, -1, 0xFFFF}};
    for (const Case& c : cases)
    {
        CGraph g;
        g.m_wGraphType = c.wType;
        g.m_chOverlayIndex = c.chIndex;
        g.m_wOverlayGoodsId = 55;
        // The cast makes the index print as a number; a signed char would be written as a
        // character.
        EXPECT_EQ(g.GetGoodsId(), c.wExpected) << c.wType << "/" << (int)c.chIndex;
    }
}

TEST(GraphModel, TypeNamesAndClasses)
{
    EXPECT_STREQ(Gf_GetGraphTypeName(GRAPH_VOLUME), "成交量");
    EXPECT_STREQ(Gf_GetGraphTypeName(GRAPH_PRICE_DIVIDE), "除价图");
    // An unknown type gives an empty string, not a null pointer.
    EXPECT_STREQ(Gf_GetGraphTypeName(999), "");
    EXPECT_EQ(Gf_GetGraphClassOfType(GRAPH_TICK), 2);
    EXPECT_EQ(Gf_GetGraphClassOfType(GRAPH_KLINE), 0);
    EXPECT_EQ(Gf_GetGraphClassOfType(144), 1);
    EXPECT_EQ(Gf_GetGraphClassOfType(GRAPH_TWO_WAY_VOLUME), 0);
}

TEST(GraphSerial, DistinctFieldsAre198BytesAfterTheClassRecord)
{
    CGraph g;
    DistinctGraph(g);
    Bytes expected;
    expected.Class("CGraph");
    DistinctHead(expected);
    expected.U16(0);        // no overlays
    expected.U32(0);        // kind mask
    // Each of the seven kinds writes its count, even when the mask is 0.
    for (int k = 0; k < 7; k++)
        expected.U32(0);    // no lines
    expected.U32(0xFFFFFFFF).U8(0xFF); // no current line
    std::vector<unsigned char> bytes = Store(&g);
    // The 12 bytes in front are the class record: new-class tag, schema and name length at 2 bytes
    // each, then the 6 letters of "CGraph".
    EXPECT_EQ(bytes.size(), 12u + 198u);
    EXPECT_EQ(bytes, expected.v);

    std::unique_ptr<CGraph> pRead((CGraph*)Load(bytes));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_wGraphType, 0x0102);
    EXPECT_EQ(pRead->m_bNameRight, 10);
    EXPECT_EQ(pRead->m_nCalcParams[2], -9);
    EXPECT_EQ(pRead->m_nLineStyle[5], 46);
    EXPECT_EQ(pRead->m_bSolidDown, 0x67);
    EXPECT_EQ(pRead->m_chOverlayIndex, -3);
    EXPECT_EQ(pRead->m_bSameScaleOverlay, 0x7B); // the other bytes as constructed (0)
    EXPECT_EQ(pRead->m_crBack, 0x6Au);
    EXPECT_EQ(Store(pRead.get()), bytes);
}

TEST(GraphSerial, TrendLineAndOverlay)
{
    CGraph g;
    DistinctGraph(g);
    AddTrendLine(g);
    CGraph* pOverlay = new CGraph;
    g.AddOverlay(pOverlay);

    Bytes expected;
    expected.Class("CGraph");
    DistinctHead(expected);
    // 0x8001 is the class flag 0x8000 plus index 1, the place CGraph took in the archive's table
    // when the outer graph was written. The overlay therefore costs 2 bytes and not 12 before its
    // body.
    expected.U16(1).U16(0x8001); // one overlay: the class seen before
    {
        CGraph plain;
        std::vector<unsigned char> overlay = Store(&plain);
        // Skips the class record of the separately stored graph, since the tag above stands in its
        // place.
        expected.Raw(overlay.data() + 12, overlay.size() - 12);
    }
    expected.U32(1).U32(1);
    TrendLineBytes(expected);
    for (int k = 1; k < 7; k++)
        expected.U32(0);
    expected.U32(0).U8(1);
    std::vector<unsigned char> bytes = Store(&g);
    EXPECT_EQ(bytes.size(), 12u + 198u + 90u + 2u + 198u);
    EXPECT_EQ(bytes, expected.v);

    // Counted before the load and compared after the inner block, where the read graph has been
    // destroyed together with its overlay and line.
    long long nBefore = testsupport::LiveBlockCount();
    {
        std::unique_ptr<CGraph> pRead((CGraph*)Load(bytes));
        ASSERT_NE(pRead, nullptr);
        ASSERT_EQ(pRead->GetOverlayCount(), 1);
        EXPECT_TRUE(pRead->GetOverlay(0)->IsKindOf(RUNTIME_CLASS(CGraph)));
        ASSERT_EQ(pRead->m_arrLineRecords[0].GetSize(), 1);
        AnalysisLineRecord record = *(AnalysisLineRecord*)pRead->m_arrLineRecords[0][0];
        EXPECT_EQ(record.m_ptScreen[2].y, 60);
        EXPECT_EQ(record.m_points[1].m_nPosition, -11);
        EXPECT_EQ(pRead->m_nCurLine, 0);
        EXPECT_EQ(pRead->m_byCurLineKind, 1);
        // The window after a good load: the newest records, no legend.
        EXPECT_EQ(pRead->m_nFirstIndex, 0);
        EXPECT_EQ(pRead->m_nLastIndex, -1);
        EXPECT_EQ(pRead->m_bFollowNewest, 1);
        EXPECT_TRUE(pRead->m_rectLegend.IsRectNull());
        EXPECT_EQ(Store(pRead.get()), bytes);
    }
    EXPECT_EQ(testsupport::LiveBlockCount(), nBefore);
}

// The same kind of line is read under two page versions: "0000" takes 58 bytes a line and "0001"
// already takes 90. Reading with the wrong size would shift every field after the first anchor.
TEST(GraphSerial, PageVersionChoosesTheLineLayout)
{
    // Old layout (58 bytes a line) under "0000".
    Bytes oldGraph;
    oldGraph.Class("CGraph");
    {
        CGraph g;
        std::vector<unsigned char> plain = Store(&g);
        // Head up to and with the kind mask.
        oldGraph.Raw(plain.data() + 12, 159 + 2);
    }
    oldGraph.U32(1);               // kind mask
    oldGraph.U32(1);               // one trend line
    // The old anchor is 8 bytes, value and position, against 16 in the full layout. With the flag
    // 2, the screen points 24 and three value and position pairs 24, a line comes to 58.
    oldGraph.F32(7.25f).U32(-3);   // anchor value, position
    oldGraph.U16(1);               // flag
    oldGraph.U32(1).U32(2).U32(3).U32(4).U32(5).U32(6);
    oldGraph.F32(1.5f).U32(-20).F32(2.5f).U32(-21).F32(3.5f).U32(-22);
    for (int k = 1; k < 7; k++)
        oldGraph.U32(0);
    oldGraph.U32(0).U8(1);
    ASSERT_EQ(oldGraph.v.size(), 12u + 198u + 58u);

    ReadPage(PageWithGraph("0000", oldGraph));
    ASSERT_EQ(CLinesPane::s_lines.size(), 1u);
    EXPECT_EQ(CLinesPane::s_anchors[0].m_fValue, 7.25f);
    EXPECT_EQ(CLinesPane::s_anchors[0].m_nPosition, -3);
    EXPECT_EQ(CLinesPane::s_lines[0].m_ptScreen[2].y, 6);
    EXPECT_EQ(CLinesPane::s_lines[0].m_points[2].m_fValue, 3.5f);
    EXPECT_EQ(CLinesPane::s_lines[0].m_points[0].m_nPosition, -20);
    // The old layout has no time field, so the reader has to leave 0 there.
    EXPECT_EQ(CLinesPane::s_lines[0].m_points[0].m_time, 0);

    // The full layout under "0001".
    CGraph g;
    AddTrendLine(g);
    Bytes fullGraph;
    std::vector<unsigned char> stored = Store(&g);
    fullGraph.v = stored;
    ReadPage(PageWithGraph("0001", fullGraph));
    ASSERT_EQ(CLinesPane::s_lines.size(), 1u);
    // 12.5 and -12 differ from the 7.25 and -22 of the first page, so lines left over from that
    // read could not pass here.
    EXPECT_EQ(CLinesPane::s_anchors[0].m_fValue, 12.5f);
    EXPECT_EQ(CLinesPane::s_lines[0].m_points[2].m_nPosition, -12);

    // No page read and no frame: the current version, the full layout.
    EXPECT_STREQ(Gf_GetChartVersion(), "0004");
    std::unique_ptr<CGraph> pRead((CGraph*)Load(stored));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_arrLineRecords[0].GetSize(), 1);
}

// A failed load has to give a null object, the right cause and no block left behind, wherever in
// the graph, overlay or line the data stops.
TEST(GraphSerial, EveryCutAndDamagedCountIsAnArchiveErrorAndLeaksNothing)
{
    CGraph g;
    DistinctGraph(g);
    AddTrendLine(g);
    g.AddOverlay(new CGraph);
    std::vector<unsigned char> bytes = Store(&g);
    long long nBefore = testsupport::LiveBlockCount();
    // Tries each length from 0 to one byte short of the whole, so a cut falls inside every field
    // once.
    for (size_t n = 0; n < bytes.size(); n++)
    {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + n);
        int nCause = 0;
        CObject* pObject = Load(cut, &nCause);
        EXPECT_EQ(pObject, nullptr) << n;
        EXPECT_EQ(nCause, CArchiveException::endOfFile) << n;
        delete pObject;
    }
    EXPECT_EQ(testsupport::LiveBlockCount(), nBefore);

    // The count of kind 0 is at 12 + 159 + 2 + 200 + 4.
    const size_t nCountAt = 12 + 159 + 2 + 200 + 4;
    // The counts are read as signed: 0xFFFFFFFF and 0x80000000 are negative and refused at once.
    // The positive ones fail only when data runs out. With 2, the second line needs 90 bytes, but
    // only 24 for the other counts and 5 for the current line remain.
    struct Case
    {
        unsigned long nCount;
        int nCause;
    } cases[] = {{0xFFFFFFFF, CArchiveException::badIndex},
                 {0x80000000, CArchiveException::badIndex},
                 {2, CArchiveException::endOfFile},
                 {0x7FFFFFFF, CArchiveException::endOfFile}};
    for (const Case& c : cases)
    {
        std::vector<unsigned char> damaged = bytes;
        // Writes the count in the file's byte order, lowest byte first.
        for (int i = 0; i < 4; i++)
            damaged[nCountAt + i] = (unsigned char)(c.nCount >> (8 * i));
        int nCause = 0;
        CObject* pObject = Load(damaged, &nCause);
        EXPECT_EQ(pObject, nullptr) << c.nCount;
        EXPECT_EQ(nCause, c.nCause) << c.nCount;
        delete pObject;
    }
    // A huge overlay count ends with the archive's error (the bytes after the
    // stored overlay are no object tags, or the data ends).
    {
        std::vector<unsigned char> damaged = bytes;
        // A 16-bit count of 0xFFFF tells the archive that the real count follows as 32 bits, so
        // four bytes are inserted right behind it instead of overwriting the overlay.
        damaged[12 + 159] = 0xFF;
        damaged[12 + 159 + 1] = 0xFF;
        Bytes tail;
        tail.U32(0x7FFFFFFF);
        damaged.insert(damaged.begin() + 12 + 159 + 2, tail.v.begin(), tail.v.end());
        int nCause = 0;
        CObject* pObject = Load(damaged, &nCause);
        EXPECT_EQ(pObject, nullptr);
        EXPECT_TRUE(nCause == CArchiveException::endOfFile || nCause == CArchiveException::badIndex) << nCause;
        delete pObject;
    }
    EXPECT_EQ(testsupport::LiveBlockCount(), nBefore);
}

// Both streams are valid up to the overlay and differ only in its tag, so the cause shows which
// check refused it.
TEST(GraphSerial, OverlaysMustBeNewGraphs)
{
    long long nBefore = testsupport::LiveBlockCount();
    // An overlay of a class outside the family.
    {
        Bytes b;
        b.Class("CGraph");
        CGraph g;
        std::vector<unsigned char> plain = Store(&g);
        b.Raw(plain.data() + 12, 159);
        b.U16(1).Class("CForeignObject");
        b.Raw(plain.data() + 12 + 161, 37);
        int nCause = 0;
        CObject* pObject = Load(b.v, &nCause);
        EXPECT_EQ(pObject, nullptr);
        EXPECT_EQ(nCause, CArchiveException::badClass);
        delete pObject;
    }
    // An overlay that refers back to the graph itself (object index 1... its own tag).
    {
        Bytes b;
        b.Class("CGraph");
        CGraph g;
        std::vector<unsigned char> plain = Store(&g);
        b.Raw(plain.data() + 12, 159);
        // The archive numbers what it reads: 1 is the class, 2 the graph now being loaded.
        // Accepting it would make the graph its own overlay, and destroying it would then reach
        // itself.
        b.U16(1).U16(2); // the object read first: the graph itself
        b.Raw(plain.data() + 12 + 161, 37);
        int nCause = 0;
        CObject* pObject = Load(b.v, &nCause);
        EXPECT_EQ(pObject, nullptr);
        EXPECT_EQ(nCause, CArchiveException::badIndex);
        delete pObject;
    }
    EXPECT_EQ(testsupport::LiveBlockCount(), nBefore);
}

// Line and kind are valid only as a pair, and both fall back together to -1 and 0xFF.
TEST(GraphSerial, ACurrentLineNamingNoLineBecomesNone)
{
    struct Case
    {
        // The graph has a single line, index 0 of kind 0. Index 1 is past the end, kind bit 2
        // names an empty array, 3 has two bits set, and 0x80 is bit 7 while the seven kinds use
        // bits 0 to 6.
        int nLine;
        BYTE byKind;
        int nExpectedLine;
        BYTE byExpectedKind;
    } cases[] = {{0, 1, 0, 1}, {1, 1, -1, 0xFF}, {0, 2, -1, 0xFF}, {0, 3, -1, 0xFF}, {-5, 1, -1, 0xFF}, {0, 0x80, -1, 0xFF}};
    for (const Case& c : cases)
    {
        CGraph g;
        AddTrendLine(g);
        g.m_nCurLine = c.nLine;
        g.m_byCurLineKind = c.byKind;
        std::unique_ptr<CGraph> pRead((CGraph*)Load(Store(&g)));
        ASSERT_NE(pRead, nullptr);
        EXPECT_EQ(pRead->m_nCurLine, c.nExpectedLine) << c.nLine << "/" << (int)c.byKind;
        EXPECT_EQ(pRead->m_byCurLineKind, c.byExpectedKind) << c.nLine << "/" << (int)c.byKind;
    }
}

// The graph has no pane, so it knows goods only once it is made a price overlay, the same rule as
// in GoodsIdOfOverlaysByType.
TEST(GraphModel, CirculationWithoutGoodsOrItem)
{
    CGraph g;
    EXPECT_EQ(g.GetCirculation(), 0u); // no goods
    g.m_wGraphType = GRAPH_KLINE;
    g.m_chOverlayIndex = 0;
    g.m_wOverlayGoodsId = 12;
    // Known goods without a live item give 10000, not the 0 of a graph without goods. This holds
    // only while no item for goods 12 exists in the test program.
    EXPECT_EQ(g.GetCirculation(), 10000u); // no live item
    EXPECT_EQ(g.GetDecimals(), 0x7FFF);    // nothing knows the goods: the graph's own
}
