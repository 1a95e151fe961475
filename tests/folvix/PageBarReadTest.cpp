// Reading the page definition file: which tabs the rights allow, their menus
// and ids, and the rights sets the bar is given.
#include "FolvixTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

using folvixtest::BarFolder;
using folvixtest::Summary;

namespace
{
// One definition file with the rights it is read under and the tabs expected from it.
struct ReadCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* pszName;
    const char* pszFile;
    // Bit n stands for right n: 0x02 grants right 1 only, and 0xFF grants 0 to 7.
    BYTE byExchange0; // first byte of the exchange rights
    int bNewsRight;
    // In the form Summary writes; an empty text means that no tab is made.
    const char* pszTabs;
    int nMyPage;
};

// News-source right 3 is always set; exchange rights vary by case.
const ReadCase s_readCases[] = {
    {"HeaderOnly", "[PageBar Ver:1.0]\r\n", 0, 0, "", -1},
    {"NoMenuSection", "H\r\nA{E:-1}\r\nB{E:-1,M:5}\r\n", 0, 0, "A//-1[] | B//5[]", -1},
    {"LowerCaseMenuLine", "H\nA{E:-1}\n[menu]\n{A}\n[1]x(E:-1);p1\n", 0, 0, "A//-1[X=P1=[1]X(E:-1);P1#30000]", -1},
    {"EveryUser", "H\r\nAll{E:-1,M:7}\r\n", 0, 0, "ALL//7[]", -1},
    {"NewsSwitchOff", "H\r\nA{N:3}\r\n", 0, 0, "", -1},
    {"NewsSwitchOn", "H\r\nA{N:3}\r\n", 0, 1, "A//-1[]", -1},
    {"ExchangeBeyond63", "H\r\nA{E:64}\r\n", 0xFF, 0, "", -1},
    {"ExchangeBelowMinusOne", "H\r\nA{E:-2}\r\n", 0xFF, 0, "", -1},
    {"NoNumberTestsRightZero", "H\r\nA{E:ABC}\r\n", 0x01, 0, "A//-1[]", -1},
    {"NoNumberWithoutRightZero", "H\r\nA{E:ABC}\r\n", 0x02, 0, "", -1},
    {"ListOfRights", "H\r\nA{E: 5 + +1 }\r\n", 0x02, 0, "A//-1[]", -1},
    {"UnknownKeyAfterGrant", "H\r\nA{E:-1,X:1}\r\n", 0, 0, "", -1},
    {"UnknownFirstKey", "H\r\nA{Q:1,E:-1}\r\n", 0, 0, "", -1},
    {"NoBrace", "H\r\nA E:-1\r\nB{E:-1\r\nC}{E:-1}\r\n", 0, 0, "", -1},
    {"NoRightsField", "H\r\nA{M:3}\r\n", 0, 0, "", -1},
    {"SameCaptionTakesBlocksInOrder",
     "H\r\nA{E:-1}\r\nA{E:-1}\r\n[MENU]\r\n{A}\r\n[1]X(E:-1);P1\r\n{A}\r\n[1]Y(E:-1);P2\r\n", 0, 0,
     "A//-1[X=P1=[1]X(E:-1);P1#30000] | A//-1[Y=P2=[1]Y(E:-1);P2#30001]", -1},
    {"MyPageHeaderOfAnotherTab", "H\r\nA{E:-1}\r\nB{E:-1}\r\n[MENU]\r\n{B:MYPAGE}\r\n[1]X(E:-1);P\r\n", 0, 0,
     "A//-1[] | B/MYPAGE/-1[X=P=[1]X(E:-1);P#30000]", 1},
    {"RefusedTabConsumesBlockAndIds",
     "H\r\nA{E:7}\r\nB{E:-1}\r\n[MENU]\r\n{A}\r\n[1]X(E:-1);P1\r\n[1]Y(E:-1);P2\r\n{B}\r\n[1]Z(E:-1);P3\r\n", 0, 0,
     "B//-1[Z=P3=[1]Z(E:-1);P3#30002]", -1},
    {"MarkerIsNotShown", "H\r\n我的页面*MYPAGE{E:-1,M:60}\r\n[MENU]\r\n{我的页面:MYPAGE}\r\n[1]*;\r\n", 0, 0,
     "我的页面/MYPAGE/60[*==[1]*;#0]", 0},
    {"TrailByteInLowerCaseRange", "H\r\n癮a{E:-1}\r\n", 0, 0, "癮A//-1[]", -1},
    {"TrimmedAndBlankLinesDropped", "odd header\n\n   \n  a{e:-1 , m:9}  \n\n", 0, 0, "A//9[]", -1},
    {"BlockEndsAtNextHeader", "H\r\nA{E:-1}\r\nB{E:-1}\r\n[MENU]\r\n{B}\r\n[1]Y(E:-1);P2\r\n{A}\r\n[1]X(E:-1);P1\r\n",
     0, 0, "A//-1[X=P1=[1]X(E:-1);P1#30000] | B//-1[Y=P2=[1]Y(E:-1);P2#30001]", -1},
    {"ItemWithoutPage", "H\r\nA{E:-1}\r\n[MENU]\r\n{A}\r\n[1]X(E:-1)\r\n", 0, 0, "A//-1[X==[1]X(E:-1)#30000]", -1},
};

// Menu ids run through the whole file, not per tab. In RefusedTabConsumesBlockAndIds the refused
// tab A still uses 30000 and 30001 for X and Y, so Z of tab B gets 30002.
class PageBarReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(PageBarReadTest, MakesTheTabs)
{
    const ReadCase& c = GetParam();
    BarFolder folder;
    folder.Write("PageBar.txt", c.pszFile);
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    BYTE byExchange[8] = {c.byExchange0};
    // Bit 3 only, so N:3 depends on bNewsRight alone.
    BYTE byNews[8] = {0x08};
    BYTE byFunction = 0;
    bar.SetRight(byExchange, 8, byNews, 8, &byFunction, 1, c.bNewsRight);
    // 1 says that the file was read, not that there are tabs: the HeaderOnly case also expects it.
    ASSERT_EQ(1, bar.CreateTabFromFile());
    EXPECT_EQ(c.pszTabs, Summary(bar.GetTabWindow()));
    EXPECT_EQ(c.nMyPage, bar.GetTabWindow().GetMyPageTab());
}

INSTANTIATE_TEST_SUITE_P(Folvix, PageBarReadTest, ::testing::ValuesIn(s_readCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.pszName; });

TEST(PageBarRead, MissingFileReturnsZeroAndKeepsTheLists)
{
    BarFolder folder;
    // No tab is called X, but its block is kept in the list of menu lines all the same: the header
    // {X} and one item make the 2 expected below.
    folder.Write("PageBar.txt", "H\r\nA{E:-1}\r\n[MENU]\r\n{X}\r\n[1]Y;P\r\n");
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    ASSERT_EQ(1, bar.CreateTabFromFile());
    DeleteFileA(folder.System("PageBar.txt").c_str());
    // The failed second read must leave the lists of the first one untouched.
    EXPECT_EQ(0, bar.CreateTabFromFile());
    ASSERT_EQ(1u, bar.m_vecTabLines.size());
    EXPECT_STREQ("A{E:-1}", bar.m_vecTabLines[0]);
    EXPECT_EQ(2u, bar.m_vecAllMenuLines.size());
}

TEST(PageBarRead, LastMenuIdIsTheLastOneUsed)
{
    BarFolder folder;
    folder.Write("PageBar.txt", "H\r\nA{E:-1}\r\n[MENU]\r\n{A}\r\n[1]X;P\r\n[1]*;\r\n[1]Y;Q\r\n");
    CTabBar bar;
    bar.SetPath(folder.Dir().c_str(), folder.Ini().c_str());
    ASSERT_EQ(1, bar.CreateTabFromFile());
    // A separator uses up a number although its menu item shows id 0: X has 30000, the separator
    // takes 30001 and Y gets 30002, which leaves 30003 as the next.
    EXPECT_EQ(30002u, bar.GetTabWindow().GetLastMenuItem());
    EXPECT_EQ(30003, bar.m_wNextMenuId);
}

TEST(PageBarRead, HelpersSplitAsTheGrammarSays)
{
    CTabBar bar;
    CString strList = "E:1+2,M:5";
    CString strValue;
    // Takes the value of the first field and cuts that field with its comma off the list, so
    // repeated calls walk through the fields until the list is empty.
    bar.ExtractString(strList, strValue);
    EXPECT_STREQ("1+2", strValue);
    EXPECT_STREQ("M:5", strList);
    bar.ExtractString(strList, strValue);
    EXPECT_STREQ("5", strValue);
    EXPECT_TRUE(strList.IsEmpty());

    CString strItem;
    CString strPage;
    // Only the first ";" divides, and it stays with the item. The page is trimmed at both ends and
    // may hold further ones.
    bar.ParseString("[1]A(E:-1);  PAGE ONE ; X", strItem, strPage);
    EXPECT_STREQ("[1]A(E:-1);", strItem);
    EXPECT_STREQ("PAGE ONE ; X", strPage);
    // Without a ";" the whole line is the item, and the page left from the call before must be
    // cleared.
    bar.ParseString("[1]A", strItem, strPage);
    EXPECT_STREQ("[1]A", strItem);
    EXPECT_TRUE(strPage.IsEmpty());
}

TEST(PageBarRead, VersionText)
{
    char szVersion[8];
    // The filling shows how much is written: three characters and the closing zero, with the other
    // four bytes untouched.
    memset(szVersion, 'x', sizeof(szVersion));
    CTabBar::GetVersion(szVersion);
    EXPECT_EQ(0, memcmp(szVersion, "2.9\0xxxx", 8));
    // A null buffer must be accepted without a crash.
    CTabBar::GetVersion(nullptr);
}

struct RightCase
{
    int nLength;
    bool bNull;
    BYTE byExpected[8];
};

// A length of 0 or less clears the set, a short one fills the rest with zeros and a long one is
// cut at 8 bytes. A null source leaves the old bytes.
const RightCase s_rightCases[] = {
    {-1, false, {0, 0, 0, 0, 0, 0, 0, 0}}, {0, false, {0, 0, 0, 0, 0, 0, 0, 0}},
    {3, false, {1, 2, 3, 0, 0, 0, 0, 0}},  {8, false, {1, 2, 3, 4, 5, 6, 7, 8}},
    {12, false, {1, 2, 3, 4, 5, 6, 7, 8}}, {8, true, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
};

TEST(PageBarRead, SetRightCopiesAtMostTheSetAndNothingForABadLength)
{
    const BYTE bySource[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const BYTE byFilled[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    for (const RightCase& c : s_rightCases)
    {
        SCOPED_TRACE(c.bNull ? "null" : std::to_string(c.nLength));
        CTabBar bar;
        BYTE byFunction = 0xEE;
        // Fills the sets first, so that cleared bytes (0) can be told from untouched ones (0xEE).
        bar.SetRight(byFilled, 8, byFilled, 8, &byFunction, 1, 0);
        BYTE byOne = 0x5A;
        // The function right is a single byte, but the case's length is passed with it, up to 12.
        // This relies on SetRight reading no more than one byte there.
        bar.SetRight(c.bNull ? nullptr : bySource, c.nLength, c.bNull ? nullptr : bySource, c.nLength,
                     c.bNull ? nullptr : &byOne, c.nLength, 7);
        EXPECT_EQ(0, memcmp(c.byExpected, bar.m_byExchangeRight, 8));
        EXPECT_EQ(0, memcmp(c.byExpected, bar.m_byNewsRight, 8));
        BYTE byFunctionExpected = c.bNull ? 0xEE : (c.nLength > 0 ? 0x5A : 0);
        EXPECT_EQ(byFunctionExpected, bar.m_byFunctionRight);
        // The news switch is stored as given, not turned into 1, and also when the sources are
        // null.
        EXPECT_EQ(7, bar.m_bNewsRight);
    }
}
} // namespace
