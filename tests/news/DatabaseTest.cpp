// The database layer: one engine connection per file whatever the path's
// spelling, never a file made by an open, texts kept as UTF-8 and read back
// as GBK, and a statement whose rows ended keeps no read lock.
#include "NewsTestSupport.h"

#include "Database.h"

#include <sqlite3.h>

using namespace newstest;

namespace
{
class DatabaseTest : public NewsFixture
{
};

TEST_F(DatabaseTest, OneEngineConnectionPerFile)
{
    CDbConnection first, second;
    ASSERT_TRUE(first.Open(DatabasePath().c_str(), "News"));
    // The same file by another spelling: upper case and a detour through "..".
    std::string strOther = m_user->Path() + "\\DATA\\News\\..\\News\\Content\\ZOZADUVE.KDF";
    ASSERT_TRUE(second.Open(strOther.c_str(), "news"));
    EXPECT_EQ(first.GetHandle(), second.GetHandle());
    ASSERT_TRUE(first.BeginTransaction());
    EXPECT_TRUE(second.InTransaction());
    EXPECT_FALSE(second.BeginTransaction());
    first.RollbackTransaction();
    EXPECT_FALSE(second.InTransaction());
    // The engine connection lives while one user is left.
    first.Close();
    EXPECT_TRUE(second.Execute("DELETE FROM News"));
}

TEST_F(DatabaseTest, OpenNeverMakesAFile)
{
    CDbConnection db;
    const std::string strMissing = m_user->PathOf("Data\\News\\Content\\missing.kdf");
    EXPECT_FALSE(db.Open(strMissing.c_str()));
    EXPECT_STREQ("unable to open database file", db.GetLastError());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(strMissing.c_str()));
    CString strError;
    EXPECT_FALSE(Gf_DbCreateFile(DatabasePath().c_str(), "CREATE TABLE X (a);", strError));
}

TEST_F(DatabaseTest, TextsAreStoredAsUtf8AndReadAsGbk)
{
    CDbConnection db;
    ASSERT_TRUE(db.Open(DatabasePath().c_str(), "News"));
    CDbStatement insert;
    // "期货" in GBK.
    ASSERT_TRUE(insert.Prepare(db, "INSERT INTO News (daydate, num, title) VALUES (1, 1, ?1)"));
    ASSERT_TRUE(insert.BindText(1, "\xC6\xDA\xBB\xF5 A"));
    ASSERT_TRUE(insert.Execute());
    CDbStatement select;
    ASSERT_TRUE(select.Prepare(db, "SELECT title, hex(title), length(title) FROM News WHERE title LIKE ?1"));
    // One character of LIKE's "_" is one Chinese letter.
    ASSERT_TRUE(select.BindText(1, "_\xBB\xF5%"));
    ASSERT_EQ(1, select.Step());
    EXPECT_STREQ("\xC6\xDA\xBB\xF5 A", select.GetText(0));
    EXPECT_STREQ("E69C9FE8B4A72041", select.GetText(1));
    EXPECT_EQ(4, select.GetInt(2));
    char szCut[4];
    EXPECT_EQ(2, select.GetText(0, szCut, sizeof(szCut))); // a letter is never split
    EXPECT_STREQ("\xC6\xDA", szCut);
    EXPECT_EQ(0, select.Step());
}

TEST_F(DatabaseTest, AStatementWhoseRowsEndedHoldsNoReadLock)
{
    {
        CDbConnection db;
        ASSERT_TRUE(db.Open(DatabasePath().c_str(), "News"));
        ASSERT_TRUE(
            db.Execute("INSERT INTO News (daydate, num) VALUES (1, 1); INSERT INTO News (daydate, num) VALUES (1, 2)"));
    }
    CDbConnection db;
    ASSERT_TRUE(db.Open(DatabasePath().c_str(), "News"));
    CDbStatement select;
    ASSERT_TRUE(select.Prepare(db, "SELECT num FROM News ORDER BY num"));
    // Another engine connection (as another program would have) writes only when no read is pending.
    sqlite3* pOther = NULL;
    ASSERT_EQ(SQLITE_OK, sqlite3_open_v2(Gf_DbAnsiPathToUtf8(DatabasePath().c_str()).c_str(), &pOther,
                                         SQLITE_OPEN_READWRITE, NULL));
    ASSERT_EQ(1, select.Step());
    EXPECT_EQ(SQLITE_BUSY, sqlite3_exec(pOther, "DELETE FROM News WHERE num = 1", NULL, NULL, NULL));
    ASSERT_EQ(1, select.Step());
    ASSERT_EQ(0, select.Step());
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(pOther, "DELETE FROM News WHERE num = 1", NULL, NULL, NULL));
    sqlite3_close(pOther);
    // Stepping again starts over.
    ASSERT_EQ(1, select.Step());
    EXPECT_EQ(2, select.GetInt(0));
}
} // namespace
