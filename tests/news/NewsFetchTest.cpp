// The title query of the news panes against the information simulator: the
// days fetched (each once), the local read of the pane's day or range, and
// the pane's place in the day list.
#include "NewsSimSupport.h"

#include "Clock.h"
#include "GuardPage.h"
#include "KelvoraDefs.h"
#include "Mutation.h"
#include "TimerSource.h"

#include <string.h>

using namespace newstest;

namespace
{
// Checks which requests a title query sends and which rows it gives back. GetNewsTitles fetches
// the days it still lacks, stores their rows and then reads the output from the store, so the
// tests compare the parsed rows with the simulator's counts of "f 1" (titles) and "f 7" (day list)
// requests. The caller's nLastDay carries the pass from one call to the next: 0 starts at the
// newest day, a day continues below it, and -1 means nothing older is left. m_nFetchDays holds a
// day until its request is sent and 0 afterwards.
class NewsFetchTest : public NewsSimFixture
{
protected:
    // The result is the number of output bytes, not of rows. nLastDay goes in and comes out, so a
    // test must set it back to 0 to start a new pass. Mode 1 waits for the reply, mode 2 returns
    // at once.
    int Titles(NewsQueryRecord& query, int& nLastDay, std::vector<ReadTitle>* pRows = nullptr, int nSize = 1 << 20,
               int nMode = 1)
    {
        std::vector<BYTE> output(nSize);
        const int n = Manager().GetNewsTitles(m_window.Wnd(), &query, output.data(), nSize, nLastDay, nMode);
        if (pRows != nullptr)
            *pRows = n > 0 ? ParseTitles(output.data(), n) : std::vector<ReadTitle>();
        return n;
    }
    static std::vector<INT32> Days(const std::vector<ReadTitle>& rows)
    {
        std::vector<INT32> days;
        for (const ReadTitle& t : rows)
            days.push_back(t.head.daydate);
        return days;
    }
    // Compares daytime alone, so it suits rows of a single day. Equal times count as rising: a
    // descending list must fall strictly, while a list of one row passes either way.
    static bool Ascending(const std::vector<ReadTitle>& rows, bool bAscending)
    {
        for (size_t i = 1; i < rows.size(); i++)
        {
            const bool bUp = rows[i - 1].head.daytime <= rows[i].head.daytime;
            if (bUp != bAscending)
                return false;
        }
        return true;
    }
};

TEST_F(NewsFetchTest, AllNewsPassesDownTheDays)
{
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    std::vector<ReadTitle> rows;
    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    EXPECT_EQ(D3, nLastDay);
    EXPECT_EQ(std::vector<INT32>(SimTitles(D3), D3), Days(rows));
    EXPECT_TRUE(Ascending(rows, true));
    EXPECT_EQ(1, SimCount("f 7"));
    // The day stands twice, as first and last day of the request, so each request covers a single
    // day.
    EXPECT_EQ("OK 6601" + LittleHex(D3) + LittleHex(D3) +
                  "00"
                  "03" +
                  HexOf("ALL", 3) + "0000",
              SimLast("f 1"));
    // The working dates are given back.
    EXPECT_EQ(0, query.dateFrom);
    EXPECT_EQ(0, query.dateTo);

    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    EXPECT_EQ(D2, nLastDay);
    EXPECT_EQ(std::vector<INT32>(SimTitles(D2), D2), Days(rows));
    // Only the pass at the newest day lists its titles by rising time; the older days that follow
    // come latest first.
    EXPECT_TRUE(Ascending(rows, false));

    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    EXPECT_EQ(-1, nLastDay);
    EXPECT_EQ(std::vector<INT32>(SimTitles(D1), D1), Days(rows));
    EXPECT_EQ(3, SimCount("f 1"));

    // With -1 going in, the pass is over: no rows, no request, and nLastDay stays -1.
    EXPECT_EQ(0, Titles(query, nLastDay));
    EXPECT_EQ(-1, nLastDay);
    EXPECT_EQ(3, SimCount("f 1"));
    EXPECT_EQ(1, SimCount("f 7"));
    EXPECT_EQ(-1, Manager().m_nCurDayIndex);

    // A filtered query afterwards runs locally over the whole list.
    NewsQueryRecord filtered = Query("all");
    // "all" in small letters is a filter expression, unlike "ALL". It takes the rows of the three
    // stored days in one call and ends with -1 at once.
    nLastDay = 0;
    ASSERT_GT(Titles(filtered, nLastDay, &rows), 0);
    EXPECT_EQ(-1, nLastDay);
    EXPECT_EQ((size_t)(SimTitles(D1) + SimTitles(D2) + SimTitles(D3)), rows.size());
    EXPECT_EQ(3, SimCount("f 1"));
}

TEST_F(NewsFetchTest, RangeFetchesItsDaysNewestFirst)
{
    NewsQueryRecord query = Query("ALL", "", "", D1, D2);
    int nLastDay = 0;
    std::vector<ReadTitle> rows;
    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    const std::string strQueries = m_sim.Control("news-queries");
    const std::string strD2 = "6601" + LittleHex(D2) + LittleHex(D2);
    const std::string strD1 = "6601" + LittleHex(D1) + LittleHex(D1);
    ASSERT_NE(std::string::npos, strQueries.find(strD2));
    // The simulator lists the requests in the order they came, so the earlier position is the
    // earlier request.
    EXPECT_LT(strQueries.find(strD2), strQueries.find(strD1));
    EXPECT_EQ(2, SimCount("f 1"));
    // The days are indexed from the oldest, so 2 is D3. A range fetches its own days without
    // moving the pass for "ALL", which can still start at the newest.
    EXPECT_EQ(2, Manager().m_nCurDayIndex);
    EXPECT_EQ(-1, nLastDay);
    EXPECT_EQ((size_t)(SimTitles(D1) + SimTitles(D2)), rows.size());
    EXPECT_EQ(D1, rows.front().head.daydate) << "ascending: the pass is at the newest day";
    EXPECT_EQ(D1, query.dateFrom);
    EXPECT_EQ(D2, query.dateTo);

    // A range that chooses nothing keeps the newest day for later queries.
    nLastDay = 0;
    ASSERT_GT(Titles(query, nLastDay), 0);
    EXPECT_EQ(2, Manager().m_nCurDayIndex);
    NewsQueryRecord all = Query("ALL");
    nLastDay = 0;
    ASSERT_GT(Titles(all, nLastDay, &rows), 0);
    // D1 and D2 were fetched by the range; only D3 was still to be asked for, which makes three
    // requests in all.
    EXPECT_EQ(3, SimCount("f 1"));
    EXPECT_EQ(D3, rows.front().head.daydate);
}

TEST_F(NewsFetchTest, AsynchronousRepliesComeThroughTheWindow)
{
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    // Nothing is stored yet, so the call gives 0 and leaves nLastDay alone. The day is marked as
    // sent so that another query does not ask for it again while the reply is on its way.
    EXPECT_EQ(0, Titles(query, nLastDay, nullptr, 1 << 20, 2));
    EXPECT_EQ(0, nLastDay);
    EXPECT_EQ(0, Manager().m_nFetchDays[2]) << "sent: marked";
    ASSERT_TRUE(outsidetest::PumpUntil(
        [&]
        {
            for (const auto& m : m_window.messages)
                if (m.nMessage == WM_NETREQ_RESULT)
                    return true;
            return false;
        }));
    char* pReply = NULL;
    unsigned long nLength = 0;
    ASSERT_GT(m_requests.GetResult(m_window.Wnd(), pReply, nLength, 2), 0);
    std::vector<BYTE> output(0x100000);
    NewsQueryRecord pending = Query("ALL");
    // The second half of the asynchronous query: it stores the reply's rows and reads the output
    // as the synchronous call would. The query starts with dates 0 and must get them back as 0.
    const int n = Manager().ProcessTitlesReply(reinterpret_cast<const BYTE*>(pReply), (int)nLength, &pending,
                                               output.data(), nLastDay);
    ASSERT_GT(n, 0);
    EXPECT_EQ(D3, nLastDay);
    EXPECT_EQ((size_t)SimTitles(D3), ParseTitles(output.data(), n).size());
    EXPECT_EQ(0, pending.dateFrom);
    EXPECT_EQ(0, pending.dateTo);
    EXPECT_EQ(1, SimCount("f 1"));
}

TEST_F(NewsFetchTest, TitlesReplyChecks)
{
    int days[NEWS_DAY_COUNT];
    // The reply is stored and read back by the day list, so the list has to be there before the
    // first reply.
    ASSERT_TRUE(Manager().LoadServerDays());
    (void)days;
    const std::string strSequence = Sequence({{D3, 90000, 7001, 0, "GN", "title one", 0, 1, "600000"},
                                              {D3, 91000, 7002, 0, "GN", "title two", 0, 1, "600001"}});
    std::vector<BYTE> reply = NewsReply(1, strSequence);
    std::vector<BYTE> output(0x100000);
    CGuardedBuffer guard(reply.size());
    // Every cut length: nothing stored, nothing read past the end.
    for (size_t n = 0; n < reply.size() - 2; n++)
    {
        // The n bytes are placed to end at the guard page, so a read beyond the cut faults instead
        // of passing unnoticed.
        const BYTE* p = guard.Place(reply.data(), n);
        NewsQueryRecord query = Query("ALL");
        int nLastDay = 0;
        ASSERT_EQ(0, Manager().ProcessTitlesReply(p, (int)n, &query, output.data(), nLastDay)) << n;
    }
    EXPECT_EQ(0u, AllRows().size());
    // Wrong kind or sub-kind.
    for (int nByte : {0, 1})
    {
        std::vector<BYTE> wrong = reply;
        wrong[nByte] = 2;
        NewsQueryRecord query = Query("ALL");
        int nLastDay = 0;
        EXPECT_EQ(0, Manager().ProcessTitlesReply(wrong.data(), (int)wrong.size(), &query, output.data(), nLastDay));
    }
    EXPECT_EQ(0u, AllRows().size());
    // The whole reply.
    const BYTE* p = guard.Place(reply.data(), reply.size());
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    // Two heads of 76 bytes and two titles of 9 characters: 152 + 18 = 170 bytes of output.
    EXPECT_EQ(2 * 76 + 18, Manager().ProcessTitlesReply(p, (int)reply.size(), &query, output.data(), nLastDay));
    EXPECT_EQ(D3, nLastDay);

    // A mutation loop: lying lengths, flips, cuts; never a read past the end.
    mutation::Random random(6901);
    mutation::Layout layout;
    // Offsets of the length fields: the reply's own at 4, then the title lengths, 8 bytes into
    // each record. The records start after a reply head of 10 bytes, the second one 76 + 9 bytes
    // later, so the fields lie at 18 and 103.
    layout.lengths = {{4, 4, false}, {10 + 8, 2, false}, {10 + 76 + 9 + 8, 2, false}};
    for (int nRound = 0; nRound < 150; nRound++)
    {
        mutation::Bytes mutated(reply.begin(), reply.end());
        std::string strWhat;
        mutation::Mutate(random, mutated, layout, strWhat);
        CGuardedBuffer roundGuard(mutated.size());
        const BYTE* pm = roundGuard.Place(mutated.data(), mutated.size());
        NewsQueryRecord q = Query("ALL");
        int nDay = 0;
        const int n = Manager().ProcessTitlesReply(pm, (int)mutated.size(), &q, output.data(), nDay);
        // A changed reply may still be a valid one, so the result is free as long as it is not
        // negative. The fixed seed repeats the same rounds in each run, and the text names the
        // change that failed.
        ASSERT_GE(n, 0) << nRound << " " << strWhat;
    }
}

TEST_F(NewsFetchTest, NewDayReloadsTheDayList)
{
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    ASSERT_GT(Titles(query, nLastDay), 0);
    EXPECT_EQ(1, SimCount("f 7"));
    // 2026-03-11 04:00 UTC: the 11th in the terminal's zone and in UTC.
    SYSTEMTIME st = {2026, 3, 3, 11, 4, 0, 0, 0};
    CFixedClockSource clock(st);
    AfxSetClockSource(&clock);
    // Today without pushed titles: the list stays.
    nLastDay = 0;
    Titles(query, nLastDay);
    EXPECT_EQ(1, SimCount("f 7"));
    // A pushed title of today, and the server's list has the day.
    NewsTitleRecord pushed;
    memset(&pushed, 0, sizeof(pushed));
    pushed.daydate = 20260311;
    pushed.daytime = 93000;
    pushed.num = 9001;
    // The key is num shifted left by one with the important flag as lowest bit, here 18002. The
    // server's copy has the same num, so both get one key and the fetched title does not add a
    // second row.
    pushed.newsKey = 9001 << 1;
    EXPECT_EQ(1, Manager().WriteNews(&pushed, "pushed", 6, TRUE));
    EXPECT_NE(std::string::npos, m_sim.Control("news-add day=20260311 num=9001 title=pushed").find("OK"));
    nLastDay = 0;
    std::vector<ReadTitle> rows;
    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    // The clock is a local object, so the global pointer to it has to be cleared before the test
    // returns.
    AfxSetClockSource(nullptr);
    EXPECT_EQ(2, SimCount("f 7"));
    EXPECT_EQ(20260311, nLastDay);
    EXPECT_EQ(4, Manager().m_nDayCount);
    EXPECT_EQ(1u, rows.size()) << "one row for the pushed title fetched again";
}

TEST_F(NewsFetchTest, FailedFetchesAreTriedAgain)
{
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    // The 20 s of a synchronous request waited a hundredth of that.
    CScaledTimerSource timer(100);
    CTimerSourceScope timerScope(&timer);
    // Each rule holds for one request. The last one answers with a reply of another kind, whose
    // body is as long as one record head.
    const std::string rules[] = {"on f 1 times=1 drop", "on f 1 times=1 lost", "on f 1 times=1 close",
                                 "on f 1 times=1 reply " + HexOf(NewsReply(7, std::string(76, '\0')))};
    for (const std::string& pszRule : rules)
    {
        ASSERT_EQ("OK", m_sim.Control(pszRule));
        EXPECT_EQ(0, Titles(query, nLastDay)) << pszRule;
        EXPECT_EQ(0, nLastDay) << pszRule;
        // A failed request puts the day back among those to fetch, so the next call asks for it
        // again. Were it left at 0, the day would stay empty.
        EXPECT_EQ(D3, Manager().m_nFetchDays[2]) << pszRule;
    }
    std::vector<ReadTitle> rows;
    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    EXPECT_EQ(D3, nLastDay);
    EXPECT_EQ((size_t)SimTitles(D3), rows.size());
}

TEST_F(NewsFetchTest, NoNewsRightAsksForNothing)
{
    m_session.m_nNewsRight = 0;
    NewsQueryRecord query = Query("ALL", "", "", D1, D3);
    int nLastDay = 0;
    EXPECT_EQ(0, Titles(query, nLastDay));
    // The right is checked for each day: three days in the range, three boxes, and no request.
    EXPECT_EQ(std::vector<std::string>(3, "无新闻权限!"), Boxes());
    EXPECT_EQ(0, SimCount("f 1"));
    m_session.m_nNewsRight = 1;
    nLastDay = 0;
    EXPECT_GT(Titles(query, nLastDay), 0);
    // The refused days were not marked as fetched, so the same query gets them once the right is
    // there.
    EXPECT_EQ(3, SimCount("f 1"));
}

TEST_F(NewsFetchTest, FullOutputKeepsEveryRow)
{
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    const int nNewest = Titles(query, nLastDay);
    ASSERT_GT(nNewest, 0);
    // Fetches the remaining days until nLastDay turns -1, so that the queries below work on stored
    // rows alone.
    while (nLastDay > 0)
        Titles(query, nLastDay);
    const size_t nRows = AllRows().size();
    // All three days do not fit; the newest alone does.
    NewsQueryRecord filtered = Query("all");
    nLastDay = 0;
    std::vector<ReadTitle> rows;
    // After the newest day, NEWS_TITLE_ROW_ROOM - 1 bytes are left, one less than the room set for
    // a row. The result is the newest day complete, not a part of the next.
    EXPECT_EQ(nNewest, Titles(filtered, nLastDay, &rows, nNewest + NEWS_TITLE_ROW_ROOM - 1));
    EXPECT_EQ(std::vector<INT32>(rows.size(), D3), Days(rows));
    // An output that is too small shortens the answer only; the stored rows stay.
    EXPECT_EQ(nRows, AllRows().size());
    // Not even one day: -1.
    nLastDay = 0;
    EXPECT_EQ(-1, Titles(filtered, nLastDay, nullptr, 100));
    EXPECT_EQ(nRows, AllRows().size());
}

void* NoFetchBuffer(SIZE_T)
{
    return NULL;
}

TEST_F(NewsFetchTest, FetchBufferFailure)
{
    // The allocator is a global pointer, so it has to be set back before the next query can fetch.
    g_pfnNewsFetchAlloc = NoFetchBuffer;
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    EXPECT_EQ(0, Titles(query, nLastDay));
    g_pfnNewsFetchAlloc = [](SIZE_T n) -> void* { return ::VirtualAlloc(NULL, n, MEM_COMMIT, PAGE_READWRITE); };
    EXPECT_EQ(std::vector<std::string>(1, "虚拟内存不足！请退出程序"), Boxes());
    ASSERT_EQ(1u, m_recorder.m_boxes.size());
    // The low four bits of a message box type hold its buttons; the mask drops the icon and other
    // flags.
    EXPECT_EQ((UINT)MB_OKCANCEL, m_recorder.m_boxes[0].m_nType & 0xF);
    EXPECT_EQ(0, SimCount("f 1"));
    // The buffer is needed before the request goes out, so the day is still to be fetched and the
    // next call succeeds.
    EXPECT_EQ(D3, Manager().m_nFetchDays[2]);
    EXPECT_GT(Titles(query, nLastDay), 0);
}

TEST_F(NewsFetchTest, SelectionSteps)
{
    ASSERT_TRUE(Manager().LoadServerDays());
    EXPECT_EQ(D1, Manager().m_nOldestDay);
    // 0 asks for the newest day, and 0 comes back when there is none before the given one.
    EXPECT_EQ(D3, Manager().GetPrevServerDay(0));
    EXPECT_EQ(D2, Manager().GetPrevServerDay(D3));
    EXPECT_EQ(D1, Manager().GetPrevServerDay(D2));
    EXPECT_EQ(0, Manager().GetPrevServerDay(D1));
    const struct
    {
        NewsQueryRecord query;
        // 1 is "ALL" without dates, 2 is "ALL" with a range, and 3 is a query with a filter, be it
        // the expression or one of the two arguments after it. Case matters: "all" is 3.
        int nKind;
    } kinds[] = {{Query("ALL"), 1},      {Query("ALL", "", "", D1, D2), 2}, {Query("all"), 3},
                 {Query("ALL", "x"), 3}, {Query("ALL", "", "6"), 3},        {Query("GN"), 3}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.nKind, CNewsManager::GetQueryKind(&k.query)) << k.query.expression;
    // The day list request fails: the lists are cleared, the count stays.
    ASSERT_EQ("OK", m_sim.Control("on f 7 times=1 lost"));
    EXPECT_FALSE(Manager().LoadServerDays());
    // After a failed load the count still says 3 while the days are 0, so the count alone does not
    // show that the list is filled.
    EXPECT_EQ(3, Manager().m_nDayCount);
    EXPECT_EQ(0, Manager().m_nServerDays[0]);
}
// Server records with a lying title length, an 11-byte code and a type without
// its zero: the walk stops at the lie, the fields are read within their sizes.
TEST_F(NewsFetchTest, ServerRecordsAreReadWithinTheirLengths)
{
    const INT32 nDay = 20260311;
    ASSERT_EQ("OK 1", m_sim.Control("news-days " + std::to_string(nDay)));
    const std::string strCode = HexOf("60000012345", 11);
    const std::string strType = HexOf(std::string(36, 'T').data(), 36);
    ASSERT_EQ(0,
              m_sim.Control("news-add day=20260311 time=90000 title=first codehex=" + strCode + " typehex=" + strType)
                  .compare(0, 3, "OK "));
    // 6 is the true length of "second", so the walk steps over this record correctly and reaches
    // the third, whose 30000 bytes are not there.
    ASSERT_EQ(0, m_sim.Control("news-add day=20260311 time=90100 title=second titlelen=6").compare(0, 3, "OK "));
    ASSERT_EQ(0, m_sim.Control("news-add day=20260311 time=90200 title=third titlelen=30000").compare(0, 3, "OK "));
    ASSERT_EQ(0, m_sim.Control("news-add day=20260311 time=90300 title=fourth").compare(0, 3, "OK "));
    NewsQueryRecord query = Query("ALL");
    int nLastDay = 0;
    std::vector<ReadTitle> rows;
    ASSERT_GT(Titles(query, nLastDay, &rows), 0);
    // The 6th title: a second record claiming more bytes than follow ends the walk there.
    // (after the day's generated titles, which come earlier in the day).
    ASSERT_EQ((size_t)SimTitles(nDay) - 2, rows.size());
    const ReadTitle& first = rows[rows.size() - 2];
    EXPECT_EQ("first", first.title);
    EXPECT_EQ("second", rows.back().title);
    // The code has no closing zero within its 11 bytes. The row keeps 10 characters and a zero;
    // the type is cut from 36 to 33 in the same way.
    EXPECT_EQ(std::string("6000001234"), std::string(first.head.stkcode));
    EXPECT_EQ(std::string(33, 'T'), std::string(first.head.type));
}
} // namespace
