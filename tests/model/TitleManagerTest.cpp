// The title manager: the title table and its lookups, and the renames read from
// ChangeTitle.txt of the user directory (sections, malformed lines, unknown
// ids, section codes at their limits, double-byte texts, missing files).
#include "TitleManager.h"
#include "TitleRename.h"
#include "UserDir.h"
#include "UserDirScope.h"
#include "WholeFile.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>

using namespace modeltest;

namespace
{
// Builds a table in which the id, name and flags follow from the index: titles[0] has id 1, "T1",
// price flag 1 and width 1.75. The fixed overwrites below reach index 21, so nCount must be at
// least 22. They make ids 6, 13, 21 and 22 the special cases that the tests look up by number.
std::vector<CTitleItem> MakeTitles(int nCount)
{
    std::vector<CTitleItem> titles(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
    {
        CTitleItem& item = titles[size_t(i)];
        item.m_byTitleId = BYTE(i + 1);
        snprintf(item.m_szName, sizeof(item.m_szName), "T%d", i + 1);
        // Odd ids get the price flag and each third id is sortable, so the two flags differ in
        // pattern and a lookup that returned the wrong field would show up.
        item.m_byPriceFlag = BYTE((i + 1) % 2);
        item.m_bySortable = BYTE((i + 1) % 3 == 0);
        item.m_bySpare1 = BYTE(i + 100);
        // The cast wraps for high ids: index 56 gives 256, stored as 0, and index 65 gives 265,
        // stored as 9. Expected values have to go through the same BYTE cast.
        item.m_bySpare2 = BYTE(i + 200);
        item.m_fWidth = float(i + 1) + 0.75f;
    }
    // A double-byte name of four bytes for id 6, the id that the rename tests use to see the plain
    // table name come through.
    strcpy(titles[5].m_szName, "最新");
    strcpy(titles[12].m_szName, "成交量");
    memcpy(titles[20].m_szName, "ABCDEFGHIJKLMNOPQ", 17); // no terminating zero
    // Id 22 gets a negative width, to show which way the conversion to int rounds.
    titles[21].m_fWidth = -1.5f;
    return titles;
}

// A user directory of its own with Data\System, set in g_szUserDir while the
// test runs.
class TitleManagerTest : public ::testing::Test
{
protected:
    // Stops the test unless the scope object has already put its own directory, ending in a
    // backslash, into g_szUserDir. The managers read their rename file through that global, so a
    // wrong value here would let them read some other directory.
    void SetUp() override
    {
        ASSERT_TRUE(m_userDir.IsValid());
        std::string strUserDir = m_userDir.Path() + "\\";
        // Strictly less, because the terminating zero needs a place in the buffer too.
        ASSERT_LT(strUserDir.size(), sizeof(g_szUserDir));
        ASSERT_STREQ(strUserDir.c_str(), g_szUserDir);
    }

    // Call this before constructing the manager, since the constructor reads the file; a later
    // write takes effect only through LoadChangeTitle. A failed assertion in here leaves this
    // helper but does not end the calling test.
    void WriteChangeTitle(const std::string& strText)
    {
        ASSERT_TRUE(testsupport::WriteWholeFile(m_userDir.WidePathOf(L"Data\\System\\ChangeTitle.txt"), strText));
    }
    std::string ChangeTitlePath() const { return m_userDir.PathOf("Data\\System\\ChangeTitle.txt"); }

    // Joins the return value and the text into one string, so a single comparison checks both:
    // "1:Last" is a name that was found, "0:" a refusal with an empty text.
    static std::string ExchangeTitle(const CTitleManager& manager, int nExchange, int nTitleId, int nBufSize = 64)
    {
        // The eight extra 'x' bytes lie beyond the size passed to the manager. They must still be
        // there after the call, which catches a write past nBufSize.
        std::string strBuffer(size_t(nBufSize) + 8, 'x');
        int nResult = manager.GetExchangeTitleName(BYTE(nExchange), BYTE(nTitleId), &strBuffer[0], nBufSize);
        EXPECT_EQ(std::string(8, 'x'), strBuffer.substr(size_t(nBufSize)));
        // Goes through c_str() so that the text ends at the zero the manager wrote; the untouched
        // 'x' filling behind it must not take part in the comparison.
        return std::to_string(nResult) + ":" + strBuffer.c_str();
    }
    // Works as ExchangeTitle does, guard bytes included, but looks the rename up by group name.
    // The name goes through as a pointer, so a test can also pass NULL.
    static std::string GroupTitle(const CTitleManager& manager, const char* pszGroup, int nTitleId, int nBufSize = 64)
    {
        std::string strBuffer(size_t(nBufSize) + 8, 'x');
        int nResult = manager.GetGroupTitleName(pszGroup, BYTE(nTitleId), &strBuffer[0], nBufSize);
        EXPECT_EQ(std::string(8, 'x'), strBuffer.substr(size_t(nBufSize)));
        return std::to_string(nResult) + ":" + strBuffer.c_str();
    }

    // Being a member, it is built before SetUp runs and lasts until the test is over, so managers
    // local to a test body live entirely within its directory.
    testsupport::UserDirScope m_userDir{L"model", {L"Data\\System"}};
};
}

TEST_F(TitleManagerTest, TitleTableLookups)
{
    CTitleManager manager;
    std::vector<CTitleItem> titles = MakeTitles(66);
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));
    EXPECT_EQ(66, manager.GetTitleCount());

    EXPECT_EQ(NULL, manager.GetTitle(0));
    EXPECT_EQ(NULL, manager.GetTitle(67));
    EXPECT_EQ(NULL, manager.GetTitle(255));
    ASSERT_NE(nullptr, manager.GetTitle(1));
    EXPECT_EQ(1, manager.GetTitle(1)->m_byTitleId);
    EXPECT_EQ(66, manager.GetTitle(66)->m_byTitleId);
    EXPECT_NE(&titles[0], manager.GetTitle(1)); // a copy of its own

    // Runs past both ends of the valid range 1 to 66, so that id 0 and ids 67 to 70 show what an
    // unknown id gives: zero results and an empty name.
    for (int nId = 0; nId <= 70; ++nId)
    {
        SCOPED_TRACE(nId);
        bool bKnown = nId >= 1 && nId <= 66;
        EXPECT_EQ(bKnown ? BYTE(nId % 2) : 0, manager.GetTitleType(BYTE(nId)));
        EXPECT_EQ(bKnown ? BYTE(nId % 3 == 0) : 0, manager.CanSortTitle(BYTE(nId)));
        EXPECT_EQ(bKnown ? BYTE(nId - 1 + 100) : 0, manager.GetTitleSpare1(BYTE(nId)));
        // The BYTE cast repeats the wrap of the table: id 57 expects 0 and id 66 expects 9.
        EXPECT_EQ(bKnown ? BYTE(nId - 1 + 200) : 0, manager.GetTitleSpare2(BYTE(nId)));
        // Starts at a value that no title has, so a call that returned 1 without storing a width
        // would fail the comparison below.
        int nWidth = -99;
        EXPECT_EQ(bKnown ? 1 : 0, manager.GetTitleWidth(BYTE(nId), &nWidth));
        // Id 22 has the negative width and is checked on its own after the loop.
        if (bKnown && nId != 22)
        {
            EXPECT_EQ(nId, nWidth); // n + 0.75 truncated
        }
        // Left unset on purpose: for an unknown id the call must itself write the terminating
        // zero, or the comparison with "" fails.
        char szName[TITLE_TEXT_SIZE];
        EXPECT_EQ(bKnown ? 1 : 0, manager.GetTitleName(BYTE(nId), szName));
        if (!bKnown)
        {
            EXPECT_STREQ("", szName);
        }
        // A static function, so the answer comes from the id alone and not from the table set
        // above. Ids 1 to 4 and 66 are text titles; the unknown ids are not.
        EXPECT_EQ(nId == 1 || nId == 2 || nId == 3 || nId == 4 || nId == 66,
                  CTitleManager::IsTextTitle(BYTE(nId)) != FALSE);
    }
    // Id 22 holds -1.5, which rounding down would turn into -2.
    int nWidth = 0;
    manager.GetTitleWidth(22, &nWidth);
    EXPECT_EQ(-1, nWidth); // truncated toward zero

    char szName[TITLE_TEXT_SIZE];
    manager.GetTitleName(6, szName);
    EXPECT_STREQ("最新", szName);
    // A name of all 17 characters: 16 of them fit a title text buffer.
    manager.GetTitleName(21, szName);
    EXPECT_STREQ("ABCDEFGHIJKLMNOP", szName);
    // Room for two bytes and the zero: one double-byte character, or two plain ones.
    char szSmall[3];
    manager.GetTitleName(13, szSmall, 3);
    EXPECT_STREQ("成", szSmall);
    manager.GetTitleName(13, szSmall, 2);
    EXPECT_STREQ("", szSmall); // never half a double-byte character
    // Single-byte text may be cut anywhere, so "T10" keeps its first two characters.
    manager.GetTitleName(10, szSmall, 3);
    EXPECT_STREQ("T1", szSmall);
}

// GetNextTitle keeps its position inside the manager: TRUE starts again at the first title and
// FALSE goes on from the last one. FindTitleId goes the other way, from a name to its id.
TEST_F(TitleManagerTest, IterationAndFindById)
{
    CTitleManager manager;
    CTitleItem item;
    // With no table set, even a fresh start returns 0.
    EXPECT_EQ(0, manager.GetNextTitle(&item, TRUE));
    std::vector<CTitleItem> titles = MakeTitles(66);
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));

    int nSeen = 0;
    for (int nResult = manager.GetNextTitle(&item, TRUE); nResult != 0; nResult = manager.GetNextTitle(&item, FALSE))
    {
        ++nSeen;
        EXPECT_EQ(nSeen, item.m_byTitleId);
    }
    EXPECT_EQ(66, nSeen);
    // Asking again after the end still gives 0 and does not begin a new round; only TRUE does
    // that, as the next call shows.
    EXPECT_EQ(0, manager.GetNextTitle(&item, FALSE));
    EXPECT_EQ(1, manager.GetNextTitle(&item, TRUE));
    EXPECT_EQ(1, item.m_byTitleId);

    struct Case
    {
        const char* pszName;
        int nId;
    };
    // Names must match whole and in the same case: "t1", the prefix "T" and the longer "T100" find
    // nothing. The three long entries have 16, 17 and 18 characters, and only the full 17 of id 21
    // match. The search therefore uses the whole name field, although GetTitleName hands out just
    // 16 characters of it.
    const Case cases[] = {{"T1", 1},
                          {"T10", 10},
                          {"T66", 66},
                          {"最新", 6},
                          {"成交量", 13},
                          {"t1", 0},
                          {"T", 0},
                          {"T100", 0},
                          {"", 0},
                          {"ABCDEFGHIJKLMNOP", 0},
                          {"ABCDEFGHIJKLMNOPQ", 21},
                          {"ABCDEFGHIJKLMNOPQR", 0}};
    for (const Case& c : cases)
    {
        // A value that is no title id, so the check also proves that a failed search writes 0 to
        // the output instead of leaving it alone.
        BYTE byId = 0xEE;
        EXPECT_EQ(c.nId, manager.FindTitleId(c.pszName, &byId)) << c.pszName;
        EXPECT_EQ(c.nId, byId) << c.pszName;
    }
    // Both pointers may be NULL: there is no name to find and no id to store.
    EXPECT_EQ(0, manager.FindTitleId(NULL, NULL));
}

// A well-formed file with one exchange section in braces and one group section in brackets,
// followed from the text through both kinds of lookup down to the stored entries.
TEST_F(TitleManagerTest, ExampleFile)
{
    // Each line below a section head is a title id, a colon, the new name and a closing semicolon.
    // A new head ends the section before it.
    WriteChangeTitle("{3}\r\n6:Last;\r\n13:Volume;\r\n[My futures]\r\n15:Open interest;\r\n");
    CTitleManager manager; // reads the file of the user directory
    std::vector<CTitleItem> titles = MakeTitles(66);
    // The renames were read by the constructor, before this call, and setting the table leaves
    // them in place.
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));
    ASSERT_NE(nullptr, manager.GetRenameList());
    EXPECT_EQ(3, manager.GetRenameList()->GetCount());

    EXPECT_EQ("1:Last", ExchangeTitle(manager, 3, 6));
    EXPECT_EQ("1:Volume", ExchangeTitle(manager, 3, 13));
    EXPECT_EQ("1:T15", ExchangeTitle(manager, 3, 15)); // a group's rename, not the exchange's
    // Exchange 4 has no section, so the name falls back to the table.
    EXPECT_EQ("1:最新", ExchangeTitle(manager, 4, 6));
    EXPECT_EQ("1:T15", ExchangeTitle(manager, 99, 15)); // group renames never by exchange code
    // Id 67 has neither a rename nor a table entry, which is the one case here that returns 0.
    EXPECT_EQ("0:", ExchangeTitle(manager, 3, 67));
    EXPECT_EQ("1:Open interest", GroupTitle(manager, "My futures", 15));
    // Group names are compared without regard to case.
    EXPECT_EQ("1:Open interest", GroupTitle(manager, "MY FUTURES", 15));
    EXPECT_EQ("1:最新", GroupTitle(manager, "My futures", 6));
    EXPECT_EQ("1:T15", GroupTitle(manager, "Other", 15));
    // A NULL group is no error: it has no renames, so the table name is returned.
    EXPECT_EQ("1:T15", GroupTitle(manager, NULL, 15));

    EXPECT_TRUE(manager.HasExchangeTitles(3));
    EXPECT_FALSE(manager.HasExchangeTitles(4));
    EXPECT_FALSE(manager.HasExchangeTitles(99));
    EXPECT_TRUE(manager.HasGroupTitles("my Futures"));
    // The whole name has to match; the beginning of "My futures" is not enough.
    EXPECT_FALSE(manager.HasGroupTitles("My"));
    EXPECT_FALSE(manager.HasGroupTitles(NULL));

    // The entries as read.
    POSITION pos = manager.GetRenameList()->GetHeadPosition();
    // GetNext returns the current entry and moves pos on, so the entries arrive in the order of
    // the file.
    const CTitleRename* pRename = static_cast<const CTitleRename*>(manager.GetRenameList()->GetNext(pos));
    EXPECT_EQ(0, pRename->m_nGroupFlag);
    EXPECT_EQ(3, pRename->m_byExchange);
    EXPECT_EQ(6, pRename->m_byTitleId);
    EXPECT_STREQ("Last", pRename->m_strTitle);
    // An exchange entry carries this fixed text as its group name; the flag of 0 is what marks its
    // kind.
    EXPECT_STREQ("No Group", pRename->m_strGroupName);
    // Steps over the second entry, the rename of title 13.
    manager.GetRenameList()->GetNext(pos);
    pRename = static_cast<const CTitleRename*>(manager.GetRenameList()->GetNext(pos));
    EXPECT_EQ(1, pRename->m_nGroupFlag);
    // Group entries are stored with exchange code 99, which is also a code that a {99} section may
    // use. Lookups have to test the group flag as well, or group names would turn up under
    // exchange 99.
    EXPECT_EQ(99, pRename->m_byExchange);
    EXPECT_EQ(15, pRename->m_byTitleId);
    EXPECT_STREQ("Open interest", pRename->m_strTitle);
    EXPECT_STREQ("My futures", pRename->m_strGroupName);
}

// One file with many odd lines. A text containing "Ignored" marks a line that must leave no entry,
// and the loop at the end searches for it. Add new refused lines with that word so that they are
// covered too.
TEST_F(TitleManagerTest, SectionsMalformedLinesAndLimits)
{
    WriteChangeTitle("6:Before any section;\n"
                     "{ 5 }\n"
                     "6:Five;\n"
                     "6:Second six;\n" // the first rename of an id wins
                     "7:NoSemicolon\n"
                     "NoColon;\n"
                     "abc:NotANumber;\n"
                     "0:Zero;\n"
                     "67:TooHigh;\n"
                     "300:Wraps;\n" // never read as 300 - 256 = 44
                     "8:Eight;extra;stuff\n"
                     " 9 : Nine ;\n"
                     "{150}\n"
                     "6:Ignored150;\n"
                     "{99}\n"
                     "6:NinetyNine;\n"
                     "{100}\n"
                     "6:Ignored100;\n"
                     "{254}\n"
                     "6:Ignored254;\n"
                     "{-1}\n"
                     "6:IgnoredNegative;\n"
                     "{300}\n" // never read as 300 - 256 = 44
                     "6:Ignored300;\n"
                     "{abc}\n"
                     "6:IgnoredAbc;\n"
                     "{0}\n"
                     "6:Zero section;\n"
                     "{63\n" // no '}': skipped, section 0 goes on
                     "7:AfterBrokenBrace;\n"
                     "[NoClose\n"
                     "6:IgnoredNoClose;\n"
                     "[]\n"
                     "6:IgnoredEmpty;\n"
                     "[Grp]\n"
                     "6:GroupSix;\n"
                     "{255}\n"
                     "66:Ignored255;"); // a last line without line end
    CTitleManager manager;
    std::vector<CTitleItem> titles = MakeTitles(66);
    // Ids are checked against the range 1 to 66 as the file is read, and that happened before this
    // table was set.
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));
    ASSERT_NE(nullptr, manager.GetRenameList());
    // Four entries from {5}, one from {99}, two from {0} and one from [Grp]. The second rename of
    // id 6 is stored and counted too; it merely loses when looked up.
    EXPECT_EQ(8, manager.GetRenameList()->GetCount());

    EXPECT_EQ("1:Five", ExchangeTitle(manager, 5, 6));
    EXPECT_EQ("1:T7", ExchangeTitle(manager, 5, 7));
    // The name ends at the first semicolon and the rest of the line is dropped.
    EXPECT_EQ("1:Eight", ExchangeTitle(manager, 5, 8));
    // Blanks around the id are skipped, while those inside the name are kept.
    EXPECT_EQ("1: Nine ", ExchangeTitle(manager, 5, 9));
    EXPECT_EQ("1:T44", ExchangeTitle(manager, 5, 44));
    EXPECT_EQ("0:", ExchangeTitle(manager, 5, 0));
    EXPECT_EQ("0:", ExchangeTitle(manager, 5, 67));
    EXPECT_EQ("1:NinetyNine", ExchangeTitle(manager, 99, 6));
    EXPECT_EQ("1:Zero section", ExchangeTitle(manager, 0, 6));
    // A "{" without its "}" leaves the open section in force. A "[" without its "]" does close it:
    // the line after "[NoClose" reaches neither section 0 nor a group.
    EXPECT_EQ("1:AfterBrokenBrace", ExchangeTitle(manager, 0, 7));
    // The refused codes and the values they could wrap to in a byte: 300 would become 44, and -1
    // would become 255.
    for (int nCode : {44, 100, 150, 254, 255})
    {
        EXPECT_EQ("1:最新", ExchangeTitle(manager, nCode, 6)) << nCode;
        EXPECT_FALSE(manager.HasExchangeTitles(BYTE(nCode))) << nCode;
    }
    EXPECT_EQ("1:T66", ExchangeTitle(manager, 255, 66));
    // The accepted codes run from 0 to 99, so both ends of the range are tested here, with 100
    // refused above.
    for (int nCode : {0, 5, 99})
        EXPECT_TRUE(manager.HasExchangeTitles(BYTE(nCode))) << nCode;

    EXPECT_EQ("1:GroupSix", GroupTitle(manager, "grp", 6));
    // An empty group name matches nothing, since "[]" opens no section.
    EXPECT_EQ("1:最新", GroupTitle(manager, "", 6));
    EXPECT_EQ("1:最新", GroupTitle(manager, "NoClose", 6));
    EXPECT_TRUE(manager.HasGroupTitles("GRP"));
    EXPECT_FALSE(manager.HasGroupTitles("NoClose"));
    EXPECT_FALSE(manager.HasGroupTitles(""));

    // No entry comes from an ignored line.
    POSITION pos = manager.GetRenameList()->GetHeadPosition();
    // Walks the whole list, because a wrongly stored entry could stay hidden from the lookups
    // behind an earlier one with the same id.
    while (pos != NULL)
    {
        const CTitleRename* pRename = static_cast<const CTitleRename*>(manager.GetRenameList()->GetNext(pos));
        EXPECT_EQ(-1, pRename->m_strTitle.Find("Ignored")) << pRename->m_strTitle;
        EXPECT_EQ(-1, pRename->m_strTitle.Find("Before")) << pRename->m_strTitle;
        EXPECT_LT(pRename->m_byExchange, 100);
    }
}

TEST_F(TitleManagerTest, DoubleByteTextsAndBufferSizes)
{
    // "\x81\x5B" and "\x81\x7B" are double-byte characters whose second bytes
    // are those of '[' and '{': they are part of the text, not section marks.
    WriteChangeTitle("{3}\r\n"
                     "6:\x81\x5B\x81\x7B;\r\n"
                     "13:成交量成交量成交量;\r\n"
                     "15:A成交量成交量成交量;\r\n"
                     "[自选\x81\x5D组]\r\n"
                     "6:现价;\r\n");
    CTitleManager manager;
    std::vector<CTitleItem> titles = MakeTitles(66);
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));

    // The marks 0x5B and 0x7B come back unchanged inside the name, so the line was read as a
    // rename of id 6.
    EXPECT_EQ("1:\x81\x5B\x81\x7B", ExchangeTitle(manager, 3, 6));
    EXPECT_TRUE(manager.HasExchangeTitles(3));
    // The new name is 18 bytes long and is kept whole; shortening happens only when it is copied
    // to a caller's buffer.
    EXPECT_EQ("1:成交量成交量成交量", ExchangeTitle(manager, 3, 13));
    // A title text buffer holds 16 bytes of a longer rename, never half a character.
    EXPECT_EQ("1:成交量成交量成交", ExchangeTitle(manager, 3, 13, TITLE_TEXT_SIZE));
    // The leading single byte shifts the pairs: 16 bytes would end in the middle of the eighth
    // character, so the copy stops after 15.
    EXPECT_EQ("1:A成交量成交量成", ExchangeTitle(manager, 3, 15, TITLE_TEXT_SIZE));
    // A buffer of one byte has room for the zero only, and the call still counts as successful.
    EXPECT_EQ("1:", ExchangeTitle(manager, 3, 15, 1));
    // The second byte of the character in the middle is that of ']', and it must not end the group
    // name early.
    EXPECT_EQ("1:现价", GroupTitle(manager, "自选\x81\x5D组", 6));
    EXPECT_TRUE(manager.HasGroupTitles("自选\x81\x5D组"));

    // One byte more than a title text, filled with 'x'. The call below passes no size, so its
    // default must keep the copy off that last byte although the rename is longer.
    char szName[TITLE_TEXT_SIZE + 1];
    memset(szName, 'x', sizeof(szName));
    EXPECT_EQ(1, manager.GetExchangeTitleName(3, 13, szName));
    EXPECT_EQ('x', szName[TITLE_TEXT_SIZE]);
}

// Each block makes its own manager, because the constructor is what tries to read the file.
TEST_F(TitleManagerTest, MissingOrUnreadableFile)
{
    {
        CTitleManager manager; // no ChangeTitle.txt
        std::vector<CTitleItem> titles = MakeTitles(66);
        ASSERT_TRUE(manager.SetTitles(titles.data(), 66));
        // A file that was not read leaves no list at all, so callers have to test for NULL before
        // walking it.
        EXPECT_EQ(nullptr, manager.GetRenameList());
        EXPECT_EQ("1:最新", ExchangeTitle(manager, 3, 6));
        EXPECT_EQ("1:最新", GroupTitle(manager, "Any", 6));
        EXPECT_FALSE(manager.HasExchangeTitles(3));
        EXPECT_FALSE(manager.HasGroupTitles("Any"));
    }
    {
        // A folder in the file's place cannot be read as a file.
        m_userDir.Folder().MakeDirs(L"Data\\System\\ChangeTitle.txt");
        CTitleManager manager;
        EXPECT_EQ(nullptr, manager.GetRenameList());
    }
    {
        // Without a user directory nothing is read, not even a file of the current directory.
        g_szUserDir[0] = '\0';
        CTitleManager manager;
        EXPECT_EQ(nullptr, manager.GetRenameList());
        // An explicit load fails in the same way, and passing NULL as the path makes no
        // difference.
        EXPECT_FALSE(manager.LoadChangeTitle());
        EXPECT_FALSE(manager.LoadChangeTitle(NULL));
    }
}

// A load replaces the whole list and never merges: exchange 3 and group G1 are gone once a file
// without them is read.
TEST_F(TitleManagerTest, ReloadReplacesTheRenames)
{
    WriteChangeTitle("{3}\n6:Old;\n[G1]\n6:OldGroup;\n");
    CTitleManager manager;
    std::vector<CTitleItem> titles = MakeTitles(66);
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));
    EXPECT_EQ("1:Old", ExchangeTitle(manager, 3, 6));

    WriteChangeTitle("{4}\n6:New;\n");
    // Rewriting the file alone changes nothing in a living manager; it is this call that brings in
    // the new text.
    EXPECT_TRUE(manager.LoadChangeTitle(ChangeTitlePath().c_str()));
    EXPECT_EQ("1:最新", ExchangeTitle(manager, 3, 6));
    EXPECT_EQ("1:New", ExchangeTitle(manager, 4, 6));
    EXPECT_FALSE(manager.HasExchangeTitles(3));
    EXPECT_TRUE(manager.HasExchangeTitles(4));
    EXPECT_FALSE(manager.HasGroupTitles("G1"));

    // A failed load drops the earlier renames as well, so the names fall back to the table and do
    // not stay at an old state.
    EXPECT_FALSE(manager.LoadChangeTitle((m_userDir.Path() + "\\nothing.txt").c_str()));
    EXPECT_EQ(nullptr, manager.GetRenameList());
    EXPECT_FALSE(manager.HasExchangeTitles(4));
}

TEST_F(TitleManagerTest, RenamesWithoutTitleTable)
{
    // Renames are found before the table is set; plain names are not.
    WriteChangeTitle("{3}\n6:Last;\n");
    CTitleManager manager;
    EXPECT_EQ("1:Last", ExchangeTitle(manager, 3, 6));
    // Id 7 has no rename and there is no table to fall back on, hence 0 and an empty text.
    EXPECT_EQ("0:", ExchangeTitle(manager, 3, 7));
}

// The heap and its installer are declared before the manager. Locals are destroyed in reverse
// order, so the manager goes while the heap it allocated from is still installed.
TEST_F(TitleManagerTest, ExhaustedMemoryKeepsTheTable)
{
    FailingHeap heap;
    HeapInstaller installer(&heap);
    MessageRecorder messages;
    CTitleManager manager;
    std::vector<CTitleItem> titles = MakeTitles(66);
    ASSERT_TRUE(manager.SetTitles(titles.data(), 66));
    heap.SetFail(true);
    // Asks for 10 titles where 66 are held, so the count below tells a kept table from a replaced
    // one.
    EXPECT_FALSE(manager.SetTitles(titles.data(), 10));
    // Switched back before the checks, which may themselves need memory.
    heap.SetFail(false);
    // The failure is reported exactly once, with the error icon.
    ASSERT_EQ(1u, messages.Get().size());
    EXPECT_EQ(61220u, messages.Get()[0].first);
    EXPECT_EQ(UINT(MB_ICONERROR), messages.Get()[0].second & MB_ICONMASK);
    EXPECT_EQ(66, manager.GetTitleCount());
    EXPECT_NE(nullptr, manager.GetTitle(66));
}

// Changes the global directory directly, so the old content is saved first and put back at the
// end. The checks are EXPECT and not ASSERT: a failure must not skip the last line and leave the
// other tests with a wrong directory.
TEST(UserDir, FilePathsUnderTheUserDirectory)
{
    char szOld[MAX_PATH];
    memcpy(szOld, g_szUserDir, sizeof(szOld));
    strcpy(g_szUserDir, "C:\\Quovex\\CFG\\guest\\");
    EXPECT_STREQ("C:\\Quovex\\CFG\\guest\\Data\\System\\ChangeTitle.txt",
                 Gf_GetUserFilePath("Data\\System\\ChangeTitle.txt"));
    // Without a backslash at the end, the function adds one.
    strcpy(g_szUserDir, "C:\\Quovex\\CFG\\guest");
    EXPECT_STREQ("C:\\Quovex\\CFG\\guest\\Data", Gf_GetUserFilePath("Data"));
    // A directory filling its whole buffer is read through its length.
    memset(g_szUserDir, 'a', sizeof(g_szUserDir));
    // The full buffer of MAX_PATH letters, the added backslash and "b" make MAX_PATH + 2. The
    // buffer has no terminating zero here, so a plain string read would run past its end.
    EXPECT_EQ(MAX_PATH + 2, Gf_GetUserFilePath("b").GetLength());
    memcpy(g_szUserDir, szOld, sizeof(szOld));
}
