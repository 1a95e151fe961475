// The news store: a day of 5,000 titles stored in one transaction, that day
// read into a 1 MB buffer, and a keyword query over 30 days of 5,000 titles;
// the two reads also through bare engine statements in the same run (the
// reference of the wrapper's cost).
#include "BenchResult.h"
#include "BenchClock.h"

#include "NewsManager.h"
#include "NewsRecords.h"
#include "NewsSet.h"

#include "Database.h"
#include "ModalAnswerer.h"
#include "TempFolder.h"
#include "UserDirScope.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace
{
const int TITLES_PER_DAY = 5000;
const int DAYS = 30;
// Dates are plain integers, and a day is reached by adding to this one. Thirty days end at
// 20260130, still inside the month; a larger DAYS could run past its end.
const int FIRST_DAY = 20260101;
const int OUTPUT_SIZE = 1 << 20;
const int ROUNDS = 10;

// Builds one day's titles as a packed byte sequence: each record head is followed directly by its
// title, without a terminator. A reader finds the next head through titleLength.
std::string DaySequence(int nDay, int nFirstNum)
{
    std::string strSequence;
    static const char* const types[] = {"GN CJ", "GJ", "QH CU", "YB", "GN", "CJ QH"};
    for (int i = 0; i < TITLES_PER_DAY; i++)
    {
        char szTitle[81];
        // Mostly plain titles; one in a hundred names the rare keyword.
        snprintf(szTitle, sizeof(szTitle), "%s\xC6\xDA\xBB\xF5\xBF\xEC\xD1\xB6 number %d of day %d",
                 i % 100 == 7 ? "rarekey " : "", i, nDay);
        NewsTitleRecord head;
        memset(&head, 0, sizeof(head));
        head.daydate = nDay;
        // The pattern repeats every 600 titles, so several titles of a day share a time and an
        // ordering by date and time alone leaves ties.
        head.daytime = 80000 + (i % 600) * 100 + i % 60;
        // The caller passes day index x 5,000 as the first number, so numbers stay unique over all
        // days: the second day starts at 5000.
        head.num = nFirstNum + i;
        head.important = i % 9 == 0 ? 1 : 0;
        head.newssource = (BYTE)(i % 6);
        snprintf(head.stkcode, sizeof(head.stkcode), "%06d", 600000 + i % 50);
        // The number sits above the importance bit: number 9 with importance 1 gives 19. BareRead
        // builds the key by the same formula.
        head.newsKey = (head.num << 1) | (head.important & 1);
        head.contentmark = i % 2;
        strcpy(head.type, types[i % 6]);
        // The length excludes the terminator and is at most 80, since snprintf cut the text to the
        // buffer. The rare keyword appears at i = 7, 107 and so on: 50 titles a day, 1,500 over 30
        // days.
        head.titleLength = (short)strlen(szTitle);
        strSequence.append(reinterpret_cast<const char*>(&head), sizeof(head));
        strSequence.append(szTitle);
    }
    return strSequence;
}

// Zeroes the whole record first, so the fields not set here are 0. An empty keyword stands for a
// read by date alone.
NewsQueryRecord Query(const char* pszKeyword, int nFrom, int nTo)
{
    NewsQueryRecord query;
    memset(&query, 0, sizeof(query));
    strcpy(query.expression, "ALL");
    strncpy(query.keyword, pszKeyword, sizeof(query.keyword));
    query.dateFrom = nFrom;
    query.dateTo = nTo;
    return query;
}

// The same read through bare engine statements: the rows into title records.
int BareRead(sqlite3* pDb, const char* pszKeyword, int nFrom, int nTo, BYTE* pOutput)
{
    // The parameters are numbered, so the keyword can come first in the text and still be ?3.
    // Without a keyword neither the condition nor its binding is made, and the dates keep their
    // numbers.
    std::string strSql = "SELECT * FROM News WHERE ";
    if (pszKeyword[0] != '\0')
        strSql += "(instr(title, ?3) > 0) AND ";
    strSql += "(daydate>=?1) AND (daydate<=?2) ORDER BY daydate ASC,daytime ASC";
    sqlite3_stmt* pStatement = NULL;
    int nWritten = 0;
    if (sqlite3_prepare_v2(pDb, strSql.c_str(), -1, &pStatement, NULL) == SQLITE_OK)
    {
        sqlite3_bind_int(pStatement, 1, nFrom);
        sqlite3_bind_int(pStatement, 2, nTo);
        // SQLITE_STATIC makes the engine use the caller's text without copying it, so it must live
        // until the statement is finalized. The text is bound as it stands; a keyword outside
        // ASCII would have to be in UTF-8 already.
        if (pszKeyword[0] != '\0')
            sqlite3_bind_text(pStatement, 3, pszKeyword, -1, SQLITE_STATIC);
        // Stops before a row when the room left is less than NEWS_TITLE_ROW_ROOM, so a row is
        // never written in part.
        while (sqlite3_step(pStatement) == SQLITE_ROW && nWritten + NEWS_TITLE_ROW_ROOM <= OUTPUT_SIZE)
        {
            NewsTitleRecord head;
            memset(&head, 0, sizeof(head));
            // SELECT * is read by position, so these indexes depend on the column order of the
            // News table.
            head.daydate = sqlite3_column_int(pStatement, 0);
            head.daytime = sqlite3_column_int(pStatement, 1);
            head.num = sqlite3_column_int(pStatement, 2);
            head.important = (short)sqlite3_column_int(pStatement, 3);
            // Text is converted before it is measured, because the lengths in the output count GBK
            // bytes, not the UTF-8 bytes in the database.
            std::string strType = Gf_DbUtf8ToGbk((const char*)sqlite3_column_text(pStatement, 4));
            std::string strTitle = Gf_DbUtf8ToGbk((const char*)sqlite3_column_text(pStatement, 5));
            head.contentmark = (short)sqlite3_column_int(pStatement, 6);
            head.newssource = (BYTE)sqlite3_column_int(pStatement, 7);
            std::string strCode = Gf_DbUtf8ToGbk((const char*)sqlite3_column_text(pStatement, 8));
            // Copying one byte less than the field leaves the last zero from memset in place, so
            // an overlong value is cut but still terminated.
            strncpy(head.type, strType.c_str(), sizeof(head.type) - 1);
            strncpy(head.stkcode, strCode.c_str(), sizeof(head.stkcode) - 1);
            head.newsKey = (head.num << 1) | (head.important & 1);
            // A longer title is cut at NEWS_TITLE_CHARS, and the stored length is that of the cut
            // title.
            int nTitle = (int)std::min<size_t>(strTitle.size(), NEWS_TITLE_CHARS);
            head.titleLength = (short)nTitle;
            memcpy(pOutput + nWritten, &head, sizeof(head));
            memcpy(pOutput + nWritten + NEWS_TITLE_HEAD_SIZE, strTitle.data(), nTitle);
            // Advances by the head and the actual title length, so the next head follows the title
            // without a gap.
            nWritten += NEWS_TITLE_HEAD_SIZE + nTitle;
        }
    }
    // If the prepare failed the statement is NULL, which finalize accepts. The function then
    // returns 0 bytes, and the comparison in main rejects that.
    sqlite3_finalize(pStatement);
    return nWritten;
}

// The best of ROUNDS runs of each, the two taking turns so both see the same load.
template <class F, class G>
void BestOfTwo(F f, G g, double& fBestF, double& fBestG)
{
    // Starts above any real time, so the first round always replaces it. Taking the minimum drops
    // rounds slowed by other work on the machine.
    fBestF = fBestG = 1e30;
    for (int i = 0; i < ROUNDS; i++)
    {
        double fStart = bench::Now();
        f();
        fBestF = std::min(fBestF, bench::MillisecondsSince(fStart));
        fStart = bench::Now();
        g();
        fBestG = std::min(fBestG, bench::MillisecondsSince(fStart));
    }
}
} // namespace

int main()
{
    // Declared before the scope that holds its address, so it is destroyed after that scope.
    CModalRecorder recorder;
    CModalAnswerScope answers(&recorder);
    testsupport::UserDirScope user(L"newsbench", {L"Data\\News\\Content"});
    const std::string strPath = user.PathOf("Data\\News\\Content\\Zozaduve.kdf");
    // The database file is made before the manager is constructed; HasNewsSet then tells whether
    // the manager has a store to work with.
    if (!Gf_CreateNewsDatabase(strPath.c_str()))
    {
        printf("newsdb: the database could not be made\n");
        return 1;
    }
    CNewsManager* pManager = new CNewsManager;
    if (!pManager->HasNewsSet())
    {
        printf("newsdb: the database did not open\n");
        return 1;
    }

    // Storing: a new day each round (a day stored again replaces its rows).
    double fStore = 1e30;
    for (int nDay = 0; nDay < DAYS; nDay++)
    {
        // The day's bytes are built before the clock starts, so only the storing is timed.
        const std::string strDay = DaySequence(FIRST_DAY + nDay, nDay * TITLES_PER_DAY);
        double fStart = bench::Now();
        int nResult =
            pManager->SaveDayTitles(FIRST_DAY + nDay, reinterpret_cast<const BYTE*>(strDay.data()), (int)strDay.size());
        double fElapsed = bench::MillisecondsSince(fStart);
        if (nResult != 1)
        {
            printf("newsdb: storing day %d failed\n", FIRST_DAY + nDay);
            return 1;
        }
        // The reported figure is the fastest of the 30 stores, not their mean.
        fStore = std::min(fStore, fElapsed);
    }
    bench::Report("newsdb_store_day_5000_titles", fStore, "ms");

    // Both ways of reading write into this one buffer, so neither gains from a different piece of
    // memory.
    std::vector<BYTE> output(OUTPUT_SIZE);
    // 20260111, a day with others stored before and after it, so the date range has to select
    // 5,000 titles out of 150,000.
    const int nDay = FIRST_DAY + 10;
    const NewsQueryRecord dayQuery = Query("", nDay, nDay);
    // The reference keeps its engine connection open, as the manager does.
    sqlite3* pBareDb = NULL;
    if (sqlite3_open_v2(Gf_DbAnsiPathToUtf8(strPath.c_str()).c_str(), &pBareDb, SQLITE_OPEN_READWRITE, NULL) !=
        SQLITE_OK)
    {
        printf("newsdb: the bare connection did not open\n");
        return 1;
    }
    // One query through the manager and the same read through bare statements,
    // taking turns; both must give the same bytes.
    auto compare = [&](const char* pszName, const NewsQueryRecord& query, const char* pszKeyword, int nFrom, int nTo)
    {
        // Each run overwrites its count, so the values checked are those of the last round. Both
        // must be above 0 and equal; otherwise no times are reported and main ends with 1.
        int nBytes = 0, nBareBytes = 0;
        double fWrapped = 0, fBare = 0;
        BestOfTwo([&]() { nBytes = pManager->GetNewsTitle(&query, output.data(), OUTPUT_SIZE, TRUE); },
                  [&]() { nBareBytes = BareRead(pBareDb, pszKeyword, nFrom, nTo, output.data()); }, fWrapped, fBare);
        if (nBytes <= 0 || nBytes != nBareBytes)
        {
            printf("newsdb: %s read %d bytes, the bare read %d\n", pszName, nBytes, nBareBytes);
            return false;
        }
        const std::string strName = pszName;
        bench::Report(strName.c_str(), fWrapped, "ms");
        bench::Report((strName + "_bare").c_str(), fBare, "ms");
        // Above 1 means the manager is slower: 12 ms against 10 ms gives 1.2 x.
        bench::Report((strName + "_ratio").c_str(), fWrapped / fBare, "x");
        return true;
    };
    // The day read runs first, and if it fails the keyword query is skipped. The keyword and dates
    // are given twice, once in the query record and once for the bare read, and the two must
    // agree.
    if (!compare("newsdb_read_day", dayQuery, "", nDay, nDay) ||
        !compare("newsdb_keyword_30_days", Query("rarekey", FIRST_DAY, FIRST_DAY + DAYS - 1), "rarekey", FIRST_DAY,
                 FIRST_DAY + DAYS - 1))
        return 1;
    // The bare connection is closed and the manager deleted while the folder scope, declared
    // earlier, still exists.
    sqlite3_close(pBareDb);
    delete pManager;
    return bench::ExitCode();
}
