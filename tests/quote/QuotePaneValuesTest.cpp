// The quote pane's value cells and live updates: the number texts of the row
// writer, the change and ratio, the bid/ask pair, the stock average, pushed
// price items by change code, the flash marks and their restore.
#include "QuotePane.h"
#include "QuoteTestSupport.h"

#include "ExchangeManager.h"
#include "GoodsPriceExItem.h"
#include "GroupManager.h"
#include "PriceTestSupport.h"
#include "TitleColorTable.h"
#include "TitleGroupItem.h"
#include "TitleManager.h"

#include <stdio.h>

#include <memory>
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
    bool m_bOwnTitleGroups = false;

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
        if (GpTitleGroups == NULL)
        {
            GpTitleGroups = new CGroupManager(1);
            m_bOwnTitleGroups = true;
        }
        m_pPane = new CQuotePane;
        ASSERT_TRUE(m_pPane->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 300), m_pFrame, 7000, NULL));
        m_pPane->OnInitialUpdate();
        // The flash rules of the pane: the latest price and the volume flash.
        for (BYTE by : {6, 13})
            m_pPane->m_arTitleRules.Add(new TitleColorRule{by, 1, NO_TITLE});
    }

    void TearDown() override
    {
        if (m_pPane != nullptr && ::IsWindow(m_pPane->m_hWnd))
            m_pPane->DestroyWindow();
        Pump();
        if (m_bOwnTitleGroups)
        {
            delete GpTitleGroups;
            GpTitleGroups = NULL;
        }
        m_world.reset();
        QuoteFixture::TearDown();
    }

    void ShowTitles(std::initializer_list<int> ids)
    {
        CTitleGroupItem* pGroup = new CTitleGroupItem;
        pGroup->m_strName = VALUES_GROUP;
        for (int n : ids)
            pGroup->m_aIds.Add(WORD(n));
        if (GpTitleGroups->IsGroupExist(VALUES_GROUP))
        {
            GpTitleGroups->UpdateTitleGroup(VALUES_GROUP, pGroup->m_aIds);
            delete pGroup;
        }
        else
            GpTitleGroups->AddGroup(pGroup);
        ASSERT_TRUE(m_pPane->SetTitleGroup(VALUES_GROUP, TRUE));
    }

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
