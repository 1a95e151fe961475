// The trade socket against the simulator: handshakes and the subnet rule,
// waits and their last-packet rule, the read limit, framing and checksum
// errors, the heartbeat and link loss, the socket's own dispatch and closes.
#include "TradeTestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
const char* const ACCOUNT = "80001234";

// Builds a record as it travels: zeros, with the numbers in network order, since the simulator
// sends the body as given. The wait test reads back the order number at offset 20 and the 3 at
// offset 68.
std::vector<BYTE> OrderItemRecord(DWORD dwOrderNo)
{
    std::vector<BYTE> record(TRADE_ORDER_ITEM_SIZE, 0);
    PutText(record, 0, ACCOUNT);
    PutU32(record, 20, dwOrderNo);
    PutText(record, 35, "IF2406");
    record[53] = 'a';
    PutU32(record, 68, 3);
    PutU32(record, 72, 1);
    return record;
}

std::vector<BYTE> CustomerRecord(const char* pszCustomer)
{
    std::vector<BYTE> record(TRADE_CUSTOMER_SIZE, 0);
    PutText(record, 10, pszCustomer);
    return record;
}

// bBigEndian is true for bodies taken from the simulator's log, which are in network order, and
// false for dispatched packets, which the socket has put into the host's little-endian order.
// Reading byte by byte needs no alignment. The caller sees to it that nOffset + 4 lies within v.
// Bytes 00 00 03 E9 give 1001 when read big-endian.
DWORD ReadU32(const std::vector<BYTE>& v, size_t nOffset, bool bBigEndian)
{
    const BYTE* p = v.data() + nOffset;
    if (bBigEndian)
        return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3];
    return (DWORD(p[3]) << 24) | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
}

WORD ReadU16(const std::vector<BYTE>& v, size_t nOffset, bool bBigEndian)
{
    const BYTE* p = v.data() + nOffset;
    return bBigEndian ? static_cast<WORD>((p[0] << 8) | p[1]) : static_cast<WORD>((p[1] << 8) | p[0]);
}

// Two digits make one byte, so 2A7F gives 0x2A and 0x7F; an odd digit at the end is dropped and an
// empty string gives an empty vector.
std::vector<BYTE> FromHex(const std::string& str)
{
    std::vector<BYTE> v;
    for (size_t i = 0; i + 1 < str.size(); i += 2)
        v.push_back(static_cast<BYTE>(strtoul(str.substr(i, 2).c_str(), nullptr, 16)));
    return v;
}

// A session that records the socket's record handlers.
class CHandlerSession : public CTradeSession
{
public:
    struct Call
    {
        std::string strName;
        bool bRecord;
        int nValue;     // position flags, lead byte or state letter
        DWORD dwNumber; // a number read from the record (host order)
    };
    void OnCustomer(TradeCustomer* p, int nPos) override { m_calls.push_back({"customer", p != nullptr, nPos, 0}); }
    void OnContract(TradeContract* p, int nPos) override
    {
        m_calls.push_back({"contract", p != nullptr, nPos, p != nullptr ? p->m_wLotsPerHand : 0u});
    }
    void OnOrderItem(TradeOrderItem* p, int nPos) override
    {
        m_calls.push_back({"orderitem", p != nullptr, nPos, p != nullptr ? p->m_dwOrderNo : 0u});
    }
    void OnExchangeState(BYTE byExchange, WORD wState) override
    {
        m_calls.push_back({"exchangestate", true, byExchange, wState});
    }
    void OnGatewayState(BYTE byState) override { m_calls.push_back({"gateway", true, byState, 0}); }
    void OnMessage(TradeMessage* p) override { m_calls.push_back({"message", p != nullptr, p->m_byLevel, 0}); }
    void OnExchange(TradeExchange*, int nPos) override { m_calls.push_back({"exchange", true, nPos, 0}); }

    int Count(const char* pszName) const
    {
        int n = 0;
        for (const Call& call : m_calls)
            if (call.strName == pszName)
                n++;
        return n;
    }
    // Calls of all kinds in one list, in the order they came; the dispatch test indexes into it.
    std::vector<Call> m_calls;
};

// A session whose dispatch result is, when asked, the socket's own.
class CBaseResultSession : public CTradeSession
{
public:
    // Both the socket's own dispatch and the dispatcher run for each packet; the flag just picks
    // whose result is returned. That result tells a waiting call whether to go on, so both
    // outcomes can be tested while the dispatcher still counts the packets.
    BOOL OnPacket() override
    {
        const BOOL bBase = CTradeSocket::OnPacket();
        const BOOL bDispatcher = GetDispatcher() != nullptr ? GetDispatcher()->OnPacket(*this) : TRUE;
        return m_bBaseResult ? bBase : bDispatcher;
    }
    BOOL m_bBaseResult = TRUE;
};

// The base fixture supplies one simulator, host, dispatcher and session. Tests that run several
// cases build their own set for each, so no session state carries over from one case to the next.
class TradeSocketTest : public SessionFixture
{
protected:
    // Connects another session (of a test's own class) to the fixture's simulator.
    void Connect(CTradeSession& session)
    {
        // Host and dispatcher are set before Connect, so that they see what happens during
        // connecting and login. The assertions here leave just this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        session.SetHost(&m_host);
        session.SetDispatcher(&m_dispatcher);
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.1", m_sim.m_nPort, nullptr, nullptr));
        CString strRights, strOrderNo;
        ASSERT_TRUE(session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
    }
};
} // namespace

// The server decides here and the session takes the flag from its answer inside Connect. The login
// and a two-packet query then show that the link works in the mode chosen, and the log shows which
// mode the server took.
TEST_F(TradeSocketTest, ClientHandshakeFollowsTheServersSubnetRule)
{
    struct Case
    {
        const char* pszBind;
        const char* pszServerMask;
        int nEncrypt;
    };
    // The client's end is 127.0.0.1; a /32 mask puts 127.0.0.2 into another subnet.
    const Case cases[] = {
        {"127.0.0.1", "255.255.255.0", 0},
        {"127.0.0.2", "255.255.255.255", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszBind);
        TempFolder folder;
        Simulator sim(folder);
        ASSERT_NO_FATAL_FAILURE(
            sim.Start(std::string("--account --encrypt auto --bind ") + c.pszBind + " --netmask " + c.pszServerMask));
        CRecordingHost host;
        CRecordingDispatcher dispatcher;
        CTradeSession session;
        session.SetHost(&host);
        session.SetDispatcher(&dispatcher);
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect(c.pszBind, sim.m_nPort, nullptr, nullptr));
        EXPECT_EQ(c.nEncrypt, session.m_bEncrypt);
        // Packets before the handshake answer are dropped unseen.
        EXPECT_EQ(0, dispatcher.Count(TRADE_HANDSHAKE_ANS));
        CString strRights, strOrderNo;
        ASSERT_TRUE(session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
        EXPECT_STREQ("ABCQ", strRights);
        ASSERT_TRUE(session.QueryTradeCodes('*', "800001"));
        EXPECT_EQ(2, dispatcher.Count(TRADE_QUERY_TRADE_CODES_ANS));
        session.Close();
        const std::vector<std::string> log = sim.FinalLog();
        const std::string strHandshake = std::string("HANDSHAKE by=client encrypt=") + (c.nEncrypt ? "1" : "0");
        EXPECT_EQ(1u, sim.Lines(strHandshake.c_str()).size());
        const std::vector<std::string> logins = sim.Lines("LOGIN ");
        ASSERT_EQ(1u, logins.size());
        EXPECT_EQ(ACCOUNT, Field(logins[0], "account"));
        // The handshake body as the server deciphered it.
        const std::vector<std::string> recv = sim.Lines("RECV type=0 ");
        ASSERT_EQ(1u, recv.size());
        EXPECT_EQ("0100000000000050080000000000000000", Field(recv[0], "body"));
        // The second header byte is the packet type: 00 here, 7F for type 127 and FF for type 255
        // in the heartbeat tests.
        EXPECT_EQ("2A000300", Field(recv[0], "hdr").substr(0, 8));
    }
}

// The link starts plain and the server's handshake comes later, in the middle of a session, so a
// change of m_bEncrypt comes from that handshake and not from the connect. The rows show that the
// client's mask decides and that the server's flag matters only in being valid.
TEST_F(TradeSocketTest, ServerHandshakeIsAnsweredByTheSubnetRule)
{
    struct Case
    {
        const char* pszClientMask;
        int nServerFlag;
        int nResult;     // the client's answer
        int nAnswerFlag; // body byte 0 of the answer
        int nEncrypt;    // the flag afterwards
    };
    // The server is 127.0.0.2, the client 127.0.0.1.
    const Case cases[] = {
        {"255.255.255.0", 1, 0, 0, 0},   // same subnet: plain
        {"255.255.255.255", 1, 0, 1, 1}, // another subnet: enciphered
        {"255.255.255.255", 0, 0, 1, 1}, // the client decides, whatever the server's flag
        {"255.255.255.255", 2, 1, 1, 0}, // a flag other than 0 or 1 is refused, nothing changes
        {"not a mask", 1, 0, 0, 0},      // a bad setting takes the default mask
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pszClientMask << " flag " << c.nServerFlag);
        TempFolder folder;
        Simulator sim(folder);
        ASSERT_NO_FATAL_FAILURE(sim.Start("--account --encrypt off --bind 127.0.0.2",
                                          "recv 50\nhandshake flag=" + std::to_string(c.nServerFlag) + "\n"));
        CRecordingHost host;
        // The session takes the mask from its host, so each row sets it there before connecting.
        host.m_strNetMask = c.pszClientMask;
        CRecordingDispatcher dispatcher;
        CTradeSession session;
        session.SetHost(&host);
        session.SetDispatcher(&dispatcher);
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.2", sim.m_nPort, nullptr, nullptr));
        ASSERT_EQ(0, session.m_bEncrypt);
        CString strRights, strOrderNo;
        ASSERT_TRUE(session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
        // The server's handshake comes by a read event; the socket answers it itself.
        ASSERT_TRUE(PumpUntil([&] { return dispatcher.Count(TRADE_HANDSHAKE) == 1; }));
        EXPECT_EQ(c.nEncrypt, session.m_bEncrypt);
        // The link goes on in the new mode.
        ASSERT_TRUE(session.QueryTradeCodes('*', "800001"));
        session.Close();
        sim.FinalLog();
        const std::vector<std::string> answers = sim.Lines("RECV type=128 ");
        ASSERT_EQ(1u, answers.size());
        EXPECT_EQ(std::to_string(c.nResult), Field(answers[0], "result"));
        const std::string strBody = Field(answers[0], "body");
        ASSERT_EQ(34u, strBody.size());
        // 34 digits are 17 bytes, and the first holds the client's flag. In the refused row it
        // still reads 01 while m_bEncrypt stays 0, so the result field, not this byte, tells
        // whether the mode changed.
        EXPECT_EQ(c.nAnswerFlag ? "01" : "00", strBody.substr(0, 2));
        EXPECT_EQ("00000000000050080000000000000000", strBody.substr(2));
        // The answer and the next request repeat the server's header bytes 18 to 46.
        const std::vector<std::string> sent = sim.Lines("SENT type=0 ");
        ASSERT_EQ(1u, sent.size());
        const std::string strServer = Field(sent[0], "hdr").substr(36, 58);
        EXPECT_EQ(strServer, Field(answers[0], "hdr").substr(36, 58));
        const std::vector<std::string> codes = sim.Lines("RECV type=85 ");
        ASSERT_EQ(1u, codes.size());
        EXPECT_EQ(strServer, Field(codes[0], "hdr").substr(36, 58));
        const std::string strExpected = std::string("HANDSHAKE by=server encrypt=") + (c.nEncrypt ? "1" : "0") +
                                        " result=" + std::to_string(c.nResult);
        EXPECT_EQ(1u, sim.Lines(strExpected.c_str()).size());
    }
}

// Covers the second way to connect, where no call waits for the answer: the handshake goes out and
// comes back through socket events, which are handled while PumpUntil runs.
TEST_F(TradeSocketTest, AsynchronousConnectSendsTheHandshake)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account --encrypt on"));
    ASSERT_TRUE(m_session.Create());
    // The qualified call goes past the session's own Connect, which would wait for the answer. On
    // a non-blocking socket WSAEWOULDBLOCK is the normal result and means the connect is under
    // way.
    if (!m_session.CAsyncSocket::Connect("127.0.0.1", m_sim.m_nPort))
    {
        ASSERT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
    }
    // OnConnect sends the handshake; its answer reaches the dispatcher by a read event.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_HANDSHAKE_ANS) == 1; }));
    const DispatchedPacket* pAnswer = m_dispatcher.Last(TRADE_HANDSHAKE_ANS);
    ASSERT_EQ(TRADE_HANDSHAKE_SIZE, static_cast<int>(pAnswer->body.size()));
    EXPECT_EQ(1, pAnswer->body[0]);
    // The simulator may log the handshake after its answer has left.
    EXPECT_EQ(1u, m_sim.WaitForLines("HANDSHAKE by=client encrypt=1", 1).size());
}

// Three order packets are on their way, flagged first, middle and last. The wait takes one and
// leaves the rest to the read events, so a caller that doesn't ask for the last packet must expect
// more to be dispatched afterwards.
TEST_F(TradeSocketTest, WaitWithoutLastFlagReturnsAtTheFirstPacket)
{
    // ignore 60 keeps the simulator's account from answering the order query itself, so the
    // scripted packets are the only answer. recv 60 holds them until the query has come; 60 + 128
    // = 188 is the answer type.
    const std::string strScript = "ignore 60\nrecv 50\nrecv 60\n"
                                  "send 188 flags=2 body=" +
                                  Hex(OrderItemRecord(1001)) +
                                  "\n"
                                  "send 188 flags=0 body=" +
                                  Hex(OrderItemRecord(1002)) +
                                  "\n"
                                  "send 188 flags=1 body=" +
                                  Hex(OrderItemRecord(1003)) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryOrders());
    // FALSE here is not a timeout: the packet was dispatched and no message box opened.
    EXPECT_FALSE(m_session.WaitForReply(TRADE_QUERY_ORDERS_ANS, FALSE));
    ASSERT_EQ(1, m_dispatcher.Count(TRADE_QUERY_ORDERS_ANS));
    EXPECT_EQ(TRADE_FLAG_FIRST, m_dispatcher.Last(TRADE_QUERY_ORDERS_ANS)->byFlags);
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    // The two further packets are dispatched later, from the read events.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_ORDERS_ANS) == 3; }));
    const std::vector<DispatchedPacket> packets = m_dispatcher.OfType(TRADE_QUERY_ORDERS_ANS);
    const BYTE byFlags[3] = {TRADE_FLAG_FIRST, 0, TRADE_FLAG_LAST};
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(byFlags[i], packets[i].byFlags);
        // The socket put the record's numbers into host order.
        EXPECT_EQ(1001u + i, ReadU32(packets[i].body, 20, false));
        EXPECT_EQ(3u, ReadU32(packets[i].body, 68, false));
    }
}

TEST_F(TradeSocketTest, WaitForTradeCodesTakesOnlyTheLastPacket)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryTradeCodes('S', "800001"));
    // Both packets were dispatched before the wait returned.
    const std::vector<DispatchedPacket> packets = m_dispatcher.OfType(TRADE_QUERY_TRADE_CODES_ANS);
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ(TRADE_FLAG_FIRST, packets[0].byFlags);
    EXPECT_EQ(TRADE_FLAG_LAST, packets[1].byFlags);
    EXPECT_EQ(2 * TRADE_CODE_ITEM_SIZE, static_cast<int>(packets[1].body.size()));
}

// A header may arrive in pieces. Each gap of 40 ms counts as 40 * 50 = 2000 ms on the scaled
// clock, so the two gaps take 4 s of the 20 s limit and the read goes on.
TEST_F(TradeSocketTest, HeaderInThreeSegmentsWithinTheLimit)
{
    // 48 header bytes in three segments, 2 s (scaled) apart.
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", "ignore 57\nrecv 50\nrecv 57\nsend 185 split=3 gap=40\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Started after the login, so connecting and logging in run at normal speed and the scale
    // touches the query's wait alone.
    CScaledClockSource clock(50);
    ClockScope scope(&clock);
    ASSERT_TRUE(m_session.QueryCustomers(TRUE));
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    ASSERT_EQ(1, m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS));
    EXPECT_TRUE(m_dispatcher.Last(TRADE_QUERY_CUSTOMERS_ANS)->body.empty());
    EXPECT_EQ(0, m_session.m_bReloginPending);
}

// 300 ms * 50 gives 15 s a gap. Either gap would fit the 20 s limit by itself; the failure shows
// that the limit runs from the start of the read and does not begin anew with each segment.
TEST_F(TradeSocketTest, GapBeyondTheLimitTimesOutAndDropsTheLink)
{
    // The first gap takes 15 s (scaled), the second ends 30 s after the read began.
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", "ignore 57\nrecv 50\nrecv 57\nsend 185 split=3 gap=300\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    {
        CScaledClockSource clock(50);
        ClockScope scope(&clock);
        EXPECT_FALSE(m_session.QueryCustomers(TRUE));
    }
    EXPECT_EQ(std::vector<std::string>{std::string("网络数据接收超时")}, m_host.m_messageBoxes);
    EXPECT_STREQ(std::string("网络数据接收超时").c_str(), m_session.m_szText);
    EXPECT_EQ(0, m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS));
    // Half a header is gone: the stream is out of step and the link counts as lost.
    EXPECT_EQ(1, m_session.m_bReloginPending);
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
    EXPECT_EQ(std::vector<bool>{false}, m_host.m_reconnectCommand);
    // Nothing more is read from that stream: the connection is closed.
    EXPECT_EQ(INVALID_SOCKET, m_session.m_hSocket);
}

// Same timeout as in the test before, but not one byte of a packet was read, so the stream is
// still in step. The message box is the same, yet the session stays logged in and the next query
// works.
TEST_F(TradeSocketTest, SilenceTimesOutAndKeepsTheLink)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", "ignore 57\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const DWORD dwStart = GetTickCount();
    {
        CScaledClockSource clock(50);
        ClockScope scope(&clock);
        EXPECT_FALSE(m_session.QueryCustomers(TRUE));
    }
    // 20 s at fifty times the speed.
    const DWORD dwElapsed = GetTickCount() - dwStart;
    // 20000 ms / 50 = 400 ms of real time. The lower bound leaves room for the coarse steps of
    // GetTickCount, the upper for a busy machine.
    EXPECT_GE(dwElapsed, 350u);
    EXPECT_LT(dwElapsed, 5000u);
    EXPECT_EQ(std::vector<std::string>{std::string("网络数据接收超时")}, m_host.m_messageBoxes);
    EXPECT_EQ(0, m_session.m_bReloginPending);
    EXPECT_EQ(1, m_session.m_bLoggedIn);
    // Still usable.
    ASSERT_TRUE(m_session.QueryTradeCodes('*', "800001"));
}

// A length over the limit can't be read past, since the start of the next packet is then unknown.
// So the link is dropped and a reconnect started, unlike a bad checksum, which costs one packet.
TEST_F(TradeSocketTest, FramingErrorsDropTheLink)
{
    // Each is one above the largest value accepted: 256 for the text and 5120 for the body, as the
    // next test shows.
    const char* const options[] = {"textlen=257", "bodylen=5121"};
    for (const char* pszOption : options)
    {
        SCOPED_TRACE(pszOption);
        TempFolder folder;
        Simulator sim(folder);
        ASSERT_NO_FATAL_FAILURE(sim.Start("--account", std::string("ignore 57\nrecv 50\nrecv 57\nsend 185 ") +
                                                           pszOption + " body=" + Hex(CustomerRecord("800001")) +
                                                           "\n"));
        CRecordingHost host;
        CRecordingDispatcher dispatcher;
        CTradeSession session;
        session.SetHost(&host);
        session.SetDispatcher(&dispatcher);
        ASSERT_TRUE(session.Create());
        ASSERT_TRUE(session.Connect("127.0.0.1", sim.m_nPort, nullptr, nullptr));
        CString strRights, strOrderNo;
        ASSERT_TRUE(session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
        EXPECT_FALSE(session.QueryCustomers(TRUE));
        EXPECT_EQ(std::vector<std::string>{std::string("数据包格式错误")}, host.m_messageBoxes);
        EXPECT_TRUE(host.HasStatus(std::string("数据包格式错误")));
        EXPECT_EQ(0, dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS));
        EXPECT_EQ(1, session.m_bReloginPending);
        EXPECT_EQ(1, host.m_nTimerStarts);
    }
}

TEST_F(TradeSocketTest, LargestTextAndBodyAreAccepted)
{
    const std::string strText(256, 'T');
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on", "ignore 57\nrecv 50\nrecv 57\nsend 185 text=\"" +
                                                                          strText + "\" bodyfill=5120:0x41\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryCustomers(TRUE));
    ASSERT_EQ(1, m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS));
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_QUERY_CUSTOMERS_ANS);
    EXPECT_EQ(strText, p->strText);
    EXPECT_EQ(TRADE_MAX_BODY, static_cast<int>(p->body.size()));
    EXPECT_EQ(std::vector<BYTE>(TRADE_MAX_BODY, 0x41), p->body);
    EXPECT_TRUE(m_host.HasStatus(strText));
}

// The damaged packet's length was right, so the stream is in step and just its contents are thrown
// away. The query that was waiting ends with FALSE, and the good answer behind it comes by a read
// event.
TEST_F(TradeSocketTest, BadChecksumDropsOnePacketAndKeepsTheKeyChain)
{
    const std::string strScript = "ignore 57\nrecv 50\nrecv 57\n"
                                  "send 185 flags=3 badcrc body=" +
                                  Hex(CustomerRecord("800009")) +
                                  "\n"
                                  "send 185 flags=3 body=" +
                                  Hex(CustomerRecord("800001")) + Hex(CustomerRecord("800002")) + "\n";
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on", strScript));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The test needs enciphering on: on a plain link the next packet would open whatever key the
    // damaged one had left.
    ASSERT_EQ(1, m_session.m_bEncrypt);
    EXPECT_FALSE(m_session.QueryCustomers(TRUE));
    EXPECT_EQ(std::vector<std::string>{std::string("数据包校验错")}, m_host.m_messageBoxes);
    EXPECT_TRUE(m_host.HasStatus(std::string("数据包校验错")));
    EXPECT_EQ(0, m_session.m_bReloginPending);
    // The next packet opens under the key the damaged one brought.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS) == 1; }));
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_QUERY_CUSTOMERS_ANS);
    std::vector<BYTE> expected = CustomerRecord("800001");
    const std::vector<BYTE> second = CustomerRecord("800002");
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Hex(expected), Hex(p->body));
}

// Runs the whole life of a dead link on a clock that moves only by Advance: start at 0, heartbeats
// at 2.5 s and every 20 s up to 122.5 s, loss at 142.5 s. The simulator ignores type 127, so no
// answer sets the count back.
TEST_F(TradeSocketTest, HeartbeatsCountLostAnswersAndDeclareTheLinkLost)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", "ignore 127\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CFixedClockSource clock;
    clock.SetUnixTime(1710466205); // 2024-03-15 01:30:05 UTC
    clock.SetTickCount(100000);
    ClockScope scope(&clock);
    m_session.m_nPingInterval = 20;
    m_session.m_nPingTimeout = 2500;
    // Clears the texts from connecting and login, so the checks below see those of the heartbeat.
    m_host.m_statusTexts.clear();

    EXPECT_EQ(0, m_session.SendPing()); // the first call only starts the clock
    // One millisecond short of m_nPingTimeout nothing is sent; the next millisecond brings the
    // heartbeat. The loop below tests the edge of m_nPingInterval the same way, 19999 and then 1.
    clock.Advance(2499);
    EXPECT_EQ(0, m_session.SendPing());
    clock.Advance(1);
    // What SendPing returns is the count of unanswered heartbeats, the new one included, or 0 when
    // it sends none.
    EXPECT_EQ(1, m_session.SendPing()); // first heartbeat, 2.5 s after the start
    EXPECT_TRUE(m_host.m_statusTexts.empty());
    for (int k = 1; k <= 6; k++)
    {
        clock.Advance(19999);
        EXPECT_EQ(0, m_session.SendPing()) << k;
        clock.Advance(1);
        // Before heartbeat k + 1 goes out, k are unanswered, and the status text names k: in the
        // last round the call returns 7 and the text says 6.
        EXPECT_EQ(k + 1, m_session.SendPing()) << k;
        char szText[80];
        snprintf(szText, sizeof(szText), "已丢失 %d 次应答,可能连接已断", k);
        EXPECT_EQ(std::string(szText), m_host.m_statusTexts.back());
    }
    EXPECT_EQ(1, m_session.m_bLoggedIn);
    // 140 s after the first unanswered heartbeat: the link is lost.
    clock.Advance(20000);
    EXPECT_EQ(0, m_session.SendPing());
    ASSERT_GE(m_host.m_statusTexts.size(), 2u);
    EXPECT_EQ(std::string("已丢失 7 次应答,可能连接已断"), m_host.m_statusTexts[m_host.m_statusTexts.size() - 2]);
    EXPECT_EQ(std::string("PING无响应，TCP连接已断，正尝试重连..."), m_host.m_statusTexts.back());
    EXPECT_EQ(0, m_session.m_bLinkUp);
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(1, m_session.m_bReloginPending);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
    EXPECT_EQ(std::vector<bool>{false}, m_host.m_reconnectCommand);
    EXPECT_EQ(0, m_session.m_bEncrypt);
    EXPECT_EQ(INVALID_SOCKET, m_session.m_hSocket);
    // Not logged in: nothing more is sent.
    clock.Advance(60000);
    EXPECT_EQ(0, m_session.SendPing());

    const std::vector<std::string> pings = m_sim.WaitForLines("RECV type=127 ", 7);
    ASSERT_EQ(7u, pings.size());
    for (size_t i = 0; i < pings.size(); i++)
    {
        const std::vector<BYTE> body = FromHex(Field(pings[i], "body"));
        ASSERT_EQ(static_cast<size_t>(TRADE_PING_SIZE), body.size());
        EXPECT_EQ(std::vector<BYTE>(20, 0), std::vector<BYTE>(body.begin(), body.begin() + 20));
        EXPECT_EQ(i, ReadU32(body, 20, true));
        EXPECT_EQ(0u, ReadU32(body, 24, true));
        // Sent 2.5 s after the start and every 20 s after that, in whole seconds.
        EXPECT_EQ(1710466205u + 2 + 20 * i, ReadU32(body, 28, true));
        EXPECT_EQ(0u, ReadU32(body, 32, true));
        EXPECT_EQ(0, ReadU16(body, 36, true));
        EXPECT_EQ(5, ReadU16(body, 38, true));
        EXPECT_EQ("2A7F0300", Field(pings[i], "hdr").substr(0, 8));
    }
}

// Here the simulator answers. After the count is back at 0 the next heartbeat returns 1 again,
// where two unanswered in a row would return 2.
TEST_F(TradeSocketTest, AnyPacketResetsTheLostCount)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CFixedClockSource clock;
    clock.SetTickCount(5000);
    ClockScope scope(&clock);
    m_session.m_nPingInterval = 20;
    m_session.m_nPingTimeout = 2500;
    EXPECT_EQ(0, m_session.SendPing());
    clock.Advance(2500);
    EXPECT_EQ(1, m_session.SendPing());
    // The answer (255) comes back: the count goes to zero.
    ASSERT_TRUE(PumpUntil([&] { return m_session.m_nLostReplies == 0; }));
    ASSERT_EQ(1, m_dispatcher.Count(TRADE_PING_ANS));
    // The answer's counters moved once more on arrival: 0 + 1 + 1 and 5 - 1 - 1.
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_PING_ANS);
    EXPECT_EQ(2, ReadU16(p->body, 36, false));
    EXPECT_EQ(3, ReadU16(p->body, 38, false));
    clock.Advance(20000);
    EXPECT_EQ(1, m_session.SendPing());
}

// Connected but never logged in: 20 calls over 200 s of clock time send nothing, checked both by
// the return value and in the server's log.
TEST_F(TradeSocketTest, NoHeartbeatWhileNotLoggedIn)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    CFixedClockSource clock;
    ClockScope scope(&clock);
    for (int i = 0; i < 20; i++)
    {
        EXPECT_EQ(0, m_session.SendPing());
        clock.Advance(10000);
    }
    m_session.Close();
    m_sim.FinalLog();
    EXPECT_TRUE(m_sim.Lines("RECV type=127 ").empty());
}

// The heartbeat in the other direction. The counters 7 and 9 become 8 and 8 on arrival and 9 and 7
// in the answer: the first goes up and the second down, once for receiving and once for answering.
TEST_F(TradeSocketTest, ServerHeartbeatIsAnsweredWithItsCountersMovedTwice)
{
    std::vector<BYTE> ping(TRADE_PING_SIZE, 0);
    PutU32(ping, 20, 3);
    PutU32(ping, 28, 1700000000);
    PutU16(ping, 36, 7);
    PutU16(ping, 38, 9);
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on", "recv 50\nsend 127 body=" + Hex(ping) + "\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_PING) == 1; }));
    // The received record in host order, counters moved once.
    const DispatchedPacket* p = m_dispatcher.Last(TRADE_PING);
    EXPECT_EQ(8, ReadU16(p->body, 36, false));
    EXPECT_EQ(8, ReadU16(p->body, 38, false));
    const std::vector<std::string> answers = m_sim.WaitForLines("RECV type=255 ", 1);
    ASSERT_EQ(1u, answers.size());
    const std::vector<BYTE> body = FromHex(Field(answers[0], "body"));
    ASSERT_EQ(static_cast<size_t>(TRADE_PING_SIZE), body.size());
    EXPECT_EQ(3u, ReadU32(body, 20, true));
    // Offset 28 comes back as the server sent it, while offset 32 is filled with the answering
    // side's own time, which the check below allows to differ by 5 s.
    EXPECT_EQ(1700000000u, ReadU32(body, 28, true));
    EXPECT_EQ(9, ReadU16(body, 36, true));
    EXPECT_EQ(7, ReadU16(body, 38, true));
    const DWORD dwNow = static_cast<DWORD>(time(nullptr));
    EXPECT_NEAR(static_cast<double>(dwNow), static_cast<double>(ReadU32(body, 32, true)), 5.0);
    EXPECT_EQ("2AFF0300", Field(answers[0], "hdr").substr(0, 8));
}

// A script sends several kinds of packet, ending with two messages. TCP keeps their order, so once
// both messages are dispatched the earlier packets have been handled too.
TEST_F(TradeSocketTest, SocketDispatchCallsTheRecordHandlers)
{
    std::vector<BYTE> contract(TRADE_CONTRACT_SIZE, 0);
    contract[0] = 'G';
    PutU16(contract, 2, 300);
    PutText(contract, 12, "IF2406");
    std::vector<BYTE> message(TRADE_MESSAGE_SIZE, 0);
    message[25] = 0x82;
    // Edge cases by turn: a customer answer without a body, two contracts in one packet, a gateway
    // state the socket has no name for, an empty exchange list, and a message body of one byte.
    const std::string strScript = "recv 50\n"
                                  "send 185 flags=2\n"
                                  "send 186 flags=3 body=" +
                                  Hex(contract) + Hex(contract) +
                                  "\n"
                                  "send 139 lead=S body=0002\n"
                                  "send 254 state=P\n"
                                  "send 254 state=X\n"
                                  "send 146 flags=3\n"
                                  "send 140 body=" +
                                  Hex(message) +
                                  "\n"
                                  "send 140 body=00\n";
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account", strScript));
    CHandlerSession session;
    ASSERT_NO_FATAL_FAILURE(Connect(session));
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_MESSAGE_ANS) == 2; }));

    // A list answer's first packet without records calls its handler once.
    ASSERT_EQ(1, session.Count("customer"));
    EXPECT_FALSE(session.m_calls[0].bRecord);
    // Position flags are not the packet's flags: the packet's first flag is 2, yet the handler
    // gets 1 for the first position. In the contract packet the first of two records gets 1 and
    // the last gets 2.
    EXPECT_EQ(1, session.m_calls[0].nValue);
    // Records in host order with their position flags.
    ASSERT_EQ(2, session.Count("contract"));
    EXPECT_EQ(1, session.m_calls[1].nValue);
    EXPECT_EQ(300u, session.m_calls[1].dwNumber);
    EXPECT_EQ(2, session.m_calls[2].nValue);
    EXPECT_EQ(300u, session.m_calls[2].dwNumber);
    // Exchange state: the lead byte names the exchange, the code in host order.
    EXPECT_EQ("exchangestate", session.m_calls[3].strName);
    EXPECT_EQ('S', session.m_calls[3].nValue);
    EXPECT_EQ(2u, session.m_calls[3].dwNumber);
    EXPECT_EQ(2, ReadU16(m_dispatcher.Last(TRADE_EXCHANGE_STATE)->body, 0, false));
    // Gateway states and their status texts.
    EXPECT_EQ('P', session.m_calls[4].nValue);
    EXPECT_EQ('X', session.m_calls[5].nValue);
    EXPECT_TRUE(m_host.HasStatus(std::string("当前网关状态：暂停")));
    EXPECT_TRUE(m_host.HasStatus(std::string("当前网关状态：未知")));
    // An empty exchange list.
    EXPECT_EQ(0, session.Count("exchange"));
    // Unlike the customer list above, an empty exchange list makes no handler call; a status text
    // takes its place.
    EXPECT_TRUE(m_host.HasStatus(std::string("您没有设置交易所!")));
    // A whole message only.
    ASSERT_EQ(1, session.Count("message"));
    // The one-byte message came last but made no call, so the last entry is still the whole
    // message.
    EXPECT_EQ(0x82, session.m_calls.back().nValue);
}

// While the session waits for customers, an empty exchange list arrives. Whether that ends the
// wait depends on the result of OnPacket, and the test runs the same two packets under each of the
// two results.
TEST_F(TradeSocketTest, EmptyExchangeListEndsAWaitOnlyUnderTheSocketsOwnResult)
{
    const std::string strScript = "ignore 57\nrecv 50\nrecv 57\nsend 146 flags=3\nsend 185 flags=3\n"
                                  "recv 57\nsend 146 flags=3\nsend 185 flags=3\n";
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account", strScript));
    CBaseResultSession session;
    ASSERT_NO_FATAL_FAILURE(Connect(session));
    // The socket's own result for an empty exchange list is 0: the wait ends.
    EXPECT_FALSE(session.QueryCustomers(TRUE));
    EXPECT_EQ(1, m_dispatcher.Count(TRADE_EXCHANGE_LIST));
    EXPECT_EQ(0, m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS));
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    EXPECT_TRUE(m_host.HasStatus(std::string("您没有设置交易所!")));
    // The first query's answer is taken in before the second query starts; left over, it could end
    // the second wait in place of its own answer.
    ASSERT_TRUE(PumpUntil([&] { return m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS) == 1; }));
    // The session's result is its dispatcher's: the wait goes on to its answer.
    session.m_bBaseResult = FALSE;
    EXPECT_TRUE(session.QueryCustomers(TRUE));
    EXPECT_EQ(2, m_dispatcher.Count(TRADE_EXCHANGE_LIST));
    EXPECT_EQ(2, m_dispatcher.Count(TRADE_QUERY_CUSTOMERS_ANS));
}

TEST_F(TradeSocketTest, FileListEntriesOfSettlementStatements)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryFiles(1, "T_SETTLE", ACCOUNT, "800001"));
    ASSERT_EQ(2u, m_dispatcher.m_fileEntries.size());
    EXPECT_EQ("2 20240314", m_dispatcher.m_fileEntries[0].strText);
    EXPECT_EQ(1, m_dispatcher.m_fileEntries[0].byKind);
    EXPECT_EQ(0, m_dispatcher.m_fileEntries[0].nEntry);
    EXPECT_EQ("1 20240313", m_dispatcher.m_fileEntries[1].strText);
    EXPECT_EQ(3, m_dispatcher.m_fileEntries[1].byKind);
    EXPECT_EQ(1, m_dispatcher.m_fileEntries[1].nEntry);
}

TEST_F(TradeSocketTest, FileListWithAPartialEntryReadsNothingBeyondTheBody)
{
    // Head, one whole entry and 30 bytes of a second: (length - 20) / 43 = 1 entry.
    std::vector<BYTE> body(TRADE_FILE_LIST_HEAD_SIZE + TRADE_FILE_ENTRY_SIZE + 30, 0);
    // 20 + 43 + 30 = 93 bytes, so 73 / 43 rounds down to 1. The first entry starts at 20 with its
    // text at 32, the second at 63.
    body[20] = 4;
    PutText(body, 21, "T_SETTLE");
    PutText(body, 32, "2 whole");
    // The start of the partial entry is filled in, so reading it would show up as a second entry
    // in the dispatcher.
    body[63] = 5;
    PutText(body, 64, "T_SETTLE");
    ASSERT_NO_FATAL_FAILURE(
        StartAndConnect("--account", "ignore 82\nrecv 50\nrecv 82\nsend 210 flags=3 body=" + Hex(body) + "\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(m_session.QueryFiles(1, "T_SETTLE", ACCOUNT, "800001"));
    ASSERT_EQ(1u, m_dispatcher.m_fileEntries.size());
    EXPECT_EQ("2 whole", m_dispatcher.m_fileEntries[0].strText);
}

// The close can be met twice: by the read inside the wait and by the close event after it. The
// first reports it and starts the timer; the second must add nothing.
TEST_F(TradeSocketTest, CloseDuringAWaitIsToldOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account --encrypt on", "ignore 57\nrecv 50\nrecv 57\nclose\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_FALSE(m_session.QueryCustomers(TRUE));
    EXPECT_EQ(std::vector<std::string>{std::string("网络连接中断")}, m_host.m_messageBoxes);
    EXPECT_TRUE(m_host.HasStatus(std::string("网络连接中断")));
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(0, m_session.m_bLinkUp);
    EXPECT_EQ(1, m_session.m_bReloginPending);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
    // A close in the middle of a read resets the keys.
    EXPECT_EQ(0, m_session.m_bEncrypt);
    // Compared over eight characters: the send key is back at its starting value, so a new
    // connection can begin in step with the server.
    EXPECT_EQ(0, memcmp(m_session.m_szSendKey, "PLOWMEDU", 8));
    // The close event that follows is not told again.
    PumpUntil([] { return false; }, 300);
    // The pump's condition is never true, so it runs to its limit and gives a late close event its
    // chance to come.
    EXPECT_EQ(1u, m_host.m_messageBoxes.size());
    EXPECT_EQ(1, m_host.m_nTimerStarts);
}

TEST_F(TradeSocketTest, CloseAnnouncedByTheServerShowsNoMessageBox)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", "recv 50\nsleep 50\nclose\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // Set by hand in place of an announcement from the server. With it the loss still reaches the
    // status line and starts the timer; what falls away is the message box.
    m_session.m_bServerClosed = 1;
    ASSERT_TRUE(PumpUntil([&] { return m_session.m_bReloginPending == 1; }));
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
    EXPECT_TRUE(m_host.HasStatus(std::string("网络连接中断")));
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
}

TEST_F(TradeSocketTest, CloseWithoutMainWindowStartsNoTimer)
{
    ASSERT_NO_FATAL_FAILURE(StartAndConnect("--account", "recv 50\nsleep 50\nclose\n"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The missing main window keeps the timer from starting, but the loss is still reported by a
    // message box, and the session still counts as waiting for a new login.
    m_host.m_bMainWindow = FALSE;
    ASSERT_TRUE(PumpUntil([&] { return m_session.m_bReloginPending == 1; }));
    EXPECT_EQ(0, m_host.m_nTimerStarts);
    EXPECT_EQ(std::vector<std::string>{std::string("网络连接中断")}, m_host.m_messageBoxes);
}
