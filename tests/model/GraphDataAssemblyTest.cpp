// Assembling a cache entry's window from the base files: the sizing of a
// request for each period, positions refused, answers from memory, bars built
// from 1-minute and day bars (sessions, lunch break, weeks and n-day bars over
// a holiday, months), the offline path (bars and ticks), the fresh-load
// deletion, time ranges, and history replies checked against their real
// length before anything is stored.
#include "HisDataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace historytest;
using namespace hisdatatest;

namespace
{
const WORD GOODS = 1234; // code AB01, exchange 1
const WORD STOCK = 9;    // code 600000, a stock

class GraphDataAssemblyTest : public ::testing::Test, protected HisDataScopes
{
protected:
    void SetUp() override
    {
        m_pScope.reset(new ModelScope);
        m_pExchanges.reset(new ExchangeScope(
            {ExchangeScope::Item(1, 900, 1130, 1300, 1500), ExchangeScope::Item(12, 930, 1130, 1300, 1500)}));
    }
    void TearDown() override { Release(); }

    void WriteBars(const wchar_t* pszName, const std::vector<CPeriodRecord>& bars)
    {
        ASSERT_TRUE(WriteWholeFile(FileOf(pszName), BarFileBytes(bars)));
    }
    // Offline with the local-buffer switch on (and asynchronous fetches when
    // bAsync): the bars stored as the file, the clock nLater seconds after the
    // newest of them, and a cache in GpGraphDataMgr.
    void Offline(const wchar_t* pszName, const std::vector<CPeriodRecord>& bars, INT32 nLater = 0, BOOL bAsync = FALSE)
    {
        m_pSwitches.reset(new SwitchScope(TRUE, bAsync));
        m_pMode.reset(new AppModeScope(APPMODE_OFFLINE));
        WriteBars(pszName, bars);
        m_pClock.reset(new ClockScope(CTime::FromTime32(bars.back().m_time + nLater)));
        m_pCache.reset(new CacheScope);
    }
    CGraphDataMgr& Cache() { return **m_pCache; }
};

// The bars an entry holds now.
std::vector<CPeriodRecord> HeldBars(const CGraphData& entry)
{
    const CPeriodRecord* pBars = reinterpret_cast<const CPeriodRecord*>(entry.m_pRecords);
    return std::vector<CPeriodRecord>(pBars, pBars + entry.m_wCount);
}
// Two runs of bars equal to the byte.
bool SameBars(const std::vector<CPeriodRecord>& a, const std::vector<CPeriodRecord>& b)
{
    return a.size() == b.size() && (a.empty() || memcmp(a.data(), b.data(), a.size() * 56) == 0);
}

// How many base records a request needs and how many bars the window holds.
TEST_F(GraphDataAssemblyTest, RequestSizingPerPeriod)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 12, 7, 1000);
    // 3,000 weekdays from a Monday: the newest 2,000 begin on a Monday too.
    const std::vector<CPeriodRecord> days = WeekdayBars(2015, 6, 1, 3000);
    Offline(L"1234AB01M.dat", minutes);
    WriteBars(L"1234AB01D.dat", days);

    // Months among the newest 2,000 day bars.
    std::set<std::pair<int, int>> months;
    for (size_t i = days.size() - 2000; i < days.size(); ++i)
    {
        BEIJING_TIME_FIELDS fields;
        Gf_SplitBeijingTime(days[i].m_time, fields);
        months.insert({fields.nYear, fields.nMonth});
    }

    struct Case
    {
        int nPeriod;
        int nCount;
        int nRequested; // base records the window needs
        int nHeld;      // bars the entry holds afterwards
        int nAnswered;
    };
    const Case cases[] = {
        {1, 100, 140, 140, 100},
        // 5-minute bars of 100 need (100 + 40) * 5 one-minute records.
        {5, 100, 700, 140, 100},
        {1440, 100, 140, 140, 100},
        // A week of 100 needs 140 * 5 day records.
        {7200, 100, 700, 140, 100},
        // Thousands of months: (3300 + 40) * 20 day records, which a 16-bit
        // size would wrap to 1,264; a load reads at most 2,000 of them.
        {28800, 3300, 66800, int(months.size()), int(months.size())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("period " + std::to_string(c.nPeriod));
        // A cache of its own for each period.
        CacheScope cache;
        const Answer answer = Ask(*cache, GOODS, c.nPeriod, c.nCount);
        CGraphData* pEntry = cache->FindData(GOODS, c.nPeriod);
        ASSERT_NE(nullptr, pEntry);
        ASSERT_NE(nullptr, answer.pData);
        EXPECT_EQ(c.nRequested, pEntry->m_wRequested);
        EXPECT_EQ(c.nHeld, pEntry->m_wCount);
        EXPECT_EQ(c.nAnswered, answer.nCount);
        EXPECT_EQ(-1, answer.nPos);
        // The answer ends at the newest bar.
        EXPECT_EQ(static_cast<BYTE*>(answer.pData) + size_t(answer.nCount) * 56,
                  pEntry->m_pRecords + size_t(pEntry->m_wCount) * 56);
        EXPECT_EQ(0, memcmp(pEntry->m_pLastRecord, &answer.Bars()[answer.nCount - 1], 56));
    }
}

// The bars an entry holds after a first request (built from the newest base
// records it read) and after the whole window (the whole file read in
// blocks) are those one build over the same records in memory gives, for
// files longer than a block and with minutes off the sessions, from 1-minute
// and 15-minute files; a record without time leaves the records unbuilt.
TEST_F(GraphDataAssemblyTest, BarsOfAFileReadInBlocksEqualOneBuildInMemory)
{
    std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 11, 2, 5203);
    // A minute in the lunch break and one after the close.
    minutes[1000].m_time += 45 * 60;
    minutes[2100].m_time = minutes[2099].m_time + 3 * 3600;
    for (size_t i = 0; i < minutes.size(); ++i)
    {
        minutes[i].m_nHigh = 1000 + int(i % 97);
        minutes[i].m_nLow = 900 - int(i % 89);
        minutes[i].m_nClose = 950 + int(i % 13);
        minutes[i].m_nVolume = 1 + int(i % 7);
        minutes[i].m_nAmount = 10 + int(i % 5);
    }
    std::sort(minutes.begin(), minutes.end(),
              [](const CPeriodRecord& a, const CPeriodRecord& b) { return a.m_time < b.m_time; });
    std::vector<CPeriodRecord> withoutTime = minutes;
    withoutTime[3000].m_time = 0;

    // The records built in memory as a window of the entry's period.
    auto built = [](int nPeriod, std::vector<CPeriodRecord> records)
    {
        CGraphData entry(GOODS, nPeriod);
        int nCount = int(records.size());
        entry.CombineBars(nPeriod, &nCount, records.data());
        CGraphData::RemoveInvalidRecords(records.data(), &nCount, 56);
        records.resize(size_t(nCount));
        return records;
    };

    Offline(L"1234AB01M.dat", minutes);
    for (const std::vector<CPeriodRecord>* pFile : {&minutes, &withoutTime})
    {
        // The same records as 1-minute and as 15-minute file.
        WriteBars(L"1234AB01M.dat", *pFile);
        WriteBars(L"1234AB0115M.dat", *pFile);
        for (int nPeriod : {3, 5, 10, 30, 60, 120})
        {
            SCOPED_TRACE("period " + std::to_string(nPeriod) + (pFile == &withoutTime ? ", a record without time" : ""));
            CacheScope cache;
            // The base records of (100 + 40) bars, at most 2,000, the newest of the file.
            const int nFirstRead = std::min(2000, 140 * nPeriod / CGraphData::GetBasePeriod(nPeriod));
            const Answer first = Ask(*cache, GOODS, nPeriod, 100);
            ASSERT_NE(nullptr, first.pData);
            CGraphData* pEntry = cache->FindData(GOODS, nPeriod);
            const std::vector<CPeriodRecord> expectFirst =
                built(nPeriod, std::vector<CPeriodRecord>(pFile->end() - nFirstRead, pFile->end()));
            EXPECT_TRUE(SameBars(expectFirst, HeldBars(*pEntry)));

            const Answer whole = Ask(*cache, GOODS, nPeriod, 6000);
            ASSERT_NE(nullptr, whole.pData);
            const std::vector<CPeriodRecord> expectWhole = built(nPeriod, *pFile);
            EXPECT_TRUE(SameBars(expectWhole, HeldBars(*pEntry)));
            EXPECT_EQ(int(expectWhole.size()), whole.nCount);
            EXPECT_EQ(0, memcmp(pEntry->m_pLastRecord, &expectWhole.back(), 56));
            if (pFile == &withoutTime)
                EXPECT_EQ(minutes.size() - 1, expectWhole.size()) << "left unbuilt";
            else
                EXPECT_LT(expectWhole.size(), minutes.size() / 2);
        }
    }
}

// A first load builds its bars where it read the base records. The bars held
// and answered are those one build of the same records in memory gives,
// whether they take little room (5-minute bars), as many as the records and
// more than the read block holds (minutes 3 minutes apart, each a 3-minute
// bar of its own), are the base records themselves (1-minute) or lose records
// marked invalid; the whole window asked next, for which the buffer grows
// over the bars held, is the build of the whole file.
TEST_F(GraphDataAssemblyTest, FirstLoadBuiltWhereItWasReadEqualsOneBuildInMemory)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 11, 2, 5203);
    std::vector<CPeriodRecord> everyThird;
    for (const CPeriodRecord& bar : SessionMinuteBars(2026, 11, 2, 3 * 2600))
        if ((bar.m_time / 60) % 3 == 0)
            everyThird.push_back(bar);
    std::vector<CPeriodRecord> someInvalid = minutes;
    for (size_t i = someInvalid.size() - 1500; i < someInvalid.size(); i += 97)
        someInvalid[i].m_byInvalid = 1;

    auto built = [](int nPeriod, std::vector<CPeriodRecord> records)
    {
        CGraphData entry(GOODS, nPeriod);
        int nCount = int(records.size());
        if (CGraphData::GetBasePeriod(nPeriod) != nPeriod)
            entry.CombineBars(nPeriod, &nCount, records.data());
        CGraphData::RemoveInvalidRecords(records.data(), &nCount, 56);
        records.resize(size_t(nCount));
        return records;
    };

    struct Case
    {
        const char* pszName;
        const std::vector<CPeriodRecord>* pFile;
        int nPeriod;
        int nAsked;
    };
    const Case cases[] = {
        {"5-minute bars of session minutes", &minutes, 5, 2000},
        {"a 3-minute bar for each minute", &everyThird, 3, 700},
        {"1-minute bars", &minutes, 1, 1900},
        {"5-minute bars, minutes marked invalid", &someInvalid, 5, 300},
        {"1-minute bars, minutes marked invalid", &someInvalid, 1, 1500},
    };
    Offline(L"1234AB01M.dat", minutes);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteBars(L"1234AB01M.dat", *c.pFile);
        CacheScope cache;
        const int nFirstRead = std::min(2000, (c.nAsked + 40) * c.nPeriod);
        const Answer first = Ask(*cache, GOODS, c.nPeriod, c.nAsked);
        ASSERT_NE(nullptr, first.pData);
        CGraphData* pEntry = cache->FindData(GOODS, c.nPeriod);
        const std::vector<CPeriodRecord> expectFirst =
            built(c.nPeriod, std::vector<CPeriodRecord>(c.pFile->end() - nFirstRead, c.pFile->end()));
        EXPECT_TRUE(SameBars(expectFirst, HeldBars(*pEntry)));
        EXPECT_LE(pEntry->m_wCount, pEntry->m_wCapacity);
        EXPECT_EQ(std::min(c.nAsked, int(expectFirst.size())), first.nCount);
        EXPECT_EQ(static_cast<BYTE*>(first.pData) + size_t(first.nCount) * 56,
                  pEntry->m_pRecords + size_t(pEntry->m_wCount) * 56);
        EXPECT_EQ(0, memcmp(pEntry->m_pLastRecord, &expectFirst.back(), 56));

        const Answer whole = Ask(*cache, GOODS, c.nPeriod, 6000);
        ASSERT_NE(nullptr, whole.pData);
        const std::vector<CPeriodRecord> expectWhole = built(c.nPeriod, *c.pFile);
        EXPECT_TRUE(SameBars(expectWhole, HeldBars(*pEntry)));
        EXPECT_LE(pEntry->m_wCount, pEntry->m_wCapacity);
        EXPECT_EQ(int(expectWhole.size()), whole.nCount);
        EXPECT_EQ(0, memcmp(pEntry->m_pLastRecord, &expectWhole.back(), 56));
    }
}

// A file damaged between a chart's first request and its request for the
// whole window (the length field beyond the file, the file cut inside a
// record) is deleted when the whole window is read: the answer is empty, the
// entry holds nothing, and nothing is read past the records of the file.
TEST_F(GraphDataAssemblyTest, FileDamagedBeforeTheWholeWindowGivesAnEmptyAnswer)
{
    const std::vector<CPeriodRecord> days = WeekdayBars(2015, 6, 1, 3000);
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 11, 2, 5203);
    struct Case
    {
        const char* pszName;
        const wchar_t* pszFile;
        const std::vector<CPeriodRecord>* pBars;
        int nPeriod;
        bool bCut;
    };
    const Case cases[] = {
        {"day bars, length field beyond the file", L"1234AB01D.dat", &days, 1440, false},
        {"day bars, cut inside a record", L"1234AB01D.dat", &days, 1440, true},
        {"5-minute bars, cut inside a record", L"1234AB01M.dat", &minutes, 5, true},
    };
    Offline(L"1234AB01D.dat", days);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        WriteBars(c.pszFile, *c.pBars);
        CacheScope cache;
        const Answer first = Ask(*cache, GOODS, c.nPeriod, 100);
        ASSERT_NE(nullptr, first.pData);
        ASSERT_EQ(100, first.nCount);

        std::vector<BYTE> damaged = BarFileBytes(*c.pBars);
        if (c.bCut)
            damaged.resize(damaged.size() - 20);
        else
            damaged[4] = BYTE(damaged[4] + 56);
        ASSERT_TRUE(WriteWholeFile(FileOf(c.pszFile), damaged));
        const Answer whole = Ask(*cache, GOODS, c.nPeriod, 6000);
        EXPECT_EQ(nullptr, whole.pData);
        EXPECT_EQ(0, whole.nCount);
        EXPECT_EQ(0, cache->GetDataCount(GOODS, c.nPeriod));
        EXPECT_FALSE(FileExists(FileOf(c.pszFile)));
    }
}

// A buffer grown for more records keeps the records held when asked to,
// whether it grows where it lies or moves, and the whole of the capacity it
// reports can be written; a smaller size leaves it as it is.
TEST_F(GraphDataAssemblyTest, GrowingTheBufferKeepsTheHeldRecords)
{
    const std::vector<CPeriodRecord> bars = SessionMinuteBars(2026, 12, 7, 400);
    CGraphData entry(GOODS, 5);
    ASSERT_EQ(GRAPHDATA_INITIAL_CAPACITY, entry.m_wCapacity);
    memcpy(entry.m_pRecords, bars.data(), bars.size() * 56);
    entry.m_wCount = int(bars.size());
    for (int nRecords : {600, 2000, 12000})
    {
        SCOPED_TRACE(nRecords);
        ASSERT_TRUE(entry.ReserveRecords(nRecords, TRUE));
        EXPECT_EQ(nRecords, entry.m_wCapacity);
        EXPECT_EQ(0, memcmp(entry.m_pRecords, bars.data(), bars.size() * 56));
        memset(entry.m_pRecords + bars.size() * 56, 0x5A, size_t(nRecords) * 92 - bars.size() * 56);
    }
    BYTE* pBuffer = entry.m_pRecords;
    EXPECT_TRUE(entry.ReserveRecords(100, FALSE));
    EXPECT_EQ(12000, entry.m_wCapacity);
    EXPECT_EQ(pBuffer, entry.m_pRecords);
    EXPECT_EQ(0, memcmp(entry.m_pRecords, bars.data(), bars.size() * 56));
}

// The newest 5-minute bar and the one before it are built from the minutes
// they cover.
TEST_F(GraphDataAssemblyTest, FiveMinuteBarsFromMinuteFile)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 12, 7, 1000);
    Offline(L"1234AB01M.dat", minutes);
    const Answer answer = Ask(Cache(), GOODS, 5, 2);
    ASSERT_EQ(2, answer.nCount);
    const CPeriodRecord* pBars = answer.Bars();
    // 1,000 session minutes: 3 days of 270 and 190 of the fourth (9:00-11:29,
    // 13:00-13:39); the newest 5 minutes are 13:35-13:39.
    const size_t n = minutes.size();
    EXPECT_EQ(T(2026, 12, 10, 13, 35), pBars[1].m_time);
    EXPECT_EQ(T(2026, 12, 10, 13, 30), pBars[0].m_time);
    EXPECT_EQ(minutes[n - 5].m_nOpen, pBars[1].m_nOpen);
    EXPECT_EQ(minutes[n - 1].m_nClose, pBars[1].m_nClose);
    INT32 nHigh = 0, nLow = 1 << 30, nVolume = 0;
    for (size_t i = n - 5; i < n; ++i)
    {
        nHigh = std::max(nHigh, minutes[i].m_nHigh);
        nLow = std::min(nLow, minutes[i].m_nLow);
        nVolume += minutes[i].m_nVolume;
    }
    EXPECT_EQ(nHigh, pBars[1].m_nHigh);
    EXPECT_EQ(nLow, pBars[1].m_nLow);
    EXPECT_EQ(nVolume, pBars[1].m_nVolume);
    // Futures take over the open interest of the newest minute.
    EXPECT_EQ(minutes[n - 1].m_nAmount, pBars[1].m_nAmount);
}

TEST_F(GraphDataAssemblyTest, PositionsFromZeroOnAndEmptyCountsAreRefused)
{
    Offline(L"1234AB01M.dat", SessionMinuteBars(2026, 12, 7, 300));
    ASSERT_NE(nullptr, Ask(Cache(), GOODS, 1, 50).pData);
    CGraphData* pEntry = Cache().FindData(GOODS, 1);
    const int nHeld = pEntry->m_wCount;

    const struct
    {
        int nPos;
        int nCount;
    } cases[] = {{0, 10}, {1, 10}, {100, 5}, {-1, 0}, {-3, -4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nPos) + "/" + std::to_string(c.nCount));
        const Answer answer = Ask(Cache(), GOODS, 1, c.nCount, NULL, c.nPos);
        EXPECT_EQ(nullptr, answer.pData);
        EXPECT_EQ(0, answer.nCount);
        EXPECT_EQ(nHeld, pEntry->m_wCount);
        EXPECT_EQ(1, pEntry->m_bValid);
    }
}

// A request inside the held window is answered from memory: the file is gone
// and the answer is still there, at the right records.
TEST_F(GraphDataAssemblyTest, WindowInsideTheHeldRecordsIsAnsweredFromMemory)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 12, 7, 300);
    Offline(L"1234AB01M.dat", minutes);
    ASSERT_NE(nullptr, Ask(Cache(), GOODS, 1, 100).pData);
    ASSERT_TRUE(DeleteFileW(FileOf(L"1234AB01M.dat").c_str()));

    const struct
    {
        int nPos;
        int nCount;
    } cases[] = {{-1, 10}, {-5, 10}, {-40, 100}, {-2, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.nPos) + "/" + std::to_string(c.nCount));
        const Answer answer = Ask(Cache(), GOODS, 1, c.nCount, NULL, c.nPos);
        const CPeriodRecord* pBars = answer.Bars();
        ASSERT_NE(nullptr, pBars);
        ASSERT_EQ(c.nCount, answer.nCount);
        EXPECT_EQ(c.nPos, answer.nPos);
        // The newest answered record lies at the position counted from the file's end.
        EXPECT_EQ(minutes[minutes.size() + c.nPos].m_time, pBars[answer.nCount - 1].m_time);
        EXPECT_EQ(minutes[minutes.size() + c.nPos - c.nCount + 1].m_time, pBars[0].m_time);
    }
}

// A window reaching further back than held loads the whole file again.
TEST_F(GraphDataAssemblyTest, OlderWindowLoadsTheWholeFile)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 12, 7, 900);
    Offline(L"1234AB01M.dat", minutes);
    ASSERT_NE(nullptr, Ask(Cache(), GOODS, 1, 100).pData);
    EXPECT_EQ(140, Cache().GetDataCount(GOODS, 1));
    Answer answer = Ask(Cache(), GOODS, 1, 200, NULL, -300);
    ASSERT_NE(nullptr, answer.pData);
    EXPECT_EQ(200, answer.nCount);
    EXPECT_EQ(-300, answer.nPos);
    EXPECT_EQ(900, Cache().GetDataCount(GOODS, 1));
    EXPECT_EQ(minutes[900 - 300].m_time, answer.Bars()[199].m_time);
    // Past the oldest record the window moves to the file's start.
    answer = Ask(Cache(), GOODS, 1, 100, NULL, -850);
    ASSERT_NE(nullptr, answer.pData);
    EXPECT_EQ(100, answer.nCount);
    EXPECT_EQ(-801, answer.nPos);
    EXPECT_EQ(minutes[0].m_time, answer.Bars()[0].m_time);
    EXPECT_EQ(minutes[99].m_time, answer.Bars()[99].m_time);
}

struct CombineCase
{
    const char* pszName;
    WORD wGoodsId;
    int nPeriod;
    std::vector<CPeriodRecord> records;
    std::vector<CPeriodRecord> expected; // time, open, high, low, close, volume, amount
};

TEST_F(GraphDataAssemblyTest, CombineBarsTable)
{
    const CombineCase cases[] = {
        {"9:30, 9:31 and 9:35 make two 5-minute bars",
         GOODS,
         5,
         {Bar(T(2026, 12, 9, 9, 30), 10, 12, 9, 11, 1, 100), Bar(T(2026, 12, 9, 9, 31), 11, 15, 10, 14, 2, 110),
          Bar(T(2026, 12, 9, 9, 35), 14, 14, 13, 13, 4, 120)},
         {Bar(T(2026, 12, 9, 9, 30), 10, 15, 9, 14, 3, 110), Bar(T(2026, 12, 9, 9, 35), 14, 14, 13, 13, 4, 120)}},
        {"the lunch break closes the morning's last bar",
         GOODS,
         5,
         {Bar(T(2026, 12, 9, 11, 27), 10, 10, 10, 10, 1, 1), Bar(T(2026, 12, 9, 11, 28), 11, 11, 11, 11, 1, 2),
          Bar(T(2026, 12, 9, 11, 29), 12, 12, 12, 12, 1, 3), Bar(T(2026, 12, 9, 13, 0), 13, 13, 13, 13, 1, 4),
          Bar(T(2026, 12, 9, 13, 1), 14, 14, 14, 14, 1, 5)},
         {Bar(T(2026, 12, 9, 11, 27), 10, 12, 10, 12, 3, 3), Bar(T(2026, 12, 9, 13, 0), 13, 14, 13, 14, 2, 5)}},
        {"hour bars start at the full hour",
         GOODS,
         60,
         {Bar(T(2026, 12, 9, 10, 15), 10, 10, 10, 10, 1, 1), Bar(T(2026, 12, 9, 10, 59), 11, 11, 11, 11, 1, 2),
          Bar(T(2026, 12, 9, 11, 0), 12, 12, 12, 12, 1, 3)},
         {Bar(T(2026, 12, 9, 10, 0), 10, 11, 10, 11, 2, 2), Bar(T(2026, 12, 9, 11, 0), 12, 12, 12, 12, 1, 3)}},
        {"a stock adds its amounts",
         STOCK,
         5,
         {Bar(T(2026, 12, 9, 9, 40), 10, 10, 10, 10, 1, 100), Bar(T(2026, 12, 9, 9, 41), 11, 11, 11, 11, 1, 200)},
         {Bar(T(2026, 12, 9, 9, 40), 10, 11, 10, 11, 2, 300)}},
        {"weeks across the National Day holiday",
         GOODS,
         7200,
         {Bar(T(2026, 9, 28, 0, 0), 1, 1, 1, 1, 1, 1), Bar(T(2026, 9, 29, 0, 0), 2, 2, 2, 2, 1, 2),
          Bar(T(2026, 9, 30, 0, 0), 3, 3, 3, 3, 1, 3), Bar(T(2026, 10, 8, 0, 0), 4, 4, 4, 4, 1, 4),
          Bar(T(2026, 10, 9, 0, 0), 5, 5, 5, 5, 1, 5), Bar(T(2026, 10, 12, 0, 0), 6, 6, 6, 6, 1, 6)},
         {Bar(T(2026, 9, 28, 0, 0), 1, 3, 1, 3, 3, 3), Bar(T(2026, 10, 8, 0, 0), 4, 5, 4, 5, 2, 5),
          Bar(T(2026, 10, 12, 0, 0), 6, 6, 6, 6, 1, 6)}},
        {"3-day bars count trading days across the holiday and carry the last day",
         GOODS,
         3 * 1440,
         {Bar(T(2026, 9, 28, 0, 0), 1, 1, 1, 1, 1, 1), Bar(T(2026, 9, 29, 0, 0), 2, 2, 2, 2, 1, 2),
          Bar(T(2026, 9, 30, 0, 0), 3, 3, 3, 3, 1, 3), Bar(T(2026, 10, 8, 0, 0), 4, 4, 4, 4, 1, 4),
          Bar(T(2026, 10, 9, 0, 0), 5, 5, 5, 5, 1, 5), Bar(T(2026, 10, 12, 0, 0), 6, 6, 6, 6, 1, 6),
          Bar(T(2026, 10, 13, 0, 0), 7, 7, 7, 7, 1, 7)},
         {Bar(T(2026, 9, 30, 0, 0), 1, 3, 1, 3, 3, 6), Bar(T(2026, 10, 12, 0, 0), 4, 6, 4, 6, 3, 15),
          Bar(T(2026, 10, 13, 0, 0), 7, 7, 7, 7, 1, 7)}},
        {"months",
         GOODS,
         28800,
         {Bar(T(2026, 1, 29, 0, 0), 5, 6, 4, 5, 1, 1), Bar(T(2026, 1, 30, 0, 0), 5, 9, 3, 8, 1, 2),
          Bar(T(2026, 2, 2, 0, 0), 8, 8, 8, 8, 1, 3)},
         {Bar(T(2026, 1, 29, 0, 0), 5, 9, 3, 8, 2, 2), Bar(T(2026, 2, 2, 0, 0), 8, 8, 8, 8, 1, 3)}},
        {"a record without time stops the building",
         GOODS,
         5,
         {Bar(T(2026, 12, 9, 9, 30), 1, 1, 1, 1, 1, 1), Bar(T(2026, 12, 9, 9, 31), 2, 2, 2, 2, 1, 2),
          Bar(0, 3, 3, 3, 3, 1, 3)},
         {Bar(T(2026, 12, 9, 9, 30), 1, 1, 1, 1, 1, 1), Bar(T(2026, 12, 9, 9, 31), 2, 2, 2, 2, 1, 2),
          Bar(0, 3, 3, 3, 3, 1, 3)}},
    };
    for (const CombineCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CGraphData entry(c.wGoodsId, c.nPeriod);
        std::vector<CPeriodRecord> records = c.records;
        int nCount = int(records.size());
        entry.CombineBars(c.nPeriod, &nCount, records.data());
        ASSERT_EQ(int(c.expected.size()), nCount);
        for (int i = 0; i < nCount; ++i)
        {
            SCOPED_TRACE("bar " + std::to_string(i));
            EXPECT_EQ(c.expected[i].m_time, records[i].m_time);
            EXPECT_EQ(c.expected[i].m_nOpen, records[i].m_nOpen);
            EXPECT_EQ(c.expected[i].m_nHigh, records[i].m_nHigh);
            EXPECT_EQ(c.expected[i].m_nLow, records[i].m_nLow);
            EXPECT_EQ(c.expected[i].m_nClose, records[i].m_nClose);
            EXPECT_EQ(c.expected[i].m_nVolume, records[i].m_nVolume);
            EXPECT_EQ(c.expected[i].m_nAmount, records[i].m_nAmount);
        }
    }
}

// Offline the file alone answers; no further request is tried.
TEST_F(GraphDataAssemblyTest, OfflineAnswersFromTheFileAlone)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 12, 7, 50);
    // Ten minutes after the newest stored bar: records are missing.
    Offline(L"1234AB01M.dat", minutes, 600);
    ChartWnd chart(GOODS, 1);
    const Answer answer = Ask(Cache(), GOODS, 1, 30, &chart);
    ASSERT_NE(nullptr, answer.pData);
    EXPECT_EQ(30, answer.nCount);
    EXPECT_EQ(minutes.back().m_time, answer.Bars()[29].m_time);
    CGraphData* pEntry = Cache().FindData(GOODS, 1);
    EXPECT_EQ(1, pEntry->m_bServerDone);
    // The file is as it was.
    EXPECT_EQ(BarFileBytes(minutes), ReadWholeFileBytes(FileOf(L"1234AB01M.dat")));
}

// Offline a tick chart is answered from the goods' tick file alone: windows
// counted from its newest tick (the buffer growing for a file longer than it
// holds), a window older than the file refused; a goods without a tick file
// answers nothing (the file is made empty). The tick file stays as it was.
TEST_F(GraphDataAssemblyTest, OfflineTicksComeFromTheTickFileAlone)
{
    m_pSwitches.reset(new SwitchScope(TRUE, FALSE));
    m_pMode.reset(new AppModeScope(APPMODE_OFFLINE));
    std::vector<CTickRecord> ticks(600);
    for (size_t i = 0; i < ticks.size(); ++i)
    {
        ticks[i].m_time = T(2026, 12, 9, 9, 0) + INT32(i) * 3;
        ticks[i].m_nPrice = 1000 + INT32(i);
        ticks[i].m_nVolume = 10 * INT32(i + 1);
    }
    const BYTE* pTickBytes = reinterpret_cast<const BYTE*>(ticks.data());
    const std::vector<BYTE> fileBytes(pTickBytes, pTickBytes + ticks.size() * sizeof(CTickRecord));
    ASSERT_TRUE(WriteWholeFile(FileOf(L"1234AB01T.dat"), fileBytes));
    m_pClock.reset(new ClockScope(CTime::FromTime32(ticks.back().m_time + 600)));
    {
        CacheScope cache;
        ChartWnd chart(GOODS, 0);
        const struct
        {
            int nPos;
            int nCount;
            int nAnswered; // 0: nothing answered
            int nFirst;    // index in the file of the first tick answered
        } cases[] = {
            {-1, 10, 10, 590},
            {-5, 3, 3, 593},
            // More than the file holds: from its oldest tick on.
            {-1, 1000, 600, 0},
            {-600, 5, 1, 0},
            {-601, 5, 0, 0},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.nPos) + "/" + std::to_string(c.nCount));
            const Answer answer = Ask(*cache, GOODS, 0, c.nCount, &chart, c.nPos);
            ASSERT_EQ(c.nAnswered, answer.nCount);
            if (c.nAnswered == 0)
            {
                EXPECT_EQ(nullptr, answer.pData);
                continue;
            }
            ASSERT_NE(nullptr, answer.pData);
            EXPECT_EQ(c.nPos, answer.nPos);
            EXPECT_EQ(0, memcmp(&ticks[size_t(c.nFirst)], answer.Ticks(), size_t(c.nAnswered) * sizeof(CTickRecord)));
        }
        EXPECT_EQ(600, cache->GetDataCount(GOODS, 0));

        const Answer none = Ask(*cache, STOCK, 0, 10, &chart);
        EXPECT_EQ(nullptr, none.pData);
        EXPECT_EQ(0, none.nCount);
        EXPECT_TRUE(FileExists(FileOf(L"9600000T.dat")));
        EXPECT_TRUE(ReadWholeFileBytes(FileOf(L"9600000T.dat")).empty());
    }
    // Offline the cache does not write ticks back when it goes.
    EXPECT_EQ(fileBytes, ReadWholeFileBytes(FileOf(L"1234AB01T.dat")));
}

// With the local-buffer switch off, a fresh load first drops a file that this
// entry did not write; offline nothing comes back.
TEST_F(GraphDataAssemblyTest, FreshLoadDeletesForeignFileUnlessLocalBuffer)
{
    const struct
    {
        BOOL bLocalBuffData;
        bool bKept;
    } cases[] = {{TRUE, true}, {FALSE, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bLocalBuffData ? "kept" : "deleted");
        SwitchScope switches(c.bLocalBuffData, FALSE);
        AppModeScope mode(APPMODE_OFFLINE);
        const std::vector<CPeriodRecord> days = WeekdayBars(2026, 11, 2, 30);
        WriteBars(L"1234AB01D.dat", days);
        ClockScope clock(CTime::FromTime32(days.back().m_time));
        CacheScope cache;
        const Answer answer = Ask(*cache, GOODS, 1440, 10);
        EXPECT_EQ(c.bKept, answer.pData != nullptr);
        EXPECT_EQ(c.bKept ? 10 : 0, answer.nCount);
        EXPECT_EQ(c.bKept, FileExists(FileOf(L"1234AB01D.dat")));
    }
}

TEST_F(GraphDataAssemblyTest, TimeRanges)
{
    const std::vector<CPeriodRecord> days = WeekdayBars(2026, 11, 2, 30);
    Offline(L"1234AB01D.dat", days);
    CGraphDataMgr& cache = Cache();
    // Times of day are dropped: 9 to 13 November 10:00 covers the 9th to the 12th.
    int nCount = 0;
    const CPeriodRecord* pBars = static_cast<const CPeriodRecord*>(
        cache.GetTimeRangeData(GOODS, 1440, Beijing(2026, 11, 9, 10, 0), Beijing(2026, 11, 13, 10, 0), &nCount));
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(4, nCount);
    EXPECT_EQ(T(2026, 11, 9, 0, 0), pBars[0].m_time);
    EXPECT_EQ(T(2026, 11, 12, 0, 0), pBars[3].m_time);
    // A range that holds no bar (a weekend) gives every bar loaded.
    pBars = static_cast<const CPeriodRecord*>(
        cache.GetTimeRangeData(GOODS, 1440, Beijing(2026, 11, 7, 0, 0), Beijing(2026, 11, 8, 0, 0), &nCount));
    ASSERT_NE(nullptr, pBars);
    EXPECT_EQ(30, nCount);
    EXPECT_EQ(days.front().m_time, pBars[0].m_time);

    // The Ex form answers at most the count asked plus one from the range's start.
    nCount = 3;
    pBars = static_cast<const CPeriodRecord*>(
        cache.GetTimeRangeDataEx(GOODS, 1440, Beijing(2026, 11, 3, 0, 0), Beijing(2026, 11, 30, 0, 0), &nCount, NULL));
    ASSERT_NE(nullptr, pBars);
    EXPECT_EQ(4, nCount);
    EXPECT_EQ(T(2026, 11, 3, 0, 0), pBars[0].m_time);
}

// Replies are read through their real length: the record count, the length
// field and the position are checked before anything is stored.
TEST_F(GraphDataAssemblyTest, HistoryReplyChecks)
{
    const std::vector<CWebPeriodRecord> two = {WebBar(T(2026, 12, 9, 9, 30), 1, 2, 0, 1, 5, 6, 7),
                                               WebBar(T(2026, 12, 9, 9, 31), 1, 3, 1, 2, 5, 6, 7)};
    std::vector<BYTE> valid = HisReply(GOODS, -1, two);
    std::vector<BYTE> lyingCount = HisReply(GOODS, -1, two, 3);
    std::vector<BYTE> wrongKind = valid;
    wrongKind[0] = 'i';
    std::vector<BYTE> wrongSub = valid;
    wrongSub[1] = 2;
    std::vector<BYTE> longLength = valid;
    longLength[4] = BYTE(valid.size() + 1);
    std::vector<BYTE> shortLength = valid;
    shortLength[4] = BYTE(valid.size() - 1);
    std::vector<BYTE> positionZero = HisReply(GOODS, 0, two);
    std::vector<BYTE> headerOnly(valid.begin(), valid.begin() + 19);
    std::vector<BYTE> emptyAtZero = HisReply(GOODS, 0, {});

    const struct
    {
        const char* pszName;
        const std::vector<BYTE>* pReply;
        int nLength; // -1: the whole reply
        bool bAccepted;
        int nCount;
    } cases[] = {
        {"valid", &valid, -1, true, 2},
        {"count larger than the payload", &lyingCount, -1, false, 0},
        {"wrong kind", &wrongKind, -1, false, 0},
        {"wrong sub-kind", &wrongSub, -1, false, 0},
        {"length field past the bytes received", &longLength, -1, false, 0},
        {"length field cutting the last record", &shortLength, -1, false, 0},
        {"received bytes fewer than the records", &valid, int(valid.size()) - 36, false, 0},
        {"position 0", &positionZero, -1, false, 0},
        {"no records, position 0", &emptyAtZero, -1, true, 0},
        {"shorter than the header", &headerOnly, -1, false, 0},
        {"zero length", &valid, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        int nPos = 1;
        int nCount = 99;
        const int nLength = c.nLength >= 0 ? c.nLength : int(c.pReply->size());
        const BYTE* pRecords = CGraphData::CheckHisReply(c.pReply->data(), nLength, &nPos, &nCount);
        EXPECT_EQ(c.bAccepted, pRecords != nullptr);
        EXPECT_EQ(c.nCount, nCount);
        if (c.bAccepted && c.nCount > 0)
        {
            EXPECT_EQ(-1, nPos);
            EXPECT_EQ(c.pReply->data() + 20, pRecords);
        }
    }
}

// An asynchronous reply: a malformed one changes neither the entry nor the
// file; a valid one is converted, merged into the base file and makes the
// entry reload from it.
TEST_F(GraphDataAssemblyTest, AsynchronousReplyIsStoredOnlyWhenWellFormed)
{
    const std::vector<CPeriodRecord> minutes = SessionMinuteBars(2026, 12, 9, 3); // 9:00 to 9:02
    Offline(L"1234AB01M.dat", minutes, 0, TRUE);
    CGraphDataMgr& cache = Cache();
    ASSERT_NE(nullptr, Ask(cache, GOODS, 5, 3).pData);
    CGraphData* pEntry = cache.FindData(GOODS, 5);
    const std::vector<BYTE> fileBefore = ReadWholeFileBytes(FileOf(L"1234AB01M.dat"));
    const std::vector<BYTE> heldBefore(pEntry->m_pRecords, pEntry->m_pRecords + pEntry->m_wCount * 56);

    // 9:02 again (replacing the stored bar) and 9:03 with its flag, 9:04 invalid.
    const std::vector<CWebPeriodRecord> web = {WebBar(T(2026, 12, 9, 9, 2), 50, 60, 40, 55, 7, 8, 9),
                                               WebBar(T(2026, 12, 9, 9, 3), 55, 70, 50, 65, 3, 4, 5, 1),
                                               WebBar(T(2026, 12, 9, 9, 4), 1, 1, 1, 1, 1, 1, 1, 0, 1)};
    const std::vector<BYTE> good = HisReply(GOODS, -1, web);
    std::vector<BYTE> bad = HisReply(GOODS, -1, web, 4);
    std::vector<BYTE> empty = HisReply(GOODS, -1, {});
    std::vector<BYTE> foreign = good;
    foreign[0] = 'f';
    for (const std::vector<BYTE>* pReply : {&bad, &foreign})
    {
        EXPECT_EQ(0, Gf_DeliverHisDataReply(GOODS, 5, pReply->data(), int(pReply->size())));
        EXPECT_EQ(fileBefore, ReadWholeFileBytes(FileOf(L"1234AB01M.dat")));
        EXPECT_EQ(heldBefore, std::vector<BYTE>(pEntry->m_pRecords, pEntry->m_pRecords + pEntry->m_wCount * 56));
        EXPECT_EQ(0, pEntry->m_bServerDone);
    }
    EXPECT_EQ(0, Gf_DeliverHisDataReply(GOODS, 5, good.data(), 0));
    // An empty answer: the server has nothing more.
    EXPECT_EQ(0, Gf_DeliverHisDataReply(GOODS, 5, empty.data(), int(empty.size())));
    EXPECT_EQ(1, pEntry->m_bServerDone);
    EXPECT_EQ(fileBefore, ReadWholeFileBytes(FileOf(L"1234AB01M.dat")));

    // No entry of that key: nothing.
    EXPECT_EQ(0, Gf_DeliverHisDataReply(GOODS, 15, good.data(), int(good.size())));
    ASSERT_EQ(1, Gf_DeliverHisDataReply(GOODS, 5, good.data(), int(good.size())));
    const std::vector<CPeriodRecord> stored = BarsOfFile(ReadWholeFileBytes(FileOf(L"1234AB01M.dat")));
    ASSERT_EQ(4u, stored.size());
    EXPECT_EQ(minutes[1].m_time, stored[1].m_time);
    const CPeriodRecord& converted = stored[3];
    EXPECT_EQ(T(2026, 12, 9, 9, 3), converted.m_time);
    EXPECT_EQ(55, converted.m_nOpen);
    EXPECT_EQ(70, converted.m_nHigh);
    EXPECT_EQ(50, converted.m_nLow);
    EXPECT_EQ(65, converted.m_nClose);
    EXPECT_EQ(3, converted.m_nVolume);
    EXPECT_EQ(4, converted.m_nAmount);
    EXPECT_EQ(5, converted.m_nThirdFigure);
    EXPECT_EQ(0, converted.m_nSettlePrice);
    EXPECT_EQ(1, converted.m_byFlags);
    EXPECT_EQ(55, stored[2].m_nClose);
    EXPECT_EQ(T(2026, 12, 9, 9, 3), pEntry->m_LastBaseBar.m_time);
    EXPECT_EQ(0, pEntry->m_wCount);

    // The next request reads the merged file: 9:00-9:03 make one 5-minute bar.
    const Answer answer = Ask(cache, GOODS, 5, 5);
    const CPeriodRecord* pBars = answer.Bars();
    ASSERT_NE(nullptr, pBars);
    ASSERT_EQ(1, answer.nCount);
    EXPECT_EQ(T(2026, 12, 9, 9, 0), pBars[0].m_time);
    EXPECT_EQ(std::max(std::max(minutes[0].m_nHigh, minutes[1].m_nHigh), 70), pBars[0].m_nHigh);
    EXPECT_EQ(40, pBars[0].m_nLow);
    EXPECT_EQ(65, pBars[0].m_nClose);
    EXPECT_EQ(minutes[0].m_nVolume + minutes[1].m_nVolume + 7 + 3, pBars[0].m_nVolume);

    // A tick entry takes no bar reply.
    ASSERT_NE(nullptr, cache.AddData(GOODS, 0));
    EXPECT_EQ(0, Gf_DeliverHisDataReply(GOODS, 0, good.data(), int(good.size())));
}
}

namespace
{
struct SetDataCase
{
    const char* pszName;
    int nPeriod; // of the entry and of the records handed in
    int nEntryPeriod;
    int nPos;
    int nCount;
    std::vector<int> invalid; // indexes of records marked invalid
    bool bNullRecords;
    BOOL bTaken;
    int nHeld; // records held afterwards when taken
};
}

// A fetched block made the held window: refused blocks leave the entry as it
// was; a taken one is held without its invalid records, ending at its
// position, with its newest record in the last-record block at position -1.
TEST_F(GraphDataAssemblyTest, SetDataMakesTheFetchedBlockTheWindow)
{
    const SetDataCase cases[] = {
        {"no records", 1, 1, -1, 10, {}, true, FALSE, 0},
        {"count 0", 1, 1, -1, 0, {}, false, FALSE, 0},
        {"more than 2000", 1440, 1440, -1, 2001, {}, false, FALSE, 0},
        {"position 0", 1, 1, 0, 10, {}, false, FALSE, 0},
        {"all invalid", 1, 1, -1, 3, {0, 1, 2}, false, FALSE, 0},
        {"ticks into a bar entry", 0, 1, -1, 10, {}, false, FALSE, 0},
        {"newest bars", 1, 1, -1, 10, {3}, false, TRUE, 9},
        {"older bars", 15, 15, -41, 30, {}, false, TRUE, 30},
        {"buffer grows", 1440, 1440, -1, 2000, {0, 1999}, false, TRUE, 1998},
        {"ticks", 0, 0, -1, 700, {10}, false, TRUE, 699},
    };
    for (const SetDataCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const int nSize = c.nPeriod != 0 ? HIS_PERIOD_RECORD_SIZE : HIS_TICK_RECORD_SIZE;
        std::vector<BYTE> records(size_t(c.nCount > 0 ? c.nCount : 1) * size_t(nSize));
        for (int i = 0; i < c.nCount; ++i)
        {
            BYTE* p = records.data() + size_t(i) * size_t(nSize);
            const INT32 nTime = INT32(1797300000 + 60 * i);
            const INT32 nPrice = 1000 + i;
            memcpy(p, &nTime, 4);
            memcpy(p + 4, &nPrice, 4);
        }
        for (int i : c.invalid)
            records[size_t(i) * size_t(nSize) + size_t(nSize == HIS_PERIOD_RECORD_SIZE ? 53 : 89)] = 1;

        CGraphData entry(GOODS, c.nEntryPeriod);
        // A window held before: a refused block leaves it.
        CPeriodRecord held[2];
        held[0].m_time = 1797000000;
        held[1].m_time = 1797000060;
        held[0].m_nClose = held[1].m_nClose = 77;
        if (c.nEntryPeriod != 0)
        {
            ASSERT_TRUE(entry.SetData(held, -3, 2, c.nEntryPeriod));
        }
        const int nCountBefore = entry.m_wCount;
        const int nPosBefore = entry.m_nPos;
        std::vector<BYTE> lastBefore(entry.m_pLastRecord, entry.m_pLastRecord + HIS_LAST_RECORD_SIZE);

        EXPECT_EQ(c.bTaken, entry.SetData(c.bNullRecords ? NULL : records.data(), c.nPos, c.nCount, c.nPeriod));
        if (!c.bTaken)
        {
            EXPECT_EQ(nCountBefore, entry.m_wCount);
            EXPECT_EQ(nPosBefore, entry.m_nPos);
            EXPECT_EQ(lastBefore, std::vector<BYTE>(entry.m_pLastRecord, entry.m_pLastRecord + HIS_LAST_RECORD_SIZE));
            continue;
        }
        ASSERT_EQ(c.nHeld, entry.m_wCount);
        EXPECT_GE(entry.m_wCapacity, c.nHeld);
        EXPECT_EQ(c.nPos, entry.m_nPos);
        EXPECT_EQ(1, entry.m_bValid);
        // The held records are the valid ones, in order.
        std::vector<INT32> expected;
        for (int i = 0; i < c.nCount; ++i)
            if (std::find(c.invalid.begin(), c.invalid.end(), i) == c.invalid.end())
                expected.push_back(1000 + i);
        for (int i = 0; i < c.nHeld; ++i)
        {
            INT32 nPrice = 0;
            memcpy(&nPrice, entry.m_pRecords + size_t(i) * size_t(nSize) + 4, 4);
            ASSERT_EQ(expected[size_t(i)], nPrice) << i;
        }
        INT32 nLastPrice = 0;
        memcpy(&nLastPrice, entry.m_pLastRecord + 4, 4);
        if (c.nPos == -1)
            EXPECT_EQ(expected.back(), nLastPrice);
        else
            EXPECT_EQ(lastBefore, std::vector<BYTE>(entry.m_pLastRecord, entry.m_pLastRecord + HIS_LAST_RECORD_SIZE));
    }
}
