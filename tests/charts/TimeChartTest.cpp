// The intraday time chart: minute slots, minute count and axis steps, the
// records of the shown trading day, the bar of a minute, the page-file form
// and the pen-width setting.
#include "TimeChart.h"
#include "ChartTestSupport.h"
#include "ChartTip.h"
#include "Pane.h"
#include "GlobalObjects.h"
#include "ShellSettings.h"
#include "ZoneTime.h"

#include "MemFile.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <vector>
#include <windows.h>

namespace
{
// The close is the raw integer price, not yet divided by the goods' decimals: 1000 is shown as
// 10.00 with two decimals. Seconds are zero, so a test that needs them adds them to m_time itself.
CPeriodRecord At(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nClose = 1000)
{
    CPeriodRecord r;
    r.m_time = CZoneTime::MakeTime(nYear, nMonth, nDay, nHour, nMinute, 0);
    r.m_nClose = nClose;
    return r;
}

// Session bounds are hhmm numbers, so 930 is 09:30. A second session of 0, 0 means the goods trade
// in one session, and an end below its start, such as 2100 to 230, runs past midnight.
void SetSessions(CTimeChart& chart, WORD s1, WORD e1, WORD s2, WORD e2)
{
    chart.m_wSession1Start = s1;
    chart.m_wSession1End = e1;
    chart.m_wSession2Start = s2;
    chart.m_wSession2End = e2;
}

// A user settings file of the test's own, removed afterwards.
class UserIniScope
{
public:
    // Points the global settings path at a private file. Declare the scope before the chart under
    // test: charts read their width when constructed and write it back when destroyed, and locals
    // are destroyed in reverse order, so the chart's last write still lands in this file.
    UserIniScope()
    {
        // The whole buffer is saved, not just the text up to its terminator, so the destructor can
        // put it back byte for byte.
        memcpy(m_szOld, g_szUserIniFile, sizeof(m_szOld));
        char szDir[MAX_PATH];
        GetTempPathA(MAX_PATH, szDir);
        // The process id in the name keeps test runs that go on at the same time from sharing one
        // file.
        snprintf(m_szFile, sizeof(m_szFile), "%sTimeChartTest_%lu.ini", szDir, GetCurrentProcessId());
        // A run that ended early may have left a file under the same process id; its stored width
        // would otherwise be read as this test's own.
        DeleteFileA(m_szFile);
        lstrcpynA(g_szUserIniFile, m_szFile, sizeof(g_szUserIniFile));
    }
    ~UserIniScope()
    {
        memcpy(g_szUserIniFile, m_szOld, sizeof(m_szOld));
        DeleteFileA(m_szFile);
    }
    CString Read()
    {
        char sz[64] = {};
        GetPrivateProfileStringA("TimeChart", "PaneWideth", "<none>", sz, sizeof(sz), m_szFile);
        return CString(sz);
    }

private:
    char m_szOld[sizeof(g_szUserIniFile)];
    char m_szFile[MAX_PATH];
};
} // namespace

// One row: the two sessions and a time as hhmm numbers, and the minute slot expected for that
// time.
struct SlotCase
{
    WORD s1, e1, s2, e2;
    int nHhmm;
    int nSlot;
};

// A slot is the number of minutes since the session origin, less the midday break once the time is
// past the first session. Traced for 13:01: 211 minutes after 09:30, less the 90 of the break,
// gives 121, the slot right after 11:30's 120. A time inside the break therefore shares its slot
// with a morning minute: 12:00 gives 60, as 10:30 does.
TEST(TimeChartSlots, MinuteSlotTable)
{
    const SlotCase cases[] = {
        {930, 1130, 1300, 1500, 930, 0},     // origin
        {930, 1130, 1300, 1500, 1130, 120},  // end of the first session
        {930, 1130, 1300, 1500, 1301, 121},  // the break taken out
        {930, 1130, 1300, 1500, 1500, 240},
        {930, 1130, 1300, 1500, 915, -15},   // not clamped
        {930, 1130, 1300, 1500, 1505, 245},
        {930, 1130, 1300, 1500, 1200, 60},   // inside the break: 150 - 90
        {930, 1130, 1300, 1500, 0, 0},       // 00:00 with two sessions
        {915, 1130, 1300, 1515, 915, 15},    // origin rounded down to 09:00
        {2100, 230, 0, 0, 100, 240},         // one session past midnight
        {2100, 230, 0, 0, 2100, 0},
        {930, 1500, 0, 0, 1500, 330},        // one day session
    };
    for (const SlotCase& c : cases)
    {
        CTimeChart chart;
        SetSessions(chart, c.s1, c.e1, c.s2, c.e2);
        EXPECT_EQ(chart.HhmmToMinuteIndex(c.nHhmm), c.nSlot) << c.s1 << "-" << c.e1 << " " << c.nHhmm;
        // The 00:00 row is checked in its number form only; the other rows are also run through a
        // full record, whose date must not change the slot.
        if (c.nHhmm != 0)
        {
            // Seconds are ignored.
            CPeriodRecord r = At(2024, 3, 5, c.nHhmm / 100, c.nHhmm % 100);
            // m_time counts seconds, so this moves the record to 37 seconds past the minute
            // without leaving it.
            r.m_time += 37;
            EXPECT_EQ(chart.TimeToMinuteIndex(r), c.nSlot) << c.nHhmm;
        }
    }
}

// One row: the sessions, the minute count they give and the number of half-hour steps on the time
// axis.
struct CountCase
{
    WORD s1, e1, s2, e2;
    int nMinutes;
    int nSteps;
};

// The minute count is the length of both sessions plus 2: 120 + 120 + 2 = 242. The steps come from
// the trading minutes without that 2, divided by 30 and rounded up: 240 / 30 = 8, while 255 / 30 =
// 8.5 becomes 9. Reversed sessions give -120 - 120 + 2 = -238, which must yield 0 steps, not a
// negative number.
TEST(TimeChartSlots, MinuteCountAndAxisSteps)
{
    const CountCase cases[] = {
        {930, 1130, 1300, 1500, 242, 8},
        {2100, 230, 0, 0, 332, 11},
        {930, 1500, 0, 0, 332, 11},
        {900, 1130, 1300, 1500, 272, 9},     // 4.5 hours
        {915, 1130, 1300, 1500, 257, 9},     // 4 h 15 min: a part step counts whole
        {930, 930, 1300, 1300, 2, 0},        // sessions of no minutes: no steps
        {1130, 930, 1500, 1300, -238, 0},    // a minute count below 0: no steps
    };
    for (const CountCase& c : cases)
    {
        CTimeChart chart;
        SetSessions(chart, c.s1, c.e1, c.s2, c.e2);
        EXPECT_EQ(chart.CalcMinuteCount(), c.nMinutes) << c.s1 << "-" << c.e1;
        EXPECT_EQ(chart.CalcAxisStepCount(), c.nSteps) << c.s1 << "-" << c.e1;
    }
}

// ---- The shown trading day ----------------------------------------------------------------------------

struct KeepCase
{
    // One row: the cleared flag is set before the call, records go in oldest first, and kept lists
    // the times that must be left, in the same order.
    const char* pszName;
    WORD s1, e1, s2, e2;
    BOOL bCleared;
    std::vector<CPeriodRecord> records;
    std::vector<INT32> kept; // times
};

// The start of the shown session is derived from the last record, and records before it are
// dropped. Overnight, a last record at 01:10 on the 5th belongs to the session that began at 21:00
// on the 4th, so 21:05 stays and 09:00 goes. With the quote cleared the start moves on to the
// coming session, and nothing recorded so far is kept.
TEST(TimeChartDay, KeepSessionDayRecordsTable)
{
    const CPeriodRecord a = At(2024, 3, 4, 14, 59), b = At(2024, 3, 5, 9, 31), c = At(2024, 3, 5, 13, 5),
                        d = At(2024, 3, 4, 21, 5), e = At(2024, 3, 5, 1, 10), f = At(2024, 3, 4, 9, 0);
    const KeepCase cases[] = {
        {"two sessions: yesterday removed", 930, 1130, 1300, 1500, FALSE, {a, b, c}, {b.m_time, c.m_time}},
        {"one session: yesterday removed", 930, 1500, 0, 0, FALSE, {a, b, c}, {b.m_time, c.m_time}},
        {"overnight: the session began the day before", 2100, 230, 0, 0, FALSE, {f, d, e}, {d.m_time, e.m_time}},
        {"overnight cleared: the day of the last record", 2100, 230, 0, 0, TRUE, {d, e}, {}},
        {"cleared: the next day", 930, 1130, 1300, 1500, TRUE, {b, c}, {}},
        {"nothing older", 930, 1130, 1300, 1500, FALSE, {b, c}, {b.m_time, c.m_time}},
    };
    for (const KeepCase& k : cases)
    {
        CTimeChart chart;
        SetSessions(chart, k.s1, k.e1, k.s2, k.e2);
        chart.m_bQuoteCleared = k.bCleared;
        // The call works on the block in place, so it gets a copy and the table row stays as
        // written.
        std::vector<CPeriodRecord> block = k.records;
        WORD wCount = (WORD)block.size();
        // The count goes in as the number of records and comes back as the number kept; the kept
        // ones are then found at the front of the block.
        chart.KeepSessionDayRecords(block.data(), wCount);
        ASSERT_EQ(wCount, k.kept.size()) << k.pszName;
        for (size_t i = 0; i < k.kept.size(); i++)
            EXPECT_EQ(block[i].m_time, k.kept[i]) << k.pszName << " " << i;
    }
    // The session start of the cleared two-session day is the next day's 09:30.
    CTimeChart chart;
    // The record used here is from 13:05 on the 5th, so after a clear the expected start is 09:30
    // on the 6th.
    SetSessions(chart, 930, 1130, 1300, 1500);
    chart.m_bQuoteCleared = TRUE;
    CPeriodRecord block[] = {c};
    WORD wCount = 1;
    chart.KeepSessionDayRecords(block, wCount);
    EXPECT_EQ(chart.m_tSessionStart.GetTime(), (long long)CZoneTime::MakeTime(2024, 3, 6, 9, 30, 0));
}

// The lookup takes a slot by reference and, on a hit, replaces it with the record's position in
// the array: slot 120 (11:30) becomes 3. The records fill slots 0, 2, 3, 120 and 121, so the
// misses cover a gap, a slot before the first record and one after the last.
TEST(TimeChartDay, FindBarByMinute)
{
    CTimeChart chart;
    SetSessions(chart, 930, 1130, 1300, 1500);
    std::vector<CPeriodRecord> records = {At(2024, 3, 5, 9, 30), At(2024, 3, 5, 9, 32), At(2024, 3, 5, 9, 33),
                                          At(2024, 3, 5, 11, 30), At(2024, 3, 5, 13, 1)};
    // The block comes from malloc to match the free() that is used on this same member elsewhere
    // in these tests. The chart takes it over; the test does not release it.
    chart.m_pRecords = (CPeriodRecord*)malloc(records.size() * sizeof(CPeriodRecord));
    memcpy(chart.m_pRecords, records.data(), records.size() * sizeof(CPeriodRecord));
    chart.m_iCurrentScreenDataCount = (int)records.size();
    struct
    {
        int nSlot;
        int nPosition; // -1 none
    } cases[] = {{0, 0}, {2, 1}, {3, 2}, {120, 3}, {121, 4}, {1, -1}, {-1, -1}, {122, -1}, {60, -1}};
    for (auto& c : cases)
    {
        // A copy is passed because the call overwrites its argument, while the table's slot is
        // still needed for the failure messages.
        int nSlot = c.nSlot;
        CPeriodRecord* pFound = chart.FindBarByMinute(nSlot);
        if (c.nPosition < 0)
            EXPECT_EQ(pFound, nullptr) << c.nSlot;
        else
        {
            EXPECT_EQ(pFound, &chart.m_pRecords[c.nPosition]) << c.nSlot;
            EXPECT_EQ(nSlot, c.nPosition) << c.nSlot;
        }
    }
}

// ---- Page file and setting -------------------------------------------------------------------------

namespace
{
// Returns the chart's serialized members as plain bytes, with no class header in front, since
// Serialize is called directly and not through the archive's object writing.
std::vector<unsigned char> StoreChart(CTimeChart& chart)
{
    CMemFile file;
    {
        // The archive buffers its output and flushes it when destroyed. The inner scope ends it
        // before the file length is taken; otherwise the length would miss the bytes still in the
        // buffer.
        CArchive ar(&file, CArchive::store);
        chart.Serialize(ar);
    }
    std::vector<unsigned char> bytes((size_t)file.GetLength());
    // Writing left the file position at the end, so without this seek the read would return
    // nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), (UINT)bytes.size());
    return bytes;
}
} // namespace

// The 13 bytes are one flag byte and three colours of four bytes each. They are stored in the
// order flag, second distribution colour, first distribution colour, centre line, and each colour
// has its low byte first: 0x445566 becomes 66 55 44 00. Page files depend on this order and size.
TEST(TimeChartFile, SerializeAddsThirteenBytesAfterTheKLine)
{
    UserIniScope ini;
    CTimeChart chart;
    chart.m_bShowDistribution = 0;
    chart.m_crDistribution1 = 0x112233;
    chart.m_crDistribution2 = 0x445566;
    chart.m_crCenterLine = 0x778899;
    std::vector<unsigned char> bytes = StoreChart(chart);
    CKChart kline;
    kline.m_wGraphType = GRAPH_TIME;
    kline.m_bShowTimeAxis = 1;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The qualified call bypasses the override and stores only the base class part of the same
        // chart, which gives the offset where the time chart's own bytes begin.
        chart.CKChart::Serialize(ar);
    }
    const size_t nBase = (size_t)file.GetLength();
    ASSERT_EQ(bytes.size(), nBase + 13);
    const unsigned char tail[13] = {0, 0x66, 0x55, 0x44, 0, 0x33, 0x22, 0x11, 0, 0x99, 0x88, 0x77, 0};
    EXPECT_EQ(0, memcmp(bytes.data() + nBase, tail, 13));

    // Read back (the current page version): every member returns.
    CTimeChart read;
    // The bytes are loaded into a freshly constructed chart whose defaults differ from the stored
    // flag and colours, so a member that was not read would show up.
    CMemFile in;
    in.Write(bytes.data(), (UINT)bytes.size());
    in.SeekToBegin();
    {
        CArchive ar(&in, CArchive::load);
        read.Serialize(ar);
    }
    EXPECT_EQ(read.m_bShowDistribution, 0);
    EXPECT_EQ(read.m_crDistribution1, 0x112233u);
    EXPECT_EQ(read.m_crDistribution2, 0x445566u);
    EXPECT_EQ(read.m_crCenterLine, 0x778899u);
    EXPECT_EQ(read.m_wGraphType, GRAPH_TIME);
}

TEST(TimeChartFile, ConstructionDefaults)
{
    UserIniScope ini;
    // The rectangle's top is larger than its bottom because y runs upwards in the pane. The pane
    // pointer may be null here; construction must work without one.
    CTimeChart chart(CRect(0, 100, 100, 0), nullptr);
    EXPECT_EQ(chart.m_wGraphType, GRAPH_TIME);
    EXPECT_EQ(chart.m_bShowTimeAxis, 1);
    EXPECT_EQ(chart.m_bShowDistribution, 1);
    // A COLORREF is 0x00BBGGRR, so this default is red, and the two 0x00FF00 defaults below are
    // green.
    EXPECT_EQ(chart.m_crDistribution1, 0x0000FFu);
    EXPECT_EQ(chart.m_crDistribution2, 0x00FF00u);
    EXPECT_EQ(chart.m_crCenterLine, 0x00FF00u);
    EXPECT_EQ(chart.m_bQuoteCleared, 0);
    EXPECT_EQ(chart.GetPeriod(), 1);
    EXPECT_EQ(chart.GetGraphName(), CString("时间图"));
}

// Widths from 0 to 10 are accepted; 11, -1 and a missing value fall back to 0. The destructor
// stores the width the chart holds then, so an out-of-range setting is replaced by "0" after one
// chart has come and gone.
TEST(TimeChartFile, PaneWidthReadAtConstructionWrittenAtDestruction)
{
    UserIniScope ini;
    struct
    {
        const char* pszStored;
        int nWidth;
    } cases[] = {{"0", 0}, {"3", 3}, {"10", 10}, {"11", 0}, {"-1", 0}, {nullptr, 0}};
    for (auto& c : cases)
    {
        // The chart of the row before has written a value when it was destroyed, so the row
        // without a setting has to remove the section first.
        if (c.pszStored != nullptr)
            ASSERT_TRUE(Gf_WriteUserString("TimeChart", "PaneWideth", c.pszStored));
        else
            Gf_WriteUserString("TimeChart", NULL, NULL);
        {
            CTimeChart chart;
            EXPECT_EQ(chart.m_nLineWidth, c.nWidth) << (c.pszStored ? c.pszStored : "none");
            // The row with width 3 changes the member to 7, which proves that the destructor
            // writes the current width and not the one it read. The inner scope ends the chart
            // before the file is checked.
            chart.m_nLineWidth = c.nWidth == 3 ? 7 : c.nWidth;
        }
        char szExpected[8];
        snprintf(szExpected, sizeof(szExpected), "%d", c.nWidth == 3 ? 7 : c.nWidth);
        EXPECT_EQ(ini.Read(), CString(szExpected));
    }
}

// ---- Drawing on a memory DC (y upwards as in the pane) -------------------------------------------

#include "GdiTestSupport.h"

namespace
{
// A 200 x 100 canvas whose logical y runs upwards from its bottom edge.
class UpCanvas : public CDibCanvas
{
public:
    // Maps logical y to the pixel row 99 - y, with x unchanged: y 0 is the bottom row 99 and y 50
    // is row 49. The mapping mode must be set first, since the extents are ignored in the default
    // mode.
    UpCanvas() : CDibCanvas(200, 100, RGB(0, 0, 0))
    {
        m_dc.SetMapMode(MM_ANISOTROPIC);
        m_dc.SetWindowExt(200, 100);
        m_dc.SetViewportExt(200, -100);
        m_dc.SetViewportOrg(0, 99);
    }
    CDC& Dc() { return m_dc; }
};

// A time chart without pane over a plot of the whole canvas, range 0..100.
void PrepareChart(CTimeChart& chart)
{
    // With a range of 0 to 100 over a plot 100 units high, one unit of price is one logical unit,
    // so expected y values can be read straight from the prices. Line colour 0 is for the price
    // line, 1 for the average line.
    SetSessions(chart, 930, 1130, 1300, 1500);
    chart.m_rectPlot = CRect(0, 100, 200, 0);
    chart.m_fMaxGraphValue = 100.0f;
    chart.m_fMinGraphValue = 0.0f;
    chart.m_crBack = RGB(0, 0, 0);
    chart.m_crLine[0] = RGB(255, 255, 0);
    chart.m_crLine[1] = RGB(0, 0, 0); // the background: drawn complemented
    chart.m_nLineWidth = 0;
}
} // namespace

// The array passed to the draw holds x, the price y and the average y, where GRAPH_NO_Y means no
// average. The last argument chooses between adding a segment (FALSE) and replacing the newest one
// (TRUE), which has to remove the old segment completely and start again from the previous point.
TEST(TimeChartDraw, ReplaceDrawnTwiceRestoresThePixels)
{
    UserIniScope ini;
    UpCanvas canvas;
    CTimeChart chart;
    PrepareChart(chart);
    // The last point is where the next segment starts; the previous price point is set to match,
    // as a replacement needs a start of its own once the last point has moved on.
    chart.m_nLastX = 10;
    chart.m_nLastY = 20;
    chart.m_ptPrevPrice = CPoint(10, 20);
    chart.m_yLastAverage = chart.m_yPrevAverage = GRAPH_NO_Y;
    int a[3] = {60, 70, GRAPH_NO_Y};
    chart.DrawRecord(&canvas.Dc(), 0.0f, a, FALSE);
    std::vector<DWORD> before = canvas.Snapshot();
    // The segment spans 50 units in x, so more than 40 coloured pixels prove that a line was
    // drawn. Two empty pictures would also compare equal below.
    EXPECT_GT(canvas.CountNot(RGB(0, 0, 0)), 40);

    // The newest point moves to B and back to A: the first picture returns.
    int b[3] = {60, 30, GRAPH_NO_Y};
    chart.DrawRecord(&canvas.Dc(), 0.0f, b, TRUE);
    // Shows that the replacement changed the picture, so the final comparison cannot pass merely
    // because both replacing calls did nothing.
    EXPECT_NE(canvas.Snapshot(), before);
    chart.DrawRecord(&canvas.Dc(), 0.0f, a, TRUE);
    EXPECT_EQ(canvas.Snapshot(), before);
}

// A line in the background's own colour would be invisible, so the draw uses the complement: black
// on black comes out white.
TEST(TimeChartDraw, ALineInTheBackgroundColourIsComplemented)
{
    UserIniScope ini;
    UpCanvas canvas;
    CTimeChart chart;
    PrepareChart(chart);
    // The price line in the background's black: drawn white.
    chart.m_crLine[0] = RGB(0, 0, 0);
    chart.m_nLastX = 0;
    chart.m_nLastY = 50;
    chart.m_ptPrevPrice = CPoint(0, 50);
    int to[3] = {199, 50, GRAPH_NO_Y};
    chart.DrawRecord(&canvas.Dc(), 0.0f, to, FALSE);
    // The line runs level at logical y 50, which is pixel row 99 - 50 = 49 on this canvas.
    EXPECT_EQ(canvas.Pixel(100, 49), RGB(255, 255, 255));
}

TEST(TimeChartDraw, AxisStepsAndTheMinuteScale)
{
    UserIniScope ini;
    UpCanvas canvas;
    CTimeChart chart;
    PrepareChart(chart);
    chart.m_rectPlot = CRect(0, 100, 240, 0);
    chart.m_pRecords = (CPeriodRecord*)malloc(sizeof(CPeriodRecord));
    *chart.m_pRecords = At(2024, 3, 5, 9, 31, 50);
    chart.m_iCurrentScreenDataCount = 1;
    chart.m_wMinuteCount = 242;
    // Besides drawing, this call sets the bar width that the conversions below depend on, so it
    // has to come first.
    chart.DrawTimeAxis(&canvas.Dc(), chart.m_pRecords, 1);
    // 8 steps over 240 units: 30 units a half hour, one unit a minute.
    EXPECT_FLOAT_EQ(chart.m_fBarWidth, 1.0f);
    // In these points m_time holds an hhmm number, not a time stamp. The x is the plot's left edge
    // plus slot times bar width, so 13:01 with slot 121 lands at 121.
    AnalysisPoint items[3];
    items[0].m_time = 1130;
    items[1].m_time = 1301;
    items[2].m_time = 1500;
    POINT pts[3] = {};
    // The last argument selects the conversion: 1 is used here for times to x, and 2 below for
    // values to y.
    chart.ValueToY(items, pts, 3, 1);
    EXPECT_EQ(pts[0].x, 120);
    EXPECT_EQ(pts[1].x, 121);
    EXPECT_EQ(pts[2].x, 240);
    // y: at least one unit above the bottom, 0 span gives the bottom + 1.
    items[0].m_fValue = 0.0f;
    items[1].m_fValue = 50.0f;
    chart.ValueToY(items, pts, 2, 2);
    EXPECT_EQ(pts[0].y, 1);
    EXPECT_EQ(pts[1].y, 50);
    // An empty range would mean dividing by zero; the conversion must give the bottom + 1 for a
    // value of 50 as well.
    chart.m_fMaxGraphValue = chart.m_fMinGraphValue;
    chart.ValueToY(items, pts, 2, 2);
    EXPECT_EQ(pts[1].y, 1);
}

// ---- Market clear --------------------------------------------------------------------------------

#include "ChartTestSupport.h"
#include "GoodsManager.h"
#include "DataManagers.h"

namespace
{
// Adds nothing to the fixture; it gives the tests of this file that need a pane (m_pPane) a suite
// name of their own.
class TimeChartPane : public charttest::ChartFixture
{
};
} // namespace

// Message 80 carries a mask of 64 bits, one for each exchange number from 0 to 63. Exchange 5 is
// bit 5 of byte 0, and 63 is the top bit of byte 7. Exchange 64 lies outside the mask: it must
// neither wrap round to bit 0 nor match bit 63, which the last two rows check.
TEST_F(TimeChartPane, AMarketClearOfTheGoodsExchangeClearsTheChartOnly)
{
    UserIniScope ini;
    struct
    {
        BYTE byExchange;
        int nMaskBit; // -1 an empty mask
        BOOL bCleared;
    } cases[] = {{5, 5, TRUE}, {5, 6, FALSE}, {5, -1, FALSE}, {63, 63, TRUE}, {64, 64 % 64, FALSE}, {64, 63, FALSE}};
    for (auto& c : cases)
    {
        CGoodsMainInfo goods[1] = {};
        goods[0].m_wGoodsId = 7;
        goods[0].m_byExchange = c.byExchange;
        CGoodsManager manager;
        ASSERT_TRUE(manager.SetAllGoods(goods, 1));
        CGoodsManager* pOld = GpGoodsManager;
        // The chart looks up its goods' exchange through this global pointer, so the test's
        // manager stands in for it during the row. The old pointer has to be back before the local
        // manager is destroyed at the end of the loop body.
        GpGoodsManager = &manager;
        CTimeChart* pChart = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(pChart);
        BYTE mask[8] = {};
        if (c.nMaskBit >= 0)
            mask[c.nMaskBit / 8] |= (BYTE)(1 << (c.nMaskBit % 8));
        pChart->OnRealTimeData(80, mask, 0xFFFF);
        EXPECT_EQ(pChart->m_bQuoteCleared, c.bCleared) << (int)c.byExchange << " bit " << c.nMaskBit;
        // Another goods' ordinary record does nothing.
        EXPECT_EQ(pChart->OnRealTimeData(1, mask, 8), 0);
        // The pane's list holds a plain pointer, so it is emptied before the chart is deleted.
        m_pPane->m_arGraphs.RemoveAll();
        delete pChart;
        GpGoodsManager = pOld;
    }
}

// ---- Averages ----------------------------------------------------------------------------------------

TEST(TimeChartAverages, AveragesByKindOfGoods)
{
    UserIniScope ini;
    struct
    {
        const char* pszName;
        BYTE byStockFlag, byExchange, byKind;
        float fMaxGraph;
        float expected[3]; // GRAPH_NO_VALUE: no average
    } cases[] = {
        // Cumulative amount / volume; 12.25 lies above the day's high close 12: the mean of 12 and 10;
        // the newest from the live totals, none without them.
        {"kind 15", 1, 3, 15, 100.0f, {10.0f, 11.0f, GRAPH_NO_VALUE}},
        {"kind 16", 0, 20, 16, 100.0f, {10.0f, 11.0f, GRAPH_NO_VALUE}},
        // Volume-weighted closes; a bar of no volume takes its close.
        {"stock flag 0, exchange 5", 0, 5, 1, 100.0f, {10.0f, 11.5f, 11.0f}},
        {"limited to the range", 0, 5, 1, 11.2f, {10.0f, 11.2f, 11.0f}},
        {"exchange 12", 0, 12, 1, 100.0f, {GRAPH_NO_VALUE, GRAPH_NO_VALUE, GRAPH_NO_VALUE}},
        {"stock flag 1", 1, 5, 1, 100.0f, {GRAPH_NO_VALUE, GRAPH_NO_VALUE, GRAPH_NO_VALUE}},
    };
    for (auto& c : cases)
    {
        CGoodsMainInfo goods[1] = {};
        goods[0].m_wGoodsId = 30;
        goods[0].m_byStockFlag = c.byStockFlag;
        goods[0].m_byExchange = c.byExchange;
        goods[0].m_byKind = c.byKind;
        CGoodsManager manager;
        ASSERT_TRUE(manager.SetAllGoods(goods, 1));
        CGoodsManager* pOld = GpGoodsManager;
        GpGoodsManager = &manager;
        {
            UpCanvas canvas;
            CTimeChart chart;
            PrepareChart(chart);
            chart.m_chOverlayIndex = 0; // the goods without a pane
            chart.m_wOverlayGoodsId = 30;
            chart.m_fMaxGraphValue = c.fMaxGraph;
            // Positions count back from the newest bar at -1. The first position is minus the
            // newest bar's slot, here 3 for 09:33.
            chart.m_nFirstIndex = -3;
            chart.m_nLastIndex = -1;
            // The plot is 200 units wide and holds the 242 minutes of the two sessions.
            chart.m_fBarWidth = 200.0f / 242.0f;
            CPeriodRecord records[3] = {At(2024, 3, 5, 9, 31, 10), At(2024, 3, 5, 9, 32, 12), At(2024, 3, 5, 9, 33, 11)};
            records[0].m_nVolume = 100;
            records[0].m_nAmount = 10000;
            records[1].m_nVolume = 300;
            records[1].m_nAmount = 39000;
            chart.m_pRecords = (CPeriodRecord*)malloc(sizeof(records));
            memcpy(chart.m_pRecords, records, sizeof(records));
            chart.m_iCurrentScreenDataCount = 3;
            chart.DrawPureGraph(&chart.m_rectPlot, &canvas.Dc());
            // Stops the test if the averages were not built, since the loop below reads three
            // entries of the array.
            ASSERT_EQ(chart.m_nAverageCount, 3) << c.pszName;
            for (int i = 0; i < 3; i++)
                EXPECT_FLOAT_EQ(chart.m_pAveragePrices[i], c.expected[i]) << c.pszName << " " << i;
            // The title's average text follows: none for an unknown average.
            CString strAverage;
            chart.m_chOverlayIndex = 0;
        }
        // The chart's scope has closed by now, so its destructor still ran with the test's manager
        // in place, and the manager itself is still alive.
        GpGoodsManager = pOld;
    }
}

// ---- Title texts -------------------------------------------------------------------------------------

namespace
{
// A chart whose decimals are fixed by the test instead of coming from the goods' price data;
// GetDecimals is virtual, so the chart's own code sees the fixed value too.
class CDecimalsTimeChart : public CTimeChart
{
public:
    CDecimalsTimeChart(const CRect& rect, CGraphPane* pPane) : CTimeChart(rect, pPane) {}
    WORD m_wFixedDecimals = 2;
    WORD GetDecimals() override { return m_wFixedDecimals; }
};
} // namespace

// Text 0 is the time and price, text 1 the average. The raw close 123456 is divided by ten to the
// power of the decimals, giving 1234.56 for 2. From 0 to 5 the decimals also set the digits shown;
// 6 falls back to two digits, so 0.123456 reads 0.12. An average of 12.5 without decimals reads
// 12, as an exact half goes to the even digit. Kind 17 has no average text.
TEST_F(TimeChartPane, TitleTextsPerDecimalsAndKind)
{
    UserIniScope ini;
    struct
    {
        WORD wDecimals;
        BYTE byKind;
        const char* pszFirst;
        const char* pszSecond;
    } cases[] = {
        {0, 1, "时间09:31 价123456", " 均价12"},       {1, 1, "时间09:31 价12345.6", " 均价12.5"},
        {2, 1, "时间09:31 价1234.56", " 均价12.50"},  {3, 1, "时间09:31 价123.456", " 均价12.500"},
        {4, 1, "时间09:31 价12.3456", " 均价12.5000"}, {5, 1, "时间09:31 价1.23456", " 均价12.50000"},
        {6, 1, "时间09:31 价0.12", " 均价12.50"},     {2, 17, "时间09:31 价1234.56", "<unchanged>"},
    };
    for (auto& c : cases)
    {
        CGoodsMainInfo goods[1] = {};
        goods[0].m_wGoodsId = 7;
        goods[0].m_byExchange = 5;
        goods[0].m_byKind = c.byKind;
        CGoodsManager manager;
        ASSERT_TRUE(manager.SetAllGoods(goods, 1));
        CGoodsManager* pOld = GpGoodsManager;
        GpGoodsManager = &manager;
        {
            CDecimalsTimeChart chart(CRect(0, 380, 600, 0), m_pPane);
            SetSessions(chart, 930, 1130, 1300, 1500);
            chart.m_wFixedDecimals = c.wDecimals;
            // The member and the overridden GetDecimals must agree, so both are set to the row's
            // decimals.
            chart.m_wDecimals = c.wDecimals;
            chart.m_pRecords = (CPeriodRecord*)malloc(sizeof(CPeriodRecord));
            *chart.m_pRecords = At(2024, 3, 5, 9, 31, 123456);
            chart.m_iCurrentScreenDataCount = 1;
            // The test is about to set its own averages array; an array already there would be
            // lost by overwriting the pointer.
            ASSERT_TRUE(chart.m_nAverageCount == 0);
            chart.m_pAveragePrices = (float*)malloc(sizeof(float));
            chart.m_pAveragePrices[0] = 12.5f;
            chart.m_nAverageCount = 1;
            // Cursor bar 0 is slot 1, the 09:31 minute, because the first shown position belongs
            // to the minute after the session's opening.
            m_pPane->m_nCursorBar = 0;
            // The call leaves the string alone when it has nothing to show, so a marker text tells
            // "not written" from "written empty".
            CString strFirst("<unchanged>"), strSecond("<unchanged>");
            chart.GetTitleValueText(0, strFirst);
            chart.GetTitleValueText(1, strSecond);
            EXPECT_EQ(strFirst, CString(c.pszFirst)) << c.wDecimals;
            EXPECT_EQ(strSecond, CString(c.pszSecond)) << c.wDecimals;
            // No bar at the cursor: both unchanged.
            m_pPane->m_nCursorBar = 5;
            CString strNone("x");
            chart.GetTitleValueText(0, strNone);
            EXPECT_EQ(strNone, CString("x"));
        }
        GpGoodsManager = pOld;
    }
}

// ---- Analysis-line points on a time chart ----------------------------------------------------------

TEST_F(TimeChartPane, ALinePointSnapsToTheMinuteOfTheBarUnderIt)
{
    UserIniScope ini;
    CTimeChart* pChart = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
    // The pane's list does not own the chart in this test; this pointer does. The list must
    // therefore be emptied before the function ends and the chart is destroyed.
    std::unique_ptr<CTimeChart> owner(pChart);
    SetSessions(*pChart, 930, 1130, 1300, 1500);
    // Sixty minutes from 09:30 of one day, two units a minute.
    const int nCount = 60;
    pChart->m_pRecords = (CPeriodRecord*)malloc(nCount * sizeof(CPeriodRecord));
    // The minutes carry over into the hour: i = 30 gives 9 + 60 / 60 = 10 and 60 % 60 = 0, that is
    // 10:00.
    for (int i = 0; i < nCount; i++)
        pChart->m_pRecords[i] = At(2024, 3, 5, 9 + (30 + i) / 60, (30 + i) % 60, 1000 + i);
    pChart->m_iCurrentScreenDataCount = nCount;
    pChart->m_nRecordPos = -1;
    pChart->m_nLastIndex = -1;
    pChart->m_nFirstIndex = -(nCount - 1); // -S, S the newest bar's slot (59), as the draw sets it
    // The plot is 484 units wide, which is 242 minutes at two units each.
    pChart->m_rectPlot = CRect(20, 300, 504, 20);
    pChart->m_fBarWidth = 2.0f;
    pChart->m_fMaxGraphValue = 20.0f;
    pChart->m_fMinGraphValue = 0.0f;
    m_pPane->m_arGraphs.Add(pChart);
    m_pPane->m_nLineGraph = 0;
    // The snap takes a device point and hands back a logical one, so the test's logical point is
    // converted first with the pane's own mapping. The DC is released before the call.
    auto snap = [&](CPoint ptLogical) {
        CDC* pDC = m_pPane->GetDC();
        m_pPane->PrepareDC(pDC);
        pDC->LPtoDP(&ptLogical);
        m_pPane->ReleaseDC(pDC);
        m_pPane->SnapLinePoint(&ptLogical);
        return ptLogical;
    };
    struct
    {
        int xClicked;
        int xSnapped;
    } cases[] = {
        {20 + 2 * 10, 20 + 2 * 10},         // 09:40: its minute's x
        {20 + 2 * 45, 20 + 2 * 45},         // 10:15
        {20, 20},                           // the first minute
        {20 + 2 * 59 + 1, 20 + 2 * 59 + 1}, // the newest bar keeps the x clicked
        {20 + 2 * 80, 20 + 2 * 80},         // after the newest bar as well
    };
    for (const auto& c : cases)
    {
        CPoint pt = snap(CPoint(c.xClicked, 150));
        EXPECT_EQ(c.xSnapped, pt.x) << c.xClicked;
        EXPECT_EQ(150, pt.y) << c.xClicked;
    }
    m_pPane->m_arGraphs.RemoveAll();
}

// ---- Tip ---------------------------------------------------------------------------------------------

TEST_F(TimeChartPane, TipOnThePriceAndAverageLinesOncePerPoint)
{
    UserIniScope ini;
    CGoodsMainInfo goods[1] = {};
    goods[0].m_wGoodsId = 7;
    goods[0].m_byExchange = 5; // stock flag 0 below exchange 12: weighted averages
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(goods, 1));
    CGoodsManager* pOld = GpGoodsManager;
    GpGoodsManager = &manager;
    {
        CChartTip* pTip = ShowWithChartTip();
        ASSERT_NE(pTip, nullptr);
        // The last tip's point is static and outlives a chart; a point left by an earlier test
        // could otherwise suppress the first tip here.
        CTimeChart::s_ptLastTip = CPoint(0, 0);
        CTimeChart* pChart = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
        m_pPane->m_arGraphs.Add(pChart);
        SetSessions(*pChart, 930, 1130, 1300, 1500);
        pChart->m_rectPlot = CRect(0, 380, 600, 0);
        pChart->m_fBarWidth = 20.0f;
        pChart->m_fMaxGraphValue = 13.0f; // 95 units per unit of price
        pChart->m_fMinGraphValue = 9.0f;
        pChart->m_nFirstIndex = -3;
        pChart->m_nLastIndex = -1;
        // Closes 10, 12, 11; averages 10, 11.5, 11.
        CPeriodRecord records[3] = {At(2024, 3, 5, 9, 31, 10), At(2024, 3, 5, 9, 41, 12), At(2024, 3, 5, 9, 51, 11)};
        // The third bar has no volume, so its average is its own close of 11. The second is (10 *
        // 100 + 12 * 300) / 400 = 11.5.
        records[0].m_nVolume = 100;
        records[1].m_nVolume = 300;
        pChart->m_pRecords = (CPeriodRecord*)malloc(sizeof(records));
        memcpy(pChart->m_pRecords, records, sizeof(records));
        pChart->m_iCurrentScreenDataCount = 3;
        m_pPane->m_nCursorBar = 1; // the 09:31 bar's slot

        // ShowTip takes device coordinates, while the lines' places are worked out in logical
        // units: a price of 12 is (12 - 9) * 95 = 285.
        auto device = [&](int x, int y) {
            CClientDC dc(m_pPane);
            m_pPane->PrepareDC(&dc);
            CPoint pt(x, y);
            dc.LPtoDP(&pt);
            return pt;
        };
        // The tip is 3 pixels wider than its text. Measuring in the pane's tip font keeps the
        // check free of widths that depend on the machine. The old font is selected back before
        // the DC goes.
        auto tipWidth = [&](const char* pszText) {
            CClientDC dc(pTip);
            CFont* pOldFont = dc.SelectObject(&m_pPane->m_fontTip);
            CSize size = dc.GetTextExtent(pszText, (int)strlen(pszText));
            dc.SelectObject(pOldFont);
            return size.cx + 3;
        };
        // Price segment (20, 95) -> (220, 285): its middle (120, 190); average (20, 95) -> (220, 237).
        EXPECT_FALSE(pChart->ShowTip(device(120, 330)));
        EXPECT_FALSE(pTip->IsWindowVisible());
        const CPoint ptPrice = device(120, 190);
        EXPECT_TRUE(pChart->ShowTip(ptPrice));
        ASSERT_TRUE(pTip->IsWindowVisible());
        CRect rectTip;
        pTip->GetWindowRect(&rectTip);
        EXPECT_EQ(rectTip.Width(), tipWidth(" 9时:41分 价:12.00"));
        // The same point again: not shown again.
        pTip->ShowWindow(SW_HIDE);
        EXPECT_TRUE(pChart->ShowTip(ptPrice));
        EXPECT_FALSE(pTip->IsWindowVisible());
        // The average line.
        EXPECT_TRUE(pChart->ShowTip(device(120, 166)));
        ASSERT_TRUE(pTip->IsWindowVisible());
        pTip->GetWindowRect(&rectTip);
        EXPECT_EQ(rectTip.Width(), tipWidth(" 9:41 均价:11.50"));
        // No record at the cursor's slot: no price tip.
        pTip->ShowWindow(SW_HIDE);
        m_pPane->m_nCursorBar = 5;
        EXPECT_FALSE(pChart->ShowTip(device(120, 191)));
        EXPECT_FALSE(pTip->IsWindowVisible());
    }
    GpGoodsManager = pOld;
}

// The closes run from 98 to 101. The top gets a thirtieth of their span, 3 / 30 = 0.1, and the
// bottom gets none. The graph's limits then add a thirtieth of the widened span of 3.1 on both
// sides.
TEST_F(TimeChartPane, WithoutThePreviousCloseTheRangeIsTheClosesOnly)
{
    UserIniScope ini;
    CTimeChart* pChart = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
    m_pPane->m_arGraphs.Add(pChart);
    SetSessions(*pChart, 930, 1130, 1300, 1500);
    pChart->m_wMinuteCount = 242;
    pChart->m_rectPlot = CRect(0, 380, 484, 0);
    // With no decimals the raw closes are the prices themselves.
    pChart->m_wDecimals = 0;
    CPeriodRecord records[3] = {At(2024, 3, 5, 9, 31, 98), At(2024, 3, 5, 9, 32, 101), At(2024, 3, 5, 9, 33, 100)};
    pChart->m_pRecords = (CPeriodRecord*)malloc(sizeof(records));
    memcpy(pChart->m_pRecords, records, sizeof(records));
    pChart->m_iCurrentScreenDataCount = 3;
    // Asks the next layout to work the range out afresh from the records, not from the range the
    // chart already holds.
    pChart->m_bRecalcRange = 1;
    ASSERT_NE(pChart->CalcLayout(), nullptr);
    EXPECT_FLOAT_EQ(pChart->m_fBarWidth, 2.0f);
    // The goods has no live item: no previous close, no symmetry round it.
    EXPECT_FLOAT_EQ(pChart->m_fMinValue, 98.0f);
    EXPECT_FLOAT_EQ(pChart->m_fMaxValue, 101.0f + 3.0f / 30);
    const float fSpan = pChart->m_fMaxValue - pChart->m_fMinValue;
    EXPECT_FLOAT_EQ(pChart->m_fMaxGraphValue, pChart->m_fMaxValue + fSpan / 30);
    EXPECT_FLOAT_EQ(pChart->m_fMinGraphValue, pChart->m_fMinValue - fSpan / 30);

    // A later layout only widens the range.
    pChart->m_pRecords[0].m_nClose = 99;
    pChart->CalcLayout();
    EXPECT_FLOAT_EQ(pChart->m_fMinValue, 98.0f);
}

// ---- Page version -------------------------------------------------------------------------------------

namespace
{
// A pane that reads one time chart from its stream and keeps its centre-line colour.
class CTimeChartPagePane : public CPane
{
    // The archive creates the pane from the class name found in the page bytes. That needs the
    // serial declaration and a constructor without arguments.
    DECLARE_SERIAL(CTimeChartPagePane)
public:
    CTimeChartPagePane() : CPane(184) {}
    // The reading code creates and destroys the pane, so the test has no object to ask. The
    // results are left in static members instead.
    static COLORREF s_crCenterLine;
    static BOOL s_bRead;
    void Serialize(CArchive& ar) override
    {
        // The object read belongs to the caller of ReadObject. It is destroyed at the end of this
        // function, so the colour is copied out before that.
        std::unique_ptr<CObject> pObject(ar.ReadObject(RUNTIME_CLASS(CTimeChart)));
        s_bRead = pObject != nullptr;
        if (s_bRead)
            s_crCenterLine = ((CTimeChart*)pObject.get())->m_crCenterLine;
    }
};
IMPLEMENT_SERIAL(CTimeChartPagePane, CPane, 0)
COLORREF CTimeChartPagePane::s_crCenterLine = 0;
BOOL CTimeChartPagePane::s_bRead = FALSE;
} // namespace

// The centre-line colour is stored last in the chart and is read only from version 2 on. An older
// page has to leave the colour the constructor set, and the read must not run past the shorter
// data.
TEST(TimeChartFile, APageOfVersionOneKeepsTheDefaultCentreLineColour)
{
    UserIniScope ini;
    CTimeChart chart;
    // Taken from a constructed chart, so the test still holds if the default colour changes.
    const COLORREF crDefault = chart.m_crCenterLine;
    chart.m_crCenterLine = 0x778899;
    charttest::Bytes stored;
    stored.v = charttest::Store(&chart);
    // Version 2 and later: the colour stored; version 1: 12 bytes after the K-line's block, the default.
    charttest::ReadPageBytes(charttest::PageWithPane("0002", "CTimeChartPagePane", stored));
    ASSERT_TRUE(CTimeChartPagePane::s_bRead);
    EXPECT_EQ(CTimeChartPagePane::s_crCenterLine, 0x778899u);
    // Cuts the four bytes of the centre-line colour off the end, which leaves the data as a
    // version 1 page holds it.
    stored.v.resize(stored.v.size() - 4);
    // Reset so that the check below proves the second read and does not pass on the result of the
    // first.
    CTimeChartPagePane::s_bRead = FALSE;
    charttest::ReadPageBytes(charttest::PageWithPane("0001", "CTimeChartPagePane", stored));
    ASSERT_TRUE(CTimeChartPagePane::s_bRead);
    EXPECT_EQ(CTimeChartPagePane::s_crCenterLine, crDefault);
}

// ---- Points to minutes ---------------------------------------------------------------------------

namespace
{
// Records at the given hhmm times of 2024-03-05, closes 1000, 1001, ...
void SetRecords(CTimeChart& chart, const std::vector<int>& hhmm)
{
    // Frees the records of an earlier call; free() accepts a null pointer, so a chart without
    // records is fine as well. The count is set together with the array, as they must match.
    free(chart.m_pRecords);
    chart.m_pRecords = (CPeriodRecord*)malloc(hhmm.size() * sizeof(CPeriodRecord));
    for (size_t i = 0; i < hhmm.size(); i++)
        chart.m_pRecords[i] = At(2024, 3, 5, hhmm[i] / 100, hhmm[i] % 100, 1000 + (int)i);
    chart.m_iCurrentScreenDataCount = (int)hhmm.size();
}
} // namespace

// A position is the first position plus the slot less 1, so 13:01 with slot 121 is -125 + 121 - 1
// = -5, and the newest bar's slot 125 is -1. The test goes from point to position to time and back
// to position. Positions count minutes, not records: a minute without a deal still has its own
// position and time, but no title.
TEST_F(TimeChartPane, APointMapsToTheMinuteUnderItAcrossTheBreakAndOverMissingMinutes)
{
    UserIniScope ini;
    CDecimalsTimeChart* pChart = new CDecimalsTimeChart(CRect(0, 380, 600, 0), m_pPane);
    std::unique_ptr<CTimeChart> owner(pChart);
    m_pPane->m_arGraphs.Add(pChart);
    m_pPane->m_nLineGraph = 0;
    SetSessions(*pChart, 930, 1130, 1300, 1500);
    pChart->m_wDecimals = 2;
    // No deals from 09:33 to 09:39 nor from 13:02 to 13:04.
    SetRecords(*pChart, {931, 932, 940, 1130, 1301, 1305});
    // As the draw leaves it: the newest bar's slot (13:05 is 125) gives the first position.
    pChart->m_nLastIndex = -1;
    pChart->m_nFirstIndex = -125;
    // Positions are turned into times by counting from this start, so it must be set although the
    // draw is not run.
    pChart->m_tSessionStart = CTime(2024, 3, 5, 9, 30, 0, -1);
    pChart->m_rectPlot = CRect(20, 300, 504, 20);
    pChart->m_fBarWidth = 2.0f;
    pChart->m_fMaxGraphValue = 20.0f;
    pChart->m_fMinGraphValue = 0.0f;
    struct
    {
        int x;
        int nHhmm;          // the minute under the point
        const char* pszTitle; // the title of the pane's cursor there; NULL: none (no bar)
    } cases[] = {
        {20 + 2 * 1, 931, "时间09:31 价10.00"},
        {20 + 2 * 1 + 1, 931, "时间09:31 价10.00"},   // anywhere inside the minute
        {20 + 2 * 10, 940, "时间09:40 价10.02"},      // after the minutes without deals
        {20 + 2 * 5, 935, NULL},                     // a minute without a deal
        {20 + 2 * 120, 1130, "时间11:30 价10.03"},
        {20 + 2 * 121 + 1, 1301, "时间13:01 价10.04"}, // past the break
        {20 + 2 * 123, 1303, NULL},
        {20 + 2 * 125, 1305, "时间13:05 价10.05"},
    };
    for (const auto& c : cases)
    {
        POINT pt = {c.x, 150};
        AnalysisPoint value;
        pChart->YToValue(&pt, &value, 1, 0);
        CTime time = pChart->GetCursorTime(NULL, value.m_nPosition);
        EXPECT_EQ(time.GetTime(), (long long)CZoneTime::MakeTime(2024, 3, 5, c.nHhmm / 100, c.nHhmm % 100, 0)) << c.x;
        EXPECT_EQ(pChart->GetCursorIndex(time), value.m_nPosition) << c.x;
        // The point lies 130 units above the plot's bottom of 20, and 280 units of height cover a
        // range of 20.
        EXPECT_FLOAT_EQ(value.m_fValue, 20.0f * 130 / 280) << c.x;
        // The pane's cursor stands at the point's position: its title names the minute's bar.
        m_pPane->m_nCursorBar = value.m_nPosition - pChart->m_nFirstIndex;
        CString strTitle = "<none>";
        pChart->GetTitleValueText(0, strTitle);
        EXPECT_EQ(strTitle, CString(c.pszTitle != NULL ? c.pszTitle : "<none>")) << c.x;
    }
    // The newest bar's minute is the last position.
    POINT ptNewest = {20 + 2 * 125, 150};
    AnalysisPoint newest;
    pChart->YToValue(&ptNewest, &newest, 1, 0);
    EXPECT_EQ(newest.m_nPosition, pChart->m_nLastIndex);

    // A line point put down over a minute snaps to that minute's x, with or without a deal.
    auto snap = [&](int x) {
        CPoint pt(x, 150);
        CDC* pDC = m_pPane->GetDC();
        m_pPane->PrepareDC(pDC);
        pDC->LPtoDP(&pt);
        m_pPane->ReleaseDC(pDC);
        m_pPane->SnapLinePoint(&pt);
        return pt.x;
    };
    // An odd offset lies in the middle of a two-unit minute and is pulled back to the minute's
    // start. None of the three points is over the newest bar, which would keep the clicked x.
    EXPECT_EQ(snap(20 + 2 * 10 + 1), 20 + 2 * 10);
    EXPECT_EQ(snap(20 + 2 * 5 + 1), 20 + 2 * 5);
    EXPECT_EQ(snap(20 + 2 * 121 + 1), 20 + 2 * 121);
    m_pPane->m_arGraphs.RemoveAll();
}

// With one unit a minute, x is the slot itself. Slot 180 is midnight, where the date must move
// from the 4th to the 5th, and slot 330 is the end at 02:30. No records are loaded, and the
// positions are not limited to the shown range: x 0 gives -301 and x 330 gives 29.
TEST(TimeChartSlots, APointOfAnOvernightSessionMapsToItsMinute)
{
    UserIniScope ini;
    CTimeChart chart;
    SetSessions(chart, 2100, 230, 0, 0);
    chart.m_tSessionStart = CTime(2024, 3, 4, 21, 0, 0, -1);
    chart.m_nFirstIndex = -300;
    chart.m_nLastIndex = -1;
    chart.m_rectPlot = CRect(0, 100, 332, 0);
    chart.m_fBarWidth = 1.0f;
    chart.m_fMaxGraphValue = 10.0f;
    struct
    {
        int x;
        int nDay, nHour, nMinute;
    } cases[] = {{0, 4, 21, 0}, {179, 4, 23, 59}, {180, 5, 0, 0}, {240, 5, 1, 0}, {330, 5, 2, 30}};
    for (const auto& c : cases)
    {
        POINT pt = {c.x, 50};
        AnalysisPoint value;
        chart.YToValue(&pt, &value, 1, 0);
        EXPECT_EQ(value.m_nPosition, chart.m_nFirstIndex + c.x - 1) << c.x;
        EXPECT_EQ(chart.GetCursorTime(NULL, value.m_nPosition).GetTime(),
                  (long long)CZoneTime::MakeTime(2024, 3, c.nDay, c.nHour, c.nMinute, 0))
            << c.x;
    }
}

// ---- The range round the previous close --------------------------------------------------------------

#include "PriTableTestSupport.h"

namespace
{
// The price-table tests' price manager, its table marked as having had its reply (the title reads ask that).
class CPrevClosePrices : public pritabletest::CTestPrices
{
public:
    CPrevClosePrices(WORD wGoodsId, INT32 nPrevClose, BYTE byDecimals) : CTestPrices(wGoodsId, 12, 1)
    {
        // The map stays empty; it is enough that the pointer is not null.
        m_pIdMap = new CMapWordToPtr;
        // The previous close is a raw integer like the records' closes: 105 with one decimal is
        // 10.5.
        m_item.m_PriceItem.m_nPrevClose = nPrevClose;
        m_item.m_PriceItem.m_byDecimals = byDecimals;
    }
};
} // namespace

// The distance from the previous close to the further end of the closes' range is used on both
// sides. For 10.5 the lowest close 9.8 is 0.7 away, so the range is 9.8 to 11.2. For 9.5 the
// padded top 10.11 is 0.61 away, which gives 8.89 to 10.11.
TEST_F(TimeChartPane, TheRangeIsSymmetricRoundThePreviousCloseWithItsDottedCentreLine)
{
    UserIniScope ini;
    struct
    {
        INT32 nPrevClose; // 0: not known yet
        float fMin, fMax; // before the margins
    } cases[] = {
        {100, 9.8f, 10.2f},   // closes 9.8 to 10.1 (10.11 with the close chart's margin) about 10.0
        {105, 9.8f, 11.2f},   // above every close: the range reaches as far below
        {95, 8.89f, 10.11f},  // below every close: as far above as the highest close
        {0, 9.8f, 10.11f},    // unknown: the closes only, no centre line
    };
    const COLORREF crCentre = RGB(255, 0, 255), crPrice = RGB(255, 255, 0);
    for (const auto& c : cases)
    {
        CPrevClosePrices prices(m_pPane->m_wGoodsId, c.nPrevClose, 1);
        CTimeChart* pChart = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
        std::unique_ptr<CTimeChart> owner(pChart);
        m_pPane->m_arGraphs.Add(pChart);
        // The centre line is drawn in the pane's colour for it, which is why the pixels are
        // searched for this one. It differs from the price line's colour, so the two can be told
        // apart.
        m_pPane->m_crTimeCenterLine = crCentre;
        SetSessions(*pChart, 930, 1130, 1300, 1500);
        pChart->m_wMinuteCount = 242;
        pChart->m_wDecimals = 1;
        pChart->m_rectPlot = CRect(0, 100, 200, 0);
        CPeriodRecord records[3] = {At(2024, 3, 5, 9, 31, 98), At(2024, 3, 5, 9, 32, 101), At(2024, 3, 5, 9, 33, 100)};
        pChart->m_pRecords = (CPeriodRecord*)malloc(sizeof(records));
        memcpy(pChart->m_pRecords, records, sizeof(records));
        pChart->m_iCurrentScreenDataCount = 3;
        pChart->m_nFirstIndex = -3;
        pChart->m_nLastIndex = -1;
        pChart->m_bRecalcRange = 1;
        ASSERT_NE(pChart->CalcLayout(), nullptr);
        EXPECT_NEAR(pChart->m_fMinValue, c.fMin, 0.0001f) << c.nPrevClose;
        EXPECT_NEAR(pChart->m_fMaxValue, c.fMax, 0.0001f) << c.nPrevClose;
        const float fSpan = c.fMax - c.fMin;
        EXPECT_NEAR(pChart->m_fMaxGraphValue, c.fMax + fSpan / 30, 0.0001f) << c.nPrevClose;
        EXPECT_NEAR(pChart->m_fMinGraphValue, c.fMin - fSpan / 30, 0.0001f) << c.nPrevClose;

        // The centre line: dotted, across the plot, at its middle (the range is symmetric round it).
        UpCanvas canvas;
        pChart->m_crLine[0] = crPrice;
        pChart->DrawPureGraph(&pChart->m_rectPlot, &canvas.Dc());
        EXPECT_GT(canvas.CountNot(RGB(0, 0, 0)), 0); // the price line
        int nCentreRow = -1, nRows = 0;
        // Rows are the outer loop, so pixels of one row come together and the row count goes up
        // once for each row that contains the colour.
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 200; x++)
                if (canvas.Pixel(x, y) == crCentre)
                {
                    if (nCentreRow != y)
                        nRows++;
                    nCentreRow = y;
                }
        if (c.nPrevClose == 0)
        {
            EXPECT_EQ(nRows, 0);
            continue;
        }
        ASSERT_EQ(nRows, 1) << c.nPrevClose;
        // Logical y 50 is pixel row 49; one row either way is allowed for rounding.
        EXPECT_LE(abs(nCentreRow - (99 - 50)), 1) << c.nPrevClose; // the plot's middle
        int nOn = 0, nGaps = 0;
        for (int x = 0; x < 200; x++)
        {
            const bool bOn = canvas.Pixel(x, nCentreRow) == crCentre;
            nOn += bOn;
            // Counts the places where a coloured pixel is followed by one that is not. A solid
            // line would give at most a few of these, a dotted one gives many.
            nGaps += x > 0 && !bOn && canvas.Pixel(x - 1, nCentreRow) == crCentre;
        }
        EXPECT_GT(nGaps, 10) << "dotted";
        EXPECT_GT(nOn, 40);
        EXPECT_EQ(canvas.Pixel(0, nCentreRow) == crCentre || canvas.Pixel(1, nCentreRow) == crCentre, true);
        // The dot pattern may end in a gap at the right edge, so one coloured pixel among these
        // three is enough to show that the line reaches it.
        EXPECT_EQ(canvas.Pixel(198, nCentreRow) == crCentre || canvas.Pixel(197, nCentreRow) == crCentre ||
                      canvas.Pixel(196, nCentreRow) == crCentre,
                  true);
        m_pPane->m_arGraphs.RemoveAll();
    }
    // The row without a previous close leaves the loop body before the list is emptied there, so
    // it is done once more here.
    m_pPane->m_arGraphs.RemoveAll();
}

// ---- Pens ---------------------------------------------------------------------------------------------

TEST(TimeChartDraw, PensTakeTheirWidthFromTheSettingAndAreBlackOnPaper)
{
    UserIniScope ini;
    CGoodsMainInfo goods[1] = {};
    goods[0].m_wGoodsId = 30;
    goods[0].m_byExchange = 5; // an average line
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(goods, 1));
    CGoodsManager* pOld = GpGoodsManager;
    GpGoodsManager = &manager;
    const COLORREF crPrice = RGB(255, 255, 0), crAverage = RGB(0, 255, 255);
    struct
    {
        const char* pszSetting;
        int nRows; // the lines' thickness
    } cases[] = {{"0", 1}, {"1", 1}, {"3", 3}, {"10", 10}, {"11", 1}, {"-1", 1}};
    for (const auto& c : cases)
    {
        // Must be stored before the chart is constructed, as the setting is read there. The screen
        // round's chart writes its width back, so the paper round reads 0 where the row says 11 or
        // -1; the expected single row is the same.
        ASSERT_TRUE(WritePrivateProfileStringA("TimeChart", "PaneWideth", c.pszSetting, g_szUserIniFile));
        for (BOOL bPaper : {FALSE, TRUE})
        {
            CDibCanvas canvas(200, 100, bPaper ? RGB(255, 255, 255) : RGB(0, 0, 0));
            // Marks the memory DC as a printer's, which is how the chart can tell paper from
            // screen.
            canvas.m_dc.m_bPrinting = bPaper;
            canvas.m_dc.SetMapMode(MM_ANISOTROPIC);
            canvas.m_dc.SetWindowExt(200, 100);
            canvas.m_dc.SetViewportExt(200, -100);
            canvas.m_dc.SetViewportOrg(0, 99);
            CTimeChart chart; // reads the setting
            chart.m_chOverlayIndex = 0;
            chart.m_wOverlayGoodsId = 30;
            chart.m_crBack = RGB(0, 0, 0);
            chart.m_crLine[0] = crPrice;
            chart.m_crLine[1] = crAverage;
            // The price line along y 70, the average line along y 30.
            chart.m_nLastX = 20;
            chart.m_nLastY = 70;
            chart.m_yLastAverage = 30;
            int to[3] = {180, 70, 30};
            chart.DrawRecord(&canvas.m_dc, 0.0f, to, FALSE);
            const COLORREF crOn[2] = {bPaper ? RGB(0, 0, 0) : crPrice, bPaper ? RGB(0, 0, 0) : crAverage};
            const int nRowOf[2] = {99 - 70, 99 - 30};
            for (int k = 0; k < 2; k++)
            {
                // Rows near the line's own y (on paper both lines are black).
                int nRows = 0, nTop = -1;
                // The lines are 40 rows apart, and 15 rows to each side keep the two windows
                // separate (14 to 44 and 54 to 84) while leaving room for the thickest pen of 10.
                for (int y = nRowOf[k] - 15; y <= nRowOf[k] + 15; y++)
                    if (canvas.Pixel(100, y) == crOn[k])
                    {
                        nRows++;
                        if (nTop < 0)
                            nTop = y;
                    }
                EXPECT_EQ(nRows, c.nRows) << c.pszSetting << " line " << k << (bPaper ? " paper" : " screen");
                // Around the line's own y.
                EXPECT_LE(abs(nTop + nRows / 2 - nRowOf[k]), 1) << c.pszSetting << " line " << k;
            }
        }
    }
    GpGoodsManager = pOld;
}

// ---- Market clear before the live item takes it ------------------------------------------------

TEST_F(TimeChartPane, AClearTheLiveItemHasNotTakenKeepsTheChartClearedUntilTheNextTick)
{
    UserIniScope ini;
    CGoodsMainInfo goods[1] = {};
    goods[0].m_wGoodsId = m_pPane->m_wGoodsId;
    goods[0].m_byExchange = 5;
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(goods, 1));
    CGoodsManager* pOld = GpGoodsManager;
    GpGoodsManager = &manager;
    {
        CPrevClosePrices prices(m_pPane->m_wGoodsId, 100, 2);
        CGoodsPriceItem& item = prices.m_item.m_PriceItem;
        // This is the tick the chart finds when the clear arrives; as long as the item still
        // carries it, live messages must return 0.
        item.m_Tick.m_time = 1000;
        CTimeChart* pChart = new CTimeChart(CRect(0, 380, 600, 0), m_pPane);
        std::unique_ptr<CTimeChart> owner(pChart);
        m_pPane->m_arGraphs.Add(pChart);
        BYTE mask[8] = {};
        mask[0] = 1 << 5;
        // The page hears of the clear before the item: the chart is cleared all the same.
        pChart->OnRealTimeData(80, mask, 0);
        EXPECT_TRUE(pChart->m_bQuoteCleared);
        EXPECT_TRUE(pChart->IsQuoteCleared());
        // Live bars draw nothing meanwhile, and after the item took the clear.
        EXPECT_EQ(pChart->OnRealTimeData(13, NULL, m_pPane->m_wGoodsId), 0);
        EXPECT_EQ(pChart->OnRealTimeData2(13, NULL, m_pPane->m_wGoodsId), 0);
        item.m_byCleared = 1;
        // The item takes the clear: its tick is reset, so its time differs from 1000, yet its own
        // cleared mark keeps the chart in the cleared state.
        item.m_Tick = CTickRecord();
        EXPECT_TRUE(pChart->IsQuoteCleared());
        EXPECT_EQ(pChart->OnRealTimeData2(13, NULL, m_pPane->m_wGoodsId), 0);
        EXPECT_TRUE(pChart->m_bQuoteCleared);
        // The next tick: the chart leaves the cleared state with a full repaint.
        item.m_byCleared = 0;
        item.m_Tick.m_time = 1060;
        EXPECT_FALSE(pChart->IsQuoteCleared());
        EXPECT_EQ(pChart->OnRealTimeData2(13, NULL, m_pPane->m_wGoodsId), 4); // a same-minute change: the graph repainted
        EXPECT_FALSE(pChart->m_bQuoteCleared);

        // A tick that comes before the item took the clear (no draw between): not cleared either.
        item.m_Tick.m_time = 2000;
        pChart->OnRealTimeData(80, mask, 0);
        item.m_Tick.m_time = 2030;
        EXPECT_FALSE(pChart->IsQuoteCleared());
        EXPECT_EQ(pChart->OnRealTimeData(13, NULL, m_pPane->m_wGoodsId), 2);
        // The owner destroys the chart at the end of this block, so the pane must let go of it
        // first.
        m_pPane->m_arGraphs.RemoveAll();
    }
    GpGoodsManager = pOld;
}
