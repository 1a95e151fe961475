#pragma once
// Indicator texts made at random for the line-table property (the library's
// output lines equal the formula store's): comments, CR LF, line types in
// mixed case, Chinese names and spaces around ':'; some rounds add what the
// library must refuse. Shared by the library's and the store's tests.
#include "FormulaCompiler.h"
#include "Mutation.h"

#include <string>
#include <utility>
#include <vector>

namespace generatedformulas
{
inline const char* const s_names[] = {"MA1",   "dif", "Dea",        "K",          "均线",
                                      "指标A", "x_1", "LONGNAME10", "中文名称五", "B2"};
inline const char* const s_types[] = {"LINE",  "stick",  "SignStick", "VOLSTICK", "linestick",
                                      "Cross", "circle", " STICK ",   "dots",     "Line Stick"};
inline const char* const s_comments[] = {"'中文注释", "'说明 均线", "' note", "'"};
inline const char* const s_expressions[] = {"C", "MA(C,5)", "EMA(C,12)-EMA(C,26)", "VOL", "HHV(H,9)", "REF(C,1)+1"};

// A text that is mostly correct; some rounds add what the library must refuse.
inline std::string GenerateText(mutation::Random& random)
{
    std::string strText;
    const int nStatements = 1 + random.Below(7);
    const int nFirstName = random.Below(10);
    const char* const pszBreak = random.OneIn(2) ? "\r\n" : "\n";
    for (int i = 0; i < nStatements; i++)
    {
        if (random.OneIn(3))
            strText += std::string(s_comments[random.Below(4)]) + pszBreak;
        const std::string strName = s_names[(nFirstName + i) % 10];
        std::string strSpaceBefore = random.OneIn(3) ? " " : "";
        const std::string strSpaceAfter = random.OneIn(2) ? "  " : "";
        // Rarely a break or a TAB between the name and ':' (refused).
        if (random.OneIn(20))
            strSpaceBefore = random.OneIn(2) ? "\t" : pszBreak;
        const std::string strExpression = s_expressions[random.Below(6)];
        if (random.OneIn(4))
            strText += "V" + std::to_string(i) + " = " + strExpression;
        else
        {
            strText += strName + strSpaceBefore + ":" + strSpaceAfter + strExpression;
            if (random.OneIn(2))
                strText += std::string(" [") + s_types[random.Below(10)] + "]";
        }
        strText += i + 1 < nStatements || random.OneIn(2) ? ";" : "";
        strText += pszBreak;
    }
    return strText;
}

// The output lines (name, type code) of the library's compiled program; false
// when the text does not compile.
inline bool CompiledLines(const std::string& strText, std::vector<std::pair<std::string, int>>& lines)
{
    CFormulaCompiler compiler(nullptr);
    FormulaSource source;
    source.strText = strText;
    CFormulaProgram program;
    CFormulaError error;
    lines.clear();
    if (!compiler.Compile(source, true, program, error))
        return false;
    for (const FormulaLine& line : program.m_lines)
        lines.emplace_back(line.strName, int(line.byType));
    return true;
}
}
