// The alarm manager: quote evaluation, operations, Alarm.dat and the hooks.
#include "AlarmTestSupport.h"

#include "AlarmIds.h"
#include "GuardPage.h"
#include "NeighbourServices.h"
#include "SafeFile.h"
#include "ToolsIds.h"
#include "ToolsServices.h"

#include <algorithm>
#include <cmath>

using namespace alarmtest;

namespace
{
class AlarmManagerTest : public AlarmFixture
{
protected:
    std::unique_ptr<CAlarmManager> m_pManager;

    void SetUp() override
    {
        AlarmFixture::SetUp();
        m_pManager.reset(new CAlarmManager(NULL));
        // Sound and popup are on for the tests of this fixture; those that need less switch them
        // off themselves.
        m_pManager->m_bySound = 1;
        m_pManager->m_byPopup = 1;
    }
    void TearDown() override
    {
        m_pManager.reset();
        AlarmFixture::TearDown();
    }
    int AddQuote(WORD wGoodsId, const char* pszName, std::vector<float> thresholds, BYTE byTitleId = 6)
    {
        // The price item has to exist first: AddAlarm answers 0 for a quote alarm on goods without
        // one. The thresholds are passed in price units, and AddAlarm scales them.
        m_pPrices->Item(wGoodsId);
        QuoteAlarmCondition condition = Quote(pszName, byTitleId, thresholds);
        return m_pManager->AddAlarm(wGoodsId, ALARM_KIND_QUOTE, &condition, NULL);
    }
    int HistoryCount() const { return int(m_pManager->GetHistory().GetSize()); }
    // New entries go to the end of the history and the oldest is at index 0, so the last element
    // is the newest. An empty history gives nullptr.
    const AlarmHistoryItem* Newest() const
    {
        CPtrArray& history = m_pManager->GetHistory();
        return history.GetSize() > 0 ? static_cast<const AlarmHistoryItem*>(history[history.GetSize() - 1]) : nullptr;
    }
};

// ---- Quote evaluation ----

struct QuoteCase
{
    // Thresholds and the expected alarm value are in price units, the two prices in hundredths.
    // fAlarmValue is read only when bFires is set.
    const char* pszName;
    std::vector<float> thresholds;
    INT32 nPrevious;
    INT32 nCurrent;
    bool bFires;
    float fAlarmValue;
};

TEST_F(AlarmManagerTest, QuoteCrossingsTable)
{
    // With two decimals, 10.00 becomes 1000. A fall from 1005 to 998 passes it, and a rise that
    // starts exactly on 1000 counts too. A threshold or a previous price of 0 means that there is
    // nothing to compare. The move from 1060 to 990 passes both 1050 and 1000, yet gives one
    // firing with the value of the first slot, 10.50.
    const QuoteCase cases[] = {
        {"fall through", {10.00f}, 1005, 998, true, 10.00f},
        {"rise from the threshold", {10.00f}, 1000, 1002, true, 10.00f},
        {"zero threshold", {0.0f}, 1005, 998, false, 0},
        {"unchanged price", {10.00f}, 1000, 1000, false, 0},
        {"no previous price", {10.00f}, 0, 1002, false, 0},
        {"first slot wins", {10.50f, 10.00f}, 1060, 990, true, 10.50f},
        {"second slot fires", {12.00f, 10.00f}, 1005, 998, true, 10.00f},
        {"no crossing", {11.00f}, 1005, 998, false, 0},
    };
    WORD wGoodsId = 1;
    for (const QuoteCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        ASSERT_EQ(1, AddQuote(wGoodsId, "q", c.thresholds));
        // The history grows over the whole table, so each case is measured against the count just
        // before its check.
        const int nBefore = HistoryCount();
        m_pManager->CheckAlarms(&Trade(wGoodsId, c.nPrevious, c.nCurrent, 6));
        ASSERT_EQ(nBefore + (c.bFires ? 1 : 0), HistoryCount());
        if (c.bFires)
        {
            EXPECT_FLOAT_EQ(c.fAlarmValue, Newest()->m_fAlarmValue);
            EXPECT_FLOAT_EQ(float(c.nCurrent / 100.0), Newest()->m_fCurrentValue);
        }
        // Removing the alarm before moving on keeps one goods in the list at a time, well under
        // the limit of ten.
        ASSERT_EQ(1, m_pManager->DeleteAlarm(wGoodsId, ALARM_KIND_QUOTE, "q", NULL));
        wGoodsId++;
    }
}

TEST_F(AlarmManagerTest, FullTickRunsOnlyItsTitles)
{
    struct TitleCase
    {
        // byTitleId is the value that the alarm watches, byCode the code of the incoming record.
        // The table pairs them: 0xF0 runs titles 6, 12, 13, 14, 15 and 19 but not 7, while a
        // record with code 7 runs title 7 and leaves 6 alone.
        BYTE byTitleId;
        BYTE byCode;
        bool bFires;
    };
    const TitleCase cases[] = {{6, 0xF0, true},  {12, 0xF0, true}, {13, 0xF0, true}, {14, 0xF0, true},
                               {15, 0xF0, true}, {19, 0xF0, true}, {7, 0xF0, false}, {7, 7, true},
                               {6, 7, false}};
    for (const TitleCase& c : cases)
    {
        // The trace number joins both values, so title 6 with code 0xF0 shows as 6240.
        SCOPED_TRACE(int(c.byTitleId) * 1000 + c.byCode);
        // Every watched value is 998 after the record, the last price was 1005.
        CGoodsPriceExItem& item = Trade(3, 1005, 998, c.byCode);
        // Trade returns a reference, so these changes are made on the very item that CheckAlarms
        // receives below.
        CGoodsPriceItem& price = item.m_PriceItem;
        price.m_nOpen = 998;
        price.m_Tick.m_nVolume = 998;
        price.m_Tick.m_nAmount = 998;
        price.m_Tick.m_nSettlePrice = 998;
        price.m_nPrevVolume = 0;
        price.m_nPrevAmount = 0;
        // Price titles take the goods' two decimals, the others none.
        const float fThreshold = m_titles.GetTitleType(c.byTitleId) != 0 ? 10.00f : 1000.0f;
        ASSERT_EQ(1, AddQuote(3, "t", {fThreshold}, c.byTitleId));
        const int nBefore = HistoryCount();
        m_pManager->CheckAlarms(&item);
        EXPECT_EQ(nBefore + (c.bFires ? 1 : 0), HistoryCount());
        ASSERT_EQ(1, m_pManager->DeleteAlarm(3, ALARM_KIND_QUOTE, "t", NULL));
    }
}

TEST_F(AlarmManagerTest, ThresholdsAreStoredScaled)
{
    // 12.5 is stored as 1250, and 9.999 gives 999.9, which is rounded to 1000. The zero stays
    // zero, so an unused slot is still seen as unused. The lookup with "SCALED" also shows that
    // names are found without regard to case.
    ASSERT_EQ(1, AddQuote(1, "scaled", {12.5f, 0.0f, 9.999f}));
    const QuoteAlarmCondition* pStored =
        static_cast<const QuoteAlarmCondition*>(m_pManager->GetAlarmCondition(1, ALARM_KIND_QUOTE, "SCALED"));
    ASSERT_NE(nullptr, pStored);
    EXPECT_FLOAT_EQ(1250.0f, pStored->m_fThresholds[0]);
    EXPECT_FLOAT_EQ(0.0f, pStored->m_fThresholds[1]);
    EXPECT_FLOAT_EQ(1000.0f, pStored->m_fThresholds[2]);
}

TEST_F(AlarmManagerTest, FiringRecordsHistoryTextAndFlag)
{
    ASSERT_EQ(1, AddQuote(2, "price", {10.00f}));
    m_pManager->CheckAlarms(&Trade(2, 1005, 998, 6, 1700001234));
    ASSERT_EQ(1, HistoryCount());
    const AlarmHistoryItem* pItem = Newest();
    EXPECT_EQ(2, pItem->m_wGoodsId);
    EXPECT_EQ(ALARM_KIND_QUOTE, pItem->m_byKind);
    // The entry carries the time of the trade record, not the time of the check.
    EXPECT_EQ(1700001234, pItem->m_time);
    EXPECT_STREQ("最新突破", pItem->m_szText);
    // This is the manager's own record, not a copy, so it shows what the firing wrote. The fired
    // value is in price units, unlike the thresholds beside it.
    const QuoteAlarmCondition* pStored =
        static_cast<const QuoteAlarmCondition*>(m_pManager->GetAlarmCondition(2, ALARM_KIND_QUOTE, "price"));
    EXPECT_EQ(1, pStored->m_nFired);
    EXPECT_FLOAT_EQ(9.98f, pStored->m_fFiredValue);
    // The window line: the text of 61213 with name, code, title, current value and threshold.
    CString strExpected;
    strExpected.Format(IDS_ALARM_QUOTE_TEXT, "商品2", "C0002", "最新", "9.98", "10.00");
    const std::vector<std::string> lines = WindowLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find(std::string(strExpected))) << lines[0];
    EXPECT_EQ(1, Flashes()); // the window's flash started
    EXPECT_EQ(0, Beeps());

    // No new crossing: nothing; a later crossing fires again.
    m_pManager->CheckAlarms(&Trade(2, 998, 990, 6));
    m_pManager->CheckAlarms(&Trade(2, 990, 995, 6));
    EXPECT_EQ(1, HistoryCount());
    m_pManager->CheckAlarms(&Trade(2, 995, 1001, 6));
    EXPECT_EQ(2, HistoryCount());
}

TEST_F(AlarmManagerTest, PausedOrSilentManagerDoesLess)
{
    ASSERT_EQ(1, AddQuote(2, "p", {10.00f}));
    m_pManager->m_byPaused = 1;
    // A paused check leaves no trace in the history, so the same trade can be sent again below and
    // fires then.
    m_pManager->CheckAlarms(&Trade(2, 1005, 998, 6));
    EXPECT_EQ(0, HistoryCount());
    m_pManager->m_byPaused = 0;
    // Without the popup the firing is still recorded; only the line in the window is missing.
    m_pManager->m_byPopup = 0;
    m_pManager->CheckAlarms(&Trade(2, 1005, 998, 6));
    EXPECT_EQ(1, HistoryCount());
    EXPECT_TRUE(WindowLines().empty());
}

// ---- Operations ----

TEST_F(AlarmManagerTest, OperationsTable)
{
    // One registration per goods.
    ASSERT_EQ(1, AddQuote(5, "a", {1.0f}));
    // The second condition joins goods 5, which is already registered, so no further request goes
    // out.
    ASSERT_EQ(1, AddQuote(5, "b", {2.0f}));
    ASSERT_EQ(1u, Registrations().size());
    EXPECT_EQ(std::vector<WORD>{5}, Registrations()[0].add);

    // A failed registration: the message, nothing kept.
    RegistrationResult() = 0;
    // The fixture now refuses registrations. The answer is set back to 1 right after this call, or
    // the later additions would fail for the wrong reason.
    EXPECT_EQ(0, AddQuote(6, "a", {1.0f}));
    RegistrationResult() = 1;
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("网络请求失败！", Boxes()[0]);
    CWordArray arGoods;
    m_pManager->GetAlarmGoods(arGoods);
    ASSERT_EQ(1, arGoods.GetSize());

    // A duplicate that differs only in case.
    EXPECT_EQ(0, AddQuote(5, "A", {3.0f}));
    EXPECT_EQ("预警条件名称重复!", Boxes().back());

    // A formula with a double quote: message 304.
    std::unique_ptr<FormulaAlarmCondition> pFormula = Formula("f", ALARM_KIND_SELECT, "C>\"1\"", 1);
    EXPECT_EQ(0, m_pManager->AddAlarm(5, ALARM_KIND_SELECT, pFormula.get(), NULL));
    EXPECT_EQ(StringOf(IDS_ALARM_FORMULA_QUOTE), Boxes().back());

    // No price item: 0 without a message; the registration made for it is released.
    const size_t nBoxes = Boxes().size();
    const size_t nCalls = Registrations().size();
    // AddAlarm is called directly here because AddQuote would create the missing price item. The
    // registration comes before the price check, so two calls are recorded: the one that adds
    // goods 29 and the one that gives it back.
    QuoteAlarmCondition orphan = Quote("o", 6, {1.0f});
    EXPECT_EQ(0, m_pManager->AddAlarm(29, ALARM_KIND_QUOTE, &orphan, NULL));
    EXPECT_EQ(nBoxes, Boxes().size());
    ASSERT_EQ(nCalls + 2, Registrations().size());
    EXPECT_EQ(std::vector<WORD>{29}, Registrations()[nCalls].add);
    EXPECT_EQ(std::vector<WORD>{29}, Registrations()[nCalls + 1].release);
    // Emptied before the second query so that goods from the first one cannot be counted again.
    arGoods.RemoveAll();
    m_pManager->GetAlarmGoods(arGoods);
    EXPECT_EQ(1, arGoods.GetSize());
}

TEST_F(AlarmManagerTest, TenGoodsLimitRefusesOnlyAnEleventh)
{
    for (WORD w = 1; w <= 10; w++)
        ASSERT_EQ(1, AddQuote(w, "x", {1.0f}));
    EXPECT_EQ(0, AddQuote(11, "x", {1.0f}));
    EXPECT_EQ("预警的商品不能超过10只,请删除部分商品后再试!", Boxes().back());
    // The limit counts goods, not alarms: goods 4 is already listed, so a second condition on it
    // is accepted and the map stays at ten.
    EXPECT_EQ(1, AddQuote(4, "extra", {2.0f}));
    EXPECT_EQ(10, m_pManager->GetAlarmMap().GetCount());
}

TEST_F(AlarmManagerTest, DeletingTheLastAlarmReleasesTheGoods)
{
    ASSERT_EQ(1, AddQuote(7, "a", {1.0f}));
    ASSERT_EQ(1, AddQuote(7, "b", {1.0f}));
    // Name and kind must both match. An unknown name and a known name under another kind each give
    // 0 and remove nothing.
    EXPECT_EQ(0, m_pManager->DeleteAlarm(7, ALARM_KIND_QUOTE, "missing", NULL));
    EXPECT_EQ(0, m_pManager->DeleteAlarm(7, ALARM_KIND_TREND, "a", NULL));
    // "A" removes the alarm named "a". Goods 7 still has "b", so its registration must stay until
    // that one is deleted as well.
    ASSERT_EQ(1, m_pManager->DeleteAlarm(7, ALARM_KIND_QUOTE, "A", NULL));
    EXPECT_EQ(1u, Registrations().size());
    ASSERT_EQ(1, m_pManager->DeleteAlarm(7, ALARM_KIND_QUOTE, "b", NULL));
    ASSERT_EQ(2u, Registrations().size());
    EXPECT_EQ(std::vector<WORD>{7}, Registrations()[1].release);
    CWordArray arGoods;
    m_pManager->GetAlarmGoods(arGoods);
    EXPECT_EQ(0, arGoods.GetSize());
    // Starts at 5 so that the -1 below can only have been written by FindAlarm itself.
    int nIndex = 5;
    EXPECT_EQ(nullptr, m_pManager->FindAlarm(7, ALARM_KIND_QUOTE, "b", &nIndex));
    EXPECT_EQ(-1, nIndex);
}

TEST_F(AlarmManagerTest, ModifyTakesTheStoredConditionItself)
{
    ASSERT_EQ(1, AddQuote(8, "m", {10.0f}));
    // The pointer leads into the manager's own data, so the changes below are made in place and
    // ModifyAlarm gets the record that it already holds.
    QuoteAlarmCondition* pStored =
        static_cast<QuoteAlarmCondition*>(m_pManager->GetAlarmCondition(8, ALARM_KIND_QUOTE, "m"));
    ASSERT_NE(nullptr, pStored);
    pStored->m_fThresholds[1] = 11.0f;
    // Slot 0 held the scaled 1000 after AddAlarm. ModifyAlarm scales again, so the slot must first
    // return to price units: 10.0 becomes 1000 and 11.0 becomes 1100. Left as it was, the value
    // would be scaled twice.
    pStored->m_fThresholds[0] = 10.0f;
    EXPECT_EQ(1, m_pManager->ModifyAlarm(8, ALARM_KIND_QUOTE, pStored));
    EXPECT_FLOAT_EQ(1000.0f, pStored->m_fThresholds[0]);
    EXPECT_FLOAT_EQ(1100.0f, pStored->m_fThresholds[1]);
    QuoteAlarmCondition missing = Quote("none", 6, {1.0f});
    EXPECT_EQ(0, m_pManager->ModifyAlarm(8, ALARM_KIND_QUOTE, &missing));
    // Without the price item the same call is refused, although the alarm itself is still there.
    m_pPrices->Remove(8);
    EXPECT_EQ(0, m_pManager->ModifyAlarm(8, ALARM_KIND_QUOTE, pStored));
}

// A changed period gives back the old period's history entry and takes the
// new one's; deleting the alarm gives back exactly what it holds, so a chart's
// entry of the new period keeps its own reference.
TEST_F(AlarmManagerTest, ModifiedPeriodMovesTheHistoryReference)
{
    m_pPrices->Item(9);
    TrendAlarmCondition trend = Trend("t", 10.0f, 11.0f, 5, 1, 5, 20);
    ASSERT_EQ(1, m_pManager->AddAlarm(9, ALARM_KIND_TREND, &trend, NULL));
    ASSERT_NE(nullptr, m_cache.FindData(9, 5));
    EXPECT_EQ(1, m_cache.FindData(9, 5)->m_nRefCount);
    // Stands in for another user of the cache. Its reference is what makes a release too many, or
    // one too few, visible in the counts below.
    ASSERT_NE(nullptr, m_cache.AddData(9, 15)); // a chart of fifteen minutes
    TrendAlarmCondition* pStored =
        static_cast<TrendAlarmCondition*>(m_pManager->GetAlarmCondition(9, ALARM_KIND_TREND, "t"));
    ASSERT_NE(nullptr, pStored);
    // The period is changed directly in the stored record, so ModifyAlarm must know by other means
    // which period it holds a reference for. The entry for 5 drops from 1 to 0 and disappears, and
    // the entry for 15 goes from 1 to 2.
    pStored->m_nPeriod = 15;
    ASSERT_EQ(1, m_pManager->ModifyAlarm(9, ALARM_KIND_TREND, pStored));
    EXPECT_EQ(nullptr, m_cache.FindData(9, 5)) << "the old period's entry is given back";
    ASSERT_NE(nullptr, m_cache.FindData(9, 15));
    EXPECT_EQ(2, m_cache.FindData(9, 15)->m_nRefCount);
    // The same period again changes nothing.
    ASSERT_EQ(1, m_pManager->ModifyAlarm(9, ALARM_KIND_TREND, pStored));
    EXPECT_EQ(2, m_cache.FindData(9, 15)->m_nRefCount);

    ASSERT_EQ(1, m_pManager->DeleteAlarm(9, ALARM_KIND_TREND, "t", NULL));
    ASSERT_NE(nullptr, m_cache.FindData(9, 15)) << "the chart's reference stays";
    EXPECT_EQ(1, m_cache.FindData(9, 15)->m_nRefCount);
    // Gives back the reference that the test took with AddData.
    m_cache.ReleaseData(9, 15);
}

TEST_F(AlarmManagerTest, LongTrendNamesAreWholeAndCanBeDeleted)
{
    TrendAlarmCondition trend = Trend("ABCDEFGHIJKLMNOPQRS", 10, 12, 4, 1, 1, 2);
    ASSERT_EQ(1, m_pManager->AddAlarm(9, ALARM_KIND_TREND, &trend, NULL));
    AlarmNameEntry entries[2];
    // With a NULL name FindAlarm does not pick a single alarm: kind 0 is passed although the goods
    // has only a trend alarm, and the result still yields its one name.
    ASSERT_EQ(1, m_pManager->GetAlarmNames(m_pManager->FindAlarm(9, 0, NULL, NULL), entries));
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRS", entries[0].m_szName);
    EXPECT_STREQ("趋势线预警", entries[0].m_szKindName);
    EXPECT_EQ(1, m_pManager->DeleteAlarm(9, ALARM_KIND_TREND, "abcdefghijklmnopqrs", NULL));
}

TEST(AlarmNameTest, CaseFoldsOnlySingleByteLetters)
{
    EXPECT_EQ(0, Gf_CompareAlarmName("Abc", "aBC", 21));
    // Two GBK characters whose trail bytes differ only as letters would.
    const char szA[] = {char(0x81), 'A', 0};
    const char szB[] = {char(0x81), 'a', 0};
    EXPECT_NE(0, Gf_CompareAlarmName(szA, szB, 21));
    EXPECT_EQ(0, Gf_CompareAlarmName(szA, szA, 21));
}

TEST_F(AlarmManagerTest, HistoryKeepsTheNewest200)
{
    ASSERT_EQ(1, AddQuote(2, "h", {10.00f}));
    // Only the history matters here, so 201 firings need not sound or fill the window.
    m_pManager->m_bySound = 0;
    m_pManager->m_byPopup = 0;
    // Even rounds fall from 1005 to 998 and odd ones rise back, so each round passes 1000 and
    // fires. The times run from 1000 to 1200; the 201st entry pushes out the first, which leaves
    // 1001 at index 0.
    for (int i = 0; i < 201; i++)
        m_pManager->CheckAlarms(&Trade(2, i % 2 ? 998 : 1005, i % 2 ? 1005 : 998, 6, 1000 + i));
    ASSERT_EQ(200, HistoryCount());
    EXPECT_EQ(1001, static_cast<AlarmHistoryItem*>(m_pManager->GetHistory()[0])->m_time);
    // A copy lies at another address than the stored item, so RemoveHistory has to find it by
    // content. Just one entry goes; NULL clears the whole list.
    AlarmHistoryItem copy = *static_cast<AlarmHistoryItem*>(m_pManager->GetHistory()[5]);
    m_pManager->RemoveHistory(&copy);
    EXPECT_EQ(199, HistoryCount());
    m_pManager->RemoveHistory(NULL);
    EXPECT_EQ(0, HistoryCount());
}

// ---- Files ----

void Append(std::vector<BYTE>& bytes, const void* p, size_t n)
{
    bytes.insert(bytes.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
}

struct HandFile
{
    std::vector<BYTE> bytes;
    // Index 0 is the end of the header, 1 and 2 the history items, 3 and 4 the quote and select
    // alarms of goods 3, 5 and 6 the strategy and trend alarms of goods 4. The end of one part is
    // the start of the next.
    std::vector<size_t> entryEnds; // where each complete part ends
};

HandFile MakeHandFile()
{
    HandFile file;
    std::vector<BYTE>& b = file.bytes;
    // The header takes five bytes: paused, sound and popup, then the number of history items as
    // two bytes, low byte first.
    b = {1, 1, 0, 2, 0};
    file.entryEnds.push_back(b.size());
    for (int i = 0; i < 2; i++)
    {
        // Zeroed first, so the rest of the text field after its terminator has known bytes for the
        // comparison.
        AlarmHistoryItem item = {};
        item.m_wGoodsId = WORD(3 + i);
        item.m_byKind = BYTE(i);
        item.m_time = 1700000000 + i;
        item.m_fAlarmValue = 10.5f;
        strcpy(item.m_szText, "最新突破");
        Append(b, &item, sizeof(item));
        file.entryEnds.push_back(b.size());
    }
    // An alarm is two bytes of goods id, one byte of kind and the raw condition, so the condition
    // starts three bytes into the entry. No number of alarms is stored; they run to the end of the
    // file.
    auto entry = [&](WORD wGoodsId, BYTE byKind, const void* pCondition, size_t nSize)
    {
        Append(b, &wGoodsId, 2);
        b.push_back(byKind);
        Append(b, pCondition, nSize);
        file.entryEnds.push_back(b.size());
    };
    // In the file the thresholds are already scaled: 1000 stands for 10.00 and 1200 for 12.00.
    QuoteAlarmCondition quote = Quote("q", 6, {1000.0f, 0, 0, 1200.0f});
    quote.m_nFired = 1;
    entry(3, 0, &quote, sizeof(quote));
    std::unique_ptr<FormulaAlarmCondition> pSelect = Formula("s", 1, "C>0", 1);
    // Values other than the usual ones, so that a save which resets the bar count or the state
    // shows up as a difference.
    pSelect->m_byFirst = 0;
    pSelect->m_wBars = 7;
    pSelect->m_byState[0] = 0x42;
    entry(3, 1, pSelect.get(), sizeof(*pSelect));
    std::unique_ptr<FormulaAlarmCondition> pStrategy = Formula("b", 2, "CROSS(C,MA(C,5))", 5);
    pStrategy->m_byFirst = 0;
    entry(4, 2, pStrategy.get(), sizeof(*pStrategy));
    TrendAlarmCondition trend = Trend("t", 10, 12, 4, 1, 1440, 9);
    trend.m_byFirst = 0;
    entry(4, 3, &trend, sizeof(trend));
    return file;
}

TEST_F(AlarmManagerTest, HandBuiltFileLoadsAndSavesBackByteForByte)
{
    const HandFile hand = MakeHandFile();
    ASSERT_TRUE(WriteAlarmFile(hand.bytes));
    CAlarmManager manager(NULL);
    manager.Load(NULL);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(1, manager.m_byPaused);
    EXPECT_EQ(1, manager.m_bySound);
    EXPECT_EQ(0, manager.m_byPopup);
    EXPECT_EQ(2, manager.GetHistory().GetSize());
    EXPECT_EQ(2, manager.GetAlarmMap().GetCount());
    // One registration per goods, one history reference per formula or trend alarm.
    ASSERT_EQ(2u, Registrations().size());
    // The quote alarm of goods 3 takes no history reference; the select, strategy and trend alarms
    // take one each for their own period.
    EXPECT_EQ(1, References(3, 1));
    EXPECT_EQ(1, References(4, 5));
    EXPECT_EQ(1, References(4, 1440));
    const FormulaAlarmCondition* pSelect =
        static_cast<const FormulaAlarmCondition*>(manager.GetAlarmCondition(3, ALARM_KIND_SELECT, "s"));
    ASSERT_NE(nullptr, pSelect);
    EXPECT_EQ(1, pSelect->m_byFirst);
    ASSERT_TRUE(manager.Save());
    std::vector<BYTE> saved = ReadAlarmFile();
    ASSERT_EQ(hand.bytes.size(), saved.size());
    // The first flags are set by the load.
    std::vector<BYTE> expected = hand.bytes;
    // entryEnds[3] is where the select entry starts; three more bytes skip its goods id and kind.
    // The other two offsets are found in the same way.
    const size_t nSelect = hand.entryEnds[3] + 3;
    const size_t nStrategy = hand.entryEnds[4] + 3;
    const size_t nTrend = hand.entryEnds[5] + 3;
    expected[nSelect + offsetof(FormulaAlarmCondition, m_byFirst)] = 1;
    expected[nStrategy + offsetof(FormulaAlarmCondition, m_byFirst)] = 1;
    expected[nTrend + offsetof(TrendAlarmCondition, m_byFirst)] = 1;
    // The map may order the goods its own way: compare per goods block.
    if (saved != expected)
    {
        std::vector<BYTE> swapped(expected.begin(), expected.begin() + ptrdiff_t(hand.entryEnds[3]));
        swapped.insert(swapped.end(), expected.begin() + ptrdiff_t(hand.entryEnds[5]), expected.end());
        swapped.insert(swapped.end(), expected.begin() + ptrdiff_t(hand.entryEnds[3]),
                       expected.begin() + ptrdiff_t(hand.entryEnds[5]));
        EXPECT_EQ(swapped, saved);
    }
    manager.Shutdown(NULL);
    EXPECT_EQ(0, References(3, 1));
    EXPECT_EQ(0, CHistoryRequestWnd::GetCount());
}

TEST_F(AlarmManagerTest, EveryCutKeepsTheCompleteEntries)
{
    const HandFile hand = MakeHandFile();
    // The first 400 bytes are cut one by one, which covers the header and its edges; after that
    // steps of 97 keep the run short.
    for (size_t nCut = 0; nCut < hand.bytes.size(); nCut += (nCut < 400 ? 1 : 97))
    {
        SCOPED_TRACE(nCut);
        // The reader gets exactly the cut bytes, ending at a guard page.
        CGuardedBuffer guarded(nCut);
        const BYTE* pImage = guarded.Place(hand.bytes.data(), nCut);
        CAlarmManager manager(NULL);
        const BOOL bWhole = manager.LoadImage(pImage, nCut, NULL);
        size_t nWhole = 0;
        // Counts the parts after the header that end at or before the cut. The first two are
        // history items, the rest alarms: a cut inside the strategy entry gives 4 whole parts, so
        // two items and two alarms.
        while (nWhole + 1 < hand.entryEnds.size() && hand.entryEnds[nWhole + 1] <= nCut)
            nWhole++;
        const size_t nHistory = nCut < 5 ? 0 : (nWhole < 2 ? nWhole : 2);
        EXPECT_EQ(INT_PTR(nHistory), manager.GetHistory().GetSize());
        int nAlarms = 0;
        POSITION pos = manager.GetAlarmMap().GetStartPosition();
        while (pos != NULL)
        {
            WORD w = 0;
            void* p = nullptr;
            manager.GetAlarmMap().GetNextAssoc(pos, w, p);
            nAlarms += int(static_cast<CPtrArray*>(p)->GetSize());
        }
        EXPECT_EQ(int(nWhole > 2 ? nWhole - 2 : 0), nAlarms);
        // Damaged unless cut right after a whole entry.
        const bool bWholeFile =
            std::find(hand.entryEnds.begin() + 2, hand.entryEnds.end(), nCut) != hand.entryEnds.end();
        EXPECT_EQ(bWholeFile, bWhole != FALSE);
    }
    // Through the file: an empty file is no damage, a cut one is reported.
    for (size_t nCut : {size_t(0), size_t(3), hand.entryEnds[4], hand.entryEnds[4] + 10})
    {
        SCOPED_TRACE(nCut);
        ASSERT_TRUE(WriteAlarmFile(std::vector<BYTE>(hand.bytes.begin(), hand.bytes.begin() + ptrdiff_t(nCut))));
        // The recorder keeps its messages across the loop, so they are cleared before each load.
        m_recorder.m_boxes.clear();
        CAlarmManager manager(NULL);
        manager.Load(NULL);
        const bool bReported = nCut == 3 || nCut == hand.entryEnds[4] + 10;
        EXPECT_EQ(bReported ? 1u : 0u, Boxes().size());
    }
}

TEST_F(AlarmManagerTest, KindAboveThreeStopsTheReadAndHugeHistoryCountIsHandled)
{
    HandFile hand = MakeHandFile();
    // Keeps the two alarms of goods 3 whole and then adds an entry for goods 9 with kind 7.
    // Reading ends there, so the map holds goods 3 alone.
    std::vector<BYTE> bytes(hand.bytes.begin(), hand.bytes.begin() + ptrdiff_t(hand.entryEnds[4]));
    bytes.push_back(9);
    bytes.push_back(0);
    bytes.push_back(7);
    bytes.insert(bytes.end(), 60, 0);
    ASSERT_TRUE(WriteAlarmFile(bytes));
    {
        CAlarmManager manager(NULL);
        manager.Load(NULL);
        EXPECT_EQ(1, manager.GetAlarmMap().GetCount());
        EXPECT_EQ(nullptr, manager.FindAlarm(9, 7, NULL, NULL));
        manager.Shutdown(NULL);
    }
    // A count of 65,535: the file's bytes are read as items as far as they go
    // (the newest 200 of them), no alarm is left, the damage is reported.
    bytes = hand.bytes;
    // These are the two count bytes of the header.
    bytes[3] = 0xFF;
    bytes[4] = 0xFF;
    ASSERT_TRUE(WriteAlarmFile(bytes));
    m_recorder.m_boxes.clear();
    CAlarmManager manager(NULL);
    manager.Load(NULL);
    // The size after the header divided by the item size is the number of whole items that the
    // bytes can give, whatever the count claims.
    const size_t nItems = (bytes.size() - 5) / sizeof(AlarmHistoryItem);
    EXPECT_EQ(INT_PTR(nItems < 200 ? nItems : 200), manager.GetHistory().GetSize());
    EXPECT_EQ(0, manager.GetAlarmMap().GetCount());
    EXPECT_EQ(1u, Boxes().size());
    manager.Shutdown(NULL);
    // 201 whole items keep the newest 200.
    std::vector<BYTE> many = {0, 0, 0, 201, 0};
    for (int i = 0; i < 201; i++)
    {
        AlarmHistoryItem item = {};
        item.m_time = i;
        Append(many, &item, sizeof(item));
    }
    ASSERT_TRUE(WriteAlarmFile(many));
    CAlarmManager full(NULL);
    full.Load(NULL);
    ASSERT_EQ(200, full.GetHistory().GetSize());
    EXPECT_EQ(1, static_cast<AlarmHistoryItem*>(full.GetHistory()[0])->m_time);
    full.Shutdown(NULL);
}

TEST_F(AlarmManagerTest, DamagedFileIsKeptAsBakAndSecretsStayOffDisk)
{
    HandFile hand = MakeHandFile();
    // Three bytes less leave only the last entry, the trend alarm, incomplete.
    std::vector<BYTE> cut(hand.bytes.begin(), hand.bytes.end() - 3);
    ASSERT_TRUE(WriteAlarmFile(cut));
    CAlarmManager manager(NULL);
    manager.Load(NULL);
    CString strMessage;
    strMessage.Format(IDS_FORMULA_READ_ERROR, "Alarm.dat");
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ(std::string(strMessage), Boxes()[0]);
    std::unique_ptr<FormulaAlarmCondition> pSecret = Formula("secret", 1, "C>0", 1);
    strcpy(pSecret->m_Formula.m_szPassword, "pw123");
    strcpy(pSecret->m_Formula.m_szNote, "private note");
    m_pPrices->Item(12);
    ASSERT_EQ(1, manager.AddAlarm(12, ALARM_KIND_SELECT, pSecret.get(), NULL));
    ASSERT_TRUE(manager.Save());
    // After the save the damaged bytes must still exist unchanged beside the new file.
    EXPECT_EQ(cut, testsupport::ReadWholeFileBytes(AfxGbkToWide((AlarmFile() + ".bak").c_str())));
    const std::vector<BYTE> saved = ReadAlarmFile();
    // Built from the full byte range, so the search goes on past the zero bytes of the records.
    const std::string strSaved(saved.begin(), saved.end());
    EXPECT_EQ(std::string::npos, strSaved.find("pw123"));
    EXPECT_EQ(std::string::npos, strSaved.find("private note"));
    // The alarm's name must be there; otherwise the two checks above would also pass for an alarm
    // that was never written.
    EXPECT_NE(std::string::npos, strSaved.find("secret"));
    manager.Shutdown(NULL);
}

TEST_F(AlarmManagerTest, FailedSaveKeepsTheFile)
{
    const HandFile hand = MakeHandFile();
    ASSERT_TRUE(WriteAlarmFile(hand.bytes));
    CAlarmManager manager(NULL);
    manager.Load(NULL);
    // Memory now differs from the file, so a save that touched the file in spite of its failure
    // would be noticed.
    manager.RemoveHistory(NULL);
    // The work file's place is taken by a folder: the save cannot be made.
    const CString strWork = Gf_WorkFilePath(AlarmFile().c_str());
    ASSERT_TRUE(::CreateDirectoryW(AfxGbkToWide(strWork).c_str(), NULL));
    EXPECT_FALSE(manager.Save());
    ::RemoveDirectoryW(AfxGbkToWide(strWork).c_str());
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(hand.bytes, ReadAlarmFile());
    manager.Shutdown(NULL);
}

TEST_F(AlarmManagerTest, LoadSurvivesMutatedFiles)
{
    const HandFile hand = MakeHandFile();
    // A fixed seed gives the same 60 files on each run, so a failing round can be repeated.
    unsigned seed = 12345;
    for (int round = 0; round < 60; round++)
    {
        std::vector<BYTE> bytes = hand.bytes;
        for (int i = 0; i < 8; i++)
        {
            seed = seed * 1103515245u + 12345u;
            // Higher bits of the generator pick the position and the new value. Positions may
            // repeat, so up to eight bytes change.
            bytes[(seed >> 8) % bytes.size()] = BYTE(seed >> 16);
        }
        seed = seed * 1103515245u + 12345u;
        // The modulus is the size plus one, so the new length can be anything from empty to the
        // full file.
        bytes.resize((seed >> 8) % (bytes.size() + 1));
        // The reader reads only what the file holds: its bytes end at a guard page.
        CGuardedBuffer guarded(bytes.size());
        ASSERT_TRUE(guarded.IsValid());
        const BYTE* pImage = guarded.Place(bytes.data(), bytes.size());
        // A null image is accepted only for an empty file.
        ASSERT_TRUE(pImage != nullptr || bytes.empty());
        CAlarmManager manager(NULL);
        manager.LoadImage(pImage, bytes.size(), NULL);
        EXPECT_LE(manager.GetHistory().GetSize(), ALARM_MAX_HISTORY);
        EXPECT_LE(manager.GetAlarmMap().GetCount(), 10 + 10);
        manager.Shutdown(NULL);
    }
}

// ---- Hooks ----

TEST_F(AlarmManagerTest, HooksMakeCheckAndSaveTheManager)
{
    const HandFile hand = MakeHandFile();
    ASSERT_TRUE(WriteAlarmFile(hand.bytes));
    Gf_InstallToolsServices();
    ASSERT_NE(nullptr, g_NeighbourServices.pfnCreateAlarmManager);
    g_NeighbourServices.pfnCreateAlarmManager(NULL);
    ASSERT_NE(nullptr, GpAlarmManager);
    EXPECT_EQ(2, GpAlarmManager->GetAlarmMap().GetCount());
    CWordArray arGoods;
    EXPECT_TRUE(g_NeighbourServices.pfnGetAlarmGoods(arGoods));
    ASSERT_EQ(2, arGoods.GetSize());
    EXPECT_EQ(3, arGoods[0]);
    EXPECT_EQ(4, arGoods[1]);
    // The hand file was saved with paused set to 1, and a paused manager would ignore the trade
    // below.
    GpAlarmManager->m_byPaused = 0;
    m_pPrices->Item(3);
    // A fall from 1300 to 950 passes both 1200 and 1000, yet adds one entry to the two from the
    // file. The fired mark that was loaded with the alarm does not prevent it.
    g_NeighbourServices.pfnCheckAlarms(&Trade(3, 1300, 950, 6));
    EXPECT_EQ(3, GpAlarmManager->GetHistory().GetSize());
    // Clearing the history makes the save visible: the count byte becomes 0 and the file is
    // shorter by exactly the two items that it held before.
    GpAlarmManager->RemoveHistory(NULL);
    // The exit after the frame is gone: saved, deleted, nothing released.
    const size_t nCalls = Registrations().size();
    // NULL stands for the missing frame. The number of registration calls stays the same, which
    // shows that nothing was released.
    g_NeighbourServices.pfnShutdownAlarmManager(NULL);
    EXPECT_EQ(nullptr, GpAlarmManager);
    EXPECT_EQ(nCalls, Registrations().size());
    const std::vector<BYTE> saved = ReadAlarmFile();
    ASSERT_GE(saved.size(), 5u);
    EXPECT_EQ(0, saved[3]);
    EXPECT_EQ(hand.bytes.size() - 2 * sizeof(AlarmHistoryItem), saved.size());
    g_NeighbourServices.pfnCheckAlarms(&Trade(3, 1300, 950, 6)); // no manager: nothing
}
} // namespace
