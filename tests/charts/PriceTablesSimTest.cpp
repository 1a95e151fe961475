// The time price/volume and history tables against InfoSim with the history
// fetched asynchronously: the deal table fills at its first draw (ticks come
// by a waiting request), the history table once its reply has arrived and
// the pane has repainted for it.
#include "ChartTestSupport.h"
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

    void SetUp() override
    {
        ChartFixture::SetUp();
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--now " + std::to_string(SIM_NOW) + " --seed 7");
        ASSERT_FALSE(TakeSimTables(m_sim).empty());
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
