// The master-table cache file netfile.dat: the checksum routine, the file's
// bytes against an image built here field by field, round trips, the merge of
// a login reply, damaged files, and saves that cannot replace the file.
#include "NetFileMgr.h"
#include "PortvaleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string.h>

using namespace portvaletest;

namespace
{
// Builds a goods record in which nearly every field follows from the id, so a record that is
// swapped or shifted changes the bytes and the checksums. Goods(12, 1, "G1") gets the name
// "goods12", kind 12 % 7 = 5 and category -12.
CGoodsMainInfo Goods(WORD wId, BYTE byExchange, const char* pszCode)
{
    CGoodsMainInfo goods;
    goods.m_wGoodsId = wId;
    // Copies at most the field's size and adds no terminator of its own.
    memcpy(goods.m_szCode, pszCode, std::min(strlen(pszCode), sizeof(goods.m_szCode)));
    sprintf(goods.m_szName, "goods%u", unsigned(wId));
    goods.m_byExchange = byExchange;
    goods.m_byKind = BYTE(wId % 7);
    goods.m_nCategory = short(-int(wId));
    return goods;
}

// Builds a title record for the tables below; the width is the same for each title, so the id and
// the name tell two of them apart.
CTitleItem Title(BYTE byId, const char* pszName)
{
    CTitleItem title;
    title.m_byTitleId = byId;
    // strncpy fills the rest of the copied range with zeros, so a short name leaves no stray bytes
    // for the checksum to pick up.
    strncpy(title.m_szName, pszName, sizeof(title.m_szName) - 1);
    title.m_fWidth = 8.5f;
    return title;
}

// Builds an exchange record; only the first open and close pair is set, and it is the same for
// each exchange.
CExchangeItem Exchange(BYTE byCode, const char* pszName)
{
    CExchangeItem exchange;
    exchange.m_byCode = byCode;
    strncpy(exchange.m_szName, pszName, sizeof(exchange.m_szName) - 1);
    exchange.m_wOpen1 = 900;
    exchange.m_wClose1 = 1130;
    return exchange;
}

// The checksum as the file format defines it, written again here.
WORD Checksum(const BYTE* p, size_t n)
{
    // The sum may wrap at 32 bits on a large table without harm, since only its low 16 bits are
    // used.
    unsigned nSum = 0;
    size_t i = 0;
    for (; i + 1 < n; i += 2)
        nSum += p[i] | (p[i + 1] << 8);
    // An odd last byte is sign-extended before it is added: 0x80 counts as -128, which gives
    // 0xFF80 in the low word and 0x0080 after negation.
    if (i < n)
        nSum += unsigned(int(static_cast<signed char>(p[i])));
    // Negating makes the words plus the checksum add up to 0 modulo 0x10000. For 'a', 'b', 'c' the
    // sum is 0x6261 + 0x63 = 0x62C4, and the result 0x9D3C. A sum of 0, as for no data, gives
    // 0x10000, which the cast turns into 0.
    return WORD(0x10000 - (nSum & 0xFFFF));
}

// Sums the records as they lie in memory, so it only matches the file as long as the record types
// have exactly the file's layout: 38 bytes for goods, 28 for titles and 22 for exchanges. An empty
// table gives 0.
template <typename T>
WORD ChecksumOf(const std::vector<T>& records)
{
    return Checksum(reinterpret_cast<const BYTE*>(records.data()), records.size() * sizeof(T));
}

// Writes the low 16 bits of n, low byte first, over bytes that must already exist: the vector is
// not grown. Higher bits are dropped.
void Put16(std::vector<BYTE>& bytes, size_t nAt, unsigned n)
{
    bytes[nAt] = BYTE(n);
    bytes[nAt + 1] = BYTE(n >> 8);
}

// The 32-bit counterpart of Put16, also low byte first and also only into existing bytes.
void Put32(std::vector<BYTE>& bytes, size_t nAt, DWORD n)
{
    for (int i = 0; i < 4; ++i)
        bytes[nAt + i] = BYTE(n >> (8 * i));
}

// Appends the raw memory of nCount records, which is why the types need the file's exact layout. A
// count of 0 adds nothing.
template <typename T>
void Append(std::vector<BYTE>& bytes, const T* p, size_t nCount)
{
    const BYTE* pBytes = reinterpret_cast<const BYTE*>(p);
    bytes.insert(bytes.end(), pBytes, pBytes + nCount * sizeof(T));
}

// The input for both sides of a comparison: Fill hands it to a manager and ExpectedImage turns it
// into the bytes that manager should save.
struct Tables
{
    std::vector<CGoodsMainInfo> goods; // any order: the file groups them by exchange code
    std::vector<CTitleItem> titles;
    std::vector<CExchangeItem> exchanges;
    CClientInfo client;
    std::vector<int> emptyGroups; // entries kept with count 0
};

// The whole file for the tables, built from the format's description.
std::vector<BYTE> ExpectedImage(const Tables& tables)
{
    // One bucket for each exchange code. The code is used as the index unchecked, so the tables
    // given here must keep their codes below 64.
    std::vector<CGoodsMainInfo> groups[64];
    for (const CGoodsMainInfo& goods : tables.goods)
        groups[goods.m_byExchange].push_back(goods);
    // Joining the buckets in ascending code gives the file's order, while goods of one code keep
    // the order in which they were listed.
    std::vector<CGoodsMainInfo> ordered;
    for (const std::vector<CGoodsMainInfo>& group : groups)
        ordered.insert(ordered.end(), group.begin(), group.end());

    // The fixed part: 68 bytes of header, 28 bytes of table heads from 68 to 95, then 64 index
    // entries of 12 bytes, 96 + 768 = 864. Starting from zeros also settles the bytes that are not
    // written below.
    std::vector<BYTE> image(864, 0);
    Put16(image, 0, 0x464E);
    memcpy(&image[4], "1.00", 4);
    // The checksum covers its own field, so it has to be taken while that field is still 0. The
    // words 0x464E, 0x2E31 and 0x3030 add up to 0xA4AF, which negates to 0x5B51. The table heads
    // from 68 on are not covered.
    Put16(image, 2, Checksum(image.data(), 68));
    // The tables follow each other without gaps. With the golden tables the titles start at 864 +
    // 4 * 38 = 1016, the exchanges at 1016 + 2 * 28 = 1072 and the client record at 1072 + 2 * 22
    // = 1116.
    const DWORD dwTitles = 864 + DWORD(ordered.size()) * 38;
    const DWORD dwExchanges = dwTitles + DWORD(tables.titles.size()) * 28;
    const DWORD dwClient = dwExchanges + DWORD(tables.exchanges.size()) * 22;
    Put16(image, 68, unsigned(ordered.size()));
    Put16(image, 70, ChecksumOf(ordered));
    Put32(image, 72, 864);
    Put16(image, 76, unsigned(tables.titles.size()));
    Put16(image, 78, ChecksumOf(tables.titles));
    Put32(image, 80, dwTitles);
    Put16(image, 84, unsigned(tables.exchanges.size()));
    Put16(image, 86, ChecksumOf(tables.exchanges));
    Put32(image, 88, dwExchanges);
    Put32(image, 92, dwClient);
    // Goods in the groups already passed; it turns into the offset of the next group.
    DWORD dwBefore = 0;
    for (int nCode = 0; nCode < 64; ++nCode)
    {
        const size_t nAt = 96 + 12 * nCode;
        // Separates a group that is known but has no goods from a code that is not used at all;
        // the two are stored differently.
        const bool bEmpty =
            std::find(tables.emptyGroups.begin(), tables.emptyGroups.end(), nCode) != tables.emptyGroups.end();
        if (groups[nCode].empty() && !bEmpty)
        {
            // An unused code has 255 in its first byte and zeros in the other eleven, its offset
            // included.
            image[nAt] = 255;
            continue;
        }
        image[nAt] = BYTE(nCode);
        Put16(image, nAt + 2, unsigned(groups[nCode].size()));
        Put16(image, nAt + 4, ChecksumOf(groups[nCode]));
        // A kept group with count 0 still gets the running offset, although no record of its own
        // lies there.
        Put32(image, nAt + 8, 864 + 38 * dwBefore);
        dwBefore += DWORD(groups[nCode].size());
    }
    Append(image, ordered.data(), ordered.size());
    Append(image, tables.titles.data(), tables.titles.size());
    Append(image, tables.exchanges.data(), tables.exchanges.size());
    Append(image, &tables.client, 1);
    return image;
}

// Small tables with the awkward cases in them: goods out of code order, two goods sharing code 1,
// the highest code 63, and gaps between the used codes. Saved, the goods come out as B1, C1, A5,
// D63.
Tables GoldenTables()
{
    Tables tables;
    tables.goods = {Goods(1, 5, "A5"), Goods(2, 1, "B1"), Goods(3, 1, "C1"), Goods(4, 63, "D63")};
    tables.titles = {Title(1, "名称"), Title(2, "代码")};
    tables.exchanges = {Exchange(1, "上海"), Exchange(5, "大连")};
    strcpy(tables.client.m_szUserName, "zhang");
    tables.client.m_ExchangeRight[0] = 0x22;
    tables.client.m_nNewsRight = 1;
    return tables;
}

// Loads the tables into a manager through its update calls without saving. A failed ASSERT only
// leaves this function; the calling test goes on, already marked as failed.
void Fill(CNetFileMgr& manager, Tables& tables)
{
    ASSERT_EQ(1, manager.UpdateAllGoods(tables.goods.data(), WORD(tables.goods.size())));
    ASSERT_EQ(1, manager.UpdateTitle(tables.titles.data(), WORD(tables.titles.size())));
    ASSERT_EQ(1, manager.UpdateExchange(tables.exchanges.data(), WORD(tables.exchanges.size())));
    ASSERT_EQ(1, manager.UpdateClntInfo(&tables.client));
}

// Empty means more than zero counts: the table pointers are NULL, and each of the 64 index entries
// must be back at code 255 with count, checksum and offset 0.
bool IsEmpty(CNetFileMgr& manager)
{
    bool bEmpty = manager.GetAllGoodsNum() == 0 && manager.GetAllGoods() == NULL && manager.GetTitle() == NULL &&
                  manager.GetTitleNum() == 0 && manager.GetExchange() == NULL && manager.GetExchangeNum() == 0 &&
                  manager.GetClntInfo() == NULL && manager.GetAllGoodsChecksum() == 0;
    for (int nCode = 0; nCode < 64; ++nCode)
    {
        const LOGIN_FILE_GOODS_INDEX& entry = manager.GetGoodsIndex()[nCode];
        bEmpty = bEmpty && manager.GetGoods(BYTE(nCode)) == NULL && entry.m_byExchange == 255 && entry.m_wCount == 0 &&
                 entry.m_wChecksum == 0 && entry.m_dwOffset == 0;
    }
    return bEmpty;
}

// Gives each test its own program folder and a manager pointed at the user zhang. The path set
// through one manager serves the others too: SaveGolden and the reloading tests create managers
// that save and load without a SetPath of their own.
class NetFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_program.IsValid());
        // Only zhang and li get a folder. The test for a save without its folder uses a third user
        // and needs that folder to be absent.
        m_program.MakeDirs(L"CFG\\zhang\\Data\\System");
        m_program.MakeDirs(L"CFG\\li\\Data\\System");
        m_strUserDir = m_program.Path() + "\\CFG\\zhang\\";
        m_strFile = m_program / L"CFG\\zhang\\Data\\System\\netfile.dat";
        m_manager.SetPath(m_strUserDir.c_str(), (m_strUserDir + "Data\\Quovex.ini").c_str());
    }
    // Clears the path because it outlives the manager that set it; otherwise the next test would
    // start with a path into this test's folder.
    void TearDown() override { m_manager.SetPath("", ""); }

    // The golden tables saved through a manager; their expected image.
    std::vector<BYTE> SaveGolden()
    {
        // Uses a manager of its own, so m_manager is still untouched when a test begins to load.
        // The result is the image built here, not the bytes read back. The check on Save is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        Tables tables = GoldenTables();
        CNetFileMgr manager;
        Fill(manager, tables);
        EXPECT_EQ(1, manager.Save());
        return ExpectedImage(tables);
    }

    ProgramFolder m_program;
    CNetFileMgr m_manager;
    std::string m_strUserDir;
    std::wstring m_strFile;
};
} // namespace

// Holds the library's routine and the copy in this file against the same fixed values. The other
// tests build their expected files with the copy, so they prove something only while this one
// passes.
TEST(NetFileChecksum, AddsWordsAndNegates)
{
    struct
    {
        std::vector<BYTE> data;
        WORD wExpected;
    } cases[] = {
        {{'a', 'b', 'c'}, 0x9D3C},
        {{}, 0},
        {{0x01, 0x00}, 0xFFFF},
        {{0xFF, 0xFF, 0x02, 0x00}, 0xFFFF}, // 0xFFFF + 2 wraps to 1
        {{0x80}, 0x0080},                   // an odd last byte counts as signed
        {{0x7F}, 0xFF81},
        {{0x01, 0x00, 0xFF}, 0x0000}, // 1 + 0xFFFF wraps to 0
        {{0x4E, 0x46, 0x00, 0x00, '1', '.', '0', '0'}, 0x5B51},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.wExpected, Gf_CalcWordChecksum(c.data.data(), DWORD(c.data.size())));
        EXPECT_EQ(c.wExpected, Checksum(c.data.data(), c.data.size()));
    }
    // A null pointer gives 0 whatever length comes with it.
    EXPECT_EQ(0, Gf_CalcWordChecksum(NULL, 10));
}

TEST_F(NetFileTest, SavedFileMatchesTheImageByteForByte)
{
    Tables tables = GoldenTables();
    Fill(m_manager, tables);
    ASSERT_EQ(1, m_manager.Save());
    const std::vector<BYTE> image = ExpectedImage(tables);
    const std::vector<BYTE> file = ReadWholeFile(m_strFile);
    // 864 + 152 + 56 + 44 + 1108 = 2224 bytes. Checking the size first makes a layout change show
    // as a number before the byte comparison.
    ASSERT_EQ(size_t(864 + 4 * 38 + 2 * 28 + 2 * 22 + 1108), file.size());
    EXPECT_EQ(image, file);
    // The header's checksum of this version, fixed.
    EXPECT_EQ(0x51, file[2]);
    EXPECT_EQ(0x5B, file[3]);
    EXPECT_EQ(1, m_manager.IsCorrectFileHeader());
    EXPECT_FALSE(PathExists(m_strFile + L".tmp"));
}

// Load followed by Save with no change in between must give the identical file; the getters are
// checked in the middle.
TEST_F(NetFileTest, UnchangedRoundTripKeepsEverything)
{
    const std::vector<BYTE> image = SaveGolden();
    ASSERT_EQ(1, m_manager.Load());
    EXPECT_EQ(1, m_manager.IsCorrectFileHeader());
    EXPECT_EQ(4, m_manager.GetAllGoodsNum());
    EXPECT_EQ(2, m_manager.GetTitleNum());
    EXPECT_EQ(2, m_manager.GetExchangeNum());
    EXPECT_EQ(2, m_manager.GetGoodsNum(1));
    EXPECT_EQ(1, m_manager.GetGoodsNum(5));
    EXPECT_EQ(1, m_manager.GetGoodsNum(63));
    EXPECT_EQ(0, m_manager.GetGoodsNum(2));
    EXPECT_STREQ("B1", m_manager.GetGoods(1)[0].m_szCode);
    EXPECT_STREQ("C1", m_manager.GetGoods(1)[1].m_szCode);
    EXPECT_STREQ("A5", m_manager.GetGoods(5)->m_szCode);
    EXPECT_STREQ("D63", m_manager.GetGoods(63)->m_szCode);
    // Groups are pointers into the one goods block, and code 1 is the lowest used code, so its
    // group starts where the block starts.
    EXPECT_EQ(m_manager.GetAllGoods(), m_manager.GetGoods(1));
    EXPECT_STREQ("zhang", m_manager.GetClntInfo()->m_szUserName);
    EXPECT_EQ(Checksum(&image[864], 4 * 38), m_manager.GetAllGoodsChecksum());
    EXPECT_EQ(Checksum(&image[864 + 4 * 38], 2 * 28), m_manager.GetTitleChecksum());
    EXPECT_EQ(m_manager.GetGoodsIndex()[1].m_wChecksum, m_manager.GetGoodsChecksum(1));

    ASSERT_EQ(1, m_manager.Save());
    EXPECT_EQ(image, ReadWholeFile(m_strFile));
    // Loading again gives the same manager.
    ASSERT_EQ(1, m_manager.Load());
    EXPECT_EQ(4, m_manager.GetAllGoodsNum());
}

// Merges a reply into the loaded cache: groups named in the entries are replaced, the others stay.
// Afterwards the result is checked in memory, in the saved file and in a second manager that loads
// it.
TEST_F(NetFileTest, LoginReplyMergesChangedGroups)
{
    SaveGolden();
    ASSERT_EQ(1, m_manager.Load());
    const WORD wCached63 = m_manager.GetGoodsChecksum(63);

    // Exchange 5 emptied, exchange 3 new, exchange 1 replaced; 63 untouched.
    LOGIN_FILE_GOODS_INDEX entries[3] = {};
    entries[0].m_byExchange = 5;
    entries[0].m_wCount = 0;
    entries[1].m_byExchange = 3;
    entries[1].m_wCount = 2;
    entries[1].m_wChecksum = 0xDEAD; // the reply's checksum is not used
    entries[2].m_byExchange = 1;
    entries[2].m_wCount = 1;
    std::vector<CGoodsMainInfo> records = {Goods(10, 3, "E3"), Goods(11, 3, "F3"), Goods(12, 1, "G1")};
    ASSERT_EQ(1, m_manager.UpdateGoods(3, 3, entries, records.data()));

    // One cached record of group 63 plus the three new ones; B1, C1 and A5 are gone.
    EXPECT_EQ(4, m_manager.GetAllGoodsNum());
    EXPECT_STREQ("G1", m_manager.GetGoods(1)->m_szCode);
    EXPECT_STREQ("E3", m_manager.GetGoods(3)[0].m_szCode);
    EXPECT_STREQ("F3", m_manager.GetGoods(3)[1].m_szCode);
    EXPECT_EQ(nullptr, m_manager.GetGoods(5));
    EXPECT_EQ(0, m_manager.GetGoodsNum(5));
    // An emptied group keeps its code in the index, unlike an unused one, which shows 255. Its
    // pointer is NULL and its count 0 in both cases, so only the code tells them apart.
    EXPECT_EQ(5, m_manager.GetGoodsIndex()[5].m_byExchange);
    EXPECT_EQ(0, m_manager.GetGoodsIndex()[5].m_wChecksum);
    EXPECT_EQ(wCached63, m_manager.GetGoodsIndex()[63].m_wChecksum);
    // Calculated from the two records received, not taken from the 0xDEAD in the entry.
    EXPECT_EQ(Checksum(reinterpret_cast<BYTE*>(&records[0]), 2 * 38), m_manager.GetGoodsIndex()[3].m_wChecksum);

    // t = 0 and e = 0 keep the cached titles and exchanges.
    const WORD wTitleChecksum = m_manager.GetTitleChecksum();
    CTitleItem unused = Title(9, "x");
    // A count of 0 means no new table, so the call returns 0 and the cached one stays, even though
    // a valid record is passed.
    EXPECT_EQ(0, m_manager.UpdateTitle(&unused, 0));
    EXPECT_EQ(2, m_manager.GetTitleNum());
    EXPECT_EQ(wTitleChecksum, m_manager.GetTitleChecksum());
    CExchangeItem unusedExchange = Exchange(9, "x");
    EXPECT_EQ(0, m_manager.UpdateExchange(&unusedExchange, 0));
    EXPECT_EQ(2, m_manager.GetExchangeNum());

    ASSERT_EQ(1, m_manager.Save());
    Tables expected = GoldenTables();
    expected.goods = {Goods(12, 1, "G1"), Goods(10, 3, "E3"), Goods(11, 3, "F3"), Goods(4, 63, "D63")};
    expected.emptyGroups = {5};
    const std::vector<BYTE> image = ExpectedImage(expected);
    const std::vector<BYTE> file = ReadWholeFile(m_strFile);
    EXPECT_EQ(image, file);
    // Entry 5: count 0, checksum 0, the running offset after groups 1 and 3.
    ASSERT_GE(file.size(), size_t(864));
    // Entry 5 lies at 96 + 5 * 12 = 156. One record of group 1 and two of group 3 come before it:
    // 864 + 3 * 38 = 978 = 0x03D2.
    EXPECT_EQ(std::vector<BYTE>({5, 0, 0, 0, 0, 0, 0, 0, 0xD2, 0x03, 0, 0}),
              std::vector<BYTE>(file.begin() + 96 + 60, file.begin() + 96 + 72));

    CNetFileMgr reloaded;
    ASSERT_EQ(1, reloaded.Load());
    EXPECT_EQ(5, reloaded.GetGoodsIndex()[5].m_byExchange);
    EXPECT_EQ(0, reloaded.GetGoodsNum(5));
    EXPECT_EQ(2, reloaded.GetGoodsNum(3));
}

// A refused merge must be all or nothing: the call returns 0, and the count, the goods block and
// the index are as they were before.
TEST_F(NetFileTest, UpdateGoodsRefusesWhatDoesNotAddUp)
{
    SaveGolden();
    // In the case for the total, the 65534 new goods fit a WORD by themselves; it is the 4 cached
    // goods of other codes that bring the sum to 65538.
    std::vector<CGoodsMainInfo> many(65534, Goods(7, 3, "M3"));
    struct Case
    {
        const char* pszName;
        std::vector<std::pair<int, int>> entries; // code, count
        int k;                                    // -1: the entries' number
        int n;
        bool bNullEntries;
        bool bNullRecords;
    };
    // clang-format off
    const Case cases[] = {
        {"k is 0",                 {{3, 1}},           0,  1, false, false},
        {"k over 64",              {{3, 1}},           65, 1, false, false},
        {"no entries",             {{3, 1}},           -1, 1, true,  false},
        {"no records",             {{3, 1}},           -1, 1, false, true},
        {"code 64",                {{64, 1}},          -1, 1, false, false},
        {"code 255",               {{255, 0}},         -1, 0, false, false},
        {"code named twice",       {{3, 1}, {3, 1}},   -1, 2, false, false},
        {"counts short of n",      {{3, 1}},           -1, 2, false, false},
        {"counts over n",          {{3, 2}, {4, 1}},   -1, 2, false, false},
        {"total over 65535",       {{3, 65534}},       -1, 65534, false, false},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Reloading before each case gives it the golden cache, whatever the case before it did.
        ASSERT_EQ(1, m_manager.Load());
        // A copy of all 64 entries as raw bytes, so a change to any field of any entry shows.
        const std::vector<BYTE> indexBefore(reinterpret_cast<BYTE*>(m_manager.GetGoodsIndex()),
                                            reinterpret_cast<BYTE*>(m_manager.GetGoodsIndex() + 64));
        CGoodsMainInfo* pGoodsBefore = m_manager.GetAllGoods();
        // One zeroed entry more than the case names. For k = 65 there are still only two entries,
        // so k has to be refused before the entries are walked.
        std::vector<LOGIN_FILE_GOODS_INDEX> entries(c.entries.size() + 1);
        memset(entries.data(), 0, entries.size() * sizeof(LOGIN_FILE_GOODS_INDEX));
        for (size_t i = 0; i < c.entries.size(); ++i)
        {
            entries[i].m_byExchange = BYTE(c.entries[i].first);
            entries[i].m_wCount = WORD(c.entries[i].second);
        }
        const WORD k = WORD(c.k >= 0 ? c.k : int(c.entries.size()));
        EXPECT_EQ(0, m_manager.UpdateGoods(k, WORD(c.n), c.bNullEntries ? NULL : entries.data(),
                                           c.bNullRecords ? NULL : many.data()));
        EXPECT_EQ(4, m_manager.GetAllGoodsNum());
        // The same pointer shows that the block was not even reallocated.
        EXPECT_EQ(pGoodsBefore, m_manager.GetAllGoods());
        EXPECT_EQ(indexBefore, std::vector<BYTE>(reinterpret_cast<BYTE*>(m_manager.GetGoodsIndex()),
                                                 reinterpret_cast<BYTE*>(m_manager.GetGoodsIndex() + 64)));
    }

    // Exactly 65,535 goods fit.
    LOGIN_FILE_GOODS_INDEX entry = {};
    entry.m_byExchange = 3;
    // 65531 new goods plus the 4 cached ones make 65535, the most a WORD can count.
    entry.m_wCount = 65531;
    ASSERT_EQ(1, m_manager.Load());
    EXPECT_EQ(1, m_manager.UpdateGoods(1, 65531, &entry, many.data()));
    EXPECT_EQ(65535, m_manager.GetAllGoodsNum());
    ASSERT_EQ(1, m_manager.Save());
    CNetFileMgr reloaded;
    ASSERT_EQ(1, reloaded.Load());
    EXPECT_EQ(65535, reloaded.GetAllGoodsNum());
    EXPECT_EQ(65531, reloaded.GetGoodsNum(3));
}

TEST_F(NetFileTest, UpdateAllGoodsGroupsInAscendingCodeKeepingTheOrder)
{
    std::vector<CGoodsMainInfo> records = {Goods(1, 9, "a"), Goods(2, 2, "b"), Goods(3, 9, "c"), Goods(4, 0, "d"),
                                           Goods(5, 2, "e")};
    ASSERT_EQ(1, m_manager.UpdateAllGoods(records.data(), WORD(records.size())));
    ASSERT_EQ(5, m_manager.GetAllGoodsNum());
    std::string strOrder;
    for (int i = 0; i < 5; ++i)
        strOrder += m_manager.GetAllGoods()[i].m_szCode;
    // Code 0 gives d, code 2 gives b and e, code 9 gives a and c. Within a code the input order
    // stays.
    EXPECT_EQ("dbeac", strOrder);
    EXPECT_EQ(1, m_manager.GetGoodsNum(0));
    EXPECT_EQ(2, m_manager.GetGoodsNum(2));
    EXPECT_EQ(2, m_manager.GetGoodsNum(9));
    // Three goods, d, b and e, come before group 9.
    EXPECT_EQ(m_manager.GetAllGoods() + 3, m_manager.GetGoods(9));
    EXPECT_EQ(255, m_manager.GetGoodsIndex()[1].m_byExchange);
    EXPECT_EQ(Checksum(reinterpret_cast<BYTE*>(m_manager.GetGoods(2)), 2 * 38), m_manager.GetGoodsChecksum(2));

    // A code without a group is refused; nothing changes.
    std::vector<CGoodsMainInfo> bad = {Goods(6, 1, "f"), Goods(7, 64, "g")};
    EXPECT_EQ(0, m_manager.UpdateAllGoods(bad.data(), 2));
    EXPECT_EQ(0, m_manager.UpdateAllGoods(records.data(), 0));
    EXPECT_EQ(0, m_manager.UpdateAllGoods(NULL, 3));
    EXPECT_EQ(5, m_manager.GetAllGoodsNum());
    EXPECT_EQ(0, m_manager.GetGoodsNum(1));
}

TEST_F(NetFileTest, DamagedFilesLeaveAnEmptyManager)
{
    const std::vector<BYTE> golden = SaveGolden();
    typedef std::function<void(std::vector<BYTE>&)> Damage;
    // Makes the header checksum agree again after a change within the first 68 bytes, so that Load
    // gets past it and has to notice the change itself. The field is zeroed first because it is
    // part of the sum.
    auto fixHeader = [](std::vector<BYTE>& b)
    {
        Put16(b, 2, 0);
        Put16(b, 2, Checksum(b.data(), 68));
    };
    // Offsets in the cases: 96 + 12 is the entry of code 1, 96 + 60 that of code 5, 96 + 63 * 12
    // that of code 63; within an entry the count is at 2, the checksum at 4 and the offset at 8.
    // Offset 0xFFFFFFFF is there for 32-bit arithmetic: adding the 152 bytes of goods wraps to
    // 151, which looks like a place inside the file.
    const std::pair<const char*, Damage> cases[] = {
        {"wrong magic", [](std::vector<BYTE>& b) { b[0] ^= 1; }},
        {"wrong version",
         [&](std::vector<BYTE>& b)
         {
             // Turns "1.00" into "1.01"; with the checksum made to match, only the version is
             // wrong.
             b[7] = '1';
             fixHeader(b);
         }},
        {"header checksum", [](std::vector<BYTE>& b) { b[2] ^= 1; }},
        {"misaligned group", [](std::vector<BYTE>& b) { Put32(b, 96 + 12 + 8, 864 + 1); }},
        {"group before the goods", [](std::vector<BYTE>& b) { Put32(b, 96 + 12 + 8, 100); }},
        {"group checksum", [](std::vector<BYTE>& b) { b[96 + 60 + 4] ^= 1; }},
        {"entry names another code", [](std::vector<BYTE>& b) { b[96 + 12] = 2; }},
        {"overlapping groups",
         [](std::vector<BYTE>& b)
         {
             // Group 5 claims the first record of group 1 (its checksum fits).
             Put32(b, 96 + 60 + 8, 864);
             // The counts still add up to 2 + 1 + 1 = 4, so neither the total nor a checksum gives
             // the overlap away.
             Put16(b, 96 + 60 + 4, Checksum(&b[864], 38));
         }},
        {"group past the goods", [](std::vector<BYTE>& b) { Put16(b, 96 + 63 * 12 + 2, 2); }},
        {"more goods than the groups", [](std::vector<BYTE>& b) { Put16(b, 68, 5); }},
        {"fewer goods than the groups", [](std::vector<BYTE>& b) { Put16(b, 68, 3); }},
        {"title checksum", [](std::vector<BYTE>& b) { b[78] ^= 1; }},
        {"exchange checksum", [](std::vector<BYTE>& b) { b[86] ^= 1; }},
        {"title record changed", [](std::vector<BYTE>& b) { b[864 + 4 * 38 + 3] ^= 0x10; }},
        {"titles past the end", [](std::vector<BYTE>& b) { Put32(b, 80, 100000); }},
        {"exchanges past the end", [](std::vector<BYTE>& b) { Put32(b, 88, DWORD(b.size()) - 10); }},
        {"client record cut", [](std::vector<BYTE>& b) { Put32(b, 92, DWORD(b.size()) - 1000); }},
        {"goods offset beyond 2 GB", [](std::vector<BYTE>& b) { Put32(b, 72, 0x80000000u); }},
        {"goods offset at the end of the range", [](std::vector<BYTE>& b) { Put32(b, 72, 0xFFFFFFFFu); }},
        {"title count beyond the file", [](std::vector<BYTE>& b) { Put16(b, 76, 0xFFFF); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        std::vector<BYTE> damaged = golden;
        c.second(damaged);
        ASSERT_TRUE(WriteWholeFile(m_strFile, damaged));
        EXPECT_EQ(0, m_manager.Load());
        EXPECT_EQ(0, m_manager.IsCorrectFileHeader());
        EXPECT_TRUE(IsEmpty(m_manager));
    }
    // The good file still loads afterwards.
    ASSERT_TRUE(WriteWholeFile(m_strFile, golden));
    EXPECT_EQ(1, m_manager.Load());
}

// Tries each length from 0 to 2223. The client record comes last and no checksum covers it, so for
// the final 1108 lengths the file's size is the only sign of the cut.
TEST_F(NetFileTest, EveryTruncationLeavesAnEmptyManager)
{
    const std::vector<BYTE> golden = SaveGolden();
    for (size_t nLength = 0; nLength < golden.size(); ++nLength)
    {
        ASSERT_TRUE(WriteWholeFile(m_strFile, std::vector<BYTE>(golden.begin(), golden.begin() + nLength)));
        ASSERT_EQ(0, m_manager.Load()) << nLength;
        ASSERT_EQ(0, m_manager.IsCorrectFileHeader()) << nLength;
        ASSERT_TRUE(IsEmpty(m_manager)) << nLength;
    }
}

// Either Load refuses the file and the manager is empty, or it accepts the file and the tables
// agree with each other; nothing in between is allowed.
TEST_F(NetFileTest, RandomDamageNeverLeavesAnInconsistentManager)
{
    const std::vector<BYTE> golden = SaveGolden();
    // The fixed seed and the plain % below give the same damage on each run, so the round number
    // in a failure message is enough to find the bytes again.
    std::mt19937 random(20261216);
    int nLoaded = 0;
    for (int nRound = 0; nRound < 300; ++nRound)
    {
        std::vector<BYTE> damaged = golden;
        // One to three changes. A byte may be overwritten with the value it had, so a round can
        // leave the file as it was.
        const int nChanges = 1 + int(random() % 3);
        for (int i = 0; i < nChanges; ++i)
        {
            // Mostly the header, heads and index, where the structure lies.
            const size_t nAt = random() % 2 == 0 ? random() % 864 : random() % damaged.size();
            damaged[nAt] = BYTE(random());
        }
        ASSERT_TRUE(WriteWholeFile(m_strFile, damaged));
        if (m_manager.Load() == 0)
        {
            ASSERT_TRUE(IsEmpty(m_manager)) << nRound;
            continue;
        }
        ++nLoaded;
        // What loaded is consistent: every group inside the goods, together all of them.
        ASSERT_EQ(1, m_manager.IsCorrectFileHeader());
        // A DWORD, because 64 WORD counts could add up to more than a WORD holds.
        DWORD dwCounted = 0;
        for (int nCode = 0; nCode < 64; ++nCode)
        {
            const WORD wCount = m_manager.GetGoodsNum(BYTE(nCode));
            CGoodsMainInfo* pGroup = m_manager.GetGoods(BYTE(nCode));
            dwCounted += wCount;
            // A group without goods may have a NULL pointer, so the range checks apply only to the
            // others.
            if (wCount == 0)
                continue;
            ASSERT_NE(nullptr, pGroup) << nRound;
            ASSERT_GE(pGroup, m_manager.GetAllGoods()) << nRound;
            ASSERT_LE(pGroup + wCount, m_manager.GetAllGoods() + m_manager.GetAllGoodsNum()) << nRound;
            ASSERT_EQ(m_manager.GetGoodsIndex()[nCode].m_wChecksum, m_manager.GetGoodsChecksum(BYTE(nCode)));
        }
        ASSERT_EQ(DWORD(m_manager.GetAllGoodsNum()), dwCounted) << nRound;
        ASSERT_NE(nullptr, m_manager.GetClntInfo());
    }
    // Changes in the unchecked places (the client record, the total checksum) still load.
    EXPECT_GT(nLoaded, 0);
}

// The user li has a folder but no netfile.dat. Load must return 0 and also drop the tables of
// zhang, which the same manager still holds; otherwise one user would see the other's client
// record.
TEST_F(NetFileTest, AnotherUserWithoutACacheStartsEmpty)
{
    SaveGolden();
    ASSERT_EQ(1, m_manager.Load());
    ASSERT_NE(nullptr, m_manager.GetClntInfo());
    const std::string strOther = m_program.Path() + "\\CFG\\li\\";
    m_manager.SetPath(strOther.c_str(), (strOther + "Data\\Quovex.ini").c_str());
    EXPECT_EQ(0, m_manager.Load());
    EXPECT_TRUE(IsEmpty(m_manager));
    EXPECT_EQ(0, m_manager.IsCorrectFileHeader());

    // No user directory at all: nothing to load.
    m_manager.SetPath("", "");
    EXPECT_EQ(0, m_manager.Load());
    EXPECT_TRUE(IsEmpty(m_manager));
    EXPECT_EQ(0, m_manager.Save());
}

TEST_F(NetFileTest, SaveIntoALockedTargetKeepsTheOldFile)
{
    const std::vector<BYTE> golden = SaveGolden();
    ASSERT_EQ(1, m_manager.Load());
    // Changes the title table so that the saved file would differ from the old one; without it a
    // save that went through would not show in the comparison.
    CTitleItem title = Title(3, "new");
    ASSERT_EQ(1, m_manager.UpdateTitle(&title, 1));

    // Share mode 0 keeps others from opening, replacing or deleting the file while the handle is
    // open. It has to be closed before the file can be read back below.
    HANDLE hLock = CreateFileW(m_strFile.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, hLock);
    EXPECT_EQ(0, m_manager.Save());
    CloseHandle(hLock);
    EXPECT_EQ(golden, ReadWholeFile(m_strFile));
    EXPECT_FALSE(PathExists(m_strFile + L".tmp"));
    // The merged tables in memory are described by a correct header all the same.
    EXPECT_EQ(1, m_manager.IsCorrectFileHeader());
    EXPECT_EQ(1, m_manager.GetTitleNum());
    // With the lock gone the same tables can be saved, so the failed attempt left the manager
    // usable.
    EXPECT_EQ(1, m_manager.Save());
}

// The folder of the user wang is never created, so Save cannot write at all.
TEST_F(NetFileTest, SaveWithoutItsFolderKeepsTheHeaderCorrect)
{
    const std::string strOther = m_program.Path() + "\\CFG\\wang\\";
    m_manager.SetPath(strOther.c_str(), (strOther + "Data\\Quovex.ini").c_str());
    Tables tables = GoldenTables();
    Fill(m_manager, tables);
    // Updating the tables does not make the header correct; it is the Save below that does,
    // although it returns 0.
    EXPECT_EQ(0, m_manager.IsCorrectFileHeader());
    EXPECT_EQ(0, m_manager.Save());
    EXPECT_EQ(1, m_manager.IsCorrectFileHeader());
    EXPECT_EQ(4, m_manager.GetAllGoodsNum());
}

// Copies made by the constructor and by assignment must own their memory. The source is deleted
// before the copies are read, so a shared block would be read after it was freed.
TEST_F(NetFileTest, CopiesHaveTheirOwnBlocks)
{
    SaveGolden();
    CNetFileMgr* pSource = new CNetFileMgr;
    ASSERT_EQ(1, pSource->Load());
    CNetFileMgr copy(*pSource);
    CNetFileMgr assigned;
    assigned = *pSource;
    // Self-assignment must not free the blocks it is about to copy from; the loop below checks
    // that the contents are still there.
    assigned = assigned;
    EXPECT_NE(pSource->GetAllGoods(), copy.GetAllGoods());
    EXPECT_NE(pSource->GetClntInfo(), assigned.GetClntInfo());
    EXPECT_NE(pSource->m_pFile, copy.m_pFile);
    delete pSource;
    for (CNetFileMgr* pManager : {&copy, &assigned})
    {
        EXPECT_EQ(4, pManager->GetAllGoodsNum());
        EXPECT_STREQ("C1", pManager->GetGoods(1)[1].m_szCode);
        // The group pointers of a copy have to point into its own goods block, here to the record
        // after B1, C1 and A5.
        EXPECT_EQ(pManager->GetAllGoods() + 3, pManager->GetGoods(63));
        EXPECT_STREQ("代码", pManager->GetTitle()[1].m_szName);
        EXPECT_STREQ("zhang", pManager->GetClntInfo()->m_szUserName);
        EXPECT_EQ(1, pManager->IsCorrectFileHeader());
    }
}

// The setters can lower a count, or raise it again up to the records the block holds, but a larger
// number must not let a caller read past the block.
TEST_F(NetFileTest, CountSettersNeverPassTheRecordsHeld)
{
    SaveGolden();
    ASSERT_EQ(1, m_manager.Load());
    m_manager.SetAllGoodsNum(100);
    EXPECT_EQ(4, m_manager.GetAllGoodsNum());
    m_manager.SetAllGoodsNum(3);
    EXPECT_EQ(3, m_manager.GetAllGoodsNum());
    m_manager.SetGoodsNum(1, 10);
    EXPECT_EQ(2, m_manager.GetGoodsNum(1));
    m_manager.SetGoodsNum(1, 1);
    EXPECT_EQ(1, m_manager.GetGoodsNum(1));
    // No goods lie under code 2, so there is nothing the count could cover.
    m_manager.SetGoodsNum(2, 5); // unused group
    EXPECT_EQ(0, m_manager.GetGoodsNum(2));
    // Codes from 64 on have no index entry; the getters answer 0 or NULL for them instead of
    // reading behind the index.
    m_manager.SetGoodsNum(64, 5);
    EXPECT_EQ(0, m_manager.GetGoodsNum(64));
    EXPECT_EQ(nullptr, m_manager.GetGoods(64));
    EXPECT_EQ(0, m_manager.GetGoodsChecksum(200));

    // A smaller title table reuses the block: the count may go back up to it.
    std::vector<CTitleItem> titles = {Title(1, "a"), Title(2, "b"), Title(3, "c")};
    ASSERT_EQ(1, m_manager.UpdateTitle(titles.data(), 3));
    ASSERT_EQ(1, m_manager.UpdateTitle(titles.data(), 1));
    m_manager.SetTitleNum(3);
    EXPECT_EQ(3, m_manager.GetTitleNum());
    m_manager.SetTitleNum(9);
    EXPECT_EQ(3, m_manager.GetTitleNum());
    m_manager.SetExchangeNum(9);
    EXPECT_EQ(2, m_manager.GetExchangeNum());

    // A manager that never held a table has no records, so each of these counts has to stay 0.
    CNetFileMgr empty;
    empty.SetTitleNum(5);
    empty.SetExchangeNum(5);
    empty.SetAllGoodsNum(5);
    EXPECT_TRUE(IsEmpty(empty));

    // What is saved matches its index whatever the setters did, and so do the
    // tables in memory afterwards.
    ASSERT_EQ(1, m_manager.Save());
    // Group 1 was cut to one record, so Save packs B1, A5 and D63 and drops C1. Groups 5 and 63
    // each move one place forward, and pointers taken from the manager before the Save should not
    // be relied on.
    EXPECT_EQ(3, m_manager.GetAllGoodsNum());
    EXPECT_STREQ("B1", m_manager.GetAllGoods()[0].m_szCode);
    EXPECT_STREQ("A5", m_manager.GetAllGoods()[1].m_szCode);
    EXPECT_EQ(m_manager.GetAllGoods() + 1, m_manager.GetGoods(5));
    EXPECT_EQ(m_manager.GetAllGoods() + 2, m_manager.GetGoods(63));
    CNetFileMgr reloaded;
    EXPECT_EQ(1, reloaded.Load());
    EXPECT_EQ(3, reloaded.GetAllGoodsNum());
    EXPECT_EQ(1, reloaded.GetGoodsNum(1));
}
