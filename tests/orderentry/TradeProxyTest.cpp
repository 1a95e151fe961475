// The connection through a SOCKS5 proxy: a small proxy on loopback relays to
// the simulator, with and without user and password, and refuses or answers
// oddly where a case asks it to.
#include "CantrelTestApp.h"
#include "TradeTestSupport.h"

#include <string>
#include <vector>

using namespace tradetest;

namespace
{
// Takes the simulator, session and host of SessionFixture for the direct connections; the proxy
// cases build their own set for each row.
class TradeProxyTest : public SessionFixture
{
};
} // namespace

TEST_F(TradeProxyTest, ConnectThroughTheProxy)
{
    // One row sets how the proxy behaves, what the client is configured with and what must come
    // out. An address type of 0 means the exchange ends before the proxy is asked for a server.
    struct Case
    {
        const char* pszName;
        bool bRequireUser;
        BYTE byReply;
        BYTE byBoundType;
        BYTE byVersion;
        bool bNoMethod;
        const char* pszServer; // the trading server the proxy is asked for
        const char* pszUser;   // nullptr: none configured
        const char* pszPassword;
        bool bConnected;
        const char* pszText; // m_szText after a failure
        int nError;          // socket error after a failure
        BYTE byAddressType;  // what the proxy was asked for (when it got that far)
    };
    // In "host unreachable" the proxy answers 4 to a request for "localhost": the connect fails
    // with WSAEHOSTUNREACH, and the address type is 3 because the name was sent. "wrong password"
    // stops earlier, so its address type is 0. Replies 2 and 5 share WSAECONNREFUSED and differ
    // only in their text.
    const Case cases[] = {
        {"no authentication", false, 0, 1, 5, false, "127.0.0.1", nullptr, nullptr, true, "", 0, 1},
        {"user and password", true, 0, 1, 5, false, "127.0.0.1", "puser", "ppass", true, "", 0, 1},
        {"server by name", false, 0, 1, 5, false, "localhost", nullptr, nullptr, true, "", 0, 3},
        // Bound addresses of other types are read to their exact length.
        {"bound name", false, 0, 3, 5, false, "127.0.0.1", nullptr, nullptr, true, "", 0, 1},
        {"bound IPv6", true, 0, 4, 5, false, "127.0.0.1", "puser", "ppass", true, "", 0, 1},
        {"user needed but none set", true, 0, 1, 5, false, "127.0.0.1", nullptr, nullptr, false,
         "代理服务器要求用户名和密码", WSAECONNREFUSED, 0},
        {"password needed", true, 0, 1, 5, false, "127.0.0.1", "puser", "", false, "代理服务器要求用户名和密码",
         WSAECONNREFUSED, 0},
        {"wrong password", true, 0, 1, 5, false, "127.0.0.1", "puser", "wrong", false, "代理服务器拒绝了用户名或密码",
         WSAECONNREFUSED, 0},
        {"connection refused", false, 5, 1, 5, false, "127.0.0.1", nullptr, nullptr, false,
         "代理服务器拒绝连接：连接被拒绝", WSAECONNREFUSED, 1},
        {"not allowed", true, 2, 1, 5, false, "127.0.0.1", "puser", "ppass", false, "代理服务器拒绝连接：规则不允许",
         WSAECONNREFUSED, 1},
        {"host unreachable", false, 4, 1, 5, false, "localhost", nullptr, nullptr, false,
         "代理服务器拒绝连接：主机不可达", WSAEHOSTUNREACH, 3},
        {"not SOCKS5", false, 0, 1, 4, false, "127.0.0.1", nullptr, nullptr, false, "代理服务器应答格式错误",
         WSAECONNREFUSED, 0},
        {"no acceptable method", false, 0, 1, 5, true, "127.0.0.1", nullptr, nullptr, false,
         "代理服务器不接受所给的认证方式", WSAECONNREFUSED, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Everything is built anew for each row, so no state carries over. Destruction runs in
        // reverse order: the session goes before the host and dispatcher it points to, and the
        // simulator before its folder.
        TempFolder folder;
        Simulator sim(folder);
        ASSERT_NO_FATAL_FAILURE(sim.Start("--account --encrypt on"));
        Socks5Proxy::Options options;
        options.bRequireUser = c.bRequireUser;
        // The proxy's expected pair stays the same in each row; the rows vary what the client
        // sends and whether it is needed.
        options.strUser = "puser";
        options.strPassword = "ppass";
        options.byReply = c.byReply;
        options.byBoundType = c.byBoundType;
        options.byVersion = c.byVersion;
        options.bNoAcceptableMethod = c.bNoMethod;
        options.nTargetPort = sim.m_nPort;
        Socks5Proxy proxy(options);

        CRecordingHost host;
        // With this set, Connect takes the address and port of the proxy, while the trading server
        // comes from m_strServerAddr and m_nServerPort.
        host.m_bProxy = TRUE;
        CRecordingDispatcher dispatcher;
        CTradeSession session;
        session.SetHost(&host);
        session.SetDispatcher(&dispatcher);
        session.m_strServerAddr = c.pszServer;
        session.m_nServerPort = static_cast<UINT>(sim.m_nPort);
        ASSERT_TRUE(session.Create());
        const BOOL bConnected = session.Connect("127.0.0.1", proxy.Port(), c.pszUser, c.pszPassword);
        // Fatal, because the checks below depend on the outcome. It leaves the whole test, so
        // later rows don't run.
        ASSERT_EQ(c.bConnected, bConnected != FALSE) << session.m_szText;
        // Both methods, 0 for none and 2 for user and password, are offered even when no user is
        // set, so a missing user shows only once the proxy picks 2. The extra parentheses keep the
        // comma in the braces from splitting the macro argument.
        EXPECT_EQ((std::vector<BYTE>{0, 2}), proxy.Methods());
        if (c.bConnected)
        {
            EXPECT_TRUE(proxy.Relayed());
            EXPECT_EQ(1, session.m_bEncrypt);
            CString strRights, strOrderNo;
            // Login and query prove that the relayed stream is usable. Bytes left over from the
            // proxy's reply, such as part of a longer bound address, would be taken for trading
            // data.
            ASSERT_TRUE(session.Login('*', 1, "cantrel", "80001234", "888888", strRights, strOrderNo, 0, "5.1"));
            ASSERT_TRUE(session.QueryTradeCodes('*', "800001"));
            EXPECT_TRUE(host.m_messageBoxes.empty());
        }
        else
        {
            EXPECT_FALSE(proxy.Relayed());
            EXPECT_STREQ(c.pszText, session.m_szText);
            EXPECT_TRUE(host.HasStatus(c.pszText));
            // Read before Close, since later socket calls on this thread could replace the last
            // error.
            EXPECT_EQ(c.nError, CAsyncSocket::GetLastError());
        }
        if (c.byAddressType != 0)
        {
            EXPECT_EQ(c.byAddressType, proxy.AddressType());
            // "localhost" must arrive as that name, which shows that the client leaves resolving
            // it to the proxy.
            EXPECT_EQ(c.pszServer, proxy.Address());
            EXPECT_EQ(sim.m_nPort, proxy.RequestedPort());
        }
        // User and password go to the proxy only when both are set.
        if (c.bRequireUser && c.pszUser != nullptr && c.pszPassword[0] != '\0')
        {
            EXPECT_EQ(c.pszUser, proxy.User());
            EXPECT_EQ(c.pszPassword, proxy.Password());
        }
        else
        {
            EXPECT_EQ("", proxy.User());
        }
        session.Close();
    }
}

TEST_F(TradeProxyTest, WithoutTheProxySettingUserAndPasswordAreIgnored)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account"));
    m_host.m_bProxy = FALSE;
    ASSERT_TRUE(m_session.Create());
    // Address and port are now those of the simulator itself, and the login that follows shows the
    // extra user and password did not disturb the session.
    ASSERT_TRUE(m_session.Connect("127.0.0.1", m_sim.m_nPort, "puser", "ppass"));
    ASSERT_NO_FATAL_FAILURE(LogIn());
}

TEST_F(TradeProxyTest, UnreachableServerFailsTheConnect)
{
    ASSERT_TRUE(m_session.Create());
    // No simulator runs here. The failure is reported through the return value and the socket
    // error, with no message box.
    EXPECT_FALSE(m_session.Connect("127.0.0.1", cantreltest::ClosedPort(), nullptr, nullptr));
    EXPECT_EQ(WSAECONNREFUSED, CAsyncSocket::GetLastError());
    EXPECT_TRUE(m_host.m_messageBoxes.empty());
}

TEST_F(TradeProxyTest, RefusedHandshakeShowsTheServersText)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--refuse \"server busy\""));
    ASSERT_TRUE(m_session.Create());
    EXPECT_FALSE(m_session.Connect("127.0.0.1", m_sim.m_nPort, nullptr, nullptr));
    // Here the connection itself is made and the server turns it down, so its own text reaches the
    // user in exactly one message box.
    EXPECT_EQ(std::vector<std::string>{"server busy"}, m_host.m_messageBoxes);
    EXPECT_EQ(0, m_session.m_bEncrypt);
}
