// The news requests against the information simulator: the request bytes, the
// reply checks, the day list, the sources, and the request blocks given back.
#include "NewsSimSupport.h"

#include "GuardPage.h"
#include "Mutation.h"

#include <string.h>

using namespace newstest;

namespace
{
// Drives the news manager's requests against a simulator and checks both directions: the bytes the
// simulator received and what the manager makes of good, damaged or lost replies. A test usually
// plants a rule for one sub-kind, calls the manager and then compares the result, the destination
// bytes or the simulator's request count. Rules planted by the helpers answer one request, after
// which the simulator's own data is served again. The reply check and the day list parser are also
// called directly on bytes placed before a guard page. Replies to mode 2 requests arrive later
// through the window, so tests that send one successfully pump messages until the result waits
// there.
class NewsProtocolTest : public NewsSimFixture
{
protected:
    // A rule answering the next request of the sub-kind with a body (head made by the simulator: total = 10 + body).
    void Body(int nSub, const std::string& strHex)
    {
        ASSERT_EQ("OK", m_sim.Control("on f " + std::to_string(nSub) + " times=1 body " + strHex));
    }
    // Unlike Body, the caller supplies the whole reply with its head, so the kind, the sub-kind
    // and the total can be wrong.
    void Reply(int nSub, const std::vector<BYTE>& reply)
    {
        ASSERT_EQ("OK", m_sim.Control("on f " + std::to_string(nSub) + " times=1 reply " + HexOf(reply)));
    }
    // Sends a two-byte request in mode 1. The destination is filled with 0xCC first, so a test can
    // tell whether anything was copied into it.
    int Send(BYTE bySub, int nDestination, std::vector<BYTE>& destination)
    {
        BYTE request[2] = {'f', bySub};
        destination.assign(nDestination, 0xCC);
        return Manager().SendNewsRequest(m_window.Wnd(), request, 2, destination.data(), nDestination, bySub, 1);
    }
};

TEST_F(NewsProtocolTest, GoldenRequests)
{
    std::vector<BYTE> output(0x23000);
    NewsQueryRecord query = Query("", "", "", D1, D2);
    EXPECT_GT(Manager().RequestDayTitles(m_window.Wnd(), &query, output.data(), (int)output.size(), 1), 0);
    // After the two days come one zero byte and three texts, each led by its length in one byte;
    // three empty texts therefore make the last three of the four zero bytes.
    EXPECT_EQ("OK 6601" + LittleHex(D1) + LittleHex(D2) + "00000000", SimLast("f 1"));

    query = Query("GN AND QH", "铜价", "600000", D3, D3);
    Manager().RequestDayTitles(m_window.Wnd(), &query, output.data(), (int)output.size(), 1);
    EXPECT_EQ("OK 6601" + LittleHex(D3) + LittleHex(D3) + "00" + "09" + HexOf("GN AND QH", 9) + "04" +
                  HexOf("铜价", 4) + "06" + HexOf("600000", 6),
              SimLast("f 1"));

    NewsTitleRecord title;
    memset(&title, 0, sizeof(title));
    title.daydate = D3;
    title.newsKey = 0x01020304;
    CString strText;
    Manager().GetNewsContent(&title, strText, m_window.Wnd());
    // The key 0x01020304 travels lowest byte first as 04 03 02 01. The day of the title is not
    // part of this request.
    EXPECT_EQ("OK 660204030201", SimLast("f 2"));

    int days[NEWS_DAY_COUNT];
    EXPECT_EQ(3, Manager().RequestServerDays(days));
    EXPECT_EQ("OK 6607", SimLast("f 7"));
    EXPECT_EQ(D1, days[0]);
    EXPECT_EQ(D3, days[2]);

    EXPECT_TRUE(Manager().RequestNewsInfo());
    EXPECT_EQ("OK 660300000000", SimLast("f 3"));
    EXPECT_GT(Manager().RequestNewsCount(m_window.Wnd()), 0);
    EXPECT_EQ("OK 6606", SimLast("f 6"));
}

// Totals below 11 are malformed, 11 and 12 carry nothing; the payload must fit the destination.
TEST_F(NewsProtocolTest, ReplyTable)
{
    // The payload is the total less 12: ten bytes of head and two closing bytes. In the third case
    // the body has 9 + 2 bytes, so the total is 21 and the payload 9, one more than the
    // destination holds.
    struct Case
    {
        const char* pszWhat;
        std::string strBody; // hex after the simulator's head
        int nDestination;
        int nExpected;
    } cases[] = {
        {"total 11", "00", 8, 0},
        {"total 12", "0000", 8, 0},
        {"payload one over",
         "070000000000000000"
         "0000",
         8, -4},
        {"payload exact",
         "0700000000000000"
         "0000",
         8, 8},
    };
    for (const Case& c : cases)
    {
        Body(6, c.strBody);
        std::vector<BYTE> destination;
        EXPECT_EQ(c.nExpected, Send(6, c.nDestination, destination)) << c.pszWhat;
        if (c.nExpected == -4)
        {
            // The size is checked before copying, so a payload that does not fit leaves the
            // destination untouched instead of being cut.
            EXPECT_EQ(std::vector<BYTE>(8, 0xCC), destination) << "nothing copied";
        }
        if (c.nExpected == 8)
        {
            EXPECT_EQ(7, destination[0]);
        }
    }
    std::vector<BYTE> destination;
    // The total stands at offset 4, lowest byte first; 10 is the head alone, without the two
    // closing bytes.
    Reply(6, {'f', 6, 0, 0, 10, 0, 0, 0, 0, 0});
    EXPECT_EQ(-3, Send(6, 8, destination)) << "total 10";
    std::vector<BYTE> wrongKind = NewsReply(6, "\x07\x00\x00\x00");
    wrongKind[0] = 'e';
    Reply(6, wrongKind);
    EXPECT_EQ(-3, Send(6, 8, destination)) << "wrong kind";
    // The reply is well formed but belongs to sub-kind 5, while the request asked for 6.
    Reply(6, NewsReply(5, std::string("\x07\x00\x00\x00", 4)));
    EXPECT_EQ(-3, Send(6, 8, destination)) << "wrong sub-kind";
    ASSERT_EQ("OK", m_sim.Control("on f 6 times=1 lost"));
    EXPECT_EQ(-2, Send(6, 8, destination)) << "lost";
    // Two closing bytes alone are a payload of 0, which SendNewsRequest reports as 0;
    // RequestNewsCount turns it into -1.
    Body(6, "0000");
    EXPECT_EQ(-1, Manager().RequestNewsCount(m_window.Wnd())) << "empty";
    // An unknown mode sends nothing.
    const long nBefore = SimCount("f 6");
    BYTE request[2] = {'f', 6};
    EXPECT_EQ(0, Manager().SendNewsRequest(m_window.Wnd(), request, 2, destination.data(), 8, 6, 3));
    EXPECT_EQ(nBefore, SimCount("f 6"));
    // Without the request library: a failed send.
    GpKelvora = NULL;
    EXPECT_EQ(-2, Send(6, 8, destination));
    EXPECT_EQ(-2, Manager().SendNewsRequest(m_window.Wnd(), request, 2, NULL, 0, 1, 2));
}

TEST_F(NewsProtocolTest, AsynchronousSendFailure)
{
    // No window to send the result to: the library refuses, -2.
    BYTE request[2] = {'f', 1};
    EXPECT_EQ(-2, Manager().SendNewsRequest(NULL, request, 2, NULL, 0, 1, 2));
    // In mode 2 the 0 only tells that the request was sent; the reply comes later as a result
    // waiting for the window.
    EXPECT_EQ(0, Manager().SendNewsRequest(m_window.Wnd(), request, 2, NULL, 0, 1, 2));
    ASSERT_TRUE(outsidetest::PumpUntil([&] { return m_requests.GetWaitingResults(m_window.Wnd()) > 0; }));
}

// The reply check and the day list, cut at every length and mutated, on a
// guard page: nothing is read past the bytes received.
TEST_F(NewsProtocolTest, MalformedRepliesOnAGuardPage)
{
    // The payload is 300 bytes, so the whole reply has 312; each shorter cut must give -3 because
    // the total no longer matches the bytes received.
    const std::vector<BYTE> text = NewsReply(2, std::string(300, 'x'));
    std::string strDays = std::string("\x03\0\0\0", 4);
    for (INT32 nDay : {D1, D2, D3})
        strDays.append(reinterpret_cast<const char*>(&nDay), 4);
    const std::vector<BYTE> days = NewsReply(7, strDays);
    std::vector<BYTE> destination(65001);
    int nDays[NEWS_DAY_COUNT];
    for (size_t n = 0; n <= text.size(); n++)
    {
        CGuardedBuffer guard(n);
        const BYTE* p = guard.Place(text.data(), n);
        const int nResult = CNewsManager::ReadNewsReply(p, (unsigned long)n, 2, destination.data(), 65000);
        ASSERT_EQ(n < text.size() ? -3 : 300, nResult) << n;
    }
    // The list is a count of 3 and three days of four bytes, 16 bytes in all; a cut at 15 leaves
    // the third day incomplete and the whole list is refused.
    for (size_t n = 0; n <= strDays.size(); n++)
    {
        CGuardedBuffer guard(n);
        const BYTE* p = guard.Place(strDays.data(), n);
        ASSERT_EQ(n == strDays.size() ? 3 : -1, CNewsManager::ParseServerDays(p, (int)n, nDays)) << n;
    }
    mutation::Random random(6902);
    mutation::Layout layout;
    // The mutations aim at the fields that steer the reading: the total at offset 4, the first
    // four payload bytes at offset 10, which are the count in a day list, and the sub-kind at
    // offset 1.
    layout.lengths = {{4, 4, false}, {10, 4, false}};
    layout.nTypeOffset = 1;
    layout.types = {1, 2, 5, 7};
    for (int nRound = 0; nRound < 300; nRound++)
    {
        const std::vector<BYTE>& source = nRound % 2 ? text : days;
        mutation::Bytes mutated(source.begin(), source.end());
        std::string strWhat;
        mutation::Mutate(random, mutated, layout, strWhat);
        CGuardedBuffer guard(mutated.size());
        const BYTE* p = guard.Place(mutated.data(), mutated.size());
        // The expected sub-kind is taken from the unchanged source, so a mutated sub-kind has to
        // be refused. Day lists get a limit of only 256 bytes, text replies 65000.
        const int nResult = CNewsManager::ReadNewsReply(p, (unsigned long)mutated.size(), source[1], destination.data(),
                                                        nRound % 2 ? 65000 : 256);
        ASSERT_TRUE(nResult >= -4 && nResult <= (int)mutated.size()) << nRound << " " << strWhat;
        if (nRound % 2 == 0 && nResult > 0)
        {
            // The payload is copied to a guarded buffer of exactly its own size; in the large
            // destination a read past the end would only meet old bytes and go unnoticed.
            CGuardedBuffer payload(nResult);
            const int nCount =
                CNewsManager::ParseServerDays(payload.Place(destination.data(), nResult), nResult, nDays);
            ASSERT_TRUE(nCount == -1 || (nCount >= 0 && nCount <= NEWS_DAY_COUNT)) << nRound << " " << strWhat;
        }
    }
}

TEST_F(NewsProtocolTest, DayLists)
{
    // Eight spare entries filled with 0x5A stand behind the list, so a day written past the limit
    // changes days[30] below.
    int days[NEWS_DAY_COUNT + 8];
    memset(days, 0x5A, sizeof(days));
    // n = 3 in 16 bytes, in 14 bytes, and n = 0x40000000 in 4 bytes.
    Body(7, "03000000" + LittleHex(D1) + LittleHex(D2) + LittleHex(D3) + "0000");
    EXPECT_EQ(3, Manager().RequestServerDays(days));
    EXPECT_EQ(D2, days[1]);
    Body(7, "03000000" + LittleHex(D1) + LittleHex(D2) + "0000" + "0000");
    EXPECT_EQ(-1, Manager().RequestServerDays(days));
    // 0x40000000 days of four bytes wrap to 0 in 32 bits, so a size check that multiplies without
    // care would accept this count.
    Body(7, "00000040"
            "0000");
    EXPECT_EQ(-1, Manager().RequestServerDays(days));
    // Read as a signed number this count is -1, which must not pass as a small list.
    Body(7, "FFFFFFFF"
            "0000");
    EXPECT_EQ(-1, Manager().RequestServerDays(days));
    // 40 days, oldest first: the newest 30 are kept, nothing written past them.
    std::string strList;
    for (int i = 0; i < 40; i++)
        strList += (i ? "," : "") + std::to_string(20260201 + i);
    ASSERT_EQ("OK 40", m_sim.Control("news-days " + strList));
    EXPECT_EQ(30, Manager().RequestServerDays(days));
    // Of the days 20260201 to 20260240 the first ten are dropped, so the list begins at 20260211.
    // The last values are no calendar dates; the parser takes the numbers as they come.
    EXPECT_EQ(20260211, days[0]);
    EXPECT_EQ(20260240, days[29]);
    EXPECT_EQ(0x5A5A5A5A, days[30]);
    // A count that lies about the list.
    ASSERT_EQ("OK 3", m_sim.Control("news-days 20260308,20260309,20260310 count=4"));
    EXPECT_EQ(-1, Manager().RequestServerDays(days));
}

TEST_F(NewsProtocolTest, Sources)
{
    // 50 bytes: no whole record, the list stays pending.
    Body(5, std::string(100, '0') + "0000");
    EXPECT_TRUE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(1, Manager().IsSourcesPending());
    EXPECT_EQ(0, Manager().GetSize());
    // 102 bytes: two records; the second's name fills its 50 bytes without a zero.
    std::string strPayload;
    strPayload += '\x07';
    const std::string strName = "新华社";
    strPayload += strName + std::string(50 - strName.size(), '\0');
    strPayload += '\x0C';
    strPayload += std::string(50, 'N');
    Body(5, HexOf(strPayload.data(), strPayload.size()) + "0000");
    EXPECT_TRUE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(0, Manager().IsSourcesPending());
    ASSERT_EQ(2, Manager().GetSize());
    ASSERT_NE(nullptr, Manager().m_pSourceTexts);
    ASSERT_EQ(2, Manager().m_pSourceTexts->GetSize());
    // The shown text is the name filled up to ten bytes with spaces, then ten more spaces and the
    // number in decimal.
    EXPECT_EQ(strName + std::string(10 - strName.size(), ' ') + "          7",
              (LPCTSTR)Manager().m_pSourceTexts->GetAt(0));
    // Only 49 of the 50 name bytes are kept, and a name longer than ten bytes gets no filling. The
    // number byte 0x0C is shown as 12.
    EXPECT_EQ(std::string(49, 'N') + "          12", (LPCTSTR)Manager().m_pSourceTexts->GetAt(1));
    EXPECT_EQ(0x07, static_cast<BYTE*>(Manager().GetAt(0))[0]);
    // Loaded once: no further request.
    const long nRequests = SimCount("f 5");
    EXPECT_TRUE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(nRequests, SimCount("f 5"));
}

TEST_F(NewsProtocolTest, SourcesFailures)
{
    ASSERT_EQ("OK", m_sim.Control("on f 5 times=1 lost"));
    EXPECT_FALSE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(1, Manager().IsSourcesPending());
    // A lost reply gives FALSE, but a reply refused for its sub-kind gives TRUE; in both cases the
    // list stays pending, so the next call asks again.
    Reply(5, NewsReply(6, std::string(51, 'x')));
    EXPECT_TRUE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(1, Manager().IsSourcesPending());
    // The simulator's own list.
    EXPECT_TRUE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(0, Manager().IsSourcesPending());
    EXPECT_EQ(3, Manager().GetSize());
    // A caller's list replaces it; 0 records keep it.
    std::string strRecords(51, '\0');
    strRecords[0] = 9;
    memcpy(&strRecords[1], "own", 3);
    EXPECT_TRUE(Manager().SetNewsSources(reinterpret_cast<const BYTE*>(strRecords.data()), 0));
    EXPECT_EQ(3, Manager().GetSize());
    // The second argument counts records, not bytes: 1 stands for the 51 bytes prepared above.
    EXPECT_TRUE(Manager().SetNewsSources(reinterpret_cast<const BYTE*>(strRecords.data()), 1));
    ASSERT_EQ(1, Manager().GetSize());
    EXPECT_STREQ("own       "
                 "          9",
                 (LPCTSTR)Manager().m_pSourceTexts->GetAt(0));
}

TEST_F(NewsProtocolTest, EveryRequestBlockIsGivenBack)
{
    // One request first: the library's own start-up is done.
    int days[NEWS_DAY_COUNT];
    ASSERT_EQ(3, Manager().RequestServerDays(days));
    // Blocks are compared with this count rather than with 0, since the library may hold some of
    // its own after its start.
    const int nBefore = LiveRequestBlocks();
    std::vector<BYTE> output(0x23000);
    NewsQueryRecord query = Query("ALL", "", "", D3, D3);
    EXPECT_GT(Manager().RequestDayTitles(m_window.Wnd(), &query, output.data(), (int)output.size(), 1), 0);
    EXPECT_EQ(0, Manager().RequestDayTitles(m_window.Wnd(), &query, output.data(), (int)output.size(), 2));
    EXPECT_TRUE(Manager().LoadNewsSources(m_window.Wnd()));
    EXPECT_EQ(3, Manager().RequestServerDays(days));
    EXPECT_TRUE(Manager().RequestNewsInfo());
    EXPECT_GT(Manager().RequestNewsCount(m_window.Wnd()), 0);
    NewsTitleRecord title;
    memset(&title, 0, sizeof(title));
    title.daydate = D3;
    CString strText;
    Manager().GetNewsContent(&title, strText, m_window.Wnd());
    // The count is taken before the asynchronous result is waited for, so the block of the mode 2
    // request must be back by now too.
    EXPECT_EQ(nBefore, LiveRequestBlocks());
    // The asynchronous reply is fetched so that nothing waits for the window.
    ASSERT_TRUE(outsidetest::PumpUntil([&] { return m_requests.GetWaitingResults(m_window.Wnd()) > 0; }));
}
} // namespace
