// The user administration's lists: the user list (request 'i'/16 and the
// change request 'i'/17) and the server key list ('i'/15), against the
// information-server simulator and on replies placed before a guard page.
#include "ClientLimit.h"
#include "GuardPage.h"
#include "ModalAnswerer.h"
#include "NetRequestManager.h"
#include "OutsideTestSupport.h"
#include "ServerKeyList.h"
#include "SimRequests.h"
#include "UserList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace outsidetest;

namespace
{
// Strips the leading "OK " from a simulator answer. Anything else comes back in angle brackets,
// even a bare "OK" with nothing after it, so a refused command cannot pass for the expected value.
std::string Answer(const std::string& strAnswer)
{
    return strAnswer.compare(0, 3, "OK ") == 0 ? strAnswer.substr(3) : std::string("<") + strAnswer + ">";
}

// The name is cut to one byte less than its field and copied without its zero, so the terminator
// has to come from what the constructor left there.
CClientInfo MakeUser(const char* pszName, BYTE byLevel = 0)
{
    CClientInfo info;
    memcpy(info.m_szUserName, pszName, std::min(strlen(pszName), sizeof(info.m_szUserName) - 1));
    strcpy(info.m_szPassword, "pw");
    info.m_ExchangeRight[0] = 0x05;
    info.m_dwUserLevel = byLevel;
    return info;
}

// Appends the value low byte first: 777 is 0x309 and becomes 09 03 00 00. The cast to DWORD keeps
// the shifts unsigned for negative values too.
void PutInt(std::vector<BYTE>& bytes, INT32 n)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(BYTE(DWORD(n) >> (8 * i)));
}

// A reply as the server sends it: the 10-byte head with kind, sub-kind and
// total length, the payload, and nTrailer bytes after it.
std::vector<BYTE> Reply(BYTE byKind, BYTE bySub, const std::vector<BYTE>& payload, size_t nTrailer = 2)
{
    // The length stored at offset 4 counts head, payload and trailer together, so an empty payload
    // with the default trailer gives 12. The remaining head bytes stay zero.
    std::vector<BYTE> reply(10 + payload.size() + nTrailer, 0);
    reply[0] = byKind;
    reply[1] = bySub;
    if (!payload.empty())
        memcpy(&reply[10], payload.data(), payload.size());
    const DWORD dwLength = DWORD(reply.size());
    memcpy(&reply[4], &dwLength, sizeof(dwLength));
    return reply;
}

// Entries of a user table and the value after them.
std::vector<BYTE> UserTable(const std::vector<CClientInfo>& users, INT32 nMaxUsers)
{
    std::vector<BYTE> payload;
    for (size_t i = 0; i < users.size(); i++)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(&users[i]);
        payload.insert(payload.end(), p, p + CLIENT_INFO_SIZE);
        // The logged-in flag follows each record as four bytes and alternates 0, 1, 0, 1 with the
        // position. With no users the payload is just the maximum.
        PutInt(payload, INT32(i % 2));
    }
    PutInt(payload, nMaxUsers);
    return payload;
}

// Copies the bytes because an offset inside a reply need not be aligned for an INT32. The caller
// must keep nOffset + 4 within the vector; nothing is checked here.
INT32 ValueAt(const std::vector<BYTE>& bytes, size_t nOffset)
{
    INT32 n = 0;
    memcpy(&n, bytes.data() + nOffset, sizeof(n));
    return n;
}

// Walks the chain itself and never asks GetCount, so a test that checks both notices when the
// counter and the chain disagree.
std::vector<std::string> Names(const CUserList& list)
{
    std::vector<std::string> names;
    for (CUserNode* p = list.GetHead(); p != NULL; p = p->m_pNext)
        names.push_back(p->m_ClientInfo.m_szUserName);
    return names;
}

// Gives each test a simulator with three known users and a request manager connected to it.
// Message boxes are recorded instead of shown. m_scope takes the address of m_boxes, so it must
// stay declared after it: it is then built later and destroyed first.
class AdminListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shelltest::StartSimRequests(m_sim, m_requests, "--user alice:pa --user bob:pb --user carol:pc",
                                    "C:\\Quovex\\CFG\\admin\\");
    }
    void TearDown() override { shelltest::StopSimRequests(); }
    // An answer that is not "OK " plus a number starts with "<", which atol turns into 0. Tests
    // that care about requests sent compare against a count taken earlier.
    long Count(const char* pszKindSub)
    {
        return atol(Answer(m_sim.Control(std::string("count ") + pszKindSub)).c_str());
    }

    InfoSimulator m_sim;
    CNetRequestManager m_requests;
    CModalRecorder m_boxes;
    CModalAnswerScope m_scope{&m_boxes};
};

// A list whose request buffer cannot be had.
class CStarvedUserList : public CUserList
{
protected:
    void* AllocRequest(unsigned long) override { return NULL; }
};
} // namespace

TEST_F(AdminListsTest, LoadsTheTableInServerOrderWithFlagsAndMaximum)
{
    // Both settings have to reach the simulator before LoadUsers, because the flags and the
    // maximum are part of the table it sends.
    ASSERT_EQ("OK", m_sim.Control("login logged-in bob 1"));
    ASSERT_EQ("OK", m_sim.Control("login max-users 321"));
    CUserList list;
    ASSERT_EQ(1, list.LoadUsers());
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ((std::vector<std::string>{"alice", "bob", "carol"}), Names(list));
    EXPECT_EQ(321, list.GetMaxUsers());
    EXPECT_EQ(0, list.FindUser("alice")->m_nLoggedIn);
    EXPECT_NE(0, list.FindUser("BOB")->m_nLoggedIn);
    // The records byte for byte as the server holds them.
    const std::vector<BYTE> record = FromHex(Answer(m_sim.Control("login user-record carol")));
    ASSERT_EQ(size_t(CLIENT_INFO_SIZE), record.size());
    // Compares the whole record and not just the strings, so bytes behind a name's zero and the
    // rights arrays count as well.
    EXPECT_EQ(0, memcmp(&list.FindUser("carol")->m_ClientInfo, record.data(), CLIENT_INFO_SIZE));
    // 'i' is 105 or 0x69, and sub-kind 16 is 0x10, hence the hex digits 6910 at the start of the
    // request.
    EXPECT_EQ(std::string("6910"), Answer(m_sim.Control("last 105 16")).substr(0, 4));

    // A second load replaces the chain instead of adding to it.
    ASSERT_EQ(1, list.LoadUsers());
    EXPECT_EQ(3, list.GetCount());
    EXPECT_EQ(3u, Names(list).size());
}

TEST_F(AdminListsTest, ADuplicateStopsTheLoadAndTheValueComesFromAfterTheLastEntry)
{
    // "ANN" equals "Ann" apart from case, so the load ends at the third entry and "Cid" is not
    // added either. The maximum is still taken from behind the fourth entry, which gives 777.
    const std::vector<CClientInfo> users = {MakeUser("Ann"), MakeUser("Ben"), MakeUser("ANN"), MakeUser("Cid")};
    const std::vector<BYTE> payload = UserTable(users, 777);
    // The final "0000" is the two-byte trailer that Reply would add; the body given here starts
    // after the reply's head.
    ASSERT_EQ("OK", m_sim.Control("on i 16 body " + Hex(payload.data(), payload.size()) + "0000"));
    CUserList list;
    ASSERT_EQ(1, list.LoadUsers());
    EXPECT_EQ(2, list.GetCount());
    EXPECT_EQ((std::vector<std::string>{"Ann", "Ben"}), Names(list));
    EXPECT_EQ(777, list.GetMaxUsers());
}

TEST_F(AdminListsTest, AFailedRequestLeavesTheChainAsItWas)
{
    CUserList list;
    // The local user makes an untouched chain distinguishable from one that was emptied before the
    // request failed.
    ASSERT_EQ(1, list.AddUser(MakeUser("keep")));
    ASSERT_EQ("OK", m_sim.Control("on i 16 lost"));
    EXPECT_EQ(0, list.LoadUsers());
    EXPECT_EQ((std::vector<std::string>{"keep"}), Names(list));
    EXPECT_EQ(1, list.GetCount());
}

TEST(UserListTest, AddFindReplaceDeleteByNameWithoutRegardToCase)
{
    CUserList list;
    EXPECT_EQ(1, list.AddUser(MakeUser("Zhang")));
    EXPECT_EQ(1, list.AddUser(MakeUser("li")));
    EXPECT_EQ(0, list.AddUser(MakeUser("ZHANG"))); // differs only in case
    EXPECT_EQ(2, list.GetCount());
    // The first user added is still the head after the second, so new nodes go to the end of the
    // chain.
    EXPECT_EQ(list.GetHead(), list.FindUser("zhang"));
    EXPECT_EQ(nullptr, list.FindUser("wang"));

    // The record is found by name without regard to case and then replaced whole, spelling
    // included. That is why the list names this user "LI" at the end.
    CClientInfo edited = MakeUser("LI", 2);
    EXPECT_EQ(1, list.ReplaceUser(edited));
    EXPECT_EQ(2, list.FindUser("li")->m_ClientInfo.GetUserLevel());
    // An unknown name gives -1 here, while DeleteUser reports it as 0.
    EXPECT_EQ(-1, list.UpdateUser(MakeUser("wang")));

    EXPECT_EQ(0, list.DeleteUser("wang"));
    EXPECT_EQ(2, list.GetCount());
    EXPECT_EQ(1, list.DeleteUser("ZHANG"));
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ((std::vector<std::string>{"LI"}), Names(list));
    list.FreeAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.GetHead());
}

TEST(UserListTest, NamesCompareWithinTheirFieldAndDoubleByteCharactersExactly)
{
    struct Case
    {
        const char* pszA;
        const char* pszB;
        BOOL bSame;
    };
    // 31 bytes of a name count; letters after them do not.
    const std::string strLong(31, 'x');
    const Case cases[] = {
        {"abc", "ABC", TRUE},
        {"abc", "abcd", FALSE},
        {"", "", TRUE},
        // GBK characters whose trail bytes are letters of different case: 0x81 0x41 and 0x81 0x61.
        {"\x81\x41", "\x81\x61", FALSE},
        {"\x81\x41z", "\x81\x41Z", TRUE},
        {"张三", "张三", TRUE},
        {"张三", "张四", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bSame, CUserList::IsSameName(c.pszA, c.pszB)) << c.pszA << " / " << c.pszB;
    // The buffers hold 31 equal letters, then 'A' against 'B' at index 31, then zeros. Those two
    // differ by more than case, so equality shows that the comparison ends after 31 bytes.
    char szA[40] = {0};
    char szB[40] = {0};
    memcpy(szA, strLong.data(), 31);
    memcpy(szB, strLong.data(), 31);
    szA[31] = 'A';
    szB[31] = 'B';
    EXPECT_TRUE(CUserList::IsSameName(szA, szB));
}

TEST(UserListTest, AddingStopsAtTheUserLimitOfTheClientLimits)
{
    CClientLimit limit;
    EXPECT_EQ(1000, limit.GetUserLimit());
    // AddUser finds the limit through this global pointer. It points to a local object, so it has
    // to be cleared before that object goes out of scope.
    GpClientLimit = &limit;
    CUserList list;
    char szName[32];
    for (int i = 0; i < 1000; i++)
    {
        // The names run from u0000 to u0999 and are all different; a repeated one would be refused
        // as a duplicate with 0 before the limit was reached.
        sprintf(szName, "u%04d", i);
        ASSERT_EQ(1, list.AddUser(MakeUser(szName)));
    }
    // A full list answers -2, which keeps it apart from the 0 for a duplicate, and the count does
    // not move.
    EXPECT_EQ(-2, list.AddUser(MakeUser("one-more")));
    EXPECT_EQ(1000, list.GetCount());
    GpClientLimit = NULL;
    // Without the counters there is no limit.
    EXPECT_EQ(1, list.AddUser(MakeUser("one-more")));
    EXPECT_EQ(1001, list.GetCount());
}

TEST(ClientLimitTest, CountersStartFullAndMoveWithinTheirRange)
{
    CClientLimit limit;
    struct Case
    {
        int nKind;
        int nLast;
    };
    // The second number is the last valid index, not the size: 63 means indexes 0 to 63. One index
    // further and -1 must read as no counter at all, with a maximum of 0 and nothing to grant.
    const Case cases[] = {{CLIENT_LIMIT_EXCHANGE, 63},
                          {CLIENT_LIMIT_FIX_FORM, 112},
                          {CLIENT_LIMIT_NEWS_SOURCE, 63},
                          {CLIENT_LIMIT_FUNCTION, 7}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(255, limit.GetMax(c.nKind, 0));
        EXPECT_EQ(255, limit.GetRemaining(c.nKind, c.nLast));
        EXPECT_TRUE(limit.CanGrant(c.nKind, c.nLast));
        EXPECT_EQ(0, limit.GetMax(c.nKind, c.nLast + 1)) << c.nKind;
        EXPECT_FALSE(limit.CanGrant(c.nKind, -1));
        EXPECT_FALSE(limit.Increase(c.nKind, 0)); // already at the maximum
        // Takes one and gives it back, 255 to 254 to 255, so the counter is full again afterwards.
        EXPECT_TRUE(limit.Decrease(c.nKind, c.nLast));
        EXPECT_EQ(254, limit.GetRemaining(c.nKind, c.nLast));
        EXPECT_TRUE(limit.Increase(c.nKind, c.nLast));
        EXPECT_EQ(255, limit.GetRemaining(c.nKind, c.nLast));
    }
    // Index 2 was not touched by the cases above, so it starts at 255. Exactly 255 decreases bring
    // it to 0, and the next one is refused instead of wrapping round.
    for (int i = 0; i < 255; i++)
        ASSERT_TRUE(limit.Decrease(CLIENT_LIMIT_FUNCTION, 2));
    EXPECT_FALSE(limit.Decrease(CLIENT_LIMIT_FUNCTION, 2));
    EXPECT_EQ(0, limit.GetRemaining(CLIENT_LIMIT_FUNCTION, 2));
}

TEST_F(AdminListsTest, ChangesLeaveAsTheServerReceivesThemAndALaterLoginSeesThem)
{
    CUserList list;
    ASSERT_EQ(1, list.LoadUsers());
    // Kind 1: a new user's whole record.
    CClientInfo dave = MakeUser("dave", 1);
    strcpy(dave.m_szPassword, "pd");
    dave.m_NewsSourceRight[0] = 0x22;
    // An edit is sent from the record held in the list, so the user must be added before
    // SendChange can find it.
    ASSERT_EQ(1, list.AddUser(dave));
    ASSERT_EQ(1, list.SendChange(USER_CHANGE_EDIT, "dave"));
    // 0x69 0x11 is 'i'/17. The record follows at once, with no kind byte or length between, and
    // the comparison also proves that nothing comes after it.
    EXPECT_EQ("6911" + Hex(&dave, CLIENT_INFO_SIZE), Answer(m_sim.Control("last 105 17")));
    ASSERT_EQ(1u, m_boxes.m_boxes.size());
    EXPECT_STREQ("用户权限修改成功！", m_boxes.m_boxes[0].m_strText);
    // The login side hands the edited record to the next login of that user.
    EXPECT_EQ(Hex(&dave, CLIENT_INFO_SIZE), Answer(m_sim.Control("login client dave")));

    // Kind 2: the name and its zero.
    ASSERT_EQ(1, list.DeleteUser("bob"));
    ASSERT_EQ(1, list.SendChange(USER_CHANGE_DELETE, "bob"));
    EXPECT_EQ("6911" + Hex("bob", 4), Answer(m_sim.Control("last 105 17")));
    EXPECT_EQ("3 alice,carol,dave", Answer(m_sim.Control("login users")));

    // A fresh list holds nothing from the edits above, so what it shows comes from the server
    // alone. The new user stands last in the server's order.
    CUserList again;
    ASSERT_EQ(1, again.LoadUsers());
    EXPECT_EQ((std::vector<std::string>{"alice", "carol", "dave"}), Names(again));
    EXPECT_TRUE(dave == again.FindUser("dave")->m_ClientInfo);
}

TEST_F(AdminListsTest, RefusedUnsendableAndUnlistedChanges)
{
    CUserList list;
    ASSERT_EQ(1, list.LoadUsers());
    // The server knows no such user: the change is refused.
    EXPECT_EQ(1, list.SendChange(USER_CHANGE_DELETE, "nobody"));
    ASSERT_EQ(1u, m_boxes.m_boxes.size());
    EXPECT_STREQ("修改不成功，请重试！", m_boxes.m_boxes[0].m_strText);

    // Kind 1 takes the record of the user named exactly so: none, nothing sent.
    const long nSent = Count("105 17");
    // FindUser would accept "ALICE", but SendChange compares the name exactly for an edit. The
    // unchanged request count shows that it stops before sending.
    EXPECT_EQ(0, list.SendChange(USER_CHANGE_EDIT, "ALICE"));
    EXPECT_EQ(0, list.SendChange(USER_CHANGE_EDIT, "zed"));
    EXPECT_EQ(nSent, Count("105 17"));
    EXPECT_EQ(1u, m_boxes.m_boxes.size());

    // A failed send shows nothing.
    ASSERT_EQ("OK", m_sim.Control("on i 17 lost"));
    EXPECT_EQ(0, list.SendChange(USER_CHANGE_EDIT, "alice"));
    EXPECT_EQ(1u, m_boxes.m_boxes.size());

    // No request buffer: the message, and 0.
    CStarvedUserList starved;
    ASSERT_EQ(1, starved.AddUser(MakeUser("alice")));
    EXPECT_EQ(0, starved.SendChange(USER_CHANGE_EDIT, "alice"));
    ASSERT_EQ(2u, m_boxes.m_boxes.size());
    EXPECT_STREQ("内存分配失败!", m_boxes.m_boxes[1].m_strText);
    // Only the edit whose answer was lost adds to the count. The two unlisted names and the list
    // without a buffer ended before anything was sent.
    EXPECT_EQ(nSent + 1, Count("105 17"));
}

TEST(UserListReplyTest, MalformedRepliesChangeNothingAndNothingIsReadPastTheReply)
{
    const std::vector<CClientInfo> users = {MakeUser("one"), MakeUser("two")};
    const std::vector<BYTE> good = Reply('i', 16, UserTable(users, 50));
    // Shortening the vector leaves the length field in the head as it was, so it claims more than
    // is there. The reader has to go by the size passed to it.
    std::vector<BYTE> cut = good;
    cut.resize(10 + CLIENT_INFO_SIZE + 4 + 600); // the second entry cut short
    std::vector<BYTE> noValue = Reply('i', 16, UserTable(users, 50));
    noValue.resize(10 + 2 * USER_LIST_ENTRY_SIZE + 3); // the value's four bytes are not there
    struct Case
    {
        const char* pszName;
        std::vector<BYTE> reply;
        int nResult;
        std::vector<std::string> names;
        int nMaxUsers;
    };
    const std::vector<std::string> kept = {"old"};
    // A result of 0 must leave the seeded user "old" and the maximum 9 alone, while 1 replaces the
    // list. In the cut entry the value is read right after the last whole entry, where the second
    // record begins. With the value missing, three bytes remain instead of four and 9 stays.
    const Case cases[] = {
        {"other kind", Reply('i', 15, UserTable(users, 50)), 0, kept, 9},
        {"other sub-kind", Reply('e', 16, UserTable(users, 50)), 0, kept, 9},
        {"11 bytes", std::vector<BYTE>(good.begin(), good.begin() + 11), 0, kept, 9},
        {"empty table", Reply('i', 16, std::vector<BYTE>{0x20, 0, 0, 0}), 1, {}, 32},
        {"cut entry", cut, 1, {"one"}, ValueAt(cut, 10 + USER_LIST_ENTRY_SIZE)},
        {"value missing", noValue, 1, {"one", "two"}, 9},
        {"whole", good, 1, {"one", "two"}, 50},
    };
    CGuardedBuffer guard(8192);
    ASSERT_TRUE(guard.IsGuarded());
    for (const Case& c : cases)
    {
        CUserList list;
        // A list with one user and a known value.
        const std::vector<BYTE> seed = Reply('i', 16, UserTable({MakeUser("old")}, 9));
        ASSERT_EQ(1, list.ReadUserTable(reinterpret_cast<const char*>(seed.data()), seed.size()));
        // The copy ends where the guard page starts, so reading even one byte too many faults at
        // once instead of passing unnoticed.
        const BYTE* p = guard.Place(c.reply.data(), c.reply.size());
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(c.nResult, list.ReadUserTable(reinterpret_cast<const char*>(p), c.reply.size())) << c.pszName;
        EXPECT_EQ(c.names, Names(list)) << c.pszName;
        EXPECT_EQ(int(c.names.size()), list.GetCount()) << c.pszName;
        EXPECT_EQ(c.nMaxUsers, list.GetMaxUsers()) << c.pszName;
    }
}

TEST_F(AdminListsTest, KeyRepliesOf12And100And114Bytes)
{
    struct Case
    {
        const char* pszName;
        std::string strPayload; // the reply after its head, trailer included
        int nCount;
    };
    // A key record is 51 bytes, one for the key and 50 for the name. The four bytes copied are two
    // double-byte characters, and the rest stays zero as terminator.
    std::string strRecord1(51, '\0');
    strRecord1[0] = 7;
    memcpy(&strRecord1[1], "快讯", 4);
    std::string strRecord2(51, '\0');
    strRecord2[0] = 9;
    memcpy(&strRecord2[1], "公告", 4);
    // The number of records follows from the size. 12 bytes leave 2 after the head, so none. 100
    // leave 90, one record and 39 bytes that are too few for another. 114 leave 104, two records
    // and the 2-byte trailer.
    const Case cases[] = {
        {"12 bytes", std::string(2, '\0'), 0},
        {"100 bytes", strRecord1 + std::string(100 - 10 - 51, '\0'), 1},
        {"114 bytes", strRecord1 + strRecord2 + std::string(2, '\0'), 2},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ("OK", m_sim.Control("on i 15 times=1 body " + Hex(c.strPayload.data(), c.strPayload.size())));
        CServerKeyList keys;
        ASSERT_TRUE(keys.Load()) << c.pszName;
        EXPECT_EQ(c.nCount, keys.GetCount()) << c.pszName;
        char szName[SERVER_KEY_NAME_SIZE];
        // Key 7 is in the first record, so it is found whenever there is one. szName is not
        // initialised, so the empty string expected otherwise must be written by GetName itself.
        EXPECT_EQ(c.nCount >= 1, keys.GetName(7, szName) != FALSE) << c.pszName;
        EXPECT_STREQ(c.nCount >= 1 ? "快讯" : "", szName);
        keys.Clear();
        EXPECT_EQ(nullptr, keys.GetArray());
    }
    // The request: kind, sub-kind and a zero.
    EXPECT_EQ("690F00", Answer(m_sim.Control("last 105 15")));
}

TEST_F(AdminListsTest, KeysFromTheServerAndTheFirstOfTwoEqualKeys)
{
    // Removes the sources the simulator already has, so that the count of 3 below is exact.
    ASSERT_EQ("OK", m_sim.Control("login news-clear"));
    ASSERT_EQ("OK", m_sim.Control("login news-source 3 财经"));
    ASSERT_EQ("OK", m_sim.Control("login news-source 4 期货"));
    ASSERT_EQ("OK", m_sim.Control("login news-source 3 重复"));
    CServerKeyList keys;
    ASSERT_TRUE(keys.Load());
    // Both records with key 3 are kept in the list. A lookup stops at the first, so the name added
    // last under that key is never returned.
    ASSERT_EQ(3, keys.GetCount());
    char szName[SERVER_KEY_NAME_SIZE];
    ASSERT_TRUE(keys.GetNewsSourceName(3, szName));
    EXPECT_STREQ("财经", szName);
    ASSERT_TRUE(keys.GetName(4, szName));
    EXPECT_STREQ("期货", szName);
    EXPECT_FALSE(keys.GetName(5, szName));
    EXPECT_STREQ("", szName);
    EXPECT_EQ(4, keys.GetAt(1)->m_byKey);
    // Positions start at 0, so 3 is one past the last of three entries and yields null.
    EXPECT_EQ(nullptr, keys.GetAt(3));
}

TEST_F(AdminListsTest, AFailedKeyRequestLeavesAnEmptyListThatClears)
{
    ASSERT_EQ("OK", m_sim.Control("on i 15 lost"));
    CServerKeyList keys;
    EXPECT_FALSE(keys.Load());
    // A failed load still leaves an allocated array with no entries; Clear is what turns it into
    // null.
    ASSERT_NE(nullptr, keys.GetArray());
    EXPECT_EQ(0, keys.GetCount());
    keys.Clear();
    EXPECT_EQ(nullptr, keys.GetArray());
    // Clearing twice has to be harmless, since the array is already gone here.
    keys.Clear();
}

TEST(ServerKeyReplyTest, MalformedRepliesAddNothingAndNamesStayWithinTheirField)
{
    CServerKeyRecord full;
    full.m_byKey = 1;
    // 50 bytes without a zero, a double-byte character across bytes 48 and 49.
    memset(full.m_szName, 'a', sizeof(full.m_szName));
    full.m_szName[48] = char(0xB0);
    full.m_szName[49] = char(0xA1);
    std::vector<BYTE> payload(reinterpret_cast<BYTE*>(&full), reinterpret_cast<BYTE*>(&full) + 51);
    struct Case
    {
        const char* pszName;
        std::vector<BYTE> reply;
        BOOL bResult;
        int nCount;
    };
    const std::vector<BYTE> good = Reply('i', 15, payload);
    // The whole reply is 10 + 51 + 2 = 63 bytes. Cutting 3 leaves 50 after the head, one short of
    // a record: the reply is accepted but adds nothing. A wrong kind or too short a reply is
    // refused outright.
    const Case cases[] = {
        {"other kind", Reply('i', 16, payload), FALSE, 0},
        {"11 bytes", std::vector<BYTE>(good.begin(), good.begin() + 11), FALSE, 0},
        {"cut record", std::vector<BYTE>(good.begin(), good.end() - 3), TRUE, 0},
        {"whole", good, TRUE, 1},
    };
    CGuardedBuffer guard(4096);
    ASSERT_TRUE(guard.IsGuarded());
    for (const Case& c : cases)
    {
        CServerKeyList keys;
        EXPECT_FALSE(keys.Load()); // no request manager: created and empty
        const BYTE* p = guard.Place(c.reply.data(), c.reply.size());
        EXPECT_EQ(c.bResult, keys.ReadKeyReply(reinterpret_cast<const char*>(p), c.reply.size())) << c.pszName;
        EXPECT_EQ(c.nCount, keys.GetCount()) << c.pszName;
    }
    CServerKeyList keys;
    // Called for the array it creates, not for its result, which is FALSE without a request
    // manager.
    keys.Load();
    ASSERT_TRUE(keys.ReadKeyReply(reinterpret_cast<const char*>(good.data()), good.size()));
    // Eight spare bytes filled with 'z' make a terminator written too late visible, because strlen
    // would then run past the field.
    char szName[SERVER_KEY_NAME_SIZE + 8];
    memset(szName, 'z', sizeof(szName));
    ASSERT_TRUE(keys.GetName(1, szName));
    EXPECT_EQ(48u, strlen(szName)); // the cut character left out, the zero within 50 bytes
}
