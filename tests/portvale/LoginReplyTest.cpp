// The login reply's reader: every part within the total length, every count
// checked before anything is applied; malformed replies from the simulator
// leave the cache as it was.
#include "LoginTestSupport.h"

#include <string.h>

#include <algorithm>
#include <iterator>

using namespace portvaletest;

namespace
{
// A login reply made part by part, with counts that can be made wrong.
struct ReplyParts
{
    BYTE byCode = 8;
    std::vector<std::pair<BYTE, WORD>> entries = {{1, 2}, {3, 1}}; // exchange code, count
    // Each delta is added only to the count or length written in front of a part, while the part
    // itself keeps its true size. With the default entries, a delta of 1 here states 3 groups
    // ahead of 2 entries.
    int nGroupsDelta = 0;
    int nGoodsDelta = 0;
    WORD wTitles = 2;
    int nTitlesDelta = 0;
    WORD wExchanges = 1;
    int nExchangesDelta = 0;
    std::string strNotice = "notice";
    long nNoticeDelta = 0;
    int nTrailing = 2;
};

// Writes the code, the group and goods counts, 12-byte group entries, 38-byte goods, counted
// titles of 28 bytes, counted exchanges of 22, a 1108-byte block, the notice behind its length,
// the study name and spare bytes. The defaults give 1449 bytes, or 1459 with the header from
// Reply. The loops use the true counts, so a delta never changes how many records follow.
std::vector<BYTE> Payload(const ReplyParts& parts)
{
    std::vector<BYTE> out;
    auto u16 = [&](int v)
    {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    };
    auto u32 = [&](long v)
    {
        u16(int(v & 0xFFFF));
        u16(int((v >> 16) & 0xFFFF));
    };
    out.push_back(parts.byCode);
    int nGoods = 0;
    for (const auto& entry : parts.entries)
        nGoods += entry.second;
    u16(int(parts.entries.size()) + parts.nGroupsDelta);
    u16(nGoods + parts.nGoodsDelta);
    for (const auto& entry : parts.entries)
    {
        out.push_back(entry.first);
        out.push_back(0);
        u16(entry.second);
        out.insert(out.end(), 8, 0);
    }
    for (const auto& entry : parts.entries)
    {
        for (WORD i = 0; i < entry.second; ++i)
        {
            std::vector<BYTE> record(38, 0);
            record[0] = BYTE(100 + i);
            record[2] = 'G';
            record[33] = entry.first;
            out.insert(out.end(), record.begin(), record.end());
        }
    }
    u16(parts.wTitles + parts.nTitlesDelta);
    for (WORD i = 0; i < parts.wTitles; ++i)
    {
        std::vector<BYTE> record(28, 0);
        record[0] = BYTE(i + 1);
        record[1] = 'T';
        out.insert(out.end(), record.begin(), record.end());
    }
    u16(parts.wExchanges + parts.nExchangesDelta);
    for (WORD i = 0; i < parts.wExchanges; ++i)
    {
        std::vector<BYTE> record(22, 0);
        record[0] = BYTE(i + 1);
        record[1] = 'E';
        out.insert(out.end(), record.begin(), record.end());
    }
    std::vector<BYTE> info(1108, 0);
    memcpy(info.data(), "zhang", 5);
    info[52] = 0xFF;
    out.insert(out.end(), info.begin(), info.end());
    // The notice has a 32-bit length and no terminating zero. The study name starts right after
    // its last byte, so a wrong length moves the study name too.
    u32(long(parts.strNotice.size()) + parts.nNoticeDelta);
    out.insert(out.end(), parts.strNotice.begin(), parts.strNotice.end());
    std::vector<BYTE> study(104, 0);
    memcpy(study.data(), "study", 5);
    out.insert(out.end(), study.begin(), study.end());
    out.insert(out.end(), size_t(parts.nTrailing), 0);
    return out;
}

// Puts a 10-byte header in front. The total length at offset 4 counts the header as well, so a
// 3-byte payload gives 13.
std::vector<BYTE> Reply(const std::vector<BYTE>& payload)
{
    std::vector<BYTE> reply = {'i', 5, 0, 0, 0, 0, 0, 0, 0, 0};
    const DWORD dwTotal = DWORD(reply.size() + payload.size());
    memcpy(&reply[4], &dwTotal, 4);
    std::copy(payload.begin(), payload.end(), std::back_inserter(reply));
    return reply;
}

int Read(std::vector<BYTE> reply, LOGIN_REPLY_VIEW& view)
{
    return Gf_ReadLoginReply(reinterpret_cast<char*>(reply.data()), (unsigned long)reply.size(), view);
}

struct MalformedCase
{
    const char* pszName;
    ReplyParts parts;
};

// Each case starts from the good defaults and is changed in one respect, so a refusal points to
// that change. The reader test and the full login test both run through this list.
std::vector<MalformedCase> MalformedCases()
{
    std::vector<MalformedCase> cases;
    auto add = [&](const char* pszName, void (*change)(ReplyParts&))
    {
        ReplyParts parts;
        change(parts);
        cases.push_back(MalformedCase{pszName, parts});
    };
    // The third entry would fall on the first goods record, whose leading bytes read as code 100
    // and count 71 ('G').
    add("k one too large", [](ReplyParts& p) { p.nGroupsDelta = 1; });
    add("n one too large", [](ReplyParts& p) { p.nGoodsDelta = 1; });
    add("t one too large", [](ReplyParts& p) { p.nTitlesDelta = 1; });
    add("e one too large", [](ReplyParts& p) { p.nExchangesDelta = 1; });
    // After the length come 6 + 104 + 2 = 112 bytes. The stated 6 + 107 = 113 runs one byte past
    // them, even if the study name and the spare bytes are taken as notice.
    add("notice one too long", [](ReplyParts& p) { p.nNoticeDelta = 1 + 104 + 2; });
    // The length becomes 0x7FFFFFF6, still positive in 32 bits. Adding an offset of 10 or more to
    // it would pass the signed limit, so this case catches a bounds check that overflows.
    add("notice past the end", [](ReplyParts& p) { p.nNoticeDelta = 0x7FFFFFF0; });
    // Here and in the next case the counts agree with the records, so only the codes give a reason
    // to refuse.
    add("a code twice", [](ReplyParts& p) { p.entries = {{1, 1}, {1, 1}}; });
    add("a code of 64", [](ReplyParts& p) { p.entries = {{64, 1}}; });
    add("n not the sum",
        [](ReplyParts& p)
        {
            p.entries = {{1, 2}, {3, 1}};
            p.nGoodsDelta = -1;
        });
    return cases;
}
} // namespace

TEST(LoginReply, ReadsAGoodReplyWithBytesAfterTheStudyName)
{
    std::vector<BYTE> reply = Reply(Payload(ReplyParts()));
    LOGIN_REPLY_VIEW view;
    ASSERT_EQ(1, Read(reply, view));
    EXPECT_EQ(8, view.m_byResult);
    EXPECT_EQ(2, view.m_wGroups);
    EXPECT_EQ(3, view.m_wGoods);
    EXPECT_EQ(2, view.m_wTitles);
    EXPECT_EQ(1, view.m_wExchanges);
    EXPECT_EQ(6u, view.m_dwNoticeLength);
    ASSERT_NE(nullptr, view.m_pStudyName);
    EXPECT_STREQ("study", view.m_pStudyName);
    EXPECT_EQ(0, memcmp(view.m_pNotice, "notice", 6));
}

TEST(LoginReply, RefusesMalformedReplies)
{
    for (const MalformedCase& c : MalformedCases())
    {
        LOGIN_REPLY_VIEW view;
        EXPECT_EQ(0, Read(Reply(Payload(c.parts)), view)) << c.pszName;
    }
}

TEST(LoginReply, MoreThan64GroupsAreSkippedUnchecked)
{
    ReplyParts parts;
    // Code 1 is repeated 65 times, which a smaller reply may not do, as "a code twice" shows. With
    // counts of 0 no goods records follow, so the titles come right after the 65 entries and must
    // still be found.
    parts.entries.assign(65, std::make_pair(BYTE(1), WORD(0)));
    LOGIN_REPLY_VIEW view;
    ASSERT_EQ(1, Read(Reply(Payload(parts)), view));
    EXPECT_EQ(65, view.m_wGroups);
    EXPECT_EQ(2, view.m_wTitles);
}

TEST(LoginReply, OtherCodesNeedOnlyTheCode)
{
    for (BYTE byCode : {0, 1, 2, 3, 4, 5, 9})
    {
        // Three payload bytes cannot hold the counts and parts, so success shows that they are not
        // demanded for these codes.
        std::vector<BYTE> reply = Reply({byCode, 0, 0});
        LOGIN_REPLY_VIEW view;
        EXPECT_EQ(1, Read(reply, view));
        EXPECT_EQ(byCode, view.m_byResult);
    }
    LOGIN_REPLY_VIEW view;
    EXPECT_EQ(0, Read(Reply({}), view));
    std::vector<BYTE> wrongKind = Reply({8});
    wrongKind[1] = 6;
    EXPECT_EQ(0, Read(wrongKind, view));
    // A total length past the bytes received.
    std::vector<BYTE> longer = Reply(Payload(ReplyParts()));
    longer[4] = BYTE(longer[4] + 1);
    EXPECT_EQ(0, Read(longer, view));
}

// Places each cut so that its last byte touches a page that cannot be accessed. Reading even one
// byte too far then faults at once instead of passing unnoticed.
TEST(LoginReply, EveryCutEndsBeforeAGuardPage)
{
    const std::vector<BYTE> good = Reply(Payload(ReplyParts()));
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t nPage = system.dwPageSize;
    const size_t nPages = (good.size() + nPage - 1) / nPage;
    BYTE* pBase =
        static_cast<BYTE*>(VirtualAlloc(NULL, (nPages + 1) * nPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pBase);
    DWORD dwOld = 0;
    ASSERT_TRUE(VirtualProtect(pBase + nPages * nPage, nPage, PAGE_NOACCESS, &dwOld));
    BYTE* pEnd = pBase + nPages * nPage;
    for (size_t nCut = 0; nCut <= good.size(); ++nCut)
    {
        BYTE* p = pEnd - nCut;
        memcpy(p, good.data(), nCut);
        // The total length says the cut, as a reply of that length would.
        if (nCut >= 8)
        {
            const DWORD dwTotal = DWORD(nCut);
            memcpy(p + 4, &dwTotal, 4);
        }
        LOGIN_REPLY_VIEW view;
        // The last two bytes are the spare ones after the study name, so of the 1459 bytes the
        // cuts at 1457, 1458 and 1459 are accepted and the shorter ones refused.
        const int nExpected = nCut >= good.size() - 2 ? 1 : 0;
        ASSERT_EQ(nExpected, Gf_ReadLoginReply(reinterpret_cast<char*>(p), (unsigned long)nCut, view)) << nCut;
    }
    VirtualFree(pBase, 0, MEM_RELEASE);
}

TEST_F(LoginSimTest, MalformedRepliesChangeNothing)
{
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    const std::vector<BYTE> before = NetFileBytes();
    ASSERT_FALSE(before.empty());
    const WORD wGoods = GpNetFileMgr->GetAllGoodsNum();
    const WORD wTitles = GpNetFileMgr->GetTitleNum();
    for (const MalformedCase& c : MalformedCases())
    {
        SCOPED_TRACE(c.pszName);
        const std::vector<BYTE> payload = Payload(c.parts);
        Control("on i 5 times=1 body " + outsidetest::Hex(payload.data(), payload.size()));
        m_windows.m_messagesShown.clear();
        m_pSession->SetAutoLoginSuccess(1);
        // No dialog answer is queued, so the dialog that follows the failed attempt counts as
        // cancelled and the call returns 0.
        EXPECT_EQ(0, Login(nMode));
        EXPECT_EQ(0, m_pSession->GetConnectStatus());
        EXPECT_EQ(before, NetFileBytes());
        EXPECT_EQ(wGoods, GpNetFileMgr->GetAllGoodsNum());
        EXPECT_EQ(wTitles, GpNetFileMgr->GetTitleNum());
        // The automatic attempt failed: the dialog shows why.
        ASSERT_EQ(1u, m_windows.m_messagesShown.size());
        EXPECT_EQ("登陆失败!", m_windows.m_messagesShown[0]);
        // Every payload in the list carries this study name, so finding it in the user's settings
        // would mean that part of a refused reply was applied.
        EXPECT_STRNE("study", ReadUser("SelfDefInfo", "SelfDefStudyName"));
    }
}

TEST_F(LoginSimTest, TooManyGroupsKeepTheCachedGoodsAndApplyTheRest)
{
    EnableAutoLogin();
    int nMode = -1;
    ASSERT_EQ(1, Login(nMode)) << m_sim.Log();
    const std::string strGoods = outsidetest::Hex(GpNetFileMgr->GetAllGoods(), GpNetFileMgr->GetAllGoodsNum() * 38u);
    ReplyParts parts;
    parts.entries.assign(65, std::make_pair(BYTE(1), WORD(0)));
    parts.wTitles = 1;
    // With no exchanges in the reply, the table cached by the first login is expected to stay, as
    // the comparison with the simulator's table checks.
    parts.wExchanges = 0;
    const std::vector<BYTE> payload = Payload(parts);
    Control("on i 5 times=1 body " + outsidetest::Hex(payload.data(), payload.size()));
    m_pSession->SetAutoLoginSuccess(1);
    ASSERT_EQ(1, Login(nMode));
    // A second manager loads the files again, so the checks see what was saved and not what the
    // live manager holds in memory.
    CNetFileMgr cache;
    cache.SetPath(m_szUserDir, m_szUserIni);
    ASSERT_EQ(1, cache.Load());
    EXPECT_EQ(strGoods, outsidetest::Hex(cache.GetAllGoods(), cache.GetAllGoodsNum() * 38u));
    EXPECT_EQ(1, cache.GetTitleNum());
    EXPECT_EQ('T', reinterpret_cast<const BYTE*>(cache.GetTitle())[1]);
    EXPECT_EQ(SimTable("exchanges"), HexOf(cache.GetExchange(), cache.GetExchangeNum() * 22u));
    EXPECT_STREQ("study", ReadUser("SelfDefInfo", "SelfDefStudyName"));
}
