// The news database manager's store: the title query and its record bytes,
// the room check, storing a day (whole records only), pushed titles, the
// mutex, the local days, deleting and clearing.
#include "NewsTestSupport.h"

#include "AdoConnection.h"
#include "Database.h"
#include "GuardPage.h"
#include "TimerSource.h"

#include <thread>
#include <atomic>

using namespace newstest;

namespace
{
// Stores go through the manager, while rows are counted over a second connection, so a count shows
// what reached the file and not what the manager reports about its own work.
class NewsStoreTest : public NewsFixture
{
protected:
    // Opens a connection of its own for each count and takes no mutex. A failed open, prepare or
    // step gives -1, so a failure can't pass for an empty table. The condition is pasted into the
    // statement as text, so it has to be valid SQL.
    int Count(const char* pszWhere = "1=1")
    {
        CDbConnection db;
        if (!db.Open(DatabasePath().c_str(), "News"))
            return -1;
        CDbStatement select;
        if (!select.Prepare(db, CString("SELECT count(*) FROM News WHERE ") + pszWhere) || select.Step() != 1)
            return -1;
        return (int)select.GetInt(0);
    }
    // Builds a sequence of one record and passes it in two parts: the head at offset 0 and the
    // title text at offset 76, with the text's length given separately. The last argument asks for
    // the database mutex, so a push made here can time out and return 0.
    int Push(const Title& t)
    {
        std::string str;
        AppendTitle(str, t);
        return Manager().WriteNews(reinterpret_cast<const NewsTitleRecord*>(str.data()), str.data() + 76,
                                   (int)strlen(t.title), TRUE);
    }
};

// The fixture table of the query cases.
const std::vector<Title>& QueryTitles()
{
    // The rows are made to tell near matches apart: "100% sure" against "100 percent" for a
    // literal percent sign, "600000" against "600000x" for a whole code, and "GN" against "gn" for
    // case. The numbers rise with date and time, so a list of numbers also shows the order.
    static const std::vector<Title> titles = {
        {20260301, 90000, 1, 0, "GN CJ", "\xD0\xC2\xCE\xC5 it's here", 1, 0, "600000"},
        {20260301, 91500, 2, 1, "GJ", "say \"yes\" | no", 0, 1, "000001"},
        {20260302, 80000, 3, 0, "GN", "100% sure", 0, 2, "600000"},
        {20260302, 83000, 4, 0, "QH CU", "a_b plain", 0, 2, ""},
        {20260303, 70000, 5, 0, "YB", "ab plain", 0, 5, "600000"},
        {20260303, 75000, 6, 0, "gn", "100 percent", 1, 0, "600000x"},
    };
    return titles;
}

// One query and the numbers it must return. A range of 0 to 0 sets no date limit when an
// expression, keyword or code is given, but with none of these, or with ALL alone, it selects
// nothing.
struct QueryCase
{
    const char* pszName;
    const char* pszExpression;
    const char* pszKeyword;
    const char* pszCode;
    INT32 nFrom, nTo;
    std::vector<INT32> nums; // ascending order
};

// Joins the store fixture with the case parameter, so each case gets a new user directory and an
// empty database.
class NewsQueryTest : public NewsStoreTest, public ::testing::WithParamInterface<QueryCase>
{
};

// The six rows are saved in one call under the day 20260301 although they carry three different
// dates. The date cases work because a row keeps the date of its own record.
TEST_P(NewsQueryTest, SelectsTheRowsOfTheQuery)
{
    const QueryCase& c = GetParam();
    ASSERT_EQ(1, Save(20260301, QueryTitles()));
    // -2 is neither a byte count nor one of the results 0 and -1 expected in these tests, so it
    // would show that the result was not filled in.
    int nResult = -2;
    std::vector<ReadTitle> titles =
        Get(Query(c.pszExpression, c.pszKeyword, c.pszCode, c.nFrom, c.nTo), true, &nResult);
    EXPECT_EQ(c.nums, Nums(titles));
    // Get returns an empty list for 0 and for -1 alike. The result must be checked too, to tell
    // "no rows" from "output too small".
    if (c.nums.empty())
    {
        EXPECT_EQ(0, nResult);
    }
    // Nothing of the query's texts is taken as statement text.
    EXPECT_EQ(6, Count());
    // An empty log shows that quotes, bars and the refused expression led to no logged statement
    // error.
    EXPECT_EQ("", m_cwd->Log());
}

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.pszName;
}

// The name becomes part of the test's name, so it must be unique in the suite and hold just
// letters and digits.
std::string QueryName(const ::testing::TestParamInfo<QueryCase>& info)
{
    return info.param.pszName;
}

// Conditions are joined with AND: "plain" is in titles 4 and 5, code 600000 belongs to 1, 3 and 5,
// so both together leave 5. "0%" finds title 3 alone; as a wildcard it would also find 6.
// RefusedExpression has a range that covers all six rows and still gives none, so a refused
// expression empties the result and is not simply dropped from the conditions.
INSTANTIATE_TEST_SUITE_P(Conditions, NewsQueryTest,
                         ::testing::Values(QueryCase{"AllUpper", "ALL", "", "", 20260301, 20260303, {1, 2, 3, 4, 5, 6}},
                                           QueryCase{"AllLower", "all", "", "", 20260302, 20260303, {3, 4, 5, 6}},
                                           QueryCase{"NothingAtAll", "", "", "", 0, 0, {}},
                                           QueryCase{"AllWithoutRange", "ALL", "", "", 0, 0, {}},
                                           QueryCase{"Expression", "GN", "", "", 0, 0, {1, 3, 6}},
                                           QueryCase{"ExpressionAndNot", "GN NOT CJ", "", "", 0, 0, {3, 6}},
                                           QueryCase{"RefusedExpression", "GN'", "", "", 20260301, 20260303, {}},
                                           QueryCase{"KeywordSingleQuote", "", "it's", "", 0, 0, {1}},
                                           QueryCase{"KeywordDoubleQuote", "ALL", "\"yes\"", "", 0, 0, {2}},
                                           QueryCase{"KeywordBar", "", "| no", "", 0, 0, {2}},
                                           QueryCase{"KeywordPercent", "", "0%", "", 0, 0, {3}},
                                           QueryCase{"KeywordUnderscore", "", "a_b", "", 0, 0, {4}},
                                           QueryCase{"KeywordChinese", "", "\xCE\xC5", "", 0, 0, {1}},
                                           QueryCase{"KeywordInjection", "", "' OR '1'='1", "", 0, 0, {}},
                                           QueryCase{"Code", "", "", "600000", 0, 0, {1, 3, 5}},
                                           QueryCase{"CodeQuote", "", "", "600000' --", 0, 0, {}},
                                           QueryCase{"CodeAndKeyword", "", "plain", "600000", 0, 0, {5}},
                                           QueryCase{"Dates", "GN", "", "", 20260302, 20260303, {3, 6}},
                                           QueryCase{"DatesOnly", "", "", "", 20260302, 20260302, {3, 4}}),
                         QueryName);

// The numbers follow date and then time, so the exact reverse shows that both are sorted
// downwards, also within one day.
TEST_F(NewsStoreTest, DescendingOrderIsNewestFirst)
{
    ASSERT_EQ(1, Save(20260301, QueryTitles()));
    EXPECT_EQ((std::vector<INT32>{6, 5, 4, 3, 2, 1}), Nums(Get(Query("ALL", "", "", 20260301, 20260303), false)));
}

// A row read back as the panes get it: -1 widened from 16 bits, a long code cut
// to 10 characters with the key and the content flag intact.
TEST_F(NewsStoreTest, ARowBecomesTheseRecordBytes)
{
    {
        // The row is inserted directly because a title record has no room for a code of 12
        // characters. The inner block closes this connection before the manager reads the row.
        CDbConnection db;
        ASSERT_TRUE(db.Open(DatabasePath().c_str(), "News"));
        ASSERT_TRUE(db.Execute("INSERT INTO News VALUES (20260304, 101500, 4660, -1, 'GN CJ', 'Title', -1, 7, "
                               "'ABCDEFGHIJKL')"));
    }
    // The filler makes a write past the record visible: byte 81, the first one after it, must
    // still be 0xEE.
    std::vector<BYTE> output(1000, 0xEE);
    const NewsQueryRecord query = Query("ALL", "", "", 20260304, 20260304);
    // 76 bytes of head and 5 of title make 81.
    ASSERT_EQ(81, Manager().GetNewsTitle(&query, output.data(), (int)output.size(), TRUE));
    // Numbers are little-endian. The key is worked out from the row's number and the lowest bit of
    // its important flag: 4660 * 2 + 1 = 9321 = 0x2469, stored as 69 24. The flag -1 has its
    // lowest bit set, so it counts as 1 here.
    const BYTE expected[81] = {0xD0, 0x25, 0x35, 0x01,                                     // 20260304
                               0x7C, 0x8C, 0x01, 0x00,                                     // 101500
                               0x05, 0x00, 0x00, 0x00,                                     // title length 5, unused
                               0x34, 0x12, 0x00, 0x00,                                     // num 4660
                               0xFF, 0xFF, 0xFF, 0xFF,                                     // important -1
                               0x07,                                                       // source
                               'A',  'B',  'C',  'D',  'E', 'F', 'G', 'H', 'I', 'J', 0x00, // code cut to 10
                               0x69, 0x24, 0x00, 0x00,                                     // key (4660 << 1) | 1
                               0xFF, 0xFF, 0xFF, 0xFF,                                     // content mark -1
                               'G',  'N',  ' ',  'C',  'J', 0,   0,   0,   0,   0,   0,    0, 0, 0, 0, 0, 0, 0,
                               0,    0,    0,    0,    0,   0,   0,   0,   0,   0,   0,    0, 0, 0, 0, 0, 0, 0, // type
                               'T',  'i',  't',  'l',  'e'};
    EXPECT_EQ(std::vector<BYTE>(expected, expected + 81), std::vector<BYTE>(output.begin(), output.begin() + 81));
    EXPECT_EQ(0xEE, output[81]);
}

// A row needs room for a head and the longest title, 76 + 80 = 156 bytes, however short its own
// title is.
TEST_F(NewsStoreTest, OutputRoomIsCheckedBeforeEachRow)
{
    // One title of 80 characters: exactly the 156 bytes of room a row needs.
    const std::string strTitle(80, 't');
    ASSERT_EQ(1, Save(20260305, {{20260305, 1, 1, 0, "GN", strTitle.c_str(), 0, 0, ""}}));
    const NewsQueryRecord query = Query("ALL", "", "", 20260305, 20260305);
    // One byte short, no room at all and a single byte each give -1, and the comparison with the
    // zeros shows that no part of a row was written.
    for (int nRoom : {155, 0, 1})
    {
        CGuardedBuffer guard(4096);
        std::vector<BYTE> zeros(nRoom, 0);
        BYTE* pOutput = guard.Place(zeros.data(), zeros.size());
        ASSERT_TRUE(guard.IsGuarded());
        EXPECT_EQ(-1, Manager().GetNewsTitle(&query, pOutput, nRoom, TRUE)) << nRoom;
        EXPECT_EQ(zeros, std::vector<BYTE>(pOutput, pOutput + nRoom));
    }
    CGuardedBuffer guard(4096);
    std::vector<BYTE> zeros(156, 0);
    BYTE* pOutput = guard.Place(zeros.data(), zeros.size());
    ASSERT_EQ(156, Manager().GetNewsTitle(&query, pOutput, 156, TRUE));
    EXPECT_EQ(strTitle, std::string(reinterpret_cast<char*>(pOutput) + 76, 80));
    // A second row does not fit in 311 bytes: -1.
    ASSERT_EQ(1, Save(20260305, {{20260305, 2, 2, 0, "GN", "x", 0, 0, ""}}));
    std::vector<BYTE> output(311);
    EXPECT_EQ(-1, Manager().GetNewsTitle(&query, output.data(), 311, TRUE));
    // Each of the two rows finds 156 bytes free, 312 in all, but the result counts the bytes
    // really used: 156 + 77 = 233. The second save of the day added its row and left the first in
    // place.
    EXPECT_EQ(76 + 80 + 76 + 1, Manager().GetNewsTitle(&query, output.data(), 312, TRUE));
}

// Input too short for a head is no error: the result is 1, as for a stored day, and the table
// stays empty.
TEST_F(NewsStoreTest, SavingZeroOrOneByteStoresNothing)
{
    const BYTE byOne = 0x55;
    EXPECT_EQ(1, Manager().SaveDayTitles(20260306, &byOne, 0));
    EXPECT_EQ(1, Manager().SaveDayTitles(20260306, &byOne, 1));
    EXPECT_EQ(0, Count());
}

TEST_F(NewsStoreTest, TextsAreStoredWithinTheirColumns)
{
    // Title: 'x' then 60 characters "新" (121 bytes); type 40 letters; code 10 letters.
    std::string strTitle = "x";
    // The leading 'x' puts each two-byte character at an odd offset. The 40th takes offsets 79 and
    // 80, so a limit of 80 bytes falls in its middle and the cut must step back to 79.
    for (int i = 0; i < 60; i++)
        strTitle += "\xD0\xC2";
    // 35 letters fit into the record's type field, so the cut to 33 is made when the title is
    // stored.
    const std::string strType(35, 'T');
    Title t = {20260307, 1, 9, 0, strType.c_str(), strTitle.c_str(), 0, 0, "0123456789"};
    ASSERT_EQ(1, Push(t));
    std::vector<ReadTitle> titles = Get(Query("ALL", "", "", 20260307, 20260307));
    ASSERT_EQ(1u, titles.size());
    EXPECT_EQ(strTitle.substr(0, 79), titles[0].title); // 80 bytes would split a character
    EXPECT_EQ(std::string(33, 'T'), titles[0].head.type);
    EXPECT_STREQ("0123456789", titles[0].head.stkcode);
}

// A title is known by its number together with the important flag, the same pair that makes up the
// record's key: 77 gives 155 with the flag and 154 without it.
TEST_F(NewsStoreTest, APushedTitleSavedAgainWithItsDayIsOneRow)
{
    const Title t = {20260308, 93000, 77, 1, "GN", "pushed", 1, 2, "600000"};
    ASSERT_EQ(1, Push(t));
    // A title that is already stored does not make the save fail. The day still returns 1 and its
    // other title is added.
    ASSERT_EQ(1, Save(20260308, {t, {20260308, 93100, 78, 0, "CJ", "other", 0, 2, ""}}));
    EXPECT_EQ(2, Count());
    EXPECT_EQ(1, Count("num = 77"));
    // The same number without the important flag is another title.
    ASSERT_EQ(1, Push({20260308, 93000, 77, 0, "GN", "plain", 0, 2, ""}));
    EXPECT_EQ(3, Count());
}

// Each kind of read is followed at once by a push, because a read statement left open could block
// the write.
TEST_F(NewsStoreTest, APushIsStoredRightAfterAQuery)
{
    ASSERT_EQ(1, Save(20260309, QueryTitles()));
    std::vector<BYTE> output(200);
    const NewsQueryRecord query = Query("ALL", "", "", 20260301, 20260303);
    // Output full after the first row: the rows left unread hold no lock.
    EXPECT_EQ(-1, Manager().GetNewsTitle(&query, output.data(), 200, TRUE));
    EXPECT_EQ(1, Push({20260309, 1, 100, 0, "GN", "after a full query", 0, 0, ""}));
    // The pushed title has the day 20260309, outside the query's range, so the query still gives
    // the six saved rows.
    EXPECT_EQ(6u, Get(query).size());
    EXPECT_EQ(1, Push({20260309, 2, 101, 0, "GN", "after a query", 0, 0, ""}));
    EXPECT_EQ(20260309, Manager().GetLatestLocalDay());
    EXPECT_EQ(1, Push({20260309, 3, 102, 0, "GN", "after the latest day", 0, 0, ""}));
    int days[30];
    // Three days come from the saved rows and one from the pushes; several titles of one day count
    // once.
    EXPECT_EQ(4, Manager().ReadLocalDays(days));
    EXPECT_EQ(1, Push({20260309, 4, 103, 0, "GN", "after the days", 0, 0, ""}));
    EXPECT_EQ(10, Count());
    EXPECT_EQ("", m_cwd->Log());
}

// Sequences cut anywhere or with wrong lengths store only whole records and
// are never read past their end.
TEST_F(NewsStoreTest, MalformedSequencesStoreOnlyWholeRecords)
{
    // The titles are 4 and 9 bytes long in turn, so the records end at 80, 165, 245 and 330.
    std::vector<Title> titles;
    for (int i = 0; i < 4; i++)
        titles.push_back({20260310, i, i + 1, 0, "GN", i % 2 ? "odd title" : "even", 0, 0, "600000"});
    const std::string strSequence = Sequence(titles);
    std::vector<size_t> ends;
    for (size_t nEnd = 0, i = 0; i < titles.size(); i++)
        ends.push_back(nEnd += 76 + strlen(titles[i].title));
    // The buffer is as large as the whole sequence, and each input is placed in it again at its
    // exact length, so that reading beyond the input can be noticed.
    CGuardedBuffer guard(strSequence.size());
    ASSERT_TRUE(guard.IsGuarded());
    // Cuts around every record's head and end.
    std::vector<size_t> lengths = {0, 1, 2, 40, 75};
    size_t nStart = 0;
    for (size_t nEnd : ends)
    {
        // For each record these cut one byte before the head is complete, right after it and one
        // byte into the title, then around the record's end. Lengths beyond the sequence, such as
        // 331, are left out.
        for (size_t n : {nStart + 75, nStart + 76, nStart + 77, nEnd - 1, nEnd, nEnd + 1})
            if (n <= strSequence.size())
                lengths.push_back(n);
        nStart = nEnd;
    }
    for (size_t nLength : lengths)
    {
        // Deletes from day 0 on, which empties the table, so the count below belongs to this
        // length alone.
        ASSERT_EQ(1, Manager().DeleteNews(0, TRUE));
        const BYTE* p = guard.Place(strSequence.data(), nLength);
        ASSERT_EQ(1, Manager().SaveDayTitles(20260310, p, (int)nLength));
        int nWhole = 0;
        // A record counts when its last byte is inside the cut: 164 bytes hold one whole record,
        // 165 and 166 hold two.
        for (size_t nEnd : ends)
            nWhole += nEnd <= nLength ? 1 : 0;
        ASSERT_EQ(nWhole, Count()) << nLength;
    }
    // Wrong title lengths (negative, past the end, huge) in a mutation loop.
    unsigned nSeed = 12345;
    // The seed is fixed, so a failing round can be repeated. Each round changes up to three bytes
    // of a new copy, and the rows of earlier rounds stay in the table to be read back together at
    // the end.
    for (int nRound = 0; nRound < 80; nRound++)
    {
        std::string strMutated = strSequence;
        for (int k = 0; k < 3; k++)
        {
            nSeed = nSeed * 1103515245 + 12345;
            // The position and the new byte come from higher bits, because the lowest bits of such
            // a generator repeat after very few steps.
            size_t nAt = (nSeed >> 8) % strMutated.size();
            nSeed = nSeed * 1103515245 + 12345;
            strMutated[nAt] = (char)(nSeed >> 16);
        }
        const BYTE* p = guard.Place(strMutated.data(), strMutated.size());
        ASSERT_EQ(1, Manager().SaveDayTitles(20260310, p, (int)strMutated.size()));
    }
    std::vector<BYTE> output(1 << 20);
    // Changed bytes can turn a day into a negative or huge number, so the range spans nearly every
    // 32-bit value.
    const NewsQueryRecord query = Query("ALL", "", "", -2147483647, 2147483647);
    const int n = Manager().GetNewsTitle(&query, output.data(), (int)output.size(), TRUE);
    ASSERT_GT(n, 0);
    for (const ReadTitle& t : ParseTitles(output.data(), n))
    {
        // Whatever lengths came in, a stored title must come back within 80 bytes, and type and
        // code must end with a zero inside their fields. ParseTitles steps by the title length, so
        // a wrong one would also spoil the records after it.
        EXPECT_LE(t.head.titleLength, 80);
        EXPECT_LT(strnlen(t.head.type, sizeof(t.head.type)), sizeof(t.head.type));
        EXPECT_LT(strnlen(t.head.stkcode, sizeof(t.head.stkcode)), sizeof(t.head.stkcode));
    }
}

// The mutex has to be held by a second thread: a Windows mutex lets its owner in again, so holding
// it here would make nothing wait.
TEST_F(NewsStoreTest, AMutexHeldByAnotherThreadTimesEveryStatementOut)
{
    ASSERT_EQ(1, Save(20260311, QueryTitles()));
    CScaledTimerSource timers(1000); // 10 s become 10 ms
    CTimerSourceScope timerScope(&timers);
    HANDLE hMutex = Manager().GetDatabaseMutex();
    HANDLE hTaken = ::CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE hRelease = ::CreateEventA(NULL, TRUE, FALSE, NULL);
    std::thread holder(
        [&]()
        {
            ::WaitForSingleObject(hMutex, INFINITE);
            ::SetEvent(hTaken);
            ::WaitForSingleObject(hRelease, INFINITE);
            ::ReleaseMutex(hMutex);
        });
    // The calls below may start only when the holder really owns the mutex; otherwise they could
    // get it first and succeed.
    ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(hTaken, 5000));
    std::vector<BYTE> output(4096);
    const NewsQueryRecord query = Query("ALL", "", "", 20260301, 20260303);
    EXPECT_EQ(0, Manager().GetNewsTitle(&query, output.data(), (int)output.size(), TRUE));
    const std::string strOne = Sequence({{20260311, 1, 50, 0, "GN", "late", 0, 0, ""}});
    // A timed-out save gives -1, while the other calls give 0. For the query this is the same 0 as
    // for no rows, so its result alone does not show a timeout.
    EXPECT_EQ(-1, Manager().SaveDayTitles(20260311, reinterpret_cast<const BYTE*>(strOne.data()), (int)strOne.size()));
    EXPECT_EQ(0, Push({20260311, 2, 51, 0, "GN", "late push", 0, 0, ""}));
    EXPECT_EQ(0, Manager().DeleteNews(0, TRUE));
    EXPECT_EQ(0, Manager().DropContentColumn());
    EXPECT_EQ(0, Manager().ClearNewsDatabase());
    // The period is recorded as asked for, 10000 ms, before scaling. One request for each of the
    // six calls shows that each waited once and did not try again.
    EXPECT_EQ(10000u, timers.LastPeriod(NEWS_DB_MUTEX_TIMER));
    EXPECT_EQ(6, timers.RequestCount(NEWS_DB_MUTEX_TIMER));
    ::SetEvent(hRelease);
    // The thread must be finished before the event it waits on is closed. After the join the mutex
    // is free again for later calls.
    holder.join();
    ::CloseHandle(hTaken);
    ::CloseHandle(hRelease);
    // The six saved rows are unchanged: the timed-out calls neither stored nor deleted anything.
    EXPECT_EQ(6, Count());
    // Without a lock asked for, a push does not wait.
    std::string str;
    AppendTitle(str, {20260311, 3, 52, 0, "GN", "unlocked", 0, 0, ""});
    EXPECT_EQ(1, Manager().WriteNews(reinterpret_cast<const NewsTitleRecord*>(str.data()), str.data() + 76, 8, FALSE));
    EXPECT_EQ(7, Count());
}

// The days are simply counted up, past the end of the month to 20260135, since they are compared
// as numbers. Of the 35, the list keeps 20260135 down to 20260106.
TEST_F(NewsStoreTest, LocalDaysAreTheThirtyNewest)
{
    std::vector<Title> titles;
    for (int i = 0; i < 35; i++)
        titles.push_back({20260101 + i, 0, i, 0, "GN", "day", 0, 0, ""});
    ASSERT_EQ(1, Save(20260101, titles));
    int days[31];
    // A marker behind the 30 places the manager may fill; it must survive although more days are
    // stored.
    days[30] = -7;
    ASSERT_EQ(30, Manager().ReadLocalDays(days));
    for (int i = 0; i < 30; i++)
        EXPECT_EQ(20260135 - i, days[i]);
    EXPECT_EQ(-7, days[30]);
    EXPECT_EQ(20260135, Manager().GetLatestLocalDay());
}

// TRUE deletes the given day and everything after it, FALSE just the days before it. From 20101202
// on two of the five rows go; before 20101130 one more goes, and 20101130 itself stays with
// 20101201.
TEST_F(NewsStoreTest, DeletingFromOrBeforeADayAndClearing)
{
    std::vector<Title> titles;
    const INT32 days[] = {20101129, 20101130, 20101201, 20101202, 20101203};
    for (int i = 0; i < 5; i++)
        titles.push_back({days[i], 0, i, 0, "GN", "day", 0, 0, ""});
    ASSERT_EQ(1, Save(20101129, titles));
    EXPECT_EQ(1, Manager().DeleteNews(20101202, TRUE));
    EXPECT_EQ(3, Count());
    EXPECT_EQ(1, Manager().DeleteNews(20101130, FALSE));
    EXPECT_EQ(2, Count());
    EXPECT_EQ(1, Count("daydate = 20101201"));
    // Set beforehand so that the check below shows that clearing resets it.
    g_bNewsDaysLoaded = TRUE;
    // Every row goes, the rows of 20101201 and later too.
    EXPECT_EQ(1, Manager().ClearNewsDatabase());
    EXPECT_EQ(0, Count());
    EXPECT_FALSE(g_bNewsDaysLoaded);
    int localDays[30];
    // An empty table gives 0 days, unlike the -1 of a database that could not be opened.
    EXPECT_EQ(0, Manager().ReadLocalDays(localDays));
    // A new database has no such column, so the call returns 0 and leaves the log's one line; the
    // deletes and the clearing before it logged nothing.
    EXPECT_EQ(0, Manager().DropContentColumn());
    const std::vector<std::string> lines = m_cwd->LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("no such column: \"content\""));
}

// The file to find in place of the news database. Without bCreate there is none; the content
// "foreign" is a marker for a database with another table and is not written as bytes.
struct BrokenFileCase
{
    const char* pszName;
    bool bCreate;
    std::string strContent;
};

void PrintTo(const BrokenFileCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class NewsBrokenFileTest : public NewsStoreTest, public ::testing::WithParamInterface<BrokenFileCase>
{
protected:
    // Starts without a database, so the test can put its own file there before the manager is
    // first made.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(L"broken", false)); }
};

TEST_P(NewsBrokenFileTest, TheManagerStaysWithoutRecordSets)
{
    const BrokenFileCase& c = GetParam();
    if (c.bCreate && c.strContent == "foreign")
    {
        CString strError;
        ASSERT_TRUE(Gf_DbCreateFile(DatabasePath().c_str(), "CREATE TABLE Other (a INTEGER);", strError));
    }
    else if (c.bCreate)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(WideDatabasePath(), c.strContent));
    }
    bool bExists = false;
    // Taken before the manager exists, to compare with the file after it is gone.
    const std::vector<BYTE> before = testsupport::ReadWholeFileBytes(WideDatabasePath(), &bExists);
    // The first call creates the manager, which tries to open the file and reports the failure in
    // a message box and one log line.
    Manager();
    EXPECT_EQ(std::vector<std::string>{"Open news database error!"}, Boxes());
    EXPECT_FALSE(Manager().HasNewsSet());
    EXPECT_FALSE(Manager().HasDateSet());
    ASSERT_EQ(1u, m_cwd->LogLines().size());
    int nResult = -2;
    Get(Query("ALL", "", "", 20260101, 20260102), true, &nResult);
    EXPECT_EQ(0, nResult);
    // Without an open database a save gives 0, not the -1 of a mutex timeout.
    EXPECT_EQ(0, Save(20260101, {{20260101, 1, 1, 0, "GN", "x", 0, 0, ""}}));
    EXPECT_EQ(0, Push({20260101, 1, 1, 0, "GN", "x", 0, 0, ""}));
    EXPECT_EQ(0, Manager().ClearNewsDatabase());
    int days[30];
    EXPECT_EQ(-1, Manager().ReadLocalDays(days));
    EXPECT_EQ(-1, Manager().GetLatestLocalDay());
    const std::vector<std::string> lines = m_cwd->LogLines();
    // One line came from opening the file, so all the calls since then added just two.
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(0u, lines[1].find("ado object didn't open,can't execute!"));
    // The manager is destroyed first, so the comparison also covers whatever closing it does to
    // the file.
    m_pManager.reset();
    bool bAfter = false;
    EXPECT_EQ(before, testsupport::ReadWholeFileBytes(WideDatabasePath(), &bAfter));
    // A missing file must stay missing: the manager may not create an empty one in its place.
    EXPECT_EQ(bExists, bAfter);
    // The user is told once, when opening fails; the later calls fail without another box.
    EXPECT_EQ(1u, Boxes().size());
}

// Three ways to fail: no file, a file that is not a database, and a sound database without the
// news table.
INSTANTIATE_TEST_SUITE_P(Files, NewsBrokenFileTest,
                         ::testing::Values(BrokenFileCase{"Missing", false, ""},
                                           BrokenFileCase{"Damaged", true, std::string(5000, '\x5A')},
                                           BrokenFileCase{"Foreign", true, "foreign"}),
                         [](const ::testing::TestParamInfo<BrokenFileCase>& info)
                         { return std::string(info.param.pszName); });
} // namespace
