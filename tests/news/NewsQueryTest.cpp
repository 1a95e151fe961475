// The saved news queries: the list's operations, query.dat byte by byte, every
// damaged form of it, the files that cannot be read or written, and the main
// frame's hooks that load and save them and show their names.
#include "NewsTestSupport.h"

#include "NewsDirectory.h"
#include "NewsServices.h"
#include "Query.h"
#include "QueryFileBytes.h"

#include "Archive.h"
#include "Exception.h"
#include "FrameToolServices.h"
#include "GuardPage.h"
#include "LanguageScope.h"
#include "MainFrameFixture.h"
#include "MemFile.h"
#include "NeighbourServices.h"
#include "GlobalHooks.h"
#include "FrameIds.h"
#include "SafeFile.h"

using namespace newstest;

namespace
{
// Reads query bytes placed before a guard page; true when they were damage.
bool ReadIsDamaged(const std::string& str)
{
    CGuardedBuffer guarded(str.size() + 1);
    BYTE* p = guarded.Place(str.data(), str.size());
    EXPECT_NE(nullptr, p);
    EXPECT_TRUE(guarded.IsGuarded());
    CMemFile file(p, (UINT)str.size());
    try
    {
        Gf_ReadNewsQueries(file);
    }
    catch (CException* e)
    {
        e->Delete();
        return true;
    }
    return false;
}

class NewsQueryTest : public NewsFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(L"newsquery", false));
        InitNewsDirectory();
        FreeNewsQueries();
    }
    void TearDown() override
    {
        FreeNewsQueries();
        NewsFixture::TearDown();
        InitNewsDirectory();
    }
    std::wstring QueryFile() const { return m_user->WidePathOf(L"Data\\News\\Config\\query.dat"); }
    std::string FileBytes() const { return testsupport::ReadWholeFile(QueryFile()); }
    bool WriteFile(const std::string& str) const { return testsupport::WriteWholeFile(QueryFile(), str); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        CString strName;
        for (int i = 0; GetNewsQueryName(i, strName); i++)
            names.push_back((LPCTSTR)strName);
        return names;
    }
    std::string DamagedText() const
    {
        return "读取页面文件 " + m_user->PathOf("Data\\News\\Config\\query.dat") + " 时出错，文件可能已损坏。";
    }

    testsupport::LanguageScope m_language;
};

TEST_F(NewsQueryTest, SetGetAndRemoveKeepTheNumbering)
{
    CString strName = "unchanged";
    EXPECT_EQ(0, GetNewsQueryName(0, strName));
    EXPECT_EQ(0, SetNewsQuery("first", "GN", "", "", -1));
    EXPECT_EQ(1, SetNewsQuery("second", "GN", "", "", -1));
    EXPECT_EQ(2, SetNewsQuery("third", "ALL", "kw", "600001", -1));
    EXPECT_EQ(1, SetNewsQuery("SECOND", "GN", "", "", 1));
    // Indexes outside the list change nothing.
    EXPECT_EQ(-1, SetNewsQuery("x", "", "", "", 3));
    EXPECT_EQ(-1, SetNewsQuery("x", "", "", "", -2));
    EXPECT_EQ(0, GetNewsQueryName(3, strName));
    EXPECT_EQ(0, GetNewsQueryName(-1, strName));
    EXPECT_STREQ("unchanged", strName);
    RemoveNewsQuery(3);
    RemoveNewsQuery(-1);
    EXPECT_EQ((std::vector<std::string>{"first", "SECOND", "third"}), Names());
    RemoveNewsQuery(0);
    EXPECT_EQ((std::vector<std::string>{"SECOND", "third"}), Names());
    EXPECT_STREQ("600001", Gf_GetNewsQuery(1)->m_szCode);
    // Texts too long for a field are cut at a character boundary.
    EXPECT_EQ(2, SetNewsQuery("一二三四五六七八九十", "", "", "1234567890", -1));
    EXPECT_STREQ("一二三四五六七八九", Gf_GetNewsQuery(2)->m_szName);
    EXPECT_STREQ("123456789", Gf_GetNewsQuery(2)->m_szCode);
    EXPECT_EQ(3, FreeNewsQueries());
    EXPECT_EQ(0, FreeNewsQueries());
}

TEST_F(NewsQueryTest, FileBytesAreTheArchivedObjectArray)
{
    SaveNewsQueries();
    EXPECT_EQ(std::string("\x00\x00", 2), FileBytes());
    SetNewsQuery("甲公司", "GN", "利润", "600001", -1);
    SetNewsQuery("Beta", "ALL", "", "", -1);
    SaveNewsQueries();
    EXPECT_EQ(396u, FileBytes().size());
    EXPECT_EQ(TwoQueryFile(), FileBytes());
    EXPECT_TRUE(Boxes().empty());
    // Read back.
    FreeNewsQueries();
    LoadNewsQueries();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ((std::vector<std::string>{"甲公司", "Beta"}), Names());
    EXPECT_STREQ("利润", Gf_GetNewsQuery(0)->m_szKeyword);
    EXPECT_STREQ("ALL", Gf_GetNewsQuery(1)->m_szExpression);
}

TEST_F(NewsQueryTest, FieldsWithoutTheirZeroEndWithinTheField)
{
    std::string str = TwoQueryFile();
    memset(&str[14], 'N', 20);       // the first name
    memset(&str[14 + 180], 'C', 10); // its code
    ASSERT_TRUE(WriteFile(str));
    LoadNewsQueries();
    ASSERT_EQ(2u, Names().size());
    EXPECT_EQ(std::string(19, 'N'), Names()[0]);
    EXPECT_STREQ("CCCCCCCCC", Gf_GetNewsQuery(0)->m_szCode);
    EXPECT_STREQ("GN", Gf_GetNewsQuery(0)->m_szExpression);
}

// Every cut of the file is damage found while reading: the queries before
// the cut stay; nothing reads past the bytes (they end at a guard page).
TEST_F(NewsQueryTest, EveryCutLengthKeepsTheQueriesBeforeIt)
{
    const std::string strFile = TwoQueryFile();
    for (size_t n = 0; n < strFile.size(); n++)
    {
        EXPECT_TRUE(ReadIsDamaged(strFile.substr(0, n))) << n;
        // Two queries need at least 2 + 2 * 192 bytes: a shorter file is damaged
        // at its count; a longer one keeps the first query.
        EXPECT_EQ(n >= 2 + 2 * 192 ? 1 : 0, (int)g_NewsQueries.GetSize()) << n;
        FreeNewsQueries();
    }
    // Through the file: the damage is told with the path.
    ASSERT_TRUE(WriteFile(strFile.substr(0, 390)));
    LoadNewsQueries();
    EXPECT_EQ((std::vector<std::string>{"甲公司"}), Names());
    EXPECT_EQ((std::vector<std::string>{DamagedText()}), Boxes());
}

// query.dat written by the program with one query listed twice (the writer
// stores a reference to the query written before), followed by bytes enough
// for the count: the reference is damage, the queries before it stay, and
// each query is freed once.
TEST_F(NewsQueryTest, AQueryStoredTwiceIsDamageAndEachQueryIsFreedOnce)
{
    for (int nTwice : {0, 1})
    {
        SCOPED_TRACE(nTwice);
        SetNewsQuery("甲公司", "GN", "利润", "600001", -1);
        SetNewsQuery("Beta", "ALL", "", "", -1);
        g_NewsQueries.Add(g_NewsQueries[nTwice]);
        SaveNewsQueries();
        g_NewsQueries.RemoveAt(2);
        EXPECT_EQ(2, FreeNewsQueries());
        std::string str = FileBytes();
        ASSERT_EQ(str.size(), 2u + 12 + 190 + 2 + 190 + 2);
        str += std::string(190, '\0');
        ASSERT_TRUE(WriteFile(str));
        const size_t nBoxes = Boxes().size();
        LoadNewsQueries();
        EXPECT_EQ((std::vector<std::string>{"甲公司", "Beta"}), Names());
        ASSERT_EQ(nBoxes + 1, Boxes().size());
        EXPECT_EQ(DamagedText(), Boxes().back());
        EXPECT_EQ(2, FreeNewsQueries());
    }
}

TEST_F(NewsQueryTest, CountsTheFileCannotHoldAreDamageBeforeAnythingIsMade)
{
    const std::string strOne = TwoQueryFile().substr(2, 12 + 190);
    struct Case
    {
        const char* pszName;
        std::string strCount;
    };
    const Case cases[] = {{"16-bit count", std::string("\xFE\xFF", 2)},
                          {"32-bit count", std::string("\xFF\xFF\xFF\xFF\xFF\xFF", 6)},
                          {"32-bit count just too big", std::string("\xFF\xFF\x02\x00\x00\x00", 6)},
                          {"16-bit count of two", std::string("\x02\x00", 2)}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(ReadIsDamaged(c.strCount + strOne)) << c.pszName;
        EXPECT_EQ(0, (int)g_NewsQueries.GetSize()) << c.pszName;
        FreeNewsQueries();
    }
    // A count of one in the long form is read.
    const std::string str = std::string("\xFF\xFF\x01\x00\x00\x00", 6) + strOne;
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(str.data())), (UINT)str.size());
    Gf_ReadNewsQueries(file);
    EXPECT_EQ((std::vector<std::string>{"甲公司"}), Names());
}

TEST_F(NewsQueryTest, MissingFileTellsWithStringFortyAndStartsEmpty)
{
    SetNewsQuery("old", "", "", "", -1);
    LoadNewsQueries();
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ((std::vector<std::string>{"无法打开新闻文件 Query.dat ！"}), Boxes());
}

// A query.dat that cannot be replaced (held open by another program) or a
// folder that is not there: nothing is said, the file keeps its bytes and the
// queries in memory stay listed.
TEST_F(NewsQueryTest, UnwritableFileIsLeftAloneSilently)
{
    ASSERT_TRUE(WriteFile(TwoQueryFile()));
    LoadNewsQueries();
    SetNewsQuery("new", "", "", "", -1);
    {
        HANDLE hHeld = ::CreateFileW(QueryFile().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        SaveNewsQueries();
        ::CloseHandle(hHeld);
    }
    EXPECT_EQ(TwoQueryFile(), FileBytes());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ((std::vector<std::string>{"甲公司", "Beta", "new"}), Names());
    // No work file is left beside it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(Gf_WorkFilePath(Gf_GetNewsQueryFilePath()).GetString()));
    ASSERT_TRUE(::DeleteFileW(QueryFile().c_str()));
    ASSERT_TRUE(::RemoveDirectoryW(m_user->WidePathOf(L"Data\\News\\Config").c_str()));
    SaveNewsQueries();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(3u, Names().size());
}

// A query whose content cannot be written: the old file stays, string 19 is shown.
class CUnwritableQuery : public CQuery
{
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            AfxThrowArchiveException(CArchiveException::genericException);
        CQuery::Serialize(ar);
    }
};

TEST_F(NewsQueryTest, WriteFailureKeepsTheOldFileAndTellsIt)
{
    ASSERT_TRUE(WriteFile(TwoQueryFile()));
    LoadNewsQueries();
    g_NewsQueries.Add(new CUnwritableQuery);
    SaveNewsQueries();
    EXPECT_EQ(TwoQueryFile(), FileBytes());
    EXPECT_EQ((std::vector<std::string>{"保存页面文件时出错！"}), Boxes());
    EXPECT_EQ(3u, Names().size());
}

} // namespace
