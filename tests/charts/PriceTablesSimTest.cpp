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
