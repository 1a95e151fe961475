// The login against the information-server simulator: the automatic login
// into an empty and a loaded cache, the requests' bytes, the result codes,
// category and version tests, the update actions, anonymous logins, notices,
// an unresolvable server and the logout.
#include "LoginTestSupport.h"

#include <wincrypt.h>

#include <algorithm>
#include <string.h>

using namespace portvaletest;

namespace
{
// HexOf puts "OK " in front of the digits, so the result compares directly with a SimTable answer
// without either side being cut.
std::string TableHex(const void* p, size_t n)
{
    return HexOf(p, n);
}

// The request as the simulator received it, in bytes.
std::vector<BYTE> LastRequest(outsidetest::InfoSimulator& sim, const char* pszKindSub)
{
    // The simulator answers "OK <hex>"; the first three characters are dropped before decoding. An
    // answer of three characters or fewer yields an empty vector, so a request that was not
    // received fails the comparison instead of throwing in substr.
    const std::string strAnswer = sim.Control(std::string("last ") + pszKindSub);
    return strAnswer.size() > 3 ? outsidetest::FromHex(strAnswer.substr(3)) : std::vector<BYTE>();
}

// Bytes of a hex text with blanks.
std::vector<BYTE> Golden(const std::string& strHex)
{
    // The blanks group the digits into fields for the reader; they are dropped here because the
    // decoder gets one unbroken run of digits.
    std::string strDigits;
    for (char c : strHex)
        if (c != ' ')
            strDigits.push_back(c);
    return outsidetest::FromHex(strDigits);
}

// Builds runs of one byte in hex: Repeat("E5", 27) gives 54 digits, which decode to 27 bytes. A
// count of 0 gives an empty text.
std::string Repeat(const char* pszHexByte, int n)
{
    std::string str;
    for (int i = 0; i < n; ++i)
        str += pszHexByte;
    return str;
}
} // namespace

// Follows one login from an empty user folder to its results: the paths handed back, the cache on
// disk, the user's settings, the simulator's log, the progress texts and the login block left in
// the session.
TEST_F(LoginSimTest, AutomaticLoginFillsAnEmptyCacheFromTheServer)
{
    // Set before the login, because the server sends the study name during it; the name is looked
    // up in the user's settings further down.
    Control("login study \"我的研究\"");
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    EXPECT_EQ(1, nMode);
    EXPECT_EQ(1, m_pSession->GetConnectStatus());
    const std::string strUserDir = m_program.Path() + "\\CFG\\zhang\\";
    EXPECT_STREQ(strUserDir.c_str(), m_szUserDir);
    EXPECT_STREQ((strUserDir + "Data\\Quovex.ini").c_str(), m_szUserIni);
    // No dialog was run, since the stored user and password were enough, yet the dialog object is
    // still destroyed once.
    EXPECT_EQ(0, m_windows.Count("dialog-run"));
    EXPECT_EQ(1, m_windows.Count("dialog-destroy"));

    // A second cache object loads the files from the folder the login returned, so the comparisons
    // cover what was saved to disk and not what the session holds in memory. The factors 38, 28
    // and 22 are the record sizes that SetUp passes to SetOffset.
    CNetFileMgr cache;
    cache.SetPath(m_szUserDir, m_szUserIni);
    ASSERT_EQ(1, cache.Load());
    EXPECT_EQ(SimTable("goods"), TableHex(cache.GetAllGoods(), cache.GetAllGoodsNum() * 38u));
    EXPECT_EQ(SimTable("titles"), TableHex(cache.GetTitle(), cache.GetTitleNum() * 28u));
    EXPECT_EQ(SimTable("exchanges"), TableHex(cache.GetExchange(), cache.GetExchangeNum() * 22u));
    // The server's record, with the password field (bytes 31-51) saved as zeros.
    const std::string strClient = m_sim.Control("login client zhang");
    // Three characters for "OK " and two hex digits for each of the 1108 bytes of the record. The
    // check stops the test before the fixed offsets below are used on a shorter answer.
    ASSERT_EQ(3u + 2 * 1108, strClient.size()) << strClient;
    std::vector<BYTE> client = outsidetest::FromHex(strClient.substr(3));
    // The server's copy does hold the password, so the zeros expected in the saved copy come from
    // the client. "secret" fills bytes 31 to 36; the fill then clears the whole field, 21 bytes
    // from 31 up to but not including 52.
    EXPECT_EQ(Bytes("secret"), std::vector<BYTE>(client.begin() + 31, client.begin() + 37));
    std::fill(client.begin() + 31, client.begin() + 52, BYTE(0));
    EXPECT_EQ(HexOf(client.data(), client.size()), TableHex(cache.GetClntInfo(), 1108));
    const std::vector<BYTE> file = NetFileBytes();
    const std::string strPassword = "secret";
    // std::search returns the end of the file's bytes when the text does not occur, which is the
    // result wanted here.
    EXPECT_EQ(file.end(), std::search(file.begin(), file.end(), strPassword.begin(), strPassword.end()))
        << "the password is nowhere in netfile.dat";
    EXPECT_STREQ("zhang", ReadUser("login", "UsrName"));
    EXPECT_STREQ("我的研究", ReadUser("SelfDefInfo", "SelfDefStudyName"));
    // With an empty cache the request reports 0 exchanges and 0 titles with checksum 0000 and no
    // goods groups, so the server has to send everything. Result 8 is the code of a successful
    // login.
    EXPECT_NE(std::string::npos, m_sim.Log().find("LOGIN-REQUEST user=zhang check=password-ok version=219 edition=0 "
                                                  "flag=1 reserved=zero program=2.19.121 exchanges=0/0000 "
                                                  "titles=0/0000 groups=none result=8"))
        << m_sim.Log();
    // The progress window: made once, shown with its first text, then the login's texts.
    EXPECT_EQ(1, m_windows.Count("progress-create"));
    ASSERT_EQ(3u, m_windows.m_progressTexts.size());
    EXPECT_EQ("正在解析服务器名称...", m_windows.m_progressTexts[0]);
    EXPECT_EQ("校验版本信息", m_windows.m_progressTexts[1]);
    EXPECT_EQ("初始化数据", m_windows.m_progressTexts[2]);

    // The block kept in its wire form: the shared amounts give it back.
    LOGIN_USER_INFO restored = m_pSession->m_LoginInfo;
    BYTE* p = reinterpret_cast<BYTE*>(&restored);
    // Each byte was lowered by an amount that depends on its position, and adding it modulo 256
    // restores it. In the user id the amount is 0x1B: 0x5F + 0x1B = 0x7A, 'z', and a filler 0xE5 +
    // 0x1B = 0x100, which the BYTE cast cuts to 0.
    for (size_t i = 0; i < sizeof(restored); ++i)
        p[i] = BYTE(p[i] + Gf_LoginWireAmount(i));
    EXPECT_STREQ("zhang", restored.m_szUserId);
    EXPECT_STREQ("secret", restored.m_szPassword);
    EXPECT_EQ(219, restored.m_wVersion);
    EXPECT_EQ(1, restored.m_byFlag);
    for (BYTE b : restored.m_byReserved1)
        EXPECT_EQ(0, b);
}

// Builds on one cache through four logins. The first fills it; before each later one the server's
// tables are changed, and the simulator's "login last" line shows which parts were sent again.
TEST_F(LoginSimTest, SecondLoginGetsOnlyTheChangedGroupAndSavesTheCache)
{
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    const std::vector<BYTE> goods = outsidetest::FromHex(SimTable("goods").substr(3));
    ASSERT_GE(goods.size(), 38u);
    // Byte 33 of a 38-byte goods record is its exchange code, so this takes the group of the first
    // record. The size check above keeps the index inside the data.
    const int nCode = goods[33];
    Control("login goods-change " + std::to_string(nCode));

    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    CNetFileMgr cache;
    cache.SetPath(m_szUserDir, m_szUserIni);
    ASSERT_EQ(1, cache.Load());
    const std::string strLast = m_sim.Control("login last");
    // The changed group is sent with its full count, as "code:count", while the unchanged titles
    // and exchanges are sent with count 0. The count comes from the reloaded cache, so this also
    // ties the saved group to what the server says it sent.
    EXPECT_NE(std::string::npos,
              strLast.find(" sent=" + std::to_string(nCode) + ":" + std::to_string(cache.GetGoodsNum(BYTE(nCode))) +
                           " titles-sent=0 exchanges-sent=0"))
        << strLast;
    // The simulator's table is read again after the change, so the merged cache must equal the
    // server's present state, including the groups that were not sent.
    EXPECT_EQ(SimTable("goods"), TableHex(cache.GetAllGoods(), cache.GetAllGoodsNum() * 38u));
    EXPECT_EQ(SimTable("titles"), TableHex(cache.GetTitle(), cache.GetTitleNum() * 28u));
    EXPECT_EQ(SimTable("exchanges"), TableHex(cache.GetExchange(), cache.GetExchangeNum() * 22u));

    // Changed titles and exchanges come whole; the goods stay.
    Control("login titles-change");
    Control("login exchanges-change");
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    ASSERT_EQ(1, cache.Load());
    const std::string strChanged = m_sim.Control("login last");
    EXPECT_NE(std::string::npos, strChanged.find(" sent=none titles-sent=66 exchanges-sent=")) << strChanged;
    // The number of exchanges is not fixed in the test, so it is checked by ruling out 0. The
    // blank after the 0 ends the number and keeps the match exact.
    EXPECT_EQ(std::string::npos, strChanged.find(" exchanges-sent=0 ")) << strChanged;
    EXPECT_EQ(SimTable("titles"), TableHex(cache.GetTitle(), cache.GetTitleNum() * 28u));
    EXPECT_EQ(SimTable("exchanges"), TableHex(cache.GetExchange(), cache.GetExchangeNum() * 22u));

    // An exchange gone: its group is sent with count 0 and emptied.
    Control("login goods-remove " + std::to_string(nCode));
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    ASSERT_EQ(1, cache.Load());
    EXPECT_EQ(0, cache.GetGoodsNum(BYTE(nCode)));
    // Removing one group must leave the records of the other groups intact and in the server's
    // order.
    EXPECT_EQ(SimTable("goods"), TableHex(cache.GetAllGoods(), cache.GetAllGoodsNum() * 38u));
}

// Pins the wire layout byte by byte. Two logins are needed: the first takes the information
// request, the second the login request with the counts and checksums of a cache that is already
// filled.
TEST_F(LoginSimTest, RequestsHaveTheirGoldenBytes)
{
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    // 'i'/1: version 2.19.121 at 16, the user id at 28, category 1 at 60.
    const std::string strInfo = "69 01" + Repeat("00", 16) + "0200 1300 7900" + Repeat("00", 6) + "7A68616E67" +
                                Repeat("00", 25) + "0000" + "01000000";
    // The offsets above count from after the two kind bytes, so the version stands at byte 18 of
    // the whole request. Numbers are little-endian words: 19 is 1300 and 121 is 7900. The whole
    // request is 66 bytes long.
    EXPECT_EQ(Golden(strInfo), LastRequest(m_sim, "i 1"));

    // 'i'/5 from the loaded cache.
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    // The zero bytes that fill a field are lowered as well and wrap round: 0x00 less 0x1B is 0xE5,
    // and 0x00 less 0x2D is 0xD3. So the user id and the password each take 32 bytes, 5 + 27 and 6
    // + 26.
    std::string strLogin = "69 05";
    strLogin += "5F4D46534C" + Repeat("E5", 27);   // "zhang" less 0x1B
    strLogin += "463836453847" + Repeat("D3", 26); // "secret" less 0x2D
    strLogin += "D4F9";                            // 219 less 0x07 in each byte
    // CB is a zero less 0x35. The block up to here is 2 + 32 + 32 + 2 + 40 + 2 + 72 = 182 bytes,
    // and from the byte pair 00 01 on the values are plain, not lowered.
    strLogin += Repeat("CB", 40) + "00 01" + Repeat("00", 72);
    strLogin += "0200 1300 7900 00A1 00000000"; // the version record
    std::vector<BYTE> expected = Golden(strLogin);
    // Read after the second login, yet equal to what that login sent: the server's tables did not
    // change between the two logins, so the cache kept its counts and checksums.
    const WORD wCounts[2] = {GpNetFileMgr->GetExchangeNum(), GpNetFileMgr->GetExchangeChecksum()};
    expected.insert(expected.end(), reinterpret_cast<const BYTE*>(wCounts), reinterpret_cast<const BYTE*>(wCounts) + 4);
    const BYTE* pIndex = reinterpret_cast<const BYTE*>(GpNetFileMgr->GetGoodsIndex());
    // The goods index goes out as it lies in memory, 768 bytes. A change to the layout of that
    // structure therefore changes the request.
    expected.insert(expected.end(), pIndex, pIndex + 768);
    const WORD wTitles[2] = {GpNetFileMgr->GetTitleNum(), GpNetFileMgr->GetTitleChecksum()};
    expected.insert(expected.end(), reinterpret_cast<const BYTE*>(wTitles), reinterpret_cast<const BYTE*>(wTitles) + 4);
    // 182 bytes of login block with its kind bytes, 12 of version record, 4 + 768 + 4 of cache
    // state. The size is asserted first, so a wrong length shows up apart from a wrong byte.
    ASSERT_EQ(970u, expected.size());
    EXPECT_EQ(expected, LastRequest(m_sim, "i 5"));
    EXPECT_GT(GpNetFileMgr->GetTitleNum(), 0);

    // 'i'/7: the server's 12-byte version, two bytes after it.
    Control("login server-version 2.18.12.5");
    char szVersionRequest[2] = {'i', 7};
    char* pReply = nullptr;
    unsigned long nReplyLength = 0;
    // Sent straight through the request manager that the login left in GpKelvora, since the login
    // itself is not what is tested here.
    ASSERT_EQ(1, GpKelvora->SendReq(NULL, szVersionRequest, 2, pReply, nReplyLength, 20, 1));
    ASSERT_EQ(24u, nReplyLength);
    // The first 8 bytes are the header, whose length field 18000000 is 24 and counts the header
    // too. In the body 18 is 1200, 12 is 0C00 and 5 is 0500.
    EXPECT_EQ(Golden("6907 0000 18000000 0000 0200 1200 0C00 0500 0000 0000 0000"),
              std::vector<BYTE>(pReply, pReply + nReplyLength));

    // 'i'/6, and the status it leaves.
    m_pSession->Logout(NULL);
    EXPECT_EQ(0, m_pSession->GetConnectStatus());
    EXPECT_EQ(Golden("6906"), LastRequest(m_sim, "i 6"));
    EXPECT_EQ(1, Count("i 6"));
}

TEST_F(LoginSimTest, ServerInformationCarriesTheProductCategory)
{
    // The product category and the value sent differ for category 3, which goes out as 0; 1 and 2
    // go out unchanged.
    const struct
    {
        unsigned int nCategory;
        BYTE byField;
    } cases[] = {{1, 1}, {2, 2}, {3, 0}};
    EnableAutoLogin();
    for (const auto& c : cases)
    {
        m_pSession->SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), c.nCategory);
        // Puts the automatic-login state back to success before each round, so the outcome of the
        // round before cannot change how this one starts.
        m_pSession->SetAutoLoginSuccess(1);
        int nMode = -1;
        // The result is ignored: the information request has already been received by then, and
        // the category test may refuse the login afterwards.
        Login(nMode);
        const std::vector<BYTE> request = LastRequest(m_sim, "i 1");
        ASSERT_EQ(66u, request.size());
        // Offset 60 of the record plus the two kind bytes. The field is a little-endian 32-bit
        // number, so the three bytes after it must be zero; their OR is zero just when each of
        // them is.
        EXPECT_EQ(c.byField, request[62]) << c.nCategory;
        EXPECT_EQ(0, request[63] | request[64] | request[65]);
    }
}

// Each code is set in the simulator, the dialog is answered with a correct user and password, and
// the login must fail with that code's text. Code 0 gives the general failure text.
TEST_F(LoginSimTest, RefusalCodesGiveTheirTexts)
{
    ResourceModuleScope language(L"QuovexChinese.dll");
    // Without the Chinese module the text comparisons below would tell nothing about the codes, so
    // the test stops here if it did not load.
    ASSERT_NE(nullptr, language.Get());
    const struct
    {
        int nCode;
        const char* pszText;
    } cases[] = {
        {1, "禁止用户重复登录！"},
        {2, "用户名称错误！"},
        {3, "口令错误！"},
        {4, "可登录用户数已满！请稍后重试。"},
        {5, "该用户已被停用，请与服务商联系！"},
        {9, "服务器拒绝登录，请稍后重试！"},
        {0, "登陆失败!"},
    };
    for (const auto& c : cases)
    {
        Control("login result " + std::to_string(c.nCode));
        m_windows.m_messagesShown.clear();
        AnswerDialog(LOGIN_DIALOG_OK);
        int nMode = -1;
        EXPECT_EQ(0, Login(nMode)) << c.nCode;
        // The mode is an output that is left untouched on failure, so it keeps the -1 it started
        // with.
        EXPECT_EQ(-1, nMode);
        EXPECT_EQ(0, m_pSession->GetConnectStatus()) << c.nCode;
        // Two messages are recorded for a refused login and the refusal is the second. The count
        // is asserted so that index 1 exists.
        ASSERT_EQ(2u, m_windows.m_messagesShown.size());
        EXPECT_EQ(c.pszText, m_windows.m_messagesShown[1]) << c.nCode;
    }
}

// The category test comes out as follows: own 1 accepts server 0 and 1 but not 2, own 2 accepts 2
// but not 1, own 3 accepts 0 but not 1. The server's version must be at least 2.19.9, compared
// number by number from the left: 2.19.10 passes, and 2.18.10 fails although its last number is
// larger.
TEST_F(LoginSimTest, CategoryAndServerVersionTests)
{
    const struct
    {
        unsigned int nOwn;
        int nServer;
        const char* pszVersion;
        int nResult;
    } cases[] = {
        {1, 0, "2.19.9", 1}, {1, 1, "2.19.9", 1}, {1, 2, "2.19.9", 0},  {2, 2, "2.19.9", 1},
        {2, 1, "2.19.9", 0}, {3, 0, "2.19.9", 1}, {3, 1, "2.19.9", 0},  {1, 1, "2.19.10", 1},
        {1, 1, "2.20.0", 1}, {1, 1, "2.19.8", 0}, {1, 1, "2.18.10", 0},
    };
    for (const auto& c : cases)
    {
        Control("login info category=" + std::to_string(c.nServer) + " version=" + c.pszVersion);
        m_pSession->SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), c.nOwn);
        m_windows.m_messagesShown.clear();
        AnswerDialog(LOGIN_DIALOG_OK);
        // The simulator's counter runs on through the rounds, so the value before the login is
        // kept and compared afterwards.
        const long nLogins = Count("i 5");
        int nMode = -1;
        EXPECT_EQ(c.nResult, Login(nMode)) << c.nOwn << " " << c.nServer << " " << c.pszVersion;
        if (c.nResult == 0)
        {
            ASSERT_EQ(2u, m_windows.m_messagesShown.size());
            EXPECT_EQ("登陆失败!", m_windows.m_messagesShown[1]);
            EXPECT_EQ(nLogins, Count("i 5")) << "no login request after a failed test";
        }
        // Drops an answer the login did not use, so the next round starts with just its own.
        m_windows.m_answers.clear();
    }
}

// Action 1 offers an update and action 2 demands one. With 1 the login goes on if the user
// declines or the start fails; with 2 it ends with 0 in each of the three rows. The keys are
// written once the user agrees, before the start is tried, so they are there even when the start
// fails.
TEST_F(LoginSimTest, UpdateActions)
{
    const struct
    {
        int nAction;
        int nAnswer;
        bool bNewProgram;
        // WinExec reports success with a value above 31, so 33 is a start that worked, and 31 and
        // 2 are failures.
        UINT nStartResult;
        int nResult;            // of LoginServer
        // The version written depends on the action: 2.20.3 whole for action 1, but shortened to
        // 2.20 for action 2.
        const char* pszVersion; // UpdateClientVersion, or null when no keys are written
        bool bStarted;
        const char* pszBox; // a message after the question, or null
    } cases[] = {
        {1, IDYES, false, 33, 0, "2.20.3", true, nullptr},
        {1, IDNO, false, 33, 1, nullptr, false, nullptr},
        {1, IDYES, false, 31, 1, "2.20.3", true, "运行升级程序 Renvola.exe 失败 !!!"},
        {2, IDYES, true, 33, 0, "2.20", true, nullptr},
        {2, IDNO, false, 33, 0, nullptr, false, nullptr},
        {2, IDYES, false, 2, 0, "2.20", true, "运行升级程序 Renvola.exe 失败 !!!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nAction) + (c.nAnswer == IDYES ? " yes" : " no"));
        // A session of its own for each row, so m_bUpdateStarted and the connection state begin
        // fresh. GpPortvale points to it during the login and is put back at the end of the round,
        // before the object goes out of scope.
        CPortvale session;
        session.SetQuovexSysIniPath(m_strSysIni.c_str());
        session.SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), 1);
        GpPortvale = &session;
        // Emptied so that a row without an update reads "" and not the server name left by the row
        // before.
        WriteSys("Login", "UpdateClientServ", "");
        Control("login info action=" + std::to_string(c.nAction) +
                " version=2.20.3 update-name=update.example update-port=8181");
        if (c.bNewProgram)
        {
            ASSERT_TRUE(m_program.Write(L"RenvolaNew.exe", "new"));
        }
        m_modal.m_boxes.clear();
        m_modal.m_boxAnswers = {c.nAnswer};
        m_launcher.m_calls.clear();
        m_launcher.m_nWinExecResult = c.nStartResult;
        AnswerDialog(LOGIN_DIALOG_OK);
        int nMode = -1;
        EXPECT_EQ(c.nResult, session.LoginServer(nMode, m_szUserDir, m_szUserIni, 1));
        EXPECT_EQ(c.nResult == 1 ? 1 : -1, nMode);
        m_windows.m_answers.clear();
        ASSERT_GE(m_modal.m_boxes.size(), 1u);
        if (c.nAction == 1)
            EXPECT_STREQ("建议您把您的软件升级到2.20.3版, 如果升级,请按 是 自动升级!", m_modal.m_boxes[0].m_strText);
        else
            EXPECT_STREQ("您的软件版本为2.19.121，与服务器版本2.20.3不相同，按 是 自动升级，否则程序将自动退出。",
                         m_modal.m_boxes[0].m_strText);
        // The low four bits hold the button set; the mask leaves out the icon and default-button
        // flags.
        EXPECT_EQ(UINT(MB_YESNO), m_modal.m_boxes[0].m_nType & 0xF);
        if (c.pszVersion != nullptr)
        {
            EXPECT_STREQ("update.example", ReadSys("Login", "UpdateClientServ"));
            EXPECT_STREQ(c.pszVersion, ReadSys("Login", "UpdateClientVersion"));
            EXPECT_STREQ("8181", ReadSys("Login", "UpdateClientPort"));
        }
        else
        {
            EXPECT_STREQ("", ReadSys("Login", "UpdateClientServ"));
        }
        ASSERT_EQ(c.bStarted ? 1u : 0u, m_launcher.m_calls.size());
        if (c.bStarted)
        {
            // The path is in quotes because the command line is one string and the program folder
            // may contain blanks.
            EXPECT_STREQ(("\"" + m_program.Path() + "\\Renvola.exe\"").c_str(), m_launcher.m_calls[0].m_strFile);
            EXPECT_EQ(SW_SHOWNORMAL, m_launcher.m_calls[0].m_nShowCmd);
        }
        if (c.pszBox != nullptr)
        {
            ASSERT_EQ(2u, m_modal.m_boxes.size());
            EXPECT_STREQ(c.pszBox, m_modal.m_boxes[1].m_strText);
        }
        // A downloaded RenvolaNew.exe takes the place of Renvola.exe before the start: the new
        // name is gone and the old one holds the new bytes.
        if (c.bNewProgram)
        {
            EXPECT_FALSE(PathExists(m_program / L"RenvolaNew.exe"));
            EXPECT_EQ(Bytes("new"), ReadWholeFile(m_program / L"Renvola.exe"));
        }
        // The flag follows the result, not the start. It is 1 in each row that returns 0, also
        // where the user declined action 2 or its start failed.
        EXPECT_EQ(c.nResult == 0 ? 1 : 0, session.m_bUpdateStarted);
        GpPortvale = m_pSession;
    }
}

TEST_F(LoginSimTest, ActionsWithoutQuestion)
{
    // 0 none, 4 wrong user name (a message), 7 an unknown action: the login goes on.
    for (int nAction : {0, 4, 7})
    {
        Control("login info action=" + std::to_string(nAction));
        m_modal.m_boxes.clear();
        AnswerDialog(LOGIN_DIALOG_OK);
        int nMode = -1;
        EXPECT_EQ(1, Login(nMode)) << nAction;
        // The expected list has one text for action 4 and is empty otherwise, so an unexpected
        // question fails the test as well.
        EXPECT_EQ(nAction == 4 ? std::vector<std::string>{"错误用户名"} : std::vector<std::string>(), Boxes());
        EXPECT_TRUE(m_launcher.m_calls.empty());
    }
}

TEST_F(LoginSimTest, AnotherServerTakesTheRequestsOnTheStandardPorts)
{
    // The target in the user's server list: followed without a question.
    WriteSys("login", "Server2", "127.0.0.3");
    Control("login info action=3 update-address=127.0.0.3");
    AnswerDialog(LOGIN_DIALOG_OK);
    int nMode = -1;
    // Nothing listens there: the login request fails.
    EXPECT_EQ(0, Login(nMode));
    EXPECT_TRUE(m_modal.m_boxes.empty());
    ASSERT_NE(nullptr, GpKelvora);
    EXPECT_STREQ("127.0.0.3", GpKelvora->GetServer());
    // The redirected requests use ports 2118 and 2119, while the session's own m_nPort and
    // m_nPort2, checked below, keep the configured port and the one after it. The session's
    // address does change to the new server.
    EXPECT_EQ(2118u, GpKelvora->GetServerPort());
    EXPECT_EQ(2119u, GpKelvora->GetServerPort2());
    EXPECT_EQ(htonl(0x7F000003), m_pSession->m_ServerAddr.sin_addr.s_addr);
    EXPECT_EQ(unsigned(m_sim.Port()), m_pSession->m_nPort);
    EXPECT_EQ(unsigned(m_sim.Port() + 1), m_pSession->m_nPort2);
}

// A server can send the client elsewhere, and the password would follow. For an address missing
// from the user's list the question must come first, in the automatic login as well as after the
// dialog.
TEST_F(LoginSimTest, RedirectOutsideTheServerListIsFollowedOnlyWhenTheUserAgrees)
{
    const struct
    {
        bool bAutomatic;
        int nAnswer;
    } cases[] = {{true, IDNO}, {false, IDNO}, {false, IDYES}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.bAutomatic ? "automatic" : "dialog") + (c.nAnswer == IDYES ? " yes" : " no"));
        WriteSys("login", "Server20", "127.0.0.1");
        // A second list entry that also differs from the target, so neither entry matches
        // 127.0.0.7.
        WriteSys("login", "Serversys1", "127.0.0.9");
        Control("login info action=3 update-address=127.0.0.7");
        if (c.bAutomatic)
        {
            EnableAutoLogin();
            m_pSession->SetAutoLoginSuccess(1);
        }
        else
        {
            WriteSys("login", "AutoLogin", "0");
            AnswerDialog(LOGIN_DIALOG_OK);
        }
        m_modal.m_boxes.clear();
        m_modal.m_boxAnswers = {c.nAnswer};
        const long nLogins = Count("i 5");
        int nMode = -1;
        EXPECT_EQ(0, Login(nMode));
        m_windows.m_answers.clear();
        ASSERT_EQ(1u, m_modal.m_boxes.size());
        // The question has to name the address, since the user decides by it.
        EXPECT_NE(nullptr, strstr(m_modal.m_boxes[0].m_strText, "127.0.0.7")) << m_modal.m_boxes[0].m_strText;
        EXPECT_EQ(UINT(MB_YESNO), m_modal.m_boxes[0].m_nType & 0xF);
        EXPECT_EQ(nLogins, Count("i 5")) << "the simulator got no login request";
        ASSERT_NE(nullptr, GpKelvora);
        if (c.nAnswer == IDYES)
        {
            EXPECT_STREQ("127.0.0.7", GpKelvora->GetServer());
        }
        else
        {
            // Refused: the password went nowhere, and the requests stay with the user's server.
            EXPECT_STREQ("127.0.0.1", GpKelvora->GetServer());
            EXPECT_EQ(0, m_pSession->GetConnectStatus());
            EXPECT_EQ(htonl(0x7F000001), m_pSession->m_ServerAddr.sin_addr.s_addr);
        }
    }
}

TEST_F(LoginSimTest, SuccessfulLoginProtectsAnOlderStoredPassword)
{
    // quovex.bin in the older reversible form: each byte complemented.
    EnableAutoLogin();
    // The complement undoes itself: 's' is 0x73 and is stored as 0x8C, whose complement is 0x73
    // again.
    std::vector<BYTE> older;
    for (char ch : std::string("secret"))
        older.push_back(BYTE(~BYTE(ch)));
    const std::wstring strStored = m_program / L"quovex.bin";
    ASSERT_TRUE(WriteWholeFile(strStored, older));

    // A refused login leaves it as it was.
    Control("login result 3");
    int nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    EXPECT_EQ(older, ReadWholeFile(strStored));

    // The next automatic login that succeeds writes the protected form of the same password.
    Control("login result 8");
    // The login after a refusal is made automatic again by setting both the user's AutoLogin key
    // and the session's state.
    AfxWriteProfileStringToFile(m_szUserIni, "login", "AutoLogin", "1");
    m_pSession->SetAutoLoginSuccess(1);
    // The count is taken now because the refused login may have run the dialog; what matters is
    // that the next login adds none.
    const int nDialogs = m_windows.Count("dialog-run");
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    EXPECT_EQ(nDialogs, m_windows.Count("dialog-run")) << "an automatic login";
    const std::vector<BYTE> stored = ReadWholeFile(strStored);
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(older, stored);
    DATA_BLOB input = {DWORD(stored.size()), const_cast<BYTE*>(stored.data())};
    DATA_BLOB output = {0, NULL};
    // The protected form can be opened by the same Windows user without a key of the program's
    // own. The flag makes the call fail instead of showing a prompt, which would block an
    // unattended test.
    ASSERT_TRUE(CryptUnprotectData(&input, NULL, NULL, NULL, NULL, CRYPTPROTECT_UI_FORBIDDEN, &output));
    // The decrypted bytes have no closing zero, so the string is built with the length. The buffer
    // was allocated by the call and belongs to the caller, who releases it with LocalFree.
    EXPECT_EQ(std::string("secret"), std::string(reinterpret_cast<const char*>(output.pbData), output.cbData));
    LocalFree(output.pbData);

    // The protected form stays as it is at later logins.
    m_pSession->SetAutoLoginSuccess(1);
    ASSERT_EQ(1, Login(nMode));
    // Protecting the same password again would give different bytes, so equal bytes show that the
    // file was not rewritten with a new protected form.
    EXPECT_EQ(stored, ReadWholeFile(strStored));
}

// The dialog gives neither user nor password; the server assigns the id in its information answer,
// and the login request then carries that id. The settings folder is the fixed AnonymityGuest and
// does not depend on the id.
TEST_F(LoginSimTest, AnonymousLogin)
{
    WriteSys("Enabled", "AnonymityLogin", "1");
    Control("login info anonymous-id=guest7");
    AnswerDialog(LOGIN_DIALOG_OK, "", "");
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    EXPECT_EQ(1, m_windows.m_bDialogAnonymous);
    EXPECT_STREQ((m_program.Path() + "\\CFG\\AnonymityGuest\\").c_str(), m_szUserDir);
    EXPECT_NE(std::string::npos, m_sim.Log().find("LOGIN-REQUEST user=guest7 check=open"));

    // A server that assigns no id.
    Control("login info anonymous-id=");
    const long nLogins = Count("i 5");
    AnswerDialog(LOGIN_DIALOG_OK, "", "");
    // Cleared so that the first box below belongs to this login.
    m_modal.m_boxes.clear();
    EXPECT_EQ(0, Login(nMode));
    ASSERT_GE(m_modal.m_boxes.size(), 1u);
    EXPECT_STREQ("该Corvil服务器登录的用户数已满或者你登录的服务器不具备匿名登录功能!", m_modal.m_boxes[0].m_strText);
    EXPECT_EQ(nLogins, Count("i 5"));
}

// The rows build on each other. The first notice is new and shown; the same text with Repeate 0
// stays hidden and with 1 is shown again; a changed text is shown in spite of 0. Sizes 0 and 1025
// are ignored even with 1, while 1024 is still accepted.
TEST_F(LoginSimTest, NoticesAreStoredAndShownWhenNewOrRepeated)
{
    EnableAutoLogin();
    const std::wstring strNoticeFile = m_program / L"CFG\\zhang\\Data\\System\\NetNotice.txt";
    const struct
    {
        const char* pszControl;
        const char* pszRepeat; // [NetNotice] Repeate before the login, or null
        bool bShown;
        bool bStored; // the file then holds the notice
    } cases[] = {
        {"login notice \"通知一\"", nullptr, true, true}, {"login notice \"通知一\"", "0", false, true},
        {"login notice \"通知一\"", "1", true, true},     {"login notice \"通知二\"", "0", true, true},
        {"login notice-size 0", "1", false, false},       {"login notice-size 1025", "1", false, false},
        {"login notice-size 1024", "0", true, true},
    };
    // Kept across the rounds: a row whose notice is not stored must leave the file with the notice
    // of an earlier row.
    std::string strStored;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszControl);
        Control(c.pszControl);
        if (c.pszRepeat != nullptr)
            AfxWriteProfileStringToFile(m_szUserIni, "NetNotice", "Repeate", c.pszRepeat);
        m_windows.m_notices.clear();
        m_pSession->SetAutoLoginSuccess(1);
        int nMode = -1;
        ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
        std::string strNotice;
        // For "notice-size 1024" the number after the last blank is read, and the expected notice
        // is that many letters N. Otherwise it is the text between the quotation marks.
        if (strstr(c.pszControl, "notice-size") != nullptr)
            strNotice.assign(atoi(strrchr(c.pszControl, ' ') + 1), 'N');
        else
            strNotice = std::string(strchr(c.pszControl, '"') + 1, strrchr(c.pszControl, '"'));
        // The file holds the notice with one closing zero byte.
        if (c.bStored)
            strStored = strNotice + std::string(1, '\0');
        EXPECT_EQ(Bytes(strStored), ReadWholeFile(strNoticeFile));
        EXPECT_EQ(c.bShown ? std::vector<std::string>{strNotice} : std::vector<std::string>(), m_windows.m_notices);
    }
}

// Texts from the server are written into settings files, where a line break would begin a new line
// and could add a section or key. They are therefore cut at the first break.
TEST_F(LoginSimTest, ServerTextsEndAtALineBreak)
{
    EnableAutoLogin();
    Control("login study-hex 4142430D0A5B782D5D0D0A"); // "ABC\r\n[x-]\r\n"
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode));
    EXPECT_STREQ("ABC", ReadUser("SelfDefInfo", "SelfDefStudyName"));
    EXPECT_STREQ("<none>", ReadUser("x-", "SelfDefStudyName"));

    // A full field without a zero: 104 bytes, no more.
    Control("login study " + std::string(104, 'S'));
    m_pSession->SetAutoLoginSuccess(1);
    ASSERT_EQ(1, Login(nMode));
    EXPECT_STREQ(std::string(104, 'S').c_str(), ReadUser("SelfDefInfo", "SelfDefStudyName"));

    // The update server's name with a line break.
    Control("login info action=1 version=2.20.3 update-name=\"upd\rServ=x\"");
    m_modal.m_boxAnswers = {IDYES};
    m_pSession->SetAutoLoginSuccess(1);
    EXPECT_EQ(0, Login(nMode));
    EXPECT_STREQ("upd", ReadSys("Login", "UpdateClientServ"));
}

TEST_F(LoginSimTest, UnresolvableServerOffersTheDiagnosis)
{
    // A DNS label may have at most 63 characters, so a label of 64 cannot resolve on any network,
    // and the test does not depend on the machine's name server.
    const std::string strServer = std::string(64, 'a') + ".example";
    AnswerDialog(LOGIN_DIALOG_OK, "zhang", "secret", strServer.c_str());
    // The first answer closes the message about the network, the second agrees to the diagnosis
    // program. They are given in the order the boxes appear.
    m_modal.m_boxAnswers = {IDOK, IDYES};
    int nMode = -1;
    EXPECT_EQ(0, Login(nMode));
    const std::vector<std::string> expected = {"网络忙!请稍后再登录! \n或请检查你的网络连接是否正常!",
                                               "无法与服务器建立连接！\n是否运行Pelmar财讯--网络诊断程序?"};
    EXPECT_EQ(expected, Boxes());
    EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), m_modal.m_boxes[1].m_nType);
    ASSERT_EQ(1u, m_launcher.m_calls.size());
    EXPECT_STREQ(("\"" + m_program.Path() + "\\Skelda.exe\"").c_str(), m_launcher.m_calls[0].m_strFile);
    EXPECT_EQ(SW_SHOW, m_launcher.m_calls[0].m_nShowCmd);
    EXPECT_EQ(0, Count("i 1"));
    EXPECT_EQ(1, m_windows.Count("progress-hide"));
}

// A closed or lost connection, a short body, an answer of another kind and a record without the
// anonymous id must give the same message, and no login request may follow.
TEST_F(LoginSimTest, ServerInformationFailuresCountAsNoConnection)
{
    const struct
    {
        const char* pszRule;
        bool bAnonymous;
    } cases[] = {
        {"on i 1 times=1 close", false},
        {"on i 1 times=1 lost", false},
        {"on i 1 times=1 body 00", false}, // too short for the 64-byte record
        {"on i 1 times=1 reply 6902000008000000", false},
        {"on i 1 times=1 body "
         "000000000000000000000000000000000200130009000000000000000000000000000000000000000000000000000000000"
         "00000000000000000010000",
         true}, // the record without the anonymous id
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszRule);
        // Written in each round, since the setting stays in the file and would otherwise carry
        // over.
        WriteSys("Enabled", "AnonymityLogin", c.bAnonymous ? "1" : "0");
        Control(c.pszRule);
        m_modal.m_boxes.clear();
        AnswerDialog(LOGIN_DIALOG_OK);
        const long nLogins = Count("i 5");
        int nMode = -1;
        EXPECT_EQ(0, Login(nMode));
        // The question gets the default answer No from SetUp, so a single box appears and the
        // diagnosis is not started.
        EXPECT_EQ(std::vector<std::string>{"无法与服务器建立连接！\n是否运行Pelmar财讯--网络诊断程序?"}, Boxes());
        EXPECT_EQ(nLogins, Count("i 5"));
        m_windows.m_answers.clear();
    }
}

// When the rename fails, two messages follow the question and nothing is started. Action 2 still
// ends the login with 0, while after action 1 the login goes on and succeeds.
TEST_F(LoginSimTest, UpdateProgramThatCannotBeReplaced)
{
    // A folder where the update program should be: the new one cannot take its name.
    m_program.MakeDirs(L"Renvola.exe");
    ASSERT_TRUE(m_program.Write(L"RenvolaNew.exe", "new"));
    const struct
    {
        int nAction;
        int nResult;
    } cases[] = {{2, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        Control("login info action=" + std::to_string(c.nAction) + " version=2.20.3");
        m_modal.m_boxes.clear();
        m_modal.m_boxAnswers = {IDYES};
        // The rounds share one session here, so the flag left by the first round is reset by hand.
        m_pSession->m_bUpdateStarted = 0;
        AnswerDialog(LOGIN_DIALOG_OK);
        int nMode = -1;
        EXPECT_EQ(c.nResult, Login(nMode)) << c.nAction;
        ASSERT_EQ(3u, m_modal.m_boxes.size());
        EXPECT_STREQ("重命名 RenvolaNew.exe 失败!!!", m_modal.m_boxes[1].m_strText);
        EXPECT_STREQ("升级 Renvola.exe 失败 !!!", m_modal.m_boxes[2].m_strText);
        EXPECT_TRUE(m_launcher.m_calls.empty());
        // The new program stays on disk under its own name after the failed rename.
        EXPECT_TRUE(PathExists(m_program / L"RenvolaNew.exe"));
        m_windows.m_answers.clear();
    }
}

namespace
{
// An account with its own rights: exchanges 1 and 3, user level 2, no news.
class LoginRightsTest : public LoginSimTest
{
protected:
    // SetUp passes this to the simulator when it starts, so the account has these rights from the
    // first login. The fields after the password are the exchanges, the user level and the news
    // right.
    std::string SimOptions() const override { return "--user zhang:secret:1,3:2:0"; }
};
} // namespace

TEST_F(LoginRightsTest, ClientInformationCarriesTheAccountsRights)
{
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    const CClientInfo* pInfo = GpNetFileMgr->GetClntInfo();
    ASSERT_NE(nullptr, pInfo);
    EXPECT_STREQ("zhang", pInfo->m_szUserName);
    // One bit for each exchange number: 1 << 1 is 2 and 1 << 3 is 8, together 0x0A. The remaining
    // seven bytes must be zero.
    EXPECT_EQ(0x0A, pInfo->m_ExchangeRight[0]);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(0, pInfo->m_ExchangeRight[i]);
    // Level 2 in the simulator's options arrives as USER_LEVEL_SUPER.
    EXPECT_EQ(USER_LEVEL_SUPER, pInfo->GetUserLevel());
    EXPECT_EQ(0, pInfo->m_nNewsRight);
}
