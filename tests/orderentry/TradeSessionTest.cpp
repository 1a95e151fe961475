// The session's requests end to end against the simulator's generated
// account: login and the clock, orders and deals, cancels, checks, password
// changes, list answers in packets, batch-group saves, stored-procedure
// results, transfers, logout and the link's loss.
#include "TradeTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
// LogIn() with no arguments must log in as this same account: the silent relogin test calls it
// that way and then expects this value in the simulator's log.
const char* const ACCOUNT = "80001234";

// Reads a number the socket has already turned to host order. The copy avoids an unaligned DWORD
// access, since body offsets need not be multiples of four. There is no bounds check: the body
// must hold nOffset + 4 bytes, so check its size first where it may be short.
DWORD HostU32(const std::vector<BYTE>& v, size_t nOffset)
{
    DWORD dw = 0;
    memcpy(&dw, v.data() + nOffset, 4);
    return dw;
}

// Reads a number still in network order, whatever the order of the host: bytes 00 00 03 E9 give
// 0x3E9, or 1001. The casts to DWORD come before the shifts so that a high first byte is not
// shifted into the sign bit of an int. The body must hold nOffset + 4 bytes.
DWORD BigU32(const std::vector<BYTE>& v, size_t nOffset)
{
    const BYTE* p = v.data() + nOffset;
    return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3];
}

// Stops at the first zero byte or at nWidth, so a field filled to its full width needs no
// terminator. Padding with spaces is kept and would show in a comparison.
std::string TextAt(const std::vector<BYTE>& v, size_t nOffset, size_t nWidth)
{
    const char* p = reinterpret_cast<const char*>(v.data() + nOffset);
    return std::string(p, strnlen(p, nWidth));
}

// The customer and its trade code are fixed here, so tests vary the contract, the volume and the
// flags. The returned record has no order number from the server; a cancel has to fill that in
// first.
TradeOrder MakeOrder(const char* pszContract, DWORD dwVolume, BYTE byFlags)
{
    return TestOrder("800001", pszContract, dwVolume, byFlags, "TC800001");
}

// What the session's dispatcher does with an order-check answer (its numbers
// are not converted by the socket).
BOOL CheckAnswer(CTradeSession& session, const DispatchedPacket& packet)
{
    // The size test comes first because BigU32 reads bytes 56 to 59 without a check of its own. A
    // short answer leaves the session's check fields as they were.
    if (packet.byType == TRADE_ORDER_CHECK_ANS && packet.body.size() >= static_cast<size_t>(TRADE_ORDER_SIZE))
    {
        // CheckOrder judges by these two fields, so both are set while the packet is being
        // dispatched. The value is stored for a refused answer too, which keeps a refusal apart
        // from an answer to another check.
        session.m_bCheckOk = packet.byResult == 0;
        session.m_nCheckValue = static_cast<int>(BigU32(packet.body, 56));
    }
    // TRUE for all packets, even refused ones: a dispatcher result of 0 would make a wait fail by
    // itself and hide the comparison under test.
    return TRUE;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TradeSessionTest : public SessionFixture
{
};
} // namespace

TEST_F(TradeSessionTest, LoginAcceptedSetsTheClockThroughTheSeam)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --login-time \"20240315 09:30:05\""));
    CString strRights, strOrderNo;
    ASSERT_TRUE(m_session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1.2.3"));
    EXPECT_STREQ("ABCQ", strRights);
    EXPECT_STREQ("7", strOrderNo);
    EXPECT_EQ(1, m_session.m_bLoggedIn);
    EXPECT_STREQ(ACCOUNT, m_session.m_strAccount);
    EXPECT_STREQ("888888", m_session.m_strPassword);
    EXPECT_EQ(1, m_session.m_byLoginMode);
    EXPECT_EQ(std::string("登录成功"), m_host.m_statusTexts.back());
    // The answer passed the dispatcher during the wait.
    EXPECT_EQ(1, m_dispatcher.Count(TRADE_LOGIN_ANS));

    // Exactly one request: a second one would mean that the login answer was handled twice. The
    // request is recorded by the test seam, where its time can be read back.
    ASSERT_EQ(1, AfxGetClockRequestCount());
    SYSTEMTIME st;
    BOOL bLocal = FALSE;
    ASSERT_TRUE(AfxGetLastClockRequest(&st, &bLocal));
    EXPECT_TRUE(bLocal);
    EXPECT_EQ(2024, st.wYear);
    EXPECT_EQ(3, st.wMonth);
    EXPECT_EQ(15, st.wDay);
    EXPECT_EQ(9, st.wHour);
    EXPECT_EQ(30, st.wMinute);
    EXPECT_EQ(5, st.wSecond);
    // The login time has no part smaller than a second, so the milliseconds must be set to zero
    // and not left to chance.
    EXPECT_EQ(0, st.wMilliseconds);

    const std::vector<std::string> logins = m_sim.WaitForLines("LOGIN ", 1);
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ(ACCOUNT, Field(logins[0], "account"));
    // The second account field stays empty in mode 1; the customer login test below shows mode 7
    // filling it.
    EXPECT_EQ("", Field(logins[0], "account2"));
    EXPECT_EQ("1", Field(logins[0], "mode"));
    EXPECT_EQ("cantrel", Field(logins[0], "method"));
    EXPECT_EQ("127.0.0.1", Field(logins[0], "address"));
    EXPECT_EQ("42", Field(logins[0], "lead"));
    EXPECT_EQ("001A2B3C4D5E", Field(logins[0], "mac1"));
    EXPECT_EQ("525400ABCDEF", Field(logins[0], "mac2"));
    EXPECT_EQ("5.1.2.", Field(logins[0], "version")); // cut to 6 characters
}

TEST_F(TradeSessionTest, LoginRefusedShowsTheServersTextAndLeavesTheClock)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --login-time \"20240315 09:30:05\""));
    CString strRights, strOrderNo;
    EXPECT_FALSE(m_session.Login('*', 1, "cantrel", ACCOUNT, "wrong", strRights, strOrderNo, 0, "5.1"));
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_TRUE(m_host.HasStatus("交易密码错误"));
    // The order of the texts matters: the server's reason is shown first, and the session's own
    // failure text is the one that stays last.
    EXPECT_EQ(std::string("登录失败"), m_host.m_statusTexts.back());
    EXPECT_STREQ("交易密码错误", m_session.m_szText);
    // A refused login speaks through the status line, without a message box.
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    // The refused answer carried a valid time: the clock is still left alone.
    EXPECT_EQ(0, AfxGetClockRequestCount());
    // The answer's texts come back whatever the result.
    EXPECT_STREQ("ABCQ", strRights);
}

TEST_F(TradeSessionTest, ClockOnlyFromValidTimesAndWhenTheSettingAllows)
{
    struct Case
    {
        const char* pszTime;
        BOOL bEnabled;
        int nRequests;
    };
    // The third time has the right shape but impossible parts (month 13, day 45, hour 25, minute
    // 61); the fourth has the wrong shape. The first two differ just in the host's setting, which
    // shows that a valid time is not enough.
    const Case cases[] = {
        {"20240315 09:30:05", TRUE, 1},
        {"20240315 09:30:05", FALSE, 0},
        {"20241345 25:61:00", TRUE, 0},
        {"2024-3-1 9:30", TRUE, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszTime);
        // The request count is shared by the whole process, so without this reset the first case's
        // request would be counted again in the later ones.
        AfxResetClockRequests();
        TempFolder folder;
        // The login time is a start option of the simulator, so each case runs its own simulator,
        // host and session, and the fixture's are left unused.
        Simulator sim(folder);
        ASSERT_NO_FATAL_FAILURE(sim.Start(std::string("--account --login-time \"") + c.pszTime + "\""));
        CRecordingHost host;
        host.m_bClockFromLogin = c.bEnabled;
        CTradeSession session;
        session.SetHost(&host);
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.1", sim.m_nPort, nullptr, nullptr));
        CString strRights, strOrderNo;
        // The login must succeed in all four cases: an unusable time costs the clock setting, not
        // the login.
        ASSERT_TRUE(session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
        EXPECT_EQ(c.nRequests, AfxGetClockRequestCount());
    }
}

TEST_F(TradeSessionTest, CustomerLoginCarriesTheAccountTwice)
{
    // The host's client mode and the mode passed to LogIn are separate values, and both are 7
    // here. The host's is set before the session connects and logs in.
    m_host.m_nClientMode = 7;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn(7, "800001"));
    const std::vector<std::string> logins = m_sim.WaitForLines("LOGIN ", 1);
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ("800001", Field(logins[0], "account"));
    EXPECT_EQ("800001", Field(logins[0], "account2"));
    EXPECT_EQ("7", Field(logins[0], "mode"));
}

TEST_F(TradeSessionTest, OrderAnsweredThenDealReported)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --deal-delay 30"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TradeOrder order = MakeOrder("IF2406", 2, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    // TRUE means that the order was sent. The server's verdict arrives later as a packet, which is
    // why the test pumps messages before it looks at the dispatcher.
    ASSERT_TRUE(m_session.SendOrder(order, 'G', "single"));
    // The caller's record keeps the tag and stays in host order.
    EXPECT_STREQ("single", Gf_GetTradeText(order.m_szBatchTag));
    // Guards against converting the caller's record in place: on a little-endian host a volume of
    // 2 left in network order would read 33554432.
    EXPECT_EQ(2u, order.m_dwVolume);

    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_DEAL_REPORT) == 1; }));
    // Answer, then report and deal, in that order.
    std::vector<BYTE> types;
    // The filter drops the login answer and any order list that came in meanwhile, so the
    // comparison below is about the order's own three packets.
    for (const DispatchedPacket& p : m_dispatcher.m_packets)
        if (p.byType == TRADE_ORDER_ANS || p.byType == TRADE_ORDER_REPORT_ANS || p.byType == TRADE_DEAL_REPORT)
            types.push_back(p.byType);
    EXPECT_EQ((std::vector<BYTE>{TRADE_ORDER_ANS, TRADE_ORDER_REPORT_ANS, TRADE_DEAL_REPORT}), types);

    const DispatchedPacket* pAnswer = m_dispatcher.Last(TRADE_ORDER_ANS);
    EXPECT_EQ(0, pAnswer->byResult);
    EXPECT_EQ('G', pAnswer->byLead);
    ASSERT_EQ(static_cast<size_t>(TRADE_ORDER_SIZE), pAnswer->body.size());
    // Offset 52 holds the order number, and 1001 is the first one a fresh simulator gives out.
    // Offset 40 holds the volume.
    EXPECT_EQ(1001u, HostU32(pAnswer->body, 52));
    EXPECT_EQ(2u, HostU32(pAnswer->body, 40));
    // Byte 74 is the order's state letter. These tests see 'a' in the answer, 'c' in the report of
    // a full deal, 'p' after a part deal and 'd' after a cancel.
    EXPECT_EQ('a', pAnswer->body[74]);
    EXPECT_EQ("single", TextAt(pAnswer->body, 114, 10));
    EXPECT_EQ('c', m_dispatcher.Last(TRADE_ORDER_REPORT_ANS)->body[74]);
    const DispatchedPacket* pDeal = m_dispatcher.Last(TRADE_DEAL_REPORT);
    ASSERT_EQ(static_cast<size_t>(TRADE_DEAL_REPORT_SIZE), pDeal->body.size());
    // A deal report has its own layout: the order number is at 68 and the dealt volume at 72, not
    // at 52 and 40 as in an order.
    EXPECT_EQ(1001u, HostU32(pDeal->body, 68));
    EXPECT_EQ(2u, HostU32(pDeal->body, 72));
    EXPECT_EQ(2u, HostU32(pDeal->body, 56));
    EXPECT_EQ("3500", TextAt(pDeal->body, 76, 8));

    // The order report made the session ask for the orders again.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_ORDERS_ANS) == 1; }));
    const DispatchedPacket* pOrders = m_dispatcher.Last(TRADE_QUERY_ORDERS_ANS);
    ASSERT_EQ(static_cast<size_t>(TRADE_ORDER_ITEM_SIZE), pOrders->body.size());
    EXPECT_EQ(1001u, HostU32(pOrders->body, 20));
    EXPECT_EQ('c', pOrders->body[53]);
    EXPECT_EQ(0u, HostU32(pOrders->body, 72));
    const std::vector<std::string> orders = m_sim.Lines("ORDER ");
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ("single", Field(orders[0], "batch"));
    // The order log writes the lead byte in hex: 'G' is 0x47. The cancel test sees 53 for 'S' in
    // the same way.
    EXPECT_EQ("47", Field(orders[0], "lead"));
}

TEST_F(TradeSessionTest, RefusedOrderCarriesTheReason)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TradeOrder order = MakeOrder("XX9999", 1, TRADE_ORDER_BUY | TRADE_ORDER_OPEN);
    // Still TRUE for a contract the server does not know: the refusal comes in the answer, with
    // result 1 and a reason. The tag is left out, so the record's tag must end up empty.
    ASSERT_TRUE(m_session.SendOrder(order, 'G'));
    EXPECT_STREQ("", Gf_GetTradeText(order.m_szBatchTag));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_ORDER_ANS) == 1; }));
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_ORDER_ANS);
    EXPECT_EQ(1, p->byResult);
    EXPECT_EQ("合约代码不存在", p->strText);
    EXPECT_TRUE(m_host.HasStatus("合约代码不存在"));
    EXPECT_EQ(0, m_dispatcher.Count(TRADE_DEAL_REPORT));
}

TEST_F(TradeSessionTest, RequestsThatNeedALogin)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    TradeOrder order = MakeOrder("IF2406", 1, TRADE_ORDER_BUY);
    EXPECT_FALSE(m_session.SendOrder(order, 'G'));
    EXPECT_FALSE(m_session.SendCancel(order, 'G'));
    EXPECT_FALSE(m_session.CheckOrder(order, 1001, 'G'));
    EXPECT_FALSE(m_session.ChangePassword(ACCOUNT, "888888", "999999", 1));
    // One box for each of the four calls above, all with the same text.
    EXPECT_EQ(std::vector<std::string>(4, "没有登录，请先登录"), m_host.m_messageBoxes);
    // The list queries refuse silently.
    EXPECT_FALSE(m_session.QueryCustomers(FALSE));
    EXPECT_FALSE(m_session.QueryContracts());
    EXPECT_FALSE(m_session.QueryDeals());
    EXPECT_FALSE(m_session.QueryOrders());
    EXPECT_FALSE(m_session.QueryQuote("IF2406"));
    // The count is still four, which proves that the five list queries added no box of their own.
    EXPECT_EQ(4u, m_host.m_messageBoxes.size());
    // A logout while not logged in sends nothing and succeeds.
    EXPECT_TRUE(m_session.Logout(ACCOUNT, 1, 0));
    // The others do not look at the login.
    EXPECT_TRUE(m_session.QueryClosable("800001", "IF2406", '0', "TC1"));
    // The request has to reach the simulator before the link is closed, or it could be missing
    // from the final log.
    m_sim.WaitForLines("CLOSABLE ", 1);
    m_session.Close();
    // The log is finished before the RECV lines are counted, so a request that was wrongly sent
    // could not slip in after the check.
    m_sim.FinalLog();
    const std::vector<std::string> recv = m_sim.Lines("RECV ");
    ASSERT_EQ(2u, recv.size()); // the handshake and the closable query only
    EXPECT_EQ("80", Field(recv[1], "type"));
}

TEST_F(TradeSessionTest, CancelOfAPartlyDealtOrder)
{
    // The limit of 50 leaves an order of 60 partly dealt: 50 are dealt and 10 stay open, so there
    // is something left to cancel.
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --deal-delay 20 --full-deal-limit 50"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TradeOrder order = MakeOrder("cu2407", 60, TRADE_ORDER_OPEN);
    ASSERT_TRUE(m_session.SendOrder(order, 'S'));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_DEAL_REPORT) == 1; }));
    EXPECT_EQ('p', m_dispatcher.Last(TRADE_ORDER_REPORT_ANS)->body[74]);
    EXPECT_EQ(50u, HostU32(m_dispatcher.Last(TRADE_DEAL_REPORT)->body, 72));
    // The order report has already made the session ask for the orders. Waiting until that request
    // is logged gives a steady starting count; otherwise it could be mistaken for the one the
    // cancel causes.
    const size_t nQueries = m_sim.WaitForLines("RECV type=60 ", 1).size();

    // The server's number is not written back into the caller's record, so the test sets it. The
    // cancel names its order by this number.
    order.m_dwOrderNo = 1001;
    ASSERT_TRUE(m_session.SendCancel(order, 'S'));
    // Waits for the report, which follows the answer, so that both packets are there to be looked
    // at.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_CANCEL_REPORT_ANS) == 1; }));
    const DispatchedPacket* pAnswer = m_dispatcher.Last(TRADE_CANCEL_ANS);
    ASSERT_NE(nullptr, pAnswer);
    EXPECT_EQ(0, pAnswer->byResult);
    EXPECT_EQ('d', pAnswer->body[74]);
    EXPECT_EQ(1001u, HostU32(pAnswer->body, 52));
    EXPECT_EQ('d', m_dispatcher.Last(TRADE_CANCEL_REPORT_ANS)->body[74]);
    // The cancel answer asked for the orders again.
    EXPECT_EQ(nQueries + 1, m_sim.WaitForLines("RECV type=60 ", nQueries + 1).size());
    const std::vector<std::string> cancels = m_sim.Lines("CANCEL ");
    ASSERT_EQ(1u, cancels.size());
    EXPECT_EQ("1001", Field(cancels[0], "order"));
    EXPECT_EQ("53", Field(cancels[0], "lead"));

    // A second cancel is refused with the server's reason.
    ASSERT_TRUE(m_session.SendCancel(order, 'S'));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_CANCEL_ANS) == 2; }));
    EXPECT_EQ(1, m_dispatcher.Last(TRADE_CANCEL_ANS)->byResult);
    EXPECT_EQ("委托不存在或已全部成交", m_dispatcher.Last(TRADE_CANCEL_ANS)->strText);
}

TEST_F(TradeSessionTest, OrderCheckComparesTheCheckValue)
{
    // CheckAnswer stands in for the real dispatcher. Without it nothing here would put the answer
    // into the fields that CheckOrder compares.
    m_dispatcher.m_onPacket = CheckAnswer;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --check-limit 100"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    struct Case
    {
        DWORD dwVolume;
        DWORD dwSerial; // put into the order, answered back
        DWORD dwExpected;
        BOOL bResult;
        bool bMessage;
    };
    // The limit is 100, so volume 5 passes and 200 is refused. In the second case the server
    // agrees but answers 8 where 9 is expected, so the check fails. In the third the values match
    // (10 and 10) and the refusal alone makes it fail.
    const Case cases[] = {
        {5, 7, 7, TRUE, false},
        {5, 8, 9, FALSE, false},    // another check's answer: silent
        {200, 10, 10, FALSE, true}, // refused: the server's reason
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dwVolume);
        m_host.m_messageBoxes.clear();
        TradeOrder order = MakeOrder("IF2406", c.dwVolume, TRADE_ORDER_BUY);
        // The simulator sends this value back at offset 56 of the answer, where CheckAnswer picks
        // it up.
        order.m_dwCheckValue = c.dwSerial;
        EXPECT_EQ(c.bResult, m_session.CheckOrder(order, c.dwExpected, 'G'));
        if (c.bMessage)
        {
            EXPECT_EQ(std::vector<std::string>{"可用资金不足"}, m_host.m_messageBoxes);
        }
        else
        {
            EXPECT_TRUE(m_host.m_messageBoxes.empty());
        }
    }
    const std::vector<std::string> checks = m_sim.Lines("CHECK ");
    // All three checks reached the server, so neither failure was decided before sending.
    ASSERT_EQ(3u, checks.size());
    EXPECT_EQ("47", Field(checks[0], "lead"));
}

TEST_F(TradeSessionTest, PasswordChangeWaitsForItsOwnAccount)
{
    std::vector<BYTE> other(TRADE_PASSWORD_CHANGE_SIZE, 0);
    PutText(other, 0, "80009999");
    std::vector<BYTE> own(TRADE_PASSWORD_CHANGE_SIZE, 0);
    PutText(own, 0, ACCOUNT);
    // The script takes over the password request: the simulator ignores type 54, waits for the
    // login (50) and the request (54), then sends three answers of type 182, which is 54 + 128.
    // The first two name another account, and the second of them is also refused; the last names
    // the right one.
    const std::string strScript = "ignore 54\nrecv 50\nrecv 54\n"
                                  "send 182 body=" +
                                  Hex(other) +
                                  "\n"
                                  "send 182 result=1 text=\"wrong\" body=" +
                                  Hex(other) +
                                  "\n"
                                  "send 182 body=" +
                                  Hex(own) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // TRUE shows that the wait passed over both foreign answers: the first must not count as
    // success, nor the refused one as failure.
    EXPECT_TRUE(m_session.ChangePassword(ACCOUNT, "888888", "999999", 1));
    // Answers that do not end the wait are still handed to the dispatcher, so it has seen all
    // three.
    EXPECT_EQ(3, m_dispatcher.Count(TRADE_CHANGE_PASSWORD_ANS));
    EXPECT_EQ(1, m_session.m_bPwdAnswered);
}

TEST_F(TradeSessionTest, PasswordChangeAgainstTheAccount)
{
    // Two connections, because the session closes its link and connects to the same simulator
    // again halfway through.
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --connections 2"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_FALSE(m_session.ChangePassword(ACCOUNT, "000000", "999999", 1));
    EXPECT_TRUE(m_host.HasStatus("原密码错误"));
    EXPECT_TRUE(m_session.ChangePassword(ACCOUNT, "888888", "999999", 1));
    // In customer mode the answer's account is looked for at 10.
    m_session.Close();
    m_host.m_nClientMode = 7;
    ASSERT_TRUE(m_session.Create());
    ASSERT_TRUE(m_session.Connect("127.0.0.1", m_sim.m_nPort, nullptr, nullptr));
    // Logs in with the password set over the first connection: the simulator keeps the change, and
    // it holds for the customer's login as well.
    ASSERT_NO_FATAL_FAILURE(LogIn(7, "800001", "999999"));
    EXPECT_TRUE(m_session.ChangePassword("800001", "999999", "777777", 7));
    const std::vector<std::string> changes = m_sim.Lines("PASSWORD ");
    // The refused change is logged too, so the customer's change is the third line, at index 2.
    ASSERT_EQ(3u, changes.size());
    EXPECT_EQ("800001", Field(changes[2], "account2"));
}

TEST_F(TradeSessionTest, CustomerListInThreePackets)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --customers 24 --list-packet 10"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The wait ends at the first packet, which is not the last.
    EXPECT_FALSE(m_session.QueryCustomers(TRUE));
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS) == 3; }));
    const std::vector<DispatchedPacket> packets = m_dispatcher.OfType(TRADE_QUERY_CUSTOMERS_ANS);
    // The middle packet has neither flag. 24 customers at 10 a packet make 10, 10 and 4 records.
    const BYTE byFlags[3] = {TRADE_FLAG_FIRST, 0, TRADE_FLAG_LAST};
    const size_t nRecords[3] = {10, 10, 4};
    // Runs on across the packets, so a lost, repeated or swapped record shows up as a wrong
    // number.
    int nCustomer = 800001;
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(byFlags[i], packets[i].byFlags);
        ASSERT_EQ(nRecords[i] * TRADE_CUSTOMER_SIZE, packets[i].body.size());
        for (size_t r = 0; r < nRecords[i]; r++)
        {
            char szExpected[16];
            // The number is padded with spaces to ten characters, as in the record: 800001 is
            // followed by four spaces. The ten bytes at offset 10 are compared whole, padding
            // included.
            snprintf(szExpected, sizeof(szExpected), "%-10d", nCustomer++);
            EXPECT_EQ(
                szExpected,
                std::string(reinterpret_cast<const char*>(packets[i].body.data()) + r * TRADE_CUSTOMER_SIZE + 10, 10));
        }
    }
}

TEST_F(TradeSessionTest, BatchGroupSaveIsSplitAtItsPacketSize)
{
    struct Case
    {
        int nMembers;
        std::vector<int> bodies; // body lengths of the packets
    };
    // A packet body holds at most 138 * 28 = 3864 bytes, and the first one gives 28 of them to a
    // header. So 300 members split into 137, 138 and 25. An empty group still sends its header,
    // 137 members just fill one packet, and 138 push one member (28 bytes) into a second.
    const Case cases[] = {
        {300, {28 + 137 * 28, 138 * 28, 25 * 28}},
        {0, {28}},
        {137, {3864}},
        {138, {3864, 28}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nMembers);
        TempFolder folder;
        Simulator sim(folder);
        ASSERT_NO_FATAL_FAILURE(sim.Start("--account --encrypt on --list-packet 100"));
        CRecordingHost host;
        CRecordingDispatcher dispatcher;
        CTradeSession session;
        session.SetHost(&host);
        session.SetDispatcher(&dispatcher);
        for (int i = 0; i < c.nMembers; i++)
        {
            BatchGroupMember member;
            // Clears the fields that are not set below, so that no stray stack bytes are sent.
            memset(&member, 0, sizeof(member));
            Gf_SetTradeText(member.m_szTrader, ACCOUNT);
            char szCustomer[16];
            snprintf(szCustomer, sizeof(szCustomer), "%d", 810000 + i);
            Gf_SetTradeText(member.m_szCustomer, szCustomer);
            member.m_wPriority = static_cast<WORD>(i + 1);
            member.m_wLots = static_cast<WORD>(1 + i % 5);
            member.m_wGroup = 2;
            // The session takes the members from the host when it saves, so the list must be
            // complete before SaveBatchGroups is called.
            host.m_batchSaveList.push_back(member);
        }
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.1", sim.m_nPort, nullptr, nullptr));
        CString strRights, strOrderNo;
        ASSERT_TRUE(session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
        ASSERT_TRUE(session.SaveBatchGroups(2));
        // One answer for the whole save.
        ASSERT_TRUE(PumpUntil([&] { return dispatcher.Count(TRADE_SAVE_BATCH_GROUPS_ANS) == 1; }));
        const std::vector<std::string> saves = sim.Lines("BATCHSAVE ");
        ASSERT_EQ(c.bodies.size(), saves.size());
        for (size_t i = 0; i < saves.size(); i++)
        {
            EXPECT_EQ(std::to_string(c.bodies[i]), Field(saves[i], "bodylen")) << i;
            // The header travels in the first packet alone.
            EXPECT_EQ(i == 0 ? "1" : "0", Field(saves[i], "head")) << i;
            EXPECT_EQ("2", Field(saves[i], "group"));
        }
        // Compares the total logged with the last packet, by which time all members have arrived.
        EXPECT_EQ(std::to_string(c.nMembers), Field(saves.back(), "total"));
        // The saved group comes back whole, numbers as sent.
        ASSERT_TRUE(session.SendQuery(TRADE_QUERY_BATCH_GROUPS, "", "-1", 0));
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                // There is no packet at all before the first answer, hence the null test. The wait
                // then runs to the packet flagged as last, as 300 members at 100 a packet do not
                // fit in one.
                const DispatchedPacket* p = dispatcher.Last(TRADE_QUERY_BATCH_GROUPS_ANS);
                return p != nullptr && (p->byFlags & TRADE_FLAG_LAST);
            }));
        std::vector<BYTE> all;
        for (const DispatchedPacket& p : dispatcher.OfType(TRADE_QUERY_BATCH_GROUPS_ANS))
            all.insert(all.end(), p.body.begin(), p.body.end());
        // The bodies are joined before they are cut into members, so the check does not depend on
        // where the packets were split.
        ASSERT_EQ(static_cast<size_t>(c.nMembers) * BATCH_GROUP_MEMBER_SIZE, all.size());
        for (int i = 0; i < c.nMembers; i++)
        {
            const std::vector<BYTE> member(all.begin() + i * BATCH_GROUP_MEMBER_SIZE,
                                           all.begin() + (i + 1) * BATCH_GROUP_MEMBER_SIZE);
            EXPECT_EQ(std::to_string(810000 + i), TextAt(member, 10, 10));
            // These numbers are still in network order in the answer. Member 300 has bytes 01 2C,
            // and 256 + 44 = 300. Priorities above 255 are what prove the byte order.
            EXPECT_EQ(i + 1, (member[20] << 8) | member[21]);
            EXPECT_EQ(1 + i % 5, (member[22] << 8) | member[23]);
        }
    }
}

TEST_F(TradeSessionTest, StoredProcedureResultSplitIntoRowsAndFields)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on --positions 30 --lquery-records 2 --customers 24"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryPositions());
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            const DispatchedPacket* p = m_dispatcher.Last(TRADE_LQUERY_ANS);
            return p != nullptr && (p->byFlags & TRADE_FLAG_LAST);
        }));
    const std::vector<DispatchedPacket> packets = m_dispatcher.OfType(TRADE_LQUERY_ANS);
    ASSERT_GE(packets.size(), 2u);
    EXPECT_EQ(TRADE_FLAG_FIRST, packets.front().byFlags & TRADE_FLAG_FIRST);
    EXPECT_EQ(0, packets.front().byFlags & TRADE_FLAG_LAST);

    // These two tables mirror the simulator's generated positions and are used in step: row i
    // takes entry i % 6 of both.
    static const char* const s_pszContracts[] = {"IF2406", "cu2407", "au2408", "m2409", "i2409", "SR409"};
    static const int s_nPrices[] = {3500, 68000, 480, 3300, 850, 6200};
    int nRow = 0;
    for (const DispatchedPacket& packet : packets)
    {
        ASSERT_EQ(0u, packet.body.size() % TRADE_LQUERY_RESULT_SIZE);
        for (size_t r = 0; r < packet.body.size() / TRADE_LQUERY_RESULT_SIZE; r++)
        {
            const BYTE* pRecord = packet.body.data() + r * TRADE_LQUERY_RESULT_SIZE;
            EXPECT_EQ(TRADE_LQ_POSITIONS, pRecord[20]);
            // Works on a copy, because PopRow takes the rows out of the buffer it is given and the
            // packet must stay intact.
            char szText[TRADE_RESULT_TEXT_SIZE];
            memcpy(szText, pRecord + 61, sizeof(szText));
            // 13 is the number of fields in a row. CountRows and PopRow must be given the same
            // number, or rows would be cut in the wrong places.
            const int nRows = CTradeSession::CountRows(13, szText);
            for (int k = 0; k < nRows; k++, nRow++)
            {
                char szRow[TRADE_RESULT_TEXT_SIZE] = {};
                CTradeSession::PopRow(13, szRow, szText);
                std::vector<std::string> fields;
                // Twelve pops for thirteen fields: each pop takes the first field off the row, and
                // what is left in szRow at the end is the last one.
                for (int f = 0; f < 12; f++)
                {
                    char szField[TRADE_RESULT_TEXT_SIZE] = {};
                    CTradeSession::PopField(szRow, szField);
                    fields.push_back(szField);
                }
                fields.push_back(szRow);
                const int i = nRow;
                const std::string strHolder = std::to_string(800001 + i % 24);
                // Row 7, for example, expects holder 800008, cu2407, 8, 1, 68000, 68002, 0, 7,
                // T800008, 700.50, 1 and 0 after the "P". Holders start again at 800001 in row 24,
                // because there are 24 customers.
                const std::vector<std::string> expected = {
                    "P",
                    strHolder,
                    s_pszContracts[i % 6],
                    std::to_string(i + 1),
                    std::to_string(i % 3),
                    std::to_string(s_nPrices[i % 6]),
                    std::to_string(s_nPrices[i % 6] + 2),
                    "0",
                    std::to_string(i),
                    "T" + strHolder,
                    std::to_string(100 * i) + ".50",
                    std::to_string(i % 2),
                    "0",
                };
                EXPECT_EQ(expected, fields) << "row " << i;
            }
            // Every row was whole: nothing is left of the text.
            EXPECT_STREQ("", szText);
        }
    }
    EXPECT_EQ(30, nRow);
    const std::vector<std::string> queries = m_sim.Lines("LQUERY ");
    ASSERT_EQ(1u, queries.size());
    EXPECT_EQ("38", Field(queries[0], "code"));
    EXPECT_EQ("LqueryCommonPosition", Field(queries[0], "proc"));
}

TEST_F(TradeSessionTest, SettlementStatementWaitsForItsLastPacket)
{
    // 2600 bytes in chunks of 400 make six full chunks and one of 200. Two records a packet put
    // those seven into four packets, the last with a single record.
    ASSERT_NO_FATAL_FAILURE(
        StartAndConnect("--account --encrypt on --settle-size 2600 --settle-chunk 400 --lquery-records 2"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QuerySettlementStatement("800001", "20240314"));
    // All four packets (7 chunks) came before the wait returned.
    const std::vector<DispatchedPacket> packets = m_dispatcher.OfType(TRADE_LQUERY_ANS);
    ASSERT_EQ(4u, packets.size());
    EXPECT_EQ(TRADE_FLAG_LAST, packets.back().byFlags);
    int nTotal = 0;
    for (const DispatchedPacket& p : packets)
        for (size_t r = 0; r < p.body.size() / TRADE_LQUERY_RESULT_SIZE; r++)
        {
            const std::vector<BYTE> record(p.body.begin() + r * TRADE_LQUERY_RESULT_SIZE,
                                           p.body.begin() + (r + 1) * TRADE_LQUERY_RESULT_SIZE);
            EXPECT_EQ("S20240314", TextAt(record, 10, 10));
            // The text at offset 21 gives the length of the record's chunk in decimal. Six times
            // 400 plus 200 must add up to 2600, so a lost or repeated chunk changes the sum.
            nTotal += atoi(TextAt(record, 21, 20).c_str());
        }
    EXPECT_EQ(2600, nTotal);
    const std::vector<std::string> queries = m_sim.Lines("LQUERY ");
    ASSERT_EQ(1u, queries.size());
    EXPECT_EQ("22", Field(queries[0], "code"));
    // The customer is followed by the two network card addresses, the same ones the login carries,
    // then the date and empty arguments.
    EXPECT_EQ("800001|001A2B3C4D5E|525400ABCDEF|20240314|||", Field(queries[0], "args"));
}

TEST_F(TradeSessionTest, RefusedAnswersFailTheWaitThroughTheDispatcher)
{
    // The dispatcher's result 0 for refused codes 20 and 22 makes their waits fail.
    m_dispatcher.m_onPacket = [](CTradeSession&, const DispatchedPacket& p) -> BOOL
    { return !(p.byType == TRADE_LQUERY_ANS && p.byResult != 0); };
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --fund-password 666666"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_FALSE(m_session.ChangeFundPassword("000000", "123456"));
    EXPECT_EQ("资金密码错误", m_dispatcher.Last(TRADE_LQUERY_ANS)->strText);
    EXPECT_TRUE(m_session.ChangeFundPassword("666666", "123456"));
    EXPECT_FALSE(m_session.QuerySettlementStatement("800001", "00000000"));
    EXPECT_TRUE(m_session.QuerySettleConfirm("800001"));
    EXPECT_TRUE(m_session.ConfirmSettlement("800001"));
    // A wait that fails through the dispatcher shows no box of its own; the reason is in the
    // packet's text.
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
}

TEST_F(TradeSessionTest, TransferAcceptedWaitsThenAsksForItsState)
{
    m_host.m_dwTransferWait = 150;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const DWORD dwStart = GetTickCount();
    ASSERT_TRUE(m_session.SendBankTransfer("800001", 'B', "6222000011112222", "fundpw", "bankpw", "100.00", "01"));
    // The limit is a little under the 150 ms asked for, because GetTickCount moves in steps of
    // some 10 to 16 ms. The unsigned subtraction stays right even if the counter wraps in between.
    EXPECT_GE(GetTickCount() - dwStart, 140u);
    // The empty text clears the old state before the request; the waiting text follows once the
    // transfer is accepted.
    EXPECT_EQ((std::vector<std::string>{"", "正在等待银行端处理，请稍候..."}), m_host.m_stateInfos);
    const std::vector<std::string> transfers = m_sim.Lines("TRANSFER ");
    ASSERT_EQ(1u, transfers.size());
    EXPECT_EQ("B", Field(transfers[0], "bank"));
    EXPECT_EQ("01", Field(transfers[0], "kind"));
    EXPECT_EQ("6222000011112222", Field(transfers[0], "bankaccount"));
    // The state query names the serial number and the customer of the receipt.
    const std::vector<std::string> queries = m_sim.WaitForLines("LQUERY ", 1);
    ASSERT_EQ(1u, queries.size());
    EXPECT_EQ("3", Field(queries[0], "code"));
    EXPECT_EQ("yq_getkhzzforjy", Field(queries[0], "proc"));
    EXPECT_EQ("68", Field(queries[0], "kind"));
    // Serial, customer, two empty texts, and the account outside customer mode.
    EXPECT_EQ("YQ000000000001|800001|||80001234||", Field(queries[0], "args"));
    EXPECT_EQ("800001", Field(queries[0], "customer"));
}

TEST_F(TradeSessionTest, RefusedTransferReturnsAtOnce)
{
    // A wait this long makes the time check below meaningful: a return within 1000 ms shows that
    // the 2000 ms were skipped.
    m_host.m_dwTransferWait = 2000;
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const struct
    {
        const char* pszBankPassword;
        const char* pszKind;
        const char* pszText;
    } cases[] = {{"", "01", "银行密码错误"}, {"bankpw", "09", "转账类型错误"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        m_host.m_stateInfos.clear();
        const DWORD dwStart = GetTickCount();
        EXPECT_FALSE(m_session.SendBankTransfer("800001", 'B', "6222", "fundpw", c.pszBankPassword, "1.00", c.pszKind));
        EXPECT_LT(GetTickCount() - dwStart, 1000u);
        // Just the clearing text, since a refused transfer does not get as far as the waiting
        // text.
        EXPECT_EQ(std::vector<std::string>{""}, m_host.m_stateInfos);
        EXPECT_EQ(c.pszText, m_dispatcher.Last(TRADE_TRANSFER_ANS)->strText);
    }
    // The state query belongs to accepted transfers, so neither refusal may send one.
    EXPECT_TRUE(m_sim.Lines("LQUERY ").empty());
}

TEST_F(TradeSessionTest, CustomerDetailClearsThePendingFlag)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn(7, "800001"));
    m_host.m_nClientMode = 7;
    ASSERT_TRUE(m_session.QueryCustomerDetail());
    // One call, with false: the flag is cleared once and not set by this query. The answer is
    // already with the dispatcher when the call returns, so no pumping is needed.
    EXPECT_EQ(std::vector<bool>{false}, m_host.m_pendingCalls);
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_LQUERY_ANS);
    ASSERT_NE(nullptr, p);
    ASSERT_GE(p->body.size(), static_cast<size_t>(TRADE_LQUERY_RESULT_SIZE));
    EXPECT_EQ(TRADE_LQ_CUSTOMER_DETAIL, p->body[20]);
    char szText[TRADE_RESULT_TEXT_SIZE];
    memcpy(szText, p->body.data() + 61, sizeof(szText));
    // A customer's detail has 21 fields to a row, and one customer gives one row.
    EXPECT_EQ(1, CTradeSession::CountRows(21, szText));
}

TEST_F(TradeSessionTest, LogoutThenSilentRelogin)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_TRUE(m_session.Logout(ACCOUNT, 1, 0));
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    // Logout clears the login flag without waiting for the server, so its answer has to be pumped
    // for.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_LOGOUT_ANS) == 1; }));
    const std::vector<std::string> logouts = m_sim.Lines("LOGOUT ");
    ASSERT_EQ(1u, logouts.size());
    EXPECT_EQ(ACCOUNT, Field(logouts[0], "account"));
    EXPECT_EQ("1", Field(logouts[0], "mode"));

    // The link is lost: keys back to the start, flags, timer and menu.
    m_session.OnLinkLost();
    EXPECT_EQ(1, m_session.m_bReloginPending);
    // A new link starts without encryption, so the flag must be back at 0 before the next
    // connection.
    EXPECT_EQ(0, m_session.m_bEncrypt);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
    EXPECT_EQ(std::vector<bool>{false}, m_host.m_reconnectCommand);
}

TEST_F(TradeSessionTest, SilentReloginSendsTheKeptCredentials)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Puts the session in the state of one that has lost its login, while the link and the
    // credentials kept from LogIn stay as they are.
    m_session.m_bLoggedIn = 0;
    ASSERT_TRUE(m_session.Relogin(1));
    // Two answers: the first belongs to LogIn, the second to the relogin.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_LOGIN_ANS) == 2; }));
    EXPECT_EQ(0, m_dispatcher.Last(TRADE_LOGIN_ANS)->byResult);
    // No wait: the session leaves the answer to its dispatcher.
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    const std::vector<std::string> logins = m_sim.Lines("LOGIN ");
    ASSERT_EQ(2u, logins.size());
    EXPECT_EQ(ACCOUNT, Field(logins[1], "account"));
    EXPECT_EQ("cantrel", Field(logins[1], "method"));
    // The relogin passes on the account, the method and the password, but no version.
    EXPECT_EQ("", Field(logins[1], "version"));
    EXPECT_EQ("0", Field(logins[1], "result"));
}

TEST_F(TradeSessionTest, QuoteAnswerTravelsPlain)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryQuote("IF2406"));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_QUOTE_ANS) == 1; }));
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_QUERY_QUOTE_ANS);
    ASSERT_EQ(static_cast<size_t>(TRADE_QUOTE_SIZE), p->body.size());
    EXPECT_EQ("IF2406", TextAt(p->body, 2, 8));
    EXPECT_EQ(3499u, HostU32(p->body, 36));
    EXPECT_EQ(3501u, HostU32(p->body, 40));
    EXPECT_EQ(12u, HostU32(p->body, 56));
    EXPECT_EQ(34u, HostU32(p->body, 60));
    // After the plain body the key chain still runs: the next answer opens.
    ASSERT_TRUE(m_session.QueryTradeCodes('*', ""));
    // An unknown contract gets a refusal. That its result can still be read after a plain body and
    // another query shows that both sides' keys are in step.
    ASSERT_TRUE(m_session.QueryQuote("nothing"));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_QUOTE_ANS) == 2; }));
    EXPECT_EQ(1, m_dispatcher.Last(TRADE_QUERY_QUOTE_ANS)->byResult);
}
