// The time price/volume table and the history data table: deal rows from
// ticks, their texts and colours, paging and column scrolling, the column
// file TVP.dat, the bar rows and their live updates, and the table font
// dialog (CCaptionFontDialog on the "love" template).
#include "PriTableTestSupport.h"

#include "CaptionFontDialog.h"
#include "TimePriVolTable.h"

#include "Clock.h"
#include "DataManagers.h"
#include "GoodsPriceExItem.h"
#include "GoodsPriceManager.h"
#include "SafeFile.h"
#include "TextConvert.h"
#include "UserDir.h"

#include <algorithm>
#include <functional>

using namespace pritabletest;
using testsupport::CDrawingRecorder;

namespace
{
// The goods id given to the test prices. GOODS + 1 serves below as a goods that the tables must
// ignore.
const WORD GOODS = 7;

// Volume and amount are running totals of the day, not figures of one deal: a row's volume comes
// from the difference of two ticks, so totals 100 and 105 give a deal of 5. For futures nAmount
// carries the open interest instead, where 40 and then 43 mean a change of +3.
CTickRecord Tick(INT32 nTime, int nPrice, int nVolume, int nAmount, BYTE byFlags = 0, BYTE bySkip = 0)
{
    CTickRecord tick;
    tick.m_time = nTime;
    tick.m_nPrice = nPrice;
    tick.m_nVolume = nVolume;
    tick.m_nAmount = nAmount;
    tick.m_byFlags = byFlags;
    tick.m_byInvalid = bySkip;
    return tick;
}

// Records served as the history cache serves them: the newest nHeld of the
// server's records; asking beyond the oldest held lets the cache fetch more.
template <class Record> struct TestCache
{
    // The position of a record is counted from the end, so push_back shifts what -1 means to the
    // new record.
    std::vector<Record> records; // the server's, oldest first
    // Counted from the newest end: with 100 records and nHeld 30, indexes 70 to 99 are held. A
    // test that appends a record has to raise this as well, or the oldest held record drops out of
    // the window.
    int nHeld = 0;
    BOOL bComplete = FALSE;
    // Lets a test tell a page served from what is held from one that made the cache grow.
    int nFetches = 0;
    // *pnLast is the last record wanted, counted back from the end (-1 is the newest), and
    // *pwCount how many up to it. Both are written back with what was served. With 100 records and
    // 30 held, asking for 50 up to -1 raises nHeld to 50, counts one fetch and returns
    // &records[50] with the count still 50.
    void* Get(int* pnLast, WORD* pwCount)
    {
        const int n = (int)records.size();
        if (*pnLast > -1)
            *pnLast = -1;
        // The oldest record asked for, as a negative position, lies before the oldest held. Once
        // nHeld equals the number of records there is nothing left to fetch, and nFetches stays as
        // it is.
        if (*pnLast - (int)*pwCount + 1 < -nHeld && nHeld < n)
        {
            // The cache fetches what was asked for beyond its oldest record.
            ++nFetches;
            // Grows just far enough to cover the oldest record asked for, and no further than the
            // records there are.
            nHeld = std::min(n, -(*pnLast - (int)*pwCount + 1));
        }
        // Turns the negative position into a vector index: with 100 records, -1 becomes 99.
        const int nLastIndex = n + *pnLast;
        const int nFirstHeld = n - nHeld;
        int nCount = *pwCount;
        // Cuts a request that still begins before the held range. With all 100 held, 40 records up
        // to -81 end at index 19, so 20 are served from index 0.
        if (nLastIndex - nCount + 1 < nFirstHeld)
            nCount = nLastIndex - nFirstHeld + 1;
        // Reached when nothing is held, when the wanted last record is older than the held range,
        // or when a count of 0 was asked for. With no records nLastIndex is -1 and the cut count
        // is 0, so no index into the empty vector is formed.
        if (nCount <= 0)
        {
            *pwCount = 0;
            return nullptr;
        }
        *pwCount = (WORD)nCount;
        // The pointer reaches into the vector, oldest record first. A later push_back or
        // assignment to records may move the storage, so it must be fetched again after such a
        // change.
        return &records[nLastIndex - nCount + 1];
    }
};

// The real deal table with its data source swapped: the three overrides answer from the test's
// cache, while row building, paging and drawing stay those of the base class. DrawCells is made
// public as well.
class CTestDealTable : public CTimePriVolTable
{
public:
    CTestDealTable(const CRect& rect, CGraphPane* pPane) : CTimePriVolTable(rect, pPane) {}
    TestCache<CTickRecord> cache;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override { return cache.Get(pnLast, pwCount); }
    BOOL IsCacheComplete() override { return cache.bComplete; }
    int GetCacheRecordCount() override { return cache.nHeld; }
    using CTimePriVolTable::DrawCells;
};

// The real history table on the same kind of cache, holding bars instead of ticks. A live update
// takes its bar through GetLastRecord, so a test sets records and nNewBar before it calls
// OnRealTimeData or OnRealTimeData2.
class CTestHistoryTable : public CHistoryDataTable
{
public:
    CTestHistoryTable(const CRect& rect, CGraphPane* pPane) : CHistoryDataTable(rect, pPane) {}
    TestCache<CPeriodRecord> cache;
    // What GetLastRecord reports about the last bar: 1 for a bar just begun, 0 for a change within
    // the bar already there.
    int nNewBar = 1;
    void* GetPeriodData(int* pnLast, WORD* pwCount) override { return cache.Get(pnLast, pwCount); }
    int GetCacheRecordCount() override { return cache.nHeld; }
    void* GetLastRecord(int* pbNewBar) override
    {
        *pbNewBar = nNewBar;
        // Null while there are no bars, since back() on an empty vector is undefined.
        return cache.records.empty() ? nullptr : &cache.records.back();
    }
};

// Gives each test a pane at period 0, and helpers that install a goods' price record and put a
// table into the pane. A test calls UseGoods before it makes tables that depend on the kind of
// goods.
class PriceTablesTest : public PriTableFixture
{
protected:
    std::unique_ptr<CTestPrices> m_prices;
    // Top is greater than bottom because y grows upwards in the pane's coordinates. Code that
    // compares with window pixels has to turn y round.
    const CRect m_rcTable = CRect(0, kClientHeight, kClientWidth, 0);

    void SetUp() override
    {
        PriTableFixture::SetUp();
        m_pPane->m_nPeriod = 0;
    }
    void TearDown() override
    {
        // Released before the base class takes down its part, so that the earlier prices are put
        // back while the rest of the fixture still stands.
        m_prices.reset();
        PriTableFixture::TearDown();
    }
    // With 2 decimals and a price unit of 10, a stored price of 12050 is drawn as "120.50" and 990
    // as "9.90"; the expected texts in the tests rest on this.
    void UseGoods(BYTE byExchange, BYTE byStock)
    {
        // A single reset(new ...) would build the new object before destroying the old one, and
        // the old one's destructor would then undo the new installation.
        m_prices.reset(); // the previous one puts its predecessor back first
        m_prices.reset(new CTestPrices(GOODS, byExchange, byStock));
        m_prices->m_item.m_PriceItem.m_byDecimals = 2;
        m_prices->m_item.m_PriceItem.m_byPriceUnit = 10;
    }
    // The pane's array keeps a bare pointer. A test that wants the table gone before the end
    // empties the array and deletes the table itself, because RemoveAll frees no graphs.
    template <class Table> Table* AddTable()
    {
        Table* pTable = new Table(m_rcTable, m_pPane);
        pTable->SetShowPeriodTitle(FALSE);
        m_pPane->m_arGraphs.Add(pTable);
        return pTable;
    }
    // The width of n characters "0" and the text height in the pane's table font, as the table measures.
    CSize Zeros(int n)
    {
        CDrawingRecorder recorder;
        CDC dc;
        dc.Attach(recorder.Begin());
        // GetTextExtent answers in logical units, so the pane sets up the DC before anything is
        // measured.
        m_pPane->PrepareDC(&dc);
        CFont* pOld = dc.SelectObject(&m_pPane->m_fontTimePriVolTable);
        CSize size = dc.GetTextExtent(CString('0', n));
        // The pane's font must be out of the DC before it is given back, and Detach keeps the CDC
        // destructor from deleting a DC that belongs to the recorder.
        dc.SelectObject(pOld);
        dc.Detach();
        recorder.End();
        return size;
    }
    // Compares whole drawn texts, not parts of them: looking for "3" is not satisfied by "43".
    static bool Has(const std::vector<std::string>& texts, const std::string& strText)
    {
        return std::find(texts.begin(), texts.end(), strText) != texts.end();
    }
};
} // namespace

// ---- Deal rows ---------------------------------------------------------------------------------------

// Volume and amount of each deal, by exchange, kind of goods and the ticks
// around it; the futures split into opening and closing volume; the
// closing-marker row; the minimum volume.
TEST_F(PriceTablesTest, DealRowsFromTicks)
{
    // One pair of ticks and the row expected from it. The stock amount is the difference times 10:
    // 1500 - 1000 gives 5000. If the volume total has not grown, volume and amount are both 0,
    // even where the amount total rose from 1500 to 1600.
    struct Case
    {
        const char* pszName;
        BYTE byExchange, byStock;
        CTickRecord prev, cur;
        // A deal below this volume gives no row, one exactly at it does: with a minimum of 10, a
        // volume of 5 is refused and 10 is taken. A row whose volume counts as 0 is refused by a
        // minimum of 1.
        DWORD dwMinVolume;
        bool bAdded;
        // 2 where the tick is flagged as the closing one: the deal itself and a marker row after
        // it.
        int nRows;
        DWORD dwVolume;
        // The direction follows the price against the previous tick: 2 for a rise, 1 for no
        // change, 0 for a fall. nOpen and nClose are compared for futures cases only.
        int nAmount, nOpen, nClose, nDirection;
    } const cases[] = {
        {"stock: amount x 10", 14, 1, Tick(0, 100, 100, 1000), Tick(0, 101, 150, 1500), 0, true, 1, 50, 5000, 0, 0, 2},
        {"exchange 15: no volume", 15, 1, Tick(0, 100, 100, 1000), Tick(0, 99, 150, 1500), 0, true, 1, 0, 0, 0, 0, 0},
        {"exchange 17", 17, 0, Tick(0, 100, 100, 1000), Tick(0, 100, 150, 1500), 0, true, 1, 0, 0, 0, 0, 1},
        {"exchange 42", 42, 0, Tick(0, 100, 100, 1000), Tick(0, 100, 150, 1500), 0, true, 1, 0, 0, 0, 0, 1},
        {"exchange 45", 45, 0, Tick(0, 100, 100, 1000), Tick(0, 100, 150, 1500), 0, true, 1, 0, 0, 0, 0, 1},
        {"exchange 17 with a minimum", 17, 0, Tick(0, 100, 100, 1000), Tick(0, 100, 150, 1500), 1, false, 0, 0, 0, 0, 0,
         0},
        {"first deal, total 0", 14, 1, Tick(0, 0, 0, 0), Tick(0, 100, 0, 0, TICK_FLAG_MERGE), 0, false, 0, 0, 0, 0, 0, 0},
        {"first deal", 14, 1, Tick(0, 0, 0, 0), Tick(0, 100, 30, 60, TICK_FLAG_MERGE), 0, true, 1, 30, 600, 0, 0, 2},
        {"volume not grown", 14, 1, Tick(0, 100, 150, 1500), Tick(0, 100, 150, 1600), 0, true, 1, 0, 0, 0, 0, 1},
        {"futures 5 / +3", 12, 0, Tick(0, 100, 100, 40), Tick(0, 99, 105, 43), 0, true, 1, 5, 3, 4, 1, 0},
        {"futures 5 / -5", 12, 0, Tick(0, 100, 100, 40), Tick(0, 99, 105, 35), 0, true, 1, 5, -5, 0, 5, 0},
        {"futures change outside the volume", 12, 0, Tick(0, 100, 100, 40), Tick(0, 99, 105, 47), 0, true, 1, 5, 7, 0,
         0, 0},
        {"futures change below minus the volume", 12, 0, Tick(0, 100, 100, 40), Tick(0, 99, 105, 30), 0, true, 1, 5,
         -10, 0, 0, 0},
        {"closing marker", 14, 1, Tick(0, 100, 100, 1000), Tick(0, 100, 110, 1100, TICK_FLAG_CLOSED), 0, true, 2, 10,
         1000, 0, 0, 1},
        {"below the minimum volume", 14, 1, Tick(0, 100, 100, 1000), Tick(0, 100, 105, 1050), 10, false, 0, 0, 0, 0, 0,
         0},
        {"at the minimum volume", 14, 1, Tick(0, 100, 100, 1000), Tick(0, 100, 110, 1100), 10, true, 1, 10, 1000, 0, 0,
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        UseGoods(c.byExchange, c.byStock);
        // A new table for each case, kept out of the pane, so the row counts start from zero.
        CTimePriVolTable table(m_rcTable, m_pPane);
        // No load or draw has run on this table, so the test fills in the stock flag and the
        // minimum volume itself before adding a row.
        table.m_byStockFlag = c.byStock;
        table.m_dwMinVolume = c.dwMinVolume;
        EXPECT_EQ(c.bAdded, table.AddTickRow(&c.prev, &c.cur, TRUE) != FALSE);
        ASSERT_EQ(c.nRows, table.GetRowCount());
        // A refused deal left no row behind, so there is nothing to read back.
        if (c.nRows == 0)
            continue;
        TickRow row;
        ASSERT_TRUE(table.GetRow(0, &row));
        EXPECT_EQ(c.dwVolume, row.dwVolume);
        EXPECT_EQ(c.nAmount, row.nAmount);
        EXPECT_EQ(c.nDirection, row.nDirection);
        EXPECT_EQ(c.cur.m_nPrice, row.m_nPrice) << "the rest is the tick's";
        if (c.byStock == 0)
        {
            // The open interest change splits the volume: opening is (volume + change) / 2 and
            // closing is (volume - change) / 2. Volume 5 with +3 gives 4 and 1, and with -5 gives
            // 0 and 5. A change larger than the volume either way, such as +7 or -10, leaves both
            // at 0.
            EXPECT_EQ(c.nOpen, row.nOpen);
            EXPECT_EQ(c.nClose, row.nClose);
        }
        if (c.nRows == 2)
        {
            TickRow marker;
            ASSERT_TRUE(table.GetRow(1, &marker));
            // The marker is recognised by its own flag value and repeats the volume of the closing
            // deal before it.
            EXPECT_EQ(TICK_ROW_CLOSING_MARK, marker.m_byFlags);
            EXPECT_EQ(row.dwVolume, marker.dwVolume);
        }
    }
}

// A deal that is all opening or all closing has a text of its own. Otherwise the larger part
// decides between opening and closing, the selling side picks the long or short wording, and equal
// parts make a change of hands: 4/1 bought is "多头开", 4/1 sold is "空头开", and 2/2 is "多换手" or "空换手".
TEST(DealKind, FromOpeningAndClosingVolume)
{
    struct Case
    {
        int nOpen, nClose;
        DWORD dwVolume;
        BOOL bSell;
        const char* pszKind;
    } const cases[] = {
        {5, 0, 5, FALSE, "双开仓"}, {0, 5, 5, TRUE, "双平仓"},  {4, 1, 5, FALSE, "多头开"}, {4, 1, 5, TRUE, "空头开"},
        {1, 4, 5, FALSE, "空头平"}, {1, 4, 5, TRUE, "多头平"}, {2, 2, 4, FALSE, "多换手"}, {2, 2, 4, TRUE, "空换手"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.pszKind, Gf_GetDealKindText(c.nOpen, c.nClose, c.dwVolume, c.bSell))
            << c.nOpen << "/" << c.nClose << " sell " << c.bSell;
}

// A futures row's texts; the time column in Beijing time and the date in the
// program's local time, whatever the zone.
TEST_F(PriceTablesTest, DealRowTextsAndZones)
{
    // A futures goods, so the amount field of the ticks is read as open interest and the opening,
    // closing and deal kind columns exist.
    UseGoods(12, 0);
    CTestDealTable* pTable = AddTable<CTestDealTable>();
    // 2024-03-04 00:30:00 in Beijing = 2024-03-03 16:30:00 UTC.
    const INT32 t = 1709483400;
    // The first tick is what the second is measured against: volume 105 - 100 = 5 and interest 43
    // - 40 = +3, hence opening 4 and closing 1. With the sell flag the kind becomes "空头开".
    pTable->cache.records = {Tick(t - 60, 12000, 100, 40), Tick(t, 12050, 105, 43, TICK_FLAG_SELL)};
    // The tick's settlement price is given in whole units, unlike its prices: 120 is drawn as
    // "120.00", while a price of 12000 would stand for the same amount.
    pTable->cache.records[1].m_nSettlePrice = 120;
    pTable->cache.nHeld = 2;
    struct Zone
    {
        const char* pszName;
        // Minutes to add to local time to get UTC. 16:30 UTC on 3 March is 11:30 the same day with
        // bias 300, but 01:30 on 4 March with bias -540, so the date column changes while the time
        // column keeps "00:30:00".
        LONG nBias;
        const char* pszDate;
    } const zones[] = {{"UTC0", 0, "24.03.03"}, {"EST5", 300, "24.03.03"}, {"JST-9", -540, "24.03.04"}};
    for (const Zone& zone : zones)
    {
        SCOPED_TRACE(zone.pszName);
        TIME_ZONE_INFORMATION tzi = {};
        tzi.Bias = zone.nBias;
        AfxSetTimeZone(tzi);
        CDrawingRecorder recorder;
        Record(pTable, recorder);
        const std::vector<std::string> texts = recorder.Texts();
        EXPECT_TRUE(Has(texts, zone.pszDate));
        EXPECT_TRUE(Has(texts, "00:30:00"));
        EXPECT_TRUE(Has(texts, "120.50")) << "the price";
        EXPECT_TRUE(Has(texts, "43")) << "the open interest";
        EXPECT_TRUE(Has(texts, "120.00")) << "the settlement price scaled by the decimals";
        const testsupport::DrawnItem* pPrice = recorder.FindText("120.50");
        // A fatal check, since the colour below is read through this pointer.
        ASSERT_NE(pPrice, nullptr);
        EXPECT_EQ(m_pPane->m_crRise, pPrice->crText) << "rose against the previous deal";
        // The columns beyond the pane's width, scrolled into view.
        pTable->m_wFirstColumn = 5;
        // A recorder of its own, so that texts from the unscrolled drawing cannot satisfy the
        // checks on the right-hand columns.
        CDrawingRecorder right;
        Record(pTable, right);
        const std::vector<std::string> rightTexts = right.Texts();
        EXPECT_TRUE(Has(rightTexts, "3")) << "the open interest change";
        EXPECT_TRUE(Has(rightTexts, "4")) << "opening";
        EXPECT_TRUE(Has(rightTexts, "1")) << "closing";
        EXPECT_TRUE(Has(rightTexts, "空头开")) << "the kind of a selling deal opening more than closing";
        // The price stands among the first five columns, so its absence shows that the drawing
        // really starts further right.
        EXPECT_FALSE(Has(rightTexts, "120.50")) << "scrolled out";
        // Put back for the next zone, whose first drawing expects the date, time and price columns
        // again.
        pTable->m_wFirstColumn = 0;
    }
    AfxResetClockRequests();
}

// A skipped tick is grey, a print black; the closing marker shows dashes from the volume column on.
TEST_F(PriceTablesTest, DealRowColoursAndClosingMarker)
{
    UseGoods(14, 1);
    CTestDealTable* pTable = AddTable<CTestDealTable>();
    // The prices 10.00, 9.90 and 9.95 all differ, so each row can be found by its price text. The
    // second tick is marked as skipped and the third closes the market.
    pTable->cache.records = {Tick(1709483400, 1000, 100, 1000), Tick(1709483460, 990, 110, 1100, 0, 1),
                             Tick(1709483520, 995, 120, 1200, TICK_FLAG_CLOSED)};
    pTable->cache.nHeld = 3;
    CDrawingRecorder recorder;
    Record(pTable, recorder);
    // The first tick only serves as the previous one here. The second and third give a deal each,
    // and the closing flag adds the marker.
    ASSERT_EQ(3, pTable->GetRowCount()) << "two deals and the marker";
    const testsupport::DrawnItem* pSkipped = recorder.FindText("9.90");
    ASSERT_NE(pSkipped, nullptr);
    EXPECT_EQ(0x808080u, pSkipped->crText);
    const std::vector<std::string> texts = recorder.Texts();
    // A stock has seven columns. Date, time and price keep their texts in the marker row, which
    // leaves volume, amount, total bought and total sold: four dashes.
    EXPECT_EQ(4, std::count(texts.begin(), texts.end(), std::string("------"))) << "volume and the stock columns";

    CDrawingRecorder print;
    Record(pTable, print, TRUE);
    // Goes through all drawn items rather than taking the first match, because the closing deal's
    // price may be drawn in more than one row.
    for (const testsupport::DrawnItem& item : print.Items())
        if (item.kind == testsupport::DrawnItem::text && item.strText == "9.95")
        {
            EXPECT_EQ(0u, item.crText);
        }
}

// Paging on 100 deals with 20 rows a page: the first load takes the newest
// 30 ticks, page up past the oldest row loads older deals (the store is
// rebuilt from every tick the cache holds), home, end, and the arrows.
TEST_F(PriceTablesTest, PagingLoadsOlderDeals)
{
    // A stock, with prices from 10.00 to 10.99 in steps of 0.01, so a price text tells exactly
    // which tick a row came from.
    UseGoods(14, 1);
    CTestDealTable* pTable = AddTable<CTestDealTable>();
    for (int i = 0; i < 100; i++)
        pTable->cache.records.push_back(Tick(1709483400 + i * 60, 1000 + i, 100 + i * 10, 1000 + i * 100));
    // Fewer than the 100 ticks there are, with the cache still marked incomplete: paging back has
    // to go and get the rest.
    pTable->cache.nHeld = 30;
    pTable->LoadTicks(GOODS);
    ASSERT_EQ(29, pTable->GetRowCount()) << "an incomplete entry: the first tick has no previous";
    // 20 rows: the header line and 20 rows of 15 units.
    pTable->m_nTextHeight = 12;
    // The height is 330 - 10 = 320 units. A header and 20 rows of 15 units take 315, and another
    // row would not fit, so CalcRowsPerPage must give 20.
    pTable->m_rectPlot = CRect(0, 330, 600, 10);
    pTable->CalcRowsPerPage();
    ASSERT_EQ(20, pTable->m_wRowsPerPage);
    // Rows are counted back from the newest: first row -20 with 20 shown is the page that ends at
    // the newest deal.
    pTable->m_nFirstRow = -20;
    pTable->m_wShownRows = 20;

    // An incomplete entry: page up past the oldest row loads older deals at once.
    struct Step
    {
        UINT nKey;
        // Expected state after the key. From -20, page up to -40 needs more than the 29 rows, so
        // one fetch brings them to 58; -60 needs a second fetch and gives 87; -80 fits within
        // those; -100 needs a third, which reaches all 100 ticks.
        int nFirst, nRows, nFetches;
    } const steps[] = {
        {VK_PRIOR, -40, 58, 1},  {VK_PRIOR, -60, 87, 2},   {VK_PRIOR, -80, 87, 2},   {VK_PRIOR, -100, 100, 3},
        {VK_PRIOR, -100, 100, 3}, {VK_HOME, -100, 100, 3}, {VK_UP, -100, 100, 3},    {VK_DOWN, -99, 100, 3},
        {VK_NEXT, -80, 100, 3},  {VK_END, -20, 100, 3},    {VK_NEXT, -20, 100, 3},   {VK_UP, -21, 100, 3},
        {VK_DOWN, -20, 100, 3},
    };
    int nStep = 0;
    // Each step starts from where the one before left the page, so the order of the table matters.
    // At either end a key leaves the page where it is: page up and arrow up at -100, page down at
    // -20.
    for (const Step& step : steps)
    {
        SCOPED_TRACE(nStep++);
        // The key counts as handled even when the page could not move.
        EXPECT_TRUE(pTable->OnKeyDown(step.nKey, 1, 0));
        EXPECT_EQ(step.nFirst, pTable->m_nFirstRow);
        EXPECT_EQ(20, pTable->m_wShownRows);
        EXPECT_EQ(step.nRows, pTable->GetRowCount()) << "the store rebuilt from every tick held";
        EXPECT_EQ(step.nFetches, pTable->cache.nFetches);
    }
    // A key that is no paging or arrow key is left to others.
    EXPECT_FALSE(pTable->OnKeyDown('A', 1, 0));

    // The rows drawn are those of the page: the newest deal is the last row.
    CDrawingRecorder recorder;
    // The steps ended at first row -20, so ticks 80 to 99 are drawn: 10.99 is the last of them and
    // 10.79, tick 79, lies just above the page.
    Record(pTable, recorder);
    EXPECT_TRUE(Has(recorder.Texts(), "10.99")) << "the newest price";
    EXPECT_FALSE(Has(recorder.Texts(), "10.79")) << "a price before the page";

    // A complete entry: page up stops at the oldest row without loading.
    pTable->cache.bComplete = TRUE;
    // Remembered here so that the check below sees just the fetches caused by these two keys.
    const int nFetches = pTable->cache.nFetches;
    EXPECT_TRUE(pTable->OnKeyDown(VK_HOME, 1, 0));
    EXPECT_TRUE(pTable->OnKeyDown(VK_PRIOR, 1, 0));
    EXPECT_EQ(nFetches, pTable->cache.nFetches);
    EXPECT_EQ(-pTable->GetRowCount(), pTable->m_nFirstRow);

    // A complete entry of 30 ticks: the first tick has a row too.
    pTable->cache.nHeld = 30;
    // The held range is cut back by hand to the size of the first load. There 30 ticks gave 29
    // rows; with the cache complete the first tick is known to begin the data, so it gets a row
    // without a previous tick.
    pTable->LoadTicks(GOODS);
    EXPECT_EQ(30, pTable->GetRowCount());
}

// With every column right of the first hidden, a step right empties header
// and rows; a step left lands on the last visible column.
TEST_F(PriceTablesTest, ScrollingPastHiddenColumns)
{
    UseGoods(14, 1);
    CTestDealTable* pTable = AddTable<CTestDealTable>();
    pTable->cache.records = {Tick(1709483400, 1000, 100, 1000), Tick(1709483460, 1010, 110, 1100)};
    pTable->cache.nHeld = 2;
    // Hidden before the first drawing, which sets up the columns and must leave these flags as
    // they are.
    for (int i = 1; i < TABLE_COLUMN_COUNT; i++)
        pTable->m_aColumns[i].bVisible = 0;
    CDrawingRecorder before;
    Record(pTable, before);
    ASSERT_TRUE(Has(before.Texts(), "日 期"));
    EXPECT_FALSE(Has(before.Texts(), "时 间")) << "a hidden column";
    EXPECT_TRUE(pTable->ScrollBars(1));
    // 7 is one past the last of a stock's columns, 0 to 6. The search to the right found no
    // visible column and stopped there, so nothing is drawn.
    EXPECT_EQ(7, pTable->m_wFirstColumn);
    CDrawingRecorder after;
    Record(pTable, after);
    EXPECT_FALSE(Has(after.Texts(), "日 期"));
    EXPECT_TRUE(pTable->ScrollBars(1));
    EXPECT_EQ(7, pTable->m_wFirstColumn) << "refused at the end";
    EXPECT_TRUE(pTable->ScrollBars(0));
    // The step left passes over the hidden columns 6 to 1 and lands on 0, not on 6.
    EXPECT_EQ(0, pTable->m_wFirstColumn);
}

// ---- TVP.dat ---------------------------------------------------------------------------------------

TEST_F(PriceTablesTest, ColumnFileGoldenBytesAndReadBack)
{
    // A stock, whose columns are the seven listed below.
    UseGoods(14, 1);
    CTestDealTable* pTable = AddTable<CTestDealTable>();
    CDrawingRecorder recorder;
    Record(pTable, recorder); // the columns set up
    // Hides the second and the fifth column, time and amount. The fresh table at the end is
    // checked for these same two.
    const BOOL flags[] = {1, 0, 1, 1, 0, 1, 1};
    // The flags are written to the file as part of this call; the test reads the file right after
    // it, with no separate save.
    pTable->SetColumnFlags(flags, 7);
    const std::vector<unsigned char> bytes = ReadBytes(GraphPath("TVP.dat"));
    // Ten column records of 20 bytes: a 10-byte caption, three 16-bit values and a 32-bit visible
    // flag.
    ASSERT_EQ(200u, bytes.size());
    const struct
    {
        const char* pszCaption;
        // The column width given as a number of "0" characters. The file holds both this count and
        // the width measured from it.
        int nChars;
    } columns[] = {{"日 期", 8}, {"时 间", 9}, {"成交价", 9}, {"现量", 8}, {"金 额", 11}, {"总买量", 7}, {"总卖量", 7}};
    charttest::Bytes expected;
    // All ten slots are written though a stock uses seven. The unused three have an empty caption
    // and zero widths, but still count as visible.
    for (int i = 0; i < 10; i++)
    {
        std::string strCaption = i < 7 ? columns[i].pszCaption : "";
        // Fills the rest of the caption with zero bytes, so the comparison also covers the
        // padding.
        strCaption.resize(10, '\0');
        expected.Raw(strCaption.data(), 10);
        const int nChars = i < 7 ? columns[i].nChars : 0;
        expected.U16((unsigned)nChars).U16(nChars > 0 ? (unsigned)Zeros(nChars).cx : 0).U16(0);
        expected.U32(i < 7 ? (unsigned)flags[i] : 1);
    }
    EXPECT_EQ(expected.v, bytes);

    // Nothing has been drawn or set on this table, so flags that differ from the defaults can only
    // have come from the file its constructor reads.
    CTimePriVolTable fresh(m_rcTable, m_pPane);
    EXPECT_EQ(0, fresh.m_aColumns[1].bVisible) << "hidden columns survive a new table";
    EXPECT_EQ(0, fresh.m_aColumns[4].bVisible);
    EXPECT_EQ(1, fresh.m_aColumns[2].bVisible);
}

// Any length short of the full 200 bytes has to be refused as a whole, not read in part.
TEST_F(PriceTablesTest, MissingOrShortColumnFileKeepsTheDefaults)
{
    // -1 stands for no file at all, 0 for an empty one, and 199 is one byte short of a full file.
    for (int nLength : {-1, 0, 100, 199})
    {
        SCOPED_TRACE(nLength);
        const std::string strPath = GraphPath("TVP.dat");
        ::DeleteFileA(strPath.c_str());
        // The content is all zeros, which would hide the columns if it were taken. Flags of 1
        // afterwards show that the short file was not used.
        if (nLength >= 0)
        {
            ASSERT_TRUE(WriteBytes(strPath, std::vector<unsigned char>((size_t)nLength, 0)));
        }
        CTimePriVolTable table(m_rcTable, m_pPane);
        for (int i = 0; i < TABLE_COLUMN_COUNT; i++)
            EXPECT_EQ(1, table.m_aColumns[i].bVisible) << i;
    }
}

// A save that cannot write its work file leaves the old file as it was.
TEST_F(PriceTablesTest, RefusedColumnSaveKeepsTheOldFile)
{
    const std::string strPath = GraphPath("TVP.dat");
    // The right length, filled with a byte that the later successful save will not reproduce
    // throughout.
    std::vector<unsigned char> old(200, 0x5A);
    ASSERT_TRUE(WriteBytes(strPath, old));
    // The work file's name taken by a folder: the write is refused.
    const CString strWork = Gf_WorkFilePath(strPath.c_str());
    // A directory under that name cannot be opened as a file for writing, so the save fails before
    // it touches TVP.dat.
    ASSERT_TRUE(::CreateDirectoryA(strWork, NULL));
    CTimePriVolTable table(m_rcTable, m_pPane);
    // Clears whatever the constructor left in the columns, so that the bytes to be saved are
    // definite. The flag is the last four bytes of a column, which is why the clearing stops short
    // of it.
    for (int i = 0; i < TABLE_COLUMN_COUNT; i++)
        memset(&table.m_aColumns[i], 0, sizeof(TableColumn) - 4), table.m_aColumns[i].bVisible = 1;
    EXPECT_FALSE(table.WriteColumnFile());
    EXPECT_EQ(old, ReadBytes(strPath));
    ::RemoveDirectoryA(strWork);
    // The same table saves once the folder is gone, so the refusal above came from the blocked
    // work file and not from the columns.
    EXPECT_TRUE(table.WriteColumnFile());
    EXPECT_NE(old, ReadBytes(strPath));
}

// ---- History data table ----------------------------------------------------------------------------

TEST_F(PriceTablesTest, HistoryColumnsAndRowTexts)
{
    struct Case
    {
        BYTE byStock;
        // In column order, because the test checks the first five in one drawing and the rest
        // after scrolling by five.
        std::vector<std::string> captions;
        const char* pszAbsent;
    } const cases[] = {
        {1, {"日 期", "时 间", "开盘价", "最高价", "最低价", "收盘价", "现量", "金 额"}, "结算价"},
        {0, {"日 期", "时 间", "开盘价", "最高价", "最低价", "收盘价", "现量", "总持仓", "结算价"}, "金 额"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE((int)c.byStock);
        // The exchange stays the same for both cases, so the different columns come from the stock
        // flag alone.
        UseGoods(12, c.byStock);
        CTestHistoryTable* pTable = AddTable<CTestHistoryTable>();
        pTable->cache.records = charttest::MakeBars(5);
        // The newest bar has a negative open and high, to show that the two columns treat the sign
        // differently.
        pTable->cache.records[4].m_nOpen = -12345;
        pTable->cache.records[4].m_nHigh = -12000;
        // A skipped bar with a close found in no other bar, so that its grey colour can be looked
        // up by the text "777.77".
        pTable->cache.records[3].m_byInvalid = 1;
        pTable->cache.records[3].m_nClose = 77777;
        // In a bar the settlement price is scaled like the other prices: 4321 is drawn as "43.21".
        pTable->cache.records[2].m_nSettlePrice = 4321;
        pTable->cache.nHeld = 5;
        CDrawingRecorder recorder;
        Record(pTable, recorder);
        const std::vector<std::string> texts = recorder.Texts();
        for (size_t i = 0; i < 5; i++)
            EXPECT_TRUE(Has(texts, c.captions[i])) << c.captions[i];
        // Both kinds share the first seven columns. A stock adds the amount, futures add the total
        // open interest and the settlement price.
        EXPECT_EQ(c.byStock ? 8 : 9, pTable->m_wColumnCount);
        EXPECT_TRUE(Has(texts, "123.45")) << "the open without its sign";
        EXPECT_TRUE(Has(texts, "-120.00")) << "the high keeps its sign";
        // The columns right of the pane's width, scrolled into view.
        pTable->m_wFirstColumn = 5;
        CDrawingRecorder right;
        Record(pTable, right);
        const std::vector<std::string> rightTexts = right.Texts();
        for (size_t i = 5; i < c.captions.size(); i++)
            EXPECT_TRUE(Has(rightTexts, c.captions[i])) << c.captions[i];
        EXPECT_FALSE(Has(rightTexts, c.pszAbsent));
        EXPECT_TRUE(Has(rightTexts, "1004")) << "the volume";
        EXPECT_EQ(c.byStock == 0, Has(rightTexts, "43.21")) << "the settlement price of futures";
        pTable->m_wFirstColumn = 0;
        const testsupport::DrawnItem* pGrey = recorder.FindText("777.77");
        ASSERT_NE(pGrey, nullptr);
        EXPECT_EQ(0x808080u, pGrey->crText);
        const testsupport::DrawnItem* pNormal = recorder.FindText("123.45");
        ASSERT_NE(pNormal, nullptr);
        // The light grey a table starts with as its text colour; the skipped bar above is darker.
        EXPECT_EQ(0xC0C0C0u, pNormal->crText);
        CDrawingRecorder print;
        Record(pTable, print, TRUE);
        const testsupport::DrawnItem* pPrinted = print.FindText("777.77");
        ASSERT_NE(pPrinted, nullptr);
        // On paper even the skipped bar is black.
        EXPECT_EQ(0u, pPrinted->crText);
        // Taken out of the pane first, so that the pane holds no pointer to the deleted table when
        // the next case adds its own.
        m_pPane->m_arGraphs.RemoveAll();
        delete pTable;
    }
}

// Period 0 is mapped to 1-minute bars when the data is asked for; the pane's own period is left
// alone, and any other period tried here, 15, passes through.
TEST_F(PriceTablesTest, HistoryReadsMinuteBarsAtPeriodZero)
{
    CHistoryDataTable table(m_rcTable, m_pPane);
    m_pPane->m_nPeriod = 0;
    EXPECT_EQ(1, table.GetPeriod());
    m_pPane->m_nPeriod = 15;
    EXPECT_EQ(15, table.GetPeriod());
    EXPECT_EQ(GRAPH_HISTORY_TABLE, table.m_wGraphType);
    EXPECT_EQ(CString("历史资料表"), table.GetGraphName());
}

// A new bar: drawn below while the page has room; a full page at the newest
// becomes a page of that bar alone; a page scrolled back stays.
TEST_F(PriceTablesTest, HistoryNewBars)
{
    UseGoods(12, 0);
    CTestHistoryTable* pTable = AddTable<CTestHistoryTable>();
    pTable->cache.records = charttest::MakeBars(100);
    pTable->cache.nHeld = 100;
    CDrawingRecorder recorder;
    Record(pTable, recorder);
    const int nRows = pTable->m_wRowsPerPage;
    ASSERT_GT(nRows, 2);
    ASSERT_EQ(nRows, pTable->m_wShownRows);
    // First row and rows shown add up to 0 exactly when the last drawn row is the newest bar,
    // since rows are counted back from the end.
    ASSERT_EQ(0, pTable->m_nFirstRow + pTable->m_wShownRows) << "the page ends at the newest bar";

    pTable->cache.records.push_back(pTable->cache.records.back());
    // Keeps the oldest bar held: the new bar takes position -1 and pushes all the others back by
    // one.
    pTable->cache.nHeld++;
    // No data is passed with the notice; the table takes the bar and its new-bar mark through
    // GetLastRecord.
    EXPECT_TRUE(pTable->OnRealTimeData(13, nullptr, GOODS));
    EXPECT_EQ(-1, pTable->m_nFirstRow);
    EXPECT_EQ(1, pTable->m_wShownRows);

    // Back one page: a new bar leaves the view alone.
    Record(pTable, recorder);
    EXPECT_TRUE(pTable->OnKeyDown(VK_END, 1, 0));
    EXPECT_EQ(-nRows, pTable->m_nFirstRow);
    EXPECT_TRUE(pTable->OnKeyDown(VK_PRIOR, 1, 0));
    EXPECT_EQ(-2 * nRows, pTable->m_nFirstRow);
    // The page is now the one before the newest. No bar is added this time; nNewBar is still 1,
    // and that alone makes the next notice count as a new bar.
    const int nFirst = pTable->m_nFirstRow;
    const int nShown = pTable->m_wShownRows;
    EXPECT_TRUE(pTable->OnRealTimeData(13, nullptr, GOODS));
    EXPECT_EQ(nFirst, pTable->m_nFirstRow);
    EXPECT_EQ(nShown, pTable->m_wShownRows);
    EXPECT_FALSE(pTable->OnRealTimeData2(13, nullptr, GOODS)) << "a changed bar off the page";

    EXPECT_FALSE(pTable->OnRealTimeData(13, nullptr, GOODS + 1)) << "another goods";
    EXPECT_FALSE(pTable->OnRealTimeData(5, nullptr, GOODS)) << "another record type";
    EXPECT_TRUE(pTable->OnRealTimeData(80, nullptr, GOODS));
    pTable->nNewBar = 0;
    // The goods and record type are right and only the new-bar mark is missing, so the mark is
    // what refuses it.
    EXPECT_FALSE(pTable->OnRealTimeData(13, nullptr, GOODS)) << "not a new bar";
}

// A changed bar repaints its own band on the pane: the other rows' pixels stay.
TEST_F(PriceTablesTest, HistoryChangedBarRepaintsItsBand)
{
    UseGoods(12, 0);
    CTestHistoryTable* pTable = AddTable<CTestHistoryTable>();
    pTable->cache.records = charttest::MakeBars(5);
    pTable->cache.nHeld = 5;
    // Set before LoadPaneSettings, which refreshes the table's own copies of the pane's settings.
    m_pPane->m_crBackground = RGB(0, 0, 0);
    pTable->LoadPaneSettings();
    // The pixels are read from the window itself, so the pane has to be visible and uncovered
    // during both captures.
    ShowOnTopWithFocus();
    m_pPane->Invalidate(TRUE);
    m_pPane->UpdateWindow();
    testsupport::PumpFor(20);
    ASSERT_EQ(5, pTable->m_wShownRows);
    // Copies the client area into a memory bitmap and returns its colours row by row from the top,
    // so pixel (x, y) is at y * width + x.
    auto Capture = [&]()
    {
        CRect rect;
        m_pPane->GetClientRect(&rect);
        HDC hWindow = ::GetDC(m_pPane->m_hWnd);
        HDC hMem = ::CreateCompatibleDC(hWindow);
        // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one compatible
        // with that would lose the colours.
        HBITMAP hBitmap = ::CreateCompatibleBitmap(hWindow, rect.Width(), rect.Height());
        // Remembered because a bitmap can be deleted only after it has been selected out of its
        // DC.
        HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
        ::BitBlt(hMem, 0, 0, rect.Width(), rect.Height(), hWindow, 0, 0, SRCCOPY);
        std::vector<COLORREF> pixels((size_t)rect.Width() * rect.Height());
        for (int y = 0; y < rect.Height(); y++)
            for (int x = 0; x < rect.Width(); x++)
                pixels[(size_t)y * rect.Width() + x] = ::GetPixel(hMem, x, y);
        ::SelectObject(hMem, hOld);
        ::DeleteObject(hBitmap);
        ::DeleteDC(hMem);
        ::ReleaseDC(m_pPane->m_hWnd, hWindow);
        return pixels;
    };
    const std::vector<COLORREF> before = Capture();
    // Changes the close of the newest bar in place. With nNewBar 0 this is an update of a row
    // already drawn, not a row to add.
    pTable->cache.records.back().m_nClose = 88888;
    pTable->nNewBar = 0;
    EXPECT_TRUE(pTable->OnRealTimeData2(13, nullptr, GOODS));
    // No paint message is pumped between the update and this capture, so the row must have been
    // drawn within the call itself.
    const std::vector<COLORREF> after = Capture();
    // The band of the newest row in device rows (y downwards from the top).
    const int nStep = abs(pTable->m_nTextHeight) + pTable->m_wRowGap;
    // Row 4 (the fifth) stands at top - 5 - 5 steps and fills one step below it.
    const int nBandTop = kClientHeight - (pTable->m_rectPlot.top - 5 - 5 * nStep) - 1;
    // y grows upwards in the table and downwards on the window, hence kClientHeight - y. One row
    // step goes to the header, so the fifth row lies between 5 and 6 steps below the top margin.
    // The 1 at each edge allows for rounding.
    const int nBandBottom = kClientHeight - (pTable->m_rectPlot.top - 5 - 6 * nStep) + 1;
    int nChangedInside = 0, nChangedOutside = 0;
    for (int y = 0; y < kClientHeight; y++)
        for (int x = 0; x < kClientWidth; x++)
        {
            const size_t i = (size_t)y * kClientWidth + x;
            if (before[i] == after[i])
                continue;
            if (y >= nBandTop && y <= nBandBottom)
                ++nChangedInside;
            else
                ++nChangedOutside;
        }
    EXPECT_GT(nChangedInside, 0) << "the new close was drawn";
    // A repaint of the whole table with the same content would pass this too; what it rules out is
    // an update that disturbs the other rows, the header or the frame.
    EXPECT_EQ(0, nChangedOutside);
}

// The history table stores what the deal table stores and then its text colour, so the two byte
// streams can be compared by length.
TEST_F(PriceTablesTest, HistoryTextColourInTheLayout)
{
    CHistoryDataTable history(m_rcTable, m_pPane);
    history.m_crText = 0x00123456;
    CTimePriVolTable deals(m_rcTable, m_pPane);
    const std::vector<unsigned char> bytes = charttest::Store(&history);
    const std::vector<unsigned char> baseBytes = charttest::Store(&deals);
    // The archive holds the class name as text: CHistoryDataTable has 17 letters, CTimePriVolTable
    // 16. The colour adds 4 bytes.
    ASSERT_EQ(baseBytes.size() + 1 + 4, bytes.size()) << "one more letter of the class name and the colour";
    const std::vector<unsigned char> tail(bytes.end() - 4, bytes.end());
    // The colour comes last, lowest byte first: 0x00123456 is stored as 56 34 12 00.
    EXPECT_EQ((std::vector<unsigned char>{0x56, 0x34, 0x12, 0x00}), tail);
    std::unique_ptr<CObject> pLoaded(charttest::Load(bytes));
    ASSERT_NE(pLoaded, nullptr);
    // Gives null if the archive made an object of another class, so it also checks that the class
    // name led back to the history table.
    CHistoryDataTable* pTable = DYNAMIC_DOWNCAST(CHistoryDataTable, pLoaded.get());
    ASSERT_NE(pTable, nullptr);
    EXPECT_EQ(0x00123456u, pTable->m_crText);
    EXPECT_EQ(GRAPH_HISTORY_TABLE, pTable->m_wGraphType);
}

// ---- Font dialog -----------------------------------------------------------------------------------

// Settings and layout loads only refresh the copies; the user's settings
// edit opens each table's dialog with its caption and the "love" template.
TEST_F(PriceTablesTest, FontDialogOnlyWhileTheUserEditsTheSettings)
{
    UseGoods(12, 0);
    CTimePriVolTable* pDeals = AddTable<CTimePriVolTable>();
    CHistoryDataTable* pHistory = AddTable<CHistoryDataTable>();
    // Forgets anything recorded while the tables were being made, so the check below covers the
    // settings load alone.
    m_recorder.m_dialogs.clear();
    // Changed after the tables were made, so their copies are out of date until LoadPaneSettings
    // runs.
    m_pPane->m_crRise = RGB(9, 8, 7);
    for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
        ((CGraph*)m_pPane->m_arGraphs[i])->LoadPaneSettings();
    EXPECT_TRUE(m_recorder.m_dialogs.empty());
    EXPECT_EQ(RGB(9, 8, 7), pDeals->m_crUp) << "the copies refreshed";

    std::vector<std::string> captions;
    std::vector<DWORD> flags;
    // The hook is a plain function pointer, so its lambda cannot capture. The lists travel through
    // the recorder's context pointer instead, and must outlive the calls.
    struct Context
    {
        std::vector<std::string>* pCaptions;
        std::vector<DWORD>* pFlags;
    } context{&captions, &flags};
    m_recorder.m_pDialogContext = &context;
    // Returning TRUE means the hook has answered for the dialog, with the result in *pnResult, and
    // no window opens.
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR lpszTemplate, INT_PTR* pnResult, void* pContext) -> BOOL
    {
        Context* p = (Context*)pContext;
        CCaptionFontDialog* pFont = dynamic_cast<CCaptionFontDialog*>(pDialog);
        // A dialog of another class leaves an empty caption and no flags, which the comparisons
        // below then report.
        p->pCaptions->push_back(pFont != nullptr ? pFont->GetCaption() : "");
        p->pFlags->push_back(pFont != nullptr ? pFont->m_cf.Flags : 0);
        EXPECT_STREQ("love", lpszTemplate);
        *pnResult = IDCANCEL;
        return TRUE;
    };
    // The same LoadPaneSettings call that opened nothing above opens a dialog while this flag is
    // set.
    m_pPane->m_bEditingDisplaySettings = TRUE;
    pDeals->LoadPaneSettings();
    pHistory->LoadPaneSettings();
    m_pPane->m_bEditingDisplaySettings = FALSE;
    ASSERT_EQ(2u, captions.size());
    EXPECT_EQ("设置分时价量表字体", captions[0]);
    EXPECT_EQ("设置历史资料字体", captions[1]);
    // CF_EFFECTS brings the colour choice into the font dialog. The deal table goes without it, as
    // its colours come from the pane; the history table has a text colour of its own.
    EXPECT_EQ(0u, flags[0] & CF_EFFECTS);
    EXPECT_NE(0u, flags[1] & CF_EFFECTS);
    EXPECT_NE(0u, flags[0] & CF_ENABLETEMPLATE);
}

// OK through the seam: the pane's table font changes, and the text colour of the history table only.
TEST_F(PriceTablesTest, FontDialogOkAndCancel)
{
    UseGoods(12, 0);
    CTimePriVolTable* pDeals = AddTable<CTimePriVolTable>();
    CHistoryDataTable* pHistory = AddTable<CHistoryDataTable>();
    LOGFONT lfBefore;
    // Both tables are drawn with this one font of the pane, so a change made through either dialog
    // shows in both.
    m_pPane->m_fontTimePriVolTable.GetLogFont(&lfBefore);
    m_pPane->m_bEditingDisplaySettings = TRUE;

    // Cancel: nothing changes.
    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
    {
        // Writes into the dialog's fields as a user's choice would, then reports Cancel: the table
        // may take neither the height nor the colour.
        CFontDialog* pFont = (CFontDialog*)pDialog;
        pFont->m_cf.lpLogFont->lfHeight = -33;
        pFont->m_cf.rgbColors = RGB(1, 2, 3);
        *pnResult = IDCANCEL;
        return TRUE;
    };
    pHistory->LoadPaneSettings();
    LOGFONT lf;
    m_pPane->m_fontTimePriVolTable.GetLogFont(&lf);
    EXPECT_EQ(lfBefore.lfHeight, lf.lfHeight);
    EXPECT_EQ(0xC0C0C0u, pHistory->m_crText);

    m_recorder.m_pfnDialog = [](CWnd* pDialog, LPCTSTR, INT_PTR* pnResult, void*) -> BOOL
    {
        CFontDialog* pFont = (CFontDialog*)pDialog;
        // With a colour choice the dialog must open on the current text colour, 0xC0C0C0. Without
        // CF_EFFECTS the value is compared with itself, so nothing is demanded of it.
        EXPECT_EQ(pFont->m_cf.Flags & CF_EFFECTS ? 0xC0C0C0u : pFont->m_cf.rgbColors, pFont->m_cf.rgbColors);
        pFont->m_cf.lpLogFont->lfHeight = -27;
        strcpy(pFont->m_cf.lpLogFont->lfFaceName, "黑体");
        pFont->m_cf.rgbColors = RGB(10, 20, 30);
        *pnResult = IDOK;
        return TRUE;
    };
    // Kept to show that the colour picked in the deal table's dialog goes nowhere.
    const COLORREF crUp = pDeals->m_crUp;
    pDeals->LoadPaneSettings();
    m_pPane->m_fontTimePriVolTable.GetLogFont(&lf);
    EXPECT_EQ(-27, lf.lfHeight);
    EXPECT_STREQ("黑体", lf.lfFaceName);
    EXPECT_EQ(crUp, pDeals->m_crUp) << "the deal table takes no colour";
    // The deal table's OK changed the shared font but not the history table's colour; that takes
    // the history table's own dialog, next.
    EXPECT_EQ(0xC0C0C0u, pHistory->m_crText);
    pHistory->LoadPaneSettings();
    EXPECT_EQ(RGB(10, 20, 30), pHistory->m_crText);
    m_pPane->m_bEditingDisplaySettings = FALSE;
}

// The real dialog on the "love" template opens under this system, with the
// system dialog's controls and the caption that was set; Cancel keeps the font.
TEST_F(PriceTablesTest, LoveTemplateOpensWithItsCaption)
{
    UseGoods(12, 0);
    CHistoryDataTable* pHistory = AddTable<CHistoryDataTable>();
    LOGFONT lfBefore;
    m_pPane->m_fontTimePriVolTable.GetLogFont(&lfBefore);
    // What the timer callback finds out about the live dialog while LoadPaneSettings is still
    // waiting for it to close.
    struct Run
    {
        std::string strTitle;
        std::vector<int> missing;
        bool bSeen = false;
        int nTicks = 0;
    };
    // A timer callback gets no pointer of the caller's, so it finds the result through this
    // static.
    static Run* s_pRun = nullptr;
    Run run;
    s_pRun = &run;
    // Returning FALSE lets the real dialog open, unlike the hooks of the tests above.
    m_recorder.m_pfnDialog = [](CWnd*, LPCTSTR, INT_PTR*, void*) -> BOOL { return FALSE; };
    // The timer belongs to no window, and its callback is run by the dialog's own message loop. It
    // has to be set beforehand, because LoadPaneSettings does not return until the dialog is
    // closed.
    UINT_PTR nTimer = ::SetTimer(NULL, 0, 25,
                                 [](HWND, UINT, UINT_PTR, DWORD)
                                 {
                                     Run* p = s_pRun;
                                     // Leaves at once after the first success, so Cancel is posted
                                     // a single time.
                                     if (p == nullptr || p->bSeen)
                                         return;
                                     HWND hDialog = ::GetActiveWindow();
                                     wchar_t szClass[32] = {};
                                     if (hDialog != NULL)
                                         ::GetClassNameW(hDialog, szClass, 31);
                                     // #32770 is the window class of system dialogs. Until such a
                                     // window is active, the callback waits for the next tick.
                                     if (hDialog == NULL || wcscmp(szClass, L"#32770") != 0)
                                     {
                                         // 400 ticks of 25 ms, about 10 seconds. After that the
                                         // search ends with an empty title, which fails the
                                         // caption check.
                                         if (++p->nTicks > 400)
                                             p->bSeen = true; // never came up
                                         return;
                                     }
                                     p->bSeen = true;
                                     wchar_t szTitle[128] = {};
                                     ::GetWindowTextW(hDialog, szTitle, 127);
                                     // Read as wide text and converted, so that it compares with
                                     // the narrow caption the table set.
                                     p->strTitle = AfxWideToGbk(szTitle);
                                     // Collects the ids that are not there instead of stopping at
                                     // the first.
                                     for (int nID : {1136, 1137, 1138, 1040, 1041, 1092, 1139})
                                         if (::GetDlgItem(hDialog, nID) == NULL)
                                             p->missing.push_back(nID);
                                     ::PostMessageW(hDialog, WM_COMMAND, IDCANCEL, (LPARAM)::GetDlgItem(hDialog, IDCANCEL));
                                 });
    m_pPane->m_bEditingDisplaySettings = TRUE;
    pHistory->LoadPaneSettings();
    m_pPane->m_bEditingDisplaySettings = FALSE;
    ::KillTimer(NULL, nTimer);
    // run ends with the test, so the static must not go on pointing to it.
    s_pRun = nullptr;
    EXPECT_EQ("设置历史资料字体", run.strTitle) << "the caption read from the live window";
    EXPECT_TRUE(run.missing.empty());
    LOGFONT lf;
    m_pPane->m_fontTimePriVolTable.GetLogFont(&lf);
    EXPECT_EQ(lfBefore.lfHeight, lf.lfHeight);
    EXPECT_EQ(0xC0C0C0u, pHistory->m_crText);
}

// The caption has room for 79 bytes, and a text that is too long is cut between characters, not in
// the middle of one.
TEST(CaptionFontDialog, CaptionKeptWithin79Bytes)
{
    LOGFONT lf = {};
    CCaptionFontDialog dlg(&lf, CF_SCREENFONTS, NULL, NULL);
    EXPECT_STREQ("", dlg.GetCaption());
    dlg.SetCaption("设置新闻抬头字体");
    EXPECT_STREQ("设置新闻抬头字体", dlg.GetCaption());
    // 39 double-byte characters and one more: the last one does not fit.
    std::string strLong;
    for (int i = 0; i < 40; i++)
        strLong += "字";
    dlg.SetCaption(strLong.c_str());
    // 40 characters take 80 bytes. 79 would split the last one, so 39 whole characters, 78 bytes,
    // remain.
    EXPECT_EQ(78u, strlen(dlg.GetCaption()));
    EXPECT_EQ(&lf, dlg.m_cf.lpLogFont) << "the chosen font lands in the caller's description";
}

// A pane layout holding both tables loads them by their run-time classes and
// with their settings, and no dialog stops the load.
TEST_F(PriceTablesTest, LayoutWithTheTablesLoadsWithoutADialog)
{
    UseGoods(12, 0);
    AddTable<CTimePriVolTable>();
    CHistoryDataTable* pHistory = AddTable<CHistoryDataTable>();
    // A colour other than the default, so finding it after the load proves that it came from the
    // file.
    pHistory->m_crText = RGB(40, 50, 60);
    // The first argument chooses the direction: FALSE writes the layout, TRUE below reads it back.
    ASSERT_TRUE(m_pPane->SerializeToFile(FALSE, "Tables.gra", FALSE));
    for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
        delete (CGraph*)m_pPane->m_arGraphs[i];
    // The graphs are deleted first, as RemoveAll drops just the pointers. The pane must be empty
    // so that the two graphs counted later are the loaded ones.
    m_pPane->m_arGraphs.RemoveAll();
    m_recorder.m_dialogs.clear();
    ASSERT_TRUE(m_pPane->SerializeToFile(TRUE, "Tables.gra", TRUE));
    EXPECT_TRUE(m_recorder.m_dialogs.empty()) << "a layout load opens no font dialog";
    ASSERT_EQ(2, m_pPane->GetGraphCount());
    CTimePriVolTable* pDeals = DYNAMIC_DOWNCAST(CTimePriVolTable, m_pPane->GetGraph(0));
    ASSERT_NE(pDeals, nullptr);
    EXPECT_EQ(GRAPH_TIME_PRICE_VOLUME_TABLE, pDeals->m_wGraphType);
    EXPECT_EQ(1, pDeals->m_bReload) << "the first draw builds the store";
    CHistoryDataTable* pLoaded = DYNAMIC_DOWNCAST(CHistoryDataTable, m_pPane->GetGraph(1));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(RGB(40, 50, 60), pLoaded->m_crText);
}

// Live deals of the pane's goods: a row drawn below while the page has room,
// the closing deal with its marker, then nothing until the first deal of a new day.
TEST_F(PriceTablesTest, LiveDeals)
{
    UseGoods(50, 0); // futures of an exchange without a session-end check
    CTestDealTable* pTable = AddTable<CTestDealTable>();
    pTable->cache.records = {Tick(1709483400, 1000, 100, 40)};
    pTable->cache.nHeld = 1;
    CDrawingRecorder recorder;
    Record(pTable, recorder);
    ASSERT_EQ(1, pTable->GetRowCount());
    ASSERT_EQ(1, pTable->m_wShownRows);
    // The first four rows of this test must be drawn below one another without filling the page,
    // or the shown counts would follow the full-page rule.
    ASSERT_GT(pTable->m_wRowsPerPage, 3);
    CGoodsPriceItem& price = m_prices->m_item.m_PriceItem;
    // Plays one deal: the current tick moves into the previous price, volume and amount, then the
    // new tick takes its place. The table works out the row from that pair, so a tick must not be
    // replaced without this shift.
    auto Trade = [&](int nPrice, int nVolume, int nInterest, BYTE byFlags)
    {
        price.m_nLastPrices[0] = price.m_Tick.m_nPrice;
        price.m_nPrevVolume = price.m_Tick.m_nVolume;
        price.m_nPrevAmount = price.m_Tick.m_nAmount;
        price.m_Tick = Tick(price.m_Tick.m_time + 60, nPrice, nVolume, nInterest, byFlags);
        // Set again for each deal, because the table takes a notice as a deal by this code; with 6
        // it is refused below.
        m_prices->m_item.m_byChangeCode = PRICE_CHANGE_FULLTICK;
        return pTable->OnRealTimeData(13, nullptr, GOODS);
    };
    // The same tick as the one in the cache, so the first live deal is measured against the row
    // already shown.
    price.m_Tick = Tick(1709483400, 1000, 100, 40);
    EXPECT_TRUE(Trade(1010, 105, 43, 0));
    EXPECT_EQ(2, pTable->GetRowCount());
    EXPECT_EQ(2, pTable->m_wShownRows);
    EXPECT_EQ(-2, pTable->m_nFirstRow);
    TickRow row;
    ASSERT_TRUE(pTable->GetRow(1, &row));
    EXPECT_EQ(5u, row.dwVolume);
    // Volume 5 with interest 40 to 43 gives (5 + 3) / 2 = 4 opened. The direction is 2 because
    // 1010 is above 1000.
    EXPECT_EQ(4, row.nOpen);
    EXPECT_EQ(2, row.nDirection);

    m_prices->m_item.m_byChangeCode = 6; // not a deal
    EXPECT_FALSE(pTable->OnRealTimeData(13, nullptr, GOODS));
    EXPECT_FALSE(pTable->OnRealTimeData(13, nullptr, GOODS + 1));

    // A closing deal adds two rows at once, the deal and its marker, taking the count from 2 to 4.
    EXPECT_TRUE(Trade(1005, 110, 43, TICK_FLAG_CLOSED));
    EXPECT_EQ(4, pTable->GetRowCount()) << "the deal and its closing marker";
    EXPECT_EQ(4, pTable->m_wShownRows);
    EXPECT_FALSE(Trade(1005, 120, 43, 0)) << "the market is closed";
    EXPECT_EQ(4, pTable->GetRowCount());
    // The volume total falls from 120 to 30 because a new day counts from zero. The flag on this
    // tick is what lets deals in again after the close.
    EXPECT_TRUE(Trade(1020, 30, 50, TICK_FLAG_MERGE)) << "the first deal of a new day";
    EXPECT_EQ(5, pTable->GetRowCount());

    // A full page at the newest keeps two thirds of a page of the newest rows.
    pTable->m_wShownRows = pTable->m_wRowsPerPage;
    // The page is made full by hand, so the next deal meets the full-page rule without the many
    // deals needed to get there.
    pTable->m_nFirstRow = -(int)pTable->m_wRowsPerPage;
    EXPECT_TRUE(Trade(1021, 40, 52, 0));
    // Whole-number division: a page of 20 rows would keep 13. The rows left free let the next
    // deals be drawn below without moving the page.
    EXPECT_EQ(pTable->m_wRowsPerPage * 2 / 3, pTable->m_wShownRows);
    EXPECT_EQ(-(int)pTable->m_wShownRows, pTable->m_nFirstRow);
    EXPECT_TRUE(pTable->OnRealTimeData(80, nullptr, GOODS)) << "a market clear with an item";
}
