// The tower chart, the K-line cost distribution, the bar and close-price
// charts and the new-price line over the real history cache (bars written
// into the test's own history files) and the real pane; pixels on memory DCs
// over DIB sections, drawing calls through the drawing recorder.
#include "ChartTestSupport.h"
#include "AddOrSubtractChart.h"
#include "ChartTip.h"
#include "ClosePriceChart.h"
#include "Clock.h"
#include "GdiTestSupport.h"
#include "GraphData.h"
#include "GraphDataMgr.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "KChart.h"
#include "ModelServices.h"
#include "NewPriceLine.h"
#include "TowerChart.h"
#include "ZoneTime.h"

#include <functional>
#include <map>
#include <math.h>
#include <string.h>

using namespace charttest;
using testsupport::DrawnItem;

namespace
{
const INT32 kFirstDay = 1704153600; // 2024-01-02 00:00 Beijing

// Bars of given opens and closes (scaled), a day apart; high and low around them.
std::vector<CPeriodRecord> BarsOf(const std::vector<std::pair<int, int>>& openClose, INT32 nFirst = kFirstDay,
                                  int nStep = 86400)
{
    std::vector<CPeriodRecord> bars(openClose.size());
    for (size_t i = 0; i < bars.size(); i++)
    {
        bars[i].m_time = nFirst + (INT32)i * nStep;
        bars[i].m_nOpen = openClose[i].first;
        bars[i].m_nClose = openClose[i].second;
        // High and low lie one step outside the body: a bar of {95, 100} gets 101 and 94. Charts
        // that draw from open and close alone do not show them.
        bars[i].m_nHigh = std::max(openClose[i].first, openClose[i].second) + 1;
        bars[i].m_nLow = std::min(openClose[i].first, openClose[i].second) - 1;
        bars[i].m_nVolume = 100;
    }
    return bars;
}

std::vector<CPeriodRecord> ClosesOf(const std::vector<int>& closes)
{
    std::vector<std::pair<int, int>> openClose;
    // Open equals close, so what a test sees comes from the change between bars. A close of 0
    // serves as a gap once the test marks that record invalid.
    for (int c : closes)
        openClose.push_back({c, c});
    return BarsOf(openClose);
}

int YOf(CGraph* pGraph, float fValue)
{
    AnalysisPoint point;
    point.m_fValue = fValue;
    POINT pt = {0, 0};
    // Asks the chart itself for the position, so the answer follows its present plot and value
    // range. Call it after the chart has been drawn or framed; before that the range is not the
    // one under test.
    pGraph->ValueToY(&point, &pt, 1, 2);
    return pt.y;
}

std::vector<DrawnItem> OfKind(const std::vector<DrawnItem>& items, DrawnItem::Kind kind)
{
    // The order of drawing is kept, so index k in the result is the k-th item of that kind.
    std::vector<DrawnItem> out;
    for (const DrawnItem& item : items)
        if (item.kind == kind)
            out.push_back(item);
    return out;
}

// A tower chart that records which records' tips it was asked for.
class CTipRecordingTower : public CTowerChart
{
public:
    CTipRecordingTower(const CRect& rect, CGraphPane* pPane) : CTowerChart(rect, pPane) {}
    std::vector<INT32> m_tipTimes;
    void GetRecordTipText(CString& strText, CPeriodRecord record) override
    {
        // Noted before the base builds the text, so the test can tell which record was hit without
        // reading the text.
        m_tipTimes.push_back(record.m_time);
        CTowerChart::GetRecordTipText(strText, record);
    }
};

class ChartTypesFixture : public ChartFixture
{
protected:
    // TearDown releases these three in the reverse order of their making, after the pane and the
    // cache are gone.
    std::unique_ptr<historytest::ModelScope> m_model;
    std::unique_ptr<historytest::AppModeScope> m_mode;
    std::unique_ptr<hisdatatest::TestPriceManager> m_prices;
    // A fixed time makes the results independent of the day on which the tests run.
    // AfxSetClockSource holds its address, so TearDown must take it back before the fixture dies.
    CFixedClockSource m_clock;
    // The program-wide cache is swapped for an empty one in each test; this pointer and the two
    // flags below remember what has to be put back.
    CGraphDataMgr* m_pOldMgr = nullptr;
    BOOL m_bOldLocal = FALSE, m_bOldAsync = FALSE;

    void SetUp() override
    {
        ChartFixture::SetUp();
        m_model.reset(new historytest::ModelScope);
        m_mode.reset(new historytest::AppModeScope(APPMODE_OFFLINE));
        m_prices.reset(new hisdatatest::TestPriceManager);
        // Goods 7 has one decimal unless a test says otherwise, so a stored 95 means 9.5.
        m_prices->Item(7).m_PriceItem.m_byDecimals = 1;
        m_prices->Item(7).m_PriceItem.m_byPriceUnit = 10;
        m_bOldLocal = g_bLocalBuffData;
        m_bOldAsync = g_bHisDataAsync;
        // The tests write bars and draw at once without pumping messages, so the cache has to read
        // the local files within the call.
        g_bLocalBuffData = TRUE;
        g_bHisDataAsync = FALSE;
        m_clock.SetUnixTime(kFirstDay + 400 * 86400);
        AfxSetClockSource(&m_clock);
        m_pOldMgr = GpGraphDataMgr;
        GpGraphDataMgr = new CGraphDataMgr;
        // Ten bars in the view, more than the short tests write, so their records fit in it whole.
        m_pPane->m_nBarCount = 10;
        m_pPane->m_crRise = RGB(255, 0, 0);
        m_pPane->m_crFall = RGB(0, 200, 0);
        m_pPane->m_crBackground = RGB(0, 0, 0);
    }
    void TearDown() override
    {
        // The test's cache goes first and the old one is back in place before the base TearDown
        // destroys the pane, so nothing run there meets a deleted cache.
        delete GpGraphDataMgr;
        GpGraphDataMgr = m_pOldMgr;
        AfxSetClockSource(nullptr);
        g_bLocalBuffData = m_bOldLocal;
        g_bHisDataAsync = m_bOldAsync;
        ChartFixture::TearDown();
        m_prices.reset();
        m_mode.reset();
        m_model.reset();
    }
    static void WriteBars(WORD wGoodsId, int nPeriod, const std::vector<CPeriodRecord>& bars)
    {
        // The bars are added behind those already in the goods' file of that period, so a second
        // call must continue in time. A cache that has already read the file is not told; see
        // FreshCache.
        CGraphData writer(wGoodsId, nPeriod);
        ASSERT_EQ(writer.AppendToFile(bars.data(), wGoodsId, nPeriod, (int)bars.size()), 1);
    }
    static void Plain(CGraph* pGraph)
    {
        // With axes, names, grids and frame off, what the recorder collects is mainly the chart's
        // own drawing, and the item counts in the tests hold.
        pGraph->m_bShowValueAxis = pGraph->m_bShowName = pGraph->m_bShowTimeAxis = 0;
        pGraph->m_bShowHGrid = pGraph->m_bShowVGrid = pGraph->m_bShowFrame = 0;
        pGraph->m_bShowPeriodTitle = 0;
    }
    template <class T> T* Add(T* pGraph)
    {
        // Plain comes before the chart joins the pane, so a test that wants an axis switches it on
        // after Add. To delete the chart itself, a test must first take it out of the pane's list.
        Plain(pGraph);
        m_pPane->m_arGraphs.Add(pGraph);
        return pGraph;
    }
    std::vector<DrawnItem> Draw(CGraph* pGraph, BOOL bPrinting = FALSE)
    {
        testsupport::CDrawingRecorder recorder;
        // Drawing also loads the records and sets the value range, so some tests call Draw for
        // that effect alone and drop the items.
        Record(pGraph, recorder, bPrinting);
        return recorder.Items();
    }
    // The history cache's newest record block of a goods (the pane's period).
    BYTE* NewestBlock(WORD wGoodsId)
    {
        // The entry is made when the cache has none yet, so this also works before the first
        // drawing. The result points into the cache: copying a record over it plays the part of a
        // pushed bar, and FreshCache makes the pointer invalid.
        CGraphData* pData = GpGraphDataMgr->FindData(wGoodsId, m_pPane->m_nPeriod);
        if (pData == nullptr)
            pData = GpGraphDataMgr->AddData(wGoodsId, m_pPane->m_nPeriod);
        return pData->m_pLastRecord;
    }
    // A new history cache (it reads the files again).
    void FreshCache()
    {
        delete GpGraphDataMgr;
        GpGraphDataMgr = new CGraphDataMgr;
    }
    CPoint ToDevice(CPoint pt)
    {
        // Chart coordinates run upwards (the plots go from 380 at the top to 0), while pixels and
        // mouse points run downwards. The pane's mapping turns one into the other.
        CClientDC dc(m_pPane);
        m_pPane->PrepareDC(&dc);
        dc.LPtoDP(&pt);
        return pt;
    }
    // A canvas of the pane's client size in the pane's mapping, black.
    std::unique_ptr<CDibCanvas> Canvas()
    {
        // Black matters: a colour combined by exclusive-or with 0 stays itself, and whatever is
        // not black was drawn.
        std::unique_ptr<CDibCanvas> canvas(new CDibCanvas(kClientWidth, kClientHeight, RGB(0, 0, 0)));
        m_pPane->PrepareDC(&canvas->m_dc);
        return canvas;
    }
};
} // namespace

// ---- Tower chart ------------------------------------------------------------------------------------

namespace
{
struct TowerBlock
{
    float fTop, fBottom;
    bool bRising; // drawn in the rising colour
};
struct TowerCase
{
    const char* what;
    std::vector<std::pair<int, int>> bars; // open, close (one decimal)
    std::vector<TowerBlock> blocks;        // the rectangles drawn, in order
    // 0 after a start that rises, 1 after one that falls, 2 once the tower has turned. It is a
    // static member, so it must be read before another tower is drawn.
    BYTE byState;                          // s_nTowerState afterwards
    float fTurnLevel;                      // s_fTurnLevel afterwards (when a turn happened)
    BYTE bRising;
    float fTop, fBottom;
};
} // namespace

TEST_F(ChartTypesFixture, TowerBlocksBoundsStatesAndColours)
{
    const TowerCase cases[] = {
        {"the example: a pull-back inside the last block keeps the rising colour, then a turn",
         {{95, 100}, {110, 110}, {120, 120}, {115, 115}, {90, 90}},
         {{10, 9.5f, true}, {11, 10, true}, {12, 11, true}, {12, 11.5f, true}, {12, 11.5f, true}, {11.5f, 9, false}},
         2, 11.5f, 0, 11.5f, 9},
        {"two turns in a row: the second takes its middle level from the turn level",
         {{95, 100}, {110, 110}, {120, 120}, {90, 90}, {130, 130}},
         {{10, 9.5f, true}, {11, 10, true}, {12, 11, true}, {12, 11, true}, {11, 9, false}, {13, 11, true}, {11, 9, false}},
         2, 12, 1, 13, 9},
        {"falling from the first record, a rise inside the last block keeps the falling colour",
         {{120, 110}, {100, 100}, {105, 105}},
         {{12, 11, false}, {11, 10, false}, {10.5f, 10, false}},
         1, 0, 0, 10.5f, 10},
    };
    // Each case has its own goods, because the bars are added to files: with one goods, the second
    // case would start behind the bars of the first.
    const WORD wGoods[] = {7, 8, 23};
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); n++)
    {
        const TowerCase& c = cases[n];
        SCOPED_TRACE(c.what);
        m_pPane->m_wGoodsId = wGoods[n];
        m_prices->Item(wGoods[n]).m_PriceItem.m_byDecimals = 1;
        WriteBars(wGoods[n], 1440, BarsOf(c.bars));
        CTowerChart* pTower = Add(new CTowerChart(CRect(0, 380, 600, 0), m_pPane));
        // In the first case five bars give six rectangles. The close of 9 lies below the last
        // block (12 to 11.5), so its slot gets that block again in the rising colour and then 11.5
        // to 9 in the falling one.
        std::vector<DrawnItem> rects = OfKind(Draw(pTower), DrawnItem::rectangle);
        ASSERT_EQ(rects.size(), c.blocks.size());
        for (size_t k = 0; k < rects.size(); k++)
        {
            const TowerBlock& b = c.blocks[k];
            CRect r(rects[k].rect);
            // A recorded rectangle may have its edges swapped, since chart values grow upwards.
            // After sorting, top is the smaller y; one unit is allowed for rounding.
            r.NormalizeRect();
            int yTop = YOf(pTower, b.fTop), yBottom = YOf(pTower, b.fBottom);
            EXPECT_NEAR(r.top, std::min(yTop, yBottom), 1) << "block " << k;
            EXPECT_NEAR(r.bottom, std::max(yTop, yBottom), 1) << "block " << k;
            EXPECT_EQ(rects[k].crPen, b.bRising ? pTower->m_crUp : pTower->m_crDown) << "block " << k;
        }
        EXPECT_EQ(CTowerChart::s_nTowerState, c.byState);
        // The level is compared after a turn alone. Without one the static member may hold what an
        // earlier tower left there, which is why the third case's 0 is not checked.
        if (c.byState == 2)
        {
            EXPECT_FLOAT_EQ(CTowerChart::s_fTurnLevel, c.fTurnLevel);
        }
        EXPECT_EQ(pTower->m_bTowerRising, c.bRising);
        EXPECT_FLOAT_EQ(pTower->m_fTowerTop, c.fTop);
        EXPECT_FLOAT_EQ(pTower->m_fTowerBottom, c.fBottom);
        EXPECT_FLOAT_EQ(pTower->m_fPrevClose, c.bars.back().second / 10.0f);
        // The pane must forget the chart before it is deleted, and the next case then starts with
        // an empty list.
        m_pPane->m_arGraphs.RemoveAll();
        delete pTower;
    }
}

TEST_F(ChartTypesFixture, TowerStartsRisingOnAnEqualOpenAndClose)
{
    CTowerChart tower(CRect(0, 380, 600, 0), m_pPane);
    // The tower's direction comes from the first bar's own body. Equal open and close count as
    // rising; in the second call an open of 10.5 above a close of 10 starts a falling tower. No
    // device context is needed for the state.
    tower.DrawTowerBlock(NULL, 10, 10, -1, -1, 0, 10, FALSE, FALSE, FALSE, CPoint(0, 0));
    EXPECT_EQ(tower.m_bTowerRising, 1);
    EXPECT_EQ(CTowerChart::s_nTowerState, 0);
    tower.DrawTowerBlock(NULL, 10.5f, 10, -1, -1, 0, 10, FALSE, FALSE, FALSE, CPoint(0, 0));
    EXPECT_EQ(tower.m_bTowerRising, 0);
    EXPECT_EQ(CTowerChart::s_nTowerState, 1);
}

TEST_F(ChartTypesFixture, TowerOnPaperRisingHollowFallingFilledBothBlack)
{
    // The options are set against what paper shows: rising blocks filled, falling ones hollow. On
    // paper the result is the reverse and black even with colour printing on, so neither the
    // options nor the colours may reach the printed tower.
    m_pPane->m_bSolidRiseBars = 1;
    m_pPane->m_bSolidFallBars = 0;
    m_pPane->m_bColorPrint = 1;
    WriteBars(7, 1440, BarsOf({{95, 100}, {110, 110}, {90, 90}, {80, 80}}));
    CTowerChart* pTower = Add(new CTowerChart(CRect(0, 380, 600, 0), m_pPane));
    std::vector<DrawnItem> rects = OfKind(Draw(pTower, TRUE), DrawnItem::rectangle);
    // rising, rising, turning (two), falling
    ASSERT_EQ(rects.size(), 5u);
    const bool bRising[] = {true, true, true, false, false};
    for (size_t k = 0; k < rects.size(); k++)
    {
        EXPECT_EQ(rects[k].crPen, RGB(0, 0, 0)) << k;
        // Two truth values are compared, so a hollow falling block fails just as a filled rising
        // one does.
        EXPECT_EQ(rects[k].nBrushStyle == BS_NULL, bRising[k]) << k;
        if (!bRising[k])
        {
            EXPECT_EQ(rects[k].crBrush, RGB(0, 0, 0)) << k;
        }
    }
    // On the screen the same options fill the rising blocks and leave the falling ones hollow.
    rects = OfKind(Draw(pTower), DrawnItem::rectangle);
    ASSERT_EQ(rects.size(), 5u);
    for (size_t k = 0; k < rects.size(); k++)
        EXPECT_EQ(rects[k].nBrushStyle == BS_NULL, !bRising[k]) << k;
}

TEST_F(ChartTypesFixture, TowerHighlightAndTipLeaveTheStateAsFound)
{
    WriteBars(7, 1440, BarsOf({{95, 100}, {110, 110}, {120, 120}, {115, 115}, {90, 90}}));
    CTipRecordingTower* pTower = Add(new CTipRecordingTower(CRect(0, 380, 600, 0), m_pPane));
    // The pane shown (it paints the tower) before the state is taken.
    CChartTip* pTip = ShowWithChartTip();
    Draw(pTower);
    // The five fields that carry the tower from one bar to the next. Comparing them together shows
    // whether a replay has put everything back.
    auto state = [&]() {
        return std::vector<float>{pTower->m_fTowerTop, pTower->m_fTowerBottom, (float)pTower->m_bTowerRising,
                                  pTower->m_fPrevOpen, pTower->m_fPrevClose};
    };
    // Live values moved the state on: both passes replay from the first record and put it back.
    float live[2] = {9.0f, 13.0f};
    std::unique_ptr<CDibCanvas> canvas = Canvas();
    // A live bar opening at 9 and closing at 13 in slot 5, behind the five held records. The state
    // now belongs to a bar the chart does not hold, so restoring the state of the last held record
    // would not be enough.
    pTower->DrawRecord(&canvas->m_dc, pTower->BarX(5), live, 1);
    const std::vector<float> before = state();
    EXPECT_FLOAT_EQ(pTower->m_fPrevClose, 13.0f);

    pTower->DrawHighlight(&canvas->m_dc);
    EXPECT_EQ(state(), before);
    // The marks stand on every third block's lower value.
    CPoint ptMark = ToDevice(CPoint((int)pTower->BarX(3), YOf(pTower, 11.5f)));
    // Record 3 closed at 11.5 inside the block 12 to 11, so its own block is 12 to 11.5 and the
    // mark sits at 11.5.
    EXPECT_EQ(canvas->Pixel(ptMark.x, ptMark.y), pTower->m_crMark & 0xFFFFFF);

    // The last tip's point is shared by all towers. Without the reset, a point left by an earlier
    // test could suppress the first tip here.
    CTowerChart::s_ptLastTip = CPoint(0, 0);
    // Block 3 (12 to 11.5) is hit: its record's bar tip.
    CPoint pt = ToDevice(CPoint((int)pTower->BarX(3), YOf(pTower, 11.75f)));
    EXPECT_TRUE(pTower->ShowTip(pt));
    EXPECT_TRUE(pTip->IsWindowVisible());
    ASSERT_EQ(pTower->m_tipTimes.size(), 1u);
    // A single request with record 3's time shows that the block hit was traced back to the right
    // record.
    EXPECT_EQ(pTower->m_tipTimes[0], kFirstDay + 3 * 86400);
    EXPECT_EQ(state(), before);
    // Not twice at one point.
    pTip->ShowWindow(SW_HIDE);
    // The hit is still reported at the same point, but the hidden tip is not shown again.
    EXPECT_TRUE(pTower->ShowTip(pt));
    EXPECT_FALSE(pTip->IsWindowVisible());
    // Above the tower: no block.
    EXPECT_FALSE(pTower->ShowTip(ToDevice(CPoint((int)pTower->BarX(3), YOf(pTower, 12.6f)))));
    EXPECT_EQ(state(), before);
}

TEST_F(ChartTypesFixture, TowerLiveValuesAndRange)
{
    WriteBars(7, 1440, BarsOf({{95, 100}, {110, 110}, {120, 120}}));
    CTowerChart* pTower = Add(new CTowerChart(CRect(0, 380, 600, 0), m_pPane));
    Draw(pTower);
    // The base value is the first close, 100 at one decimal, and not the first open of 9.5.
    EXPECT_FLOAT_EQ(pTower->m_fBaseValue, 10.0f); // the first close
    const int nHeld = pTower->m_iCurrentScreenDataCount;
    struct Case
    {
        int nOpen, nClose;
        float fMax, fMin; // the range afterwards from 12 .. 9
    } cases[] = {
        {100, 130, 13, 9},     // rising: the close raises the top
        {85, 110, 12, 8.5f},   // rising inside: the open lowers the bottom
        {130, 80, 13, 8},      // falling: both ends
        {-100, 105, 12, 9},    // the open's size is taken
    };
    int nDay = 10;
    for (const Case& c : cases)
    {
        // A later day for each case, so every record that is put in place is newer than the stored
        // bars.
        CPeriodRecord newest = BarsOf({{c.nOpen, c.nClose}}, kFirstDay + nDay++ * 86400)[0];
        memcpy(NewestBlock(7), &newest, sizeof(newest));
        // Each case starts again from 12 .. 9. An open of 8.5 with a close of 11 lowers the bottom
        // to 8.5; an open of 13 with a close of 8 moves both ends to 13 .. 8.
        float fMax = 12, fMin = 9;
        const float* pValues = (const float*)pTower->UpdateNewestRecord(13, NULL, &fMax, &fMin, 7);
        ASSERT_NE(pValues, nullptr);
        // An open of -100 comes back as 10. Taken with its sign it would have pulled the bottom of
        // the range down to -10.
        EXPECT_FLOAT_EQ(pValues[0], fabsf(c.nOpen / 10.0f));
        EXPECT_FLOAT_EQ(pValues[1], c.nClose / 10.0f);
        EXPECT_FLOAT_EQ(fMax, c.fMax) << c.nOpen << " " << c.nClose;
        EXPECT_FLOAT_EQ(fMin, c.fMin) << c.nOpen << " " << c.nClose;
        EXPECT_EQ(pTower->m_iCurrentScreenDataCount, nHeld); // the held records stay
    }
}

TEST_F(ChartTypesFixture, TowerStoresTheChartBaseOnlyAndItsDecimals)
{
    CTowerChart tower(CRect(0, 380, 600, 0), m_pPane);
    // A tower made for the pane's own goods starts with 2 decimals, one made as an overlay with 0.
    // The loaded tower further down has 0 as well, so the decimals are not part of the stored
    // form.
    EXPECT_EQ(tower.m_wDecimals, 2);
    EXPECT_EQ(tower.m_wGraphType, GRAPH_TOWER);
    EXPECT_EQ(tower.m_nMenuId, 0);
    EXPECT_FLOAT_EQ(tower.m_fTowerTop, -1.0f);
    EXPECT_FLOAT_EQ(tower.m_fPrevClose, -1.0f);
    CTowerChart overlay(1, 8, CRect(0, 380, 600, 0), m_pPane, 0);
    EXPECT_EQ(overlay.m_wDecimals, 0);
    EXPECT_EQ(overlay.m_wOverlayGoodsId, 8);
    tower.m_crUp = RGB(1, 2, 3);
    std::vector<unsigned char> bytes = Store(&tower);
    // The chart base alone: what CGraph writes, under the tower's class record.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        // The qualified call runs the base version instead of the tower's override, which gives
        // the reference bytes. The archive is closed before the length is read, since it may still
        // hold data in its buffer.
        tower.CGraph::Serialize(ar);
        ar.Close();
    }
    std::vector<unsigned char> base((size_t)file.GetLength());
    file.SeekToBegin();
    file.Read(base.data(), (UINT)base.size());
    Bytes expected;
    expected.Class("CTowerChart").Raw(base.data(), base.size());
    EXPECT_EQ(bytes, expected.v);
    // Fixes the size of the part that the chart classes share. Another size would mean that charts
    // already stored can no longer be read in the same way.
    EXPECT_EQ(base.size(), 198u);
    CObject* pLoaded = Load(bytes);
    ASSERT_NE(pLoaded, nullptr);
    // The class is checked before the cast, since the loader returns a plain CObject made from the
    // class record in the bytes.
    ASSERT_TRUE(pLoaded->IsKindOf(RUNTIME_CLASS(CTowerChart)));
    CTowerChart* pTower = (CTowerChart*)pLoaded;
    EXPECT_EQ(pTower->m_wDecimals, 0);
    EXPECT_EQ(pTower->m_crUp, RGB(1, 2, 3));
    EXPECT_STREQ((const char*)pTower->GetGraphName(), "宝塔线");
    delete pLoaded;
}

// ---- Bar chart --------------------------------------------------------------------------------------

TEST_F(ChartTypesFixture, BarChartBars)
{
    CBarChart* pBar = Add(new CBarChart(CRect(0, 380, 600, 0), m_pPane));
    EXPECT_EQ(pBar->m_wGraphType, GRAPH_BAR);
    EXPECT_STREQ((const char*)pBar->GetGraphName(), "竹线图");
    struct Case
    {
        const char* what;
        float fBarWidth;
        int yOpen, yHigh, yLow, yClose;
        int nDirection;
        BOOL bPrinting;
        int nPixels, nPolylines;
        COLORREF crExpected; // from m_crUp, m_crDown, m_crFlat
        int nPenWidth;
    } cases[] = {
        {"a one-unit slot with high = low: one pixel", 1.0f, 50, 50, 50, 50, 1, FALSE, 1, 0, RGB(255, 0, 0), 0},
        {"rising: three polylines", 10.0f, 40, 60, 30, 50, 1, FALSE, 0, 3, RGB(255, 0, 0), 0},
        {"falling", 10.0f, 50, 60, 30, 40, -1, FALSE, 0, 3, RGB(0, 200, 0), 0},
        {"unchanged", 10.0f, 50, 60, 30, 50, 0, FALSE, 0, 3, RGB(0, 0, 255), 0},
        {"on paper: a pen one unit wide, black", 10.0f, 40, 60, 30, 50, 1, TRUE, 0, 3, RGB(0, 0, 0), 1},
    };
    pBar->m_crUp = RGB(255, 0, 0);
    pBar->m_crDown = RGB(0, 200, 0);
    pBar->m_crFlat = RGB(0, 0, 255);
    // With colour printing off, the paper case must come out black whatever the direction; the end
    // of the test turns it on.
    m_pPane->m_bColorPrint = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pBar->m_fBarWidth = c.fBarWidth;
        // Half of the width plus 0.5: a slot of 10 gives 5.25, and the one-unit slot gives 0.75.
        const float x = 100.0f, hw = (c.fBarWidth + 0.5f) / 2;
        testsupport::CDrawingRecorder recorder;
        CDC dc;
        // The recorder owns this handle, so it has to be detached again before the CDC goes out of
        // scope, which would otherwise delete it.
        dc.Attach(recorder.Begin());
        // Set by hand: DrawBar takes the context for a printer's without one being there.
        dc.m_bPrinting = c.bPrinting;
        pBar->DrawBar(&dc, c.yOpen, c.yHigh, c.yLow, c.yClose, x, hw, c.nDirection, 0);
        dc.Detach();
        const std::vector<DrawnItem>& items = recorder.End();
        std::vector<DrawnItem> pixels = OfKind(items, DrawnItem::pixel);
        std::vector<DrawnItem> lines = OfKind(items, DrawnItem::polyline);
        ASSERT_EQ((int)pixels.size(), c.nPixels);
        ASSERT_EQ((int)lines.size(), c.nPolylines);
        // For a slot of 10 around x = 100: left is 94, right 104 and centre (94 + 104 + 1) / 2 =
        // 99. For the one-unit slot left is 99, right 100 and centre 100.
        const int left = (int)(x - hw), right = (int)(c.fBarWidth + left), centre = (left + right + 1) / 2;
        if (c.nPixels == 1)
        {
            EXPECT_EQ(pixels[0].points[0].x, centre);
            EXPECT_EQ(pixels[0].points[0].y, c.yHigh);
            EXPECT_EQ(pixels[0].crText, c.crExpected);
            continue;
        }
        // The stem, the open's tick to the left and the close's tick to the right, in drawing
        // order. GDI leaves out the last point of a line, so the stem goes to low - 1 and the
        // right tick to right + 1 to include both ends.
        const POINT expected[3][2] = {{{centre, c.yHigh}, {centre, c.yLow - 1}},
                                      {{left + 1, c.yOpen}, {centre, c.yOpen}},
                                      {{centre, c.yClose}, {right + 1, c.yClose}}};
        for (int k = 0; k < 3; k++)
        {
            // The last two points are the ones compared, as a recorded polyline may hold further
            // points before them.
            ASSERT_GE(lines[k].points.size(), 2u);
            const POINT& a = lines[k].points[lines[k].points.size() - 2];
            const POINT& b = lines[k].points.back();
            EXPECT_EQ(a.x, expected[k][0].x) << k;
            EXPECT_EQ(a.y, expected[k][0].y) << k;
            EXPECT_EQ(b.x, expected[k][1].x) << k;
            EXPECT_EQ(b.y, expected[k][1].y) << k;
            EXPECT_EQ(lines[k].crPen, c.crExpected) << k;
            // Width 0 is GDI's one-pixel pen whatever the mapping; on paper the pen is one unit
            // wide instead.
            EXPECT_EQ(lines[k].nPenWidth, c.nPenWidth) << k;
        }
    }
    // Colour printing keeps the colours.
    m_pPane->m_bColorPrint = 1;
    testsupport::CDrawingRecorder recorder;
    CDC dc;
    dc.Attach(recorder.Begin());
    dc.m_bPrinting = TRUE;
    pBar->m_fBarWidth = 10.0f;
    pBar->DrawBar(&dc, 40, 60, 30, 50, 100.0f, 5.25f, -1, 0);
    dc.Detach();
    std::vector<DrawnItem> lines = OfKind(recorder.End(), DrawnItem::polyline);
    ASSERT_EQ(lines.size(), 3u);
    // Direction -1 picks the falling colour although the close of 50 is above the open of 40:
    // DrawBar goes by the direction it is given.
    EXPECT_EQ(lines[0].crPen, RGB(0, 200, 0));
}

// ---- Close-price chart ------------------------------------------------------------------------------

namespace
{
// The close-price chart over crafted records: a frame of 600 x 380, values 0 .. 100, bars 20 wide.
void Frame(CGraph* pGraph, float fMax = 100.0f, float fMin = 0.0f)
{
    // Top 380 and bottom 0 make y grow upwards, so at 0 .. 100 each unit of value is 3.8 high. The
    // range is set by hand because these charts are not loaded from the cache.
    pGraph->m_rectGraph = pGraph->m_rectPlot = CRect(0, 380, 600, 0);
    pGraph->m_fMaxValue = pGraph->m_fMaxGraphValue = fMax;
    pGraph->m_fMinValue = pGraph->m_fMinGraphValue = fMin;
    pGraph->m_fBarWidth = 20.0f;
    pGraph->m_byScaleMode = SCALE_LINEAR;
    // A black background keeps the exclusive-or colours equal to the chart's own, so tests can
    // compare them directly.
    pGraph->m_crBack = RGB(0, 0, 0);
}
void Hold(CKChart* pChart, const std::vector<CPeriodRecord>& records)
{
    // The chart's buffer belongs to malloc and free, so it is replaced in the same way; new or a
    // vector's memory would not go with the chart's own release.
    free(pChart->m_pRecords);
    pChart->m_pRecords = (CPeriodRecord*)malloc(records.size() * sizeof(CPeriodRecord));
    memcpy(pChart->m_pRecords, records.data(), records.size() * sizeof(CPeriodRecord));
    pChart->m_iCurrentScreenDataCount = (int)records.size();
    // Positions count back from the newest record, which is -1; with six records the oldest is -6.
    // These fields must agree with the count, or lookups by position would leave the buffer.
    pChart->m_nRecordPos = -1;
    pChart->m_nLastIndex = -1;
    pChart->m_nFirstIndex = -(int)records.size();
}
// The end points of the recorded two-point polylines.
std::vector<std::pair<POINT, POINT>> Segments(const std::vector<DrawnItem>& items, std::vector<COLORREF>* pColours)
{
    std::vector<std::pair<POINT, POINT>> out;
    for (const DrawnItem& item : items)
        if ((item.kind == DrawnItem::polyline || item.kind == DrawnItem::line) && item.points.size() >= 2)
        {
            // The last two points are a segment's ends. A colour is added in the same step, so
            // both lists keep the same indexes.
            out.push_back({item.points[item.points.size() - 2], item.points.back()});
            if (pColours != nullptr)
                pColours->push_back(item.crPen);
        }
    return out;
}
} // namespace

TEST_F(ChartTypesFixture, CloseLineSlotsGapsAndColours)
{
    // Not in the pane's list: the pane's paints leave its records alone.
    std::unique_ptr<CClosePriceChart> chart(new CClosePriceChart(CRect(0, 380, 600, 0), m_pPane));
    CClosePriceChart* pChart = chart.get();
    Frame(pChart);
    pChart->m_wDecimals = 4;
    pChart->m_crUp = RGB(255, 0, 0);
    pChart->m_crDown = RGB(0, 200, 0);
    pChart->m_crFlat = RGB(0, 0, 255);
    // A first placeholder, then 1.0000, 1.0005 (unchanged), a gap, 1.0011 (rising), 0.5 (falling).
    std::vector<CPeriodRecord> records = ClosesOf({0, 10000, 10005, 0, 10011, 5000});
    // The invalid marks make these two records gaps; a close of 0 on its own would be a price.
    records[0].m_byInvalid = 1;
    records[3].m_byInvalid = 1;
    Hold(pChart, records);
    // The range is narrowed to 0 .. 2, as the closes lie between 0.5 and 1.0011 at four decimals.
    Frame(pChart, 2.0f, 0.0f);
    testsupport::CDrawingRecorder recorder;
    CDC dc;
    dc.Attach(recorder.Begin());
    pChart->DrawPureGraph(&pChart->m_rectPlot, &dc);
    dc.Detach();
    std::vector<COLORREF> colours;
    std::vector<std::pair<POINT, POINT>> segments = Segments(recorder.End(), &colours);
    // Six records less two placeholders leave four points, and so three segments.
    ASSERT_EQ(segments.size(), 3u);
    const float w = 20.0f, hw = (w + 0.5f) / 2;
    // Slot centres are -10, 10, 30 and so on, and hw is 10.25. The line reaches x = 40 for record
    // 2 and 100 for record 5; its start, 10 - 10.25, is cut to 0.
    auto xOf = [&](int i) { return -w / 2 + i * w; };
    // The line starts at the first record with data, half a width left of its slot.
    EXPECT_EQ(segments[0].first.x, (int)(xOf(1) - hw));
    EXPECT_EQ(segments[0].first.y, YOf(pChart, 1.0f));
    EXPECT_EQ(segments[0].second.x, (int)(xOf(2) + hw));
    // The gap keeps its slot: the segment after it spans two.
    EXPECT_EQ(segments[1].first.x, (int)(xOf(2) + hw));
    // From 40 to 80 in one piece: record 3 has no data but still takes up its 20 units.
    EXPECT_EQ(segments[1].second.x, (int)(xOf(4) + hw));
    EXPECT_EQ(segments[2].second.x, (int)(xOf(5) + hw));
    EXPECT_EQ(segments[2].second.y, YOf(pChart, 0.5f));
    // Exclusive-or against the background: unchanged (0.0005), rising, falling.
    EXPECT_EQ(colours[0], RGB(0, 0, 255));
    // A step from 1.0005 to 1.0011 counts as rising, while one of 0.0005 does not, so the limit
    // for a change at four decimals lies between these two.
    EXPECT_EQ(colours[1], RGB(255, 0, 0));
    EXPECT_EQ(colours[2], RGB(0, 200, 0));
    // The ends of the last segment are remembered so that a live value can continue the line or
    // replace that segment without drawing the rest again.
    EXPECT_EQ(pChart->m_nLastX, (int)(hw + xOf(5)));
    EXPECT_EQ(pChart->m_nPrevX, (int)(hw + xOf(4)));
    EXPECT_FLOAT_EQ(pChart->m_fLastValue, 0.5f);
    EXPECT_NEAR(pChart->m_fPrevValue, 1.0011f, 1e-6);
}

TEST_F(ChartTypesFixture, CloseLiveSegments)
{
    std::unique_ptr<CClosePriceChart> chart(new CClosePriceChart(CRect(0, 380, 600, 0), m_pPane));
    std::unique_ptr<CClosePriceChart> other(new CClosePriceChart(CRect(0, 380, 600, 0), m_pPane));
    CClosePriceChart* pChart = chart.get();
    CClosePriceChart* pOther = other.get();
    pChart->m_crUp = RGB(255, 0, 0);
    pChart->m_crDown = RGB(0, 200, 0);
    pChart->m_crFlat = RGB(0, 0, 255);
    pOther->m_crUp = pOther->m_crDown = pOther->m_crFlat = RGB(255, 255, 0);
    pChart->m_wDecimals = 0;
    Hold(pChart, ClosesOf({50, 60, 40, 55}));
    Frame(pChart);
    Frame(pOther);
    Hold(pOther, ClosesOf({10, 20}));
    // Each call starts from a black canvas and also resets the remembered last segment, so
    // pictures a and b begin in the same state.
    auto Whole = [&]() {
        std::unique_ptr<CDibCanvas> canvas = Canvas();
        pChart->DrawPureGraph(&pChart->m_rectPlot, &canvas->m_dc);
        return canvas;
    };
    // The slot behind the four held records (0 to 3), where a new bar appears.
    const float x = pChart->BarX(4);
    // A new bar: every earlier segment stays; a change replaces the last segment.
    std::unique_ptr<CDibCanvas> a = Whole();
    const std::vector<DWORD> before = a->Snapshot();
    float v1 = 70.0f, v2 = 30.0f;
    // Read before DrawRecord, which moves m_nLastX on to the new bar.
    const int xNewest = ToDevice(CPoint(pChart->m_nLastX, 0)).x;
    pChart->DrawRecord(&a->m_dc, x, &v1, 1);
    std::vector<DWORD> afterNew = a->Snapshot();
    for (size_t i = 0; i < before.size(); i++)
        if ((before[i] & 0xFFFFFF) != 0 && (int)(i % kClientWidth) < xNewest - 2)
        {
            ASSERT_EQ(afterNew[i] & 0xFFFFFF, before[i] & 0xFFFFFF) << "pixel " << i % kClientWidth << "," << i / kClientWidth;
        }
    // Another close-price chart draws in between (elsewhere).
    {
        std::unique_ptr<CDibCanvas> elsewhere = Canvas();
        pOther->DrawPureGraph(&pOther->m_rectPlot, &elsewhere->m_dc);
    }
    // The last segment's colour is static, so it now holds the other chart's yellow. Taking the
    // old segment away with that colour would leave a coloured trace.
    EXPECT_EQ(CClosePriceChart::s_crLastSegment, RGB(255, 255, 0));
    // With 0 as the last argument the bar is changed, not added: the segment to 70 has to vanish
    // and the one to 30 take its place.
    pChart->DrawRecord(&a->m_dc, x, &v2, 0);
    // The same as drawing the changed bar's segment alone after the whole line.
    std::unique_ptr<CDibCanvas> b = Whole();
    pChart->DrawRecord(&b->m_dc, x, &v2, 1);
    // The whole pictures are compared, so one leftover pixel of the replaced segment fails the
    // test.
    EXPECT_TRUE(a->Snapshot() == b->Snapshot());
    // A second new bar after a change keeps the changed segment.
    float v3 = 90.0f;
    const std::vector<DWORD> beforeSecond = a->Snapshot();
    pChart->DrawRecord(&a->m_dc, pChart->BarX(5), &v3, 1);
    std::vector<DWORD> afterSecond = a->Snapshot();
    // Left of the joint (where two lines by exclusive-or may share pixels).
    const int xJoint = ToDevice(CPoint(pChart->m_nPrevX, 0)).x;
    for (size_t i = 0; i < beforeSecond.size(); i++)
        if ((beforeSecond[i] & 0xFFFFFF) != 0 && (int)(i % kClientWidth) < xJoint - 2)
        {
            ASSERT_EQ(afterSecond[i] & 0xFFFFFF, beforeSecond[i] & 0xFFFFFF);
        }
    EXPECT_NE(afterSecond, beforeSecond);
}

TEST_F(ChartTypesFixture, CloseLiveFromTheCache)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    CClosePriceChart* pChart = Add(new CClosePriceChart(CRect(0, 380, 600, 0), m_pPane));
    // No records held: the chart repaints itself whole and gives no value.
    WriteBars(7, 1440, ClosesOf({50, 60, 40}));
    float fMax = 0, fMin = 100;
    EXPECT_EQ(pChart->UpdateNewestRecord(13, NULL, &fMax, &fMin, 7), nullptr);
    // The refused update has loaded the three bars through the repaint, so the next call finds
    // records and returns a value.
    EXPECT_EQ(pChart->m_iCurrentScreenDataCount, 3);
    // The newest close of the cache, the range widened at one end.
    fMax = 60;
    fMin = 40;
    const float* pValue = (const float*)pChart->UpdateNewestRecord(13, NULL, &fMax, &fMin, 7);
    ASSERT_NE(pValue, nullptr);
    EXPECT_FLOAT_EQ(*pValue, 40.0f);
    EXPECT_EQ(pChart->m_iCurrentScreenDataCount, 3);
    EXPECT_FLOAT_EQ(fMin, 40.0f);
    // Value text at the cursor; unchanged past the last record.
    CString strText = "keep";
    // The cursor counts slots from 0 at the left: 1 is the close of 60, and 3 lies behind the
    // three records and leaves the text as it was.
    m_pPane->m_nCursorBar = 1;
    pChart->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "(60.00)");
    strText = "keep";
    m_pPane->m_nCursorBar = 3;
    pChart->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "keep");
    // The bar-data texts: the time by period, one close, the kind list {6}.
    const char* pszTime = nullptr;
    const double* pValues = nullptr;
    const BYTE* pKinds = nullptr;
    pChart->GetTimeText(-2, &pszTime, &pValues, &pKinds);
    ASSERT_NE(pszTime, nullptr);
    EXPECT_STREQ(pszTime, "2024/01/03");
    EXPECT_DOUBLE_EQ(pValues[0], 60.0);
    // The kinds form a list that ends in 0, here with one entry for the one value.
    EXPECT_EQ(pKinds[0], 6);
    EXPECT_EQ(pKinds[1], 0);
    std::vector<CPeriodRecord> minutes = ClosesOf({51, 52});
    minutes[0].m_time = (INT32)CZoneTime::MakeTime(2024, 1, 2, 10, 5, 0);
    minutes[1].m_time = (INT32)CZoneTime::MakeTime(2024, 1, 2, 10, 6, 0);
    WriteBars(7, 1, minutes);
    // The pane changes to minute bars without a drawing in between, and the text still comes from
    // the minute file: 10:06 and 52 are its newest bar.
    m_pPane->m_nPeriod = 1;
    pszTime = nullptr;
    pChart->GetTimeText(-1, &pszTime, &pValues, &pKinds);
    ASSERT_NE(pszTime, nullptr);
    EXPECT_STREQ(pszTime, "10:06");
    EXPECT_DOUBLE_EQ(pValues[0], 52.0);
    EXPECT_STREQ(pChart->GetLegendText(nullptr), "CLOSE");
    EXPECT_STREQ((const char*)pChart->GetGraphName(), "收盘价");
}

TEST_F(ChartTypesFixture, CloseTipAndMarks)
{
    std::unique_ptr<CClosePriceChart> chart(new CClosePriceChart(CRect(0, 380, 600, 0), m_pPane));
    CClosePriceChart* pChart = chart.get();
    Hold(pChart, ClosesOf({50, 60, 40, 55, 45, 70, 20}));
    Frame(pChart);
    pChart->m_wDecimals = 0;
    CChartTip* pTip = ShowWithChartTip();
    CClosePriceChart::s_ptLastTip = CPoint(0, 0);
    // The line is drawn through points half a bar right of BarX, so both the mouse point and the
    // mark must be moved by the same amount.
    const float hw = pChart->BarHalfWidth();
    // The middle of the segment from record 1 to 2, half a width right of the drawn line.
    const int x1 = (int)(pChart->BarX(1) + hw), x2 = (int)(pChart->BarX(2) + hw);
    const int y1 = YOf(pChart, 60.0f), y2 = YOf(pChart, 40.0f);
    // Halfway between the closes 60 and 40, a point that lies on the segment itself and on neither
    // of its ends.
    CPoint pt = ToDevice(CPoint((x1 + x2) / 2, (y1 + y2) / 2));
    EXPECT_TRUE(pChart->ShowTip(pt));
    EXPECT_TRUE(pTip->IsWindowVisible());
    pTip->ShowWindow(SW_HIDE);
    EXPECT_TRUE(pChart->ShowTip(pt));
    EXPECT_FALSE(pTip->IsWindowVisible()); // not twice at one point
    // Far from the line.
    EXPECT_FALSE(pChart->ShowTip(ToDevice(CPoint((int)pChart->BarX(2), YOf(pChart, 95.0f)))));

    // Marks drawn twice leave the picture as it was.
    std::unique_ptr<CDibCanvas> canvas = Canvas();
    pChart->DrawPureGraph(&pChart->m_rectPlot, &canvas->m_dc);
    const std::vector<DWORD> before = canvas->Snapshot();
    // The marks are combined with the picture by exclusive-or, so a second pass removes them. The
    // check in between makes sure that the first pass drew something.
    pChart->DrawHighlight(&canvas->m_dc);
    EXPECT_NE(canvas->Snapshot(), before);
    // A mark at record 3 (index a multiple of 3), none at record 0 (the first point).
    CPoint ptMark = ToDevice(CPoint((int)(pChart->BarX(3) + hw), YOf(pChart, 55.0f)));
    // The snapshot is one row after another, so a pixel is found at y * kClientWidth + x.
    EXPECT_NE(canvas->Pixel(ptMark.x, ptMark.y), before[ptMark.y * kClientWidth + ptMark.x] & 0xFFFFFF);
    pChart->DrawHighlight(&canvas->m_dc);
    EXPECT_EQ(canvas->Snapshot(), before);
}

// ---- New-price line ---------------------------------------------------------------------------------

namespace
{
struct Line
{
    float fStart, fEnd;
};
// The lines of closes (decimals 0) with N.
std::vector<Line> LinesOf(CNewPriceLine& chart, std::vector<CPeriodRecord> records, size_t nCapacity = 3000)
{
    // CalcCacheValues takes its room in floats and returns the bytes used. A PriceLine takes three
    // floats, so the default of 3000 holds 1000 lines.
    std::vector<float> out(nCapacity);
    DWORD nBytes = chart.CalcCacheValues(records.data(), out.data(), (int)records.size(), 1440, nCapacity);
    std::vector<Line> lines;
    for (DWORD i = 0; i < nBytes / sizeof(PriceLine); i++)
    {
        PriceLine line;
        // Copied out byte by byte, because the buffer is one of floats and not of PriceLine
        // objects.
        memcpy(&line, (const BYTE*)out.data() + i * sizeof(PriceLine), sizeof(line));
        lines.push_back({line.fStart, line.fEnd});
    }
    return lines;
}
} // namespace

TEST_F(ChartTypesFixture, NewPriceLinesOfCloses)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    struct Case
    {
        const char* what;
        int N;
        std::vector<int> closes;
        std::vector<Line> lines;
        std::vector<Line> breakList; // afterwards, oldest first
    } cases[] = {
        {"the worked example",
         3,
         {10, 11, 12, 13, 14, 12, 11, 10},
         {{10, 11}, {11, 12}, {12, 13}, {13, 14}, {13, 10}},
         {{13, 10}}},
        {"N = 1: every close beyond the newest line's start reverses",
         1,
         {10, 11, 12, 11, 13, 10},
         {{10, 11}, {11, 12}, {12, 13}, {12, 10}},
         {{12, 10}}},
        {"equal first closes rise; a repeated close adds a line of no height; below it reverses",
         3,
         {10, 10, 10, 9},
         {{10, 10}, {10, 10}, {10, 9}},
         {{10, 9}}},
        {"a close on the low reference does not reverse",
         2,
         {10, 11, 12, 13, 11, 14},
         {{10, 11}, {11, 12}, {12, 13}, {13, 14}},
         {{12, 13}, {13, 14}}},
        {"falling first: the high reference",
         3,
         {20, 18, 17, 19, 21},
         {{20, 18}, {18, 17}, {18, 21}},
         {{18, 21}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CNewPriceLine chart(CRect(0, 380, 600, 0), m_pPane);
        chart.m_nBreakLines = c.N;
        // With N = 3 and closes 10 to 14, the last three lines start at 11, 12 and 13, so the
        // reference is 11. Closes of 12 and 11 are not below it; 10 is, and the new line runs from
        // 13, the start of the newest line, to 10.
        std::vector<Line> lines = LinesOf(chart, ClosesOf(c.closes));
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t k = 0; k < lines.size(); k++)
        {
            EXPECT_FLOAT_EQ(lines[k].fStart, c.lines[k].fStart) << k;
            EXPECT_FLOAT_EQ(lines[k].fEnd, c.lines[k].fEnd) << k;
        }
        ASSERT_NE(chart.m_pBreakList, nullptr);
        // A reversal empties the list down to its own line. While lines go on in one direction the
        // list keeps the newest N, as in the case with N = 2.
        for (size_t k = 0; k < c.breakList.size(); k++)
        {
            EXPECT_FLOAT_EQ(chart.m_pBreakList[k].fStart, c.breakList[k].fStart) << k;
            EXPECT_FLOAT_EQ(chart.m_pBreakList[k].fEnd, c.breakList[k].fEnd) << k;
        }
        EXPECT_EQ(chart.m_bRefill, 0);
    }
}

TEST_F(ChartTypesFixture, NewPriceLineSkipsPlaceholdersAndKeepsTheNewestLinesThatFit)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    CNewPriceLine chart(CRect(0, 380, 600, 0), m_pPane);
    // A placeholder is not evaluated, nor the record after it.
    std::vector<CPeriodRecord> records = ClosesOf({10, 11, 0, 15, 16});
    records[2].m_byInvalid = 1;
    // The close of 15 behind the gap is passed over, so the second line runs from 11 straight to
    // 16.
    std::vector<Line> lines = LinesOf(chart, records);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].fEnd, 11);
    EXPECT_FLOAT_EQ(lines[1].fStart, 11);
    EXPECT_FLOAT_EQ(lines[1].fEnd, 16);
    // Times of the records that made the lines.
    std::vector<float> out(30);
    // Two lines of 12 bytes make 24; the second one therefore starts at byte 12.
    ASSERT_EQ(chart.CalcCacheValues(records.data(), out.data(), 5, 1440, out.size()), 24u);
    PriceLine second;
    memcpy(&second, (const BYTE*)out.data() + 12, 12);
    EXPECT_EQ(second.time, records[4].m_time);
    // Fewer than two records: nothing.
    EXPECT_TRUE(LinesOf(chart, ClosesOf({10})).empty());
    // Six lines into room for three: the newest three, nothing written past the room.
    std::vector<float> small(9 + 3, -7.0f);
    std::vector<CPeriodRecord> rising = ClosesOf({1, 2, 3, 4, 5, 6, 7});
    DWORD nBytes = chart.CalcCacheValues(rising.data(), small.data(), 7, 1440, 9);
    EXPECT_EQ(nBytes, 36u);
    EXPECT_FLOAT_EQ(small[0], 5); // the fourth line: 4 -> 5
    EXPECT_FLOAT_EQ(small[6], 7);
    for (int k = 9; k < 12; k++)
        EXPECT_EQ(small[k], -7.0f);
}

TEST_F(ChartTypesFixture, NewPriceLineStoredForm)
{
    CNewPriceLine chart(CRect(0, 380, 600, 0), m_pPane);
    EXPECT_EQ(chart.m_nBreakLines, 3);
    EXPECT_FLOAT_EQ(chart.m_fSetting, 0.1f);
    EXPECT_EQ(chart.m_byValuesPerBar, 3);
    EXPECT_EQ(chart.m_nMenuId, 237);
    EXPECT_EQ(chart.m_wGraphType, GRAPH_NEW_PRICE_LINE);
    // The lookback is 1 for a chart made for a pane and 0 for one from the default constructor,
    // the one used before loading.
    EXPECT_EQ(chart.m_wLookback, 1);
    EXPECT_EQ(CNewPriceLine().m_wLookback, 0);
    chart.m_nBreakLines = 5;
    chart.m_fSetting = 0.25f;
    std::vector<unsigned char> bytes = Store(&chart);
    // The tail: the values per bar, N and the setting.
    Bytes tail;
    tail.U8(3).U32(5).F32(0.25f);
    ASSERT_GE(bytes.size(), tail.v.size());
    EXPECT_TRUE(std::equal(tail.v.begin(), tail.v.end(), bytes.end() - tail.v.size()));
    // MFC's class record (tag, schema and name length of 2 bytes each, then the name), the 198
    // bytes of the chart base, 1 byte for the values per bar and 8 for N and the setting.
    EXPECT_EQ(bytes.size(), 2 + 2 + 2 + strlen("CNewPriceLine") + 198 + 1 + 8);
    struct Case
    {
        INT32 nStored;
        // A loaded N is brought into 1 .. 100: 0 and -3 become 1, 1000 becomes 100, and the ends
        // themselves stay.
        int nLoaded;
    } cases[] = {{5, 5}, {0, 1}, {-3, 1}, {1000, 100}, {100, 100}};
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    for (const Case& c : cases)
    {
        std::vector<unsigned char> changed = bytes;
        // N takes the first 4 of the last 8 bytes; the setting behind it stays as stored.
        memcpy(&changed[changed.size() - 8], &c.nStored, 4);
        CObject* pObject = Load(changed);
        ASSERT_NE(pObject, nullptr);
        CNewPriceLine* pLoaded = (CNewPriceLine*)pObject;
        EXPECT_EQ(pLoaded->m_nBreakLines, c.nLoaded) << c.nStored;
        EXPECT_FLOAT_EQ(pLoaded->m_fSetting, 0.25f);
        // The lines are computed within the break list.
        pLoaded->m_pPane = m_pPane;
        EXPECT_EQ(LinesOf(*pLoaded, ClosesOf({10, 11, 12, 13, 14, 15, 9, 8})).empty(), false);
        pLoaded->m_pPane = nullptr;
        delete pObject;
    }
}

TEST_F(ChartTypesFixture, NewPriceLineDrawnFromTheCache)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    // Rising lines, one of no height, then a reversal.
    WriteBars(7, 1440, ClosesOf({10, 11, 12, 12, 14, 15, 16, 8}));
    m_pPane->m_nBarCount = 20;
    CNewPriceLine* pLine = Add(new CNewPriceLine(CRect(0, 380, 600, 0), m_pPane));
    std::vector<DrawnItem> items = Draw(pLine);
    // Eight closes give seven lines. With N = 3 the last lines start at 12, 14 and 15, so the
    // close of 8 is below the reference of 12 and the last line runs from 15 to 8.
    EXPECT_EQ(pLine->GetCachedGroups(), 7u);
    EXPECT_FLOAT_EQ(pLine->m_fMinValue, 8.0f);
    // The top gets a thirtieth of the range as headroom, 8 / 30 above 16; the bottom stays at the
    // lowest value.
    EXPECT_FLOAT_EQ(pLine->m_fMaxValue, 16.0f + 8.0f / 30);
    std::vector<DrawnItem> rects = OfKind(items, DrawnItem::rectangle);
    std::vector<std::pair<POINT, POINT>> flat = Segments(items, nullptr);
    // Six boxes, one of them flat (12 -> 12) drawn as a horizontal line.
    ASSERT_EQ(rects.size(), 6u);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(flat[0].first.y, YOf(pLine, 12.0f));
    EXPECT_EQ(flat[0].second.y, YOf(pLine, 12.0f));
    // The reversal is falling: the fall colour, a pen one unit wide.
    EXPECT_EQ(rects.back().crPen, pLine->m_crDown);
    EXPECT_EQ(rects.back().nPenWidth, 1);
    EXPECT_EQ(rects.front().crPen, pLine->m_crUp);
    // Tips: the box under the point; the text names the line's day and the price.
    CChartTip* pTip = ShowWithChartTip();
    CNewPriceLine::s_ptLastTip = CPoint(0, 0);
    // One unit inside the first box, which runs from 10 to 11. At the same x a price of 15 is
    // outside it, although a later box covers that price.
    CPoint pt = ToDevice(CPoint((int)pLine->BarX(0) + 1, YOf(pLine, 10.5f)));
    EXPECT_TRUE(pLine->ShowTip(pt));
    EXPECT_TRUE(pTip->IsWindowVisible());
    EXPECT_FALSE(pLine->ShowTip(ToDevice(CPoint((int)pLine->BarX(0) + 1, YOf(pLine, 15.0f)))));
    // Month and day are padded with a space to two places and the price has two decimals.
    EXPECT_STREQ((const char*)CNewPriceLine::FormatTipText(kFirstDay + 86400, 10.5f), "新价线:2024年 1月 3日 价10.50");
    // Marks twice leave the picture.
    std::unique_ptr<CDibCanvas> canvas = Canvas();
    pLine->DrawPureGraph(&pLine->m_rectPlot, &canvas->m_dc);
    const std::vector<DWORD> before = canvas->Snapshot();
    pLine->DrawHighlight(&canvas->m_dc);
    EXPECT_NE(canvas->Snapshot(), before);
    pLine->DrawHighlight(&canvas->m_dc);
    // The second pass must restore the picture exactly, as the marks are taken away by drawing
    // them again.
    EXPECT_EQ(canvas->Snapshot(), before);
    // Live records are not taken in.
    EXPECT_EQ(pLine->OnRealTimeData(13, NULL, 7), 0);
    EXPECT_EQ(pLine->OnRealTimeData2(13, NULL, 7), 0);
}

TEST_F(ChartTypesFixture, NewPriceLineOfOneLineDrawsNothing)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    WriteBars(7, 1440, ClosesOf({10, 11, 10, 10}));
    CNewPriceLine* pLine = Add(new CNewPriceLine(CRect(0, 380, 600, 0), m_pPane));
    std::vector<DrawnItem> items = Draw(pLine);
    // The closes of 10 only meet the reference of 10 and do not fall below it, so 10 -> 11 stays
    // the one line, and with a single line the chart is left blank.
    EXPECT_EQ(pLine->GetCachedGroups(), 1u);
    EXPECT_TRUE(OfKind(items, DrawnItem::rectangle).empty());
    EXPECT_TRUE(Segments(items, nullptr).empty());
}

namespace
{
// The labels a time axis shows under nEntries entries from the plot's left
// edge: an entry gets one when it lies more than eight style widths right of
// the last label; labelOf(i, bFirstOfItsKind) gives it.
std::vector<std::string> ExpectedLabels(CGraph* pGraph, int nEntries, int nStyleWidth,
                                        const std::function<std::string(int)>& labelOf)
{
    std::vector<std::string> expected;
    // The distance is measured from x = 0 and not from the plot's edge, so even the first entry
    // gets a label only when it lies far enough from 0.
    float fPrev = 0.0f;
    for (int i = 0; i < nEntries; i++)
    {
        float x = pGraph->m_rectPlot.left + i * pGraph->m_fBarWidth;
        if (x - fPrev <= 8.0f * nStyleWidth)
            continue;
        // labelOf is called only for entries that get a label. The callers' memory of the last
        // year or day depends on this: it must follow the labels shown, not the entries passed
        // over.
        expected.push_back(labelOf(i));
        fPrev = x;
    }
    return expected;
}
} // namespace

TEST_F(ChartTypesFixture, NewPriceLineTimeAxisLabels)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    // Rising closes a month apart from November 2024: a line per record.
    std::vector<int> closes;
    for (int i = 0; i < 8; i++)
        closes.push_back(10 + i);
    std::vector<CPeriodRecord> bars = ClosesOf(closes);
    // Months are counted on from November: i = 0 gives 10 / 12 = 0 and month 11 of 2024, i = 2
    // gives 12 / 12 = 1 and month 1 of 2025.
    for (size_t i = 0; i < bars.size(); i++)
        bars[i].m_time = (INT32)CZoneTime::MakeTime(2024 + (int)(10 + i) / 12, (int)(10 + i) % 12 + 1, 5, 0, 0, 0);
    WriteBars(7, 1440, bars);
    m_pPane->m_nBarCount = 8;
    CNewPriceLine* pLine = Add(new CNewPriceLine(CRect(0, 380, 600, 0), m_pPane));
    // Set after Add, which switches the axis off together with the other extras.
    pLine->m_bShowTimeAxis = 1;
    testsupport::CDrawingRecorder recorder;
    Record(pLine, recorder);
    std::vector<std::string> texts = recorder.Texts();
    // Lines from December 2024 to June 2025 (the first record makes none): the
    // year label, then the year again in January, then months, each more than
    // eight style widths right of the previous label.
    int nLastYear = -1;
    std::vector<std::string> expected =
        ExpectedLabels(pLine, 7, m_pPane->GetStyleValue(14), [&](int i) {
            // Entry i is the line made by record i + 1: entry 0 is December 2024 and entry 1
            // January 2025, so from there i is the month itself.
            const int nYear = i == 0 ? 2024 : 2025, nMonth = i == 0 ? 12 : i;
            char szLabel[16];
            if (nYear != nLastYear)
                snprintf(szLabel, sizeof(szLabel), "%02d/%d", nYear % 100, nMonth);
            else
                snprintf(szLabel, sizeof(szLabel), "%d", nMonth);
            // Kept between calls, so the year is written when it differs from that of the previous
            // label: "24/12", "25/1", then "2" if these three have room.
            nLastYear = nYear;
            return std::string(szLabel);
        });
    // Without this check a plot too narrow for labels would let an empty list pass.
    ASSERT_GE(expected.size(), 2u) << "the plot is wide enough for two labels";
    // The labels come first (the title row follows).
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + expected.size()), expected);
    // Seven lines, so the first position is six before the last; positions count lines here and
    // not records.
    EXPECT_EQ(pLine->m_nFirstIndex, pLine->m_nLastIndex - 6);
}

// ---- Cost distribution ------------------------------------------------------------------------------

namespace
{
// Day bars of one volume each.
std::vector<CPeriodRecord> VolumeBars(int nCount, INT32 nVolume)
{
    std::vector<CPeriodRecord> bars = ClosesOf(std::vector<int>(nCount, 1000));
    for (size_t i = 0; i < bars.size(); i++)
    {
        bars[i].m_nVolume = nVolume;
        // The range widens with each bar, so the newest record walked has both the highest high
        // and the lowest low. Those values tell a test where the walk began.
        bars[i].m_nHigh = 1000 + (int)i;
        bars[i].m_nLow = 990 - (int)i;
    }
    return bars;
}
} // namespace

TEST_F(ChartTypesFixture, CostRecordsCollected)
{
    struct Case
    {
        const char* what;
        WORD wGoods;
        int nRecords;
        INT32 nVolume;
        DWORD dwCirculation; // 0 unknown
        int nPos;
        // A bar covers its volume times 100 and the goal is the circulation times 100000. With 100
        // a bar and a circulation of 1, ten bars reach 100000. In the last large case three bars
        // make 6000000000, which is cut to the goal of 5000000000.
        unsigned long long nCovered;
        // Number of records walked. From position -6, five of the twenty bars are newer and left
        // out, so 15 remain.
        int nCount;
    } cases[] = {
        {"the sum reaches the circulating volume", 7, 20, 100, 1, -1, 100000, 10},
        {"the oldest record is reached first", 8, 20, 100, 10, -1, 200000, 20},
        {"unknown circulation: 10000 x 100000", 23, 20, 2000000, 0, -1, 1000000000ull, 5},
        {"a circulation of 50,000 passes 32 bits", 1234, 20, 20000000, 50000, -1, 5000000000ull, 3},
        {"from a position back", 9, 20, 100, 10, -6, 150000, 15},
        {"no records", 2000, 0, 100, 1, -1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_pPane->m_wGoodsId = c.wGoods;
        m_prices->Item(c.wGoods).m_PriceItem.m_byDecimals = 0;
        m_prices->Item(c.wGoods).m_PriceItem.m_dwCirculation = c.dwCirculation;
        if (c.nRecords > 0)
            WriteBars(c.wGoods, 1440, VolumeBars(c.nRecords, c.nVolume));
        CKChart chart(CRect(0, 380, 600, 0), m_pPane);
        int nHigh = 0, nLow = 0, nCount = 0;
        EXPECT_EQ(chart.CollectCostRecords(c.nPos, &nHigh, &nLow, &nCount), c.nCovered);
        EXPECT_EQ(nCount, c.nCount);
        if (c.nCount == 0)
        {
            EXPECT_EQ(chart.m_pCostRecords, nullptr);
            continue;
        }
        ASSERT_NE(chart.m_pCostRecords, nullptr);
        // The walked records: the one at the position is the last copied.
        const int nNewest = c.nRecords + c.nPos; // index of the record at the position
        EXPECT_EQ(chart.m_pCostRecords[c.nCount - 1].m_nHigh, 1000 + nNewest);
        EXPECT_EQ(nHigh, 1000 + nNewest);
        EXPECT_EQ(nLow, 990 - nNewest);
    }
}

namespace
{
struct CostBar
{
    int nOpen, nLow, nHigh;
    INT32 nVolume, nInner, nOuter;
};
std::vector<CPeriodRecord> CostBars(const std::vector<CostBar>& bars)
{
    std::vector<CPeriodRecord> out = ClosesOf(std::vector<int>(bars.size(), 1));
    for (size_t i = 0; i < bars.size(); i++)
    {
        out[i].m_nOpen = bars[i].nOpen;
        // A bar with an open of 0 gets a close of 0 too, so it has no price although its low, high
        // and volume are filled in.
        out[i].m_nClose = bars[i].nOpen > 0 ? bars[i].nLow : 0;
        out[i].m_nLow = bars[i].nLow;
        out[i].m_nHigh = bars[i].nHigh;
        out[i].m_nVolume = bars[i].nVolume;
        out[i].m_nInnerVolume = bars[i].nInner;
        out[i].m_nOuterVolume = bars[i].nOuter;
    }
    return out;
}
} // namespace

class CostFixture : public ChartTypesFixture
{
protected:
    CKChart* m_pChart = nullptr;
    void Start(const std::vector<CostBar>& bars, const CRect& rect = CRect(0, 380, 600, 0))
    {
        m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
        // The goal becomes 100000 x 100000, far beyond the small volumes used here, so the walk
        // ends at the oldest record.
        m_prices->Item(7).m_PriceItem.m_dwCirculation = 100000; // everything is walked
        WriteBars(7, 1440, CostBars(bars));
        m_pPane->m_bShowCostDistribution = 1;
        m_pChart = Add(new CKChart(rect, m_pPane));
        // This first drawing loads the records that DrawExtra needs and sets the range by which
        // YOf finds a level's height.
        Draw(m_pChart);
    }
    std::vector<DrawnItem> Extra(int nPos, int nFlag)
    {
        testsupport::CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        // The recorder's context gets the pane's mapping, so recorded ends are in the same units
        // as m_rectPlot and YOf.
        m_pPane->PrepareDC(&dc);
        m_pChart->DrawExtra(&dc, nPos, nFlag);
        dc.Detach();
        return recorder.End();
    }
};

TEST_F(CostFixture, LevelsOfTheRecords)
{
    // Range 1000 .. 1070: one tick a level.
    Start({{1000, 1000, 1000, 1, 30, 70},
           {1070, 1070, 1070, 2, 30, 70},
           {1035, 1035, 1035, 3, 30, 70},
           {1010, 1010, 1013, 4, 30, 70},
           {0, 1050, 1050, 5, 30, 70}}); // a price not above 0: nothing
    std::vector<DrawnItem> items = Extra(-1, 1);
    ASSERT_EQ(m_pChart->m_arCostLevels.GetSize(), 70);
    // Each level counts volume times 100. The bar from 1010 to 1013 with a volume of 4 has 400,
    // which is split over four levels.
    std::vector<DWORD> expected(70, 0);
    expected[0] = 100;   // low and high on the range's low: level 0
    expected[69] = 200;  // on the high: the level below its last step
    // 1035 lies 35 steps above the low and is counted in the level below that step, number 34; by
    // the same rule the high of 1070 falls into 69 and not into a 71st level.
    expected[34] = 300;  // inside one level: the level below its first step
    for (int k = 10; k <= 13; k++)
        expected[k] = 100; // over several levels: shared
    for (int k = 0; k < 70; k++)
        EXPECT_EQ(m_pChart->m_arCostLevels[k], expected[k]) << "level " << k;
    EXPECT_EQ(m_pPane->m_nCostLevels, 70);
    // The inner share and its legend.
    std::vector<std::string> texts;
    for (const DrawnItem& item : items)
        if (item.kind == DrawnItem::text)
            texts.push_back(item.strText);
    ASSERT_EQ(texts.size(), 1u);
    // 30 inner against 70 outer in each bar gives 30 of 100.
    EXPECT_EQ(texts[0], "内盘30%");
}

TEST_F(CostFixture, NoInnerVolumeGivesAShareOfNought)
{
    Start({{1000, 1000, 1000, 1, 0, 0},
           {1070, 1070, 1070, 2, 0, 0},
           {1035, 1035, 1035, 3, 0, 0},
           {1010, 1010, 1013, 4, 0, 0},
           {1020, 1020, 1020, 5, 0, 0}});
    std::vector<std::string> texts;
    for (const DrawnItem& item : Extra(-1, 1))
        if (item.kind == DrawnItem::text)
            texts.push_back(item.strText);
    ASSERT_EQ(texts.size(), 1u);
    // Inner and outer volumes are both 0, so there is no total to divide by; the text must still
    // be a plain 0%.
    EXPECT_EQ(texts[0], "内盘0%");
}

TEST_F(CostFixture, AFewTicksSpreadOverTheLevels)
{
    // Twenty ticks for seventy levels: a fractional level height.
    Start({{1000, 1000, 1000, 1, 0, 0},
           {1005, 1005, 1005, 1, 0, 0},
           {1010, 1010, 1010, 1, 0, 0},
           {1015, 1015, 1015, 1, 0, 0},
           {1020, 1020, 1020, 1, 0, 0}});
    // A range of 20 over 70 levels makes each 2/7 of a tick. The price 1010 is 10 ticks up, which
    // is 35 levels, and so counts in level 34.
    Extra(-1, 1);
    int nFilled = 0;
    for (int k = 0; k < 70; k++)
        nFilled += m_pChart->m_arCostLevels[k] != 0;
    // Five prices must fill five levels; the levels between them stay empty although they are
    // narrower than a tick.
    EXPECT_EQ(nFilled, 5);
    EXPECT_NE(m_pChart->m_arCostLevels[0], 0u);
    EXPECT_NE(m_pChart->m_arCostLevels[69], 0u);
    EXPECT_NE(m_pChart->m_arCostLevels[34], 0u); // 1010, the middle
}

TEST_F(CostFixture, BarEnds)
{
    Start({{1000, 1000, 1000, 1, 0, 0},
           {1070, 1070, 1070, 2, 0, 0},
           {1035, 1035, 1035, 30, 0, 0},
           {1010, 1010, 1013, 4, 0, 0},
           {1020, 1020, 1020, 5, 0, 0}});
    std::vector<COLORREF> colours;
    std::vector<std::pair<POINT, POINT>> lines = Segments(Extra(-1, 1), &colours);
    const int right = m_pChart->m_rectPlot.right;
    // The bars are drawn by exclusive-or, so the recorded pen is the setting combined with the
    // background. A line in another colour is the mark at the peak.
    const COLORREF crBars = (m_pPane->m_crCostDistribution ^ m_pPane->m_crBackground) & 0xFFFFFF;
    int nLongest = 0, nShortest = 1000, nPeak = 0;
    for (size_t i = 0; i < lines.size(); i++)
    {
        EXPECT_EQ(lines[i].first.x, right);
        int nLength = right - lines[i].second.x;
        if (colours[i] != crBars)
        {
            nPeak++;
            EXPECT_EQ(nLength, 100);
            // Level 34 starts at 1000 + 34, so its line stands at 1034 although the volume came
            // from a price of 1035.
            EXPECT_EQ(lines[i].first.y, YOf(m_pChart, 1034.0f)); // level 34
            continue;
        }
        nLongest = std::max(nLongest, nLength);
        nShortest = std::min(nShortest, nLength);
    }
    EXPECT_EQ(nPeak, 1);
    EXPECT_LE(nLongest, 100);
    EXPECT_GE(nLongest, 99);
    // Level 0 has 100 against the peak's 3000, which would be 3.3 of 100 units; the shortest bar
    // is 5, so small volumes stay visible.
    EXPECT_EQ(nShortest, 5);
}

TEST_F(CostFixture, LevelsOfOneHeightShareOneBar)
{
    // A graph 30 units high: seventy levels stand on fewer rows.
    Start({{1000, 1000, 1000, 1, 0, 0},
           {1070, 1070, 1070, 2, 0, 0},
           {1035, 1035, 1035, 30, 0, 0},
           {1010, 1010, 1013, 4, 0, 0},
           {1020, 1020, 1020, 5, 0, 0}},
          CRect(0, 40, 600, 0));
    std::vector<COLORREF> colours;
    std::vector<std::pair<POINT, POINT>> lines = Segments(Extra(-1, 1), &colours);
    const COLORREF crBars = (m_pPane->m_crCostDistribution ^ m_pPane->m_crBackground) & 0xFFFFFF;
    std::map<int, int> drawnAt; // y: bars of some length (the peak's own line aside)
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i].second.x != lines[i].first.x && colours[i] == crBars)
            drawnAt[lines[i].first.y]++;
    ASSERT_FALSE(drawnAt.empty());
    // Two bars by exclusive-or on one row would cancel each other where they overlap, so levels
    // that fall on the same y must share a bar.
    for (const auto& row : drawnAt)
        EXPECT_EQ(row.second, 1) << "y " << row.first;
}

TEST_F(CostFixture, DrawnThenTakenAwayOnABlankPlot)
{
    Start({{1000, 1000, 1000, 1, 30, 70},
           {1070, 1070, 1070, 2, 30, 70},
           {1035, 1035, 1035, 30, 30, 70},
           {1010, 1010, 1013, 4, 30, 70},
           {1020, 1020, 1020, 5, 30, 70}});
    std::unique_ptr<CDibCanvas> canvas = Canvas();
    const std::vector<DWORD> blank = canvas->Snapshot();
    m_pChart->DrawExtra(&canvas->m_dc, -1, 1);
    EXPECT_NE(canvas->Snapshot(), blank);
    // With 0 as the flag the same shapes are drawn again, which takes them away. Both calls need
    // the same position and the same records, or parts would remain.
    m_pChart->DrawExtra(&canvas->m_dc, -1, 0);
    EXPECT_EQ(canvas->Snapshot(), blank);
}

TEST_F(CostFixture, NothingDrawnWhen)
{
    Start({{1000, 1000, 1000, 1, 30, 70},
           {1070, 1070, 1070, 2, 30, 70},
           {1035, 1035, 1035, 30, 30, 70},
           {1010, 1010, 1013, 4, 30, 70},
           {1020, 1020, 1020, 5, 30, 70}});
    // Each call has a fresh canvas, so one drawing cannot hide or cancel another.
    auto drawsNothing = [&](int nPos) {
        std::unique_ptr<CDibCanvas> canvas = Canvas();
        const std::vector<DWORD> blank = canvas->Snapshot();
        m_pChart->DrawExtra(&canvas->m_dc, nPos, 1);
        return canvas->Snapshot() == blank;
    };
    // Shows first that this setting does draw; without it the checks below could pass for an
    // unrelated reason.
    EXPECT_FALSE(drawsNothing(-1));
    EXPECT_TRUE(drawsNothing(0)) << "a position past the view";
    // Four records at the position: too few.
    EXPECT_TRUE(drawsNothing(-2)) << "four records";
    m_pPane->m_bShowCostDistribution = 0;
    // Set to 0 so that the check two lines on shows that the level count is updated even while the
    // option is off.
    m_pPane->m_nCostLevels = 0;
    EXPECT_TRUE(drawsNothing(-1)) << "the option off";
    EXPECT_EQ(m_pPane->m_nCostLevels, 70);
    m_pPane->m_bShowCostDistribution = 1;
    GpGoodsManager->GetGoodsMainInfo(7)->m_byKind = 17;
    m_pPane->m_nCostLevels = 0;
    EXPECT_TRUE(drawsNothing(-1)) << "cash goods";
    // For this kind of goods the call ends before the count is set, unlike with the option off.
    EXPECT_EQ(m_pPane->m_nCostLevels, 0);
}

// ---- Price arithmetic -------------------------------------------------------------------------------

TEST_F(ChartTypesFixture, ArithmeticResults)
{
    struct Case
    {
        const char* what;
        int nType;
        int a, b, d1, d2;
        float fCoefficient;
        bool bResult;
        // 10.00 + 50.0 is given as 1000 at two decimals and 500 at one; the second becomes 5000,
        // and the sum of 6000 means 60.00.
        double fValue;    // units of 10^-d1
        // Floats near 152 million are 16 apart and those near 50 million 4 apart, so these are the
        // steps of the result's type and not slack in the calculation.
        double fTolerance;
    } cases[] = {
        {"add: the second close scaled to the first's decimals", 146, 1000, 500, 2, 1, 1.0f, true, 6000, 0},
        {"subtract: a negative result", 147, 1000, 500, 2, 1, 1.0f, true, -4000, 0},
        {"multiply 1234.56 x 1234.56 at two decimals", 148, 123456, 123456, 2, 2, 1.0f, true, 152413839.36, 16},
        {"divide", 149, 123456, 200, 2, 2, 1.0f, true, 61728, 0},
        {"divide past 32 bits", 149, 50000000, 100, 2, 2, 1.0f, true, 50000000, 4},
        {"divide by a close below 1", 149, 1000, 0, 2, 2, 1.0f, false, 0, 0},
        {"divide by a negative close", 149, 1000, -5, 2, 2, 1.0f, false, 0, 0},
        {"a coefficient of 0 leaves the result", 146, 100, 20, 0, 0, 0.0f, true, 120, 0},
        {"a negative coefficient leaves the result", 146, 100, 20, 0, 0, -1.0f, true, 120, 0},
        {"a coefficient of 2", 146, 100, 20, 0, 0, 2.0f, true, 240, 0},
        {"another type: none", 110, 100, 20, 0, 0, 1.0f, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        CAddOrSubtractChart chart(CRect(0, 380, 600, 0), m_pPane, c.nType);
        chart.SetCoefficient(c.fCoefficient);
        EXPECT_FLOAT_EQ(chart.GetCoefficient(), c.fCoefficient);
        float f = -1;
        // The return value says whether there is a result; the float is compared only when there
        // is one.
        EXPECT_EQ(chart.CalcStoredResult(c.a, c.b, c.d1, c.d2, &f) != 0, c.bResult) << c.what;
        if (c.bResult)
        {
            EXPECT_NEAR(f, c.fValue, c.fTolerance) << c.what;
        }
    }
    struct LiveCase
    {
        int nType;
        // Live prices come unscaled, so no decimals are needed. The coefficient applies to the
        // finished result: (1 + 2) * 3 = 9.
        float A, B, fCoefficient;
        bool bResult;
        float fValue;
    } live[] = {
        {146, 10.5f, 2, 1, true, 12.5f}, {147, 10.5f, 12, 1, true, -1.5f}, {148, 1234.56f, 1234.56f, 1, true, 1524138.39f},
        {149, 10, 4, 1, true, 2.5f},     {149, 10, 0, 1, false, 0},         {146, 1, 2, 3, true, 9},
    };
    for (const LiveCase& c : live)
    {
        CAddOrSubtractChart chart(CRect(0, 380, 600, 0), m_pPane, c.nType);
        chart.SetCoefficient(c.fCoefficient);
        float f = 0;
        EXPECT_EQ(chart.CalcLiveResult(c.A, c.B, &f) != 0, c.bResult) << c.nType;
        if (c.bResult)
        {
            // The tolerance grows with the value, because a fixed one would be too tight for
            // 1524138.39 or too loose for 2.5.
            EXPECT_NEAR(f, c.fValue, fabsf(c.fValue) * 1e-6f) << c.nType;
        }
    }
    // Names and legends by type.
    const char* const kNames[4] = {"加价图", "差价图", "乘价图", "除价图"};
    const char* const kLegends[4] = {"ADD CLOSE", "SUBTRACT CLOSE", "MULTIPLY CLOSE", "DIVIDE CLOSE"};
    // The four types follow one another from 146, so t picks both the type and its texts.
    for (int t = 0; t < 4; t++)
    {
        CAddOrSubtractChart chart(CRect(0, 380, 600, 0), m_pPane, 146 + t);
        int n = 0;
        EXPECT_STREQ((const char*)chart.GetGraphName(), kNames[t]);
        EXPECT_STREQ(chart.GetLegendText(&n), kLegends[t]);
        EXPECT_EQ(n, 1);
    }
    CAddOrSubtractChart other(CRect(0, 380, 600, 0), m_pPane, 150);
    EXPECT_STREQ((const char*)other.GetGraphName(), "");
}

namespace
{
// Day bars of the first goods (days 0..59, closes 1000 + i) and of the second
// (the same days six hours later, every fifth day missing, closes 100 + i).
std::vector<CPeriodRecord> FirstDays(int nFrom, int nTo)
{
    std::vector<CPeriodRecord> bars;
    for (int i = nFrom; i <= nTo; i++)
    {
        std::vector<CPeriodRecord> one = ClosesOf({1000 + i});
        one[0].m_time = kFirstDay + i * 86400;
        bars.push_back(one[0]);
    }
    return bars;
}
std::vector<CPeriodRecord> SecondDays(int nFrom, int nTo)
{
    std::vector<CPeriodRecord> bars;
    for (int i = nFrom; i <= nTo; i++)
    {
        if (i % 5 == 0)
            continue;
        std::vector<CPeriodRecord> one = ClosesOf({100 + i});
        // Six hours behind the first goods' bar but on the same day, so day bars must be matched
        // by day and not by equal times.
        one[0].m_time = kFirstDay + i * 86400 + 6 * 3600;
        bars.push_back(one[0]);
    }
    return bars;
}
} // namespace

class ArithmeticFixture : public ChartTypesFixture
{
protected:
    CAddOrSubtractChart* m_pMain = nullptr;
    CAddOrSubtractChart* m_pSecond = nullptr;
    void SetUp() override
    {
        ChartTypesFixture::SetUp();
        m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
        m_prices->Item(8).m_PriceItem.m_byDecimals = 0;
    }
    // As the overlay command makes them: the main chart with the ratio, the second goods' child.
    void Make(int nType, float fRatio = 1.0f, WORD wSecond = 8)
    {
        m_pMain = Add(new CAddOrSubtractChart(CRect(0, 380, 600, 0), m_pPane, nType));
        m_pMain->SetCoefficient(fRatio);
        int nBits = 0;
        // The ratio travels in an int parameter as the float's raw bits. An ordinary conversion
        // would turn 0.5 into 0.
        memcpy(&nBits, &m_pMain->m_fBaseValue, 4);
        m_pSecond = new CAddOrSubtractChart(1, wSecond, CRect(0, 380, 600, 0), m_pPane, nBits, nType);
        // The second goods' chart becomes the main chart's overlay; results are calculated by the
        // main chart, which is the one in the pane's list.
        m_pMain->AddOverlay(m_pSecond);
    }
    // The common days of FirstDays/SecondDays between the two days.
    static std::vector<INT32> CommonDays(int nFrom, int nTo)
    {
        std::vector<INT32> times;
        for (int i = nFrom; i <= nTo; i++)
            if (i % 5 != 0)
                times.push_back(kFirstDay + i * 86400);
        return times;
    }
    std::vector<INT32> CachedTimes() const
    {
        std::vector<INT32> times;
        for (DWORD i = 0; i < m_pMain->m_nItemCount; i++)
            times.push_back(m_pMain->m_pItems[i].m_time);
        return times;
    }
};

TEST_F(ArithmeticFixture, ItemsOfCommonBarsCachedAtBothEnds)
{
    WriteBars(7, 1440, FirstDays(0, 59));
    WriteBars(8, 1440, SecondDays(0, 59));
    Make(146);
    // An empty cache: the older step from the newest bar, n = 20 + 10 records.
    int nPos = -1;
    WORD wCount = 20;
    ResultItem* pItems = m_pMain->GetItems(&nPos, &wCount);
    ASSERT_NE(pItems, nullptr);
    // Thirty records back from day 59 reach day 30. Six of them are multiples of five and have no
    // partner, which leaves 24 items.
    EXPECT_EQ(CachedTimes(), CommonDays(30, 59));
    EXPECT_EQ(nPos, -1);
    EXPECT_EQ(wCount, 20);
    // The window is the newest 20 of 24 items, so it begins at index 4. Item 0 is day 31, as day
    // 30 has no partner.
    EXPECT_EQ(pItems, m_pMain->m_pItems + 4);
    EXPECT_FLOAT_EQ(m_pMain->m_pItems[0].m_fValue, 1031 + 131);
    EXPECT_EQ(m_pMain->m_nLastPos, -1);
    EXPECT_EQ(m_pMain->m_nRecordPos, -1);

    // Scrolling back before the cache: the older step adds the earlier items in front.
    nPos = -30;
    wCount = 20;
    pItems = m_pMain->GetItems(&nPos, &wCount);
    std::vector<INT32> expected = CommonDays(7, 59);
    // Days 7 to 59 without ten multiples of five make 43 items. Adding in front moves the items
    // already cached, so pointers from the earlier call must not be used again.
    EXPECT_EQ(CachedTimes(), expected);
    ASSERT_NE(pItems, nullptr);
    // The window is moved to begin at the oldest item.
    EXPECT_EQ(wCount, 20);
    // Twenty items from index 0 end at index 19, and with 43 items that is position 19 - 43 = -24.
    EXPECT_EQ(nPos, -(int)expected.size() + 19);
    EXPECT_EQ(pItems, m_pMain->m_pItems);

    // A window inside the cache: no step.
    const DWORD nItems = m_pMain->m_nItemCount;
    nPos = -10;
    wCount = 5;
    pItems = m_pMain->GetItems(&nPos, &wCount);
    EXPECT_EQ(m_pMain->m_nItemCount, nItems);
    // Position -10 of 43 items is index 33, and five items ending there start at 43 - 10 - 5 + 1 =
    // 29.
    EXPECT_EQ(pItems, m_pMain->m_pItems + (nItems - 10 - 5 + 1));

    // New bars of both goods: the newer step appends them.
    WriteBars(7, 1440, FirstDays(60, 62));
    WriteBars(8, 1440, SecondDays(60, 62));
    // The old cache has read the files already and would not see the added bars; the chart keeps
    // its own items through the change.
    FreshCache();
    nPos = -1;
    wCount = 20;
    pItems = m_pMain->GetItems(&nPos, &wCount);
    // Three days are added to the files but two items appear, since day 60 is missing in the
    // second goods.
    EXPECT_EQ(CachedTimes(), CommonDays(7, 62));
    ASSERT_NE(pItems, nullptr);
    EXPECT_EQ(pItems[19].m_time, kFirstDay + 62 * 86400);
    EXPECT_FLOAT_EQ(pItems[19].m_fValue, 1062 + 162);
    // A position at or past the newest: nothing.
    nPos = 0;
    wCount = 20;
    EXPECT_EQ(m_pMain->GetItems(&nPos, &wCount), nullptr);
    // The count is set to 0 together with the null result, so a caller that loops over it does
    // nothing.
    EXPECT_EQ(wCount, 0);
}

TEST_F(ArithmeticFixture, NoCommonBarGivesNoItem)
{
    WriteBars(7, 1440, FirstDays(0, 29));
    // The second goods trades on other days only.
    std::vector<CPeriodRecord> other = FirstDays(100, 120);
    WriteBars(8, 1440, other);
    Make(147);
    int nPos = -1;
    WORD wCount = 20;
    EXPECT_EQ(m_pMain->GetItems(&nPos, &wCount), nullptr);
    EXPECT_EQ(m_pMain->m_nItemCount, 0u);
    // Drawn: nothing.
    EXPECT_TRUE(Segments(Draw(m_pMain), nullptr).empty());
}

TEST_F(ArithmeticFixture, MinuteBarsMatchToTheMinute)
{
    m_pPane->m_nPeriod = 1;
    std::vector<CPeriodRecord> first = ClosesOf({10, 11, 12, 13});
    std::vector<CPeriodRecord> second = ClosesOf({1, 2, 3});
    for (int i = 0; i < 4; i++)
        first[i].m_time = (INT32)CZoneTime::MakeTime(2024, 3, 4, 10, i, 0);
    // Seconds differ; minute 2 is missing.
    second[0].m_time = (INT32)CZoneTime::MakeTime(2024, 3, 4, 10, 0, 30);
    second[1].m_time = (INT32)CZoneTime::MakeTime(2024, 3, 4, 10, 1, 45);
    second[2].m_time = (INT32)CZoneTime::MakeTime(2024, 3, 4, 10, 3, 5);
    WriteBars(7, 1, first);
    WriteBars(8, 1, second);
    Make(146);
    int nPos = -1;
    WORD wCount = 10;
    ResultItem* pItems = m_pMain->GetItems(&nPos, &wCount);
    ASSERT_NE(pItems, nullptr);
    ASSERT_EQ(m_pMain->m_nItemCount, 3u);
    // The caller asked for 10; the count is reduced to the three bars that both goods have.
    EXPECT_EQ(wCount, 3);
    EXPECT_FLOAT_EQ(pItems[0].m_fValue, 11);
    EXPECT_FLOAT_EQ(pItems[1].m_fValue, 13);
    // 13 of 10:03 plus 3 of 10:03:05. Minute 2 has no partner and is left out instead of being
    // paired with a neighbour.
    EXPECT_FLOAT_EQ(pItems[2].m_fValue, 16);
    EXPECT_EQ(pItems[2].m_time, first[3].m_time);
}

TEST_F(ArithmeticFixture, NegativeSubtractionRangeAndNoLiveChange)
{
    WriteBars(7, 1440, FirstDays(0, 29));
    std::vector<CPeriodRecord> second = SecondDays(0, 29);
    for (size_t i = 0; i < second.size(); i++)
        second[i].m_nClose += 2000 + (int)(i % 3) * 10; // above the first goods
    WriteBars(8, 1440, second);
    Make(147);
    std::vector<DrawnItem> items = Draw(m_pMain);
    EXPECT_FALSE(Segments(items, nullptr).empty());
    // The differences are -1100, -1110 and -1120 in turn, so a range that started from 0 or took
    // sizes without signs would fail here.
    EXPECT_LT(m_pMain->m_fMinValue, -1100.0f);
    EXPECT_LT(m_pMain->m_fMaxValue, 0.0f);
    // A change of the current bar is not taken.
    CPeriodRecord newest = FirstDays(29, 29)[0];
    newest.m_nClose = 5000;
    // Overwrites the newest bar in the cache as a push would, so the refusal that follows is not
    // for want of a changed price.
    memcpy(NewestBlock(7), &newest, sizeof(newest));
    EXPECT_EQ(m_pMain->OnRealTimeData2(13, NULL, 7), 0);
}

TEST_F(ArithmeticFixture, LiveBarsAndChanges)
{
    WriteBars(7, 1440, FirstDays(0, 29));
    WriteBars(8, 1440, SecondDays(0, 29));
    // Wider than the 24 common items, so the new item fits behind them.
    m_pPane->m_nBarCount = 40;
    Make(146);
    Draw(m_pMain);
    const int nHeld = m_pMain->m_iCurrentScreenDataCount;
    const DWORD nCached = m_pMain->m_nItemCount;
    ASSERT_GT(nHeld, 0);
    // A new bar of both goods (day 31): an item after the window, not in the cache.
    CPeriodRecord first = FirstDays(31, 31)[0];
    // 1500 and 200 are far from the stored closes, so the 1700 expected below can come from
    // nothing but these two records.
    first.m_nClose = 1500;
    first.m_byFlags = PERIOD_FLAG_UNTOUCHED;
    CPeriodRecord second = SecondDays(31, 31)[0];
    second.m_nClose = 200;
    memcpy(NewestBlock(7), &first, sizeof(first));
    memcpy(NewestBlock(8), &second, sizeof(second));
    int nResult = m_pMain->OnRealTimeData(13, NULL, 7);
    EXPECT_TRUE(nResult == 1 || nResult == 2) << nResult;
    ASSERT_EQ(m_pMain->m_iCurrentScreenDataCount, nHeld + 1);
    // For this chart m_pRecords holds ResultItems and not CPeriodRecords, so it must be cast
    // before it is indexed.
    const ResultItem* pWindow = (const ResultItem*)m_pMain->m_pRecords;
    EXPECT_EQ(pWindow[nHeld].m_time, first.m_time);
    EXPECT_FLOAT_EQ(pWindow[nHeld].m_fValue, 1700);
    // The window has grown by one while the cache has not; the cache takes its items from the
    // history through GetItems.
    EXPECT_EQ(m_pMain->m_nItemCount, nCached);
    // Another goods' deal: nothing.
    EXPECT_EQ(m_pMain->OnRealTimeData(13, NULL, 8), 0);

    // A change of that bar while the second goods has no bar at its time: the second goods' newest record.
    Draw(m_pMain);
    first.m_nClose = 1050; // inside the range: drawn without a repaint
    first.m_byFlags = 0;
    first.m_time += 3600;
    memcpy(NewestBlock(7), &first, sizeof(first));
    // The second goods has nothing at the first goods' time now. Its newest record is used in
    // spite of its age: 1050 + 100 = 1150.
    second.m_time = kFirstDay + 25 * 86400; // an older day: no bar at the first goods' time
    second.m_nClose = 100;
    memcpy(NewestBlock(8), &second, sizeof(second));
    nResult = m_pMain->OnRealTimeData2(13, NULL, 7);
    EXPECT_EQ(nResult, 3);
    EXPECT_FLOAT_EQ(m_pMain->m_fLastValue, 1150.0f);
    // The change is not stored.
    EXPECT_EQ(m_pMain->m_nItemCount, nCached);
}

TEST_F(ArithmeticFixture, TipTexts)
{
    Make(146);
    m_pPane->m_nPeriod = 1440;
    struct Case
    {
        int nType;
        int nPeriod;
        WORD wDecimals;
        float fValue;
        const char* pszExpected; // UTF-8 in the source, GBK at run time
    } cases[] = {
        {146, 1440, 0, 1234, "G + G\n2024/1/3\n加价:   1234"},
        {147, 1440, 1, 12345, "G - G\n2024/1/3\n差价:1234.5"},
        {149, 5, 2, 12345, "G - G\n2024/1/3/8:00\n除价:123.45"},
        {148, 1440, 5, 123456, "G - G\n2024/1/3\n乘价:1.23456"},
        {146, 1440, 6, 1234567, "G + G\n2024/1/3\n加价: 1.23"},
    };
    for (const Case& c : cases)
    {
        // The type is changed on both charts, as they are made with the same one; the pair and its
        // goods stay the same for all cases.
        m_pMain->m_wGraphType = (WORD)c.nType;
        m_pSecond->m_wGraphType = (WORD)c.nType;
        m_pPane->m_nPeriod = c.nPeriod;
        m_pMain->m_wDecimals = c.wDecimals;
        CString strText;
        m_pMain->GetTipText(strText, {kFirstDay + 86400, c.fValue});
        // The stored value is divided by the decimals: 12345 at two is 123.45. At five they are
        // shown in full, while 1234567 at six appears as 1.23. A period below a day adds the time
        // behind the date.
        EXPECT_STREQ((const char*)strText, c.pszExpected) << c.nType;
    }
    // Unknown second goods: no text.
    m_pSecond->m_wOverlayGoodsId = 4321;
    CString strText;
    m_pMain->GetTipText(strText, {kFirstDay, 1});
    // Without the second goods' data no half-finished text is left behind.
    EXPECT_TRUE(strText.IsEmpty());
}

TEST_F(ArithmeticFixture, PageFormKeepsNoCoefficientNorCache)
{
    WriteBars(7, 1440, FirstDays(0, 29));
    WriteBars(8, 1440, SecondDays(0, 29));
    Make(149, 2.0f);
    Draw(m_pMain);
    ASSERT_GT(m_pMain->m_nItemCount, 0u);
    // Drawn first and checked to have items, so an empty cache after loading is a property of the
    // stored form and not of an idle chart.
    std::vector<unsigned char> bytes = Store(m_pMain);
    CObject* pObject = Load(bytes);
    ASSERT_NE(pObject, nullptr);
    ASSERT_TRUE(pObject->IsKindOf(RUNTIME_CLASS(CAddOrSubtractChart)));
    CAddOrSubtractChart* pLoaded = (CAddOrSubtractChart*)pObject;
    EXPECT_EQ(pLoaded->m_wGraphType, 149);
    // Made with a ratio of 2 and loaded with 1, the value that leaves results as they are.
    EXPECT_FLOAT_EQ(pLoaded->GetCoefficient(), 1.0f);
    EXPECT_EQ(pLoaded->m_nItemCount, 0u);
    EXPECT_EQ(pLoaded->m_pItems, nullptr);
    EXPECT_EQ(pLoaded->m_nNewestItemPos, -1);
    // The second goods is kept as the stored overlay, with its goods number and type, so a loaded
    // chart knows its pair again.
    ASSERT_EQ(pLoaded->GetOverlayCount(), 1);
    CGraph* pChild = pLoaded->GetOverlay(0);
    ASSERT_TRUE(pChild->IsKindOf(RUNTIME_CLASS(CAddOrSubtractChart)));
    EXPECT_EQ(pChild->m_wOverlayGoodsId, 8);
    EXPECT_EQ(pChild->m_wGraphType, 149);
    delete pObject;
}

TEST_F(ArithmeticFixture, DrawnLineAndTimeText)
{
    WriteBars(7, 1440, FirstDays(0, 29));
    WriteBars(8, 1440, SecondDays(0, 29));
    m_pPane->m_nBarCount = 40;
    Make(146);
    std::vector<COLORREF> colours;
    std::vector<std::pair<POINT, POINT>> segments = Segments(Draw(m_pMain), &colours);
    // 24 common days: 23 segments, all rising.
    EXPECT_EQ(m_pMain->m_iCurrentScreenDataCount, 24);
    // Days 0 to 29 have six multiples of five, which leaves 24 items and a line of 23 segments.
    ASSERT_EQ(segments.size(), 23u);
    for (COLORREF cr : colours)
        EXPECT_EQ(cr, (m_pMain->m_crUp ^ m_pMain->m_crBack) & 0xFFFFFF);
    EXPECT_EQ(segments.back().second.y, YOf(m_pMain, 1029 + 129));
    // The item at a position (items, not bars): -1 the newest, -2 the one before.
    const char* pszTime = nullptr;
    const double* pValues = nullptr;
    const BYTE* pKinds = nullptr;
    m_pMain->GetTimeText(-2, &pszTime, &pValues, &pKinds);
    ASSERT_NE(pszTime, nullptr);
    EXPECT_STREQ(pszTime, "2024/01/30"); // day 28
    // The newest item is day 29, so -2 is day 28 with 1028 + 128.
    EXPECT_DOUBLE_EQ(pValues[0], 1028 + 128);
    EXPECT_EQ(pKinds[0], 6);
    EXPECT_EQ(pKinds[1], 0);
    // The cursor's times step over the window's ResultItems (8 bytes each).
    EXPECT_EQ(m_pMain->GetCursorTime(NULL, m_pMain->m_nLastIndex).GetTime(), (long long)kFirstDay + 29 * 86400);
    // The first item is day 1, because day 0 has no partner; one position on is day 2. Stepping by
    // the size of a full bar record would give a wrong time here.
    EXPECT_EQ(m_pMain->GetCursorTime(NULL, m_pMain->m_nFirstIndex + 1).GetTime(), (long long)kFirstDay + 2 * 86400);
    // The way back from a time to its position must agree with GetCursorTime above.
    EXPECT_EQ(m_pMain->GetCursorIndex(CTime::FromTime32(kFirstDay + 29 * 86400)), m_pMain->m_nLastIndex);
    // The value text at the cursor.
    CString strText = "keep";
    // Cursor slots count from 0, so 23 is the last of the 24 items and 24 lies just behind the
    // window.
    m_pPane->m_nCursorBar = 23;
    m_pMain->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "(1158.00)");
    m_pPane->m_nCursorBar = 24;
    strText = "keep";
    m_pMain->GetValueText(NULL, &strText);
    EXPECT_STREQ((const char*)strText, "keep");
}

TEST_F(ChartTypesFixture, NewPriceLineTimeAxisOfHourBars)
{
    m_prices->Item(7).m_PriceItem.m_byDecimals = 0;
    // Rising closes over two days: day/hour labels, then hours.
    std::vector<int> closes;
    for (int i = 0; i < 9; i++)
        closes.push_back(10 + i);
    std::vector<CPeriodRecord> bars = ClosesOf(closes);
    // Nine bars four hours apart run from midnight of March 4 to 8 o'clock on March 5, so the
    // labels cross midnight once.
    for (size_t i = 0; i < bars.size(); i++)
        bars[i].m_time = (INT32)CZoneTime::MakeTime(2024, 3, 4, 0, 0, 0) + (INT32)i * 4 * 3600;
    // Minute bars (the cache keeps them in files of their own) four hours apart.
    m_pPane->m_nPeriod = 1;
    WriteBars(7, 1, bars);
    m_pPane->m_nBarCount = 8;
    CNewPriceLine* pLine = Add(new CNewPriceLine(CRect(0, 380, 600, 0), m_pPane));
    pLine->m_bShowTimeAxis = 1;
    testsupport::CDrawingRecorder recorder;
    Record(pLine, recorder);
    std::vector<std::string> texts = recorder.Texts();
    int nLastDay = -1;
    std::vector<std::string> expected =
        ExpectedLabels(pLine, 8, m_pPane->GetStyleValue(14), [&](int i) {
            const int nHours = (i + 1) * 4; // the line of record i + 1
            // Entry 5 is 24 hours in: 4 + 24 / 24 gives day 5 and 24 % 24 hour 0, so a first label
            // on the new day at that entry reads "3/5:0".
            const int nDay = 4 + nHours / 24, nHour = nHours % 24;
            char szLabel[16];
            if (nDay != nLastDay)
                snprintf(szLabel, sizeof(szLabel), "3/%d:%d", nDay, nHour);
            else
                snprintf(szLabel, sizeof(szLabel), "%d", nHour);
            // Updated with each label, so the day appears again on the first label after midnight
            // even when the midnight entry itself had no room.
            nLastDay = nDay;
            return std::string(szLabel);
        });
    ASSERT_GE(expected.size(), 2u);
    ASSERT_GE(texts.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + expected.size()), expected);
}
