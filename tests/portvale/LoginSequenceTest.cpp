// The login sequence with recording windows: dialog answers, the automatic
// and reconnect logins, the command line, the offline choice, refusals before
// anything is sent, and what one call leaves for the next.
#include "LoginTestSupport.h"

using namespace portvaletest;

// Queues two answers for one call: the refused password brings the dialog back with the reason,
// and the second answer logs in. One create and one destroy show that a single dialog serves both
// attempts.
TEST_F(LoginSimTest, RefusedThenAccepted)
{
    AnswerDialog(LOGIN_DIALOG_OK, "zhang", "wrong");
    AnswerDialog(LOGIN_DIALOG_OK, "zhang", "secret");
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    EXPECT_EQ(1, nMode);
    EXPECT_EQ((std::vector<std::string>{"", "口令错误！"}), m_windows.m_messagesShown);
    EXPECT_EQ(-1, m_windows.m_nExpanded);
    EXPECT_EQ(1, m_windows.Count("dialog-create"));
    EXPECT_EQ(1, m_windows.Count("dialog-destroy"));
    EXPECT_EQ(VERSION_INFO(2, 19, 121, 41216).m_wRelease, m_windows.m_dialogVersion.m_wRelease);
    EXPECT_EQ(0, m_windows.m_bDialogAnonymous);
    EXPECT_STREQ("0", ReadSys("Enabled", "AnonymityLogin"));
    EXPECT_STREQ("0", ReadUser("Proxy", "Use"));
    EXPECT_STREQ("127.0.0.1", m_pSession->m_strServerName);
    EXPECT_STREQ("2.1", m_pSession->m_szProxyVersion);
    ASSERT_NE(nullptr, GpKelvora);
    EXPECT_EQ(2, GpKelvora->m_nConnectTries);
}

TEST_F(LoginSimTest, OfflineAnswerLoadsTheCacheWithoutAnyRequest)
{
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode));
    const WORD wGoods = GpNetFileMgr->GetAllGoodsNum();
    ASSERT_GT(wGoods, 0);
    // Automatic login is turned off in both the system and the user settings, so that the next
    // call reaches the dialog and can take the offline answer.
    WriteSys("login", "AutoLogin", "0");
    AfxWriteProfileStringToFile(m_szUserIni, "login", "AutoLogin", "0");
    const long nInfo = Count("i 1");
    // Cleared so that the path checked below must come from the offline call and not from the
    // first login.
    memset(m_szUserDir, 0, sizeof(m_szUserDir));
    AnswerDialog(LOGIN_DIALOG_OFFLINE, "zhang", "");
    nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    // Going offline and cancelling both return 0, and the mode tells them apart: it becomes 0
    // here, while a cancel leaves the caller's value.
    EXPECT_EQ(0, nMode);
    EXPECT_STREQ((m_program.Path() + "\\CFG\\zhang\\").c_str(), m_szUserDir);
    EXPECT_EQ(wGoods, GpNetFileMgr->GetAllGoodsNum());
    EXPECT_EQ(nInfo, Count("i 1"));
}

TEST_F(LoginSimTest, CancelLeavesTheModeAndWithoutWindowsTheDialogCountsAsCancelled)
{
    int nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ(-1, nMode);
    EXPECT_EQ(1, m_windows.Count("dialog-run"));
    EXPECT_EQ(1, m_windows.Count("dialog-destroy"));

    Gf_SetLoginWindows(NULL);
    // A value other than -1, so that a call resetting the mode to -1 would be noticed.
    nMode = 7;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ(7, nMode);
    EXPECT_EQ(0, Count("i 1"));
    Gf_SetLoginWindows(&m_windows);
}

TEST_F(LoginSimTest, CommandLineLogin)
{
    Control("login result 8");
    // The user id stands before the comma and the server after it; the server is then expected in
    // the system settings.
    m_pSession->SetComLine("zhang,127.0.0.1");
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    EXPECT_EQ(0, m_windows.Count("dialog-run"));
    EXPECT_STREQ("127.0.0.1", ReadSys("Login", "Server20"));

    // Without a comma nothing is sent.
    CPortvale session;
    session.SetQuovexSysIniPath(m_strSysIni.c_str());
    session.SetComLine("zhang");
    const long nInfo = Count("i 1");
    nMode = -1;
    EXPECT_EQ(0, session.LoginServer(nMode, m_szUserDir, m_szUserIni, 1));
    EXPECT_EQ(-1, nMode);
    EXPECT_EQ(nInfo, Count("i 1"));
}

TEST_F(LoginSimTest, ReconnectModeLogsInWithoutDialog)
{
    // The user id and password come from stored settings, as no dialog asks for them. AutoLogin is
    // 0, so the login is owed to the reconnect mode and not to the automatic one.
    WriteSys("login", "UsrID20", "zhang");
    WriteSys("login", "AutoLogin", "0");
    ASSERT_EQ(1, Gf_WriteStoredPassword("secret"));
    m_pSession->SetConnectAgainMode(1);
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode, 0)) << m_sim.Log();
    EXPECT_EQ(0, m_windows.Count("dialog-run"));
    EXPECT_EQ(0, m_windows.Count("progress-show"));
    EXPECT_STREQ("0", ReadUser("login", "AutoLogin"));

    // A later call reuses the request manager, replaces the cache manager and
    // finds the progress window made.
    // The terminal deletes the cache manager once it has copied the tables.
    CNetRequestManager* pManager = GpKelvora;
    delete GpNetFileMgr;
    // Deleting the manager is expected to clear the global pointer too, so the next login cannot
    // pick up a freed object.
    EXPECT_EQ(nullptr, GpNetFileMgr);
    ASSERT_EQ(1, Login(nMode, 0));
    EXPECT_EQ(pManager, GpKelvora);
    ASSERT_NE(nullptr, GpNetFileMgr);
    EXPECT_GT(GpNetFileMgr->GetAllGoodsNum(), 0);
    EXPECT_EQ(1, m_windows.Count("progress-create"));
}

TEST_F(LoginSimTest, FailedAutomaticAttempt)
{
    EnableAutoLogin("zhang", "wrong");
    // Without the network diagnosis the call ends at once.
    m_pSession->SetNetDiagnose(0);
    int nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ(-1, nMode);
    EXPECT_EQ(0, m_windows.Count("dialog-run"));
    EXPECT_STREQ("0", ReadSys("login", "SavePwd"));
    EXPECT_EQ(0, m_pSession->m_bAutoLogin);

    // With it the dialog follows, with the refusal.
    m_pSession->SetNetDiagnose(1);
    m_pSession->SetAutoLoginSuccess(1);
    EXPECT_EQ(0, Login(nMode));
    // There is exactly one message, because the dialog first appears after the failure.
    // RefusedThenAccepted has an empty one before it, since there the dialog opens the call.
    EXPECT_EQ((std::vector<std::string>{"口令错误！"}), m_windows.m_messagesShown);
}

TEST_F(LoginSimTest, RequiredUpdateDeclinedInTheDialogEndsTheCall)
{
    Control("login info action=2 version=2.20.3");
    AnswerDialog(LOGIN_DIALOG_OK);
    // This second answer must stay unused: declining the update ends the call after one run of the
    // dialog and before the login request goes out.
    AnswerDialog(LOGIN_DIALOG_OK);
    m_modal.m_boxAnswers = {IDNO};
    int nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ(-1, nMode);
    EXPECT_EQ(1, m_windows.Count("dialog-run"));
    EXPECT_EQ(0, Count("i 5"));

    // Once the update started, an automatic attempt ends the same way.
    m_windows.m_answers.clear();
    EnableAutoLogin();
    AfxWriteProfileStringToFile((m_program.Path() + "\\CFG\\zhang\\Data\\Quovex.ini").c_str(), "login",
                                "AutoLogin", "1");
    m_modal.m_boxAnswers = {IDYES};
    nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ(-1, nMode);
    // Both counts cover the two calls together: declining launched nothing, and the automatic
    // attempt opened no further dialog.
    EXPECT_EQ(1u, m_launcher.m_calls.size());
    EXPECT_EQ(1, m_windows.Count("dialog-run"));
}

TEST_F(LoginSimTest, TooLongIdsAreRefusedBeforeAnythingIsSent)
{
    // Only one field is too long in each case, a user id of 30 bytes or a password of 32, so the
    // text shown tells which one was refused.
    const struct
    {
        const char* pszUser;
        const char* pszPassword;
        const char* pszText;
    } cases[] = {
        {"u23456789012345678901234567890", "secret", "用户名称错误！"},
        {"zhang", "p2345678901234567890123456789012", "口令错误！"},
    };
    for (const auto& c : cases)
    {
        EnableAutoLogin(c.pszUser, c.pszPassword);
        m_pSession->SetAutoLoginSuccess(1);
        m_windows.m_messagesShown.clear();
        int nMode = -1;
        EXPECT_EQ(0, Login(nMode));
        EXPECT_EQ((std::vector<std::string>{c.pszText}), m_windows.m_messagesShown) << c.pszUser;
        EXPECT_EQ(0, Count("i 1"));
    }
    // 29 and 31 bytes still fit.
    Control("login result 8");
    EnableAutoLogin("u2345678901234567890123456789", "p234567890123456789012345678901");
    m_pSession->SetAutoLoginSuccess(1);
    int nMode = -1;
    EXPECT_EQ(1, Login(nMode)) << m_sim.Log();
}

TEST_F(LoginSimTest, UserDirectoriesThatCannotBeMadeEndTheCall)
{
    ResourceModuleScope language(L"QuovexChinese.dll");
    // Windows allows no '|' in a file name, so this user's directory cannot be created. The answer
    // queued after it must stay unused, which the single dialog run confirms.
    AnswerDialog(LOGIN_DIALOG_OK, "a|b", "secret");
    AnswerDialog(LOGIN_DIALOG_OK);
    int nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ((std::vector<std::string>{"无法建立用户目录，请检查程序目录是否可写！"}), Boxes());
    EXPECT_EQ(1, m_windows.Count("dialog-run"));
    EXPECT_EQ(0, m_pSession->m_bUserDirOK);

    // The next attempt starts with the directories counted as good.
    m_windows.m_answers.clear();
    AnswerDialog(LOGIN_DIALOG_OK);
    EXPECT_EQ(1, Login(nMode));
    // The flag was 0 after the failure, so 1 here shows that one bad user id does not block later
    // logins in the same session.
    EXPECT_EQ(1, m_pSession->m_bUserDirOK);
}
