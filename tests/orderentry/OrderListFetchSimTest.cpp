// The day's orders fetched again while the trader works: a long answer is
// read in slices between which the message loop serves other messages; the
// orders the pages show stay whole until the answer's last packet; a report
// that comes in the middle asks for one more fetch and loses or doubles no
// order; a link lost in the middle leaves the shown orders as they were.
#include "TradePagesFake.h"

#include "TradeDispatch.h"
#include "TradeLists.h"
#include "TradeSession.h"

#include <set>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
// Records of the orders list answer as they travel (numbers in network order).
std::string OrderItemsHex(DWORD dwFirst, int nCount)
{
    std::vector<BYTE> body;
    for (int i = 0; i < nCount; i++)
    {
        TradeOrderItem item;
        memset(&item, 0, sizeof(item));
        Gf_SetTradeText(item.m_szCustomer, "800001");
        Gf_SetTradeText(item.m_szContract, "cu2407");
        item.m_dwOrderNo = dwFirst + static_cast<DWORD>(i);
        item.m_byStatus = 'a';
        item.ToNetwork();
        const BYTE* p = reinterpret_cast<const BYTE*>(&item);
        body.insert(body.end(), p, p + sizeof(item));
    }
    return Hex(body);
}

std::string OrderReportHex(DWORD dwOrderNo)
{
    TradeOrder order = TestOrder("800001", "cu2407", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN, "TC1");
    order.m_dwOrderNo = dwOrderNo;
    order.m_byStatus = 'a';
    order.ToNetwork();
    const BYTE* p = reinterpret_cast<const BYTE*>(&order);
    return Hex(std::vector<BYTE>(p, p + sizeof(order)));
}

std::vector<DWORD> OrderNumbers()
{
    std::vector<DWORD> numbers;
    for (POSITION pos = g_OrderItemList.GetHeadPosition(); pos != nullptr;)
        numbers.push_back(g_OrderItemList.GetNext(pos).m_dwOrderNo);
    return numbers;
}

std::vector<DWORD> Range(DWORD dwFirst, int nCount)
{
    std::vector<DWORD> numbers;
    for (int i = 0; i < nCount; i++)
        numbers.push_back(dwFirst + static_cast<DWORD>(i));
    return numbers;
}

// The orders the pages showed before the fetch.
void PutShownOrders(DWORD dwFirst, int nCount)
{
    for (int i = 0; i < nCount; i++)
    {
        TradeOrderItem item;
        memset(&item, 0, sizeof(item));
        item.m_dwOrderNo = dwFirst + static_cast<DWORD>(i);
        g_OrderItemList.AddTail(item);
    }
}

int CountReceived(const Simulator& sim, int nType)
{
    int n = 0;
    for (const std::string& strLine : sim.Lines("RECV "))
        if (atoi(Field(strLine, "type").c_str()) == nType)
            n++;
    return n;
}

// The real dispatcher, noting how many packets of the orders answer it has
// dispatched; with m_nPacketMs, each of them takes that long (pages that are
// slow to take their records).
class CCountingDispatcher : public CTradeDispatcher
{
public:
    int m_nOrderPackets = 0;
    DWORD m_nPacketMs = 0;

protected:
    BOOL Dispatch(ReceivedPacket& packet) override
    {
        const BOOL bResult = CTradeDispatcher::Dispatch(packet);
        if (packet.hdr.m_byType == TRADE_QUERY_ORDERS_ANS)
        {
            m_nOrderPackets++;
            if (m_nPacketMs > 0)
                ::Sleep(m_nPacketMs);
        }
        return bResult;
    }
};
} // namespace

class OrderListFetchSimTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetTradeGlobals();
        m_dispatcherUnderTest.SetPages(&m_pages);
        m_session.SetHost(&m_hookedHost);
        m_session.SetDispatcher(&m_dispatcherUnderTest);
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        ResetTradeGlobals();
    }

    CCountingDispatcher m_dispatcherUnderTest;
    CRecordingPages m_pages;
    CHookedHost m_hookedHost;
};

TEST_F(OrderListFetchSimTest, LongAnswerLetsTheLoopServeOtherMessagesAndKeepsEveryOrderOnce)
{
    const int DAY_ORDERS = 6000;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --list-packet 10 --day-orders " + std::to_string(DAY_ORDERS)));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Pages slow to take each packet: six hundred of them hold the loop for
    // seconds unless the reading stops between them.
    m_dispatcherUnderTest.m_nPacketMs = 4;
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcherUnderTest.m_nOrderPackets > 0; }, 20000));
    // A message posted now is served long before the answer's packets have
    // all been handled.
    HWND hWindow = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWindow);
    ::PostMessageA(hWindow, WM_NULL, 0, 0);
    int nPacketsWhenServed = -1;
    MSG msg;
    while (nPacketsWhenServed < 0 && ::GetMessageA(&msg, nullptr, 0, 0) > 0)
    {
        if (msg.hwnd == hWindow && msg.message == WM_NULL)
            nPacketsWhenServed = m_dispatcherUnderTest.m_nOrderPackets;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    ::DestroyWindow(hWindow);
    EXPECT_LT(nPacketsWhenServed, DAY_ORDERS / 20);
    EXPECT_EQ(0, m_pages.Count("QOrderPageFillList"));

    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == 1; }, 30000));
    EXPECT_EQ(DAY_ORDERS / 10, m_dispatcherUnderTest.m_nOrderPackets);
    const std::vector<DWORD> numbers = OrderNumbers();
    ASSERT_EQ(static_cast<size_t>(DAY_ORDERS), numbers.size());
    // In the server's order, each once.
    for (size_t i = 1; i < numbers.size(); i++)
        ASSERT_EQ(numbers[i - 1] + 1, numbers[i]) << "at " << i;
    EXPECT_EQ(1, m_pages.Count("OrderPageFillOrderList"));
    EXPECT_EQ(0, m_session.m_nOrderQueries);
}

TEST_F(OrderListFetchSimTest, ReportInTheMiddleOfAnAnswerLeavesTheShownOrdersWholeAndAsksOnceMore)
{
    // The simulator's own answer to the orders query stays out.
    const std::string strScript = "ignore 60\n"
                                  "recv 60\n"
                                  "send 188 flags=2 body=" + OrderItemsHex(1001, 3) + "\n"
                                  "sleep 150\n"
                                  "send 130 flags=3 body=" + OrderReportHex(1002) + "\n"
                                  "sleep 150\n"
                                  "send 188 flags=0 body=" + OrderItemsHex(1004, 3) + "\n"
                                  "sleep 150\n"
                                  "send 188 flags=1 body=" + OrderItemsHex(1007, 3) + "\n"
                                  "recv 60\n"
                                  "send 188 flags=3 body=" + OrderItemsHex(1001, 10) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    PutShownOrders(1, 2);
    ASSERT_TRUE(m_session.QueryOrders());

    // The report comes between the answer's packets: the pages still show
    // the orders they had, whole.
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageApplyOrderReport") == 1; }, 10000));
    EXPECT_EQ(Range(1, 2), OrderNumbers());
    EXPECT_EQ(0, m_pages.Count("QOrderPageFillList"));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcherUnderTest.m_nOrderPackets == 2; }, 10000));
    EXPECT_EQ(Range(1, 2), OrderNumbers());

    // The answer's nine orders, then the fetch the report asked for: ten.
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == 2; }, 10000));
    std::vector<int> counts;
    for (const CRecordingPages::Call& call : m_pages.m_calls)
        if (call.strName == "QOrderPageFillList")
            counts.push_back(call.nListCount);
    EXPECT_EQ(std::vector<int>({9, 10}), counts);
    EXPECT_EQ(Range(1001, 10), OrderNumbers());
    EXPECT_EQ(2, CountReceived(m_sim, TRADE_QUERY_ORDERS));
    EXPECT_EQ(0, m_session.m_nOrderQueries);
}

TEST_F(OrderListFetchSimTest, QuoteAskedDuringAFetchIsShownBeforeTheFetchedOrders)
{
    // The trader types a contract while the day's orders come again: the
    // quote answer right behind the orders' last packet is shown before the
    // lists are filled again, through the message loop.
    TradeQuote quote;
    memset(&quote, 0, sizeof(quote));
    Gf_SetTradeText(quote.m_szContract, "cu2407");
    quote.m_dwValues[TRADE_QUOTE_BID_PRICE] = 68000;
    quote.ToNetwork();
    const BYTE* pQuote = reinterpret_cast<const BYTE*>(&quote);
    const std::string strScript = "ignore 60\n"
                                  "ignore 76\n"
                                  "recv 60\n"
                                  "recv 76\n"
                                  "send 188 flags=2 body=" + OrderItemsHex(1001, 3) + "\n"
                                  "send 188 flags=1 body=" + OrderItemsHex(1004, 3) + "\n"
                                  "send 204 flags=3 body=" + Hex(std::vector<BYTE>(pQuote, pQuote + sizeof(quote))) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    PutShownOrders(1, 2);
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(m_session.QueryQuote("cu2407"));
    // Every byte of the three answers waits at the socket before the loop runs.
    const DWORD dwAll = 3 * TRADE_HEADER_SIZE + 6 * TRADE_ORDER_ITEM_SIZE + TRADE_QUOTE_SIZE;
    DWORD dwWaiting = 0;
    const DWORD dwStart = ::GetTickCount();
    while (m_session.IOCtl(FIONREAD, &dwWaiting) && dwWaiting < dwAll && ::GetTickCount() - dwStart < 10000)
        ::Sleep(1);
    ASSERT_GE(dwWaiting, dwAll);

    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == 1; }, 10000));
    ASSERT_GE(m_pages.IndexOf("OrderPageShowQuote"), 0);
    EXPECT_LT(m_pages.IndexOf("OrderPageShowQuote"), m_pages.IndexOf("QOrderPageFillList"));
    EXPECT_LT(m_pages.IndexOf("OrderPageShowQuote"), m_pages.IndexOf("OrderPageFillOrderList"));
    ASSERT_EQ(1u, m_pages.m_quotesShown.size());
    EXPECT_EQ(68000u, m_pages.m_quotesShown[0].m_dwValues[TRADE_QUOTE_BID_PRICE]);
    EXPECT_EQ(Range(1001, 6), OrderNumbers());
    EXPECT_EQ(6, m_pages.Last("QOrderPageFillList")->nListCount);
}

TEST_F(OrderListFetchSimTest, LinkLostInTheMiddleOfAnAnswerKeepsTheShownOrdersAndTheNextAnswerIsWhole)
{
    const std::string strScript = "ignore 60\n"
                                  "connection 1\n"
                                  "recv 60\n"
                                  "send 188 flags=2 body=" + OrderItemsHex(1001, 3) + "\n"
                                  "sleep 150\n"
                                  "send 188 flags=0 body=" + OrderItemsHex(1004, 3) + "\n"
                                  "sleep 150\n"
                                  "close\n"
                                  "connection 2\n"
                                  "recv 60\n"
                                  "send 188 flags=2 body=" + OrderItemsHex(1001, 4) + "\n"
                                  "send 188 flags=1 body=" + OrderItemsHex(1005, 4) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --connections 2", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    PutShownOrders(1, 2);
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcherUnderTest.m_nOrderPackets == 2; }, 10000));
    ASSERT_TRUE(PumpUntil([&] { return !m_session.m_bLinkUp; }, 10000));
    EXPECT_EQ(Range(1, 2), OrderNumbers());
    EXPECT_EQ(0, m_pages.Count("QOrderPageFillList"));

    // Back on a new connection: its answer alone makes the list, nothing of
    // the lost one's half answer stays.
    m_session.Close();
    ASSERT_TRUE(m_session.Create());
    ASSERT_TRUE(m_session.Connect("127.0.0.1", m_sim.m_nPort, nullptr, nullptr));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == 1; }, 10000));
    EXPECT_EQ(Range(1001, 8), OrderNumbers());
}
