// Pinyin initials of goods names and the lookup by them: the boundary table of
// the first-level characters, the generated table of the second level checked
// against readings written down by hand, mixed names, the characters with two
// readings, and FindGoodsBySpell over a table of goods.
#include "PinyinInitials.h"
#include "GoodsManager.h"
#include "GoodsTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace goodstest;

namespace
{
std::string InitialsOf(const char* pszName)
{
    return CPinyinInitials(pszName, int(strlen(pszName))).GetText();
}

struct CharInitial
{
    const char* pszChar;
    char chInitial;
};
}

TEST(PinyinInitials, BoundaryCharactersGiveTheirLetter)
{
    // The first character of each letter; I, U and V share their neighbour's.
    const CharInitial cases[] = {
        {"啊", 'A'},
        {"芭", 'B'},
        {"擦", 'C'},
        {"搭", 'D'},
        {"蛾", 'E'},
        {"发", 'F'},
        {"噶", 'G'},
        {"哈", 'H'},
        {"击", 'J'},
        {"喀", 'K'},
        {"垃", 'L'},
        {"妈", 'M'},
        {"拿", 'N'},
        {"哦", 'O'},
        {"啪", 'P'},
        {"期", 'Q'},
        {"然", 'R'},
        {"撒", 'S'},
        {"塌", 'T'},
        {"挖", 'W'},
        {"昔", 'X'},
        {"压", 'Y'},
        {"匝", 'Z'},
        // The last character before each boundary still has the letter before.
        {"澳", 'A'},
        {"簿", 'B'},
        {"错", 'C'},
        {"堕", 'D'},
        {"贰", 'E'},
        {"咐", 'F'},
        {"过", 'G'},
        {"祸", 'H'},
        {"骏", 'J'},
        {"阔", 'K'},
        {"络", 'L'},
        {"穆", 'M'},
        {"诺", 'N'},
        {"沤", 'O'},
        {"瀑", 'P'},
        {"群", 'Q'},
        {"若", 'R'},
        {"所", 'S'},
        {"唾", 'T'},
        {"误", 'W'},
        {"迅", 'X'},
        {"孕", 'Y'},
        {"座", 'Z'},
    };
    for (const CharInitial& c : cases)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(c.pszChar);
        ASSERT_EQ(2u, strlen(c.pszChar));
        EXPECT_EQ(c.chInitial, Gf_GetGbPinyinInitial(p[0], p[1])) << c.pszChar;
    }
    // No initial: symbol rows, below the first boundary, bad trail bytes.
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xA1, 0xA1)); // full-width blank
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xA8, 0xA2)); // a pinyin letter with a tone
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xB0, 0xA0));
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xB0, 0x40)); // a GBK extension character
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xD8, 0x40)); // would index before its row
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xF7, 0xFF));
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0xF8, 0xA1));
    EXPECT_EQ(0, Gf_GetGbPinyinInitial(0x81, 0x40));
}

TEST(PinyinInitials, FirstLevelCharactersOfGoodsNames)
{
    // Readings of common characters, written down by hand.
    const CharInitial cases[] = {
        {"中", 'Z'}, {"国", 'G'}, {"银", 'Y'}, {"工", 'G'}, {"商", 'S'}, {"农", 'N'}, {"建", 'J'}, {"设", 'S'},
        {"石", 'S'}, {"油", 'Y'}, {"化", 'H'}, {"钢", 'G'}, {"铁", 'T'}, {"电", 'D'}, {"力", 'L'}, {"能", 'N'},
        {"源", 'Y'}, {"科", 'K'}, {"技", 'J'}, {"展", 'Z'}, {"上", 'S'}, {"海", 'H'}, {"深", 'S'}, {"北", 'B'},
        {"京", 'J'}, {"天", 'T'}, {"津", 'J'}, {"广", 'G'}, {"州", 'Z'}, {"万", 'W'}, {"平", 'P'}, {"安", 'A'},
        {"保", 'B'}, {"险", 'X'}, {"证", 'Z'}, {"券", 'Q'}, {"期", 'Q'}, {"货", 'H'}, {"大", 'D'}, {"豆", 'D'},
        {"玉", 'Y'}, {"米", 'M'}, {"棉", 'M'}, {"花", 'H'}, {"白", 'B'}, {"糖", 'T'}, {"铜", 'T'}, {"铝", 'L'},
        {"锌", 'X'}, {"黄", 'H'}, {"金", 'J'}, {"螺", 'L'}, {"纹", 'W'}, {"燃", 'R'}, {"料", 'L'}, {"橡", 'X'},
        {"胶", 'J'}, {"欧", 'O'}, {"鄂", 'E'}, {"沪", 'H'}, {"渝", 'Y'}, {"皖", 'W'},
    };
    for (const CharInitial& c : cases)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(c.pszChar);
        ASSERT_LT(p[0], 0xD8) << c.pszChar << " is a first-level character";
        EXPECT_EQ(c.chInitial, Gf_GetGbPinyinInitial(p[0], p[1])) << c.pszChar;
    }
}

TEST(PinyinInitials, SecondLevelTableAgreesWithReadingsWrittenByHand)
{
    // Second-level characters and the initials of their standard readings, from
    // a dictionary-independent list: elements, animals, places, interjections.
    const CharInitial cases[] = {
        {"鑫", 'X'}, {"淼", 'M'}, {"琪", 'Q'}, {"瑜", 'Y'}, {"昊", 'H'}, {"钰", 'Y'}, {"铠", 'K'}, {"锂", 'L'},
        {"钼", 'M'}, {"钯", 'B'}, {"钛", 'T'}, {"钴", 'G'}, {"铟", 'Y'}, {"岷", 'M'}, {"嵩", 'S'}, {"泸", 'L'},
        {"漯", 'L'}, {"濮", 'P'}, {"鹦", 'Y'}, {"鹉", 'W'}, {"麒", 'Q'}, {"麟", 'L'}, {"蟒", 'M'}, {"蜥", 'X'},
        {"蜴", 'Y'}, {"螃", 'P'}, {"鲨", 'S'}, {"鳝", 'S'}, {"鳄", 'E'}, {"氩", 'Y'}, {"氪", 'K'}, {"氙", 'X'},
        {"氡", 'D'}, {"碲", 'D'}, {"钚", 'B'}, {"酯", 'Z'}, {"嘌", 'P'}, {"呤", 'L'}, {"腈", 'J'}, {"肽", 'T'},
        {"酰", 'X'}, {"羧", 'S'}, {"蹒", 'P'}, {"跚", 'S'}, {"喵", 'M'}, {"嗨", 'H'}, {"嘟", 'D'}, {"噢", 'O'},
        {"嘀", 'D'}, {"唧", 'J'}, {"啾", 'J'}, {"瞰", 'K'}, {"瞌", 'K'}, {"锵", 'Q'}, {"铿", 'K'}, {"岖", 'Q'},
        {"嶙", 'L'}, {"峋", 'X'}, {"蜻", 'Q'}, {"蜓", 'T'}, {"蝌", 'K'}, {"蚪", 'D'}, {"蟋", 'X'}, {"蟀", 'S'},
        {"蚯", 'Q'}, {"蚓", 'Y'}, {"鹌", 'A'}, {"鹑", 'C'}, {"麋", 'M'}, {"貂", 'D'}, {"獾", 'H'}, {"犸", 'M'},
        {"猕", 'M'}, {"饕", 'T'}, {"餮", 'T'}, {"馄", 'H'}, {"饨", 'T'}, {"圳", 'Z'},
    };
    for (const CharInitial& c : cases)
    {
        const BYTE* p = reinterpret_cast<const BYTE*>(c.pszChar);
        ASSERT_GE(p[0], 0xD8) << c.pszChar << " is a second-level character";
        EXPECT_EQ(c.chInitial, Gf_GetGbPinyinInitial(p[0], p[1])) << c.pszChar;
    }
}

TEST(PinyinInitials, SecondLevelTableShape)
{
    ASSERT_EQ(size_t(LEVEL2_PINYIN_COUNT), strlen(g_szLevel2PinyinInitials));
    int anCount[26] = {};
    for (int i = 0; i < LEVEL2_PINYIN_COUNT; ++i)
    {
        char ch = g_szLevel2PinyinInitials[i];
        ASSERT_TRUE(ch >= 'A' && ch <= 'Z') << i;
        ++anCount[ch - 'A'];
    }
    // Standard syllables never begin with i, u or v.
    EXPECT_EQ(0, anCount['I' - 'A']);
    EXPECT_EQ(0, anCount['U' - 'A']);
    EXPECT_EQ(0, anCount['V' - 'A']);
    // The first and last characters of the level: 亍 chù, 齄 zhā.
    EXPECT_EQ('C', Gf_GetGbPinyinInitial(0xD8, 0xA1));
    EXPECT_EQ('Z', Gf_GetGbPinyinInitial(0xF7, 0xFE));
}

TEST(PinyinInitials, MixedNames)
{
    struct Case
    {
        const char* pszName;
        const char* pszInitials;
    } cases[] = {
        {"中国银行", "ZGYX"},
        {"万 科Ａ", "WKA"}, // blanks skipped, a full-width letter
        {" ＡＢＣ股份 ", "ABCGF"},
        {"ａｂ１２", "ab12"}, // full-width lower case and digits keep their form
        {"ST华联", "STHL"},   // single bytes copied as they are
        {"st华联", "stHL"},
        {"IF1001", "IF1001"},
        {"*ST鑫", "*STX"},       // an ASCII symbol is copied
        {"鑫淼琪", "XMQ"},       // second-level characters
        {"【特】华联", ""},      // a symbol character ends the text at once
        {"华联〔新〕", "HL"},    // ...or wherever it stands
        {"华联（新）", "HL(X)"}, // full-width symbols become their ASCII form
        {"华①联", "H"},          // a circled number
        {"沪深300", "HS300"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.pszInitials), InitialsOf(c.pszName)) << c.pszName;
}

TEST(PinyinInitials, BrokenCharactersEndTheText)
{
    // A lead byte without its trail byte at the end of the name.
    const char szHalf[] = {'\xD6', '\xD0', '\xB9', '\0'}; // 中 and half a character
    EXPECT_EQ("Z", InitialsOf(szHalf));
    // A GBK extension character (lead 0x81 to 0xA0) is outside the GB2312 rows.
    const char szExtension[] = {'A', '\x81', '\x40', 'B', '\0'};
    EXPECT_EQ("A", InitialsOf(szExtension));
    // A second-level lead byte with a trail byte below 0xA1 never indexes the table.
    const char szLowTrail[] = {'\xD8', '\x40', 'C', '\0'};
    EXPECT_EQ("", InitialsOf(szLowTrail));
    // A single byte 0x80, or 0xA0 without a trail byte, is copied.
    const char szSingle[] = {'\x80', '\xA0', '0', '\0'};
    EXPECT_EQ(std::string("\x80\xA0"
                          "0"),
              InitialsOf(szSingle));
    // A record name that fills all 21 bytes without a terminating zero.
    char szFull[21];
    memset(szFull, 'N', sizeof(szFull));
    CPinyinInitials full(szFull, sizeof(szFull));
    EXPECT_EQ(21, full.GetLength());
    EXPECT_EQ(std::string(21, 'N'), full.GetText());
}

TEST(PinyinInitials, CharactersWithTwoReadings)
{
    struct Case
    {
        const char* pszName;
        std::vector<std::string> combinations;
    } cases[] = {
        {"行业指数", {"XYZS", "HYZS"}},
        {"厦门港务", {"XMGW", "SMGW"}},
        {"重庆啤酒", {"ZQPJ", "CQPJ"}},
        {"西藏药业", {"XCYY", "XZYY"}},
        {"阿胶", {"AJ", "EJ"}},
        {"乐视网", {"LSW", "YSW"}},
        {"解放", {"JF", "XF"}},
        {"行行", {"XX", "HX", "XH", "HH"}},
        {"中国重型汽车", {"ZGZX", "ZGCX"}}, // over the first four only
        {"中国银行", {"ZGYX", "ZGYH"}},
        {"东方航空行", {"DFHK"}}, // the reading lies past the fourth
    };
    for (const Case& c : cases)
    {
        CPinyinInitials initials(c.pszName, int(strlen(c.pszName)));
        EXPECT_TRUE(initials.HasTwoReadings()) << c.pszName;
        char aszCombination[16][PINYIN_COMBINED_INITIALS + 1];
        int nCount = initials.GetCombinations(aszCombination, 16);
        std::vector<std::string> got(aszCombination, aszCombination + nCount);
        EXPECT_EQ(c.combinations, got) << c.pszName;
    }
    EXPECT_FALSE(CPinyinInitials("中国石化", 8).HasTwoReadings());
    // Four characters with two readings each: sixteen combinations.
    CPinyinInitials four("行重藏乐", 8);
    char aszAll[16][PINYIN_COMBINED_INITIALS + 1];
    EXPECT_EQ(16, four.GetCombinations(aszAll, 16));
}

TEST(PinyinInitials, Matching)
{
    struct Case
    {
        const char* pszName;
        const char* pszCode;
        const char* pszPattern;
        bool bMatch;
    } cases[] = {
        {"行业指数", "880001", "XYZS", true},
        {"行业指数", "880001", "HYZS", true},
        {"行业指数", "880001", "YZ", true},
        {"行业指数", "880001", "880", false}, // with two readings the code is not tried
        {"中国石化", "600028", "ZGSH", true},
        {"中国石化", "600028", "GS", true},
        {"中国石化", "600028", "600", true},   // the code
        {"中国石化", "600028", "zgsh", false}, // case-sensitive
        {"中国石化", "600028", "ZGSHX", false},
        {"【特】华联", "TL01", "HL", false},           // a name that starts with a symbol...
        {"【特】华联", "TL01", "TL", true},            // ...matches through its code only
        {"中国重型汽车集团", "ZZJT", "ZGZQJT", false}, // longer than the four combined initials
        {"中国重型汽车集团", "ZZJT", "ZZJT", false},
        {"中国重型汽车集团", "ZZJT", "GCX", true},
        {"万科Ａ", "000002", "", true},
    };
    for (const Case& c : cases)
    {
        CPinyinInitials initials(c.pszName, int(strlen(c.pszName)));
        EXPECT_EQ(c.bMatch, bool(initials.Matches(c.pszPattern, c.pszCode))) << c.pszName << " / " << c.pszPattern;
    }
    EXPECT_FALSE(CPinyinInitials("中国", 4).Matches(NULL, "X"));
}

// A pattern and the goods ids FindGoodsBySpell must give for it, in order.
struct SpellCase
{
    const char* pszPattern;
    std::vector<WORD> ids;
};

static void ExpectSpellResults(CGoodsManager& manager, const SpellCase& c)
{
    WORD wCount = 99;
    CGoodsMainInfo** ppResult = manager.FindGoodsBySpell(c.pszPattern, &wCount);
    ASSERT_EQ(c.ids.size(), size_t(wCount)) << c.pszPattern;
    if (c.ids.empty())
    {
        EXPECT_EQ(NULL, ppResult);
        return;
    }
    ASSERT_NE(nullptr, ppResult);
    for (size_t i = 0; i < c.ids.size(); ++i)
        EXPECT_EQ(c.ids[i], ppResult[i]->m_wGoodsId) << c.pszPattern << " #" << i;
}

TEST(PinyinInitials, FindGoodsBySpell)
{
    UserDirScope userDir;
    std::vector<CGoodsMainInfo> table = {
        MakeGoods(10, "中国银行", "601988"), MakeGoods(11, "中国石化", "600028"), MakeGoods(12, "行业指数", "880001"),
        MakeGoods(13, "【特】华联", "TL01"), MakeGoods(14, "工商银行", "601398"), MakeGoods(9, "招商银行", "600036"),
    };
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));

    const SpellCase cases[] = {
        {"YH", {9, 10, 14}}, // in id order
        {"ZGYH", {10}},      {"ZGYX", {10}}, {"HYZS", {12}},
        {"XYZS", {12}},      {"TL", {13}},   {"6000", {11}}, // by code: 600028, not 600036 (招商银行 has 行)
        {"6013", {}},                                        // 601398 is 工商银行's: not tried
        {"QQQ", {}},
    };
    for (const SpellCase& c : cases)
        ExpectSpellResults(manager, c);
    WORD wCount = 5;
    EXPECT_EQ(NULL, manager.FindGoodsBySpell(NULL, &wCount));
    EXPECT_EQ(0, wCount);

    // A removed goods is not found, a goods added is, and a new table replaces
    // the old one.
    manager.RemoveGoods(10);
    manager.FindGoodsBySpell("ZGYH", &wCount);
    EXPECT_EQ(0, wCount);
    CGoodsMainInfo added = MakeGoods(5, "中国银河", "601881");
    ASSERT_EQ(1, manager.AddGoods(&added));
    CGoodsMainInfo** ppResult = manager.FindGoodsBySpell("ZGYH", &wCount);
    ASSERT_EQ(1, wCount);
    EXPECT_EQ(5, ppResult[0]->m_wGoodsId);
    std::vector<CGoodsMainInfo> other = {MakeGoods(77, "鑫科材料", "600255")};
    ASSERT_TRUE(manager.SetAllGoods(other.data(), 1));
    EXPECT_EQ(NULL, manager.FindGoodsBySpell("ZGYH", &wCount));
    ppResult = manager.FindGoodsBySpell("XKCL", &wCount);
    ASSERT_EQ(1, wCount);
    EXPECT_EQ(77, ppResult[0]->m_wGoodsId);
}

TEST(PinyinInitials, FindGoodsBySpellStopsAtFifty)
{
    UserDirScope userDir;
    std::vector<CGoodsMainInfo> table;
    for (int i = 0; i < 80; ++i)
    {
        char szCode[16];
        sprintf(szCode, "C%02d", i);
        table.push_back(MakeGoods(WORD(1000 - i), "大豆", szCode));
    }
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    WORD wCount = 0;
    CGoodsMainInfo** ppResult = manager.FindGoodsBySpell("DD", &wCount);
    ASSERT_EQ(50, wCount);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(921 + i, ppResult[i]->m_wGoodsId) << "the lowest ids first";
}

TEST(PinyinInitials, FindGoodsBySpellGivesNamesBeginningWithThePatternFirst)
{
    // A trader typing DY means 豆一 or 豆油, not 青岛银行 (QDYH) whose id is lower;
    // a code beginning with the pattern counts as a start, and a name with a
    // character of two readings ranks by its best combination (银行间: YXJ/YHJ).
    UserDirScope userDir;
    std::vector<CGoodsMainInfo> table = {
        MakeGoods(3, "青岛银行", "002948"), MakeGoods(4, "银行间", "880002"), MakeGoods(7, "豆一", "A2501"),
        MakeGoods(8, "豆油", "Y2501"),      MakeGoods(9, "华金", "HJ0001"),  MakeGoods(12, "中信", "DY0001"),
    };
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    const SpellCase sorted[] = {
        {"DY", {7, 8, 12, 3}}, // 12 by its code DY0001; 3 (QDYH) last
        {"HJ", {9, 4}},        // 华金 begins with HJ; 银行间 holds it (YHJ)
        {"YH", {4, 3}},        // 银行间's YHJ begins with it; QDYH holds it
    };
    for (const SpellCase& c : sorted)
        ExpectSpellResults(manager, c);

    // The 50 places are not taken by names that merely hold the pattern before
    // a name beginning with it is looked at.
    std::vector<CGoodsMainInfo> many;
    char szCode[16];
    for (WORD wId = 100; wId < 160; ++wId)
    {
        sprintf(szCode, "%06u", unsigned(wId));
        many.push_back(MakeGoods(wId, "青岛银行", szCode));
    }
    many.push_back(MakeGoods(200, "豆一", "A2501"));
    ASSERT_TRUE(manager.SetAllGoods(many.data(), WORD(many.size())));
    WORD wCount = 0;
    CGoodsMainInfo** ppResult = manager.FindGoodsBySpell("DY", &wCount);
    ASSERT_EQ(50, wCount);
    EXPECT_EQ(200, ppResult[0]->m_wGoodsId);
    EXPECT_EQ(100, ppResult[1]->m_wGoodsId);
    EXPECT_EQ(148, ppResult[49]->m_wGoodsId);
}
