// The offline quote store: its records, title values and data file.
#include "Ambrosel.h"
#include "OutsideTestSupport.h"

#include <memory>
#include <set>

using namespace outsidetest;

namespace
{
// The open price and the decimals are derived from the arguments, so records of different goods
// differ in more than id and price: goods 7 at 1234 gets open 1231 and 7 % 4 = 3 decimals. The
// previous trade price goes into the first slot of m_nLastPrices, and its default 0 means there is
// none to compare with.
CGoodsPriceItem MakeItem(WORD wGoodsId, INT32 nPrice, INT32 nPreviousPrice = 0)
{
    CGoodsPriceItem item;
    item.m_wGoodsId = wGoodsId;
    item.m_Tick.m_nPrice = nPrice;
    item.m_nLastPrices[0] = nPreviousPrice;
    item.m_nOpen = nPrice - 3;
    item.m_byPriceUnit = 10;
    item.m_byDecimals = static_cast<BYTE>(wGoodsId % 4);
    return item;
}

CGoodsMainInfo MakeGoods(WORD wGoodsId, const char* pszCode, BYTE byExchange)
{
    CGoodsMainInfo goods;
    goods.m_wGoodsId = wGoodsId;
    // Copies at most the size of the field and writes no terminator, so a code as long as the
    // field fills it to the last byte.
    memcpy(goods.m_szCode, pszCode, strnlen(pszCode, sizeof(goods.m_szCode)));
    strcpy(goods.m_szName, "测试");
    goods.m_byExchange = byExchange;
    goods.m_byKind = 15;
    goods.m_byStockFlag = 1;
    goods.m_nCategory = -1;
    return goods;
}

class AmbroselTest : public ::testing::Test
{
protected:
    // Each call builds a new store on the same folder, which stands for a program restart: it
    // knows just what the data file holds. The path must be set before Init, which fails without
    // one. EXPECT is used because ASSERT cannot return from a function with a result.
    std::unique_ptr<CAmbrosel> Open()
    {
        auto store = std::make_unique<CAmbrosel>();
        store->SetDataFilePath(folder.Path().c_str());
        EXPECT_TRUE(store->Init());
        return store;
    }
    std::string DataFile() const { return folder.File("Data\\System\\OffLineQt.dat"); }

    // Saves goods 1 to n, each with a goods record.
    void SaveGoods(int n)
    {
        // Open loads a file that is already there, and the goods added below replace entries with
        // the same id. A failed ASSERT here leaves this helper, not the calling test.
        auto store = Open();
        for (int i = 1; i <= n; i++)
        {
            CGoodsPriceItem item = MakeItem(static_cast<WORD>(i), 1000 + i);
            CGoodsMainInfo goods = MakeGoods(static_cast<WORD>(i), "600000", 12);
            store->AddToOffLineQtList(&item, &goods);
        }
        ASSERT_TRUE(store->WriteQuoteToDataFile());
    }

    // Asks for each id from 1 to nMax, so a record with a higher id goes unnoticed; callers pass a
    // limit above the ids they saved.
    std::set<WORD> LoadedIds(CAmbrosel& store, int nMax)
    {
        std::set<WORD> ids;
        for (int i = 1; i <= nMax; i++)
        {
            if (store.GetGoodsPriceItem(static_cast<WORD>(i)) != nullptr)
                ids.insert(static_cast<WORD>(i));
        }
        return ids;
    }

    TempFolder folder;
};
}

TEST_F(AmbroselTest, LastQuotesSurviveARestart)
{
    // The three goods cover the ways to a trend: 7 rises by its own previous price (1200 to 1234),
    // 300 rises against an older quote added first, and 65534 has nothing to compare and stays at
    // 0.
    CGoodsPriceItem a = MakeItem(7, 1234, 1200);
    CGoodsPriceItem b = MakeItem(300, 56789);
    CGoodsPriceItem c = MakeItem(65534, 1);
    a.m_Tick.m_time = 1718158272;
    a.m_nAskPrice[4] = 77;
    a.m_dwCirculation = 0xFFFFFFF0u;
    CGoodsMainInfo goodsA = MakeGoods(7, "123456789", 63);
    CGoodsMainInfo goodsB = MakeGoods(300, "cu2409", 1);
    {
        auto store = Open();
        EXPECT_EQ(0, store->GetCount());
        store->AddToOffLineQtList(&a, &goodsA);
        CGoodsPriceItem older = MakeItem(300, 50000);
        store->AddToOffLineQtList(&older, &goodsB);
        store->AddToOffLineQtList(&b, nullptr); // a newer quote keeps the goods record
        store->AddToOffLineQtList(&c, nullptr);
        // A goods record without a quote must add nothing; the count after the reload stays at 3.
        store->AddToOffLineQtList(nullptr, &goodsA);
        ASSERT_TRUE(store->WriteQuoteToDataFile());
    }
    auto store = Open();
    EXPECT_EQ(3, store->GetCount());
    EXPECT_EQ(0, store->GetDamagedCount());
    const struct
    {
        const CGoodsPriceItem* pItem;
        const CGoodsMainInfo* pGoods;
        short nRise;
    } cases[] = {{&a, &goodsA, 1}, {&b, &goodsB, 1}, {&c, nullptr, 0}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.pItem->m_wGoodsId);
        const CGoodsPriceItem* pItem = store->GetGoodsPriceItem(k.pItem->m_wGoodsId);
        ASSERT_NE(nullptr, pItem);
        // Compares the raw bytes, so a field lost or changed on the way through the file shows up
        // even if no getter returns it.
        EXPECT_EQ(0, memcmp(pItem, k.pItem, sizeof(CGoodsPriceItem)));
        const CGoodsMainInfo* pGoods = store->GetGoodsMainInfo(k.pItem->m_wGoodsId);
        if (k.pGoods == nullptr)
        {
            EXPECT_EQ(nullptr, pGoods);
        }
        else
        {
            ASSERT_NE(nullptr, pGoods);
            EXPECT_EQ(0, memcmp(pGoods, k.pGoods, sizeof(CGoodsMainInfo)));
        }
        // For goods 300 the record's own previous trade price is 0, so the rise from 50000 to
        // 56789 can be known after the reload only if the file keeps it beside the record.
        EXPECT_EQ(k.nRise, store->GetLastPriceRise(k.pItem->m_wGoodsId));
        tag_GoodsInfo* pInfo = store->GetCommodityInfo(k.pItem->m_wGoodsId);
        ASSERT_NE(nullptr, pInfo);
        // The info must point at the very records the other getters return, not at copies; for
        // goods 65534 the goods record is null in both.
        EXPECT_EQ(pItem, pInfo->pPriceItem);
        EXPECT_EQ(pGoods, pInfo->pMainInfo);
    }
    // The records stay where they are while other goods come.
    const CGoodsPriceItem* pBefore = store->GetGoodsPriceItem(7);
    // 200 more goods make the store grow. Callers keep the pointers they were given, so growth
    // must not move a record.
    for (WORD id = 1000; id < 1200; id++)
    {
        CGoodsPriceItem item = MakeItem(id, id);
        store->AddToOffLineQtList(&item, nullptr);
    }
    EXPECT_EQ(pBefore, store->GetGoodsPriceItem(7));

    // The trend goes on from the last price kept in the file, past a quote without price.
    CGoodsPriceItem noPrice = MakeItem(300, 0);
    // The price 0 must not replace 56789 as the last price. If it did, 50000 would count as a rise
    // and the check below would see 1 instead of -1.
    store->AddToOffLineQtList(&noPrice, nullptr);
    CGoodsPriceItem lower = MakeItem(300, 50000);
    store->AddToOffLineQtList(&lower, nullptr);
    EXPECT_EQ(-1, store->GetLastPriceRise(300));
}

TEST_F(AmbroselTest, ADamagedFileCostsOnlyTheDamagedEntries)
{
    // The offsets below follow from these sizes: entry k starts at 16 + (k - 1) * 324, so entry 2
    // is at 340 and entry 5 at 1312. The check sum sits at offset 320 of its entry. Five entries
    // make a file of 1636 bytes.
    const size_t header = 16, entry = 324;
    const struct
    {
        const char* pszName;
        std::function<void(std::string&)> damage;
        std::set<WORD> expected;
        int nDamaged;
    } cases[] = {
        {"a byte of entry 2", [&](std::string& s) { s[header + entry + 100] ^= 0x40; }, {1, 3, 4, 5}, 1},
        {"the mark of entry 5", [&](std::string& s) { s[header + 4 * entry] = 'X'; }, {1, 2, 3, 4}, 1},
        {"the check sum of entry 1", [&](std::string& s) { s[header + 320] ^= 1; }, {2, 3, 4, 5}, 1},
        {"the header", [&](std::string& s) { memset(&s[0], 0x55, header); }, {1, 2, 3, 4, 5}, 0},
        {"cut in the last entry", [&](std::string& s) { s.resize(header + 4 * entry + 100); }, {1, 2, 3, 4}, 1},
        {"two entries",
         [&](std::string& s)
         {
             // Hits entries 3 and 4, at file offsets 684 and 1288; the neighbours on both sides
             // must still load.
             s[header + 2 * entry + 20] ^= 1;
             s[header + 3 * entry + 300] ^= 1;
         },
         {1, 2, 5},
         2},
        {"garbage",
         [&](std::string& s)
         {
             // The cast keeps the low byte, so i = 7 gives 259 - 256 = 3. The length stays 1636,
             // and the five entry places are counted as damaged.
             for (size_t i = 0; i < s.size(); i++)
                 s[i] = static_cast<char>(i * 37);
         },
         {},
         5},
        {"empty", [&](std::string& s) { s.clear(); }, {}, 0},
        {"shorter than a header", [&](std::string& s) { s.resize(5); }, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The file of the previous case is still there. Its ids lie within 1 to 5 and are
        // replaced, so each case starts from exactly five entries, as the size check confirms.
        SaveGoods(5);
        std::string data = ReadWholeFile(DataFile());
        ASSERT_EQ(header + 5 * entry, data.size());
        c.damage(data);
        ASSERT_TRUE(WriteWholeFile(DataFile(), data));
        auto store = Open();
        // Looking up to 10 also catches ids that a damaged entry might bring in.
        EXPECT_EQ(c.expected, LoadedIds(*store, 10));
        EXPECT_EQ(c.nDamaged, store->GetDamagedCount());
        for (WORD id : c.expected)
        {
            ASSERT_NE(nullptr, store->GetGoodsPriceItem(id));
            EXPECT_EQ(1000 + id, store->GetGoodsPriceItem(id)->m_Tick.m_nPrice);
            ASSERT_NE(nullptr, store->GetGoodsMainInfo(id));
        }
        // The next save writes what is left, whole again.
        ASSERT_TRUE(store->WriteQuoteToDataFile());
        auto again = Open();
        EXPECT_EQ(c.expected, LoadedIds(*again, 10));
        EXPECT_EQ(0, again->GetDamagedCount());
    }
}

TEST_F(AmbroselTest, AnInterruptedSaveLeavesThePreviousFile)
{
    SaveGoods(2);
    const std::string strSaved = ReadWholeFile(DataFile());
    // A crash while writing the new file left half of it behind.
    ASSERT_TRUE(WriteWholeFile(DataFile() + ".tmp", strSaved.substr(0, 200) + "garbage"));
    {
        auto store = Open();
        // While the data file exists, a leftover .tmp is not loaded.
        EXPECT_EQ((std::set<WORD>{1, 2}), LoadedIds(*store, 5));
        CGoodsPriceItem item = MakeItem(3, 3333);
        store->AddToOffLineQtList(&item, nullptr);
        ASSERT_TRUE(store->WriteQuoteToDataFile());
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((DataFile() + ".tmp").c_str()));
    // The store Open returns lives until the end of the full statement, so the reference to it
    // stays valid during the call.
    EXPECT_EQ((std::set<WORD>{1, 2, 3}), LoadedIds(*Open(), 5));

    // A crash between the new file and the move: the new file is taken.
    const std::string strThree = ReadWholeFile(DataFile());
    ASSERT_TRUE(DeleteFileA(DataFile().c_str()));
    ASSERT_TRUE(WriteWholeFile(DataFile() + ".tmp", strThree));
    EXPECT_EQ((std::set<WORD>{1, 2, 3}), LoadedIds(*Open(), 5));
    // The result is not checked, so the test does not depend on whether loading has already moved
    // the .tmp away.
    DeleteFileA((DataFile() + ".tmp").c_str());

    // A save that cannot write keeps the old file as it was.
    ASSERT_TRUE(WriteWholeFile(DataFile(), strSaved));
    // A directory with the name of the temporary file makes it impossible to create that file,
    // which forces the save to fail.
    ASSERT_TRUE(CreateDirectoryA((DataFile() + ".tmp").c_str(), nullptr));
    {
        auto store = Open();
        CGoodsPriceItem item = MakeItem(4, 4444);
        store->AddToOffLineQtList(&item, nullptr);
        EXPECT_FALSE(store->WriteQuoteToDataFile());
    }
    EXPECT_EQ(strSaved, ReadWholeFile(DataFile()));
    RemoveDirectoryA((DataFile() + ".tmp").c_str());
}

TEST_F(AmbroselTest, TitleValuesFollowTheLiveRules)
{
    CGoodsPriceItem item;
    item.m_wGoodsId = 42;
    item.m_Tick.m_time = 1718158272; // 2024-06-12 10:11:12 Beijing time
    item.m_Tick.m_nPrice = 1500;
    item.m_Tick.m_nSettlePrice = 1490;
    item.m_Tick.m_nVolume = 80000;
    item.m_Tick.m_nAmount = 9000;
    item.m_Tick.m_nThirdFigure = 300;
    item.m_nPrevVolume = 79000;
    item.m_nPrevAmount = 9500;
    item.m_nPrevThirdFigure = 310;
    item.m_nOpen = 1480;
    item.m_nHigh = 1520;
    item.m_nLow = 1470;
    item.m_nPrevClose = 1475;
    item.m_nDayPrice = 1477;
    item.m_nInnerVolume = 30000;
    item.m_nOuterVolume = 50000;
    item.m_nAvgMinuteVolume = 333;
    item.m_dwCirculation = 300000;
    item.m_dwShareFigure = 500000;
    item.m_nEarnings = 85;
    item.m_nNetAssets = -4;
    item.m_byPriceUnit = 10;
    item.m_byDecimals = 2;
    for (int i = 0; i < 5; i++)
    {
        item.m_nBidPrice[i] = 1500 - i;
        item.m_nBidVolume[i] = 10 + i;
        item.m_nAskPrice[i] = 1501 + i;
        item.m_nAskVolume[i] = 20 + i;
        item.m_nLastPrices[i] = 1400 + i;
    }
    // Title 5 packs the time as seconds + minutes * 256 + hours * 65536. Title 12 is 80000 - 79000
    // = 1000, while 14 and 16 may go negative: 9000 - 9500 = -500. Quotients are cut, not rounded:
    // title 31 is 80000 * 100 / 300000 = 26, title 32 is 1500 * 100 / 85 = 1764. Title 33 gives 0
    // for the negative net assets, and the unknown title 99 gives 0 too.
    const struct
    {
        BYTE byTitle;
        long nValue;
    } cases[] = {
        {1, 0},       {5, 12 + 11 * 256 + 10 * 65536},
        {6, 1500},    {7, 1480},
        {8, 1520},    {9, 1470},
        {10, 1475},   {12, 1000},
        {13, 80000},  {14, -500},
        {15, 9000},   {16, -500},
        {17, 9000},   {18, 1477},
        {19, 1490},   {24, 50000},
        {25, 30000},  {31, 26},
        {32, 1764},   {33, 0},
        {34, 85},     {35, 300000},
        {36, 500000}, {37, 0},
        {38, 1500},   {42, 1496},
        {43, 10},     {47, 14},
        {48, 1501},   {52, 1505},
        {53, 20},     {57, 24},
        {58, 1400},   {62, 1404},
        {63, 0},      {64, 300},
        {65, 0},      {66, 0},
        {245, 333},   {246, 10},
        {247, 2},     {99, 0},
    };
    auto store = Open();
    store->AddToOffLineQtList(&item, nullptr);
    CByteArray titles;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.nValue, CAmbrosel::TitleValue(item, c.byTitle)) << int(c.byTitle);
        // A start value no title yields shows that the call really writes its result, also where 0
        // is expected.
        long nValue = -12345;
        EXPECT_TRUE(store->GetCommodityQuote(42, c.byTitle, &nValue));
        EXPECT_EQ(c.nValue, nValue) << int(c.byTitle);
        EXPECT_EQ(c.nValue, store->GetPrice(42, c.byTitle)) << int(c.byTitle);
        titles.Add(c.byTitle);
    }
    // One slot per title: the results come back in the order the titles were added, which is the
    // order of the cases.
    std::vector<long> values(titles.GetSize(), -1);
    EXPECT_TRUE(store->GetSingleCommodityQuote(42, &titles, values.data()));
    for (size_t i = 0; i < values.size(); i++)
    {
        EXPECT_EQ(cases[i].nValue, values[i]) << int(cases[i].byTitle);
    }

    // A volume below its value before the last tick gives 0 for the tick volume.
    item.m_nPrevVolume = 90000;
    item.m_Tick.m_nThirdFigure = 0;
    EXPECT_EQ(0, CAmbrosel::TitleValue(item, 12));
    EXPECT_EQ(0, CAmbrosel::TitleValue(item, 63));
}

TEST_F(AmbroselTest, TheTrendFollowsTheLastPriceChange)
{
    // One store serves all steps, so each price is compared with what the earlier steps left. The
    // last step has no previous price of its own and rises from 995, the last real price, to 1001.
    auto store = Open();
    const struct
    {
        INT32 nPrice;
        INT32 nPrevious; // the record's own previous trade price
        short nRise;
    } steps[] = {
        {1000, 990, 1},                               // a new goods: its record's previous trade price tells
        {1000, 1000, 1},                              // unchanged: the last change still counts
        {995, 1000, -1}, {995, 1000, -1}, {0, 0, -1}, // no price: nothing to compare
        {1001, 0, 1},
    };
    for (const auto& s : steps)
    {
        CGoodsPriceItem item = MakeItem(5, s.nPrice, s.nPrevious);
        store->AddToOffLineQtList(&item, nullptr);
        EXPECT_EQ(s.nRise, store->GetLastPriceRise(5)) << s.nPrice;
    }
    // A new goods without a previous trade price has no direction yet.
    CGoodsPriceItem fresh = MakeItem(6, 500);
    store->AddToOffLineQtList(&fresh, nullptr);
    EXPECT_EQ(0, store->GetLastPriceRise(6));
}

TEST_F(AmbroselTest, AGoodsTheStoreDoesNotKnowGivesNothing)
{
    auto store = Open();
    CGoodsPriceItem item = MakeItem(5, 100);
    store->AddToOffLineQtList(&item, nullptr);
    EXPECT_EQ(nullptr, store->GetGoodsPriceItem(6));
    EXPECT_EQ(nullptr, store->GetGoodsMainInfo(6));
    // Goods 5 is known by its quote alone, so its goods record is null although its price item
    // exists.
    EXPECT_EQ(nullptr, store->GetGoodsMainInfo(5));
    EXPECT_EQ(nullptr, store->GetCommodityInfo(6));
    long nValue = 77;
    EXPECT_FALSE(store->GetCommodityQuote(6, 6, &nValue));
    // A failed query leaves the caller's value untouched, here and for the array below. GetPrice
    // has no such signal: its 0 can mean an unknown goods or a real value of 0.
    EXPECT_EQ(77, nValue);
    CByteArray titles;
    titles.Add(6);
    long values[1] = {88};
    EXPECT_FALSE(store->GetSingleCommodityQuote(6, &titles, values));
    EXPECT_EQ(88, values[0]);
    EXPECT_EQ(0, store->GetPrice(6, 6));
    EXPECT_EQ(0, store->GetLastPriceRise(6));
}

TEST_F(AmbroselTest, PathAndVersion)
{
    CAmbrosel store;
    // Without a path neither loading nor saving can succeed.
    EXPECT_FALSE(store.Init());
    EXPECT_FALSE(store.WriteQuoteToDataFile());
    std::string strDir = folder.Path();
    // With the last character of the folder path removed, the store must still arrive at the same
    // file name, so it has to supply the missing separator itself.
    strDir.pop_back();
    store.SetDataFilePath(strDir.c_str());
    EXPECT_STREQ(DataFile().c_str(), static_cast<LPCTSTR>(store.GetDataFileName()));
    EXPECT_TRUE(store.Init());
    // Saving a store without any goods succeeds and still creates the file.
    EXPECT_TRUE(store.WriteQuoteToDataFile());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(DataFile().c_str()));
    char szVersion[32] = {};
    store.GetVersion(szVersion);
    EXPECT_GT(strlen(szVersion), 0u);
    // At most 15 characters, so the version with its terminator fits a buffer of 16 bytes.
    EXPECT_LE(strlen(szVersion), 15u);
}
