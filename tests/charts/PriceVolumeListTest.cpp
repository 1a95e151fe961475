// The price/volume list: its operations and its load from a day of ticks.
#include "PriceVolumeList.h"
#include "TickBlockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

using ticktest::CFakeTicks;

namespace
{
std::vector<std::pair<int, DWORD>> Entries(const CPriceVolumeList& list)
{
    std::vector<std::pair<int, DWORD>> out;
    for (int i = 0; i < list.GetCount(); i++)
        out.push_back({list.GetAt(i).nPrice, list.GetAt(i).dwVolume});
    return out;
}
} // namespace

TEST(PriceVolumeList, AddMergesPricesAndSortKeepsThemDescending)
{
    CPriceVolumeList list;
    EXPECT_EQ(100, list.m_nCapacity);
    EXPECT_EQ(0, list.Add(1000, 5));
    EXPECT_EQ(1, list.Add(1020, 7));
    EXPECT_EQ(0, list.Add(1000, 3));
    // A new price between two known ones lands between them.
    EXPECT_EQ(1, list.AddAndFind(1010, 2));
    EXPECT_EQ((std::vector<std::pair<int, DWORD>>{{1020, 7}, {1010, 2}, {1000, 8}}), Entries(list));
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(100, list.m_nCapacity);
    list.Free();
    EXPECT_EQ(0, list.m_nCapacity);
    EXPECT_EQ(NULL, list.m_pEntries);
    // A freed list grows again on the next addition.
    EXPECT_EQ(0, list.Add(5, 1));
    EXPECT_EQ(100, list.m_nCapacity);
}

TEST(PriceVolumeList, HoldsAtMost65500EntriesAndDropsTheRest)
{
    CPriceVolumeList list;
    for (int i = 0; i < PRICE_VOLUME_MAX_ENTRIES; i++)
        ASSERT_EQ(i, list.Add(i + 1, 1));
    EXPECT_EQ(PRICE_VOLUME_MAX_ENTRIES, list.GetCount());
    EXPECT_EQ(PRICE_VOLUME_MAX_ENTRIES, list.m_nCapacity);
    // One more price: refused, nothing wrapped or overrun; a known price still adds.
    EXPECT_EQ(-1, list.Add(-7, 1));
    EXPECT_EQ(-1, list.AddAndFind(-8, 1));
    EXPECT_FALSE(list.Grow(100));
    EXPECT_EQ(PRICE_VOLUME_MAX_ENTRIES, list.GetCount());
    EXPECT_EQ(PRICE_VOLUME_MAX_ENTRIES, list.m_nCapacity);
    EXPECT_EQ(41, list.Add(42, 9));
    EXPECT_EQ(10u, list.GetAt(41).dwVolume);
}

TEST(PriceVolumeList, OnePriceAllDayGivesTheDaysTotal)
{
    CFakeTicks ticks;
    ticks.Add(1000, 10, TICK_FLAG_MERGE);
    for (int i = 1; i < 50; i++)
        ticks.Add(1000, 10 + i * 3);
    CPriceVolumeList list;
    ASSERT_TRUE(list.LoadTicks(7, ticks));
    EXPECT_EQ((std::vector<std::pair<int, DWORD>>{{1000, 10 + 49 * 3}}), Entries(list));
}

TEST(PriceVolumeList, LoadCases)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<int, int, BYTE, BYTE>> ticks; // price, cumulative, flags, skip
        std::vector<std::pair<int, DWORD>> expected;
    };
    const Case cases[] = {
        // The oldest tick only serves as the earlier neighbour without the day-start flag.
        {"oldest without flag", {{1000, 100, 0, 0}, {1010, 130, 0, 0}, {1000, 150, 0, 0}}, {{1010, 30}, {1000, 20}}},
        {"oldest with flag", {{1000, 100, 1, 0}, {1010, 130, 0, 0}, {1000, 150, 0, 0}}, {{1010, 30}, {1000, 120}}},
        // A falling cumulative volume adds 0 for the later tick.
        {"falling volume", {{1000, 100, 1, 0}, {1010, 90, 0, 0}, {1020, 95, 0, 0}},
         {{1020, 5}, {1010, 0}, {1000, 100}}},
        // A skipped tick adds nothing but still serves as the neighbour.
        {"skipped tick", {{1000, 100, 1, 0}, {1010, 130, 0, 1}, {1000, 150, 0, 0}}, {{1000, 120}}},
        // Ticks before the day's first tick are not read.
        {"earlier day", {{900, 5000, 0, 0}, {1000, 100, 1, 0}, {1010, 130, 0, 0}}, {{1010, 30}, {1000, 100}}},
        {"one tick with flag", {{1000, 100, 1, 0}}, {{1000, 100}}},
    };
    for (const Case& c : cases)
    {
        CFakeTicks ticks;
        for (const auto& t : c.ticks)
            ticks.Add(std::get<0>(t), std::get<1>(t), std::get<2>(t), std::get<3>(t));
        CPriceVolumeList list;
        EXPECT_EQ(!c.expected.empty(), list.LoadTicks(7, ticks)) << c.name;
        EXPECT_EQ(c.expected, Entries(list)) << c.name;
    }
    // No ticks: nothing, FALSE.
    CFakeTicks none;
    CPriceVolumeList list;
    list.Add(5, 5);
    EXPECT_FALSE(list.LoadTicks(7, none));
    EXPECT_EQ(0, list.GetCount());
}

TEST(PriceVolumeList, ReadsEveryBlockOfALongDayIncludingOneTheCacheMovedLater)
{
    // 4,500 ticks: two full blocks, then one the cache moves later (500 left).
    CFakeTicks ticks;
    DWORD dwTotal = 0;
    std::vector<DWORD> perPrice(7, 0);
    for (int i = 0; i < 4500; i++)
    {
        const int nVolume = 1 + i % 5;
        dwTotal += nVolume;
        perPrice[i % 7] += nVolume;
        ticks.Add(1000 + (i % 7) * 10, (int)dwTotal, i == 0 ? TICK_FLAG_MERGE : 0);
    }
    CPriceVolumeList list;
    ASSERT_TRUE(list.LoadTicks(7, ticks));
    ASSERT_EQ(7, list.GetCount());
    DWORD dwSum = 0;
    for (int i = 0; i < 7; i++)
    {
        EXPECT_EQ(1000 + (6 - i) * 10, list.GetAt(i).nPrice);
        EXPECT_EQ(perPrice[6 - i], list.GetAt(i).dwVolume) << i;
        dwSum += list.GetAt(i).dwVolume;
    }
    EXPECT_EQ(dwTotal, dwSum);
    EXPECT_EQ(3, ticks.nCalls);
}

TEST(PriceVolumeList, ExactlyOneBlockWithoutTheDayStart)
{
    // Exactly 2,000 ticks without a day-start flag: the second request is moved
    // back onto the same block, which brings nothing new.
    CFakeTicks ticks;
    for (int i = 0; i < 2000; i++)
        ticks.Add(1000 + (i % 2) * 10, 10 + i * 2);
    CPriceVolumeList list;
    ASSERT_TRUE(list.LoadTicks(7, ticks));
    EXPECT_EQ(2, ticks.nCalls);
    DWORD dwSum = list.GetAt(0).dwVolume + list.GetAt(1).dwVolume;
    EXPECT_EQ(DWORD(1999 * 2), dwSum); // the oldest tick only as a neighbour
}
