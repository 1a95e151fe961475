// The statement wrapper and the news database log: opening only a real news
// database (untouched otherwise, one log line), the closed connection's
// refusal, the log's lines and their cut, and the record set's reads.
#include "NewsTestSupport.h"

#include "AdoConnection.h"
#include "Clock.h"
#include "Database.h"

using namespace newstest;

namespace
{
// Replaces the clock source with one the tests move themselves, so whole log lines, stamp
// included, can be compared as text.
class AdoConnectionTest : public NewsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(L"ado", false));
        // 2026-03-05 06:07:08 UTC: the log's local time is that of the process's zone.
        SYSTEMTIME st = {2026, 3, 4, 5, 6, 7, 8, 0};
        // The third number of the initializer is the weekday, 4 for Thursday, not the day of the
        // month.
        m_clock.SetUtcTime(st);
        AfxSetClockSource(&m_clock);
    }
    void TearDown() override
    {
        // Takes the pointer to m_clock away before the fixture, and the member with it, is
        // destroyed.
        AfxSetClockSource(nullptr);
        NewsFixture::TearDown();
    }
    // Builds the ending of a log line from the clock as it stands at the call, so it matches a
    // line only while the clock shows the same second as when the line was written.
    std::string Stamp()
    {
        SYSTEMTIME st;
        AfxGetClockLocalTime(&st);
        char sz[32];
        snprintf(sz, sizeof(sz), " %04d-%02d-%02d %02d:%02d'%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                 st.wSecond);
        return sz;
    }
    CFixedClockSource m_clock;
};

struct BadFileCase
{
    const char* pszName;
    bool bCreate;
    std::string strContent; // written as it is; "schema:" makes a database of that schema
    const char* pszError;
};

void PrintTo(const BadFileCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class AdoOpenFailureTest : public AdoConnectionTest, public ::testing::WithParamInterface<BadFileCase>
{
};

// Puts the case's file in place, keeps its bytes, lets Open fail and compares, so a write made
// while rejecting the file would show.
TEST_P(AdoOpenFailureTest, RefusesWithOneLogLineAndLeavesTheFile)
{
    const BadFileCase& c = GetParam();
    std::string strBefore;
    if (c.bCreate && c.strContent.compare(0, 7, "schema:") == 0)
    {
        CString strError;
        ASSERT_TRUE(Gf_DbCreateFile(DatabasePath().c_str(), c.strContent.c_str() + 7, strError)) << (LPCTSTR)strError;
    }
    else if (c.bCreate)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(WideDatabasePath(), c.strContent));
    }
    bool bExists = false;
    const std::vector<BYTE> before = testsupport::ReadWholeFileBytes(WideDatabasePath(), &bExists);
    ASSERT_EQ(c.bCreate, bExists);

    CAdoConnection connection;
    EXPECT_FALSE(connection.Open(DatabasePath().c_str(), -1));
    EXPECT_FALSE(connection.IsOpened());
    const std::vector<std::string> lines = m_cwd->LogLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(std::string(c.pszError) + Stamp(), lines[0]);

    bool bAfter = false;
    EXPECT_EQ(before, testsupport::ReadWholeFileBytes(WideDatabasePath(), &bAfter));
    // An empty file made by Open would hold no bytes, just like a missing one, so existence is
    // compared as well.
    EXPECT_EQ(c.bCreate, bAfter);
    // SQLite keeps its rollback journal beside the database under this name; none may be left
    // behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW((WideDatabasePath() + L"-journal").c_str()));
}

std::string BadFileName(const ::testing::TestParamInfo<BadFileCase>& info)
{
    return info.param.pszName;
}

// Open must fail for three different reasons: there is nothing to open, the bytes are not a
// database, or the file is a real database without a News table, which shows only when that table
// is looked for.
INSTANTIATE_TEST_SUITE_P(
    Files, AdoOpenFailureTest,
    ::testing::Values(BadFileCase{"Missing", false, "", "unable to open database file"},
                      BadFileCase{"TextFile", true, std::string(3000, 'x') + "\r\nnot a database\r\n",
                                  "file is not a database"},
                      BadFileCase{"ForeignDatabase", true, "schema:CREATE TABLE Quotes (code TEXT, price INTEGER);",
                                  "no such table: News"}),
    BadFileName);

TEST_F(AdoConnectionTest, OpensAUserDirectoryWithChineseLetters)
{
    // "用户数据" in the ANSI code page (GBK): the path reaches the engine in UTF-8.
    testsupport::UserDirScope user(L"\x7528\x6237\x6570\x636E", {L"Data\\News\\Content"});
    ASSERT_TRUE(user.IsValid());
    const std::string strPath = user.PathOf("Data\\News\\Content\\Zozaduve.kdf");
    ASSERT_NE(std::string::npos, strPath.find("\xD3\xC3\xBB\xA7")) << "the folder name is GBK";
    ASSERT_TRUE(Gf_CreateNewsDatabase(strPath.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES,
              ::GetFileAttributesW(user.WidePathOf(L"Data\\News\\Content\\Zozaduve.kdf").c_str()));
    CAdoConnection connection;
    EXPECT_TRUE(connection.Open(strPath.c_str(), -1));
    // The path must come back out of the connection string byte for byte, GBK letters included.
    EXPECT_EQ(strPath, (LPCTSTR)CAdoConnection::GetDataSourcePath(connection.GetConnectionString()));
    EXPECT_EQ("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + strPath + ";Persist Security Info=False",
              (LPCTSTR)connection.GetConnectionString());
    // Starts at -1 so that the expected 0 proves the count was written. DELETE * is Jet syntax
    // that SQLite's own grammar does not have, yet the statement is expected to succeed.
    long lRows = -1;
    EXPECT_TRUE(connection.ExecuteCommand("DELETE * FROM news WHERE daydate < 1", -1, &lRows));
    EXPECT_EQ(0, lRows);
    EXPECT_TRUE(connection.Close());
    EXPECT_EQ("", m_cwd->Log());
}

TEST_F(AdoConnectionTest, ExecuteOnAClosedConnectionIsRefused)
{
    CAdoConnection connection;
    EXPECT_FALSE(connection.ExecuteCommand("DELETE * FROM news", -1, NULL));
    CAdoRecordset records(&connection);
    EXPECT_FALSE(records.Open("SELECT * FROM News"));
    EXPECT_EQ((std::vector<std::string>{"ado object didn't open,can't execute!" + Stamp(),
                                        "ado object didn't open,can't execute!" + Stamp()}),
              m_cwd->LogLines());
}

TEST_F(AdoConnectionTest, ConstructorThatOpensLogsAFailedOpen)
{
    CAdoConnection connection(DatabasePath().c_str(), -1);
    EXPECT_FALSE(connection.IsOpened());
    // Two lines in this order: the engine's text from the failed open, then a second message.
    // Calling Open directly gives just the first.
    EXPECT_EQ((std::vector<std::string>{"unable to open database file" + Stamp(), "Error to Open database!" + Stamp()}),
              m_cwd->LogLines());
}

TEST_F(AdoConnectionTest, StatementErrorsAreLoggedWithTheEngineText)
{
    ASSERT_TRUE(Gf_CreateNewsDatabase(DatabasePath().c_str()));
    CAdoConnection connection;
    ASSERT_TRUE(connection.Open(DatabasePath().c_str(), -1));
    EXPECT_FALSE(connection.ExecuteCommand("ALTER TABLE News DROP COLUMN content", -1, NULL));
    EXPECT_FALSE(connection.ExecuteCommand("DELETE FROM news; DELETE FROM news", -1, NULL));
    const std::vector<std::string> lines = m_cwd->LogLines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("no such column: \"content\"" + Stamp(), lines[0]);
    EXPECT_EQ("more than one statement" + Stamp(), lines[1]);
}

TEST_F(AdoConnectionTest, LogLinesFollowInOrderWithTheInjectedClock)
{
    Gf_WriteNewsDbLog("first");
    // 61 seconds change both the minute and the second, 07'08 to 08'09, so the two stamps cannot
    // be mixed up.
    m_clock.Advance(61 * 1000);
    Gf_WriteNewsDbLog("second");
    SYSTEMTIME st;
    AfxGetClockLocalTime(&st);
    char szSecond[32];
    snprintf(szSecond, sizeof(szSecond), " %04d-%02d-%02d %02d:%02d'%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    // Turns the clock back so that Stamp() gives the first line's time again; szSecond holds the
    // other.
    m_clock.Advance(-61 * 1000);
    EXPECT_EQ("first" + Stamp() + "\r\nsecond" + szSecond + "\r\n", m_cwd->Log());
    // The stamp's form, read from the clock of this test: 2026-03-05 at 06:07'08 UTC.
    EXPECT_EQ(20u, Stamp().size());
    // Only the seconds are compared, since the process's zone may shift hours and minutes.
    // Position 17 comes after a space, the date, a space and hh:mm: 1 + 10 + 1 + 5.
    EXPECT_EQ("'08", Stamp().substr(17));
}

TEST_F(AdoConnectionTest, ALongChineseMessageIsCutBetweenCharactersInsideTheLine)
{
    // 200 characters of "新" (GBK D0 C2) after one ASCII letter: 401 bytes.
    std::string strMessage = "x";
    for (int i = 0; i < 200; i++)
        strMessage += "\xD0\xC2";
    Gf_WriteNewsDbLog(strMessage.c_str());
    const std::string strLog = m_cwd->Log();
    ASSERT_LT(strLog.size(), (size_t)NEWS_DB_LOG_LINE_SIZE);
    const std::string strTail = Stamp() + "\r\n";
    // However long the message, the stamp and the line end must survive, so the cut has to come
    // out of the message.
    ASSERT_EQ(strTail, strLog.substr(strLog.size() - strTail.size()));
    const std::string strKept = strLog.substr(0, strLog.size() - strTail.size());
    // 260 bytes less the stamp (22) and the zero: 237, which cuts after x and 118 whole characters.
    EXPECT_EQ(strMessage.substr(0, 1 + 2 * 118), strKept);
}

TEST_F(AdoConnectionTest, AReadOnlyLogIsLeftAlone)
{
    const std::wstring strLog = m_cwd->Folder().File(L"CorvilNews.log");
    ASSERT_TRUE(testsupport::WriteWholeFile(strLog, std::string("old line\r\n")));
    // Keeps the log from being opened for writing. The attribute is taken off at the end because
    // Windows does not delete read-only files.
    ASSERT_TRUE(::SetFileAttributesW(strLog.c_str(), FILE_ATTRIBUTE_READONLY));
    Gf_WriteNewsDbLog("lost");
    EXPECT_EQ("old line\r\n", m_cwd->Log());
    ::SetFileAttributesW(strLog.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(AdoConnectionTest, RecordsetReadsRowsByIndexAndName)
{
    ASSERT_TRUE(Gf_CreateNewsDatabase(DatabasePath().c_str()));
    CAdoConnection connection;
    ASSERT_TRUE(connection.Open(DatabasePath().c_str(), -1));
    CAdoParameters row1, row2;
    // The order of the Add calls is the numbering of the parameters: the first fills ?1, daydate,
    // and the ninth ?9, stkcode.
    for (CAdoParameters* p : {&row1, &row2})
    {
        p->AddInt(p == &row1 ? 20260101 : 20260102);
        p->AddInt(93000);
        p->AddInt(p == &row1 ? 7 : 8);
        p->AddInt(-1);
        p->AddText("GN");
        // The apostrophe would end a quoted SQL literal; as a bound parameter it is plain text.
        p->AddText(p == &row1 ? "\xD0\xC2\xCE\xC5 it's" : "second");
        p->AddInt(0);
        p->AddInt(3);
        p->AddText("600000");
    }
    ASSERT_TRUE(connection.ExecuteCommand(
        "INSERT INTO News (daydate, daytime, num, important, type, title, contentmark, newssource, stkcode) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        -1, NULL, row1));
    ASSERT_TRUE(connection.ExecuteCommand(
        "INSERT INTO News (daydate, daytime, num, important, type, title, contentmark, newssource, stkcode) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        -1, NULL, row2));

    CAdoRecordset records(&connection);
    // Ordering by num puts 7 before 8, so row1 is row 1 of the result. The NULL column serves the
    // null reads below.
    ASSERT_TRUE(records.Open("SELECT daydate, title, NULL AS empty, important FROM News ORDER BY num")) << m_cwd->Log();
    EXPECT_TRUE(records.IsOpened());
    EXPECT_EQ(2, records.GetRecordCount());
    EXPECT_EQ(4, records.GetFieldCount());
    CString strValue = "stale";
    // Rows count from 1 and fields from 0, so this is the title of the first row.
    EXPECT_TRUE(records.GetFieldValue(1, 1, strValue));
    EXPECT_STREQ("\xD0\xC2\xCE\xC5 it's", strValue);
    EXPECT_TRUE(records.GetFieldValue(2, "TITLE", strValue));
    EXPECT_STREQ("second", strValue);
    EXPECT_TRUE(records.GetFieldValue(1, "daydate", strValue));
    EXPECT_STREQ("20260101", strValue);
    EXPECT_TRUE(records.GetFieldValue(2, 3, strValue));
    EXPECT_STREQ("-1", strValue);
    // Old text in the variable shows that reading a null replaces it with an empty string and
    // still succeeds.
    strValue = "stale";
    EXPECT_TRUE(records.GetFieldValue(1, "empty", strValue));
    EXPECT_STREQ("", strValue);
    CString strName;
    BOOL bNull = FALSE;
    // GetFieldValue makes null and empty text look alike; GetField tells them apart through bNull.
    EXPECT_TRUE(records.GetField(2, 2, strName, bNull, strValue));
    EXPECT_STREQ("empty", strName);
    EXPECT_TRUE(bNull);
    EXPECT_EQ(3, records.FindField(1, "important"));
    EXPECT_EQ(-1, records.FindField(1, "missing"));
    for (int nRow : {0, 3, -1})
    {
        EXPECT_FALSE(records.GetFieldValue(nRow, 0, strValue)) << nRow;
        EXPECT_FALSE(records.GetFieldValue(nRow, "title", strValue)) << nRow;
        EXPECT_EQ(-1, records.FindField(nRow, "title")) << nRow;
    }
    EXPECT_FALSE(records.GetFieldValue(1, 4, strValue));
    EXPECT_FALSE(records.GetFieldValue(1, "missing", strValue));
    records.MoveFirst();
    EXPECT_FALSE(records.IsBOF());
    records.MoveLast();
    EXPECT_FALSE(records.IsEOF());
    // The last row is still a row; EOF comes one step after it.
    records.MoveNext();
    EXPECT_TRUE(records.IsEOF());
    records.Close();
    EXPECT_FALSE(records.IsOpened());
    EXPECT_FALSE(records.GetFieldValue(1, 0, strValue));
    EXPECT_FALSE(records.Open("SELECT missing FROM Nowhere"));
    // The log holds this one line for the whole test, so the refused reads above, by row, by field
    // and after Close, must log nothing.
    EXPECT_EQ(std::vector<std::string>{"no such table: Nowhere" + Stamp()}, m_cwd->LogLines());
}
} // namespace
