// The connect-and-login procedure with the real login and test-server
// dialogs, typed into, against the trading simulator.
#include "CantrelTestApp.h"
#include "DialogScript.h"
#include "LoginDlg.h"
#include "TestServerDlg.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

using namespace cantreltest;
using namespace dialogscript;

namespace
{
// Plays the whole login from the settings file to the simulator, with scripts typing into the real
// dialogs. A test writes the settings, calls PrepareLink, sets m_bRealDialogs and registers a
// script for each dialog it expects. LoginToServer then blocks while the scripts run inside the
// dialogs' own loops, and the checks follow when it returns. A script serves each opening of its
// dialog, so it counts openings to tell the first attempt from the next.
class LoginDialogEndToEndTest : public StartFixture
{
protected:
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so the application may be absent; the link goes
        // before the base class cleans up.
        if (m_pApp != nullptr)
            m_pApp->ReleaseLink();
        StartFixture::TearDown();
    }
};

TEST_F(LoginDialogEndToEndTest, WrongPasswordThenTheRightOne)
{
    ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account --connections 2"));
    WriteIni(IniText(m_sim.m_nPort, "Client Mode=0\r\n", "", "ServerCount=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    m_pApp->m_bRealDialogs = true;
    CDialogScript script;
    const char* apszPasswords[] = {"417253", "888888"};
    int nDialog = 0;
    script.m_scripts[IDD_LOGIN_DLG] = [&](CDialog* p)
    {
        Type(p, IDC_LOGIN_USER, "80001234");
        // First opening 417253, second 888888. The remainder keeps the index inside the array
        // should the dialog open a third time.
        Type(p, IDC_LOGIN_PASSWORD, apszPasswords[nDialog++ % 2]);
        Click(p, IDOK);
    };
    DialogTestSupport::CModalWatchdog watchdog(60000);
    ASSERT_TRUE(m_pApp->LoginToServer(TRUE)) << ::testing::PrintToString(script.BoxTexts());
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(2, nDialog);
    // One box, from the first attempt; the second one passes without a message.
    EXPECT_EQ(std::vector<std::string>({"交易密码错误"}), script.BoxTexts());
    EXPECT_STREQ("80001234", g_OwnAccount);
    // The passwords typed appear neither in the settings file nor in the log.
    const std::string strIni = clienttest::ReadFileBytes(m_program.File(L"Cantrel.ini"));
    EXPECT_EQ(std::string::npos, strIni.find("417253"));
    EXPECT_EQ(std::string::npos, strIni.find("888888"));
    for (const std::string& strLine : LogLines())
    {
        EXPECT_EQ(std::string::npos, strLine.find("417253")) << strLine;
        EXPECT_EQ(std::string::npos, strLine.find("888888")) << strLine;
    }
}

TEST_F(LoginDialogEndToEndTest, NoServerReachedShowsTheTestServerDialogThenTheLoginAgain)
{
    const int nClosed = ClosedPort();
    WriteIni(IniText(nClosed, "", "", "ServerCount=1\r\n"));
    ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    m_pApp->m_bRealDialogs = true;
    CDialogScript script;
    int nLogins = 0;
    std::string strTested, strPort;
    script.m_scripts[IDD_LOGIN_DLG] = [&](CDialog* p)
    {
        // The second login is cancelled, which ends the procedure. Typing the name again would
        // lead back to the same closed port.
        if (nLogins++ > 0)
        {
            Click(p, IDCANCEL);
            return;
        }
        Type(p, IDC_LOGIN_USER, "80001234");
        Type(p, IDC_LOGIN_PASSWORD, "888888");
        Click(p, IDOK);
    };
    script.m_scripts[IDD_TEST_SERVER] = [&](CDialog* p)
    {
        strPort = Text(p, IDC_TEST_PORT);
        // The click is sent, not posted, so the connection test has finished when the result is
        // read. IDOK leaves this dialog open, and IDCANCEL closes it.
        Click(p, IDOK);
        strTested = Text(p, IDC_TEST_RESULT);
        Click(p, IDCANCEL);
    };
    DialogTestSupport::CModalWatchdog watchdog(60000);
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(2, nLogins);
    EXPECT_EQ(std::vector<UINT>({IDD_LOGIN_DLG, IDD_TEST_SERVER, IDD_LOGIN_DLG}), script.m_opened);
    // Just the failed login raises a box; the failed test appears as text inside its dialog.
    EXPECT_EQ(std::vector<std::string>({"连接错误：连接被拒绝"}), script.BoxTexts());
    EXPECT_EQ(std::to_string(nClosed), strPort);
    EXPECT_EQ("失败：连接被拒绝", strTested);
}
}
