#pragma once
// CFormulaCompiler: checks a formula and compiles it into a CFormulaProgram
// (recursive descent over the lexer's tokens). NAME.LINE is compiled inline
// from the indicators the library holds, with their stored parameter values.
#include "FormulaErrors.h"
#include "FormulaProgram.h"
#include "FormulaTypes.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

// The indicators NAME.LINE refers to.
class CFormulaIndicatorSet
{
public:
    virtual ~CFormulaIndicatorSet() {}
    // The indicator of that name (without case), nullptr when none.
    virtual const FormulaSource* FindIndicator(const std::string& strName) const = 0;
};

class CFormulaCompiler
{
public:
    explicit CFormulaCompiler(const CFormulaIndicatorSet* pIndicators) : m_pIndicators(pIndicators) {}

    // Checks the record's parameters (names, and values within their bounds
    // when bCheckValues) and the text, and compiles it. False with the first
    // error.
    bool Compile(const FormulaSource& source, bool bCheckValues, CFormulaProgram& program, CFormulaError& error);

    // The record checks alone.
    static bool CheckParams(const FormulaSource& source, bool bCheckValues, CFormulaError& error);

private:
    struct NodeKey
    {
        int op;
        int a0, a1, a2;
        uint64_t constBits;
        int param;
        bool operator<(const NodeKey& other) const
        {
            return std::tie(op, a0, a1, a2, constBits, param) <
                   std::tie(other.op, other.a0, other.a1, other.a2, other.constBits, other.param);
        }
    };
    struct Context; // one text being parsed
    struct ReferencedLines
    {
        std::vector<std::string> names;
        std::vector<int> nodes;
    };

    int AddNode(FormulaNode node, const Context* pContext);
    int AddBinary(FormulaOp op, int nLeft, int nRight, const Context* pContext);
    void CompileText(Context& context);
    void ParseStatement(Context& context);
    int ParseOr(Context& context);
    int ParseAnd(Context& context);
    int ParseCompare(Context& context);
    int ParseSum(Context& context);
    int ParseTerm(Context& context);
    int ParseUnary(Context& context);
    int ParsePrimary(Context& context);
    int ParseCall(Context& context);
    int ParseReference(Context& context);

    const CFormulaIndicatorSet* m_pIndicators;
    CFormulaProgram* m_pProgram = nullptr;
    std::map<NodeKey, int> m_nodeIndex;
    std::map<std::string, ReferencedLines> m_referenced; // by upper-case indicator name
};
