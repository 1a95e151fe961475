// The dynamic menus: which lines make which items, with which ids and texts,
// in the page bar, news and quote forms, and what malformed lines leave alone.
#include "CreateDynamicMenu.h"
#include "GoodsGroupItem.h"
#include "Menu.h"
#include "ObList.h"
#include "OutsideTestSupport.h"
#include "SimLaunch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace outsidetest;

namespace
{
// Rights of the tests: exchanges 1, 2, 10 and 63; news sources 0, 1, 2 and 6.
const BYTE s_byExchange[8] = {0x06, 0x04, 0, 0, 0, 0, 0, 0x80};
// Right n is bit n % 8 of byte n / 8. In the exchange set 0x06 is bits 1 and 2, 0x04 in byte 1 is
// 8 + 2 = 10, and 0x80 in byte 7 is 56 + 7 = 63. Here 0x47 is bits 0, 1, 2 and 6.
const BYTE s_byNews[8] = {0x47, 0, 0, 0, 0, 0, 0, 0};

std::string Gbk(const char* pszText)
{
    return pszText; // literals are compiled to GBK
}

// Looks up by position, since separators and submenus have no command id of their own to search
// for.
std::string MenuText(CMenu& menu, int nPos)
{
    CString str;
    menu.GetMenuString(nPos, str, MF_BYPOSITION);
    return std::string(str.GetString());
}

// The sample files of the tests: GBK lines, CR LF.
std::vector<std::string> SampleLines(const char* pszName)
{
    // The wide path is narrowed character by character, which keeps it intact only while the path
    // is ASCII.
    std::wstring strPath = simlaunch::DosPath(std::string(PELLANDRO_TEST_DATA) + "/" + pszName);
    std::string strNarrow(strPath.begin(), strPath.end());
    const std::string strData = ReadWholeFile(strNarrow);
    // An ASSERT can't be used in a function that returns a value. A missing file therefore yields
    // an empty list, and the caller's own comparisons fail as well.
    EXPECT_FALSE(strData.empty()) << pszName;
    std::vector<std::string> lines;
    size_t nStart = 0;
    while (nStart < strData.size())
    {
        // A last line without a line feed still counts, and a closing line feed adds no empty
        // line. Empty lines in between are kept: "a", CR LF, CR LF, "b" gives "a", "" and "b".
        size_t nEnd = strData.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strData.size();
        std::string strLine = strData.substr(nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        lines.push_back(strLine);
        nStart = nEnd + 1;
    }
    return lines;
}

// One line of a form, against a fresh object with the test rights.
struct LineCase
{
    const char* pszLine;
    // 1 when the line makes an item, 0 when it is refused. For a refused line the test expects an
    // empty text, an empty menu and an unused id.
    int nResult;
    const char* pszText; // menu text (and returned text)
    int nId;             // id of the item, 0 for a separator, -1 for a submenu or no item
};

// clang-format off
const LineCase s_pageBarCases[] = {
    // The page bar's own forms.
    {"[1]MYPAGE1(E:-1);", 1, "MYPAGE1", 30000},
    {"[1]*;", 1, "*", 0},
    {"[1]上证A股(E:1)", 1, "上证A股", 30000},
    {"  [ 1 ]  SPACED  ( e:1 , n:0 ) ; ", 1, "SPACED", 30000},
    {"[1]NO RIGHTS LIST", 1, "NO RIGHTS LIST", 30000},
    {"[1]PAGE(1)(E:-1);", 1, "PAGE(1)", 30000},
    {"[1]FUTURES(E:-1,SUB);", 1, "FUTURES", -1},
    {"[1]*(E:1);", 1, "*", 0},
    // Rights.
    {"[1]R0(E:0);", 0, "", -1},
    {"[1]R63(E:63);", 1, "R63", 30000},
    {"[1]R64(E:64);", 0, "", -1},
    {"[1]RM2(E:-2);", 0, "", -1},
    {"[1]ABC(E:ABC);", 0, "", -1},       // no number: right 0, not granted
    {"[1]ABC1(E:1ABC);", 1, "ABC1", 30000}, // read from its start
    {"[1]PLUS(E:+ +0+ +2);", 1, "PLUS", 30000},
    {"[1]BIG(E:99999999999999999999);", 0, "", -1},
    {"[1]NEWS6(N:6);", 1, "NEWS6", 30000},
    {"[1]NEWS7(N:7);", 0, "", -1},
    {"[1]EITHER(E:0,N:1);", 1, "EITHER", 30000},
    // Malformed.
    {"[1 MISSING", 0, "", -1},
    {"1]NO OPEN", 0, "", -1},
    {"[X]LEVEL", 0, "", -1},
    {"[0]LEVEL", 0, "", -1},
    {"[17]LEVEL", 0, "", -1},
    {"[2]JUMP(E:-1);", 0, "", -1},
    {"[1]OPEN((E:-1);", 0, "", -1},
    {"[1]CLOSE(E:-1));", 0, "", -1},
    {"[1]NEST(E:(-1));", 0, "", -1},
    {"[1](E:-1);", 0, "", -1},
    {"[1]UNKNOWN(M:60);", 0, "", -1},
    {"[1]*(SUB);", 0, "", -1},
    {"", 0, "", -1},
    {"COMMENT", 0, "", -1},
};
// clang-format on

void PrintTo(const LineCase& tc, std::ostream* pOut)
{
    *pOut << "line \"" << std::string(tc.pszLine).substr(0, 60) << "\"";
}

// Each row runs as a test of its own with a new menu and builder, so no row sees the submenus or
// ids of another. That is why "[2]JUMP" is refused in the table: no submenu was opened before it.
class PageBarLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(PageBarLineTest, MakesTheItem)
{
    const LineCase& tc = GetParam();
    CMenu menu;
    CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 1, 30000);
    char szText[PAGEBAR_TEXT_SIZE];
    // The filler shows that a refused line writes an empty string and does not just leave the
    // buffer as it was.
    memset(szText, 'x', sizeof(szText));
    EXPECT_EQ(tc.nResult, builder.CreatePageBarMenu(tc.pszLine, szText));
    EXPECT_STREQ(Gbk(tc.pszText).c_str(), szText);
    // The CMenu starts without a handle; the builder has to create the popup, and it must exist
    // even when the line was refused.
    ASSERT_NE(nullptr, menu.GetSafeHmenu());
    if (tc.nResult == 0)
    {
        EXPECT_EQ(0u, menu.GetMenuItemCount());
        EXPECT_EQ(30000, builder.GetNextId());
        return;
    }
    ASSERT_EQ(1u, menu.GetMenuItemCount());
    // GetMenuItemID reports 0 for a separator and -1 as an unsigned number for a submenu, which is
    // what the cast of nId produces.
    EXPECT_EQ(static_cast<UINT>(tc.nId), menu.GetMenuItemID(0));
    // A separator carries no text in the menu; its "*" comes back only in szText, checked above.
    if (tc.nId != 0)
    {
        EXPECT_EQ(Gbk(tc.pszText), MenuText(menu, 0));
    }
    // Only a plain item uses up an id: after id 30000 the next one is 30001, while a separator or
    // a submenu leaves it at 30000.
    EXPECT_EQ(tc.nId > 0 ? 30001 : 30000, builder.GetNextId());
}

INSTANTIATE_TEST_SUITE_P(Pellandro, PageBarLineTest, ::testing::ValuesIn(s_pageBarCases));

TEST(PellandroTest, NewsSwitchOffGrantsNoNewsList)
{
    CMenu menu;
    // The fourth argument is the news switch. With 0 a news list grants nothing, though s_byNews
    // holds source 0. One granting list is enough, so BOTH still passes by its exchange list, and
    // it gets 100 because the refused line took no id.
    CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 0, 100);
    char szText[PAGEBAR_TEXT_SIZE];
    EXPECT_EQ(0, builder.CreatePageBarMenu("[1]NEWS(N:0);", szText));
    EXPECT_EQ(1, builder.CreatePageBarMenu("[1]BOTH(N:0,E:-1);", szText));
    EXPECT_EQ(1u, menu.GetMenuItemCount());
    EXPECT_EQ(100u, menu.GetMenuItemID(0));
}

TEST(PellandroTest, RightsOfEveryBitAndNone)
{
    for (int n = 0; n < 64; n++)
    {
        BYTE byRight[8] = {};
        // Exactly one right is set per round: n = 10 gives byte 1 the value 4. The neighbour's
        // line must fail, so a bit order or byte order that is off by one shows up; % 64 makes
        // right 0 the neighbour of 63.
        byRight[n / 8] = static_cast<BYTE>(1 << (n % 8));
        CMenu menu;
        CCreateDynamicMenu builder(&menu, byRight, byRight, 1, 1);
        char szText[PAGEBAR_TEXT_SIZE];
        const std::string strOwn = "[1]OWN(E:" + std::to_string(n) + ");";
        const std::string strOther = "[1]OTHER(E:" + std::to_string((n + 1) % 64) + ");";
        const std::string strNews = "[1]NEWS(N:" + std::to_string(n) + ");";
        EXPECT_EQ(1, builder.CreatePageBarMenu(strOwn.c_str(), szText)) << n;
        EXPECT_EQ(0, builder.CreatePageBarMenu(strOther.c_str(), szText)) << n;
        EXPECT_EQ(1, builder.CreatePageBarMenu(strNews.c_str(), szText)) << n;
    }
    // No rights sets at all: only -1 grants.
    CMenu menu;
    // Without sets a lookup has nothing to read, so rights 0 must be refused and not taken from a
    // null pointer.
    CCreateDynamicMenu builder(&menu, nullptr, nullptr, 1, 1);
    char szText[PAGEBAR_TEXT_SIZE];
    EXPECT_EQ(0, builder.CreatePageBarMenu("[1]A(E:0,N:0);", szText));
    EXPECT_EQ(1, builder.CreatePageBarMenu("[1]B(E:-1);", szText));
}

TEST(PellandroTest, PageBarSampleBuildsItsStructure)
{
    CMenu menu;
    CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 1, 30000);
    std::vector<std::string> texts;
    for (const std::string& strLine : SampleLines("PageBarMenu.txt"))
    {
        // The page bar hands over the part up to and including the first ";".
        const size_t nSemicolon = strLine.find(';');
        const std::string strItem = nSemicolon == std::string::npos ? strLine : strLine.substr(0, nSemicolon + 1);
        char szText[PAGEBAR_TEXT_SIZE];
        // The result is ignored on purpose: a line that makes nothing adds its empty text to the
        // list, so the two "" below prove that such lines clear the buffer.
        builder.CreatePageBarMenu(strItem.c_str(), szText);
        texts.push_back(szText);
    }
    EXPECT_EQ((std::vector<std::string>{"上证A股", "深证A股", "*", "财经新闻", "期货", "大商所", "", "国际", "伦敦", "",
                                        "我的页面(1)"}),
              texts);
    ASSERT_EQ(6u, menu.GetMenuItemCount());
    EXPECT_EQ(30000u, menu.GetMenuItemID(0));
    EXPECT_EQ(30001u, menu.GetMenuItemID(1));
    EXPECT_EQ(0u, menu.GetMenuItemID(2));
    EXPECT_EQ(30002u, menu.GetMenuItemID(3));
    // The submenu itself holds position 4 but no id, so numbering goes on inside it with 30003 and
    // 30004 and returns to the top level with 30005.
    EXPECT_EQ(static_cast<UINT>(-1), menu.GetMenuItemID(4));
    EXPECT_EQ(30005u, menu.GetMenuItemID(5));
    EXPECT_EQ(Gbk("我的页面(1)"), MenuText(menu, 5));
    CMenu* pFutures = menu.GetSubMenu(4);
    ASSERT_NE(nullptr, pFutures);
    ASSERT_EQ(2u, pFutures->GetMenuItemCount());
    EXPECT_EQ(30003u, pFutures->GetMenuItemID(0));
    EXPECT_EQ(Gbk("国际"), MenuText(*pFutures, 1));
    CMenu* pAbroad = pFutures->GetSubMenu(1);
    ASSERT_NE(nullptr, pAbroad);
    ASSERT_EQ(1u, pAbroad->GetMenuItemCount());
    EXPECT_EQ(30004u, pAbroad->GetMenuItemID(0));
    // Six plain items took 30000 to 30005; the separator and the two submenus took none.
    EXPECT_EQ(30006, builder.GetNextId());
}

TEST(PellandroTest, LevelsCloseDeeperSubmenusAndRefuseJumps)
{
    CMenu menu;
    CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 1, 1);
    char szText[PAGEBAR_TEXT_SIZE];
    // A submenu at level 1 opens level 2, so A1 fits into it. Level 4 would skip level 3 and is
    // refused without closing A.
    EXPECT_EQ(1, builder.CreatePageBarMenu("[1]A(SUB);", szText));
    EXPECT_EQ(1, builder.CreatePageBarMenu("[2]A1;", szText));
    EXPECT_EQ(0, builder.CreatePageBarMenu("[4]JUMP;", szText));
    EXPECT_EQ(1, builder.CreatePageBarMenu("[1]B;", szText));
    // B is a plain item: nothing to go into at level 2 any more.
    EXPECT_EQ(0, builder.CreatePageBarMenu("[2]B1;", szText));
    // A submenu refused by rights takes its lines with it.
    EXPECT_EQ(0, builder.CreatePageBarMenu("[1]C(E:5,SUB);", szText));
    EXPECT_EQ(0, builder.CreatePageBarMenu("[2]C1;", szText));
    ASSERT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_EQ(1u, menu.GetSubMenu(0)->GetMenuItemCount());
    // Ids 1 and 2 went to A1 and B. The submenu A took none, and neither did the four refused
    // lines, so a gap here would mean that a refused line had used up an id.
    EXPECT_EQ(1u, menu.GetSubMenu(0)->GetMenuItemID(0));
    EXPECT_EQ(2u, menu.GetMenuItemID(1));
}

TEST(PellandroTest, ExistingMenuIsFilledNotReplaced)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The item that is already there keeps position 0; the new one must be appended behind it at
    // position 1.
    menu.AppendMenu(MF_STRING, 7, "KEEP");
    const HMENU hBefore = menu.GetSafeHmenu();
    CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 1, 50);
    char szText[PAGEBAR_TEXT_SIZE];
    EXPECT_EQ(1, builder.CreatePageBarMenu("[1]NEW;", szText));
    EXPECT_EQ(hBefore, menu.GetSafeHmenu());
    ASSERT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_EQ(50u, menu.GetMenuItemID(1));
    // The permanent map still leads from the handle to this very CMenu, so the builder neither
    // detached it nor attached the handle to another object.
    EXPECT_EQ(&menu, CMenu::FromHandlePermanent(hBefore));
}

// A caption of GBK characters whose cut falls inside a character, and one
// that fits exactly: texts stay whole characters, end before the buffer's
// last byte, and match the menu.
TEST(PellandroTest, GbkTextsAtTheBufferEdge)
{
    struct EdgeCase
    {
        int nPrefix; // ASCII bytes before the double-byte characters
        int nChars;
        size_t nPageBarLength;
        size_t nNewsLength;
    };
    // The lengths follow from the most text bytes each form keeps, 151 for the page bar and 149
    // for news, rounded down to whole characters of two bytes. Two prefix bytes and 75 characters
    // make 152: the page bar keeps 2 + 2 * 74 = 150, news 2 + 2 * 73 = 148.
    const EdgeCase cases[] = {
        {1, 75, 151, 149}, // 151 bytes: whole in the page bar; news cuts after the 74th
        {2, 75, 150, 148}, // 152 bytes: the 151st byte is a lead byte
        {0, 80, 150, 148},
        {149, 1, 151, 149}, // 151 bytes: whole in the page bar; news drops the character
    };
    for (const EdgeCase& ec : cases)
    {
        std::string strCaption(ec.nPrefix, 'A');
        for (int i = 0; i < ec.nChars; i++)
            strCaption += "中";
        // Guard bytes behind each buffer catch an overrun.
        std::vector<char> pageBar(PAGEBAR_TEXT_SIZE + 16, '\x5A');
        // New menus and builders for each case, so the item looked at is at position 0 every time.
        CMenu menu;
        CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 1, 1);
        ASSERT_EQ(1, builder.CreatePageBarMenu(("[1]" + strCaption + "(E:-1);").c_str(), pageBar.data()));
        EXPECT_EQ(ec.nPageBarLength, strlen(pageBar.data()));
        EXPECT_EQ(strCaption.substr(0, ec.nPageBarLength), pageBar.data());
        EXPECT_EQ(std::string(pageBar.data()), MenuText(menu, 0));
        // The bytes behind the nominal size must still hold the filler; a terminator written one
        // byte too far would already fail here.
        for (size_t i = PAGEBAR_TEXT_SIZE; i < pageBar.size(); i++)
            ASSERT_EQ('\x5A', pageBar[i]);

        std::vector<char> caption(NEWS_TEXT_SIZE + 16, '\x5A');
        std::vector<char> query(NEWS_TEXT_SIZE + 16, '\x5A');
        CMenu newsMenu;
        CCreateDynamicMenu news(&newsMenu, s_byNews, 1);
        // The query is limited to 149 bytes because one that is too long refuses the whole line,
        // while a long caption is merely cut.
        ASSERT_EQ(1, news.CreateNewsMenu(("[1]" + strCaption + "(N:0);" + strCaption.substr(0, 149)).c_str(),
                                         caption.data(), query.data()));
        EXPECT_EQ(ec.nNewsLength, strlen(caption.data()));
        EXPECT_EQ(strCaption.substr(0, ec.nNewsLength), caption.data());
        EXPECT_EQ(std::string(caption.data()), MenuText(newsMenu, 0));
        for (size_t i = NEWS_TEXT_SIZE; i < caption.size(); i++)
        {
            ASSERT_EQ('\x5A', caption[i]);
            ASSERT_EQ('\x5A', query[i]);
        }
    }
}

TEST(PellandroTest, NewsQueryThatDoesNotFitIsRefused)
{
    CMenu menu;
    CCreateDynamicMenu builder(&menu, s_byNews, 10);
    char szCaption[NEWS_TEXT_SIZE];
    char szQuery[NEWS_TEXT_SIZE];
    // 149 bytes are the longest query that is taken. With one more the line is refused and not
    // shortened, unlike a caption.
    const std::string strFits(149, 'Q');
    EXPECT_EQ(1, builder.CreateNewsMenu(("[1]FITS(N:0);" + strFits).c_str(), szCaption, szQuery));
    EXPECT_EQ(strFits, szQuery);
    EXPECT_EQ(0, builder.CreateNewsMenu(("[1]LONG(N:0);" + strFits + "Q").c_str(), szCaption, szQuery));
    // The buffers still held the texts of the first call, so both must have been cleared by the
    // refusal.
    EXPECT_STREQ("", szCaption);
    EXPECT_STREQ("", szQuery);
    EXPECT_EQ(1u, menu.GetMenuItemCount());
    EXPECT_EQ(11, builder.GetNextId());
}

TEST(PellandroTest, NewsSampleBuildsMenusWithConsecutiveIds)
{
    CMenu menus[2];
    std::vector<std::string> captions, queries;
    // The first header raises this to 0. The sample has to begin with a header, because pBuilder
    // is null until then.
    int nMenu = -1;
    int nCount = 0;
    std::unique_ptr<CCreateDynamicMenu> pBuilder;
    // As the frame reads the file: a header line starts the next menu.
    for (const std::string& strLine : SampleLines("NewsMenu.txt"))
    {
        if (strLine.find('{') != std::string::npos)
        {
            nMenu++;
            ASSERT_LT(nMenu, 2);
            // Each menu gets its own builder, which starts where the last one stopped. Three items
            // are taken before the second header, so that menu begins at 19999 + 3 = 20002.
            pBuilder.reset(new CCreateDynamicMenu(&menus[nMenu], s_byNews, static_cast<WORD>(19999 + nCount)));
            continue;
        }
        char szCaption[NEWS_TEXT_SIZE];
        char szQuery[NEWS_TEXT_SIZE];
        // True only for plain items. The first menu also gets a separator and a submenu, but
        // neither shows up in captions, so nCount counts just the lines that used up an id.
        if (pBuilder->CreateNewsMenu(strLine.c_str(), szCaption, szQuery))
        {
            captions.push_back(szCaption);
            queries.push_back(szQuery);
            nCount++;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"全部新闻", "个股新闻", "大连", "行业研究"}), captions);
    EXPECT_EQ((std::vector<std::string>{"*", "STOCK", "DCE", "INDUSTRY"}), queries);
    // News item k carries 19999 + k.
    ASSERT_EQ(4u, menus[0].GetMenuItemCount());
    EXPECT_EQ(19999u, menus[0].GetMenuItemID(0));
    EXPECT_EQ(20000u, menus[0].GetMenuItemID(1));
    EXPECT_EQ(0u, menus[0].GetMenuItemID(2));
    ASSERT_EQ(1u, menus[0].GetSubMenu(3)->GetMenuItemCount());
    EXPECT_EQ(20001u, menus[0].GetSubMenu(3)->GetMenuItemID(0));
    ASSERT_EQ(1u, menus[1].GetMenuItemCount());
    EXPECT_EQ(20002u, menus[1].GetMenuItemID(0));
}

// Supplies the existing groups that a quote line can copy with "G:": one with a list of ids and
// one that filters by exchange.
class PellandroQuoteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CWordArray aIds;
        aIds.Add(5);
        aIds.Add(6);
        aIds.Add(7);
        m_groups.AddTail(new CGoodsGroupItem("自选商品1", aIds));
        CGoodsGroupItem* pFilter = new CGoodsGroupItem();
        pFilter->m_strName = "FOREIGN";
        pFilter->m_bFilter = 1;
        // Exchange 40 is bit 0 of byte 5, which s_byExchange leaves clear. Copying FOREIGN must
        // therefore fail for lack of rights, even where the line's own list grants.
        pFilter->m_aExchanges.Add(40);
        m_groups.AddTail(pFilter);
    }
    void TearDown() override
    {
        // CObList stores bare pointers and does not delete the objects, so the fixture owns them.
        // GetNext moves pos on before the object is deleted.
        POSITION pos = m_groups.GetHeadPosition();
        while (pos != nullptr)
            delete m_groups.GetNext(pos);
    }
    CObList m_groups;
};

TEST_F(PellandroQuoteTest, SampleFillsGroupsWithTheirKeys)
{
    CMenu menu;
    CCreateDynamicMenu builder(&m_groups, s_byExchange, &menu, 39500);
    std::vector<std::string> names;
    std::vector<int> keys;
    CGoodsGroupItem* pCopy = nullptr;
    std::vector<std::unique_ptr<CGoodsGroupItem>> kept;
    for (const std::string& strLine : SampleLines("QuoteMenu.txt"))
    {
        // Each line gets a group of its own; it is kept if the line is accepted and freed at the
        // end of the round otherwise.
        std::unique_ptr<CGoodsGroupItem> pGroup(new CGoodsGroupItem());
        if (builder.CreateQuoteMenu(strLine.c_str(), pGroup.get()))
        {
            names.push_back(pGroup->m_strName.GetString());
            keys.push_back(pGroup->m_byKey);
            // The plain pointer outlives the move into kept: only the ownership moves, the object
            // stays where it is.
            if (pGroup->m_byKey == 20)
                pCopy = pGroup.get();
            kept.push_back(std::move(pGroup));
        }
    }
    EXPECT_EQ((std::vector<std::string>{"上海A股", "深圳A股", "大商所", "我的组合"}), names);
    EXPECT_EQ((std::vector<int>{1, 2, 10, 20}), keys);
    // Filter group of the first line.
    const CGoodsGroupItem& first = *kept[0];
    EXPECT_EQ(1, first.m_bFilter);
    ASSERT_EQ(1, first.m_aExchanges.GetSize());
    EXPECT_EQ(1, first.m_aExchanges[0]);
    ASSERT_EQ(2, first.m_aKinds.GetSize());
    EXPECT_EQ(2, first.m_aKinds[1]);
    EXPECT_EQ(-1, first.m_nCategory);
    EXPECT_EQ(1, first.m_bAllStocks);
    EXPECT_EQ(0, kept[2]->m_bAllStocks);
    EXPECT_EQ(0, first.m_aIds.GetSize());
    // The copied group.
    ASSERT_NE(nullptr, pCopy);
    EXPECT_EQ(0, pCopy->m_bFilter);
    // The three ids, with 7 as the last, are those that SetUp put into its first group; a copied
    // group carries ids and is no filter.
    ASSERT_EQ(3, pCopy->m_aIds.GetSize());
    EXPECT_EQ(7, pCopy->m_aIds[2]);
    // Menu: 39499 + key.
    ASSERT_EQ(5u, menu.GetMenuItemCount());
    // Ids come from the key and not from the order of the lines: 39500 + key - 1. Key 10 gives
    // 39509 and key 20 gives 39519, so gaps between them are normal.
    EXPECT_EQ(39500u, menu.GetMenuItemID(0));
    EXPECT_EQ(39501u, menu.GetMenuItemID(1));
    EXPECT_EQ(0u, menu.GetMenuItemID(2));
    EXPECT_EQ(39519u, menu.GetMenuItemID(4));
    ASSERT_EQ(1u, menu.GetSubMenu(3)->GetMenuItemCount());
    EXPECT_EQ(39509u, menu.GetSubMenu(3)->GetMenuItemID(0));
}

TEST_F(PellandroQuoteTest, RefusedLinesLeaveTheGroupAndMenuAlone)
{
    CMenu menu;
    CCreateDynamicMenu builder(&m_groups, s_byExchange, &menu, 39500);
    CGoodsGroupItem group;
    // Takes key 5, so that the REPEATED line below has a key to collide with. Its item is also the
    // only one the menu may hold after the loop.
    ASSERT_EQ(1, builder.CreateQuoteMenu("[1]FIRST(E:-1);K:5,X:2", &group));
    // clang-format off
    const char* refused[] = {
        "[1]RESERVED(E:-1);K:249,X:1",
        "[1]RESERVED(E:-1);K:251,X:1",
        "[1]ZERO(E:-1);K:0,X:1",
        "[1]HIGH(E:-1);K:252,X:1",
        "[1]REPEATED(E:-1);K:5,X:1",
        "[1]NORIGHT(E:3);K:6,X:1",
        "[1]NOLIST;K:6,X:1",
        "[1]EXCHANGE(E:-1);K:6,X:3",
        "[1]EXCHANGE64(E:-1);K:6,X:64+1",
        "[1]COPYNORIGHT(E:-1);K:6,G:FOREIGN",
        "[1]COPYUNKNOWN(E:-1);K:6,G:NOSUCH",
        "[1]BOTH(E:-1);K:6,X:1,G:自选商品1",
        "[1]NEITHER(E:-1);K:6",
        "[1]NOKEY(E:-1);X:1",
        "[1]BADKEY(E:-1);K:6A,X:1",
        "[1]BADCODE(E:-1);K:6,X:256",
        "[1]BADCATEGORY(E:-1);K:6,X:1,C:-2",
        "[1]UNKNOWN(E:-1);K:6,X:1,Z:1",
        "[1]TWICE(E:-1);K:6,K:7,X:1",
        "[1]NOGROUP(E:-1)",
        "[2]JUMP(E:-1);K:6,X:1",
        "[1 MISSING(E:-1);K:6,X:1",
    };
    // clang-format on
    for (const char* pszLine : refused)
    {
        // The marker name and the empty fields show a partial write: a line must be checked
        // completely before it touches the group. The lines are stricter than the page bar's: a
        // missing rights list is refused, "K:6A" isn't read from its start, and "X:64+1" fails as
        // a whole although exchange 1 is granted.
        CGoodsGroupItem untouched;
        untouched.m_strName = "UNTOUCHED";
        EXPECT_EQ(0, builder.CreateQuoteMenu(pszLine, &untouched)) << pszLine;
        EXPECT_STREQ("UNTOUCHED", untouched.m_strName.GetString()) << pszLine;
        EXPECT_EQ(0, untouched.m_byKey) << pszLine;
        EXPECT_EQ(0, untouched.m_bFilter) << pszLine;
        EXPECT_EQ(0, untouched.m_aExchanges.GetSize()) << pszLine;
    }
    EXPECT_EQ(1u, menu.GetMenuItemCount());
    // Key 6 was never taken by the refused lines.
    CGoodsGroupItem six;
    // Uses the highest right, 63, both in the rights list and as the exchange. An empty "T:" is
    // accepted and gives no kinds, and key 6 leads to 39500 + 6 - 1 = 39505.
    EXPECT_EQ(1, builder.CreateQuoteMenu("[1]SIX(E:63);K:6,X:63,T:,C:7", &six));
    EXPECT_EQ(7, six.m_nCategory);
    EXPECT_EQ(0, six.m_aKinds.GetSize());
    EXPECT_EQ(39505u, menu.GetMenuItemID(1));
    // The line itself would pass, with an unused key and a granted exchange, so the null group
    // alone is the reason for the refusal.
    EXPECT_EQ(0, builder.CreateQuoteMenu("[1]NULL(E:-1);K:8,X:1", nullptr));
}

TEST(PellandroTest, MalformedLinesChangeNothing)
{
    // Far beyond a caption that is merely cut to the buffer: a line of this length is refused as a
    // whole.
    std::string strHuge = "[1]" + std::string(70000, 'A') + "(E:-1);";
    // A double-byte character whose trail byte is "]" does not close the level.
    const std::string strTrail = std::string("[1\x81\x5D") + "X(E:-1);";
    // The same two bytes inside the caption are ordinary text, so this line is good and is tried
    // at the end.
    const std::string strCaptionTrail = std::string("[1]A\x81\x5D(E:-1);");
    const char* lines[] = {strHuge.c_str(),  "[1",   "[1]A(E:-1", "[1]A)E:-1(;", "[3]DEEP;", "[1]A((E:-1));",
                           strTrail.c_str(), nullptr};
    CMenu menu;
    CCreateDynamicMenu builder(&menu, s_byExchange, s_byNews, 1, 200);
    char szText[PAGEBAR_TEXT_SIZE];
    // Opens level 2 before the bad lines, so the test can tell afterwards whether one of them
    // closed it. "[3]DEEP;" still skips a level.
    ASSERT_EQ(1, builder.CreatePageBarMenu("[1]OPEN(SUB);", szText));
    for (const char* pszLine : lines)
    {
        // A known old text reveals a refusal that leaves the buffer as it was; the null line has
        // to clear it too.
        strcpy(szText, "OLD");
        EXPECT_EQ(0, builder.CreatePageBarMenu(pszLine, szText));
        EXPECT_STREQ("", szText);
    }
    EXPECT_EQ(1u, menu.GetMenuItemCount());
    EXPECT_EQ(0u, menu.GetSubMenu(0)->GetMenuItemCount());
    // OPEN is a submenu and took no id, so the number is still the starting one.
    EXPECT_EQ(200, builder.GetNextId());
    // The submenu stays open for the next good line; a trail byte in the caption is text.
    EXPECT_EQ(1, builder.CreatePageBarMenu("[2]IN;", szText));
    EXPECT_EQ(1, builder.CreatePageBarMenu(strCaptionTrail.c_str(), szText));
    EXPECT_EQ(std::string("A\x81\x5D"), szText);
    // The caption line went to the top level, so the submenu holds IN alone.
    EXPECT_EQ(1u, menu.GetSubMenu(0)->GetMenuItemCount());
}

TEST(PellandroTest, FormsAnswerOnlyTheirOwnCalls)
{
    // Built without a menu or rights, this object belongs to none of the three forms, so all three
    // calls below must return 0 for lines that are well formed.
    CCreateDynamicMenu none;
    char szVersion[16] = {};
    none.GetVersion(szVersion);
    EXPECT_STREQ("3.2", szVersion);
    // A null buffer must be tolerated; there is no result to compare, the call only has to return.
    none.GetVersion(nullptr);
    char szText[PAGEBAR_TEXT_SIZE];
    char szQuery[NEWS_TEXT_SIZE];
    CGoodsGroupItem group;
    EXPECT_EQ(0, none.CreatePageBarMenu("[1]A;", szText));
    // szText has the page bar's size. News keeps fewer bytes, as the edge cases above show, so the
    // buffer holds a news caption as well.
    EXPECT_EQ(0, none.CreateNewsMenu("[1]A;Q", szText, szQuery));
    EXPECT_EQ(0, none.CreateQuoteMenu("[1]A(E:-1);K:1,X:1", &group));
    CMenu menu;
    CCreateDynamicMenu news(&menu, s_byNews, 1);
    // An object made by the news constructor refuses the page bar's call, though the same caption
    // passes in its own form on the next line.
    EXPECT_EQ(0, news.CreatePageBarMenu("[1]A;", szText));
    EXPECT_EQ(1, news.CreateNewsMenu("[1]A;Q", szText, szQuery));
    // The news form knows no exchange rights: only -1 grants.
    EXPECT_EQ(0, news.CreateNewsMenu("[1]B(E:1);Q", szText, szQuery));
    EXPECT_EQ(1, news.CreateNewsMenu("[1]C(E:-1);Q", szText, szQuery));
}
}
