// Identity plug-ins: the test plug-ins QVTEST.DLL (all six exports) and
// QVBARE.DLL (no UsePassword, GetWTFS or ChangePassword), which answer from
// environment variables and log every call.
#include "CantrelTestApp.h"
#include "IdentityPlugin.h"
#include "SimLaunch.h"
#include "TempFolder.h"
#include "TextConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace cantreltest;

namespace
{
// Drives the plug-in loader first directly through the Gf_ functions and then through a whole
// login, and judges it by two traces: the result or message box, and the call log the plug-ins
// write. A PluginScope has to exist before the loader is called, because it names the log, wipes
// the answers of an earlier test and selects the folder the DLLs come from. Set then chooses the
// answers, and Calls and Called read the log afterwards. An empty log shows that no test plug-in
// was loaded, since loading itself writes a line.
std::wstring TestPluginFolder()
{
    return simlaunch::DosPath(ORDERENTRY_TEST_PLUGINS);
}

// Sets the plug-ins' environment for a scope and the folder they come from.
class PluginScope
{
public:
    explicit PluginScope(const std::wstring& strFolder) : m_folder(L"qvlog")
    {
        // The log path goes out through the environment, which the DLLs share because they run
        // inside the test process. It has to be set before a DLL loads, or the load line would
        // have nowhere to go.
        m_strLog = m_folder.Wide() + L"\\calls.log";
        SetEnvironmentVariableW(L"QVTEST_LOG", m_strLog.c_str());
        // Passing nullptr deletes a variable. Without this a test would inherit answers set
        // outside the scope, such as a QVTEST_IDENTIFY of 1 that lets a check pass.
        for (const char* pszName : s_names)
            SetEnvironmentVariableA(pszName, nullptr);
        Gf_SetPluginFolder(CString(strFolder.c_str()));
    }
    ~PluginScope()
    {
        // Undoes the set-up so that later tests see neither the answers nor the folder of this
        // scope. The body runs before m_folder is destroyed, so the log path is withdrawn first.
        for (const char* pszName : s_names)
            SetEnvironmentVariableA(pszName, nullptr);
        SetEnvironmentVariableA("QVTEST_LOG", nullptr);
        Gf_SetPluginFolder(nullptr);
    }
    void Set(const char* pszName, const char* pszValue)
    {
        // Goes through UTF-16 so that Chinese captions and messages do not depend on the ANSI code
        // page of the machine. An empty value leaves the variable present but empty, unlike the
        // deletion above.
        SetEnvironmentVariableW(AfxGbkToWide(pszName).c_str(), AfxGbkToWide(pszValue).c_str());
    }
    // The calls so far, one line each ("QVTEST.DLL|IdendifyArgument|...").
    std::vector<std::string> Calls() const
    {
        // Read from disk again on each call, so the result covers what was logged up to this
        // moment. getline splits at the line feed alone; a carriage return left in a line would
        // defeat the exact comparison in Called.
        std::vector<std::string> lines;
        std::istringstream in(tradetest::ReadWholeFile(m_strLog));
        std::string strLine;
        while (std::getline(in, strLine))
            lines.push_back(strLine);
        return lines;
    }
    bool Called(const std::string& strLine) const
    {
        // Compares whole lines: one differing argument, or one more or fewer, makes the call count
        // as not made. A negative check on a line with arguments therefore rules out just that
        // exact call.
        const auto calls = Calls();
        return std::find(calls.begin(), calls.end(), strLine) != calls.end();
    }

private:
    // Variables cleared at both ends of the scope. One added to the plug-ins belongs here too, or
    // its value leaks into the next test. QVTEST_LOG is kept apart because the constructor gives
    // it a value.
    static constexpr const char* s_names[] = {"QVTEST_CAPTION", "QVTEST_USEPASSWORD", "QVTEST_DEFAULTIP",
                                              "QVTEST_METHOD",  "QVTEST_IDENTIFY",    "QVTEST_CHANGE",
                                              "QVTEST_MESSAGE", "QVTEST_FILL"};
    tempfolder::TempFolder m_folder;
    std::wstring m_strLog;
};

// A folder of copies of the test plug-ins under other names.
class PluginCopies
{
public:
    PluginCopies() : m_folder(L"qvcopies") {}
    void Copy(const wchar_t* pszFrom, const std::wstring& strTo)
    {
        // FALSE allows overwriting. A subfolder named in strTo must exist already, as CopyFileW
        // creates none. The assertion leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(CopyFileW((TestPluginFolder() + L"\\" + pszFrom).c_str(), (Path() + L"\\" + strTo).c_str(), FALSE));
    }
    const std::wstring& Path() const { return m_folder.Wide(); }

private:
    tempfolder::TempFolder m_folder;
};

bool IsLoaded(const wchar_t* pszName)
{
    // GetModuleHandleW takes no reference, so asking does not keep the DLL in the process and can
    // be repeated freely.
    return GetModuleHandleW(pszName) != nullptr;
}

// The table fixes the rule for a name: QV in front, .DLL at the end, case ignored, and nothing
// needed in between ("QV.DLL" passes). Prefix and suffix are not enough, though: "QV..DLL",
// "QV:X.DLL", "QVTEST/.DLL" and "QV\..\X.DLL" have both and are still refused.
TEST(IdentityPlugin, NamesThatMayBeLoaded)
{
    // clang-format off
    const struct { const char* pszName; bool bPlugin; } cases[] = {
        { "QVTEST.DLL", true }, { "qvtest.dll", true }, { "QV.DLL", true }, { "QVa b.DLL", true },
        { "QVTEST.DL", false }, { "XQVTEST.DLL", false }, { "QVTEST.DLL.BAK", false }, { "QVTEST.EXE", false },
        { "..\\QVTEST.DLL", false }, { "sub\\QVTEST.DLL", false }, { "QV\\..\\X.DLL", false },
        { "C:\\QVTEST.DLL", false }, { "QV..DLL", false }, { "QV:X.DLL", false }, { "", false },
        { "QVTEST/.DLL", false },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(c.bPlugin, Gf_IsPluginFileName(c.pszName) != FALSE) << c.pszName;
    EXPECT_FALSE(Gf_IsPluginFileName(nullptr));
}

TEST(IdentityPlugin, ListingTakesPluginsWithTheFourExports)
{
    PluginScope scope(TestPluginFolder());
    scope.Set("QVTEST_CAPTION", "测试认证");
    scope.Set("QVTEST_METHOD", "qvtest-method");
    scope.Set("QVTEST_USEPASSWORD", "1");
    scope.Set("QVTEST_DEFAULTIP", "0");
    std::vector<PluginInfo> plugins;
    // Both DLLs lie in the folder and one entry is expected. The two assertions stop the test here
    // on any other count, because plugins[0] is read next.
    ASSERT_EQ(1, Gf_FindPlugins(plugins));
    ASSERT_EQ(1u, plugins.size());
    EXPECT_STREQ("QVTEST.DLL", plugins[0].m_szFileName);
    EXPECT_STREQ("测试认证", plugins[0].m_szCaption);
    EXPECT_EQ(1, plugins[0].m_bUsePassword);
    EXPECT_EQ(0, plugins[0].m_bDefaultIP);
    EXPECT_STREQ("qvtest-method", plugins[0].m_szOrderMethod);
    EXPECT_TRUE(scope.Called("QVTEST.DLL|GetCaption|128"));
    EXPECT_TRUE(scope.Called("QVTEST.DLL|GetWTFS|32"));
    // The plug-in without UsePassword was loaded, is not listed and is freed.
    EXPECT_TRUE(scope.Called("QVBARE.DLL|load"));
    EXPECT_TRUE(scope.Called("QVBARE.DLL|free"));
    EXPECT_FALSE(IsLoaded(L"QVBARE.DLL"));
    // The listed plug-in is unloaded as well once the listing returns, so the strings checked
    // above have to live in PluginInfo and cannot point into the DLL.
    EXPECT_FALSE(IsLoaded(L"QVTEST.DLL"));
}

TEST(IdentityPlugin, ListingWithoutMatchIsEmpty)
{
    // Working plug-ins under unsuitable names. They would log a load line if the loader opened
    // them, so the empty log below shows they were passed over by name and not tried and dropped.
    PluginCopies copies;
    ASSERT_NO_FATAL_FAILURE(copies.Copy(L"QVTEST.DLL", L"XQVTEST.DLL"));
    ASSERT_NO_FATAL_FAILURE(copies.Copy(L"QVTEST.DLL", L"QVTEST.DLL.BAK"));
    PluginScope scope(copies.Path());
    std::vector<PluginInfo> plugins;
    EXPECT_EQ(0, Gf_FindPlugins(plugins));
    EXPECT_TRUE(plugins.empty());
    EXPECT_TRUE(scope.Calls().empty()) << ::testing::PrintToString(scope.Calls());
}

TEST(IdentityPlugin, BuffersAreTerminatedAtTheirSize)
{
    PluginScope scope(TestPluginFolder());
    // With QVTEST_FILL the texts come back as long as the buffer allows. One byte stays for the
    // terminator, so 128, 32 and 256 bytes give lengths of 127, 31 and 255. Without that
    // terminator strlen would run past the array.
    scope.Set("QVTEST_FILL", "1");
    scope.Set("QVTEST_IDENTIFY", "1");
    char szCaption[128];
    char szMethod[32];
    int bUse = -1, bDefault = -1;
    ASSERT_TRUE(
        Gf_QueryPlugin("QVTEST.DLL", szCaption, sizeof(szCaption), &bUse, &bDefault, szMethod, sizeof(szMethod)));
    EXPECT_EQ(127u, strlen(szCaption));
    EXPECT_EQ(31u, strlen(szMethod));
    char szMessage[256];
    EXPECT_EQ(1, Gf_IdentifyByPlugin("QVTEST.DLL", "10.1.1.1", 7001, "80001234", "pw", 0, "", 0, szMessage,
                                     sizeof(szMessage)));
    EXPECT_EQ(255u, strlen(szMessage));
}

TEST(IdentityPlugin, OnlyPlainQvNamesOfTheProgramFolderAreLoaded)
{
    PluginCopies copies;
    ASSERT_NO_FATAL_FAILURE(copies.Copy(L"QVTEST.DLL", L"QVTEST.DLL"));
    ASSERT_NO_FATAL_FAILURE(copies.Copy(L"QVTEST.DLL", L"TEST.DLL"));
    ASSERT_NO_FATAL_FAILURE(copies.Copy(L"QVTEST.DLL", L"QVTEST.EXE"));
    // CopyFileW creates no folders, so this has to come before the copy into sub.
    CreateDirectoryW((copies.Path() + L"\\sub").c_str(), nullptr);
    ASSERT_NO_FATAL_FAILURE(copies.Copy(L"QVTEST.DLL", L"sub\\QVSUB.DLL"));
    clienttest::ProgramFolder program;
    // A plug-in in the current directory is no plug-in of the program.
    ASSERT_TRUE(CopyFileW((TestPluginFolder() + L"\\QVTEST.DLL").c_str(), program.File(L"QVCWD.DLL").c_str(), FALSE));
    // Declared after the two folders and so destroyed before them: the loader's folder is reset
    // while the copies still exist.
    PluginScope scope(copies.Path());
    scope.Set("QVTEST_IDENTIFY", "1");
    const std::string strFull = (LPCTSTR)CString((copies.Path() + L"\\QVTEST.DLL").c_str());
    // Real copies stand behind names such as TEST.DLL, sub\QVSUB.DLL and the full path, so their
    // refusal comes from the name and not from an absent file. The last entry begins with a valid
    // name but leads to TEST.DLL.
    const std::string strNames[] = {"TEST.DLL",       "QVTEST.EXE", "sub\\QVSUB.DLL",
                                    "..\\QVTEST.DLL", strFull,      "QVCWD.DLL",
                                    "QVNONE.DLL",     "",           "QVTEST.DLL\\..\\TEST.DLL"};
    for (const std::string& strName : strNames)
    {
        // Starts as "x" so that a call which leaves the buffer untouched fails the comparison
        // below.
        char szMessage[256] = "x";
        EXPECT_EQ(0, Gf_IdentifyByPlugin(strName.c_str(), "10.1.1.1", 7001, "80001234", "pw", 0, "", 0, szMessage,
                                         sizeof(szMessage)))
            << strName;
        EXPECT_STREQ("身份论证装载动态连接库失败！", szMessage) << strName;
    }
    EXPECT_TRUE(scope.Calls().empty()) << ::testing::PrintToString(scope.Calls());
    // The one plain name of the folder is.
    char szMessage[256];
    // Same folder, environment and arguments as the refused calls, with the plain name alone
    // changed. Its success shows that the refusals above were not caused by the set-up.
    EXPECT_EQ(1, Gf_IdentifyByPlugin("QVTEST.DLL", "10.1.1.1", 7001, "80001234", "pw", 0, "", 0, szMessage,
                                     sizeof(szMessage)));
    EXPECT_TRUE(scope.Called("QVTEST.DLL|load"));
    EXPECT_TRUE(scope.Called("QVTEST.DLL|free"));
}

TEST(IdentityPlugin, MissingIdentifyExports)
{
    PluginScope scope(TestPluginFolder());
    char szMessage[256];
    // QVBARE.DLL loads but lacks GetWTFS, which gives a message of its own, different from the one
    // for a failed load. The DLL has to be freed on this early way out too.
    EXPECT_EQ(0, Gf_IdentifyByPlugin("QVBARE.DLL", "10.1.1.1", 7001, "80001234", "pw", 0, "", 0, szMessage,
                                     sizeof(szMessage)));
    EXPECT_STREQ("取得身份论证或委托方式的函数接口失败！", szMessage);
    EXPECT_TRUE(scope.Called("QVBARE.DLL|free"));
    EXPECT_FALSE(IsLoaded(L"QVBARE.DLL"));
}

// ---- The identity check inside the login ----------------------------------------------------------

class PluginLoginTest : public StartFixture
{
protected:
    void StartWith(const std::string& strDll, const std::string& strSimOptions = "--connections 1")
    {
        // The simulator starts first because the settings need its port, and PrepareLink comes
        // last, when the settings file is in place. Tests that set plug-in answers create their
        // PluginScope before calling this.
        ASSERT_NO_FATAL_FAILURE(m_sim.Start("--account " + strSimOptions));
        WriteIni(IniText(m_sim.m_nPort, "",
                         "UseValidate=1\r\nValidateIP=10.1.2.3\r\nValidatePort=7001\r\nValidateDll=" + strDll + "\r\n",
                         "ProxyInuse=0\r\nProxyIP=10.9.9.9\r\nProxyPort=1081\r\n"));
        ASSERT_NO_FATAL_FAILURE(m_pApp->PrepareLink());
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a failed SetUp, so the application may be absent. The
        // link is released before the base class takes its turn.
        if (m_pApp != nullptr)
            m_pApp->ReleaseLink();
        StartFixture::TearDown();
    }
};

TEST_F(PluginLoginTest, PassingCheckSendsThePluginsMethod)
{
    PluginScope scope(TestPluginFolder());
    scope.Set("QVTEST_IDENTIFY", "1");
    // 36 characters, longer than either place that stores the method, so both cuts show below.
    scope.Set("QVTEST_METHOD", "abcdefghijklmnopqrstuvwxyz0123456789");
    ASSERT_NO_FATAL_FAILURE(StartWith("QVTEST.DLL"));
    m_pApp->Login("80001234", "888888", "idpw");
    ASSERT_TRUE(m_pApp->LoginToServer(TRUE)) << ::testing::PrintToString(Boxes());
    EXPECT_TRUE(Boxes().empty());
    // The plug-in received the site's settings.
    EXPECT_TRUE(scope.Called("QVTEST.DLL|IdendifyArgument|10.1.2.3|7001|80001234|idpw|0|10.9.9.9|1081|256"))
        << ::testing::PrintToString(scope.Calls());
    EXPECT_TRUE(scope.Called("QVTEST.DLL|GetWTFS|256"));
    // The settings keep 31 characters: the 26 letters and 01234. A longer method is shortened and
    // the login still goes through.
    EXPECT_STREQ("abcdefghijklmnopqrstuvwxyz01234", g_ConnectSettings.m_strOrderMethod);
    // The login's method field holds its first 10 bytes.
    EXPECT_EQ("abcdefghij", tradetest::Field(m_sim.WaitForLines("LOGIN ", 1).at(0), "method"));
    EXPECT_FALSE(IsLoaded(L"QVTEST.DLL"));
}

// An empty message still produces one box, with empty text, so the user sees that the check
// failed.
TEST_F(PluginLoginTest, FailingCheckShowsItsMessageAndAsksAgain)
{
    // clang-format off
    const struct { const char* pszMessage; const char* pszBox; } cases[] = {
        { "身份验证失败", "身份验证失败" },
        { "", "" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        PluginScope scope(TestPluginFolder());
        scope.Set("QVTEST_IDENTIFY", "0");
        scope.Set("QVTEST_MESSAGE", c.pszMessage);
        m_recorder.m_boxes.clear();
        // The simulator and the link are set up in the first round alone and serve the second one
        // too; the plug-in's answers are renewed in each round.
        if (m_sim.m_nPort == 0)
        {
            ASSERT_NO_FATAL_FAILURE(StartWith("QVTEST.DLL"));
        }
        m_pApp->m_nLoginDialogs = 0;
        m_pApp->Login("80001234", "888888", "idpw");
        EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
        EXPECT_EQ(std::vector<std::string>{c.pszBox}, Boxes());
        // One dialog for the first attempt and one more after the message box.
        EXPECT_EQ(2, m_pApp->m_nLoginDialogs);
    }
    // The check failed before any connection.
    EXPECT_TRUE(m_sim.Lines("LOGIN ").empty());
}

TEST_F(PluginLoginTest, PluginWithoutTheExportsFailsTheCheck)
{
    PluginScope scope(TestPluginFolder());
    ASSERT_NO_FATAL_FAILURE(StartWith("QVBARE.DLL"));
    m_pApp->Login("80001234", "888888", "idpw");
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    EXPECT_EQ(std::vector<std::string>{"取得身份论证或委托方式的函数接口失败！"}, Boxes());
}

TEST_F(PluginLoginTest, PathInTheSettingsIsNotLoaded)
{
    PluginScope scope(TestPluginFolder());
    // The plug-in would let the login pass if it ran, so the failure can come from the path in
    // ValidateDll alone.
    scope.Set("QVTEST_IDENTIFY", "1");
    ASSERT_NO_FATAL_FAILURE(StartWith("..\\testplugins\\QVTEST.DLL"));
    m_pApp->Login("80001234", "888888", "idpw");
    EXPECT_FALSE(m_pApp->LoginToServer(TRUE));
    EXPECT_EQ(std::vector<std::string>{"身份论证装载动态连接库失败！"}, Boxes());
    EXPECT_TRUE(scope.Calls().empty());
}

// ---- The identity-password change -----------------------------------------------------------------

TEST(IdentityPasswordChange, FiveOutcomes)
{
    // Each row gets one step further than the row before: switch off, DLL not found, export
    // absent, change accepted. The last row repeats the full way with a refusal by the plug-in.
    struct Case
    {
        int nUseValidate;
        const char* pszDll;
        const char* pszChange; // QVTEST_CHANGE
        const char* pszMessage;
        bool bResult;
        // Fixed texts of the client, except in the last row, where the plug-in's own message is
        // shown.
        const char* pszBox;
        bool bCalled;
    };
    // clang-format off
    const Case cases[] = {
        { 0, "QVTEST.DLL", "1", "", false, "没有设置身份验证！", false },
        { 1, "QVNONE.DLL", "1", "", false, "身份论证装载动态连接库失败！", false },
        { 1, "QVBARE.DLL", "1", "", false, "取得身份论证修改密码的函数接口失败！", false },
        { 1, "QVTEST.DLL", "1", "", true, "通讯密码修改成功！", true },
        { 1, "QVTEST.DLL", "0", "旧密码不对", false, "旧密码不对", true },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        PluginScope scope(TestPluginFolder());
        scope.Set("QVTEST_CHANGE", c.pszChange);
        scope.Set("QVTEST_MESSAGE", c.pszMessage);
        CModalRecorder recorder;
        // Declared after the recorder, so it stops using the recorder before that is destroyed.
        CModalAnswerScope answers(&recorder);
        TradeConnectSettings settings;
        settings.m_strAccount = "80001234";
        settings.m_nUseValidate = c.nUseValidate;
        settings.m_strValidateDll = c.pszDll;
        settings.m_strValidateAddress = "10.1.2.3";
        settings.m_nValidatePort = 7001;
        settings.m_nProxyInUse = 1;
        settings.m_strProxyAddress = "10.9.9.9";
        settings.m_nProxyPort = 1081;
        EXPECT_EQ(c.bResult, Gf_ChangeIdentityPassword(settings, "old1", "new2") != FALSE) << c.pszBox;
        ASSERT_EQ(1u, recorder.m_boxes.size()) << c.pszBox;
        EXPECT_STREQ(c.pszBox, recorder.m_boxes[0].m_strText);
        // The first three rows must leave no such line, the last two must. The proxy switch is 1
        // here, and the old and new passwords stand in that order.
        EXPECT_EQ(c.bCalled,
                  scope.Called("QVTEST.DLL|ChangePassword|10.1.2.3|7001|80001234|old1|new2|1|10.9.9.9|1081|128"))
            << ::testing::PrintToString(scope.Calls());
    }
}
}
