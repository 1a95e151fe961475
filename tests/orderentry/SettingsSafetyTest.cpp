// Cantrel.ini under damage and crashes: a save killed at any moment leaves the
// old or the new file whole, counts are capped by what the file holds, the
// oldest layout migrates once without losing a value, stored orders come back
// as they were saved or are refused with a message, and mutated files read
// without a crash or a hang.
#include "StoredOrders.h"

#include "ClientTestSupport.h"
#include "ModalAnswerer.h"
#include "Mutation.h"
#include "Profile.h"
#include "ProfileFile.h"
#include "SaveKill.h"
#include "SiteList.h"
#include "TextConvert.h"
#include "TradeSettings.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

using namespace clienttest;

namespace
{
const char* const ACCOUNT = "80001234";

class SettingsSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strSavedIni = g_IniPath;
        g_IniPath = m_folder.FileText(L"Cantrel.ini");
    }
    void TearDown() override { g_IniPath = m_strSavedIni; }
    void WriteIni(const std::string& strText) { WriteFileBytes(m_folder.File(L"Cantrel.ini"), strText); }
    std::string IniBytes() { return ReadWholeFile(m_folder.File(L"Cantrel.ini")); }
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> boxes;
        for (const auto& box : m_recorder.m_boxes)
            boxes.push_back((LPCTSTR)box.m_strText);
        m_recorder.m_boxes.clear();
        return boxes;
    }
    static TradeOrder Order(const char* pszContract, const char* pszCustomer, const char* pszPrice, const char* pszCode)
    {
        TradeOrder order;
        memset(&order, 0, sizeof(order));
        memcpy(order.m_szContract, pszContract, std::min(strlen(pszContract), sizeof(order.m_szContract)));
        memcpy(order.m_szCustomer, pszCustomer, std::min(strlen(pszCustomer), sizeof(order.m_szCustomer)));
        memcpy(order.m_szPrice, pszPrice, std::min(strlen(pszPrice), sizeof(order.m_szPrice)));
        memcpy(order.m_szTradeCode, pszCode, std::min(strlen(pszCode), sizeof(order.m_szTradeCode)));
        order.m_dwVolume = 2;
        order.m_byFlags = 3;
        return order;
    }
    std::string StoredHead(int nCount)
    {
        return "[Pre Order]\r\nLastDate=" + std::string((LPCTSTR)Gf_StoredOrderDay()) +
               "\r\nCount=" + std::to_string(nCount) + "\r\nUser_no=" + ACCOUNT + "\r\n";
    }

    ProgramFolder m_folder;
    CString m_strSavedIni;
    CModalRecorder m_recorder;
    CModalAnswerScope m_answerScope{&m_recorder};
};

const char* const OTHER_SECTIONS = "[Config]\r\nClient Mode=0\r\n; the broker's own note\r\n\r\n"
                                   "[Login]\r\nServerCount=1\r\nServerSelect=1\r\nLoginName=trader01\r\n"
                                   "[ServerGroup1]\r\nServerName=上海主站\r\nServer1IP=127.0.0.1\r\n"
                                   "[QOrder Page]\r\n0=3\r\n1=0\r\n";
}

// ---- Kill while saving ---------------------------------------------------------------------------

// The helper saves the stored orders again and again (three, then one) and is
// killed at random moments: each time the file holds the old list or the new
// one with its own count, and every other section as it was.
TEST_F(SettingsSafetyTest, KilledWhileSavingStoredOrdersLeavesAWholeFile)
{
    // One settings file per helper, all saving at once.
    std::vector<std::wstring> files;
    for (int i = 0; i < 8; i++)
    {
        files.push_back(m_folder.File((L"Cantrel" + std::to_wstring(i) + L".ini").c_str()));
        WriteFileBytes(files.back(), OTHER_SECTIONS);
    }
    int nSeen[2] = {0, 0};
    const bool bRan = savekill::KillWhileSaving(
        AfxGbkToWide(SAVE_LOOP_HELPER), L"cantrel", files, 2083,
        [&](size_t nFile)
        {
            const std::string strPath = AfxWideToGbk(files[nFile].c_str());
            CProfileFile file;
            ASSERT_TRUE(file.Load(strPath.c_str())) << nFile;
            const CString strCount = file.GetString("Pre Order", "Count", "<none>");
            ASSERT_TRUE(strCount == "3" || strCount == "1") << "file " << nFile << ": Count=" << (LPCTSTR)strCount;
            const bool bThree = strCount == "3";
            nSeen[bThree ? 0 : 1]++;
            for (int i = 0; i < (bThree ? 3 : 1); i++)
            {
                CString strSection, strExpected;
                strSection.Format("Pre Order %d", i);
                strExpected.Format("%c%d", bThree ? 'A' : 'B', i);
                EXPECT_STREQ(strExpected, file.GetString(strSection, "contr")) << "file " << nFile;
                EXPECT_STREQ("3100", file.GetString(strSection, "price")) << "file " << nFile;
            }
            // Every other section exactly as it was.
            EXPECT_EQ(0u, ReadWholeFile(files[nFile]).find(OTHER_SECTIONS)) << "file " << nFile;
        });
    ASSERT_TRUE(bRan);
    EXPECT_EQ(8, nSeen[0] + nSeen[1]);
}

// ---- Counts ---------------------------------------------------------------------------------------

TEST_F(SettingsSafetyTest, CountsAreCappedByWhatTheFileHolds)
{
    struct Case
    {
        const char* pszName;
        std::string strStored;
        std::vector<std::string> contracts;
    } cases[] = {
        {"huge count, no sections", StoredHead(65535), {}},
        {"count beyond the sections",
         StoredHead(2147483647) + "[Pre Order 0]\r\ncontr=IF01\r\n[Pre Order 2]\r\ncontr=IF03\r\n",
         {"IF01", "IF03"}},
        {"a section beyond the count",
         StoredHead(1) + "[Pre Order 0]\r\ncontr=IF01\r\n[Pre Order 1]\r\ncontr=IF02\r\n",
         {"IF01"}},
        {"an entry without contract is not restored",
         StoredHead(3) + "[Pre Order 0]\r\ncustid=7\r\n[Pre Order 1]\r\ncontr=IF02\r\n",
         {"IF02"}},
        {"negative count", StoredHead(-5) + "[Pre Order 0]\r\ncontr=IF01\r\n", {}},
    };
    for (const Case& c : cases)
    {
        WriteIni(std::string(OTHER_SECTIONS) + c.strStored);
        CString strRefused;
        const DWORD dwStart = ::GetTickCount();
        const std::vector<TradeOrder> orders = Gf_ReadStoredOrders(ACCOUNT, strRefused);
        EXPECT_LT(::GetTickCount() - dwStart, 2000u) << c.pszName;
        ASSERT_EQ(c.contracts.size(), orders.size()) << c.pszName;
        for (size_t i = 0; i < orders.size(); i++)
            EXPECT_EQ(c.contracts[i], std::string(orders[i].m_szContract)) << c.pszName;
        // Only the entry without a contract is named.
        EXPECT_EQ(strRefused.IsEmpty(), c.strStored.find("custid=7") == std::string::npos) << c.pszName;
    }

    // A site count far beyond the sites: the list holds the sites the file
    // has, a missing section between them makes no entry.
    WriteIni("[Login]\r\nServerCount=2147483647\r\n[ServerGroup1]\r\nServerName=A\r\n"
             "[ServerGroup3]\r\nServerName=C\r\n");
    EXPECT_EQ(3, Gf_ReadSiteCount());
    const std::vector<CString> names = Gf_ReadSiteNames(2147483647);
    ASSERT_EQ(2u, names.size());
    EXPECT_STREQ("A", names[0]);
    EXPECT_STREQ("C", names[1]);
    const std::vector<SiteName> sites = Gf_ReadSites(2147483647);
    ASSERT_EQ(2u, sites.size());
    EXPECT_EQ(1, sites[0].nSite);
    EXPECT_EQ(3, sites[1].nSite);
    WriteIni("[Login]\r\nServerCount=2147483647\r\n");
    EXPECT_EQ(0, Gf_ReadSiteCount());
    EXPECT_TRUE(Gf_ReadSiteNames(2147483647).empty());
}

// ---- Stored order values -------------------------------------------------------------------------

TEST_F(SettingsSafetyTest, StoredOrderTextsComeBackAsSavedOrAreRefused)
{
    WriteIni(OTHER_SECTIONS);
    CTradeOrderList list;
    // Kept: Chinese text, spaces at the ends, quotes around, a field filled to its width.
    list.AddTail(Order("IF0912", " 0001 ", "\"31\"", "编码甲乙丙丁"));
    list.AddTail(Order("'IF'", "0123456789", "12345678", "1234567890123456789012345678"));
    // Refused: half a Chinese character, a trailing CR, a control character.
    list.AddTail(Order("IF\xD6", "0001", "3100", "T01"));
    list.AddTail(Order("IF0912", "0001", "3100\r", "T01"));
    list.AddTail(Order("IF0912", "00\x01", "3100", "T01"));
    CString strRefused;
    EXPECT_TRUE(Gf_WriteStoredOrders(list, ACCOUNT, strRefused));
    EXPECT_STREQ("3: 合约\r\n4: 价格\r\n5: 客户号\r\n", strRefused);

    const std::vector<TradeOrder> orders = Gf_ReadStoredOrders(ACCOUNT, strRefused);
    EXPECT_TRUE(strRefused.IsEmpty());
    ASSERT_EQ(2u, orders.size());
    POSITION pos = list.GetHeadPosition();
    for (const TradeOrder& order : orders)
    {
        const TradeOrder& saved = list.GetNext(pos);
        EXPECT_EQ(0, memcmp(saved.m_szContract, order.m_szContract, sizeof(order.m_szContract)));
        EXPECT_EQ(0, memcmp(saved.m_szCustomer, order.m_szCustomer, sizeof(order.m_szCustomer)));
        EXPECT_EQ(0, memcmp(saved.m_szPrice, order.m_szPrice, sizeof(order.m_szPrice)));
        EXPECT_EQ(0, memcmp(saved.m_szTradeCode, order.m_szTradeCode, sizeof(order.m_szTradeCode)));
        EXPECT_EQ(2u, order.m_dwVolume);
        EXPECT_EQ(3, order.m_byFlags);
    }

    // A text longer than its field is refused on reading, never cut.
    WriteIni(std::string(OTHER_SECTIONS) + StoredHead(2) + "[Pre Order 0]\r\ncontr=IF0912345678\r\n" +
             "[Pre Order 1]\r\ncontr=IF01\r\n");
    const std::vector<TradeOrder> read = Gf_ReadStoredOrders(ACCOUNT, strRefused);
    ASSERT_EQ(1u, read.size());
    EXPECT_STREQ("IF01", read[0].m_szContract);
    EXPECT_STREQ("1: 合约\r\n", strRefused);
}

// Damaged entries among sound ones: what the restore takes is what the save
// writes back, unchanged and in the same places, so the next start restores
// the same orders; an entry the save could not write as it is was refused
// with its number at the restore, never dropped silently by the save.
TEST_F(SettingsSafetyTest, RestoredStoredOrdersAreSavedBackUnchangedOrRefusedAtRestore)
{
    const std::string strSound0 = "[Pre Order 0]\r\ncontr=IF0912\r\ncustid=0001\r\nprice=19000\r\nvol=3\r\nflag=2\r\n"
                                  "map_no=T01\r\n";
    const std::string strSound2 = "[Pre Order 2]\r\ncontr=cu2701\r\ncustid=\" 07 \"\r\nprice=71000\r\nvol=1\r\n"
                                  "flag=0\r\nmap_no=编码\r\n";
    struct Case
    {
        const char* pszName;
        std::string strDamaged; // the section of index 1
        const char* pszRefused;
    } const cases[] = {
        {"a control byte in the price",
         "[Pre Order 1]\r\ncontr=IF1001\r\nprice=18\x01"
         "00\r\nvol=1\r\n",
         "2: 价格\r\n"},
        {"a tab in the contract", "[Pre Order 1]\r\ncontr=IF\t1001\r\nprice=1800\r\nvol=1\r\n", "2: 合约\r\n"},
        {"a control character in the code", "[Pre Order 1]\r\ncontr=IF1001\r\nmap_no=T\x1F" "01\r\n", "2: 交易编码\r\n"},
        {"a delete character", "[Pre Order 1]\r\ncontr=IF1001\r\ncustid=00\x7F\r\n", "2: 客户号\r\n"},
        {"no contract", "[Pre Order 1]\r\ncustid=0002\r\nprice=1800\r\nvol=1\r\n", "2: 合约\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteIni(std::string(OTHER_SECTIONS) + StoredHead(3) + strSound0 + c.strDamaged + strSound2);
        CString strRefused;
        const std::vector<TradeOrder> restored = Gf_ReadStoredOrders(ACCOUNT, strRefused);
        EXPECT_STREQ(c.pszRefused, strRefused);
        ASSERT_EQ(2u, restored.size());
        EXPECT_STREQ("IF0912", restored[0].m_szContract);
        EXPECT_STREQ("19000", restored[0].m_szPrice);
        EXPECT_STREQ("cu2701", restored[1].m_szContract);
        EXPECT_STREQ(" 07 ", restored[1].m_szCustomer);

        CTradeOrderList list;
        for (const TradeOrder& order : restored)
            list.AddTail(order);
        ASSERT_TRUE(Gf_WriteStoredOrders(list, ACCOUNT, strRefused));
        EXPECT_STREQ("", strRefused);
        const std::vector<TradeOrder> again = Gf_ReadStoredOrders(ACCOUNT, strRefused);
        EXPECT_STREQ("", strRefused);
        ASSERT_EQ(restored.size(), again.size());
        for (size_t i = 0; i < again.size(); i++)
            EXPECT_EQ(0, memcmp(&restored[i], &again[i], sizeof(TradeOrder))) << i;
    }
}

// ---- Migration ------------------------------------------------------------------------------------

// The oldest layout without its Proxy Mode line: the first login dialog
// migrates it, the next ones find nothing to do, and the proxy address, the
// port and keys the new layout has no place for all stay.
TEST_F(SettingsSafetyTest, OldestLayoutMigratesOnceAndKeepsEveryValue)
{
    WriteIni("[Config]\r\nClient Mode=0\r\nServerSelect=1\r\nProxy Addr=10.1.2.3\r\nProxy Port=1081\r\n"
             "Server Name=主站\r\nTCP Host=192.168.10.1\r\nTCP Port=7001\r\n"
             "[Server1]\r\nServerName=x\r\nBrokerNote=keep me\r\n");
    Gf_MigrateOldConfig();
    Gf_MigrateServerSections();
    const std::string strOnce = IniBytes();
    EXPECT_STREQ("0", AfxGetProfileStringFromFile(g_IniPath, "Login", "ProxyInuse", "<none>"));
    EXPECT_STREQ("10.1.2.3", AfxGetProfileStringFromFile(g_IniPath, "Login", "ProxyIP", "<none>"));
    EXPECT_STREQ("1081", AfxGetProfileStringFromFile(g_IniPath, "Login", "ProxyPort", "<none>"));
    EXPECT_STREQ("192.168.10.1", AfxGetProfileStringFromFile(g_IniPath, "ServerGroup1", "Server1IP", "<none>"));
    EXPECT_STREQ("keep me", AfxGetProfileStringFromFile(g_IniPath, "Server1", "BrokerNote", "<none>"));
    EXPECT_FALSE(Gf_IniKeyExists("Login", "Proxy Mode"));

    // The next openings of the login dialog change nothing.
    for (int i = 0; i < 2; i++)
    {
        Gf_MigrateOldConfig();
        Gf_MigrateServerSections();
        EXPECT_EQ(strOnce, IniBytes());
    }

    // A file an earlier version left with an empty ProxyInuse keeps its address.
    WriteIni("[Login]\r\nProxyInuse=\r\nProxyIP=10.9.9.9\r\nProxyPort=8080\r\nServerCount=0\r\n");
    Gf_MigrateServerSections();
    EXPECT_STREQ("0", AfxGetProfileStringFromFile(g_IniPath, "Login", "ProxyInuse", "<none>"));
    EXPECT_STREQ("10.9.9.9", AfxGetProfileStringFromFile(g_IniPath, "Login", "ProxyIP", "<none>"));
    EXPECT_STREQ("8080", AfxGetProfileStringFromFile(g_IniPath, "Login", "ProxyPort", "<none>"));
}

// Keys and sections of the oldest layout present twice: the first opening of
// the login dialog migrates, every later one finds nothing to do.
TEST_F(SettingsSafetyTest, MigrationWithKeysOrSectionsTwiceRunsOnce)
{
    const std::string strConfig = "Client Mode=0\r\nServerSelect=2\r\nServer Name=主站\r\nTCP Host=192.168.10.1\r\n"
                                  "TCP Port=7001\r\nTCP Host1=192.168.10.2\r\nServer Name1=备站\r\nTCP Port1=7002\r\n";
    struct Case
    {
        const char* pszName;
        std::string strFile;
    } const cases[] = {
        {"ServerSelect twice", "[Config]\r\n" + strConfig + "ServerSelect=1\r\n"},
        {"a host twice", "[Config]\r\n" + strConfig + "TCP Host1=10.0.0.9\r\n"},
        {"the section twice", "[Config]\r\n" + strConfig + "[Config]\r\n" + strConfig},
        {"every key twice", "[Config]\r\n" + strConfig + strConfig},
        {"old server sections twice", "[Config]\r\n" + strConfig +
                                          "[Server1]\r\nBrokerNote=1\r\n[Server1]\r\n"
                                          "ServerIP=10.0.0.1\r\n[Login]\r\nProxy Mode=0\r\nProxy Mode=1\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteIni(c.strFile);
        Gf_MigrateOldConfig();
        Gf_MigrateServerSections();
        const std::string strOnce = IniBytes();
        EXPECT_STREQ("2", AfxGetProfileStringFromFile(g_IniPath, "Login", "ServerCount", "<none>"));
        EXPECT_STREQ("2", AfxGetProfileStringFromFile(g_IniPath, "Login", "ServerSelect", "<none>"));
        EXPECT_STREQ("192.168.10.2", AfxGetProfileStringFromFile(g_IniPath, "ServerGroup2", "Server1IP", "<none>"));
        for (int i = 0; i < 2; i++)
        {
            Gf_MigrateOldConfig();
            Gf_MigrateServerSections();
            EXPECT_EQ(strOnce, IniBytes()) << i;
        }
    }
}

// ---- Mutated files --------------------------------------------------------------------------------

// Seeded mutations of a file the client wrote: reading the sites, the stored
// orders and the keys, migrating and saving the stored orders again never
// crash or hang, and the save changes nothing outside the stored orders.
TEST_F(SettingsSafetyTest, MutatedSettingsFilesReadAndSaveSafely)
{
    WriteIni(std::string(OTHER_SECTIONS) + "[Server2]\r\nServerIP=1.2.3.4\r\n");
    Gf_MigrateServerSections();
    CTradeOrderList list;
    list.AddTail(Order("IF0912", "0001", "3100", "T01"));
    list.AddTail(Order("IF1001", "0002", "3200", "T02"));
    CString strRefused;
    ASSERT_TRUE(Gf_WriteStoredOrders(list, ACCOUNT, strRefused));
    const std::string strValid = IniBytes();

    mutation::Random random(8383);
    for (int nRound = 0; nRound < 80; nRound++)
    {
        mutation::Bytes bytes(strValid.begin(), strValid.end());
        std::string strWhat;
        mutation::MutateFile(random, bytes, strWhat);
        const std::string strMutated(bytes.begin(), bytes.end());
        WriteIni(strMutated);
        const DWORD dwStart = ::GetTickCount();
        Gf_ReadStoredOrders(ACCOUNT, strRefused);
        const int nSites = Gf_ReadSiteCount();
        EXPECT_LE(Gf_ReadSiteNames(nSites).size(), (size_t)nSites) << nRound << " " << strWhat;
        CTradeSettings::GetPingInterval();
        CTradeSettings::IsProxyInUse();
        Gf_MigrateOldConfig();
        Gf_MigrateServerSections();
        ASSERT_TRUE(Gf_WriteStoredOrders(list, ACCOUNT, strRefused)) << nRound << " " << strWhat;
        EXPECT_LT(::GetTickCount() - dwStart, 3000u) << nRound << " " << strWhat;
        // The list saved reads back whole.
        EXPECT_EQ(2, Gf_ReadIniInt("Pre Order", "Count", -1)) << nRound << " " << strWhat;
        EXPECT_STREQ("IF1001", Gf_ReadIniString("Pre Order 1", "contr")) << nRound << " " << strWhat;
        // Nothing before the first section the client changed.
        const std::string strNow = IniBytes();
        const size_t nConfig = strMutated.find("[Login]");
        if (nConfig != std::string::npos)
        {
            EXPECT_EQ(0, strNow.compare(0, nConfig, strMutated, 0, nConfig)) << nRound << " " << strWhat;
        }
        TakeBoxes();
    }
}
