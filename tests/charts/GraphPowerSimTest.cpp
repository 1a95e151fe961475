// Ex-rights against the information simulator: the 'h'/3 request as the
// server receives it, the events it answers, the message of a stock without
// events, and one request only while paints come during a slow reply.
#include "ChartTestSupport.h"
#include "HisDataTestSupport.h"
#include "HistoryTestSupport.h"
#include "SimRequests.h"

using namespace charttest;

namespace
{
// Drops the "OK " in front of a successful answer and puts any other answer in angle brackets, so
// a failure can't equal an expected value and keeps its text for the test log. "OK 2" gives "2". A
// bare "OK" has no trailing space and would give "<OK>", so the tests compare such answers with
// the raw result of Control.
std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : std::string("<") + strAnswer + ">";
}

// A window whose paints adjust records of the graph (as a chart's paint does).
CGraph* g_pPaintGraph = nullptr;
// Counts paints whether or not a graph is set, so a test must zero it just before the stretch it
// measures.
int g_nPaints = 0;
LRESULT CALLBACK PaintProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg == WM_PAINT)
    {
        // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT
        // for the same area.
        PAINTSTRUCT ps;
        ::BeginPaint(hWnd, &ps);
        g_nPaints++;
        CPeriodRecord records[2];
        if (g_pPaintGraph != nullptr)
            g_pPaintGraph->AdjustPowerData(records, 2, CTime::FromTime32(0), CTime::FromTime32(0x7FFFFFFF));
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
}

class GraphPowerSim : public ChartFixture
{
protected:
    outsidetest::InfoSimulator m_sim;
    CNetRequestManager m_requests;
    std::unique_ptr<historytest::ModelScope> m_model;
    std::unique_ptr<hisdatatest::TestPriceManager> m_prices;
    CTestGraph* m_pGraph = nullptr;
    std::string m_strSimGoods;
    void SetUp() override
    {
        ChartFixture::SetUp();
        shelltest::StartSimRequests(m_sim, m_requests, "", "C:\\Quovex\\CFG\\power\\");
        m_model.reset(new historytest::ModelScope);
        m_prices.reset(new hisdatatest::TestPriceManager);
        m_prices->Item(9); // "600000", a stock
        m_prices->Item(7); // "CU0501", not a stock
        m_pPane->m_wGoodsId = 9;
        m_pGraph = AddGraph(CRect(0, 300, 402, 0));
        // The simulator numbers its goods itself, so power-events needs the number found by code
        // here, not the pane's 9.
        m_strSimGoods = Answer(m_sim.Control("find 600000"));
        ASSERT_EQ(m_strSimGoods.find('<'), std::string::npos) << m_strSimGoods;
    }
    void TearDown() override
    {
        // Cleared here too, because a failed ASSERT leaves a test before its own reset and a later
        // paint would use a dead graph.
        g_pPaintGraph = nullptr;
        m_prices.reset();
        m_model.reset();
        shelltest::StopSimRequests();
        ChartFixture::TearDown();
    }
    // The number of 'h'/3 requests the simulator has counted. A failed command comes back as
    // "<...>", which atol turns into 0.
    long Count() { return atol(Answer(m_sim.Control("count h 3")).c_str()); }
};
} // namespace

TEST_F(GraphPowerSim, RequestBytesAndEvents)
{
    // Each event is date:cash:bonus:rights:price, as the field checks below show: 5 arrives in
    // m_fCash, 10 in m_fRatio3, 3 in m_fRatio1 and 4.5 in m_fPrice1. The answer is the number of
    // events set.
    ASSERT_EQ(Answer(m_sim.Control("power-events " + m_strSimGoods + " 1700000000:5:10:3:4.5,1710000000:0:10:0:0")),
              "2");
    m_pGraph->RequestPowerData();
    std::string strHex = Answer(m_sim.Control("last h 3"));
    // 'h', 3, "600000" and its terminator.
    EXPECT_EQ(strHex, "680336303030303000");
    ASSERT_EQ(m_pGraph->GetPowerNum(), 2);
    EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 9);
    const PowerRecord& p = m_pGraph->m_pPowerData[0];
    EXPECT_EQ(p.m_tmExRights, 1700000000);
    EXPECT_FLOAT_EQ(p.m_fCash, 5.0f);
    EXPECT_FLOAT_EQ(p.m_fRatio3, 10.0f);
    EXPECT_FLOAT_EQ(p.m_fRatio1, 3.0f);
    EXPECT_FLOAT_EQ(p.m_fPrice1, 4.5f);
    EXPECT_EQ(m_pGraph->m_pPowerData[1].m_tmExRights, 1710000000);
    EXPECT_TRUE(m_recorder.m_boxes.empty());

    // A malformed reply keeps the records.
    ASSERT_EQ(m_sim.Control("on h 3 times=1 body 0361626364"), "OK"); // no text terminator
    // A goods number that isn't the pane's 9: a reply that is taken would overwrite it, so finding
    // it unchanged proves the refusal.
    m_pGraph->m_wPowerGoodsId = 0xFFFF;
    m_pGraph->RequestPowerData();
    EXPECT_EQ(m_pGraph->GetPowerNum(), 2);
    EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 0xFFFF);
}

TEST_F(GraphPowerSim, StockWithoutEventsOnceAndNonStockNever)
{
    ASSERT_EQ(Answer(m_sim.Control("power-events " + m_strSimGoods + " none")), "0");
    m_pPane->m_byPowerMode = 1;
    CPeriodRecord records[3];
    // No events are held for the pane's goods yet, so the adjustment itself sends the request, and
    // the empty reply brings the message and resets the mode.
    m_pGraph->AdjustPowerData(records, 3, CTime::FromTime32(0), CTime::FromTime32(0x7FFFFFFF));
    ASSERT_EQ(m_recorder.m_boxes.size(), 1u);
    EXPECT_EQ(m_pPane->m_byPowerMode, 0);
    EXPECT_EQ(m_pPane->m_nPrevPowerMode, 2);
    // The same goods again (records of another goods in between): no second message.
    m_pGraph->m_wPowerGoodsId = 0xFFFF;
    m_pGraph->AdjustPowerData(records, 3, CTime::FromTime32(0), CTime::FromTime32(0x7FFFFFFF));
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    // One request for each of the two adjustments: the message is held back the second time, the
    // request is not.
    EXPECT_EQ(Count(), 2);
    // Not a stock: no message.
    m_pPane->m_wGoodsId = 7;
    m_pGraph->AdjustPowerData(records, 3, CTime::FromTime32(0), CTime::FromTime32(0x7FFFFFFF));
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u);
    // The held goods number follows the pane even without a message.
    EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 7);
}

TEST_F(GraphPowerSim, PaintsDuringASlowReplyRequestNothing)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PaintProc;
    wc.hInstance = ::GetModuleHandleA(NULL);
    wc.lpszClassName = "ChartPowerPaintTest";
    ::RegisterClassA(&wc);
    HWND hWnd = ::CreateWindowA("ChartPowerPaintTest", "paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                NULL, NULL, wc.hInstance, NULL);
    ASSERT_NE(hWnd, (HWND)NULL);
    ::UpdateWindow(hWnd);
    ASSERT_EQ(Answer(m_sim.Control("power-events " + m_strSimGoods + " none")), "0");
    // Set only after UpdateWindow has forced the first paint; that paint would otherwise adjust
    // records and could send a request before the one under test.
    g_pPaintGraph = m_pGraph;
    // The paint invalidated next stays pending until messages are dispatched, so paints counted
    // from here come from the wait inside RequestPowerData.
    g_nPaints = 0;
    ::InvalidateRect(hWnd, NULL, FALSE);
    ASSERT_EQ(m_sim.Control("on h 3 times=1 delay=400 normal"), "OK");
    m_pGraph->RequestPowerData();
    g_pPaintGraph = nullptr;
    ::DestroyWindow(hWnd);
    EXPECT_GT(g_nPaints, 0); // the window was painted during the wait
    // The paints during the wait called AdjustPowerData while no events were held, yet added no
    // request of their own.
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(m_recorder.m_boxes.size(), 1u); // the stock has no events: the message once
}

TEST_F(GraphPowerSim, AStockHasEventsOfItsOwnAndAnUnknownGoodsIsRefused)
{
    // No power-events command comes first, so the simulator answers with the events it has for the
    // stock by itself.
    m_pGraph->RequestPowerData();
    ASSERT_EQ(m_pGraph->GetPowerNum(), 3);
    EXPECT_TRUE(m_recorder.m_boxes.empty());
    // Oldest first: a bonus alone, cash with a bonus, rights with cash at a price.
    const PowerRecord* p = m_pGraph->m_pPowerData;
    EXPECT_GT(p[0].m_fRatio3, 0.0f);
    EXPECT_EQ(p[0].m_fCash, 0.0f);
    EXPECT_EQ(p[0].m_fRatio1, 0.0f);
    EXPECT_GT(p[1].m_fCash, 0.0f);
    EXPECT_GT(p[1].m_fRatio3, 0.0f);
    EXPECT_GT(p[2].m_fRatio1, 0.0f);
    EXPECT_GT(p[2].m_fPrice1, 0.0f);
    EXPECT_LT(p[0].m_tmExRights, p[1].m_tmExRights);
    EXPECT_LT(p[1].m_tmExRights, p[2].m_tmExRights);
    EXPECT_EQ(m_sim.Control("power-events 65000 none").compare(0, 3, "ERR"), 0);
}

namespace
{
// One 52-byte event record of an 'h'/3 reply: ex-rights date, bonus per ten.
Bytes& EventRecord(Bytes& bytes, INT32 nDate, float fBonus)
{
    // A date and seven floats make 32 bytes, and the five 32-bit values after them 20. The bonus
    // is the second float, which the graph reads into m_fRatio3; the ex-rights date opens the
    // second part.
    bytes.U32(nDate - 86400).F32(0.0f).F32(fBonus).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(0.0f);
    bytes.U32(nDate).U32(nDate + 86400).U32(0).U32(0).U32(0);
    return bytes;
}
std::string HexOf(const Bytes& bytes)
{
    return outsidetest::Hex(bytes.v.data(), bytes.v.size());
}
} // namespace

TEST_F(GraphPowerSim, MalformedRepliesKeepTheRecords)
{
    ASSERT_EQ(Answer(m_sim.Control("power-events " + m_strSimGoods + " 1700000000:0:10:0:0,1710000000:0:5:0:0")),
              "2");
    m_pGraph->RequestPowerData();
    ASSERT_EQ(m_pGraph->GetPowerNum(), 2);
    const char kText[] = "除权资料";
    // The count byte is independent of the records really appended, so the two can disagree. nCut
    // takes bytes off the end.
    auto Payload = [&](unsigned nCountByte, int nRecords, size_t nCut) {
        Bytes payload;
        // sizeof includes the terminating zero, which marks where the records begin.
        payload.U8(nCountByte).Raw(kText, sizeof(kText));
        for (int i = 0; i < nRecords; i++)
            EventRecord(payload, 1700000000 + i * 86400, 10.0f);
        payload.v.resize(payload.v.size() - nCut);
        return payload;
    };
    auto Reply = [&](unsigned nKind, unsigned nSub, const Bytes& payload, long nLengthChange) {
        Bytes reply;
        // The header is 10 bytes and its length field covers header and payload. An nLengthChange
        // of 5 claims five bytes more than are sent.
        reply.U8(nKind).U8(nSub).U8(0).U8(0).U32((unsigned long)(10 + payload.v.size() + nLengthChange)).U16(0);
        reply.v.insert(reply.v.end(), payload.v.begin(), payload.v.end());
        return reply;
    };
    // A "body" action starts at the count byte, a "reply" action carries its own header. The cut
    // case has 3 x 52 - 10 = 146 record bytes, which hold two whole records.
    const struct
    {
        const char* pszName;
        std::string strAction;
        int nTaken; // -1: the records before are kept
    } cases[] = {
        {"count byte 0x80, three records", "body " + HexOf(Payload(0x80, 3, 0)), 3},
        {"count byte 0xFF, three records", "body " + HexOf(Payload(0xFF, 3, 0)), 3},
        {"a cut record", "body " + HexOf(Payload(3, 3, 10)), 2},
        {"no text terminator", "body 03616263", -1},
        {"wrong kind", "reply " + HexOf(Reply('h', 4, Payload(1, 1, 0), 0)), -1},
        {"length under 10", "reply 680300000800", -1},
        {"length field disagrees", "reply " + HexOf(Reply('h', 3, Payload(1, 1, 0), 5)), -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The cases build on each other: the refused ones come last and must keep the two records
        // left by the cut one.
        const WORD wBefore = m_pGraph->GetPowerNum();
        ASSERT_EQ(m_sim.Control("on h 3 times=1 " + c.strAction), "OK");
        // Without this the number would still be 9 from the case before, and a refusal would look
        // like a reply taken.
        m_pGraph->m_wPowerGoodsId = 0xFFFF;
        m_pGraph->RequestPowerData();
        if (c.nTaken < 0)
        {
            EXPECT_EQ(m_pGraph->GetPowerNum(), wBefore);
            EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 0xFFFF);
        }
        else
        {
            EXPECT_EQ(m_pGraph->GetPowerNum(), c.nTaken);
            EXPECT_EQ(m_pGraph->m_wPowerGoodsId, 9);
            // The last record taken shows that the records were read at the right offsets: with
            // two taken its date is 1700000000 + 86400.
            EXPECT_EQ(m_pGraph->m_pPowerData[c.nTaken - 1].m_tmExRights, 1700000000 + (c.nTaken - 1) * 86400);
        }
    }
    // A refused reply must not pass for a stock without events, which would show the message.
    EXPECT_TRUE(m_recorder.m_boxes.empty());
}
