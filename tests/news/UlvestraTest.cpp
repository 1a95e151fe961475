// Ulvestra's query expressions: what Parse accepts and refuses, and that the
// condition it writes selects on table News exactly the rows whose type text
// CalcQueryExpression accepts.
#include "NewsTestSupport.h"

#include "Database.h"
#include "SimLaunch.h"
#include "Ulvestra.h"

#include <fstream>
#include <sstream>

using namespace newstest;

namespace
{
// One row of the grammar table. nResult is both the value Parse must return and the switch that
// decides which further checks the row gets.
struct ParseCase
{
    const char* pszName;
    // Owned, not a pointer like the name, because some rows are built at run time: nested
    // parentheses and the 70000-byte word.
    std::string strExpression;
    int nResult;
};

// Nested(2) gives "((GN))": the count is the depth of open parentheses at the code.
std::string Nested(int nLevels)
{
    return std::string(nLevels, '(') + "GN" + std::string(nLevels, ')');
}

// The rows pin limits as well as syntax: 32 levels pass and 40 fail. LongValidList holds only a
// code, OR, a code and blanks, yet its 2 + 84 + 5 + 200 = 291 bytes must be refused.
const ParseCase s_parseCases[] = {
    {"All", "ALL", 1},
    {"AllLower", "all", 1},
    {"AndNot", "GN AND NOT CJ", 1},
    {"NotBetweenTerms", "GN NOT CJ", 1},
    {"Parentheses", "(GN OR CJ) AND (QH OR NOT YB)", 1},
    {"LowerCase", "gn and not cj or qh", 1},
    {"Digits", "A1 OR 600", 1},
    {"NotNot", "NOT NOT GN", 1},
    {"ThirtyTwoLevels", Nested(32), 1},
    {"Empty", "", 0},
    {"Blanks", "   ", 0},
    {"AndAlone", "AND", 0},
    {"DanglingAnd", "GN AND", 0},
    {"DanglingNot", "GN NOT", 0},
    {"LeadingOr", "OR GN", 0},
    {"TwoCodes", "GN CJ", 0},
    {"SingleQuote", "GN' OR '1'='1", 0},
    {"DoubleQuote", "\"GN\"", 0},
    {"Percent", "G%", 0},
    {"Underscore", "G_N", 0},
    {"Semicolon", "GN; DROP TABLE News", 0},
    {"LongWord", "GNXX", 0},
    {"Unbalanced", "(GN", 0},
    {"UnbalancedClose", "GN)", 0},
    {"EmptyParentheses", "()", 0},
    {"FortyLevels", Nested(40), 0},
    {"SeventyThousand", std::string(70000, 'G'), 0},
    {"LongValidList", std::string("GN") + std::string(84, ' ') + "OR CJ" + std::string(200, ' '), 0},
    {"ChineseText", "\xB9\xFA\xC4\xDA", 0},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in ParseCase's
// namespace. A failing row is then reported by its name.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class UlvestraParseTest : public ::testing::TestWithParam<ParseCase>
{
};

// Each row is parsed twice, with and without an output string, and the result must be the same.
TEST_P(UlvestraParseTest, AcceptsOnlyTheGrammar)
{
    const ParseCase& c = GetParam();
    CUlvestra ulvestra;
    // Filled beforehand so that a refusal which leaves the output untouched fails the IsEmpty
    // check below.
    CString strCondition = "stale";
    EXPECT_EQ(c.nResult, ulvestra.Parse(c.strExpression.c_str(), &strCondition)) << c.strExpression.substr(0, 80);
    EXPECT_EQ(c.nResult, ulvestra.Parse(c.strExpression.c_str(), NULL));
    if (c.nResult == 0)
    {
        EXPECT_TRUE(strCondition.IsEmpty());
        // The type text holds both codes, so a refused expression such as "GN CJ" gives 0 because
        // it was refused, not for want of a matching code.
        EXPECT_EQ(0, ulvestra.CalcQueryExpression(c.strExpression.c_str(), "GN CJ"));
    }
    else
    {
        EXPECT_FALSE(strCondition.IsEmpty());
        // Only validated tokens reach the condition: no quote but those around the LIKE patterns.
        EXPECT_EQ(std::string::npos, std::string((LPCTSTR)strCondition).find("\""));
    }
}

// GoogleTest builds the test's name from this, so pszName must be unique in the table and made of
// letters, digits or underscores.
std::string ParseCaseName(const ::testing::TestParamInfo<ParseCase>& info)
{
    return info.param.pszName;
}

INSTANTIATE_TEST_SUITE_P(Expressions, UlvestraParseTest, ::testing::ValuesIn(s_parseCases), ParseCaseName);

TEST(UlvestraTest, PrecedenceIsNotThenAndThenOr)
{
    CUlvestra ulvestra;
    // Bracketed and bare forms are paired: on type "GN", GN OR (CJ AND QH) is true, while (GN OR
    // CJ) AND QH is false because QH is absent.
    struct
    {
        const char* pszExpression;
        const char* pszType;
        int bMatch;
    } cases[] = {
        {"GN OR CJ AND QH", "GN", 1}, // GN OR (CJ AND QH)
        {"(GN OR CJ) AND QH", "GN", 0},
        {"NOT GN AND CJ", "CJ", 1}, // (NOT GN) AND CJ
        {"NOT GN AND CJ", "GN CJ", 0},
        {"GN NOT CJ", "GN", 1}, // GN AND NOT CJ
        {"GN NOT CJ", "GN CJ", 0},
        {"gn", "xx GN yy", 1}, // ASCII case ignored
        {"GN", "xx gn", 1},
        {"GN", "GNX", 0}, // whole codes only
        {"GN", "AGN", 0},
        {"ALL", "", 1},
        {"NOT ALL", "GN", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.bMatch, ulvestra.CalcQueryExpression(c.pszExpression, c.pszType) != 0)
            << c.pszExpression << " / " << c.pszType;
}

// Every valid condition run on a table of type texts selects exactly the rows
// CalcQueryExpression accepts.
TEST(UlvestraTest, ConditionSelectsTheRowsTheCalculationAccepts)
{
    CurrentDirScope cwd;
    const std::string strPath = AfxWideToGbk(cwd.Folder().File(L"types.kdf").c_str());
    ASSERT_TRUE(Gf_CreateNewsDatabase(strPath.c_str()));
    // A text's index here becomes its row's num, which is how the selected rows are matched to the
    // calculation's results later.
    const char* const types[] = {"",          "GN", "CJ",    "GN CJ",    "gn qh",       "QH YB",    "GNX", "A1 GN",
                                 "600 CJ YB", "YB", " GN  ", "CJ QH GN", "\xB9\xFA GN", "CU QH DD", "GZ"};
    CDbConnection db;
    ASSERT_TRUE(db.Open(strPath.c_str(), "News"));
    {
        // The inner scope destroys the insert statement before any select is prepared.
        CDbStatement insert;
        ASSERT_TRUE(insert.Prepare(db, "INSERT INTO News (daydate, num, type) VALUES (20260101, ?1, ?2)"));
        for (int i = 0; i < (int)(sizeof(types) / sizeof(types[0])); i++)
        {
            insert.BindInt(1, i);
            insert.BindText(2, types[i]);
            ASSERT_TRUE(insert.Execute());
        }
    }
    const char* const expressions[] = {"ALL",
                                       "GN",
                                       "GN AND NOT CJ",
                                       "GN NOT CJ",
                                       "gn or yb",
                                       "NOT GN",
                                       "(GN OR CJ) AND (QH OR NOT YB)",
                                       "A1 OR 600",
                                       "CU AND DD",
                                       "NOT NOT QH",
                                       "GN AND CJ AND QH",
                                       "NOT (GN OR CJ OR QH OR YB)"};
    CUlvestra ulvestra;
    for (const char* pszExpression : expressions)
    {
        CString strCondition;
        // Must stop the test on failure, since the condition is pasted into the SQL below.
        ASSERT_EQ(1, ulvestra.Parse(pszExpression, &strCondition)) << pszExpression;
        std::vector<int> selected;
        CDbStatement select;
        // Sorting by num gives the ascending order in which the accepted list is built, so the two
        // vectors can be compared directly.
        ASSERT_TRUE(select.Prepare(db, "SELECT num FROM News WHERE " + strCondition + " ORDER BY num"))
            << (LPCTSTR)strCondition;
        while (select.Step() == 1)
            selected.push_back((int)select.GetInt(0));
        // For "GN AND CJ AND QH" both lists should be {11}, the row "CJ QH GN": the order of codes
        // in the text does not matter.
        std::vector<int> accepted;
        for (int i = 0; i < (int)(sizeof(types) / sizeof(types[0])); i++)
            if (ulvestra.CalcQueryExpression(pszExpression, types[i]) != 0)
                accepted.push_back(i);
        EXPECT_EQ(accepted, selected) << pszExpression;
    }
}

// Every query of the news menu files the build ships parses.
TEST(UlvestraTest, ShippedNewsMenuQueriesParse)
{
    CUlvestra ulvestra;
    int nQueries = 0;
    for (const char* pszFile : {"NewsMenu.txt", "NewsTwMenu.txt", "NewsEnMenu.txt"})
    {
        std::string strText;
        ASSERT_TRUE(testsupport::ReadWholeFile(simlaunch::DosPath(std::string(NEWS_MENU_DIR) + "/" + pszFile), strText))
            << pszFile;
        std::istringstream lines(strText);
        std::string strLine;
        while (std::getline(lines, strLine))
        {
            // getline cuts at the line feed only, so the carriage return of a DOS line would
            // otherwise end up in the query.
            if (!strLine.empty() && strLine.back() == '\r')
                strLine.pop_back();
            // Only item lines carry a query: "[1]X(E:-1);GN" yields "GN", everything after the
            // first semicolon. Headings in braces and lines without a semicolon are passed over.
            size_t nSemicolon = strLine.find(';');
            if (strLine.empty() || strLine[0] != '[' || nSemicolon == std::string::npos)
                continue;
            std::string strQuery = strLine.substr(nSemicolon + 1);
            nQueries++;
            EXPECT_EQ(1, ulvestra.Parse(strQuery.c_str(), NULL)) << pszFile << ": " << strQuery;
        }
    }
    // Counted over the three files together. Without this, menus whose lines no longer fit the
    // filter above would pass with nothing parsed.
    EXPECT_GE(nQueries, 30);
}
} // namespace
