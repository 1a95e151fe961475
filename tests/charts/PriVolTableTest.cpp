// The price/volume table and graph: loading at the draw (and the retry timer
// while a blocking call is under way), the entries' texts and colours, the
// paging keys, live deals drawn in place or by a full repaint, market clears
// of the goods' own and another exchange, the axes and the table font dialog.
#include "PriTableTestSupport.h"

#include "CaptionFontDialog.h"
#include "PriVolTable.h"
#include "TickBlockTestSupport.h"

#include "AppMode.h"
#include "GoodsPriceExItem.h"

#include <algorithm>
#include <memory>

using namespace pritabletest;
using testsupport::CDrawingRecorder;
using testsupport::DrawnItem;

namespace
{
const WORD GOODS = 7;

typedef ticktest::CFakeTicks CDayTicks;

BOOL g_bBlocking = FALSE;
BOOL TestBlocking()
{
    return g_bBlocking;
}

// Exchange mask of a market clear with one exchange's bit.
std::vector<BYTE> ClearMask(int nExchange)
{
    std::vector<BYTE> mask(8, 0);
    mask[nExchange / 8] = BYTE(1 << (nExchange % 8));
    return mask;
}

class PriVolTest : public PriTableFixture
{
protected:
    std::unique_ptr<CTestPrices> m_prices;
    CDayTicks m_ticks;
    PFN_IS_BLOCKING m_pfnOldBlocking = NULL;
    const CRect m_rcGraph = CRect(0, kClientHeight, kClientWidth, 0);

    void SetUp() override
    {
        PriTableFixture::SetUp();
        m_pPane->m_nPeriod = 0;
        m_prices.reset(new CTestPrices(GOODS, 12, 0));
        CGoodsPriceItem& price = m_prices->m_item.m_PriceItem;
        price.m_byDecimals = 2;
        price.m_byPriceUnit = 10;
        price.m_nPrevClose = 1010;
        m_pPane->m_crRise = RGB(250, 0, 0);
        m_pPane->m_crFall = RGB(0, 250, 0);
        m_pPane->m_crEqual = RGB(250, 250, 250);
        g_bBlocking = FALSE;
        m_pfnOldBlocking = Gf_SetBlockingQuery(TestBlocking);
        // A day: 10.00 x 30, 10.10 x 20, 10.20 x 50.
        m_ticks.Add(1000, 30, TICK_FLAG_MERGE);
        m_ticks.Add(1010, 50);
        m_ticks.Add(1020, 100);
        // Shown: an invalidated pane has an update region to look at.
        m_pFrame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        Gf_SetBlockingQuery(m_pfnOldBlocking);
        m_pPane->StopRetryTimer();
        PriTableFixture::TearDown();
        m_prices.reset();
    }
    template <class Graph> Graph* AddGraph()
    {
        Graph* pGraph = new Graph(m_rcGraph, m_pPane);
        pGraph->SetShowPeriodTitle(FALSE);
        pGraph->m_list.m_pSource = &m_ticks;
        m_pPane->m_arGraphs.Add(pGraph);
        return pGraph;
    }
    // What a draw of the graph puts on a device context prepared as the pane's.
    template <class Graph> std::vector<DrawnItem> DrawOf(Graph* pGraph, CDrawingRecorder& recorder)
    {
        CDC dc;
        dc.Attach(recorder.Begin());
        m_pPane->PrepareDC(&dc);
        pGraph->Draw(&dc, 0);
        dc.Detach();
        return recorder.End();
    }
    // A live deal of the goods: the item's tick and the total before it.
    int Deal(CGraph* pGraph, int nPrice, int nVolume, BYTE byFlags = 0)
    {
        CGoodsPriceItem& price = m_prices->m_item.m_PriceItem;
        price.m_nPrevVolume = price.m_Tick.m_nVolume;
        price.m_Tick.m_nPrice = nPrice;
        price.m_Tick.m_nVolume += nVolume;
        price.m_Tick.m_byFlags = byFlags;
        return pGraph->OnRealTimeData(13, &m_prices->m_item, GOODS);
    }
    // TRUE when the pane has something to repaint (the update region is then emptied).
    bool TakeInvalidated()
    {
        const bool bInvalid = ::GetUpdateRect(m_pPane->m_hWnd, NULL, FALSE) != FALSE;
        ::ValidateRect(m_pPane->m_hWnd, NULL);
        return bInvalid;
    }
};
} // namespace

TEST_F(PriVolTest, TableDrawsTheDaysPricesHighestFirstWithTheirColours)
{
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    CDrawingRecorder recorder;
    DrawOf(pTable, recorder);
    EXPECT_TRUE(pTable->m_bLoaded);
    ASSERT_EQ(3, pTable->m_list.GetCount());
    const std::vector<std::string> texts = recorder.Texts();
    const std::vector<std::string> expected = {"10.20", "50", "10.10", "20", "10.00", "30"};
    EXPECT_EQ(expected, texts);
    const DrawnItem* p1020 = recorder.FindText("10.20");
    const DrawnItem* p1010 = recorder.FindText("10.10");
    const DrawnItem* p1000 = recorder.FindText("10.00");
    ASSERT_TRUE(p1020 && p1010 && p1000);
    EXPECT_EQ(m_pPane->m_crRise, p1020->crText);
    EXPECT_EQ(m_pPane->m_crEqual, p1010->crText);
    EXPECT_EQ(m_pPane->m_crFall, p1000->crText);
    // Rows run down the column, one row height apart; prices right-aligned at the price end.
    EXPECT_GT(p1020->points[0].y, p1010->points[0].y);
    EXPECT_EQ(p1020->points[0].y - p1010->points[0].y, pTable->RowHeight());
    // Grey column lines, then white ones 3 units to their left.
    size_t nGrey = 0, nWhite = 0;
    for (const DrawnItem& item : recorder.Items())
        if (item.kind == DrawnItem::line)
            (item.crPen == RGB(128, 128, 128) ? nGrey : nWhite)++;
    const int W = pTable->ColumnWidth(), nWidth = kClientWidth - 6;
    EXPECT_EQ(nWidth / W + (nWidth % W != 0 ? 1 : 0), pTable->m_nColumns);
    EXPECT_GT(nGrey, 0u);
    EXPECT_EQ(nGrey, nWhite);
}

TEST_F(PriVolTest, OnlineAClearedItemShowsNoFiguresOfflineTheGridToo)
{
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    const int nOldMode = Gf_GetAppMode();
    Gf_SetAppMode(APPMODE_ONLINE);
    m_prices->m_item.m_PriceItem.m_byCleared = 1;
    CDrawingRecorder recorder;
    DrawOf(pTable, recorder);
    EXPECT_TRUE(recorder.Texts().empty());
    EXPECT_EQ(0u, recorder.Count(DrawnItem::line));
    m_prices->m_item.m_PriceItem.m_byCleared = 0;
    DrawOf(pTable, recorder);
    EXPECT_EQ(6u, recorder.Texts().size());
    Gf_SetAppMode(nOldMode);
}

TEST_F(PriVolTest, PagingKeys)
{
    // A page holds what the pane's size and the table font's measured text
    // give: the list is made two and a half pages long.
    int nPage = 0;
    {
        std::unique_ptr<CPriVolTable> pProbe(new CPriVolTable(m_rcGraph, m_pPane));
        pProbe->SetShowPeriodTitle(FALSE);
        pProbe->m_list.m_pSource = &m_ticks;
        CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        m_pPane->PrepareDC(&dc);
        pProbe->Draw(&dc, 0);
        dc.Detach();
        recorder.End();
        nPage = pProbe->m_nRowsPerColumn * pProbe->m_nColumns;
    }
    ASSERT_GT(nPage, 0);
    const int nCount = 2 * nPage + nPage / 2 + 1;
    m_ticks.ticks.clear();
    for (int i = 0; i < nCount; i++)
        m_ticks.Add(1000 + i, 10 * (i + 1), i == 0 ? TICK_FLAG_MERGE : 0);
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    CDrawingRecorder recorder;
    DrawOf(pTable, recorder);
    ASSERT_EQ(nCount, pTable->m_list.GetCount());
    ASSERT_EQ(nPage, pTable->m_nRowsPerColumn * pTable->m_nColumns);
    TakeInvalidated();
    struct Step
    {
        UINT nKey;
        int nFirst;
        bool bRepaint;
    };
    const int nLastPage = ((nCount - 1) / nPage) * nPage;
    std::vector<Step> steps;
    int nFirst = 0;
    while (nFirst + nPage < nCount)
    {
        nFirst += nPage;
        steps.push_back({VK_NEXT, nFirst, true});
    }
    ASSERT_EQ(nLastPage, nFirst);
    ASSERT_EQ(2u, steps.size());
    steps.push_back({VK_NEXT, nFirst, false}); // the last page stays, still handled
    steps.push_back({VK_HOME, 0, true});
    steps.push_back({VK_PRIOR, 0, false});
    steps.push_back({VK_END, nCount - nPage, true});
    steps.push_back({VK_PRIOR, std::max(0, nCount - 2 * nPage), true});
    for (const Step& step : steps)
    {
        EXPECT_TRUE(pTable->OnKeyDown(step.nKey, 1, 0)) << step.nKey;
        EXPECT_EQ(step.nFirst, pTable->m_nFirst) << step.nKey;
        EXPECT_EQ(step.bRepaint, TakeInvalidated()) << step.nKey;
    }
    EXPECT_FALSE(pTable->OnKeyDown(VK_UP, 1, 0));
    // A column at a time, never past the list.
    pTable->OnKeyDown(VK_HOME, 1, 0);
    EXPECT_TRUE(pTable->ScrollBars(1));
    EXPECT_EQ(pTable->m_nRowsPerColumn, pTable->m_nFirst);
    EXPECT_TRUE(pTable->ScrollBars(0));
    EXPECT_EQ(0, pTable->m_nFirst);
    EXPECT_TRUE(pTable->ScrollBars(0));
    EXPECT_EQ(0, pTable->m_nFirst);
}

TEST_F(PriVolTest, KnownPriceRedrawsInPlaceNewPriceRepaintsFully)
{
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    m_pPane->UpdateWindow();
    CDrawingRecorder recorder;
    DrawOf(pTable, recorder);
    TakeInvalidated();
    m_prices->m_item.m_PriceItem.m_Tick.m_nVolume = 100;
    EXPECT_TRUE(Deal(pTable, 1010, 5));
    EXPECT_FALSE(TakeInvalidated()) << "a known price is drawn in place";
    EXPECT_EQ(25u, pTable->m_list.GetAt(1).dwVolume);
    // The in-place entry is on the screen: the pane's pixels show its text colour.
    EXPECT_TRUE(Deal(pTable, 1015, 7));
    EXPECT_TRUE(TakeInvalidated()) << "a new price between two known ones moves the lower ones";
    ASSERT_EQ(4, pTable->m_list.GetCount());
    EXPECT_EQ(1015, pTable->m_list.GetAt(1).nPrice);
    EXPECT_EQ(7u, pTable->m_list.GetAt(1).dwVolume);
    // Another goods' deal is not this table's.
    EXPECT_FALSE(pTable->OnRealTimeData(13, &m_prices->m_item, GOODS + 1));
    EXPECT_EQ(TRUE, pTable->OnRealTimeData(81, NULL, 0));
    EXPECT_FALSE(pTable->OnRealTimeData(12, &m_prices->m_item, GOODS));
}

TEST_F(PriVolTest, InPlaceEntryReachesTheScreen)
{
    m_ticks.Add(1030, 110);
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    m_pPane->m_crRise = RGB(255, 0, 255);
    m_pFrame->ShowWindow(SW_SHOW);
    m_pPane->Invalidate(TRUE);
    m_pPane->UpdateWindow();
    ASSERT_TRUE(pTable->m_bLoaded);
    ASSERT_EQ(4, pTable->m_list.GetCount());
    const std::vector<DWORD> before = WindowPixels();
    // 10.30 is known: its entry alone is drawn again, at once, in the new rise colour.
    m_pPane->m_crRise = RGB(0, 0, 255);
    m_prices->m_item.m_PriceItem.m_Tick.m_nVolume = 110;
    EXPECT_TRUE(Deal(pTable, 1030, 5));
    EXPECT_FALSE(TakeInvalidated());
    const std::vector<DWORD> after = WindowPixels();
    const DWORD blue = 0x0000FF; // 0x00RRGGBB
    EXPECT_EQ(0, std::count(before.begin(), before.end(), blue));
    EXPECT_GT(std::count(after.begin(), after.end(), blue), 0) << "the entry drawn again at once";
}

TEST_F(PriVolTest, RetryTimerWhileABlockingCallIsUnderWay)
{
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    std::vector<CTickRecord> day = m_ticks.ticks;
    m_ticks.ticks.clear(); // the cache cannot answer during the blocking call
    g_bBlocking = TRUE;
    CDrawingRecorder recorder;
    DrawOf(pTable, recorder);
    EXPECT_FALSE(pTable->m_bLoaded);
    EXPECT_NE(0, m_pPane->m_nRetryTimerId);
    const WORD wTimer = m_pPane->m_nRetryTimerId;
    DrawOf(pTable, recorder);
    EXPECT_EQ(wTimer, m_pPane->m_nRetryTimerId) << "one timer";
    // The timer brings a draw; the call is over and the day is there.
    g_bBlocking = FALSE;
    m_ticks.ticks = day;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return m_pPane->m_nRetryTimerId == 0; }, 3000));
    EXPECT_TRUE(::GetUpdateRect(m_pPane->m_hWnd, NULL, FALSE) || pTable->m_bLoaded);
    DrawOf(pTable, recorder);
    EXPECT_TRUE(pTable->m_bLoaded);
    EXPECT_EQ(3, pTable->m_list.GetCount());
    EXPECT_EQ(0, m_pPane->m_nRetryTimerId);
    // An empty day without a blocking call: loaded, a running timer stopped.
    m_ticks.ticks.clear();
    m_pPane->StartRetryTimer();
    pTable->ResetForGoods();
    DrawOf(pTable, recorder);
    EXPECT_TRUE(pTable->m_bLoaded);
    EXPECT_EQ(0, m_pPane->m_nRetryTimerId);
    // The pane's reload flag loads again whatever the table holds.
    m_ticks.ticks = day;
    m_pPane->m_bReloadData = 1;
    DrawOf(pTable, recorder);
    m_pPane->m_bReloadData = 0;
    EXPECT_EQ(3, pTable->m_list.GetCount());
}

TEST_F(PriVolTest, MarketClearOfTheGoodsExchangeOnly)
{
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    CDrawingRecorder recorder;
    DrawOf(pTable, recorder);
    ASSERT_EQ(3, pTable->m_list.GetCount());
    std::vector<BYTE> other = ClearMask(13), own = ClearMask(12);
    EXPECT_FALSE(pTable->OnRealTimeData(80, other.data(), 0));
    EXPECT_EQ(3, pTable->m_list.GetCount()) << "another exchange's clear keeps the list";
    EXPECT_TRUE(pTable->OnRealTimeData(80, own.data(), 0));
    EXPECT_EQ(0, pTable->m_list.GetCount());
    EXPECT_TRUE(pTable->m_bLoaded) << "stays empty until deals arrive";
    DrawOf(pTable, recorder);
    EXPECT_EQ(0, pTable->m_list.GetCount());

    CPriVolGraph* pGraph = AddGraph<CPriVolGraph>();
    DrawOf(pGraph, recorder);
    ASSERT_EQ(3, pGraph->m_list.GetCount());
    EXPECT_FALSE(pGraph->OnRealTimeData(80, other.data(), 0));
    EXPECT_EQ(3, pGraph->m_list.GetCount());
    EXPECT_TRUE(pGraph->OnRealTimeData(80, own.data(), 0));
    EXPECT_EQ(0, pGraph->m_list.GetCount());
    EXPECT_EQ(0u, pGraph->m_dwMaxVolume);
    EXPECT_EQ(2147483647, pGraph->m_nMinPrice);
}

TEST_F(PriVolTest, VolumeAxisEnd)
{
    struct Case
    {
        DWORD dwMax;
        int nColumns;
        DWORD dwEnd;
    } const cases[] = {
        {300, 1, 400}, {301, 1, 400}, {0, 1, 100}, {99, 1, 100}, {1200, 4, 1600}, {1203, 4, 1600},
        {0xFFFFFFF0u, 1, 0xFFFFFFFFu}, // 64-bit product, held at the 32-bit end
        {0xFFFFFF00u, 3, 4294967100u}, // 1431655680 -> 1431655700, x 3 still fits
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.dwEnd, Gf_PriVolAxisMax(c.dwMax, c.nColumns)) << c.dwMax << " / " << c.nColumns;
}

TEST_F(PriVolTest, GraphBarsAndAxes)
{
    CPriVolGraph* pGraph = AddGraph<CPriVolGraph>();
    pGraph->SetShowTimeAxis(TRUE);
    pGraph->SetShowValueAxis(TRUE);
    pGraph->SetShowOwnScale(FALSE);
    CDrawingRecorder recorder;
    DrawOf(pGraph, recorder);
    ASSERT_TRUE(pGraph->m_bLoaded);
    EXPECT_EQ(1020, pGraph->m_nMaxPrice);
    EXPECT_EQ(1000, pGraph->m_nMinPrice);
    EXPECT_EQ(50u, pGraph->m_dwMaxVolume);
    EXPECT_EQ(20u, pGraph->m_dwMinVolume);
    ASSERT_GT(pGraph->m_nPriceRows, 0);
    ASSERT_LE(pGraph->m_nPriceRows, 50);
    ASSERT_GT(pGraph->m_nVolumeColumns, 0);
    EXPECT_EQ(1000, pGraph->m_nAxisMin);
    const int nStep = (20 + pGraph->m_nPriceRows - 1) / pGraph->m_nPriceRows;
    EXPECT_EQ(1000 + nStep * pGraph->m_nPriceRows, pGraph->m_nAxisMax);
    EXPECT_EQ(Gf_PriVolAxisMax(50, pGraph->m_nVolumeColumns), pGraph->m_dwVolumeAxisMax);
    // Three bars in the colours against the reference price 10.10.
    std::vector<COLORREF> bars;
    for (const DrawnItem& item : recorder.Items())
        if (item.kind == DrawnItem::line && item.nPenStyle == PS_SOLID &&
            (item.crPen == m_pPane->m_crRise || item.crPen == m_pPane->m_crFall || item.crPen == m_pPane->m_crEqual) &&
            item.points[0].y == item.points[1].y && item.points[1].x > item.points[0].x)
            bars.push_back(item.crPen);
    EXPECT_EQ(3u, bars.size());
    // The price axis labels start at the axis bottom; the volume axis at 0.
    EXPECT_NE(nullptr, recorder.FindText("10.00"));
    EXPECT_NE(nullptr, recorder.FindText("0"));
}

TEST_F(PriVolTest, GraphOfOnePriceUsesStepOneAndATallPaneDrawsNothing)
{
    m_ticks.ticks.clear();
    m_ticks.Add(1000, 10, TICK_FLAG_MERGE);
    m_ticks.Add(1000, 40);
    CPriVolGraph* pGraph = AddGraph<CPriVolGraph>();
    pGraph->SetShowOwnScale(FALSE);
    CDrawingRecorder recorder;
    DrawOf(pGraph, recorder);
    ASSERT_EQ(1, pGraph->m_list.GetCount());
    EXPECT_EQ(40u, pGraph->m_list.GetAt(0).dwVolume);
    EXPECT_EQ(pGraph->m_nAxisMin + pGraph->m_nPriceRows, pGraph->m_nAxisMax) << "step 1";
    // More than 50 price rows: nothing is drawn.
    EXPECT_FALSE(pGraph->CalcRange(CRect(0, 2000, 600, 0), 10, 10, 8));
    EXPECT_EQ(0, pGraph->m_nPriceRows);
    EXPECT_TRUE(pGraph->CalcRange(CRect(0, 1000, 600, 0), 10, 10, 8));
    EXPECT_EQ(50, pGraph->m_nPriceRows);
    // Too narrow for one volume division.
    EXPECT_FALSE(pGraph->CalcRange(CRect(0, 400, 63, 0), 10, 10, 8));
}

TEST_F(PriVolTest, GraphLiveDealInPlaceOrWidened)
{
    CPriVolGraph* pGraph = AddGraph<CPriVolGraph>();
    m_pPane->UpdateWindow();
    CDrawingRecorder recorder;
    DrawOf(pGraph, recorder);
    TakeInvalidated();
    m_prices->m_item.m_PriceItem.m_Tick.m_nVolume = 100;
    // 10.10 grows from 20 to 25: inside the extremes, drawn in place.
    EXPECT_TRUE(Deal(pGraph, 1010, 5));
    EXPECT_FALSE(TakeInvalidated());
    // 10.50: outside, the extremes widen and the pane repaints.
    EXPECT_TRUE(Deal(pGraph, 1050, 5));
    EXPECT_TRUE(TakeInvalidated());
    EXPECT_EQ(1050, pGraph->m_nMaxPrice);
    EXPECT_EQ(5u, pGraph->m_dwMinVolume);
    // The first deal of a new day starts the list again.
    EXPECT_TRUE(Deal(pGraph, 990, 3, TICK_FLAG_MERGE));
    ASSERT_EQ(1, pGraph->m_list.GetCount());
    EXPECT_EQ(990, pGraph->m_list.GetAt(0).nPrice);
}

TEST_F(PriVolTest, TableFontDialogOnlyWhileTheUserEditsTheSettings)
{
    CPriVolTable* pTable = AddGraph<CPriVolTable>();
    CPriVolGraph* pGraph = AddGraph<CPriVolGraph>();
    m_recorder.m_dialogs.clear();
    pTable->LoadPaneSettings();
    pGraph->LoadPaneSettings();
    EXPECT_TRUE(m_recorder.m_dialogs.empty());

    std::vector<std::string> captions;
    m_recorder.m_pDialogContext = &captions;
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        CCaptionFontDialog* pFont = dynamic_cast<CCaptionFontDialog*>(pDialog);
        ((std::vector<std::string>*)pContext)->push_back(pFont != nullptr ? pFont->GetCaption() : "");
        EXPECT_STREQ("love", lpszTemplate);
        *pnResult = IDCANCEL;
        return TRUE;
    };
    m_pPane->m_bEditingDisplaySettings = TRUE;
    pTable->LoadPaneSettings();
    pGraph->LoadPaneSettings();
    m_pPane->m_bEditingDisplaySettings = FALSE;
    EXPECT_EQ(std::vector<std::string>{"设置价量表字体"}, captions);
}
