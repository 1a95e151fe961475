#pragma once
// What the start and login tests share: an application whose dialogs are
// scripted, a program folder with a settings file, the trading simulator,
// and a recorder of message boxes.
#include "CantrelApp.h"
#include "ClientTestSupport.h"
#include "ModalAnswerer.h"
#include "TradeTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace cantreltest
{
// The application with its dialogs answered by the test.
class CTestCantrelApp : public CCantrelApp
{
public:
    CTestCantrelApp();
    ~CTestCantrelApp() override;

    struct LoginAnswer
    {
        bool bOk;
        std::string strUser;
        std::string strPassword;
        std::string strIdentityPassword;
    };
    // Answers of the login dialog, front first; none left: cancel.
    std::deque<LoginAnswer> m_logins;
    int m_nLoginDialogs = 0;
    // The real login and test-server dialogs (answered through the modal seam).
    bool m_bRealDialogs = false;
    int m_nTestServerDialogs = 0;
    // UnpackStatement copies the archive to the text path when set.
    bool m_bUnpack = true;
    std::vector<std::string> m_unpackCalls; // "archive>text"
    INT_PTR m_nConfirmAnswer = IDCANCEL;
    // The program's own unpacking and confirmation dialog (answered through the modal seam).
    bool m_bRealSettle = false;
    int m_nConfirmDialogs = 0;
    std::string m_strStatement;

    BOOL RunLoginDialog(CString& strUser, CString& strPassword, CString& strIdentityPassword) override;
    void RunTestServerDialog() override;
    BOOL UnpackStatement(LPCTSTR pszArchivePath, LPCTSTR pszTextPath) override;
    INT_PTR RunSettleConfirmDialog(const CString& strStatement) override;

    // The program's command line.
    void SetCommandLine(const char* pszCommandLine);
    // What the start does before the login, for tests of the login alone:
    // sockets, cipher, settings file, the link's host and dispatcher.
    void PrepareLink();
    void ReleaseLink();
    void Login(const char* pszUser, const char* pszPassword = "888888", const char* pszIdentity = "");
};

// The settings file of a test: [Config] and [Login] lines and one site.
std::string IniText(int nPort, const std::string& strConfig = std::string(), const std::string& strSite = std::string(),
                    const std::string& strLogin = std::string());

// A port on loopback where nobody listens: held bound (never listening) for
// the rest of the process, so that connections to it are refused and no
// program running beside the test (another test's simulator) can take it.
int ClosedPort();

// A program folder, the simulator, a box recorder and the test application.
class StartFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void WriteIni(const std::string& strText);
    // The boxes shown so far, as texts.
    std::vector<std::string> Boxes() const;
    bool HasBox(const std::string& strText) const;
    // The daily log's lines without their time stamps.
    std::vector<std::string> LogLines() const;

    clienttest::ProgramFolder m_program;
    tradetest::TempFolder m_simFolder;
    tradetest::Simulator m_sim{m_simFolder};
    CModalRecorder m_recorder;
    CModalAnswerScope* m_pScope = nullptr;
    CTestCantrelApp* m_pApp = nullptr;
};

// The fixture of the tests that work in the started client: the simulator,
// the settings file and one start logged in; after the test the start ends.
class SheetFixture : public StartFixture
{
protected:
    void TearDown() override;
    // The simulator (the account, nConnections connections and the options),
    // the settings from IniText with the [Config] lines, then strMore, and a
    // start logged in as the user.
    void StartSheet(const std::string& strSimOptions, const std::string& strConfig, const std::string& strMore = "",
                    const char* pszUser = "80001234", int nConnections = 4);
    // Ends the start (when there was one) and drops a quit message it left.
    void EndStart();
    CCantrelDlg* Sheet() const { return m_pApp->m_pMainDlg; }
    // Dispatches what is queued now; a quit message stays queued for the test.
    static void Pump();

    bool m_bStarted = false;
};
}
