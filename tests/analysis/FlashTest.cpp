// The indicators NAME.LINE refers to: copied by FlashAllGraphIndex, resolved
// with their stored parameters, missing ones and cycles refused, at most four
// levels; the cache of compiled formulas; the calculation modes.
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>
#include "FormulaLibrary.h"

#include <memory>

using namespace analysistest;
using namespace formularef;

namespace
{
std::vector<float> Line(const LineResult& result, int nLine)
{
    std::vector<float> values;
    for (size_t t = 0; t < result.values.size() / (result.nLines + 1); t++)
        values.push_back(result.At(int(t), nLine));
    return values;
}
}

TEST(AnalysisFlashTest, KeepsItsOwnCopyOfTheIndicators)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(80);
    {
        // The store's table moves with every change: overwritten and freed here.
        std::unique_ptr<CBaseIndexSet[]> table(new CBaseIndexSet[2]);
        table[0] = RecordOf(*FindSystemFormula("MACD", 0));
        table[0].m_nValue[0] = 5; // SHORT 5: the stored value counts, not the shipped one
        table[1] = RecordOf(*FindSystemFormula("MA", 0));
        analysis.FlashAllGraphIndex(table.get(), 2);
        memset(table.get(), 0xCC, 2 * sizeof(CBaseIndexSet));
    }
    const CBaseIndexSet user = MakeRecord("U", 0, "X: macd.dif; Y: MA.MA2 * 2");
    const LineResult got = ComputeLines(analysis, user, bars);
    ASSERT_EQ(got.nReturn, 1) << analysis.GetLastError();
    CBaseIndexSet macd = RecordOf(*FindSystemFormula("MACD", 0));
    const int nParams[4] = {5, 26, 9, 0};
    const LineResult direct = ComputeLines(analysis, macd, bars, 100.0f, nParams);
    EXPECT_EQ(Line(got, 0), Line(direct, 0));
    const LineResult ma = ComputeLines(analysis, RecordOf(*FindSystemFormula("MA", 0)), bars);
    for (int t = 9; t < 80; t++)
        EXPECT_FLOAT_EQ(got.At(t, 1), float(double(ma.At(t, 1)) * 2)) << t;
    // Kind 3 keeps references too.
    const CBaseIndexSet colour = MakeRecord("U", 3, "MACD.DIF > MACD.DEA");
    WORD wEnd = 0, wLength = 0;
    EXPECT_NE(analysis.IsPassExamine(&colour, wEnd, wLength), 0) << analysis.GetLastError();
}

TEST(AnalysisFlashTest, MissingCyclesAndDepth)
{
    CAnalysis analysis;
    std::vector<CBaseIndexSet> table;
    table.push_back(MakeRecord("L1", 0, "A: L2.A + 1"));
    table.push_back(MakeRecord("L2", 0, "A: L3.A + 1"));
    table.push_back(MakeRecord("L3", 0, "A: L4.A + 1"));
    table.push_back(MakeRecord("L4", 0, "A: C"));
    table.push_back(MakeRecord("L5", 0, "A: L1.A + 1"));
    table.push_back(MakeRecord("P", 0, "A: Q.A"));
    table.push_back(MakeRecord("Q", 0, "A: R.A"));
    table.push_back(MakeRecord("R", 0, "A: P.A"));
    analysis.FlashAllGraphIndex(table.data(), static_cast<WORD>(table.size()));
    const std::vector<Bar> bars = BarsOfCloses({10, 20});
    const struct
    {
        const char* pszText;
        const char* pszError; // nullptr: accepted
    } cases[] = {
        {"X: L1.A", nullptr},                                      // four levels: L1, L2, L3, L4
        {"X: L5.A", "公式太复杂（超过1024个计算节点或64条语句）"}, // five levels
        {"X: L1.B", "第1行：指标“L1”不存在或没有输出线“B”"},
        {"X: NONE.A", "第1行：指标“NONE”不存在或没有输出线“A”"},
        {"X: P.A", "第1行：指标引用出现循环：P->Q->R->P"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.pszText);
        const CBaseIndexSet record = MakeRecord("T", 0, test.pszText);
        WORD wEnd = 0, wLength = 0;
        const int nPass = analysis.IsPassExamine(&record, wEnd, wLength);
        if (test.pszError == nullptr)
        {
            EXPECT_NE(nPass, 0) << analysis.GetLastError();
            const LineResult result = ComputeLines(analysis, record, bars, 1.0f);
            EXPECT_EQ(result.At(1, 0), 23.0f);
        }
        else
        {
            EXPECT_EQ(nPass, 0);
            EXPECT_STREQ(analysis.GetLastError(), test.pszError);
        }
    }
    // An indicator that refers to itself.
    const CBaseIndexSet self = MakeRecord("L4", 0, "A: L4.A");
    table[3] = self;
    analysis.FlashAllGraphIndex(table.data(), static_cast<WORD>(table.size()));
    WORD wEnd = 0, wLength = 0;
    EXPECT_EQ(analysis.IsPassExamine(&self, wEnd, wLength), 0);
    EXPECT_STREQ(analysis.GetLastError(), "第1行：指标引用出现循环：L4->L4");
}

// A formula compiled before a flash sees the new indicator after it.
TEST(AnalysisFlashTest, FlashRenewsCompiledReferences)
{
    CAnalysis analysis;
    CBaseIndexSet indicator = MakeRecord("MINE", 0, "A: C");
    analysis.FlashAllGraphIndex(&indicator, 1);
    const CBaseIndexSet user = MakeRecord("U", 0, "X: MINE.A");
    const std::vector<Bar> bars = BarsOfCloses({10, 20});
    EXPECT_EQ(ComputeLines(analysis, user, bars, 1.0f).At(1, 0), 20.0f);
    indicator = MakeRecord("MINE", 0, "A: C * 2");
    analysis.FlashAllGraphIndex(&indicator, 1);
    EXPECT_EQ(ComputeLines(analysis, user, bars, 1.0f).At(1, 0), 40.0f);
    analysis.FlashAllGraphIndex(nullptr, 0);
    EXPECT_EQ(ComputeLines(analysis, user, bars, 1.0f).nReturn, 0);
}

// 64 compiled formulas are kept; the 65th pushes out the least recently used.
TEST(AnalysisFlashTest, CacheKeepsTheLatest64)
{
    CFormulaLibrary library;
    auto source = [](int i)
    {
        FormulaSource formula;
        formula.strText = "A: C + " + std::to_string(i);
        return formula;
    };
    CFormulaError error;
    for (int i = 0; i < 64; i++)
        ASSERT_NE(library.Program(source(i), error), nullptr);
    for (int i = 0; i < 64; i++)
        EXPECT_TRUE(library.IsCached(source(i))) << i;
    // Formula 0 is the least recently used: the 65th pushes it out.
    library.Program(source(64), error);
    EXPECT_FALSE(library.IsCached(source(0)));
    EXPECT_TRUE(library.IsCached(source(1)));
    // Using formula 1 makes formula 2 the oldest.
    library.Program(source(1), error);
    library.Program(source(65), error);
    EXPECT_TRUE(library.IsCached(source(1)));
    EXPECT_FALSE(library.IsCached(source(2)));
    EXPECT_TRUE(library.IsCached(source(3)));
    // Failed texts are kept too, with their error.
    FormulaSource broken;
    broken.strText = "A: C +";
    EXPECT_EQ(library.Program(broken, error), nullptr);
    EXPECT_EQ(error.code, FERR_INCOMPLETE);
    EXPECT_TRUE(library.IsCached(broken));
    // A flash empties the cache.
    library.SetIndicators({});
    EXPECT_FALSE(library.IsCached(source(65)));
    EXPECT_FALSE(library.IsCached(broken));
}

TEST(AnalysisFlashTest, ModesKeepTheStateInFloats0To99)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(80);
    const CBaseIndexSet macd = RecordOf(*FindSystemFormula("MACD", 0));
    std::vector<float> state(200);
    for (int i = 0; i < 200; i++)
        state[i] = float(1000 + i);
    const LineResult full = ComputeLines(analysis, macd, bars, 100.0f, nullptr, 1440, state.data(), 1);
    EXPECT_EQ(full.nReturn, 1);
    EXPECT_EQ(state[0], 1.0f); // a state kept
    // The same bars again in mode 0: only the newest bar is computed.
    const LineResult continued = ComputeLines(analysis, macd, bars, 100.0f, nullptr, 1440, state.data(), 0);
    EXPECT_EQ(continued.nReturn, 1);
    EXPECT_EQ(continued.wReach, full.wReach);
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(continued.At(79, i), full.At(79, i));
        EXPECT_EQ(continued.At(78, i), NO_VALUE);
    }
    // Without a state area mode 0 computes in full and says so.
    const LineResult noState = ComputeLines(analysis, macd, bars, 100.0f, nullptr, 1440, nullptr, 0);
    EXPECT_EQ(noState.nReturn, 2);
    EXPECT_EQ(noState.values, full.values);
    // A failed call: the marker in float 0, reach 0.
    const CBaseIndexSet broken = MakeRecord("B", 0, "A: C +");
    const LineResult failed = ComputeLines(analysis, broken, bars, 100.0f, nullptr, 1440, state.data(), 0);
    EXPECT_EQ(failed.nReturn, 0);
    EXPECT_EQ(failed.wReach, 0);
    EXPECT_EQ(state[0], NO_VALUE);
    // Floats 100 to 199 are never touched.
    for (int i = 100; i < 200; i++)
        EXPECT_EQ(state[i], float(1000 + i)) << i;
    // GetIndexTick is the same calculation.
    std::vector<float> tick(full.values.size());
    WORD wReach = 0;
    EXPECT_EQ(analysis.GetIndexTick(&macd, Records(bars), tick.data(), 80, 1440, 100.0f, wReach, nullptr, 1, nullptr,
                                    nullptr),
              1);
    EXPECT_EQ(tick, full.values);
    EXPECT_EQ(wReach, full.wReach);
}
