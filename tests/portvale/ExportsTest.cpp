// Everything the terminal uses of the login library, reached as the terminal
// reaches it: through Portvale.dll's exports, by the names it uses. The
// program links the library's import library only, so a name missing from the
// exports fails this build.
#include "LoginWindows.h"
#include "NetRequestManager.h"
#include "NetFileMgr.h"
#include "PasswordStore.h"
#include "Portvale.h"
#include "PortvaleTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>
#include <type_traits>

using namespace portvaletest;

// Deleting a derived object through a CPortvale pointer is undefined behaviour unless the
// destructor is virtual, so this is settled at compile time.
static_assert(std::has_virtual_destructor<CPortvale>::value, "the terminal deletes the session through its pointer");

TEST(Exports, SessionAsTheTerminalUsesIt)
{
    ProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    program.MakeDirs(L"Data\\SelfFunc");
    RecordingLoginWindows windows;
    // Declared after the windows it points to, so it is destroyed before them.
    LoginWindowsScope windowsScope(&windows);

    GpPortvale = new CPortvale;
    GpPortvale->SetQuovexSysIniPath("quovex.ini");
    GpPortvale->SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), 1);
    GpPortvale->SetOffset(38, 28, 22, 1108);
    GpPortvale->SetConnectAgainMode(1);
    GpPortvale->SetNetDiagnose(0);
    GpPortvale->SetAutoLoginSuccess(1);
    // Exactly room for "4.3" and its terminator; a longer version text would not fit.
    char szVersion[4];
    GpPortvale->GetDllVersion(szVersion);
    EXPECT_STREQ("4.3", szVersion);
    EXPECT_STREQ("quovex.ini", g_szSysIniPath);
    EXPECT_EQ(1u, g_nProductCategory);

    // What the terminal's rights copy writes, and the tests that read it.
    CClientInfo info;
    // The rights are bit sets counted from the lowest bit: 0x02 in byte 0 is bit 1 and allows
    // exchange 1, while 0x01 is bit 0 and allows news source 0 and function 0 in the checks below.
    info.m_ExchangeRight[0] = 0x02;
    info.m_NewsSourceRight[0] = 0x01;
    info.m_FunctionRight = 0x01;
    info.m_nNewsRight = 1;
    memcpy(GpPortvale->m_ExchangeRight, info.m_ExchangeRight, 8);
    memcpy(GpPortvale->m_NewsSourceRight, info.m_NewsSourceRight, 8);
    GpPortvale->m_FunctionRight = info.m_FunctionRight;
    GpPortvale->m_nNewsRight = info.m_nNewsRight;
    EXPECT_EQ(1, GpPortvale->IsValidExchange(1));
    EXPECT_EQ(1, GpPortvale->IsValidNewsSouce(0));
    EXPECT_EQ(1, GpPortvale->IsValidFunction(0));
    EXPECT_EQ(1, GpPortvale->HaveNewsRight());

    // The connection data the terminal reads.
    GpPortvale->m_strServer = "127.0.0.1";
    GpPortvale->m_strServerName = "server";
    GpPortvale->m_nPort = 2118;
    GpPortvale->m_nPort2 = 2119;
    GpPortvale->m_ServerAddr.sin_family = AF_INET;
    GpPortvale->m_ServerAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    LOGIN_USER_INFO block;
    memcpy(&block, &GpPortvale->m_LoginInfo, sizeof(block));
    EXPECT_EQ(0, block.m_byFlag);
    EXPECT_EQ(0, GpPortvale->m_szProxyVersion[0]);
    EXPECT_EQ(1, GpPortvale->InitQuovexSysFilePath("zhang"));

    // The login as the terminal calls it: without login windows the dialog
    // counts as cancelled, so the mode stays as given.
    LoginWindowsScope noWindows(NULL);
    // Starts at -1 so that a mode written by a cancelled login would show.
    int nMode = -1;
    char szUserDir[260] = {};
    char szUserIniFile[260] = {};
    EXPECT_EQ(0, GpPortvale->LoginServer(nMode, szUserDir, szUserIniFile, 1));
    EXPECT_EQ(-1, nMode);
    // Even a cancelled login leaves both managers created. They are globals that outlive the
    // session call, so the test deletes them itself and sets the pointers back to NULL for the
    // tests that follow.
    EXPECT_NE(nullptr, GpKelvora);
    EXPECT_NE(nullptr, GpNetFileMgr);
    // Set to 1 first, so the 0 read after Logout has to come from Logout.
    GpPortvale->SetConnectStatus(1);
    GpPortvale->Logout(NULL);
    EXPECT_EQ(0, GpPortvale->GetConnectStatus());
    delete GpKelvora;
    GpKelvora = NULL;
    delete GpNetFileMgr;
    GpNetFileMgr = NULL;

    delete GpPortvale;
    GpPortvale = NULL;
    // The path is a global that would otherwise carry "quovex.ini" into later tests.
    g_szSysIniPath[0] = '\0';
}

TEST(Exports, NetFileManagerAsTheTerminalUsesIt)
{
    ProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    program.MakeDirs(L"CFG\\zhang\\Data\\System");
    const std::string strUserDir = program.Path() + "\\CFG\\zhang\\";
    // Emptied first, so the directory compared below can only have come from SetPath.
    strcpy(g_szNetFileUserDir, "");
    GpNetFileMgr = new CNetFileMgr;
    GpNetFileMgr->SetPath(strUserDir.c_str(), (strUserDir + "Data\\Quovex.ini").c_str());
    EXPECT_STREQ(strUserDir.c_str(), g_szNetFileUserDir);
    EXPECT_STREQ((strUserDir + "Data\\Quovex.ini").c_str(), g_szNetFileUserIni);
    // Nothing has been saved in this fresh folder yet, so Load gives 0 and the header does not
    // count as correct. The same two calls give 1 after Save.
    EXPECT_EQ(0, GpNetFileMgr->Load());
    EXPECT_EQ(0, GpNetFileMgr->IsCorrectFileHeader());

    CGoodsMainInfo goods;
    goods.m_byExchange = 1;
    CTitleItem title;
    CExchangeItem exchange;
    CClientInfo info;
    strcpy(info.m_szUserName, "zhang");
    // The order matters: the updates fill the manager, Save writes the tables out, and Load brings
    // them back before the counts are read. These are assertions because each later step needs the
    // earlier ones.
    ASSERT_EQ(1, GpNetFileMgr->UpdateAllGoods(&goods, 1));
    ASSERT_EQ(1, GpNetFileMgr->UpdateTitle(&title, 1));
    ASSERT_EQ(1, GpNetFileMgr->UpdateExchange(&exchange, 1));
    ASSERT_EQ(1, GpNetFileMgr->UpdateClntInfo(&info));
    ASSERT_EQ(1, GpNetFileMgr->Save());
    ASSERT_EQ(1, GpNetFileMgr->Load());

    // Gf_LoadLoginTables' reads.
    EXPECT_EQ(1, GpNetFileMgr->IsCorrectFileHeader());
    EXPECT_NE(nullptr, GpNetFileMgr->GetAllGoods());
    EXPECT_EQ(1, GpNetFileMgr->GetAllGoodsNum());
    EXPECT_NE(nullptr, GpNetFileMgr->GetTitle());
    EXPECT_EQ(1, GpNetFileMgr->GetTitleNum());
    EXPECT_NE(nullptr, GpNetFileMgr->GetExchange());
    EXPECT_EQ(1, GpNetFileMgr->GetExchangeNum());
    CClientInfo copied;
    // The record is copied as raw bytes over an object that is already constructed, then compared
    // with the one handed in before Save, so it has to survive the round trip.
    memcpy(static_cast<void*>(&copied), GpNetFileMgr->GetClntInfo(), sizeof(copied));
    EXPECT_TRUE(copied == info);
    delete GpNetFileMgr;
    GpNetFileMgr = NULL;
    EXPECT_NE(0, Gf_CalcWordChecksum("ab", 2));
}

TEST(Exports, PasswordFunctionsAsTheTerminalUsesThem)
{
    ProgramFolder program;
    ASSERT_TRUE(program.IsValid());
    char szText[] = "news";
    // The coded form is as long as the text, 4 bytes, and has no room for a terminator, so it is
    // handled by its length only.
    char szForm[4];
    char* pszForm = szForm;
    Gf_EnCodePwd(pszForm, szText, 4);
    // One byte longer than the text and zeroed: decoding writes 4 bytes, and the fifth ends the
    // string for the comparison.
    char szBack[5] = {};
    char* pszBack = szBack;
    Gf_DeCodePwd(pszBack, szForm, 4);
    EXPECT_STREQ("news", szBack);

    // The companion-program command reads what the login dialog stored.
    ASSERT_EQ(1, Gf_WriteStoredPassword("stored"));
    CString strPassword;
    EXPECT_EQ(1, Gf_ReadStoredPassword(strPassword));
    EXPECT_STREQ("stored", strPassword);
}
