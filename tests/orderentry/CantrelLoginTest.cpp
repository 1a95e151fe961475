// The connect-and-login procedure against the trading simulator, and the
// connection settings it reads.
#include "CantrelTestApp.h"

#include "TradeLists.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cantreltest;

namespace
{
// One row of the table: the FirstServer value and the UseServer flags go into the settings file,
// and the two slot arrays say what must be read back from it.
struct ServerOrderCase
{
    // The number, counted from 1, of the server that the first slot takes; the others follow in a
    // ring, so 2 gives servers 2, 3, 1. The row with 7 fills its slots from server 1.
    int nFirstServer;
    // Indexed by server, not by slot. With FirstServer 2 and server 2 unused, the first slot stays
    // empty and servers 3 and 1 keep slots 2 and 3: the gap is not closed up.
    bool abUse[3];            // UseServer1..3
    const char* apszSlots[3]; // the slots' addresses ("" disabled)
    // 0 goes with an empty address, and the expected enabled flag of the slot is derived from it.
    int anPorts[3];
};

class ConnectSettingsTest : public ::testing::TestWithParam<ServerOrderCase>
{
};

// Works without a server: a settings file is built from the row, read through the app into a local
// settings object, and compared slot by slot.
TEST_P(ConnectSettingsTest, FirstServerAndUseServerFixTheSlots)
{
    const ServerOrderCase& c = GetParam();
    clienttest::ProgramFolder program;
    // ServerSelect=2 matches the section [ServerGroup2], which holds the server and validation
    // keys. ProxyPort is left out on purpose, so that the port read back is the default.
    std::string strText = "[Login]\r\nServerSelect=2\r\nProxyInuse=1\r\nProxyIP=10.0.0.9\r\nProxyUserName=u\r\n"
                          "[ServerGroup2]\r\nUseValidate=1\r\nValidateIP=10.0.0.7\r\nValidatePort=7001\r\n"
                          "ValidateDll=QVTEST.DLL\r\nFirstServer=" +
                          std::to_string(c.nFirstServer) + "\r\n";
    // Server k gets the address 10.0.0.k and the port 7000+k, so a slot's content shows which
    // server it came from: 7003 is server 3. An unused server gets its address and port too, so an
    // empty slot is the work of its UseServer flag.
    for (int k = 1; k <= 3; k++)
        strText += "UseServer" + std::to_string(k) + "=" + (c.abUse[k - 1] ? "1" : "0") + "\r\nServer" +
                   std::to_string(k) + "IP=10.0.0." + std::to_string(k) + "\r\nServer" + std::to_string(k) +
                   "Port=" + std::to_string(7000 + k) + "\r\n";
    clienttest::WriteFileBytes(program.File(L"Cantrel.ini"), strText);
    CString strPath;
    ASSERT_TRUE(Gf_LocateIniFile(strPath, "Cantrel"));

    TradeConnectSettings settings;
    // Set before the reading, to show below that reading the file leaves the account alone.
    settings.m_strAccount = "80001234";
    CTestCantrelApp app;
    app.ReadConnectSettings(settings);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_STREQ(c.apszSlots[i], settings.m_slots[i].m_strAddress) << "slot " << i + 1;
        EXPECT_EQ(c.anPorts[i], settings.m_slots[i].m_nPort) << "slot " << i + 1;
        EXPECT_EQ(c.anPorts[i] != 0, settings.m_slots[i].m_bEnabled != 0) << "slot " << i + 1;
    }
    EXPECT_STREQ("80001234", settings.m_strAccount);
    EXPECT_EQ(1, settings.m_nProxyInUse);
    // No ProxyPort stands in the file, so this is the default.
    EXPECT_EQ(1080, settings.m_nProxyPort);
    EXPECT_STREQ("10.0.0.9", settings.m_strProxyAddress);
    EXPECT_STREQ("u", settings.m_strProxyUserName);
    EXPECT_EQ(1, settings.m_nUseValidate);
    EXPECT_STREQ("10.0.0.7", settings.m_strValidateAddress);
    EXPECT_EQ(7001, settings.m_nValidatePort);
    EXPECT_STREQ("QVTEST.DLL", settings.m_strValidateDll);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ConnectSettingsTest, ::testing::Values(
    ServerOrderCase{ 1, { true, true, true },   { "10.0.0.1", "10.0.0.2", "10.0.0.3" }, { 7001, 7002, 7003 } },
    ServerOrderCase{ 2, { true, true, true },   { "10.0.0.2", "10.0.0.3", "10.0.0.1" }, { 7002, 7003, 7001 } },
    ServerOrderCase{ 3, { true, true, true },   { "10.0.0.3", "10.0.0.1", "10.0.0.2" }, { 7003, 7001, 7002 } },
    ServerOrderCase{ 2, { true, false, true },  { "", "10.0.0.3", "10.0.0.1" },         { 0, 7003, 7001 } },
    ServerOrderCase{ 7, { false, true, false }, { "", "10.0.0.2", "" },                 { 0, 7002, 0 } },
    ServerOrderCase{ 0, { false, false, false },{ "", "", "" },                         { 0, 0, 0 } }));
// clang-format on

TEST(WinsockErrorText, Table)
{
    // clang-format off
    const struct { int nCode; const char* pszText; } cases[] = {
        { 10004, "函数被中断" }, { 10013, "无权限" }, { 10014, "错误地址" }, { 10022, "非法参数" },
        { 10024, "打开过多文件" }, { 10036, "操作正进行" }, { 10037, "操作正进行" }, { 10039, "需要目标地址" },
        { 10040, "消息过长" }, { 10047, "地址类型不被协议支持" }, { 10048, "地址已使用" },
        { 10049, "不能关联到指定地址" }, { 10050, "网络已关闭" }, { 10052, "网络重置时连接丢失" },
        { 10053, "软件造成连接取消" }, { 10054, "连接被对方重置" }, { 10056, "已经连接" }, { 10060, "连接超时" },
        { 10061, "连接被拒绝" }, { 10064, "主机已关闭" }, { 10065, "不能到达目标地址" },
        { 0, "未知错误" }, { 10038, "未知错误" }, { 10051, "未知错误" }, { -1, "未知错误" },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_STREQ(c.pszText, Gf_WinsockErrorText(c.nCode)) << c.nCode;
}

// Runs the client's login against a simulator in the same test. Tests that need a closed port,
// several servers or a proxy skip Start and do its steps themselves, in the same order: simulator,
// settings file, link, login.
class LoginTest : public StartFixture
{
protected:
    // The simulator with the options, the settings file around its port, the link ready.
    void Start(const std::string& strSimOptions, const std::string& strConfig = "Client Mode=0\r\n",
               const std::string& strSite = std::string())
    {
        // The simulator comes first because its port is known only once it runs, and the settings
        // file needs that port. The options are appended to the account switch, as in "--account
        // --connections 1".
        ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account " + strSimOptions));
        WriteIni(IniText(m_sim.m_nPort, strConfig, strSite));
        ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    }
    void TearDown() override
    {
        // The link is released before the base fixture takes down the rest; a test that has no app
        // skips this step.
        if (m_pApp != nullptr)
            m_pApp->ReleaseLink();
        StartFixture::TearDown();
    }
};

// Follows one accepted login through its effects: the client's globals, the session's ping
// settings, the settle folder, the requests the simulator saw and the log.
TEST_F(LoginTest, AcceptedLoginPreparesTheSession)
{
    ASSERT_NO_FATAL_FAILURE(Start("--connections 1", "Client Mode=1\r\nPing Interval=7\r\nPing TimeOut=900\r\n"));
    // Both files must be there before the login, which has to remove the old .rar and leave the
    // other file in the folder.
    CreateDirectoryW(m_program.File(L"settle").c_str(), nullptr);
    clienttest::WriteFileBytes(m_program.File(L"settle\\S20240313.rar"), "old");
    clienttest::WriteFileBytes(m_program.File(L"settle\\.keep"), "kept");
    // Lays down an answer for a login dialog to come; nothing is sent yet. A dialog that finds no
    // answer left counts as cancelled, which is how the failing tests get out of the login loop.
    m_pApp->Login("80001234");

    // TRUE lets the login show its dialogs and boxes; with FALSE it runs silently on the settings
    // kept in memory.
    ASSERT_TRUE(m_pApp->LoginToServer(TRUE)) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(1, m_pApp->m_nLoginDialogs);
    EXPECT_STREQ("ABCQ", g_Rights);
    EXPECT_EQ(7, g_NextLocalOrderNo);
    EXPECT_STREQ("127.0.0.1", g_ConnectSettings.m_strCurrentServer);
    EXPECT_STREQ("80001234", g_OwnAccount);
    EXPECT_STREQ("cantrel", g_ConnectSettings.m_strOrderMethod);
    EXPECT_EQ(7, g_TradeSession.m_nPingInterval);
    EXPECT_EQ(900, g_TradeSession.m_nPingTimeout);
    // Client Mode=1 in the file becomes mode 7 in the client, and the same 7 must go out in the
    // login request below. Client Mode=0 becomes 1, as the next test shows.
    EXPECT_EQ(7, g_ClientMode);
    EXPECT_FALSE(clienttest::FileExists(m_program.File(L"settle\\S20240313.rar")));
    EXPECT_TRUE(clienttest::FileExists(m_program.File(L"settle\\.keep")));
    // Customer mode asks for its own trade codes (request 85).
    auto codes = m_sim.WaitForLines("TRADECODES", 1);
    // The size is asserted before the first element is used, since indexing an empty vector is
    // undefined.
    ASSERT_EQ(1u, codes.size());
    EXPECT_EQ("80001234", tradetest::Field(codes[0], "customer"));
    auto logins = m_sim.Lines("LOGIN ");
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ("7", tradetest::Field(logins[0], "mode"));
    EXPECT_EQ("cantrel", tradetest::Field(logins[0], "method"));
    std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "80001234 正在登录"), log.end());
}

// The counterpart of the customer login: Start's default of Client Mode=0 gives mode 1, and no
// trade codes may be requested.
TEST_F(LoginTest, TraderModeAsksNoTradeCodes)
{
    ASSERT_NO_FATAL_FAILURE(Start("--connections 1"));
    m_pApp->Login("80001234");
    ASSERT_TRUE(m_pApp->LoginToServer(TRUE)) << ::testing::PrintToString(Boxes());
    EXPECT_EQ(1, g_ClientMode);
    // at(0) throws when no login line came, so the test fails there instead of reading past the
    // end.
    EXPECT_EQ("1", tradetest::Field(m_sim.WaitForLines("LOGIN ", 1).at(0), "mode"));
    EXPECT_TRUE(m_sim.Lines("TRADECODES").empty());
}

TEST_F(LoginTest, FallsBackPastAClosedPort)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account --connections 1"));
    const int nClosed = ClosedPort();
    // The port argument is 0 because the site text brings its own two servers: the first on a
    // closed port, the second on the simulator.
    WriteIni(IniText(0, "",
                     "UseServer1=1\r\nServer1IP=127.0.0.1\r\nServer1Port=" + std::to_string(nClosed) +
                         "\r\nUseServer2=1\r\nServer2IP=127.0.0.1\r\nServer2Port=" + std::to_string(m_sim.m_nPort) +
                         "\r\n"));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    m_pApp->Login("80001234");
    ASSERT_TRUE(m_pApp->LoginToServer(TRUE)) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_sim.m_nPort, (int)g_TradeSession.m_nServerPort);
    EXPECT_EQ(0, m_pApp->m_nTestServerDialogs);
    std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "连接错误：连接被拒绝"), log.end());
}

// With its one server closed, the login shows the error, then the test server dialog, then the
// login dialog again. One answer was laid down, so the second login dialog is cancelled and the
// call returns FALSE.
TEST_F(LoginTest, NoServerReachedShowsTheErrorAndTheTestServerDialog)
{
    WriteIni(IniText(ClosedPort()));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    m_pApp->Login("80001234");
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    EXPECT_EQ(std::vector<std::string>{"连接错误：连接被拒绝"}, Boxes());
    EXPECT_EQ(1, m_pApp->m_nTestServerDialogs);
    // The dialog again, cancelled this time.
    EXPECT_EQ(2, m_pApp->m_nLoginDialogs);
}

TEST_F(LoginTest, SilentCallFailsAtOnceWithoutBoxOrDialog)
{
    // Port 0 leaves the file without a usable server, so the outcome rests on the slot filled in
    // below.
    WriteIni(IniText(0));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    // A silent call reuses the settings of the last login, not the file.
    g_ConnectSettings.m_strAccount = "80001234";
    g_ConnectSettings.m_strPassword = "888888";
    g_ConnectSettings.m_slots[0].m_bEnabled = 1;
    g_ConnectSettings.m_slots[0].m_strAddress = "127.0.0.1";
    g_ConnectSettings.m_slots[0].m_nPort = (WORD)ClosedPort();
    EXPECT_FALSE(m_pApp->LoginToServer(FALSE));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(0, m_pApp->m_nLoginDialogs);
    EXPECT_EQ(0, m_pApp->m_nTestServerDialogs);
}

TEST_F(LoginTest, SilentCallLogsInWithTheKeptSettings)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account --connections 1"));
    // A login that took its server from this file would find none, so success proves that the kept
    // settings were used.
    WriteIni(IniText(0));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    g_ConnectSettings.m_strAccount = "80001234";
    g_ConnectSettings.m_strPassword = "888888";
    // Filled in by hand like the account and password, because no dialog runs in a silent call to
    // supply them.
    g_ConnectSettings.m_strOrderMethod = "cantrel";
    // The server sits in the second slot, so the login has to look beyond the first.
    g_ConnectSettings.m_slots[1].m_bEnabled = 1;
    g_ConnectSettings.m_slots[1].m_strAddress = "127.0.0.1";
    g_ConnectSettings.m_slots[1].m_nPort = (WORD)m_sim.m_nPort;
    EXPECT_TRUE(m_pApp->LoginToServer(FALSE));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(0, m_pApp->m_nLoginDialogs);
}

TEST_F(LoginTest, NoServerPortAsksAgain)
{
    WriteIni(IniText(0));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    m_pApp->Login("80001234");
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    // The missing server is reported before a connection is tried: this is the one box, with no
    // connection error beside it.
    EXPECT_EQ(std::vector<std::string>{"至少要指定一个服务器"}, Boxes());
    EXPECT_EQ(2, m_pApp->m_nLoginDialogs);
}

struct AccountCase
{
    const char* pszAccount;
    const char* pszSimOptions;
    // The expected result of the call; it also selects which checks run at the end of the test.
    bool bResult;
    const char* pszBox;         // "" none
    const char* pszPackedBytes; // the simulator's PACKED line, "" none
    const char* pszLoggedIn;    // the account of the accepted login
    // The field cuts a longer number: 123456789012 travels as 1234567890, while the client goes on
    // using all twelve digits.
    const char* pszWire;        // as the login's 10-byte account field carries it
};

// LoginTest already derives from the gtest Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LoginAccountTest : public LoginTest, public ::testing::WithParamInterface<AccountCase>
{
};

TEST_P(LoginAccountTest, AccountForms)
{
    const AccountCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(std::string("--connections 1 ") + c.pszSimOptions));
    m_pApp->Login(c.pszAccount);
    // LoginToServer returns a BOOL, turned into a bool here so that it compares with the flag of
    // the row.
    EXPECT_EQ(c.bResult, m_pApp->LoginToServer(TRUE) != FALSE);
    // An empty text stands for no box at all; otherwise exactly one box with that text is
    // expected.
    if (*c.pszBox == '\0')
    {
        EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
    }
    else
    {
        EXPECT_EQ(std::vector<std::string>{c.pszBox}, Boxes());
    }
    const auto packed = m_sim.Lines("PACKED ");
    // The 9-digit account needs no packed form. The accounts with a letter or with 17 digits must
    // be turned down by the client before one is sent.
    if (*c.pszPackedBytes == '\0')
    {
        EXPECT_TRUE(packed.empty());
    }
    else
    {
        ASSERT_EQ(1u, packed.size());
        EXPECT_EQ(c.pszPackedBytes, tradetest::Field(packed[0], "bytes"));
    }
    if (c.bResult)
    {
        const auto logins = m_sim.Lines("LOGIN ");
        // back() below needs at least one line.
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(c.pszWire, tradetest::Field(logins.back(), "account"));
        // The three places that keep the account must agree on the full number, not on the
        // shortened one that was sent.
        EXPECT_STREQ(c.pszLoggedIn, g_OwnAccount);
        EXPECT_STREQ(c.pszLoggedIn, g_ConnectSettings.m_strAccount);
        EXPECT_STREQ(c.pszLoggedIn, g_TradeSession.m_strAccount);
        EXPECT_STREQ("ABCQ", g_Rights);
    }
    else
    {
        // A login that failed must not leave an account behind, even where the server had already
        // answered.
        EXPECT_TRUE(g_OwnAccount.IsEmpty());
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, LoginAccountTest, ::testing::Values(
    AccountCase{ "123456789", "", true, "", "", "123456789", "123456789" },
    AccountCase{ "123456789012", "", true, "", "86EBE7884C006F15D1B9", "123456789012", "1234567890" },
    AccountCase{ "1234567890123", "", true, "", "C723456789A123402B00", "1234567890123", "1234567890" },
    AccountCase{ "123456789012", "--unknown-packed 123456789012", false, "客户属性编码不存在！",
                 "86EBE7884C006F15D1B9", "", "" },
    // A refused packed login carries rights letters, never an account.
    AccountCase{ "123456789012", "--password 999999", false, "客户属性编码不存在！", "86EBE7884C006F15D1B9", "", "" },
    AccountCase{ "12345678901a", "", false, "客户号中含有非数字！", "", "", "" },
    AccountCase{ "12345678901234567", "", false, "客户号长度非法！", "", "", "" }));
// clang-format on

TEST_F(LoginTest, FourthRefusalEndsTheLogin)
{
    ASSERT_NO_FATAL_FAILURE(Start("--connections 4 --password 999999"));
    // Five answers for four expected dialogs: one is left over, so the login ends by the limit on
    // refusals and not because a dialog was cancelled.
    for (int i = 0; i < 5; i++)
        m_pApp->Login("80001234", "111111");
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    EXPECT_EQ(4, m_pApp->m_nLoginDialogs);
    // Each refusal's text, then why the program ends.
    std::vector<std::string> expected(4, "交易密码错误");
    expected.push_back(CANTREL_TEXT_TOO_MANY_REFUSALS);
    EXPECT_EQ(expected, Boxes());
    const auto logins = m_sim.WaitForLines("LOGIN ", 4);
    ASSERT_EQ(4u, logins.size());
    for (const std::string& strLine : logins)
        EXPECT_EQ("1", tradetest::Field(strLine, "result"));
    // The refused password must not stay in the session.
    EXPECT_TRUE(g_TradeSession.m_strPassword.IsEmpty());
}

// The password is accepted, but the rights BCQ lack the letter A that ABCQ has in the accepted
// logins, so the client itself ends the login, with the reason in a box and in the log.
TEST_F(LoginTest, RightsWithoutAFail)
{
    ASSERT_NO_FATAL_FAILURE(Start("--connections 1 --rights BCQ"));
    m_pApp->Login("80001234");
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    EXPECT_EQ(std::vector<std::string>{"无权运行此程序!"}, Boxes());
    std::vector<std::string> log = LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "无权运行此程序!"), log.end());
}
}

namespace
{
TEST_F(LoginTest, ThroughTheProxyOfTheSettings)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account --connections 1"));
    tradetest::Socks5Proxy::Options options;
    // The proxy insists on a user, so the login can succeed only if the name and password from the
    // file reach it.
    options.bRequireUser = true;
    options.strUser = "pu";
    options.strPassword = "pp";
    options.nTargetPort = m_sim.m_nPort;
    // Created before the settings file is written, because its port goes into that file.
    tradetest::Socks5Proxy proxy(options);
    WriteIni(IniText(m_sim.m_nPort, "", "",
                     "ProxyInuse=1\r\nProxyIP=127.0.0.1\r\nProxyPort=" + std::to_string(proxy.Port()) +
                         "\r\nProxyUserName=pu\r\nProxyPassword=pp\r\n"));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    m_pApp->Login("80001234");
    ASSERT_TRUE(m_pApp->LoginToServer(TRUE)) << ::testing::PrintToString(Boxes());
    // The proxy was asked for the trading server of the site.
    EXPECT_EQ("127.0.0.1", proxy.Address());
    EXPECT_EQ(m_sim.m_nPort, proxy.RequestedPort());
    EXPECT_EQ("pu", proxy.User());
    EXPECT_EQ("pp", proxy.Password());
    EXPECT_TRUE(proxy.Relayed());
    // The server named as current is the trading server of the site, also when the connection runs
    // through a proxy.
    EXPECT_STREQ("127.0.0.1", g_ConnectSettings.m_strCurrentServer);
}
}
