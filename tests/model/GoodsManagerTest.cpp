// The goods manager's table: indexing by id and code, the lookups by id, code,
// code prefix and name, removed and added goods, the iteration in id order, the
// filter, and the growth of the committed records.
#include "GoodsManager.h"
#include "DataManagers.h"
#include "ExchangeManager.h"
#include "GoodsTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

using namespace goodstest;
using namespace modeltest;

namespace
{
// Returns a terminated copy of a name, or "(null)". The buffer is static, so a result is valid
// until the next call and two names cannot be compared in one expression.
const char* NameOf(const CGoodsMainInfo* pInfo)
{
    static char s_szName[GOODS_NAME_SIZE];
    if (pInfo == NULL)
        return "(null)";
    // Copies the whole field, which may lack a terminating zero; this relies on the field being no
    // larger than GOODS_NAME_SIZE.
    memcpy(s_szName, pInfo->m_szName, sizeof(pInfo->m_szName));
    s_szName[GOODS_NAME_SIZE - 1] = '\0';
    return s_szName;
}

// The sample master table, in the order the login library hands it over.
std::vector<CGoodsMainInfo> SampleTable()
{
    // After the code, MakeGoods takes the exchange, the kind, the category and the stock flag. Of
    // the ten records eight get indexed; the second id 1 and the free entry do not.
    std::vector<CGoodsMainInfo> table;
    table.push_back(MakeGoods(1, "中国银行", "601988", 1, 2, 7, 1));
    table.push_back(MakeGoods(2, "ABC", "ag1001", 3, 4, 9));
    // The leading blank in the name is there for the name lookup; the code is shared with id 301,
    // which belongs to another exchange.
    table.push_back(MakeGoods(300, " 铜1001", "CU1001", 3, 4, 9));
    table.push_back(MakeGoods(301, "Cu Future", "CU1001", 4, 4, 8));
    table.push_back(MakeGoods(1, "假冒", "FAKE", 5, 5, 5)); // a second record of id 1
    table.push_back(MakeGoods(0xFFFF, "FREE", "FREE", 1));  // a free entry
    // A negative category, to check its way through the unsigned getter and the filter.
    table.push_back(MakeGoods(513, "行业指数", "880001", 2, 1, -3));
    table.push_back(MakeGoods(1000, "无代码", "", 2, 1, 0));
    CGoodsMainInfo full = MakeGoods(1001, "九位代码", "", 2, 3, 0);
    // The nine characters are copied in raw, so that code which expects a terminated string would
    // read past the field.
    memcpy(full.m_szCode, "ABCDEFGHI", 9); // no terminating zero
    table.push_back(full);
    // The highest id a goods can have, since 0xFFFF marks a free entry.
    table.push_back(MakeGoods(65534, "最后", "LAST", 6, 0, 0));
    return table;
}

// Gives each test a manager filled with the sample table. m_table stays available because many
// checks compare against its size.
class GoodsManagerTest : public ::testing::Test
{
protected:
    UserDirScope m_userDir;
    CGoodsManager m_manager;
    std::vector<CGoodsMainInfo> m_table = SampleTable();

    void SetUp() override { ASSERT_TRUE(m_manager.SetAllGoods(m_table.data(), WORD(m_table.size()))); }
};
}

// The size is the smallest of 17, 31, 67, 127, 257, 511 and 1027 that holds count / per bucket,
// rounded up; larger needs stay at 1027. For 256 and 5 that is 51.2, so 52, which gives 67.
TEST(GoodsManagerHash, HashTableSizes)
{
    struct Case
    {
        WORD wCount, wPerBucket;
        UINT nSize;
    } cases[] = {
        {256, 5, 67},    // the id buckets
        {5000, 10, 511}, // the code map
        {0, 1, 17},         {17, 1, 17},     {18, 1, 31},     {31, 1, 31},
        {32, 1, 67},        {127, 1, 127},   {128, 1, 257},   {511, 1, 511},
        {512, 1, 1027},     {1027, 1, 1027}, {1028, 1, 1027}, {10000, 100, 127}, // the news cache's size
        {171, 10, 31},                                                           // 17.1 rounds up to 18
        {65535, 10, 1027},                                                       // no 16-bit wrap of n + k - 1
        {65535, 65535, 17}, {100, 0, 127},                                       // k 0 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nSize, Gf_GetHashTableSize(c.wCount, c.wPerBucket)) << c.wCount << "/" << c.wPerBucket;
}

// The lookup hands out pointers into the manager's own table, not copies, and the record that
// comes first in the table wins a repeated id.
TEST_F(GoodsManagerTest, LookupById)
{
    struct Case
    {
        WORD wId;
        const char* pszName; // NULL: not found
    } cases[] = {
        {1, "中国银行"}, // the first record of id 1 wins
        {2, "ABC"},       {300, " 铜1001"}, {301, "Cu Future"}, {513, "行业指数"},
        {1000, "无代码"}, {65534, "最后"},  {0xFFFF, NULL},                  // a free entry is not indexed
        {0, NULL},        {3, NULL},        {302, NULL},        {769, NULL}, // a high byte without a bucket
    };
    for (const Case& c : cases)
    {
        const CGoodsMainInfo* pInfo = m_manager.GetGoodsMainInfo(c.wId);
        if (c.pszName == NULL)
        {
            EXPECT_EQ(NULL, pInfo) << c.wId;
            continue;
        }
        ASSERT_NE(nullptr, pInfo) << c.wId;
        EXPECT_EQ(c.wId, pInfo->m_wGoodsId);
        EXPECT_STREQ(c.pszName, NameOf(pInfo));
        // The record lies in the table.
        EXPECT_GE(pInfo, m_manager.GetRecords());
        // Together with the check above this shows that the pointer lies among the records in use.
        EXPECT_LT(pInfo, m_manager.GetRecords() + m_manager.GetCount());
    }
    // The count covers the duplicate and the free entry too, although neither can be looked up.
    EXPECT_EQ(int(m_table.size()), m_manager.GetCount());
    // A fill leaves room for 200 more records, here 10 + 200 = 210.
    EXPECT_EQ(int(m_table.size()) + 200, m_manager.GetLimit());
    // The free entry's 0xFFFF must not count as the highest id, or the iteration would run up to
    // it.
    EXPECT_EQ(65534, m_manager.GetHighestId());
}

// The exact lookup: case does not matter, but blanks do, and neither a part of a code nor an empty
// text matches, even though goods 1000 has no code.
TEST_F(GoodsManagerTest, FindGoodsByCode)
{
    // Just its address matters: it shows that a failed lookup leaves the caller's pointer alone.
    CGoodsMainInfo sentinel;
    struct Case
    {
        const char* pszCode;
        int nResult;
        WORD wFoundId; // 0: *ppInfo stays the sentinel
    } cases[] = {
        {"601988", 1, 1},   {"ag1001", 1, 2},                         // the index is upper case, the lookup too
        {"AG1001", 1, 2},   {"Ag1001", 1, 2}, {"ABCDEFGHI", 1, 1001}, // nine characters without a terminating zero
        {"880001", 1, 513}, {"FAKE", 0, 0},                           // the second record of id 1 is not indexed
        {"FREE", 0, 0},     {"", 0, 0},       {"60198", 0, 0},        {"601988 ", 0, 0},
    };
    for (const Case& c : cases)
    {
        // A local copy, so that upper-casing in place would be noticed by the comparison after the
        // call.
        char szCode[32];
        strcpy(szCode, c.pszCode);
        CGoodsMainInfo* pInfo = &sentinel;
        EXPECT_EQ(c.nResult, m_manager.FindGoodsByCode(szCode, &pInfo)) << c.pszCode;
        EXPECT_STREQ(c.pszCode, szCode) << "the caller's text is left as it was";
        if (c.wFoundId == 0)
            EXPECT_EQ(&sentinel, pInfo) << c.pszCode;
        else
            EXPECT_EQ(m_manager.GetGoodsMainInfo(c.wFoundId), pInfo) << c.pszCode;
    }
}

// The id array changes the contract for a code with several goods: the ids go into the array and
// the out record is not filled. A caller must then look at the array, not just at the return
// value.
TEST_F(GoodsManagerTest, CodeSharedByTwoExchanges)
{
    // Without an id array: the first goods indexed.
    CGoodsMainInfo* pInfo = NULL;
    EXPECT_EQ(1, m_manager.FindGoodsByCode("cu1001", &pInfo));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(300), pInfo);

    // With one: all ids in indexing order, the out record as the caller set it.
    CWordArray ids;
    // An old entry, which must be gone from the result.
    ids.Add(7);
    pInfo = NULL;
    // Returns 0 although the code exists, because two goods carry it and the out record is still
    // NULL.
    EXPECT_EQ(0, m_manager.FindGoodsByCode("CU1001", &pInfo, &ids));
    EXPECT_EQ(NULL, pInfo);
    ASSERT_EQ(2, ids.GetSize());
    EXPECT_EQ(300, ids[0]);
    EXPECT_EQ(301, ids[1]);

    CGoodsMainInfo* pPreset = m_manager.GetGoodsMainInfo(2);
    pInfo = pPreset;
    // The same ambiguous code returns 1 once the out record was set beforehand, so with an array a
    // 1 does not prove a unique match.
    EXPECT_EQ(1, m_manager.FindGoodsByCode("CU1001", &pInfo, &ids));
    EXPECT_EQ(pPreset, pInfo);

    // A single goods fills the out record even with an array given.
    ids.RemoveAll();
    pInfo = NULL;
    EXPECT_EQ(1, m_manager.FindGoodsByCode("601988", &pInfo, &ids));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(1), pInfo);
    // For a unique code the array is emptied and the result is in the out record alone.
    EXPECT_EQ(0, ids.GetSize());
}

// The lookup for typed text: unlike FindGoodsByCode it trims blanks and tabs, and an empty text
// finds a goods without a code. A part of a code still finds nothing.
TEST_F(GoodsManagerTest, SearchGoodsByCode)
{
    struct Case
    {
        const char* pszText;
        WORD wId; // 0: NULL
    } cases[] = {
        {"  cu1001 ", 300}, // trimmed, upper-cased, the lowest id of the code
        {"\tAG1001", 2},    {"601988", 1}, {"abcdefghi", 1001}, {"", 1000}, // the first goods without a code
        {"   ", 1000},      {"FAKE", 0},   {"CU100", 0},
    };
    for (const Case& c : cases)
    {
        const CGoodsMainInfo* pInfo = m_manager.SearchGoodsByCode(c.pszText);
        if (c.wId == 0)
            EXPECT_EQ(NULL, pInfo) << c.pszText;
        else
            EXPECT_EQ(m_manager.GetGoodsMainInfo(c.wId), pInfo) << c.pszText;
    }
    // With the lowest id of the shared code gone, the next one takes its place.
    m_manager.RemoveGoods(300);
    EXPECT_EQ(m_manager.GetGoodsMainInfo(301), m_manager.SearchGoodsByCode("CU1001"));
}

// The prefix search runs over the codes, not the goods: a code shared by two goods yields one
// entry, and goods without a code do not appear even for an empty prefix.
TEST_F(GoodsManagerTest, FindGoodsByCodePrefix)
{
    struct Case
    {
        const char* pszText;
        std::vector<WORD> ids;
    } cases[] = {
        {"CU", {301}}, // one goods per code: the highest id
        {"cu1", {301}},
        {"6", {1}},
        {"A", {1001, 2}},                    // "ABCDEFGHI" before "AG1001"
        {"", {1, 513, 1001, 2, 301, 65534}}, // every code, in code order
        {"X", {}},
        {"CU10011", {}},
    };
    for (const Case& c : cases)
    {
        // A preset that must be overwritten, also when nothing matches.
        WORD wCount = 99;
        CGoodsMainInfo** ppResult = m_manager.FindGoodsByCodePrefix(c.pszText, &wCount);
        // The array pointer is valid even with no match; the count alone tells that there is
        // nothing in it.
        ASSERT_NE(nullptr, ppResult);
        // Stops here on a wrong count, since the loop below would otherwise read entries that were
        // not filled.
        ASSERT_EQ(c.ids.size(), size_t(wCount)) << c.pszText;
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(c.ids[i], ppResult[i]->m_wGoodsId) << c.pszText << " #" << i;
    }
}

// The result is cut at 20 entries, and it is the first 20 in code order that remain, whatever the
// order in which the goods were indexed.
TEST(GoodsManagerPrefix, AtMostTwentyInCodeOrder)
{
    UserDirScope userDir;
    std::vector<CGoodsMainInfo> table;
    for (int i = 0; i < 60; ++i)
    {
        char szCode[16];
        // Id 100 gets IF59 and id 159 gets IF00, so a result in id or table order would start with
        // the wrong code.
        sprintf(szCode, "IF%02d", 59 - i); // indexed in falling order
        table.push_back(MakeGoods(WORD(100 + i), "股指", szCode));
    }
    table.push_back(MakeGoods(500, "其他", "IC01"));
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    WORD wCount = 0;
    CGoodsMainInfo** ppResult = manager.FindGoodsByCodePrefix("if", &wCount);
    // Sixty codes match; the count gives no hint that more exist than were delivered.
    ASSERT_EQ(20, wCount);
    for (int i = 0; i < 20; ++i)
    {
        char szCode[GOODS_CODE_SIZE];
        ppResult[i]->GetCode(szCode);
        char szExpected[16];
        sprintf(szExpected, "IF%02d", i);
        EXPECT_STREQ(szExpected, szCode);
    }
    // The array is the manager's and is overwritten by the next call.
    CGoodsMainInfo** ppAgain = manager.FindGoodsByCodePrefix("IC", &wCount);
    // The first result had to be checked before this call, because both pointers name the same
    // array.
    EXPECT_EQ(ppResult, ppAgain);
    ASSERT_EQ(1, wCount);
    EXPECT_EQ(500, ppAgain[0]->m_wGoodsId);
}

// Names are compared whole and without regard to case. A leading blank is skipped in the stored
// name but not in the text searched for, so " 铜1001" finds nothing while "铜1001" does.
TEST_F(GoodsManagerTest, FindGoodsByName)
{
    struct Case
    {
        const char* pszText;
        WORD wId; // 0: NULL
    } cases[] = {
        {"中国银行", 1},    {"cu future", 301}, // without regard to case
        {"CU FUTURE", 301}, {"铜1001", 300},    // the name's leading blank is skipped
        {" 铜1001", 0},                         // not the text's
        {"铜1001 ", 0},     {"中国", 0},        // whole names only
        {"假冒", 0},                            // not indexed
        {"FREE", 0},
    };
    for (const Case& c : cases)
    {
        const CGoodsMainInfo* pInfo = m_manager.FindGoodsByName(c.pszText);
        if (c.wId == 0)
            EXPECT_EQ(NULL, pInfo) << c.pszText;
        else
            EXPECT_EQ(m_manager.GetGoodsMainInfo(c.wId), pInfo) << c.pszText;
    }
    EXPECT_EQ(NULL, m_manager.FindGoodsByName(NULL));
}

TEST_F(GoodsManagerTest, FirstOfEqualNamesInIdOrder)
{
    // Indexed last, but with a lower id than 301, which has the same name; the search goes by id
    // and therefore meets 299 first.
    CGoodsMainInfo later = MakeGoods(299, "Cu Future", "CU2001", 3);
    ASSERT_EQ(1, m_manager.AddGoods(&later));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(299), m_manager.FindGoodsByName("CU FUTURE"));
}

// Removing takes a goods out of the lookups but leaves its record in the table, so pointers to
// other records stay valid and the count does not change.
TEST_F(GoodsManagerTest, RemovedGoods)
{
    // The return value is 0 for a known, an already removed and an unknown id alike, so the effect
    // has to be checked through the lookups.
    EXPECT_EQ(0, m_manager.RemoveGoods(300));
    EXPECT_EQ(NULL, m_manager.GetGoodsMainInfo(300));
    CWordArray ids;
    CGoodsMainInfo* pInfo = NULL;
    // With one goods left the code is no longer ambiguous: the out record is filled and the array
    // stays empty.
    EXPECT_EQ(1, m_manager.FindGoodsByCode("CU1001", &pInfo, &ids));
    EXPECT_EQ(m_manager.GetGoodsMainInfo(301), pInfo) << "one goods is left with the code";
    EXPECT_EQ(0, ids.GetSize());

    EXPECT_EQ(0, m_manager.RemoveGoods(301));
    pInfo = NULL;
    EXPECT_EQ(0, m_manager.FindGoodsByCode("CU1001", &pInfo));
    WORD wCount = 0;
    m_manager.FindGoodsByCodePrefix("CU", &wCount);
    // An entry left without goods would still turn up in the prefix search.
    EXPECT_EQ(0, wCount) << "the code entry went with its last goods";
    EXPECT_EQ(NULL, m_manager.FindGoodsByName("Cu Future"));
    EXPECT_EQ(0, m_manager.RemoveGoods(301)) << "removing twice does nothing";
    EXPECT_EQ(0, m_manager.RemoveGoods(4242));

    // The records stay in the table: the filter still takes them.
    CByteArray exchanges, kinds;
    exchanges.Add(3);
    exchanges.Add(4);
    CWordArray taken;
    // No kinds and the category -1 set no limit, so the exchanges 3 and 4 alone decide, and the
    // two removed goods are still among the results.
    EXPECT_TRUE(m_manager.FilterGoods(exchanges, kinds, -1, taken));
    ASSERT_EQ(3, taken.GetSize());
    EXPECT_EQ(2, taken[0]);
    EXPECT_EQ(300, taken[1]);
    EXPECT_EQ(301, taken[2]);
    EXPECT_EQ(int(m_table.size()), m_manager.GetCount());

    // Listed again at run time, it gets a new record.
    CGoodsMainInfo again = MakeGoods(300, "铜新", "CU1001", 3);
    // The id is free again after the removal, so the addition is accepted. It is appended as an
    // eleventh record; the old record of 300 is not reused.
    EXPECT_EQ(1, m_manager.AddGoods(&again));
    EXPECT_STREQ("铜新", NameOf(m_manager.GetGoodsMainInfo(300)));
    EXPECT_EQ(int(m_table.size()) + 1, m_manager.GetCount());
}

// The manager keeps the position: TRUE starts over, FALSE goes on from the last goods. The loops
// rely on 0 being returned at the end.
TEST_F(GoodsManagerTest, GetNextGoodsInIdOrder)
{
    std::vector<WORD> ids;
    CGoodsMainInfo* pInfo = NULL;
    for (int n = m_manager.GetNextGoods(&pInfo, TRUE); n != 0; n = m_manager.GetNextGoods(&pInfo, FALSE))
        ids.push_back(pInfo->m_wGoodsId);
    // In id order, although 513 stands after the free entry in the table; the repeated id 1
    // appears once and the free entry not at all.
    EXPECT_EQ((std::vector<WORD>{1, 2, 300, 301, 513, 1000, 1001, 65534}), ids);
    EXPECT_EQ(0, m_manager.GetNextGoods(&pInfo, FALSE)) << "stays at the end";
    // The out pointer is reset at the end, so a caller cannot go on using the last goods by
    // mistake.
    EXPECT_EQ(NULL, pInfo);

    // Restart, skipping a removed goods.
    m_manager.RemoveGoods(2);
    ASSERT_EQ(1, m_manager.GetNextGoods(&pInfo, TRUE));
    EXPECT_EQ(1, pInfo->m_wGoodsId);
    ASSERT_EQ(1, m_manager.GetNextGoods(&pInfo, FALSE));
    // Id 2 was removed, so the step from 1 leads straight to 300.
    EXPECT_EQ(300, pInfo->m_wGoodsId);
}

// The iteration ends at the highest known id, so an addition above it has to raise that bound or
// the new goods would not be reached.
TEST(GoodsManagerIteration, AddedIdAboveHighestIsReached)
{
    UserDirScope userDir;
    std::vector<CGoodsMainInfo> table = {MakeGoods(5, "甲", "A5"), MakeGoods(9, "乙", "A9")};
    CGoodsManager manager;
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    EXPECT_EQ(9, manager.GetHighestId());
    CGoodsMainInfo added = MakeGoods(40000, "新品", "NEW");
    ASSERT_EQ(1, manager.AddGoods(&added));
    EXPECT_EQ(40000, manager.GetHighestId());
    // 65534, the top of the usable range, where a 16-bit counter is one step away from the
    // free-entry mark.
    CGoodsMainInfo top = MakeGoods(65535 - 1, "顶", "TOP");
    ASSERT_EQ(1, manager.AddGoods(&top));

    std::vector<WORD> ids;
    CGoodsMainInfo* pInfo = NULL;
    for (int n = manager.GetNextGoods(&pInfo, TRUE); n != 0; n = manager.GetNextGoods(&pInfo, FALSE))
        ids.push_back(pInfo->m_wGoodsId);
    EXPECT_EQ((std::vector<WORD>{5, 9, 40000, 65534}), ids);
    CGoodsMainInfo* pFound = NULL;
    EXPECT_EQ(1, manager.FindGoodsByCode("new", &pFound));
    EXPECT_EQ(manager.GetGoodsMainInfo(40000), pFound);
}

// A known id, the free-entry id and NULL are refused, and a refusal must leave neither a record
// nor an index entry behind.
TEST_F(GoodsManagerTest, AddGoodsRefusals)
{
    CGoodsMainInfo known = MakeGoods(2, "重复", "DUP");
    EXPECT_EQ(0, m_manager.AddGoods(&known));
    EXPECT_STREQ("ABC", NameOf(m_manager.GetGoodsMainInfo(2)));
    CGoodsMainInfo* pInfo = NULL;
    // The code of the refused record must not lead to the goods that already owns the id.
    EXPECT_EQ(0, m_manager.FindGoodsByCode("DUP", &pInfo));
    CGoodsMainInfo freeEntry = MakeGoods(0xFFFF, "空", "EMPTY");
    EXPECT_EQ(0, m_manager.AddGoods(&freeEntry));
    EXPECT_EQ(0, m_manager.AddGoods(NULL));
    EXPECT_EQ(int(m_table.size()), m_manager.GetCount());
}

// The single-field getters and the column texts, each with a known and an unknown goods. An
// unknown goods gives an empty text, 0xFF or 0xFFFF.
TEST_F(GoodsManagerTest, RecordFields)
{
    // Filled beforehand, so that the empty text after a failed lookup is shown to be written by
    // the getter.
    char szName[GOODS_NAME_SIZE] = "x";
    char szCode[GOODS_CODE_SIZE] = "x";
    EXPECT_EQ(1, m_manager.GetGoodsName(1, szName));
    EXPECT_STREQ("中国银行", szName);
    EXPECT_EQ(1, m_manager.GetGoodsCode(1001, szCode));
    // The code fills its field without a terminating zero; the getter has to add one in the larger
    // buffer.
    EXPECT_STREQ("ABCDEFGHI", szCode);
    EXPECT_EQ(0, m_manager.GetGoodsName(7, szName));
    EXPECT_STREQ("", szName);
    EXPECT_EQ(0, m_manager.GetGoodsCode(7, szCode));
    EXPECT_STREQ("", szCode);

    EXPECT_EQ(1, m_manager.GetExchangeCode(1));
    EXPECT_EQ(1, m_manager.GetStockFlag(1));
    EXPECT_EQ(7, m_manager.GetCategory(1));
    // The category is returned unsigned: -3 arrives as 65533.
    EXPECT_EQ(WORD(-3), m_manager.GetCategory(513));
    EXPECT_EQ(0xFF, m_manager.GetExchangeCode(7));
    EXPECT_EQ(0xFF, m_manager.GetStockFlag(7));
    // The same bits as a category of -1, so the return value alone cannot tell an unknown goods
    // from such a category.
    EXPECT_EQ(0xFFFF, m_manager.GetCategory(7));

    // The kind of the goods' exchange.
    CJXExchangeManager exchanges;
    // Codes 1 and 3 are listed while 4 is left out on purpose, because goods 301 belongs to
    // exchange 4.
    CExchangeItem items[2];
    items[0].m_byCode = 1;
    items[0].m_byKind = 18;
    strcpy(items[0].m_szName, "上交所");
    items[1].m_byCode = 3;
    items[1].m_byKind = 10;
    strcpy(items[1].m_szName, "上期所");
    ASSERT_TRUE(exchanges.SetExchanges(items, 2));
    // This check needs the global exchange manager to be NULL when the test starts.
    EXPECT_EQ(0xFF, m_manager.GetExchangeKind(1)) << "no exchange manager";
    // Kept so that the global can be put back; the exchange manager used here is a local of this
    // test.
    CJXExchangeManager* pOld = GpExchangeManager;
    GpExchangeManager = &exchanges;
    EXPECT_EQ(18, m_manager.GetExchangeKind(1));
    EXPECT_EQ(10, m_manager.GetExchangeKind(2));
    EXPECT_EQ(0xFF, m_manager.GetExchangeKind(301)) << "exchange 4 is unknown";
    EXPECT_EQ(0xFF, m_manager.GetExchangeKind(7)) << "goods unknown";

    // The text columns.
    ASSERT_EQ(1, m_manager.SetUserCode("", "zgyh", 1));
    ASSERT_EQ(1, m_manager.SetGoodsNote(1, "银行股"));
    CByteArray titles;
    // As the expected texts below show, 1 is the name, 2 the code, 3 the user code, 4 the exchange
    // name and 66 the note; 6 is a title this method does not fill.
    for (BYTE by : {BYTE(1), BYTE(2), BYTE(3), BYTE(4), BYTE(66), BYTE(6)})
        titles.Add(by);
    CStringArray texts;
    // One old entry for six titles: the array must be grown to one text per title and the old text
    // replaced.
    texts.Add("a");
    EXPECT_EQ(1, m_manager.GetTitleTexts(1, titles, texts));
    ASSERT_EQ(6, texts.GetSize());
    EXPECT_STREQ("中国银行", texts[0]);
    EXPECT_STREQ("601988", texts[1]);
    // The user code was set as "zgyh" and comes back in upper case.
    EXPECT_STREQ("ZGYH", texts[2]);
    EXPECT_STREQ("上交所", texts[3]);
    EXPECT_STREQ("银行股", texts[4]);
    EXPECT_STREQ("", texts[5]) << "other titles are left untouched";
    texts[5] = "keep";
    EXPECT_EQ(1, m_manager.GetTitleTexts(1, titles, texts));
    // An entry whose title is not handled here keeps the text the caller put there.
    EXPECT_STREQ("keep", texts[5]);
    GpExchangeManager = pOld;

    CStringArray unknown;
    unknown.Add("stay");
    EXPECT_EQ(0, m_manager.GetTitleTexts(7, titles, unknown));
    // For an unknown goods the array is not even resized.
    ASSERT_EQ(1, unknown.GetSize());
    EXPECT_STREQ("stay", unknown[0]);
}

// The filter goes over the raw table, so its result follows table order and includes records that
// the lookups do not know.
TEST_F(GoodsManagerTest, FilterGoods)
{
    struct Case
    {
        // The two empty lists mean different things: without exchanges nothing matches, without
        // kinds every kind does.
        std::vector<BYTE> exchanges, kinds;
        // -1 accepts every category, while other negative values such as -3 are compared like
        // normal ones.
        short nCategory;
        std::vector<WORD> ids;
    } cases[] = {
        // Table order, the second record of id 1 and the free entry included.
        {{1}, {}, -1, {1, 0xFFFF}},
        {{3, 4}, {4}, -1, {2, 300, 301}},
        {{3, 4}, {4}, 9, {2, 300}},
        {{2}, {1}, -3, {513}},
        {{2}, {1, 3}, 0, {1000, 1001}},
        {{5}, {}, 5, {1}},
        {{5}, {6}, -1, {}},
        {{}, {}, -1, {}},
    };
    for (const Case& c : cases)
    {
        CByteArray exchanges, kinds;
        for (BYTE by : c.exchanges)
            exchanges.Add(by);
        for (BYTE by : c.kinds)
            kinds.Add(by);
        CWordArray ids;
        // Must not survive the call: the ids are replaced, not appended to.
        ids.Add(4242);
        BOOL bAny = m_manager.FilterGoods(exchanges, kinds, c.nCategory, ids);
        // The return value says whether at least one id was taken.
        EXPECT_EQ(!c.ids.empty(), bool(bAny));
        std::vector<WORD> got(ids.GetData(), ids.GetData() + ids.GetSize());
        EXPECT_EQ(c.ids, got);
    }
}

// A second fill starts from nothing: ids, codes and names of the first table must be gone, also
// for an id that occurs in both.
TEST(GoodsManagerTable, SecondFillReplacesTheFirst)
{
    UserDirScope userDir;
    CGoodsManager manager;
    std::vector<CGoodsMainInfo> first = {MakeGoods(1, "旧", "OLD"), MakeGoods(2, "旧二", "OLD2")};
    ASSERT_TRUE(manager.SetAllGoods(first.data(), WORD(first.size())));
    std::vector<CGoodsMainInfo> second = {MakeGoods(2, "新二", "NEW2")};
    ASSERT_TRUE(manager.SetAllGoods(second.data(), WORD(second.size())));
    EXPECT_EQ(1, manager.GetCount());
    EXPECT_EQ(NULL, manager.GetGoodsMainInfo(1));
    EXPECT_STREQ("新二", NameOf(manager.GetGoodsMainInfo(2)));
    CGoodsMainInfo* pInfo = NULL;
    EXPECT_EQ(0, manager.FindGoodsByCode("OLD", &pInfo));
    EXPECT_EQ(0, manager.FindGoodsByCode("OLD2", &pInfo));
    EXPECT_EQ(1, manager.FindGoodsByCode("NEW2", &pInfo));
    // Taken from the new table, where 2 is the one id.
    EXPECT_EQ(2, manager.GetHighestId());

    // An empty table is accepted and not treated as a failure; it leaves no goods and the usual
    // room for 200 records.
    EXPECT_TRUE(manager.SetAllGoods(NULL, 0));
    EXPECT_EQ(0, manager.GetCount());
    EXPECT_EQ(200, manager.GetLimit());
    EXPECT_EQ(0, manager.GetNextGoods(&pInfo, TRUE));
}

// ---------------------------------------------------------------------------
// Growth of the committed records

namespace
{
// Bytes committed from the start of the region.
SIZE_T CommittedBytes(const void* pRegion)
{
    // VirtualQuery describes one run of pages with equal attributes at a time, so the runs are
    // added up until one is not committed or belongs to another allocation. A region that is just
    // reserved gives 0.
    SIZE_T nTotal = 0;
    const BYTE* p = static_cast<const BYTE*>(pRegion);
    for (;;)
    {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(p + nTotal, &info, sizeof(info)) == 0 || info.AllocationBase != pRegion ||
            info.State != MEM_COMMIT)
            return nTotal;
        nTotal += info.RegionSize;
    }
}

SIZE_T PageSize()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// The size of the records rounded up to whole pages, because memory is committed page by page:
// with pages of 4096 bytes, 5000 bytes would become 8192.
SIZE_T PagesOf(int nRecords)
{
    SIZE_T nPage = PageSize();
    return (SIZE_T(nRecords) * sizeof(CGoodsMainInfo) + nPage - 1) / nPage * nPage;
}

// Goods with consecutive ids and codes derived from them, such as G00042 for id 42, so a test can
// tell the expected code and place from the id. The last id must fit into a WORD.
std::vector<CGoodsMainInfo> ManyGoods(int nCount, int nFirstId = 1)
{
    std::vector<CGoodsMainInfo> table;
    for (int i = 0; i < nCount; ++i)
    {
        char szCode[16];
        sprintf(szCode, "G%05d", nFirstId + i);
        table.push_back(MakeGoods(WORD(nFirstId + i), "商品", szCode, BYTE(i % 8)));
    }
    return table;
}

// How many of the next commits are to fail; it counts down to 0, after which memory is available
// again.
int s_nFailCommits = 0;
// Passes reservations and later commits on to the real function, so just the growth of the table
// is hit, not the creation of the region.
LPVOID WINAPI FailingVirtualAlloc(LPVOID pAddress, SIZE_T nBytes, DWORD dwType, DWORD dwProtect)
{
    if ((dwType & MEM_COMMIT) && s_nFailCommits > 0)
    {
        --s_nFailCommits;
        // Leaves the error code that goes with a failed allocation, as the real function would.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    return VirtualAlloc(pAddress, nBytes, dwType, dwProtect);
}

// Makes the given number of commits fail while the object lives. The hook is static in
// CGoodsManager and therefore applies to every manager.
class FailingCommits
{
public:
    explicit FailingCommits(int nCount)
    {
        s_nFailCommits = nCount;
        m_pfnOld = CGoodsManager::SetVirtualAlloc(&FailingVirtualAlloc);
    }
    ~FailingCommits()
    {
        CGoodsManager::SetVirtualAlloc(m_pfnOld);
        // Cleared in case fewer commits were made than were told to fail.
        s_nFailCommits = 0;
    }

private:
    CGoodsManager::PFN_VIRTUAL_ALLOC m_pfnOld;
};
}

// The region is reserved once and committed in steps. Limit, committed pages and record addresses
// are followed through a fill, 5000 additions and a smaller second fill.
TEST(GoodsManagerGrowth, CommitsInStepsOf200)
{
    UserDirScope userDir;
    CGoodsManager manager;
    // The start of the region, known before any record exists; the later checks rely on it staying
    // the same.
    const void* pRegion = manager.GetRecords();
    ASSERT_NE(nullptr, pRegion);
    EXPECT_EQ(0u, CommittedBytes(pRegion)) << "reserved only";

    std::vector<CGoodsMainInfo> table = ManyGoods(3000);
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    EXPECT_EQ(3000, manager.GetCount());
    EXPECT_EQ(3200, manager.GetLimit());
    EXPECT_EQ(PagesOf(3200), CommittedBytes(pRegion));

    // Goods listed at run time: 200 more records each time the limit is reached.
    std::vector<CGoodsMainInfo> added = ManyGoods(5000, 3001);
    for (int i = 0; i < int(added.size()); ++i)
    {
        int nCountBefore = manager.GetCount();
        int nLimitBefore = manager.GetLimit();
        ASSERT_EQ(1, manager.AddGoods(&added[i]));
        // The table grows just when it was full before the addition: with 3200 of 3200 in use, the
        // next goods raises the limit to 3400, and the 199 after it leave it there.
        int nExpectedLimit = nCountBefore == nLimitBefore ? nLimitBefore + 200 : nLimitBefore;
        ASSERT_EQ(nExpectedLimit, manager.GetLimit()) << "after " << manager.GetCount();
        // Steps of 200 records do not end on page borders, so the committed size is compared after
        // rounding up.
        ASSERT_EQ(PagesOf(manager.GetLimit()), CommittedBytes(pRegion)) << "after " << manager.GetCount();
    }
    EXPECT_EQ(8000, manager.GetCount());
    // Count and limit meet exactly here, which makes the single addition below need a new step.
    EXPECT_EQ(8000, manager.GetLimit());
    CGoodsMainInfo one = MakeGoods(9000, "再一个", "ONEMORE");
    ASSERT_EQ(1, manager.AddGoods(&one));
    EXPECT_EQ(8200, manager.GetLimit());

    // Every goods is found by id and by code, and the records never moved.
    for (int nId = 1; nId <= 8000; ++nId)
    {
        const CGoodsMainInfo* pInfo = manager.GetGoodsMainInfo(WORD(nId));
        ASSERT_NE(nullptr, pInfo) << nId;
        // The ids were added without gaps from 1, so id n must lie at index n - 1; a table that
        // had been moved or reordered would fail here.
        ASSERT_EQ(manager.GetRecords() + (nId - 1), pInfo);
        char szCode[16];
        // In lower case, so that the code lookup is checked together with its upper-casing.
        sprintf(szCode, "g%05d", nId);
        CGoodsMainInfo* pFound = NULL;
        ASSERT_EQ(1, manager.FindGoodsByCode(szCode, &pFound)) << szCode;
        ASSERT_EQ(pInfo, pFound);
    }

    // A smaller table gives the pages of the larger one back.
    std::vector<CGoodsMainInfo> small = ManyGoods(100);
    ASSERT_TRUE(manager.SetAllGoods(small.data(), WORD(small.size())));
    EXPECT_EQ(300, manager.GetLimit());
    // The second fill has to give pages back, not just lower the limit.
    EXPECT_EQ(PagesOf(300), CommittedBytes(pRegion));
    EXPECT_EQ(NULL, manager.GetGoodsMainInfo(5000));
}

// Fills the region to its last record. Being full is an ordinary refusal without a message, unlike
// a failed commit.
TEST(GoodsManagerGrowth, FullRegionRefusesTheNextGoods)
{
    UserDirScope userDir;
    CGoodsManager manager;
    // Starts at id 0, so that the ids 0 to 65399 leave enough numbers for the rest of the region.
    std::vector<CGoodsMainInfo> table = ManyGoods(65400, 0);
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    // 65400 + 200 would be 65600; the limit is cut off at the size of the region.
    EXPECT_EQ(MAX_GOODS_RECORDS, manager.GetLimit()) << "the limit stops at the region";
    std::vector<CGoodsMainInfo> rest = ManyGoods(MAX_GOODS_RECORDS - 65400, 65400);
    for (const CGoodsMainInfo& info : rest)
        ASSERT_EQ(1, manager.AddGoods(&info));
    EXPECT_EQ(MAX_GOODS_RECORDS, manager.GetCount());
    EXPECT_EQ(PagesOf(MAX_GOODS_RECORDS), CommittedBytes(manager.GetRecords()));
    // The id 65535 is a free entry; a goods removed and listed again needs a new record.
    manager.RemoveGoods(7);
    CGoodsMainInfo again = MakeGoods(7, "再上市", "AGAIN");
    MessageRecorder messages;
    // The removal freed the id but not the record, and a new record no longer fits.
    EXPECT_EQ(0, manager.AddGoods(&again));
    EXPECT_EQ(MAX_GOODS_RECORDS, manager.GetCount());
    EXPECT_EQ(NULL, manager.GetGoodsMainInfo(7));
    EXPECT_TRUE(messages.Get().empty());
}

// Growth needs memory before anything is changed: after a failed commit the count, the limit and
// the indexes must be as before, for a single addition and for a whole table.
TEST(GoodsManagerGrowth, CommitFailureKeepsTheTable)
{
    UserDirScope userDir;
    CGoodsManager manager;
    std::vector<CGoodsMainInfo> table = ManyGoods(200);
    ASSERT_TRUE(manager.SetAllGoods(table.data(), WORD(table.size())));
    std::vector<CGoodsMainInfo> added = ManyGoods(200, 1000);
    for (const CGoodsMainInfo& info : added)
        ASSERT_EQ(1, manager.AddGoods(&info));
    // 200 goods filled plus 200 added use up the limit of 400, so the next addition has to commit.
    ASSERT_EQ(400, manager.GetLimit());

    MessageRecorder messages;
    {
        // Limited to this block, so that the hook is gone again before the later steps.
        FailingCommits failing(1);
        CGoodsMainInfo more = MakeGoods(5000, "多", "MORE");
        EXPECT_EQ(0, manager.AddGoods(&more));
        EXPECT_EQ(400, manager.GetCount());
        EXPECT_EQ(400, manager.GetLimit());
        EXPECT_EQ(NULL, manager.GetGoodsMainInfo(5000));
        CGoodsMainInfo* pInfo = NULL;
        // Neither index may know the refused goods, or a lookup would lead to a record that was
        // not stored.
        EXPECT_EQ(0, manager.FindGoodsByCode("MORE", &pInfo));
    }
    ASSERT_EQ(1u, messages.Get().size());
    EXPECT_EQ(IDS_MODEL_NOMEMORY, messages.Get()[0].first);
    // The mask picks the icon out of the message box flags, which may hold other bits as well.
    EXPECT_EQ(UINT(MB_ICONERROR), messages.Get()[0].second & MB_ICONMASK);

    // A whole new table that cannot be committed leaves the old one.
    {
        FailingCommits failing(1);
        std::vector<CGoodsMainInfo> big = ManyGoods(9000, 20000);
        // One failed commit must stop the whole fill, and the old goods have to survive it, as the
        // checks on the ids 1000 and 20000 show.
        EXPECT_FALSE(manager.SetAllGoods(big.data(), WORD(big.size())));
    }
    EXPECT_EQ(2u, messages.Get().size());
    EXPECT_EQ(400, manager.GetCount());
    EXPECT_NE(nullptr, manager.GetGoodsMainInfo(1000));
    EXPECT_EQ(NULL, manager.GetGoodsMainInfo(20000));

    // Memory again: the addition goes through.
    CGoodsMainInfo more = MakeGoods(5000, "多", "MORE");
    // The same goods that was refused before is accepted now, so the failure left no trace of its
    // id; the limit grows by one step to 600.
    EXPECT_EQ(1, manager.AddGoods(&more));
    EXPECT_EQ(600, manager.GetLimit());
}
