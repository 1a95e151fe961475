#include "FormulaCompiler.h"

#include "FormulaLexer.h"

#include <cstring>

struct CFormulaCompiler::Context
{
    const FormulaSource* pSource = nullptr;
    int nKind = 0;
    std::vector<FormulaToken> tokens;
    size_t nPos = 0;
    std::vector<std::string> chain;  // upper-case names of the indicators being compiled
    bool bParamsConst = false;       // a referenced indicator: parameters are its stored values
    int nDepth = 0;                  // NAME.LINE levels above this text
    std::map<std::string, int> vars; // upper-case name -> node
    int nNesting = 0;
    int nStatements = 0;
    bool bResult = false; // kinds 1 and 3: the result has been seen
    std::vector<int> outputs;
    std::vector<FormulaLine> lines;
    std::vector<uint8_t> bits;

    const FormulaToken& Peek(size_t nAhead = 0) const
    {
        const size_t i = nPos + nAhead < tokens.size() ? nPos + nAhead : tokens.size() - 1;
        const FormulaToken& token = tokens[i];
        // A lexical error is reported when the parser reaches it.
        if (token.kind == FTK_ERROR && nAhead == 0)
            throw token.error;
        return token;
    }
    const FormulaToken& Next()
    {
        const FormulaToken& token = Peek();
        if (nPos + 1 < tokens.size())
            nPos++;
        return token;
    }
    const FormulaToken& Previous() const { return tokens[nPos > 0 ? nPos - 1 : 0]; }
    bool IsSymbol(int nSymbol, size_t nAhead = 0) const
    {
        const FormulaToken& token = Peek(nAhead);
        return token.kind == FTK_SYMBOL && token.nSymbol == nSymbol;
    }
    bool IsWord(const char* pszWord) const
    {
        const FormulaToken& token = Peek();
        return token.kind == FTK_NAME && FormulaUpper(token.strText) == pszWord;
    }
    int ParamIndex(const std::string& strUpper) const
    {
        for (int i = 0; i < pSource->nParams; i++)
        {
            if (FormulaUpper(pSource->strParamNames[i]) == strUpper)
                return i;
        }
        return -1;
    }
};

namespace
{
CFormulaError MakeError(FormulaErrorCode code, int nStart, int nEnd, int nLine,
                        const std::string& strArg = std::string())
{
    CFormulaError error;
    error.code = code;
    error.nEnd = nEnd;
    error.nLength = nEnd - nStart;
    error.nLine = nLine;
    error.strArg1 = strArg;
    return error;
}

CFormulaError TokenError(FormulaErrorCode code, const FormulaToken& token, const std::string& strArg = std::string())
{
    return MakeError(code, token.nStart, token.End(), token.nLine, strArg);
}

CFormulaError RecordError(FormulaErrorCode code, const std::string& strArg = std::string())
{
    CFormulaError error;
    error.code = code;
    error.nEnd = 0;
    error.nLength = 0;
    error.nLine = 0;
    error.strArg1 = strArg;
    return error;
}

// A series name: a function without arguments (C, VOL, DATE, BARPOS, ...).
bool IsSeriesName(const std::string& strName)
{
    const FormulaFunctionInfo* pInfo = FindFormulaFunction(strName);
    return pInfo != nullptr && pInfo->byArgs == 0;
}

bool IsPointwise(FormulaOp op)
{
    return op >= FOP_NEG || (op >= FOP_ABS && op <= FOP_MOD) || op == FOP_IF || op == FOP_NOT || op == FOP_BETWEEN;
}

const char* const s_tradeNames[] = {"BUY", "SELL", "STOPLOSS", "PROFIT", "PROFITSTOP"};
}

bool CFormulaCompiler::CheckParams(const FormulaSource& source, bool bCheckValues, CFormulaError& error)
{
    for (int i = 0; i < source.nParams; i++)
    {
        const std::string& strName = source.strParamNames[i];
        bool bValid = !strName.empty() && strName.size() <= FORMULA_NAME_MAX &&
                      ((strName[0] >= 'A' && strName[0] <= 'Z') || (strName[0] >= 'a' && strName[0] <= 'z'));
        for (char ch : strName)
        {
            if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
                bValid = false;
        }
        if (!bValid)
        {
            error = RecordError(FERR_PARAM_NAME, strName);
            return false;
        }
    }
    for (int i = 0; i < source.nParams; i++)
    {
        const std::string strUpper = FormulaUpper(source.strParamNames[i]);
        bool bDuplicate = FindFormulaFunction(strUpper) != nullptr || strUpper == "AND" || strUpper == "OR";
        for (int j = 0; j < i; j++)
            bDuplicate = bDuplicate || FormulaUpper(source.strParamNames[j]) == strUpper;
        if (bDuplicate)
        {
            error = RecordError(FERR_PARAM_DUPLICATE, source.strParamNames[i]);
            return false;
        }
    }
    if (bCheckValues)
    {
        for (int i = 0; i < source.nParams; i++)
        {
            const bool bNoBounds = source.nLower[i] == 0 && source.nUpper[i] == 0;
            if (!bNoBounds && (source.nValue[i] < source.nLower[i] || source.nValue[i] > source.nUpper[i]))
            {
                error = RecordError(FERR_PARAM_VALUE, source.strParamNames[i]);
                error.nArg1 = source.nValue[i];
                error.nArg2 = source.nLower[i];
                error.nArg3 = source.nUpper[i];
                return false;
            }
        }
    }
    return true;
}

bool CFormulaCompiler::Compile(const FormulaSource& source, bool bCheckValues, CFormulaProgram& program,
                               CFormulaError& error)
{
    error = CFormulaError();
    program = CFormulaProgram();
    m_nodeIndex.clear();
    m_referenced.clear();
    if (!CheckParams(source, bCheckValues, error))
        return false;
    m_pProgram = &program;
    Context context;
    context.pSource = &source;
    context.nKind = source.nKind;
    if (source.nKind == FORMULA_CORE_KIND_INDICATOR && !source.strName.empty())
        context.chain.push_back(FormulaUpper(source.strName));
    try
    {
        CompileText(context);
    }
    catch (const CFormulaError& thrown)
    {
        error = thrown;
        program = CFormulaProgram();
        m_pProgram = nullptr;
        return false;
    }
    program.m_nKind = source.nKind;
    program.m_nParams = source.nParams;
    program.m_outputs = context.outputs;
    program.m_lines = context.lines;
    program.m_signalBits = context.bits;
    m_pProgram = nullptr;
    return true;
}

int CFormulaCompiler::AddNode(FormulaNode node, const Context*)
{
    node.bScalar = node.op == FOP_CONST || node.op == FOP_PARAM;
    if (IsPointwise(node.op))
    {
        node.bScalar = true;
        for (int i = 0; i < node.nArgs; i++)
            node.bScalar = node.bScalar && m_pProgram->m_nodes[node.nArg[i]].bScalar;
    }
    NodeKey key;
    key.op = node.op;
    key.a0 = node.nArg[0];
    key.a1 = node.nArg[1];
    key.a2 = node.nArg[2];
    memcpy(&key.constBits, &node.fConst, sizeof(key.constBits));
    key.param = node.nParam;
    auto it = m_nodeIndex.find(key);
    if (it != m_nodeIndex.end())
        return it->second;
    if (static_cast<int>(m_pProgram->m_nodes.size()) >= FORMULA_NODE_MAX)
        throw RecordError(FERR_TOO_COMPLEX);
    const int nIndex = static_cast<int>(m_pProgram->m_nodes.size());
    m_pProgram->m_nodes.push_back(node);
    m_nodeIndex[key] = nIndex;
    return nIndex;
}

int CFormulaCompiler::AddBinary(FormulaOp op, int nLeft, int nRight, const Context* pContext)
{
    FormulaNode node;
    node.op = op;
    node.nArgs = 2;
    node.nArg[0] = nLeft;
    node.nArg[1] = nRight;
    return AddNode(node, pContext);
}

void CFormulaCompiler::CompileText(Context& context)
{
    context.tokens = CFormulaLexer::Tokenize(context.pSource->strText);
    // Lexical errors first: a stray symbol makes what stands before it look wrong.
    if (context.tokens.back().kind == FTK_ERROR)
        throw context.tokens.back().error;
    for (;;)
    {
        const FormulaToken& token = context.Peek();
        if (token.kind == FTK_END)
            break;
        if (context.IsSymbol(';'))
        {
            context.Next();
            continue;
        }
        if (++context.nStatements > FORMULA_STATEMENT_MAX)
            throw RecordError(FERR_TOO_COMPLEX);
        // Kinds 1 and 3: the result is the last statement.
        if (context.bResult)
            throw TokenError(FERR_ONE_RESULT, token, token.strText);
        ParseStatement(context);
        const FormulaToken& after = context.Peek();
        if (after.kind == FTK_END)
            break;
        if (context.IsSymbol(';'))
        {
            context.Next();
            continue;
        }
        if (context.IsSymbol('='))
            throw TokenError(FERR_SINGLE_EQUAL, after);
        if (after.kind == FTK_LINE_TYPE)
            throw TokenError(FERR_LINE_TYPE_PLACE, after);
        throw TokenError(FERR_UNEXPECTED, after, after.strText);
    }
    const FormulaToken& last = context.Previous();
    if (context.nStatements == 0)
        throw MakeError(FERR_EMPTY, 0, 0, 1);
    if (context.nKind == FORMULA_CORE_KIND_INDICATOR && context.outputs.empty())
        throw TokenError(FERR_NO_OUTPUT, last);
    if ((context.nKind == FORMULA_CORE_KIND_SELECTION || context.nKind == FORMULA_CORE_KIND_COLOUR) && !context.bResult)
        throw TokenError(FERR_ONE_RESULT, last);
    if (context.nKind == FORMULA_CORE_KIND_TRADE && context.outputs.empty())
        throw TokenError(FERR_TRADE_NAME, last);
}

void CFormulaCompiler::ParseStatement(Context& context)
{
    const FormulaToken& first = context.Peek();
    const bool bAssign = first.kind == FTK_NAME && context.IsSymbol('=', 1);
    const bool bOutput = first.kind == FTK_NAME && context.IsSymbol(':', 1);
    if (bAssign || bOutput)
    {
        const FormulaToken name = context.Next();
        const FormulaToken mark = context.Next();
        const std::string strUpper = FormulaUpper(name.strText);
        if (bOutput)
        {
            // Name and ':' on one line, without TAB: the store finds the name so.
            for (int i = name.End(); i < mark.nStart; i++)
            {
                const char ch = context.pSource->strText[i];
                if (ch == '\r' || ch == '\n' || ch == '\t')
                    throw MakeError(FERR_NAME_BREAK, name.nStart, mark.End(), name.nLine);
            }
        }
        // Signals of kind 2: the five names, each once.
        uint8_t bySignal = 0;
        if (bOutput && context.nKind == FORMULA_CORE_KIND_TRADE)
        {
            for (size_t i = 0; i < sizeof(s_tradeNames) / sizeof(s_tradeNames[0]); i++)
            {
                if (strUpper == s_tradeNames[i])
                    bySignal = static_cast<uint8_t>(1u << i);
            }
            bool bUsed = false;
            for (uint8_t byUsed : context.bits)
                bUsed = bUsed || byUsed == bySignal;
            if (bySignal == 0 || bUsed)
                throw TokenError(FERR_TRADE_NAME, name);
        }
        if (name.strText.size() > static_cast<size_t>(FORMULA_NAME_MAX))
            throw TokenError(FERR_NAME_LENGTH, name, name.strText);
        if (context.ParamIndex(strUpper) >= 0 || IsSeriesName(strUpper) || strUpper == "AND" || strUpper == "OR")
            throw TokenError(FERR_RESERVED_NAME, name, name.strText);
        if (context.vars.count(strUpper) != 0)
            throw TokenError(FERR_DEFINED_TWICE, name, name.strText);
        if (bOutput && context.nKind == FORMULA_CORE_KIND_INDICATOR &&
            static_cast<int>(context.outputs.size()) >= FORMULA_OUTPUT_MAX)
            throw TokenError(FERR_TOO_MANY_LINES, name);
        const int nNode = ParseOr(context);
        uint8_t byType = 0;
        const FormulaToken& after = context.Peek();
        if (after.kind == FTK_LINE_TYPE)
        {
            if (!bOutput || context.nKind != FORMULA_CORE_KIND_INDICATOR)
                throw TokenError(FERR_LINE_TYPE_PLACE, after);
            bool bKnown = false;
            for (const FormulaLineType& type : g_formulaLineTypes)
            {
                if (FormulaSameName(after.strText, type.pszName))
                {
                    byType = type.byCode;
                    bKnown = true;
                }
            }
            if (!bKnown)
                throw TokenError(FERR_LINE_TYPE, after, after.strText);
            context.Next();
        }
        context.vars[strUpper] = nNode;
        if (bOutput)
        {
            context.outputs.push_back(nNode);
            if (context.nKind == FORMULA_CORE_KIND_INDICATOR)
            {
                FormulaLine line;
                line.strName = name.strText;
                line.byType = byType;
                context.lines.push_back(line);
            }
            else if (context.nKind == FORMULA_CORE_KIND_TRADE)
                context.bits.push_back(bySignal);
            else
                context.bResult = true;
        }
        return;
    }
    // A bare result.
    const int nNode = ParseOr(context);
    const FormulaToken& last = context.Previous();
    if (context.Peek().kind == FTK_LINE_TYPE)
        throw TokenError(FERR_LINE_TYPE_PLACE, context.Peek());
    if (context.nKind == FORMULA_CORE_KIND_INDICATOR)
        throw TokenError(FERR_NO_OUTPUT, last);
    if (context.nKind == FORMULA_CORE_KIND_TRADE)
        throw TokenError(FERR_TRADE_NAME, last);
    context.outputs.push_back(nNode);
    context.bResult = true;
}

int CFormulaCompiler::ParseOr(Context& context)
{
    int nLeft = ParseAnd(context);
    while (context.IsWord("OR"))
    {
        context.Next();
        nLeft = AddBinary(FOP_OR, nLeft, ParseAnd(context), &context);
    }
    return nLeft;
}

int CFormulaCompiler::ParseAnd(Context& context)
{
    int nLeft = ParseCompare(context);
    while (context.IsWord("AND"))
    {
        context.Next();
        nLeft = AddBinary(FOP_AND, nLeft, ParseCompare(context), &context);
    }
    return nLeft;
}

namespace
{
FormulaOp CompareOp(const FormulaToken& token)
{
    if (token.kind != FTK_SYMBOL)
        return FOP_CONST;
    switch (token.nSymbol)
    {
    case '<':
        return FOP_LT;
    case '>':
        return FOP_GT;
    case FSYM_LE:
        return FOP_LE;
    case FSYM_GE:
        return FOP_GE;
    case FSYM_EQ:
        return FOP_EQ;
    case FSYM_NE:
        return FOP_NE;
    default:
        return FOP_CONST;
    }
}
}

int CFormulaCompiler::ParseCompare(Context& context)
{
    const int nLeft = ParseSum(context);
    const FormulaOp op = CompareOp(context.Peek());
    if (context.IsSymbol('='))
        throw TokenError(FERR_SINGLE_EQUAL, context.Peek());
    if (op == FOP_CONST)
        return nLeft;
    context.Next();
    const int nRight = ParseSum(context);
    if (CompareOp(context.Peek()) != FOP_CONST)
        throw TokenError(FERR_CHAINED, context.Peek());
    if (context.IsSymbol('='))
        throw TokenError(FERR_SINGLE_EQUAL, context.Peek());
    return AddBinary(op, nLeft, nRight, &context);
}

int CFormulaCompiler::ParseSum(Context& context)
{
    int nLeft = ParseTerm(context);
    while (context.IsSymbol('+') || context.IsSymbol('-'))
    {
        const FormulaOp op = context.Next().nSymbol == '+' ? FOP_ADD : FOP_SUB;
        nLeft = AddBinary(op, nLeft, ParseTerm(context), &context);
    }
    return nLeft;
}

int CFormulaCompiler::ParseTerm(Context& context)
{
    int nLeft = ParseUnary(context);
    while (context.IsSymbol('*') || context.IsSymbol('/'))
    {
        const FormulaOp op = context.Next().nSymbol == '*' ? FOP_MUL : FOP_DIV;
        nLeft = AddBinary(op, nLeft, ParseUnary(context), &context);
    }
    return nLeft;
}

int CFormulaCompiler::ParseUnary(Context& context)
{
    bool bNegative = false;
    while (context.IsSymbol('+') || context.IsSymbol('-'))
    {
        if (context.Next().nSymbol == '-')
            bNegative = !bNegative;
    }
    const int nOperand = ParsePrimary(context);
    if (!bNegative)
        return nOperand;
    FormulaNode node;
    node.op = FOP_NEG;
    node.nArgs = 1;
    node.nArg[0] = nOperand;
    return AddNode(node, &context);
}

int CFormulaCompiler::ParsePrimary(Context& context)
{
    const FormulaToken& token = context.Peek();
    if (token.kind == FTK_NUMBER)
    {
        context.Next();
        FormulaNode node;
        node.op = FOP_CONST;
        node.fConst = token.fValue;
        return AddNode(node, &context);
    }
    if (token.kind == FTK_END || context.IsSymbol(';'))
    {
        const FormulaToken& last = context.Previous();
        throw TokenError(FERR_INCOMPLETE, last);
    }
    if (token.kind == FTK_LINE_TYPE)
        throw TokenError(FERR_LINE_TYPE_PLACE, token);
    if (context.IsSymbol('='))
        throw TokenError(FERR_SINGLE_EQUAL, token);
    if (context.IsSymbol('('))
    {
        const FormulaToken open = context.Next();
        if (++context.nNesting > FORMULA_NESTING_MAX)
            throw TokenError(FERR_NESTING, open);
        const int nInner = ParseOr(context);
        if (!context.IsSymbol(')'))
        {
            if (context.Peek().kind == FTK_END || context.IsSymbol(';'))
                throw TokenError(FERR_UNCLOSED, open);
            throw TokenError(FERR_UNEXPECTED, context.Peek(), context.Peek().strText);
        }
        context.Next();
        context.nNesting--;
        return nInner;
    }
    if (token.kind != FTK_NAME)
        throw TokenError(FERR_UNEXPECTED, token, token.strText);
    const std::string strUpper = FormulaUpper(token.strText);
    if (strUpper == "AND" || strUpper == "OR")
        throw TokenError(FERR_UNEXPECTED, token, token.strText);
    if (context.IsSymbol('(', 1))
        return ParseCall(context);
    if (context.IsSymbol('.', 1))
        return ParseReference(context);
    context.Next();
    const int nParam = context.ParamIndex(strUpper);
    if (nParam >= 0)
    {
        FormulaNode node;
        if (context.bParamsConst)
        {
            node.op = FOP_CONST;
            node.fConst = context.pSource->nValue[nParam];
        }
        else
        {
            node.op = FOP_PARAM;
            node.nParam = nParam;
        }
        return AddNode(node, &context);
    }
    auto it = context.vars.find(strUpper);
    if (it != context.vars.end())
        return it->second;
    const FormulaFunctionInfo* pInfo = FindFormulaFunction(strUpper);
    if (pInfo != nullptr)
    {
        if (pInfo->byArgs != 0)
        {
            CFormulaError error = TokenError(FERR_ARG_COUNT, token, pInfo->pszName);
            error.nArg1 = pInfo->byArgs;
            error.nArg2 = 0;
            throw error;
        }
        FormulaNode node;
        node.op = pInfo->op;
        return AddNode(node, &context);
    }
    throw TokenError(FERR_UNDEFINED, token, token.strText);
}

int CFormulaCompiler::ParseCall(Context& context)
{
    const FormulaToken name = context.Next();
    const FormulaToken open = context.Next();
    const std::string strUpper = FormulaUpper(name.strText);
    const FormulaFunctionInfo* pInfo = FindFormulaFunction(strUpper);
    if (pInfo == nullptr)
    {
        if (context.ParamIndex(strUpper) >= 0 || context.vars.count(strUpper) != 0)
            throw TokenError(FERR_NOT_FUNCTION, open, name.strText);
        throw TokenError(FERR_UNDEFINED, name, name.strText);
    }
    if (++context.nNesting > FORMULA_NESTING_MAX)
        throw TokenError(FERR_NESTING, open);
    std::vector<int> args;
    std::vector<std::pair<int, int>> spans; // first and last token of each argument
    if (!context.IsSymbol(')'))
    {
        for (;;)
        {
            const size_t nFirst = context.nPos;
            const int nArg = ParseOr(context);
            args.push_back(nArg);
            spans.push_back(std::make_pair(static_cast<int>(nFirst), static_cast<int>(context.nPos) - 1));
            if (context.IsSymbol(','))
            {
                context.Next();
                continue;
            }
            if (context.IsSymbol(')'))
                break;
            if (context.Peek().kind == FTK_END || context.IsSymbol(';'))
                throw TokenError(FERR_UNCLOSED, open);
            throw TokenError(FERR_UNEXPECTED, context.Peek(), context.Peek().strText);
        }
    }
    const FormulaToken close = context.Next();
    context.nNesting--;
    if (static_cast<int>(args.size()) != pInfo->byArgs)
    {
        CFormulaError error = MakeError(FERR_ARG_COUNT, name.nStart, close.End(), name.nLine, pInfo->pszName);
        error.nArg1 = pInfo->byArgs;
        error.nArg2 = static_cast<int>(args.size());
        throw error;
    }
    for (size_t i = 0; i < args.size(); i++)
    {
        if ((pInfo->byConstArgs & (1u << i)) != 0 && !m_pProgram->m_nodes[args[i]].bScalar)
        {
            const FormulaToken& first = context.tokens[spans[i].first];
            const FormulaToken& last = context.tokens[spans[i].second];
            CFormulaError error = MakeError(FERR_CONST_ARG, first.nStart, last.End(), first.nLine, pInfo->pszName);
            error.nArg1 = static_cast<int>(i) + 1;
            throw error;
        }
    }
    FormulaNode node;
    node.op = pInfo->op;
    node.nArgs = static_cast<uint8_t>(args.size());
    for (size_t i = 0; i < args.size(); i++)
        node.nArg[i] = args[i];
    return AddNode(node, &context);
}

int CFormulaCompiler::ParseReference(Context& context)
{
    const FormulaToken name = context.Next();
    context.Next(); // '.'
    const FormulaToken& lineToken = context.Peek();
    if (lineToken.kind != FTK_NAME)
    {
        if (lineToken.kind == FTK_END || context.IsSymbol(';'))
            throw TokenError(FERR_INCOMPLETE, context.Previous());
        throw TokenError(FERR_UNEXPECTED, lineToken, lineToken.strText);
    }
    const FormulaToken line = context.Next();
    const int nStart = name.nStart;
    const int nEnd = line.End();
    const std::string strWhole = context.pSource->strText.substr(nStart, nEnd - nStart);
    if (context.nKind == FORMULA_CORE_KIND_SELECTION || context.nKind == FORMULA_CORE_KIND_TRADE)
        throw MakeError(FERR_REFERENCE_KIND, nStart, nEnd, name.nLine, strWhole);
    const std::string strUpper = FormulaUpper(name.strText);
    const std::string strLineUpper = FormulaUpper(line.strText);
    auto missing = [&]()
    {
        CFormulaError error = MakeError(FERR_REFERENCE, nStart, nEnd, name.nLine, name.strText);
        error.strArg2 = line.strText;
        return error;
    };
    const FormulaSource* pTarget = m_pIndicators != nullptr ? m_pIndicators->FindIndicator(name.strText) : nullptr;
    if (pTarget == nullptr)
        throw missing();
    auto found = m_referenced.find(strUpper);
    if (found == m_referenced.end())
    {
        for (const std::string& strInChain : context.chain)
        {
            if (strInChain == strUpper)
            {
                // The cycle from the indicator that comes back.
                std::string strCycle;
                bool bInCycle = false;
                for (const std::string& strLink : context.chain)
                {
                    bInCycle = bInCycle || strLink == strUpper;
                    if (bInCycle)
                        strCycle += strLink + "->";
                }
                strCycle += strUpper;
                throw MakeError(FERR_CYCLE, nStart, nEnd, name.nLine, strCycle);
            }
        }
        if (context.nDepth + 1 > FORMULA_REFERENCE_DEPTH)
            throw RecordError(FERR_TOO_COMPLEX);
        Context inner;
        inner.pSource = pTarget;
        inner.nKind = FORMULA_CORE_KIND_INDICATOR;
        inner.chain = context.chain;
        inner.chain.push_back(strUpper);
        inner.bParamsConst = true;
        inner.nDepth = context.nDepth + 1;
        try
        {
            CompileText(inner);
        }
        catch (const CFormulaError& error)
        {
            // Deeper errors are shown at this reference.
            if (error.code == FERR_CYCLE)
            {
                CFormulaError cycle = MakeError(FERR_CYCLE, nStart, nEnd, name.nLine, error.strArg1);
                throw cycle;
            }
            if (error.code == FERR_TOO_COMPLEX || error.code == FERR_MEMORY)
                throw;
            throw missing();
        }
        ReferencedLines lines;
        for (size_t i = 0; i < inner.lines.size(); i++)
        {
            lines.names.push_back(FormulaUpper(inner.lines[i].strName));
            lines.nodes.push_back(inner.outputs[i]);
        }
        found = m_referenced.insert(std::make_pair(strUpper, lines)).first;
    }
    for (size_t i = 0; i < found->second.names.size(); i++)
    {
        if (found->second.names[i] == strLineUpper)
            return found->second.nodes[i];
    }
    throw missing();
}
