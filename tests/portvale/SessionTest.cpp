// The session object: its initial values and setters, the rights tests with
// their message boxes (texts found through the resource chain, a language
// library first), the version text, the same-network test, and the library's
// start-up into the resource chain.
#include "Portvale.h"
#include "PortvaleIds.h"
#include "PortvaleModule.h"
#include "ModalAnswerer.h"
#include "ResourceChain.h"
#include "ResourceHandle.h"
#include "PortvaleTestSupport.h"

#include <gtest/gtest.h>

#include <ws2tcpip.h>

#include <string.h>

using namespace portvaletest;

namespace
{
// Works on raw memory, so a structure passes only when its padding bytes are zero too. A length of
// 0 gives true.
bool AllZero(const void* p, size_t n)
{
    const BYTE* pBytes = static_cast<const BYTE*>(p);
    for (size_t i = 0; i < n; ++i)
    {
        if (pBytes[i] != 0)
            return false;
    }
    return true;
}

// Bit n is bit n % 8 of byte n / 8, counted from the low end: 7 sets 0x80 in byte 0, 8 sets 0x01
// in byte 1. There is no range check, so the caller must keep nBit inside the array.
void SetBit(BYTE* pSet, int nBit)
{
    pSet[nBit / 8] |= BYTE(1 << (nBit % 8));
}


// Winsock counts start-ups per process, and each successful WSAStartup needs its own WSACleanup.
// The flag keeps a failed start from being paired with a cleanup that would take away somebody
// else's start-up.
class SocketsScope
{
public:
    SocketsScope()
    {
        WSADATA data;
        m_bStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~SocketsScope()
    {
        if (m_bStarted)
            WSACleanup();
    }

private:
    bool m_bStarted;
};
} // namespace

TEST(Session, StartsWithTheInitialValues)
{
    CPortvale session;
    EXPECT_TRUE(session.m_strServerName.IsEmpty());
    EXPECT_TRUE(session.m_strTrueServer.IsEmpty());
    EXPECT_TRUE(session.m_strProxyServer.IsEmpty());
    EXPECT_TRUE(session.m_strComLine.IsEmpty());
    EXPECT_TRUE(session.m_strServer.IsEmpty());
    EXPECT_TRUE(session.m_strUserId.IsEmpty());
    EXPECT_TRUE(session.m_strPassword.IsEmpty());
    EXPECT_TRUE(session.m_strLoginError.IsEmpty());
    // The structures are compared as whole blocks, so the constructor has to clear them
    // completely, not just member by member.
    EXPECT_TRUE(AllZero(&session.m_LoginInfo, sizeof(session.m_LoginInfo)));
    EXPECT_TRUE(AllZero(&session.m_ServerAddr, sizeof(session.m_ServerAddr)));
    EXPECT_TRUE(AllZero(session.m_FixFormRight, sizeof(session.m_FixFormRight)));
    EXPECT_TRUE(AllZero(session.m_ExchangeRight, sizeof(session.m_ExchangeRight)));
    EXPECT_TRUE(AllZero(session.m_NewsSourceRight, sizeof(session.m_NewsSourceRight)));
    EXPECT_EQ(0, session.m_FunctionRight);
    EXPECT_TRUE(AllZero(session.m_szUserIniFile, sizeof(session.m_szUserIniFile)));
    EXPECT_TRUE(AllZero(session.m_szUserDir, sizeof(session.m_szUserDir)));
    EXPECT_EQ(0u, session.m_nPort);
    EXPECT_EQ(0u, session.m_nPort2);
    EXPECT_EQ(0, session.m_bUseProxy);
    EXPECT_EQ(0, session.m_bComLine);
    EXPECT_EQ(0, session.m_bUpdateStarted);
    EXPECT_EQ(0, session.m_bAnonymous);
    EXPECT_EQ(0, session.m_nConnectStatus);
    EXPECT_EQ(0, session.m_nNewsRight);
    EXPECT_EQ(0, session.m_bConnectAgain);
    EXPECT_EQ(0, session.m_bShowLoginError);
    // These three flags start switched on, so the object cannot simply be cleared to zero as a
    // whole.
    EXPECT_EQ(1, session.m_bUserDirOK);
    EXPECT_EQ(1, session.m_bAutoLogin);
    EXPECT_EQ(1, session.m_bNetDiagnose);
    // Left to their setters, but never garbage.
    EXPECT_TRUE(AllZero(session.m_szProxyVersion, sizeof(session.m_szProxyVersion)));
    EXPECT_EQ(0, session.m_nGoodsRecSize);
}

TEST(Session, SettersStoreTheirValues)
{
    CPortvale session;
    // The second argument lands in the global g_nProductCategory, not in the session. It therefore
    // outlives this object, and the later call with 1 replaces the 2.
    session.SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), 2);
    EXPECT_EQ(2, session.m_Version.m_wMajor);
    EXPECT_EQ(19, session.m_Version.m_wMinor);
    EXPECT_EQ(2u, g_nProductCategory);
    session.SetQuovexVersion(VERSION_INFO(2, 19, 121, 41216), 1);
    EXPECT_EQ(1u, g_nProductCategory);

    // Four different sizes make a swapped pair of arguments show up.
    session.SetOffset(38, 28, 22, 1108);
    EXPECT_EQ(38, session.m_nGoodsRecSize);
    EXPECT_EQ(28, session.m_nTitleRecSize);
    EXPECT_EQ(22, session.m_nExchangeRecSize);
    EXPECT_EQ(1108, session.m_nClntInfoRecSize);

    // Each value is the opposite of the member's initial one, so a setter that stores nothing
    // fails here.
    session.SetConnectAgainMode(1);
    session.SetNetDiagnose(0);
    session.SetAutoLoginSuccess(0);
    EXPECT_EQ(1, session.m_bConnectAgain);
    EXPECT_EQ(0, session.m_bNetDiagnose);
    EXPECT_EQ(0, session.m_bAutoLogin);

    // Storing the text also raises m_bComLine, which starts at 0.
    session.SetComLine("user,server");
    EXPECT_EQ(1, session.m_bComLine);
    EXPECT_STREQ("user,server", session.m_strComLine);
    session.SetConnectStatus(1);
    EXPECT_EQ(1, session.GetConnectStatus());

    const char szOld[] = "";
    session.SetQuovexSysIniPath("quovex.ini");
    EXPECT_STREQ("quovex.ini", g_szSysIniPath);
    // A longer path keeps its first 259 bytes and a terminator.
    const std::string strLong(400, 'p');
    session.SetQuovexSysIniPath(strLong.c_str());
    EXPECT_EQ(259u, strlen(g_szSysIniPath));
    // The path is a global that outlives the session, so the long value must not be left for later
    // tests.
    session.SetQuovexSysIniPath(szOld);
}

TEST(Session, CopiesEveryMember)
{
    // The members set here cover strings, numbers, a byte array, a nested structure and a
    // character array. Each gets a value other than its initial one, so a member the copy forgets
    // is noticed.
    CPortvale session;
    session.m_strServerName = "name";
    session.m_strServer = "server";
    session.m_nPort = 2118;
    session.m_ExchangeRight[7] = 0x80;
    session.m_LoginInfo.m_wVersion = 219;
    strcpy(session.m_szUserDir, "C:\\Q\\CFG\\u\\");
    session.m_bNetDiagnose = 0;
    session.m_strLoginError = "err";

    CPortvale copy(session);
    EXPECT_STREQ("name", copy.m_strServerName);
    EXPECT_STREQ("server", copy.m_strServer);
    EXPECT_EQ(2118u, copy.m_nPort);
    EXPECT_EQ(0x80, copy.m_ExchangeRight[7]);
    EXPECT_EQ(219, copy.m_LoginInfo.m_wVersion);
    EXPECT_STREQ("C:\\Q\\CFG\\u\\", copy.m_szUserDir);
    EXPECT_EQ(0, copy.m_bNetDiagnose);
    // Built with the initial values first, so "err" can only have arrived through the assignment
    // operator.
    CPortvale assigned;
    assigned = session;
    EXPECT_STREQ("err", assigned.m_strLoginError);
    EXPECT_EQ(1, assigned.m_bAutoLogin);
}

TEST(Session, DllVersionFillsExactlyFourBytes)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD dwPage = system.dwPageSize;
    // Two neighbouring pages are taken: the first holds the buffer and the second becomes the
    // guard.
    BYTE* pPages = static_cast<BYTE*>(VirtualAlloc(NULL, dwPage * 2, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pPages);
    DWORD dwOld = 0;
    // Any byte written past the four faults on the guard page.
    ASSERT_TRUE(VirtualProtect(pPages + dwPage, dwPage, PAGE_NOACCESS, &dwOld));
    // The buffer is the last four bytes of the first page; with pages of 4096 bytes it starts at
    // offset 4092.
    char* pszBuffer = reinterpret_cast<char*>(pPages + dwPage - 4);
    // Filled with 'x' so that the terminator must come from GetDllVersion: the comparison below
    // covers '4', '.', '3' and the zero byte.
    memset(pszBuffer, 'x', 4);
    CPortvale session;
    session.GetDllVersion(pszBuffer);
    EXPECT_EQ(0, memcmp(pszBuffer, "4.3", 4));
    // MEM_RELEASE requires a size of 0 and the address VirtualAlloc returned; it frees both pages
    // together.
    VirtualFree(pPages, 0, MEM_RELEASE);
}

enum RightKind
{
    EXCHANGE,
    NEWS_SOURCE,
    FUNCTION,
    FIX_FORM
};

// One call and its outcome. n is narrowed to BYTE at the call, so it has to stay within 0 to 255.
// A refusal with pszBox NULL is a silent one, as for the exchanges.
struct RightCase
{
    RightKind kind;
    int n;
    int nExpected;
    const char* pszBox; // NULL: no box
};

class RightsTest : public ::testing::TestWithParam<RightCase>
{
};

// Sets the same rights for every case, makes the one call the case names, then checks the result
// and the message boxes. The exchange bits 0, 7, 8 and 63 lie at byte edges, where a wrong index
// or mask would show.
TEST_P(RightsTest, TestsTheBitAndShowsTheRefusal)
{
    const RightCase& c = GetParam();
    CPortvale session;
    for (int nBit : {0, 7, 8, 63})
        SetBit(session.m_ExchangeRight, nBit);
    for (int nBit : {0, 63})
        SetBit(session.m_NewsSourceRight, nBit);
    // This right is a plain number rather than a byte array: 0x05 is 1 + 4, so functions 0 and 2
    // pass while 1 and 3 are refused.
    session.m_FunctionRight = 0x05; // bits 0 and 2
    // Bit 111 is the top bit (0x80) of byte 13.
    SetBit(session.m_FixFormRight, 111);

    // The recorder has to be in place before the call, because a refusal opens its box inside the
    // tested method.
    CModalRecorder recorder;
    CModalAnswerScope answers(&recorder);
    // Neither 0 nor 1, so a kind the switch does not handle cannot pass by accident.
    int nResult = -1;
    switch (c.kind)
    {
    case EXCHANGE:
        nResult = session.IsValidExchange(BYTE(c.n));
        break;
    case NEWS_SOURCE:
        nResult = session.IsValidNewsSouce(BYTE(c.n));
        break;
    case FUNCTION:
        nResult = session.IsValidFunction(BYTE(c.n));
        break;
    case FIX_FORM:
        nResult = session.IsValidFixForm(BYTE(c.n));
        break;
    }
    EXPECT_EQ(c.nExpected, nResult);
    if (c.pszBox == NULL)
    {
        EXPECT_TRUE(recorder.m_boxes.empty());
    }
    else
    {
        // An assertion that stops the test, because the next lines index the first box.
        ASSERT_EQ(1u, recorder.m_boxes.size());
        EXPECT_STREQ(c.pszBox, recorder.m_boxes[0].m_strText);
        EXPECT_EQ(UINT(MB_OK | MB_ICONINFORMATION), recorder.m_boxes[0].m_nType);
    }
}

// These narrow literals are compared byte for byte with the recorded text, so the compiler's
// execution character set has to match the encoding of the library's messages.
const char* const NO_NEWS_SOURCE = "无此新闻来源权限";
const char* const NO_FUNCTION = "无此自定义公式权限";
const char* const NO_FIX_FORM = "无固定画面权限";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Session, RightsTest, ::testing::Values(
    RightCase{EXCHANGE, 0, 1, NULL},
    RightCase{EXCHANGE, 1, 0, NULL},
    RightCase{EXCHANGE, 7, 1, NULL},
    RightCase{EXCHANGE, 8, 1, NULL},
    RightCase{EXCHANGE, 9, 0, NULL},
    RightCase{EXCHANGE, 63, 1, NULL},
    RightCase{EXCHANGE, 64, 0, NULL},
    RightCase{EXCHANGE, 255, 0, NULL},
    RightCase{NEWS_SOURCE, 0, 1, NULL},
    RightCase{NEWS_SOURCE, 5, 0, NO_NEWS_SOURCE},
    RightCase{NEWS_SOURCE, 63, 1, NULL},
    RightCase{NEWS_SOURCE, 64, 0, NO_NEWS_SOURCE},
    RightCase{FUNCTION, 0, 1, NULL},
    RightCase{FUNCTION, 1, 0, NO_FUNCTION},
    RightCase{FUNCTION, 2, 1, NULL},
    RightCase{FUNCTION, 3, 0, NO_FUNCTION},
    RightCase{FUNCTION, 4, 0, NO_FUNCTION},
    RightCase{FUNCTION, 5, 0, NO_FUNCTION},
    RightCase{FUNCTION, 6, 0, NO_FUNCTION},
    RightCase{FUNCTION, 7, 0, NO_FUNCTION},
    RightCase{FUNCTION, 8, 0, NO_FUNCTION},
    RightCase{FIX_FORM, 0, 0, NO_FIX_FORM},
    RightCase{FIX_FORM, 111, 1, NULL},
    RightCase{FIX_FORM, 112, 0, NO_FIX_FORM}));
// clang-format on

TEST(Session, NewsRightShowsItsRefusal)
{
    CPortvale session;
    CModalRecorder recorder;
    CModalAnswerScope answers(&recorder);
    // The news right starts at 0, so the first call is refused and shows its box.
    EXPECT_EQ(0, session.HaveNewsRight());
    ASSERT_EQ(1u, recorder.m_boxes.size());
    EXPECT_STREQ("无新闻权限!", recorder.m_boxes[0].m_strText);
    // The answer for -1 is exactly 1: the method returns a flag, not the stored value.
    session.m_nNewsRight = -1;
    EXPECT_EQ(1, session.HaveNewsRight());
    // The count is still 1 because the granted call adds no box.
    EXPECT_EQ(1u, recorder.m_boxes.size());
}

TEST(Session, LanguageLibraryStringWinsOverTheLibrarys)
{
    CPortvale session;
    CModalRecorder recorder;
    CModalAnswerScope answers(&recorder);
    {
        // The language library stands in front of the resource chain only while this object lives.
        // The block ends it, so the same refusal after the block falls back to the library's own
        // text.
        ResourceModuleScope language(L"PortvaleTestLang.dll");
        ASSERT_NE(nullptr, language.Get());
        EXPECT_EQ(0, session.IsValidNewsSouce(5));
        // String 110 is not in the language library: the library's own.
        EXPECT_EQ(0, session.IsValidFunction(1));
    }
    EXPECT_EQ(0, session.IsValidNewsSouce(5));
    // One box per refusal, in call order: the language library's text, the library's own text for
    // the string the language library lacks, and the library's own again.
    ASSERT_EQ(3u, recorder.m_boxes.size());
    EXPECT_STREQ("语言库的新闻来源提示", recorder.m_boxes[0].m_strText);
    EXPECT_STREQ(NO_FUNCTION, recorder.m_boxes[1].m_strText);
    EXPECT_STREQ(NO_NEWS_SOURCE, recorder.m_boxes[2].m_strText);
}

// The expected results are derived from this machine's own address, so the test holds on any
// network. The session side is driven only through m_strServer.
TEST(Session, SameNetSectionComparesTheFirstThreeAddressBytes)
{
    // Must come before gethostname and getaddrinfo, which fail until Winsock has been started.
    SocketsScope sockets;
    char szHost[256] = "";
    ASSERT_EQ(0, gethostname(szHost, sizeof(szHost)));
    addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // Restricts the answer to IPv4; without it the cast to sockaddr_in below could read an IPv6
    // address.
    hints.ai_family = AF_INET;
    addrinfo* pResult = NULL;
    ASSERT_EQ(0, getaddrinfo(szHost, NULL, &hints, &pResult));
    // Copied by value, since the result list is freed on the next line.
    const in_addr own = reinterpret_cast<const sockaddr_in*>(pResult->ai_addr)->sin_addr;
    freeaddrinfo(pResult);
    // The address is kept in network order, so byte 0 is the first number of the dotted form.
    const BYTE* pOwn = reinterpret_cast<const BYTE*>(&own);
    char szOwn[32];
    sprintf(szOwn, "%u.%u.%u.%u", pOwn[0], pOwn[1], pOwn[2], pOwn[3]);
    char szNeighbour[32];
    // Flipping the lowest bit always gives a different number that still fits a byte: 20 becomes
    // 21, and 255 becomes 254. Here it changes the last byte, which the comparison ignores.
    sprintf(szNeighbour, "%u.%u.%u.%u", pOwn[0], pOwn[1], pOwn[2], unsigned(pOwn[3] ^ 0x01));
    char szOtherNet[32];
    // The same flip in the third byte, which does count, puts the address in another network.
    sprintf(szOtherNet, "%u.%u.%u.%u", pOwn[0], pOwn[1], unsigned(pOwn[2] ^ 0x01), pOwn[3]);

    CPortvale session;
    // The loopback row's expectation is worked out at run time: it is 1 only if the host's own
    // name resolves to an address beginning 127, 0, 0.
    struct
    {
        const char* pszServer;
        int nExpected;
    } cases[] = {
        {szHost, 1},
        {szOwn, 1},
        {szNeighbour, 1},
        {szOtherNet, 0},
        {"127.0.0.1", pOwn[0] == 127 && pOwn[1] == 0 && pOwn[2] == 0 ? 1 : 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszServer);
        session.m_strServer = c.pszServer;
        EXPECT_EQ(c.nExpected, session.IsSameNetSection());
    }
    // A label over 63 characters: the resolver refuses the name itself.
    session.m_strServer = (std::string(64, 'a') + ".example").c_str();
    EXPECT_EQ(0, session.IsSameNetSection());
}

TEST(Session, SameNetSectionWorksWithoutTheCallersSockets)
{
    CPortvale session;
    session.m_strServer = "127.0.0.1";
    char szHost[256] = "";
    {
        // Winsock is needed only to learn the host name. Its scope ends before IsSameNetSection is
        // called, so the method has to start the sockets for itself.
        SocketsScope sockets;
        ASSERT_EQ(0, gethostname(szHost, sizeof(szHost)));
    }
    session.m_strServer = szHost;
    EXPECT_EQ(1, session.IsSameNetSection());
}

TEST(Module, JoinsTheResourceChainAfterTheLanguageLibrary)
{
    // GetModuleHandleW finds only modules already loaded and adds no reference, so the handle must
    // not be freed.
    const HINSTANCE hPortvale = GetModuleHandleW(L"Portvale.dll");
    ASSERT_NE(nullptr, hPortvale);
    EXPECT_EQ(hPortvale, Gf_GetPortvaleInstance());

    ResourceModuleScope language(L"PortvaleTestLang.dll");
    ASSERT_NE(nullptr, language.Get());
    HINSTANCE chain[16] = {};
    const int nModules = AfxGetResourceChain(chain, 16);
    ASSERT_GE(nModules, 2);
    EXPECT_EQ(language.Get(), chain[0]);
    // -1 stands for not found. The program itself may be absent from the chain, so its place is
    // compared only when it was seen.
    int nPortvale = -1;
    int nProgram = -1;
    for (int i = 0; i < nModules; ++i)
    {
        if (chain[i] == hPortvale)
            nPortvale = i;
        if (chain[i] == GetModuleHandleW(NULL))
            nProgram = i;
    }
    // Greater than 0 rules out both a missing library (-1) and one standing in the language
    // library's place (0).
    EXPECT_GT(nPortvale, 0);
    if (nProgram >= 0)
    {
        EXPECT_LT(nPortvale, nProgram);
    }

    CString strText;
    // Loaded while the language library is in front, so the search has to go on past it to reach
    // these texts.
    ASSERT_TRUE(strText.LoadString(IDS_CONNECT_FAILED));
    EXPECT_STREQ("无法与服务器建立连接！", strText);
    ASSERT_TRUE(strText.LoadString(IDS_LOGIN_USERS_FULL));
    EXPECT_STREQ("可登录用户数已满！请稍后重试。", strText);
    EXPECT_FALSE(strText.LoadString(IDS_PORTVALE_RESERVED));
}

TEST(Module, AttachRefusesAModuleWithoutTheLibrarysResources)
{
    // Three refusals: no module at all, then two valid modules that lack the library's resources.
    // A valid handle alone is not enough.
    EXPECT_FALSE(Gf_AttachPortvaleModule(NULL));
    EXPECT_FALSE(Gf_AttachPortvaleModule(GetModuleHandleW(NULL)));
    ResourceModuleScope language(L"PortvaleTestLang.dll");
    EXPECT_FALSE(Gf_AttachPortvaleModule(language.Get()));
    // The library's own attach stands, and attaching it again is harmless.
    const HINSTANCE hPortvale = GetModuleHandleW(L"Portvale.dll");
    EXPECT_TRUE(Gf_AttachPortvaleModule(hPortvale));
    EXPECT_EQ(hPortvale, Gf_GetPortvaleInstance());
    // The lookup still succeeds, so the refused calls have not pushed the library out of the
    // chain.
    EXPECT_NE(nullptr, AfxFindStringResourceHandle(IDS_CONNECT_FAILED));
}

TEST(Module, RichEditControlsAreReadyAfterTheLoad)
{
    WNDCLASSEXW info;
    // GetClassInfoExW needs the structure's size set beforehand. Either rich edit class will do,
    // as different system libraries register them.
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetClassInfoExW(NULL, L"RichEdit20W", &info) || GetClassInfoExW(NULL, L"RICHEDIT50W", &info));
}

// Language libraries are searched first, so a string under one of these numbers would replace the
// library's own message.
TEST(Module, NoLanguageLibraryHidesTheLibrarysStrings)
{
    const UINT ids[] = {101, 102, 103, 108, 109, 110, 341, 342, 343, 344};
    for (const wchar_t* pszLibrary : {L"QuovexChinese.dll", L"QuovexTaiWan.dll", L"QuovexEnglish.dll"})
    {
        // Opened as a data file: the resources can be read, but no code of the library runs.
        HMODULE hLibrary = LoadLibraryExW(BesideProgram(pszLibrary).c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, hLibrary) << AfxWideToGbk(pszLibrary);
        for (UINT nId : ids)
        {
            wchar_t szText[64];
            // LoadStringW returns 0 when the module has no such string.
            EXPECT_EQ(0, LoadStringW(hLibrary, nId, szText, 64)) << AfxWideToGbk(pszLibrary) << " " << nId;
        }
        FreeLibrary(hLibrary);
    }
}
