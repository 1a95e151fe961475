// The server setup, test-server and communication settings dialogs, driven
// as a user drives them, with the settings file they leave.
#include "CantrelGlobals.h"
#include "ClientTestSupport.h"
#include "CommSetDlg.h"
#include "DialogScript.h"
#include "IdentityPlugin.h"
#include "LoginDlg.h"
#include "ServerSetDlg.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "TestServerDlg.h"
#include "TradeConnect.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <string>
#include <vector>

using namespace dialogscript;

namespace
{
// A site with every key of a site, in the order a delete moves them.
std::string FullSite(int n, const std::string& strName, const std::string& strUse = "1", int nFirst = 1,
                     const std::string& strUse2 = "0", const std::string& strUse3 = "0")
{
    const std::string strN = std::to_string(n);
    // Several tests compare the whole settings file byte for byte, so the order of the keys, the
    // \r\n line ends and the empty values are part of what is expected. A key added or moved here
    // changes those expectations too.
    return "[ServerGroup" + strN + "]\r\nServerName=" + strName +
           "\r\nUseValidate=0\r\nValidateUsePassword=0\r\nValidateDefaultIP=0\r\nValidateIP=\r\nValidatePort="
           "\r\n"
           "ValidateDll=\r\nFirstServer=" +
           std::to_string(nFirst) + "\r\nUseServer1=" + strUse + "\r\nServer1IP=10.0." + strN +
           ".1\r\nServer1Port=" + strN + "001\r\nUseServer2=" + strUse2 + "\r\nServer2IP=10.0." + strN +
           ".2\r\nServer2Port=" + strN + "002\r\nUseServer3=" + strUse3 + "\r\nServer3IP=10.0." + strN +
           ".3\r\nServer3Port=" + strN + "003\r\n";
}

// Builds a settings file with nCount sites named site1, site2 and so on, each with just server 1
// usable and preferred. nSelect is written as given, without a check against nCount, so that a
// test can store a selection beyond the last site.
std::string Sites(int nCount, int nSelect)
{
    // ServerCount comes before ServerSelect; the add test finds both digits by their offsets in
    // this text.
    std::string strText =
        "[Login]\r\nServerCount=" + std::to_string(nCount) + "\r\nServerSelect=" + std::to_string(nSelect) + "\r\n";
    for (int n = 1; n <= nCount; n++)
        strText += FullSite(n, "site" + std::to_string(n));
    return strText;
}

// Gives each test its own program folder with a Cantrel.ini and a script driver that plays the
// user. DoModal returns when the dialog has closed, so the scripts can capture locals of the test
// by reference, and the test reads the file and the recorded boxes afterwards.
class SiteDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connect settings are a global of the process; without this reset the slots or proxy
        // set by one test would reach the next.
        g_ConnectSettings = TradeConnectSettings();
        Gf_SetPluginFolder(CString(simlaunch::DosPath(ORDERENTRY_TEST_PLUGINS).c_str()));
        // A null value removes the variable. The test plug-in takes its behaviour from these, so
        // leftovers of an earlier test or of the shell must not decide its caption or its kind.
        for (const char* pszName : {"QVTEST_CAPTION", "QVTEST_USEPASSWORD", "QVTEST_DEFAULTIP", "QVTEST_LOG"})
            SetEnvironmentVariableA(pszName, nullptr);
        SetEnvironmentVariableA("QVTEST_CAPTION", "test check");
        // Winsock has to be started before Listener creates a socket. TearDown holds the matching
        // WSACleanup.
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    void TearDown() override
    {
        Gf_SetPluginFolder(nullptr);
        for (const char* pszName : {"QVTEST_CAPTION", "QVTEST_USEPASSWORD", "QVTEST_DEFAULTIP"})
            SetEnvironmentVariableA(pszName, nullptr);
        // The hook is a static member and outlives the test. The test that sets CannotProtect
        // relies on this line to put the real writer back, even when it ends early on a failed
        // assertion.
        CCommSetDlg::s_pfnWriteProxyPassword = &Gf_WriteProxyPassword;
        WSACleanup();
    }
    // Replaces the settings file and then has the program locate it, so the file is in place
    // before the lookup. A test may call this several times to start again from known text. A
    // failed ASSERT leaves this helper but not the test that called it.
    void WriteIni(const std::string& strText)
    {
        clienttest::WriteFileBytes(m_program.File(L"Cantrel.ini"), strText);
        CString strPath;
        ASSERT_TRUE(Gf_LocateIniFile(strPath, "Cantrel"));
    }
    // Returns the raw bytes, so a comparison also covers key order, line ends and sections that
    // should have gone.
    std::string Ini() const { return clienttest::ReadFileBytes(m_program.File(L"Cantrel.ini")); }
    std::string Value(const char* pszSection, const char* pszKey)
    {
        return (LPCTSTR)Gf_ReadIniString(pszSection, pszKey, "<none>", 4096);
    }
    // Files the script under the dialog's template and runs the dialog to its end. Scripts stay
    // registered after the run, so a dialog opened from within this one needs its own entry in
    // m_scripts beforehand. The watchdog turns a dialog that would hang into a failed test. A
    // script that leaves its dialog open gets it cancelled by the driver, so the result is then
    // IDCANCEL.
    template <class T>
    INT_PTR Run(T& dlg, UINT nTemplate, const CDialogScript::Script& script)
    {
        m_script.m_scripts[nTemplate] = script;
        DialogTestSupport::CModalWatchdog watchdog(20000);
        const INT_PTR nResult = dlg.DoModal();
        EXPECT_FALSE(watchdog.Fired());
        return nResult;
    }
    // The mode has to be set before DoModal, since it decides whether the dialog opens on the
    // selected site or blank for a new one.
    INT_PTR RunServerSet(int nMode, const CDialogScript::Script& script, CWnd* pParent = nullptr)
    {
        CServerSetDlg dlg(pParent);
        dlg.m_nMode = nMode;
        return Run(dlg, IDD_SERVER_SET, script);
    }
    INT_PTR RunCommSet(const CDialogScript::Script& script)
    {
        CCommSetDlg dlg(nullptr);
        return Run(dlg, IDD_COMM_SET, script);
    }

    clienttest::ProgramFolder m_program;
    // Records message boxes and opened templates for the whole test, not for each run. A test that
    // checks the boxes of a later run clears m_boxes first.
    CDialogScript m_script;
};

// ---- Server setup ---------------------------------------------------------------------------------

TEST_F(SiteDialogsTest, ServerSetModifyBeyondCountEditsTheLastSite)
{
    WriteIni(Sites(2, 9));
    std::string strName, strAddress;
    EXPECT_EQ(IDOK, RunServerSet(CServerSetDlg::MODE_MODIFY,
                                 [&](CDialog* p)
                                 {
                                     // Copied out here because the controls are gone once DoModal
                                     // has returned.
                                     strName = Text(p, IDC_SERVER_NAME);
                                     strAddress = Text(p, IDC_SERVER_ADDRESS1);
                                     // FullSite makes server 1 the one usable server and leaves
                                     // validation off, so the fields of server 2 and the plug-in
                                     // list must be disabled.
                                     EXPECT_TRUE(Checked(p, IDC_SERVER_USE1));
                                     EXPECT_TRUE(Enabled(p, IDC_SERVER_ADDRESS1));
                                     EXPECT_FALSE(Enabled(p, IDC_SERVER_ADDRESS2));
                                     EXPECT_FALSE(Checked(p, IDC_SERVER_USE_VALIDATE));
                                     EXPECT_FALSE(Enabled(p, IDC_SERVER_PLUGIN));
                                     ::SetWindowTextA(Item(p, IDC_SERVER_NAME), "renamed");
                                     Click(p, IDOK);
                                 }));
    EXPECT_EQ("site2", strName);
    EXPECT_EQ("10.0.2.1", strAddress);
    EXPECT_EQ("renamed", Value("ServerGroup2", "ServerName"));
    EXPECT_EQ("2", Value("Login", "ServerCount"));
    EXPECT_EQ("2", Value("Login", "ServerSelect"));
}

// Adding to three sites must append ServerGroup4 and raise both ServerCount and ServerSelect to 4.
// With server 3 as the one usable server, FirstServer becomes 3.
TEST_F(SiteDialogsTest, ServerSetAddWritesANewSectionAndOnlyServer3GivesFirstServer3)
{
    WriteIni(Sites(3, 1));
    EXPECT_EQ(IDOK, RunServerSet(CServerSetDlg::MODE_ADD,
                                 [&](CDialog* p)
                                 {
                                     // Add mode starts blank even though site 1 is selected in the
                                     // file, and with no server ticked the address fields are
                                     // disabled.
                                     EXPECT_EQ("", Text(p, IDC_SERVER_NAME));
                                     EXPECT_FALSE(Enabled(p, IDC_SERVER_ADDRESS3));
                                     Type(p, IDC_SERVER_NAME, "new");
                                     Click(p, IDC_SERVER_USE3);
                                     EXPECT_TRUE(Enabled(p, IDC_SERVER_ADDRESS3));
                                     Type(p, IDC_SERVER_ADDRESS3, "127.0.0.1");
                                     Type(p, IDC_SERVER_PORT3, "7777");
                                     Click(p, IDOK);
                                 }));
    // The two replacements turn count 3 and selection 1 into 4. The first prefix is 38 characters
    // long, so its last digit, the selection, is at offset 37; the second prefix is 21 long, so
    // the count digit is at offset 21. One digit replaces one digit, so neither edit moves the
    // other's offset.
    const std::string strExpected =
        Sites(3, 1)
            .replace(std::string("[Login]\r\nServerCount=3\r\nServerSelect=1").size() - 1, 1, "4")
            .replace(std::string("[Login]\r\nServerCount=").size(), 1, "4") +
        "[ServerGroup4]\r\nServerName=new\r\nUseValidate=0\r\nValidateUsePassword=0\r\nValidateDefaultIP="
        "0\r\n"
        "ValidateIP=\r\nValidatePort=\r\nValidateDll=\r\nFirstServer=3\r\nUseServer1=0\r\nServer1IP=\r\n"
        "Server1Port=\r\nUseServer2=0\r\nServer2IP=\r\nServer2Port=\r\nUseServer3=1\r\nServer3IP=127.0.0."
        "1\r\n"
        "Server3Port=7777\r\n";
    // Comparing the entire file also shows that sites 1 to 3 were left as they were.
    EXPECT_EQ(strExpected, Ini());
}

// Each OK must stop at the first problem and show one box for it. The script then cures that
// problem and clicks OK again, so the list of boxes spells out the order of the checks: name,
// identity server, at least one server, then address and port of servers 1 to 3.
TEST_F(SiteDialogsTest, ServerSetChecksInOrder)
{
    WriteIni("[Login]\r\nServerCount=0\r\n");
    const std::string strBefore = Ini();
    // Makes the plug-in one that does not know its own server; otherwise the identity address and
    // port would be disabled and their checks could not be reached.
    SetEnvironmentVariableA("QVTEST_DEFAULTIP", "0");
    EXPECT_EQ(
        IDCANCEL,
        RunServerSet(CServerSetDlg::MODE_MODIFY,
                     [&](CDialog* p)
                     {
                         Click(p, IDOK);
                         Type(p, IDC_SERVER_NAME, "n");
                         Click(p, IDC_SERVER_USE_VALIDATE);
                         Click(p, IDOK);
                         Type(p, IDC_SERVER_VALIDATE_ADDRESS, "127.0.0.1");
                         Click(p, IDOK);
                         Type(p, IDC_SERVER_VALIDATE_PORT, "9000");
                         Click(p, IDOK);
                         // Each pass gives two boxes, one for the missing address and one for the
                         // missing port. The port typed at the end lets the next OK get past this
                         // server to the following one.
                         for (int i = 0; i < 3; i++)
                         {
                             const int use[3] = {IDC_SERVER_USE1, IDC_SERVER_USE2, IDC_SERVER_USE3};
                             const int address[3] = {IDC_SERVER_ADDRESS1, IDC_SERVER_ADDRESS2, IDC_SERVER_ADDRESS3};
                             const int port[3] = {IDC_SERVER_PORT1, IDC_SERVER_PORT2, IDC_SERVER_PORT3};
                             Click(p, use[i]);
                             Click(p, IDOK);
                             Type(p, address[i], "127.0.0.1");
                             Click(p, IDOK);
                             Type(p, port[i], "1234");
                         }
                         // By now all fields are filled, so another OK would save and close. The
                         // script cancels instead, which keeps the file unchanged for the
                         // comparison below.
                         EXPECT_TRUE(IsOpen(p));
                         Click(p, IDCANCEL);
                     }));
    // Ten boxes: one for the name, two for the identity server, one for having no server at all,
    // and two for each of the three servers.
    const std::vector<std::string> expected = {
        "服务器名为空",    "身份认证服务器地址为空", "身份认证服务器端口号为空", "至少要设置一个服务器",
        "服务器1地址为空", "服务器1端口为空",        "服务器2地址为空",          "服务器2端口为空",
        "服务器3地址为空", "服务器3端口为空"};
    EXPECT_EQ(expected, m_script.BoxTexts());
    for (const auto& box : m_script.m_boxes)
        EXPECT_EQ("错误", box.strCaption);
    // An OK that is refused must not leave part of the site in the file.
    EXPECT_EQ(strBefore, Ini());
}

TEST_F(SiteDialogsTest, ServerSetRefusesPortsOutsideTheRange)
{
    WriteIni("[Login]\r\nServerCount=0\r\n");
    const std::string strBefore = Ini();
    SetEnvironmentVariableA("QVTEST_DEFAULTIP", "0");
    // 431531 would reach port 38315 (its low 16 bits); 0 and 65536 are no ports either.
    EXPECT_EQ(IDCANCEL, RunServerSet(CServerSetDlg::MODE_MODIFY,
                                     [&](CDialog* p)
                                     {
                                         Type(p, IDC_SERVER_NAME, "n");
                                         Click(p, IDC_SERVER_USE1);
                                         Type(p, IDC_SERVER_ADDRESS1, "127.0.0.1");
                                         // The field is emptied before each round so that the text
                                         // being tested is its whole content. Each value must give
                                         // one box and leave the dialog open.
                                         for (const char* pszPort : {"431531", "0", "65536"})
                                         {
                                             ::SetWindowTextA(Item(p, IDC_SERVER_PORT1), "");
                                             Type(p, IDC_SERVER_PORT1, pszPort);
                                             Click(p, IDOK);
                                             EXPECT_TRUE(IsOpen(p)) << pszPort;
                                         }
                                         // Now server 1 has a valid port, 65535, and the identity
                                         // port is the bad one. The identity server is checked
                                         // before the servers, so this OK adds a fourth box that
                                         // names the identity server.
                                         Click(p, IDC_SERVER_USE_VALIDATE);
                                         Type(p, IDC_SERVER_VALIDATE_ADDRESS, "127.0.0.1");
                                         Type(p, IDC_SERVER_VALIDATE_PORT, "99999");
                                         ::SetWindowTextA(Item(p, IDC_SERVER_PORT1), "");
                                         Type(p, IDC_SERVER_PORT1, "65535");
                                         Click(p, IDOK);
                                         EXPECT_TRUE(IsOpen(p));
                                         Click(p, IDCANCEL);
                                     }));
    // The range text is a string literal macro, joined by the compiler to the name of the server
    // it is about.
    const std::string strRange = "服务器1" TRADE_TEXT_PORT_RANGE;
    EXPECT_EQ(std::vector<std::string>({strRange, strRange, strRange, "身份认证服务器" TRADE_TEXT_PORT_RANGE}),
              m_script.BoxTexts());
    EXPECT_EQ(strBefore, Ini());
}

// A port in the file that is out of range must read as if it were absent, not be cut down to 16
// bits. Cut down, 70000 would become 4464 and -5 would become 65531, and the program would connect
// to a port nobody had set.
TEST_F(SiteDialogsTest, StoredBadPortsReadAsMissing)
{
    WriteIni("[Login]\r\nServerSelect=1\r\nProxyPort=431531\r\n"
             "[ServerGroup1]\r\nServerName=s\r\nUseServer1=1\r\nServer1IP=127.0.0.1\r\nServer1Port=431531\r\n"
             "UseServer2=1\r\nServer2IP=127.0.0.2\r\nServer2Port=9000\r\nUseServer3=1\r\nServer3IP=127.0.0.3\r\n"
             "Server3Port=-5\r\nValidatePort=70000\r\n");
    TradeConnectSettings settings;
    Gf_ReadConnectSettings(settings);
    // m_slots counts from 0, so slot 1 is server 2. Its valid port between two bad ones shows that
    // a bad entry does not spoil its neighbours.
    EXPECT_EQ(0, settings.m_slots[0].m_nPort);
    EXPECT_EQ(9000, settings.m_slots[1].m_nPort);
    EXPECT_EQ(0, settings.m_slots[2].m_nPort);
    EXPECT_EQ(0, settings.m_nValidatePort);
    // The proxy port has a default, so a bad value gives 1080 here where the server ports give 0.
    EXPECT_EQ(1080, settings.m_nProxyPort);

    // The whole text has to be digits with a value from 1 to 65535. "80a" is refused rather than
    // read as 80, leading zeros are allowed, so "00080" passes, and 99999999999, which does not
    // fit in 32 bits, must not wrap round into the range.
    struct
    {
        const char* pszText;
        BOOL bPort;
    } const cases[] = {{"1", TRUE},   {"65535", TRUE},  {"0", FALSE},     {"65536", FALSE}, {"431531", FALSE},
                       {"", FALSE},   {"80a", FALSE},   {"-1", FALSE},    {"00080", TRUE},  {"99999999999", FALSE}};
    for (const auto& c : cases)
        EXPECT_EQ(c.bPort, Gf_IsPortText(c.pszText)) << c.pszText;
}

// The plug-in that knows its server disables the identity fields; the one
// that wants the password writes ValidateUsePassword 1.
TEST_F(SiteDialogsTest, ServerSetPluginKindsAndVanishedPlugin)
{
    // The first two members set up the plug-in through its environment variables. bFields says
    // whether the identity address and port should be enabled; the last two are the
    // ValidateDefaultIP and ValidateIP expected in the file.
    struct Case
    {
        const char* pszDefaultIP;
        const char* pszUsePassword;
        bool bFields;
        const char* pszDefault;
        const char* pszAddress;
    } cases[] = {{"1", "0", false, "1", ""}, {"0", "1", true, "0", "127.0.0.5"}};
    for (const Case& c : cases)
    {
        WriteIni(Sites(1, 1));
        SetEnvironmentVariableA("QVTEST_DEFAULTIP", c.pszDefaultIP);
        SetEnvironmentVariableA("QVTEST_USEPASSWORD", c.pszUsePassword);
        // Starts as the opposite of the expected value, so the check below fails if the script did
        // not run.
        bool bFields = !c.bFields;
        std::string strCaption;
        EXPECT_EQ(IDOK, RunServerSet(CServerSetDlg::MODE_MODIFY,
                                     [&](CDialog* p)
                                     {
                                         // The list shows the caption that the plug-in reports,
                                         // which SetUp put in QVTEST_CAPTION, not the name of its
                                         // file.
                                         strCaption = ListText(p, IDC_SERVER_PLUGIN, 0);
                                         Click(p, IDC_SERVER_USE_VALIDATE);
                                         EXPECT_TRUE(Enabled(p, IDC_SERVER_PLUGIN));
                                         bFields = Enabled(p, IDC_SERVER_VALIDATE_ADDRESS) &&
                                                   Enabled(p, IDC_SERVER_VALIDATE_PORT);
                                         // With a plug-in that knows its server the fields stay
                                         // empty, and OK must accept that: the empty address check
                                         // does not apply to it.
                                         if (c.bFields)
                                         {
                                             Type(p, IDC_SERVER_VALIDATE_ADDRESS, "127.0.0.5");
                                             Type(p, IDC_SERVER_VALIDATE_PORT, "9100");
                                         }
                                         Click(p, IDOK);
                                     }));
        EXPECT_EQ("test check", strCaption);
        EXPECT_EQ(c.bFields, bFields);
        EXPECT_EQ("1", Value("ServerGroup1", "UseValidate"));
        EXPECT_EQ(c.pszUsePassword, Value("ServerGroup1", "ValidateUsePassword"));
        EXPECT_EQ(c.pszDefault, Value("ServerGroup1", "ValidateDefaultIP"));
        EXPECT_EQ(c.pszAddress, Value("ServerGroup1", "ValidateIP"));
        // The file name is what ties the site to its plug-in; the next part of the test depends on
        // this key.
        EXPECT_EQ("QVTEST.DLL", Value("ServerGroup1", "ValidateDll"));
    }
    // The file named by the site is gone: unticked, and saved as UseValidate 0.
    WriteIni(Sites(1, 1) + "");
    // Sites leaves validation off and the plug-in name empty, so both keys are set by hand to
    // describe a site whose plug-in has been removed.
    Gf_WriteIniString("ServerGroup1", "UseValidate", "1");
    Gf_WriteIniString("ServerGroup1", "ValidateDll", "QVGONE.DLL");
    EXPECT_EQ(IDOK, RunServerSet(CServerSetDlg::MODE_MODIFY,
                                 [&](CDialog* p)
                                 {
                                     EXPECT_FALSE(Checked(p, IDC_SERVER_USE_VALIDATE));
                                     EXPECT_FALSE(Enabled(p, IDC_SERVER_PLUGIN));
                                     EXPECT_FALSE(Enabled(p, IDC_SERVER_VALIDATE_ADDRESS));
                                     Click(p, IDOK);
                                 }));
    // Saving also clears the stale file name, so the site no longer refers to the missing plug-in.
    EXPECT_EQ("0", Value("ServerGroup1", "UseValidate"));
    EXPECT_EQ("", Value("ServerGroup1", "ValidateDll"));
}

TEST_F(SiteDialogsTest, ServerSetWithoutPluginsAndPlacement)
{
    // A folder without plug-ins.
    tempfolder::TempFolder emptyFolder(L"noplugins");
    const std::wstring strEmpty = emptyFolder.Wide();
    // The folder name is wide, while the program's strings are GBK, hence the conversion before it
    // is handed over.
    Gf_SetPluginFolder(CString(AfxWideToGbk(strEmpty.c_str()).c_str()));
    WriteIni(Sites(1, 1));
    // A parent window: the dialog's bottom-right corner goes on the parent's.
    CWnd parent;
    // A popup without an owner takes its position in screen coordinates, as GetWindowRect reports
    // them. Its right edge is 100 + 700 = 800 and its bottom edge 80 + 600 = 680, the two values
    // expected of the dialog below.
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 100, 80, 700, 600, nullptr, 0));
    RECT own = {};
    EXPECT_EQ(IDCANCEL, RunServerSet(
                            CServerSetDlg::MODE_MODIFY,
                            [&](CDialog* p)
                            {
                                ::GetWindowRect(p->m_hWnd, &own);
                                // With no plug-in to choose, ticking the validation box shows a
                                // message and the tick is taken back.
                                EXPECT_EQ(0, Count(p, IDC_SERVER_PLUGIN));
                                Click(p, IDC_SERVER_USE_VALIDATE);
                                EXPECT_FALSE(Checked(p, IDC_SERVER_USE_VALIDATE));
                                Click(p, IDCANCEL);
                            },
                            &parent));
    // Right and bottom are compared because the dialog is aligned by that corner; its own size
    // does not matter.
    EXPECT_EQ(800, own.right);
    EXPECT_EQ(680, own.bottom);
    EXPECT_EQ(std::vector<std::string>({SERVERSET_TEXT_NO_PLUGIN}), m_script.BoxTexts());
    // The window is destroyed explicitly while its CWnd still exists, since the object is a local
    // of this test.
    parent.DestroyWindow();
    clienttest::RemoveTree(strEmpty);
}

// ---- Test server ----------------------------------------------------------------------------------

// A loopback listener on an ephemeral port.
struct Listener
{
    SOCKET s = INVALID_SOCKET;
    // Stays 0 if the socket could not be bound or put to listening, so 0 means there is no
    // listener.
    int nPort = 0;
    Listener()
    {
        // The zeroed address asks for port 0, which makes the system pick a free port; getsockname
        // then tells which one. The backlog lets the system complete incoming connections by
        // itself, so a dialog can connect while this same thread is inside DoModal and nobody
        // calls accept.
        s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int nLength = sizeof(address);
        if (bind(s, (sockaddr*)&address, sizeof(address)) == 0 && listen(s, 8) == 0 &&
            getsockname(s, (sockaddr*)&address, &nLength) == 0)
            nPort = ntohs(address.sin_port);
    }
    ~Listener() { closesocket(s); }
    // Connections that arrived (accepted and closed).
    int Accept()
    {
        int nCount = 0;
        for (;;)
        {
            // select changes both the set and what it reports, so the set is built afresh for each
            // round.
            fd_set set;
            FD_ZERO(&set);
            FD_SET(s, &set);
            timeval wait = {nCount == 0 ? 2 : 0, 0};
            // A timeout gives 0 and an error gives SOCKET_ERROR; either one ends the count.
            if (select(0, &set, nullptr, nullptr, &wait) != 1)
                return nCount;
            SOCKET c = accept(s, nullptr, nullptr);
            if (c == INVALID_SOCKET)
                return nCount;
            closesocket(c);
            nCount++;
        }
    }
};

// Gives a port on which connecting is refused. The listener gets a port from the system, and its
// destructor closes the socket on return, so nothing listens there afterwards.
int ClosedLoopbackPort()
{
    Listener l;
    const int nPort = l.nPort;
    return nPort;
}

// The dialog works from g_ConnectSettings, not from the file: the file holds a site with other
// addresses, and it must be unchanged at the end.
TEST_F(SiteDialogsTest, TestServerListsEnabledSlotsAndConnects)
{
    WriteIni(Sites(1, 1));
    const std::string strBefore = Ini();
    Listener listener;
    ASSERT_NE(0, listener.nPort);
    // The first listener still holds its port at this point, so the closed port cannot turn out to
    // be the same one.
    const int nClosed = ClosedLoopbackPort();
    // Slot 0 is switched off by its first member, so it must not appear. The list then holds two
    // entries, and entry 0 is slot 1.
    g_ConnectSettings.m_slots[0] = TradeServerSlot{0, "10.9.9.9", 1111};
    g_ConnectSettings.m_slots[1] = TradeServerSlot{1, "127.0.0.1", (WORD)listener.nPort};
    g_ConnectSettings.m_slots[2] = TradeServerSlot{1, "localhost", (WORD)nClosed};
    std::vector<std::string> results;
    std::string strPort1, strPort2;
    int nCount = 0;
    CTestServerDlg dlg;
    EXPECT_EQ(IDCANCEL, Run(dlg, IDD_TEST_SERVER,
                            [&](CDialog* p)
                            {
                                nCount = Count(p, IDC_TEST_ADDRESS);
                                strPort1 = Text(p, IDC_TEST_PORT);
                                // Testing keeps the dialog open, so the same entry can be tried
                                // twice. Choosing the other entry must show its port and clear the
                                // old result, which accounts for the empty string among the
                                // results.
                                Click(p, IDOK);
                                results.push_back(Text(p, IDC_TEST_RESULT));
                                Click(p, IDOK);
                                results.push_back(Text(p, IDC_TEST_RESULT));
                                Choose(p, IDC_TEST_ADDRESS, 1);
                                strPort2 = Text(p, IDC_TEST_PORT);
                                results.push_back(Text(p, IDC_TEST_RESULT));
                                Click(p, IDOK);
                                results.push_back(Text(p, IDC_TEST_RESULT));
                                EXPECT_TRUE(IsOpen(p));
                                Click(p, IDCANCEL);
                            }));
    EXPECT_EQ(2, nCount);
    EXPECT_EQ(std::to_string(listener.nPort), strPort1);
    EXPECT_EQ(std::to_string(nClosed), strPort2);
    EXPECT_EQ(std::vector<std::string>({TESTSERVER_TEXT_SUCCESS, TESTSERVER_TEXT_SUCCESS, "", "失败：连接被拒绝"}),
              results);
    // One connection for each of the two successful tests; the refused one went to the other port.
    EXPECT_EQ(2, listener.Accept());
    // The session keeps the address and port tried last, even though that attempt failed.
    EXPECT_EQ(CString("localhost"), g_TradeSession.m_strServerAddr);
    EXPECT_EQ((UINT)nClosed, g_TradeSession.m_nServerPort);
    EXPECT_EQ(strBefore, Ini());
}

// With a proxy in use the connection goes to the proxy, while the session still records the real
// server. The server's address is not one the test could reach, so success has to come from the
// listener.
TEST_F(SiteDialogsTest, TestServerGoesToTheProxyInUse)
{
    Listener proxy;
    g_ConnectSettings.m_nProxyInUse = 1;
    g_ConnectSettings.m_strProxyAddress = "127.0.0.1";
    g_ConnectSettings.m_nProxyPort = (WORD)proxy.nPort;
    g_ConnectSettings.m_slots[0] = TradeServerSlot{1, "10.9.9.9", 1111};
    std::string strResult;
    CTestServerDlg dlg;
    Run(dlg, IDD_TEST_SERVER,
        [&](CDialog* p)
        {
            // The listener sends no reply of any kind, so a successful test means that the proxy
            // accepted the connection, not that the server behind it was reached.
            Click(p, IDOK);
            strResult = Text(p, IDC_TEST_RESULT);
        });
    EXPECT_EQ(TESTSERVER_TEXT_SUCCESS, strResult);
    EXPECT_EQ(1, proxy.Accept());
    EXPECT_EQ(CString("10.9.9.9"), g_TradeSession.m_strServerAddr);
}

// ---- Communication settings -----------------------------------------------------------------------

TEST_F(SiteDialogsTest, CommSetShowsTheSelectedSiteAndItsPreferredServer)
{
    // A stored preference outside 1 to 3 is pulled to the nearest end: 0 shows as server 1 and 7
    // as server 3.
    struct Case
    {
        int nStoredFirst;
        int nRadio;
    } cases[] = {{0, IDC_COMM_FIRST1}, {2, IDC_COMM_FIRST2}, {7, IDC_COMM_FIRST3}};
    for (const Case& c : cases)
    {
        // Site 2 is selected and has servers 1 and 2 usable. For the stored value 7 the third
        // button is therefore checked although server 3 is not usable: opening the dialog shows
        // the preference without applying the fallback that a click does.
        WriteIni("[Login]\r\nServerCount=2\r\nServerSelect=2\r\n" + FullSite(1, "a") +
                 FullSite(2, "b", "1", c.nStoredFirst, "1", "0"));
        RunCommSet(
            [&](CDialog* p)
            {
                EXPECT_EQ(1, Selected(p, IDC_COMM_SITE));
                EXPECT_EQ("10.0.2.1", Text(p, IDC_COMM_ADDRESS1));
                EXPECT_EQ("2002", Text(p, IDC_COMM_PORT2));
                EXPECT_TRUE(Checked(p, IDC_COMM_USABLE1));
                EXPECT_TRUE(Checked(p, IDC_COMM_USABLE2));
                EXPECT_FALSE(Checked(p, IDC_COMM_USABLE3));
                EXPECT_TRUE(Checked(p, c.nRadio)) << c.nStoredFirst;
                // Choosing another site has to refresh the whole group. Site 1 has just server 1
                // usable, so the second tick must disappear.
                Choose(p, IDC_COMM_SITE, 0);
                EXPECT_EQ("10.0.1.1", Text(p, IDC_COMM_ADDRESS1));
                EXPECT_FALSE(Checked(p, IDC_COMM_USABLE2));
                EXPECT_FALSE(Enabled(p, IDC_COMM_PROXY_ADDRESS));
            });
    }
}

// The preferred-server buttons with each combination of usable servers.
TEST_F(SiteDialogsTest, CommSetPreferredServerFallbacks)
{
    // The rule behind the table: a click on a usable server keeps it; a click on a disabled one
    // shows a box and goes to the lowest usable server. With "011" and a click on 1 that is 2, and
    // with "110" and a click on 3 it is 1.
    struct Case
    {
        const char* pszUse; // usable flags of servers 1 to 3
        int nClicked;       // 1 to 3
        const char* pszBox; // NULL: none
        const char* pszWritten;
    } cases[] = {
        {"111", 2, nullptr, "2"},           {"011", 1, "服务器1已被禁用", "2"}, {"001", 1, "服务器1已被禁用", "3"},
        {"101", 2, "服务器2已被禁用", "1"}, {"001", 2, "服务器2已被禁用", "3"}, {"110", 3, "服务器3已被禁用", "1"},
        {"010", 3, "服务器3已被禁用", "2"}, {"100", 1, nullptr, "1"},
    };
    for (const Case& c : cases)
    {
        // The flags are not adjacent in FullSite's parameters: the preferred server, here 1,
        // stands between the flag of server 1 and those of servers 2 and 3.
        WriteIni("[Login]\r\nServerCount=1\r\nServerSelect=1\r\n" + FullSite(1, "a", std::string(1, c.pszUse[0]), 1,
                                                                             std::string(1, c.pszUse[1]),
                                                                             std::string(1, c.pszUse[2])));
        // The driver collects boxes over all runs of a test, so without this the count for a later
        // case would include earlier ones.
        m_script.m_boxes.clear();
        int nShown = 0;
        RunCommSet(
            [&](CDialog* p)
            {
                // Relies on the three button IDs being consecutive, as does the loop below.
                Click(p, IDC_COMM_FIRST1 + c.nClicked - 1);
                for (int k = 0; k < 3; k++)
                    if (Checked(p, IDC_COMM_FIRST1 + k))
                        nShown = k + 1;
                // The script leaves by Cancel on purpose: the preferred server is written when the
                // button is clicked, not by OK.
                Click(p, IDCANCEL);
            });
        EXPECT_EQ(c.pszWritten, Value("ServerGroup1", "FirstServer")) << c.pszUse << c.nClicked;
        // The button left checked and the value in the file must agree after a fallback.
        EXPECT_EQ(std::to_string(nShown), c.pszWritten);
        if (c.pszBox == nullptr)
        {
            EXPECT_TRUE(m_script.m_boxes.empty());
        }
        else
        {
            // An ASSERT rather than an EXPECT, because the lines below read element 0 and must not
            // run on an empty list.
            ASSERT_EQ(1u, m_script.m_boxes.size());
            EXPECT_EQ(c.pszBox, m_script.m_boxes[0].strText);
            EXPECT_EQ("提醒", m_script.m_boxes[0].strCaption);
            EXPECT_EQ((UINT)(MB_OK | MB_ICONINFORMATION), m_script.m_boxes[0].nType);
        }
    }
    // No site selected: nothing is written.
    WriteIni("[Login]\r\nServerCount=0\r\n");
    const std::string strBefore = Ini();
    RunCommSet([&](CDialog* p) { Click(p, IDC_COMM_FIRST2); });
    EXPECT_EQ(strBefore, Ini());
}

// Deleting a site moves the later ones down, so the sections stay numbered from 1 without a gap.
// Deleting site 2 of 3 leaves site 1 and the old site 3, now in ServerGroup2.
TEST_F(SiteDialogsTest, CommSetDeleteShiftsTheSites)
{
    WriteIni(Sites(3, 2));
    RunCommSet(
        [&](CDialog* p)
        {
            // List positions count from 0 while ServerSelect counts from 1. After the delete the
            // selection moves from position 1 to 0, so the file must say ServerSelect=1.
            EXPECT_EQ(1, Selected(p, IDC_COMM_SITE));
            Click(p, IDC_COMM_DELETE);
            EXPECT_EQ(2, Count(p, IDC_COMM_SITE));
            EXPECT_EQ(0, Selected(p, IDC_COMM_SITE));
            EXPECT_EQ("10.0.1.1", Text(p, IDC_COMM_ADDRESS1));
            Click(p, IDCANCEL);
        });
    ASSERT_EQ(1u, m_script.m_boxes.size());
    EXPECT_EQ("服务器名：site2\r\n确认要删除吗？", m_script.m_boxes[0].strText);
    EXPECT_EQ("确认", m_script.m_boxes[0].strCaption);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION), m_script.m_boxes[0].nType);
    std::string strSite3 = FullSite(3, "site3");
    strSite3.replace(0, std::string("[ServerGroup3]").size(), "[ServerGroup2]");
    EXPECT_EQ("[Login]\r\nServerCount=2\r\nServerSelect=1\r\n" + FullSite(1, "site1") + strSite3, Ini());

    // No: nothing changes. Deleting the only site empties everything.
    WriteIni(Sites(1, 1));
    // The answer serves one box: the delete in the following run is confirmed again without a new
    // entry.
    m_script.m_boxAnswers = {IDNO};
    RunCommSet([&](CDialog* p) { Click(p, IDC_COMM_DELETE); });
    EXPECT_EQ(Sites(1, 1), Ini());
    RunCommSet(
        [&](CDialog* p)
        {
            // Server 2 is not usable in this site, so the click falls back to button 1. After the
            // delete every field must be empty and button 1 checked, with no site left to supply
            // values.
            Click(p, IDC_COMM_FIRST2);
            Click(p, IDC_COMM_DELETE);
            EXPECT_EQ(0, Count(p, IDC_COMM_SITE));
            EXPECT_EQ("", Text(p, IDC_COMM_ADDRESS1));
            EXPECT_EQ("", Text(p, IDC_COMM_PORT3));
            EXPECT_FALSE(Checked(p, IDC_COMM_USABLE1));
            EXPECT_TRUE(Checked(p, IDC_COMM_FIRST1));
            Click(p, IDCANCEL);
        });
    // Both numbers go to 0 and no section is left behind.
    EXPECT_EQ("[Login]\r\nServerCount=0\r\nServerSelect=0\r\n", Ini());
}

TEST_F(SiteDialogsTest, CommSetAddAndModifyThroughServerSetup)
{
    // With 20 sites nothing opens.
    WriteIni(Sites(20, 1));
    // The limit is checked before server setup opens: the list of opened templates must hold the
    // communication dialog alone.
    RunCommSet([&](CDialog* p) { Click(p, IDC_COMM_ADD); });
    ASSERT_EQ(1u, m_script.m_boxes.size());
    EXPECT_EQ("最多可以设定 20 个服务器地址", m_script.m_boxes[0].strText);
    EXPECT_EQ("信息", m_script.m_boxes[0].strCaption);
    EXPECT_EQ(std::vector<UINT>({IDD_COMM_SET}), m_script.m_opened);

    // An add, then Cancel: the site stays, the proxy keys and ServerSelect of the dialog are not written.
    WriteIni(Sites(1, 1));
    // Registered before the run, because the click on Add does not return until server setup has
    // closed.
    m_script.m_scripts[IDD_SERVER_SET] = [&](CDialog* p)
    {
        Type(p, IDC_SERVER_NAME, "added");
        Click(p, IDC_SERVER_USE1);
        Type(p, IDC_SERVER_ADDRESS1, "127.0.0.9");
        Type(p, IDC_SERVER_PORT1, "9009");
        Click(p, IDOK);
    };
    EXPECT_EQ(IDCANCEL, RunCommSet(
                            [&](CDialog* p)
                            {
                                Click(p, IDC_COMM_ADD);
                                // When Click returns, the list has been reloaded from the file and
                                // the new site is selected.
                                EXPECT_EQ(2, Count(p, IDC_COMM_SITE));
                                EXPECT_EQ(1, Selected(p, IDC_COMM_SITE));
                                EXPECT_EQ("127.0.0.9", Text(p, IDC_COMM_ADDRESS1));
                                // Picks site 1 just before Cancel. ServerSelect must still be 2,
                                // the value stored by the add, which shows that a choice in the
                                // list is not saved without OK.
                                Choose(p, IDC_COMM_SITE, 0);
                                Click(p, IDCANCEL);
                            }));
    EXPECT_EQ("added", Value("ServerGroup2", "ServerName"));
    EXPECT_EQ("2", Value("Login", "ServerCount"));
    EXPECT_EQ("2", Value("Login", "ServerSelect"));
    EXPECT_EQ("<none>", Value("Login", "ProxyInuse"));

    // Modify edits the selected site.
    m_script.m_scripts[IDD_SERVER_SET] = [&](CDialog* p)
    {
        // The file still selects site 2, so finding site1 here shows that Modify follows the
        // choice in the list and not the stored selection.
        EXPECT_EQ("site1", Text(p, IDC_SERVER_NAME));
        ::SetWindowTextA(Item(p, IDC_SERVER_NAME), "first");
        Click(p, IDOK);
    };
    RunCommSet(
        [&](CDialog* p)
        {
            Choose(p, IDC_COMM_SITE, 0);
            Click(p, IDC_COMM_MODIFY);
            // The list must show the new name at once, and the selection must survive the reload.
            EXPECT_EQ("first", ListText(p, IDC_COMM_SITE, 0));
            EXPECT_EQ(0, Selected(p, IDC_COMM_SITE));
        });
    EXPECT_EQ("first", Value("ServerGroup1", "ServerName"));
}

TEST_F(SiteDialogsTest, CommSetProxyFieldsAndOk)
{
    WriteIni(Sites(2, 2));
    // Proxy on with an empty address: the box, ServerSelect written, no proxy key, still open.
    EXPECT_EQ(IDCANCEL, RunCommSet(
                            [&](CDialog* p)
                            {
                                Click(p, IDC_COMM_PROXY_INUSE);
                                EXPECT_TRUE(Enabled(p, IDC_COMM_PROXY_PASSWORD));
                                // Changes the selection from the stored 2 to 1, so that the check
                                // on ServerSelect below can tell whether it was written.
                                Choose(p, IDC_COMM_SITE, 0);
                                Type(p, IDC_COMM_PROXY_ADDRESS, "127.0.0.1");
                                // Enter in the proxy address does not close it.
                                Key(VK_RETURN);
                                EXPECT_TRUE(IsOpen(p));
                                ::SetWindowTextA(Item(p, IDC_COMM_PROXY_ADDRESS), "");
                                Click(p, IDOK);
                                EXPECT_TRUE(IsOpen(p));
                                ::SetWindowTextA(Item(p, IDC_COMM_PROXY_PORT), "");
                                // The address is filled and the port is empty now, so the second
                                // OK gets past the address check and stops at the port.
                                Type(p, IDC_COMM_PROXY_ADDRESS, "127.0.0.1");
                                Click(p, IDOK);
                                EXPECT_TRUE(IsOpen(p));
                                Click(p, IDCANCEL);
                            }));
    EXPECT_EQ(std::vector<std::string>({COMMSET_TEXT_NO_PROXY_IP, COMMSET_TEXT_NO_PROXY_PORT}), m_script.BoxTexts());
    // OK stores the site selection before it checks the proxy, so the selection is kept even
    // though both OKs were refused.
    EXPECT_EQ("1", Value("Login", "ServerSelect"));
    EXPECT_EQ("<none>", Value("Login", "ProxyInuse"));

    // OK writes the proxy, the password only protected, and reads it back.
    EXPECT_EQ(IDOK, RunCommSet(
                        [&](CDialog* p)
                        {
                            // No proxy port has been written so far, so the default is shown.
                            EXPECT_EQ("1080", Text(p, IDC_COMM_PROXY_PORT));
                            Click(p, IDC_COMM_PROXY_INUSE);
                            Type(p, IDC_COMM_PROXY_ADDRESS, "127.0.0.7");
                            Type(p, IDC_COMM_PROXY_USER, "proxyuser");
                            Type(p, IDC_COMM_PROXY_PASSWORD, "s3cretpw");
                            Click(p, IDOK);
                        }));
    EXPECT_EQ("1", Value("Login", "ProxyInuse"));
    EXPECT_EQ("127.0.0.7", Value("Login", "ProxyIP"));
    EXPECT_EQ("1080", Value("Login", "ProxyPort"));
    EXPECT_EQ("proxyuser", Value("Login", "ProxyUserName"));
    // Searches the whole file, so the plain password would be found under any key, not just
    // ProxyPassword.
    EXPECT_EQ(std::string::npos, Ini().find("s3cretpw"));
    EXPECT_TRUE(Gf_IsProtectedText(Value("Login", "ProxyPassword").c_str()));
    std::string strShown;
    // A new dialog has to read the protected text from the file, so getting the password back
    // proves the whole round trip.
    RunCommSet([&](CDialog* p) { strShown = Text(p, IDC_COMM_PROXY_PASSWORD); });
    EXPECT_EQ("s3cretpw", strShown);
}

// Takes the place of Gf_WriteProxyPassword in CCommSetDlg: it writes nothing and reports failure.
// Its signature has to match the s_pfnWriteProxyPassword pointer.
BOOL CannotProtect(LPCTSTR)
{
    return FALSE;
}

TEST_F(SiteDialogsTest, CommSetPasswordThatCannotBeReadOrProtected)
{
    // A damaged protected value: the box once and an empty field.
    WriteIni(Sites(1, 1));
    // A genuine protected value is made first, so that the damage below is a single changed
    // character in otherwise valid text.
    CString strHex;
    ASSERT_TRUE(Gf_ProtectText("pw", strHex));
    std::string strDamaged = (LPCTSTR)strHex;
    // Swaps in A, or B if an A is already there. The character therefore differs in each case, and
    // the text keeps its length and form.
    strDamaged[strDamaged.size() - 3] = strDamaged[strDamaged.size() - 3] == 'A' ? 'B' : 'A';
    Gf_WriteIniString("Login", "ProxyPassword", strDamaged.c_str());
    std::string strShown = "x";
    RunCommSet([&](CDialog* p) { strShown = Text(p, IDC_COMM_PROXY_PASSWORD); });
    EXPECT_EQ("", strShown);
    EXPECT_EQ(std::vector<std::string>({TRADE_PROXY_PASSWORD_ERROR}), m_script.BoxTexts());
    // Opening the dialog reports the damaged value but does not erase or rewrite it.
    EXPECT_EQ(strDamaged, Value("Login", "ProxyPassword"));

    // A password that cannot be protected: OK says so and writes no proxy key.
    WriteIni(Sites(1, 1));
    // The box from the first half is still recorded and would otherwise show up in the comparison
    // below.
    m_script.m_boxes.clear();
    CCommSetDlg::s_pfnWriteProxyPassword = &CannotProtect;
    EXPECT_EQ(IDCANCEL, RunCommSet(
                            [&](CDialog* p)
                            {
                                // The port keeps its default, so address and port pass their
                                // checks and OK gets as far as writing the password.
                                Click(p, IDC_COMM_PROXY_INUSE);
                                Type(p, IDC_COMM_PROXY_ADDRESS, "127.0.0.7");
                                Type(p, IDC_COMM_PROXY_PASSWORD, "pw");
                                Click(p, IDOK);
                                EXPECT_TRUE(IsOpen(p));
                            }));
    EXPECT_EQ(std::vector<std::string>({COMMSET_TEXT_PASSWORD_UNSAVED}), m_script.BoxTexts());
    // A failed password must stop the save before the other proxy keys are written; otherwise the
    // file would switch on a proxy that lacks its password.
    EXPECT_EQ("<none>", Value("Login", "ProxyInuse"));
    EXPECT_EQ("<none>", Value("Login", "ProxyIP"));
}
}

namespace
{
// The captions and labels of the five dialogs as the user sees them.
TEST_F(SiteDialogsTest, CaptionsAndLabels)
{
    WriteIni(Sites(1, 1));
    struct Label
    {
        int nID;
        const char* pszText;
    };
    // The caption is read as wide text and converted to GBK, so the literals in this test have to
    // be GBK bytes as well. The caption and ID in the failure message tell which dialog and
    // control was wrong.
    auto Check = [&](CDialog* p, const char* pszCaption, std::vector<Label> labels)
    {
        EXPECT_EQ(pszCaption, AfxWideToGbk(DialogTestSupport::WindowTextW(p->m_hWnd).c_str()));
        for (const Label& label : labels)
            EXPECT_EQ(label.pszText, Text(p, label.nID)) << pszCaption << " " << label.nID;
    };
    CLoginDlg login;
    // The pad opens from within the login dialog, through the click at the end of that script, so
    // its own script must be registered before login runs.
    m_script.m_scripts[IDD_PASSWORD_PAD] = [&](CDialog* p) {
        Check(p, "输入密码", {{IDC_PAD_CLEAR, "清除"}, {IDC_PAD_BACK, "←　退格"}, {IDCANCEL, "取消"}, {IDOK, "确认"}});
    };
    Run(login, IDD_LOGIN_DLG,
        [&](CDialog* p)
        {
            Check(p, "登录",
                  {{IDC_LOGIN_COMMSET, "通讯设置"},
                   {IDC_LOGIN_SAVENAME, "记住用户名"},
                   {IDC_LOGIN_IDENTITY_LABEL, "认证密码"},
                   {IDOK, "确定"},
                   {IDCANCEL, "取消"}});
            Click(p, IDC_LOGIN_PASSWORD_PAD);
        });
    CServerSetDlg setup;
    Run(setup, IDD_SERVER_SET,
        [&](CDialog* p) {
            Check(p, "设置服务器",
                  {{IDC_SERVER_USE_VALIDATE, "使用身份认证"}, {IDC_SERVER_USE2, "启用"}, {IDOK, "确定"}});
        });
    CTestServerDlg test;
    Run(test, IDD_TEST_SERVER, [&](CDialog* p) { Check(p, "测试服务器", {{IDOK, "测试"}, {IDCANCEL, "取消"}}); });
    CCommSetDlg comm;
    Run(comm, IDD_COMM_SET,
        [&](CDialog* p)
        {
            Check(p, "通讯设置",
                  {{IDC_COMM_ADD, "增加"},
                   {IDC_COMM_MODIFY, "修改"},
                   {IDC_COMM_DELETE, "删除"},
                   {IDC_COMM_PROXY_INUSE, "使用代理服务器"},
                   {IDC_COMM_FIRST3, "服务器3"},
                   {IDC_COMM_USABLE2, "可用"}});
        });
    // Each was left open by its script and cancelled by the driver.
    EXPECT_EQ(5, m_script.m_nLeftOpen);
}
}
