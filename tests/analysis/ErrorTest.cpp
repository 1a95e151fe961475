// The check of formula records: one case per error code with its span, line
// and text (after a Chinese comment and CR LF line ends), references refused
// in the kinds whose texts go to the server, and the library's keyword list,
// argument counts and line types.
#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace analysistest;

namespace
{
// Lines 1 and 2 before each case's text: a Chinese comment and a variable.
const char* const PREFIX = "'中文注释\r\nX = C;\r\n";

// One faulty formula and what the check must say about it. The two '`' are removed before the
// check sees the text; their positions become the expected end and length of the span.
struct ErrorCase
{
    // Not compared with anything the library returns. It labels the trace, picks the special
    // treatment of 26 and 28, and feeds the count of covered codes at the end of the test.
    int nCode;
    int nKind;
    // The text after the prefix; the span lies between the two '`'. No '`':
    // a record error (0 and 0, no line).
    std::string strBody;
    const char* pszMessage; // without the line prefix
    std::vector<formularef::Param> params;
};

// Zero or a negative n gives an empty string. For E24 it sets 32 '(' before the marked one and 33
// ')' at the end, so the brackets balance and only the depth of 33 is wrong.
std::string Repeat(const std::string& str, int n)
{
    std::string strAll;
    for (int i = 0; i < n; i++)
        strAll += str;
    return strAll;
}

std::vector<ErrorCase> Cases()
{
    // Holds six outputs, A1 to A6, in spite of its name; the marked A7 in the case itself is the
    // seventh and the one to be refused.
    std::string strSeven;
    for (int i = 1; i <= 6; i++)
        strSeven += "A" + std::to_string(i) + ": C;";
    // 63 variables here, the X of PREFIX and the output A make 65 statements, one over the limit
    // of 64. Without the prefix the text would hold exactly 64.
    std::string strStatements;
    for (int i = 1; i <= 63; i++)
        strStatements += "V" + std::to_string(i) + "=1;";
    return {
        {1, 0, "A: C `$` 2", "非法字符“$”"},
        {2, 0, "A`：`C", "全角符号“：”不能用在公式里，请改用半角符号"},
        {3, 0, "A: C + `\"`", "公式里不能有双引号"},
        {4, 0, "A: C + `1.2.3`", "数字“1.2.3”写法不对"},
        {5, 0, "A: C + `ZZZ`", "名称“ZZZ”没有定义"},
        {6, 0, "A: MA`(`C,5", "括号不配对，缺少“)”"},
        {7, 0, "A: C `,` 2", "这里不应出现“,”"},
        {8, 0, "A: `MA(C)`", "函数MA要2个参数，这里有1个"},
        {9, 0, "A: X`(`1)", "X不是函数，后面不能加括号"},
        {10, 0, "A: C `+`", "表达式没有写完"},
        {11, 0, "`X` = 2; A: X", "名称“X”已经定义过"},
        {12, 1, "`C` = 2", "“C”是参数或行情数据名，不能重新定义（比较相等请用“==”）"},
        {13, 0, "`ABCDEFGHIJK`: C", "输出名称“ABCDEFGHIJK”超过10个字节"},
        {14, 0, strSeven + "`A7`: C", "指标公式最多6条输出线"},
        {15, 0, "A: C `[DOTS]`", "没有线型“DOTS”，可用：LINE STICK SIGNSTICK VOLSTICK LINESTICK CROSS CIRCLE"},
        {16, 1, "C > 1 `[STICK]`", "线型只能写在指标公式输出语句的末尾"},
        {17, 0, "A: C `=` 1", "单个“=”只用于定义中间变量，比较相等请用“==”"},
        {18, 0, "A: MA(C,`C+1`)", "MA的第2个参数必须是常数或公式参数"},
        {19, 0, "A: C '说明`:`x", "注释里不能有“:”"},
        {20, 0, "C + `1`", "指标公式至少要有一条带名称的输出，例如 DIF: EMA(C,12)-EMA(C,26)"},
        {21, 3, "C > 1;\r\n`Y` = 2", "这类公式只能有一个结果，而且要写在最后"},
        {22, 2, "`HOLD`: C > 1", "买卖点公式的输出名只能是 BUY、SELL、STOPLOSS、PROFIT、PROFITSTOP，各用一次"},
        {22, 2, "BUY: C > 1; `buy`: C < 1",
         "买卖点公式的输出名只能是 BUY、SELL、STOPLOSS、PROFIT、PROFITSTOP，各用一次"},
        {24, 0, "A: " + Repeat("(", 32) + "`(`C" + Repeat(")", 33), "括号或函数嵌套超过32层"},
        {25, 0, "A: C", "参数名“1N”不对：字母开头，只含字母和数字，最多10个字符", {{"1N", 1, 0, 0}}},
        {26, 0, "A: MA(C,N)", "参数N的缺省值300不在1到250之间", {{"N", 300, 1, 250}}},
        {27, 0, "A: `NOSUCH.DIF`", "指标“NOSUCH”不存在或没有输出线“DIF”"},
        {28, 0, "A: `F2.B`", "指标引用出现循环：F1->F2->F1"},
        {29, 0, "`A\r\n:` C", "输出名称和冒号之间不能换行或用Tab"},
        {30, 0, strStatements + "A: C", "公式太复杂（超过1024个计算节点或64条语句）"},
        {31, 0, "A: C > 1 `>` 0", "比较运算不能连写，请用 AND"},
        {32, 0, "A: C", "参数名“MA”重复或与函数同名", {{"MA", 1, 0, 0}}},
        {33, 1, "`MACD.DIF` > 0", "选股公式和买卖点公式不能引用指标线“MACD.DIF”"},
    };
}

// The indicators references resolve against: MACD, and F1 and F2 that refer
// to each other.
void FlashIndicators(CAnalysis& analysis)
{
    // The vector may go at the end of this function because the library keeps its own copy of the
    // records.
    std::vector<CBaseIndexSet> table;
    table.push_back(RecordOf(*formularef::FindSystemFormula("MACD", 0)));
    table.push_back(MakeRecord("F1", 0, "A: F2.B"));
    table.push_back(MakeRecord("F2", 0, "B: F1.A"));
    analysis.FlashAllGraphIndex(table.data(), static_cast<WORD>(table.size()));
}

int LineOf(const std::string& strText, size_t nOffset)
{
    return 1 + static_cast<int>(std::count(strText.begin(), strText.begin() + nOffset, '\n'));
}
}

TEST(AnalysisErrorTest, EveryCodeWithItsSpanLineAndText)
{
    CAnalysis analysis;
    // Must come before the loop: E27, E28 and E33 name indicators that are looked up in this
    // table.
    FlashIndicators(analysis);
    std::vector<int> codes;
    for (const ErrorCase& test : Cases())
    {
        codes.push_back(test.nCode);
        std::string strBody = test.strBody;
        const size_t nOpen = strBody.find('`');
        const bool bRecord = nOpen == std::string::npos;
        size_t nClose = 0;
        if (!bRecord)
        {
            // The first mark goes before the second is sought, so both offsets fit the text
            // without marks. "A: C `$` 2" gives nOpen 5, then nClose 6, a span of one byte.
            strBody.erase(nOpen, 1);
            nClose = strBody.find('`');
            strBody.erase(nClose, 1);
        }
        // The prefix takes part in the cases: E9 calls its X like a function and E11 defines it a
        // second time.
        const std::string strText = PREFIX + strBody;
        SCOPED_TRACE("E" + std::to_string(test.nCode) + ": " + strText);
        // E28 expects the cycle F1->F2->F1, so the record under check must itself be called F1;
        // its text refers to F2, whose stored text leads back to F1.
        const CBaseIndexSet record = MakeRecord(test.nCode == 28 ? "F1" : "T", test.nKind, strText, test.params);
        // Preset to a value no case expects, so a check that leaves them unwritten fails, also
        // where 0 is wanted.
        WORD wEnd = 0xFFFF, wLength = 0xFFFF;
        EXPECT_EQ(analysis.IsPassExamine(&record, wEnd, wLength), 0);
        if (bRecord)
        {
            EXPECT_EQ(wEnd, 0);
            EXPECT_EQ(wLength, 0);
            EXPECT_STREQ(analysis.GetLastError(), test.pszMessage);
        }
        else
        {
            const size_t nStart = strlen(PREFIX) + nOpen;
            const size_t nEnd = strlen(PREFIX) + nClose;
            // The end is the offset just after the last byte of the span, counted in bytes from
            // the start of the whole text; the start is the end minus the length.
            EXPECT_EQ(wEnd, nEnd);
            EXPECT_EQ(wLength, nEnd - nStart);
            const std::string strWant = "第" + std::to_string(LineOf(strText, nStart)) + "行：" + test.pszMessage;
            EXPECT_EQ(std::string(analysis.GetLastError()), strWant);
        }
        // A failed check computes nothing either.
        std::vector<float> result(4 * 8, -1.0f);
        // The buffer above has 8 floats for each of the 4 bars; six output lines, the most
        // allowed, need 6 + 1 = 7.
        const std::vector<Bar> bars = formularef::MakeBars(4);
        // Not 0, so that the reach of 0 expected after a refused formula must have been written by
        // the call.
        WORD wReach = 7;
        EXPECT_EQ(analysis.GetIndexValue(&record, Records(bars), result.data(), 4, 1440, 100.0f, wReach, nullptr, 1,
                                         nullptr, nullptr),
                  test.nCode == 26 ? 1 : 0); // values beyond their bounds are still computed
        if (test.nCode != 26)
        {
            EXPECT_EQ(wReach, 0);
        }
    }
    // E23 has a case of its own below.
    codes.push_back(23);
    // E22 has two cases, so its code is listed twice. unique drops only neighbours that are equal,
    // hence the sort first.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // ASSERT, because the loop below indexes up to codes[32]. With 33 different codes, codes[i -
    // 1] == i shows that none from 1 to 33 is left out.
    ASSERT_EQ(codes.size(), 33u);
    for (int i = 1; i <= 33; i++)
        EXPECT_EQ(codes[i - 1], i);
}

TEST(AnalysisErrorTest, EmptyTextAndCorrectText)
{
    CAnalysis analysis;
    WORD wEnd = 1, wLength = 1;
    // Where a Chinese character takes two bytes, 11 bytes are the comment with its line end: 1 + 4
    // * 2 + 2. What follows is only blanks, line ends and semicolons, which still counts as empty.
    CBaseIndexSet record = MakeRecord("T", 0, std::string(PREFIX).substr(0, 11) + " ;\r\n; ");
    EXPECT_EQ(analysis.IsPassExamine(&record, wEnd, wLength), 0);
    EXPECT_STREQ(analysis.GetLastError(), "第1行：公式是空的");
    EXPECT_EQ(wEnd, 0);
    EXPECT_EQ(wLength, 0);
    record = MakeRecord("T", 0, std::string(PREFIX) + "A: X;");
    // The same object has just refused a text, so the empty error below shows that a check that
    // passes clears the last message.
    EXPECT_NE(analysis.IsPassExamine(&record, wEnd, wLength), 0);
    EXPECT_STREQ(analysis.GetLastError(), "");
    // No indicators were flashed into this object, so the shipped formulas must pass without
    // referring to other indicators.
    for (const formularef::SystemFormula& formula : formularef::SystemFormulas())
    {
        const CBaseIndexSet system = RecordOf(formula);
        EXPECT_NE(analysis.IsPassExamine(&system, wEnd, wLength), 0) << formula.pszName << analysis.GetLastError();
    }
}

// NAME.LINE: refused where the text goes to the server, kept in kinds 0 and 3.
TEST(AnalysisErrorTest, IndicatorLinesOnlyInIndicatorsAndColourRules)
{
    CAnalysis analysis;
    FlashIndicators(analysis);
    // The three texts differ because the kinds demand different forms: kind 0 needs a named
    // output, kind 2 a name such as BUY, and kinds 1 and 3 take a bare condition.
    const char* const pszText = "X: MACD.DIF > 0";
    const char* const pszBare = "MACD.DIF > 0";
    for (int nKind = 0; nKind <= 3; nKind++)
    {
        SCOPED_TRACE(nKind);
        const CBaseIndexSet record =
            MakeRecord("T", nKind, nKind == 2 ? "BUY: MACD.DIF > 0" : (nKind == 0 ? pszText : pszBare));
        WORD wEnd = 0, wLength = 0;
        const int nPass = analysis.IsPassExamine(&record, wEnd, wLength);
        if (nKind == 1 || nKind == 2)
        {
            EXPECT_EQ(nPass, 0);
            EXPECT_STREQ(analysis.GetLastError(), "第1行：选股公式和买卖点公式不能引用指标线“MACD.DIF”");
            EXPECT_EQ(wLength, 8);
            // There is no prefix here. "MACD.DIF" has 8 bytes and ends at 8 when bare; "BUY: "
            // puts 5 bytes before it, so it ends at 13.
            EXPECT_EQ(wEnd, nKind == 2 ? 13 : 8);
        }
        else
            EXPECT_NE(nPass, 0) << analysis.GetLastError();
    }
}

TEST(AnalysisErrorTest, ArgumentCountsKeywordsAndLineTypes)
{
    CAnalysis analysis;
    EXPECT_EQ(analysis.GetFunParamNum("MA"), 2);
    EXPECT_EQ(analysis.GetFunParamNum("sma"), 3);
    EXPECT_EQ(analysis.GetFunParamNum("IF"), 3);
    // 0 is the answer for a data name, for an unknown name and for null alike, so it does not tell
    // whether a name exists.
    EXPECT_EQ(analysis.GetFunParamNum("C"), 0);
    EXPECT_EQ(analysis.GetFunParamNum("SAR"), 3);
    EXPECT_EQ(analysis.GetFunParamNum("NOSUCH"), 0);
    EXPECT_EQ(analysis.GetFunParamNum(nullptr), 0);

    // A blank at both ends, each name once, upper case, followed by one blank.
    const std::string strList = lpszFun;
    ASSERT_GE(strList.size(), 3u);
    EXPECT_EQ(strList.front(), ' ');
    EXPECT_EQ(strList.back(), ' ');
    EXPECT_EQ(strList.find("  "), std::string::npos);
    std::vector<std::string> names;
    // Starting at 1 skips the opening blank, and the closing one ends the walk: " C MA " gives C
    // at 1 and MA at 3, then nPos is 6, the size.
    size_t nPos = 1;
    while (nPos < strList.size())
    {
        const size_t nBlank = strList.find(' ', nPos);
        names.push_back(strList.substr(nPos, nBlank - nPos));
        nPos = nBlank + 1;
    }
    for (const std::string& strName : names)
    {
        EXPECT_EQ(std::count(names.begin(), names.end(), strName), 1) << strName;
        for (char ch : strName)
            EXPECT_FALSE(ch >= 'a' && ch <= 'z') << strName;
    }
    // The order counts, as the vectors are compared item by item. CROSS is both a function and a
    // line type; it stands once, among the functions, and is therefore absent from the line types
    // at the end.
    const char* const pszExpected[] = {
        "CLOSE",  "C",         "OPEN",     "O",         "HIGH",   "H",       "LOW",      "L",      "VOL", "V",
        "AMOUNT", "DATE",      "TIME",     "WEEKDAY",   "PERIOD", "VOLUNIT", "EXCHRT",   "REF",    "MA",  "SUM",
        "EMA",    "SMA",       "DMA",      "HHV",       "LLV",    "COUNT",   "BARSLAST", "BARPOS", "STD", "STDP",
        "AVEDEV", "IF",        "NOT",      "BETWEEN",   "CROSS",  "ABS",     "SQRT",     "LN",     "LOG", "EXP",
        "SGN",    "INTPART",   "MAX",      "MIN",       "POW",    "MOD",     "SAR",      "AND",    "OR",  "LINE",
        "STICK",  "SIGNSTICK", "VOLSTICK", "LINESTICK", "CIRCLE"};
    EXPECT_EQ(names, std::vector<std::string>(std::begin(pszExpected), std::end(pszExpected)));
    const struct
    {
        const char* pszName;
        BYTE byCode;
    } types[] = {{"LINE", 0},      {"STICK", 1}, {"SIGNSTICK", 2}, {"VOLSTICK", 3},
                 {"LINESTICK", 4}, {"CROSS", 5}, {"CIRCLE", 6}};
    static_assert(sizeof(GLineTypes) == 7 * 12, "seven entries of 12 bytes");
    for (int i = 0; i < 7; i++)
    {
        EXPECT_STREQ(GLineTypes[i].m_szName, types[i].pszName);
        EXPECT_EQ(GLineTypes[i].m_byCode, types[i].byCode);
        // The blanks on both sides make it a search for whole names; a plain STICK would also be
        // found inside SIGNSTICK.
        EXPECT_NE(strList.find(std::string(" ") + types[i].pszName + " "), std::string::npos);
    }

    // GetVersion is given no size, so the caller has to provide the room; "1.0" takes 4 bytes with
    // its end.
    char szVersion[16] = {};
    analysis.GetVersion(szVersion);
    EXPECT_STREQ(szVersion, "1.0");
}
