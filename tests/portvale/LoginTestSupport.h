/*
 * Runs a real CPortvale against a simulator process state that each test controls by text
 * commands, with the windows, message boxes and program starts replaced by recorders. SetUp starts
 * the simulator first, because its port goes into the settings the session reads. A test then
 * queues answers or stores a password, calls Login, and compares the recorders, the files and the
 * simulator's answers. TearDown deletes the objects the login leaves in globals, so the next test
 * starts without them.
 */
#pragma once
// The login against the information-server simulator: a temporary program
// folder with its system settings file, the simulator with one account, the
// session object, recording login windows, message boxes and program starts.
#include "Launcher.h"
#include "LoginProtocol.h"
#include "LoginReply.h"
#include "LoginWindows.h"
#include "ModalAnswerer.h"
#include "NetFileMgr.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "PasswordStore.h"
#include "Portvale.h"
#include "PortvaleTestSupport.h"
#include "Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace portvaletest
{
class LoginSimTest : public ::testing::Test
{
protected:
    // The scopes receive the addresses of the recorders. Each recorder is declared before its
    // scope below, so it is built earlier and destroyed later; keep that order.
    LoginSimTest() : m_windowsScope(&m_windows), m_modalScope(&m_modal), m_launcherScope(&m_launcher) {}

    void SetUp() override
    {
        ASSERT_TRUE(m_program.IsValid());
        m_program.MakeDirs(L"Data\\System");
        m_program.MakeDirs(L"Data\\SelfFunc");
        m_strSysIni = m_program.Path() + "\\Data\\Quovex.ini";
        // A fatal failure inside Start returns from Start alone; the wrapper makes SetUp stop too.
        ASSERT_NO_FATAL_FAILURE(m_sim.Start(SimOptions()));
        m_pSession = new CPortvale;
        GpPortvale = m_pSession;
        m_pSession->SetQuovexSysIniPath(m_strSysIni.c_str());
        m_pSession->SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), 1);
        // Record sizes of goods, titles, exchanges and client information, in that order; the
        // tests multiply by the same numbers.
        m_pSession->SetOffset(38, 28, 22, 1108);
        WriteSys("login", "Port", std::to_string(m_sim.Port()));
        WriteSys("login", "Server20", "127.0.0.1");
        // A question without a queued answer gets No, so no test starts an update or a diagnosis
        // by accident.
        m_modal.m_nDefaultBoxAnswer = IDNO;
    }

    void TearDown() override
    {
        delete m_pSession;
        GpPortvale = NULL;
        delete GpKelvora;
        GpKelvora = NULL;
        delete GpNetFileMgr;
        GpNetFileMgr = NULL;
        // These globals outlive the fixture and are put back by hand.
        g_szSysIniPath[0] = '\0';
        g_nProductCategory = 1;
    }

    virtual std::string SimOptions() const { return "--user zhang:secret"; }

    void WriteSys(const char* pszSection, const char* pszKey, const std::string& strValue)
    {
        AfxWriteProfileStringToFile(m_strSysIni.c_str(), pszSection, pszKey, strValue.c_str());
    }
    CString ReadSys(const char* pszSection, const char* pszKey)
    {
        return AfxGetProfileStringFromFile(m_strSysIni.c_str(), pszSection, pszKey, "<none>");
    }
    CString ReadUser(const char* pszSection, const char* pszKey)
    {
        return AfxGetProfileStringFromFile(m_szUserIni, pszSection, pszKey, "<none>");
    }

    // The automatic login of a user with a stored password.
    void EnableAutoLogin(const char* pszUser = "zhang", const char* pszPassword = "secret")
    {
        WriteSys("login", "UsrID20", pszUser);
        WriteSys("login", "AutoLogin", "1");
        // An assertion here ends this helper, not the calling test, though the test is marked as
        // failed.
        ASSERT_EQ(1, Gf_WriteStoredPassword(pszPassword));
    }

    // One answer of the login dialog.
    void AnswerDialog(int nResult, const char* pszUser = "zhang", const char* pszPassword = "secret",
                      const char* pszServer = "127.0.0.1")
    {
        RecordingLoginWindows::Answer answer;
        answer.m_nResult = nResult;
        answer.m_answer.m_strUser = pszUser;
        answer.m_answer.m_strPassword = pszPassword;
        answer.m_answer.m_strServer = pszServer;
        // Answers are queued, so several may be prepared; tests clear the list when a login may
        // leave one unused.
        m_windows.m_answers.push_back(answer);
    }

    int Login(int& nMode, int bShowSplash = 1)
    {
        return m_pSession->LoginServer(nMode, m_szUserDir, m_szUserIni, bShowSplash);
    }

    std::string Control(const std::string& strCommand)
    {
        const std::string strAnswer = m_sim.Control(strCommand);
        // Requires "OK" at position 0, not just somewhere in the answer.
        EXPECT_EQ(0u, strAnswer.find("OK")) << strCommand << " -> " << strAnswer;
        return strAnswer;
    }
    long Count(const char* pszKindSub)
    {
        const std::string strAnswer = m_sim.Control(std::string("count ") + pszKindSub);
        // Reads the number after "OK "; an answer too short to hold one gives -1, which differs
        // from a true count of 0.
        return strAnswer.size() > 3 ? atol(strAnswer.c_str() + 3) : -1;
    }
    // The hex of the login side's table, as "OK <hex>".
    std::string SimTable(const char* pszTable) { return m_sim.Control(std::string("login table ") + pszTable); }

    // Texts of the message boxes shown so far.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const CModalRecorder::Box& box : m_modal.m_boxes)
            texts.push_back(std::string(box.m_strText));
        return texts;
    }

    // The user's cache file as it is on disk.
    std::vector<BYTE> NetFileBytes(const char* pszUser = "zhang")
    {
        return ReadWholeFile(m_program / (L"CFG\\" + Wide(pszUser) + L"\\Data\\System\\netfile.dat"));
    }

    ProgramFolder m_program;
    std::string m_strSysIni;
    outsidetest::InfoSimulator m_sim;
    CPortvale* m_pSession = nullptr;
    RecordingLoginWindows m_windows;
    LoginWindowsScope m_windowsScope;
    CModalRecorder m_modal;
    CModalAnswerScope m_modalScope;
    CLaunchRecorder m_launcher;
    CLauncherScope m_launcherScope;
    char m_szUserDir[260] = {};
    char m_szUserIni[260] = {};
};

inline std::string HexOf(const void* p, size_t n)
{
    return "OK " + outsidetest::Hex(p, n);
}
}
