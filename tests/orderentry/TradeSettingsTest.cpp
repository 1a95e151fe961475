// The settings file: where it is found, key defaults and the integer rule,
// the two migrations of older login layouts, the protected proxy password,
// and what the start writes back.
#include "TradeSettings.h"

#include "ClientTestSupport.h"
#include "ModalAnswerer.h"
#include "Profile.h"
#include "TradeCipher.h"
#include "TradeLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clienttest;

namespace
{
// Every test works on its own Cantrel.ini in its own program folder.
class TradeSettingsTest : public ::testing::Test
{
protected:
    // The path of the settings file is global to the process. Each test points it into its own
    // folder, and the old value is kept so that TearDown can put it back for tests of other
    // classes.
    void SetUp() override
    {
        m_strSavedIni = g_IniPath;
        g_IniPath = m_folder.FileText(L"Cantrel.ini");
    }
    void TearDown() override
    {
        g_IniPath = m_strSavedIni;
        // The framework's profile name is global as well, and a test that has set it does not
        // reset it itself.
        Gf_SetAppProfileName(nullptr);
    }
    void WriteIni(const std::string& strText) { WriteFileBytes(m_folder.File(L"Cantrel.ini"), strText); }
    void CopyFixture(const char* pszName)
    {
        // A fatal assertion leaves only this helper. When the fixture cannot be read, the test
        // that called it goes on with no settings file written, so the message names the fixture.
        const std::string strFixture = ReadWholeFile(DataFile(pszName));
        ASSERT_FALSE(strFixture.empty()) << pszName;
        WriteIni(strFixture);
    }
    CString Value(LPCTSTR pszSection, LPCTSTR pszKey)
    {
        return AfxGetProfileStringFromFile(g_IniPath, pszSection, pszKey, "<none>");
    }
    std::vector<CString> Keys(LPCTSTR pszSection)
    {
        // Room for 64 names. The returned count is brought into the range 0 to 64 before the
        // resize, so neither an error value nor a larger count gives a wrong size.
        std::vector<CString> keys(64);
        const int nCount = AfxGetProfileEntryNamesFromFile(g_IniPath, pszSection, keys.data(), 64);
        keys.resize(nCount < 0 ? 0 : (nCount > 64 ? 64 : nCount));
        return keys;
    }

    ProgramFolder m_folder;
    CString m_strSavedIni;
};

// Full path of a file in the Windows folder. That folder is shared by the whole machine, so tests
// that create a file there must delete it themselves.
std::wstring WindowsFile(const std::wstring& strName)
{
    wchar_t szWindows[MAX_PATH] = {0};
    GetWindowsDirectoryW(szWindows, MAX_PATH);
    return std::wstring(szWindows) + L"\\" + strName;
}

std::wstring UniqueAppName()
{
    // The process number keeps two test runs at the same time apart, and the counter does the same
    // for the cases within one run. Without both, one case could find a file left by another.
    static int s_nCount = 0;
    return L"CantrelT" + std::to_wstring(GetCurrentProcessId()) + L"x" + std::to_wstring(++s_nCount);
}
}

// ---- Locating the file --------------------------------------------------------------------------

TEST_F(TradeSettingsTest, LocateTakesProgramFolderFirstThenWindowsFolder)
{
    struct Case
    {
        const char* m_pszName;
        bool m_bInProgramFolder;
        bool m_bInWindowsFolder;
        int m_nExpected; // 0 not found, 1 program folder, 2 Windows folder
    };
    const Case cases[] = {
        {"program folder only", true, false, 1},
        {"both places", true, true, 1},
        {"Windows folder only", false, true, 2},
        {"nowhere", false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A fresh name for each case, so that neither place can hold a file of this name before
        // the case creates it.
        const std::wstring strApp = UniqueAppName();
        const std::wstring strLocal = m_folder.File((strApp + L".ini").c_str());
        const std::wstring strWindows = WindowsFile(strApp + L".ini");
        if (c.m_bInProgramFolder)
            WriteFileBytes(strLocal, "[Config]\r\nClient Mode=1\r\n");
        if (c.m_bInWindowsFolder)
            WriteFileBytes(strWindows, "[Config]\r\nClient Mode=0\r\n");

        // The search reports a missing file in a message box. The recorder takes the box while the
        // scope lives, so the test does not stop to wait for a user and can check the text.
        CModalRecorder recorder;
        CModalAnswerScope scope(&recorder);
        // A marker in place of a path: if it is still there afterwards, the failed search has left
        // the global path alone.
        g_IniPath = "unchanged";
        CString strPath;
        const BOOL bFound = Gf_LocateIniFile(strPath, CString(strApp.c_str()));
        // Both files are deleted before the first check, so a fatal assertion further down cannot
        // leave one behind in the Windows folder.
        DeleteFileW(strLocal.c_str());
        DeleteFileW(strWindows.c_str());

        const CString strName = CString(strApp.c_str()) + ".ini";
        switch (c.m_nExpected)
        {
        // The program folder wins when both files exist, and the path is relative, ".\" and the
        // name. The Windows folder gives a full path instead.
        case 1:
            EXPECT_TRUE(bFound);
            EXPECT_STREQ(CString(".\\") + strName, strPath);
            EXPECT_STREQ(strPath, g_IniPath);
            EXPECT_TRUE(recorder.m_boxes.empty());
            break;
        case 2:
            EXPECT_TRUE(bFound);
            EXPECT_STREQ(CString(WindowsFile(strApp + L".ini").c_str()), strPath);
            EXPECT_STREQ(strPath, g_IniPath);
            EXPECT_TRUE(recorder.m_boxes.empty());
            break;
        default:
            EXPECT_FALSE(bFound);
            // A failed search keeps the previous path and shows exactly one box. The count is a
            // fatal check because the next statement reads the first element.
            EXPECT_STREQ("unchanged", g_IniPath);
            ASSERT_EQ(1u, recorder.m_boxes.size());
            EXPECT_STREQ("配置文件无法读取，请检查系统目录和当前目录下配置文件是否存在!",
                         recorder.m_boxes[0].m_strText);
            break;
        }
    }
}

TEST_F(TradeSettingsTest, FileFoundInProgramFolderIsReadThroughItsRelativeName)
{
    const std::wstring strApp = UniqueAppName();
    WriteFileBytes(m_folder.File((strApp + L".ini").c_str()), "[Config]\r\nClient Mode=1\r\nPing Interval=45\r\n");
    CString strPath;
    // The found path starts with ".\", which is resolved against the current directory. The two
    // reads below succeed only if the profile functions reach the same file through that short
    // name.
    ASSERT_TRUE(Gf_LocateIniFile(strPath, CString(strApp.c_str())));
    // GetClientMode does not hand out the stored number: a 1 in the file comes back as 7.
    EXPECT_EQ(7, CTradeSettings::GetClientMode());
    EXPECT_EQ(45, CTradeSettings::GetPingInterval());
    DeleteFileW(m_folder.File((strApp + L".ini").c_str()).c_str());
}

// ---- Reading key by key -------------------------------------------------------------------------

TEST_F(TradeSettingsTest, IntegerKeysFollowTheProfileRule)
{
    // The number is read from the start of the value up to the first character that does not fit,
    // after an optional sign: "42abc" gives 42 and "+7" gives 7. A text without leading digits
    // falls back to the default, while an empty value does not and gives 0.
    WriteIni("[Config]\r\nEmpty=\r\nTwelve=12\r\nNegative=-5\r\nWord=abc\r\nLeading=42abc\r\nPlus=+7\r\n");
    struct Case
    {
        const char* m_pszKey;
        int m_nDefault;
        int m_nExpected;
    };
    const Case cases[] = {
        {"Missing", 77, 77}, // missing: the default
        {"Empty", 77, 0},    // present and empty: 0
        {"Twelve", 77, 12},  {"Negative", 77, -5}, {"Word", 77, 77}, {"Leading", 77, 42}, {"Plus", 77, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_nExpected, Gf_ReadIniInt("Config", c.m_pszKey, c.m_nDefault)) << c.m_pszKey;
}

TEST_F(TradeSettingsTest, MissingKeysReadTheirDefaults)
{
    // The section exists but is empty, so each value below comes from the key table.
    WriteIni("[Config]\r\n");
    struct Case
    {
        const char* m_pszSection;
        const char* m_pszKey;
        const char* m_pszExpected;
    };
    // Integer keys are compared as text because Gf_ReadIniKey returns their defaults in written
    // form. Numbered sections such as ServerGroup7 and Pre Order 3 get defaults too, although the
    // file has no such section.
    const Case cases[] = {
        {"Config", "Client Mode", "0"},
        {"Config", "SingleApp", "1"},
        {"Config", "RandomKey", "1"},
        {"Config", "ViewCustName", "1"},
        {"Config", "EnableInputYHMM", "1"},
        {"Config", "HQRefurbisgTime", "0"},
        {"Config", "热键", "123"},
        {"Config", "热键状态", "0"},
        {"Config", "YQZZWaitingTime", "8000"},
        {"Config", "买入", "1"},
        {"Config", "卖出", "3"},
        {"Config", "开仓", "1"},
        {"Config", "平仓", "3"},
        {"Config", "平今", "2"},
        {"Config", "投机", "1"},
        {"Config", "保值", "3"},
        {"Config", "PLVerify", "1"},
        {"Config", "Top", "136"},
        {"Config", "Left", "114"},
        {"Config", "Right", "636"},
        {"Config", "Bottom", "364"},
        {"Config", "Print Font Size", "8"},
        {"Config", "Ping Interval", "20"},
        {"Config", "Ping TimeOut", "2500"},
        {"Config", "Log Key", "wobnelty"},
        {"Config", "Link Key", "PLOWMEDU"},
        {"Login", "ServerSelect", "1"},
        {"Login", "ProxyPort", "1080"},
        {"Login", "LoginName", ""},
        {"ServerGroup7", "FirstServer", "1"},
        {"ServerGroup7", "Server2Port", "0"},
        {"Order Cequence", "MM", "1"},
        {"Order Cequence", "SL", "2"},
        {"Order Cequence", "JG", "3"},
        {"Order Cequence", "KP", "4"},
        {"Order Cequence", "TB", "5"},
        {"Order Cequence", "SHSKIP", "0"},
        {"Pre Order", "LastDate", "1900"},
        {"Pre Order 3", "vol", "0"},
        {"HQColor", "Green", "0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.m_pszExpected, Gf_ReadIniKey(c.m_pszSection, c.m_pszKey)) << c.m_pszSection << "/" << c.m_pszKey;
    // Reads never write: the file stays as it was.
    EXPECT_EQ("[Config]\r\n", ReadWholeFile(m_folder.File(L"Cantrel.ini")));
}

TEST_F(TradeSettingsTest, PageColumnSectionsAndVarietyShortcutsHaveTheirDefaults)
{
    struct CountCase
    {
        const char* m_pszPage;
        int m_nColumns;
    };
    // The counts set which keys the sections of a page have: 11 columns mean the keys 0 to 10. A
    // page name that is not known has 0 columns and so no keys.
    const CountCase counts[] = {
        {"QOrder", 11},   {"QDeal", 11},   {"QFund", 13}, {"QPosition", 11},
        {"QContract", 7}, {"PreOrder", 8}, {"Plsz", 4},   {"Other", 0},
    };
    for (const CountCase& c : counts)
        EXPECT_EQ(c.m_nColumns, Gf_GetPageColumnCount(c.m_pszPage)) << c.m_pszPage;

    // The stored order swaps columns 0 and 4 of one page and sets a single width. The other
    // columns of that page must still get their defaults, so each key is decided on its own and
    // not the section as a whole.
    WriteIni("[QDeal Page]\r\n0=4\r\n4=0\r\n[QDeal Width]\r\n2=75\r\n[Variety key]\r\n3=IF\r\n"
             "[Variety name]\r\n3=沪深300\r\n");
    struct Case
    {
        const char* m_pszSection;
        const char* m_pszKey;
        const char* m_pszExpected;
    };
    const Case cases[] = {
        // Missing positions show their own column at the page's own width.
        {"QOrder Page", "0", "0"},
        {"QOrder Page", "10", "10"},
        {"QOrder Width", "10", "-1"},
        {"QFund Page", "12", "12"},
        {"QFund Width", "0", "-1"},
        {"QPosition Page", "7", "7"},
        {"QContract Page", "6", "6"},
        {"QContract Width", "6", "-1"},
        {"PreOrder Page", "7", "7"},
        {"PreOrder Width", "3", "-1"},
        {"Plsz Page", "3", "3"},
        {"Plsz Width", "3", "-1"},
        // Stored values win.
        {"QDeal Page", "0", "4"},
        {"QDeal Page", "4", "0"},
        {"QDeal Page", "5", "5"},
        {"QDeal Width", "2", "75"},
        {"QDeal Width", "3", "-1"},
        // Past the last column there is no such key: no default.
        {"Plsz Page", "4", ""},
        {"QContract Width", "7", ""},
        // The variety shortcuts: texts, empty when missing.
        {"Variety key", "3", "IF"},
        {"Variety name", "3", "沪深300"},
        {"Variety key", "9", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.m_pszExpected, Gf_ReadIniKey(c.m_pszSection, c.m_pszKey)) << c.m_pszSection << "/" << c.m_pszKey;

    // Both keys are one past the end: 4 columns end at key 3, and 13 columns end at key 12. The
    // lookup returns null for them, so its callers must check before using the entry.
    EXPECT_EQ(nullptr, Gf_FindIniKey("Plsz Page", "4"));
    EXPECT_EQ(nullptr, Gf_FindIniKey("QFund Width", "13"));
    // Every column key of every page section is in the key table.
    for (const CountCase& c : counts)
    {
        // The unknown page has 0 columns, so this loop does not run for it.
        for (int i = 0; i < c.m_nColumns; ++i)
        {
            const CString strKey = CString(std::to_string(i).c_str());
            const TradeIniKey* pOrder = Gf_FindIniKey(CString(c.m_pszPage) + " Page", strKey);
            const TradeIniKey* pWidth = Gf_FindIniKey(CString(c.m_pszPage) + " Width", strKey);
            // Fatal checks, because both pointers are used right below.
            ASSERT_NE(nullptr, pOrder) << c.m_pszPage << " " << i;
            ASSERT_NE(nullptr, pWidth) << c.m_pszPage << " " << i;
            EXPECT_TRUE(pOrder->m_bInt);
            // The default order is the identity: position i shows column i. A change to the column
            // counts must keep the table in step, or this loop finds a key without an entry.
            EXPECT_EQ(i, pOrder->m_nDefault);
            EXPECT_EQ(-1, pWidth->m_nDefault);
        }
    }
}

TEST_F(TradeSettingsTest, PresentKeysOverrideDefaultsAndLongTextsAreCut)
{
    // 200 characters are longer than both buffers used below, so each read has to cut the text.
    const std::string strLong(200, 'x');
    WriteIni("[Config]\r\nYQZZWaitingTime=3000\r\n热键=113\r\ncustom=" + strLong +
             "\r\nClient Mode=1\r\n"
             "[Login]\r\nProxyInuse=1\r\n");
    EXPECT_EQ(3000u, CTradeSettings::GetTransferWaitTime());
    EXPECT_EQ(113, Gf_ReadIniKeyInt("Config", "热键"));
    EXPECT_EQ(7, CTradeSettings::GetClientMode());
    EXPECT_TRUE(CTradeSettings::IsProxyInUse());
    // Texts come through a 128-character buffer, the broker's name through 80.
    EXPECT_EQ(127, Gf_ReadIniString("Config", "custom").GetLength());
    // The size includes the terminator, so a buffer of 80 gives at most 79 characters and one of
    // 128 gives 127.
    EXPECT_EQ(79, Gf_ReadIniString("Config", "custom", nullptr, 80).GetLength());
    // Reading the same text by its key name cuts at 79 as well, not at the 127 of a plain
    // Gf_ReadIniString.
    EXPECT_EQ(79, Gf_ReadIniKey("Config", "custom").GetLength());

    // The link gets its settings through this host object. It must give the same answers as the
    // static getters above, including the 7 for a stored client mode of 1.
    CTradeSettingsLinkHost host;
    EXPECT_EQ(7, host.GetClientMode());
    EXPECT_EQ(3000u, host.GetTransferWaitTime());
    EXPECT_TRUE(host.IsProxyInUse());
    EXPECT_TRUE(host.IsClockFromLoginEnabled());
}

TEST_F(TradeSettingsTest, WarnAndNetMaskComeFromTheFrameworkProfileOnly)
{
    // The program folder's file does not count for these two keys.
    WriteIni("[Config]\r\nWarn=100\r\nNet Mask=255.0.0.0\r\n");
    const std::wstring strProfile = WindowsFile(UniqueAppName() + L".INI");
    Gf_SetAppProfileName(CString(strProfile.c_str()));
    EXPECT_EQ(6000, CTradeSettings::GetNoticeTime());
    EXPECT_STREQ("255.255.255.0", CTradeSettings::GetNetMask());

    WriteFileBytes(strProfile, "[Config]\r\nWarn=1500\r\nNet Mask=255.255.0.0\r\n");
    // The same getters now return the new values without any reload, so they read the file at each
    // call and do not keep an earlier result.
    EXPECT_EQ(1500, CTradeSettings::GetNoticeTime());
    EXPECT_STREQ("255.255.0.0", CTradeSettings::GetNetMask());
    CTradeSettingsLinkHost host;
    EXPECT_STREQ("255.255.0.0", host.GetNetMask());
    // The checks above are all non-fatal, so this line is reached even when one of them fails. A
    // fatal check placed before it could leave the file in the Windows folder.
    DeleteFileW(strProfile.c_str());
}

TEST_F(TradeSettingsTest, AppProfileNameIsTheProgramNameWithIni)
{
    // No directory: the profile functions look in the Windows folder.
    const CString strName = Gf_GetAppProfileName();
    // The expected text depends on the name of the test program. Renaming the executable means
    // changing it here too.
    EXPECT_STREQ("OrderEntryTest.INI", strName);
}

TEST_F(TradeSettingsTest, WritingNothingDeletesKeysAndSections)
{
    WriteIni("[Config]\r\nA=1\r\nB=2\r\n[Other]\r\nC=3\r\n");
    EXPECT_TRUE(Gf_IniKeyExists("Config", "A"));
    // A null value removes one key and leaves its neighbours. A null key, as used below for
    // [Other], removes the whole section, so a null passed by mistake as the key costs more than
    // one setting.
    ASSERT_TRUE(Gf_WriteIniString("Config", "A", nullptr));
    EXPECT_FALSE(Gf_IniKeyExists("Config", "A"));
    EXPECT_TRUE(Gf_IniKeyExists("Config", "B"));
    ASSERT_TRUE(Gf_WriteIniString("Other", nullptr, nullptr));
    EXPECT_FALSE(Gf_IniSectionExists("Other"));
    // Section names are compared without regard to case: the file says [Config].
    EXPECT_TRUE(Gf_IniSectionExists("config"));
    ASSERT_TRUE(Gf_WriteIniInt("Config", "N", -12));
    EXPECT_STREQ("-12", Value("Config", "N"));
}

// ---- What the start writes back -----------------------------------------------------------------

TEST_F(TradeSettingsTest, StartWritesClearAllAfterOrderWhenMissingAndTheVersion)
{
    struct Case
    {
        const char* m_pszFile;
        int m_nExpected;
        const char* m_pszStored;
    };
    // A missing or empty key is replaced by 1 and written. A present value is never rewritten: 5
    // stays "5" in the file but is returned as 1, and "abc" stays as it is but counts as 0.
    const Case cases[] = {
        {"[Config]\r\nClient Mode=0\r\n", 1, "1"},
        {"[Config]\r\nClearAllAfterOrder=\r\n", 1, "1"},
        {"[Config]\r\nClearAllAfterOrder=0\r\n", 0, "0"},
        {"[Config]\r\nClearAllAfterOrder=5\r\n", 1, "5"},
        {"[Config]\r\nClearAllAfterOrder=abc\r\n", 0, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszFile);
        WriteIni(c.m_pszFile);
        EXPECT_EQ(c.m_nExpected, CTradeSettings::WriteStartDefaults());
        EXPECT_STREQ(c.m_pszStored, Value("Config", "ClearAllAfterOrder"));
        // The version is written in each case, whether or not the other key had to be.
        EXPECT_STREQ("07251146-02-0204-001", Value("version", "version"));
    }
    // Only those two: every other key keeps its default without being written.
    WriteIni("[Config]\r\n");
    CTradeSettings::WriteStartDefaults();
    const std::vector<CString> keys = Keys("Config");
    // One key only, because the version goes into a section of its own. The check is fatal since
    // keys[0] is read next.
    ASSERT_EQ(1u, keys.size());
    EXPECT_STREQ("ClearAllAfterOrder", keys[0]);
}

TEST_F(TradeSettingsTest, CipherKeysAreSettingsWithTheBuiltInDefaults)
{
    WriteIni("[Config]\r\n");
    // Reading the settings alone does not change the ciphers: this call takes both keys from the
    // file, or the built-in ones where the file has none, and sets them for the whole process.
    CTradeSettings::ApplyCipherKeys();
    EXPECT_STREQ("wobnelty", Gf_GetLogKey());
    EXPECT_STREQ("PLOWMEDU", Gf_GetInitialLinkKey());

    WriteIni("[Config]\r\nLog Key=k1k2k3k4\r\nLink Key=ABCDEFGH\r\n");
    // The second call replaces the keys set by the first, so the file can change between two
    // calls.
    CTradeSettings::ApplyCipherKeys();
    EXPECT_STREQ("k1k2k3k4", Gf_GetLogKey());
    EXPECT_STREQ("ABCDEFGH", Gf_GetInitialLinkKey());

    // The cipher keys are global and TearDown does not reset them. Without these two lines later
    // tests in the same process would work with the keys of this test.
    Gf_SetLogKey(TRADE_DEFAULT_LOG_KEY);
    Gf_SetInitialLinkKey(TRADE_DEFAULT_LINK_KEY);
}

// ---- Migrations ---------------------------------------------------------------------------------

TEST_F(TradeSettingsTest, OldestLayoutBecomesServerGroupsInOneOpening)
{
    // This layout keeps the login data in [Config] and needs both migrations, in this order. The
    // first turns it into [Server<n>] sections and [Login] keys, and the second builds the server
    // groups from them. The test checks the state in between as well.
    CopyFixture("Cantrel-layout1.ini");
    Gf_MigrateOldConfig();

    // After the first migration: [Server1], [Server2], the login keys moved.
    EXPECT_STREQ("上海主站", Value("Server1", "ServerName"));
    EXPECT_STREQ("192.168.10.1", Value("Server1", "ServerIP"));
    EXPECT_STREQ("7001", Value("Server1", "ServerPort"));
    EXPECT_STREQ("北京备用", Value("Server2", "ServerName"));
    EXPECT_STREQ("192.168.20.1", Value("Server2", "ServerIP"));
    EXPECT_STREQ("7002", Value("Server2", "ServerPort"));
    // Two sites give two sections and a ServerCount of 2. The second migration goes by that count,
    // so the two must agree.
    EXPECT_FALSE(Gf_IniSectionExists("Server3"));
    EXPECT_STREQ("2", Value("Login", "ServerCount"));
    EXPECT_STREQ("2", Value("Login", "ServerSelect"));
    EXPECT_STREQ("1", Value("Login", "SaveName"));
    EXPECT_STREQ("trader01", Value("Login", "LoginName"));
    // The proxy keys keep their old names at this stage. They are renamed by the second migration
    // only, which is also how it can tell that this file still needs it.
    EXPECT_STREQ("1", Value("Login", "Proxy Mode"));
    // Only the keys that were not moved stay in [Config].
    std::vector<CString> config = Keys("Config");
    // What was moved is gone from [Config], not just copied. Otherwise the next start would find
    // the old keys and migrate once more.
    ASSERT_EQ(2u, config.size());
    EXPECT_STREQ("Client Mode", config[0]);
    EXPECT_STREQ("RandomKey", config[1]);

    // Works on what the first migration has just written, so one opening of the program takes the
    // oldest layout to the newest.
    Gf_MigrateServerSections();

    // The old sections are removed once their values are in the groups.
    EXPECT_FALSE(Gf_IniSectionExists("Server1"));
    EXPECT_FALSE(Gf_IniSectionExists("Server2"));
    EXPECT_STREQ("1", Value("Login", "ProxyInuse"));
    EXPECT_STREQ("10.1.2.3", Value("Login", "ProxyIP"));
    EXPECT_STREQ("1081", Value("Login", "ProxyPort"));
    // Each proxy value has moved to its new name, and the old names are deleted rather than left
    // as second copies.
    EXPECT_FALSE(Gf_IniKeyExists("Login", "Proxy Mode"));
    EXPECT_FALSE(Gf_IniKeyExists("Login", "Proxy Addr"));
    EXPECT_FALSE(Gf_IniKeyExists("Login", "Proxy Port"));
    struct Expect
    {
        const char* m_pszSection;
        const char* m_pszKey;
        const char* m_pszValue;
    };
    const Expect groups[] = {
        {"ServerGroup1", "ServerName", "上海主站"}, {"ServerGroup1", "FirstServer", "1"},
        {"ServerGroup1", "UseServer1", "1"},        {"ServerGroup1", "Server1IP", "192.168.10.1"},
        {"ServerGroup1", "Server1Port", "7001"},    {"ServerGroup1", "UseValidate", "0"},
        {"ServerGroup1", "ValidateDefaultIP", "0"}, {"ServerGroup1", "ValidateUsePassword", "0"},
        {"ServerGroup1", "UseServer2", ""},         {"ServerGroup1", "Server2IP", ""},
        {"ServerGroup2", "ServerName", "北京备用"}, {"ServerGroup2", "FirstServer", "1"},
        {"ServerGroup2", "UseServer1", "1"},        {"ServerGroup2", "Server1IP", "192.168.20.1"},
        {"ServerGroup2", "Server1Port", "7002"},
    };
    for (const Expect& e : groups)
        EXPECT_STREQ(e.m_pszValue, Value(e.m_pszSection, e.m_pszKey)) << e.m_pszSection << "/" << e.m_pszKey;
    // Name and first server make 2 keys, use, address and port for three servers make 9, and the
    // validation settings make 6: 17 together. A new group key changes this number.
    EXPECT_EQ(17u, Keys("ServerGroup1").size());
    // The settings read by the login now see the migrated site.
    EXPECT_EQ(2, Gf_ReadIniKeyInt("Login", "ServerSelect"));
    // Read through the normal getter, which shows that the migrated names are the ones the program
    // looks for.
    EXPECT_TRUE(CTradeSettings::IsProxyInUse());
}

TEST_F(TradeSettingsTest, ServerSectionsBecomeServerGroupsKeyByKey)
{
    CopyFixture("Cantrel-layout2.ini");
    // Kept as a copy before anything runs, to be compared with the value after the migration.
    const std::string strGroup3Before = Value("ServerGroup3", "Server1IP").GetString();
    const std::string strBefore = ReadWholeFile(m_folder.File(L"Cantrel.ini"));
    Gf_MigrateOldConfig(); // no [Config] ServerSelect: nothing to do
    // The whole file is compared, so even a rewritten line with the same meaning would be noticed.
    EXPECT_EQ(strBefore, ReadWholeFile(m_folder.File(L"Cantrel.ini")));
    Gf_MigrateServerSections();

    struct Expect
    {
        const char* m_pszSection;
        const char* m_pszKey;
        const char* m_pszValue;
    };
    // Group 1 comes from a section with three servers. The third is switched off, and its address
    // and port are carried over all the same, so switching it on later needs no new input. Group 2
    // has one server, and its other keys are written empty.
    const Expect values[] = {
        {"Login", "ProxyInuse", "1"},
        {"Login", "ProxyIP", "proxy.local"},
        {"Login", "ProxyPort", "1080"},
        {"Login", "ServerSelect", "2"},
        {"Login", "LoginName", "cust8"},
        {"ServerGroup1", "ServerName", "电信站点"},
        {"ServerGroup1", "ValidateDefaultIP", "1"},
        {"ServerGroup1", "ValidateUsePassword", "1"},
        {"ServerGroup1", "ValidateDll", "QVCA.DLL"},
        {"ServerGroup1", "UseValidate", "1"},
        {"ServerGroup1", "ValidateIP", "10.0.0.9"},
        {"ServerGroup1", "ValidatePort", "9000"},
        {"ServerGroup1", "FirstServer", "1"},
        {"ServerGroup1", "UseServer1", "1"},
        {"ServerGroup1", "Server1IP", "10.0.0.1"},
        {"ServerGroup1", "Server1Port", "7001"},
        {"ServerGroup1", "UseServer2", "1"},
        {"ServerGroup1", "Server2IP", "10.0.0.2"},
        {"ServerGroup1", "Server2Port", "7002"},
        {"ServerGroup1", "UseServer3", "0"},
        {"ServerGroup1", "Server3IP", "10.0.0.3"},
        {"ServerGroup1", "Server3Port", "7003"},
        {"ServerGroup2", "ServerName", "网通站点"},
        {"ServerGroup2", "Server1IP", "10.1.0.1"},
        {"ServerGroup2", "Server1Port", "7101"},
        {"ServerGroup2", "UseValidate", "0"},
        {"ServerGroup2", "ValidateDefaultIP", "0"},
        {"ServerGroup2", "UseServer2", ""},
        // A group without an old counterpart stays as it was.
        {"ServerGroup3", "ServerName", "保留站点"},
        {"ServerGroup3", "FirstServer", "2"},
        {"ServerGroup3", "Server1IP", "10.2.0.1"},
    };
    for (const Expect& e : values)
        EXPECT_STREQ(e.m_pszValue, Value(e.m_pszSection, e.m_pszKey)) << e.m_pszSection << "/" << e.m_pszKey;
    EXPECT_EQ(strGroup3Before, std::string(Value("ServerGroup3", "Server1IP").GetString()));
    // Still 5 keys: a group that the migration does not build is not filled up to the full set of
    // 17 either.
    EXPECT_EQ(5u, Keys("ServerGroup3").size());
    EXPECT_FALSE(Gf_IniSectionExists("Server1"));
    EXPECT_FALSE(Gf_IniSectionExists("Server2"));
    EXPECT_FALSE(Gf_IniKeyExists("Login", "Proxy Mode"));
    // The site read by the login.
    EXPECT_EQ(7001, Gf_ReadIniKeyInt("ServerGroup1", "Server1Port"));
    // FirstServer is 1 for a migrated group, while the untouched third group keeps its own 2.
    EXPECT_EQ(1, Gf_ReadIniKeyInt("ServerGroup2", "FirstServer"));
}

TEST_F(TradeSettingsTest, MigratedFileIsNotMigratedAgain)
{
    CopyFixture("Cantrel-layout2.ini");
    Gf_MigrateOldConfig();
    Gf_MigrateServerSections();
    // The state after one full pass. The second pass below must leave the same bytes, because both
    // migrations can run again on a file that is already up to date.
    const std::string strOnce = ReadWholeFile(m_folder.File(L"Cantrel.ini"));
    Gf_MigrateOldConfig();
    Gf_MigrateServerSections();
    EXPECT_EQ(strOnce, ReadWholeFile(m_folder.File(L"Cantrel.ini")));

    // A file that has ProxyInuse keeps even a [Server<n>] section.
    WriteIni("[Login]\r\nProxyInuse=0\r\nServerCount=1\r\n[Server1]\r\nServerIP=1.2.3.4\r\n"
             "[ServerGroup1]\r\nServer1IP=5.6.7.8\r\n");
    // The presence of ProxyInuse marks a file as migrated, not its value: 0 is enough. The address
    // in [Server1] therefore does not overwrite the one in the group, although ServerCount asks
    // for one section.
    Gf_MigrateServerSections();
    EXPECT_STREQ("1.2.3.4", Value("Server1", "ServerIP"));
    EXPECT_STREQ("5.6.7.8", Value("ServerGroup1", "Server1IP"));
}

TEST_F(TradeSettingsTest, ServerGroupsWithoutProxyInuseAreKept)
{
    // ProxyInuse is missing, so the second migration does run, but there are no [Server<n>]
    // sections to match the count of 2. It must not build empty groups over the existing ones.
    WriteIni("[Login]\r\nServerCount=2\r\n[ServerGroup1]\r\nServerName=A\r\nServer1IP=1.1.1.1\r\n"
             "[ServerGroup2]\r\nServerName=B\r\n");
    Gf_MigrateServerSections();
    EXPECT_STREQ("A", Value("ServerGroup1", "ServerName"));
    EXPECT_STREQ("1.1.1.1", Value("ServerGroup1", "Server1IP"));
    EXPECT_STREQ("B", Value("ServerGroup2", "ServerName"));
    // The group still has its single key: no missing keys were added to it.
    EXPECT_EQ(1u, Keys("ServerGroup2").size());
    // The proxy keys are written from their old defaults.
    EXPECT_STREQ("0", Value("Login", "ProxyInuse"));
    EXPECT_STREQ("", Value("Login", "ProxyIP"));
}

TEST_F(TradeSettingsTest, ServerSectionsBeyondServerCountAreLeftAndAHugeCountIsCheap)
{
    struct Case
    {
        const char* m_pszCount;
        bool m_bSecondMoved; // [Server5] becomes [ServerGroup5]
    };
    // The count is an upper limit for the section number, not a number of sections: with 2,
    // [Server5] stays although only one other section exists; with 5 it moves.
    const Case cases[] = {
        {"2", false},
        {"5", true},
        // A damaged count: only the sections that are there are visited,
        // not a hundred thousand names one by one.
        {"100000", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pszCount);
        // The sections have gaps: 2 to 4 are missing, and the search must go on past them to reach
        // 5. [Server05] has the same number as [Server5] and must not be taken for it.
        WriteIni(std::string("[Login]\r\nServerCount=") + c.m_pszCount +
                 "\r\n[Server1]\r\nServerIP=1.1.1.1\r\n[Server5]\r\nServerIP=5.5.5.5\r\n"
                 "[Server05]\r\nServerIP=0.5.0.5\r\n");
        // The difference of two unsigned tick counts stays right even when the counter wraps
        // between them. Ten seconds is a wide limit, meant to catch a walk over all the names and
        // not to measure speed.
        const DWORD dwStart = GetTickCount();
        Gf_MigrateServerSections();
        EXPECT_LT(GetTickCount() - dwStart, 10000u);
        EXPECT_STREQ("1.1.1.1", Value("ServerGroup1", "Server1IP"));
        EXPECT_FALSE(Gf_IniSectionExists("Server1"));
        // A section is either moved or left, never both: where [ServerGroup5] is missing,
        // [Server5] must still be there, as the next check shows.
        EXPECT_STREQ(c.m_bSecondMoved ? "5.5.5.5" : "<none>", Value("ServerGroup5", "Server1IP"));
        EXPECT_EQ(!c.m_bSecondMoved, Gf_IniSectionExists("Server5") != FALSE);
        // "Server05" is not a name the numbered sections are written with.
        EXPECT_STREQ("0.5.0.5", Value("Server05", "ServerIP"));
    }
}

// ---- Proxy password -----------------------------------------------------------------------------

TEST_F(TradeSettingsTest, ProxyPasswordIsStoredProtectedAndReadBack)
{
    WriteIni("[Login]\r\nProxyUserName=u\r\n");
    // The password mixes ASCII and Chinese characters, so the round trip also covers text of more
    // than one byte per character.
    ASSERT_TRUE(Gf_WriteProxyPassword("s3cret密码"));
    const CString strStored = Value("Login", "ProxyPassword");
    EXPECT_TRUE(Gf_IsProtectedText(strStored)) << (LPCTSTR)strStored;
    // Only the ASCII part is searched for, in the raw bytes of the file. Its absence shows that
    // the password was not written in readable form anywhere, not just under its own key.
    EXPECT_EQ(std::string::npos, ReadWholeFile(m_folder.File(L"Cantrel.ini")).find("s3cret"));

    CString strPassword, strError;
    // 1 means that the password could be read, 0 that it could not. On success the error text is
    // left empty.
    EXPECT_EQ(1, Gf_ReadProxyPassword(strPassword, &strError));
    EXPECT_STREQ("s3cret密码", strPassword);
    EXPECT_TRUE(strError.IsEmpty());

    // An empty password is an empty value.
    ASSERT_TRUE(Gf_WriteProxyPassword(""));
    // Nothing is enciphered for an empty password. The key stays in the file with an empty value,
    // and reading it back counts as a success.
    EXPECT_STREQ("", Value("Login", "ProxyPassword"));
    // The error text is optional, for callers that need only the result.
    EXPECT_EQ(1, Gf_ReadProxyPassword(strPassword));
    EXPECT_TRUE(strPassword.IsEmpty());
}

TEST_F(TradeSettingsTest, ProxyPasswordOfAnOlderFileIsReadInTheClear)
{
    // Two of these consist of hex digits alone. They must still be read as plain passwords, so
    // being made of hex digits is not enough for a value to count as protected.
    const char* const plain[] = {"oldpass", "ABCD", "0100", ""};
    for (const char* pszPlain : plain)
    {
        WriteIni(std::string("[Login]\r\nProxyPassword=") + pszPlain + "\r\n");
        CString strPassword;
        EXPECT_EQ(1, Gf_ReadProxyPassword(strPassword)) << pszPlain;
        EXPECT_STREQ(pszPlain, strPassword);
    }
}

TEST_F(TradeSettingsTest, DamagedProtectedPasswordGivesAClearErrorAndKeepsTheValue)
{
    WriteIni("[Login]\r\n");
    ASSERT_TRUE(Gf_WriteProxyPassword("abc123"));
    CString strStored = Value("Login", "ProxyPassword");
    // The position changed below is counted from the end, so the text must be long enough: above
    // 120 characters, the 60th from the end lies in its second half.
    ASSERT_GT(strStored.GetLength(), 120);
    // Change the enciphered data after the blob's head.
    CString strDamaged = strStored;
    const int nAt = strDamaged.GetLength() - 60;
    // Swapping to 0 or 1 depending on the present character makes sure that it really changes. It
    // also stays a hex digit, so the value keeps its form and the failure comes from the
    // deciphering.
    strDamaged.SetAt(nAt, strDamaged[nAt] == '0' ? '1' : '0');
    ASSERT_TRUE(Gf_WriteIniString("Login", "ProxyPassword", strDamaged));

    // The output starts with a text in it, to show that a failed read empties it and the caller
    // cannot go on with an old password.
    CString strPassword("not cleared"), strError;
    EXPECT_EQ(0, Gf_ReadProxyPassword(strPassword, &strError));
    EXPECT_TRUE(strPassword.IsEmpty());
    // The caller gets a fixed message for the user along with the 0, so a damaged value can be
    // told from an empty password, which reads as a success.
    EXPECT_STREQ(TRADE_PROXY_PASSWORD_ERROR, strError);
    // Nothing is lost: the stored value is still there for another try.
    EXPECT_STREQ(strDamaged, Value("Login", "ProxyPassword"));
}
