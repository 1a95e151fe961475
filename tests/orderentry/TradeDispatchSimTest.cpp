// The reply dispatcher end to end against the simulator's account: the lists
// filled as at login, list answers of several packets, an order with its
// report and deal, refused batch members, settlement statements written
// chunk by chunk, the re-queries of a new trading day, malformed answers,
// and a request that waits inside a message box of a running dispatch.
#include "TradePagesFake.h"

#include "TradeSession.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
const char* const ACCOUNT = "80001234";

TradeOrder MakeOrder(const char* pszCustomer, const char* pszContract, DWORD dwVolume, BYTE byFlags)
{
    return TestOrder(pszCustomer, pszContract, dwVolume, byFlags, "TC1");
}

std::string Trimmed(const CString& str)
{
    CString strCopy = str;
    strCopy.Trim(' ');
    return std::string(strCopy);
}

// The statement text the simulator sends for a customer and a date.
std::string ExpectedStatement(const char* pszDate, const char* pszCustomer, size_t nSize)
{
    std::string str;
    while (str.size() < nSize)
    {
        CString strLine;
        strLine.Format("结算单 %s 客户 %s 第%u行\r\n", pszDate, pszCustomer, static_cast<unsigned>(str.size() / 40));
        str += static_cast<LPCTSTR>(strLine);
    }
    str.resize(nSize);
    return str;
}

// The request types the simulator received, in order, heartbeats left out.
std::vector<int> ReceivedTypes(const Simulator& sim)
{
    std::vector<int> types;
    for (const std::string& strLine : sim.Lines("RECV "))
    {
        const int nType = atoi(Field(strLine, "type").c_str());
        if (nType != TRADE_PING && nType != TRADE_PING_ANS)
            types.push_back(nType);
    }
    return types;
}
} // namespace

class TradeDispatchSimTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetTradeGlobals();
        m_pages.m_options = {TRUE, TRUE, TRUE, TRUE, 5};
        m_tradeDispatcher.SetPages(&m_pages);
        m_session.SetHost(&m_hookedHost);
        m_session.SetDispatcher(&m_tradeDispatcher);
    }
    void TearDown() override
    {
        SessionFixture::TearDown();
        ResetTradeGlobals();
    }

    CTradeDispatcher m_tradeDispatcher;
    CRecordingPages m_pages;
    CHookedHost m_hookedHost;
};

TEST_F(TradeDispatchSimTest, LoginTimeQueriesFillTheLists)
{
    ASSERT_NO_FATAL_FAILURE(
        StartAndConnect("--account --encrypt on --customers 24 --list-packet 10 --positions 30 --lquery-records 2"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // What the client asks for after its login. The customers' wait ends
    // with the first of three packets (FALSE, as that one is not the last);
    // the others are read afterwards.
    EXPECT_FALSE(m_session.QueryCustomers(TRUE));
    EXPECT_EQ(10, g_CustomerList.GetCount());
    ASSERT_TRUE(m_session.QueryContracts());
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(m_session.QueryDeals());
    ASSERT_TRUE(m_session.QueryPositions());
    ASSERT_TRUE(m_session.QueryFunds());
    ASSERT_TRUE(m_session.SendQuery(TRADE_QUERY_BATCH_GROUPS, "", "-1", 0));
    ASSERT_TRUE(m_session.QueryTradeCodes('*', ""));
    ASSERT_TRUE(m_session.QueryFiles('0', "T_SETTLE", ACCOUNT, ACCOUNT));
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return g_CustomerList.GetCount() == 24 && m_pages.Count("ContractPageFillList") == 1 &&
                   m_pages.Count("QOrderPageFillList") == 1 && m_pages.Count("DealPageFillList") == 1 &&
                   m_pages.Count("PositionPageFillList") == 1 && m_pages.Count("FundPageFillList") == 1 &&
                   m_pages.Count("BatchGroupPageFillGroups") == 1;
        }));

    POSITION pos = g_CustomerList.GetHeadPosition();
    for (int i = 1; i <= 24; i++)
        EXPECT_EQ(std::to_string(800000 + i), Trimmed(Gf_GetTradeText(g_CustomerList.GetNext(pos).m_szCustomer)));

    ASSERT_EQ(6, g_ContractList.GetCount());
    EXPECT_EQ(6, m_pages.Last("ContractPageFillList")->nListCount);
    const TradeContract& first = g_ContractList.GetHead();
    EXPECT_EQ('G', first.m_byExchange);
    EXPECT_EQ("IF2406", std::string(Gf_GetTradeText(first.m_szContract)));
    EXPECT_EQ(300, first.m_wLotsPerHand);
    EXPECT_EQ(0, g_OrderItemList.GetCount());
    EXPECT_EQ(0, g_DealItemList.GetCount());

    // The simulator's 30 position rows, two packets, one refresh.
    ASSERT_EQ(30, g_PositionRowList.GetCount());
    EXPECT_EQ(30, m_pages.Last("PositionPageFillList")->nListCount);
    ExpectPositionRow({'P', "800006", "SR409", 30, 2, "6200", "6202", '0', "29", "T800006", "2900.50", 1, 0},
                      g_PositionRowList.GetTail()); // row 29

    ASSERT_EQ(3, g_FundRowList.GetCount());
    EXPECT_EQ("800003", std::string(Gf_GetTradeText(g_FundRowList.GetTail().m_szCustomer)));
    EXPECT_EQ("15000.15", std::string(Gf_GetTradeText(g_FundRowList.GetTail().m_szField[13])));

    EXPECT_EQ(0, g_BatchGroupList.GetCount());
    // Trader mode: the trade codes go to the order page's box; two of four
    // codes in the last packet, so nothing moves the focus.
    EXPECT_EQ(std::vector<std::string>({"G80001234", "S80001234", "D80001234", "Z80001234"}),
              m_pages.Texts("OrderPageAddTradeCode"));
    EXPECT_EQ(1, m_pages.Count("OrderPageSelectFirstTradeCode"));
    EXPECT_EQ(0, m_pages.Count("OrderPageFocusNext"));
    // The last settlement entry of the file list.
    EXPECT_EQ('1', g_SettleFlag);
    // Deals, orders and positions each enabled the status button once.
    EXPECT_EQ(3, m_pages.Count("EnableStatusButton"));
    EXPECT_TRUE(m_hookedHost.m_messageBoxes.empty());
}

TEST_F(TradeDispatchSimTest, ListAnswerOfSeveralPacketsRebuiltByFirstAndLast)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --list-packet 2 --customers 5"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    for (int nAnswer = 1; nAnswer <= 2; nAnswer++)
    {
        SCOPED_TRACE(nAnswer);
        ASSERT_TRUE(m_session.QueryContracts());
        ASSERT_TRUE(m_session.QueryCustomers(FALSE));
        ASSERT_TRUE(PumpUntil(
            [&] { return m_pages.Count("ContractPageFillList") == nAnswer && g_CustomerList.GetCount() == 5; }));
        // Three packets of two contracts: rebuilt once, the page told once,
        // at the end, with the whole list.
        EXPECT_EQ(6, g_ContractList.GetCount());
        EXPECT_EQ(6, m_pages.Last("ContractPageFillList")->nListCount);
        EXPECT_EQ("SR409", std::string(Gf_GetTradeText(g_ContractList.GetTail().m_szContract)));
    }
    EXPECT_EQ(2, m_pages.Count("ContractPageFillList"));
    EXPECT_EQ(6, static_cast<int>(m_sim.Lines("SENT type=186 ").size()));
}

TEST_F(TradeDispatchSimTest, OrderAnswerReportAndDealUpdateTheLists)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --deal-delay 30"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == 1; }));
    EXPECT_EQ(0, g_OrderItemList.GetCount());

    TradeOrder order = MakeOrder("800001", "IF2406", 2, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    ASSERT_TRUE(m_session.SendOrder(order, 'G'));
    // The answer adds the order, the report asks for the orders again, the
    // deal goes onto the order and into the deals.
    ASSERT_TRUE(
        PumpUntil([&] { return m_pages.Count("DealPageAddDeal") == 1 && m_pages.Count("QOrderPageFillList") == 2; }));
    ASSERT_EQ(1, m_pages.Count("QOrderPageAppendOrder"));
    EXPECT_EQ(1, m_pages.Last("QOrderPageAppendOrder")->nListCount);
    EXPECT_EQ("c", m_pages.m_strDealStatusSeen);

    ASSERT_EQ(1, g_DealItemList.GetCount());
    const TradeDealItem& deal = g_DealItemList.GetHead();
    EXPECT_EQ(1001u, deal.m_dwOrderNo);
    EXPECT_EQ(2u, deal.m_dwBought);
    EXPECT_EQ(0u, deal.m_dwSold);
    EXPECT_EQ("800001", std::string(Gf_GetTradeText(deal.m_szCustomer)));
    EXPECT_EQ("IF2406", std::string(Gf_GetTradeText(deal.m_szContract)));
    EXPECT_EQ("3500", std::string(Gf_GetTradeText(deal.m_szPrice)));
    EXPECT_EQ('c', deal.m_byStatus);

    ASSERT_EQ(1, g_OrderItemList.GetCount());
    const TradeOrderItem& item = g_OrderItemList.GetHead();
    EXPECT_EQ(1001u, item.m_dwOrderNo);
    EXPECT_EQ('c', item.m_byStatus);
    EXPECT_EQ(0u, item.m_dwRemaining);
    EXPECT_EQ(2u, item.m_dwVolume);

    EXPECT_TRUE(m_hookedHost.HasStatus("委托已发出 1001,800001,IF2406,买,2,开仓"));
    EXPECT_TRUE(m_hookedHost.HasStatus("委托回报 1001,800001,IF2406,买,2,开仓"));
    EXPECT_TRUE(m_hookedHost.HasStatus("成交回报 1001,800001,IF2406,买,2,开仓"));
    EXPECT_TRUE(m_pages.HasLog("委托已发出 1001,800001,IF2406,买,2,开仓"));
    EXPECT_TRUE(m_pages.HasLog("成交回报 1001,800001,IF2406,买,2,开仓"));
    EXPECT_TRUE(m_pages.m_errorWindows.empty());
}

TEST_F(TradeDispatchSimTest, RefusedBatchMembersAreStored)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    g_NextLocalOrderNo = 7;
    const struct
    {
        const char* pszCustomer;
        const char* pszTag;
    } orders[] = {{"800001", "G1"}, {"800002", "G1"}, {"800003", "single"}, {"800004", nullptr}};
    for (const auto& o : orders)
    {
        TradeOrder order = MakeOrder(o.pszCustomer, "xx9999", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
        ASSERT_TRUE(m_session.SendOrder(order, 'S', o.pszTag));
    }
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageAppendFailedOrder") == 4; }));
    EXPECT_EQ(std::vector<std::string>(4, "合约代码不存在"), m_pages.Texts("QOrderPageAppendFailedOrder"));
    EXPECT_EQ(4u, m_pages.m_errorWindows.size());

    ASSERT_EQ(3, g_TodayOrderList.GetCount());
    const char* const localNos[] = {"0007", "0008", "0009"};
    POSITION pos = g_TodayOrderList.GetHeadPosition();
    for (int i = 0; i < 3; i++)
    {
        const TradeOrder& stored = g_TodayOrderList.GetNext(pos);
        EXPECT_EQ(localNos[i], std::string(Gf_GetTradeText(stored.m_szLocalNo)));
        EXPECT_EQ(orders[i].pszCustomer, std::string(Gf_GetTradeText(stored.m_szCustomer)));
        EXPECT_EQ(orders[i].pszTag, std::string(Gf_GetTradeText(stored.m_szBatchTag)));
        EXPECT_EQ('n', stored.m_byStatus);
        EXPECT_EQ(1u, stored.m_dwVolume);
    }
    EXPECT_EQ(10, g_NextLocalOrderNo);
    EXPECT_EQ(3, m_pages.Count("PreOrderPageAddPreOrder"));
    const std::vector<std::string> notices = m_pages.Texts("ShowNoticeWindow");
    ASSERT_EQ(2u, notices.size());
    EXPECT_EQ("批量组 G1 进行批量委托，其中客户 800002 委托失败，合约代码不存在 0,800002,xx9999,买,1,开仓, "
              "已经生成单笔委托单",
              notices[1]);
    EXPECT_EQ(0, g_OrderItemList.GetCount());
}

// Settlement statements are written under the current directory.
class TradeDispatchSettleSimTest : public TradeDispatchSimTest
{
protected:
    void SetUp() override
    {
        TradeDispatchSimTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_run.emplace();
        m_strRoot = m_run->Path();
    }
    void TearDown() override
    {
        m_run.reset();
        TradeDispatchSimTest::TearDown();
    }
    std::wstring Statement(const wchar_t* pszName) const { return m_strRoot + L"\\settle\\" + pszName; }

    std::optional<clienttest::ProgramFolder> m_run;
    std::wstring m_strRoot;
};

TEST_F(TradeDispatchSettleSimTest, StatementOfSeveralChunksWrittenWhole)
{
    ASSERT_NO_FATAL_FAILURE(
        StartAndConnect("--account --encrypt on --settle-size 2600 --settle-chunk 400 --lquery-records 2"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // 7 chunks in 4 packets; the wait ends with the last one.
    ASSERT_TRUE(m_session.QuerySettlementStatement("800001", "20240314"));
    EXPECT_EQ(4u, m_sim.Lines("SENT type=216 ").size());
    EXPECT_EQ(ExpectedStatement("20240314", "800001", 2600), ReadWholeFile(Statement(L"S20240314.rar")));
    EXPECT_TRUE(m_hookedHost.m_messageBoxes.empty());
}

TEST_F(TradeDispatchSettleSimTest, RefusedStatementPacketDeletesTheFile)
{
    ASSERT_NO_FATAL_FAILURE(
        StartAndConnect("--account --settle-size 2600 --settle-chunk 400 --lquery-records 2 --settle-refuse-packet 4"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Three packets are written, then the refusal ends the answer.
    EXPECT_FALSE(m_session.QuerySettlementStatement("800001", "20240314"));
    EXPECT_TRUE(m_hookedHost.HasMessageBox("结算单生成失败"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(Statement(L"S20240314.rar").c_str()));
    EXPECT_EQ(0, CountEntries(m_strRoot + L"\\settle"));
    EXPECT_EQ(4u, m_sim.Lines("SENT type=216 ").size());
}

TEST_F(TradeDispatchSettleSimTest, ChunkLengthAboveTheRecordWritesTheRecordOnly)
{
    ASSERT_NO_FATAL_FAILURE(
        StartAndConnect("--account --settle-size 1024 --settle-chunk 512 --settle-length-text 600 --lquery-records 1"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QuerySettlementStatement("800001", "20240314"));
    EXPECT_EQ(ExpectedStatement("20240314", "800001", 1024), ReadWholeFile(Statement(L"S20240314.rar")));
}

TEST_F(TradeDispatchSettleSimTest, UnsafeStatementNamesWriteNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --settle-size 800 --settle-name ../evil"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_FALSE(m_session.QuerySettlementStatement("800001", "20240314"));
    EXPECT_TRUE(m_hookedHost.HasMessageBox("写入帐单文件失败"));
    EXPECT_EQ(0, CountEntries(m_strRoot + L"\\settle"));
    EXPECT_EQ(1, CountEntries(m_strRoot)); // the statements' folder alone
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_strRoot + L"\\evil.rar").c_str()));
}

TEST_F(TradeDispatchSimTest, ExchangeStateOneAsksForEverythingAgain)
{
    // A state of one exchange first, then the start of the trading day.
    const std::string strScript = "recv 50\n"
                                  "send 139 lead=S body=0001\n"
                                  "send 139 lead=* body=0002\n"
                                  "send 139 lead=* body=0001\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return m_pages.Count("FundPageFillList") == 1 && m_pages.Count("PositionPageFillList") == 1 &&
                   m_pages.Count("DealPageFillList") == 1 && m_pages.Count("QOrderPageFillList") == 1;
        }));
    EXPECT_TRUE(m_hookedHost.HasStatus("S交易所初始化"));
    EXPECT_TRUE(m_hookedHost.HasStatus("*交易所开市"));
    EXPECT_TRUE(m_hookedHost.HasStatus("*交易所初始化"));
    EXPECT_TRUE(m_pages.HasLog("*交易所初始化"));
    EXPECT_EQ(3, m_pages.Count("ShowMessageWindow"));
    // Orders, deals, positions, funds: in this order and only once.
    const std::vector<int> types = ReceivedTypes(m_sim);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(std::vector<int>({TRADE_QUERY_ORDERS, TRADE_QUERY_DEALS, TRADE_LQUERY, TRADE_LQUERY}),
              std::vector<int>(types.begin() + 2, types.end())); // after handshake and login
    const std::vector<std::string> queries = m_sim.Lines("LQUERY ");
    ASSERT_EQ(2u, queries.size());
    EXPECT_EQ("38", Field(queries[0], "code"));
    EXPECT_EQ("55", Field(queries[1], "code"));
}

TEST_F(TradeDispatchSimTest, UnaskedHandshakeAnswerLeavesTheLinkAsItIs)
{
    // A plain link; after the login a handshake answer nobody asked for,
    // switching encipherment on, then an exchange state to see it arrive.
    const std::string strScript = "recv 50\n"
                                  "send 128 body=0100000000000000500800000000000000\n"
                                  "send 139 lead=S body=0002\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt off", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_EQ(0, m_session.m_bEncrypt);
    ASSERT_TRUE(PumpUntil([&] { return m_hookedHost.HasStatus("S交易所开市"); }));
    EXPECT_EQ(0, m_session.m_bEncrypt);
    EXPECT_TRUE(m_pages.HasLog(TRADE_TEXT_UNASKED_HANDSHAKE));
    // The link still understands the server: a query is answered.
    ASSERT_TRUE(m_session.QueryOrders());
    EXPECT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == 1; }));
}

// The order list is asked for again by the records of an order report and
// of a cancel answer, whatever the answer's result: the first asks at once,
// the ones that come while that answer is on its way make one fetch more
// after it; other order answers ask for nothing.
struct RequeryCase
{
    int nType;
    int nRecords;
    int nResult;
    int nQueries; // order queries the packet causes
};

class TradeDispatchRequerySimTest : public TradeDispatchSimTest, public ::testing::WithParamInterface<RequeryCase>
{
};

TEST_P(TradeDispatchRequerySimTest, OrderQueriesPerRecord)
{
    const RequeryCase& c = GetParam();
    // The records as they travel (numbers in network order).
    std::vector<BYTE> body;
    for (int i = 0; i < c.nRecords; i++)
    {
        TradeOrder order = MakeOrder("800001", "cu2407", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
        order.m_dwOrderNo = 2001 + i;
        order.ToNetwork();
        const BYTE* p = reinterpret_cast<const BYTE*>(&order);
        body.insert(body.end(), p, p + sizeof(order));
    }
    const std::string strScript = "recv 50\n"
                                  "send " +
                                  std::to_string(c.nType) + " flags=3 result=" + std::to_string(c.nResult) +
                                  " text=\"x\" body=" + Hex(body) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const char* pszApplied = c.nType == TRADE_ORDER_ANS ? "QOrderPageAppendOrder" : "QOrderPageApplyOrderReport";
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count(pszApplied) == c.nRecords; }));
    // One query of our own behind them: once it is answered, every query
    // sent before it has been received and answered too.
    ASSERT_TRUE(m_session.QueryOrders());
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("QOrderPageFillList") == c.nQueries + 1; }));
    const std::vector<int> types = ReceivedTypes(m_sim);
    EXPECT_EQ(c.nQueries + 1, static_cast<int>(std::count(types.begin(), types.end(), TRADE_QUERY_ORDERS)));
}

INSTANTIATE_TEST_SUITE_P(Answers, TradeDispatchRequerySimTest,
                         ::testing::Values(RequeryCase{TRADE_CANCEL_ANS, 3, 0, 2},
                                           RequeryCase{TRADE_CANCEL_ANS, 2, 1, 2},
                                           RequeryCase{TRADE_ORDER_REPORT_ANS, 2, 0, 2},
                                           RequeryCase{TRADE_CANCEL_REPORT_ANS, 3, 0, 0},
                                           RequeryCase{TRADE_ORDER_ANS, 2, 0, 0}));

TEST_F(TradeDispatchSimTest, MalformedAnswersChangeNothingTheyShouldNot)
{
    auto hex = [](const std::vector<BYTE>& v) { return Hex(v); };
    std::vector<BYTE> customer(TRADE_CUSTOMER_SIZE + 20, 0); // one customer and a piece
    PutText(customer, 10, "800777");
    std::vector<BYTE> contract(TRADE_CONTRACT_SIZE + 50, 0);
    contract[0] = 'S';
    PutText(contract, 12, "cu2407");
    std::vector<BYTE> files(TRADE_FILE_LIST_HEAD_SIZE + TRADE_FILE_ENTRY_SIZE + 30, 0);
    PutText(files, TRADE_FILE_LIST_HEAD_SIZE + 1, "T_SETTLE");
    PutText(files, TRADE_FILE_LIST_HEAD_SIZE + 12, "2 20240314");
    PutText(files, TRADE_FILE_LIST_HEAD_SIZE + TRADE_FILE_ENTRY_SIZE + 1, "T_SETTLE"); // cut short
    PutText(files, TRADE_FILE_LIST_HEAD_SIZE + TRADE_FILE_ENTRY_SIZE + 12, "1");
    std::vector<BYTE> member(BATCH_GROUP_MEMBER_SIZE + 10, 0);
    PutText(member, 10, "800001");
    PutU16(member, 22, 5);
    const std::string strScript = "recv 50\n"
                                  "send 185 flags=3 body=" +
                                  hex(customer) +
                                  "\n"
                                  "send 186 flags=2 body=" +
                                  hex(contract) +
                                  "\n"
                                  "send 186 flags=1 bodyfill=100:7\n"
                                  "send 216 flags=3 bodyfill=575:22\n"          // a settlement record cut short
                                  "send 216 flags=3 result=1 bodyfill=575:38\n" // a refused position answer cut short
                                  "send 67 flags=3 bodyfill=127:1\n"
                                  "send 180 flags=3 result=1 bodyfill=131:1\n"
                                  "send 162 flags=3 bodyfill=168:0\n"
                                  "send 12 flags=3 result=1 bodyfill=375:65\n"
                                  "send 139 lead=* body=00\n"
                                  "send 210 flags=3 body=" +
                                  hex(files) +
                                  "\n"
                                  "send 214 flags=3 body=" +
                                  hex(member) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    g_NextLocalOrderNo = 3;
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("BatchGroupPageFillGroups") == 1; }));

    // Whole records only.
    ASSERT_EQ(1, g_CustomerList.GetCount());
    EXPECT_EQ("800777", std::string(Gf_GetTradeText(g_CustomerList.GetHead().m_szCustomer)));
    ASSERT_EQ(1, g_ContractList.GetCount());
    EXPECT_EQ(1, m_pages.Count("ContractPageFillList"));
    EXPECT_EQ(1, m_pages.Last("ContractPageFillList")->nListCount);
    ASSERT_EQ(1, g_BatchGroupList.GetCount());
    EXPECT_EQ(5, g_BatchGroupList.GetGroup(0)->GetHead().m_wLots);
    EXPECT_EQ('2', g_SettleFlag);
    // Cut-short results, deals, orders, receipts, messages and states: nothing.
    EXPECT_EQ(0, m_pages.Count("PositionPageFillList"));
    EXPECT_EQ(0, m_pages.Count("DealPageAddDeal"));
    EXPECT_EQ(0, m_pages.Count("QOrderPageAppendFailedOrder"));
    EXPECT_EQ(0, g_TodayOrderList.GetCount());
    EXPECT_EQ(3, g_NextLocalOrderNo);
    EXPECT_EQ(0, m_pages.Count("BankTransferSetLocalInfo"));
    EXPECT_EQ(0, m_pages.Count("ShowMessageWindow"));
    EXPECT_EQ(0, m_pages.Count("SetMainWindowCaption"));
    EXPECT_EQ(0, g_DealItemList.GetCount());
    EXPECT_TRUE(m_hookedHost.m_messageBoxes.empty());
    EXPECT_TRUE(m_pages.m_log.empty());
    // No state code, no re-queries: after handshake and login the client sent nothing.
    EXPECT_EQ(std::vector<int>({TRADE_HANDSHAKE, TRADE_LOGIN}), ReceivedTypes(m_sim));
}

TEST_F(TradeDispatchSimTest, RequestWaitingInsideAMessageBoxIsDispatchedAfterIt)
{
    // A refused batch-group save arrives: its message box is up while the
    // user's action waits for the trade codes.
    const std::string strScript = "recv 50\n"
                                  "send 165 result=1 text=\"组号重复\"\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    int nCodesInsideBox = -1;
    int nWaitingInsideBox = -1;
    BOOL bWaited = FALSE;
    m_hookedHost.m_onMessageBox = [&](const std::string&)
    {
        bWaited = m_session.QueryTradeCodes('S', "800001");
        nCodesInsideBox = m_pages.Count("OrderPageAddTradeCode");
        nWaitingInsideBox = m_tradeDispatcher.GetWaitingCount();
    };
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(PumpUntil(
        [&] { return m_pages.Count("OrderPageAddTradeCode") == 4 && m_pages.Count("BatchGroupPageFillGroups") == 1; }));
    EXPECT_TRUE(bWaited);
    EXPECT_EQ(0, nCodesInsideBox);
    EXPECT_EQ(2, nWaitingInsideBox); // the trade-code answer's two packets
    EXPECT_EQ(std::vector<std::string>({"组号重复"}), m_hookedHost.m_messageBoxes);
    EXPECT_EQ(1, m_pages.Count("OrderPageResetTradeCodes"));
    EXPECT_EQ(1, m_pages.Count("OrderPageSelectFirstTradeCode"));
    // The save's reload was sent when the box closed, after the trade-code query.
    const std::vector<int> types = ReceivedTypes(m_sim);
    ASSERT_EQ(4u, types.size());
    EXPECT_EQ(TRADE_QUERY_TRADE_CODES, types[2]);
    EXPECT_EQ(TRADE_QUERY_BATCH_GROUPS, types[3]);
    EXPECT_EQ(0, m_tradeDispatcher.GetWaitingCount());
}

// A single trade code moves the focus on while the query waits for it; the
// same answer read inside the wait but handled only after a message box of
// another answer closed comes after the asking field has put the focus where
// the trader goes on, and leaves it there.
TEST_F(TradeDispatchSimTest, TradeCodeAnswerHandledAfterItsWaitLeavesTheFocus)
{
    std::vector<BYTE> record(TRADE_CODE_ITEM_SIZE, 0);
    record[20] = 'S';
    memcpy(&record[21], "S800001", 7);
    const std::string strAnswer = "send 213 flags=3 body=" + Hex(record) + "\n";
    const std::string strScript = "ignore 85\n"
                                  "recv 50\n"
                                  "send 165 result=1 text=\"组号重复\"\n"
                                  "recv 85\n" +
                                  strAnswer + "recv 85\n" + strAnswer;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    int nFocusMovesInsideBox = -1;
    BOOL bWaited = FALSE;
    m_hookedHost.m_onMessageBox = [&](const std::string&)
    {
        bWaited = m_session.QueryTradeCodes('S', "800001");
        nFocusMovesInsideBox = m_pages.Count("OrderPageFocusNext");
    };
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("OrderPageSelectFirstTradeCode") == 1; }));
    EXPECT_TRUE(bWaited);
    EXPECT_EQ(0, nFocusMovesInsideBox);
    EXPECT_EQ(std::vector<std::string>({"S800001"}), m_pages.Texts("OrderPageAddTradeCode"));
    EXPECT_EQ(0, m_pages.Count("OrderPageFocusNext"));

    // Asked and handled within the wait: the input goes on.
    m_pages = CRecordingPages();
    ASSERT_TRUE(m_session.QueryTradeCodes('S', "800001"));
    EXPECT_EQ(std::vector<std::string>({"S800001"}), m_pages.Texts("OrderPageAddTradeCode"));
    EXPECT_EQ(1, m_pages.Count("OrderPageSelectFirstTradeCode"));
    EXPECT_EQ(1, m_pages.Count("OrderPageFocusNext"));
}

// Every stored-procedure answer brings a hostile result: rows by the hundred
// that repeat one text, rows without text, a refusal repeated over the
// packets of one answer. Each text is shown once per answer (a box holds the
// link's reading while it is open), and the link stays up.
TEST_F(TradeDispatchSimTest, HostileResultTextsAreShownOnceAndTheLinkStaysUp)
{
    auto result = [](BYTE byCode, const std::string& strText)
    {
        std::vector<BYTE> record(TRADE_LQUERY_RESULT_SIZE, 0);
        record[20] = byCode;
        memcpy(&record[61], strText.data(), std::min<size_t>(strText.size(), 512));
        return Hex(record);
    };
    std::string strRepeated;
    while (strRepeated.size() + 3 <= 512)
        strRepeated += "坏|";
    const std::string strEmpty(512, '|');
    // Rows after an empty first row are never reached: the text's own rows come first.
    const std::string strTwo = "甲|乙|甲|" + std::string(500, '|');
    const std::string strRefused = result(TRADE_LQ_RESERVED_CANCEL, "");
    std::string strScript = "recv 50\nignore 88\n";
    strScript += "recv 88\nsend 216 flags=3 body=" + result(TRADE_LQ_RESERVED_APPLY, strRepeated) +
                 result(TRADE_LQ_RESERVED_APPLY, strRepeated) + "\n";
    strScript += "recv 88\nsend 216 flags=3 body=" + result(TRADE_LQ_RESERVED_CANCEL, strEmpty) + "\n";
    strScript += "recv 88\nsend 216 flags=3 body=" + result(TRADE_LQ_RESERVED_CANCEL, strTwo) + "\n";
    strScript += "recv 88\n";
    for (int nFlags : {2, 0, 1})
        strScript += "send 216 flags=" + std::to_string(nFlags) + " result=1 text=\"拒绝\" body=" + strRefused + "\n";
    // The connection stays open until the test ends.
    strScript += "recv 85\nrecv 1\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    for (int i = 1; i <= 3; i++)
    {
        ASSERT_TRUE(m_session.CancelReservedWithdrawal("0001")) << i;
        ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("ReservedApplyQueryRequests") == i; })) << i;
    }
    ASSERT_TRUE(m_session.CancelReservedWithdrawal("0001"));
    // Answered after the refusal's three packets: they have all been read.
    ASSERT_TRUE(m_session.QueryTradeCodes('S', "800001"));
    ASSERT_TRUE(PumpUntil([&] { return m_pages.Count("OrderPageAddTradeCode") > 0; }));
    EXPECT_EQ(std::vector<std::string>({"坏", "甲\r\n乙", "拒绝"}), m_hookedHost.m_messageBoxes);
    // Still connected and logged in: the trade codes above came over the same link.
    EXPECT_NE(INVALID_SOCKET, m_session.m_hSocket);
    EXPECT_EQ(1, m_session.m_bLoggedIn);
}
