// The library's output lines equal the formula store's for every text it
// accepts: generated indicator texts with comments, CR LF, line types in
// mixed case, Chinese names and spaces around ':'. Callers size result areas
// from the store's table, so a difference would overrun them.
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>
#include "FormulaCompiler.h"
#include "GeneratedFormulas.h"
#include "Mutation.h"

using namespace analysistest;

TEST(AnalysisLineTableTest, LibraryLinesEqualTheStoreLines)
{
    CAnalysis analysis;
    mutation::Random random(20240601);
    const std::vector<Bar> bars = formularef::MakeBars(30);
    int nAccepted = 0;
    for (int nRound = 0; nRound < 5000; nRound++)
    {
        const std::string strText = generatedformulas::GenerateText(random);
        SCOPED_TRACE(strText);
        const CBaseIndexSet record = MakeRecord("T", 0, strText);
        WORD wEnd = 0, wLength = 0;
        if (analysis.IsPassExamine(&record, wEnd, wLength) == 0)
            continue;
        nAccepted++;
        std::vector<std::pair<std::string, int>> compiled;
        ASSERT_TRUE(generatedformulas::CompiledLines(strText, compiled));
        std::vector<StoreLine> library;
        for (const auto& line : compiled)
            library.push_back(StoreLine{line.first, line.second});
        const std::vector<StoreLine> store = StoreLines(strText.c_str());
        ASSERT_EQ(library.size(), store.size());
        for (size_t i = 0; i < store.size(); i++)
        {
            EXPECT_EQ(library[i].strName, store[i].strName) << "line " << i;
            EXPECT_EQ(library[i].nType, store[i].nType) << "line " << i;
        }
        // The calculation writes exactly that many lines: the time bits sit
        // where the store's table puts them, and nothing lies beyond.
        const size_t nRow = store.size() + 1;
        std::vector<float> result(bars.size() * nRow + 8, -7.0f);
        WORD wReach = 0;
        ASSERT_EQ(analysis.GetIndexValue(&record, Records(bars), result.data(), 30, 1440, 100.0f, wReach, nullptr, 1,
                                         nullptr, nullptr),
                  1);
        for (size_t t = 0; t < bars.size(); t++)
        {
            int32_t nTime;
            memcpy(&nTime, &result[t * nRow + nRow - 1], 4);
            EXPECT_EQ(nTime, bars[t].time);
        }
        for (size_t i = bars.size() * nRow; i < result.size(); i++)
            EXPECT_EQ(result[i], -7.0f);
    }
    // Most generated texts are correct: the comparison ran on enough of them.
    EXPECT_GT(nAccepted, 2000);
}

// Texts the store would read differently are refused.
TEST(AnalysisLineTableTest, TextsTheStoreWouldMisreadAreRefused)
{
    CAnalysis analysis;
    const char* const pszTexts[] = {
        "A\t: C",           // TAB between name and ':'
        "A\r\n: C",         // a break between them
        "A: C '注释[x]",    // a bracket in a comment
        "A: C 'a;b",        // a ';' in a comment
        "A: C [\r\nSTICK]", // a break inside the line type
        "A: C [STICK] + 1", // a line type before the end
        "ELEVENBYTES: C",   // a name the store would cut
    };
    for (const char* pszText : pszTexts)
    {
        const CBaseIndexSet record = MakeRecord("T", 0, pszText);
        WORD wEnd = 0, wLength = 0;
        EXPECT_EQ(analysis.IsPassExamine(&record, wEnd, wLength), 0) << pszText;
    }
}
