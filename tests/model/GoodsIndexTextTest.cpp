// The indicator text of a goods: computed once a day from the day bars of the
// history cache with the formula store, what each service is asked, and every
// path on which there is nothing to show. The services are recording fakes.
#include "GoodsManager.h"
#include "ModelServices.h"
#include "FakeLivePrices.h"
#include "GoodsTestSupport.h"
#include "Clock.h"
#include "Time.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

using namespace goodstest;
using namespace modeltest;

namespace
{
// Plays the formula store for the manager: it logs the arguments of a calculation and writes
// predictable values. m_lineNames drives both the line table and the layout of the output, so a
// test can change the formula between two calls.
class FakeFormulaStore : public CFormulaStoreService
{
public:
    std::vector<std::string> m_lineNames;
    // When false, GetIndexValue still logs the call and sets the reach but leaves the output
    // buffer alone and returns 0.
    bool m_bWriteValues = true;
    int m_nLineCalls = 0;
    struct Call
    {
        std::string strName;
        int nCount;
        WORD wPeriod;
        float fScale;
        BYTE byKind;
        int nFlag;
        // The pointers themselves are not kept, just whether the manager passed NULL for them.
        bool bStateNull, bParamsNull;
        INT32 nFirstTime, nLastTime;
    };
    std::vector<Call> m_calls;

    // Rebuilds the table on each call from the current names; the returned pointer is valid until
    // the next call. pwLargest is left unwritten.
    const FormulaLineInfo* GetFormulaLines(LPCTSTR lpszName, WORD* pwCount, WORD* pwLargest) override
    {
        ++m_nLineCalls;
        m_table.assign(m_lineNames.size(), FormulaLineInfo());
        for (size_t i = 0; i < m_lineNames.size(); ++i)
        {
            // Apart from the name, every field of a line stays zero.
            memset(&m_table[i], 0, sizeof(FormulaLineInfo));
            strncpy(m_table[i].m_szName, m_lineNames[i].c_str(), 10);
        }
        *pwCount = WORD(m_lineNames.size());
        // A formula without lines is reported as count 0 together with NULL, not as a pointer to
        // an empty table.
        return m_table.empty() ? NULL : m_table.data();
    }
    // Line l of bar b: the close times (l + 1) in prices; the slot after the
    // lines holds the bar's time.
    int GetIndexValue(LPCTSTR lpszName, const void* pRecords, void* pValues, int nCount, WORD wPeriod,
                      float fPriceScale, WORD* pwReach, BYTE byKind, float* pfState, int nFlag, int* pnParams) override
    {
        // The manager passes the bars as a plain array; nCount must be at least 1, because the
        // first and the last bar are read below.
        const CPeriodRecord* pBars = static_cast<const CPeriodRecord*>(pRecords);
        m_calls.push_back(Call{lpszName, nCount, wPeriod, fPriceScale, byKind, nFlag, pfState == NULL, pnParams == NULL,
                               pBars[0].m_time, pBars[nCount - 1].m_time});
        *pwReach = 1;
        // Placed after the logging, so a calculation that writes nothing still shows up in
        // m_calls.
        if (!m_bWriteValues)
            return 0;
        size_t nPerBar = m_lineNames.size() + 1;
        float* pOut = static_cast<float*>(pValues);
        for (int b = 0; b < nCount; ++b)
        {
            for (size_t l = 0; l < m_lineNames.size(); ++l)
                pOut[b * nPerBar + l] = float(pBars[b].m_nClose) * float(l + 1) / fPriceScale;
            // A float holds a time of this size just to the nearest 128 seconds, so this slot is
            // no exact time stamp.
            pOut[b * nPerBar + m_lineNames.size()] = float(pBars[b].m_time);
        }
        return 1;
    }

private:
    std::vector<FormulaLineInfo> m_table;
};

// Plays the day history. Adds, gets and releases go into one common log, so a test can check their
// order as well as their number.
class FakeHistoryCache : public CHistoryCacheService
{
public:
    // Must be filled oldest first, since GetData hands out the tail of the vector as the newest
    // bars.
    std::vector<CPeriodRecord> m_bars;
    bool m_bFull = false;
    std::vector<std::string> m_calls;
    HWND m_hLastRequester = NULL;
    int m_nLastPosition = 0;
    WORD m_wLastCount = 0;

    BOOL AddData(WORD wGoodsId, int nPeriod) override
    {
        // Logged before the result is known, so a refused add appears in the log too.
        m_calls.push_back("add " + std::to_string(wGoodsId) + "/" + std::to_string(nPeriod));
        return !m_bFull;
    }
    const CPeriodRecord* GetData(int* pnPosition, WORD* pwCount, WORD wGoodsId, int nPeriod, HWND hRequester) override
    {
        m_calls.push_back("get " + std::to_string(wGoodsId) + "/" + std::to_string(nPeriod));
        m_hLastRequester = hRequester;
        // Position and count are saved as the manager passed them; the count is overwritten
        // further down with the number of bars delivered.
        m_nLastPosition = *pnPosition;
        m_wLastCount = *pwCount;
        if (m_bars.empty())
        {
            *pwCount = 0;
            return NULL;
        }
        // A request for 2000 bars with three in stock is cut to 3; the template argument is needed
        // because WORD and size_t differ.
        WORD wCount = WORD(std::min<size_t>(*pwCount, m_bars.size()));
        *pwCount = wCount;
        // Skips the older bars, so that the block returned ends with the newest one.
        return m_bars.data() + (m_bars.size() - wCount);
    }
    void ReleaseData(WORD wGoodsId, int nPeriod) override
    {
        m_calls.push_back("release " + std::to_string(wGoodsId) + "/" + std::to_string(nPeriod));
    }
};

// 2010-01-05 03:00 UTC and the same day a little later; the next day.
const long long DAY_ONE = 1262660400;
const long long DAY_ONE_LATER = DAY_ONE + 3600;
const long long DAY_TWO = DAY_ONE + 86400;

// The day stamp expected in a record: midnight in local time. CTime splits and rebuilds the time
// in the machine's zone, which is why the expected value is calculated and not written as a
// constant.
INT32 MidnightOf(long long nUnixTime)
{
    CTime time(nUnixTime);
    return CTime(time.GetYear(), time.GetMonth(), time.GetDay(), 0, 0, 0).GetTime32();
}

// Runs a real CGoodsManager against the fakes, which it reaches through the global service
// pointers. Goods 7 starts with the indicator MACD chosen but not yet computed, goods 8 with none.
class GoodsIndexTextTest : public ::testing::Test
{
protected:
    // Declared before the manager, so it is constructed first and destroyed after it.
    UserDirScope m_userDir;
    CGoodsManager m_manager;
    FakeFormulaStore m_store;
    FakeHistoryCache m_history;
    FakeLivePrices m_prices;
    CFixedClockSource m_clock;
    MessageRecorder m_messages;
    // An arbitrary value, not a real window; the tests just check that the history cache receives
    // it unchanged.
    HWND m_hOwner = reinterpret_cast<HWND>(0x1234);

    void SetUp() override
    {
        std::vector<CGoodsMainInfo> table = {MakeGoods(7, "豆一", "A1001"), MakeGoods(8, "豆粕", "M1001")};
        ASSERT_TRUE(m_manager.SetAllGoods(table.data(), WORD(table.size())));
        m_clock.SetUnixTime(DAY_ONE);
        AfxSetClockSource(&m_clock);
        GpFormulaStoreService = &m_store;
        GpHistoryCacheService = &m_history;
        GpLivePriceService = &m_prices;
        m_store.m_lineNames = {"DIF", "DEA", "MACD"};
        for (int i = 0; i < 3; ++i)
        {
            CPeriodRecord bar;
            // The bars lie three, two and one days before DAY_ONE, oldest first, with closes of
            // 1000, 1117 and 1234.
            bar.m_time = INT32(DAY_ONE - 86400 * (3 - i));
            bar.m_nClose = 1000 + 117 * i; // the last close is 1234
            m_history.m_bars.push_back(bar);
        }
        m_prices.m_items[7].m_PriceItem.m_wGoodsId = 7;
        // Two decimals make the manager pass a price scale of 100.
        m_prices.m_items[7].m_PriceItem.m_byDecimals = 2;
        ASSERT_EQ(1, m_manager.SetGoodsIndex(7, "MACD"));
    }
    void TearDown() override
    {
        // The fakes are members of the fixture and die with it, so the global pointers must not
        // outlive the test.
        GpFormulaStoreService = NULL;
        GpHistoryCacheService = NULL;
        GpLivePriceService = NULL;
        AfxSetClockSource(nullptr);
    }
    int Release() const
    {
        int n = 0;
        for (const std::string& strCall : m_history.m_calls)
            n += strCall.compare(0, 7, "release") == 0 ? 1 : 0;
        return n;
    }
};
}

// The plain successful path: the arguments each service receives, the order of the calls, the
// text, and the record that is left behind for the rest of the day.
TEST_F(GoodsIndexTextTest, ComputedOnTheDayBars)
{
    // The old content shows that the text is replaced and not appended to.
    CString strText = "old";
    ASSERT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    // The values come from the newest bar alone, 1234 / 100 times 1, 2 and 3; a blank follows each
    // value, the last one too.
    EXPECT_STREQ("DIF:12.34 DEA:24.68 MACD:37.02 ", strText);

    EXPECT_EQ((std::vector<std::string>{"add 7/1440", "get 7/1440", "release 7/1440"}), m_history.m_calls);
    EXPECT_EQ(m_hOwner, m_history.m_hLastRequester);
    EXPECT_EQ(-1, m_history.m_nLastPosition) << "counted back from the newest";
    // The manager asks for up to 2000 bars and must go on with the three it gets, as the count
    // passed to the formula shows.
    EXPECT_EQ(2000, m_history.m_wLastCount);
    ASSERT_EQ(1u, m_store.m_calls.size());
    const FakeFormulaStore::Call& call = m_store.m_calls[0];
    EXPECT_EQ("MACD", call.strName);
    EXPECT_EQ(3, call.nCount);
    EXPECT_EQ(1440, call.wPeriod);
    EXPECT_EQ(100.0f, call.fScale) << "10 to the power of the price decimals";
    EXPECT_EQ(0, call.byKind);
    EXPECT_EQ(1, call.nFlag);
    EXPECT_TRUE(call.bStateNull);
    EXPECT_TRUE(call.bParamsNull);
    EXPECT_EQ(m_history.m_bars.front().m_time, call.nFirstTime);
    EXPECT_EQ(m_history.m_bars.back().m_time, call.nLastTime);

    const GOODS_INDEX_RECORD* pRecord = m_manager.GetGoodsIndex(7);
    // The stamp is the midnight of the day, not the moment of the calculation; the later calls of
    // that day compare against it.
    EXPECT_EQ(MidnightOf(DAY_ONE), pRecord->m_time);
    EXPECT_FLOAT_EQ(12.34f, pRecord->m_fValues[0]);
    EXPECT_FLOAT_EQ(37.02f, pRecord->m_fValues[2]);
    EXPECT_EQ(GOODS_INDEX_NO_VALUE, pRecord->m_fValues[3]) << "a line the formula does not have";
    EXPECT_TRUE(m_messages.Get().empty());
}

// The stored values serve the whole day; a new day or a newly chosen indicator makes the manager
// compute again.
TEST_F(GoodsIndexTextTest, OnceADay)
{
    CString strText;
    ASSERT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    // A changed close would show up in the text if the next call computed again.
    m_history.m_bars.back().m_nClose = 9999;

    // Later the same day: the stored values, no history asked.
    m_clock.SetUnixTime(DAY_ONE_LATER);
    strText.Empty();
    ASSERT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    EXPECT_STREQ("DIF:12.34 DEA:24.68 MACD:37.02 ", strText);
    // Still the add, get and release of the first call.
    EXPECT_EQ(3u, m_history.m_calls.size());
    EXPECT_EQ(1u, m_store.m_calls.size());

    // The next day: computed again.
    m_clock.SetUnixTime(DAY_TWO);
    ASSERT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    // The close of 9999 set above is seen now: 99.99, then twice and three times that.
    EXPECT_STREQ("DIF:99.99 DEA:199.98 MACD:299.97 ", strText);
    EXPECT_EQ(6u, m_history.m_calls.size());
    EXPECT_EQ(MidnightOf(DAY_TWO), m_manager.GetGoodsIndex(7)->m_time);

    // A new choice is computed at once, the same day too.
    m_store.m_lineNames = {"K", "D", "J"};
    // Choosing an indicator must drop the day's stamp; otherwise the values already stored for
    // DAY_TWO would be shown under the new names.
    ASSERT_EQ(1, m_manager.SetGoodsIndex(7, "KDJ"));
    ASSERT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    EXPECT_STREQ("K:99.99 D:199.98 J:299.97 ", strText);
    EXPECT_EQ("KDJ", m_store.m_calls.back().strName);
}

// A formula without lines counts as a finished result: the day is stamped and the user told once,
// unlike the failures further down, which leave the day open.
TEST_F(GoodsIndexTextTest, FormulaWithoutLines)
{
    m_store.m_lineNames.clear();
    CString strText;
    EXPECT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    ASSERT_EQ(1u, m_messages.Get().size());
    EXPECT_EQ(IDS_MODEL_NOINDEXLINES, m_messages.Get()[0].first);
    // The lines are asked for before the history is touched, so there is no reference to release.
    EXPECT_TRUE(m_history.m_calls.empty());
    EXPECT_EQ(MidnightOf(DAY_ONE), m_manager.GetGoodsIndex(7)->m_time);

    // Nothing to show for the rest of the day, without a second message.
    m_store.m_lineNames = {"DIF"};
    m_clock.SetUnixTime(DAY_ONE_LATER);
    // The formula has a line by now, but the stamp of the day keeps the manager from asking again.
    EXPECT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    EXPECT_EQ(1u, m_messages.Get().size());
    EXPECT_TRUE(m_history.m_calls.empty());
    m_clock.SetUnixTime(DAY_TWO);
    EXPECT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    EXPECT_STREQ("DIF:12.34 ", strText);
}

// Each way of ending without a text, with the exact history calls it makes. A missing price item
// is noticed after the add and before the get; a refused add took no reference, so no release may
// follow.
TEST_F(GoodsIndexTextTest, NothingToShow)
{
    struct Case
    {
        // Names the case in failure messages and serves as the indicator name as well.
        const char* pszWhat;
        bool bNoItem, bNoBars, bFull, bNoValues;
        std::vector<std::string> calls;
    } cases[] = {
        {"no live price item", true, false, false, false, {"add 7/1440", "release 7/1440"}},
        {"no day bars", false, true, false, false, {"add 7/1440", "get 7/1440", "release 7/1440"}},
        {"history cache full", false, false, true, false, {"add 7/1440"}},
        {"formula wrote nothing", false, false, false, true, {"add 7/1440", "get 7/1440", "release 7/1440"}},
    };
    for (const Case& c : cases)
    {
        // A fresh fake for each case, so that its log starts empty.
        FakeHistoryCache history;
        if (!c.bNoBars)
            history.m_bars = m_history.m_bars;
        history.m_bFull = c.bFull;
        GpHistoryCacheService = &history;
        FakeLivePrices prices;
        if (!c.bNoItem)
            prices.m_items = m_prices.m_items;
        GpLivePriceService = &prices;
        // The store is shared by the cases, so the flag is set in each round and not just where it
        // matters.
        m_store.m_bWriteValues = !c.bNoValues;
        ASSERT_EQ(1, m_manager.SetGoodsIndex(7, c.pszWhat)); // a new choice each time

        CString strText = "old";
        EXPECT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner)) << c.pszWhat;
        // The caller's old text must be gone even though nothing was computed.
        EXPECT_STREQ("", strText) << c.pszWhat;
        EXPECT_EQ(c.calls, history.m_calls) << c.pszWhat << ": every reference taken is released";
        EXPECT_EQ(GOODS_INDEX_NO_VALUE, m_manager.GetGoodsIndex(7)->m_fValues[0]) << c.pszWhat;
    }
    // None of these failures tells the user anything; the formula without lines is the one that
    // does.
    EXPECT_TRUE(m_messages.Get().empty());
}

// A calculation that found no bars (the day history not there yet), no live
// item or a full cache leaves the day open: the same day's next call computes.
TEST_F(GoodsIndexTextTest, AFailedCalculationIsTriedAgainTheSameDay)
{
    struct Case
    {
        const char* pszWhat;
        // The formula that writes nothing, the fourth case of the test above, is left out here:
        // nothing is claimed about a second attempt after it.
        bool bNoItem, bNoBars, bFull;
    } cases[] = {
        {"no live price item", true, false, false},
        {"no day bars", false, true, false},
        {"history cache full", false, false, true},
    };
    for (const Case& c : cases)
    {
        // The previous round left the clock an hour further on.
        m_clock.SetUnixTime(DAY_ONE);
        ASSERT_EQ(1, m_manager.SetGoodsIndex(7, c.pszWhat)); // a new choice each time
        FakeHistoryCache history;
        if (!c.bNoBars)
            history.m_bars = m_history.m_bars;
        history.m_bFull = c.bFull;
        GpHistoryCacheService = &history;
        FakeLivePrices prices;
        if (!c.bNoItem)
            prices.m_items = m_prices.m_items;
        GpLivePriceService = &prices;
        CString strText;
        ASSERT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner)) << c.pszWhat;
        EXPECT_NE(MidnightOf(DAY_ONE), m_manager.GetGoodsIndex(7)->m_time) << c.pszWhat << ": the day not stamped";

        m_clock.SetUnixTime(DAY_ONE_LATER);
        // Back to the fixture's services, which have bars, room and a price item, so the second
        // attempt can succeed.
        GpHistoryCacheService = &m_history;
        GpLivePriceService = &m_prices;
        EXPECT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner)) << c.pszWhat;
        EXPECT_STREQ("DIF:12.34 DEA:24.68 MACD:37.02 ", strText) << c.pszWhat;
        EXPECT_EQ(MidnightOf(DAY_ONE_LATER), m_manager.GetGoodsIndex(7)->m_time) << c.pszWhat;
    }
    EXPECT_TRUE(m_messages.Get().empty());
}

// Takes the services away one at a time. A missing service must end in 0, not in a call through
// NULL.
TEST_F(GoodsIndexTextTest, MissingRecordOrServices)
{
    CString strText;
    EXPECT_EQ(0, m_manager.GetGoodsIndexText(8, strText, m_hOwner)) << "no indicator chosen";
    // Without a chosen indicator the manager returns before it asks the formula store.
    EXPECT_EQ(0, m_store.m_nLineCalls);

    GpFormulaStoreService = NULL;
    EXPECT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    GpFormulaStoreService = &m_store;
    // A new choice clears what the previous call may have left, so the result depends on the
    // missing history cache.
    m_manager.SetGoodsIndex(7, "DMI");
    GpHistoryCacheService = NULL;
    EXPECT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    GpHistoryCacheService = &m_history;
    m_manager.SetGoodsIndex(7, "MACD");
    GpLivePriceService = NULL;
    EXPECT_EQ(0, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    // Holds for the last case too, where the history cache was there: a missing price service is
    // noticed before the add, a missing price item after it.
    EXPECT_TRUE(m_history.m_calls.empty());
}

// A record keeps and shows at most six lines, yet the manager has to step over the output by the
// formula's full eight lines plus the time slot.
TEST_F(GoodsIndexTextTest, AtMostSixLines)
{
    // With nine floats per bar the sixth line of the newest bar lies at 2 * 9 + 5 = 23; a stride
    // based on six lines would read other values.
    m_store.m_lineNames = {"L1", "L2", "L3", "L4", "L5", "L6", "L7", "L8"};
    // No decimals means a scale of 10 to the power 0, which is 1; the text still has two digits
    // after the point.
    m_prices.m_items[7].m_PriceItem.m_byDecimals = 0;
    CString strText;
    ASSERT_EQ(1, m_manager.GetGoodsIndexText(7, strText, m_hOwner));
    EXPECT_STREQ("L1:1234.00 L2:2468.00 L3:3702.00 L4:4936.00 L5:6170.00 L6:7404.00 ", strText);
    EXPECT_EQ(1.0f, m_store.m_calls[0].fScale);
    EXPECT_FLOAT_EQ(7404.0f, m_manager.GetGoodsIndex(7)->m_fValues[5]);
}
