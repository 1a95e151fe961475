// A declared link loss ends the connection: after a framing error nothing more
// is read or dispatched from that stream, no login leaves on it, the loss is
// told once, and only the reconnect logs in again, on a new connection.
#include "TradePagesFake.h"

#include "TradeSession.h"

#include <cstring>
#include <string>
#include <vector>

using namespace tradetest;

namespace
{
const char* const ACCOUNT = "80001234";

// A session that counts the packets it hands to its dispatcher.
class CCountingSession : public CTradeSession
{
public:
    BOOL OnPacket() override
    {
        m_types.push_back(m_hdrIn.m_byType);
        return CTradeSession::OnPacket();
    }
    // The stream of the current connection is declared broken.
    void BreakStream() { OnStreamBroken(); }
    std::vector<BYTE> m_types;
};

// Lines of the simulator's log that begin with the prefix and belong to the
// n-th connection (the lines between its ACCEPT and the next one).
std::vector<std::string> ConnectionLines(const std::vector<std::string>& log, int nConnection, const char* pszPrefix)
{
    std::vector<std::string> lines;
    int nCurrent = 0;
    for (const std::string& strLine : log)
    {
        if (strLine.rfind("ACCEPT ", 0) == 0)
            nCurrent = atoi(Field(strLine, "connection").c_str());
        else if (nCurrent == nConnection && strLine.rfind(pszPrefix, 0) == 0)
            lines.push_back(strLine);
    }
    return lines;
}

int CountOf(const std::vector<std::string>& texts, const std::string& strText)
{
    int n = 0;
    for (const std::string& str : texts)
        if (str == strText)
            n++;
    return n;
}

struct LossCase
{
    const char* pszName;
    const char* pszOptions;
    int nEncrypt;
};

class TradeLinkLossTest : public ::testing::TestWithParam<LossCase>
{
protected:
    void SetUp() override
    {
        if (!SimulatorAvailable())
            GTEST_SKIP() << "QUOVEX_SIM_DIR is not set";
        ResetTradeGlobals();
        m_dispatcher.SetPages(&m_pages);
        m_session.SetHost(&m_host);
        m_session.SetDispatcher(&m_dispatcher);
    }
    void TearDown() override { ResetTradeGlobals(); }

    void ConnectAndLogIn()
    {
        ASSERT_TRUE(m_session.Create());
        ASSERT_TRUE(m_session.Connect("127.0.0.1", m_sim.m_nPort, nullptr, nullptr));
        CString strRights, strOrderNo;
        ASSERT_TRUE(m_session.Login('*', 1, "cantrel", ACCOUNT, "888888", strRights, strOrderNo, 0, "5.1"));
    }

    // What the reconnect timer's procedure does: a new connection with its
    // handshake, then the login.
    void Reconnect()
    {
        m_session.Close();
        ConnectAndLogIn();
    }

    TempFolder m_folder;
    Simulator m_sim{m_folder};
    CHookedHost m_host;
    CRecordingPages m_pages;
    CTradeDispatcher m_dispatcher;
    CCountingSession m_session;
};
} // namespace

// After the login: a header claiming a 65535-byte text, then a sound
// handshake answer and a login answer on the same stream.
TEST_P(TradeLinkLossTest, FramingErrorEndsTheConnection)
{
    const LossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(m_sim.Start(std::string("--account --connections 2 ") + c.pszOptions,
                                        "connection 1\nrecv 50\nsend 186 textlen=65535\nsend 128\nsend 178\nrecv\n"));
    ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn());
    ASSERT_EQ(c.nEncrypt, m_session.m_bEncrypt);
    const DWORD dwConnection = m_session.GetConnectionNumber();
    m_session.m_types.clear();

    // The client closes its end: the simulator's read of the connection ends.
    ASSERT_TRUE(PumpUntil([&] { return !m_sim.Lines("DISCONNECT").empty(); }, 5000))
        << "the connection was kept open after the framing error";
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(m_host.HasStatus("数据包格式错误"));
    // Nothing after the damaged header was dispatched.
    EXPECT_TRUE(m_session.m_types.empty());
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(0, m_session.m_bLinkUp);
    EXPECT_EQ(1, m_session.m_bReloginPending);
    EXPECT_EQ(0, m_session.m_bEncrypt);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
    EXPECT_EQ(0, m_host.m_nTimerStops);
    EXPECT_NE(dwConnection, m_session.GetConnectionNumber());
    // The only login on that connection is the first one.
    EXPECT_EQ(1u, ConnectionLines(m_sim.Log(), 1, "RECV type=50 ").size());

    // The reconnect: a new connection, its own handshake, a login on it.
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    EXPECT_EQ(1, m_session.m_bLoggedIn);
    EXPECT_EQ(c.nEncrypt, m_session.m_bEncrypt);
    EXPECT_EQ(0, m_session.m_bReloginPending);
    EXPECT_EQ(1, m_host.m_nTimerStops);
    const std::vector<std::string> log = m_sim.Log();
    const std::vector<std::string> handshakes = ConnectionLines(log, 2, "HANDSHAKE ");
    ASSERT_EQ(1u, handshakes.size());
    EXPECT_EQ(std::to_string(c.nEncrypt), Field(handshakes[0], "encrypt"));
    const std::vector<std::string> logins = ConnectionLines(log, 2, "RECV type=50 ");
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ("ok", Field(logins[0], "crc"));
    // An enciphered login brings the next key; a plain one none.
    EXPECT_EQ(c.nEncrypt != 0, Field(logins[0], "key") != "-");
}

// A stream of noise after the login: one loss, not one per bad header.
TEST_P(TradeLinkLossTest, GarbageStreamDeclaresTheLossOnce)
{
    const LossCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(m_sim.Start(std::string("--account --connections 2 ") + c.pszOptions,
                                        "connection 1\nrecv 50\ngarbage 9600 seed=7\nrecv\n"));
    ASSERT_NO_FATAL_FAILURE(ConnectAndLogIn());
    m_session.m_types.clear();
    ASSERT_TRUE(PumpUntil([&] { return !m_sim.Lines("DISCONNECT").empty(); }, 5000));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(1, m_host.m_nTimerStarts);
    EXPECT_EQ(std::vector<bool>{false}, m_host.m_reconnectCommand);
    EXPECT_LE(CountOf(m_host.m_statusTexts, "数据包格式错误"), 1);
    EXPECT_EQ(0, m_session.m_bLoggedIn);
    EXPECT_EQ(1u, ConnectionLines(m_sim.Log(), 1, "RECV type=50 ").size());
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    EXPECT_EQ(1, m_session.m_bLoggedIn);
    EXPECT_EQ(c.nEncrypt, m_session.m_bEncrypt);
}

INSTANTIATE_TEST_SUITE_P(Plain, TradeLinkLossTest, ::testing::Values(LossCase{"plain", "--encrypt off", 0}));
INSTANTIATE_TEST_SUITE_P(Enciphered, TradeLinkLossTest, ::testing::Values(LossCase{"enciphered", "--encrypt on", 1}));

// Packets kept while a dispatch runs (a wait inside its message box read
// them) are not dispatched when their connection is dropped meanwhile.
TEST(TradeLinkLossDispatchTest, PacketsKeptFromADroppedConnectionAreNotDispatched)
{
    ResetTradeGlobals();
    CHookedHost host;
    CRecordingPages pages;
    CTradeDispatcher dispatcher;
    CCountingSession session;
    dispatcher.SetPages(&pages);
    session.SetHost(&host);
    session.SetDispatcher(&dispatcher);
    session.m_bReloginPending = 1;

    auto deliver = [&](BYTE byType, BYTE byResult, const std::vector<BYTE>& body)
    {
        memset(&session.m_hdrIn, 0, sizeof(session.m_hdrIn));
        session.m_hdrIn.m_byLead = TRADE_LEAD_LINK;
        session.m_hdrIn.m_byType = byType;
        session.m_hdrIn.m_byFlags = TRADE_FLAG_FIRST | TRADE_FLAG_LAST;
        session.m_hdrIn.m_byResult = byResult;
        session.m_hdrIn.m_wBodyLength = static_cast<WORD>(body.size());
        session.m_szText[0] = '\0';
        if (!body.empty())
            memcpy(session.m_RecvBody, body.data(), body.size());
        return session.OnPacket();
    };
    std::vector<BYTE> contract(TRADE_CONTRACT_SIZE, 0);
    contract[0] = 'S';
    PutText(contract, 12, "cu2407");
    bool bNested = false;
    int nWaitingBeforeDrop = -1;
    host.m_onMessageBox = [&](const std::string&)
    {
        if (bNested)
            return;
        bNested = true;
        deliver(TRADE_QUERY_CONTRACTS_ANS, 0, contract);
        deliver(TRADE_HANDSHAKE_ANS, 0, std::vector<BYTE>(17, 1));
        deliver(TRADE_LOGIN_ANS, 0, std::vector<BYTE>());
        nWaitingBeforeDrop = dispatcher.GetWaitingCount();
        session.BreakStream();
    };
    // A refused re-login answer shows its text in a message box.
    deliver(TRADE_LOGIN_ANS, 1, std::vector<BYTE>());
    EXPECT_EQ(3, nWaitingBeforeDrop);
    EXPECT_EQ(0, dispatcher.GetWaitingCount());
    EXPECT_EQ(0, g_ContractList.GetCount());
    EXPECT_EQ(0, pages.Count("ContractPageFillList"));
    EXPECT_EQ(0, session.m_bLoggedIn);
    EXPECT_EQ(0, session.m_bLinkUp);
    EXPECT_EQ(0, session.m_bEncrypt);
    EXPECT_EQ(1, session.m_bReloginPending);
    ResetTradeGlobals();
}
