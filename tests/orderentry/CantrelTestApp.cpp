/*
 * Replaces the client's dialogs with scripted answers and builds the surroundings a start needs:
 * settings text, ports, simulator and clean globals. A test queues logins and sets flags on the
 * application, runs InitInstance, and then reads the counters, the boxes and the log. The
 * overrides record each call first and then either answer from the script or pass on to the real
 * client. The link and the log are globals shared by all tests in the process, so SetUp resets
 * state and TearDown detaches whatever a test left behind.
 */
#include "CantrelTestApp.h"

#include "AsyncSocket.h"
#include "TradeCipher.h"
#include "TradeLists.h"
#include "TradeLog.h"
#include "TradeSession.h"
#include "TradeSettings.h"

#include <stdlib.h>
#include <string.h>

namespace cantreltest
{
CTestCantrelApp::CTestCantrelApp()
{
    // The settings file and the framework's profile are named after the program.
    free(const_cast<LPTSTR>(m_pszExeName));
    // The name has to match the Cantrel.ini that WriteIni creates. It is a heap copy because the
    // member is released with free.
    m_pszExeName = _strdup("Cantrel");
}

CTestCantrelApp::~CTestCantrelApp() {}

BOOL CTestCantrelApp::RunLoginDialog(CString& strUser, CString& strPassword, CString& strIdentityPassword)
{
    // Counted before any branch, so that real, scripted and cancelled dialogs all show up in the
    // number.
    m_nLoginDialogs++;
    if (m_bRealDialogs)
        return CCantrelApp::RunLoginDialog(strUser, strPassword, strIdentityPassword);
    if (m_logins.empty())
        return FALSE;
    // A copy, not a reference, because pop_front destroys the entry while its texts are still
    // needed.
    const LoginAnswer answer = m_logins.front();
    m_logins.pop_front();
    strUser = answer.strUser.c_str();
    strPassword = answer.strPassword.c_str();
    strIdentityPassword = answer.strIdentityPassword.c_str();
    return answer.bOk ? TRUE : FALSE;
}

void CTestCantrelApp::RunTestServerDialog()
{
    m_nTestServerDialogs++;
    if (m_bRealDialogs)
        CCantrelApp::RunTestServerDialog();
}

BOOL CTestCantrelApp::UnpackStatement(LPCTSTR pszArchivePath, LPCTSTR pszTextPath)
{
    m_unpackCalls.push_back(std::string(pszArchivePath) + ">" + pszTextPath);
    if (m_bRealSettle)
        return CCantrelApp::UnpackStatement(pszArchivePath, pszTextPath);
    if (!m_bUnpack)
        return FALSE;
    // FALSE lets the copy overwrite a text file left by an earlier start.
    return CopyFileA(pszArchivePath, pszTextPath, FALSE);
}

INT_PTR CTestCantrelApp::RunSettleConfirmDialog(const CString& strStatement)
{
    m_nConfirmDialogs++;
    // Taken with its length, so a zero byte inside the statement would not cut the text short.
    m_strStatement.assign((LPCTSTR)strStatement, (size_t)strStatement.GetLength());
    if (m_bRealSettle)
        return CCantrelApp::RunSettleConfirmDialog(strStatement);
    return m_nConfirmAnswer;
}

void CTestCantrelApp::SetCommandLine(const char* pszCommandLine)
{
    free(m_lpCmdLine);
    // The old string is already freed here, so the argument must not point into the current
    // command line.
    m_lpCmdLine = _strdup(pszCommandLine);
}

// The first failed ASSERT returns and leaves the later steps undone, so callers should check for
// fatal failures before using the link.
void CTestCantrelApp::PrepareLink()
{
    ASSERT_TRUE(AfxSocketInit());
    ASSERT_EQ(0, Gf_DesInit(0));
    CString strPath;
    ASSERT_TRUE(Gf_LocateIniFile(strPath, "Cantrel"));
    g_TradeLog.OpenDaily();
    g_TradeSession.SetHost(&m_linkHost);
    g_TradeSession.SetDispatcher(&m_dispatcher);
}

void CTestCantrelApp::ReleaseLink()
{
    // The socket is closed while host and dispatcher are still attached; the socket library goes
    // last.
    if (g_TradeSession.m_hSocket != INVALID_SOCKET)
        g_TradeSession.Close();
    g_TradeSession.SetDispatcher(nullptr);
    g_TradeSession.SetHost(nullptr);
    g_TradeLog.Close();
    AfxSocketTerm();
}

void CTestCantrelApp::Login(const char* pszUser, const char* pszPassword, const char* pszIdentity)
{
    // Calls add up: two logins queued before a start answer its first and second dialog in turn.
    m_logins.push_back(LoginAnswer{true, pszUser, pszPassword, pszIdentity});
}

std::string IniText(int nPort, const std::string& strConfig, const std::string& strSite, const std::string& strLogin)
{
    std::string strText = "[Config]\r\n" + strConfig + "[Login]\r\nServerSelect=1\r\n" + strLogin +
                          "[ServerGroup1]\r\nServerName=sim\r\n";
    // Port 0 gives a site without any server. strSite is added behind these lines and so belongs
    // to [ServerGroup1] unless it opens a section itself.
    if (nPort != 0)
        strText += "UseServer1=1\r\nServer1IP=127.0.0.1\r\nServer1Port=" + std::to_string(nPort) + "\r\n";
    return strText + strSite;
}

int ClosedPort()
{
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int nLength = sizeof(address);
    int nPort = 0;
    // The address asks for port 0, so the system picks a free one and getsockname tells which.
    // Winsock must be started already. On failure the result is 0, for which IniText writes no
    // server.
    if (bind(s, (sockaddr*)&address, sizeof(address)) == 0 && getsockname(s, (sockaddr*)&address, &nLength) == 0)
        nPort = ntohs(address.sin_port);
    else
        closesocket(s);
    return nPort;
}

void StartFixture::SetUp()
{
    // The skip returns before anything is created, yet the framework still runs TearDown, which
    // therefore has to cope with null pointers.
    if (!tradetest::SimulatorAvailable())
        GTEST_SKIP() << "QUOVEX_SIM_DIR is not set: the start tests need the trading simulator (e.g. build/sim)";
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    m_pScope = new CModalAnswerScope(&m_recorder);
    m_pApp = new CTestCantrelApp;
    // These globals outlive a test; values from the previous login would otherwise leak into this
    // one.
    g_Rights.Empty();
    g_OwnAccount.Empty();
    g_NextLocalOrderNo = 0;
    g_ConnectSettings = TradeConnectSettings();
    // The link's state as a new process has it: a re-login left pending or a
    // session the server ended by an earlier test is not this start's.
    g_TradeSession.m_bReloginPending = 0;
    g_TradeSession.m_bServerClosed = 0;
}

void StartFixture::TearDown()
{
    delete m_pApp;
    m_pApp = nullptr;
    delete m_pScope;
    m_pScope = nullptr;
    if (g_TradeSession.m_hSocket != INVALID_SOCKET)
        g_TradeSession.Close();
    // The session is global while its host and dispatcher belong to one test, so neither pointer
    // may stay behind.
    g_TradeSession.SetDispatcher(nullptr);
    g_TradeSession.SetHost(nullptr);
    g_TradeLog.Close();
    WSACleanup();
}

void SheetFixture::TearDown()
{
    // The client has to be stopped first, because the base class deletes the application.
    EndStart();
    StartFixture::TearDown();
}

void SheetFixture::StartSheet(const std::string& strSimOptions, const std::string& strConfig,
                              const std::string& strMore, const char* pszUser, int nConnections)
{
    const std::string strOptions = "--account --connections " + std::to_string(nConnections) + " " + strSimOptions;
    ASSERT_NO_FATAL_FAILURE(m_sim.Start(strOptions));
    WriteIni(IniText(m_sim.m_nPort, strConfig) + strMore);
    m_pApp->Login(pszUser);
    ASSERT_TRUE(m_pApp->InitInstance()) << ::testing::PrintToString(Boxes());
    // Set as soon as the start has succeeded, so that a failure in the next line still leads to a
    // proper stop.
    m_bStarted = true;
    ASSERT_NE(nullptr, Sheet());
}

void SheetFixture::EndStart()
{
    // After a skipped SetUp there is no application. Clearing the flag below makes a second call
    // harmless, for instance when a test ends the start itself and TearDown follows.
    if (m_pApp != nullptr && m_bStarted)
        m_pApp->ExitInstance();
    m_bStarted = false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
}

void SheetFixture::Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // PeekMessage has taken the quit message out, so it is posted again with its code. The
            // break is essential: the loop would otherwise fetch the new one forever.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void StartFixture::WriteIni(const std::string& strText)
{
    clienttest::WriteFileBytes(m_program.File(L"Cantrel.ini"), strText);
}

std::vector<std::string> StartFixture::Boxes() const
{
    std::vector<std::string> boxes;
    for (const CModalRecorder::Box& box : m_recorder.m_boxes)
        boxes.push_back((LPCTSTR)box.m_strText);
    return boxes;
}

bool StartFixture::HasBox(const std::string& strText) const
{
    for (const std::string& strBox : Boxes())
        if (strBox == strText)
            return true;
    return false;
}

std::vector<std::string> StartFixture::LogLines() const
{
    std::vector<CString> lines;
    const CString strPath = CString("Log\\") + CTradeLog::DailyFileName();
    CTradeLog::ReadLogFile(m_program.FileText(L"") + strPath, lines);
    std::vector<std::string> texts;
    for (const CString& strLine : lines)
    {
        // Only the first dash ends the time stamp, so dashes in the text survive: a line stamp-a-b
        // gives a-b. A line without a dash is kept whole.
        const int nDash = strLine.Find('-');
        texts.push_back((LPCTSTR)(nDash >= 0 ? strLine.Mid(nDash + 1) : strLine));
    }
    return texts;
}
}
