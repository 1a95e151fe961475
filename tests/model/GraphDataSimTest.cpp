// The history cache against the information-server simulator: synchronous and
// asynchronous fetches (the request blocks byte for byte), a repeated fetch
// answered by the file, a time range older than the file topped up from the
// server, malformed replies that change nothing, and the live
// merge: an entry kept up to date by trades equals the same bars fetched
// afresh afterwards.
#include "HisDataTestSupport.h"
#include "File.h"
#include "FileException.h"
#include "JxHollivar.h"
#include "NetRequestManager.h"
#include "Mutation.h"
#include "OutsideTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace historytest;
using namespace hisdatatest;

namespace
{
// Wednesday 16 December 2026, 10:00:30 Beijing time: in the day session.
const long long SIM_NOW = 1797386430;

std::string U16Hex(unsigned n)
{
    return outsidetest::Hex(&n, 2);
}
std::string U32Hex(DWORD n)
{
    return outsidetest::Hex(&n, 4);
}

class GraphDataSimTest : public ::testing::Test, protected HisDataScopes
{
protected:
    void SetUp() override
    {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        m_sim.Start("--now " + std::to_string(SIM_NOW) + " --seed 7");
        // The simulator's master tables.
        const std::vector<CGoodsMainInfo> goods = TakeSimTables(m_sim);
        ASSERT_FALSE(goods.empty());
        for (const CGoodsMainInfo& info : goods)
        {
            if (m_wFutures == 0 && info.m_byStockFlag == 0 && GpExchangeManager->IsFutures(info.m_byExchange))
                m_wFutures = info.m_wGoodsId;
            if (m_wStock == 0 && info.m_byStockFlag != 0 && info.m_byKind != 0)
                m_wStock = info.m_wGoodsId;
        }
        ASSERT_NE(0, m_wFutures);
        ASSERT_NE(0, m_wStock);

        m_pPrices.reset(new TestPriceManager);
        m_pMode.reset(new AppModeScope(APPMODE_ONLINE));
        m_pClock.reset(new ClockScope(CTime(__time64_t(SIM_NOW))));
        m_pRequests.reset(new CNetRequestManager);
        m_pRequests->SetServerPara("127.0.0.1", m_sim.Port(), m_sim.PushPort());
        const std::string strUserDir = m_pScope->Dir().Path() + "\\";
        m_pRequests->SetPath(strUserDir.c_str(), (strUserDir + "Data\\Quovex.ini").c_str());
        GpKelvora = m_pRequests.get();
    }
    void TearDown() override
    {
        GpKelvora = NULL;
        m_pRequests.reset();
        Release();
        WSACleanup();
    }

    long Requests()
    {
        const std::string strAnswer = m_sim.Control("count e 3");
        return strAnswer.compare(0, 3, "OK ") == 0 ? atol(strAnswer.c_str() + 3) : -1;
    }
    std::wstring MinuteFile(WORD wGoodsId, const wchar_t* pszSuffix) { return HistoryFileOf(wGoodsId, pszSuffix); }
    // The goods' live item as the simulator has it now.
    void TakeQuote(WORD wGoodsId) { TakeSimQuote(m_sim, *m_pPrices, wGoodsId); }

    outsidetest::InfoSimulator m_sim;
    std::unique_ptr<CNetRequestManager> m_pRequests;
    WORD m_wFutures = 0;
    WORD m_wStock = 0;
};

TEST_F(GraphDataSimTest, SynchronousFetchThenTheFileAnswers)
{
    SwitchScope switches(TRUE, FALSE);
    const WORD wGoods = m_wFutures;
    std::vector<CPeriodRecord> fetched;
    {
        CacheScope cache;
        ChartWnd chart(wGoods, 5);
        const Answer answer = Ask(*cache, wGoods, 5, 100, &chart);
        ASSERT_NE(nullptr, answer.pData);
        ASSERT_EQ(100, answer.nCount);
        fetched.assign(answer.Bars(), answer.Bars() + answer.nCount);
        // The request: 'e'/3, 0xFFFF, goods, base period 1, newest position,
        // (100 + 40) * 5 one-minute records.
        EXPECT_EQ("OK 6503FFFF" + U16Hex(wGoods) + U32Hex(1) + U32Hex(DWORD(-1)) + U16Hex(700),
                  m_sim.Control("last e 3"));
        EXPECT_EQ(1, Requests());
        // The base file holds what came.
        EXPECT_EQ(700u, BarsOfFile(ReadWholeFileBytes(MinuteFile(wGoods, L"M.dat"))).size());
        // Bars rise in time and end at the simulator's current minute.
        for (size_t i = 1; i < fetched.size(); ++i)
            ASSERT_LT(fetched[i - 1].m_time, fetched[i].m_time);
        EXPECT_EQ(T(2026, 12, 16, 10, 0), fetched.back().m_time);
    }
    // A new cache asks again: the file answers, the server is not asked.
    {
        CacheScope cache;
        ChartWnd chart(wGoods, 5);
        const Answer answer = Ask(*cache, wGoods, 5, 100, &chart);
        ASSERT_NE(nullptr, answer.pData);
        ASSERT_EQ(100, answer.nCount);
        EXPECT_EQ(0, memcmp(fetched.data(), answer.pData, fetched.size() * sizeof(CPeriodRecord)));
        EXPECT_EQ(1, Requests());
    }
}

// Asynchronously the request goes out with the window and period, the reply
// comes back to the chart window, is stored to the file, and the next request
// reads it: the same bars as a synchronous fetch.
TEST_F(GraphDataSimTest, AsynchronousFetchStoresTheReply)
{
    const WORD wGoods = m_wStock;
    std::vector<CPeriodRecord> asyncBars;
    {
        SwitchScope switches(TRUE, TRUE);
        CacheScope cache;
        ChartWnd chart(wGoods, 15);
        const Answer pending = Ask(*cache, wGoods, 15, 50, &chart);
        EXPECT_EQ(nullptr, pending.pData);
        EXPECT_EQ(0, pending.nCount);
        ASSERT_TRUE(outsidetest::PumpUntil([&] { return chart.m_nResults > 0; }, 10000));
        EXPECT_EQ(1, chart.m_nStored);
        EXPECT_EQ("OK 6503FFFF" + U16Hex(wGoods) + U32Hex(15) + U32Hex(DWORD(-1)) + U16Hex(90) +
                      U32Hex(DWORD(UINT_PTR(chart.GetSafeHwnd()))) + U32Hex(15),
                  m_sim.Control("last e 3"));
        EXPECT_TRUE(FileExists(MinuteFile(wGoods, L"15M.dat")));
        const Answer answer = Ask(*cache, wGoods, 15, 50, &chart);
        ASSERT_NE(nullptr, answer.pData);
        ASSERT_EQ(50, answer.nCount);
        asyncBars.assign(answer.Bars(), answer.Bars() + answer.nCount);
        EXPECT_EQ(1, Requests());
    }
    // Synchronously, with the file dropped first, the server gives the same.
    SwitchScope switches(FALSE, FALSE);
    CacheScope cache;
    ChartWnd chart(wGoods, 15);
    const Answer answer = Ask(*cache, wGoods, 15, 50, &chart);
    const CPeriodRecord* pBars = answer.Bars();
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(50, answer.nCount);
    EXPECT_EQ(2, Requests());
    for (int i = 0; i < answer.nCount; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(asyncBars[i].m_time, pBars[i].m_time);
        EXPECT_EQ(asyncBars[i].m_nClose, pBars[i].m_nClose);
        EXPECT_EQ(asyncBars[i].m_nVolume, pBars[i].m_nVolume);
    }
}

// A time range older than the base file holds: the entry asks the server for
// the older records, stores them in the file and answers the range from it;
// the same range asked again is answered without the server.
TEST_F(GraphDataSimTest, TimeRangeOlderThanTheFileIsToppedUpFromTheServer)
{
    SwitchScope switches(TRUE, FALSE);
    const WORD wGoods = m_wFutures;
    CacheScope cache;
    ChartWnd chart(wGoods, 15);
    ASSERT_NE(nullptr, Ask(*cache, wGoods, 15, 20, &chart).pData);
    const std::wstring strFile = MinuteFile(wGoods, L"15M.dat");
    const std::vector<CPeriodRecord> before = BarsOfFile(ReadWholeFileBytes(strFile));
    ASSERT_EQ(60u, before.size());
    const long nRequestsBefore = Requests();

    // Wednesday 2 December, two weeks back: the morning until 11:00.
    const CTime timeFrom = Beijing(2026, 12, 2, 9, 0);
    const CTime timeTo = Beijing(2026, 12, 2, 11, 0);
    ASSERT_LT(timeTo.GetTime32(), before.front().m_time);
    int nCount = 30;
    const CPeriodRecord* pBars =
        static_cast<const CPeriodRecord*>(cache->GetTimeRangeDataEx(wGoods, 15, timeFrom, timeTo, &nCount, &chart));
    EXPECT_GT(Requests(), nRequestsBefore);

    // The file reaches back past the range now and holds what was there.
    const std::vector<CPeriodRecord> after = BarsOfFile(ReadWholeFileBytes(strFile));
    ASSERT_LE(after.front().m_time, timeFrom.GetTime32());
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(
        0, memcmp(before.data(), after.data() + (after.size() - before.size()), before.size() * sizeof(CPeriodRecord)));
    std::vector<CPeriodRecord> expected;
    for (const CPeriodRecord& bar : after)
    {
        if (bar.m_time >= timeFrom.GetTime32() && bar.m_time < timeTo.GetTime32())
            expected.push_back(bar);
    }
    ASSERT_FALSE(expected.empty());
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(int(expected.size()), nCount);
    EXPECT_EQ(0, memcmp(expected.data(), pBars, expected.size() * sizeof(CPeriodRecord)));

    const long nRequestsAfter = Requests();
    nCount = 30;
    pBars = static_cast<const CPeriodRecord*>(cache->GetTimeRangeDataEx(wGoods, 15, timeFrom, timeTo, &nCount, &chart));
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(int(expected.size()), nCount);
    EXPECT_EQ(0, memcmp(expected.data(), pBars, expected.size() * sizeof(CPeriodRecord)));
    EXPECT_EQ(nRequestsAfter, Requests());
}

// Replies that lie about their records, are empty or of another kind change
// nothing: no file, no records, and the entry still asks the server next time.
TEST_F(GraphDataSimTest, MalformedRepliesChangeNothing)
{
    SwitchScope switches(TRUE, FALSE);
    const WORD wGoods = m_wFutures;
    const std::string strRecord = U32Hex(DWORD(T(2026, 12, 15, 0, 0))) + U32Hex(100) + U32Hex(110) + U32Hex(90) +
                                  U32Hex(105) + U32Hex(1000) + U32Hex(2000) + U32Hex(3) + "00000000";
    const std::string strHead = U16Hex(wGoods) + U16Hex(1440) + U32Hex(DWORD(-1));
    const struct
    {
        const char* pszName;
        std::string strRule;
    } cases[] = {
        {"count larger than the payload", "on e 3 times=1 body " + strHead + U16Hex(3) + strRecord + strRecord},
        {"position 0", "on e 3 times=1 body " + U16Hex(wGoods) + U16Hex(1440) + U32Hex(0) + U16Hex(1) + strRecord},
        {"payload cut inside the count", "on e 3 times=1 body " + strHead},
        {"reply of another kind", "on e 3 times=1 reply 6903000014000000000000000000FFFFFFFF0000"},
        {"lost reply", "on e 3 times=1 lost"},
    };
    CacheScope cache;
    ChartWnd chart(wGoods, 1440);
    long nRequests = Requests();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ("OK", m_sim.Control(c.strRule));
        const Answer answer = Ask(*cache, wGoods, 1440, 20, &chart);
        EXPECT_EQ(nullptr, answer.pData);
        EXPECT_EQ(0, answer.nCount);
        EXPECT_EQ(++nRequests, Requests());
        EXPECT_FALSE(FileExists(MinuteFile(wGoods, L"D.dat")));
        CGraphData* pEntry = cache->FindData(wGoods, 1440);
        ASSERT_NE(nullptr, pEntry);
        EXPECT_EQ(0, pEntry->m_wCount);
        EXPECT_EQ(0, pEntry->m_bServerDone);
    }
    // A good reply is taken.
    const Answer answer = Ask(*cache, wGoods, 1440, 20, &chart);
    EXPECT_NE(nullptr, answer.pData);
    EXPECT_EQ(20, answer.nCount);
    EXPECT_EQ(60u, BarsOfFile(ReadWholeFileBytes(MinuteFile(wGoods, L"D.dat"))).size());
}

// A synchronous fetch holds the push receive back while it waits and lets it
// go afterwards: a packet pushed during the wait arrives once the fetch is done.
TEST_F(GraphDataSimTest, PushReceiveGoesOnAfterSynchronousFetch)
{
    SwitchScope switches(TRUE, FALSE);
    outsidetest::TestWindow window;
    CJxHollivar receiver;
    int nPackets = 0;
    window.handler = [&](UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        if (nMessage == WM_RECV_SOCKET)
            receiver.NetRecvData(unsigned(wParam), long(lParam));
        else if (nMessage == WM_RECV_DATA && receiver.GetData(BYTE(wParam >> 16)) != NULL)
            ++nPackets;
    };
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> block = outsidetest::LoginBlock("tester", "pw");
    ASSERT_EQ(1, receiver.SetNetPara(address, m_sim.PushPort(), block.data(), 60000, 1, 200));
    ASSERT_EQ(1, receiver.InitReceive(window.Handle()));
    ASSERT_EQ(1, receiver.StartNetReceive());
    ASSERT_TRUE(m_sim.WaitForAnswer("pushers *", "OK 1", 5000));
    ASSERT_TRUE(outsidetest::PumpUntil([&] { return receiver.m_nConnectState == 1; }, 5000));
    GpHollivar = &receiver;

    ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 delay=400 normal"));
    std::string strPushAnswer;
    std::thread pusher(
        [&]
        {
            Sleep(150);
            strPushAnswer = m_sim.Control("push-body * 12 1 00");
        });
    CacheScope cache;
    ChartWnd chart(m_wFutures, 1440);
    const Answer answer = Ask(*cache, m_wFutures, 1440, 10, &chart);
    pusher.join();
    EXPECT_NE(nullptr, answer.pData);
    EXPECT_EQ("OK 1", strPushAnswer);
    EXPECT_EQ(0, nPackets);
    EXPECT_TRUE(outsidetest::PumpUntil([&] { return nPackets == 1; }, 5000));
    GpHollivar = NULL;
    receiver.StopNetReceive();
    receiver.FreeReceive();
}

struct MergedBarsCase
{
    int nPeriod;
    int nCompared; // newest bars compared
};

// An open chart follows 40 trades over 13 minutes; the same bars fetched
// afterwards into an empty cache equal the merged ones (bar times compared to
// the minute: an open 1-minute bar carries the time of its last trade).
TEST_F(GraphDataSimTest, MergedEntryEqualsFreshFetch)
{
    const WORD wGoods = m_wFutures;
    const MergedBarsCase cases[] = {{1, 20}, {5, 4}, {15, 2}};
    std::vector<std::vector<CPeriodRecord>> merged;
    std::vector<CTickRecord> mergedTicks;
    long long nLastTrade = 0;
    {
        SwitchScope switches(TRUE, FALSE);
        CacheScope cache;
        std::vector<std::unique_ptr<ChartWnd>> charts;
        for (const MergedBarsCase& c : cases)
        {
            charts.emplace_back(new ChartWnd(wGoods, c.nPeriod));
            ASSERT_NE(nullptr, Ask(*cache, wGoods, c.nPeriod, 60, charts.back().get()).pData);
        }
        ChartWnd tickChart(wGoods, 0);
        ASSERT_NE(nullptr, Ask(*cache, wGoods, 0, 50, &tickChart).pData);
        const int nTicksBefore = cache->GetDataCount(wGoods, 0);

        TakeQuote(wGoods);
        for (int k = 0; k < 40; ++k)
        {
            const std::string strAnswer = m_sim.Control("trade * " + std::to_string(wGoods) + " 1 20");
            ASSERT_EQ(0, strAnswer.compare(0, 3, "OK ")) << strAnswer;
            nLastTrade = atoll(strAnswer.c_str() + 3);
            m_pClock->Set(CTime(__time64_t(nLastTrade)));
            TakeQuote(wGoods);
            cache->MergeRealTimeData(10, 13, wGoods, -1);
        }
        ASSERT_EQ(nTicksBefore + 40, cache->GetDataCount(wGoods, 0));
        for (const MergedBarsCase& c : cases)
        {
            CGraphData* pEntry = cache->FindData(wGoods, c.nPeriod);
            const CPeriodRecord* pBars = reinterpret_cast<const CPeriodRecord*>(pEntry->m_pRecords);
            ASSERT_GE(pEntry->m_wCount, c.nCompared);
            merged.emplace_back(pBars + pEntry->m_wCount - c.nCompared, pBars + pEntry->m_wCount);
        }
        CGraphData* pTicks = cache->FindData(wGoods, 0);
        const CTickRecord* pTick = reinterpret_cast<const CTickRecord*>(pTicks->m_pRecords);
        mergedTicks.assign(pTick + pTicks->m_wCount - 40, pTick + pTicks->m_wCount);
    }

    // Afresh: the files this run wrote are dropped and everything is fetched.
    SwitchScope switches(FALSE, FALSE);
    CacheScope cache;
    for (size_t n = 0; n < sizeof(cases) / sizeof(cases[0]); ++n)
    {
        const MergedBarsCase& c = cases[n];
        SCOPED_TRACE("period " + std::to_string(c.nPeriod));
        ChartWnd chart(wGoods, c.nPeriod);
        const Answer answer = Ask(*cache, wGoods, c.nPeriod, c.nCompared, &chart);
        const CPeriodRecord* pBars = answer.Bars();
        ASSERT_NE(nullptr, pBars);
        ASSERT_EQ(c.nCompared, answer.nCount);
        // The trades reached the newest bar.
        EXPECT_EQ(Gf_BeijingMinuteStart(nLastTrade) -
                      (Gf_BeijingMinuteStart(nLastTrade) - Gf_BeijingDayStart(nLastTrade)) / 60 % c.nPeriod * 60,
                  Gf_BeijingMinuteStart(merged[n].back().m_time));
        EXPECT_GT(nLastTrade, SIM_NOW + 700);
        for (int i = 0; i < answer.nCount; ++i)
        {
            SCOPED_TRACE("bar " + std::to_string(i));
            const CPeriodRecord& a = merged[n][size_t(i)];
            const CPeriodRecord& b = pBars[i];
            EXPECT_EQ(Gf_BeijingMinuteStart(b.m_time), Gf_BeijingMinuteStart(a.m_time));
            EXPECT_EQ(b.m_nOpen, a.m_nOpen);
            EXPECT_EQ(b.m_nHigh, a.m_nHigh);
            EXPECT_EQ(b.m_nLow, a.m_nLow);
            EXPECT_EQ(b.m_nClose, a.m_nClose);
            EXPECT_EQ(b.m_nVolume, a.m_nVolume);
            EXPECT_EQ(b.m_nAmount, a.m_nAmount);
        }
    }
    ChartWnd tickChart(wGoods, 0);
    const Answer ticks = Ask(*cache, wGoods, 0, 40, &tickChart);
    const CTickRecord* pTicks = ticks.Ticks();
    ASSERT_NE(nullptr, pTicks);
    ASSERT_EQ(40, ticks.nCount);
    for (int i = 0; i < ticks.nCount; ++i)
    {
        SCOPED_TRACE("tick " + std::to_string(i));
        EXPECT_EQ(pTicks[i].m_time, mergedTicks[size_t(i)].m_time);
        EXPECT_EQ(pTicks[i].m_nPrice, mergedTicks[size_t(i)].m_nPrice);
        EXPECT_EQ(pTicks[i].m_nVolume, mergedTicks[size_t(i)].m_nVolume);
        EXPECT_EQ(pTicks[i].m_nAmount, mergedTicks[size_t(i)].m_nAmount);
    }
}
}

namespace
{
// A web tick record: time, price, settlement price, volume, amount.
std::string WebTickHex(long long nTime, DWORD nPrice)
{
    return U32Hex(DWORD(nTime)) + U32Hex(nPrice) + U32Hex(nPrice - 1) + U32Hex(10) + U32Hex(20) + U32Hex(0) +
           U32Hex(0) + U32Hex(0) + "00000000";
}
// The body of a history reply from its byte 10: 4 unread bytes, the position,
// the count and the records.
std::string TickBody(int nPos, const std::vector<std::string>& ticks)
{
    std::string strBody = "00000000" + U32Hex(DWORD(nPos)) + U16Hex(unsigned(ticks.size()));
    for (const std::string& strTick : ticks)
        strBody += strTick;
    return strBody;
}

struct OlderTicksCase
{
    const char* pszName;
    int nReplyPos;
    std::vector<long long> offsets; // of the reply's ticks from the oldest held tick, seconds
    int nHeldAfter;
    int bServerDone;
};
}

// Older ticks asked for behind the held ones are placed only as far as they
// end at the position asked: the newer ticks of an answer ending nearer the
// newest tick are left out, and an answer ending further back (a gap) is not
// taken. Either answer tells that the server has nothing more.
TEST_F(GraphDataSimTest, OlderTicksAreTakenUpToTheAskedPosition)
{
    SwitchScope switches(TRUE, FALSE);
    const WORD wGoods = m_wFutures;
    const long long nOldest = SIM_NOW - 3600;
    std::vector<std::string> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(WebTickHex(nOldest + 10 * i, 100 + i));
    // The held ticks are at positions -10 to -1; the next request asks for
    // the ticks ending at -10 (the oldest held one again).
    const OlderTicksCase cases[] = {
        {"answer ending at the asked position", -10, {-20, -10, 0}, 12, 1},
        {"answer ending at the newest tick", -1, {-20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90}, 12, 1},
        {"answer ending further back", -15, {-90, -80, -70, -60, -50}, 10, 1},
    };
    for (const OlderTicksCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CacheScope cache;
        ChartWnd chart(wGoods, 0);
        ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 body " + TickBody(-1, held)));
        const Answer first = Ask(*cache, wGoods, 0, 5, &chart);
        ASSERT_NE(nullptr, first.pData);
        CGraphData* pEntry = cache->FindData(wGoods, 0);
        ASSERT_NE(nullptr, pEntry);
        ASSERT_EQ(10, pEntry->m_wCount);
        ASSERT_EQ(0, pEntry->m_bServerDone);

        std::vector<std::string> reply;
        for (long long nOffset : c.offsets)
            reply.push_back(WebTickHex(nOldest + nOffset, DWORD(500 + nOffset)));
        ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 body " + TickBody(c.nReplyPos, reply)));
        const Answer answer = Ask(*cache, wGoods, 0, 30, &chart);
        EXPECT_EQ(c.bServerDone, pEntry->m_bServerDone);
        ASSERT_EQ(c.nHeldAfter, pEntry->m_wCount);
        ASSERT_EQ(c.nHeldAfter, answer.nCount);
        const CTickRecord* pTicks = answer.Ticks();
        ASSERT_NE(nullptr, pTicks);
        // One tick a time, ascending; the held ones at the newest end.
        for (int i = 1; i < answer.nCount; ++i)
            EXPECT_LT(pTicks[i - 1].m_time, pTicks[i].m_time) << i;
        for (int i = 0; i < 10; ++i)
        {
            EXPECT_EQ(nOldest + 10 * i, pTicks[answer.nCount - 10 + i].m_time);
            EXPECT_EQ(100 + i, pTicks[answer.nCount - 10 + i].m_nPrice);
        }
        ASSERT_EQ("OK", m_sim.Control("clear-rules"));
    }
}

namespace
{
// A history file whose first write fails (disk full); later writes work.
class FullDiskFile : public CFile
{
public:
    static bool& Armed()
    {
        static bool s_bArmed = false;
        return s_bArmed;
    }
    static CFile* Create() { return new FullDiskFile; }
    void Write(const void* lpBuf, UINT nCount) override
    {
        if (Armed() && nCount > 0)
        {
            Armed() = false;
            AfxThrowFileException(CFileException::diskFull, -1, GetFilePath());
        }
        CFile::Write(lpBuf, nCount);
    }
};
}

// A synchronous reply that cannot be stored in the file is still held by the
// entry that asked for it: the next request of the same window is answered
// from memory without asking the server again.
TEST_F(GraphDataSimTest, FetchedBarsAreHeldWhenTheFileCannotTakeThem)
{
    SwitchScope switches(TRUE, FALSE);
    const WORD wGoods = m_wFutures;
    CacheScope cache;
    ChartWnd chart(wGoods, 1);
    FullDiskFile::Armed() = true;
    const CGraphData::PFN_NEW_HIS_FILE pfnOld = CGraphData::SetHisFileFactory(&FullDiskFile::Create);
    Ask(*cache, wGoods, 1, 100, &chart);
    CGraphData::SetHisFileFactory(pfnOld);
    ASSERT_FALSE(FullDiskFile::Armed());
    EXPECT_EQ(1, Requests());
    EXPECT_FALSE(FileExists(MinuteFile(wGoods, L"M.dat")));

    CGraphData* pEntry = cache->FindData(wGoods, 1);
    ASSERT_NE(nullptr, pEntry);
    // The 140 minutes asked for (100 and 20 spare on each side), newest at -1.
    ASSERT_EQ(140, pEntry->m_wCount);
    EXPECT_EQ(-1, pEntry->m_nPos);
    EXPECT_EQ(1, pEntry->m_bValid);
    const CPeriodRecord* pHeld = reinterpret_cast<const CPeriodRecord*>(pEntry->m_pRecords);
    for (int i = 1; i < pEntry->m_wCount; ++i)
        ASSERT_LT(pHeld[i - 1].m_time, pHeld[i].m_time) << i;
    EXPECT_EQ(T(2026, 12, 16, 10, 0), pHeld[pEntry->m_wCount - 1].m_time);

    const Answer answer = Ask(*cache, wGoods, 1, 100, &chart);
    ASSERT_NE(nullptr, answer.pData);
    EXPECT_EQ(-1, answer.nPos);
    ASSERT_EQ(100, answer.nCount);
    EXPECT_EQ(pHeld + 40, answer.Bars());
    EXPECT_EQ(1, Requests());
}

// A history reply of about 60,000 random records, for bars and for ticks:
// applied or refused within a few seconds (never the 20-s time-out), and the
// next small request is answered at once.
TEST_F(GraphDataSimTest, HugeRandomReplyEndsQuicklyAndTheLinkGoesOn)
{
    mutation::Random random(60000);
    const int nRecords = 60000;
    std::string strBody = "00000000" + U32Hex(DWORD(-1)) + U16Hex(unsigned(nRecords));
    strBody.reserve(strBody.size() + size_t(nRecords) * 72);
    static const char s_szDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < nRecords * 36; ++i)
    {
        const BYTE by = BYTE(random.Next());
        strBody += s_szDigits[by >> 4];
        strBody += s_szDigits[by & 15];
    }
    for (const int nPeriod : {1, 0})
    {
        SCOPED_TRACE("period " + std::to_string(nPeriod));
        CacheScope cache;
        ChartWnd chart(m_wFutures, nPeriod);
        ASSERT_EQ("OK", m_sim.Control("on e 3 times=1 body " + strBody));
        const DWORD dwStart = GetTickCount();
        Ask(*cache, m_wFutures, nPeriod, 300, &chart);
        EXPECT_LT(GetTickCount() - dwStart, 5000u);
        ASSERT_EQ("OK", m_sim.Control("clear-rules"));
        // The next request goes through in time.
        const DWORD dwNext = GetTickCount();
        const Answer answer = Ask(*cache, m_wStock, 1, 20, &chart);
        EXPECT_NE(nullptr, answer.pData);
        EXPECT_LT(GetTickCount() - dwNext, 5000u);
    }
}
