// The formula store's tables: lookups, rights, output lines, edits, the
// goods context, calculations by name from two threads, and the load's order.
#include "FormulaStoreSupport.h"

#include "../analysis/FormulaReference.h"
#include "../analysis/GeneratedFormulas.h"
#include "../model/FakeLivePrices.h"
#include "ExchangeManager.h"
#include "GoodsManager.h"
#include "ModelMessage.h"
#include "ToolsIds.h"

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

using namespace formulatest;

namespace
{
// This is 2 to the power 31, which a float holds exactly, so tests may compare it with EXPECT_EQ.
const float NO_VALUE = 2147483648.0f;

// Reads wCount records without any check, so the caller must pass a table that has at least that
// many, with names that end in a zero.
std::vector<std::string> Names(const CBaseIndexSet* pTable, WORD wCount)
{
    std::vector<std::string> names;
    for (WORD i = 0; i < wCount; i++)
        names.push_back(pTable[i].m_szName);
    return names;
}

// A copy of one output line that vectors can compare, independent of the store's own array.
struct Line
{
    std::string strName;
    int nType;
    bool operator==(const Line& other) const { return strName == other.strName && nType == other.nType; }
};

std::vector<Line> LinesOf(CSelfFormulaMgr& store, const CBaseIndexSet& record, WORD* pwLargest = nullptr)
{
    // Starts at a count no formula here has, so a store that returned lines without setting the
    // count would be noticed.
    WORD wCount = 99;
    const FormulaLineInfo* pLines = store.GetFormulaLines(&record, &wCount, pwLargest);
    std::vector<Line> lines;
    for (WORD i = 0; pLines != nullptr && i < wCount; i++)
        lines.push_back(Line{pLines[i].m_szName, pLines[i].m_byLineType});
    return lines;
}

// Only reinterprets the memory: Bar must have the layout of CPeriodRecord, and the vector must
// outlive the pointer.
const CPeriodRecord* Records(const std::vector<formularef::Bar>& bars)
{
    return reinterpret_cast<const CPeriodRecord*>(bars.data());
}
}

// The table mixes case changes, the right name under the wrong kind, and names one letter shorter
// or longer than a stored one, so a match by prefix would fail.
TEST_F(FormulaStoreTest, LookupsIgnoreCaseAndKeepKindsApart)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet records[] = {MakeFormula("Macd", 0, "A: C"), MakeFormula("SEL", 1, "C > O"),
                                     MakeFormula("均线", 0, "B: C")};
    for (const CBaseIndexSet& record : records)
        ASSERT_EQ(1, store.AddFormula(&record));
    struct Case
    {
        const char* pszName;
        int nKind;
        const char* pszFound; // nullptr: not found
    } cases[] = {{"MACD", 0, "Macd"},   {"macd", 0, "Macd"},  {"sel", 1, "SEL"},
                 {"SEL", 0, nullptr},   {"Macd", 1, nullptr}, {"MAC", 0, nullptr},
                 {"MACDX", 0, nullptr}, {"均线", 0, "均线"},  {"", 0, nullptr}};
    for (const Case& c : cases)
    {
        const CBaseIndexSet* pFound = store.FindFormula(c.pszName, BYTE(c.nKind));
        if (c.pszFound == nullptr)
            EXPECT_EQ(nullptr, pFound) << c.pszName;
        else
        {
            ASSERT_NE(nullptr, pFound) << c.pszName;
            EXPECT_STREQ(c.pszFound, pFound->m_szName);
        }
    }
    EXPECT_EQ(nullptr, store.FindFormula(NULL, 0));
    // Kinds run from 0 to 3, so 4 must be turned down before it is used as a table index.
    EXPECT_EQ(nullptr, store.FindFormula("MACD", 4));
    EXPECT_TRUE(Boxes().empty());
}

// Without the right, the count covers only the run of system formulas at the head of the table. In
// S1, S2, U1, S3 that is 2: S3 is a system formula too, but it stands behind U1. A list left with
// nothing comes back as a null pointer.
TEST_F(FormulaStoreTest, FormulaListsFollowTheRight)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet records[] = {MakeFormula("S1", 0, "A: C", true), MakeFormula("S2", 0, "A: C", true),
                                     MakeFormula("U1", 0, "A: C"), MakeFormula("S3", 0, "A: C", true),
                                     MakeFormula("BS", 2, "BUY: C > O")};
    for (const CBaseIndexSet& record : records)
        ASSERT_EQ(1, store.AddFormula(&record));
    const std::string strRefusal = StringOf(110);
    struct Case
    {
        bool bRight;
        int nKind;
        int nCount;
        bool bNull;
    } cases[] = {{true, 0, 4, false},  {true, 2, 1, false}, {true, 1, 0, true},
                 {false, 0, 2, false}, {false, 2, 0, true}, {false, 1, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bRight) + " " + std::to_string(c.nKind));
        SetRight(c.bRight);
        // Boxes add up over the whole test, so they are cleared to count those of one case.
        m_recorder.m_boxes.clear();
        // Starts at 99 so that an expected 0 must have been written by the store.
        WORD wCount = 99;
        const CBaseIndexSet* pTable = store.GetFormulas(BYTE(c.nKind), &wCount);
        EXPECT_EQ(c.nCount, wCount);
        EXPECT_EQ(c.bNull, pTable == nullptr);
        // The login library's refusal, each time the right is missing.
        EXPECT_EQ(c.bRight ? 0u : 1u, m_recorder.m_boxes.size());
    }
    // The model's service lists the same names.
    SetRight(false);
    CStringArray names;
    CFormulaStoreService& service = store;
    service.GetFormulas(0, names);
    ASSERT_EQ(2, names.GetSize());
    EXPECT_EQ(std::string("S2"), std::string(names[1]));
    // Without a login library everything is listed.
    GpPortvale = nullptr;
    WORD wCount = 0;
    store.GetFormulas(0, &wCount);
    EXPECT_EQ(4, wCount);
}

// The texts fix these rules: a name set with "=" gives no line, while ":" does; STICK gives type 1
// and CIRCLE type 6 in either case and with blanks inside the brackets, and an unknown word such
// as DOTS gives 0; only the first six lines count; a name is cut to ten letters; a note after a
// quote ends with its text line.
TEST_F(FormulaStoreTest, OutputLinesOfTexts)
{
    CSelfFormulaMgr store;
    struct Case
    {
        const char* pszText;
        std::vector<Line> lines;
    } cases[] = {
        {"A: C; B: O [STICK]; X = C", {{"A", 0}, {"B", 1}}},
        {"A: C; B: O [STICK]; X: C", {{"A", 0}, {"B", 1}, {"X", 0}}},
        {"A: C; B: O [stick]; X: C", {{"A", 0}, {"B", 1}, {"X", 0}}},
        {"A: C; B: O [DOTS]; X: C", {{"A", 0}, {"B", 0}, {"X", 0}}},
        {"A : C [ circle ]", {{"A", 6}}},
        {"L1:C;L2:C;L3:C;L4:C;L5:C;L6:C;L7:C;L8:C", {{"L1", 0}, {"L2", 0}, {"L3", 0}, {"L4", 0}, {"L5", 0}, {"L6", 0}}},
        {"ABCDEFGHIJKL: C", {{"ABCDEFGHIJ", 0}}},
        {"'note\r\nDIF: C;\r\n\tDEA: O", {{"DIF", 0}, {"DEA", 0}}},
        {"X = C", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, LinesOf(store, MakeFormula("T", 0, c.pszText))) << c.pszText;

    // The largest parameter.
    struct Largest
    {
        std::vector<int> values;
        WORD wLargest;
    } largest[] = {{{5, -3, 0, 12}, 12}, {{-1, -2, -3, -4}, 0}, {{0, 0, 0, 0}, 0}};
    // The result never falls below zero: four negative parameters give 0, not -1. The preset 777
    // shows that this 0 was really written.
    for (const Largest& l : largest)
    {
        WORD wLargest = 777;
        LinesOf(store, MakeFormula("T", 0, "A: C", false, l.values), &wLargest);
        EXPECT_EQ(l.wLargest, wLargest);
    }
    // A missing formula: NULL, no lines, the largest parameter left alone.
    WORD wCount = 5, wLargest = 777;
    EXPECT_EQ(nullptr, store.GetFormulaLines("NONE", &wCount, &wLargest));
    EXPECT_EQ(0, wCount);
    EXPECT_EQ(777, wLargest);
}

TEST_F(FormulaStoreTest, EditsKeepTheIndicatorNamesAndReachTheFile)
{
    CSelfFormulaMgr store;
    for (const char* pszName : {"MA", "MAX", "XMA", "B"})
    {
        const CBaseIndexSet record = MakeFormula(pszName, 0, "A: C");
        ASSERT_EQ(1, store.AddFormula(&record));
    }
    // Every name has a space on both sides, which is what keeps MA apart from MAX and XMA when an
    // entry is looked for.
    EXPECT_EQ(" MA MAX XMA B ", std::string(g_strIndicatorNames));
    // A name that is also the head and the tail of others.
    store.DeleteFormula(store.FindFormula("MA", 0));
    EXPECT_EQ(" MAX XMA B ", std::string(g_strIndicatorNames));
    // A null count pointer is allowed; the caller then has to know the number of records itself.
    EXPECT_EQ((std::vector<std::string>{"MAX", "XMA", "B"}), Names(store.GetFormulas(0, nullptr), 3));
    // By name: the same, the names stay right.
    EXPECT_EQ(1, store.DeleteFormula("max", 0));
    // The second delete finds nothing and returns 0, and the list of names must not change for it.
    EXPECT_EQ(0, store.DeleteFormula("max", 0));
    EXPECT_EQ(" XMA B ", std::string(g_strIndicatorNames));
    // Each change is on disk.
    const std::vector<CBaseIndexSet> expected = {MakeFormula("XMA", 0, "A: C"), MakeFormula("B", 0, "A: C")};
    // No save is asked for: the edits themselves write the file. Comparing the whole image also
    // checks the counts in the header.
    EXPECT_EQ(MakeImage(expected, {}), SavedImage());
    // A pointer that is not a stored record changes nothing.
    CBaseIndexSet outside = MakeFormula("XMA", 0, "A: C");
    store.DeleteFormula(&outside);
    EXPECT_EQ(2, store.GetFormulaCount(0));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FormulaStoreTest, DeletingTheFirstOfThreeKeepsTheOthersInOrder)
{
    CSelfFormulaMgr store;
    for (const char* pszName : {"ONE", "TWO", "THREE"})
    {
        const CBaseIndexSet record = MakeFormula(pszName, 0, "A: C");
        ASSERT_EQ(1, store.AddFormula(&record));
    }
    WORD wCount = 0;
    // The pointer handed in lies inside the table that the delete is about to shift. TWO and THREE
    // each move down one place, so a pointer kept from before would now show another formula.
    store.DeleteFormula(store.GetFormulas(0, &wCount));
    EXPECT_EQ((std::vector<std::string>{"TWO", "THREE"}), Names(store.GetFormulas(0, &wCount), 2));
    // Reads the count set by the second GetFormulas call; the first one had set it before the
    // delete.
    EXPECT_EQ(2, wCount);
    EXPECT_EQ(" TWO THREE ", std::string(g_strIndicatorNames));
}

TEST_F(FormulaStoreTest, AddRefusesACaseOnlyDuplicateAndGrowsByFive)
{
    CSelfFormulaMgr store;
    for (int i = 0; i < 5; i++)
    {
        const CBaseIndexSet record = MakeFormula(("F" + std::to_string(i)).c_str(), 1, "C > O");
        ASSERT_EQ(1, store.AddFormula(&record));
    }
    // Five adds fill the first block exactly. The refused duplicate must not make it grow; only
    // the sixth formula of this kind takes it to 10.
    EXPECT_EQ(5, store.GetFormulaCapacity(1));
    const CBaseIndexSet duplicate = MakeFormula("f3", 1, "C < O");
    EXPECT_EQ(0, store.AddFormula(&duplicate));
    EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_DUPLICATE)}, Boxes());
    EXPECT_EQ(5, store.GetFormulaCount(1));
    // The same name in another kind is another formula.
    CBaseIndexSet otherKind = duplicate;
    // Lookups for duplicates stay within one kind, so f3 can be added as kind 3 although kind 1
    // has F3.
    otherKind.m_byKind = 3;
    EXPECT_EQ(1, store.AddFormula(&otherKind));
    const CBaseIndexSet sixth = MakeFormula("F5", 1, "C > O");
    ASSERT_EQ(1, store.AddFormula(&sixth));
    EXPECT_EQ(6, store.GetFormulaCount(1));
    EXPECT_EQ(10, store.GetFormulaCapacity(1));
    EXPECT_STREQ("F5", store.GetFormulas(1, nullptr)[5].m_szName);
}

// Adds formulas to a store with a small heap until one is refused, then checks that the refusal
// left everything as it was.
TEST_F(FormulaStoreTest, AFullHeapRefusesTheAddAndKeepsTheTable)
{
    CSelfFormulaMgr::SetHeapMaximum(64 * 1024);
    // The limit is a static setting that the store takes up when it is constructed. It can
    // therefore be lifted again on the next line, and this store still runs out of memory.
    std::unique_ptr<CSelfFormulaMgr> pStore(new CSelfFormulaMgr);
    CSelfFormulaMgr::SetHeapMaximum(0);
    int nAdded = 0;
    for (; nAdded < 200; nAdded++)
    {
        const CBaseIndexSet record = MakeFormula(("F" + std::to_string(nAdded)).c_str(), 0, "A: C");
        // Count, capacity and table address are noted before each add, since it isn't known in
        // advance which one will fail.
        const WORD wCount = pStore->GetFormulaCount(0), wCapacity = pStore->GetFormulaCapacity(0);
        const CBaseIndexSet* pTable = pStore->GetFormulas(0, nullptr);
        if (pStore->AddFormula(&record) == 0)
        {
            EXPECT_EQ(wCount, pStore->GetFormulaCount(0));
            EXPECT_EQ(wCapacity, pStore->GetFormulaCapacity(0));
            // The same address means that the old block is still in use after the failed attempt
            // to grow.
            EXPECT_EQ(pTable, pStore->GetFormulas(0, nullptr));
            break;
        }
    }
    // Leaving the loop by break skips the increment, so nAdded is the number of successful adds.
    // It must lie between 1 and 199: at 200 the heap never filled, and at 0 no table was there to
    // keep.
    ASSERT_LT(nAdded, 200);
    ASSERT_GT(nAdded, 0);
    EXPECT_EQ(std::vector<std::string>{"内存不足!"}, Boxes());
    EXPECT_STREQ(("F" + std::to_string(nAdded - 1)).c_str(), pStore->GetFormulas(0, nullptr)[nAdded - 1].m_szName);
    EXPECT_EQ(nullptr, pStore->FindFormula(("F" + std::to_string(nAdded)).c_str(), 0));
}

// Covers both forms of the replace: by the record's own name, and by an original name that lets
// the record bring a new one.
TEST_F(FormulaStoreTest, ReplaceFlashesTheIndicatorsAndRenames)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet base = MakeFormula("BASE", 0, "LN: C");
    // USER reads the line LN of BASE by name, so its result shows which text of BASE the
    // calculation library has.
    const CBaseIndexSet user = MakeFormula("USER", 0, "U: BASE.LN");
    const CBaseIndexSet other = MakeFormula("OTHER", 0, "O: C");
    for (const CBaseIndexSet* p : {&base, &user, &other})
        ASSERT_EQ(1, store.AddFormula(p));
    const std::vector<formularef::Bar> bars = formularef::MakeBars(10);
    auto lastOfUser = [&]()
    {
        // One output line takes two floats per bar here, the line's value first. For ten bars the
        // last value is at index 18. The fill of -1 shows up if nothing is written.
        std::vector<float> values(bars.size() * 2, -1.0f);
        WORD wReach = 0;
        EXPECT_EQ(1, store.GetIndexValue("USER", Records(bars), values.data(), int(bars.size()), 1440, 100.0f, wReach,
                                         0, nullptr, 1, nullptr));
        return values[(bars.size() - 1) * 2];
    };
    // The price unit of 100 passed to the calculation divides the prices, so the expected value is
    // the close over 100.
    EXPECT_FLOAT_EQ(bars.back().close / 100.0f, lastOfUser());
    // The library sees the replaced text at once.
    const CBaseIndexSet replaced = MakeFormula("base", 0, "LN: O");
    ASSERT_EQ(1, store.ReplaceFormula(&replaced));
    EXPECT_FLOAT_EQ(bars.back().open / 100.0f, lastOfUser());
    const CBaseIndexSet missing = MakeFormula("NONE", 0, "LN: O");
    // Replacing never adds: an unknown name returns 0.
    EXPECT_EQ(0, store.ReplaceFormula(&missing));

    // A rename by the original name keeps the place and renames the entry.
    const CBaseIndexSet renamed = MakeFormula("NEWNAME", 0, "O: H");
    ASSERT_EQ(1, store.ReplaceFormula("other", &renamed));
    EXPECT_EQ(" base USER NEWNAME ", std::string(g_strIndicatorNames));
    EXPECT_EQ((std::vector<std::string>{"base", "USER", "NEWNAME"}), Names(store.GetFormulas(0, nullptr), 3));
    EXPECT_EQ(nullptr, store.FindFormula("OTHER", 0));
    // A new name another formula has is refused.
    const CBaseIndexSet clash = MakeFormula("User", 0, "O: H");
    // Matches USER when case is ignored, so taking this name would leave two formulas that no
    // lookup could tell apart.
    EXPECT_EQ(0, store.ReplaceFormula("NEWNAME", &clash));
    EXPECT_EQ(std::vector<std::string>{StringOf(IDS_FORMULA_DUPLICATE)}, Boxes());
    EXPECT_EQ(0, store.ReplaceFormula("GONE", &clash));
    // A change of case only is the same formula.
    const CBaseIndexSet recased = MakeFormula("NewName", 0, "O: L");
    // The duplicate check has to pass over the formula being replaced, or it would refuse a mere
    // change of case.
    EXPECT_EQ(1, store.ReplaceFormula("NEWNAME", &recased));
    EXPECT_EQ(" base USER NewName ", std::string(g_strIndicatorNames));
    // On disk.
    const std::vector<CBaseIndexSet> expected = {replaced, user, recased};
    EXPECT_EQ(MakeImage(expected, {}), SavedImage());
}

// System flags are looked up by name and kind, trading conditions by name alone; neither minds
// case.
TEST_F(FormulaStoreTest, TradeConditionsAndSystemFlags)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet system = MakeFormula("SYS", 2, "BUY: C > O", true);
    ASSERT_EQ(1, store.AddFormula(&system));
    EXPECT_TRUE(store.IsSystemFormula("sys", 2));
    EXPECT_FALSE(store.IsSystemFormula("sys", 0));
    const TradeCondition first = MakeCondition("Sys", 1, 10), second = MakeCondition("SYS", 2, 20);
    store.SetTradeCondition(&first);
    // Sys and SYS are the same name, so the second condition overwrites the first: the count stays
    // 1 and the stop-loss becomes 20.
    store.SetTradeCondition(&second);
    ASSERT_EQ(1, store.GetTradeConditionCount());
    EXPECT_EQ(20, store.FindTradeCondition("sys")->m_wStopLoss);
    EXPECT_EQ(nullptr, store.FindTradeCondition("SY"));
}

TEST_F(FormulaStoreTest, NamesThatFillTheirWholeField)
{
    // Eleven bytes and no terminating zero: the name is all of the field,
    // wherever a record's own field is looked up.
    const char kFull[] = "ABCDEFGHIJK";
    static_assert(sizeof(kFull) - 1 == FORMULA_NAME_SIZE, "the name fills the field");
    CSelfFormulaMgr store;
    // Made with an empty name first, because the maker would cut these eleven letters to ten;
    // memcpy then fills the field to its last byte.
    TradeCondition first = MakeCondition("", 1, 10), second = MakeCondition("", 2, 20);
    memcpy(first.m_szName, kFull, FORMULA_NAME_SIZE);
    memcpy(second.m_szName, "abcdefghijk", FORMULA_NAME_SIZE);
    store.SetTradeCondition(&first);
    store.SetTradeCondition(&second);
    ASSERT_EQ(1, store.GetTradeConditionCount());
    ASSERT_NE(nullptr, store.FindTradeCondition("abcdefghijk"));
    EXPECT_EQ(20, store.FindTradeCondition("abcdefghijk")->m_wStopLoss);
    // The first ten letters alone must not match, which shows that the eleventh is compared too.
    EXPECT_EQ(nullptr, store.FindTradeCondition("ABCDEFGHIJ"));

    // A formula of kinds 0 and 2 (the byte after the name is the kind).
    std::vector<std::string> boxes;
    // With kind 0 the byte behind the name happens to be zero and would end a string that runs
    // past the field. Kind 2 has no such luck: an overlong read would take in a twelfth character.
    for (int nKind : {0, 2})
    {
        CBaseIndexSet formula = MakeFormula("", nKind, "BUY: C > O");
        memcpy(formula.m_szName, kFull, FORMULA_NAME_SIZE);
        ASSERT_EQ(1, store.AddFormula(&formula)) << nKind;
        EXPECT_EQ(0, store.AddFormula(&formula)) << nKind;
        // The recorder isn't cleared between the kinds, so the expected list grows by one refusal
        // each round.
        boxes.push_back(StringOf(IDS_FORMULA_DUPLICATE));
        EXPECT_EQ(boxes, Boxes()) << nKind;
        EXPECT_EQ(1, store.GetFormulaCount(BYTE(nKind))) << nKind;
        ASSERT_NE(nullptr, store.FindFormula("abcdefghijk", BYTE(nKind))) << nKind;
        formula.m_nValue[0] = 7;
        EXPECT_EQ(1, store.ReplaceFormula(&formula)) << nKind;
        // Looks the record up by the full name after the replace, so the 7 must have reached the
        // stored copy.
        EXPECT_EQ(7, store.FindFormula(kFull, BYTE(nKind))->m_nValue[0]) << nKind;
    }
    // The name appears once although two formulas have it: only kind 0, the indicators, goes into
    // this list.
    EXPECT_EQ(std::string(" ") + kFull + " ", std::string(g_strIndicatorNames));
}

TEST_F(FormulaStoreTest, BuySellPointsTakeTheirTradingCondition)
{
    // A stop-loss of 1 per mille closes at once after each buy; without a
    // condition the formula's own bits only.
    CSelfFormulaMgr store;
    const CBaseIndexSet formula = MakeFormula("TP", 2, "BUY: C > REF(C,1)");
    ASSERT_EQ(1, store.AddFormula(&formula));
    const std::vector<formularef::Bar> bars = formularef::MakeBars(80);
    auto signals = [&]()
    {
        // For this kind the result is one byte per bar. It is filled with 0xEE so that a byte the
        // store leaves alone stands out.
        std::vector<BYTE> result(bars.size(), 0xEE);
        WORD wReach = 0;
        EXPECT_EQ(1, store.GetIndexValue("TP", Records(bars), result.data(), int(bars.size()), 1440, 100.0f, wReach, 2,
                                         nullptr, 1, nullptr));
        return result;
    };
    const std::vector<BYTE> plain = signals();
    // Without a condition no bar may have the signal byte 0x04; with the stop-loss set, at least
    // one must.
    EXPECT_EQ(plain.end(), std::find(plain.begin(), plain.end(), BYTE(0x04)));
    // Written in lower case, so the condition must be found for TP without regard to case.
    TradeCondition condition = MakeCondition("tp", TRADE_CONDITION_STOPLOSS, 1);
    store.SetTradeCondition(&condition);
    const std::vector<BYTE> withCondition = signals();
    EXPECT_NE(withCondition.end(), std::find(withCondition.begin(), withCondition.end(), BYTE(0x04)));
    // The record form takes the condition of the record's name too.
    std::vector<BYTE> byRecord(bars.size(), 0xEE);
    WORD wReach = 0;
    // Takes the kind from the record, so no kind is passed. The record is the test's own copy,
    // which leaves the name as the only way to the condition.
    EXPECT_EQ(1, store.GetIndexValue(&formula, Records(bars), byRecord.data(), int(bars.size()), 1440, 100.0f, wReach,
                                     nullptr, 1));
    EXPECT_EQ(withCondition, byRecord);
    // The same through the model's service, and the tick forms.
    CFormulaStoreService& service = store;
    // Both ways must return the same address, so the service hands out the stored record itself.
    EXPECT_EQ(store.FindFormula("TP", 2), service.FindFormula("tp", 2));
    std::vector<BYTE> byTick(bars.size(), 0xEE);
    EXPECT_EQ(1, service.GetIndexTick(&formula, Records(bars), byTick.data(), int(bars.size()), 1440, 100.0f, wReach,
                                      nullptr, 1));
    EXPECT_EQ(withCondition, byTick);
    // Filled again, or the result of the call before would let this check pass.
    std::fill(byTick.begin(), byTick.end(), BYTE(0xEE));
    EXPECT_EQ(1, service.GetIndexTick("TP", Records(bars), byTick.data(), int(bars.size()), 1440, 100.0f, &wReach, 2,
                                      nullptr, 1, nullptr));
    EXPECT_EQ(withCondition, byTick);
    // TP exists only as kind 2, so asking for kind 1 returns 0.
    EXPECT_EQ(0, service.GetIndexTick("TP", Records(bars), byTick.data(), int(bars.size()), 1440, 100.0f, &wReach, 1,
                                      nullptr, 1, nullptr));
}

// Loads a file with user and system indicators mixed while the right is missing. The system ones
// must come to the front, each group keeping its own order, since a list without the right shows
// only the leading system formulas.
TEST_F(FormulaStoreTest, TheLoadPutsSystemIndicatorsFirstWithoutTheRight)
{
    CopyShippedLibrary();
    const std::vector<CBaseIndexSet> stored = {MakeFormula("U1", 0, "A: C"), MakeFormula("S1", 0, "A: C", true),
                                               MakeFormula("S2", 0, "A: C", true), MakeFormula("U2", 0, "A: C"),
                                               MakeFormula("S3", 0, "A: C", true)};
    // The shipped SelfIndex.dat was not copied, so this image is the only source of formulas.
    ASSERT_TRUE(WriteFile("SelfIndex.dat", Scramble(MakeImage(stored, {}))));
    SetRight(false);
    {
        // The inner block ends the store's life before the saved file is read below.
        CSelfFormulaMgr store;
        ASSERT_EQ(1, store.Load());
        // The load asked once.
        EXPECT_EQ(1u, m_recorder.m_boxes.size());
        // Given back only to list all five: without it the count would stop at S3 and one more box
        // would appear. The order was already settled by the load.
        SetRight(true);
        WORD wCount = 0;
        EXPECT_EQ((std::vector<std::string>{"S1", "S2", "S3", "U1", "U2"}), Names(store.GetFormulas(0, &wCount), 5));
        EXPECT_EQ(" S1 S2 S3 U1 U2 ", std::string(g_strIndicatorNames));
    }
    // Saved in that order at the exit.
    const std::vector<CBaseIndexSet> reordered = {stored[1], stored[2], stored[4], stored[0], stored[3]};
    EXPECT_EQ(MakeImage(reordered, {}), SavedImage());
}

// Two goods share an exchange but only one has a live item, which separates what comes from the
// sessions from what comes from the prices.
TEST_F(FormulaStoreTest, TheGoodsContextGivesTheGoodsSessionsAndFigures)
{
    // Goods 7: exchange 3 with the sessions 09:00-10:00 and 13:00-15:00 (180
    // minutes a day), a live item; goods 8: the same exchange, no live item.
    CGoodsManager goods;
    CGoodsMainInfo infos[2];
    for (int i = 0; i < 2; i++)
    {
        infos[i].m_wGoodsId = WORD(7 + i);
        strcpy(infos[i].m_szCode, i == 0 ? "A1" : "B1");
        infos[i].m_byExchange = 3;
    }
    ASSERT_TRUE(goods.SetAllGoods(infos, 2));
    CJXExchangeManager exchanges;
    CExchangeItem exchange;
    exchange.m_byCode = 3;
    exchange.m_wOpen1 = 900;
    exchange.m_wClose1 = 1000;
    exchange.m_wOpen2 = 1300;
    exchange.m_wClose2 = 1500;
    ASSERT_TRUE(exchanges.SetExchanges(&exchange, 1));
    modeltest::FakeLivePrices prices;
    prices.m_items[7].m_PriceItem.m_nAvgMinuteVolume = 10;
    prices.m_items[7].m_PriceItem.m_dwCirculation = 4000;
    CGoodsManager* pOldGoods = GpGoodsManager;
    CJXExchangeManager* pOldExchanges = GpExchangeManager;
    CLivePriceService* pOldPrices = GpLivePriceService;
    GpGoodsManager = &goods;
    GpExchangeManager = &exchanges;
    GpLivePriceService = &prices;

    CSelfFormulaMgr store;
    const CBaseIndexSet formula = MakeFormula("VX", 0, "VU: VOLUNIT; EX: EXCHRT");
    ASSERT_EQ(1, store.AddFormula(&formula));
    std::vector<formularef::Bar> bars = formularef::MakeBars(3);
    bars[2].volume = 1800;
    // Two output lines take three floats per bar, so the last of three bars starts at index 6,
    // with VU at 6 and EX at 7.
    auto last = [&](int nLine)
    {
        std::vector<float> values(bars.size() * 3, -1.0f);
        WORD wReach = 0;
        EXPECT_EQ(1, store.GetIndexValue("VX", Records(bars), values.data(), int(bars.size()), 1440, 100.0f, wReach, 0,
                                         nullptr, 1, nullptr));
        return values[2 * 3 + size_t(nLine)];
    };
    store.SetGoodsContext(7);
    // The day has 60 + 120 = 180 minutes, so the volume unit gives 1800 / (10 * 180) = 1.
    EXPECT_FLOAT_EQ(1800.0f / (10 * 180), last(0));
    // The volume over the circulation: 1800 / 4000 = 0.45.
    EXPECT_FLOAT_EQ(1800.0f / 4000, last(1));
    store.SetGoodsContext(8);
    // Goods 8 must not inherit the figures of goods 7: without a live item both lines have no
    // value.
    EXPECT_EQ(NO_VALUE, last(0));
    EXPECT_EQ(NO_VALUE, last(1));
    // Goods 7 is set again first, so that there are figures which the unknown goods must clear.
    store.SetGoodsContext(7);
    store.SetGoodsContext(999);
    EXPECT_EQ(NO_VALUE, last(0));
    EXPECT_EQ(NO_VALUE, last(1));
    // The unknown goods' day: 930-1130 and 1300-1500, 240 minutes.
    store.SetVolUnit(10);
    // With 240 minutes the result is 1800 / 2400 = 0.75; the 180 minutes of goods 7 would give 1.
    EXPECT_FLOAT_EQ(1800.0f / (10 * 240), last(0));

    GpGoodsManager = pOldGoods;
    GpExchangeManager = pOldExchanges;
    GpLivePriceService = pOldPrices;
}

TEST_F(FormulaStoreTest, AWorkerComputesByNameWhileFormulasComeAndGo)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet ma = MakeFormula("MAW", 0, "M: MA(C,3)");
    ASSERT_EQ(1, store.AddFormula(&ma));
    const std::vector<formularef::Bar> bars = formularef::MakeBars(200);
    // The mean of the last three closes, divided by the price unit: 3 * 100 = 300.
    const float fExpected = (bars[197].close + bars[198].close + bars[199].close) / 300.0f;
    std::atomic<bool> bStop(false);
    std::atomic<int> nBad(0), nRuns(0);
    std::thread worker(
        [&]()
        {
            std::vector<float> values(bars.size() * 2);
            while (!bStop)
            {
                WORD wReach = 0;
                const int nResult = store.GetIndexValue("MAW", Records(bars), values.data(), int(bars.size()), 1440,
                                                        100.0f, wReach, 0, nullptr, 1, nullptr);
                // Any failed call or wrong value is only counted here and judged after the join,
                // which keeps the test's checks on the main thread.
                if (nResult != 1 || std::fabs(values[199 * 2] - fExpected) > 1e-4f)
                    nBad++;
                nRuns++;
            }
        });
    // Adds move the table (it grows by 5), deletes move the records behind.
    for (int nRound = 0; nRound < 10; nRound++)
    {
        for (int i = 0; i < 8; i++)
        {
            const CBaseIndexSet record = MakeFormula(("A" + std::to_string(i)).c_str(), 0, "X: C");
            store.AddFormula(&record);
        }
        for (int i = 0; i < 8; i++)
            store.DeleteFormula(("A" + std::to_string(i)).c_str(), 0);
    }
    // Makes sure that at least 20 results were computed; otherwise zero bad ones could mean that
    // the worker hardly ran.
    while (nRuns < 20)
        std::this_thread::yield();
    bStop = true;
    worker.join();
    EXPECT_EQ(0, nBad.load());
    EXPECT_TRUE(Boxes().empty());
}

// Session times and volume unit belong to the store, not to a thread. Two threads that set
// different units must each hold the lock from their settings to the end of the calculation.
TEST_F(FormulaStoreTest, TwoThreadsHoldingTheLockGetTheirOwnGoods)
{
    CSelfFormulaMgr store;
    const CBaseIndexSet formula = MakeFormula("VU", 0, "VR: VOLUNIT");
    ASSERT_EQ(1, store.AddFormula(&formula));
    std::vector<formularef::Bar> bars = formularef::MakeBars(3);
    bars[2].volume = 2400;
    std::atomic<int> nBad(0);
    auto run = [&](UINT32 nVolUnit)
    {
        std::vector<float> values(bars.size() * 2);
        for (int i = 0; i < 300; i++)
        {
            // Held until the end of each round. GetIndexValue is called while this thread has the
            // lock, so nothing in it may wait for the lock's own holder.
            CSelfFormulaMgr::CStoreLock lock(store);
            // Both opening times come first, then both closing times: 930-1130 and 1300-1500, 240
            // minutes in all.
            store.SetExchangeTime(930, 1300, 1130, 1500);
            store.SetVolUnit(nVolUnit);
            // Gives the other thread a chance to step in at the worst moment, between the settings
            // and the calculation.
            std::this_thread::yield();
            WORD wReach = 0;
            const int nResult = store.GetIndexValue("VU", Records(bars), values.data(), int(bars.size()), 1440, 100.0f,
                                                    wReach, 0, nullptr, 1, nullptr);
            // The expected values are 2400 / 240 = 10 and 2400 / 1200 = 2. Both are exact in a
            // float, so a plain comparison will do.
            if (nResult != 1 || values[2 * 2] != 2400.0f / (240.0f * float(nVolUnit)))
                nBad++;
        }
    };
    std::thread first(run, 1u), second(run, 5u);
    first.join();
    second.join();
    EXPECT_EQ(0, nBad.load());
}

// The store finds a formula's output lines by its own means, and the calculation library compiles
// them. Both must agree on names, types and order for every accepted text.
TEST_F(FormulaStoreTest, TheStoreLinesEqualTheLibraryLinesForGeneratedTexts)
{
    CSelfFormulaMgr store;
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    mutation::Random random(20240617);
    int nAccepted = 0;
    for (int nRound = 0; nRound < 3000; nRound++)
    {
        const std::string strText = generatedformulas::GenerateText(random);
        SCOPED_TRACE(strText);
        const CBaseIndexSet record = MakeFormula("T", 0, strText.c_str());
        WORD wEnd = 0, wLength = 0;
        // Refused texts are skipped, as the two sides need to agree only on formulas the store
        // would take.
        if (store.IsPassExamine(&record, wEnd, wLength) == 0)
            continue;
        nAccepted++;
        std::vector<std::pair<std::string, int>> compiled;
        // A text that passes the store's examination must also compile, so a failure here is an
        // error and not a reason to skip.
        ASSERT_TRUE(generatedformulas::CompiledLines(strText, compiled));
        std::vector<Line> library;
        for (const auto& line : compiled)
            library.push_back(Line{line.first, line.second});
        ASSERT_EQ(library, LinesOf(store, record));
    }
    // Most texts are accepted, so the property is tested on many.
    EXPECT_GT(nAccepted, 1000);
}
