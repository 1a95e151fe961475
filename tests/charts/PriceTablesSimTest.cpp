// The time price/volume and history tables against InfoSim with the history
// fetched asynchronously: the deal table fills at its first draw (ticks come
// by a waiting request), the history table once its reply has arrived and
// the pane has repainted for it.
#include "ChartTestSupport.h"
#include "FormPriTable.h"
#include "PriTableTestSupport.h"
#include "FormatHelpers.h"
#include "PriTableLayout.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "TimePriVolTable.h"
#include "MulAskBidPriVolTable.h"
#include "PriVolTable.h"
#include "QuoteGridCtrl.h"
#include "GraphDataMgr.h"

#include <algorithm>

using namespace charttest;
using namespace hisdatatest;

namespace
{
// Wednesday 16 December 2026, 10:00:30 Beijing time.
const long long SIM_NOW = 1797386430;

class PriceTablesSim : public ChartFixture, protected HisDataScopes
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<CNetRequestManager> m_pRequests;
    WORD m_wStock = 0;
    WORD m_wFutures = 0;

    void SetUp() override
    {
        ChartFixture::SetUp();
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--now " + std::to_string(SIM_NOW) + " --seed 7");
        const std::vector<CGoodsMainInfo> goods = TakeSimTables(m_sim);
        ASSERT_FALSE(goods.empty());
        for (const CGoodsMainInfo& info : goods)
            if (m_wFutures == 0 && info.m_byStockFlag == 0 && GpExchangeManager->IsFutures(info.m_byExchange))
                m_wFutures = info.m_wGoodsId;
        ASSERT_NE(0, m_wFutures);
        const std::string strFound = m_sim.Control("find 600000");
        ASSERT_EQ(strFound.compare(0, 3, "OK "), 0) << strFound;
        m_wStock = (WORD)atoi(strFound.c_str() + 3);

        m_pPrices.reset(new TestPriceManager);
        CGoodsPriceExItem& item = m_pPrices->Item(m_wStock);
        item.m_PriceItem.m_byDecimals = 2;
        item.m_PriceItem.m_byPriceUnit = 10;
        ASSERT_NE(item.m_pGoods, nullptr);
        m_pMode.reset(new historytest::AppModeScope(APPMODE_ONLINE));
        m_pClock.reset(new ClockScope(CTime(__time64_t(SIM_NOW))));
        m_pSwitches.reset(new SwitchScope(TRUE, TRUE)); // [TransferModel] Graph "ASYNC"
        m_pCache.reset(new CacheScope);
        m_pRequests.reset(new CNetRequestManager);
        m_pRequests->SetServerPara("127.0.0.1", m_sim.Port(), m_sim.PushPort());
        const std::string strUserDir = m_pScope->Dir().Path() + "\\";
        m_pRequests->SetPath(strUserDir.c_str(), (strUserDir + "Data\\Quovex.ini").c_str());
        GpKelvora = m_pRequests.get();
        m_pPane->m_wGoodsId = m_wStock;
        // As the pane's graph-type switch puts a table in: period 0.
        m_pPane->m_nPeriod = 0;
    }
    void TearDown() override
    {
        for (INT_PTR i = 0; i < m_pPane->m_arGraphs.GetSize(); i++)
            delete (CGraph*)m_pPane->m_arGraphs[i];
        m_pPane->m_arGraphs.RemoveAll();
        GpKelvora = NULL;
        m_pRequests.reset();
        Release();
        WSACleanup();
        ChartFixture::TearDown();
    }
    // The goods' price record as the server has it now, applied as a deal.
    void TakeQuote(WORD wGoodsId)
    {
        ASSERT_NO_FATAL_FAILURE(TakeSimQuote(m_sim, *m_pPrices, wGoodsId));
        m_pPrices->Item(wGoodsId).m_byChangeCode = PRICE_CHANGE_FULLTICK;
    }
    template <class Table> Table* PutTable()
    {
        Table* pTable = new Table(CRect(0, kClientHeight, kClientWidth, 0), m_pPane);
        pTable->SetShowPeriodTitle(FALSE);
        m_pPane->m_arGraphs.Add(pTable);
        return pTable;
    }
};
} // namespace

TEST_F(PriceTablesSim, DealTableFillsAtItsFirstDraw)
{
    CTimePriVolTable* pTable = PutTable<CTimePriVolTable>();
    m_pFrame->ShowWindow(SW_SHOW);
    m_pPane->Invalidate(TRUE);
    m_pPane->UpdateWindow();
    EXPECT_GT(pTable->GetRowCount(), 0) << m_sim.Control("count e 3");
    EXPECT_GT(pTable->m_wShownRows, 0);
    EXPECT_EQ(7, pTable->m_wColumnCount) << "a stock's columns";
    TickRow row;
    ASSERT_TRUE(pTable->GetRow(pTable->GetRowCount() - 1, &row));
    EXPECT_GT(row.m_nPrice, 0);
}

TEST_F(PriceTablesSim, HistoryTableFillsOnceItsReplyArrives)
{
    CHistoryDataTable* pTable = PutTable<CHistoryDataTable>();
    ASSERT_EQ(1, pTable->GetPeriod());
    m_pFrame->ShowWindow(SW_SHOW);
    m_pPane->Invalidate(TRUE);
    m_pPane->UpdateWindow();
    // The reply comes as a message to the pane, which repaints for it.
    const DWORD dwEnd = ::GetTickCount() + 5000;
    while (pTable->m_wShownRows == 0 && ::GetTickCount() < dwEnd)
        testsupport::PumpFor(20);
    EXPECT_GT(pTable->m_wShownRows, 0) << m_sim.Control("count e 3");
    EXPECT_TRUE(m_pPane->GetPendingHisRequests().empty());
}

// Pushed trades reach the deal table through the pane as the page hands them
// over: one row each, a full page cut to two thirds, then rows drawn below;
// for a stock and a futures goods.
TEST_F(PriceTablesSim, DealTablesFollowPushedTrades)
{
    m_pFrame->ShowWindow(SW_SHOW);
    for (WORD wGoods : {m_wStock, m_wFutures})
    {
        SCOPED_TRACE(wGoods);
        m_pPane->m_wGoodsId = wGoods;
        ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
        CTimePriVolTable* pTable = PutTable<CTimePriVolTable>();
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
        const int nRows = pTable->GetRowCount();
        ASSERT_GT(nRows, 0);
        // A full page at the newest: the first deal keeps two thirds of a page, the next ones are drawn below.
        ASSERT_EQ(pTable->m_wRowsPerPage, pTable->m_wShownRows);
        const int nShown = pTable->m_wRowsPerPage * 2 / 3 + 4;
        ASSERT_LE(nShown, pTable->m_wRowsPerPage);
        int nAdded = 0;
        for (int k = 0; k < 5; k++)
        {
            const std::string strAnswer = m_sim.Control("trade * " + std::to_string(wGoods) + " 1 20");
            ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
            const CGoodsPriceItem before = m_pPrices->Item(wGoods).m_PriceItem;
            ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
            const CGoodsPriceItem& after = m_pPrices->Item(wGoods).m_PriceItem;
            if ((DWORD)after.m_Tick.m_nVolume > (DWORD)before.m_Tick.m_nVolume)
                ++nAdded;
            GpGraphDataMgr->MergeRealTimeData(10, 13, wGoods, -1);
            m_pPane->m_bMouseReady = 1;
            m_pPane->OnReceive(13, &wGoods);
        }
        EXPECT_GT(nAdded, 0);
        EXPECT_EQ(nRows + 5, pTable->GetRowCount()) << "a row per deal (volume 0 rows too)";
        EXPECT_EQ(nShown, pTable->m_wShownRows);
        EXPECT_EQ(-(int)pTable->m_wShownRows, pTable->m_nFirstRow) << "the page still ends at the newest row";
        TickRow row;
        ASSERT_TRUE(pTable->GetRow(pTable->GetRowCount() - 1, &row));
        EXPECT_EQ(m_pPrices->Item(wGoods).m_PriceItem.m_Tick.m_nPrice, row.m_nPrice);
        m_pPane->m_arGraphs.RemoveAll();
        delete pTable;
    }
}

// The formatted table (type 100) on a stock and a futures goods: its user
// layout read at the first draw, then every pushed trade refills its cells.
TEST_F(PriceTablesSim, FormattedTableFollowsPushedTrades)
{
    m_pFrame->ShowWindow(SW_SHOW);
    for (WORD wGoods : {m_wStock, m_wFutures})
    {
        SCOPED_TRACE(wGoods);
        m_pPane->m_wGoodsId = wGoods;
        ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
        CGoodsPriceExItem& item = m_pPrices->Item(wGoods);
        ASSERT_NE(nullptr, item.m_pGoods);
        // Last price and total volume, as label/value pairs.
        PriTableLayout layout;
        memset(&layout, 0, sizeof(layout));
        layout.nRows = 1;
        layout.nColumns = 4;
        const int ids[2] = {26, 27};
        const char* pszLabels[2] = {"最新价", "总  量"};
        for (int i = 0; i < 2; i++)
            for (int k = 0; k < 2; k++)
            {
                PriTableCell& cell = layout.cells[i * 2 + k];
                cell.nColumn = i * 2 + k;
                cell.nTitleId = ids[i];
                cell.bValue = k;
                strcpy(cell.szLabel, pszLabels[i]);
            }
        const CString strPath = Gf_GetPriTableLayoutPath(item.m_pGoods, FALSE);
        const std::string strFolder = std::string((LPCTSTR)strPath, strPath.ReverseFind('\\'));
        ::CreateDirectoryA(strFolder.substr(0, strFolder.rfind('\\')).c_str(), NULL);
        ::CreateDirectoryA(strFolder.c_str(), NULL);
        const std::vector<unsigned char> bytes = pritabletest::FileBytes(pritabletest::SpecOf(layout));
        ASSERT_TRUE(testsupport::WriteWholeFile((LPCTSTR)strPath, std::string(bytes.begin(), bytes.end())));

        CFormPriTable* pTable = PutTable<CFormPriTable>();
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
        ASSERT_NE(nullptr, pTable->GetGrid());
        ASSERT_FALSE(pTable->HasNoLayout());
        CFormPriTableGrid* pGrid = pTable->GetGrid();
        const CGoodsPriceItem& price = item.m_PriceItem;
        EXPECT_STREQ("最新价", (LPCTSTR)pGrid->GetItemText(0, 0));
        EXPECT_STREQ((LPCTSTR)Gf_ScaledIntToString(price.m_Tick.m_nPrice, price.m_byDecimals, price.m_byPriceUnit),
                     (LPCTSTR)pGrid->GetItemText(0, 1));
        for (int k = 0; k < 3; k++)
        {
            const std::string strAnswer = m_sim.Control("trade * " + std::to_string(wGoods) + " 1 20");
            ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
            ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
            m_pPane->m_bMouseReady = 1;
            m_pPane->OnReceive(13, &wGoods);
            EXPECT_STREQ(std::to_string(price.m_Tick.m_nVolume).c_str(), (LPCTSTR)pGrid->GetItemText(0, 3));
            EXPECT_STREQ(
                (LPCTSTR)Gf_ScaledIntToString(price.m_Tick.m_nPrice, price.m_byDecimals, price.m_byPriceUnit),
                (LPCTSTR)pGrid->GetItemText(0, 1));
        }
        EXPECT_TRUE(m_recorder.m_boxes.empty());
        m_pPane->m_arGraphs.RemoveAll();
        delete pTable;
    }
}

namespace
{
// An exchange mask of a market clear with one exchange's bit.
std::vector<BYTE> ExchangeMask(int nExchange)
{
    std::vector<BYTE> mask(8, 0);
    mask[nExchange / 8] = BYTE(1 << (nExchange % 8));
    return mask;
}
} // namespace

// The bid/ask queue (type 138) on a stock and a futures goods: the day's ticks
// from the server at the first draw, each pushed trade a new entry holding the
// three levels a side the server's tick carries, a change of the best level
// between trades written into the newest entry, a clear of another exchange
// changing nothing and one of the goods' own reloading the queue.
TEST_F(PriceTablesSim, QueueFollowsPushedTradesLevelsAndClears)
{
    m_pFrame->ShowWindow(SW_SHOW);
    for (WORD wGoods : {m_wStock, m_wFutures})
    {
        SCOPED_TRACE(wGoods);
        m_pPane->m_wGoodsId = wGoods;
        ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
        CMulAskBidPriVolTable* pQueue = PutTable<CMulAskBidPriVolTable>();
        m_pPane->Invalidate(TRUE);
        m_pPane->UpdateWindow();
        CQuoteGridCtrl* pGrid = pQueue->GetGrid();
        ASSERT_NE(nullptr, pGrid);
        const int nLoaded = pQueue->m_nCount;
        ASSERT_GT(nLoaded, 0) << "the day's ticks";

        for (int k = 0; k < 3; k++)
        {
            const std::string strAnswer = m_sim.Control("trade * " + std::to_string(wGoods) + " 1 20");
            ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
            ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
            GpGraphDataMgr->MergeRealTimeData(10, 13, wGoods, -1);
            m_pPane->m_bMouseReady = 1;
            m_pPane->OnReceive(13, &wGoods);
            ASSERT_EQ(nLoaded + k + 1, pQueue->m_nCount);
            EXPECT_EQ(pQueue->m_nCount - 1, pQueue->m_nCurrent) << "the newest entry is followed";
        }
        // The newest entry holds the tick's three levels a side, shown best first.
        const CTickRecord& tick = m_pPrices->Item(wGoods).m_PriceItem.m_Tick;
        const CQueueEntry* pNewest = pQueue->GetEntry(pQueue->m_nCount - 1);
        ASSERT_GE(pNewest->GetAskCount(), 3);
        ASSERT_GE(pNewest->GetBidCount(), 3);
        for (int i = 0; i < 3; i++)
        {
            EXPECT_EQ(tick.m_nAskPrice[i], pNewest->GetAsk(i)->nPrice) << i;
            EXPECT_EQ(tick.m_nAskVolume[i], pNewest->GetAsk(i)->nVolume) << i;
            EXPECT_EQ(tick.m_nBidPrice[i], pNewest->GetBid(i)->nPrice) << i;
            EXPECT_EQ(tick.m_nBidVolume[i], pNewest->GetBid(i)->nVolume) << i;
        }
        const CGoodsPriceItem& price = m_pPrices->Item(wGoods).m_PriceItem;
        EXPECT_STREQ((LPCTSTR)Gf_ScaledIntToString(tick.m_nAskPrice[0], price.m_byDecimals, price.m_byPriceUnit),
                     (LPCTSTR)pGrid->GetItemText(1, 1));
        EXPECT_STREQ(std::to_string(tick.m_nAskVolume[0]).c_str(), (LPCTSTR)pGrid->GetItemText(1, 2));

        // The best level changes between trades: ask and bid volume of level 1.
        const std::string strLevels = m_sim.Control("push-levels * " + std::to_string(wGoods));
        ASSERT_EQ(0, strLevels.compare(0, 3, "OK ")) << strLevels;
        ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
        m_pPrices->Item(wGoods).m_byLevel = 0;
        m_pPane->OnReceive(9, &wGoods);
        m_pPane->OnReceive(11, &wGoods);
        EXPECT_EQ(price.m_nAskVolume[0], pNewest->GetAsk(0)->nVolume);
        EXPECT_EQ(price.m_nBidVolume[0], pNewest->GetBid(0)->nVolume);
        EXPECT_STREQ(std::to_string(price.m_nAskVolume[0]).c_str(), (LPCTSTR)pGrid->GetItemText(1, 2));
        EXPECT_STREQ(std::to_string(price.m_nBidVolume[0]).c_str(), (LPCTSTR)pGrid->GetItemText(1, 4));

        // Clears: another exchange's changes nothing; the goods' own reloads the day.
        const BYTE byExchange = m_pPrices->Item(wGoods).m_pGoods->m_byExchange;
        const int nBefore = pQueue->m_nCount;
        std::vector<BYTE> other = ExchangeMask(byExchange == 13 ? 12 : 13), own = ExchangeMask(byExchange);
        m_pPane->OnReceive(80, other.data());
        EXPECT_EQ(nBefore, pQueue->m_nCount);
        m_pPane->OnReceive(80, own.data());
        EXPECT_GT(pQueue->m_nCount, 0);
        EXPECT_EQ(pQueue->m_nCount - 1, pQueue->m_nCurrent);
        EXPECT_TRUE(m_recorder.m_boxes.empty());
        m_pPane->m_arGraphs.RemoveAll();
        delete pQueue;
    }
}

// The price/volume table (102) and graph (103) on a stock and a futures goods:
// the day's volume per price from the server's ticks, each pushed trade adding
// its volume at its price (the closing and a skipped trade too: live deals are
// all counted), a trade flagged the first of a day starting the graph's list again.
TEST_F(PriceTablesSim, PriceVolumeTablesFollowPushedTrades)
{
    m_pFrame->ShowWindow(SW_SHOW);
    for (int nType : {102, 103})
        for (WORD wGoods : {m_wStock, m_wFutures})
        {
            SCOPED_TRACE(std::to_string(nType) + " " + std::to_string(wGoods));
            m_pPane->m_wGoodsId = wGoods;
            ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
            CGraph* pGraph = nType == 102 ? (CGraph*)PutTable<CPriVolTable>() : (CGraph*)PutTable<CPriVolGraph>();
            const CPriceVolumeList& list =
                nType == 102 ? ((CPriVolTable*)pGraph)->m_list : ((CPriVolGraph*)pGraph)->m_list;
            m_pPane->Invalidate(TRUE);
            m_pPane->UpdateWindow();
            ASSERT_GT(list.GetCount(), 0) << "the day's ticks";
            auto total = [&list]()
            {
                long long n = 0;
                for (int i = 0; i < list.GetCount(); i++)
                    n += list.GetAt(i).dwVolume;
                return n;
            };
            auto push = [&](const std::string& strCommand)
            {
                const std::string strAnswer = m_sim.Control(strCommand);
                ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
                ASSERT_NO_FATAL_FAILURE(TakeQuote(wGoods));
                GpGraphDataMgr->MergeRealTimeData(10, 13, wGoods, -1);
                m_pPane->m_bMouseReady = 1;
                m_pPane->OnReceive(13, &wGoods);
            };
            const CGoodsPriceItem& price = m_pPrices->Item(wGoods).m_PriceItem;
            auto traded = [&price]() { return (long long)((DWORD)price.m_Tick.m_nVolume - (DWORD)price.m_nPrevVolume); };
            // Ordinary trades, then the closing and a skipped one: each a live deal
            // whose volume joins its price.
            for (const char* pszCommand : {"trade * %d 1 20", "trade * %d 1 20", "push-trade * %d close",
                                           "push-trade * %d skip"})
            {
                SCOPED_TRACE(pszCommand);
                char szCommand[64];
                snprintf(szCommand, sizeof(szCommand), pszCommand, (int)wGoods);
                const long long nTotal = total();
                ASSERT_NO_FATAL_FAILURE(push(szCommand));
                EXPECT_EQ(nTotal + traded(), total());
                bool bFound = false;
                for (int i = 0; i < list.GetCount(); i++)
                    bFound = bFound || list.GetAt(i).nPrice == price.m_Tick.m_nPrice;
                EXPECT_TRUE(bFound);
                for (int i = 1; i < list.GetCount(); i++)
                    EXPECT_GT(list.GetAt(i - 1).nPrice, list.GetAt(i).nPrice) << "highest first";
            }
            // The first trade of a day: the graph starts its list again with that
            // trade alone; the table adds it (its day starts again at the market clear).
            const long long nTotal = total();
            ASSERT_NO_FATAL_FAILURE(push("push-trade * " + std::to_string(wGoods) + " first"));
            ASSERT_NE(0, price.m_Tick.m_byFlags & TICK_FLAG_MERGE);
            if (nType == 103)
            {
                ASSERT_EQ(1, list.GetCount());
                EXPECT_EQ(price.m_Tick.m_nPrice, list.GetAt(0).nPrice);
                EXPECT_EQ(traded(), (long long)list.GetAt(0).dwVolume);
            }
            else
                EXPECT_EQ(nTotal + traded(), total());
            EXPECT_TRUE(m_recorder.m_boxes.empty());
            m_pPane->m_arGraphs.RemoveAll();
            delete pGraph;
        }
}
