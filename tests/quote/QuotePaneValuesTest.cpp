// The quote pane's value cells and live updates: the number texts of the row
// writer, the change and ratio, the bid/ask pair, the stock average, pushed
// price items by change code, the flash marks and their restore.
#include "QuotePane.h"
#include "QuotePaneTestSupport.h"
#include "QuoteIds.h"
#include "QuoteTestSupport.h"

#include "ExchangeManager.h"
#include "GoodsPriceExItem.h"
#include "GroupManager.h"
#include "PriceTestSupport.h"
#include "TitleColorTable.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"
#include "MessagePump.h"

#include <stdio.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

using namespace quotetest;

namespace
{
const char VALUES_GROUP[] = "数值抬头";

class QuotePaneValuesTest : public QuoteFixture
{
protected:
    std::unique_ptr<pricetest::PriceWorld> m_world;
    CQuotePane* m_pPane = nullptr;
    TitleGroupsOfTest m_titleGroups;

    void SetUp() override
    {
        QuoteFixture::SetUp();
        m_world.reset(new pricetest::PriceWorld(40));
        std::vector<CTitleItem> titles(66);
        for (int i = 0; i < 66; ++i)
        {
            titles[i].m_byTitleId = BYTE(i + 1);
            snprintf(titles[i].m_szName, sizeof(titles[i].m_szName), "T%d", i + 1);
            int t = i + 1;
            titles[i].m_byPriceFlag = (t >= 6 && t <= 10) || t == 18 || t == 19 || t == 20 || t == 29 ||
                                      (t >= 38 && t <= 42) || (t >= 48 && t <= 52);
        }
        ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), 66));
        for (BYTE by = 0; by < 4; ++by)
            GpExchangeManager->SetExchangeKind(by, 10);
        m_titleGroups.Make();
        ASSERT_NO_FATAL_FAILURE(MakeQuotePane(m_pFrame, CRect(0, 0, 600, 300), m_pPane));
        // The flash rules of the pane: the latest price and the volume flash.
        for (BYTE by : {6, 13})
            m_pPane->m_arTitleRules.Add(new TitleColorRule{by, 1, NO_TITLE});
    }

    void TearDown() override
    {
        CloseQuotePane(m_pPane);
        m_titleGroups.Free();
        m_world.reset();
        QuoteFixture::TearDown();
    }

    void ShowTitles(std::initializer_list<int> ids) { ShowTitleGroup(m_pPane, VALUES_GROUP, ids); }

    // The rows of the pane: these goods, the first ones visible.
    void ShowGoods(std::initializer_list<int> ids)
    {
        CWordArray arIds;
        for (int n : ids)
            arIds.Add(WORD(n));
        m_pPane->m_pItems->SetGoodsList(arIds);
        m_pPane->m_nRows = WORD(arIds.GetSize());
        m_pPane->m_grid.SetRowCount(m_pPane->m_nRows + 1);
        m_pPane->m_nTopRow = 1;
        m_pPane->CountVisibleRows();
    }

    // Goods 1 to 4 priced 10.01 to 10.04 over a previous close of 10.00, in rows
    // 1 to 4, filled and painted.
    void ShowFourPricedGoods()
    {
        std::vector<CGoodsPriceItem> items;
        for (WORD w = 1; w <= 4; w++)
        {
            CGoodsPriceItem item = pricetest::MakePrice(w, 1000 + w, 100);
            item.m_nPrevClose = 1000;
            items.push_back(item);
        }
        m_world->Load(items);
        ShowGoods({1, 2, 3, 4});
        m_pPane->RefreshQuotes();
        m_pPane->RestoreAllFlashes();
        m_pPane->m_grid.UpdateWindow();
        testsupport::PumpFor(50);
    }
    CString Cell(int nRow, BYTE byTitle) { return m_pPane->m_grid.GetItemText(nRow, m_pPane->GetTitleColumn(byTitle)); }
    COLORREF Colour(int nRow, BYTE byTitle)
    {
        return m_pPane->m_grid.GetItemFgColour(nRow, m_pPane->GetTitleColumn(byTitle));
    }
    void WriteRow(WORD wGoodsId, int nRow)
    {
        CByteArray arTitles;
        CDWordArray arValues;
        for (INT_PTR i = 0; i < m_pPane->m_pTitles->GetSize(); i++)
        {
            BYTE by = ((CTitleInfo*)m_pPane->m_pTitles->GetAt(i))->m_byTitleId;
            int nValue = 0;
            GpGoodsPriceManager->GetTitleValue(wGoodsId, by, &nValue);
            arTitles.Add(by);
            arValues.Add(DWORD(nValue));
        }
        m_pPane->WriteRowValues(wGoodsId, nRow, arTitles, arValues, NULL);
    }
};
}

// The number texts of the latest price, the change and the ratio.
TEST_F(QuotePaneValuesTest, PricesChangesAndRatios)
{
    ShowTitles({6, 20, 21});
    struct Case
    {
        INT32 nLast;
        INT32 nReference;
        BYTE byUnit;
        const char* pszLast;
        const char* pszChange;
        const char* pszRatio;
    } cases[] = {
        {12345, 12345, 10, "123.45", " 0.00", " 0.00"}, {5, 4, 10, "0.05", "+0.01", "+25.00"},
        {1010, 1000, 10, "10.10", "+0.10", "+1.00"},    {990, 1000, 10, "9.90", "-0.10", "-1.00"},
        {11216, 11200, 32, "112*16", "+0*16", "+0.44"},
    };
    for (const Case& c : cases)
    {
        CGoodsPriceItem item = pricetest::MakePrice(3, c.nLast, 100);
        item.m_nPrevClose = c.nReference;
        item.m_byPriceUnit = c.byUnit;
        m_world->Load({item});
        ShowGoods({3});
        WriteRow(3, 1);
        EXPECT_EQ(CString(c.pszLast), Cell(1, 6)) << c.nLast;
        EXPECT_EQ(CString(c.pszChange), Cell(1, 20)) << c.nLast;
        if (c.byUnit == 10)
        {
            EXPECT_EQ(CString(c.pszRatio), Cell(1, 21)) << c.nLast;
        }
    }
}

TEST_F(QuotePaneValuesTest, ClosedMarketAndNoReference)
{
    ShowTitles({6, 20});
    CGoodsPriceItem item = pricetest::MakePrice(3, 1234, 100);
    item.m_nPrevClose = 0;
    item.m_Tick.m_byFlags = TICK_FLAG_CLOSED;
    m_world->Load({item});
    ShowGoods({3});
    WriteRow(3, 1);
    EXPECT_EQ(CString("$12.34"), Cell(1, 6));
    EXPECT_EQ(CString(""), Cell(1, 20)) << "no reference: no change";
}

// Title 11: the bid and ask, the ask shortened to its differing decimals.
TEST_F(QuotePaneValuesTest, BidAskPair)
{
    ShowTitles({11});
    struct Case
    {
        INT32 nBid, nAsk;
        const char* pszText;
    } cases[] = {{78512, 78508, "7.8512/08"}, {78512, 68508, "7.8512/6.8508"}, {78512, 78512, "7.8512/12"}};
    for (const Case& c : cases)
    {
        CGoodsPriceItem item = pricetest::MakePrice(3, c.nBid, 100, 4);
        item.m_nPrevClose = c.nBid;
        item.m_nBidPrice[0] = c.nBid;
        item.m_nAskPrice[0] = c.nAsk;
        m_world->Load({item});
        ShowGoods({3});
        WriteRow(3, 1);
        EXPECT_EQ(CString(c.pszText), Cell(1, 11));
    }
}

// The average price of a stock of kind 15 outside the day's range is the middle of high and low.
TEST_F(QuotePaneValuesTest, StockAverageInsideTheDaysRange)
{
    CGoodsMainInfo* pGoods = GpGoodsManager->GetGoodsMainInfo(4);
    ASSERT_NE(nullptr, pGoods);
    pGoods->m_byStockFlag = 1;
    pGoods->m_byKind = 15;
    ShowTitles({29});
    CGoodsPriceItem item = pricetest::MakePrice(4, 1000, 100);
    item.m_nPrevClose = 1000;
    item.m_nHigh = 1100;
    item.m_nLow = 900;
    item.m_Tick.m_nAmount = 99999; // x 10 / 100 lies far above the high
    m_world->Load({item});
    ShowGoods({4});
    WriteRow(4, 1);
    EXPECT_EQ(CString("10.00"), Cell(1, 29));
    // A goods that is no stock gets an empty average.
    pGoods->m_byStockFlag = 0;
    m_pPane->m_grid.SetItemText(1, 1, "old");
    WriteRow(4, 1);
    EXPECT_EQ(CString(""), Cell(1, 29));
}

// Pushed price items: the visible row's cells change; a goods outside the view, a
// refresh in progress or period statistics change nothing.
TEST_F(QuotePaneValuesTest, PushedItemsChangeTheVisibleRow)
{
    ShowTitles({6, 13});
    std::vector<CGoodsPriceItem> items;
    for (WORD w = 1; w <= 30; w++)
    {
        CGoodsPriceItem item = pricetest::MakePrice(w, 1000 + w, 100);
        item.m_nPrevClose = 1000;
        items.push_back(item);
    }
    m_world->Load(items);
    std::initializer_list<int> rows = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    ShowGoods(rows);
    ASSERT_GT(m_pPane->m_nVisibleRows, 2);
    ASSERT_LT(m_pPane->m_nVisibleRows, 30) << "the window shows part of the rows";
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(2);
    ASSERT_NE(nullptr, pItem);
    pItem->m_PriceItem.m_Tick.m_nPrice = 1234;
    pItem->m_byChangeCode = 6;
    m_pPane->OnReceive(13, pItem);
    EXPECT_EQ(CString("12.34"), Cell(2, 6));
    EXPECT_EQ(m_pPane->m_pFormat->m_crFlash, Colour(2, 6)) << "marked in the flash colour";
    EXPECT_EQ(1, (int)m_pPane->m_lstFlashes.GetCount());
    EXPECT_TRUE(m_pPane->RestoreFlashes());
    EXPECT_EQ(Gf_GetSignColor(1), Colour(2, 6)) << "the sign colour after the tick";
    EXPECT_FALSE(m_pPane->RestoreFlashes());

    // A full item rewrites the row.
    pItem->m_PriceItem.m_Tick.m_nPrice = 950;
    pItem->m_PriceItem.m_Tick.m_nVolume = 4321;
    pItem->m_byChangeCode = 240;
    m_pPane->OnReceive(13, pItem);
    EXPECT_EQ(CString("9.50"), Cell(2, 6));
    EXPECT_EQ(CString("4321"), Cell(2, 13));
    m_pPane->RestoreAllFlashes();
    EXPECT_EQ(Gf_GetSignColor(-1), Colour(2, 6));

    // The last goods lies outside the view; a refresh or period statistics drop records.
    CGoodsPriceExItem* pLast = GpGoodsPriceManager->GetGoodsPriceExItem(30);
    pLast->m_PriceItem.m_Tick.m_nPrice = 7777;
    pLast->m_byChangeCode = 240;
    m_pPane->OnReceive(13, pLast);
    for (int r = 1; r <= 30; r++)
        EXPECT_NE(CString("77.77"), Cell(r, 6)) << r;
    pItem->m_PriceItem.m_Tick.m_nPrice = 8888;
    m_pPane->m_bRefreshing = 1;
    m_pPane->OnReceive(13, pItem);
    m_pPane->m_bRefreshing = 0;
    m_pPane->m_nMode = 2;
    m_pPane->OnReceive(13, pItem);
    m_pPane->m_nMode = 1;
    EXPECT_EQ(CString("9.50"), Cell(2, 6));
}

// A pushed packet of many records of one goods: nothing is painted while its
// records come; then each changed cell of that goods' row is painted once, with
// the last value, and no other row is painted.
TEST_F(QuotePaneValuesTest, PacketOfOneGoodsPaintsItsRowOnce)
{
    ShowTitles({6, 13, 38, 48});
    std::vector<CGoodsPriceItem> items;
    for (WORD w = 1; w <= 4; w++)
    {
        CGoodsPriceItem item = pricetest::MakePrice(w, 1000 + w, 100);
        item.m_nPrevClose = 1000;
        items.push_back(item);
    }
    m_world->Load(items);
    ShowGoods({1, 2, 3, 4});
    m_pPane->RefreshQuotes();
    m_pPane->m_grid.UpdateWindow();
    testsupport::PumpFor(50);
    std::map<std::pair<int, int>, int> drawn;
    struct Hook
    {
        static void OnDrawn(void* pContext, int nRow, int nCol)
        {
            (*static_cast<std::map<std::pair<int, int>, int>*>(pContext))[std::make_pair(nRow, nCol)]++;
        }
    };
    m_pPane->m_grid.SetCellDrawnHook(&Hook::OnDrawn, &drawn);

    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(2);
    ASSERT_NE(nullptr, pItem);
    m_pPane->OnQuotePacket(FALSE);
    for (int n = 0; n < 10; n++)
    {
        pItem->m_PriceItem.m_Tick.m_nPrice = 1100 + n;
        pItem->m_byChangeCode = 6;
        m_pPane->OnReceive(13, pItem);
        pItem->m_PriceItem.m_Tick.m_nVolume = 500 + n;
        pItem->m_byChangeCode = 13;
        m_pPane->OnReceive(13, pItem);
    }
    EXPECT_TRUE(drawn.empty()) << "nothing painted inside the packet";
    m_pPane->OnQuotePacket(TRUE);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !m_pPane->m_bPaintPosted; }));
    m_pPane->m_grid.SetCellDrawnHook(NULL, NULL);

    const int nLast = m_pPane->GetTitleColumn(6);
    const int nVolume = m_pPane->GetTitleColumn(13);
    EXPECT_EQ(CString("11.09"), Cell(2, 6));
    EXPECT_EQ(CString("509"), Cell(2, 13));
    EXPECT_EQ(1, drawn[std::make_pair(2, nLast)]);
    EXPECT_EQ(1, drawn[std::make_pair(2, nVolume)]);
    for (const auto& cell : drawn)
    {
        EXPECT_EQ(2, cell.first.first) << "row " << cell.first.first << " column " << cell.first.second;
        EXPECT_EQ(1, cell.second) << "column " << cell.first.second;
    }
    m_pPane->RestoreAllFlashes();
}

// Counts the cells the pane's grid draws while it lives.
class CDrawnCells
{
public:
    explicit CDrawnCells(CGridCtrl& grid) : m_grid(grid) { m_grid.SetCellDrawnHook(&CDrawnCells::OnDrawn, this); }
    ~CDrawnCells() { m_grid.SetCellDrawnHook(NULL, NULL); }
    std::map<std::pair<int, int>, int> cells; // (row, column) -> times drawn

private:
    static void OnDrawn(void* pContext, int nRow, int nCol)
    {
        static_cast<CDrawnCells*>(pContext)->cells[std::make_pair(nRow, nCol)]++;
    }
    CGridCtrl& m_grid;
};

// A run of packets handed over together (the frame holds a packet around the
// run): the packets inside paint nothing; the run's end paints each cell they
// changed once, with the last value, at once (no message waits for it).
TEST_F(QuotePaneValuesTest, RunOfPacketsPaintsEachChangedCellOnceAtItsEnd)
{
    ShowTitles({6, 13});
    ShowFourPricedGoods();

    const int nLast = m_pPane->GetTitleColumn(6);
    {
        CDrawnCells drawn(m_pPane->m_grid);
        m_pPane->OnQuotePacket(FALSE); // the run
        for (int nPacket = 0; nPacket < 4; nPacket++)
        {
            m_pPane->OnQuotePacket(FALSE);
            for (WORD w : {1, 3})
            {
                CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(w);
                ASSERT_NE(nullptr, pItem);
                pItem->m_PriceItem.m_Tick.m_nPrice = 1100 + nPacket * 10 + w;
                pItem->m_byChangeCode = 6;
                m_pPane->OnReceive(13, pItem);
            }
            m_pPane->OnQuotePacket(TRUE);
            EXPECT_TRUE(drawn.cells.empty()) << "packet " << nPacket << " inside the run";
        }
        m_pPane->OnQuotePacket(TRUE);
        EXPECT_FALSE(m_pPane->m_bPaintPosted);
        std::map<std::pair<int, int>, int> expected = {{{1, nLast}, 1}, {{3, nLast}, 1}};
        EXPECT_EQ(expected, drawn.cells) << "painted at the run's end, before any message";
    }
    EXPECT_EQ(CString("11.31"), Cell(1, 6));
    EXPECT_EQ(CString("11.33"), Cell(3, 6));
    m_pPane->RestoreAllFlashes();
}

// The flashes of a packet's many records go back at the tick: each flashed cell
// gets the colour of the last record that flashed it and is painted once; a
// flash of a goods no longer shown is dropped.
TEST_F(QuotePaneValuesTest, FlashesOfManyRecordsGoBackWithOnePaintPerCell)
{
    ShowTitles({6, 13, 38});
    ShowFourPricedGoods();

    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(3);
    ASSERT_NE(nullptr, pItem);
    m_pPane->OnQuotePacket(FALSE);
    const int prices[] = {1010, 990, 1020, 980, 995};
    for (int nPrice : prices)
    {
        pItem->m_PriceItem.m_Tick.m_nPrice = nPrice;
        pItem->m_byChangeCode = 6;
        m_pPane->OnReceive(13, pItem);
    }
    m_pPane->OnQuotePacket(TRUE);
    testsupport::PumpFor(20);
    const int nLast = m_pPane->GetTitleColumn(6);
    // Five flashes of one goods and title wait as one record, the last one's.
    ASSERT_EQ(1, (int)m_pPane->m_lstFlashes.GetCount());
    EXPECT_EQ(m_pPane->m_pFormat->m_crFlash, Colour(3, 6));
    // A record of a goods whose row went out of view meanwhile.
    FlashRecord* pGone = new FlashRecord{};
    pGone->m_wGoodsId = 77;
    pGone->m_byTitles[0] = 6;
    m_pPane->m_lstFlashes.AddTail(pGone);

    std::map<std::pair<int, int>, int> drawn;
    {
        CDrawnCells counter(m_pPane->m_grid);
        EXPECT_TRUE(m_pPane->RestoreFlashes());
        drawn = counter.cells;
    }

    EXPECT_EQ(0, (int)m_pPane->m_lstFlashes.GetCount());
    EXPECT_EQ(Gf_GetSignColor(-1), Colour(3, 6)) << "the last record's sign: 9.95 below 10.00";
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(1, drawn[std::make_pair(3, nLast)]);
    EXPECT_FALSE(m_pPane->RestoreFlashes());
}

// Flashes waiting for their tick keep one record per goods and titles, in the
// order the colours go back in: a cell that two waiting records flash gets the
// colour of the one flashed last, however the records of its goods came.
TEST_F(QuotePaneValuesTest, WaitingFlashesKeepOneRecordPerGoodsAndTitlesInTheirLastOrder)
{
    ShowTitles({6, 13, 38});
    ShowFourPricedGoods();
    const BYTE byLast[11] = {6}, byLastAndVolume[11] = {6, 13};
    // Thousands of pushes between two ticks: the list does not grow with them.
    for (int n = 0; n < 2000; n++)
    {
        m_pPane->FlashChangedCells(3, 0, byLast, 1);
        m_pPane->FlashChangedCells(3, 1, byLastAndVolume, -1);
    }
    EXPECT_EQ(2, (int)m_pPane->m_lstFlashes.GetCount());
    // The latest price flashed alone last, its sign up; the volume by the pair, down.
    m_pPane->FlashChangedCells(3, 0, byLast, 1);
    FlashRecord* pFirst = (FlashRecord*)m_pPane->m_lstFlashes.GetHead();
    FlashRecord* pSecond = (FlashRecord*)m_pPane->m_lstFlashes.GetTail();
    EXPECT_EQ(13, pFirst->m_byTitles[1]);
    EXPECT_EQ(0, pSecond->m_byTitles[1]);
    EXPECT_TRUE(m_pPane->RestoreFlashes());
    EXPECT_EQ(Gf_GetSignColor(1), Colour(3, 6));
    EXPECT_EQ(Gf_GetSignColor(-1), Colour(3, 13));
    EXPECT_EQ(0, (int)m_pPane->m_lstFlashes.GetCount());
    // After the tick a flash starts a record of its own again.
    m_pPane->FlashChangedCells(3, 1, byLastAndVolume, 1);
    m_pPane->FlashChangedCells(3, 0, byLast, -1);
    EXPECT_EQ(2, (int)m_pPane->m_lstFlashes.GetCount());
    EXPECT_TRUE(m_pPane->RestoreFlashes());
    EXPECT_EQ(Gf_GetSignColor(-1), Colour(3, 6));
    EXPECT_EQ(Gf_GetSignColor(1), Colour(3, 13));
}

// A goods-removed record keeps the view inside the rows and the entries on the
// row list's current items.
TEST_F(QuotePaneValuesTest, RemovedGoodsKeepTheViewConsistent)
{
    ShowTitles({6});
    std::vector<CGoodsPriceItem> items;
    for (WORD w = 1; w <= 30; w++)
        items.push_back(pricetest::MakePrice(w, 1000 + w, 100));
    m_world->Load(items);
    struct Case
    {
        int nRemove;
    } cases[] = {{2}, {30}, {1}};
    for (const Case& c : cases)
    {
        ShowGoods({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                   16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
        int nVisible = m_pPane->m_nVisibleRows;
        BYTE record[2] = {BYTE(c.nRemove), 0};
        m_pPane->OnReceive(38, record);
        EXPECT_EQ(29, m_pPane->m_nRows);
        EXPECT_EQ(nVisible, m_pPane->m_nVisibleRows) << "rows below fill the view";
        ASSERT_EQ(nVisible, m_pPane->m_arVisible.GetSize());
        for (INT_PTR i = 0; i < m_pPane->m_arVisible.GetSize(); i++)
        {
            CommodityItem* pEntry = (CommodityItem*)m_pPane->m_arVisible[i];
            CommodityItem* pItem = NULL;
            ASSERT_TRUE(m_pPane->m_pItems->GetItem(WORD(m_pPane->m_nTopRow + i), &pItem));
            EXPECT_EQ(pItem, pEntry) << "entry " << i << " is linked to the current array";
            EXPECT_NE(c.nRemove, pEntry->m_wGoodsId);
        }
        CWordArray arIds;
        EXPECT_TRUE(m_pPane->GetGoodsIds(arIds));
        EXPECT_EQ(nVisible, arIds.GetSize());
    }
}

// A typed goods shown in a row in place of its own: gone with a page save, and
// gone once the row scrolls out of view, the saved order back.
TEST_F(QuotePaneValuesTest, TemporaryGoods)
{
    ShowTitles({1, 6});
    std::vector<CGoodsPriceItem> items;
    for (WORD w = 1; w <= 30; w++)
        items.push_back(pricetest::MakePrice(w, 1000 + w, 100));
    m_world->Load(items);
    ShowGoods({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30});
    ASSERT_LT(m_pPane->m_nVisibleRows, 25);
    m_pPane->SetCurrentRow(2);

    // A page save gives every row its own goods back first.
    m_pPane->ShowTemporaryGoods(2, 28, 2);
    EXPECT_EQ(28u, m_pPane->m_pItems->GetGoodsId(2));
    EXPECT_TRUE(m_pPane->m_bItemsSaved);
    EXPECT_EQ(1, m_pPane->m_mapSubstitutes.GetCount());
    m_pPane->RestoreTemporaryGoods(FALSE);
    EXPECT_EQ(2u, m_pPane->m_pItems->GetGoodsId(2));
    EXPECT_EQ(0, m_pPane->m_mapSubstitutes.GetCount());
    EXPECT_FALSE(m_pPane->m_bItemsSaved);

    // Scrolled out of view: the row's own goods and the saved order come back.
    m_pPane->ShowTemporaryGoods(2, 28, 2);
    m_pPane->ShowTemporaryGoods(2, 29, 2); // a second typed goods in the same row
    EXPECT_EQ(29u, m_pPane->m_pItems->GetGoodsId(2));
    EXPECT_EQ(1, m_pPane->m_mapSubstitutes.GetCount());
    m_pPane->RestoreTemporaryGoods(TRUE);
    EXPECT_EQ(29u, m_pPane->m_pItems->GetGoodsId(2)) << "still in view: still shown";
    m_pPane->m_grid.SetVScrollPos(10 * m_pPane->m_pFormat->m_nRowHeight);
    ASSERT_GT(m_pPane->m_grid.GetFirstVisibleRow(), 2) << "row 2 left the view";
    m_pPane->RestoreTemporaryGoods(TRUE);
    EXPECT_EQ(2u, m_pPane->m_pItems->GetGoodsId(2));
    EXPECT_EQ(0, m_pPane->m_mapSubstitutes.GetCount());
    EXPECT_FALSE(m_pPane->m_bItemsSaved);
}

// Market close and clear for a mask of exchanges: the cells are emptied and
// written again; a closed market shows "$" before the latest price.
TEST_F(QuotePaneValuesTest, MarketCloseAndClear)
{
    ShowTitles({6, 8});
    std::vector<CGoodsPriceItem> items;
    for (WORD w = 1; w <= 4; w++)
    {
        CGoodsPriceItem item = pricetest::MakePrice(w, 1000 + w, 100);
        item.m_nPrevClose = 1000;
        item.m_nHigh = 1100;
        items.push_back(item);
    }
    m_world->Load(items);
    ShowGoods({1, 2, 3, 4});
    m_pPane->RefreshQuotes();
    EXPECT_EQ(CString("10.03"), Cell(3, 6));
    BYTE mask[8] = {1 << 3}; // exchange 3: goods 3
    m_pPane->OnReceive(81, mask);
    EXPECT_EQ(CString("$10.03"), Cell(3, 6));
    EXPECT_EQ(CString("10.02"), Cell(2, 6));
    m_pPane->OnReceive(80, mask);
    EXPECT_EQ(0, GpGoodsPriceManager->GetGoodsPriceExItem(3)->m_PriceItem.m_nHigh);
    EXPECT_EQ(CString(""), Cell(3, 8)) << "the cleared high is not written";
    EXPECT_EQ(CString("11.00"), Cell(2, 8));
}

// A goods-added record joins a filter group only for its exchanges and kinds.
TEST_F(QuotePaneValuesTest, GoodsAddedJoinsAFilterGroup)
{
    ShowTitles({6});
    ShowGoods({1, 2});
    struct Case
    {
        BOOL bFilter;
        int nExchange;
        int nKind;
        bool bAdded;
    } cases[] = {{TRUE, 1, 5, true}, {TRUE, 2, 5, false}, {TRUE, 1, 6, false}, {FALSE, 1, 5, false}};
    WORD wGoodsId = 31;
    for (const Case& c : cases)
    {
        m_pPane->m_bFilterGroup = c.bFilter;
        m_pPane->m_arGroupExchanges.RemoveAll();
        m_pPane->m_arGroupExchanges.Add(1);
        m_pPane->m_arGroupKinds.RemoveAll();
        m_pPane->m_arGroupKinds.Add(5);
        // Goods id, type 37, the attribute word (exchange in bits 24-30, kind in 19-23), name and code.
        DWORD dwCode = (DWORD(c.nExchange) << 24) | (DWORD(c.nKind) << 19) | 4;
        BYTE record[16] = {BYTE(wGoodsId),
                           BYTE(wGoodsId >> 8),
                           37,
                           BYTE(dwCode),
                           BYTE(dwCode >> 8),
                           BYTE(dwCode >> 16),
                           BYTE(dwCode >> 24),
                           'N',
                           0,
                           'C',
                           0};
        int nRows = m_pPane->m_nRows;
        m_pPane->OnReceive(37, record);
        CommodityItem* pItem = NULL;
        EXPECT_EQ(c.bAdded, m_pPane->m_pItems->LookupGoods(wGoodsId, &pItem) != FALSE) << wGoodsId;
        EXPECT_EQ(nRows + (c.bAdded ? 1 : 0), m_pPane->m_nRows);
        wGoodsId++;
    }
}

// Comparison colouring: a title against its own previous text read back on the
// title's scale, or against another title; title 6 is never coloured by a rule.
TEST_F(QuotePaneValuesTest, ComparisonColours)
{
    m_pPane->m_arTitleRules.Add(new TitleColorRule{10, 1, 10});
    m_pPane->m_arTitleRules.Add(new TitleColorRule{7, 1, 10});
    m_pPane->m_arTitleRules.Add(new TitleColorRule{6, 1, 10});
    ShowTitles({6, 7, 10});
    struct Case
    {
        INT32 nPrevClose; // title 10, 2 decimals
        INT32 nOpen;      // title 7
        COLORREF crTen;
        COLORREF crSeven;
    } cases[] = {{1001, 1000, Gf_GetSignColor(1), Gf_GetSignColor(-1)},
                 {1000, 1000, Gf_GetSignColor(0), Gf_GetSignColor(0)},
                 {999, 1000, Gf_GetSignColor(-1), Gf_GetSignColor(1)}};
    for (const Case& c : cases)
    {
        CGoodsPriceItem item = pricetest::MakePrice(3, 1234, 100);
        item.m_nPrevClose = c.nPrevClose;
        item.m_nOpen = c.nOpen;
        m_world->Load({item});
        ShowGoods({3});
        int nTen = m_pPane->GetTitleColumn(10), nSeven = m_pPane->GetTitleColumn(7);
        m_pPane->m_grid.SetItemText(1, nTen, "10.00"); // the text shown before
        m_pPane->m_grid.SetItemFgColour(1, m_pPane->GetTitleColumn(6), RGB(1, 2, 3));
        EXPECT_FALSE(m_pPane->ApplyCompareColor(3, 10, 1)) << "compared with itself";
        EXPECT_EQ(c.crTen, Colour(1, 10)) << c.nPrevClose;
        EXPECT_TRUE(m_pPane->ApplyCompareColor(3, 7, 1)) << "compared with another title";
        EXPECT_EQ(c.crSeven, m_pPane->m_grid.GetItemFgColour(1, nSeven)) << c.nPrevClose;
        EXPECT_FALSE(m_pPane->ApplyCompareColor(3, 6, 1));
        EXPECT_EQ(RGB(1, 2, 3), Colour(1, 6)) << "title 6 keeps its colour";
    }
}

// The full-item writer: title 12 in the colour of the last trade's side on the
// exchanges below 11, titles 24 and 25 by their price conditions, and title 29
// of a futures goods from the volumes and amounts before and after the last tick.
TEST_F(QuotePaneValuesTest, FullItemWritesSideColourOuterInnerAndFuturesAverage)
{
    ShowTitles({6, 12, 13, 24, 25, 29});
    CGoodsMainInfo* pGoods = GpGoodsManager->GetGoodsMainInfo(1);
    ASSERT_NE(nullptr, pGoods);
    ASSERT_EQ(0, pGoods->m_byStockFlag) << "goods 1 is a futures goods";
    struct Case
    {
        BYTE byExchange;
        BYTE byFlags;
        INT32 nBid, nAsk;
        const char* pszOuter; // "-": left as it was
        const char* pszInner;
        const char* pszAverage;
        int nSideSign; // 9: the colour the cell had
    } cases[] = {
        // (V x P / 10^d + B x A) / (B + V) = (400 x 1000 / 100 + 300 x 12) / 700 = 10 -> "0.10"
        {1, TICK_FLAG_SELL, 1000, 1000, "70", "30", "0.10", 1},
        {1, 0, 1001, 999, "70", "30", "0.10", -1},
        {1, 0, 999, 1001, "-", "-", "0.10", -1},
        // Exchange 7 has no futures average; exchange 12 gives no side colour.
        {7, 0, 1000, 1000, "70", "30", "", -1},
        {12, TICK_FLAG_SELL, 1000, 1000, "70", "30", "", 9},
    };
    for (const Case& c : cases)
    {
        pGoods->m_byExchange = c.byExchange;
        CGoodsPriceItem item = pricetest::MakePrice(1, 1000, 400);
        item.m_nPrevClose = 990;
        item.m_nPrevVolume = 300;
        item.m_nPrevAmount = 12;
        item.m_Tick.m_byFlags = c.byFlags;
        item.m_nBidPrice[0] = c.nBid;
        item.m_nAskPrice[0] = c.nAsk;
        item.m_nOuterVolume = 70;
        item.m_nInnerVolume = 30;
        m_world->Load({item});
        ShowGoods({1});
        for (BYTE by : {24, 25, 29})
            m_pPane->m_grid.SetItemText(1, m_pPane->GetTitleColumn(by), "-");
        m_pPane->m_grid.SetItemFgColour(1, m_pPane->GetTitleColumn(12), RGB(1, 2, 3));
        CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(1);
        ASSERT_NE(nullptr, pItem);
        // The manager counts the current volume from the earlier one.
        pItem->m_PriceItem.m_nPrevVolume = 300;
        pItem->m_PriceItem.m_nPrevAmount = 12;
        m_pPane->WriteFullItem(1, pItem);
        EXPECT_EQ(CString("10.00"), Cell(1, 6));
        EXPECT_EQ(CString("400"), Cell(1, 13));
        EXPECT_EQ(CString("100"), Cell(1, 12));
        EXPECT_EQ(CString(c.pszOuter), Cell(1, 24)) << int(c.byExchange) << " " << c.nBid;
        EXPECT_EQ(CString(c.pszInner), Cell(1, 25)) << int(c.byExchange) << " " << c.nBid;
        EXPECT_EQ(CString(c.pszAverage), Cell(1, 29)) << int(c.byExchange);
        COLORREF crSide = c.nSideSign == 9 ? RGB(1, 2, 3) : Gf_GetSignColor(c.nSideSign);
        EXPECT_EQ(crSide, Colour(1, 12)) << int(c.byExchange) << " flags " << int(c.byFlags);
        m_pPane->RestoreAllFlashes();
    }
    pGoods->m_byExchange = 1;
}

// A title written alone that a rule compares with its own previous text: the
// colour says how the new value stands to the number shown, and the title
// colour table keeps it.
TEST_F(QuotePaneValuesTest, SingleTitleComparedWithItsOwnTextKeepsTheColourInTheTable)
{
    m_pPane->m_arTitleRules.Add(new TitleColorRule{19, 0, 19});
    ShowTitles({6, 19});
    struct Case
    {
        const char* pszShown;
        INT32 nSettle;
        int nSign;
    } cases[] = {{"10.00", 1001, 1}, {"10.00", 1000, 0}, {"10.00", 999, -1}, {"", 5, 1}};
    for (const Case& c : cases)
    {
        CGoodsPriceItem item = pricetest::MakePrice(3, 1000, 100);
        item.m_nPrevClose = 1000;
        item.m_Tick.m_nSettlePrice = c.nSettle;
        m_world->Load({item});
        ShowGoods({3});
        GpTitleColorTable->SetColor(19, RGB(9, 9, 9));
        m_pPane->m_grid.SetItemText(1, m_pPane->GetTitleColumn(19), c.pszShown);
        m_pPane->WriteTitleCell(1, GpGoodsPriceManager->GetGoodsPriceExItem(3), 19);
        EXPECT_EQ(Gf_GetSignColor(c.nSign), Colour(1, 19)) << c.nSettle;
        COLORREF crTable = 0;
        GpTitleColorTable->GetColor(19, crTable);
        EXPECT_EQ(Gf_GetSignColor(c.nSign), crTable) << c.nSettle;
    }
}

// Bid or ask price 1 pushed alone: its cell (empty for 0), compared with its own
// text or marked, and title 11 with both prices in full.
TEST_F(QuotePaneValuesTest, BidOrAskPushedAloneRewritesItsCellAndThePair)
{
    ShowTitles({6, 11, 38, 48});
    m_pPane->m_arTitleRules.Add(new TitleColorRule{48, 1, 48});
    m_pPane->m_arTitleRules.Add(new TitleColorRule{38, 1, NO_TITLE});
    CGoodsPriceItem item = pricetest::MakePrice(3, 78510, 100, 4);
    item.m_nPrevClose = 78500;
    item.m_nBidPrice[0] = 78508;
    item.m_nAskPrice[0] = 78512;
    m_world->Load({item});
    ShowGoods({3});
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(3);
    ASSERT_NE(nullptr, pItem);
    m_pPane->m_grid.SetItemText(1, m_pPane->GetTitleColumn(48), "7.8500");
    m_pPane->m_grid.SetItemText(1, m_pPane->GetTitleColumn(38), "x");

    pItem->m_byChangeCode = 48;
    m_pPane->OnReceive(13, pItem);
    EXPECT_EQ(CString("7.8512"), Cell(1, 48));
    EXPECT_EQ(Gf_GetSignColor(1), Colour(1, 48)) << "above the text shown";
    EXPECT_EQ(CString("7.8508/7.8512"), Cell(1, 11)) << "not shortened";
    EXPECT_EQ(CString("x"), Cell(1, 38)) << "the other side stays";

    // Title 38 has no self-comparing rule: marked in the flash colour.
    pItem->m_PriceItem.m_nBidPrice[0] = 0;
    pItem->m_byChangeCode = 242;
    m_pPane->OnReceive(13, pItem);
    EXPECT_EQ(CString(""), Cell(1, 38)) << "0 empties the cell";
    EXPECT_EQ(m_pPane->m_pFormat->m_crFlash, Colour(1, 38));
}

// Amounts pushed alone: titles 17 and 15 from the amount, 16 and 14 from the
// current amount, x 10 for stocks, without decimals.
TEST_F(QuotePaneValuesTest, AmountsPushedAlone)
{
    ShowTitles({14, 15, 16, 17});
    struct Case
    {
        WORD wGoodsId; // 2 is a stock, 3 is not
        const char* pszAmount;
        const char* pszCurrent;
    } cases[] = {{3, "5000", "200"}, {2, "50000", "2000"}};
    for (const Case& c : cases)
    {
        CGoodsPriceItem item = pricetest::MakePrice(c.wGoodsId, 1000, 100);
        item.m_Tick.m_nAmount = 5000;
        item.m_nPrevAmount = 4800;
        m_world->Load({item});
        ShowGoods({c.wGoodsId});
        CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(c.wGoodsId);
        ASSERT_NE(nullptr, pItem);
        pItem->m_PriceItem.m_nPrevAmount = 4800;
        pItem->m_byChangeCode = 17;
        m_pPane->OnReceive(13, pItem);
        EXPECT_EQ(CString(c.pszAmount), Cell(1, 17)) << c.wGoodsId;
        EXPECT_EQ(CString(c.pszAmount), Cell(1, 15)) << c.wGoodsId;
        EXPECT_EQ(CString(c.pszCurrent), Cell(1, 16)) << c.wGoodsId;
        EXPECT_EQ(CString(c.pszCurrent), Cell(1, 14)) << c.wGoodsId;
    }
}

// A cumulative figure that did not fit its 32-bit field reads negative: it means nothing
// and is not shown, by the row writer, the full-item writer or a pushed amount.
TEST_F(QuotePaneValuesTest, WrappedAmountsAndVolumesAreNotShown)
{
    ShowTitles({13, 14, 15, 16, 17});
    CGoodsPriceItem item = pricetest::MakePrice(3, 1000, 100);
    item.m_Tick.m_nAmount = -2110000000;
    item.m_nPrevAmount = 0;
    item.m_Tick.m_nVolume = -5;
    m_world->Load({item});
    ShowGoods({3});
    WriteRow(3, 1);
    for (BYTE byTitle : {13, 14, 15, 16, 17})
        EXPECT_EQ(CString(""), Cell(1, byTitle)) << int(byTitle);
    CGoodsPriceExItem* pItem = GpGoodsPriceManager->GetGoodsPriceExItem(3);
    ASSERT_NE(nullptr, pItem);
    m_pPane->WriteFullItem(1, pItem);
    for (BYTE byTitle : {13, 14, 15, 16, 17})
        EXPECT_EQ(-1, Cell(1, byTitle).Find('-')) << int(byTitle);
    pItem->m_byChangeCode = 17;
    m_pPane->OnReceive(13, pItem);
    for (BYTE byTitle : {14, 15, 16, 17})
        EXPECT_EQ(-1, Cell(1, byTitle).Find('-')) << int(byTitle);
}

// Offline, the change titles mark open, high, low and latest price each with its
// own sign against the reference.
TEST_F(QuotePaneValuesTest, OfflineChangeMarksThePricesWithTheirOwnSigns)
{
    for (BYTE by : {7, 8, 9})
        m_pPane->m_arTitleRules.Add(new TitleColorRule{by, 1, NO_TITLE});
    ShowTitles({6, 7, 8, 9, 20});
    CGoodsPriceItem item = pricetest::MakePrice(3, 1000, 100);
    item.m_nPrevClose = 1000;
    item.m_nOpen = 990;
    item.m_nHigh = 1010;
    item.m_nLow = 980;
    m_world->Load({item});
    ShowGoods({3});
    CByteArray arTitles;
    CDWordArray arValues;
    arTitles.Add(20);
    arValues.Add(0);
    m_pPane->WriteOfflineRowValues(3, 1, arTitles, arValues, NULL);
    std::vector<std::pair<BYTE, short>> marks;
    for (POSITION pos = m_pPane->m_lstFlashes.GetHeadPosition(); pos != NULL;)
    {
        FlashRecord* pRecord = (FlashRecord*)m_pPane->m_lstFlashes.GetNext(pos);
        EXPECT_EQ(16, pRecord->m_wMode);
        marks.push_back(std::make_pair(pRecord->m_byTitles[0], pRecord->m_nSign));
    }
    std::vector<std::pair<BYTE, short>> expected = {{7, -1}, {8, 1}, {9, -1}, {6, 0}};
    EXPECT_EQ(expected, marks);
    m_pPane->RestoreAllFlashes();
    EXPECT_EQ(Gf_GetSignColor(1), Colour(1, 8));
    EXPECT_EQ(Gf_GetSignColor(-1), Colour(1, 9));
    // Live rows carry no such marks.
    m_pPane->WriteRowValues(3, 1, arTitles, arValues, NULL);
    EXPECT_EQ(0, (int)m_pPane->m_lstFlashes.GetCount());
}

// Column widths: a title without a width anywhere gets 8 characters x the header
// size; font size 20 on cell size 14 makes a 10-character title 280 pixels wide.
TEST_F(QuotePaneValuesTest, ColumnWidthsFromCharactersAndFontSize)
{
    ShowTitles({6, 13});
    for (int n = 1; n <= 2; n++)
        ((CTitleInfo*)m_pPane->m_pTitles->GetAt(n - 1))->m_nWidth = 0;
    GpTitleColorTable->SetWidth(6, 0);
    GpTitleColorTable->SetWidth(13, 0);
    struct Case
    {
        float fHeaderSize;
        int nWidth;
    } cases[] = {{16.0f, 128}, {12.7f, 96}};
    for (const Case& c : cases)
    {
        m_pPane->m_pFormat->m_fHeaderSize = c.fHeaderSize;
        GpTitleColorTable->SetWidth(6, 0); // the grid reports every width it takes
        GpTitleColorTable->SetWidth(13, 0);
        for (int n = 1; n <= 2; n++)
            ((CTitleInfo*)m_pPane->m_pTitles->GetAt(n - 1))->m_nWidth = 0;
        m_pPane->ApplyColumnWidths(-1, 0);
        EXPECT_EQ(c.nWidth, m_pPane->m_grid.GetColWidth(1)) << c.fHeaderSize;
        EXPECT_EQ(c.nWidth, ((CTitleInfo*)m_pPane->m_pTitles->GetAt(0))->m_nWidth);
    }
    CTitleItem title = *GpTitleManager->GetTitle(13);
    title.m_fWidth = 10.0f;
    std::vector<CTitleItem> titles;
    for (BYTE by = 1; by <= 66; by++)
        titles.push_back(by == 13 ? title : *GpTitleManager->GetTitle(by));
    ASSERT_TRUE(GpTitleManager->SetTitles(titles.data(), 66));
    m_pPane->m_pFormat->m_fCellSize = 14.0f;
    m_pPane->SetFontSize(20.0f);
    EXPECT_EQ(280, m_pPane->m_grid.GetColWidth(2));
    m_pPane->m_pFormat->m_fCellSize = 0.0f; // counts as 14
    m_pPane->SetFontSize(20.0f);
    EXPECT_EQ(280, m_pPane->m_grid.GetColWidth(2));
}

// What the pane's grid shows on the screen after the pane is repainted: the
// header row and the row in the format's colours with their texts, not what lay
// there before (the pane's own paint must leave the grid its update region).
TEST_F(QuotePaneValuesTest, RepaintedPaneShowsTheGridsHeaderAndRowsInTheFormatsColours)
{
    ShowTitles({6, 13});
    CGoodsPriceItem item = pricetest::MakePrice(3, 1234, 100);
    item.m_nPrevClose = 1000;
    m_world->Load({item});
    ShowGoods({3});
    const COLORREF crHeaderBack = RGB(0, 0, 128), crHeaderText = RGB(255, 255, 0), crOddRow = RGB(0, 64, 0);
    m_pPane->m_pFormat->m_crHeaderBack = crHeaderBack;
    m_pPane->m_pFormat->m_crHeaderText = crHeaderText;
    m_pPane->m_pFormat->m_crOddRowBack = crOddRow;
    m_pPane->m_pFormat->m_crRise = RGB(255, 0, 0);
    m_pPane->SaveQuoteColors(); // the fonts and colours are applied from the file
    m_pPane->m_nHeaderHeight = 20;
    m_pPane->ApplyHeaderHeight();
    m_pPane->ApplyTitleColors();
    m_pPane->FillHeaderRow();
    WriteRow(3, 1);
    m_pPane->RestoreAllFlashes();
    CQuoteGridCtrl& grid = m_pPane->m_grid;
    CRect header, cell;
    ASSERT_TRUE(grid.GetCellRect(0, 1, &header));
    ASSERT_TRUE(grid.GetCellRect(1, 1, &cell));
    ASSERT_GT(header.Height(), 4);

    // Something else on the screen where the grid lies, then a repaint of the pane.
    const COLORREF crBefore = RGB(255, 0, 255);
    CRect client;
    grid.GetClientRect(&client);
    HDC hDC = ::GetDC(grid.m_hWnd);
    HBRUSH hBrush = ::CreateSolidBrush(crBefore);
    ::FillRect(hDC, &client, hBrush);
    ::DeleteObject(hBrush);
    ::ReleaseDC(grid.m_hWnd, hDC);
    ::RedrawWindow(m_pPane->m_hWnd, NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN);
    ::UpdateWindow(m_pPane->m_hWnd);
    Pump();

    hDC = ::GetDC(grid.m_hWnd);
    auto CountColour = [&](const CRect& rect, COLORREF cr) {
        int n = 0;
        for (int y = rect.top; y < rect.bottom; y++)
            for (int x = rect.left; x < rect.right; x++)
                n += ::GetPixel(hDC, x, y) == cr;
        return n;
    };
    int nHeaderBack = CountColour(header, crHeaderBack);
    int nHeaderText = CountColour(header, crHeaderText);
    int nRowBack = CountColour(cell, crOddRow);
    int nRise = CountColour(cell, Gf_GetSignColor(1));
    int nBefore = CountColour(header, crBefore) + CountColour(cell, crBefore);
    ::ReleaseDC(grid.m_hWnd, hDC);
    EXPECT_EQ(0, nBefore) << "the grid painted its cells";
    EXPECT_GT(nHeaderBack, header.Width() * header.Height() / 2) << "header background";
    EXPECT_GT(nHeaderText, 0) << "the header text \"" << (const char*)grid.GetItemText(0, 1) << "\"";
    EXPECT_GT(nRowBack, cell.Width() * cell.Height() / 2) << "odd row background";
    EXPECT_GT(nRise, 0) << "the latest price above the reference in the rise colour";
}

namespace
{
// The ink of a text drawn black on white in the font: the rows of its
// bounding box, one string of '#' and '.' per row (empty for no ink).
std::string GlyphInk(const LOGFONT& lf, const char* pszText)
{
    const int cx = 96, cy = 64;
    HDC hScreen = ::GetDC(NULL);
    HDC hDC = ::CreateCompatibleDC(hScreen);
    ::ReleaseDC(NULL, hScreen);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
    bmi.bmiHeader.biWidth = cx;
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* pBits = NULL;
    HBITMAP hBitmap = ::CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, NULL, 0);
    HGDIOBJ hOldBitmap = ::SelectObject(hDC, hBitmap);
    HFONT hFont = ::CreateFontIndirectA(&lf);
    HGDIOBJ hOldFont = ::SelectObject(hDC, hFont);
    RECT rc = {0, 0, cx, cy};
    ::FillRect(hDC, &rc, (HBRUSH)::GetStockObject(WHITE_BRUSH));
    ::SetTextColor(hDC, RGB(0, 0, 0));
    ::SetBkMode(hDC, TRANSPARENT);
    ::TextOutA(hDC, 4, 4, pszText, (int)strlen(pszText));
    ::GdiFlush();
    const DWORD* p = static_cast<const DWORD*>(pBits);
    int nLeft = cx, nRight = -1, nTop = cy, nBottom = -1;
    for (int y = 0; y < cy; y++)
        for (int x = 0; x < cx; x++)
            if ((p[y * cx + x] & 0xFF) < 128)
            {
                nLeft = std::min(nLeft, x), nRight = std::max(nRight, x);
                nTop = std::min(nTop, y), nBottom = std::max(nBottom, y);
            }
    std::string strInk;
    for (int y = nTop; y <= nBottom; y++)
    {
        for (int x = nLeft; x <= nRight; x++)
            strInk += (p[y * cx + x] & 0xFF) < 128 ? '#' : '.';
        strInk += '\n';
    }
    ::SelectObject(hDC, hOldFont);
    ::DeleteObject(hFont);
    ::SelectObject(hDC, hOldBitmap);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hDC);
    return strInk;
}
} // namespace

// The default cell font reads: the digits and the codes of gold, copper and
// silver drawn in it are all different pictures, each tall enough to tell apart.
TEST_F(QuotePaneValuesTest, DigitsAndCodesOfTheDefaultCellFontAreAllDifferent)
{
    ShowTitles({2, 6});
    ShowGoods({1, 2});
    m_pPane->ResetFormat();
    m_pPane->ApplyCellFont(-1, -1);
    const LOGFONT* pFont = m_pPane->m_grid.GetItemFont(1, 1);
    ASSERT_NE(nullptr, pFont);
    static const char* const s_texts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "au", "cu", "ag"};
    std::vector<std::string> inks;
    for (const char* psz : s_texts)
    {
        inks.push_back(GlyphInk(*pFont, psz));
        ASSERT_FALSE(inks.back().empty()) << psz;
        const int nRows = (int)std::count(inks.back().begin(), inks.back().end(), '\n');
        if (isdigit((unsigned char)psz[0]))
        {
            EXPECT_GE(nRows, 9) << psz << " is " << nRows << " pixels high:\n" << inks.back();
        }
    }
    for (size_t i = 0; i < inks.size(); i++)
        for (size_t j = i + 1; j < inks.size(); j++)
            EXPECT_NE(inks[i], inks[j]) << s_texts[i] << " and " << s_texts[j] << " look alike:\n" << inks[i];
}

// The header marks of a sort: ascending (image 1) points up, descending (image 0) points down.
TEST_F(QuotePaneValuesTest, SortMarksPointTheWayTheRowsRun)
{
    HBITMAP hMarks = (HBITMAP)::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_QUOTE_MARKS), IMAGE_BITMAP, 0, 0,
                                           LR_CREATEDIBSECTION);
    ASSERT_NE(nullptr, hMarks);
    HDC hDC = ::CreateCompatibleDC(NULL);
    HGDIOBJ hOld = ::SelectObject(hDC, hMarks);
    // Ink per row of a 9-pixel image: a mark pointing up widens downwards.
    auto Widths = [&](int nImage)
    {
        std::vector<int> widths;
        for (int y = 0; y < 9; y++)
        {
            int n = 0;
            for (int x = 0; x < 9; x++)
                n += ::GetPixel(hDC, nImage * 9 + x, y) != RGB(255, 255, 255) ? 1 : 0;
            if (n > 0)
                widths.push_back(n);
        }
        return widths;
    };
    const std::vector<int> ascending = Widths(1), descending = Widths(0);
    ::SelectObject(hDC, hOld);
    ::DeleteDC(hDC);
    ::DeleteObject(hMarks);
    ASSERT_GE(ascending.size(), 2u);
    ASSERT_GE(descending.size(), 2u);
    EXPECT_LT(ascending.front(), ascending.back()) << "ascending points up";
    EXPECT_GT(descending.front(), descending.back()) << "descending points down";
}

// Freezing a column and unfreezing it again: every title's cells keep their own
// alignment and the colours of their changes wherever the columns move.
TEST_F(QuotePaneValuesTest, FreezingAndUnfreezingKeepEachTitlesAlignmentAndColours)
{
    ASSERT_NE(nullptr, GpTitleColorTable);
    ShowTitles({1, 6, 20, 21});
    CGoodsPriceItem item = pricetest::MakePrice(3, 1050, 100);
    item.m_nPrevClose = 1000;
    m_world->Load({item});
    ShowGoods({3});
    // Numbers to the right, the name to the left, as the pane shows a list.
    for (BYTE by : {6, 20, 21})
        m_pPane->m_nTitleAlign[by] = DT_RIGHT | DT_VCENTER | DT_SINGLELINE;
    m_pPane->ApplyCellAlignment(TRUE, -1, -1);
    m_pPane->RegisterVisibleGoods();
    m_pPane->RefreshQuotes();
    struct Look
    {
        UINT nFormat;
        COLORREF crText;
        CString strText;
    };
    auto lookOf = [this](BYTE byTitle)
    {
        int nColumn = m_pPane->GetTitleColumn(byTitle);
        return Look{m_pPane->m_grid.GetItemFormat(1, nColumn), m_pPane->m_grid.GetItemFgColour(1, nColumn),
                    m_pPane->m_grid.GetItemText(1, nColumn)};
    };
    const BYTE kTitles[] = {1, 6, 20, 21};
    std::vector<Look> before;
    for (BYTE by : kTitles)
        before.push_back(lookOf(by));
    ASSERT_NE(before[0].nFormat, before[2].nFormat) << "the name and the change are aligned differently";
    ASSERT_NE(before[0].crText, before[1].crText) << "the latest price has the colour of its change";
    auto expectSame = [&](const char* pszStep)
    {
        for (size_t i = 0; i < before.size(); i++)
        {
            Look now = lookOf(kTitles[i]);
            EXPECT_EQ(before[i].nFormat, now.nFormat) << pszStep << ", title " << (int)kTitles[i];
            EXPECT_EQ(before[i].crText, now.crText) << pszStep << ", title " << (int)kTitles[i];
            EXPECT_EQ(before[i].strText, now.strText) << pszStep << ", title " << (int)kTitles[i];
        }
    };

    m_pPane->m_grid.SetFocusCell(1, m_pPane->GetTitleColumn(21));
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_FREEZE_COLUMN);
    ASSERT_EQ(1, m_pPane->GetTitleColumn(21));
    ASSERT_EQ(2, m_pPane->m_grid.GetFixedColumnCount());
    expectSame("frozen");

    // Unfrozen from the column's right menu: a right click on it first.
    m_pPane->m_grid.SendMessage(WM_RBUTTONDOWN, 0,
                                MAKELPARAM(m_pPane->m_grid.GetColWidth(0) + 5,
                                           m_pPane->m_grid.GetRowHeight(0) + m_pPane->m_grid.GetRowHeight(1) / 2));
    ASSERT_EQ(1, m_pPane->m_grid.GetRightClickColumn());
    m_pPane->SendMessage(WM_COMMAND, ID_QUOTE_UNFREEZE_COLUMN);
    EXPECT_FALSE(GpTitleColorTable->IsFrozen(21));
    EXPECT_EQ(1, m_pPane->m_grid.GetFixedColumnCount());
    expectSame("unfrozen");
}
