/*
 * Compiles a small boolean expression over short codes into a tree, then either writes the tree as
 * an SQL condition or evaluates it against one type text. Both public calls go through
 * ParseExpression, which checks the length, splits the text into tokens and runs CParser over
 * them; a null tree means the expression was refused. WriteCondition and Evaluate walk the same
 * tree and must stay in step, so that the SQL and the direct test select the same titles. Nothing
 * is kept between calls.
 */
#include "Ulvestra.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
enum TokenKind
{
    TOKEN_CODE,
    TOKEN_AND,
    TOKEN_OR,
    TOKEN_NOT,
    TOKEN_ALL,
    TOKEN_OPEN,
    TOKEN_CLOSE,
    TOKEN_END
};

struct Token
{
    TokenKind kind;
    std::string code; // upper case, letters and digits only
};

bool IsAsciiAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// The text "gn and(us)" becomes CODE GN, AND, OPEN, CODE US, CLOSE, END. Any character other than
// a blank, a tab, a parenthesis or an ASCII letter or digit refuses the whole text, which keeps
// quotes and wildcards out of the SQL.
bool Tokenize(const char* pszText, std::vector<Token>& tokens)
{
    const char* p = pszText;
    while (*p != '\0')
    {
        if (*p == ' ' || *p == '\t')
        {
            p++;
            continue;
        }
        if (*p == '(' || *p == ')')
        {
            tokens.push_back(Token{*p == '(' ? TOKEN_OPEN : TOKEN_CLOSE, std::string()});
            p++;
            continue;
        }
        if (!IsAsciiAlnum(*p))
            return false;
        std::string word;
        while (IsAsciiAlnum(*p))
            word += AsciiUpper(*p++);
        // The operator words are tested before the length, since AND, OR, NOT and ALL would
        // otherwise pass as codes of up to 3 characters.
        if (word == "AND")
            tokens.push_back(Token{TOKEN_AND, std::string()});
        else if (word == "OR")
            tokens.push_back(Token{TOKEN_OR, std::string()});
        else if (word == "NOT")
            tokens.push_back(Token{TOKEN_NOT, std::string()});
        else if (word == "ALL")
            tokens.push_back(Token{TOKEN_ALL, std::string()});
        else if (word.size() <= 3)
            tokens.push_back(Token{TOKEN_CODE, word});
        else
            return false;
    }
    // The end mark lets the parser look at the current token without a bounds check: no rule steps
    // over TOKEN_END.
    tokens.push_back(Token{TOKEN_END, std::string()});
    return true;
}

// The parsed expression.
struct Node
{
    TokenKind kind; // TOKEN_CODE, TOKEN_ALL, TOKEN_NOT, TOKEN_AND, TOKEN_OR
    std::string code;
    // NOT uses only left; AND and OR use both; a code and ALL use neither.
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

// A recursive descent parser with one method per precedence level: ParseOr calls ParseAnd, which
// calls ParseNot, which calls ParsePrimary. A null result means a syntax error or too many levels,
// and it is passed straight up to the caller.
class CParser
{
public:
    explicit CParser(const std::vector<Token>& tokens) : m_tokens(tokens), m_nPos(0), m_nLevel(0) {}

    std::unique_ptr<Node> ParseAll()
    {
        std::unique_ptr<Node> root = ParseOr();
        // All tokens must be used up. For "GN US", ParseOr returns after GN with US still waiting,
        // so the text is refused.
        if (root == nullptr || Peek() != TOKEN_END)
            return nullptr;
        return root;
    }

private:
    TokenKind Peek() const { return m_tokens[m_nPos].kind; }

    static std::unique_ptr<Node> Join(TokenKind kind, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        std::unique_ptr<Node> node(new Node{kind, std::string(), std::move(left), std::move(right)});
        return node;
    }

    std::unique_ptr<Node> ParseOr()
    {
        std::unique_ptr<Node> left = ParseAnd();
        // Joining in a loop groups from the left: A OR B OR C becomes (A OR B) OR C.
        while (left != nullptr && Peek() == TOKEN_OR)
        {
            m_nPos++;
            std::unique_ptr<Node> right = ParseAnd();
            if (right == nullptr)
                return nullptr;
            left = Join(TOKEN_OR, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        std::unique_ptr<Node> left = ParseNot();
        // A NOT after a complete term also continues the chain. It is not consumed here, so
        // ParseNot sees it and builds the negation: "GN NOT US" becomes AND(GN, NOT(US)).
        while (left != nullptr && (Peek() == TOKEN_AND || Peek() == TOKEN_NOT))
        {
            std::unique_ptr<Node> right;
            if (Peek() == TOKEN_AND)
            {
                m_nPos++;
                right = ParseNot();
            }
            else
            {
                // "A NOT B": the NOT belongs to the right term.
                right = ParseNot();
            }
            if (right == nullptr)
                return nullptr;
            left = Join(TOKEN_AND, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> ParseNot()
    {
        if (Peek() != TOKEN_NOT)
            return ParsePrimary();
        m_nPos++;
        // Open parentheses and pending NOTs share this counter, which bounds the parser's
        // recursion. A failure may leave it raised, which does no harm because the whole parse
        // then ends.
        if (++m_nLevel > ULVESTRA_MAX_LEVELS)
            return nullptr;
        std::unique_ptr<Node> operand = ParseNot();
        m_nLevel--;
        if (operand == nullptr)
            return nullptr;
        return Join(TOKEN_NOT, std::move(operand), nullptr);
    }

    std::unique_ptr<Node> ParsePrimary()
    {
        const Token& token = m_tokens[m_nPos];
        switch (token.kind)
        {
        case TOKEN_CODE:
            m_nPos++;
            return std::unique_ptr<Node>(new Node{TOKEN_CODE, token.code, nullptr, nullptr});
        case TOKEN_ALL:
            m_nPos++;
            return std::unique_ptr<Node>(new Node{TOKEN_ALL, std::string(), nullptr, nullptr});
        case TOKEN_OPEN:
        {
            m_nPos++;
            if (++m_nLevel > ULVESTRA_MAX_LEVELS)
                return nullptr;
            std::unique_ptr<Node> inner = ParseOr();
            m_nLevel--;
            // Catches a missing parenthesis, as in "(GN OR US", where TOKEN_END stands in place of
            // the closing one.
            if (inner == nullptr || Peek() != TOKEN_CLOSE)
                return nullptr;
            m_nPos++;
            return inner;
        }
        default:
            return nullptr;
        }
    }

    const std::vector<Token>& m_tokens;
    size_t m_nPos;
    int m_nLevel;
};

std::unique_ptr<Node> ParseExpression(LPCTSTR lpszExpression)
{
    if (lpszExpression == NULL)
        return nullptr;
    // Looks at no more than 256 characters: a result of 256 means the text is over the limit,
    // however long it is.
    const size_t nLength = strnlen(lpszExpression, ULVESTRA_MAX_EXPRESSION + 1);
    if (nLength == 0 || nLength > (size_t)ULVESTRA_MAX_EXPRESSION)
        return nullptr;
    std::vector<Token> tokens;
    if (!Tokenize(lpszExpression, tokens))
        return nullptr;
    // The nodes own copies of their codes, so the tree outlives the local token list.
    return CParser(tokens).ParseAll();
}

// Every operator gets its own parentheses, so the tree's grouping holds whatever the precedence
// rules of SQL. "GN NOT US" gives (((' '||type||' ') LIKE '% GN %') AND (NOT ((' '||type||' ')
// LIKE '% US %'))).
void WriteCondition(const Node& node, std::string& strOut)
{
    switch (node.kind)
    {
    case TOKEN_CODE:
        // The code holds letters and digits only: nothing in it is special to the statement or to LIKE.
        strOut += "((' '||type||' ') LIKE '% " + node.code + " %')";
        break;
    case TOKEN_ALL:
        strOut += "(1=1)";
        break;
    case TOKEN_NOT:
        strOut += "(NOT ";
        WriteCondition(*node.left, strOut);
        strOut += ")";
        break;
    default:
        strOut += "(";
        WriteCondition(*node.left, strOut);
        strOut += node.kind == TOKEN_AND ? " AND " : " OR ";
        WriteCondition(*node.right, strOut);
        strOut += ")";
        break;
    }
}

// The type text's words, upper case, each between blanks as the condition's LIKE sees them.
bool HasCode(const std::string& strPaddedType, const std::string& strCode)
{
    // The blanks on both sides make this a whole-word test: GN is found in " GN US " but not in "
    // GNX US ".
    return strPaddedType.find(" " + strCode + " ") != std::string::npos;
}

bool Evaluate(const Node& node, const std::string& strPaddedType)
{
    switch (node.kind)
    {
    case TOKEN_CODE:
        return HasCode(strPaddedType, node.code);
    case TOKEN_ALL:
        return true;
    case TOKEN_NOT:
        return !Evaluate(*node.left, strPaddedType);
    case TOKEN_AND:
        return Evaluate(*node.left, strPaddedType) && Evaluate(*node.right, strPaddedType);
    default:
        return Evaluate(*node.left, strPaddedType) || Evaluate(*node.right, strPaddedType);
    }
}
} // namespace

CUlvestra::CUlvestra() {}

CUlvestra::~CUlvestra() {}

void CUlvestra::GetVersion(char* pszBuffer) const
{
    if (pszBuffer != nullptr)
        strcpy(pszBuffer, "1.3");
}

int CUlvestra::Parse(LPCTSTR lpszExpression, CString* pstrCondition)
{
    // Emptied before parsing, so a refused expression cannot leave an earlier condition behind.
    if (pstrCondition != NULL)
        pstrCondition->Empty();
    std::unique_ptr<Node> root = ParseExpression(lpszExpression);
    if (root == nullptr)
        return 0;
    if (pstrCondition != NULL)
    {
        std::string strCondition;
        WriteCondition(*root, strCondition);
        *pstrCondition = strCondition.c_str();
    }
    return 1;
}

int CUlvestra::CalcQueryExpression(LPCTSTR lpszExpression, LPCTSTR lpszType)
{
    std::unique_ptr<Node> root = ParseExpression(lpszExpression);
    if (root == nullptr)
        return 0;
    // ASCII letters folded as LIKE folds them; other bytes kept.
    std::string strType = " ";
    // A null type text is treated as an empty one: no code matches it, yet "ALL" and "NOT GN" are
    // still true.
    for (const char* p = lpszType != NULL ? lpszType : ""; *p != '\0'; p++)
        strType += AsciiUpper(*p);
    // The blanks at both ends let the first and last codes match as whole words, just as the SQL
    // condition pads the column.
    strType += " ";
    return Evaluate(*root, strType) ? 1 : 0;
}
