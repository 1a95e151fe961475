// The chart pane's history replies against the information simulator: a reply
// held back until the pane shows other goods lands on the goods that asked for
// it (or is dropped with its entry), an overlay's reply on the overlay goods, a
// lost reply frees the entry that asked, an ordinary reply reaches the history
// file and repaints the pane; a goods change is one 'e'/2 registration.
#include "ChartTestSupport.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PaneFactory.h"

#include <string>
#include <vector>

using namespace charttest;
using namespace hisdatatest;

namespace
{
// Wednesday 16 December 2026, 10:00:30 Beijing time: in the day session.
const long long SIM_NOW = 1797386430;
const int PERIOD = 15;

class PaneHistorySim : public ChartFixture, protected HisDataScopes
{
protected:
    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<CNetRequestManager> m_pRequests;
    WORD m_wGoodsA = 0, m_wGoodsB = 0;
    CTestGraph* m_pGraph = nullptr;

    void SetUp() override
    {
        ChartFixture::SetUp();
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--now " + std::to_string(SIM_NOW) + " --seed 7");
        // Two futures goods of the simulator's tables.
        for (const CGoodsMainInfo& info : TakeSimTables(m_sim))
        {
            if (info.m_byStockFlag != 0 || !GpExchangeManager->IsFutures(info.m_byExchange))
                continue;
            if (m_wGoodsA == 0)
                m_wGoodsA = info.m_wGoodsId;
            else if (m_wGoodsB == 0)
                m_wGoodsB = info.m_wGoodsId;
        }
        ASSERT_NE(0, m_wGoodsB);
        m_pRequests.reset(new CNetRequestManager);
        GoOnline(m_sim, *m_pRequests, SIM_NOW, TRUE);
        m_pPane->m_nPeriod = PERIOD;
        m_pGraph = AddGraph(CRect(0, 400, 600, 0));
        ChangeGoods(m_wGoodsA);
    }
    void TearDown() override
    {
        // The pane goes before the cache and the request manager it uses.
        if (m_pFrame != nullptr && ::IsWindow(m_pPane->GetSafeHwnd()))
            m_pPane->DestroyWindow();
        GpKelvora = NULL;
        m_pRequests.reset();
        Release();
        WSACleanup();
        ChartFixture::TearDown();
    }

    CGraphDataMgr& Cache() { return **m_pCache; }
    void ChangeGoods(WORD wGoodsId)
    {
        ASSERT_EQ(1, m_pPane->SendMessage(WM_GRAPH_CHANGEGOODS, wGoodsId, 0));
        ASSERT_EQ(wGoodsId, m_pPane->m_wGoodsId);
    }
    // The pane asks the cache for the goods' newest records (as its charts do).
    void PaneAsks(WORD wGoodsId, int nCount)
    {
        const Answer answer = Ask(Cache(), wGoodsId, PERIOD, nCount, m_pPane);
        EXPECT_EQ(nullptr, answer.pData); // nothing held yet: the server is asked
    }
    bool WaitForResults()
    {
        return outsidetest::PumpUntil([&] { return m_pPane->GetPendingHisRequests().empty(); }, 10000);
    }
    long Count(const char* pszKind)
    {
        const std::string strAnswer = m_sim.Control(std::string("count ") + pszKind);
        return strAnswer.compare(0, 3, "OK ") == 0 ? atol(strAnswer.c_str() + 3) : -1;
    }
    std::wstring HistoryFile(WORD wGoodsId) { return HistoryFileOf(wGoodsId, L"15M.dat"); }
    std::vector<CPeriodRecord> FileBars(WORD wGoodsId)
    {
        return BarsOfFile(historytest::ReadWholeFileBytes(HistoryFile(wGoodsId)));
    }
    // The goods' newest records as the server gives them to a synchronous fetch.
    std::vector<CPeriodRecord> ServerBars(WORD wGoodsId, int nCount)
    {
        SwitchScope switches(FALSE, FALSE);
        CacheScope cache;
        ChartWnd chart(wGoodsId, PERIOD);
        const Answer answer = Ask(*cache, wGoodsId, PERIOD, nCount, &chart);
        return answer.pData != nullptr ? std::vector<CPeriodRecord>(answer.Bars(), answer.Bars() + answer.nCount)
                                       : std::vector<CPeriodRecord>();
    }
    // The bars end with the server's newest ones, time and close alike.
    static void ExpectEndsWith(const std::vector<CPeriodRecord>& bars, const std::vector<CPeriodRecord>& newest)
    {
        ASSERT_GE(bars.size(), newest.size());
        ASSERT_FALSE(newest.empty());
        const size_t nOffset = bars.size() - newest.size();
        for (size_t i = 0; i < newest.size(); i++)
        {
            ASSERT_EQ(bars[nOffset + i].m_time, newest[i].m_time) << i;
            ASSERT_EQ(bars[nOffset + i].m_nClose, newest[i].m_nClose) << i;
        }
    }
};
} // namespace

// Goods A asks, its reply is held back, the pane changes to B and B asks: A's
// bars land in A's entry and file, B's entry and file hold only B's bars.
TEST_F(PaneHistorySim, AReplyAfterAGoodsChangeLandsOnTheGoodsThatAskedForIt)
{
    CGraphData* pKeptA = Cache().AddData(m_wGoodsA, PERIOD); // another view of A keeps its entry
    ASSERT_NE(nullptr, pKeptA);
    ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 delay=600 normal"));
    PaneAsks(m_wGoodsA, 200);
    ASSERT_EQ(1u, m_pPane->GetPendingHisRequests().size());
    ChangeGoods(m_wGoodsB);
    PaneAsks(m_wGoodsB, 50);
    ASSERT_EQ(2u, m_pPane->GetPendingHisRequests().size());
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(2, Count("e 3"));

    const std::vector<CPeriodRecord> fileA = FileBars(m_wGoodsA), fileB = FileBars(m_wGoodsB);
    EXPECT_EQ(240u, fileA.size()); // 200 asked, 40 spare
    EXPECT_EQ(90u, fileB.size());
    CGraphData* pB = Cache().FindData(m_wGoodsB, PERIOD);
    ASSERT_NE(nullptr, pB);
    EXPECT_EQ(0, pB->m_bRequestOut);
    EXPECT_EQ(pKeptA, Cache().FindData(m_wGoodsA, PERIOD));
    EXPECT_EQ(0, pKeptA->m_bRequestOut);
    // The pane's goods answered from what arrived: B's newest bars as the server has them.
    const Answer answer = Ask(Cache(), m_wGoodsB, PERIOD, 50, m_pPane);
    ASSERT_NE(nullptr, answer.pData);
    const std::vector<CPeriodRecord> heldB(answer.Bars(), answer.Bars() + answer.nCount);
    const std::vector<CPeriodRecord> serverA = ServerBars(m_wGoodsA, 200), serverB = ServerBars(m_wGoodsB, 50);
    ExpectEndsWith(fileA, serverA);
    ExpectEndsWith(fileB, serverB);
    ExpectEndsWith(heldB, serverB);
    ASSERT_NE(serverA.back().m_nClose, serverB.back().m_nClose); // the two goods are told apart
    Cache().ReleaseData(m_wGoodsA, PERIOD);
}

// The same when nothing keeps A's entry: the goods change released it, so A's
// reply is dropped; B's file holds only B's bars.
TEST_F(PaneHistorySim, AReplyWhoseEntryWasReleasedIsDropped)
{
    ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 delay=600 normal"));
    PaneAsks(m_wGoodsA, 200);
    ChangeGoods(m_wGoodsB);
    EXPECT_EQ(nullptr, Cache().FindData(m_wGoodsA, PERIOD));
    PaneAsks(m_wGoodsB, 50);
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(2, Count("e 3"));
    EXPECT_FALSE(historytest::FileExists(HistoryFile(m_wGoodsA)));
    EXPECT_EQ(nullptr, Cache().FindData(m_wGoodsA, PERIOD));
    const std::vector<CPeriodRecord> fileB = FileBars(m_wGoodsB);
    EXPECT_EQ(90u, fileB.size());
    ExpectEndsWith(fileB, ServerBars(m_wGoodsB, 50));
}

// An overlay goods asks through the pane's window as well: each reply lands on
// its own goods, and each repaints the pane (both are shown).
TEST_F(PaneHistorySim, AnOverlaysReplyLandsOnTheOverlayGoods)
{
    ChangeGoods(m_wGoodsB);
    m_pPane->m_arOverlayGoods.Add(m_wGoodsA);
    CGraphData* pOverlay = Cache().AddData(m_wGoodsA, PERIOD);
    ASSERT_NE(nullptr, pOverlay);
    ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 delay=400 normal"));
    PaneAsks(m_wGoodsA, 200); // the overlay's request first, held back
    PaneAsks(m_wGoodsB, 50);
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(240u, FileBars(m_wGoodsA).size());
    EXPECT_EQ(90u, FileBars(m_wGoodsB).size());
    ExpectEndsWith(FileBars(m_wGoodsA), ServerBars(m_wGoodsA, 200));
    ExpectEndsWith(FileBars(m_wGoodsB), ServerBars(m_wGoodsB, 50));
    Cache().ReleaseData(m_wGoodsA, PERIOD);
}

// A lost reply ends the request of the goods that asked: A's entry may ask
// again at once, and B's request, still out, is not freed by it.
TEST_F(PaneHistorySim, ALostReplyFreesTheEntryThatAsked)
{
    CGraphData* pA = Cache().AddData(m_wGoodsA, PERIOD);
    // The newest rule is tried first: A's request is lost, B's held back.
    ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 delay=1500 normal"));
    ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 delay=300 lost"));
    PaneAsks(m_wGoodsA, 20);
    EXPECT_EQ(1, pA->m_bRequestOut);
    ChangeGoods(m_wGoodsB);
    PaneAsks(m_wGoodsB, 20);
    CGraphData* pB = Cache().FindData(m_wGoodsB, PERIOD);
    ASSERT_NE(nullptr, pB);
    // A's lost result comes first.
    ASSERT_TRUE(outsidetest::PumpUntil([&] { return m_pPane->GetPendingHisRequests().size() == 1; }, 10000));
    EXPECT_EQ(0, pA->m_bRequestOut);
    EXPECT_EQ(1, pB->m_bRequestOut);
    EXPECT_EQ(0, pA->m_wCount);
    EXPECT_FALSE(historytest::FileExists(HistoryFile(m_wGoodsA)));
    // A asks again: a new request goes out.
    const long nBefore = Count("e 3");
    PaneAsks(m_wGoodsA, 20);
    // The request reaches the server over its own connection, the count over
    // the control one: it is waited for there.
    EXPECT_TRUE(outsidetest::PumpUntil([&] { return Count("e 3") >= nBefore + 1; }, 5000));
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(nBefore + 1, Count("e 3")) << "one request, not more";
    EXPECT_EQ(0, pB->m_bRequestOut);
    EXPECT_EQ(60u, FileBars(m_wGoodsB).size());
    EXPECT_EQ(60u, FileBars(m_wGoodsA).size());
    Cache().ReleaseData(m_wGoodsA, PERIOD);
}

// Without a rule the reply reaches the history file and repaints the pane.
TEST_F(PaneHistorySim, AnOrdinaryReplyReachesTheFileAndRepaints)
{
    ShowOnTopWithFocus();
    outsidetest::PumpUntil([&] { return !::GetUpdateRect(m_pPane->m_hWnd, NULL, FALSE); }, 2000);
    const int nDraws = m_pGraph->m_nBodyDraws;
    PaneAsks(m_wGoodsA, 50);
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(90u, FileBars(m_wGoodsA).size());
    EXPECT_TRUE(outsidetest::PumpUntil([&] { return m_pGraph->m_nBodyDraws > nDraws; }, 5000));
    // A reply for goods the pane does not show stores without repainting.
    CGraphData* pOther = Cache().AddData(m_wGoodsB, PERIOD);
    ASSERT_NE(nullptr, pOther);
    outsidetest::PumpUntil([&] { return !::GetUpdateRect(m_pPane->m_hWnd, NULL, FALSE); }, 2000);
    const int nDrawsBefore = m_pGraph->m_nBodyDraws;
    PaneAsks(m_wGoodsB, 50);
    ASSERT_TRUE(WaitForResults());
    EXPECT_EQ(90u, FileBars(m_wGoodsB).size());
    EXPECT_FALSE(::GetUpdateRect(m_pPane->m_hWnd, NULL, FALSE));
    EXPECT_EQ(nDrawsBefore, m_pGraph->m_nBodyDraws);
    Cache().ReleaseData(m_wGoodsB, PERIOD);
}

// A goods change is one 'e'/2 as the server receives it: the old goods
// released, the new one registered. A refused one has given the old goods up
// all the same (going back registers it afresh), and only once: another
// holder of the goods keeps it.
TEST_F(PaneHistorySim, AGoodsChangeIsOneRegistrationAndARefusedOneReleasesOnce)
{
    auto U16 = [](unsigned n) { return outsidetest::Hex(&n, 2); };
    const long nStart = Count("e 2");
    ChangeGoods(m_wGoodsB);
    EXPECT_EQ(nStart + 1, Count("e 2"));
    const std::string strLast = m_sim.Control("last e 2");
    // Release count and goods, then register count and goods.
    EXPECT_EQ("OK 6502" + U16(1) + U16(m_wGoodsA) + U16(1) + U16(m_wGoodsB), strLast.substr(0, 7 + 16)) << strLast;

    ASSERT_EQ("OK", m_sim.Control("on e 2 times=1 lost"));
    ChangeGoods(m_wGoodsA); // refused: B given up all the same
    EXPECT_EQ(nStart + 2, Count("e 2"));
    ChangeGoods(m_wGoodsB); // B is registered afresh
    EXPECT_EQ(nStart + 3, Count("e 2"));
    const std::string strAgain = m_sim.Control("last e 2");
    EXPECT_EQ("OK 6502" + U16(0) + U16(1) + U16(m_wGoodsB), strAgain.substr(0, 7 + 12)) << strAgain;

    // Another view holds B too: a refused change gives up only the pane's registration.
    CWordArray none, holdB;
    holdB.Add(m_wGoodsB);
    ASSERT_EQ(1, GpGoodsPriceManager->DeleteAddGoods(NULL, none, holdB, FALSE, 1));
    EXPECT_EQ(nStart + 3, Count("e 2")); // a held goods only counts
    ASSERT_EQ("OK", m_sim.Control("on e 2 times=1 lost"));
    ChangeGoods(m_wGoodsA);
    EXPECT_EQ(nStart + 4, Count("e 2"));
    ChangeGoods(m_wGoodsB); // still held by the other view: nothing to send
    EXPECT_EQ(nStart + 4, Count("e 2"));
}
