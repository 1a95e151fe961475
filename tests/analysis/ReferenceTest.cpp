// The shipped formulas on the reference series: every line's first value and
// its values at bars 20 and 79, the reach, and the signal bars of the other
// kinds, all through CAnalysis.
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

using namespace analysistest;
using namespace formularef;

// The reference values of the other tests hold only for this exact series. When this test fails
// too, look at the generator before the formulas.
TEST(AnalysisReferenceTest, GeneratorGivesTheReferenceSeries)
{
    const std::vector<Bar> bars = MakeBars(80);
    const int nBar0[] = {bars[0].open, bars[0].high, bars[0].low, bars[0].close, bars[0].volume};
    const int nBar1[] = {bars[1].open, bars[1].high, bars[1].low, bars[1].close, bars[1].volume};
    const int nBar79[] = {bars[79].open, bars[79].high, bars[79].low, bars[79].close, bars[79].volume};
    EXPECT_EQ(std::vector<int>(nBar0, nBar0 + 5), std::vector<int>({1009, 1014, 1004, 1005, 860}));
    EXPECT_EQ(std::vector<int>(nBar1, nBar1 + 5), std::vector<int>({1001, 1038, 993, 1031, 2370}));
    EXPECT_EQ(std::vector<int>(nBar79, nBar79 + 5), std::vector<int>({892, 905, 881, 886, 1102}));
    // The two sums cover the bars not spelled out above: a changed close or volume anywhere shifts
    // them, unless changes cancel out.
    long long nCloses = 0, nVolumes = 0;
    for (const Bar& bar : bars)
    {
        nCloses += bar.close;
        nVolumes += bar.volume;
    }
    EXPECT_EQ(nCloses, 77426);
    EXPECT_EQ(nVolumes, 116064);
    // Bars lie exactly one day of 86400 seconds apart, so bar 79 is 79 days after bar 0.
    EXPECT_EQ(bars[79].time, 1704038400 + 86400 * 79);
}

// Empty because each test takes all it needs from its parameter; the type only ties the tests to
// LineReference.
class AnalysisLineTest : public ::testing::TestWithParam<LineReference>
{
};

// One row per line of the ten indicators: markers before the first value,
// the first value, bars 20 and 79 to four decimals, the time bits in every row.
TEST_P(AnalysisLineTest, LineMatchesTheReference)
{
    const LineReference& line = GetParam();
    const SystemFormula* pFormula = FindSystemFormula(line.pszFormula, 0);
    ASSERT_NE(pFormula, nullptr);
    const CBaseIndexSet record = RecordOf(*pFormula);
    const std::vector<Bar> bars = MakeBars(80);
    CAnalysis analysis;
    const LineResult result = ComputeLines(analysis, record, bars);
    ASSERT_EQ(result.nReturn, 1) << analysis.GetLastError();
    // Fatal, since comparing names and values makes no sense when the result lacks this line.
    ASSERT_GT(result.nLines, line.nLine);
    const std::vector<StoreLine> lines = StoreLines(record.m_szFormula);
    EXPECT_EQ(lines[line.nLine].strName, line.pszLine);
    // Only this line's rows: the table check reports each difference.
    CheckLines(*pFormula, result.values, result.nLines, bars,
               [&](const std::string& strFault)
               {
                   // CheckLines reports on the whole formula, so without this filter one bad line
                   // would fail the tests of its sibling lines too. The space at the end of the
                   // prefix keeps a line such as MA1 from also matching MA10.
                   if (strFault.find(std::string(line.pszFormula) + "." + line.pszLine + " ") == 0)
                       ADD_FAILURE() << strFault;
               });
}

// The names have to be unique and may hold only letters, digits and underscores, so formula and
// line are joined by an underscore, as in MACD_DIF.
INSTANTIATE_TEST_SUITE_P(Lines, AnalysisLineTest, ::testing::ValuesIn(LineReferences()),
                         [](const ::testing::TestParamInfo<LineReference>& info)
                         { return std::string(info.param.pszFormula) + "_" + info.param.pszLine; });

TEST(AnalysisReferenceTest, ReachAt80And2000Bars)
{
    const std::vector<Bar> bars80 = MakeBars(80);
    const std::vector<Bar> bars2000 = MakeBars(2000);
    CAnalysis analysis;
    for (const ReachReference& reach : ReachReferences())
    {
        SCOPED_TRACE(reach.pszFormula);
        const CBaseIndexSet record = RecordOf(*FindSystemFormula(reach.pszFormula, 0));
        EXPECT_EQ(ComputeLines(analysis, record, bars80).wReach, reach.nReach80);
        // A 0 in the table means that there is no reference for 2000 bars.
        if (reach.nReach2000 != 0)
        {
            EXPECT_EQ(ComputeLines(analysis, record, bars2000).wReach, reach.nReach2000);
        }
    }
    // The simplest case: MA(C,5) needs five bars.
    const CBaseIndexSet ma5 = MakeRecord("T", 0, "A: MA(C,5)");
    EXPECT_EQ(ComputeLines(analysis, ma5, bars2000).wReach, 5);
}

TEST(AnalysisReferenceTest, SignalBarsOfTheOtherKinds)
{
    const std::vector<Bar> bars = MakeBars(80);
    CAnalysis analysis;
    // These values take the place of the record's own parameters; with nullptr the record's are
    // used.
    const int nOverride[4] = {6, 3, 0, 0};
    for (const SignalReference& signal : SignalReferences())
    {
        SCOPED_TRACE(std::string(signal.pszFormula) + " bit " + std::to_string(signal.byBit) +
                     (signal.bOverride ? " override" : ""));
        const CBaseIndexSet record = RecordOf(*FindSystemFormula(signal.pszFormula, signal.nKind));
        const std::vector<BYTE> result = ComputeSignals(analysis, record, bars, signal.bOverride ? nOverride : nullptr);
        std::vector<int> got;
        for (int t = 0; t < 80; t++)
        {
            // Signals use only the five lowest bits, 0x1F; a higher bit set means a broken result
            // byte.
            EXPECT_EQ(result[t] & ~0x1F, 0) << "bar " << t;
            // One byte can carry several signals at once, so the bit is masked out and not
            // compared with the whole byte.
            if (result[t] & signal.byBit)
                got.push_back(t);
        }
        // Comparing the complete lists catches an extra signal bar as well as a missing one.
        EXPECT_EQ(got, signal.bars);
    }
}
