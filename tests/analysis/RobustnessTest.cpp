// Bad input never crashes the library and never makes it write past the
// result area: NULL pointers, counts, kinds, extreme prices, placeholder
// bars, the nesting, statement and node limits, an allocation failure, and a
// seeded fuzz loop with every area ending at a guard page.
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>
#include "FormulaLibrary.h"
#include "FuzzSupport.h"
#include "GuardPage.h"
#include "Mutation.h"

#include <climits>

using namespace analysistest;
using namespace formularef;

namespace
{
// Reduces the examination to accepted or refused and drops the error span, for tests that don't
// look at it.
bool Passes(CAnalysis& analysis, const CBaseIndexSet& record)
{
    WORD wEnd = 0, wLength = 0;
    return analysis.IsPassExamine(&record, wEnd, wLength) != 0;
}

// Returns an empty string when n is 0 or negative.
std::string Repeat(const std::string& str, int n)
{
    std::string strAll;
    for (int i = 0; i < n; i++)
        strAll += str;
    return strAll;
}

// "X: C+k+(k+1)+..." with m distinct numbers: 2m nodes and C.
std::string Terms(int nFirst, int nCount)
{
    // Each number adds a constant and an addition. With four digits it takes 5 characters, so 203
    // of them after "X: C" make 1019, the most that fits into the 1023 readable bytes of the
    // formula field.
    std::string str = "X: C";
    for (int i = 0; i < nCount; i++)
        str += "+" + std::to_string(nFirst + i);
    return str;
}
}

TEST(AnalysisRobustnessTest, NullPointersCountsAndKinds)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(10);
    const CBaseIndexSet record = MakeRecord("T", 0, "A: C");
    // Ten rows of one line value and the time. The -1 in every place lets the check further down
    // see a write made by any of the refused calls.
    std::vector<float> result(10 * 2, -1.0f);
    float fState[100] = {};
    // Starts at 9 so that the 0 expected after the failed call proves that the library resets it.
    WORD wReach = 9;
    EXPECT_EQ(analysis.GetIndexValue(nullptr, Records(bars), result.data(), 10, 1440, 100.0f, wReach, fState, 1,
                                     nullptr, nullptr),
              0);
    EXPECT_EQ(wReach, 0);
    // A failed call also marks the state as empty, so a caller doesn't go on from an old one.
    EXPECT_EQ(fState[0], NO_VALUE);
    EXPECT_EQ(
        analysis.GetIndexValue(&record, nullptr, result.data(), 10, 1440, 100.0f, wReach, nullptr, 1, nullptr, nullptr),
        0);
    EXPECT_EQ(
        analysis.GetIndexValue(&record, Records(bars), nullptr, 10, 1440, 100.0f, wReach, nullptr, 1, nullptr, nullptr),
        0);
    // A negative count turned into an unsigned size would be huge, so it has to be refused before
    // any size is worked out from it.
    for (int nCount : {0, -1, INT_MIN})
        EXPECT_EQ(analysis.GetIndexValue(&record, Records(bars), result.data(), nCount, 1440, 100.0f, wReach, nullptr,
                                         1, nullptr, nullptr),
                  0);
    // Kinds run from 0 to 3, so 4 is the first invalid one.
    CBaseIndexSet kind4 = record;
    kind4.m_byKind = 4;
    EXPECT_EQ(analysis.GetIndexValue(&kind4, Records(bars), result.data(), 10, 1440, 100.0f, wReach, nullptr, 1,
                                     nullptr, nullptr),
              0);
    for (float f : result)
        EXPECT_EQ(f, -1.0f); // nothing written
    WORD wEnd = 1, wLength = 1;
    EXPECT_EQ(analysis.IsPassExamine(nullptr, wEnd, wLength), 0);
    // One bar is enough.
    EXPECT_EQ(analysis.GetIndexValue(&record, Records(bars), result.data(), 1, 1440, 100.0f, wReach, nullptr, 1,
                                     nullptr, nullptr),
              1);
    // The reach is 2 even for a plain C on one bar; the fuzz loop relies on the same lower bound.
    EXPECT_EQ(wReach, 2);
}

TEST(AnalysisRobustnessTest, ExtremePricesAndPlaceholders)
{
    CAnalysis analysis;
    std::vector<Bar> bars = MakeBars(20);
    // INT_MAX in every price, volume and amount pushes the sums and products as far as the bar
    // format allows; the single INT_MIN close below adds the largest swing between neighbours.
    for (Bar& bar : bars)
        bar.open = bar.high = bar.low = bar.close = bar.volume = bar.amount = INT_MAX;
    bars[5].close = INT_MIN;
    const CBaseIndexSet record =
        MakeRecord("T", 0, "A: C; B: C*C*C*C*C*C*C*C*C*C*C*C; D: SUM(AMOUNT,5); E: STD(C,5); F: EXP(C); G: C/(C-C)");
    // A scale of 1 leaves the extremes undivided. Line B reaches about 1e112, far beyond the float
    // range, F overflows even a double, and G divides by zero.
    const LineResult result = ComputeLines(analysis, record, bars, 1.0f);
    ASSERT_EQ(result.nReturn, 1);
    for (size_t t = 0; t < bars.size(); t++)
    {
        for (int i = 0; i < 6; i++)
        {
            const float f = result.At(int(t), i);
            // NO_VALUE is the largest magnitude that may appear in a result, so this admits values
            // and markers but no infinity or NaN.
            EXPECT_TRUE(std::isfinite(f) && std::fabs(f) <= NO_VALUE) << t << " " << i;
        }
        EXPECT_EQ(result.At(int(t), 2), NO_VALUE); // 5 x 2^31 is no value in a chart
    }
    // Conditions compute in double: not limited by the marker.
    const CBaseIndexSet condition = MakeRecord("T", 1, "SUM(AMOUNT,5) > 10000000000");
    const std::vector<BYTE> selected = ComputeSignals(analysis, condition, bars);
    // Bar 3 has only four amounts behind it, so the sum has no value and the condition counts as
    // not met. Bar 4 is the first with five: 5 * 2147483647 = 10737418235, just above the
    // 10000000000 asked for.
    EXPECT_EQ(selected[3], 0);
    EXPECT_EQ(selected[4], 1);
    // Bars that are all placeholders give no values at all.
    for (Bar& bar : bars)
        bar.invalid = 1;
    const LineResult empty = ComputeLines(analysis, record, bars, 1.0f);
    // Having no data is not an error: the call succeeds and fills the area with markers.
    ASSERT_EQ(empty.nReturn, 1);
    for (size_t t = 0; t < bars.size(); t++)
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(empty.At(int(t), i), NO_VALUE);
}

TEST(AnalysisRobustnessTest, LimitsAtAndOnePastTheirValues)
{
    CAnalysis analysis;
    // Nesting: 32 brackets or calls inside each other, not 33.
    EXPECT_TRUE(Passes(analysis, MakeRecord("T", 0, "A: " + Repeat("(", 32) + "C" + Repeat(")", 32))));
    EXPECT_FALSE(Passes(analysis, MakeRecord("T", 0, "A: " + Repeat("(", 33) + "C" + Repeat(")", 33))));
    EXPECT_TRUE(Passes(analysis, MakeRecord("T", 0, "A: " + Repeat("ABS(", 32) + "C" + Repeat(")", 32))));
    EXPECT_FALSE(Passes(analysis, MakeRecord("T", 0, "A: " + Repeat("ABS(", 33) + "C" + Repeat(")", 33))));
    // The message belongs to the latest refused text, so this line has to follow the 33 nested
    // calls directly.
    EXPECT_STREQ(analysis.GetLastError(), "第1行：括号或函数嵌套超过32层");
    // Statements: 64, not 65.
    std::string strStatements;
    // 63 assignments and the output line make 64 statements; V64 in the second text below makes
    // 65.
    for (int i = 1; i <= 63; i++)
        strStatements += "V" + std::to_string(i) + "=1;";
    EXPECT_TRUE(Passes(analysis, MakeRecord("T", 0, strStatements + "A: C")));
    EXPECT_FALSE(Passes(analysis, MakeRecord("T", 0, strStatements + "V64=1;A: C")));
    // Nodes: 1024, not 1025 (the texts are too short to get there alone, so
    // three indicators lend theirs).
    std::vector<CBaseIndexSet> table;
    // The number ranges 1000 to 1202, 1203 to 1405 and 1406 to 1509 don't overlap. That gives 510
    // different numbers and 1020 nodes, and C counts once for all three indicators.
    table.push_back(MakeRecord("I1", 0, Terms(1000, 203)));
    table.push_back(MakeRecord("I2", 0, Terms(1203, 203)));
    table.push_back(MakeRecord("I3", 0, Terms(1406, 104)));
    // The indicators must be handed over before the examination, or I1.X and the others couldn't
    // be resolved.
    analysis.FlashAllGraphIndex(table.data(), 3);
    // 1020 nodes from the indicators, one for C, one for the minus sign and two for the additions
    // make 1024. The extra "+C" in the other text reuses C and adds only its addition, which makes
    // 1025.
    const CBaseIndexSet at = MakeRecord("T", 0, "A: -I1.X+I2.X+I3.X");
    const CBaseIndexSet past = MakeRecord("T", 0, "A: -I1.X+I2.X+I3.X+C");
    // The core's count, to show that the texts sit on the limit.
    CFormulaLibrary library;
    // A second library gets the same texts, because the node count is read from a compiled program
    // and not from CAnalysis. If the sharing of nodes changes, the check for 1024 fails first and
    // shows that the texts need adjusting.
    std::vector<FormulaSource> indicators(3);
    for (int i = 0; i < 3; i++)
    {
        indicators[i].strName = table[i].m_szName;
        indicators[i].strText = table[i].m_szFormula;
    }
    library.SetIndicators(indicators);
    FormulaSource source;
    source.strText = at.m_szFormula;
    CFormulaError error;
    const CFormulaProgram* pProgram = library.Program(source, error);
    ASSERT_NE(pProgram, nullptr);
    EXPECT_EQ(pProgram->m_nodes.size(), 1024u);
    EXPECT_TRUE(Passes(analysis, at)) << analysis.GetLastError();
    // Set to 1 so that the zeros below prove a write: this limit concerns the whole formula, so
    // there is no span to point at.
    WORD wEnd = 1, wLength = 1;
    EXPECT_EQ(analysis.IsPassExamine(&past, wEnd, wLength), 0);
    EXPECT_STREQ(analysis.GetLastError(), "公式太复杂（超过1024个计算节点或64条语句）");
    EXPECT_EQ(wEnd, 0);
    EXPECT_EQ(wLength, 0);
    // A formula right at the limit must also calculate, not just pass the examination.
    const LineResult result = ComputeLines(analysis, at, MakeBars(3), 1.0f);
    EXPECT_EQ(result.nReturn, 1);
}

// A reach beyond 65535 bars is capped, never wrapped.
TEST(AnalysisRobustnessTest, ReachIsCapped)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(10);
    // Without the cap a 16-bit reach would wrap to 70000 - 65536 = 4464. Ten bars are enough here,
    // as the reach follows from the formula and not from the number of bars given.
    EXPECT_EQ(ComputeLines(analysis, MakeRecord("T", 0, "A: MA(C,70000)"), bars).wReach, 65535);
    // Nested reaches add up: 80000 would wrap to 14464, though each part alone fits.
    EXPECT_EQ(ComputeLines(analysis, MakeRecord("T", 0, "A: REF(REF(C,40000),40000)"), bars).wReach, 65535);
    EXPECT_EQ(ComputeLines(analysis, MakeRecord("T", 0, "A: MA(C,65535)"), bars).wReach, 65535);
    // One below the cap has to come through unchanged, which shows that the cap doesn't set in
    // early.
    EXPECT_EQ(ComputeLines(analysis, MakeRecord("T", 0, "A: MA(C,65534)"), bars).wReach, 65534);
}

// Unterminated fields are read within their width: the record ends at a
// guard page, so a read past it would fault.
TEST(AnalysisRobustnessTest, UnterminatedFieldsStayInside)
{
    CAnalysis analysis;
    CBaseIndexSet record = MakeRecord("NAME", 0, "");
    // Spaces up to the last byte leave no terminating zero, while the text still reads as "A: C".
    memset(record.m_szFormula, ' ', sizeof(record.m_szFormula));
    memcpy(record.m_szFormula, "A: C", 4);
    memset(record.m_szName, 'N', sizeof(record.m_szName));
    CGuardedBuffer guard(sizeof(CBaseIndexSet));
    // pRecord points to the copy at the guard page. The quotes below must be written through it,
    // since changes to record would no longer reach the library.
    CBaseIndexSet* pRecord = reinterpret_cast<CBaseIndexSet*>(guard.Place(&record, sizeof(record)));
    ASSERT_TRUE(guard.IsGuarded());
    EXPECT_TRUE(Passes(analysis, *pRecord)) << analysis.GetLastError();
    // The 1024th byte is not read: a quote there does no harm.
    pRecord->m_szFormula[1023] = '"';
    EXPECT_TRUE(Passes(analysis, *pRecord)) << analysis.GetLastError();
    // Index 1022 is the last byte read, so here the same quote becomes part of the text and is
    // refused.
    pRecord->m_szFormula[1022] = '"';
    EXPECT_FALSE(Passes(analysis, *pRecord));
    // A parameter name of 11 bytes is too long.
    CBaseIndexSet named = MakeRecord("T", 0, "A: C");
    // Fills all 11 bytes and leaves no terminating zero, so the message must also stop at the
    // field's width.
    memset(named.m_szParamNames[0], 'P', sizeof(named.m_szParamNames[0]));
    memset(named.m_szNote, 0, sizeof(named.m_szNote));
    EXPECT_FALSE(Passes(analysis, named));
    EXPECT_STREQ(analysis.GetLastError(), "参数名“PPPPPPPPPPP”不对：字母开头，只含字母和数字，最多10个字符");
}

TEST(AnalysisRobustnessTest, AllocationFailureIsReported)
{
    CAnalysis analysis;
    const std::vector<Bar> bars = MakeBars(80);
    const CBaseIndexSet macd = RecordOf(*FindSystemFormula("MACD", 0));
    // 1000 bytes are too few for MACD over 80 bars, so the calculation fails for lack of memory
    // although the formula is correct.
    analysis.SetMemoryLimit(1000);
    float fState[100] = {};
    const LineResult failed = ComputeLines(analysis, macd, bars, 100.0f, nullptr, 1440, fState, 1);
    EXPECT_EQ(failed.nReturn, 0);
    EXPECT_EQ(failed.wReach, 0);
    EXPECT_EQ(fState[0], NO_VALUE);
    EXPECT_STREQ(analysis.GetLastError(), "内存不足");
    // The same object is used again to show that a failed allocation leaves nothing behind that
    // spoils the next calculation.
    analysis.SetMemoryLimit(SIZE_MAX);
    EXPECT_EQ(ComputeLines(analysis, macd, bars, 100.0f, nullptr, 1440, fState, 1).nReturn, 1);
    EXPECT_EQ(fState[0], 1.0f); // a state kept
}

namespace
{
// Fragments of valid syntax mixed with things the grammar has to refuse, such as an open quote, a
// full-width colon or 1.2.3. They are joined without spaces, so neighbours can fuse: "MA" and "X"
// become MAX.
const char* const s_soup[] = {
    "C",   "VOL",  "MA", "EMA",  "SMA",     "REF",   "SAR",  "IF",       "CROSS",    "HHV",       "COUNT", "STD",
    "X",   "Y",    "A",  "N",    "BUY",     "SELL",  "(",    ")",        ",",        ";",         ":",     "=",
    "==",  ">",    "<",  "<>",   "+",       "-",     "*",    "/",        "AND",      "OR",        "1",     "0",
    "2.5", "1e9",  "-1", "9999", "[STICK]", "[",     "]",    ".",        "MACD.DIF", "'注释\r\n", "\r\n",  " ",
    "\t",  "均线", "：", "\"",   "$",       "1.2.3", "DATE", "BARSLAST",
};

// Draws 0 to 39 fragments, so the empty text is among the inputs.
std::string TokenSoup(mutation::Random& random)
{
    std::string str;
    const int n = random.Below(40);
    for (int i = 0; i < n; i++)
        str += s_soup[random.Below(sizeof(s_soup) / sizeof(s_soup[0]))];
    return str;
}
}

// Random bytes, token soups and mutated system formulas into both entry
// points, with the record, the bars, the result area and the state each
// ending at a guard page. Allowed: an error span inside the text, or finite
// values and markers within the area.
TEST(AnalysisRobustnessTest, FuzzLoop)
{
    fuzzsupport::CFaultReport report;
    // Every draw depends on the ones before it, so a failing round is repeated by starting again
    // from the printed seed, not by jumping to its number.
    const uint32_t nSeed = fuzzsupport::FirstSeed(46);
    mutation::Random random(nSeed);
    CAnalysis analysis;
    std::vector<CBaseIndexSet> indicators;
    for (const SystemFormula& formula : SystemFormulas())
    {
        // Only indicators go into the table, so that references such as MACD.DIF in the generated
        // texts can be resolved and that path is exercised too.
        if (formula.nKind == 0)
            indicators.push_back(RecordOf(formula));
    }
    analysis.FlashAllGraphIndex(indicators.data(), static_cast<WORD>(indicators.size()));
    const std::vector<Bar> allBars = MakeBars(60);
    CGuardedBuffer recordGuard(sizeof(CBaseIndexSet));
    CGuardedBuffer barGuard(sizeof(Bar) * 60);
    // Room for 60 bars of six line values and the time at 4 bytes each, 1680 bytes.
    CGuardedBuffer resultGuard(60 * 7 * 4);
    CGuardedBuffer stateGuard(100 * 4);
    // Without working guard pages a write past an area could go unnoticed and the loop would prove
    // little, so the test stops here.
    ASSERT_TRUE(recordGuard.IsGuarded() && barGuard.IsGuarded() && resultGuard.IsGuarded() && stateGuard.IsGuarded());
    const int nRounds = 20000;
    for (int nRound = 0; nRound < nRounds; nRound++)
    {
        char szRound[64];
        snprintf(szRound, sizeof(szRound), "seed %u round %d", nSeed, nRound);
        fuzzsupport::CFaultReport::Set(szRound);
        SCOPED_TRACE(szRound);
        std::string strText;
        const uint32_t nSource = random.Below(3);
        if (nSource == 0)
        {
            const int n = random.Below(300);
            // Bytes 1 to 255: a zero would end the text early, as the formula is read as a C
            // string.
            for (int i = 0; i < n; i++)
                strText += static_cast<char>(1 + random.Below(255));
        }
        else if (nSource == 1)
            strText = TokenSoup(random);
        else
        {
            const SystemFormula& formula =
                SystemFormulas()[random.Below(static_cast<uint32_t>(SystemFormulas().size()))];
            const std::string strSystem = formula.Text();
            mutation::Bytes bytes(strSystem.begin(), strSystem.end());
            std::string strWhat;
            mutation::Mutate(random, bytes, mutation::Layout(), strWhat);
            // A mutation can produce zero bytes; they become spaces so that the rest of the text
            // still reaches the library.
            for (uint8_t by : bytes)
                strText += by != 0 ? static_cast<char>(by) : ' ';
        }
        // About one round in twenty uses the invalid kind 4, which must be refused whatever the
        // text is.
        const int nKind = random.OneIn(20) ? 4 : static_cast<int>(random.Below(4));
        CBaseIndexSet record = MakeRecord("FUZZ", nKind, strText);
        if (random.OneIn(10))
            memset(record.m_szFormula, 'C', sizeof(record.m_szFormula)); // unterminated
        if (random.OneIn(4))
        {
            // "1X" is not a valid parameter name because it starts with a digit, so both the
            // accepting and the refusing path are reached.
            strcpy(record.m_szParamNames[0], random.OneIn(2) ? "N" : "1X");
            record.m_nValue[0] = static_cast<INT16>(random.Next());
        }
        const CBaseIndexSet* pRecord =
            reinterpret_cast<const CBaseIndexSet*>(recordGuard.Place(&record, sizeof(record)));
        // Measured in the record after the optional fill and limited to 1023, because the library
        // doesn't read the last byte.
        const int nTextLength = static_cast<int>(strnlen(record.m_szFormula, 1023));

        WORD wEnd = 0, wLength = 0;
        const int nPass = analysis.IsPassExamine(pRecord, wEnd, wLength);
        // A refused text is not skipped: the calculation below still runs on it and has to cope
        // without the examination.
        if (nPass == 0)
        {
            EXPECT_LE(wEnd, nTextLength);
            // A length greater than the end would put the start of the span before the text.
            EXPECT_LE(wLength, wEnd);
        }

        const int nCount = 1 + random.Below(60);
        // Takes the last nCount bars and puts them right against the guard page, so reading even
        // one bar too many faults.
        const Bar* pBars =
            reinterpret_cast<const Bar*>(barGuard.Place(allBars.data() + (60 - nCount), sizeof(Bar) * size_t(nCount)));
        // The area the caller would size from the store's line table.
        const int nLines = static_cast<int>(StoreLines(record.m_szFormula).size());
        // Indicators get a row of floats per bar, with one more for the time; the other kinds get
        // one byte per bar.
        const size_t nBytes = nKind == 0 ? size_t(nCount) * (nLines + 1) * 4 : size_t(nCount);
        // 0xAB is above 0x1F, so a signal byte the library failed to write is caught by the range
        // check at the end of the round.
        std::vector<unsigned char> fill(nBytes, 0xAB);
        unsigned char* pResult = resultGuard.Place(fill.data(), nBytes);
        float fState[100];
        for (float& f : fState)
            f = 5.0f;
        float* pState = reinterpret_cast<float*>(stateGuard.Place(fState, sizeof(fState)));
        WORD wReach = 0;
        // The cast can turn the random number negative, so the first parameter runs from -299 to
        // 299 and includes 0.
        int nParams[4] = {static_cast<int>(random.Next()) % 300, 3, 2, 1};
        const int nResult =
            analysis.GetIndexValue(pRecord, reinterpret_cast<const CPeriodRecord*>(pBars), pResult, nCount, 1440,
                                   random.OneIn(10) ? 0.0f : 100.0f, wReach, random.OneIn(2) ? pState : nullptr,
                                   static_cast<int>(random.Below(2)), random.OneIn(3) ? nParams : nullptr, nullptr);
        if (nResult == 0)
        {
            EXPECT_EQ(wReach, 0);
            continue;
        }
        // A successful return for kind 4 fails here.
        EXPECT_LE(nKind, 3);
        if (nKind == 0)
        {
            const float* pValues = reinterpret_cast<const float*>(pResult);
            for (int t = 0; t < nCount; t++)
            {
                for (int i = 0; i < nLines; i++)
                {
                    const float f = pValues[t * (nLines + 1) + i];
                    ASSERT_TRUE(std::isfinite(f) && std::fabs(f) <= NO_VALUE) << strText;
                }
                int32_t nTime;
                // The slot holds the bits of an integer and not a float value, so they are copied
                // out unchanged instead of being converted.
                memcpy(&nTime, &pValues[t * (nLines + 1) + nLines], 4);
                ASSERT_EQ(nTime, pBars[t].time);
            }
        }
        else
        {
            // Kind 2 can set any of five signal bits in a byte, while kinds 1 and 3 answer only 0
            // or 1.
            for (int t = 0; t < nCount; t++)
                ASSERT_LE(pResult[t], nKind == 2 ? 0x1F : 1) << strText;
        }
        EXPECT_GE(wReach, 2);
    }
}
